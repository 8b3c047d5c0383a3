// Pointer, object, component and class lists, TThreadList and TBits.
#include <algorithm>
#include <bit>

#include "framework/rtl/Classes.h"

// Keeps raw pointers in a growable list and tells descendants through the virtual Notify when
// items enter or leave. TObjectList uses that hook to free deleted objects it owns, and
// TComponentList to hear of listed components being freed elsewhere. TThreadList wraps a TList in
// a recursive mutex that callers can also hold themselves between LockList and UnlockList. TBits
// is separate: it packs booleans into 64-bit words and grows when a bit past its end is set.
IMPLEMENT_CLASS(TList, TObject)
IMPLEMENT_CLASS(TThreadList, TObject)
IMPLEMENT_CLASS(TObjectList, TList)
IMPLEMENT_CLASS(TComponentList, TObjectList)
IMPLEMENT_CLASS(TClassList, TList)
IMPLEMENT_CLASS(TBits, TObject)

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SListCapacityError = "List capacity out of bounds (%d)";
const char* const SListCountError = "List count out of bounds (%d)";
const char* const SDuplicateItem = "List does not allow duplicates ($0%x)";
const char* const SBitsIndexError = "Bits index out of range";
}  // namespace

// ---- TList -----------------------------------------------------------------------------------------
TList::~TList() { Clear(); }

// Puts Data in place of the first "%d" and always throws, so callers carry on after the check
// without a return. An index of 7 gives "List index out of bounds (7)".
void TList::Error(const String& Msg, NativeInt Data) {
  String S = Msg;
  const qsizetype p = S.indexOf(QLatin1String("%d"));
  if (p >= 0) S.replace(p, 2, QString::number(qlonglong(Data)));
  throw EListError(S);
}

Integer TList::Add(Pointer Item) {
  const Integer Result = Count();
  // Growing here, before push_back, makes the capacity follow Grow's steps instead of the vector's
  // own policy.
  if (Result == Capacity()) Grow();
  FList.push_back(Item);
  if (Item) Notify(Item, lnAdded);
  return Result;
}

void TList::Clear() {
  // Goes through Delete for each item, so descendants are notified of each non-null one before the
  // storage is given up.
  SetCount(0);
  SetCapacity(0);
}

void TList::Delete(Integer Index) {
  if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
  Pointer Temp = FList[Index];
  // The slot is removed before Notify runs, so a handler that frees the item and leads back into
  // this list finds it already without that slot.
  FList.erase(FList.begin() + Index);
  if (Temp) Notify(Temp, lnDeleted);
}

void TList::Exchange(Integer Index1, Integer Index2) {
  if (Index1 < 0 || Index1 >= Count()) Error(SListIndexError, Index1);
  if (Index2 < 0 || Index2 >= Count()) Error(SListIndexError, Index2);
  std::swap(FList[Index1], FList[Index2]);
}

TList* TList::Expand() {
  if (Count() == Capacity()) Grow();
  return this;
}

// Takes out the first match and reports lnExtracted instead of lnDeleted, so an owning TObjectList
// does not free it and the caller takes over. Returns null when the item is not listed.
Pointer TList::Extract(Pointer Item) {
  const Integer I = IndexOf(Item);
  if (I < 0) return nullptr;
  FList.erase(FList.begin() + I);
  Notify(Item, lnExtracted);
  return Item;
}

Pointer TList::First() const { return Get(0); }
// On an empty list this asks for index -1, and Get raises the index error.
Pointer TList::Last() const { return Get(Count() - 1); }

Integer TList::IndexOf(Pointer Item) const {
  auto it = std::find(FList.begin(), FList.end(), Item);
  return it == FList.end() ? -1 : Integer(it - FList.begin());
}

void TList::Insert(Integer Index, Pointer Item) {
  // An index equal to the count is valid and appends.
  if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
  if (Count() == Capacity()) Grow();
  FList.insert(FList.begin() + Index, Item);
  if (Item) Notify(Item, lnAdded);
}

void TList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  if (CurIndex < 0 || CurIndex >= Count()) Error(SListIndexError, CurIndex);
  if (NewIndex < 0 || NewIndex >= Count()) Error(SListIndexError, NewIndex);
  // Rotating shifts only the items between the two places. With A B C D, moving 0 to 2 gives B C A
  // D, and moving 3 to 1 gives A D B C.
  if (CurIndex < NewIndex)
    std::rotate(FList.begin() + CurIndex, FList.begin() + CurIndex + 1, FList.begin() + NewIndex + 1);
  else
    std::rotate(FList.begin() + NewIndex, FList.begin() + CurIndex, FList.begin() + CurIndex + 1);
}

// Goes through Delete, so an owning list frees the item; use Extract to keep it. Returns the
// former index, or -1.
Integer TList::Remove(Pointer Item) {
  const Integer Result = IndexOf(Item);
  if (Result >= 0) Delete(Result);
  return Result;
}

// Drops null entries and keeps the order of the rest. No notification is sent, as null entries are
// not announced when added either.
void TList::Pack() { FList.erase(std::remove(FList.begin(), FList.end(), nullptr), FList.end()); }

void TList::Sort(const TListSortCompare& Compare) {
  if (Count() < 2 || !Compare) return;
  Pointer* a = FList.data();
  // The sort works on positions and swaps in place through the raw data pointer, so Compare must
  // not add or remove items meanwhile.
  classes_detail::IndexSort(
      0, Count() - 1, [&](Integer i, Integer j) { return Compare(a[i], a[j]); },
      [&](Integer i, Integer j) { std::swap(a[i], a[j]); });
}

// With ListB given, this list first becomes a copy of ListA and ListB is the source; with ListA
// alone, ListA is the source for the present contents. For contents 1 2 3 and source 2 3 4: laCopy
// gives 2 3 4, laAnd 2 3, laOr 1 2 3 4, laXor 1 4, laSrcUnique 1 and laDestUnique 4. Without
// either list nothing changes.
void TList::Assign(TList* ListA, TListAssignOp AOperator, TList* ListB) {
  // Work on copies so that either source may be this list itself.
  std::vector<Pointer> Src;
  if (ListB) {
    Src = ListB->FList;
    if (ListA) {
      std::vector<Pointer> A = ListA->FList;
      Clear();
      for (Pointer p : A) Add(p);
    }
  } else if (ListA) {
    Src = ListA->FList;
  } else {
    return;
  }
  auto Contains = [](const std::vector<Pointer>& v, Pointer p) { return std::find(v.begin(), v.end(), p) != v.end(); };
  switch (AOperator) {
    case laCopy:
      Clear();
      FList.reserve(Src.size());
      for (Pointer p : Src) Add(p);
      break;
    case laAnd:
      // Runs backwards, so a deletion shifts only entries already visited.
      for (Integer I = Count() - 1; I >= 0; --I)
        if (!Contains(Src, FList[I])) Delete(I);
      break;
    case laOr:
      // IndexOf looks at the list as it grows, so a pointer repeated in the source is added once.
      for (Pointer p : Src)
        if (IndexOf(p) < 0) Add(p);
      break;
    case laXor: {
      // The new items are gathered before the shared ones are deleted; afterwards IndexOf would
      // miss the shared ones and they would be added back.
      std::vector<Pointer> Temp;
      for (Pointer p : Src)
        if (IndexOf(p) < 0) Temp.push_back(p);
      for (Integer I = Count() - 1; I >= 0; --I)
        if (Contains(Src, FList[I])) Delete(I);
      for (Pointer p : Temp) Add(p);
      break;
    }
    case laSrcUnique:
      for (Integer I = Count() - 1; I >= 0; --I)
        if (Contains(Src, FList[I])) Delete(I);
      break;
    case laDestUnique: {
      // Gathered before Clear, since IndexOf needs the old contents.
      std::vector<Pointer> Temp;
      for (Pointer p : Src)
        if (IndexOf(p) < 0) Temp.push_back(p);
      Clear();
      for (Pointer p : Temp) Add(p);
      break;
    }
  }
}

void TList::SetCapacity(Integer NewCapacity) {
  // A capacity below the count is refused; it never cuts off items.
  if (NewCapacity < Count() || NewCapacity > MaxListSize) Error(SListCapacityError, NewCapacity);
  // Shrinking is only a request to the vector and aims at the item count, not at NewCapacity.
  if (NewCapacity > Capacity())
    FList.reserve(size_t(NewCapacity));
  else if (NewCapacity < Capacity())
    FList.shrink_to_fit();
}

void TList::SetCount(Integer NewCount) {
  if (NewCount < 0 || NewCount > MaxListSize) Error(SListCountError, NewCount);
  if (NewCount > Count()) {
    if (NewCount > Capacity()) SetCapacity(NewCount);
    // New slots are null and not announced. Shrinking instead deletes from the end, so leaving
    // items are notified.
    FList.resize(size_t(NewCount), nullptr);
  } else {
    for (Integer I = Count() - 1; I >= NewCount; --I) Delete(I);
  }
}

Pointer TList::Get(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
  return FList[Index];
}

void TList::Put(Integer Index, Pointer Item) {
  if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
  // Storing the same pointer again must do nothing: an owning list would otherwise free the object
  // it still holds.
  if (Item == FList[Index]) return;
  Pointer Temp = FList[Index];
  FList[Index] = Item;
  if (Temp) Notify(Temp, lnDeleted);
  if (Item) Notify(Item, lnAdded);
}

void TList::Grow() {
  // The platform's growth steps: 4, 16, then by a quarter.
  const Integer Cap = Capacity();
  // From an empty list the requested capacities run 4, 8, 12, 28, 44, 60, 76, then 76 + 19 = 95.
  const Integer Delta = Cap > 64 ? Cap / 4 : Cap > 8 ? 16 : 4;
  FList.reserve(size_t(Cap) + size_t(Delta));
}

// While ~TList runs, virtual calls stop at this empty version. A descendant whose Notify has work
// to do must therefore clear the list in its own destructor.
void TList::Notify(Pointer, TListNotification) {}

// ---- TThreadList -----------------------------------------------------------------------------------
TThreadList::TThreadList() : FList(new TList) {}

TThreadList::~TThreadList() {
  // Waits for a thread that is still between LockList and UnlockList before the list goes away.
  std::lock_guard<std::recursive_mutex> g(FLock);
  delete FList;
}

void TThreadList::Add(Pointer Item) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  // With dupAccept the linear search is skipped. Otherwise a pointer already present is left out
  // silently, or raises under dupError.
  if (FDuplicates == dupAccept || FList->IndexOf(Item) < 0)
    FList->Add(Item);
  else if (FDuplicates == dupError)
    TList::Error(SDuplicateItem, NativeInt(Item));
}

void TThreadList::Clear() {
  std::lock_guard<std::recursive_mutex> g(FLock);
  FList->Clear();
}

// Returns with the mutex held. The same thread must call UnlockList once for each call, also when
// an exception cuts its work short; until then other threads wait in Add, Remove and Clear.
TList* TThreadList::LockList() {
  FLock.lock();
  return FList;
}

void TThreadList::Remove(Pointer Item) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  FList->Remove(Item);
}

void TThreadList::UnlockList() { FLock.unlock(); }

// ---- TObjectList -----------------------------------------------------------------------------------
TObjectList::~TObjectList() { Clear(); }

// A negative start counts as 0 and null entries are skipped. AExact accepts the class itself only,
// otherwise descendants match too. Pass the last result plus 1 to find the next one; -1 means
// none.
Integer TObjectList::FindInstanceOf(TClass AClass, bool AExact, Integer AStartAt) const {
  for (Integer I = std::max(AStartAt, 0); I < Count(); ++I) {
    TObject* o = Items(I);
    if (!o) continue;
    if (AExact ? o->ClassType() == AClass : o->InheritsFrom(AClass)) return I;
  }
  return -1;
}

// Goes through Put, so an owning list frees the object being replaced.
void TObjectList::SetItems(Integer Index, TObject* AObject) { Put(Index, AObject); }

void TObjectList::Notify(Pointer Ptr, TListNotification Action) {
  // Only lnDeleted frees; an extracted object stays alive for whoever took it out.
  if (FOwnsObjects && Action == lnDeleted) delete static_cast<TObject*>(Ptr);
  TList::Notify(Ptr, Action);
}

// ---- TComponentList --------------------------------------------------------------------------------
// Receives the free notifications of the listed components on the list's behalf.
class TComponentListNexus : public TComponent {
 public:
  explicit TComponentListNexus(TComponentList* AList) : TComponent(nullptr), FList(AList) {}
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && FList) FList->HandleFreeNotify(AComponent);
    TComponent::Notification(AComponent, Operation);
  }
  // Not owned. The list creates the nexus and deletes it in its destructor, so this pointer does
  // not outlive the list.
  TComponentList* FList;
};

TComponentList::TComponentList(bool AOwnsObjects) : TObjectList(AOwnsObjects) {}

TComponentList::~TComponentList() {
  // Must come before the nexus is deleted, because Notify uses it to unsubscribe each component.
  // The base destructors then find an empty list.
  Clear();
  delete FNexus;
}

// The list stores untyped pointers, and Notify turns them back by way of TObject. Each component
// must therefore be converted to TObject* before it is stored or searched for.
Integer TComponentList::Add(TComponent* AComponent) { return TList::Add(static_cast<TObject*>(AComponent)); }
TComponent* TComponentList::Extract(TComponent* Item) {
  return static_cast<TComponent*>(TObjectList::Extract(static_cast<TObject*>(Item)));
}
Integer TComponentList::Remove(TComponent* AComponent) { return TList::Remove(static_cast<TObject*>(AComponent)); }
Integer TComponentList::IndexOf(TComponent* AComponent) const {
  return TList::IndexOf(static_cast<TObject*>(AComponent));
}
void TComponentList::Insert(Integer Index, TComponent* AComponent) {
  TList::Insert(Index, static_cast<TObject*>(AComponent));
}
TComponent* TComponentList::First() const { return static_cast<TComponent*>(TObjectList::First()); }
TComponent* TComponentList::Last() const { return static_cast<TComponent*>(TObjectList::Last()); }
TComponent* TComponentList::Items(Integer Index) const { return static_cast<TComponent*>(TObjectList::Items(Index)); }
void TComponentList::SetItems(Integer Index, TComponent* AComponent) {
  TObjectList::SetItems(Index, static_cast<TObject*>(AComponent));
}

// The component is already being freed, so it is extracted; deleting it here would destroy it a
// second time.
void TComponentList::HandleFreeNotify(TComponent* AComponent) {
  TObjectList::Extract(static_cast<TObject*>(AComponent));
}

void TComponentList::Notify(Pointer Ptr, TListNotification Action) {
  TComponent* C = static_cast<TComponent*>(static_cast<TObject*>(Ptr));
  if (Action == lnAdded) {
    // Created with the first component added, so a list that stays empty needs no nexus.
    if (!FNexus) FNexus = new TComponentListNexus(this);
    C->FreeNotification(FNexus);
  } else if (FNexus) {
    // Has to happen before the inherited Notify, which may delete the component and leave C
    // dangling.
    C->RemoveFreeNotification(FNexus);
  }
  TObjectList::Notify(Ptr, Action);
}

// ---- TBits -----------------------------------------------------------------------------------------
bool TBits::Bits(Integer Index) const {
  if (Index < 0 || Index >= FSize) throw EBitsError(SBitsIndexError);
  // Index 70 is bit 6 of word 1.
  return (FBits[size_t(Index) / 64] >> (Index % 64)) & 1;
}

void TBits::SetBits(Integer Index, bool Value) {
  if (Index < 0 || Index >= MaxListSize) throw EBitsError(SBitsIndexError);
  // Writing past the end grows the set, even for a false value, while reading there raises. The
  // check above keeps Index + 1 within the size limit.
  if (Index >= FSize) SetSize(Index + 1);
  const std::uint64_t m = std::uint64_t(1) << (Index % 64);
  if (Value)
    FBits[size_t(Index) / 64] |= m;
  else
    FBits[size_t(Index) / 64] &= ~m;
}

// Finds the lowest false bit by skipping full words, or returns the size when all are set. With
// word 0 full and the low three bits of word 1 set, the result is 64 + 3 = 67.
Integer TBits::OpenBit() const {
  for (size_t w = 0; w < FBits.size(); ++w)
    if (FBits[w] != ~std::uint64_t(0)) {
      const Integer I = Integer(w * 64) + std::countr_one(FBits[w]);
      return std::min(I, FSize);
    }
  return FSize;
}

void TBits::SetSize(Integer Value) {
  if (Value < 0 || Value > MaxListSize) throw EBitsError(SBitsIndexError);
  // Rounds up to whole words: 64 bits take one word, 65 take two.
  FBits.resize((size_t(Value) + 63) / 64, 0);
  // Clear the bits beyond the new size so that growing again shows them as false.
  if (Value % 64 && !FBits.empty()) FBits.back() &= (std::uint64_t(1) << (Value % 64)) - 1;
  FSize = Value;
}
