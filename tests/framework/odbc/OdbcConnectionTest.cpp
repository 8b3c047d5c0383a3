// Connecting, failing to connect, transactions and the lifetime of statements, against the test cluster.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTemporaryDir>

#include "framework/ado/OdbcDriver.h"
#include "tests/common/TestEnv.h"

namespace {
QString AppConnectionString() { return TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()); }

// The cluster lets the superuser in over its socket without a password; roles are made that way.
class TSuperuser {
 public:
  TSuperuser() { Conn.Open(TestEnv::ConnectionString("postgres", "unused")); }
  TOdbcConnection Conn;
};
}  // namespace

TEST(OdbcConnection, TheApplicationsConnectionStringConnectsVerbatim) {
  REQUIRE_TEST_DB();
  TOdbcConnection conn;
  conn.Open(AppConnectionString());
  ASSERT_TRUE(conn.Connected());
  EXPECT_EQ(conn.DBMSName(), "PostgreSQL");
  EXPECT_TRUE(conn.ServerVersion().startsWith("15.")) << conn.ServerVersion().toStdString();
  const auto rs = conn.Query("select current_user, current_database()");
  EXPECT_EQ(rs.Value(0, 0).AsString(), TestEnv::PgUser());
  EXPECT_EQ(rs.Value(0, 1).AsString(), TestEnv::PgDatabase());
  conn.Close();
  EXPECT_FALSE(conn.Connected());
  conn.Close();  // twice is harmless

  // The same string composed again from its pairs, and wrapped the way ADO stores it.
  conn.Open(TOdbcConnectionString::Parse(AppConnectionString()).Text());
  EXPECT_TRUE(conn.Connected());
  conn.Open("Provider=MSDASQL.1;Persist Security Info=False;Extended Properties=\"" + AppConnectionString() + "\"");
  EXPECT_EQ(conn.Query("select 40 + 2").Value(0, 0).AsInt64(), 42);
}

TEST(OdbcConnection, APasswordWithSemicolonsAndBracesConnectsWhenComposed) {
  REQUIRE_TEST_DB();
  TSuperuser su;
  const QString role = QString("kez_odbc_semi_%1").arg(QCoreApplication::applicationPid());
  const QString password = "pa;ss}{w=rd; PWD=wrong";
  su.Conn.Execute("drop role if exists " + role);
  su.Conn.Execute(QString("create role %1 login password '%2'").arg(role, password));
  struct TDrop {
    TOdbcConnection& C;
    QString R;
    ~TDrop() {
      try {
        C.Execute("drop role if exists " + R);
      } catch (const EOdbcError& e) {
        ADD_FAILURE() << e.what();
      }
    }
  } drop{su.Conn, role};

  auto cs = TOdbcConnectionString::Parse(AppConnectionString());
  cs.SetValue("UID", role);
  cs.SetValue("PWD", password);
  TOdbcConnection conn;
  conn.Open(cs.Text());
  EXPECT_EQ(conn.Query("select current_user").Value(0, 0).AsString(), role);
  conn.Close();

  // Spliced in without quoting, the password breaks into further keywords and the login fails.
  EXPECT_THROW(conn.Open(TestEnv::ConnectionString(role, password)), EOdbcError);
}

TEST(OdbcConnection, RefusalsCarryTheServersMessage) {
  REQUIRE_TEST_DB();
  QTemporaryDir noServer;
  ASSERT_TRUE(noServer.isValid());
  QString stopped = AppConnectionString();
  stopped.replace("SERVER=" + TestEnv::PgHost() + ";", "SERVER=" + noServer.path() + ";");
  struct Case {
    const char* what;
    QString cs;
    const char* message;
  } cases[] = {
      {"wrong password", TestEnv::ConnectionString(TestEnv::PgUser(), "not-the-password"),
       "password authentication failed for user"},
      {"missing database", TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword(), "kez_no_such_db"),
       "database \"kez_no_such_db\" does not exist"},
      {"stopped server", stopped, "Is the server running"},
      {"unknown driver", "DRIVER={No Such Driver};DATABASE=x", "No Such Driver"},
  };
  // Also through a connection opened ahead: the error is the one of a connection made directly.
  for (const bool ahead : {false, true})
  for (const auto& c : cases) {
    TOdbcConnection conn;
    try {
      if (ahead) TOdbcConnection::OpenAhead(c.cs);
      conn.Open(c.cs);
      ADD_FAILURE() << c.what << ": connected";
    } catch (const EOdbcError& e) {
      EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message))) << c.what << ": " << e.what();
      EXPECT_FALSE(e.Records().isEmpty()) << c.what;
      EXPECT_FALSE(e.Message().endsWith('\n')) << c.what;
    }
    EXPECT_FALSE(conn.Connected()) << c.what;
  }
  TOdbcConnection conn;
  try {
    conn.Open(TestEnv::ConnectionString(TestEnv::PgUser(), "bad"));
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), "08001");
  }
}

TEST(OdbcConnection, AConnectionOpenedAheadIsTakenOverByTheOpenOfTheSameString) {
  REQUIRE_TEST_DB();
  const QString name = QString("kez_ahead_%1").arg(QCoreApplication::applicationPid());
  const QString cs = AppConnectionString() + ";pqopt={application_name=" + name + "}";
  TOdbcConnection watcher;
  watcher.Open(AppConnectionString());
  auto sessions = [&](const QString& Suffix = QString()) {
    return watcher.Query("select count(*) from pg_stat_activity where application_name = '" + name + Suffix + "'")
        .Value(0, 0)
        .AsInt64();
  };
  TOdbcConnection::OpenAhead(cs);
  TOdbcConnection conn;
  conn.Open(cs);
  EXPECT_EQ(conn.Query("select current_setting('application_name')").Value(0, 0).AsString(), name);
  EXPECT_EQ(sessions(), 1) << "the connection made ahead is the one opened";

  // An Open of another string is not given the connection made ahead; the next Open of its string is.
  TOdbcConnection::OpenAhead(cs);
  TOdbcConnection other;
  other.Open(AppConnectionString() + ";pqopt={application_name=" + name + "_other}");
  TOdbcConnection third;
  third.Open(cs);
  EXPECT_EQ(sessions(), 2) << "conn and the connection made ahead";

  // One made ahead and never taken (a start that ended before its data module opened) gives way to the next.
  TOdbcConnection::OpenAhead(AppConnectionString() + ";pqopt={application_name=" + name + "_untaken}");
  TOdbcConnection::OpenAhead(cs);
  TOdbcConnection fourth;
  fourth.Open(cs);
  EXPECT_EQ(sessions(), 3);
  // The untaken one was closed (the server sees its session end a moment later).
  QElapsedTimer waited;
  waited.start();
  while (sessions("_untaken") > 0 && waited.elapsed() < 5000) QThread::msleep(20);
  EXPECT_EQ(sessions("_untaken"), 0);
}

TEST(OdbcConnection, TransactionsCommitAndRollBack) {
  REQUIRE_TEST_DB();
  TOdbcConnection conn;
  conn.Open(AppConnectionString());
  conn.Execute("create temp table tx_probe (n int)");
  auto count = [&] { return conn.Query("select count(*) from tx_probe").Value(0, 0).AsInt64(); };

  conn.BeginTrans();
  EXPECT_TRUE(conn.InTransaction());
  conn.Execute("insert into tx_probe values (1), (2)");
  EXPECT_EQ(count(), 2);
  EXPECT_THROW(conn.BeginTrans(), EOdbcError);  // no nesting
  conn.RollbackTrans();
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_EQ(count(), 0);

  conn.BeginTrans();
  conn.Execute("insert into tx_probe values (3)");
  conn.CommitTrans();
  conn.Execute("insert into tx_probe values (4)");  // autocommit again
  EXPECT_THROW(conn.RollbackTrans(), EOdbcError);
  EXPECT_EQ(count(), 2);

  // The driver rolls back only the failed statement; the transaction goes on.
  conn.BeginTrans();
  EXPECT_THROW(conn.Execute("insert into tx_probe values ('x')"), EOdbcError);
  conn.Execute("insert into tx_probe values (5)");
  conn.CommitTrans();
  EXPECT_EQ(count(), 3);

  // Closing with an open transaction rolls it back and leaves the object reusable.
  conn.BeginTrans();
  conn.Close();
  EXPECT_FALSE(conn.InTransaction());
  conn.Open(AppConnectionString());
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_THROW(conn.CommitTrans(), EOdbcError);
}

// A commit the server refuses (a deferred check that fails only then) has ended the transaction all the same:
// its rows are gone, the connection is back in autocommit and a new transaction can begin.
TEST(OdbcConnection, ARefusedCommitEndsTheTransaction) {
  REQUIRE_TEST_DB();
  TOdbcConnection conn;
  conn.Open(AppConnectionString());
  conn.Execute("create temp table tx_unique (n int unique deferrable initially deferred)");
  auto values = [&] {
    return conn.Query("select coalesce(string_agg(n::text, ',' order by n), '') from tx_unique").Value(0, 0).AsString();
  };

  conn.BeginTrans();
  conn.Execute("insert into tx_unique values (1), (1)");  // checked at the commit
  try {
    conn.CommitTrans();
    ADD_FAILURE() << "the commit passed";
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), "23505") << e.what();
    EXPECT_TRUE(e.Message().contains("duplicate key")) << e.what();
  }
  EXPECT_FALSE(conn.InTransaction());
  EXPECT_THROW(conn.CommitTrans(), EOdbcError);  // nothing left to commit
  EXPECT_EQ(values(), "");

  // Statements commit on their own again; a new transaction begins and rolls back as any other.
  conn.Execute("insert into tx_unique values (2)");
  conn.BeginTrans();
  conn.Execute("insert into tx_unique values (3)");
  conn.RollbackTrans();
  EXPECT_EQ(values(), "2");
}

TEST(OdbcConnection, StatementsOutliveCloseAndTheConnectionItself) {
  REQUIRE_TEST_DB();
  auto conn = std::make_unique<TOdbcConnection>();
  conn->Open(AppConnectionString());
  TOdbcStatement st(*conn);
  st.Prepare("select :a::int * 2");
  st.Execute({TOdbcValue::FromInt64(21)});
  conn->Close();
  EXPECT_THROW(st.Execute({TOdbcValue::FromInt64(1)}), EOdbcError);
  EXPECT_THROW(st.NextResultSet(), EOdbcError);
  conn->Open(AppConnectionString());
  EXPECT_THROW(st.Execute({TOdbcValue::FromInt64(1)}), EOdbcError);  // the preparation went with the handle
  st.ExecDirect("select 7");
  EXPECT_EQ(st.FetchAll().Value(0, 0).AsInt64(), 7);
  conn.reset();
  EXPECT_THROW(st.ExecDirect("select 1"), EOdbcError);
  EXPECT_THROW(st.NextResultSet(), EOdbcError);
  TOdbcConnection closed;
  EXPECT_THROW(closed.Query("select 1"), EOdbcError);
  EXPECT_THROW(closed.BeginTrans(), EOdbcError);
}

TEST(OdbcConnection, LineBreaksAreKeptUnlessTheConnectionAsksForCrLf) {
  REQUIRE_TEST_DB();
  const QString sql = QStringLiteral("select E'строка 1\\nстрока 2' as t, 'x' as after");
  TOdbcConnection kept;
  kept.Open(AppConnectionString());
  const TOdbcResultSet asStored = kept.Query(sql);
  EXPECT_EQ(asStored.Value(0, 0).AsString(), QStringLiteral("строка 1\nстрока 2"));
  // LFConversion=1 of the string, honoured once KeepLineBreaks is cleared: every LF read as CR LF.
  TOdbcConnection converted;
  converted.KeepLineBreaks = false;
  converted.Open(AppConnectionString());
  const TOdbcResultSet crlf = converted.Query(sql);
  EXPECT_EQ(crlf.Value(0, 0).AsString(), QStringLiteral("строка 1\r\nстрока 2"));
  EXPECT_EQ(crlf.Value(0, 1).AsString(), QStringLiteral("x"));
}

// ConnSettings run once after connecting; settings the server refuses refuse the connection with its message.
TEST(OdbcConnection, ConnSettingsRunOnceConnected) {
  REQUIRE_TEST_DB();
  TOdbcConnection conn;
  conn.Open(AppConnectionString() + ";ConnSettings={set application_name = 'kez_settings'; set work_mem = '3MB'}");
  const TOdbcResultSet rs = conn.Query("select current_setting('application_name'), current_setting('work_mem')");
  EXPECT_EQ(rs.Value(0, 0).AsString(), "kez_settings");
  EXPECT_EQ(rs.Value(0, 1).AsString(), "3MB");
  try {
    conn.Open(AppConnectionString() + ";ConnSettings={set no_such_setting_here = 1}");
    ADD_FAILURE() << "settings the server refuses connected";
  } catch (const EOdbcError& e) {
    EXPECT_TRUE(e.Message().contains("no_such_setting_here")) << e.what();
  }
  EXPECT_FALSE(conn.Connected());
}

#ifdef KEZ_TEST_DB_LIBPQ
// A server that takes the connection and never answers holds the login for LoginTimeout seconds, not for ever.
TEST(OdbcConnection, ASilentServerIsGivenUpAfterTheLoginTimeout) {
  REQUIRE_TEST_DB();
  // A socket that listens, so the connection is taken, and never says a word.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), size), 0);
  ASSERT_EQ(::listen(silent, 4), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &size), 0);
  const QString port = QString("PORT=%1;").arg(ntohs(at.sin_port));
  QString cs = AppConnectionString();
  cs.replace("SERVER=" + TestEnv::PgHost() + ";", "SERVER=127.0.0.1;");
  cs.replace("PORT=5432;", port);
  ASSERT_TRUE(cs.contains(port)) << cs.toStdString();
  TOdbcConnection conn;
  conn.LoginTimeout = 3;
  QElapsedTimer clock;
  clock.start();
  EXPECT_THROW(conn.Open(cs), EOdbcError);
  EXPECT_GE(clock.elapsed(), 2500);
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_FALSE(conn.Connected());
  ::close(silent);
}
#endif
