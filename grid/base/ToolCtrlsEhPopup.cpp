// Drop-down placement within the monitor's work area, the non-activating popup form, the library's hint
// window and the small input helpers.
#include <algorithm>
#include <cstdlib>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/ToolCtrlsEh.h"

// Positions drop-downs next to a host rectangle, shows popup forms without activating them, paints
// hints and answers small input questions. GetDropDownControlPosEh converts a control to screen
// coordinates and leaves the fitting to AdjustRectToMonitorWorkAreaEh, which may shrink the
// drop-down and tells it the chosen sides by message. The pending-click functions first peek at
// the queue and remove a click only after its point has been matched to the control.
// TPopupInactiveFormEh leaves activation where it was and can pass key presses on to a master
// control.
IMPLEMENT_CLASS(TPopupInactiveFormEh, TForm)
IMPLEMENT_CLASS(THintWindowEh, THintWindow)

void ControlScreenRectEh(TControl* Control, TRect& Rect) {
  const TPoint P = Control->ClientToScreen(TPoint(0, 0));
  Rect = TRect(P.X, P.Y, P.X + Control->Width(), P.Y + Control->Height());
}

// Left and Top are relative to the parent. For a control without one they are taken as screen
// coordinates.
void GetDropDownControlPosEh(TControl* Control, TWinControl* DropDownControl, Integer Align, TPoint& Pos) {
  TPoint P(Control->Left(), Control->Top());
  if (Control->Parent()) P = Control->Parent()->ClientToScreen(P);
  const TRect Host(P.X, P.Y, P.X + Control->Width(), P.Y + Control->Height());
  AdjustRectToMonitorWorkAreaEh(Host, DropDownControl, Align, Pos);
}

void AdjustRectToMonitorWorkAreaEh(const TRect& HostRect, TWinControl* DropDownControl, Integer Align, TPoint& Pos) {
  const TRect W = Screen->MonitorFromRect(HostRect)->WorkareaRect();
  const Integer H = DropDownControl->Height();
  Integer Y;
  // Goes above if the drop-down fits only there, or if it fits on neither side and there is more
  // room above. With a work area from 0 to 1000 and a host from 600 to 620, a height of 700 fits
  // nowhere; 600 pixels above beat 380 below, so it is cut to 600 and Y becomes 0.
  const bool Above = (W.Bottom < HostRect.Bottom + H && HostRect.Top - H >= W.Top) ||
                     (HostRect.Top - H < W.Top && W.Bottom - HostRect.Bottom < HostRect.Top - W.Top);
  if (Above) {
    if (HostRect.Top - H < W.Top) DropDownControl->SetHeight(HostRect.Top - W.Top);
    // Height is read again because the line above may have reduced it.
    Y = HostRect.Top - DropDownControl->Height();
    // The side is announced in two messages: 2 for above or 3 for below here, and later 0 or 1 for
    // the right or left edge.
    DropDownControl->Perform(CM_DROPDOWNSIDEEH, 2, 0);
  } else {
    if (W.Bottom < HostRect.Bottom + H) DropDownControl->SetHeight(W.Bottom - HostRect.Bottom);
    Y = HostRect.Bottom;
    DropDownControl->Perform(CM_DROPDOWNSIDEEH, 3, 0);
  }
  // Align 1 matches the right edges, 2 centres, and other values match the left edges. For a host
  // 100 wide and a drop-down of 160, X moves left by 60 or 30.
  Integer X = HostRect.Left;
  if (Align == 1)
    X += HostRect.Width() - DropDownControl->Width();
  else if (Align == 2)
    X -= (DropDownControl->Width() - HostRect.Width()) / 2;
  // Limiting the width first ensures that the two border checks below can bring the whole
  // drop-down inside the work area.
  if (DropDownControl->Width() > W.Width()) DropDownControl->SetWidth(W.Width());
  Integer Edge;
  if (X + DropDownControl->Width() > W.Right) {
    X = W.Right - DropDownControl->Width();
    Edge = 0;
  } else if (X < W.Left) {
    X = W.Left;
    Edge = 1;
  } else {
    Edge = Align == 1 ? 0 : 1;
  }
  DropDownControl->Perform(CM_DROPDOWNSIDEEH, WPARAM(Edge), 0);
  Pos = TPoint(X, Y);
}

// ---- pending clicks --------------------------------------------------------------------------------------

namespace {
// The click waiting for Control's window (the control's own or its parent's), when there is one.
bool PeekClick(TControl* Control, TWinControl*& W, TMsg& Msg) {
  // A control without a window of its own receives its mouse messages through its parent's window.
  W = dynamic_cast<TWinControl*>(Control);
  if (!W) W = Control->Parent();
  if (!W || !W->HandleAllocated()) return false;
  if (!PeekMessage(&Msg, W->Handle(), WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_NOREMOVE)) return false;
  // The peeked message range also contains WM_LBUTTONUP, which is not a click to report.
  return Msg.message == WM_LBUTTONDOWN || Msg.message == WM_LBUTTONDBLCLK;
}

// Filters on the exact message kind that was peeked, so a button-up in the queue is not taken by
// mistake.
bool RemoveClick(TWinControl* W, const TMsg& Msg) {
  TMsg Removed;
  return PeekMessage(&Removed, W->Handle(), Msg.message, Msg.message, PM_REMOVE) != 0;
}
}  // namespace

bool RemovePendingMouseDownEh(TControl* Control) {
  TWinControl* W;
  TMsg Msg;
  if (!PeekClick(Control, W, Msg)) return false;
  const TPoint P = SmallPointToPointEh(LongInt(Msg.lParam));
  // A click that belongs to another control stays in the queue for normal handling.
  if (W->ControlAtPos(P, true) != Control) return false;
  return RemoveClick(W, Msg);
}

bool RemovePendingClickInClientEh(TControl* Control) {
  TWinControl* W;
  TMsg Msg;
  if (!PeekClick(Control, W, Msg)) return false;
  TPoint P = SmallPointToPointEh(LongInt(Msg.lParam));
  // The point is relative to the window. For a control drawn on its parent it is shifted: with
  // Left at 50, X 57 becomes 7.
  if (Control != W) {
    if (W->ControlAtPos(P, true) != Control) return false;
    P = TPoint(P.X - Control->Left(), P.Y - Control->Top());
  }
  if (!Control->ClientRect().Contains(P)) return false;
  return RemoveClick(W, Msg);
}

bool IsDoubleClickEh(const TPoint& PrevPoint, const TPoint& Point, Cardinal Elapsed) {
  return Elapsed <= GetDoubleClickTime() && std::abs(Point.X - PrevPoint.X) <= GetSystemMetrics(SM_CXDOUBLECLK) &&
         std::abs(Point.Y - PrevPoint.Y) <= GetSystemMetrics(SM_CYDOUBLECLK);
}

// Asks for the button's state at this moment, not as of the last processed message. A negative
// result means the top bit is set, which marks the button as held.
bool IsMouseButtonDownEh(TMouseButton Button) {
  switch (Button) {
    case mbLeft:
      return GetAsyncKeyState(VK_LBUTTON) < 0;
    case mbRight:
      return GetAsyncKeyState(VK_RBUTTON) < 0;
    case mbMiddle:
      return GetAsyncKeyState(VK_MBUTTON) < 0;
    default:
      return false;
  }
}

// GetKeyState reflects the keys as of the message being processed, so the result fits the event at
// hand even if a key has been released since.
TShiftState GetShiftStateEh() {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) S << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) S << ssAlt;
  return S;
}

// Follows component ownership, not window parentage, and goes depth first. It also descends into
// components that do not match ControlClass, since matching controls may be owned by them.
void BroadcastToComponentsEh(TComponent* Component, TClass ControlClass, UINT Msg, WPARAM WParam, LPARAM LParam) {
  for (Integer I = 0; I < Component->ComponentCount(); ++I) {
    TComponent* C = Component->Components(I);
    if (C->ClassType()->InheritsFrom(ControlClass))
      if (auto* Ctl = dynamic_cast<TControl*>(C)) Ctl->Perform(Msg, WParam, LParam);
    BroadcastToComponentsEh(C, ControlClass, Msg, WParam, LParam);
  }
}

// ---- TPopupInactiveFormEh --------------------------------------------------------------------------------

TPopupInactiveFormEh::TPopupInactiveFormEh(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsNone);
  SetPosition(poDesigned);
  SetFormStyle(fsStayOnTop);
}

void TPopupInactiveFormEh::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // Resizing must redraw the whole client area, because the edges drawn by Paint follow its
  // border.
  Params.WindowClass.style |= CS_VREDRAW | CS_HREDRAW;
  SetDropShadowClassStyleEh(this, Params, FDropShadow);
}

void TPopupInactiveFormEh::Show() {
  // Puts the window on screen without activation before the inherited SetVisible runs. SWP_NOSIZE
  // means that only the position is applied.
  SetWindowPos(Handle(), nullptr, Left(), Top(), Width(), Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE | SWP_NOZORDER);
  TForm::SetVisible(true);
}

void TPopupInactiveFormEh::SetVisible(bool Value) {
  // The window layer may set the visibility again while the form shows itself: that goes straight through.
  if (FChangingVisible || Value == Visible()) {
    TForm::SetVisible(Value);
    return;
  }
  FChangingVisible = true;
  // The guard lowers the flag even if showing throws; left raised, it would make later calls
  // bypass Show.
  auto Changed = ScopeGuard([this] { FChangingVisible = false; });
  if (Value)
    Show();
  else
    TForm::SetVisible(false);
}

void TPopupInactiveFormEh::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEACTIVATE) {
    // The click is still delivered, but the form is not activated, so focus stays with the editor.
    Message.Result = MA_NOACTIVATE;
    return;
  }
  // The master control gets the key first, and the form then processes it as well.
  if ((Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) && FMasterActionsControl &&
      FMasterActionsControl->HandleAllocated())
    SendMessage(FMasterActionsControl->Handle(), Message.Msg, Message.WParam, Message.LParam);
  TForm::WndProc(Message);
}

void TPopupInactiveFormEh::AdjustClientRect(TRect& Rect) {
  TForm::AdjustClientRect(Rect);
  // Keeps aligned children clear of the border where Paint draws its edges.
  InflateRect(Rect, -BorderWidth(), -BorderWidth());
}

void TPopupInactiveFormEh::Paint() {
  TForm::Paint();
  if (BorderWidth() == 0) return;
  TRect R = ClientRect();
  DrawEdge(Canvas()->Handle(), &R, BDR_RAISEDOUTER, BF_RECT);
  // The two edges are one pixel each, so the inner one is drawn one pixel further in.
  InflateRect(R, -1, -1);
  DrawEdge(Canvas()->Handle(), &R, BDR_RAISEDINNER, BF_RECT);
}

// ---- THintWindowEh ----------------------------------------------------------------------------------------

void THintWindowEh::Paint() {
  TRect R = ClientRect();
  R.Left += 2;
  R.Top += 2;
  Canvas()->Font()->Assign(Font());
  Canvas()->Brush()->SetStyle(bsClear);
  // DT_NOPREFIX shows an ampersand as it is and does not turn it into an underline.
  DrawText(Canvas()->Handle(), Caption(), -1, &R, DrawTextBiDiModeFlagsReadingOnly() | DT_NOPREFIX | DT_WORDBREAK);
}

void THintWindowEh::ActivateHintData(const TRect& Rect, const String& AHint, void* AData) {
  // AData must point to a TFont or be null; the cast does not check it. Paint later uses this
  // font.
  if (AData) Font()->Assign(static_cast<TFont*>(AData));
  THintWindow::ActivateHintData(Rect, AHint, AData);
}

TRect THintWindowEh::CalcHintRect(Integer MaxWidth, const String& AHint, void* AData) {
  // Measures with the same font that ActivateHintData sets, so that the calculated rectangle fits
  // the painted text.
  if (AData) Canvas()->Font()->Assign(static_cast<TFont*>(AData));
  Canvas()->Font()->SetColor(clWindowText);
  return THintWindow::CalcHintRect(MaxWidth, AHint, AData);
}
