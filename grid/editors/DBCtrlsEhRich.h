// The data-aware rich-text memo TCustomDBRichEditEh / TDBRichEditEh.
//
// Contract:
//  * A blob field is read as RTF when it starts with the RTF signature and as plain text otherwise; it is
//    written back as RTF. Other fields are read and written as plain text.
//  * Typing, pasting, cutting and formatting first put the data set into edit state; when that fails the key
//    or command is dropped and nothing changes.
//  * Mouse clicks never mark the data modified.
//  * RtfText reads and writes the whole content as RTF; a text kept while the window does not exist is shown
//    once it is created.
//  * The edit buttons at the right edge drop the rich-text editor window down (drop-down styles) or show it
//    modally (ellipsis), passing the content as RTF.
#pragma once

#include <memory>

#include "framework/controls/ComCtrlsRich.h"
#include "grid/editors/DBCtrlsEh.h"

class TCustomDBRichEditEh : public TCustomRichEdit, public IControlLabelOwnerEh {
  DECLARE_CLASS(TCustomDBRichEditEh, TCustomRichEdit)
 public:
  explicit TCustomDBRichEditEh(TComponent* AOwner);
  ~TCustomDBRichEditEh() override;

  String RtfText() const;
  void SetRtfText(const String& Value);
  bool AutoDisplay() const { return FAutoDisplay; }
  void SetAutoDisplay(bool Value);
  String DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLinkEh* DataLink() const { return FDataLink.get(); }
  bool ReadOnly() const { return FReadOnlyProp; }
  void SetReadOnly(bool Value);
  TEditButtonsEh* EditButtons() const { return FEditButtons.get(); }
  TDynVarsEh* DynProps() const { return FDynProps.get(); }
  TControlLabelEh* ControlLabel() const { return FControlLabel; }
  TControlLabelLocationEh* ControlLabelLocation() const { return FControlLabelLocation.get(); }
  TEditButtonsBoxEh* ButtonsBox() const { return FButtonsBox; }
  bool MemoLoaded() const { return FMemoLoaded; }

  TEditControlShowDropDownFormEventEh OnOpenDropDownForm;
  TEditControlCloseDropDownFormEventEh OnCloseDropDownForm;

  // ---- introduced virtual operations ----
  virtual TEditButtonsEh* CreateEditButtons();
  virtual TRect GetEditButtonsRect();
  virtual TRect GetTextRect();
  virtual void ShowButtonDropDownForm(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled);
  virtual void CreateEditButtonControl(TEditButtonControlEh*& EditButtonControl);
  virtual void EditButtonClick(TObject* Sender);
  virtual void EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual TCustomForm* GetActualDropDownForm();
  virtual bool DataIndepended() { return FDataLink->DataIndepended(); }
  virtual void LoadMemo();
  // Default action of a button (press for the drop-down styles, click for the ellipsis).
  virtual void DefaultEditButtonAction(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled,
                                       bool IsDownPhase);

  // ---- IControlLabelOwnerEh ----
  void GetControlLabelCaption(String& Caption) override;
  Integer GetControlTextBaseLine() override;
  void AdjustLabelBounds() override;
  void LabelSpaceChanged() override;

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void WndProc(TMessage& Message) override;
  void DefineProperties(TFiler* Filer) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void DblClick() override;

  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  // Puts the data set into edit state; whether the link edits now.
  bool BeginEditing();
  void UpdateNativeReadOnly();
  void LoadText(const String& Text);
  void UpdateEditButtonsBox();
  TEditButtonEh* ButtonOfControl(TObject* Sender, Integer& Index);
  void ReleaseButtons();

  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  bool FAutoDisplay = true;
  bool FFocused = false;
  bool FMemoLoaded = false;
  String FDataSave;
  Integer FCreatingWnd = 0;
  std::unique_ptr<TDynVarsEh> FDynProps;
  TControlLabelEh* FControlLabel = nullptr;
  std::unique_ptr<TControlLabelLocationEh> FControlLabelLocation;
  TEditButtonsBoxEh* FButtonsBox = nullptr;
  bool FDataPosting = false;
  bool FDroppedDown = false;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  String FInternalRtfText;
  bool FHasInternalRtfText = false;
  bool FNoClickCloseUp = false;
  bool FReadOnlyProp = false;
  bool FLoading = false;
  Integer FMouseDownChangeLock = 0;
};

class TDBRichEditEh : public TCustomDBRichEditEh {
  DECLARE_CLASS(TDBRichEditEh, TCustomDBRichEditEh)
  PUBLISHED_ACCESS(TDBRichEditEh);

 public:
  explicit TDBRichEditEh(TComponent* AOwner) : TCustomDBRichEditEh(AOwner) {}
};
