// The pivot's working tables, the per-value states of pivot fields, the pivot fields with their value filters,
// and the value-field entries.
#include <algorithm>
#include <utility>
#include <map>

#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/HashGroupsEh.h"
#include "grid/engine/ListboxEh.h"
#include "grid/pivot/PivotGridsEh.h"

// Holds the pivot's working tables and the definition of its fields. The tables add two quick ways
// of sorting, by a ready permutation and by ranks of distinct values, and report progress through
// a chain of callbacks. Each pivot field owns a list of states, one per distinct key and in key
// order, that remembers which keys are visible and expanded. Filters are translated between
// checked list items, these states and expression text. Value-field entries refer to pivot fields
// by name as well as by pointer, so the pointer can be found again from the name.
IMPLEMENT_CLASS(TPivotRecordsListEh, TRecordsListEh)
IMPLEMENT_CLASS(TPivotMemTableDataEh, TMemTableDataEh)
IMPLEMENT_CLASS(TPivotMemTableEh, TMemTableEh)
IMPLEMENT_CLASS(TPivotKeyValueStateEh, TCollectionItem)
IMPLEMENT_CLASS(TPivotKeyValueStatesEh, TCollection)
IMPLEMENT_CLASS(TPivotFieldDataTypeDefEh, TPersistent)
IMPLEMENT_CLASS(TPivotFieldEh, TCollectionItem)
IMPLEMENT_CLASS(TPivotFieldsEh, TCollection)
IMPLEMENT_CLASS(TPivotFieldValueInfoEh, TCollectionItem)
IMPLEMENT_CLASS(TValueFieldsCollectionEh, TCollection)

// ---- working tables -----------------------------------------------------------------------------------------------
TPivotRecordsListEh::TPivotRecordsListEh(TComponent* AOwner)
    : TRecordsListEh(AOwner), FPivotMemTableData(dynamic_cast<TPivotMemTableDataEh*>(AOwner)) {}

// Progress climbs from the records list to the table data and from there, through the handler set
// in CreateMemTableData, to the table's own OnCallBackProgress. A list whose owner is not pivot
// table data stays silent.
void TPivotRecordsListEh::CallBackProgress() {
  if (FPivotMemTableData && FPivotMemTableData->OnCallBackProgress)
    FPivotMemTableData->OnCallBackProgress(FPivotMemTableData);
}

// Hands the permutation to the normal sorting path: SortData ends up in QuickSort, which sees
// FOrder and calls PlaceInOrder instead of comparing. FOrder points at the caller's vector, so it
// is cleared on the way out, also after an exception. Order must name each record from 0 to
// Count() - 1 exactly once; only its size is checked.
void TPivotRecordsListEh::SortInOrder(const std::vector<Integer>& Order) {
  if (Order.size() != size_t(Count())) throw Exception("TPivotRecordsListEh.SortInOrder: the order is of another size");
  FOrder = &Order;
  auto Clear = ScopeGuard([this] { FOrder = nullptr; });
  SortData([](TMemoryRecordEh*, TMemoryRecordEh*, TObject*) { return 0; }, nullptr);
}

void TPivotRecordsListEh::PlaceInOrder() {
  // The permutation's cycles, one exchange per record: position J takes the record numbered Order[J]. A
  // cancel between steps leaves every record in the list once.
  const std::vector<Integer>& Order = *FOrder;
  std::vector<bool> Done(Order.size(), false);
  for (size_t S = 0; S < Order.size(); ++S) {
    if (Done[S]) continue;
    size_t J = S;
    // Follows one cycle until it returns to its start S. With records A, B, C and Order 2, 0, 1
    // the steps are: exchange 0 and 2 for C, B, A, then exchange 2 and 1 for C, A, B, then stop
    // because Order[1] is 0. Each position now holds the record its entry names.
    while (size_t(Order[J]) != S) {
      CallBackProgress();
      ExchangeRecords(Integer(J), Order[J]);
      Done[J] = true;
      J = size_t(Order[J]);
    }
    Done[J] = true;
  }
}

// With an order set, the call for the whole range places the records directly. Otherwise this is a
// quicksort that exchanges records in place, so equal records may change their relative order; a
// caller who needs that order kept must break ties in Compare.
void TPivotRecordsListEh::QuickSort(Integer L, Integer R, const TCompareRecords& Compare, TObject* ParamSort) {
  if (FOrder && L == 0 && R == Count() - 1) {
    PlaceInOrder();
    return;
  }
  while (L < R) {
    Integer I = L, J = R;
    // The pivot record itself, not its position: exchanges may move it.
    TMemoryRecordEh* P = Rec((L + R) / 2);
    do {
      while (Compare(Rec(I), P, ParamSort) < 0) {
        CallBackProgress();
        ++I;
      }
      while (Compare(Rec(J), P, ParamSort) > 0) {
        CallBackProgress();
        --J;
      }
      // Both scans also stop at records equal to the pivot, and both indexes move on after an
      // exchange. That keeps the loop advancing when many records are equal. I == J needs no
      // exchange but must still move the indexes, or the loop would not end.
      if (I <= J) {
        if (I != J) ExchangeRecords(I, J);
        ++I;
        --J;
      }
      CallBackProgress();
    } while (I <= J);
    // The smaller part recursively, the larger one in this loop: the depth stays logarithmic.
    if (J - L < R - I) {
      if (L < J) QuickSort(L, J, Compare, ParamSort);
      L = I;
    } else {
      if (I < R) QuickSort(I, R, Compare, ParamSort);
      R = J;
    }
  }
}

// The list is replaced here because a virtual call made inside the base constructor cannot reach
// the CreateRecordsList override below: this class does not exist yet at that point.
TPivotMemTableDataEh::TPivotMemTableDataEh(TComponent* AOwner) : TMemTableDataEh(AOwner) { ReplaceRecordsList(); }

TRecordsListEh* TPivotMemTableDataEh::CreateRecordsList() { return new TPivotRecordsListEh(this); }

// As with the records list, the override of CreateMemTableData takes effect only once this
// constructor runs.
TPivotMemTableEh::TPivotMemTableEh(TComponent* AOwner) : TMemTableEh(AOwner) { ReplaceMemTableData(); }

// The handler captures this table, so the data object must not report progress after the table is
// gone.
TMemTableDataEh* TPivotMemTableEh::CreateMemTableData() {
  auto* Data = new TPivotMemTableDataEh(nullptr);
  Data->OnCallBackProgress = [this](TObject* Sender) { MTCallBackProgress(Sender); };
  // The pivot's own tables are grouped and sorted, not filtered by a user: nothing kept for filters.
  Data->SetKeepsFieldColumns(false);
  return Data;
}

// Order[J] is the present number of the record that is to stand at position J. Inactive and empty
// tables are left alone, without looking at Order.
void TPivotMemTableEh::SortInOrder(const std::vector<Integer>& Order) {
  // As SortByFields does around its sort.
  if (!Active() || RecordsView()->Count() == 0) return;
  // A pending edit has to be settled before records change places.
  CheckBrowseMode();
  if (InstantReadMode()) throw Exception("Sort data in InstantReadMode is not allowed.");
  auto* RL = dynamic_cast<TPivotRecordsListEh*>(MemTableData()->RecordsList());
  if (!RL) throw Exception("TPivotMemTableEh.SortInOrder: the storage is not a pivot one");
  // Records already in Order stay as they are: their views need no refresh.
  bool InPlace = Order.size() == size_t(RL->Count());
  // An order of another size does not count as in place, so it goes on to the records list, which
  // rejects it with an exception.
  for (size_t J = 0; InPlace && J < Order.size(); ++J) InPlace = Order[J] == Integer(J);
  if (!InPlace) RL->SortInOrder(Order);
  // The buffers and the cursor still describe the old sequence; they are dropped and read again.
  // This also happens when nothing was moved.
  ClearBuffers();
  CursorPosChanged();
  Resync(TResyncMode());
}

// Tries the sort by ranks first. It returns false before touching a record when it cannot handle
// the order list, so the base class then starts from unchanged data.
void TPivotMemTableEh::InternalSortByFields(TMTOrderByList* OrderByList) {
  if (!SortByValueRanks(OrderByList)) TMemTableEh::InternalSortByFields(OrderByList);
}

void TPivotMemTableEh::MTCallBackProgress(TObject*) {
  if (OnCallBackProgress) OnCallBackProgress(this);
}

// Turns the key relation into the sign a sort expects. Any answer other than less or greater
// counts as a tie.
Integer PivotCompareStoredValues(const Variant& A, const Variant& B) {
  switch (CompareGroupKeysEh(A, B)) {
    case vrLessThan: return -1;
    case vrGreaterThan: return 1;
    default: return 0;
  }
}

TPivotColumnKeysEh PivotColumnKeys(TRecordsListEh* Records, Integer FieldIndex) {
  const Integer N = Records->Count();
  TDistinctValuesEh Values;
  TPivotColumnKeysEh K;
  K.Ids.resize(size_t(N));
  for (Integer I = 0; I < N; ++I)
    K.Ids[size_t(I)] = Values.Add(std::as_const(*Records->Rec(I)).Data()[size_t(FieldIndex)]);
  K.Values = Values.TakeValues();
  return K;
}

// Sorts the distinct values once and passes their ranks on to the records. For ids 0, 1, 0 with
// the values b, a the ranks are 1, 0, 1, and Bound, one more than the highest rank, is 2. Ranks
// already made are kept; for an empty column the work is repeated and Bound ends at 0.
void TPivotColumnKeysEh::MakeRanks() {
  if (Ranks.size() == Ids.size() && !Ids.empty()) return;
  const std::vector<Integer> RankOf = TDistinctValuesEh::DistinctRanks(
      Values, [](const Variant& A, const Variant& B) { return PivotCompareStoredValues(A, B); });
  Ranks.resize(Ids.size());
  Bound = 0;
  for (size_t I = 0; I < Ids.size(); ++I) {
    const Integer X = RankOf[size_t(Ids[I])];
    Ranks[I] = X;
    Bound = std::max(Bound, X + 1);
  }
}

// Ids is optional and may be null. The explicit move matters in the return: a member of a local
// object is not moved by itself, and the ranks would be copied.
std::vector<Integer> PivotValueRanks(TRecordsListEh* Records, Integer FieldIndex, Integer& Bound,
                                     std::vector<Integer>* Ids) {
  TPivotColumnKeysEh K = PivotColumnKeys(Records, FieldIndex);
  K.MakeRanks();
  Bound = K.Bound;
  if (Ids) *Ids = std::move(K.Ids);
  return std::move(K.Ranks);
}

std::vector<Variant> PivotDistinctValues(TRecordsListEh* Records, Integer FieldIndex) {
  return PivotColumnKeys(Records, FieldIndex).Values;
}

// Sorts by comparing ranks instead of values. It declines, returning false, for an empty list, a
// tree view, descending or case-insensitive items, and fields that are not stored data. These
// checks come before the sort, so a refusal leaves the records untouched.
bool TPivotMemTableEh::SortByValueRanks(TMTOrderByList* List) {
  if (!List || List->Count() == 0 || RecordsView()->ViewAsTreeList()) return false;
  std::vector<Integer> Pos;
  for (Integer I = 0; I < List->Count(); ++I) {
    TOrderByItemEh* It = List->Items(I);
    if (It->Desc || It->CaseIns) return false;
    Integer P = It->MTFieldIndex;
    if (It->FieldIndex >= 0) {
      if (!Active() || It->FieldIndex >= Fields()->Count()) return false;
      TField* F = Fields()->Fields(It->FieldIndex);
      if (F->FieldKind() != fkData || F->FieldNo() <= 0) return false;
      // FieldNo counts from 1 and the record's values from 0. A given FieldIndex takes precedence
      // over MTFieldIndex.
      P = F->FieldNo() - 1;
    }
    if (P < 0 || P >= MemTableData()->DataStruct()->Count()) return false;
    Pos.push_back(P);
  }
  TRecordsListEh* RL = MemTableData()->RecordsList();
  // Per order item, the rank of each record's value among the field's distinct values.
  const size_t N = size_t(RL->Count()), M = Pos.size();
  // One flat array, M ranks per record: with two order items, the second rank of record 3 is at 3
  // * 2 + 1 = 7. Rows are numbered by the position before the sort, and the comparison finds them
  // through the record's Index().
  std::vector<Integer> Ranks(N * M);
  std::vector<UInt64> Radix;
  for (size_t K = 0; K < M; ++K) {
    Integer Bound = 0;
    const std::vector<Integer> R = PivotValueRanks(RL, Pos[K], Bound, nullptr);
    for (size_t I = 0; I < N; ++I) Ranks[I * M + K] = R[I];
    // At least 1, so an empty column cannot cause a division by zero in the overflow test below.
    Radix.push_back(UInt64(std::max(Bound, 1)));
  }
  // The ranks of a record in one number when they fit: one comparison per pair.
  std::vector<UInt64> Composite;
  UInt64 Span = 1;
  bool Fits = true;
  // The limit is divided by X instead of multiplying first, so the test itself cannot overflow.
  // The multiplication after the comma already sees the new Fits, and once a factor does not fit,
  // Span stops growing.
  for (UInt64 X : Radix) Fits = Fits && Span <= (UINT64_MAX >> 1) / X, Span *= Fits ? X : 1;
  if (Fits) {
    Composite.resize(N);
    for (size_t R = 0; R < N; ++R) {
      UInt64 C = 0;
      // Reads the ranks as digits of a number with mixed bases. With bases 3 and 4, ranks 2 and 1
      // give 2 * 4 + 1 = 9, and ranks 1 and 3 give 1 * 4 + 3 = 7, so the first order item decides
      // before the second.
      for (size_t K = 0; K < M; ++K) C = C * Radix[K] + UInt64(Ranks[R * M + K]);
      Composite[R] = C;
    }
  }
  RL->SortData(
      [&](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject*) -> Integer {
        if (Fits) {
          const UInt64 CA = Composite[size_t(A->Index())], CB = Composite[size_t(B->Index())];
          if (CA != CB) return CA < CB ? -1 : 1;
          // Ties fall back on the record number, which keeps equal records in their earlier order
          // although the quicksort does not do so by itself.
          return A->Index() - B->Index();
        }
        // When the combined number would be too large, the ranks are compared one by one, with the
        // same outcome.
        const Integer* RA = &Ranks[size_t(A->Index()) * M];
        const Integer* RB = &Ranks[size_t(B->Index()) * M];
        for (size_t K = 0; K < M; ++K)
          if (RA[K] != RB[K]) return RA[K] < RB[K] ? -1 : 1;
        return A->Index() - B->Index();
      },
      nullptr);
  // In verifying mode the finished sequence is checked against the stored values, neighbour by
  // neighbour. Equal neighbours pass; a pair in the wrong order is reported with both record
  // numbers.
  if (Verifying())
    // In the order a sort comparing the values themselves gives.
    for (Integer I = 1; I < RL->Count(); ++I) {
      const TRecValuesEh &A = std::as_const(*RL->Rec(I - 1)).Data(), &B = std::as_const(*RL->Rec(I)).Data();
      Integer C = 0;
      for (size_t K = 0; K < M && C == 0; ++K) C = PivotCompareStoredValues(A[size_t(Pos[K])], B[size_t(Pos[K])]);
      if (C > 0)
        VerifyFailed("TPivotMemTableEh::SortByValueRanks",
                     "record " + QString::number(I - 1) + " is placed before record " + QString::number(I));
    }
  return true;
}

// The base class makes the fields first; then properties kept in the table's structure are copied
// to the fields of the same name. Fields without a counterpart there keep what they got.
void TPivotMemTableEh::CreateFields() {
  TMemTableEh::CreateFields();
  TMTDataStructEh* S = MemTableData()->DataStruct();
  for (TField* F : Fields()->List())
    if (TMTDataFieldEh* D = S->FindField(F->FieldName())) D->AssignPropsTo(F);
}

// ---- key-value states ------------------------------------------------------------------------------------------------
namespace {
// The order of keys the build groups by (Null first, kinds apart): every key orders against every other.
bool KeyLess(const Variant& A, const Variant& B) { return CompareGroupKeysEh(A, B) == vrLessThan; }
}  // namespace

TPivotKeyValueStateEh::TPivotKeyValueStateEh(TCollection* Collection) : TCollectionItem(Collection) {}

// Makes a state that belongs to no collection and is owned by the caller. Its List() is null, so
// changing its visibility updates nothing else.
std::unique_ptr<TPivotKeyValueStateEh> TPivotKeyValueStateEh::CreateApart(const Variant& KeyValue) {
  auto S = std::make_unique<TPivotKeyValueStateEh>(nullptr);
  S->FKeyValue = KeyValue;
  return S;
}

TPivotKeyValueStatesEh* TPivotKeyValueStateEh::List() const {
  return dynamic_cast<TPivotKeyValueStatesEh*>(Collection());
}

// Each change makes the list look through its states again, so a caller changing many states
// should wrap them in BeginUpdate and EndUpdate, which leaves one pass at the end.
void TPivotKeyValueStateEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  if (TPivotKeyValueStatesEh* L = List()) L->RecomputeHaveHiddenKeys();
}

TPivotKeyValueStatesEh::TPivotKeyValueStatesEh(TPivotFieldEh* APivotField, TClass ItemClass)
    : TCollection(ItemClass), FPivotField(APivotField) {}

TPivotKeyValueStatesEh::~TPivotKeyValueStatesEh() = default;

TPivotKeyValueStateEh* TPivotKeyValueStatesEh::Add() { return static_cast<TPivotKeyValueStateEh*>(TCollection::Add()); }

// Appends at the end without looking for the right place. Keys must be added in ascending order,
// since IndexOfKeyValue relies on it.
TPivotKeyValueStateEh* TPivotKeyValueStatesEh::Add(const Variant& KeyValue) {
  TPivotKeyValueStateEh* S = Add();
  S->SetKeyValue(KeyValue);
  return S;
}

// Binary search for the first state with this key, or -1. After a hit it goes on to the left, so
// the first of several equal keys would be found. For 30 among 10, 20, 30: the middle is 20, Lo
// becomes 2, position 2 matches, Hi drops to 1 and the loop ends with 2. The states must be in the
// order of CompareGroupKeysEh.
Integer TPivotKeyValueStatesEh::IndexOfKeyValue(const Variant& KeyValue) const {
  Integer Lo = 0, Hi = Count() - 1, Result = -1;
  while (Hi >= Lo) {
    const Integer Mid = Lo + (Hi - Lo) / 2;
    const TVariantRelationship R = CompareGroupKeysEh(Items(Mid)->KeyValue(), KeyValue);
    if (R == vrLessThan) {
      Lo = Mid + 1;
    } else {
      Hi = Mid - 1;
      if (R == vrEqual) Result = Mid;
    }
  }
  return Result;
}

TPivotKeyValueStateEh* TPivotKeyValueStatesEh::GetItemByKeyValue(const Variant& KeyValue) const {
  const Integer I = IndexOfKeyValue(KeyValue);
  return I >= 0 ? Items(I) : nullptr;
}

// Stops at the first hidden key. During an update the flag may be out of date; EndUpdate brings it
// up to date.
void TPivotKeyValueStatesEh::RecomputeHaveHiddenKeys() {
  if (UpdateCount() > 0) return;
  FHaveHiddenKeys = false;
  for (Integer I = 0; I < Count() && !FHaveHiddenKeys; ++I) FHaveHiddenKeys = !Items(I)->Visible();
}

void TPivotKeyValueStatesEh::EndUpdate() {
  // The base call has to come first: it lowers the update count, and RecomputeHaveHiddenKeys does
  // nothing while that is above 0. In nested updates the outermost EndUpdate therefore does the
  // work.
  TCollection::EndUpdate();
  RecomputeHaveHiddenKeys();
}

// Without a table, or when the field is not in it, the list of values stays empty, and the call
// below then removes the existing states together with what they remembered.
void TPivotKeyValueStatesEh::UpdateData(TCustomMemTableEh* Table) {
  std::vector<Variant> Values;
  TMemTableDataEh* Data = Table ? Table->MemTableData() : nullptr;
  const Integer FI = Data && FPivotField ? Data->DataStruct()->FieldIndex(FPivotField->FieldName()) : -1;
  // Distinct first: a field has few values and many records.
  if (FI >= 0) Values = PivotDistinctValues(Data->RecordsList(), FI);
  UpdateData(std::move(Values));
}

// Rebuilds the states for a new set of values and keeps the state objects whose key is still
// there, with their visible and expanded flags. With old keys 1, 2, 4 and new values 2, 3, 4, the
// state of 1 is dropped, 2 and 4 are kept, and 3 gets a new state. Both sequences are in key
// order, so one walk through them is enough.
void TPivotKeyValueStatesEh::UpdateData(std::vector<Variant> Values) {
  std::sort(Values.begin(), Values.end(), KeyLess);
  Values.erase(std::unique(Values.begin(), Values.end(), SameGroupKeyEh), Values.end());

  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(); });
  std::vector<std::unique_ptr<TPivotKeyValueStateEh>> Old;
  while (Count() > 0) {
    TPivotKeyValueStateEh* S = Items(0);
    // Taking the item out of the collection lowers Count(), which ends the loop. From then on Old
    // owns the state, so states not taken back are deleted on return.
    S->SetCollection(nullptr);
    Old.emplace_back(S);
  }
  size_t O = 0;
  for (const Variant& V : Values) {
    while (O < Old.size() && KeyLess(Old[O]->KeyValue(), V)) ++O;  // vanished values
    if (O < Old.size() && SameGroupKeyEh(Old[O]->KeyValue(), V)) {
      // Ownership goes back to the collection, which adds the state at its end; as the values come
      // in ascending order, the collection stays sorted.
      Old[O].release()->SetCollection(this);
      ++O;
    } else {
      Add(V);
    }
  }
}

// Copies the flags from a list of saved states to the states with equal keys. It advances on the
// side with the smaller key, so keys present on one side are passed over and keep what they have.
// List must be in the same key order as the collection, or matches would be missed.
void TPivotKeyValueStatesEh::UpdateStateFromSortedList(const std::vector<TPivotKeyValueStateEh*>& List) {
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(); });
  size_t L = 0;
  Integer I = 0;
  while (L < List.size() && I < Count()) {
    TPivotKeyValueStateEh* S = Items(I);
    const TVariantRelationship R = CompareGroupKeysEh(List[L]->KeyValue(), S->KeyValue());
    if (R == vrEqual) {
      S->SetExpanded(List[L]->Expanded());
      S->SetVisible(List[L]->Visible());
      ++L;
      ++I;
    } else if (R == vrLessThan) {
      ++L;
    } else {
      ++I;
    }
  }
}

// ---- slices --------------------------------------------------------------------------------------------------------
String SliceLevelCode(TFieldDateTimeSliceLevelEh Level) {
  // Indexed by the number of the level, so the entries must keep the order of
  // TFieldDateTimeSliceLevelEh. The codes become part of field names in AddAllPivotFields, so
  // changing one changes the names of newly added fields.
  static const char* const Codes[] = {"Non", "Year", "Quarter", "Month", "Week",
                                      "Day", "Hour", "Min",     "Sec",   "MSec"};
  return String::fromLatin1(Codes[Integer(Level)]);
}

String SliceLevelDisplayName(TFieldDateTimeSliceLevelEh Level) {
  TGridLibLanguageConsts* C = GridLibLanguageConsts();
  switch (Level) {
    case dtslNonEh: return C->PivotSliceNonDisplayNameEh();
    case dtslYearEh: return C->PivotSliceYearDisplayNameEh();
    case dtslQuarterEh: return C->PivotSliceQuarterDisplayNameEh();
    case dtslMonthEh: return C->PivotSliceMonthDisplayNameEh();
    case dtslWeekEh: return C->PivotSliceWeekDisplayNameEh();
    case dtslDayEh: return C->PivotSliceDayDisplayNameEh();
    case dtslHourEh: return C->PivotSliceHourDisplayNameEh();
    case dtslMinEh: return C->PivotSliceMinDisplayNameEh();
    case dtslSecEh: return C->PivotSliceSecDisplayNameEh();
    case dtslMSecEh: return C->PivotSliceMSecDisplayNameEh();
  }
  return String();
}

String SliceLevelDisplayFormat(TFieldDateTimeSliceLevelEh Level) {
  // Indexed by level like the codes. A quarter is shown by the year and its first month, which is
  // the value SliceDateTimeValue yields for it. WW is a placeholder that ValueAsDispayText
  // replaces by the week number. An empty format shows the value as plain text.
  static const char* const Formats[] = {"",    "YYYY",          "YYYY/MM",          "YYYY/MM",
                                        "YYYY/WW", "YYYY/MM/DD", "YYYY/MM/DD HH", "YYYY/MM/DD HH:NN",
                                        "YYYY/MM/DD HH:NN:SS", ""};
  return String::fromLatin1(Formats[Integer(Level)]);
}

// Cuts a moment down to the start of its period, so that all moments of one period become the same
// key and fall into one group. Null, empty values and the two levels without a slice pass through
// unchanged.
Variant SliceDateTimeValue(const Variant& Value, TFieldDateTimeSliceLevelEh Level) {
  if (Level == dtslNonEh || Level == dtslMSecEh || Value.IsNull() || Value.IsEmpty()) return Value;
  const TDateTime D = VarToDateTime(Value);
  if (Level == dtslWeekEh) {
    // Y is the year the week belongs to, which around New Year can differ from the calendar year.
    // The year and week therefore have to be used together to get back to the first day of the
    // week.
    Word Y, W, DoW;
    DecodeDateWeek(D, Y, W, DoW);
    return Variant(EncodeDateWeek(Y, W, 1));
  }
  Word Y, Mo, Dd, H, Mi, S, Ms;
  DecodeDateTime(D, Y, Mo, Dd, H, Mi, S, Ms);
  switch (Level) {
    case dtslYearEh: Mo = 1; Dd = 1; H = Mi = S = Ms = 0; break;
    // Integer division finds the quarter's first month: month 8 gives (8 - 1) / 3 * 3 + 1 = 7, and
    // month 12 gives 10.
    case dtslQuarterEh: Mo = Word((Mo - 1) / 3 * 3 + 1); Dd = 1; H = Mi = S = Ms = 0; break;
    case dtslMonthEh: Dd = 1; H = Mi = S = Ms = 0; break;
    case dtslDayEh: H = Mi = S = Ms = 0; break;
    case dtslHourEh: Mi = S = Ms = 0; break;
    case dtslMinEh: S = Ms = 0; break;
    case dtslSecEh: Ms = 0; break;
    default: break;
  }
  return Variant(EncodeDateTime(Y, Mo, Dd, H, Mi, S, Ms));
}

// ---- pivot fields ------------------------------------------------------------------------------------------------------
void TPivotFieldDataTypeDefEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TPivotFieldDataTypeDefEh*>(Source)) {
    FDataType = S->FDataType;
    FPrecision = S->FPrecision;
    FSize = S->FSize;
    return;
  }
  TPersistent::Assign(Source);
}

TPivotFieldEh::TPivotFieldEh(TCollection* Collection)
    : TCollectionItem(Collection),
      FTypeDef(std::make_unique<TPivotFieldDataTypeDefEh>()),
      FKeyValueStates(std::make_unique<TPivotKeyValueStatesEh>(this, TPivotKeyValueStateEh::StaticClass())) {}

TPivotFieldEh::~TPivotFieldEh() = default;

// Copies the definition by writing the members directly, so the collection is told once at the end
// and not for each property. The key states and the filter expression are not copied; they stay
// those of this field.
void TPivotFieldEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TPivotFieldEh*>(Source);
  if (!S) {
    TCollectionItem::Assign(Source);
    return;
  }
  FFieldName = S->FFieldName;
  FDisplayName = S->FDisplayName;
  FDisplayFormat = S->FDisplayFormat;
  FDisplayWidth = S->FDisplayWidth;
  FSourceFieldName = S->FSourceFieldName;
  FSliceLevel = S->FSliceLevel;
  FSumFunction = S->FSumFunction;
  FSumFunctionStored = S->FSumFunctionStored;
  FTypeDef->Assign(S->FTypeDef.get());
  OnFetchValue = S->OnFetchValue;
  Changed(false);
}

TPivotFieldsEh* TPivotFieldEh::PivotFields() const { return dynamic_cast<TPivotFieldsEh*>(Collection()); }

// Null for a field that stands outside a pivot field collection. The methods that use it have a
// path for that case.
TPivotDataSourceEh* TPivotFieldEh::DataSource() const {
  TPivotFieldsEh* F = PivotFields();
  return F ? F->PDSource() : nullptr;
}

void TPivotFieldEh::SetFieldName(const String& Value) {
  if (FFieldName == Value) return;
  FFieldName = Value;
  Changed(false);
}

// A new caption is reported as a display change, not through Changed, so it does not pass for a
// change of the field structure.
void TPivotFieldEh::SetDisplayName(const String& Value) {
  if (DisplayName() == Value) return;
  FDisplayName = Value;
  DisplayNameChanged();
}

void TPivotFieldEh::SetDisplayFormat(const String& Value) {
  if (FDisplayFormat == Value) return;
  FDisplayFormat = Value;
  Changed(false);
}

void TPivotFieldEh::DisplayNameChanged() {
  if (TPivotDataSourceEh* DS = DataSource()) DS->FieldsDisplayChanged();
}

// Until a function has been chosen explicitly, the answer is worked out from the data type at each
// call and so follows a change of the source field.
TPivotValueTypeEh TPivotFieldEh::SumFunction() const {
  return FSumFunctionStored ? FSumFunction : DefaultSumFunction();
}

void TPivotFieldEh::SetSumFunction(TPivotValueTypeEh Value) {
  if (Value == SumFunction() && FSumFunctionStored) return;
  // Must come before the assignment: turning the stored flag on resets FSumFunction to the
  // default. Choosing the function that is already the default still marks it as chosen.
  SetSumFunctionStored(true);
  FSumFunction = Value;
}

void TPivotFieldEh::SetSumFunctionStored(bool Value) {
  if (FSumFunctionStored == Value) return;
  FSumFunctionStored = Value;
  FSumFunction = DefaultSumFunction();
}

namespace {
bool IsSummableType(TFieldType T) { return IsNumericFieldType(T) || T == ftBoolean; }

TDataSet* DataSetOf(const TPivotFieldEh* F) {
  TPivotDataSourceEh* DS = F->DataSource();
  return DS ? DS->DataSet() : nullptr;
}
}  // namespace

// An explicit type definition goes first, then the field in the data set. Numbers and booleans are
// summed; other types, and a field whose type cannot be found, are counted.
TPivotValueTypeEh TPivotFieldEh::DefaultSumFunction() const {
  if (FTypeDef->DataType() != ftUnknown) return IsSummableType(FTypeDef->DataType()) ? svtSumEh : svtCountEh;
  TDataSet* DS = DataSetOf(this);
  TField* F = DS && !FSourceFieldName.isEmpty() ? DS->FindField(FSourceFieldName) : nullptr;
  return F && IsSummableType(F->DataType()) ? svtSumEh : svtCountEh;
}

// Looks in three places: the explicit type, the data set's field object, then its field
// definitions, which can know a type when no field object exists. It throws if none of them
// answers, so callers that can do without a type must catch this, as FilterFieldType does.
TFieldType TPivotFieldEh::GetDataFieldType() const {
  if (FTypeDef->DataType() != ftUnknown) return FTypeDef->DataType();
  TDataSet* DS = DataSetOf(this);
  if (DS && !FSourceFieldName.isEmpty()) {
    if (TField* F = DS->FindField(FSourceFieldName)) return F->DataType();
    if (DS->FieldDefs()->IndexOf(FSourceFieldName) >= 0) return DS->FieldDefs()->Find(FSourceFieldName)->DataType();
  }
  throw Exception("GetDataFieldType is not Defined");
}

Variant TPivotFieldEh::StringToDataValue(const String& Text) const {
  // Empty text means no value and is answered before the type is asked for, so it works even for a
  // field whose type is not defined.
  if (Text.isEmpty()) return Null();
  return VarAsType(Variant(Text), MTVarDataTypeForFieldType(GetDataFieldType()));
}

Variant TPivotFieldEh::SysStringToDataValue(const String& Text) const {
  if (Text.isEmpty()) return Null();
  return SysStringToVariantEh(Text, MTVarDataTypeForFieldType(GetDataFieldType()));
}

// For a memory table the stored value is read straight from the current record; other data sets,
// and fields that are not stored data, go through Field->Value(). Either way the value is cut to
// the field's slice level.
Variant TPivotFieldEh::GetValueForSource(TDataSet* SourceDataSet, TField* Field) const {
  if (!Field) return Null();
  Variant V;
  auto* MT = dynamic_cast<TCustomMemTableEh*>(SourceDataSet);
  // FieldNo counts from 1, so 0 or less means there is no stored position. The size check below
  // covers a record holding fewer values than the field number suggests, and then Value() is used.
  TMemoryRecordEh* Rec = MT && Field->FieldKind() == fkData && Field->FieldNo() > 0 ? MT->Rec() : nullptr;
  if (Rec && size_t(Field->FieldNo() - 1) < std::as_const(*Rec).Data().size())
    V = std::as_const(*Rec).Data()[size_t(Field->FieldNo() - 1)];
  else V = Field->Value();
  return SliceDateTimeValue(V, FSliceLevel);
}

// A display format is applied to the value as a date. The week number is put in afterwards, in
// place of the WW left in the formatted text, and padded to two digits: week 7 appears as 07.
String TPivotFieldEh::ValueAsDispayText(const Variant& Value) const {
  if (FDisplayFormat.isEmpty() || Value.IsNull() || Value.IsEmpty()) return VarToStr(Value);
  const TDateTime D = VarToDateTime(Value);
  String S = FormatDateTime(FDisplayFormat, D);
  if (FSliceLevel == dtslWeekEh)
    S.replace(QStringLiteral("WW"), String::number(WeekOfTheYear(D)).rightJustified(2, u'0'), Qt::CaseInsensitive);
  return S;
}

// ---- value filters --------------------------------------------------------------------------------------------------------
namespace {
TMTDataFieldEh* BaseFieldOf(const TPivotFieldEh* F) {
  TPivotDataSourceEh* DS = F->DataSource();
  if (!DS || F->FieldName().isEmpty()) return nullptr;
  TMemTableDataEh* Data = DS->BaseTable()->MemTableData();
  return Data ? Data->DataStruct()->FindField(F->FieldName()) : nullptr;
}

// The type in the pivot's base table goes first. A field with no definable type gives ftUnknown
// here instead of an exception, so a filter can still be built for it.
TFieldType FilterFieldType(const TPivotFieldEh* F) {
  if (TMTDataFieldEh* B = BaseFieldOf(F)) return B->DataType();
  try {
    return F->GetDataFieldType();
  } catch (const Exception&) {
    return ftUnknown;
  }
}

// A list item without an attached object is an ordinary value. Items with an object count only
// when that object says it stands for data, which keeps special entries out of the filter text.
bool IsFilterDataItem(TObject* O) {
  if (!O) return true;
  auto* It = dynamic_cast<TCustomListboxItemEh*>(O);
  return It && It->IsDataItem();
}

// Inside a quoted literal a quote is written twice: O'Neil becomes O''Neil.
String DoubledQuotes(String S) { return S.replace(u'\'', QStringLiteral("''")); }
}  // namespace

String TPivotFieldEh::KeyText(const Variant& V) const { return VarToStr(V); }

// Appends the field's distinct texts, sorted as text, behind whatever Items already holds. With 2
// entries before and 5 values, the values take positions 2 to 6 and FCheckStates gets 7 unchecked
// places. If the value list cannot be had, Items and the check states stay as they were.
void TPivotFieldEh::FillFilterValues(TStrings* Items) {
  TPivotDataSourceEh* DS = DataSource();
  if (!DS || !Items) return;
  auto* MT = dynamic_cast<IMemTableEh*>(DS->BaseTable());
  if (!MT) return;
  FFieldValueList = nullptr;
  MT->CreateFieldValueList(FFieldName, FFieldValueList);
  if (!FFieldValueList) return;
  TStrings* Values = FFieldValueList->GetValues();
  if (!Values) return;
  std::vector<String> Texts;
  for (Integer I = 0; I < Values->Count(); ++I) Texts.push_back(Values->Strings(I));
  std::sort(Texts.begin(), Texts.end());
  for (const String& S : Texts) Items->Add(S);
  // One state per list item, so that entries the list held before keep their places.
  FCheckStates.assign(size_t(Items->Count()), false);
}

// Turns the checked items into a filter text, then updates the key states from the same checks.
// One checked A gives ='A', A and B give in ('A','B'), and a checked empty item adds OR =Null. For
// numbers, dates and booleans an empty item means Null; for other types it stays the empty string
// ''.
void TPivotFieldEh::UpdateFilterFromValuesCheckingState(TStrings* Items, const std::vector<bool>& CheckStates) {
  const TSTOperandTypeEh OpType = STFldTypeMapEh(FilterFieldType(this));
  const bool EmptyIsNull = OpType == botNumber || OpType == botDateTime || OpType == botBoolean;
  QStringList Values;
  bool NullChosen = false;
  for (Integer I = 0; I < Items->Count() && size_t(I) < CheckStates.size(); ++I) {
    if (!CheckStates[size_t(I)] || !IsFilterDataItem(Items->Objects(I))) continue;
    const String T = DoubledQuotes(Items->Strings(I));
    if (T.isEmpty() && EmptyIsNull) NullChosen = true;
    else Values << u'\'' + T + u'\'';
  }
  String Text;
  if (Values.size() == 1) Text = u'=' + Values.first();
  else if (Values.size() > 1) Text = QStringLiteral("in (") + Values.join(u',') + u')';
  if (NullChosen) Text = Text.isEmpty() ? QStringLiteral("=Null") : Text + QStringLiteral(" OR =Null ");
  SetFilterExpressionStr(Text);
  UpdateKeyValueStatesFromFilterCheckedState(Items, CheckStates);
}

void TPivotFieldEh::SetFilterExpressionStr(const String& Text) {
  // The type is set before parsing because the parser is handed this same Expression. The text is
  // stored last, so if parsing throws, the earlier text remains.
  Expression.ExpressionType = FFieldName.isEmpty() ? botNon : STFldTypeMapEh(FilterFieldType(this));
  ParseFilterExpressionText(Text, Expression, fdoAuto);
  FExpressionStr = Text;
}

// Nothing checked means no filter, so all keys become visible rather than hidden. Keys whose text
// is not in the list keep their state.
void TPivotFieldEh::UpdateKeyValueStatesFromFilterCheckedState(TStrings* Items, const std::vector<bool>& CheckStates) {
  // Items pair with states by equal text: the list is ordered by text, the states by value.
  std::map<String, bool> Checked;
  bool AnyChecked = false;
  for (Integer I = 0; I < Items->Count(); ++I) {
    const bool C = size_t(I) < CheckStates.size() && CheckStates[size_t(I)];
    Checked[Items->Strings(I)] = C;
    AnyChecked = AnyChecked || C;
  }
  KeyValueStates()->BeginUpdate();
  auto End = ScopeGuard([this] { FKeyValueStates->EndUpdate(); });
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I) {
    TPivotKeyValueStateEh* S = FKeyValueStates->Items(I);
    if (!AnyChecked) {
      S->SetVisible(true);
      continue;
    }
    const auto It = Checked.find(KeyText(S->KeyValue()));
    if (It != Checked.end()) S->SetVisible(It->second);
  }
}

// The way back, from key states to check marks. Without hidden keys there is no filter and the
// marks are left as given. Otherwise they are paired by text; list items with no matching key keep
// their mark, and CheckStates is lengthened if it is shorter than the list.
void TPivotFieldEh::UpdateValuesCheckingStateFromFilter(TStrings* Items, std::vector<bool>& CheckStates) {
  if (!KeyValueStates()->HaveHiddenKeys()) return;
  if (CheckStates.size() < size_t(Items->Count())) CheckStates.resize(size_t(Items->Count()), false);
  std::map<String, bool> VisibleOfText;
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I) {
    TPivotKeyValueStateEh* S = FKeyValueStates->Items(I);
    VisibleOfText.emplace(KeyText(S->KeyValue()), S->Visible());
  }
  for (Integer I = 0; I < Items->Count(); ++I) {
    const auto It = VisibleOfText.find(Items->Strings(I));
    if (It != VisibleOfText.end()) CheckStates[size_t(I)] = It->second;
  }
}

// Writes the visible keys as a filter on the field. For a field City with keys a, b, c and b
// hidden, the result is [City]in ('a','c'); a single visible key uses an equals sign, and a
// visible Null adds its own comparison. An empty result means no filter, which is why the case of
// no visible key needs a text of its own.
String TPivotFieldEh::GetFilterExpressionAsStr() const {
  if (!KeyValueStates()->HaveHiddenKeys()) return String();
  QStringList Values;
  bool HasNull = false;
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I) {
    TPivotKeyValueStateEh* S = FKeyValueStates->Items(I);
    if (!S->Visible()) continue;
    const Variant& K = S->KeyValue();
    if (K.IsNull() || K.IsEmpty()) {
      HasNull = true;
    } else if (VarIsStr(K)) {
      Values << u'\'' + DoubledQuotes(K.AsString()) + u'\'';
    } else {
      // Numbers and dates in the locale-free form the filter parser reads back whatever the user's settings.
      Values << FilterValueToLiteral(K, nullptr, nullptr);
    }
  }
  const String F = u'[' + FFieldName + u']';
  String Text;
  if (Values.size() == 1) Text = F + QStringLiteral(" = ") + Values.first();
  else if (Values.size() > 1) Text = F + QStringLiteral("in (") + Values.join(u',') + u')';
  if (HasNull) Text = Text.isEmpty() ? F + QStringLiteral("  = Null") : Text + QStringLiteral(" OR ") + F + QStringLiteral(" = Null ");
  // Every value hidden: no record passes.
  if (Text.isEmpty()) Text = F + QStringLiteral(" = Null AND ") + F + QStringLiteral(" <> Null");
  return Text;
}

// The expression and the key states describe the same filter in two forms, so both are reset.
// Expanded flags are left alone.
void TPivotFieldEh::ClearFilterExpression() {
  Expression = TSTFilterExpressionEh();
  FExpressionStr.clear();
  KeyValueStates()->BeginUpdate();
  auto End = ScopeGuard([this] { FKeyValueStates->EndUpdate(); });
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I) FKeyValueStates->Items(I)->SetVisible(true);
}

// True when the states hold nothing worth keeping: all keys visible and expanded, or no keys at
// all.
bool TPivotFieldEh::KeyValueStatesPristine() const {
  if (FKeyValueStates->HaveHiddenKeys()) return false;
  for (Integer I = 0; I < FKeyValueStates->Count(); ++I)
    if (!FKeyValueStates->Items(I)->Visible() || !FKeyValueStates->Items(I)->Expanded()) return false;
  return true;
}

// Fills states whose filling was put off. The method is const because for callers it is part of
// reading, and the cast is needed as the data source writes into the field. Without a data source
// the flag is cleared and the states stay as they are.
void TPivotFieldEh::ResolveKeyValueStates() const {
  FKeyValueStatesDeferred = false;
  if (TPivotDataSourceEh* DS = DataSource()) DS->FillKeyValueStates(const_cast<TPivotFieldEh*>(this));
}

// Reads the keys from the source table right away, which also settles a postponed filling. A field
// without a data source passes null and so loses its states.
void TPivotFieldEh::UpdateKeyValueStates() {
  TPivotDataSourceEh* DS = DataSource();
  FKeyValueStatesDeferred = false;
  FKeyValueStates->UpdateData(DS ? DS->SourceTable() : nullptr);
}

// ---- the pivot field collection ----------------------------------------------------------------------------------------------
TPivotFieldsEh::TPivotFieldsEh(TPivotDataSourceEh* APDSource)
    : TCollection(TPivotFieldEh::StaticClass()), FPDSource(APDSource) {}

TPersistent* TPivotFieldsEh::GetOwner() const { return FPDSource; }

// The collection calls this after a change of an item or of the list, and once for a whole
// BeginUpdate block. Setters that call Changed reach the data source this way.
void TPivotFieldsEh::Update(TCollectionItem*) {
  if (FPDSource) FPDSource->FieldsStructureChanged();
}

// Names are compared without regard to case, and the first match wins. IndexByPivotFieldName below
// compares exactly.
TPivotFieldEh* TPivotFieldsEh::FindFieldByName(const String& Name) const {
  for (Integer I = 0; I < Count(); ++I)
    if (PivotField(I)->FieldName().compare(Name, Qt::CaseInsensitive) == 0) return PivotField(I);
  return nullptr;
}

Integer TPivotFieldsEh::IndexOf(TPivotFieldEh* Field) const {
  for (Integer I = 0; I < Count(); ++I)
    if (PivotField(I) == Field) return I;
  return -1;
}

void TPivotFieldsEh::Assign(TPersistent* Source) { TCollection::Assign(Source); }

// Creates one pivot field per data set field and, for dates, one more per default slice level. A
// date field Shipped with the year and month levels gives Shipped, Shipped.Year and Shipped.Month.
// The members are set directly inside one update, so the data source hears of the change once.
void TPivotFieldsEh::AddAllPivotFields(bool DeleteExistend) {
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(); });
  if (DeleteExistend) Clear();
  TDataSet* DS = FPDSource ? FPDSource->DataSet() : nullptr;
  // Clearing comes before this test, so with DeleteExistend and no data set the collection ends up
  // empty.
  if (!DS) return;
  TStringList Names;
  DS->GetFieldNames(&Names);
  for (Integer I = 0; I < Names.Count(); ++I) {
    const String Name = Names.Strings(I);
    TField* F = DS->FindField(Name);
    TPivotFieldEh* P = Add();
    P->FSourceFieldName = Name;
    P->FFieldName = Name;
    if (F) P->FDisplayName = F->DisplayLabel();
    TFieldType T = F ? F->DataType() : ftUnknown;
    // Without a field object the type comes from the field definitions, so date slices can be
    // offered then too.
    if (!F && DS->FieldDefs()->IndexOf(Name) >= 0) T = DS->FieldDefs()->Find(Name)->DataType();
    if (T != ftDate && T != ftDateTime && T != ftTimeStamp) continue;
    for (Integer L = dtslNonEh; L <= dtslMSecEh; ++L) {
      const auto Level = TFieldDateTimeSliceLevelEh(L);
      if (!FPDSource->DefaultDateTimeSliceLevels().Contains(Level)) continue;
      TPivotFieldEh* S = Add();
      S->FSourceFieldName = Name;
      S->FSliceLevel = Level;
      S->FFieldName = Name + u'.' + SliceLevelCode(Level);
      S->FDisplayName = P->DisplayName() + u'.' + SliceLevelDisplayName(Level);
      S->FDisplayFormat = SliceLevelDisplayFormat(Level);
    }
  }
}

// ---- value fields ---------------------------------------------------------------------------------------------------------------
TPivotFieldValueInfoEh::TPivotFieldValueInfoEh(TCollection* Collection) : TCollectionItem(Collection) {}

void TPivotFieldValueInfoEh::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TPivotFieldValueInfoEh*>(Source)) {
    FPivotField = S->FPivotField;
    FPivotFieldName = S->FPivotFieldName;
    FDisplayFormat = S->FDisplayFormat;
    FSumFunction = S->FSumFunction;
    Changed(false);
    return;
  }
  TCollectionItem::Assign(Source);
}

TValueFieldsCollectionEh* TPivotFieldValueInfoEh::ValueFieldsCollection() const {
  return dynamic_cast<TValueFieldsCollectionEh*>(Collection());
}

// Setting null keeps the name, so ResolvePivotField can still find the field later.
void TPivotFieldValueInfoEh::SetPivotField(TPivotFieldEh* Value) {
  FPivotField = Value;
  if (Value) FPivotFieldName = Value->FieldName();
  Changed(false);
}

// Changes the name alone; the pointer follows when UpdatePivotFieldsFromPivotFieldNames runs.
void TPivotFieldValueInfoEh::SetPivotFieldName(const String& Value) {
  if (FPivotFieldName == Value) return;
  FPivotFieldName = Value;
  Changed(false);
}

void TPivotFieldValueInfoEh::SetSumFunction(TPivotValueTypeEh Value) {
  // Checked before anything else, so a function that cannot be computed is reported even if it is
  // already set, and the entry is not changed.
  if (!PivotSumFunctionSupported(Value)) RaiseSumFunctionNotSupported(Value, FPivotFieldName);
  if (FSumFunction == Value) return;
  FSumFunction = Value;
  Changed(false);
}

String TPivotFieldValueInfoEh::DisplayDescription() const {
  if (!FPivotField) return FPivotFieldName;
  return FPivotFieldName + QStringLiteral(" (") + SumFunctionDisplayName(FSumFunction) + u')';
}

TPivotFieldEh* TPivotFieldValueInfoEh::ResolvePivotField() const {
  TValueFieldsCollectionEh* C = ValueFieldsCollection();
  TPivotDataSourceEh* DS = C ? C->PivotDataSource() : nullptr;
  if (!DS || !DS->PivotFields()) return nullptr;
  return DS->PivotFields()->FindFieldByName(FPivotFieldName);
}

TValueFieldsCollectionEh::TValueFieldsCollectionEh(TPivotDataSourceEh* APivotDataSource, TClass ItemClass)
    : TCollection(ItemClass), FPivotDataSource(APivotDataSource) {}

// Inside an update single notifications are held back; Update then sends one with a null item. A
// handler has to accept that null and treat it as a general change, whatever the action says.
void TValueFieldsCollectionEh::Notify(TCollectionItem* Item, TCollectionNotification Action) {
  TCollection::Notify(Item, Action);
  if (UpdateCount() == 0 && OnChangeNotification) OnChangeNotification(this, Item, Action);
}

void TValueFieldsCollectionEh::Update(TCollectionItem*) {
  if (OnChangeNotification) OnChangeNotification(this, nullptr, cnAdded);
}

// Finds the pointers again from the names. A name that no longer exists gives null. The member is
// written directly, so no change is announced.
void TValueFieldsCollectionEh::UpdatePivotFieldsFromPivotFieldNames() {
  for (Integer I = 0; I < Count(); ++I) Items(I)->FPivotField = Items(I)->ResolvePivotField();
}

Integer TValueFieldsCollectionEh::IndexByPivotFieldName(const String& Name) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->PivotFieldName() == Name) return I;
  return -1;
}

Integer TValueFieldsCollectionEh::IndexOf(TPivotFieldValueInfoEh* Info) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I) == Info) return I;
  return -1;
}

void TValueFieldsCollectionEh::Move(Integer CurIndex, Integer NewIndex) { Items(CurIndex)->SetIndex(NewIndex); }

TPivotFieldValueInfoEh* TValueFieldsCollectionEh::AddForPivotField(TPivotFieldEh* PivotField, Integer Position) {
  const TPivotValueTypeEh Function = PivotField->ProposedSumFunction();
  // Tested before the entry is added, so a refusal leaves the collection as it was.
  if (!PivotSumFunctionSupported(Function)) RaiseSumFunctionNotSupported(Function, PivotField->FieldName());
  BeginUpdate();
  auto End = ScopeGuard([this] { EndUpdate(); });
  TPivotFieldValueInfoEh* Info = Add();
  Info->FPivotField = PivotField;
  Info->FPivotFieldName = PivotField->FieldName();
  Info->FSumFunction = Function;
  Info->FDisplayFormat = PivotField->DisplayFormat();
  // The new entry is already counted, so the highest position is the last place: with 3 entries
  // before the call, Position 10 becomes 3 and a negative one becomes 0.
  Info->SetIndex(std::clamp(Position, 0, Count() - 1));
  return Info;
}

// At least one line, even without value fields. Two entries also share one line when the second is
// a count; a count in first place followed by a sum takes two.
Integer TValueFieldsCollectionEh::DataLines() const {
  if (Count() <= 1) return 1;
  if (Count() == 2 && Items(1)->SumFunction() == svtCountEh) return 1;
  return Count();
}

// ---- what a form stream keeps of a pivot definition ----------------------------------------------------------------
PUBLISHED_BEGIN(TPivotFieldDataTypeDefEh)
  PUBLISH_PROPERTY(DataType, &TPivotFieldDataTypeDefEh::DataType, &TPivotFieldDataTypeDefEh::SetDataType)
      .Default(ftUnknown);
  // A value equal to the stated default is left out of the stream, so the default here has to
  // match what a newly made object starts with, or loading would change it.
  PUBLISH_PROPERTY(Precision, &TPivotFieldDataTypeDefEh::Precision, &TPivotFieldDataTypeDefEh::SetPrecision).Default(0);
  PUBLISH_PROPERTY(Size, &TPivotFieldDataTypeDefEh::Size, &TPivotFieldDataTypeDefEh::SetSize).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TPivotFieldEh)
  PUBLISH_PROPERTY(FieldName, &TPivotFieldEh::FieldName, &TPivotFieldEh::SetFieldName);
  PUBLISH_PROPERTY(DisplayName, &TPivotFieldEh::DisplayName, &TPivotFieldEh::SetDisplayName)
      .Stored(&TPivotFieldEh::DisplayNameStored);
  PUBLISH_PROPERTY(DisplayFormat, &TPivotFieldEh::DisplayFormat, &TPivotFieldEh::SetDisplayFormat);
  PUBLISH_PROPERTY(DisplayWidth, &TPivotFieldEh::DisplayWidth, &TPivotFieldEh::SetDisplayWidth).Default(0);
  PUBLISH_PROPERTY(SourceFieldName, &TPivotFieldEh::SourceFieldName, &TPivotFieldEh::SetSourceFieldName);
  PUBLISH_PROPERTY(SliceLevel, &TPivotFieldEh::SliceLevel, &TPivotFieldEh::SetSliceLevel).Default(dtslNonEh);
  PUBLISH_PROPERTY(SumFunctionStored, &TPivotFieldEh::SumFunctionStored, &TPivotFieldEh::SetSumFunctionStored)
      .Default(false);
  // Written only when the function was chosen explicitly, and then whatever its value. A field
  // using the default for its type stays free to follow that type after loading.
  PUBLISH_PROPERTY(SumFunction, &TPivotFieldEh::SumFunction, &TPivotFieldEh::SetSumFunction)
      .NoDefault()
      .Stored(&TPivotFieldEh::SumFunctionStored);
  PUBLISH_PROPERTY(TypeDef, &TPivotFieldEh::TypeDef, &TPivotFieldEh::SetTypeDef);
PUBLISHED_END

PUBLISHED_BEGIN(TPivotFieldValueInfoEh)
  PUBLISH_PROPERTY(PivotFieldName, &TPivotFieldValueInfoEh::PivotFieldName, &TPivotFieldValueInfoEh::SetPivotFieldName);
  // An entry without this property in the stream is a sum. Loading goes through SetSumFunction, so
  // the check for supported functions applies there as well.
  PUBLISH_PROPERTY(SumFunction, &TPivotFieldValueInfoEh::SumFunction, &TPivotFieldValueInfoEh::SetSumFunction)
      .Default(svtSumEh);
  PUBLISH_PROPERTY(DisplayFormat, &TPivotFieldValueInfoEh::DisplayFormat, &TPivotFieldValueInfoEh::SetDisplayFormat);
PUBLISHED_END
