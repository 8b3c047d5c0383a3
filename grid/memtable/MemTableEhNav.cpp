// The memory table: bookmarks, positioning, Locate/Lookup and the record filter with its extra filters.
#include <cstring>

#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"

// Finds, marks and filters records of the memory table. A bookmark holds a record's address plus
// two position hints, in the view and in the storage, which are refreshed before they are relied
// on, so bookmarks survive sorting and refiltering. Locate, Lookup and LookupAll share FindRec,
// which searches the view rows and then pulls more records from the driver until the key turns up
// or the driver runs dry. RecordFilter decides on a record by combining filter text, event
// handler, master-detail link and extra filters. The extra filters live in a collection whose
// Update rebuilds the active list and their expressions, then has the table refresh its view.
IMPLEMENT_CLASS(TMemTableFilterItemEh, TCollectionItem)
IMPLEMENT_CLASS(TMemTableFiltersEh, TCollection)

// ---- bookmarks --------------------------------------------------------------------------------------------------
TBookmarkDataEh TCustomMemTableEh::ReadBookmark(const TBookmark& B) const {
  TBookmarkDataEh D;
  if (B.size() >= Integer(sizeof(TBookmarkDataEh))) std::memcpy(&D, B.constData(), sizeof(TBookmarkDataEh));
  return D;
}

void TCustomMemTableEh::WriteBookmark(TBookmark& B, const TBookmarkDataEh& D) const {
  B.resize(Integer(sizeof(TBookmarkDataEh)));
  std::memcpy(B.data(), &D, sizeof(TBookmarkDataEh));
}

// Refreshes the position hints; false when the record is no longer stored.
bool TCustomMemTableEh::RefreshBookmarkHints(TBookmarkDataEh& D) const {
  TRecordsListEh* RL = MemTableData()->RecordsList();
  const Integer Count = FRecordsView->Count();
  // Fast path: when both hints still point at the record, nothing is searched. One wrong hint is
  // enough to have both worked out again.
  if (D.RecViewIndex >= 0 && D.RecViewIndex < Count && FRecordsView->Rec(D.RecViewIndex) == D.MemRec &&
      D.InSortedListIndex >= 0 && D.InSortedListIndex < RL->Count() && RL->Rec(D.InSortedListIndex) == D.MemRec)
    return true;
  // The record's address is only trusted once the storage confirms it still holds it.
  Integer Pos = -1;
  if (D.InSortedListIndex >= 0 && D.InSortedListIndex < RL->Count() && RL->Rec(D.InSortedListIndex) == D.MemRec)
    Pos = D.InSortedListIndex;
  else
    // Compared by address only: the bookmark's record may have been freed, so it is not asked for its position.
    for (Integer I = 0; I < RL->Count() && Pos < 0; ++I)
      if (RL->Rec(I) == D.MemRec) Pos = I;
  D.InSortedListIndex = Pos;
  // IndexOfRec is called only for a record just found in the storage. A stored record that is
  // filtered out gets -1 here while the function still returns true.
  D.RecViewIndex = Pos >= 0 ? FRecordsView->IndexOfRec(D.MemRec) : -1;
  return Pos >= 0;
}

void TCustomMemTableEh::GetBookmarkData(TRecBuf Buffer, TBookmark& Data) {
  // While instant reading, the bookmark is the row being read.
  TMTRecBuf* B = !FInstantBuffers.empty() ? RecBuf(FInstantBuffers.back()) : RecBuf(Buffer);
  WriteBookmark(Data, B->BookmarkData);
}

void TCustomMemTableEh::SetBookmarkData(TRecBuf Buffer, const TBookmark& Data) {
  RecBuf(Buffer)->BookmarkData = ReadBookmark(Data);
}

TBookmarkFlag TCustomMemTableEh::GetBookmarkFlag(TRecBuf Buffer) { return RecBuf(Buffer)->BookmarkFlag; }
void TCustomMemTableEh::SetBookmarkFlag(TRecBuf Buffer, TBookmarkFlag Value) { RecBuf(Buffer)->BookmarkFlag = Value; }

TMemoryRecordEh* TCustomMemTableEh::BookmarkToRec(const TBookmark& Bookmark) const {
  return ReadBookmark(Bookmark).MemRec;
}

// Only the address is filled in; the position hints are worked out when the bookmark is first
// used.
TBookmark TCustomMemTableEh::RecToBookmark(TMemoryRecordEh* R) const {
  TBookmark B;
  TBookmarkDataEh D;
  D.MemRec = R;
  WriteBookmark(B, D);
  return B;
}

// Row numbers start at 1 and 0 means no row. A stored record outside the view has RecViewIndex -1,
// which also comes out as 0.
Integer TCustomMemTableEh::BookmarkToRecNo(const TBookmark& Bookmark) {
  if (Bookmark.isEmpty()) return 0;
  TBookmarkDataEh D = ReadBookmark(Bookmark);
  if (!RefreshBookmarkHints(D)) return 0;
  return D.RecViewIndex + 1;
}

// Valid means stored, not visible. The refreshed hints are written back into the caller's
// bookmark, and BookmarkInVisibleView depends on that when it reads the bookmark again.
bool TCustomMemTableEh::BookmarkValid(const TBookmark& Bookmark) {
  if (Bookmark.isEmpty() || !Active()) return false;
  TBookmarkDataEh D = ReadBookmark(Bookmark);
  RefreshBookmarkHints(D);
  WriteBookmark(const_cast<TBookmark&>(Bookmark), D);
  return D.InSortedListIndex >= 0;
}

bool TCustomMemTableEh::BookmarkInVisibleView(const TBookmark& Bookmark) {
  if (!BookmarkValid(Bookmark)) return false;
  return ReadBookmark(Bookmark).RecViewIndex >= 0;
}

// An empty bookmark sorts before any other, and two empty ones are equal.
Integer TCustomMemTableEh::CompareBookmarks(const TBookmark& B1, const TBookmark& B2) {
  if (B1.isEmpty() && B2.isEmpty()) return 0;
  if (B1.isEmpty()) return -1;
  if (B2.isEmpty()) return 1;
  TBookmarkDataEh D1 = ReadBookmark(B1), D2 = ReadBookmark(B2);
  RefreshBookmarkHints(D1);
  RefreshBookmarkHints(D2);
  // Rows in the view order by row; otherwise by storage position.
  Integer K1 = D1.RecViewIndex, K2 = D2.RecViewIndex;
  // View rows and storage positions can't be compared with each other, so if either record is
  // outside the view both switch to storage. With view rows 2 and -1 and storage positions 9 and
  // 5, the keys are 9 and 5 and the result is 1.
  if (K1 < 0 || K2 < 0) {
    K1 = D1.InSortedListIndex;
    K2 = D2.InSortedListIndex;
  }
  return K1 > K2 ? 1 : K1 < K2 ? -1 : 0;
}

void TCustomMemTableEh::InternalGotoBookmark(const TBookmark& Bookmark) {
  TBookmarkDataEh D = ReadBookmark(Bookmark);
  // Being stored is not enough here: the cursor can only stand on a row of the view.
  if (!RefreshBookmarkHints(D) || D.RecViewIndex < 0) DatabaseError(SRecordNotFound, this);
  FRecordPos = D.RecViewIndex;
  // The instant reading row has to move together with the cursor position.
  FInstantReadCurRowNum = FRecordPos;
}

void TCustomMemTableEh::InternalSetToRecord(TRecBuf Buffer) {
  TMTRecBuf* B = RecBuf(Buffer);
  TBookmarkDataEh D = B->BookmarkData;
  // A buffer without a record leaves the position as it is and raises no error.
  if (!D.MemRec) return;
  if (!RefreshBookmarkHints(D) || D.RecViewIndex < 0) DatabaseError(SRecordNotFound, this);
  FRecordPos = D.RecViewIndex;
  FInstantReadCurRowNum = FRecordPos;
}

// Returns false, without moving, for a record that is not in the view. SetRecNo counts from 1,
// hence Row + 1.
bool TCustomMemTableEh::GotoRec(TObject* R) {
  CheckActive();
  const Integer Row = FRecordsView->IndexOfRec(static_cast<TMemoryRecordEh*>(R));
  if (Row < 0) return false;
  SetRecNo(Row + 1);
  return true;
}

// ---- locating --------------------------------------------------------------------------------------------------
Integer TCustomMemTableEh::FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                                   Integer StartRecIndex, bool TryUseIndex) {
  const std::vector<TField*> Fields = GetFieldList(KeyFields);
  // Locate options and fields without a stored value need the full comparison through field
  // objects. Otherwise stored values can be compared directly or found through an index.
  bool Slow = !Options.Empty();
  for (TField* F : Fields)
    if (!IsDataField(F)) Slow = true;
  auto MatchRow = [&](Integer Row) {
    // Makes the row readable through the fields for the time of the comparison; the guard ends it
    // even if the comparison throws.
    InstantReadEnter(Row);
    auto Leave = ScopeGuard([this] { InstantReadLeave(); });
    return RecordMatchesKey(Fields, KeyValues, Options);
  };
  Integer Result = -1;
  if (Slow) {
    for (Integer Row = std::max(StartRecIndex, 0); Row < FRecordsView->Count() && Result < 0; ++Row)
      if (MatchRow(Row)) Result = Row;
  } else {
    TMTIndexEh* X = TryUseIndex ? MemTableData()->RecordsList()->Indexes()->GetIndexForFields(KeyFields) : nullptr;
    if (X && X->Active()) {
      std::vector<TMemoryRecordEh*> Recs;
      X->FillMatchedRecsList(KeyValues, Recs);
      for (TMemoryRecordEh* R : Recs) {
        const Integer Row = FRecordsView->IndexOfRec(R);
        // The index returns records in its own order, so the lowest view row is kept. Records
        // outside the view have row -1 and drop out when StartRecIndex is 0 or more.
        if (Row >= StartRecIndex && (Result < 0 || Row < Result)) Result = Row;
      }
    } else {
      for (Integer Row = std::max(StartRecIndex, 0); Row < FRecordsView->Count() && Result < 0; ++Row) {
        TMemoryRecordEh* R = FRecordsView->Rec(Row);
        bool Match = true;
        for (size_t I = 0; I < Fields.size() && Match; ++I) {
          // A single key field takes KeyValues as it is; several fields take an array, read from
          // its own lower bound.
          const Variant Key = Fields.size() == 1 ? KeyValues : KeyValues.GetElement(VarArrayLowBound(KeyValues, 1) + Integer(I));
          Match = VarEqualsEh(std::as_const(*R).Data().at(size_t(Fields[I]->FieldNo() - 1)), Key);
        }
        if (Match) Result = Row;
      }
    }
  }
  // Records not yet read from the driver may hold the key.
  while (Result < 0 && FDataDriver && !FDataDriver->ProviderEOF()) {
    BeginRecordsViewUpdate();
    auto End = ScopeGuard([this] { EndRecordsViewUpdate(false); });
    const Integer Before = FRecordsView->Count();
    // Fetching in steps of one stops the reading as soon as the key is found. A fetch that brings
    // nothing ends the loop, which would otherwise never finish.
    if (FetchRoutine(1) == 0) break;
    for (Integer Row = std::max(Before, StartRecIndex); Row < FRecordsView->Count() && Result < 0; ++Row)
      if (MatchRow(Row)) Result = Row;
  }
  return Result;
}

bool TCustomMemTableEh::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  CheckBrowseMode();
  // An empty table can still succeed if it has a driver, since FindRec may fetch the record.
  if (Bof() && Eof() && !FDataDriver) return false;
  const Integer Row = FindRec(KeyFields, KeyValues, Options, 0, true);
  if (Row < 0) return false;
  BeginRecordsViewUpdate();
  {
    auto End = ScopeGuard([this] { EndRecordsViewUpdate(false); });
    // The scroll events fire only after a match, so a failed Locate leaves cursor and handlers
    // untouched.
    DoBeforeScroll();
    FRecordPos = Row;
    FInstantReadCurRowNum = Row;
  }
  FRecordsViewUpdated = false;
  // Resync reloads the buffers around FRecordPos, so the position must already be set.
  Resync(TResyncMode{rmExact, rmCenter});
  DoAfterScroll();
  return true;
}

// Reads the result fields of the first match without moving the cursor, and returns Null when
// nothing matches.
Variant TCustomMemTableEh::Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields) {
  Variant Result = Null();
  FRecordsView->CatchChanged = false;
  const Integer Row = FindRec(KeyFields, KeyValues, TLocateOptions(), 0, true);
  if (Row >= 0) {
    InstantReadEnter(Row);
    auto Leave = ScopeGuard([this] { InstantReadLeave(); });
    Result = FieldValues(ResultFields);
  }
  // FindRec may have fetched records and changed the view. The buffers are then brought back in
  // line, but only while browsing, so an edit in progress is not disturbed.
  if (FRecordsView->CatchChanged && State() == dsBrowse) Resync(TResyncMode());
  return Result;
}

Variant TCustomMemTableEh::LookupAll(const String& KeyFields, const Variant& KeyValues, const String& ResultFields,
                                     TLocateOptions) {
  std::vector<Variant> Found;
  FRecordsView->CatchChanged = false;
  Integer Start = 0;
  for (;;) {
    // Each search starts just after the last match: with matches in rows 2 and 5, Start goes 0, 3,
    // 6. The final, failing search also reads whatever the driver still has to give.
    const Integer Row = FindRec(KeyFields, KeyValues, TLocateOptions(), Start, false);
    if (Row < 0) break;
    InstantReadEnter(Row);
    auto Leave = ScopeGuard([this] { InstantReadLeave(); });
    Found.push_back(FieldValues(ResultFields));
    Start = Row + 1;
  }
  if (FRecordsView->CatchChanged && State() == dsBrowse) Resync(TResyncMode());
  // The result's shape depends on the number of matches: an unassigned Variant for none, the bare
  // value for one, an array for more.
  if (Found.empty()) return Variant();
  if (Found.size() == 1) return Found[0];
  return VarArrayOf(Found);
}

// ---- record filter ---------------------------------------------------------------------------------------------
bool TCustomMemTableEh::RecordFilter(TMemoryRecordEh* R) {
  if (!FActive) return true;
  const bool TextFilter = Filtered() && FFilterExpr && FFilterExpr->HasData();
  const bool EventFilter = Filtered() && bool(OnFilterRecord);
  const bool Extra = FExtraFilters->ActiveFilterCount() > 0;
  // When the provider side does the master-detail selection, the fetched records are not tested
  // again here.
  const bool Detail = FDetailMode && FMasterDetailSide != mdsOnProviderEh;
  if (!TextFilter && !EventFilter && !Extra && !Detail) return true;
  bool Accept = true;
  // Event handlers read the record through the table's fields, so it needs a buffer in dsFilter
  // state with its calculated fields. Text and detail tests read the stored values and do without
  // that cost.
  const bool NeedBuffer = EventFilter || FExtraFilters->HasEventActiveFilter();
  TRecBuf Temp = 0;
  TDataSetState Save = State();
  TRecBuf SaveFilter = FFilterBuffer;
  if (NeedBuffer) {
    Temp = AllocRecordBuffer();
    Save = SetTempState(dsFilter);
    FFilterBuffer = Temp;
    TMTRecBuf* B = RecBuf(Temp);
    FillBufferFromRow(B, -1, R, nullptr);
    B->NeedUpdateCalcFields = true;
    GetCalcFields(Temp);
  }
  auto Restore = ScopeGuard([&] {
    if (NeedBuffer) {
      // The previous filter buffer is put back before Temp is freed, so FFilterBuffer never points
      // to released memory.
      FFilterBuffer = SaveFilter;
      RestoreState(Save);
      FreeRecordBuffer(Temp);
    }
  });
  try {
    if (TextFilter) Accept = FFilterExpr->IsCurRecordInFilter(R);
    if (Accept && EventFilter) OnFilterRecord(this, Accept);
    if (Accept && Detail) {
      if (FDetailRecListActive) {
        Accept = std::find(FDetailRecList.begin(), FDetailRecList.end(), R) != FDetailRecList.end();
      } else {
        const TIntArray Idx = MemTableData()->DataStruct()->FieldsIndex(FDetailFields);
        // One detail field is compared as a plain value, several as a combined one, to match the
        // form of FMasterValues.
        const Variant V =
            Idx.size() == 1 ? std::as_const(*R).Data().at(size_t(Idx[0])) : R->DataIndexValues(Idx, dvvValueEh);
        Accept = VarEqualsEh(V, FMasterValues);
      }
    }
    if (Accept && Extra) Accept = FExtraFilters->IsCurRecordInFilter(R);
  } catch (EAbort&) {
    throw;
  } catch (...) {
    InternalHandleException();
  }
  return Accept;
}

// RecordFilter passes every record without looking at it.
bool TCustomMemTableEh::FiltersNothing() const {
  if (!FActive) return true;
  return !(Filtered() && FFilterExpr && FFilterExpr->HasData()) && !(Filtered() && bool(OnFilterRecord)) &&
         FExtraFilters->ActiveFilterCount() == 0 && !(FDetailMode && FMasterDetailSide != mdsOnProviderEh);
}

// The filter text alone decides, and it is made only of tests of stored values: RecordFilter comes to those tests.
const TDataSetExprParserEh* TCustomMemTableEh::TextTermsFilter() const {
  if (!FActive || !Filtered() || !FFilterExpr || !FFilterExpr->HasData() || (!FFilterExpr->HasTextTerms() && !FFilterExpr->HasTermTree()))
    return nullptr;
  if (OnFilterRecord || FExtraFilters->ActiveFilterCount() > 0 || (FDetailMode && FMasterDetailSide != mdsOnProviderEh))
    return nullptr;
  return FFilterExpr.get();
}

std::unique_ptr<TRecordFilter> TCustomMemTableEh::CreateFilterExpr(const String& Text, TFilterOptions Options) {
  // The text is checked here and evaluated on the stored records by the view.
  if (!FilterTextIsBlank(Text) && Active()) {
    // P is discarded after parsing; its only purpose is to let bad text raise an error. A closed
    // table skips the check.
    TDataSetExprParserEh P(MemTableData()->DataStruct(), dsptFilterEh, Options);
    P.ParseExpression(Text);
  }
  return nullptr;
}

void TCustomMemTableEh::FilterChanged() {
  if (Filtered() && !FilterTextIsBlank(Filter())) {
    auto E = std::make_unique<TDataSetExprParserEh>(MemTableData()->DataStruct(), dsptFilterEh, FilterOptions());
    E->ParseExpression(Filter());
    // The new expression is installed only after parsing, so text that fails to parse leaves the
    // previous one in place.
    FFilterExpr = std::move(E);
  } else {
    FFilterExpr.reset();
  }
  if (!Active()) return;
  RefreshView();
  CursorPosChanged();
  First();
}

void TCustomMemTableEh::SetOptions(TMemTableOptionsEh Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  TFilterOptions O = FilterOptions();
  if (Value.Contains(mtoTextFieldsCaseInsensitive))
    O.Include(foCaseInsensitive);
  else
    O.Exclude(foCaseInsensitive);
  // Case handling is kept in the filter options, so the table option is carried over to them. The
  // sort order is applied again afterwards.
  SetFilterOptions(O);
  if (Active() && !FSortOrder.isEmpty()) ApplySortOrderToView();
}

// ---- extra filters --------------------------------------------------------------------------------------------------
namespace {
// The extra filter at the address Item, compared by address only: an item deleted before is refused, never read.
TMemTableFilterItemEh* FindExtraFilterItem(TMemTableFiltersEh* Filters, TCollectionItem* Item) {
  for (Integer I = 0; I < Filters->Count(); ++I)
    if (static_cast<TCollectionItem*>(Filters->Items(I)) == Item) return Filters->Items(I);
  return nullptr;
}
}  // namespace

TMemTableFilterItemEh* TCustomMemTableEh::AddExtraFilter(const String& Filter, const TFilterRecordEvent& Handler) {
  // Holds back notifications, so setting text, handler and active flag leads to a single refilter
  // in EndUpdate.
  FExtraFilters->BeginUpdate();
  TMemTableFilterItemEh* Item = nullptr;
  {
    auto End = ScopeGuard([this] { FExtraFilters->EndUpdate(); });
    Item = FExtraFilters->Add();
    Item->SetFilter(Filter);
    Item->SetOnFilterRecord(Handler);
    Item->SetActive(true);
  }
  return FExtraFilters->Items(FExtraFilters->Count() - 1);
}

bool TCustomMemTableEh::UpdateExtraFilter(TCollectionItem* AItem, const String& Filter,
                                          const TFilterRecordEvent& Handler) {
  TMemTableFilterItemEh* Item = FindExtraFilterItem(FExtraFilters, AItem);
  if (!Item) return false;
  if (Item->Filter() != Filter) {
    // Each setter of an active item refilters; the text goes last so that the handler is in place.
    Item->SetOnFilterRecord(Handler);
    Item->SetFilter(Filter);
  } else if (!Handler && !Item->OnFilterRecord()) {
    // Setting the same text would return early, so the refilter is asked for directly.
    Item->FilterProcChanged();
  } else {
    // std::function has no identity: a handler passed again is taken as its outcome having changed.
    Item->SetOnFilterRecord(Handler);
  }
  return true;
}

bool TCustomMemTableEh::DeleteExtraFilter(TCollectionItem* AItem) {
  TMemTableFilterItemEh* Item = FindExtraFilterItem(FExtraFilters, AItem);
  if (!Item) return false;
  delete Item;
  return true;
}

void TCustomMemTableEh::ExtraFiltersChanged() {
  // While the table is closed there is no view to refresh, and during destruction it must not be
  // rebuilt.
  if (!Active() || FDestroying) return;
  RefreshView();
}

TMemTableFilterItemEh::TMemTableFilterItemEh(TCollection* Collection) : TCollectionItem(Collection) {}
TMemTableFilterItemEh::~TMemTableFilterItemEh() = default;

// Copies the fields directly instead of using the setters, so the collection is notified once
// rather than up to three times.
void TMemTableFilterItemEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TMemTableFilterItemEh*>(Source)) {
    FFilter = S->FFilter;
    FOnFilterRecord = S->FOnFilterRecord;
    FActive = S->FActive;
    RecreateFilterExpr();
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TMemTableFiltersEh* TMemTableFilterItemEh::MemTableFilters() const {
  return static_cast<TMemTableFiltersEh*>(Collection());
}

void TMemTableFilterItemEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  Changed(false);
}

void TMemTableFilterItemEh::SetFilter(const String& Value) {
  if (FFilter == Value) return;
  FFilter = Value;
  // Changes to an inactive item go unannounced; SetActive announces them when it is switched on.
  if (FActive) Changed(false);
}

void TMemTableFilterItemEh::SetOnFilterRecord(const TFilterRecordEvent& Value) {
  FOnFilterRecord = Value;
  if (FActive) Changed(false);
}

void TMemTableFilterItemEh::FilterProcChanged() {
  if (FActive) Changed(false);
}

// The expression needs the structure of an open table. With the table closed it is dropped, so
// this has to run again after opening for the text to take effect.
void TMemTableFilterItemEh::RecreateFilterExpr() {
  TCustomMemTableEh* T = MemTableFilters() ? MemTableFilters()->MemTable() : nullptr;
  if (FActive && !FilterTextIsBlank(FFilter) && T && T->Active()) {
    auto E = std::make_unique<TDataSetExprParserEh>(T->MemTableData()->DataStruct(), dsptFilterEh, T->FilterOptions());
    E->ParseExpression(FFilter);
    FFilterExpr = std::move(E);
  } else {
    FFilterExpr.reset();
  }
}

bool TMemTableFilterItemEh::IsCurRecordInFilter(TMemoryRecordEh* Rec) {
  bool Accept = true;
  if (FFilterExpr) Accept = FFilterExpr->IsCurRecordInFilter(Rec);
  // The handler sees only records that passed the text. It reads their fields from the buffer
  // RecordFilter set up, which HasEventActiveFilter made it prepare.
  if (Accept && FActive && FOnFilterRecord) FOnFilterRecord(MemTableFilters()->MemTable(), Accept);
  return Accept;
}

TMemTableFiltersEh::TMemTableFiltersEh(TCustomMemTableEh* AMemTable, TClass FilterItemClass)
    : TCollection(FilterItemClass), FMemTable(AMemTable) {}

Integer TMemTableFiltersEh::IndexOfFilter(TMemTableFilterItemEh* Item) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I) == Item) return I;
  return -1;
}

// A record must pass every active filter; with none active it passes.
bool TMemTableFiltersEh::IsCurRecordInFilter(TMemoryRecordEh* Rec) {
  for (TMemTableFilterItemEh* Item : FActiveFilterItems)
    if (!Item->IsCurRecordInFilter(Rec)) return false;
  return true;
}

bool TMemTableFiltersEh::HasTextActiveFilter() const {
  for (TMemTableFilterItemEh* I : FActiveFilterItems)
    if (!I->Filter().isEmpty()) return true;
  return false;
}

bool TMemTableFiltersEh::HasEventActiveFilter() const {
  for (TMemTableFilterItemEh* I : FActiveFilterItems)
    if (I->OnFilterRecord()) return true;
  return false;
}

void TMemTableFiltersEh::RecreateFilterExpr() {
  for (Integer I = 0; I < Count(); ++I) Items(I)->RecreateFilterExpr();
}

void TMemTableFiltersEh::Update(TCollectionItem* Item) {
  TCollection::Update(Item);
  std::vector<TMemTableFilterItemEh*> Now;
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Filtered()) Now.push_back(Items(I));
  // A null Item reports a change to the collection as a whole, which matters only if the active
  // list differs. A change to a single item always goes on, since its text or handler may differ
  // while the list stays the same.
  if (!Item && Now == FActiveFilterItems) return;
  FActiveFilterItems = std::move(Now);
  RecreateFilterExpr();
  if (OnChanged) OnChanged(this);
  // Refiltering comes last because it uses the active list and the expressions just rebuilt.
  if (FMemTable) FMemTable->ExtraFiltersChanged();
}
