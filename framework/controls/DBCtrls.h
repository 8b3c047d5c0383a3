// Data-aware controls: a label showing a field (TDBText), an edit of a field (TDBEdit) and a lookup combo
// box that picks a key from another data set by a shown field (TDBLookupComboBox), which also works without
// a data source as a pure picker by KeyValue.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "framework/db/DB.h"
#include "framework/rtl/Variants.h"

namespace dbctrls_detail {
class TListLink;
}

// ---- TDBText --------------------------------------------------------------------------------------------
class TDBText : public TCustomLabel {
  DECLARE_CLASS(TDBText, TCustomLabel)
  PUBLISHED_ACCESS(TDBText);

 public:
  explicit TDBText(TComponent* AOwner);
  ~TDBText() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  const String& DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  String GetLabelText() const override;

 private:
  void DataChange(TObject* Sender);
  std::unique_ptr<TFieldDataLink> FDataLink;
};

// ---- TDBEdit --------------------------------------------------------------------------------------------
class TDBEdit : public TCustomMaskEdit {
  DECLARE_CLASS(TDBEdit, TCustomMaskEdit)
  PUBLISHED_ACCESS(TDBEdit);

 public:
  explicit TDBEdit(TComponent* AOwner);
  ~TDBEdit() override;
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  const String& DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  bool ReadOnlyDB() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) override;
  bool EditCanModify() override;
  // Writes the text into the field now (what leaving the edit does).
  void UpdateRecord();
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  void Change() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_ENTER, TCMEnter, CMEnterDB)
  MESSAGE_HANDLER(CM_EXIT, TCMExit, CMExitDB)
  END_MESSAGE_MAP(TCustomMaskEdit)
  void CMEnterDB(TCMEnter& Message);
  void CMExitDB(TCMExit& Message);

 private:
  void DataChange(TObject* Sender);
  void EditingChange(TObject* Sender);
  void UpdateData(TObject* Sender);
  std::unique_ptr<TFieldDataLink> FDataLink;
  bool FFocused = false;
  bool FSetting = false;
};

// ---- TDBLookupComboBox ----------------------------------------------------------------------------------
class TDBLookupComboBox : public TCustomComboBox {
  DECLARE_CLASS(TDBLookupComboBox, TCustomComboBox)
  PUBLISHED_ACCESS(TDBLookupComboBox);

 public:
  explicit TDBLookupComboBox(TComponent* AOwner);
  ~TDBLookupComboBox() override;

  // The data set field that holds the key (nullptr: a picker by KeyValue only).
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  void SetDataSource(TDataSource* Value);
  const String& DataField() const { return FDataLink->FieldName(); }
  void SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }
  TField* Field() const { return FDataLink->Field(); }
  // The list: its key field and the fields shown (";"-separated; ListFieldIndex picks the one shown).
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* Value);
  const String& KeyField() const { return FKeyField; }
  void SetKeyField(const String& Value);
  const String& ListField() const { return FListField; }
  void SetListField(const String& Value);
  Integer ListFieldIndex() const { return FListFieldIndex; }
  void SetListFieldIndex(Integer Value);
  Integer DropDownRows() const { return DropDownCount(); }
  void SetDropDownRows(Integer Value) { SetDropDownCount(Value); }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value) { FReadOnly = Value; }
  TShortCut NullValueKey() const { return FNullValueKey; }
  void SetNullValueKey(TShortCut Value) { FNullValueKey = Value; }
  // The key of the shown record (Null when none); setting it shows the record with that key.
  Variant KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value);
  // The list's records, as the drop-down shows them.
  Integer ListCount() const { return Integer(FKeys.size()); }
  // The list field's text of the shown record.
  String DisplayText() const;
  // Reads the list data set again (after it changed without telling its sources).
  void RefreshList();

  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

 protected:
  void UserSelected(Integer Index) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  // A key chosen by the user: written to the field (when there is one), then OnClick.
  virtual void SelectKeyValue(const Variant& Value);

 private:
  friend class dbctrls_detail::TListLink;
  void DataChange(TObject* Sender);
  void ListChanged();
  void ShowKey();
  Integer IndexOfKey(const Variant& Key) const;
  TField* ListFieldOf(TDataSet* DataSet) const;
  std::unique_ptr<TFieldDataLink> FDataLink;
  std::unique_ptr<dbctrls_detail::TListLink> FListLink;
  std::vector<Variant> FKeys;
  Variant FKeyValue;
  String FKeyField;
  String FListField;
  Integer FListFieldIndex = 0;
  TShortCut FNullValueKey = 0;
  bool FReadOnly = false;
  bool FListing = false;
};

// Whether a data-aware control shows a field's data with right-to-left alignment: the control aligns right to
// left and the field's data is not centred (centred data stands the same in either reading order).
bool DBUseRightToLeftAlignment(TControl* AControl, TField* AField);
