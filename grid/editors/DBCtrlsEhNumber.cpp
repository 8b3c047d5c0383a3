// The number edit: number-text routines, the edit format, typing filter, stepping and the calculator.
#include <algorithm>
#include <cmath>

#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "grid/editors/DBCtrlsEhNumber.h"

IMPLEMENT_CLASS(TCustomDBNumberEditEh, TCustomDBEditEh)
IMPLEMENT_CLASS(TDBNumberEditEh, TCustomDBNumberEditEh)

// ==== number text ===========================================================================================

namespace {

bool IsDigit(QChar C) { return C.unicode() >= u'0' && C.unicode() <= u'9'; }
bool IsExpMark(QChar C) { return C == u'E' || C == u'e'; }
bool IsSign(QChar C) { return C == u'+' || C == u'-'; }

// A space the user typed or pasted, as against the thousands separator the edit itself puts between groups (and
// puts anew after every key): the user's spaces stay where they were typed, so that "12 5" never reads as 125.
bool IsUserSpace(QChar C) {
  return C != FormatSettings.ThousandSeparator && (C == u' ' || C == QChar(0xA0) || C == QChar(0x202F));
}
bool HasUserSpace(const String& S) { return std::any_of(S.begin(), S.end(), IsUserSpace); }

}  // namespace

String NormalizeNumberText(const String& S) {
  const QChar D = FormatSettings.DecimalSeparator;
  const QChar T = FormatSettings.ThousandSeparator;
  const QChar A = GridLibManager()->AltDecimalSeparator;
  bool UseA = false;
  if (!S.contains(D)) {
    bool SeenA = false;
    for (const QChar C : S) {
      if (C != A) continue;
      if (SeenA) {
        UseA = false;
        break;
      }
      SeenA = UseA = true;
    }
  }
  String R;
  R.reserve(S.size());
  bool SignKept = false, DigitKept = false, ExpKept = false;
  for (const QChar C : S) {
    if (C == D || (UseA && C == A)) {
      R += C;
    } else if (IsSign(C)) {
      // A sign starts the number, or the exponent right after its mark.
      if (!R.isEmpty() && IsExpMark(R.back()))
        R += C;
      else if (!SignKept && !DigitKept) {
        R += C;
        SignKept = true;
      }
    } else if (IsExpMark(C)) {
      if (!ExpKept) {
        R += C;
        ExpKept = true;
      }
    } else if (IsDigit(C)) {
      R += C;
      DigitKept = true;
    }
  }
  if (T != D) R.remove(T);
  if (UseA && A != D && A != T) R.replace(A, D);
  return R;
}

bool TryTextToFloatEh(const String& S, Extended& Value) {
  const QChar D = FormatSettings.DecimalSeparator;
  for (const QChar C : S)
    if (C != D && !IsSign(C) && !IsDigit(C) && !IsExpMark(C)) return false;
  if (S == QStringLiteral("+") || S == QStringLiteral("-")) {
    Value = 0;
    return true;
  }
  if (S.isEmpty()) return false;
  return TextToFloat(S.left(127), Value, FormatSettings);
}

bool ReadNumberTextEh(const String& S, Extended& Value, Integer& Decimals) {
  const QChar D = FormatSettings.DecimalSeparator;
  const QChar T = FormatSettings.ThousandSeparator;
  const QChar A = GridLibManager()->AltDecimalSeparator;
  auto IsGroupMark = [&](QChar C) { return C != D && (C == T || C == u' ' || C == QChar(0xA0) || C == QChar(0x202F)); };
  auto IsDecimalMark = [&](QChar C) { return C == D || (C == A && A != T); };
  const String Text = S.trimmed();
  const qsizetype N = Text.size();
  qsizetype I = 0;
  bool Negative = false;
  if (I < N && IsSign(Text.at(I))) Negative = Text.at(I++) == u'-';
  // The integer digits, ungrouped or in groups of three after a first group of one to three.
  String Int;
  Integer Run = 0;
  bool Grouped = false;
  for (; I < N && (IsDigit(Text.at(I)) || IsGroupMark(Text.at(I))); ++I) {
    if (IsDigit(Text.at(I))) {
      Int += Text.at(I);
      ++Run;
      continue;
    }
    if (Run == 0 || Run > 3 || (Grouped && Run != 3)) return false;
    Grouped = true;
    Run = 0;
  }
  if (Grouped && Run != 3) return false;
  String Frac;
  if (I < N && IsDecimalMark(Text.at(I)))
    for (++I; I < N && IsDigit(Text.at(I)); ++I) Frac += Text.at(I);
  if (Int.isEmpty() && Frac.isEmpty()) return false;
  // Nothing else: no exponent ("1e3" is no number a person writes, and would be 1000), no letters, no second mark.
  if (I != N) return false;
  // Leading zeros of the integer part and trailing zeros of the decimals dropped.
  const String Digits = Int + Frac;
  const qsizetype Point = Int.size();
  String Whole = Digits.left(Point), Fraction = Digits.mid(Point);
  while (Whole.size() > 1 && Whole.at(0) == u'0') Whole.remove(0, 1);
  if (Whole.isEmpty()) Whole = QStringLiteral("0");
  while (!Fraction.isEmpty() && Fraction.back() == u'0') Fraction.chop(1);
  const String Plain = Fraction.isEmpty() ? Whole : Whole + u'.' + Fraction;
  bool Ok = false;
  const double X = Plain.toDouble(&Ok);
  // The value is kept as a double: a number it does not hold digit for digit would be stored as another one.
  if (!Ok || !std::isfinite(X) || QString::number(X, 'f', int(Fraction.size())) != Plain) return false;
  Value = Negative && X != 0 ? -X : X;
  Decimals = Integer(Fraction.size());
  return true;
}

String GroupNumberDigitsEh(const String& S, bool AddSeparators) {
  const QChar D = FormatSettings.DecimalSeparator;
  const QChar T = FormatSettings.ThousandSeparator;
  qsizetype Start = 0;
  if (!S.isEmpty() && IsSign(S.at(0))) Start = 1;
  qsizetype End = S.size();
  const qsizetype DPos = S.indexOf(D, Start);
  if (DPos >= 0) End = DPos;
  for (qsizetype I = Start; I < End; ++I)
    if (IsExpMark(S.at(I))) {
      End = I;
      break;
    }
  String R = S.left(Start);
  const qsizetype N = End - Start;
  R.reserve(S.size() + N / 3 + 1);
  for (qsizetype I = 0; I < N; ++I) {
    if (AddSeparators && I > 0 && (N - I) % 3 == 0) R += T;
    R += S.at(Start + I);
  }
  R += S.mid(End);
  return R;
}

String CurrencyEditFormatEh() { return QStringLiteral(",#.") + String(FormatSettings.CurrencyDecimals, u'0'); }

String EditFormatOfDisplayFormatEh(const String& DisplayFormat) {
  String R;
  QChar Quote;
  bool InQuote = false, Exp = false, ExpPlus = false;
  Integer DroppedZeros = 0;
  for (const QChar C : DisplayFormat) {
    if (InQuote) {
      if (C == Quote) InQuote = false;
      continue;
    }
    if (C == u'"' || C == u'\'') {
      InQuote = true;
      Quote = C;
      Exp = ExpPlus = false;
    } else if (IsExpMark(C)) {
      Exp = true;
      ExpPlus = false;
    } else if (C == u'+' && Exp && !ExpPlus) {
      ExpPlus = true;
    } else if (C == u'0' && ExpPlus) {
      if (DroppedZeros >= 4) break;
      ++DroppedZeros;
    } else if (C == u'#' || C == u',' || C == u'.' || C == u'0') {
      R += C;
      Exp = ExpPlus = false;
    } else if (C == u';') {
      break;
    } else {
      Exp = ExpPlus = false;
    }
  }
  return R;
}

// ==== TCustomDBNumberEditEh =================================================================================

TCustomDBNumberEditEh::TCustomDBNumberEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  FValue = Null();
  SetMaxLength(0);
  ReplaceEditButton();
  DataChanged();
}

TCustomDBNumberEditEh::~TCustomDBNumberEditEh() {
  FDestroying = true;
  if (auto* F = dynamic_cast<TPopupCalculatorFormEh*>(FDropDownCalculator)) F->OnCloseCallback = nullptr;
  if (FCalculatorVisible) {
    FCalculatorVisible = false;
    if (auto* I = dynamic_cast<IPopupCalculatorEh*>(FDropDownCalculator)) I->Hide();
  }
  SetDataSource(nullptr);
}

TEditButtonEh* TCustomDBNumberEditEh::CreateEditButton() {
  return new TDropDownEditButtonEh(static_cast<TWinControl*>(this));
}

// ---- properties -------------------------------------------------------------------------------------------

String TCustomDBNumberEditEh::DisplayFormat() const {
  if (FNumberAssignedValues.Contains(evDisplayFormatEh)) return FDisplayFormat;
  TField* F = Field();
  if (auto* N = dynamic_cast<TNumericField*>(F)) return N->DisplayFormat();
  if (auto* DT = dynamic_cast<TDateTimeField*>(F)) return DT->DisplayFormat();
  if (auto* TS = dynamic_cast<TSQLTimeStampField*>(F)) return TS->DisplayFormat();
  if (auto* AG = dynamic_cast<TAggregateField*>(F)) return AG->DisplayFormat();
  return String();
}

void TCustomDBNumberEditEh::SetDisplayFormat(const String& Value) {
  if (FNumberAssignedValues.Contains(evDisplayFormatEh) && Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  FNumberAssignedValues << evDisplayFormatEh;
  Invalidate();
  DataChanged();
}

bool TCustomDBNumberEditEh::currency() const {
  if (FNumberAssignedValues.Contains(evCurrencyEh)) return FCurrency;
  TField* F = Field();
  if (auto* Fl = dynamic_cast<TFloatField*>(F)) return Fl->IsCurrency();
  if (auto* B = dynamic_cast<TBCDField*>(F)) return B->IsCurrency();
  if (auto* FB = dynamic_cast<TFMTBCDField*>(F)) return FB->IsCurrency();
  return false;
}

void TCustomDBNumberEditEh::SetCurrency(bool Value) {
  if (FNumberAssignedValues.Contains(evCurrencyEh) && Value == FCurrency) return;
  FCurrency = Value;
  FNumberAssignedValues << evCurrencyEh;
  Invalidate();
  DataChanged();
}

Extended TCustomDBNumberEditEh::MinValue() const {
  if (FNumberAssignedValues.Contains(evMinValueEh)) return FMinValue;
  TField* F = Field();
  if (auto* I = dynamic_cast<TIntegerField*>(F)) return Extended(I->MinValue());
  if (auto* B = dynamic_cast<TBCDField*>(F)) return Extended(B->MinValue().ToDouble());
  if (auto* Fl = dynamic_cast<TFloatField*>(F)) return Fl->MinValue();
  return 0;
}

Extended TCustomDBNumberEditEh::MaxValue() const {
  if (FNumberAssignedValues.Contains(evMaxValueEh)) return FMaxValue;
  TField* F = Field();
  if (auto* I = dynamic_cast<TIntegerField*>(F)) return Extended(I->MaxValue());
  if (auto* B = dynamic_cast<TBCDField*>(F)) return Extended(B->MaxValue().ToDouble());
  if (auto* Fl = dynamic_cast<TFloatField*>(F)) return Fl->MaxValue();
  return 0;
}

void TCustomDBNumberEditEh::SetMinValue(Extended Value) {
  if (FNumberAssignedValues.Contains(evMinValueEh) && Value == FMinValue) return;
  FMinValue = Value;
  FNumberAssignedValues << evMinValueEh;
  if (DataIndepended() && !ComponentState().Contains(csLoading)) UpdateData();
}

void TCustomDBNumberEditEh::SetMaxValue(Extended Value) {
  if (FNumberAssignedValues.Contains(evMaxValueEh) && Value == FMaxValue) return;
  FMaxValue = Value;
  FNumberAssignedValues << evMaxValueEh;
  if (DataIndepended() && !ComponentState().Contains(csLoading)) UpdateData();
}

void TCustomDBNumberEditEh::SetDecimalPlaces(Cardinal Value) {
  FDecimalPlaces = Value;
  DataChanged();
  Invalidate();
}

TAlignment TCustomDBNumberEditEh::DefaultAlignment() {
  if (TField* F = Field()) return F->Alignment();
  return taRightJustify;
}

// The native edit carries the text alignment (mirrored for right-to-left).
void TCustomDBNumberEditEh::CreateParams(TCreateParams& Params) {
  TCustomDBEditEh::CreateParams(Params);
  TAlignment A = Alignment();
  if (UseRightToLeftAlignment() && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
  TCustomEdit::SetAlignment(A);
}

// ---- value ------------------------------------------------------------------------------------------------

// Only limits set on the edit itself bound the value; the field's limits are reported, not applied. MinValue
// above MaxValue bounds it on one side only: from below when MaxValue is 0, from above when MinValue is 0.
bool TCustomDBNumberEditEh::HasLowerBound() const {
  return FMinValue < FMaxValue || (FMinValue > FMaxValue && FMaxValue == 0);
}

bool TCustomDBNumberEditEh::HasUpperBound() const {
  return FMinValue < FMaxValue || (FMinValue > FMaxValue && FMinValue == 0);
}

bool TCustomDBNumberEditEh::KeepsDecimals(Integer Decimals) const {
  return FDecimalPlaces > 37 || Decimals <= Integer(FDecimalPlaces);
}

bool TCustomDBNumberEditEh::CanHoldNumber(Extended X, Integer Decimals) const {
  return KeepsDecimals(Decimals) && !(HasLowerBound() && X < FMinValue) && !(HasUpperBound() && X > FMaxValue);
}

Extended TCustomDBNumberEditEh::AdjustValueToRange(Extended X) {
  if (HasLowerBound() && X < FMinValue) X = FMinValue;
  if (HasUpperBound() && X > FMaxValue) X = FMaxValue;
  if (FDecimalPlaces == 0) {
    X = std::nearbyint(X);
  } else if (FDecimalPlaces <= 37) {
    Extended P = 1;
    for (Cardinal I = 0; I < FDecimalPlaces; ++I) P *= 10;
    X = std::nearbyint(X * P) / P;
  }
  return X;
}

String TCustomDBNumberEditEh::GetDisplayText() {
  if (VarIsNull(FValue) || FValue.IsEmpty()) return String();
  const double V = FValue.AsDouble();
  const String DF = DisplayFormat();
  if (!DF.isEmpty()) return FormatFloat(DF, V);
  if (currency()) {
    Currency C{};
    C = Currency::FromRaw(Int64(std::nearbyint(Extended(V) * 10000)));
    return CurrToStrF(C, ffCurrency, FormatSettings.CurrencyDecimals);
  }
  return FloatToStr(V);
}

Variant TCustomDBNumberEditEh::GetVariantValue() { return FValue; }

void TCustomDBNumberEditEh::SetTextGuarded(const String& Value) { SetNativeText(Value); }

void TCustomDBNumberEditEh::InternalSetValue(const Variant& AValue) {
  if (FTextRefused) {
    FTextRefused = false;
    Invalidate();
  }
  if (VarIsNull(AValue) || AValue.IsEmpty()) {
    FValue = Null();
    SetTextGuarded(String());
    return;
  }
  const double V = AValue.AsDouble();
  FValue = Variant(V);
  FDataLink->Modified();
  if (FFocused && FDataLink->CanModify())
    ReformatEditText(FormatFloat(FEditFormat, V));
  else
    SetTextGuarded(GetDisplayText());
}

void TCustomDBNumberEditEh::InternalSetText(const String& AText) {
  if (AText.isEmpty()) {
    InternalSetValue(Null());
    return;
  }
  InternalSetValue(Variant(double(StrToFloat(NormalizeNumberText(AText)))));
}

void TCustomDBNumberEditEh::ReformatEditText(const String& NewText) {
  // Grouped by the user: regrouped, the digits typed after it would be read against groups the user never made.
  if (HasUserSpace(NewText) && NewText == EditText()) return;
  const Integer Caret = SelStart();
  const Integer OldLen = Integer(EditText().size());
  String S = NewText;
  if (!S.isEmpty() && S != QStringLiteral("-")) S = NormalizeNumberText(S);
  S = GroupNumberDigitsEh(S, FEditFormat.contains(u','));
  if (S == EditText()) return;
  SetTextGuarded(S);
  if (Focused() && !ComponentState().Contains(csDesigning))
    SetSelStart(std::max(0, Caret + Integer(S.size()) - OldLen));
}

void TCustomDBNumberEditEh::UpdateLinkData() {
  // A number typed outside MinValue .. MaxValue is held as no value while more keys may still bring it within
  // (see Change); written back, it is refused like any other text the edit cannot take.
  if (!FTextRefused && VarIsNull(FValue) && !NormalizeNumberText(EditText()).isEmpty()) {
    FTextRefused = true;
    Invalidate();
  }
  // A refused text is no value: the field gets the conversion error its own text setter would raise, a
  // data-independent value stays as it was (Escape shows it again).
  if (FTextRefused) {
    if (DataIndepended()) return;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(EditText()));
  }
  FDataLink->SetValue(FValue);
}

// Moving the focus re-reads the value; a refused text stays as typed instead, for the user to see and mend.
void TCustomDBNumberEditEh::SetFocused(bool Value) {
  if (!FTextRefused) {
    TCustomDBEditEh::SetFocused(Value);
    return;
  }
  FFocused = Value;
  Invalidate();
}

void TCustomDBNumberEditEh::PaintRequiredState(TCanvas* ACanvas) {
  TCustomDBEditEh::PaintRequiredState(ACanvas);
  if (!FTextRefused) return;
  ACanvas->Pen()->SetColor(clRed);
  ACanvas->Pen()->SetStyle(psSolid);
  ACanvas->Pen()->SetWidth(2);
  ACanvas->Brush()->SetStyle(bsClear);
  const TRect R = ClientRect();
  ACanvas->Rectangle(R.Left + 1, R.Top + 1, R.Right, R.Bottom);
  ACanvas->Brush()->SetStyle(bsSolid);
}

void TCustomDBNumberEditEh::UpdateEditFormat() {
  const String DF = DisplayFormat();
  FEditFormat = DF.isEmpty() && currency() ? CurrencyEditFormatEh() : EditFormatOfDisplayFormatEh(DF);
}

void TCustomDBNumberEditEh::DataChanged() {
  if (FDestroying || !FDataLink) return;
  UpdateEditFormat();
  if (TField* F = Field()) {
    bool Handled = false;
    Variant V;
    if (OnGetFieldData) OnGetFieldData(this, V, Handled);
    if (Handled) {
      InternalSetValue(V);
    } else {
      if (!TCustomDBEditEh::FAssignedValues.Contains(evAlignmentEh) && F->Alignment() != FAlignment) {
        FAlignment = F->Alignment();
        if (HandleAllocated()) RecreateWnd();
      }
      InternalSetValue(F->AsVariant());
    }
  } else if (FDataLink->DataIndepended()) {
    InternalSetValue(FDataLink->DataIndependentValue);
  } else {
    InternalSetValue(Null());
  }
  UpdateReadOnlyState();
  SetModified(false);
  FDataLink->SetModified(false);
  Invalidate();
}

// The typed text re-grouped and read back; a value outside the range shows as typed until the data is
// read again after UpdateData.
void TCustomDBNumberEditEh::Change() {
  if (FDestroying) return;
  if (!FInternalTextSetting) {
    if (FRefusedKey) {
      FRefusedKey = false;
      FTextRefused = true;
    }
    if (FTextRefused) {
      // Kept as typed, unformatted, until it reads as a number again.
      if (!CanHoldText(EditText())) {
        FValue = Null();
        Invalidate();
        TCustomDBEditEh::Change();
        return;
      }
      FTextRefused = false;
      Invalidate();
    } else if (HasUserSpace(EditText()) && !CanHoldText(EditText())) {
      // A key that deletes can leave the user's spaces out of their groups ("1 234" to "1 23").
      FTextRefused = true;
      FValue = Null();
      Invalidate();
      TCustomDBEditEh::Change();
      return;
    }
    ReformatEditText(EditText());
    const String N = NormalizeNumberText(EditText());
    if (N.isEmpty()) {
      FValue = Null();
      SetTextGuarded(String());
    } else if (N == QStringLiteral("+") || N == QStringLiteral("-")) {
      FValue = Variant(double(AdjustValueToRange(0)));
    } else {
      // A text that does not convert (an exponent mark left without digits) keeps the last value. A number outside
      // the range is no value (never the bound in its place): more keys may still bring it within, and written back
      // as it stands it is refused (UpdateLinkData).
      Extended X = 0;
      Integer Decimals = 0;
      if (TextToFloat(N, X, FormatSettings))
        FValue = ReadNumberTextEh(N, X, Decimals) && CanHoldNumber(X, Decimals) ? Variant(double(AdjustValueToRange(X)))
                                                                                : Null();
    }
  }
  TCustomDBEditEh::Change();
}

// ---- typing -----------------------------------------------------------------------------------------------

bool TCustomDBNumberEditEh::CanHoldText(const String& Text) const {
  const String T = Text.trimmed();
  if (T.isEmpty()) return true;
  const bool NonNegative = HasLowerBound() && FMinValue >= 0;
  if (T == QStringLiteral("+") || T == QStringLiteral("-")) return !(NonNegative && T == QStringLiteral("-"));
  if (FDecimalPlaces == 0 &&
      (T.contains(FormatSettings.DecimalSeparator) || T.contains(GridLibManager()->AltDecimalSeparator)))
    return false;
  Extended X = 0;
  Integer Decimals = 0;
  if (!ReadNumberTextEh(T, X, Decimals)) return false;
  if (NonNegative && T.startsWith(u'-')) return false;
  return CanHoldNumber(X, Decimals);
}

bool TCustomDBNumberEditEh::IsValidChar(QChar InputChar) {
  if (InputChar.unicode() < 32 || FRefusedKey) return true;
  const QChar D = FormatSettings.DecimalSeparator;
  const String T = EditText();
  const Integer SS = std::clamp(SelStart(), 0, Integer(T.size()));
  const Integer SL = std::clamp(SelLength(), 0, Integer(T.size()) - SS);
  if (IsDigit(InputChar) && SL == 0) {
    const qsizetype DPos = T.indexOf(D);
    const String Int = DPos >= 0 ? T.left(DPos) : T;
    const Integer Digits = Integer(std::count_if(Int.begin(), Int.end(), IsDigit));
    // Past 17 significant digits a double no longer holds what was typed.
    if (Digits >= 17 - Integer(std::min<Cardinal>(FDecimalPlaces, 16))) return false;
  }
  if (InputChar == D && FDecimalPlaces == 0) return false;
  // The user's spaces are thousands marks only between groups of three digits: a text that holds one elsewhere
  // ("12 5", "1 23" on its way to "1 234") is no number, whatever its digits would make without it.
  const String Typed = T.left(SS) + InputChar + T.mid(SS + SL);
  if (HasUserSpace(Typed) && !CanHoldText(Typed)) return false;
  const String Candidate = NormalizeNumberText(Typed);
  if (Candidate.isEmpty()) return true;
  const qsizetype DPos = Candidate.indexOf(D);
  if (DPos >= 0) {
    qsizetype End = Candidate.size();
    for (qsizetype I = DPos + 1; I < Candidate.size(); ++I)
      if (IsExpMark(Candidate.at(I))) {
        End = I;
        break;
      }
    if (End - DPos - 1 > qsizetype(FDecimalPlaces)) return false;
  }
  Extended V = 0;
  if (!TryTextToFloatEh(Candidate, V)) return false;
  // No number of a range that is not negative starts with a minus.
  if (HasLowerBound() && FMinValue >= 0 && Candidate.startsWith(u'-')) return false;
  if (Candidate == QStringLiteral("+") || Candidate == QStringLiteral("-")) return true;
  // The value is what the text shows, digit for digit, with no more decimals than the edit keeps.
  Integer Decimals = 0;
  if (!ReadNumberTextEh(Candidate, V, Decimals) || !KeepsDecimals(Decimals)) return false;
  // More keys only take the value further from zero: past a bound on that side it cannot come back.
  if (HasUpperBound() && V > std::max<Extended>(FMaxValue, 0)) return false;
  if (HasLowerBound() && V < std::min<Extended>(FMinValue, 0)) return false;
  return true;
}

void TCustomDBNumberEditEh::KeyPress(Char& Key) {
  const char16_t C = Key.unicode();
  if (FCalculatorVisible && (C == 13 || C == 27)) {
    CloseUp(C == 13);
    Key = QChar();
    return;
  }
  if (C == 8 && SelLength() == 0 && SelStart() > 0 &&
      EditText().at(SelStart() - 1) == FormatSettings.ThousandSeparator) {
    SetSelStart(SelStart() - 1);
    Key = QChar();
    return;
  }
  FRefusedKey = false;
  const Char Typed = Key;
  if (C == u',' || C == u'.') Key = FormatSettings.DecimalSeparator;
  // A key the edit cannot take goes into the text as typed and the text is refused (see Change): dropped, the keys
  // after it would make another number of what the user typed ("1,5" in a whole-number edit would become 15).
  // Letters and other signs are no part of number text: left to the filter they would vanish from it unseen.
  const QChar T = FormatSettings.ThousandSeparator;
  const bool NumberChar = IsDigit(Key) || IsSign(Key) || IsExpMark(Key) || Key == FormatSettings.DecimalSeparator ||
                          Key == T || Key == u' ' || Key == QChar(0xA0) || Key == QChar(0x202F);
  if (Key.unicode() >= 32 && (FTextRefused || !NumberChar || !IsValidChar(Key))) {
    MessageBeep(0);
    Key = Typed;
    FRefusedKey = true;
    TCustomDBEditEh::KeyPress(Key);
    if (Key.isNull()) {
      FRefusedKey = false;
      return;
    }
    // Put in by the edit itself: a digits-only native edit (NumbersOnly) would drop it again without a trace.
    const String T = EditText();
    const Integer S = std::clamp(SelStart(), 0, Integer(T.size()));
    const Integer L = std::clamp(SelLength(), 0, Integer(T.size()) - S);
    const Char In = Key;
    Key = QChar();
    TCustomMaskEdit::SetText(T.left(S) + In + T.mid(S + L));
    SetSelStart(S + 1);
    FRefusedKey = false;
    FDataLink->Modified();
    SetModified(true);
    return;
  }
  TCustomDBEditEh::KeyPress(Key);
}

void TCustomDBNumberEditEh::KeyDown(Word& Key, TShiftState Shift) {
  FRefusedKey = false;
  TCustomDBEditEh::KeyDown(Key, Shift);
  if (Key == 0) return;
  if ((Key == VK_UP || Key == VK_DOWN) && !FReadOnly) {
    IncrementValue(Key == VK_UP);
    Key = 0;
  }
}

void TCustomDBNumberEditEh::IncrementValue(bool IsIncrease) {
  if (FIncrement == 0 || !EditCanModify()) return;
  Extended V;
  if (VarIsNull(FValue) || FValue.IsEmpty())
    V = FIncrement;
  else
    V = FValue.AsDouble() + (IsIncrease ? FIncrement : -FIncrement);
  InternalSetValue(Variant(double(AdjustValueToRange(V))));
  if (Focused()) SelectAll();
}

void TCustomDBNumberEditEh::CMMouseWheel(TCMMouseWheel& Message) {
  if (FCalculatorVisible && FDropDownCalculator) {
    if (auto* F = dynamic_cast<TPopupCalculatorFormEh*>(FDropDownCalculator))
      F->Calculator->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    else
      FDropDownCalculator->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    Message.Result = 1;
    return;
  }
  TCustomDBEditEh::CMMouseWheel(Message);
  if (Message.Result != 0) return;
  if (!Message.ShiftState().Empty() || FReadOnly || !FDataLink->Edit() || Message.WheelDelta() == 0) return;
  IncrementValue(Message.WheelDelta() > 0);
  Message.Result = 1;
}

// The clipboard's text becomes the value when it reads as one number that the edit holds as it stands (see
// ReadNumberTextEh, the decimals and the range). Any other text is shown as pasted and refused, as a key the edit
// cannot take is: the value before it would otherwise stay in place of what the user meant, and be saved.
void TCustomDBNumberEditEh::PasteNumber() {
  if (!EditCanModify()) return;
  const String Old = EditText();
  const String Clip =
      Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT) ? Clipboard()->AsText() : String();
  Extended X = 0;
  Integer Decimals = 0;
  // As typed text is held (CanHoldText): no decimal mark in a whole-number box, no minus where none is allowed.
  bool Taken = ReadNumberTextEh(Clip, X, Decimals) && CanHoldText(Clip.trimmed());
  if (Taken) {
    try {
      SetValue(Variant(double(X)));
      const String N = NormalizeNumberText(EditText());
      Extended Back = 0;
      if (!N.isEmpty() && TextToFloat(N, Back, FormatSettings)) FValue = Variant(double(AdjustValueToRange(Back)));
    } catch (const Exception&) {
      SetTextGuarded(Old);
      Taken = false;
    }
  }
  if (Taken) return;
  MessageBeep(0);
  // One line in the edit: line ends and tabs read as the spaces they stand for.
  String Shown = Clip;
  for (QChar& C : Shown)
    if (C.unicode() < 32) C = u' ';
  Shown = Shown.trimmed();
  if (!Shown.isEmpty()) {
    SetTextGuarded(Shown);
    FTextRefused = true;
    FValue = Null();
    FDataLink->Modified();
    SetModified(true);
    Invalidate();
  }
  SelectAll();
  if (CanFocus()) SetFocus();
}

void TCustomDBNumberEditEh::DefaultHandler(void* Message) { TCustomDBEditEh::DefaultHandler(Message); }

// ---- buttons and the calculator ---------------------------------------------------------------------------

void TCustomDBNumberEditEh::DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control,
                                                    bool TopButton, bool&, bool& Handled) {
  if (Button->Style() == ebsUpDownEh || Button->Style() == ebsAltUpDownEh) {
    if (!FReadOnly && FDataLink->Edit()) {
      IncrementValue(TopButton);
      Handled = true;
    }
    return;
  }
  if (FCalculatorVisible) return;
  if (Control) Control->SetAlwaysDown(true);
  if (FMRUList->DroppedDown()) FMRUList->CloseUp(false);
  DropDown();
  if (FCalculatorVisible) SetDroppedDownButton(Button, Control);
  FNoClickCloseUp = true;
  Handled = true;
}

void TCustomDBNumberEditEh::DoEditButtonDefaultClick(TEditButtonEh*, TEditButtonControlEh*, bool&) {}

TWinControl* TCustomDBNumberEditEh::GetDropDownCalculator() {
  if (!FDropDownCalculator) {
    CalculatorEhInitialization();
    TClass Cls = GridLibManager()->PopupCalculatorClass;
    TWinControl* W = Cls ? dynamic_cast<TWinControl*>(Cls->CreateInstance(this)) : nullptr;
    if (!W) W = NewObject<TPopupCalculatorFormEh>(this);
    W->SetVisible(false);
    FDropDownCalculator = W;
  }
  return FDropDownCalculator;
}

bool TCustomDBNumberEditEh::IsCalculatorWindow(HWND Wnd) {
  TWinControl* W = FDropDownCalculator;
  return W && Wnd && W->HandleAllocated() && (Wnd == W->Handle() || IsChild(W->Handle(), Wnd));
}

void TCustomDBNumberEditEh::DropDown() {
  if (FCalculatorVisible) return;
  if (OnDropDown) OnDropDown(this);
  TWinControl* W = GetDropDownCalculator();
  auto* I = dynamic_cast<IPopupCalculatorEh*>(W);
  if (!I) return;
  W->HandleNeeded();
  I->SetValue(VarIsNull(FValue) || FValue.IsEmpty() ? Variant(0.0) : FValue);
  I->SetFlat(Flat());
  I->SetFontTextHeight(Variant(GetFontTextHeightEh(MeasureCanvas(), Font(), true)));
  TPoint P;
  GetDropDownControlPosEh(this, W, UseRightToLeftAlignment() ? 1 : 0, P);
  FCalculatorVisible = true;
  FDroppedDown = true;
  I->Show(P, [this](TCustomForm*, bool Accept) { CloseUp(Accept); });
  if (HandleAllocated()) HideCaret(Handle());
  SetSelLength(0);
}

void TCustomDBNumberEditEh::CloseUp(bool Accept) {
  if (!FCalculatorVisible) return;
  FCalculatorVisible = false;
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  TWinControl* W = FDropDownCalculator;
  auto* I = dynamic_cast<IPopupCalculatorEh*>(W);
  const HWND FocusWnd = GetFocus();
  if (IsCalculatorWindow(FocusWnd) && CanFocus()) SetFocus();
  if (I) I->Hide();
  if (HandleAllocated()) ShowCaret(Handle());
  FDroppedDown = false;
  TCustomDBEditEh::CloseUp(Accept);
  if (Accept && I && !FReadOnly && FDataLink->Edit()) {
    // A calculator in its error state gives no number: the value stays.
    const Variant V = I->GetValue();
    if (VarIsNumeric(V)) {
      InternalSetValue(V);
      if (Focused()) SelectAll();
    }
  }
  if (OnCloseUp) OnCloseUp(this, Accept);
  ResetDroppedDownButton();
}

void TCustomDBNumberEditEh::WndProc(TMessage& Message) {
  if (FCalculatorVisible && FDropDownCalculator &&
      (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN)) {
    const WPARAM K = Message.WParam;
    if (K == 8 || K == 13 || (K >= 32 && K <= 126)) {
      TWinControl* Target = FDropDownCalculator;
      if (auto* F = dynamic_cast<TPopupCalculatorFormEh*>(FDropDownCalculator)) Target = F->Calculator;
      Target->Perform(Message.Msg, Message.WParam, Message.LParam);
      return;
    }
  }
  if (Message.Msg == CM_WANTSPECIALKEY && FCalculatorVisible &&
      (Word(Message.WParam) == VK_RETURN || Word(Message.WParam) == VK_ESCAPE)) {
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_PASTE) {
    PasteNumber();
    return;
  }
  TCustomDBEditEh::WndProc(Message);
  if (Message.Msg == WM_KILLFOCUS && FCalculatorVisible &&
      !IsCalculatorWindow(reinterpret_cast<HWND>(Message.WParam)))
    CloseUp(false);
}

void TCustomDBNumberEditEh::CMCancelMode(TCMCancelMode& Message) {
  TCustomDBEditEh::CMCancelMode(Message);
  TControl* S = Message.Sender();
  if (!FCalculatorVisible || (S && S != this && ContainsControl(S))) return;
  if (S && FDropDownCalculator && (S == FDropDownCalculator || FDropDownCalculator->ContainsControl(S))) return;
  CloseUp(false);
}

PUBLISHED_BEGIN(TDBNumberEditEh)
PUBLISH_PROPERTY(DataField, &TDBNumberEditEh::DataField, &TDBNumberEditEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBNumberEditEh::DataSource, &TDBNumberEditEh::SetDataSource);
PUBLISH_PROPERTY(DecimalPlaces, &TDBNumberEditEh::DecimalPlaces, &TDBNumberEditEh::SetDecimalPlaces).Default(2);
PUBLISH_PROPERTY(DisplayFormat, &TDBNumberEditEh::DisplayFormat, &TDBNumberEditEh::SetDisplayFormat)
    .Stored(&TDBNumberEditEh::DisplayFormatStored);
PUBLISH_PROPERTY(currency, &TDBNumberEditEh::currency, &TDBNumberEditEh::SetCurrency)
    .Stored(&TDBNumberEditEh::CurrencyStored);
PUBLISH_PROPERTY(Increment, &TDBNumberEditEh::Increment, &TDBNumberEditEh::SetIncrement)
    .NoDefault()
    .Stored(&TDBNumberEditEh::IncrementStored);
PUBLISH_PROPERTY(MinValue, &TDBNumberEditEh::MinValue, &TDBNumberEditEh::SetMinValue)
    .NoDefault()
    .Stored(&TDBNumberEditEh::MinValueStored);
PUBLISH_PROPERTY(MaxValue, &TDBNumberEditEh::MaxValue, &TDBNumberEditEh::SetMaxValue)
    .NoDefault()
    .Stored(&TDBNumberEditEh::MaxValueStored);
PUBLISH_PROPERTY(Flat, &TDBNumberEditEh::Flat, &TDBNumberEditEh::SetFlat).Default(false);
PUBLISH_PROPERTY(ReadOnly, &TDBNumberEditEh::ReadOnly, &TDBNumberEditEh::SetReadOnly).Default(false);
PUBLISH_PROPERTY(EditButtons, &TDBNumberEditEh::EditButtons, &TDBNumberEditEh::SetEditButtons);
PUBLISHED_END

namespace {
const bool DBCtrlsEhNumberRegistered = [] {
  RegisterClasses({TDBNumberEditEh::StaticClass()});
  return true;
}();
}  // namespace
