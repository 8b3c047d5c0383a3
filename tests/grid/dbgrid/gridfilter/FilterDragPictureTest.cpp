// A drag over the value list of a column's filter drop-down, as it is drawn while the button is held: the
// entries it runs over are lit, a drag started on the select-all entry included.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhFilterDropDown.h"
#include "grid/engine/ListboxEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

QColor Rgb(TColor C) {
  const TColor R = ColorToRGB(C);
  return QColor(GetRValue(R), GetGValue(R), GetBValue(R));
}

class FilterDragPicture : public TGridFormTest<> {
 protected:
  void TearDown() override {
    if (TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm())
      if (F->Visible()) F->Close();
    if (Driver) Driver->ProcessEvents(5);
    TGridFormTest::TearDown();
  }
  TPoint ItemPoint(TFilterDropDownForm* F, Integer Index) {
    TRect R;
    F->FilterList()->ItemRect(Index, R);
    return R.CenterPoint();
  }
};

// Entry 0 is select-all, 1.. the values. A drag from select-all down to entry 3, held: entries 1 to 3 are lit
// (entry 3 is under the mouse and 0 pressed, so entries 1 and 2 tell it), entry 4 is not; the same drag from
// entry 1 lights the same entries. The release ticks them.
TEST_F(FilterDragPicture, TheEntriesADragRunsOverAreLitWhileItIsHeld) {
  std::vector<std::vector<Variant>> Rows;
  for (const char* N : {"Болт", "Винт", "Гайка", "Шайба", "Шпилька", "Уголок"}) Rows.push_back({QString(N)});
  MakeMemTable({{"name", ftWideString, 20}}, Rows);
  MakeGridForm(420, 360, {"name"}, 200);
  Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Grid->STFilter()->SetVisible(true);
  ShowGrid();
  FocusGrid();
  for (const Integer From : {0, 1}) {
    SCOPED_TRACE(From);
    Driver->ProcessEvents(5);
    Grid->OpenColumnFilterDropDown(Grid->Columns()->Items(0));
    Driver->ProcessEvents(10);
    TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm();
    ASSERT_TRUE(F && F->Visible());
    TCustomListboxEh* List = F->FilterList();
    ASSERT_GT(List->Items()->Count(), 5);
    Driver->MouseDown(List, ItemPoint(F, From));
    Driver->MouseMove(List, ItemPoint(F, 2), TShiftState{ssLeft});
    Driver->MouseMove(List, ItemPoint(F, 3), TShiftState{ssLeft});
    const QImage Img =
        QImage(GrabPng(Driver.get(), List, QString("filter_drag_%1").arg(From))).convertToFormat(QImage::Format_RGB32);
    for (Integer I = 1; I <= 4; ++I) {
      TRect R;
      List->ItemRect(I, R);
      const QColor Back = Img.pixelColor(R.Right - 6, R.Top + R.Height() / 2);
      if (I <= 3)
        EXPECT_EQ(Back, Rgb(clHighlight)) << "entry " << I << " is in the drag";
      else
        EXPECT_NE(Back, Rgb(clHighlight)) << "entry " << I << " is not";
    }
    Driver->MouseUp(List, ItemPoint(F, 3));
    Driver->ProcessEvents(3);
    for (Integer I = 1; I <= 3; ++I) EXPECT_TRUE(F->IsBaseChecked(F->BaseIndexOf(I))) << I;
    EXPECT_FALSE(F->IsBaseChecked(F->BaseIndexOf(4)));
    Driver->Click(F->bCancel);
    Driver->ProcessEvents(5);
  }
}

}  // namespace
