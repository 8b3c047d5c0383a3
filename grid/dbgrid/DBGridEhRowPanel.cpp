// Row-panel mode of the data grid: every record is one master cell in which each column takes the rectangle
// the layout gave it (RowPlacement). Positions in a master cell map to columns, the current cell inside the
// panel stays in view, titles, records and footers are drawn column by column, and the keys move between the
// panel's cells.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

// Converts positions to columns and columns to rectangles from the same placement data, so that
// hit tests, drawing, the editor and dragging agree. A press on a record first moves the current
// record and FInRowPanelCol, then acts on the cell; the release finds its column through
// FPressedDataCol. A press on a title waits in FTitleDownColumn and ends as a click or, once
// dragged, as a column move. Sizing and moving by drag change the columns on release, not while
// the mouse moves. Right-to-left grids mirror the stored left-based placements when they are used.
IMPLEMENT_CLASS(TGridRowPanelEh, TPersistent)

// ---- the settings ---------------------------------------------------------------------------------------------------
TPersistent* TGridRowPanelEh::GetOwner() const { return FGrid; }

// Goes through SetActive and not the field, so the receiving grid updates its current column and
// layout along with the setting. A source of another class is left to TPersistent.
void TGridRowPanelEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TGridRowPanelEh*>(Source)) {
    SetActive(S->Active());
    return;
  }
  TPersistent::Assign(Source);
}

// FActive is stored before the grid is told, because RowPanelActive() reports it to whatever the
// layout change runs. Without a grid the value is just kept, and an unchanged value causes no new
// layout.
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

// Copies the settings into the grid's own panel object and does not take over Value. Null turns
// the mode on while the component is loading and changes nothing at other times.
void TCustomDBGridEh::SetRowPanel(TGridRowPanelEh* Value) {
  if (Value)
    FGridRowPanel->Assign(Value);
  else if (ComponentState().Contains(csLoading))
    FGridRowPanel->SetActive(true);
}

// Gives the pixel height of one panel line, the unit in which the columns' line positions and line
// heights count. It is the title font's text height plus 4, and 1 more unless the grid is flat: a
// text height of 16 gives 20 or 21.
Integer TCustomDBGridEh::InRowPanelLineHeight() {
  TCanvas* C = LayoutCanvas();
  TFont Saved;
  // The canvas is not created here, so its font is copied before measuring and put back
  // afterwards. Otherwise later measuring on it would use the title font.
  Saved.Assign(C->Font());
  C->Font()->Assign(TitleFont());
  const Integer H = C->TextHeight("Wg") + 4 + (Flat() ? 0 : 1);
  C->Font()->Assign(&Saved);
  return H;
}

namespace {
// Counts the line right of a cell and the line below it as part of that cell. A cell from 0 to 80
// with a line width of 1 becomes 0 to 81, so a click on the line at 80 still finds it.
TRect WidenByLines(TRect R, bool ColLines, bool RowLines, Integer LineWidth) {
  if (ColLines) R.Right += LineWidth;
  if (RowLines) R.Bottom += LineWidth;
  return R;
}

// Right and bottom are exclusive, so a point on the border of two touching rectangles belongs to
// one of them and not to both.
bool Contains(const TRect& R, const TPoint& P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}
}  // namespace

// Expects a point relative to the master cell's top left corner. Titles are matched against the
// full cell and records against the data rectangle, whose left edge and width may differ. Hidden
// columns are not skipped, so callers test Visible() on the result; nullptr means the point lies
// in no cell.
TColumnEh* TCustomDBGridEh::GetColumnInRowPanelAtPos(const TPoint& InCellPos, bool IsTitleTypeCell) {
  TPoint P = InCellPos;
  // Placements count from the reading start. In a mirrored master cell 300 wide, a click at 280 is
  // therefore looked up at 20.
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

// Row-panel mode: the hot panel cell follows the mouse inside the master cell; a move to another panel cell
// repaints the master cell.
void TCustomDBGridEh::FillHotTrackSpot(TGridHotTrackSpotEh* Spot, Integer X, Integer Y) {
  TCustomDBAxisGridEh::FillHotTrackSpot(Spot, X, Y);
  // The base class has to fill Spot first, since its Col and Row decide whether the mouse is over
  // a master cell and whether the title or the data rectangles apply. Everywhere else, and over a
  // hidden column, the hot cell becomes -1.
  Integer Hot = -1;
  if (RowPanelActive() && Spot->Col == FIndicatorOffset && Spot->Row >= 0) {
    const TRect Master = CellRect(Spot->Col, Spot->Row, false);
    if (TColumnEh* C = GetColumnInRowPanelAtPos(TPoint(X - Master.Left, Y - Master.Top), Spot->Row < TopDataOffset()))
      Hot = C->Visible() ? C->Index() : -1;
  }
  if (Hot == FHotRowPanelCol) return;
  FHotRowPanelCol = Hot;
  if (Spot->Col >= 0 && Spot->Row >= 0) InvalidateCell(Spot->Col, Spot->Row);
}

// Matches against the full cell, not the data rectangle, and hands that rectangle back, with its
// lines if asked. Test the result before using ACellRect: after nullptr it holds the last column
// tried, or is empty when there are no columns.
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

// Scrolls sideways by the smallest distance that shows the column's data cell. Without a window
// handle or with an index out of range it does nothing, so callers may pass -1.
void TCustomDBGridEh::ScrollRowPanelCellIntoView(Integer DataCol) {
  if (!HandleAllocated() || DataCol < 0 || DataCol >= Columns()->Count()) return;
  const TColumnEhInRowPanelPlacement& Pl = Columns()->Items(DataCol)->RowPlacement();
  const Int64 ClientLen = HorzAxis()->RolClientLen();
  Int64 P = LeftPos();
  // The scroll position is mirrored into the placements' left-based coordinates. With a length of
  // 1000, a client width of 300 and LeftPos 100, the visible part starts at 600. The resulting
  // Delta is negated again before it is applied.
  if (UseRightToLeftAlignment()) P = HorzAxis()->RolLen() - P - ClientLen;
  const Int64 CellLeft = Pl.DataCellLeft, CellRight = Int64(Pl.DataCellLeft) + Pl.DataCellWidth;
  Int64 Delta = 0;
  // The right edge is tested first. A cell from 280 to 380 in a client width of 300 at position 0
  // gives a target of 80, plus the column line if there is one. A cell wider than the client area
  // cannot fit, so its left edge is shown instead.
  if (CellRight > P + ClientLen) {
    Int64 Target = CellRight - ClientLen + (FOptions.Contains(dgColLines) ? GridLineWidth() : 0);
    if (Pl.DataCellWidth > ClientLen) Target = CellLeft;
    Delta = Target - P;
  } else if (CellLeft < P) {
    Delta = CellLeft - P;
  }
  if (Delta == 0) return;
  SetLeftPos(LeftPos() + (UseRightToLeftAlignment() ? -Delta : Delta));
}

// Makes another panel cell current within the same record. The old and the new cell lie in one
// master cell, so invalidating the current row repaints both. An unchanged column returns at once
// and does not scroll back to the cell.
void TCustomDBGridEh::SetInRowPanelCol(Integer DataCol) {
  if (DataCol == FInRowPanelCol) return;
  ScrollRowPanelCellIntoView(DataCol);
  FInRowPanelCol = DataCol;
  InvalidateEditor();
  InvalidateRow(Row());
}

// Brings the column indexes in line with the places on the panel: by left edge, then from top to
// bottom, with a hidden column ahead of a visible one at the same place. The stable sort keeps the
// existing order for the rest.
void TCustomDBGridEh::SortColumnsByRowPanelPlacement() {
  if (!RowPanelActive()) return;
  std::vector<TColumnEh*> Order;
  // The pointers are collected before anything moves, because SetIndex changes what Items(I)
  // returns.
  for (Integer I = 0; I < Columns()->Count(); ++I) Order.push_back(Columns()->Items(I));
  std::stable_sort(Order.begin(), Order.end(), [](TColumnEh* A, TColumnEh* B) {
    const TColumnEhInRowPanelPlacement &PA = A->RowPlacement(), &PB = B->RowPlacement();
    if (PA.Left != PB.Left) return PA.Left < PB.Left;
    if (PA.Top != PB.Top) return PA.Top < PB.Top;
    return !A->Visible() && B->Visible();
  });
  // An order that already fits ends here, so repeated calls do not start an update of the columns.
  bool Same = true;
  for (Integer I = 0; I < Integer(Order.size()) && Same; ++I) Same = Order[size_t(I)] == Columns()->Items(I);
  if (Same) return;
  Columns()->BeginUpdate();
  auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
  // Slots are filled from the lowest index up, so each move leaves the columns already placed
  // below it where they are.
  for (Integer I = 0; I < Integer(Order.size()); ++I) Order[size_t(I)]->SetIndex(I);
}

// The visible columns in the order the panel's keys walk them: by rows of the panel then left to right, or
// by columns of the panel then top to bottom.
std::vector<Integer> TCustomDBGridEh::RowPanelCellOrder(bool UpToDown) {
  std::vector<Integer> Cols;
  for (Integer I = 0; I < Columns()->Count(); ++I)
    if (Columns()->Items(I)->Visible()) Cols.push_back(I);
  // Say A stands at left 0, top 0, B below it at left 0, top 20, and C at left 100, top 0. With
  // UpToDown the keys walk A, B, C, otherwise A, C, B. Cells count as one row or column of the
  // panel when their top or left values are exactly equal.
  std::stable_sort(Cols.begin(), Cols.end(), [&](Integer A, Integer B) {
    const TColumnEhInRowPanelPlacement &PA = Columns()->Items(A)->RowPlacement(),
                                       &PB = Columns()->Items(B)->RowPlacement();
    if (UpToDown) return PA.Left != PB.Left ? PA.Left < PB.Left : PA.Top < PB.Top;
    return PA.Top != PB.Top ? PA.Top < PB.Top : PA.Left < PB.Left;
  });
  return Cols;
}

// Returns true when the key is used up here and false when the caller should go on with it. Tab
// needs dgTabs; the left and right arrows need cell-to-cell navigation and no Shift. Ctrl and Alt
// combinations are left alone.
bool TCustomDBGridEh::RowPanelKeyDown(Word Key, TShiftState Shift) {
  if (!RowPanelActive() || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return false;
  const bool CellToCell = FGridRowPanel->NavKeysNavigationType() == rpntCellToCellEh;
  bool Forward;
  std::vector<Integer> Order;
  if (Key == VK_TAB && FOptions.Contains(dgTabs)) {
    Forward = !Shift.Contains(ssShift);
    Order = RowPanelCellOrder(FGridRowPanel->TabNavigationType() == rpntUpToDownPriorityEh);
  } else if ((Key == VK_LEFT || Key == VK_RIGHT) && CellToCell && !Shift.Contains(ssShift)) {
    // In a right-to-left grid the left arrow moves forward, because the next cell stands to the
    // left.
    Forward = (Key == VK_RIGHT) != UseRightToLeftAlignment();
    Order = RowPanelCellOrder(false);
  } else {
    return false;
  }
  if (Order.empty()) return false;
  // The current column may be missing from the order, for instance when it is hidden. Pos is then
  // -1 and the key goes to the first cell, in either direction.
  const auto It = std::find(Order.begin(), Order.end(), FInRowPanelCol);
  const Integer Pos = It == Order.end() ? -1 : Integer(It - Order.begin());
  const Integer Next = Pos < 0 ? 0 : Pos + (Forward ? 1 : -1);
  if (Next >= 0 && Next < Integer(Order.size())) {
    SetInRowPanelCol(Order[size_t(Next)]);
    return true;
  }
  // Past the last cell Tab goes on to the next record's first cell (back: the prior record's last).
  if (Key != VK_TAB) return true;
  // An arrow key at either end has already returned as handled, so it stays on its cell. If Tab
  // cannot move to another record, false passes the key on and the current cell is unchanged.
  if (!MoveBy(Forward ? 1 : -1)) return false;
  SetInRowPanelCol(Order[Forward ? 0 : Order.size() - 1]);
  return true;
}

// ---- mouse: presses and releases on a record's cells --------------------------------------------------------------
TRect TCustomDBGridEh::RowPanelCurrentDataCellRect(TColumnEh* Column) {
  return RowPanelColumnRect(Column, CellRect(FIndicatorOffset, Row(), false), true);
}

// Handles a press on a row that shows a record; the title, the empty rows below the last record
// and the other grid columns return false. Later steps use Row() and Col(), so the record and the
// panel cell are moved before the cell itself gets the press.
bool TCustomDBGridEh::RowPanelDataMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!RowPanelActive() || !DataLink()->Active()) return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X != FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount() ||
      Cell.Y - TopDataOffset() >= ShownRecordCount())
    return false;
  const TRect Master = CellRect(Cell.X, Cell.Y, false);
  TColumnEh* Column = GetColumnInRowPanelAtPos(TPoint(X - Master.Left, Y - Master.Top), false);
  // A hidden column counts as empty panel space: the record still becomes current, but no cell is
  // chosen.
  if (Column && !Column->Visible()) Column = nullptr;
  // Drops what an earlier press left behind, so the coming release cannot step a check box that
  // this press did not touch.
  SetPressedCell(TGridCoord{-1, -1});
  FPressedDataCol = -1;
  if (Shift.Contains(ssDouble)) {
    // The second press of a double click steps a check box that steps on double clicks only.
    CheckBoxCellMouseUp(Column, Button, Shift, Column && Cell.Y == Row());
    TCustomDBAxisGridEh::MouseDown(Button, Shift, X, Y);
    return true;
  }
  if (!ComponentState().Contains(csDesigning) && CanFocus()) {
    SetFocus();
    // If the focus did not arrive, the press ends here with the mouse capture given back and the
    // record unmoved.
    if (!IsActiveControl()) {
      SetMouseCapture(false);
      return true;
    }
  }
  // Pending edits are passed to the record before the editor closes and the record moves. After
  // MoveBy they would meet a different record.
  DataLink()->UpdateRecord();
  HideEditor();
  // Both flags are taken before the move. Afterwards the clicked cell is the current one and they
  // could no longer tell a first click from a repeated one.
  const bool OnOldRow = Cell.Y == Row();
  const bool OnOldCell = OnOldRow && Column && Column->Index() == FInRowPanelCol;
  {
    // The lock covers the record move alone. The guard lifts it before MoveToColumn runs, also
    // when the move fails or throws.
    FLockAutoShowCurCell = true;
    auto Unlock = ScopeGuard([&] { FLockAutoShowCurCell = false; });
    // A failed move keeps the old record, so the selection, the pressed column and the editor are
    // left alone. The same-row test comes first because staying on the row is not a failure.
    if (!OnOldRow && !MoveBy(Cell.Y - Row())) {
      TCustomControlEh::MouseDown(Button, Shift, X, Y);
      return true;
    }
  }
  if (Column) {
    FPressedDataCol = Column->Index();
    MoveToColumn(Column->Index(), 0, false);
  }
  // In a multi-select row grid a press with Ctrl toggles the row and keeps the rest, while a plain
  // press leaves just this row selected. Clearing and selecting are joined in one update of the
  // bookmarks.
  if (Button == mbLeft && FOptions.Contains(dgMultiSelect) && FOptions.Contains(dgRowSelect)) {
    FSelecting = false;
    if (Shift.Contains(ssCtrl)) {
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    } else {
      FBookmarks->BeginUpdate();
      auto End = ScopeGuard([&] { FBookmarks->EndUpdate(); });
      FBookmarks->Clear();
      FBookmarks->SetCurrentRowSelected(true);
    }
    Invalidate();
  }
  if (Column) RowPanelCellMouseDown(Column, Button, Shift, X, Y, OnOldCell);
  TCustomControlEh::MouseDown(Button, Shift, X, Y);
  return true;
}

// Gives the press to what lies under the mouse: an in-cell control first, then a check box or
// image cell, and last the text editor. The clicked cell must already be current, since its
// rectangle comes from the current row. OnOldCell tells whether it was current before the press.
void TCustomDBGridEh::RowPanelCellMouseDown(TColumnEh* Column, TMouseButton Button, TShiftState Shift, Integer X,
                                            Integer Y, bool OnOldCell) {
  if (Button != mbLeft) {
    InvalidateEditor();
    return;
  }
  const TRect CR = RowPanelCurrentDataCellRect(Column);
  // The box tree is a member, built once and refilled at each press, because RowPanelDataMouseUp
  // still works with the pressed box. It is laid out from 0, 0, so mouse positions are made
  // relative to the cell before the lookup.
  if (!FRowPanelPressBox) FRowPanelPressBox = std::make_unique<TInCellPlaceBoxEh>();
  FillCellPlaceBox(Col(), Row(), FRowPanelPressBox.get(), Column, TRect(0, 0, CR.Width(), CR.Height()));
  TInCellPlaceBoxEh* Box = FRowPanelPressBox->GetChildAtPos(X - CR.Left, Y - CR.Top);
  if (auto* Ctl = Box ? dynamic_cast<IInCellControlEh*>(Box->Control()) : nullptr) {
    const TRect B = Box->CtrlClientRect();
    if (Ctl->RedirectsMouseToEditor(Col(), Row(), X - CR.Left - B.Left, Y - CR.Top - B.Top, Box)) {
      // An edit button drawn in the cell belongs to the editor: it opens over the cell and takes the press.
      if (!FFilterEditMode) ShowEditor();
      // The editor has just opened under the mouse, but the press went to the grid. The window now
      // at that point gets the press again in its own client coordinates; the grid's own handle is
      // excluded so that it does not send the press to itself.
      if (EditorVisible() && HandleAllocated()) {
        const TPoint SP = ClientToScreen(TPoint(X, Y));
        if (HWND W = WindowFromPoint(SP); W && W != Handle()) {
          TPoint P = SP;
          ::ScreenToClient(W, &P);
          SendMessage(W, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Word(P.X), Word(P.Y)));
        }
      }
    } else {
      // Remembers the cell that owns the press before the control runs, because the control's
      // handler may already need it.
      FInCellMouseCell = TGridCoord{Col(), Row()};
      Ctl->InCellMouseDown(Col(), Row(), Y - CR.Top - B.Top, X - CR.Left - B.Left, Shift, Button, Box);
    }
    return;
  }
  const TAxisBarEhType T = Column->GetBarType();
  if (T == ctKeyImageList || T == ctCheckboxes) {
    // Kept for the release, which steps the value.
    SetPressedCell(TGridCoord{Col(), Row()});
    return;
  }
  // The first click on a cell makes it current, and a click on the cell that was already current
  // opens the editor. With dgAlwaysShowEditor the first click opens it too.
  if (!FFilterEditMode && (OnOldCell || FOptions.Contains(dgAlwaysShowEditor))) ShowEditor();
}

// A check box steps on the release of a single click, or, with DblClickNextVal, on the second press of a
// double click (Shift then holds ssDouble).
void TCustomDBGridEh::CheckBoxCellMouseUp(TColumnEh* Column, TMouseButton Button, TShiftState Shift,
                                          bool OverPressedCell) {
  // DblClickNextVal and ssDouble have to agree. A normal column steps on the first release and
  // ignores the second press; a DblClickNextVal column ignores the first release and steps on the
  // second press. A double click thus steps once in both.
  if (!Column || !OverPressedCell || Button != mbLeft || Column->DblClickNextVal() != Shift.Contains(ssDouble))
    return;
  const TAxisBarEhType T = Column->GetBarType();
  if ((T != ctCheckboxes && T != ctKeyImageList) || !DataLink()->Active() || !CanEditAxisBar(Column->Index())) return;
  // Shift steps backwards through the values.
  Column->SetNextFieldValue(Shift.Contains(ssShift) ? -1 : 1);
}

// The plain grid's check-box cells: the press is kept (the cell shows no text editor), the release steps.
void TCustomDBGridEh::CheckBoxCellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift) {
  if (RowPanelActive() || Button != mbLeft || !DataLink()->Active()) return;
  const Integer D = RawToDataColumn(Cell.X);
  if (D < 0 || D >= Columns()->Count() || Cell.Y < TopDataOffset() || Cell.Y != Row()) return;
  const TAxisBarEhType T = Columns()->Items(D)->GetBarType();
  if (T != ctCheckboxes && T != ctKeyImageList) return;
  // The second press of a double click is dealt with at once and not kept, so its release has
  // nothing left to step.
  if (Shift.Contains(ssDouble)) {
    CheckBoxCellMouseUp(Columns()->Items(D), Button, Shift, true);
    return;
  }
  if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
  SetPressedCell(Cell);
  FPressedDataCol = D;
}

// Steps the value if the mouse is released over the cell that was pressed; dragging off the cell
// first cancels it.
void TCustomDBGridEh::CheckBoxCellMouseRelease(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TGridCoord Pressed = PressedCell();
  if (RowPanelActive() || Pressed.X < 0) return;
  const Integer D = std::exchange(FPressedDataCol, -1);
  // FPressedDataCol shows whether the press was taken as a check-box press. If it is not set or no
  // longer fits the pressed cell, the method returns with PressedCell untouched for other code.
  if (D < 0 || D >= Columns()->Count() || RawToDataColumn(Pressed.X) != D) return;
  SetPressedCell(TGridCoord{-1, -1});
  const TGridCoord Cell = MouseCoord(X, Y);
  CheckBoxCellMouseUp(Columns()->Items(D), Button, Shift, Cell.X == Pressed.X && Cell.Y == Pressed.Y);
}

// The pressed cell and column are read and cleared first, so every path below leaves no press
// behind. A press that hit no column ends here.
void TCustomDBGridEh::RowPanelDataMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  const TGridCoord Pressed = PressedCell();
  SetPressedCell(TGridCoord{-1, -1});
  const Integer D = std::exchange(FPressedDataCol, -1);
  TColumnEh* Column = D >= 0 && D < Columns()->Count() ? Columns()->Items(D) : nullptr;
  if (!Column) return;
  const TRect CR = RowPanelCurrentDataCellRect(Column);
  // The in-cell control the press went to hears the release at its own coordinates.
  if (TInCellPlaceBoxEh* Box = MouseDownInCellPlaceBox(); Box && FRowPanelPressBox) {
    // The pressed box is cleared, set again for the length of InCellMouseUp, and then cleared by
    // the guard even if the handler throws. The row is repainted because the control may have been
    // drawn as pressed.
    SetMouseDownInCellPlaceBox(nullptr);
    if (auto* Ctl = dynamic_cast<IInCellControlEh*>(Box->Control())) {
      const TRect B = Box->CtrlClientRect();
      SetMouseDownInCellPlaceBox(Box);
      auto Release = ScopeGuard([this] { SetMouseDownInCellPlaceBox(nullptr); });
      Ctl->InCellMouseUp(Col(), Row(), Y - CR.Top - B.Top, X - CR.Left - B.Left, Shift, Button, Box);
    }
    InvalidateRow(Row());
    return;
  }
  const TGridCoord Cell = MouseCoord(X, Y);
  // All columns share one grid cell, so the same Col and Row do not prove the same panel cell. The
  // column's own rectangle must also hold the mouse, and the pressed row must still be current.
  const bool Over = Pressed.Y >= 0 && Cell.X == Pressed.X && Cell.Y == Pressed.Y && Pressed.Y == Row() &&
                    CR.Contains(TPoint(X, Y));
  CheckBoxCellMouseUp(Column, Button, Shift, Over);
}

// ---- drawing --------------------------------------------------------------------------------------------------------
namespace {
// LineTo leaves out its end point, so callers pass an end one pixel beyond the last one they want
// drawn.
void LineH(TCanvas* C, Integer X1, Integer X2, Integer Y) {
  C->MoveTo(X1, Y);
  C->LineTo(X2, Y);
}
void LineV(TCanvas* C, Integer X, Integer Y1, Integer Y2) {
  C->MoveTo(X, Y1);
  C->LineTo(X, Y2);
}
}  // namespace

// Gives a column's rectangle in client coordinates from its master cell ARect. With ARect from 0
// to 300, a left of 20 and a width of 80, the result is 20 to 100, or 200 to 280 when mirrored.
// Drawing, sizing, the editor and mouse releases all depend on it.
TRect TCustomDBGridEh::RowPanelColumnRect(TColumnEh* Column, const TRect& ARect, bool DataCell) {
  const TColumnEhInRowPanelPlacement& Pl = Column->RowPlacement();
  const Integer L = DataCell ? Pl.DataCellLeft : Pl.Left, W = DataCell ? Pl.DataCellWidth : Pl.Width;
  TRect R(ARect.Left + L, ARect.Top + Pl.Top, ARect.Left + L + W, ARect.Top + Pl.Top + Pl.Height);
  if (UseRightToLeftAlignment()) R = TRect(ARect.Right - (L + W), R.Top, ARect.Right - L, R.Bottom);
  return R;
}

// Draws the lines just outside the cell, on the pixels at its bottom and side. Cells that reach
// the bottom or right edge of the master cell get none there. The extra pixel at each end closes
// the corner where the two lines meet.
void TCustomDBGridEh::DrawRowPanelCellLines(const TRect& CR, const TRect& ARect, TColor LineColor) {
  TCanvas* C = Canvas();
  C->Pen()->SetColor(LineColor);
  if (CR.Bottom < ARect.Bottom && FOptions.Contains(dgRowLines)) LineH(C, CR.Left, CR.Right + 1, CR.Bottom);
  if (CR.Right < ARect.Right && FOptions.Contains(dgColLines)) {
    const Integer X = UseRightToLeftAlignment() ? CR.Left - 1 : CR.Right;
    LineV(C, X, CR.Top, CR.Bottom + 1);
  }
}

// The state of one panel cell: selected (current, for data) in the selected column of the current row, focused
// there (or in every cell of a row-select grid) while the grid is active, hot under the mouse.
TGridDrawState TCustomDBGridEh::RowPanelCellState(Integer ACol, Integer ARow, Integer DataCol, TGridDrawState State) {
  // The state passed in describes the whole master cell. The four flags are removed first and set
  // again per column, or every cell of the current record would look selected.
  TGridDrawState St = State - TGridDrawState{gdFocused, gdSelected, gdCurrent, gdHotTrack};
  if (ARow == Row()) {
    const bool Active = Focused() || (Parent() && IsFocusedWithin());
    if (DataCol == FInRowPanelCol) {
      St << gdSelected;
      if (ARow >= TopDataOffset()) St << gdCurrent;
    }
    if (Active && (DataCol == FInRowPanelCol || FOptions.Contains(dgRowSelect))) St << gdFocused;
  }
  if (HotTrackCell().X == ACol && HotTrackCell().Y == ARow && DataCol == FHotRowPanelCol) St << gdHotTrack;
  return St;
}

// Fills the background once, then draws the visible columns with the ordinary title drawing. Space
// that no column takes keeps the title colour.
void TCustomDBGridEh::DrawRowPanelTitleCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(ColumnDefValues()->Title()->Color());
  C->FillRect(ARect);
  // ACol is the same for all cells of the panel, so FRowPanelDrawCol carries the column being
  // drawn. The guard puts it back to -1 even when a cell's drawing throws, so later drawing does
  // not pick up a stale column.
  auto Reset = ScopeGuard([&] { FRowPanelDrawCol = -1; });
  const TColor Dark = GridLineParams()->GetDarkColor();
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* Column = Columns()->Items(I);
    if (!Column->Visible()) continue;
    const TRect CR = RowPanelColumnRect(Column, ARect, false);
    DrawRowPanelCellLines(CR, ARect, Dark);
    FRowPanelDrawCol = I;
    DrawTitleAreaCell(ACol, ARow, CR, RowPanelCellState(ACol, ARow, I, State));
  }
}

// Paints one record or group row. Group indents come first, then the panel background, then the
// cells with their lines; PanelR keeps the background from painting over the indent.
void TCustomDBGridEh::DrawRowPanelCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* C = Canvas();
  TRect PanelR = ARect;
  bool Footer = false;
  if (GroupingRowsActive()) {
    // A group row is drawn as a group row and nothing else; a record row draws its group indent, its panel
    // follows it; a group footer row draws its own level's indent and its values in the panel's data cells, so
    // that each value stands under its column.
    TGroupDataTreeNodeEh* N = GroupDataNodeOfRow(ARow);
    if (N && N->NodeType() == dntDataGroupEh) {
      DrawGroupDataRow(ACol, ARow, ARect, State);
      return;
    }
    Footer = N && N->NodeType() == dntDataGroupFooterEh;
    // The indent is cut to the cell's width, so a narrow cell does not give PanelR a negative
    // width.
    if (const Integer W = std::min(FRowPanelGroupIndent, ARect.Width()); W > 0) {
      TRect Indent = ARect;
      if (UseRightToLeftAlignment()) {
        Indent.Left = ARect.Right - W;
        PanelR.Right -= W;
      } else {
        Indent.Right = ARect.Left + W;
        PanelR.Left += W;
      }
      if (Footer)
        DrawGroupFooterRow(ACol, ARow, Indent, State);
      else
        DrawGroupRowIndent(ACol, ARow, Indent, State);
    }
  }
  C->Brush()->SetColor(Color());
  C->FillRect(PanelR);
  const bool Current = ARow == Row();
  // A master cell 42 high with lines of 20 holds 2 lines. The divisor is kept at 1 or more to rule
  // out a division by zero.
  const Integer Lines = FGridMasterCellHeight / std::max<Integer>(1, InRowPanelLineHeight());
  TColor Bright = GridLineParams()->GetBrightColor();
  // Lines between the cells of a multi-line record that is not current are lighter.
  if (!Footer && !Current && Lines > 1) Bright = MixColorsByPercentEh(Bright, clWindow, 66);
  auto Reset = ScopeGuard([&] { FRowPanelDrawCol = -1; });
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* Column = Columns()->Items(I);
    if (!Column->Visible()) continue;
    // The columns are placed from ARect and not from PanelR, because placements count from the
    // edge of the master cell, with the group indent included.
    const TRect CR = RowPanelColumnRect(Column, ARect, true);
    DrawRowPanelCellLines(CR, ARect, Bright);
    FRowPanelDrawCol = I;
    const TGridDrawState St = RowPanelCellState(ACol, ARow, I, State);
    if (Footer)
      DrawGroupFooterCell(ACol, ARow, CR, St);
    else
      DrawDataAreaCell(ACol, ARow, CR, St);
  }
}

// Places the footer values in the full cells, as the titles are, and not in the data rectangles.
// State is passed on unchanged, so a footer cell shows no current or hot cell of its own.
void TCustomDBGridEh::DrawRowPanelFooterRow(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ARect);
  auto Reset = ScopeGuard([&] { FRowPanelDrawCol = -1; });
  const TColor Bright = GridLineParams()->GetBrightColor();
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* Column = Columns()->Items(I);
    if (!Column->Visible()) continue;
    const TRect CR = RowPanelColumnRect(Column, ARect, false);
    DrawRowPanelCellLines(CR, ARect, Bright);
    FRowPanelDrawCol = I;
    DrawFooterAreaCell(ACol, ARow, CR, State);
  }
}

// In the panel the move itself goes to MoveCurrentCell, and the sideways scroll follows as its own
// step. UpdateEdit comes last because scrolling shifts the rectangle in which CellEditRect puts
// the editor.
void TCustomDBGridEh::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) {
  if (!RowPanelActive()) {
    TCustomDBAxisGridEh::FocusCell(ACol, ARow, MoveAnchor);
    return;
  }
  // The master cell is as wide as the panel: only the current panel cell is scrolled into view sideways.
  MoveCurrentCell(ACol, ARow, false, true);
  ScrollRowPanelCellIntoView(FInRowPanelCol);
  UpdateEdit();
}

// ---- cell geometry shared by the row decorations ------------------------------------------------------------------
void TCustomDBGridEh::ExcludeRowDecorations(TAxisBarEh* AxisBar, Integer ARow, TRect& Rect) {
  if (VisibleColumns()->Count() > 0 && AxisBar == VisibleColumns()->Items(0)) {
    // A row panel starts after the group indent as a whole; its cells do not give it up one by one.
    if (!RowPanelActive()) Rect.Left += FExtraFirstColumnWidth;
    // The tree elements and the detail panel's button stay outside while room remains.
    const Integer Tree = GetCellTreeElmentsAreaWidth();
    // Each part is taken off only if some width is left, and the second test sees the first
    // result. From 100 to 130 with a tree area of 20, Left becomes 120; another 18 would pass 130,
    // so it stays at 120.
    if (Tree > 0 && Rect.Left + Tree < Rect.Right) Rect.Left += Tree;
    if (FRowDetailPanel->Active() && Rect.Left + 18 < Rect.Right) Rect.Left += 18;
  }
  // Under an open detail panel the row keeps to its own height.
  if (!RowPanelActive() && ARow == Row() && RowDetailPanelHeightAt(ARow - TopDataOffset()) > 0)
    Rect.Bottom = std::min(Rect.Bottom, Rect.Top + FStdDefaultRowHeight);
}

// Gives the rectangle for the editor. In the panel the base result covers the whole master cell,
// so it is replaced by the current column's data cell before decorations and buttons are taken
// off. Title rows and unknown columns keep the base result.
TRect TCustomDBGridEh::CellEditRect(Integer ACol, Integer ARow) {
  TRect R = TCustomDBAxisGridEh::CellEditRect(ACol, ARow);
  const Integer D = RowPanelActive() ? FInRowPanelCol : RawToDataColumn(ACol);
  if (ARow < TopDataOffset() || D < 0 || D >= Columns()->Count()) return R;
  TColumnEh* Column = Columns()->Items(D);
  if (RowPanelActive()) R = RowPanelColumnRect(Column, CellRect(ACol, ARow, false), true);
  ExcludeRowDecorations(Column, ARow, R);
  // The cell buttons at either side stay visible beside the editor.
  Integer L = Column->GetCellEditorLeftMargin(), Rt = Column->GetCellEditorRightMargin();
  if (UseRightToLeftAlignment()) std::swap(L, Rt);
  // The limits keep the width from going negative. A cell from 100 to 130 with margins of 20 and
  // 16 ends as an empty rectangle at 120.
  R.Left = std::min(R.Left + L, R.Right);
  R.Right = std::max(R.Right - Rt, R.Left);
  return R;
}

// One grid column holds the whole panel, so scrolling by whole columns could not bring its inner
// cells into view.
bool TCustomDBGridEh::IsSmoothHorzScroll() { return RowPanelActive() || TCustomDBAxisGridEh::IsSmoothHorzScroll(); }

// Adds one rule to the base class: in the filter row a cell can be selected only if its column has
// a visible filter.
bool TCustomDBGridEh::CanSelectCell(Integer ACol, Integer ARow) {
  if (!TCustomDBAxisGridEh::CanSelectCell(ACol, ARow)) return false;
  if (ARow < 0 || !CellIsInFilterRow(ARow)) return true;
  const Integer D = RawToDataColumn(ACol);
  return D >= 0 && D < Columns()->Count() && Columns()->Items(D)->STFilter() &&
         Columns()->Items(D)->STFilter()->Visible();
}

// ---- mouse: sizing and moving cells inside the panel ----------------------------------------------------------------
namespace {
constexpr Integer SizingSpot = 3;  // pixels either side of an edge that grab it

// The distance from the top of one panel line to the next, which is the text line plus the row
// line if lines are shown.
Integer LinePitch(TCustomDBGridEh* G) {
  return G->InRowPanelLineHeight() + (G->Options().Contains(dgRowLines) ? G->GridLineWidth() : 0);
}
}  // namespace

// Gives the title row's master cell, or an empty rectangle when there is no title row or no data
// column. Title code tests for empty before it uses the position.
TRect TCustomDBGridEh::RowPanelTitleMasterRect() {
  if (TitleRowCount() <= 0 || FIndicatorOffset >= ColCount()) return TRect();
  return CellRect(FIndicatorOffset, 0, false);
}

// Finds the edge under the mouse. The first visible column that matches wins, and its side edge is
// tested before its bottom edge, so at a corner the width is sized. Without a match State is
// gsNormalEh and the other outputs keep their values.
void TCustomDBGridEh::RowPanelSizingState(Integer X, Integer Y, Integer& Ofs, Integer& Pos, Integer& Index,
                                          TGridStateEh& State) {
  State = gsNormalEh;
  const TRect CR = RowPanelTitleMasterRect();
  // The panel's bottom edges lie on the title row's last pixel line: their spot reaches a little below it.
  if (CR.IsEmpty() || Y < CR.Top || Y > CR.Bottom + SizingSpot) return;
  const TGridOptionsEh Allowed = TCustomGridEh::Options();
  const bool ColSizing = Allowed.Contains(goColSizingEh), LineSizing = Allowed.Contains(goRowSizingEh);
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Items(I);
    if (!C->Visible()) continue;
    const TRect R = RowPanelColumnRect(C, CR, false);
    // The edge that moves is the reading end of the cell, which is the left side in a mirrored
    // grid.
    const Integer Right = UseRightToLeftAlignment() ? R.Left : R.Right;
    if (ColSizing && Y >= R.Top && Y < R.Bottom && std::abs(X - Right) <= SizingSpot) {
      State = gsColSizingEh;
      Pos = Right;
      // Ofs is the distance from the mouse to the edge: an edge at 200 grabbed at 198 gives 2.
      // Index is a data column, not a grid column.
      Ofs = Right - X;
      Index = I;
      return;
    }
    if (LineSizing && X >= R.Left && X < R.Right && std::abs(Y - R.Bottom) <= SizingSpot) {
      State = gsRowSizingEh;
      Pos = R.Bottom;
      Ofs = R.Bottom - Y;
      Index = I;
      return;
    }
  }
}

// The sizing line spans only the sized column's place.
void TCustomDBGridEh::CalcSizingLineBounds(Integer& Start, Integer& Stop) {
  if (!RowPanelActive() || FSizingIndex < 0 || FSizingIndex >= Columns()->Count()) {
    TCustomDBAxisGridEh::CalcSizingLineBounds(Start, Stop);
    return;
  }
  const TRect R = RowPanelColumnRect(Columns()->Items(FSizingIndex), RowPanelTitleMasterRect(), false);
  Start = GridState() == gsColSizingEh ? R.Top : R.Left;
  Stop = GridState() == gsColSizingEh ? R.Bottom : R.Right;
}

void TCustomDBGridEh::InitSizingLinePositions() {
  // Panel cells are not sized by the grid's lines: only the moving line is drawn.
  if (!RowPanelActive()) {
    TCustomDBAxisGridEh::InitSizingLinePositions();
    return;
  }
  FDrawenSizingPos1 = -1;
  FDrawenSizingPos2 = FSizingPos;
  Invalidate();
}

// Widens a column into the free space beside it and does not narrow it. With left 0, width 80 and
// a line of 1 its edge is at 81; if the next cell on its lines starts at 121, the width grows by
// 40.
void TCustomDBGridEh::RowPanelFitColumnWidth(Integer Index) {
  if (Index < 0 || Index >= Columns()->Count()) return;
  TColumnEh* C = Columns()->Items(Index);
  const TColumnEhInRowPanelPlacement& Pl = C->RowPlacement();
  const Integer LW = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
  const Integer Edge = Pl.Left + Pl.Width + LW;
  Integer Limit = FGridMasterCellWidth + LW;
  const Integer Top = C->InRowLinePos(), Bottom = Top + C->InRowLineHeight();
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* O = Columns()->Items(I);
    if (O == C || !O->Visible()) continue;
    const bool SharesLine = O->InRowLinePos() < Bottom && O->InRowLinePos() + O->InRowLineHeight() > Top;
    if (SharesLine && O->RowPlacement().Left >= Edge) Limit = std::min(Limit, O->RowPlacement().Left);
  }
  // The column grows until its right line touches the next cell (or the panel's right edge).
  if (Edge < Limit) C->SetWidth(C->Width() + Limit - Edge);
}

// Handles a press in the panel's titles in this order: a sizing edge, the filter button, then a
// press that may become a click or a move. Returns false when the press is not for the titles.
bool TCustomDBGridEh::RowPanelTitleMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!RowPanelActive()) return false;
  if (X < HorzAxis()->GridClientStart()) return false;
  Integer Ofs = 0, Pos = 0, Index = -1;
  TGridStateEh St = gsNormalEh;
  RowPanelSizingState(X, Y, Ofs, Pos, Index, St);
  const TRect CR = RowPanelTitleMasterRect();
  // The height test applies only when no edge was hit, because the grab area of the bottom edges
  // reaches a little below the title row.
  if (St == gsNormalEh && (CR.IsEmpty() || Y < CR.Top || Y >= CR.Bottom)) return false;
  // The starting point for the drag threshold in RowPanelMouseMove and for the size changes in
  // RowPanelMouseUp.
  FDownMousePos = TPoint(X, Y);
  if (St != gsNormalEh) {
    if (Button == mbLeft && Shift.Contains(ssDouble) && St == gsColSizingEh)
      RowPanelFitColumnWidth(Index);
    else
      TCustomDBAxisGridEh::MouseDown(Button, Shift, X, Y);
    return true;
  }
  if (Button != mbLeft) return false;
  TColumnEh* C = GetColumnInRowPanelAtPos(TPoint(X - CR.Left, Y - CR.Top), true);
  if (!C || !C->Visible()) return false;
  if (CanFocus() && !Focused() && !ComponentState().Contains(csDesigning)) SetFocus();
  FPressedDataCol = C->Index();
  // The filter button in the cell's title opens the column's filter drop-down.
  if (!ComponentState().Contains(csDesigning)) {
    const TRect FB = TitleFilterButtonRect(C->Index());
    if (FB.Contains(TPoint(X, Y))) {
      // Returns before the title-down state is set, so letting go of the filter button does not
      // count as a click on the title.
      FTrackingStateRect = FB;
      OpenColumnFilterDropDown(C);
      return true;
    }
  }
  FTitleDownColumn = C;
  FTitleDownIndex = C->Index();
  FTitleDownShift = Shift;
  FDBGridEhState = dgsTitleDown;
  TCustomControlEh::MouseDown(Button, Shift, X, Y);
  return true;
}

// Carries on a column move, or starts one from a pressed title. The move starts at the original
// press position and is then brought to the current one, so the pixels already dragged are not
// lost.
bool TCustomDBGridEh::RowPanelMouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (!RowPanelActive()) return false;
  if (GridState() == gsColMovingEh) {
    RowPanelColumnMoving(Shift, X, Y);
    TCustomControlEh::MouseMove(Shift, X, Y);
    return true;
  }
  // A title pressed and dragged by more than 3 pixels moves its cell.
  if (FDBGridEhState == dgsTitleDown && FTitleDownColumn && FOptionsEh.Contains(dghColumnMove) && MouseCapture() &&
      (std::abs(X - FDownMousePos.X) > 3 || std::abs(Y - FDownMousePos.Y) > 3)) {
    StartRowPanelColumnMove(Shift, FDownMousePos.X, FTitleDownColumn->Index(), FDownMousePos.Y);
    RowPanelColumnMoving(Shift, X, Y);
    return true;
  }
  return false;
}

// Ends a column move, a sizing or a press. The result is false after RowPanelDataMouseUp has run,
// so false does not mean that nothing was done here.
bool TCustomDBGridEh::RowPanelMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!RowPanelActive()) return false;
  const TGridStateEh St = GridState();
  if (St == gsColMovingEh) {
    EndRowPanelColumnMove(true);
    TCustomControlEh::MouseUp(Button, Shift, X, Y);
    return true;
  }
  if ((St == gsRowSizingEh || St == gsColSizingEh) && FSizingIndex >= 0 && FSizingIndex < Columns()->Count()) {
    InvalidateSizingLine();
    FGridState = gsNormalEh;
    // Guards run in reverse order: the column update closes first, then this one repaints and
    // calls the inherited release. That holds for the early returns below as well.
    auto Base = ScopeGuard([&] {
      Invalidate();
      TCustomControlEh::MouseUp(Button, Shift, X, Y);
    });
    TColumnEh* C = Columns()->Items(FSizingIndex);
    Columns()->BeginUpdate();
    auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
    if (St == gsRowSizingEh) {
      const Integer L = InRowPanelLineHeight();
      const Integer Old = C->InRowLineHeight();
      // The dragged height is rounded to whole lines. With lines of 20, a height of 2 and a drag
      // of 13, 53 / 20 rounds to 3. A result of 0 or less leaves the height as it was.
      const Integer Lines = Integer(std::nearbyint(double(L * Old + Y - FDownMousePos.Y) / L));
      if (Lines <= 0) return true;
      const Integer Bottom = C->InRowLinePos() + Old, Delta = Lines - Old;
      // Other columns that end on the same line follow the change, so their common bottom edge
      // stays straight. One that would fall below one line is left out, and Shift sizes the
      // dragged column alone.
      if (!Shift.Contains(ssShift))
        for (Integer I = 0; I < Columns()->Count(); ++I) {
          TColumnEh* O = Columns()->Items(I);
          if (O != C && O->InRowLinePos() + O->InRowLineHeight() == Bottom && O->InRowLineHeight() + Delta > 0)
            O->SetInRowLineHeight(O->InRowLineHeight() + Delta);
        }
      C->SetInRowLineHeight(Lines);
      UpdateAllDataRowHeights();
      return true;
    }
    const TColumnEhInRowPanelPlacement& Pl = C->RowPlacement();
    const Integer DX = UseRightToLeftAlignment() ? FDownMousePos.X - X : X - FDownMousePos.X;
    const Integer OldRight = Pl.Left + Pl.Width;
    Integer W = C->Width() + DX;
    // Within 4 pixels of another cell's right edge the new edge snaps to it.
    for (Integer I = 0; I < Columns()->Count(); ++I) {
      TColumnEh* O = Columns()->Items(I);
      if (O == C || !O->Visible()) continue;
      const Integer ORight = O->RowPlacement().Left + O->RowPlacement().Width;
      if (std::abs(OldRight + DX - ORight) <= 4) {
        // With an old edge of 200 and a drag of 17 the new edge would be 217. Another edge at 220
        // is 3 away, so the width gets 3 more. The first match in column order wins.
        W += ORight - (OldRight + DX);
        break;
      }
    }
    if (W <= 1) return true;
    const Integer Delta = W - C->Width();
    // Columns with the same right edge are gathered before any width is set, so they are compared
    // by the layout seen at the release. They get the same change unless it would leave them a
    // width of 1 or less.
    std::vector<TColumnEh*> Along;
    if (!Shift.Contains(ssShift))
      for (Integer I = 0; I < Columns()->Count(); ++I) {
        TColumnEh* O = Columns()->Items(I);
        if (O != C && O->Visible() && O->RowPlacement().Left + O->RowPlacement().Width == OldRight &&
            O->Width() + Delta > 1)
          Along.push_back(O);
      }
    for (TColumnEh* O : Along) O->SetWidth(O->Width() + Delta);
    C->SetWidth(W);
    return true;
  }
  if (RowPanelTitleMouseUp(Button, Shift, X, Y)) return true;
  RowPanelDataMouseUp(Button, Shift, X, Y);
  return false;
}

// Ends a title press. Once a title was pressed the result is true wherever the mouse is let go,
// but the click counts only for the left button over the same column.
bool TCustomDBGridEh::RowPanelTitleMouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (FDBGridEhState != dgsTitleDown || !FTitleDownColumn) return false;
  // The pressed title and the state are cleared before any handler runs, so a nested mouse event
  // does not find the press still open.
  TColumnEh* Down = std::exchange(FTitleDownColumn, nullptr);
  const TShiftState DownShift = FTitleDownShift;
  FDBGridEhState = dgsNormal;
  TCustomControlEh::MouseUp(Button, Shift, X, Y);
  const TRect CR = RowPanelTitleMasterRect();
  if (Button != mbLeft || CR.IsEmpty() || Y < CR.Top || Y >= CR.Bottom) return true;
  if (GetColumnInRowPanelAtPos(TPoint(X - CR.Left, Y - CR.Top), true) != Down) return true;
  TitleClick(Down);
  DoTitleBtnClick(FIndicatorOffset, Down);
  // Ctrl counts as it was at the press, not at the release. With Ctrl the marker changes but
  // SortMarkingChanged is not called here, so more columns can be marked first.
  FSortMarking = DownShift.Contains(ssCtrl);
  if (!FOptionsEh.Contains(dghAutoSortMarking)) {
    FSortMarking = false;
    return true;
  }
  Down->Title()->SetNextSortMarkerValue(FSortMarking);
  if (!FSortMarking) SortMarkingChanged();
  return true;
}

void TCustomDBGridEh::StartRowPanelColumnMove(TShiftState Shift, Integer X, Integer DataCol, Integer Y) {
  if (DataCol < 0 || DataCol >= Columns()->Count()) return;
  const TRect R = RowPanelColumnRect(Columns()->Items(DataCol), RowPanelTitleMasterRect(), false);
  StartRowPanelColumnMoveAt(Shift, X, R, DataCol, Y);
}

// Starts a move from a rectangle given by the caller. The title press is dropped here, so the
// release ends the move and does not click.
void TCustomDBGridEh::StartRowPanelColumnMoveAt(TShiftState Shift, Integer X, const TRect& Rect, Integer DataCol,
                                                Integer Y) {
  (void)Shift;
  if (DataCol < 0 || DataCol >= Columns()->Count()) return;
  FDBGridEhState = dgsNormal;
  FTitleDownColumn = nullptr;
  FPressedDataCol = DataCol;
  FGridState = gsColMovingEh;
  // The target starts as the moved column itself, which EndRowPanelColumnMove takes as no move.
  // Letting go before a real target is found therefore changes nothing.
  FToMoveColumnIndex = DataCol;
  FToMoveInRowLinePos = Columns()->Items(DataCol)->InRowLinePos();
  const TRect CR = RowPanelTitleMasterRect();
  // Keeps the grabbed point under the mouse. A cell at 200 grabbed at 215 gives -15, so with the
  // mouse at 300 the drag box stands at 285. The vertical part is relative to the title row, which
  // makes it usable for finding the panel line.
  FTopLeftCellOffset = TPoint(Rect.Left - X, Rect.Top - CR.Top - Y);
  DrawRowPanelMoveMarker(true);
  FDragCellRect = TRect(X + FTopLeftCellOffset.X, Y + FTopLeftCellOffset.Y + CR.Top, 0, 0);
  FDragCellRect.Right = FDragCellRect.Left + Rect.Width();
  FDragCellRect.Bottom = FDragCellRect.Top + Rect.Height();
  if (HandleAllocated())
    GetGridDragBoxEh()->StartShow(ClientToScreen(FDragCellRect.TopLeft()), Rect.Width(), Rect.Height());
}

// Follows the drag: finds the panel line and the column to drop after, moves the drag box or
// scrolls, and then updates the marker. The columns themselves stay unchanged until the release.
void TCustomDBGridEh::RowPanelColumnMoving(TShiftState Shift, Integer X, Integer Y) {
  if (GridState() != gsColMovingEh || FPressedDataCol < 0 || FPressedDataCol >= Columns()->Count()) return;
  // Up into the grouping panel: the cell's column is dragged there instead.
  if (FDataGrouping && FDataGrouping->GroupPanelVisible() && Y >= FDataGrouping->Top() &&
      Y < OutBoundaryData()->TopIndent()) {
    // The column is read first because ending the move sets FPressedDataCol to -1. Ending with
    // false leaves FGroupDataMovingIndex alone, and the next call still needs it.
    TColumnEh* Column = Columns()->Items(FPressedDataCol);
    EndRowPanelColumnMove(false);
    FGroupPanelDragColumn = Column;
    StartGroupPanelTitleMoving(FGroupDataMovingIndex, X, Y);
    return;
  }
  const TRect CR = RowPanelTitleMasterRect();
  const Integer Pitch = std::max<Integer>(1, LinePitch(this));
  const Integer Line = std::min(std::max<Integer>(0, Y + FTopLeftCellOffset.Y) / Pitch, FGridMasterCellHeight / Pitch);
  const Integer InX = UseRightToLeftAlignment() ? CR.Right - X : X - CR.Left;
  Integer Target = -1, TargetRight = -1;
  for (Integer I = 0; I < Columns()->Count(); ++I) {
    TColumnEh* C = Columns()->Items(I);
    if (!C->Visible() || C->InRowLinePos() > Line || C->InRowLinePos() + C->InRowLineHeight() <= Line) continue;
    const Integer Right = C->RowPlacement().Left + C->RowPlacement().Width;
    // Picks the cell on this line whose end lies closest before the mouse. If there is none,
    // Target stays -1 and the moved cell goes first.
    if (Right < InX && Right > TargetRight) {
      Target = I;
      TargetRight = Right;
    }
  }
  const Integer W = FDragCellRect.Width(), H = FDragCellRect.Height();
  FDragCellRect = TRect(X + FTopLeftCellOffset.X, Y + FTopLeftCellOffset.Y + CR.Top, 0, 0);
  FDragCellRect.Right = FDragCellRect.Left + W;
  FDragCellRect.Bottom = FDragCellRect.Top + H;
  // Out of the client area sideways (moving that way) the grid scrolls by half its visible width.
  const Integer DX = X - FMoveMousePos.X;
  const TRect DR = DataRect();
  const bool Timer = GridTimer() && GridTimer()->Enabled();
  // A scroll starts only when the mouse moves outwards, but once the timer runs it goes on with
  // the mouse in either direction until it comes back inside.
  const bool Left = X < DR.Left && (DX <= 0 || Timer), Right = X >= DR.Right && (DX >= 0 || Timer);
  if (Left || Right) {
    const Int64 Half = std::max<Int64>(1, HorzAxis()->RolClientLen() / 2);
    const Int64 Step = (Left != UseRightToLeftAlignment()) ? -Half : Half;
    const Int64 Max = std::max<Int64>(0, HorzAxis()->RolLen() - HorzAxis()->RolClientLen());
    // The new position is held between 0 and the last full page, and nothing is redrawn when the
    // end has been reached.
    const Int64 To = std::clamp<Int64>(LeftPos() + Step, 0, Max);
    if (To != LeftPos()) {
      DrawRowPanelMoveMarker(false);
      SetLeftPos(To);
      DrawRowPanelMoveMarker(true);
    }
    ControlGridTimer(true, 60);
  } else {
    if (Timer) ControlGridTimer(false, 0);
    if (HandleAllocated() && GetGridDragBoxEh()->Visible())
      GetGridDragBoxEh()->MoveToFor(ClientToScreen(FDragCellRect.TopLeft()));
  }
  (void)Shift;
  // A column cannot be dropped after itself, so such a target is ignored and the marker keeps its
  // last place.
  if ((Target != FToMoveColumnIndex || Line != FToMoveInRowLinePos) && Target != FPressedDataCol) {
    FToMoveColumnIndex = Target;
    FToMoveInRowLinePos = Line;
    DrawRowPanelMoveMarker(true);
  }
}

// Gives the marker's place in client coordinates: after the target column, or just before the
// panel when the target is -1. In a mirrored cell from 0 to 300, an edge at 80 becomes 220.
TPoint TCustomDBGridEh::RowPanelMoveMarkerPos() {
  const TRect CR = RowPanelTitleMasterRect();
  Integer X = CR.Left - 1;
  if (FToMoveColumnIndex >= 0 && FToMoveColumnIndex < Columns()->Count()) {
    const TColumnEhInRowPanelPlacement& Pl = Columns()->Items(FToMoveColumnIndex)->RowPlacement();
    X = CR.Left + Pl.Left + Pl.Width;
  }
  if (UseRightToLeftAlignment()) X = CR.Right - (X - CR.Left);
  const Integer Y = CR.Top + FToMoveInRowLinePos * LinePitch(this) +
                    (FOptions.Contains(dgColLines) && FToMoveInRowLinePos > 0 ? GridLineWidth() : 0);
  return TPoint(X, std::max(Y, CR.Top));
}

// With true it shows or moves the marker line, as tall as the dragged cell. With false it draws
// the dragged cell's frame on the grid itself.
void TCustomDBGridEh::DrawRowPanelMoveMarker(bool Show) {
  if (!HandleAllocated()) return;
  if (!Show) {
    // The dragged cell's frame where the drag box stands.
    TCanvas* C = Canvas();
    // White in XOR mode inverts what is below, so drawing the same frame twice restores the
    // picture. Pen mode and brush style are reset for the drawing that follows.
    C->Pen()->SetMode(pmXor);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(clWhite);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(FDragCellRect);
    C->Pen()->SetMode(pmCopy);
    C->Brush()->SetStyle(bsSolid);
    return;
  }
  if (FPressedDataCol < 0 || FPressedDataCol >= Columns()->Count()) return;
  const Integer H = Columns()->Items(FPressedDataCol)->RowPlacement().Height;
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  Line->SetLineColor(TColor(0x808080));
  const TPoint P = ClientToScreen(RowPanelMoveMarkerPos());
  if (Line->Visible())
    Line->MoveToFor(P);
  else
    Line->StartShow(P, true, H, this);
}

// Takes down the marker, drag box and timer in every case, then applies the move if it was
// accepted and has a target other than the column itself. The guard repaints on all ways out.
void TCustomDBGridEh::EndRowPanelColumnMove(bool Accept) {
  if (GetGridMoveLineEh()->Visible()) GetGridMoveLineEh()->Hide();
  if (GetGridDragBoxEh()->Visible()) GetGridDragBoxEh()->SetVisible(false);
  ControlGridTimer(false, 0);
  FGridState = gsNormalEh;
  const Integer Moved = std::exchange(FPressedDataCol, -1);
  auto Repaint = ScopeGuard([&] { Invalidate(); });
  if (!Accept || Moved < 0 || Moved >= Columns()->Count() || FToMoveColumnIndex == Moved) return;
  TColumnEh* C = Columns()->Items(Moved);
  // A value of 0 or more means the column came from the grouping panel. It is read and cleared
  // here, and acted on after the column update has closed.
  const Integer Level = std::exchange(FGroupDataMovingIndex, -1);
  {
    Columns()->BeginUpdate();
    auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
    C->SetInRowLinePos(FToMoveInRowLinePos);
    Integer Target = FToMoveColumnIndex;
    if (Target >= 0 && Target < Columns()->Count()) {
      // The last column inside the target's horizontal span: the moved cell goes after the whole stack.
      const TColumnEhInRowPanelPlacement& T = Columns()->Items(Target)->RowPlacement();
      // Searching from the end finds the last column of the stack. If column 0 spans 0 to 100,
      // column 1 stands below it and column 2 starts at 100, a drop after column 0 goes after
      // column 1.
      for (Integer I = Columns()->Count() - 1; I > Target; --I) {
        if (I == Moved) continue;
        const TColumnEhInRowPanelPlacement& P = Columns()->Items(I)->RowPlacement();
        if (P.Left >= T.Left && P.Left + P.Width <= T.Left + T.Width) {
          Target = I;
          break;
        }
      }
    }
    // Taking out a column shifts those behind it down by one. Moving A after C in A, B, C, D
    // therefore uses C's own index 2 and gives B, C, A, D. A target before the moved column needs
    // Target + 1, and -1 gives index 0.
    if (Target > Moved)
      C->SetIndex(Target);
    else if (Target < Columns()->Count() - 1)
      C->SetIndex(Target + 1);
  }
  if (Level >= 0) {
    // The column is shown again before its group level is removed, since it now has a place of its
    // own in the panel.
    C->SetVisible(true);
    GroupPanelRemoveLevel(Level);
  }
}
