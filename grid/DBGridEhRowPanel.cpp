// Row-panel mode of the data grid: every record is one master cell in which each column takes the rectangle
// the layout gave it (RowPlacement). Positions in a master cell map to columns, the current cell inside the
// panel stays in view, titles, records and footers are drawn column by column, and the keys move between the
// panel's cells.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/DBGridEh.h"

// Turns each data row into a single master cell and works out, from the RowPlacement of every
// column, where that column's title, value and footer lie inside it. Because the data columns then
// share one grid column, the grid's own column number no longer tells them apart; FInRowPanelCol,
// an index into Columns(), holds the current one instead. Keys and mouse choose a new index and
// pass it to SetInRowPanelCol, which scrolls it into view and repaints the row. The drawing
// methods walk the visible columns, publish the index in FRowPanelDrawCol and hand a sub-rectangle
// to the ordinary cell painters.
IMPLEMENT_CLASS(TGridRowPanelEh, TPersistent)

// ---- the settings ---------------------------------------------------------------------------------------------------
TPersistent* TGridRowPanelEh::GetOwner() const { return FGrid; }

void TGridRowPanelEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TGridRowPanelEh*>(Source)) {
    SetActive(S->Active());
    return;
  }
  TPersistent::Assign(Source);
}

// Without a grid only the flag is stored. With one, the current column is moved to the first data
// column before the layout is rebuilt, since a column further right may not exist once the mode is
// on.
void TGridRowPanelEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (!FGrid) return;
  // All data columns share one grid column in this mode.
  if (Value && FGrid->IndicatorOffset() < FGrid->ColCount()) FGrid->SetCol(FGrid->IndicatorOffset());
  FGrid->AxisBarLayoutChanged();
}

PUBLISHED_BEGIN(TGridRowPanelEh)
  PUBLISH_PROPERTY(Active, &TGridRowPanelEh::Active, &TGridRowPanelEh::SetActive).Default(false);
  PUBLISH_PROPERTY(NavKeysNavigationType, &TGridRowPanelEh::NavKeysNavigationType,
                   &TGridRowPanelEh::SetNavKeysNavigationType)
      .Default(rpntRowToRowEh);
  PUBLISH_PROPERTY(TabNavigationType, &TGridRowPanelEh::TabNavigationType, &TGridRowPanelEh::SetTabNavigationType)
      .Default(rpntUpToDownPriorityEh);
PUBLISHED_END

// ---- the grid's side ------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::RowPanelActive() const { return FGridRowPanel && FGridRowPanel->Active(); }

void TCustomDBGridEh::SetRowPanel(TGridRowPanelEh* Value) {
  if (Value)
    FGridRowPanel->Assign(Value);
  else if (ComponentState().Contains(csLoading))
    FGridRowPanel->SetActive(true);
}

// Measures with the title font on the shared layout canvas, so the caller's font is copied first
// and put back afterwards. A text height of 16 gives 21, or 20 when the grid is flat.
Integer TCustomDBGridEh::InRowPanelLineHeight() {
  TCanvas* C = LayoutCanvas();
  TFont Saved;
  Saved.Assign(C->Font());
  C->Font()->Assign(TitleFont());
  const Integer H = C->TextHeight("Wg") + 4 + (Flat() ? 0 : 1);
  C->Font()->Assign(&Saved);
  return H;
}

namespace {
// Counts the grid line to the right of and below a cell as part of it, so a click on the line
// still finds the column.
TRect WidenByLines(TRect R, bool ColLines, bool RowLines, Integer LineWidth) {
  if (ColLines) R.Right += LineWidth;
  if (RowLines) R.Bottom += LineWidth;
  return R;
}

// Right and bottom edges are outside, so two cells that share an edge cannot both claim the same
// point.
bool Contains(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
}  // namespace

// Tests the position, relative to the master cell, against each column's rectangle and returns the
// first that holds it, or null in a gap. A title-type cell uses the whole placement, a data cell
// only its data part. Hidden columns are not skipped, so the caller has to check Visible, as
// RowPanelMouseDown does.
TColumnEh* TCustomDBGridEh::GetColumnInRowPanelAtPos(const TPoint& InCellPos, bool IsTitleTypeCell) {
  TPoint P = InCellPos;
  if (UseRightToLeftAlignment()) P.X = FGridMasterCellWidth - P.X;
  const bool ColLines = FOptions.Contains(dgColLines), RowLines = FOptions.Contains(dgRowLines);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Items(I);
    const TColumnEhInRowPanelPlacement& Pl = C->RowPlacement();
    const TRect R = IsTitleTypeCell ? TRect(Pl.Left, Pl.Top, Pl.Left + Pl.Width, Pl.Top + Pl.Height)
                                    : TRect(Pl.DataCellLeft, Pl.Top, Pl.DataCellLeft + Pl.DataCellWidth,
                                            Pl.Top + Pl.Height);
    if (Contains(WidenByLines(R, ColLines, RowLines, GridLineWidth()), P)) return C;
  }
  return nullptr;
}

// Searches by the whole placement, title part included. Rely on ACellRect only when a column is
// returned.
TColumnEh* TCustomDBGridEh::GetCellRectInRowPanelAtPos(const TPoint& InCellPos, TRect& ACellRect,
                                                       bool IncludeLines) {
  ACellRect = TRect();
  const bool ColLines = IncludeLines && FOptions.Contains(dgColLines);
  const bool RowLines = IncludeLines && FOptions.Contains(dgRowLines);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    const TColumnEhInRowPanelPlacement& Pl = Columns()->Items(I)->RowPlacement();
    ACellRect = WidenByLines(TRect(Pl.Left, Pl.Top, Pl.Left + Pl.Width, Pl.Top + Pl.Height), ColLines, RowLines,
                             GridLineWidth());
    if (Contains(ACellRect, InCellPos)) return Columns()->Items(I);
  }
  return nullptr;
}

// Moves the view by the smallest distance that shows the data part of the cell. With a client
// length of 300, a view at 0, a cell from 250 to 350 and a line of 1, the target is 350 - 300 + 1
// = 51. An index outside the columns or a missing window handle leaves the view alone.
void TCustomDBGridEh::ScrollRowPanelCellIntoView(Integer DataCol) {
  if (!HandleAllocated() || DataCol < 0 || DataCol >= Columns()->Count()) return;
  const TColumnEhInRowPanelPlacement& Pl = Columns()->Items(DataCol)->RowPlacement();
  const Int64 ClientLen = HorzAxis()->RolClientLen();
  Int64 P = LeftPos();
  // Placements count from the reading start, the scroll position from the left, so right-to-left
  // turns the position round here and negates the distance at the end.
  if (UseRightToLeftAlignment()) P = HorzAxis()->RolLen() - P - ClientLen;
  const Int64 CellLeft = Pl.DataCellLeft, CellRight = Int64(Pl.DataCellLeft) + Pl.DataCellWidth;
  Int64 Delta = 0;
  if (CellRight > P + ClientLen) {
    Int64 Target = CellRight - ClientLen + (FOptions.Contains(dgColLines) ? GridLineWidth() : 0);
    // A cell wider than the view cannot fit, so its beginning is shown rather than its end.
    if (Pl.DataCellWidth > ClientLen) Target = CellLeft;
    Delta = Target - P;
  } else if (CellLeft < P) {
    Delta = CellLeft - P;
  }
  if (Delta == 0) return;
  SetLeftPos(LeftPos() + (UseRightToLeftAlignment() ? -Delta : Delta));
}

// The one place here that changes the current panel cell. The grid's own column stays the same, so
// the editor and the row have to be invalidated explicitly.
void TCustomDBGridEh::SetInRowPanelCol(Integer DataCol) {
  if (DataCol == FInRowPanelCol) return;
  ScrollRowPanelCellIntoView(DataCol);
  FInRowPanelCol = DataCol;
  InvalidateEditor();
  InvalidateRow(Row());
}

// Brings the collection's order in line with the layout: by Left, then Top, with hidden columns
// ahead of visible ones at the same spot. Columns at (0,20), (0,0) and (100,0) become (0,0),
// (0,20), (100,0).
void TCustomDBGridEh::SortColumnsByRowPanelPlacement() {
  if (!RowPanelActive()) return;
  std::vector<TColumnEh*> Order;
  for (Integer I = 0; I < Columns()->Count(); ++I) Order.push_back(Columns()->Items(I));
  std::stable_sort(Order.begin(), Order.end(), [](TColumnEh* A, TColumnEh* B) {
    const TColumnEhInRowPanelPlacement &PA = A->RowPlacement(), &PB = B->RowPlacement();
    if (PA.Left != PB.Left) return PA.Left < PB.Left;
    if (PA.Top != PB.Top) return PA.Top < PB.Top;
    return !A->Visible() && B->Visible();
  });
  bool Same = true;
  // An order that is already right leaves before BeginUpdate, which spares the collection a
  // needless change round.
  for (Integer I = 0; I < Integer(Order.size()) && Same; ++I) Same = Order[size_t(I)] == Columns()->Items(I);
  if (Same) return;
  Columns()->BeginUpdate();
  auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
  // Indexes are given out in ascending order, so a column already placed is not shifted by those
  // that follow. Order holds pointers and is therefore unaffected by the moves.
  for (Integer I = 0; I < Integer(Order.size()); ++I) Order[size_t(I)]->SetIndex(I);
}

// The visible columns in the order the panel's keys walk them: by rows of the panel then left to right, or
// by columns of the panel then top to bottom.
std::vector<Integer> TCustomDBGridEh::RowPanelCellOrder(bool UpToDown) {
  std::vector<Integer> Cols;
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Items(I)->Visible()) Cols.push_back(I);
  // For cells A at (0,0), B at (0,20) and C at (100,0), UpToDown gives A, B, C and the other way
  // gives A, C, B. The result holds column indexes, not positions on the screen.
  std::stable_sort(Cols.begin(), Cols.end(), [&](Integer A, Integer B) {
    const TColumnEhInRowPanelPlacement &PA = Columns()->Items(A)->RowPlacement(),
                                       &PB = Columns()->Items(B)->RowPlacement();
    if (UpToDown) return PA.Left != PB.Left ? PA.Left < PB.Left : PA.Top < PB.Top;
    return PA.Top != PB.Top ? PA.Top < PB.Top : PA.Left < PB.Left;
  });
  return Cols;
}

// Returns true when the key is used up and false when the grid should handle it in its usual way.
// Tab counts only with dgTabs; the arrows only in cell-to-cell navigation and without Shift.
bool TCustomDBGridEh::RowPanelKeyDown(Word Key, TShiftState Shift) {
  if (!RowPanelActive() || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return false;
  const bool CellToCell = FGridRowPanel->NavKeysNavigationType() == rpntCellToCellEh;
  bool Forward;
  std::vector<Integer> Order;
  if (Key == VK_TAB && FOptions.Contains(dgTabs)) {
    Forward = !Shift.Contains(ssShift);
    Order = RowPanelCellOrder(FGridRowPanel->TabNavigationType() == rpntUpToDownPriorityEh);
  } else if ((Key == VK_LEFT || Key == VK_RIGHT) && CellToCell && !Shift.Contains(ssShift)) {
    // In a right-to-left grid the right arrow goes back in the order, as the cells are mirrored.
    Forward = (Key == VK_RIGHT) != UseRightToLeftAlignment();
    Order = RowPanelCellOrder(false);
  } else {
    return false;
  }
  if (Order.empty()) return false;
  const auto It = std::find(Order.begin(), Order.end(), FInRowPanelCol);
  const Integer Pos = It == Order.end() ? -1 : Integer(It - Order.begin());
  // A current cell that is not among the visible ones restarts the walk at the first cell,
  // whatever the direction.
  const Integer Next = Pos < 0 ? 0 : Pos + (Forward ? 1 : -1);
  if (Next >= 0 && Next < Integer(Order.size())) {
    SetInRowPanelCol(Order[size_t(Next)]);
    return true;
  }
  // Past the last cell Tab goes on to the next record's first cell (back: the prior record's last).
  if (Key != VK_TAB) return true;
  // With three cells, Tab on the third makes Next 3, so the record moves by one and the first cell
  // becomes current. At the end of the data MoveBy yields 0 and the key is left to the grid.
  if (!MoveBy(Forward ? 1 : -1)) return false;
  SetInRowPanelCol(Order[Forward ? 0 : Order.size() - 1]);
  return true;
}

// Handles a press only in the shared data column and on a data row, and sets just the panel cell;
// choosing the row is not done here. Gaps and hidden columns return false.
bool TCustomDBGridEh::RowPanelMouseDown(Integer X, Integer Y) {
  if (!RowPanelActive()) return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X != FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount()) return false;
  const TRect CR = CellRect(Cell.X, Cell.Y, false);
  TColumnEh* C = GetColumnInRowPanelAtPos(TPoint(X - CR.Left, Y - CR.Top), false);
  if (!C || !C->Visible()) return false;
  SetInRowPanelCol(C->Index());
  return true;
}

// ---- drawing --------------------------------------------------------------------------------------------------------
namespace {
void LineH(TCanvas* C, Integer X1, Integer X2, Integer Y) {
  C->MoveTo(X1, Y);
  C->LineTo(X2, Y);
}
void LineV(TCanvas* C, Integer X, Integer Y1, Integer Y2) {
  C->MoveTo(X, Y1);
  C->LineTo(X, Y2);
}
}  // namespace

// Shifts a placement to where the master cell is painted. Right-to-left mirrors it inside ARect:
// with ARect from 0 to 400, a cell at 0 of width 100 lands on 300 to 400.
TRect TCustomDBGridEh::RowPanelColumnRect(TColumnEh* Column, const TRect& ARect, bool DataCell) {
  const TColumnEhInRowPanelPlacement& Pl = Column->RowPlacement();
  const Integer L = DataCell ? Pl.DataCellLeft : Pl.Left, W = DataCell ? Pl.DataCellWidth : Pl.Width;
  TRect R(ARect.Left + L, ARect.Top + Pl.Top, ARect.Left + L + W, ARect.Top + Pl.Top + Pl.Height);
  if (UseRightToLeftAlignment()) R = TRect(ARect.Right - (L + W), R.Top, ARect.Right - L, R.Bottom);
  return R;
}

void TCustomDBGridEh::DrawRowPanelCellLines(const TRect& CR, const TRect& ARect, TColor LineColor) {
  TCanvas* C = Canvas();
  C->Pen()->SetColor(LineColor);
  // A cell that reaches the bottom of the master cell gets no line here. LineTo leaves out its end
  // point, so the extra 1 carries the line through the corner.
  if (CR.Bottom < ARect.Bottom && FOptions.Contains(dgRowLines)) LineH(C, CR.Left, CR.Right + 1, CR.Bottom);
  if (CR.Right < ARect.Right && FOptions.Contains(dgColLines)) {
    const Integer X = UseRightToLeftAlignment() ? CR.Left - 1 : CR.Right;
    LineV(C, X, CR.Top, CR.Bottom + 1);
  }
}

void TCustomDBGridEh::DrawRowPanelTitleCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(ColumnDefValues()->Title()->Color());
  // The whole area is filled first, because places no column covers would otherwise keep old
  // pixels.
  C->FillRect(ARect);
  auto Reset = ScopeGuard([&] { FRowPanelDrawCol = -1; });
  const TColor Dark = GridLineParams()->GetDarkColor();
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* Column = Columns()->Items(I);
    if (!Column->Visible()) continue;
    const TRect CR = RowPanelColumnRect(Column, ARect, false);
    DrawRowPanelCellLines(CR, ARect, Dark);
    TGridDrawState St = State - TGridDrawState{gdFocused, gdSelected, gdHotTrack};
    // ACol is the same for all cells of the panel, so this field carries the column while the cell
    // is painted. The guard puts it back to -1 even when painting throws.
    FRowPanelDrawCol = I;
    DrawTitleAreaCell(ACol, ARow, CR, St);
  }
}

void TCustomDBGridEh::DrawRowPanelCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ARect);
  const Integer DataRow = ARow - TopDataOffset();
  const bool Current = ARow == Row();
  // The divisor is kept at 1 or more to avoid a division by zero. A master cell of 42 with a line
  // height of 21 counts as 2 lines.
  const Integer Lines = FGridMasterCellHeight / std::max<Integer>(1, InRowPanelLineHeight());
  TColor Bright = GridLineParams()->GetBrightColor();
  // Lines between the cells of a multi-line record that is not current are lighter.
  if (!Current && Lines > 1) Bright = MixColorsByPercentEh(Bright, clWindow, 66);
  const bool Active = Focused() || (Parent() && IsFocusedWithin());
  auto Reset = ScopeGuard([&] { FRowPanelDrawCol = -1; });
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* Column = Columns()->Items(I);
    if (!Column->Visible()) continue;
    const TRect CR = RowPanelColumnRect(Column, ARect, true);
    DrawRowPanelCellLines(CR, ARect, Bright);
    // The incoming state describes the whole master cell, so the selection and focus marks are
    // stripped and given back only to the current cell of the current row.
    TGridDrawState St = State - TGridDrawState{gdFocused, gdSelected, gdCurrent, gdHotTrack};
    if (Current && I == FInRowPanelCol) {
      St << gdCurrent << gdSelected;
      if (Active) St << gdFocused;
    }
    FRowPanelDrawCol = I;
    DrawDataAreaCell(ACol, ARow, CR, St);
  }
  (void)DataRow;
}

void TCustomDBGridEh::DrawRowPanelFooterRow(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ARect);
  auto Reset = ScopeGuard([&] { FRowPanelDrawCol = -1; });
  const TColor Bright = GridLineParams()->GetBrightColor();
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* Column = Columns()->Items(I);
    if (!Column->Visible()) continue;
    // Footers take the full placement, title part included, so they line up with the titles rather
    // than with the data parts.
    const TRect CR = RowPanelColumnRect(Column, ARect, false);
    DrawRowPanelCellLines(CR, ARect, Bright);
    FRowPanelDrawCol = I;
    DrawFooterAreaCell(ACol, ARow, CR, State);
  }
}

// The base class knows only the shared grid column, so the panel cell is scrolled into view after
// it has finished.
void TCustomDBGridEh::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) {
  TCustomDBAxisGridEh::FocusCell(ACol, ARow, MoveAnchor);
  if (RowPanelActive()) ScrollRowPanelCellIntoView(FInRowPanelCol);
}
