// Where a user's click lands on an application window's data grid.
#pragma once

#include <QStringList>
#include <map>
#include <vector>

#include "grid/dbgrid/DBGridEh.h"
#include "tests/support/TestDriver.h"

// The middle of the first cell button of the grid's Column (0-based) on the current row, in the grid's client
// coordinates: the grid lays the button out at the cell's left or right edge, as wide as the column's buttons.
inline TPoint CellButtonPoint(TDBGridEh* Grid, Integer Column) {
  TColumnEh* c = Grid->Columns()->Items(Column);
  TDBGridCellButtonEh* b = c->CellButtons()->GetCellButton(0);
  const TRect cell = Grid->CellRect(Grid->DataToRawColumn(Column), Grid->Row(), false);
  const Integer w = c->EditButtonWidth(b);
  const Integer x = b->HorzPlacement() == ebhpLeftEh ? cell.Left + w / 2 : cell.Right - w / 2 - 1;
  return TPoint(x, (cell.Top + cell.Bottom) / 2);
}

// The middle of a data cell of the current row.
inline TPoint CellPoint(TDBGridEh* Grid, Integer Column, Integer Row) {
  const TRect r = Grid->CellRect(Grid->DataToRawColumn(Column), Row, false);
  return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The middle of Column's title cell (0-based data column), in the grid's client coordinates: where a user clicks to
// sort by it.
inline TPoint TitlePoint(TDBGridEh* Grid, Integer Column) {
  TRect r = Grid->CellRect(Grid->DataToRawColumn(Column), 0, false);
  if (r.Right <= r.Left) {
    // Scrolled out of view: the user scrolls it in first.
    Grid->SetLeftCol(Grid->DataToRawColumn(Column));
    r = Grid->CellRect(Grid->DataToRawColumn(Column), 0, false);
  }
  return TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
}

// The texts the grid draws in its data column Column in one repaint, top row first: what a user reads off the
// screen, through the grid's own drawing of each cell (or, in a grid whose window draws its cells itself, the
// column's text for each row it draws).
inline QStringList DrawnColumnTexts(TDBGridEh* Grid, Integer Column) {
  std::map<Integer, String> byRow, byTop;
  const TDBGridEhAdvDrawColumnDataEvent keptAdv = Grid->OnAdvDrawDataCell;
  const TDrawColumnEhCellEvent keptDraw = Grid->OnDrawColumnCell;
  Grid->OnAdvDrawDataCell = [&](TCustomDBGridEh* G, const TGridCoord& Cell, const TGridCoord& Area, TColumnEh* C,
                                const TRect& R, TColCellParamsEh*& P, bool& Processed) {
    if (C->Index() == Column) byRow[Cell.Y] = P->FText;
    if (keptAdv) keptAdv(G, Cell, Area, C, R, P, Processed);
  };
  if (keptDraw)
    Grid->OnDrawColumnCell = [&](TObject* Sender, const TRect& R, Integer DataCol, TColumnEh* C, TGridDrawState S) {
      if (C->Index() == Column) byTop[R.Top] = C->DisplayText();
      keptDraw(Sender, R, DataCol, C, S);
    };
  Grid->Invalidate();
  Grid->Repaint();
  Grid->OnAdvDrawDataCell = keptAdv;
  Grid->OnDrawColumnCell = keptDraw;
  QStringList texts;
  for (const auto& [row, text] : byRow.empty() ? byTop : byRow) texts << text;
  return texts;
}

// The background the grid paints under its data column Column in one repaint, top row first: the cell's colour as
// the window's cell handler leaves it, before the grid draws the cell.
inline std::vector<TColor> DrawnColumnBackgrounds(TDBGridEh* Grid, Integer Column) {
  std::map<Integer, TColor> byRow;
  const TDBGridEhAdvDrawColumnDataEvent kept = Grid->OnAdvDrawDataCell;
  Grid->OnAdvDrawDataCell = [&](TCustomDBGridEh* G, const TGridCoord& Cell, const TGridCoord& Area, TColumnEh* C,
                                const TRect& R, TColCellParamsEh*& P, bool& Processed) {
    if (C->Index() == Column) byRow[Cell.Y] = P->Background();
    if (kept) kept(G, Cell, Area, C, R, P, Processed);
  };
  Grid->Invalidate();
  Grid->Repaint();
  Grid->OnAdvDrawDataCell = kept;
  std::vector<TColor> colours;
  for (const auto& [row, colour] : byRow) colours.push_back(colour);
  return colours;
}

// The font the text of data column Column is drawn in, row by row in one repaint, top row first: whether bold, and
// its colour, as the window's own drawing of the cell leaves the canvas (a grid whose window draws its cells).
struct TDrawnFont {
  bool Bold;
  TColor Color;
};
inline std::vector<TDrawnFont> DrawnColumnFonts(TDBGridEh* Grid, Integer Column) {
  std::map<Integer, TDrawnFont> byTop;
  const TDrawColumnEhCellEvent kept = Grid->OnDrawColumnCell;
  Grid->OnDrawColumnCell = [&](TObject* Sender, const TRect& R, Integer DataCol, TColumnEh* C, TGridDrawState S) {
    if (kept) kept(Sender, R, DataCol, C, S);
    if (C->Index() == Column)
      byTop[R.Top] = {Grid->Canvas()->Font()->Style().Contains(fsBold), Grid->Canvas()->Font()->Color()};
  };
  Grid->Invalidate();
  Grid->Repaint();
  Grid->OnDrawColumnCell = kept;
  std::vector<TDrawnFont> fonts;
  for (const auto& [top, font] : byTop) fonts.push_back(font);
  return fonts;
}

// The rows of Grid's data set in the order the grid shows them: from the first row down, a Down key to KeysTo (the
// grid, or the box that passes its keys on to it) between two rows, the Key field of every row. No Down on the last
// row, where a grid that may append would start a new one.
inline QStringList ShownKeys(TTestDriver& Driver, TDBGridEh* Grid, TWinControl* KeysTo, const char* Key) {
  TDataSet* list = Grid->DataSource()->DataSet();
  QStringList keys;
  list->First();
  Driver.Focus(KeysTo);
  for (Integer i = 0, n = list->RecordCount(); i < n; ++i) {
    if (i > 0) Driver.KeyClick(KeysTo, VK_DOWN);
    keys << list->FieldByName(QString::fromLatin1(Key))->AsString();
  }
  return keys;
}
