// Indexes of a records list: sorted (key, storage position) entries kept current record by record.
#include "grid/MemTableDataEh.h"

// Keeps, for a chosen set of fields, a list of (key, storage position) entries in ascending key
// order, so that records are found by binary search. Lookups and updates by key go through
// FindKeyValueIndex, which raises when two keys do not order. The list follows storage through
// RecordsListEvent and IndexRecordMoved; adding and changing come as two events each, a first that
// can refuse a duplicate and a second that updates the entries. The collection at the end passes
// each event on to its indexes.
static Integer CompareKeys(const Variant& A, const Variant& B) {
  switch (VarCompareValueEh(A, B)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    case vrEqual: return 0;
    default: throw Exception("TMTIndexEh.FindKeyValueIndex: values is not comparable.");
  }
}

Variant TMTIndexEh::KeyOf(TMemoryRecordEh* Rec, TDataValueVersionEh V) const { return Rec->DataValues(FFields, V); }

void TMTIndexEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value)
    RebuildIndex();
  else
    ClearIndex();
}

void TMTIndexEh::SetFields(const String& Value) {
  if (FFields == Value) return;
  FFields = Value;
  RebuildIndex();
}

void TMTIndexEh::SetPrimary(bool Value) {
  if (FPrimary == Value) return;
  FPrimary = Value;
  RebuildIndex();
}

void TMTIndexEh::SetUnical(bool Value) {
  if (FUnical == Value) return;
  FUnical = Value;
  RebuildIndex();
}

// On a hit Index is some entry with that key, not necessarily the first of several. On a miss it
// is the place, from 0 to Count(), where the key must go to keep the order. With keys 10, 20, 30
// and Value 25 the probes are 1 and 2, and Index becomes 2.
bool TMTIndexEh::FindKeyValueIndex(const Variant& Value, Integer& Index) const {
  Integer L = 0, H = Count() - 1;
  bool Found = false;
  while (L <= H) {
    const Integer M = (L + H) / 2;
    const Integer C = CompareKeys(FRecList[size_t(M)]->Value, Value);
    if (C < 0) {
      L = M + 1;
    } else {
      H = M - 1;
      if (C == 0) {
        Found = true;
        L = M;
        break;
      }
    }
  }
  Index = L;
  return Found;
}

bool TMTIndexEh::FindRecordIndexByKey(const Variant& Value, Integer& Index) const {
  Integer I = 0;
  if (!FindKeyValueIndex(Value, I)) return false;
  // With duplicate keys this is the position of whichever entry the search hit. Index stays
  // unchanged when the key is absent.
  Index = FRecList[size_t(I)]->RecIndex;
  return true;
}

void TMTIndexEh::FillMatchedKeyList(const Variant& Value, std::vector<Integer>& List) const {
  Integer I = 0;
  if (!FindKeyValueIndex(Value, I)) return;
  // The search can land anywhere in a run of equal keys, so the run is walked both ways. The
  // result is not sorted: with equal keys at entries 1 to 4 of 8, the search hits 3 and List gets
  // 2, 1, 3, 4.
  for (Integer J = I - 1; J >= 0 && CompareKeys(FRecList[size_t(J)]->Value, Value) == 0; --J) List.push_back(J);
  for (Integer J = I; J < Count() && CompareKeys(FRecList[size_t(J)]->Value, Value) == 0; ++J) List.push_back(J);
}

void TMTIndexEh::FillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordEh*>& List) const {
  std::vector<Integer> Keys;
  FillMatchedKeyList(Value, Keys);
  for (Integer K : Keys) List.push_back(FRecordsList->Rec(FRecList[size_t(K)]->RecIndex));
}

// Among equal keys the entry that belongs to the record itself is the one an event concerns.
Integer TMTIndexEh::EntryOfRecord(const Variant& Key, Integer RecIndex) const {
  Integer I = 0;
  // Key must be the one the entry is stored under, because the loops below stop at the ends of its
  // run of equal keys.
  if (!FindKeyValueIndex(Key, I)) return -1;
  for (Integer J = I; J >= 0 && CompareKeys(FRecList[size_t(J)]->Value, Key) == 0; --J)
    if (FRecList[size_t(J)]->RecIndex == RecIndex) return J;
  for (Integer J = I + 1; J < Count() && CompareKeys(FRecList[size_t(J)]->Value, Key) == 0; ++J)
    if (FRecList[size_t(J)]->RecIndex == RecIndex) return J;
  return -1;
}

void TMTIndexEh::RaiseViolation(const Variant& Key) const {
  throw EDatabaseError("Unique key violation \r\n FieldNames: " + FFields + "\r\n Value: \"" + VarArrayToStrEh(Key) +
                       "\"");
}

void TMTIndexEh::RebuildIndex() {
  ClearIndex();
  // An index that is not working stays empty, which CheckConsistency insists on.
  if (!Working()) return;
  for (Integer I = 0; I < FRecordsList->Count(); ++I)
    FRecList.push_back(std::make_unique<TIndexItemEh>(TIndexItemEh{KeyOf(FRecordsList->Rec(I)), I}));
  // The stable sort leaves equal keys in storage order. Later insertions go wherever the search
  // lands, so callers cannot count on that order.
  std::stable_sort(FRecList.begin(), FRecList.end(), [](const auto& A, const auto& B) {
    return CompareKeys(A->Value, B->Value) < 0;
  });
  if (FUnical || FPrimary) CheckUnical();
}

void TMTIndexEh::CheckUnical() const {
  // Sorting makes duplicates neighbours, so comparing adjacent pairs is enough. Null keys may
  // repeat, even in a primary index.
  for (Integer I = 0; I + 1 < Count(); ++I) {
    const Variant& K = FRecList[size_t(I)]->Value;
    if (!VarIsNull(K) && CompareKeys(K, FRecList[size_t(I + 1)]->Value) == 0) RaiseViolation(K);
  }
}

void TMTIndexEh::RecordsListEvent(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action) {
  if (!Working()) return;
  const bool Unique = FUnical || FPrimary;
  switch (Action) {
    case rlnRecAddingEh:
      if (Unique) {
        const Variant K = KeyOf(Rec);
        Integer I = 0;
        if (!VarIsNull(K) && FindKeyValueIndex(K, I)) RaiseViolation(K);
      }
      break;
    case rlnRecAddedEh: {
      const Variant K = KeyOf(Rec);
      // The record is already in storage, so a position below the last means later records moved
      // up by one. The shift must precede the insertion, or the new entry would be shifted as
      // well: adding at 1 turns positions 0, 1, 2 into 0, 2, 3, and then 1 is added.
      if (Index < FRecordsList->Count() - 1)
        for (auto& E : FRecList)
          if (E->RecIndex >= Index) ++E->RecIndex;
      Integer I = 0;
      FindKeyValueIndex(K, I);
      FRecList.insert(FRecList.begin() + I, std::make_unique<TIndexItemEh>(TIndexItemEh{K, Index}));
      break;
    }
    case rlnRecChangingEh: {
      // Kept for rlnRecChangedEh, which looks the entry up by this key.
      FOldValue = KeyOf(Rec, dvvCurValueEh);
      if (Unique) {
        const Variant K = KeyOf(Rec);
        Integer I = 0;
        // A record that keeps its key would find its own entry and be refused, so only a changed
        // key is searched.
        if (!VarIsNull(K) && !VarEqualsEh(K, FOldValue) && FindKeyValueIndex(K, I)) RaiseViolation(K);
      }
      break;
    }
    case rlnRecChangedEh: {
      // The old key as it was before this change; a raw SetValue gives no pre-edit copy.
      Integer I = EntryOfRecord(FOldValue, Index);
      if (I < 0)
        for (Integer J = 0; J < Count(); ++J)
          if (FRecList[size_t(J)]->RecIndex == Index) I = J;
      // A record taken back from a mark for deletion returns to the index.
      std::unique_ptr<TIndexItemEh> E;
      if (I >= 0) {
        // The entry leaves the list before its key changes, because the binary search below needs
        // every remaining key in order. J is thus a position in the shortened list.
        E = std::move(FRecList[size_t(I)]);
        FRecList.erase(FRecList.begin() + I);
      } else {
        E = std::make_unique<TIndexItemEh>(TIndexItemEh{Variant(), Index});
      }
      E->Value = KeyOf(Rec);
      Integer J = 0;
      FindKeyValueIndex(E->Value, J);
      FRecList.insert(FRecList.begin() + J, std::move(E));
      break;
    }
    case rlnRecDeletedEh:
    case rlnRecMarkedForDelEh: {
      Integer I = EntryOfRecord(KeyOf(Rec), Index);
      if (I >= 0) FRecList.erase(FRecList.begin() + I);
      // A deletion closes the gap in storage, so later positions drop by one. A record only marked
      // for deletion keeps its place, and nothing shifts.
      if (Action == rlnRecDeletedEh)
        for (auto& E : FRecList)
          if (E->RecIndex >= Index) --E->RecIndex;
      break;
    }
    case rlnListChangedEh:
      RebuildIndex();
      break;
    default:
      break;
  }
}

void TMTIndexEh::IndexRecordMoved(TMemoryRecordEh*, Integer OldIndex, Integer NewIndex) {
  if (!Working()) return;
  // Keys do not change, so the order of entries stands and only positions are rewritten. Moving 1
  // to 3 sends 2 and 3 to 1 and 2; moving 3 to 1 sends 1 and 2 to 2 and 3.
  for (auto& P : FRecList) {
    TIndexItemEh& E = *P;
    if (E.RecIndex == OldIndex)
      E.RecIndex = NewIndex;
    else if (NewIndex < OldIndex && E.RecIndex >= NewIndex && E.RecIndex < OldIndex)
      ++E.RecIndex;
    else if (NewIndex > OldIndex && E.RecIndex > OldIndex && E.RecIndex <= NewIndex)
      --E.RecIndex;
  }
}

void TMTIndexEh::CheckConsistency() const {
  auto Fail = [this](const char* What) {
    throw Exception(String("Index on ") + FFields + " inconsistent: " + What);
  };
  if (!Working()) {
    if (Count() != 0) Fail("entries while inactive");
    return;
  }
  // A record marked for deletion leaves the index but stays in storage.
  Integer Live = 0;
  for (Integer I = 0; I < FRecordsList->Count(); ++I)
    if (FRecordsList->Rec(I)->UpdateStatus() != usDeleted) ++Live;
  // RebuildIndex takes in every stored record while a mark for deletion removes an entry, so any
  // count between the two is valid.
  if (Count() < Live || Count() > FRecordsList->Count()) Fail("entry count");
  std::vector<bool> Seen(size_t(FRecordsList->Count()), false);
  for (Integer I = 0; I < Count(); ++I) {
    const TIndexItemEh& E = *FRecList[size_t(I)];
    // The range tests come first because they guard the subscript of Seen.
    if (E.RecIndex < 0 || E.RecIndex >= FRecordsList->Count() || Seen[size_t(E.RecIndex)]) Fail("record position");
    Seen[size_t(E.RecIndex)] = true;
    if (!VarEqualsEh(E.Value, KeyOf(FRecordsList->Rec(E.RecIndex)))) Fail("stale key");
    if (I > 0) {
      const Integer C = CompareKeys(FRecList[size_t(I - 1)]->Value, E.Value);
      if (C > 0) Fail("order");
      if (C == 0 && (FUnical || FPrimary) && !VarIsNull(E.Value)) Fail("duplicate key");
    }
  }
}

// ---- collection -------------------------------------------------------------------------------------------------
TMTIndexEh* TMTIndexesEh::Add() {
  FItems.push_back(std::make_unique<TMTIndexEh>(FRecList));
  // The items are held by pointer, so the result stays valid when the vector grows, until the item
  // is deleted.
  return FItems.back().get();
}

void TMTIndexesEh::Delete(Integer Index) { FItems.erase(FItems.begin() + Index); }

TMTIndexEh* TMTIndexesEh::GetIndexForFields(const String& Fields) const {
  for (const auto& I : FItems)
    if (AnsiSameText(I->Fields(), Fields)) return I.get();
  return nullptr;
}

void TMTIndexesEh::UpdateIndexes() { RecordsListEvent(nullptr, -1, rlnListChangedEh); }

void TMTIndexesEh::RecordsListEvent(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action) {
  for (const auto& I : FItems) I->RecordsListEvent(Rec, Index, Action);
}

void TMTIndexesEh::IndexesRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) {
  for (const auto& I : FItems) I->IndexRecordMoved(Item, OldIndex, NewIndex);
}
