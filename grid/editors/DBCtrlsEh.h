// Data-aware edit controls: the field link TFieldDataLinkEh, the edit base TCustomDBEditEh (a masked edit
// with a strip of edit buttons, an image, a caption label, an empty-value hint, a most-recently-used list,
// tool tips and an in-place mode for grids) with its published TDBEditEh, and the combo box
// TCustomDBComboBoxEh / TDBComboBoxEh with its pop-up list.
//
// Contract of the edit base:
//  * Everything the edit shows comes from its field link; every change goes back through it. Without
//    DataSource and DataField the link keeps the value itself (data-independent mode).
//  * A focused, modifiable edit shows the field's edit text (Field.Text); otherwise its display text.
//  * A value is written back only when modified since the last read: on focus loss (after OnExit), when the
//    data set collects its controls' values before Post, and at once when the program sets Text or Value.
//    A write that fails on focus loss keeps the focus in the edit with its text selected; a failed write
//    from the Text or Value setter brings the field value back before the error passes on.
//  * Escape on a modified edit restores the field value (a second Escape reaches the form).
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Mask.h"
#include "framework/db/DB.h"
#include "framework/rtl/Math.h"
#include "grid/base/DynVarsEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/engine/ListboxEh.h"

class TCustomDBEditEh;
class TEditButtonsBoxEh;
class TControlLabelEh;
class TControlLabelLocationEh;

// ==== interfaces between an editor, its hosting grid, its drop-down and its label =========================

// What a grid that hosts an edit as its cell editor offers it.
struct IInplaceEditHolderEh {
  virtual ~IInplaceEditHolderEh() = default;
  virtual bool HolderCanModify(TControl* Editor) = 0;
  virtual void GetLastMouseDown(TPoint& Pos, Integer& Time) = 0;
  virtual void HandleEditorMessage(TControl* Editor, TMessage& Message) = 0;
  virtual void HandleEditorKeyDown(TControl* Editor, Word& Key, TShiftState Shift) = 0;
  virtual void HandleEditorKeyPress(TControl* Editor, Char& Key) = 0;
  virtual void HandleEditorKeyUp(TControl* Editor, Word& Key, TShiftState Shift) = 0;
  virtual void FocusControlInternal() = 0;
};

// How a hosting grid configures an editor without knowing its class.
struct IInplaceEditEh {
  virtual ~IInplaceEditEh() = default;
  virtual TFont* GetFont() = 0;
  virtual void SetInplaceEditHolder(TWinControl* AInplaceEditHolder) = 0;
  virtual void SetBorderStyle(TBorderStyle ABorderStyle) = 0;
  virtual void SetFont(TFont* AFont) = 0;
  virtual void SetColor(TColor AColor) = 0;
  virtual void SetOnKeyPress(TKeyPressEvent AKeyPressEvent) = 0;
  virtual void SetOnExit(TNotifyEvent AKeyPressEvent) = 0;
};

struct IComboEditEh {
  virtual ~IComboEditEh() = default;
  virtual void CloseUp(bool Accept) = 0;
};

struct IControlLabelOwnerEh {
  virtual ~IControlLabelOwnerEh() = default;
  virtual void GetControlLabelCaption(String& Caption) = 0;
  virtual Integer GetControlTextBaseLine() = 0;
  virtual void AdjustLabelBounds() = 0;
  virtual void LabelSpaceChanged() = 0;
};

// "InplaceEditHolder have to support IInplaceEditHolderEh interface"
extern const char* const SInplaceEditHolderNotSupportedEh;

// The text of a Variant for an edit: arrays and values that do not convert give an empty text.
String SafeVarToStrEh(const Variant& V);

// ==== field data link ======================================================================================

// A control's link to one field, several ';'-separated fields (MultiFields) or, without DataSource and
// FieldName, to a value kept in the link itself (data-independent mode).
class TFieldDataLinkEh : public TDataLink {
  DECLARE_CLASS(TFieldDataLinkEh, TDataLink)
 public:
  TFieldDataLinkEh();
  bool Edit();
  void Modified() { FModified = true; }
  void SetModified(bool Value) { FModified = Value; }
  bool IsModified() const { return FModified; }
  void Reset() { RecordChanged(nullptr); }
  void SetText(const String& Text);
  void SetValue(const Variant& Value);
  TField* GetFieldsField(Integer Index) const;

  bool Active() const;
  bool CanModify() const;
  TComponent* Control() const { return FControl; }
  void SetControl(TComponent* Value) { FControl = Value; }
  bool DataIndepended() const { return FDataIndepended; }
  bool DataSetActive() const;
  bool Editing() const { return FEditing; }
  TField* Field() const { return FFields.empty() ? nullptr : FFields[0]; }
  const TFieldsArrEh& Fields() const { return FFields; }
  Integer FieldsCount() const { return Integer(FFields.size()); }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  bool MultiFields() const { return FMultiFields; }
  void SetMultiFields(bool Value);
  void SetDataSource(TDataSource* Value);
  TDataSource* DataSource() const { return TDataLink::DataSource(); }

  Variant DataIndependentValue;
  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

  void UpdateDataIndepended();
  void DataEvent(TDataEvent Event, NativeInt Info) override;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;
  virtual void UpdateField();
  virtual bool IsDataIndepended() const;
  void SetFields(const TFieldsArrEh& Fields);
  void UpdateRightToLeft();

  TFieldsArrEh FFields;
  String FFieldName;
  TComponent* FControl = nullptr;
  bool FMultiFields = false;
  bool FDataIndepended = true;
  bool FEditing = false;
  bool FModified = false;
};

// ==== empty-data hint and edit image =======================================================================

class TCustomControlEmptyDataInfoEh : public TPersistent {
  DECLARE_CLASS(TCustomControlEmptyDataInfoEh, TPersistent)
 public:
  explicit TCustomControlEmptyDataInfoEh(TWinControl* AControl);
  ~TCustomControlEmptyDataInfoEh() override;
  void Assign(TPersistent* Source) override;
  void Init();
  // (Text or Color set) and the value is empty.
  bool Showing();
  void RefreshDefaultFont();

  TAlignment Alignment();
  void SetAlignment(TAlignment Value);
  bool AlignmentIsStored() const { return FAlignmentIsStored; }
  void SetAlignmentIsStored(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  const String& Text() const { return FText; }
  void SetText(const String& Value);

  virtual TAlignment DefaultAlignment() { return taLeftJustify; }
  virtual TFont* GetParentFont() { return nullptr; }
  virtual TColor DefaultColor() { return clWindow; }
  virtual bool IsDataEmpty() { return false; }
  TColor ActualColor() { return FColor == clDefault ? DefaultColor() : FColor; }
  virtual void PaintEmptyDataInfo() {}

 protected:
  void FontChanged(TObject* Sender);
  void Changed();
  TAlignment FAlignment = taLeftJustify;
  bool FAlignmentIsStored = false;
  TColor FColor = clDefault;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  String FText;
  TWinControl* FControl;
  bool FFontChanging = false;
};

class TControlEmptyDataInfoEh : public TCustomControlEmptyDataInfoEh {
  DECLARE_CLASS(TControlEmptyDataInfoEh, TCustomControlEmptyDataInfoEh)
 public:
  explicit TControlEmptyDataInfoEh(TCustomDBEditEh* AEdit);
  TCustomDBEditEh* GetControl() const;
  TAlignment DefaultAlignment() override;
  TFont* GetParentFont() override;
  bool IsDataEmpty() override;
  void PaintEmptyDataInfo() override;
};

class TEditImageEh : public TPersistent {
  DECLARE_CLASS(TEditImageEh, TPersistent)
 public:
  explicit TEditImageEh(TWinControl* AEditControl) : FEditControl(AEditControl) {}
  void Assign(TPersistent* Source) override;
  bool Showing() const { return FVisible && FImages && FImageIndex >= 0; }
  Integer DrawWidth() const;

  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  bool UseImageHeight() const { return FUseImageHeight; }
  void SetUseImageHeight(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);

 private:
  void NotifyEdit();
  TWinControl* FEditControl;
  TImageIndex FImageIndex = -1;
  TCustomImageList* FImages = nullptr;
  bool FUseImageHeight = true;
  bool FVisible = false;
  Integer FWidth = 0;
};

// ==== buttons box and caption label ========================================================================

struct TEditButtonControlLineRec {
  TShape* ButtonLine = nullptr;
  TEditButtonControlEh* EditButtonControl = nullptr;
  TEditButtonEh* EditButton = nullptr;
};
using TEditButtonControlList = std::vector<TEditButtonControlLineRec>;
using TCreateEditButtonControlEvent = std::function<void(TEditButtonControlEh*& EditButtonControl)>;

// The child window at the edit's right that holds one button control per edit button (entry 0 the main
// button, entry i + 1 collection item i), each followed by a thin separator in a flat box.
class TEditButtonsBoxEh : public TCustomControl {
  DECLARE_CLASS(TEditButtonsBoxEh, TCustomControl)
 public:
  explicit TEditButtonsBoxEh(TComponent* AOwner);
  ~TEditButtonsBoxEh() override;
  void BeginLayout() { ++FLayoutCount; }
  void EndLayout();
  void UpdateEditButtonControlList();
  void UpdateEditButtonControlsState();

  bool BorderActive() const { return FBorderActive; }
  void SetBorderActive(bool Value);
  TEditButtonControlList& BtnCtlList() { return FBtnCtlList; }
  Integer ButtonHeight() const { return FButtonHeight; }
  Integer ButtonsCount() const { return Integer(FBtnCtlList.size()); }
  void SetButtonsCount(Integer Value);
  Integer ButtonsWidth() const { return FButtonsWidth; }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value) { FFlat = Value; }
  Integer MaxButtonHeight() const { return FMaxButtonHeight; }
  void SetMaxButtonHeight(Integer Value) { FMaxButtonHeight = Value; }

  TNotifyEvent OnClick;
  TCreateEditButtonControlEvent OnCreateEditButtonControl;
  TButtonDownEventEh OnDown;
  TMouseMoveEvent OnMouseMove;
  TMouseEvent OnMouseUp;

 protected:
  void LayoutChanged() { UpdateEditButtonControlList(); }
  void AssignEditButtonToControlEh(TEditButtonControlLineRec& Entry, bool AFlat, Integer& MinHeight,
                                   Integer AMaxButtonHeight);

 private:
  Integer FLayoutCount = 0;
  TEditButtonControlList FBtnCtlList;
  bool FFlat = false;
  Integer FButtonsWidth = 0;
  Integer FButtonHeight = MaxInt;
  Integer FMaxButtonHeight = 0;
  bool FBorderActive = false;
};

enum TLabelPositionEh {
  lpAboveLeftEh,
  lpAboveCenterEh,
  lpAboveRightEh,
  lpBelowLeftEh,
  lpBelowCenterEh,
  lpBelowRightEh,
  lpLeftTopEh,
  lpLeftTextBaselineEh,
  lpLeftCenterEh,
  lpLeftBottomEh,
  lpRightTopEh,
  lpRightTextBaselineEh,
  lpRightCenterEh,
  lpRightBottomEh
};
ENUM_TYPEINFO(TLabelPositionEh, lpAboveLeftEh, lpAboveCenterEh, lpAboveRightEh, lpBelowLeftEh, lpBelowCenterEh,
              lpBelowRightEh, lpLeftTopEh, lpLeftTextBaselineEh, lpLeftCenterEh, lpLeftBottomEh, lpRightTopEh,
              lpRightTextBaselineEh, lpRightCenterEh, lpRightBottomEh)
enum TSpacingBoundEh { sbNearBoundEh, sbFarBoundEh };
ENUM_TYPEINFO(TSpacingBoundEh, sbNearBoundEh, sbFarBoundEh)

// Where an edit's caption label goes.
class TControlLabelLocationEh : public TPersistent {
  DECLARE_CLASS(TControlLabelLocationEh, TPersistent)
 public:
  explicit TControlLabelLocationEh(TControl* AEditControl) : FEditControl(AEditControl) {}
  void Assign(TPersistent* Source) override;
  // The label's top-left corner in the edit's parent's coordinates.
  void CalcLabelPosForControl(Integer LabelWidth, Integer LabelHeight, TPoint& LabelPos);

  TSpacingBoundEh LabelSpacingBound() const { return FLabelSpacingBound; }
  void SetLabelSpacingBound(TSpacingBoundEh Value);
  Integer Offset() const { return FOffset; }
  void SetOffset(Integer Value);
  TLabelPositionEh Position() const { return FPosition; }
  void SetPosition(TLabelPositionEh Value);
  Integer Spacing() const { return FSpacing; }
  void SetSpacing(Integer Value);

 private:
  void Changed();
  Integer FSpacing = 3;
  Integer FOffset = 0;
  TLabelPositionEh FPosition = lpAboveLeftEh;
  TControl* FEditControl;
  TSpacingBoundEh FLabelSpacingBound = sbNearBoundEh;
};

// The caption label that travels with an edit; it has a parent only while it is visible.
class TControlLabelEh : public TCustomLabel {
  DECLARE_CLASS(TControlLabelEh, TCustomLabel)
 public:
  explicit TControlLabelEh(TComponent* AOwner);
  void SetCaption(const String& Value);
  bool CaptionStored() const { return FCaptionStored; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  void SetWidth(Integer Value);
  void SetHeight(Integer Value);
  void UpdateParent();
  virtual void UpdateVisibility();
  virtual void UpdateCaption();
  // Auto-size from the text, then the owner places the label.
  void AdjustLabelBounds();
  void Loaded() override;

 private:
  bool FCaptionStored = false;
  bool FVisible = false;
};

// ==== the edit base ========================================================================================

enum TDBEditEhValue { evAlignmentEh, evEditMaskEh };
using TDBEditEhValues = TSet<TDBEditEhValue, 8>;

using TGetFieldDataEventEh = std::function<void(TObject* Sender, Variant& Value, bool& Handled)>;
using TUpdateDataEventEh = std::function<void(TObject* Sender, bool& Handled)>;
using TOnCheckDrawRequiredStateEventEh = std::function<void(TObject* Sender, bool& DrawState)>;
using TGetImageIndexEventEh = std::function<void(TObject* Sender, Integer& ImageIndex)>;

class TCustomDBEditEh : public TCustomMaskEdit,
                        public IControlLabelOwnerEh,
                        public IComboEditEh,
                        public IInplaceEditEh {
  DECLARE_CLASS(TCustomDBEditEh, TCustomMaskEdit)
 public:
  explicit TCustomDBEditEh(TComponent* AOwner);
  ~TCustomDBEditEh() override;

  // ---- value ----
  virtual void UpdateData();
  virtual bool IsEmpty();
  void Reset();
  virtual void Clear();
  void Undo();
  void Deselect();
  const String& GetCompleteKeyPress() const { return FCompleteKeyPress; }
  TEditButtonControlEh* GetEditButtonControlByEditButton(TEditButtonEh* AEditButton);
  TEditButtonEh* GetFirstDefaultActionEditButton();
  // Text setter with write-back (the masked edit's text setter is InternalSetText).
  void SetText(const String& Value);
  String Text() const { return GetText(); }
  Variant Value() { return GetVariantValue(); }
  void SetValue(const Variant& Value) { SetVariantValue(Value); }
  String DisplayTextForPaintCopy() { return GetDisplayTextForPaintCopy(); }
  // The form the default drop-down action opens: the memo window's single instance (kept on close).
  virtual void GetDefaultDropDownForm(TCustomForm*& Form, bool& FreeFormOnClose);

  // ---- in-place aware ----
  void Hide();
  void Move(const TRect& Loc);
  void UpdateLoc(const TRect& Loc);
  void SetFocus() override;
  bool Visible() const;
  void SetVisible(bool Value) override;

  // ---- properties ----
  TAlignment Alignment();
  void SetAlignment(TAlignment Value);
  bool AlwaysShowBorder() const { return FAlwaysShowBorder; }
  void SetAlwaysShowBorder(bool Value);
  TControlLabelEh* ControlLabel() const { return FControlLabel; }
  TControlLabelLocationEh* ControlLabelLocation() const { return FControlLabelLocation.get(); }
  void SetControlLabelLocation(TControlLabelLocationEh* Value) { FControlLabelLocation->Assign(Value); }
  String DataField() const { return GetDataField(); }
  void SetDataField(const String& Value);
  TDataSource* DataSource() const { return GetDataSource(); }
  void SetDataSource(TDataSource* Value);
  TDynVarsEh* DynProps() const { return FDynProps.get(); }
  void SetDynProps(TDynVarsEh* Value) { FDynProps->Assign(Value); }
  void SetEditMask(const String& Value) override;
  TEditButtonEh* EditButton() const { return FEditButton.get(); }
  void SetEditButton(TEditButtonEh* Value) { FEditButton->Assign(Value); }
  TEditButtonsEh* EditButtons() const { return FEditButtons.get(); }
  void SetEditButtons(TEditButtonsEh* Value) { FEditButtons->Assign(Value); }
  TEditImageEh* EditImage() const { return FEditImage.get(); }
  TControlEmptyDataInfoEh* EmptyDataInfo() const { return FEmptyDataInfo.get(); }
  void SetEmptyDataInfo(TControlEmptyDataInfoEh* Value) { FEmptyDataInfo->Assign(Value); }
  TField* Field() const { return FDataLink->Field(); }
  TFieldDataLinkEh* DataLink() const { return FDataLink.get(); }
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  bool HighlightRequired() const { return FHighlightRequired; }
  void SetHighlightRequired(bool Value);
  TCustomImageList* Images() const { return FEditImage->Images(); }
  void SetImages(TCustomImageList* Value);
  TMRUListEh* MRUList() const { return FMRUList.get(); }
  void SetMRUList(TMRUListEh* Value) { FMRUList->Assign(Value); }
  TWinControl* MRUListControl() const { return FMRUListControl; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) override;
  bool ShowHint() const { return FShowHint; }
  void SetShowHint(bool Value);
  bool Tooltips() const { return FTooltips; }
  void SetTooltips(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  TEditButtonsBoxEh* ButtonsBox() const { return FButtonsBox; }
  bool DroppedDown() const { return FDroppedDown; }
  bool BorderActive() const { return FBorderActive; }
  bool InplaceMode() const { return FInplaceMode; }
  // The input method asked for the edit's window (applied whenever the window is made).
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value);
  const TImeName& ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value);
  // Whether the whole text does not fit the edit rectangle.
  bool IsTextTruncated();
  void SetOnGetImageIndex(TGetImageIndexEventEh Value);
  // The canvas being painted on during a paint; otherwise one for measuring in the edit's font.
  TCanvas* Canvas();
  // A canvas in the edit's font for measuring, never the one being painted on.
  TCanvas* MeasureCanvas();

  TButtonClickEventEh OnButtonClick;
  TButtonDownEventEh OnButtonDown;
  TOnCheckDrawRequiredStateEventEh OnCheckDrawRequiredState;
  TEditControlCloseDropDownFormEventEh OnCloseDropDownForm;
  TGetFieldDataEventEh OnGetFieldData;
  TEditControlShowDropDownFormEventEh OnOpenDropDownForm;
  TUpdateDataEventEh OnUpdateData;

  // ---- IControlLabelOwnerEh, IComboEditEh, IInplaceEditEh ----
  void GetControlLabelCaption(String& Caption) override;
  Integer GetControlTextBaseLine() override;
  void AdjustLabelBounds() override;
  void LabelSpaceChanged() override;
  void CloseUp(bool Accept) override;
  TFont* GetFont() override { return Font(); }
  void SetInplaceEditHolder(TWinControl* AInplaceEditHolder) override;
  void SetBorderStyle(TBorderStyle ABorderStyle) override { TCustomEdit::SetBorderStyle(ABorderStyle); }
  void SetFont(TFont* AFont) override { Font()->Assign(AFont); }
  void SetColor(TColor AColor) override { TControl::SetColor(AColor); }
  void SetOnKeyPress(TKeyPressEvent AKeyPressEvent) override { OnKeyPress = std::move(AKeyPressEvent); }
  void SetOnExit(TNotifyEvent AKeyPressEvent) override { OnExit = std::move(AKeyPressEvent); }

  // ---- geometry (client coordinates) ----
  TRect GetEditButtonsRect();
  TRect GetEditImageRect();
  virtual TRect GetEditRect();
  TRect GetTextPaintRect();
  void GetEditTextMargins(TPoint& Margins);
  virtual TColor GetPaintBackgroundColor();
  virtual TColor GetPaintFontColor();

  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetParent(TWinControl* AParent) override;
  void SetName(const String& Value) override;
  void WndProc(TMessage& Message) override;
  void DefaultHandler(void* Message) override;
  bool EditCanModify() override;
  void SetAutoSize(bool Value) override;

 protected:
  // ---- factories and hooks for descendants ----
  virtual bool ButtonEnabled();
  virtual TFieldDataLinkEh* CreateDataLink();
  virtual TEditButtonEh* CreateEditButton();
  virtual TEditButtonsEh* CreateEditButtons();
  virtual TEditImageEh* CreateEditImage();
  virtual TWinControl* CreateMRUListControl();
  virtual bool DataIndepended() { return FDataLink->DataIndepended(); }
  virtual TAlignment DefaultAlignment();
  virtual String DefaultEditMask();
  virtual Integer DefaultImageIndex() { return -1; }
  virtual bool ButtonDefaultActionDefined(TEditButtonEh* Button);
  virtual String FilterPasteText(const String& Value);
  virtual String GetDataField() const { return FDataLink->FieldName(); }
  virtual TDataSource* GetDataSource() const { return FDataLink->DataSource(); }
  virtual String GetDisplayTextForPaintCopy();
  virtual Variant GetVariantValue();
  virtual bool IsValidChar(QChar InputChar);
  using TCustomMaskEdit::IsValidChar;
  virtual void ActiveChanged();
  void AdjustHeight();
  // The AutoSize height: the text (or a taller image) and the border, less for a flat look.
  Integer PreferredHeight() override;
  virtual void CreateEditButtonControl(TEditButtonControlEh*& EditButtonControl);
  virtual void DataChanged();
  virtual void EditButtonDownPrepare();
  virtual void EditButtonClick(TObject* Sender);
  virtual void DoEditButtonDefaultClick(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled);
  virtual void EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled);
  virtual void DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control, bool TopButton,
                                       bool& AutoRepeat, bool& Handled);
  virtual void EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  virtual void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual void EditingChanged();
  virtual void FilterMRUItem(const String& AText, bool& Accept);
  virtual Variant GetDropDownValue() { return GetVariantValue(); }
  virtual void InternalSetText(const String& AText);
  virtual void InternalSetValue(const Variant& AValue);
  virtual void UpdateLinkData();
  virtual void FillMRUListAutogenItems(TStrings* AutogenItems);
  virtual void PaintRequiredState(TCanvas* ACanvas);
  virtual void ResetMaxLength();
  virtual void ResetDroppedDownButton();
  virtual void SetDroppedDownButton(TEditButtonEh* Button, TEditButtonControlEh* Control);
  virtual void SetFocused(bool Value);
  virtual void SetVariantValue(const Variant& VariantValue);
  virtual void SetDropDownValue(const Variant& Value) { SetVariantValue(Value); }
  virtual void UpdateReadOnlyState();
  virtual void UpdateFixedHeight();
  virtual void UpdateShowHint();
  virtual void UpdateImageIndex();
  virtual void UserTextChanged();
  // After the window took a typed character (the free-text completion of the combo editors).
  virtual void CharTyped(QChar Ch) { (void)Ch; }
  // Puts a typed character (or a backspace) into the text as the window would, as the user's change, then
  // runs CharTyped; the editors that complete typed text take the key this way.
  void TypeCharAndComplete(Char& Key);

  // ---- framework overrides ----
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void WidgetTextChanged(const String& NewText) override;
  void FontChanged() override;
  void ColorChanged() override;
  TRect EditTextMargins() const override;

  // ---- internals descendants use ----
  // A descendant whose factories answer differently makes its link and main button again in its constructor.
  void ReplaceDataLink();
  void ReplaceEditButton();
  void UpdateEditButtonsState();
  void UpdateEditButtonsBox();
  void UpdateEditRect();
  void UpdateBorderActive();
  void EditButtonChanged();
  void DoOnUpdateData(bool& Handled);
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void LinkUpdateData(TObject* Sender);
  void ActiveChange(TObject* Sender);
  TEditButtonEh* FindEditButtonByShortCut(TShortCut AShortCut, TEditButtonControlEh*& Control);
  // The button shown by the box's entry of Sender (a button control).
  TEditButtonEh* ButtonOfControl(TObject* Sender, Integer& Index);
  void MRUListDropDown(TObject* Sender);
  void MRUListCloseUp(TObject* Sender, bool Accept);
  void MRUListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  bool MRUListDroppedDown() const { return FMRUList->DroppedDown(); }
  String EmptyMaskText();
  void SetNativeText(const String& Value);
  void SetNativeReadOnly(bool Value);
  // Paints the image, the self-painted text, the required marker and the hint.
  void PaintOverlay(TCanvas* Canvas, bool SelfPaint);
  bool NeedSelfPaint();
  void CheckCursor();
  void DoPaste();
  // The classic flat frame: a flat, 3-D, single-bordered edit without themes paints its own two-pixel border.
  bool ClassicFlatBorder();
  void PaintFlatBorder(TCanvas* ACanvas);
  // The native window's alignment and reading order, as the right-to-left and word-wrap rules ask.
  void ApplyNativeAlignment();

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_ENTER, TCMEnter, CMEnter)
  MESSAGE_HANDLER(CM_EXIT, TCMExit, CMExit)
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
  MESSAGE_HANDLER(WM_KILLFOCUS, TWMKillFocus, WMKillFocus)
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  MESSAGE_HANDLER(CM_WANTSPECIALKEY, TCMWantSpecialKey, CMWantSpecialKey)
  MESSAGE_HANDLER(WM_PASTE, TMessage, WMPaste)
  MESSAGE_HANDLER(WM_CUT, TMessage, WMCut)
  MESSAGE_HANDLER(WM_CLEAR, TMessage, WMClear)
  MESSAGE_HANDLER(WM_UNDO, TMessage, WMUndo)
  MESSAGE_HANDLER(WM_CHAR, TWMChar, WMChar)
  MESSAGE_HANDLER(CM_MOUSEENTER, TCMMouseEnterLeave, CMMouseEnter)
  MESSAGE_HANDLER(CM_MOUSELEAVE, TCMMouseEnterLeave, CMMouseLeave)
  MESSAGE_HANDLER(CM_HINTSHOW, TCMHintShow, CMHintShow)
  MESSAGE_HANDLER(CM_CANCELMODE, TCMCancelMode, CMCancelMode)
  MESSAGE_HANDLER(CM_ENABLEDCHANGED, TMessage, CMEnabledChanged)
  MESSAGE_HANDLER(CM_VISIBLECHANGED, TMessage, CMVisibleChanged)
  MESSAGE_HANDLER(CM_MOUSEWHEEL, TCMMouseWheel, CMMouseWheel)
  MESSAGE_HANDLER(CM_EDITIMAGECHANGEDEH, TMessage, CMEditImageChangedEh)
  MESSAGE_HANDLER(CM_BIDIMODECHANGED, TMessage, CMBiDiModeChanged)
  END_MESSAGE_MAP(TCustomMaskEdit)
  void CMEnter(TCMEnter& Message);
  void CMExit(TCMExit& Message);
  void WMPaint(TWMPaint& Message);
  void WMSize(TWMSize& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);
  void WMGetDlgCode(TWMGetDlgCode& Message);
  void CMWantSpecialKey(TCMWantSpecialKey& Message);
  void WMPaste(TMessage& Message);
  void WMCut(TMessage& Message);
  void WMClear(TMessage& Message);
  void WMUndo(TMessage& Message);
  void WMChar(TWMChar& Message);
  void CMMouseEnter(TCMMouseEnterLeave& Message);
  void CMMouseLeave(TCMMouseEnterLeave& Message);
  void CMHintShow(TCMHintShow& Message);
  virtual void CMCancelMode(TCMCancelMode& Message);
  void CMEnabledChanged(TMessage& Message);
  void CMVisibleChanged(TMessage& Message);
  virtual void CMMouseWheel(TCMMouseWheel& Message);
  void CMEditImageChangedEh(TMessage& Message);
  void CMBiDiModeChanged(TMessage& Message);
  // The edit mask goes into a layout only when it was set on the control (not taken from the field).
  void DefineProperties(TFiler* Filer) override;

 public:
  static constexpr UINT CM_EDITIMAGECHANGEDEH = 0x0400 + 101;  // WM_USER + 101

 protected:
  bool FAlwaysShowBorder = false;
  TDBEditEhValues FAssignedValues;
  String FCompleteKeyPress;
  TControlLabelEh* FControlLabel = nullptr;
  std::unique_ptr<TControlLabelLocationEh> FControlLabelLocation;
  std::unique_ptr<TDynVarsEh> FDynProps;
  std::unique_ptr<TEditButtonEh> FEditButton;
  std::unique_ptr<TEditButtonsEh> FEditButtons;
  std::unique_ptr<TEditImageEh> FEditImage;
  std::unique_ptr<TControlEmptyDataInfoEh> FEmptyDataInfo;
  bool FFlat = false;
  bool FHighlightRequired = false;
  std::unique_ptr<TMRUListEh> FMRUList;
  TWinControl* FMRUListControl = nullptr;
  bool FReadOnly = false;
  bool FShowHint = false;
  bool FTooltips = false;
  bool FWantReturns = false;
  bool FWantTabs = false;
  bool FWordWrap = false;
  TAlignment FAlignment = taLeftJustify;
  bool FBorderActive = false;
  Integer FButtonHeight = 0;
  TEditButtonsBoxEh* FButtonsBox = nullptr;
  std::unique_ptr<TFieldDataLinkEh> FDataLink;
  bool FDataPosting = false;
  Integer FDownButton = 0;
  bool FDroppedDown = false;
  TEditButtonEh* FDroppedDownButton = nullptr;
  TEditButtonControlEh* FDroppedDownButtonControl = nullptr;
  bool FFocused = false;
  Integer FImageWidth = 0;
  TWinControl* FInplaceEditHolder = nullptr;
  bool FInplaceMode = false;
  TDataSource* FInternalDataSourceRef = nullptr;
  bool FInternalTextSetting = false;
  IInplaceEditHolderEh* FIntfInplaceEditHolder = nullptr;
  bool FMouseAboveControl = false;
  bool FNoClickCloseUp = false;
  bool FPressed = false;
  TRect FPressedRect;
  bool FUserTextChanged = false;
  bool FDestroying = false;
  TGetImageIndexEventEh FOnGetImageIndex;
  std::unique_ptr<TControlCanvas> FCanvas;
  TCanvas* FPaintCanvas = nullptr;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
};

// The edit the forms place: the edit base with its properties published. Its main button stays hidden;
// only the EditButtons collection shows buttons.
class TDBEditEh : public TCustomDBEditEh {
  DECLARE_CLASS(TDBEditEh, TCustomDBEditEh)
  PUBLISHED_ACCESS(TDBEditEh);

 public:
  explicit TDBEditEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {}
};

// ==== combo box ============================================================================================

class TDropDownBoxEh : public TPersistent {
  DECLARE_CLASS(TDropDownBoxEh, TPersistent)
 public:
  TDropDownBoxEh() = default;
  void Assign(TPersistent* Source) override;
  TDropDownAlign Align() const { return FAlign; }
  void SetAlign(TDropDownAlign Value) { FAlign = Value; }
  bool AutoDrop() const { return FAutoDrop; }
  void SetAutoDrop(bool Value) { FAutoDrop = Value; }
  Integer Rows() const { return FRows; }
  void SetRows(Integer Value) { FRows = Value; }
  bool Sizable() const { return FSizable; }
  void SetSizable(bool Value) { FSizable = Value; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }

 private:
  TDropDownAlign FAlign = daLeft;
  bool FAutoDrop = false;
  Integer FRows = 7;
  bool FSizable = false;
  Integer FWidth = 0;
};

using TCloseUpEventEh = std::function<void(TObject* Sender, bool Accept)>;
using TAcceptEventEh = std::function<void(TObject* Sender, bool& Accept)>;
using TNotInListEventEh = std::function<void(TObject* Sender, const String& NewText, bool& RecheckInList)>;

// A data-aware combo edit: the value is picked from Items, optionally mapped to stored keys (KeyItems), with
// incremental search, auto-completion, stepping by keys, wheel and up/down buttons, and a pop-up list.
class TCustomDBComboBoxEh : public TCustomDBEditEh {
  DECLARE_CLASS(TCustomDBComboBoxEh, TCustomDBEditEh)
 public:
  explicit TCustomDBComboBoxEh(TComponent* AOwner);
  ~TCustomDBComboBoxEh() override;
  virtual void DropDown(TEditButtonEh* EditButton = nullptr);
  void CloseUp(bool Accept) override;
  virtual void SelectNextValue(bool IsPrior);
  void UpdateData() override;
  void Clear() override;
  void DefaultHandler(void* Message) override;
  void WndProc(TMessage& Message) override;

  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  TStrings* KeyItems() const { return FKeyItems.get(); }
  void SetKeyItems(TStrings* Value) { FKeyItems->Assign(Value); }
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  TDropDownBoxEh* DropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }
  bool CaseInsensitiveTextSearch() const { return FCaseInsensitiveTextSearch; }
  void SetCaseInsensitiveTextSearch(bool Value);
  bool LimitTextToListValues() const;
  void SetLimitTextToListValues(bool Value);
  bool LimitTextToListValuesStored() const { return FLimitTextToListValuesStored; }
  void SetLimitTextToListValuesStored(bool Value);
  bool ListVisible() const { return FListVisible; }
  TClass PopupListboxClass() const { return FPopupListboxClass; }
  void SetPopupListboxClass(TClass Value) { FPopupListboxClass = Value; }
  TWinControl* PopupListbox();
  bool KeyBased() const { return FKeyBased; }
  Integer ItemsCount() const { return FItemsCount; }

  TCloseUpEventEh OnCloseUp;
  TAcceptEventEh OnClosingUp;
  TNotifyEvent OnDropDown;
  TListGetImageIndexEventEh OnGetItemImageIndex;
  TNotifyEvent OnGetItemsList;
  TNotInListEventEh OnNotInList;

 protected:
  virtual TDropDownBoxEh* CreateDropDownBox();
  virtual TColor GetPopupListboxColor() { return Color(); }
  virtual bool LocateText(const String& AText, bool Partial);
  virtual void ProcessTypedText(const String& AText);
  virtual TFont* GetPopupListboxFont() { return Font(); }
  virtual void DoGetItemsList();
  virtual void InternalSetItemIndex(Integer Index);
  virtual void UpdateItemIndex();
  virtual void UpdatePopupItemIndex();

  TEditButtonEh* CreateEditButton() override;
  void InternalSetText(const String& AText) override;
  void InternalSetValue(const Variant& AValue) override;
  Variant GetVariantValue() override;
  bool IsValidChar(QChar InputChar) override;
  TAlignment DefaultAlignment() override;
  void DataChanged() override;
  void UpdateLinkData() override;
  void ResetMaxLength() override;
  void UpdateReadOnlyState() override;
  void UpdateImageIndex() override;
  String GetDisplayTextForPaintCopy() override;
  void DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control, bool TopButton,
                               bool& AutoRepeat, bool& Handled) override;
  void DoEditButtonDefaultClick(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled) override;
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void CMCancelMode(TCMCancelMode& Message) override;
  void CMMouseWheel(TCMMouseWheel& Message) override;
  void CharTyped(QChar Ch) override;

  void UpdateItemsCount();
  // The text of a combo without keys set by the program, and its item looked up.
  void SetFreeText(const String& AText);
  void ItemsChanged(TObject* Sender);
  void KeyItemsChanged(TObject* Sender);
  void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  TPopupListboxFormEh* PopupForm();
  // A press on the edit or on its drop-down button dragged into the open list goes on in the list: true when
  // the move or release at the screen point Screen went there.
  bool PassMouseToList(const TPoint& Screen, bool Up);
  void EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) override;
  void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool FListTracking = false;

  bool FCaseInsensitiveTextSearch = true;
  std::unique_ptr<TDropDownBoxEh> FDropDownBox;
  std::unique_ptr<TStringList> FItems;
  std::unique_ptr<TStringListEh> FKeyItems;
  bool FLimitTextToListValues = false;
  bool FLimitTextToListValuesStored = false;
  bool FListVisible = false;
  TWinControl* FPopupListbox = nullptr;
  TClass FPopupListboxClass = nullptr;
  bool FWheelEventInListbox = false;
  Integer FDefaultItemIndex = -1;
  Integer FItemIndex = -1;
  Integer FItemsCount = 0;
  bool FKeyBased = false;
  Variant FVarValue;
};

class TDBComboBoxEh : public TCustomDBComboBoxEh {
  DECLARE_CLASS(TDBComboBoxEh, TCustomDBComboBoxEh)
  PUBLISHED_ACCESS(TDBComboBoxEh);

 public:
  explicit TDBComboBoxEh(TComponent* AOwner) : TCustomDBComboBoxEh(AOwner) {}
};

// The default edit-button action the edits' DoEditButtonDefaultDown and DoEditButtonDefaultClick run (the
// memo editor's unit installs it): the drop-down styles open the default drop-down form, the ellipsis and
// glyph styles edit the text modally.
using TDefaultEditButtonActionProcEh = void (*)(TCustomDBEditEh* Edit, TEditButtonEh* Button,
                                                TEditButtonControlEh* ButtonControl, bool& Handled, bool IsDownPhase);
void SetDefaultEditButtonActionEh(TDefaultEditButtonActionProcEh Proc);

// What the edits and the grid's cell editor share about their button boxes and MRU lists.
// The visible button of the box (from line FirstIndex on) whose shortcut is AShortCut, and its control.
TEditButtonEh* FindEditButtonByShortCutEh(TEditButtonsBoxEh* Box, TShortCut AShortCut, TEditButtonControlEh*& Control,
                                          Integer FirstIndex = 0);
// The button shown by the control Sender and its line in the box (-1 and nullptr for none).
TEditButtonEh* EditButtonOfControlEh(TEditButtonsBoxEh* Box, TObject* Sender, Integer& Index);
// A button control owned by Owner, 10 by 17, visible and opaque.
TEditButtonControlEh* NewEditButtonControlEh(TComponent* Owner);
// Whether an MRU entry begins with the text typed (case as the list's settings say).
bool MRUItemMatchesEh(TMRUListEh* List, const String& Item, const String& Text);

// The edit unit's start-up: the default edit-button actions and the editor form classes of the memo,
// rich-text and image editors are installed by those editors' units when they are built; until then the
// edit buttons' default action does nothing.
void DBCtrlsEhInitialization();
