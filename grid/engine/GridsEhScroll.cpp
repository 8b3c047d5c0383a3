// Scrolling of the grid engine, its scroll-bar settings, the scroll-bar panels and the size-grip panels.
#include <algorithm>
#include <limits>

#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/ToolCtrlsEhSizeGrip.h"
#include "grid/engine/GridsEh.h"

namespace {
// Limits a 64-bit value to the 32-bit range instead of letting it wrap, which could turn a far
// position into a negative one.
Integer ClampInt(Int64 V) {
  return Integer(std::clamp<Int64>(V, std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max()));
}
// Scroll bars count in 32 bits: a longer axis is shown in units of 2^shift pixels.
Integer BarShift(const TGridAxisDataEh* A) {
  // The client length is included so that a position plus a page still fits. A sum of
  // 3,000,000,000 gives shift 2: halved it is still above the limit, while a quarter, 750,000,000,
  // fits. Short axes get shift 0 and count in pixels.
  Integer s = 0;
  while (((A->RolLen() + A->RolClientLen()) >> s) > 0x3FFFFFFF) ++s;
  return s;
}
}  // namespace

// ---- positions -----------------------------------------------------------------------------------------------
void TCustomGridEh::SetLeftPos(Int64 ALeftPos) { FHorzAxis->SetRolStartVisPos(FHorzAxis->CheckRolStartVisPos(ALeftPos)); }
// The axis first brings the requested position into its permitted range, so callers such as the
// mouse wheel can add or subtract a step without checking the ends.
void TCustomGridEh::SetTopPos(Int64 ATopPos) { FVertAxis->SetRolStartVisPos(FVertAxis->CheckRolStartVisPos(ATopPos)); }

void TCustomGridEh::SetLeftTopPos(Int64 ALeftPos, Int64 ATopPos) {
  SetLeftPos(ALeftPos);
  SetTopPos(ATopPos);
}

// Value counts the fixed columns, while the axis numbers its scrolling cells from 0. With 2 fixed
// columns, column 5 is scrolling cell 3, and its start becomes the new position.
void TCustomGridEh::SetLeftCol(Integer Value) {
  FHorzAxis->SetRolStartVisPos(FHorzAxis->RolLocCelPosArr(Value - FixedColCount()));
}

void TCustomGridEh::SetTopRow(Integer Value) {
  FVertAxis->SetRolStartVisPos(FVertAxis->RolLocCelPosArr(Value - FixedRowCount()));
}

void TCustomGridEh::SafeSetTopRow(Integer ARow) { FVertAxis->SafeSetRolStartVisCel(ARow - FixedRowCount(), sstByPixelEh); }

// ---- scroll requests -------------------------------------------------------------------------------------------
void TCustomGridEh::ScrollBarMessage(Integer Kind, Integer ScrollCode, Integer Pos, bool UseRightToLeft) {
  if (Kind == 1) {
    VertScrollBarMessage(ScrollCode, ClampInt(Int64(Pos) << BarShift(FVertAxis)));
    return;
  }
  // In a mirrored grid the first column sits at the right, so the two directions trade places.
  // Vertical requests have already returned above and are never swapped.
  if (UseRightToLeft && UseRightToLeftAlignment()) {
    switch (ScrollCode) {
      case SB_LINEUP: ScrollCode = SB_LINEDOWN; break;
      case SB_LINEDOWN: ScrollCode = SB_LINEUP; break;
      case SB_PAGEUP: ScrollCode = SB_PAGEDOWN; break;
      case SB_PAGEDOWN: ScrollCode = SB_PAGEUP; break;
      case SB_TOP: ScrollCode = SB_BOTTOM; break;
      case SB_BOTTOM: ScrollCode = SB_TOP; break;
      case SB_THUMBPOSITION:
      case SB_THUMBTRACK: {
        Integer pos = 0, mn = 0, mx = 0, page = 0;
        CalcHorzScrollBarParams(pos, mn, mx, page);
        // Reflects a page-long span within the range. With a maximum of 999 and a page of 200, the
        // span 300 to 499 becomes 500 to 699, so 300 turns into 500 and the far end 800 into 0.
        Pos = mx - Pos - page + 1;
        break;
      }
      default: break;
    }
  }
  HorzScrollBarMessage(ScrollCode, ClampInt(Int64(Pos) << BarShift(FHorzAxis)));
}

namespace {
// Smooth scrolling: each request is turned into a distance from the current position, and one
// checked assignment at the end applies it. Codes without a case leave the distance at 0.
void PixelScroll(TGridAxisDataEh* A, TGridScrollBarEh* B, Integer ScrollCode, Integer Pos) {
  Int64 dist = 0;
  switch (ScrollCode) {
    case SB_LINEUP: dist = -A->GetScrollStep(); break;
    case SB_LINEDOWN: dist = A->GetScrollStep(); break;
    case SB_PAGEUP: dist = -A->RolClientLen(); break;
    case SB_PAGEDOWN: dist = A->RolClientLen(); break;
    case SB_TOP: dist = -A->RolStartVisPos(); break;
    case SB_BOTTOM: dist = A->RolStopVisPos() - A->RolStartVisPos(); break;
    case SB_THUMBPOSITION: dist = Pos - A->RolStartVisPos(); break;
    case SB_THUMBTRACK:
      // Thumb movement during a drag counts only when the bar has tracking on; otherwise the grid
      // waits for the final SB_THUMBPOSITION.
      if (B->Tracking()) dist = Pos - A->RolStartVisPos();
      break;
    default: break;
  }
  A->SetRolStartVisPos(A->CheckRolStartVisPos(A->RolStartVisPos() + dist));
}

// Scrolling by whole cells: each request picks the cell that should come first, and the axis is
// asked to start there.
void CellScroll(TGridAxisDataEh* A, TGridScrollBarEh* B, Integer ScrollCode, Integer Pos) {
  Integer cell = 0, ofs = 0;
  switch (ScrollCode) {
    case SB_LINEUP:
      // A cell that is partly scrolled out is first brought fully into view; only when it already
      // starts at the edge does the step go to the cell before it.
      cell = A->RolStartVisCelOfst() > 0 ? A->RolStartVisCel() : A->RolStartVisCel() - 1;
      break;
    case SB_LINEDOWN:
      cell = A->RolStartVisCel() + 1;
      break;
    case SB_PAGEUP:
      // Goes one client length back and skips a cell that would be cut. With cells of 20, a client
      // of 110 and a position of 200, the target 90 lies 10 pixels into cell 4, so cell 5 comes
      // first.
      A->RolCellAtPos(cell, ofs, std::max<Int64>(A->RolStartVisPos() - A->RolClientLen(), 0));
      if (ofs > 0) ++cell;
      break;
    case SB_PAGEDOWN: {
      const Integer last = A->RolLastVisCel();
      // A last cell that is cut off becomes the first one of the next page, so its hidden part
      // gets shown. A last cell that is fully visible has been seen, and the page starts after it.
      const bool full = last == A->RolLastFullVisCel();
      cell = full ? last + 1 : last;
      break;
    }
    case SB_TOP:
      cell = 0;
      break;
    case SB_BOTTOM:
      cell = A->RolCelCount();
      break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (ScrollCode == SB_THUMBTRACK && !B->Tracking()) return;
      // Away from the end the thumb snaps to the nearest cell start: with cells of 20, position
      // 210 stays on cell 10, while 211 lies more than half into it and goes to 11. At the very
      // end the last cell is requested instead of a rounded one.
      if (Pos != A->RolLen() - A->RolClientLen()) {
        A->RolCellAtPos(cell, ofs, Pos);
        if (ofs > A->RolCelLens(cell) / 2) ++cell;
      } else {
        cell = A->RolCelCount() - 1;
      }
      break;
    default:
      return;
  }
  A->SafeSetRolStartVisCel(cell, sstByPixelEh);
}
}  // namespace

void TCustomGridEh::HorzScrollBarMessage(Integer ScrollCode, Integer Pos) {
  if (IsSmoothHorzScroll())
    PixelScroll(FHorzAxis, FHorzScrollBar, ScrollCode, Pos);
  else
    CellScroll(FHorzAxis, FHorzScrollBar, ScrollCode, Pos);
}

void TCustomGridEh::VertScrollBarMessage(Integer ScrollCode, Integer Pos) {
  if (IsSmoothVertScroll())
    PixelScroll(FVertAxis, FVertScrollBar, ScrollCode, Pos);
  else
    CellScroll(FVertAxis, FVertScrollBar, ScrollCode, Pos);
}

// Moves each requested axis just far enough to show the cell. Without a window handle nothing
// happens.
void TCustomGridEh::MakeCellVisible(TGridCoord& Cell, bool Horz, bool Vert) {
  if (!HandleAllocated()) return;
  auto one = [](TGridAxisDataEh* A, Integer Index, bool ByCell, bool Forward, bool StopAtEnd) {
    // Cells that do not scroll, and indexes past the end, leave the position alone.
    if (Index < A->FixedCelCount() || Index >= A->CelCount()) return;
    const Integer r = Index - A->FixedCelCount();
    const Int64 l = A->RolClientLen();
    const Int64 start = A->RolLocCelPosArr(r), end = start + A->RolCelLens(r);
    Int64 pos = A->RolStartVisPos();
    if (start < pos) pos = start;
    if (end > pos + l) {
      // Lines the cell's end up with the end of the client: in a client of 100 at position 0, a
      // cell from 180 to 200 moves the position to 100. For a cell longer than the client, the
      // next line prefers its start.
      pos = end - l;
      if (pos > start) pos = start;
    }
    // Scrolling by cells must not stop inside one. The row call rounds up, which keeps the row's
    // lower edge visible: with rows of 30 and a client of 100, row 5 ends at 180 and needs
    // position 80, which becomes 90, the start of row 3.
    if (ByCell) {
      Integer cel = 0, ofs = 0;
      A->RolCellAtPos(cel, ofs, pos);
      if (!Forward)
        pos = A->RolLocCelPosArr(cel);
      else if (ofs > 0 && cel + 1 < A->RolCelCount())
        pos = A->RolLocCelPosArr(cel + 1);
    }
    // When scrolling need not stop at the data's end, the position may go up to the full length,
    // so empty space can follow the last cell.
    A->SetRolStartVisPos(StopAtEnd ? A->CheckRolStartVisPos(pos) : std::clamp<Int64>(pos, 0, A->RolLen()));
  };
  if (Horz) one(FHorzAxis, Cell.X, !IsSmoothHorzScroll(), false, ScrollStopsAtDataEnd(false));
  if (Vert) one(FVertAxis, Cell.Y, !IsSmoothVertScroll(), true, ScrollStopsAtDataEnd(true));
}

// Brings everything that depends on the scroll position up to date: bars, inplace editor,
// hot-tracked cell and window pixels. Where possible, visible pixels are shifted so that only the
// uncovered strip is repainted.
void TCustomGridEh::RolStartVisPosChanged(Int64 OldHorzPos, Int64 OldVertPos) {
  UpdateScrollBars();
  if (HandleAllocated()) {
    if (FEditorMode && FInplaceEdit && CanEditShow()) UpdateEdit();
    // A scroll moves cells under a resting mouse, so the hot cell is looked up again from the
    // cursor. That is skipped while a window of this thread holds the mouse capture, as during a
    // drag.
    if (!PaintLocked() && !BoundariesUpdating() && !GetCapture()) {
      const TPoint p = ScreenToClient(GetCursorPosEh());
      UpdateHotTrack(p.X, p.Y);
    }
    if (BackgroundDataShowing()) {
      Invalidate();
    } else {
      const bool h = OldHorzPos != LeftPos(), v = OldVertPos != TopPos();
      if (h && !v) {
        // Old minus new gives the direction in which the pixels move: from position 100 to 130 it
        // is -30, so the content shifts left and a 30-pixel strip on the right is invalidated.
        Int64 dx = OldHorzPos - LeftPos();
        TRect r(FHorzAxis->FixedBoundary(), FVertAxis->FGridClientStart, FHorzAxis->RolInClientBoundary(),
                FVertAxis->FGridClientStop);
        if (UseRightToLeftAlignment()) {
          dx = -dx;
          r.Left = ClientWidth() - FHorzAxis->FGridClientStop;
          r.Right = ClientWidth() - FHorzAxis->FixedBoundary();
        }
        // After a move of the whole width or more no pixel can be reused, so the area is simply
        // invalidated. The test also comes before the distance is narrowed to 32 bits.
        if (std::abs(dx) >= r.Width())
          InvalidateRectEh(Handle(), &r, false);
        else
          ScrollWindowExEh(Handle(), ClampInt(dx), 0, &r, &r, nullptr, SW_INVALIDATE);
      } else if (v && !h) {
        const Int64 dy = OldVertPos - TopPos();
        // Covers the full width, because fixed and contra columns move along with their rows, but
        // leaves out the fixed and contra rows, which stay in place.
        TRect r(FHorzAxis->FGridClientStart, FVertAxis->FixedBoundary(), FHorzAxis->FGridClientStop,
                FVertAxis->ContraStart());
        if (UseRightToLeftAlignment()) {
          r.Left = ClientWidth() - FHorzAxis->FGridClientStop;
          r.Right = ClientWidth() - FHorzAxis->FGridClientStart;
        }
        if (std::abs(dy) >= r.Height())
          InvalidateRectEh(Handle(), &r, false);
        else
          ScrollWindowExEh(Handle(), 0, ClampInt(dy), &r, &r, nullptr, SW_INVALIDATE);
      } else if (h && v) {
        // A move on both axes shifts the areas differently: fixed rows only sideways, fixed
        // columns only up or down. One shift cannot do that, so everything is repainted.
        Invalidate();
      }
    }
  }
  AfterRolStartVisPosChanged();
}

// A handler that reports the event as handled replaces the grid's own scrolling. Ctrl turns the
// step into a page. The result is true either way, so the wheel counts as consumed even at the end
// of the data.
bool TCustomGridEh::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, Shift, MousePos, handled);
  if (handled) return true;
  TGridAxisDataEh* v = FVertAxis;
  if (IsSmoothVertScroll()) {
    SetTopPos(TopPos() + (Shift.Contains(ssCtrl) ? v->RolClientLen() : GetVertScrollStep()));
  } else {
    Integer cell = v->RolStartVisCel() + 1;
    if (Shift.Contains(ssCtrl)) {
      const Integer last = v->RolLastVisCel();
      cell = last == v->RolLastFullVisCel() ? last + 1 : last;
    }
    v->SafeSetRolStartVisCel(cell, sstByCellEh);
  }
  return true;
}

bool TCustomGridEh::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, Shift, MousePos, handled);
  if (handled) return true;
  TGridAxisDataEh* v = FVertAxis;
  if (IsSmoothVertScroll()) {
    SetTopPos(TopPos() - (Shift.Contains(ssCtrl) ? v->RolClientLen() : GetVertScrollStep()));
  } else {
    // As with SB_LINEUP, a partly hidden first row is brought fully into view before the step
    // moves on to the previous one.
    Integer cell = v->RolStartVisCelOfst() > 0 ? v->RolStartVisCel() : v->RolStartVisCel() - 1;
    if (Shift.Contains(ssCtrl)) {
      Integer ofs = 0;
      v->RolCellAtPos(cell, ofs, std::max<Int64>(v->RolStartVisPos() - v->RolClientLen(), 0));
      if (ofs > 0) ++cell;
    }
    v->SafeSetRolStartVisCel(cell, sstByPixelEh);
  }
  return true;
}

void TCustomGridEh::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  if (EventInfo.GestureID != igiPan) return;
  Handled = true;
  const TPoint at = EventInfo.Location;
  if (EventInfo.Flags.Contains(gfBegin)) {
    // The start of the pan is only remembered; later events measure their distance from this
    // point.
    FPanPoint = at;
    return;
  }
  if (EventInfo.Flags.Contains(gfEnd)) return;
  // The content follows the finger; what is left of a row or a column carries over to the next move.
  const Integer dy = at.Y - FPanPoint.Y;
  if (std::abs(dy) > 1) {
    const Integer rh = RowHeights(std::clamp(TopRow(), 0, std::max(RowCount() - 1, 0)));
    const Integer n = rh > 0 ? std::abs(dy) / rh : 0;
    // Less than a full row so far: the reference point stays where it is, so slow movement adds up
    // until a row is reached.
    if (n == 0) return;
    for (Integer i = 0; i < n; ++i) ScrollBarMessage(1, dy > 0 ? SB_LINEUP : SB_LINEDOWN, 0, false);
    // Moves the reference by whole rows only. A move of 50 with rows of 20 scrolls 2 rows and
    // leaves the point 10 short of the finger. The remainder keeps the sign of dy, so this holds
    // in both directions.
    FPanPoint = TPoint(at.X, at.Y - dy % rh);
    return;
  }
  const Integer dx = at.X - FPanPoint.X;
  if (std::abs(dx) < 2) return;
  const Integer cw = ColWidths(std::clamp(LeftCol(), 0, std::max(ColCount() - 1, 0)));
  const Integer n = cw > 0 ? std::abs(dx) / cw : 0;
  if (n == 0) return;
  for (Integer i = 0; i < n; ++i) ScrollBarMessage(0, dx > 0 ? SB_LINEUP : SB_LINEDOWN, 0, false);
  FPanPoint = TPoint(at.X - dx % cw, at.Y);
}

// ---- scroll bars ----------------------------------------------------------------------------------------------------
void TCustomGridEh::CalcHorzScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize) {
  const Integer sh = BarShift(FHorzAxis);
  Position = ClampInt(FHorzAxis->RolStartVisPos() >> sh);
  Min = 0;
  const Int64 len = FHorzAxis->RolLen();
  // Max is the last unit, not the length: a length of 1000 gives 0 to 999. With a page of 200, a
  // Windows scroll bar then stops at 800, just where the last page begins. An empty axis yields 0
  // rather than -1.
  Max = len == 0 ? 0 : ClampInt((len - 1) >> sh);
  PageSize = FHorzAxis->RolClientLen() >> sh;
  if (UseRightToLeftAlignment()) Position += PageSize;
}

void TCustomGridEh::CalcVertScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize) {
  const Integer sh = BarShift(FVertAxis);
  // Position, maximum and page are all scaled by the same shift, so the thumb keeps its
  // proportions on a very long axis.
  Position = ClampInt(FVertAxis->RolStartVisPos() >> sh);
  Min = 0;
  const Int64 len = FVertAxis->RolLen();
  Max = len == 0 ? 0 : ClampInt((len - 1) >> sh);
  PageSize = FVertAxis->RolClientLen() >> sh;
}

void TCustomGridEh::UpdateScrollBars() {
  // Does nothing until both panels exist, since the bars' parameters live in the controls inside
  // them.
  if (!FHorzScrollBarPanelControl || !FVertScrollBarPanelControl) return;
  Integer pos = 0, mn = 0, mx = 0, page = 0;
  FHorzScrollBar->GetScrollBarParams(pos, mn, mx, page);
  CalcHorzScrollBarParams(pos, mn, mx, page);
  FHorzScrollBar->SetScrollBarParams(pos, mn, mx, page);
  FVertScrollBar->GetScrollBarParams(pos, mn, mx, page);
  CalcVertScrollBarParams(pos, mn, mx, page);
  FVertScrollBar->SetScrollBarParams(pos, mn, mx, page);
  // The layout follows last because a change in the ranges can make a bar appear or disappear.
  UpdateScrollBarPanels();
}

// Places the two bar panels, the corner panel and the extra size grip inside the client area. A
// hidden bar gets a thickness of 0, so its panel stays visible but takes no room.
void TCustomGridEh::UpdateScrollBarPanels() {
  if (!HandleAllocated() || !FCornerScrollBarPanelControl) return;
  const bool hShow = FHorzScrollBar->IsScrollBarShowing(), vShow = FVertScrollBar->IsScrollBarShowing();
  const Integer V = vShow ? FVertScrollBar->ActualSize() : 0;
  const Integer H = hShow ? FHorzScrollBar->ActualSize() : 0;
  const bool rtl = UseRightToLeftAlignment();
  const Integer cw = ClientWidth(), ch = ClientHeight();
  Integer CW = 0, CH = 0, T = 0, L = 0;
  if (FSizeGripPosition == sgpBottomRight) {
    // At the bottom right the corner between the bars serves as the size grip, so the separate
    // grip control is hidden. The corner takes up space only when both bars show or the grip is
    // always wanted.
    FExtraSizeGripControl->SetVisible(false);
    FCornerScrollBarPanelControl->GripActiveStatus = FSizeGripAlwaysShow ? gasAlwaysEh : gasAutoEh;
    if ((hShow && vShow) || FSizeGripAlwaysShow) {
      CW = FVertScrollBar->ActualSize();
      CH = FHorzScrollBar->ActualScrollBarBoxSize();
    }
    FCornerScrollBarPanelControl->SetPosition(rtl ? MirrorSizeGripPositionEh(sgpBottomRight) : sgpBottomRight);
  } else {
    // In the other positions the separate control is the grip, and the corner panel is just filler
    // between the bars.
    FCornerScrollBarPanelControl->GripActiveStatus = gasNeverEh;
    const Integer gw = FHorzScrollBar->ActualSize(), gh = FVertScrollBar->ActualSize();
    TPoint at(0, 0);
    bool triangle = true;
    if (FSizeGripPosition == sgpTopRight) {
      at = TPoint(cw - gw, 0);
      T = FVertScrollBar->ActualSize();
      // Next to a visible vertical bar the grip is a full rectangle; without one it is cut to a
      // triangle and covers less of the cells.
      triangle = !vShow;
    } else if (FSizeGripPosition == sgpBottomLeft) {
      at = TPoint(0, ch - gh);
      L = FVertScrollBar->ActualSize();
      triangle = !hShow;
      if (rtl && ((hShow && vShow) || FSizeGripAlwaysShow)) {
        CW = FVertScrollBar->ActualSize();
        CH = FHorzScrollBar->ActualScrollBarBoxSize();
      }
    }
    FExtraSizeGripControl->SetBounds(at.X, at.Y, gw, gh);
    FExtraSizeGripControl->SetTriangleWindow(triangle);
    FExtraSizeGripControl->GripActiveStatus = gasAlwaysEh;
    FExtraSizeGripControl->SetPosition(rtl ? MirrorSizeGripPositionEh(FSizeGripPosition) : FSizeGripPosition);
    FExtraSizeGripControl->SetVisible(true);
  }
  if (!rtl) {
    FVertScrollBarPanelControl->SetBounds(cw - V, T, V, ch - CH - T);
    FHorzScrollBarPanelControl->SetBounds(L, ch - H, cw - CW - T, H);
    FCornerScrollBarPanelControl->SetBounds(cw - CW, ch - CH, CW, CH);
  } else {
    FVertScrollBarPanelControl->SetBounds(0, 0, V, ch - CH - T);
    FHorzScrollBarPanelControl->SetBounds(V, ch - H, cw - V, H);
    FCornerScrollBarPanelControl->SetBounds(0, ch - CH, CW, CH);
  }
  FHorzScrollBarPanelControl->SetVisible(true);
  FVertScrollBarPanelControl->SetVisible(true);
  FCornerScrollBarPanelControl->SetVisible(true);
  FHorzScrollBarPanelControl->SetKeepMaxSizeInDefault(FHorzScrollBar->IsKeepMaxSizeInDefault());
  FVertScrollBarPanelControl->SetKeepMaxSizeInDefault(FVertScrollBar->IsKeepMaxSizeInDefault());
  FCornerScrollBarPanelControl->SetTriangleWindow(!hShow && !vShow && FSizeGripAlwaysShow);
  if (hShow != FHorzScrollBarIsShowing || vShow != FVertScrollBarIsShowing) {
    // Both flags are stored before the notification, so a nested call made from there would not
    // see the same change again.
    FHorzScrollBarIsShowing = hShow;
    FVertScrollBarIsShowing = vShow;
    ScrollBarShowingChanged();
  }
}

// Clicking a bar moves the focus to the grid, except in the designer. The result is always true,
// which lets the click go on to the scroll bar.
bool TCustomGridEh::ScrollBarPanelMouseDown() {
  if (CanFocus() && !ComponentState().Contains(csDesigning)) SetFocus();
  return true;
}

TGridScrollBarEh* TCustomGridEh::CreateScrollBar(Integer Kind) {
  return new TGridScrollBarEh(this, Kind == 0 ? sbHorizontal : sbVertical);
}

TGridScrollBarPanelControlEh* TCustomGridEh::CreateHorzScrollBarPanel() {
  return new TGridScrollBarPanelControlEh(this, sbHorizontal);
}

TGridScrollBarPanelControlEh* TCustomGridEh::CreateVertScrollBarPanel() {
  return new TGridScrollBarPanelControlEh(this, sbVertical);
}

TSizeGripPanelEh* TCustomGridEh::CreateCornerScrollBarPanelControl() { return new TSizeGripPanelEh(this); }

// ---- TGridScrollBarEh ------------------------------------------------------------------------------------------
TGridScrollBarEh::TGridScrollBarEh(TCustomGridEh* AGrid, TScrollBarKind AKind) : FGrid(AGrid), FKind(AKind) {}

void TGridScrollBarEh::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TGridScrollBarEh*>(Source)) {
    FTracking = s->FTracking;
    return;
  }
  TPersistent::Assign(Source);
}

void TGridScrollBarEh::SetSize(Integer Value) {
  if (Value == FSize) return;
  FSize = Value;
  if (FGrid) FGrid->ScrollBarSizeChanged(this);
}

void TGridScrollBarEh::SetSmoothStep(bool Value) {
  if (Value == FSmoothStep) return;
  FSmoothStep = Value;
  SmoothStepChanged();
}

void TGridScrollBarEh::SetVisibleMode(TScrollBarVisibleModeEh Value) {
  if (Value == FVisibleMode) return;
  FVisibleMode = Value;
  if (FGrid) FGrid->UpdateBoundaries();
}

bool TGridScrollBarEh::CheckScrollBarShowing() {
  if (FVisibleMode == sbAlwaysShowEh) return true;
  if (FVisibleMode == sbNeverShowEh || !FGrid) return false;
  Integer pos = 0, mn = 0, mx = 0, page = 0;
  if (FKind == sbHorizontal)
    FGrid->CalcHorzScrollBarParams(pos, mn, mx, page);
  else
    FGrid->CalcVertScrollBarParams(pos, mn, mx, page);
  // A bar is needed only when the data exceeds the page. A length of 1000 gives a maximum of 999:
  // with a page of 1000 the bar is hidden, with a page of 999 it shows. SetParams disables the bar
  // by the opposite test.
  return mx > mn && mx - mn >= page;
}

void TGridScrollBarEh::Changed() {
  if (FGrid) FGrid->UpdateScrollBars();
}

// A size of 0 or less means that none was set, and the grid's default applies.
Integer TGridScrollBarEh::ActualSize() { return FSize > 0 ? FSize : (FGrid ? FGrid->ScrollBarSize() : 0); }

// Thickness of the bar itself, which can be smaller than its panel: with the limit on, it does not
// exceed the system's size even when ActualSize is larger.
Integer TGridScrollBarEh::ActualScrollBarBoxSize() {
  const Integer s = ActualSize();
  const Integer sys = GetSystemMetrics(SM_CYHSCROLL);
  return IsKeepMaxSizeInDefault() && sys < s ? sys : s;
}

// Reads the values back from the control and checks neither the grid nor its panel, so both must
// exist; UpdateScrollBars tests the panels before it calls.
void TGridScrollBarEh::GetScrollBarParams(Integer& APosition, Integer& AMin, Integer& AMax, Integer& APageSize) {
  TGridScrollBarPanelControlEh* p =
      FKind == sbHorizontal ? FGrid->HorzScrollBarPanelControl() : FGrid->VertScrollBarPanelControl();
  TScrollBar* b = p->ScrollBar();
  APosition = b->Position();
  AMin = b->Min();
  AMax = b->Max();
  APageSize = b->PageSize();
}

void TGridScrollBarEh::SetScrollBarParams(Integer APosition, Integer AMin, Integer AMax, Integer APageSize) {
  TGridScrollBarPanelControlEh* p =
      FKind == sbHorizontal ? FGrid->HorzScrollBarPanelControl() : FGrid->VertScrollBarPanelControl();
  p->SetParams(APosition, AMin, AMax, APageSize);
}

// ---- TControlScrollBarEh / TGridScrollBarPanelControlEh ----------------------------------------------------------------
void TControlScrollBarEh::WndProc(TMessage& Message) {
  auto* panel = dynamic_cast<TGridScrollBarPanelControlEh*>(Parent());
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The panel is asked first, which gives the grid a chance to take the focus. If it refuses,
      // the click never reaches the scroll bar.
      if (panel && !panel->ScrollBarMouseDown(this)) return;
      break;
    case WM_MOUSEACTIVATE:
      // Clicking the bar must not activate its window.
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_CANCELMODE:
      // Disabling a window makes Windows send WM_CANCELMODE. SetParams raises the flag around that
      // step, so the message is swallowed here.
      if (panel && panel->IgnoreCancelMode()) return;
      break;
    case CM_DESIGNHITTEST:
      // Lets the bar receive mouse input in the designer too, so the grid can be scrolled there.
      Message.Result = 1;
      return;
    default:
      break;
  }
  TScrollBar::WndProc(Message);
}

TGridScrollBarPanelControlEh::TGridScrollBarPanelControlEh(TComponent* AOwner, TScrollBarKind AKind)
    : TCustomPanel(AOwner), FKind(AKind) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls, csSetCaption});
  // The panel is both owner and parent of the bar, so the bar is freed together with it.
  FScrollBar = new TControlScrollBarEh(this);
  FScrollBar->SetParent(this);
  FScrollBar->SetKind(AKind);
  FScrollBar->OnScroll = [this](TObject* Sender, TScrollCode Code, Integer& Pos) { ScrollBarScroll(Sender, Code, Pos); };
  FScrollBar->SetCtl3D(false);
  FScrollBar->SetParentCtl3D(false);
  FScrollBar->SetTabStop(false);
  FScrollBar->SetDoubleBuffered(false);
  FScrollBar->SetParentDoubleBuffered(false);
  SetParentBackground(false);
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
  SetShowCaption(false);
}

// Hands a new range to the scroll bar in an order it accepts at every step. The bar is enabled
// first and disabled again at the end if there is nothing to scroll.
void TGridScrollBarPanelControlEh::SetParams(Integer APosition, Integer AMin, Integer AMax, Integer APageSize) {
  FScrollBar->SetEnabled(true);
  // Keeps the range from being inverted; the clamp calls below require a lower bound that does not
  // exceed the upper one.
  if (AMax < AMin) AMax = AMin;
  // The old page may not fit the new range. With a page of 200 and a new range of 0 to 99, it is
  // dropped to 0 before the range changes, and the right page follows afterwards.
  if (Int64(AMax) - AMin + 1 < FScrollBar->PageSize()) FScrollBar->SetPageSize(0);
  FScrollBar->SetParams(std::clamp(APosition, AMin, AMax), AMin, AMax);
  // The bar refuses a page larger than its range; it is disabled then anyway.
  FScrollBar->SetPageSize(Integer(std::clamp<Int64>(APageSize, 0, Int64(AMax) - AMin + 1)));
  FScrollBar->SetLargeChange(std::max(APageSize, 1));
  if (AMin >= AMax || AMax - AMin < APageSize) {
    FIgnoreCancelMode = true;
    auto Restore = ScopeGuard([&] { FIgnoreCancelMode = false; });
    FScrollBar->SetEnabled(false);
  }
}

void TGridScrollBarPanelControlEh::ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos) {
  (void)Sender;
  // The owner must be the grid; under any other owner scroll events are ignored.
  auto* grid = dynamic_cast<TCustomGridEh*>(Owner());
  if (!grid) return;
  if (FKind == sbHorizontal && grid->UseRightToLeftAlignment()) ScrollPos = FScrollBar->Max() - ScrollPos;
  // The scroll code is passed on as a plain number and compared with the SB_ constants, so the
  // values of both sets have to match.
  grid->ScrollBarMessage(FKind == sbHorizontal ? 0 : 1, Integer(ScrollCode), ScrollPos, true);
  // The grid may have limited or rounded the request and already updated the bar. Returning the
  // bar's actual position keeps the thumb from jumping to the raw one.
  ScrollPos = FScrollBar->Position();
}

bool TGridScrollBarPanelControlEh::ScrollBarMouseDown(TScrollBar* AScrollBar) {
  (void)AScrollBar;
  auto* grid = dynamic_cast<TCustomGridEh*>(Owner());
  return grid ? grid->ScrollBarPanelMouseDown() : true;
}

void TGridScrollBarPanelControlEh::SetKeepMaxSizeInDefault(bool Value) {
  if (Value == FKeepMaxSizeInDefault) return;
  FKeepMaxSizeInDefault = Value;
  Realign();
}

Integer TGridScrollBarPanelControlEh::MaxSizeForExtraPanel() { return Width() - 2 * GetSystemMetrics(SM_CYHSCROLL); }

void TGridScrollBarPanelControlEh::Invalidate() {
  TCustomPanel::Invalidate();
  for (Integer i = 0; i < ControlCount(); ++i) Controls(i)->Invalidate();
}

void TGridScrollBarPanelControlEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // The layout subtracts bar sizes from the client size, which can go below zero in a tiny grid: a
  // height of 10 less a corner of 17 gives -7, which becomes 0 here.
  TCustomPanel::SetBounds(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
}

void TGridScrollBarPanelControlEh::Resize() {
  TCustomPanel::Resize();
  auto* grid = dynamic_cast<TCustomGridEh*>(Owner());
  if (!grid || !FScrollBar) return;
  if (FKind == sbVertical) {
    // The bar may be thinner than its panel. It then stays at the outer edge, right for the
    // vertical one and bottom for the horizontal one, and the spare room lies towards the cells.
    const Integer w = grid->VertScrollBar()->ActualScrollBarBoxSize();
    FScrollBar->SetBounds(Width() - w, 0, w, Height());
  } else {
    const Integer h = grid->HorzScrollBar()->ActualScrollBarBoxSize();
    FScrollBar->SetBounds(0, Height() - h, Width(), h);
  }
}

// ---- TSizeGripPanelEh -------------------------------------------------------------------------------------------
TSizeGripPanelEh::TSizeGripPanelEh(TComponent* AOwner) : TCustomPanel(AOwner) {
  SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls});
  FPosition = sgpBottomRight;
  // A position of -1 means that no sizing is under way; MouseDown replaces it and MouseUp sets it
  // again.
  FMouseMousePos = TPoint(-1, -1);
  SetParentBackground(false);
  SetBevelOuter(bvNone);
  SetShowCaption(false);
}

void TSizeGripPanelEh::SetTriangleWindow(bool Value) {
  if (Value == FTriangleWindow) return;
  FTriangleWindow = Value;
  UpdateWindowRegion();
}

void TSizeGripPanelEh::SetPosition(TSizeGripPosition Value) {
  if (Value == FPosition) return;
  FPosition = Value;
  UpdateWindowRegion();
  Invalidate();
}

bool TSizeGripPanelEh::IsGripActive() {
  switch (GripActiveStatus) {
    case gasNeverEh: return false;
    case gasAlwaysEh: return true;
    case gasAutoEh: return IsAtParentFormCorner();
  }
  return false;
}

// Finds the form the grip resizes. The result is null for a minimized or maximized form, which
// cannot be sized by dragging, and callers must expect that.
TCustomForm* TSizeGripPanelEh::GetSizingForm() {
  TCustomForm* form = GetParentForm(this);
  if (!form) return nullptr;
  if (form->HandleAllocated() && (IsIconic(form->Handle()) || form->WindowState() == wsMaximized)) return nullptr;
  return form;
}

bool TSizeGripPanelEh::IsAtParentFormCorner() {
  TCustomForm* form = GetSizingForm();
  if (!form) return false;
  if (form->BorderStyle() != bsSizeable && form->BorderStyle() != bsSizeToolWin) return false;
  const bool rtl = UseRightToLeftAlignment();
  const TPoint mine = ClientToScreen(TPoint(rtl ? 0 : Width(), Height()));
  const TPoint corner = form->ClientToScreen(TPoint(rtl ? 0 : form->ClientWidth(), form->ClientHeight()));
  // The corners are compared in screen coordinates with a tolerance of up to 3 pixels, so a small
  // margin around the grid does not switch the automatic grip off.
  return std::abs(mine.X - corner.X) < 4 && std::abs(mine.Y - corner.Y) < 4;
}

void TSizeGripPanelEh::UpdateCursor() {
  if (IsGripActive())
    SetCursor(FPosition == sgpTopLeft || FPosition == sgpBottomRight ? crSizeNWSE : crSizeNESW);
  else
    SetCursor(crDefault);
}

void TSizeGripPanelEh::UpdateWindowRegion() {
  if (!HandleAllocated()) return;
  const Integer w = Width(), h = Height();
  HRGN rgn = nullptr;
  if (FTriangleWindow) {
    rgn = SizeGripTriangleRgnEh(FPosition, w, h);
  }
  // A null region restores the full rectangle. Once the call succeeds the system owns the region,
  // so it must not be deleted here.
  SetWindowRgn(Handle(), rgn, true);
  UpdateCursor();
}

void TSizeGripPanelEh::CreateWnd() {
  TCustomPanel::CreateWnd();
  // The region belongs to the window handle, so it has to be set again whenever the handle is
  // created. Earlier changes found no handle and returned at once.
  UpdateWindowRegion();
  Invalidate();
}

void TSizeGripPanelEh::Resize() {
  TCustomPanel::Resize();
  UpdateWindowRegion();
  // Updating the region already sets the cursor, but only when a handle exists; this call covers a
  // resize before that.
  UpdateCursor();
}

void TSizeGripPanelEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomPanel::SetBounds(ALeft, ATop, std::max(AWidth, 0), std::max(AHeight, 0));
}

void TSizeGripPanelEh::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
  c->FillRect(ClientRect());
  if (!IsGripActive()) return;
  if (ThemesEnabledEh()) {
    // Indexed directly by FPosition, so the entries must stay in the order of the
    // TSizeGripPosition values.
    static const TThemedScrollBar elements[] = {tsSizeBoxTopLeftAlign, tsSizeBoxTopRightAlign, tsSizeBoxRightAlign,
                                                tsSizeBoxLeftAlign};
    StyleServices()->DrawElement(c, TCustomStyleServices::GetElementDetails(elements[FPosition]), ClientRect());
    return;
  }
  // The classic glyph only knows the two bottom corners; a top grip is the bottom one turned upside down.
  const UINT Kind =
      FPosition == sgpTopLeft || FPosition == sgpBottomLeft ? DFCS_SCROLLSIZEGRIPRIGHT : DFCS_SCROLLSIZEGRIP;
  TRect R = ClientRect();
  if (FPosition == sgpBottomLeft || FPosition == sgpBottomRight) {
    DrawFrameControl(c, &R, DFC_SCROLL, Kind);
    return;
  }
  TBitmap Buffer;
  Buffer.SetSize(R.Width(), R.Height());
  Buffer.Canvas()->Brush()->SetColor(Color());
  Buffer.Canvas()->FillRect(R);
  DrawFrameControl(Buffer.Canvas(), &R, DFC_SCROLL, Kind);
  const Integer W = ClientWidth(), H = ClientHeight();
  // Maps y to height minus y, so copying the buffer turns the picture upside down. The map mode
  // comes first because the extents have no effect in text mode.
  SetMapMode(c, MM_ANISOTROPIC);
  SetWindowOrgEx(c, 0, H, nullptr);
  SetWindowExtEx(c, W, -H, nullptr);
  SetViewportExtEx(c, W, H, nullptr);
  auto Unflip = ScopeGuard([&] {
    SetWindowOrgEx(c, 0, 0, nullptr);
    SetWindowExtEx(c, W, H, nullptr);
    SetViewportExtEx(c, W, H, nullptr);
    SetMapMode(c, MM_TEXT);
  });
  BitBlt(c, 0, 0, W, H, Buffer.Canvas(), 0, 0, SRCCOPY);
}

void TSizeGripPanelEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  TCustomForm* form = GetSizingForm();
  // The framework captures the mouse for the left button after this handler.
  if ((MouseCapture() || Button == mbLeft) && IsGripActive() && form) {
    // Size, place and mouse position at the start of the drag. MouseMove derives each new
    // rectangle from these, so rounding or skipped moves do not add up.
    FInitFormSize = TPoint(form->Width(), form->Height());
    FInitFormPos = TPoint(form->Left(), form->Top());
    FMouseMousePos = ClientToScreen(TPoint(X, Y));
  }
}

void TSizeGripPanelEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  if (!MouseCapture() || FMouseMousePos.X == -1) return;
  // Screen coordinates are needed because the panel moves with the form while it is being resized;
  // client coordinates would shift under the mouse.
  const TPoint p = ClientToScreen(TPoint(X, Y));
  if (p == FMouseMousePos) return;
  TCustomForm* form = GetSizingForm();
  if (!form) return;
  const Integer dx = p.X - FMouseMousePos.X, dy = p.Y - FMouseMousePos.Y;
  const Integer w0 = FInitFormSize.X, h0 = FInitFormSize.Y, l0 = FInitFormPos.X, t0 = FInitFormPos.Y;
  Integer w = w0, h = h0, l = l0, t = t0;
  switch (FPosition) {
    // The corner opposite the grip stays put. Dragging the top left 10 pixels to the right makes
    // the form 10 narrower and moves its left edge by 10, so the right edge does not move.
    case sgpTopLeft: w = w0 - dx; h = h0 - dy; l = l0 + w0 - w; t = t0 + h0 - h; break;
    case sgpTopRight: w = w0 + dx; h = h0 - dy; t = t0 + h0 - h; break;
    case sgpBottomRight: w = w0 + dx; h = h0 + dy; break;
    case sgpBottomLeft: w = w0 - dx; h = h0 + dy; l = l0 + w0 - w; break;
  }
  form->SetBounds(l, t, w, h);
  form->Repaint();
}

void TSizeGripPanelEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomPanel::MouseUp(Button, Shift, X, Y);
  FMouseMousePos = TPoint(-1, -1);
}
