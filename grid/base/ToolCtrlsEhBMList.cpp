// The bookmark list of selected rows.
#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/base/ToolCtrlsEh.h"

// Keeps the bookmarks of the selected rows sorted in record order in FList, so that Find can use a
// binary search and give either a row's position or the place to insert it. The last answer is
// cached in FCache, FCacheIndex and FCacheFind, and Insert, DeleteItem and CustomSort drop it
// because positions move. Inserts and deletions end in ListChanged, which has the structure
// checked, unless an update in progress holds this back until EndUpdate. Reading the current row
// needs an active link and a data set, while Refresh and Delete need only the data set.
IMPLEMENT_CLASS(TBMListEh, TObject)

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";
}  // namespace

TBMListEh::~TBMListEh() {
  // Only the base versions are reachable here.
  TBMListEh::Clear();
}

Integer TBMListEh::CompareBookmarks(const TBookmark& B1, const TBookmark& B2) {
  if (TDataSet* DS = GetDataSet()) return DataSetCompareBookmarksEh(DS, B1, B2);
  // Without a data set the bytes decide, so a list filled through Add never dereferences nothing.
  return B1 < B2 ? -1 : (B2 < B1 ? 1 : 0);
}

TBookmark TBMListEh::GetCurrentBookmark() {
  if (!FLinkActive || !GetDataSet()) RaiseError(SDataSetClosed);
  return GetDataSet()->GetBookmark();
}

// Returns whether Item is in the list and sets Index in both cases: to its position when found,
// otherwise to the place where inserting it keeps the order. With bookmarks for rows 10, 20 and
// 30, a search for 25 tries 20, moves L to 2, tries 30, lowers Hi to 1 and returns false with
// Index 2.
bool TBMListEh::Find(const TBookmark& Item, Integer& Index) {
  // A negative FCacheIndex means that no answer is cached; a cached miss is reused as well as a
  // hit.
  if (FCacheIndex >= 0 && CompareBookmarks(Item, FCache) == 0) {
    Index = FCacheIndex;
    return FCacheFind;
  }
  bool Result = false;
  Integer Hi = Count() - 1;
  if (Hi < 0 || CompareBookmarks(FList.front(), Item) > 0) {
    Index = 0;
  } else if (CompareBookmarks(FList.back(), Item) < 0) {
    Index = Count();
  } else {
    Integer L = 0;
    while (L <= Hi) {
      const Integer Mid = (L + Hi) / 2;
      const Integer Cmp = CompareBookmarks(FList[size_t(Mid)], Item);
      if (Cmp < 0) {
        L = Mid + 1;
      } else {
        Hi = Mid - 1;
        if (Cmp == 0) {
          L = Mid;
          Result = true;
        }
      }
    }
    Index = L;
  }
  FCache = Item;
  FCacheIndex = Index;
  FCacheFind = Result;
  return Result;
}

Integer TBMListEh::IndexOf(const TBookmark& Item) {
  Integer Index = -1;
  return Find(Item, Index) ? Index : -1;
}

bool TBMListEh::CurrentRowSelected() {
  // An empty list answers first, because GetCurrentBookmark raises an error when the link is
  // inactive or there is no data set.
  if (Count() == 0) return false;
  Integer Index;
  return Find(GetCurrentBookmark(), Index);
}

void TBMListEh::SetCurrentRowSelected(bool Value) {
  const TBookmark Current = GetCurrentBookmark();
  Integer Index;
  if (Find(Current, Index) == Value) return;
  if (Value)
    Insert(Index, Current);
  else
    DeleteItem(Index);
}

// Appends without looking for the sorted position or for duplicates, so the caller must supply
// bookmarks in order; AppendBookmark does the search.
void TBMListEh::Add(const TBookmark& Item) { Insert(Count(), Item); }

void TBMListEh::Insert(Integer Index, const TBookmark& Item) {
  if (Index < 0 || Index > Count())
    throw EListError(String::fromLatin1(SListIndexError).replace(QLatin1String("%d"), QString::number(Index)));
  FList.insert(FList.begin() + Index, Item);
  // Positions moved: the cached answer would be stale even while updating.
  FCacheIndex = -1;
  FCache.clear();
  if (!Updating()) ListChanged();
}

void TBMListEh::DeleteItem(Integer Index) {
  if (Index < 0 || Index >= Count())
    throw EListError(String::fromLatin1(SListIndexError).replace(QLatin1String("%d"), QString::number(Index)));
  FList.erase(FList.begin() + Index);
  FCacheIndex = -1;
  FCache.clear();
  if (!Updating()) ListChanged();
}

void TBMListEh::Clear() {
  if (FList.empty()) return;
  BeginUpdate();
  {
    auto Cleanup = ScopeGuard([&] { EndUpdate(); });
    // Deleting from the end keeps the remaining indexes valid, while the update count holds back
    // the notification per item.
    for (Integer I = Count() - 1; I >= 0; --I) DeleteItem(I);
  }
  ListChanged();
  Invalidate();
}

namespace {
// A refresh drops bookmarks from a list whose order is stale until it sorts it at the end.
thread_local int GRefreshing = 0;
}  // namespace

void TBMListEh::ListChanged() {
  FCache.clear();
  FCacheIndex = -1;
  if (GRefreshing == 0)
    VerifyStructure("TBMListEh (a change of the selected rows)", Count(), [this] { CheckConsistency(); });
}

void TBMListEh::EndUpdate() {
  if (FUpdateCount > 0) --FUpdateCount;
  if (FUpdateCount == 0) ListChanged();
}

void TBMListEh::RaiseError(const String& Msg) { throw Exception(Msg); }

void TBMListEh::CheckConsistency() {
  auto Fail = [](const char* What) { throw Exception(String("Bookmark list inconsistent: ") + What); };
  if (FUpdateCount < 0) Fail("update count");
  for (size_t I = 0; I < FList.size(); ++I) {
    if (FList[I].isEmpty()) Fail("empty bookmark");
    // Neighbours must be strictly ascending, so a duplicate fails here just as a wrong order does.
    if (I > 0 && CompareBookmarks(FList[I - 1], FList[I]) >= 0) Fail("record order");
  }
  if (FCacheIndex < 0) return;
  const Integer N = Count();
  if (FCacheIndex > N || (FCacheFind && FCacheIndex == N)) Fail("cached position");
  if (FCacheFind) {
    if (CompareBookmarks(FList[size_t(FCacheIndex)], FCache) != 0) Fail("cached position");
  } else if ((FCacheIndex > 0 && CompareBookmarks(FList[size_t(FCacheIndex) - 1], FCache) >= 0) ||
             (FCacheIndex < N && CompareBookmarks(FList[size_t(FCacheIndex)], FCache) <= 0)) {
    Fail("cached insertion point");
  }
}

bool TBMListEh::DeleteBookmark(const TBookmark& Item) {
  Integer Index;
  if (!Find(Item, Index)) return false;
  DeleteItem(Index);
  return true;
}

void TBMListEh::AppendBookmark(const TBookmark& Item) {
  Integer Index;
  if (!Find(Item, Index)) Insert(Index, Item);
}

// Sorts in place by index. Find relies on the order of CompareBookmarks, so after sorting by
// another Compare its binary search does not hold until Sort runs again.
void TBMListEh::CustomSort(TDataSet* ADataSet, const TBMListCompareEh& Compare) {
  if (Count() > 1) {
    toolctrls_detail::QuickSortIndexedRange(
        0, Count() - 1, [&](Integer I, Integer J) { return Compare(ADataSet, FList[size_t(I)], FList[size_t(J)]); },
        [&](Integer I, Integer J) { FList[size_t(I)].swap(FList[size_t(J)]); });
  }
  FCacheIndex = -1;
  FCache.clear();
}

void TBMListEh::Sort() {
  CustomSort(GetDataSet(),
             [this](TDataSet*, const TBookmark& A, const TBookmark& B) { return CompareBookmarks(A, B); });
}

bool TBMListEh::Refresh(bool DropInvalid) {
  TDataSet* DS = GetDataSet();
  if (!DS) return false;
  bool HadItems = false, Dropped = false;
  auto Finish = [&] {
    UpdateState();
    DS->UpdateCursorPos();
    if (HadItems && Dropped) ListChanged();
    if (Dropped) Invalidate();
  };
  {
    auto Cleanup = ScopeGuard([&] { Finish(); });
    ++GRefreshing;
    // Guards run in reverse order, so GRefreshing is lowered before Finish calls ListChanged, and
    // on a normal exit the check sees the sorted list.
    auto Refreshed = ScopeGuard([] { --GRefreshing; });
    DS->CheckBrowseMode();
    HadItems = Count() > 0;
    if (DropInvalid)
      for (Integer I = Count() - 1; I >= 0; --I)
        if (!DataSetBookmarkValidEh(DS, FList[size_t(I)])) {
          DeleteItem(I);
          Dropped = true;
        }
    Sort();
  }
  return Dropped;
}

void TBMListEh::SelectAll() {
  if (!FLinkActive) return;
  TDataSet* DS = GetDataSet();
  if (!DS) return;
  DS->DisableControls();
  BeginUpdate();
  auto Cleanup = ScopeGuard([&] {
    DS->EnableControls();
    EndUpdate();
  });
  const TBookmark Saved = DS->GetBookmark();
  DS->First();
  while (!DS->Eof()) {
    SetCurrentRowSelected(true);
    DS->Next();
  }
  if (!Saved.isEmpty()) DS->GotoBookmark(Saved);
}

void TBMListEh::Delete() {
  TDataSet* DS = GetDataSet();
  if (!DS) return;
  DS->DisableControls();
  {
    auto Cleanup = ScopeGuard([&] { DS->EnableControls(); });
    for (Integer I = Count() - 1; I >= 0; --I) {
      DS->GotoBookmark(FList[size_t(I)]);
      // The record goes first: if its deletion throws, the bookmark stays in the list. Going from
      // the end keeps the indexes still to visit unchanged.
      DS->Delete();
      DeleteItem(I);
    }
  }
  UpdateState();
}

void TBMListEh::SetLinkActive(bool Value) {
  // The selection is dropped on any call, even when Value equals the current state.
  Clear();
  UpdateState();
  FLinkActive = Value;
}
