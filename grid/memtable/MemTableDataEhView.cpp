// The records view over a storage: filtered and sorted rows kept in step with the storage's events, the
// filter and aggregate expressions over stored records, and the view's aggregates.
#include <algorithm>
#include <cstring>
#include <string>

#include "framework/rtl/Verification.h"
#include "grid/base/SortKeysEh.h"
#include "grid/memtable/MemTableDataEh.h"

IMPLEMENT_CLASS(TRecordsViewEh, TRecordsListNotificatorEh)

// ---- expressions ---------------------------------------------------------------------------------------------
TDataSetExprParserEh::TDataSetExprParserEh(TMTDataStructEh* AStruct, TDataSetExprParserTypeEh AType,
                                           TFilterOptions AFilterOptions)
    : FStruct(AStruct), FType(AType), FFilterOptions(AFilterOptions) {}

static TExprEvalContext StorageContext(TFilterOptions Options);

void TDataSetExprParserEh::ParseExpression(const String& Expr) {
  TMTDataStructEh* S = FStruct;
  TExprFieldResolver Resolver = [S](const String& Name, TExprFieldInfo& Info) {
    const Integer I = S->FieldIndex(Name);
    if (I < 0) return false;
    Info.FieldNo = I + 1;
    Info.DataType = S->DataFields(I)->DataType();
    Info.Size = S->DataFields(I)->Size();
    Info.FieldName = S->DataFields(I)->FieldName();
    return true;
  };
  TParserOptions PO{poExtSyntax};
  if (FType == dsptAggregateEh) PO.Include(poAggregate);
  TExprParser Parser(Resolver, Expr, FFilterOptions, PO, String(), nullptr);
  FEvaluator = std::make_unique<TExprEvaluator>(Parser.FilterData());
  FTextTerms.clear();
  FTreeTerms.clear();
  FTreeNodes.clear();
  if (FType == dsptFilterEh && ExprStoredTerms(Parser.FilterData(), StorageContext(FFilterOptions), FTextTerms))
    for (const TStoredFilterTerm& T : FTextTerms)
      if (T.Op > TStoredFilterTerm::opTextAny) {
        FTextTerms.clear();
        break;
      }
  if (FType == dsptFilterEh && FTextTerms.empty())
    ExprStoredTermTree(Parser.FilterData(), StorageContext(FFilterOptions), FTreeTerms, FTreeNodes);
}

// The storage's own LIKE: "%" and "_" are the wildcards ("*" is an ordinary character); aggregates pass
// over Nulls.
static TExprEvalContext StorageContext(TFilterOptions Options) {
  TExprEvalContext C;
  C.CaseInsensitive = Options.Contains(foCaseInsensitive);
  C.StarWildcard = false;
  C.UnderscoreIsLiteral = false;
  C.AggregatesSkipNulls = true;
  return C;
}

static const TLikePattern::TMode LikeModes[] = {TLikePattern::Equal, TLikePattern::Prefix, TLikePattern::Suffix,
                                                TLikePattern::Contains, TLikePattern::Any};

int TDataSetExprParserEh::MatchTextTerms(const TMemoryRecordEh* Rec) const {
  if (FTextTerms.empty()) return -1;
  const TRecValuesEh& D = Rec->Data();
  for (const TStoredFilterTerm& T : FTextTerms) {
    const size_t F = size_t(T.FieldNo - 1);
    if (F >= D.size()) return -1;
    const TVarType VT = D.TypeAt(F);
    QStringView Text;
    if (TRecValuesEh::HoldingOf(VT) == TRecValuesEh::THolding::Text)
      Text = D.TextAt(F);
    else if (VT != varNull)
      return -1;
    if (!LikeLiteralMatch(Text, LikeModes[T.Op], T.Text, T.CaseInsensitive)) {
      if (Verifying()) VerifyTextTerms("TDataSetExprParserEh::MatchTextTerms", Rec, false);
      return 0;
    }
  }
  if (Verifying()) VerifyTextTerms("TDataSetExprParserEh::MatchTextTerms", Rec, true);
  return 1;
}

bool TDataSetExprParserEh::EvaluatesTrue(const TMemoryRecordEh* Rec) const {
  TExprEvalContext C = StorageContext(FFilterOptions);
  C.FieldValue = [Rec](Integer FieldNo, const String&, Integer) { return Rec->Data().at(size_t(FieldNo - 1)); };
  return FEvaluator->IsTrue(C);
}

void TDataSetExprParserEh::VerifyTextTerms(const char* Path, const TMemoryRecordEh* Rec, bool Match) const {
  if (EvaluatesTrue(Rec) == Match) return;
  String Values;
  for (const TStoredFilterTerm& T : FTextTerms)
    Values += " " + VerifyText(Rec->Data().at(size_t(T.FieldNo - 1))) + " LIKE '" + T.Text + "'";
  VerifyFailed(Path, "record " + QString::number(Rec->Index()) + ":" + Values + (Match ? " matches" : " fails") +
                         " by the text tests, the opposite by the expression");
}

bool TDataSetExprParserEh::IsCurRecordInFilter(const TMemoryRecordEh* Rec) const {
  if (!HasData()) return false;
  if (!FTextTerms.empty()) {
    // As the expression reads them: a field's value as text (Null as an empty one) against the pattern.
    const TLikePattern::TMode* Modes = LikeModes;
    for (const TStoredFilterTerm& T : FTextTerms) {
      const TRecValuesEh& D = Rec->Data();
      const size_t F = size_t(T.FieldNo - 1);
      const bool Match =
          F < D.size() && TRecValuesEh::HoldingOf(D.TypeAt(F)) == TRecValuesEh::THolding::Text
              ? LikeLiteralMatch(D.TextAt(F), Modes[T.Op], T.Text, T.CaseInsensitive)
              : LikeLiteralMatch(VarToStr(D.at(F)), Modes[T.Op], T.Text, T.CaseInsensitive);
      if (!Match) {
        if (Verifying()) VerifyTextTerms("TDataSetExprParserEh::IsCurRecordInFilter", Rec, false);
        return false;
      }
    }
    if (Verifying()) VerifyTextTerms("TDataSetExprParserEh::IsCurRecordInFilter", Rec, true);
    return true;
  }
  return EvaluatesTrue(Rec);
}

Variant TDataSetExprParserEh::CalcAggregateValue(TRecordsViewEh* View) const {
  if (!HasData()) return Variant(false);
  TExprEvalContext C = StorageContext(FFilterOptions);
  C.RowCount = View->AccountableItemsCount();
  C.FieldValue = [View](Integer FieldNo, const String&, Integer Row) {
    if (Row < 0 || Row >= View->AccountableItemsCount()) return Null();
    return std::as_const(*View->AccountableRecord(Row)).Data().at(size_t(FieldNo - 1));
  };
  return FEvaluator->Evaluate(C);
}

// ---- aggregates ------------------------------------------------------------------------------------------------
void TMTAggregateEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  try {
    Reset();
    Evaluate();
  } catch (...) {
    FActive = false;
    FInUse = false;
    FValue = Null();
    throw;
  }
}

void TMTAggregateEh::SetExpression(const String& Value) {
  if (FExpression == Value) return;
  FExpression = Value;
  Reset();
  Evaluate();
}

void TMTAggregateEh::Reset() {
  FInUse = false;
  FAggrExpr.reset();
  FValue = Null();
  TMemTableDataEh* M = FView->MemTableData();
  if (!M || !FActive || FExpression.isEmpty() || !FView->Aggregates()->Active()) return;
  FAggrExpr = std::make_unique<TDataSetExprParserEh>(M->DataStruct(), dsptAggregateEh);
  FAggrExpr->ParseExpression(FExpression);
  FInUse = true;
}

void TMTAggregateEh::Evaluate() { FValue = FInUse && FAggrExpr ? FAggrExpr->CalcAggregateValue(FView) : Null(); }

void TMTAggregateEh::Recalc() {
  try {
    Evaluate();
  } catch (const Exception&) {
    FValue = Null();
  }
}

TMTAggregateEh* TMTAggregatesEh::Add() {
  FItems.push_back(std::make_unique<TMTAggregateEh>(FOwner));
  return FItems.back().get();
}

void TMTAggregatesEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  for (auto& A : FItems) A->Reset();
  for (auto& A : FItems) A->Evaluate();
}

void TMTAggregatesEh::Recalc() {
  for (auto& A : FItems) A->Recalc();
}

// ---- view ---------------------------------------------------------------------------------------------------------
TRecordsViewEh::TRecordsViewEh(TComponent* AOwner) : TRecordsListNotificatorEh(AOwner) {
  FMemoryTreeList = std::make_unique<TMemoryTreeListEh>(this);
  FStatusFilter = TUpdateStatusSet{usUnmodified, usModified, usInserted};
}

TRecordsViewEh::~TRecordsViewEh() {
  // A view that goes tells no one of its own detaching.
  OnViewDataEvent = nullptr;
  OnViewRecordMovedEvent = nullptr;
  OnFilterRecord = nullptr;
  OnGetTextTermsFilter = nullptr;
  OnCompareRecords = nullptr;
  OnSortRows = nullptr;
  OnCompareTreeNode = nullptr;
  OnParseOrderByStr = nullptr;
  FDisableFilterCount = 1;
  SetDataObject(nullptr);
  FMemoryTreeList.reset();
  ClearSortedList();
}

void TRecordsViewEh::ClearSortedList() {
  FMemoryViewList.clear();
  FAllRows.reset();
  FFlatRows[0].Unplaced = FFlatRows[1].Unplaced = false;
  FAllRowsKept = false;
  FShowsAll = false;
  for (TMemRecViewEh* N : FSortedViewList) delete N;
  FSortedViewList.clear();
  FSortedRecs.clear();
  FPassing.clear();
  FNodesWithBuffers.clear();
}

Integer TRecordsViewEh::Count() const {
  return FViewAsTreeList ? FMemoryTreeList->VisibleExpandedCount() : Integer(FMemoryViewList.size());
}

Integer TRecordsViewEh::AccountableItemsCount() const {
  return FViewAsTreeList ? FMemoryTreeList->AccountableCount() : Count();
}

TMemRecViewEh* TRecordsViewEh::RecordView(Integer Index) const {
  if (FViewAsTreeList) {
    TMemRecViewEh* N = FMemoryTreeList->VisibleExpandedItem(Index);
    if (!N) throw EListError(Format("List index out of bounds (%d)", {Index}));
    return N;
  }
  if (Index < 0 || Index >= Integer(FMemoryViewList.size())) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return FMemoryViewList.at(size_t(Index));
}

TMemoryRecordEh* TRecordsViewEh::Rec(Integer Index) const { return RecordView(Index)->Rec; }

TMemoryRecordEh* TRecordsViewEh::AccountableRecord(Integer Index) const {
  if (!FViewAsTreeList) return Rec(Index);
  TMemRecViewEh* N = FMemoryTreeList->AccountableItem(Index);
  if (!N) throw EListError(Format("List index out of bounds (%d)", {Index}));
  return N->Rec;
}

void TRecordsViewEh::SetViewAsTreeList(bool Value) {
  if (FViewAsTreeList == Value) return;
  FViewAsTreeList = Value;
  FNodesAsMade = false;
  if (Value)
    FMemoryTreeList->Rebuild();
  else
    FMemoryTreeList->ClearTree();
  RefreshFilteredRecsList(true);
}

void TRecordsViewEh::SetTreeViewKeyFieldName(const String& Value) {
  if (FTreeViewKeyFieldName == Value) return;
  FTreeViewKeyFieldName = Value;
  UpdateFields();
}

void TRecordsViewEh::SetTreeViewRefParentFieldName(const String& Value) {
  if (FTreeViewRefParentFieldName == Value) return;
  FTreeViewRefParentFieldName = Value;
  UpdateFields();
}

void TRecordsViewEh::UpdateFields() {
  TMemTableDataEh* M = MemTableData();
  FTreeViewKeyFields = M && !FTreeViewKeyFieldName.isEmpty() ? M->DataStruct()->FieldsIndex(FTreeViewKeyFieldName) : TIntArray();
  FTreeViewRefParentFields =
      M && !FTreeViewRefParentFieldName.isEmpty() ? M->DataStruct()->FieldsIndex(FTreeViewRefParentFieldName) : TIntArray();
}

void TRecordsViewEh::DataStructChanged(TMemTableDataEh* AMemTableData) {
  TRecordsListNotificatorEh::DataStructChanged(AMemTableData);
  UpdateFields();
}

Integer TRecordsViewEh::IndexOfRec(TMemoryRecordEh* Rec) const {
  if (FViewAsTreeList) {
    for (Integer I = 0; I < Count(); ++I)
      if (this->Rec(I) == Rec) return I;
    return -1;
  }
  return FlatIndexOfRec(Rec);
}

// The node of a stored record: at its storage position, unless the storage moved on before telling.
TMemRecViewEh* TRecordsViewEh::NodeOfRec(TMemoryRecordEh* Rec, Integer IndexHint) const {
  for (Integer I : {IndexHint, Rec ? Rec->Index() : -1})
    if (I >= 0 && I < Integer(FSortedViewList.size()) && FSortedViewList[size_t(I)]->Rec == Rec)
      return FSortedViewList[size_t(I)];
  for (TMemRecViewEh* X : FSortedViewList)
    if (X->Rec == Rec) return X;
  return nullptr;
}

Integer TRecordsViewEh::FlatIndexOfRec(TMemoryRecordEh* Rec) const {
  TMemRecViewEh* N = NodeOfRec(Rec, -1);
  if (!N) return -1;
  // Rows laid down without nodes: the first row asked for is looked up among them (the cursor finding its
  // record again after a sort or a fill); the next asks for their nodes.
  if (FlatRows().Unplaced && FMemoryViewList.flat()) {
    const Integer At = FlatRowAtHint(N);
    if (At >= 0) return At;
    if (!FlatRows().LookedUp) {
      FlatRows().LookedUp = true;
      return FlatRowOf(N);
    }
  }
  return RowOf(N) ? Integer(FMemoryViewList.position(RowOf(N))) : -1;
}

Integer TRecordsViewEh::FlatRowAtHint(const TMemRecViewEh* N) const {
  const std::vector<TMemRecViewEh*>& Rows = FMemoryViewList.flat_elements();
  // Where every record is shown in storage order, the row is at the record's storage position.
  const Integer Hint = N->Rec ? N->Rec->Index() : -1;
  return Hint >= 0 && size_t(Hint) < Rows.size() && Rows[size_t(Hint)] == N ? Hint : -1;
}

Integer TRecordsViewEh::FlatRowOf(const TMemRecViewEh* N) const {
  const Integer At = FlatRowAtHint(N);
  if (At >= 0) return At;
  const std::vector<TMemRecViewEh*>& Rows = FMemoryViewList.flat_elements();
  const auto It = std::find(Rows.begin(), Rows.end(), N);
  return It == Rows.end() ? -1 : Integer(It - Rows.begin());
}

bool TRecordsViewEh::RowKnowsPlace(const TMemRecViewEh* N, size_t Pos) const {
  if (FMemoryViewList.flat()) return !NotedRowOf(N);
  const auto H = RowOf(N);
  return H && FMemoryViewList.position(H) == Pos;
}

void TRecordsViewEh::LayRowsFlat(std::vector<TMemRecViewEh*>& Rows) {
  FMemoryViewList.assign_flat(Rows);
  FlatRows().Unplaced = !FMemoryViewList.empty();
  FlatRows().LookedUp = false;
  FlatRows().Edits = 0;
}

void TRecordsViewEh::ShowNode(Integer Pos, TMemRecViewEh* N) {
  FShowsAll = false;
  // A row after the last of rows held without nodes (a fetch appending) stays so: its node is made with
  // theirs, when a handle is first asked for.
  const bool Empty = FMemoryViewList.empty();
  if (size_t(Pos) == FMemoryViewList.size() && FMemoryViewList.append_flat(N)) {
    FlatRows().Unplaced = true;
    if (Empty) {
      FlatRows().LookedUp = false;
      FlatRows().Edits = 0;
    }
    return;
  }
  PlaceRow(N, FMemoryViewList.insert(size_t(Pos), N));
}

void TRecordsViewEh::HideNode(TMemRecViewEh* N) {
  FShowsAll = false;
  FMemoryViewList.erase(RowOf(N));
  N->ViewListNode[FRowsSlot] = nullptr;
}

// The rows of an emptied list, in a new turn: no other node has a place in it. They are held without nodes and
// placed when a handle is first asked for (an edit, a delete, a row's position): rows that are only shown, as
// most of a fill's or a filter's are, cost no node. Rows gets back memory to fill next.
void TRecordsViewEh::SetRows(std::vector<TMemRecViewEh*>&& Rows) {
  FShowsAll = false;
  if (Rows.size() == FSortedViewList.size() && ShowKeptRowsOfAll(Rows)) return;
  LayRowsFlat(Rows);
}

// Every record passes: the rows of all records kept from before this refresh, while they still are all records
// in storage order, are shown again rather than made anew, so that the view does not hold two lists of every
// record (the shown one and the kept one) after a refresh that leaves out none.
bool TRecordsViewEh::ShowKeptRowsOfAll(const std::vector<TMemRecViewEh*>& Rows) {
  if (!FAllRowsKept || FViewAsTreeList || !FNodesAsMade || FAllRows.size() != Rows.size() || !AllRowsStillAll())
    return false;
  FMemoryViewList.swap(FAllRows);
  FRowsSlot ^= 1;
  FAllRowsKept = false;
  // The list emptied for this refresh goes, with its memory.
  FAllRows.clear();
  if (Verifying()) {
    // The rows shown are the ones passed, each at its place and knowing it.
    size_t I = 0;
    FMemoryViewList.for_each([&](TMemRecViewEh* N) {
      if (I >= Rows.size() || N != Rows[I] || !RowKnowsPlace(N, I))
        VerifyFailed("TRecordsViewEh::ShowKeptRowsOfAll", "row " + QString::number(I) + " is not the one passed");
      ++I;
    });
    if (I != Rows.size()) VerifyFailed("TRecordsViewEh::ShowKeptRowsOfAll", "rows missing");
  }
  return true;
}

void TRecordsViewEh::PlaceAllRows() {
  FlatRows().Unplaced = false;
  // Rows held flat get their nodes here: under verification, in the order they were shown in.
  std::vector<TMemRecViewEh*> Shown;
  if (Verifying() && FMemoryViewList.flat()) Shown = FMemoryViewList.to_vector();
  for (auto H = FMemoryViewList.first(); H; H = FMemoryViewList.next(H)) PlaceRow(H->Value, H);
  if (!Shown.empty()) {
    size_t I = 0;
    for (auto H = FMemoryViewList.first(); H; H = FMemoryViewList.next(H), ++I)
      if (I >= Shown.size() || H->Value != Shown[I] || FMemoryViewList.position(H) != I)
        VerifyFailed("TRecordsViewEh::PlaceAllRows", "row " + QString::number(I) + " is not the one shown there");
    if (I != Shown.size()) VerifyFailed("TRecordsViewEh::PlaceAllRows", "rows missing");
  }
}

void TRecordsViewEh::SetValue(Integer RecNo, Integer ValNo, const Variant& Value) {
  MemTableData()->RecordsList()->SetValue(Rec(RecNo)->Index(), ValNo, Value);
}

TMemoryRecordEh* TRecordsViewEh::NewRecord() { return MemTableData()->RecordsList()->NewRecord(); }
Integer TRecordsViewEh::AddRecord(TMemoryRecordEh* R) { return MemTableData()->RecordsList()->AddRecord(R); }

void TRecordsViewEh::InsertRecord(Integer Index, TMemoryRecordEh* R) {
  const Integer Pos = (Count() > 0 && Index >= 0 && Index < Count()) ? Rec(Index)->Index() : (Count() > 0 ? Rec(Count() - 1)->Index() + 1 : 0);
  MemTableData()->RecordsList()->InsertRecord(Pos, R);
}

void TRecordsViewEh::DeleteRecord(Integer Index) { MemTableData()->RecordsList()->DeleteRecord(Rec(Index)->Index()); }
void TRecordsViewEh::RevertRecord(Integer Index) { MemTableData()->RecordsList()->RevertRecord(Rec(Index)->Index()); }
void TRecordsViewEh::MergeChangeLog() { MemTableData()->RecordsList()->MergeChangeLog(); }
void TRecordsViewEh::CancelUpdates() { MemTableData()->RecordsList()->CancelUpdates(); }

void TRecordsViewEh::SetCachedUpdates(bool Value) {
  FCachedUpdates = Value;
  if (FCachedUpdatesLockCount == 0 && MemTableData()) MemTableData()->RecordsList()->SetCachedUpdates(Value);
}

void TRecordsViewEh::LockCachedUpdates() {
  ++FCachedUpdatesLockCount;
  if (MemTableData()) MemTableData()->RecordsList()->SetCachedUpdates(false);
}

void TRecordsViewEh::UnlockCachedUpdates() {
  if (FCachedUpdatesLockCount > 0) --FCachedUpdatesLockCount;
  if (FCachedUpdatesLockCount == 0 && MemTableData()) MemTableData()->RecordsList()->SetCachedUpdates(FCachedUpdates);
}

bool TRecordsViewEh::IsRecordInFilter(TMemoryRecordEh* R) {
  if (!FStatusFilter.Contains(R->UpdateStatus())) return false;
  if (OnFilterRecord) return OnFilterRecord(R);
  if (FFilterExpr) return FFilterExpr->IsCurRecordInFilter(R);
  return true;
}

void TRecordsViewEh::SetFilterText(const String& Text, TFilterOptions Options) {
  if (FilterTextIsBlank(Text)) {
    FFilterExpr.reset();
  } else {
    auto E = std::make_unique<TDataSetExprParserEh>(MemTableData()->DataStruct(), dsptFilterEh, Options);
    E->ParseExpression(Text);
    FFilterExpr = std::move(E);
  }
  RefreshFilteredRecsList(true);
}

Integer TRecordsViewEh::CompareRecs(TMemoryRecordEh* A, TMemoryRecordEh* B) const {
  if (FSortOrder.isEmpty()) return A->Index() - B->Index();
  if (OnCompareRecords) return OnCompareRecords(A, B, FOrderByList.get());
  for (const auto& [Field, Desc] : FOrderFields) {
    const Variant& VA = std::as_const(*A).Data().at(size_t(Field));
    const Variant& VB = std::as_const(*B).Data().at(size_t(Field));
    Integer C = 0;
    if (VarIsStr(VA) && VarIsStr(VB))
      C = FSortOrderCaseInsensitive ? AnsiCompareText(VarToStr(VA), VarToStr(VB)) : AnsiCompareStr(VarToStr(VA), VarToStr(VB));
    else
      switch (VarCompareNullFirstEh(VA, VB)) {
        case vrLessThan: C = -1; break;
        case vrGreaterThan: C = 1; break;
        default: C = 0;
      }
    if (C != 0) return Desc ? -C : C;
  }
  // Equal keys keep storage order, so that the order of the rows is fully determined.
  return A->Index() - B->Index();
}

Integer TRecordsViewEh::InsertPosition(TMemoryRecordEh* R, Integer Hint) const {
  const Integer N = Integer(FMemoryViewList.size());
  auto RecAt = [this](Integer I) { return FMemoryViewList.at(size_t(I))->Rec; };
  if (N == 0) return 0;
  // Appends in order and a row that keeps its place cost no search.
  if (CompareRecs(RecAt(N - 1), R) < 0) return N;
  if (Hint >= 0 && Hint <= N && (Hint == 0 || CompareRecs(RecAt(Hint - 1), R) <= 0) &&
      (Hint == N || CompareRecs(RecAt(Hint), R) >= 0))
    return Hint;
  return Integer(FMemoryViewList.lower_bound([&](TMemRecViewEh* X) { return CompareRecs(X->Rec, R) < 0; }));
}

// The lookup buffers of the nodes shown so far, made again after a refilter.
void TRecordsViewEh::ClearLookupBuffers() {
  // Under verification: the nodes noted are the view's own (none was deleted since), and after they are freed
  // no node has a buffer, as when every node is looked at.
  if (Verifying() && !FNodesWithBuffers.empty()) {
    const std::unordered_set<TMemRecViewEh*> Own(FSortedViewList.begin(), FSortedViewList.end());
    for (TMemRecViewEh* X : FNodesWithBuffers)
      if (!Own.count(X)) VerifyFailed("TRecordsViewEh::ClearLookupBuffers", "a node noted with a lookup buffer is gone");
  }
  for (TMemRecViewEh* X : FNodesWithBuffers) X->ClearLookupBuffer();
  FNodesWithBuffers.clear();
  if (Verifying())
    for (size_t I = 0; I < FSortedViewList.size(); ++I)
      if (FSortedViewList[I]->HasLookupBuffer())
        VerifyFailed("TRecordsViewEh::ClearLookupBuffers",
                     "node " + QString::number(I) + " keeps a lookup buffer the view was not told of");
}

// The rows kept of all records shown again, where nothing filters and nothing changed since they were shown.
bool TRecordsViewEh::ShowKeptAllRows() {
  TMemTableDataEh* M = MemTableData();
  if (!FAllRowsKept || !M || FViewAsTreeList || !FNodesAsMade || OnGetPrefilteredList || !FSortOrder.isEmpty())
    return false;
  if (!AllRowsStillAll() || FAllRows.size() != FSortedViewList.size()) return false;
  if (OnFilterRecord ? !(OnGetFiltersNothing && OnGetFiltersNothing()) : bool(FFilterExpr)) return false;
  // As after a refilter, the lookup buffers are made again.
  ClearLookupBuffers();
  FMemoryViewList.swap(FAllRows);
  FRowsSlot ^= 1;
  FAllRowsKept = false;
  FShowsAll = true;
  if (Verifying()) {
    // The rows shown are those a refilter would show: every record, in storage order, each by its handle.
    size_t I = 0;
    FMemoryViewList.for_each([&](TMemRecViewEh* N) {
      if (I >= FSortedViewList.size() || N != FSortedViewList[I] || !RowKnowsPlace(N, I) || !IsRecordInFilter(N->Rec))
        VerifyFailed("TRecordsViewEh::ShowKeptAllRows", "row " + QString::number(I) + " is not the record a refilter shows");
      ++I;
    });
    if (I != FSortedViewList.size()) VerifyFailed("TRecordsViewEh::ShowKeptAllRows", "rows missing");
  }
  return true;
}

bool TRecordsViewEh::AllRowsStillAll() const {
  TMemTableDataEh* M = MemTableData();
  if (!M || FAllStatus != FStatusFilter) return false;
  TRecordsListEh* RL = M->RecordsList();
  if (FAllStamp == RL->ChangeStamp()) return true;
  // Records edited in place since: each still where it was and let through by the status filter. Records
  // appended since have nodes the rows lack (the callers compare the counts).
  if (FAllShape != RL->ShapeStamp() || FAllEdited > RL->EditedCount() || size_t(RL->Count()) != FSortedViewList.size())
    return false;
  for (size_t K = FAllEdited; K < RL->EditedCount(); ++K) {
    TMemoryRecordEh* R = RL->EditedRecord(K);
    const Integer I = R->Index();
    if (I < 0 || size_t(I) >= FSortedViewList.size() || FSortedViewList[size_t(I)]->Rec != R ||
        !FStatusFilter.Contains(R->UpdateStatus()))
      return false;
  }
  return true;
}

void TRecordsViewEh::RefreshFilteredRecsList(bool NotifyListChanged) {
  TMemTableDataEh* M = MemTableData();
  if (ShowKeptAllRows()) {
    FinishRefresh(NotifyListChanged);
    return;
  }
  // The rows of all records shown until now are kept for when the filter that follows is switched off (rows
  // kept before stay so through other filters).
  if (FShowsAll && M && AllRowsStillAll() && FMemoryViewList.size() == FSortedViewList.size() && FSortOrder.isEmpty()) {
    FMemoryViewList.swap(FAllRows);
    FRowsSlot ^= 1;
    FAllRowsKept = true;
  }
  FShowsAll = false;
  // All rows are hidden at once: the handles of the last turn are no longer valid.
  FMemoryViewList.reset();
  FlatRows().Unplaced = false;
  // The turns come round every 255 refreshes: the places noted in the turn that comes again are cleared.
  if (++FRowsTurn[FRowsSlot] == 0) {
    for (TMemRecViewEh* N : FSortedViewList) N->ViewListNode[FRowsSlot] = nullptr;
    FRowsTurn[FRowsSlot] = 1;
  }
  if (M && !FViewAsTreeList && FNodesAsMade && !OnGetPrefilteredList && FilterKeptNodes()) {
    NoteAllRows();
    FinishRefresh(NotifyListChanged);
    return;
  }
  ClearSortedList();
  if (M) {
    TRecordsListEh* RL = M->RecordsList();
    FSortedViewList.reserve(size_t(RL->Count()));
    FSortedRecs.reserve(size_t(RL->Count()));
    for (Integer I = 0; I < RL->Count(); ++I) {
      auto* N = new TMemRecViewEh(RL->Rec(I));
      N->InSortedListIndex = I;
      FSortedViewList.push_back(N);
      FSortedRecs.push_back(N->Rec);
    }
    FNodesAsMade = !FViewAsTreeList;
    FSortedListIndexesObsolete = false;
    FilterAborted = false;
    if (FViewAsTreeList) FMemoryTreeList->UpdateNodesState(nullptr);
    std::vector<TMemRecViewEh*> Passing;
    std::vector<TMemRecViewEh*> Candidates;
    if (OnGetPrefilteredList && !FViewAsTreeList) {
      // Only nodes of this view's sorted list, each once.
      std::vector<char> Taken(FSortedViewList.size(), 0);
      for (TMemRecViewEh* N : OnGetPrefilteredList()) {
        const Integer I = N && N->Rec ? N->Rec->Index() : -1;
        if (I >= 0 && size_t(I) < FSortedViewList.size() && FSortedViewList[size_t(I)] == N && !Taken[size_t(I)]++)
          Candidates.push_back(N);
      }
      // Rows keep storage order where no sort order decides.
      std::sort(Candidates.begin(), Candidates.end(),
                [](TMemRecViewEh* A, TMemRecViewEh* B) { return A->Rec->Index() < B->Rec->Index(); });
    }
    for (TMemRecViewEh* N : Candidates.empty() ? FSortedViewList : Candidates) {
      if (IsRecordInFilter(N->Rec)) Passing.push_back(N);
      if (FilterAborted) break;
    }
    if (!FilterAborted) SetRows(std::move(Passing));
    NoteAllRows();
  }
  FinishRefresh(NotifyListChanged);
}

// After a refill: whether the rows are all records in storage order, to be kept when a filter follows.
void TRecordsViewEh::NoteAllRows() {
  TMemTableDataEh* M = MemTableData();
  FShowsAll = M && !FViewAsTreeList && FNodesAsMade && !FilterAborted && FSortOrder.isEmpty() &&
              !OnGetPrefilteredList && FMemoryViewList.size() == FSortedViewList.size() &&
              FSortedViewList.size() == size_t(M->RecordsList()->Count());
  if (!FShowsAll) return;
  TRecordsListEh* RL = M->RecordsList();
  FAllStamp = RL->ChangeStamp();
  FAllShape = RL->ShapeStamp();
  FAllEdited = RL->EditedCount();
  FAllStatus = FStatusFilter;
}

namespace {
// A LIKE test of a filter read from the texts the storage keeps of its field: the literal is folded as the
// texts are, so that plain comparisons of characters decide.
struct TFieldTextTest {
  const TFieldTextsEh* Texts;
  TLikePattern::TMode Mode;
  std::u16string Literal;
  bool Holds(const char16_t* S, size_t Len) const {
    const size_t L = Literal.size();
    const char16_t* P = Literal.data();
    if (L == 0) return Mode != TLikePattern::Equal || Len == 0;
    if (Len < L) return Mode == TLikePattern::Any;
    switch (Mode) {
      case TLikePattern::Equal:
        return Len == L && std::memcmp(S, P, L * 2) == 0;
      case TLikePattern::Prefix:
        return std::memcmp(S, P, L * 2) == 0;
      case TLikePattern::Suffix:
        return std::memcmp(S + Len - L, P, L * 2) == 0;
      case TLikePattern::Contains:
        for (size_t I = 0; I + L <= Len; ++I)
          if (S[I] == P[0] && std::memcmp(S + I + 1, P + 1, (L - 1) * 2) == 0) return true;
        return false;
      case TLikePattern::Any:
        return true;
      default:
        return false;
    }
  }
};

// A filter of tests joined by AND, OR and NOT run on the stored values: LIKE tests on the texts the storage
// keeps of their fields, numbers and dates on the records' values. A test answers -1 for a value it does not
// read directly (a text where a number is tested, a wide integer, NaN ...): the record is then filtered the
// ordinary way.
class TTermTreeRun {
 public:
  TTermTreeRun(const TDataSetExprParserEh& Expr, TRecordsListEh* RL) : FNodes(Expr.TreeNodes()) {
    for (const TStoredFilterTerm& T : Expr.TreeTerms()) {
      TLeaf L;
      L.Field = size_t(T.FieldNo - 1);
      L.Op = T.Op;
      L.Number = T.Number;
      L.DateValue = T.DateValue;
      if (T.Op <= TStoredFilterTerm::opTextAny) {
        const TFieldTextsEh* Texts = RL->FieldTexts(T.FieldNo - 1, T.CaseInsensitive);
        std::u16string Literal(reinterpret_cast<const char16_t*>(T.Text.utf16()), size_t(T.Text.size()));
        if (T.CaseInsensitive)
          for (char16_t& C : Literal) {
            if (QChar::isSurrogate(C)) Texts = nullptr;
            C = TFieldTextsEh::Fold(C);
          }
        if (!Texts) return;
        L.Text = {Texts, LikeModes[T.Op], std::move(Literal)};
        if (!FStatus) FStatus = Texts->Status.data();
      } else {
        L.Numbers = RL->FieldNumbers(T.FieldNo - 1);
        if (!FStatus) FStatus = L.Numbers->Status.data();
      }
      FLeaves.push_back(std::move(L));
    }
    FOk = !FNodes.empty();
  }
  bool Ok() const { return FOk; }
  // The update statuses of the records, kept beside their values.
  const std::uint8_t* Statuses() const { return FStatus; }
  // The three values of a test, as Kleene's logic orders them: AND takes the least, OR the greatest, NOT the
  // mirror. Unknown is a value the tests do not read directly.
  static constexpr std::uint8_t kFalse = 0, kUnknown = 1, kTrue = 2;
  static constexpr size_t BlockSize = 1024;
  // The filter's values of the records From .. From + Count - 1 (Count at most BlockSize), a test at a time
  // over all of them.
  const std::uint8_t* Block(size_t From, size_t Count) {
    FValues.resize(FNodes.size() * BlockSize);
    for (size_t K = 0; K < FNodes.size(); ++K) {
      const TStoredFilterNode& N = FNodes[K];
      std::uint8_t* R = FValues.data() + K * BlockSize;
      const std::uint8_t* A = FValues.data() + size_t(std::max<Integer>(N.A, 0)) * BlockSize;
      const std::uint8_t* B = FValues.data() + size_t(std::max<Integer>(N.B, 0)) * BlockSize;
      switch (N.Kind) {
        case TStoredFilterNode::nkAnd:
          for (size_t I = 0; I < Count; ++I) R[I] = std::min(A[I], B[I]);
          break;
        case TStoredFilterNode::nkOr:
          for (size_t I = 0; I < Count; ++I) R[I] = std::max(A[I], B[I]);
          break;
        case TStoredFilterNode::nkNot:
          for (size_t I = 0; I < Count; ++I) R[I] = std::uint8_t(kTrue - A[I]);
          break;
        default:
          Leaf(FLeaves[size_t(N.A)], From, Count, R);
          break;
      }
    }
    return FValues.data() + (FNodes.size() - 1) * BlockSize;
  }

 private:
  struct TLeaf {
    size_t Field = 0;
    TStoredFilterTerm::TOp Op = TStoredFilterTerm::opTextAny;
    double Number = 0;
    bool DateValue = false;
    TFieldTextTest Text{nullptr, TLikePattern::Any, {}};
    const TFieldNumbersEh* Numbers = nullptr;
  };
  static void Leaf(const TLeaf& L, size_t From, size_t Count, std::uint8_t* R) {
    if (L.Op <= TStoredFilterTerm::opTextAny) {
      const TFieldTextsEh* X = L.Text.Texts;
      for (size_t I = 0; I < Count; ++I) {
        const size_t At = From + I;
        R[I] = !X->Direct[At] ? kUnknown
                              : L.Text.Holds(X->Chars.data() + X->Starts[At], X->Starts[At + 1] - X->Starts[At]) ? kTrue
                                                                                                                 : kFalse;
      }
      return;
    }
    const std::uint8_t* Kind = L.Numbers->Kind.data() + From;
    const double* V = L.Numbers->Values.data() + From;
    const std::uint8_t Want = L.DateValue ? TFieldNumbersEh::knDate : TFieldNumbersEh::knNumber;
    // Null comes before every value, as the expression compares.
    const std::uint8_t NullValue =
        L.Op == TStoredFilterTerm::opNE || L.Op == TStoredFilterTerm::opLT || L.Op == TStoredFilterTerm::opLE ? kTrue
                                                                                                             : kFalse;
    const double C = L.Number;
    auto Each = [&](auto Holds) {
      for (size_t I = 0; I < Count; ++I)
        R[I] = Kind[I] == Want ? (Holds(V[I]) ? kTrue : kFalse)
                               : (Kind[I] == TFieldNumbersEh::knNull ? NullValue : kUnknown);
    };
    switch (L.Op) {
      case TStoredFilterTerm::opEQ:
        Each([C](double X) { return X == C; });
        break;
      case TStoredFilterTerm::opNE:
        Each([C](double X) { return X != C; });
        break;
      case TStoredFilterTerm::opLT:
        Each([C](double X) { return X < C; });
        break;
      case TStoredFilterTerm::opLE:
        Each([C](double X) { return X <= C; });
        break;
      case TStoredFilterTerm::opGT:
        Each([C](double X) { return X > C; });
        break;
      default:
        Each([C](double X) { return X >= C; });
        break;
    }
  }
  const std::vector<TStoredFilterNode>& FNodes;
  std::vector<TLeaf> FLeaves;
  std::vector<std::uint8_t> FValues;  // a block of values per node
  const std::uint8_t* FStatus = nullptr;
  bool FOk = false;
};
}  // namespace

// A flat view over the same stored records (a change of filter) keeps its nodes, as made but for lookup
// buffers, which are cleared: the records are filtered straight from the storage, and only the nodes of the
// rows that pass are touched. False where the sorted list is not the storage's records in order (the nodes
// are then to be made anew).
bool TRecordsViewEh::FilterKeptNodes() {
  TRecordsListEh* RL = MemTableData()->RecordsList();
  const Integer N = RL->Count();
  if (FSortedViewList.size() != size_t(N) || FSortedRecs.size() != size_t(N)) return false;
  for (Integer I = 0; I < N; ++I)
    if (FSortedRecs[size_t(I)] != RL->Rec(I)) return false;
  ClearLookupBuffers();
  if (FSortedListIndexesObsolete) UpdateSortedListIndexes();
  FilterAborted = false;
  // The list of passing rows keeps its memory from one filter to the next.
  std::vector<TMemRecViewEh*>& Passing = FPassing;
  Passing.clear();
  const TDataSetExprParserEh* Terms = OnGetTextTermsFilter ? OnGetTextTermsFilter() : nullptr;
  // Under verification the rows kept are those the expression lets through, record by record.
  auto Verify = [&](const char* Path) {
    if (!Verifying() || !Terms || FilterAborted) return;
    size_t K = 0;
    for (Integer I = 0; I < N; ++I) {
      TMemoryRecordEh* R = FSortedRecs[size_t(I)];
      const bool Plain = FStatusFilter.Contains(R->UpdateStatus()) && Terms->EvaluatesTrue(R);
      const bool Kept = K < Passing.size() && Passing[K] == FSortedViewList[size_t(I)];
      if (Plain != Kept)
        VerifyFailed(Path, "record " + QString::number(I) + (Kept ? " kept" : " left out") +
                               ", the expression says the opposite");
      K += Kept;
    }
    if (K != Passing.size()) VerifyFailed(Path, "rows kept out of their order");
  };
  if (Terms && Terms->HasTermTree()) {
    TTermTreeRun Run(*Terms, RL);
    if (Run.Ok()) {
      const bool AnyStatus = FStatusFilter == TUpdateStatusSet{usUnmodified, usModified, usInserted, usDeleted};
      bool StatusPasses[256] = {};
      for (TUpdateStatus S : {usUnmodified, usModified, usInserted, usDeleted})
        StatusPasses[S] = AnyStatus || FStatusFilter.Contains(S);
      const std::uint8_t* Status = Run.Statuses();
      // Every node is written to its place, and counted where it passes.
      Passing.resize(size_t(N));
      size_t Count = 0;
      for (size_t From = 0; From < size_t(N); From += TTermTreeRun::BlockSize) {
        const size_t In = std::min(TTermTreeRun::BlockSize, size_t(N) - From);
        const std::uint8_t* Values = Run.Block(From, In);
        for (size_t K = 0; K < In; ++K) {
          const size_t I = From + K;
          if (Values[K] == TTermTreeRun::kUnknown) {
            if (IsRecordInFilter(FSortedRecs[I])) Passing[Count++] = FSortedViewList[I];
            if (FilterAborted) return true;
            continue;
          }
          Passing[Count] = FSortedViewList[I];
          Count += size_t((Values[K] == TTermTreeRun::kTrue) & StatusPasses[Status[I]]);
        }
      }
      Passing.resize(Count);
      Verify("TRecordsViewEh::FilterKeptNodes (tests joined on the stored values)");
      SetRows(std::move(Passing));
      return true;
    }
  }
  // The LIKE tests read the texts the storage keeps of their fields, not the records; a record whose value
  // is not a text (nor Null) is filtered the ordinary way.
  std::vector<TFieldTextTest> Tests;
  for (const TStoredFilterTerm& T : Terms ? Terms->TextTerms() : std::vector<TStoredFilterTerm>()) {
    const TFieldTextsEh* Texts = RL->FieldTexts(T.FieldNo - 1, T.CaseInsensitive);
    std::u16string Literal(reinterpret_cast<const char16_t*>(T.Text.utf16()), size_t(T.Text.size()));
    bool Folded = true;
    if (T.CaseInsensitive)
      for (char16_t& C : Literal) {
        if (QChar::isSurrogate(C)) Folded = false;
        C = TFieldTextsEh::Fold(C);
      }
    if (!Texts || !Folded) {
      Tests.clear();
      break;
    }
    Tests.push_back({Texts, LikeModes[T.Op], std::move(Literal)});
  }
  if (!Tests.empty()) {
    const bool AnyStatus = FStatusFilter == TUpdateStatusSet{usUnmodified, usModified, usInserted, usDeleted};
    const std::uint8_t* Status = Tests.front().Texts->Status.data();
    const TFieldTextTest& First = Tests.front();
    if (Tests.size() == 1 && First.Mode == TLikePattern::Contains && First.Literal.size() >= 2) {
      // One search through the whole run of texts; a find is placed in its record's text, and a find across
      // two texts does not count. The records without a find between two that have one fail, but those
      // whose values are to be tested on the record.
      const TFieldTextsEh* X = First.Texts;
      const char16_t* C = X->Chars.data();
      const std::uint32_t* Starts = X->Starts.data();
      const char16_t* P = First.Literal.data();
      const size_t L = First.Literal.size();
      const size_t End = X->Chars.size();
      size_t Pos = 0;
      Integer Row = 0;
      auto Skip = [&](Integer To) {
        for (; Row < To; ++Row) {
          if (!X->Direct[size_t(Row)] && IsRecordInFilter(FSortedRecs[size_t(Row)]))
            Passing.push_back(FSortedViewList[size_t(Row)]);
          if (FilterAborted) return false;
        }
        return true;
      };
      while (Pos + L <= End) {
        if (C[Pos] != P[0] || C[Pos + 1] != P[1] || std::memcmp(C + Pos + 2, P + 2, (L - 2) * 2) != 0) {
          ++Pos;
          continue;
        }
        // The text of the find: the one that ends past it.
        Integer At = Row;
        while (Starts[size_t(At) + 1] <= Pos) ++At;
        if (!Skip(At)) return true;
        if (!X->Direct[size_t(At)]) {
          // A text that is tested on its record (an edited one whose kept text is stale): by Skip.
          Pos = Starts[size_t(At) + 1];
          continue;
        }
        if (Pos + L > Starts[size_t(At) + 1]) {
          ++Pos;
          continue;
        }
        if (AnyStatus || FStatusFilter.Contains(TUpdateStatus(Status[At])))
          Passing.push_back(FSortedViewList[size_t(At)]);
        Row = At + 1;
        Pos = Starts[size_t(Row)];
      }
      if (!Skip(N)) return true;
      Verify("TRecordsViewEh::FilterKeptNodes (one search through the stored texts)");
      SetRows(std::move(Passing));
      return true;
    }
    for (Integer I = 0; I < N; ++I) {
      int Match = 1;
      for (const TFieldTextTest& T : Tests) {
        if (!T.Texts->Direct[size_t(I)]) {
          Match = -1;
        } else {
          const std::uint32_t At = T.Texts->Starts[size_t(I)];
          if (!T.Holds(T.Texts->Chars.data() + At, T.Texts->Starts[size_t(I) + 1] - At)) {
            Match = 0;
            break;
          }
        }
      }
      if (Match < 0 ? IsRecordInFilter(FSortedRecs[size_t(I)])
                    : Match == 1 && (AnyStatus || FStatusFilter.Contains(TUpdateStatus(Status[I]))))
        Passing.push_back(FSortedViewList[size_t(I)]);
      if (FilterAborted) return true;
    }
    Verify("TRecordsViewEh::FilterKeptNodes (stored texts)");
    SetRows(std::move(Passing));
    return true;
  }
  for (Integer I = 0; I < N; ++I) {
    TMemoryRecordEh* R = FSortedRecs[size_t(I)];
    // The records and their values lie apart in memory: asked for ahead of their turn.
    if (I + 16 < N) __builtin_prefetch(FSortedRecs[size_t(I + 16)]);
    if (I + 8 < N) __builtin_prefetch(std::as_const(*FSortedRecs[size_t(I + 8)]).Data().Address());
    const int Match = Terms ? Terms->MatchTextTerms(R) : -1;
    if (Match >= 0 ? Match == 1 && FStatusFilter.Contains(R->UpdateStatus()) : IsRecordInFilter(R))
      Passing.push_back(FSortedViewList[size_t(I)]);
    if (FilterAborted) return true;
  }
  Verify("TRecordsViewEh::FilterKeptNodes (text tests on the records)");
  SetRows(std::move(Passing));
  return true;
}

void TRecordsViewEh::FinishRefresh(bool NotifyListChanged) {
  if (!FSortOrder.isEmpty() && MemTableData())
    SortData();
  else if (NotifyListChanged)
    ViewDataEvent(nullptr, -1, rlnListChangedEh);
}

// The storage positions of the shown rows, ascending, read off the sorted list where it is in step with the
// storage (false where it is not).
bool TRecordsViewEh::ShownPositions(std::vector<Integer>& Positions) const {
  TMemTableDataEh* M = MemTableData();
  if (!M || FSortedViewList.size() != size_t(M->RecordsList()->Count())) return false;
  TRecordsListEh* RL = M->RecordsList();
  const size_t N = FSortedViewList.size();
  // Every record shown: the positions are all of them, checked against the records kept beside the nodes, so
  // that no node is read.
  if (FNodesAsMade && FMemoryViewList.size() == N && FSortedRecs.size() == N) {
    Positions.resize(N);
    bool InStep = true;
    for (size_t I = 0; I < N; ++I) {
      InStep = InStep && FSortedRecs[I] == RL->Rec(Integer(I));
      Positions[I] = Integer(I);
    }
    if (Verifying()) {
      std::vector<Integer> Plain;
      const bool PlainInStep = FMemoryViewList.flat() ? ShownPositionsOfFlatRows(Plain) : ShownPositionsOfNodes(Plain);
      if (PlainInStep != InStep || (InStep && Plain != Positions))
        VerifyFailed("TRecordsViewEh::ShownPositions", InStep != PlainInStep ? String("the sorted list taken as ") +
                                                                                   (InStep ? "in step" : "not in step")
                                                                             : String("other rows taken as shown"));
    }
    return InStep;
  }
  return ShownPositionsOfNodes(Positions);
}

// The same read off rows held without nodes, which it leaves so.
bool TRecordsViewEh::ShownPositionsOfFlatRows(std::vector<Integer>& Positions) const {
  TRecordsListEh* RL = MemTableData()->RecordsList();
  Positions.clear();
  for (const TMemRecViewEh* N : FMemoryViewList.flat_elements()) {
    const Integer I = N->Rec ? N->Rec->Index() : -1;
    if (I < 0 || size_t(I) >= FSortedViewList.size() || FSortedViewList[size_t(I)] != N || RL->Rec(I) != N->Rec)
      return false;
    Positions.push_back(I);
  }
  std::sort(Positions.begin(), Positions.end());
  return true;
}

bool TRecordsViewEh::ShownPositionsOfNodes(std::vector<Integer>& Positions) const {
  TRecordsListEh* RL = MemTableData()->RecordsList();
  Positions.clear();
  Positions.reserve(FMemoryViewList.size());
  for (size_t I = 0; I < FSortedViewList.size(); ++I) {
    const TMemRecViewEh* N = FSortedViewList[I];
    if (!RowOf(N)) continue;
    if (N->Rec != RL->Rec(Integer(I))) return false;
    Positions.push_back(Integer(I));
  }
  return Positions.size() == FMemoryViewList.size();
}

void TRecordsViewEh::SortData() {
  using THandle = TCountedListEh<TMemRecViewEh*>::Handle;
  auto Place = [this](TMemRecViewEh* N, THandle H) { PlaceRow(N, H); };
  std::vector<TMemRecViewEh*> Expected;
  std::vector<Integer> Positions;
  // Storage order needs no comparison at all; an order goes to OnSortRows first.
  if (ShownPositions(Positions) &&
      (FSortOrder.isEmpty() || (OnCompareRecords && OnSortRows && OnSortRows(Positions, FOrderByList.get())))) {
    FShowsAll = false;
    FlatRows().Unplaced = false;
    // The same rows in another order: they take the list's places in turn, straight from their positions.
    const Integer* P = Positions.data();
    TMemRecViewEh* const* Nodes = FSortedViewList.data();
    const size_t Count = Positions.size();
    if (Verifying())
      for (const Integer I : Positions) Expected.push_back(Nodes[I]);
    if (FMemoryViewList.flat()) {
      // Rows held without nodes stay so: the new order is laid down as it is, the handles made when first asked
      // for.
      std::vector<TMemRecViewEh*> Rows(Count);
      for (size_t I = 0; I < Count; ++I) Rows[I] = Nodes[P[I]];
      LayRowsFlat(Rows);
    } else if (Count == FSortedViewList.size()) {
      // Every node: their handles are noted by position first and then told to the nodes in the order the nodes
      // lie in memory, rather than to each node in the new order of the rows, which is all over the memory.
      TSortVectorEh<THandle> HandleOf(Count);
      THandle* At = HandleOf.data();
      FMemoryViewList.reorder_by([P, Nodes](size_t I) { return Nodes[P[I]]; }, [P, At](size_t I, THandle H) { At[P[I]] = H; },
                                 [P, At](size_t I) -> const void* { return &At[P[I]]; });
      for (size_t J = 0; J < Count; ++J) PlaceRow(Nodes[J], At[J]);
    } else {
      FMemoryViewList.reorder_by([P, Nodes](size_t I) { return Nodes[P[I]]; },
                                 [P, Nodes, this](size_t I, THandle H) { PlaceRow(Nodes[P[I]], H); },
                                 [P, Nodes](size_t I) -> const void* { return &Nodes[P[I]]->ViewListNode[0]; });
    }
  } else {
    std::vector<TMemRecViewEh*> Rows = FMemoryViewList.to_vector();
    if (FSortOrder.isEmpty())
      // Positions are distinct, so no comparison routine and no stability are needed.
      std::sort(Rows.begin(), Rows.end(),
                [](TMemRecViewEh* A, TMemRecViewEh* B) { return A->Rec->Index() < B->Rec->Index(); });
    else
      std::stable_sort(Rows.begin(), Rows.end(),
                       [this](TMemRecViewEh* A, TMemRecViewEh* B) { return CompareRecs(A->Rec, B->Rec) < 0; });
    FShowsAll = false;
    FlatRows().Unplaced = false;
    if (Verifying()) Expected = Rows;
    if (FMemoryViewList.flat()) {
      LayRowsFlat(Rows);
    } else {
      FMemoryViewList.reorder(std::move(Rows), Place);
    }
  }
  if (Verifying()) {
    // Each row where the sort put it, and its node (where it has one) knowing its place.
    size_t I = 0;
    FMemoryViewList.for_each([&](TMemRecViewEh* N) {
      if (I >= Expected.size() || N != Expected[I] || !RowKnowsPlace(N, I))
        VerifyFailed("TRecordsViewEh::SortData", "row " + QString::number(I) + " is not where the sort put it");
      ++I;
    });
    if (I != Expected.size()) VerifyFailed("TRecordsViewEh::SortData", "rows missing");
  }
  ViewDataEvent(nullptr, -1, rlnListChangedEh);
}

void TRecordsViewEh::UpdateSortedListIndexes() {
  for (size_t I = 0; I < FSortedViewList.size(); ++I) FSortedViewList[I]->InSortedListIndex = Integer(I);
  FSortedListIndexesObsolete = false;
}

void TRecordsViewEh::SetSortOrder(const String& Value) {
  if (FSortOrder == Value) return;
  std::vector<std::pair<Integer, bool>> Fields;
  std::unique_ptr<TObject> Parsed;
  // A bad text raises here, before anything changes.
  if (OnParseOrderByStr) {
    Parsed = OnParseOrderByStr(Value);
  } else if (!Value.trimmed().isEmpty()) {
    TMTDataStructEh* S = MemTableData()->DataStruct();
    for (const String& Part : Value.split(u',')) {
      QStringList Words = Part.trimmed().split(u' ', Qt::SkipEmptyParts);
      if (Words.isEmpty()) continue;
      const Integer I = S->FieldIndex(Words[0]);
      if (I < 0) throw Exception(" Field - \"" + Words[0] + "\" not found.");
      const bool Desc = Words.size() > 1 && Words[1].compare("DESC", Qt::CaseInsensitive) == 0;
      Fields.emplace_back(I, Desc);
    }
  }
  FOrderFields = std::move(Fields);
  FOrderByList = std::move(Parsed);
  FSortOrder = Value;
  SortOrderChanged();
}

void TRecordsViewEh::RefreshSortOrder() {
  if (FSortOrder.isEmpty()) return;
  const String Text = FSortOrder;
  FSortOrder = String();
  try {
    SetSortOrder(Text);
  } catch (...) {
    FSortOrder = Text;
    throw;
  }
}

void TRecordsViewEh::SetSortOrderCaseInsensitive(bool Value) {
  if (FSortOrderCaseInsensitive == Value) return;
  FSortOrderCaseInsensitive = Value;
  if (!FSortOrder.isEmpty()) SortOrderChanged();
}

void TRecordsViewEh::SortOrderChanged() {
  if (!MemTableData()) return;
  SortData();
  if (FViewAsTreeList) {
    FMemoryTreeList->SetSortOrder(FSortOrder);
    FMemoryTreeList->Resort();
    ViewDataEvent(nullptr, -1, rlnListChangedEh);
  }
}

void TRecordsViewEh::SetStatusFilter(TUpdateStatusSet Value) {
  if (FStatusFilter == Value) return;
  FStatusFilter = Value;
  RefreshFilteredRecsList(true);
}

void TRecordsViewEh::DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action) {
  TRecordsListNotificatorEh::DataEvent(MemRec, Index, Action);
  if (FDisableFilterCount > 0) return;
  bool Pending = false;
  TMemoryRecordEh* PRec = nullptr;
  Integer PIndex = -1;
  TRecordsListNotification PAction = rlnListChangedEh;
  auto Post = [&](TMemoryRecordEh* R, Integer I, TRecordsListNotification A) {
    if (Pending && PAction != A && A != rlnListChangedEh) throw Exception("PostNotifyInfo already defined");
    Pending = true;
    PRec = R;
    PIndex = I;
    PAction = A;
  };
  if (Action == rlnRecAddingEh || Action == rlnRecChangingEh) {
    if (FViewAsTreeList && MemRec && FMemoryTreeList->CheckReferenceLoop(MemRec)) throw Exception("Reference-loop found");
    return;
  }
  switch (Action) {
    case rlnRecAddedEh: {
      const bool ShowedAll = FShowsAll;
      auto* N = new TMemRecViewEh(MemRec);
      N->InSortedListIndex = Index;
      if (Index < Integer(FSortedViewList.size())) FSortedListIndexesObsolete = true;
      const Integer At = std::clamp<Integer>(Index, 0, Integer(FSortedViewList.size()));
      FSortedViewList.insert(FSortedViewList.begin() + At, N);
      if (FSortedRecs.size() + 1 == FSortedViewList.size())
        FSortedRecs.insert(FSortedRecs.begin() + At, MemRec);
      else
        FNodesAsMade = false;
      if (IsRecordInFilter(MemRec)) {
        const Integer P = InsertPosition(MemRec, -1);
        ShowNode(P, N);
        Post(MemRec, P, rlnRecAddedEh);
      }
      // Rows of all records that show the new one in its place are still those of all records.
      if (ShowedAll) NoteAllRows();
      break;
    }
    case rlnRecChangedEh:
    case rlnRecMarkedForDelEh: {
      TMemRecViewEh* N = NodeOfRec(MemRec, Index);
      if (!N) break;
      const bool ShowedAll = FShowsAll;
      Integer Old = -1, New = -1;
      if (FlatRows().Unplaced && FMemoryViewList.flat() && !FViewAsTreeList && FlatRows().Edits < MaxFlatEdits) {
        // Rows held without nodes: a record edited in place that still passes keeps its row where no sort order
        // can move it; otherwise its row is taken out and put in among them. A view edited this way many times
        // gets its nodes instead (each such change is a pass over the rows).
        Old = FlatRowOf(N);
        const bool Passes = IsRecordInFilter(MemRec);
        if (Old >= 0 && Passes && FSortOrder.isEmpty()) {
          New = Old;
        } else {
          ++FlatRows().Edits;
          FShowsAll = false;
          if (Old >= 0) FMemoryViewList.erase_flat(size_t(Old));
          if (Passes) {
            New = InsertPosition(MemRec, Old);
            FMemoryViewList.insert_flat(size_t(New), N);
          }
          FlatRows().Unplaced = !FMemoryViewList.empty();
        }
      } else {
        if (RowOf(N)) {
          Old = Integer(FMemoryViewList.position(RowOf(N)));
          HideNode(N);
        }
        if (IsRecordInFilter(MemRec)) {
          New = InsertPosition(MemRec, Old);
          ShowNode(New, N);
        }
      }
      // A record edited in its place leaves the rows of all records what they were.
      if (Old >= 0 && New == Old) FShowsAll = ShowedAll;
      if (Old >= 0 && New >= 0) {
        if (Old != New) ViewRecordMoved(MemRec, Old, New);
        Post(MemRec, New, Action);
      } else if (New >= 0) {
        Post(MemRec, New, rlnRecAddedEh);
      } else if (Old >= 0) {
        Post(MemRec, Old, rlnRecDeletedEh);
      }
      break;
    }
    case rlnRecDeletedEh: {
      TMemRecViewEh* N = NodeOfRec(MemRec, Index);
      if (N && RowOf(N)) {
        const Integer Old = Integer(FMemoryViewList.position(RowOf(N)));
        HideNode(N);
        Post(MemRec, Old, rlnRecDeletedEh);
      }
      Integer At = -1;
      if (N) {
        if (Index >= 0 && Index < Integer(FSortedViewList.size()) && FSortedViewList[size_t(Index)] == N)
          At = Index;
        else
          At = Integer(std::find(FSortedViewList.begin(), FSortedViewList.end(), N) - FSortedViewList.begin());
      }
      if (At >= 0) {
        if (At != Integer(FSortedViewList.size()) - 1) FSortedListIndexesObsolete = true;
        if (!FNodesWithBuffers.empty()) FNodesWithBuffers.erase(FSortedViewList[size_t(At)]);
        delete FSortedViewList[size_t(At)];
        FSortedViewList.erase(FSortedViewList.begin() + At);
        if (FSortedRecs.size() == FSortedViewList.size() + 1 && FSortedRecs[size_t(At)] == MemRec)
          FSortedRecs.erase(FSortedRecs.begin() + At);
        else
          FNodesAsMade = false;
      }
      break;
    }
    case rlnListChangedEh:
      if (FViewAsTreeList) FMemoryTreeList->Rebuild();
      RefreshFilteredRecsList(false);
      Post(MemRec, Index, rlnListChangedEh);
      break;
    default:
      return;
  }
  if (FViewAsTreeList) {
    TMemoryTreeListEh* T = FMemoryTreeList.get();
    switch (Action) {
      case rlnRecAddedEh:
        T->UpdateNodeState(T->AddChildAtKey(MemRec), true);
        break;
      case rlnRecChangedEh: {
        TMemRecViewEh* N = T->GetNode(MemRec);
        if (N)
          T->UpdateParent(N);
        else
          N = T->AddChildAtKey(MemRec);  // back from a mark for deletion
        T->UpdateNodeState(N, true);
        break;
      }
      case rlnRecDeletedEh:
      case rlnRecMarkedForDelEh:
        T->DeleteRecordNode(MemRec);
        break;
      default:
        break;
    }
    FAggregates.Recalc();
    ViewDataEvent(nullptr, -1, rlnListChangedEh);
    return;
  }
  FAggregates.Recalc();
  if (Pending) ViewDataEvent(PRec, PIndex, PAction);
}

void TRecordsViewEh::RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) {
  TRecordsListNotificatorEh::RecordMoved(Item, OldIndex, NewIndex);
  if (OldIndex >= 0 && OldIndex < Integer(FSortedViewList.size())) {
    TMemRecViewEh* N = FSortedViewList[size_t(OldIndex)];
    FSortedViewList.erase(FSortedViewList.begin() + OldIndex);
    const Integer At = std::clamp<Integer>(NewIndex, 0, Integer(FSortedViewList.size()));
    FSortedViewList.insert(FSortedViewList.begin() + At, N);
    if (FSortedRecs.size() == FSortedViewList.size()) {
      FSortedRecs.erase(FSortedRecs.begin() + OldIndex);
      FSortedRecs.insert(FSortedRecs.begin() + At, N->Rec);
    } else {
      FNodesAsMade = false;
    }
    FSortedListIndexesObsolete = true;
  }
  if (FViewAsTreeList) FMemoryTreeList->RecordMoved(Item);
  // Rows follow storage order only where no sort order decides; the row is placed by the same rule as
  // any change.
  TMemRecViewEh* N = NodeOfRec(Item, NewIndex);
  if (!N || !RowOf(N)) return;
  const Integer Old = Integer(FMemoryViewList.position(RowOf(N)));
  HideNode(N);
  const Integer New = InsertPosition(Item, -1);
  ShowNode(New, N);
  if (Old != New) ViewRecordMoved(Item, Old, New);
}

void TRecordsViewEh::ViewDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action) {
  CatchChanged = true;
  FAggregates.Recalc();
  if (OnViewDataEvent) OnViewDataEvent(MemRec, Index, Action);
}

void TRecordsViewEh::ViewRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) {
  if (OnViewRecordMovedEvent) OnViewRecordMovedEvent(Item, OldIndex, NewIndex);
}

Variant TRecordsViewEh::CalcAggrFieldFunc(const String& FieldName, const String& AggrFuncName) const {
  if (FieldName == "*" && AggrFuncName == "COUNT") return Variant(Count());
  TMemTableDataEh* M = MemTableData();
  const Integer F = M ? M->DataStruct()->FieldIndex(FieldName) : -1;
  if (F < 0) throw Exception("Invalid field name: " + FieldName);
  if (AggrFuncName != "SUM" && AggrFuncName != "COUNT" && AggrFuncName != "MIN" && AggrFuncName != "MAX" &&
      AggrFuncName != "AVG")
    throw Exception("Unsupported aggrigate function: " + AggrFuncName);
  // Nulls take no part: AVG divides by the values counted, and with none the result is Null (COUNT 0).
  Variant Sum = Null(), Acc = Null();
  Integer Counted = 0;
  for (Integer I = 0; I < Count(); ++I) {
    const Variant V = Value(I, F);
    if (VarIsNull(V) || V.IsEmpty()) continue;
    ++Counted;
    Sum = VarIsNull(Sum) ? V : Variant(Sum + V);
    if (VarIsNull(Acc)) {
      Acc = V;
    } else {
      const TVariantRelationship R = VarCompareValueEh(V, Acc);
      if ((AggrFuncName == "MIN" && R == vrLessThan) || (AggrFuncName == "MAX" && R == vrGreaterThan)) Acc = V;
    }
  }
  if (AggrFuncName == "COUNT") return Variant(Counted);
  if (AggrFuncName == "MIN" || AggrFuncName == "MAX") return Acc;
  if (Counted == 0) return Null();
  if (AggrFuncName == "AVG") return Sum / Variant(Counted);
  return Sum;
}

void TRecordsViewEh::CheckConsistency() {
  auto Fail = [](const char* What) { throw Exception(String("Records view inconsistent: ") + What); };
  TMemTableDataEh* M = MemTableData();
  if (!M) {
    if (Count() != 0) Fail("rows while detached");
    return;
  }
  TRecordsListEh* RL = M->RecordsList();
  if (Integer(FSortedViewList.size()) != RL->Count()) Fail("sorted list size");
  UpdateSortedListIndexes();
  for (Integer I = 0; I < RL->Count(); ++I)
    if (FSortedViewList[size_t(I)]->Rec != RL->Rec(I)) Fail("sorted list order");
  if (FNodesAsMade && (FSortedRecs.size() != FSortedViewList.size() ||
                       !std::equal(FSortedRecs.begin(), FSortedRecs.end(), FSortedViewList.begin(),
                                   [](TMemoryRecordEh* R, TMemRecViewEh* N) { return R == N->Rec; })))
    Fail("records of the sorted list");
  const std::string Tree = FMemoryViewList.check();
  if (!Tree.empty()) Fail(Tree.c_str());
  std::vector<char> Seen(size_t(RL->Count()), 0);
  // Rows held without nodes are read as they are: asking for their handles would give them nodes, and the paths
  // that keep them so would go unchecked.
  const bool Flat = FMemoryViewList.flat();
  const std::vector<TMemRecViewEh*> Rows = FMemoryViewList.to_vector();
  const Integer N = Integer(Rows.size());
  for (Integer I = 0; I < N; ++I) {
    TMemoryRecordEh* R = Rows[size_t(I)]->Rec;
    if (R->Index() < 0 || R->Index() >= RL->Count() || RL->Rec(R->Index()) != R) Fail("row of a record not stored");
    if (Seen[size_t(R->Index())]++) Fail("record shown twice");
    if (FSortedViewList[size_t(R->Index())] != Rows[size_t(I)]) Fail("row node");
    if (!RowKnowsPlace(Rows[size_t(I)], size_t(I))) Fail("row handle");
    if (I > 0 && CompareRecs(Rows[size_t(I - 1)]->Rec, R) > 0) Fail("row order");
  }
  for (Integer I = 0; I < RL->Count(); ++I) {
    // A prefiltered view shows only the candidates it was given.
    if (!Seen[size_t(I)] && !OnGetPrefilteredList && IsRecordInFilter(RL->Rec(I))) Fail("record passing the filter missing");
    if (!Seen[size_t(I)] && (Flat ? NotedRowOf(FSortedViewList[size_t(I)]) : RowOf(FSortedViewList[size_t(I)])))
      Fail("hidden row with a handle");
  }
  for (Integer I = 0; I < N; ++I)
    if (!IsRecordInFilter(Rows[size_t(I)]->Rec)) Fail("row failing the filter");
  if (FViewAsTreeList) FMemoryTreeList->CheckConsistency();
}
