// The component framework's DB unit: data sets with the platform's record-buffer ring and hooks, the field
// family, field and index definitions, parameters, data sources and data links, data modules.
//
// Property access follows the framework: P() reads, SetP(v) writes; events are public std::function members.
//
// Writing a data set: derive from TDataSet and implement the cursor hooks (AllocRecordBuffer, FreeRecordBuffer,
// GetRecord, InternalOpen, InternalClose, IsCursorOpen, InternalFirst, InternalLast, InternalSetToRecord,
// InternalGotoBookmark, the bookmark data/flag hooks, InternalPost, InternalDelete ...) and the field-value hooks.
// Record buffers (TRecBuf) are opaque non-zero handles that the descendant hands out.
//
// Field values travel as Variants: TField reads GetFieldData(Field, Variant&) and writes
// SetFieldData(Field, const Variant&). Byte-buffer overloads with the platform's native layouts exist too
// (see FieldValueToBuffer); by default each kind of overload is served through the other, so a descendant
// overrides whichever suits its storage. A descendant overriding one overload adds
// `using TDataSet::GetFieldData; using TDataSet::SetFieldData;` to keep the others visible.
//
// Bookmarks are opaque byte arrays (TBookmark = TBytes) of BookmarkSize bytes.
//
// C++ note: a data set that owns cursor resources closes itself in its own destructor (Destroying(); Close();),
// because the base destructor can no longer reach the descendant's hooks.
#pragma once

#include <QByteArray>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "framework/db/DBConsts.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/Sets.h"
#include "framework/rtl/SqlTimSt.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"
#include "framework/rtl/TypInfo.h"
#include "framework/rtl/Variants.h"

class TDataSet;
class TField;
class TFields;
class TFieldList;
class TFieldDef;
class TFieldDefs;
class TFieldDefList;
class TIndexDefs;
class TDataSource;
class TDataLink;
class TParams;
class TParam;
class TLookupList;
class TObjectField;
class TDataSetField;

DECLARE_EXCEPTION(EDatabaseError, Exception)
DECLARE_EXCEPTION(EUpdateError, EDatabaseError)

// Raises EDatabaseError; with a named component the message reads "<Name>: <Message>".
[[noreturn]] void DatabaseError(const String& Message, TComponent* Component = nullptr);
[[noreturn]] void DatabaseErrorFmt(const String& Message, const TVarRecs& Args, TComponent* Component = nullptr);

// ---- enumerations ----------------------------------------------------------------------------------
enum TFieldType {
  ftUnknown,
  ftString,
  ftSmallint,
  ftInteger,
  ftWord,
  ftBoolean,
  ftFloat,
  ftCurrency,
  ftBCD,
  ftDate,
  ftTime,
  ftDateTime,
  ftBytes,
  ftVarBytes,
  ftAutoInc,
  ftBlob,
  ftMemo,
  ftGraphic,
  ftFmtMemo,
  ftParadoxOle,
  ftDBaseOle,
  ftTypedBinary,
  ftCursor,
  ftFixedChar,
  ftWideString,
  ftLargeint,
  ftADT,
  ftArray,
  ftReference,
  ftDataSet,
  ftOraBlob,
  ftOraClob,
  ftVariant,
  ftInterface,
  ftIDispatch,
  ftGuid,
  ftTimeStamp,
  ftFMTBcd,
  ftFixedWideChar,
  ftWideMemo,
  ftOraTimeStamp,
  ftOraInterval,
  ftLongWord,
  ftShortint,
  ftByte,
  ftExtended,
  ftConnection,
  ftParams,
  ftStream,
  ftTimeStampOffset,
  ftObject,
  ftSingle
};
ENUM_TYPEINFO(TFieldType, ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
              ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo,
              ftParadoxOle, ftDBaseOle, ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray,
              ftReference, ftDataSet, ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp,
              ftFMTBcd, ftFixedWideChar, ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte,
              ftExtended, ftConnection, ftParams, ftStream, ftTimeStampOffset, ftObject, ftSingle)
constexpr int FieldTypeCount = int(ftSingle) + 1;
using TFieldTypes = TSet<TFieldType, 64>;
using TBlobType = TFieldType;

// "Unknown", "String", "SmallInt", ... "Single".
extern const String FieldTypeNames[FieldTypeCount];
// The Variant type a field type's values have (varEmpty for types without one).
TVarType FieldTypeToVarType(TFieldType FieldType);
// Field class created by default for each type (nullptr: no field class, "Field '%s' is of an unknown type").
TClass DefaultFieldClass(TFieldType FieldType);
// The platform's tables, indexed by field type: FieldTypeVarMap[ftInteger], DefaultFieldClasses[ftString].
struct TFieldTypeVarMap {
  TVarType operator[](TFieldType FieldType) const { return FieldTypeToVarType(FieldType); }
};
inline constexpr TFieldTypeVarMap FieldTypeVarMap{};
struct TDefaultFieldClasses {
  TClass operator[](TFieldType FieldType) const { return DefaultFieldClass(FieldType); }
};
inline constexpr TDefaultFieldClasses DefaultFieldClasses{};
// The field type for a Variant type (ftUnknown when none).
TFieldType VarTypeToDataType(TVarType VarType);

inline const TFieldTypes ftNonTextTypes{ftBytes,   ftVarBytes,   ftBlob,      ftMemo,        ftGraphic,
                                        ftFmtMemo, ftParadoxOle, ftDBaseOle,  ftTypedBinary, ftCursor,
                                        ftADT,     ftArray,      ftReference, ftDataSet,     ftOraBlob,
                                        ftOraClob, ftWideMemo,   ftStream,    ftObject};
inline const TFieldTypes ftFixedSizeTypes{ftSmallint, ftInteger,  ftWord,      ftBoolean, ftFloat,
                                          ftCurrency, ftBCD,      ftDate,      ftTime,    ftDateTime,
                                          ftAutoInc,  ftLargeint, ftTimeStamp, ftFMTBcd,  ftLongWord,
                                          ftShortint, ftByte,     ftExtended,  ftSingle,  ftTimeStampOffset};
inline const TFieldTypes ftBlobTypes{ftBlob,        ftMemo,    ftGraphic, ftFmtMemo,  ftParadoxOle, ftDBaseOle,
                                     ftTypedBinary, ftOraBlob, ftOraClob, ftWideMemo, ftStream};
inline const TFieldTypes ObjectFieldTypes{ftADT, ftArray, ftReference, ftDataSet};
// Text types as far as locating, filtering and sorting compare texts.
inline const TFieldTypes ftTextTypes{ftString,        ftMemo,     ftFmtMemo, ftFixedChar, ftWideString,
                                     ftFixedWideChar, ftWideMemo, ftOraClob, ftGuid};

// The families of field types: the one place that says which types hold texts, numbers, dates and
// times, memos and blobs. Code that treats a family alike asks here instead of listing the types.
enum class TFieldTypeFamily {
  Open,      // ftUnknown, ftVariant: values of any kind
  Text,      // strings kept in the record with a size (ftString, ftFixedChar, the wide ones, ftGuid, ...)
  Memo,      // text blobs (ftMemo, ftFmtMemo, ftWideMemo, ftOraClob)
  Integer,   // ftSmallint .. ftLargeint, ftAutoInc, ftWord, ftLongWord, ftShortint, ftByte
  Float,     // ftFloat, ftCurrency, ftExtended, ftSingle
  Decimal,   // ftBCD, ftFMTBcd
  Boolean,   // ftBoolean
  DateTime,  // ftDate, ftTime, ftDateTime and the time stamps
  Bytes,     // ftBytes, ftVarBytes
  Blob,      // binary blobs (ftBlob, ftGraphic, ftTypedBinary, ftOraBlob, ftStream, ...)
  Object,    // ftADT, ftArray, ftReference, ftDataSet, ftCursor, interfaces, ftParams, ftObject
};
TFieldTypeFamily FieldTypeFamily(TFieldType FieldType);
// Strings with a size (the Text family).
inline bool IsStringFieldType(TFieldType T) { return FieldTypeFamily(T) == TFieldTypeFamily::Text; }
// Text values: strings and memos.
inline bool IsTextFieldType(TFieldType T) {
  const TFieldTypeFamily F = FieldTypeFamily(T);
  return F == TFieldTypeFamily::Text || F == TFieldTypeFamily::Memo;
}
inline bool IsMemoFieldType(TFieldType T) { return FieldTypeFamily(T) == TFieldTypeFamily::Memo; }
// Blobs: memos and binary blobs (the types of ftBlobTypes).
inline bool IsBlobFieldType(TFieldType T) {
  const TFieldTypeFamily F = FieldTypeFamily(T);
  return F == TFieldTypeFamily::Memo || F == TFieldTypeFamily::Blob;
}
inline bool IsIntegerFieldType(TFieldType T) { return FieldTypeFamily(T) == TFieldTypeFamily::Integer; }
// Numbers with a fraction: binary floating point and decimals.
inline bool IsFloatFieldType(TFieldType T) {
  const TFieldTypeFamily F = FieldTypeFamily(T);
  return F == TFieldTypeFamily::Float || F == TFieldTypeFamily::Decimal;
}
inline bool IsNumericFieldType(TFieldType T) { return IsIntegerFieldType(T) || IsFloatFieldType(T); }
inline bool IsDateTimeFieldType(TFieldType T) { return FieldTypeFamily(T) == TFieldTypeFamily::DateTime; }
// Values that cannot take part in comparisons or arithmetic: bytes, binary blobs and objects.
inline bool IsBinaryFieldType(TFieldType T) {
  const TFieldTypeFamily F = FieldTypeFamily(T);
  return F == TFieldTypeFamily::Bytes || F == TFieldTypeFamily::Blob || F == TFieldTypeFamily::Object;
}

enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
ENUM_TYPEINFO(TFieldKind, fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate)
using TFieldKinds = TSet<TFieldKind, 8>;

enum TDataSetState {
  dsInactive,
  dsBrowse,
  dsEdit,
  dsInsert,
  dsSetKey,
  dsCalcFields,
  dsFilter,
  dsNewValue,
  dsOldValue,
  dsCurValue,
  dsBlockRead,
  dsInternalCalc,
  dsOpening
};
ENUM_TYPEINFO(TDataSetState, dsInactive, dsBrowse, dsEdit, dsInsert, dsSetKey, dsCalcFields, dsFilter, dsNewValue,
              dsOldValue, dsCurValue, dsBlockRead, dsInternalCalc, dsOpening)
using TDataSetStates = TSet<TDataSetState, 16>;
inline const TDataSetStates dsEditModes{dsEdit, dsInsert, dsSetKey};
inline const TDataSetStates dsWriteModes{dsEdit,   dsInsert,   dsSetKey,      dsCalcFields,
                                         dsFilter, dsNewValue, dsInternalCalc};

enum TDataEvent {
  deFieldChange,
  deRecordChange,
  deDataSetChange,
  deDataSetScroll,
  deLayoutChange,
  deUpdateRecord,
  deUpdateState,
  deCheckBrowseMode,
  dePropertyChange,
  deFieldListChange,
  deFocusControl,
  deParentScroll,
  deConnectChange,
  deReconcileError,
  deDisabledStateChange
};
// "deFieldChange" ... (for traces and messages).
String DataEventName(TDataEvent Event);

enum TGetMode { gmCurrent, gmNext, gmPrior };
enum TGetResult { grOK, grBOF, grEOF, grError };
enum TResyncModeItem { rmExact, rmCenter };
using TResyncMode = TSet<TResyncModeItem, 8>;
enum TBookmarkFlag { bfCurrent, bfBOF, bfEOF, bfInserted };
enum TLocateOption { loCaseInsensitive, loPartialKey };
using TLocateOptions = TSet<TLocateOption, 8>;
enum TFilterOption { foCaseInsensitive, foNoPartialCompare };
ENUM_TYPEINFO(TFilterOption, foCaseInsensitive, foNoPartialCompare)
using TFilterOptions = TSet<TFilterOption, 8>;
enum TDataAction { daFail, daAbort, daRetry };
enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };
using TUpdateStatusSet = TSet<TUpdateStatus, 8>;
enum TUpdateKind { ukModify, ukInsert, ukDelete };
enum TUpdateAction { uaFail, uaAbort, uaSkip, uaRetry, uaApplied };
enum TBlobStreamMode { bmRead, bmWrite, bmReadWrite };
enum TFieldAttribute { faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed };
ENUM_TYPEINFO(TFieldAttribute, faHiddenCol, faReadonly, faRequired, faLink, faUnNamed, faFixed)
using TFieldAttributes = TSet<TFieldAttribute, 8>;
enum TIndexOption { ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained };
ENUM_TYPEINFO(TIndexOption, ixPrimary, ixUnique, ixDescending, ixCaseInsensitive, ixExpression, ixNonMaintained)
using TIndexOptions = TSet<TIndexOption, 8>;
enum TProviderFlag { pfInUpdate, pfInWhere, pfInKey, pfHidden, pfRefreshOnInsert, pfRefreshOnUpdate };
ENUM_TYPEINFO(TProviderFlag, pfInUpdate, pfInWhere, pfInKey, pfHidden, pfRefreshOnInsert, pfRefreshOnUpdate)
using TProviderFlags = TSet<TProviderFlag, 8>;
enum TAutoRefreshFlag { arNone, arAutoInc, arDefault };
ENUM_TYPEINFO(TAutoRefreshFlag, arNone, arAutoInc, arDefault)
enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };
ENUM_TYPEINFO(TParamType, ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult)
using TParamTypes = TSet<TParamType, 8>;

using TRecBuf = NativeInt;  // opaque handle of a record buffer; 0 = none
using TRecordBuffer = TRecBuf;
using TBookmark = TBytes;
using TBookmarkStr = TBytes;
using TValueBuffer = TBytes;
using TBufferList = std::vector<TRecBuf>;

// ---- events --------------------------------------------------------------------------------------------
using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent = std::function<void(TDataSet* DataSet, EDatabaseError* E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;
using TFieldNotifyEvent = std::function<void(TField* Sender)>;
using TFieldGetTextEvent = std::function<void(TField* Sender, String& Text, bool DisplayText)>;
using TFieldSetTextEvent = std::function<void(TField* Sender, const String& Text)>;
using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;

// Reports an exception caught while the framework keeps going (a failing filter handler, a blob stream that
// cannot store its data). The application layer points it at its exception dialog; it runs inside the catch
// block. Without one, the exception propagates.
extern std::function<void(TObject* Sender)> DBApplicationHandleException;

// Moves focus to a data-aware control (set by the controls layer): true when the control took the focus.
extern std::function<bool(TComponent* Control)> DBFocusControlProc;

// ---- field-name lists ------------------------------------------------------------------------------------
// The next name of a ";"-separated list from the 1-based position Pos (trimmed); Pos moves past the ";".
String ExtractFieldName(const String& Fields, Integer& Pos);

// ---- native value layouts ----------------------------------------------------------------------------------
// The byte layout of a field's value in a TValueBuffer (the data set's record-buffer layout):
//   ftString, ftFixedChar, ftGuid       8-bit text in the ANSI code page (CP1251), 0-terminated, DataSize bytes
//   ftWideString, ftFixedWideChar       UTF-16 text, 0-terminated, DataSize bytes
//   ftSmallint, ftWord / ftShortint, ftByte   16-bit / 8-bit integers
//   ftInteger, ftAutoInc, ftLongWord    32-bit integers; ftLargeint 64-bit
//   ftBoolean                           16-bit (0 / 1)
//   ftFloat, ftCurrency                 64-bit float; ftSingle 32-bit; ftExtended long double
//   ftBCD                               Currency (64-bit scaled by 10,000); native form: TBcd
//   ftDate, ftTime, ftDateTime          TDateTime as 64-bit float; native form: days since 0001-01-01 plus one
//                                       (32-bit) / milliseconds since midnight (32-bit) / milliseconds (64-bit float)
//   ftTimeStamp, ftOraTimeStamp         TSQLTimeStamp; ftTimeStampOffset TSQLTimeStampOffset; ftFMTBcd TBcd
//   ftBytes                             the bytes (DataSize); ftVarBytes a 16-bit length and the bytes
//   blobs and memos                     the bytes (memo: CP1251 text, wide memo: UTF-16)
// ftVariant and the object types have no byte layout (the Variant overloads carry them).
// Returns false for Null; raises EDatabaseError for a value that does not convert.
bool FieldValueToBuffer(TField* Field, const Variant& Value, TValueBuffer& Buffer, bool NativeFormat = false);
Variant FieldBufferToValue(TField* Field, const TValueBuffer& Buffer, bool NativeFormat = false);

// ---- TFieldDef / TFieldDefs ----------------------------------------------------------------------------------
class TNamedItem : public TCollectionItem {
  DECLARE_CLASS(TNamedItem, TCollectionItem)
 public:
  explicit TNamedItem(TCollection* Collection = nullptr) : TCollectionItem(Collection) {}
  const String& Name() const { return FName; }
  virtual void SetName(const String& Value);

 protected:
  String GetDisplayName() const override { return FName; }
  void DoSetDisplayName(const String& Value) override { SetName(Value); }

 private:
  String FName;
};

// Collection of named definitions that tells its data set when it changes.
class TDefCollection : public TOwnedCollection {
  DECLARE_CLASS(TDefCollection, TOwnedCollection)
 public:
  TDefCollection(TDataSet* ADataSet, TPersistent* AOwner, TClass AClass);
  TDataSet* DataSet() const { return FDataSet; }
  TNamedItem* Find(const String& AName) const;
  void GetItemNames(TStrings* List) const;
  Integer IndexOf(const String& AName) const;
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }

 protected:
  void Update(TCollectionItem* Item) override;
  void SetItemName(TCollectionItem* Item) override;

 private:
  TDataSet* FDataSet;
  bool FUpdated = false;
};

class TFieldDef : public TNamedItem {
  DECLARE_CLASS(TFieldDef, TNamedItem)
  PUBLISHED_ACCESS(TFieldDef);

 public:
  explicit TFieldDef(TCollection* Collection = nullptr);
  TFieldDef(TFieldDefs* Owner, const String& Name, TFieldType DataType, Integer Size, bool Required, Integer FieldNo);

  void Assign(TPersistent* Source) override;
  // Creates the field of this definition for the data set (owned by Owner).
  TField* CreateField(TComponent* Owner, TObjectField* ParentField = nullptr, const String& FieldName = String(),
                      bool CreateChildren = true);
  TClass FieldClass() const;

  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value);
  Integer Size() const;
  void SetSize(Integer Value);
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value);
  TFieldAttributes Attributes() const { return FAttributes; }
  void SetAttributes(TFieldAttributes Value);
  Integer FieldNo() const { return FFieldNo; }
  void SetFieldNo(Integer Value) { FFieldNo = Value; }
  bool InternalCalcField() const { return FInternalCalcField; }
  void SetInternalCalcField(bool Value) { FInternalCalcField = Value; }
  bool Required() const { return FAttributes.Contains(faRequired); }
  void SetRequired(bool Value);
  TFieldDefs* Collection() const;
  TFieldDefs* ChildDefs();  // created on first use
  bool HasChildDefs() const;
  TFieldDef* ParentDef() const;

 private:
  TFieldType FDataType = ftUnknown;
  Integer FSize = 0;
  Integer FPrecision = 0;
  TFieldAttributes FAttributes;
  Integer FFieldNo = 0;
  bool FInternalCalcField = false;
  TFieldDefs* FChildDefs = nullptr;
};

class TFieldDefs : public TDefCollection {
  DECLARE_CLASS(TFieldDefs, TDefCollection)
 public:
  explicit TFieldDefs(TPersistent* AOwner);
  ~TFieldDefs() override;

  using TCollection::Add;
  TFieldDef* AddFieldDef();
  void Add(const String& Name, TFieldType DataType, Integer Size = 0, bool Required = false);
  // "Field '%s' not found".
  TFieldDef* Find(const String& Name) const;
  // Fills the definitions from the data set (InitFieldDefs) unless they are up to date.
  void Update();
  TFieldDef* Items(Integer Index) const { return static_cast<TFieldDef*>(TCollection::Items(Index)); }
  TFieldDef* operator[](Integer Index) const { return Items(Index); }
  bool HiddenFields() const { return FHiddenFields; }
  void SetHiddenFields(bool Value) { FHiddenFields = Value; }
  TFieldDef* ParentDef() const { return FParentDef; }

 protected:
  void SetItemName(TCollectionItem* Item) override;

 private:
  friend class TFieldDef;
  TFieldDef* FParentDef = nullptr;
  bool FHiddenFields = false;
};

// The definitions as one flat list (nested definitions follow their parent).
class TFieldDefList : public TObject {
  DECLARE_CLASS(TFieldDefList, TObject)
 public:
  explicit TFieldDefList(TDataSet* ADataSet) : FDataSet(ADataSet) {}
  Integer Count() const;
  TFieldDef* FieldDefs(Integer Index) const;
  TFieldDef* operator[](Integer Index) const { return FieldDefs(Index); }
  TFieldDef* Find(const String& Name) const;         // nullptr when absent
  TFieldDef* FieldByName(const String& Name) const;  // "Field '%s' not found"
  void Update();

 private:
  void Rebuild() const;
  TDataSet* FDataSet;
  mutable std::vector<TFieldDef*> FList;
  mutable std::vector<String> FNames;
};

// ---- TIndexDef / TIndexDefs --------------------------------------------------------------------------------
class TIndexDef : public TNamedItem {
  DECLARE_CLASS(TIndexDef, TNamedItem)
  PUBLISHED_ACCESS(TIndexDef);

 public:
  explicit TIndexDef(TCollection* Collection = nullptr) : TNamedItem(Collection) {}
  TIndexDef(TIndexDefs* Owner, const String& Name, const String& Fields, TIndexOptions Options);
  void Assign(TPersistent* Source) override;

  const String& Fields() const { return FFields; }
  void SetFields(const String& Value);
  TIndexOptions Options() const { return FOptions; }
  void SetOptions(TIndexOptions Value);
  const String& DescFields() const { return FDescFields; }
  void SetDescFields(const String& Value);
  const String& CaseInsFields() const { return FCaseInsFields; }
  void SetCaseInsFields(const String& Value);
  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value);
  const String& Source() const { return FSource; }
  void SetSource(const String& Value) { FSource = Value; }
  Integer GroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(Integer Value) { FGroupingLevel = Value; }
  String FieldExpression() const { return FExpression.isEmpty() ? FFields : FExpression; }

 private:
  String FFields;
  TIndexOptions FOptions;
  String FDescFields;
  String FCaseInsFields;
  String FExpression;
  String FSource;
  Integer FGroupingLevel = 0;
};

class TIndexDefs : public TDefCollection {
  DECLARE_CLASS(TIndexDefs, TDefCollection)
 public:
  explicit TIndexDefs(TDataSet* ADataSet);
  using TCollection::Add;
  TIndexDef* AddIndexDef();
  void Add(const String& Name, const String& Fields, TIndexOptions Options);
  TIndexDef* Find(const String& Name) const;  // "Index '%s' not found"
  // The index whose fields start with Fields (case-insensitive; nullptr when none).
  TIndexDef* FindIndexForFields(const String& Fields) const;
  // The index on exactly Fields (CaseInsensitive: an index with ixCaseInsensitive), nullptr when none.
  TIndexDef* GetIndexForFields(const String& Fields, bool CaseInsensitive) const;
  void Update();
  TIndexDef* Items(Integer Index) const { return static_cast<TIndexDef*>(TCollection::Items(Index)); }
  TIndexDef* operator[](Integer Index) const { return Items(Index); }
};

// ---- TLookupList ------------------------------------------------------------------------------------------
class TLookupList : public TObject {
  DECLARE_CLASS(TLookupList, TObject)
 public:
  void Add(const Variant& AKey, const Variant& AValue);
  void Clear() { FList.clear(); }
  // Null when the key is not in the list.
  Variant ValueOfKey(const Variant& AKey) const;
  Integer Count() const { return Integer(FList.size()); }

 private:
  std::vector<std::pair<Variant, Variant>> FList;
};

// Variant equality used by key searches: arrays element by element, Null equals Null, a comparison that
// cannot be made counts as not equal.
bool VarKeysEqual(const Variant& A, const Variant& B);

// ---- TField ------------------------------------------------------------------------------------------------
// A field's value as the data set keeps it, read without a Variant (TDataSet::GetFieldCell), for the fields'
// texts.
struct TFieldCell {
  enum TKind : Byte { fcNull, fcInt, fcDouble, fcCurrency, fcDate, fcBool, fcText, fcDecimal };
  TKind Kind = fcNull;
  Byte Scale = 0;    // fcDecimal: the places of Int
  Int64 Int = 0;     // fcInt, fcBool (0 or 1), fcCurrency (the raw value), fcDecimal (the unscaled value)
  double Dbl = 0;    // fcDouble, fcDate
  QStringView Text;  // fcText: valid while the data set neither moves nor changes
};

// NUMERIC values of up to 18 digits as a scaled integer (Unscaled / 10^Scale, Scale up to 18), the compact form
// the record store keeps them in. Parse takes the server's form "[-]digits[.digits]" only; false for anything
// else (then TryStrToBcd reads it).
bool ParseScaledDecimal(QStringView Text, Int64& Unscaled, Byte& Scale);
// The TBcd TryStrToBcd makes of the value's text (the places' trailing zeros kept).
TBcd ScaledDecimalToBcd(Int64 Unscaled, Byte Scale);
// The value of a TBcd that is exactly what ScaledDecimalToBcd makes of it; false for any other.
bool BcdToScaledDecimal(const TBcd& Bcd, Int64& Unscaled, Byte& Scale);
// BcdToStr's text of the value (no trailing zeros of the places, Sep as the point) into Out (room for 24
// characters); its length.
qsizetype ScaledDecimalText(Int64 Unscaled, Byte Scale, QChar Sep, char16_t* Out);
// -1, 0 or 1.
Integer CompareScaledDecimals(Int64 A, Byte ScaleA, Int64 B, Byte ScaleB);

// Room for a field's text made from its stored cell without a string of its own (TField::CellText).
struct TFieldText {
  char16_t Chars[200];
  String Kept;
};

class TField : public TComponent {
  DECLARE_CLASS(TField, TComponent)
  PUBLISHED_ACCESS(TField);

 public:
  explicit TField(TComponent* AOwner);
  ~TField() override;

  // From another field: its value (Null clears); otherwise the inherited assignment.
  void Assign(TPersistent* Source) override;
  void AssignValue(const Variant& Value);
  virtual void Clear();
  void FocusControl();
  // The value in the platform's byte layout (FieldValueToBuffer); false for Null.
  bool GetData(TValueBuffer& Buffer, bool NativeFormat = true) const;
  void SetData(const TValueBuffer* Buffer, bool NativeFormat = true);
  virtual bool IsBlob() const { return false; }
  virtual bool IsValidChar(QChar InputChar) const;
  void RefreshLookupList();
  virtual void SetFieldType(TFieldType Value);
  // Runs OnValidate with Value as the field's value while it runs.
  void Validate(const Variant& Value);
  // Checks the lookup properties, opens the lookup data set and fills the lookup cache (binding), or
  // forgets the cache (unbinding).
  virtual void Bind(bool Binding);

  // ---- value -------------------------------------------------------------------------------------------
  Variant Value() const { return GetAsVariant(); }
  void SetValue(const Variant& V) { SetAsVariant(V); }
  Variant AsVariant() const { return GetAsVariant(); }
  void SetAsVariant(const Variant& V);
  String AsString() const { return GetAsString(); }
  virtual void SetAsString(const String& V);
  String AsWideString() const { return GetAsString(); }
  void SetAsWideString(const String& V) { SetAsString(V); }
  AnsiString AsAnsiString() const { return AnsiString(GetAsString()); }
  void SetAsAnsiString(const AnsiString& V) { SetAsString(V); }
  Integer AsInteger() const { return GetAsInteger(); }
  virtual void SetAsInteger(Integer V);
  Int64 AsLargeInt() const { return GetAsLargeInt(); }
  virtual void SetAsLargeInt(Int64 V);
  LongWord AsLongWord() const { return LongWord(GetAsLargeInt()); }
  void SetAsLongWord(LongWord V) { SetAsLargeInt(Int64(V)); }
  double AsFloat() const { return GetAsFloat(); }
  virtual void SetAsFloat(double V);
  Extended AsExtended() const { return GetAsExtended(); }
  virtual void SetAsExtended(Extended V) { SetAsFloat(double(V)); }
  Single AsSingle() const { return Single(GetAsFloat()); }
  void SetAsSingle(Single V) { SetAsFloat(V); }
  Currency AsCurrency() const { return GetAsCurrency(); }
  virtual void SetAsCurrency(Currency V);
  bool AsBoolean() const { return GetAsBoolean(); }
  virtual void SetAsBoolean(bool V);
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  virtual void SetAsDateTime(TDateTime V);
  TBcd AsBCD() const { return GetAsBCD(); }
  virtual void SetAsBCD(const TBcd& V);
  TSQLTimeStamp AsSQLTimeStamp() const { return GetAsSQLTimeStamp(); }
  virtual void SetAsSQLTimeStamp(const TSQLTimeStamp& V);
  TBytes AsBytes() const { return GetAsBytes(); }
  virtual void SetAsBytes(const TBytes& V);
  // The record's value before the edit (state dsOldValue), the pending value (dsNewValue) and the value
  // the data set holds now (dsCurValue). Descendants without old values answer the current one.
  Variant OldValue() const;
  Variant NewValue() const;
  void SetNewValue(const Variant& V);
  Variant CurValue() const;
  bool IsNull() const;
  // Edit text (OnGetText with DisplayText false, EditFormat) and display text (DisplayFormat); OnSetText.
  String Text() const;
  void SetText(const String& V);
  String DisplayText() const;
  Integer DataSize() const { return GetDataSize(); }

  // ---- properties ----------------------------------------------------------------------------------------
  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* ADataSet);
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  String FullName() const { return FFieldName; }
  Integer FieldNo() const { return FFieldNo; }
  TFieldType DataType() const { return FDataType; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);
  Integer Index() const;
  void SetIndex(Integer Value);
  Integer Offset() const { return FOffset; }
  TFieldKind FieldKind() const { return FFieldKind; }
  void SetFieldKind(TFieldKind Value);
  bool Calculated() const { return FFieldKind == fkCalculated; }
  void SetCalculated(bool Value);
  bool Lookup() const { return FFieldKind == fkLookup; }
  void SetLookup(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  String DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
  void SetDisplayLabel(const String& Value);
  String DisplayName() const { return DisplayLabel(); }
  Integer DisplayWidth() const { return FDisplayWidth > 0 ? FDisplayWidth : GetDefaultWidth(); }
  void SetDisplayWidth(Integer Value);
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  bool Required() const { return FRequired; }
  void SetRequired(bool Value) { FRequired = Value; }
  bool CanModify() const;
  const String& Origin() const { return FOrigin; }
  void SetOrigin(const String& Value) { FOrigin = Value; }
  TProviderFlags ProviderFlags() const { return FProviderFlags; }
  void SetProviderFlags(TProviderFlags Value) { FProviderFlags = Value; }
  TAutoRefreshFlag AutoGenerateValue() const { return FAutoGenerateValue; }
  void SetAutoGenerateValue(TAutoRefreshFlag Value) { FAutoGenerateValue = Value; }
  const String& EditMask() const { return FEditMask; }
  void SetEditMask(const String& Value);
  const String& DefaultExpression() const { return FDefaultExpression; }
  void SetDefaultExpression(const String& Value) { FDefaultExpression = Value; }
  const String& CustomConstraint() const { return FCustomConstraint; }
  void SetCustomConstraint(const String& Value) { FCustomConstraint = Value; }
  const String& ConstraintErrorMessage() const { return FConstraintErrorMessage; }
  void SetConstraintErrorMessage(const String& Value) { FConstraintErrorMessage = Value; }
  const String& ImportedConstraint() const { return FImportedConstraint; }
  void SetImportedConstraint(const String& Value) { FImportedConstraint = Value; }
  bool HasConstraints() const { return !FCustomConstraint.isEmpty() || !FImportedConstraint.isEmpty(); }
  // Characters a data-aware editor accepts (the field's natural set unless assigned).
  bool ValidCharsAssigned() const { return FValidCharsAssigned; }
  void SetValidChars(const String& Chars);
  bool IsIndexField() const { return FIsIndexField; }
  void SetIsIndexField(bool Value) { FIsIndexField = Value; }
  bool Modified() const { return FModified; }  // set by data sets that track per-field changes
  void SetModified(bool Value) { FModified = Value; }
  TObjectField* ParentField() const { return FParentField; }
  void SetParentField(TObjectField* Value) { FParentField = Value; }
  // Lookup fields.
  TDataSet* LookupDataSet() const { return FLookupDataSet; }
  void SetLookupDataSet(TDataSet* Value);
  const String& LookupKeyFields() const { return FLookupKeyFields; }
  void SetLookupKeyFields(const String& Value);
  const String& LookupResultField() const { return FLookupResultField; }
  void SetLookupResultField(const String& Value);
  const String& KeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& Value);
  bool LookupCache() const { return FLookupCache; }
  void SetLookupCache(bool Value);
  TLookupList* LookupList();
  // Computes the lookup value of the current record (state dsCalcFields): from the cache, else from the
  // lookup data set's Lookup, else Null.
  void CalcLookupValue();

  // ---- streaming ----------------------------------------------------------------------------------------------
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* AParent) override;
  void ReadState(TReader* Reader) override;

  TFieldNotifyEvent OnChange;
  TFieldGetTextEvent OnGetText;
  TFieldSetTextEvent OnSetText;
  TFieldNotifyEvent OnValidate;

  // Fires OnChange (the data set calls it after a value reached the record buffer).
  virtual void Change();
  // Sends dePropertyChange/deLayoutChange to the data set's links after a display property changed.
  void PropertyChanged(bool LayoutAffected);

 protected:
  // The typed accessors; the base raises "Cannot access field '%s' as type %s".
  virtual Variant GetAsVariant() const;
  virtual void SetVarValue(const Variant& Value);
  virtual String GetAsString() const;
  virtual Integer GetAsInteger() const;
  virtual Int64 GetAsLargeInt() const;
  virtual double GetAsFloat() const;
  virtual Extended GetAsExtended() const { return GetAsFloat(); }
  virtual Currency GetAsCurrency() const;
  virtual bool GetAsBoolean() const;
  virtual TDateTime GetAsDateTime() const;
  virtual TBcd GetAsBCD() const;
  virtual TSQLTimeStamp GetAsSQLTimeStamp() const;
  virtual TBytes GetAsBytes() const;
  virtual Integer GetDataSize() const;
  virtual Integer GetDefaultWidth() const { return 10; }
  // "(Memo)" style description: the class name without "T" and "Field", upper case when not null.
  String GetClassDesc() const;
  virtual void GetText(String& Text, bool DisplayText) const;
  // The platform's SetText: text to value (AsString by default); Text's writer runs OnSetText instead.
  virtual void SetTextValue(const String& Value);
  virtual void CheckInactive();
  virtual void FreeBuffers() {}
  [[noreturn]] void AccessError(const String& TypeName) const;
  // Final: a field hears of insertions only for what it owns (IgnoreInsertions).
  void Notification(TComponent* AComponent, TOperation Operation) final;
  void SetDataType(TFieldType Value) { FDataType = Value; }

  // Reads the current value: the value under validation, else the data set's (false for Null).
  bool GetFieldValue(Variant& Value) const;
  // AsString's text made straight from the data set's stored cell (GetFieldCell and CellText), checked against
  // GetAsString's Variant path under verification; false when the value has to come through GetFieldValue.
  bool CellAsString(String& Text) const;
  // AsString's text of a stored cell, written into Buffer or viewing the cell's own text; false for a cell this
  // field makes its text of otherwise. A field class that changes GetAsString changes this too.
  virtual bool CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const;
  // Writes Value (Null clears) through the data set.
  void SetFieldValue(const Variant& Value);

  TAlignment FAlignment = taLeftJustify;
  TFieldType FDataType = ftUnknown;
  Integer FSize = 0;
  std::vector<bool> FValidChars;  // per character code below 256; empty = any character
  bool FValidCharsAssigned = false;

 private:
  friend class TDataSet;
  friend class TFields;
  friend class TFieldDef;
  TDataSet* FDataSet = nullptr;
  String FFieldName;
  Integer FFieldNo = 0;
  Integer FOffset = 0;
  TFieldKind FFieldKind = fkData;
  bool FVisible = true;
  String FDisplayLabel;
  Integer FDisplayWidth = 0;
  bool FReadOnly = false;
  bool FRequired = false;
  String FOrigin;
  TProviderFlags FProviderFlags{pfInUpdate, pfInWhere};
  TAutoRefreshFlag FAutoGenerateValue = arNone;
  String FEditMask;
  String FDefaultExpression;
  String FCustomConstraint;
  String FConstraintErrorMessage;
  String FImportedConstraint;
  bool FIsIndexField = false;
  bool FModified = false;
  TObjectField* FParentField = nullptr;
  TDataSet* FLookupDataSet = nullptr;
  String FLookupKeyFields;
  String FLookupResultField;
  String FKeyFields;
  bool FLookupCache = false;
  std::unique_ptr<TLookupList> FLookupList;
  const Variant* FValidating = nullptr;
};

// ---- string fields -----------------------------------------------------------------------------------------
class TStringField : public TField {
  DECLARE_CLASS(TStringField, TField)
  PUBLISHED_ACCESS(TStringField);

 public:
  explicit TStringField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsInteger(Integer Value) override;
  void SetAsLargeInt(Int64 Value) override;
  void SetAsFloat(double Value) override;
  void SetAsBoolean(bool Value) override;
  void SetAsDateTime(TDateTime Value) override;
  void SetAsCurrency(Currency Value) override;
  bool FixedChar() const { return FFixedChar; }
  void SetFixedChar(bool Value);
  bool Transliterate() const { return FTransliterate; }
  void SetTransliterate(bool Value) { FTransliterate = Value; }
  // Text longer than Size is cut on writing, as the platform's fixed-size buffers do.
  bool Truncates() const { return FSize > 0; }

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  bool GetAsBoolean() const override;
  TDateTime GetAsDateTime() const override;
  Currency GetAsCurrency() const override;
  Integer GetDataSize() const override;
  Integer GetDefaultWidth() const override { return FSize; }
  void GetText(String& Text, bool DisplayText) const override;
  bool CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const override;

 private:
  bool FFixedChar = false;
  bool FTransliterate = true;
};

class TWideStringField : public TStringField {
  DECLARE_CLASS(TWideStringField, TStringField)
 public:
  explicit TWideStringField(TComponent* AOwner);

 protected:
  Integer GetDataSize() const override { return (FSize + 1) * 2; }
};

class TGuidField : public TStringField {
  DECLARE_CLASS(TGuidField, TStringField)
 public:
  explicit TGuidField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  TGUID AsGuid() const;
  void SetAsGuid(const TGUID& Value);

 protected:
  Integer GetDefaultWidth() const override { return 38; }
};

// ---- numeric fields ------------------------------------------------------------------------------------------
class TNumericField : public TField {
  DECLARE_CLASS(TNumericField, TField)
  PUBLISHED_ACCESS(TNumericField);

 public:
  explicit TNumericField(TComponent* AOwner);
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  const String& EditFormat() const { return FEditFormat; }
  void SetEditFormat(const String& Value);

 protected:
  String FDisplayFormat;
  String FEditFormat;
};

// Integer fields: values are checked against MinValue/MaxValue when either is set, else against the type's
// own range ("%d is not a valid value for field '%s'. The allowed range is %d to %d").
class TIntegerField : public TNumericField {
  DECLARE_CLASS(TIntegerField, TNumericField)
  PUBLISHED_ACCESS(TIntegerField);

 public:
  explicit TIntegerField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsInteger(Integer Value) override;
  void SetAsLargeInt(Int64 Value) override;
  void SetAsFloat(double Value) override;
  void SetAsCurrency(Currency Value) override;
  void SetAsBoolean(bool Value) override;
  void SetAsBCD(const TBcd& Value) override;
  Int64 MinValue() const { return FMinValue; }
  void SetMinValue(Int64 Value);
  Int64 MaxValue() const { return FMaxValue; }
  void SetMaxValue(Int64 Value);

 protected:
  TIntegerField(TComponent* AOwner, TFieldType AType, Int64 MinRange, Int64 MaxRange);
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  TBcd GetAsBCD() const override;
  Integer GetDataSize() const override;
  Integer GetDefaultWidth() const override;
  void GetText(String& Text, bool DisplayText) const override;
  bool CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const override;
  void CheckRange(Int64 Value) const;

  Int64 FMinRange;
  Int64 FMaxRange;

 private:
  Int64 FMinValue = 0;
  Int64 FMaxValue = 0;
};

class TSmallintField : public TIntegerField {
  DECLARE_CLASS(TSmallintField, TIntegerField)
 public:
  explicit TSmallintField(TComponent* AOwner);
};
class TShortintField : public TIntegerField {
  DECLARE_CLASS(TShortintField, TIntegerField)
 public:
  explicit TShortintField(TComponent* AOwner);
};
class TByteField : public TIntegerField {
  DECLARE_CLASS(TByteField, TIntegerField)
 public:
  explicit TByteField(TComponent* AOwner);
};
class TWordField : public TIntegerField {
  DECLARE_CLASS(TWordField, TIntegerField)
 public:
  explicit TWordField(TComponent* AOwner);
};
class TLongWordField : public TIntegerField {
  DECLARE_CLASS(TLongWordField, TIntegerField)
 public:
  explicit TLongWordField(TComponent* AOwner);
};
class TAutoIncField : public TIntegerField {
  DECLARE_CLASS(TAutoIncField, TIntegerField)
 public:
  explicit TAutoIncField(TComponent* AOwner);
};
class TLargeintField : public TIntegerField {
  DECLARE_CLASS(TLargeintField, TIntegerField)
 public:
  explicit TLargeintField(TComponent* AOwner);
};

// Float fields: Precision (significant digits of the default text, 15), Currency (currency texts), and
// MinValue/MaxValue checked when either is set.
class TFloatField : public TNumericField {
  DECLARE_CLASS(TFloatField, TNumericField)
  PUBLISHED_ACCESS(TFloatField);

 public:
  explicit TFloatField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsInteger(Integer Value) override;
  void SetAsLargeInt(Int64 Value) override;
  void SetAsFloat(double Value) override;
  void SetAsExtended(Extended Value) override;
  void SetAsCurrency(Currency Value) override;
  void SetAsBCD(const TBcd& Value) override;
  bool IsCurrency() const { return FCurrency; }
  void SetCurrency(bool Value);
  double MinValue() const { return FMinValue; }
  void SetMinValue(double Value) { FMinValue = Value; }
  double MaxValue() const { return FMaxValue; }
  void SetMaxValue(double Value) { FMaxValue = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value);

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Extended GetAsExtended() const override;
  Currency GetAsCurrency() const override;
  TBcd GetAsBCD() const override;
  Integer GetDataSize() const override;
  Integer GetDefaultWidth() const override { return 10; }
  void GetText(String& Text, bool DisplayText) const override;
  void CheckRange(double Value) const;

  bool FCurrency = false;
  Integer FPrecision = 15;

 private:
  double FMinValue = 0;
  double FMaxValue = 0;
};

class TCurrencyField : public TFloatField {
  DECLARE_CLASS(TCurrencyField, TFloatField)
 public:
  explicit TCurrencyField(TComponent* AOwner);
};
class TExtendedField : public TFloatField {
  DECLARE_CLASS(TExtendedField, TFloatField)
 public:
  explicit TExtendedField(TComponent* AOwner);
};
class TSingleField : public TFloatField {
  DECLARE_CLASS(TSingleField, TFloatField)
 public:
  explicit TSingleField(TComponent* AOwner);

 protected:
  void SetVarValue(const Variant& Value) override;
};

// Exact numbers held as Currency: Precision digits, Size decimal places (<= 4).
class TBCDField : public TNumericField {
  DECLARE_CLASS(TBCDField, TNumericField)
  PUBLISHED_ACCESS(TBCDField);

 public:
  explicit TBCDField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsInteger(Integer Value) override;
  void SetAsLargeInt(Int64 Value) override;
  void SetAsFloat(double Value) override;
  void SetAsCurrency(Currency Value) override;
  void SetAsBCD(const TBcd& Value) override;
  bool IsCurrency() const { return FCurrency; }
  void SetCurrency(bool Value);
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value);
  Currency MinValue() const { return FMinValue; }
  void SetMinValue(Currency Value) { FMinValue = Value; }
  Currency MaxValue() const { return FMaxValue; }
  void SetMaxValue(Currency Value) { FMaxValue = Value; }

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  TBcd GetAsBCD() const override;
  Integer GetDataSize() const override { return 8; }
  Integer GetDefaultWidth() const override;
  void GetText(String& Text, bool DisplayText) const override;
  bool CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const override;
  void CheckRange(Currency Value) const;

 private:
  bool FCurrency = false;
  Integer FPrecision = 0;
  Currency FMinValue;
  Currency FMaxValue;
};

// Exact numbers of up to 32 digits held as TBcd: Precision digits, Size decimal places.
class TFMTBCDField : public TNumericField {
  DECLARE_CLASS(TFMTBCDField, TNumericField)
  PUBLISHED_ACCESS(TFMTBCDField);

 public:
  explicit TFMTBCDField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsInteger(Integer Value) override;
  void SetAsLargeInt(Int64 Value) override;
  void SetAsFloat(double Value) override;
  void SetAsCurrency(Currency Value) override;
  void SetAsBCD(const TBcd& Value) override;
  bool IsCurrency() const { return FCurrency; }
  void SetCurrency(bool Value);
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value);
  const String& MinValue() const { return FMinValue; }
  void SetMinValue(const String& Value) { FMinValue = Value; }
  const String& MaxValue() const { return FMaxValue; }
  void SetMaxValue(const String& Value) { FMaxValue = Value; }

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  TBcd GetAsBCD() const override;
  Integer GetDataSize() const override { return Integer(sizeof(TBcd)); }
  Integer GetDefaultWidth() const override;
  void GetText(String& Text, bool DisplayText) const override;
  bool CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const override;

 private:
  void StoreBcd(const TBcd& Value);
  bool FCurrency = false;
  Integer FPrecision = 0;
  String FMinValue;
  String FMaxValue;
};

// ---- boolean --------------------------------------------------------------------------------------------------
class TBooleanField : public TField {
  DECLARE_CLASS(TBooleanField, TField)
  PUBLISHED_ACCESS(TBooleanField);

 public:
  explicit TBooleanField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsBoolean(bool Value) override;
  void SetAsInteger(Integer Value) override;
  // "True;False" by default; either part may be empty.
  const String& DisplayValues() const { return FDisplayValues; }
  void SetDisplayValues(const String& Value);

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  bool GetAsBoolean() const override;
  Integer GetAsInteger() const override;
  Integer GetDataSize() const override { return 2; }
  Integer GetDefaultWidth() const override;
  void GetText(String& Text, bool DisplayText) const override;
  bool CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const override;

 private:
  String FDisplayValues;
  String FTextValues[2];  // [0] false, [1] true
};

// ---- dates and times ------------------------------------------------------------------------------------------
class TDateTimeField : public TField {
  DECLARE_CLASS(TDateTimeField, TField)
  PUBLISHED_ACCESS(TDateTimeField);

 public:
  explicit TDateTimeField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsFloat(double Value) override;
  void SetAsDateTime(TDateTime Value) override;
  void SetAsSQLTimeStamp(const TSQLTimeStamp& Value) override;
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  double GetAsFloat() const override;
  TDateTime GetAsDateTime() const override;
  TSQLTimeStamp GetAsSQLTimeStamp() const override;
  Integer GetDataSize() const override { return 8; }
  Integer GetDefaultWidth() const override;
  void GetText(String& Text, bool DisplayText) const override;
  bool CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const override;
  // Date part only for date fields, time part only for time fields.
  virtual TDateTime Normalize(TDateTime Value) const { return Value; }

  String FDisplayFormat;
};

class TDateField : public TDateTimeField {
  DECLARE_CLASS(TDateField, TDateTimeField)
 public:
  explicit TDateField(TComponent* AOwner);

 protected:
  TDateTime Normalize(TDateTime Value) const override;
  Integer GetDataSize() const override { return 4; }
};

class TTimeField : public TDateTimeField {
  DECLARE_CLASS(TTimeField, TDateTimeField)
 public:
  explicit TTimeField(TComponent* AOwner);

 protected:
  TDateTime Normalize(TDateTime Value) const override;
  Integer GetDataSize() const override { return 4; }
};

// SQL time stamps (with milliseconds): values are TSQLTimeStamp Variants.
class TSQLTimeStampField : public TField {
  DECLARE_CLASS(TSQLTimeStampField, TField)
  PUBLISHED_ACCESS(TSQLTimeStampField);

 public:
  explicit TSQLTimeStampField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsFloat(double Value) override;
  void SetAsDateTime(TDateTime Value) override;
  void SetAsSQLTimeStamp(const TSQLTimeStamp& Value) override;
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  double GetAsFloat() const override;
  TDateTime GetAsDateTime() const override;
  TSQLTimeStamp GetAsSQLTimeStamp() const override;
  Integer GetDataSize() const override { return Integer(sizeof(TSQLTimeStamp)); }
  Integer GetDefaultWidth() const override { return 19; }
  void GetText(String& Text, bool DisplayText) const override;

 private:
  String FDisplayFormat;
};

// ---- binary fields ------------------------------------------------------------------------------------------
class TBinaryField : public TField {
  DECLARE_CLASS(TBinaryField, TField)
 public:
  explicit TBinaryField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsBytes(const TBytes& Value) override;

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  TBytes GetAsBytes() const override;
  void GetText(String& Text, bool DisplayText) const override;
};

class TBytesField : public TBinaryField {
  DECLARE_CLASS(TBytesField, TBinaryField)
 public:
  explicit TBytesField(TComponent* AOwner);

 protected:
  Integer GetDataSize() const override { return FSize; }
};

class TVarBytesField : public TBinaryField {
  DECLARE_CLASS(TVarBytesField, TBinaryField)
 public:
  explicit TVarBytesField(TComponent* AOwner);

 protected:
  Integer GetDataSize() const override { return FSize + 2; }
};

// Blob fields: binary values as byte arrays, memo values as text. DisplayText is "(BLOB)"/"(MEMO)" style
// ("(Blob)" when null); AsString gives the text (memo) or the bytes read as Latin-1 (binary blobs).
class TBlobField : public TField {
  DECLARE_CLASS(TBlobField, TField)
  PUBLISHED_ACCESS(TBlobField);

 public:
  explicit TBlobField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsBytes(const TBytes& Value) override;
  bool IsBlob() const override { return true; }
  void Clear() override;
  TBlobType BlobType() const { return FDataType; }
  void SetBlobType(TBlobType Value);
  Integer BlobSize() const;
  bool Modified() const { return FBlobModified; }
  void SetModified(bool Value) { FBlobModified = Value; }
  void LoadFromStream(TStream* Stream);
  void SaveToStream(TStream* Stream) const;
  void LoadFromFile(const String& FileName);
  void SaveToFile(const String& FileName) const;
  bool IsMemo() const;

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  TBytes GetAsBytes() const override;
  Integer GetDataSize() const override { return 0; }
  void GetText(String& Text, bool DisplayText) const override;

 private:
  bool FBlobModified = false;
};

class TMemoField : public TBlobField {
  DECLARE_CLASS(TMemoField, TBlobField)
 public:
  explicit TMemoField(TComponent* AOwner);
};

class TWideMemoField : public TBlobField {
  DECLARE_CLASS(TWideMemoField, TBlobField)
 public:
  explicit TWideMemoField(TComponent* AOwner);
};

class TGraphicField : public TBlobField {
  DECLARE_CLASS(TGraphicField, TBlobField)
 public:
  explicit TGraphicField(TComponent* AOwner);
};

// ---- other fields -----------------------------------------------------------------------------------------------
class TVariantField : public TField {
  DECLARE_CLASS(TVariantField, TField)
 public:
  explicit TVariantField(TComponent* AOwner);
  void SetAsString(const String& Value) override;
  void SetAsInteger(Integer Value) override;
  void SetAsLargeInt(Int64 Value) override;
  void SetAsFloat(double Value) override;
  void SetAsCurrency(Currency Value) override;
  void SetAsBoolean(bool Value) override;
  void SetAsDateTime(TDateTime Value) override;

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  Integer GetAsInteger() const override;
  Int64 GetAsLargeInt() const override;
  double GetAsFloat() const override;
  Currency GetAsCurrency() const override;
  bool GetAsBoolean() const override;
  TDateTime GetAsDateTime() const override;
  Integer GetDataSize() const override { return 16; }
};

// Aggregate fields: their value comes from the data set (GetAggregateValue); they live in AggFields.
class TAggregateField : public TField {
  DECLARE_CLASS(TAggregateField, TField)
  PUBLISHED_ACCESS(TAggregateField);

 public:
  explicit TAggregateField(TComponent* AOwner);
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value);
  const String& DisplayFormat() const { return FDisplayFormat; }
  void SetDisplayFormat(const String& Value);
  Integer GroupingLevel() const { return FGroupingLevel; }
  void SetGroupingLevel(Integer Value) { FGroupingLevel = Value; }
  const String& IndexName() const { return FIndexName; }
  void SetIndexName(const String& Value) { FIndexName = Value; }
  TFieldType ResultType() const { return FResultType; }
  void SetResultType(TFieldType Value) { FResultType = Value; }

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
  String GetAsString() const override;
  void GetText(String& Text, bool DisplayText) const override;

 private:
  bool FActive = false;
  String FExpression;
  String FDisplayFormat;
  Integer FGroupingLevel = 0;
  String FIndexName;
  TFieldType FResultType = ftUnknown;
};

// Object fields: types exist so that definitions and layouts name them; values are not supported.
class TObjectField : public TField {
  DECLARE_CLASS(TObjectField, TField)
 public:
  explicit TObjectField(TComponent* AOwner);
  ~TObjectField() override;
  TFields* Fields() const { return FFields; }
  const String& ObjectType() const { return FObjectType; }
  void SetObjectType(const String& Value) { FObjectType = Value; }

 protected:
  String GetAsString() const override { return GetClassDesc(); }
  void GetText(String& Text, bool) const override { Text = GetClassDesc(); }

 private:
  TFields* FFields;
  String FObjectType;
};

class TADTField : public TObjectField {
  DECLARE_CLASS(TADTField, TObjectField)
 public:
  explicit TADTField(TComponent* AOwner);
};
class TArrayField : public TObjectField {
  DECLARE_CLASS(TArrayField, TObjectField)
 public:
  explicit TArrayField(TComponent* AOwner);
};
class TDataSetField : public TObjectField {
  DECLARE_CLASS(TDataSetField, TObjectField)
 public:
  explicit TDataSetField(TComponent* AOwner);
  TDataSet* NestedDataSet() const { return FNestedDataSet; }

 private:
  TDataSet* FNestedDataSet = nullptr;
};
class TReferenceField : public TDataSetField {
  DECLARE_CLASS(TReferenceField, TDataSetField)
 public:
  explicit TReferenceField(TComponent* AOwner);
  const String& ReferenceTableName() const { return FReferenceTableName; }
  void SetReferenceTableName(const String& Value) { FReferenceTableName = Value; }

 private:
  String FReferenceTableName;
};
class TInterfaceField : public TField {
  DECLARE_CLASS(TInterfaceField, TField)
 public:
  explicit TInterfaceField(TComponent* AOwner);

 protected:
  Variant GetAsVariant() const override;
  void SetVarValue(const Variant& Value) override;
};
class TIDispatchField : public TInterfaceField {
  DECLARE_CLASS(TIDispatchField, TInterfaceField)
 public:
  explicit TIDispatchField(TComponent* AOwner);
};

// ---- TFields / TFieldList -------------------------------------------------------------------------------------
// The fields of a data set in their order. The list owns nothing; destroying the data set frees its fields.
class TFields : public TObject {
  DECLARE_CLASS(TFields, TObject)
 public:
  explicit TFields(TDataSet* ADataSet) : FDataSet(ADataSet) {}
  ~TFields() override;

  void Add(TField* Field);
  void Remove(TField* Field);
  // Frees every field.
  void Clear();
  // "Duplicate field name '%s'" / "Field name missing" checks.
  void CheckFieldName(const String& FieldName) const;
  void CheckFieldNames(const String& FieldNames) const;
  TField* FindField(const String& FieldName) const;
  TField* FieldByName(const String& FieldName) const;  // "Field '%s' not found"
  TField* FieldByNumber(Integer FieldNo) const;
  void GetFieldNames(TStrings* List) const;
  Integer IndexOf(const TField* Field) const;
  Integer Count() const { return Integer(FList.size()); }
  TField* Fields(Integer Index) const;  // "Field index out of range"
  TField* operator[](Integer Index) const { return Fields(Index); }
  TDataSet* DataSet() const { return FDataSet; }
  const std::vector<TField*>& List() const { return FList; }
  TNotifyEvent OnChange;

 protected:
  void Changed();
  void SetFieldIndex(TField* Field, Integer Value);

 private:
  friend class TField;
  friend class TDataSet;
  TDataSet* FDataSet;
  std::vector<TField*> FList;
};

// All fields of a data set as one flat list by full name (the same as Fields without object fields).
class TFieldList : public TObject {
  DECLARE_CLASS(TFieldList, TObject)
 public:
  explicit TFieldList(TDataSet* ADataSet) : FDataSet(ADataSet) {}
  Integer Count() const;
  TField* Fields(Integer Index) const;
  TField* operator[](Integer Index) const { return Fields(Index); }
  TField* Find(const String& Name) const;
  TField* FieldByName(const String& Name) const;
  bool Updated() const { return FUpdated; }
  void SetUpdated(bool Value) { FUpdated = Value; }
  void Update() { FUpdated = true; }

 private:
  TDataSet* FDataSet;
  bool FUpdated = false;
};

// ---- filter expressions --------------------------------------------------------------------------------------
// One test of a stored value that a filter reduces to, so that a data set holding its rows in typed columns
// can run the filter on them without reading records. Null reads as an empty text and sorts before every
// value (as in the filter evaluator).
struct TStoredFilterTerm {
  enum TOp : Byte {
    // texts (Text is the pattern's literal part, case-folded when CaseInsensitive)
    opTextEqual, opTextPrefix, opTextSuffix, opTextContains, opTextAny,
    // numbers and dates against Number
    opEQ, opNE, opLT, opLE, opGT, opGE
  };
  Integer FieldNo = 0;
  TOp Op = opTextAny;
  bool CaseInsensitive = false;
  String Text;
  double Number = 0;
  bool DateValue = false;  // the constant is a date: only date fields compare with it
};

// A data set's record filter: accepts or refuses the record the data set reads while filtering (state
// dsFilter). Made from the Filter text once per text (TCompiledFilterText).
class TRecordFilter {
 public:
  virtual ~TRecordFilter() = default;
  virtual bool Evaluate(TDataSet* DataSet) = 0;
  // The filter as tests of stored values that must all hold (nullptr when it cannot be put that way).
  virtual const std::vector<TStoredFilterTerm>* StoredTerms() const { return nullptr; }
};

// ---- TDataSet ----------------------------------------------------------------------------------------------
class TDataSet : public TComponent {
  DECLARE_CLASS(TDataSet, TComponent)
  PUBLISHED_ACCESS(TDataSet);

 public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // ---- opening and closing ---------------------------------------------------------------------------------
  bool Active() const { return FState != dsInactive && FState != dsOpening; }
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  void Loaded() override;
  // An Active read from a stream that Loaded will apply; a data set that opens later on its own terms takes it.
  bool StreamedActive() const { return FStreamedActive; }
  void SetStreamedActive(bool Value) { FStreamedActive = Value; }

  // ---- navigation --------------------------------------------------------------------------------------------
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  Integer MoveBy(Integer Distance);
  bool Bof() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool IsEmpty() const { return FActiveRecord >= FRecordCount; }
  Integer RecNo() const { return GetRecNo(); }
  virtual void SetRecNo(Integer Value) { (void)Value; }
  Integer RecordCount() const { return GetRecordCount(); }
  Integer RecordSize() const { return GetRecordSize(); }
  bool FindFirst();
  bool FindLast();
  bool FindNext();
  bool FindPrior();
  bool Found() const { return FFound; }
  virtual bool FindRecord(bool Restart, bool GoForward);
  virtual bool IsSequenced() const { return true; }
  virtual bool IsUniDirectional() const { return false; }
  // Re-reads the records around the current one (rmExact: it must still exist; rmCenter: centre it).
  virtual void Resync(TResyncMode Mode);
  void Refresh();

  // ---- editing ------------------------------------------------------------------------------------------------
  void Edit();
  void Insert();
  void Append();
  void Post();
  void Cancel();
  void Delete();
  void CheckBrowseMode();
  void UpdateRecord();
  // Appends/inserts a record with the values of the first fields (Unassigned leaves a field alone).
  void AppendRecord(std::initializer_list<Variant> Values);
  void InsertRecord(std::initializer_list<Variant> Values);
  void SetFields(std::initializer_list<Variant> Values);
  void SetFields(const std::vector<Variant>& Values);
  void ClearFields();
  bool Modified() const { return FModified; }
  bool CanModify() const { return GetCanModify(); }
  virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }

  // ---- bookmarks -------------------------------------------------------------------------------------------
  TBookmark GetBookmark();
  void GotoBookmark(const TBookmark& Bookmark);
  virtual bool BookmarkValid(const TBookmark& Bookmark);
  // Both empty 0; an empty one orders first; otherwise the descendant's order (the base compares bytes).
  virtual Integer CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2);
  void FreeBookmark(TBookmark& Bookmark) { Bookmark.clear(); }
  TBookmark Bookmark() { return GetBookmark(); }
  void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
  Integer BookmarkSize() const { return FBookmarkSize; }
  bool BookmarkAvailable();

  // ---- controls -----------------------------------------------------------------------------------------------
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount != 0; }

  // ---- searching --------------------------------------------------------------------------------------------
  // KeyFields "a;b" with KeyValues a Variant array for several fields. Text fields (and loPartialKey)
  // compare as text, loCaseInsensitive through the locale (Cyrillic included); others by value.
  virtual bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  // The ResultFields' values (a Variant array for several) of the first matching record, Null when none;
  // the cursor does not move.
  virtual Variant Lookup(const String& KeyFields, const Variant& KeyValues, const String& ResultFields);

  // ---- fields ------------------------------------------------------------------------------------------------
  TFields* Fields() const { return FFields; }
  TFields* AggFields() const { return FAggFields; }
  TFieldList* FieldList() const { return FFieldList; }
  TFieldDefs* FieldDefs() const { return FFieldDefs; }
  void SetFieldDefs(TFieldDefs* Value);
  TFieldDefList* FieldDefList() const { return FFieldDefList; }
  TIndexDefs* IndexDefs();
  Integer FieldCount() const { return FFields->Count(); }
  bool DefaultFields() const { return FDefaultFields; }
  // A data field of the name, else an aggregate field of the name; nil when neither exists.
  TField* FindField(const String& FieldName) const;
  TField* FieldByName(const String& FieldName) const;
  TField* FieldByNumber(Integer FieldNo) const { return FFields->FieldByNumber(FieldNo); }
  void GetFieldList(TList* List, const String& FieldNames) const;
  void GetFieldList(std::vector<TField*>& List, const String& FieldNames) const;
  std::vector<TField*> GetFieldList(const String& FieldNames) const;
  void GetFieldNames(TStrings* List) const;
  void CheckFieldNames(const String& FieldNames) const;
  // Values of the named fields (a Variant array for several); writing spreads an array over them.
  Variant FieldValues(const String& FieldNames) const;
  void SetFieldValues(const String& FieldNames, const Variant& Value);
  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
  bool ObjectView() const { return false; }

  // ---- field values ----------------------------------------------------------------------------------------
  // See the header comment: each pair serves the other by default.
  virtual bool GetFieldData(TField* Field, Variant& Value);
  // The field's current value as stored, without a Variant, for its text; false (the default) when it has to
  // come through GetFieldData. A descendant that changes what GetFieldData reads answers false.
  virtual bool GetFieldCell(TField* Field, TFieldCell& Cell) {
    (void)Field;
    (void)Cell;
    return false;
  }
  virtual bool GetFieldData(TField* Field, TValueBuffer& Buffer, bool NativeFormat);
  bool GetFieldData(TField* Field, TValueBuffer& Buffer) { return GetFieldData(Field, Buffer, true); }
  virtual void SetFieldData(TField* Field, const Variant& Value);
  virtual void SetFieldData(TField* Field, const TValueBuffer* Buffer, bool NativeFormat);
  void SetFieldData(TField* Field, const TValueBuffer* Buffer) { SetFieldData(Field, Buffer, true); }
  // The field's value in the other value states (dsOldValue, dsCurValue, dsNewValue).
  virtual Variant GetStateFieldValue(TDataSetState State, TField* Field);
  virtual void SetStateFieldValue(TDataSetState State, TField* Field, const Variant& Value);
  // Value of an aggregate field (Null unless the descendant keeps aggregates).
  virtual Variant GetAggregateValue(TField* Field);
  // A stream over a blob field's value in the current record; writing ones store on destruction.
  virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);
  virtual bool GetCurrentRecord(TRecBuf Buffer);
  // A blob stream of the field was closed (descendants that pin blob data release it).
  virtual void CloseBlob(TField* Field) { (void)Field; }

  // ---- filtering ----------------------------------------------------------------------------------------
  const String& Filter() const { return FFilterText; }
  virtual void SetFilter(const String& Value);
  bool Filtered() const { return FFiltered; }
  virtual void SetFiltered(bool Value);
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  virtual void SetFilterOptions(TFilterOptions Value);
  // Replaces OnFilterRecord and re-filters an open filtered data set.
  virtual void SetOnFilterRecord(const TFilterRecordEvent& Value);

  // ---- links -----------------------------------------------------------------------------------------------
  TDataSource* DataSource() const { return GetDataSource(); }
  bool IsLinkedTo(TDataSource* ADataSource) const;
  Integer BlockReadSize() const { return FBlockReadSize; }
  virtual void SetBlockReadSize(Integer Value);
  // Records of the buffer ring (what the data links see).
  Integer BufferCount() const { return FBufferCount; }
  Integer ActiveRecord() const { return FActiveRecord; }
  TRecBuf ActiveBuffer() const { return FActiveRecord < Integer(FBuffers.size()) ? FBuffers[FActiveRecord] : 0; }
  void CursorPosChanged() { FCurrentRecord = -1; }
  void UpdateCursorPos();
  // Broadcasts Event to the data sources (and handles the data set's own part of it).
  virtual void DataEvent(TDataEvent Event, NativeInt Info);

  // ---- component -----------------------------------------------------------------------------------------
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

  // ---- events -------------------------------------------------------------------------------------------
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
  TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
  TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
  TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
  TDataSetNotifyEvent BeforeRefresh, AfterRefresh;
  TDataSetNotifyEvent OnCalcFields, OnNewRecord;
  TDataSetErrorEvent OnDeleteError, OnEditError, OnPostError;
  TFilterRecordEvent OnFilterRecord;

 protected:
  // ---- record buffers ------------------------------------------------------------------------------------
  virtual TRecBuf AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecBuf& Buffer) = 0;
  virtual TGetResult GetRecord(TRecBuf Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual Integer GetRecordSize() const { return 0; }
  virtual void InitRecord(TRecBuf Buffer);
  virtual void InternalInitRecord(TRecBuf Buffer) { (void)Buffer; }
  virtual void ClearCalcFields(TRecBuf Buffer) { (void)Buffer; }
  virtual void CalculateFields(TRecBuf Buffer);
  virtual void GetCalcFields(TRecBuf Buffer);
  virtual void RefreshInternalCalcFields(TRecBuf Buffer) { CalculateFields(Buffer); }
  void UpdateCalcFields();
  Integer CalcFieldsSize() const { return FCalcFieldsSize; }  // number of calculated and lookup fields
  bool InternalCalcFields() const { return FInternalCalcFields; }
  TRecBuf CalcBuffer() const { return FCalcBuffer; }
  TRecBuf TempBuffer() const { return FRecordCount < Integer(FBuffers.size()) ? FBuffers[FRecordCount] : 0; }
  TRecBuf Buffers(Integer Index) const { return FBuffers[Index]; }
  Integer RecordCountInBuffers() const { return FRecordCount; }
  Integer CurrentRecord() const { return FCurrentRecord; }
  // The buffer that field reads and writes use in the current state: the active one while browsing and
  // editing (none on an empty set), the calculation buffer (dsCalcFields), the filter buffer (dsFilter).
  virtual TRecBuf GetActiveRecBuf();
  TRecBuf FFilterBuffer = 0;

  // ---- the buffer ring -------------------------------------------------------------------------------------
  void SetBufferCount(Integer Value);
  void SetBufListSize(Integer Value);
  void UpdateBufferCount();
  Integer GetNextRecords();
  Integer GetPriorRecords();
  bool GetNextRecord();
  bool GetPriorRecord();
  void SetCurrentRecord(Integer Index);
  void MoveBuffer(Integer CurIndex, Integer NewIndex);
  void ActivateBuffers();
  void ClearBuffers();
  void CheckBiDirectional() const;
  void SetActiveRecord(Integer Value) { FActiveRecord = Value; }

  // ---- cursor hooks -------------------------------------------------------------------------------------
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual void InternalInitFieldDefs() {}
  virtual void InternalHandleException();
  virtual void InternalAddRecord(TRecBuf Buffer, bool Append);
  virtual void InternalDelete();
  virtual void InternalPost();  // the base checks the required fields
  virtual void InternalCancel() {}
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalRefresh() {}
  virtual void InternalGotoBookmark(const TBookmark& Bookmark) = 0;
  virtual void InternalSetToRecord(TRecBuf Buffer) = 0;
  virtual void GetBookmarkData(TRecBuf Buffer, TBookmark& Data) = 0;
  virtual void SetBookmarkData(TRecBuf Buffer, const TBookmark& Data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecBuf Buffer) = 0;
  virtual void SetBookmarkFlag(TRecBuf Buffer, TBookmarkFlag Value) = 0;
  virtual Integer GetRecordCount() const { return -1; }
  virtual Integer GetRecNo() const { return -1; }
  virtual bool GetCanModify() const { return true; }
  virtual void OpenCursor(bool InfoQuery = false);
  virtual void CloseCursor();
  void OpenCursorComplete();
  void DoInternalOpen();
  void InitFieldDefs();
  virtual void InitFieldDefsFromFields();
  virtual void CreateFields();
  virtual void BindFields(bool Binding);
  virtual void DestroyFields();
  virtual TClass GetFieldClass(TFieldType FieldType) const;
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // Converts a value buffer between the data set's layout and the native one (FieldValueToBuffer).
  virtual void DataConvert(TField* Field, const TValueBuffer& Source, TValueBuffer& Dest, bool ToNative);
  // A field or index definition collection changed.
  virtual void DefChanged(TObject* Sender) { (void)Sender; }
  void SetState(TDataSetState Value);
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);
  void SetModified(bool Value) { FModified = Value; }
  void SetBookmarkSize(Integer Value) { FBookmarkSize = Value; }
  void SetFound(bool Value) { FFound = Value; }
  void SetBOF(bool Value) { FBOF = Value; }
  void SetEOF(bool Value) { FEOF = Value; }
  void CheckActive() const;
  void CheckInactive() const;
  void CheckCanModify() const;
  void CheckRequiredFields();
  virtual void CheckFieldCompatibility(TField* Field, TFieldDef* FieldDef);
  virtual void CheckParentState() {}
  void CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& ErrorEvent);
  bool InternalOpenComplete() const { return FInternalOpenComplete; }

  // ---- filtering in the base ------------------------------------------------------------------------------
  // Whether Filtered asks for filtering (a Filter text or an OnFilterRecord handler).
  bool FilterActive() const;
  // Runs Filter and OnFilterRecord on the record in Buffer (state dsFilter with Buffer as filter buffer).
  // An exception of a handler other than EAbort goes to InternalHandleException and refuses the record.
  virtual bool FilterRecord(TRecBuf Buffer);
  // The compiled Filter text (nullptr when empty or not filtered).
  TRecordFilter* FilterExpr() const { return FFilterExpr.get(); }
  // Compiles Filter text for the base filter; descendants that filter themselves may return nullptr.
  virtual std::unique_ptr<TRecordFilter> CreateFilterExpr(const String& Text, TFilterOptions Options);
  void RebuildFilterExpr();
  // Called when the filter conditions changed on an open data set: the base re-reads from the first record.
  virtual void FilterChanged();

  // ---- searching in the base -----------------------------------------------------------------------------
  // True when the current record (as the fields read it) matches; Fields and KeyValues as Locate takes them.
  bool RecordMatchesKey(const std::vector<TField*>& Fields, const Variant& KeyValues, TLocateOptions Options);
  // Scans the records with the temporary buffer (state dsFilter); with SyncCursor a match becomes current.
  virtual bool LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options, bool SyncCursor);

  // ---- events ---------------------------------------------------------------------------------------------
  virtual void DoAfterCancel();
  virtual void DoAfterClose();
  virtual void DoAfterDelete();
  virtual void DoAfterEdit();
  virtual void DoAfterInsert();
  virtual void DoAfterOpen();
  virtual void DoAfterPost();
  virtual void DoAfterRefresh();
  virtual void DoAfterScroll();
  virtual void DoBeforeCancel();
  virtual void DoBeforeClose();
  virtual void DoBeforeDelete();
  virtual void DoBeforeEdit();
  virtual void DoBeforeInsert();
  virtual void DoBeforeOpen();
  virtual void DoBeforePost();
  virtual void DoBeforeRefresh();
  virtual void DoBeforeScroll();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();

  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSource;
  friend class TDataLink;
  friend class TField;
  friend class TFields;
  friend class TFieldDefs;
  friend class TFieldDef;
  friend class TDefCollection;
  friend class TBlobStream;
  void AddDataSource(TDataSource* DataSource);
  void RemoveDataSource(TDataSource* DataSource);
  void BeginInsertAppend();
  void EndInsertAppend();
  void AddField(TField* Field);
  void RemoveField(TField* Field);

  TDataSetState FState = dsInactive;
  bool FBOF = true;
  bool FEOF = true;
  bool FModified = false;
  bool FFound = false;
  bool FStreamedActive = false;
  bool FDefaultFields = false;
  bool FInternalOpenComplete = false;
  bool FAutoCalcFields = true;
  bool FInternalCalcFields = false;
  bool FFiltered = false;
  Integer FCalcFieldsSize = 0;
  Integer FBookmarkSize = 0;
  Integer FBlockReadSize = 0;
  Integer FBufferCount = 0;
  Integer FRecordCount = 0;
  Integer FActiveRecord = 0;
  Integer FCurrentRecord = -1;
  Integer FDisableCount = 0;
  Integer FFieldDataBridge = 0;
  TDataSetState FDisableState = dsInactive;
  TDataEvent FEnableEvent = deDataSetChange;
  TBufferList FBuffers;
  TRecBuf FCalcBuffer = 0;
  TFields* FFields;
  TFields* FAggFields;
  TFieldList* FFieldList;
  TFieldDefs* FFieldDefs;
  TFieldDefList* FFieldDefList;
  TIndexDefs* FIndexDefs = nullptr;
  std::vector<TDataSource*> FDataSources;
  TDataLink* FFirstDataLink = nullptr;
  String FFilterText;
  TFilterOptions FFilterOptions;
  std::unique_ptr<TRecordFilter> FFilterExpr;
};

// Publishes the data set's common properties and events for a descendant's PUBLISHED_BEGIN block:
//   PUBLISHED_BEGIN(TMyDataSet) PublishDataSetProperties(P); ... own properties ...; PublishDataSetActive(P);
//   PUBLISHED_END
template <class C>
void PublishDataSetProperties(TPublisher<C>& P) {
  P.Property("AutoCalcFields", &C::AutoCalcFields, &C::SetAutoCalcFields).Default(true);
  P.Property("Filter", &C::Filter, &C::SetFilter);
  P.Property("Filtered", &C::Filtered, &C::SetFiltered).Default(false);
  P.Property("FilterOptions", &C::FilterOptions, &C::SetFilterOptions).Default(TFilterOptions());
  P.Event("BeforeOpen", &C::BeforeOpen);
  P.Event("AfterOpen", &C::AfterOpen);
  P.Event("BeforeClose", &C::BeforeClose);
  P.Event("AfterClose", &C::AfterClose);
  P.Event("BeforeInsert", &C::BeforeInsert);
  P.Event("AfterInsert", &C::AfterInsert);
  P.Event("BeforeEdit", &C::BeforeEdit);
  P.Event("AfterEdit", &C::AfterEdit);
  P.Event("BeforePost", &C::BeforePost);
  P.Event("AfterPost", &C::AfterPost);
  P.Event("BeforeCancel", &C::BeforeCancel);
  P.Event("AfterCancel", &C::AfterCancel);
  P.Event("BeforeDelete", &C::BeforeDelete);
  P.Event("AfterDelete", &C::AfterDelete);
  P.Event("BeforeScroll", &C::BeforeScroll);
  P.Event("AfterScroll", &C::AfterScroll);
  P.Event("BeforeRefresh", &C::BeforeRefresh);
  P.Event("AfterRefresh", &C::AfterRefresh);
  P.Event("OnCalcFields", &C::OnCalcFields);
  P.Event("OnDeleteError", &C::OnDeleteError);
  P.Event("OnEditError", &C::OnEditError);
  P.Event("OnFilterRecord", &C::OnFilterRecord);
  P.Event("OnNewRecord", &C::OnNewRecord);
  P.Event("OnPostError", &C::OnPostError);
}
// Active goes last so that a written layout sets it after everything it depends on (reading keeps a
// streamed Active until Loaded anyway).
template <class C>
void PublishDataSetActive(TPublisher<C>& P) {
  P.Property("Active", &C::Active, &C::SetActive).Default(false);
}

// ---- blob stream ------------------------------------------------------------------------------------------
// Memory stream over a blob field's value in the current record. Writing modes need edit or insert state
// and a modifiable field; a modified stream stores its bytes when it is destroyed.
class TBlobStream : public TMemoryStream {
  DECLARE_CLASS(TBlobStream, TMemoryStream)
 public:
  TBlobStream(TField* Field, TBlobStreamMode Mode);
  ~TBlobStream() override;
  using TStream::Write;
  Integer Write(const void* Buffer, Integer Count) override;
  void SetSize(Int64 NewSize) override;
  void Truncate();

 private:
  TField* FField;
  TBlobStreamMode FMode;
  bool FModified = false;
};

// ---- TDataSource -----------------------------------------------------------------------------------------
class TDataSource : public TComponent {
  DECLARE_CLASS(TDataSource, TComponent)
  PUBLISHED_ACCESS(TDataSource);

 public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;

  void Edit();
  bool IsLinkedTo(TDataSet* ADataSet) const;
  TDataSet* DataSet() const { return FDataSet; }
  // "Circular datalinks are not allowed" when ADataSet takes its data from this source.
  void SetDataSet(TDataSet* ADataSet);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  TDataSetState State() const { return FState; }
  const std::vector<TDataLink*>& DataLinks() const { return FDataLinks; }

  TNotifyEvent OnStateChange;
  TDataChangeEvent OnDataChange;
  TNotifyEvent OnUpdateData;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TDataSet;
  friend class TDataLink;
  void AddDataLink(TDataLink* DataLink);
  void RemoveDataLink(TDataLink* DataLink);
  void DataEvent(TDataEvent Event, NativeInt Info);
  void NotifyDataLinks(TDataEvent Event, NativeInt Info);
  void SetState(TDataSetState Value);
  void UpdateState();

  TDataSet* FDataSet = nullptr;
  std::vector<TDataLink*> FDataLinks;
  bool FEnabled = true;
  bool FAutoEdit = true;
  TDataSetState FState = dsInactive;
};

// ---- TDataLink -------------------------------------------------------------------------------------------
// Connects a data-aware object to a data source. ActiveRecord is relative to the link's window of
// BufferCount records inside the data set's buffer ring; the data set keeps the largest BufferCount of its
// links.
class TDataLink : public TPersistent {
  DECLARE_CLASS(TDataLink, TPersistent)
 public:
  TDataLink();
  ~TDataLink() override;

  bool Edit();
  void UpdateRecord();
  Integer MoveBy(Integer Distance);
  virtual bool ExecuteAction(TObject* Action);
  virtual bool UpdateAction(TObject* Action);
  // Data sets this link depends on (the grid's own master-detail checks).
  virtual TDataSet* GetDetailDataSet() const { return nullptr; }

  bool Active() const { return FActive; }
  Integer ActiveRecord() const { return GetActiveRecord(); }
  virtual void SetActiveRecord(Integer Value);
  bool Bof() const;
  bool Eof() const;
  Integer BufferCount() const { return GetBufferCount(); }
  virtual void SetBufferCount(Integer Value);
  TDataSet* DataSet() const;
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* ADataSource);
  bool DataSourceFixed() const { return FDataSourceFixed; }
  void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
  bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  Integer RecordCount() const { return GetRecordCount(); }
  // First buffer of the link's window in the data set's ring.
  Integer FirstRecord() const { return FFirstRecord; }

  // Called by the data source; dispatches to the virtual reactions below.
  virtual void DataEvent(TDataEvent Event, NativeInt Info);

 protected:
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged();
  virtual void DataSetScrolled(Integer Distance);
  virtual void FocusControl(TField*& Field) { (void)Field; }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* Field) { (void)Field; }
  virtual void UpdateData() {}
  virtual Integer GetActiveRecord() const;
  virtual Integer GetBufferCount() const { return FBufferCount; }
  virtual Integer GetRecordCount() const;
  void UpdateRange();

 private:
  friend class TDataSource;
  friend class TDataSet;
  void SetActive(bool Value);
  void SetEditing(bool Value);
  void UpdateState();

  TDataSource* FDataSource = nullptr;
  TDataLink* FNext = nullptr;
  Integer FFirstRecord = 0;
  Integer FBufferCount = 1;
  bool FReadOnly = false;
  bool FActive = false;
  bool FEditing = false;
  bool FUpdating = false;
  bool FDataSourceFixed = false;
};

// Link whose data source feeds a detail data set.
class TDetailDataLink : public TDataLink {
  DECLARE_CLASS(TDetailDataLink, TDataLink)
};

// The master side of a master/detail pair: Fields are the master's FieldNames; OnMasterChange runs when
// the master's current record (or one of those fields) changes, OnMasterDisable when the link goes inactive.
class TMasterDataLink : public TDetailDataLink {
  DECLARE_CLASS(TMasterDataLink, TDetailDataLink)
 public:
  explicit TMasterDataLink(TDataSet* ADataSet = nullptr);
  ~TMasterDataLink() override;
  const String& FieldNames() const { return FFieldNames; }
  void SetFieldNames(const String& Value);
  TList* Fields() const { return FFields; }
  TDataSet* GetDetailDataSet() const override { return FDataSet; }

  TNotifyEvent OnMasterChange;
  TNotifyEvent OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;

 private:
  TDataSet* FDataSet;
  String FFieldNames;
  TList* FFields;
};

// Link of a control that shows one field.
class TFieldDataLink : public TDataLink {
  DECLARE_CLASS(TFieldDataLink, TDataLink)
 public:
  TFieldDataLink() = default;
  bool Edit();
  void Modified() { FModified = true; }
  void Reset() { RecordChanged(nullptr); }

  bool CanModify() const;
  TComponent* Control() const { return FControl; }
  void SetControl(TComponent* Value) { FControl = Value; }
  bool Editing() const { return FEditing; }
  TField* Field() const { return FField; }
  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  bool IsModified() const { return FModified; }

  TNotifyEvent OnDataChange;
  TNotifyEvent OnEditingChange;
  TNotifyEvent OnUpdateData;
  TNotifyEvent OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void FocusControl(TField*& Field) override;
  void LayoutChanged() override;
  void RecordChanged(TField* Field) override;
  void UpdateData() override;

 private:
  void SetEditing(bool Value);
  void SetField(TField* Value);
  void UpdateField();

  TField* FField = nullptr;
  String FFieldName;
  TComponent* FControl = nullptr;
  bool FEditing = false;
  bool FModified = false;
};

// ---- TParams / TParam -----------------------------------------------------------------------------------
class TParam : public TCollectionItem {
  DECLARE_CLASS(TParam, TCollectionItem)
  PUBLISHED_ACCESS(TParam);

 public:
  explicit TParam(TCollection* Collection = nullptr);
  TParam(TParams* AParams, TParamType AParamType);

  void Assign(TPersistent* Source) override;
  void AssignField(TField* Field);
  void AssignFieldValue(TField* Field, const Variant& Value);
  void Clear();
  Integer GetDataSize() const;
  void LoadFromFile(const String& FileName, TFieldType BlobType);
  void LoadFromStream(TStream* Stream, TFieldType BlobType);
  bool IsEqual(const TParam* Value) const;

  const String& Name() const { return FName; }
  void SetName(const String& Value);
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value);
  TParamType ParamType() const { return FParamType; }
  void SetParamType(TParamType Value) { FParamType = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  Integer Precision() const { return FPrecision; }
  void SetPrecision(Integer Value) { FPrecision = Value; }
  Integer NumericScale() const { return FNumericScale; }
  void SetNumericScale(Integer Value) { FNumericScale = Value; }
  bool Bound() const { return FBound; }
  void SetBound(bool Value) { FBound = Value; }
  bool IsNull() const { return VarIsClear(FData) || FData.IsNull(); }
  // Setting a value binds the parameter; DataType follows the value's type while it is ftUnknown.
  const Variant& Value() const { return FData; }
  void SetValue(const Variant& V);
  String AsString() const;
  void SetAsString(const String& V);
  String AsWideString() const { return AsString(); }
  void SetAsWideString(const String& V);
  Integer AsInteger() const;
  void SetAsInteger(Integer V);
  SmallInt AsSmallInt() const { return SmallInt(AsInteger()); }
  void SetAsSmallInt(SmallInt V);
  Word AsWord() const { return Word(AsInteger()); }
  void SetAsWord(Word V);
  Int64 AsLargeInt() const;
  void SetAsLargeInt(Int64 V);
  double AsFloat() const;
  void SetAsFloat(double V);
  Currency AsCurrency() const;
  void SetAsCurrency(Currency V);
  Currency AsBCD() const { return AsCurrency(); }
  void SetAsBCD(Currency V);
  TBcd AsFMTBCD() const;
  void SetAsFMTBCD(const TBcd& V);
  bool AsBoolean() const;
  void SetAsBoolean(bool V);
  TDateTime AsDateTime() const;
  void SetAsDateTime(TDateTime V);
  TDateTime AsDate() const { return AsDateTime(); }
  void SetAsDate(TDateTime V);
  TDateTime AsTime() const { return AsDateTime(); }
  void SetAsTime(TDateTime V);
  TSQLTimeStamp AsSQLTimeStamp() const;
  void SetAsSQLTimeStamp(const TSQLTimeStamp& V);
  String AsMemo() const { return AsString(); }
  void SetAsMemo(const String& V);
  TBytes AsBlob() const { return AsBytes(); }
  void SetAsBlob(const TBytes& V);
  TBytes AsBytes() const;
  void SetAsBytes(const TBytes& V);
  String Text() const { return AsString(); }
  void SetText(const String& V) { SetAsString(V); }
  TParams* Collection() const;

 protected:
  String GetDisplayName() const override { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }

 private:
  void SetTyped(TFieldType Type, const Variant& V);
  String FName;
  Variant FData;
  TFieldType FDataType = ftUnknown;
  TParamType FParamType = ptUnknown;
  Integer FSize = 0;
  Integer FPrecision = 0;
  Integer FNumericScale = 0;
  bool FBound = false;
};

class TParams : public TCollection {
  DECLARE_CLASS(TParams, TCollection)
 public:
  explicit TParams(TPersistent* Owner = nullptr);

  void Assign(TPersistent* Source) override;
  // Copies the values of the parameters of Value that this list has by name.
  void AssignValues(TParams* Value);
  void AddParam(TParam* Value);
  void RemoveParam(TParam* Value);
  TParam* CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType);
  TParam* AddParameter() { return static_cast<TParam*>(Add()); }
  void GetParamList(TList* List, const String& ParamNames);
  void GetParamList(std::vector<TParam*>& List, const String& ParamNames);
  bool IsEqual(TParams* Value) const;
  // The SQL text with every :name marker replaced by "?"; with DoCreate the list is rebuilt with one
  // parameter per distinct name in order of appearance. Markers inside quoted strings, quoted identifiers
  // and comments do not count; "::" (a type cast) is kept as it is; ":"name"" takes a quoted name.
  String ParseSQL(const String& SQL, bool DoCreate);
  // Every marker name in order of appearance (repeats included).
  static QStringList MarkerNames(const String& SQL);
  TParam* FindParam(const String& Value) const;    // case-insensitive; nullptr when absent
  TParam* ParamByName(const String& Value) const;  // "Parameter '%s' not found"
  Variant ParamValues(const String& ParamName) const;
  void SetParamValues(const String& ParamName, const Variant& Value);
  TParam* Items(Integer Index) const { return static_cast<TParam*>(TCollection::Items(Index)); }
  TParam* operator[](Integer Index) const { return Items(Index); }
  TPersistent* Owner() const { return FOwner; }

 protected:
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

// ---- TDataModule ---------------------------------------------------------------------------------------------
// Root component of data modules: reads its class's layout (InitInheritedComponent) after construction, then
// runs OnCreate; OnDestroy runs before the owned components go. Live data modules are found by name for
// references of other layouts ("DataModule6.workers").
class TDataModule : public TComponent {
  DECLARE_CLASS(TDataModule, TComponent)
  PUBLISHED_ACCESS(TDataModule);

 public:
  explicit TDataModule(TComponent* AOwner);
  // Without the layout (CreateNew).
  TDataModule(TComponent* AOwner, Integer Dummy);
  ~TDataModule() override;
  void AfterConstruction() override;

  bool OldCreateOrder() const { return FOldCreateOrder; }
  void SetOldCreateOrder(bool Value) { FOldCreateOrder = Value; }
  Integer DesignOffsetX = 0, DesignOffsetY = 0, DesignHeight = 150, DesignWidth = 215, DesignPixelsPerInch = 96;

  TNotifyEvent OnCreate;
  TNotifyEvent OnDestroy;

  static TDataModule* FindDataModule(const String& Name);
  // The owned components that have no parent of their own (fields go with their data sets).
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;

 protected:
  virtual void DoCreate();
  virtual void DoDestroy();

 private:
  bool FOldCreateOrder = false;
  bool FReadLayout = true;
};
