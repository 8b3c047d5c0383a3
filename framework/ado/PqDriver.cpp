// The connection and statements of the database layer over libpq: one round trip per statement (two inside a
// transaction, whose statements each take a savepoint first), parameters sent apart from the text, rows read one
// at a time as they arrive (single-row mode) and handed to the caller's sink, values parsed once from the
// server's text.
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <charconv>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/ado/OdbcDriver.h"
#include "framework/ado/OdbcDriverInternal.h"
#include "framework/ado/OdbcTestSeams.h"
#include "framework/ado/ServerWait.h"
#include "framework/rtl/ScopeGuard.h"

namespace {
PGconn* Conn(void* H) { return static_cast<PGconn*>(H); }

String Trimmed(const char* Text) { return Text ? String::fromUtf8(Text).trimmed() : String(); }

// The SQLSTATE of a session that is gone, as the ODBC driver reports a broken line.
const char* const LostState = "08S01";

EOdbcError ErrorOf(const String& State, const String& Message) {
  return EOdbcError(Message, {TOdbcDiagRecord{State, 0, Message}});
}

// The server's refusal in R (or the connection's own message when R carries none).
EOdbcError ResultError(PGconn* C, const PGresult* R) {
  const char* state = R ? PQresultErrorField(R, PG_DIAG_SQLSTATE) : nullptr;
  String message = R ? Trimmed(PQresultErrorField(R, PG_DIAG_MESSAGE_PRIMARY)) : String();
  if (message.isEmpty() && R) message = Trimmed(PQresultErrorMessage(R));
  // The server's detail and hint follow on lines of their own ("Key (id)=(7) is not present in table ..."): the
  // program shows them with the refusal.
  for (const int field : {PG_DIAG_MESSAGE_DETAIL, PG_DIAG_MESSAGE_HINT}) {
    const String more = R ? Trimmed(PQresultErrorField(R, field)) : String();
    if (!more.isEmpty()) message += u'\n' + more;
  }
  if (message.isEmpty()) message = Trimmed(PQerrorMessage(C));
  if (message.isEmpty()) message = QStringLiteral("The server sent no answer");
  String s = state ? String::fromLatin1(state) : String();
  if (s.isEmpty()) s = QString::fromLatin1(PQstatus(C) == CONNECTION_BAD ? LostState : "HY000");
  return ErrorOf(s, message);
}

// ---- waiting for the reply ------------------------------------------------------------------------------
// The connection whose reply this thread waits for while the wait hook runs: the hook handles the program's
// events, and a statement that one of them started on the same connection would break the line's protocol.
thread_local PGconn* GWaitingOn = nullptr;

void RefuseWhileWaiting(PGconn* C) {
  if (C && C == GWaitingOn)
    throw ErrorOf(QStringLiteral("HY010"),
                  QStringLiteral("The connection is waiting for the server's reply to another statement"));
}

// Calls the wait hook, which may handle the program's events: C refuses new statements meanwhile.
bool CallHook(PGconn* C, TServerWaitHook* Hook, const TServerWaitInfo& Info) {
  PGconn* const outer = std::exchange(GWaitingOn, C);
  auto notWaiting = ScopeGuard([outer] { GWaitingOn = outer; });
  return Hook->Waiting(Info);
}

// Asks the server to cancel C's statement, on a thread of its own: over a stalled link the request waits as long
// as the link does. The flag is set once it got through.
std::shared_ptr<std::atomic<bool>> SendCancel(PGconn* C) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  PGcancel* cancel = PQgetCancel(C);
  if (!cancel) return done;
  std::thread([cancel, done] {
    char error[256];
    if (PQcancel(cancel, error, sizeof error)) *done = true;
    PQfreeCancel(cancel);
  }).detach();
  return done;
}

// The user gave the statement up: the server is asked to cancel it and its results are read off the line. When
// the server does not confirm within ServerWaitGraceMs the link is taken for dead and the connection is cut: it
// then counts as lost, and the next statement opens a new session. Either way the server may have done it.
void GiveUp(PGconn* C, TServerWaitHook* Hook, TServerWaitInfo& Info) {
  const auto cancelled = SendCancel(C);
  QElapsedTimer grace;
  grace.start();
  bool drained = false;
  while (grace.elapsed() < ServerWaitGraceMs) {
    while (!drained && !PQisBusy(C)) {
      PGresult* r = PQgetResult(C);
      drained = !r;
      PQclear(r);
    }
    if (drained && *cancelled) return;
    pollfd p{PQsocket(C), POLLIN, 0};
    if (!drained && (p.fd < 0 || ::poll(&p, 1, ServerWaitTickMs) != 0)) {
      if (!PQconsumeInput(C)) return;  // the line broke: the connection is lost already
    } else if (drained) {
      std::this_thread::sleep_for(std::chrono::milliseconds(ServerWaitTickMs));
    }
    Info.Milliseconds += ServerWaitTickMs;
    CallHook(C, Hook, Info);  // the windows stay painted meanwhile; the answer is given
  }
  // Reading the end of the cut line marks the connection bad, as a line the server dropped does.
  ::shutdown(PQsocket(C), SHUT_RDWR);
  for (int i = 0; i < 100 && PQstatus(C) == CONNECTION_OK; ++i)
    if (!PQconsumeInput(C)) break;
}

// One wait for the server on C's socket, in slices: once it has lasted ServerWaitShowAfterMs each slice calls the
// wait hook (told What), and the hook hears of the end.
enum class TWaitStep { Ready, Waiting, GivenUp };
class TSocketWait {
 public:
  TSocketWait(PGconn* C, const QByteArray& What) : FConn(C), FWhat(What), FHook(ServerWaitHook()) { FClock.start(); }
  ~TSocketWait() {
    if (FInfo) FHook->WaitOver();
  }
  TSocketWait(const TSocketWait&) = delete;
  TSocketWait& operator=(const TSocketWait&) = delete;
  // Waits one slice (at most MaxMs, -1: no bound; for ever without a hook) for Events on the socket; Ready also when
  // the socket failed (libpq then tells how).
  TWaitStep Step(short Events, int MaxMs) {
    int slice = !FHook ? -1 : int(std::max<qint64>(ServerWaitTickMs, ServerWaitShowAfterMs - FClock.elapsed()));
    if (MaxMs >= 0 && (slice < 0 || MaxMs < slice)) slice = MaxMs;
    pollfd p{PQsocket(FConn), Events, 0};
    if (p.fd < 0 || ::poll(&p, 1, slice) != 0) return TWaitStep::Ready;
    if (!FHook || FClock.elapsed() < ServerWaitShowAfterMs) return TWaitStep::Waiting;
    if (!FInfo)
      FInfo = std::make_unique<TServerWaitInfo>(
          TServerWaitInfo{String::fromUtf8(FWhat).trimmed(), String::fromUtf8(PQhost(FConn)), 0});
    FInfo->Milliseconds = Integer(FClock.elapsed());
    return CallHook(FConn, FHook, *FInfo) ? TWaitStep::GivenUp : TWaitStep::Waiting;
  }
  TServerWaitHook* Hook() const { return FHook; }
  TServerWaitInfo& Info() { return *FInfo; }

 private:
  PGconn* FConn;
  QByteArray FWhat;
  TServerWaitHook* FHook;
  QElapsedTimer FClock;
  std::unique_ptr<TServerWaitInfo> FInfo;
};

// Waits until a result of C can be read without blocking; when the user gives up, raises SQLSTATE
// ServerWaitGivenUpState. At CancelAt the server is asked to cancel the statement, as its own statement_timeout
// would (it then answers 57014).
void AwaitReply(PGconn* C, const QByteArray& Statement,
                const QDeadlineTimer& CancelAt = QDeadlineTimer(QDeadlineTimer::Forever)) {
  if (!PQisBusy(C)) return;  // the common case while rows stream in: no clock is started
  TSocketWait wait(C, Statement);
  std::shared_ptr<std::atomic<bool>> cancelled;
  while (PQisBusy(C)) {
    const TWaitStep step = wait.Step(POLLIN, cancelled ? -1 : int(CancelAt.remainingTime()));
    if (step == TWaitStep::Ready && !PQconsumeInput(C)) return;  // PQgetResult tells the failure
    if (step == TWaitStep::GivenUp) {
      GiveUp(C, wait.Hook(), wait.Info());
      throw ErrorOf(QString::fromLatin1(ServerWaitGivenUpState),
                    QStringLiteral("The statement was given up while waiting for the server's reply; the server "
                                   "may have carried it out"));
    }
    if (!cancelled && CancelAt.hasExpired()) cancelled = SendCancel(C);
  }
  // A request that crossed the statement's end must not meet the next statement: it is delivered before that goes.
  for (int i = 0; cancelled && !*cancelled && i < ServerWaitGraceMs / 10; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// PQexec through AwaitReply: the last result, or the first error (as PQexec keeps it). Named is the text the wait
// hook is told.
PGresult* CollectResults(PGconn* C, const QByteArray& Named);
PGresult* ExecWaiting(PGconn* C, const char* SQL, const QByteArray& Named) {
  RefuseWhileWaiting(C);
  if (!PQsendQuery(C, SQL)) return nullptr;
  return CollectResults(C, Named);
}

// The results of what was sent on C, read through AwaitReply: the last, or the first error.
PGresult* CollectResults(PGconn* C, const QByteArray& Named) {
  PGresult* kept = nullptr;
  auto drop = ScopeGuard([&] { PQclear(kept); });
  while (true) {
    AwaitReply(C, Named);
    PGresult* r = PQgetResult(C);
    if (!r) break;
    if (kept && PQresultStatus(kept) == PGRES_FATAL_ERROR) {
      PQclear(r);
      continue;
    }
    PQclear(kept);
    kept = r;
  }
  drop.Dismiss();
  return kept;
}

// ---- column types --------------------------------------------------------------------------------------
// Type codes of the server's built-in types (pg_type.oid; fixed for all versions).
enum : Oid {
  BoolOid = 16, ByteaOid = 17, NameOid = 19, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, TextOid = 25, OidOid = 26,
  Float4Oid = 700, Float8Oid = 701, UnknownOid = 705, MoneyOid = 790, BpcharOid = 1042, VarcharOid = 1043,
  DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, NumericOid = 1700, UuidOid = 2950
};

// The sizes the ODBC driver gives with the application's options: MaxVarcharSize and MaxLongVarcharSize.
constexpr Int64 MaxVarcharSize = 255, MaxLongVarcharSize = 8190;

// A column as the ODBC driver describes it with the application's options (the table at the top of
// OdbcDriver.h): SQL type, kind, sizes and digits from the server's type and its modifier.
TOdbcColumn ColumnOf(const PGresult* R, int Col) {
  TOdbcColumn c;
  c.Name = String::fromUtf8(PQfname(R, Col));
  const Oid type = PQftype(R, Col);
  const int mod = PQfmod(R, Col);
  auto named = [&](const char* Name, SmallInt SqlType, TOdbcKind Kind) {
    c.TypeName = QLatin1String(Name);
    c.SqlType = SqlType;
    c.Kind = Kind;
  };
  switch (type) {
    case BoolOid:
      named("bool", OdbcSqlType::VarChar, TOdbcKind::String);  // BoolsAsChar: "1" / "0"
      c.Size = 5;
      break;
    case Int2Oid:
      named("int2", OdbcSqlType::SmallInt, TOdbcKind::Int64);
      c.Precision = 5;
      break;
    case Int4Oid:
      named("int4", OdbcSqlType::Integer, TOdbcKind::Int64);
      c.Precision = 10;
      break;
    case OidOid:
      named("oid", OdbcSqlType::Integer, TOdbcKind::Int64);
      c.Precision = 10;
      break;
    case Int8Oid:
      named("int8", OdbcSqlType::BigInt, TOdbcKind::Int64);
      c.Precision = 19;
      break;
    case Float4Oid:
      named("float4", OdbcSqlType::Real, TOdbcKind::Double);
      c.Precision = 7;
      break;
    case Float8Oid:
      named("float8", OdbcSqlType::Float, TOdbcKind::Double);
      c.Precision = 17;
      break;
    case NumericOid:
      named("numeric", OdbcSqlType::Numeric, TOdbcKind::Bcd);
      // The modifier holds precision and scale; a plain numeric is described as (28, 0).
      c.Precision = mod >= 4 ? ((mod - 4) >> 16) & 0xFFFF : 28;
      c.Scale = mod >= 4 ? (mod - 4) & 0xFFFF : 0;
      break;
    case MoneyOid:
      named("money", OdbcSqlType::Float, TOdbcKind::String);  // the server's text ("$5.25")
      c.Size = MaxVarcharSize;
      break;
    case ByteaOid:
      named("bytea", OdbcSqlType::LongVarBinary, TOdbcKind::Bytes);
      break;
    case DateOid:
      named("date", OdbcSqlType::TypeDate, TOdbcKind::Date);
      break;
    case TimeOid:
      named("time", OdbcSqlType::TypeTime, TOdbcKind::Time);
      c.Scale = mod >= 0 ? mod : 6;
      break;
    case TimestampOid:
    case TimestampTzOid:
      named(type == TimestampOid ? "timestamp" : "timestamptz", OdbcSqlType::TypeTimeStamp, TOdbcKind::TimeStamp);
      c.Scale = mod >= 0 ? mod : 6;
      break;
    case VarcharOid:
      named("varchar", OdbcSqlType::WVarChar, TOdbcKind::String);
      c.Size = mod >= 4 ? mod - 4 : MaxVarcharSize;
      break;
    case BpcharOid:
      named("bpchar", OdbcSqlType::WChar, TOdbcKind::String);
      c.Size = mod >= 4 ? mod - 4 : 1;
      break;
    case NameOid:
      named("name", OdbcSqlType::WVarChar, TOdbcKind::String);
      c.Size = 63;
      break;
    case UuidOid:
      named("uuid", OdbcSqlType::Guid, TOdbcKind::String);
      c.Size = 36;
      break;
    case TextOid:
    case UnknownOid:
      // TextAsLongVarchar: a memo of MaxLongVarcharSize.
      named(type == TextOid ? "text" : "unknown", OdbcSqlType::WLongVarChar, TOdbcKind::String);
      c.Size = MaxLongVarcharSize;
      break;
    default:
      // Intervals, times with zone, arrays, domains and types the ODBC driver does not know: text of
      // MaxVarcharSize characters.
      c.SqlType = OdbcSqlType::WVarChar;
      c.Kind = TOdbcKind::String;
      c.Size = MaxVarcharSize;
      break;
  }
  return c;
}

[[noreturn]] void NotA(const char* What, const char* P, int Len) {
  throw EOdbcError(
      QStringLiteral("The server sent \"%1\", which is not %2").arg(String::fromUtf8(P, Len), QLatin1String(What)));
}

Int64 ParseInt(const char* P, int Len) {
  Int64 v = 0;
  const auto [end, ec] = std::from_chars(P, P + Len, v);
  if (ec != std::errc() || end != P + Len) NotA("an integer", P, Len);
  return v;
}

double ParseDouble(const char* P, int Len) {
  // The server writes "NaN", "Infinity" and "-Infinity", which from_chars reads as strtod does.
  double v = 0;
  const auto [end, ec] = std::from_chars(P, P + Len, v);
  if (ec != std::errc() || end != P + Len) NotA("a number", P, Len);
  return v;
}

// How a text column's cells are read.
enum : Byte { ReadText, ReadBool, ReadGuid };

// The text of a parameter value as the server reads it, and the type it is sent as (0: the server decides).
struct TParamText {
  QByteArray Text;
  Oid Type = 0;
  bool Null = false;
  bool Binary = false;
};

String DoubleParamText(double D) {
  if (std::isnan(D)) return QStringLiteral("NaN");
  if (std::isinf(D)) return D > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
  return QString::number(D, 'g', 17);
}

TParamText ParamText(const TOdbcValue& V) {
  TParamText p;
  switch (V.Kind()) {
    case TOdbcKind::Null:
      p.Null = true;  // typeless for the server: the column or the operator decides
      break;
    case TOdbcKind::Bool:
      p.Text = V.AsBool() ? "true" : "false";
      p.Type = BoolOid;
      break;
    case TOdbcKind::Int64: {
      // A 32-bit integer where it fits, so that "date + $1" and similar find their operator.
      const Int64 x = V.AsInt64();
      p.Text = QByteArray::number(x);
      p.Type = x >= INT32_MIN && x <= INT32_MAX ? Int4Oid : Int8Oid;
      break;
    }
    case TOdbcKind::Double:
      p.Text = DoubleParamText(V.AsDouble()).toLatin1();
      p.Type = Float8Oid;
      break;
    case TOdbcKind::Bcd:
      p.Text = V.AsString().toLatin1();
      p.Type = NumericOid;
      break;
    case TOdbcKind::String:
      p.Text = V.AsString().toUtf8();
      break;
    case TOdbcKind::Bytes:
      p.Text = V.AsBytes();
      p.Type = ByteaOid;
      p.Binary = true;
      break;
    case TOdbcKind::Date:
      p.Text = V.AsString().toLatin1();
      p.Type = DateOid;
      break;
    case TOdbcKind::Time:
      p.Text = V.AsString().toLatin1();
      p.Type = TimeOid;
      break;
    case TOdbcKind::TimeStamp:
      p.Text = V.AsString().toLatin1();
      p.Type = TimestampOid;
      break;
  }
  return p;
}

// ---- connection string ----------------------------------------------------------------------------------
// What the keys of the application's connection string (app/shared/MainDataModule.cpp) do here:
//   DATABASE, SERVER (a host name or a socket folder), PORT, UID, PWD   dbname, host, port, user, password
//   SSLmode                                                            sslmode (the same values)
//   pqopt                                                              libpq options of its own, "key=value ..."
//   ConnSettings                                                       SQL run once after connecting
//   LFConversion=1                                                     LF read as CR LF, when KeepLineBreaks is off
//   DRIVER                                                             refused unless it names PostgreSQL's driver
// DSN and the ODBC driver's options (ReadOnly, Protocol, FakeOidIndex, ShowOidColumn, RowVersioning,
// ShowSystemTables, Fetch, UnknownSizes, MaxVarcharSize, MaxLongVarcharSize, Debug, CommLog, UseDeclareFetch,
// TextAsLongVarchar, UnknownsAsLongVarchar, BoolsAsChar, Parse, ExtraSysTablePrefixes, UpdatableCursors,
// TrueIsMinus1, BI, ByteaAsLongVarBinary, UseServerSidePrepare, LowerCaseIdentifier, D6, OptionalErrors, XaOpt)
// are accepted and change nothing: values always arrive as the application's values of them describe (the table
// at the top of OdbcDriver.h), rows always stream, statements never take a cursor.
struct TLogin {
  std::vector<std::pair<QByteArray, QByteArray>> Params;
  String Settings;  // ConnSettings
  String Driver;    // DRIVER
  bool LineBreaksAsCrLf = false;
};

TLogin LoginOf(const String& ConnectionString, Integer LoginTimeout, bool KeepLineBreaks) {
  const TOdbcConnectionString cs = TOdbcConnectionString::ParseAdo(ConnectionString);
  TLogin l;
  auto put = [&](const char* Key, const String& Value) {
    for (auto& [k, v] : l.Params)
      if (k == Key) {
        v = Value.toUtf8();
        return;
      }
    l.Params.emplace_back(Key, Value.toUtf8());
  };
  // Every value read as text, in the forms this driver parses, whatever the server's defaults.
  put("client_encoding", QStringLiteral("UTF8"));
  put("options", QStringLiteral("-c DateStyle=ISO,MDY -c bytea_output=hex -c IntervalStyle=postgres"));
  if (LoginTimeout > 0) put("connect_timeout", QString::number(LoginTimeout));
  // Of keys given twice the last counts, as with the ODBC driver.
  const struct {
    const char* Key;
    const char* Param;
  } keys[] = {{"DATABASE", "dbname"}, {"SERVER", "host"},     {"SERVERNAME", "host"}, {"PORT", "port"},
              {"UID", "user"},        {"USERNAME", "user"},   {"PWD", "password"},    {"PASSWORD", "password"},
              {"SSLMODE", "sslmode"}};
  for (const TOdbcConnectionString::TPair& pair : cs.Pairs()) {
    auto is = [&](const char* Key) { return pair.Key.trimmed().compare(QLatin1String(Key), Qt::CaseInsensitive) == 0; };
    for (const auto& k : keys)
      if (is(k.Key)) put(k.Param, pair.Value);
    if (is("pqopt")) {
      char* error = nullptr;
      PQconninfoOption* options = PQconninfoParse(pair.Value.toUtf8().constData(), &error);
      if (!options) {
        const String message = Trimmed(error);
        PQfreemem(error);
        throw ErrorOf(QStringLiteral("08001"), QStringLiteral("pqopt: %1").arg(message));
      }
      for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val) put(o->keyword, String::fromUtf8(o->val));
      PQconninfoFree(options);
    }
    if (is("ConnSettings")) l.Settings = pair.Value;
    if (is("DRIVER")) l.Driver = pair.Value.trimmed();
    if (is("LFConversion")) l.LineBreaksAsCrLf = !KeepLineBreaks && pair.Value.trimmed() == u"1";
  }
  return l;
}

// Connects; a connection refused keeps its message and the state 08001.
PGconn* Connect(const TLogin& L) {
  std::vector<const char*> keys, values;
  for (const auto& [k, v] : L.Params) {
    keys.push_back(k.constData());
    values.push_back(v.constData());
  }
  keys.push_back(nullptr);
  values.push_back(nullptr);
  if (!L.Driver.isEmpty() && !L.Driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive))
    throw ErrorOf(QStringLiteral("IM002"),
                  QStringLiteral("The driver \"%1\" is not PostgreSQL's; this program connects to PostgreSQL only")
                      .arg(L.Driver));
  PGconn* c = PQconnectStartParams(keys.data(), values.data(), 0);
  if (!c) throw ErrorOf(QStringLiteral("08001"), QStringLiteral("Out of memory while connecting"));
  const auto refused = [c](const String& Message) {
    const EOdbcError e = ErrorOf(QStringLiteral("08001"), Message);
    PQfinish(c);
    return e;
  };
  // The server's wait is a wait as a statement's (a stalled link stalls the login too), bounded by connect_timeout
  // (libpq takes less than 2 s as 2).
  Integer timeoutMs = -1;
  for (const auto& [k, v] : L.Params)
    if (k == "connect_timeout" && v.toInt() > 0) timeoutMs = std::max(2, v.toInt()) * 1000;
  QElapsedTimer clock;
  clock.start();
  {
    TSocketWait wait(c, "CONNECT");
    for (PostgresPollingStatusType s = PGRES_POLLING_WRITING; s != PGRES_POLLING_OK; s = PQconnectPoll(c)) {
      if (s == PGRES_POLLING_FAILED || PQstatus(c) == CONNECTION_BAD) throw refused(Trimmed(PQerrorMessage(c)));
      for (TWaitStep step = TWaitStep::Waiting; step != TWaitStep::Ready;) {
        const qint64 left = timeoutMs < 0 ? -1 : timeoutMs - clock.elapsed();
        if (timeoutMs >= 0 && left <= 0) throw refused(QStringLiteral("timeout expired"));
        step = wait.Step(s == PGRES_POLLING_READING ? POLLIN : POLLOUT, int(left));
        if (step == TWaitStep::GivenUp)
          throw refused(QStringLiteral("Connecting was given up while waiting for the server's reply"));
      }
    }
  }
  // The server's notices ("table ... does not exist, skipping") are not the program's output, as with the ODBC
  // driver; libpq would print them to stderr.
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
  return c;
}

// The connection made ahead (TOdbcConnection::OpenAhead): the attempt's connection or its refusal.
class TAheadConnection {
 public:
  ~TAheadConnection() {
    std::lock_guard<std::mutex> lock(FMutex);
    Drop();
  }
  void Start(const String& Text, Integer LoginTimeout) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (FThread.joinable() && FText == Text && FLoginTimeout == LoginTimeout) return;  // already under way
    Drop();
    FText = Text;
    FLoginTimeout = LoginTimeout;
    FThread = std::thread([this, Text, LoginTimeout] {
      try {
        FConn = Connect(LoginOf(Text, LoginTimeout, true));
      } catch (...) {
        FFailure = std::current_exception();
      }
    });
  }
  // The connection made ahead with this text and timeout once the attempt is over (its refusal raised); null when
  // there is none.
  PGconn* Take(const String& Text, Integer LoginTimeout) {
    std::lock_guard<std::mutex> lock(FMutex);
    if (!FThread.joinable() || FText != Text || FLoginTimeout != LoginTimeout) return nullptr;
    FThread.join();
    FText.clear();
    PGconn* c = std::exchange(FConn, nullptr);
    if (std::exception_ptr failure = std::exchange(FFailure, nullptr)) std::rethrow_exception(failure);
    return c;
  }

 private:
  void Drop() {
    if (FThread.joinable()) FThread.join();
    if (FConn) PQfinish(std::exchange(FConn, nullptr));
    FFailure = nullptr;
  }
  std::mutex FMutex;
  std::thread FThread;
  String FText;
  Integer FLoginTimeout = 0;
  PGconn* FConn = nullptr;
  std::exception_ptr FFailure;
};

TAheadConnection& Ahead() {
  static TAheadConnection ahead;
  return ahead;
}
}  // namespace

// ---- TOdbcConnection ---------------------------------------------------------------------------------
void TOdbcConnection::OpenAhead(const String& ConnectionString, Integer LoginTimeout) {
  Ahead().Start(ConnectionString, LoginTimeout);
}

void TOdbcConnection::Open(const String& ConnectionString) {
  Close();
  const TLogin login = LoginOf(ConnectionString, LoginTimeout, KeepLineBreaks);
  PGconn* c = Ahead().Take(ConnectionString, LoginTimeout);
  if (!c) c = Connect(login);
  FHandle = c;
  FSessionTimeout = -1;
  FSavepoint = false;
  FStreaming = nullptr;
  FConvertLineBreaks = login.LineBreaksAsCrLf;
  if (!login.Settings.trimmed().isEmpty()) {
    // The session's statement time goes in the same message: one round trip for what every session needs.
    QByteArray settings = login.Settings.toUtf8();
    if (SessionTimeout >= 0)
      settings += "\n;SET statement_timeout = " + QByteArray::number(Int64(SessionTimeout) * 1000);
    PGresult* r = ExecWaiting(c, settings.constData(), settings);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!ok) {
      const EOdbcError e = ResultError(c, r);
      PQclear(r);
      Close();
      throw e;
    }
    PQclear(r);
    if (SessionTimeout >= 0) FSessionTimeout = SessionTimeout;
  }
}

void TOdbcConnection::Close() {
  if (!FHandle) return;
  // Statements let go of their results first (those still arriving go with the session); their objects stay
  // usable after a new Open.
  for (TOdbcStatement* s : FStatements) {
    s->FOnLine = false;
    s->Detach();
  }
  FStreaming = nullptr;
  FInTransaction = false;  // the server rolls back what the session leaves open
  FPrepared.clear();       // and forgets its prepared statements
  PQfinish(Conn(FHandle));
  FHandle = nullptr;
}

bool TOdbcConnection::ConnectionDead() const { return FHandle && PQstatus(Conn(FHandle)) == CONNECTION_BAD; }

void TOdbcConnection::Command(const char* SQL, const QByteArray& Named) {
  RefuseWhileWaiting(Conn(FHandle));
  if (FStreaming) FStreaming->Queue();
  PGresult* r = ExecWaiting(Conn(FHandle), SQL, Named.isEmpty() ? QByteArray(SQL) : Named);
  const ExecStatusType status = PQresultStatus(r);
  if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
    const EOdbcError e = ResultError(Conn(FHandle), r);
    PQclear(r);
    throw e;
  }
  PQclear(r);
}

void TOdbcConnection::BeforeStatement(TOdbcStatement* Statement, Integer Timeout) {
  RefuseWhileWaiting(Conn(FHandle));
  if (FStreaming && FStreaming != Statement) FStreaming->Queue();
  // One command for what the session needs before the statement: the transaction's start when this is its first
  // statement, a statement timeout that differs from the session's, and inside a transaction a fresh savepoint, so
  // that a failed statement takes back only itself (as the ODBC driver does).
  QByteArray prefix;
  if (FInTransaction && !FSavepoint) prefix = "BEGIN;";
  Timeout = std::max(0, Timeout);
  // A time shorter than the session's (an action's deadline running out) is kept here, by a cancel when it is up:
  // no setting before the statement and none after it to put the session's time back.
  const bool kept = Timeout > 0 && FSessionTimeout > 0 && Timeout < FSessionTimeout;
  if (Timeout != FSessionTimeout && !kept)
    prefix += "SET statement_timeout = " + QByteArray::number(Int64(Timeout) * 1000) + ";";
  if (FInTransaction) {
    if (FSavepoint) prefix += "RELEASE SAVEPOINT kez_statement;";
    prefix += "SAVEPOINT kez_statement;";
  }
  if (!prefix.isEmpty()) {
    // Set before it goes: a command that fails after its BEGIN leaves a transaction for EndTrans to end.
    if (FInTransaction) FSavepoint = true;
    Command(prefix.constData(), FSentText);
    if (!kept) FSessionTimeout = Timeout;
  }
  FCancelAt = kept ? QDeadlineTimer(std::chrono::seconds(Timeout)) : QDeadlineTimer(QDeadlineTimer::Forever);
}

// The kept statements of a session: few texts run repeatedly, but a program that builds its texts may run many
// once or twice; beyond this many, further texts run unnamed.
constexpr size_t MaxPreparedTexts = 500;

std::string TOdbcConnection::PreparedName(const std::string& Key, const QByteArray& SQL,
                                          const std::vector<unsigned>& Types) {
  auto found = FPrepared.find(Key);
  if (found == FPrepared.end()) {
    // Its first run goes unnamed: a text run once costs no further round trip.
    if (FPrepared.size() < MaxPreparedTexts) FPrepared.emplace(Key, -1);
    return {};
  }
  if (found->second > 0) return "kez_s" + std::to_string(found->second);
  if (found->second == 0) return {};  // the server refused to prepare it: it runs unnamed
  const Integer number = ++FPreparedLast;
  const std::string name = "kez_s" + std::to_string(number);
  PGconn* c = Conn(FHandle);
  if (!PQsendPrepare(c, name.c_str(), SQL.constData(), int(Types.size()), Types.data()))
    throw ResultError(c, nullptr);
  PGresult* r = CollectResults(c, SQL);
  if (PQresultStatus(r) != PGRES_COMMAND_OK) {
    const EOdbcError e = ResultError(c, r);
    PQclear(r);
    FPrepared[Key] = 0;
    throw e;
  }
  PQclear(r);
  FPrepared[Key] = number;
  return name;
}

void TOdbcConnection::ForgetPrepared(const std::string& Key) {
  const auto found = FPrepared.find(Key);
  if (found == FPrepared.end() || found->second <= 0) return;
  const std::string deallocate = "DEALLOCATE kez_s" + std::to_string(found->second);
  FPrepared.erase(found);
  try {
    Command(deallocate.c_str());
  } catch (const EOdbcError&) {
    // the name is not used again
  }
}

void TOdbcConnection::AfterFailure() {
  if (!FInTransaction || !FSavepoint || PQstatus(Conn(FHandle)) != CONNECTION_OK) return;
  try {
    Command("ROLLBACK TO SAVEPOINT kez_statement");
  } catch (const EOdbcError&) {
    // the statement's own error is the one told
  }
}

void TOdbcConnection::BeginTrans() {
  CheckOpen("BeginTrans");
  if (FInTransaction) throw EOdbcError(QStringLiteral("A transaction is already active; transactions do not nest"));
  // BEGIN goes with the first statement's savepoint (BeforeStatement): one round trip less per transaction.
  FInTransaction = true;
  FSavepoint = false;
}

void TOdbcConnection::CommitTrans() { EndTrans(true); }
void TOdbcConnection::RollbackTrans() { EndTrans(false); }

void TOdbcConnection::EndTrans(bool Commit) {
  CheckOpen(Commit ? "CommitTrans" : "RollbackTrans");
  if (!FInTransaction) throw EOdbcError(QStringLiteral("No transaction is active"));
  RefuseWhileWaiting(Conn(FHandle));
  // Whatever the outcome, the server has ended the transaction (a failed commit rolls back); what it rolled
  // back may include the statement timeout set inside it. A transaction without a statement never began there.
  const bool begun = FSavepoint;
  FInTransaction = false;
  FSavepoint = false;
  if (!begun) return;
  if (!Commit) FSessionTimeout = -1;
  if (FStreaming) FStreaming->Queue();
  const char* const end = Commit ? "COMMIT" : "ROLLBACK";
  PGresult* r = ExecWaiting(Conn(FHandle), end, end);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  // A transaction that failed beyond its savepoints answers COMMIT with ROLLBACK: a refusal all the same.
  const bool rolledBack = ok && Commit && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0;
  if (ok && !rolledBack) {
    PQclear(r);
    return;
  }
  FSessionTimeout = -1;
  const EOdbcError e = ok ? ErrorOf(QStringLiteral("40000"), QStringLiteral("The transaction was rolled back"))
                          : ResultError(Conn(FHandle), r);
  PQclear(r);
  throw e;
}

String TOdbcConnection::ServerVersion() const {
  CheckOpen("ServerVersion");
  const int v = PQserverVersion(Conn(FHandle));
  return QStringLiteral("%1.%2.%3").arg(v / 10000).arg(v / 100 % 100).arg(v % 100);
}

String TOdbcConnection::DBMSName() const {
  CheckOpen("DBMSName");
  return QStringLiteral("PostgreSQL");
}

// ---- TOdbcStatement ----------------------------------------------------------------------------------
// The ODBC driver's parameter buffers, which this driver does not use.
struct TOdbcStatement::TParamBuffer {};

TOdbcStatement::TOdbcStatement(TOdbcConnection& Connection) : FConnection(&Connection) {
  Connection.FStatements.push_back(this);
}

TOdbcStatement::~TOdbcStatement() {
  try {
    Detach();
  } catch (...) {
    // a statement going away has no one to tell
  }
  if (FConnection) std::erase(FConnection->FStatements, this);
}

void TOdbcStatement::Detach() {
  if (FConnection && FConnection->FHandle && FOnLine) Discard(true);
  for (size_t i = FQueuedNext; i < FQueued.size(); ++i) PQclear(FQueued[i]);
  FQueued.clear();
  FQueuedNext = 0;
  PQclear(std::exchange(FRow, nullptr));
  FOnLine = false;
  FRowsDone = true;
  FPrepared = false;
  FCursorOpen = false;
  FColumns.clear();
}

void TOdbcStatement::CheckHandle(const char* What) const {
  if (!FConnection) throw EOdbcError(QStringLiteral("%1: the connection no longer exists").arg(QLatin1String(What)));
  FConnection->CheckOpen(What);
}

pg_result* TOdbcStatement::NextResult() {
  if (FQueuedNext < FQueued.size()) {
    PGresult* r = FQueued[FQueuedNext++];
    if (FQueuedNext == FQueued.size()) {
      FQueued.clear();
      FQueuedNext = 0;
    }
    return r;
  }
  return NextOnLine();
}

pg_result* TOdbcStatement::NextOnLine() {
  if (!FOnLine) return nullptr;
  try {
    AwaitReply(Conn(FConnection->FHandle), FConnection->FSentText, FConnection->FCancelAt);
  } catch (const EOdbcError&) {
    FConnection->AfterFailure();
    throw;
  }
  PGresult* r = PQgetResult(Conn(FConnection->FHandle));
  if (!r) {
    FOnLine = false;
    if (FConnection->FStreaming == this) FConnection->FStreaming = nullptr;
  }
  return r;
}

void TOdbcStatement::Queue() {
  while (PGresult* r = NextOnLine()) FQueued.push_back(r);
}

void TOdbcStatement::Discard(bool Cancel) {
  PQclear(std::exchange(FRow, nullptr));
  // Rows the caller did not want: the server is asked to stop sending them. Only a single statement is cut short
  // so; of several statements in one text, those after the current one still run, as they would with the
  // ODBC driver.
  if (Cancel && FOnLine && FSingle && !FRowsDone) {
    if (PGcancel* cancel = PQgetCancel(Conn(FConnection->FHandle))) {
      char error[256];
      PQcancel(cancel, error, sizeof error);
      PQfreeCancel(cancel);
    }
  }
  while (PGresult* r = NextResult()) PQclear(r);
  FRowsDone = true;
}

void TOdbcStatement::Fail(pg_result* R) {
  const EOdbcError e = ResultError(Conn(FConnection->FHandle), R);
  PQclear(R);
  Discard(false);
  FConnection->AfterFailure();
  throw e;
}

void TOdbcStatement::CloseCursor() {
  const bool wasOpen = FCursorOpen;
  if (FConnection && FConnection->FHandle) Discard(true);
  FCursorOpen = false;
  FColumns.clear();
  FRowsAffected = -1;
  if (wasOpen && OdbcTestSeams::CloseCursor) [[unlikely]]
    OdbcTestSeams::CloseCursor(*this);
}

// A prepared text is kept here, which spares the marks' conversion; once it runs again the connection prepares it
// on the server for the rest of the session (TOdbcConnection::PreparedName).
void TOdbcStatement::Prepare(const String& SQL) {
  CheckHandle("Prepare");
  CloseCursor();
  FText = SQL;
  PqNumberParams(SQL, ParamCheck, &FParamNames, nullptr);
  FPrepared = true;
}

void TOdbcStatement::Execute(const QList<TOdbcValue>& Params) {
  CheckHandle("Execute");
  if (!FPrepared) throw EOdbcError(QStringLiteral("The statement has not been prepared"));
  Run(FText, Params, true);
}

void TOdbcStatement::ExecDirect(const String& SQL, const QList<TOdbcValue>& Params) {
  CheckHandle("ExecDirect");
  FPrepared = false;
  Run(SQL, Params);
}

void TOdbcStatement::Run(const String& SQL, const QList<TOdbcValue>& Params, bool Repeated) {
  CloseCursor();
  Integer marks = 0;
  const String text = PqNumberParams(SQL, ParamCheck, &FParamNames, &marks);
  if (marks != Params.size())
    throw EOdbcError(QStringLiteral("The statement has %1 parameter(s), %2 given").arg(marks).arg(Params.size()));
  std::vector<TParamText> texts;
  texts.reserve(size_t(marks));
  for (const TOdbcValue& v : Params) texts.push_back(ParamText(v));
  std::vector<Oid> types;
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const TParamText& p : texts) {
    types.push_back(p.Type);
    values.push_back(p.Null ? nullptr : p.Text.constData());
    lengths.push_back(int(p.Text.size()));
    formats.push_back(p.Binary ? 1 : 0);
  }
  const QByteArray sql = (marks ? text : SQL).toUtf8();
  // A kept statement is known by its text and its parameters' types, which the server fixes when it prepares it.
  std::string key;
  if (Repeated) {
    key.assign(sql.constData(), size_t(sql.size()));
    key.append(reinterpret_cast<const char*>(types.data()), types.size() * sizeof(Oid));
  }
  bool named = false;
  // The text goes as one statement, its values apart from it, as text (bytes as bytes): only then may rows that
  // are not wanted be cancelled. A text of several statements, which the server refuses so, goes again as a simple
  // query (without parameters; with them the ODBC driver refuses it too).
  auto send = [&](bool Single) {
    FConnection->FSentText = sql;
    FConnection->BeforeStatement(this, QueryTimeout);
    PGconn* c = Conn(FConnection->FHandle);
    FSingle = Single;
    std::string name;
    try {
      if (Single && Repeated) name = FConnection->PreparedName(key, sql, types);
    } catch (const EOdbcError&) {
      FConnection->AfterFailure();
      throw;
    }
    named = !name.empty();
    const int sent = named    ? PQsendQueryPrepared(c, name.c_str(), marks, values.data(), lengths.data(),
                                                    formats.data(), 0)
                     : Single ? PQsendQueryParams(c, sql.constData(), marks, types.data(), values.data(),
                                                  lengths.data(), formats.data(), 0)
                              : PQsendQuery(c, sql.constData());
    if (!sent) {
      const EOdbcError e = ResultError(c, nullptr);
      FConnection->AfterFailure();
      throw e;
    }
    FOnLine = true;
    FConnection->FStreaming = this;
    PQsetSingleRowMode(c);
    ReadHead();
  };
  try {
    send(true);
  } catch (const EOdbcError& e) {
    if (!FConnection->FHandle || PQstatus(Conn(FConnection->FHandle)) != CONNECTION_OK) throw;
    // A kept statement whose result's columns changed under it (a table altered since it was prepared) the server
    // no longer runs: it is forgotten and the text runs again as itself.
    if (named && e.SqlState() == u"0A000") {
      FConnection->ForgetPrepared(key);
      send(true);
      return;
    }
    if (marks > 0 || e.SqlState() != u"42601") throw;
    send(false);
  }
}

void TOdbcStatement::ReadHead() {
  FColumns.clear();
  FCursorOpen = false;
  FRowsAffected = -1;
  FRowsDone = true;
  PGresult* r = NextResult();
  if (!r) return;
  switch (PQresultStatus(r)) {
    case PGRES_SINGLE_TUPLE:
      Describe(r);
      FRow = r;
      FRowsDone = false;
      return;
    case PGRES_TUPLES_OK:
      Describe(r);
      FRowsAffected = 0;
      PQclear(r);
      AfterResult();
      return;
    case PGRES_COMMAND_OK:
    case PGRES_EMPTY_QUERY: {
      const char* count = PQcmdTuples(r);
      FRowsAffected = count && *count ? Int64(std::strtoll(count, nullptr, 10)) : -1;
      PQclear(r);
      AfterResult();
      return;
    }
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
    case PGRES_COPY_BOTH:
      PQclear(r);
      Discard(false);
      throw EOdbcError(QStringLiteral("COPY is not supported through this connection"));
    default:
      Fail(r);
  }
}

// After the end of a result the text's next one is read: what the server says after the statement (the commit of
// its implicit transaction, a check deferred to that commit, the line lost meanwhile) is then told with it, and a
// caller that has the statement's count or rows knows them committed. The next statement's result is kept for
// NextResultSet.
void TOdbcStatement::AfterResult() {
  PGresult* r = NextResult();
  if (!r) return;
  const ExecStatusType status = PQresultStatus(r);
  if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) Fail(r);
  if (FQueuedNext > 0)
    FQueued[--FQueuedNext] = r;
  else
    FQueued.insert(FQueued.begin(), r);
}

void TOdbcStatement::Describe(const pg_result* R) {
  const int count = PQnfields(R);
  FReadAs.clear();
  for (int i = 0; i < count; ++i) {
    FColumns.append(ColumnOf(R, i));
    const Oid type = PQftype(R, i);
    FReadAs.push_back(type == BoolOid ? ReadBool : type == UuidOid ? ReadGuid : ReadText);
  }
  FCursorOpen = true;
}

bool TOdbcStatement::NextResultSet() {
  CheckHandle("NextResultSet");
  // The rest of the current result goes.
  PQclear(std::exchange(FRow, nullptr));
  while (!FRowsDone) {
    PGresult* r = NextResult();
    if (!r) break;
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_SINGLE_TUPLE) FRowsDone = true;
    if (status == PGRES_FATAL_ERROR) Fail(r);
    PQclear(r);
  }
  if (!FOnLine && FQueued.empty()) {
    FCursorOpen = false;
    FColumns.clear();
    FRowsAffected = -1;
    return false;
  }
  ReadHead();
  return FCursorOpen || FRowsAffected >= 0 || FOnLine || !FQueued.empty();
}

TOdbcResultSet TOdbcStatement::FetchAll(Int64 MaxRows) {
  TOdbcResultSet rs(FColumns);
  FetchInto(rs, MaxRows);
  return rs;
}

Int64 TOdbcStatement::FetchInto(TOdbcRowSink& Sink, Int64 MaxRows) {
  if (!FCursorOpen || FRowsDone) return 0;
  Int64 count = 0;
  while (MaxRows <= 0 || count < MaxRows) {
    PGresult* r = std::exchange(FRow, nullptr);
    if (!r) r = NextResult();
    if (!r) {
      FRowsDone = true;
      break;
    }
    const ExecStatusType status = PQresultStatus(r);
    if (status == PGRES_SINGLE_TUPLE) {
      try {
        PushRow(Sink, r);
      } catch (...) {
        PQclear(r);
        throw;
      }
      PQclear(r);
      ++count;
      continue;
    }
    if (status != PGRES_TUPLES_OK) Fail(r);  // an error past the first rows: no partial result passes for whole
    PQclear(r);
    FRowsDone = true;
    AfterResult();
    break;
  }
  return count;
}

void TOdbcStatement::PushRow(TOdbcRowSink& Sink, const pg_result* R) {
  const Integer cols = Integer(FColumns.size());
  for (Integer c = 0; c < cols; ++c) {
    // Only an empty value may be a Null.
    const int len = PQgetlength(R, 0, c);
    if (len == 0 && PQgetisnull(R, 0, c)) {
      Sink.PushNull(c);
      continue;
    }
    const char* p = PQgetvalue(R, 0, c);
    switch (FColumns.at(c).Kind) {
      case TOdbcKind::Int64:
        Sink.PushFixed(c, ParseInt(p, len));
        continue;
      case TOdbcKind::Double:
        Sink.PushFixed(c, std::bit_cast<Int64>(ParseDouble(p, len)));
        continue;
      case TOdbcKind::Date:
        Sink.PushFixed(c, OdbcPack::ServerDate(p, len));
        continue;
      case TOdbcKind::Time:
        Sink.PushFixed(c, OdbcPack::ServerTime(p, len));
        continue;
      case TOdbcKind::TimeStamp:
        Sink.PushFixed(c, OdbcPack::ServerTimeStamp(p, len));
        continue;
      case TOdbcKind::Bytes: {
        const QByteArray bytes = OdbcPack::ServerBytes(p, len);
        Sink.PushData(c, bytes.constData(), size_t(bytes.size()), Integer(bytes.size()));
        continue;
      }
      default:
        break;
    }
    if (FReadAs[size_t(c)] == ReadBool) {
      // BoolsAsChar: the 5-character text "1" or "0".
      const char16_t one = *p == 't' ? u'1' : u'0';
      Sink.PushData(c, &one, sizeof one, 1);
      continue;
    }
    if (FWide.size() < size_t(len) * 2 + 1) FWide.resize(size_t(len) * 2 + 1);
    qsizetype n = OdbcPack::Utf8ToUtf16(p, len, FWide.data());
    if (FReadAs[size_t(c)] == ReadGuid) {
      for (qsizetype i = 0; i < n; ++i)
        if (FWide[size_t(i)] >= u'a' && FWide[size_t(i)] <= u'f') FWide[size_t(i)] = char16_t(FWide[size_t(i)] - 32);
    } else if (FConnection->FConvertLineBreaks && std::memchr(p, '\n', size_t(len))) {
      std::vector<char16_t> crlf;
      for (qsizetype i = 0; i < n; ++i) {
        if (FWide[size_t(i)] == u'\n') crlf.push_back(u'\r');
        crlf.push_back(FWide[size_t(i)]);
      }
      Sink.PushData(c, crlf.data(), crlf.size() * sizeof(char16_t), Integer(crlf.size()));
      continue;
    }
    Sink.PushData(c, FWide.data(), size_t(n) * sizeof(char16_t), Integer(n));
  }
  Sink.EndRow();
}
