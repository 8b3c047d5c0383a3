// The pivot data source: copies the data set's records into the source table, builds the keyed base table and
// from it, in sorted passes, the group lines of both axes and the aggregate tables.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/WinApi.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/pivot/PivotGridsEh.h"

IMPLEMENT_CLASS(TPivotDataSourceEh, TComponent)

const String PivotRowPlaceholderFieldNameEh = QStringLiteral("%Value-R");
const String PivotColumnPlaceholderFieldNameEh = QStringLiteral("%Value-C");
const String PivotCountAllFieldNameEh = QStringLiteral("Count(*)");
const String PivotRecTypeFieldNameEh = QStringLiteral("%RecType");
const String PivotWidthFieldNameEh = QStringLiteral("%Width");
const String PivotForGridAggrLevelFieldNameEh = QStringLiteral("ForGridAggrLevel");

namespace {
using TKeys = std::vector<Variant>;
using TCalcs = std::vector<std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh>>;

// Leading keys equal by the platform's same-value test.
Integer LeadingEqual(const TKeys& A, const TKeys& B) {
  Integer N = 0;
  while (size_t(N) < A.size() && size_t(N) < B.size() && VarSameValue(A[size_t(N)], B[size_t(N)])) ++N;
  return N;
}

// The order in which the memory table sorts keys, with cleared (Unassigned) keys after every value: so subtotal
// lines follow their group and the grand total comes last.
Integer CompareKey(const Variant& A, const Variant& B) {
  if (A.IsEmpty() || B.IsEmpty()) return A.IsEmpty() == B.IsEmpty() ? 0 : A.IsEmpty() ? 1 : -1;
  return PivotCompareStoredValues(A, B, "TPivotDataSourceEh.FillBaseColsTableDataState() .. CompareResult = vrNotEqual");
}

String BracketedNames(const TStrings* Names, Integer From, Integer Count) {
  QStringList Parts;
  for (Integer I = From; I < From + Count; ++I) Parts << u'[' + Names->Strings(I) + u']';
  return Parts.join(u',');
}

// The type an aggregate cell holds: counts are integers, means and spreads reals, sums of integers 64-bit; the
// rest keep the source type.
TFieldType AggrResultFieldType(TPivotValueTypeEh Function, TFieldType SourceType) {
  switch (Function) {
    case svtCountEh:
    case svtCountDistinctEh: return ftInteger;
    case svtAvgEh:
    case svtStDevEh:
    case svtStDevpEh:
    case svtVarEh:
    case svtVarpEh: return ftFloat;
    case svtSumEh:
    case svtProductEh:
      if (IsIntegerFieldType(SourceType) || SourceType == ftBoolean) return ftLargeint;
      if (SourceType == ftSingle) return ftFloat;
      return IsNumericFieldType(SourceType) || SourceType == ftBCD || SourceType == ftFMTBcd ? SourceType : ftFloat;
    default: return SourceType;
  }
}

void ResetStruct(TCustomMemTableEh* T) {
  T->Close();
  T->MemTableData()->DestroyTable();
}

TMTDataFieldEh* CopyFieldDef(TMTDataStructEh* Struct, TMTDataFieldEh* Source, const String& Name, TFieldType Type) {
  TMTDataFieldEh* F = Struct->BuildDataFieldForDef(Name, Type, Source->Size(), Source->Precision());
  F->SetDisplayLabel(Source->DisplayLabel());
  return F;
}

TMTDataFieldEh* AddIntField(TMTDataStructEh* Struct, const String& Name) {
  return Struct->BuildDataFieldForDef(Name, ftInteger, 0, 0);
}

// Appends a record with Values to T's storage (inside the caller's records-list update).
void AppendValues(TRecordsListEh* RL, TKeys&& Values) {
  TMemoryRecordEh* R = RL->NewRecord();
  R->Data() = std::move(Values);
  RL->FetchRecord(R);
}
}  // namespace

// ---- construction ------------------------------------------------------------------------------------------------------
TPivotDataSourceEh::TPivotDataSourceEh(TComponent* AOwner)
    : TComponent(AOwner),
      FPivotFields(std::make_unique<TPivotFieldsEh>(this)),
      FColumnFields(std::make_unique<TStringList>()),
      FRowFields(std::make_unique<TStringList>()),
      FValueFieldDefs(std::make_unique<TValueFieldsCollectionEh>(this, TPivotFieldValueInfoEh::StaticClass())),
      FActualRowFlds(std::make_unique<TStringList>()),
      FActualColFlds(std::make_unique<TStringList>()),
      FActualValueFields(std::make_unique<TValueFieldsCollectionEh>(this, TPivotFieldValueInfoEh::StaticClass())) {
  FDefaultDateTimeSliceLevels = TFieldDateTimeSliceLevelsEh{dtslYearEh, dtslMonthEh, dtslDayEh};
  for (auto* T : {&FSourceTable, &FBaseTable, &FFullBaseTable, &FColsTable, &FRowsTable, &FBaseColsTable,
                  &FOldBaseColsTable, &FResultAggrTable, &FTransResultAggrTable})
    *T = std::make_unique<TPivotMemTableEh>(nullptr);
  FFullBaseTable->SetExternalMemData(FBaseTable.get());
  FBaseTable->OnCallBackProgress = [this](TObject* S) { BaseTableProgress(S); };
  FColumnFields->OnChange = [this](TObject*) { DefinitionChanged(); };
  FRowFields->OnChange = [this](TObject*) { DefinitionChanged(); };
  FValueFieldDefs->OnChangeNotification = [this](TCollection*, TCollectionItem*, TCollectionNotification) {
    DefinitionChanged();
  };
}

TPivotDataSourceEh::~TPivotDataSourceEh() {
  Destroying();
  FConsumersAlive = false;
  FConsumers.clear();
  FColumnFields->OnChange = nullptr;
  FRowFields->OnChange = nullptr;
  FValueFieldDefs->OnChangeNotification = nullptr;
  FPivotFields.reset();
  FFullBaseTable.reset();
}

void TPivotDataSourceEh::SetDataSet(TDataSet* Value) {
  if (FDataSet == Value) return;
  if (FDataSet) FDataSet->RemoveFreeNotification(this);
  FDataSet = Value;
  if (FDataSet) FDataSet->FreeNotification(this);
}

void TPivotDataSourceEh::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) FDataSet = nullptr;
}

String TPivotDataSourceEh::ColsFieldNames() const {
  QStringList L;
  for (Integer I = 0; I < FActualColFlds->Count(); ++I) L << FActualColFlds->Strings(I);
  return L.join(u';');
}

String TPivotDataSourceEh::RowsFieldNames() const {
  QStringList L;
  for (Integer I = 0; I < FActualRowFlds->Count(); ++I) L << FActualRowFlds->Strings(I);
  return L.join(u';');
}

// ---- consumers and notifications -------------------------------------------------------------------------------------------
void TPivotDataSourceEh::RegisterChanges(IPivotDataSourceNotificationEh* Consumer) {
  if (Consumer && std::find(FConsumers.begin(), FConsumers.end(), Consumer) == FConsumers.end())
    FConsumers.push_back(Consumer);
}

void TPivotDataSourceEh::UnRegisterChanges(IPivotDataSourceNotificationEh* Consumer) {
  FConsumers.erase(std::remove(FConsumers.begin(), FConsumers.end(), Consumer), FConsumers.end());
}

template <typename F>
void TPivotDataSourceEh::ForEachConsumer(F&& Fn) {
  if (!FConsumersAlive) return;
  const auto List = FConsumers;
  for (IPivotDataSourceNotificationEh* C : List)
    if (std::find(FConsumers.begin(), FConsumers.end(), C) != FConsumers.end()) Fn(C);
}

void TPivotDataSourceEh::NotifyDataChanged() {
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataChanged(this); });
}

void TPivotDataSourceEh::NotifyBuildStarted() {
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataBuildStarted(this); });
}

void TPivotDataSourceEh::NotifyBuildFinished() {
  const Cardinal Start = GetTickCount();
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataBuildFinished(this); });
  LogTimeMetric(QStringLiteral("  PivotDataFinishChanging"), Start);
}

void TPivotDataSourceEh::NotifyBuildAborted() {
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDataBuildAborted(this); });
}

void TPivotDataSourceEh::ClearPivotTables() {
  for (TPivotMemTableEh* T : {FSourceTable.get(), FColsTable.get(), FRowsTable.get()}) ResetStruct(T);
}

void TPivotDataSourceEh::FieldsStructureChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  ResolveFieldNames();
  ClearPivotTables();
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotStructureChanged(this); });
}

void TPivotDataSourceEh::FieldsDisplayChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  ResolveFieldNames();
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotStructureChanged(this); });
}

void TPivotDataSourceEh::LogTimeMetric(const String& MetricName, Cardinal StartTicks) {
  if (OnLogTimeMetric) OnLogTimeMetric(this, MetricName, GetTickCount() - StartTicks);
}

// ---- definition ---------------------------------------------------------------------------------------------------------------
void TPivotDataSourceEh::PivotDataStructEndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) DefinitionChanged();
}

void TPivotDataSourceEh::DefinitionChanged() {
  if (FInternalDefinitionUpdating || FUpdateCount > 0 || ComponentState().Contains(csDestroying)) return;
  ResolveFieldNames();
  for (Integer I = 0; I < FPivotFields->Count(); ++I) {
    TPivotFieldEh* F = FPivotFields->PivotField(I);
    if (FRowFields->IndexOfObject(F) < 0 && FColumnFields->IndexOfObject(F) < 0) F->ClearFilterExpression();
  }
  ForEachConsumer([this](IPivotDataSourceNotificationEh* C) { C->PivotDefinitionChanged(this); });
}

void TPivotDataSourceEh::ResolveFieldNames() {
  if (FInternalDefinitionUpdating || ComponentState().Contains(csDestroying)) return;
  FInternalDefinitionUpdating = true;
  auto Done = ScopeGuard([this] { FInternalDefinitionUpdating = false; });
  // An entry whose field is gone holds nil rather than the freed field.
  for (TStringList* L : {FRowFields.get(), FColumnFields.get()})
    for (Integer I = 0; I < L->Count(); ++I) L->SetObjects(I, FPivotFields->FindFieldByName(L->Strings(I)));
  FValueFieldDefs->UpdatePivotFieldsFromPivotFieldNames();
}

bool TPivotDataSourceEh::DataIsEmpty() const {
  return (FActualRowFlds->Count() == 0 && FActualColFlds->Count() == 0 && FActualValueFields->Count() == 0) ||
         FPivotFields->Count() == 0 || !FColsTable->Active() || !FRowsTable->Active();
}

// ---- progress ----------------------------------------------------------------------------------------------------------------------
void TPivotDataSourceEh::BuildProgress(Cardinal ElapsedTicks, Integer Percent) {
  FPercent = Percent;
  if (FConsumers.empty() || !FConsumersAlive) return;
  const Cardinal Now = GetTickCount();
  if (Now - FCheckCancelRequestTime < 300 && Percent != 100) return;
  bool Cancel = false;
  const auto List = FConsumers;
  for (IPivotDataSourceNotificationEh* C : List)
    if (C->BuildDataProgress(this, ElapsedTicks, Percent)) {
      Cancel = true;
      break;
    }
  FCheckCancelRequestTime = Now;
  if (Cancel) Abort();
}

void TPivotDataSourceEh::BaseTableProgress(TObject*) {
  // Raised at every step of a sort, millions of times a build: consumers are asked at most every 300 ms
  // anyway, so the clock need not be read at every step.
  if ((++FSortSteps & 0xFF) != 0) return;
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, FPercent);
}

// ---- the source table ---------------------------------------------------------------------------------------------------------------
void TPivotDataSourceEh::LoadAndBuildPivotData() {
  CreateAndFillSourceTable();
  BuildPivotData();
}

void TPivotDataSourceEh::CreateAndFillSourceTable() {
  if (!FDataSet) throw Exception(Name() + QStringLiteral(".DataSet is not assigned"));
  const Cardinal Start = GetTickCount();
  FSourceTable->DisableControls();
  auto Enable = ScopeGuard([this] { FSourceTable->EnableControls(); });
  CreateSourceTableStruct();
  FillSourceTable();
  Cardinal T = GetTickCount();
  UpdateKeyValueStates();
  LogTimeMetric(QStringLiteral("  UpdateKeyValueStates"), T);
  LogTimeMetric(QStringLiteral("CreateAndFillSourceTable"), Start);
}

void TPivotDataSourceEh::CreateSourceTableStruct() {
  const Cardinal Start = GetTickCount();
  ResetStruct(FSourceTable.get());
  TMTDataStructEh* S = FSourceTable->MemTableData()->DataStruct();
  for (Integer I = 0; I < FPivotFields->Count(); ++I) {
    TPivotFieldEh* P = FPivotFields->PivotField(I);
    TMTDataFieldEh* F;
    if (!P->SourceFieldName().isEmpty()) {
      TField* DF = FDataSet->FieldByName(P->SourceFieldName());
      if (DF->DataType() == ftAutoInc) {
        F = S->BuildDataFieldForDef(P->FieldName(), ftLargeint, 0, 0);
      } else {
        // Built under the pivot field's name at once: several slice fields share one source field.
        F = S->BuildDataFieldForDef(P->FieldName(), DF->DataType(), DF->Size(), 0);
        F->AssignProps(DF);
      }
    } else {
      F = S->BuildDataFieldForDef(P->FieldName(), P->TypeDef()->DataType(), P->TypeDef()->Size(),
                                  P->TypeDef()->Precision());
    }
    F->SetDisplayLabel(P->DisplayName());
  }
  FSourceTable->Open();
  LogTimeMetric(QStringLiteral("  CreateSourceTableStruct"), Start);
}

void TPivotDataSourceEh::FillSourceTable() {
  const Cardinal Start = GetTickCount();
  const Integer N = FPivotFields->Count();
  std::vector<TField*> Map(size_t(N), nullptr);
  for (Integer I = 0; I < N; ++I) {
    const String& Src = FPivotFields->PivotField(I)->SourceFieldName();
    if (!Src.isEmpty()) Map[size_t(I)] = FDataSet->FindField(Src);
  }
  TMTDataStructEh* S = FSourceTable->MemTableData()->DataStruct();
  TRecordsListEh* RL = FSourceTable->MemTableData()->RecordsList();
  FDataSet->DisableControls();
  auto Enable = ScopeGuard([this] { FDataSet->EnableControls(); });
  const bool Uni = FDataSet->IsUniDirectional();
  if (!Uni) FDataSet->First();
  {
    RL->BeginUpdate();
    auto End = ScopeGuard([RL] { RL->EndUpdate(); });
    while (!FDataSet->Eof()) {
      TMemoryRecordEh* R = RL->NewRecord();
      for (Integer I = 0; I < N; ++I) {
        TPivotFieldEh* P = FPivotFields->PivotField(I);
        Variant V = Null();
        bool Processed = false;
        if (P->OnFetchValue) P->OnFetchValue(this, P, V, Processed);
        if (Processed) V = MTConvertValueForField(S->DataFields(I), V);
        else V = P->GetValueForSource(FDataSet, Map[size_t(I)]);
        R->Data()[size_t(I)] = std::move(V);
      }
      RL->FetchRecord(R);
      FDataSet->Next();
    }
  }
  if (!Uni) FDataSet->First();
  LogTimeMetric(QStringLiteral("  FillSourceTable"), Start);
}

void TPivotDataSourceEh::UpdateKeyValueStates() {
  for (Integer I = 0; I < FPivotFields->Count(); ++I) FPivotFields->PivotField(I)->UpdateKeyValueStates();
}

// ---- the build -------------------------------------------------------------------------------------------------------------------------
void TPivotDataSourceEh::EmptyBuildTables() {
  for (TPivotMemTableEh* T :
       {FBaseTable.get(), FColsTable.get(), FRowsTable.get(), FResultAggrTable.get(), FTransResultAggrTable.get()})
    T->EmptyTable();
}

void TPivotDataSourceEh::BuildPivotData() {
  // The platform shows no ghost window for a busy one: nothing to switch off here.
  const Cardinal Start = GetTickCount();
  FBuildDataProgressTicks = FCheckCancelRequestTime = Start;
  NotifyBuildStarted();
  {
    const std::vector<TPivotMemTableEh*> Tables{FBaseTable.get(), FColsTable.get(), FRowsTable.get(),
                                                FResultAggrTable.get(), FTransResultAggrTable.get()};
    for (TPivotMemTableEh* T : Tables) T->DisableControls();
    auto Enable = ScopeGuard([&Tables] {
      for (TPivotMemTableEh* T : Tables) T->EnableControls();
    });
    RunBuildSteps([this] {
      CreateAndFillBaseTable();
      ApplyFilters();
      MakeAxisAndAggrTables();
    });
  }
  NotifyBuildFinished();
  LogTimeMetric(QStringLiteral("BuildPivotData"), Start);
}

void TPivotDataSourceEh::BuildGridData() {
  const Cardinal Start = GetTickCount();
  if (FColumnFields->Count() == 0 && FRowFields->Count() == 0 && FValueFieldDefs->Count() == 0) {
    NotifyDataChanged();
    return;
  }
  BuildPivotData();
  LogTimeMetric(QStringLiteral("BuildGridData"), Start);
}

void TPivotDataSourceEh::SetDataFilter() {
  const Cardinal Start = GetTickCount();
  FBuildDataProgressTicks = FCheckCancelRequestTime = Start;
  NotifyBuildStarted();
  // Half-made axis and aggregate tables would show totals of no filter: a cancel empties them, as in a build.
  RunBuildSteps([this] {
    ApplyFilters();
    BuildProgress(GetTickCount() - FBuildDataProgressTicks, 1);
    MakeAxisAndAggrTables();
  });
  NotifyBuildFinished();
  LogTimeMetric(QStringLiteral("SetDataFilter"), Start);
}

void TPivotDataSourceEh::RunBuildSteps(const std::function<void()>& Steps) {
  try {
    Steps();
    NotifyDataChanged();
  } catch (const EAbort&) {
    NotifyBuildAborted();
    EmptyBuildTables();
  } catch (...) {
    // A failed build shows no half result, and consumers waiting for its end are told.
    EmptyBuildTables();
    NotifyBuildFinished();
    throw;
  }
}

void TPivotDataSourceEh::MakeAxisAndAggrTables() {
  MakeColsRowsTables();
  MakeResultAggrTable();
  MakeTransResultAggrTable();
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 100);
}

// ---- the base table ---------------------------------------------------------------------------------------------------------------------
void TPivotDataSourceEh::CreateAndFillBaseTable() {
  const Cardinal Start = GetTickCount();
  CreateBaseTableStruct();
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 1);
  FillBaseTable();
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 5);
  LogTimeMetric(QStringLiteral("  CreateAndFillBaseTable"), Start);
}

void TPivotDataSourceEh::CreateBaseTableStruct() {
  if (!FSourceTable->Active()) throw Exception(GridLibLanguageConsts()->PivotDataIsNotLoadedEh());
  TMTDataStructEh* Src = FSourceTable->MemTableData()->DataStruct();
  // Every entry must name a loaded field before anything is taken down.
  auto SourceFieldOf = [&](const String& Name) {
    TPivotFieldEh* P = FPivotFields->FindFieldByName(Name);
    TMTDataFieldEh* F = P ? Src->FindField(P->FieldName()) : nullptr;
    if (!F) throw Exception(Format(GridLibLanguageConsts()->FieldNameNotFound(), {Name}));
    return std::make_pair(P, F);
  };
  for (TStringList* L : {FRowFields.get(), FColumnFields.get()})
    for (Integer I = 0; I < L->Count(); ++I) SourceFieldOf(L->Strings(I));
  for (Integer I = 0; I < FValueFieldDefs->Count(); ++I) {
    TPivotFieldValueInfoEh* V = FValueFieldDefs->Items(I);
    if (!PivotSumFunctionSupported(V->SumFunction())) RaiseSumFunctionNotSupported(V->SumFunction(), V->PivotFieldName());
    SourceFieldOf(V->PivotFieldName());
  }

  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 0);
  FFullBaseTable->Close();
  ResetStruct(FBaseTable.get());
  FBaseTable->SetFiltered(false);
  FBaseTable->SetFilter(String());
  TMTDataStructEh* S = FBaseTable->MemTableData()->DataStruct();

  auto AddAxis = [&](TStringList* Def, TStringList* Actual, const String& Placeholder, const String& PlaceholderLabel) {
    Actual->Clear();
    if (Def->Count() == 0) {
      Actual->Add(Placeholder);
      AddIntField(S, Placeholder)->SetDisplayLabel(PlaceholderLabel);
      return;
    }
    for (Integer I = 0; I < Def->Count(); ++I) {
      auto [P, F] = SourceFieldOf(Def->Strings(I));
      Actual->AddObject(P->FieldName(), P);
      const TFieldType T = F->DataType() == ftAutoInc ? ftInteger : F->DataType();
      CopyFieldDef(S, F, P->FieldName(), T)->SetDisplayLabel(P->DisplayName());
    }
  };
  AddAxis(FRowFields.get(), FActualRowFlds.get(), PivotRowPlaceholderFieldNameEh,
          GridLibLanguageConsts()->PivotValueFieldDisplayNameEh());
  AddAxis(FColumnFields.get(), FActualColFlds.get(), PivotColumnPlaceholderFieldNameEh, String());

  FActualValueFields->Clear();
  for (Integer I = 0; I < FValueFieldDefs->Count(); ++I) {
    TPivotFieldValueInfoEh* Def = FValueFieldDefs->Items(I);
    auto [P, F] = SourceFieldOf(Def->PivotFieldName());
    TPivotFieldValueInfoEh* V = FActualValueFields->Add();
    V->Assign(Def);
    V->SetPivotField(P);
    const String Code = SumFunctionCode(V->SumFunction());
    CopyFieldDef(S, F, P->FieldName() + u'-' + Code, F->DataType())
        ->SetDisplayLabel(P->DisplayName() + u'-' + SumFunctionDisplayName(V->SumFunction()));
  }
  if (FActualValueFields->Count() == 0) {
    TPivotFieldValueInfoEh* V = FActualValueFields->Add();
    V->SetPivotFieldName(PivotCountAllFieldNameEh);
    V->InitSumFunction(svtCountEh);
    AddIntField(S, PivotCountAllFieldNameEh);
  }
  FBaseTable->Open();
  FFullBaseTable->Open();
}

void TPivotDataSourceEh::FillBaseTable() {
  TMTDataStructEh* Src = FSourceTable->MemTableData()->DataStruct();
  TRecordsListEh* SRL = FSourceTable->MemTableData()->RecordsList();
  // Per base field: the source value position, or -1 for the constant 0 of placeholders and "Count(*)".
  std::vector<Integer> Pos;
  for (TStringList* L : {FActualRowFlds.get(), FActualColFlds.get()})
    for (Integer I = 0; I < L->Count(); ++I)
      Pos.push_back(L->Objects(I) ? Src->FieldIndex(L->Strings(I)) : -1);
  for (Integer I = 0; I < FActualValueFields->Count(); ++I) {
    TPivotFieldEh* P = FActualValueFields->Items(I)->PivotField();
    Pos.push_back(P ? Src->FieldIndex(P->FieldName()) : -1);
  }
  TRecordsListEh* RL = FBaseTable->MemTableData()->RecordsList();
  const Integer N = SRL->Count();
  RL->BeginUpdate();
  auto End = ScopeGuard([RL] { RL->EndUpdate(); });
  for (Integer R = 0; R < N; ++R) {
    if ((R & 0xFFF) == 0) BuildProgress(GetTickCount() - FBuildDataProgressTicks, 2 + Integer(Int64(R) * 2 / N));
    const TRecDataValues& SV = SRL->Rec(R)->Data();
    TKeys V(Pos.size());
    for (size_t I = 0; I < Pos.size(); ++I) V[I] = Pos[I] >= 0 ? SV[size_t(Pos[I])] : Variant(Integer(0));
    AppendValues(RL, std::move(V));
  }
}

void TPivotDataSourceEh::ApplyFilters() {
  TMTDataStructEh* S = FBaseTable->MemTableData()->DataStruct();
  QStringList Parts;
  for (Integer I = 0; I < FPivotFields->Count(); ++I) {
    TPivotFieldEh* P = FPivotFields->PivotField(I);
    if (!S->FindField(P->FieldName())) continue;
    const String T = P->GetFilterExpressionAsStr();
    // In parentheses: a field's "OR ... = Null" binds to that field only.
    if (!T.isEmpty()) Parts << u'(' + T + u')';
  }
  const String Filter = Parts.join(QStringLiteral(" AND "));
  FBaseTable->SetFiltered(false);
  FBaseTable->SetFilter(Filter);
  FBaseTable->SetFiltered(!Filter.isEmpty());
}

// ---- axis tables ---------------------------------------------------------------------------------------------------------------------------
namespace {
// Rebuilds T with the first KeyCount fields of Base (from First), then the integer fields Extra.
void MakeKeyStruct(TCustomMemTableEh* T, TMTDataStructEh* Base, Integer First, Integer KeyCount,
                   std::initializer_list<String> Extra) {
  ResetStruct(T);
  TMTDataStructEh* S = T->MemTableData()->DataStruct();
  for (Integer I = First; I < First + KeyCount; ++I) {
    TMTDataFieldEh* F = Base->DataFields(I);
    CopyFieldDef(S, F, F->FieldName(), F->DataType());
  }
  for (const String& E : Extra) AddIntField(S, E);
  T->Open();
}
}  // namespace

void TPivotDataSourceEh::FillGroupLines(TCustomMemTableEh* Source, TCustomMemTableEh* Dest, Integer KeyCount) {
  // Source's keys are its fields from FirstKey on; Dest holds the keys then "%RecType" (then "%Width" = Null).
  TMTDataStructEh* SS = Source->MemTableData()->DataStruct();
  const Integer FirstKey = SS->FieldIndex(Dest->MemTableData()->DataStruct()->DataFields(0)->FieldName());
  TRecordsViewEh* View = Source->RecordsView();
  TRecordsListEh* RL = Dest->MemTableData()->RecordsList();
  const Integer Width = Dest->MemTableData()->DataStruct()->Count();
  if (View->Count() == 0) return;
  auto KeysOf = [&](Integer Row) {
    const TRecDataValues& D = View->Rec(Row)->Data();
    return TKeys(D.begin() + FirstKey, D.begin() + FirstKey + KeyCount);
  };
  auto Line = [&](const TKeys& Keys, Integer Kept, Integer RecType) {
    TKeys V(size_t(Width), Null());
    for (Integer I = 0; I < Kept; ++I) V[size_t(I)] = Keys[size_t(I)];
    for (Integer I = Kept; I < KeyCount; ++I) V[size_t(I)] = Variant();
    V[size_t(KeyCount)] = RecType;
    AppendValues(RL, std::move(V));
  };
  RL->BeginUpdate();
  auto End = ScopeGuard([RL] { RL->EndUpdate(); });
  TKeys Prev = KeysOf(0);
  for (Integer Row = 1; Row < View->Count(); ++Row) {
    TKeys Cur = KeysOf(Row);
    const Integer B = LeadingEqual(Prev, Cur);
    if (B == KeyCount) continue;
    Line(Prev, KeyCount, 0);
    for (Integer K = KeyCount - 2; K >= B; --K) Line(Prev, K + 1, KeyCount - K - 1);
    Prev = std::move(Cur);
  }
  Line(Prev, KeyCount, 0);
  for (Integer K = KeyCount - 2; K >= 0; --K) Line(Prev, K + 1, KeyCount - K - 1);
  Line(Prev, 0, KeyCount);
}

void TPivotDataSourceEh::MakeColsRowsTables() {
  const Cardinal Start = GetTickCount();
  const Integer R = FActualRowFlds->Count(), C = FActualColFlds->Count();
  TMTDataStructEh* Base = FBaseTable->MemTableData()->DataStruct();
  FBaseTable->SortByFields(BracketedNames(FActualColFlds.get(), 0, C));
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 16);

  // The widths of resized columns survive through the previous column lines.
  ResetStruct(FOldBaseColsTable.get());
  if (FBaseColsTable->Active()) {
    FOldBaseColsTable->LoadFromMemTableEh(FBaseColsTable.get(), -1, lmCopy,
                                          TMemTableLoadOptionsEh{tloDisregardFilterEh, tloOpenOnLoad});
    if (!FOldBaseColsTable->Active()) FOldBaseColsTable->Open();
  }
  MakeKeyStruct(FBaseColsTable.get(), Base, R, C, {PivotRecTypeFieldNameEh, PivotWidthFieldNameEh});
  FillGroupLines(FFullBaseTable.get(), FBaseColsTable.get(), C);
  FillBaseColsTableDataState();

  MakeKeyStruct(FColsTable.get(), Base, R, C, {PivotRecTypeFieldNameEh});
  FillGroupLines(FBaseTable.get(), FColsTable.get(), C);
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 17);

  FBaseTable->SortByFields(BracketedNames(FActualRowFlds.get(), 0, R) + u',' +
                           BracketedNames(FActualColFlds.get(), 0, C));
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 36);
  MakeKeyStruct(FRowsTable.get(), Base, 0, R, {PivotRecTypeFieldNameEh});
  FillGroupLines(FBaseTable.get(), FRowsTable.get(), R);
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 37);
  LogTimeMetric(QStringLiteral("  MakeColsRowsTables"), Start);
}

void TPivotDataSourceEh::FillBaseColsTableDataState() {
  TMTDataStructEh* NS = FBaseColsTable->MemTableData()->DataStruct();
  TRecordsListEh* NL = FBaseColsTable->MemTableData()->RecordsList();
  const Integer KeyCount = NS->Count() - 2, WidthPos = NS->Count() - 1;
  // Old lines of other column fields hold no widths for these: every line starts new.
  bool SameKeys = FOldBaseColsTable->Active();
  TMTDataStructEh* OS = FOldBaseColsTable->MemTableData()->DataStruct();
  if (SameKeys && OS->Count() != NS->Count()) SameKeys = false;
  for (Integer I = 0; SameKeys && I < KeyCount; ++I)
    SameKeys = OS->DataFields(I)->FieldName() == NS->DataFields(I)->FieldName();
  TRecordsListEh* OL = FOldBaseColsTable->MemTableData()->RecordsList();
  Integer I = 0, J = 0;
  while (SameKeys && I < NL->Count() && J < OL->Count()) {
    const TRecDataValues& NV = NL->Rec(I)->Data();
    const TRecDataValues& OV = OL->Rec(J)->Data();
    Integer Cmp = 0;
    for (Integer K = 0; K < KeyCount && Cmp == 0; ++K) Cmp = CompareKey(NV[size_t(K)], OV[size_t(K)]);
    if (Cmp == 0) {
      NL->Rec(I)->Data()[size_t(WidthPos)] = OV[size_t(WidthPos)];
      ++I, ++J;
    } else if (Cmp < 0) {
      NL->Rec(I++)->Data()[size_t(WidthPos)] = Integer(-1);
    } else {
      ++J;
    }
  }
  for (; I < NL->Count(); ++I) NL->Rec(I)->Data()[size_t(WidthPos)] = Integer(-1);
  FBaseColsTable->Resync(TResyncMode());
}

// ---- aggregate tables -----------------------------------------------------------------------------------------------------------------------------
namespace {
TCalcs MakeCalcs(TValueFieldsCollectionEh* Values) {
  TCalcs Cs;
  for (Integer I = 0; I < Values->Count(); ++I) {
    auto C = CreatePivotAggregateCalculator(Values->Items(I)->SumFunction());
    if (!C) RaiseSumFunctionNotSupported(Values->Items(I)->SumFunction(), Values->Items(I)->PivotFieldName());
    Cs.push_back(std::move(C));
  }
  return Cs;
}

// The aggregate table's structure: the base fields (value fields typed for their function's results, keys in
// KeyOrder), then the integer fields Extra.
void MakeAggrStruct(TCustomMemTableEh* T, TMTDataStructEh* Base, const std::vector<Integer>& KeyOrder,
                    TValueFieldsCollectionEh* Values, std::initializer_list<String> Extra) {
  ResetStruct(T);
  TMTDataStructEh* S = T->MemTableData()->DataStruct();
  for (Integer I : KeyOrder) {
    TMTDataFieldEh* F = Base->DataFields(I);
    CopyFieldDef(S, F, F->FieldName(), F->DataType());
  }
  const Integer K = Integer(KeyOrder.size());
  for (Integer I = 0; I < Values->Count(); ++I) {
    TMTDataFieldEh* F = Base->DataFields(K + I);
    const TFieldType Type = AggrResultFieldType(Values->Items(I)->SumFunction(), F->DataType());
    // Texts keep their size for Max and Min; numbers take the result type with the source's precision.
    CopyFieldDef(S, F, F->FieldName(), Type);
  }
  for (const String& E : Extra) AddIntField(S, E);
  T->Open();
}
}  // namespace

void TPivotDataSourceEh::MakeResultAggrTable() {
  const Cardinal Start = GetTickCount();
  TMTDataStructEh* Base = FBaseTable->MemTableData()->DataStruct();
  const Integer R = FActualRowFlds->Count(), C = FActualColFlds->Count(), K = R + C;
  const Integer V = FActualValueFields->Count();
  std::vector<Integer> Order;
  for (Integer I = 0; I < K; ++I) Order.push_back(I);
  MakeAggrStruct(FResultAggrTable.get(), Base, Order, FActualValueFields.get(), {PivotRecTypeFieldNameEh});
  if (!StructureIsConsistent()) return;
  TMTDataStructEh* S = FResultAggrTable->MemTableData()->DataStruct();
  const Integer Width = S->Count();
  std::vector<TCalcs> Levels;
  for (Integer L = 0; L <= K; ++L) Levels.push_back(MakeCalcs(FActualValueFields.get()));

  TRecordsViewEh* View = FBaseTable->RecordsView();
  TRecordsListEh* RL = FResultAggrTable->MemTableData()->RecordsList();
  RL->BeginUpdate();
  auto End = ScopeGuard([RL] { RL->EndUpdate(); });
  auto Emit = [&](const TKeys& Keys, Integer L) {
    TKeys Out(static_cast<size_t>(Width));  // Unassigned: cleared keys
    for (Integer I = 0; I < L; ++I) Out[size_t(I)] = Keys[size_t(I)];
    for (Integer I = 0; I < V; ++I) {
      Variant Res;
      Levels[size_t(L)][size_t(I)]->FinalizeAggregation(Res);
      Out[size_t(K + I)] = MTConvertValueForField(S->DataFields(K + I), Res);
      Levels[size_t(L)][size_t(I)]->ResetAggrHolder();
    }
    Out[size_t(K + V)] = Integer(1);
    AppendValues(RL, std::move(Out));
  };
  const Integer N = View->Count();
  TKeys Prev;
  for (Integer Row = 0; Row < N; ++Row) {
    if ((Row & 0xFFF) == 0) BuildProgress(GetTickCount() - FBuildDataProgressTicks, 37 + Integer(Int64(Row) * 3 / N));
    const TRecDataValues& D = View->Rec(Row)->Data();
    TKeys Cur(D.begin(), D.begin() + K);
    if (Row > 0) {
      const Integer B = LeadingEqual(Prev, Cur);
      for (Integer L = K; L > B; --L) Emit(Prev, L);
    }
    for (Integer L = 0; L <= K; ++L)
      for (Integer I = 0; I < V; ++I) Levels[size_t(L)][size_t(I)]->AggrValue(D[size_t(K + I)]);
    Prev = std::move(Cur);
  }
  if (N > 0)
    for (Integer L = K; L >= 1; --L) Emit(Prev, L);

  // One record per column line, row keys cleared; the grand-total line's gets the grand totals.
  TRecordsListEh* CL = FColsTable->MemTableData()->RecordsList();
  for (Integer I = 0; I < CL->Count(); ++I) {
    const TRecDataValues& D = CL->Rec(I)->Data();
    const bool Last = I == CL->Count() - 1;
    TKeys Out(static_cast<size_t>(Width));  // Unassigned: cleared keys
    for (Integer J = 0; J < C; ++J) Out[size_t(R + J)] = D[size_t(J)];
    if (Last) {
      for (Integer J = 0; J < V; ++J) {
        Variant Res;
        Levels[0][size_t(J)]->FinalizeAggregation(Res);
        Out[size_t(K + J)] = MTConvertValueForField(S->DataFields(K + J), Res);
      }
    } else {
      for (Integer J = 0; J < V; ++J) Out[size_t(K + J)] = Null();
    }
    Out[size_t(K + V)] = Integer(1);
    AppendValues(RL, std::move(Out));
  }
  LogTimeMetric(QStringLiteral("  MakeResultAggrTable"), Start);
}

void TPivotDataSourceEh::MakeTransResultAggrTable() {
  const Cardinal Start = GetTickCount();
  TMTDataStructEh* Base = FBaseTable->MemTableData()->DataStruct();
  const Integer R = FActualRowFlds->Count(), C = FActualColFlds->Count(), K = R + C;
  const Integer V = FActualValueFields->Count();
  // Column keys first, then row keys.
  std::vector<Integer> Order;
  for (Integer I = 0; I < C; ++I) Order.push_back(R + I);
  for (Integer I = 0; I < R; ++I) Order.push_back(I);
  MakeAggrStruct(FTransResultAggrTable.get(), Base, Order, FActualValueFields.get(),
                 {PivotRecTypeFieldNameEh, PivotForGridAggrLevelFieldNameEh});
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 40);
  if (!StructureIsConsistent()) return;
  TMTDataStructEh* S = FTransResultAggrTable->MemTableData()->DataStruct();
  const Integer Width = S->Count();
  const String RowNames = BracketedNames(FActualRowFlds.get(), 0, R);
  TRecordsListEh* RL = FTransResultAggrTable->MemTableData()->RecordsList();
  RL->BeginUpdate();
  auto End = ScopeGuard([RL] { RL->EndUpdate(); });
  for (Integer D = C; D >= 1; --D) {
    FBaseTable->SortByFields(BracketedNames(FActualColFlds.get(), 0, D) + u',' + RowNames);
    BuildProgress(GetTickCount() - FBuildDataProgressTicks, 60);
    std::vector<TCalcs> Levels;
    for (Integer L = 0; L < K; ++L) Levels.push_back(MakeCalcs(FActualValueFields.get()));
    auto Close = [&](const TKeys& Keys, Integer J) {
      if (J > C || D == C) {
        TKeys Out(static_cast<size_t>(Width));  // Unassigned: cleared keys
        for (Integer I = 0; I < J; ++I) Out[size_t(I)] = Keys[size_t(I)];
        for (Integer I = 0; I < V; ++I) {
          Variant Res;
          Levels[size_t(J)][size_t(I)]->FinalizeAggregation(Res);
          Out[size_t(K + I)] = MTConvertValueForField(S->DataFields(K + I), Res);
        }
        Out[size_t(K + V)] = Integer(1);
        Out[size_t(K + V + 1)] = D;
        AppendValues(RL, std::move(Out));
      }
      if (J >= C || J < D)
        for (Integer I = 0; I < V; ++I) Levels[size_t(J)][size_t(I)]->ResetAggrHolder();
    };
    TRecordsViewEh* View = FBaseTable->RecordsView();
    const Integer N = View->Count();
    TKeys Prev;
    for (Integer Row = 0; Row < N; ++Row) {
      if ((Row & 0xFFF) == 0) BuildProgress(GetTickCount() - FBuildDataProgressTicks, FPercent);
      const TRecDataValues& Data = View->Rec(Row)->Data();
      TKeys Cur(static_cast<size_t>(K));
      for (Integer I = 0; I < D; ++I) Cur[size_t(I)] = Data[size_t(R + I)];
      for (Integer I = 0; I < R; ++I) Cur[size_t(C + I)] = Data[size_t(I)];
      if (Row > 0) {
        const Integer B = LeadingEqual(Prev, Cur);
        for (Integer J = K - 1; J > B; --J) Close(Prev, J);
      }
      for (Integer L = 0; L < K; ++L)
        for (Integer I = 0; I < V; ++I) Levels[size_t(L)][size_t(I)]->AggrValue(Data[size_t(K + I)]);
      Prev = std::move(Cur);
    }
    if (N > 0)
      for (Integer J = K - 1; J >= 1; --J) Close(Prev, J);
    BuildProgress(GetTickCount() - FBuildDataProgressTicks, 80);
  }
  FBaseTable->SortByFields(RowNames + u',' + BracketedNames(FActualColFlds.get(), 0, C));
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 99);
  LogTimeMetric(QStringLiteral("  MakeTransResultAggrTable"), Start);
}

PUBLISHED_BEGIN(TPivotDataSourceEh)
  PUBLISH_PROPERTY(DataSet, &TPivotDataSourceEh::DataSet, &TPivotDataSourceEh::SetDataSet);
  PUBLISH_PROPERTY(PivotFields, &TPivotDataSourceEh::PivotFields, &TPivotDataSourceEh::SetPivotFields);
  PUBLISH_PROPERTY(DefaultDateTimeSliceLevels, &TPivotDataSourceEh::DefaultDateTimeSliceLevels,
                   &TPivotDataSourceEh::SetDefaultDateTimeSliceLevels)
      .Default(TFieldDateTimeSliceLevelsEh{dtslYearEh, dtslMonthEh, dtslDayEh});
  PUBLISH_PROPERTY(ColumnFields, &TPivotDataSourceEh::ColumnFields, &TPivotDataSourceEh::SetColumnFields);
  PUBLISH_PROPERTY(RowFields, &TPivotDataSourceEh::RowFields, &TPivotDataSourceEh::SetRowFields);
  PUBLISH_PROPERTY(ValueFieldDefs, &TPivotDataSourceEh::ValueFieldDefs, &TPivotDataSourceEh::SetValueFieldDefs);
PUBLISHED_END
