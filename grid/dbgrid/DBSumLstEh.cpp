// The sum list producer: running aggregates over a data set through its events, full recalculation by a
// walk over the records (or by asking an in-memory table), and the list of virtual records.
#include "grid/dbgrid/DBSumLstEh.h"

#include <algorithm>
#include <cmath>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "framework/rtl/TypInfo.h"
#include "grid/base/GridLibVCL.h"

// Keeps counts, sums and averages of a data set's columns current as rows are edited, so that most
// changes need no new pass over the data. While active, the producer sits in the data set's event
// handlers: an edit or a pending delete notes what the row contributes now, and the post or
// completed delete applies the difference. Opening, a changed filter, a moved master or a changed
// sum list leads to RecalcAll, which rebuilds everything. FChanging mutes the scroll handlers
// during that walk, and the filter remembered at its end lets later scrolls notice a change.
IMPLEMENT_CLASS(TDBSum, TCollectionItem)
IMPLEMENT_CLASS(TDBSumCollection, TCollection)
IMPLEMENT_CLASS(TSLBookmarkListEh, TBMListEh)
IMPLEMENT_CLASS(TDBSumListProducer, TPersistent)

namespace {
// Totals are fixed-point integers with four decimals: 12.5 is kept as 125000 and a count of 3 as
// 30000. Integer amounts can be added and later subtracted without leaving a rounding residue.
constexpr Int64 Unit = 10000;

// nearest(x): x in extended precision taken to the nearest integer.
Int64 Nearest(long double X) { return Int64(std::llroundl(X)); }

// Null and a missing field both give 0, the same as a real zero, so callers that must tell them
// apart also ask IsNullField. Each value is rounded on its own: 0.00004 becomes 0.4 and then 0.
Int64 Scaled(TField* F) { return F && !F->IsNull() ? Nearest((long double)F->AsFloat() * Unit) : 0; }

// A field name that is not found counts as Null, so a count over it stays at zero, whereas a count
// with an empty name takes every row.
bool IsNullField(TField* F) { return !F || F->IsNull(); }

// Divides the scaled sum by a plain count, so the result is scaled already: 100000 over 3 values
// gives 33333. Both parts must be up to date before the call.
void FinishAverage(TDBSum* S) {
  S->SumValue = S->FNotNullRecordCount == 0 ? 0 : Nearest((long double)S->FSumValueAsSum / S->FNotNullRecordCount);
}

// The producer whose totals the verification switch's check is walking the rows for, if any.
const TDBSumListProducer* GWalking = nullptr;

// Under the verification switch: the totals Path left against the same totals taken the plain way over the rows
// shown; a difference ends the program.
void VerifyTotals(TDBSumListProducer* L, const char* Path) {
  TDataSet* DS = L->DataSet();
  // The check moves through the rows, so it runs only in browse state, where no edit is open. With
  // external recalculation the walk does not build the totals from the rows, so there is nothing
  // to compare.
  if (!Verifying() || !L->Active() || L->ExternalRecalc() || !DS || !DS->Active() || DS->State() != dsBrowse) return;
  TDBSumCollection* Sums = L->SumCollection();
  const Integer N = Sums->Count();
  auto SumField = [&](TDBSum* S) { return S->FieldName().isEmpty() ? nullptr : DS->FindField(S->FieldName()); };
  auto* MT = dynamic_cast<IMemTableEh*>(DS);
  // Per sum: the rows, the values that are not Null, and their total; an in-memory table adds the values first
  // and scales the sum (so its sums may differ from the per-row scaled ones by a unit of the last place), the
  // running path scales each value.
  struct TPlain {
    Int64 Rows = 0, Values = 0, Scaled = 0;
    long double Sum = 0;
    // Turns false at the first value of a type outside the list below; sums and averages are then
    // not compared, while counts still are.
    bool Numeric = true;
  };
  // One entry for each sum, including those that take no part, so that both lists share the same
  // index.
  std::vector<TPlain> P(static_cast<size_t>(N));
  auto ReadRow = [&] {
    for (Integer I = 0; I < N; ++I) {
      TPlain& A = P[size_t(I)];
      // Counted before the Null test, because a count without a field includes rows whatever they
      // hold.
      ++A.Rows;
      TField* F = SumField(Sums->Items(I));
      if (!F || F->IsNull()) continue;
      ++A.Values;
      switch (F->DataType()) {
        case ftSmallint: case ftInteger: case ftWord: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
        case ftLargeint: case ftAutoInc: case ftShortint: case ftByte: case ftLongWord: case ftSingle:
        case ftExtended: {
          const long double X = (long double)F->AsFloat();
          A.Sum += X;
          A.Scaled += Nearest(X * Unit);
          break;
        }
        default: A.Numeric = false;
      }
    }
  };
  if (MT) {
    const Integer Rows = MT->InstantReadRowCount();
    for (Integer R = 0; R < Rows; ++R) {
      MT->InstantReadEnter(R);
      // The guard pairs each enter with a leave even if reading a field throws.
      auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
      ReadRow();
    }
  } else {
    // The walk comes back to the record it left; the data set's scroll handlers (the producer's own and the one
    // it took over) hear nothing of it.
    const TBookmark Kept = DS->IsEmpty() ? TBookmark() : DS->GetBookmark();
    DS->DisableControls();
    // Makes DataSetAfterScroll return at once for this producer; otherwise a step of the check
    // could start a recalculation or reach the handler it replaced.
    GWalking = L;
    // The bookmark is restored before GWalking is cleared, so the jump back is muted as well.
    auto Back = ScopeGuard([&] {
      if (!Kept.isEmpty() && DS->BookmarkValid(Kept)) DS->GotoBookmark(Kept);
      GWalking = nullptr;
      DS->EnableControls();
    });
    for (DS->First(); !DS->Eof(); DS->Next()) ReadRow();
  }
  for (Integer I = 0; I < N; ++I) {
    TDBSum* S = Sums->Items(I);
    if (!S->TakesPart()) continue;
    const TPlain& A = P[size_t(I)];
    // The in-memory table's sum: the values added, then scaled.
    const Int64 Total = MT ? Nearest(A.Sum * Unit) : A.Scaled;
    const Int64 Slack = MT ? 1 : 0;
    Int64 Want = 0;
    bool Counted = true;
    switch (S->GroupOperation()) {
      case goSum: Want = Total; Counted = A.Numeric; break;
      // Counts are scaled like the other totals: 3 rows are expected as 30000.
      case goCount: Want = (S->FieldName().isEmpty() ? A.Rows : A.Values) * Unit; break;
      case goAvg:
        Counted = A.Numeric;
        Want = A.Values == 0 ? 0 : Nearest(MT ? A.Sum * Unit / A.Values : (long double)Total / A.Values);
        // The parts are compared besides the quotient, because wrong parts can hide behind a right
        // average: 100000 over 2 and 200000 over 4 both give 50000, but the next edit would go
        // astray.
        if (Counted && (S->FNotNullRecordCount != A.Values || std::abs(S->FSumValueAsSum - Total) > Slack))
          VerifyFailed(Path, "the average of " + S->FieldName() + " keeps " + QString::number(S->FSumValueAsSum) +
                                 " over " + QString::number(S->FNotNullRecordCount) + " values, the rows shown hold " +
                                 QString::number(Total) + " over " + QString::number(A.Values));
        break;
    }
    // Counts involve no rounding, so they must match exactly.
    const Int64 Slop = S->GroupOperation() == goCount ? 0 : Slack;
    if (Counted && std::abs(S->SumValue - Want) > Slop)
      VerifyFailed(Path, "sum " + QString::number(I) + " (" + GetEnumName(TypeInfo<TGroupOperation>(), S->GroupOperation()) +
                             (S->FieldName().isEmpty() ? String() : " of " + S->FieldName()) + ") is " +
                             QString::number(S->SumValue) + ", the " + QString::number(A.Rows) +
                             " rows shown make " + QString::number(Want) + " (units of 1/10000)");
  }
}
}  // namespace

// ---- TDBSum ---------------------------------------------------------------------------------------------------
TDBSum::TDBSum(TCollection* Collection) : TCollectionItem(Collection) {}

void TDBSum::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TDBSum*>(Source)) {
    SetGroupOperation(S->GroupOperation());
    SetFieldName(S->FieldName());
    // Copied after the setters, which may make the owning producer recalculate and so overwrite
    // these numbers.
    Value = S->Value;
    SumValue = S->SumValue;
    return;
  }
  TCollectionItem::Assign(Source);
}

void TDBSum::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  // Reaches TDBSumCollection::Update and through it a full recalculation, which is why an
  // unchanged name returns early.
  Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
  if (FGroupOperation == Value) return;
  FGroupOperation = Value;
  Changed(false);
}

// ---- TDBSumCollection -------------------------------------------------------------------------------------------
TDBSumCollection::TDBSumCollection(TDBSumListProducer* AOwner, TClass ItemClass)
    : TCollection(ItemClass), FOwner(AOwner) {}

TPersistent* TDBSumCollection::GetOwner() const { return FOwner; }

// The item is ignored: a change to one sum recalculates them all. TCollection holds this call back
// between BeginUpdate and EndUpdate, so a batch of changes can be made to cost one pass.
void TDBSumCollection::Update(TCollectionItem*) {
  if (FOwner) FOwner->SumCollectionChanged();
}

// Returns the first match, or null if there is none. Field names are compared without regard to
// case, so "price" finds "Price"; the collection keeps ownership of the result.
TDBSum* TDBSumCollection::GetSumByOpAndFName(TGroupOperation AGroupOperation, const String& AFieldName) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->GroupOperation() == AGroupOperation && AnsiCompareText(Items(I)->FieldName(), AFieldName) == 0)
      return Items(I);
  return nullptr;
}

// Asked of the producer on each call, so the list follows a change of data set.
TDataSet* TSLBookmarkListEh::GetDataSet() { return FOwner ? FOwner->DataSet() : nullptr; }

// ---- TDBSumListProducer -----------------------------------------------------------------------------------------
TDBSumListProducer::TDBSumListProducer(TComponent* AOwner)
    : FOwner(AOwner),
      FSumCollection(std::make_unique<TDBSumCollection>(this, TDBSum::StaticClass())),
      FVirtualRecList(std::make_unique<TSLBookmarkListEh>(this)) {}

TDBSumListProducer::~TDBSumListProducer() {
  // The handlers in the data set capture this object, so they are taken out before anything else
  // goes. Passing false also keeps listeners from being told about totals that are about to
  // vanish.
  Deactivate(false);
  FVirtualRecList.reset();
  // The sums go without asking for a recalculation.
  FOwner = nullptr;
  // BeginUpdate is never matched by EndUpdate, so removing the items in the destructor does not
  // call Update on a producer that is half gone.
  auto* Coll = FSumCollection.release();
  Coll->BeginUpdate();
  delete Coll;
}

bool TDBSumListProducer::OwnerLoading() const {
  return FOwner && FOwner->ComponentState().Contains(csLoading);
}

bool TDBSumListProducer::OwnerDesigning() const {
  return FOwner && FOwner->ComponentState().Contains(csDesigning);
}

void TDBSumListProducer::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TDBSumListProducer*>(Source)) {
    SetActive(S->Active());
    SetDataSet(S->DataSet());
    SetExternalRecalc(S->ExternalRecalc());
    FSumCollection->Assign(S->SumCollection());
    SumListChanged = S->SumListChanged;
    SetVirtualRecords(S->VirtualRecords());
    // The two recalculation handlers are copied last, so passes started by the setters above still
    // call the ones this producer had before.
    OnAfterRecalcAll = S->OnAfterRecalcAll;
    OnRecalcAll = S->OnRecalcAll;
    return;
  }
  TPersistent::Assign(Source);
}

void TDBSumListProducer::Activate(bool ARecalcAll) {
  FActive = true;
  // While the owner loads, or is being designed without FDesignTimeWork, only the flag is kept;
  // RefreshActivation can carry out the rest later.
  if (OwnerLoading() || (OwnerDesigning() && !FDesignTimeWork)) return;
  SetDataSetEvents();
  if (ARecalcAll) RecalcAll();
}

// Clears FActive first, then gives the handlers back under the same loading and design conditions
// as Activate. Totals are zeroed only on request and not while the data set is being exchanged.
void TDBSumListProducer::Deactivate(bool AClearSumValues) {
  FActive = false;
  if (OwnerLoading() || (OwnerDesigning() && !FDesignTimeWork)) return;
  ReturnEvents();
  if (AClearSumValues && !FDataSetChanging) ClearSumValues();
}

void TDBSumListProducer::SetActive(bool Value) {
  if (FActive == Value) return;
  if (Value)
    Activate(true);
  else
    Deactivate(true);
}

void TDBSumListProducer::SetDataSet(TDataSet* Value) {
  // Setting the current data set again while it is being destroyed is the signal to let go of it.
  // ReturnEvents then leaves the dying object alone but still restores the master's handler.
  if (Value == FDataSet && Value && Value->ComponentState().Contains(csDestroying)) {
    ReturnEvents();
    FDataSet = nullptr;
    return;
  }
  if (Value == FDataSet) return;
  if (OwnerLoading() || (OwnerDesigning() && !FDesignTimeWork)) {
    FDataSet = Value;
    return;
  }
  // Remembered here because Deactivate clears FActive.
  const bool WasActive = FActive;
  FDataSetChanging = true;
  {
    auto Done = ScopeGuard([&] { FDataSetChanging = false; });
    // Must come before the pointer changes, since ReturnEvents writes the saved handlers into
    // FDataSet. The other way round, the old data set would keep calling this producer and the new
    // one would receive the old one's handlers.
    Deactivate(false);
    FDataSet = Value;
  }
  if (WasActive)
    Activate(true);
  else
    ClearSumValues();
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
  if (FExternalRecalc == Value) return;
  FExternalRecalc = Value;
  RecalcAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value) {
  if (FVirtualRecords == Value) return;
  FVirtualRecords = Value;
  // The walk is what fills the list, so turning the option on asks for a recalculation. Turning it
  // off leaves the entries in place; RecNo and RecordCount then stop consulting them.
  if (Value) RecalcAll();
}

bool TDBSumListProducer::BookmarkInVisibleView(const TBookmark& Bookmark) {
  // An in-memory table judges by its own view. For other data sets a bookmark that is not empty
  // and still valid is enough.
  if (auto* MT = dynamic_cast<IMemTableEh*>(FDataSet)) return MT->BookmarkInVisibleView(Bookmark);
  if (Bookmark.isEmpty() || !FDataSet) return false;
  return FDataSet->BookmarkValid(Bookmark);
}

// Completes an activation that was put off during loading. The handlers are hooked at most once,
// so on a producer already at work this amounts to a recalculation.
void TDBSumListProducer::RefreshActivation() {
  if (FDataSet && FActive) Activate(true);
}

void TDBSumListProducer::SilentRecalcAll() {
  // Only SumListChanged is withheld; OnRecalcAll and OnAfterRecalcAll still run. The guard lowers
  // the flag even if the recalculation throws.
  FRecalcAllSilently = true;
  auto Back = ScopeGuard([&] { FRecalcAllSilently = false; });
  RecalcAll();
}

void TDBSumListProducer::SumCollectionChanged() {
  // A producer without an owner does not react to changed sums, and the destructor relies on this
  // by clearing FOwner before it deletes the collection.
  if (!FOwner) return;
  if (OwnerLoading() || FOwner->ComponentState().Contains(csDestroying)) return;
  RecalcAll();
}

void TDBSumListProducer::DoSumListChanged() {
  // Handlers receive the owner as sender, not the producer.
  if (!FRecalcAllSilently && SumListChanged) SumListChanged(FOwner);
}

// Gives null both for an empty name and for an unknown one; counts treat the two differently, so
// they look at FieldName as well.
TField* TDBSumListProducer::SumField(TDBSum* Sum) {
  return FDataSet && !Sum->FieldName().isEmpty() ? FDataSet->FindField(Sum->FieldName()) : nullptr;
}

// Runs at the end of a full recalculation. DataSetAfterScroll compares against these values; if
// they went stale, each scroll in filtered data would start a new pass.
void TDBSumListProducer::RememberFilter() {
  if (!FDataSet) return;
  FFiltered = FDataSet->Filtered();
  FFilter = FDataSet->Filter();
}

// ---- virtual records ------------------------------------------------------------------------------------------
Integer TDBSumListProducer::GetRecNo() {
  if (!FDataSet) return 0;
  // Numbers start at 1, and a record that is not in the list gives -1 + 1 = 0.
  if (FVirtualRecords && FActive) return IndexOfVirtualRecord(FDataSet->GetBookmark()) + 1;
  return FDataSet->RecNo();
}

Integer TDBSumListProducer::IndexOfVirtualRecord(const TBookmark& Bookmark) {
  const Integer N = FVirtualRecList->Count();
  if (N == 0 || !FDataSet) return -1;
  // Starts at the position reached last time, since lookups tend to fall near each other; a stale
  // or out-of-range position falls back to 0.
  Integer I = FOldRecNo < 0 || FOldRecNo >= N ? 0 : FOldRecNo;
  const Integer C = DataSetCompareBookmarksEh(FDataSet, FVirtualRecList->Items(I), Bookmark);
  if (C == 0) {
    FOldRecNo = I;
    return I;
  }
  // One comparison picks the direction, which works only if the list is in bookmark order. With
  // entries A, B, C, D and a start at B, a search for D compares B as smaller, steps to C, then D,
  // and returns 3.
  const Integer Step = C > 0 ? -1 : 1;
  for (I += Step; I >= 0 && I < N; I += Step) {
    // Stored on each step, so after a miss the next search starts at the end of the list reached
    // here.
    FOldRecNo = I;
    if (DataSetCompareBookmarksEh(FDataSet, FVirtualRecList->Items(I), Bookmark) == 0) return I;
  }
  return -1;
}

void TDBSumListProducer::SetRecNo(Integer Value) {
  if (!FDataSet) return;
  if (!FDataSet->IsSequenced() && FVirtualRecords && FActive) {
    // Number 1 is entry 0; numbers outside the list are ignored and the cursor stays where it is.
    if (Value >= 1 && Value <= FVirtualRecList->Count()) FDataSet->GotoBookmark(FVirtualRecList->Items(Value - 1));
  } else {
    FDataSet->SetRecNo(Value);
  }
}

bool TDBSumListProducer::IsSequenced() {
  if (!FDataSet) return false;
  if (FDataSet->IsSequenced()) return true;
  // An empty list counts as sequenced only when the data set is at both ends, meaning it has no
  // rows. Otherwise the list has simply not been filled.
  return FVirtualRecords && FActive && (FVirtualRecList->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof()));
}

Integer TDBSumListProducer::RecordCount() {
  if (!FDataSet) return 0;
  if (FVirtualRecords && FActive) return FVirtualRecList->Count();
  return FDataSet->RecordCount();
}

// ---- events -----------------------------------------------------------------------------------------------------
void TDBSumListProducer::SetDataSetEvents() {
  // Hooking twice would save this producer's own handlers as the old ones, and each event would
  // then call itself without end.
  if (!FDataSet || FEventsOverloaded) return;
  FMasterDataset = nullptr;
  try {
    // MasterSource is looked up by name because TDataSet itself does not declare it. A class
    // without it, or a read that throws, is treated as having no master.
    if (PPropInfo P = GetPropInfo(FDataSet, "MasterSource"))
      if (auto* Src = dynamic_cast<TDataSource*>(GetObjectProp(FDataSet, P))) FMasterDataset = Src->DataSet();
  } catch (...) {
    FMasterDataset = nullptr;
  }
  TDataSet* D = FDataSet;
  // Kept both to be restored later and to be called from the replacements, so handlers set by the
  // application go on working.
  OldAfterEdit = D->AfterEdit;
  OldAfterInsert = D->AfterInsert;
  OldAfterOpen = D->AfterOpen;
  OldAfterPost = D->AfterPost;
  OldAfterScroll = D->AfterScroll;
  OldBeforeDelete = D->BeforeDelete;
  OldAfterDelete = D->AfterDelete;
  OldAfterClose = D->AfterClose;
  OldAfterCancel = D->AfterCancel;
  D->AfterEdit = [this](TDataSet* S) { DataSetAfterEdit(S); };
  D->AfterInsert = [this](TDataSet* S) { DataSetAfterInsert(S); };
  D->AfterOpen = [this](TDataSet* S) { DataSetAfterOpen(S); };
  D->AfterPost = [this](TDataSet* S) { DataSetAfterPost(S); };
  D->AfterScroll = [this](TDataSet* S) { DataSetAfterScroll(S); };
  D->BeforeDelete = [this](TDataSet* S) { DataSetBeforeDelete(S); };
  D->AfterDelete = [this](TDataSet* S) { DataSetAfterDelete(S); };
  D->AfterClose = [this](TDataSet* S) { DataSetAfterClose(S); };
  D->AfterCancel = [this](TDataSet* S) { DataSetAfterCancel(S); };
  // Moving the master changes which detail rows are shown, so its scroll is watched too.
  if (FMasterDataset) {
    OldMasterAfterScroll = FMasterDataset->AfterScroll;
    FMasterDataset->AfterScroll = [this](TDataSet* S) { MasterDataSetAfterScroll(S); };
  }
  FEventsOverloaded = true;
}

void TDBSumListProducer::ReturnEvents() {
  if (!FEventsOverloaded) return;
  // An object under destruction is not written to, but the saved handlers are still dropped below.
  if (FDataSet && !FDataSet->ComponentState().Contains(csDestroying)) {
    TDataSet* D = FDataSet;
    D->AfterEdit = OldAfterEdit;
    D->AfterInsert = OldAfterInsert;
    D->AfterOpen = OldAfterOpen;
    D->AfterPost = OldAfterPost;
    D->AfterScroll = OldAfterScroll;
    D->BeforeDelete = OldBeforeDelete;
    D->AfterDelete = OldAfterDelete;
    D->AfterClose = OldAfterClose;
    D->AfterCancel = OldAfterCancel;
  }
  if (FMasterDataset && !FMasterDataset->ComponentState().Contains(csDestroying))
    FMasterDataset->AfterScroll = OldMasterAfterScroll;
  OldAfterEdit = OldAfterInsert = OldAfterOpen = OldAfterPost = OldAfterScroll = nullptr;
  OldBeforeDelete = OldAfterDelete = OldAfterClose = OldAfterCancel = OldMasterAfterScroll = nullptr;
  FMasterDataset = nullptr;
  FEventsOverloaded = false;
  // The bookmarks belong to the data set being released and mean nothing for another one.
  if (FVirtualRecList) FVirtualRecList->Clear();
}

void TDBSumListProducer::DataSetAfterCancel(TDataSet* DataSet) {
  if (OldAfterCancel) OldAfterCancel(DataSet);
  // The totals need no correction here, because edited values enter them only at the post.
  FTryedInsert = false;
}

void TDBSumListProducer::DataSetAfterClose(TDataSet* DataSet) {
  if (FActive) {
    for (Integer I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      S->SumValue = S->Value = S->FSumValueAsSum = 0;
      S->FNotNullRecordCount = 0;
    }
    DoSumListChanged();
    FChanging = false;
  }
  FVirtualRecList->Clear();
  FDeletePending = false;
  if (OldAfterClose) OldAfterClose(DataSet);
}

// Notes what the row contributes before the user changes it, for DataSetAfterPost to subtract.
// VarValue is kept beside Value because a Value of 0 may mean a Null or a true zero, and averages
// must know which.
void TDBSumListProducer::DataSetAfterEdit(TDataSet* DataSet) {
  if (FActive)
    for (Integer I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      if (!S->TakesPart()) continue;
      TField* F = SumField(S);
      if (S->GroupOperation() == goCount) {
        S->Value = !S->FieldName().isEmpty() && IsNullField(F) ? 0 : Unit;
      } else {
        S->Value = Scaled(F);
      }
      S->VarValue = F ? F->Value() : Null();
    }
  if (OldAfterEdit) OldAfterEdit(DataSet);
}

void TDBSumListProducer::DataSetAfterInsert(TDataSet* DataSet) {
  if (FActive) {
    for (Integer I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      if (!S->TakesPart()) continue;
      // A new record is in no total until it is posted, whatever values it was given as it was made.
      S->VarValue = Null();
      S->Value = 0;
    }
    if (FVirtualRecords && !FDataSet->IsSequenced()) {
      // Where a new record has no bookmark before it is posted, FTryedInsert leaves the list entry
      // to DataSetAfterPost.
      const TBookmark B = FDataSet->GetBookmark();
      if (!B.isEmpty())
        FVirtualRecList->Add(B);
      else
        FTryedInsert = true;
    }
  }
  if (OldAfterInsert) OldAfterInsert(DataSet);
}

void TDBSumListProducer::DataSetAfterOpen(TDataSet* DataSet) {
  // Done before the application's handler, which therefore finds the new totals.
  if (FActive) RecalcAll();
  if (OldAfterOpen) OldAfterOpen(DataSet);
}

void TDBSumListProducer::DataSetAfterPost(TDataSet* DataSet) {
  if (FActive && dynamic_cast<IMemTableEh*>(FDataSet)) {
    // An in-memory table tells its rows' changes on its own, sometimes in the middle of the post: the totals are
    // taken again over the rows shown, so a change is never counted twice.
    FTryedInsert = false;
    RecalcAll();
  } else if (FActive) {
    for (Integer I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      if (!S->TakesPart()) continue;
      TField* F = SumField(S);
      const bool FNull = IsNullField(F);
      switch (S->GroupOperation()) {
        // The old contribution goes out and the new one comes in: with a sum of 1000000, changing
        // 20 to 35 gives 350000 + 1000000 - 200000 = 1150000. An inserted row has Value 0 and is
        // simply added.
        case goSum:
          if (FNull)
            S->SumValue -= S->Value;
          else
            S->SumValue = Scaled(F) + S->SumValue - S->Value;
          break;
        // The divisor moves only when the field turns from Null to a value or back. With 10 and
        // Null the parts are 100000 over 1; setting the Null to 20 gives 300000 over 2, an average
        // of 150000.
        case goAvg:
          if (FNull) {
            if (!S->VarValue.IsNull()) S->FNotNullRecordCount -= 1;
            S->FSumValueAsSum -= S->Value;
          } else {
            if (S->VarValue.IsNull()) S->FNotNullRecordCount += 1;
            S->FSumValueAsSum = Scaled(F) + S->FSumValueAsSum - S->Value;
          }
          FinishAverage(S);
          break;
        // A row that counted before and still counts takes 10000 out and puts 10000 back; an
        // inserted one adds 10000.
        case goCount:
          if (!S->FieldName().isEmpty() && FNull)
            S->SumValue -= S->Value;
          else
            S->SumValue = S->SumValue - S->Value + Unit;
          break;
      }
      // The change is counted once; a second post of the same record starts from its new value.
      S->Value = S->GroupOperation() == goCount ? (!S->FieldName().isEmpty() && FNull ? 0 : Unit) : Scaled(F);
      S->VarValue = F ? F->Value() : Null();
    }
    // Finds the place that keeps the list in bookmark order, as IndexOfVirtualRecord needs. With
    // 10, 20, 40, a start at 20 and a new 30, the search moves on to 40, stops there and inserts
    // at index 2. An empty list inserts at 0, and a record beyond the last is appended.
    if (FTryedInsert && FVirtualRecords) {
      const TBookmark B = FDataSet->GetBookmark();
      const Integer N = FVirtualRecList->Count();
      Integer Pos = FOldRecNo < 0 || FOldRecNo >= N ? 0 : FOldRecNo;
      if (N > 0 && Pos < N) {
        if (DataSetCompareBookmarksEh(FDataSet, FVirtualRecList->Items(Pos), B) > 0) {
          while (Pos > 0 && DataSetCompareBookmarksEh(FDataSet, FVirtualRecList->Items(Pos - 1), B) > 0) --Pos;
        } else {
          while (Pos < N && DataSetCompareBookmarksEh(FDataSet, FVirtualRecList->Items(Pos), B) < 0) ++Pos;
        }
      }
      FVirtualRecList->Insert(Pos, B);
      FTryedInsert = false;
    }
    DoSumListChanged();
    VerifyTotals(this, "TDBSumListProducer::DataSetAfterPost");
  }
  if (OldAfterPost) OldAfterPost(DataSet);
}

void TDBSumListProducer::DataSetAfterScroll(TDataSet* DataSet) {
  if (GWalking == this) return;
  if (OldAfterScroll) OldAfterScroll(DataSet);
  // FChanging is up during RecalcAll's own walk; without this test each step could start another
  // recalculation inside it.
  if (!FActive || FChanging || !FDataSet) return;
  // No event taken over here reports a changed filter, so it is noticed at the next scroll. The
  // application's handler has run already, so a filter it sets is seen as well.
  if (FDataSet->Filtered()) {
    if (FDataSet->Filter() != FFilter || !FFiltered) RecalcAll();
  } else if (FFiltered) {
    RecalcAll();
  }
}

void TDBSumListProducer::DataSetBeforeDelete(TDataSet* DataSet) {
  // Called first because it may throw to refuse the delete, in which case nothing is noted.
  if (OldBeforeDelete) OldBeforeDelete(DataSet);
  FDeletePending = false;
  if (!FActive) return;
  // What the record contributes is taken now and subtracted once the delete went through.
  FDeleting.assign(size_t(FSumCollection->Count()), {0, false});
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (!S->TakesPart()) continue;
    TField* F = SumField(S);
    // The second member says whether the field held a value, which an average needs to decide if
    // its divisor drops.
    FDeleting[size_t(I)] = {S->GroupOperation() == goCount ? (!S->FieldName().isEmpty() && IsNullField(F) ? 0 : Unit)
                                                           : Scaled(F),
                            !IsNullField(F)};
  }
  // Raised only once all amounts are noted. If the delete fails, no AfterDelete comes and the next
  // attempt starts afresh.
  FDeletePending = true;
  if (FVirtualRecords && !FDataSet->IsSequenced()) {
    // The list entry is looked up now, while the cursor is still on the record; afterwards it
    // stands on another one.
    const Integer I = IndexOfVirtualRecord(FDataSet->GetBookmark());
    if (I >= 0) FVirtualRecList->DeleteItem(I);
  }
}

void TDBSumListProducer::DataSetAfterDelete(TDataSet* DataSet) {
  if (FActive && FDeletePending) {
    FDeletePending = false;
    if (dynamic_cast<IMemTableEh*>(FDataSet)) {
      // As after a post: the in-memory table has told the delete already, so the totals are taken again.
      RecalcAll();
    } else {
      for (Integer I = 0; I < FSumCollection->Count() && size_t(I) < FDeleting.size(); ++I) {
        TDBSum* S = FSumCollection->Items(I);
        if (!S->TakesPart()) continue;
        // Amounts are matched to sums by position. Removing 20 from an average of 300000 over 2
        // leaves 100000 over 1; a deleted Null changes neither part.
        const auto [Amount, NotNull] = FDeleting[size_t(I)];
        switch (S->GroupOperation()) {
          case goSum:
          case goCount: S->SumValue -= Amount; break;
          case goAvg:
            S->FSumValueAsSum -= Amount;
            if (NotNull) S->FNotNullRecordCount -= 1;
            FinishAverage(S);
            break;
        }
      }
      DoSumListChanged();
      VerifyTotals(this, "TDBSumListProducer::DataSetAfterDelete");
    }
  }
  if (OldAfterDelete) OldAfterDelete(DataSet);
}

void TDBSumListProducer::MasterDataSetAfterScroll(TDataSet* DataSet) {
  if (OldMasterAfterScroll) OldMasterAfterScroll(DataSet);
  if (FActive && !FChanging) RecalcAll();
}

// ---- recalculation ----------------------------------------------------------------------------------------------
void TDBSumListProducer::ClearSumValues() {
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    S->SumValue = S->Value = S->FSumValueAsSum = 0;
    S->FNotNullRecordCount = 0;
  }
  // During a walking recalculation listeners hear these zeros first and are called again at the
  // end, so they must accept an intermediate state.
  DoSumListChanged();
}

void TDBSumListProducer::RecalcAll() {
  if (!FDataSet) return;
  // An in-memory table computes the aggregates itself, unless a sum needs a calculated field.
  if (!OwnerLoading() && FActive && FDataSet->Active() && dynamic_cast<IMemTableEh*>(FDataSet)) {
    // A single calculated field sends all the sums through the walk, so they come from one source.
    bool Calculated = false;
    for (Integer I = 0; I < FSumCollection->Count() && !Calculated; ++I)
      if (TField* F = SumField(FSumCollection->Items(I))) Calculated = F->Calculated();
    if (!Calculated) {
      RecalcAllForIntMemTable();
      RememberFilter();
      return;
    }
  }
  if ((!FDesignTimeWork && OwnerDesigning()) || OwnerLoading() || !FActive || !FDataSet->Active() ||
      !FEventsOverloaded)
    return;
  // Runs on each way out, including an exception, so scroll handling cannot stay muted. It sits
  // outside the block that disables the controls, so they are enabled again while FChanging is
  // still up.
  auto Finally = ScopeGuard([&] {
    FChanging = false;
    DoSumListChanged();
  });
  ClearSumValues();
  // The list is about to be rebuilt, so the old search position no longer fits it.
  FOldRecNo = -1;
  if (OnRecalcAll) OnRecalcAll(FOwner);
  // The totals stay as OnRecalcAll left them, which is zero for those it does not set.
  if (FExternalRecalc) {
    RememberFilter();
    return;
  }
  bool Any = false;
  for (Integer I = 0; I < FSumCollection->Count() && !Any; ++I) Any = FSumCollection->Items(I)->TakesPart();
  if (Any || FVirtualRecords) {
    const Integer N = FSumCollection->Count();
    // Each field is read once per record, however many sums use it.
    std::vector<TField*> Distinct;
    // Maps each sum to its field's entry: a sum and an average of Price plus a count without a
    // field give two entries, Price and null, and the slots 0, 0, 1. The null entry reads as Null
    // with amount 0.
    std::vector<size_t> Slot(static_cast<size_t>(N), 0);
    for (Integer I = 0; I < N; ++I) {
      TField* F = SumField(FSumCollection->Items(I));
      auto It = std::find(Distinct.begin(), Distinct.end(), F);
      Slot[size_t(I)] = size_t(It - Distinct.begin());
      if (It == Distinct.end()) Distinct.push_back(F);
    }
    std::vector<Int64> Amount(Distinct.size());
    std::vector<char> IsNull(Distinct.size());
    TBookmark Kept;
    const bool HasRecords = dynamic_cast<IMemTableEh*>(FDataSet) ? FDataSet->RecordCount() > 0 : true;
    if (HasRecords) Kept = FDataSet->GetBookmark();
    FDataSet->DisableControls();
    auto Enable = ScopeGuard([&] { FDataSet->EnableControls(); });
    FVirtualRecList->Clear();
    // Raised before the first move, since First already triggers the scroll handler.
    FChanging = true;
    FDataSet->First();
    while (!FDataSet->Eof()) {
      for (size_t D = 0; D < Distinct.size(); ++D) {
        IsNull[D] = IsNullField(Distinct[D]);
        Amount[D] = IsNull[D] ? 0 : Scaled(Distinct[D]);
      }
      for (Integer I = 0; I < N; ++I) {
        TDBSum* S = FSumCollection->Items(I);
        if (!S->TakesPart()) continue;
        const size_t D = Slot[size_t(I)];
        const bool FNull = IsNull[D];
        switch (S->GroupOperation()) {
          case goSum:
            if (!FNull) S->SumValue += Amount[D];
            break;
          case goAvg:
            if (!FNull) S->FNotNullRecordCount += 1;
            // Only the parts grow here; a Null adds 0 and leaves the divisor alone.
            S->FSumValueAsSum += Amount[D];
            break;
          case goCount:
            if (S->FieldName().isEmpty() || !FNull) S->SumValue += Unit;
            break;
        }
      }
      // Added in walking order, which is the order the searches in the list depend on.
      if (FVirtualRecords) FVirtualRecList->Add(FDataSet->GetBookmark());
      FDataSet->Next();
    }
    // The row may have left the view, for example through a new filter; the cursor then goes to
    // the first record.
    if (!Kept.isEmpty() && BookmarkInVisibleView(Kept))
      FDataSet->GotoBookmark(Kept);
    else
      FDataSet->First();
    // Until this point an average's SumValue is still zero, so the division must come before
    // OnAfterRecalcAll.
    for (Integer I = 0; I < N; ++I)
      if (FSumCollection->Items(I)->GroupOperation() == goAvg) FinishAverage(FSumCollection->Items(I));
  }
  if (OnAfterRecalcAll) OnAfterRecalcAll(FOwner);
  // Done while FChanging is still up, so the first scroll that is heard compares against the
  // filter just used.
  RememberFilter();
}

void TDBSumListProducer::RecalcAllForIntMemTable() {
  auto* MT = dynamic_cast<IMemTableEh*>(FDataSet);
  if (!MT || OwnerLoading() || !FActive || !FDataSet->Active()) return;
  MT->FetchRecords(-1);
  // Whatever this handler writes into a sum that takes part is overwritten by the table's result
  // below.
  if (OnRecalcAll) OnRecalcAll(FOwner);
  for (Integer I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    if (!S->TakesPart()) continue;
    const TAggrFunctionEh Fn = S->GroupOperation() == goSum   ? agfSumEh
                               : S->GroupOperation() == goAvg ? agfAvg
                                                              : agfCountEh;
    TAggrResultArr Res;
    MT->GetAggregatedValuesForRange(TBookmark(), TBookmark(), S->FieldName(), Res,
                                    Fn == agfAvg ? TAggrFunctionsEh{agfSumEh, agfAvg} : TAggrFunctionsEh{Fn});
    // A Null or empty result, as an aggregate over no values may give, becomes 0; 12.345 becomes
    // 123450.
    auto ScaledOf = [](const Variant& V) {
      return V.IsNull() || V.IsEmpty() ? Int64(0) : Nearest((long double)V.AsDouble() * Unit);
    };
    S->SumValue = ScaledOf(Res[size_t(Fn)]);
    // An average keeps its running parts too: a later change of one record starts from them.
    S->FSumValueAsSum = Fn == agfAvg ? ScaledOf(Res[agfSumEh]) : 0;
    S->FNotNullRecordCount = Fn == agfAvg ? Res[agfCountEh].AsInteger() : 0;
  }
  if (OnAfterRecalcAll) OnAfterRecalcAll(FOwner);
  // Listeners are told last, so they also see what OnAfterRecalcAll changed.
  DoSumListChanged();
  VerifyTotals(this, "TDBSumListProducer::RecalcAllForIntMemTable");
}

PUBLISHED_BEGIN(TDBSum)
  PUBLISH_PROPERTY(FieldName, &TDBSum::FieldName, &TDBSum::SetFieldName);
  // Streaming leaves out a value equal to the default, so the default must match what a new sum
  // starts with. Loaded values pass through the setter like any assignment.
  PUBLISH_PROPERTY(GroupOperation, &TDBSum::GroupOperation, &TDBSum::SetGroupOperation).Default(goSum);
PUBLISHED_END

PUBLISHED_BEGIN(TDBSumListProducer)
  PUBLISH_PROPERTY(Active, &TDBSumListProducer::Active, &TDBSumListProducer::SetActive).Default(true);
  // While the owner loads, this setter only stores the flag, because RecalcAll returns early then.
  PUBLISH_PROPERTY(ExternalRecalc, &TDBSumListProducer::ExternalRecalc, &TDBSumListProducer::SetExternalRecalc)
      .Default(false);
  PUBLISH_PROPERTY(VirtualRecords, &TDBSumListProducer::VirtualRecords, &TDBSumListProducer::SetVirtualRecords)
      .Default(false);
  PUBLISH_EVENT(SumListChanged);
  PUBLISH_EVENT(OnAfterRecalcAll);
  PUBLISH_EVENT(OnRecalcAll);
PUBLISHED_END
