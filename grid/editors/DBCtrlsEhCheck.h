// The data-aware check box TCustomDBCheckBoxEh / TDBCheckBoxEh: a check box bound to a field (or keeping a
// value of its own) whose three states map to field values through ';'-separated value lists, painted with
// the library's button drawing in flat, hot and pressed looks.
//
// Contract: every data change reads the state (a value in neither list, Null included, shows grayed); a
// user's toggle changes the state only when the data set can be edited, and reaches the field at
// UpdateData (leaving the control, posting). Checked writes the first item of ValueChecked, unchecked the
// first of ValueUnchecked, grayed Null.
#pragma once

#include "framework/controls/StdCtrls.h"
#include "grid/editors/DBCtrlsEh.h"

// Whether Text matches an item of a ';'-separated list (trimmed, case-insensitive under the locale); an empty
// Text also matches an empty list or one that ends with ';'.
bool CheckBoxValueListMatchEh(const String& Values, const String& Text);

class TCustomDBCheckBoxEh : public TCustomCheckBox {
  DECLARE_CLASS(TCustomDBCheckBoxEh, TCustomCheckBox)
 public:
  explicit TCustomDBCheckBoxEh(TComponent* AOwner);
  ~TCustomDBCheckBoxEh() override;

  virtual void UpdateData();
  void SetState(TCheckBoxState Value) override;
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;

  bool AllowGrayedValue() const { return AllowGrayed(); }
  bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TDynVarsEh* DynProps() const { return FDynProps.get(); }
  void SetDynProps(TDynVarsEh* Value) { FDynProps->Assign(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLinkEh* DataLink() const { return FDataLink.get(); }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool Modified() const { return FModified; }
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  const String& ValueChecked() const { return FValueCheck; }
  void SetValueChecked(const String& Value);
  const String& ValueUnchecked() const { return FValueUncheck; }
  void SetValueUnchecked(const String& Value);
  bool ValueCheckedStored() const { return FValueCheck != DefaultValueChecked(); }
  bool ValueUncheckedStored() const { return FValueUncheck != DefaultValueUnchecked(); }
  bool StateStored() const { return DataIndepended() && FState != cbUnchecked; }
  static String DefaultValueChecked() { return QStringLiteral("True"); }
  static String DefaultValueUnchecked() { return QStringLiteral("False"); }

  TUpdateDataEventEh OnUpdateData;

 protected:
  bool GetChecked() const override { return FState == cbChecked; }
  void Toggle() override;
  virtual bool DataIndepended() const { return FDataLink->DataIndepended(); }
  virtual void DrawCaption(const TRect& Rect, bool Focused, bool Pressed, bool Hot);
  virtual void DrawCheckBox(const TRect& Rect, TCheckBoxState AState, bool Focused, bool Pressed, bool Hot);
  virtual void DrawControl(TCheckBoxState AState, bool Focused, bool Pressed, bool Hot);
  virtual void InternalSetState(TCheckBoxState Value);
  virtual void WriteState();
  virtual void PaintControl();

  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoExit() override;
  void WndProc(TMessage& Message) override;

  // The state the field's (or the kept) value stands for.
  TCheckBoxState StateOfData();
  void DataChange(TObject* Sender);
  void LinkUpdateData(TObject* Sender);

  bool FAlwaysShowBorder = false;
  bool FFlat = false;
  bool FModified = false;
  bool FMouseAboveControl = false;
  String FValueCheck;
  String FValueUncheck;
  bool FDataPosting = false;
  bool FToggleKeyDown = false;
  bool FDestroying = false;
  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  std::unique_ptr<TDynVarsEh> FDynProps;
};

class TDBCheckBoxEh : public TCustomDBCheckBoxEh {
  DECLARE_CLASS(TDBCheckBoxEh, TCustomDBCheckBoxEh)
  PUBLISHED_ACCESS(TDBCheckBoxEh);

 public:
  explicit TDBCheckBoxEh(TComponent* AOwner) : TCustomDBCheckBoxEh(AOwner) {}
};
