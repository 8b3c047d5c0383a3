// The four-function calculator TCalculatorEh (a display and a keypad of speed buttons read from its own
// layout) and the drop-down form TPopupCalculatorFormEh that hosts it for the number edit and the grids'
// numeric cell editors.
//
// Contract: immediate execution, no precedence: every operator applies the pending operation to the number
// entered so far ("2 + 3 * 4 =" gives 20). Division by zero, the reciprocal of zero and the root of a
// negative number put the calculator into its error state ("Error"), which only Clear leaves; the pop-up
// form then reports an error value that is not numeric. A display text that is not a number reads as 0.
#pragma once

#include <functional>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Variants.h"
#include "grid/base/DropDownFormEh.h"
#include "grid/base/GridLibVCL.h"
#include "grid/base/ToolCtrlsEh.h"

enum TCalcStateEh { csFirstEh, csValidEh, csErrorEh };

using TCloseWinCallbackProcEh = std::function<void(TCustomForm* Control, bool Accept)>;

// What the number edit and the cell editors see of the drop-down calculator.
struct IPopupCalculatorEh {
  virtual ~IPopupCalculatorEh() = default;
  virtual bool GetEnterCanClose() = 0;
  virtual bool GetFlat() = 0;
  virtual Variant GetValue() = 0;
  virtual bool CanShowNow() { return true; }
  virtual void SetFlat(bool Value) = 0;
  virtual void SetValue(const Variant& Value) = 0;
  virtual void SetFontTextHeight(const Variant& Value) = 0;
  virtual void Show(const TPoint& Pos, const TCloseWinCallbackProcEh& CloseCallback) = 0;
  virtual void Hide() = 0;
};

class TCalculatorEh : public TCustomControlEh {
  DECLARE_CLASS(TCalculatorEh, TCustomControlEh)
 public:
  explicit TCalculatorEh(TComponent* AOwner);
  void AfterConstruction() override;

  // Upper-cases Key, hands it to OnProcessKey, then to DefaultProcessKey unless it became #0.
  void ProcessKey(Char Key);
  virtual void DefaultProcessKey(Char Key);
  void Clear();

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  Integer CalcClientHeight() const { return FClientHeight; }
  void SetCalcClientHeight(Integer Value);
  Integer CalcClientWidth() const { return FClientWidth; }
  void SetCalcClientWidth(Integer Value);
  bool OldCreateOrder() const { return false; }
  void SetOldCreateOrder(bool) {}
  Integer PixelsPerInch() const;
  void SetPixelsPerInch(Integer Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value) { FFlat = Value; }
  TCalcStateEh Status() const { return FStatus; }
  String DisplayText() const;
  void SetDisplayText(const String& Value);
  Extended DisplayValue() const;
  void SetDisplayValue(Extended Value);
  Integer TextHeight() const { return FTextHeight; }
  void SetTextHeight(Integer Value);
  Char Operator() const { return FOperator; }
  Extended Operand() const { return FOperand; }

  TKeyPressEvent OnProcessKey;

  TPanel* Panel1 = nullptr;
  TLabel* TextBox = nullptr;
  TSpeedButtonEh* spEqual = nullptr;

 protected:
  void KeyPress(Char& Key) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;

 private:
  void ButtonClick(TObject* Sender);
  void BeginNumber();
  void SetError();
  void UpdateEqualCaption();
  TBorderStyle FBorderStyle = bsNone;
  Integer FClientHeight = 0;
  Integer FClientWidth = 0;
  bool FFlat = true;
  Extended FOperand = 0;
  Char FOperator = QChar('=');
  Integer FPixelsPerInch = 0;
  TCalcStateEh FStatus = csFirstEh;
  Integer FTextHeight = 13;
  bool FLayoutRead = false;
};

// The drop-down form around a calculator; the library manager's default PopupCalculatorClass.
class TPopupCalculatorFormEh : public TCustomDropDownFormEh, public IPopupCalculatorEh {
  DECLARE_CLASS(TPopupCalculatorFormEh, TCustomDropDownFormEh)
 public:
  explicit TPopupCalculatorFormEh(TComponent* AOwner);
  ~TPopupCalculatorFormEh() override;

  TCalculatorEh* Calculator = nullptr;
  Integer CurFontHeight = 0;

  bool EnterCanClose() const;
  TCloseWinCallbackProcEh OnCloseCallback;

  // ---- IPopupCalculatorEh ----
  bool GetEnterCanClose() override { return EnterCanClose(); }
  bool GetFlat() override { return Calculator->Flat(); }
  Variant GetValue() override;
  void SetFlat(bool Value) override { Calculator->SetFlat(Value); }
  void SetValue(const Variant& Value) override;
  void SetFontTextHeight(const Variant& Value) override;
  void Show(const TPoint& Pos, const TCloseWinCallbackProcEh& CloseCallback) override;
  void Hide() override;

  void AlignControls(TControl* AControl, TRect& Rect) override;
  void DrawBorder() override;

 private:
  void CalculatorProcessKey(TObject* Sender, Char& Key);
  void CloseFromKey(bool Accept);
  void UpdateFormSize();
};

// Registers TPopupCalculatorFormEh as the library manager's PopupCalculatorClass when none is set.
void CalculatorEhInitialization();
