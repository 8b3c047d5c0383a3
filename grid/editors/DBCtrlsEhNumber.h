// The data-aware number edit TCustomDBNumberEditEh / TDBNumberEditEh and its number-text routines.
//
// Contract: the value is Null or a double. Unfocused the edit shows the value in DisplayFormat (or
// currency, or the general format); focused and modifiable it shows the value in the edit format derived
// from DisplayFormat, with the thousands separator inserted while typing. A key that would make the text other than
// a well-formed number within DecimalPlaces, that a double holds digit for digit and that no key more could bring
// back within the range, is not dropped: it stays in the text as typed, with a beep, and the edit refuses the text
// (TextRefused, a red frame, Value Null, nothing written back) until the text reads as such a number again, so that
// the keys typed after it cannot make another number of it. A space the user types is a thousands mark only between
// groups of exactly three digits ("1 234", "12 345 678,5"); it stays where it was typed, and a text with one anywhere
// else between its characters ("12 5", "1 23") is refused the same way (blanks around the number say nothing). Pasted
// text is taken only when it reads as one such number within the range; any other is shown as pasted and refused, with
// a beep, never leaving the previous value in its place. A number typed outside MinValue .. MaxValue is no value, and
// is refused when written back; values set otherwise are kept in the range and rounded to DecimalPlaces; Up, Down, the
// wheel and up/down buttons step by Increment; the drop-down button opens the pop-up calculator.
//
// The number-text routines use the process-wide FormatSettings and the library manager's
// AltDecimalSeparator. A sign directly after the exponent mark is kept ("1E-5" is 0.00001).
#pragma once

#include "grid/editors/CalculatorEh.h"
#include "grid/editors/DBCtrlsEh.h"

// The edit's own or typed text to number text: separators, letters, spaces and extra signs dropped, the
// alternative decimal separator read as the decimal separator when it is unambiguous.
String NormalizeNumberText(const String& S);
// False when S holds a character other than digits, signs, the exponent mark and the decimal separator,
// or does not convert; "+" and "-" alone give 0.
bool TryTextToFloatEh(const String& S, Extended& Value);
// Pasted text read as one number: spaces around it, a sign, the integer digits (not grouped, or in groups of three
// split by the thousands separator or a space), one decimal mark (the decimal separator, or the alternative one
// unless it is the thousands separator) and the decimals; no exponent. False for any other text and for a number a
// double does not hold digit for digit; Decimals gets the number's decimals, trailing zeros not counted.
bool ReadNumberTextEh(const String& S, Extended& Value, Integer& Decimals);
// The integer digits of number text grouped by three with the thousands separator (AddSeparators).
String GroupNumberDigitsEh(const String& S, bool AddSeparators);
// ",#." followed by the currency decimals' zeros.
String CurrencyEditFormatEh();
// The edit format of a display format: its digit placeholders and separators only.
String EditFormatOfDisplayFormatEh(const String& DisplayFormat);

enum TDBNumberValue { evDisplayFormatEh, evCurrencyEh, evMaxValueEh, evMinValueEh };
using TDBNumberValues = TSet<TDBNumberValue, 8>;

class TCustomDBNumberEditEh : public TCustomDBEditEh {
  DECLARE_CLASS(TCustomDBNumberEditEh, TCustomDBEditEh)
 public:
  explicit TCustomDBNumberEditEh(TComponent* AOwner);
  ~TCustomDBNumberEditEh() override;

  void IncrementValue(bool IsIncrease);
  virtual void DropDown();
  void CloseUp(bool Accept) override;
  // X kept within MinValue .. MaxValue and rounded to DecimalPlaces.
  Extended AdjustValueToRange(Extended X);

  Cardinal DecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(Cardinal Value);
  String DisplayFormat() const;
  void SetDisplayFormat(const String& Value);
  bool DisplayFormatStored() const { return FNumberAssignedValues.Contains(evDisplayFormatEh); }
  bool currency() const;
  void SetCurrency(bool Value);
  bool CurrencyStored() const { return FNumberAssignedValues.Contains(evCurrencyEh); }
  Extended Increment() const { return FIncrement; }
  void SetIncrement(Extended Value) { FIncrement = Value; }
  Extended MinValue() const;
  void SetMinValue(Extended Value);
  Extended MaxValue() const;
  void SetMaxValue(Extended Value);
  bool MinValueStored() const { return FNumberAssignedValues.Contains(evMinValueEh); }
  bool MaxValueStored() const { return FNumberAssignedValues.Contains(evMaxValueEh); }
  bool IncrementStored() const { return FIncrement != 1; }
  String DisplayText() { return GetDisplayText(); }
  bool CalculatorVisible() const { return FCalculatorVisible; }
  const String& EditFormat() const { return FEditFormat; }
  // The pop-up calculator window, made on first use.
  TWinControl* DropDownCalculator() { return GetDropDownCalculator(); }
  // The text holds what the user typed or pasted and the edit cannot take as a number (a second decimal separator,
  // decimals past DecimalPlaces, a sign, a letter, a space outside the groups of three digits, a number outside the
  // range once written back): it is shown as typed in a red frame, Value is Null, writing back leaves
  // the data-independent value as it was and raises for a field. Ends when the text reads as a number the edit
  // holds, or a value is set (the program, Escape, the data set, stepping, the calculator).
  bool TextRefused() const { return FTextRefused; }
  // Whether Text, as it stands, is empty or one number the edit holds as it is.
  bool CanHoldText(const String& Text) const;

  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;

  void WndProc(TMessage& Message) override;

 protected:
  virtual String GetDisplayText();
  virtual TWinControl* GetDropDownCalculator();
  virtual void ReformatEditText(const String& NewText);

  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() override;
  Variant GetVariantValue() override;
  bool IsValidChar(QChar InputChar) override;
  void DataChanged() override;
  void InternalSetText(const String& AText) override;
  void InternalSetValue(const Variant& AValue) override;
  void UpdateLinkData() override;
  void DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control, bool TopButton,
                               bool& AutoRepeat, bool& Handled) override;
  void DoEditButtonDefaultClick(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled) override;
  void CreateParams(TCreateParams& Params) override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void DefaultHandler(void* Message) override;
  void CMMouseWheel(TCMMouseWheel& Message) override;
  void CMCancelMode(TCMCancelMode& Message) override;
  void SetFocused(bool Value) override;
  void PaintRequiredState(TCanvas* ACanvas) override;

  bool HasLowerBound() const;
  bool HasUpperBound() const;
  // Decimals within DecimalPlaces (any number of them above 37 places, which are not rounded).
  bool KeepsDecimals(Integer Decimals) const;
  // X, with this many decimals, is a value the edit keeps as it is: no more decimals than DecimalPlaces, within
  // the range.
  bool CanHoldNumber(Extended X, Integer Decimals) const;
  void UpdateEditFormat();
  void SetTextGuarded(const String& Value);
  void PasteNumber();
  bool IsCalculatorWindow(HWND Wnd);

  TDBNumberValues FNumberAssignedValues;
  bool FCalculatorVisible = false;
  bool FCurrency = false;
  Cardinal FDecimalPlaces = 2;
  String FDisplayFormat;
  TWinControl* FDropDownCalculator = nullptr;
  String FEditFormat;
  Extended FIncrement = 1;
  Extended FMinValue = 0;
  Extended FMaxValue = 0;
  Variant FValue;
  bool FTextRefused = false;
  // A key the typing filter refused is on its way into the text.
  bool FRefusedKey = false;
};

class TDBNumberEditEh : public TCustomDBNumberEditEh {
  DECLARE_CLASS(TDBNumberEditEh, TCustomDBNumberEditEh)
  PUBLISHED_ACCESS(TDBNumberEditEh);

 public:
  explicit TDBNumberEditEh(TComponent* AOwner) : TCustomDBNumberEditEh(AOwner) {}
};
