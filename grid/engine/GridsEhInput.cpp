// Current cell, selection, keyboard and mouse of the grid engine: sizing, moving, the auto-scroll timer and
// hot tracking.
#include <algorithm>
#include <cmath>

#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/engine/GridsEh.h"

// ---- current cell and selection ---------------------------------------------------------------------------------
void TCustomGridEh::MoveCurrentCell(Integer ACol, Integer ARow, bool ShowHorz, bool ShowVert) {
  // The limits are ColCount and RowCount, so cells counted only by FullColCount or FullRowCount
  // cannot become current. An index outside the range throws, while a cell that CanSelectCell
  // refuses is ignored silently and nothing changes.
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    throw EInvalidGridOperationEh("Grid index out of range");
  if (!CanSelectCell(ACol, ARow)) return;
  // The old selection, cell and range state are read before any field changes, because the
  // repainting below compares them with the new state.
  const TGridRect oldSel = Selection();
  const TGridCoord oldCur = FCurCell;
  const bool wasRange = SelectionIsRange();
  if (!FOptions.Contains(goAlwaysShowEditorEh)) HideEditor();
  FCurCell = TGridCoord{ACol, ARow};
  // Putting the anchor on the current cell ends any range that was selected. SetAnchorCell is the
  // way to keep the current cell and stretch a range from it.
  FAnchorCell = FCurCell;
  if (ShowHorz || ShowVert) MakeCellVisible(FCurCell, ShowHorz, ShowVert);
  // If the grid was a range before and is not now, or the reverse, everything is repainted.
  // Otherwise the old and new cells are enough, plus their two rows when whole rows are selected.
  if (wasRange == SelectionIsRange()) {
    InvalidateCell(oldCur.X, oldCur.Y);
    InvalidateCell(FCurCell.X, FCurCell.Y);
    if (FOptions.Contains(goRowSelectEh) && oldCur.Y != FCurCell.Y) {
      InvalidateRow(oldCur.Y);
      InvalidateRow(FCurCell.Y);
    }
  } else {
    Invalidate();
  }
  SelectionChanged(oldSel);
  CurrentCellMoved(oldCur);
}

// The editor is updated after the move, because MoveCurrentCell may have hidden it. A refused move
// returns normally, so the update runs then too.
void TCustomGridEh::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) {
  (void)MoveAnchor;
  MoveCurrentCell(ACol, ARow, true, true);
  UpdateEdit();
}

// Moves only the far corner of the selection and leaves FCurCell where it is. The bounds are the
// full counts, so a range may reach cells that MoveCurrentCell would reject with an exception.
void TCustomGridEh::SetAnchorCell(Integer ACol, Integer ARow, bool Show) {
  (void)Show;
  if (FAnchorCell.X == ACol && FAnchorCell.Y == ARow) return;
  if (ACol < 0 || ARow < 0 || ACol >= FullColCount() || ARow >= FullRowCount())
    throw EInvalidGridOperationEh("TCustomGridEh.SetAnchorCell: Grid index out of range");
  // Must be read before the anchor changes, so that cells dropping out of a shrinking range are
  // repainted as well.
  const TGridRect oldSel = Selection();
  FAnchorCell = TGridCoord{ACol, ARow};
  MakeCellVisible(FAnchorCell, true, true);
  SelectionChanged(oldSel);
}

void TCustomGridEh::SelectionChanged(const TGridRect& OldSelection) {
  InvalidateRect(OldSelection);
  InvalidateRect(Selection());
}

// Looks for a selectable cell from the requested position onwards in the direction of travel.
// Going from column 3 to 4 when 4 is refused and 5 is accepted gives 5. Columns are tried in the
// requested row and rows in the requested column, so the two axes are searched independently.
void TCustomGridEh::SelectableCellTowards(Integer OldCol, Integer OldRow, Integer NewCol, Integer NewRow,
                                          TGridCoord& Cell) {
  // This is also the answer when the search finds nothing, and it may lie outside the grid: a step
  // right from the last column yields ColCount. KeyDown clamps the result before using it.
  Cell = TGridCoord{NewCol, NewRow};
  if (NewCol > OldCol) {
    for (Integer c = NewCol; c < ColCount(); ++c)
      if (CanSelectCell(c, NewRow)) {
        Cell.X = c;
        break;
      }
  } else if (NewCol < OldCol) {
    for (Integer c = NewCol; c >= 0; --c)
      if (CanSelectCell(c, NewRow)) {
        Cell.X = c;
        break;
      }
  }
  if (NewRow > OldRow) {
    for (Integer r = NewRow; r < RowCount(); ++r)
      if (CanSelectCell(NewCol, r)) {
        Cell.Y = r;
        break;
      }
  } else if (NewRow < OldRow) {
    for (Integer r = NewRow; r >= 0; --r)
      if (CanSelectCell(NewCol, r)) {
        Cell.Y = r;
        break;
      }
  }
}

// Directions is a bit mask: 1 is back a column, 2 forward a column, 4 up, 8 down. A value of 9
// therefore moves the anchor one column back and one row down. Each call moves at most one cell
// per axis and stops at the ends of the rolling cells, so the speed of scrolling comes from the
// timer.
void TCustomGridEh::ScrollAnchorByDirections(Integer Directions) {
  TGridCoord a = FAnchorCell;
  if (Directions & 1) a.X = std::max(a.X - 1, FixedColCount());
  if (Directions & 2) a.X = std::min(a.X + 1, ColCount() - 1);
  if (Directions & 4) a.Y = std::max(a.Y - 1, FixedRowCount());
  if (Directions & 8) a.Y = std::min(a.Y + 1, RowCount() - 1);
  if (!(a == FAnchorCell)) SetAnchorCell(a.X, a.Y, true);
}

// ---- keyboard ------------------------------------------------------------------------------------------------------
Integer TCustomGridEh::UpdatePageDownRow() {
  TGridAxisDataEh* v = FVertAxis;
  const Int64 l = v->RolClientLen(), p = v->RolStartVisPos();
  // Used when the view already reaches the end of the rolling rows: the last of them is the
  // target.
  Integer row = v->RolCelCount() - 1;
  if (p + l < v->RolLen()) {
    Integer cel = 0, ofs = 0;
    v->RolCellAtPos(cel, ofs, p + l);
    row = v->RolCelCount() - 2;
    for (Integer i = cel; i < v->RolCelCount(); ++i)
      if (v->RolLocCelPosArr(i) + v->RolCelLens(i) > p + 2 * l) {
        row = i - 1;
        break;
      }
    if (row < 0) row = 0;
  }
  row += FixedRowCount();
  // Guarantees progress: if the current row is already at or past the computed one, go a single
  // row further, but not beyond the last row.
  if (FCurCell.Y >= row && row < RowCount()) row = std::min(FCurCell.Y + 1, RowCount() - 1);
  return row;
}

// Mirrors the downward search by taking the row one view length above the current scroll position.
// The arithmetic is 64-bit because scroll positions are.
Integer TCustomGridEh::UpdatePageUpRow() {
  TGridAxisDataEh* v = FVertAxis;
  const Int64 target = v->RolStartVisPos() - v->RolClientLen();
  Integer cel = 0, ofs = 0;
  v->RolCellAtPos(cel, ofs, std::max<Int64>(target, 0));
  // A row cut by the new top edge is skipped in favour of the next one. With rows 20 high, a view
  // of 100 and position 110, the target is 10, which falls 10 pixels into row 0, so row 1 is
  // taken.
  if (target > 0 && ofs > 0 && cel < v->RolCelCount() - 1) ++cel;
  Integer row = cel + FixedRowCount();
  // Moves at least one row up when the computed row is not above the current one, as happens near
  // the top of the grid.
  if (row >= FCurCell.Y && FCurCell.Y > 0) row = FCurCell.Y - 1;
  return row;
}

void TCustomGridEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControlEh::KeyDown(Key, Shift);
  // The inherited call runs first, and a handler that sets Key to 0 has consumed the key, so the
  // grid must not act on it too.
  if (Key == 0 || !CanGridAcceptKey(Key, Shift)) return;
  const bool rtl = UseRightToLeftAlignment();
  // Left and right change sign when the layout runs right to left, so that the arrow moves the
  // cell the way it points on screen.
  const Integer d = rtl ? -1 : 1;
  TGridCoord target = FCurCell;
  // Frozen cells are counted among the fixed ones but can be visited. With 3 fixed columns of
  // which 1 is frozen, minCol is 2, and columns 0 and 1 stay out of reach.
  const Integer minCol = FixedColCount() - FrozenColCount(), minRow = FixedRowCount() - FrozenRowCount();
  const bool isArrow = Key == VK_LEFT || Key == VK_RIGHT || Key == VK_UP || Key == VK_DOWN;
  // Shift with an arrow stretches the range and leaves the current cell alone. The clamp is needed
  // because SetAnchorCell throws on an index outside the full counts.
  if (Shift.Contains(ssShift) && FOptions.Contains(goRangeSelectEh) && isArrow) {
    TGridCoord a = FAnchorCell;
    if (Key == VK_LEFT) --a.X;
    if (Key == VK_RIGHT) ++a.X;
    if (Key == VK_UP) --a.Y;
    if (Key == VK_DOWN) ++a.Y;
    a.X = std::clamp(a.X, minCol, FullColCount() - 1);
    a.Y = std::clamp(a.Y, minRow, FullRowCount() - 1);
    SetAnchorCell(a.X, a.Y, true);
    return;
  }
  // With Ctrl held, keys not named here leave target equal to the current cell, so the code at the
  // end moves nothing.
  if (Shift.Contains(ssCtrl)) {
    if (Key == VK_PRIOR) target.Y = TopRow();
    // Goes to the first rolling cell, not to a frozen one, although minCol and minRow would allow
    // that.
    if (Key == VK_HOME) target = TGridCoord{FixedColCount(), FixedRowCount()};
    if (Key == VK_END) target = TGridCoord{ColCount() - 1, RowCount() - 1};
  } else {
    TGridCoord cell;
    switch (Key) {
      case VK_TAB:
        if (!Shift.Contains(ssAlt)) {
          TShiftState sh = Shift;
          // Repeats until a column that accepts Tab is found. Coming back to the column of the
          // current cell also ends the loop, which matters when no column is a tab stop.
          do {
            if (sh.Contains(ssShift)) {
              --target.X;
              if (target.X < FixedColCount()) {
                target.X = ColCount() - 1;
                --target.Y;
                if (target.Y < FixedRowCount()) target.Y = RowCount() - 1;
              }
              // Further steps of the same press go forwards.
              sh >> ssShift;
            } else {
              ++target.X;
              // Running off the last column continues on the next row, and off the last row at the
              // first rolling one. With 5 columns, 1 of them fixed, Tab in column 4 of row 2 leads
              // to column 1 of row 3.
              if (target.X >= ColCount()) {
                target.X = FixedColCount();
                ++target.Y;
                if (target.Y >= RowCount()) target.Y = FixedRowCount();
              }
            }
          } while (!IsTabStop(target.X) && target.X != FCurCell.X);
        }
        break;
      case VK_PRIOR:
        target.Y = UpdatePageUpRow();
        break;
      case VK_NEXT:
        target.Y = UpdatePageDownRow();
        break;
      case VK_HOME:
        target.X = FixedColCount();
        break;
      case VK_END:
        target.X = ColCount() - 1;
        break;
      case VK_LEFT:
        // With whole rows selected a change of column would show nothing, so the key scrolls
        // sideways instead. The target stays the current cell and no move follows.
        if (FOptions.Contains(goRowSelectEh)) {
          HorzScrollBarMessage(SB_LINEUP, 0);
        } else {
          SelectableCellTowards(FCurCell.X, FCurCell.Y, FCurCell.X - d, FCurCell.Y, cell);
          target = cell;
        }
        break;
      case VK_RIGHT:
        if (FOptions.Contains(goRowSelectEh)) {
          HorzScrollBarMessage(SB_LINEDOWN, 0);
        } else {
          SelectableCellTowards(FCurCell.X, FCurCell.Y, FCurCell.X + d, FCurCell.Y, cell);
          target = cell;
        }
        break;
      case VK_UP:
        SelectableCellTowards(FCurCell.X, FCurCell.Y, FCurCell.X, FCurCell.Y - 1, cell);
        target = cell;
        break;
      case VK_DOWN:
        SelectableCellTowards(FCurCell.X, FCurCell.Y, FCurCell.X, FCurCell.Y + 1, cell);
        target = cell;
        break;
      case VK_F2:
        SetEditorMode(true);
        break;
      default:
        break;
    }
  }
  // The target may be just outside the grid here, for instance row RowCount after Down on the last
  // row. Clamping must come before FocusCell, because MoveCurrentCell throws on such an index.
  target.X = std::clamp(target.X, minCol, ColCount() - 1);
  target.Y = std::clamp(target.Y, minRow, RowCount() - 1);
  // A key that leads nowhere skips the call, so an existing range is not collapsed by pressing an
  // arrow at the edge.
  if (!(target == FCurCell)) FocusCell(target.X, target.Y, !Shift.Contains(ssShift));
  if (Shift.Contains(ssCtrl) && (Key == VK_HOME || Key == VK_END) && rtl) Invalidate();
}

void TCustomGridEh::KeyPress(Char& Key) {
  // Enter toggles the editor only where the editor can be closed at all. The key is cleared and
  // the inherited method skipped, so nothing further handles this Enter.
  if (FOptions.Contains(goEditingEh) && !FOptions.Contains(goAlwaysShowEditorEh) && Key == QChar(VK_RETURN)) {
    if (FEditorMode)
      HideEditor();
    else
      ShowEditor();
    Key = QChar();
    return;
  }
  TCustomControlEh::KeyPress(Key);
}

// Tells the dialog manager which keys the grid wants for itself; the others keep their dialog
// meaning. Arrows are claimed in every mode, while Tab and characters need their option and are
// given up when whole rows are selected.
void TCustomGridEh::WMGetDlgCode(TWMGetDlgCode& Message) {
  Integer r = DLGC_WANTARROWS;
  if (!FOptions.Contains(goRowSelectEh)) {
    if (FOptions.Contains(goTabsEh)) r |= DLGC_WANTTAB;
    if (FOptions.Contains(goEditingEh)) r |= DLGC_WANTCHARS;
  }
  Message.Result = r;
}

void TCustomGridEh::CMWantSpecialKey(TWMKey& Message) {
  TCustomControlEh::Dispatch(&Message);
  // Set after the inherited handling so that its answer cannot replace this one. A nonzero result
  // claims Enter for the grid, which KeyPress needs to open and close the editor, instead of
  // letting it press the form's default button.
  if (FOptions.Contains(goEditingEh) && Message.CharCode() == VK_RETURN) Message.Result = 1;
}

void TCustomGridEh::DoExit() {
  TCustomControlEh::DoExit();
  if (!FOptions.Contains(goAlwaysShowEditorEh)) HideEditor();
}

// ---- mouse messages ------------------------------------------------------------------------------------------------
void TCustomGridEh::WMButtonDown(TWMMouse& Message) {
  TCustomControlEh::Dispatch(&Message);
  if (FInplaceEdit) FInplaceEdit->SetClickTime(GetMessageTimeEh());
  const Integer x = Message.XPos(), y = Message.YPos();
  // Looked up after the inherited handling, so the cell is the one under the pointer in the layout
  // that handling leaves behind. WMButtonUp later compares against this cell to recognise a click.
  FMouseDownCell = MouseCoord(x, y);
  if (FMouseDownCell.X >= 0 || FMouseDownCell.Y >= 0) {
    const TRect r = CalcCellRectAbs(FMouseDownCell.X, FMouseDownCell.Y);
    const TMouseButton b =
        Message.Msg == WM_LBUTTONDOWN ? mbLeft : (Message.Msg == WM_RBUTTONDOWN ? mbRight : mbMiddle);
    CellMouseDown(FMouseDownCell, b, KeysToShiftState(Message.Keys()), r, TPoint(x, y),
                  TPoint(x - r.Left, y - r.Top));
  } else {
    // A press outside the cells leaves a negative cell, which makes WMButtonUp return without
    // reporting a click.
    FMouseDownCell = TGridCoord{-1, -1};
  }
}

void TCustomGridEh::WMButtonUp(TWMMouse& Message) {
  // Must be asked before the inherited handling, which runs MouseUp. MouseUp puts FGridState back
  // to normal, and the release that ends a sizing or a move would then look like an ordinary
  // click.
  const bool allowed = CellMouseClickAllowed(Message);
  TCustomControlEh::Dispatch(&Message);
  if (!allowed || FMouseDownCell.X < 0 || FMouseDownCell.Y < 0) return;
  const Integer x = Message.XPos(), y = Message.YPos();
  const TGridCoord cell = MouseCoord(x, y);
  // Press and release must be on the same cell; dragging from one cell to another is not a click.
  if (!(cell == FMouseDownCell)) return;
  TMouseButton b = mbLeft;
  if (Message.Msg == WM_RBUTTONUP || Message.Msg == WM_RBUTTONDBLCLK) b = mbRight;
  if (Message.Msg == WM_MBUTTONUP || Message.Msg == WM_MBUTTONDBLCLK) b = mbMiddle;
  TShiftState sh = KeysToShiftState(Message.Keys());
  if (Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK)
    sh << ssDouble;
  const TRect r = CalcCellRectAbs(cell.X, cell.Y);
  CellMouseClick(cell, b, sh, r, TPoint(x, y), TPoint(x - r.Left, y - r.Top));
}

// The event handler comes first and can set processed to keep the default action from running. It
// receives the position relative to the cell, while the default method gets the grid position as
// well.
void TCustomGridEh::CellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                  const TRect& ACellRect, const TPoint& GridMousePos, const TPoint& CellMousePos) {
  bool processed = false;
  if (OnCellMouseDown) OnCellMouseDown(this, Cell, Button, Shift, CellMousePos.X, CellMousePos.Y, processed);
  if (!processed) DefaultCellMouseDown(Cell, Button, Shift, ACellRect, GridMousePos, CellMousePos);
}

void TCustomGridEh::CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                   const TRect& ACellRect, const TPoint& GridMousePos, const TPoint& CellMousePos) {
  bool processed = false;
  if (OnCellMouseClick) OnCellMouseClick(this, Cell, Button, Shift, CellMousePos.X, CellMousePos.Y, processed);
  if (!processed) DefaultCellMouseClick(Cell, Button, Shift, ACellRect, GridMousePos, CellMousePos);
}

bool TCustomGridEh::CellMouseClickAllowed(TWMMouse& Message) {
  // Only an idle grid or a running selection can produce a click. Releases that end a sizing or a
  // move are left out.
  if (FGridState != gsNormalEh && FGridState != gsSelectingEh) return false;
  // With the mouse captured, a release left of or above the grid arrives with negative
  // coordinates.
  return Message.XPos() >= 0 && Message.YPos() >= 0;
}

bool TCustomGridEh::CellDblClickAllowed(TWMMouse& Message) {
  TMouseButton b = mbLeft;
  if (Message.Msg == WM_RBUTTONDBLCLK) b = mbRight;
  if (Message.Msg == WM_MBUTTONDBLCLK) b = mbMiddle;
  const TPoint p(Message.XPos(), Message.YPos());
  const TGridCoord cell = MouseCoord(p.X, p.Y);
  // Outside the cells there is nobody to ask, so the double click passes unchanged.
  if (cell.X < 0 || cell.Y < 0) return true;
  const TRect r = CalcCellRectAbs(cell.X, cell.Y);
  return CanCellDblClick(cell, b, KeysToShiftState(Message.Keys()), p, TPoint(p.X - r.Left, p.Y - r.Top));
}

void TCustomGridEh::WndProc(TMessage& Message) {
  if ((Message.Msg == WM_LBUTTONDBLCLK || Message.Msg == WM_RBUTTONDBLCLK || Message.Msg == WM_MBUTTONDBLCLK) &&
      !CellDblClickAllowed(MessageAs<TWMMouse>(Message))) {
    // Handled as a plain press.
    const TControlStyle saved = ControlStyle();
    SetControlStyle(saved - TControlStyle{csDoubleClicks});
    // The guard turns the flag on again however the block is left, exceptions included. It adds
    // the one flag to the current style instead of writing back the saved one, so other style
    // changes made during the call survive.
    auto Restore = ScopeGuard([&] { SetControlStyle(ControlStyle() + TControlStyle{csDoubleClicks}); });
    Message.Msg = Message.Msg == WM_LBUTTONDBLCLK   ? WM_LBUTTONDOWN
                  : Message.Msg == WM_RBUTTONDBLCLK ? WM_RBUTTONDOWN
                                                    : WM_MBUTTONDOWN;
    TCustomControlEh::WndProc(Message);
    return;
  }
  if (Message.Msg == CM_GESTURE) {
    bool handled = false;
    // A gesture message without data counts as not handled and returns 0.
    if (Message.LParam) DoGesture(*reinterpret_cast<const TGestureEventInfo*>(Message.LParam), handled);
    Message.Result = handled ? 1 : 0;
    return;
  }
  if (Message.Msg == CM_DESIGNHITTEST) {
    // The designer leaves the mouse to the grid over its sizing lines.
    Message.Result = DesignHitTest(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)) ? 1 : 0;
    return;
  }
  TCustomControlEh::WndProc(Message);
  if (Message.Msg == WM_NCMOUSEMOVE && !ControlStyle().Contains(csNoStdEvents)) {
    // Over the border the pointer has left the cells: hot tracking follows it there too. The message's
    // 16-bit coordinates do not reach past 32768 pixels; the cursor position does.
    TPoint P(GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
    if (Width() > 32768 || Height() > 32768) GetCursorPos(&P);
    // The message and GetCursorPos both give screen coordinates, so one conversion serves either
    // source.
    P = ScreenToClient(P);
    UpdateHotTrack(P.X, P.Y);
  }
}

// ---- mouse operations ----------------------------------------------------------------------------------------------
void TCustomGridEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  HideEdit();
  const bool designing = ComponentState().Contains(csDesigning);
  // The grid must become the active control before the press does anything. If focus was refused
  // or moved on, for example by another control's exit handler, the capture is released and the
  // press is dropped, the inherited MouseDown included.
  if (!designing && CanFocus()) {
    SetFocus();
    if (!IsActiveControl()) {
      SetMouseCapture(false);
      return;
    }
  }
  bool rowMoveStarted = false;
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    DblClick();
  } else if (Button == mbLeft) {
    // Writes its answer straight into FGridState, so this call decides whether the press starts a
    // sizing. Sizing takes precedence over selecting and moving.
    CalcSizingState(X, Y, FGridState, FSizingIndex, FSizingPos, FSizingOfs);
    if (FGridState != gsNormalEh) {
      // The sizing position was computed in mirrored coordinates, but the line is drawn in client
      // coordinates. At a client width of 400, a position of 150 becomes 250.
      if (FGridState == gsColSizingEh && UseRightToLeftAlignment()) FSizingPos = ClientWidth() - FSizingPos;
      InitSizingLinePositions();
      InvalidateSizingLine();
      return;
    }
    const TGridCoord cell = MouseCoord(X, Y);
    const bool dataCell = cell.X >= FixedColCount() - FrozenColCount() && cell.X < ColCount() &&
                          cell.Y >= FixedRowCount() - FrozenRowCount() && cell.Y < RowCount();
    // The timer keeps the selection scrolling while the pointer rests outside the cells. Shift
    // stretches the range from the current cell; without it a new selection starts at the pressed
    // cell.
    auto select = [&] {
      ControlGridTimer(true, 60);
      if (Shift.Contains(ssShift))
        SetAnchorCell(cell.X, cell.Y, true);
      else
        MoveCurrentCell(cell.X, cell.Y, true, true);
    };
    if (cell.X >= 0 && cell.Y >= 0 && dataCell) {
      if (FOptions.Contains(goEditingEh)) {
        // Pressing the cell that is already current opens the editor, so the first press selects
        // and the next one edits.
        if (cell == FCurCell) {
          ShowEditor();
        } else if (FOptions.Contains(goRangeSelectEh)) {
          FGridState = gsSelectingEh;
          select();
        } else {
          MoveCurrentCell(cell.X, cell.Y, true, true);
        }
        UpdateEdit();
        Click();
      } else {
        if (FOptions.Contains(goRangeSelectEh)) FGridState = gsSelectingEh;
        select();
      }
    } else if (cell.X >= 0 && cell.X < FixedColCount() && cell.Y >= FixedRowCount() && cell.Y < RowCount() &&
               FOptions.Contains(goRowMovingEh)) {
      // Both ends start on the pressed row, so a release without dragging finds equal indexes and
      // moves nothing.
      FMoveFromIndex = FMoveToIndex = cell.Y;
      FMoveFromCellOriginDistance = X - CalcCellRectAbs(cell.X, cell.Y).Left;
      if (CanStartRowMove(FMoveFromIndex, FMoveToIndex, TPoint(X, Y))) {
        FGridState = gsRowMovingEh;
        Update();
        ShowMoveLine();
        ControlGridTimer(true, 60);
        rowMoveStarted = true;
      }
    } else if (cell.Y >= 0 && cell.Y < FixedRowCount() && cell.X >= FixedColCount() && cell.X < ColCount() &&
               FOptions.Contains(goColMovingEh)) {
      Integer from = cell.X, to = cell.X;
      if (CanStartColMove(from, to, TPoint(X, Y))) StartColMoving(cell.X, X, Y);
    }
  }
  try {
    TCustomControlEh::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    // The move line is already on screen when the inherited handling runs the event handlers. If
    // one throws, the line has to be taken down before the exception travels on.
    if (rowMoveStarted) HideMoveLine();
    throw;
  }
}

void TCustomGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  FMouseMovePos = TPoint(X, Y);
  switch (FGridState) {
    case gsRowSizingEh:
    case gsColSizingEh:
      // Invalidated once for the line as it stands and again after FSizingPos changes, so the old
      // line is erased and the new one painted.
      InvalidateSizingLine();
      // FSizingOfs is the distance from the pointer to the grabbed edge, so the line does not jump
      // at the first move. An edge at 100 grabbed at 98 gives 2, and a pointer at 120 then puts
      // the line at 122.
      FSizingPos = (FGridState == gsRowSizingEh ? Y : X) + FSizingOfs;
      InvalidateSizingLine();
      break;
    case gsNormalEh:
      UpdateHotTrack(X, Y);
      break;
    case gsSelectingEh: {
      // The pointer drives the anchor only over fully visible cells; beyond them the timer scrolls
      // step by step. The axes are independent: with the pointer above the rows but within the
      // columns, the anchor changes its column and keeps its row.
      const TGridCoord cell = MouseCoord(X, Y);
      const Integer c0 = FixedColCount() - FrozenColCount(),
                    c1 = std::min(FixedColCount() + FHorzAxis->RolLastFullVisCel(), ColCount() - 1);
      const Integer r0 = FixedRowCount() - FrozenRowCount(),
                    r1 = std::min(FixedRowCount() + FVertAxis->RolLastFullVisCel(), RowCount() - 1);
      const bool colIn = cell.X >= c0 && cell.X <= c1, rowIn = cell.Y >= r0 && cell.Y <= r1;
      TGridCoord a = FAnchorCell;
      if (colIn)
        a = TGridCoord{cell.X, rowIn ? cell.Y : FAnchorCell.Y};
      else if (rowIn)
        a = TGridCoord{FAnchorCell.X, cell.Y};
      if (!(a == FAnchorCell)) SetAnchorCell(a.X, a.Y, true);
      break;
    }
    case gsRowMovingEh:
      // At run time the target of a move is updated by GridTimerTimer, not by mouse messages.
      if (ComponentState().Contains(csDesigning))
        UpdateMoveTarget(Y, MouseCoord(X, Y).Y, FVertAxis, true, TPoint(X, Y));
      break;
    case gsColMovingEh:
      if (ComponentState().Contains(csDesigning))
        UpdateMoveTarget(X, MouseCoord(X, Y).X, FHorzAxis, false, TPoint(X, Y));
      break;
  }
  TCustomControlEh::MouseMove(Shift, X, Y);
}

void TCustomGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Runs when the method is left, after the inherited MouseUp, so all the code below can still
  // read from FGridState which operation is ending. It also resets the state if something throws.
  auto Reset = ScopeGuard([&] {
    if (FGridState != gsNormalEh) {
      FGridState = gsNormalEh;
      Invalidate();
    }
  });
  switch (FGridState) {
    case gsSelectingEh:
      // Applies the release position first, so the selection ends at the cell under the pointer
      // even if no move message arrived there.
      MouseMove(Shift, X, Y);
      ControlGridTimer(false, 0);
      UpdateEdit();
      Click();
      break;
    case gsRowSizingEh:
    case gsColSizingEh: {
      InvalidateSizingLine();
      const bool cols = FGridState == gsColSizingEh;
      // Turns the line back into mirrored coordinates to match lead and trail below. With a width
      // of 400, a cell from 250 to 300 gets lead 100 and trail 150, and a line at 230 becomes 170,
      // which makes the column 70 wide.
      if (cols && UseRightToLeftAlignment()) FSizingPos = ClientWidth() - FSizingPos;
      TGridAxisDataEh* a = cols ? FHorzAxis : FVertAxis;
      const TRect r = cols ? CalcCellRectAbs(FSizingIndex, 0) : CalcCellRectAbs(0, FSizingIndex);
      Integer lead = cols ? r.Left : r.Top, trail = cols ? r.Right : r.Bottom;
      if (cols && UseRightToLeftAlignment()) {
        lead = ClientWidth() - r.Right;
        trail = ClientWidth() - r.Left;
      }
      // Cells from CelCount onwards are held at their far edge, so their size is measured from the
      // line to that edge. With trail at 500 and the line at 440 the result is 60.
      const Integer len = FSizingIndex >= a->CelCount() ? trail - FSizingPos : FSizingPos - lead;
      // Dragging the line onto or past the opposite edge leaves the old size in place.
      if (len > 1) {
        if (cols)
          ChangeColWidth(FSizingIndex, len);
        else
          ChangeRowHeight(FSizingIndex, len);
      }
      break;
    }
    case gsRowMovingEh: {
      HideMoveLine();
      ControlGridTimer(false, 0);
      // The check takes its indexes by reference and may adjust them, so it works on copies. Equal
      // indexes afterwards mean there is nothing to move.
      Integer from = FMoveFromIndex, to = FMoveToIndex;
      if (CheckRowMove(from, to, TPoint(X, Y)) && from != to) MoveRow(from, to);
      UpdateEdit();
      break;
    }
    case gsColMovingEh: {
      HideMoveLine();
      ControlGridTimer(false, 0);
      Integer from = FMoveFromIndex, to = FMoveToIndex;
      if (CheckColumnMove(from, to, TPoint(X, Y)) && from != to) MoveColumn(from, to);
      UpdateEdit();
      break;
    }
    case gsNormalEh:
      UpdateEdit();
      break;
  }
  TCustomControlEh::MouseUp(Button, Shift, X, Y);
}

// Ends the running operation without applying it: no size changes and no row or column moves.
void TCustomGridEh::CancelMode() {
  // The state is reset last, because erasing the sizing line needs FGridState to know whether the
  // line is vertical or horizontal.
  auto Reset = ScopeGuard([&] {
    FGridState = gsNormalEh;
    Invalidate();
  });
  switch (FGridState) {
    case gsSelectingEh:
      ControlGridTimer(false, 0);
      break;
    case gsRowSizingEh:
    case gsColSizingEh:
      InvalidateSizingLine();
      break;
    case gsRowMovingEh:
    case gsColMovingEh:
      HideMoveLine();
      ControlGridTimer(false, 0);
      break;
    default:
      break;
  }
}

void TCustomGridEh::WMCancelMode(TMessage& Message) {
  TCustomControlEh::Dispatch(&Message);
  CancelMode();
}

void TCustomGridEh::CMCancelMode(TCMCancelMode& Message) {
  if (FInplaceEdit) FInplaceEdit->WndProc(Message);
  TCustomControlEh::Dispatch(&Message);
  // LParam carries the control that caused the message. When it is the grid itself, the operation
  // under way continues.
  if (reinterpret_cast<TControl*>(Message.LParam) != this) CancelMode();
}

// ---- sizing -------------------------------------------------------------------------------------------------------
void TCustomGridEh::CalcSizingState(Integer X, Integer Y, TGridStateEh& State, Integer& SizingIndex,
                                    Integer& SizingPos, Integer& SizingOfs) {
  State = gsNormalEh;
  SizingIndex = -1;
  TGridOptionsEh allowed = FOptions;
  // In the designer more may be sized than the options permit at run time.
  if (ComponentState().Contains(csDesigning)) allowed = allowed + FDesignOptionsBoost;
  if (!allowed.Contains(goRowSizingEh) && !allowed.Contains(goColSizingEh)) return;
  // The edges below are summed from the scroll positions, so those have to be up to date first.
  CheckAxesRolPositions();
  auto test = [&](TGridAxisDataEh* A, Integer Pos, Integer T, bool FixedAllowed) -> bool {
    const Integer h = T / 2;
    // The tolerance band includes both ends. With T = 7 an edge at 100 is hit from 97 to 104, with
    // T = 5 from 98 to 103.
    auto hit = [&](Integer B) { return B - h <= Pos && Pos <= B - h + T; };
    Integer edge = A->GridClientStart();
    // If fixed cells may not be sized, the frozen ones among them still can. With 3 fixed cells
    // and 1 frozen, only index 2 qualifies.
    const Integer firstSizable = FixedAllowed ? 0 : A->FixedCelCount() - A->FrozenCelCount();
    for (Integer i = 0; i < A->FixedCelCount() && edge < A->GridClientStop(); ++i) {
      edge += A->FixedCelLens(i);
      if (i >= firstSizable && hit(edge)) {
        SizingIndex = i;
        SizingPos = edge;
        SizingOfs = edge - Pos;
        return true;
      }
    }
    // The first visible rolling cell may be partly scrolled away, so the sum starts before the
    // boundary. With the boundary at 50 and 12 pixels hidden, it starts at 38, and a cell 40 wide
    // ends at 78.
    edge = A->FixedBoundary() - A->RolStartVisCelOfst();
    for (Integer i = A->RolStartVisCel(); i < A->RolCelCount() && edge < A->ContraStart(); ++i) {
      edge += A->RolCelLens(i);
      if (edge <= A->ContraStart() && hit(edge)) {
        SizingIndex = A->FixedCelCount() + i;
        SizingPos = edge;
        SizingOfs = edge - Pos;
        return true;
      }
    }
    const Integer cs = A->ContraStart();
    // When the rolling cells fill the space up to the contra cells, the last visible one may be
    // cut and its true edge hidden. The boundary then serves as its edge on the near side, while
    // the far side belongs to the first contra cell. At 300 with h = 3, 297 to 300 size the
    // rolling cell and 301 to 303 the contra cell.
    if (A->RolInClientBoundary() == cs && Pos >= cs - h && Pos <= cs) {
      SizingIndex = A->FixedCelCount() + A->RolLastVisCel();
      SizingPos = cs;
      SizingOfs = cs - Pos;
      return true;
    }
    if (A->ContraCelCount() > 0) {
      if (Pos >= cs && Pos <= cs + h) {
        SizingIndex = A->CelCount();
        SizingPos = cs;
        SizingOfs = cs - Pos;
        return true;
      }
      edge = cs;
      // The edge after contra cell i is the leading edge of cell i + 1, and that cell is the one
      // sized. The outer edge of the last contra cell is not a handle.
      for (Integer i = 0; i + 1 < A->ContraCelCount() && edge < A->GridClientStop(); ++i) {
        edge += A->ContraCelLens(i);
        if (hit(edge)) {
          SizingIndex = A->CelCount() + i + 1;
          SizingPos = edge;
          SizingOfs = edge - Pos;
          return true;
        }
      }
    }
    return false;
  };
  const Integer xx = UseRightToLeftAlignment() ? FHorzAxis->RightToLeftReflect(X) : X;
  const Integer colLimit =
      FixedColsSizingAllowed() ? FHorzAxis->GridClientStart() : FHorzAxis->FixedBoundary() - FHorzAxis->FrozenLen();
  // Columns are sized only over the fixed rows that are not frozen, and rows only over the
  // matching fixed columns. Elsewhere in the grid a press near a line still selects a cell.
  const Integer rowsTop = FVertAxis->GridClientStart(), rowsBottom = FVertAxis->FixedBoundary() - FVertAxis->FrozenLen();
  if (xx >= colLimit && allowed.Contains(goColSizingEh) && Y >= rowsTop && Y < rowsBottom) {
    if (test(FHorzAxis, xx, 7, FixedColsSizingAllowed())) State = gsColSizingEh;
  } else if (Y >= rowsBottom && allowed.Contains(goRowSizingEh) && xx >= FHorzAxis->GridClientStart() &&
             xx < FHorzAxis->FixedBoundary() - FHorzAxis->FrozenLen()) {
    if (test(FVertAxis, Y, 5, FixedRowsSizingAllowed())) State = gsRowSizingEh;
  }
}

TGridStateEh TCustomGridEh::SizingHitTest(Integer X, Integer Y) {
  // While an operation runs its own state is returned, so the sizing cursor stays even when the
  // pointer has left the edge. Otherwise the test fills local variables and leaves the sizing
  // fields alone.
  if (FGridState != gsNormalEh) return FGridState;
  TGridStateEh st = gsNormalEh;
  Integer i = 0, p = 0, o = 0;
  CalcSizingState(X, Y, st, i, p, o);
  return st;
}

TCursor TCustomGridEh::GetHitTestCursor(const TPoint& HitTest) {
  const TGridStateEh st = SizingHitTest(HitTest.X, HitTest.Y);
  if (st == gsRowSizingEh) return crVSplit;
  if (st == gsColSizingEh) return crHSplit;
  // Zero means no special cursor, and WMSetCursor then passes the message on.
  return 0;
}

void TCustomGridEh::WMNCHitTest(TWMNCHitTest& Message) {
  DefaultHandler(&Message);
  FHitTest = ScreenToClient(TPoint(Message.XPos(), Message.YPos()));
}

void TCustomGridEh::WMSetCursor(TWMSetCursor& Message) {
  // The message also arrives for child windows, which keep their own cursor.
  if (Message.CursorWnd() == Handle()) {
    const TCursor c = GetHitTestCursor(ScreenToClient(GetCursorPosEh()));
    if (c != 0) {
      ::SetCursor(Screen->Cursors(c));
      Message.Result = 1;
      return;
    }
  }
  TCustomControlEh::Dispatch(&Message);
}

// Prepares the two lines drawn while sizing: the moving one and a still one at the edge that the
// cell keeps. FGridState, FSizingIndex and FSizingPos must be set beforehand.
void TCustomGridEh::InitSizingLinePositions() {
  FDrawenSizingPos2 = FSizingPos;
  const bool cols = FGridState == gsColSizingEh;
  TGridAxisDataEh* a = cols ? FHorzAxis : FVertAxis;
  const TRect r = cols ? CalcCellRectAbs(FSizingIndex, 0) : CalcCellRectAbs(0, FSizingIndex);
  Integer edge = FSizingIndex >= a->CelCount() ? (cols ? r.Right : r.Bottom) : (cols ? r.Left : r.Top);
  // No still line is wanted for a fixed cell or for an edge scrolled under the fixed cells. The -1
  // makes DrawSizingLine skip it.
  if (FSizingIndex < a->FixedCelCount() || edge < a->FixedBoundary()) edge = -1;
  FDrawenSizingPos1 = edge;
  Invalidate();
}

void TCustomGridEh::InvalidateSizingLine() { UpdateSizingLine(); }

void TCustomGridEh::UpdateSizingLine() {
  if (!HandleAllocated()) return;
  const bool cols = FGridState == gsColSizingEh;
  // Invalidates two strips one pixel wide, where the line was last drawn and where it is now, so
  // the cells between them are not repainted.
  for (Integer p : {FDrawenSizingPos2 - 1, FSizingPos - 1}) {
    const TRect r = cols ? TRect(p, 0, p + 1, ClientHeight()) : TRect(0, p, ClientWidth(), p + 1);
    InvalidateRectEh(Handle(), &r, false);
  }
  // Paints at once, so that the line keeps up with the mouse. Only then does the new position
  // count as the drawn one.
  Update();
  FDrawenSizingPos2 = FSizingPos;
}

void TCustomGridEh::CalcSizingLineBounds(Integer& Start, Integer& Stop) {
  // The line runs across the sized axis, so its ends come from the other one.
  TGridAxisDataEh* a = FGridState == gsColSizingEh ? FVertAxis : FHorzAxis;
  Start = a->GridClientStart();
  Stop = a->GridClientStop();
}

void TCustomGridEh::DrawSizingLine() {
  Integer start = 0, stop = 0;
  CalcSizingLineBounds(start, stop);
  TCanvas* c = Canvas();
  c->Pen()->SetColor(StyleServices()->GetSystemColor(cl3DDkShadow));
  const bool cols = FGridState == gsColSizingEh;
  for (Integer p : {FSizingPos - 1, FDrawenSizingPos1 - 1}) {
    if (p < 0) continue;
    if (cols) {
      c->MoveTo(p, start);
      c->LineTo(p, stop);
    } else {
      c->MoveTo(start, p);
      c->LineTo(stop, p);
    }
  }
}

// ---- moving --------------------------------------------------------------------------------------------------------
void TCustomGridEh::StartColMoving(Integer FromIndex, Integer X, Integer Y) {
  FMoveFromIndex = FromIndex;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X >= 0) {
    const TRect r = CalcCellRectAbs(cell.X, std::max(cell.Y, 0));
    // The half of the cell under the pointer decides on which side the column would be inserted.
    // For column 3 from 100 to 180, a press at 150 gives target 4 and one at 120 gives 3. Right to
    // left, the halves swap.
    const bool rightHalf = UseRightToLeftAlignment() ? X < (r.Left + r.Right) / 2 : X >= (r.Left + r.Right) / 2;
    FMoveToIndex = cell.X + (rightHalf ? 1 : 0);
    FMoveFromCellOriginDistance = X - r.Left;
  } else {
    FMoveToIndex = FromIndex;
  }
  if (cell.X < 0 && X >= FHorzAxis->RolInClientBoundary()) FMoveToIndex = FHorzAxis->CelCount() - 1;
  if (FMoveToIndex < FHorzAxis->StartVisCel()) FMoveToIndex = FHorzAxis->StartVisCel();
  FMovePosRightSite = false;
  // Must be set before ShowMoveLine, which returns at once in any other state. The pending paint
  // is finished before the line appears.
  FGridState = gsColMovingEh;
  Update();
  ShowMoveLine();
  ControlGridTimer(true, 60);
}

void TCustomGridEh::StartRowMoving(Integer FromIndex) {
  FMoveFromIndex = FMoveToIndex = FromIndex;
  FGridState = gsRowMovingEh;
  Update();
  ShowMoveLine();
  ControlGridTimer(true, 60);
}

// Runs on timer ticks to scroll the axis if needed and pick the new target. Before the rolling
// cells it scrolls back and takes the first visible cell. Past the client area it scrolls forward
// and takes the last fully visible one. In between, the cell under the pointer counts.
void TCustomGridEh::UpdateMoveTarget(Integer MousePos, Integer CellIndex, TGridAxisDataEh* Axis, bool Vertical,
                                     const TPoint& P) {
  if (!Vertical && UseRightToLeftAlignment()) MousePos = Axis->RightToLeftReflect(MousePos);
  const bool rowSide = FMoveFromIndex < FMoveToIndex;
  if (MousePos < Axis->FixedBoundary()) {
    // Nothing to do at the very start of the rolling cells.
    if (Axis->RolStartVisPos() == 0 && FMoveToIndex == Axis->FixedCelCount()) return;
    if (FMoveToIndex > Axis->FixedCelCount() || Axis->RolStartVisPos() > 0) {
      ScrollBarMessage(Vertical ? 1 : 0, SB_LINEUP, 0, false);
      Update();
    }
    CellIndex = Axis->StartVisCel();
  } else if (MousePos < Axis->GridClientStop()) {
    // Between the ends but not on a cell: past the last rolling cell the last one is meant,
    // otherwise the previous target stays.
    if (CellIndex < 0 || CellIndex >= Axis->FullCelCount()) {
      if (MousePos >= Axis->RolInClientBoundary())
        CellIndex = Axis->CelCount() - 1;
      else
        CellIndex = FMoveToIndex;
    }
  } else {
    if (!Axis->InEndOfRol()) {
      ScrollBarMessage(Vertical ? 1 : 0, SB_LINEDOWN, 0, false);
      Update();
    }
    CellIndex = Axis->FixedCelCount() + Axis->RolLastFullVisCel();
  }
  // Cells beyond CelCount cannot be the target of a move.
  CellIndex = std::min(CellIndex, Axis->CelCount() - 1);
  if (!Vertical) {
    Integer to = CellIndex;
    // A refused target leaves FMoveToIndex as it was, so the line stays at the last position that
    // was allowed.
    if (CheckColMoveTarget(FMoveFromIndex, to, P)) {
      const TRect r = CalcCellRectAbs(to, 0);
      Integer l = r.Left, rr = r.Right;
      if (UseRightToLeftAlignment()) {
        l = ClientWidth() - r.Right;
        rr = ClientWidth() - r.Left;
      }
      // The target is an insertion point: the near half of a cell means before it, the far half
      // after it. The pointer and the cell edges are both mirrored when running right to left, so
      // one comparison serves both layouts.
      FMoveToIndex = MousePos < (l + rr) / 2 ? to : to + 1;
      FMovePosRightSite = false;
    }
  } else {
    Integer to = CellIndex;
    if (CheckRowMoveTarget(FMoveFromIndex, to, P)) {
      FMoveToIndex = to;
      FMovePosRightSite = rowSide;
    }
  }
  // Called even if the target did not change, because scrolling may have moved its cell on screen.
  ShowMoveLine();
}

void TCustomGridEh::ShowMoveLine() {
  if (FGridState != gsRowMovingEh && FGridState != gsColMovingEh) return;
  TPoint p;
  bool vert = false;
  Integer len = 0;
  if (FGridState == gsRowMovingEh) {
    const TRect r = CalcCellRectAbs(0, std::min(FMoveToIndex, RowCount() - 1));
    // A row moving down lands below the target row and one moving up lands above it, so the line
    // sits on that side.
    p = TPoint(FHorzAxis->GridClientStart(), FMoveFromIndex < FMoveToIndex ? r.Bottom : r.Top);
    len = FHorzAxis->GridClientLen();
  } else {
    vert = true;
    // The insertion point after the last column equals ColCount and has no cell of its own. With 6
    // columns, a target of 6 is shown at the right side of column 5.
    const Integer to = std::min(FMoveToIndex, ColCount() - 1);
    const TRect r = CalcCellRectAbs(to, 0);
    const bool right = FMovePosRightSite || FMoveToIndex > to;
    Integer x = right ? r.Right : r.Left - 1;
    if (UseRightToLeftAlignment()) x = right ? r.Left : r.Right;
    p = TPoint(x, FVertAxis->GridClientStart());
    len = FOptions.Contains(goExtendVertLinesEh) ? FVertAxis->RolInClientBoundary() - p.Y
                                                  : FVertAxis->GridClientLen();
  }
  if (!HandleAllocated()) return;
  const TPoint sp = ClientToScreen(p);
  TGridMoveLineEh* line = GetGridMoveLineEh();
  // A line already shown in the same direction is only moved. Otherwise it is started again, which
  // also gives it its direction and length.
  if (line->Visible() && line->IsVert() == vert)
    line->MoveToFor(sp);
  else
    line->StartShow(sp, vert, len, this);
}

void TCustomGridEh::HideMoveLine() {
  TGridMoveLineEh* line = GetGridMoveLineEh();
  // Does nothing when no line is showing, so callers need not check first.
  if (line && line->Visible()) line->Hide();
}

bool TCustomGridEh::CheckColumnMove(Integer& FromIndex, Integer& ToIndex, const TPoint& P) {
  (void)P;
  // Turns the insertion point into the final index, since taking out a column shifts those after
  // it down by one. Moving column 2 to insertion point 5 ends at index 4. Dropping it right behind
  // itself, at 3, gives 2, and MouseUp then sees equal indexes and does not move.
  if (FromIndex < ToIndex && !FMovePosRightSite) --ToIndex;
  return true;
}

// ---- the auto-scroll timer -------------------------------------------------------------------------------------
void TCustomGridEh::ControlGridTimer(bool Enable, Cardinal Interval) {
  if (!FGridTimer) return;
  // An interval of 0 would stop the timer, so it is raised to 1.
  if (Enable) FGridTimer->SetInterval(Interval == 0 ? 1 : Interval);
  FGridTimer->SetEnabled(Enable);
}

void TCustomGridEh::GridTimerTimer(TObject* Sender) {
  (void)Sender;
  // The timer may still tick outside these operations, and such a tick has no effect.
  if (FGridState != gsSelectingEh && FGridState != gsRowMovingEh && FGridState != gsColMovingEh) return;
  // A grid without a window or a shown parent runs no operation.
  if (!HandleAllocated() || !Showing()) {
    CancelMode();
    return;
  }
  // The cursor is read directly, because a pointer resting outside the cells sends no mouse
  // messages while scrolling has to go on.
  const TPoint screen = GetCursorPosEh();
  const TPoint p = ScreenToClient(screen);
  const TGridCoord cell = MouseCoord(p.X, p.Y);
  if (FGridState == gsSelectingEh) {
    Integer dirs = 0;
    // Mirrored for right-to-left layouts, so that bit 1 means towards the first column in both.
    Integer x = UseRightToLeftAlignment() ? FHorzAxis->RightToLeftReflect(p.X) : p.X;
    if (x < FHorzAxis->FixedBoundary()) dirs |= 1;
    if (x > FHorzAxis->ContraStart()) dirs |= 2;
    if (p.Y < FVertAxis->FixedBoundary()) dirs |= 4;
    if (p.Y > FVertAxis->ContraStart()) dirs |= 8;
    if (dirs) ScrollAnchorByDirections(dirs);
  } else if (FGridState == gsRowMovingEh) {
    UpdateMoveTarget(p.Y, cell.Y, FVertAxis, true, p);
  } else {
    // Remembered so that the code below can tell whether this tick scrolled the columns forward.
    const Integer oldLeft = LeftCol();
    const Int64 oldPos = LeftPos();
    UpdateMoveTarget(p.X, cell.X, FHorzAxis, false, p);
    if (FMoveToIndex >= FixedColCount()) {
      const Integer fbScreen = ClientToScreen(TPoint(FHorzAxis->FixedBoundary(), 0)).X;
      const Integer csScreen = ClientToScreen(TPoint(FHorzAxis->ContraStart(), 0)).X;
      Integer m = 0, d = 0;
      bool outside = false;
      if (p.X < FHorzAxis->FixedBoundary()) {
        m = std::min(fbScreen, 200);
        d = fbScreen - screen.X;
        outside = true;
      } else if (p.X > FHorzAxis->ContraStart()) {
        const Integer desktop = Screen ? Screen->DesktopWidth() : 1920;
        m = std::min(desktop - csScreen, 200);
        d = screen.X - csScreen;
        outside = true;
      }
      Cardinal interval = 60;
      if (outside) {
        d = std::min(d, m);
        // The further out the pointer, the shorter the wait and the faster the scrolling. With m =
        // 200, a distance of 10 gives 360 ms, 20 gives 90 ms and 200 gives 61 ms.
        interval = Cardinal(std::trunc(double(m) / double(d > 10 ? d - 10 : 1) * 1.5)) + 60;
      } else if (LeftCol() > oldLeft || LeftPos() > oldPos) {
        // The pointer is between the boundaries but the columns have just scrolled forward, so the
        // next tick is held back.
        interval = 360;
      }
      ControlGridTimer(true, interval);
    }
  }
}

// ---- hot tracking --------------------------------------------------------------------------------------------------
void TCustomGridEh::UpdateHotTrack(Integer X, Integer Y) {
  if (ComponentState().Contains(csDesigning)) return;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X >= 0 && cell.Y >= 0 && CanHotTrackCell(cell.X, cell.Y)) {
    // Repaints only when the tracked cell changes, so moving within one cell costs no painting
    // here.
    if (!(cell == FHotTrackCell)) {
      if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
      InvalidateCell(cell.X, cell.Y);
      FHotTrackCell = cell;
    }
  } else if (FHotTrackCell.X >= 0 || FHotTrackCell.Y >= 0) {
    if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) InvalidateCell(FHotTrackCell.X, FHotTrackCell.Y);
    FHotTrackCell = TGridCoord{-1, -1};
  }
  if (FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0) {
    const TRect r = CalcCellRectAbs(FHotTrackCell.X, FHotTrackCell.Y);
    // Updated on every move, even when the cell stays the same.
    FHotTrackInCellPos = TPoint(X - r.Left, Y - r.Top);
  }
  FillHotTrackSpot(FNewHotTrackSpot, X, Y);
  if (!HotTrackSpotsEqual(FNewHotTrackSpot, FOldHotTrackSpot)) {
    // Both spots are invalidated before the old one is overwritten, since its cell must lose the
    // highlight.
    InvalidateHotTrackSpot(FOldHotTrackSpot);
    InvalidateHotTrackSpot(FNewHotTrackSpot);
    FOldHotTrackSpot->Assign(FNewHotTrackSpot);
  }
}

void TCustomGridEh::FillHotTrackSpot(TGridHotTrackSpotEh* Spot, Integer X, Integer Y) {
  if (ComponentState().Contains(csDesigning)) return;
  const TGridCoord cell = MouseCoord(X, Y);
  if (cell.X >= 0 && cell.Y >= 0 && CanHotTrackCell(cell.X, cell.Y)) {
    const TRect r = CalcCellRectAbs(cell.X, cell.Y);
    Spot->Col = cell.X;
    Spot->Row = cell.Y;
    // In the first visible column the part of the cell that is scrolled away is added, and the
    // same is done below for the first visible row.
    Spot->InCellX = X - r.Left + (cell.X == LeftCol() ? FHorzAxis->RolStartVisCelOfst() : 0);
    Spot->InCellY = Y - r.Top + (cell.Y == TopRow() ? FVertAxis->RolStartVisCelOfst() : 0);
  } else {
    Spot->Col = Spot->Row = -1;
  }
}

bool TCustomGridEh::HotTrackSpotsEqual(TGridHotTrackSpotEh* A, TGridHotTrackSpotEh* B) {
  // The position inside the cell is left out, so movement within a cell does not count as a new
  // spot.
  return A->Col == B->Col && A->Row == B->Row;
}

void TCustomGridEh::InvalidateHotTrackSpot(TGridHotTrackSpotEh* Spot) {
  // The old spot may name a row or column that has since been removed, so it is checked against
  // the current counts.
  if (Spot->Col >= 0 && Spot->Row >= 0 && Spot->Col < FullColCount() && Spot->Row < FullRowCount())
    InvalidateCell(Spot->Col, Spot->Row);
}

void TCustomGridEh::CMMouseEnter(TMessage& Message) {
  TCustomControlEh::Dispatch(&Message);
  // A nonzero LParam names a child control the mouse entered, and the message was only passed up
  // to the grid.
  if (Message.LParam == 0) FMouseInControl = true;
}

void TCustomGridEh::CMMouseLeave(TMessage& Message) {
  TCustomControlEh::Dispatch(&Message);
  if (Message.LParam == 0) FMouseInControl = false;
  // A point outside the client area clears the tracked cell and repaints it without its highlight.
  UpdateHotTrack(-1, -1);
}
