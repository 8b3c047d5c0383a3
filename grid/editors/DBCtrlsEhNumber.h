// The data-aware number edit TCustomDBNumberEditEh / TDBNumberEditEh and its number-text routines.
//
// Contract: the value is Null or a double. Unfocused the edit shows the value in DisplayFormat (or
// currency, or the general format); focused and modifiable it shows the value in the edit format derived
// from DisplayFormat, with the thousands separator inserted while typing. Only a well-formed number within
// DecimalPlaces can be typed; pasted text is normalised, and text that is not a number is refused with the
// previous text kept. Values are kept in MinValue .. MaxValue and rounded to DecimalPlaces; Up, Down, the
// wheel and up/down buttons step by Increment; the drop-down button opens the pop-up calculator.
//
// The number-text routines use the process-wide FormatSettings and the library manager's
// AltDecimalSeparator. A sign directly after the exponent mark is kept ("1E-5" is 0.00001).
#pragma once

#include "grid/editors/CalculatorEh.h"
#include "grid/editors/DBCtrlsEh.h"

// Typed or pasted text to number text: separators, letters, spaces and extra signs dropped, the
// alternative decimal separator read as the decimal separator when it is unambiguous.
String NormalizeNumberText(const String& S);
// False when S holds a character other than digits, signs, the exponent mark and the decimal separator,
// or does not convert; "+" and "-" alone give 0.
bool TryTextToFloatEh(const String& S, Extended& Value);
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
};

class TDBNumberEditEh : public TCustomDBNumberEditEh {
  DECLARE_CLASS(TDBNumberEditEh, TCustomDBNumberEditEh)
  PUBLISHED_ACCESS(TDBNumberEditEh);

 public:
  explicit TDBNumberEditEh(TComponent* AOwner) : TCustomDBNumberEditEh(AOwner) {}
};
