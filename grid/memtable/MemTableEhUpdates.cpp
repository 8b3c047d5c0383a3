// The memory table: cached updates, fetching from the data driver, attaching a driver or shared storage.
#include <utility>

#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"

// ---- applying -------------------------------------------------------------------------------------------------------
bool TCustomMemTableEh::CachedUpdates() const { return FRecordsView->CachedUpdates(); }

void TCustomMemTableEh::SetCachedUpdates(bool Value) { FRecordsView->SetCachedUpdates(Value); }

// With a driver attached, the changes go out through it and its result is passed on. Without one
// there is nowhere to send them, so merging the log makes the current values the accepted ones and
// the result is 0.
Integer TCustomMemTableEh::InternalApplyUpdates(TMemTableDataEh* AMemTableData, Integer) {
  if (FDataDriver) return FDataDriver->ApplyUpdates(AMemTableData);
  AMemTableData->RecordsList()->MergeChangeLog();
  return 0;
}

Integer TCustomMemTableEh::ApplyUpdates(Integer MaxErrors) {
  CheckActive();
  Integer Result = 0;
  {
    BeginRecordsViewUpdate();
    // The guard closes the update bracket even when the driver throws. The inner block ends before
    // the cursor is placed, so the code below works on a view that is no longer being updated.
    auto End = ScopeGuard([this] { EndRecordsViewUpdate(false); });
    Result = InternalApplyUpdates(MemTableData(), MaxErrors);
  }
  FRecordsViewUpdated = false;
  UpdateCursorPos();
  // Applying can leave fewer rows in view: position 9 in a view that now holds 7 becomes 6, and an
  // empty view gives -1.
  if (FRecordPos >= FRecordsView->Count()) FRecordPos = FRecordsView->Count() - 1;
  Resync(TResyncMode());
  return Result;
}

// Changes left in the log from a cached period go to the driver after an immediate change. When that
// fails after an insert or a delete, only the change that failed is cancelled; the others stay pending.
void TCustomMemTableEh::FlushPendingChanges(bool CancelOnError) {
  // In cached mode the log waits for an explicit ApplyUpdates, so it is left alone here.
  if (CachedUpdates() || !MemTableData()->RecordsList()->HasCachedChanges()) return;
  if (!FDataDriver) {
    InternalApplyUpdates(MemTableData(), -1);
    return;
  }
  TDataDriverEh* D = FDataDriver;
  // The caller's handler is kept for two uses: the temporary handler calls it, and the guard puts
  // it back. The temporary one refers to the local Failed, so it must not stay installed after
  // this method returns.
  auto Saved = D->OnUpdateError;
  TMemoryRecordEh* Failed = nullptr;
  if (CancelOnError) {
    // Stop at the first failure and remember it, so that exactly that change is undone.
    D->OnUpdateError = [&Failed, Saved](TDataDriverEh* Drv, TMemTableDataEh* M, TMemoryRecordEh* R,
                                        TUpdateErrorActionEh& A) {
      // The caller's handler runs first because it may change A; the record is remembered only
      // when the final action stops the run.
      if (Saved) Saved(Drv, M, R, A);
      if (A == ueaBreakRaiseEh || A == ueaBreakAbortEh) Failed = R;
    };
  }
  auto Restore = ScopeGuard([&] { D->OnUpdateError = Saved; });
  try {
    InternalApplyUpdates(MemTableData(), -1);
  } catch (...) {
    // The error is stored, not thrown, so that the post or delete in progress can finish;
    // DoAfterPost and DoAfterDelete raise it through RaisePendingFlushError.
    FPendingFlushError = std::current_exception();
    // Failed stays null when the exception did not come through the update handler, and then
    // nothing is reverted. A record that is detached or already unmodified has nothing to undo
    // either.
    if (CancelOnError && Failed && Failed->Attached() && Failed->UpdateStatus() != usUnmodified) {
      // Reverting an insert removes the record; in cached mode that removal reaches no driver.
      TRecordsListEh* RL = MemTableData()->RecordsList();
      RL->SetCachedUpdates(true);
      // Going back to false is right because the test at the top lets only the non-cached mode get
      // this far.
      auto Back = ScopeGuard([RL] { RL->SetCachedUpdates(false); });
      RL->RevertRecord(Failed->Index());
    }
  }
}

// The changed record itself is stored (and applied) by now: the table leaves edit or insert mode first,
// so that posting again cannot store it twice, and then the flush's error goes to the caller.
void TCustomMemTableEh::RaisePendingFlushError() {
  if (!FPendingFlushError) return;
  // The member is emptied before the throw, so a later post or delete does not raise the same
  // error again.
  std::exception_ptr E = std::exchange(FPendingFlushError, nullptr);
  std::rethrow_exception(E);
}

void TCustomMemTableEh::DoAfterPost() {
  // Raised ahead of the inherited call, so a failed flush skips the inherited after-post step.
  RaisePendingFlushError();
  TDataSet::DoAfterPost();
}

void TCustomMemTableEh::DoAfterDelete() {
  RaisePendingFlushError();
  TDataSet::DoAfterDelete();
}

void TCustomMemTableEh::MergeChangeLog() { FRecordsView->MergeChangeLog(); }

void TCustomMemTableEh::CancelUpdates() {
  FRecordsView->CancelUpdates();
  if (Active()) {
    ClearBuffers();
    CursorPosChanged();
    if (FRecordPos >= FRecordsView->Count()) FRecordPos = FRecordsView->Count() - 1;
    Resync(TResyncMode());
  }
}

bool TCustomMemTableEh::HasCachedChanges() const { return MemTableData()->RecordsList()->HasCachedChanges(); }

void TCustomMemTableEh::RevertRecord() {
  // An open edit or insert is dropped first, so the revert works on the stored record.
  if (State() == dsEdit || State() == dsInsert) Cancel();
  CheckBrowseMode();
  UpdateCursorPos();
  if (FRecordsView->Count() == 0) throw Exception("There are no records.");
  if (!FRecordsView->ViewAsTreeList()) FRecordsView->RevertRecord(FRecordPos);
  ClearBuffers();
  CursorPosChanged();
  // Reverting an inserted record takes it out of the view, which can leave the position past the
  // end.
  if (FRecordPos >= FRecordsView->Count()) FRecordPos = FRecordsView->Count() - 1;
  Resync(TResyncMode());
}

void TCustomMemTableEh::RefreshRecord() {
  CheckActive();
  if (FDataDriver && FRecordsView->Count() > 0) {
    // FRecordPos picks the record to reload, so it is brought in line with the cursor first.
    UpdateCursorPos();
    FDataDriver->RefreshRecord(FRecordsView->Rec(FRecordPos));
    Resync(TResyncMode());
  }
}

TUpdateStatus TCustomMemTableEh::UpdateStatus() const {
  CheckActive();
  // The cast is there only because Rec() is not const; with no current record the answer is
  // usUnmodified.
  TMemoryRecordEh* R = const_cast<TCustomMemTableEh*>(this)->Rec();
  return R ? R->UpdateStatus() : usUnmodified;
}

// ---- fetching ------------------------------------------------------------------------------------------------------
Integer TCustomMemTableEh::FetchRoutine(Integer Count) {
  // A negative Count passes this test and leads to a single ReadData call, since the loop below
  // runs only for positive counts.
  if (!FDataDriver || Count == 0) return 0;
  TMemTableDataEh* M = MemTableData();
  const Integer Before = FRecordsView->Count();
  Integer Read = FDataDriver->ReadData(M, Count);
  // Records hidden by filters do not count towards what was asked for.
  while (Count > 0 && !FDataDriver->ProviderEOF() && FRecordsView->Count() < Before + Count) {
    // If 10 records are asked for and a filter hides 4, the view grows by 6 and single reads go on
    // until it has grown by 10. The hidden ones are counted in the result, which can therefore
    // exceed Count.
    const Integer N = FDataDriver->ReadData(M, 1);
    if (N == 0) break;
    Read += N;
  }
  return Read;
}

Integer TCustomMemTableEh::FetchRecords(Integer Count) {
  if (!Active()) return 0;
  BeginRecordsViewUpdate();
  Integer Result = 0;
  // Result is captured by reference, so the guard sees the number fetched; if the fetch throws it
  // is still 0 and the flag is left as it was.
  auto End = ScopeGuard([&] {
    if (Result > 0) FRecordsViewUpdated = true;
    EndRecordsViewUpdate(true);
  });
  Result = FetchRoutine(Count);
  return Result;
}

void TCustomMemTableEh::InternalRefresh() {
  DisableControls();
  auto Enable = ScopeGuard([this] { EnableControls(); });
  if (FDataDriver) {
    FDataDriver->RefreshReader();
    if (MasterSource() && FMasterDetailSide != mdsOnSelfEh && FMasterDataLink->Active())
      FDataDriver->SetReaderParamsFromCursor(MasterSource()->DataSet());
    FDataSetReader = FDataDriver->GetDataReader();
    BeginRecordsViewUpdate();
    auto End = ScopeGuard([this] { EndRecordsViewUpdate(false); });
    MemTableData()->RecordsList()->Clear();
    MemTableData()->AutoIncrement()->Reset();
    FRecordPos = -1;
    FInstantReadCurRowNum = -1;
    // The -1 asks for everything in one read, while 1 fetches just enough to show a first record.
    FetchRoutine(FFetchAllOnOpen ? -1 : 1);
  }
  FRecordsViewUpdated = false;
  RefreshView();
}

// ---- driver and shared storage --------------------------------------------------------------------------------------
void TCustomMemTableEh::SetDataDriver(TDataDriverEh* Value) {
  if (FDataDriver == Value) return;
  if (Value && FExternalMemData)
    throw Exception("Assigning to DataDriver is not allowed if ExternalMemData is assigned");
  if (FDataDriver) {
    FDataDriver->SetDriverConsumer(nullptr);
    FDataDriver->RemoveFreeNotification(this);
  }
  FDataDriver = nullptr;
  FRecordsView->OnApplyUpdates = nullptr;
  if (Value) {
    // A driver serves one table at a time: a table that already uses it lets go first, because its
    // own SetDataDriver(nullptr) clears the driver's consumer, which is then set to this table.
    if (auto* Other = dynamic_cast<TCustomMemTableEh*>(Value->GetDriverConsumer()); Other && Other != this)
      Other->SetDataDriver(nullptr);
    FDataDriver = Value;
    Value->SetDriverConsumer(this);
    DriverStructChanged();
    FRecordsView->OnApplyUpdates = [this](TMemTableDataEh* M) { InternalApplyUpdates(M, -1); };
    Value->FreeNotification(this);
    NotifyDesignOwnerChanged(this);
  }
}

void TCustomMemTableEh::DriverStructChanged() { DataEvent(dePropertyChange, 0); }

void TCustomMemTableEh::SetExternalMemData(TCustomMemTableEh* Value) {
  if (FExternalMemData == Value) return;
  if (Value == this) DatabaseError(SCircularDataLink, this);
  if (Value && FDataDriver) throw Exception("Assigning to ExternalMemData is not allowed if DataDriver is assigned");
  const bool WasActive = Active();
  // The table is closed while the view still stands on the old storage, and reopened below only if
  // it was open and is not being destroyed.
  if (!ComponentState().Contains(csLoading)) Close();
  if (FExternalMemData) FExternalMemData->RemoveFreeNotification(this);
  FExternalMemData = Value;
  // Null brings the view back to the table's own storage.
  FRecordsView->SetMemTableData(Value ? Value->MemTableData() : FInternMemTableData);
  if (Value) Value->FreeNotification(this);
  if (WasActive && !FDestroying && !ComponentState().Contains(csDestroying)) Open();
}
