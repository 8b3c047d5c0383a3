// The pivot data source: copies the data set's records into the source table, builds the keyed base table and
// from it, in sorted passes, the group lines of both axes and the aggregate tables.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"
#include "framework/rtl/WinApi.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/HashGroupsEh.h"
#include "grid/pivot/PivotGridsEh.h"

IMPLEMENT_CLASS(TPivotDataSourceEh, TComponent)

const String PivotRowPlaceholderFieldNameEh = QStringLiteral("%Value-R");
const String PivotColumnPlaceholderFieldNameEh = QStringLiteral("%Value-C");
const String PivotCountAllFieldNameEh = QStringLiteral("Count(*)");
const String PivotRecTypeFieldNameEh = QStringLiteral("%RecType");
const String PivotWidthFieldNameEh = QStringLiteral("%Width");
const String PivotForGridAggrLevelFieldNameEh = QStringLiteral("ForGridAggrLevel");

namespace {
std::vector<Integer> Range(Integer From, Integer To) {
  std::vector<Integer> R;
  R.reserve(size_t(std::max(0, To - From)));
  for (Integer I = From; I < To; ++I) R.push_back(I);
  return R;
}

// The order in which the memory table sorts keys, with cleared (Unassigned) keys after every value: so subtotal
// lines follow their group and the grand total comes last.
Integer CompareKey(const Variant& A, const Variant& B) {
  if (A.IsEmpty() || B.IsEmpty()) return A.IsEmpty() == B.IsEmpty() ? 0 : A.IsEmpty() ? 1 : -1;
  return PivotCompareStoredValues(A, B);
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

// A date slice of one field's values: the slices of dates seen lately are kept (many records share a date).
class TDateSlicesEh {
 public:
  explicit TDateSlicesEh(TFieldDateTimeSliceLevelEh Level) : FLevel(Level) {}
  // Every value is its own slice.
  bool Whole() const { return FLevel == dtslNonEh || FLevel == dtslMSecEh; }
  Variant Of(const Variant& V) {
    if (FLevel == dtslNonEh || V.VarType() != varDate) return SliceDateTimeValue(V, FLevel);
    const double D = V.RawDouble();
    UInt64 Bits;
    std::memcpy(&Bits, &D, sizeof Bits);
    TEntry& E = FKept[size_t((Bits * 0x9E3779B97F4A7C15ULL) >> 54)];
    if (!E.Used || E.Bits != Bits) E = {true, Bits, SliceDateTimeValue(V, FLevel)};
    return E.Slice;
  }

 private:
  struct TEntry {
    bool Used = false;
    UInt64 Bits = 0;
    Variant Slice;
  };
  TFieldDateTimeSliceLevelEh FLevel;
  std::vector<TEntry> FKept = std::vector<TEntry>(1024);
};

// Appends a record to RL (inside the caller's update), its values filled in place by Fill from all Unassigned
// (cleared keys): hundreds of thousands of lines are not made apart and moved in.
template <typename F>
void AppendRecord(TRecordsListEh* RL, F&& Fill) {
  std::unique_ptr<TMemoryRecordEh> R(RL->NewRecord());
  TRecValuesEh& Values = R->Data();
  for (size_t I = 0; I < Values.size(); ++I) Values[I] = Variant();
  Fill(Values);
  RL->FetchRecord(R.get());
  R.release();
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
  // States left for their first use are read from the loaded records before these go.
  for (Integer I = 0; I < FPivotFields->Count(); ++I)
    if (FPivotFields->PivotField(I)->KeyValueStatesDeferred()) FPivotFields->PivotField(I)->KeyValueStates();
  for (TPivotMemTableEh* T : {FSourceTable.get(), FColsTable.get(), FRowsTable.get()}) ResetStruct(T);
  FSourceKeys.clear();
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
  FSourceKeys.clear();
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
    if (!CopyMemTableRecords(Map)) {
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
  }
  if (!Uni) FDataSet->First();
  LogTimeMetric(QStringLiteral("  FillSourceTable"), Start);
}

bool TPivotDataSourceEh::CopyMemTableRecords(const std::vector<TField*>& Map) {
  // A memory table's rows are its view's records, as its cursor walks them: their stored values are copied
  // straight from the records (the walk through the cursor reads the stored values too). Fields the cursor
  // computes, values fetched by an event, rows a data driver still has to fetch and a table being read for
  // painting keep the walk through the cursor.
  const Integer N = FPivotFields->Count();
  for (Integer I = 0; I < N; ++I)
    if (FPivotFields->PivotField(I)->OnFetchValue) return false;
  TStoredFieldReaderEh Reader;
  if (!Reader.Open(FDataSet, Map, true)) return false;
  std::vector<TDateSlicesEh> Slices;
  for (Integer I = 0; I < N; ++I) Slices.emplace_back(FPivotFields->PivotField(I)->SliceLevel());
  TRecordsListEh* RL = FSourceTable->MemTableData()->RecordsList();
  const Integer Count = Reader.RowCount();
  for (Integer Row = 0; Row < Count; ++Row) {
    const TRecValuesEh& From = Reader.Row(Row);
    TMemoryRecordEh* R = RL->NewRecord();
    TRecValuesEh& To = R->Data();
    for (Integer I = 0; I < N; ++I) {
      const Integer P = Reader.Position(size_t(I));
      if (P < 0 || size_t(P) >= From.size()) continue;
      // A text is not copied: the source table's record holds the one the data set's record holds.
      if (Slices[size_t(I)].Whole()) To.Share(size_t(I), From, size_t(P));
      else To[size_t(I)] = Slices[size_t(I)].Of(From[size_t(P)]);
    }
    RL->FetchRecord(R);
  }
  return true;
}

void TPivotDataSourceEh::UpdateKeyValueStates() {
  // The distinct values of each field come with the ids a build's key fields are grouped by. A field on no axis
  // can have as many values as records (amounts): its states wait for their first use while a load would only
  // make them anew.
  for (Integer I = 0; I < FPivotFields->Count(); ++I) {
    TPivotFieldEh* P = FPivotFields->PivotField(I);
    if (FRowFields->IndexOfObject(P) < 0 && FColumnFields->IndexOfObject(P) < 0 && P->KeyValueStatesPristine())
      P->DeferKeyValueStates();
    else
      FillKeyValueStates(P);
  }
}

void TPivotDataSourceEh::FillKeyValueStates(TPivotFieldEh* P) {
  TMTDataStructEh* S = FSourceTable->MemTableData()->DataStruct();
  const Integer FI = FSourceTable->Active() ? S->FieldIndex(P->FieldName()) : -1;
  if (FI < 0) P->UpdateKeyValueStates();
  else P->KeyValueStates()->UpdateData(SourceColumnKeys(FI).Values);
}

TPivotColumnKeysEh& TPivotDataSourceEh::SourceColumnKeys(Integer FieldIndex) {
  TRecordsListEh* RL = FSourceTable->MemTableData()->RecordsList();
  auto& [Stamp, Keys] = FSourceKeys[FieldIndex];
  if (Stamp != RL->ChangeStamp() || Keys.Ids.size() != size_t(RL->Count())) {
    Keys = PivotColumnKeys(RL, FieldIndex);
    Stamp = RL->ChangeStamp();
  }
  return Keys;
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
      // A sort leaves the records as they are while no record is shown: so does the build.
      if (FBaseTable->RecordsView()->Count() == 0) PutBaseTableInSourceOrder();
      std::vector<Integer>().swap(FBaseFillOrder);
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
  // A view of every base record costs as much as the base table's own: it is made (the table attached to the
  // base table's storage) only once the table is asked for.
  const bool FullInUse = FFullBaseTable->ExternalMemData() != nullptr;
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
  if (FullInUse) FFullBaseTable->Open();
}

TPivotMemTableEh* TPivotDataSourceEh::FullBaseTable() const {
  if (!FFullBaseTable->ExternalMemData()) FFullBaseTable->SetExternalMemData(FBaseTable.get());
  if (FBaseTable->Active() && !FFullBaseTable->Active()) FFullBaseTable->Open();
  return FFullBaseTable.get();
}

void TPivotDataSourceEh::FillBaseTable() {
  TMTDataStructEh* Src = FSourceTable->MemTableData()->DataStruct();
  TRecordsListEh* SRL = FSourceTable->MemTableData()->RecordsList();
  // Per base field: the source value position, or -1 for the constant 0 of placeholders and "Count(*)".
  std::vector<Integer> Pos;
  for (TStringList* L : {FActualRowFlds.get(), FActualColFlds.get()})
    for (Integer I = 0; I < L->Count(); ++I)
      Pos.push_back(L->Objects(I) ? Src->FieldIndex(L->Strings(I)) : -1);
  const Integer KeyCount = Integer(Pos.size());
  for (Integer I = 0; I < FActualValueFields->Count(); ++I) {
    TPivotFieldEh* P = FActualValueFields->Items(I)->PivotField();
    Pos.push_back(P ? Src->FieldIndex(P->FieldName()) : -1);
  }
  const Integer N = SRL->Count();
  // The records go in in the order the sort by the row and column fields would leave them (ties in the source's
  // order), the order the table ends in: worked out from the ranks of the source's key values, which the passes
  // then take over instead of reading the keys again.
  FBaseKeysStamp = 0;
  FBaseKeyIds.assign(size_t(KeyCount), {});
  FBaseKeyRanks.assign(size_t(KeyCount), {});
  FBaseKeyBounds.assign(size_t(KeyCount), 1);
  std::vector<const std::vector<Integer>*> Columns;
  std::vector<Integer> Zeros;  // the placeholders' keys
  if (std::find(Pos.begin(), Pos.begin() + KeyCount, -1) != Pos.begin() + KeyCount) Zeros.assign(size_t(N), 0);
  for (Integer F = 0; F < KeyCount; ++F) {
    if (Pos[size_t(F)] < 0) {
      Columns.push_back(&Zeros);
      continue;
    }
    TPivotColumnKeysEh& K = SourceColumnKeys(Pos[size_t(F)]);
    K.MakeRanks();
    Columns.push_back(&K.Ranks);
    FBaseKeyBounds[size_t(F)] = K.Bound;
  }
  // Only the key fields' columns are kept for the next build: the others can be many distinct values.
  for (auto It = FSourceKeys.begin(); It != FSourceKeys.end();)
    It = std::find(Pos.begin(), Pos.begin() + KeyCount, It->first) == Pos.begin() + KeyCount ? FSourceKeys.erase(It)
                                                                                                : std::next(It);
  FBaseFillOrder = StableOrderByKeysEh(Range(0, N), Columns, FBaseKeyBounds);
  if (Verifying()) {
    // As a stable sort of the source records by comparing their key values would leave them.
    for (Integer J = 1; J < N; ++J) {
      const Integer A = FBaseFillOrder[size_t(J - 1)], B = FBaseFillOrder[size_t(J)];
      Integer C = 0;
      for (Integer F = 0; F < KeyCount && C == 0; ++F)
        if (Pos[size_t(F)] >= 0)
          C = PivotCompareStoredValues(std::as_const(*SRL->Rec(A)).Data()[size_t(Pos[size_t(F)])],
                                       std::as_const(*SRL->Rec(B)).Data()[size_t(Pos[size_t(F)])]);
      if (C > 0 || (C == 0 && A > B))
        VerifyFailed("TPivotDataSourceEh::FillBaseTable", "source record " + QString::number(A) +
                                                               " is placed before source record " + QString::number(B));
    }
  }
  for (Integer F = 0; F < KeyCount; ++F) {
    const std::vector<Integer>& Ranks = *Columns[size_t(F)];
    const std::vector<Integer>& Ids = Pos[size_t(F)] < 0 ? Zeros : SourceColumnKeys(Pos[size_t(F)]).Ids;
    std::vector<Integer>& R = FBaseKeyRanks[size_t(F)];
    std::vector<Integer>& I = FBaseKeyIds[size_t(F)];
    R.resize(size_t(N));
    I.resize(size_t(N));
    for (Integer J = 0; J < N; ++J) {
      const Integer From = FBaseFillOrder[size_t(J)];
      R[size_t(J)] = Ranks[size_t(From)];
      I[size_t(J)] = Ids[size_t(From)];
    }
  }

  TRecordsListEh* RL = FBaseTable->MemTableData()->RecordsList();
  const TNotifyEvent& Step = FBaseTable->OnCallBackProgress;
  {
    RL->BeginUpdate();
    auto End = ScopeGuard([RL] { RL->EndUpdate(); });
    // The source records are read out of their order: each is fetched into the cache some records ahead, its
    // values some records after it (the record list is read in order first, so no fetch waits on another).
    constexpr Integer Ahead = 8;
    std::vector<const TMemoryRecordEh*> Sources(static_cast<size_t>(N));
    for (Integer J = 0; J < N; ++J) Sources[size_t(J)] = SRL->Rec(FBaseFillOrder[size_t(J)]);
    for (Integer J = 0; J < N; ++J) {
      if ((J & 0xFFF) == 0) BuildProgress(GetTickCount() - FBuildDataProgressTicks, 2 + Integer(Int64(J) * 2 / N));
      // Each record placed is a step of the table's sort, reported as the sort reports its steps.
      if (Step) Step(FBaseTable.get());
      if (J + 2 * Ahead < N) __builtin_prefetch(Sources[size_t(J + 2 * Ahead)]);
      if (J + Ahead < N) {
        __builtin_prefetch(Sources[size_t(J + Ahead)]->Data().Address());
      }
      const TRecValuesEh& SV = Sources[size_t(J)]->Data();
      TMemoryRecordEh* R = RL->NewRecord();
      TRecValuesEh& V = R->Data();
      for (size_t I = 0; I < Pos.size(); ++I) {
        if (Pos[I] >= 0) V.Share(I, SV, size_t(Pos[I]));
        else V[I] = Variant(Integer(0));
      }
      RL->FetchRecord(R);
    }
  }
  FBaseKeysStamp = RL->ChangeStamp();
}

void TPivotDataSourceEh::PutBaseTableInSourceOrder() {
  auto* RL = dynamic_cast<TPivotRecordsListEh*>(FBaseTable->MemTableData()->RecordsList());
  if (!RL || FBaseFillOrder.size() != size_t(RL->Count())) return;
  std::vector<Integer> Back(FBaseFillOrder.size());
  for (size_t J = 0; J < FBaseFillOrder.size(); ++J) Back[size_t(FBaseFillOrder[J])] = Integer(J);
  RL->SortInOrder(Back);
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

// ---- the keys of the passes --------------------------------------------------------------------------------------------------------------
// The base table's records as they stand when the passes begin, and per key field the id of each record's value
// (one per distinct value, by the platform's same-value test) and its rank among the field's values in the
// order the table's sort by value ranks gives. A sort of the table by some keys would leave the records in
// the order of those ranks, ties in their order before that sort; the passes take that order from the ranks by
// counting, and only the distinct values are sorted.
struct TPivotBuildKeysEh {
  std::vector<TMemoryRecordEh*> Recs;
  Integer KeyCount = 0;
  // Per record, the ids of its K keys side by side.
  std::vector<Integer> Ids;
  std::vector<std::vector<Integer>> Ranks;
  std::vector<Integer> Bounds;
  // Per value field: whether it holds only reals and Nulls in the records shown, then per record its value as a
  // real (when it does) and whether it is Null; whether it holds only currency values (numeric columns) and
  // Nulls, then per record its value's raw number (when it does).
  std::vector<bool> Reals, Currencies;
  std::vector<std::vector<double>> Numbers;
  std::vector<std::vector<Int64>> Raws;
  std::vector<std::vector<unsigned char>> Nulls;
  // Record numbers: every record, and those the filter lets through, in storage order.
  std::vector<Integer> All, Shown;

  // Rows ordered by the key fields Fields (ranks), ties in the order of Rows.
  std::vector<Integer> Order(const std::vector<Integer>& Rows, const std::vector<Integer>& Fields) const {
    std::vector<const std::vector<Integer>*> Columns;
    std::vector<Integer> B;
    for (Integer F : Fields) {
      Columns.push_back(&Ranks[size_t(F)]);
      B.push_back(Bounds[size_t(F)]);
    }
    std::vector<Integer> Result = StableOrderByKeysEh(Rows, Columns, B);
    if (Verifying()) VerifyOrder(Rows, Fields, Result);
    return Result;
  }
  // How many of Fields lead with the same values in records A and B; a field of -1 stands for a cleared key,
  // the same in every record.
  Integer LeadingEqual(Integer A, Integer B, const std::vector<Integer>& Fields) const {
    const Integer* IA = &Ids[size_t(A) * size_t(KeyCount)];
    const Integer* IB = &Ids[size_t(B) * size_t(KeyCount)];
    Integer N = 0;
    for (Integer F : Fields) {
      if (F >= 0 && IA[F] != IB[F]) break;
      ++N;
    }
    if (Verifying()) VerifyLeadingEqual(A, B, Fields, N);
    return N;
  }
  // A value made from the record's packed values: callers keep it (a reference would outlive it).
  Variant Key(Integer Rec, Integer Field) const {
    return std::as_const(*Recs[size_t(Rec)]).Data()[size_t(Field)];
  }

  // The sorted build's answers, from the values themselves: a sort by comparing them and runs of equal ones.
  Integer PlainCompare(Integer A, Integer B, const std::vector<Integer>& Fields) const {
    for (Integer F : Fields)
      if (F >= 0)
        if (const Integer C = PivotCompareStoredValues(Key(A, F), Key(B, F))) return C;
    return 0;
  }
  String RecText(Integer Rec, const std::vector<Integer>& Fields) const {
    String T = QString::number(Rec);
    for (Integer F : Fields)
      if (F >= 0) T += " " + VerifyText(Key(Rec, F));
    return T;
  }
  void VerifyOrder(const std::vector<Integer>& Rows, const std::vector<Integer>& Fields,
                   const std::vector<Integer>& Result) const {
    std::vector<Integer> PlaceInRows(Recs.size(), -1);
    for (size_t I = 0; I < Rows.size(); ++I) PlaceInRows[size_t(Rows[I])] = Integer(I);
    std::vector<char> Seen(Recs.size(), 0);
    for (Integer R : Result)
      if (PlaceInRows[size_t(R)] < 0 || Seen[size_t(R)]++)
        VerifyFailed("TPivotBuildKeysEh::Order", "the records ordered are not the records given");
    if (Result.size() != Rows.size()) VerifyFailed("TPivotBuildKeysEh::Order", "records lost");
    for (size_t I = 1; I < Result.size(); ++I) {
      const Integer A = Result[I - 1], B = Result[I];
      const Integer C = PlainCompare(A, B, Fields);
      if (C > 0 || (C == 0 && PlaceInRows[size_t(A)] > PlaceInRows[size_t(B)]))
        VerifyFailed("TPivotBuildKeysEh::Order", "at " + QString::number(I) + ": record " + RecText(A, Fields) +
                                                     " is placed before record " + RecText(B, Fields));
    }
  }
  void VerifyLeadingEqual(Integer A, Integer B, const std::vector<Integer>& Fields, Integer Fast) const {
    Integer N = 0;
    for (Integer F : Fields) {
      if (F >= 0 && PivotCompareStoredValues(Key(A, F), Key(B, F)) != 0) break;
      ++N;
    }
    if (N != Fast)
      VerifyFailed("TPivotBuildKeysEh::LeadingEqual", "records " + RecText(A, Fields) + " and " + RecText(B, Fields) +
                                                          ": the value ids say " + QString::number(Fast) +
                                                          " leading keys equal, the values " + QString::number(N));
  }
};

namespace {
// Ids, Ranks and Bounds, when not empty, are the key columns already known (per key field).
TPivotBuildKeysEh ReadBuildKeys(TCustomMemTableEh* Base, Integer KeyCount, Integer ValueCount,
                                const std::vector<std::vector<Integer>>& KnownIds,
                                const std::vector<std::vector<Integer>>& KnownRanks,
                                const std::vector<Integer>& KnownBounds) {
  TPivotBuildKeysEh K;
  TRecordsListEh* RL = Base->MemTableData()->RecordsList();
  const Integer N = RL->Count();
  K.KeyCount = KeyCount;
  K.Recs.reserve(size_t(N));
  for (Integer I = 0; I < N; ++I) K.Recs.push_back(RL->Rec(I));
  K.All = Range(0, N);
  TRecordsViewEh* View = Base->RecordsView();
  K.Shown.reserve(size_t(View->Count()));
  for (Integer I = 0; I < View->Count(); ++I) K.Shown.push_back(View->Rec(I)->Index());
  if (!std::is_sorted(K.Shown.begin(), K.Shown.end())) std::sort(K.Shown.begin(), K.Shown.end());
  K.Ids.resize(size_t(N) * size_t(KeyCount));
  const bool Known = KnownIds.size() == size_t(KeyCount);
  for (Integer F = 0; F < KeyCount; ++F) {
    std::vector<Integer> Ids;
    Integer Bound = 0;
    if (Known) {
      K.Ranks.push_back(KnownRanks[size_t(F)]);
      Bound = KnownBounds[size_t(F)];
    } else {
      K.Ranks.push_back(PivotValueRanks(RL, F, Bound, &Ids));
    }
    K.Bounds.push_back(Bound);
    const std::vector<Integer>& From = Known ? KnownIds[size_t(F)] : Ids;
    for (Integer I = 0; I < N; ++I) K.Ids[size_t(I) * size_t(KeyCount) + size_t(F)] = From[size_t(I)];
  }
  for (Integer V = 0; V < ValueCount; ++V) {
    std::vector<double> Numbers(static_cast<size_t>(N), 0.0);
    std::vector<unsigned char> Nulls(static_cast<size_t>(N), 0);
    for (Integer I = 0; I < N; ++I) {
      const Variant& X = K.Key(I, KeyCount + V);
      if (X.IsNull())
        Nulls[size_t(I)] = 1;
      else if (X.VarType() == varDouble)
        Numbers[size_t(I)] = X.RawDouble();
    }
    bool Reals = true, Currencies = true;
    for (Integer I : K.Shown) {
      const Variant& X = K.Key(I, KeyCount + V);
      if (X.IsNull()) continue;
      Reals = Reals && X.VarType() == varDouble;
      Currencies = Currencies && X.VarType() == varCurrency;
      if (!Reals && !Currencies) break;
    }
    std::vector<Int64> Raws;
    if (Currencies && !Reals) {
      Raws.assign(static_cast<size_t>(N), 0);
      for (Integer I = 0; I < N; ++I) {
        const Variant& X = K.Key(I, KeyCount + V);
        if (X.VarType() == varCurrency) Raws[size_t(I)] = X.RawInt64();
      }
    }
    K.Reals.push_back(Reals);
    K.Currencies.push_back(Currencies && !Reals);
    K.Numbers.push_back(std::move(Numbers));
    K.Raws.push_back(std::move(Raws));
    K.Nulls.push_back(std::move(Nulls));
  }
  return K;
}

// One aggregate of a group while its records pass. Counts, sums and means of a field holding only reals and
// Nulls, and sums of one holding only currency values and Nulls, step in plain numbers: the same additions in
// the same order as the calculators' variants make, so the same results (checked against the calculator while
// verifying). Every other function goes through its calculator.
class TGroupAggregate {
 public:
  TGroupAggregate(TPivotFieldValueInfoEh* Value, bool Reals, bool Currencies) {
    const TPivotValueTypeEh F = Value->SumFunction();
    FKind = F == svtCountEh                 ? kCount
            : Reals && F == svtSumEh        ? kSum
            : Reals && F == svtAvgEh        ? kAvg
            : Currencies && F == svtSumEh   ? kCurrencySum
                                            : kCalc;
    if (FKind != kCalc && !Verifying()) return;
    (FKind == kCalc ? FCalc : FPlain) = CreatePivotAggregateCalculator(F);
    if (!FCalc && !FPlain) RaiseSumFunctionNotSupported(F, Value->PivotFieldName());
  }
  bool Typed() const { return FKind != kCalc; }
  void Add(const Variant& V) { FCalc->AggrValue(V); }
  // While verifying, a typed aggregate's calculator gets the values too.
  void AddPlain(const Variant& V) { FPlain->AggrValue(V); }
  // A typed currency sum's step: the value's raw number and whether it is Null; counts step as with reals.
  void Add(Int64 X, bool Null) {
    if (FKind != kCurrencySum) {
      Add(0.0, Null);
      return;
    }
    if (Null) return;
    if (++FCount == 1) {
      FRaw = X;
      return;
    }
    // As the variants' sum: out of the currency range is an overflow.
    if (__builtin_add_overflow(FRaw, X, &FRaw)) throw EVariantOverflowError("Variant overflow");
  }
  // A typed aggregate's step: the value as a real (reals only) and whether it is Null.
  void Add(double X, bool Null) {
    if (Null) return;
    ++FCount;
    if (FKind == kCount) return;
    if (FCount == 1) {
      FSum = X;
      return;
    }
    const double S = FSum + X;
    if (std::isinf(S) && std::isfinite(FSum) && std::isfinite(X)) throw EOverflow("Floating point overflow");
    FSum = S;
  }
  Variant Result() {
    Variant R;
    switch (FKind) {
      case kCount: R = FCount == 0 ? Null() : Variant(Integer(FCount)); break;
      case kSum: R = FCount == 0 ? Null() : Variant(FSum); break;
      case kAvg: R = FCount == 0 ? Null() : Variant(FSum / double(FCount)); break;
      case kCurrencySum: R = FCount == 0 ? Null() : Variant(Currency::FromRaw(FRaw)); break;
      case kCalc: FCalc->FinalizeAggregation(R); break;
    }
    if (FPlain) {
      Variant P;
      FPlain->FinalizeAggregation(P);
      if (P.VarType() != R.VarType() || (!P.IsNull() && P.RawInt64() != R.RawInt64()))
        VerifyFailed("TGroupAggregate::Result", "the typed aggregate gives " + VerifyText(R) + ", its calculator " +
                                                   VerifyText(P));
    }
    return R;
  }
  void Reset() {
    FCount = 0;
    FSum = 0;
    FRaw = 0;
    if (FCalc) FCalc->ResetAggrHolder();
    if (FPlain) FPlain->ResetAggrHolder();
  }

 private:
  enum TKind { kCalc, kCount, kSum, kAvg, kCurrencySum };
  TKind FKind;
  std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh> FCalc, FPlain;
  Int64 FCount = 0;
  double FSum = 0;
  Int64 FRaw = 0;
};

using TAggregates = std::vector<TGroupAggregate>;

// Adds record Rec's values into the aggregates of every level.
void AddRecord(const TPivotBuildKeysEh& Keys, Integer Rec, std::vector<TAggregates>& Levels) {
  const TRecValuesEh* Data = nullptr;
  const size_t V = Levels.empty() ? 0 : Levels[0].size();
  for (size_t I = 0; I < V; ++I) {
    if (Levels[0][I].Typed()) {
      const bool Null = Keys.Nulls[I][size_t(Rec)] != 0;
      if (Keys.Currencies[I]) {
        const Int64 X = Keys.Raws[I][size_t(Rec)];
        for (TAggregates& L : Levels) L[I].Add(X, Null);
      } else {
        const double X = Keys.Numbers[I][size_t(Rec)];
        for (TAggregates& L : Levels) L[I].Add(X, Null);
      }
      if (Verifying()) {
        const Variant& Value = std::as_const(*Keys.Recs[size_t(Rec)]).Data()[size_t(Keys.KeyCount) + I];
        for (TAggregates& L : Levels) L[I].AddPlain(Value);
      }
      continue;
    }
    if (!Data) Data = &std::as_const(*Keys.Recs[size_t(Rec)]).Data();
    const Variant& Value = (*Data)[size_t(Keys.KeyCount) + I];
    for (TAggregates& L : Levels) L[I].Add(Value);
  }
}

TAggregates MakeAggregates(TValueFieldsCollectionEh* Values, const TPivotBuildKeysEh& Keys) {
  TAggregates A;
  A.reserve(size_t(Values->Count()));
  for (Integer I = 0; I < Values->Count(); ++I)
    A.emplace_back(Values->Items(I), Keys.Reals[size_t(I)], Keys.Currencies[size_t(I)]);
  return A;
}
}  // namespace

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

void TPivotDataSourceEh::FillGroupLines(const TPivotBuildKeysEh& Keys, const std::vector<Integer>& Order,
                                        Integer FirstKey, TCustomMemTableEh* Dest, Integer KeyCount) {
  // Dest holds the keys then "%RecType" (then "%Width" = Null).
  TRecordsListEh* RL = Dest->MemTableData()->RecordsList();
  const Integer Width = Dest->MemTableData()->DataStruct()->Count();
  if (Order.empty()) return;
  const std::vector<Integer> Fields = Range(FirstKey, FirstKey + KeyCount);
  auto Line = [&](Integer Rec, Integer Kept, Integer RecType) {
    AppendRecord(RL, [&](TRecValuesEh& V) {
      for (Integer I = 0; I < Kept; ++I) V[size_t(I)] = Keys.Key(Rec, FirstKey + I);
      V[size_t(KeyCount)] = RecType;
      for (Integer I = KeyCount + 1; I < Width; ++I) V[size_t(I)] = Null();
    });
  };
  RL->BeginUpdate();
  auto End = ScopeGuard([RL] { RL->EndUpdate(); });
  Integer Prev = Order[0];
  for (size_t Row = 1; Row < Order.size(); ++Row) {
    const Integer Cur = Order[Row];
    const Integer B = Keys.LeadingEqual(Prev, Cur, Fields);
    if (B == KeyCount) continue;
    Line(Prev, KeyCount, 0);
    for (Integer K = KeyCount - 2; K >= B; --K) Line(Prev, K + 1, KeyCount - K - 1);
    Prev = Cur;
  }
  Line(Prev, KeyCount, 0);
  for (Integer K = KeyCount - 2; K >= 0; --K) Line(Prev, K + 1, KeyCount - K - 1);
  Line(Prev, 0, KeyCount);
}

void TPivotDataSourceEh::MakeColsRowsTables(const TPivotBuildKeysEh& Keys) {
  const Cardinal Start = GetTickCount();
  const Integer R = FActualRowFlds->Count(), C = FActualColFlds->Count();
  TMTDataStructEh* Base = FBaseTable->MemTableData()->DataStruct();
  // The table sorts nothing while its filter lets no record through: the column lines of every record then come
  // in storage order.
  const bool Sorts = !Keys.Shown.empty();
  const std::vector<Integer> ColFields = Range(R, R + C);
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 16);

  // The widths of resized columns survive through the previous column lines.
  ResetStruct(FOldBaseColsTable.get());
  if (FBaseColsTable->Active()) {
    FOldBaseColsTable->LoadFromMemTableEh(FBaseColsTable.get(), -1, lmCopy,
                                          TMemTableLoadOptionsEh{tloDisregardFilterEh, tloOpenOnLoad});
    if (!FOldBaseColsTable->Active()) FOldBaseColsTable->Open();
  }
  MakeKeyStruct(FBaseColsTable.get(), Base, R, C, {PivotRecTypeFieldNameEh, PivotWidthFieldNameEh});
  FillGroupLines(Keys, Sorts ? Keys.Order(Keys.All, ColFields) : Keys.All, R, FBaseColsTable.get(), C);
  FillBaseColsTableDataState();

  MakeKeyStruct(FColsTable.get(), Base, R, C, {PivotRecTypeFieldNameEh});
  FillGroupLines(Keys, Keys.Order(Keys.Shown, ColFields), R, FColsTable.get(), C);
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 17);

  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 36);
  MakeKeyStruct(FRowsTable.get(), Base, 0, R, {PivotRecTypeFieldNameEh});
  FillGroupLines(Keys, Keys.Order(Keys.Shown, Range(0, R + C)), 0, FRowsTable.get(), R);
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
    const TRecValuesEh& NV = std::as_const(*NL->Rec(I)).Data();
    const TRecValuesEh& OV = std::as_const(*OL->Rec(J)).Data();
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

void TPivotDataSourceEh::MakeResultAggrTable(const TPivotBuildKeysEh& Keys) {
  const Cardinal Start = GetTickCount();
  TMTDataStructEh* Base = FBaseTable->MemTableData()->DataStruct();
  const Integer R = FActualRowFlds->Count(), C = FActualColFlds->Count(), K = R + C;
  const Integer V = FActualValueFields->Count();
  const std::vector<Integer> Fields = Range(0, K);
  MakeAggrStruct(FResultAggrTable.get(), Base, Fields, FActualValueFields.get(), {PivotRecTypeFieldNameEh});
  if (!StructureIsConsistent()) return;
  TMTDataStructEh* S = FResultAggrTable->MemTableData()->DataStruct();
  std::vector<TAggregates> Levels;
  for (Integer L = 0; L <= K; ++L) Levels.push_back(MakeAggregates(FActualValueFields.get(), Keys));

  TRecordsListEh* RL = FResultAggrTable->MemTableData()->RecordsList();
  RL->BeginUpdate();
  auto End = ScopeGuard([RL] { RL->EndUpdate(); });
  auto Emit = [&](Integer Rec, Integer L) {
    AppendRecord(RL, [&](TRecValuesEh& Out) {
      for (Integer I = 0; I < L; ++I) Out[size_t(I)] = Keys.Key(Rec, I);
      for (Integer I = 0; I < V; ++I) {
        TGroupAggregate& A = Levels[size_t(L)][size_t(I)];
        Out[size_t(K + I)] = MTConvertValueForField(S->DataFields(K + I), A.Result());
        A.Reset();
      }
      Out[size_t(K + V)] = Integer(1);
    });
  };
  const std::vector<Integer> Order = Keys.Order(Keys.Shown, Fields);
  const Integer N = Integer(Order.size());
  for (Integer Row = 0; Row < N; ++Row) {
    if ((Row & 0xFFF) == 0) BuildProgress(GetTickCount() - FBuildDataProgressTicks, 37 + Integer(Int64(Row) * 3 / N));
    const Integer Rec = Order[size_t(Row)];
    if (Row > 0) {
      const Integer B = Keys.LeadingEqual(Order[size_t(Row - 1)], Rec, Fields);
      for (Integer L = K; L > B; --L) Emit(Order[size_t(Row - 1)], L);
    }
    AddRecord(Keys, Rec, Levels);
  }
  if (N > 0)
    for (Integer L = K; L >= 1; --L) Emit(Order.back(), L);

  // One record per column line, row keys cleared; the grand-total line's gets the grand totals.
  TRecordsListEh* CL = FColsTable->MemTableData()->RecordsList();
  for (Integer I = 0; I < CL->Count(); ++I) {
    const TRecValuesEh& D = std::as_const(*CL->Rec(I)).Data();
    const bool Last = I == CL->Count() - 1;
    AppendRecord(RL, [&](TRecValuesEh& Out) {
      for (Integer J = 0; J < C; ++J) Out[size_t(R + J)] = D[size_t(J)];
      if (Last) {
        for (Integer J = 0; J < V; ++J)
          Out[size_t(K + J)] = MTConvertValueForField(S->DataFields(K + J), Levels[0][size_t(J)].Result());
      } else {
        for (Integer J = 0; J < V; ++J) Out[size_t(K + J)] = Null();
      }
      Out[size_t(K + V)] = Integer(1);
    });
  }
  LogTimeMetric(QStringLiteral("  MakeResultAggrTable"), Start);
}

void TPivotDataSourceEh::MakeTransResultAggrTable(const TPivotBuildKeysEh& Keys) {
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
  TRecordsListEh* RL = FTransResultAggrTable->MemTableData()->RecordsList();
  RL->BeginUpdate();
  auto End = ScopeGuard([RL] { RL->EndUpdate(); });
  for (Integer D = C; D >= 1; --D) {
    // The keys of this pass: the first D column fields, the others cleared, then the row fields. The records
    // come as the table's sort by the first D column fields and the row fields after the sorts for D + 1 ..
    // C leaves them: ordered by those, then by the remaining column fields.
    std::vector<Integer> Slots, SortFields;
    for (Integer I = 0; I < C; ++I) Slots.push_back(I < D ? R + I : -1);
    for (Integer I = 0; I < R; ++I) Slots.push_back(I);
    for (Integer I = 0; I < D; ++I) SortFields.push_back(R + I);
    for (Integer I = 0; I < R; ++I) SortFields.push_back(I);
    for (Integer I = D; I < C; ++I) SortFields.push_back(R + I);
    BuildProgress(GetTickCount() - FBuildDataProgressTicks, 60);
    std::vector<TAggregates> Levels;
    for (Integer L = 0; L < K; ++L) Levels.push_back(MakeAggregates(FActualValueFields.get(), Keys));
    auto Close = [&](Integer Rec, Integer J) {
      if (J > C || D == C) {
        AppendRecord(RL, [&](TRecValuesEh& Out) {
          for (Integer I = 0; I < J; ++I)
            if (Slots[size_t(I)] >= 0) Out[size_t(I)] = Keys.Key(Rec, Slots[size_t(I)]);
          for (Integer I = 0; I < V; ++I)
            Out[size_t(K + I)] = MTConvertValueForField(S->DataFields(K + I), Levels[size_t(J)][size_t(I)].Result());
          Out[size_t(K + V)] = Integer(1);
          Out[size_t(K + V + 1)] = D;
        });
      }
      if (J >= C || J < D)
        for (Integer I = 0; I < V; ++I) Levels[size_t(J)][size_t(I)].Reset();
    };
    const std::vector<Integer> Rows = Keys.Order(Keys.Shown, SortFields);
    const Integer N = Integer(Rows.size());
    for (Integer Row = 0; Row < N; ++Row) {
      if ((Row & 0xFFF) == 0) BuildProgress(GetTickCount() - FBuildDataProgressTicks, FPercent);
      const Integer Rec = Rows[size_t(Row)];
      if (Row > 0) {
        const Integer B = Keys.LeadingEqual(Rows[size_t(Row - 1)], Rec, Slots);
        for (Integer J = K - 1; J > B; --J) Close(Rows[size_t(Row - 1)], J);
      }
    AddRecord(Keys, Rec, Levels);
    }
    if (N > 0)
      for (Integer J = K - 1; J >= 1; --J) Close(Rows.back(), J);
    BuildProgress(GetTickCount() - FBuildDataProgressTicks, 80);
  }
  LogTimeMetric(QStringLiteral("  MakeTransResultAggrTable"), Start);
}

void TPivotDataSourceEh::MakeAxisAndAggrTables() {
  const Cardinal Start = GetTickCount();
  // The key columns the fill worked out serve while the records stay as it left them.
  const bool Known = FBaseKeysStamp == FBaseTable->MemTableData()->RecordsList()->ChangeStamp();
  static const std::vector<std::vector<Integer>> None;
  const TPivotBuildKeysEh Keys =
      ReadBuildKeys(FBaseTable.get(), FActualRowFlds->Count() + FActualColFlds->Count(), FActualValueFields->Count(),
                    Known ? FBaseKeyIds : None, FBaseKeyRanks, FBaseKeyBounds);
  LogTimeMetric(QStringLiteral("  ReadBuildKeys"), Start);
  MakeColsRowsTables(Keys);
  MakeResultAggrTable(Keys);
  MakeTransResultAggrTable(Keys);
  // The table is left as its sort by the row and column fields leaves it (ties in storage order).
  const Cardinal SortStart = GetTickCount();
  FBaseTable->SortInOrder(Keys.Order(Keys.All, Range(0, Keys.KeyCount)));
  LogTimeMetric(QStringLiteral("  SortBaseTable"), SortStart);
  BuildProgress(GetTickCount() - FBuildDataProgressTicks, 100);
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
