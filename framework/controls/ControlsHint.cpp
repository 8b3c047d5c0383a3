// THintWindow: the hint's tool window.
#include <QWidget>

#include "framework/controls/Controls.h"
#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"

using namespace controls_detail;

// Implements the popup window that shows hint text without taking the focus. CalcHintRect measures
// the text, ActivateHint takes such a rectangle, fits it to the desktop and shows the window, and
// Paint draws the caption inside the one-pixel frame that NCPaint draws. Measuring and painting
// share the canvas font set in the constructor.
IMPLEMENT_CLASS(THintWindow, TCustomControl)

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  FVisible = false;
  FColor = Application ? Application->HintColor() : clInfoBk;
  FParentColor = false;
  FParentFont = false;
  if (Screen) Font()->Assign(Screen->HintFont());
  Canvas()->Font()->Assign(Font());
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Replaces the inherited style, which drops WS_CHILD, so CreateWnd accepts the window without a
  // parent.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
  Params.WndParent = nullptr;
  Params.WindowClass.style |= CS_SAVEBITS | CS_DROPSHADOW;
}

TRect THintWindow::GetNonClientInsets() const { return TRect(1, 1, 1, 1); }

void THintWindow::NCPaint(TCanvas* ACanvas) {
  TRect r(0, 0, Width(), Height());
  DrawEdge(ACanvas, &r, BDR_RAISEDOUTER, BF_RECT | BF_MONO);
}

void THintWindow::PaintNonClient(TCanvas* ACanvas) { NCPaint(ACanvas); }

void THintWindow::Paint() {
  TRect r = ClientRect();
  r.Left += 2;
  r.Top += 2;
  Canvas()->Font()->SetColor(Screen ? Screen->HintFont()->Color() : clInfoText);
  Canvas()->Brush()->SetStyle(bsClear);
  DrawText(Canvas(), Caption(), -1, &r, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK | DrawTextBiDiModeFlagsReadingOnly());
}

TRect THintWindow::CalcHintRect(Integer MaxWidth, const String& AHint, void*) {
  TRect r(0, 0, MaxWidth, 0);
  DrawText(Canvas(), AHint, -1, &r,
           DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DrawTextBiDiModeFlagsReadingOnly());
  // Room for Paint's offset of 2 and the frame: text measured as 100 by 13 gives a rectangle of
  // 106 by 15.
  r.Right += 6;
  r.Bottom += 2;
  return r;
}

void THintWindow::ActivateHint(const TRect& Rect, const String& AHint) {
  SetCaption(AHint);
  TRect r = Rect;
  r.Bottom += 4;
  const Integer w = r.Width(), h = r.Height();
  if (Screen) {
    const TRect d = Screen->DesktopRect();
    // Right and bottom are corrected before left and top, so a hint larger than the desktop keeps
    // its top left corner visible. With a right edge of 1920, a hint 200 wide at 1800 moves to
    // 1720.
    if (r.Top + h > d.Bottom) r.Top = d.Bottom - h;
    if (r.Left + w > d.Right) r.Left = d.Right - w;
    if (r.Left < d.Left) r.Left = d.Left;
    if (r.Top < d.Top) r.Top = d.Top;
  }
  SetBounds(r.Left, r.Top, w, h);
  HandleNeeded();
  SetWindowPos(Handle(), HWND_TOPMOST, r.Left, r.Top, w, h, SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ActivateHintData(const TRect& Rect, const String& AHint, void*) { ActivateHint(Rect, AHint); }

bool THintWindow::IsHintMsg(TMsg& Msg) {
  return (Msg.message >= WM_KEYFIRST && Msg.message <= WM_KEYLAST) || Msg.message == CM_ACTIVATE ||
         Msg.message == CM_DEACTIVATE || Msg.message == CM_APPKEYDOWN || Msg.message == CM_APPSYSCOMMAND ||
         Msg.message == WM_COMMAND || (Msg.message > WM_MOUSEMOVE && Msg.message <= WM_MOUSELAST) ||
         Msg.message == WM_NCMOUSEMOVE;
}

void THintWindow::ReleaseHandle() { DestroyHandle(); }
