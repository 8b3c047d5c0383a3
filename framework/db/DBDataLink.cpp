// Data sources and data links: how data-aware objects follow a data set's state, records and buffer ring.
#include <algorithm>

#include "framework/db/DB.h"
#include "framework/rtl/ScopeGuard.h"

// ---- TDataSource ----------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TDataSource, TComponent)

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// Destroying comes first because SetState looks at csDestroying and then leaves out the user's
// events. Each RemoveDataLink shortens the list, which ends the loop.
TDataSource::~TDataSource() {
  Destroying();
  while (!FDataLinks.empty()) RemoveDataLink(FDataLinks.back());
  // By now no links are left, so the data set sizes its ring without this source.
  if (FDataSet) FDataSet->RemoveDataSource(this);
}

// Starts editing on behalf of a control. Without AutoEdit, or in a state other than dsBrowse, the
// request is dropped silently; a direct call of the data set's Edit does not pass through here.
void TDataSource::Edit() {
  if (FAutoEdit && FState == dsBrowse && FDataSet) FDataSet->Edit();
}

// Climbs from a data set to its master source, then to that source's data set, until the chain
// ends or meets this source. If detail D takes its master from source S, S must not be given D:
// the first step already finds S and answers true.
bool TDataSource::IsLinkedTo(TDataSet* ADataSet) const {
  for (TDataSet* DS = ADataSet; DS;) {
    TDataSource* Src = DS->GetDataSource();
    if (!Src) return false;
    if (Src == this) return true;
    DS = Src->DataSet();
  }
  return false;
}

// FDataSet is not written here: RemoveDataSource and AddDataSource set it together with the data
// set's own list, so both sides stay in step.
void TDataSource::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == FDataSet) return;
  // Checked before anything is detached, so a refused assignment keeps the former data set.
  if (IsLinkedTo(ADataSet)) DatabaseError(SCircularDataLink, this);
  if (FDataSet) {
    FDataSet->RemoveFreeNotification(this);
    FDataSet->RemoveDataSource(this);
  }
  if (ADataSet) {
    ADataSet->FreeNotification(this);
    ADataSet->AddDataSource(this);
  }
}

// Disabling makes the state dsInactive for the links while the data set itself stays open.
void TDataSource::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateState();
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

// The ring is sized before the link is told its state, because activating the link calls
// UpdateRange, which reads the ring's size.
void TDataSource::AddDataLink(TDataLink* DataLink) {
  FDataLinks.push_back(DataLink);
  DataLink->FDataSource = this;
  if (FDataSet) FDataSet->UpdateBufferCount();
  DataLink->UpdateState();
}

// With the source pointer cleared first, UpdateState turns the link inactive; only then may the
// ring shrink to what the remaining links need.
void TDataSource::RemoveDataLink(TDataLink* DataLink) {
  DataLink->FDataSource = nullptr;
  FDataLinks.erase(std::remove(FDataLinks.begin(), FDataLinks.end(), DataLink), FDataLinks.end());
  DataLink->UpdateState();
  if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::NotifyDataLinks(TDataEvent Event, NativeInt Info) {
  // Single-record links hear first, so that a grid that scrolls finds the edits of the others posted.
  const std::vector<TDataLink*> Links = FDataLinks;
  // A handler may remove links while the event goes round. The loops walk a copy, and this test
  // compares pointers in the live list before one is followed.
  auto Present = [this](TDataLink* L) {
    return std::find(FDataLinks.begin(), FDataLinks.end(), L) != FDataLinks.end();
  };
  // Walks backwards, so among links of one kind the one added last hears first.
  for (auto It = Links.rbegin(); It != Links.rend(); ++It)
    if (Present(*It) && (*It)->FBufferCount == 1) (*It)->DataEvent(Event, Info);
  for (auto It = Links.rbegin(); It != Links.rend(); ++It)
    if (Present(*It) && (*It)->FBufferCount > 1) (*It)->DataEvent(Event, Info);
}

// A state change is handled ahead of the inactive test, since it is what wakes an inactive source.
// Other events reach the links first and the source's own handlers after them.
void TDataSource::DataEvent(TDataEvent Event, NativeInt Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (FState == dsInactive) return;
  NotifyDataLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
      // For this event Info carries the changed field; the record-wide events below pass a null
      // field instead.
      if (OnDataChange) OnDataChange(this, reinterpret_cast<TField*>(Info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(this);
      break;
    default:
      break;
  }
}

void TDataSource::SetState(TDataSetState Value) {
  if (FState == Value) return;
  const TDataSetState Prior = FState;
  // Stored before the links are told, because their UpdateState reads the state back from this
  // source.
  FState = Value;
  NotifyDataLinks(deUpdateState, 0);
  if (ComponentState().Contains(csDestroying)) return;
  if (OnStateChange) OnStateChange(this);
  // Leaving dsInactive also counts as a change of data: dsInactive to dsBrowse fires both events,
  // dsBrowse to dsEdit only OnStateChange.
  if (Prior == dsInactive && OnDataChange) OnDataChange(this, nullptr);
}

void TDataSource::UpdateState() { SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive); }

// ---- TDataLink ----------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TDataLink, TPersistent)

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  // Clearing both flags beforehand makes the UpdateState inside RemoveDataLink see no change, so
  // no hook runs on a half-destroyed link.
  FActive = false;
  FEditing = false;
  FDataSourceFixed = false;
  if (FDataSource) FDataSource->RemoveDataLink(this);
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

// A move between sources passes through the inactive state, since the link leaves the old source
// before it joins the new one.
void TDataLink::SetDataSource(TDataSource* ADataSource) {
  if (ADataSource == FDataSource) return;
  if (FDataSourceFixed) DatabaseError(SDataSourceChange, FDataSource);
  if (FDataSource) FDataSource->RemoveDataLink(this);
  if (ADataSource) ADataSource->AddDataLink(this);
}

void TDataLink::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  UpdateState();
}

// Activity is settled before editing, so a field link has bound its field by the time it is asked
// whether that field can be modified.
void TDataLink::UpdateState() {
  SetActive(FDataSource && FDataSource->State() != dsInactive);
  SetEditing(FDataSource && dsEditModes.Contains(FDataSource->State()) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  // The window is corrected before ActiveChanged runs, so the hook can already use record
  // positions.
  if (Value)
    UpdateRange();
  else
    FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (Value == FEditing) return;
  FEditing = Value;
  EditingChanged();
}

// Keeps the active record inside this link's window of the ring. With a ring of 10, a window of 5
// and active record 7, Min is 3 and Max is 5: a first record of 0 becomes 3, one of 9 becomes 5,
// and one of 4 stays.
void TDataLink::UpdateRange() {
  TDataSet* DS = DataSet();
  if (!DS) return;
  Integer Min = DS->FActiveRecord - FBufferCount + 1;
  if (Min < 0) Min = 0;
  Integer Max = DS->FBufferCount - FBufferCount;
  if (Max < 0) Max = 0;
  if (Max > DS->FActiveRecord) Max = DS->FActiveRecord;
  if (FFirstRecord < Min) FFirstRecord = Min;
  if (FFirstRecord > Max) FFirstRecord = Max;
}

// The position counts from the link's own first record: active record 7 with first record 3 gives
// row 4. In dsSetKey there is one row, number 0.
Integer TDataLink::GetActiveRecord() const {
  TDataSet* DS = DataSet();
  if (!DS || FDataSource->State() == dsSetKey) return 0;
  return DS->FActiveRecord - FFirstRecord;
}

// Repoints the data set without moving its cursor or sending events. Other links see the change
// too, so a caller that only wants to read another row must set the old value back.
void TDataLink::SetActiveRecord(Integer Value) {
  TDataSet* DS = DataSet();
  if (!DS || FDataSource->State() == dsSetKey) return;
  // Stay inside the records the ring holds, so that field reads never address a missing buffer.
  Integer Index = Value + FFirstRecord;
  // At least 1, so that an empty data set ends at index 0 and not at -1.
  const Integer Limit = qMax(DS->FRecordCount, 1);
  if (Index < 0) Index = 0;
  if (Index >= Limit) Index = Limit - 1;
  DS->FActiveRecord = Index;
}

void TDataLink::SetBufferCount(Integer Value) {
  if (Value < 1) Value = 1;
  if (Value == FBufferCount) return;
  FBufferCount = Value;
  // The ring is resized first because UpdateRange depends on its size. An inactive link just keeps
  // the number until UpdateBufferCount next collects it.
  if (FActive) {
    if (TDataSet* DS = DataSet()) DS->UpdateBufferCount();
    UpdateRange();
  }
}

Integer TDataLink::GetRecordCount() const {
  TDataSet* DS = DataSet();
  if (!DS || !FDataSource) return 0;
  if (FDataSource->State() == dsSetKey) return 1;
  Integer Result = DS->FRecordCount;
  if (Result > FBufferCount) Result = FBufferCount;
  return Result;
}

// Without a data set both Bof and Eof are true, so loops over the link end at once.
bool TDataLink::Bof() const {
  TDataSet* DS = DataSet();
  return DS ? DS->Bof() : true;
}

bool TDataLink::Eof() const {
  TDataSet* DS = DataSet();
  return DS ? DS->Eof() : true;
}

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  // Answers whether editing really began, which can be false when the source has no AutoEdit or
  // the link is read-only.
  return FEditing;
}

void TDataLink::UpdateRecord() {
  // Writing a field sends a change event back to this link; the flag makes DataEvent ignore it, so
  // the control is not reloaded halfway. The guard clears it after an exception too.
  FUpdating = true;
  auto Cleanup = ScopeGuard([&] { FUpdating = false; });
  UpdateData();
}

Integer TDataLink::MoveBy(Integer Distance) {
  TDataSet* DS = DataSet();
  return DS ? DS->MoveBy(Distance) : 0;
}

bool TDataLink::ExecuteAction(TObject* Action) {
  (void)Action;
  return false;
}

bool TDataLink::UpdateAction(TObject* Action) {
  (void)Action;
  return false;
}

void TDataLink::DataSetChanged() { RecordChanged(nullptr); }

void TDataLink::DataSetScrolled(Integer Distance) {
  (void)Distance;
  DataSetChanged();
}

void TDataLink::DataEvent(TDataEvent Event, NativeInt Info) {
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      // The data set's window moved by Info buffers; keep our records, then bring the active one back in.
      const Integer First = FFirstRecord + Integer(Info);
      // Info is negative when the ring moved on. In a full ring of 5 with a window of 5 and active
      // record 4, -1 gives First -1, UpdateRange restores 0, and Distance becomes 1: the view
      // scrolled by one row.
      FFirstRecord = First;
      UpdateRange();
      const Integer Distance = FFirstRecord - First;
      if (Event == deDataSetChange)
        DataSetChanged();
      else if (Event == deDataSetScroll)
        DataSetScrolled(Distance);
      else
        LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl: {
      auto* Ref = reinterpret_cast<TField**>(Info);
      // Info is the address of a field pointer. A link that takes the focus clears that pointer,
      // which tells the links after it that the request is met.
      if (Ref) FocusControl(*Ref);
      break;
    }
    default:
      break;
  }
}

IMPLEMENT_CLASS(TDetailDataLink, TDataLink)

// ---- TMasterDataLink ------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TMasterDataLink, TDetailDataLink)

TMasterDataLink::TMasterDataLink(TDataSet* ADataSet) : FDataSet(ADataSet), FFields(new TList()) {}

TMasterDataLink::~TMasterDataLink() {
  // Notifications must not reach the detail while the link goes.
  OnMasterChange = nullptr;
  OnMasterDisable = nullptr;
  // ActiveChanged and RecordChanged test FFields for null, so a late call does nothing.
  delete FFields;
  FFields = nullptr;
}

void TMasterDataLink::SetFieldNames(const String& Value) {
  if (Value == FFieldNames) return;
  FFieldNames = Value;
  ActiveChanged();
}

// DataSet() is the master here and FDataSet the detail. The field list is resolved afresh each
// time; an inactive master or an empty list of names leaves it empty, which leads to
// OnMasterDisable.
void TMasterDataLink::ActiveChanged() {
  if (!FFields) return;
  FFields->Clear();
  if (Active()) {
    try {
      DataSet()->GetFieldList(FFields, FFieldNames);
    } catch (...) {
      // A name that fails midway would otherwise leave the fields found before it in the list.
      FFields->Clear();
      throw;
    }
  }
  if (FDataSet && FDataSet->Active() && !FDataSet->ComponentState().Contains(csDestroying)) {
    if (Active() && FFields->Count() > 0) {
      if (OnMasterChange) OnMasterChange(this);
    } else if (OnMasterDisable) {
      OnMasterDisable(this);
    }
  }
}

// Before the master leaves its record, the detail's pending edit is posted or cancelled.
void TMasterDataLink::CheckBrowseMode() {
  if (FDataSet && FDataSet->Active()) FDataSet->CheckBrowseMode();
}

void TMasterDataLink::LayoutChanged() { ActiveChanged(); }

// A null field means the whole record. A single field matters only if it is one of the linking
// fields, so editing another master column does not make the detail reread.
void TMasterDataLink::RecordChanged(TField* Field) {
  if (!FFields || !DataSource() || DataSource()->State() == dsSetKey) return;
  if (!FDataSet || !FDataSet->Active() || FFields->Count() == 0) return;
  if (Field && FFields->IndexOf(Field) < 0) return;
  if (OnMasterChange) OnMasterChange(this);
}

// ---- TFieldDataLink -------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFieldDataLink, TDataLink)

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return FEditing;
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && FField && FField->CanModify(); }

void TFieldDataLink::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  UpdateField();
}

void TFieldDataLink::UpdateField() {
  if (Active() && !FFieldName.isEmpty()) {
    // Cleared so that SetField sees a change even when the same field comes back and the control
    // is refreshed. If the name is not found, no old pointer stays behind.
    FField = nullptr;
    SetField(DataSet()->FieldByName(FFieldName));
  } else {
    SetField(nullptr);
  }
}

void TFieldDataLink::SetField(TField* Value) {
  if (Value == FField) return;
  FField = Value;
  EditingChanged();
  RecordChanged(nullptr);
}

void TFieldDataLink::SetEditing(bool Value) {
  if (Value == FEditing) return;
  FEditing = Value;
  FModified = false;
  if (OnEditingChange) OnEditingChange(this);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange(this);
}

// The link's editing state is narrower than the source's: the field must exist and accept changes
// as well.
void TFieldDataLink::EditingChanged() { SetEditing(TDataLink::Editing() && CanModify()); }

void TFieldDataLink::FocusControl(TField*& Field) {
  if (Field && Field == FField && FControl && DBFocusControlProc && DBFocusControlProc(FControl)) Field = nullptr;
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* Field) {
  if (Field && Field != FField) return;
  if (OnDataChange) OnDataChange(this);
  // Cleared after the handler, because loading new text into a control may itself mark the link as
  // modified.
  FModified = false;
}

void TFieldDataLink::UpdateData() {
  if (!FModified) return;
  if (FField && OnUpdateData) OnUpdateData(this);
  // Reached only if the handler succeeds; after an exception the link stays modified and the value
  // is offered again at the next update.
  FModified = false;
}

// ---- published properties ------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TDataSource)
PUBLISH_PROPERTY(AutoEdit, &TDataSource::AutoEdit, &TDataSource::SetAutoEdit).Default(true);
PUBLISH_PROPERTY(DataSet, &TDataSource::DataSet, &TDataSource::SetDataSet);
PUBLISH_PROPERTY(Enabled, &TDataSource::Enabled, &TDataSource::SetEnabled).Default(true);
PUBLISH_EVENT(OnStateChange);
PUBLISH_EVENT(OnDataChange);
PUBLISH_EVENT(OnUpdateData);
PUBLISHED_END
