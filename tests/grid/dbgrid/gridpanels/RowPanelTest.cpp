// Row-panel mode: the columns' rectangles inside a record's master cell, which column a position belongs to,
// the keys and presses that move between the panel's cells, the order of the columns by their rectangles and
// the lighter lines of records that are not current.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/DrawnGroupRows.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class GridRowPanel : public TGridFormTest<> {
 protected:
  void SetUp() override {
    std::vector<std::vector<Variant>> Rows;
    for (Integer R = 1; R <= 5; ++R) {
      Rows.emplace_back();
      for (const char* F : {"a", "c", "b", "d"}) Rows.back().push_back(QString("%1%2").arg(F).arg(R));
    }
    MakeMemTable({{"a", ftWideString, 20}, {"c", ftWideString, 20}, {"b", ftWideString, 20}, {"d", ftWideString, 20}},
                 Rows);
    MakeGridForm(520, 300);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgTabs});
    // a and c on the panel's first line, b and d on its second.
    AddRowPanelColumns(Grid, {{"a", 0}, {"c", 0}, {"b", 1}, {"d", 1}}, 80);
    ShowGrid(10);
    Grid->SetCol(Grid->IndicatorOffset() + 2);
    Grid->RowPanel()->SetActive(true);
    Driver->ProcessEvents(20);
  }
  TColumnEh* Col(const char* F) { return Grid->FindFieldColumn(F); }
  // Field d holds the group key: x for the first three records, y for the last two.
  void SetGroupKeys() {
    for (Integer R = 1; R <= 5; ++R) {
      Table->SetRecNo(R);
      Table->Edit();
      Table->FieldByName("d")->SetAsString(R <= 3 ? "x" : "y");
      Table->Post();
    }
  }
  String NameAt(const TPoint& P, bool Title) {
    TColumnEh* C = Grid->GetColumnInRowPanelAtPos(P, Title);
    return C ? C->FieldName() : String("-");
  }
};

TEST_F(GridRowPanel, ActivatingPutsAllColumnsIntoOneMasterCell) {
  EXPECT_EQ(Grid->Col(), Grid->IndicatorOffset());
  const auto& A = Col("a")->RowPlacement();
  const auto& C = Col("c")->RowPlacement();
  const auto& B = Col("b")->RowPlacement();
  EXPECT_EQ(A.Left, 0);
  EXPECT_EQ(B.Left, 0);
  EXPECT_GT(C.Left, A.Left + A.Width - 1);
  EXPECT_GT(B.Top, A.Top);
  // Two lines of fields make the record's height.
  EXPECT_GE(Grid->GridMasterCellHeight(), 2 * Grid->InRowPanelLineHeight());
  EXPECT_EQ(Grid->CellColWidth(Grid->IndicatorOffset()), Grid->GridMasterCellWidth());
}

TEST_F(GridRowPanel, PositionsMapToTheFirstRectangleHoldingThem) {
  const auto& A = Col("a")->RowPlacement();
  const auto& C = Col("c")->RowPlacement();
  const auto& B = Col("b")->RowPlacement();
  const Integer Line = Grid->GridLineWidth();
  struct {
    TPoint P;
    const char* Data;
  } Cases[] = {
      {TPoint(A.Left + 2, A.Top + 2), "a"},
      {TPoint(C.Left + 2, C.Top + 2), "c"},
      {TPoint(B.Left + 2, B.Top + 2), "b"},
      // The line right of a (with column lines) and the line below it (with row lines) are a's.
      {TPoint(A.Left + A.Width, A.Top + 2), "a"},
      {TPoint(A.Left + 2, A.Top + A.Height), "a"},
      // One pixel further is the next cell.
      {TPoint(A.Left + A.Width + Line, A.Top + 2), "c"},
      {TPoint(A.Left + 2, A.Top + A.Height + Line), "b"},
      // Right of every cell: none.
      {TPoint(Grid->GridMasterCellWidth() + 40, 2), "-"},
  };
  for (const auto& X : Cases) EXPECT_EQ(NameAt(X.P, false), X.Data) << X.P.X << "," << X.P.Y;
  TRect R;
  EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint(C.Left + 1, C.Top + 1), R, false), Col("c"));
  EXPECT_EQ(R, TRect(C.Left, C.Top, C.Left + C.Width, C.Top + C.Height));
  EXPECT_EQ(Grid->GetCellRectInRowPanelAtPos(TPoint(Grid->GridMasterCellWidth() + 40, 2), R, true), nullptr);
}

TEST_F(GridRowPanel, KeysAndPressesMoveBetweenThePanelsCells) {
  Grid->SetFocus();
  Grid->SetSelectedIndex(Col("a")->Index());
  EXPECT_EQ(Grid->InRowPanelCol(), Col("a")->Index());
  // Tab goes down first, then right: a, b, c, d; past d to the next record's first cell.
  std::vector<String> Seen;
  for (Integer I = 0; I < 4; ++I) {
    Driver->KeyClick(Grid, VK_TAB);
    Seen.push_back(Grid->Columns()->Items(Grid->InRowPanelCol())->FieldName());
  }
  EXPECT_EQ(Seen, (std::vector<String>{"b", "c", "d", "a"}));
  EXPECT_EQ(Table->RecNo(), 2);
  // Left to right first.
  Grid->RowPanel()->SetTabNavigationType(rpntLeftToRightPriorityEh);
  Driver->KeyClick(Grid, VK_TAB);
  EXPECT_EQ(Grid->SelectedIndex(), Col("c")->Index());
  // Right moves a row without cell-to-cell navigation, a cell with it.
  Grid->RowPanel()->SetNavKeysNavigationType(rpntCellToCellEh);
  Driver->KeyClick(Grid, VK_RIGHT);
  EXPECT_EQ(Grid->SelectedIndex(), Col("b")->Index());
  Driver->KeyClick(Grid, VK_LEFT);
  EXPECT_EQ(Grid->SelectedIndex(), Col("c")->Index());
  // A press on d's rectangle in the third record.
  const TRect Cell = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + 2, false);
  const auto& D = Col("d")->RowPlacement();
  Driver->ClickAt(Grid, TPoint(Cell.Left + D.DataCellLeft + 4, Cell.Top + D.Top + 4));
  EXPECT_EQ(Table->RecNo(), 3);
  EXPECT_EQ(Grid->SelectedIndex(), Col("d")->Index());
}

TEST_F(GridRowPanel, ColumnsSortByTheirRectangles) {
  auto Order = [&] {
    std::vector<String> O;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) O.push_back(Grid->Columns()->Items(I)->FieldName());
    return O;
  };
  // Activating rebuilt the layout, which ordered a, c | b, d by left edge, then top.
  EXPECT_EQ(Order(), (std::vector<String>{"a", "b", "c", "d"}));
  Grid->SortColumnsByRowPanelPlacement();
  EXPECT_EQ(Order(), (std::vector<String>{"a", "b", "c", "d"}));
  // a moved to the second line: c alone on the first, a, b, d on the second; the rebuild re-orders.
  Col("a")->SetInRowLinePos(1);
  Driver->ProcessEvents(10);
  EXPECT_EQ(Order(), (std::vector<String>{"c", "a", "b", "d"}));
  EXPECT_EQ(Col("c")->RowPlacement().Left, 0);
  EXPECT_EQ(Col("a")->RowPlacement().Top, Col("b")->RowPlacement().Top);
  // Only in row-panel mode.
  Grid->RowPanel()->SetActive(false);
  static_cast<TCollectionItem*>(Grid->Columns()->Items(3))->SetIndex(0);
  Grid->SortColumnsByRowPanelPlacement();
  EXPECT_EQ(Grid->Columns()->Items(0)->FieldName(), "d");
}

TEST_F(GridRowPanel, LinesOfRecordsThatAreNotCurrentAreLighter) {
  Table->First();
  Driver->ProcessEvents(20);
  const String File = QDir::temp().filePath("kez_grid_row_panel.png");
  ASSERT_TRUE(Driver->SavePng(Grid, File));
  const QImage Img(File);
  ASSERT_FALSE(Img.isNull());
  const auto& A = Col("a")->RowPlacement();
  auto LineAt = [&](Integer DataRow) {
    const TRect Cell = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow, false);
    return Img.pixel(Cell.Left + A.DataCellLeft + A.DataCellWidth / 2, Cell.Top + A.Top + A.Height);
  };
  const QRgb Current = LineAt(0), Other = LineAt(1);
  EXPECT_NE(Current, Other);
  EXPECT_GT(qGray(Other), qGray(Current));
}


// Title rectangles of the panel in client coordinates.
TRect TitlePlace(TDBGridEh* G, TColumnEh* C) { return G->RowPanelColumnRect(C, G->RowPanelTitleMasterRect(), false); }

TEST_F(GridRowPanel, DraggingACellsRightEdgeSizesItAndTheCellsEndingThere) {
  // a and b both end at the same x; without Shift both follow, with Shift only the dragged one.
  struct Case {
    TShiftState Shift;
    Integer WantA, WantB;
  };
  for (const Case& K : {Case{TShiftState(), 100, 100}, Case{TShiftState{ssShift}, 100, 80}}) {
    Col("a")->SetWidth(80);
    Col("b")->SetWidth(80);
    Driver->ProcessEvents(10);
    const TRect A = TitlePlace(Grid, Col("a"));
    const TPoint From(A.Right, A.Top + 3);
    Integer Ofs = 0, Pos = 0, Index = -1;
    TGridStateEh St = gsNormalEh;
    Grid->RowPanelSizingState(From.X, From.Y, Ofs, Pos, Index, St);
    ASSERT_EQ(St, gsColSizingEh);
    EXPECT_EQ(Index, Col("a")->Index());
    Driver->MouseDown(Grid, From);
    Driver->MouseMove(Grid, TPoint(From.X + 20, From.Y), TShiftState{ssLeft});
    Driver->MouseUp(Grid, TPoint(From.X + 20, From.Y), mbLeft, K.Shift);
    Driver->ProcessEvents(10);
    EXPECT_EQ(Col("a")->Width(), K.WantA);
    EXPECT_EQ(Col("b")->Width(), K.WantB);
    EXPECT_EQ(Col("c")->Width(), 80);
    EXPECT_EQ(Grid->GridState(), gsNormalEh);
  }
  // A new edge within 4 pixels of another cell's edge snaps to it: b ends 2 pixels short of a.
  Col("a")->SetWidth(120);
  Col("b")->SetWidth(80);
  Driver->ProcessEvents(10);
  const TRect B = TitlePlace(Grid, Col("b"));
  Driver->MouseDown(Grid, TPoint(B.Right, B.Top + 3));
  Driver->MouseUp(Grid, TPoint(B.Right + 38, B.Top + 3), mbLeft, TShiftState{ssShift});
  EXPECT_EQ(Col("b")->Width(), 120);
}

TEST_F(GridRowPanel, DraggingACellsBottomEdgeSetsItsLinesRoundingHalvesToEven) {
  Grid->SetRowSizingAllowed(true);
  // An even line height makes one and a half lines a whole number of pixels (a flat grid's line is 1 lower).
  if (Grid->InRowPanelLineHeight() % 2) Grid->SetFlat(!Grid->Flat());
  Driver->ProcessEvents(10);
  const Integer L = Grid->InRowPanelLineHeight();
  ASSERT_EQ(L % 2, 0);
  // (lines before, drag in line heights, lines after): 1 + 1.5 = 2.5 goes to 2, 2 + 1.5 = 3.5 goes to 4.
  struct Case {
    Integer Before;
    double Drag;
    Integer After;
  };
  for (const Case& K : {Case{1, 1.5, 2}, Case{2, 1.5, 4}, Case{2, -3.0, 2}}) {
    SCOPED_TRACE(K.Before);
    Col("a")->SetInRowLineHeight(K.Before);
    Col("c")->SetInRowLineHeight(1);
    Driver->ProcessEvents(10);
    const TRect A = TitlePlace(Grid, Col("a"));
    Integer Ofs = 0, Pos = 0, Index = -1;
    TGridStateEh St = gsNormalEh;
    Grid->RowPanelSizingState(A.Left + 10, A.Bottom, Ofs, Pos, Index, St);
    ASSERT_EQ(St, gsRowSizingEh);
    const TPoint From(A.Left + 10, A.Bottom);
    Driver->MouseDown(Grid, From);
    Driver->MouseUp(Grid, TPoint(From.X, From.Y + Integer(K.Drag * L)), mbLeft, TShiftState{ssShift});
    Driver->ProcessEvents(10);
    EXPECT_EQ(Col("a")->InRowLineHeight(), K.After);
    EXPECT_EQ(Col("c")->InRowLineHeight(), 1);  // Shift: only the dragged cell
  }
  // Without Shift the cells sharing the bottom line (a and c on the first line) change together.
  Col("a")->SetInRowLineHeight(1);
  Driver->ProcessEvents(10);
  const TRect A = TitlePlace(Grid, Col("a"));
  Driver->MouseDown(Grid, TPoint(A.Left + 10, A.Bottom));
  Driver->MouseUp(Grid, TPoint(A.Left + 10, A.Bottom + L));
  Driver->ProcessEvents(10);
  EXPECT_EQ(Col("a")->InRowLineHeight(), 2);
  EXPECT_EQ(Col("c")->InRowLineHeight(), 2);
  EXPECT_EQ(Col("b")->InRowLineHeight(), 1);
}

TEST_F(GridRowPanel, DoubleClickOnARightEdgeFitsTheCellToTheNextOne) {
  Col("a")->SetWidth(60);
  Driver->ProcessEvents(10);
  const Integer CLeft = Col("c")->RowPlacement().Left;
  const TRect A = TitlePlace(Grid, Col("a"));
  Driver->DblClickAt(Grid, TPoint(A.Right, A.Top + 3));
  Driver->ProcessEvents(10);
  // a now ends where c (pushed by a's old width) began; b, alone in its line, is not touched.
  const auto& PA = Col("a")->RowPlacement();
  EXPECT_EQ(PA.Left + PA.Width + Grid->GridLineWidth(), CLeft);
  EXPECT_EQ(Col("b")->Width(), 80);
}

TEST_F(GridRowPanel, DraggingATitleMovesTheCellInsideThePanel) {
  auto Order = [&] {
    std::vector<String> O;
    for (Integer I = 0; I < Grid->Columns()->Count(); ++I) O.push_back(Grid->Columns()->Items(I)->FieldName());
    return O;
  };
  auto Drag = [&](TColumnEh* C, const TPoint& To) {
    const TRect P = TitlePlace(Grid, C);
    const TPoint From(P.Left + 10, P.Top + 4);
    Driver->MouseDown(Grid, From);
    Driver->MouseMove(Grid, TPoint(From.X + 6, From.Y), TShiftState{ssLeft});
    Driver->MouseMove(Grid, To, TShiftState{ssLeft});
    Driver->MouseUp(Grid, To);
    Driver->ProcessEvents(10);
  };
  String Clicked;
  Grid->OnTitleClick = [&](TColumnEh* C) { Clicked = C->FieldName(); };
  ASSERT_EQ(Order(), (std::vector<String>{"a", "b", "c", "d"}));
  // Dropped on its own place: nothing changes and it is not a click.
  Drag(Col("c"), TitlePlace(Grid, Col("c")).TopLeft() + TPoint(12, 4));
  EXPECT_EQ(Order(), (std::vector<String>{"a", "b", "c", "d"}));
  EXPECT_EQ(Col("c")->InRowLinePos(), 0);
  EXPECT_EQ(Clicked, "");
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  // d, from the second line, dropped right of c on the first line.
  const TRect C = TitlePlace(Grid, Col("c"));
  Drag(Col("d"), TPoint(C.Right + 8, C.Top + 4));
  EXPECT_EQ(Col("d")->InRowLinePos(), 0);
  EXPECT_GT(Col("d")->RowPlacement().Left, Col("c")->RowPlacement().Left);
  EXPECT_EQ(Col("d")->RowPlacement().Top, Col("c")->RowPlacement().Top);
  // a, dropped right of b on the second line, leaves the first line to c and d.
  const TRect B = TitlePlace(Grid, Col("b"));
  Drag(Col("a"), TPoint(B.Right + 8, B.Top + 4));
  EXPECT_EQ(Col("a")->InRowLinePos(), 1);
  EXPECT_EQ(Col("c")->RowPlacement().Left, 0);
  EXPECT_EQ(Clicked, "");
  // A press and release on one title is a click on that title, with the next sort marker.
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoSortMarking});
  const TRect D = TitlePlace(Grid, Col("d"));
  Driver->ClickAt(Grid, TPoint(D.Left + 10, D.Top + 4));
  EXPECT_EQ(Clicked, "d");
  EXPECT_NE(Col("d")->Title()->SortMarker(), smNoneEh);
}

}  // namespace

// A grouped grid in row-panel mode: group rows are drawn as group rows, a record row starts its panel after the
// group indent, which is drawn at its left.
TEST_F(GridRowPanel, GroupedRecordRowsKeepTheGroupIndent) {
  SetGroupKeys();
  auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(Grid->DataGrouping()->GroupLevels()->Add());
  L->SetColumnName(Col("d")->Name());
  Grid->DataGrouping()->SetDefaultStateExpanded(true);
  Grid->DataGrouping()->SetShiftFolldataGroupRow(true);
  Grid->DataGrouping()->SetActive(true);
  Driver->ProcessEvents(20);
  ASSERT_TRUE(Grid->GroupingRowsActive());
  // One level's indent; the cells at the panel's left start after it, in data rows and for the hit tests.
  const Integer Indent = Grid->RowPanelGroupIndent();
  EXPECT_EQ(Indent, 18);
  EXPECT_EQ(Grid->ExtraFirstColumnWidth(), 0);
  EXPECT_EQ(Col("a")->RowPlacement().DataCellLeft, Indent);
  EXPECT_EQ(Col("b")->RowPlacement().DataCellLeft, Indent);
  EXPECT_EQ(Col("c")->RowPlacement().DataCellLeft, Indent + 80 + 1);
  EXPECT_EQ(NameAt(TPoint(Indent / 2, 5), false), "-");
  EXPECT_EQ(NameAt(TPoint(Indent + 5, 5), false), "a");
  // Group rows in view are drawn as group rows: the last page ends flush with the last record, the first group
  // row partly in view above it.
  EXPECT_EQ(DrawnGroupRowTexts(Grid), (QStringList{"d: x (3)", "d: y (2)"}));
  const String File = QDir::temp().filePath("kez_grid_row_panel_grouped.png");
  ASSERT_TRUE(Driver->SavePng(Grid, File));
}

// A group footer row in row-panel mode is drawn as a footer: its values stand in the panel's data cells of their
// columns (also on the panel's second line, so the row is as tall as a record's panel), under the group indent.
TEST_F(GridRowPanel, GroupFooterRowsShowTheirValuesInThePanelCells) {
  SetGroupKeys();
  Form->SetBounds(Form->Left(), Form->Top(), 520, 560);
  TDBGridEhDataGroupsEh* DG = Grid->DataGrouping();
  static_cast<TDBGridEhDataGroupLevelEh*>(DG->GroupLevels()->Add())->SetColumnName(Col("d")->Name());
  TGridDataGroupFooterEh* F = DG->Footers()->Add();
  F->SetVisible(true);
  for (const char* Name : {"a", "b"}) F->ColumnItems()->Items(Col(Name)->Index())->SetValueType(gfvCountEh);
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  Table->First();
  Driver->ProcessEvents(20);
  ASSERT_TRUE(Grid->GroupingRowsActive());

  struct Drawn {
    String Field, Text;
  };
  std::vector<Drawn> Values;
  Grid->OnDataGroupGetFooterParams = [&](TCustomDBGridEh*, TGroupDataTreeNodeEh*,
                                         TGridDataGroupFooterColumnItemEh* Item, TGroupFooterParamsEh* P) {
    Values.push_back({Item->Column()->FieldName(), P->Text()});
  };
  Grid->Invalidate();
  Grid->Repaint();
  Grid->OnDataGroupGetFooterParams = nullptr;
  QStringList Texts;
  for (const Drawn& D : Values)
    if (!D.Text.isEmpty()) Texts << D.Field + "=" + D.Text;
  EXPECT_EQ(Texts, (QStringList{"a=3", "b=3", "a=2", "b=2"}));

  // Footer rows are as tall as the record panels; nothing of a record is drawn in them.
  TGridGroupDataTreeEh* T = DG->GroupDataTree();
  Integer Footers = 0, RecordHeight = 0;
  for (Integer I = 0; I < T->FlatVisibleCount(); ++I)
    if (T->GetFlatVisibleItem(I)->NodeType() == dntDataSetRecordEh)
      RecordHeight = Grid->RowHeights(Grid->TopDataOffset() + I);
  ASSERT_GT(RecordHeight, 0);
  for (Integer I = 0; I < T->FlatVisibleCount(); ++I)
    if (T->GetFlatVisibleItem(I)->NodeType() == dntDataGroupFooterEh) {
      ++Footers;
      EXPECT_EQ(Grid->RowHeights(Grid->TopDataOffset() + I), RecordHeight);
    }
  EXPECT_EQ(Footers, 2);
  const String File = QDir::temp().filePath("kez_grid_row_panel_group_footers.png");
  ASSERT_TRUE(Driver->SavePng(Grid, File));
}

// With in-title filters drawn "when cell hot", the hot panel title cell follows the mouse inside the master title
// cell, so the filter button shows on the title under the mouse only.
TEST_F(GridRowPanel, TheHotTitleCellFollowsTheMouseInsideThePanel) {
  Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  Grid->STFilter()->SetFilterButtonDrawTime(fbdtWhenCellHotEh);
  Grid->STFilter()->SetVisible(true);
  Driver->ProcessEvents(20);
  for (const char* F : {"c", "b", "a"}) {
    Driver->MouseMove(Grid, TitlePlace(Grid, Col(F)).CenterPoint());
    Driver->ProcessEvents(5);
    EXPECT_EQ(Grid->HotRowPanelCol(), Col(F)->Index()) << F;
  }
  Driver->MouseMove(Grid, TPoint(Grid->ClientWidth() - 5, Grid->ClientHeight() - 5));
  Driver->ProcessEvents(5);
  EXPECT_EQ(Grid->HotRowPanelCol(), -1);
}
