// TCollection and TCollectionItem.
#include <algorithm>

#include "framework/rtl/Classes.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/TypInfo.h"

// Keeps an ordered list of items that the collection owns and gives each a running number. Items
// are created from a class reference: Add passes the collection to the item's constructor through
// a thread-local, then joins the finished item to the list. Joining and leaving go through
// InsertItem and RemoveItem, which keep FItems and the item's FCollection in step and send the
// notifications. Changes end in Update, held back while FUpdateCount is above zero, so a bulk
// operation reports once when its outermost EndUpdate runs.
IMPLEMENT_CLASS(TCollectionItem, TPersistent)
IMPLEMENT_CLASS(TCollection, TPersistent)
IMPLEMENT_CLASS(TOwnedCollection, TCollection)

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SInvalidProperty = "Invalid property value";

// The collection whose Add is creating an item: the item's constructor joins it before the descendant's
// constructor body runs, as an item created with the collection as its argument would.
thread_local TCollection* GCreatingFor = nullptr;

// Pairs BeginUpdate with EndUpdate even when an exception leaves the scope; otherwise the count
// would stay raised and Update would remain silent.
struct TUpdateGuard {
  TCollection* C;
  explicit TUpdateGuard(TCollection* AC) : C(AC) { C->BeginUpdate(); }
  ~TUpdateGuard() { C->EndUpdate(); }
};
}  // namespace

// ---- TCollectionItem -------------------------------------------------------------------------------
TCollectionItem::TCollectionItem(TCollection* Collection) {
  // GCreatingFor is emptied as soon as it is taken, so further items built inside the descendant's
  // constructor do not claim the same collection.
  if (!Collection && GCreatingFor) {
    // Add() is creating this item: the collection is known from here on, and the item joins its list once
    // it is fully built, so that Notify and Update see a complete item.
    FCollection = std::exchange(GCreatingFor, nullptr);
    // While FPending is set, FCollection names a collection whose list does not hold this item
    // yet. RemoveItem and SetCollection both test the flag for that reason.
    FPending = true;
  } else if (Collection) {
    // With an explicit collection the item joins at once, so cnAdded and Update fire before the
    // descendant's constructor body has run.
    Collection->InsertItem(this);
  }
}

TCollectionItem::~TCollectionItem() {
  // FCollection is already null when Clear or Delete frees the item, so it is removed only once.
  // An item deleted directly unlinks itself here.
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value && !FPending) return;
  // The class is checked before the item leaves its present collection, so a rejected move changes
  // nothing.
  if (Value && (!Value->FItemClass || !InheritsFrom(Value->FItemClass))) throw EListError(SInvalidProperty);
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) Value->InsertItem(this);
}

// Found by a linear search on each call. The result is -1 without a collection, and also while the
// item is pending.
Integer TCollectionItem::Index() const {
  if (!FCollection) return -1;
  const auto& v = FCollection->FItems;
  auto it = std::find(v.begin(), v.end(), this);
  return it == v.end() ? -1 : Integer(it - v.begin());
}

void TCollectionItem::SetIndex(Integer Value) {
  const Integer CurIndex = Index();
  // An item that is not in a list has index -1 and is left alone; otherwise MoveItem checks the
  // new position and throws if it is out of range.
  if (CurIndex >= 0 && CurIndex != Value) {
    FCollection->MoveItem(CurIndex, Value);
    Changed(true);
  }
}

String TCollectionItem::GetNamePath() const {
  // For example, a collection path of Form1.Columns and index 2 give Form1.Columns[2].
  if (FCollection) return QStringLiteral("%1[%2]").arg(FCollection->GetNamePath()).arg(Index());
  return ClassName();
}

void TCollectionItem::Changed(bool AllItems) {
  // A null argument to Update means that the whole collection may have changed; otherwise it names
  // the one item.
  if (FCollection && FCollection->FUpdateCount == 0) FCollection->Update(AllItems ? nullptr : this);
}

String TCollectionItem::GetDisplayName() const { return ClassName(); }

void TCollectionItem::DoSetDisplayName(const String&) { Changed(false); }

TPersistent* TCollectionItem::GetOwner() const { return FCollection; }

// ---- TCollection -----------------------------------------------------------------------------------
TCollection::TCollection(TClass ItemClass) : FItemClass(ItemClass) {}

TCollection::~TCollection() {
  // Holds the count above zero through Clear, whose own guard takes it from 1 to 2 and back to 1,
  // so Update is not called during destruction.
  FUpdateCount = 1;
  Clear();
}

TCollectionItem* TCollection::Add() {
  if (!FItemClass || !FItemClass->InheritsFrom(TCollectionItem::StaticClass())) throw EListError(SInvalidProperty);
  // The former value is kept because Add can be nested: an item's constructor may fill a
  // collection of its own. The guard restores it when CreateInstance throws, too.
  TCollection* Saved = std::exchange(GCreatingFor, this);
  TObject* Obj = nullptr;
  {
    auto Cleanup = ScopeGuard([&] { GCreatingFor = Saved; });
    Obj = FItemClass->CreateInstance(nullptr);
  }
  auto* Item = dynamic_cast<TCollectionItem*>(Obj);
  if (!Item || !Item->InheritsFrom(FItemClass)) {
    delete Obj;
    throw EListError(SInvalidProperty);
  }
  // A pending item passes through SetCollection, where RemoveItem clears the pending state and
  // InsertItem then enters it in the list. An item that already joined this collection is skipped,
  // so it is not listed twice.
  if (Item->FPending || Item->FCollection != this) Item->SetCollection(this);
  return Item;
}

void TCollection::Assign(TPersistent* Source) {
  // Without this test, Clear would empty the source before anything was copied.
  if (Source == this) return;
  if (auto* Src = dynamic_cast<TCollection*>(Source)) {
    TUpdateGuard Guard(this);
    Clear();
    // Each copy is a new item of this collection's own item class with a new ID; only the contents
    // come from the source item.
    for (Integer I = 0; I < Src->Count(); ++I) Add()->Assign(Src->Items(I));
    return;
  }
  TPersistent::Assign(Source);
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  // The count stops at zero, so an unmatched EndUpdate cannot make it negative, though it still
  // triggers an Update.
  if (FUpdateCount > 0) --FUpdateCount;
  Changed();
}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

// Items leave the list before they are freed, so Notify(cnExtracting) still sees the whole item.
void TCollection::Clear() {
  if (FItems.empty()) return;
  TUpdateGuard Guard(this);
  while (!FItems.empty()) {
    // Working from the back lets RemoveItem use its cheap pop and spares the remaining items from
    // being shifted.
    TCollectionItem* Item = FItems.back();
    RemoveItem(Item);
    delete Item;
  }
}

void TCollection::Delete(Integer Index) {
  TCollectionItem* Item = GetItem(Index);
  // The item gets cnDeleting here and cnExtracting from RemoveItem, in that order. Clear sends
  // only cnExtracting.
  Notify(Item, cnDeleting);
  RemoveItem(Item);
  delete Item;
}

void TCollection::Exchange(Integer Index1, Integer Index2) {
  // Both calls serve only as range checks, made before anything is swapped.
  GetItem(Index1);
  GetItem(Index2);
  std::swap(FItems[Index1], FItems[Index2]);
  Changed();
}

TCollectionItem* TCollection::FindItemID(Integer ID) const {
  for (TCollectionItem* Item : FItems)
    if (Item->FID == ID) return Item;
  return nullptr;
}

TCollectionItem* TCollection::Insert(Integer Index) {
  // Checked before Add, so a bad index leaves no stray item behind. Count() itself is allowed and
  // means append.
  if (Index < 0 || Index > Count()) TList::Error(SListIndexError, Index);
  TCollectionItem* Item = Add();
  // Add appends first, so cnAdded sees the item at the end. With three items, Insert(1) creates it
  // at index 3 and then moves it to 1.
  Item->SetIndex(Index);
  return Item;
}

String TCollection::GetNamePath() const {
  const String Result = ClassName();
  TPersistent* O = GetOwner();
  if (!O) return Result;
  const String S = O->GetNamePath();
  // The class name stands in when the owner has no path, such as an unnamed component, or when no
  // property leads to this collection.
  if (S.isEmpty()) return Result;
  const String P = PropName();
  if (P.isEmpty()) return Result;
  return S + u'.' + P;
}

// Found once among the owner's published object properties (the one that returns this collection).
String TCollection::PropName() const {
  // A found name is cached, but a miss is not, so the search then repeats on the next call. It
  // runs the getters of the owner's object properties until one returns this collection.
  if (FPropName.isEmpty())
    if (TPersistent* O = GetOwner())
      for (PPropInfo P : GetPropList(O->ClassType(), TypeKindBit(tkClass)))
        if (P->Access && P->Access->GetObj(O) == this) {
          FPropName = P->Name;
          break;
        }
  return FPropName;
}

void TCollection::SetCapacity(Integer Value) {
  // Only reserves memory; a value at or below the current count does nothing, and items are never
  // dropped.
  if (Value > Count()) FItems.reserve(size_t(Value));
}

void TCollection::Added(TCollectionItem*) {}
void TCollection::Deleting(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  switch (Action) {
    case cnAdded:
      Added(Item);
      break;
    case cnDeleting:
      Deleting(Item);
      break;
    case cnExtracting:
      break;
  }
}

String TCollection::GetAttr(Integer Index) const { return Index == 0 ? QStringLiteral("Name") : String(); }

String TCollection::GetItemAttr(Integer Index, Integer ItemIndex) const {
  return Index == 0 ? GetItem(ItemIndex)->DisplayName() : String();
}

TCollectionItem* TCollection::GetItem(Integer Index) const {
  // The access below relies on TList::Error throwing and not returning.
  if (Index < 0 || Index >= Count()) TList::Error(SListIndexError, Index);
  return FItems[Index];
}

// Copies Value's contents into the item already at Index; the list keeps its own pointer and does
// not take ownership of Value.
void TCollection::SetItem(Integer Index, TCollectionItem* Value) { GetItem(Index)->Assign(Value); }

void TCollection::SetItemName(TCollectionItem*) {}

void TCollection::Update(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  Item->FPending = false;
  // Numbers come from a counter that removal does not turn back, so a removed item's ID is not
  // handed out again. An item moved to another collection gets a new one there.
  Item->FID = FNextID++;
  SetItemName(Item);
  Notify(Item, cnAdded);
  Changed();
}

// Unlinks the item without freeing it; the caller then owns it.
void TCollection::RemoveItem(TCollectionItem* Item) {
  if (Item->FPending) {
    // Never joined (its constructor failed, or it moves elsewhere before joining).
    Item->FPending = false;
    Item->FCollection = nullptr;
    return;
  }
  Notify(Item, cnExtracting);
  if (!FItems.empty() && FItems.back() == Item) {
    FItems.pop_back();
  } else {
    auto it = std::find(FItems.begin(), FItems.end(), Item);
    if (it != FItems.end()) FItems.erase(it);
  }
  Item->FCollection = nullptr;
  Changed();
}

void TCollection::MoveItem(Integer CurIndex, Integer NewIndex) {
  if (NewIndex < 0 || NewIndex >= Count()) TList::Error(SListIndexError, NewIndex);
  // CurIndex is not checked and must be a valid position, as SetIndex ensures. NewIndex is the
  // final position: moving 0 to 2 in A, B, C, D leaves B, C, D, and inserting at 2 gives B, C, A,
  // D.
  TCollectionItem* Item = FItems[CurIndex];
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, Item);
}
