// The data grid repaints the cells of a selection that goes: what is painted after the keys, read from the cells
// the grid draws.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "grid/dbgrid/DBGridEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

// A grid that notes the cells it draws and whether each was drawn selected.
class TCellLogGridEh : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  std::set<std::pair<Integer, Integer>> Drawn;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override {
    Drawn.insert({ACol, ARow});
    TDBGridEh::DrawCell(ACol, ARow, ARect, State);
  }
};

class SelectionRepaint : public TFormTest {
 protected:
  void SetUp() override {
    DS = new TTestDataSet(&Owner);
    for (const char* F : {"A", "B", "C", "D", "E"}) DS->FieldDefs()->Add(F, ftInteger);
    for (Integer R = 0; R < 6; ++R) DS->AddRow({R * 10, R * 10 + 1, R * 10 + 2, R * 10 + 3, R * 10 + 4});
    DS->Open();
    Src = new TDataSource(&Owner);
    Src->SetDataSet(DS);
    MakeForm(40, 40, 520, 260);
    Grid = PlaceClient<TCellLogGridEh>();
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (const char* F : {"A", "B", "C", "D", "E"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Src);
    Show(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(10);
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(10);
  }

  TComponent Owner{nullptr};
  TTestDataSet* DS = nullptr;
  TDataSource* Src = nullptr;
  TCellLogGridEh* Grid = nullptr;
};

// A rectangle of 3 by 3 cells made with Shift and the arrows, then dropped: by a plain arrow key, by a click on
// another cell or by its owner; every cell of it is painted again, not only the cells the current cell leaves and
// enters.
TEST_F(SelectionRepaint, ADroppedRectangleIsPaintedOutEverywhere) {
  const Integer Top = Grid->TopDataOffset(), Left = Grid->IndicatorOffset();
  for (const char* How : {"key", "click", "owner"}) {
    SCOPED_TRACE(How);
    DS->First();
    Grid->SetCol(Left);
    Driver->ProcessEvents(10);
    for (Word K : {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_DOWN}) Key(K, {ssShift});
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstRectangle);
    Grid->Drawn.clear();
    if (QString(How) == "key") {
      Key(VK_LEFT);
    } else if (QString(How) == "click") {
      Driver->ClickAt(Grid, Grid->CellRect(Left + 4, Top + 4, false).CenterPoint());
      Driver->ProcessEvents(10);
    } else {
      Grid->Selection()->Clear();
      Driver->ProcessEvents(10);
    }
    ASSERT_EQ(Grid->Selection()->SelectionType(), gstNon);
    for (Integer R = 0; R < 3; ++R)
      for (Integer C = 0; C < 3; ++C)
        EXPECT_TRUE(Grid->Drawn.count({Left + C, Top + R})) << "column " << C << ", row " << R << " not painted";
  }
}

}  // namespace
