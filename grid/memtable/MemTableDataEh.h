// The in-memory data set's storage: a typed structure, the records with their value versions, the change
// log of cached updates, indexes, and the views that filter and sort the records and compute aggregates
// over them. No record buffers or cursors here: a data set reaches the storage through a records view.
//
// Every change of the records list is reported first to its indexes, then to the storage, which passes it
// on to its notificators (views) in registration order. Each view, index and the storage keep a
// consistency check (CheckConsistency) that raises on the first broken invariant.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "framework/db/DB.h"
#include "framework/db/DBCommon.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Variants.h"
#include "grid/base/CountedListEh.h"
#include "grid/base/MemTreeEh.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/memtable/MemRecValuesEh.h"
#include "grid/memtable/RowPoolEh.h"

class TMemTableDataEh;
class TMTDataStructEh;
class TMTDataFieldEh;

// The storage field a data-set handler builds for Field into Struct, or nullptr to leave the building to the
// structure. The handlers live with the data grid (grid/dbgrid/DataSetHandlersEh.h), which sets this at start-up.
extern TMTDataFieldEh* (*MTDataFieldForFieldProcEh)(TMTDataStructEh* Struct, TField* Field);

// An integer field whose every value a double holds exactly (every integer type but the 64-bit one): the table
// keeps its values as numbers for filters and sorts by number.
inline bool IsExactIntegerFieldTypeEh(TFieldType T) { return IsIntegerFieldType(T) && T != ftLargeint; }

class TMemoryRecordEh;
class TRecordsListEh;
class TRecordsListNotificatorEh;
class TRecordsViewEh;
class TMTIndexEh;

using TRecDataValues = std::vector<Variant>;
using TIntArray = std::vector<Integer>;

enum TRecordEditStateEh { resBrowseEh, resEditEh, resInsertEh, resEditForRefresh };
enum TDataValueVersionEh { dvvOldValueEh, dvvCurValueEh, dvvEditValueEh, dvvValueEh, dvvOldestValue, dvvRefreshValue };
enum TRecordsListNotification {
  rlnRecAddingEh,
  rlnRecAddedEh,
  rlnRecChangingEh,
  rlnRecChangedEh,
  rlnRecDeletingEh,
  rlnRecDeletedEh,
  rlnListChangingEh,
  rlnListChangedEh,
  rlnRecMarkingForDelEh,
  rlnRecMarkedForDelEh
};
using TUpdateStatusSet = TSet<TUpdateStatus, 8>;

using TMemoryRecordEventEh = std::function<void(TMemoryRecordEh* MemRec, TVariantArrayEh& FieldValues)>;
using TRecordsListNotificatorDataEventEh =
    std::function<void(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action)>;
using TRecordsListFetchRecordsEventEh = std::function<Integer(Integer Count)>;
using TRecordsListApplyUpdatesEventEh = std::function<void(TMemTableDataEh* AMemTableData)>;
using TRecordsListRecordMovedEventEh =
    std::function<void(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex)>;
using TCompareRecords = std::function<Integer(TMemoryRecordEh* Rec1, TMemoryRecordEh* Rec2, TObject* ParamSort)>;
using TRecordsViewFilterEventEh = std::function<bool(TMemoryRecordEh* Rec)>;
class TMemRecViewEh;
// The candidates a view filters instead of all stored records: nodes of the view's sorted list
// (SortedListItem); an empty list means all.
using TGetPrefilteredListEventEh = std::function<std::vector<TMemRecViewEh*>()>;
// Turns an order text into the order object that OnCompareRecords receives as ParamSort; raises for a bad text.
using TParseOrderByStrEventEh = std::function<std::unique_ptr<TObject>(const String& OrderByStr)>;

// ==== storage fields ==================================================================================

// The data-type kinds the typed fields publish (each maps to a TFieldType).
enum TStringDataFieldTypesEh { fdtStringEh, fdtFixedCharEh, fdtWideStringEh, fdtGuidEh, fdtFixedWideCharEh, fdtOraIntervalEh };
ENUM_TYPEINFO(TStringDataFieldTypesEh, fdtStringEh, fdtFixedCharEh, fdtWideStringEh, fdtGuidEh, fdtFixedWideCharEh,
              fdtOraIntervalEh)
enum TNumericDataFieldTypesEh {
  fdtSmallintEh, fdtIntegerEh, fdtWordEh, fdtFloatEh, fdtCurrencyEh, fdtBCDEh, fdtAutoIncEh,
  fdtLargeintEh, fdtFMTBcdEh, fdtLongWordEh, fdtShortintEh, fdtByteEh, fdtExtendedEh, fdtSingleEh
};
ENUM_TYPEINFO(TNumericDataFieldTypesEh, fdtSmallintEh, fdtIntegerEh, fdtWordEh, fdtFloatEh, fdtCurrencyEh, fdtBCDEh,
              fdtAutoIncEh, fdtLargeintEh, fdtFMTBcdEh, fdtLongWordEh, fdtShortintEh, fdtByteEh, fdtExtendedEh, fdtSingleEh)
enum TDateTimeDataFieldTypesEh { fdtDateEh, fdtTimeEh, fdtDateTimeEh };
ENUM_TYPEINFO(TDateTimeDataFieldTypesEh, fdtDateEh, fdtTimeEh, fdtDateTimeEh)
enum TInterfaceDataFieldTypesEh { fdtInterfaceEh, fdtIDispatchEh };
ENUM_TYPEINFO(TInterfaceDataFieldTypesEh, fdtInterfaceEh, fdtIDispatchEh)
enum TVariantDataFieldTypesEh { fdtVariant, fdtBytes, fdtVarBytes };
ENUM_TYPEINFO(TVariantDataFieldTypesEh, fdtVariant, fdtBytes, fdtVarBytes)
enum TSQLTimeStampDataFieldTypesEh { fdtTimeStampEh, fdtOraTimeStampEh, fdtTimeStampOffsetEh };
ENUM_TYPEINFO(TSQLTimeStampDataFieldTypesEh, fdtTimeStampEh, fdtOraTimeStampEh, fdtTimeStampOffsetEh)

// Whether a storage file is written in the binary or the text form of component streams.
enum TDfmStreamFormatEh { dfmBinaryEh, dfmTextEh };

class TMTDataFieldEh : public TComponent {
  DECLARE_CLASS(TMTDataFieldEh, TComponent)
 public:
  explicit TMTDataFieldEh(TComponent* AOwner);
  ~TMTDataFieldEh() override;

  TMTDataStructEh* DataStruct() const { return FDataStruct; }
  void SetDataStruct(TMTDataStructEh* Value);
  virtual TFieldType DataType() const { return ftUnknown; }
  // Raises "Can not assign DataType from Field" for a type this class cannot hold.
  virtual void AssignDataType(TFieldType FieldType);
  virtual bool CanDinaSize() const { return false; }
  virtual Integer GetDefaultSize() const { return 0; }
  virtual TAlignment GetDefaultAlignment() const { return taLeftJustify; }
  virtual Integer GetDefaultWidth() const { return 10; }
  // The Variant type values of this field are held in.
  virtual TVarType GetVarDataType() const;
  TVarType VarDataType() const { return FVarDataType; }
  void Assign(TPersistent* Source) override;

  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);
  bool AutoIncrement() const { return FAutoIncrement; }
  void SetAutoIncrement(bool Value);
  bool Calculated() const { return FCalculated; }
  void SetCalculated(bool Value);
  bool Required() const { return FRequired; }
  void SetRequired(bool Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  Integer DisplayWidth() const { return FDisplayWidth >= 1 ? FDisplayWidth : GetDefaultWidth(); }
  void SetDisplayWidth(Integer Value);
  const String& GUID() const { return FGUID; }
  void SetGUID(const String& Value) { FGUID = Value; }
  Int64 FieldId() const { return FFieldId; }
  // Display and edit properties the storage keeps for the data set's fields; each change is a structure change.
#define MT_FIELD_PROP(Name, Type)                        \
  const Type& Name() const { return F##Name; }           \
  void Set##Name(const Type& Value) {                    \
    if (F##Name == Value) return;                        \
    F##Name = Value;                                     \
    Changed();                                           \
  }
  MT_FIELD_PROP(DefaultExpression, String)
  MT_FIELD_PROP(DisplayLabel, String)
  MT_FIELD_PROP(EditMask, String)
  MT_FIELD_PROP(Visible, bool)
  MT_FIELD_PROP(ReadOnly, bool)
  MT_FIELD_PROP(FixedChar, bool)
  MT_FIELD_PROP(Transliterate, bool)
  MT_FIELD_PROP(DisplayFormat, String)
  MT_FIELD_PROP(EditFormat, String)
  MT_FIELD_PROP(Currency, bool)
  MT_FIELD_PROP(MaxValue, Double)
  MT_FIELD_PROP(MinValue, Double)
  MT_FIELD_PROP(Precision, Integer)
  MT_FIELD_PROP(GraphicHeader, bool)
  MT_FIELD_PROP(DisplayValues, String)
#undef MT_FIELD_PROP
  // The stored width (0: the default width applies).
  Integer StoredDisplayWidth() const { return FDisplayWidth; }
  // One value in the stream: binary kinds as length-prefixed bytes, timestamps and FMTBcd as invariant texts,
  // everything else through the filer's Variant codec.
  void WriteDataToWriter(const Variant& Value, TWriter* Writer) const;
  void ReadDataFromReader(Variant& Value, TReader* Reader) const;
  // Properties from a framework field and back.
  virtual void AssignProps(TField* Field);
  virtual void AssignPropsTo(TField* Field) const;
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  Integer Index() const;
  void SetIndex(Integer Value);
  // Internal: the field's component name from its field name, unique within the structure.
  void UpdateComponentName();

 protected:
  void Changed();
  void DataTypeChanged();

 private:
  friend class TMTDataStructEh;
  TAlignment FAlignment = taLeftJustify;
  bool FAutoIncrement = false;
  TMTDataStructEh* FDataStruct = nullptr;
  Integer FDisplayWidth = 0;
  Int64 FFieldId = 0;
  String FFieldName;
  String FGUID;
  bool FRequired = false;
  Integer FSize = 0;
  bool FCalculated = false;
  TVarType FVarDataType = varError;

 protected:
  String FDefaultExpression, FDisplayLabel, FEditMask, FDisplayFormat, FEditFormat, FDisplayValues;
  bool FVisible = true, FReadOnly = false, FFixedChar = false, FTransliterate = false, FCurrency = false;
  bool FGraphicHeader = true;
  Double FMaxValue = 0, FMinValue = 0;
  Integer FPrecision = 0;
};

// Typed descendants: each keeps its own data type among the values it accepts.
class TMTTypedDataFieldEh : public TMTDataFieldEh {
  DECLARE_CLASS(TMTTypedDataFieldEh, TMTDataFieldEh)
 public:
  using TMTDataFieldEh::TMTDataFieldEh;
  TFieldType DataType() const override { return FDataType; }
  void AssignDataType(TFieldType FieldType) override;
  void Assign(TPersistent* Source) override;

 protected:
  virtual bool Accepts(TFieldType T) const = 0;
  void SetTypeInit(TFieldType T) {
    FDataType = T;
    DataTypeChanged();
  }
  TFieldType FDataType = ftUnknown;
};

#define MT_FIELD_CLASS(Cls)                           \
  class Cls : public TMTTypedDataFieldEh {            \
    DECLARE_CLASS(Cls, TMTTypedDataFieldEh)           \
   public:                                            \
    explicit Cls(TComponent* AOwner);                 \
    bool CanDinaSize() const override;                \
    Integer GetDefaultWidth() const override;         \
    TAlignment GetDefaultAlignment() const override;  \
    Integer GetDefaultSize() const override;          \
                                                      \
   protected:                                         \
    bool Accepts(TFieldType T) const override;        \
  };
MT_FIELD_CLASS(TMTStringDataFieldEh)
MT_FIELD_CLASS(TMTNumericDataFieldEh)
MT_FIELD_CLASS(TMTDateTimeDataFieldEh)
MT_FIELD_CLASS(TMTBlobDataFieldEh)
MT_FIELD_CLASS(TMTBooleanDataFieldEh)
MT_FIELD_CLASS(TMTInterfaceDataFieldEh)
MT_FIELD_CLASS(TMTVariantDataFieldEh)
MT_FIELD_CLASS(TMTRefObjectFieldEh)
MT_FIELD_CLASS(TMTSQLTimeStampDataFieldEh)
#undef MT_FIELD_CLASS

// The storage field class for a data type; nullptr for the types no storage field holds.
TClass MTDataFieldClassForType(TFieldType DataType);
// The Variant type of stored values of a data type.
TVarType MTVarDataTypeForFieldType(TFieldType DataType);

// ==== structure ==========================================================================================

class TMTDataStructEh : public TComponent {
  DECLARE_CLASS(TMTDataStructEh, TComponent)
 public:
  explicit TMTDataStructEh(TComponent* AOwner);
  ~TMTDataStructEh() override;

  Integer Count() const { return Integer(FList.size()); }
  TMTDataFieldEh* DataFields(Integer Index) const { return FList.at(size_t(Index)); }
  TMemTableDataEh* MemTableData() const { return FMemTableData; }

  TMTDataFieldEh* CreateField(TClass FieldClass);
  void InsertField(TMTDataFieldEh* Field);
  void RemoveField(TMTDataFieldEh* Field);
  void MoveField(TMTDataFieldEh* Field, Integer NewIndex);
  void Clear();
  TMTDataFieldEh* FindField(const String& FieldName) const;
  TMTDataFieldEh* FindFieldByGIUD(const String& GUID) const;
  Integer FieldIndex(const String& FieldName) const;
  TMTDataFieldEh* FieldByName(const String& FieldName) const;
  TIntArray FieldsIndex(const String& FieldNames) const;
  void CheckFieldName(const String& FieldName) const;
  TMTDataFieldEh* ChangeFieldType(const String& FieldName, TClass FieldClass);
  TMTDataFieldEh* BuildDataFieldForDef(const String& Name, TFieldType DataType, Integer Size, Integer Precision);
  // Builders from the framework's field definitions and fields. The two whole-structure builders destroy the
  // storage's table first (records and fields) and take data and internal-calc fields only.
  TMTDataFieldEh* BuildDataFieldForFieldDef(TFieldDef* AFieldDef);
  TMTDataFieldEh* BuildDataFieldForField(TField* AField);
  TMTDataFieldEh* BuildAndCopyDataFieldForField(TField* AField);
  void BuildStructFromFieldDefs(TFieldDefs* FieldDefs);
  void BuildStructFromFields(TFields* Fields);
  void BuildFieldDefsFromStruct(TFieldDefs* FieldDefs) const;
  // Copies the fields of another structure; with records stored, carries their values by GUID.
  void Assign(TPersistent* Source) override;
  TMTDataStructEh* GetCopy() const;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate(bool AStructChanged);
  void StructChanged();
  bool IsStructChanged() const { return FStructChanged; }
  void ClearStructChanged() { FStructChanged = false; }
  TNotifyEvent OnStructChanged;

 private:
  friend class TMemTableDataEh;
  friend class TMTDataFieldEh;
  std::vector<TMTDataFieldEh*> FList;
  TMemTableDataEh* FMemTableData = nullptr;
  Int64 FNextFieldId = 0;
  bool FStructChanged = false;
  Integer FUpdateCount = 0;
};

// ==== records ============================================================================================

class TUpdateErrorEh : public TPersistent {
 public:
  explicit TUpdateErrorEh(const String& AMessage) : FMessage(AMessage) {}
  const String& Message() const { return FMessage; }

 private:
  String FMessage;
};

class TMemoryRecordEh : public TPersistent {
  DECLARE_CLASS(TMemoryRecordEh, TPersistent)
 public:
  // A table holds one record per row: records come from the row pool.
  KEZ_ROW_POOLED
  TMemoryRecordEh();
  ~TMemoryRecordEh() override;

  void Edit();
  void EditForRefresh();
  void Post();
  // For a never attached record (resInsertEh) Cancel frees it.
  void Cancel();
  void MergeChanges();
  void RevertRecord();
  void RefreshRecord(TMemoryRecordEh* Rec);

  Variant GetDataValue(Integer FieldIndex, TDataValueVersionEh Version) const;
  void SetDataValue(Integer FieldIndex, TDataValueVersionEh Version, const Variant& Value);
  Variant DataValues(const String& FieldNames, TDataValueVersionEh Version) const;
  void SetDataValues(const String& FieldNames, TDataValueVersionEh Version, const Variant& Value);
  Variant DataIndexValues(const TIntArray& FieldIndexes, TDataValueVersionEh Version) const;
  void SetDataIndexValues(const TIntArray& FieldIndexes, TDataValueVersionEh Version, const Variant& Value);
  Variant Value(Integer FieldIndex, TDataValueVersionEh Version) const { return GetDataValue(FieldIndex, Version); }

  Integer Index() const { return FIndex; }
  bool Attached() const { return FIndex != -1; }
  // The structure of the records list it was made for.
  TMTDataStructEh* DataStruct() const;
  Cardinal HashCode() const { return FHashCode; }
  // The values, packed: each read makes a Variant (TRecValuesEh); ToVector() gives them all as Variants.
  const TRecValuesEh& Data() const { return FData; }
  // The values to change: the records list counts a change (its texts kept for filters are then made anew).
  TRecValuesEh& Data();
  const TRecDataValues& OldData() const { return FChanges ? FChanges->FOldData : NoValues(); }
  TRecordsListEh* RecordsList() const { return FRecordsList; }
  TRecordEditStateEh EditState() const { return FEditState; }
  Integer UpdateIndex() const { return FUpdateIndex; }
  void SetUpdateIndex(Integer Value) { FUpdateIndex = Value; }
  TUpdateStatus UpdateStatus() const { return FUpdateStatus; }
  void SetUpdateStatus(TUpdateStatus Value) {
    FUpdateStatus = Value;
    Changed();
  }
  TUpdateErrorEh* UpdateError() const { return FChanges ? FChanges->FUpdateError.get() : nullptr; }
  void SetUpdateError(TUpdateErrorEh* Value);

 private:
  friend class TRecordsListEh;
  friend class TMemTableDataEh;
  friend class TMTDataStructEh;
  void CheckFieldIndex(Integer FieldIndex) const;
  void Changed();
  // What a record holds only while it is edited or carries a cached change: a browsed record (nearly every one
  // of a large table) has none, and its header stays small.
  struct TChangesEh {
    TRecDataValues FOldData;        // values before the first cached change; empty when none
    TRecDataValues FTmpOldRecValue;  // values before the current edit
    std::unique_ptr<TUpdateErrorEh> FUpdateError;
  };
  static const TRecDataValues& NoValues();
  const TRecDataValues& OldValues() const { return OldData(); }
  TRecDataValues& OldValuesToSet() { return Changes().FOldData; }
  const TRecDataValues& PreEditValues() const { return FChanges ? FChanges->FTmpOldRecValue : NoValues(); }
  TRecDataValues& PreEditValuesToSet() { return Changes().FTmpOldRecValue; }
  TChangesEh& Changes() {
    if (!FChanges) FChanges = std::make_unique<TChangesEh>();
    return *FChanges;
  }
  void ClearOldValues();
  void ClearPreEditValues();
  void ClearUpdateError();
  // Frees the block of changes once it holds nothing.
  void DropEmptyChanges();
  TRecValuesEh FData;
  TRecordsListEh* FRecordsList = nullptr;
  Cardinal FHashCode = 0;
  Integer FIndex = -1;
  Integer FUpdateIndex = -1;
  TRecordEditStateEh FEditState : 8 = resInsertEh;
  TUpdateStatus FUpdateStatus : 8 = usUnmodified;
  bool FEditChanged : 1 = false;
  bool FEditing : 1 = false;  // the pre-edit copy is held
  std::unique_ptr<TChangesEh> FChanges;
};

// Stores Value converted into the field's value type (Null stays Null).
Variant MTConvertValueForField(TMTDataFieldEh* Field, const Variant& Value);

struct TRecordsRangeEh {
  Integer LowIndex;
  Integer HighIndex;
};

// ==== notificators =========================================================================================

class TRecordsListNotificatorEh : public TComponent {
  DECLARE_CLASS(TRecordsListNotificatorEh, TComponent)
 public:
  explicit TRecordsListNotificatorEh(TComponent* AOwner);
  ~TRecordsListNotificatorEh() override;

  TComponent* DataObject() const { return FDataObject; }
  void SetDataObject(TComponent* Value);
  TMemTableDataEh* MemTableData() const;

  virtual Integer NotifyFetchRecords(Integer Count) { return OnFetchRecords ? OnFetchRecords(Count) : 0; }
  virtual void AfterDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action) {
    if (OnAfterDataEvent) OnAfterDataEvent(MemRec, Index, Action);
  }
  virtual void DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action);
  virtual void RecordAdded(TMemoryRecordEh*, Integer) {}
  virtual void RecordChanged(TMemoryRecordEh*, Integer) {}
  virtual void RecordDeleted(TMemoryRecordEh*, Integer) {}
  virtual void ListChanged() {}
  virtual void RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) {
    if (OnRecordMoved) OnRecordMoved(Item, OldIndex, NewIndex);
  }
  virtual void DataStructChanged(TMemTableDataEh* AMemTableData) {
    if (OnStructChanged) OnStructChanged(AMemTableData);
  }
  void DoApplyUpdates(TMemTableDataEh* AMemTableData) {
    if (OnApplyUpdates) OnApplyUpdates(AMemTableData);
  }

  TRecordsListNotificatorDataEventEh OnAfterDataEvent;
  TRecordsListApplyUpdatesEventEh OnApplyUpdates;
  TRecordsListNotificatorDataEventEh OnDataEvent;
  TRecordsListFetchRecordsEventEh OnFetchRecords;
  TRecordsListRecordMovedEventEh OnRecordMoved;
  TRecordsListApplyUpdatesEventEh OnStructChanged;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* FDataObject = nullptr;
};

// ==== indexes =============================================================================================

struct TIndexItemEh {
  Variant Value;
  Integer RecIndex;
};

class TMTIndexEh {
 public:
  explicit TMTIndexEh(TRecordsListEh* ARecordsList) : FRecordsList(ARecordsList) {}

  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const String& Fields() const { return FFields; }
  void SetFields(const String& Value);
  bool Primary() const { return FPrimary; }
  void SetPrimary(bool Value);
  bool Unical() const { return FUnical; }
  void SetUnical(bool Value);
  Integer Count() const { return Integer(FRecList.size()); }
  const TIndexItemEh& Items(Integer Index) const { return FRecList.at(size_t(Index)); }
  const Variant& KeyValue(Integer Index) const { return Items(Index).Value; }
  TRecordsListEh* RecordsList() const { return FRecordsList; }

  bool FindKeyValueIndex(const Variant& Value, Integer& Index) const;
  bool FindRecordIndexByKey(const Variant& Value, Integer& Index) const;
  void FillMatchedKeyList(const Variant& Value, std::vector<Integer>& List) const;
  void FillMatchedRecsList(const Variant& Value, std::vector<TMemoryRecordEh*>& List) const;
  void ClearIndex() {
    FRecList.clear();
    FEntryOfRec.clear();
  }
  void RebuildIndex();
  void CheckUnical() const;
  void RecordsListEvent(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action);
  void IndexRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex);
  // Sorted keys, one entry per stored record with its own position, uniqueness as set.
  void CheckConsistency() const;

 private:
  bool Working() const { return FActive && !FFields.isEmpty(); }
  Variant KeyOf(TMemoryRecordEh* Rec, TDataValueVersionEh V = dvvValueEh) const;
  // The entry of the record among the entries with its key; -1 when none.
  Integer EntryOfRecord(const Variant& Key, Integer RecIndex) const;
  bool InStepForMove(Integer OldIndex, Integer NewIndex) const;
  [[noreturn]] void RaiseViolation(const Variant& Key) const;
  bool FActive = false;
  String FFields;
  Variant FOldValue;
  bool FPrimary = false;
  using TEntries = TCountedListEh<TIndexItemEh>;
  TEntries::Handle InsertEntry(const Variant& Key, Integer RecIndex);
  // Entries in key order, equal keys in storage order; FEntryOfRec finds a record's entry by its position
  // (nullptr while it is marked for deletion).
  TEntries FRecList;
  std::vector<TEntries::Handle> FEntryOfRec;
  TRecordsListEh* FRecordsList;
  bool FUnical = false;
};

class TMTIndexesEh {
 public:
  explicit TMTIndexesEh(TRecordsListEh* ARecList) : FRecList(ARecList) {}
  TMTIndexEh* Add();
  void Delete(Integer Index);
  void Clear() { FItems.clear(); }
  Integer Count() const { return Integer(FItems.size()); }
  TMTIndexEh* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
  TMTIndexEh* GetIndexForFields(const String& Fields) const;
  void UpdateIndexes();
  void RecordsListEvent(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action);
  void IndexesRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex);

 private:
  TRecordsListEh* FRecList;
  std::vector<std::unique_ptr<TMTIndexEh>> FItems;
};

// ==== records list =========================================================================================

// The texts of one field of all stored records, in storage order, in one run of characters (folded one
// character at a time where CaseInsensitive, as case-insensitive comparisons fold them); Null is an empty
// text. A LIKE filter over the field reads them, and the records' update statuses kept beside them, instead
// of the records. Direct is 0 for a record whose value must be tested on the record itself: not a text (nor
// Null), or a folded text with surrogate pairs.
struct TFieldTextsEh {
  Integer FieldIndex = -1;
  bool CaseInsensitive = false;
  std::uint64_t Stamp = 0;
  std::vector<char16_t> Chars;
  std::vector<std::uint32_t> Starts;  // record I's text is Chars[Starts[I], Starts[I + 1])
  std::vector<std::uint8_t> Direct;
  std::vector<std::uint8_t> Status;  // the records' update statuses
  // Folds one UTF-16 unit as the case-insensitive comparisons do (surrogates stay as they are), from a table of
  // every unit made when the program starts.
  static char16_t Fold(char16_t C);
  // Folds a run of units in place, as Fold each.
  static void FoldRun(char16_t* S, size_t Count);
  // The fold of one unit worked out by itself: what the table holds, and what the verification switch checks
  // every unit the table folds against.
  static char16_t PlainFold(char16_t C);
  // The records list's shape and the count of its logged edits that these texts show (see FieldTexts).
  std::uint64_t Shape = 0;
  size_t Applied = 0;
};

// The numbers and dates of one field of all stored records, in storage order, for filters that compare
// them with constants. Kind: knNull (Null or unassigned), knNumber (an integer of at most 32 bits or a
// floating-point value, not NaN), knDate, or knOther for a value to be tested on the record itself.
struct TFieldNumbersEh {
  enum : std::uint8_t { knNull, knNumber, knDate, knOther };
  Integer FieldIndex = -1;
  std::uint64_t Stamp = 0;
  std::uint64_t Shape = 0;
  size_t Applied = 0;
  std::vector<double> Values;
  std::vector<std::uint8_t> Kind;
  std::vector<std::uint8_t> Status;  // the records' update statuses
  void Set(size_t I, const TMemoryRecordEh* R);
};

class TRecordsListEh : public TComponent {
  DECLARE_CLASS(TRecordsListEh, TComponent)
 public:
  // AOwner must be the storage (or nil): any other owner raises with its class name.
  explicit TRecordsListEh(TComponent* AOwner);
  ~TRecordsListEh() override;

  TMemoryRecordEh* NewRecord();
  Integer AddRecord(TMemoryRecordEh* Rec);
  void InsertRecord(Integer Index, TMemoryRecordEh* Rec);
  Integer FetchRecord(TMemoryRecordEh* Rec);
  void DeleteRecord(Integer Index);
  void DeleteRecords(const std::vector<TRecordsRangeEh>& RecordsRanges);
  void PersistDeleteRecord(Integer Index);
  void PersistRemoveRecord(Integer Index);
  TMemoryRecordEh* Rec(Integer Index) const { return FRecList.at(size_t(Index)); }
  Integer IndexOf(TMemoryRecordEh* Item) const;
  Integer Count() const { return Integer(FRecList.size()); }
  Integer RecValCount() const;
  Variant Value(Integer RecNo, Integer ValNo) const { return Rec(RecNo)->FData.at(size_t(ValNo)); }
  void SetValue(Integer RecNo, Integer ValNo, const Variant& Value);
  void Move(Integer CurIndex, Integer NewIndex);
  // Sorts the whole list through QuickSort, then renumbers and reports rlnListChangedEh; a sort stopped by an
  // exception still leaves every record in the list, renumbered and reported.
  void SortData(const TCompareRecords& Compare, TObject* ParamSort);
  // Orders the records between the positions L and R (Compare < 0 first). Record positions (Index) keep their
  // values from before the sort until SortData renumbers, so a compare may use them to break ties.
  virtual void QuickSort(Integer L, Integer R, const TCompareRecords& Compare, TObject* ParamSort);
  void RevertRecord(Integer Index);
  bool HasCachedChanges() const { return !FDeltaList.empty(); }
  void CancelUpdates();
  void MergeChangeLog();
  void CleanupChangedRecs();
  void Clear();
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  virtual void Notify(TMemoryRecordEh* Rec, Integer Index, TRecordsListNotification Action);
  // Counts every change of the stored records: their values, their number, their order.
  std::uint64_t ChangeStamp() const { return FChangeStamp; }
  // Counts the changes of the records' number and order and any change not known to touch one record only
  // (appends at the end aside); between two changes of it, EditedCount() grows by one for each change of one
  // record's values or update status, and EditedRecord(K) is the record of the K-th (a record may come more
  // than once).
  std::uint64_t ShapeStamp() const { return FShapeStamp; }
  size_t EditedCount() const { return FEdited.size(); }
  TMemoryRecordEh* EditedRecord(size_t K) const { return FEdited[K]; }
  void Changed() {
    ++FChangeStamp;
    ++FShapeStamp;
    FEdited.clear();
  }
  // A change of one record's values or update status only: the kept texts and numbers of the fields are
  // brought up to date for that record alone.
  void RecordChanged(TMemoryRecordEh* Rec);
  // The texts of a field for the records as they stand, made again after any change; nullptr when they do
  // not fit in one run.
  const TFieldTextsEh* FieldTexts(Integer FieldIndex, bool CaseInsensitive);
  // The numbers of a field for the records as they stand, likewise.
  const TFieldNumbersEh* FieldNumbers(Integer FieldIndex);

  bool CachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool Value) { FCachedUpdates = Value; }
  const std::vector<TMemoryRecordEh*>& DeltaList() const { return FDeltaList; }
  TMTIndexesEh* Indexes() { return &FIndexes; }
  TMemTableDataEh* MemTableData() const { return FMemTableData; }
  TMTDataStructEh* DataStruct() const;
  // The records as the stream's "Data" property: a list of records, each a list of one value per field.
  void DefineProperties(TFiler* Filer) override;
  void WriteData(TWriter* Writer);
  void ReadData(TReader* Reader);
  // Positions, delta-list links and update statuses agree; every index passes its own check.
  void CheckConsistency() const;

 protected:
  // For a descendant's sort: swaps two entries of the list without renumbering and without events.
  void ExchangeRecords(Integer Index1, Integer Index2) {
    Changed();
    std::swap(FRecList.at(size_t(Index1)), FRecList.at(size_t(Index2)));
  }

 private:
  friend class TMemoryRecordEh;
  friend class TMemTableDataEh;
  Integer AttachRecord(Integer Index, TMemoryRecordEh* Rec, bool Fetching);
  void Renumber(Integer From);
  void ApplyAtOnce(TMemoryRecordEh* Rec, TUpdateStatus Kind);
  bool HasApplyHandler() const;
  void PackRecList();
  bool FCachedUpdates = false;
  std::vector<TMemoryRecordEh*> FDeletedList;
  std::vector<TMemoryRecordEh*> FDeltaList;
  TMTIndexesEh FIndexes{this};
  TMemTableDataEh* FMemTableData = nullptr;
  Cardinal FNewHashCode = 1;
  std::vector<TMemoryRecordEh*> FRecList;
  Integer FUpdateCount = 0;
  std::uint64_t FChangeStamp = 1;
  std::vector<std::unique_ptr<TFieldTextsEh>> FFieldTexts;
  std::vector<std::unique_ptr<TFieldNumbersEh>> FFieldNumbers;
  // Counts the changes of the records' number and order (and any change not known to touch one record only);
  // the records whose values changed since, in turn (a record may come more than once).
  std::uint64_t FShapeStamp = 1;
  std::vector<TMemoryRecordEh*> FEdited;
  bool EditedPositions(size_t From, std::vector<size_t>& Positions) const;
  void FillText(TFieldTextsEh* T, size_t I, bool Appending);
  // At the first record: empty columns of the fields' numbers and dates and of their texts.
  void StartFieldColumns();
  // Record I, just appended, added to every kept column that holds all records before it.
  void AppendToFieldColumns(size_t I);
  void AppendText(TFieldTextsEh* T, size_t I);
  void VerifyTexts(const TFieldTextsEh* T, const char* Path);
};

inline void TRecordsListEh::RecordChanged(TMemoryRecordEh* Rec) {
  // A record being filled before it is put in the list changes nothing kept of the list's records.
  if (Rec->FIndex < 0) {
    ++FChangeStamp;
    return;
  }
  if (FEdited.size() >= 4096) return Changed();
  ++FChangeStamp;
  FEdited.push_back(Rec);
}

inline void TMemoryRecordEh::Changed() {
  if (FRecordsList) FRecordsList->RecordChanged(this);
}
inline TRecValuesEh& TMemoryRecordEh::Data() {
  Changed();
  return FData;
}

// ==== the storage ============================================================================================

class TAutoIncrementEh : public TPersistent {
 public:
  Integer InitValue() const { return FInitValue; }
  void SetInitValue(Integer Value);
  Integer Step() const { return FStep; }
  void SetStep(Integer Value) { FStep = Value; }
  Integer CurValue() const { return FCurValue; }
  void SetCurValue(Integer Value) { FCurValue = Value; }
  void Reset() { FCurValue = FInitValue; }
  Integer Promote();
  void Assign(TPersistent* Source) override;

 private:
  Integer FStep = -1;
  Integer FInitValue = -1;
  Integer FCurValue = -1;
};

class TMemTableDataEh : public TComponent {
  DECLARE_CLASS(TMemTableDataEh, TComponent)
 public:
  explicit TMemTableDataEh(TComponent* AOwner);
  ~TMemTableDataEh() override;

  virtual TRecordsListEh* CreateRecordsList();
  virtual TAutoIncrementEh* AutoIncrement() { return FAutoIncrement.get(); }
  virtual TMTDataStructEh* DataStruct() const { return FDataStruct; }
  TRecordsListEh* RecordsList() const { return FRecordsList; }
  bool IsEmpty() const { return DataStruct()->Count() == 0; }
  // Whether the records list keeps the texts and numbers of the fields from the first record on, each
  // record's as it is appended, so that the first filter finds them made (on unless switched off).
  bool KeepsFieldColumns() const { return FKeepFieldColumns; }
  void SetKeepsFieldColumns(bool Value) { FKeepFieldColumns = Value; }

  void AddNotificator(TRecordsListNotificatorEh* Notificator);
  void RemoveNotificator(TRecordsListNotificatorEh* Notificator);
  const std::vector<TRecordsListNotificatorEh*>& Notificators() const { return FNotificators; }
  virtual void NotifyApplyUpdates(TMemTableDataEh* Shadow);
  virtual void FieldNameChanging(TMTDataFieldEh*) {}
  virtual void NotifyRecordsListEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action);
  virtual void NotifyRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex);
  virtual void AssignAutoIncValues(TMemoryRecordEh* Rec);
  virtual void NotifyStructChanged();
  TMTDataStructEh* BeginRestruct();
  void CancelRestruct();
  void CommitRestruct();
  Integer FetchRecords(Integer Count);
  void DestroyTable();
  void ResetRecords();
  bool RestructMode() const { return FRestructMode; }
  const TIntArray& IncFieldIndexes() const { return FIncFieldIndexes; }

  bool StoreStructInStream = false;
  bool StoreRecordsInStream = false;
  const TMemoryRecordEventEh& OnFieldCalculation() const { return FOnFieldCalculation; }
  // Replacing the handler recalculates the calculated fields of every stored record.
  void SetOnFieldCalculation(const TMemoryRecordEventEh& Value);
  void CalcRecordFields(TMemoryRecordEh* Rec);

  // The storage in the component stream: its structure when StoreStructInStream, its records when
  // StoreRecordsInStream. Files set both. A load reads into a fresh storage and takes its content only when the
  // whole stream was read; on an error this storage keeps what it held.
  void SaveToStream(TStream* Stream, TDfmStreamFormatEh Format = dfmBinaryEh);
  void LoadFromStream(TStream* Stream);
  // Read as a child component of its table's stream; like a file, taken over only when read whole.
  void ReadState(TReader* Reader) override;
  void SaveToFile(const String& FileName, TDfmStreamFormatEh Format = dfmBinaryEh);
  void LoadFromFile(const String& FileName);
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void DefineProperties(TFiler* Filer) override;

 protected:
  // Takes structure, records and counters of a storage read whole.
  void TakeOver(TMemTableDataEh& Fresh);
  // A descendant's constructor puts its own records list in place: the base constructor cannot reach the
  // descendant's factory.
  void ReplaceRecordsList();
  std::unique_ptr<TAutoIncrementEh> FAutoIncrement;
  TMTDataStructEh* FDataStruct = nullptr;
  TIntArray FIncFieldIndexes;
  TMTDataStructEh* FNewDataStruct = nullptr;
  std::vector<TRecordsListNotificatorEh*> FNotificators;
  TRecordsListEh* FRecordsList = nullptr;
  bool FRestructMode = false;
  bool FKeepFieldColumns = true;
  TMemoryRecordEventEh FOnFieldCalculation;
  void InitLists();
};

// A throw-away storage over the master's structure: one record change at a time is applied through it.
class TMemTableDataShadowEh : public TMemTableDataEh {
  DECLARE_CLASS(TMemTableDataShadowEh, TMemTableDataEh)
 public:
  explicit TMemTableDataShadowEh(TMemTableDataEh* AMasterTable);
  TMTDataStructEh* DataStruct() const override { return FMasterTable->DataStruct(); }
  void AssignAutoIncValues(TMemoryRecordEh*) override {}
  TMemTableDataEh* MasterTable() const { return FMasterTable; }

 private:
  TMemTableDataEh* FMasterTable;
};

// ==== expressions ===========================================================================================

enum TDataSetExprParserTypeEh { dsptFilterEh, dsptAggregateEh };

// A filter or aggregate text compiled once with the framework's parser against the storage's fields, then
// evaluated against one record (filter) or over the rows of a view (aggregate).
class TDataSetExprParserEh {
 public:
  TDataSetExprParserEh(TMTDataStructEh* AStruct, TDataSetExprParserTypeEh AType,
                       TFilterOptions AFilterOptions = TFilterOptions());
  void ParseExpression(const String& Expr);
  bool HasData() const { return FEvaluator && FEvaluator->HasData(); }
  bool IsCurRecordInFilter(const TMemoryRecordEh* Rec) const;
  // Whether the filter is only literal text tests, matched directly.
  bool HasTextTerms() const { return !FTextTerms.empty(); }
  // Those tests on a record whose tested values are texts or Null: 1 passes, 0 fails; -1 for any other
  // value (the record is then to be filtered the ordinary way).
  int MatchTextTerms(const TMemoryRecordEh* Rec) const;
  const std::vector<TStoredFilterTerm>& TextTerms() const { return FTextTerms; }
  // A filter of numeric, date and LIKE tests joined by AND, OR and NOT (and not only LIKE tests joined by AND):
  // the tests and their tree, run on the stored values directly (empty when the filter is anything else).
  bool HasTermTree() const { return !FTreeNodes.empty(); }
  const std::vector<TStoredFilterTerm>& TreeTerms() const { return FTreeTerms; }
  const std::vector<TStoredFilterNode>& TreeNodes() const { return FTreeNodes; }
  // The expression evaluated on the record, the general way (what the text tests stand in for).
  bool EvaluatesTrue(const TMemoryRecordEh* Rec) const;
  Variant CalcAggregateValue(TRecordsViewEh* RecordsView) const;

 private:
  void VerifyTextTerms(const char* Path, const TMemoryRecordEh* Rec, bool Match) const;
  TMTDataStructEh* FStruct;
  TDataSetExprParserTypeEh FType;
  TFilterOptions FFilterOptions;
  std::unique_ptr<TExprEvaluator> FEvaluator;
  // A filter that is only LIKE tests of fields against texts, joined by AND: the tests, made once, that
  // the records are matched with directly (empty when the filter is anything else).
  std::vector<TStoredFilterTerm> FTextTerms;
  std::vector<TStoredFilterTerm> FTreeTerms;
  std::vector<TStoredFilterNode> FTreeNodes;
};

// ==== records view ===========================================================================================

// A row of a view: a node of the flat lists and, in tree mode, of the records tree.
class TMemRecViewEh : public TBaseTreeNodeEh {
  DECLARE_CLASS(TMemRecViewEh, TBaseTreeNodeEh)
 public:
  // A view holds one node per record: nodes come from the row pool.
  KEZ_ROW_POOLED
  TMemRecViewEh() = default;
  explicit TMemRecViewEh(TMemoryRecordEh* ARec) : Rec(ARec) {}
  // The node's place in each of its view's two row lists (the one shown and the one kept of all records),
  // valid while ViewListTurn is that list's turn of rows (a refilter starts a new turn and so hides all rows
  // at once; when the turns come round, the view clears the places of that list); nullptr while the record is
  // not in the list. The turns and InSortedListIndex come first, so that they fill the word the base node's
  // flags begin: a node takes 104 bytes, one 112-byte block of the allocator (a million rows hold a million).
  std::uint8_t ViewListTurn[2] = {0, 0};
  Integer InSortedListIndex = -1;
  TMemoryRecordEh* Rec = nullptr;
  TCountedListEh<TMemRecViewEh*>::Handle ViewListNode[2] = {nullptr, nullptr};
  // The values of the row's calculated and lookup fields kept while it is browsed (empty when none are).
  const TRecDataValues& LookupBuffer() const;
  // The same, to fill: made on first use.
  TRecDataValues& LookupBufferToSet();
  // The lookup buffer holds only the kept values of cached calculated fields: the others are computed again.
  bool LookupBufferPartial() const { return FLookup && FLookup->Partial; }
  void SetLookupBufferPartial(bool Value) {
    if (Value || FLookup) Lookup().Partial = Value;
  }
  // Empties the buffer; a partial one stays partial.
  void ClearLookupValues();
  // Frees the buffer: the node holds no value and is not partial.
  void ClearLookupBuffer() { FLookup.reset(); }
  // False for a node that has held no lookup buffer since it was made or last freed (nearly every node).
  bool HasLookupBuffer() const { return FLookup != nullptr; }
  TMemRecViewEh* NodeParent() const { return static_cast<TMemRecViewEh*>(Parent()); }
  TMemRecViewEh* Child(Integer I) const { return static_cast<TMemRecViewEh*>(Items(I)); }
  // Sorts this node's children (one level) by an order text, through the view's OnParseOrderByStr and
  // OnCompareTreeNode; nothing without them.
  void SortByFields(const String& SortByStr);

 private:
  // Only rows shown with calculated or lookup fields have one: a row of a large table is a node and no more.
  struct TLookupEh {
    TRecDataValues Buffer;
    bool Partial = false;
  };
  TLookupEh& Lookup() {
    if (!FLookup) FLookup = std::make_unique<TLookupEh>();
    return *FLookup;
  }
  std::unique_ptr<TLookupEh> FLookup;
};

// The records of a view arranged as a tree by key and parent-reference fields; siblings in storage order.
class TMemoryTreeListEh : public TTreeListEh {
  DECLARE_CLASS(TMemoryTreeListEh, TTreeListEh)
 public:
  explicit TMemoryTreeListEh(TRecordsViewEh* AView);
  ~TMemoryTreeListEh() override;

  TMemRecViewEh* MemRoot() const { return static_cast<TMemRecViewEh*>(Root()); }
  TMemRecViewEh* AddChildAtKey(TMemoryRecordEh* MemRecord);
  TMemRecViewEh* GetNode(TMemoryRecordEh* MemRecord) const;
  // The parent node for a reference value (the root when no record carries it); Self is never its own parent.
  TMemRecViewEh* ParentNodeForRef(const Variant& Ref, TMemRecViewEh* Self) const;
  void UpdateParent(TMemRecViewEh* Node);
  bool CheckReferenceLoop(TMemoryRecordEh* MemRecord) const;
  void DeleteRecordNode(TMemoryRecordEh* MemRecord);
  void RecordMoved(TMemoryRecordEh* Item);
  void UpdateNodeState(TMemRecViewEh* Node, bool IsUpdateParent);
  void UpdateNodesState(TMemRecViewEh* Parent);
  void ClearTree();
  void Rebuild();
  void BuildVisibleItems();
  void VisibleItemsBecomeObsolete() { FVisibleItemsObsolete = true; }

  Integer VisibleExpandedCount();
  TMemRecViewEh* VisibleExpandedItem(Integer Index);
  Integer AccountableCount();
  TMemRecViewEh* AccountableItem(Integer Index);
  Integer FlatListCount();
  TMemRecViewEh* FlatListItem(Integer Index);

  // Siblings follow the view's order (storage order while it has none): nodes are placed by it, and a change
  // of the text sorts every level again.
  const String& SortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& Value);
  void Resort();
  void SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse) override;
  Integer CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort) override;
  TRecordsViewEh* RecordsView() const { return FView; }
  void MarkForeignOrder() { FForeignOrder = true; }

  bool DefaultNodeExpanded = true;
  // Given to every new node as its has-children flag (a tree that loads children on demand shows them as
  // expandable); linking children sets it as usual.
  bool DefaultNodeHasChildren = false;
  bool FullBuildCheck = false;
  // Off: a node that passes the filter shows all its descendants when none of them passes it themselves.
  bool FilterNodeIfParentVisible = true;
  // Makes visible every descendant of each visible child of Node (the root for nullptr) that has no visible
  // children; visible children with visible children are walked the same way.
  void ShowChildrenOfVisibleNodes(TMemRecViewEh* Node);
  // Parent links follow the keys, siblings storage order, visibility the filter, and the flat lists walks.
  void CheckConsistency();

 private:
  Variant KeyOf(TMemoryRecordEh* R) const;
  Variant RefOf(TMemoryRecordEh* R) const;
  TMemRecViewEh* PlaceNode(TMemRecViewEh* Parent, TMemoryRecordEh* R);
  // Nodes by the text of their key and of their parent reference: a parent or the orphans of a new node are
  // found without walking the tree. Used while key and reference fields hold values of the same types (then
  // equal values have equal texts); candidates are still compared as values.
  bool UseTextMaps() const;
  static String KeyText(const Variant& V);
  void MapNode(TMemRecViewEh* Node);
  void UnmapNode(TMemRecViewEh* Node);
  std::unordered_multimap<String, TMemRecViewEh*> FNodesOfKey, FNodesOfRef;
  std::unordered_map<TMemRecViewEh*, std::pair<String, String>> FTextsOfNode;
  TIntArray FMappedKeyFields, FMappedRefFields;  // the fields the maps were filled for (since the last clear)
  bool FTextMapsComplete = true;  // false once a node went unmapped because indexes served instead
  bool KeyIndexesServe() const;
  void PlaceAmongSiblings(TMemRecViewEh* Node, TMemRecViewEh* Parent);
  void CollectSubtree(TMemRecViewEh* Node, std::vector<TMemoryRecordEh*>& Recs);
  TRecordsViewEh* FView;
  std::unordered_map<TMemoryRecordEh*, TMemRecViewEh*> FNodeOfRec;
  std::vector<TMemRecViewEh*> FInsertedNodeStack;
  std::vector<TMemRecViewEh*> FVisibleExpandedItems, FVisibleItems, FFlatListItems;
  bool FVisibleItemsObsolete = true;
  String FSortOrder;
  // Set by a one-off sort with another comparer: siblings need not follow the view's order until a resort.
  bool FForeignOrder = false;
};

class TRecordsViewEh;
class TMTAggregateEh {
 public:
  explicit TMTAggregateEh(TRecordsViewEh* AView) : FView(AView) {}
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value);
  const Variant& Value() const { return FValue; }
  bool InUse() const { return FInUse; }
  void Reset();
  // The value over the view's records; an expression those records make fail (a division by a zero sum) throws.
  void Evaluate();
  // Evaluate after a change of the records: such a failure leaves the value empty and the change standing.
  void Recalc();

 private:
  TRecordsViewEh* FView;
  bool FActive = false;
  std::unique_ptr<TDataSetExprParserEh> FAggrExpr;
  String FExpression;
  bool FInUse = false;
  Variant FValue = Null();
};

class TMTAggregatesEh {
 public:
  explicit TMTAggregatesEh(TRecordsViewEh* AOwner) : FOwner(AOwner) {}
  TMTAggregateEh* Add();
  Integer Count() const { return Integer(FItems.size()); }
  TMTAggregateEh* Items(Integer Index) const { return FItems.at(size_t(Index)).get(); }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  void Recalc();
  TRecordsViewEh* Owner() const { return FOwner; }

 private:
  TRecordsViewEh* FOwner;
  bool FActive = false;
  std::vector<std::unique_ptr<TMTAggregateEh>> FItems;
};

class TRecordsViewEh : public TRecordsListNotificatorEh {
  DECLARE_CLASS(TRecordsViewEh, TRecordsListNotificatorEh)
 public:
  explicit TRecordsViewEh(TComponent* AOwner);
  ~TRecordsViewEh() override;

  TMemTableDataEh* ViewMemTableData() const { return MemTableData(); }
  void SetMemTableData(TMemTableDataEh* Value) { SetDataObject(Value); }
  Integer Count() const;
  Integer AccountableItemsCount() const;
  TMemoryRecordEh* Rec(Integer Index) const;
  TMemoryRecordEh* AccountableRecord(Integer Index) const;
  TMemRecViewEh* RecordView(Integer Index) const;
  bool ViewAsTreeList() const { return FViewAsTreeList; }
  void SetViewAsTreeList(bool Value);
  const String& TreeViewKeyFieldName() const { return FTreeViewKeyFieldName; }
  void SetTreeViewKeyFieldName(const String& Value);
  const String& TreeViewRefParentFieldName() const { return FTreeViewRefParentFieldName; }
  void SetTreeViewRefParentFieldName(const String& Value);
  const TIntArray& TreeViewKeyFields() const { return FTreeViewKeyFields; }
  const TIntArray& TreeViewRefParentFields() const { return FTreeViewRefParentFields; }
  TMemoryTreeListEh* MemoryTreeList() const { return FMemoryTreeList.get(); }
  void UpdateFields();
  void DataStructChanged(TMemTableDataEh* AMemTableData) override;
  Integer IndexOfRec(TMemoryRecordEh* Rec) const;
  Integer SortedListItemCount() const { return Integer(FSortedViewList.size()); }
  Variant Value(Integer RecNo, Integer ValNo) const { return Rec(RecNo)->Data().at(size_t(ValNo)); }
  void SetValue(Integer RecNo, Integer ValNo, const Variant& Value);

  TMemoryRecordEh* NewRecord();
  Integer AddRecord(TMemoryRecordEh* Rec);
  void InsertRecord(Integer Index, TMemoryRecordEh* Rec);
  void DeleteRecord(Integer Index);
  void RevertRecord(Integer Index);
  void MergeChangeLog();
  void CancelUpdates();
  void LockCachedUpdates();
  void UnlockCachedUpdates();
  bool CachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool Value);
  void InstantDisableFilter() { ++FDisableFilterCount; }
  void InstantEnableFilter() { --FDisableFilterCount; }

  virtual bool IsRecordInFilter(TMemoryRecordEh* Rec);
  void RefreshFilteredRecsList(bool NotifyListChanged);
  void SortData();
  // Sorts the rows (and, in tree mode, every level of the tree) by the current order.
  void SortOrderChanged();
  void UpdateSortedListIndexes();
  // The node's lookup buffer is made: it is freed again at the next filter. Whoever makes one tells the view.
  void NoteLookupBuffer(TMemRecViewEh* N) { FNodesWithBuffers.insert(N); }
  Variant CalcAggrFieldFunc(const String& FieldName, const String& AggrFuncName) const;

  const String& SortOrder() const { return FSortOrder; }
  // Sorts by "Field [DESC], ..." over the storage's fields; the comparison is the view's own unless
  // OnCompareRecords is set.
  void SetSortOrder(const String& Value);
  // Parses the same text again (the fields or options behind it changed) and sorts.
  void RefreshSortOrder();
  // Texts in the sort order compare without regard to case.
  bool SortOrderCaseInsensitive() const { return FSortOrderCaseInsensitive; }
  void SetSortOrderCaseInsensitive(bool Value);
  // The node of the stored record at a storage position.
  TMemRecViewEh* SortedListItem(Integer Index) const { return FSortedViewList.at(size_t(Index)); }
  TUpdateStatusSet StatusFilter() const { return FStatusFilter; }
  void SetStatusFilter(TUpdateStatusSet Value);
  // A filter text over the storage's fields (the framework's filter syntax).
  void SetFilterText(const String& Text, TFilterOptions Options = TFilterOptions());
  bool FilterAborted = false;
  bool CatchChanged = false;
  TMTAggregatesEh* Aggregates() { return &FAggregates; }

  void DataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action) override;
  void RecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex) override;
  void ViewDataEvent(TMemoryRecordEh* MemRec, Integer Index, TRecordsListNotification Action);
  void ViewRecordMoved(TMemoryRecordEh* Item, Integer OldIndex, Integer NewIndex);

  // The order text's parser and the comparers: OnCompareRecords gets the parsed object as ParamSort. Without a
  // parser the view parses "Field [DESC], ..." over the storage's fields itself.
  TParseOrderByStrEventEh OnParseOrderByStr;
  TCompareRecords OnCompareRecords;
  // Puts the shown rows, given by their storage positions in ascending order, into the order OnCompareRecords
  // gives them (ties by storage position) at once, when it can: false leaves the sort to OnCompareRecords.
  std::function<bool(std::vector<Integer>& Positions, TObject* ParamSort)> OnSortRows;
  TCompareNodesEh OnCompareTreeNode;
  TObject* OrderByList() const { return FOrderByList.get(); }
  // The view's order between two records: the sort order's comparison, ties (and no order) by storage position.
  Integer CompareRecs(TMemoryRecordEh* R1, TMemoryRecordEh* R2) const;
  TRecordsViewFilterEventEh OnFilterRecord;
  // The filter whose literal text tests alone (with the status filter) decide which records pass, when
  // nothing else takes part in filtering; nullptr otherwise. A refilter then tests the records directly.
  std::function<const TDataSetExprParserEh*()> OnGetTextTermsFilter;
  TGetPrefilteredListEventEh OnGetPrefilteredList;
  // True when no filter takes part (the status filter aside): every record the status filter lets through
  // passes, and the rows kept of all records may be shown again as they are.
  std::function<bool()> OnGetFiltersNothing;
  TRecordsListNotificatorDataEventEh OnViewDataEvent;
  TRecordsListRecordMovedEventEh OnViewRecordMovedEvent;

  // The sorted list holds one node per stored record, numbered by storage position; the view holds the
  // records that pass the filter, each once, in sort order (storage order without one).
  void CheckConsistency();

 private:
  Integer InsertPosition(TMemoryRecordEh* Rec, Integer Hint) const;
  Integer FlatIndexOfRec(TMemoryRecordEh* Rec) const;
  void ClearSortedList();
  bool FCachedUpdates = true;
  Integer FCachedUpdatesLockCount = 0;
  TMemRecViewEh* NodeOfRec(TMemoryRecordEh* Rec, Integer IndexHint) const;
  void ShowNode(Integer Pos, TMemRecViewEh* N);
  void HideNode(TMemRecViewEh* N);
  void SetRows(std::vector<TMemRecViewEh*>&& Rows);
  bool ShownPositions(std::vector<Integer>& Positions) const;
  bool ShownPositionsOfNodes(std::vector<Integer>& Positions) const;
  bool ShownPositionsOfFlatRows(std::vector<Integer>& Positions) const;
  bool FilterKeptNodes();
  void FinishRefresh(bool NotifyListChanged);
  TCountedListEh<TMemRecViewEh*> FMemoryViewList;
  // The rows of all records in storage order, kept from when they were last shown while a filter shows
  // others: switching the filter off shows them again at once, when no record came, went or moved in
  // between (edits of records in place keep them, as long as the status filter still lets the edited ones
  // through). FAllStamp is the storage's change stamp, FAllShape its shape stamp and FAllEdited its count of
  // edited records, and FAllStatus the status filter they were made with; FAllRowsKept is false when there are
  // none to show.
  TCountedListEh<TMemRecViewEh*> FAllRows;
  bool FAllRowsKept = false;
  bool FShowsAll = false;  // the rows shown are all records in storage order, as made by a refresh
  std::uint64_t FAllStamp = 0, FAllShape = 0;
  size_t FAllEdited = 0;
  TUpdateStatusSet FAllStatus;
  bool ShowKeptAllRows();
  bool ShowKeptRowsOfAll(const std::vector<TMemRecViewEh*>& Rows);
  // Whether rows of all records noted at FAllStamp still show every record in storage order.
  bool AllRowsStillAll() const;
  void NoteAllRows();
  std::vector<TMemRecViewEh*> FSortedViewList;  // owns the nodes
  bool FSortedListIndexesObsolete = false;
  // The nodes hold nothing but their record, their place in the sorted list and in the rows, and lookup
  // buffers: none has been part of a tree view since they were made.
  bool FNodesAsMade = false;
  // The records of the sorted list's nodes, in its order: checked against the storage without reading nodes.
  std::vector<TMemoryRecordEh*> FSortedRecs;
  // The nodes given a lookup buffer since they were made or last filtered (a few screenfuls of a table with
  // calculated fields, none of one without): a filter frees those and reads no other node.
  std::unordered_set<TMemRecViewEh*> FNodesWithBuffers;
  void ClearLookupBuffers();
  std::vector<TMemRecViewEh*> FPassing;
  // The nodes' handle slot of the list shown (the other is FAllRows's), and each slot's turn of rows.
  int FRowsSlot = 0;
  std::uint8_t FRowsTurn[2] = {1, 1};
  // Each slot's rows as laid down in one step, until their nodes are told their handles.
  static constexpr int MaxFlatEdits = 16;
  struct TFlatRows {
    // A list filled in one step tells its nodes their handles only when a handle is first asked for: a filter
    // whose rows are only shown touches none of the nodes.
    bool Unplaced = false;
    // Whether a row's position was looked up among the rows since they were laid down without nodes.
    mutable bool LookedUp = false;
    // The records edited out of their place among them since then (at most MaxFlatEdits, then they get nodes).
    int Edits = 0;
  };
  TFlatRows FFlatRows[2];
  TFlatRows& FlatRows() { return FFlatRows[FRowsSlot]; }
  const TFlatRows& FlatRows() const { return FFlatRows[FRowsSlot]; }
  void PlaceAllRows();
  // Rows (taken, given back emptied) become the rows shown, without nodes until a handle is asked for.
  void LayRowsFlat(std::vector<TMemRecViewEh*>& Rows);
  // The row of N among rows held without nodes, -1 where it is not shown: FlatRowAtHint looks only at N's
  // storage position (-1 where N is not there), FlatRowOf then through all rows.
  Integer FlatRowAtHint(const TMemRecViewEh* N) const;
  Integer FlatRowOf(const TMemRecViewEh* N) const;
  TCountedListEh<TMemRecViewEh*>::Handle RowOf(const TMemRecViewEh* N) const {
    if (FlatRows().Unplaced) const_cast<TRecordsViewEh*>(this)->PlaceAllRows();
    return NotedRowOf(N);
  }
  // N's handle as noted, without placing rows held without nodes (they have none noted).
  TCountedListEh<TMemRecViewEh*>::Handle NotedRowOf(const TMemRecViewEh* N) const {
    return N->ViewListTurn[FRowsSlot] == FRowsTurn[FRowsSlot] ? N->ViewListNode[FRowsSlot] : nullptr;
  }
  // For the checks: whether N, shown at Pos, knows its place (rows held without nodes know none, and are not
  // given one).
  bool RowKnowsPlace(const TMemRecViewEh* N, size_t Pos) const;
  void PlaceRow(TMemRecViewEh* N, TCountedListEh<TMemRecViewEh*>::Handle H) {
    N->ViewListNode[FRowsSlot] = H;
    N->ViewListTurn[FRowsSlot] = FRowsTurn[FRowsSlot];
  }
  String FSortOrder;
  bool FSortOrderCaseInsensitive = false;
  std::vector<std::pair<Integer, bool>> FOrderFields;  // field position, descending
  std::unique_ptr<TObject> FOrderByList;               // from OnParseOrderByStr
  TUpdateStatusSet FStatusFilter;
  std::unique_ptr<TDataSetExprParserEh> FFilterExpr;
  Integer FDisableFilterCount = 0;
  TMTAggregatesEh FAggregates{this};
  bool FViewAsTreeList = false;
  String FTreeViewKeyFieldName, FTreeViewRefParentFieldName;
  TIntArray FTreeViewKeyFields, FTreeViewRefParentFields;
  std::unique_ptr<TMemoryTreeListEh> FMemoryTreeList;
};
