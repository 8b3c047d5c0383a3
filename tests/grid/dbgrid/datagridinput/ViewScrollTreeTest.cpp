// A data grid over a tree-structured in-memory table scrolls by the rows of the table's view: every visible
// node is a grid row, and opening or closing a node with its button or the keypad changes the rows, the
// scroll bar and the drawn text while the current record stays where the user left it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

// Notes the text drawn in the name column per grid row.
class TTextLoggingGridEh : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  std::map<Integer, String> DrawnNames;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override {
    TDBGridEh::DrawCell(ACol, ARow, ARect, State);
    if (ACol == IndicatorOffset() && ARow >= TopDataOffset() && ARow - TopDataOffset() < InstantReadRecordCount()) {
      InstantReadRecordEnter(ARow - TopDataOffset());
      DrawnNames[ARow] = DataLink()->DataSet()->FieldByName("name")->AsString();
      InstantReadRecordLeave();
    }
  }
};

constexpr Integer Tops = 6;
// Each top node T (id T*100) has three children (T*100+1..3); the first child has two children of its own.
constexpr Integer RowsPerTop = 6;

class ViewScrollTree : public TGridFormTest<TTextLoggingGridEh> {
 protected:
  void SetUp() override {
    std::vector<std::vector<Variant>> Rows;
    auto Add = [&](Integer Id, const Variant& Parent) { Rows.push_back({Id, Parent, QString("Узел %1").arg(Id)}); };
    for (Integer T = 1; T <= Tops; ++T) {
      Add(T * 100, Null());
      for (Integer C = 1; C <= 3; ++C) {
        Add(T * 100 + C, T * 100);
        if (C == 1)
          for (Integer G = 1; G <= 2; ++G) Add(T * 100 + 10 + G, T * 100 + 1);
      }
    }
    MakeMemTable({{"id", ftInteger}, {"parent", ftInteger}, {"name", ftWideString, 40}}, Rows);
    ActivateIdParentTree(Table);
    MakeGridForm(420, 300, {"name"}, 220);
    Grid->Columns()->Add()->SetFieldName("id");
    ShowGrid(20);
    FocusGrid();
  }
  Integer Id() { return Table->FieldByName("id")->AsInteger(); }
  Integer DataRows() { return Grid->RowCount() - Grid->TopDataOffset(); }
  // The ids the grid's rows show, top to bottom.
  std::vector<Integer> RowIds() {
    std::vector<Integer> Ids;
    for (Integer R = 0; R < Grid->InstantReadRecordCount(); ++R) {
      Grid->InstantReadRecordEnter(R);
      Ids.push_back(Table->FieldByName("id")->AsInteger());
      Grid->InstantReadRecordLeave();
    }
    return Ids;
  }
  Integer DataRowOf(Integer NodeId) {
    const std::vector<Integer> Ids = RowIds();
    for (size_t I = 0; I < Ids.size(); ++I)
      if (Ids[I] == NodeId) return Integer(I);
    return -1;
  }
  // The middle of the node's own box (its expand button) in the first column.
  TPoint ButtonOf(Integer NodeId, Integer Level) {
    const TRect C = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRowOf(NodeId), false);
    return TPoint(C.Left + 18 * (Level - 1) + 9, (C.Top + C.Bottom) / 2);
  }
  // The scroll bar's range in pixels of scrollable rows.
  Integer ScrollRange() {
    Integer Pos = 0, Min = 0, Max = 0, Page = 0;
    Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
    return Max - Min + 1;
  }
  // The thumb stands at the end of its track.
  bool ThumbAtEnd() {
    Integer Pos = 0, Min = 0, Max = 0, Page = 0;
    Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
    return Pos + Page - 1 == Max;
  }
  Integer ScrollPos() {
    Integer Pos = 0, Min = 0, Max = 0, Page = 0;
    Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
    return Pos;
  }
  Integer RowStep() { return Grid->RowHeights(Grid->TopDataOffset()); }
  // The grid's current row is the table's current record.
  void ExpectCurrentRowIsRecord(Integer NodeId) {
    EXPECT_EQ(Id(), NodeId);
    EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), DataRowOf(NodeId));
  }
  void Paint() {
    Driver->ProcessEvents(5);
    Grid->DrawnNames.clear();
    Grid->Invalidate();
    Grid->Repaint();
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(5);
  }
};

TEST_F(ViewScrollTree, EveryVisibleNodeIsAGridRow) {
  ASSERT_TRUE(Grid->UseMemTableViewScroll());
  EXPECT_EQ(DataRows(), Tops * RowsPerTop);
  EXPECT_EQ(ScrollRange(), Tops * RowsPerTop * RowStep());
  EXPECT_EQ(RowIds()[0], 100);
  EXPECT_EQ(RowIds()[1], 101);
  EXPECT_EQ(RowIds()[2], 111);
  EXPECT_EQ(Grid->DataRowToRecNo(4), 5);
  // The rows on screen draw their own records, the tree's levels included.
  Paint();
  EXPECT_EQ(Grid->DrawnNames[Grid->TopDataOffset() + 2], "Узел 111");
  ASSERT_TRUE(Table->Locate("id", 112, {}));
  EXPECT_EQ(Grid->GetCellTreeElmentsAreaWidth(), 54);
}

TEST_F(ViewScrollTree, TreeButtonsCloseAndOpenNodesUnderTheCurrentRecord) {
  ASSERT_TRUE(Table->Locate("id", 300, {}));
  Driver->ProcessEvents(5);
  ExpectCurrentRowIsRecord(300);
  const Integer Range = ScrollRange();
  // Closing the first top node takes its five descendants off the grid; the record stays current.
  Driver->ClickAt(Grid, ButtonOf(100, 1));
  Driver->ProcessEvents(5);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop - 5);
  EXPECT_EQ(ScrollRange(), Range - 5 * RowStep());
  EXPECT_EQ(RowIds()[1], 200);
  ExpectCurrentRowIsRecord(300);
  Paint();
  EXPECT_EQ(Grid->DrawnNames[Grid->TopDataOffset() + 1], "Узел 200");
  // A second-level node closes its two children only.
  Driver->ClickAt(Grid, ButtonOf(201, 2));
  Driver->ProcessEvents(5);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop - 7);
  ExpectCurrentRowIsRecord(300);
  // Opening again brings the rows back in their places.
  Driver->ClickAt(Grid, ButtonOf(100, 1));
  Driver->ClickAt(Grid, ButtonOf(201, 2));
  Driver->ProcessEvents(5);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop);
  EXPECT_EQ(ScrollRange(), Range);
  EXPECT_EQ(RowIds()[8], 211);
  ExpectCurrentRowIsRecord(300);
}

TEST_F(ViewScrollTree, ClosingTheNodeAboveTheCurrentRecordMakesTheNodeCurrent) {
  ASSERT_TRUE(Table->Locate("id", 112, {}));
  Driver->ProcessEvents(5);
  Driver->ClickAt(Grid, ButtonOf(100, 1));
  Driver->ProcessEvents(5);
  ExpectCurrentRowIsRecord(100);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop - 5);
  // A press on the area left of the node's own box opens nothing.
  ASSERT_TRUE(Table->Locate("id", 202, {}));
  Driver->ProcessEvents(5);
  Driver->ClickAt(Grid, ButtonOf(202, 1));
  Driver->ProcessEvents(5);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop - 5);
  ExpectCurrentRowIsRecord(202);
}

TEST_F(ViewScrollTree, KeypadKeysOpenAndCloseTheCurrentNode) {
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
  ASSERT_TRUE(Table->Locate("id", 400, {}));
  Driver->ProcessEvents(5);
  const Integer Range = ScrollRange();
  Key(VK_SUBTRACT);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop - 5);
  EXPECT_EQ(ScrollRange(), Range - 5 * RowStep());
  ExpectCurrentRowIsRecord(400);
  // The keypad's characters open no editor.
  EXPECT_FALSE(Grid->EditorVisible());
  Key(VK_ADD);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop);
  Key(VK_MULTIPLY);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop - 5);
  Key(VK_MULTIPLY);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop);
  EXPECT_FALSE(Grid->EditorVisible());
  // Typed as characters they open no editor either.
  Driver->Type(Grid, "+-*");
  Driver->ProcessEvents(5);
  EXPECT_FALSE(Grid->EditorVisible());
  EXPECT_EQ(Table->State(), dsBrowse);
  // The arrow keys walk the visible rows: from a closed node straight to the next top node.
  Key(VK_SUBTRACT);
  Key(VK_DOWN);
  ExpectCurrentRowIsRecord(500);
  Key(VK_UP);
  ExpectCurrentRowIsRecord(400);
}

TEST_F(ViewScrollTree, ATreeButtonBelowTheFirstScreenKeepsTheView) {
  Key(VK_END, {ssCtrl});
  ExpectCurrentRowIsRecord(603);
  const Integer Top = Grid->TopRow();
  const Integer Pos = ScrollPos();
  ASSERT_GT(Top, Grid->TopDataOffset());
  // Closing a node on screen: the rows above stay where they are, those below move up.
  const Integer Row500 = DataRowOf(500);
  ASSERT_GE(Row500 + Grid->TopDataOffset(), Top);
  Driver->ClickAt(Grid, ButtonOf(501, 2));
  Driver->ProcessEvents(5);
  EXPECT_EQ(DataRowOf(500), Row500);
  ExpectCurrentRowIsRecord(603);
  EXPECT_LE(ScrollPos(), Pos);
  EXPECT_TRUE(ThumbAtEnd());
  // The current row stays in view and the last rows fill the window to its bottom.
  EXPECT_GE(Grid->Row(), Grid->TopRow());
  EXPECT_LT(Grid->Row(), Grid->TopRow() + Grid->VisibleRowCount());
  Paint();
  EXPECT_EQ(Grid->DrawnNames[Grid->Row()], "Узел 603");
  EXPECT_EQ(Grid->DrawnNames[Grid->TopDataOffset() + DataRowOf(502)], "Узел 502");
  const String File = QDir::temp().filePath("kez_view_scroll_tree.png");
  ASSERT_TRUE(Driver->SavePng(Form, File));
  EXPECT_FALSE(QImage(File).isNull());
}

TEST_F(ViewScrollTree, ADraggedNodeDropsAtTheLevelThePointerShows) {
  Grid->SetAllowedSelections(TDBGridEhAllowedSelections{gstRectangle});
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghRecordMoving});
  const Integer Off = Grid->TopDataOffset();
  auto Indicator = [&](Integer NodeId) {
    return Grid->CellRect(0, Off + DataRowOf(NodeId), false).CenterPoint();
  };
  Driver->MouseDown(Grid, Indicator(103));
  Driver->ProcessEvents(2);
  ASSERT_EQ(Grid->DBGridEhState(), dgsRowMoving);
  const Integer X0 = Grid->CellRect(Grid->IndicatorOffset(), Off, false).Left;
  struct TCase {
    Integer NodeId, X, Level, LineStart;
  };
  // Above the dragged row a drop goes before the row: its own level, or one deeper than the row above it when
  // the pointer lies further right. Below, it goes after the row, at the level of the node that follows.
  for (const TCase& C : std::vector<TCase>{{102, 5, 2, 36}, {102, 150, 4, 72}, {111, 5, 3, 54}, {200, 5, 2, 36},
                                           {200, 150, 2, 36}}) {
    Integer Level = 0;
    const Integer Y = Indicator(C.NodeId).Y;
    EXPECT_EQ(Grid->GetDataRowMoveTreeLevel(Off + DataRowOf(C.NodeId), TPoint(X0 + C.X, Y), Level), X0 + C.LineStart)
        << C.NodeId << " " << C.X;
    EXPECT_EQ(Level, C.Level) << C.NodeId << " " << C.X;
  }
  // Dropped on the next top node: it becomes that node's first child.
  const TPoint Drop(X0 + 5, Indicator(200).Y);
  Driver->MouseMove(Grid, Drop, TShiftState{ssLeft});
  Driver->MouseUp(Grid, Drop);
  Driver->ProcessEvents(5);
  EXPECT_EQ(DataRows(), Tops * RowsPerTop);
  ASSERT_TRUE(Table->Locate("id", 103, {}));
  EXPECT_EQ(Table->FieldByName("parent")->AsInteger(), 200);
  EXPECT_EQ(RowIds()[5], 200);
  EXPECT_EQ(RowIds()[6], 103);
}

}  // namespace
