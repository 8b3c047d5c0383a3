// The drop-down form base, its close button and its sizing bar.
#include "grid/base/DropDownFormEh.h"

#include <map>

#include "framework/controls/Messages.h"
#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"

// Shows a form as a borderless drop-down beside a control, with a close button, a sizing bar and
// two corner grips, and hands its result back to the caller. A blocking run pumps messages until a
// modal result or the loss of activation. A non-blocking run returns once the form is shown and
// reports through a callback when it closes. Both place the form first, and the side of the
// control it lands on decides where the grips and bar go. Flags shared with the window procedure
// tell which kind of run is on and keep a deactivation from closing the form at the wrong moment.
IMPLEMENT_CLASS(TDDFCloseButtonEh, TWinControl)
IMPLEMENT_CLASS(TDDFSizingBarEh, TCustomPanel)
IMPLEMENT_CLASS(TCustomDropDownFormEh, TForm)

namespace {
const bool DropDownFormEhRegistered = [] {
  RegisterClasses({TCustomDropDownFormEh::StaticClass()});
  return true;
}();

// One remembered form per class. The map is a local static, so it exists from its first use
// whatever the order of static initialisation. It does not own the forms; a form takes its own
// entries out when it is destroyed.
std::map<TClass, TCustomDropDownFormEh*>& GlobalRefs() {
  static std::map<TClass, TCustomDropDownFormEh*> Refs;
  return Refs;
}
}  // namespace

PUBLISHED_BEGIN(TCustomDropDownFormEh)
  P.Property("DropDownMode", &TCustomDropDownFormEh::DropDownMode, &TCustomDropDownFormEh::SetDropDownMode)
      .Default(true);
PUBLISHED_END

// ---- close button -------------------------------------------------------------------------------------------

TDDFCloseButtonEh::TDDFCloseButtonEh(TComponent* AOwner) : TWinControl(AOwner) {
  // The speed button fills this control and is owned by it, while its painting and click are
  // routed back to the methods below.
  FButtonControl = new TSpeedButtonEh(this);
  FButtonControl->SetParent(this);
  FButtonControl->SetAlign(alClient);
  FButtonControl->OnPaint = [this](TObject* S) { ButtonPaint(S); };
  FButtonControl->OnClick = [this](TObject* S) { ButtonClick(S); };
  if (ThemesEnabledEh())
    SetBounds(Left(), Top(), 17, 16);
  else
    SetBounds(Left(), Top(), GetSystemMetrics(SM_CYSMSIZE), GetSystemMetrics(SM_CYSMSIZE));
}

void TDDFCloseButtonEh::ButtonPaint(TObject* Sender) {
  auto* B = static_cast<TSpeedButtonEh*>(Sender);
  TCanvas* C = B->Canvas();
  const TRect R = B->ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  const bool Pressed = B->State() == bsDown;
  const bool Hot = B->MouseInControl();
  if (ThemesEnabledEh()) {
    // The style's small caption close button: a pushed, hot or plain face with a cross.
    StyleServices()->DrawElement(C->Handle(),
                                 TCustomStyleServices::GetElementDetails(Pressed ? tbPushButtonPressed
                                                                         : Hot   ? tbPushButtonHot
                                                                                 : tbPushButtonNormal),
                                 R);
    C->Pen()->SetColor(clBtnText);
    C->Pen()->SetWidth(1);
    // For a 17 by 16 button S is 16 / 2 - 2 = 6 and the centre is (8, 8). The first stroke then
    // runs from (5, 5) towards (12, 12); LineTo leaves out its end point, hence the extra 1. The
    // second pass repeats both strokes one pixel to the right to thicken the cross, and a pressed
    // button shifts it by one pixel both ways.
    const Integer S = std::min(R.Width(), R.Height()) / 2 - 2;
    const Integer CX = R.Left + R.Width() / 2 + (Pressed ? 1 : 0), CY = R.Top + R.Height() / 2 + (Pressed ? 1 : 0);
    for (Integer D = 0; D < 2; ++D) {
      C->MoveTo(CX - S / 2 + D, CY - S / 2);
      C->LineTo(CX + S / 2 + D + 1, CY + S / 2 + 1);
      C->MoveTo(CX + S / 2 + D, CY - S / 2);
      C->LineTo(CX - S / 2 + D - 1, CY + S / 2 + 1);
    }
    return;
  }
  // Without themes the system draws the glyph itself, in a square of the small caption button's
  // size centred in the control.
  const Integer S = GetSystemMetrics(SM_CYSMSIZE);
  TRect Q(R.Left + (R.Width() - S) / 2, R.Top + (R.Height() - S) / 2, 0, 0);
  Q.Right = Q.Left + S;
  Q.Bottom = Q.Top + S;
  DrawFrameControl(C->Handle(), &Q, DFC_CAPTION,
                   DFCS_CAPTIONCLOSE | DFCS_FLAT |
                       (Pressed ? DFCS_CHECKED
                        : Hot   ? DFCS_HOT
                                : 0));
}

void TDDFCloseButtonEh::ButtonClick(TObject* Sender) {
  (void)Sender;
  // A drop-down is closed through its own Close, which guards against nested calls and gives the
  // focus back; another kind of parent form gets the plain Close.
  TCustomForm* F = GetParentForm(this, true);
  if (auto* D = dynamic_cast<TCustomDropDownFormEh*>(F))
    D->Close();
  else if (F)
    F->Close();
}

// ---- sizing bar ---------------------------------------------------------------------------------------------

TDDFSizingBarEh::TDDFSizingBarEh(TComponent* AOwner) : TCustomPanel(AOwner) {
  FControlStyle << csCaptureMouse;
  SetBevelOuter(bvNone);
}

void TDDFSizingBarEh::Resize() {
  TCustomPanel::Resize();
  // The strip that reacts to the mouse is 10 pixels deep, or half the bar when the bar is lower
  // than 10: a height of 9 gives 4.
  FSizingArea = Height() > 9 ? 10 : Height() / 2;
}

// The strip lies along the bar's outer edge, the one that coincides with the edge of the form
// being dragged.
bool TDDFSizingBarEh::InSizingArea(Integer Y) const {
  return Align() == alBottom ? Y > Height() - FSizingArea : Y < FSizingArea;
}

void TDDFSizingBarEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomPanel::MouseDown(Button, Shift, X, Y);
  // A press outside the strip stores -1, which MouseMove takes as no drag in progress.
  FMouseDownPos = InSizingArea(Y) ? TPoint(X, Y) : TPoint(-1, -1);
}

void TDDFSizingBarEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomPanel::MouseMove(Shift, X, Y);
  // The capture lasts from the left press to its release.
  if (!MouseCapture() || FMouseDownPos.Y < 0 || !FHostControl) return;
  // Y is relative to the bar, and the bar travels with the edge it resizes. After a step the
  // pointer is back at the pressed spot within the bar, so D is the change since the last step and
  // the stored position must not be updated.
  const Integer D = Y - FMouseDownPos.Y;
  if (D == 0) return;
  if (Align() == alBottom) {
    FHostControl->SetHeight(FHostControl->Height() + D);
  } else {
    // The bottom edge stays where it is.
    FHostControl->SetBounds(FHostControl->Left(), FHostControl->Top() + D, FHostControl->Width(),
                            FHostControl->Height() - D);
  }
}

void TDDFSizingBarEh::WndProc(TMessage& Message) {
  // The low word of LParam is the hit-test code. The message carries no coordinates, so the
  // pointer is asked for and converted. A result of 1 marks the cursor as set, which keeps the
  // default handling from replacing it.
  if (Message.Msg == WM_SETCURSOR && LoWord(Message.LParam) == HTCLIENT) {
    TPoint P;
    GetCursorPos(&P);
    P = ScreenToClient(P);
    if (InSizingArea(P.Y)) {
      ::SetCursor(Screen->Cursors(crSizeNS));
      Message.Result = 1;
      return;
    }
  }
  TCustomPanel::WndProc(Message);
}

// ---- the form -----------------------------------------------------------------------------------------------

TCustomDropDownFormEh::TCustomDropDownFormEh(TComponent* AOwner) : TForm(AOwner) { InitializeDropDown(); }

TCustomDropDownFormEh::TCustomDropDownFormEh(TComponent* AOwner, Integer Dummy) : TForm(AOwner, Dummy) {
  InitializeDropDown();
}

void TCustomDropDownFormEh::AfterConstruction() {
  TForm::AfterConstruction();
  // A layout may have set a border; a drop-down has none, and keeps a usable minimum size.
  SetDropDownMode(true);
  SetBorderStyle(bsNone);
  // A minimum that is already set stays; a zero one is replaced by two scroll bar widths, and
  // likewise for the height.
  if (Constraints()->MinWidth() == 0) Constraints()->SetMinWidth(2 * GetSystemMetrics(SM_CXVSCROLL));
  if (Constraints()->MinHeight() == 0) Constraints()->SetMinHeight(2 * GetSystemMetrics(SM_CYVSCROLL));
  SetPosition(poDesigned);
}

TCustomDropDownFormEh::~TCustomDropDownFormEh() {
  Destroying();
  // A form may be registered under several classes, so the search goes by value. Left in the map,
  // an entry would let GlobalRefOfClass hand out a destroyed form.
  for (auto It = GlobalRefs().begin(); It != GlobalRefs().end();)
    It = It->second == this ? GlobalRefs().erase(It) : std::next(It);
  // The parts were created without an owner, so the form deletes them itself. Each pointer is
  // cleared after its delete; UpdateGrips skips null grips.
  delete FCloseButton;
  FCloseButton = nullptr;
  delete FSizingBar;
  FSizingBar = nullptr;
  delete FSizeGrip;
  FSizeGrip = nullptr;
  delete FSizeGrip2;
  FSizeGrip2 = nullptr;
}

TCustomDropDownFormEh* TCustomDropDownFormEh::GlobalRefOfClass(TClass Class) {
  auto It = GlobalRefs().find(Class);
  return It == GlobalRefs().end() ? nullptr : It->second;
}

// A null Form removes the entry. Replacing an entry does not destroy the form that was there
// before.
void TCustomDropDownFormEh::SetGlobalRefOfClass(TClass Class, TCustomDropDownFormEh* Form) {
  if (Form)
    GlobalRefs()[Class] = Form;
  else
    GlobalRefs().erase(Class);
}

// Builds the parts hidden, so that nothing shows until InitElements or UpdateGrips decides which
// of them FFormElements asks for.
void TCustomDropDownFormEh::InitializeDropDown() {
  FCloseButton = new TDDFCloseButtonEh(nullptr);
  FCloseButton->SetVisible(false);
  FCloseButton->SetParent(this);
  FCloseButton->SetAnchors(TAnchors{akTop, akRight});
  FSizingBar = new TDDFSizingBarEh(nullptr);
  FSizingBar->SetVisible(false);
  FSizingBar->SetParent(this);
  FSizingBar->SetHostControl(this);
  auto NewGrip = [this](TSizeGripPosition Position) {
    auto* G = new TSizeGripEh(nullptr);
    G->SetVisible(false);
    G->SetHostControl(this);
    G->SetParent(this);
    G->SetTriangleWindow(true);
    G->SetPosition(Position);
    return G;
  };
  FSizeGrip = NewGrip(sgpBottomRight);
  FSizeGrip2 = NewGrip(sgpBottomLeft);
  SetUpDropDown();
}

void TCustomDropDownFormEh::CreateWnd() {
  TForm::CreateWnd();
  if (ComponentState().Contains(csDesigning)) return;
  // The grips need windows of their own before they can be placed. This runs again whenever the
  // form's window is recreated, as SetDropDownMode does.
  for (TSizeGripEh* G : {FSizeGrip, FSizeGrip2}) G->HandleNeeded();
  UpdateGrips();
}

// Bottom means the form hangs below its control, so its free corners are the lower ones. A form
// above its control is resized from the upper corners.
void TCustomDropDownFormEh::PlaceGrips(bool Bottom) {
  FSizeGrip->SetPosition(Bottom ? sgpBottomRight : sgpTopRight);
  FSizeGrip2->SetPosition(Bottom ? sgpBottomLeft : sgpTopLeft);
  UpdateGrips();
}

void TCustomDropDownFormEh::UpdateGrips() {
  const std::pair<TSizeGripEh*, TDropDownFormElementEh> Grips[] = {{FSizeGrip, ddfeRightGripEh},
                                                                   {FSizeGrip2, ddfeLeftGripEh}};
  for (const auto& [G, Element] : Grips) {
    if (!G) continue;
    const bool Show = FFormElements.Contains(Element);
    if (Show) {
      G->UpdatePosition();
      G->BringToFront();
    }
    // Also when the flag already agrees: a grip moved to another corner has a new window.
    G->SetVisible(Show);
  }
}

void TCustomDropDownFormEh::SetUpDropDown() {
  SetBorderIcons(TBorderIcons());
  SetBorderStyle(bsNone);
  // Set directly and not through the setter, which would recreate a window that already exists.
  FDropDownMode = true;
  FBorderWidth = 3;
  Constraints()->SetMinWidth(2 * GetSystemMetrics(SM_CXVSCROLL));
  Constraints()->SetMinHeight(2 * GetSystemMetrics(SM_CYVSCROLL));
  SetPosition(poDesigned);
  SetFormStyle(fsStayOnTop);
}

void TCustomDropDownFormEh::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  // The shadow is part of the window class style, fixed when the window is created. That is why
  // SetDropDownMode has to recreate the window for a change to show.
  if (FDropDownMode) SetDropShadowClassStyleEh(this, Params, true);
}

void TCustomDropDownFormEh::SetDropDownMode(bool Value) {
  if (FDropDownMode == Value) return;
  FDropDownMode = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomDropDownFormEh::SetBorderWidth(Integer Value) {
  if (FBorderWidth == Value) return;
  FBorderWidth = Value;
  // Both steps are needed: the width enters AdjustClientRect, which lays out the child controls,
  // and DrawBorder, which paints the frame.
  Realign();
  Invalidate();
}

TRect TCustomDropDownFormEh::ControlClientRect() {
  TRect R = ClientRect();
  AdjustClientRect(R);
  return R;
}

void TCustomDropDownFormEh::AdjustClientRect(TRect& Rect) {
  TForm::AdjustClientRect(Rect);
  // The border is taken off each side and once more off the top: with a width of 3 the controls
  // keep 3 pixels from the left, right and bottom and 6 from the top.
  InflateRect(Rect, -FBorderWidth, -FBorderWidth);
  Rect.Top += FBorderWidth;
}

void TCustomDropDownFormEh::Paint() {
  TForm::Paint();
  DrawBorder();
}

void TCustomDropDownFormEh::DrawBorder() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  const Integer Saved = SaveDC(C->Handle());
  // The inside is clipped away, so the frame pieces drawn below reach the border strip alone.
  // RestoreDC on both ways out lifts the clipping again.
  ExcludeClipRect(C->Handle(), R.Left + FBorderWidth, R.Top + FBorderWidth, R.Right - FBorderWidth,
                  R.Bottom - FBorderWidth);
  if (ThemesEnabledEh() && !CustomStyleActiveEh()) {
    // The window theme's small caption along the top, its small frame around the rest.
    StyleServices()->DrawElement(C->Handle(), TCustomStyleServices::GetElementDetails(twSmallCaptionActive),
                                 TRect(R.Left, R.Top, R.Right, R.Top + FBorderWidth));
    StyleServices()->DrawElement(C->Handle(), TCustomStyleServices::GetElementDetails(twSmallFrameBottomActive),
                                 TRect(R.Left, R.Top + FBorderWidth, R.Right, R.Bottom));
    RestoreDC(C->Handle(), Saved);
    return;
  }
  // A one-pixel dark frame with light rings inside it, in the active style's colours.
  auto Frame = [&](const TRect& F, TColor Color) {
    C->Brush()->SetColor(StyleServices()->GetSystemColor(Color));
    C->FrameRect(F);
  };
  Frame(R, cl3DDkShadow);
  TRect In = R;
  // With a border width of 3 this draws two light rings, one and two pixels inside the dark one.
  for (Integer I = 1; I < FBorderWidth; ++I) {
    InflateRect(In, -1, -1);
    Frame(In, cl3DLight);
  }
  RestoreDC(C->Handle(), Saved);
}

// Places the form against R, a rectangle in screen coordinates, within the work area of R's
// monitor, and returns true when it went below. The form is moved sideways, and made narrower or
// lower, where it would not fit. The size set here stays with the form after the call.
bool TCustomDropDownFormEh::PlaceNextTo(const TRect& R, TDropDownAlign Align) {
  const TRect W = Screen->MonitorFromRect(R)->WorkareaRect();
  Integer L = R.Left, T = R.Bottom + 1, Wd = Width(), Ht = Height();
  if (Align == daRight)
    L = R.Right - Wd;
  else if (Align == daCenter)
    L = R.Left - (Wd - R.Width()) / 2;
  if (W.Width() < Wd) Wd = W.Width();
  if (L + Wd > W.Right) L = W.Right - Wd;
  if (L < W.Left) L = W.Left;
  bool Under = true;
  // The form goes above when it does not fit below and there is more room above. With a work area
  // from 0 to 1040, R from 900 to 920 and a height of 300, it would end at 1221; 120 pixels below
  // are less than 900 above, so T becomes 600. With equal room it stays below and is cut to fit.
  if (T + Ht > W.Bottom && W.Bottom - R.Bottom < R.Top - W.Top) {
    T = R.Top - Ht;
    Under = false;
  }
  if (T < W.Top) {
    Ht -= W.Top - T;
    T = W.Top;
  }
  if (T + Ht > W.Bottom) Ht = W.Bottom - T;
  SetBounds(L, T, Wd, Ht);
  return Under;
}

void TCustomDropDownFormEh::InitForm(TComponent* Host, TDynVarsEh* DynParams) {
  (void)Host;
  if (OnInitForm) OnInitForm(this, DynParams);
}

void TCustomDropDownFormEh::ReturnParams(TComponent* Host, TDynVarsEh* DynParams) {
  (void)Host;
  if (OnReturnParams) OnReturnParams(this, DynParams);
}

// Runs the form in a message loop of its own and returns true when it ended with mrOk. FModalMode
// keeps WndProc from closing the form on deactivation and DoClose from using the callback during
// the run.
bool TCustomDropDownFormEh::Execute(TControl* RelativePosControl, TControl* DownStateControl, TDropDownAlign Align,
                                    TDynVarsEh* DynParams) {
  (void)DownStateControl;
  FModalMode = true;
  FDynParams = DynParams;
  if (Visible()) Hide();
  TRect R;
  ControlScreenRectEh(RelativePosControl, R);
  FDropLayout = PlaceNextTo(R, Align) ? dlUnderControlEh : dlAboveControlEh;
  // The grips go by where the form really is, not by the layout asked for.
  PlaceGrips(ClientOrigin().Y >= R.Top);
  InitForm(nullptr, DynParams);
  SetModalResult(mrNone);
  // Both flags are cleared before Show, because WndProc sets them while the loop runs: first the
  // activation, then the deactivation that ends it.
  FModalDeactivated = false;
  FModalActivated = false;
  TForm::Show();
  // Losing the activation ends the loop as a cancel.
  while (ModalResult() == mrNone && !FModalDeactivated && Visible() && Application && !Application->Terminated())
    Application->HandleMessage();
  Hide();
  FModalMode = false;
  // An mrOk counts even if the form lost its activation as well; the other ways out leave
  // DynParams without a ReturnParams call.
  if (ModalResult() == mrOk) {
    ReturnParams(nullptr, DynParams);
    return true;
  }
  return false;
}

// Returns as soon as the form is shown; the result comes later, when DoClose calls CallbackProc.
// DynParams and SysParams are kept as plain pointers until then, so the caller must keep both
// alive.
void TCustomDropDownFormEh::ExecuteNomodal(const TRect& RelativePosRect, TControl* DownStateControl,
                                           TDropDownAlign Align, TDynVarsEh* DynParams,
                                           TDropDownFormSysParams* SysParams,
                                           const TDropDownFormCallbackProcEh& CallbackProc) {
  (void)DownStateControl;
  SetBorderStyle(bsNone);
  SetDropDownMode(true);
  FModalMode = false;
  FDynParams = DynParams;
  FSysParams = SysParams;
  // Noted before the form is shown, since showing it moves the activation; Close gives the focus
  // back to this control.
  FMasterForm = Screen->ActiveForm();
  FMasterFocusControl = Screen->ActiveControl();
  if (Visible()) Hide();
  UpdateSize();
  FDropLayout = PlaceNextTo(RelativePosRect, Align) ? dlUnderControlEh : dlAboveControlEh;
  PlaceGrips(FDropLayout == dlUnderControlEh);
  InitElements();
  InitForm(nullptr, DynParams);
  SetModalResult(mrNone);
  // Showing can shuffle activation messages. While this flag is set, WndProc does not take a
  // deactivation as a reason to close.
  FActivateShowing = true;
  {
    auto Shown = ScopeGuard([this] { FActivateShowing = false; });
    TForm::Show();
  }
  FCallbackProc = CallbackProc;
}

// Places the sizing bar and close button for the side the form landed on, so it must run after
// FDropLayout is set. The bar takes the edge away from the control, the one free to move.
void TCustomDropDownFormEh::InitElements() {
  const bool Under = FDropLayout == dlUnderControlEh;
  if (FFormElements.Contains(ddfeSizingBarEh)) {
    FSizingBar->SetVisible(false);
    FSizingBar->BringToFront();
    if (Under) {
      // Put beyond the edge before it is aligned, so that it ends up outermost among controls
      // aligned to the same side.
      FSizingBar->SetTop(Height() + 1);
      FSizingBar->SetAlign(alBottom);
      FSizingBar->SetBevelEdges(TBevelEdges{beTop});
    } else {
      FSizingBar->SetTop(-1);
      FSizingBar->SetAlign(alTop);
      FSizingBar->SetBevelEdges(TBevelEdges{beBottom});
    }
    FSizingBar->SetBevelKind(bkTile);
    FSizingBar->SetHeight(GetSystemMetrics(SM_CYVSCROLL) + 3);
    FSizingBar->SetVisible(true);
  } else {
    FSizingBar->SetVisible(false);
  }
  if (FFormElements.Contains(ddfeCloseButtonEh)) {
    FCloseButton->BringToFront();
    // This top offset lasts only for a form below its control without a sizing bar; the other two
    // cases below set the full bounds again.
    FCloseButton->SetTop(2);
    FCloseButton->SetLeft(ClientWidth() - FCloseButton->Width() - 3);
    FCloseButton->SetVisible(true);
    if (!Under) {
      // Leaves 17 pixels at the right for the grip in the upper corner: in a client width of 300 a
      // button 17 wide starts at 266.
      FCloseButton->SetBounds(ClientWidth() - FCloseButton->Width() - 17, 1, FCloseButton->Width(),
                              FCloseButton->Height());
      FCloseButton->SetAnchors(TAnchors{akTop, akRight});
    } else if (FFormElements.Contains(ddfeSizingBarEh)) {
      // On the sizing bar, clear of the left grip.
      FCloseButton->SetBounds(FFormElements.Contains(ddfeLeftGripEh) ? 17 : 2,
                              ClientHeight() - FCloseButton->Height() - 1, FCloseButton->Width(),
                              FCloseButton->Height());
      FCloseButton->SetAnchors(TAnchors{akLeft, akBottom});
    } else {
      FCloseButton->SetLeft(ClientWidth() - FCloseButton->Width() - 3);
      FCloseButton->SetAnchors(TAnchors{akTop, akRight});
    }
  } else {
    FCloseButton->SetVisible(false);
  }
  UpdateGrips();
}

void TCustomDropDownFormEh::Close() {
  // Closing can deactivate the form, and WndProc then asks for a close again; this stops the
  // second pass.
  if (FClosing) return;
  FClosing = true;
  auto Restore = ScopeGuard([this] {
    // After a close caused by deactivation the focus stays where the user moved it. FClosing is
    // still set during SetFocus, so a deactivation caused by that call does not start another
    // close.
    if (FMasterFocusControl && !FActivateClosing && FMasterFocusControl->CanFocus()) FMasterFocusControl->SetFocus();
    FClosing = false;
  });
  TForm::Close();
}

void TCustomDropDownFormEh::Show() {
  // Shown this way the form is an ordinary window: it has no drop shadow and does not close when
  // it loses the activation.
  SetDropDownMode(false);
  TForm::Show();
}

Integer TCustomDropDownFormEh::ShowModal() {
  SetDropDownMode(false);
  SetBorderStyle(bsDialog);
  SetPosition(poScreenCenter);
  SetBorderIcons(TBorderIcons{biSystemMenu, biMinimize, biMaximize});
  // The parameters are those in FDynParams at the time, as this method takes none. They are filled
  // in before the dialog opens and read back after mrOk only.
  InitForm(nullptr, FDynParams);
  const Integer Result = TForm::ShowModal();
  if (Result == mrOk) ReturnParams(nullptr, FDynParams);
  return Result;
}

void TCustomDropDownFormEh::DoClose(TCloseAction& Action) {
  // Read here because FSysParams is cleared further down, before the base class gets the action.
  if (FSysParams && FSysParams->FreeFormOnClose) Action = caFree;
  if (!FModalMode && FCallbackProc) {
    const bool Accept = ModalResult() == mrOk;
    // The values must be written back while FDynParams is still set and before the callback, which
    // gets Accept as true and can then read them.
    if (Accept) ReturnParams(nullptr, FDynParams);
    // Taken out before the call, so that a nested close cannot deliver the result twice.
    TDropDownFormCallbackProcEh Callback = std::move(FCallbackProc);
    // A moved-from callback need not be empty, so it is emptied explicitly; the test above depends
    // on that.
    FCallbackProc = nullptr;
    TDynVarsEh* DynParams = FDynParams;
    TDropDownFormSysParams* SysParams = FSysParams;
    FSysParams = nullptr;
    FDynParams = nullptr;
    Callback(this, Accept, DynParams, SysParams);
  }
  TForm::DoClose(Action);
}

void TCustomDropDownFormEh::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  switch (Message.Msg) {
    case WM_ACTIVATE:
      // Only a deactivation after this run's own activation ends it; an earlier one may still be queued.
      if (FModalMode && LoWord(Message.WParam) != WA_INACTIVE) FModalActivated = true;
      if (FModalMode && LoWord(Message.WParam) == WA_INACTIVE && FModalActivated) FModalDeactivated = true;
      // A non-blocking drop-down closes when another window is activated. It stays open when
      // FKeepFormVisible is set, while it is being shown, when such a close is already under way,
      // or when it is hidden.
      if (LoWord(Message.WParam) == WA_INACTIVE && FDropDownMode && !FModalMode && !FKeepFormVisible &&
          !FActivateClosing && !FActivateShowing && Visible()) {
        // Tells Close that the user has gone elsewhere, so that it does not pull the focus back to
        // the master control.
        FActivateClosing = true;
        auto Closed = ScopeGuard([this] { FActivateClosing = false; });
        Close();
      }
      break;
    case WM_SIZE:
      // The frame follows the window's edges, so a new size needs a full repaint or the old frame
      // lines would remain inside.
      if (FDropDownMode) Invalidate();
      UpdateGrips();
      break;
    case WM_WINDOWPOSCHANGED:
      UpdateGrips();
      break;
    default:
      break;
  }
}
