// Stored records with their value versions, the records list with its change log, and notificators.
#include <algorithm>
#include <cstring>

#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/memtable/MemTableDataEh.h"

// Keeps table rows in memory with the extra value versions that editing and cached updates need,
// and passes changes on to the indexes and listeners. NewRecord makes a detached row in insert
// state, Post or AddRecord attaches it, and Edit followed by Post or Cancel changes it. With
// cached updates on, a changed row takes a slot in FDeltaList until the change is merged or
// cancelled; with them off, ApplyAtOnce hands the change to the apply handlers in a one-row shadow
// table. FIndex and FUpdateIndex mirror a row's places in FRecList and FDeltaList, so code that
// moves entries must keep both in step. Change stamps and the log FEdited decide whether the
// per-field text and number columns are reused, patched or rebuilt.
IMPLEMENT_CLASS(TMemoryRecordEh, TPersistent)
IMPLEMENT_CLASS(TRecordsListNotificatorEh, TComponent)
IMPLEMENT_CLASS(TRecordsListEh, TComponent)

// ---- values ---------------------------------------------------------------------------------------------------
Variant MTConvertValueForField(TMTDataFieldEh* Field, const Variant& Value) {
  // Null and unassigned values skip the conversion, so both can be stored in a field of whatever
  // type.
  if (VarIsNull(Value)) return Null();
  if (Value.IsEmpty()) return Unassigned();
  const TVarType T = Field->VarDataType();
  if (T == varVariant) return Value;
  // A byte array meant for a string field is read as Ansi text; its bytes become the characters
  // instead of going through VarAsType.
  if (T == varString && VarIsArray(Value) && VarArrayElementsType(Value) == varByte)
    return Variant::FromString(String(AnsiString::FromBytes(VarArrayToBytes(Value))), varString);
  return VarAsType(Value, T);
}

// A large table holds one record per row: its header takes 72 bytes of the row pool.
static_assert(sizeof(void*) != 8 || sizeof(TMemoryRecordEh) <= 48, "the record header grew");
// Records live in the row pool, so a member with stricter alignment than the pool gives must stop
// the build here.
static_assert(alignof(TMemoryRecordEh) <= rowpool::Alignment, "a record needs more alignment than the row pool gives");

TMemoryRecordEh::TMemoryRecordEh() = default;
// One shared empty list, made on the first call, that can be returned by reference and outlives
// the records.
const TRecDataValues& TMemoryRecordEh::NoValues() {
  static const TRecDataValues None;
  return None;
}

void TMemoryRecordEh::DropEmptyChanges() {
  // The block goes only when old values, pre-edit copy and update error are all gone.
  // CheckConsistency rejects an empty block left on a record that is not being edited.
  if (FChanges && FChanges->FOldData.empty() && FChanges->FTmpOldRecValue.empty() && !FChanges->FUpdateError)
    FChanges.reset();
}

void TMemoryRecordEh::ClearOldValues() {
  if (!FChanges) return;
  FChanges->FOldData.clear();
  DropEmptyChanges();
}

void TMemoryRecordEh::ClearPreEditValues() {
  if (!FChanges) return;
  FChanges->FTmpOldRecValue.clear();
  DropEmptyChanges();
}

void TMemoryRecordEh::ClearUpdateError() {
  if (!FChanges) return;
  FChanges->FUpdateError.reset();
  DropEmptyChanges();
}

// The record takes ownership of Value and destroys the error it held before. Passing null clears
// the error and may free the whole block of changes.
void TMemoryRecordEh::SetUpdateError(TUpdateErrorEh* Value) {
  if (!Value) return ClearUpdateError();
  Changes().FUpdateError.reset(Value);
}
// The record does not take itself out of FRecList or FDeltaList: whoever deletes it has to clear
// those entries.
TMemoryRecordEh::~TMemoryRecordEh() {
  // The list's log of edited records may hold this one: it is forgotten with the log.
  if (FRecordsList && !FRecordsList->FEdited.empty()) FRecordsList->Changed();
}

// Throws for negative indexes too, which DataIndexValues and SetDataIndexValues rely on when they
// pass -1 for an empty index list.
void TMemoryRecordEh::CheckFieldIndex(Integer FieldIndex) const {
  if (FieldIndex < 0 || size_t(FieldIndex) >= FData.size())
    throw EListError(Format("List index out of bounds (%d)", {FieldIndex}));
}

static const char* const SOldNotAccessible = "TMemoryRecordEh.GetDataValues: Old values is not accessible.";
static const char* const SEditNotAccessible = "TMemoryRecordEh.GetDataValues: Edit values is not accessible.";

// FData holds the newest values, those of a running edit included; the pre-edit copy holds the
// posted ones meanwhile, and the old values date from before the first logged change. Example
// under cached updates: 5 is posted as 7 and is now being edited to 9. Then old gives 5, current
// 7, edit 9, oldest 5 and refresh 5.
Variant TMemoryRecordEh::GetDataValue(Integer FieldIndex, TDataValueVersionEh Version) const {
  CheckFieldIndex(FieldIndex);
  const size_t I = size_t(FieldIndex);
  switch (Version) {
    case dvvOldValueEh:
      if (OldValues().empty()) throw Exception(SOldNotAccessible);
      return OldValues()[I];
    case dvvCurValueEh:
      return FEditing ? PreEditValues()[I] : FData[I];
    case dvvEditValueEh:
      if (!FEditing) throw Exception(SEditNotAccessible);
      return FData[I];
    case dvvOldestValue:
      if (!OldValues().empty()) return OldValues()[I];
      return FEditing ? PreEditValues()[I] : FData[I];
    // Unlike the oldest version, this one passes over the pre-edit copy: without old values it
    // gives FData even during an edit.
    case dvvRefreshValue:
      return OldValues().empty() ? FData[I] : OldValues()[I];
    default:
      return FData[I];
  }
}

// Writes into the same copy that GetDataValue reads for that version, so a value set under a
// version is read back under it.
void TMemoryRecordEh::SetDataValue(Integer FieldIndex, TDataValueVersionEh Version, const Variant& Value) {
  CheckFieldIndex(FieldIndex);
  const size_t I = size_t(FieldIndex);
  // Conversion needs the field's type and therefore a record with a list. It runs before anything
  // is written, so a value that cannot be converted leaves the record as it was.
  const Variant V = MTConvertValueForField(DataStruct()->DataFields(FieldIndex), Value);
  Changed();
  switch (Version) {
    case dvvOldValueEh:
      if (OldValues().empty()) throw Exception(SOldNotAccessible);
      OldValuesToSet()[I] = V;
      break;
    // The packed values hand out a reference object, not a Variant&: a "?:" between the two would assign to a
    // temporary copy, so each branch writes on its own.
    case dvvCurValueEh:
      if (FEditing)
        PreEditValuesToSet()[I] = V;
      else
        FData[I] = V;
      break;
    case dvvEditValueEh:
      if (!FEditing) throw Exception(SEditNotAccessible);
      FData[I] = V;
      break;
    case dvvOldestValue:
      if (!OldValues().empty())
        OldValuesToSet()[I] = V;
      else if (FEditing)
        PreEditValuesToSet()[I] = V;
      else
        FData[I] = V;
      break;
    case dvvRefreshValue:
      if (OldValues().empty())
        FData[I] = V;
      else
        OldValuesToSet()[I] = V;
      break;
    default:
      FData[I] = V;
  }
  // Set even when the new value equals the stored one. Inserts and refresh edits do not set it.
  if (FEditState == resEditEh) FEditChanged = true;
}

Variant TMemoryRecordEh::DataValues(const String& FieldNames, TDataValueVersionEh Version) const {
  // Tested before the names are looked up, so missing old values are reported ahead of an unknown
  // field name.
  if (Version == dvvOldValueEh && OldValues().empty()) throw Exception(SOldNotAccessible);
  // A semicolon makes the result an array with one element per field, in the order of the indexes
  // FieldsIndex returns; a single name gives the plain value.
  if (FieldNames.contains(u';')) {
    const TIntArray Idx = DataStruct()->FieldsIndex(FieldNames);
    std::vector<Variant> Vals;
    for (Integer I : Idx) Vals.push_back(GetDataValue(I, Version));
    return VarArrayOf(Vals);
  }
  return GetDataValue(DataStruct()->FieldByName(FieldNames)->Index(), Version);
}

void TMemoryRecordEh::SetDataValues(const String& FieldNames, TDataValueVersionEh Version, const Variant& Value) {
  if (FieldNames.contains(u';')) {
    const TIntArray Idx = DataStruct()->FieldsIndex(FieldNames);
    // Element K of Value goes to the K-th field. The fields are written one by one, so an
    // exception leaves the earlier ones already set.
    for (size_t K = 0; K < Idx.size(); ++K) SetDataValue(Idx[K], Version, VarArrayGet(Value, {Integer(K)}));
  } else {
    SetDataValue(DataStruct()->FieldIndex(FieldNames), Version, Value);
  }
}

Variant TMemoryRecordEh::DataIndexValues(const TIntArray& FieldIndexes, TDataValueVersionEh Version) const {
  // One index gives a plain value, not an array of one. An empty list is turned into -1, which
  // ends in the index error.
  if (FieldIndexes.size() < 2) return GetDataValue(FieldIndexes.empty() ? -1 : FieldIndexes[0], Version);
  std::vector<Variant> Vals;
  for (Integer I : FieldIndexes) Vals.push_back(GetDataValue(I, Version));
  return VarArrayOf(Vals);
}

void TMemoryRecordEh::SetDataIndexValues(const TIntArray& FieldIndexes, TDataValueVersionEh Version,
                                         const Variant& Value) {
  // Mirrors DataIndexValues: one index takes Value whole, several take its elements by position.
  if (FieldIndexes.size() < 2) {
    SetDataValue(FieldIndexes.empty() ? -1 : FieldIndexes[0], Version, Value);
    return;
  }
  for (size_t K = 0; K < FieldIndexes.size(); ++K)
    SetDataValue(FieldIndexes[K], Version, VarArrayGet(Value, {Integer(K)}));
}

// ---- edit cycle ------------------------------------------------------------------------------------------------
void TMemoryRecordEh::Edit() {
  // Does nothing outside browse state. A second Edit would otherwise replace the pre-edit copy
  // with half-edited values, and Cancel could no longer restore the row.
  if (FEditState != resBrowseEh) return;
  FEditState = resEditEh;
  FEditChanged = false;
  // The copy must be complete before FEditing is set, because from then on the current version is
  // read from it.
  PreEditValuesToSet() = FData.ToVector();
  FEditing = true;
}

// Takes no pre-edit copy and leaves FEditing false, so values written under the current version go
// straight into FData and Cancel does not take them back.
void TMemoryRecordEh::EditForRefresh() {
  if (FEditState == resEditEh || FEditState == resInsertEh)
    throw Exception("procedure TMemoryRecordEh.EditForRefresh: The MemoryRecord is in resEditEh state.");
  FEditState = resEditForRefresh;
  FEditChanged = false;
}

void TMemoryRecordEh::Post() {
  switch (FEditState) {
    case resInsertEh:
      // The list sets the status, the log entry and the browse state while attaching the record.
      FRecordsList->AddRecord(this);
      return;
    case resEditEh: {
      // Sent while FEditing is still true, so a listener that asks for the current version still
      // gets the values from before the edit.
      FRecordsList->Notify(this, FIndex, rlnRecChangingEh);
      if (FRecordsList->CachedUpdates()) {
        if (FUpdateStatus == usUnmodified) FUpdateStatus = usModified;
        Changed();
        // A record has one slot in the log however often it is posted; later posts keep the slot.
        if (FUpdateIndex == -1) {
          FRecordsList->FDeltaList.push_back(this);
          FUpdateIndex = Integer(FRecordsList->FDeltaList.size()) - 1;
        }
        // Only the first logged change saves old values: going 5, 7, 9 over two posts keeps 5. An
        // inserted record gets none, as it has no earlier state to go back to.
        if (FUpdateStatus == usModified && OldValues().empty()) OldValuesToSet() = PreEditValues();
      } else {
        // Runs before the pre-edit copy is dropped, because it reads the row's earlier values from
        // it. An exception from a handler leaves the record in edit state, so Cancel can still
        // restore it.
        FRecordsList->ApplyAtOnce(this, usModified);
      }
      ClearPreEditValues();
      FEditing = false;
      FEditState = resBrowseEh;
      FRecordsList->Notify(this, FIndex, rlnRecChangedEh);
      return;
    }
    // A refresh is not a change to be applied: neither the update status nor the log is touched.
    case resEditForRefresh:
      FEditState = resBrowseEh;
      FRecordsList->Notify(this, FIndex, rlnRecChangedEh);
      return;
    default:
      DatabaseError(SNotEditing);
  }
}

// Cancelling an insert deletes the record itself, so the caller must not use the pointer
// afterwards. In browse state the call is an error.
void TMemoryRecordEh::Cancel() {
  if (FEditState == resBrowseEh) DatabaseError(SNotEditing);
  if (FEditState == resInsertEh) {
    delete this;
    return;
  }
  // A refresh edit takes no pre-edit copy: there is nothing to restore then.
  if (FEditing) FData = PreEditValues();
  Changed();
  ClearPreEditValues();
  FEditing = false;
  FEditState = resBrowseEh;
}

// Accepts the pending change as the new base state: the old values and the error go, and the
// current values stay.
void TMemoryRecordEh::MergeChanges() {
  if (FUpdateStatus == usUnmodified) return;
  // The record is parked in FDeletedList instead of being freed, because this method goes on
  // working on it.
  if (FUpdateStatus == usDeleted) FRecordsList->PersistRemoveRecord(FIndex);
  ClearOldValues();
  FUpdateStatus = usUnmodified;
  Changed();
  // The slot is emptied, not erased: erasing would shift the later entries and make their records'
  // FUpdateIndex wrong.
  if (FUpdateIndex >= 0 && size_t(FUpdateIndex) < FRecordsList->FDeltaList.size())
    FRecordsList->FDeltaList[size_t(FUpdateIndex)] = nullptr;
  FUpdateIndex = -1;
  ClearUpdateError();
}

// Takes back a modification or a deletion mark. Inserted records are dealt with by the list's
// RevertRecord, which removes them.
void TMemoryRecordEh::RevertRecord() {
  Changed();
  if (FUpdateStatus == usModified) {
    FRecordsList->Notify(this, FIndex, rlnRecChangingEh);
    if (!OldValues().empty()) FData = OldValues();
    ClearOldValues();
    FUpdateStatus = usUnmodified;
    FRecordsList->Notify(this, FIndex, rlnRecChangedEh);
  } else if (FUpdateStatus == usDeleted) {
    FRecordsList->Notify(this, FIndex, rlnRecChangingEh);
    FUpdateStatus = usUnmodified;
    FRecordsList->Notify(this, FIndex, rlnRecChangedEh);
  }
  ClearUpdateError();
}

// Takes newly read values from Rec, which must have the same fields. For a modified record they
// replace only the old values, so the pending change in FData survives and is from now on compared
// with the new base.
void TMemoryRecordEh::RefreshRecord(TMemoryRecordEh* Rec) {
  Changed();
  if (FUpdateStatus == usModified)
    OldValuesToSet() = Rec->FData.ToVector();
  else
    FData = Rec->FData;
}

// ---- notificator -----------------------------------------------------------------------------------------------
TRecordsListNotificatorEh::TRecordsListNotificatorEh(TComponent* AOwner) : TComponent(AOwner) {}

// Detaching through SetDataObject also takes this notificator off the table's list, so the table
// keeps no pointer to it.
TRecordsListNotificatorEh::~TRecordsListNotificatorEh() { SetDataObject(nullptr); }

TMemTableDataEh* TRecordsListNotificatorEh::MemTableData() const {
  return dynamic_cast<TMemTableDataEh*>(FDataObject);
}

// Moves the notificator from one data object to another between a changing and a changed list
// event. Setting the same object again sends nothing.
void TRecordsListNotificatorEh::SetDataObject(TComponent* Value) {
  if (Value == FDataObject) return;
  DataEvent(nullptr, -1, rlnListChangingEh);
  if (FDataObject) {
    if (auto* M = dynamic_cast<TMemTableDataEh*>(FDataObject)) M->RemoveNotificator(this);
    FDataObject->RemoveFreeNotification(this);
  }
  FDataObject = Value;
  if (Value) {
    if (auto* M = dynamic_cast<TMemTableDataEh*>(Value)) M->AddNotificator(this);
    // Asks to be told when the object goes away; Notification then drops the pointer.
    Value->FreeNotification(this);
  }
  DataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsListNotificatorEh::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataObject) SetDataObject(nullptr);
}

// OnDataEvent receives all actions, the "changing" ones and the deletion mark included. The four
// methods are called only for completed adds, changes, deletes and list changes.
void TRecordsListNotificatorEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action) {
  if (OnDataEvent) OnDataEvent(MemRec, Index, Action);
  switch (Action) {
    case rlnRecAddedEh: RecordAdded(MemRec, Index); break;
    case rlnRecChangedEh: RecordChanged(MemRec, Index); break;
    case rlnRecDeletedEh: RecordDeleted(MemRec, Index); break;
    case rlnListChangedEh: ListChanged(); break;
    default: break;
  }
}

// ---- records list -----------------------------------------------------------------------------------------------
TRecordsListEh::TRecordsListEh(TComponent* AOwner) : TComponent(nullptr) {
  // The base class gets no owner, so component ownership does not free this list. AOwner serves
  // only as the table and may be null; an owner of another class throws with its class name as the
  // message.
  if (AOwner && !dynamic_cast<TMemTableDataEh*>(AOwner)) throw Exception(AOwner->ClassName());
  FMemTableData = static_cast<TMemTableDataEh*>(AOwner);
}

TRecordsListEh::~TRecordsListEh() {
  for (TMemoryRecordEh* R : FRecList)
    if (R) R->FUpdateIndex = -1;
  // The indexes are emptied before the records they refer to are deleted.
  FIndexes.Clear();
  Clear();
}

TMTDataStructEh* TMemoryRecordEh::DataStruct() const { return FRecordsList ? FRecordsList->DataStruct() : nullptr; }

TMTDataStructEh* TRecordsListEh::DataStruct() const { return FMemTableData ? FMemTableData->DataStruct() : nullptr; }

// Without a structure this is 0, and NewRecord then makes a record with no values.
Integer TRecordsListEh::RecValCount() const { return DataStruct() ? DataStruct()->Count() : 0; }

// The new record points to this list but is not in it yet. The caller attaches it with Post or
// AddRecord, or drops it with Cancel.
TMemoryRecordEh* TRecordsListEh::NewRecord() {
  auto* R = new TMemoryRecordEh;
  // A running number of this list, so records are numbered in the order they are made, wherever
  // they are inserted later.
  R->FHashCode = FNewHashCode++;
  R->FData.assign(size_t(RecValCount()), Null());
  R->FRecordsList = this;
  R->FEditState = resInsertEh;
  return R;
}

// Positions before From must already be right. The entries are dereferenced, so empty slots have
// to be removed from the list first.
void TRecordsListEh::Renumber(Integer From) {
  Changed();
  for (size_t I = size_t(std::max<Integer>(From, 0)); I < FRecList.size(); ++I) FRecList[I]->FIndex = Integer(I);
}

bool TRecordsListEh::HasApplyHandler() const {
  if (!FMemTableData) return false;
  for (TRecordsListNotificatorEh* N : FMemTableData->Notificators())
    if (N->OnApplyUpdates) return true;
  return false;
}

// The common path of adding, inserting and fetching. It accepts only a detached record made for
// this list, and from then on the list frees it.
Integer TRecordsListEh::AttachRecord(Integer Index, TMemoryRecordEh* Rec, bool Fetching) {
  if (Rec->FRecordsList != this) throw Exception("Record.RecordsList is not the same.");
  if (Rec->FIndex != -1) throw Exception("The record is already attached to RecordsList.");
  // Out-of-range positions are pulled to the nearest end: with 3 records, 10 becomes 3 and -1
  // becomes 0.
  Index = std::clamp<Integer>(Index, 0, Count());
  // A record put after the last one moves none: the kept columns of the fields stay and take it in.
  if (Count() == 0) StartFieldColumns();
  // Sent before the insertion, when an append still has Index equal to Count(); Notify recognises
  // it by that.
  Notify(Rec, Index, rlnRecAddingEh);
  if (!Fetching) {
    // Automatic numbers come first so that the apply handler receives them. Fetched rows get
    // neither step.
    if (FMemTableData) FMemTableData->AssignAutoIncValues(Rec);
    // Applied before the record enters FRecList, so an exception from a handler leaves the row out
    // of the list.
    if (!FCachedUpdates && HasApplyHandler()) ApplyAtOnce(Rec, usInserted);
  }
  // Must be worked out before the insertion raises Count().
  const bool AtEnd = Index == Count();
  FRecList.insert(FRecList.begin() + Index, Rec);
  // An append needs no renumbering, since no other record moves; Renumber would also call
  // Changed().
  if (AtEnd) {
    Rec->FIndex = Index;
    ++FChangeStamp;
  } else {
    Renumber(Index);
  }
  if (FCachedUpdates) {
    Rec->FUpdateStatus = usInserted;
    if (Rec->FUpdateIndex == -1) {
      FDeltaList.push_back(Rec);
      Rec->FUpdateIndex = Integer(FDeltaList.size()) - 1;
    }
  } else {
    Rec->FUpdateStatus = usUnmodified;
  }
  Rec->FEditState = resBrowseEh;
  // The column entries copy the update status from the record, so they are made only after it is
  // set.
  if (AtEnd) AppendToFieldColumns(size_t(Index));
  Notify(Rec, Index, rlnRecAddedEh);
  return Index;
}

Integer TRecordsListEh::AddRecord(TMemoryRecordEh* Rec) { return AttachRecord(Count(), Rec, false); }

void TRecordsListEh::InsertRecord(Integer Index, TMemoryRecordEh* Rec) { AttachRecord(Index, Rec, false); }

// Takes in a row as already stored: with cached updates switched off it is attached as unmodified
// and without a log entry. The guard restores the mode even when attaching throws.
Integer TRecordsListEh::FetchRecord(TMemoryRecordEh* Rec) {
  const bool Saved = FCachedUpdates;
  FCachedUpdates = false;
  auto Restore = ScopeGuard([this, Saved] { FCachedUpdates = Saved; });
  return AttachRecord(Count(), Rec, true);
}

// Builds a shadow table whose own log holds just this change and lets the apply handlers work on
// that. Without a table or a handler it does nothing.
void TRecordsListEh::ApplyAtOnce(TMemoryRecordEh* Rec, TUpdateStatus Kind) {
  if (!FMemTableData) return;
  if (!HasApplyHandler()) return;
  TMemTableDataShadowEh Shadow(FMemTableData);
  TRecordsListEh* SL = Shadow.RecordsList();
  SL->SetCachedUpdates(true);
  TMemoryRecordEh* S = SL->NewRecord();
  const Integer N = RecValCount();
  // Posting a new record in a list with cached updates logs it there as an insert.
  if (Kind == usInserted) {
    S->FData = Rec->FData;
    S->Post();
  } else {
    // The shadow row is first fetched with the earlier values and only then edited, so its log
    // shows both sides. For a field going from 5 to 7 it holds 5 as the old value and 7 as the
    // current one.
    for (Integer I = 0; I < N; ++I) S->FData[size_t(I)] = Rec->GetDataValue(I, dvvOldestValue);
    SL->FetchRecord(S);
    if (Kind == usModified) {
      S->Edit();
      S->FData = Rec->FData;
      S->Post();
    } else {
      SL->DeleteRecord(S->FIndex);
    }
  }
  FMemTableData->NotifyApplyUpdates(&Shadow);
  // Values that a handler changed in the shadow row come back into the real record. A deleted row
  // has nothing to bring back.
  if (Kind != usDeleted) Rec->FData = S->FData;
  Changed();
}

// Takes the record out for good and frees it, so pointers to it are dead after the call.
void TRecordsListEh::PersistDeleteRecord(Integer Index) {
  TMemoryRecordEh* Rec = FRecList.at(size_t(Index));
  Notify(Rec, Index, rlnRecDeletingEh);
  // Comes before the erase, so that an exception from a handler leaves the row in the list.
  if (!FCachedUpdates) ApplyAtOnce(Rec, usDeleted);
  FRecList.erase(FRecList.begin() + Index);
  Renumber(Index);
  Rec->FIndex = -1;
  // The record is already out of the list but still alive, so listeners can read its values; it is
  // freed only after them.
  Notify(Rec, Index, rlnRecDeletedEh);
  delete Rec;
}

void TRecordsListEh::PersistRemoveRecord(Integer Index) {
  TMemoryRecordEh* Rec = FRecList.at(size_t(Index));
  Notify(Rec, Index, rlnRecDeletingEh);
  // Kept alive here until MergeChangeLog, CleanupChangedRecs or Clear frees it.
  FDeletedList.push_back(Rec);
  FRecList.erase(FRecList.begin() + Index);
  Renumber(Index);
  Rec->FIndex = -1;
  Notify(Rec, Index, rlnRecDeletedEh);
}

// With cached updates a stored row is only marked: it stays in FRecList at its position, so the
// deletion can be reverted. A row inserted since the last merge has nothing to be deleted
// elsewhere and is removed at once.
void TRecordsListEh::DeleteRecord(Integer Index) {
  TMemoryRecordEh* Rec = FRecList.at(size_t(Index));
  if (FCachedUpdates) {
    if (Rec->FUpdateStatus == usDeleted) throw Exception("Can't MarkDel the Deleted record");
    if (Rec->FUpdateStatus != usInserted) {
      if (Rec->FUpdateStatus == usModified && !Rec->OldValues().empty()) {
        // The earlier change is merged away: the delete logs the record as it stands.
        Rec->ClearOldValues();
      }
      Rec->FUpdateStatus = usDeleted;
      Changed();
      // A record modified earlier keeps its log slot; only its status turns into a deletion.
      if (Rec->FUpdateIndex == -1) {
        FDeltaList.push_back(Rec);
        Rec->FUpdateIndex = Integer(FDeltaList.size()) - 1;
      }
      Notify(Rec, Index, rlnRecMarkedForDelEh);
      return;
    }
    // The slot must be emptied before the record is freed, or the log would keep a dead pointer.
    if (Rec->FUpdateIndex >= 0) FDeltaList[size_t(Rec->FUpdateIndex)] = nullptr;
    Rec->FUpdateIndex = -1;
  }
  PersistDeleteRecord(Index);
}

// Both ends of a range are included, and positions are those from before the call. Deleted rows
// leave empty slots until the end, so later ranges still fit: 1 to 2 and 4 to 4 out of six rows
// leave the former rows 0, 3 and 5. There are no events per record, just one list event.
void TRecordsListEh::DeleteRecords(const std::vector<TRecordsRangeEh>& RecordsRanges) {
  if (FCachedUpdates) throw Exception("Delete a range of record in CachedUpdates mode is not supported");
  for (const TRecordsRangeEh& R : RecordsRanges)
    for (Integer I = R.LowIndex; I <= R.HighIndex; ++I) {
      TMemoryRecordEh* Rec = FRecList.at(size_t(I));
      // Overlapping ranges meet slots that are already empty.
      if (!Rec) continue;
      ApplyAtOnce(Rec, usDeleted);
      Rec->FIndex = -1;
      FRecList[size_t(I)] = nullptr;
      delete Rec;
    }
  PackRecList();
  Notify(nullptr, -1, rlnListChangedEh);
}

void TRecordsListEh::PackRecList() {
  // The empty slots go first, because Renumber dereferences the entries.
  FRecList.erase(std::remove(FRecList.begin(), FRecList.end(), nullptr), FRecList.end());
  Renumber(0);
}

// Trusts FIndex only if that slot really holds the item. Otherwise it searches the whole list,
// which also covers times when positions are out of date, as during a sort.
Integer TRecordsListEh::IndexOf(TMemoryRecordEh* Item) const {
  if (Item && Item->FIndex >= 0 && size_t(Item->FIndex) < FRecList.size() && FRecList[size_t(Item->FIndex)] == Item)
    return Item->FIndex;
  auto It = std::find(FRecList.begin(), FRecList.end(), Item);
  return It == FRecList.end() ? -1 : Integer(It - FRecList.begin());
}

// Writes straight into FData between the two events: the value is not converted to the field's
// type, and neither the update status nor FDeltaList changes.
void TRecordsListEh::SetValue(Integer RecNo, Integer ValNo, const Variant& Value) {
  TMemoryRecordEh* R = Rec(RecNo);
  Notify(R, RecNo, rlnRecChangingEh);
  R->FData.at(size_t(ValNo)) = Value;
  Notify(R, RecNo, rlnRecChangedEh);
}

// NewIndex counts in the list after the record was taken out: moving 1 to 3 in A B C D gives A C D
// B.
void TRecordsListEh::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  TMemoryRecordEh* R = FRecList.at(size_t(CurIndex));
  FRecList.erase(FRecList.begin() + CurIndex);
  FRecList.insert(FRecList.begin() + NewIndex, R);
  // Rows before the lower of the two positions have not moved.
  Renumber(std::min(CurIndex, NewIndex));
  FIndexes.IndexesRecordMoved(R, CurIndex, NewIndex);
  if (FMemTableData) FMemTableData->NotifyRecordMoved(R, CurIndex, NewIndex);
}

void TRecordsListEh::SortData(const TCompareRecords& Compare, TObject* ParamSort) {
  // Runs even when a compare throws, so positions are renumbered and listeners told in both cases.
  auto Done = ScopeGuard([this] {
    Renumber(0);
    Notify(nullptr, -1, rlnListChangedEh);
  });
  QuickSort(0, Count() - 1, Compare, ParamSort);
}

// Sorts the positions L to R, both included. Records that compare equal keep their order. FIndex
// is out of date afterwards until the caller renumbers, as SortData does.
void TRecordsListEh::QuickSort(Integer L, Integer R, const TCompareRecords& Compare, TObject* ParamSort) {
  if (L >= R) return;
  // A merge sort that a compare's exception cannot leave with a record lost or doubled: sorted into a copy,
  // put back only when done.
  std::vector<TMemoryRecordEh*> Part(FRecList.begin() + L, FRecList.begin() + R + 1);
  std::stable_sort(Part.begin(), Part.end(),
                   [&](TMemoryRecordEh* A, TMemoryRecordEh* B) { return Compare(A, B, ParamSort) < 0; });
  std::copy(Part.begin(), Part.end(), FRecList.begin() + L);
  Changed();
}

// Reverting an insert means removing the row. Its log slot is emptied first, since the record is
// then freed.
void TRecordsListEh::RevertRecord(Integer Index) {
  TMemoryRecordEh* R = FRecList.at(size_t(Index));
  if (R->FUpdateStatus == usInserted) {
    if (R->FUpdateIndex >= 0) FDeltaList[size_t(R->FUpdateIndex)] = nullptr;
    R->FUpdateIndex = -1;
    PersistDeleteRecord(Index);
  } else {
    R->RevertRecord();
  }
}

void TRecordsListEh::CancelUpdates() {
  // Goes backwards, so erasing a row does not shift those still to be visited.
  for (Integer I = Count() - 1; I >= 0; --I) {
    TMemoryRecordEh* R = FRecList[size_t(I)];
    switch (R->FUpdateStatus) {
      case usModified:
        // A record marked modified from outside has no old values: nothing to take back.
        if (!R->OldValues().empty()) R->FData = R->OldValues();
        R->ClearOldValues();
        R->FUpdateStatus = usUnmodified;
        R->FUpdateIndex = -1;
        break;
      case usInserted:
        FRecList.erase(FRecList.begin() + I);
        R->FIndex = -1;
        R->FUpdateIndex = -1;
        delete R;
        break;
      case usDeleted:
        R->FUpdateStatus = usUnmodified;
        R->FUpdateIndex = -1;
        break;
      default:
        break;
    }
  }
  Renumber(0);
  // Until here the log may still point to inserted records freed in the loop, so nothing earlier
  // in this method may follow its entries.
  FDeltaList.clear();
  Notify(nullptr, -1, rlnListChangedEh);
}

// Accepts all logged changes. A single entry goes through MergeChanges with its own events; two or
// more are handled in a batch that ends in one list event from EndUpdate.
void TRecordsListEh::MergeChangeLog() {
  if (FDeltaList.empty()) return;
  const bool Many = FDeltaList.size() >= 2;
  if (Many) BeginUpdate();
  auto End = ScopeGuard([this, Many] {
    if (Many) EndUpdate();
  });
  const Integer OldCount = Count();
  if (!Many) {
    if (TMemoryRecordEh* R = FDeltaList[0]) R->MergeChanges();
  } else {
    const auto Delta = FDeltaList;
    for (TMemoryRecordEh* R : Delta) {
      if (!R) continue;
      if (R->FUpdateStatus == usDeleted) {
        FDeletedList.push_back(R);
        // An empty slot instead of an erase keeps FIndex right for the deleted records still to
        // come; the list is packed once after the loop.
        FRecList[size_t(R->FIndex)] = nullptr;
        R->FIndex = -1;
      }
      R->ClearOldValues();
      R->FUpdateStatus = usUnmodified;
      R->FUpdateIndex = -1;
      R->ClearUpdateError();
      Changed();
    }
  }
  // Frees the records parked by the batch, and also the one that MergeChanges parked for a single
  // entry.
  for (TMemoryRecordEh* R : FDeletedList) delete R;
  FDeletedList.clear();
  FRecList.erase(std::remove(FRecList.begin(), FRecList.end(), nullptr), FRecList.end());
  if (Count() != OldCount) Renumber(0);
  FDeltaList.clear();
}

// Closes the gaps in the log and renumbers the links: for A, empty, B the FUpdateIndex of B goes
// from 2 to 1.
void TRecordsListEh::CleanupChangedRecs() {
  for (TMemoryRecordEh* R : FDeletedList) delete R;
  FDeletedList.clear();
  FDeltaList.erase(std::remove(FDeltaList.begin(), FDeltaList.end(), nullptr), FDeltaList.end());
  for (size_t I = 0; I < FDeltaList.size(); ++I) FDeltaList[I]->FUpdateIndex = Integer(I);
}

void TRecordsListEh::Clear() {
  for (TMemoryRecordEh* R : FDeletedList) delete R;
  FDeletedList.clear();
  FDeltaList.clear();
  // The indexes let go of the records before these are freed.
  for (Integer I = 0; I < FIndexes.Count(); ++I) FIndexes.Items(I)->ClearIndex();
  for (TMemoryRecordEh* R : FRecList) {
    R->FIndex = -1;
    R->FUpdateIndex = -1;
    delete R;
  }
  FRecList.clear();
  FFieldTexts.clear();
  FFieldNumbers.clear();
  Notify(nullptr, -1, rlnListChangedEh);
}

// Only the outermost of nested calls sends the list event. A call without a matching BeginUpdate
// is ignored.
void TRecordsListEh::EndUpdate() {
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Notify(nullptr, -1, rlnListChangedEh);
}

// First records how much of the kept columns the event spoils: a value change concerns one record,
// an append moves none, and the rest goes to Changed().
void TRecordsListEh::Notify(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action) {
  if (Rec && (Action == rlnRecChangingEh || Action == rlnRecChangedEh))
    RecordChanged(Rec);
  else if (Rec && ((Action == rlnRecAddingEh && Index == Count()) ||
                   (Action == rlnRecAddedEh && Index + 1 == Count() && FRecList.back() == Rec)))
    ++FChangeStamp;  // a record after the last: no other moves
  else
    Changed();
  // The bookkeeping above also runs inside BeginUpdate; only the indexes and listeners are held
  // back, and EndUpdate makes up for it with one list event.
  if (FUpdateCount > 0) return;
  FIndexes.RecordsListEvent(Rec, Index, Action);
  if (FMemTableData) FMemTableData->NotifyRecordsListEvent(Rec, Index, Action);
}

namespace {
// Every UTF-16 unit folded, made when the program starts: the first filter of a session folds its texts at the
// speed of the later ones, whatever scripts and signs ("№", "Ё", quotes, dashes) they hold.
// (A text folded by another unit's start-up code, before this one's, makes it there.)
char16_t GFoldTable[0x10000];
bool MakeFoldTable() {
  // The counter is wider than 16 bits on purpose: a char16_t would wrap from 0xFFFF to 0 and the
  // loop would not end.
  for (char32_t U = 0; U < 0x10000; ++U) GFoldTable[U] = TFieldTextsEh::PlainFold(char16_t(U));
  return true;
}
bool GFoldTableMade = MakeFoldTable();
const char16_t* FoldTable() {
  // The flag is zero before start-up code runs, so an early call sees false and fills the table.
  // The later start-up run writes the same values again.
  if (__builtin_expect(!GFoldTableMade, false)) GFoldTableMade = MakeFoldTable();
  return GFoldTable;
}

[[noreturn]] void FoldFailed(const char* Path, char16_t C, char16_t Folded) {
  VerifyFailed(Path, "unit " + QString::number(int(C), 16) + " folded to " + QString::number(int(Folded), 16) +
                         ", alone it folds to " + QString::number(int(TFieldTextsEh::PlainFold(C)), 16));
}
}  // namespace

// One unit always gives one unit, so folding never changes a text's length and the offsets in
// Starts stay valid. Half of a surrogate pair has no folding of its own and stays as it is.
char16_t TFieldTextsEh::PlainFold(char16_t C) {
  return QChar::isSurrogate(C) ? C : char16_t(QChar::toCaseFolded(char32_t(C)));
}

char16_t TFieldTextsEh::Fold(char16_t C) {
  const char16_t F = FoldTable()[C];
  if (Verifying() && F != PlainFold(C)) FoldFailed("TFieldTextsEh::Fold", C, F);
  return F;
}

// Folds in place. The checked loop is kept apart so that the usual one carries no test per unit.
void TFieldTextsEh::FoldRun(char16_t* S, size_t Count) {
  const char16_t* Table = FoldTable();
  if (Verifying()) {
    for (size_t I = 0; I < Count; ++I) {
      const char16_t C = S[I];
      S[I] = Table[C];
      if (S[I] != PlainFold(C)) FoldFailed("TFieldTextsEh::FoldRun", C, S[I]);
    }
    return;
  }
  // One load per unit from a table that the texts' few scripts keep in cache: as fast as folding by offsets.
  for (size_t I = 0; I < Count; ++I) S[I] = Table[S[I]];
}

// The storage positions of the records edited since the log's entry From; false when one of them is no longer
// where its position says (the caches are then made anew).
bool TRecordsListEh::EditedPositions(size_t From, std::vector<size_t>& Positions) const {
  Positions.clear();
  // From is the log length at which a column was last brought up to date: with From 3 and five
  // entries, only entries 3 and 4 are replayed. A record edited twice is listed twice, which
  // merely fills it twice.
  for (size_t K = From; K < FEdited.size(); ++K) {
    const TMemoryRecordEh* R = FEdited[K];
    if (R->FIndex < 0 || size_t(R->FIndex) >= FRecList.size() || FRecList[size_t(R->FIndex)] != R) return false;
    Positions.push_back(size_t(R->FIndex));
  }
  return true;
}

// Record I's text: appended to the run (Appending), else written over its old one where it has the same
// length; a text that cannot be put there is left to be tested on the record.
void TRecordsListEh::FillText(TFieldTextsEh* T, size_t I, bool Appending) {
  const TMemoryRecordEh* R = FRecList[I];
  const TRecValuesEh& D = R->FData;
  // The status is renewed even when the text cannot be stored. Direct starts at 0 and turns 1 only
  // when the run really holds the value.
  T->Status[I] = std::uint8_t(R->FUpdateStatus);
  T->Direct[I] = 0;
  const size_t At = T->Starts[I];
  // An old text leaves exactly its own length: with Starts 0, 3, 7 record 1 has room for 4 units.
  // When appending, the next start does not exist yet and there is no limit.
  const size_t Room = Appending ? SIZE_MAX : size_t(T->Starts[I + 1] - At);
  if (size_t(T->FieldIndex) >= D.size()) return;
  const TVarType VT = D.TypeAt(size_t(T->FieldIndex));
  if (VT == varNull) {
    // A null takes no characters, so it fits when appending or where the old text was empty. In
    // the column it looks the same as an empty text.
    T->Direct[I] = Room == 0 || Appending;
    return;
  }
  if (TRecValuesEh::HoldingOf(VT) != TRecValuesEh::THolding::Text) return;
  const QStringView Text = D.TextAt(size_t(T->FieldIndex));
  // Another length would shift the texts after it, so the record is left with Direct at 0.
  if (!Appending && size_t(Text.size()) != Room) return;
  bool Direct = true;
  if (Appending) T->Chars.resize(At + size_t(Text.size()));
  char16_t* Out = T->Chars.data() + At;
  const char16_t* In = reinterpret_cast<const char16_t*>(Text.utf16());
  // Folding goes unit by unit and leaves surrogates alone, so a text containing one is not used
  // from the run. This holds for unfolded columns too, which may be folded in place later.
  for (qsizetype K = 0; K < Text.size(); ++K) Direct &= !QChar::isSurrogate(In[K]);
  if (!Text.isEmpty()) std::memcpy(Out, In, size_t(Text.size()) * sizeof(char16_t));  // an empty text has no data
  if (T->CaseInsensitive) TFieldTextsEh::FoldRun(Out, size_t(Text.size()));
  // A refused text is cut off again when appending and leaves an empty range. Over an old text its
  // units stay, but Direct at 0 tells readers not to use them.
  if (Direct)
    T->Direct[I] = 1;
  else if (Appending)
    T->Chars.resize(At);
}

// Under verification: the kept texts agree with texts made anew from the records.
void TRecordsListEh::VerifyTexts(const TFieldTextsEh* T, const char* Path) {
  TFieldTextsEh Fresh;
  Fresh.FieldIndex = T->FieldIndex;
  Fresh.CaseInsensitive = T->CaseInsensitive;
  const size_t N = FRecList.size();
  if (T->Starts.size() != N + 1 || T->Direct.size() != N || T->Status.size() != N)
    return VerifyFailed(Path, "the kept texts are not one per record");
  Fresh.Starts.assign(1, 0);
  Fresh.Direct.assign(N, 0);
  Fresh.Status.resize(N);
  for (size_t I = 0; I < N; ++I) {
    FillText(&Fresh, I, true);
    Fresh.Starts.push_back(std::uint32_t(Fresh.Chars.size()));
  }
  for (size_t I = 0; I < N; ++I) {
    // Status must match. The characters are compared only where the kept entry is direct; a kept
    // entry may be indirect where the new one is direct, as after an edit that changed the length.
    const bool Same =
        Fresh.Status[I] == T->Status[I] &&
        (!T->Direct[I] ||
         (Fresh.Direct[I] && std::u16string_view(Fresh.Chars.data() + Fresh.Starts[I], Fresh.Starts[I + 1] - Fresh.Starts[I]) ==
                                 std::u16string_view(T->Chars.data() + T->Starts[I], T->Starts[I + 1] - T->Starts[I])));
    if (!Same) return VerifyFailed(Path, "record " + QString::number(I) + ": its kept text differs from the stored value");
  }
}

void TRecordsListEh::AppendText(TFieldTextsEh* T, size_t I) {
  T->Direct.push_back(0);
  T->Status.push_back(0);
  FillText(T, I, true);
  if (T->Chars.size() > UINT32_MAX) {
    T->Shape = 0;  // too long for one run: made again (and given up) when asked for
    return;
  }
  // Starts has one entry more than there are records: the end of the last text is the start of the
  // next.
  T->Starts.push_back(std::uint32_t(T->Chars.size()));
}

// Called when the first record is attached, so that the columns grow with the rows instead of
// being built by a later pass. Only fields of the numeric, date and string types listed here get
// one, and only if the table keeps columns.
void TRecordsListEh::StartFieldColumns() {
  FFieldTexts.clear();
  FFieldNumbers.clear();
  TMTDataStructEh* S = DataStruct();
  if (!FMemTableData || !FMemTableData->KeepsFieldColumns() || !S) return;
  for (Integer F = 0; F < S->Count(); ++F) {
    const TFieldType Type = S->DataFields(F)->DataType();
    if (IsExactIntegerFieldTypeEh(Type) || Type == ftFloat || Type == ftDate || Type == ftTime ||
        Type == ftDateTime) {
      auto T = std::make_unique<TFieldNumbersEh>();
      T->FieldIndex = F;
      T->Shape = FShapeStamp;
      // An empty column has nothing to correct, so the edits logged so far count as applied.
      T->Applied = FEdited.size();
      FFieldNumbers.push_back(std::move(T));
    } else if (Type == ftString || Type == ftWideString || Type == ftFixedChar || Type == ftFixedWideChar) {
      // Kept as they are; folded in place when a filter first asks for them without case.
      auto T = std::make_unique<TFieldTextsEh>();
      T->FieldIndex = F;
      T->Starts.assign(1, 0);
      T->Shape = FShapeStamp;
      T->Applied = FEdited.size();
      FFieldTexts.push_back(std::move(T));
    }
  }
}

// A column takes the new record only if it holds all those before it: for I = 5 that means 5
// numbers, or 6 starts. One that lags behind is caught up when it is next asked for.
void TRecordsListEh::AppendToFieldColumns(size_t I) {
  for (auto& T : FFieldNumbers)
    if (T->Shape == FShapeStamp && T->Values.size() == I) {
      T->Values.push_back(0);
      T->Kind.push_back(0);
      T->Status.push_back(0);
      T->Set(I, FRecList[I]);
    }
  for (auto& T : FFieldTexts)
    if (T->Shape == FShapeStamp && T->Starts.size() == I + 1) AppendText(T.get(), I);
}

// Returns the column at once if nothing changed, patches edited and appended records if the
// positions still hold, and otherwise rebuilds it. The list owns the result, and a later call may
// alter or erase it. Null means the texts are too long for one run, so callers must test for it.
const TFieldTextsEh* TRecordsListEh::FieldTexts(Integer FieldIndex, bool CaseInsensitive) {
  TFieldTextsEh* T = nullptr;
  for (auto& X : FFieldTexts)
    if (X->FieldIndex == FieldIndex && X->CaseInsensitive == CaseInsensitive) T = X.get();
  if (T && T->Stamp == FChangeStamp) return T;
  // The texts as they are, kept since the first record, give the folded ones by one pass through their run.
  bool Fold = false;
  if ((!T || T->Shape != FShapeStamp) && CaseInsensitive)
    for (auto& X : FFieldTexts)
      if (X->FieldIndex == FieldIndex && !X->CaseInsensitive && X->Shape == FShapeStamp) {
        // The outdated folded column goes first, or two columns would answer to the same field and
        // case.
        if (T) FFieldTexts.erase(std::find_if(FFieldTexts.begin(), FFieldTexts.end(), [T](auto& Y) { return Y.get() == T; }));
        T = nullptr;
        // The erase may have shifted the vector, so the plain column is looked up again instead of
        // being used through X.
        for (auto& Y : FFieldTexts)
          if (Y->FieldIndex == FieldIndex && !Y->CaseInsensitive) T = Y.get();
        Fold = true;
        break;
      }
  std::vector<size_t> Positions;
  const size_t N = FRecList.size();
  if (T && T->Shape == FShapeStamp && T->Starts.size() <= N + 1 && EditedPositions(T->Applied, Positions)) {
    // Edited records beyond the column's end are skipped here; the loop below reads them with
    // their present values.
    for (size_t I : Positions)
      if (I + 1 < T->Starts.size()) FillText(T, I, false);
    // The records appended since they were last asked for.
    for (size_t I = T->Starts.size() - 1; I < N && T->Shape == FShapeStamp; ++I) AppendText(T, I);
    // AppendText resets Shape when the run grows too long; control then falls through to the
    // rebuild.
    if (T->Shape == FShapeStamp) {
      if (Fold) {
        // Folding comes after the edited and new texts are in, so one pass covers them all. The
        // plain column is used up by this, and a later request with case builds a new one.
        TFieldTextsEh::FoldRun(T->Chars.data(), T->Chars.size());
        T->CaseInsensitive = true;
      }
      if (Verifying()) VerifyTexts(T, Fold ? "TRecordsListEh::FieldTexts (folded in place)" : "TRecordsListEh::FieldTexts (kept texts)");
      T->Applied = FEdited.size();
      T->Stamp = FChangeStamp;
      return T;
    }
  }
  if (!T) {
    FFieldTexts.push_back(std::make_unique<TFieldTextsEh>());
    T = FFieldTexts.back().get();
    T->FieldIndex = FieldIndex;
  }
  T->CaseInsensitive = CaseInsensitive;
  T->Stamp = 0;
  T->Chars.clear();
  T->Starts.assign(1, 0);
  T->Starts.reserve(N + 1);
  T->Direct.assign(N, 0);
  T->Status.resize(N);
  for (size_t I = 0; I < N; ++I) {
    FillText(T, I, true);
    // Starts holds 32-bit offsets, so a run of more than 4294967295 units cannot be addressed and
    // the column is given up.
    if (T->Chars.size() > UINT32_MAX) {
      FFieldTexts.erase(std::find_if(FFieldTexts.begin(), FFieldTexts.end(), [T](auto& X) { return X.get() == T; }));
      return nullptr;
    }
    T->Starts.push_back(std::uint32_t(T->Chars.size()));
  }
  T->Stamp = FChangeStamp;
  T->Shape = FShapeStamp;
  T->Applied = FEdited.size();
  return T;
}

// Stores the value as a double with its kind. The integer types listed have at most 32 bits and
// fit a double exactly; types not listed keep knOther, so their stored 0 is not a value.
void TFieldNumbersEh::Set(size_t I, const TMemoryRecordEh* R) {
  const TRecValuesEh& D = R->Data();
  Status[I] = std::uint8_t(R->UpdateStatus());
  Values[I] = 0;
  Kind[I] = knOther;
  if (size_t(FieldIndex) >= D.size()) return;
  const Variant V = D[size_t(FieldIndex)];
  switch (V.VarType()) {
    case varNull:
    case varEmpty:
      Kind[I] = knNull;
      return;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
      Values[I] = double(V.RawInt64());
      break;
    case varDouble:
      Values[I] = V.RawDouble();
      break;
    case varSingle:
      Values[I] = double(V.RawSingle());
      break;
    case varDate:
      Values[I] = V.RawDouble();
      // A NaN is not equal to itself, so it keeps knOther here, as it does among the numbers
      // below.
      if (Values[I] == Values[I]) Kind[I] = knDate;
      return;
    default:
      return;
  }
  if (Values[I] == Values[I]) Kind[I] = knNumber;
}

// Works like FieldTexts, but the slots have a fixed size, so an edited value can always be written
// in place.
const TFieldNumbersEh* TRecordsListEh::FieldNumbers(Integer FieldIndex) {
  TFieldNumbersEh* T = nullptr;
  for (auto& X : FFieldNumbers)
    if (X->FieldIndex == FieldIndex) T = X.get();
  if (T && T->Stamp == FChangeStamp) return T;
  std::vector<size_t> Positions;
  const size_t N = FRecList.size();
  if (T && T->Shape == FShapeStamp && T->Values.size() <= N && EditedPositions(T->Applied, Positions)) {
    for (size_t I : Positions)
      if (I < T->Values.size()) T->Set(I, FRecList[I]);
    // The records appended since they were last asked for.
    const size_t From = T->Values.size();
    T->Values.resize(N);
    T->Kind.resize(N);
    T->Status.resize(N);
    // From was taken before the resize, so this loop fills just the added slots.
    for (size_t I = From; I < N; ++I) T->Set(I, FRecList[I]);
    if (Verifying()) {
      TFieldNumbersEh Fresh;
      Fresh.FieldIndex = FieldIndex;
      Fresh.Values.resize(1);
      Fresh.Kind.resize(1);
      Fresh.Status.resize(1);
      for (size_t I = 0; I < FRecList.size(); ++I) {
        Fresh.Set(0, FRecList[I]);
        // The values are compared only for kinds other than knOther, where they carry a meaning.
        if (Fresh.Kind[0] != T->Kind[I] || Fresh.Status[0] != T->Status[I] ||
            (Fresh.Kind[0] != TFieldNumbersEh::knOther && Fresh.Values[0] != T->Values[I]))
          VerifyFailed("TRecordsListEh::FieldNumbers (kept numbers)",
                       "record " + QString::number(I) + ": its kept number differs from the stored value");
      }
    }
  } else {
    if (!T) {
      FFieldNumbers.push_back(std::make_unique<TFieldNumbersEh>());
      T = FFieldNumbers.back().get();
      T->FieldIndex = FieldIndex;
    }
    // Old contents need no clearing, because Set overwrites each slot.
    T->Values.resize(N);
    T->Kind.resize(N);
    T->Status.resize(N);
    for (size_t I = 0; I < N; ++I) {
      // The record's header is requested 16 rows ahead, because finding the address of its values
      // 8 rows ahead already reads that header.
      if (I + 16 < N) __builtin_prefetch(FRecList[I + 16]);
      if (I + 8 < N) __builtin_prefetch(FRecList[I + 8]->FData.Address());
      T->Set(I, FRecList[I]);
    }
    T->Shape = FShapeStamp;
  }
  T->Applied = FEdited.size();
  T->Stamp = FChangeStamp;
  return T;
}

// Throws at the first broken rule and changes nothing.
void TRecordsListEh::CheckConsistency() const {
  auto Fail = [](const char* What) { throw Exception(String("Records list inconsistent: ") + What); };
  for (size_t I = 0; I < FRecList.size(); ++I) {
    TMemoryRecordEh* R = FRecList[I];
    if (!R) Fail("hole in the record list");
    if (R->FIndex != Integer(I)) Fail("record position");
    if (size_t(RecValCount()) != R->FData.size()) Fail("value count");
    // The link must hold both ways: the slot that the record names has to contain that record.
    if (R->FUpdateIndex != -1) {
      if (size_t(R->FUpdateIndex) >= FDeltaList.size() || FDeltaList[size_t(R->FUpdateIndex)] != R)
        Fail("delta link");
    } else if (FCachedUpdates && R->FUpdateStatus != usUnmodified) {
      Fail("changed record outside the log");
    }
    // A modified record in the log needs old values, or its change could not be taken back.
    if (R->FUpdateStatus == usModified && R->OldValues().empty() && R->FUpdateIndex != -1) Fail("modified without old values");
    // Outside an edit a record holds no pre-edit copy, and a block of changes only while it holds something.
    if (!R->FEditing && R->FChanges) {
      if (!R->FChanges->FTmpOldRecValue.empty()) Fail("pre-edit copy kept after the edit");
      if (R->FChanges->FOldData.empty() && !R->FChanges->FUpdateError) Fail("empty block of changes");
    }
  }
  // Empty slots are allowed: removing or merging single records leaves them until the log is
  // compacted or cleared.
  for (size_t I = 0; I < FDeltaList.size(); ++I)
    if (FDeltaList[I] && FDeltaList[I]->FUpdateIndex != Integer(I)) Fail("delta entry");
  for (Integer I = 0; I < FIndexes.Count(); ++I) FIndexes.Items(I)->CheckConsistency();
}
