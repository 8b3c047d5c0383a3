// Data-aware label, edit and lookup combo box.
#include "framework/controls/DBCtrls.h"

#include <QComboBox>

#include <algorithm>

#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/rtl/ScopeGuard.h"

IMPLEMENT_CLASS(TDBText, TCustomLabel)
IMPLEMENT_CLASS(TDBEdit, TCustomMaskEdit)
IMPLEMENT_CLASS(TDBLookupComboBox, TCustomComboBox)

namespace {
const bool DBCtrlsRegistered = [] {
  RegisterClasses({TDBText::StaticClass(), TDBEdit::StaticClass(), TDBLookupComboBox::StaticClass()});
  return true;
}();

// Null and empty keys match nothing, not even each other, so a null key value selects no list
// entry. Values that VarSameValue cannot compare are compared as text instead of letting the
// exception out.
bool SameKey(const Variant& A, const Variant& B) {
  if (A.IsNull() || A.IsEmpty() || B.IsNull() || B.IsEmpty()) return false;
  try {
    return VarSameValue(A, B);
  } catch (const Exception&) {
    return A.AsString() == B.AsString();
  }
}
}  // namespace

PUBLISHED_BEGIN(TDBText)
PUBLISH_PROPERTY(AutoSize, &TControl::AutoSize, &TDBText::SetAutoSize).Default(false);
PUBLISH_PROPERTY(Caption, &TControl::Caption, &TControl::SetCaption).Stored(false);
PUBLISH_PROPERTY(DataField, &TDBText::DataField, &TDBText::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBText::DataSource, &TDBText::SetDataSource);
PUBLISH_PROPERTY(ShowAccelChar, &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TDBEdit)
PUBLISH_PROPERTY(DataField, &TDBEdit::DataField, &TDBEdit::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBEdit::DataSource, &TDBEdit::SetDataSource);
PUBLISH_PROPERTY(Text, &TControl::Text, &TControl::SetText).Stored(false);
PUBLISH_PROPERTY(EditMask, &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask).Stored(false);
PUBLISHED_END

PUBLISHED_BEGIN(TDBLookupComboBox)
PUBLISH_PROPERTY(DataField, &TDBLookupComboBox::DataField, &TDBLookupComboBox::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBLookupComboBox::DataSource, &TDBLookupComboBox::SetDataSource);
PUBLISH_PROPERTY(DropDownRows, &TDBLookupComboBox::DropDownRows, &TDBLookupComboBox::SetDropDownRows).Default(7);
PUBLISH_PROPERTY(KeyField, &TDBLookupComboBox::KeyField, &TDBLookupComboBox::SetKeyField);
PUBLISH_PROPERTY(ListField, &TDBLookupComboBox::ListField, &TDBLookupComboBox::SetListField);
PUBLISH_PROPERTY(ListFieldIndex, &TDBLookupComboBox::ListFieldIndex, &TDBLookupComboBox::SetListFieldIndex).Default(0);
PUBLISH_PROPERTY(ListSource, &TDBLookupComboBox::ListSource, &TDBLookupComboBox::SetListSource);
PUBLISH_PROPERTY(NullValueKey, &TDBLookupComboBox::NullValueKey, &TDBLookupComboBox::SetNullValueKey)
    .Default(TShortCut(0));
PUBLISH_PROPERTY(ReadOnly, &TDBLookupComboBox::ReadOnly, &TDBLookupComboBox::SetReadOnly).Default(false);
// The list comes from the list source: none of the combo box's own list properties are kept.
PUBLISH_PROPERTY(Items, &TCustomComboBox::Items, &TCustomComboBox::SetItems).Stored(false);
PUBLISH_PROPERTY(ItemIndex, &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Stored(false);
PUBLISH_PROPERTY(Style, &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Stored(false);
PUBLISH_PROPERTY(Sorted, &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Stored(false);
PUBLISH_PROPERTY(Text, &TControl::Text, &TControl::SetText).Stored(false);
PUBLISHED_END

// ---- TDBText ----------------------------------------------------------------------------------------------------
TDBText::TDBText(TComponent* AOwner) : TCustomLabel(AOwner) {
  FAutoSize = false;
  SetShowAccelChar(false);
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
}

TDBText::~TDBText() {
  Destroying();
  // The handler goes before the data source: releasing the source may report a change, which must
  // not reach a label being destroyed.
  FDataLink->OnDataChange = nullptr;
  FDataLink->SetDataSource(nullptr);
}

// The label asks the source to tell it when it is freed and takes the request back from the former
// one; Notification then drops a source that goes away. DataChange runs at once, so the label
// shows the new field or turns empty.
void TDBText::SetDataSource(TDataSource* Value) {
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  DataChange(this);
}

void TDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomLabel::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

void TDBText::Loaded() {
  TCustomLabel::Loaded();
  DataChange(this);
}

String TDBText::GetLabelText() const {
  TField* f = FDataLink->Field();
  if (f) return f->DisplayText();
  // At design time the label shows its name; at run time an unbound label is empty.
  return ComponentState().Contains(csDesigning) ? Name() : String();
}

void TDBText::DataChange(TObject*) {
  Invalidate();
  AdjustBounds();
}

// ---- TDBEdit ----------------------------------------------------------------------------------------------------
TDBEdit::TDBEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // Data comes in through OnDataChange and goes out through OnUpdateData, which the link calls
  // from its UpdateRecord; OnEditingChange refreshes the read-only flag.
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
  FDataLink->OnEditingChange = [this](TObject* S) { EditingChange(S); };
  FDataLink->OnUpdateData = [this](TObject* S) { UpdateData(S); };
}

TDBEdit::~TDBEdit() {
  Destroying();
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->SetDataSource(nullptr);
}

void TDBEdit::SetDataSource(TDataSource* Value) {
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TDBEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
}

void TDBEdit::Loaded() {
  TCustomMaskEdit::Loaded();
  DataChange(this);
}

void TDBEdit::SetReadOnly(bool Value) {
  // EditingChange works the edit's flag out again from the link, so both are set; a value given to
  // the edit alone would be undone there.
  FDataLink->SetReadOnly(Value);
  TCustomMaskEdit::SetReadOnly(Value);
}

bool TDBEdit::EditCanModify() { return FDataLink->Edit(); }

// Brings the field into the edit. FSetting is up meanwhile, so Change does not take the new text
// for typing and mark the link modified; the guard lowers it even when a setter throws. Mask and
// length limit go in before the text, so the text is shown under the rules of its own field.
void TDBEdit::DataChange(TObject*) {
  TField* f = FDataLink->Field();
  FSetting = true;
  {
    auto Cleanup = ScopeGuard([&] { FSetting = false; });
    if (f) {
      if (EditMask() != f->EditMask()) SetEditMask(f->EditMask());
      if (IsStringFieldType(f->DataType())) SetMaxLength(f->Size());
      else SetMaxLength(0);
      // While the edit has the focus it edits the field's text; otherwise it shows the display text.
      SetText(FFocused && FDataLink->CanModify() ? f->Text() : f->DisplayText());
    } else {
      SetEditMask(String());
      SetText(ComponentState().Contains(csDesigning) ? Name() : String());
    }
  }
  // Forgets the change made by loading the text, so leaving the edit without typing writes nothing
  // to the field.
  SetModified(false);
}

void TDBEdit::EditingChange(TObject*) {
  // The inherited setter is called on purpose: this class's own would also write the value into
  // the link.
  TCustomMaskEdit::SetReadOnly(!FDataLink->CanModify() || FDataLink->ReadOnly());
}

void TDBEdit::UpdateData(TObject*) {
  // Runs before the field is touched, so an exception for a text the mask does not accept leaves
  // the field as it was.
  ValidateEdit();
  if (TField* f = FDataLink->Field()) f->SetText(Text());
}

// Does nothing without a field or a change. Marking the link modified makes its UpdateRecord ask
// for the data, which comes back here through OnUpdateData into UpdateData.
void TDBEdit::UpdateRecord() {
  if (FDataLink->Field() && Modified()) {
    FDataLink->Modified();
    FDataLink->UpdateRecord();
  }
}

void TDBEdit::Change() {
  if (!FSetting) FDataLink->Modified();
  TCustomMaskEdit::Change();
}

// Key is set to 0 when the data set refuses to edit, which stops the deletion or the Shift+Insert
// paste.
void TDBEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomMaskEdit::KeyDown(Key, Shift);
  // Deleting edits the field: the data set goes into edit state first.
  if ((Key == VK_DELETE || (Key == VK_INSERT && Shift.Contains(ssShift))) && !FDataLink->Edit()) Key = 0;
}

void TDBEdit::KeyPress(Char& Key) {
  TField* f = FDataLink->Field();
  const char16_t c = Key.unicode();
  if (c == 27 && f) {
    // Escape brings the field's value back.
    FDataLink->Reset();
    SelectAll();
    Key = QChar();
    return;
  }
  // Printing characters, Backspace (8), Ctrl+V (22) and Ctrl+X (24) change the text and need the
  // data set in edit state; other control characters, such as Ctrl+C (3), pass without it.
  if ((c >= 32 || c == 8 || c == 22 || c == 24) && f && !FDataLink->Edit()) {
    Key = QChar();
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TDBEdit::CMEnterDB(TCMEnter& Message) {
  // Set before DataChange, which chooses the field's editing text over its display text by this
  // flag.
  FFocused = true;
  if (FDataLink->Field() && FDataLink->CanModify()) DataChange(this);
  TCustomMaskEdit::Dispatch(&Message);
}

void TDBEdit::CMExitDB(TCMExit& Message) {
  // The typed text goes into the field; a refused value keeps the focus here.
  try {
    UpdateRecord();
  } catch (...) {
    SelectAll();
    if (CanFocus()) SetFocus();
    // Rethrown before FFocused is cleared, so the edit keeps the typed text and the inherited exit
    // does not run.
    throw;
  }
  FFocused = false;
  if (FDataLink->Field()) DataChange(this);
  TCustomMaskEdit::Dispatch(&Message);
}

// ---- TDBLookupComboBox ------------------------------------------------------------------------------------------
namespace dbctrls_detail {
// The link to the list's data set: the list is read again when the data set's content changes.
class TListLink : public TDataLink {
 public:
  explicit TListLink(TDBLookupComboBox* Owner) : FOwner(Owner) {}
  TDBLookupComboBox* FOwner;

 protected:
  void ActiveChanged() override { FOwner->ListChanged(); }
  void DataSetChanged() override {
    // ListChanged itself walks the data set; without the test its own moves would start another
    // reading.
    if (!FOwner->FListing) FOwner->ListChanged();
  }
  void LayoutChanged() override { FOwner->ListChanged(); }
  void RecordChanged(TField*) override {
    if (!FOwner->FListing) FOwner->ListChanged();
  }
  void DataSetScrolled(Integer) override {}
};
}  // namespace dbctrls_detail

TDBLookupComboBox::TDBLookupComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  SetStyle(csDropDownList);
  SetDropDownCount(7);
  FKeyValue = Null();
  FDataLink = std::make_unique<TFieldDataLink>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
  FListLink = std::make_unique<dbctrls_detail::TListLink>(this);
}

TDBLookupComboBox::~TDBLookupComboBox() {
  Destroying();
  FDataLink->OnDataChange = nullptr;
  FDataLink->SetDataSource(nullptr);
  FListLink->SetDataSource(nullptr);
}

void TDBLookupComboBox::SetDataSource(TDataSource* Value) {
  if (FDataLink->DataSource()) FDataLink->DataSource()->RemoveFreeNotification(this);
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

TDataSource* TDBLookupComboBox::ListSource() const { return FListLink->DataSource(); }

void TDBLookupComboBox::SetListSource(TDataSource* Value) {
  // Refuses the source that already feeds the key field before anything changes, so the former
  // list source stays connected.
  if (Value && Value == FDataLink->DataSource() && Value)
    throw EInvalidOperation("Circular datalinks are not allowed");
  if (FListLink->DataSource()) FListLink->DataSource()->RemoveFreeNotification(this);
  FListLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  ListChanged();
}

void TDBLookupComboBox::SetKeyField(const String& Value) {
  FKeyField = Value;
  ListChanged();
}

void TDBLookupComboBox::SetListField(const String& Value) {
  FListField = Value;
  ListChanged();
}

void TDBLookupComboBox::SetListFieldIndex(Integer Value) {
  // Just the lower end is bounded here; the list of fields may still change, so ListFieldOf limits
  // the upper end when it reads the list.
  FListFieldIndex = std::max(0, Value);
  ListChanged();
}

void TDBLookupComboBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomComboBox::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (FDataLink && AComponent == FDataLink->DataSource()) SetDataSource(nullptr);
  if (FListLink && AComponent == FListLink->DataSource()) SetListSource(nullptr);
}

void TDBLookupComboBox::Loaded() {
  TCustomComboBox::Loaded();
  // The setters' calls to ListChanged return early while loading, so the list is built here,
  // before DataChange looks the field's key up in it.
  ListChanged();
  DataChange(this);
}

// With ListField "Name; City", index 1 gives City, and index 5 is cut to 1 and gives City too. An
// empty ListField shows the key field itself. A null result leaves the list empty.
TField* TDBLookupComboBox::ListFieldOf(TDataSet* DataSet) const {
  if (!DataSet) return nullptr;
  const QStringList names = FListField.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  if (names.isEmpty()) return DataSet->FindField(FKeyField);
  const Integer i = std::clamp<Integer>(FListFieldIndex, 0, Integer(names.size()) - 1);
  return DataSet->FindField(names.at(i).trimmed());
}

// Rebuilds FKeys and the items side by side, so item i has the key FKeys[i]; the lookups rely on
// that. Without an open data set, a key field or a shown field both end up empty.
void TDBLookupComboBox::ListChanged() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying)) return;
  FKeys.clear();
  QStringList texts;
  TDataSet* ds = FListLink->Active() ? FListLink->DataSet() : nullptr;
  TField* key = ds ? ds->FindField(FKeyField) : nullptr;
  TField* shown = ListFieldOf(ds);
  if (ds && key && shown) {
    FListing = true;
    ds->DisableControls();
    // EnableControls may report the walk as a change, so FListing is lowered after it; the other
    // order would let that report start the reading again.
    auto Cleanup = ScopeGuard([&] {
      ds->EnableControls();
      FListing = false;
    });
    // Other controls may use the same data set, so its place is remembered here and restored after
    // the walk.
    const TBookmark bm = ds->IsEmpty() ? TBookmark() : ds->GetBookmark();
    for (ds->First(); !ds->Eof(); ds->Next()) {
      FKeys.push_back(key->Value());
      texts << shown->DisplayText();
    }
    if (!bm.isEmpty() && ds->BookmarkValid(bm)) ds->GotoBookmark(bm);
  }
  FItems->BeginUpdate();
  FItems->Clear();
  for (const String& t : texts) FItems->Add(t);
  FItems->EndUpdate();
  // Clearing the items lost the selection; it is found again by key, as positions may have
  // shifted.
  ShowKey();
}

Integer TDBLookupComboBox::IndexOfKey(const Variant& Key) const {
  // A linear search; among duplicate keys the first record wins.
  for (Integer i = 0; i < Integer(FKeys.size()); ++i)
    if (SameKey(FKeys[size_t(i)], Key)) return i;
  return -1;
}

void TDBLookupComboBox::ShowKey() {
  const Integer i = IndexOfKey(FKeyValue);
  TCustomComboBox::SetItemIndex(i);
}

String TDBLookupComboBox::DisplayText() const {
  const Integer i = IndexOfKey(FKeyValue);
  return i >= 0 ? FItems->Strings(i) : String();
}

// Changes what is shown and leaves the field alone; a user's choice goes through SelectKeyValue
// instead.
void TDBLookupComboBox::SetKeyValue(const Variant& Value) {
  FKeyValue = Value;
  ShowKey();
}

void TDBLookupComboBox::RefreshList() { ListChanged(); }

// A bound control follows the field. With neither a source nor a field name nothing happens, so a
// pure picker keeps the key its program set.
void TDBLookupComboBox::DataChange(TObject*) {
  if (TField* f = FDataLink->Field()) {
    FKeyValue = f->Value();
    ShowKey();
  } else if (FDataLink->DataSource() || !FDataLink->FieldName().isEmpty()) {
    // Bound, but the field is not there (a closed data set): nothing is shown.
    FKeyValue = Null();
    ShowKey();
  }
}

// When the control is read-only or the data set refuses to edit, ShowKey puts the entry of the old
// key back. With a field the new key is not stored here; it arrives through DataChange once the
// link reports it. A read-only control raises no Click.
void TDBLookupComboBox::SelectKeyValue(const Variant& Value) {
  if (FReadOnly) {
    ShowKey();
    return;
  }
  if (TField* f = FDataLink->Field()) {
    if (FDataLink->Edit()) f->SetValue(Value);
    else ShowKey();
  } else {
    SetKeyValue(Value);
  }
  Click();
}

void TDBLookupComboBox::UserSelected(Integer Index) {
  if (Index < 0 || Index >= Integer(FKeys.size())) return;
  SelectKeyValue(FKeys[size_t(Index)]);
}

void TDBLookupComboBox::KeyDown(Word& Key, TShiftState Shift) {
  TCustomComboBox::KeyDown(Key, Shift);
  if (Key == 0) return;
  // The null-value short cut clears the key.
  if (FNullValueKey != 0 && ShortCut(Key, Shift) == FNullValueKey && !FReadOnly) {
    if (TField* f = FDataLink->Field()) {
      if (FDataLink->Edit()) f->Clear();
    } else {
      SetKeyValue(Null());
    }
    Click();
    Key = 0;
  }
}

bool DBUseRightToLeftAlignment(TControl* AControl, TField* AField) {
  if (!AControl || !AControl->UseRightToLeftAlignment()) return false;
  return !AField || AField->Alignment() != taCenter;
}
