// The data driver base: reading a provider into a storage, building the structure, applying changes.
#include "grid/memtable/DataDriverEh.h"

#include "framework/controls/Controls.h"

#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/MemTableEh.h"

// Moves rows in one direction and changes in the other. GetDataReader keeps or produces a reader
// data set, ReadData turns its rows into memory records, and ApplyUpdates passes logged records to
// UpdateRecord, which by default locates the provider's row and edits, appends or deletes it.
// FProviderEOF ties the reading calls together: while false the current reader is reused, and
// setting it to true ends the read and frees a reader the driver owns. Producing, reading,
// assigning, updating and refreshing go to an event when one is set, otherwise to the matching
// Default method.
IMPLEMENT_CLASS(TDataDriverEh, TComponent)

namespace {
// Decides which fields may join the substitute key that DefaultUpdateRecord builds when KeyFields
// is empty. The listed types, such as blobs, memos and nested data sets, are kept out of Locate; a
// type not listed counts as usable.
bool IsKeyFieldType(TFieldType T) {
  switch (T) {
    case ftBlob: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftCursor: case ftDataSet: case ftOraBlob: case ftOraClob: case ftConnection:
    case ftParams: case ftStream: case ftTimeStampOffset: case ftObject:
      return false;
    default:
      return true;
  }
}
}  // namespace

Integer CompareDataSetBookmarks(TDataSet* DataSet, const TBookmark& B1, const TBookmark& B2) {
  return DataSet->CompareBookmarks(B1, B2);
}

bool DataSetBookmarkValid(TDataSet* DataSet, const TBookmark& B) { return DataSet->BookmarkValid(B); }

TDataDriverEh::TDataDriverEh(TComponent* AOwner) : TComponent(AOwner) {}

TDataDriverEh::~TDataDriverEh() {
  Destroying();
  // Frees an owned reader first; then the memory table drops its driver, so it is not left with a
  // dangling pointer.
  SetProviderEOF(true);
  if (auto* T = dynamic_cast<TCustomMemTableEh*>(FDataDriverConsumer)) T->SetDataDriver(nullptr);
}

HResult TDataDriverEh::QueryInterface(const TGUID& IID, void** Obj) {
  return GetInterfaceOf<IDataDriverConsumerEh>(this, IID, Obj) ? S_OK : TComponent::QueryInterface(IID, Obj);
}

void TDataDriverEh::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FProviderDataSet) FProviderDataSet = nullptr;
  if (AComponent == FReaderDataSet) {
    FReaderDataSet = nullptr;
    // The reader is already being destroyed, so ownership goes with the pointer and SetProviderEOF
    // cannot delete it again.
    FReaderDataSetFreeOnEof = false;
  }
  if (AComponent == FSideParent) FSideParent = nullptr;
}

void NotifyDesignOwnerChanged(TComponent* Component) {
  const auto State = Component->ComponentState();
  if (!State.Contains(csDesigning) || State.Contains(csLoading)) return;
  if (auto* W = dynamic_cast<TWinControl*>(Component->Owner())) W->Perform(CM_CHANGED, 0, Component);
}

void TDataDriverEh::SetProviderDataSet(TDataSet* Value) {
  if (FProviderDataSet == Value) return;
  // A memory table fed by this driver cannot also be its provider: each would wait for the other's
  // rows.
  if (auto* T = dynamic_cast<TCustomMemTableEh*>(Value); T && T->DataDriver() == this)
    DatabaseError(QStringLiteral("Circular of ProviderDataSet and TMemTableEh.DataDriver assigning is not allowed"));
  if (FProviderDataSet) FProviderDataSet->RemoveFreeNotification(this);
  FProviderDataSet = Value;
  if (Value) {
    Value->FreeNotification(this);
    NotifyDesignOwnerChanged(this);
  }
}

void TDataDriverEh::SetProviderEOF(bool Value) {
  FProviderEOF = Value;
  if (Value && FReaderDataSet && FReaderDataSetFreeOnEof) {
    TDataSet* R = FReaderDataSet;
    // The fields are cleared before the delete, so the removal notice sent by the dying reader
    // finds nothing left to reset.
    FReaderDataSet = nullptr;
    FReaderDataSetFreeOnEof = false;
    delete R;
  }
}

// ---- reading ------------------------------------------------------------------------------------------------------
TDataSet* TDataDriverEh::GetDataReader() {
  // Field positions found for an earlier reader may not fit the next one.
  FDataToRecFields.clear();
  // A read in progress continues at its current row, without a rewind. This also lets the reader
  // opened by BuildDataStruct serve the read that follows.
  if (FReaderDataSet && !FProviderEOF) return FReaderDataSet;
  SetProviderEOF(true);
  FReaderDataSetFreeOnEof = false;
  FProviderEOF = false;
  TDataSet* R = nullptr;
  bool FreeOnEof = false;
  if (OnProduceDataReader)
    OnProduceDataReader(this, R, FreeOnEof);
  else
    DefaultProduceDataReader(R, FreeOnEof);
  FReaderDataSet = R;
  // Ownership is recorded only with a real reader, even if the handler asked for freeing and
  // returned none.
  FReaderDataSetFreeOnEof = FreeOnEof && R;
  if (R) R->FreeNotification(this);
  // Without a reader the end is reported at once, so ReadData returns 0.
  if (!R) FProviderEOF = true;
  return R;
}

void TDataDriverEh::DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) {
  // The provider is lent as the reader, so reaching its end must not delete it.
  FreeOnEof = false;
  DataSet = FProviderDataSet;
  if (DataSet) {
    DataSet->Open();
    DataSet->First();
  }
}

// Adds up to Count records and returns how many; a negative Count reads to the end. With 3 rows,
// Count 10 adds 3, meets the end on the fourth try and returns 3. Count 3 also returns 3 but
// leaves ProviderEOF false; the next call finds the end and returns 0.
Integer TDataDriverEh::ReadData(TMemTableDataEh* MemTableData, Integer Count) {
  if (FProviderEOF || Count == 0) return 0;
  TRecordsListEh* RL = MemTableData->RecordsList();
  Integer Added = 0;
  while (Count < 0 || Added < Count) {
    TMemoryRecordEh* R = RL->NewRecord();
    bool Eof = false;
    try {
      if (OnReadRecord)
        OnReadRecord(this, MemTableData, R, Eof);
      else
        DefaultReadRecord(MemTableData, R, Eof);
    } catch (...) {
      // The record is not in the list yet, so nothing else would free it.
      delete R;
      throw;
    }
    if (Eof) {
      delete R;
      SetProviderEOF(true);
      break;
    }
    RL->FetchRecord(R);
    ++Added;
  }
  return Added;
}

void TDataDriverEh::DefaultReadRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* Rec, bool& ProviderEOF) {
  TDataSet* R = FReaderDataSet;
  // A missing or closed reader counts as the end, so reading stops without an error.
  ProviderEOF = !R || !R->Active() || R->Eof();
  if (ProviderEOF) return;
  for (Integer I = 0; I < MemTableData->DataStruct()->Count(); ++I) AssignFieldValue(MemTableData, Rec, I, dvvValueEh, R);
  R->Next();
}

void TDataDriverEh::AssignFieldValue(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec, Integer DataFieldIndex,
                                     TDataValueVersionEh Version, TDataSet* ReaderDataSet) {
  if (OnAssignFieldValue)
    OnAssignFieldValue(this, MemTableData, MemRec, DataFieldIndex, Version, ReaderDataSet);
  else
    DefaultAssignFieldValue(MemTableData, MemRec, DataFieldIndex, Version, ReaderDataSet);
}

void TDataDriverEh::DefaultAssignFieldValue(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec,
                                            Integer DataFieldIndex, TDataValueVersionEh Version,
                                            TDataSet* ReaderDataSet) {
  TMTDataStructEh* S = MemTableData->DataStruct();
  // The map is built on first use: each entry is the index of the first reader field with the same
  // name, ignoring case, or -1. A structure of ID, Note, Name over a reader of Name, ID gives 1,
  // -1, 0.
  if (Integer(FDataToRecFields.size()) != S->Count()) {
    FDataToRecFields.assign(size_t(S->Count()), -1);
    for (Integer I = 0; I < S->Count(); ++I)
      for (Integer J = 0; J < ReaderDataSet->Fields()->Count(); ++J)
        if (AnsiCompareText(ReaderDataSet->Fields()->Fields(J)->FieldName(), S->DataFields(I)->FieldName()) == 0) {
          FDataToRecFields[size_t(I)] = J;
          break;
        }
  }
  const Integer J = FDataToRecFields[size_t(DataFieldIndex)];
  // A structure field the reader lacks keeps what the record already holds.
  if (J < 0) return;
  const Variant V = MTConvertValueForField(S->DataFields(DataFieldIndex), ReaderDataSet->Fields()->Fields(J)->Value());
  if (Version == dvvValueEh)
    MemRec->Data()[size_t(DataFieldIndex)] = V;
  else
    MemRec->SetDataValue(DataFieldIndex, Version, V);
}

// ---- structure ------------------------------------------------------------------------------------------------------
void TDataDriverEh::BuildDataStruct(TMTDataStructEh* DataStruct) {
  if (OnBuildDataStruct) {
    OnBuildDataStruct(this, DataStruct);
  } else if (OnProduceDataReader) {
    // The reader stays current after this, so the next GetDataReader returns it and does not run
    // the event twice.
    if (TDataSet* R = GetDataReader()) {
      BuildStructFromFields(DataStruct, R->Fields());
      StructBuiltFromFields(DataStruct);
    }
  } else {
    DefaultBuildDataStruct(DataStruct);
  }
}

void TDataDriverEh::DefaultBuildDataStruct(TMTDataStructEh* DataStruct) {
  if (FReaderDataSet) {
    BuildStructFromFields(DataStruct, FReaderDataSet->Fields());
  } else if (FProviderDataSet) {
    const bool WasActive = FProviderDataSet->Active();
    // Opening is needed only when the provider has no field objects yet. The guard closes a
    // provider that was inactive, also when building the structure throws.
    if (FProviderDataSet->Fields()->Count() == 0) FProviderDataSet->Open();
    auto Close = ScopeGuard([&] {
      if (!WasActive) FProviderDataSet->Close();
    });
    BuildStructFromFields(DataStruct, FProviderDataSet->Fields());
  } else {
    return;
  }
  StructBuiltFromFields(DataStruct);
}

void TDataDriverEh::ConsumerClosed(TObject*) {
  // Closing ends the read as well, so the next GetDataReader produces a reader afresh.
  if (FProviderDataSet) FProviderDataSet->Close();
  SetProviderEOF(true);
}

void TDataDriverEh::RefreshReader() {
  if (!FProviderDataSet) return;
  FProviderDataSet->Refresh();
  FProviderDataSet->First();
}

// ---- applying -------------------------------------------------------------------------------------------------------
void TDataDriverEh::UpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec) {
  if (OnUpdateRecord) {
    OnUpdateRecord(this, MemTableData, MemRec);
    FLastUpdateResult = 1;
  } else {
    FLastUpdateResult = DefaultUpdateRecord(MemTableData, MemRec);
  }
}

// Returns the number of records whose update raised no error. With three changed records, where
// the second fails and the handler answers ueaCountinueSkip, the result is 2 and the second keeps
// its changes.
Integer TDataDriverEh::ApplyUpdates(TMemTableDataEh* MemTableData) {
  TRecordsListEh* RL = MemTableData->RecordsList();
  Integer Applied = 0;
  // The log may shrink while records merge: walk a copy.
  const std::vector<TMemoryRecordEh*> Delta = RL->DeltaList();
  // Runs on every exit, including a rethrown error, after the records already applied have been
  // merged.
  auto Cleanup = ScopeGuard([RL] { RL->CleanupChangedRecs(); });
  for (TMemoryRecordEh* R : Delta) {
    if (!R || R->UpdateStatus() == usUnmodified) continue;
    TUpdateErrorActionEh Action = ueaBreakRaiseEh;
    do {
      // Reset on each try, so a handler that leaves Action alone raises, even after an earlier
      // retry.
      Action = ueaBreakRaiseEh;
      try {
        UpdateRecord(MemTableData, R);
        ++Applied;
        Action = ueaCountinueEh;
      } catch (EDatabaseError& E) {
        if (OnUpdateError)
          OnUpdateError(this, MemTableData, R, Action);
        else
          DefaultUpdateError(MemTableData, R, Action);
        if (Action == ueaBreakRaiseEh) throw;
        R->SetUpdateError(new TUpdateErrorEh(E.Message()));
      }
    } while (Action == ueaRetryEh);
    // Stops without raising; this record and the later ones stay unmerged.
    if (Action == ueaBreakAbortEh) break;
    if (Action != ueaCountinueSkip) R->MergeChanges();
  }
  return Applied;
}

Integer TDataDriverEh::DefaultUpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec) {
  TDataSet* P = FProviderDataSet;
  // The result 0 means that the provider was not touched; 1 means that the change was written.
  if (!FResolveToDataSet || !P) return 0;
  if (!P->Active()) P->Open();
  TBookmark Kept = P->GetBookmark();
  // Puts the provider back on its row on every exit, if that row still exists.
  auto RestorePos = ScopeGuard([&] {
    if (!Kept.isEmpty() && P->BookmarkValid(Kept)) P->GotoBookmark(Kept);
  });
  String Keys = FKeyFields;
  // Without KeyFields, every stored field of a comparable type becomes part of the key, joined as
  // in "ID;Name".
  if (Keys.isEmpty()) {
    QStringList L;
    for (TField* F : P->Fields()->List())
      if (F->FieldKind() == fkData && IsKeyFieldType(F->DataType())) L << F->FieldName();
    Keys = L.join(u';');
  }
  TMTDataStructEh* S = MemTableData->DataStruct();
  const TUpdateStatus Status = MemRec->UpdateStatus();
  if (Status == usModified || Status == usDeleted) {
    // The key is taken from the oldest values, because the provider still holds the row under them
    // when the key itself was edited.
    const TIntArray Idx = S->FieldsIndex(Keys);
    const Variant KeyValues = MemRec->DataIndexValues(Idx, dvvOldestValue);
    const TBookmark Before = P->GetBookmark();
    // A record the provider no longer holds is an update error, not a success.
    if (!P->Locate(Keys, KeyValues, TLocateOptions())) DatabaseError(SRecordNotFound);
    // If Locate did not move, the row about to be deleted is the one to return to, so its bookmark
    // is dropped.
    if (Status == usDeleted && !Kept.isEmpty() && P->CompareBookmarks(Before, P->GetBookmark()) == 0) Kept.clear();
  }
  try {
    if (Status == usModified)
      P->Edit();
    else if (Status == usInserted)
      P->Append();
    else if (Status == usDeleted) {
      P->Delete();
      return 1;
    }
    for (Integer I = 0; I < S->Count(); ++I) {
      TField* F = P->FindField(S->DataFields(I)->FieldName());
      if (F && !F->ReadOnly() && F->FieldKind() == fkData) F->SetAsVariant(MemRec->Data()[size_t(I)]);
    }
    P->Post();
  } catch (EDatabaseError&) {
    // Leaves the edit state so the cursor can move again, then lets ApplyUpdates decide about the
    // error.
    if (P->State() == dsEdit || P->State() == dsInsert || P->State() == dsSetKey) P->Cancel();
    throw;
  }
  // Values the server set come back into the record.
  MemRec->EditForRefresh();
  for (Integer I = 0; I < S->Count(); ++I)
    if (TField* F = P->FindField(S->DataFields(I)->FieldName()))
      MemRec->Data()[size_t(I)] = MTConvertValueForField(S->DataFields(I), F->Value());
  MemRec->Post();
  return 1;
}

void TDataDriverEh::RefreshRecord(TMemoryRecordEh* MemRecord) {
  if (OnRefreshRecord)
    OnRefreshRecord(this, MemRecord->RecordsList()->MemTableData(), MemRecord);
  else
    DefaultRefreshRecord(MemRecord);
}

void TDataDriverEh::DefaultRefreshRecord(TMemoryRecordEh* MemRecord) {
  TDataSet* P = FProviderDataSet;
  if (!P) return;
  if (FKeyFields.isEmpty()) throw Exception("It is required to set DataDriver.KeyFields to refresh record values");
  if (!P->Active()) P->Open();
  TBookmark Kept = P->GetBookmark();
  auto RestorePos = ScopeGuard([&] {
    if (!Kept.isEmpty() && P->BookmarkValid(Kept)) P->GotoBookmark(Kept);
  });
  TMemTableDataEh* M = MemRecord->RecordsList()->MemTableData();
  const TIntArray Idx = M->DataStruct()->FieldsIndex(FKeyFields);
  // A modified record may carry a new key that the provider does not know yet, so its old key is
  // used.
  const Variant Keys =
      MemRecord->DataIndexValues(Idx, MemRecord->UpdateStatus() == usModified ? dvvOldValueEh : dvvValueEh);
  if (!P->Locate(FKeyFields, Keys, TLocateOptions())) throw Exception("Key is not found in ProviderDataSet");
  // The provider's fields may be ordered differently from those of the reader the map was built
  // for.
  FDataToRecFields.clear();
  MemRecord->EditForRefresh();
  // Closes the edit even if assigning a field throws.
  auto Post = ScopeGuard([MemRecord] { MemRecord->Post(); });
  for (Integer I = 0; I < M->DataStruct()->Count(); ++I) AssignFieldValue(M, MemRecord, I, dvvRefreshValue, P);
}

// ---- parameters ----------------------------------------------------------------------------------------------------
TParams* TDataDriverEh::ProviderParams() const {
  if (auto* T = dynamic_cast<TCustomMemTableEh*>(FProviderDataSet)) return T->Params();
  return nullptr;
}

void TDataDriverEh::SetReaderParamsFromCursor(TDataSet* DataSet) {
  TParams* Ps = ProviderParams();
  if (!Ps) return;
  DataSet->FieldDefs()->Update();
  for (Integer I = 0; I < Ps->Count(); ++I) {
    TParam* Prm = Ps->Items(I);
    // A bound parameter has a value set on purpose and is left alone. Those filled here are marked
    // unbound again, so the next call refreshes them from the new row.
    if (Prm->Bound()) continue;
    Prm->SetValue(DataSet->FieldByName(Prm->Name())->Value());
    Prm->SetBound(false);
  }
}

// Only compares and changes nothing: true means that at least one parameter differs from the field
// of the same name. Parameters without such a field are ignored.
bool TDataDriverEh::RefreshReaderParamsFromCursor(TDataSet* DataSet) {
  TParams* Ps = ProviderParams();
  if (!Ps) return false;
  for (Integer I = 0; I < Ps->Count(); ++I) {
    TField* F = DataSet->FindField(Ps->Items(I)->Name());
    if (F && !VarEqualsEh(Ps->Items(I)->Value(), F->Value())) return true;
  }
  return false;
}
