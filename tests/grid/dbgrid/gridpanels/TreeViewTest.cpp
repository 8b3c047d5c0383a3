// Tree elements of a data grid over an in-memory table in tree mode: the area's width per level, the element
// each box shows (with and without tree lines), and presses on a node's button that open and close it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <map>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

// Records the element codes drawn for each record id, in box order.
class TRecordingGrid : public TDBGridEh {
 public:
  using TDBGridEh::TDBGridEh;
  void DrawTreeElementBiDi(TCanvas* ACanvas, const TRect& ARect, Integer Code, bool DotPhase) override {
    Codes[DataLink()->DataSet()->FieldByName("id")->AsInteger()].push_back(Code);
    TDBGridEh::DrawTreeElementBiDi(ACanvas, ARect, Code, DotPhase);
  }
  std::map<Integer, std::vector<Integer>> Codes;
};

class GridTreeView : public TGridFormTest<TRecordingGrid> {
 protected:
  void SetUp() override {
    // 1 > (2 > 4, 3)
    MakeMemTable({{"id", ftInteger}, {"parent", ftInteger}, {"name", ftWideString, 40}},
                 {{1, Null(), "Цех"}, {2, 1, "Участок 1"}, {3, 1, "Участок 2"}, {4, 2, "Станок"}});
    ActivateIdParentTree(Table);
    MakeGridForm(420, 220, {"name"}, 200);
    Grid->Columns()->Add()->SetFieldName("id");
    ShowGrid(20);
  }
  void Paint() {
    Driver->ProcessEvents(5);
    Grid->Codes.clear();
    Grid->Invalidate();
    Grid->Repaint();
  }
  // The first column's cell of the record id in grid coordinates.
  TRect CellOf(Integer Id) {
    for (Integer R = 0; R < Grid->InstantReadRecordCount(); ++R) {
      Grid->InstantReadRecordEnter(R);
      const bool Hit = Table->FieldByName("id")->AsInteger() == Id;
      Grid->InstantReadRecordLeave();
      if (Hit) return Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + R, false);
    }
    return TRect();
  }
  Integer Rows() { return Table->RecordCount(); }
};

TEST_F(GridTreeView, AreaWidthIs18PixelsPerLevel) {
  for (auto [Id, Width] : std::vector<std::pair<int, int>>{{1, 18}, {2, 36}, {4, 54}, {3, 36}}) {
    ASSERT_TRUE(Table->TreeList()->Locate("id", Id, {}));
    EXPECT_EQ(Grid->GetCellTreeElmentsAreaWidth(), Width) << Id;
  }
  // Outside the tree view there is no area.
  Table->TreeList()->SetActive(false);
  EXPECT_EQ(Grid->GetCellTreeElmentsAreaWidth(), 0);
}

TEST_F(GridTreeView, EachBoxShowsTheElementItsNeighboursCallFor) {
  Paint();
  // Root without siblings: a button with a line to the right only; 2 has a next sibling and children; 4 is a
  // level-3 leaf under 2 (which has a next sibling: a line through level 2); 3 is the last child.
  EXPECT_EQ(Grid->Codes[1], (std::vector<Integer>{3}));
  EXPECT_EQ(Grid->Codes[2], (std::vector<Integer>{0}));
  EXPECT_EQ(Grid->Codes[4], (std::vector<Integer>{13, 11}));
  EXPECT_EQ(Grid->Codes[3], (std::vector<Integer>{11}));
  // Collapsed node 2: its button turns to the collapsed one with the same lines.
  ASSERT_TRUE(Table->Locate("id", 2, {}));
  Table->SetTreeNodeExpanded(false);
  Paint();
  EXPECT_EQ(Grid->Codes[2], (std::vector<Integer>{5}));
  // Without tree lines: plain buttons, no line elements.
  Grid->TreeViewParams()->SetShowTreeLines(false);
  Paint();
  EXPECT_EQ(Grid->Codes[1], (std::vector<Integer>{4}));
  EXPECT_EQ(Grid->Codes[2], (std::vector<Integer>{9}));
  EXPECT_EQ(Grid->Codes[3], (std::vector<Integer>{}));
}

TEST_F(GridTreeView, APressOnTheNodesOwnBoxOpensAndClosesIt) {
  ASSERT_EQ(Rows(), 4);
  // Left of the last 18 pixels: on the area, but nothing opens or closes.
  const TRect C4 = CellOf(4);
  const TPoint OnLevel1(C4.Left + 9, (C4.Top + C4.Bottom) / 2);
  EXPECT_TRUE(Grid->CheckCellTreeElementClick(OnLevel1.X, OnLevel1.Y, true));
  Driver->ClickAt(Grid, OnLevel1);
  EXPECT_EQ(Rows(), 4);
  // Past the area: no hit.
  EXPECT_FALSE(Grid->CheckCellTreeElementClick(C4.Left + 60, OnLevel1.Y, true));
  // Node 2's button (its second box) closes it, a second press opens it again.
  const TRect C2 = CellOf(2);
  const TPoint Button2(C2.Left + 18 + 9, (C2.Top + C2.Bottom) / 2);
  Table->First();
  Driver->ClickAt(Grid, Button2);
  EXPECT_EQ(Rows(), 3);
  // The current record stays the one it was.
  EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 1);
  Driver->ClickAt(Grid, Button2);
  EXPECT_EQ(Rows(), 4);
  // Closing the root while a hidden child is current moves to the root.
  ASSERT_TRUE(Table->Locate("id", 4, {}));
  const TRect C1 = CellOf(1);
  Driver->ClickAt(Grid, TPoint(C1.Left + 9, (C1.Top + C1.Bottom) / 2));
  EXPECT_EQ(Rows(), 1);
  EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 1);
}

// A double click on a node's button is two presses there (closed and opened again), not the grid's double click;
// on the cell's text it is the grid's double click.
TEST_F(GridTreeView, ADoubleClickOnTheTreeAreaIsNoCellDoubleClick) {
  Integer DblClicks = 0;
  Grid->OnDblClick = [&](TObject*) { ++DblClicks; };
  const TRect C2 = CellOf(2);
  const TPoint Button2(C2.Left + 18 + 9, (C2.Top + C2.Bottom) / 2);
  Driver->DblClickAt(Grid, Button2);
  Driver->ProcessEvents(5);
  EXPECT_EQ(DblClicks, 0);
  EXPECT_EQ(Rows(), 4);
  const TPoint Text(C2.Left + 36 + 40, Button2.Y);
  EXPECT_FALSE(Grid->CheckCellTreeElementClick(Text.X, Text.Y, true));
  Driver->DblClickAt(Grid, Text);
  Driver->ProcessEvents(5);
  EXPECT_EQ(DblClicks, 1);
  EXPECT_EQ(Rows(), 4);
}

TEST_F(GridTreeView, PictureOfTreeLines) {
  Driver->ProcessEvents(20);
  const String File = QDir::temp().filePath("kez_grid_tree.png");
  ASSERT_TRUE(Driver->SavePng(Grid, File));
  const QImage Img(File);
  ASSERT_FALSE(Img.isNull());
  // The root's button: a box of dark pixels in its first 18 pixels.
  const TRect C1 = CellOf(1);
  Integer Dark = 0;
  for (Integer Y = C1.Top; Y < C1.Bottom; ++Y)
    for (Integer X = C1.Left; X < C1.Left + 18; ++X)
      if (qGray(Img.pixel(X, Y)) < 160) ++Dark;
  EXPECT_GT(Dark, 8);
}

}  // namespace
