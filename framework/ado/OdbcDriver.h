// Low-level database access: a connection, statements with positional parameters, and a compact fully fetched
// result set (the ADO data sets are static client cursors). Two drivers implement it, chosen when the build is
// configured (KEZ_DB_DRIVER): ODBC through unixODBC and the PostgreSQL ODBC driver (OdbcDriver.cpp, wide-character
// calls), or libpq (PqDriver.cpp), which hands over the same kinds and values. The classes hold the private state
// of both, so that this header, and every unit that includes it, reads the same whichever is built.
//
// How values arrive, with the application's driver options (BoolsAsChar=1, TextAsLongVarchar=1,
// ByteaAsLongVarBinary=1, MaxVarcharSize=255, MaxLongVarcharSize=8190):
//
//   server type               SQL type reported (size)               TOdbcKind   field the data sets make
//   ------------------------  -------------------------------------  ----------  -------------------------
//   bool                      SQL_VARCHAR (5), text "1" / "0"        String      TStringField (Size 5)
//   bool (BoolsAsChar=0)      SQL_BIT                                Bool        TBooleanField
//   int2, int4, oid           SQL_SMALLINT, SQL_INTEGER              Int64       TSmallintField/TIntegerField
//   int8                      SQL_BIGINT                             Int64       TLargeintField
//   float4, float8            SQL_REAL, SQL_FLOAT                    Double      TFloatField
//   numeric(p,s)              SQL_NUMERIC (p, s); plain numeric      Bcd         TFMTBCDField / TBCDField
//                             reports p=28, s=0; "NaN" arrives as
//                             the text "NaN"
//   varchar(n), char(n),      SQL_WVARCHAR (n), SQL_WCHAR (n),       String      TWideStringField
//   name, uuid, interval,     SQL_GUID (upper-case text); unknown
//   timetz, arrays            types and domains: SQL_WVARCHAR
//   text, unknown-size        SQL_WLONGVARCHAR (8190)                String      TWideMemoField
//   expressions
//   money                     SQL_FLOAT, text such as "$5.25"        String      TWideStringField
//   bytea                     SQL_LONGVARBINARY (size 0 = unknown)   Bytes       TBlobField
//   date                      SQL_TYPE_DATE (a date struct; what     Date        TDateField
//                             the struct cannot hold read as text)
//   time                      SQL_TYPE_TIME (fraction kept)          Time        TTimeField
//   timestamp, timestamptz    SQL_TYPE_TIMESTAMP (microseconds)      TimeStamp   TDateTimeField
//
// Odd dates arrive as the driver renders them, parts kept unchanged: both infinite dates as 0000-00-00 (which
// AsDateTime refuses), timestamp infinity as 9999-12-31 23:59:59, -infinity as year -9999; a date BC loses
// its era in the driver.
//
// Parameters are bound by position; SQL text may mark them ":name" (converted to "?" outside literals,
// quoted identifiers, comments and "::" casts) or "?". Binding is the safe way to pass user text as data.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/ado/ConnectionString.h"
#include "framework/rtl/System.h"

struct pg_result;

// ---- errors ----------------------------------------------------------------------------------------
struct TOdbcDiagRecord {
  String SqlState;  // five characters, e.g. "08001", "42P01"
  Integer NativeError = 0;
  String Message;  // the driver's or the server's text, outer blanks trimmed
};

// A failed ODBC call or a misuse of this layer. Message() holds the diagnostic messages, one per line.
class EOdbcError : public Exception {
 public:
  explicit EOdbcError(const String& Msg) : Exception(Msg) {}
  EOdbcError(const String& Msg, QList<TOdbcDiagRecord> Records) : Exception(Msg), FRecords(std::move(Records)) {}
  const char* ClassName() const override { return "EOdbcError"; }
  const QList<TOdbcDiagRecord>& Records() const { return FRecords; }
  // SQLSTATE of the first diagnostic record; empty when the error came from this layer itself.
  String SqlState() const { return FRecords.isEmpty() ? String() : FRecords.first().SqlState; }

 private:
  QList<TOdbcDiagRecord> FRecords;
};

// ---- values ----------------------------------------------------------------------------------------
// Values of SQL's SQL type codes (sqlext.h) that the data sets look at, so that this header needs no ODBC
// headers.
namespace OdbcSqlType {
constexpr SmallInt Unknown = 0, Char = 1, Numeric = 2, Decimal = 3, Integer = 4, SmallInt = 5, Float = 6, Real = 7,
                   Double = 8, VarChar = 12, TypeDate = 91, TypeTime = 92, TypeTimeStamp = 93, LongVarChar = -1,
                   Binary = -2, VarBinary = -3, LongVarBinary = -4, BigInt = -5, TinyInt = -6, Bit = -7, WChar = -8,
                   WVarChar = -9, WLongVarChar = -10, Guid = -11;
}

enum class TOdbcKind : Byte { Null, Bool, Int64, Double, Bcd, String, Bytes, Date, Time, TimeStamp };

// Parts are kept as the driver gives them (0000-00-00 included); only values made by hand are range-checked.
struct TOdbcDate {
  SmallInt Year = 0;
  Byte Month = 0, Day = 0;
  friend bool operator==(const TOdbcDate&, const TOdbcDate&) = default;
};
struct TOdbcTime {
  Byte Hour = 0, Minute = 0, Second = 0;
  Integer Microsecond = 0;
  friend bool operator==(const TOdbcTime&, const TOdbcTime&) = default;
};
struct TOdbcTimeStamp {
  TOdbcDate Date;
  TOdbcTime Time;
  friend bool operator==(const TOdbcTimeStamp&, const TOdbcTimeStamp&) = default;
};

// One value: a parameter to bind or a cell read from a result set.
class TOdbcValue {
 public:
  TOdbcValue() = default;  // null
  static TOdbcValue Null() { return TOdbcValue(); }
  static TOdbcValue FromBool(bool V);
  static TOdbcValue FromInt64(Int64 V);
  static TOdbcValue FromDouble(double V);
  // A decimal number as text: optional sign, digits, optional "." and digits ("-12.50"). Precision and scale
  // default to what the text holds. Raises EConvertError on anything else.
  static TOdbcValue FromBcd(const String& Text, Integer Precision = 0, Integer Scale = 0);
  static TOdbcValue FromString(const String& V);
  static TOdbcValue FromBytes(const QByteArray& V);
  static TOdbcValue FromDate(const TOdbcDate& V);
  static TOdbcValue FromTime(const TOdbcTime& V);
  static TOdbcValue FromTimeStamp(const TOdbcTimeStamp& V);
  // A TDateTime as a timestamp, rounded to the millisecond as the platform's date routines do.
  static TOdbcValue FromDateTime(TDateTime V);
  // A fixed-size value of Kind as a fetch hands it to a TOdbcRowSink (dates and times packed), unchecked.
  static TOdbcValue FromFetched(TOdbcKind Kind, Int64 Fixed);

  TOdbcKind Kind() const { return FKind; }
  bool IsNull() const { return FKind == TOdbcKind::Null; }

  // Conversions raise EConvertError when the value cannot be read as asked (a null reads as 0, false, ""
  // or an empty byte array; dates refuse null).
  bool AsBool() const;
  Int64 AsInt64() const;
  double AsDouble() const;
  // Text of any kind: numbers in C notation, dates as yyyy-mm-dd, times as hh:mm:ss[.ffffff], booleans as
  // "true"/"false", bytes as lower-case hex.
  String AsString() const;
  QByteArray AsBytes() const;
  TOdbcDate AsDate() const;
  TOdbcTime AsTime() const;
  TOdbcTimeStamp AsTimeStamp() const;
  TDateTime AsDateTime() const;
  // Declared digits of a BCD value (0 for other kinds).
  Integer Precision() const { return FPrecision; }
  Integer Scale() const { return FScale; }

  friend bool operator==(const TOdbcValue& A, const TOdbcValue& B);

 private:
  friend class TOdbcResultSet;
  TOdbcKind FKind = TOdbcKind::Null;
  Integer FPrecision = 0, FScale = 0;
  Int64 FInt = 0;  // Bool, Int64; dates and times packed
  double FDouble = 0;
  String FText;       // String and Bcd
  QByteArray FBytes;  // Bytes
};

// ---- result sets -----------------------------------------------------------------------------------
struct TOdbcColumn {
  String Name;
  String TypeName;  // the server's type name (int4, numeric, bool, text ...); empty when the driver has none
  SmallInt SqlType = OdbcSqlType::Unknown;
  TOdbcKind Kind = TOdbcKind::String;  // kind of the column's non-null values
  Int64 Size = 0;                      // characters of text, bytes of binary data; 0 = unknown
  Integer Precision = 0;               // digits of numbers
  Integer Scale = 0;                   // decimals of numbers, fraction digits of times
  bool Nullable = true;
  // Memo and blob columns (long text, long binary).
  bool IsLong() const {
    return SqlType == OdbcSqlType::WLongVarChar || SqlType == OdbcSqlType::LongVarChar ||
           SqlType == OdbcSqlType::LongVarBinary;
  }
};

// Takes the rows of a fetch as they arrive, cell by cell, column after column of each row: a result set
// keeps them (TOdbcResultSet), a data set writes them straight into its own rows.
class TOdbcRowSink {
 public:
  virtual ~TOdbcRowSink() = default;
  virtual void PushNull(Integer Col) = 0;
  // Bool and Int64 values, Double bits, and Date, Time and TimeStamp packed (TOdbcValue::FromFetched reads them).
  virtual void PushFixed(Integer Col, Int64 V) = 0;
  // String and Bcd columns: UTF-16 text of Length units; Bytes columns: Length bytes.
  virtual void PushData(Integer Col, const void* P, size_t Bytes, Integer Length) = 0;
  // After the last cell of a row.
  virtual void EndRow() = 0;
};

// Rows of one result, stored per column: fixed-size values in one array per column, text and bytes in
// chunks of 64 KB to 1 MB per column that never move once written, so 100,000 rows cost a handful of
// allocations rather than one per cell. Rows can be appended, changed and deleted, so the data
// sets can keep their edits here. Move-only: a copy would have to duplicate every chunk.
class TOdbcResultSet : public TOdbcRowSink {
 public:
  TOdbcResultSet() = default;
  explicit TOdbcResultSet(QList<TOdbcColumn> Columns);
  TOdbcResultSet(TOdbcResultSet&&) noexcept = default;
  TOdbcResultSet& operator=(TOdbcResultSet&&) noexcept = default;
  TOdbcResultSet(const TOdbcResultSet&) = delete;
  TOdbcResultSet& operator=(const TOdbcResultSet&) = delete;

  Integer ColumnCount() const { return Integer(FColumns.size()); }
  const TOdbcColumn& Column(Integer Index) const { return FColumns.at(Index); }
  const QList<TOdbcColumn>& Columns() const { return FColumns; }
  // Index of the first column with this name (without regard to case), -1 when there is none.
  Integer FindColumn(const String& Name) const;

  Int64 RowCount() const { return FRowCount; }
  bool IsNull(Int64 Row, Integer Col) const;
  TOdbcValue Value(Int64 Row, Integer Col) const;
  // Reads without building a value. The views stay valid until the cell changes or the row set is cleared.
  Int64 Int64At(Int64 Row, Integer Col) const;           // Int64 and Bool columns
  double DoubleAt(Int64 Row, Integer Col) const;         // Double columns
  QStringView TextAt(Int64 Row, Integer Col) const;      // String and Bcd columns
  QByteArrayView BytesAt(Int64 Row, Integer Col) const;  // Bytes columns

  // Appends a row of nulls and returns its index.
  Int64 AppendRow();
  // Stores a value converted to the column's kind (null stays null). Raises EConvertError when the value
  // cannot be read as that kind, ERangeError for a bad position.
  void SetValue(Int64 Row, Integer Col, const TOdbcValue& Value);
  void DeleteRow(Int64 Row);
  void ClearRows();
  void Reserve(Int64 Rows);

 private:
  friend class TOdbcStatement;
  struct TStore {
    std::vector<Byte> Null;
    std::vector<Int64> Fixed;     // fixed kinds; for text and bytes: chunk index << 40 | offset
    std::vector<Integer> Length;  // text: UTF-16 units, bytes: bytes
    std::vector<std::unique_ptr<char[]>> Chunks;
    Int64 Current = -1;             // chunk that takes small values
    size_t Used = 0, Capacity = 0;  // of that chunk
  };
  void CheckCell(Int64 Row, Integer Col) const;
  static bool IsVar(TOdbcKind Kind) {
    return Kind == TOdbcKind::String || Kind == TOdbcKind::Bcd || Kind == TOdbcKind::Bytes;
  }
  static char* Allocate(TStore& S, size_t Bytes, Int64* Location);
  static const char* Address(const TStore& S, Int64 Location);
  // Appending during a fetch: one cell at a time, column after column of the last row.
  void PushNull(Integer Col) override;
  void PushFixed(Integer Col, Int64 V) override;
  void PushData(Integer Col, const void* P, size_t Bytes, Integer Length) override;
  void EndRow() override { ++FRowCount; }
  void StoreData(Int64 Row, Integer Col, const void* P, size_t Bytes, Integer Length);

  QList<TOdbcColumn> FColumns;
  std::vector<TStore> FStores;
  Int64 FRowCount = 0;
};

// ---- environment and connection ----------------------------------------------------------------------
// The process-wide ODBC environment (ODBC 3 behaviour), created on first use.
class TOdbcEnvironment {
 public:
  static TOdbcEnvironment& Instance();
  void* Handle() const { return FHandle; }
  ~TOdbcEnvironment();
  TOdbcEnvironment(const TOdbcEnvironment&) = delete;
  TOdbcEnvironment& operator=(const TOdbcEnvironment&) = delete;

 private:
  TOdbcEnvironment();
  void* FHandle = nullptr;
};

class TOdbcStatement;

class TOdbcConnection {
 public:
  TOdbcConnection();
  ~TOdbcConnection();
  TOdbcConnection(const TOdbcConnection&) = delete;
  TOdbcConnection& operator=(const TOdbcConnection&) = delete;

  // Connects without prompting. Takes an ODBC string (passed to the driver unchanged but for LFConversion,
  // see KeepLineBreaks) or the ADO form with the ODBC provider. Raises EOdbcError with the driver's messages; the
  // connection stays closed then.
  void Open(const String& ConnectionString);
  // Starts connecting with this string on another thread, for a later Open with the same string, the same
  // LoginTimeout and the default options to take the connection over instead of waiting for the server (a
  // program that knows its first connection can so connect while it builds its windows). Such an Open waits
  // for that connection if it is still being made, and raises its refusal as its own if it failed. One
  // connection is kept ahead at a time; one not taken is closed when the program ends.
  static void OpenAhead(const String& ConnectionString, Integer LoginTimeout = 15);
  // Rolls back an open transaction, frees the statements still open on this connection and disconnects.
  void Close();
  bool Connected() const { return FHandle != nullptr; }
  // True when the driver knows the session to be gone (the server closed it or the line broke).
  bool ConnectionDead() const;

  // Seconds to wait for the server when connecting (0 = the driver's default).
  Integer LoginTimeout = 15;
  // Seconds the session's statements are given (0 = no limit), set by Open in the same message as the connection's
  // settings (ConnSettings), so that statements of that time need no setting of their own; -1 leaves it to the
  // first statement (libpq build).
  Integer SessionTimeout = -1;
  // Text arrives with its line breaks as stored. The driver's LFConversion=1 (a Windows habit of the
  // connection string) would turn every LF into CR LF on reading only, so each save of an edited text
  // would add CRs; Open switches it off unless this is cleared.
  bool KeepLineBreaks = true;
  // Rows of a query come from the server in blocks of StreamBlockRows as they are fetched (the driver's
  // UseDeclareFetch), instead of the driver holding the whole result until it is closed: a fetch then keeps one
  // copy of the rows, the caller's. Open sets the driver's options unless this is cleared.
  bool StreamResults = true;
  Integer StreamBlockRows = 4096;

  // A transaction runs with autocommit off; Commit and Rollback turn it back on. Transactions do not nest.
  void BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return FInTransaction; }

  String ServerVersion() const;  // "15.0.18"
  String DBMSName() const;       // "PostgreSQL"

  // Shortcuts: run one statement with parameters; Execute returns the rows affected (-1 when unknown).
  TOdbcResultSet Query(const String& SQL, const QList<TOdbcValue>& Params = {});
  Int64 Execute(const String& SQL, const QList<TOdbcValue>& Params = {});

  void* Handle() const { return FHandle; }
  // Bit set of the driver's SQL_GETDATA_EXTENSIONS answer (0 under libpq).
  Cardinal GetDataExtensions() const { return FGetDataExtensions; }

 private:
  // The text handed to the driver: the ADO form unwrapped, the options of KeepLineBreaks and StreamResults set.
  String DriverText(const String& ConnectionString) const;
  friend class TOdbcStatement;
  void CheckOpen(const char* What) const;
  void EndTrans(bool Commit);
  void* FHandle = nullptr;
  bool FInTransaction = false;
  Cardinal FGetDataExtensions = 0;
  std::vector<TOdbcStatement*> FStatements;
  // libpq: runs a command of this layer's own (no parameters, no rows wanted); raises the server's refusal. Named:
  // the statement it readies, which the wait hook is told instead.
  void Command(const char* SQL, const QByteArray& Named = {});
  // Readies the session for a statement with this timeout: the line freed of another statement's rows, the
  // timeout set when it changed (a shorter one than the session's is kept by this layer), a savepoint taken inside
  // a transaction.
  void BeforeStatement(TOdbcStatement* Statement, Integer Timeout);
  // After a failed statement inside a transaction: back to the savepoint taken before it.
  void AfterFailure();
  Integer FSessionTimeout = -1;           // the session's statement_timeout in seconds, -1 when not known
  // When the statement under way is cancelled by this layer (a time shorter than the session's).
  QDeadlineTimer FCancelAt{QDeadlineTimer::Forever};
  bool FSavepoint = false;                // a savepoint of this layer is open in the transaction
  bool FConvertLineBreaks = false;        // LFConversion asked for and KeepLineBreaks cleared
  TOdbcStatement* FStreaming = nullptr;   // the statement whose results are still arriving
  QByteArray FSentText;                   // the statement last sent, named to the wait hook
  // libpq: the server-side name of a text run repeatedly through TOdbcStatement::Execute, keyed by the text and
  // its parameters' types: its statement is prepared on its second run and kept for the session (a new session,
  // or a lost one, forgets them all). Empty when the text runs unnamed this time.
  std::string PreparedName(const std::string& Key, const QByteArray& SQL, const std::vector<unsigned>& Types);
  // Forgets a kept statement whose plan the server will no longer run (a table's columns changed under it).
  void ForgetPrepared(const std::string& Key);
  // Per key: the kept statement's number (> 0), minus the times it ran unnamed, or 0 when the server refused to
  // prepare it (it then runs unnamed).
  std::unordered_map<std::string, Integer> FPrepared;
  Integer FPreparedLast = 0;  // the number of the last statement kept in this session
};

// ---- statements --------------------------------------------------------------------------------------
// Converts ":name" parameter marks to "?" and lists the names in order (an empty name for a "?" already in
// the text). Literals ('...', E'...', $tag$...$tag$), quoted identifiers, comments and "::" casts are left
// alone; a name starts with a letter or "_".
String OdbcConvertParams(const String& SQL, QStringList* Names = nullptr);
// The same marks, ":name" ones only when ColonNames is set and "?" ones always, numbered $1, $2 ... as the server
// reads them; *Count is the number of marks.
String PqNumberParams(const String& SQL, bool ColonNames, QStringList* Names, Integer* Count);

class TOdbcStatement {
 public:
  explicit TOdbcStatement(TOdbcConnection& Connection);
  ~TOdbcStatement();
  TOdbcStatement(const TOdbcStatement&) = delete;
  TOdbcStatement& operator=(const TOdbcStatement&) = delete;

  // When set (default), ":name" marks are converted; otherwise the text goes to the driver as it is.
  bool ParamCheck = true;
  // Fetch several rows per call with bound column arrays; off reads every cell with SQLGetData.
  bool BlockFetch = true;
  // Seconds before the server is asked to cancel a statement; 0 waits for ever.
  Integer QueryTimeout = 0;

  // Prepares the text on the server for repeated execution with different parameters.
  void Prepare(const String& SQL);
  bool Prepared() const { return FPrepared; }
  // Names of the parameter marks in the prepared or executed text, in order.
  const QStringList& ParamNames() const { return FParamNames; }
  // Executes the prepared text with these parameters (one per mark).
  void Execute(const QList<TOdbcValue>& Params = {});
  // Runs the text once.
  void ExecDirect(const String& SQL, const QList<TOdbcValue>& Params = {});

  // After an execution: whether the current result has columns, its columns, its rows.
  bool HasResultSet() const { return !FColumns.isEmpty(); }
  const QList<TOdbcColumn>& Columns() const { return FColumns; }
  // Reads the rest of the current result (at most MaxRows rows when MaxRows > 0) into a new result set.
  TOdbcResultSet FetchAll(Int64 MaxRows = 0);
  // Hands the rest of the current result (at most MaxRows rows when MaxRows > 0) to Sink as it is fetched, so
  // that no copy of the whole result is kept here; the number of rows. With BlockFetch the driver fetches the
  // rowsets after the first on a thread of its own meanwhile; Sink is called on the caller's thread only.
  Int64 FetchInto(TOdbcRowSink& Sink, Int64 MaxRows = 0);
  // Rows affected by the current result's statement; for a query the driver reports the rows of the result
  // (-1 when it does not know).
  Int64 RowsAffected() const { return FRowsAffected; }
  // Moves to the next result of a multi-statement text; false when there is none.
  bool NextResultSet();
  // Discards pending results (the prepared text stays).
  void CloseCursor();

  void* Handle() const { return FHandle; }

 private:
  friend class TOdbcConnection;
  void Detach();
  void CheckHandle(const char* What) const;
  // ODBC
  struct TParamBuffer;
  struct TRowset;
  void BindParams(const QList<TOdbcValue>& Params);
  void AfterExecute(short Rc, const char* What);
  void Describe();
  Int64 FetchBlock(TOdbcRowSink& Sink, Int64 MaxRows);
  Int64 FetchRowByRow(TOdbcRowSink& Sink, Int64 MaxRows);
  void ReadCell(TOdbcRowSink& Sink, Integer Col);
  size_t ReadWhole(Integer Col, std::vector<char>& Buf, bool* IsNull);
  static void PushText(TOdbcRowSink& Sink, Integer Col, TOdbcKind Kind, const void* P, size_t Bytes);
  // libpq
  // Repeated: the text runs through Execute and may run as a statement kept on the server.
  void Run(const String& SQL, const QList<TOdbcValue>& Params, bool Repeated = false);
  // The next result of the statement's text (rows one at a time, then the end of each result), from those
  // already read off the line or from the line; null when there are no more.
  pg_result* NextResult();
  pg_result* NextOnLine();
  // Reads the head of the next result: its columns and first row, or its count; raises its error.
  void ReadHead();
  void AfterResult();
  void Describe(const pg_result* R);
  void PushRow(TOdbcRowSink& Sink, const pg_result* R);
  // Reads the rest of the results off the line and keeps them, so that another statement can run.
  void Queue();
  // Discards the rest of the results; Cancel asks the server to stop producing them first.
  void Discard(bool Cancel);
  [[noreturn]] void Fail(pg_result* R);
  String FText;                    // the text with $n marks, kept by Prepare
  pg_result* FRow = nullptr;       // the first row of the current result, read with its head
  std::vector<pg_result*> FQueued; // results read off the line for another statement, oldest first
  size_t FQueuedNext = 0;
  bool FOnLine = false;            // the statement's results are arriving on the connection
  bool FRowsDone = true;           // the current result has no more rows
  bool FSingle = true;             // the text went as one statement (the extended protocol)
  std::vector<char16_t> FWide;     // text cells widened
  std::vector<Byte> FReadAs;       // per column: text, a boolean or a uuid

  TOdbcConnection* FConnection;
  void* FHandle = nullptr;
  bool FPrepared = false;
  bool FCursorOpen = false;
  QStringList FParamNames;
  QList<TOdbcColumn> FColumns;
  Int64 FRowsAffected = -1;
  std::vector<std::unique_ptr<TParamBuffer>> FParams;  // ODBC: the bound parameters
  std::vector<char> FScratch;                          // ODBC: pieces of long values
};
