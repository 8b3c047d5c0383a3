// The pivot grid and its data side. The data source copies a data set's records into in-memory working
// tables and summarises them by row and column fields into group lines and aggregate tables; the grid reads
// those tables and shows totals, subtotals and grand totals.
//
// Areas: PivotGridsEhAggr.cpp (summary functions), PivotGridsEhFields.cpp (working tables, key-value
// states, pivot fields and value fields), PivotGridsEhSource.cpp (the data source and its build).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/db/DB.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Variants.h"
#include "grid/DBUtilsEh.h"
#include "grid/MemTableEh.h"
#include "grid/ToolCtrlsEh.h"

class TPivotDataSourceEh;
class TPivotFieldEh;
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

// A working table whose record sorting reports progress (OnCallBackProgress, Sender the table), so that a
// long sort inside a build can be followed and cancelled.
class TPivotMemTableEh : public TMemTableEh {
  DECLARE_CLASS(TPivotMemTableEh, TMemTableEh)
 public:
  explicit TPivotMemTableEh(TComponent* AOwner);
  Integer CompareRecordsByOrder(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TMTOrderByList* OrderByList) override;
  // Raises OnCallBackProgress (every comparison counts as a step; the event is raised every few hundred).
  void CallBackProgress();
  TNotifyEvent OnCallBackProgress;

 protected:
  void InternalSortByFields(TMTOrderByList* OrderByList) override;
  // The fields take the storage fields' labels and display properties.
  void CreateFields() override;

 private:
  // Ascending sorts by stored fields compare small per-value ranks instead of the values; False leaves the sort
  // to the table (descending, case-insensitive, calculated or tree orders).
  bool SortByValueRanks(TMTOrderByList* OrderByList);
  void MTCallBackProgress(TObject* Sender);
  Cardinal FSteps = 0;
  // A cancel request raised by a progress report during a sort, raised again once the sort is over.
  std::exception_ptr FSortAbort;
};

// The memory table's ascending order of stored values (Null and Unassigned first, texts by collation) as -1, 0, 1;
// values that do not order raise Message.
Integer PivotCompareStoredValues(const Variant& A, const Variant& B, const char* Message);
// The distinct values (by the platform's same-value test) of one stored field of the records, in no order.
std::vector<Variant> PivotDistinctValues(TRecordsListEh* Records, Integer FieldIndex);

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
  TPivotKeyValueStatesEh* KeyValueStates() const { return FKeyValueStates.get(); }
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
  TPivotMemTableEh* FullBaseTable() const { return FFullBaseTable.get(); }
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

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DefinitionChanged();
  void ResolveFieldNames();
  void CreateSourceTableStruct();
  void FillSourceTable();
  void UpdateKeyValueStates();
  void CreateAndFillBaseTable();
  void CreateBaseTableStruct();
  void FillBaseTable();
  void ApplyFilters();
  void MakeColsRowsTables();
  void MakeResultAggrTable();
  void MakeTransResultAggrTable();
  void FillBaseColsTableDataState();
  // Group lines of the first KeyCount fields of Source (sorted by them) appended to Dest.
  void FillGroupLines(TCustomMemTableEh* Source, TCustomMemTableEh* Dest, Integer KeyCount);
  void EmptyBuildTables();
  void LogTimeMetric(const String& MetricName, Cardinal StartTicks);

 private:
  void MakeAxisAndAggrTables();
  void BaseTableProgress(TObject* Sender);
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
};

// ==== the pivot grid ===================================================================================
