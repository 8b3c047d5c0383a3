// A data grid over a flat in-memory table scrolls by the table's view: however the keys move to the end, the
// vertical position stays inside the scroll bar's range and the last row ends at the window's bottom.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "grid/DBGridEh.h"
#include "grid/MemTableEh.h"
#include "tests/support/TestDriver.h"

namespace {

class ViewScrollRange : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    Table = new TMemTableEh(&Owner);
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("name", ftWideString, 40);
    Table->CreateDataSet();
    for (Integer I = 1; I <= 100; ++I) {
      Table->Append();
      Table->FieldByName("id")->SetAsInteger(I);
      Table->FieldByName("name")->SetAsString(QString("Строка %1").arg(I));
      Table->Post();
    }
    Table->First();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    Driver = std::make_unique<TTestDriver>();
    Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TForm>(nullptr, 0);
    const TRect Work = Screen->Monitors(0)->WorkareaRect();
    // A height that does not hold a whole number of rows.
    Form->SetBounds(Work.Left + 40, Work.Top + 40, 420, 293);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
    Grid->Columns()->Add()->SetFieldName("id");
    Grid->Columns()->Add()->SetFieldName("name");
    if (GetParam()) Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowLines});
    Grid->SetDataSource(Source);
    Form->Show();
    Driver->ProcessEvents(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(5);
    ASSERT_TRUE(Grid->UseMemTableViewScroll());
  }
  void TearDown() override {
    delete Form;
    if (Driver) Driver->ProcessEvents(5);
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(5);
  }
  // The position stands inside the bar's range, at its end, and the last row's bottom is the data area's.
  void ExpectAtEndWithinRange() {
    Integer Pos = 0, Min = 0, Max = 0, Page = 0;
    Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
    EXPECT_GE(Pos, Min);
    EXPECT_EQ(Pos + Page - 1, Max) << "position " << Pos << ", page " << Page << ", max " << Max;
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 100);
    EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1);
    const TRect Last = Grid->CellRect(Grid->IndicatorOffset(), Grid->RowCount() - 1, false);
    EXPECT_GE(Last.Top, 0);
    EXPECT_LE(Last.Bottom, Grid->ClientHeight());
  }

  TComponent Owner{nullptr};
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_P(ViewScrollRange, CtrlEndStaysInsideTheScrollRange) {
  Key(VK_END, {ssCtrl});
  ExpectAtEndWithinRange();
  // Back to the top and down again page by page.
  Key(VK_HOME, {ssCtrl});
  Integer Pos = 0, Min = 0, Max = 0, Page = 0;
  Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
  EXPECT_EQ(Pos, Min);
  for (Integer I = 0; I < 30 && Table->FieldByName("id")->AsInteger() != 100; ++I) Key(VK_NEXT);
  ExpectAtEndWithinRange();
  Key(VK_END, {ssCtrl});
  ExpectAtEndWithinRange();
}

INSTANTIATE_TEST_SUITE_P(RowLines, ViewScrollRange, ::testing::Values(false, true),
                         [](const auto& I) { return I.param ? "WithoutRowLines" : "WithRowLines"; });

}  // namespace
