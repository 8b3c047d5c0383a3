// The ADO components on ODBC: a connection, commands, and data sets that are static client cursors over a
// fully fetched result (TCustomClientDataSetStore underneath).
//
//   TADOConnection   ConnectionString (an ODBC string or the ADO form "Provider=MSDASQL.1;...;Extended
//                    Properties=..."), Open/Close/Connected, LoginPrompt with OnLogin, transactions, Execute.
//   TADOCommand      CommandText with ":name" parameters, Execute (also for statements that return rows).
//   TADOQuery        SQL (a string list), Parameters, Prepared, ExecSQL/RowsAffected, Requery, the client-side
//                    Sort text ("marka DESC, s_nom ASC") and Filter/Filtered (the framework's filter syntax).
//   TADOTable        TableName ("schema.table"), IndexFieldNames; the one data set that writes its changes
//                    back (UPDATE/INSERT/DELETE keyed by the row's values as read).
//   TADODataSet      CommandText, or a recordset returned by a command.
//
// Queries and data sets over commands are read-only: a grid cannot post into them, because nothing would
// reach the server. Changes go through commands.
//
// Column types, as the application's driver options deliver them (see OdbcDriver.h for the full table):
//   bool (BoolsAsChar=1)           TStringField, Size 5, "1" / "0"
//   varchar(n), char(n), name      TWideStringField, Size n
//   text (TextAsLongVarchar=1)     TWideMemoField
//   smallint / integer / bigint    TSmallintField / TIntegerField / TLargeintField
//   real, double precision         TFloatField
//   numeric(p,s)                   TBCDField when s <= 4 and p <= 18 (the value fits a Currency), otherwise
//                                  TFMTBCDField (plain numeric included: its scale is not known in advance)
//   date / time / timestamp        TDateField / TTimeField / TDateTimeField
//   bytea                          TBlobField
//
// Errors: a failure reported by the driver or the server raises EOleException carrying the server's message
// (and its SQLSTATE); misuse of the components raises EADOError.
//
// User text and SQL: put values into statements as parameters wherever the text can have them
// (":name" marks, bound through ODBC, never spliced into the text). Where a statement has to be assembled,
// write every value with the helpers below and nothing else:
//   QuotedSqlStr(Text)        a string literal: quotes doubled; a text with a backslash becomes E'...' with
//                             the backslashes doubled, so the literal means the same whatever the server's
//                             standard_conforming_strings says. A NUL character is refused (EConvertError).
//   SqlDateLiteral(Date)      DATE 'yyyy-mm-dd' (never a locale text, which the server may read month-first)
//   SqlDateLiteral(Text)      to_date('dd.mm.yyyy', 'DD.MM.YYYY') for a text typed as dd.mm.yyyy; refuses
//                             anything else with a Russian message (EConvertError)
//   SqlLiteral(Value)         any Variant: NULL, true/false, integers and floats in C notation, Currency and
//                             BCD values exactly, dates as TIMESTAMP '...', strings through QuotedSqlStr
// Numbers typed by users go through the application's strict number normalisation first.
#pragma once

#include <QDeadlineTimer>
#include <memory>
#include <vector>

#include "framework/ado/OdbcDriver.h"
#include "framework/db/DB.h"
#include "framework/db/DBRecordStore.h"

class TADOConnection;
class TADOCommand;
class TCustomADODataSet;

// ---- errors ----------------------------------------------------------------------------------------------
DECLARE_EXCEPTION(EADOError, EDatabaseError)

// A failure the provider reported: Message() is the driver's or server's text (several records one per line).
class EOleException : public Exception {
 public:
  EOleException(const String& Msg, const String& ASource, const String& ASqlState, Integer ANativeError)
      : Exception(Msg), Source(ASource), SqlState(ASqlState), NativeError(ANativeError) {}
  const char* ClassName() const override { return "EOleException"; }
  String Source;    // "Microsoft OLE DB Provider for ODBC Drivers" in the platform; here the driver's name
  String SqlState;  // five characters ("42P01", "28P01", "08001" ...); empty when unknown
  Integer NativeError = 0;
  // HRESULT-style code (always DB_E_ERRORSINCOMMAND's value, as the provider reports server errors).
  Integer ErrorCode = Integer(0x80040E14);
};

// ---- enumerations (kept for layouts; every data set here is a static client cursor) ---------------------
enum TCursorLocation { clUseServer, clUseClient };
ENUM_TYPEINFO(TCursorLocation, clUseServer, clUseClient)
enum TCursorType { ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic };
ENUM_TYPEINFO(TCursorType, ctUnspecified, ctOpenForwardOnly, ctKeyset, ctDynamic, ctStatic)
enum TADOLockType { ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic };
ENUM_TYPEINFO(TADOLockType, ltUnspecified, ltReadOnly, ltPessimistic, ltOptimistic, ltBatchOptimistic)
enum TParameterDirection { pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue };
ENUM_TYPEINFO(TParameterDirection, pdUnknown, pdInput, pdOutput, pdInputOutput, pdReturnValue)
enum TParameterAttribute { paSigned, paNullable, paLong };
ENUM_TYPEINFO(TParameterAttribute, paSigned, paNullable, paLong)
using TParameterAttributes = TSet<TParameterAttribute, 8>;

// ---- parameters ------------------------------------------------------------------------------------------
class TParameters;

class TParameter : public TCollectionItem {
  DECLARE_CLASS(TParameter, TCollectionItem)
  PUBLISHED_ACCESS(TParameter);

 public:
  explicit TParameter(TCollection* Collection = nullptr);
  void Assign(TPersistent* Source) override;

  const String& Name() const { return FName; }
  void SetName(const String& Value) { FName = Value; }
  // ftUnknown: the type follows the value (strings bind as text, integers as bigint ...).
  TFieldType DataType() const { return FDataType; }
  void SetDataType(TFieldType Value) { FDataType = Value; }
  TParameterDirection Direction() const { return FDirection; }
  void SetDirection(TParameterDirection Value) { FDirection = Value; }
  TParameterAttributes Attributes() const { return FAttributes; }
  void SetAttributes(TParameterAttributes Value) { FAttributes = Value; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value) { FSize = Value; }
  Byte Precision() const { return FPrecision; }
  void SetPrecision(Byte Value) { FPrecision = Value; }
  Byte NumericScale() const { return FNumericScale; }
  void SetNumericScale(Byte Value) { FNumericScale = Value; }
  // Unassigned and Null bind as SQL NULL.
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& Value) { FValue = Value; }
  TParameters* Parameters() const;

  // The value as ODBC binds it, converted to DataType (EConvertError when it does not convert).
  TOdbcValue OdbcValue() const;

 protected:
  String GetDisplayName() const override { return FName.isEmpty() ? TCollectionItem::GetDisplayName() : FName; }

 private:
  String FName;
  TFieldType FDataType = ftUnknown;
  TParameterDirection FDirection = pdInput;
  TParameterAttributes FAttributes;
  Integer FSize = 0;
  Byte FPrecision = 0;
  Byte FNumericScale = 0;
  Variant FValue;
};

class TParameters : public TOwnedCollection {
  DECLARE_CLASS(TParameters, TOwnedCollection)
 public:
  explicit TParameters(TPersistent* Owner);

  TParameter* Items(Integer Index) const { return static_cast<TParameter*>(TCollection::Items(Index)); }
  TParameter* operator[](Integer Index) const { return Items(Index); }
  TParameter* AddParameter() { return static_cast<TParameter*>(Add()); }
  TParameter* CreateParameter(const String& Name, TFieldType DataType, TParameterDirection Direction, Integer Size,
                              const Variant& Value);
  // Case-insensitive; nullptr when absent.
  TParameter* FindParam(const String& Name) const;
  // EADOError "Parameter '%s' not found" when absent.
  TParameter* ParamByName(const String& Name) const;
  Variant ParamValues(const String& Name) const { return ParamByName(Name)->Value(); }
  void SetParamValues(const String& Name, const Variant& Value) { ParamByName(Name)->SetValue(Value); }
  // The SQL text with every ":name" turned into "?" (literals, quoted names, comments and "::" casts left
  // alone). With DoCreate the list becomes one parameter per distinct name in order of appearance; a
  // parameter that keeps its name keeps its type and value.
  String ParseSQL(const String& SQL, bool DoCreate);
  // The values to bind for the marks of a parsed text (one per mark, repeated names repeated).
  QList<TOdbcValue> BindValues(const QStringList& MarkNames) const;
};

// ---- recordsets ---------------------------------------------------------------------------------------------
// The rows a command returned, fully fetched.
class TADORecordset {
 public:
  explicit TADORecordset(TOdbcResultSet Rows, Int64 RecordsAffected)
      : FRows(std::move(Rows)), FRecordsAffected(RecordsAffected) {}
  const TOdbcResultSet& Rows() const { return FRows; }
  TOdbcResultSet& Rows() { return FRows; }
  Int64 RecordCount() const { return FRows.RowCount(); }
  Integer FieldCount() const { return FRows.ColumnCount(); }
  // A cell as a Variant (Null for SQL NULL); EADOError for an unknown column, ERangeError for a bad row.
  Variant Value(Int64 Row, const String& Column) const;
  Variant Value(Int64 Row, Integer Column) const;
  Int64 RecordsAffected() const { return FRecordsAffected; }

 private:
  TOdbcResultSet FRows;
  Int64 FRecordsAffected;
};
// nullptr when the statement returned no rows (an INSERT, UPDATE, DELETE ...).
using _Recordset = std::shared_ptr<TADORecordset>;

// ---- connection -----------------------------------------------------------------------------------------
using TLoginEvent = std::function<void(TObject* Sender, String& Username, String& Password)>;

class TADOConnection : public TComponent {
  DECLARE_CLASS(TADOConnection, TComponent)
  PUBLISHED_ACCESS(TADOConnection);

 public:
  explicit TADOConnection(TComponent* AOwner);
  ~TADOConnection() override;

  // Changing the string of an open connection closes it first.
  const String& ConnectionString() const { return FConnectionString; }
  void SetConnectionString(const String& Value);
  // Informational (the provider comes from the connection string).
  const String& Provider() const { return FProvider; }
  void SetProvider(const String& Value) { FProvider = Value; }
  // With LoginPrompt set, OnLogin may supply the user name and password before connecting (it receives the
  // connection string's UID and PWD); without a handler the connection string is used as it is.
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }
  Integer ConnectionTimeout() const { return FConnectionTimeout; }
  void SetConnectionTimeout(Integer Value) { FConnectionTimeout = Value; }
  // Seconds a statement may run (0: no limit); commands and data sets without their own setting use it.
  Integer CommandTimeout() const { return FCommandTimeout; }
  void SetCommandTimeout(Integer Value) { FCommandTimeout = Value; }
  // One end time for every statement on this connection (a user action's deadline; none when it is forever): a
  // statement runs with its timeout cut to the time left, rounded up to whole seconds (the driver's unit), and one
  // that would start after the end is refused at once with SQLSTATE 57014, as the server refuses a statement
  // whose time ran out.
  QDeadlineTimer StatementDeadline() const { return FStatementDeadline; }
  void SetStatementDeadline(QDeadlineTimer Value) { FStatementDeadline = Value; }

  // An open connection whose session the server lost (restart, network, terminated backend) stays open: the
  // next statement opens a new session with the same settings first, and raises the server's error while it
  // cannot be reached.
  bool Connected() const { return FOdbc.Connected() || FLost; }
  void SetConnected(bool Value);
  // Raises EOleException with the driver's message when the server cannot be reached or refuses the login;
  // EADOError when there is no connection string. The connection stays closed then.
  void Open();
  void Open(const String& UserID, const String& Password);
  // Closes the data sets of this connection first, then disconnects (an open transaction is rolled back).
  void Close();
  void Loaded() override;

  // Returns the nesting level (always 1: transactions do not nest).
  Integer BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return FOdbc.InTransaction(); }

  // Runs one statement without parameters; the rows it returns, if any.
  _Recordset Execute(const String& CommandText);
  _Recordset Execute(const String& CommandText, Integer& RecordsAffected);

  Integer DataSetCount() const { return Integer(FDataSets.size()); }
  TCustomADODataSet* DataSets(Integer Index) const { return FDataSets.at(size_t(Index)); }
  Integer CommandCount() const { return Integer(FCommands.size()); }
  TADOCommand* Commands(Integer Index) const { return FCommands.at(size_t(Index)); }

  // The ODBC connection underneath (open while Connected).
  TOdbcConnection& Odbc() { return FOdbc; }
  // Raises EADOError "Connection is closed" unless connected (used by data sets and commands before every
  // statement); a lost session is replaced by a new one here.
  void CheckConnected(TComponent* Component);
  // The session underneath is gone (the driver says so after a failed statement, or it could not be reopened).
  bool SessionLost() const;

  TNotifyEvent BeforeConnect, AfterConnect, BeforeDisconnect, AfterDisconnect;
  TLoginEvent OnLogin;

 private:
  friend class TCustomADODataSet;
  friend class TADOCommand;
  void DoConnect(const String* UserID, const String* Password);
  void Reopen();
  // A trivial statement on the session succeeds.
  bool SessionAnswers();
  void RegisterDataSet(TCustomADODataSet* DataSet, bool Add);
  void RegisterCommand(TADOCommand* Command, bool Add);

  TOdbcConnection FOdbc;
  String FConnectionString;
  String FProvider;
  bool FLoginPrompt = true;
  bool FStreamedConnected = false;
  bool FLost = false;         // open, but without a session until the server is back
  String FOpenedText;         // the ODBC text the session was opened with
  Integer FFailuresSeen = 0;  // the count of connection failures when this session was last checked
  Integer FConnectionTimeout = 15;
  Integer FCommandTimeout = 30;
  QDeadlineTimer FStatementDeadline{QDeadlineTimer::Forever};
  std::vector<TCustomADODataSet*> FDataSets;
  std::vector<TADOCommand*> FCommands;
};

// ---- command ------------------------------------------------------------------------------------------------
class TADOCommand : public TComponent {
  DECLARE_CLASS(TADOCommand, TComponent)
  PUBLISHED_ACCESS(TADOCommand);

 public:
  explicit TADOCommand(TComponent* AOwner);
  ~TADOCommand() override;

  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  // Setting the text re-reads its ":name" parameters (ParamCheck), keeping the values of names that stay.
  const String& CommandText() const { return FCommandText; }
  void SetCommandText(const String& Value);
  TParameters* Parameters() const { return FParameters; }
  void SetParameters(TParameters* Value) { FParameters->Assign(Value); }
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  // Prepared: the text is prepared on the server once and re-executed with new values.
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool Value);
  // -1: the connection's CommandTimeout.
  Integer CommandTimeout() const { return FCommandTimeout; }
  void SetCommandTimeout(Integer Value) { FCommandTimeout = Value; }

  // Runs the text with the parameters bound. The rows of a statement that returns some, else nullptr.
  _Recordset Execute();
  _Recordset Execute(Integer& RecordsAffected);
  // Runs with these values for the parameters in their order (the Parameters keep them).
  _Recordset Execute(Integer& RecordsAffected, const std::vector<Variant>& Values);
  void Loaded() override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  friend class TADOConnection;
  void ConnectionClosed() { FStatement.reset(); }
  TADOConnection* FConnection = nullptr;
  String FCommandText;
  TParameters* FParameters;
  bool FParamCheck = true;
  bool FPrepared = false;
  Integer FCommandTimeout = -1;
  std::unique_ptr<TOdbcStatement> FStatement;  // kept while Prepared
  String FPreparedText;
};

// ---- data sets ---------------------------------------------------------------------------------------------
class TCustomADODataSet : public TCustomClientDataSetStore {
  DECLARE_CLASS(TCustomADODataSet, TCustomClientDataSetStore)
  PUBLISHED_ACCESS(TCustomADODataSet);

 public:
  explicit TCustomADODataSet(TComponent* AOwner);
  ~TCustomADODataSet() override;

  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  TParameters* Parameters() const { return FParameters; }
  void SetParameters(TParameters* Value) { FParameters->Assign(Value); }
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  bool Prepared() const { return FPrepared; }
  void SetPrepared(bool Value);
  Integer CommandTimeout() const { return FCommandTimeout; }
  void SetCommandTimeout(Integer Value) { FCommandTimeout = Value; }
  // At most this many rows are fetched (0: all).
  Integer MaxRecords() const { return FMaxRecords; }
  void SetMaxRecords(Integer Value) { FMaxRecords = Value; }

  // Client-side order: "f1 ASC, f2 DESC" (also "f1;f2"); texts compare through the Russian locale without
  // regard to case. Empty: the order the server returned.
  String Sort() const { return SortOrder(); }
  void SetSort(const String& Value) { SetSortOrder(Value); }

  // Kept for layouts and for code that sets them; they change nothing here.
  TCursorLocation CursorLocation() const { return FCursorLocation; }
  void SetCursorLocation(TCursorLocation Value) { FCursorLocation = Value; }
  TCursorType CursorType() const { return FCursorType; }
  void SetCursorType(TCursorType Value) { FCursorType = Value; }
  TADOLockType LockType() const { return FLockType; }
  void SetLockType(TADOLockType Value) { FLockType = Value; }

  // Runs the statement again and shows the new rows, keeping sort, filter and the record number (the last
  // record when there are fewer rows now).
  void Requery();
  // Shows the rows a command returned instead of running a statement (until set to nullptr); closes first.
  void SetRecordset(const _Recordset& Value);

  // The text sent to the server (":name" marks included).
  virtual String GetCommandText() const = 0;

 protected:
  void OpenCursor(bool InfoQuery) override;
  void InternalInitFieldDefs() override;
  void InternalLoadRecords() override;
  void InternalClose() override;
  bool GetCanModify() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;

  // Runs the statement; its rows are fetched straight into the data set's rows when it opens (the connection
  // must be open).
  virtual void ExecuteStatement();
  // The ADO client cursor's Filter: texts compare without regard to case, "*" and "%" are wildcards only at
  // the end of a LIKE pattern or at both of its ends, "_" is a plain character.
  std::unique_ptr<TRecordFilter> CreateFilterExpr(const String& Text, TFilterOptions Options) override;
  // Whether edits are written back to the server (TADOTable); others are read-only.
  virtual bool WritesBack() const { return false; }
  // Re-reads the parameter list from the text (ParamCheck, not while loading).
  void CommandTextChanged();
  void CheckConnection();
  void RunStatement(const String& SQL, bool Fetch, Int64* RowsAffected);
  void ConnectionClosed();

  _Recordset FResult;  // rows given from outside (SetRecordset)
  bool FOwnResult = true;
  // A statement has run and its rows wait on FStatement for the opening to fetch them.
  bool FPendingFetch = false;
  Int64 FPendingRows = -1;  // the driver's row count of that result (-1: unknown)

 private:
  friend class TADOConnection;
  TADOConnection* FConnection = nullptr;
  TParameters* FParameters;
  bool FParamCheck = true;
  bool FPrepared = false;
  Integer FCommandTimeout = -1;
  Integer FMaxRecords = 0;
  TCursorLocation FCursorLocation = clUseClient;
  TCursorType FCursorType = ctStatic;
  TADOLockType FLockType = ltOptimistic;
  std::unique_ptr<TOdbcStatement> FStatement;  // kept while Prepared, and while rows wait to be fetched
  String FPreparedText;
  void FetchPendingRows();
  // Closes the rows that wait to be fetched. A close that fails drops the statement (the next run makes and
  // prepares a new one) and is raised when Raise says so (not while another error is on its way).
  void DropPendingRows(bool Raise = true);
};

class TADOQuery : public TCustomADODataSet {
  DECLARE_CLASS(TADOQuery, TCustomADODataSet)
  PUBLISHED_ACCESS(TADOQuery);

 public:
  explicit TADOQuery(TComponent* AOwner);
  ~TADOQuery() override;

  // Changing the text closes the query and re-reads its parameters.
  TStrings* SQL() const { return FSQL; }
  void SetSQL(TStrings* Value) { FSQL->Assign(Value); }
  // Runs a statement that returns no rows; the number of rows it changed (-1 when unknown).
  Integer ExecSQL();
  // Rows changed by the last ExecSQL, or rows fetched by the last opening.
  Integer RowsAffected() const { return FRowsAffected; }

  String GetCommandText() const override { return FSQL->Text(); }

 protected:
  void ExecuteStatement() override;
  void InternalLoadRecords() override;

 private:
  void SQLChanged(TObject* Sender);
  TStringList* FSQL;
  Integer FRowsAffected = -1;
};

class TADOTable : public TCustomADODataSet {
  DECLARE_CLASS(TADOTable, TCustomADODataSet)
  PUBLISHED_ACCESS(TADOTable);

 public:
  explicit TADOTable(TComponent* AOwner);
  ~TADOTable() override;

  // "schema.table" (or "table"); each part that is not a plain name is quoted.
  const String& TableName() const { return FTableName; }
  void SetTableName(const String& Value);
  // ReadOnly (TCustomClientDataSetStore) refuses edits; otherwise Post and Delete change the server's row:
  // UPDATE and DELETE find it by its values as read (EADOError when it is no longer there unchanged).
  String GetCommandText() const override;

 protected:
  bool WritesBack() const override { return true; }
  void ApplyRowUpdate(TUpdateKind Kind, const TStoreRow* Row, const std::vector<Variant>* NewValues) override;

 private:
  String FTableName;
};

class TADODataSet : public TCustomADODataSet {
  DECLARE_CLASS(TADODataSet, TCustomADODataSet)
  PUBLISHED_ACCESS(TADODataSet);

 public:
  explicit TADODataSet(TComponent* AOwner);
  ~TADODataSet() override;
  const String& CommandText() const { return FCommandText; }
  void SetCommandText(const String& Value);
  String GetCommandText() const override { return FCommandText; }

 private:
  String FCommandText;
};

// ---- literals for assembled statements (see the header comment) -------------------------------------------
String QuotedSqlStr(const String& Text);
String SqlDateLiteral(TDateTime Date);
String SqlDateLiteral(const String& DayMonthYear);
String SqlLiteral(const Variant& Value);
// A plain name as it is, anything else in double quotes ("a""b"); dotted names part by part.
String QuotedSqlIdent(const String& Name);

// Field type for a result column (the table in the header comment) and the field size to go with it.
TFieldType ADOFieldType(const TOdbcColumn& Column, Integer* Size = nullptr);
// A cell as the data sets store it for a field of that type.
Variant ADOCellValue(const TOdbcResultSet& Rows, Int64 Row, Integer Col, TFieldType FieldType);

void RegisterADOClasses();
