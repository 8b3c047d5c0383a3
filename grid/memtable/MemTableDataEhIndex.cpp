// Indexes of a records list: sorted (key, storage position) entries kept current record by record.
#include "grid/memtable/MemTableDataEh.h"

// Keeps each index as a list of entries sorted by key and, for equal keys, by storage position,
// with a parallel table that maps every storage position to its entry's handle or to null. Lookups
// are binary searches over the sorted list, and the table lets a change or deletion reach its
// entry without searching. Record events reach the collection, which passes them to each index:
// the events before a change only check uniqueness, the events after it update the entries. When
// the table's size does not fit the record count, the index is rebuilt from storage. Ordering
// relies on a comparison that throws for keys that cannot be compared.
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
  // The flag is stored first because the rebuild reads the index's state to decide whether to fill
  // it.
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

// Index is set even on a miss, to the place where the key would go. With keys 10, 20, 20, 30,
// looking for 20 gives 1 and true, 25 gives 3 and false, and 40 gives 4, one past the end, and
// false.
bool TMTIndexEh::FindKeyValueIndex(const Variant& Value, Integer& Index) const {
  const size_t Pos = FRecList.lower_bound([&](const TIndexItemEh& E) { return CompareKeys(E.Value, Value) < 0; });
  Index = Integer(Pos);
  return Pos < FRecList.size() && CompareKeys(FRecList.at(Pos).Value, Value) == 0;
}

// Turns the key match into a storage position. Among duplicates it answers the lowest position,
// and on a miss Index keeps its old value.
bool TMTIndexEh::FindRecordIndexByKey(const Variant& Value, Integer& Index) const {
  Integer I = 0;
  if (!FindKeyValueIndex(Value, I)) return false;
  Index = FRecList.at(size_t(I)).RecIndex;
  return true;
}

// Appends places within the index, not storage positions, and does not clear List first. Equal
// keys are adjacent, so the walk stops at the first different key.
void TMTIndexEh::FillMatchedKeyList(const Variant& Value, std::vector<Integer>& List) const {
  Integer I = 0;
  if (!FindKeyValueIndex(Value, I)) return;
  for (Integer J = I; J < Count() && CompareKeys(FRecList.at(size_t(J)).Value, Value) == 0; ++J) List.push_back(J);
}

void TMTIndexEh::FillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordEh*>& List) const {
  std::vector<Integer> Keys;
  FillMatchedKeyList(Value, Keys);
  for (Integer K : Keys) List.push_back(FRecordsList->Rec(FRecList.at(size_t(K)).RecIndex));
}

Integer TMTIndexEh::EntryOfRecord(const Variant&, Integer RecIndex) const {
  // Null in the table means that the record has no entry, as after a mark for deletion.
  if (RecIndex < 0 || size_t(RecIndex) >= FEntryOfRec.size() || !FEntryOfRec[size_t(RecIndex)]) return -1;
  return Integer(FRecList.position(FEntryOfRec[size_t(RecIndex)]));
}

// Equal keys stay in storage order, so the entry of a record is found by key and position together.
TMTIndexEh::TEntries::Handle TMTIndexEh::InsertEntry(const Variant& Key, Integer RecIndex) {
  const size_t Pos = FRecList.lower_bound([&](const TIndexItemEh& E) {
    const Integer C = CompareKeys(E.Value, Key);
    return C < 0 || (C == 0 && E.RecIndex < RecIndex);
  });
  return FRecList.insert(Pos, TIndexItemEh{Key, RecIndex});
}

void TMTIndexEh::RaiseViolation(const Variant& Key) const {
  throw EDatabaseError("Unique key violation \r\n FieldNames: " + FFields + "\r\n Value: \"" + VarArrayToStrEh(Key) +
                       "\"");
}

void TMTIndexEh::RebuildIndex() {
  ClearIndex();
  if (!Working()) return;
  const Integer N = FRecordsList->Count();
  std::vector<TIndexItemEh> Items;
  Items.reserve(size_t(N));
  // Entries are gathered in storage order, so the stable sort by key alone yields the same order
  // as InsertEntry. Keys B, A, B at positions 0, 1, 2 become (A,1), (B,0), (B,2).
  for (Integer I = 0; I < N; ++I) Items.push_back(TIndexItemEh{KeyOf(FRecordsList->Rec(I)), I});
  std::stable_sort(Items.begin(), Items.end(),
                   [](const TIndexItemEh& A, const TIndexItemEh& B) { return CompareKeys(A.Value, B.Value) < 0; });
  FEntryOfRec.assign(size_t(N), nullptr);
  // The callback records each new entry's handle under its storage position, which is why the
  // table is sized beforehand.
  FRecList.assign(std::move(Items), [this](const TIndexItemEh& E, TEntries::Handle H) { FEntryOfRec[size_t(E.RecIndex)] = H; });
  if (FUnical || FPrimary) CheckUnical();
}

void TMTIndexEh::CheckUnical() const {
  const TIndexItemEh* Prev = nullptr;
  for (auto* N = FRecList.first(); N; N = TEntries::next(N)) {
    // Sorting puts duplicates side by side, so comparing neighbours is enough. Null keys may
    // repeat even in a unique index.
    if (Prev && !VarIsNull(Prev->Value) && CompareKeys(Prev->Value, N->Value.Value) == 0) RaiseViolation(Prev->Value);
    Prev = &N->Value;
  }
}

// Storage positions from From on move by Delta (records inserted or removed before them).
static void ShiftPositions(TCountedListEh<TIndexItemEh>& List, Integer From, Integer Delta) {
  // Entries are edited in place without re-sorting: all positions from From on move by the same
  // amount, so the order among equal keys holds.
  for (auto* N = List.first(); N; N = TCountedListEh<TIndexItemEh>::next(N))
    if (N->Value.RecIndex >= From) N->Value.RecIndex += Delta;
}

void TMTIndexEh::RecordsListEvent(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action) {
  if (!Working()) return;
  const bool Unique = FUnical || FPrimary;
  // Events missed while the list was updating leave the entries behind: the list-changed event that ends the
  // update rebuilds them, any other event finds them out of step and rebuilds at once.
  const Integer Stored = FRecordsList->Count();
  auto InStep = [&](Integer Expected) { return Integer(FEntryOfRec.size()) == Expected; };
  switch (Action) {
    case rlnRecAddingEh:
      if (Unique) {
        const Variant K = KeyOf(Rec);
        Integer I = 0;
        // The record is not in the index yet, so any equal key belongs to another one.
        if (!VarIsNull(K) && FindKeyValueIndex(K, I)) RaiseViolation(K);
      }
      break;
    case rlnRecAddedEh: {
      // The record is already in the list, so the table should be exactly one shorter than the
      // list.
      if (!InStep(Stored - 1) || Index < 0 || Index >= Stored) {
        RebuildIndex();
        break;
      }
      // The shift must come before the insertion: it frees position Index, and the new entry would
      // otherwise be shifted too. Adding at 1 in a list of three turns positions 1 and 2 into 2
      // and 3.
      if (Index < Stored - 1) ShiftPositions(FRecList, Index, 1);
      FEntryOfRec.insert(FEntryOfRec.begin() + Index, InsertEntry(KeyOf(Rec), Index));
      break;
    }
    case rlnRecChangingEh: {
      FOldValue = KeyOf(Rec, dvvCurValueEh);
      if (Unique) {
        const Variant K = KeyOf(Rec);
        Integer I = 0;
        if (!VarIsNull(K) && FindKeyValueIndex(K, I)) {
          const TEntries::Handle Own =
              Index >= 0 && size_t(Index) < FEntryOfRec.size() ? FEntryOfRec[size_t(Index)] : nullptr;
          // The index still holds the record's old entry here, so finding that entry just means
          // the key is unchanged. Any other entry is a real duplicate.
          if (FRecList.node_at(size_t(I)) != Own) RaiseViolation(K);
        }
      }
      break;
    }
    case rlnRecChangedEh: {
      if (!InStep(Stored) || Index < 0 || Index >= Stored) {
        RebuildIndex();
        break;
      }
      // A record taken back from a mark for deletion returns to the index.
      if (TEntries::Handle H = FEntryOfRec[size_t(Index)]) FRecList.erase(H);
      // The entry is taken out and inserted again even when the key stays the same; the old handle
      // is no longer valid, so the table gets the new one.
      FEntryOfRec[size_t(Index)] = InsertEntry(KeyOf(Rec), Index);
      break;
    }
    case rlnRecDeletedEh:
    case rlnRecMarkedForDelEh: {
      // By the time of a deletion event the record has left the list, while a marked one still
      // counts. The table must match the count from before the event.
      const Integer Before = Action == rlnRecDeletedEh ? Stored + 1 : Stored;
      if (!InStep(Before) || Index < 0 || Index >= Before) {
        RebuildIndex();
        break;
      }
      if (TEntries::Handle H = FEntryOfRec[size_t(Index)]) FRecList.erase(H);
      // A marked record keeps its slot with a null handle, so later positions stay put.
      FEntryOfRec[size_t(Index)] = nullptr;
      if (Action == rlnRecDeletedEh) {
        FEntryOfRec.erase(FEntryOfRec.begin() + Index);
        // Deleting position 2 of five leaves Stored at 4, and entries at 3 and 4 become 2 and 3.
        // Deleting the last record leaves nothing to shift.
        if (Index < Stored) ShiftPositions(FRecList, Index + 1, -1);
      }
      break;
    }
    case rlnListChangedEh:
      RebuildIndex();
      break;
    default:
      break;
  }
}

void TMTIndexEh::IndexRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) {
  if (!Working()) return;
  if (!InStepForMove(OldIndex, NewIndex)) {
    RebuildIndex();
    return;
  }
  // Records between the two places slide by one to fill the gap. Moving 1 to 3 turns 2 into 1 and
  // 3 into 2; moving 3 to 1 turns 1 into 2 and 2 into 3.
  for (auto* N = FRecList.first(); N; N = TEntries::next(N)) {
    TIndexItemEh& E = N->Value;
    if (E.RecIndex == OldIndex)
      E.RecIndex = NewIndex;
    else if (NewIndex < OldIndex && E.RecIndex >= NewIndex && E.RecIndex < OldIndex)
      ++E.RecIndex;
    else if (NewIndex > OldIndex && E.RecIndex > OldIndex && E.RecIndex <= NewIndex)
      --E.RecIndex;
  }
  TEntries::Handle H = FEntryOfRec[size_t(OldIndex)];
  FEntryOfRec.erase(FEntryOfRec.begin() + OldIndex);
  FEntryOfRec.insert(FEntryOfRec.begin() + NewIndex, nullptr);
  // The others keep their order among equal keys; the moved one takes its new place among them.
  if (H) {
    // The moved entry may be out of order now that its position has changed, so it must leave the
    // list before InsertEntry searches it.
    FRecList.erase(H);
    FEntryOfRec[size_t(NewIndex)] = InsertEntry(KeyOf(Item), NewIndex);
  }
}

bool TMTIndexEh::InStepForMove(Integer OldIndex, Integer NewIndex) const {
  const Integer N = Integer(FEntryOfRec.size());
  return N == FRecordsList->Count() && OldIndex >= 0 && OldIndex < N && NewIndex >= 0 && NewIndex < N;
}

// Verifies the list, the table and the stored records against each other and throws at the first
// mismatch; it changes nothing.
void TMTIndexEh::CheckConsistency() const {
  auto Fail = [this](const char* What) {
    throw Exception(String("Index on ") + FFields + " inconsistent: " + What);
  };
  if (!Working()) {
    if (Count() != 0) Fail("entries while inactive");
    return;
  }
  const std::string Tree = FRecList.check();
  if (!Tree.empty()) Fail(Tree.c_str());
  // A record marked for deletion leaves the index but stays in storage.
  Integer Live = 0;
  for (Integer I = 0; I < FRecordsList->Count(); ++I)
    if (FRecordsList->Rec(I)->UpdateStatus() != usDeleted) ++Live;
  // The count is a range because a rebuild also takes in records marked for deletion, while the
  // marking event removes their entries.
  if (Count() < Live || Count() > FRecordsList->Count()) Fail("entry count");
  if (Integer(FEntryOfRec.size()) != FRecordsList->Count()) Fail("entry map size");
  std::vector<bool> Seen(size_t(FRecordsList->Count()), false);
  const TIndexItemEh* Prev = nullptr;
  for (auto* N = FRecList.first(); N; N = TEntries::next(N)) {
    const TIndexItemEh& E = N->Value;
    if (E.RecIndex < 0 || E.RecIndex >= FRecordsList->Count() || Seen[size_t(E.RecIndex)]) Fail("record position");
    Seen[size_t(E.RecIndex)] = true;
    if (FEntryOfRec[size_t(E.RecIndex)] != N) Fail("entry map");
    if (!VarEqualsEh(E.Value, KeyOf(FRecordsList->Rec(E.RecIndex)))) Fail("stale key");
    if (Prev) {
      const Integer C = CompareKeys(Prev->Value, E.Value);
      if (C > 0 || (C == 0 && Prev->RecIndex > E.RecIndex)) Fail("order");
      if (C == 0 && (FUnical || FPrimary) && !VarIsNull(E.Value)) Fail("duplicate key");
    }
    Prev = &E;
  }
  // Catches handles left in the table for entries that the walk above did not meet.
  for (size_t I = 0; I < FEntryOfRec.size(); ++I)
    if (FEntryOfRec[I] && !Seen[I]) Fail("entry map");
}

// ---- collection -------------------------------------------------------------------------------------------------
TMTIndexEh* TMTIndexesEh::Add() {
  // The collection owns the index. The returned pointer stays valid as more are added, since the
  // vector moves only the owning pointers, and ends with Delete.
  FItems.push_back(std::make_unique<TMTIndexEh>(FRecList));
  return FItems.back().get();
}

void TMTIndexesEh::Delete(Integer Index) { FItems.erase(FItems.begin() + Index); }

TMTIndexEh* TMTIndexesEh::GetIndexForFields(const String& Fields) const {
  for (const auto& I : FItems)
    if (AnsiSameText(I->Fields(), Fields)) return I.get();
  return nullptr;
}

// The list-changed branch reads neither the record nor the position, so null and -1 serve as
// placeholders.
void TMTIndexesEh::UpdateIndexes() { RecordsListEvent(nullptr, -1, rlnListChangedEh); }

void TMTIndexesEh::RecordsListEvent(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action) {
  // If one index raises a violation, the rest are not notified; the adding check alters no
  // entries, so none is left half updated by it.
  for (const auto& I : FItems) I->RecordsListEvent(Rec, Index, Action);
}

void TMTIndexesEh::IndexesRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) {
  for (const auto& I : FItems) I->IndexRecordMoved(Item, OldIndex, NewIndex);
}
