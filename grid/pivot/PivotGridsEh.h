// The pivot grid and its data side. The data source copies a data set's records into in-memory working
// tables and summarises them by row and column fields into group lines and aggregate tables; the grid reads
// those tables and shows totals, subtotals and grand totals.
//
// Areas: PivotGridsEhAggr.cpp (summary functions), PivotGridsEhFields.cpp (working tables, key-value
// states, pivot fields and value fields), PivotGridsEhSource.cpp (the data source and its build).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/db/DB.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Variants.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBUtilsEh.h"
#include "grid/memtable/MemTableEh.h"
#include "grid/print/PrintUtilsEh.h"

class TPivotDataSourceEh;
class TPivotFieldEh;
struct TPivotBuildKeysEh;
class TPivotFieldsEh;
class TPivotKeyValueStatesEh;
class TValueFieldsCollectionEh;

// ==== data side: summary functions, working tables, pivot fields, the data source ====================

// ---- summary functions --------------------------------------------------------------------------------

enum TPivotValueTypeEh {
  svtSumEh,
  svtCountEh,
  svtAvgEh,
  svtMaxEh,
  svtMinEh,
  svtCountDistinctEh,
  svtProductEh,
  svtStDevEh,
  svtStDevpEh,
  svtVarEh,
  svtVarpEh,
  svtCustomEh
};
ENUM_TYPEINFO(TPivotValueTypeEh, svtSumEh, svtCountEh, svtAvgEh, svtMaxEh, svtMinEh, svtCountDistinctEh, svtProductEh,
              svtStDevEh, svtStDevpEh, svtVarEh, svtVarpEh, svtCustomEh)

// One group's running summary: fed with AggrValue, read with FinalizeAggregation, reset for the next group.
class TPivotGridAggregateFunctionCalculatorEh : public TPersistent {
  DECLARE_CLASS(TPivotGridAggregateFunctionCalculatorEh, TPersistent)
 public:
  TPivotGridAggregateFunctionCalculatorEh() = default;
  ~TPivotGridAggregateFunctionCalculatorEh() override;
  static String DisplayName();
  virtual void ResetAggrHolder();
  virtual void AggrValue(const Variant& AValue);
  virtual void FinalizeAggregation(Variant& Result);

  Variant Value = Null();
  std::vector<Variant> SrvVars;
  // Working object of a function; the function that puts it here frees it.
  TObject* SrvObj = nullptr;
};

class TPivotGridSumFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridSumFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  static String DisplayName();
  void AggrValue(const Variant& AValue) override;
};

class TPivotGridCountFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridCountFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  static String DisplayName();
  void AggrValue(const Variant& AValue) override;
};

class TPivotGridAverageFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridAverageFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  static String DisplayName();
  void ResetAggrHolder() override;
  void AggrValue(const Variant& AValue) override;
  void FinalizeAggregation(Variant& Result) override;
};

class TPivotGridMaxFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridMaxFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  static String DisplayName();
  void AggrValue(const Variant& AValue) override;
};

class TPivotGridMinFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridMinFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  static String DisplayName();
  void AggrValue(const Variant& AValue) override;
};

class TPivotGridCountDistinctFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridCountDistinctFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  ~TPivotGridCountDistinctFunctionCalculatorEh() override;
  static String DisplayName();
  void ResetAggrHolder() override;
  void AggrValue(const Variant& AValue) override;
  void FinalizeAggregation(Variant& Result) override;
};

class TPivotGridProductFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridProductFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  static String DisplayName();
  void AggrValue(const Variant& AValue) override;
};

// Deviation and variance: sum of squared deviations from the mean over (n - Deduction), its root when DoSqrt.
class TPivotGridStDevFunctionCalculatorEh : public TPivotGridAggregateFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridStDevFunctionCalculatorEh, TPivotGridAggregateFunctionCalculatorEh)
 public:
  TPivotGridStDevFunctionCalculatorEh() = default;
  static String DisplayName();
  void AggrValue(const Variant& AValue) override;
  void FinalizeAggregation(Variant& Result) override;
  Integer Deduction = 1;
  bool DoSqrt = true;
};

class TPivotGridStDevpFunctionCalculatorEh : public TPivotGridStDevFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridStDevpFunctionCalculatorEh, TPivotGridStDevFunctionCalculatorEh)
 public:
  TPivotGridStDevpFunctionCalculatorEh();
  static String DisplayName();
};

class TPivotGridVarFunctionCalculatorEh : public TPivotGridStDevFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridVarFunctionCalculatorEh, TPivotGridStDevFunctionCalculatorEh)
 public:
  TPivotGridVarFunctionCalculatorEh();
  static String DisplayName();
};

class TPivotGridVarpFunctionCalculatorEh : public TPivotGridStDevFunctionCalculatorEh {
  DECLARE_CLASS(TPivotGridVarpFunctionCalculatorEh, TPivotGridStDevFunctionCalculatorEh)
 public:
  TPivotGridVarpFunctionCalculatorEh();
  static String DisplayName();
};

// The function's display name (language constants) and its code in base-table field names ("Sum", "Avarge", ...).
String SumFunctionDisplayName(TPivotValueTypeEh Function);
String SumFunctionCode(TPivotValueTypeEh Function);
// A new, reset calculator for the function; nullptr for svtCustomEh, which has none.
std::unique_ptr<TPivotGridAggregateFunctionCalculatorEh> CreatePivotAggregateCalculator(TPivotValueTypeEh Function);
// Whether a value field may use the function (every one but svtCustomEh).
bool PivotSumFunctionSupported(TPivotValueTypeEh Function);
// Refuses a function without a calculator for the value field of that pivot field name.
[[noreturn]] void RaiseSumFunctionNotSupported(TPivotValueTypeEh Function, const String& PivotFieldName);

// ---- working tables ---------------------------------------------------------------------------------------------

class TPivotMemTableDataEh;

// The records list of a working table: its sort is a quick sort that reports progress at every step of its
// partition loops, so that a long sort inside a build moves the progress panel and can be cancelled. An
// exception from a report (a cancel) leaves the sort at once with every record still in the list.
class TPivotRecordsListEh : public TRecordsListEh {
  DECLARE_CLASS(TPivotRecordsListEh, TRecordsListEh)
 public:
  explicit TPivotRecordsListEh(TComponent* AOwner);
  void QuickSort(Integer L, Integer R, const TCompareRecords& Compare, TObject* ParamSort) override;
  // Raises the owning storage's OnCallBackProgress.
  void CallBackProgress();
  // Puts the records in Order (each entry a record's present number), as a sort giving that order does: renumbered
  // and announced once at the end; a progress report per step.
  void SortInOrder(const std::vector<Integer>& Order);

 private:
  void PlaceInOrder();
  const std::vector<Integer>* FOrder = nullptr;
  // The owning storage when it is a pivot one (the records list is called at every sort step).
  TPivotMemTableDataEh* FPivotMemTableData;
};

// The storage of a working table: its records list is a TPivotRecordsListEh, whose sort reports through
// OnCallBackProgress (Sender the storage).
class TPivotMemTableDataEh : public TMemTableDataEh {
  DECLARE_CLASS(TPivotMemTableDataEh, TMemTableDataEh)
 public:
  explicit TPivotMemTableDataEh(TComponent* AOwner);
  TRecordsListEh* CreateRecordsList() override;
  TNotifyEvent OnCallBackProgress;
};

// A working table: its storage is a TPivotMemTableDataEh, whose sort progress the table passes on as its own
// OnCallBackProgress (Sender the table).
class TPivotMemTableEh : public TMemTableEh {
  DECLARE_CLASS(TPivotMemTableEh, TMemTableEh)
 public:
  explicit TPivotMemTableEh(TComponent* AOwner);
  TNotifyEvent OnCallBackProgress;
  // Puts the records in Order (each entry a record's storage number) as a sort by fields giving that order
  // would, without comparing records; nothing happens while no record is shown, as with a sort.
  void SortInOrder(const std::vector<Integer>& Order);

 protected:
  TMemTableDataEh* CreateMemTableData() override;
  void InternalSortByFields(TMTOrderByList* OrderByList) override;
  // The fields take the storage fields' labels and display properties.
  void CreateFields() override;

 private:
  // Ascending sorts by stored fields compare small per-value ranks instead of the values; False leaves the sort
  // to the table (descending, case-insensitive, calculated or tree orders).
  bool SortByValueRanks(TMTOrderByList* OrderByList);
  void MTCallBackProgress(TObject* Sender);
};

// The ascending order of a field's stored values as -1, 0, 1: the order of group keys (CompareGroupKeysEh: Null and
// Unassigned first, numbers, texts by collation, values of different kinds apart), the one the distinct values'
// ids agree with. It never raises.
Integer PivotCompareStoredValues(const Variant& A, const Variant& B);
// The distinct values (equal keys by SameGroupKeyEh) of one stored field of the records, in no order.
std::vector<Variant> PivotDistinctValues(TRecordsListEh* Records, Integer FieldIndex);
// The keys of one stored field of the records: per record the id of its value (0, 1, ... in order of first
// appearance, one per distinct value), the distinct values by id, and once asked their ranks in the order of
// PivotCompareStoredValues (equal values one rank, no gaps; Bound the number of ranks).
struct TPivotColumnKeysEh {
  std::vector<Integer> Ids;
  std::vector<Variant> Values;
  // Per record; empty until MakeRanks.
  std::vector<Integer> Ranks;
  Integer Bound = 0;
  void MakeRanks();
};
TPivotColumnKeysEh PivotColumnKeys(TRecordsListEh* Records, Integer FieldIndex);
// Per record, the rank of its value of the field among the field's distinct values in the order of
// PivotCompareStoredValues (equal values one rank, no gaps); Bound gets the number of ranks, Ids (when given) per
// record the id of its value (one per distinct value).
std::vector<Integer> PivotValueRanks(TRecordsListEh* Records, Integer FieldIndex, Integer& Bound,
                                     std::vector<Integer>* Ids);

// ---- key-value states ------------------------------------------------------------------------------------------

// Per distinct value of a pivot field: whether its group is expanded and whether its records pass the filter.
class TPivotKeyValueStateEh : public TCollectionItem {
  DECLARE_CLASS(TPivotKeyValueStateEh, TCollectionItem)
 public:
  explicit TPivotKeyValueStateEh(TCollection* Collection = nullptr);
  // A state in no collection, holding a copy of KeyValue.
  static std::unique_ptr<TPivotKeyValueStateEh> CreateApart(const Variant& KeyValue);
  const Variant& KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value) { FKeyValue = Value; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value) { FExpanded = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TPivotKeyValueStatesEh* List() const;

 private:
  Variant FKeyValue;
  bool FExpanded = true;
  bool FVisible = true;
};

// The states of one pivot field in ascending key order.
class TPivotKeyValueStatesEh : public TCollection {
  DECLARE_CLASS(TPivotKeyValueStatesEh, TCollection)
 public:
  TPivotKeyValueStatesEh(TPivotFieldEh* APivotField, TClass ItemClass);
  ~TPivotKeyValueStatesEh() override;
  TPivotKeyValueStateEh* Add();
  TPivotKeyValueStateEh* Add(const Variant& KeyValue);
  TPivotKeyValueStateEh* GetItem(Integer Index) const { return static_cast<TPivotKeyValueStateEh*>(TCollection::Items(Index)); }
  TPivotKeyValueStateEh* Items(Integer Index) const { return GetItem(Index); }
  // Binary search; nil when no key equals KeyValue. Keys that do not compare raise.
  TPivotKeyValueStateEh* GetItemByKeyValue(const Variant& KeyValue) const;
  Integer IndexOfKeyValue(const Variant& KeyValue) const;
  bool HaveHiddenKeys() const { return FHaveHiddenKeys; }
  TPivotFieldEh* PivotField() const { return FPivotField; }
  // Distinct values of the field named like the pivot field, merged with the states held: states of values
  // that remain keep their flags, new values get visible expanded states, vanished values lose theirs.
  void UpdateData(TCustomMemTableEh* Table);
  // The same from the field's distinct values.
  void UpdateData(std::vector<Variant> Values);
  // Copies Expanded and Visible from the states of List (ascending keys) with equal keys.
  void UpdateStateFromSortedList(const std::vector<TPivotKeyValueStateEh*>& List);
  void RecomputeHaveHiddenKeys();
  void EndUpdate() override;

 private:
  TPivotFieldEh* FPivotField;
  bool FHaveHiddenKeys = false;
};

// ---- pivot fields --------------------------------------------------------------------------------------------------

enum TFieldDateTimeSliceLevelEh {
  dtslNonEh,
  dtslYearEh,
  dtslQuarterEh,
  dtslMonthEh,
  dtslWeekEh,
  dtslDayEh,
  dtslHourEh,
  dtslMinEh,
  dtslSecEh,
  dtslMSecEh
};
ENUM_TYPEINFO(TFieldDateTimeSliceLevelEh, dtslNonEh, dtslYearEh, dtslQuarterEh, dtslMonthEh, dtslWeekEh, dtslDayEh,
              dtslHourEh, dtslMinEh, dtslSecEh, dtslMSecEh)
using TFieldDateTimeSliceLevelsEh = TSet<TFieldDateTimeSliceLevelEh, 16>;

// Code ("Year"), caption (language constants, "Год") and the display format AddAllPivotFields gives a slice field.
String SliceLevelCode(TFieldDateTimeSliceLevelEh Level);
String SliceLevelDisplayName(TFieldDateTimeSliceLevelEh Level);
String SliceLevelDisplayFormat(TFieldDateTimeSliceLevelEh Level);
// Truncates a date-time to the start of its slice (the quarter to the first day of its quarter); Null and
// non-date values of dtslNonEh come back unchanged.
Variant SliceDateTimeValue(const Variant& Value, TFieldDateTimeSliceLevelEh Level);

class TPivotFieldDataTypeDefEh : public TPersistent {
  DECLARE_CLASS(TPivotFieldDataTypeDefEh, TPersistent)
 public:
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  void Assign(TPersistent* Source) override;

 private:
  TFieldType FDataType = ftUnknown;
  Integer FPrecision = 0;
  Integer FSize = 0;
};

using TPivotFieldFetchValueEventEh =
    std::function<void(TPivotDataSourceEh* DataSource, TPivotFieldEh* PivotField, Variant& Value, bool& Processed)>;

class TPivotFieldEh : public TCollectionItem {
  DECLARE_CLASS(TPivotFieldEh, TCollectionItem)
 public:
  explicit TPivotFieldEh(TCollection* Collection = nullptr);
  ~TPivotFieldEh() override;
  void Assign(TPersistent* Source) override;

  // ---- published ----
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  String DisplayName() const { return FDisplayName.isEmpty() ? FFieldName : FDisplayName; }
  void SetDisplayName(const String& Value);
  bool DisplayNameStored() const { return !FDisplayName.isEmpty() && FDisplayName != FFieldName; }
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  Integer DisplayWidth() const { return FDisplayWidth; }
  void SetDisplayWidth(Integer Value) { FDisplayWidth = Value; }
  const String& SourceFieldName() const { return FSourceFieldName; }
  void SetSourceFieldName(const String& Value) { FSourceFieldName = Value; }
  TFieldDateTimeSliceLevelEh SliceLevel() const { return FSliceLevel; }
  void SetSliceLevel(TFieldDateTimeSliceLevelEh Value) { FSliceLevel = Value; }
  TPivotValueTypeEh SumFunction() const;
  void SetSumFunction(TPivotValueTypeEh Value);
  bool SumFunctionStored() const { return FSumFunctionStored; }
  void SetSumFunctionStored(bool Value);
  TPivotFieldDataTypeDefEh* TypeDef() const { return FTypeDef.get(); }
  void SetTypeDef(TPivotFieldDataTypeDefEh* Value) { FTypeDef->Assign(Value); }
  TPivotFieldFetchValueEventEh OnFetchValue;

  // ---- public ----
  TSTFilterExpressionEh Expression;
  TPivotFieldsEh* PivotFields() const;
  TPivotDataSourceEh* DataSource() const;
  TSortOrderEh SortOrder() const { return FSortOrder; }
  void SetSortOrder(TSortOrderEh Value) { FSortOrder = Value; }
  void SetNextSortOrder() { FSortOrder = FSortOrder == soAscEh ? soDescEh : soAscEh; }
  // The states of the field's distinct values; those a load deferred are worked out here, at first use.
  TPivotKeyValueStatesEh* KeyValueStates() const {
    if (FKeyValueStatesDeferred) ResolveKeyValueStates();
    return FKeyValueStates.get();
  }
  // Whether every state is as a load makes a new value's (visible and expanded): merging such states with a
  // load's values gives what building them anew does, so a load may leave that to the first use.
  bool KeyValueStatesPristine() const;
  void DeferKeyValueStates() { FKeyValueStatesDeferred = true; }
  bool KeyValueStatesDeferred() const { return FKeyValueStatesDeferred; }
  const String& ExpressionStr() const { return FExpressionStr; }
  // The check states of the filter list and the pressed item (kept here for the filter drop-down).
  std::vector<bool>& FilterCheckStates() { return FCheckStates; }
  Integer FilterListPressedIndex = -1;

  // svtSumEh for numeric and Boolean fields, svtCountEh otherwise.
  virtual TPivotValueTypeEh DefaultSumFunction() const;
  virtual void SetFilterExpressionStr(const String& Text);
  virtual void DisplayNameChanged();
  TPivotValueTypeEh ProposedSumFunction() const { return SumFunction(); }
  // TypeDef's type, else that of the data set field named SourceFieldName; raises "GetDataFieldType is not Defined".
  TFieldType GetDataFieldType() const;
  Variant StringToDataValue(const String& Text) const;
  Variant SysStringToDataValue(const String& Text) const;
  // The value for the source table: the field's value (a memory table's stored value read directly), cut to
  // SliceLevel.
  Variant GetValueForSource(TDataSet* SourceDataSet, TField* Field) const;
  String ValueAsDispayText(const Variant& Value) const;

  // ---- filter by value ticks ----
  // The sorted distinct texts of the base-table field into Items, check states all False.
  void FillFilterValues(TStrings* Items);
  // The checked data items (no object, or a list item that is a data item) become the filter text.
  void UpdateFilterFromValuesCheckingState(TStrings* Items, const std::vector<bool>& CheckStates);
  // Key-value states take Visible from the item of equal text (all visible when none is checked).
  void UpdateKeyValueStatesFromFilterCheckedState(TStrings* Items, const std::vector<bool>& CheckStates);
  void UpdateValuesCheckingStateFromFilter(TStrings* Items, std::vector<bool>& CheckStates);
  // "[F] = 'a'", "[F]in ('a','b')", "... OR [F] = Null "; empty while no key is hidden.
  String GetFilterExpressionAsStr() const;
  void ClearFilterExpression();
  void UpdateKeyValueStates();

 protected:
  friend class TPivotFieldsEh;
  String GetDisplayName() const override { return DisplayName(); }
  void DoSetDisplayName(const String& Value) override { SetDisplayName(Value); }

 private:
  String KeyText(const Variant& V) const;
  void ResolveKeyValueStates() const;
  String FFieldName;
  String FDisplayName;
  String FDisplayFormat;
  Integer FDisplayWidth = 0;
  String FSourceFieldName;
  TFieldDateTimeSliceLevelEh FSliceLevel = dtslNonEh;
  TPivotValueTypeEh FSumFunction = svtSumEh;
  bool FSumFunctionStored = false;
  std::unique_ptr<TPivotFieldDataTypeDefEh> FTypeDef;
  TSortOrderEh FSortOrder = soAscEh;
  std::unique_ptr<TPivotKeyValueStatesEh> FKeyValueStates;
  mutable bool FKeyValueStatesDeferred = false;
  String FExpressionStr;
  TInterfacePtr<IMemTableDataFieldValueListEh> FFieldValueList;
  std::vector<bool> FCheckStates;
};

class TPivotFieldsEh : public TCollection {
  DECLARE_CLASS(TPivotFieldsEh, TCollection)
 public:
  explicit TPivotFieldsEh(TPivotDataSourceEh* APDSource);
  TPivotFieldEh* Add() { return static_cast<TPivotFieldEh*>(TCollection::Add()); }
  TPivotFieldEh* PivotField(Integer Index) const { return static_cast<TPivotFieldEh*>(TCollection::Items(Index)); }
  void SetPivotField(Integer Index, TPivotFieldEh* Value) { TCollection::SetItems(Index, Value); }
  TPivotFieldEh* Items(Integer Index) const { return PivotField(Index); }
  // First field whose FieldName equals Name ignoring case; nil when none.
  TPivotFieldEh* FindFieldByName(const String& Name) const;
  Integer IndexOf(TPivotFieldEh* Field) const;
  void AddAllPivotFields(bool DeleteExistend);
  void RebuildPivotFields() { AddAllPivotFields(true); }
  void Assign(TPersistent* Source) override;
  TPivotDataSourceEh* PDSource() const { return FPDSource; }

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* Item) override;

 private:
  TPivotDataSourceEh* FPDSource;
};

// A value field: a pivot field in the data area with its summary function.
class TPivotFieldValueInfoEh : public TCollectionItem {
  DECLARE_CLASS(TPivotFieldValueInfoEh, TCollectionItem)
 public:
  explicit TPivotFieldValueInfoEh(TCollection* Collection = nullptr);
  void Assign(TPersistent* Source) override;
  TPivotFieldEh* PivotField() const { return FPivotField; }
  void SetPivotField(TPivotFieldEh* Value);
  const String& PivotFieldName() const { return FPivotFieldName; }
  void SetPivotFieldName(const String& Value);
  TPivotValueTypeEh SumFunction() const { return FSumFunction; }
  // svtCustomEh raises (no calculator exists for it) and leaves the entry as it was.
  void SetSumFunction(TPivotValueTypeEh Value);
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value) { FDisplayFormat = Value; }
  TValueFieldsCollectionEh* ValueFieldsCollection() const;
  // "Сумма (Сумма)" style: PivotFieldName (function) with a resolved field, else PivotFieldName.
  String DisplayDescription() const;
  // The pivot field named PivotFieldName in the data source's fields; nil when anything is missing.
  TPivotFieldEh* ResolvePivotField() const;
  // Internal: sets the function without the check (copies of checked entries, the "Count(*)" entry).
  void InitSumFunction(TPivotValueTypeEh Value) { FSumFunction = Value; }

 private:
  friend class TValueFieldsCollectionEh;
  TPivotFieldEh* FPivotField = nullptr;
  String FPivotFieldName;
  TPivotValueTypeEh FSumFunction = svtSumEh;
  String FDisplayFormat;
};

using TValueFieldsChangeNotificationEventEh =
    std::function<void(TCollection* Sender, TCollectionItem* Item, TCollectionNotification Action)>;

class TValueFieldsCollectionEh : public TCollection {
  DECLARE_CLASS(TValueFieldsCollectionEh, TCollection)
 public:
  TValueFieldsCollectionEh(TPivotDataSourceEh* APivotDataSource, TClass ItemClass);
  TPivotFieldValueInfoEh* Add() { return static_cast<TPivotFieldValueInfoEh*>(TCollection::Add()); }
  TPivotFieldValueInfoEh* PivotFieldValueInfo(Integer Index) const {
    return static_cast<TPivotFieldValueInfoEh*>(TCollection::Items(Index));
  }
  TPivotFieldValueInfoEh* Items(Integer Index) const { return PivotFieldValueInfo(Index); }
  void UpdatePivotFieldsFromPivotFieldNames();
  // Exact, case-sensitive name comparison; -1 when absent.
  Integer IndexByPivotFieldName(const String& Name) const;
  Integer IndexOf(TPivotFieldValueInfoEh* Info) const;
  void Move(Integer CurIndex, Integer NewIndex);
  // Adds the field with its proposed function and format at Position.
  TPivotFieldValueInfoEh* AddForPivotField(TPivotFieldEh* PivotField, Integer Position);
  // Lines per data cell: 1 for at most one entry or for two whose second counts; else the entry count.
  Integer DataLines() const;
  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  TValueFieldsChangeNotificationEventEh OnChangeNotification;

 protected:
  void Notify(TCollectionItem* Item, TCollectionNotification Action) override;
  void Update(TCollectionItem* Item) override;

 private:
  TPivotDataSourceEh* FPivotDataSource;
};

// ---- the data source ---------------------------------------------------------------------------------------------

// Told by the data source about definition, structure and data changes and about a build's progress.
struct IPivotDataSourceNotificationEh : public virtual IInterface {
  DECLARE_IID("{79ED2D2A-D1EC-4095-80CC-12F6D4D31BC7}")
  // True asks to cancel the running build.
  virtual bool BuildDataProgress(TPivotDataSourceEh* Sender, Cardinal ElapsedTicks, Integer Percent) = 0;
  virtual void PivotStructureChanged(TPivotDataSourceEh* Sender) = 0;
  virtual void PivotDefinitionChanged(TPivotDataSourceEh* Sender) = 0;
  virtual void PivotDataChanged(TPivotDataSourceEh* Sender) = 0;
  virtual void PivotDataBuildStarted(TPivotDataSourceEh* Sender) = 0;
  virtual void PivotDataBuildAborted(TPivotDataSourceEh* Sender) = 0;
  virtual void PivotDataBuildFinished(TPivotDataSourceEh* Sender) = 0;
};

using TPivotLogTimeMetricEventEh = std::function<void(TObject* Sender, const String& MetricName, Cardinal Duration)>;

// Fixed names of the working tables.
extern const String PivotRowPlaceholderFieldNameEh;     // "%Value-R"
extern const String PivotColumnPlaceholderFieldNameEh;  // "%Value-C"
extern const String PivotCountAllFieldNameEh;           // "Count(*)"
extern const String PivotRecTypeFieldNameEh;            // "%RecType"
extern const String PivotWidthFieldNameEh;              // "%Width"
extern const String PivotForGridAggrLevelFieldNameEh;   // "ForGridAggrLevel"

// Working tables after a build (r row fields, c column fields, v value fields; placeholders "%Value-R",
// "%Value-C" and the value "Count(*)" stand in for empty lists): BaseTable holds r row keys, c column keys and v
// values per source record (filtered by the fields' value filters); ColsTable, RowsTable and BaseColsTable hold
// group lines ("%RecType" 0 data, k subtotal keeping the leading keys, N grand total); ResultAggrTable holds the
// aggregates by key prefix in row-then-column order, then one record per ColsTable line (the last with the grand
// totals); TransResultAggrTable the column-first aggregates with "ForGridAggrLevel". Cleared keys of subtotal and
// total records are Unassigned (Empty), so they differ from a Null key. Aggregate value fields are typed for their
// function's result (counts integer, means and spreads real, sums of integers 64-bit).
class TPivotDataSourceEh : public TComponent {
  DECLARE_CLASS(TPivotDataSourceEh, TComponent)
 public:
  explicit TPivotDataSourceEh(TComponent* AOwner);
  ~TPivotDataSourceEh() override;

  // ---- published ----
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  TPivotFieldsEh* PivotFields() const { return FPivotFields.get(); }
  void SetPivotFields(TPivotFieldsEh* Value) { FPivotFields->Assign(Value); }
  TFieldDateTimeSliceLevelsEh DefaultDateTimeSliceLevels() const { return FDefaultDateTimeSliceLevels; }
  void SetDefaultDateTimeSliceLevels(TFieldDateTimeSliceLevelsEh Value) { FDefaultDateTimeSliceLevels = Value; }
  // The list's objects hold the resolved pivot fields.
  TStrings* ColumnFields() const { return FColumnFields.get(); }
  void SetColumnFields(TStrings* Value) { FColumnFields->Assign(Value); }
  TStrings* RowFields() const { return FRowFields.get(); }
  void SetRowFields(TStrings* Value) { FRowFields->Assign(Value); }
  TValueFieldsCollectionEh* ValueFieldDefs() const { return FValueFieldDefs.get(); }
  void SetValueFieldDefs(TValueFieldsCollectionEh* Value) { FValueFieldDefs->Assign(Value); }
  TPivotLogTimeMetricEventEh OnLogTimeMetric;

  // ---- working tables ----
  TPivotMemTableEh* SourceTable() const { return FSourceTable.get(); }
  TPivotMemTableEh* BaseTable() const { return FBaseTable.get(); }
  // Every base record, the filter aside (the base table's storage through a view of its own): opened when first
  // asked for after a build, then kept open through the builds that follow.
  TPivotMemTableEh* FullBaseTable() const;
  TPivotMemTableEh* ColsTable() const { return FColsTable.get(); }
  TPivotMemTableEh* RowsTable() const { return FRowsTable.get(); }
  TPivotMemTableEh* BaseColsTable() const { return FBaseColsTable.get(); }
  TPivotMemTableEh* OldBaseColsTable() const { return FOldBaseColsTable.get(); }
  TPivotMemTableEh* ResultAggrTable() const { return FResultAggrTable.get(); }
  TPivotMemTableEh* TransResultAggrTable() const { return FTransResultAggrTable.get(); }
  // The actual axis field names joined with ";".
  String ColsFieldNames() const;
  String RowsFieldNames() const;
  // The definition the last build used (objects: the pivot fields; nil for the placeholders).
  TStrings* ActualRowFlds() const { return FActualRowFlds.get(); }
  TStrings* ActualColFlds() const { return FActualColFlds.get(); }
  TValueFieldsCollectionEh* ActualValueFields() const { return FActualValueFields.get(); }

  // ---- consumers ----
  void RegisterChanges(IPivotDataSourceNotificationEh* Consumer);
  void UnRegisterChanges(IPivotDataSourceNotificationEh* Consumer);
  // Moves a consumer's link (Slot) to Value; the change notices and the free notice follow it. False when
  // Slot already holds Value.
  template <class TConsumer>
  static bool Relink(TPivotDataSourceEh*& Slot, TPivotDataSourceEh* Value, TConsumer* Consumer) {
    if (Slot == Value) return false;
    if (Slot) {
      Slot->UnRegisterChanges(Consumer);
      Slot->RemoveFreeNotification(Consumer);
    }
    Slot = Value;
    if (Slot) {
      Slot->RegisterChanges(Consumer);
      Slot->FreeNotification(Consumer);
    }
    return true;
  }

  // ---- building ----
  void LoadAndBuildPivotData();
  void CreateAndFillSourceTable();
  void BuildPivotData();
  void BuildGridData();
  virtual void SetDataFilter();
  bool DataIsEmpty() const;
  bool StructureIsConsistent() const { return true; }
  void PivotDataStructBeginUpdate() { ++FUpdateCount; }
  void PivotDataStructEndUpdate();
  // Called with the build's elapsed time and percentage; asks the consumers (at most every 300 ms, or at
  // 100) and raises the silent abort when one answers True.
  void BuildProgress(Cardinal ElapsedTicks, Integer Percent);

  // ---- notifications ----
  virtual void ClearPivotTables();
  virtual void NotifyDataChanged();
  virtual void NotifyBuildStarted();
  virtual void NotifyBuildFinished();
  virtual void NotifyBuildAborted();
  virtual void FieldsStructureChanged();
  virtual void FieldsDisplayChanged();
  // The key-value states of P from the distinct values of its source-table field (none while not loaded).
  void FillKeyValueStates(TPivotFieldEh* P);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefinitionChanged();
  void ResolveFieldNames();
  void CreateSourceTableStruct();
  void FillSourceTable();
  // Fills the source table from a memory table's stored records (Map: each pivot field's data set field);
  // False, nothing copied, when the rows must be read through the data set's cursor.
  bool CopyMemTableRecords(const std::vector<TField*>& Map);
  void UpdateKeyValueStates();
  void CreateAndFillBaseTable();
  void CreateBaseTableStruct();
  void FillBaseTable();
  void ApplyFilters();
  // The passes below read the base table's records in the orders its sorts give, worked out from the keys' ranks
  // (Keys) instead of sorting the records for each; the table ends sorted by the row and column fields.
  void MakeColsRowsTables(const TPivotBuildKeysEh& Keys);
  void MakeResultAggrTable(const TPivotBuildKeysEh& Keys);
  void MakeTransResultAggrTable(const TPivotBuildKeysEh& Keys);
  void FillBaseColsTableDataState();
  // Group lines of KeyCount key fields of the base table, from FirstKey on, over the records Order (in the order of
  // those keys) appended to Dest.
  void FillGroupLines(const TPivotBuildKeysEh& Keys, const std::vector<Integer>& Order, Integer FirstKey,
                      TCustomMemTableEh* Dest, Integer KeyCount);
  void EmptyBuildTables();
  // Runs the steps of a build and tells the consumers the data changed. A cancel empties the half-made tables and
  // reports the abort; a failure empties them, reports the end and goes on up.
  void RunBuildSteps(const std::function<void()>& Steps);
  void LogTimeMetric(const String& MetricName, Cardinal StartTicks);

 private:
  void MakeAxisAndAggrTables();
  void BaseTableProgress(TObject* Sender);
  // The keys of the source table's field (by position) for its records as they stand, made once per change.
  TPivotColumnKeysEh& SourceColumnKeys(Integer FieldIndex);
  // Puts the base table back in the source's order after a fill in key order (see FillBaseTable).
  void PutBaseTableInSourceOrder();
  template <typename F>
  void ForEachConsumer(F&& Fn);

  TDataSet* FDataSet = nullptr;
  std::unique_ptr<TPivotFieldsEh> FPivotFields;
  TFieldDateTimeSliceLevelsEh FDefaultDateTimeSliceLevels;
  std::unique_ptr<TStringList> FColumnFields, FRowFields;
  std::unique_ptr<TValueFieldsCollectionEh> FValueFieldDefs;
  std::unique_ptr<TPivotMemTableEh> FSourceTable, FBaseTable, FFullBaseTable, FColsTable, FRowsTable,
      FBaseColsTable, FOldBaseColsTable, FResultAggrTable, FTransResultAggrTable;
  std::unique_ptr<TStringList> FActualRowFlds, FActualColFlds;
  std::unique_ptr<TValueFieldsCollectionEh> FActualValueFields;
  std::vector<IPivotDataSourceNotificationEh*> FConsumers;
  bool FConsumersAlive = true;
  Integer FUpdateCount = 0;
  bool FInternalDefinitionUpdating = false;
  Cardinal FBuildDataProgressTicks = 0;
  Cardinal FCheckCancelRequestTime = 0;
  Integer FPercent = 0;
  // Steps reported by the base table's sort; the clock is read only every so many of them.
  Cardinal FSortSteps = 0;
  // The source table's key columns by field position, with the change count of its records they were made at.
  std::map<Integer, std::pair<std::uint64_t, TPivotColumnKeysEh>> FSourceKeys;
  // The base table's key columns as its fill left them (valid while its records' change count is BaseKeysStamp),
  // and until the filter is applied the source record of each base record.
  std::vector<std::vector<Integer>> FBaseKeyIds, FBaseKeyRanks;
  std::vector<Integer> FBaseKeyBounds, FBaseFillOrder;
  std::uint64_t FBaseKeysStamp = 0;
};

// ==== the pivot grid ===================================================================================
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "grid/base/MemTreeEh.h"
#include "grid/engine/GridsEh.h"
#include "grid/engine/ListboxEh.h"

// Areas: PivotGridsEhTree.cpp (axis grouping trees), PivotGridsEhLayout.cpp (cell arrays, mapping, sizes,
// notifications), PivotGridsEhDraw.cpp (cell parameters and painting), PivotGridsEhInput.cpp (mouse, sorting,
// dragging, filter lists, copying, editing), PivotGridsEhPanels.cpp (selection info, progress, loading state).

class TCustomPivotGridEh;
class TPivotAxisGroupingTreeEh;
class TPivotGridSelectionInfoPanel;
class TPivotProgressIndicatorPanelEh;

enum TPivotAxisDirectionEh { padVerticalEh, padHorizontalEh };

// The lines of an axis table as the grid read them: the keys of each line and its "%RecType".
struct TPivotAxisLinesEh {
  Integer KeyCount = 0;
  std::vector<std::vector<Variant>> Keys;
  std::vector<Integer> RecType;
  Integer Count() const { return Integer(Keys.size()); }
};

// Key equality of the group lines: Null and Unassigned (a cleared key) are equal, values as the build's keys
// (SameGroupKeyEh).
bool PivotKeysSameEh(const Variant& A, const Variant& B);

class TPivotAxisTreeNodeEh : public TBaseTreeNodeEh {
  DECLARE_CLASS(TPivotAxisTreeNodeEh, TBaseTreeNodeEh)
 public:
  TPivotAxisTreeNodeEh();
  TPivotAxisGroupingTreeEh* OwnerTree() const;
  TPivotAxisTreeNodeEh* ParentNode() const { return static_cast<TPivotAxisTreeNodeEh*>(Parent()); }
  TPivotAxisTreeNodeEh* Child(Integer Index) const { return static_cast<TPivotAxisTreeNodeEh*>(Items(Index)); }

  // The line of the node in the axis table order (times the value count for column nodes).
  Integer AxisPos = -1;
  // The keys of the node's prefix, one per axis field; Unassigned beyond its level.
  std::vector<Variant> KeyValue;
  TPivotKeyValueStateEh* PivotKeyValueState = nullptr;
  // Column nodes: the record of BaseColsTable with the same keys (its "%Width").
  TMemoryRecordEh* RefBaseAxisTableRec = nullptr;
};

using TPivotTreeNodeProcEh = std::function<void(TPivotAxisTreeNodeEh* Node, TObject* Param)>;

class TPivotAxisGroupingTreeEh : public TTreeListEh {
  DECLARE_CLASS(TPivotAxisGroupingTreeEh, TTreeListEh)
 public:
  TPivotAxisGroupingTreeEh(TCustomPivotGridEh* AGrid, TPivotAxisDirectionEh AAxisDir, TTreeNodeClassEh NodeClass);
  ~TPivotAxisGroupingTreeEh() override;

  TPivotAxisDirectionEh AxisDir() const { return FAxisDir; }
  TCustomPivotGridEh* Grid() const { return FGrid; }
  TStrings* ActualAxisFlds() const;
  TPivotMemTableEh* AxisTable() const;
  bool AxisAggrBeforeData() const;
  Integer FlatListCount() const { return Integer(FFlatList.size()); }
  TPivotAxisTreeNodeEh* FlatList(Integer Index) const { return FFlatList.at(size_t(Index)); }
  TPivotAxisTreeNodeEh* GetFlatList(Integer Index) const { return FlatList(Index); }
  TSortOrderEh SortOrder() const { return FSortOrder; }

  void BuildTree();
  void BuildFlatList();
  void ForAllNode(TObject* Param, bool AggrBeforeData, bool ConsiderCollapsed, const TPivotTreeNodeProcEh& Proc);
  void SetGridArrayAxisNums();
  void SetVisArrayGridNums();
  virtual void SortData(Integer Level, Integer AxisLine, TSortOrderEh ASortOrder);
  void SetLevelExpanded(Integer Level, bool IsExpanded);
  Integer GetExpandedCounts(Integer Level);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  bool Updating() const { return FUpdateCount > 0; }
  void WriteTree(TStrings* Lines, bool AggrBeforeData);
  void WriteTreeLine(TStrings* Lines, TPivotAxisTreeNodeEh* Node);
  // Binds the nodes to the key-value states of their fields and takes the states' expanded flags.
  void BindToKeyValueStates();
  // Column tree: ties every node to its BaseColsTable record and takes "%Width" as its expanded flag.
  void BindToBaseAxisRecs();

  void ExpandedChanged(TBaseTreeNodeEh* Node) override;
  // Parent links, levels and key prefixes of every node, for tests; empty when they hold.
  String CheckConsistency();

 private:
  void SortChildren(TPivotAxisTreeNodeEh* Node, Integer Level, Integer AxisLine, bool Recurse);
  Integer CompareNodes(TPivotAxisTreeNodeEh* N1, TPivotAxisTreeNodeEh* N2, Integer AxisLine);
  TCustomPivotGridEh* FGrid;
  TPivotAxisDirectionEh FAxisDir;
  std::vector<TPivotAxisTreeNodeEh*> FFlatList;
  TSortOrderEh FSortOrder = soAscEh;
  Integer FUpdateCount = 0;
};

enum TPivotCelTypeEh {
  sctEmptyEh, sctFieldNameForRowEh, sctFieldNameForColEh, sctAxisValueEh, sctDataEh, sctHorzAggregateData,
  sctVertAggregateData, sctValuesColCaptionEh
};

class TPivotCellEh : public TPersistent {
  DECLARE_CLASS(TPivotCellEh, TPersistent)
 public:
  TPivotCellEh() { Clear(); }
  void Clear();
  bool IsDataKind() const {
    return CelType == sctDataEh || CelType == sctHorzAggregateData || CelType == sctVertAggregateData;
  }

  TPivotCelTypeEh CelType = sctEmptyEh;
  Variant Value;
  std::vector<Variant> ArrayValue;
  TPivotFieldEh* PivotField = nullptr;
  TPivotAxisTreeNodeEh* RowsTreeNode = nullptr;
  TPivotAxisTreeNodeEh* ColsTreeNode = nullptr;
  bool ColVisible = true, RowVisible = true;
  bool DrawDownLine = true, DrawRightLine = true;
  bool DrawFilterButton = false;
  bool Expanded = true;
  bool ShowValue = true;
  bool ShowGroupingSign = false;
  Integer HorzAggrLevelCol = 0, HorzAggrLevelRow = 0, VertAggrLevelCol = 0, VertAggrLevelRow = 0;
  Integer MasterCol = -1, MasterRow = -1;
  Integer VisColsGroupFlatNodePos = -1, VisRowsGroupFlatNodePos = -1;
};

// The caption of an axis cell's key (on the row axis when RowAxis): its field's display text, "(Пустые)" for a
// Null key; empty for a key a subtotal or grand-total line has cleared.
String PivotAxisKeyCaptionEh(const TPivotCellEh* Cell, bool RowAxis);

enum TPivotGridOptionEh {
  pgoRowSizingEh, pgoColSizingEh, pgoEditingEh, pgoWantTabEh, pgoFieldDraggingEh, pgoGrandTotalColumnEh,
  pgoGrandTotalRowEh, pgoDataSortingEh, pgoDataFiltersEh
};
ENUM_TYPEINFO(TPivotGridOptionEh, pgoRowSizingEh, pgoColSizingEh, pgoEditingEh, pgoWantTabEh, pgoFieldDraggingEh,
              pgoGrandTotalColumnEh, pgoGrandTotalRowEh, pgoDataSortingEh, pgoDataFiltersEh)
using TPivotGridOptionsEh = TSet<TPivotGridOptionEh, 16>;

enum TPivotCellSignTypeEh { pcstNonEh, pcstRectangleEh, pcstCircleEh };

// Colours and fonts of the four kinds of cells; a font the program changes stops following the grid's.
class TPivotGridCellParamsEh : public TPersistent {
  DECLARE_CLASS(TPivotGridCellParamsEh, TPersistent)
 public:
  explicit TPivotGridCellParamsEh(TCustomPivotGridEh* AGrid = nullptr);
  ~TPivotGridCellParamsEh() override;
  TCustomPivotGridEh* Grid() const { return FGrid; }
  virtual TFont* DefaultFont();

  TColor AxisColor() const { return FAxisColor; }
  void SetAxisColor(TColor Value);
  TColor DataColor() const { return FDataColor; }
  void SetDataColor(TColor Value);
  TColor DataAggregateColor() const { return FDataAggregateColor; }
  void SetDataAggregateColor(TColor Value);
  TColor FieldNameColor() const { return FFieldNameColor; }
  void SetFieldNameColor(TColor Value);

  TFont* AxisFont() const { return FAxisFont.get(); }
  void SetAxisFont(TFont* Value) { FAxisFont->Assign(Value); }
  TFont* AxisAggregateFont() const { return FAxisAggregateFont.get(); }
  void SetAxisAggregateFont(TFont* Value) { FAxisAggregateFont->Assign(Value); }
  TFont* DataFont() const { return FDataFont.get(); }
  void SetDataFont(TFont* Value) { FDataFont->Assign(Value); }
  TFont* DataAggregateFont() const { return FDataAggregateFont.get(); }
  void SetDataAggregateFont(TFont* Value) { FDataAggregateFont->Assign(Value); }
  TFont* FieldNameFont() const { return FFieldNameFont.get(); }
  void SetFieldNameFont(TFont* Value) { FFieldNameFont->Assign(Value); }

  bool ParentAxisFont() const { return FParentAxisFont; }
  void SetParentAxisFont(bool Value);
  bool ParentAxisAggregateFont() const { return FParentAxisAggregateFont; }
  void SetParentAxisAggregateFont(bool Value);
  bool ParentDataFont() const { return FParentDataFont; }
  void SetParentDataFont(bool Value);
  bool ParentDataAggregateFont() const { return FParentDataAggregateFont; }
  void SetParentDataAggregateFont(bool Value);
  bool ParentFieldNameFont() const { return FParentFieldNameFont; }
  void SetParentFieldNameFont(bool Value);

  virtual TColor ActualAxisColor();
  virtual TColor ActualDataColor();
  virtual TColor ActualDataAggregateColor();
  virtual TColor ActualFieldNameColor();
  // The grid's font changed: every font that follows it is copied again.
  void RefreshDefaultFonts();

 private:
  void FontChanged(TObject* Sender);
  void CopyDefaultFont(TFont* Font, bool Bold);
  TCustomPivotGridEh* FGrid;
  TColor FAxisColor = clDefault, FDataColor = clDefault, FDataAggregateColor = clDefault,
         FFieldNameColor = clDefault;
  std::unique_ptr<TFont> FAxisFont, FAxisAggregateFont, FDataFont, FDataAggregateFont, FFieldNameFont;
  bool FParentAxisFont = true, FParentAxisAggregateFont = true, FParentDataFont = true,
       FParentDataAggregateFont = true, FParentFieldNameFont = true;
  bool FInternalFontSetting = false;
};

// Where a cell stands: grid and data-area coordinates, and the axis keys and group levels behind it. The grid fills
// it for the parameter objects of drawing, editing and writing a cell.
class TPivotCellLocationEh {
 public:
  Integer Col() const { return FCol; }
  Integer Row() const { return FRow; }
  Integer AreaCol() const { return FAreaCol; }
  Integer AreaRow() const { return FAreaRow; }
  const std::vector<Variant>& ColsAxisPos() const { return FColsAxisPos; }
  const std::vector<Variant>& RowsAxisPos() const { return FRowsAxisPos; }
  Integer ColsGroupLevel() const { return FColsGroupLevel; }
  Integer RowsGroupLevel() const { return FRowsGroupLevel; }

 private:
  friend class TCustomPivotGridEh;
  Integer FCol = -1, FRow = -1, FAreaCol = -1, FAreaRow = -1;
  std::vector<Variant> FColsAxisPos, FRowsAxisPos;
  Integer FColsGroupLevel = 0, FRowsGroupLevel = 0;
};

// What one cell is painted with; the grid keeps one and refills it for every cell.
class TPivotCellDrawParamsEh : public TPersistent, public TPivotCellLocationEh {
  DECLARE_CLASS(TPivotCellDrawParamsEh, TPersistent)
 public:
  TPivotCellDrawParamsEh() = default;
  TGridDrawState DrawState() const { return FDrawState; }
  const Variant& Value() const { return FValue; }
  TFont* Font() const { return FFont; }
  void InitFont(TFont* AFont) { FFont = AFont; }
  void SetFont(TFont* Value) {
    if (FFont && Value) FFont->Assign(Value);
  }

  String DisplayValue;
  TColor FillColor = clWindow;
  TPivotCellSignTypeEh SignType = pcstNonEh;
  TColor SignFillColor = clNone;
  TColor SignFrameColor = clNone;

 private:
  friend class TCustomPivotGridEh;
  TGridDrawState FDrawState;
  Variant FValue;
  TFont* FFont = nullptr;
};

class TPivotDataCellEditorParamsEh : public TPersistent, public TPivotCellLocationEh {
  DECLARE_CLASS(TPivotDataCellEditorParamsEh, TPersistent)
 public:
  TPivotDataCellEditorParamsEh();
  ~TPivotDataCellEditorParamsEh() override;
  const Variant& Value() const { return FValue; }
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }

  bool CanModify = false;
  String EditValue;
  TColor FillColor = clWindow;

 private:
  friend class TCustomPivotGridEh;
  Variant FValue;
  std::unique_ptr<TFont> FFont;
};

class TPivotDataCellEditorSetValueParamsEh : public TPersistent, public TPivotCellLocationEh {
  DECLARE_CLASS(TPivotDataCellEditorSetValueParamsEh, TPersistent)
 public:
  TPivotDataCellEditorSetValueParamsEh() = default;
  Integer ValuesAxisPos() const { return FValuesAxisPos; }
  const Variant& EditValue() const { return FEditValue; }

  bool UpdateInternalTables = true;

 private:
  friend class TCustomPivotGridEh;
  Integer FValuesAxisPos = -1;
  Variant FEditValue;
};

// The drag object of a field caption (the grid fills DragCell, the field list the others).
class TPivotGridDrabObj : public TDragControlObject {
  DECLARE_CLASS(TPivotGridDrabObj, TDragControlObject)
 public:
  explicit TPivotGridDrabObj(TControl* AControl) : TDragControlObject(AControl) {}
  TPivotCellEh* DragCell = nullptr;
  TPivotFieldEh* PivotField = nullptr;
  String PivotFieldName;
  TPivotFieldValueInfoEh* PivotFieldValueInfo = nullptr;
};

class TPivotGridInplaceEditEh : public TInplaceEdit {
  DECLARE_CLASS(TPivotGridInplaceEditEh, TInplaceEdit)
 public:
  explicit TPivotGridInplaceEditEh(TComponent* AOwner) : TInplaceEdit(AOwner) {}
  TCustomPivotGridEh* PivotGrid() const;
  bool DoKey(TMessage& Message) override;
};

// The horizontal scroll bar: shown also while the selection summary has something to say.
class TPivotGridScrollBarEh : public TGridScrollBarEh {
  DECLARE_CLASS(TPivotGridScrollBarEh, TGridScrollBarEh)
 public:
  TPivotGridScrollBarEh(TCustomGridEh* AGrid = nullptr, TScrollBarKind AKind = sbHorizontal)
      : TGridScrollBarEh(AGrid, AKind) {}
  bool CheckScrollBarShowing() override;
};

class TPivotGridSelectionInfoPanel : public TCustomControl {
  DECLARE_CLASS(TPivotGridSelectionInfoPanel, TCustomControl)
 public:
  TPivotGridSelectionInfoPanel(TComponent* AOwner, TCustomPivotGridEh* AGrid);
  TCustomPivotGridEh* Grid() const { return FGrid; }
  const String& AggrText() const { return FAggrText; }
  bool HaveData() const { return !FAggrText.isEmpty(); }
  // Recomputes the summary of the grid's selection.
  void UpdateSummary();
  void Paint() override;

 private:
  TCustomPivotGridEh* FGrid;
  String FAggrText;
};

class TPivotGridScrollBarPanelControl : public TGridScrollBarPanelControlEh {
  DECLARE_CLASS(TPivotGridScrollBarPanelControl, TGridScrollBarPanelControlEh)
 public:
  TPivotGridScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind, TCustomPivotGridEh* AGrid);
  TPivotGridSelectionInfoPanel* SelInfoPanel() const { return FSelInfoPanel; }
  void Resize() override;
  void LayoutPanels();

 private:
  TPivotGridSelectionInfoPanel* FSelInfoPanel;
};

// Under a custom style the bar paints itself (window colour, the style's bar colour) through a buffer bitmap;
// otherwise the framework's bar paints.
class TPivotProgressBarEh : public TProgressBar {
  DECLARE_CLASS(TPivotProgressBarEh, TProgressBar)
 public:
  explicit TPivotProgressBarEh(TComponent* AOwner);
  ~TPivotProgressBarEh() override;
  // Whether the next paint is the styled one.
  bool StyledPaint() const;
  // The styled picture of the bar into DC.
  void PaintStyled(HDC DC);

 protected:
  void WMPaint(TWMPaint& Message);

 private:
  std::unique_ptr<TCanvas> FCanvas;
  std::unique_ptr<TBitmap> FBuffer;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  END_MESSAGE_MAP(TProgressBar)
};

class TPivotProgressIndicatorPanelEh : public TCustomPanel {
  DECLARE_CLASS(TPivotProgressIndicatorPanelEh, TCustomPanel)
 public:
  explicit TPivotProgressIndicatorPanelEh(TComponent* AOwner);
  TPivotProgressBarEh* ProgressBar() const { return FProgressBar; }
  TLabel* LabelNote() const { return FLabelNote; }
  TLabel* LabelEsc() const { return FLabelEsc; }
  TLabel* LabelTimePassed() const { return FLabelTimePassed; }
  void SetProgress(Integer Percent, Integer ElapsedTicks);
  // Puts the panel and its labels for the reading direction of the grid.
  void UpdateReadingDirection(bool RightToLeft, Integer GridWidth);

 private:
  TPivotProgressBarEh* FProgressBar;
  TLabel* FLabelNote;
  TLabel* FLabelEsc;
  TLabel* FLabelTimePassed;
  bool FMirrored = false;
};

using TPivotGridDrawDataCellEventEh = std::function<void(TCustomPivotGridEh* Grid, Integer ACol, Integer ARow,
                                                        TPivotCellDrawParamsEh* Params, bool& Processed)>;
using TPivotGridGetDataCellEditorParamsEventEh =
    std::function<void(TCustomPivotGridEh* Grid, Integer ACol, Integer ARow, TPivotDataCellEditorParamsEh* Params)>;
using TPivotGridSetDataCellEditorValueEventEh = std::function<void(
    TCustomPivotGridEh* Grid, Integer ACol, Integer ARow, TPivotDataCellEditorSetValueParamsEh* Params)>;
using TPivotGridCurrentCellMovedEventEh = std::function<void(TCustomPivotGridEh* Grid, const TGridCoord& OldCurrent)>;

using TPivotCellColumnEh = std::vector<std::unique_ptr<TPivotCellEh>>;

class TCustomPivotGridEh : public TCustomGridEh, public IPivotDataSourceNotificationEh {
  DECLARE_CLASS(TCustomPivotGridEh, TCustomGridEh)
 public:
  explicit TCustomPivotGridEh(TComponent* AOwner);
  ~TCustomPivotGridEh() override;

  // ---- properties ----
  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  void SetPivotDataSource(TPivotDataSourceEh* Value);
  TPivotGridOptionsEh PivotOptions() const { return FPivotOptions; }
  void SetPivotOptions(const TPivotGridOptionsEh& Value);
  static const TPivotGridOptionsEh DefaultPivotOptions;
  Integer PivotDefaultColWidth() const { return FDefaultColWidth; }
  void SetPivotDefaultColWidth(Integer Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  TPivotGridCellParamsEh* GridCellParams() const { return FGridCellParams; }
  TGridLineColorsEh* GridLineParams() const { return GridLineColors(); }
  bool ShowDataBuildingProgress() const { return FShowDataBuildingProgress; }
  void SetShowDataBuildingProgress(bool Value) { FShowDataBuildingProgress = Value; }
  Integer DataBuildingProgressDelay() const { return FDataBuildingProgressDelay; }
  void SetDataBuildingProgressDelay(Integer Value) { FDataBuildingProgressDelay = Value; }
  bool GridShowHint() const { return FShowHint; }
  void SetGridShowHint(bool Value);
  bool ShowToolTips() const { return FShowToolTips; }
  void SetShowToolTips(bool Value);
  bool RowAggrBeforeData() const { return FRowAggrBeforeData; }
  void SetRowAggrBeforeData(bool Value);

  TPivotAxisGroupingTreeEh* RowsAxisTree() const { return FRowsAxisTree.get(); }
  TPivotAxisGroupingTreeEh* ColsAxisTree() const { return FColsAxisTree.get(); }
  TStrings* ActualRowFlds() const;
  TStrings* ActualColFlds() const;
  TValueFieldsCollectionEh* ActualValueFields() const;
  TPivotFieldsEh* PivotFields() const;

  TPivotGridDrawDataCellEventEh OnDrawDataCell;
  TPivotGridGetDataCellEditorParamsEventEh OnGetDataCellEditorParams;
  TPivotGridSetDataCellEditorValueEventEh OnSetDataCellEditorValue;
  TNotifyEvent OnGridDefinitionChanged;
  TNotifyEvent OnGridLayoutChanged;
  TPivotGridCurrentCellMovedEventEh OnCurrentCellMoved;

  // ---- the cell arrays ----
  Integer StartDataCol() const { return FStartDataCol; }
  Integer StartDataRow() const { return FStartDataRow; }
  Integer ValsCapDeltaRow() const { return FValsCapDeltaRow; }
  Integer PivotArrayDataColCount() const { return FPivotArrayDataColCount; }
  Integer PivotArrayDataRowCount() const { return FPivotArrayDataRowCount; }
  Integer PivotGridArrayColCount() const { return Integer(FPivotGridArray.size()); }
  Integer PivotGridArrayRowCount() const { return FPivotGridArray.empty() ? 0 : Integer(FPivotGridArray[0].size()); }
  TPivotCellEh* PivotGridArray(Integer ACol, Integer ARow) const {
    return FPivotGridArray.at(size_t(ACol)).at(size_t(ARow)).get();
  }
  Integer VisPivotColCount() const { return FVisPivotColCount; }
  Integer VisPivotRowCount() const { return FVisPivotRowCount; }
  // The source cell behind a visible cell (nullptr outside the visible pivot area).
  TPivotCellEh* GetVisPivotGridArray(Integer ACol, Integer ARow) const;
  void VisPivotPosToSrcArrayPos(Integer VisCol, Integer VisRow, Integer& SrcRow, Integer& SrcCol) const;
  Integer DataSortColNum() const { return FDataSortColNum; }
  TSortOrderEh DataSortOrder() const { return FDataSortOrder; }
  bool RowsCaptionExpandedState(Integer Level) const {
    return Level >= 0 && Level < Integer(FRowsCaptionExpandedState.size()) ? FRowsCaptionExpandedState[size_t(Level)]
                                                                           : true;
  }
  bool ShowGrandTotalCols() const { return FShowGrandTotalCols; }
  bool ShowGrandTotalRows() const { return FShowGrandTotalRows; }

  void RebuildGrid();
  void EmptyGridData();
  void MakePivotGridArray();
  void AggregateGridForColumns();
  void AggregateGridForColumnsLevel(Integer ColsLevel);
  void MoveAggrRowBeforeData();
  void MakeRowSortingTree();
  void MakeColSortingTree();
  void ResortRowSortingTree();
  void ResortColSortingTree();
  void MakeVisPivotGridArray();
  void FillGridDataForActualRowFlds();
  void SetPivotGridArraySize(Integer AColCount, Integer ARowCount);
  void SetRowHeightsColumnWidths();
  void SetGridSizes(bool GridSizeChanged);
  Integer GrandTotalColCount() const;
  Integer GrandTotalRowCount() const;
  Integer ActualRowFldsCount() const;
  Integer ActualColFldsCount() const;
  Integer ActualValueFieldsCount() const;
  virtual bool DataSourceIsEmpty() const;
  bool GridIsEmpty() const { return DataSourceIsEmpty(); }
  void SetColLevelExpanded(Integer Level, bool IsExpanded, const Variant& Keys);
  void SetRowLevelExpanded(Integer Level, bool IsExpanded, const Variant& Keys);
  void GetValueFieldsInfoFromCommaText(const String& Text) { (void)Text; }
  // The trees' nodes changed their expanded flags: the visible axis is rebuilt.
  void AxisTreeExpandedChanged(TPivotAxisGroupingTreeEh* Tree);
  // Checks that the visible array maps into the source array and the trees' numbering agrees; empty when so.
  String CheckConsistency() const;
  const TPivotAxisLinesEh& AxisLines(TPivotAxisDirectionEh Dir) const {
    return Dir == padVerticalEh ? FRowAxisLines : FColAxisLines;
  }
  // Keeps a column node's expansion in its BaseColsTable record ("%Width" 0 for collapsed).
  void StoreColumnExpanded(TPivotAxisTreeNodeEh* Node);

  // ---- IPivotDataSourceNotificationEh ----
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  COMPONENT_INTERFACE_COUNTING(TCustomGridEh)
  bool BuildDataProgress(TPivotDataSourceEh* Sender, Cardinal ElapsedTicks, Integer Percent) override;
  void PivotStructureChanged(TPivotDataSourceEh* Sender) override;
  void PivotDefinitionChanged(TPivotDataSourceEh* Sender) override;
  void PivotDataChanged(TPivotDataSourceEh* Sender) override;
  void PivotDataBuildStarted(TPivotDataSourceEh* Sender) override;
  void PivotDataBuildAborted(TPivotDataSourceEh* Sender) override;
  void PivotDataBuildFinished(TPivotDataSourceEh* Sender) override;

  // ---- drawing ----
  virtual bool CellPaintedInPass(Integer ACol, Integer ARow) const;
  virtual TPivotGridCellParamsEh* CreateGridCellParams();
  virtual void DrawAxisValueCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State,
                                 TPivotCellEh* PivotCel);
  virtual void DrawDataCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State,
                            TPivotCellEh* PivotCel);
  virtual void DrawFieldNameCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State,
                                 TPivotCellEh* PivotCel);
  virtual void DrawFilterButton(Integer ACol, Integer ARow, const TRect& ARect, TPivotCellEh* PivotCel);
  virtual void DrawTopGroupCaptions();
  virtual void FillAxisValueDrawParams(TPivotCellDrawParamsEh* Params, Integer ACol, Integer ARow,
                                       TPivotCellEh* PivotCel);
  virtual void FillDataDrawParams(TPivotCellDrawParamsEh* Params, Integer ACol, Integer ARow, TGridDrawState State,
                                  TPivotCellEh* PivotCel);
  virtual void FillCellDrawParams(TPivotCellDrawParamsEh* Params, Integer ACol, Integer ARow, TGridDrawState State,
                                  TPivotCellEh* PivotCel);
  virtual void FillFieldNameDrawParams(TPivotCellDrawParamsEh* Params, Integer ACol, Integer ARow,
                                       TPivotCellEh* PivotCel) {
    (void)Params; (void)ACol; (void)ARow; (void)PivotCel;
  }
  virtual void FilterDropDownClosed() {}
  virtual void GridLayoutChanged();
  virtual void DoGridLayoutChanged();
  virtual Integer GetSpanWidth(Integer ACol, Integer ARow, bool MarkPainted);
  virtual void DrawDataNotLoaded();
  virtual TRect GetCellContentRect(Integer ACol, Integer ARow, TPivotCellEh* PivotCel, const TRect& CellRect);
  // The text of a data cell as shown (its value field's format).
  String DataCellDisplayText(Integer SrcCol, TPivotCellEh* PivotCel);
  // The text of an axis or caption cell as shown.
  String AxisCellDisplayText(Integer ACol, Integer ARow, TPivotCellEh* PivotCel);
  TRect FilterButtonRect(const TRect& CellRect);
  // Right-to-left reading on a canvas that is not reflected: cell parts are placed mirrored by hand.
  bool MirrorInWindow() const;
  TPivotCellDrawParamsEh* CellDrawParams() const { return FDrawParams.get(); }

  // ---- interaction ----
  void DragDrop(TObject* Source, Integer X, Integer Y) override;
  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  virtual void FinishDragFrom(TObject* Target, Integer X, Integer Y);
  // The drop target under a grid point: the caption cell, the axis and the index in that axis list.
  bool FindDropTarget(Integer X, Integer Y, TGridCoord& Cell, bool& ToRows, Integer& DropIndex, TPoint& LinePos);
  virtual void CopyToClipboard();
  String SelectionAsText();
  virtual void ToggleFilterDropDown(Integer ACol, Integer ARow);
  // The pivot field whose filter list is open (the last one opened).
  TPivotFieldEh* FilterField() const { return FFilterField; }
  void SetFilterField(TPivotFieldEh* Value) { FFilterField = Value; }
  // Data sort by a source column: the same column toggles the order, a new one starts descending.
  void SetDataSortColumn(Integer SrcCol);
  void SwitchFieldSortOrder(TPivotFieldEh* Field);
  // Expands or collapses the group behind an axis value cell through its key-value state.
  void ToggleAxisCellExpanded(TPivotCellEh* PivotCel);
  // Toggles a field caption's level expansion.
  void ToggleFieldCaptionExpanded(TPivotCellEh* PivotCel);
  TPivotCellEh* DragCell() const { return FDragCell; }
  Integer DragPos() const { return FDragPos; }
  bool DragStarted() const { return FDragStarted; }
  // Why an edit of a data cell cannot be written (empty when it can): a total, none or several source records.
  String CheckDataCellEditable(Integer ACol, Integer ARow, Integer& SourceRecNo);
  // Fills the set-value parameters for a visible data cell.
  void FillSetValueParams(TPivotDataCellEditorSetValueParamsEh* Params, Integer ACol, Integer ARow);
  void FillEditorParams(TPivotDataCellEditorParamsEh* Params, Integer ACol, Integer ARow);
  // Writes the edit text of the current cell (the editor's end).
  void ApplyEditText();
  const Variant& EditText() const { return FEditText; }
  void HideEditor() override;
  void SetEditTextValue(const Variant& Value) { FEditText = Value; }

  // ---- panels and loading state ----
  TPivotGridSelectionInfoPanel* SelectionInfoPanel() const;
  TPivotProgressIndicatorPanelEh* ProgressPanel() const { return FProgressPanel; }
  void StartLoadingStatus(Integer RenderDuration = -1);
  void FinishLoadingStatus(Integer RenderDuration = -1);
  bool LoadingStatusShowing() const { return FShowingLoadingMode; }
  Integer LoadingStatusNesting() const { return FLoadingModeCallCount; }

 protected:
  // ---- engine overrides ----
  void Paint() override;
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  void GetCellLineParams(Integer ACol, Integer ARow, bool& ExtendToCorner, TColor& Color, bool& Visible,
                         TGridCellBorderTypeEh LineSide) override;
  void CellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                     const TPoint& GridMousePos, const TPoint& CellMousePos) override;
  void CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                      const TPoint& GridMousePos, const TPoint& CellMousePos) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void CurrentCellMoved(const TGridCoord& OldCurrent) override;
  void SelectionChanged(const TGridRect& OldSelection) override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
  Integer GetEditLimit() override { return 0; }
  TInplaceEdit* CreateEditor() override;
  void ShowEditor() override;
  TGridScrollBarPanelControlEh* CreateHorzScrollBarPanel() override;
  TGridScrollBarEh* CreateScrollBar(Integer Kind) override;
  void HorzScrollBarMessage(Integer ScrollCode, Integer Pos) override;
  void VertScrollBarMessage(Integer ScrollCode, Integer Pos) override;
  void Resize() override;
  void ChangeColWidth(Integer Index, Integer Value) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_HINTSHOW, TCMHintShow, CMHintShow)
  END_MESSAGE_MAP(TCustomGridEh)
  void CMFontChanged(TMessage& Message);
  void CMHintShow(TCMHintShow& Message);

 private:
  friend class TPivotAxisGroupingTreeEh;
  friend class TPivotGridSelectionInfoPanel;
  TPivotCellEh* Cell(Integer ACol, Integer ARow) const { return FPivotGridArray[size_t(ACol)][size_t(ARow)].get(); }
  void UpdateLevelExpansionFlags();
  // The transposed aggregates while AggregateGridForColumns walks them.
  struct TPivotTransRecEh {
    std::vector<Variant> Keys, Vals;
    Integer Level = 0;
  };
  std::vector<TPivotTransRecEh> FTransRecs;
  size_t FTransPos = 0;
  Integer DefaultRowHeightForFont();
  void ApplyGridOptions();
  // A cell's coordinates; its axis keys too when WithKeys (an axis caption's parameters carry none).
  void FillCellLocation(TPivotCellLocationEh& Location, Integer ACol, Integer ARow, bool WithKeys);
  void FillAxisKeys(Integer ACol, Integer ARow, std::vector<Variant>& ColsKeys, std::vector<Variant>& RowsKeys,
                    Integer& ColsLevel, Integer& RowsLevel);
  Integer SignAreaWidth() const { return 18; }
  bool InSignArea(const TRect& CellRect, const TPoint& P) const;
  void DrawExpandSign(const TRect& ARect, bool Expanded);
  void DrawSortMarkerAt(const TRect& ARect, TSortOrderEh Order);
  void RunLoadingFade(TBitmap* From, TBitmap* To, Integer Duration);
  void ShowProgressPanel(Integer Percent, Integer ElapsedTicks);
  void HideProgressPanel();

  TPivotDataSourceEh* FPivotDataSource = nullptr;
  TPivotGridOptionsEh FPivotOptions;
  Integer FDefaultColWidth = 80;
  Integer FRowHeight = 0, FRowLines = 0;
  TPivotGridCellParamsEh* FGridCellParams = nullptr;
  bool FShowDataBuildingProgress = true;
  Integer FDataBuildingProgressDelay = 1000;
  bool FShowHint = false, FShowToolTips = false;
  bool FRowAggrBeforeData = false;
  std::unique_ptr<TPivotAxisGroupingTreeEh> FRowsAxisTree, FColsAxisTree;
  std::unique_ptr<TPivotCellDrawParamsEh> FDrawParams;

  std::vector<TPivotCellColumnEh> FPivotGridArray;
  TPivotAxisLinesEh FRowAxisLines, FColAxisLines;
  // Visible position to source position of the data area (rows and columns past the fixed ones).
  std::vector<Integer> FVisRowToSrc, FVisColToSrc;
  // Row 0 of the visible data columns: the column-field captions, refreshed with every visible layout.
  std::vector<std::unique_ptr<TPivotCellEh>> FVisCaptionCells;
  Integer FStartDataCol = 1, FStartDataRow = 2, FValsCapDeltaRow = 0;
  Integer FPivotArrayDataColCount = 0, FPivotArrayDataRowCount = 0;
  Integer FVisPivotColCount = 0, FVisPivotRowCount = 0, FVisPivotColAffix = 0, FFullVisPivotColCount = 0;
  bool FShowGrandTotalCols = true, FShowGrandTotalRows = true;
  Integer FDataSortColNum = -1;
  TSortOrderEh FDataSortOrder = soDescEh;
  std::vector<bool> FRowsCaptionExpandedState;
  std::vector<std::vector<bool>> FPaintedCells;
  bool FRebuilding = false;

  // interaction
  TPivotCellEh* FDragCell = nullptr;
  Integer FDragPos = -1;
  bool FDragStarted = false;
  TPoint FMouseDownPos{-1, -1};
  bool FMouseIsDown = false;
  Variant FEditText;
  bool FEditorCanModify = false;
  String FEditLoadedText;
  Integer FEditCol = -1, FEditRow = -1;
  TPivotFieldEh* FFilterField = nullptr;
  bool FFilterListVisible = false;

  // loading state and progress
  TPivotProgressIndicatorPanelEh* FProgressPanel = nullptr;
  std::unique_ptr<TBitmap> FLoadingModeBitmap;
  Integer FLoadingModeCallCount = 0;
  bool FShowingLoadingMode = false;
  bool FBuildLoadingStarted = false;
};

// The pivot grid as a component: publishes the properties of TCustomPivotGridEh.
class TPivotGridEh : public TCustomPivotGridEh {
  DECLARE_CLASS(TPivotGridEh, TCustomPivotGridEh)
 public:
  explicit TPivotGridEh(TComponent* AOwner) : TCustomPivotGridEh(AOwner) {}
};

// ==== the pivot unit's own filter-list items ====
// The data grid's filter lists have classes of the same short names, so these live in their own scope. The
// pivot field behind a list is the filter field of the pivot grid that owns the list; its check states are
// indexed like the list's items.
namespace PivotGridsEh {

enum TPopupListboxItemEhSpecType { ptFilterSpecSelectAll, ptFilterApply, ptFilterRowLine };

class TPivotGridFilterPopupListboxItemEh : public TPopupListboxItemEh {
  DECLARE_CLASS(TPivotGridFilterPopupListboxItemEh, TPopupListboxItemEh)
 public:
  bool CanFocus() override { return false; }
  // The first pivot grid among the list's owners, and its filter field (nullptr when none).
  static TCustomPivotGridEh* GetGrid(TCustomListboxEh* Sender);
  static TPivotFieldEh* GetPivotField(TCustomListboxEh* Sender);
};

// A value: a check box from the field's check state at the item's index, then the text.
class TPopupListboxItemEhData : public TPivotGridFilterPopupListboxItemEh {
  DECLARE_CLASS(TPopupListboxItemEhData, TPivotGridFilterPopupListboxItemEh)
 public:
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  void MouseDown(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                 TShiftState Shift) override;
  void MouseMove(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  using TPopupListboxItemEh::MouseUp;
  void MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
               TShiftState Shift, bool& IsCloseListbox) override;
  bool IsDataItem() override { return true; }
  // Toggles the item's check state.
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return false; }
};

class TPopupListboxItemEhSpec : public TPivotGridFilterPopupListboxItemEh {
  DECLARE_CLASS(TPopupListboxItemEhSpec, TPivotGridFilterPopupListboxItemEh)
 public:
  explicit TPopupListboxItemEhSpec(TPopupListboxItemEhSpecType Type = ptFilterApply) : FSpecType(Type) {}
  TPopupListboxItemEhSpecType SpecType() const { return FSpecType; }
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  using TPopupListboxItemEh::MouseUp;
  void MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
               TShiftState Shift, bool& IsCloseListbox) override;
  bool IsDataItem() override { return false; }
  // Select-all ticks every value (or clears them all when all were ticked); apply filters the data source
  // by the ticks; the separator does nothing.
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return FSpecType == ptFilterApply; }

 private:
  TPopupListboxItemEhSpecType FSpecType;
};

// The shared instances, alive for the program's lifetime.
TPopupListboxItemEhData* PopupListboxItemEhData();
TPopupListboxItemEhSpec* PopupListboxItemEhSpec(TPopupListboxItemEhSpecType Type);

}  // namespace PivotGridsEh

// ==== printing: the base of the pivot grid's print service (the service itself: grid/pivot/PrintPivotGridsEh.h) ====

// A grid print service bound to a pivot grid; publishes the page settings and print events.
class TCustomPivotGridPrintServiceEh : public TBaseGridPrintServiceEh {
  DECLARE_CLASS(TCustomPivotGridPrintServiceEh, TBaseGridPrintServiceEh)
  PUBLISHED_ACCESS(TCustomPivotGridPrintServiceEh);

 public:
  explicit TCustomPivotGridPrintServiceEh(TComponent* AOwner) : TBaseGridPrintServiceEh(AOwner) {}
  ~TCustomPivotGridPrintServiceEh() override;
  TCustomPivotGridEh* Grid() const { return FGrid; }
  void SetGrid(TCustomPivotGridEh* Value);

 protected:
  // A freed grid is forgotten, so the service never prints through a dangling pointer.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TCustomPivotGridEh* FGrid = nullptr;
};
