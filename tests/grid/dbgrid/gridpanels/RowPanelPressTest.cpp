// Presses on the cells of a row panel: the editor opens in the pressed cell, check boxes step on the release,
// a cell button hears its click, and the filter button in a cell's title opens that column's filter list.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhFilterDropDown.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class RowPanelPress : public TGridFormTest<> {
 protected:
  void SetUp() override {
    std::vector<std::vector<Variant>> Rows;
    for (Integer R = 1; R <= 5; ++R) Rows.push_back({QString("Деталь %1").arg(R), R * 10, false});
    MakeMemTable({{"name", ftWideString, 20}, {"qty", ftInteger}, {"done", ftBoolean}}, Rows);
    MakeGridForm(460, 320);
    // name and qty on the panel's first line, done on its second.
    AddRowPanelColumns(Grid, {{"name", 0}, {"qty", 0}, {"done", 1}}, 120);
    Col("done")->SetCheckboxes(true);
    Grid->SetDataSource(Source);
    Grid->RowPanel()->SetActive(true);
    Show(20);
    FocusGrid();
  }
  void TearDown() override {
    if (TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm())
      if (F->Visible()) F->Close();
    if (Driver) Driver->ProcessEvents(5);
    TGridFormTest::TearDown();
  }
  TColumnEh* Col(const char* F) { return Grid->FindFieldColumn(F); }
  // The data cell of a column in the record shown in data row DataRow.
  TRect DataCell(const char* F, Integer DataRow) {
    const TRect Master = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow, false);
    return Grid->RowPanelColumnRect(Col(F), Master, true);
  }
  TPoint Inside(const TRect& R) { return TPoint(R.Left + 6, R.Top + R.Height() / 2); }
  bool EditorShown() { return Grid->InplaceEditor() && Grid->InplaceEditor()->Visible(); }
};

TEST_F(RowPanelPress, ThePressedCellTakesTheEditor) {
  ASSERT_TRUE(Grid->RowPanelActive());
  // The first press makes qty current, the second one on the same cell opens the editor over it.
  Driver->ClickAt(Grid, Inside(DataCell("qty", 0)));
  EXPECT_EQ(Grid->SelectedIndex(), Col("qty")->Index());
  EXPECT_FALSE(EditorShown());
  Driver->ClickAt(Grid, Inside(DataCell("qty", 0)));
  Driver->ProcessEvents(5);
  ASSERT_TRUE(EditorShown());
  const TRect Cell = DataCell("qty", 0);
  const TRect E = Grid->InplaceEditor()->BoundsRect();
  EXPECT_EQ(E.Left, Cell.Left);
  EXPECT_EQ(E.Top, Cell.Top);
  EXPECT_LE(E.Right, Cell.Right);
  EXPECT_LE(E.Bottom, Cell.Bottom);
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "10");
  // What is typed there goes to qty, not to the record's first field.
  Driver->KeyClick(VK_END);
  Driver->Type("5");
  Driver->KeyClick(VK_RETURN);
  Driver->ProcessEvents(5);
  EXPECT_EQ(Table->FieldByName("qty")->AsInteger(), 105);
  EXPECT_EQ(Table->FieldByName("name")->AsString(), "Деталь 1");
  // A press on another record's cell moves the record and the cell, without an editor.
  Driver->ClickAt(Grid, Inside(DataCell("name", 2)));
  EXPECT_EQ(Table->RecNo(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), Col("name")->Index());
  EXPECT_FALSE(EditorShown());
  // With the editor always shown a single press opens it in the pressed cell.
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgAlwaysShowEditor});
  Driver->ClickAt(Grid, Inside(DataCell("qty", 1)));
  Driver->ProcessEvents(5);
  EXPECT_EQ(Table->RecNo(), 2);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Grid->InplaceEditor()->BoundsRect().Left, DataCell("qty", 1).Left);
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "20");
}

TEST_F(RowPanelPress, ACheckBoxCellStepsOnTheReleaseAndPosts) {
  auto Done = [&](Integer RecNo) {
    Table->SetRecNo(RecNo);
    return Table->FieldByName("done")->AsBoolean();
  };
  // A press on the check box of the second record moves there and ticks it; leaving the record posts it.
  Driver->ClickAt(Grid, Inside(DataCell("done", 1)));
  EXPECT_EQ(Table->RecNo(), 2);
  EXPECT_TRUE(Table->FieldByName("done")->AsBoolean());
  EXPECT_FALSE(EditorShown());
  Driver->KeyClick(Grid, VK_DOWN);
  EXPECT_EQ(Table->State(), dsBrowse);
  EXPECT_TRUE(Done(2));
  EXPECT_FALSE(Done(1));
  // A press that is released elsewhere does not step.
  Table->SetRecNo(3);
  Driver->MouseDown(Grid, Inside(DataCell("done", 2)));
  Driver->MouseUp(Grid, Inside(DataCell("name", 2)));
  EXPECT_FALSE(Table->FieldByName("done")->AsBoolean());
  // Stepping on double clicks only: a single click leaves it, a double click ticks it once.
  Col("done")->SetDblClickNextVal(true);
  Driver->ClickAt(Grid, Inside(DataCell("done", 2)));
  EXPECT_FALSE(Table->FieldByName("done")->AsBoolean());
  Driver->DblClickAt(Grid, Inside(DataCell("done", 2)));
  EXPECT_TRUE(Table->FieldByName("done")->AsBoolean());
  Table->Post();
  // A read-only column does not step.
  Col("done")->SetDblClickNextVal(false);
  Col("done")->SetReadOnly(true);
  Driver->ClickAt(Grid, Inside(DataCell("done", 3)));
  EXPECT_EQ(Table->RecNo(), 4);
  EXPECT_FALSE(Table->FieldByName("done")->AsBoolean());
}

// Outside the row panel a check-box cell steps the same way, and shows no text editor over the box.
TEST_F(RowPanelPress, APlainGridsCheckBoxCellStepsOnTheReleaseToo) {
  Grid->RowPanel()->SetActive(false);
  Driver->ProcessEvents(10);
  const Integer DoneCol = Grid->IndicatorOffset() + Col("done")->Index();
  auto Point = [&](Integer DataRow) {
    return Grid->CellRect(DoneCol, Grid->TopDataOffset() + DataRow, false).CenterPoint();
  };
  Driver->ClickAt(Grid, Point(1));
  EXPECT_EQ(Table->RecNo(), 2);
  EXPECT_TRUE(Table->FieldByName("done")->AsBoolean());
  // The second press on the now current cell steps it back and opens no editor.
  Driver->ClickAt(Grid, Point(1));
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Table->FieldByName("done")->AsBoolean());
  EXPECT_FALSE(EditorShown());
  Driver->ClickAt(Grid, Point(1), mbLeft);
  Driver->KeyClick(Grid, VK_DOWN);
  Table->SetRecNo(2);
  EXPECT_TRUE(Table->FieldByName("done")->AsBoolean());
  // Stepping on double clicks only: a double click steps once.
  Col("done")->SetDblClickNextVal(true);
  Driver->ClickAt(Grid, Point(3));
  EXPECT_EQ(Table->RecNo(), 4);
  EXPECT_FALSE(Table->FieldByName("done")->AsBoolean());
  Driver->DblClickAt(Grid, Point(3));
  EXPECT_TRUE(Table->FieldByName("done")->AsBoolean());
}

TEST_F(RowPanelPress, ACellButtonInAPanelCellHearsItsClickAndKeepsBesideTheEditor) {
  Integer Clicks = 0;
  TCellButtonEh* B = Col("name")->CellButtons()->Add();
  B->SetOnClick([&](TObject*, bool& Handled) {
    ++Clicks;
    Handled = true;
  });
  Driver->ProcessEvents(5);
  const TRect Cell = DataCell("name", 0);
  const Integer W = Col("name")->GetCellEditorRightMargin();
  ASSERT_GT(W, 0);
  Driver->ClickAt(Grid, TPoint(Cell.Right - W / 2 - 1, Cell.Top + 4));
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(EditorShown());
  // The text part opens the editor, which leaves the button's room free.
  Driver->ClickAt(Grid, Inside(Cell));
  Driver->ProcessEvents(5);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Clicks, 1);
  EXPECT_EQ(Grid->InplaceEditor()->BoundsRect().Right, Cell.Right - W);
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_row_panel_cell_button.png")));
}

TEST_F(RowPanelPress, TheFilterButtonInACellsTitleOpensItsFilterList) {
  Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Grid->STFilter()->SetVisible(true);
  Driver->ProcessEvents(10);
  const TRect Place = Grid->RowPanelColumnRect(Col("qty"), Grid->RowPanelTitleMasterRect(), false);
  const TRect B = Grid->TitleFilterButtonRect(Col("qty")->Index());
  ASSERT_FALSE(B.IsEmpty());
  // At the right end of qty's title place, not of the whole title row.
  EXPECT_LE(B.Right, Place.Right);
  EXPECT_GE(B.Left, Place.Left + Place.Width() / 2);
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_row_panel_title_filter.png")));
  Driver->ClickAt(Grid, B.CenterPoint());
  Driver->ProcessEvents(10);
  TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm();
  ASSERT_TRUE(F && F->Visible());
  EXPECT_TRUE(Grid->InTitleFilterListboxVisible());
  EXPECT_EQ(F->Column(), Col("qty"));
  // The list drops under qty's title place.
  const TPoint Under = Grid->ClientToScreen(TPoint(Place.Left, Place.Bottom));
  EXPECT_NEAR(F->Left(), Under.X, 2);
  EXPECT_GE(F->Top(), Under.Y - 2);
  // A press on the title's text is a title click, not a filter.
  F->Close();
  Driver->ProcessEvents(10);
  String Clicked;
  Grid->OnTitleClick = [&](TColumnEh* C) { Clicked = C->FieldName(); };
  Driver->ClickAt(Grid, TPoint(Place.Left + 6, Place.Top + 4));
  EXPECT_EQ(Clicked, "qty");
}

}  // namespace

namespace {

// With a detail panel the first cell of the panel starts with the panel's button: a press there opens the
// detail panel, the editor keeps right of it.
TEST_F(RowPanelPress, TheDetailButtonSitsInThePanelsFirstCell) {
  Grid->RowDetailPanel()->SetActive(true);
  Driver->ProcessEvents(10);
  const TRect Cell = DataCell("name", 1);
  EXPECT_TRUE(Grid->RowDetailSignHitTest(Cell.Left + 9, Cell.Top + 4));
  EXPECT_FALSE(Grid->RowDetailSignHitTest(Cell.Left + 30, Cell.Top + 4));
  EXPECT_FALSE(Grid->RowDetailSignHitTest(DataCell("qty", 1).Left + 9, Cell.Top + 4));
  Driver->ClickAt(Grid, TPoint(Cell.Left + 9, Cell.Top + 4));
  Driver->ProcessEvents(10);
  EXPECT_EQ(Table->RecNo(), 2);
  EXPECT_TRUE(Grid->RowDetailPanel()->Visible());
  Grid->RowDetailPanel()->SetVisible(false);
  Driver->ClickAt(Grid, TPoint(Cell.Left + 30, Cell.Top + 4));
  Driver->ClickAt(Grid, TPoint(Cell.Left + 30, Cell.Top + 4));
  Driver->ProcessEvents(5);
  ASSERT_TRUE(EditorShown());
  EXPECT_EQ(Grid->InplaceEditor()->BoundsRect().Left, Cell.Left + 18);
}

}  // namespace

namespace {

// A panel wider than the grid keeps its sideways scroll while the records move under the current cell.
TEST_F(RowPanelPress, MovingThroughRecordsKeepsTheCurrentCellInView) {
  Form->SetWidth(200);
  Driver->ProcessEvents(10);
  Grid->SetSelectedIndex(Col("qty")->Index());
  Driver->ProcessEvents(5);
  const Int64 Left = Grid->LeftPos();
  ASSERT_GT(Left, 0);
  for (Integer I = 0; I < 3; ++I) Driver->KeyClick(Grid, VK_DOWN);
  EXPECT_EQ(Table->RecNo(), 4);
  EXPECT_EQ(Grid->SelectedIndex(), Col("qty")->Index());
  EXPECT_EQ(Grid->LeftPos(), Left);
}

}  // namespace
