// Data drivers: components that fill a memory table from a reader data set and write its changed records
// back. TDataDriverEh reads from ProviderDataSet and applies changes to it; TCustomSQLDataDriverEh keeps
// SQL commands with macros and generated statements and runs them through a connection provider
// (IConnectionProviderEh) or the default resolver. TADODataDriverEh is the SQL driver over the framework's
// ADO connection: every value reaches the server as a bound parameter.
//
// Applying changes (ApplyUpdates): each logged record goes to UpdateRecord; a database error there is
// decided by OnUpdateError (default: raise). A record whose key the provider no longer holds, an update
// or delete that changes no row, and a record with no command to apply it are update errors too, never
// counted as applied.
#pragma once

#include <memory>
#include <vector>

#include "framework/db/DB.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/memtable/MemTableDataEh.h"

// Declares the layers between a memory table and its source of rows. The base driver runs the
// flow: produce a reader, build the structure, read records, apply logged changes. The SQL driver
// keeps that flow and overrides its Default steps to work through command objects, whose text is
// turned into a final form with macros. Execution goes to interfaces and resolver objects, while
// dialect objects cover what differs between servers. The ADO classes at the end supply
// parameter-binding commands and the connection provider. Out parameters carry a cursor and the
// duty to free it between the layers.
class TADOConnection;
class TDataDriverEh;
class TCustomSQLDataDriverEh;
class TCustomSQLCommandEh;
class TServerSpecOperationsEh;

// The answers ApplyUpdates understands after a database error. ueaBreakAbortEh leaves the loop
// quietly, ueaBreakRaiseEh rethrows, ueaRetryEh runs the same record again, and ueaCountinueSkip
// goes on without merging the record. ueaCountinueEh merges it and goes on; a successful update
// sets the same value.
enum TUpdateErrorActionEh { ueaBreakAbortEh, ueaBreakRaiseEh, ueaCountinueEh, ueaRetryEh, ueaCountinueSkip };

// The link from a driver to whatever it feeds. The consumer is a plain TObject, so it need not be
// a memory table; the base driver's destructor tests for that class before detaching it.
struct IDataDriverConsumerEh : public virtual IInterface {
  DECLARE_IID("{E390BBF2-666F-43D7-8CC8-1FA2BA8263D1}")
  virtual void SetDriverConsumer(TObject* Value) = 0;
  virtual TObject* GetDriverConsumer() = 0;
};

using TDataDriverProduceDataReaderEhEvent =
    std::function<void(TDataDriverEh* DataDriver, TDataSet*& DataReader, bool& FreeOnEof)>;
using TDataDriverBuildDataStructEhEvent = std::function<void(TDataDriverEh* DataDriver, TMTDataStructEh* DataStruct)>;
using TDataDriverReadRecordEhEvent = std::function<void(TDataDriverEh* DataDriver, TMemTableDataEh* MemTableData,
                                                        TMemoryRecordEh* MemRec, bool& ProviderEOF)>;
using TDataDriverAssignFieldValueEhEvent =
    std::function<void(TDataDriverEh* DataDriver, TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec,
                       Integer DataFieldIndex, TDataValueVersionEh DataValueVersion, TDataSet* ReaderDataSet)>;
using TDataDriverRecordEhEvent =
    std::function<void(TDataDriverEh* DataDriver, TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec)>;
using TDataDriverUpdateErrorEhEvent = std::function<void(
    TDataDriverEh* DataDriver, TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec, TUpdateErrorActionEh& Action)>;

// In the designer (not while loading), tells a windowed owner that Component changed, so the designer refreshes.
void NotifyDesignOwnerChanged(TComponent* Component);

// Most steps come in pairs: X calls the event if one is set, otherwise DefaultX. Descendants
// should override DefaultX, which keeps the events working, and a handler can call the public
// DefaultX itself for cases it does not want to treat.
class TDataDriverEh : public TComponent, public IDataDriverConsumerEh {
  DECLARE_CLASS(TDataDriverEh, TComponent)
 public:
  explicit TDataDriverEh(TComponent* AOwner);
  ~TDataDriverEh() override;
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  // Interface references are not counted. The component's owner decides its lifetime, so releasing
  // the last interface pointer deletes nothing.
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }

  // The pointer is stored without ownership or a free notification, so a consumer must clear it
  // before it dies; the driver's destructor still looks at it.
  void SetDriverConsumer(TObject* Value) override { FDataDriverConsumer = Value; }
  TObject* GetDriverConsumer() override { return FDataDriverConsumer; }

  // Answers false while FSideParentable is off, even if the pointers match.
  virtual bool SideParentIs(TComponent* Component) { return FSideParentable && Component == FSideParent; }
  // Called after a structure has been taken from a data set's fields, so a descendant can add to
  // it. A structure built by OnBuildDataStruct does not come through here.
  virtual void StructBuiltFromFields(TMTDataStructEh*) {}
  virtual void AssignSideParent(TComponent* Component) {
    // Ignored unless a descendant has turned FSideParentable on; it starts false.
    if (FSideParentable) FSideParent = Component;
  }
  // The base driver has no connection to wait for, so it never postpones and the request to queue
  // a data set does nothing.
  virtual bool ConnectionIsPostponed() { return false; }
  virtual void AddPostponedActivationDataSet(TDataSet*) {}
  virtual Integer ApplyUpdates(TMemTableDataEh* MemTableData);
  virtual Integer DefaultUpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec);
  virtual TDataSet* GetDataReader();
  virtual Integer ReadData(TMemTableDataEh* MemTableData, Integer Count);
  virtual bool RefreshReaderParamsFromCursor(TDataSet* DataSet);
  virtual void AssignFieldValue(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec, Integer DataFieldIndex,
                                TDataValueVersionEh DataValueVersion, TDataSet* ReaderDataSet);
  virtual void BuildDataStruct(TMTDataStructEh* DataStruct);
  virtual void ConsumerClosed(TObject* ConsumerDataSet);
  virtual void DefaultAssignFieldValue(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec, Integer DataFieldIndex,
                                       TDataValueVersionEh DataValueVersion, TDataSet* ReaderDataSet);
  virtual void DefaultBuildDataStruct(TMTDataStructEh* DataStruct);
  virtual void DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof);
  virtual void DefaultReadRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* Rec, bool& ProviderEOF);
  virtual void DefaultRefreshRecord(TMemoryRecordEh* MemRecord);
  // Takes the decision when OnUpdateError is not set. A descendant can choose another action here
  // and stay open to the event.
  virtual void DefaultUpdateError(TMemTableDataEh*, TMemoryRecordEh*, TUpdateErrorActionEh& Action) {
    Action = ueaBreakRaiseEh;
  }
  virtual void RefreshReader();
  virtual void RefreshRecord(TMemoryRecordEh* MemRecord);
  virtual void SetReaderParamsFromCursor(TDataSet* DataSet);
  virtual void UpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec);

  bool ProviderEOF() const { return FProviderEOF; }
  // Setting true may delete the reader, so pointers taken from GetDataReader or ReaderDataSet must
  // not be used afterwards.
  void SetProviderEOF(bool Value);
  bool ResolveToDataSet() const { return FResolveToDataSet; }
  // When off, DefaultUpdateRecord returns 0 and leaves the provider data set alone.
  void SetResolveToDataSet(bool Value) { FResolveToDataSet = Value; }
  const String& KeyFields() const { return FKeyFields; }
  // Names separated by semicolons, such as "ID;Line". If empty, DefaultUpdateRecord falls back to
  // all comparable stored fields, but DefaultRefreshRecord raises because it needs an explicit
  // key.
  void SetKeyFields(const String& Value) { FKeyFields = Value; }
  TDataSet* ProviderDataSet() const { return FProviderDataSet; }
  void SetProviderDataSet(TDataSet* Value);
  TDataSet* ReaderDataSet() const { return FReaderDataSet; }

  // A handler that sets FreeOnEof to true hands the reader over: the driver deletes it at the end
  // of the data. It must therefore be a heap object that nobody else frees. BuildDataStruct also
  // uses this event to learn the fields, unless OnBuildDataStruct is set.
  TDataDriverProduceDataReaderEhEvent OnProduceDataReader;
  // Replaces the whole building step; neither the reader nor the provider is consulted.
  TDataDriverBuildDataStructEhEvent OnBuildDataStruct;
  // The handler fills one record and must move its source forward itself. It has to set
  // ProviderEOF to true at the end, otherwise a ReadData call with a negative count never
  // finishes. The record of that last call is discarded.
  TDataDriverReadRecordEhEvent OnReadRecord;
  // Called for each structure field, both on reading and on refreshing a record. In a refresh by
  // DefaultRefreshRecord the version is dvvRefreshValue and ReaderDataSet is the provider, so a
  // handler must not assume that it gets the reader.
  TDataDriverAssignFieldValueEhEvent OnAssignFieldValue;
  // An update handler that returns normally counts as success with result 1. It reports failure by
  // raising EDatabaseError, which is what leads to OnUpdateError.
  TDataDriverRecordEhEvent OnRefreshRecord, OnUpdateRecord;
  // Action arrives as ueaBreakRaiseEh, so a handler that only logs the error still lets it be
  // raised.
  TDataDriverUpdateErrorEhEvent OnUpdateError;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The update result of the last UpdateRecord (DefaultUpdateRecord's answer; events count as 1).
  Integer FLastUpdateResult = 0;
  TObject* FDataDriverConsumer = nullptr;
  String FKeyFields;
  // Not owned. Notification clears the pointer when the data set is destroyed first.
  TDataSet* FProviderDataSet = nullptr;
  // Starts true because there is nothing to read yet: ReadData returns 0 until GetDataReader has
  // produced a reader and cleared it.
  bool FProviderEOF = true;
  TDataSet* FReaderDataSet = nullptr;
  // True only while the driver owns FReaderDataSet and has to delete it at the end of the data.
  bool FReaderDataSetFreeOnEof = false;
  bool FResolveToDataSet = true;
  TComponent* FSideParent = nullptr;
  String FSideParentName;
  // Indexed by structure field, holding the matching field index in the data set being read, or
  // -1. Its validity is judged by size alone, so it must be cleared before reading from another
  // data set: one with the same names in another order would otherwise fill the wrong fields.
  std::vector<Integer> FDataToRecFields;
  bool FSideParentable = false;
  // The provider's parameters (for master/detail through the provider); nullptr when it has none.
  virtual TParams* ProviderParams() const;
};

// Bookmark helpers of the default updates.
Integer CompareDataSetBookmarks(TDataSet* DataSet, const TBookmark& B1, const TBookmark& B2);
bool DataSetBookmarkValid(TDataSet* DataSet, const TBookmark& B);

// ---- SQL commands ---------------------------------------------------------------------------------------------------
enum TSQLCommandTypeEh { cthSelectQuery, cthUpdateQuery, cthTable, cthStoredProc };
// How filter and sort text enter the select statement. FilterTextSupported and
// OrderByTextSupported test only the two Use values; the others concern the form of the inserted
// text.
enum TSpecMacrosUsageEh {
  smuUseFilterMacroEh,
  smuFilterAsWhereClauseEh,
  smuFilterWithANDPrecedingEh,
  smuUseSortOrderMacroEh,
  smuSortOrderAsOrderByClauseEh,
  smuSortOrderWithCommaPrecedingEh
};
using TSpecMacrosUsagesEh = TSet<TSpecMacrosUsageEh, 8>;
// One flag for each kind of statement. The set in TDynaSQLParamsEh starts empty, so generation has
// to be asked for.
enum TDynaSQLOptionEh { dsoDynamicSQLInsertEh, dsoDynamicSQLUpdateEh, dsoDynamicSQLDeleteEh };
using TDynaSQLOptionsEh = TSet<TDynaSQLOptionEh, 8>;
// Where the list of updatable fields comes from; the list property is the default.
enum TTableFieldListSourceEh { tflsListPropertyEh, tflsDataBaseSchemaEh };

// Keeps two texts: the one set by the user and the final one sent for execution, with a flag
// telling that the second is out of date. The parameter methods do nothing here, so a command
// without parameters needs no override; TADOSQLCommandEh fills them in.
class TCustomSQLCommandEh : public TPersistent {
  DECLARE_CLASS(TCustomSQLCommandEh, TPersistent)
 public:
  // The driver owns its commands through unique_ptr, and the command keeps only a plain pointer
  // back. A command must not be used after its driver is gone.
  explicit TCustomSQLCommandEh(TCustomSQLDataDriverEh* ADataDriver);
  ~TCustomSQLCommandEh() override;
  void Assign(TPersistent* Source) override;
  virtual TSQLCommandTypeEh GetDefaultCommandType();
  TStrings* CommandText() const { return FCommandText.get(); }
  void SetCommandText(TStrings* Value);
  TSQLCommandTypeEh CommandType() const { return FCommandType; }
  void SetCommandType(TSQLCommandTypeEh Value) { FCommandType = Value; }
  virtual void CommandTextChanged();
  // Cursor and FreeOnEof are results. A statement may leave Cursor empty; when FreeOnEof comes
  // back true, whoever receives the cursor has to delete it after use.
  virtual Integer Execute(TDataSet*& Cursor, bool& FreeOnEof);
  // The base has no parameter list, so callers must be ready for nullptr.
  virtual TParams* GetParams() { return nullptr; }
  virtual void FormFinalCommandText();
  virtual void RebuildParams() {}
  // The place where a descendant takes parameter values from a record before execution.
  virtual void RefreshParams(TMemoryRecordEh*, TDataValueVersionEh) {}
  virtual void SetParams(TParams*) {}
  // Only raises the flag and forms nothing. Call it whenever something the final text depends on
  // has changed, such as a macro value, or the old text stays in use.
  void FinalCommandTextObsolete() { FFinalCommandTextObsolete = true; }
  TStrings* FinalCommandText();
  TCustomSQLDataDriverEh* DataDriver() const { return FDataDriver; }
  String GetNamePath() const override { return QStringLiteral("SQLCommand"); }

 protected:
  std::unique_ptr<TStringList> FCommandText;
  TSQLCommandTypeEh FCommandType = cthSelectQuery;
  TCustomSQLDataDriverEh* FDataDriver;
  std::unique_ptr<TStringList> FFinalCommandText;
  // Starts true because no final text has been formed yet.
  bool FFinalCommandTextObsolete = true;
};

class TMacroVarsEh;

// The two built-in macros, one for the filter and one for the sort order. Each has a name, which
// is the placeholder looked for, and a value, which is the text put in its place.
class TSpecMacrosEh : public TPersistent {
  DECLARE_CLASS(TSpecMacrosEh, TPersistent)
 public:
  explicit TSpecMacrosEh(TMacroVarsEh* AMacroVars) : FMacroVars(AMacroVars) {}
  void Assign(TPersistent* Source) override;
  const String& FilterMacroName() const { return FFilterMacroName; }
  void SetFilterMacroName(const String& V) { FFilterMacroName = V; }
  const String& SortOrderMacroName() const { return FSortOrderMacroName; }
  void SetSortOrderMacroName(const String& V) { FSortOrderMacroName = V; }
  const String& FilterMacroValue() const { return FFilterMacroValue; }
  void SetFilterMacroValue(const String& V);
  const String& SortOrderMacroValue() const { return FSortOrderMacroValue; }
  void SetSortOrderMacroValue(const String& V);

 private:
  // The percent signs are part of the name, so a command text must contain exactly %Filter% or
  // %SortOrder%.
  String FFilterMacroName = QStringLiteral("%Filter%");
  String FSortOrderMacroName = QStringLiteral("%SortOrder%");
  String FSortOrderMacroValue, FFilterMacroValue;
  // Plain pointer to the TMacroVarsEh that owns this object.
  TMacroVarsEh* FMacroVars;
};

// Holds the user's macros and the built-in ones for all commands of one driver, so a single change
// can affect the final text of several commands.
class TMacroVarsEh : public TPersistent {
  DECLARE_CLASS(TMacroVarsEh, TPersistent)
 public:
  explicit TMacroVarsEh(TCustomSQLDataDriverEh* ADataDriver);
  ~TMacroVarsEh() override;
  void Assign(TPersistent* Source) override;
  TCustomSQLDataDriverEh* DataDriver() const { return FDataDriver; }
  TSpecMacrosEh* SpecMacros() const { return FSpecMacros.get(); }
  TSpecMacrosUsagesEh SpecMacrosUsages() const { return FSpecMacrosUsages; }
  void SetSpecMacrosUsages(TSpecMacrosUsagesEh Value);
  // Named text variables replaced in the command texts, in order.
  Integer MacroCount() const { return Integer(FMacros.size()); }
  void SetMacro(const String& Name, const String& Value);
  String Macro(const String& Name) const;
  void ClearMacros();
  // Works on a copy: the result is returned and Text stays as it was, so calls can be chained, one
  // for each macro.
  String SubstituteMacro(const String& Text, const String& MacroName, const String& MacroValue) const;
  // Scanning finds nothing in this class; both methods leave the given list unchanged.
  void ScanAllForMacros(TStrings*) {}
  void ScanStrForMacros(const String&, TStrings*) {}
  void Changed();

 private:
  // Lets a command walk FMacros directly; the public methods give access by name only.
  friend class TCustomSQLCommandEh;
  TCustomSQLDataDriverEh* FDataDriver;
  // A vector and not a map, because the order matters when one value contains another macro. With
  // %A% = "x = %B%" followed by %B% = "1", the result is "x = 1"; in the reverse order %B% would
  // remain in the text.
  std::vector<std::pair<String, String>> FMacros;
  // Neither Use value is in the default set, so filter and sort text count as unsupported until
  // they are switched on.
  TSpecMacrosUsagesEh FSpecMacrosUsages{smuFilterAsWhereClauseEh, smuSortOrderAsOrderByClauseEh};
  std::unique_ptr<TSpecMacrosEh> FSpecMacros;
};

// Settings for statements generated from a record: the table, the fields to write, the key and
// which kinds of statement to generate.
class TDynaSQLParamsEh : public TPersistent {
  DECLARE_CLASS(TDynaSQLParamsEh, TPersistent)
 public:
  explicit TDynaSQLParamsEh(TCustomSQLDataDriverEh* ADataDriver) : FDataDriver(ADataDriver) {}
  void Assign(TPersistent* Source) override;
  TCustomSQLDataDriverEh* DataDriver() const { return FDataDriver; }
  const String& UpdateTable() const { return FUpdateTable; }
  void SetUpdateTable(const String& V) { FUpdateTable = V; }
  const String& UpdateFields() const { return FUpdateFields; }
  void SetUpdateFields(const String& V) { FUpdateFields = V; }
  const String& KeyFields() const { return FKeyFields; }
  // Separate from the driver's own KeyFields: setting one does not change the other.
  void SetKeyFields(const String& V) { FKeyFields = V; }
  bool SkipUnchangedFields() const { return FSkipUnchangedFields; }
  void SetSkipUnchangedFields(bool V) { FSkipUnchangedFields = V; }
  TDynaSQLOptionsEh Options() const { return FOptions; }
  void SetOptions(TDynaSQLOptionsEh V) { FOptions = V; }
  TTableFieldListSourceEh UpdateFieldListSource() const { return FUpdateFieldListSource; }
  void SetUpdateFieldListSource(TTableFieldListSourceEh V) { FUpdateFieldListSource = V; }
  void GetUpdateFields(TStrings* List, TMemoryRecordEh* MemRec);

 private:
  TCustomSQLDataDriverEh* FDataDriver;
  String FUpdateTable, FUpdateFields, FKeyFields;
  bool FSkipUnchangedFields = false;
  TDynaSQLOptionsEh FOptions;
  TTableFieldListSourceEh FUpdateFieldListSource = tflsListPropertyEh;
};

// ---- executors --------------------------------------------------------------------------------------------------------
struct ITableFieldsSchemaEh : public virtual IInterface {
  DECLARE_IID("{6E0F9A8E-4C2B-4B8E-9F1D-2A7C5B3E8D10}")
  virtual void GetTableFieldNames(const String& TableName, TStrings* FieldNames) = 0;
};

// What a driver needs from a connection. Processed tells the caller whether the provider took care
// of the call, so callers should set it to false beforehand and look at it afterwards.
struct IConnectionProviderEh : public virtual IInterface {
  DECLARE_IID("{C5744985-A67B-4786-9165-DB99A7CA4831}")
  virtual Integer ExecuteCommand(TCustomSQLDataDriverEh* Driver, TCustomSQLCommandEh* Command, bool& Processed,
                                 bool& FreeOnEof, TDataSet*& Cursor) = 0;
  // Empty bodies keep the table of virtual methods in step. Removing or reordering these would
  // shift every method below them for implementers that were built separately.
  virtual void Reserved2() {}
  virtual void Reserved3() {}
  virtual void Reserved4() {}
  virtual Integer UpdateRecord(TCustomSQLDataDriverEh* Driver, TMemTableDataEh* MemTableData, bool& Processed,
                               TMemoryRecordEh* MemRec) = 0;
  virtual void GetBackUpdatedValues(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec, bool& Processed,
                                    TDataSet* ResDataSet, TCustomSQLCommandEh* Command) = 0;
  virtual void AddPostponedActivationDataSet(TDataSet* DataSet) = 0;
  virtual bool ConnectionIsPostponed() = 0;
  // May be nullptr, as it is for TADOConnectionProviderEh, so test it before use.
  virtual TComponent* GetDesignDataBase() = 0;
  virtual ITableFieldsSchemaEh* GetTableFieldsSchema() = 0;
};

struct IDesignDataBaseEh : public virtual IInterface {
  DECLARE_IID("{01F477A4-8417-4DC9-B93A-1F95D2FF2EB8}")
  virtual void Reserved1() {}
  // There is no Processed here, and Cursor comes before FreeOnEof, unlike in
  // IConnectionProviderEh.
  virtual Integer ExecuteCommand(TCustomSQLCommandEh* Command, TDataSet*& Cursor, bool& FreeOnEof) = 0;
};

using TResolverExecuteCommandEhEvent = std::function<Integer(TCustomSQLDataDriverEh* SQLDataDriver,
                                                             TCustomSQLCommandEh* Command, TDataSet*& Cursor,
                                                             bool& FreeOnEof, bool& Processed)>;
using TResolverGetBackUpdatedValuesEhEvent =
    std::function<void(TCustomSQLDataDriverEh* SQLDataDriver, TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                       TDataSet* ResDataSet, bool& Processed)>;
using TResolverGetServerSpecOperationsEh =
    std::function<void(bool& Processed, TServerSpecOperationsEh*& ServerSpecOperations)>;
using TResolverUpdateRecordEhEvent = std::function<void(TCustomSQLDataDriverEh* SQLDataDriver,
                                                        TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec,
                                                        bool& Processed)>;

// The shared fallback for running commands and updates. It receives the driver with each call and
// keeps none itself, so one resolver can serve many drivers. Its events can take over single
// steps.
class TSQLDataDriverResolver : public TPersistent {
  DECLARE_CLASS(TSQLDataDriverResolver, TPersistent)
 public:
  // The order is Cursor, FreeOnEof, Processed, while IConnectionProviderEh has Processed,
  // FreeOnEof, Cursor. The two flags are both bool references, so exchanging them compiles without
  // a warning.
  virtual Integer ExecuteCommand(TCustomSQLDataDriverEh* Driver, TCustomSQLCommandEh* Command, TDataSet*& Cursor,
                                 bool& FreeOnEof, bool& Processed);
  virtual TServerSpecOperationsEh* GetServerSpecOperations(bool& Processed);
  virtual void DefaultGetUpdatedServerValues(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec,
                                             TCustomSQLCommandEh* Command, TDataSet* ResDataSet, bool& Processed);
  virtual Integer DefaultUpdateRecord(TCustomSQLDataDriverEh* Driver, TMemTableDataEh* MemTableData,
                                      TMemoryRecordEh* MemRec);
  virtual void GetBackUpdatedValues(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec,
                                    TCustomSQLCommandEh* Command, TDataSet* ResDataSet, bool& Processed);
  virtual Integer UpdateRecord(TCustomSQLDataDriverEh* Driver, TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec,
                               bool& Processed);
  TServerSpecOperationsEh* ServerSpecOperations() const { return FServerSpecOperations; }
  // Stores the pointer without taking ownership; this class does not delete the object, so the one
  // who sets it must keep it alive.
  void SetServerSpecOperations(TServerSpecOperationsEh* V) { FServerSpecOperations = V; }
  TResolverExecuteCommandEhEvent OnExecuteCommand;
  TResolverGetBackUpdatedValuesEhEvent OnGetBackUpdatedValues;
  TResolverGetServerSpecOperationsEh OnGetServerSpecOperations;
  TResolverUpdateRecordEhEvent OnUpdateRecord;

 private:
  TServerSpecOperationsEh* FServerSpecOperations = nullptr;
};

// The resolver can be exchanged through SetDefaultSQLDriverResolver, after which the previous one
// belongs to that caller. Ask for it each time and do not keep the pointer.
TSQLDataDriverResolver* DefaultSQLDriverResolver();

// The registry of design-database procedures per driver class: ForceGetNewDesignDataBase runs the procedure of the
// nearest registered ancestor of the driver's class. Registering a class again replaces its procedure.
using TDesignDataBaseProcEh = std::function<void(TCustomSQLDataDriverEh* Driver)>;
void RegisterDesignDataBaseProcEh(TClass DataDriverClass, const TDesignDataBaseProcEh& Proc);
void UnregisterDesignDataBaseProcEh(TClass DataDriverClass);
// Installs Resolver as the default and hands back the previous one (the caller owns it).
TSQLDataDriverResolver* SetDefaultSQLDriverResolver(TSQLDataDriverResolver* Resolver);

// ---- the SQL driver --------------------------------------------------------------------------------------------------
using TDataDriverExecuteCommandEhEvent = std::function<Integer(TCustomSQLDataDriverEh* DataDriver,
                                                               TCustomSQLCommandEh* Command, TDataSet*& Cursor,
                                                               bool& FreeOnEof)>;
using TDataDriverGetBackUpdatedValuesEhEvent = std::function<void(
    TCustomSQLDataDriverEh* DataDriver, TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command, TDataSet* ResDataSet)>;

// Overrides the Default steps of the base, so rows and changes pass through commands and not
// through ProviderDataSet. GetDataReader, ReadData and ApplyUpdates are inherited, which means
// that reader ownership, the end flag and the handling of update errors follow the base rules.
class TCustomSQLDataDriverEh : public TDataDriverEh {
  DECLARE_CLASS(TCustomSQLDataDriverEh, TDataDriverEh)
 public:
  explicit TCustomSQLDataDriverEh(TComponent* AOwner);
  ~TCustomSQLDataDriverEh() override;

  bool ConnectionIsPostponed() override;
  void AddPostponedActivationDataSet(TDataSet* ADataSet) override;
  // The result ends up in FLastUpdateResult through the inherited UpdateRecord, unless
  // OnUpdateRecord is set.
  Integer DefaultUpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec) override;
  bool RefreshReaderParamsFromCursor(TDataSet* DataSet) override;
  void DefaultBuildDataStruct(TMTDataStructEh* DataStruct) override;
  void DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) override;
  void DefaultRefreshRecord(TMemoryRecordEh* MemRecord) override;
  void SetReaderParamsFromCursor(TDataSet* DataSet) override;
  void StructBuiltFromFields(TMTDataStructEh* DataStruct) override;

  virtual void MacroVarsChanged();
  // The factory for the driver's commands. It cannot serve from the base constructor, where a
  // virtual call would still reach this class's version and ignore the descendant's.
  virtual TCustomSQLCommandEh* CreateCommand();
  virtual TSQLCommandTypeEh GetDefaultCommandType(TCustomSQLCommandEh* Command);
  virtual void CommandTextChanged(TCustomSQLCommandEh* Command);
  virtual TServerSpecOperationsEh* InternalGetServerSpecOperations() { return FServerSpecOperations; }
  virtual Integer DefaultExecuteCommand(TCustomSQLCommandEh* Command, TDataSet*& Cursor, bool& FreeOnEof);
  virtual Integer DoUpdateRecord(TMemTableDataEh* MemTableData, TMemoryRecordEh* MemRec);
  virtual Integer ExecuteCommand(TCustomSQLCommandEh* Command, TDataSet*& Cursor, bool& FreeOnEof);
  // False with the default macro settings; a filter can be handed to the server only after
  // smuUseFilterMacroEh is added. OrderByTextSupported depends on smuUseSortOrderMacroEh in the
  // same way.
  virtual bool FilterTextSupported() { return FMacroVars->SpecMacrosUsages().Contains(smuUseFilterMacroEh); }
  // No provider by default. Descendants with a connection override this, and HaveDataConnection
  // then answers correctly without an override of its own.
  virtual IConnectionProviderEh* GetConnectionProvider() { return nullptr; }
  bool HaveDataConnection() { return GetConnectionProvider() != nullptr; }
  virtual bool OrderByTextSupported() { return FMacroVars->SpecMacrosUsages().Contains(smuUseSortOrderMacroEh); }
  virtual void ApplyFilterText(const String& FilterText);
  virtual void ApplyOrderByText(const String& OrderByText);
  virtual void DefaultGetUpdatedServerValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command,
                                             TDataSet* ResDataSet);
  virtual void GenerateDynamicSQLCommand(TMemoryRecordEh* MemRecord, TCustomSQLCommandEh* Command);
  virtual void GetBackUpdatedValues(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command, TDataSet* ResDataSet);
  virtual bool FieldInDynaSQLCommand(TUpdateStatus UpdateStatus, const String& FieldName);

  // The command accessors lend objects the driver owns, and they are null until CreateCommands has
  // run. The SQL text setters below use the same objects without a test, so they must not be
  // called earlier.
  TCustomSQLCommandEh* SelectCommand() const { return FSelectCommand.get(); }
  TCustomSQLCommandEh* UpdateCommand() const { return FUpdateCommand.get(); }
  TCustomSQLCommandEh* InsertCommand() const { return FInsertCommand.get(); }
  TCustomSQLCommandEh* DeleteCommand() const { return FDeleteCommand.get(); }
  TCustomSQLCommandEh* GetrecCommand() const { return FGetrecCommand.get(); }
  // Dialect objects run their auxiliary queries on this command through QueryValue, so any text
  // placed here by others may be replaced during an update.
  TCustomSQLCommandEh* ServiceCommand() const { return FServiceCommand.get(); }
  String SelectSQL() const { return FSelectCommand->CommandText()->Text(); }
  void SetSelectSQL(const String& S) { FSelectCommand->CommandText()->SetText(S); }
  void SetUpdateSQL(const String& S) { FUpdateCommand->CommandText()->SetText(S); }
  void SetInsertSQL(const String& S) { FInsertCommand->CommandText()->SetText(S); }
  void SetDeleteSQL(const String& S) { FDeleteCommand->CommandText()->SetText(S); }
  void SetGetrecSQL(const String& S) { FGetrecCommand->CommandText()->SetText(S); }
  // The text in its final form, while SelectSQL gives it as it was written. Compare the two to see
  // what the macros did.
  String FinalSelectSQL() { return FSelectCommand->FinalCommandText()->Text(); }
  String FinalUpdateSQL() { return FUpdateCommand->FinalCommandText()->Text(); }
  String FinalInsertSQL() { return FInsertCommand->FinalCommandText()->Text(); }
  String FinalDeleteSQL() { return FDeleteCommand->FinalCommandText()->Text(); }
  String FinalGetrecSQL() { return FGetrecCommand->FinalCommandText()->Text(); }
  TDynaSQLParamsEh* DynaSQLParams() const { return FDynaSQLParams.get(); }
  TMacroVarsEh* MacroVars() const { return FMacroVars.get(); }
  TServerSpecOperationsEh* ServerSpecOperations() const { return FServerSpecOperations; }
  void SetServerSpecOperations(TServerSpecOperationsEh* V) { FServerSpecOperations = V; }
  TStrings* SpecParams() const { return FSpecParams.get(); }
  TComponent* DesignDataBase() const { return FDesignDataBase; }

  // Design-time database: a driver placed on a form in the designer has no connection yet; a procedure registered
  // for its class (RegisterDesignDataBaseProcEh) can give it one to run its commands through.
  virtual void SetDesignDataBase(TComponent* Value);
  virtual TCustomSQLDataDriverEh* CreateDesignCopy();
  // Descendants that can make a design database return it here; callers must accept nullptr.
  virtual TComponent* CreateDesignDataBase() { return nullptr; }
  virtual TComponent* ForceGetNewDesignDataBase();
  virtual TComponent* GetDesignDataBase();
  virtual void AssignFromDesignDriver(TCustomSQLDataDriverEh* DesignDriver);

  TDataDriverExecuteCommandEhEvent OnExecuteCommand;
  TDataDriverGetBackUpdatedValuesEhEvent OnGetBackUpdatedValues;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TCustomSQLCommandEh* CommandForStatus(TUpdateStatus Status) const;
  // Members are destroyed in reverse order of declaration, so the macro and dynamic SQL settings
  // below can be gone before the commands. A command's destructor must not reach for them through
  // the driver.
  std::unique_ptr<TCustomSQLCommandEh> FDeleteCommand, FGetrecCommand, FInsertCommand, FSelectCommand, FUpdateCommand,
      FServiceCommand;
  TComponent* FDesignDataBase = nullptr;
  std::unique_ptr<TDynaSQLParamsEh> FDynaSQLParams;
  std::unique_ptr<TMacroVarsEh> FMacroVars;
  TServerSpecOperationsEh* FServerSpecOperations = nullptr;
  std::unique_ptr<TStringList> FSpecParams;
  // Made after construction so that descendants' CreateCommand serves every command.
  void CreateCommands();
};

// ---- server-specific operations ---------------------------------------------------------------------------------------
class TServerSpecOperationsEh : public TObject {
  DECLARE_CLASS(TServerSpecOperationsEh, TObject)
 public:
  TServerSpecOperationsEh() = default;
  virtual void AddWhereByKeyFields(const String& KeyFields, TStrings* CommandText);
  virtual void GetChangedFields(TMemoryRecordEh* MemRec, TStrings* FieldList, TStrings* Changed);
  // The base stands for a general server; the classes declared by SERVER_SPEC_CLASS each answer
  // with their own name.
  virtual String GetServerTypeName() const { return QStringLiteral("AnsiServer"); }
  virtual Integer UpdateRecord(TCustomSQLDataDriverEh* SQLDataDriver, TMemTableDataEh* MemTableData,
                               TMemoryRecordEh* MemRec);
  // The base brings nothing back after an update. A dialect overrides this when the server sets
  // values itself, such as a generated key.
  virtual void GetBackUpdatedValues(TCustomSQLDataDriverEh*, TMemoryRecordEh*, TCustomSQLCommandEh*, TDataSet*) {}
  virtual void GenerateDynaSQLCommand(TMemoryRecordEh* MemRec, TCustomSQLCommandEh* Command);
  // The three hooks are empty here, so the command is left as it was for a dialect that does not
  // override them.
  virtual void GenerateDeleteCommand(TMemoryRecordEh*, TCustomSQLCommandEh*) {}
  virtual void GenerateUpdateCommand(TMemoryRecordEh*, TCustomSQLCommandEh*) {}
  virtual void GenerateInsertCommand(TMemoryRecordEh*, TCustomSQLCommandEh*) {}

 protected:
  // Runs Query on the driver's service command and gives the first field of its first row (Null: no row).
  Variant QueryValue(TCustomSQLDataDriverEh* Driver, const String& Query);
  void SetRecordValue(TMemoryRecordEh* MemRec, const String& FieldName, const Variant& Value);
};

// Declares one dialect class with the three overrides a dialect has to define. A class added
// through it needs all three bodies, or the program does not link; the rest comes from
// TServerSpecOperationsEh.
#define SERVER_SPEC_CLASS(Cls)                          \
  class Cls : public TServerSpecOperationsEh {          \
    DECLARE_CLASS(Cls, TServerSpecOperationsEh)         \
   public:                                              \
    String GetServerTypeName() const override;          \
    Integer UpdateRecord(TCustomSQLDataDriverEh* D, TMemTableDataEh* M, TMemoryRecordEh* R) override; \
    void GetBackUpdatedValues(TCustomSQLDataDriverEh* D, TMemoryRecordEh* R, TCustomSQLCommandEh* C, \
                              TDataSet* Res) override;  \
  };
// The macro body ends with its own semicolon, so these lines carry none.
SERVER_SPEC_CLASS(TOracleSpecOperationsEh)
SERVER_SPEC_CLASS(TMSSQLSpecOperationsEh)
SERVER_SPEC_CLASS(TInterbaseSpecOperationsEh)
SERVER_SPEC_CLASS(TInfromixSpecOperationsEh)
SERVER_SPEC_CLASS(TDB2SpecOperationsEh)
SERVER_SPEC_CLASS(TSybaseSpecOperationsEh)
SERVER_SPEC_CLASS(TMSAccessSpecOperationsEh)
#undef SERVER_SPEC_CLASS

using TServerSpecOperationsFactoryEh = std::function<TServerSpecOperationsEh*()>;
// Registers a dialect under its server type name; a name already present raises.
void RegisterServerSpecOperations(const String& ServerTypeName, const TServerSpecOperationsFactoryEh& Factory);
// A new operations object for a registered server type name (nullptr when unknown).
TServerSpecOperationsEh* CreateServerSpecOperations(const String& ServerTypeName);
TStrings* ServerSpecOperationsRegistry();

// ---- over the framework's ADO connection ------------------------------------------------------------------------------
// A command whose ":name" parameters are bound from the record ("OLD_name" takes the value before the change).
class TADOSQLCommandEh : public TCustomSQLCommandEh {
  DECLARE_CLASS(TADOSQLCommandEh, TCustomSQLCommandEh)
 public:
  explicit TADOSQLCommandEh(TCustomSQLDataDriverEh* ADataDriver);
  ~TADOSQLCommandEh() override;
  TParams* GetParams() override;
  void RebuildParams() override;
  // If a record's ID was changed from 5 to 7, :ID takes 7 when the current version is asked for
  // and :OLD_ID takes 5. A statement such as "update T set ID = :ID where ID = :OLD_ID" therefore
  // still finds its row.
  void RefreshParams(TMemoryRecordEh* MemRecord, TDataValueVersionEh DataValueVersion) override;
  void SetParams(TParams* AParams) override;
  void FormFinalCommandText() override;

 private:
  // Owned here and lent through GetParams, so callers must not delete the list.
  std::unique_ptr<TParams> FParams;
};

// Executes the driver's commands on an ADO connection: selects open a query (the reader, freed by the
// driver at its end), other statements run with their parameters bound and answer the rows they changed.
class TADOConnectionProviderEh : public TComponent, public IConnectionProviderEh, public ITableFieldsSchemaEh {
  DECLARE_CLASS(TADOConnectionProviderEh, TComponent)
 public:
  explicit TADOConnectionProviderEh(TComponent* AOwner) : TComponent(AOwner) {}
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  // As in the driver, references are not counted and the component's owner controls the lifetime.
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);

  Integer ExecuteCommand(TCustomSQLDataDriverEh* Driver, TCustomSQLCommandEh* Command, bool& Processed,
                         bool& FreeOnEof, TDataSet*& Cursor) override;
  // Leaves Processed as the caller set it, so a caller that started with false goes on to update
  // through the driver's commands.
  Integer UpdateRecord(TCustomSQLDataDriverEh*, TMemTableDataEh*, bool&, TMemoryRecordEh*) override { return 0; }
  // Rows a statement returned ("returning ...") go into the record's fields of the same names; after an
  // insert without them, the field named by AUTO_INCREMENT_FIELD takes the session's last sequence value.
  void GetBackUpdatedValues(TCustomSQLDataDriverEh* Driver, TMemoryRecordEh* MemRec, bool& Processed,
                            TDataSet* ResDataSet, TCustomSQLCommandEh* Command) override;
  void AddPostponedActivationDataSet(TDataSet* DataSet) override;
  bool ConnectionIsPostponed() override { return false; }
  TComponent* GetDesignDataBase() override { return nullptr; }
  // The provider is its own schema source. The pointer stays valid only as long as the provider
  // exists and needs no release.
  ITableFieldsSchemaEh* GetTableFieldsSchema() override { return this; }
  void GetTableFieldNames(const String& TableName, TStrings* FieldNames) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  // A plain pointer to a connection that lives elsewhere; it has to be cleared when that component
  // is removed, which arrives through Notification.
  TADOConnection* FConnection = nullptr;
};

// Joins the SQL driver to ADO by overriding two points: CreateCommand, which supplies commands
// with bound parameters, and GetConnectionProvider. The provider can be shared between drivers
// through SetConnectionProvider or be the driver's own, made for a connection given to
// SetConnection.
class TADODataDriverEh : public TCustomSQLDataDriverEh {
  DECLARE_CLASS(TADODataDriverEh, TCustomSQLDataDriverEh)
 public:
  explicit TADODataDriverEh(TComponent* AOwner);
  ~TADODataDriverEh() override;
  TCustomSQLCommandEh* CreateCommand() override;
  // Null until a provider or a connection has been set, and HaveDataConnection is false until
  // then.
  IConnectionProviderEh* GetConnectionProvider() override { return FProvider; }
  TADOConnectionProviderEh* ConnectionProvider() const { return FProvider; }
  void SetConnectionProvider(TADOConnectionProviderEh* Value);
  // Its own provider over Connection.
  void SetConnection(TADOConnection* Value);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TADOConnectionProviderEh* FProvider = nullptr;
  // Kept apart from FProvider, which is the one in use and may have been set from outside. The
  // separate pointer tells the driver's own provider from one that belongs to somebody else.
  TADOConnectionProviderEh* FOwnProvider = nullptr;
};
