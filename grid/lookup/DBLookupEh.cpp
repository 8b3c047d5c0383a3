// The lookup combo box: resolving the data, master, key and list fields, following the edited data set,
// searching the list while the user types, stepping, and writing the key back.
#include "grid/lookup/DBLookupEh.h"

#include <algorithm>

#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"

IMPLEMENT_CLASS(TLookupComboboxDropDownBoxEh, TColumnDropDownBoxEh)
IMPLEMENT_CLASS(TCustomDBLookupComboboxEh, TCustomDBEditEh)
IMPLEMENT_CLASS(TDBLookupComboboxEh, TCustomDBLookupComboboxEh)

const char* const SCircularDataLinkEh = "Circular datalinks are not allowed";
const char* const SPropDefByLookupEh = "Property already defined by lookup field";

namespace DBLookupEh {
IMPLEMENT_CLASS(TDataSourceLinkEh, TFieldDataLinkEh)
IMPLEMENT_CLASS(TListSourceLinkEh, TDataLink)
// ==== links =================================================================================================

TDataSourceLinkEh::TDataSourceLinkEh(TCustomDBLookupComboboxEh* AControl) : FDBLookupControl(AControl) {
  // A key may consist of several fields, and UpdateDataFields gives the link their joined names.
  SetMultiFields(true);
}

// The control resolves its fields again after the link has settled its own. The destructor clears
// FDBLookupControl, so a late notification ends here.
void TDataSourceLinkEh::LayoutChanged() {
  TFieldDataLinkEh::LayoutChanged();
  if (FDBLookupControl) FDBLookupControl->UpdateDataFields();
}

void TListSourceLinkEh::ActiveChanged() {
  if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

void TListSourceLinkEh::LayoutChanged() {
  if (FDBLookupControl) FDBLookupControl->UpdateListFields();
}

// A change of data leaves the resolved fields valid, so it goes to the open list alone instead of
// through UpdateListFields.
void TListSourceLinkEh::DataSetChanged() {
  if (FDBLookupControl) FDBLookupControl->ListLinkDataChanged();
}

}  // namespace DBLookupEh

// ==== construction ==========================================================================================

TCustomDBLookupComboboxEh::TCustomDBLookupComboboxEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  // An internal source for lookup mode: UpdateDataFields points it at the lookup field's data set
  // and detaches it when that mode ends.
  FLookupSource = std::make_unique<TDataSource>(nullptr);
  FListLink = std::make_unique<DBLookupEh::TListSourceLinkEh>(this);
  FKeyValue = Null();
  FDropDownBox = std::make_unique<TLookupComboboxDropDownBoxEh>(this);
  FDropDownBox->SetRows(7);
  FDropDownBox->SpecRow()->OnChanged = [this](TObject* S) { SpecRowChanged(S); };
  FDataList = new TPopupDataGridBoxEh(this);
  FDataList->SetName("DropDownBox");
  FDataList->SetVisible(false);
  FDataList->InnerDataGrid()->SetCtl3D(true);
  FDataList->OnMouseCloseUp() = [this](TObject*, bool Accept) { CloseUp(Accept); };
  FDataList->OnUserKeyValueChange() = [](TObject*) {};
  FDataList->SetAxisBarOwner(FDropDownBox.get());
  // The edit base made its link and main button before this class's factories could answer.
  ReplaceDataLink();
  ReplaceEditButton();
  // Nothing is bound yet, so the control starts as a plain edit; UpdateKeyTextIndependent turns
  // this off once a source or field name is set.
  FKeyTextIndependent = true;
  FCaseInsensitiveTextSearch = true;
}

TCustomDBLookupComboboxEh::~TCustomDBLookupComboboxEh() {
  // Set first, because clearing the sources below would otherwise make UpdateDataFields and
  // UpdateListFields resolve fields in a half-dismantled control.
  FDestroying = true;
  SetDataSource(nullptr);
  SetListSource(nullptr);
  if (FDataList) {
    FDataList->SetAxisBarOwner(nullptr);
    FDataList->OnMouseCloseUp() = nullptr;
    FDataList->SetListSource(nullptr);
  }
  // Both links lose their pointer to the control before the list link is detached, since detaching
  // it can notify the control once more. The drop-down box goes last, after the list has stopped
  // using it as its axis bar owner.
  SourceLink()->FDBLookupControl = nullptr;
  FListLink->FDBLookupControl = nullptr;
  FListLink->SetDataSource(nullptr);
  FListLink.reset();
  FDropDownBox.reset();
}

TFieldDataLinkEh* TCustomDBLookupComboboxEh::CreateDataLink() { return new DBLookupEh::TDataSourceLinkEh(this); }

TEditButtonEh* TCustomDBLookupComboboxEh::CreateEditButton() {
  return new TVisibleEditButtonEh(static_cast<TWinControl*>(this));
}

void TCustomDBLookupComboboxEh::Loaded() {
  TCustomDBEditEh::Loaded();
  FDataList->SetSpecRow(FDropDownBox->SpecRow());
  // Data fields come first: they decide lookup mode and may supply FKeyFieldName, and
  // UpdateListFields depends on both.
  UpdateDataFields();
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDBEditEh::Notification(AComponent, Operation);
  // FDropDownBox is still null while the base constructor runs, and the code below needs it.
  if (Operation != opRemove || FDestroying || !FDropDownBox) return;
  if (AComponent == FDataList) {
    // The list is already being destroyed by someone else, so the pointer is just dropped; the
    // methods that use the list test it for null.
    FDataList = nullptr;
    FListVisible = false;
    return;
  }
  if (AComponent == FListSource) SetListSource(nullptr);
  if (AComponent == FDropDownBox->ListSource()) {
    FDropDownBox->SetListSource(nullptr);
    UpdateListLinkDataSource();
  }
}

// ==== settings ==============================================================================================

void TCustomDBLookupComboboxEh::SetDataField(const String& Value) {
  if (FDataFieldName == Value) return;
  FDataFieldName = Value;
  UpdateDataFields();
}

void TCustomDBLookupComboboxEh::SetKeyField(const String& Value) {
  // In lookup mode the key names belong to the lookup field. The test comes before the comparison,
  // so even assigning the present value raises.
  if (FLookupMode) DatabaseError(SPropDefByLookupEh, this);
  if (FKeyFieldName == Value) return;
  FKeyFieldName = Value;
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListField(const String& Value) {
  if (FListFieldName == Value) return;
  FListFieldName = Value;
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListFieldIndex(Integer Value) {
  if (FListFieldIndex == Value) return;
  FListFieldIndex = Value;
  UpdateListFields();
}

void TCustomDBLookupComboboxEh::SetListSource(TDataSource* Value) {
  // Clearing the source stays allowed in lookup mode, which Notification relies on when the source
  // is destroyed.
  if (FLookupMode && Value) DatabaseError(SPropDefByLookupEh, this);
  if (FListSource == Value) return;
  FListSource = Value;
  // Asks to be told when the source is destroyed, so that Notification can clear the pointer.
  if (Value) Value->FreeNotification(this);
  UpdateListLinkDataSource();
  UpdateKeyTextIndependent();
}

void TCustomDBLookupComboboxEh::SetStyle(TDBLookupComboboxEhStyle Value) {
  FStyle = Value;
  // The native edit accepts typing in one style alone, so its read-only state depends on the
  // style.
  UpdateReadOnlyState();
}

void TCustomDBLookupComboboxEh::ClearDataProps() {
  FKeyTextIndependent = true;
  // The steps below pass through states where some names are still set. Without the lock, each
  // setter would take the control for a bound one and refresh its text from half-cleared settings.
  // The lock is released at the end of the inner block, before the final update.
  FLockUpdateKeyTextIndependent = true;
  {
    auto Unlock = ScopeGuard([&] { FLockUpdateKeyTextIndependent = false; });
    SetDataSource(nullptr);
    SetDataField(String());
    FKeyFieldName.clear();
    FListFieldName.clear();
    SetListSource(nullptr);
  }
  UpdateKeyTextIndependent();
}

// The control is a plain text edit just as long as nothing is bound: no source on either side and
// no field name. One setting is enough to make the key the value, and many methods here branch on
// this flag to the edit base.
void TCustomDBLookupComboboxEh::UpdateKeyTextIndependent() {
  if (FLockUpdateKeyTextIndependent) return;
  FKeyTextIndependent = DataSource() == nullptr && FDataFieldName.isEmpty() && ActualListSource() == nullptr &&
                        FListFieldName.isEmpty() && FKeyFieldName.isEmpty();
}

// While the control has the focus, the drop-down box's own source replaces the main list source,
// so the list can be a filtered or different set while editing. At design time the main source
// stays.
TDataSource* TCustomDBLookupComboboxEh::ListSourceInUse() {
  if (FFocused && FDropDownBox && FDropDownBox->ListSource() && !ComponentState().Contains(csDesigning))
    return FDropDownBox->ListSource();
  return ActualListSource();
}

bool TCustomDBLookupComboboxEh::IsDropDownBoxListSourceUsed() {
  return FDropDownBox->ListSource() && ListSourceInUse() == FDropDownBox->ListSource();
}

// Has to run after whatever changes the answer of ListSourceInUse: a source, the lookup mode or
// the focus.
void TCustomDBLookupComboboxEh::UpdateListLinkDataSource() {
  if (FListLink) FListLink->SetDataSource(ListSourceInUse());
}

// Finding a key moves the cursor of the list data set. If the edited source depended on that data
// set, each search would move the edited record as well.
void TCustomDBLookupComboboxEh::CheckNotCircular() {
  TDataSet* L = FListLink->DataSet();
  if (FListLink->Active() && DataSource() && L && DataSource()->IsLinkedTo(L)) DatabaseError(SCircularDataLinkEh);
}

String TCustomDBLookupComboboxEh::FieldText(TField* F) const {
  if (!F) return String();
  // The display text of a memo field is a placeholder rather than its content, so memos are read
  // as strings.
  if (F->DataType() == ftMemo || F->DataType() == ftWideMemo) return F->AsString();
  return F->DisplayText();
}

void TCustomDBLookupComboboxEh::SetDisplayText(const String& Value) { SetNativeText(Value); }

// ==== resolving fields ======================================================================================

void TCustomDBLookupComboboxEh::UpdateDataFields() {
  if (FDataFieldsUpdating || FDestroying || !FListLink) return;
  // Setting the link's field name near the end can report a layout change, which calls this method
  // again; the flag stops that inner call.
  FDataFieldsUpdating = true;
  auto Done = ScopeGuard([&] { FDataFieldsUpdating = false; });
  FDataFields.clear();
  FMasterFields.clear();
  FMasterFieldNames.clear();
  TField* LookupField = nullptr;
  TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
  if (DS && DS->Active() && !FDataFieldName.isEmpty()) {
    CheckNotCircular();
    FDataFields = DataSetGetFieldsArrEh(DS, this, FDataFieldName);
    if (FDataFields.size() == 1 && FDataFields[0]->FieldKind() == fkLookup) {
      // For one lookup field the control shows its result but edits its key fields. With a field
      // CityName whose KeyFields is "CityId", FDataFields holds CityName and FMasterFields holds
      // CityId.
      LookupField = FDataFields[0];
      FMasterFields = DataSetGetFieldsArrEh(DS, this, LookupField->KeyFields());
    } else {
      FMasterFields = FDataFields;
    }
    FMasterFieldNames = JoinLookupFieldNamesEh(FMasterFields);
  }
  if (LookupField) {
    FLookupMode = true;
    FLookupSource->SetDataSet(LookupField->LookupDataSet());
    FKeyFieldName = LookupField->LookupKeyFields();
    UpdateListLinkDataSource();
  } else if (FLookupMode) {
    // Leaving lookup mode: the flag falls first and the list is detached before its key name and
    // data set go, so the list link is not left working with a half-cleared setup. The source set
    // by the user is then attached again.
    FLookupMode = false;
    FListLink->SetDataSource(nullptr);
    FKeyFieldName.clear();
    FLookupSource->SetDataSet(nullptr);
    FMasterFields = FDataFields;
    UpdateListLinkDataSource();
  }
  // The link follows the key fields, since the key is what gets read and written; the plain field
  // name is used when no master field was resolved.
  DataLink()->SetFieldName(!FMasterFieldNames.isEmpty() ? FMasterFieldNames : FDataFieldName);
  UpdateKeyTextIndependent();
  UpdateReadOnlyState();
  UpdateEditButtonsState();
  if (!FKeyTextIndependent) DataLink()->Reset();
}

void TCustomDBLookupComboboxEh::UpdateListFields() {
  // The open list works with the present fields, so they are left alone until it closes. CloseUp
  // clears FListVisible before it changes the list field for this reason.
  if (FListVisible || FDestroying || !FListLink) return;
  FListActive = false;
  FListField = nullptr;
  FListFields.clear();
  FKeyFields.clear();
  TDataSet* L = FListLink->DataSet();
  if (FListLink->Active() && L && !FKeyFieldName.isEmpty()) {
    CheckNotCircular();
    FKeyFields = DataSetGetFieldsArrEh(L, this, FKeyFieldName);
    if (!FListFieldName.isEmpty()) FListFields = DataSetGetFieldsArrEh(L, this, FListFieldName);
    if (FLookupMode) {
      // In lookup mode the lookup field names its result field, and that field is the one
      // displayed whatever FListFieldIndex says.
      TField* R = L->FieldByName(Field() ? DataSource()->DataSet()->FieldByName(FDataFieldName)->LookupResultField()
                                         : FListFieldName);
      // The displayed field has to be among the list's columns, so it is put in front if the list
      // field names leave it out.
      if (std::find(FListFields.begin(), FListFields.end(), R) == FListFields.end())
        FListFields.insert(FListFields.begin(), R);
      FListField = R;
    } else {
      // Without list field names the keys themselves are shown. An index out of range falls back
      // to the first field: with "Name;City", index 1 gives City and index 5 gives Name.
      if (FListFields.empty()) FListFields = FKeyFields;
      FListField = FListFieldIndex >= 0 && FListFieldIndex < Integer(FListFields.size())
                       ? FListFields[size_t(FListFieldIndex)]
                       : FListFields[0];
    }
    FListActive = true;
  }
  UpdateKeyTextIndependent();
  UpdateReadOnlyState();
  UpdateEditButtonsState();
  if (FKeyTextIndependent) return;
  // Refreshing the text is not an edit by the user, so both modified marks are saved here and put
  // back after the text is set.
  const bool WasModified = Modified();
  const bool LinkModified = DataLink()->IsModified();
  if (!FListActive) {
    SetDisplayText(ComponentState().Contains(csDesigning) ? Name() : String());
  } else {
    TSpecRowEh* SR = FDropDownBox->SpecRow();
    // Sources of the text in order of preference: the drop-down box's own list when in use, the
    // special row if it stands for the key, the record found by key, and finally nothing.
    // LocateKey leaves the cursor on the record that FieldText then reads.
    if (FFocused && IsDropDownBoxListSourceUsed() && LocateDataSourceKey(FDropDownBox->ListSource())) {
      SetDisplayText(FieldText(FDropDownBox->ListSource()->DataSet()->FindField(FListField->FieldName())));
    } else if (SR->Visible() && (LookupKeysEqualEh(SR->Value(), FKeyValue) || (SR->ShowIfNotInKeyList() && !LocateKey()))) {
      SetDisplayText(SR->GetCellText(FListFieldIndex));
    } else if (LocateKey()) {
      SetDisplayText(FieldText(FListField));
    } else {
      SetDisplayText(String());
    }
  }
  SetModified(WasModified);
  DataLink()->SetModified(LinkModified);
  Invalidate();
}

void TCustomDBLookupComboboxEh::ActiveChanged() {
  TCustomDBEditEh::ActiveChanged();
  UpdateDataFields();
}

void TCustomDBLookupComboboxEh::SpecRowChanged(TObject*) {
  // Loaded passes on the special row and resolves the fields once the properties have been read.
  if (ComponentState().Contains(csLoading)) return;
  DataChange(this);
  UpdateListFields();
  if (FDataList) FDataList->SetSpecRow(FDropDownBox->SpecRow());
}

void TCustomDBLookupComboboxEh::ListLinkDataChanged() {
  // The open grid follows list changes that neither it nor this control made.
  if (FListActive && FListVisible && FDataList && !IsInternalListDataChanging() &&
      !FDataList->InrenalListDataChanging())
    FDataList->InnerDataGrid()->ListLinkDataChanged();
}

// ==== keys and locating =====================================================================================

bool TCustomDBLookupComboboxEh::KeyValueMatchesKeyFields(const TFieldsArrEh& Fields, const Variant& Value) {
  // A single key field accepts any value. Two or more need an array with one element per field, so
  // bounds 0 to 1 fit two key fields and a plain value fits none.
  if (Fields.size() < 2) return true;
  if (!Value.IsArray()) return false;
  return VarArrayHighBound(Value, 1) - VarArrayLowBound(Value, 1) + 1 == Integer(Fields.size());
}

// Searches the given source with the key names of the main list, so its data set must have fields
// with the same names. On success its cursor stays on the record, and callers read the text from
// there.
bool TCustomDBLookupComboboxEh::LocateDataSourceKey(TDataSource* ADataSource) {
  if (!ADataSource || !ADataSource->DataSet() || VarIsNull(FKeyValue) || FKeyValue.IsEmpty()) return false;
  TDataSet* DS = ADataSource->DataSet();
  if (!DS->Active() || !KeyValueMatchesKeyFields(FKeyFields, FKeyValue)) return false;
  return DS->Locate(FKeyFieldName, FKeyValue, TLocateOptions());
}

bool TCustomDBLookupComboboxEh::LocateKey() {
  // A count rather than a flag, because these sections nest: LocateDisplayText raises it and then
  // calls this method.
  ++FInrenalListDataChanging;
  auto Done = ScopeGuard([&] { --FInrenalListDataChanging; });
  // Moving the list can set off notifications that change FKeyValue; the search must leave the key
  // as it was.
  const Variant Saved = FKeyValue;
  bool Result = false;
  try {
    TDataSet* L = FListLink->DataSet();
    if (L && L->Active() && !VarIsNull(FKeyValue) && !FKeyValue.IsEmpty() &&
        KeyValueMatchesKeyFields(FKeyFields, FKeyValue))
      Result = L->Locate(FKeyFieldName, FKeyValue, TLocateOptions());
  } catch (const Exception&) {
    // A key that cannot be compared with the key fields counts as not found instead of stopping
    // the caller.
    Result = false;
  }
  FKeyValue = Saved;
  return Result;
}

void TCustomDBLookupComboboxEh::InternalSetKeyValue(const Variant& Value) {
  // Equal values of different variant types still count as a change, so the stored key takes the
  // type of the latest assignment.
  if (LookupKeysEqualEh(Value, FKeyValue) && Value.VarType() == FKeyValue.VarType()) return;
  FKeyValue = Value;
  KeyValueChanged();
}

// Marks the value as modified but writes nothing; UpdateData does that later. The event comes
// last, when the text and the open list already match the key.
void TCustomDBLookupComboboxEh::KeyValueChanged() {
  DataLink()->Modified();
  SetModified(true);
  if (!FKeyTextIndependent) {
    TSpecRowEh* SR = FDropDownBox->SpecRow();
    if (FListActive) {
      const bool SpecForKey = SR->Visible() && LookupKeysEqualEh(SR->Value(), FKeyValue);
      // If neither a record nor the special row fits the key, the old text stays. Callers that
      // want it gone, such as Clear, set an empty text themselves.
      if (LocateKey() && !SpecForKey) SetDisplayText(FieldText(FListField));
      else if (SpecForKey) SetDisplayText(SR->GetCellText(FListFieldIndex));
    } else if (ComponentState().Contains(csDesigning)) {
      SetDisplayText(Name());
    }
  }
  if (FListVisible && FDataList) FDataList->SetKeyValue(FKeyValue);
  if (FStyle == csDropDownListEh && HandleAllocated() && Focused()) SelectAll();
  if (OnKeyValueChanged) OnKeyValueChanged(this);
}

void TCustomDBLookupComboboxEh::SetKeyValue(const Variant& Value) {
  // Without master fields the key is stored here and written at once through UpdateData. With them
  // the value goes into the data set's fields, and the control takes up the new key when the data
  // set reports the change.
  if (FMasterFields.empty()) {
    InternalSetKeyValue(Value);
    if (!FDataPosting) {
      try {
        UpdateData();
      } catch (...) {
        // A refused value is replaced by the one the link holds before the exception goes on to
        // the caller.
        DataLink()->Reset();
        throw;
      }
    }
  } else {
    DataLink()->Edit();
    DataSource()->DataSet()->SetFieldValues(FMasterFieldNames, Value);
  }
  if (FListActive) {
    TSpecRowEh* SR = FDropDownBox->SpecRow();
    const bool SpecFor = SR->Visible() && (LookupKeysEqualEh(SR->Value(), FKeyValue) || SR->ShowIfNotInKeyList());
    // A key that no record has must not keep the text of the previous one, unless the special row
    // speaks for it.
    if (!SpecFor && !LocateKey()) SetDisplayText(String());
  }
}

Variant TCustomDBLookupComboboxEh::GetVariantValue() {
  return FKeyTextIndependent ? TCustomDBEditEh::GetVariantValue() : FKeyValue;
}

void TCustomDBLookupComboboxEh::InternalSetValue(const Variant& AValue) {
  if (FKeyTextIndependent)
    TCustomDBEditEh::InternalSetValue(AValue);
  else
    InternalSetKeyValue(AValue);
}

void TCustomDBLookupComboboxEh::InternalSetText(const String& AText) {
  if (FKeyTextIndependent) {
    TCustomDBEditEh::InternalSetText(AText);
    return;
  }
  // The free-text style shows the text even when the list does not contain it; the search below
  // then sets the key to match, or to null.
  if (FStyle == csDropDownEh) TCustomDBEditEh::InternalSetText(AText);
  LocateDisplayText(AText, false);
}

// Needs an active list or the plain edit mode. Without a data source the control can be changed
// freely, but with one it needs master fields, all of them modifiable, because a key of several
// fields is written as a whole. TryEdit also asks the link to enter edit mode, so pass false for a
// mere question.
bool TCustomDBLookupComboboxEh::CanModify(bool TryEdit) {
  if (!(FKeyTextIndependent || FListActive) || FReadOnly) return false;
  if (!DataLink()->DataSource()) return true;
  if (FMasterFields.empty()) return false;
  for (TField* F : FMasterFields)
    if (!F->CanModify()) return false;
  if (TryEdit) return DataLink()->Edit();
  return true;
}

bool TCustomDBLookupComboboxEh::LocateDisplayText(const String& AText, bool PartialKey) {
  if (!FListActive || !CanModify(false)) return false;
  ++FInrenalListDataChanging;
  auto Done = ScopeGuard([&] { --FInrenalListDataChanging; });
  TDataSet* L = FListLink->DataSet();
  try {
    // Nothing to do if the record of the current key already shows this text. Partial searches
    // skip this, since they still have to set the selection.
    if (!PartialKey && LocateKey() && FieldText(FListField) == AText && EditText() == AText) return true;
    TLocateOptions Opts;
    if (PartialKey) Opts << loPartialKey;
    bool Found = L->Locate(FListField->FieldName(), Variant(AText), Opts);
    // An exact match wins over one that differs in case, so the second search runs only after the
    // first has failed.
    if (!Found && FCaseInsensitiveTextSearch)
      Found = L->Locate(FListField->FieldName(), Variant(AText), Opts + loCaseInsensitive);
    if (Found) {
      FTextBeenChanged = false;
      TNotifyEvent Saved = OnChange;
      // Setting the key and then the text could raise OnChange twice. The temporary handler just
      // notes that something changed, and the user's handler is called once afterwards, when key
      // and text agree. The guard puts the handler back if an exception cuts this short.
      OnChange = [this](TObject*) { FTextBeenChanged = true; };
      auto Restore = ScopeGuard([&] { OnChange = Saved; });
      InternalSetKeyValue(L->FieldValues(FKeyFieldName));
      SetDisplayText(FieldText(FListField));
      // Backwards over the completed tail: the caret stays after what was typed.
      SetSelStart(Integer(EditText().size()));
      // Typing "ber" and finding "Berlin" puts the start at 6 and the length at 3 - 6 = -3, so
      // "lin" is selected and the next character replaces it.
      SetSelLength(Integer(AText.size()) - SelStart());
      Restore.Dismiss();
      OnChange = Saved;
      if (FTextBeenChanged && OnChange) OnChange(this);
    } else if (FStyle == csDropDownEh) {
      // Free text without a record has no key, but the typed text stays. In the list style nothing
      // changes, so a character that leads to no match is ignored.
      InternalSetKeyValue(Null());
    }
    return Found;
  } catch (const Exception&) {
    // Reached for instance when the text cannot be converted to the type of the list field. The
    // list style keeps its text and key; the free-text style drops the key.
    if (FStyle == csDropDownListEh) {
      SetDisplayText(EditText());
      SetSelStart(Integer(EditText().size()));
    } else {
      InternalSetKeyValue(Null());
    }
    return false;
  }
}

void TCustomDBLookupComboboxEh::ProcessSearchKey(const String& Key) {
  // The search runs in the data set itself, so it is limited to stored and internally calculated
  // fields.
  if (!FListField || !(FListField->FieldKind() == fkData || FListField->FieldKind() == fkInternalCalc)) return;
  if (!CanModify(true)) return;
  if (Key == QStringLiteral("\b")) {
    const Integer Len = Integer(EditText().size());
    const Integer SL = SelLength();
    SetSelStart(Len);
    // Backspace shortens the typed part by widening the selected tail, without a new search. In
    // "Berlin" with "lin" selected the length becomes -(3 + 1), which leaves "Be" as the prefix.
    // If the whole text is selected, just the last character is selected afterwards.
    SetSelLength(SL >= Len ? -1 : -(SL + 1));
    return;
  }
  // The prefix is the text before the selection plus the new key. An empty key searches for what
  // is already there, as CharTyped does.
  LocateDisplayText(EditText().left(SelStart()) + Key, true);
}

// Steps from the record of the current key. If there is none, the first record is taken for either
// direction. At the ends MoveBy stays on the last record it can reach, so the key does not wrap
// around.
void TCustomDBLookupComboboxEh::SelectNextValue(bool IsPrior) {
  ++FInrenalListDataChanging;
  auto Done = ScopeGuard([&] { --FInrenalListDataChanging; });
  if (!CanModify(true) || !FListLink->Active()) return;
  TDataSet* L = FListLink->DataSet();
  if (LocateKey())
    L->MoveBy(IsPrior ? -1 : 1);
  else
    L->First();
  InternalSetKeyValue(L->FieldValues(FKeyFieldName));
  if (Focused()) SelectAll();
}

void TCustomDBLookupComboboxEh::ResetDisplayText() {
  if (FListActive) {
    TSpecRowEh* SR = FDropDownBox->SpecRow();
    if (!LocateKey() || (SR->Visible() && LookupKeysEqualEh(SR->Value(), FKeyValue)))
      SetDisplayText(String());
    else
      SetDisplayText(FieldText(FListField));
  } else if (ComponentState().Contains(csDesigning)) {
    SetDisplayText(Name());
  }
}

void TCustomDBLookupComboboxEh::SelectAll() {
  if (HandleAllocated()) TCustomDBEditEh::SelectAll();
}

// ==== following the data set and writing back ==============================================================

void TCustomDBLookupComboboxEh::DataChanged() {
  if (FDestroying || !FListLink) return;
  if (FKeyTextIndependent) {
    TCustomDBEditEh::DataChanged();
    return;
  }
  // UpdateData stored a typed text rather than a key here, so the text is shown first and then a
  // key is looked for to go with it.
  if (DataLink()->DataIndepended() && SourceLink()->FDataIndependentValueAsText) {
    const String T = VarToStr(DataLink()->DataIndependentValue);
    SetDisplayText(T);
    LocateDisplayText(T, false);
    return;
  }
  // Null remains if there is neither an open data set with master fields nor an independent value.
  // Several master fields give an array, the form that KeyValueMatchesKeyFields expects.
  Variant K = Null();
  TDataSet* DS = DataSource() ? DataSource()->DataSet() : nullptr;
  if (DS && DS->Active() && !FMasterFields.empty())
    K = DS->FieldValues(FMasterFieldNames);
  else if (DataLink()->DataIndepended())
    K = DataLink()->DataIndependentValue;
  InternalSetKeyValue(K);
  if (FListActive) {
    TSpecRowEh* SR = FDropDownBox->SpecRow();
    if (FFocused && IsDropDownBoxListSourceUsed() && LocateDataSourceKey(FDropDownBox->ListSource())) {
      SetDisplayText(FieldText(FDropDownBox->ListSource()->DataSet()->FindField(FListField->FieldName())));
    } else if (SR->Visible() && (LookupKeysEqualEh(SR->Value(), FKeyValue) || (SR->ShowIfNotInKeyList() && !LocateKey()))) {
      SetDisplayText(SR->GetCellText(FListFieldIndex));
    } else if (!LocateKey()) {
      SetDisplayText(String());
    } else {
      SetDisplayText(FieldText(FListField));
    }
  }
  UpdateReadOnlyState();
  // InternalSetKeyValue marked the value as modified, but it has just come from the data, so the
  // marks are taken back last.
  SetModified(false);
  DataLink()->SetModified(false);
}

void TCustomDBLookupComboboxEh::UpdateData() {
  if (FKeyTextIndependent) {
    TCustomDBEditEh::UpdateData();
    return;
  }
  ++FInrenalListDataChanging;
  auto Done = ScopeGuard([&] { --FInrenalListDataChanging; });
  TDataSet* L = FListLink->DataSet();
  if (FListActive && OnNotInList && L) {
    const TLocateOptions Opts{loCaseInsensitive};
    // The handler is asked about a text the list lacks. It may add a record and set Recheck, and
    // the second search then picks up the key of that record.
    if (!L->Locate(FListField->FieldName(), Variant(EditText()), Opts)) {
      bool Recheck = false;
      OnNotInList(this, EditText(), Recheck);
      if (Recheck && L->Locate(FListField->FieldName(), Variant(EditText()), Opts))
        InternalSetKeyValue(L->FieldValues(FKeyFieldName));
    }
  }
  if (FFocused) ValidateEdit();
  bool Handled = false;
  DoOnUpdateData(Handled);
  // A handler that has written the value itself ends the update here, before the link is touched.
  if (Handled) return;
  // An unbound control in the free-text style may hold a text that no record has. It is stored as
  // text, and the flag tells DataChanged how to read it back. With an empty text, a key that is
  // found or a visible special row, the key is stored as usual.
  if (DataLink()->DataIndepended() && FListActive && !LocateKey() && !EditText().isEmpty() && FStyle == csDropDownEh &&
      !FDropDownBox->SpecRow()->Visible()) {
    SourceLink()->FDataIndependentValueAsText = true;
    DataLink()->SetValue(Variant(EditText()));
  } else {
    SourceLink()->FDataIndependentValueAsText = false;
    DataLink()->SetValue(FKeyValue);
  }
}

void TCustomDBLookupComboboxEh::Clear() {
  if (FKeyTextIndependent) {
    TCustomDBEditEh::Clear();
    return;
  }
  // During editing the null key stays in the control until the regular update writes it. Without
  // the focus no such update is to be expected, so SetKeyValue writes it at once.
  if (FFocused) {
    InternalSetKeyValue(Null());
    SetDisplayText(String());
  } else {
    SetKeyValue(Null());
  }
}

String TCustomDBLookupComboboxEh::GetDisplayTextForPaintCopy() {
  if (ComponentState().Contains(csDesigning) && !DataLink()->Active()) return Name();
  // A paint copy may be drawn for a record other than the one being edited, so the key is read
  // from the data set instead of FKeyValue. A key that is not found, or a search that fails,
  // paints an empty text.
  if (ControlState().Contains(csPaintCopy) && Field() && FListLink->Active() && !FMasterFields.empty()) {
    TDataSet* L = FListLink->DataSet();
    const Variant K = DataSource()->DataSet()->FieldValues(FMasterFieldNames);
    try {
      if (L->Locate(FKeyFieldName, K, TLocateOptions())) return FieldText(FListField);
    } catch (const Exception&) {
    }
    return String();
  }
  return EditText();
}

// ==== edit base overrides ===================================================================================

TAlignment TCustomDBLookupComboboxEh::DefaultAlignment() {
  return FKeyTextIndependent ? TCustomDBEditEh::DefaultAlignment() : taLeftJustify;
}

bool TCustomDBLookupComboboxEh::IsValidChar(QChar InputChar) {
  // Typed characters are matched against the displayed field, so that field judges them and not
  // the key field.
  if (FListActive && FListField) return FListField->IsValidChar(InputChar);
  return TCustomDBEditEh::IsValidChar(InputChar);
}

void TCustomDBLookupComboboxEh::SetFocused(bool Value) {
  // The base call has to come first, since the choice of list source depends on the new focus
  // state.
  TCustomDBEditEh::SetFocused(Value);
  UpdateListLinkDataSource();
}

bool TCustomDBLookupComboboxEh::ButtonEnabled() {
  return TCustomDBEditEh::ButtonEnabled() && (FListActive || OnButtonClick || OnButtonDown);
}

void TCustomDBLookupComboboxEh::UpdateReadOnlyState() {
  TCustomDBEditEh::UpdateReadOnlyState();
  if (FKeyTextIndependent || !FListLink) return;
  // The native edit takes typing just in the free-text style while the link is editing. The list
  // style keeps it read-only, and KeyPress turns the characters into searches.
  SetNativeReadOnly(FReadOnly || !(DataLink()->Editing() && FStyle == csDropDownEh));
}

// The press has already opened the list in DoEditButtonDefaultDown, so the click that follows has
// nothing left to do.
void TCustomDBLookupComboboxEh::DoEditButtonDefaultClick(TEditButtonEh*, TEditButtonControlEh*, bool&) {}

void TCustomDBLookupComboboxEh::DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control,
                                                        bool TopButton, bool&, bool& Handled) {
  if (Button->Style() == ebsUpDownEh || Button->Style() == ebsAltUpDownEh) {
    // The upper half of the button steps to the previous record and the lower half to the next.
    if (CanModify(true)) SelectNextValue(TopButton);
    Handled = true;
    return;
  }
  if (FDroppedDown) return;
  if (FListActive) {
    if (Control) Control->SetAlwaysDown(true);
    TCustomDBEditEh::EditButtonDownPrepare();
    DropDown(Button);
    // The click that ends this same press must not close the list it has just opened.
    FNoClickCloseUp = true;
    Handled = true;
  }
}

void TCustomDBLookupComboboxEh::EditButtonDownPrepare() { TCustomDBEditEh::EditButtonDownPrepare(); }

// A press on the drop-down button (or past its box) dragged into the open list goes on there.
bool TCustomDBLookupComboboxEh::FromDropDownButton(TObject* Sender) {
  return FListVisible && FDataList && Sender &&
         (Sender == ButtonsBox() || Sender == GetEditButtonControlByEditButton(EditButton()));
}

void TCustomDBLookupComboboxEh::EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  TCustomDBEditEh::EditButtonMouseMove(Sender, Shift, X, Y);
  if (!FromDropDownButton(Sender)) return;
  const TPoint Screen = static_cast<TControl*>(Sender)->ClientToScreen(TPoint(X, Y));
  TPopupInnerDataGridEh* G = FDataList->InnerDataGrid();
  // Once the list is tracking the press it gets the moves directly, converted by way of screen
  // coordinates. Before that, the first move with the left button held starts the tracking if it
  // is over the data rows.
  if (G->LookupTracking()) {
    const TPoint P = G->ScreenToClient(Screen);
    G->MouseMove(GetShiftStateEh(), P.X, P.Y);
  } else if (Shift.Contains(ssLeft)) {
    PassMouseToDataList(ScreenToClient(Screen));
  }
}

void TCustomDBLookupComboboxEh::EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                                 Integer Y) {
  if (Button == mbLeft && FromDropDownButton(Sender) && FDataList->InnerDataGrid()->LookupTracking()) {
    // The release picks in the list; the button's own click must not close it again.
    FNoClickCloseUp = true;
    TPopupInnerDataGridEh* G = FDataList->InnerDataGrid();
    const TPoint P = G->ScreenToClient(static_cast<TControl*>(Sender)->ClientToScreen(TPoint(X, Y)));
    G->MouseUp(mbLeft, GetShiftStateEh(), P.X, P.Y);
    return;
  }
  TCustomDBEditEh::EditButtonMouseUp(Sender, Button, Shift, X, Y);
}

void TCustomDBLookupComboboxEh::AddFreeNotification(TComponent* AComponent) {
  if (AComponent) AComponent->FreeNotification(this);
}

TCustomGridEh* TCustomDBLookupComboboxEh::GetLookupGrid() { return FDataList ? FDataList->InnerDataGrid() : nullptr; }

// The special row stands for the key if their values are equal, or if no record has the key and
// the row is set to show in that case. The second test searches, so it can move the list's cursor.
bool TCustomDBLookupComboboxEh::SpecRowStandsForKey() {
  TSpecRowEh* SR = FDropDownBox->SpecRow();
  return SR->Visible() && (LookupKeysEqualEh(SR->Value(), FKeyValue) || (SR->ShowIfNotInKeyList() && !LocateKey()));
}

void TCustomDBLookupComboboxEh::DropDown(TEditButtonEh* AEditButton) {
  if (FListVisible || !FListActive || !FDataList) return;
  ++FInrenalListDataChanging;
  auto Done = ScopeGuard([&] { --FInrenalListDataChanging; });
  // The focus is taken first because it can switch the list to the drop-down box's own source. If
  // the control does not get it, the list stays closed.
  if (Enabled() && !Focused()) {
    if (CanFocus()) SetFocus();
    if (!Focused()) return;
  }
  // Raised before the row count and the fields are read, so a handler can still prepare the list
  // data.
  if (OnDropDown) OnDropDown(this);
  if (!AEditButton) AEditButton = GetFirstDefaultActionEditButton();
  if (AEditButton) SetDroppedDownButton(AEditButton, GetEditButtonControlByEditButton(AEditButton));
  TPopupDataGridBoxEh* B = FDataList;
  TPopupInnerDataGridEh* G = B->InnerDataGrid();
  B->StartInitSize();
  // The key of the previous opening is dropped while the list is set up again; the current key is
  // set further down, when the key field and the source are in place.
  B->SetKeyValue(Null());
  B->SetSpecRow(FDropDownBox->SpecRow());
  B->SetColor(Color());
  B->Font()->Assign(Font());
  G->Font()->Assign(Font());
  B->SetBiDiMode(BiDiMode());
  B->SetShowTitles(FDropDownBox->ShowTitles());
  B->SetUseMultiTitle(FDropDownBox->UseMultiTitle());
  B->HandleNeeded();
  B->SetAutoFitColWidths(FDropDownBox->AutoFitColWidths());
  B->SetReadOnly(!CanModify(false));
  Integer Rows = FDropDownBox->Rows();
  TDataSet* L = FListLink->DataSet();
  // A short list shrinks the box: 7 rows and 3 records give 3 rows. Record counts are used from
  // sequenced data sets alone, and an empty list keeps the configured rows.
  if (L && L->IsSequenced() && L->RecordCount() >= 1 && L->RecordCount() < Rows) Rows = L->RecordCount();
  B->SetRowCount(Rows);
  B->SetKeyField(FKeyFieldName);
  QStringList Names;
  for (TField* F : FListFields) Names << F->FieldName();
  B->SetListFieldIndex(std::max<Integer>(0, Integer(std::find(FListFields.begin(), FListFields.end(), FListField) -
                                                    FListFields.begin())));
  B->SetListField(Names.join(u';'));
  B->SetAutoFitColWidths(false);
  B->SetListSource(FListLink->DataSource());
  // A width of -1 fits the columns plus the frame and a visible scroll bar, 0 follows the control,
  // and a positive value is taken as it is. Whatever the choice, the box is not left narrower than
  // the control.
  if (FDropDownBox->Width() == -1)
    B->SetClientWidth(B->GetColumnsWidthToFit() + G->Width() - G->ClientWidth() +
                      (G->VertScrollBar()->IsScrollBarShowing() ? GetSystemMetrics(SM_CXVSCROLL) : 0));
  else if (FDropDownBox->Width() <= 0)
    B->SetWidth(Width());
  else
    B->SetWidth(FDropDownBox->Width());
  if (B->Width() < Width()) B->SetWidth(Width());
  B->SetKeyValue(FKeyValue);
  B->SetReadOnly(!CanModify(false));
  // CloseUp reads this to learn whether the user has rearranged the columns while the list was
  // open.
  FListColumnMothed = false;
  B->OnColumnMoved() = [this](TObject*, Integer, Integer) { FListColumnMothed = true; };
  B->StopInitSize();
  Integer Align = Integer(FDropDownBox->Align());
  // In right-to-left layout the left and right alignments change places; centred stays centred.
  if (FListField && UseRightToLeftAlignment() && Align != daCenter) Align = Align == daLeft ? daRight : daLeft;
  TPoint P;
  GetDropDownControlPosEh(this, B, Align, P);
  B->SetBounds(P.X, P.Y, B->Width(), B->Height());
  B->SetSizeGripAlwaysShow(FDropDownBox->Sizable());
  B->SetRowCount(Rows);
  B->SetAutoFitColWidths(FDropDownBox->AutoFitColWidths());
  B->SetMasterFocusControl(this);
  B->Show();
  FListVisible = true;
  // The row count and column fitting set after the first placement can change the size, so the
  // position is worked out again for the box as it now stands.
  GetDropDownControlPosEh(this, B, Align, P);
  B->SetBounds(P.X, P.Y, B->Width(), B->Height());
  B->Repaint();
  // The sizing done here must not pass for a resize by the user, since CloseUp would then store it
  // as the new rows and width.
  B->SetSizeGripResized(false);
  FDroppedDown = true;
}

void TCustomDBLookupComboboxEh::CloseUp(bool Accept) {
  if (!FListVisible || !FDataList) return;
  // Ends a drag still going on in the window that holds the mouse capture, before the list
  // disappears under it.
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  TPopupDataGridBoxEh* B = FDataList;
  TPopupInnerDataGridEh* G = B->InnerDataGrid();
  // The choice is read now, because detaching the list source below takes the records away from
  // the grid.
  const Variant GridKey = B->KeyValue();
  const bool GridSpecSelected = B->SpecRow()->Visible() && B->SpecRow()->Selected();
  SetWindowPos(B->Handle(), nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  B->SetVisible(false);
  FListVisible = false;
  // A size the user has given the box is kept for the next opening.
  if (B->SizeGripResized()) {
    FDropDownBox->SetRows(G->OptionsEh().Contains(dghAutoFitRowHeight) ? G->VisibleDataRowCountProp() : B->RowCount());
    FDropDownBox->SetWidth(B->Width());
  }
  B->OnColumnMoved() = nullptr;
  B->SetAutoFitColWidths(false);
  const String GridListField = B->ListField();
  const Integer GridListFieldIndex = B->ListFieldIndex();
  const bool DefaultColumns = G->Columns()->State() != csCustomized;
  B->SetListSource(nullptr);
  if (FListColumnMothed) {
    if (DefaultColumns) {
      // The new column order becomes the list field order, unless the columns were customized. The
      // index is set first, because SetListField resolves the fields at once and reads it.
      FListFieldIndex = GridListFieldIndex;
      SetListField(GridListField);
    }
    FDropDownBox->SpecRow()->SetCellsText(B->SpecRow()->CellsText());
  }
  Invalidate();
  TCustomDBEditEh::CloseUp(Accept);
  ResetDroppedDownButton();
  FDroppedDown = false;
  // A choice is taken over just if the control can enter edit mode; otherwise the list closes with
  // the key unchanged.
  if (Accept && CanModify(true)) {
    TSpecRowEh* SR = FDropDownBox->SpecRow();
    InternalSetKeyValue(GridSpecSelected ? SR->Value() : GridKey);
    if (SpecRowStandsForKey()) SetDisplayText(SR->GetCellText(FListFieldIndex));
    if (HandleAllocated()) SelectAll();
  }
  if (FStyle == csDropDownEh && HandleAllocated()) SelectAll();
  // Removes the filter left by typing, so the next opening starts with the whole list.
  if (FDropDownBox->ListSourceAutoFilter() && FDropDownBox->ListSource() && FDropDownBox->ListSource()->DataSet())
    RefilterDropDownBoxListSource(String());
  if (OnCloseUp) OnCloseUp(this, Accept);
}

void TCustomDBLookupComboboxEh::RefilterDropDownBoxListSource(const String& FilterText) {
  TDataSet* DS = FDropDownBox->ListSource() ? FDropDownBox->ListSource()->DataSet() : nullptr;
  const String FieldName = FListField ? FListField->FieldName() : String();
  // A handler replaces the default filter altogether, including the clearing of it, which arrives
  // as an empty text.
  if (OnDropDownBoxApplyTextFilter)
    OnDropDownBoxApplyTextFilter(this, DS, FieldName, FDropDownBox->ListSourceAutoFilterType(), FilterText);
  else
    DefaultDropDownBoxApplyTextFilter(DS, FieldName, FDropDownBox->ListSourceAutoFilterType(), FilterText);
}

void TCustomDBLookupComboboxEh::DefaultDropDownBoxApplyTextFilter(TDataSet* DataSet, const String& FieldName,
                                                                  TLSAutoFilterTypeEh Operation,
                                                                  const String& FilterText) {
  if (!DataSet) return;
  if (FilterText.isEmpty()) {
    DataSet->SetFilter(String());
    return;
  }
  TFilterOptions O = DataSet->FilterOptions();
  if (FCaseInsensitiveTextSearch)
    O << foCaseInsensitive;
  else
    O >> foCaseInsensitive;
  DataSet->SetFilterOptions(O);
  const String W = FDropDownBox->GetLikeWildcardForSeveralCharacters();
  String Quoted = FilterText;
  // Quotes are doubled so that they do not end the literal. With the wildcard '%', "O'Br" in the
  // field Name gives [Name] like 'O''Br%', and the contains type puts another '%' in front.
  Quoted.replace(u'\'', QStringLiteral("''"));
  DataSet->SetFilter("[" + FieldName + "] like '" + (Operation == lsftContainsEh ? W : String()) + Quoted + W + "'");
  DataSet->SetFiltered(true);
}

// DisableControls counts its calls, so each start needs its StopDropDownBoxListSourceFilter, or
// the controls on that data set stay frozen.
void TCustomDBLookupComboboxEh::StartDropDownBoxListSourceFilter() {
  if (FDropDownBox->ListSource() && FDropDownBox->ListSource()->DataSet())
    FDropDownBox->ListSource()->DataSet()->DisableControls();
}

void TCustomDBLookupComboboxEh::StopDropDownBoxListSourceFilter() {
  if (FDropDownBox->ListSource() && FDropDownBox->ListSource()->DataSet())
    FDropDownBox->ListSource()->DataSet()->EnableControls();
}

// Estimates the width from the fields alone: display width in characters times the width of a "0",
// plus 4 pixels for each field. Fields of 10 and 20 characters at 7 pixels give 74 + 144 = 218.
Integer TCustomDBLookupComboboxEh::GetListFieldsWidth() {
  const Integer Zero = MeasureCanvas()->TextWidth("0");
  Integer W = 0;
  for (TField* F : FListFields) W += F->DisplayWidth() * Zero + 4;
  return W;
}

// ---- keys, typing and the mouse ---------------------------------------------------------------------------

void TCustomDBLookupComboboxEh::SelectBackwardFrom(Integer Caret) {
  SetSelStart(Integer(EditText().size()));
  // The length is negative, so the selection runs from the end back to the caret: with "Berlin"
  // and caret 3 it is 3 - 6 = -3.
  SetSelLength(Caret - SelStart());
}

void TCustomDBLookupComboboxEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBEditEh::KeyDown(Key, Shift);
  if (Key == 0 || FKeyTextIndependent) return;
  TSpecRowEh* SR = FDropDownBox->SpecRow();
  // The special row's shortcut selects its value directly, whether the list is open or not.
  // Zeroing the key keeps it from being handled further.
  if (FListActive && SR->Visible() && ShortCut(Key, Shift) == SR->ShortCut()) {
    InternalSetKeyValue(SR->Value());
    SetDisplayText(SR->GetCellText(FListFieldIndex));
    SelectAll();
    Key = 0;
    return;
  }
  // These keys step through the records while the list is closed. An open list gets them earlier,
  // through PassKeyToDataList. Alt is left out so that the combination stays free for other use.
  if ((Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt) && FListActive && !FListVisible) {
    if (CanModify(true)) SelectNextValue(Key == VK_UP);
    Key = 0;
    return;
  }
  if (Key == VK_DELETE && CanModify(true)) {
    const bool WholeText = SelStart() == 0 && SelLength() >= Integer(EditText().size());
    if (WholeText && FListVisible && FDropDownBox->ListSourceAutoFilter()) RefilterDropDownBoxListSource(String());
    if (FStyle == csDropDownListEh) {
      const bool All = SelLength() >= Integer(EditText().size()) && SelStart() == 0;
      bool AnyRequired = false;
      for (TField* F : FMasterFields) AnyRequired = AnyRequired || F->Required();
      // Selecting the whole text clears the key even if a master field is required. With a partial
      // selection the key is cleared just when none of them is required. In both cases the edit
      // itself does not see the key.
      if ((All && !FMasterFields.empty()) || !AnyRequired) {
        InternalSetKeyValue(Null());
        SetDisplayText(String());
      }
      Key = 0;
    }
  }
}

void TCustomDBLookupComboboxEh::KeyUp(Word& Key, TShiftState Shift) {
  // The open list was given the press of Ctrl by PassKeyToDataList, so it has to get the release
  // too.
  if (FListVisible && FDataList && Key == VK_CONTROL) {
    Word K = Key;
    FDataList->InnerDataGrid()->Perform(WM_KEYUP, K, 0);
  }
  TCustomDBEditEh::KeyUp(Key, Shift);
}

bool TCustomDBLookupComboboxEh::PassKeyToDataList(TMessage& Message) {
  if (!FListVisible || !FDataList || (Message.Msg != WM_KEYDOWN && Message.Msg != WM_SYSKEYDOWN)) return false;
  const Word K = Word(Message.WParam);
  const bool Ctrl = GetShiftStateEh().Contains(ssCtrl);
  // Home and End go to the list with Ctrl alone; without it they keep moving the caret in the
  // text. Keys that are passed on do not reach the edit at all.
  if (!(K == VK_CONTROL || K == VK_PRIOR || K == VK_NEXT || K == VK_UP || K == VK_DOWN ||
        ((K == VK_HOME || K == VK_END) && Ctrl)))
    return false;
  ++FInrenalListDataChanging;
  auto Done = ScopeGuard([&] { --FInrenalListDataChanging; });
  FDataList->InnerDataGrid()->Perform(Message.Msg, Message.WParam, Message.LParam);
  return true;
}

void TCustomDBLookupComboboxEh::PassMouseToDataList(const TPoint& ClientPos) {
  TPopupInnerDataGridEh* G = FDataList->InnerDataGrid();
  const TPoint P = G->ScreenToClient(ClientToScreen(ClientPos));
  if (!PtInRect(G->DataRect(), P)) return;
  // The control gives up the mouse so that the grid can take it with the press sent next; that
  // press starts the tracking that WndProc and the button handlers look for. Positions outside the
  // data rows are ignored.
  SetMouseCapture(false);
  G->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Word(P.X), Word(P.Y)));
}

void TCustomDBLookupComboboxEh::CMCancelMode(TCMCancelMode& Message) {
  TCustomDBEditEh::CMCancelMode(Message);
  TControl* S = Message.Sender();
  // A press on the control's own parts or inside the list leaves the list open. Any other sender,
  // or none, closes it without taking the choice.
  if (!FListVisible || !FDataList || S == this || (S && ContainsControl(S))) return;
  if (S == FDataList || S == FDataList->InnerDataGrid() || (S && FDataList->ContainsControl(S))) return;
  CloseUp(false);
}

void TCustomDBLookupComboboxEh::KeyPress(Char& Key) {
  if (FListVisible && (Key.unicode() == 13 || Key.unicode() == 27)) {
    // Enter takes the choice and Escape drops it. The character is cleared so that it does nothing
    // more in the edit.
    CloseUp(Key.unicode() == 13);
    Key = QChar();
    return;
  }
  TCustomDBEditEh::KeyPress(Key);
  if (Key.isNull() || FKeyTextIndependent) return;
  const char16_t C = Key.unicode();
  if (C == 8 && FStyle == csDropDownListEh) {
    ProcessSearchKey(QStringLiteral("\b"));
    Key = QChar();
  } else if (C > 31) {
    // The list opens before the search, so it already shows the record that the typed character
    // leads to.
    if (FDropDownBox->AutoDrop() && FListActive && !FListVisible) DropDown();
    if (FStyle == csDropDownListEh) {
      ProcessSearchKey(GetCompleteKeyPress().isEmpty() ? String(Key) : GetCompleteKeyPress());
      // The list style has used the character as a search key; it must not reach the text as well.
      Key = QChar();
    }
  }
  if (!Key.isNull() && FStyle == csDropDownEh && FFocused) TypeCharAndComplete(Key);
}

void TCustomDBLookupComboboxEh::LocateTypedText(bool AfterBackspace) {
  // Taken before the search, because LocateDisplayText moves the selection. After Backspace the
  // rest is not selected again, so deleting can go on.
  const Integer Caret = SelStart();
  if (AfterBackspace) {
    LocateDisplayText(EditText(), false);
    return;
  }
  if (LocateDisplayText(EditText(), false)) SelectBackwardFrom(Caret);
}

void TCustomDBLookupComboboxEh::DefaultHandler(void* Message) {
  TMessage& M = *static_cast<TMessage*>(Message);
  if (FKeyTextIndependent) {
    TCustomDBEditEh::DefaultHandler(Message);
    return;
  }
  switch (M.Msg) {
    case WM_PASTE:
      if (FReadOnly || !CanModify(true)) return;
      if (FStyle == csDropDownListEh) {
        // The pasted text is treated as if it had been typed, so it takes effect just when a
        // record matches.
        if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT))
          ProcessSearchKey(Clipboard()->AsText());
        return;
      }
      TCustomDBEditEh::DefaultHandler(Message);
      LocateTypedText(false);
      return;
    case WM_CUT:
      if (!CanModify(true)) return;
      TCustomDBEditEh::DefaultHandler(Message);
      if (FStyle == csDropDownEh) LocateTypedText(false);
      return;
    case WM_CLEAR:
      // Clearing goes through the control's own method, so the key is emptied along with the text.
      if (CanModify(true)) Clear();
      return;
    default:
      break;
  }
  TCustomDBEditEh::DefaultHandler(Message);
}

void TCustomDBLookupComboboxEh::CharTyped(QChar Ch) {
  if (FKeyTextIndependent || FStyle != csDropDownEh) return;
  const TShiftState Sh = GetShiftStateEh();
  if (Ch.isNull() || Ch == u'.' || Sh.Contains(ssAlt) || Sh.Contains(ssCtrl)) return;
  const Integer Len = Integer(EditText().size());
  // A character typed at the end of the text is completed: "Ber" can become "Berlin" with "lin"
  // selected. After a change in the middle, or Backspace, the whole text is looked up as it
  // stands, because completing it would overwrite what follows the caret.
  if (SelStart() != Len || SelLength() != 0 || Ch.unicode() == 8)
    LocateTypedText(Ch.unicode() == 8);
  else
    ProcessSearchKey(String());
}

void TCustomDBLookupComboboxEh::WndProc(TMessage& Message) {
  // Has to come before the rest, so that navigation keys move the open list and not the caret.
  if (PassKeyToDataList(Message)) return;
  // A press that went on in the list keeps going there, wherever the window system sends its moves and release
  // (outside the control's client area they come as non-client messages with screen coordinates).
  const bool Move = Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_NCMOUSEMOVE;
  const bool Up = Message.Msg == WM_LBUTTONUP || Message.Msg == WM_NCLBUTTONUP;
  if ((Move || Up) && FListVisible && FDataList) {
    // The halves are signed: on a monitor to the left of or above the main one coordinates are
    // negative, and 0xFFF6 has to be read as -10.
    const TPoint LP(SmallInt(LoWord(UInt64(Message.LParam))), SmallInt(HiWord(UInt64(Message.LParam))));
    const bool NonClient = Message.Msg == WM_NCMOUSEMOVE || Message.Msg == WM_NCLBUTTONUP;
    const TPoint Screen = NonClient ? LP : ClientToScreen(LP);
    TPopupInnerDataGridEh* G = FDataList->InnerDataGrid();
    if (G->LookupTracking()) {
      const TPoint P = G->ScreenToClient(Screen);
      if (Move)
        G->MouseMove(GetShiftStateEh(), P.X, P.Y);
      else
        G->MouseUp(mbLeft, GetShiftStateEh(), P.X, P.Y);
      return;
    }
    if (Move && (MouseCapture() || IsMouseButtonDownEh(mbLeft))) {
      // The control handles the move first, and then the press is handed to the list if the mouse
      // is over its rows.
      TCustomDBEditEh::WndProc(Message);
      PassMouseToDataList(ScreenToClient(Screen));
      return;
    }
  }
  // The range covers presses, releases and double clicks of the left, right and middle buttons.
  if (!FKeyTextIndependent && Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK) {
    const TPoint P(SmallInt(LoWord(UInt64(Message.LParam))), SmallInt(HiWord(UInt64(Message.LParam))));
    const bool OverButtons = PtInRect(GetEditButtonsRect(), P) && ButtonsBox()->Visible();
    if (FStyle == csDropDownListEh || OverButtons) {
      // In the list style the text area acts as part of the button: a press opens the list or
      // closes it again without taking a choice.
      if (Message.Msg == WM_LBUTTONDOWN && !OverButtons) {
        if (!Focused() && CanFocus()) SetFocus();
        if (FListVisible) {
          CloseUp(false);
        } else if (!FDroppedDown && ButtonEnabled()) {
          DropDown();
          FNoClickCloseUp = true;
        }
      } else if (Message.Msg == WM_RBUTTONUP) {
        const TPoint S = ClientToScreen(P);
        // The native edit does not get this release, so the context menu has to be requested here,
        // in screen coordinates.
        Perform(WM_CONTEXTMENU, WPARAM(Handle()), MAKELPARAM(Word(S.X), Word(S.Y)));
      }
      // The list style takes no text selection by mouse.
      TControl::WndProc(Message);
      return;
    }
  }
  if (Message.Msg == CM_WANTSPECIALKEY && FListVisible &&
      (Word(Message.WParam) == VK_RETURN || Word(Message.WParam) == VK_ESCAPE)) {
    // Claims Enter and Escape for the open list; otherwise the form's default or cancel button
    // would take them before KeyPress sees them.
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_KEYDOWN && Word(Message.WParam) == VK_DELETE && FStyle == csDropDownEh &&
      !FKeyTextIndependent) {
    TCustomDBEditEh::WndProc(Message);
    // The text is looked up after the edit has deleted the character. A zero key means that
    // KeyDown has already used it, for instance as the special row's shortcut.
    if (Message.WParam != 0) LocateTypedText(false);
    return;
  }
  TCustomDBEditEh::WndProc(Message);
  if (Message.Msg == WM_KILLFOCUS && FListVisible && FDataList) {
    // Losing the focus to anything but the open list closes it.
    const HWND To = reinterpret_cast<HWND>(Message.WParam);
    // The focus may also go to a window inside the box, such as its grid, and that counts as the
    // list.
    const bool ToList = FDataList->HandleAllocated() && To && (To == FDataList->Handle() || IsChild(FDataList->Handle(), To));
    if (!ToList) CloseUp(false);
  }
}

void TCustomDBLookupComboboxEh::CMMouseWheel(TCMMouseWheel& Message) {
  if (FListVisible && FDataList && Message.WheelDelta() != 0) {
    // The open list has the first claim on the wheel; if it does not use the message, the usual
    // handling follows.
    if (FDataList->InnerDataGrid()->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
      Message.Result = 1;
      return;
    }
  }
  TCustomDBEditEh::CMMouseWheel(Message);
  if (Message.Result != 0 || FKeyTextIndependent) return;
  // With the list closed the wheel changes the value, upwards to the previous record. Held
  // modifier keys switch this off.
  if (!Message.ShiftState().Empty() || Message.WheelDelta() == 0 || FReadOnly || !CanModify(true)) return;
  SelectNextValue(Message.WheelDelta() > 0);
  Message.Result = 1;
}

// ==== published =============================================================================================

void TDBLookupComboboxEh::SetOnButtonClick(TButtonClickEventEh Value) {
  OnButtonClick = std::move(Value);
  // A handler alone is enough to enable the button, even without an active list, so its state is
  // worked out again.
  UpdateEditButtonsState();
}

void TDBLookupComboboxEh::SetOnButtonDown(TButtonDownEventEh Value) {
  OnButtonDown = std::move(Value);
  UpdateEditButtonsState();
}

PUBLISHED_BEGIN(TLookupComboboxDropDownBoxEh)
PUBLISH_PROPERTY(Align, &TLookupComboboxDropDownBoxEh::Align, &TLookupComboboxDropDownBoxEh::SetAlign).Default(daLeft);
PUBLISH_PROPERTY(AutoDrop, &TLookupComboboxDropDownBoxEh::AutoDrop, &TLookupComboboxDropDownBoxEh::SetAutoDrop)
    .Default(false);
// The default has to equal the value set in the control's constructor, because a property at its
// default is not stored and would otherwise load differently.
PUBLISH_PROPERTY(Rows, &TLookupComboboxDropDownBoxEh::Rows, &TLookupComboboxDropDownBoxEh::SetRows).Default(7);
PUBLISH_PROPERTY(ShowTitles, &TLookupComboboxDropDownBoxEh::ShowTitles, &TLookupComboboxDropDownBoxEh::SetShowTitles)
    .Default(false);
PUBLISH_PROPERTY(Sizable, &TLookupComboboxDropDownBoxEh::Sizable, &TLookupComboboxDropDownBoxEh::SetSizable)
    .Default(false);
PUBLISH_PROPERTY(SpecRow, &TLookupComboboxDropDownBoxEh::SpecRow, &TLookupComboboxDropDownBoxEh::SetSpecRow);
// The default 0 makes the box as wide as the control; -1 fits it to its columns.
PUBLISH_PROPERTY(Width, &TLookupComboboxDropDownBoxEh::Width, &TLookupComboboxDropDownBoxEh::SetWidth).Default(0);
PUBLISH_PROPERTY(RowHeight, &TLookupComboboxDropDownBoxEh::RowHeight, &TLookupComboboxDropDownBoxEh::SetRowHeight)
    .Default(0);
PUBLISH_PROPERTY(RowLines, &TLookupComboboxDropDownBoxEh::RowLines, &TLookupComboboxDropDownBoxEh::SetRowLines)
    .Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TDBLookupComboboxEh)
PUBLISH_PROPERTY(DropDownBox, &TDBLookupComboboxEh::DropDownBox, &TDBLookupComboboxEh::SetDropDownBox);
PUBLISH_PROPERTY(DataField, &TDBLookupComboboxEh::DataField, &TDBLookupComboboxEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBLookupComboboxEh::DataSource, &TDBLookupComboboxEh::SetDataSource);
PUBLISH_PROPERTY(KeyField, &TDBLookupComboboxEh::KeyField, &TDBLookupComboboxEh::SetKeyField);
PUBLISH_PROPERTY(ListField, &TDBLookupComboboxEh::ListField, &TDBLookupComboboxEh::SetListField);
PUBLISH_PROPERTY(ListFieldIndex, &TDBLookupComboboxEh::ListFieldIndex, &TDBLookupComboboxEh::SetListFieldIndex)
    .Default(0);
PUBLISH_PROPERTY(ListSource, &TDBLookupComboboxEh::ListSource, &TDBLookupComboboxEh::SetListSource);
PUBLISH_PROPERTY(CaseInsensitiveTextSearch, &TDBLookupComboboxEh::CaseInsensitiveTextSearch,
                 &TDBLookupComboboxEh::SetCaseInsensitiveTextSearch)
    .Default(true);
PUBLISH_PROPERTY(ReadOnly, &TDBLookupComboboxEh::ReadOnly, &TDBLookupComboboxEh::SetReadOnly).Default(false);
PUBLISH_PROPERTY(EditButtons, &TDBLookupComboboxEh::EditButtons, &TDBLookupComboboxEh::SetEditButtons);
PUBLISH_PROPERTY(Style, &TDBLookupComboboxEh::Style, &TDBLookupComboboxEh::SetStyle).Default(csDropDownListEh);
PUBLISH_EVENT(OnCloseUp);
PUBLISHED_END

namespace {
// Runs at program start, so that the class can be found by name when a form containing it is
// loaded.
const bool DBLookupEhRegistered = [] {
  RegisterClasses({TDBLookupComboboxEh::StaticClass()});
  return true;
}();
}  // namespace
