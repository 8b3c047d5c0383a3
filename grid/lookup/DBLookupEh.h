// The lookup combo box: an edit of the data-aware edit base that picks a record of a second data set (the
// list) and keeps that record's key. It shows the list field's text of the picked record, searches the list
// while the user types, steps through it with the arrow keys and the wheel, and writes the key into the edited
// data set's field or fields (or keeps it itself when it has no DataSource/DataField: the forms' pickers read
// KeyValue). The list drops down as a pop-up data grid box.
#pragma once

#include <memory>

#include "grid/axisgrid/DBAxisGridsEh.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/lookup/DBLookupGridsEh.h"

class TCustomDBLookupComboboxEh;

enum TDBLookupComboboxEhStyle { csDropDownListEh, csDropDownEh };
ENUM_TYPEINFO(TDBLookupComboboxEhStyle, csDropDownListEh, csDropDownEh)

// "Circular datalinks are not allowed"
extern const char* const SCircularDataLinkEh;
// "Property already defined by lookup field"
extern const char* const SPropDefByLookupEh;

// The lookup-data unit has links of the same names; these live in the unit's namespace.
namespace DBLookupEh {
// The control's field link: several master fields at once.
class TDataSourceLinkEh : public TFieldDataLinkEh {
  DECLARE_CLASS(TDataSourceLinkEh, TFieldDataLinkEh)
 public:
  explicit TDataSourceLinkEh(TCustomDBLookupComboboxEh* AControl);
  bool FDataIndependentValueAsText = false;
  TCustomDBLookupComboboxEh* FDBLookupControl;

 protected:
  void LayoutChanged() override;
};

// The link to the list's data source.
class TListSourceLinkEh : public TDataLink {
  DECLARE_CLASS(TListSourceLinkEh, TDataLink)
 public:
  explicit TListSourceLinkEh(TCustomDBLookupComboboxEh* AControl) : FDBLookupControl(AControl) {}
  TCustomDBLookupComboboxEh* FDBLookupControl;

 protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  void DataSetChanged() override;
};
}  // namespace DBLookupEh

class TLookupComboboxDropDownBoxEh : public TColumnDropDownBoxEh {
  DECLARE_CLASS(TLookupComboboxDropDownBoxEh, TColumnDropDownBoxEh)
 public:
  explicit TLookupComboboxDropDownBoxEh(TPersistent* AOwner) : TColumnDropDownBoxEh(AOwner) {}
};

using TSimpleTextApplyFilterEh = std::function<void(TObject* Sender, TDataSet* DataSet, const String& FieldName,
                                                    TLSAutoFilterTypeEh Operation, const String& FilterText)>;

class TCustomDBLookupComboboxEh : public TCustomDBEditEh, public ILookupGridOwner {
  DECLARE_CLASS(TCustomDBLookupComboboxEh, TCustomDBEditEh)
 public:
  // ILookupGridOwner: the drop-down box's settings reach the drop-down grid through these.
  void AddFreeNotification(TComponent* AComponent) override;
  TCustomGridEh* GetLookupGrid() override;

  explicit TCustomDBLookupComboboxEh(TComponent* AOwner);
  ~TCustomDBLookupComboboxEh() override;

  virtual Integer GetListFieldsWidth();
  virtual bool CanModify(bool TryEdit);
  virtual bool KeyValueMatchesKeyFields(const TFieldsArrEh& Fields, const Variant& Value);
  virtual bool LocateDataSourceKey(TDataSource* ADataSource);
  virtual bool LocateDisplayText(const String& AText, bool PartialKey);
  virtual bool IsDropDownBoxListSourceUsed();
  virtual void KeyValueChanged();
  virtual void ListLinkDataChanged();
  virtual void ProcessSearchKey(const String& Key);
  virtual void SetKeyValue(const Variant& Value);
  virtual void SpecRowChanged(TObject* Sender);
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  virtual void UpdateListLinkDataSource();
  bool IsInternalListDataChanging() const { return FInrenalListDataChanging > 0; }
  virtual bool LocateKey();
  virtual void DropDown(TEditButtonEh* AEditButton = nullptr);
  virtual void ResetDisplayText();
  virtual void SelectAll();

  void CloseUp(bool Accept) override;
  void Clear() override;
  void ClearDataProps();
  void UpdateData() override;
  void SelectNextValue(bool IsPrior);
  void RefilterDropDownBoxListSource(const String& FilterText);
  void DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName, TLSAutoFilterTypeEh Operation,
                                         const String& FilterText);
  void StartDropDownBoxListSourceFilter();
  void StopDropDownBoxListSourceFilter();
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefaultHandler(void* Message) override;
  void WndProc(TMessage& Message) override;

  // ---- properties ----
  const Variant& KeyValue() const { return FKeyValue; }
  bool CaseInsensitiveTextSearch() const { return FCaseInsensitiveTextSearch; }
  void SetCaseInsensitiveTextSearch(bool Value) { FCaseInsensitiveTextSearch = Value; }
  const String& DataFieldName() const { return FDataFieldName; }
  void SetDataField(const String& Value);
  String DataField() const { return FDataFieldName; }
  TLookupComboboxDropDownBoxEh* DropDownBox() const { return FDropDownBox.get(); }
  void SetDropDownBox(TLookupComboboxDropDownBoxEh* Value) { FDropDownBox->Assign(Value); }
  String KeyField() const { return FLookupMode ? String() : FKeyFieldName; }
  void SetKeyField(const String& Value);
  const String& ListField() const { return FListFieldName; }
  void SetListField(const String& Value);
  Integer ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(Integer Value);
  TDataSource* ListSource() const { return FLookupMode ? nullptr : FListSource; }
  void SetListSource(TDataSource* Value);
  TDBLookupComboboxEhStyle Style() const { return FStyle; }
  void SetStyle(TDBLookupComboboxEhStyle Value);
  bool ListVisible() const { return FListVisible; }
  bool ListActive() const { return FListActive; }
  TField* ListFieldObj() const { return FListField; }
  bool KeyTextIndependent() const { return FKeyTextIndependent; }
  bool LookupMode() const { return FLookupMode; }
  TDataSet* ListDataSet() const { return FListLink->DataSet(); }
  TPopupDataGridBoxEh* DataList() const { return FDataList; }
  DBLookupEh::TDataSourceLinkEh* SourceLink() const {
    return static_cast<DBLookupEh::TDataSourceLinkEh*>(DataLink());
  }

  TCloseUpEventEh OnCloseUp;
  TNotifyEvent OnDropDown;
  TSimpleTextApplyFilterEh OnDropDownBoxApplyTextFilter;
  TNotifyEvent OnKeyValueChanged;
  TNotInListEventEh OnNotInList;

 protected:
  TFieldDataLinkEh* CreateDataLink() override;
  TEditButtonEh* CreateEditButton() override;
  TAlignment DefaultAlignment() override;
  Variant GetVariantValue() override;
  void InternalSetValue(const Variant& AValue) override;
  void InternalSetText(const String& AText) override;
  bool IsValidChar(QChar InputChar) override;
  void ActiveChanged() override;
  void SetFocused(bool Value) override;
  bool ButtonEnabled() override;
  void DoEditButtonDefaultClick(TEditButtonEh* Button, TEditButtonControlEh* Control, bool& Handled) override;
  void DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control, bool TopButton,
                               bool& AutoRepeat, bool& Handled) override;
  void EditButtonDownPrepare() override;
  void EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) override;
  void EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DataChanged() override;
  String GetDisplayTextForPaintCopy() override;
  void UpdateReadOnlyState() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void CMMouseWheel(TCMMouseWheel& Message) override;
  void CMCancelMode(TCMCancelMode& Message) override;
  void CharTyped(QChar Ch) override;
  void KeyUp(Word& Key, TShiftState Shift) override;

  // Sets the key without writing it back (the internal set of the key).
  void InternalSetKeyValue(const Variant& Value);
  void SetDisplayText(const String& Value);
  TDataSource* ListSourceInUse();
  TDataSource* ActualListSource() { return FLookupMode ? FLookupSource.get() : FListSource; }
  String FieldText(TField* F) const;
  void UpdateKeyTextIndependent();
  void CheckNotCircular();
  void SelectBackwardFrom(Integer Caret);
  // Free text typed over the list: locate it and select the completed tail.
  void LocateTypedText(bool AfterBackspace);

  bool FCaseInsensitiveTextSearch = true;
  String FDataFieldName;
  TFieldsArrEh FDataFields;
  bool FDataFieldsUpdating = false;
  std::unique_ptr<TLookupComboboxDropDownBoxEh> FDropDownBox;
  Integer FInrenalListDataChanging = 0;
  String FKeyFieldName;
  TFieldsArrEh FKeyFields;
  bool FKeyTextIndependent = true;
  Variant FKeyValue;
  bool FListActive = false;
  TField* FListField = nullptr;
  Integer FListFieldIndex = 0;
  String FListFieldName;
  TFieldsArrEh FListFields;
  std::unique_ptr<DBLookupEh::TListSourceLinkEh> FListLink;
  TDataSource* FListSource = nullptr;
  bool FListVisible = false;
  bool FLockUpdateKeyTextIndependent = false;
  bool FLookupMode = false;
  std::unique_ptr<TDataSource> FLookupSource;
  String FMasterFieldNames;
  TFieldsArrEh FMasterFields;
  TDBLookupComboboxEhStyle FStyle = csDropDownListEh;
  bool FTextBeenChanged = false;
  TPopupDataGridBoxEh* FDataList = nullptr;
  bool FListColumnMothed = false;

 private:
  // The open drop-down takes the paging and arrow keys; true when Message went to it.
  bool PassKeyToDataList(TMessage& Message);
  // A press on the control followed by a drag into the open list hands the mouse over to the list.
  void PassMouseToDataList(const TPoint& ClientPos);
  bool FromDropDownButton(TObject* Sender);
  bool SpecRowStandsForKey();
};

class TDBLookupComboboxEh : public TCustomDBLookupComboboxEh {
  DECLARE_CLASS(TDBLookupComboboxEh, TCustomDBLookupComboboxEh)
  PUBLISHED_ACCESS(TDBLookupComboboxEh);

 public:
  explicit TDBLookupComboboxEh(TComponent* AOwner) : TCustomDBLookupComboboxEh(AOwner) {}
  void SetOnButtonClick(TButtonClickEventEh Value);
  void SetOnButtonDown(TButtonDownEventEh Value);
};
