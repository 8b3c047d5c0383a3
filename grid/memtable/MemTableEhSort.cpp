// The memory table: order texts and sorting, master/detail, the tree view and moving rows.
#include <numeric>

#include "framework/db/DBConsts.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/SortKeysEh.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"

// Puts the rows of a memory table in order, limits them to a master's details, and shows and
// rearranges them as a tree. An order text is parsed into a TMTOrderByList, whose items are
// compared by CompareOrderValues, either directly or through keys read beforehand; FSortKeys holds
// such keys for one sort, tied to one list and to the storage positions of that moment. The
// master/detail setters and MasterChanged keep FDetailMode and FMasterValues in step with the
// master link and refresh the rows when these change. TMemTableTreeListEh passes its settings on
// to the records view and its tree list. Code that changes the shown rows or their order ends by
// clearing the buffers, announcing the cursor change and resyncing, after FRecordPos has been set
// where the row may have shifted.
IMPLEMENT_CLASS(TMTOrderByList, TOrderByList)
IMPLEMENT_CLASS(TMemTableTreeListEh, TPersistent)

namespace {
bool IsCaseInsTextType(TFieldType T) {
  return T == ftString || T == ftMemo || T == ftFmtMemo || T == ftFixedChar || T == ftWideString || T == ftOraClob;
}

// Returns a negative number, 0 or a positive number for ascending order; callers negate it for
// Desc. Null and Empty count as equal to each other and less than any value, so Null against 5
// gives -1, and a descending order puts them last. Values that cannot be ordered against each
// other fall to the default branch and count as equal.
Integer CompareOrderValues(const Variant& A, const Variant& B, bool CaseIns, TFieldType T) {
  const bool NA = A.IsNull() || A.IsEmpty(), NB = B.IsNull() || B.IsEmpty();
  if (NA || NB) return NA && NB ? 0 : NA ? -1 : 1;
  // For a text field without case, both sides go through VarToStr, whatever they hold. CaseIns on
  // a field of another type has no effect here, and two strings in such a field are compared with
  // case by the next line.
  if (CaseIns && IsCaseInsTextType(T)) return AnsiCompareText(VarToStr(A), VarToStr(B));
  if (VarIsStr(A) && VarIsStr(B)) return AnsiCompareStr(A.AsString(), B.AsString());
  switch (VarCompareValueEh(A, B)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    default: return 0;
  }
}

// A field's values in the records, read as the keys ask for them. A text (or another value not held in its slot)
// is read where it lies in its record; a Null or Empty is one Variant for all; any other value asked for is made
// once into Read, whose Variants the keys may point to as long as they live.
struct TFieldOfRecords {
  TRecordsListEh* Records;
  // The value's position within a record's data, counted from 0, not a field's index in Fields().
  Integer Pos;
  struct TRead {
    std::vector<Variant> Values;
    // One flag per record: a Variant in Values cannot itself tell whether it was filled, as any
    // value it holds could be a real one.
    std::vector<std::uint8_t> Made;
  };
  TRead* Read;
  // Row is a storage position. The pointer returned leads into the record, to a shared static or
  // into Read, so it holds only while the record's data stay unchanged and Read lives.
  const Variant* Value(Integer Row) const {
    static const Variant NullValue = Null(), EmptyValue;
    const TRecValuesEh& D = std::as_const(*Records->Rec(Row)).Data();
    if (const Variant* Held = D.HeldAt(size_t(Pos))) return Held;
    const TVarType T = D.TypeAt(size_t(Pos));
    if (T == varNull) return &NullValue;
    if (T == varEmpty) return &EmptyValue;
    // Sized in one go on first need and not resized afterwards, since growing the vector would
    // move Variants that keys already point to. A column whose values are all held in the records
    // allocates nothing.
    if (Read->Values.empty()) {
      Read->Values.resize(size_t(Records->Count()));
      Read->Made.assign(size_t(Records->Count()), 0);
    }
    Variant& V = Read->Values[size_t(Row)];
    if (!Read->Made[size_t(Row)]) {
      V = D.Get(size_t(Pos));
      Read->Made[size_t(Row)] = 1;
    }
    return &V;
  }
};

}  // namespace

// Sorting many rows compares each value many times: the keys of the order's columns are read once per
// record instead (typed keys, collation keys for texts), and compare exactly as CompareOrderValues does.
struct TCustomMemTableEh::TSortKeysEh {
  // Tells which list the keys belong to. It is compared by address only, so the keys must be
  // dropped before that list is gone, or a new list at the same address would seem to match.
  TMTOrderByList* List = nullptr;
  std::unique_ptr<::TSortKeysEh> Keys;  // by storage position
  Integer Count = 0;                    // storage positions 0..Count-1 have keys
  // The values the keys were made from, where they point to them (TFieldOfRecords).
  std::vector<std::unique_ptr<TFieldOfRecords::TRead>> Read;
};

// Reads the keys of every order column for the given storage positions. A nullptr means that keys
// cannot stand in for the comparison, and the caller has to compare record by record.
std::shared_ptr<TCustomMemTableEh::TSortKeysEh> TCustomMemTableEh::MakeSortKeys(TMTOrderByList* List,
                                                                                 const std::vector<Integer>& Rows) {
  // In these cases CompareRecordsByOrder goes by storage position or by values supplied from
  // outside, so there is nothing to read from the records.
  if (!List || List->Count() == 0 || FGetOrderVarValueProc) return nullptr;
  if (Fields()->Count() == 0 && MemTableData()->DataStruct()->Count() == 0) return nullptr;
  TRecordsListEh* RL = MemTableData()->RecordsList();
  auto K = std::make_shared<TSortKeysEh>();
  K->List = List;
  K->Count = RL->Count();
  K->Keys = std::make_unique<::TSortKeysEh>(K->Count);
  for (Integer I = 0; I < List->Count(); ++I) {
    TOrderByItemEh* It = List->Items(I);
    // One item that is not a data field rules out keys for the whole list: its value has to be
    // read through the field, which CompareRecordsByOrder does by way of SortValuesOf.
    if (It->FieldIndex >= 0 && (It->FieldIndex >= Fields()->Count() || !IsDataField(Fields()->Fields(It->FieldIndex))))
      return nullptr;
    // FieldNo counts from 1 and storage positions from 0, so field number 3 is read at position 2.
    // A closed table uses the position noted when the text was parsed.
    const Integer Pos = It->FieldIndex >= 0 && FActive ? Fields()->Fields(It->FieldIndex)->FieldNo() - 1 : It->MTFieldIndex;
    ::TSortKeysEh::TColumnRules Rules;
    Rules.Desc = It->Desc;
    const bool CaseIns = It->CaseIns, TextCaseIns = CaseIns && IsCaseInsTextType(It->DataType);
    const TFieldType T = It->DataType;
    // Text fields without case compare every value as text; otherwise two texts go by the collation and
    // two numbers of one type by value.
    Rules.Text = TextCaseIns ? ::TSortKeysEh::tkCaseInsensitive : ::TSortKeysEh::tkCaseSensitive;
    // Compared as texts, 10 comes before 9, while number keys would put 9 first; so number keys
    // are allowed only where CompareOrderValues would compare the numbers themselves.
    Rules.NumberKeys = !TextCaseIns;
    // CaseIns and T are captured by value because the function is kept in Rules and may be called
    // after this turn of the loop has ended.
    Rules.Exact = [CaseIns, T](const Variant& A, const Variant& B) { return CompareOrderValues(A, B, CaseIns, T); };
    // The values are read where they lie, in the records.
    K->Read.push_back(std::make_unique<TFieldOfRecords::TRead>());
    // Column ends with this turn of the loop, so Source may be used only while the column is being
    // added. What it points to, the records and the TRead in K, lives on.
    const TFieldOfRecords Column{RL, Pos, K->Read.back().get()};
    const ::TSortKeysEh::TValueSource Source{
        &Column,
        [](const void* C, Integer Row) -> const Variant* { return static_cast<const TFieldOfRecords*>(C)->Value(Row); },
        [](const void* C, Integer Row) -> const void* { return static_cast<const TFieldOfRecords*>(C)->Records->Rec(Row); }};
    // An integer field's keys are the numbers the storage keeps of it side by side (made as records are
    // fetched): read where they lie, without going to the records. They live as long as the keys, through one
    // sort, in which the records do not change.
    if (IsExactIntegerFieldTypeEh(T) && Rules.NumberKeys) {
      const TFieldNumbersEh* F = RL->FieldNumbers(Pos);
      // The number arrays are used only if they cover every storage position that the keys are to
      // cover. If they do not, or if the call declines, the column is added through Source below.
      if (F && F->Values.size() == size_t(K->Count) && F->Kind.size() == size_t(K->Count) &&
          K->Keys->AddWholeNumberColumn(Rows, F->Values.data(), F->Kind.data(), TFieldNumbersEh::knNumber,
                                        TFieldNumbersEh::knNull, Source, Rules))
        continue;
    }
    K->Keys->AddColumn(Rows, Source, std::move(Rules));
  }
  return K;
}

// Makes keys for every record in storage, so that any two can be compared during the sort. The old
// keys are released first, and FSortKeys stays empty when MakeSortKeys declines.
void TCustomMemTableEh::BuildSortKeys(TMTOrderByList* List) {
  FSortKeys.reset();
  std::vector<Integer> All(size_t(MemTableData()->RecordsList()->Count()));
  std::iota(All.begin(), All.end(), 0);
  FSortKeys = MakeSortKeys(List, All);
}

// Sorts storage positions by keys. A result of false leaves Positions as they were, and the caller
// has to order them another way.
bool TCustomMemTableEh::SortViewRows(std::vector<Integer>& Positions, TMTOrderByList* List) {
  if (!List) return false;
  TRecordsListEh* RL = MemTableData()->RecordsList();
  // Keys made by BuildSortKeys are reused only for the same list and the same number of records;
  // otherwise keys are made just for the positions asked for. The shared pointer keeps them alive
  // until this sort ends, even if FSortKeys is reset.
  std::shared_ptr<TSortKeysEh> K = FSortKeys && FSortKeys->List == List ? FSortKeys : nullptr;
  if (K && K->Count != RL->Count()) K.reset();
  if (!K) K = MakeSortKeys(List, Positions);
  if (!K) return false;
  K->Keys->Sort(Positions);
  return true;
}

// ---- order texts ------------------------------------------------------------------------------------------------
Integer TMTOrderByList::FieldIndexOf(const String& FieldName) {
  if (FMemTable->Active() || FMemTable->Fields()->Count() > 0) {
    TField* F = FMemTable->FindField(FieldName);
    return F ? F->Index() : -1;
  }
  return FMemTable->MemTableData()->DataStruct()->FieldIndex(FieldName);
}

void TMTOrderByList::InitItem(TOrderByItemEh* Item, Integer FieldIndex) {
  if (FMemTable->Active() || FMemTable->Fields()->Count() > 0) {
    TField* F = FMemTable->Fields()->Fields(FieldIndex);
    Item->FieldIndex = FieldIndex;
    Item->DataType = F->DataType();
    // FieldNo counts from 1, MTFieldIndex from 0. Keeping the position here lets a closed table
    // still compare stored values when its fields are gone.
    Item->MTFieldIndex = F->FieldNo() - 1;
  } else {
    // FieldIndex -1 marks an item without a field object; later code then uses MTFieldIndex.
    Item->FieldIndex = -1;
    Item->MTFieldIndex = FieldIndex;
    Item->DataType = FMemTable->MemTableData()->DataStruct()->DataFields(FieldIndex)->DataType();
  }
  Item->CaseIns = FMemTable->FilterOptions().Contains(foCaseInsensitive);
}

void TCustomMemTableEh::ParseOrderByStr(const String& OrderByStr, TMTOrderByList* List) {
  List->ParseOrderByStr(OrderByStr);
}

// The keys are tied to the address of the list returned here, which is why they are built for this
// very object and not for a temporary copy. FBuildKeysOnParse is set only while
// ApplySortOrderToView runs.
std::unique_ptr<TObject> TCustomMemTableEh::ParseViewOrderByStr(const String& OrderByStr) {
  auto List = std::make_unique<TMTOrderByList>(this);
  ParseOrderByStr(OrderByStr, List.get());
  if (FBuildKeysOnParse) BuildSortKeys(List.get());
  return List;
}

Integer TCustomMemTableEh::CompareTreeNodesByOrder(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TMTOrderByList* List) {
  return CompareRecordsByOrder(static_cast<TMemRecViewEh*>(Node1)->Rec, static_cast<TMemRecViewEh*>(Node2)->Rec, List);
}

void TCustomMemTableEh::SetSortOrder(const String& Value) {
  if (FSortOrder == Value) return;
  if (Active()) {
    // A bad text raises before anything changes.
    TMTOrderByList Check(this);
    ParseOrderByStr(Value, &Check);
  }
  const String Old = FSortOrder;
  // The new text has to be in place before it is applied, as ApplySortOrderToView reads
  // FSortOrder. If applying fails, the old text is put back and applied again, so that the
  // property and the view agree, and the error goes on to the caller.
  FSortOrder = Value;
  try {
    ApplySortOrderToView();
  } catch (...) {
    FSortOrder = Old;
    ApplySortOrderToView();
    throw;
  }
}

void TCustomMemTableEh::ApplySortOrderToView() {
  if (!Active() && !FActive) {
    FRecordsView->SetSortOrder(String());
    return;
  }
  // The view parses the text through OnParseOrderByStr; the collation keys are made for the list it keeps,
  // while it sorts.
  FBuildKeysOnParse = true;
  // The guard also runs when parsing or sorting raises. Keys left behind would describe storage
  // positions that later inserts, deletes or moves give to other records.
  auto Drop = ScopeGuard([this] {
    FBuildKeysOnParse = false;
    FSortKeys.reset();
  });
  // Parsing into a list of its own raises on a bad text before the view is touched, and builds no
  // keys. A text that yields no items is passed on as an empty order.
  TMTOrderByList Check(this);
  ParseOrderByStr(FSortOrder, &Check);
  const String Text = Check.Count() == 0 ? String() : FSortOrder;
  // The same text with other options (case, fields) is parsed and sorts again.
  if (FRecordsView->SortOrder() == Text)
    FRecordsView->RefreshSortOrder();
  else
    FRecordsView->SetSortOrder(Text);
  if (Active()) {
    CursorPosChanged();
    Resync(TResyncMode());
  }
}

// Returns the bare value for a list of one item and an array for several; the comparison unpacks
// it by the same rule. While an external procedure is set, the value comes from FSortingValues by
// storage position.
Variant TCustomMemTableEh::SortValuesOf(TMemoryRecordEh* R, TMTOrderByList* List) {
  if (FGetOrderVarValueProc) return FSortingValues.at(size_t(R->Index()));
  // Makes the fields read record R in place of the current one. The guard ends this even if
  // reading a field raises, since otherwise the table would go on showing R's values.
  InstantReadEnter(R, -1);
  auto Leave = ScopeGuard([this] { InstantReadLeave(); });
  if (List->Count() == 1) return Fields()->Fields(List->Items(0)->FieldIndex)->Value();
  std::vector<Variant> V;
  for (Integer I = 0; I < List->Count(); ++I) V.push_back(Fields()->Fields(List->Items(I)->FieldIndex)->Value());
  return VarArrayOf(V);
}

// Compares by one of three sources: values read through the fields or from an external procedure,
// keys made beforehand, or the values stored in the records. Each ends in the storage position
// when all items are equal, so two different records do not tie and the order is the same on every
// run.
Integer TCustomMemTableEh::CompareRecordsByOrder(TMemoryRecordEh* R1, TMemoryRecordEh* R2, TMTOrderByList* List) {
  if (!List || List->Count() == 0 || (Fields()->Count() == 0 && MemTableData()->DataStruct()->Count() == 0))
    return R1->Index() - R2->Index();
  // Keys exist only for lists of data fields: the per-item checks below were made when they were built.
  const TSortKeysEh* K = FSortKeys && FSortKeys->List == List ? FSortKeys.get() : nullptr;
  bool ByValues = bool(FGetOrderVarValueProc);
  // Values are read through the fields only while the table is open. A closed table over another one's records
  // keeps its rows in order as that one changes them, by the values stored: its fields may be gone (default ones
  // go when it closes) and a calculated value cannot be computed.
  for (Integer I = 0; I < List->Count() && !ByValues && !K && FActive; ++I) {
    const Integer FI = List->Items(I)->FieldIndex;
    if (FI >= 0 && (FI >= Fields()->Count() || !IsDataField(Fields()->Fields(FI)))) ByValues = true;
  }
  // Slower than the stored values, as both records are read through the fields for each
  // comparison; needed as soon as one item is not a data field.
  if (ByValues) {
    const Variant V1 = SortValuesOf(R1, List), V2 = SortValuesOf(R2, List);
    for (Integer I = 0; I < List->Count(); ++I) {
      TOrderByItemEh* It = List->Items(I);
      // Array elements are counted from the array's own low bound: with a low bound of 0, item 2
      // is element 2.
      const Variant A = List->Count() == 1 ? V1 : V1.GetElement(VarArrayLowBound(V1, 1) + I);
      const Variant B = List->Count() == 1 ? V2 : V2.GetElement(VarArrayLowBound(V2, 1) + I);
      Integer C = CompareOrderValues(A, B, It->CaseIns, It->DataType);
      // Desc turns the whole result round, Nulls included. The first item that differs decides,
      // and later ones are not looked at.
      if (C != 0) return It->Desc ? -C : C;
    }
    return R1->Index() - R2->Index();
  }
  // A record outside the range the keys were made for, or with a negative index, has no key. It is
  // compared by its stored values below, by the same rules.
  if (K && R1->Index() >= 0 && R1->Index() < K->Count && R2->Index() >= 0 && R2->Index() < K->Count)
    return K->Keys->Compare(R1->Index(), R2->Index());
  const Integer Stored = MemTableData()->DataStruct()->Count();
  for (Integer I = 0; I < List->Count(); ++I) {
    TOrderByItemEh* It = List->Items(I);
    const Integer Pos = It->FieldIndex >= 0 && FActive ? Fields()->Fields(It->FieldIndex)->FieldNo() - 1 : It->MTFieldIndex;
    if (Pos < 0 || Pos >= Stored) continue;  // a calculated field of a closed table: no value stored
    const Integer C = CompareOrderValues(std::as_const(*R1).Data()[size_t(Pos)], std::as_const(*R2).Data()[size_t(Pos)],
                                         It->CaseIns, It->DataType);
    if (C != 0) return It->Desc ? -C : C;
  }
  // Equal keys keep their storage order.
  return R1->Index() - R2->Index();
}

// A tree is sorted by its nodes and without keys. A flat list is sorted in storage itself, so the
// records really change their positions.
void TCustomMemTableEh::InternalSortByFields(TMTOrderByList* List) {
  if (FRecordsView->ViewAsTreeList()) {
    FRecordsView->MemoryTreeList()->SortData(
        [this, List](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject*) {
          return CompareRecordsByOrder(static_cast<TMemRecViewEh*>(A)->Rec, static_cast<TMemRecViewEh*>(B)->Rec, List);
        },
        nullptr, true);
  } else {
    // Keys by storage position stay valid: the sort renumbers the records only when it is done.
    BuildSortKeys(List);
    // Once the sort has renumbered the records, the keys would belong to the wrong ones, so they
    // go on every way out.
    auto Drop = ScopeGuard([this] { FSortKeys.reset(); });
    MemTableData()->RecordsList()->SortData(
        [this, List](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) { return CompareRecordsByOrder(A, B, List); },
        nullptr);
  }
}

void TCustomMemTableEh::SortByFields(const String& SortByStr) {
  if (SortByStr.trimmed().isEmpty()) return;
  TMTOrderByList List(this);
  // Parsed before the check for an open table, so a bad text raises even when there is nothing to
  // sort.
  ParseOrderByStr(SortByStr, &List);
  if (!Active() || FRecordsView->Count() == 0) return;
  CheckBrowseMode();
  if (InstantReadMode()) throw Exception("Sort data in InstantReadMode is not allowed.");
  InternalSortByFields(&List);
  // The buffers were filled from the old row order, so they are emptied before the resync reads
  // the rows again.
  ClearBuffers();
  CursorPosChanged();
  Resync(TResyncMode());
}

// Sorts the records by values that Proc computes, one for each entry of Dirs. Proc is called once
// per record and entry before the sort starts, not during comparisons, so it may be slow.
void TCustomMemTableEh::SortWithExternalProc(const TGetOrderVarValueProcEh& Proc, const TExternalSortDataArrEh& Dirs) {
  if (!Active()) return;
  CheckBrowseMode();
  if (InstantReadMode()) throw Exception("Sort data in InstantReadMode is not allowed.");
  TMTOrderByList List(this);
  for (size_t I = 0; I < Dirs.size(); ++I) {
    auto* It = new TOrderByItemEh;
    // These items stand for no field; they carry only the direction, type and case rule for the
    // value at the same place in Dirs.
    It->FieldIndex = -1;
    It->Desc = Dirs[I].Desc;
    It->DataType = Dirs[I].DataType;
    It->CaseIns = FilterOptions().Contains(foCaseInsensitive);
    It->ExtObjIndex = Integer(I);
    List.Add(It);
  }
  TRecordsListEh* RL = MemTableData()->RecordsList();
  FSortingValues.assign(size_t(RL->Count()), Null());
  for (Integer R = 0; R < RL->Count(); ++R) {
    // While Proc runs, the fields read this record, so it can compute its value from them. The
    // guard leaves this state at the end of each turn, also when Proc raises.
    InstantReadEnter(RL->Rec(R), -1);
    auto Leave = ScopeGuard([this] { InstantReadLeave(); });
    // A single value is stored bare and several as an array, the same shape that SortValuesOf
    // returns and the comparison expects.
    if (Dirs.size() < 2) {
      Proc(FSortingValues[size_t(R)], 0);
    } else {
      std::vector<Variant> V(Dirs.size());
      for (size_t I = 0; I < Dirs.size(); ++I) Proc(V[I], Integer(I));
      FSortingValues[size_t(R)] = VarArrayOf(V);
    }
  }
  // The values are taken by storage position before the sort moves anything.
  std::vector<std::pair<TMemoryRecordEh*, Variant>> ByRec;
  for (Integer R = 0; R < RL->Count(); ++R) ByRec.emplace_back(RL->Rec(R), FSortingValues[size_t(R)]);
  // While this is set, MakeSortKeys declines and CompareRecordsByOrder takes its values from
  // FSortingValues. It has to be cleared together with them, or later comparisons would look up
  // values that are gone.
  FGetOrderVarValueProc = Proc;
  auto Forget = ScopeGuard([this] {
    FGetOrderVarValueProc = nullptr;
    FSortingValues.clear();
  });
  // Looked up by record rather than by position, so a value stays with its record however the sort
  // moves it.
  std::unordered_map<TMemoryRecordEh*, Variant> Values(ByRec.begin(), ByRec.end());
  RL->SortData(
      [&](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) {
        for (Integer I = 0; I < List.Count(); ++I) {
          TOrderByItemEh* It = List.Items(I);
          const Variant& VA = Values[A];
          const Variant& VB = Values[B];
          const Variant X = List.Count() == 1 ? VA : VA.GetElement(VarArrayLowBound(VA, 1) + I);
          const Variant Y = List.Count() == 1 ? VB : VB.GetElement(VarArrayLowBound(VB, 1) + I);
          const Integer C = CompareOrderValues(X, Y, It->CaseIns, It->DataType);
          if (C != 0) return It->Desc ? -C : C;
        }
        return A->Index() - B->Index();
      },
      nullptr);
  ClearBuffers();
  CursorPosChanged();
  Resync(TResyncMode());
}

// ---- sorted master keys ------------------------------------------------------------------------------------------
bool TSortedVarlistEh::FindKeyValueIndex(const Variant& Value, Integer& Index) const {
  Integer L = 0, H = Integer(FItems.size()) - 1;
  bool Found = false;
  while (L <= H) {
    const Integer M = (L + H) / 2;
    const TVariantRelationship R = VarCompareNullFirstEh(FItems[size_t(M)], Value);
    if (R == vrNotEqual) throw Exception("TSortedVarlistEh.FindKeyValueIndex: values is not comparable.");
    if (R == vrLessThan) {
      L = M + 1;
    } else {
      if (R == vrEqual) Found = true;
      H = M - 1;
    }
  }
  Index = L;
  return Found;
}

// Inserts before any equal items and keeps duplicates; callers that want a value once must search
// for it first. The order it keeps is what the binary search depends on.
Integer TSortedVarlistEh::Add(const Variant& Value) {
  Integer I = 0;
  FindKeyValueIndex(Value, I);
  FItems.insert(FItems.begin() + I, Value);
  return I;
}

// ---- master/detail ------------------------------------------------------------------------------------------------
void TCustomMemTableEh::SetMasterSource(TDataSource* Value) {
  // A table that is its own master would react to its own cursor moves. This is refused before the
  // link is changed.
  if (Value && Value->DataSet() == this) DatabaseError(SCircularDataLink, this);
  FMasterDataLink->SetDataSource(Value);
  RecomputeDetailMode(true);
}

void TCustomMemTableEh::SetMasterFields(const String& Value) {
  FMasterDataLink->SetFieldNames(Value);
  RecomputeDetailMode(true);
}

void TCustomMemTableEh::SetDetailFields(const String& Value) {
  FDetailFields = Value;
  RecomputeDetailMode(true);
}

void TCustomMemTableEh::SetMasterDetailSide(TMasterDetailSideEh Value) {
  if (FMasterDetailSide == Value) return;
  FMasterDetailSide = Value;
  if (Active() && FDetailMode) {
    if (Value == mdsOnProviderEh) {
      Close();
      Open();
      return;
    }
  }
  RecomputeDetailMode(true);
}

// One master field gives its bare value, several give an array. FMasterValues is kept in the same
// shape, so the two can be compared directly.
Variant TCustomMemTableEh::MasterKeyValues() const {
  const TList* M = FMasterDataLink->Fields();
  if (M->Count() == 1) return static_cast<TField*>(M->Items(0))->Value();
  std::vector<Variant> V;
  for (Integer I = 0; I < M->Count(); ++I) V.push_back(static_cast<TField*>(M->Items(I))->Value());
  return VarArrayOf(V);
}

// On the provider's side an active master link is enough; otherwise detail fields and master
// fields must be named too. With FromSetter false only the state is updated and the rows are left
// to the caller.
void TCustomMemTableEh::RecomputeDetailMode(bool FromSetter) {
  const bool Old = FDetailMode;
  if (FMasterDetailSide == mdsOnProviderEh)
    FDetailMode = FMasterDataLink->Active();
  else
    FDetailMode = !FDetailFields.isEmpty() && FMasterDataLink->Active() && FMasterDataLink->Fields()->Count() > 0;
  if (FDetailMode && FMasterDetailSide != mdsOnProviderEh)
    FMasterValues = MasterKeyValues();
  else if (!FDetailMode)
    FMasterValues = Variant();
  // Switching the mode changes which rows belong here. A table that filters by itself, or has no
  // driver, only rebuilds its view; the others refresh their data. If the mode stays on, the field
  // names or the source may still have changed, so the view is rebuilt.
  if (FromSetter && Active() && Old != FDetailMode) {
    if (FMasterDetailSide == mdsOnSelfEh || !FDataDriver)
      RefreshView();
    else
      Refresh();
  } else if (FromSetter && Active() && FDetailMode) {
    RefreshView();
  }
}

// Runs when the master moves or changes. A closed table only notes the new mode. On the provider's
// side the table is reopened when the driver reports changed reader parameters; otherwise the rows
// are filtered again by the new key values.
void TCustomMemTableEh::MasterChanged(TObject*) {
  if (!Active()) {
    RecomputeDetailMode(false);
    return;
  }
  TDataSet* M = MasterSource() ? MasterSource()->DataSet() : nullptr;
  // A master in dsSetKey is having search values entered, not moving to another record, so its
  // field values are no new master key.
  if (!M || !M->Active() || M->State() == dsSetKey) return;
  const bool OldMode = FDetailMode;
  if (FMasterDetailSide == mdsOnProviderEh) {
    RecomputeDetailMode(false);
    if (FDataDriver && FDataDriver->RefreshReaderParamsFromCursor(M)) {
      Close();
      Open();
    }
    return;
  }
  const Variant Keys = FDetailMode ? MasterKeyValues() : Variant();
  FDetailMode = !FDetailFields.isEmpty() && FMasterDataLink->Active() && FMasterDataLink->Fields()->Count() > 0;
  // The master may have changed in a field that is not part of the key; the same details then
  // stay, and no refresh is needed.
  if (OldMode == FDetailMode && FDetailMode && VarEqualsEh(Keys, FMasterValues)) return;
  FMasterValues = FDetailMode ? MasterKeyValues() : Variant();
  if (FMasterDetailSide == mdsOnSelfAfterProviderEh && FDataDriver && FDetailMode) {
    Integer I;
    // FMasterValList remembers the masters whose details were already asked for. Coming back to
    // one of them needs only the filter, as its rows are still in memory.
    if (!FMasterValList.FindKeyValueIndex(FMasterValues, I)) {
      // The rest of the current reader first; then the new master's details are appended by later fetches.
      FetchRoutine(-1);
      FDataDriver->ConsumerClosed(this);
      // The parameters are set before a reader is asked for, so that the new reader is opened for
      // the new master.
      FDataDriver->SetReaderParamsFromCursor(M);
      FMasterValList.Add(FMasterValues);
      FDataSetReader = FDataDriver->GetDataReader();
    }
  }
  RefreshView();
}

// ---- tree view ------------------------------------------------------------------------------------------------------
bool TMemTableTreeListEh::Active() const {
  if (FMemTable->ComponentState().Contains(csLoading)) return FLoadingActive;
  return FMemTable->RecordsView()->ViewAsTreeList();
}

void TMemTableTreeListEh::SetActive(bool Value) {
  if (FMemTable->ComponentState().Contains(csLoading)) {
    FLoadingActive = Value;
    return;
  }
  // Controls are held still until the view, the position and the buffers agree again; the guard
  // lets them go even if building the tree raises.
  FMemTable->DisableControls();
  auto Enable = ScopeGuard([this] { FMemTable->EnableControls(); });
  FMemTable->RecordsView()->SetViewAsTreeList(Value);
  if (FMemTable->Active()) {
    FMemTable->CursorPosChanged();
    FMemTable->ClearBuffers();
    // The new view may show fewer rows, as a tree hides those under collapsed nodes. With position
    // 9 and 4 rows left it becomes 3, and with no rows it becomes -1.
    FMemTable->FRecordPos = std::min(FMemTable->FRecordPos, FMemTable->RecordsView()->Count() - 1);
    FMemTable->Resync(TResyncMode());
  }
}

void TMemTableTreeListEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TMemTableTreeListEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetKeyFieldName(S->KeyFieldName());
  SetRefParentFieldName(S->RefParentFieldName());
  SetDefaultNodeExpanded(S->DefaultNodeExpanded());
  SetDefaultNodeHasChildren(S->DefaultNodeHasChildren());
  SetFullBuildCheck(S->FullBuildCheck());
  SetFilterNodeIfParentVisible(S->FilterNodeIfParentVisible());
  // Active comes last, so that the tree is first built with the key names and node settings
  // already copied.
  SetActive(S->Active());
}

PUBLISHED_BEGIN(TMemTableTreeListEh)
  P.Property("Active", &TMemTableTreeListEh::Active, &TMemTableTreeListEh::SetActive).Default(false);
  P.Property("KeyFieldName", &TMemTableTreeListEh::KeyFieldName, &TMemTableTreeListEh::SetKeyFieldName);
  P.Property("RefParentFieldName", &TMemTableTreeListEh::RefParentFieldName,
             &TMemTableTreeListEh::SetRefParentFieldName);
  P.Property("DefaultNodeExpanded", &TMemTableTreeListEh::DefaultNodeExpanded,
             &TMemTableTreeListEh::SetDefaultNodeExpanded).Default(false);
  P.Property("DefaultNodeHasChildren", &TMemTableTreeListEh::DefaultNodeHasChildren,
             &TMemTableTreeListEh::SetDefaultNodeHasChildren).Default(false);
  P.Property("FullBuildCheck", &TMemTableTreeListEh::FullBuildCheck, &TMemTableTreeListEh::SetFullBuildCheck)
      .Default(true);
  P.Property("FilterNodeIfParentVisible", &TMemTableTreeListEh::FilterNodeIfParentVisible,
             &TMemTableTreeListEh::SetFilterNodeIfParentVisible).Default(true);
PUBLISHED_END

String TMemTableTreeListEh::KeyFieldName() const { return FMemTable->RecordsView()->TreeViewKeyFieldName(); }
void TMemTableTreeListEh::SetKeyFieldName(const String& V) { FMemTable->RecordsView()->SetTreeViewKeyFieldName(V); }
String TMemTableTreeListEh::RefParentFieldName() const { return FMemTable->RecordsView()->TreeViewRefParentFieldName(); }
void TMemTableTreeListEh::SetRefParentFieldName(const String& V) {
  FMemTable->RecordsView()->SetTreeViewRefParentFieldName(V);
}
bool TMemTableTreeListEh::DefaultNodeExpanded() const {
  return FMemTable->RecordsView()->MemoryTreeList()->DefaultNodeExpanded;
}
// Only sets the tree's flag; nothing is refreshed here and nodes that already exist are not
// touched. FullExpand and FullCollapse change those.
void TMemTableTreeListEh::SetDefaultNodeExpanded(bool V) { FMemTable->RecordsView()->MemoryTreeList()->DefaultNodeExpanded = V; }
bool TMemTableTreeListEh::FullBuildCheck() const { return FMemTable->RecordsView()->MemoryTreeList()->FullBuildCheck; }
void TMemTableTreeListEh::SetFullBuildCheck(bool V) { FMemTable->RecordsView()->MemoryTreeList()->FullBuildCheck = V; }
bool TMemTableTreeListEh::FilterNodeIfParentVisible() const {
  return FMemTable->RecordsView()->MemoryTreeList()->FilterNodeIfParentVisible;
}
void TMemTableTreeListEh::SetFilterNodeIfParentVisible(bool V) {
  TMemoryTreeListEh* T = FMemTable->RecordsView()->MemoryTreeList();
  if (T->FilterNodeIfParentVisible == V) return;
  T->FilterNodeIfParentVisible = V;
  // The setting matters only for a filtered tree, so the view is rebuilt only when the table is
  // open, shown as a tree and filtered.
  if (FMemTable->Active() && Active() && FMemTable->Filtered()) FMemTable->RefreshView();
}

namespace {
// Goes through everything below N but leaves N itself alone, so the root can be passed in. A node
// flagged as having children is set even if none are present; plain leaves are skipped.
void ExpandAll(TBaseTreeNodeEh* N, bool Expanded) {
  for (Integer I = 0; I < N->Count(); ++I) {
    TBaseTreeNodeEh* C = N->Items(I);
    if (C->Count() > 0 || C->HasChildren()) C->SetExpanded(Expanded);
    ExpandAll(C, Expanded);
  }
}
}  // namespace

void TMemTableTreeListEh::FullExpand() {
  FMemTable->DisableControls();
  auto Enable = ScopeGuard([this] { FMemTable->EnableControls(); });
  TMemoryTreeListEh* T = FMemTable->RecordsView()->MemoryTreeList();
  ExpandAll(T->Root(), true);
  // Called once after the whole walk, so that the list of visible nodes is worked out afresh when
  // the view is refreshed.
  T->VisibleItemsBecomeObsolete();
  if (FMemTable->Active()) FMemTable->RefreshView();
}

void TMemTableTreeListEh::FullCollapse() {
  {
    FMemTable->DisableControls();
    auto Enable = ScopeGuard([this] { FMemTable->EnableControls(); });
    TMemoryTreeListEh* T = FMemTable->RecordsView()->MemoryTreeList();
    ExpandAll(T->Root(), false);
    T->VisibleItemsBecomeObsolete();
    if (FMemTable->Active()) FMemTable->RefreshView();
  }
  if (FMemTable->Active()) FMemTable->DoAfterScroll();
}

// Searches the tree's nodes in order and goes to the first match, opening the nodes above it.
// Needs browse mode, and returns false for an empty table or when nothing matches.
bool TMemTableTreeListEh::Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) {
  FMemTable->CheckBrowseMode();
  if (FMemTable->IsEmpty()) return false;
  TMemoryTreeListEh* T = FMemTable->RecordsView()->MemoryTreeList();
  const TIntArray Idx = FMemTable->MemTableData()->DataStruct()->FieldsIndex(KeyFields);
  for (Integer I = 0; I < T->AccountableCount(); ++I) {
    TMemRecViewEh* N = T->AccountableItem(I);
    bool Match;
    const Variant V =
        Idx.size() == 1 ? std::as_const(*N->Rec).Data().at(size_t(Idx[0])) : N->Rec->DataIndexValues(Idx, dvvValueEh);
    // Options apply to a single key field only, and then both sides are compared as text. With
    // loPartialKey the stored text is cut to the key's length, so the key Ber matches Berlin, and
    // an empty key matches the first node. Several fields are compared as whole values, and the
    // options have no effect.
    if (!Options.Empty() && !KeyFields.contains(u';')) {
      String A = VarToStr(V);
      const String B = VarToStr(KeyValues);
      if (Options.Contains(loPartialKey)) A = A.left(B.size());
      Match = Options.Contains(loCaseInsensitive) ? AnsiCompareText(A, B) == 0 : A == B;
    } else {
      Match = VarEqualsEh(V, KeyValues);
    }
    if (!Match) continue;
    // A record under a collapsed node is not a row of the view, so its parents are opened before
    // GotoRec looks for it. The walk stops at the root, which carries no record.
    for (TMemRecViewEh* P = N->NodeParent(); P && P->Rec; P = P->NodeParent()) P->SetExpanded(true);
    T->VisibleItemsBecomeObsolete();
    FMemTable->RefreshView();
    return FMemTable->GotoRec(N->Rec);
  }
  return false;
}

TMemRecViewEh* TCustomMemTableEh::TreeNode() {
  CheckActive();
  return RecView();
}

// Returns -1 when there is no current node or the rows are not shown as a tree.
Integer TCustomMemTableEh::TreeNodeLevel() {
  CheckActive();
  TMemRecViewEh* N = RecView();
  return N && FRecordsView->ViewAsTreeList() ? N->Level() : -1;
}

bool TCustomMemTableEh::TreeNodeExpanded() {
  CheckActive();
  TMemRecViewEh* N = RecView();
  return N && FRecordsView->ViewAsTreeList() && N->Expanded();
}

bool TCustomMemTableEh::TreeNodeHasChildren() {
  CheckActive();
  TMemRecViewEh* N = RecView();
  // True also for a node only flagged as having children, before any are present.
  return N && FRecordsView->ViewAsTreeList() && (N->HasChildren() || N->Count() > 0);
}

bool TCustomMemTableEh::TreeNodeHasVisibleChildren() {
  CheckActive();
  TMemRecViewEh* N = RecView();
  return N && FRecordsView->ViewAsTreeList() && N->HasVisibleChildren();
}

// Counts visible children only; -1 means no current node or no tree view, which differs from a
// node with 0 visible children.
Integer TCustomMemTableEh::TreeNodeChildCount() {
  CheckActive();
  TMemRecViewEh* N = RecView();
  return N && FRecordsView->ViewAsTreeList() ? N->VisibleCount() : -1;
}

void TCustomMemTableEh::SetTreeNodeHasVisibleChildren(bool Value) {
  CheckActive();
  TMTRecBuf* B = nullptr;
  if (!GetCurrentRecBuf(B)) return;
  // A buffer without a node has nothing yet to take the flag, so the value waits in the buffer.
  if (!B->RecView)
    B->NewTreeNodeHasChildren = Value;
  else
    B->RecView->SetHasChildren(Value);
}

void TCustomMemTableEh::SetTreeNodeExpanded(bool Value) {
  CheckActive();
  TMTRecBuf* B = nullptr;
  if (!GetCurrentRecBuf(B)) return;
  if (!B->RecView) {
    B->NewTreeNodeExpanded = Value;
    return;
  }
  bool Allow = true;
  // The handlers are asked only when a collapsed node is about to open, not when it closes. The
  // second one is not asked if the first has refused.
  if (Value && !B->RecView->Expanded() && OnTreeNodeExpanding) OnTreeNodeExpanding(this, RecNo(), Allow);
  if (Allow && OnRecordsViewTreeNodeExpanding && Value && !B->RecView->Expanded())
    OnRecordsViewTreeNodeExpanding(this, B->RecView, Allow);
  // Taken out of the buffer now, since ClearBuffers below may leave B unusable while the record
  // and its node are still needed.
  TMemoryRecordEh* Cur = B->MemRec;
  TMemRecViewEh* Node = B->RecView;
  if (Allow) {
    Node->SetExpanded(Value);
    FRecordsView->MemoryTreeList()->VisibleItemsBecomeObsolete();
  }
  // Opening or closing a node shifts the rows below it, so the row is looked up again by its
  // record. If it is no longer shown, the position falls back to 0.
  FRecordPos = std::max(0, FRecordsView->IndexOfRec(Cur));
  ClearBuffers();
  CursorPosChanged();
  Resync(TResyncMode());
  NotifyEventReceivers(-1, mtViewDataChangedEh, -1);
  if (Allow && Value && OnRecordsViewTreeNodeExpanded) OnRecordsViewTreeNodeExpanded(this, Node);
}

Integer TCustomMemTableEh::ReadPriorRowTreeLevel() {
  const Integer N = RecNo();
  if (!FRecordsView->ViewAsTreeList() || N <= 1) return -1;
  // RecNo counts from 1 and RecordView from 0: at row 5 the current row is index 4 and the one
  // above is 3, that is N - 2. In the same way, N is the index of the next row.
  return FRecordsView->RecordView(N - 2)->Level();
}

Integer TCustomMemTableEh::ReadNextRowTreeLevel() {
  const Integer N = RecNo();
  if (!FRecordsView->ViewAsTreeList() || N < 1 || N >= FRecordsView->Count()) return -1;
  return FRecordsView->RecordView(N)->Level();
}

namespace {
// Climbs until the level is no deeper than asked: from level 4 with Level 2 it goes up two
// parents. A node that is not deeper is returned itself.
TBaseTreeNodeEh* AncestorAt(TBaseTreeNodeEh* N, Integer Level) {
  while (N && N->Level() > Level) N = N->Parent();
  return N;
}

bool HasVisibleSibling(TBaseTreeNodeEh* N, bool Next) {
  TBaseTreeNodeEh* P = N ? N->Parent() : nullptr;
  // A node without a parent, such as the root, has no siblings.
  if (!P) return false;
  const Integer I = N->Index();
  if (Next) {
    for (Integer J = I + 1; J < P->Count(); ++J)
      if (P->Items(J)->Visible()) return true;
  } else {
    for (Integer J = I - 1; J >= 0; --J)
      if (P->Items(J)->Visible()) return true;
  }
  return false;
}
}  // namespace

bool TCustomMemTableEh::AncestorHasNextVisibleSibling(Integer Level) {
  if (Level <= 0) return false;
  TMemRecViewEh* N = RecView();
  return N && HasVisibleSibling(AncestorAt(N, Level), true);
}

bool TCustomMemTableEh::AncestorHasPriorVisibleSibling(Integer Level) {
  if (Level <= 0) return false;
  TMemRecViewEh* N = RecView();
  return N && HasVisibleSibling(AncestorAt(N, Level), false);
}

// Opens or closes the node of a given row, which need not be the current one. Returns -1 if the
// cursor could stay on its record, otherwise the number, counted from 1, of the row it was moved
// to.
Integer TCustomMemTableEh::SetRowTreeNodeExpanded(Integer RowNum, bool Expanded) {
  TMemRecViewEh* Node = nullptr;
  InstantReadEnter(RowNum);
  {
    // Inside the block RecView gives the node of row RowNum. The guard must have left that state
    // before the next RecView, which is to give the current row's node.
    auto Leave = ScopeGuard([this] { InstantReadLeave(); });
    Node = RecView();
  }
  if (!Node) return -1;
  TMemRecViewEh* Cur = RecView();
  Node->SetExpanded(Expanded);
  FRecordsView->MemoryTreeList()->VisibleItemsBecomeObsolete();
  Integer Result = -1;
  // Closing a node may hide the current record. The cursor then goes to its nearest parent still
  // in the view; if that is at index 4, the result is 5.
  TMemRecViewEh* Target = Cur;
  while (Target && Target->Rec && FRecordsView->IndexOfRec(Target->Rec) < 0) Target = Target->NodeParent();
  if (Target != Cur && Target && Target->Rec) Result = FRecordsView->IndexOfRec(Target->Rec) + 1;
  if (Target && Target->Rec) FRecordPos = FRecordsView->IndexOfRec(Target->Rec);
  ClearBuffers();
  CursorPosChanged();
  Resync(TResyncMode());
  if (Active()) DoAfterScroll();
  return Result;
}

// ---- moving rows ----------------------------------------------------------------------------------------------------
bool TCustomMemTableEh::MoveRecord(Integer FromIndex, Integer ToIndex, Integer TreeLevel, bool CheckOnly) {
  const Integer Count = FRecordsView->Count();
  if (!Active() || FromIndex > Count || ToIndex > Count || FromIndex < 0 || ToIndex < 0) return false;
  if (FromIndex >= Count) return false;
  TMemoryRecordEh* Cur = Rec();
  TRecordsListEh* RL = MemTableData()->RecordsList();
  // The cursor stays with its record, not with its row number, so the row is looked up again after
  // the move. If the record is not in the view, the old position is kept.
  auto KeepCurrent = [&] {
    const Integer Row = Cur ? FRecordsView->IndexOfRec(Cur) : -1;
    if (Row >= 0) FRecordPos = Row;
    ClearBuffers();
    CursorPosChanged();
    Resync(TResyncMode());
  };
  if (!FRecordsView->ViewAsTreeList()) {
    if (CheckOnly) return true;
    // A move to the row count names no row: the record goes after the last one.
    const Integer Target = ToIndex >= Count ? RL->Count() - 1 : FRecordsView->Rec(ToIndex)->Index();
    // Both view rows are turned into storage positions first, as a filtered or sorted view numbers
    // its rows differently from the storage.
    RL->Move(FRecordsView->Rec(FromIndex)->Index(), Target);
    KeepCurrent();
    return true;
  }
  TMemRecViewEh* S = FRecordsView->RecordView(FromIndex);
  TMemRecViewEh *P = nullptr, *N = nullptr;
  if (FromIndex < ToIndex) {
    // P is the row that will stand above the moved one. Going down from 1 to 3 that is row 3,
    // which slides up when the record leaves; going up from 3 to 1 it is row 0.
    P = ToIndex < Count ? FRecordsView->RecordView(ToIndex) : FRecordsView->RecordView(Count - 1);
    N = ToIndex + 1 < Count - 1 ? FRecordsView->RecordView(ToIndex + 1) : nullptr;
  } else {
    P = ToIndex > 0 ? FRecordsView->RecordView(ToIndex - 1) : nullptr;
    N = ToIndex < Count ? FRecordsView->RecordView(ToIndex) : nullptr;
  }
  enum { None, After, Before, Child } How = None;
  TMemRecViewEh* Target = nullptr;
  // The level wanted is compared with the neighbours. With TreeLevel 2, a row above at level 2
  // makes the record its next sibling, one at level 1 becomes its parent, and one at level 4 is
  // climbed from until an ancestor at level 2 is found, after which the record goes.
  if (P && P->Level() == TreeLevel) {
    How = After, Target = P;
  } else if (N && N->Level() == TreeLevel) {
    How = Before, Target = N;
  } else if (P && P->Level() < TreeLevel) {
    How = Child, Target = P;
  } else if (P && P->Level() > TreeLevel) {
    TMemRecViewEh* A = P;
    while (A && A->Level() > TreeLevel) A = A->NodeParent();
    if (!A || !A->Rec) return true;
    How = After, Target = A;
  }
  if (How == None || Target == S) return true;
  TMTDataStructEh* St = MemTableData()->DataStruct();
  const TIntArray RefF = St->FieldsIndex(FRecordsView->TreeViewRefParentFieldName());
  const TIntArray KeyF = St->FieldsIndex(FRecordsView->TreeViewKeyFieldName());
  // A new child refers to the target's key, while a new sibling takes over the target's own parent
  // reference. This stored value is what places the record in the tree.
  const Variant NewRef = How == Child ? Target->Rec->DataIndexValues(KeyF, dvvValueEh)
                                      : Target->Rec->DataIndexValues(RefF, dvvValueEh);
  TMemRecViewEh* AppointedParent = How == Child ? Target : Target->NodeParent();
  Integer AppointedIndex = 0;
  if (How == After) AppointedIndex = Target->Rec->Index() + (Target->Rec->Index() >= S->Rec->Index() ? 1 : 0);
  if (How == Before) AppointedIndex = Target->Rec->Index() - (Target->Rec->Index() > S->Rec->Index() ? 1 : 0);
  // The handler is asked for a mere check too, so that a check and the real move give the same
  // answer.
  if (OnRecordsViewCheckMoveNode && !OnRecordsViewCheckMoveNode(this, S, AppointedParent, AppointedIndex)) return false;
  // The new parent must not be the record itself or one of its descendants.
  for (TMemRecViewEh* A = AppointedParent; A; A = A->NodeParent())
    if (A == S) return false;
  if (CheckOnly) return true;
  BeginRecordsViewUpdate();
  // The update is closed even if editing or posting raises.
  auto End = ScopeGuard([this] { EndRecordsViewUpdate(true); });
  TMemoryRecordEh* R = S->Rec;
  R->Edit();
  R->SetDataIndexValues(RefF, dvvValueEh, NewRef);
  R->Post();
  if (How != Child) {
    // Taking the record out first shifts those after it up by one. With the record at 2 and the
    // target at 5, After gives 5 and Before gives 4; with the record at 7, they give 6 and 5. A
    // new child is not moved in storage.
    const bool SAbove = R->Index() < Target->Rec->Index();
    Integer To = How == After ? (SAbove ? Target->Rec->Index() : Target->Rec->Index() + 1)
                              : (SAbove ? Target->Rec->Index() - 1 : Target->Rec->Index());
    To = std::clamp<Integer>(To, 0, RL->Count() - 1);
    RL->Move(R->Index(), To);
  }
  KeepCurrent();
  return true;
}

bool TCustomMemTableEh::MoveRecords(TBMListEh* List, Integer ToRecNo, Integer TreeLevel, bool CheckOnly) {
  std::vector<TMemoryRecordEh*> Recs;
  // The records are taken from the bookmarks before anything moves, because rows shift with each
  // move while the record pointers stay the same.
  for (Integer I = 0; I < List->Count(); ++I) Recs.push_back(BookmarkToRec(List->Items(I)));
  if (!CheckOnly) BeginRecordsViewUpdate();
  auto End = ScopeGuard([&] {
    if (!CheckOnly) EndRecordsViewUpdate(true);
  });
  bool Result = true;
  Integer To = ToRecNo - 1;
  // Goes from the last record to the first and stops at the first refusal; moves already made are
  // not undone. ToRecNo counts from 1, so it was lowered by one for MoveRecord. Records not in the
  // view are passed over.
  for (Integer I = Integer(Recs.size()) - 1; I >= 0 && Result; --I) {
    const Integer Row = FRecordsView->IndexOfRec(Recs[size_t(I)]);
    if (Row < 0) continue;
    Result = MoveRecord(Row, To, TreeLevel, CheckOnly);
    if (!(I == 0 && Row < To)) --To;
    if (To < 0) To = 0;
  }
  if (!CheckOnly) {
    // The bookmarks are made anew from the same records and then sorted, as the list would
    // otherwise keep the order the rows had before the move.
    for (Integer I = 0; I < List->Count(); ++I) List->SetItem(I, RecToBookmark(Recs[size_t(I)]));
    List->CustomSort(this, [this](TDataSet*, const TBookmark& A, const TBookmark& B) { return CompareBookmarks(A, B); });
  }
  return Result;
}
