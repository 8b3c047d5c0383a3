// The memory table for data grids: instant reading of any row, the row events to receivers, field value
// lists and aggregates over a range of rows.
#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"

// Gives grids random access to the rows of a memory table and tells them when those rows change.
// InstantReadEnter pushes a record buffer filled with one row and InstantReadLeave pops it, so
// reads can nest and must be paired. View changes arrive in ViewDataEvent, go out with row numbers
// through NotifyEventReceivers, and are followed by a resync of the buffers; events held back
// while controls are disabled are delivered later by DataEvent. An insert in progress is tracked
// in FStateInsert and FStateInsertRowNum, which shift the row numbers receivers see. The rest
// computes range aggregates, keeps lists of distinct field values and reads stored values in view
// order.
IMPLEMENT_CLASS(TMemTableDataFieldValueListEh, TInterfacedObject)

// ---- instant reading -------------------------------------------------------------------------------------------------
void TCustomMemTableEh::InstantReadEnter(Integer RowNum) {
  const TRecBuf H = AllocRecordBuffer();
  FInstantBuffers.push_back(H);
  TMTRecBuf* B = RecBuf(H);
  const TDataSetState S = State();
  TMTRecBuf* A = RecBuf(ActiveBuffer());
  // The view still holds the stored values of a row being edited, so the unsaved ones must come
  // from the active buffer.
  if ((S == dsEdit || S == dsInsert) && RowNum == FInstantReadCurRowNum && A) {
    B->AssignFrom(*A);
    B->InUse = true;
    // A new record has no stored row yet, so every link to one is cleared. InstantReadViewRow
    // turns the -1 back into FStateInsertRowNum.
    if (S == dsInsert) {
      B->RecordNumber = -1;
      B->RecView = nullptr;
      B->MemRec = nullptr;
      B->BookmarkData.MemRec = nullptr;
      B->BookmarkData.RecViewIndex = -1;
    }
    return;
  }
  Integer Row = RowNum;
  // The pending row exists for the grid but not in the view, so rows below it are one too high:
  // with the insert at row 2, grid row 3 is view row 2.
  if (S == dsInsert && FStateInsert && Row > FStateInsertRowNum) --Row;
  if (Row >= 0 && Row < FRecordsView->Count()) {
    TMemRecViewEh* N = FRecordsView->RecordView(Row);
    FillBufferFromRow(B, Row, N->Rec, N);
    // The buffer reports the grid's number, not the view index used to fill it. It is set before
    // GetCalcFields so that InstantReadViewRow, if called during the calculation, already answers
    // with it.
    B->RecordNumber = RowNum;
    GetCalcFields(H);
  } else {
    InternalInitRecord(H);
    B->RecordNumber = -1;
  }
}

// For a caller that already holds the view node: RowNum is taken as given, with no range check, no
// shift for a pending insert and no copy of unsaved edits.
void TCustomMemTableEh::InstantReadEnter(TMemRecViewEh* Node, Integer RowNum) {
  const TRecBuf H = AllocRecordBuffer();
  FInstantBuffers.push_back(H);
  FillBufferFromRow(RecBuf(H), RowNum, Node->Rec, Node);
  GetCalcFields(H);
}

// Reads a record without a view node, so nothing here requires the view to show it.
void TCustomMemTableEh::InstantReadEnter(TMemoryRecordEh* MemRec, Integer RowNum) {
  const TRecBuf H = AllocRecordBuffer();
  FInstantBuffers.push_back(H);
  TMTRecBuf* B = RecBuf(H);
  FillBufferFromRow(B, RowNum, MemRec, nullptr);
  B->NeedUpdateCalcFields = true;
  // In dsInternalCalc a calculation is already under way and no other is started from here;
  // NeedUpdateCalcFields then remains set on the buffer.
  if (State() != dsInternalCalc) GetCalcFields(H);
}

// Ends the most recent InstantReadEnter, last in, first out. The buffer leaves the stack before it
// is freed, so the stack never holds a released one.
void TCustomMemTableEh::InstantReadLeave() {
  if (FInstantBuffers.empty()) throw Exception("TCustomMemTableEh not in instant read mode.");
  TRecBuf H = FInstantBuffers.back();
  FInstantBuffers.pop_back();
  FreeRecordBuffer(H);
}

// The row is refreshed only while browsing a non-empty table with no view update running.
// Otherwise the last known row is returned, which is how it stays on the edited row during an
// edit, and it is -1 after RefreshView has reset it.
Integer TCustomMemTableEh::GetInstantReadCurRow() {
  if (Active() && State() == dsBrowse && !IsEmpty() && FRecordsViewUpdating == 0) {
    UpdateCursorPos();
    if (TMTRecBuf* B = RecBuf(ActiveBuffer()); B && B->RecordNumber >= 0) FInstantReadCurRowNum = B->RecordNumber;
  }
  return FInstantReadCurRowNum;
}

// The index kept in a bookmark may be out of date, so it is brought up to date before use. An
// empty bookmark, or one whose record can't be found, gives -1.
Integer TCustomMemTableEh::InstantReadIndexOfBookmark(const TBookmark& Bookmark) {
  if (Bookmark.isEmpty()) return -1;
  TBookmarkDataEh D = ReadBookmark(Bookmark);
  if (!RefreshBookmarkHints(D)) return -1;
  return D.RecViewIndex;
}

// A record being inserted is not in the view yet but takes up a grid row: 10 view records give 11
// rows during an insert.
Integer TCustomMemTableEh::InstantReadRowCount() {
  if (FRecordsViewUpdating == 0 && Active() && State() == dsBrowse) UpdateCursorPos();
  return FRecordsView->Count() + (State() == dsInsert ? 1 : 0);
}

// The row of the innermost instant read, or the current row when none is open. During an insert a
// negative number stands for the new record and becomes its grid row.
Integer TCustomMemTableEh::InstantReadViewRow() {
  if (FInstantBuffers.empty()) return GetInstantReadCurRow();
  const Integer Row = RecBuf(FInstantBuffers.back())->RecordNumber;
  if (State() == dsInsert && FStateInsert) {
    if (Row < 0) return FStateInsertRowNum;
  }
  return Row;
}

// ---- receivers and view events ------------------------------------------------------------------------------------
void TCustomMemTableEh::AddEventReceiver(TComponent* Receiver) {
  if (std::find(FEventReceivers.begin(), FEventReceivers.end(), Receiver) != FEventReceivers.end()) return;
  FEventReceivers.push_back(Receiver);
  Receiver->FreeNotification(this);
}

void TCustomMemTableEh::RemoveEventReceiver(TComponent* Receiver) {
  FEventReceivers.erase(std::remove(FEventReceivers.begin(), FEventReceivers.end(), Receiver), FEventReceivers.end());
}

// RowNum and OldRowNum are grid rows; -1 means that no single row is meant.
void TCustomMemTableEh::NotifyEventReceivers(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) {
  if (!Active() && !FActive) return;
  if (ControlsDisabled()) {
    // Controls disabled: one change is kept as it is, more become one "everything changed".
    if (FInactiveEventCount == 0) {
      FInactiveEventRowNum = RowNum;
      FInactiveEvent = Event;
      FInactiveEventOldRowNum = OldRowNum;
      FInactiveEventCount = 1;
    } else {
      FInactiveEventRowNum = -1;
      FInactiveEvent = mtViewDataChangedEh;
      FInactiveEventOldRowNum = -1;
      FInactiveEventCount = 2;
    }
    return;
  }
  FInactiveEventCount = 0;
  // Receivers are called from a copy of the list, because one may add or remove receivers while
  // handling the event, which would invalidate the iteration.
  const std::vector<TComponent*> Receivers = FEventReceivers;
  for (TComponent* C : Receivers) {
    TInterfacePtr<IMTEventReceiverEh> R;
    if (Supports(C, R)) R->ReceiveViewEvent(RowNum, Event, OldRowNum);
  }
  // A row inserted at or above the pending insert pushes it down: with the insert at 4, a row
  // added at 2 moves it to 5. A record added at view index 4 arrives here as row 5 and leaves it
  // in place.
  if (FStateInsert && Event == mtRowInsertedEh && RowNum <= FStateInsertRowNum && RowNum >= 0) ++FStateInsertRowNum;
}

// Turns a view index into a grid row, the reverse of the step in InstantReadEnter: with the insert
// at 3, view rows 0 to 2 keep their numbers and 3 becomes 4.
Integer TCustomMemTableEh::ShiftedRow(Integer Row) const {
  return FStateInsert && Row >= FStateInsertRowNum ? Row + 1 : Row;
}

void TCustomMemTableEh::ViewDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action) {
  if (!Active()) return;
  // A change that does not come through this table (another table over the same storage, the storage itself, a
  // new order) leaves its current record current: the rows are read again around that record, wherever the change
  // put it, and not around the row the cursor last read ahead to fill the buffers.
  TBookmarkDataEh Current;
  // The bookmark is copied now because ClearBuffers below drops the active buffer. Only a buffer
  // flagged bfCurrent counts as a current record.
  if (State() == dsBrowse && FRecordsViewUpdating == 0 && RecordCountInBuffers() > 0)
    if (TMTRecBuf* A = RecBuf(ActiveBuffer()); A && A->BookmarkFlag == bfCurrent) Current = A->BookmarkData;
  // Lookup values cached for the row may depend on what changed, so they go before receivers read
  // the row again.
  if (Action == rlnRecChangedEh && MemRec) {
    const Integer Row = FRecordsView->IndexOfRec(MemRec);
    if (Row >= 0) FRecordsView->RecordView(Row)->ClearLookupValues();
  }
  switch (Action) {
    case rlnRecAddedEh: NotifyEventReceivers(ShiftedRow(Index), mtRowInsertedEh, -1); break;
    case rlnRecChangedEh: NotifyEventReceivers(ShiftedRow(Index), mtRowChangedEh, -1); break;
    case rlnRecDeletedEh: NotifyEventReceivers(ShiftedRow(Index), mtRowDeletedEh, -1); break;
    case rlnListChangedEh:
      if (State() == dsBrowse) {
        ClearBuffers();
        CursorPosChanged();
      }
      NotifyEventReceivers(-1, mtViewDataChangedEh, -1);
      break;
    default:
      break;
  }
  if (State() == dsBrowse) {
    // If the record is still in the view, its new index becomes the cursor position. If it is
    // gone, the old position stays and the next line keeps it in range: deleting the last of 5
    // rows moves 4 to 3, and an empty view gives -1.
    if (Current.MemRec && RefreshBookmarkHints(Current) && Current.RecViewIndex >= 0) FRecordPos = Current.RecViewIndex;
    if (FRecordPos >= FRecordsView->Count()) FRecordPos = FRecordsView->Count() - 1;
    Resync(TResyncMode());
  }
}

// Both numbers are shifted for a pending insert; the new row goes first and the old one as
// OldRowNum.
void TCustomMemTableEh::ViewRecordMoved(TMemoryRecordEh*, Integer OldIndex, Integer NewIndex) {
  if (!Active() || ControlsDisabled()) return;
  NotifyEventReceivers(ShiftedRow(NewIndex), mtRowMovedEh, ShiftedRow(OldIndex));
}

// Delivers a held view event first, then follows the table into and out of an insert and drops
// caches that the event makes stale, before the inherited handling runs.
void TCustomMemTableEh::DataEvent(TDataEvent Event, NativeInt Info) {
  if (Active() && !ControlsDisabled() && FInactiveEventCount > 0) {
    // The held event is copied and its count cleared before delivery, so a DataEvent raised by a
    // receiver doesn't deliver it again.
    const Integer R = FInactiveEventRowNum, O = FInactiveEventOldRowNum;
    const TMTViewEventTypeEh E = FInactiveEvent;
    FInactiveEventCount = 0;
    NotifyEventReceivers(R, E, O);
  }
  // FLastState is the state at the end of the previous DataEvent, which lets the last line of this
  // method notice that the table has just opened.
  const bool WasActive = FLastState != dsInactive;
  switch (Event) {
    case deUpdateState:
      if (State() == dsInsert && !FStateInsert) {
        // The new row takes the place of the current one; with no current row (-1) it becomes row
        // 0.
        FStateInsertRowNum = FInstantReadCurRowNum < 0 ? 0 : FInstantReadCurRowNum;
        // Sent before FStateInsert is set. Otherwise NotifyEventReceivers would count this event
        // as a row inserted above the pending one and move 3 to 4.
        NotifyEventReceivers(FStateInsertRowNum, mtRowInsertedEh, -1);
        FStateInsert = true;
      } else if (State() != dsInsert && FStateInsert) {
        // The row is saved and the insert state cleared before notifying, so receivers that read
        // rows during the event no longer get shifted numbers.
        const Integer Row = FStateInsertRowNum;
        FStateInsert = false;
        FStateInsertRowNum = -1;
        if (State() == dsBrowse) {
          // Back in browse the placeholder row disappears, whether the insert was posted or
          // cancelled. In a tree view receivers are told to read everything again instead of
          // dropping one row.
          if (FRecordsView->ViewAsTreeList())
            NotifyEventReceivers(-1, mtViewDataChangedEh, -1);
          else
            NotifyEventReceivers(Row, mtRowDeletedEh, -1);
        }
      }
      break;
    case deLayoutChange:
      for (Integer I = 0; Active() && I < FRecordsView->Count(); ++I) FRecordsView->RecordView(I)->ClearLookupValues();
      break;
    case deFieldListChange:
      // Aggregates are left alone while the component is still loading; the calculated field
      // indexes are rebuilt in either case.
      if (Active() && !ComponentState().Contains(csLoading)) FRecordsView->Aggregates()->Recalc();
      RebuildCalcFieldIndexes();
      break;
    default:
      break;
  }
  TDataSet::DataEvent(Event, Info);
  FLastState = State();
  if (!WasActive && State() != dsInactive) NotifyEventReceivers(-1, mtViewDataChangedEh, -1);
}

// The full change is held, not sent, because controls are still disabled here; it replaces any
// single event already held and goes out with the first DataEvent after they are enabled.
void TCustomMemTableEh::MTEnableControls(bool ForceUpdateState) {
  if (ControlsDisabled()) {
    NotifyEventReceivers(-1, mtViewDataChangedEh, -1);
    if (ForceUpdateState) DataEvent(deDisabledStateChange, NativeInt(Active()));
  }
  EnableControls();
}

// Filters the view again, then forgets the cursor position and reloads the buffers, since old row
// numbers mean nothing in the new view.
void TCustomMemTableEh::RefreshView() {
  if (FDetailMode && FMasterDetailSide != mdsOnProviderEh && !FDetailFields.isEmpty()) {
    // With an active index on the detail fields, the records matching the master values are taken
    // from the index and offered to the filtering below through FDetailRecList.
    if (TMTIndexEh* X = MemTableData()->RecordsList()->Indexes()->GetIndexForFields(FDetailFields); X && X->Active()) {
      FDetailRecList.clear();
      X->FillMatchedRecsList(FMasterValues, FDetailRecList);
      FDetailRecListActive = true;
    }
  }
  {
    BeginRecordsViewUpdate();
    // The guard ends the update and drops the detail list even if filtering throws. Its block
    // closes before the resync, so the cursor is not moved while the view still counts as
    // updating.
    auto End = ScopeGuard([this] {
      FDetailRecListActive = false;
      FDetailRecList.clear();
      EndRecordsViewUpdate(false);
    });
    FRecordsView->RefreshFilteredRecsList(false);
    if (FRecordsView->ViewAsTreeList()) FRecordsView->MemoryTreeList()->VisibleItemsBecomeObsolete();
  }
  FRecordsViewUpdated = false;
  if (!Active()) return;
  ClearBuffers();
  CursorPosChanged();
  FRecordPos = -1;
  FInstantReadCurRowNum = -1;
  if (State() == dsBrowse) {
    Resync(TResyncMode());
    if (FRecordsView->Count() > 0 && IsEmpty()) First();
  }
  NotifyEventReceivers(-1, mtViewDataChangedEh, -1);
  DataEvent(deDataSetChange, 0);
}

// ---- aggregates over rows -----------------------------------------------------------------------------------------
void TCustomMemTableEh::GetAggregatedValuesForRange(const TBookmark& FromBM, const TBookmark& ToBM,
                                                    const String& FieldName, TAggrResultArr& Res,
                                                    TAggrFunctionsEh Funcs) {
  Res = {Null(), Variant(0), Null(), Null(), Null()};
  if (!Active()) return;
  if ((!FromBM.isEmpty() && !BookmarkValid(FromBM)) || (!ToBM.isEmpty() && !BookmarkValid(ToBM))) return;
  const Integer From = FromBM.isEmpty() ? 1 : BookmarkToRecNo(FromBM);
  const Integer To = ToBM.isEmpty() ? FRecordsView->Count() : BookmarkToRecNo(ToBM);
  // A bare row count needs no field and includes rows with Null values: records 3 to 7 give 5.
  if (FieldName.isEmpty() && Funcs == TAggrFunctionsEh{agfCountEh}) {
    Integer N = 0;
    for (Integer I = From; I <= To; ++I) ++N;
    Res[agfCountEh] = Variant(N);
    return;
  }
  const Integer F = MemTableData()->DataStruct()->FieldIndex(FieldName);
  if (F < 0) return;
  const bool WantCount = Funcs.Contains(agfCountEh) || Funcs.Contains(agfAvg);
  const bool WantSum = Funcs.Contains(agfSumEh) || Funcs.Contains(agfAvg);
  Integer Count = 0;
  // Record numbers start at 1 and view indexes at 0, hence Rec(I - 1).
  for (Integer I = std::max(From, 1); I <= To && I <= FRecordsView->Count(); ++I) {
    const Variant V = std::as_const(*FRecordsView->Rec(I - 1)).Data().at(size_t(F));
    if (V.IsNull() || V.IsEmpty()) continue;
    // Counted before the type check, so text values count although they take no part in sum,
    // minimum or maximum.
    if (WantCount) ++Count;
    const TVarType T = V.VarType();
    const bool Numeric = T == varSmallint || T == varInteger || T == varSingle || T == varDouble || T == varCurrency ||
                         T == varShortInt || T == varByte || T == varWord || T == varLongWord || T == varInt64 ||
                         T == varUInt64 || T == VarFMTBcd();
    const bool Date = T == varDate;
    if (!Numeric && !Date) continue;
    // The first value is stored as it is, because adding to Null would give Null. Dates are not
    // summed, so a date field has a minimum and maximum but no average.
    if (WantSum && !Date) Res[agfSumEh] = Res[agfSumEh].IsNull() ? V : Variant(Res[agfSumEh] + V);
    if (Funcs.Contains(agfMin) && (Res[agfMin].IsNull() || VarCompareValueEh(Res[agfMin], V) == vrGreaterThan))
      Res[agfMin] = V;
    if (Funcs.Contains(agfMax) && (Res[agfMax].IsNull() || VarCompareValueEh(Res[agfMax], V) == vrLessThan))
      Res[agfMax] = V;
  }
  Res[agfCountEh] = Variant(Count);
  // An average needs the sum even when the caller didn't ask for it: 2, 4 and 9 give 15 / 3 = 5,
  // and the next line then clears the sum.
  if (Funcs.Contains(agfAvg) && !Res[agfSumEh].IsNull() && Count > 0) Res[agfAvg] = Res[agfSumEh] / Variant(Count);
  if (!Funcs.Contains(agfSumEh)) Res[agfSumEh] = Null();
}

// ---- value lists ----------------------------------------------------------------------------------------------------
void TCustomMemTableEh::CreateFieldValueList(const String& FieldName,
                                             TInterfacePtr<IMemTableDataFieldValueListEh>& List) {
  List.reset();
  TField* F = FindField(FieldName);
  if (!F) return;
  // A lookup field takes its list from the result field of the lookup dataset, so it offers the
  // values that can be chosen, not just those in use here.
  if (F->FieldKind() == fkLookup && F->LookupDataSet()) {
    auto* L = new TDatasetFieldValueListEh;
    L->SetDataSet(F->LookupDataSet());
    L->SetFieldName(F->LookupResultField());
    List = L;
    return;
  }
  List = new TMemTableDataFieldValueListEh(this, FieldName, MemTableData());
}

namespace {
// A change in the data only marks the list as obsolete, so a thousand changes cost one refill at
// the next GetValues. FList is not owned; the list owns this object.
class TValueListNotificator : public TRecordsListNotificatorEh {
 public:
  TValueListNotificator(TMemTableDataFieldValueListEh* AList) : TRecordsListNotificatorEh(nullptr), FList(AList) {}
  void DataEvent(TMemoryRecordEh*, Integer, TRecordsListNotification) override { FList->SetDataObsoleted(); }

 private:
  TMemTableDataFieldValueListEh* FList;
};
}  // namespace

TMemTableDataFieldValueListEh::TMemTableDataFieldValueListEh(TCustomMemTableEh* ADataSet, const String& AFieldName,
                                                             TMemTableDataEh* ADataObject)
    : FDataSet(ADataSet), FFieldName(AFieldName), FValues(std::make_unique<TStringList>()) {
  FNotificator = std::make_unique<TValueListNotificator>(this);
  FNotificator->SetDataObject(ADataObject);
}

TMemTableDataFieldValueListEh::~TMemTableDataFieldValueListEh() {
  // Detached first, so that the data doesn't notify a list that is being destroyed.
  if (FNotificator) FNotificator->SetDataObject(nullptr);
}

HResult TMemTableDataFieldValueListEh::QueryInterface(const TGUID& IID, void** Obj) {
  return GetInterfaceOf<IMemTableDataFieldValueListEh>(this, IID, Obj) ? S_OK : TInterfacedObject::QueryInterface(IID, Obj);
}

// The strings stay owned by the list, and a later refill changes them in place.
TStrings* TMemTableDataFieldValueListEh::GetValues() {
  if (FDataObsoleted) RefreshValues();
  return FValues.get();
}

// The expression is parsed at once, but the values are refilled only at the next GetValues, unlike
// in SetFieldName. A blank filter leaves no expression, so every record passes.
void TMemTableDataFieldValueListEh::SetFilter(const String& Filter) {
  if (FFilter == Filter) return;
  FFilter = Filter;
  FFilterExpr.reset();
  TMemTableDataEh* M = FNotificator->MemTableData();
  if (M && !FilterTextIsBlank(Filter)) {
    FFilterExpr = std::make_unique<TDataSetExprParserEh>(M->DataStruct(), dsptFilterEh, FDataSet->FilterOptions());
    FFilterExpr->ParseExpression(Filter);
  }
  FDataObsoleted = true;
}

void TMemTableDataFieldValueListEh::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  RefreshValues();
}

// Reads all stored records of the data object, not the view, so the rows the view hides still
// supply values. A missing data object or field, or one of the types listed below, leaves the list
// empty.
void TMemTableDataFieldValueListEh::RefreshValues() {
  FValues->Clear();
  FDataObsoleted = false;
  TMemTableDataEh* M = FNotificator->MemTableData();
  if (!M) return;
  const Integer FI = M->DataStruct()->FieldIndex(FFieldName);
  if (FI < 0) return;
  const TFieldType T = M->DataStruct()->DataFields(FI)->DataType();
  if (T == ftBlob || T == ftGraphic || T == ftParadoxOle || T == ftDBaseOle || T == ftTypedBinary || T == ftCursor ||
      T == ftArray || T == ftReference || T == ftDataSet || T == ftOraBlob || T == ftVariant || T == ftConnection ||
      T == ftParams || T == ftStream || T == ftObject)
    return;
  TRecordsListEh* RL = M->RecordsList();
  if (T == ftString || T == ftWideString) {
    FValues->SetCaseSensitive(!FDataSet->FilterOptions().Contains(foCaseInsensitive));
    // dupIgnore works only in a sorted list, so both are set before the first Add. With
    // foCaseInsensitive, "Ann" and "ANN" become one entry, the one read first.
    FValues->SetDuplicates(dupIgnore);
    FValues->SetSorted(true);
    for (Integer I = 0; I < RL->Count(); ++I) {
      TMemoryRecordEh* R = RL->Rec(I);
      if (FFilterExpr && !FFilterExpr->IsCurRecordInFilter(R)) continue;
      FValues->Add(VarToStr(std::as_const(*R).Data().at(size_t(FI))));
    }
    return;
  }
  // Other types in key order, through an index of their own.
  TMTIndexEh X(RL);
  X.SetFields(FFieldName);
  X.SetActive(true);
  String Prev;
  bool First = true;
  for (Integer I = 0; I < X.Count(); ++I) {
    TMemoryRecordEh* R = RL->Rec(X.Items(I).RecIndex);
    if (FFilterExpr && !FFilterExpr->IsCurRecordInFilter(R)) continue;
    const String S = VarToStr(X.KeyValue(I));
    // Equal keys are neighbours in the index, so comparing with the previous text is enough: 3, 3,
    // 7 adds 3 and 7. First keeps the first key from being compared with a Prev not yet set.
    if (!First && S == Prev) continue;
    FValues->Add(S);
    Prev = S;
    First = false;
  }
}

// ---- stored values read in view order --------------------------------------------------------------------------------
namespace {
// The stored type a field reads unchanged (varEmpty: the field converts whatever it holds, or has no plain value).
TVarType PlainStoredType(TField* F) {
  if (auto* S = dynamic_cast<TStringField*>(F)) {
    const TFieldType T = S->DataType();
    return !S->FixedChar() && (T == ftString || T == ftWideString) ? varUString : varEmpty;
  }
  if (dynamic_cast<TIntegerField*>(F)) {
    // Integer fields of different widths share this class, so the data type decides which variant
    // type is expected in storage.
    switch (F->DataType()) {
      case ftSmallint: return varSmallint;
      case ftShortint: return varShortInt;
      case ftByte: return varByte;
      case ftWord: return varWord;
      case ftLongWord: return varLongWord;
      case ftLargeint: return varInt64;
      default: return varInteger;
    }
  }
  if (dynamic_cast<TFloatField*>(F)) return varDouble;
  // A numeric amount: its Currency, as the field gives it.
  if (dynamic_cast<TBCDField*>(F)) return varCurrency;
  if (dynamic_cast<TDateTimeField*>(F)) return varDate;
  if (dynamic_cast<TBooleanField*>(F)) return varBoolean;
  return varEmpty;
}
}  // namespace

// One shared Null, created at the first call, so it can be handed out by reference.
const Variant& TStoredFieldReaderEh::NullValue() {
  static const Variant V = Null();
  return V;
}

// Succeeds only when stored values can stand in for the fields: an active table in browse state,
// no data driver, no instant read, and no OnGetFieldValue handler unless the caller asks for
// stored values. On failure FTable stays null and RowCount gives 0.
bool TStoredFieldReaderEh::Open(TDataSet* DataSet, const std::vector<TField*>& Fields, bool Stored) {
  FTable = nullptr;
  FFields.clear();
  auto* MT = dynamic_cast<TCustomMemTableEh*>(DataSet);
  if (!MT || MT->DataDriver() || MT->InstantReadMode() || !MT->Active() || MT->State() != dsBrowse ||
      (MT->OnGetFieldValue && !Stored))
    return false;
  const Integer Count = MT->MemTableData()->DataStruct()->Count();
  for (TField* F : Fields) {
    // A null field still gets an entry, which keeps FFields in step with the positions in Fields.
    TFieldRead R;
    if (F) {
      // Only data fields of this very table have a place in the record. FieldNo starts at 1, so
      // field 3 is read at position 2.
      if (F->DataSet() != MT || F->FieldKind() != fkData || F->FieldNo() <= 0 || F->FieldNo() > Count) return false;
      R.Pos = F->FieldNo() - 1;
      R.Type = PlainStoredType(F);
      if (R.Type == varUString) R.MaxLength = F->Size();
    }
    FFields.push_back(R);
  }
  // Set last, so a field refused in the loop leaves the reader closed.
  FTable = MT;
  return true;
}

Integer TStoredFieldReaderEh::RowCount() const { return FTable ? FTable->RecordsView()->Count() : 0; }

// Needs a successful Open and a row below RowCount; neither is checked. The result refers to the
// record's own values, so it must not outlive the record.
const TRecValuesEh& TStoredFieldReaderEh::Row(Integer ViewRow) const {
  return std::as_const(*FTable->RecordsView()->RecordView(ViewRow)->Rec).Data();
}

// Rows must have room for Count pointers, and From + Count must not exceed RowCount.
void TStoredFieldReaderEh::RowsOf(Integer From, Integer Count, const TRecValuesEh** Rows) const {
  // Rows one after another: the view steps from the row before instead of seeking each.
  TRecordsViewEh* View = FTable->RecordsView();
  for (Integer I = 0; I < Count; ++I) {
    const TMemoryRecordEh* Rec = View->RecordView(From + I)->Rec;
    // Starts loading the record into the cache while the loop goes on, so the caller's later reads
    // wait less.
    __builtin_prefetch(Rec);
    Rows[I] = &std::as_const(*Rec).Data();
  }
}
