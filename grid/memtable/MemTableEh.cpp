// The memory table: record buffers, opening and closing, editing hooks and field values.
#include "grid/memtable/MemTableEh.h"

#include <algorithm>
#include <cmath>

#include "framework/db/DBConsts.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/memtable/DataDriverEh.h"

// Keeps a data set's rows in memory and serves them through the hooks of TDataSet. Record buffers
// live in FRecordCache and go out as one-based handles; a browsed buffer reads through to the
// stored record and its view node, and takes its own copy of the values at the first write.
// GetRecord moves FRecordPos over the rows of FRecordsView and may fetch more from the data
// driver, while posting, inserting and deleting change the record or the view and then set
// FRecordPos again. Such changes run between BeginRecordsViewUpdate and EndRecordsViewUpdate,
// which hold back Resync until the outermost pair closes. OpenCursor must settle the structure
// before the base class opens, because InternalOpen binds fields, filter, aggregates and sort
// order to it.
IMPLEMENT_CLASS(TMTRecBuf, TObject)
IMPLEMENT_CLASS(TCustomMemTableEh, TDataSet)
IMPLEMENT_CLASS(TMemTableEh, TCustomMemTableEh)
IMPLEMENT_CLASS(TMasterDataLinkEh, TMasterDataLink)
IMPLEMENT_CLASS(TRefObjectField, TField)

namespace {
// Object references travel as 64-bit integers.
Variant ObjectToVar(TObject* O) { return Variant(Int64(reinterpret_cast<intptr_t>(O))); }
// The variant carries a bare address and keeps no hold on the object, so the object has to outlive
// any record that refers to it.
TObject* VarToObject(const Variant& V) { return reinterpret_cast<TObject*>(intptr_t(V.AsInt64())); }

bool IsCalcOrLookup(TField* F) { return F->FieldKind() == fkCalculated || F->FieldKind() == fkLookup; }

// The node's lookup buffer to fill, made on first use: its view is told of a new one, and frees it at the next
// filter without looking at the nodes that have none.
TRecDataValues& NodeValues(TRecordsViewEh* View, TMemRecViewEh* Node) {
  if (!Node->HasLookupBuffer()) View->NoteLookupBuffer(Node);
  return Node->LookupBufferToSet();
}

// Fields whose values the records hold: data fields and internal-calculated ones (computed when a record is
// stored, and kept in it).
bool IsStoredInRecord(TField* F) { return F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc; }

// The last test relies on the order of the TFieldType values: whatever is declared after ftSingle
// is refused, so a type added at the end of the enumeration is refused too.
bool IsUnsupportedStructType(TFieldType T) {
  return T == ftCursor || T == ftArray || T == ftReference || T == ftDataSet || T == ftConnection || T == ftParams ||
         T == ftStream || T == ftObject || T > ftSingle;
}
}  // namespace

// ---- record buffer ---------------------------------------------------------------------------------------------
Variant TMTRecBuf::GetValue(TField* Field) const {
  // Field numbers are one-based and the record's items zero-based: field number 3 reads item 2. A
  // record with fewer items than that gives Null instead of reading past its end.
  if (UseMemRec && MemRec && IsStoredInRecord(Field) && Field->FieldNo() > 0) {
    const auto& D = std::as_const(*MemRec).Data();
    return size_t(Field->FieldNo() - 1) < D.size() ? D[size_t(Field->FieldNo() - 1)] : Null();
  }
  const Integer I = Field->Index();
  // The node's lookup buffer is indexed by the field's position in the data set, not by its field
  // number. When the node has no buffer, or a shorter one, the value comes from the buffer's own
  // Values below.
  if (UseMemRec && RecView && IsCalcOrLookup(Field) && I >= 0 && size_t(I) < RecView->LookupBuffer().size())
    return RecView->LookupBuffer()[size_t(I)];
  return I >= 0 && size_t(I) < Values.size() ? Values[size_t(I)] : Null();
}

// Two kinds of write meet here. A calculated or lookup value goes to the view node and leaves the
// buffer reading through to its record; a write to another field first detaches the buffer from
// the record, so the record stays as it was until the row is posted.
void TMTRecBuf::SetValue(TField* Field, const Variant& V) {
  const Integer I = Field->Index();
  if (I < 0) return;
  if (size_t(I) >= Values.size()) Values.resize(size_t(I) + 1, Null());
  if (IsCalcOrLookup(Field) && UseMemRec) {
    auto* Table = dynamic_cast<TCustomMemTableEh*>(Field->DataSet());
    // The table is needed to reach the records view, which has to be told when a node gets its
    // first lookup buffer.
    if (RecView && Table) {
      const Integer N = Table->Fields()->Count();
      TRecDataValues& Kept = NodeValues(Table->RecordsView(), RecView);
      if (Integer(Kept.size()) < N) Kept.resize(size_t(N), Null());
      Kept[size_t(I)] = V;
    }
    // The value is held here as well as in the node: once a later write detaches the buffer,
    // GetValue no longer looks at the node and reads Values.
    Values[size_t(I)] = V;
    return;
  }
  if (UseMemRec) {
    // Copy on first write: the buffer stops reading through to the record.
    if (MemRec && Field->DataSet())
      for (TField* F : Field->DataSet()->Fields()->List())
        if (IsStoredInRecord(F) && F->FieldNo() > 0 && size_t(F->Index()) < Values.size())
          Values[size_t(F->Index())] = GetValue(F);
    // Cleared after the loop, not before it: GetValue looks at the record only while this flag is
    // set, so an earlier reset would copy the buffer's own items onto themselves and lose the
    // row's values.
    UseMemRec = false;
  }
  Values[size_t(I)] = V;
}

// Gives the value from before the current edit. A record that holds old data is asked for that
// version; otherwise its present value is still the old one, because edits stay in the buffer
// until InternalPost.
Variant TMTRecBuf::GetOldValue(TField* Field) const {
  if (MemRec && IsStoredInRecord(Field) && Field->FieldNo() > 0) {
    if (!MemRec->OldData().empty()) return MemRec->GetDataValue(Field->FieldNo() - 1, dvvOldValueEh);
    if (UseMemRec) return GetValue(Field);
    // The buffer is already detached here and may hold new values, so the record is asked and not
    // the buffer.
    return MemRec->GetDataValue(Field->FieldNo() - 1, dvvValueEh);
  }
  const Integer I = Field->Index();
  return I >= 0 && size_t(I) < Values.size() ? Values[size_t(I)] : Null();
}

// Clears even when the length is unchanged, so a reused buffer never starts with the values of its
// previous row.
void TMTRecBuf::SetLength(Integer Len) {
  if (Integer(Values.size()) != Len) Values.resize(size_t(Len));
  Clear();
}

void TMTRecBuf::Clear() {
  for (Variant& V : Values) V = Null();
}

// Copies everything that describes the row but leaves InUse alone, since that flag belongs to the
// slot in the record cache. MemRec and RecView are copied as pointers, so both buffers then look
// at the same record and node.
void TMTRecBuf::AssignFrom(const TMTRecBuf& S) {
  BookmarkData = S.BookmarkData;
  BookmarkFlag = S.BookmarkFlag;
  RecordStatus = S.RecordStatus;
  RecordNumber = S.RecordNumber;
  NewTreeNodeExpanded = S.NewTreeNodeExpanded;
  NewTreeNodeHasChildren = S.NewTreeNodeHasChildren;
  RecView = S.RecView;
  MemRec = S.MemRec;
  Values = S.Values;
  UseMemRec = S.UseMemRec;
  NeedUpdateCalcFields = S.NeedUpdateCalcFields;
}

// ---- construction ----------------------------------------------------------------------------------------------
TCustomMemTableEh::TCustomMemTableEh(TComponent* AOwner) : TDataSet(AOwner) {
  FInternMemTableData = CreateMemTableData();
  FInternMemTableData->SetName(QStringLiteral("MemTableData"));
  FRecordsView = new TRecordsViewEh(nullptr);
  FRecordsView->SetMemTableData(FInternMemTableData);
  FMasterDataLink = new TMasterDataLinkEh(this);
  FMasterDataLink->OnMasterChange = [this](TObject* S) { MasterChanged(S); };
  FParams = new TParams(this);
  FTreeList = new TMemTableTreeListEh(this);
  FExtraFilters = new TMemTableFiltersEh(this, TMemTableFilterItemEh::StaticClass());
  // The view calls back into the table for parsing orders, comparing, sorting, filtering and
  // fetching. It passes an order as a plain TObject, and the casts below give null for anything
  // that is not a TMTOrderByList.
  FRecordsView->OnParseOrderByStr = [this](const String& S) { return ParseViewOrderByStr(S); };
  FRecordsView->OnCompareRecords = [this](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject* P) {
    return CompareRecordsByOrder(A, B, dynamic_cast<TMTOrderByList*>(P));
  };
  FRecordsView->OnSortRows = [this](std::vector<Integer>& Positions, TObject* P) {
    return SortViewRows(Positions, dynamic_cast<TMTOrderByList*>(P));
  };
  FRecordsView->OnCompareTreeNode = [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) {
    return CompareTreeNodesByOrder(A, B, dynamic_cast<TMTOrderByList*>(P));
  };
  FRecordsView->OnFilterRecord = [this](TMemoryRecordEh* R) { return RecordFilter(R); };
  FRecordsView->OnGetTextTermsFilter = [this] { return TextTermsFilter(); };
  FRecordsView->OnGetFiltersNothing = [this] { return FiltersNothing(); };
  FRecordsView->OnViewDataEvent = [this](TMemoryRecordEh* R, Integer I, TRecordsListNotification A) {
    ViewDataEvent(R, I, A);
  };
  FRecordsView->OnViewRecordMovedEvent = [this](TMemoryRecordEh* R, Integer O, Integer N) { ViewRecordMoved(R, O, N); };
  FRecordsView->OnFetchRecords = [this](Integer Count) { return FetchRoutine(Count); };
  // A changed structure needs new fields, so the table is closed and opened again. The driver is
  // detached meanwhile: with it in place OpenCursor would ask for a new reader and could rebuild
  // the very structure that has just changed. An empty structure leaves the table closed.
  FRecordsView->OnStructChanged = [this](TMemTableDataEh*) {
    if (Active() && FDataDriver && !FDestroying) {
      // The pointer is saved first, because it is needed to attach the same driver again after the
      // reopening.
      TDataDriverEh* D = FDataDriver;
      SetDataDriver(nullptr);
      Close();
      if (MemTableData()->DataStruct()->Count() > 0) Open();
      SetDataDriver(D);
    }
  };
  // Position -1 stands before the first row, so the next gmNext lands on row 0.
  FRecordPos = -1;
  FInstantReadCurRowNum = -1;
  FAutoInc = 1;
}

TCustomMemTableEh::~TCustomMemTableEh() {
  if (FActivationWnd) DeallocateHWnd(std::exchange(FActivationWnd, nullptr));
  // Set before Close, so that the structure callback above does not try to reopen a table that is
  // going away.
  FDestroying = true;
  Destroying();
  Close();
  FMasterValList.Clear();
  // With external memory data in use, this table's own store was not the one being served, so it
  // is just deleted below; the external records are left untouched.
  if (!FExternalMemData && FInternMemTableData) {
    FInternMemTableData->RecordsList()->Clear();
    FInternMemTableData->AutoIncrement()->Reset();
  }
  if (FDataDriver) {
    // The driver may live on after the table, so it must drop its pointer to this consumer.
    if (auto* C = dynamic_cast<IDataDriverConsumerEh*>(FDataDriver)) C->SetDriverConsumer(nullptr);
    FDataDriver = nullptr;
  }
  // The view goes before FInternMemTableData, because it was attached to that data in the
  // constructor and should not outlive it.
  delete FRecordsView;
  FRecordsView = nullptr;
  delete FMasterDataLink;
  delete FParams;  // a collection: its owner does not free it
  FParams = nullptr;
  delete FTreeList;
  delete FExtraFilters;
  FExtraFilters = nullptr;
  delete FInternMemTableData;
  FRecordCache.clear();
}

// The table's own IMemTableEh is tried first; any other interface is left to the base class.
HResult TCustomMemTableEh::QueryInterface(const TGUID& IID, void** Obj) {
  return GetInterfaceOf<IMemTableEh>(this, IID, Obj) ? S_OK : TDataSet::QueryInterface(IID, Obj);
}

TMemTableDataEh* TCustomMemTableEh::CreateMemTableData() { return new TMemTableDataEh(nullptr); }

// The new store is made and given to the view before the old one is deleted, so the view is not
// left pointing at freed data. While external data is in use the view stays on that, and just the
// internal store is exchanged.
void TCustomMemTableEh::ReplaceMemTableData() {
  TMemTableDataEh* Old = FInternMemTableData;
  FInternMemTableData = CreateMemTableData();
  FInternMemTableData->SetName(QStringLiteral("MemTableData"));
  if (!FExternalMemData) FRecordsView->SetMemTableData(FInternMemTableData);
  delete Old;
}

// Every access to records or structure should go through here. Using FInternMemTableData directly
// would miss the rows when the table shows external data.
TMemTableDataEh* TCustomMemTableEh::MemTableData() const {
  return FExternalMemData ? FExternalMemData->MemTableData() : FInternMemTableData;
}

// Handles are slot positions plus one, so handle 3 is slot 2 and 0 means no buffer. A handle
// outside the cache gives null, which callers have to expect unless they know the handle is valid.
TMTRecBuf* TCustomMemTableEh::RecBuf(TRecBuf Buffer) const {
  if (Buffer <= 0 || size_t(Buffer) > FRecordCache.size()) return nullptr;
  return FRecordCache[size_t(Buffer - 1)].get();
}

// ---- buffers ------------------------------------------------------------------------------------------------------
TRecBuf TCustomMemTableEh::AllocRecordBuffer() {
  // The first free slot is used again before the cache grows, and the handle returned is its index
  // plus one.
  size_t I = 0;
  while (I < FRecordCache.size() && FRecordCache[I]->InUse) ++I;
  // Each buffer is a separate heap object, so raw pointers such as FCalcBuffer stay valid when the
  // vector reallocates.
  if (I == FRecordCache.size()) FRecordCache.push_back(std::make_unique<TMTRecBuf>());
  TMTRecBuf* B = FRecordCache[I].get();
  B->InUse = true;
  // GetRecNo adds one to this number, so -2 reads as -1 for a buffer that was never filled,
  // whereas the -1 set by InitRecord reads as 0 for a new row.
  B->RecordNumber = -2;
  B->SetLength(Fields()->Count());
  return TRecBuf(I + 1);
}

void TCustomMemTableEh::FreeRecordBuffer(TRecBuf& Buffer) {
  TMTRecBuf* B = RecBuf(Buffer);
  if (B) {
    // Handles are positions in the cache, so no slot but the last can be removed without shifting
    // others. It goes when the cache has more than two buffers beyond BufferCount: with a count of
    // 10, a cache of 13 shrinks and one of 12 does not.
    if (size_t(Buffer) == FRecordCache.size() && BufferCount() < Integer(FRecordCache.size()) - 2) {
      FRecordCache.pop_back();
    } else {
      // A kept slot drops its pointers to record and node as well, since either may be deleted
      // before the slot is handed out again.
      B->InUse = false;
      B->RecordNumber = -1;
      B->Clear();
      B->RecView = nullptr;
      B->MemRec = nullptr;
      B->UseMemRec = false;
    }
  }
  // The caller's handle is zeroed, so using it again finds no buffer instead of another row's.
  Buffer = 0;
}

void TCustomMemTableEh::InitRecord(TRecBuf Buffer) {
  TDataSet::InitRecord(Buffer);
  TMTRecBuf* B = RecBuf(Buffer);
  // The marks are set after the base class call, so they hold whatever that call did to the
  // buffer. An empty bookmark and bfInserted tell InternalPost and GetCurrentRecBuf that no stored
  // row stands behind it.
  B->BookmarkData = TBookmarkDataEh();
  B->BookmarkFlag = bfInserted;
  B->RecordNumber = -1;
}

// Unlinks the buffer from record and node, so its fields read from Values, which are all Null
// after the clear.
void TCustomMemTableEh::InternalInitRecord(TRecBuf Buffer) {
  TMTRecBuf* B = RecBuf(Buffer);
  if (Integer(B->Values.size()) != Fields()->Count()) B->Values.resize(size_t(Fields()->Count()));
  B->Clear();
  B->RecView = nullptr;
  B->MemRec = nullptr;
  B->UseMemRec = false;
}

// Makes the buffer a window on a stored row. No field value is copied: with UseMemRec set,
// GetValue reads the record and the node directly, and what is left in Values stays hidden until
// SetValue fills the stored fields anew.
void TCustomMemTableEh::FillBufferFromRow(TMTRecBuf* B, Integer Row, TMemoryRecordEh* R, TMemRecViewEh* Node) {
  if (Integer(B->Values.size()) != Fields()->Count()) B->Values.resize(size_t(Fields()->Count()));
  B->RecordNumber = Row;
  B->BookmarkFlag = bfCurrent;
  B->MemRec = R;
  B->RecView = Node;
  B->BookmarkData.MemRec = R;
  B->BookmarkData.RecViewIndex = Row;
  // A row that is not in the view arrives with Row -1 and gets no list index either.
  B->BookmarkData.InSortedListIndex = Row >= 0 && R ? R->Index() : -1;
  B->UseMemRec = true;
  // With this off, CalculateFields may take the values kept in the node instead of computing them
  // again.
  B->NeedUpdateCalcFields = false;
}

// Moves FRecordPos as asked and fills the buffer on success. Row positions run from 0 to the count
// less one; -1 lies before the first row and the count itself after the last, so with 5 rows the
// end is position 5.
TGetResult TCustomMemTableEh::GetRecord(TRecBuf Buffer, TGetMode GetMode, bool DoCheck) {
  TGetResult Result = grOK;
  const Integer Count = FRecordsView->Count();
  switch (GetMode) {
    case gmCurrent:
      Result = FRecordPos < 0 || FRecordPos >= Count ? grError : grOK;
      break;
    case gmNext:
      // On the last loaded row the driver is asked for more: one record, or with FFetchAllOnOpen
      // the rest, for which -1 is passed. The count is read again afterwards because the fetch may
      // have added rows.
      if (FRecordPos >= FRecordsView->Count() - 1 && FDataDriver) {
        BeginRecordsViewUpdate();
        // The update bracket keeps a Resync caused by the fetch from moving the cursor in the
        // middle of this read. Passing false leaves a noted change pending for a later closing
        // call that does notify.
        auto End = ScopeGuard([this] { EndRecordsViewUpdate(false); });
        FetchRoutine(FFetchAllOnOpen ? -1 : 1);
      }
      if (FRecordPos < FRecordsView->Count() - 1) {
        ++FRecordPos;
        Result = grOK;
      } else {
        FRecordPos = FRecordsView->Count();
        Result = grEOF;
      }
      break;
    case gmPrior:
      if (FRecordPos > 0) {
        // The view may have shrunk since the position was set: position 9 with 5 rows left is
        // first pulled back to 5 and then steps to 4, the last row.
        if (FRecordPos > FRecordsView->Count()) FRecordPos = FRecordsView->Count();
        --FRecordPos;
        Result = grOK;
      } else {
        FRecordPos = -1;
        FInstantReadCurRowNum = 0;
        Result = grBOF;
      }
      break;
  }
  if (FRecordPos >= 0) FInstantReadCurRowNum = FRecordPos;
  if (Result == grOK) {
    TMemRecViewEh* Node = FRecordsView->RecordView(FRecordPos);
    FillBufferFromRow(RecBuf(Buffer), FRecordPos, Node->Rec, Node);
    // Runs after the buffer is linked to its row, because the calculation reads the record and the
    // node through the buffer.
    GetCalcFields(Buffer);
  } else if (Result == grError && DoCheck) {
    DatabaseError(SNoDataFound, this);
  }
  return Result;
}

// Chooses the buffer that field access works on in the present state, and returns false when there
// is no row to read. Field reads then give Null, and field writes that have passed their state
// checks do nothing.
bool TCustomMemTableEh::GetCurrentRecBuf(TMTRecBuf*& B, bool IgnoreInstantRead) {
  B = nullptr;
  // Instant reads can be nested, so the innermost buffer wins over the state. Callers that write
  // pass IgnoreInstantRead to reach the row being edited instead.
  if (!FInstantBuffers.empty() && !IgnoreInstantRead) {
    B = RecBuf(FInstantBuffers.back());
    return B != nullptr;
  }
  switch (State()) {
    case dsBrowse:
    case dsBlockRead:
      // An empty table still has an active buffer, but it holds no row, so none is given out.
      if (!IsEmpty()) B = RecBuf(ActiveBuffer());
      break;
    case dsEdit:
    case dsInsert:
    case dsNewValue:
      B = RecBuf(ActiveBuffer());
      break;
    case dsCalcFields:
      B = FCalcBuffer;
      break;
    case dsFilter:
      B = RecBuf(FFilterBuffer);
      break;
    case dsOldValue:
    case dsCurValue: {
      TMTRecBuf* A = RecBuf(ActiveBuffer());
      TMTRecBuf* T = RecBuf(TempBuffer());
      // The active row is linked afresh into the temporary buffer, which reads the stored record
      // and so hides edits still waiting in the active buffer. An inserted row has no stored
      // record and yields no buffer.
      if (A && T && A->BookmarkFlag == bfCurrent && A->MemRec) {
        const Integer Row = FRecordsView->IndexOfRec(A->MemRec);
        FillBufferFromRow(T, Row, A->MemRec, A->RecView);
        B = T;
      }
      break;
    }
    case dsInternalCalc:
      if (!FInstantBuffers.empty()) B = RecBuf(FInstantBuffers.back());
      break;
    default:
      break;
  }
  return B != nullptr;
}

// FCalcBuffer is a pointer while the base class works with handles, so the cache is searched for
// the slot that holds it.
TRecBuf TCustomMemTableEh::GetActiveRecBuf() {
  if (State() == dsCalcFields && FCalcBuffer) {
    for (size_t I = 0; I < FRecordCache.size(); ++I)
      if (FRecordCache[I].get() == FCalcBuffer) return TRecBuf(I + 1);
  }
  return TDataSet::GetActiveRecBuf();
}

bool TCustomMemTableEh::GetCurrentRecord(TRecBuf) { return false; }

// Closes one level of the bracket. The outermost call that notifies does the Resync noted
// meanwhile; with Notify false the note stays for a later call.
void TCustomMemTableEh::EndRecordsViewUpdate(bool Notify) {
  if (FRecordsViewUpdating > 0) --FRecordsViewUpdating;
  if (Notify && FRecordsViewUpdating == 0 && FRecordsViewUpdated) {
    // The note is cleared before Resync runs, and also when the state is edit or insert, where no
    // re-read takes place because it would replace the row being typed.
    FRecordsViewUpdated = false;
    if (Active() && State() != dsEdit && State() != dsInsert) Resync(TResyncMode());
  }
  // A change through the data set is done: its records, their indexes and the rows shown.
  if (FRecordsViewUpdating == 0)
    VerifyStructure("TCustomMemTableEh (the stored records and their view after a change)",
                    MemTableData()->RecordsList()->Count(), [this] {
                      MemTableData()->RecordsList()->CheckConsistency();
                      // A tree view's check does not know every visibility option of the tree's filter.
                      if (!FRecordsView->ViewAsTreeList()) FRecordsView->CheckConsistency();
                    });
}

void TCustomMemTableEh::Resync(TResyncMode Mode) {
  // While a change is under way the view may be half updated, so the request is just noted and
  // EndRecordsViewUpdate carries it out once.
  if (FRecordsViewUpdating > 0) {
    FRecordsViewUpdated = true;
    return;
  }
  TDataSet::Resync(Mode);
  // Reading the rows left the cursor on the last one read: it goes back to the current record, where a re-read
  // that follows at once (a deletion's, after the table's own) finds it.
  if (State() == dsBrowse && RecordCountInBuffers() > 0) {
    // The base class first has to forget where it believes the cursor is; otherwise
    // UpdateCursorPos could take the cursor as already placed and leave it.
    CursorPosChanged();
    UpdateCursorPos();
  }
}

// ---- opening and closing ----------------------------------------------------------------------------------------
void TCustomMemTableEh::OpenCursor(bool InfoQuery) {
  // An InfoQuery opening is after field definitions only, so it neither touches the driver nor
  // replaces records.
  if (!InfoQuery) {
    if (FDataDriver) {
      // Master values go to the reader's parameters when the detail selection is not made by this
      // table alone (mdsOnSelfEh). They have to be set before GetDataReader below.
      if (MasterSource() && FMasterDetailSide != mdsOnSelfEh && FMasterDataLink->Active() &&
          MasterSource()->DataSet()->State() != dsSetKey) {
        FDataDriver->SetReaderParamsFromCursor(MasterSource()->DataSet());
        if (FMasterDetailSide == mdsOnSelfAfterProviderEh) {
          FMasterValues = MasterKeyValues();
          Integer I;
          // The list holds the master keys already asked for, each one once; the search in front
          // keeps duplicates out.
          if (!FMasterValList.FindKeyValueIndex(FMasterValues, I)) FMasterValList.Add(FMasterValues);
        }
      }
      FDataSetReader = FDataDriver->GetDataReader();
      // Asks to be told when the reader is freed; Notification then clears the pointer.
      if (FDataSetReader) FDataSetReader->FreeNotification(this);
      TMemTableDataEh* M = MemTableData();
      // The structure has three possible sources, tried in this order: the one already present if
      // it is to persist, the data fields of the table, and last the driver. Each path also drops
      // the old records.
      if (FOptions.Contains(mtoPersistentStructEh) && M->DataStruct()->Count() > 0) {
        M->ResetRecords();
      } else if (!DefaultFieldsPersistentEmpty()) {
        M->DestroyTable();
        BuildStructFromFields(M->DataStruct(), Fields());
      } else {
        M->DestroyTable();
        FDataDriver->BuildDataStruct(M->DataStruct());
      }
    } else if (MemTableData()->IsEmpty()) {
      DatabaseError(QStringLiteral("MemTable doesn't have data."), this);
    }
    // Indexes refer to fields by name, so they are made after the structure is settled.
    CreateIndexesFromDefs();
  }
  // Raised before the base class call, so that code run during the opening finds the table active,
  // and lowered again if the opening fails.
  FActive = true;
  try {
    TDataSet::OpenCursor(InfoQuery);
  } catch (...) {
    FActive = false;
    throw;
  }
  if (!InfoQuery) {
    RefreshView();
  }
}

// True when no field holds stored data. A table with nothing but calculated, lookup or aggregate
// fields therefore still takes its structure from the driver.
bool TCustomMemTableEh::DefaultFieldsPersistentEmpty() const {
  for (TField* F : Fields()->List())
    if (F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc) return false;
  return true;
}

namespace {
// The aggregate fields of a data set in their order: item I of the view's aggregates computes field I.
std::vector<TAggregateField*> AggregateFieldsOf(TDataSet* D) {
  std::vector<TAggregateField*> Out;
  for (TField* F : D->AggFields()->List())
    if (auto* AF = dynamic_cast<TAggregateField*>(F)) Out.push_back(AF);
  return Out;
}

// One aggregate item per aggregate field, each taking its field's switch and expression and computed over the
// view at once; items left over by fields that went are switched off.
void ResetAggregateItems(TDataSet* D, TMTAggregatesEh* Items) {
  const std::vector<TAggregateField*> Fields = AggregateFieldsOf(D);
  while (Items->Count() < Integer(Fields.size())) Items->Add();
  for (Integer I = 0; I < Items->Count(); ++I) {
    TMTAggregateEh* Item = Items->Items(I);
    if (size_t(I) >= Fields.size()) {
      Item->SetActive(false);
      continue;
    }
    TAggregateField* AF = Fields[size_t(I)];
    // The item is switched off while its expression is exchanged and then takes the field's own
    // switch, so an active item never runs with a half-changed setup.
    Item->SetActive(false);
    Item->SetExpression(AF->Expression());
    Item->SetActive(AF->Active());
    if (Item->InUse()) AF->SetResultType(ftFloat);
  }
}
}  // namespace

// The order matters: definitions come from the structure, fields from the definitions, and the
// filter, aggregates and sort order need bound fields. An error on the way leaves the table
// closed, as OpenCursor resets FActive.
void TCustomMemTableEh::InternalOpen() {
  SetBookmarkSize(Integer(sizeof(TBookmarkDataEh)));
  // Marking the definitions as outdated makes Update read them again from the structure through
  // InternalInitFieldDefs.
  FieldDefs()->SetUpdated(false);
  FieldDefs()->Update();
  if (Fields()->Count() == 0) CreateFields();
  BindFields(true);
  if (Fields()->Count() == 0) DatabaseError(SNoFieldsDefined, this);
  FRecBufSize = -1;
  RebuildCalcFieldIndexes();
  InternalFirst();
  RecomputeDetailMode(false);
  if (Filtered() && !FilterTextIsBlank(Filter())) {
    FFilterExpr = std::make_unique<TDataSetExprParserEh>(MemTableData()->DataStruct(), dsptFilterEh, FilterOptions());
    FFilterExpr->ParseExpression(Filter());
  }
  FRecordsView->UpdateFields();
  ResetAggregateItems(this, FRecordsView->Aggregates());
  ApplySortOrderToView();
  // Internal-calculated fields are kept in the records themselves.
  bool HasInternalCalc = false;
  for (TField* F : Fields()->List())
    if (F->FieldKind() == fkInternalCalc) HasInternalCalc = true;
  // The hook sits on the record store, so that values are computed whenever a record is stored.
  // External data belongs to another table, whose hook must not be replaced.
  if (!FExternalMemData && HasInternalCalc)
    MemTableData()->SetOnFieldCalculation(
        [this](TMemoryRecordEh* R, TVariantArrayEh& V) { CalcRecordForStorage(R, V); });
}

// Computes the internal-calculated fields of one record. A temporary instant buffer is linked to
// the record and the state set to dsInternalCalc, so the handler reads the record but writes into
// the buffer; the results are then copied into Values and the record itself is not written here.
void TCustomMemTableEh::CalcRecordForStorage(TMemoryRecordEh* R, TVariantArrayEh& Values) {
  if (!FActive) return;
  InstantReadEnter(R, -1);
  auto Leave = ScopeGuard([this] { InstantReadLeave(); });
  TMTRecBuf* B = RecBuf(FInstantBuffers.back());
  B->NeedUpdateCalcFields = true;
  const TDataSetState Save = SetTempState(dsInternalCalc);
  // Guards run in reverse order, so the state is restored before the instant buffer is released.
  // The other way round, dsInternalCalc would for a moment have no buffer of its own.
  auto Restore = ScopeGuard([&] { RestoreState(Save); });
  FCalcBuffer = B;
  DoOnCalcFields();
  for (TField* F : Fields()->List())
    if (F->FieldKind() == fkInternalCalc && F->FieldNo() > 0 && size_t(F->FieldNo() - 1) < Values.size())
      Values[size_t(F->FieldNo() - 1)] = B->GetValue(F);
}

void TCustomMemTableEh::InternalInitFieldDefs() {
  FieldDefs()->BeginUpdate();
  auto End = ScopeGuard([this] { FieldDefs()->EndUpdate(); });
  FieldDefs()->Clear();
  TMTDataStructEh* S = MemTableData()->DataStruct();
  for (Integer I = 0; I < S->Count(); ++I) {
    TMTDataFieldEh* F = S->DataFields(I);
    TFieldType T = F->DataType();
    // An object-reference field (ftUnknown) gets a definition too, for a persistent TRefObjectField to bind to;
    // no default field is made for it.
    TFieldDef* D = FieldDefs()->AddFieldDef();
    D->SetName(F->FieldName());
    D->SetDataType(T);
    // A length is passed on just for the types that take one; a size left on another type, such as
    // an integer, is ignored.
    if (F->Size() > 0 && (T == ftString || T == ftWideString || T == ftFixedChar || T == ftFixedWideChar ||
                          T == ftBytes || T == ftVarBytes || T == ftGuid))
      D->SetSize(F->Size());
    if (T == ftBCD || T == ftFMTBcd) {
      // For decimal types the size is the number of places. A size of 0 counts as not given and
      // becomes 4.
      D->SetSize(F->Size() > 0 ? F->Size() : 4);
    }
    if (F->Required()) D->SetRequired(true);
    // The field number ties a field to its data item: item 0 gets number 1, and TMTRecBuf takes
    // the one off again when it reads.
    D->SetFieldNo(I + 1);
  }
}

void TCustomMemTableEh::CreateFields() {
  TDataSet::CreateFields();
  if (FDataDriver && !FDataDriver->KeyFields().isEmpty()) {
    // Marks the driver's key fields as part of the key. This happens when default fields are
    // created; fields set up beforehand keep their own flags.
    for (TField* F : GetFieldList(FDataDriver->KeyFields())) F->SetProviderFlags(F->ProviderFlags() + pfInKey);
  }
}

void TCustomMemTableEh::InternalClose() {
  FMasterValList.Clear();
  FActive = false;
  FFilterExpr.reset();
  FAutoInc = 1;
  // Recalculated after FActive has gone down and while the fields are still bound.
  FRecordsView->Aggregates()->Recalc();
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  // The reader is only let go of here, not freed; the driver is told next that its consumer has
  // closed.
  FDataSetReader = nullptr;
  if (FDataDriver) FDataDriver->ConsumerClosed(this);
  FRecordPos = -1;
  FInstantReadCurRowNum = -1;
  FStateInsert = false;
}

void TCustomMemTableEh::CloseCursor() {
  TDataSet::CloseCursor();
  // The hook captures this table, so it is taken off the store after closing. With external data
  // it was never set by this table and is left alone.
  if (!FExternalMemData && MemTableData()->OnFieldCalculation()) MemTableData()->SetOnFieldCalculation(nullptr);
}

void TCustomMemTableEh::InternalHandleException() { TDataSet::InternalHandleException(); }

void TCustomMemTableEh::InternalFirst() {
  FRecordPos = -1;
  FInstantReadCurRowNum = 0;
}

void TCustomMemTableEh::InternalLast() {
  // The remaining records have to be fetched first, or the last row would merely be the last one
  // loaded so far.
  if (FDataDriver) {
    BeginRecordsViewUpdate();
    auto End = ScopeGuard([this] { EndRecordsViewUpdate(false); });
    FetchRoutine(-1);
  }
  // One past the last row, so the next gmPrior steps onto it.
  FRecordPos = FRecordsView->Count();
  if (State() == dsEdit || State() == dsInsert || State() == dsSetKey)
    FInstantReadCurRowNum = FRecordsView->Count();
  else
    FInstantReadCurRowNum = FRecordsView->Count() - 1;
}

// Numbers the calculated and lookup fields in field order and gives the others -1: data,
// calculated, data, lookup becomes -1, 0, -1, 1.
void TCustomMemTableEh::RebuildCalcFieldIndexes() {
  FCalcFieldIndexes.assign(size_t(Fields()->Count()), -1);
  Integer N = 0;
  for (TField* F : Fields()->List())
    if (IsCalcOrLookup(F)) FCalcFieldIndexes[size_t(F->Index())] = N++;
}

void TCustomMemTableEh::CreateDataSet() {
  CheckInactive();
  // Existing fields take precedence: the definitions are rebuilt from them. Without fields the
  // definitions are used as they stand and merely checked for types a record cannot hold.
  if (Fields()->Count() > 0) {
    FieldDefs()->Clear();
    for (TField* F : Fields()->List()) {
      if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc) continue;
      if (IsUnsupportedStructType(F->DataType())) DatabaseErrorFmt(SUnknownFieldType, {F->FieldName()}, this);
      TFieldDef* D = FieldDefs()->AddFieldDef();
      D->SetName(F->FieldName());
      D->SetDataType(F->DataType());
      D->SetSize(F->Size());
      D->SetInternalCalcField(F->FieldKind() == fkInternalCalc);
      if (F->Required()) D->SetRequired(true);
      if (F->ReadOnly()) D->SetAttributes(D->Attributes() + faReadonly);
      if (auto* B = dynamic_cast<TBCDField*>(F)) D->SetPrecision(B->Precision());
      if (auto* B = dynamic_cast<TFMTBCDField*>(F)) D->SetPrecision(B->Precision());
      // One name is kept, so if several fields generate their value, the last one in field order
      // becomes the counter.
      if (F->AutoGenerateValue() == arAutoInc) FAutoIncrementFieldName = F->FieldName();
    }
  } else {
    for (Integer I = 0; I < FieldDefs()->Count(); ++I) {
      TFieldDef* D = FieldDefs()->Items(I);
      if (IsUnsupportedStructType(D->DataType())) DatabaseErrorFmt(SUnknownFieldType, {D->Name()}, this);
    }
  }
  TMemTableDataEh* M = MemTableData();
  // The old structure goes together with its records, so calling this on a filled table starts it
  // empty.
  M->DestroyTable();
  BuildStructFromFieldDefs(M->DataStruct(), FieldDefs());
  if (!FAutoIncrementFieldName.isEmpty())
    if (TMTDataFieldEh* F = M->DataStruct()->FindField(FAutoIncrementFieldName)) F->SetAutoIncrement(true);
  Open();
}

// Replaces whatever indexes the records list had. They are all described first and activated in a
// second pass, so none is built with its fields or uniqueness still unset.
void TCustomMemTableEh::CreateIndexesFromDefs() {
  TRecordsListEh* RL = MemTableData()->RecordsList();
  RL->Indexes()->Clear();
  for (Integer I = 0; I < IndexDefs()->Count(); ++I) {
    TIndexDef* D = IndexDefs()->Items(I);
    TMTIndexEh* X = RL->Indexes()->Add();
    X->SetFields(D->Fields());
    X->SetUnical(D->Options().Contains(ixUnique));
    X->SetPrimary(D->Options().Contains(ixPrimary));
  }
  for (Integer I = 0; I < RL->Indexes()->Count(); ++I) RL->Indexes()->Items(I)->SetActive(true);
}

void TCustomMemTableEh::CopyStructure(TDataSet* Source) {
  CheckInactive();
  DestroyFields();
  FieldDefs()->Clear();
  // A null source is allowed and leaves the table without fields and definitions.
  if (!Source) return;
  Source->FieldDefs()->Update();
  FieldDefs()->Assign(Source->FieldDefs());
  // Runs from the end, because deleting a definition takes it out of the collection and shifts the
  // later ones down; going upwards would skip the item after each deletion.
  for (Integer I = FieldDefs()->Count() - 1; I >= 0; --I)
    if (IsUnsupportedStructType(FieldDefs()->Items(I)->DataType())) delete FieldDefs()->Items(I);
}

void TCustomMemTableEh::EmptyTable() {
  if (!Active()) return;
  BeginRecordsViewUpdate();
  auto End = ScopeGuard([this] { EndRecordsViewUpdate(true); });
  CheckBrowseMode();
  // The buffers point into the records, so they are emptied before the records are deleted.
  ClearBuffers();
  MemTableData()->RecordsList()->Clear();
  MemTableData()->AutoIncrement()->Reset();
  FRecordPos = -1;
  FInstantReadCurRowNum = -1;
  // Makes the closing guard do a Resync even if the view reported no change, so that controls show
  // the empty table.
  FRecordsViewUpdated = true;
}

void TCustomMemTableEh::DestroyTable() {
  Close();
  MemTableData()->DestroyTable();
}

// Counts the rows of the view: records hidden by a filter, or not yet fetched from the driver, are
// not included.
Integer TCustomMemTableEh::GetRecordCount() const {
  CheckActive();
  return FRecordsView->Count();
}

// Row numbers start at 1. A row being inserted gives 0, and -1 means there is no current row.
Integer TCustomMemTableEh::GetRecNo() const {
  TMTRecBuf* B = nullptr;
  if (!const_cast<TCustomMemTableEh*>(this)->GetCurrentRecBuf(B)) return -1;
  return B->RecordNumber + 1;
}

void TCustomMemTableEh::SetRecNo(Integer Value) {
  CheckBrowseMode();
  // A number out of range is ignored without an error, though CheckBrowseMode has by then already
  // ended a pending edit.
  if (Value < 1 || Value > FRecordsView->Count()) return;
  DoBeforeScroll();
  FRecordPos = Value - 1;
  FInstantReadCurRowNum = FRecordPos;
  Resync(TResyncMode{rmCenter});
  DoAfterScroll();
}

void TCustomMemTableEh::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  DataEvent(deDataSetChange, 0);
}

void TCustomMemTableEh::DefChanged(TObject*) { FStoreDefs = true; }

bool TCustomMemTableEh::FindRecord(bool, bool) { DatabaseError(SFindRecordNotSupported, this); }

// ftUnknown is the type under which object references are stored, so it gets a class here instead
// of going to the base class.
TClass TCustomMemTableEh::GetFieldClass(TFieldType FieldType) const {
  if (FieldType == ftUnknown) return TRefObjectField::StaticClass();
  return TDataSet::GetFieldClass(FieldType);
}

void TCustomMemTableEh::SetParams(TParams* Value) { FParams->Assign(Value); }

bool TCustomMemTableEh::AggregatesActive() const { return FRecordsView->Aggregates()->Active(); }

void TCustomMemTableEh::SetAggregatesActive(bool Value) {
  if (AggregatesActive() == Value) return;
  FRecordsView->Aggregates()->SetActive(Value);
  if (Active()) ResetAggregateItems(this, FRecordsView->Aggregates());
  if (Active() && AggFields()->Count() > 0) {
    // The cursor is put on the current record first, so that Resync reads the rows around it and
    // not around the row read last.
    UpdateCursorPos();
    Resync(TResyncMode());
  }
}

// The field passed in is not looked at: all items are set up again, as items match fields by
// position.
void TCustomMemTableEh::ResetAggField(TField*) {
  if (!Active()) return;
  ResetAggregateItems(this, FRecordsView->Aggregates());
  DataEvent(deDataSetChange, 0);
}

TMemoryRecordEh* TCustomMemTableEh::Rec() {
  TMTRecBuf* B = nullptr;
  return GetCurrentRecBuf(B) ? B->MemRec : nullptr;
}

TMemRecViewEh* TCustomMemTableEh::RecView() {
  TMTRecBuf* B = nullptr;
  return GetCurrentRecBuf(B) ? B->RecView : nullptr;
}

const TUpdateErrorEh* TCustomMemTableEh::UpdateError() {
  TMemoryRecordEh* R = Rec();
  return R ? R->UpdateError() : nullptr;
}

// ---- editing ---------------------------------------------------------------------------------------------------
void TCustomMemTableEh::InternalInsert() {
  TMTRecBuf* A = RecBuf(ActiveBuffer());
  if (A->BookmarkFlag != bfEOF) {
    // An inserted row takes the place of the row that was current (its bookmark is in the buffer).
    TBookmarkDataEh D = A->BookmarkData;
    // The index stored in a bookmark can be outdated after rows have moved, so it is used only
    // once RefreshBookmarkHints has accepted the bookmark.
    if (D.MemRec && RefreshBookmarkHints(D) && D.RecViewIndex >= 0) FRecordPos = D.RecViewIndex;
    FInstantReadCurRowNum = std::max(FRecordPos, 0);
  }
  if (A->BookmarkFlag == bfEOF) {
    // An appended row has to come after all rows of the source, so appending is refused while the
    // driver still has records to deliver.
    if (FDataDriver && !FDataDriver->ProviderEOF()) {
      Resync(TResyncMode());
      throw Exception("Attempt to append a record before all records have been read from DataDriver.");
    }
    FInstantReadCurRowNum = FRecordsView->Count();
  }
}

// Makes CalculateFields compute again during the edit; otherwise it would keep showing the values
// stored in the view node.
void TCustomMemTableEh::InternalEdit() { RecBuf(ActiveBuffer())->NeedUpdateCalcFields = true; }

// Values are taken through GetValue, so this works for a detached buffer and for one still reading
// the record. Each is converted to the type of its column before it is stored.
void TCustomMemTableEh::CopyRecBufToRec(TMTRecBuf* Buffer, TMemoryRecordEh* R) {
  if (State() == dsFilter) DatabaseError(SNotEditing, this);
  for (TField* F : Fields()->List())
    if ((F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc) && F->FieldNo() > 0 &&
        size_t(F->FieldNo() - 1) < R->Data().size())
      R->Data()[size_t(F->FieldNo() - 1)] = MTConvertValueForField(
          MemTableData()->DataStruct()->DataFields(F->FieldNo() - 1), Buffer->GetValue(F));
}

void TCustomMemTableEh::InternalPost() {
  TDataSet::InternalPost();
  TMTRecBuf* B = RecBuf(ActiveBuffer());
  BeginRecordsViewUpdate();
  auto End = ScopeGuard([this] { EndRecordsViewUpdate(true); });
  if (State() == dsEdit) {
    TMemoryRecordEh* R = B->MemRec;
    if (!R) DatabaseError(SRecordNotFound, this);
    // The record has an edit state of its own, opened here and closed by Post. If copying or
    // posting fails, the record is put back and the error passed on, which leaves the table in
    // edit mode.
    R->Edit();
    try {
      CopyRecBufToRec(B, R);
      R->Post();
    } catch (...) {
      // The state is checked because Post may already have ended the record's edit before it
      // raised.
      if (R->EditState() == resEditEh) R->Cancel();
      throw;
    }
    // The new values may have moved the row in the sort order or, with a filter, out of the view,
    // so its position is looked up again.
    FRecordPos = FRecordsView->IndexOfRec(R);
    KeepCachedCalcValues(B, B->RecView);
    FlushPendingChanges(false);
  } else {
    // Any state other than dsEdit is taken as an insertion; a buffer marked bfEOF is appended and
    // the others go in at FRecordPos.
    InternalAddRecord(ActiveBuffer(), B->BookmarkFlag == bfEOF);
  }
}

void TCustomMemTableEh::InternalAddRecord(TRecBuf Buffer, bool Append) {
  TMTRecBuf* B = RecBuf(Buffer);
  TMemoryRecordEh* R = FRecordsView->NewRecord();
  Integer Pos = FRecordPos < 0 ? 0 : FRecordPos;
  bool Inserted = false;
  try {
    CopyRecBufToRec(B, R);
    if (Append || FRecordsView->Count() == 0) {
      FRecordsView->AddRecord(R);
    } else {
      FRecordsView->InsertRecord(Pos, R);
      Inserted = true;
    }
  } catch (...) {
    // Until the list has taken the record, this method owns it. Once it is attached the list owns
    // it, and deleting it here would free it twice.
    if (!R->Attached()) delete R;
    throw;
  }
  FRecordPos = FRecordsView->IndexOfRec(R);
  if (CalcFieldsSize() > 0 && FRecordPos >= 0) {
    TMemRecViewEh* N = FRecordsView->RecordView(FRecordPos);
    if (N && N->Rec == R) KeepCachedCalcValues(B, N);
  }
  // A new row that the filter hides has no position, so the cursor stays near the place it was
  // meant for: position 7 with 5 rows becomes 4, and an empty view gives -1.
  if (FRecordPos < 0) FRecordPos = std::min(Pos, FRecordsView->Count() - 1);
  if (Inserted) FlushPendingChanges(true);
}

void TCustomMemTableEh::InternalDelete() {
  BeginRecordsViewUpdate();
  auto End = ScopeGuard([this] { EndRecordsViewUpdate(true); });
  FRecordsView->DeleteRecord(FRecordPos);
  // After deleting the last row the cursor steps back: of 5 rows, position 4 is deleted, 4 are
  // left, and the cursor goes to 3. Deleting the sole row ends at -1.
  if (FRecordPos >= FRecordsView->Count()) --FRecordPos;
  FlushPendingChanges(true);
}

void TCustomMemTableEh::InternalCancel() {
  BeginRecordsViewUpdate();
  auto End = ScopeGuard([this] { EndRecordsViewUpdate(true); });
  TMTRecBuf* B = RecBuf(ActiveBuffer());
  if (State() == dsEdit && B) {
    if (B->MemRec && B->MemRec->EditState() == resEditEh) B->MemRec->Cancel();
    // The buffer reads through to the record again, which hides the edited values left in Values.
    // Without a record there is nothing to read through to.
    B->UseMemRec = B->MemRec != nullptr;
  }
}

void TCustomMemTableEh::DoOnNewRecord() {
  // Defaults are set first, then the master's key values and last the base class call, so a master
  // value replaces a default for the same field.
  for (TField* F : Fields()->List())
    if (!F->DefaultExpression().isEmpty() && F->CanModify()) F->SetAsString(F->DefaultExpression());
  if (FDetailMode && FMasterDataLink->Active() && !FDetailFields.isEmpty()) {
    const std::vector<TField*> D = GetFieldList(FDetailFields);
    const TList* M = FMasterDataLink->Fields();
    // Detail and master fields are paired by position; if one list is longer, its extra fields are
    // left alone.
    for (size_t I = 0; I < D.size() && Integer(I) < M->Count(); ++I)
      D[I]->SetAsVariant(static_cast<TField*>(M->Items(Integer(I)))->Value());
  }
  TDataSet::DoOnNewRecord();
}

void TCustomMemTableEh::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // A component that is being freed must not stay referenced. The driver and the external data go
  // through their setters, so that whatever depends on them is updated as well.
  if (AComponent == FDataDriver) SetDataDriver(nullptr);
  if (AComponent == FDataSetReader) FDataSetReader = nullptr;
  if (AComponent == FExternalMemData) SetExternalMemData(nullptr);
  FEventReceivers.erase(std::remove(FEventReceivers.begin(), FEventReceivers.end(), AComponent), FEventReceivers.end());
}

// ---- field values ----------------------------------------------------------------------------------------------
bool TCustomMemTableEh::GetFieldData(TField* Field, Variant& Value) {
  // Gives the value as seen in the present state and returns false for Null. Aggregates come from
  // the view and not from a row, and skip the OnGetFieldValue event.
  Value = Null();
  TMTRecBuf* B = nullptr;
  if (!GetCurrentRecBuf(B)) return false;
  if (Field->FieldKind() == fkAggregate) {
    Value = GetAggregateValue(Field);
  } else {
    Value = State() == dsOldValue ? B->GetOldValue(Field) : B->GetValue(Field);
    if (OnGetFieldValue) OnGetFieldValue(this, Field, Value);
  }
  if (Value.IsNull() || Value.IsEmpty()) {
    Value = Null();
    return false;
  }
  // Text longer than the field holds reads cut at its size.
  if ((Field->DataType() == ftString || Field->DataType() == ftFixedChar || Field->DataType() == ftWideString) &&
      Field->Size() > 0 && VarIsStr(Value)) {
    const String S = Value.AsString();
    // The cut affects just the value handed out; the record keeps the full text. With a size of 3,
    // "abcd" reads as "abc".
    if (S.size() > Field->Size()) Value = Variant(S.left(Field->Size()));
  }
  return true;
}

void TCustomMemTableEh::SetFieldData(TField* Field, const Variant& AValue) {
  const TDataSetState S = State();
  const bool WriteState = S == dsEdit || S == dsInsert || S == dsSetKey || S == dsCalcFields || S == dsFilter ||
                          S == dsNewValue || S == dsInternalCalc;
  // Calculated, lookup and internal-calculated fields are not stopped by this test, since it names
  // data and aggregate fields alone.
  if ((Field->FieldKind() == fkData || Field->FieldKind() == fkAggregate) && !WriteState)
    DatabaseError(SNotEditing, this);
  if ((Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) && Field->ReadOnly() && S != dsSetKey &&
      S != dsFilter && S != dsCalcFields && S != dsInternalCalc)
    DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()}, this);
  TMTRecBuf* B = nullptr;
  // Instant reads are ignored so that the write reaches the row being edited. In dsInternalCalc
  // the instant buffer is the very one to fill.
  if (!GetCurrentRecBuf(B, S != dsInternalCalc)) return;
  Variant V = AValue;
  Field->Validate(V);
  CheckFieldDataVarValue(Field, V);
  // The handler gets the value after validation and rounding and may replace it; what it leaves in
  // V is stored without another check.
  if (OnSetFieldValue) OnSetFieldValue(this, Field, V);
  B->SetValue(Field, V);
  // States that merely compute or prepare values raise no change event, because the user's row has
  // not changed.
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, NativeInt(Field));
}

// Fits a decimal value to the field's precision and scale, by rounding it or raising an overflow.
// Null and other field types pass unchanged.
void TCustomMemTableEh::CheckFieldDataVarValue(TField* Field, Variant& V) {
  if (V.IsNull() || V.IsEmpty()) return;
  if (Field->DataType() == ftBCD) {
    auto* F = dynamic_cast<TBCDField*>(Field);
    const Integer P = F ? F->Precision() : 0;
    const Integer Sc = Field->Size();
    if (P > 0) {
      // A value needs at most P - S integer digits: 10^(P-S) itself does not fit.
      const long double Limit = std::pow(10.0L, P - Sc);
      const long double X = std::fabs((long double)V.AsDouble());
      if (X >= Limit) throw EBcdOverflowException(QStringLiteral("BCD overflow"));
    }
    if (Sc < 4) {
      // Currency holds the value as an integer with four implied places, so rounding is done on
      // integers. A scale of 4 needs no rounding.
      const Currency C = V.AsCurrency();
      const Int64 Unit = Int64(std::llround(std::pow(10.0, 4 - Sc)));
      Int64 Q = C.Val / Unit;
      const Int64 R = C.Val % Unit;
      const Int64 Half = Unit / 2;
      // A tie goes to the even neighbour. At scale 2 the unit is 100: 1.2350 is 12350, quotient
      // 123 and rest 50, and as 123 is odd it becomes 1.24; 1.2250 has the even quotient 122 and
      // becomes 1.22. The rest has the sign of the value, so negative values round alike.
      if (std::llabs(R) > Half || (std::llabs(R) == Half && (Q % 2) != 0)) Q += R > 0 ? 1 : -1;
      Currency Out;
      Out.Val = Q * Unit;
      V = Variant(Out);
    }
  } else if (Field->DataType() == ftFMTBcd) {
    auto* F = dynamic_cast<TFMTBCDField*>(Field);
    const Integer P = F ? F->Precision() : 0;
    const TBcd In = VarToBcd(V);
    if (P > 0 && !IsBcdZero(In)) {
      // Exact decimal digits, not a double: P - S integer digits at most, also after rounding to S places.
      TBcd Out;
      // With precision 5 and scale 2, three integer digits are allowed. 1234.5 has precision 5 and
      // scale 1, so four integer digits, and overflows before any rounding.
      if (P - Field->Size() < Integer(BcdPrecision(In)) - Integer(BcdScale(In)) || !NormalizeBcd(In, Out, P, Field->Size()))
        throw EBcdOverflowException(QStringLiteral("BCD overflow"));
      V = VarFMTBcdCreate(Out);
    }
  }
}

// Unlike GetFieldData this neither cuts long text nor serves old values or aggregates; it gives
// what the current buffer holds, after the event.
bool TCustomMemTableEh::GetFieldValue(TField* Field, Variant& Value) {
  Value = Null();
  TMTRecBuf* B = nullptr;
  if (!GetCurrentRecBuf(B)) return false;
  Value = B->GetValue(Field);
  if (OnGetFieldValue) OnGetFieldValue(this, Field, Value);
  return !(Value.IsNull() || Value.IsEmpty());
}

String TCustomMemTableEh::GetFieldDisplayText(TField* Field) {
  const TFieldType T = Field->DataType();
  const bool Text = T == ftString || T == ftMemo || T == ftFmtMemo || T == ftFixedChar || T == ftWideString ||
                    T == ftFixedWideChar || T == ftWideMemo;
  // A field with its own text handler, or one that is not text, formats itself. Other text is read
  // directly, so memos and long strings come whole.
  if (Field->OnGetText || !Text) return Field->DisplayText();
  Variant V;
  GetFieldValue(Field, V);
  return V.IsNull() || V.IsEmpty() ? String() : VarToStr(V);
}

bool TCustomMemTableEh::GetFieldDataAsObject(TField* Field, TObject*& Value) {
  Value = nullptr;
  Variant V;
  if (!GetFieldValue(Field, V)) return false;
  Value = VarToObject(V);
  return true;
}

// Works like SetFieldData but without validation or a read-only check. A null object is stored as
// Null, not as address zero, so reading it back reports no value.
void TCustomMemTableEh::SetFieldDataAsObject(TField* Field, TObject* Value) {
  const TDataSetState S = State();
  if (!(S == dsEdit || S == dsInsert || S == dsSetKey || S == dsCalcFields || S == dsFilter || S == dsNewValue ||
        S == dsInternalCalc))
    DatabaseError(SNotEditing, this);
  TMTRecBuf* B = nullptr;
  if (!GetCurrentRecBuf(B, true)) return;
  Variant V = Value ? ObjectToVar(Value) : Null();
  if (OnSetFieldValue) OnSetFieldValue(this, Field, V);
  B->SetValue(Field, V);
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, NativeInt(Field));
}

Variant TCustomMemTableEh::GetAggregateValue(TField* Field) {
  if (!Active() || !AggregatesActive()) return Null();
  const std::vector<TAggregateField*> Fields = AggregateFieldsOf(this);
  const auto It = std::find(Fields.begin(), Fields.end(), Field);
  if (It == Fields.end()) return Null();
  TMTAggregatesEh* Items = FRecordsView->Aggregates();
  const Integer I = Integer(It - Fields.begin());
  // A field whose switch or expression changed since the items were made is taken as it is now.
  if (I >= Items->Count() || Items->Items(I)->Active() != (*It)->Active() ||
      Items->Items(I)->Expression() != (*It)->Expression())
    ResetAggregateItems(this, Items);
  // The index is tested again, since setting up the items may have changed their number.
  return I < Items->Count() ? Items->Items(I)->Value() : Null();
}

TStream* TCustomMemTableEh::CreateBlobStream(TField* Field, TBlobStreamMode Mode) {
  // Reading a blob needs no special state; writing is limited to edit and insert and refused for
  // read-only fields.
  if (Mode != bmRead) {
    if (Field->ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()}, this);
    if (State() != dsEdit && State() != dsInsert) DatabaseError(SNotEditing, this);
  }
  return TDataSet::CreateBlobStream(Field, Mode);
}

// ---- calculated and lookup fields --------------------------------------------------------------------------------
namespace {
// Whether the field offers ICachedCalcFieldEh; Answer takes its answer.
bool OffersCachedCalc(TField* F, bool& Answer) {
  // Two answers come back: the result says whether the interface is offered, and Answer whether
  // the field wants its value cached. Answer is left unchanged when the result is false.
  TInterfacePtr<ICachedCalcFieldEh> C;
  if (!Supports(F, C)) return false;
  Answer = C->CalcFieldCached();
  return true;
}
}  // namespace

void TCustomMemTableEh::ClearCalcFields(TRecBuf Buffer) {
  if (CalcFieldsSize() == 0) return;
  TMTRecBuf* B = RecBuf(Buffer);
  bool Answer = false;
  // A field that offers the interface is skipped whatever its answer, so clearing its value is
  // left to the field.
  for (TField* F : Fields()->List())
    if (IsCalcOrLookup(F) && !OffersCachedCalc(F, Answer)) B->SetValue(F, Null());
}

// Carries the cached calculated values over to the node of a row just stored. All other calculated
// values are dropped, as the new data may have made them wrong.
void TCustomMemTableEh::KeepCachedCalcValues(TMTRecBuf* B, TMemRecViewEh* Node) {
  if (!Node) return;
  std::vector<std::pair<size_t, Variant>> Keep;
  bool Answer = false;
  for (TField* F : Fields()->List())
    if (IsCalcOrLookup(F) && OffersCachedCalc(F, Answer) && Answer && size_t(F->Index()) < B->Values.size())
      Keep.emplace_back(size_t(F->Index()), B->Values[size_t(F->Index())]);
  Node->ClearLookupBuffer();
  if (Keep.empty()) return;
  TRecDataValues& Kept = NodeValues(FRecordsView, Node);
  // Given its full length because items are found by field index; the gaps hold Null.
  Kept.assign(size_t(Fields()->Count()), Null());
  for (auto& [I, V] : Keep) Kept[I] = V;
  // The buffer has its full size but holds just the cached fields. The partial mark keeps
  // CalculateFields from taking it as complete and skipping the rest.
  Node->SetLookupBufferPartial(true);
}

// Fills the calculated and lookup fields of one buffer, or returns at once if the row's node
// already holds a complete set and no edit asked for new values.
void TCustomMemTableEh::CalculateFields(TRecBuf Buffer) {
  TMTRecBuf* B = RecBuf(Buffer);
  // Set before the early return too, since GetCurrentRecBuf gives out this pointer in
  // dsCalcFields.
  FCalcBuffer = B;
  // A browsed row keeps its calculated values in its view node until the row is edited.
  if (B->UseMemRec && B->MemRec && !B->NeedUpdateCalcFields && B->RecView && !B->RecView->LookupBufferPartial() &&
      Integer(B->RecView->LookupBuffer().size()) == Fields()->Count())
    return;
  if (B->RecView && B->UseMemRec) {
    // Cached calculated fields keep their values; the others are computed again.
    TRecDataValues& Kept = NodeValues(FRecordsView, B->RecView);
    // The old values are moved out so that the buffer can start at the right size; those of fields
    // offering the interface go back in, and ClearCalcFields below does not touch them.
    TRecDataValues Old = std::move(Kept);
    Kept.assign(size_t(Fields()->Count()), Null());
    B->RecView->SetLookupBufferPartial(false);
    bool Answer = false;
    for (TField* F : Fields()->List())
      if (IsCalcOrLookup(F) && size_t(F->Index()) < Old.size() && OffersCachedCalc(F, Answer))
        B->RecView->LookupBufferToSet()[size_t(F->Index())] = Old[size_t(F->Index())];
  }
  ClearCalcFields(Buffer);
  // Lookups are filled before the calculation event, so its handler can use their results.
  for (TField* F : Fields()->List())
    if (F->FieldKind() == fkLookup) B->SetValue(F, CalcLookupValue(F));
  DoOnCalcFields();
  B->NeedUpdateCalcFields = false;
}

Variant TCustomMemTableEh::CalcLookupValue(TField* Field) {
  TDataSet* L = Field->LookupDataSet();
  // Without an open lookup data set or key fields there is nothing to search, and the field shows
  // Null instead of raising an error.
  if (!L || !L->Active() || Field->KeyFields().isEmpty()) return Null();
  return L->Lookup(Field->LookupKeyFields(), FieldValues(Field->KeyFields()), Field->LookupResultField());
}

// ---- reference field ------------------------------------------------------------------------------------------------
TRefObjectField::TRefObjectField(TComponent* AOwner) : TField(AOwner) { SetFieldType(ftUnknown); }

// Works just within a memory table and raises in any other data set. A Null field gives a null
// pointer.
TObject* TRefObjectField::Value() const {
  auto* T = dynamic_cast<TCustomMemTableEh*>(DataSet());
  if (!T) DatabaseError(QStringLiteral("SDataSetMissing"));
  TObject* O = nullptr;
  T->GetFieldDataAsObject(const_cast<TRefObjectField*>(this), O);
  return O;
}

void TRefObjectField::SetValue(TObject* AValue) {
  auto* T = dynamic_cast<TCustomMemTableEh*>(DataSet());
  if (!T) DatabaseError(QStringLiteral("SDataSetMissing"));
  T->SetFieldDataAsObject(this, AValue);
}

PUBLISHED_BEGIN(TMemTableEh)
  PublishDataSetProperties(P);
  P.Property("AggregatesActive", &TMemTableEh::AggregatesActive, &TMemTableEh::SetAggregatesActive).Default(false);
  P.Property("CachedUpdates", &TMemTableEh::CachedUpdates, &TMemTableEh::SetCachedUpdates).Default(false);
  P.Property("DataDriver", &TMemTableEh::DataDriver, &TMemTableEh::SetDataDriver);
  P.Property("DetailFields", &TMemTableEh::DetailFields, &TMemTableEh::SetDetailFields);
  P.Property("ExternalMemData", &TMemTableEh::ExternalMemData, &TMemTableEh::SetExternalMemData);
  P.Property("FetchAllOnOpen", &TMemTableEh::FetchAllOnOpen, &TMemTableEh::SetFetchAllOnOpen).Default(false);
  P.Property("MasterDetailSide", &TMemTableEh::MasterDetailSide, &TMemTableEh::SetMasterDetailSide).Default(mdsOnSelfEh);
  P.Property("MasterFields", &TMemTableEh::MasterFields, &TMemTableEh::SetMasterFields);
  P.Property("MasterSource", &TMemTableEh::MasterSource, &TMemTableEh::SetMasterSource);
  P.Property("Options", &TMemTableEh::Options, &TMemTableEh::SetOptions).Default(TMemTableOptionsEh());
  P.Property("ReadOnly", &TMemTableEh::ReadOnly, &TMemTableEh::SetReadOnly).Default(false);
  P.Property("SortOrder", &TMemTableEh::SortOrder, &TMemTableEh::SetSortOrder);
  P.Property("StoreDefs", &TMemTableEh::StoreDefs, &TMemTableEh::SetStoreDefs).Default(false);
  P.Property("TreeList", &TMemTableEh::TreeList, &TMemTableEh::SetTreeList);
  // Published last, so that properties applied in this order have the driver, master link and
  // options in place before the table is activated.
  PublishDataSetActive(P);
PUBLISHED_END

// ---- structure helpers -------------------------------------------------------------------------------------------
void BuildStructFromFieldDefs(TMTDataStructEh* S, TFieldDefs* Defs) {
  // Columns follow the order of the definitions. InternalInitFieldDefs later numbers them from 1
  // in that same order, which is how fields find their data.
  for (Integer I = 0; I < Defs->Count(); ++I) {
    TFieldDef* D = Defs->Items(I);
    TMTDataFieldEh* F = S->BuildDataFieldForDef(D->Name(), D->DataType(), D->Size(), D->Precision());
    F->SetRequired(D->Required());
    F->SetCalculated(D->InternalCalcField());
  }
}

void BuildStructFromFields(TMTDataStructEh* S, TFields* Fields) {
  for (TField* F : Fields->List()) {
    // Fields without stored data get no column, so column positions and field indexes can differ:
    // data, calculated, data makes two columns, and the third field has number 2.
    if (F->FieldKind() != fkData && F->FieldKind() != fkInternalCalc) continue;
    TFieldType T = F->DataType();
    Integer P = 0;
    if (auto* B = dynamic_cast<TBCDField*>(F)) P = B->Precision();
    TMTDataFieldEh* D = S->BuildDataFieldForDef(F->FieldName(), T, F->Size(), P);
    D->SetRequired(F->Required());
    D->SetCalculated(F->FieldKind() == fkInternalCalc);
  }
}

namespace {
// Forms that hold an in-memory table read it back by class name.
const bool Registered = [] {
  // Runs while static objects are initialised; the constant exists to have the call made before
  // any form is read.
  RegisterClasses({TMemTableEh::StaticClass()});
  return true;
}();
}  // namespace
