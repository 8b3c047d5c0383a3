// Push buttons, check boxes, radio buttons and group boxes, drawn through the active visual style.
#include <algorithm>

#include "framework/controls/StdCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"

// Turns mouse, keyboard, accelerator and action input into clicks for push buttons, check boxes,
// radio buttons and group boxes, and paints them from themed elements. The shared button base
// keeps the pressed, space-down and hot flags, and a completed mouse or space press ends in
// ButtonPressed. Push buttons answer that with Click, while check boxes and radio buttons change
// their state first and let the state setter raise the click. FClicksDisabled silences that setter
// while a linked action pushes its checked value in. Painting reads the same flags, so handlers
// that change them also invalidate the control.
IMPLEMENT_CLASS(TButtonControl, TCustomControl)
IMPLEMENT_CLASS(TButton, TButtonControl)
IMPLEMENT_CLASS(TCustomCheckBox, TButtonControl)
IMPLEMENT_CLASS(TCheckBox, TCustomCheckBox)
IMPLEMENT_CLASS(TRadioButton, TButtonControl)
IMPLEMENT_CLASS(TCustomGroupBox, TCustomControl)
IMPLEMENT_CLASS(TGroupBox, TCustomGroupBox)

using namespace stdctrls_detail;

// ---- TButtonControl -----------------------------------------------------------------------------------------------
TButtonControl::TButtonControl(TComponent* AOwner) : TCustomControl(AOwner) {
  // csClickEvents is left out here, unlike in the group box: clicks are raised by MouseUp and
  // KeyUp through ButtonPressed.
  FControlStyle = TControlStyle{csCaptureMouse, csSetCaption, csDoubleClicks, csOpaque};
  FTabStop = true;
  FColor = clBtnFace;
  // FColor was assigned directly, so the brush has to be brought in line by hand.
  FBrush->SetColor(FColor);
  FAction.OnLinkCreated = [this](TControlActionLink* L) {
    L->GetChecked = [this] { return GetChecked(); };
    // An action that updates its checked value must not set off a click, which would run the
    // action again through Click. The guard clears the flag even if SetChecked throws.
    L->PutChecked = [this](bool V) {
      FClicksDisabled = true;
      auto Cleanup = ScopeGuard([&] { FClicksDisabled = false; });
      SetChecked(V);
    };
  };
}

TButtonControl::~TButtonControl() { Destroying(); }

void TButtonControl::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  FAction.Notification(AComponent, Operation);
}

void TButtonControl::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  Invalidate();
}

// A linked action gets the first chance to handle the click, with OnClick passed along; the
// inherited Click runs only when ExecuteFor returns false.
void TButtonControl::Click() {
  if (!FAction.ExecuteFor(this, OnClick)) TCustomControl::Click();
}

void TButtonControl::ButtonPressed() { Click(); }

void TButtonControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && Enabled()) {
    if (CanFocus() && !Focused()) SetFocus();
    FPressed = true;
    FMouseInside = true;
    Invalidate();
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

// While the button is held, dragging out of the client area and back only flips FMouseInside. The
// press stays pending, so returning before release still clicks.
void TButtonControl::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FPressed) {
    const bool inside = ClientRect().Contains(TPoint(X, Y));
    if (inside != FMouseInside) {
      FMouseInside = inside;
      Invalidate();
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && FPressed) {
    const bool inside = FMouseInside && ClientRect().Contains(TPoint(X, Y));
    // The press is cleared before ButtonPressed runs, so click code that takes long or opens a
    // window does not find the button still held down. The click also comes before the inherited
    // mouse-up handling.
    FPressed = false;
    FMouseInside = false;
    Invalidate();
    if (inside && Enabled()) ButtonPressed();
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButtonControl::KeyDown(Word& Key, TShiftState Shift) {
  // Key is passed by reference, so the inherited handling may change it first; the test below sees
  // the result, and a key set to zero there starts no press.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE && Shift.Empty()) {
    FSpaceDown = true;
    Invalidate();
  }
}

void TButtonControl::KeyUp(Word& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  // The click comes on release, and only if this control also saw the key go down. A space pressed
  // in another control and released here does nothing.
  if (Key == VK_SPACE && FSpaceDown) {
    FSpaceDown = false;
    // A mouse press under way ends with this click: its release must not click again.
    FPressed = false;
    FMouseInside = false;
    Invalidate();
    if (Enabled()) ButtonPressed();
  }
}

void TButtonControl::DoEnter() {
  Invalidate();
  TCustomControl::DoEnter();
}

// Losing the focus abandons a pending press without clicking, since the matching release may go to
// another control.
void TButtonControl::DoExit() {
  FSpaceDown = false;
  FPressed = false;
  Invalidate();
  TCustomControl::DoExit();
}

void TButtonControl::CMMouseEnter(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  if (!FHot) {
    FHot = true;
    Invalidate();
  }
}

void TButtonControl::CMMouseLeave(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  if (FHot && Message.LParam == 0) {
    FHot = false;
    Invalidate();
  }
}

void TButtonControl::CMTextChanged(TMessage&) { Invalidate(); }

void TButtonControl::CMEnabledChanged(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  // Dropping the pending press keeps a button that is disabled while held, then enabled again,
  // from clicking on the old release.
  FPressed = false;
  FSpaceDown = false;
  Invalidate();
}

// Windows sends this to end modes such as mouse capture, so a press under way is dropped and no
// click follows.
void TButtonControl::WMCancelMode(TWMCancelMode& Message) {
  FPressed = false;
  FSpaceDown = false;
  Invalidate();
  TCustomControl::Dispatch(&Message);
}

void TButtonControl::CMFocusChanged(TCMFocusChanged&) { Invalidate(); }

void TButtonControl::DrawCaption(TCanvas* ACanvas, TRect R, UINT Flags, TColor Color) {
  ACanvas->Font()->Assign(Font());
  ACanvas->Brush()->SetStyle(bsClear);
  // A custom font colour survives only when the caller passes clBtnText. With a red font,
  // clBtnText leaves the text red and any other colour replaces it; a font still at clWindowText
  // takes the colour passed in. The disabled grey is set last and overrides both.
  if (Color != clBtnText || Font()->Color() == clWindowText) ACanvas->Font()->SetColor(Color);
  if (!Enabled()) ACanvas->Font()->SetColor(clGrayText);
  DrawText(ACanvas, Caption(), -1, &R, UINT(DrawTextBiDiModeFlags(Integer(Flags))));
}

// ---- TButton ------------------------------------------------------------------------------------------------------
TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) { SetBounds(0, 0, 75, 25); }

// FActive marks the button that Enter triggers at the moment, FDefault the one that gets that role
// when no push button has the focus. Repeating the focus notification with the unchanged active
// control lets buttons work out FActive again.
void TButton::SetDefault(bool Value) {
  FDefault = Value;
  FActive = Value;
  if (TCustomForm* f = GetParentForm(this); f && f->ActiveControl())
    f->Perform(CM_FOCUSCHANGED, 0, LPARAM(f->ActiveControl()));
  Invalidate();
}

void TButton::Click() {
  // The button's ModalResult ends the modal showing of its form.
  if (TCustomForm* f = GetParentForm(this)) f->SetModalResult(FModalResult);
  TButtonControl::Click();
}

void TButton::ButtonPressed() { Click(); }

void TButton::CMFocusChanged(TCMFocusChanged& Message) {
  // A focused push button takes the Enter key from the default one. If focus moves from an edit
  // field to a Cancel button, the default OK button loses FActive; once focus returns to the edit
  // field, FActive falls back to FDefault.
  const bool old = FActive;
  if (dynamic_cast<TButton*>(Message.Sender())) FActive = Message.Sender() == this;
  else FActive = FDefault;
  if (old != FActive) Invalidate();
}

// Enter is matched against FActive rather than FDefault, so it follows the focused push button.
// Keys held with a modifier, or a button that cannot take the focus, fall through to the inherited
// dispatch; a Result of 1 reports the key as handled.
void TButton::CMDialogKey(TCMDialogKey& Message) {
  const Word key = Message.CharCode();
  if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) &&
      KeyDataToShiftState(Message.KeyData()).Empty() && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  TButtonControl::Dispatch(&Message);
}

// The accelerator clicks without moving the focus, unlike in check boxes and radio buttons.
void TButton::CMDialogChar(TCMDialogChar& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && CanFocus()) {
    Click();
    Message.Result = 1;
    return;
  }
  TButtonControl::Dispatch(&Message);
}

void TButton::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  // The parent's colour is laid down first so that it shows wherever the themed element leaves
  // pixels uncovered.
  c->Brush()->SetColor(FParent ? FParent->Color() : clBtnFace);
  c->FillRect(r);
  TThemedButton part = tbPushButtonNormal;
  // The order sets the priority: disabled beats pressed, pressed beats hot, and the default look
  // appears only when none of these apply.
  if (!Enabled()) part = tbPushButtonDisabled;
  else if (Pressed()) part = tbPushButtonPressed;
  else if (Hot()) part = tbPushButtonHot;
  else if (FActive || Focused()) part = tbPushButtonDefaulted;
  StyleServices()->DrawElement(c, TCustomStyleServices::GetElementDetails(part), r);
  TRect content = r;
  content.Inflate(-4, -4);
  // The content moves one pixel right and down to look pushed in; the focus rectangle below is
  // built from the unshifted client area and stays put.
  if (Pressed()) content.Offset(1, 1);
  PaintContent(c, content);
  if (Focused()) {
    TRect f = r;
    f.Inflate(-4, -4);
    c->Brush()->SetStyle(bsSolid);
    c->DrawFocusRect(f);
  }
}

void TButton::PaintContent(TCanvas* ACanvas, const TRect& Content) {
  UINT flags = DT_CENTER | DT_VCENTER;
  flags |= FWordWrap ? DT_WORDBREAK : DT_SINGLELINE;
  TRect r = Content;
  if (FWordWrap) {
    // Centre the wrapped block vertically.
    TRect calc = r;
    // The font must be on the canvas before measuring, because DrawCaption assigns it only later
    // and the height would otherwise come from another font.
    ACanvas->Font()->Assign(Font());
    DrawText(ACanvas, Caption(), -1, &calc, flags | DT_CALCRECT);
    const Integer h = calc.Height();
    // DrawText honours DT_VCENTER only for single lines, so a wrapped block is placed by hand.
    // With content from 4 to 56 and text 26 high, the top is (4 + 56 - 26) / 2 = 17 and the bottom
    // 43.
    r.Top = (Content.Top + Content.Bottom - h) / 2;
    r.Bottom = r.Top + h;
    flags &= ~UINT(DT_VCENTER);
  }
  DrawCaption(ACanvas, r, flags);
}

// ---- TCustomCheckBox ----------------------------------------------------------------------------------------------
namespace {
constexpr Integer CheckSize = 13;

// The result is added to the "Normal" element of a check box or radio button, so each run of theme
// values must stay in the order normal, hot, pressed, disabled. A hot, checked box gives
// tbCheckBoxCheckedNormal + 1.
Integer IndicatorState(bool Enabled, bool Pressed, bool Hot) {
  if (!Enabled) return 3;
  if (Pressed) return 2;
  if (Hot) return 1;
  return 0;
}

void PaintIndicatorControl(TButtonControl* Control, TCanvas* C, TLeftRight Alignment, TThemedButton Part, bool Focused,
                           bool WordWrap, const String& Caption, bool Enabled) {
  const TRect r = Control->ClientRect();
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Control->Color());
  C->FillRect(r);
  // In a control 17 high this gives (17 - 13) / 2 = 2, so the box covers rows 2 to 15.
  const Integer top = (r.Height() - CheckSize) / 2;
  TRect box;
  TRect text;
  // taRightJustify puts the text to the right of the box, and right-to-left layout swaps the
  // sides: with both in force the comparison is false and the box goes right. At a width of 97 the
  // box then spans 84 to 97 and the text 0 to 80, leaving a gap of 4.
  const bool boxLeft = (Alignment == taRightJustify) != Control->UseRightToLeftAlignment();
  if (boxLeft) {
    box = TRect(0, top, CheckSize, top + CheckSize);
    text = TRect(CheckSize + 4, 0, r.Right, r.Bottom);
  } else {
    box = TRect(r.Right - CheckSize, top, r.Right, top + CheckSize);
    text = TRect(0, 0, r.Right - CheckSize - 4, r.Bottom);
  }
  StyleServices()->DrawElement(C, TCustomStyleServices::GetElementDetails(Part), box);
  C->Font()->Assign(Control->Font());
  C->Brush()->SetStyle(bsClear);
  if (!Enabled) C->Font()->SetColor(clGrayText);
  UINT flags = (WordWrap ? DT_WORDBREAK : DT_SINGLELINE | DT_VCENTER) | (boxLeft ? DT_LEFT : DT_RIGHT);
  TRect calc = text;
  // This pass only measures. Its result centres wrapped text and sizes the focus rectangle, while
  // the text itself is drawn into t.
  DrawText(C, Caption, -1, &calc, flags | DT_CALCRECT);
  TRect t = text;
  if (WordWrap) {
    t.Top = (r.Height() - calc.Height()) / 2;
    t.Bottom = t.Top + calc.Height();
  }
  DrawText(C, Caption, -1, &t, UINT(Control->DrawTextBiDiModeFlags(Integer(flags))));
  if (Focused && !Caption.isEmpty()) {
    TRect f = calc;
    const Integer h = calc.Height();
    f.Top = (r.Height() - h) / 2;
    f.Bottom = f.Top + h;
    // With the box on the right the text is right-aligned, so the measured rectangle is shifted
    // until its right edge meets that of the text area.
    if (!boxLeft) f.Offset(t.Right - calc.Right, 0);
    f.Inflate(1, 0);
    f.Right = std::min(f.Right, r.Right);
    C->Brush()->SetStyle(bsSolid);
    C->DrawFocusRect(f);
  }
}
}  // namespace

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 97, 17);
  FParentColor = true;
}

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// User toggles and assignments from code both end here, so a change clicks once. FState is already
// updated when Click runs, which lets a handler read the new state; setting the same state again
// neither repaints nor clicks.
void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  // Changing the state by code clicks too, as on the platform.
  if (!FClicksDisabled && !ComponentState().Contains(csLoading)) Click();
}

void TCustomCheckBox::SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }

// The cycle is unchecked, checked, grayed, unchecked, with grayed skipped unless FAllowGrayed is
// set. A box that was put into the grayed state from code still leaves it for unchecked.
void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked:
      SetState(cbChecked);
      break;
    case cbChecked:
      SetState(FAllowGrayed ? cbGrayed : cbUnchecked);
      break;
    case cbGrayed:
      SetState(cbUnchecked);
      break;
  }
}

void TCustomCheckBox::ButtonPressed() { Toggle(); }

void TCustomCheckBox::CMDialogChar(TCMDialogChar& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && CanFocus()) {
    SetFocus();
    // SetFocus can fail to bring the focus here, and then the state stays as it is, though the key
    // still counts as handled.
    if (Focused()) Toggle();
    Message.Result = 1;
    return;
  }
  TButtonControl::Dispatch(&Message);
}

void TCustomCheckBox::Paint() {
  const Integer base = FState == cbUnchecked ? tbCheckBoxUncheckedNormal
                       : FState == cbChecked ? tbCheckBoxCheckedNormal
                                             : tbCheckBoxMixedNormal;
  const auto part = TThemedButton(base + IndicatorState(Enabled(), Pressed(), Hot()));
  PaintIndicatorControl(this, Canvas(), FAlignment, part, Focused(), FWordWrap, Caption(), Enabled());
}

// ---- TRadioButton -------------------------------------------------------------------------------------------------
TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 113, 17);
  FParentColor = true;
}

void TRadioButton::SetAlignment(TLeftRight Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

// A group is made up of the radio buttons directly under one parent. Their fields are written
// directly, so the buttons switched off raise no click.
void TRadioButton::TurnSiblingsOff() {
  if (!FParent) return;
  for (Integer i = 0; i < FParent->ControlCount(); ++i) {
    auto* r = dynamic_cast<TRadioButton*>(FParent->Controls(i));
    if (r && r != this && r->FChecked) {
      r->FChecked = false;
      r->SetTabStop(false);
      r->Invalidate();
    }
  }
}

void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // The tab stop follows the check, so Tab enters the group at its checked button.
  SetTabStop(Value);
  Invalidate();
  if (Value) {
    // The siblings are switched off before Click, so a handler finds one checked button in the
    // group. This also happens while loading, when the click itself is held back.
    TurnSiblingsOff();
    if (!ComponentState().Contains(csLoading) && !FClicksDisabled) Click();
  }
}

// SetChecked returns early on a button that is already checked, so Click is called directly there;
// either way a press gives one click.
void TRadioButton::ButtonPressed() {
  if (!FChecked) SetChecked(true);
  else Click();
}

void TRadioButton::KeyDown(Word& Key, TShiftState Shift) {
  TButtonControl::KeyDown(Key, Shift);
  if (!Shift.Empty() || !FParent) return;
  const bool fwd = Key == VK_DOWN || Key == VK_RIGHT;
  if (!fwd && Key != VK_UP && Key != VK_LEFT) return;
  // Arrows move to the next radio button of the group and check it.
  std::vector<TWinControl*> order;
  // The tab order decides which button is next, not the position on screen. The filter keeps radio
  // buttons with this same parent that can take the focus, so disabled ones are stepped over.
  FParent->GetTabOrderList(order);
  std::vector<TRadioButton*> radios;
  for (TWinControl* w : order)
    if (auto* r = dynamic_cast<TRadioButton*>(w); r && r->FParent == FParent && r->CanFocus()) radios.push_back(r);
  auto it = std::find(radios.begin(), radios.end(), this);
  // With no other button to move to, Key is left as it is.
  if (it == radios.end() || radios.size() < 2) return;
  const size_t i = size_t(it - radios.begin());
  // Both directions wrap around. With three buttons, going forward from index 2 gives 3 % 3 = 0,
  // and going back from 0 gives (0 + 3 - 1) % 3 = 2; adding the size first keeps the unsigned
  // index from dropping below zero.
  TRadioButton* next = radios[fwd ? (i + 1) % radios.size() : (i + radios.size() - 1) % radios.size()];
  next->SetFocus();
  next->SetChecked(true);
  // Clearing the key marks it as used, so the caller does not act on the arrow again.
  Key = 0;
}

// DLGC_WANTARROWS asks for the arrow keys to be delivered to this control, which KeyDown needs to
// move through the group.
void TRadioButton::WMGetDlgCode(TWMGetDlgCode& Message) { Message.Result = DLGC_RADIOBUTTON | DLGC_WANTARROWS; }

void TRadioButton::CMDialogChar(TCMDialogChar& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && CanFocus()) {
    SetFocus();
    if (Focused()) SetChecked(true);
    Message.Result = 1;
    return;
  }
  TButtonControl::Dispatch(&Message);
}

void TRadioButton::Paint() {
  const Integer base = FChecked ? tbRadioButtonCheckedNormal : tbRadioButtonUncheckedNormal;
  const auto part = TThemedButton(base + IndicatorState(Enabled(), Pressed(), Hot()));
  PaintIndicatorControl(this, Canvas(), FAlignment, part, Focused(), FWordWrap, Caption(), Enabled());
}

// ---- TCustomGroupBox ----------------------------------------------------------------------------------------------
TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                                csReplicatable, csParentBackground};
  SetBounds(0, 0, 185, 105);
  FParentColor = true;
}

// Keeps child controls clear of the caption and frame. Starting from 0, 0, 185, 105 with a text
// height of 13 and FCtl3D set, the result is 2, 15, 183, 103.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Rect.Top += FontTextHeight(Font());
  Rect.Inflate(-1, -1);
  if (FCtl3D) Rect.Inflate(-1, -1);
}

void TCustomGroupBox::Paint() {
  TCanvas* c = Canvas();
  const TRect r = ClientRect();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  c->Font()->Assign(Font());
  // A fixed character is measured instead of the caption, so the frame stays in place when the
  // caption is empty.
  const Integer th = c->TextHeight(QStringLiteral("0"));
  // The frame starts half a text line down, so its top edge runs through the middle of the
  // caption: a height of 13 starts it at 6.
  TRect frame(r.Left, r.Top + th / 2, r.Right, r.Bottom);
  StyleServices()->DrawElement(
      c, TCustomStyleServices::GetElementDetails(Enabled() ? tbGroupBoxNormal : tbGroupBoxDisabled), frame);
  const String text = Caption();
  if (text.isEmpty()) return;
  TRect t(0, 0, 0, th);
  DrawText(c, text, -1, &t, DT_CALCRECT | DT_SINGLELINE);
  // The caption keeps 8 pixels from the leading edge. In a box 185 wide with text 40 wide,
  // right-to-left layout places it at 185 - 8 - 40 = 137, ending at 177.
  if (UseRightToLeftAlignment()) t.Offset(r.Width() - 8 - t.Width(), 0);
  else t.Offset(8, 0);
  // The widened rectangle wipes out the frame line behind the caption with 2 pixels to spare on
  // each side, then shrinks back so the text is drawn where it was measured.
  t.Inflate(2, 0);
  c->Brush()->SetColor(Color());
  c->FillRect(t);
  t.Inflate(-2, 0);
  c->Brush()->SetStyle(bsClear);
  if (!Enabled()) c->Font()->SetColor(clGrayText);
  DrawText(c, text, -1, &t, UINT(DrawTextBiDiModeFlags(DT_SINGLELINE | DT_LEFT)));
}

void TCustomGroupBox::CMTextChanged(TMessage&) {
  Invalidate();
  Realign();
}

void TCustomGroupBox::CMFontChanged(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  // AdjustClientRect insets the children by the font's text height, so a new font means laying
  // them out again.
  Realign();
}

// The accelerator of a group box raises no click; it calls SelectFirst instead.
void TCustomGroupBox::CMDialogChar(TCMDialogChar& Message) {
  if (IsAccel(Message.CharCode(), Caption()) && CanFocus()) {
    SelectFirst();
    Message.Result = 1;
    return;
  }
  TCustomControl::Dispatch(&Message);
}
