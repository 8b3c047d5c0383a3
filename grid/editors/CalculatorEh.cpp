/*
 * Runs an immediate-execution calculator control and the drop-down form that hosts it. Keypad
 * clicks, typed characters and Delete end in ProcessKey, which offers the key to OnProcessKey and
 * then runs DefaultProcessKey. The calculation lives in the display text, the stored operand, the
 * pending operator and the status, and the result is read back from the display. The form hooks
 * OnProcessKey so that Enter, = and Escape can close it. The display and the = button come from
 * the layout read in AfterConstruction, so code that uses them tests for null.
 */
#include "grid/editors/CalculatorEh.h"

#include <cmath>

#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/WinApi.h"
#include "grid/base/GridLibLangConsts.h"

IMPLEMENT_CLASS(TCalculatorEh, TCustomControlEh)
IMPLEMENT_CLASS(TPopupCalculatorFormEh, TCustomDropDownFormEh)

PUBLISHED_BEGIN(TCalculatorEh)
PUBLISH_COMPONENT(Panel1);
PUBLISH_COMPONENT(TextBox);
PUBLISH_COMPONENT(spEqual);
PUBLISH_PROPERTY(BorderStyle, &TCalculatorEh::BorderStyle, &TCalculatorEh::SetBorderStyle).Default(bsNone);
PUBLISH_PROPERTY(ClientHeight, &TCalculatorEh::CalcClientHeight, &TCalculatorEh::SetCalcClientHeight)
    .Stored(false);
PUBLISH_PROPERTY(ClientWidth, &TCalculatorEh::CalcClientWidth, &TCalculatorEh::SetCalcClientWidth).Stored(false);
PUBLISH_PROPERTY(OldCreateOrder, &TCalculatorEh::OldCreateOrder, &TCalculatorEh::SetOldCreateOrder).Stored(false);
PUBLISH_PROPERTY(PixelsPerInch, &TCalculatorEh::PixelsPerInch, &TCalculatorEh::SetPixelsPerInch);
PUBLISH_PROPERTY(TextHeight, &TCalculatorEh::TextHeight, &TCalculatorEh::SetTextHeight);
PUBLISH_PROPERTY(Flat, &TCalculatorEh::Flat, &TCalculatorEh::SetFlat).Default(true);
PUBLISHED_END

namespace {

// Tag 12 is not used.
const char16_t KeyOfTag[] = {0,    u'7', u'8', u'9', u'/', u'S', u'C', u'4', u'5', u'6', u'*', u'%', 0,
                             u'1', u'2', u'3', u'-', u'R', 8,    u'0', u'I', u'.', u'+', u'='};
// Limits the length of a typed text in DefaultProcessKey and is also the precision with which
// SetDisplayValue formats a result.
constexpr Integer MaxDisplayDigits = 15;

// Enter and = count as operators: they apply the pending operation like + does, and then become
// FOperator themselves, which the switch in DefaultProcessKey treats as nothing pending.
bool IsOperatorKey(char16_t C) {
  return C == 13 || C == u'%' || C == u'*' || C == u'+' || C == u'-' || C == u'/' || C == u'=';
}

}  // namespace

// ==== TCalculatorEh ======================================================================================

TCalculatorEh::TCalculatorEh(TComponent* AOwner) : TCustomControlEh(AOwner) {
  // Paint fills the whole client rectangle, so the background behind the control need not be drawn
  // first.
  FControlStyle << csOpaque;
  SetTabStop(true);
}

void TCalculatorEh::AfterConstruction() {
  // The flag is set before the layout is read, so a repeated call returns here and cannot create
  // the child components twice.
  if (FLayoutRead) return;
  FLayoutRead = true;
  if (!InitInheritedComponent(this, TCustomControlEh::StaticClass()))
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ClassName()));
  for (Integer I = 0; I < ComponentCount(); ++I) {
    auto* B = dynamic_cast<TSpeedButtonEh*>(Components(I));
    if (!B) continue;
    B->SetStyle(ebsGlyphEh);
    B->SetActive(!StyleServices()->Enabled());
    B->SetAdvancedPaint(false);
    B->SetFlat(true);
    // The tag is an index into KeyOfTag, whose entries run from 0 to 23. Tag 23 gives = and a red
    // key, tag 1 gives 7 and a blue one; a tag outside the table gives 0 and blue.
    const char16_t K = B->Tag() > 0 && B->Tag() <= 23 ? KeyOfTag[B->Tag()] : 0;
    const bool Red = K == u'+' || K == u'-' || K == u'*' || K == u'/' || K == 8 || K == u'C' || K == u'=';
    B->Font()->SetColor(Red ? clRed : clBlue);
    B->OnClick = [this](TObject* S) { ButtonClick(S); };
  }
  if (TextBox) {
    TextBox->SetCaption(QStringLiteral("0"));
    TextBox->SetAlignment(UseRightToLeftAlignment() ? taLeftJustify : taRightJustify);
  }
  TCustomControlEh::AfterConstruction();
}

void TCalculatorEh::CreateParams(TCreateParams& Params) {
  TCustomControlEh::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCalculatorEh::Paint() {
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

void TCalculatorEh::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is an extended window style chosen in CreateParams, so an existing window has to be
  // made again. Without a handle the new style is picked up when the window is first created.
  if (HandleAllocated()) RecreateWnd();
}

void TCalculatorEh::SetCalcClientHeight(Integer Value) {
  FClientHeight = Value;
  SetHeight(Value);
}

void TCalculatorEh::SetCalcClientWidth(Integer Value) {
  FClientWidth = Value;
  SetWidth(Value);
}

Integer TCalculatorEh::PixelsPerInch() const { return FPixelsPerInch == 0 ? Screen->PixelsPerInch() : FPixelsPerInch; }

void TCalculatorEh::SetPixelsPerInch(Integer Value) {
  // 0 means not set and makes the getter fall back to the screen's value. Other values up to 35
  // are ignored, so 36 is the smallest one kept.
  if (Value != 0 && Value <= 35) return;
  // During loading the first value other than 0 wins and later ones are ignored.
  if (ComponentState().Contains(csLoading) && FPixelsPerInch != 0) return;
  FPixelsPerInch = Value;
}

void TCalculatorEh::SetTextHeight(Integer Value) {
  if (Value <= 0 || Value == FTextHeight) return;
  // While loading, the height is recorded only as the base for later scaling; the controls keep
  // the bounds they were read with.
  if (ComponentState().Contains(csLoading)) {
    FTextHeight = Value;
    return;
  }
  // Rescales the keypad and the display with the font: positions and sizes by new / old.
  const Integer Old = FTextHeight;
  FTextHeight = Value;
  // MulDiv rounds to the nearest integer: going from 13 to 16, a width of 30 becomes 37. Old
  // cannot be 0, because the field starts at 13 and only positive heights are accepted.
  auto Scale = [&](Integer X) { return Integer(MulDiv(X, Value, Old)); };
  for (Integer I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    C->SetBounds(Scale(C->Left()), Scale(C->Top()), Scale(C->Width()), Scale(C->Height()));
  }
  // The loop above handled the direct children. This one takes owned controls that sit in another
  // parent, and the Parent test keeps a direct child from being scaled twice.
  for (Integer I = 0; I < ComponentCount(); ++I)
    if (auto* C = dynamic_cast<TControl*>(Components(I)); C && C->Parent() != this) {
      C->SetBounds(Scale(C->Left()), Scale(C->Top()), Scale(C->Width()), Scale(C->Height()));
      C->Font()->SetHeight(Scale(C->Font()->Height()));
    }
  Font()->SetHeight(Scale(Font()->Height()));
  SetBounds(Left(), Top(), Scale(Width()), Scale(Height()));
}

String TCalculatorEh::DisplayText() const { return TextBox ? TextBox->Caption() : String(); }

void TCalculatorEh::SetDisplayText(const String& Value) {
  if (TextBox) TextBox->SetCaption(Value);
}

Extended TCalculatorEh::DisplayValue() const {
  // The error text is not a number, so the value reads as 0; a caller that must tell an error from
  // a real 0 has to look at Status.
  if (FStatus == csErrorEh) return 0;
  // A partial text ("-") or one that is not a number at all reads as 0 rather than failing.
  Extended V = 0;
  if (!TextToFloat(Trim(DisplayText()), V, FormatSettings)) return 0;
  return V;
}

void TCalculatorEh::SetDisplayValue(Extended Value) {
  // General format with 15 digits hides binary rounding, so 0.1 + 0.2 shows 0.3. Very large or
  // small results come out in scientific notation with an E.
  SetDisplayText(FloatToStrF(Value, ffGeneral, MaxDisplayDigits, 0));
}

void TCalculatorEh::BeginNumber() {
  // csFirstEh means that the display holds a finished value which the next input replaces. In
  // csValidEh a number is being typed and its text must stay.
  if (FStatus != csFirstEh) return;
  FStatus = csValidEh;
  SetDisplayText(QStringLiteral("0"));
}

void TCalculatorEh::SetError() {
  FStatus = csErrorEh;
  SetDisplayText(QStringLiteral("Error"));
}

void TCalculatorEh::Clear() {
  FStatus = csFirstEh;
  SetDisplayValue(0);
  // An operator of = stands for no pending operation, so the next operator merely stores the
  // number typed before it.
  FOperator = QChar('=');
  FOperand = 0;
}

void TCalculatorEh::ProcessKey(Char Key) {
  Key = Key.toUpper();
  // The handler receives Key by reference and can clear it to suppress the default action. The
  // pop-up form does so after running DefaultProcessKey itself, which keeps an operation from
  // being applied twice.
  if (OnProcessKey) OnProcessKey(this, Key);
  if (!Key.isNull()) DefaultProcessKey(Key);
}

void TCalculatorEh::DefaultProcessKey(Char Key) {
  char16_t C = Key.unicode();
  // In the error state each key but C becomes 0, which matches no branch below.
  if (FStatus == csErrorEh && C != u'C') C = 0;
  const Char D = FormatSettings.DecimalSeparator;
  // Comma, point and the locale's own separator all enter the locale's separator. On a finished
  // value BeginNumber first shows 0, so the result is "0." and a second separator is ignored.
  if (C != 0 && (C == D.unicode() || C == u',' || C == u'.')) {
    BeginNumber();
    if (!DisplayText().contains(D)) SetDisplayText(DisplayText() + D);
    return;
  }
  if (C >= u'0' && C <= u'9') {
    BeginNumber();
    String T = DisplayText();
    // The lone 0 is dropped so that typing 7 gives "7" and not "07".
    if (T == QStringLiteral("0")) T.clear();
    // A display in scientific notation takes no more digits, as they would be added to the
    // exponent.
    if (!T.contains(u'E')) {
      // MinusPos is 0 without a minus and 1 for a leading one, so the sign does not use up a
      // digit: the text may hold 15 characters, or 16 with a minus. A decimal separator counts as
      // one of them.
      const Integer MinusPos = Integer(T.indexOf(u'-')) + 1;
      if (Integer(T.size()) < MaxDisplayDigits + MinusPos) T += QChar(C);
      SetDisplayText(T.isEmpty() ? QStringLiteral("0") : T);
    }
  } else if (C == 8) {
    BeginNumber();
    const String T = DisplayText();
    // The display is not left empty or with a bare minus: "-57" becomes "-5", and "-5" becomes
    // "0".
    if (T.size() == 1 || (T.size() == 2 && T.at(0) == u'-'))
      SetDisplayText(QStringLiteral("0"));
    else
      SetDisplayText(T.left(T.size() - 1));
  } else if (IsOperatorKey(C)) {
    // An operation is applied only if a number was entered since the last operator. In "5 + * 3 ="
    // the * finds csFirstEh and just replaces the pending +, so the result is 15.
    if (FStatus == csValidEh) {
      // Set before the calculation, because a division by zero below replaces it with csErrorEh.
      FStatus = csFirstEh;
      Extended A = DisplayValue();
      const char16_t Pending = FOperator.unicode();
      // After * or / the percentage is a plain fraction, after + or - it is a share of the stored
      // operand: "200 * 10 %" gives 20, and "200 + 10 %" gives 200 + 20 = 220.
      if (C == u'%') {
        if (Pending == u'*' || Pending == u'/')
          A = A / 100;
        else if (Pending == u'+' || Pending == u'-')
          A = FOperand * A / 100;
      }
      switch (Pending) {
        case u'*':
          SetDisplayValue(FOperand * A);
          break;
        case u'+':
          SetDisplayValue(FOperand + A);
          break;
        case u'-':
          SetDisplayValue(FOperand - A);
          break;
        case u'/':
          if (A == 0)
            SetError();
          else
            SetDisplayValue(FOperand / A);
          break;
        default:
          // "%" after "=" shows the percent value itself.
          if (C == u'%') SetDisplayValue(A);
          break;
      }
    }
    FOperator = QChar(C);
    // The value now shown becomes the left side of the next operation, which is what chains
    // operators from left to right.
    FOperand = DisplayValue();
  } else if (C == u'I') {
    // The status is left alone, so a number being typed stays open: 5, I, 3 gives -53.
    SetDisplayValue(-DisplayValue());
  } else if (C == u'R') {
    // Marks the result as finished, so that the next digit starts a new number; SetError may still
    // override it.
    FStatus = csFirstEh;
    const Extended V = DisplayValue();
    if (V == 0)
      SetError();
    else
      SetDisplayValue(1 / V);
  } else if (C == u'S') {
    FStatus = csFirstEh;
    const Extended V = DisplayValue();
    if (V < 0)
      SetError();
    else
      SetDisplayValue(std::sqrt(V));
  } else if (C == u'C') {
    Clear();
  } else if (C == 3) {
    // Code 3 is the character that Ctrl+C produces, and 22 below is Ctrl+V.
    Clipboard()->SetAsText(DisplayText());
  } else if (C == 22) {
    if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT)) {
      Extended V = 0;
      // A text that is not a number leaves the display as it was.
      if (TextToFloat(Trim(Clipboard()->AsText()), V, FormatSettings))
        SetDisplayValue(V);
      else
        MessageBeep(0);
    }
  }
  UpdateEqualCaption();
}

void TCalculatorEh::UpdateEqualCaption() {
  if (!spEqual) return;
  const char16_t Op = FOperator.unicode();
  // The caption doubles as state, since EnterCanClose compares it with "Ok". After "7 + 2" it is
  // "=" and Enter calculates; then it is "Ok" and Enter closes the form. An operand of 0 does not
  // count as pending.
  const bool Pending = FOperand != 0 && FStatus == csValidEh && (Op == u'*' || Op == u'+' || Op == u'-' || Op == u'/');
  spEqual->SetCaption(Pending ? QStringLiteral("=") : QStringLiteral("Ok"));
}

void TCalculatorEh::ButtonClick(TObject* Sender) {
  auto* B = dynamic_cast<TControl*>(Sender);
  if (!B || B->Tag() <= 0 || B->Tag() > 23) return;
  Char K = QChar(KeyOfTag[B->Tag()]);
  // Turned into the locale's separator here, so that OnProcessKey handlers see the character which
  // will be shown.
  if (K == u'.') K = FormatSettings.DecimalSeparator;
  ProcessKey(K);
}

void TCalculatorEh::KeyPress(Char& Key) {
  TCustomControlEh::KeyPress(Key);
  if (Key.isNull()) return;
  ProcessKey(Key);
  // Clearing the key tells the caller that it has been used.
  Key = QChar();
}

void TCalculatorEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControlEh::KeyDown(Key, Shift);
  // Delete produces no character message, so it cannot arrive through KeyPress and is mapped to C
  // here.
  if (Key == VK_DELETE) {
    ProcessKey(QChar('C'));
    Key = 0;
  }
}

bool TCalculatorEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  if (TCustomControlEh::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  if (FStatus != csErrorEh && WheelDelta != 0) {
    // A wheel message changes the value by 1 whatever the size of its delta. The status then
    // becomes csValidEh, so the new number takes part in a pending operation: "5 +", one step up,
    // "=" gives 5 + 6 = 11.
    SetDisplayValue(DisplayValue() + (WheelDelta > 0 ? 1 : -1));
    if (FStatus == csFirstEh) FStatus = csValidEh;
  }
  return true;
}

// ==== TPopupCalculatorFormEh =============================================================================

TPopupCalculatorFormEh::TPopupCalculatorFormEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner, 0) {
  SetFormElements(TDropDownFormElementsEh());
  SetBorderWidth(2);
  SetKeyPreview(true);
  SetFormStyle(fsStayOnTop);
  CurFontHeight = Font()->Height();
  Calculator = NewObject<TCalculatorEh>(this);
  Calculator->SetParent(this);
  Calculator->SetDisplayValue(0);
  Calculator->OnProcessKey = [this](TObject* S, Char& K) { CalculatorProcessKey(S, K); };
  SetActiveControl(Calculator);
  UpdateFormSize();
}

TPopupCalculatorFormEh::~TPopupCalculatorFormEh() {
  // The calculator is owned by the form and outlives this destructor body, while its handler
  // captures the form; it is detached so that no late key reaches a half-destroyed object.
  if (Calculator) Calculator->OnProcessKey = nullptr;
}

void TPopupCalculatorFormEh::UpdateFormSize() {
  if (!Calculator) return;
  const Integer B = BorderWidth();
  Calculator->SetBounds(B, B, Calculator->Width(), Calculator->Height());
  // The form is sized from the calculator, not the other way round: with a border of 2 a
  // calculator 200 wide gives a client width of 204.
  SetClientSize(TPoint(Calculator->Width() + 2 * B, Calculator->Height() + 2 * B));
}

void TPopupCalculatorFormEh::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomDropDownFormEh::AlignControls(AControl, Rect);
  // Resizing the form aligns its controls again; the size test ends that loop once form and
  // calculator agree.
  if (Calculator && (ClientWidth() != Calculator->Width() + 2 * BorderWidth() ||
                     ClientHeight() != Calculator->Height() + 2 * BorderWidth()))
    UpdateFormSize();
}

void TPopupCalculatorFormEh::DrawBorder() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  // A dark outer line and a raised inner edge, one pixel each, fill the border width of 2 set in
  // the constructor.
  C->Brush()->SetColor(StyleServices()->GetSystemColor(cl3DDkShadow));
  C->FrameRect(R);
  R.Inflate(-1, -1);
  DrawEdge(C->Handle(), &R, BDR_RAISEDINNER, BF_RECT);
}

bool TPopupCalculatorFormEh::EnterCanClose() const {
  return Calculator->spEqual && Calculator->spEqual->Caption() == QStringLiteral("Ok");
}

Variant TPopupCalculatorFormEh::GetValue() {
  if (Calculator->Status() == csErrorEh) return VarAsError(1);
  return Variant(double(Calculator->DisplayValue()));
}

void TPopupCalculatorFormEh::SetValue(const Variant& Value) {
  // Clearing first drops a pending operation and an error state left from the last use. Null,
  // empty or unconvertible values then show as 0.
  Calculator->Clear();
  double D = 0;
  if (!VarIsNull(Value) && !Value.IsEmpty()) {
    try {
      D = Value.AsDouble();
    } catch (const Exception&) {
      D = 0;
    }
  }
  Calculator->SetDisplayValue(D);
}

void TPopupCalculatorFormEh::SetFontTextHeight(const Variant& Value) {
  Integer H = 0;
  try {
    H = Value.AsInteger();
  } catch (const Exception&) {
    return;
  }
  if (H <= 0 || H == Calculator->TextHeight()) return;
  Calculator->SetTextHeight(H);
  UpdateFormSize();
}

void TPopupCalculatorFormEh::CloseFromKey(bool Accept) {
  // The result is set before Close so that the closing code can already read it.
  SetModalResult(Accept ? mrOk : mrCancel);
  Close();
}

void TPopupCalculatorFormEh::CalculatorProcessKey(TObject*, Char& Key) {
  const char16_t C = Key.unicode();
  // Closes only while the = button reads "Ok"; otherwise the key goes on to DefaultProcessKey and
  // just calculates.
  if ((C == 13 || C == u'=') && EnterCanClose()) {
    // A pending operation is applied before the value is taken ("0 - 5" Enter gives -5).
    Calculator->DefaultProcessKey(Key);
    Key = QChar();
    CloseFromKey(true);
  } else if (C == 27) {
    CloseFromKey(false);
  }
}

void TPopupCalculatorFormEh::Show(const TPoint& Pos, const TCloseWinCallbackProcEh& CloseCallback) {
  OnCloseCallback = CloseCallback;
  auto* DynParams = new TDynVarsEh(nullptr);
  auto* SysParams = new TEditControlDropDownFormSysParams;
  // The rectangle has no size because the caller gives a point, not a control, to drop down from.
  ExecuteNomodal(TRect(Pos.X, Pos.Y, Pos.X, Pos.Y), nullptr, daLeft, DynParams, SysParams,
                 [this](TCustomForm*, bool Accept, TDynVarsEh* D, TDropDownFormSysParams* S) {
                   // Both parameter objects were allocated in Show and are freed here, once the
                   // form has closed.
                   delete D;
                   delete S;
                   if (OnCloseCallback) {
                     // The callback is copied before the call, so it may call Show and replace
                     // OnCloseCallback without destroying the function that is running.
                     TCloseWinCallbackProcEh Callback = OnCloseCallback;
                     Callback(this, Accept);
                   }
                 });
}

// Hidden by its owner: closed without accepting, so that the close callback frees the parameters once.
void TPopupCalculatorFormEh::Hide() {
  if (!Visible()) return;
  SetModalResult(mrCancel);
  Close();
}

void CalculatorEhInitialization() {
  if (!GridLibManager()->PopupCalculatorClass)
    GridLibManager()->PopupCalculatorClass = TPopupCalculatorFormEh::StaticClass();
}

namespace {
// The initializer runs during static initialization, which makes both classes known by name before
// a layout is read; the constant itself carries no information.
const bool CalculatorEhRegistered = [] {
  RegisterClasses({TCalculatorEh::StaticClass(), TPopupCalculatorFormEh::StaticClass()});
  return true;
}();
}  // namespace
