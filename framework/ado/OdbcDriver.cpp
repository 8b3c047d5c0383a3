// Environment, connection and statements over unixODBC's wide-character API.
#include "framework/ado/OdbcDriver.h"

#include <sql.h>
#include <sqlext.h>

#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <ctime>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <utility>

#include "framework/ado/OdbcDriverInternal.h"
#include "framework/ado/OdbcTestSeams.h"
#include "framework/rtl/VectorState.h"
#include "framework/rtl/Verification.h"

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver manager must use UTF-16 wide characters");

namespace {
SQLWCHAR* W(const String& S) {
  return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(reinterpret_cast<const char16_t*>(S.utf16())));
}

String FromW(const SQLWCHAR* P, qsizetype Len) { return QString::fromUtf16(reinterpret_cast<const char16_t*>(P), Len); }

QList<TOdbcDiagRecord> DiagRecords(SQLSMALLINT Type, SQLHANDLE Handle) {
  QList<TOdbcDiagRecord> records;
  if (!Handle) return records;
  for (SQLSMALLINT i = 1; i < 64; ++i) {
    SQLWCHAR state[8] = {};
    SQLINTEGER native = 0;
    std::vector<SQLWCHAR> text(1024);
    SQLSMALLINT len = 0;
    SQLRETURN rc = SQLGetDiagRecW(Type, Handle, i, state, &native, text.data(), SQLSMALLINT(text.size()), &len);
    if (rc == SQL_SUCCESS_WITH_INFO && len >= SQLSMALLINT(text.size())) {
      text.resize(size_t(len) + 1);
      rc = SQLGetDiagRecW(Type, Handle, i, state, &native, text.data(), SQLSMALLINT(text.size()), &len);
    }
    if (!SQL_SUCCEEDED(rc)) break;
    len = std::min<SQLSMALLINT>(len, SQLSMALLINT(text.size() - 1));
    records.append(TOdbcDiagRecord{FromW(state, 5), Integer(native), FromW(text.data(), len).trimmed()});
  }
  return records;
}

[[noreturn]] void Raise(SQLSMALLINT Type, SQLHANDLE Handle, SQLRETURN Rc, const char* What) {
  QList<TOdbcDiagRecord> records = DiagRecords(Type, Handle);
  QStringList lines;
  for (const auto& r : records) lines << r.Message;
  String msg = lines.join(u'\n');
  if (msg.isEmpty()) msg = QStringLiteral("%1 failed (ODBC return code %2)").arg(QLatin1String(What)).arg(Rc);
  throw EOdbcError(msg, std::move(records));
}

void Check(SQLRETURN Rc, SQLSMALLINT Type, SQLHANDLE Handle, const char* What) {
  if (!SQL_SUCCEEDED(Rc)) Raise(Type, Handle, Rc, What);
}

String InfoString(SQLHDBC Dbc, SQLUSMALLINT Item) {
  SQLWCHAR buf[256] = {};
  SQLSMALLINT len = 0;
  Check(SQLGetInfoW(Dbc, Item, buf, sizeof buf, &len), SQL_HANDLE_DBC, Dbc, "SQLGetInfo");
  return FromW(buf, std::min<qsizetype>(len / qsizetype(sizeof(SQLWCHAR)), 255));
}

TOdbcKind KindOf(SQLSMALLINT SqlType, const String& TypeName) {
  switch (SqlType) {
    case SQL_BIT:
      return TOdbcKind::Bool;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
      return TOdbcKind::Int64;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      // The driver reports money as a float but sends it formatted ("$5.25"); keep the text.
      return TypeName.compare(QLatin1String("money"), Qt::CaseInsensitive) == 0 ? TOdbcKind::String : TOdbcKind::Double;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
      return TOdbcKind::Bcd;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return TOdbcKind::Bytes;
    case SQL_TYPE_DATE:
    case SQL_DATE:
      return TOdbcKind::Date;
    case SQL_TYPE_TIME:
    case SQL_TIME:
      return TOdbcKind::Time;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
      return TOdbcKind::TimeStamp;
    default:
      return TOdbcKind::String;
  }
}

Int64 PackTimeStamp(const SQL_TIMESTAMP_STRUCT& T) {
  return OdbcPack::Pack(
      TOdbcTimeStamp{TOdbcDate{SmallInt(T.year), Byte(T.month), Byte(T.day)},
                     TOdbcTime{Byte(T.hour), Byte(T.minute), Byte(T.second), Integer(T.fraction / 1000)}});
}

// Month and day of today's local date, as the driver fills a date struct with them.
struct TMonthDay {
  int Month = 0, Day = 0;
  static TMonthDay Today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    return {t.tm_mon + 1, t.tm_mday};
  }
};

// A date the driver could not read into the struct (infinity, a year of five digits) arrives with the parts it
// did not read taken from today's date: such a struct, and today's own date, are read again as text.
bool DriverFilledDate(const SQL_DATE_STRUCT& D, const TMonthDay& Before, const TMonthDay& After) {
  return (D.month == Before.Month && D.day == Before.Day) || (D.month == After.Month && D.day == After.Day);
}

// How a column of each kind is read: C type and bytes per value in a bound array.
struct TFetchPlan {
  SQLSMALLINT CType;
  SQLLEN Width;
  SQLLEN Terminator;  // bytes the driver reserves for a terminating zero
};

// Wider values are rare and read again in full; narrow slots keep the block buffers small.
constexpr SQLLEN kMaxBoundChars = 1024;

TFetchPlan PlanOf(const TOdbcColumn& C) {
  switch (C.Kind) {
    case TOdbcKind::Bool:
      return {SQL_C_BIT, 1, 0};
    case TOdbcKind::Int64:
      return {SQL_C_SBIGINT, sizeof(SQLBIGINT), 0};
    case TOdbcKind::Double:
      return {SQL_C_DOUBLE, sizeof(double), 0};
    case TOdbcKind::TimeStamp:
      return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT), 0};
    // The date struct costs the driver far less than the text; the values it cannot hold come again as text (see
    // DriverFilledDate). The time struct has no fraction; the text keeps it.
    case TOdbcKind::Date:
      return {SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT), 0};
    case TOdbcKind::Time:
      return {SQL_C_CHAR, 40, 1};
    case TOdbcKind::Bcd:
      return {SQL_C_CHAR, std::clamp<SQLLEN>(C.Precision + 4, 40, kMaxBoundChars) + 1, 1};
    case TOdbcKind::Bytes: {
      const SQLLEN bytes = C.Size > 0 ? std::min<SQLLEN>(C.Size, kMaxBoundChars) : 1024;
      return {SQL_C_BINARY, bytes, 0};
    }
    default: {
      // Sizes count characters, of up to 4 bytes in UTF-8; long columns get the room of 1024 two-byte characters
      // (Cyrillic), so that a block keeps as many rows as before. A longer value is read again in full.
      const SQLLEN chars = C.Size > 0 ? std::min<SQLLEN>(C.Size, kMaxBoundChars) : 256;
      return {SQL_C_CHAR, std::min<SQLLEN>(chars * 4, 2 * kMaxBoundChars) + 1, 1};
    }
  }
}
}  // namespace

// ---- TOdbcEnvironment --------------------------------------------------------------------------------
TOdbcEnvironment& TOdbcEnvironment::Instance() {
  static TOdbcEnvironment env;
  return env;
}

TOdbcEnvironment::TOdbcEnvironment() {
  SQLHENV h = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
    throw EOdbcError(QStringLiteral("The ODBC driver manager could not create its environment"));
  const SQLRETURN rc = SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  if (!SQL_SUCCEEDED(rc)) {
    SQLFreeHandle(SQL_HANDLE_ENV, h);
    throw EOdbcError(QStringLiteral("The ODBC driver manager does not offer ODBC 3 behaviour"));
  }
  FHandle = h;
}

TOdbcEnvironment::~TOdbcEnvironment() {
  if (FHandle) SQLFreeHandle(SQL_HANDLE_ENV, FHandle);
}

// ---- TOdbcConnection ---------------------------------------------------------------------------------
String TOdbcConnection::DriverText(const String& ConnectionString) const {
  String text = ConnectionString;
  const TOdbcConnectionString parsed = TOdbcConnectionString::ParseAdo(ConnectionString);
  if (TOdbcConnectionString::IsAdoForm(ConnectionString)) text = parsed.Text();
  TOdbcConnectionString fixed = parsed;
  bool changed = false;
  if (KeepLineBreaks && parsed.HasKey(QStringLiteral("LFConversion")) &&
      parsed.Value(QStringLiteral("LFConversion")).trimmed() != u"0") {
    fixed.SetValue(QStringLiteral("LFConversion"), QStringLiteral("0"));
    changed = true;
  }
  if (StreamResults) {
    fixed.SetValue(QStringLiteral("UseDeclareFetch"), QStringLiteral("1"));
    fixed.SetValue(QStringLiteral("Fetch"), QString::number(StreamBlockRows));
    changed = true;
  }
  if (changed) text = fixed.Text();
  return text;
}

namespace {
// Allocates a connection handle and connects; the handle and the driver's return code (the handle is kept on
// failure, for its diagnostics).
std::pair<SQLHDBC, SQLRETURN> DriverConnect(const String& Text, Integer LoginTimeout) {
  SQLHENV env = TOdbcEnvironment::Instance().Handle();
  SQLHDBC dbc = SQL_NULL_HDBC;
  Check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env, "SQLAllocHandle");
  if (LoginTimeout > 0)
    SQLSetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(LoginTimeout)), 0);
  const SQLRETURN rc =
      SQLDriverConnectW(dbc, nullptr, W(Text), SQLSMALLINT(Text.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  return {dbc, rc};
}

// The connection being made ahead (TOdbcConnection::OpenAhead). Made after the ODBC environment, so that it
// goes before it when the program ends.
class TAheadConnection {
 public:
  ~TAheadConnection() { Drop(); }
  void Start(const String& Text, Integer LoginTimeout) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FThread.joinable() && FText == Text && FLoginTimeout == LoginTimeout) return;  // already under way
    DropLocked();
    FText = Text;
    FLoginTimeout = LoginTimeout;
    FHandle = SQL_NULL_HDBC;
    FResult = SQL_ERROR;
    FThread = std::thread([this, Text, LoginTimeout] {
      try {
        std::tie(FHandle, FResult) = DriverConnect(Text, LoginTimeout);
      } catch (...) {
        FHandle = SQL_NULL_HDBC;
      }
    });
  }
  // The connection made ahead with this text and timeout, once the attempt is over, with the driver's return code
  // (a failed attempt keeps its handle for the diagnostics); a null handle when there is none.
  std::pair<SQLHDBC, SQLRETURN> Take(const String& Text, Integer LoginTimeout) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FThread.joinable() || FText != Text || FLoginTimeout != LoginTimeout) return {SQL_NULL_HDBC, SQL_ERROR};
    FThread.join();
    const SQLHDBC dbc = FHandle;
    FHandle = SQL_NULL_HDBC;
    FText.clear();
    return {dbc, FResult};
  }

 private:
  void Drop() {
    std::lock_guard<std::mutex> lock(FMutex);
    DropLocked();
  }
  void DropLocked() {
    if (FThread.joinable()) FThread.join();
    if (FHandle) {
      if (SQL_SUCCEEDED(FResult)) SQLDisconnect(FHandle);
      SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
      FHandle = SQL_NULL_HDBC;
    }
  }
  std::mutex FMutex;
  std::thread FThread;
  String FText;
  Integer FLoginTimeout = 0;
  SQLHDBC FHandle = SQL_NULL_HDBC;
  SQLRETURN FResult = SQL_ERROR;
};

TAheadConnection& Ahead() {
  TOdbcEnvironment::Instance();
  static TAheadConnection ahead;
  return ahead;
}
}  // namespace

void TOdbcConnection::OpenAhead(const String& ConnectionString, Integer LoginTimeout) {
  const TOdbcConnection defaults;
  const String text = defaults.DriverText(ConnectionString);
  if (text.size() > 32767) return;
  Ahead().Start(text, LoginTimeout);
}

void TOdbcConnection::Open(const String& ConnectionString) {
  Close();
  const String text = DriverText(ConnectionString);
  if (text.size() > 32767) throw EOdbcError(QStringLiteral("The connection string is too long"));
  // A connection made ahead for this string is taken as it turned out, its refusal included.
  auto [dbc, rc] = Ahead().Take(text, LoginTimeout);
  if (!dbc) std::tie(dbc, rc) = DriverConnect(text, LoginTimeout);
  if (!SQL_SUCCEEDED(rc)) {
    try {
      Raise(SQL_HANDLE_DBC, dbc, rc, "SQLDriverConnect");
    } catch (...) {
      SQLFreeHandle(SQL_HANDLE_DBC, dbc);
      throw;
    }
  }
  FHandle = dbc;
  SQLUINTEGER ext = 0;
  if (SQL_SUCCEEDED(SQLGetInfoW(dbc, SQL_GETDATA_EXTENSIONS, &ext, sizeof ext, nullptr))) FGetDataExtensions = ext;
}

void TOdbcConnection::Close() {
  if (!FHandle) return;
  // Statements must go before the connection; their objects stay usable after a new Open.
  for (TOdbcStatement* s : FStatements) s->Detach();
  if (FInTransaction) {
    SQLEndTran(SQL_HANDLE_DBC, FHandle, SQL_ROLLBACK);
    SQLSetConnectAttrW(FHandle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    FInTransaction = false;
  }
  SQLDisconnect(FHandle);
  SQLFreeHandle(SQL_HANDLE_DBC, FHandle);
  FHandle = nullptr;
  FGetDataExtensions = 0;
}

bool TOdbcConnection::ConnectionDead() const {
  if (!FHandle) return false;
  SQLUINTEGER dead = SQL_CD_FALSE;
  const SQLRETURN rc = SQLGetConnectAttr(FHandle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr);
  return SQL_SUCCEEDED(rc) && dead == SQL_CD_TRUE;
}

void TOdbcConnection::BeginTrans() {
  CheckOpen("BeginTrans");
  if (FInTransaction) throw EOdbcError(QStringLiteral("A transaction is already active; transactions do not nest"));
  Check(SQLSetConnectAttrW(FHandle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0),
        SQL_HANDLE_DBC, FHandle, "SQLSetConnectAttr");
  FInTransaction = true;
}

void TOdbcConnection::CommitTrans() { EndTrans(true); }
void TOdbcConnection::RollbackTrans() { EndTrans(false); }

void TOdbcConnection::EndTrans(bool Commit) {
  CheckOpen(Commit ? "CommitTrans" : "RollbackTrans");
  if (!FInTransaction) throw EOdbcError(QStringLiteral("No transaction is active"));
  const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, FHandle, Commit ? SQL_COMMIT : SQL_ROLLBACK);
  // Whatever the outcome, the server has ended the transaction (a failed commit rolls back).
  QList<TOdbcDiagRecord> records;
  if (!SQL_SUCCEEDED(rc)) {
    try {
      Raise(SQL_HANDLE_DBC, FHandle, rc, "SQLEndTran");
    } catch (const EOdbcError&) {
      FInTransaction = false;
      SQLSetConnectAttrW(FHandle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
      throw;
    }
  }
  FInTransaction = false;
  Check(SQLSetConnectAttrW(FHandle, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0),
        SQL_HANDLE_DBC, FHandle, "SQLSetConnectAttr");
}

String TOdbcConnection::ServerVersion() const {
  CheckOpen("ServerVersion");
  return InfoString(FHandle, SQL_DBMS_VER);
}

String TOdbcConnection::DBMSName() const {
  CheckOpen("DBMSName");
  return InfoString(FHandle, SQL_DBMS_NAME);
}

// ---- TOdbcStatement ----------------------------------------------------------------------------------
struct TOdbcStatement::TParamBuffer {
  SQLSMALLINT CType = SQL_C_WCHAR;
  SQLSMALLINT SqlType = SQL_WVARCHAR;
  SQLULEN ColumnSize = 1;
  SQLSMALLINT Digits = 0;
  String Text;
  QByteArray Bytes;
  union {
    SQLBIGINT Big;
    SQLINTEGER Int;
    double Dbl;
    unsigned char Bit;
    SQL_DATE_STRUCT Date;
    SQL_TIMESTAMP_STRUCT Ts;
  } Fixed{};
  SQLPOINTER Ptr = nullptr;
  SQLLEN BufLen = 0;
  SQLLEN Ind = 0;
};

TOdbcStatement::TOdbcStatement(TOdbcConnection& Connection) : FConnection(&Connection) {
  Connection.FStatements.push_back(this);
}

TOdbcStatement::~TOdbcStatement() {
  Detach();
  if (FConnection) std::erase(FConnection->FStatements, this);
}

void TOdbcStatement::Detach() {
  if (FHandle) SQLFreeHandle(SQL_HANDLE_STMT, FHandle);
  FHandle = nullptr;
  FPrepared = false;
  FCursorOpen = false;
  FColumns.clear();
  FParams.clear();
}

void TOdbcStatement::CheckHandle(const char* What) const {
  if (!FConnection) throw EOdbcError(QStringLiteral("%1: the connection no longer exists").arg(QLatin1String(What)));
  FConnection->CheckOpen(What);
  if (!FHandle) {
    SQLHSTMT h = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, FConnection->FHandle, &h), SQL_HANDLE_DBC, FConnection->FHandle,
          "SQLAllocHandle");
    const_cast<TOdbcStatement*>(this)->FHandle = h;
  }
  SQLSetStmtAttrW(FHandle, SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(std::max(0, QueryTimeout))), 0);
}

void TOdbcStatement::CloseCursor() {
  const bool WasOpen = FCursorOpen;
  if (FHandle) SQLFreeStmt(FHandle, SQL_CLOSE);
  FCursorOpen = false;
  FColumns.clear();
  FRowsAffected = -1;
  if (WasOpen && OdbcTestSeams::CloseCursor) [[unlikely]]
    OdbcTestSeams::CloseCursor(*this);
}

void TOdbcStatement::Prepare(const String& SQL) {
  CheckHandle("Prepare");
  CloseCursor();
  FPrepared = false;
  FParamNames.clear();
  const String text = ParamCheck ? OdbcConvertParams(SQL, &FParamNames) : SQL;
  Check(SQLPrepareW(FHandle, W(text), SQLINTEGER(text.size())), SQL_HANDLE_STMT, FHandle, "SQLPrepare");
  FPrepared = true;
}

void TOdbcStatement::Execute(const QList<TOdbcValue>& Params) {
  CheckHandle("Execute");
  if (!FPrepared) throw EOdbcError(QStringLiteral("The statement has not been prepared"));
  CloseCursor();
  BindParams(Params);
  AfterExecute(SQLExecute(FHandle), "SQLExecute");
}

void TOdbcStatement::ExecDirect(const String& SQL, const QList<TOdbcValue>& Params) {
  CheckHandle("ExecDirect");
  CloseCursor();
  FPrepared = false;
  FParamNames.clear();
  const String text = ParamCheck ? OdbcConvertParams(SQL, &FParamNames) : SQL;
  BindParams(Params);
  AfterExecute(SQLExecDirectW(FHandle, W(text), SQLINTEGER(text.size())), "SQLExecDirect");
}

void TOdbcStatement::BindParams(const QList<TOdbcValue>& Params) {
  if (ParamCheck && Params.size() != FParamNames.size())
    throw EOdbcError(
        QStringLiteral("The statement has %1 parameter(s), %2 given").arg(FParamNames.size()).arg(Params.size()));
  SQLFreeStmt(FHandle, SQL_RESET_PARAMS);
  FParams.clear();
  for (qsizetype i = 0; i < Params.size(); ++i) {
    const TOdbcValue& v = Params[i];
    auto p = std::make_unique<TParamBuffer>();
    auto useText = [&](const String& Text, SQLSMALLINT SqlType) {
      p->Text = Text;
      p->CType = SQL_C_WCHAR;
      p->SqlType = SqlType;
      p->Ptr = const_cast<ushort*>(p->Text.utf16());
      p->BufLen = SQLLEN(p->Text.size() * sizeof(SQLWCHAR));
      p->Ind = p->BufLen;
      p->ColumnSize = SQLULEN(std::max<qsizetype>(1, p->Text.size()));
    };
    switch (v.Kind()) {
      case TOdbcKind::Null:
        // Typeless for the server: the column or the operator decides.
        p->CType = SQL_C_WCHAR;
        p->SqlType = SQL_WVARCHAR;
        p->Ptr = &p->Fixed;
        p->Ind = SQL_NULL_DATA;
        break;
      case TOdbcKind::Bool:
        p->CType = SQL_C_BIT;
        p->SqlType = SQL_BIT;
        p->Fixed.Bit = v.AsBool() ? 1 : 0;
        p->Ptr = &p->Fixed.Bit;
        break;
      case TOdbcKind::Int64: {
        const Int64 x = v.AsInt64();
        // A 32-bit integer where it fits, so that "date + ?" and similar find their operator.
        if (x >= INT32_MIN && x <= INT32_MAX) {
          p->CType = SQL_C_SLONG;
          p->SqlType = SQL_INTEGER;
          p->Fixed.Int = SQLINTEGER(x);
          p->Ptr = &p->Fixed.Int;
        } else {
          p->CType = SQL_C_SBIGINT;
          p->SqlType = SQL_BIGINT;
          p->Fixed.Big = x;
          p->Ptr = &p->Fixed.Big;
        }
        break;
      }
      case TOdbcKind::Double:
        p->CType = SQL_C_DOUBLE;
        p->SqlType = SQL_DOUBLE;
        p->Fixed.Dbl = v.AsDouble();
        p->Ptr = &p->Fixed.Dbl;
        p->ColumnSize = 15;
        break;
      case TOdbcKind::Bcd:
        useText(v.AsString(), SQL_NUMERIC);
        p->ColumnSize = SQLULEN(std::max(1, v.Precision()));
        p->Digits = SQLSMALLINT(std::clamp(v.Scale(), 0, 32767));
        break;
      case TOdbcKind::String:
        useText(v.AsString(), SQL_WVARCHAR);
        break;
      case TOdbcKind::Bytes:
        p->Bytes = v.AsBytes();
        p->CType = SQL_C_BINARY;
        p->SqlType = SQL_LONGVARBINARY;
        p->Ptr = p->Bytes.data();
        p->BufLen = p->Bytes.size();
        p->Ind = p->BufLen;
        p->ColumnSize = SQLULEN(std::max<qsizetype>(1, p->Bytes.size()));
        break;
      case TOdbcKind::Date: {
        const TOdbcDate d = v.AsDate();
        p->CType = SQL_C_TYPE_DATE;
        p->SqlType = SQL_TYPE_DATE;
        p->Fixed.Date = SQL_DATE_STRUCT{d.Year, d.Month, d.Day};
        p->Ptr = &p->Fixed.Date;
        p->ColumnSize = 10;
        break;
      }
      case TOdbcKind::Time:
        // The time struct has no fraction; the text form keeps it.
        useText(v.AsString(), SQL_TYPE_TIME);
        p->ColumnSize = 15;
        p->Digits = 6;
        break;
      case TOdbcKind::TimeStamp: {
        const TOdbcTimeStamp t = v.AsTimeStamp();
        p->CType = SQL_C_TYPE_TIMESTAMP;
        p->SqlType = SQL_TYPE_TIMESTAMP;
        p->Fixed.Ts = SQL_TIMESTAMP_STRUCT{t.Date.Year,
                                           t.Date.Month,
                                           t.Date.Day,
                                           t.Time.Hour,
                                           t.Time.Minute,
                                           t.Time.Second,
                                           SQLUINTEGER(t.Time.Microsecond) * 1000};
        p->Ptr = &p->Fixed.Ts;
        p->ColumnSize = 26;
        p->Digits = 6;
        break;
      }
    }
    Check(SQLBindParameter(FHandle, SQLUSMALLINT(i + 1), SQL_PARAM_INPUT, p->CType, p->SqlType, p->ColumnSize,
                           p->Digits, p->Ptr, p->BufLen, &p->Ind),
          SQL_HANDLE_STMT, FHandle, "SQLBindParameter");
    FParams.push_back(std::move(p));
  }
}

void TOdbcStatement::AfterExecute(short Rc, const char* What) {
  FCursorOpen = false;
  FColumns.clear();
  FRowsAffected = -1;
  // An UPDATE or DELETE that matched no row answers SQL_NO_DATA and leaves no result to describe (asking
  // would be a function sequence error).
  if (Rc == SQL_NO_DATA) {
    FRowsAffected = 0;
    return;
  }
  Check(Rc, SQL_HANDLE_STMT, FHandle, What);
  Describe();
}

void TOdbcStatement::Describe() {
  FColumns.clear();
  FRowsAffected = -1;
  SQLLEN rows = -1;
  if (SQL_SUCCEEDED(SQLRowCount(FHandle, &rows))) FRowsAffected = rows;
  SQLSMALLINT count = 0;
  Check(SQLNumResultCols(FHandle, &count), SQL_HANDLE_STMT, FHandle, "SQLNumResultCols");
  for (SQLUSMALLINT i = 1; i <= count; ++i) {
    std::vector<SQLWCHAR> name(256);
    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
    SQLULEN size = 0;
    Check(
        SQLDescribeColW(FHandle, i, name.data(), SQLSMALLINT(name.size()), &nameLen, &type, &size, &digits, &nullable),
        SQL_HANDLE_STMT, FHandle, "SQLDescribeCol");
    if (nameLen >= SQLSMALLINT(name.size())) {
      name.resize(size_t(nameLen) + 1);
      Check(SQLDescribeColW(FHandle, i, name.data(), SQLSMALLINT(name.size()), &nameLen, &type, &size, &digits,
                            &nullable),
            SQL_HANDLE_STMT, FHandle, "SQLDescribeCol");
    }
    TOdbcColumn c;
    c.Name = FromW(name.data(), std::min<qsizetype>(nameLen, qsizetype(name.size()) - 1));
    SQLWCHAR typeName[128] = {};
    SQLSMALLINT typeLen = 0;
    if (SQL_SUCCEEDED(SQLColAttributeW(FHandle, i, SQL_DESC_TYPE_NAME, typeName, sizeof typeName, &typeLen, nullptr)))
      c.TypeName = FromW(typeName, std::min<qsizetype>(typeLen / qsizetype(sizeof(SQLWCHAR)), 127));
    c.SqlType = type;
    c.Kind = KindOf(type, c.TypeName);
    c.Nullable = nullable != SQL_NO_NULLS;
    switch (c.Kind) {
      case TOdbcKind::Bcd:
        c.Precision = Integer(size);
        c.Scale = digits;
        break;
      case TOdbcKind::Int64:
      case TOdbcKind::Double:
        c.Precision = Integer(size);
        break;
      case TOdbcKind::Time:
      case TOdbcKind::TimeStamp:
        c.Scale = digits;
        break;
      case TOdbcKind::String:
      case TOdbcKind::Bytes:
        c.Size = Int64(size);
        break;
      default:
        break;
    }
    FColumns.append(c);
  }
  FCursorOpen = count > 0;
}

bool TOdbcStatement::NextResultSet() {
  CheckHandle("NextResultSet");
  const SQLRETURN rc = SQLMoreResults(FHandle);
  if (rc == SQL_NO_DATA) {
    FCursorOpen = false;
    FColumns.clear();
    FRowsAffected = -1;
    return false;
  }
  Check(rc, SQL_HANDLE_STMT, FHandle, "SQLMoreResults");
  Describe();
  return true;
}

TOdbcResultSet TOdbcStatement::FetchAll(Int64 MaxRows) {
  TOdbcResultSet rs(FColumns);
  if (!FCursorOpen || !FHandle) return rs;
  // Without a server-side cursor the driver knows the row count once the statement has run.
  if (FRowsAffected > 0)
    rs.Reserve(std::min<Int64>(MaxRows > 0 ? std::min(MaxRows, FRowsAffected) : FRowsAffected, 10'000'000));
  FetchInto(rs, MaxRows);
  return rs;
}

Int64 TOdbcStatement::FetchInto(TOdbcRowSink& Sink, Int64 MaxRows) {
  if (!FCursorOpen || !FHandle) return 0;
  constexpr Cardinal needed = SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER | SQL_GD_BLOCK | SQL_GD_BOUND;
  if (BlockFetch && (FConnection->FGetDataExtensions & needed) == needed) return FetchBlock(Sink, MaxRows);
  return FetchRowByRow(Sink, MaxRows);
}

Int64 TOdbcStatement::FetchRowByRow(TOdbcRowSink& Sink, Int64 MaxRows) {
  Int64 count = 0;
  while (MaxRows <= 0 || count < MaxRows) {
    const SQLRETURN rc = SQLFetch(FHandle);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, FHandle, "SQLFetch");
    for (Integer c = 0; c < Integer(FColumns.size()); ++c) ReadCell(Sink, c);
    Sink.EndRow();
    ++count;
  }
  return count;
}

// Reads one cell of the current row with SQLGetData (in pieces for long values) and appends it.
void TOdbcStatement::ReadCell(TOdbcRowSink& RS, Integer Col) {
  const TOdbcColumn& col = FColumns.at(Col);
  const SQLUSMALLINT n = SQLUSMALLINT(Col + 1);
  SQLLEN ind = 0;
  auto getFixed = [&](SQLSMALLINT CType, void* Buf, SQLLEN Len) {
    Check(SQLGetData(FHandle, n, CType, Buf, Len, &ind), SQL_HANDLE_STMT, FHandle, "SQLGetData");
    return ind != SQL_NULL_DATA;
  };
  switch (col.Kind) {
    case TOdbcKind::Bool: {
      unsigned char b = 0;
      getFixed(SQL_C_BIT, &b, 1) ? RS.PushFixed(Col, b ? 1 : 0) : RS.PushNull(Col);
      return;
    }
    case TOdbcKind::Int64: {
      SQLBIGINT v = 0;
      getFixed(SQL_C_SBIGINT, &v, sizeof v) ? RS.PushFixed(Col, v) : RS.PushNull(Col);
      return;
    }
    case TOdbcKind::Double: {
      double v = 0;
      getFixed(SQL_C_DOUBLE, &v, sizeof v) ? RS.PushFixed(Col, std::bit_cast<Int64>(v)) : RS.PushNull(Col);
      return;
    }
    case TOdbcKind::TimeStamp: {
      SQL_TIMESTAMP_STRUCT t{};
      getFixed(SQL_C_TYPE_TIMESTAMP, &t, sizeof t) ? RS.PushFixed(Col, PackTimeStamp(t)) : RS.PushNull(Col);
      return;
    }
    default:
      break;
  }
  bool isNull = false;
  const size_t have = ReadWhole(Col, FScratch, &isNull);
  if (isNull)
    RS.PushNull(Col);
  else
    PushText(RS, Col, col.Kind, FScratch.data(), have);
  // One huge value should not keep its buffer for the statement's lifetime.
  if (FScratch.size() > (1u << 20)) std::vector<char>(4096).swap(FScratch);
}

// Text (as UTF-16) or binary data of the current row's column, read until the driver has no more: a piece that
// fills the buffer means more follows. The bytes read into Buf; *IsNull for a null.
size_t TOdbcStatement::ReadWhole(Integer Col, std::vector<char>& Buf, bool* IsNull) {
  const SQLUSMALLINT n = SQLUSMALLINT(Col + 1);
  const bool binary = FColumns.at(Col).Kind == TOdbcKind::Bytes;
  const SQLSMALLINT ctype = binary ? SQL_C_BINARY : SQL_C_WCHAR;
  const SQLLEN term = binary ? 0 : SQLLEN(sizeof(SQLWCHAR));
  if (Buf.size() < 4096) Buf.resize(4096);
  size_t have = 0;
  *IsNull = false;
  for (;;) {
    SQLLEN ind = 0;
    const SQLLEN room = SQLLEN(Buf.size() - have);
    const SQLRETURN rc = SQLGetData(FHandle, n, ctype, Buf.data() + have, room, &ind);
    if (rc == SQL_NO_DATA) break;
    Check(rc, SQL_HANDLE_STMT, FHandle, "SQLGetData");
    if (ind == SQL_NULL_DATA) {
      *IsNull = true;
      break;
    }
    const SQLLEN usable = (room - term) & ~SQLLEN(term ? 1 : 0);
    if (ind != SQL_NO_TOTAL && ind <= usable) {
      have += size_t(ind);
      break;
    }
    // Truncated: keep what came, grow to the announced remainder (or double) and ask again.
    have += size_t(usable);
    const size_t more = ind == SQL_NO_TOTAL ? Buf.size() : size_t(ind - usable) + size_t(term) + 16;
    Buf.resize(have + std::max(more, Buf.size() / 2));
  }
  return have;
}

// Hands over a whole text (UTF-16) or binary value of a column of this kind.
void TOdbcStatement::PushText(TOdbcRowSink& RS, Integer Col, TOdbcKind Kind, const void* P, size_t Bytes) {
  if (Kind == TOdbcKind::Bytes) {
    RS.PushData(Col, P, Bytes, Integer(Bytes));
    return;
  }
  const auto* p = static_cast<const char16_t*>(P);
  const Int64 chars = Int64(Bytes / sizeof(char16_t));
  if (Kind == TOdbcKind::Time)
    RS.PushFixed(Col, OdbcPack::PackTimeText(QStringView(p, chars)));
  else if (Kind == TOdbcKind::Date)
    RS.PushFixed(Col, OdbcPack::PackDateText(QStringView(p, chars)));
  else
    RS.PushData(Col, p, size_t(chars) * sizeof(char16_t), Integer(chars));
}

namespace {
// Cells of a block read again from their row (values longer than their slot, dates the struct cannot hold),
// kept in order until the rows are handed over.
class TCellsAgain : public TOdbcRowSink {
 public:
  struct TCell {
    SQLULEN Row;
    Integer Col;
    TOdbcKind What;  // Null, Int64 (a fixed value) or Bytes (data)
    Int64 Fixed;
    size_t Offset, Bytes;
    Integer Length;
  };
  std::vector<TCell> Cells;
  std::vector<char> Data;
  SQLULEN Row = 0;
  void Clear() {
    Cells.clear();
    Data.clear();
  }
  void PushNull(Integer Col) override { Cells.push_back({Row, Col, TOdbcKind::Null, 0, 0, 0, 0}); }
  void PushFixed(Integer Col, Int64 V) override { Cells.push_back({Row, Col, TOdbcKind::Int64, V, 0, 0, 0}); }
  void PushData(Integer Col, const void* P, size_t Bytes, Integer Length) override {
    Cells.push_back({Row, Col, TOdbcKind::Bytes, 0, Data.size(), Bytes, Length});
    Data.insert(Data.end(), static_cast<const char*>(P), static_cast<const char*>(P) + Bytes);
  }
  void EndRow() override {}
  void Replay(const TCell& C, TOdbcRowSink& RS) const {
    if (C.What == TOdbcKind::Null)
      RS.PushNull(C.Col);
    else if (C.What == TOdbcKind::Int64)
      RS.PushFixed(C.Col, C.Fixed);
    else
      RS.PushData(C.Col, Data.data() + C.Offset, C.Bytes, C.Length);
  }
};
}  // namespace

// One rowset of a block fetch: the bound arrays, the row states and the cells read again.
struct TOdbcStatement::TRowset {
  std::vector<std::unique_ptr<char[]>> Bufs;
  std::vector<std::vector<SQLLEN>> Inds;
  std::vector<SQLUSMALLINT> Status;
  SQLULEN Fetched = 0;
  TCellsAgain Again;
};

// Text comes as UTF-8 (the driver's own form: half the bytes of UTF-16 and no conversion in the driver) and is
// widened here. A result of more than one rowset is fetched on a thread of its own while the rows fetched before
// are handed over on the caller's thread: the driver's work and the sink's overlap. The driver is called from
// one thread at a time; the cells that need their row positioned are read on the fetching thread.
Int64 TOdbcStatement::FetchBlock(TOdbcRowSink& RS, Int64 MaxRows) {
  const Integer cols = Integer(FColumns.size());
  std::vector<TFetchPlan> plans;
  SQLLEN rowWidth = 0, widest = 0;
  for (const auto& c : FColumns) {
    plans.push_back(PlanOf(c));
    rowWidth += plans.back().Width + SQLLEN(sizeof(SQLLEN));
    widest = std::max(widest, plans.back().Width);
  }
  // About 1 MB of buffers per rowset, left uninitialised: the driver writes only what each value needs.
  const SQLULEN rows = SQLULEN(std::clamp<SQLLEN>((1 << 20) / std::max<SQLLEN>(rowWidth, 1), 1, 1024));
  auto allocate = [&](TRowset& B) {
    B.Bufs.resize(size_t(cols));
    B.Inds.resize(size_t(cols));
    B.Status.resize(rows);
    for (Integer c = 0; c < cols; ++c) {
      B.Bufs[size_t(c)].reset(new char[size_t(plans[size_t(c)].Width) * rows]);
      B.Inds[size_t(c)].resize(rows);
    }
  };
  TRowset blocks[3];
  allocate(blocks[0]);
  std::vector<char16_t> wide(size_t(widest) + 1);

  // The driver writes into the bound buffers on every fetch: they must be unbound before they go away, also when
  // a fetch fails.
  struct TUnbind {
    SQLHSTMT H;
    ~TUnbind() {
      SQLFreeStmt(H, SQL_UNBIND);
      SQLSetStmtAttrW(H, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
      SQLSetStmtAttrW(H, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
      SQLSetStmtAttrW(H, SQL_ATTR_ROW_STATUS_PTR, nullptr, 0);
    }
  } unbind{FHandle};
  Check(SQLSetStmtAttrW(FHandle, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
        SQL_HANDLE_STMT, FHandle, "SQLSetStmtAttr");
  Check(SQLSetStmtAttrW(FHandle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rows), 0), SQL_HANDLE_STMT,
        FHandle, "SQLSetStmtAttr");

  // A struct that may hold the driver's stand-in for a date it could not read, or whose read is checked, is
  // read again as text from its row.
  auto dateAgain = [&](SQLULEN R, Integer C) {
    Check(SQLSetPos(FHandle, SQLSETPOSIROW(R + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT, FHandle,
          "SQLSetPos");
    bool isNull = false;
    const size_t have = ReadWhole(C, FScratch, &isNull);
    return isNull ? std::optional<Int64>()
                  : std::optional<Int64>(OdbcPack::PackDateText(
                        QStringView(reinterpret_cast<const char16_t*>(FScratch.data()), qsizetype(have / 2))));
  };
  auto packDate = [](const char* Cell) {
    SQL_DATE_STRUCT d;
    std::memcpy(&d, Cell, sizeof d);
    return std::pair{d, OdbcPack::Pack(TOdbcTimeStamp{TOdbcDate{SmallInt(d.year), Byte(d.month), Byte(d.day)},
                                                      TOdbcTime()})};
  };

  // Fetches the next rowset into B and reads again the cells that need it; false at the end of the result.
  // A fetch limited by MaxRows asks for no more rows than it still wants: rows fetched into a rowset and not
  // handed over would be lost to a later fetch of the rest.
  SQLULEN arraySize = rows;
  auto fetchInto = [&](TRowset& B, Int64 Already) {
    B.Fetched = 0;
    B.Again.Clear();
    const SQLULEN want = MaxRows > 0 ? SQLULEN(std::clamp<Int64>(MaxRows - Already, 1, Int64(rows))) : rows;
    if (want != arraySize) {
      Check(SQLSetStmtAttrW(FHandle, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(want), 0), SQL_HANDLE_STMT,
            FHandle, "SQLSetStmtAttr");
      arraySize = want;
    }
    Check(SQLSetStmtAttrW(FHandle, SQL_ATTR_ROWS_FETCHED_PTR, &B.Fetched, 0), SQL_HANDLE_STMT, FHandle,
          "SQLSetStmtAttr");
    Check(SQLSetStmtAttrW(FHandle, SQL_ATTR_ROW_STATUS_PTR, B.Status.data(), 0), SQL_HANDLE_STMT, FHandle,
          "SQLSetStmtAttr");
    for (Integer c = 0; c < cols; ++c)
      Check(SQLBindCol(FHandle, SQLUSMALLINT(c + 1), plans[size_t(c)].CType, B.Bufs[size_t(c)].get(),
                       plans[size_t(c)].Width, B.Inds[size_t(c)].data()),
            SQL_HANDLE_STMT, FHandle, "SQLBindCol");
    const TMonthDay before = TMonthDay::Today();
    const SQLRETURN rc = SQLFetch(FHandle);
    // The fetch may return with the wide vector registers in use: cleared, the code up to the next fetch and
    // that fetch's own run without the transition cost.
    ClearUpperVectorState();
    if (rc == SQL_NO_DATA) return false;
    Check(rc, SQL_HANDLE_STMT, FHandle, "SQLFetch");
    const TMonthDay after = TMonthDay::Today();
    for (SQLULEN r = 0; r < B.Fetched; ++r) {
      if (B.Status[r] == SQL_ROW_ERROR) Raise(SQL_HANDLE_STMT, FHandle, SQL_ERROR, "SQLFetch");
      B.Again.Row = r;
      for (Integer c = 0; c < cols; ++c) {
        const TFetchPlan& plan = plans[size_t(c)];
        const SQLLEN ind = B.Inds[size_t(c)][r];
        if (ind == SQL_NULL_DATA) continue;
        const TOdbcKind kind = FColumns.at(c).Kind;
        const char* cell = B.Bufs[size_t(c)].get() + size_t(plan.Width) * r;
        if (kind == TOdbcKind::Date) {
          const auto [d, packed] = packDate(cell);
          if (DriverFilledDate(d, before, after)) {
            const std::optional<Int64> again = dateAgain(r, c);
            again ? B.Again.PushFixed(c, *again) : B.Again.PushNull(c);
          } else if (Verifying()) {
            const std::optional<Int64> plain = dateAgain(r, c);
            if (!plain || *plain != packed)
              VerifyFailed("block-fetched date",
                           QStringLiteral("the struct read %1-%2-%3, the text %4")
                               .arg(d.year)
                               .arg(d.month)
                               .arg(d.day)
                               .arg(plain ? TOdbcValue::FromFetched(TOdbcKind::Date, *plain).AsString()
                                          : QStringLiteral("null")));
          }
        } else if (kind != TOdbcKind::Bool && kind != TOdbcKind::Int64 && kind != TOdbcKind::Double &&
                   kind != TOdbcKind::TimeStamp) {
          if (ind == SQL_NO_TOTAL || ind > plan.Width - plan.Terminator) {
            // Did not fit the bound buffer: position on the row and read the whole value again.
            Check(SQLSetPos(FHandle, SQLSETPOSIROW(r + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE), SQL_HANDLE_STMT,
                  FHandle, "SQLSetPos");
            ReadCell(B.Again, c);
          }
        }
      }
    }
    return true;
  };

  // Hands the rows of B over (at most MaxRows in all); the rows handed over.
  Int64 count = 0;
  auto deliver = [&](const TRowset& B) {
    size_t next = 0;
    const auto& again = B.Again.Cells;
    for (SQLULEN r = 0; r < B.Fetched; ++r) {
      if (MaxRows > 0 && count >= MaxRows) return;
      for (Integer c = 0; c < cols; ++c) {
        if (next < again.size() && again[next].Row == r && again[next].Col == c) {
          B.Again.Replay(again[next++], RS);
          continue;
        }
        const TFetchPlan& plan = plans[size_t(c)];
        const SQLLEN ind = B.Inds[size_t(c)][r];
        const char* cell = B.Bufs[size_t(c)].get() + size_t(plan.Width) * r;
        if (ind == SQL_NULL_DATA) {
          RS.PushNull(c);
          continue;
        }
        const TOdbcKind kind = FColumns.at(c).Kind;
        switch (kind) {
          case TOdbcKind::Bool:
            RS.PushFixed(c, *reinterpret_cast<const unsigned char*>(cell) ? 1 : 0);
            continue;
          case TOdbcKind::Int64: {
            SQLBIGINT v;
            std::memcpy(&v, cell, sizeof v);
            RS.PushFixed(c, v);
            continue;
          }
          case TOdbcKind::Double: {
            double v;
            std::memcpy(&v, cell, sizeof v);
            RS.PushFixed(c, std::bit_cast<Int64>(v));
            continue;
          }
          case TOdbcKind::TimeStamp: {
            SQL_TIMESTAMP_STRUCT t;
            std::memcpy(&t, cell, sizeof t);
            RS.PushFixed(c, PackTimeStamp(t));
            continue;
          }
          case TOdbcKind::Date:
            RS.PushFixed(c, packDate(cell).second);
            continue;
          case TOdbcKind::Bytes:
            RS.PushData(c, cell, size_t(ind), Integer(ind));
            continue;
          default: {
            const qsizetype n = OdbcPack::Utf8ToUtf16(cell, qsizetype(ind), wide.data());
            PushText(RS, c, kind, wide.data(), size_t(n) * sizeof(char16_t));
            continue;
          }
        }
      }
      RS.EndRow();
      ++count;
    }
  };

  if (!fetchInto(blocks[0], 0)) return 0;
  if (blocks[0].Fetched < rows || (MaxRows > 0 && Int64(blocks[0].Fetched) >= MaxRows)) {
    // One rowset or less: no thread.
    do deliver(blocks[0]);
    while ((MaxRows <= 0 || count < MaxRows) && fetchInto(blocks[0], count));
    return count;
  }

  allocate(blocks[1]);
  allocate(blocks[2]);
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<TRowset*> full{&blocks[0]}, empty{&blocks[2], &blocks[1]};
  bool done = false, stop = false;
  std::exception_ptr failure;
  Int64 fetchedRows = Int64(blocks[0].Fetched);
  std::thread fetcher([&] {
    try {
      for (;;) {
        TRowset* b = nullptr;
        {
          std::unique_lock<std::mutex> lock(mutex);
          changed.wait(lock, [&] { return stop || !empty.empty(); });
          if (stop) break;
          b = empty.back();
          empty.pop_back();
        }
        const bool more = (MaxRows <= 0 || fetchedRows < MaxRows) && fetchInto(*b, fetchedRows);
        std::lock_guard<std::mutex> lock(mutex);
        if (!more) {
          done = true;
          changed.notify_all();
          break;
        }
        fetchedRows += Int64(b->Fetched);
        full.insert(full.begin(), b);
        changed.notify_all();
      }
    } catch (...) {
      std::lock_guard<std::mutex> lock(mutex);
      failure = std::current_exception();
      done = true;
      changed.notify_all();
    }
  });
  // The fetching thread ends before the buffers are unbound and freed, whichever way this returns.
  struct TJoin {
    std::thread& T;
    std::mutex& M;
    std::condition_variable& C;
    bool& Stop;
    ~TJoin() {
      {
        std::lock_guard<std::mutex> lock(M);
        Stop = true;
      }
      C.notify_all();
      T.join();
    }
  } join{fetcher, mutex, changed, stop};
  for (;;) {
    TRowset* b = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex);
      changed.wait(lock, [&] { return done || !full.empty(); });
      if (full.empty()) break;
      b = full.back();
      full.pop_back();
    }
    deliver(*b);
    std::lock_guard<std::mutex> lock(mutex);
    empty.push_back(b);
    changed.notify_all();
  }
  std::lock_guard<std::mutex> lock(mutex);
  if (failure) std::rethrow_exception(failure);
  return count;
}
