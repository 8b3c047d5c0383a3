// The size grip of drop-down windows: resizes its host while dragged, inside the monitor's work area.
#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "grid/base/ToolCtrlsEhSizeGrip.h"

IMPLEMENT_CLASS(TSizeGripEh, TCustomControlEh)

TSizeGripPosition MirrorSizeGripPositionEh(TSizeGripPosition Position) {
  switch (Position) {
    case sgpTopLeft: return sgpTopRight;
    case sgpTopRight: return sgpTopLeft;
    case sgpBottomRight: return sgpBottomLeft;
    case sgpBottomLeft: return sgpBottomRight;
  }
  return Position;
}

HRGN SizeGripTriangleRgnEh(TSizeGripPosition Position, Integer Width, Integer Height) {
  const Integer w = Width, h = Height;
  TPoint pts[3];
  switch (Position) {
    case sgpBottomRight: pts[0] = TPoint(0, h); pts[1] = TPoint(w, h); pts[2] = TPoint(w, 0); break;
    case sgpBottomLeft: pts[0] = TPoint(w, h); pts[1] = TPoint(0, h); pts[2] = TPoint(0, 0); break;
    case sgpTopLeft: pts[0] = TPoint(w - 1, 0); pts[1] = TPoint(0, 0); pts[2] = TPoint(0, h - 1); break;
    case sgpTopRight: pts[0] = TPoint(w, h - 1); pts[1] = TPoint(w, 0); pts[2] = TPoint(1, 0); break;
  }
  return CreatePolygonRgn(pts, 3, WINDING);
}

namespace {
const TCursor GripCursors[] = {crSizeNWSE, crSizeNESW, crSizeNWSE, crSizeNESW};
}

TSizeGripEh::TSizeGripEh(TComponent* AOwner) : TCustomControlEh(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csCaptureMouse, csReplicatable, csParentBackground});
  SetBounds(Left(), Top(), GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYHSCROLL));
  SetColor(clBtnFace);
  SetCursor(crSizeNWSE);
  FTriangleWindow = true;
  FPosition = sgpBottomRight;
}

TWinControl* TSizeGripEh::HostControl() const { return FHostControl ? FHostControl : Parent(); }

void TSizeGripEh::CreateHandle() {
  if (FHostControl && FHostControl != Parent()) SetParent(FHostControl);
  TCustomControlEh::CreateHandle();
}

void TSizeGripEh::CreateWnd() {
  TCustomControlEh::CreateWnd();
  UpdateWindowRegion();
}

void TSizeGripEh::SetPosition(TSizeGripPosition Value) {
  if (Value == FPosition) return;
  FPosition = Value;
  if (HandleAllocated()) {
    RecreateWndEh(this);
    HandleNeeded();
  }
}

void TSizeGripEh::SetTriangleWindow(bool Value) {
  if (Value == FTriangleWindow) return;
  FTriangleWindow = Value;
  UpdateWindowRegion();
}

bool TSizeGripEh::Visible() const {
  if (FHandle) return IsWindowVisible(FHandle);
  return TCustomControlEh::Visible();
}

void TSizeGripEh::SetVisible(bool Value) {
  TCustomControlEh::SetVisible(Value);
  if (HandleAllocated()) ShowWindow(Handle(), Value ? SW_SHOW : SW_HIDE);
}

void TSizeGripEh::ChangePosition(TSizeGripChangePosition NewPosition) {
  TSizeGripPosition p = FPosition;
  switch (NewPosition) {
    case sgcpToLeft:
      if (p == sgpTopRight) p = sgpTopLeft;
      if (p == sgpBottomRight) p = sgpBottomLeft;
      break;
    case sgcpToRight:
      if (p == sgpTopLeft) p = sgpTopRight;
      if (p == sgpBottomLeft) p = sgpBottomRight;
      break;
    case sgcpToTop:
      if (p == sgpBottomRight) p = sgpTopRight;
      if (p == sgpBottomLeft) p = sgpTopLeft;
      break;
    case sgcpToBottom:
      if (p == sgpTopRight) p = sgpBottomRight;
      if (p == sgpTopLeft) p = sgpBottomLeft;
      break;
  }
  SetPosition(p);
}

void TSizeGripEh::UpdatePosition() {
  if (!HandleAllocated() || !HostControl()) return;
  FInternalMove = true;
  const TRect r = GetControlClientRectEh(HostControl());
  TPoint at;
  switch (FPosition) {
    case sgpTopLeft: at = TPoint(r.Left, r.Top); break;
    case sgpTopRight: at = TPoint(r.Right - Width(), r.Top); break;
    case sgpBottomRight: at = TPoint(r.Right - Width(), r.Bottom - Height()); break;
    case sgpBottomLeft: at = TPoint(r.Left, r.Bottom - Height()); break;
  }
  SetBounds(at.X, at.Y, Width(), Height());
  FInternalMove = false;
}

void TSizeGripEh::UpdateWindowRegion() {
  if (!HandleAllocated()) return;
  const Integer w = Width(), h = Height();
  HRGN rgn = nullptr;
  if (FTriangleWindow) {
    rgn = SizeGripTriangleRgnEh(FPosition, w, h);
  }
  SetWindowRgn(Handle(), rgn, true);
  UpdatePosition();
  SetCursor(GripCursors[FPosition]);
}

void TSizeGripEh::Paint() {
  TCanvas* c = Canvas();
  if (ThemesEnabledEh() && !TStyleManager::IsCustomStyleActive()) {
    static const TThemedScrollBar elements[] = {tsSizeBoxTopLeftAlign, tsSizeBoxTopRightAlign, tsSizeBoxRightAlign,
                                                tsSizeBoxLeftAlign};
    StyleServices()->DrawElement(c, TCustomStyleServices::GetElementDetails(elements[FPosition]),
                                 TRect(0, 0, Width(), Height()));
    return;
  }
  TColor hi = clBtnHighlight, sh = clBtnShadow, face = clBtnFace;
  if (TStyleManager::IsCustomStyleActive()) {
    TColor v = clNone;
    if (StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tsSizeBoxRightAlign), ecFillColor,
                                         v) &&
        v != clNone)
      face = v;
    if (StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tsSizeBoxRightAlign),
                                         ecEdgeHighlightColor, v) &&
        v != clNone)
      hi = v;
    if (StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tsSizeBoxRightAlign),
                                         ecEdgeShadowColor, v) &&
        v != clNone)
      sh = v;
  }
  c->Brush()->SetColor(face);
  c->FillRect(TRect(0, 0, Width(), Height()));
  const Integer w = Width();
  TPoint p1, p2;
  switch (FPosition) {
    case sgpBottomRight: p1 = TPoint(0, w); p2 = TPoint(w, 0); break;
    case sgpBottomLeft: p1 = TPoint(0, 1); p2 = TPoint(w - 1, w); break;
    case sgpTopRight: p1 = TPoint(w, w - 1); p2 = TPoint(0, -1); break;
    case sgpTopLeft: p1 = TPoint(w - 1, -1); p2 = TPoint(-1, w - 1); break;
  }
  auto shift = [&] {
    switch (FPosition) {
      case sgpBottomRight: p1.X += 1; p2.Y += 1; break;
      case sgpBottomLeft: p2.X -= 1; p1.Y += 1; break;
      case sgpTopRight: p2.X += 1; p1.Y -= 1; break;
      case sgpTopLeft: p1.X -= 1; p2.Y -= 1; break;
    }
  };
  for (Integer col = 1; col < w; col += 4) {
    for (TColor color : {hi, sh, sh, face}) {
      c->Pen()->SetColor(color);
      c->MoveTo(p1.X, p1.Y);
      c->LineTo(p2.X, p2.Y);
      shift();
    }
  }
}

void TSizeGripEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControlEh::MouseDown(Button, Shift, X, Y);
  FInitScreenMousePos = ClientToScreen(TPoint(X, Y));
  if (TWinControl* h = HostControl()) FParentRect = TRect(h->ClientWidth(), h->ClientHeight(), h->Width(), h->Height());
}

void TSizeGripEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControlEh::MouseMove(Shift, X, Y);
  TWinControl* host = HostControl();
  if (!host || !Shift.Contains(ssLeft) || !MouseCapture() || FInternalMove) return;
  const TPoint s = ClientToScreen(TPoint(X, Y));
  if (s == FOldMouseMovePos) return;
  const Integer oldCW = host->ClientWidth(), oldCH = host->ClientHeight();
  const TPoint origin = host->ClientToScreen(TPoint(0, 0));
  TRect wa = Screen ? Screen->WorkAreaRect() : TRect(0, 0, 1 << 20, 1 << 20);
  if (Screen) {
    if (TMonitor* m = Screen->MonitorFromRect(TRect(origin.X, origin.Y, origin.X + host->Width(),
                                                    origin.Y + host->Height())))
      wa = m->WorkareaRect();
  }
  if (FPosition == sgpTopRight || FPosition == sgpBottomRight) {
    Integer newCW = FParentRect.Left + (s.X - FInitScreenMousePos.X);
    const Integer right = host->ClientToScreen(TPoint(newCW + host->Width() - host->ClientWidth(), 0)).X;
    if (right > wa.Right) newCW -= right - wa.Right;
    host->SetClientWidth(newCW);
  } else {
    const Integer oldW = host->Width();
    Integer newW = FParentRect.Right + (FInitScreenMousePos.X - s.X);
    const Integer screenLeft = host->ClientToScreen(TPoint(0, 0)).X - (host->ClientOrigin().X - host->Left());
    const Integer newLeft = screenLeft + oldW - newW;
    if (newLeft < wa.Left) newW -= wa.Left - newLeft;
    host->SetBounds(host->Left() + oldW - newW, host->Top(), newW, host->Height());
  }
  if (FPosition == sgpBottomLeft || FPosition == sgpBottomRight) {
    Integer newCH = FParentRect.Top + (s.Y - FInitScreenMousePos.Y);
    const Integer bottom = host->ClientToScreen(TPoint(0, newCH + host->Height() - host->ClientHeight())).Y;
    if (bottom > wa.Bottom) newCH -= bottom - wa.Bottom;
    host->SetClientHeight(newCH);
  } else {
    const Integer oldH = host->Height();
    Integer newH = FParentRect.Bottom + (FInitScreenMousePos.Y - s.Y);
    const Integer screenTop = host->ClientToScreen(TPoint(0, 0)).Y - (host->ClientOrigin().Y - host->Top());
    const Integer newTop = screenTop + oldH - newH;
    if (newTop < wa.Top) newH -= wa.Top - newTop;
    host->SetBounds(host->Left(), host->Top() + oldH - newH, host->Width(), newH);
  }
  FOldMouseMovePos = s;
  if (host->ClientWidth() != oldCW || host->ClientHeight() != oldCH) ParentResized();
  UpdatePosition();
}

void TSizeGripEh::ParentResized() {
  if (OnParentResized) OnParentResized(this);
}
