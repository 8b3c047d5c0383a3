// String and draw grids: cells, geometry, the drawing callback, navigation, sizing and editing.
#include <QImage>
#include <QWidget>

#include "framework/controls/Grids.h"
#include "tests/framework/stdctrls/StdFixture.h"

namespace {
// A string grid whose columns the test moves as a drag would.
class TMovingGrid : public TStringGrid {
 public:
  using TStringGrid::TStringGrid;
  using TStringGrid::MoveColumn;
};

class GridsTest : public StdCtrlsFixture {
 protected:
  TMovingGrid* NewGrid() {
    auto* g = Add<TMovingGrid>(Form, Bounds(10, 10, 400, 200));
    g->SetDefaultRowHeight(20);
    g->SetColCount(4);
    g->SetRowCount(30);
    for (Integer r = 0; r < g->RowCount(); ++r)
      for (Integer c = 0; c < g->ColCount(); ++c) g->SetCells(c, r, QStringLiteral("%1:%2").arg(c).arg(r));
    return g;
  }
};

TEST_F(GridsTest, CellsColsAndRowsAreOneStorage) {
  auto* g = NewGrid();
  g->Cols(2)->SetStrings(5, QStringLiteral("x"));
  EXPECT_EQ(g->Cells(2, 5), QStringLiteral("x"));
  EXPECT_EQ(g->Rows(5)->Strings(2), QStringLiteral("x"));
  EXPECT_EQ(g->Rows(5)->Count(), 4);
  EXPECT_THROW(g->Cells(4, 0), EInvalidGridOperation);
  // Shrinking drops the cells outside; growing again shows them empty.
  g->SetRowCount(3);
  g->SetRowCount(30);
  EXPECT_EQ(g->Cells(2, 5), String());
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("1:2"));
  // Moving a column moves its cells.
  g->SetCells(3, 1, QStringLiteral("last"));
  g->MoveColumn(3, 1);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("last"));
  EXPECT_EQ(g->Cells(2, 1), QStringLiteral("1:1"));
}

TEST_F(GridsTest, GeometryAndTheDrawingCallbackAgree) {
  auto* g = NewGrid();
  g->SetColWidths(1, 100);
  struct TCall {
    Integer Col, Row;
    TRect Rect;
    TGridDrawState State;
  };
  std::vector<TCall> calls;
  g->OnDrawCell = [&](TObject* S, Integer C, Integer R, const TRect& Rect, TGridDrawState State) {
    calls.push_back({C, R, Rect, State});
    if (C == 2 && R == 3) {
      TCanvas* cv = static_cast<TStringGrid*>(S)->Canvas();
      cv->Brush()->SetColor(clRed);
      cv->FillRect(Rect);
    }
  };
  ShowForm();
  const TRect r = g->CellRect(1, 2);
  EXPECT_EQ(r, TRect(64 + 1, 2 * 21, 64 + 1 + 100, 2 * 21 + 20));
  Integer c = -1, rr = -1;
  g->MouseToCell(r.Left + 3, r.Top + 3, c, rr);
  EXPECT_EQ(c, 1);
  EXPECT_EQ(rr, 2);
  EXPECT_EQ(g->MouseCoord(1000, 5).X, -1);
  ASSERT_FALSE(calls.empty());
  auto find = [&](Integer C, Integer R) {
    for (const auto& k : calls)
      if (k.Col == C && k.Row == R) return k;
    return TCall{-1, -1, TRect(), TGridDrawState()};
  };
  EXPECT_TRUE(find(0, 0).State.Contains(gdFixed));
  EXPECT_EQ(find(1, 2).Rect, r);
  // The current cell of the focused grid is selected, current and focused.
  const TGridDrawState cur = find(1, 1).State;
  EXPECT_TRUE(cur.Contains(gdSelected) && cur.Contains(gdCurrent) && cur.Contains(gdFocused)) << cur.ToInt();
  EXPECT_FALSE(find(2, 2).State.Contains(gdSelected));
  const QImage img = g->Widget()->grab().toImage();
  const TRect red = g->CellRect(2, 3);
  EXPECT_EQ(img.pixel(red.Left + 4, red.Top + 4) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(GridsTest, KeysMoveTheCurrentCellAndScroll) {
  auto* g = NewGrid();
  QStringList selected;
  g->OnSelectCell = [&](TObject*, Integer C, Integer R, bool& Can) {
    Can = !(C == 2 && R == 2);  // one cell may not be selected
    if (Can) selected << QStringLiteral("%1,%2").arg(C).arg(R);
  };
  ShowForm();
  Driver->Focus(g);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(g->Row(), 2);
  Driver->KeyClick(VK_RIGHT);  // refused
  EXPECT_EQ(g->Col(), 1);
  Driver->KeyClick(VK_END, TShiftState{ssCtrl});
  EXPECT_EQ(g->Row(), 29);
  EXPECT_EQ(g->Col(), 3);
  EXPECT_GT(g->TopRow(), 1);
  EXPECT_TRUE(g->CellRect(3, 29).Height() > 0);  // scrolled into view
  Driver->KeyClick(VK_HOME, TShiftState{ssCtrl});
  EXPECT_EQ(g->TopRow(), 1);
  // Shift extends the selection from the anchor.
  Driver->KeyClick(VK_DOWN, TShiftState{ssShift});
  Driver->KeyClick(VK_DOWN, TShiftState{ssShift});
  EXPECT_EQ(g->Selection(), (TGridRect{1, 1, 1, 3}));
  EXPECT_FALSE(selected.contains("2,2"));
  // A click on a cell makes it current.
  const TRect cell = g->CellRect(3, 4);
  Driver->ClickAt(g, TPoint(cell.Left + 2, cell.Top + 2));
  EXPECT_EQ(g->Col(), 3);
  EXPECT_EQ(g->Row(), 4);
}

TEST_F(GridsTest, ColumnsSizeByDraggingAndCellsEditInPlace) {
  auto* g = NewGrid();
  g->SetOptions(g->Options() << goColSizing << goEditing);
  ShowForm();
  const TRect title = g->CellRect(1, 0);
  Driver->MouseDown(g, TPoint(title.Right, 5));
  Driver->MouseMove(g, TPoint(title.Right + 30, 5));
  Driver->MouseUp(g, TPoint(title.Right + 30, 5));
  EXPECT_EQ(g->ColWidths(1), 94);

  String saved;
  g->OnSetEditText = [&](TObject*, Integer C, Integer R, const String& V) {
    saved = QStringLiteral("%1,%2=%3").arg(C).arg(R).arg(V);
  };
  Driver->Focus(g);
  // A character typed on the grid starts editing with that character.
  Driver->Type(QStringLiteral("новое"));
  ASSERT_NE(g->InplaceEditor(), nullptr);
  EXPECT_TRUE(g->EditorMode());
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(g->EditorMode());
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("новое"));
  EXPECT_EQ(saved, QStringLiteral("1,1=новое"));
  // Escape abandons the typed text.
  Driver->KeyClick(VK_F2);
  Driver->Type(QStringLiteral("zz"));
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("новое"));
  // Moving away while editing keeps the text.
  Driver->KeyClick(VK_F2);
  Driver->KeyClick(VK_END);
  Driver->Type(QStringLiteral("!"));
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(g->Cells(1, 1), QStringLiteral("новое!"));
  EXPECT_EQ(g->Row(), 2);
  // The program adds a row while a cell is being typed into: the typed text stays in its cell, the editor closes.
  Driver->Type(QStringLiteral("ещё"));
  ASSERT_TRUE(g->EditorMode());
  g->SetRowCount(g->RowCount() + 1);
  EXPECT_FALSE(g->EditorMode());
  EXPECT_EQ(g->Cells(1, 2), QStringLiteral("ещё"));
}
}  // namespace
