// Rows as they stream from the server, Nulls of every kind, parameters that must stay data, and what a session
// reports when a statement runs out of time, is cut short or loses its server; against the test cluster, with
// whichever driver the build chose.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <malloc.h>

#include <cmath>
#include <limits>

#include <QElapsedTimer>
#include <QScopeGuard>

#include "framework/ado/OdbcDriver.h"
#include "framework/ado/ServerWait.h"
#include "tests/common/TestEnv.h"

namespace {
QString SessionConnectionString() { return TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()); }

class OdbcSession : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn.Open(SessionConnectionString());
  }
  TOdbcConnection Conn;
};

// Counts what a fetch hands over and checks that every row is whole and in order.
class TCheckingSink : public TOdbcRowSink {
 public:
  Int64 Rows = 0;
  Int64 NextId = 1;
  Integer Cells = 0;
  bool Broken = false;
  void PushNull(Integer) override { ++Cells; }
  void PushFixed(Integer Col, Int64 V) override {
    if (Col == 0 && V != NextId) Broken = true;
    ++Cells;
  }
  void PushData(Integer, const void*, size_t, Integer) override { ++Cells; }
  void EndRow() override {
    if (Cells != 2) Broken = true;
    Cells = 0;
    ++NextId;
    ++Rows;
  }
};
}  // namespace

// Row counts around the sizes in which drivers fetch (a block of 4096 rows and rowsets of up to 1024), with and
// without a limit at the same boundaries; a fetch stopped by its limit hands over no part of a further row.
TEST_F(OdbcSession, EveryRowArrivesOnceInOrderAtTheFetchBoundaries) {
  for (const Int64 n : {0, 1, 1023, 1024, 1025, 4095, 4096, 4097}) {
    for (const Int64 limit : {Int64(0), Int64(1), n - 1, n, n + 1}) {
      if (limit < 0) continue;
      TOdbcStatement st(Conn);
      st.ExecDirect(QStringLiteral("select i, 'строка ' || i from generate_series(1, %1) i order by i").arg(n));
      ASSERT_TRUE(st.HasResultSet());
      TCheckingSink sink;
      const Int64 got = st.FetchInto(sink, limit);
      const Int64 want = limit > 0 ? std::min(n, limit) : n;
      EXPECT_EQ(got, want) << n << " rows, limit " << limit;
      EXPECT_EQ(sink.Rows, want) << n << " rows, limit " << limit;
      EXPECT_FALSE(sink.Broken) << n << " rows, limit " << limit;
      EXPECT_EQ(sink.Cells, 0) << "part of a row after the limit";
      st.CloseCursor();
    }
  }
  EXPECT_EQ(Conn.Query("select 'after'").Value(0, 0).AsString(), "after");
}

// Rows left unread by one statement wait for it while others run on the same connection.
TEST_F(OdbcSession, UnreadRowsWaitWhileOtherStatementsRun) {
  TOdbcStatement first(Conn);
  first.ExecDirect("select i from generate_series(1, 10000) i order by i");
  EXPECT_EQ(first.FetchAll(10).RowCount(), 10);
  Conn.Execute("create temp table between_fetches (n int)");
  Conn.BeginTrans();
  Conn.Execute("insert into between_fetches values (:n)", {TOdbcValue::FromInt64(5)});
  Conn.CommitTrans();
  EXPECT_EQ(Conn.Query("select sum(n) from between_fetches").Value(0, 0).AsInt64(), 5);
  const TOdbcResultSet rest = first.FetchAll();
  ASSERT_EQ(rest.RowCount(), 9990);
  EXPECT_EQ(rest.Int64At(0, 0), 11);
  EXPECT_EQ(rest.Int64At(9989, 0), 10000);
}

// A Null of each type arrives as a Null of the column's kind, between rows of values, in either order.
TEST_F(OdbcSession, NullsOfEveryKindArriveBesideValues) {
  const TOdbcResultSet rs = Conn.Query(
      "select v.* from (values (1, true, 2::int2, 3::int4, 4::int8, 5::oid, 1.5::float4, 2.5::float8, 6.5::numeric(5,1), "
      "7::numeric, 'a'::varchar(3), 'b'::char(2), 'c'::text, '\\x01'::bytea, date '2024-01-02', time '01:02:03', "
      "timestamp '2024-01-02 03:04:05', timestamptz '2024-01-02 03:04:05+00', 1::money, "
      "'00000000-0000-0000-0000-00000000000a'::uuid, interval '1 day'), "
      "(2, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, "
      "null, null), "
      "(3, false, 0::int2, 0, 0, 0, 0, 0, 0, 0, '', ' '::char(2), '', ''::bytea, date '2000-01-01', time '00:00', "
      "timestamp '2000-01-01', timestamptz '2000-01-01 00:00+00', 0::money, "
      "'00000000-0000-0000-0000-000000000000'::uuid, interval '0')) "
      "v(id, bo, i2, i4, i8, o, f4, f8, n, np, vc, ch, t, b, d, tm, ts, tz, m, u, iv) order by id");
  ASSERT_EQ(rs.RowCount(), 3);
  for (Integer c = 1; c < rs.ColumnCount(); ++c) {
    const String name = rs.Column(c).Name;
    EXPECT_FALSE(rs.IsNull(0, c)) << name.toStdString();
    EXPECT_TRUE(rs.IsNull(1, c)) << name.toStdString();
    EXPECT_TRUE(rs.Value(1, c).IsNull()) << name.toStdString();
    EXPECT_FALSE(rs.IsNull(2, c)) << name.toStdString();
    EXPECT_EQ(rs.Value(0, c).Kind(), rs.Column(c).Kind) << name.toStdString();
    EXPECT_EQ(rs.Value(2, c).Kind(), rs.Column(c).Kind) << name.toStdString();
  }
  EXPECT_EQ(rs.Value(0, 19).AsString(), "00000000-0000-0000-0000-00000000000A");  // uuid in capitals
  EXPECT_EQ(rs.Value(2, 11).AsString(), "  ");
  EXPECT_EQ(rs.Value(2, 13).AsBytes(), QByteArray());
}

// Text that looks like marks, quotes or SQL goes to the server as data and comes back unchanged; marks inside
// literals, quoted names, comments and casts stay text. (The ODBC driver takes a "?" in a quoted name for a mark.)
TEST_F(OdbcSession, ParametersStayDataWhateverTheyHold) {
  const QString texts[] = {"Цех №5 «Литейный»", "O'Brien; drop table x; --", "\"quoted\" $1 ? :name ::int",
                           "E'\\x' \\\\", "№", "", "😀"};
  for (const QString& t : texts) {
    SCOPED_TRACE(t.toStdString());
    TOdbcResultSet rs;
    try {
      rs = Conn.Query(
          "select :t::text, '?:x', \":c\" from (select 1 as \":c\") q /* :y */ -- :z\n"
          "where :t::text = :t",
          QList<TOdbcValue>(3, TOdbcValue::FromString(t)));
    } catch (const EOdbcError& e) {
      FAIL() << e.SqlState().toStdString() << " " << e.what();
    }
    ASSERT_EQ(rs.RowCount(), 1) << t.toStdString();
    EXPECT_EQ(rs.Value(0, 0).AsString(), t);
    EXPECT_EQ(rs.Value(0, 1).AsString(), "?:x");
  }
  // Integers go as the server's integer where they fit: its arithmetic overflows there.
  for (const Int64 v : {Int64(INT32_MIN), Int64(INT32_MAX)}) {
    try {
      Conn.Query("select :a + :b", {TOdbcValue::FromInt64(v), TOdbcValue::FromInt64(v < 0 ? -1 : 1)});
      ADD_FAILURE() << v << " did not go as an integer";
    } catch (const EOdbcError& e) {
      EXPECT_EQ(e.SqlState(), "22003") << v << ": " << e.what();
    }
  }
  // A Null parameter is a Null of the column's type or the operator's.
  const TOdbcResultSet nulls =
      Conn.Query("select :a::int is null, coalesce(:b, 'x'), :c::date", {TOdbcValue(), TOdbcValue(), TOdbcValue()});
  EXPECT_EQ(nulls.Value(0, 0).AsString(), "1");
  EXPECT_EQ(nulls.Value(0, 1).AsString(), "x");
  EXPECT_TRUE(nulls.IsNull(0, 2));
  // Floats that have no digits.
  const TOdbcResultSet floats = Conn.Query(
      "select :a::float8, :b::float8, :c::float8, 'NaN'::float8, '-Infinity'::float4, 'NaN'::numeric",
      {TOdbcValue::FromDouble(std::numeric_limits<double>::quiet_NaN()),
       TOdbcValue::FromDouble(std::numeric_limits<double>::infinity()), TOdbcValue::FromDouble(-0.1)});
  EXPECT_TRUE(std::isnan(floats.Value(0, 0).AsDouble()));
  EXPECT_EQ(floats.Value(0, 1).AsDouble(), std::numeric_limits<double>::infinity());
  EXPECT_EQ(floats.Value(0, 2).AsDouble(), -0.1);
  EXPECT_TRUE(std::isnan(floats.Value(0, 3).AsDouble()));
  EXPECT_EQ(floats.Value(0, 4).AsDouble(), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(floats.Value(0, 5).AsString(), "NaN");
}

// Odd dates as the table at the top of OdbcDriver.h has them.
TEST_F(OdbcSession, InfiniteAndAncientDatesArriveAsTheDriverRendersThem) {
  const TOdbcResultSet rs = Conn.Query(
      "select 'infinity'::date, '-infinity'::date, 'infinity'::timestamp, date '0044-03-15', "
      "timestamp '2024-02-29 23:59:59.999999', time '24:00:00'");
  EXPECT_EQ(rs.Value(0, 0).AsDate(), TOdbcDate{});
  EXPECT_EQ(rs.Value(0, 1).AsDate(), TOdbcDate{});
  EXPECT_EQ(rs.Value(0, 2).AsTimeStamp(), (TOdbcTimeStamp{{9999, 12, 31}, {23, 59, 59, 0}}));
  EXPECT_EQ(rs.Value(0, 3).AsDate(), (TOdbcDate{44, 3, 15}));
  EXPECT_EQ(rs.Value(0, 4).AsTimeStamp(), (TOdbcTimeStamp{{2024, 2, 29}, {23, 59, 59, 999999}}));
  EXPECT_EQ(rs.Value(0, 5).AsTime(), (TOdbcTime{24, 0, 0, 0}));
}

// The session's time given at Open, with the connection's settings, is the server's for the statements of that time,
// which send no setting of their own; a shorter time is kept by the driver, which has the statement cancelled when
// it is up. Either way the statement ends with 57014 in its time, the session keeps its own time, and the next
// statement runs.
TEST_F(OdbcSession, StatementTimesBesideTheSessionsTimeGivenAtOpen) {
#ifndef KEZ_TEST_DB_LIBPQ
  GTEST_SKIP() << "the libpq driver's own";
#endif
  TOdbcConnection c;
  c.SessionTimeout = 3;
  c.Open(SessionConnectionString() + ";ConnSettings={SET lock_timeout = '5s'}");
  TOdbcStatement st(c);
  const auto settings = [&] {
    st.QueryTimeout = 3;
    st.ExecDirect("select current_setting('statement_timeout') || ' ' || current_setting('lock_timeout')");
    return st.FetchAll().Value(0, 0).AsString();
  };
  EXPECT_EQ(settings(), "3s 5s");
  for (const Integer timeout : {3, 1}) {
    st.QueryTimeout = timeout;
    QElapsedTimer clock;
    clock.start();
    try {
      st.ExecDirect("select pg_sleep(6)");
      st.FetchAll();
      ADD_FAILURE() << "the statement ran to its end";
    } catch (const EOdbcError& e) {
      EXPECT_EQ(e.SqlState(), "57014") << e.what();
    }
    EXPECT_GE(clock.elapsed(), timeout * 1000 - 100) << timeout;
    EXPECT_LT(clock.elapsed(), timeout * 1000 + 1500) << timeout;
    EXPECT_EQ(settings(), "3s 5s") << timeout;
  }
}

// A statement that runs out of time is cancelled by the server (57014) and the session goes on; the same session
// killed by the server reports a lost connection (class 08, or 57P01 for the server's own termination).
TEST_F(OdbcSession, ATimeoutIsNotALostConnection) {
  TOdbcStatement slow(Conn);
  slow.QueryTimeout = 1;
  try {
    slow.ExecDirect("select pg_sleep(5)");
    slow.FetchAll();
    ADD_FAILURE() << "the statement ran to its end";
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), "57014") << e.what();
  }
  EXPECT_FALSE(Conn.ConnectionDead());
  slow.ExecDirect("select 1");
  EXPECT_EQ(slow.FetchAll().Value(0, 0).AsInt64(), 1);
  // A limit below nothing is none.
  TOdbcStatement unlimited(Conn);
  unlimited.QueryTimeout = -5;
  unlimited.ExecDirect("select 2");
  EXPECT_EQ(unlimited.FetchAll().Value(0, 0).AsInt64(), 2);
  // The time given one statement is not another's: one without a limit runs past it.
  EXPECT_EQ(Conn.Query("select pg_sleep(1.5)::text").Value(0, 0).AsString(), "");
  // The session's limit is set when a statement's differs from it, not before every statement: a limit the program
  // set itself stays while its statements' limit does not change.
  Conn.Execute("set statement_timeout = '7s'");
  EXPECT_EQ(Conn.Query("select current_setting('statement_timeout')").Value(0, 0).AsString(), "7s");
  slow.ExecDirect("select current_setting('statement_timeout')");
  EXPECT_EQ(slow.FetchAll().Value(0, 0).AsString(), "1s");
  Conn.Execute("reset statement_timeout");  // no limit again, for the transaction below to set one

  // A time set inside a transaction that is rolled back is set again: the rollback took it back too.
  Conn.BeginTrans();
  slow.ExecDirect("select 1");
  Conn.RollbackTrans();
  EXPECT_THROW(slow.ExecDirect("select pg_sleep(5)"), EOdbcError);

  // Inside a transaction a timeout takes back only its statement.
  Conn.Execute("create temp table kept (n int)");
  Conn.BeginTrans();
  Conn.Execute("insert into kept values (1)");
  EXPECT_THROW(slow.ExecDirect("select pg_sleep(5)"), EOdbcError);
  Conn.Execute("insert into kept values (2)");
  Conn.CommitTrans();
  EXPECT_EQ(Conn.Query("select sum(n) from kept").Value(0, 0).AsInt64(), 3);
  // So is one set inside a transaction whose commit the server refuses, which rolls it back.
  Conn.Execute("create temp table checked (n int unique deferrable initially deferred)");
  Conn.BeginTrans();
  Conn.Execute("insert into checked values (1), (1)");
  slow.ExecDirect("select 1");
  EXPECT_THROW(Conn.CommitTrans(), EOdbcError);
  EXPECT_THROW(slow.ExecDirect("select pg_sleep(5)"), EOdbcError);

  const Int64 pid = Conn.Query("select pg_backend_pid()").Value(0, 0).AsInt64();
  TOdbcConnection killer;
  killer.Open(SessionConnectionString());
  killer.Query("select pg_terminate_backend(:pid, 10000)", {TOdbcValue::FromInt64(pid)});
  try {
    Conn.Query("select 1");
    ADD_FAILURE() << "the killed session answered";
  } catch (const EOdbcError& e) {
    EXPECT_TRUE(e.SqlState().startsWith("08") || e.SqlState() == "57P01") << e.SqlState().toStdString();
  }
  EXPECT_TRUE(Conn.ConnectionDead());
  Conn.Close();
  Conn.Open(SessionConnectionString());
  EXPECT_FALSE(Conn.ConnectionDead());
  EXPECT_EQ(Conn.Query("select 2").Value(0, 0).AsInt64(), 2);
}

// Rows not wanted are not produced to the end: a fetch stopped by its limit stops the server too, long before
// the million rows the statement would give (each row takes a number of the sequence).
TEST_F(OdbcSession, AFetchStoppedByItsLimitStopsTheServer) {
  Conn.Execute("create temp sequence produced");
  TOdbcStatement st(Conn);
  st.ExecDirect("select i, nextval('produced') from generate_series(1, 1000000) i");
  EXPECT_EQ(st.FetchAll(10).RowCount(), 10);
  st.CloseCursor();
  EXPECT_LT(Conn.Query("select last_value from produced").Value(0, 0).AsInt64(), 500000);
  EXPECT_EQ(Conn.Query("select 'after'").Value(0, 0).AsString(), "after");
}

// A statement's own commit that fails (a check deferred to it) fails the statement: its count or rows are not
// told as done. Here the check meets the commit that ends the statement's own transaction.
TEST_F(OdbcSession, AStatementWhoseCommitFailsFails) {
  Conn.Execute("create temp table deferred (n int unique deferrable initially deferred)");
  for (const char* sql : {"insert into deferred values (1), (1)", "insert into deferred values (2), (2) returning n"}) {
    try {
      TOdbcStatement st(Conn);
      st.ExecDirect(sql);
      st.FetchAll();
      ADD_FAILURE() << sql << ": told as done";
    } catch (const EOdbcError& e) {
      EXPECT_EQ(e.SqlState(), "23505") << sql << ": " << e.what();
    }
  }
  EXPECT_EQ(Conn.Query("select count(*) from deferred").Value(0, 0).AsInt64(), 0);
}

#ifdef KEZ_TEST_DB_LIBPQ
// The session asks for bytes in hex; a session whose statement asked for another form gets a refusal that says
// so, never other bytes.
TEST_F(OdbcSession, BytesInAFormOtherThanHexAreRefusedNotMisread) {
  Conn.Execute("set bytea_output = escape");
  for (const char* sql : {"select 'ab'::bytea", "select ''::bytea", "select '\\x41'::bytea"}) {
    SCOPED_TRACE(sql);
    try {
      const TOdbcResultSet rs = Conn.Query(sql);
      ADD_FAILURE() << "read as " << rs.Value(0, 0).AsBytes().toHex().toStdString();
    } catch (const EOdbcError& e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("not binary data"))) << e.what();
    }
  }
  Conn.Execute("set bytea_output = hex");
  EXPECT_EQ(Conn.Query("select 'ab'::bytea").Value(0, 0).AsBytes(), QByteArray("ab"));
}

// A client runs statements all day: whatever way a statement ends (rows left unread behind a further set of rows,
// the server's refusal, a statement that goes while its rows wait behind another's), what the server sent is let
// go, and the program's memory stays where it was; so does a connection string refused.
TEST_F(OdbcSession, StatementsRunAllDayLeaveTheMemoryAsItWas) {
  TOdbcStatement st(Conn);
  auto round = [&] {
    st.ExecDirect("select 1 as a; select 2 as b");
    ASSERT_TRUE(st.NextResultSet());
    ASSERT_EQ(st.FetchAll().Value(0, 0).AsInt64(), 2);
    EXPECT_THROW(st.ExecDirect("select 1 / 0"), EOdbcError);
    TOdbcStatement unread(Conn);
    unread.ExecDirect("select i from generate_series(1, 3) i");
    st.ExecDirect("select 3");
    ASSERT_EQ(st.FetchAll().Value(0, 0).AsInt64(), 3);
    // A connection string read to its end (libpq options included) and refused before any server is asked.
    TOdbcConnection refused;
    EXPECT_THROW(refused.Open("DRIVER={Other};pqopt={application_name=kez_all_day connect_timeout=5}"), EOdbcError);
  };
  // The first rounds bring the caches of the driver and of libpq to their size.
  for (int i = 0; i < 100; ++i) round();
  const size_t before = mallinfo2().uordblks;
  constexpr int Rounds = 2000;
  for (int i = 0; i < Rounds; ++i) round();
  const double perRound = (double(mallinfo2().uordblks) - double(before)) / Rounds;
  EXPECT_LT(perRound, 64.0) << "bytes kept per round";
}
#endif

// A text run repeatedly through Execute is prepared on the server once per session, whichever statement object runs
// it: its second run prepares it, later runs reuse it. A table altered under it, a transaction rolled back around it,
// a text of several statements and a lost session leave every run with its right rows.
TEST_F(OdbcSession, ARepeatedStatementIsPreparedOncePerSession) {
  const char* const text = "select * from repeated where id >= ? order by id";
  const char* const numbered = "select * from repeated where id >= $1 order by id";
  Conn.Execute("create temp table repeated (id int, name text)");
  Conn.Execute("insert into repeated values (1, 'один'), (2, 'два'), (3, 'три')");
  auto kept = [&] {
    return Conn.Query("select count(*) from pg_prepared_statements where statement = ?",
                      {TOdbcValue::FromString(numbered)})
        .Value(0, 0)
        .AsInt64();
  };
  auto run = [&](TOdbcStatement& St, Int64 From) {
    St.Execute({TOdbcValue::FromInt64(From)});
    return St.FetchAll();
  };
  TOdbcStatement st(Conn), other(Conn);
  st.Prepare(text);
  other.Prepare(text);
  EXPECT_EQ(run(st, 1).RowCount(), 3);
  EXPECT_EQ(kept(), 0);  // a text run once is not prepared
  for (Int64 from : {2, 3, 1}) EXPECT_EQ(run(st, from).RowCount(), 4 - from);
  EXPECT_EQ(run(other, 2).TextAt(0, 1).toString(), "два");
  EXPECT_EQ(kept(), 1);
  // A value of another type runs as a text of its own; then the table's columns change under the kept statement.
  EXPECT_EQ(run(st, Int64(1) << 40).RowCount(), 0);
  Conn.Execute("alter table repeated add column extra int default 7");
  const TOdbcResultSet altered = run(st, 3);
  ASSERT_EQ(altered.RowCount(), 1);
  ASSERT_EQ(altered.ColumnCount(), 3);
  EXPECT_EQ(altered.Value(0, 2).AsInt64(), 7);
  EXPECT_EQ(run(other, 1).ColumnCount(), 3);

  // Inside a transaction that fails and rolls back, and after it.
  Conn.BeginTrans();
  EXPECT_EQ(run(st, 2).RowCount(), 2);
  EXPECT_THROW(Conn.Execute("insert into repeated values ('no number')"), EOdbcError);
  EXPECT_EQ(run(st, 1).RowCount(), 3);
  Conn.RollbackTrans();
  EXPECT_EQ(run(st, 1).RowCount(), 3);
  // A text whose preparing the server refuses (its table gone since its first run) takes back only itself.
  Conn.Execute("create temp table short_lived (id int)");
  TOdbcStatement gone(Conn);
  gone.Prepare("select id from short_lived where id = ?");
  gone.Execute({TOdbcValue::FromInt64(1)});
  gone.FetchAll();
  Conn.BeginTrans();
  Conn.Execute("drop table short_lived");
  EXPECT_THROW(gone.Execute({TOdbcValue::FromInt64(1)}), EOdbcError);
  EXPECT_EQ(run(st, 3).RowCount(), 1);
  Conn.RollbackTrans();

  // Several statements in one text, which the server does not prepare, run each time.
  TOdbcStatement several(Conn);
  several.Prepare("select 1; select 2");
  for (int i = 0; i < 3; ++i) {
    several.Execute();
    EXPECT_EQ(several.FetchAll().Value(0, 0).AsInt64(), 1);
    ASSERT_TRUE(several.NextResultSet());
    EXPECT_EQ(several.FetchAll().Value(0, 0).AsInt64(), 2);
  }

  // A lost session takes its prepared statements with it; the new one prepares them anew.
  const Int64 pid = Conn.Query("select pg_backend_pid()").Value(0, 0).AsInt64();
  TOdbcConnection killer;
  killer.Open(SessionConnectionString());
  killer.Query("select pg_terminate_backend(:pid, 10000)", {TOdbcValue::FromInt64(pid)});
  EXPECT_THROW(run(st, 1), EOdbcError);
  Conn.Close();
  Conn.Open(SessionConnectionString());
  Conn.Execute("create temp table repeated (id int, name text)");
  Conn.Execute("insert into repeated values (5, 'пять')");
  st.Prepare(text);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run(st, 5).TextAt(0, 1).toString(), "пять");
  EXPECT_EQ(kept(), 1);
  // A text run directly is not prepared, however often it runs: preparing would cost it a round trip.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Conn.Query(text, {TOdbcValue::FromInt64(5)}).RowCount(), 1);
  EXPECT_EQ(Conn.Query("select count(*) from pg_prepared_statements").Value(0, 0).AsInt64(), 1);
}

// Each kind of parameter value reaches the server as its type, so that an expression without a cast or a column
// (a function's overload, a bare "select ?") reads it as that type. (A text goes without one: the column or the
// operator decides.)
TEST_F(OdbcSession, EachParameterArrivesAsItsType) {
  const struct {
    TOdbcValue value;
    const char* type;
  } cases[] = {
      {TOdbcValue::FromBool(true), "boolean"},
      {TOdbcValue::FromInt64(7), "integer"},
      {TOdbcValue::FromInt64(Int64(1) << 40), "bigint"},
      {TOdbcValue::FromDouble(2.5), "double precision"},
      {TOdbcValue::FromBcd("12.345"), "numeric"},
      {TOdbcValue::FromBytes(QByteArray("\x00\x01", 2)), "bytea"},
      {TOdbcValue::FromDate({2024, 2, 29}), "date"},
      {TOdbcValue::FromTime({13, 14, 15, 0}), "time without time zone"},
      {TOdbcValue::FromTimeStamp({{2024, 2, 29}, {13, 14, 15, 0}}), "timestamp without time zone"},
  };
  for (const auto& c : cases) {
    const TOdbcResultSet rs = Conn.Query("select pg_typeof(?)::text, ?::text", {c.value, c.value});
    EXPECT_EQ(rs.Value(0, 0).AsString(), c.type) << c.value.AsString().toStdString();
    EXPECT_FALSE(rs.IsNull(0, 1)) << c.type;
  }
}

// A statement the server refuses ran once: what it did that no rollback takes back (a sequence's number) is done
// once, and a text with parameters is refused for its own fault.
TEST_F(OdbcSession, ARefusedStatementRanOnce) {
  Conn.Execute("create temp sequence tried");
  EXPECT_THROW(Conn.Query("select nextval('tried') / 0"), EOdbcError);
  EXPECT_EQ(Conn.Query("select last_value from tried").Value(0, 0).AsInt64(), 1);
  // So does a text run repeatedly, prepared from its second run on.
  TOdbcStatement repeated(Conn);
  repeated.Prepare("select nextval('tried') / ?");
  for (int i = 0; i < 3; ++i) EXPECT_THROW(repeated.Execute({TOdbcValue::FromInt64(0)}), EOdbcError);
  EXPECT_EQ(Conn.Query("select last_value from tried").Value(0, 0).AsInt64(), 4);
  try {
    Conn.Query("select ? frm nowhere", {TOdbcValue::FromInt64(1)});
    ADD_FAILURE() << "a text with a syntax error ran";
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), "42601") << e.what();
  }
}

// A statement object run again reads each column of its new result as that column's type says, whatever stood at
// its place before: booleans as "1" and "0", uuids in capitals, texts as they are.
TEST_F(OdbcSession, ARunAgainReadsItsOwnColumns) {
  TOdbcStatement st(Conn);
  st.ExecDirect("select 'a' as t, true as b");
  st.FetchAll();
  st.ExecDirect("select true as b, 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11'::uuid as u, 'true' as t");
  const TOdbcResultSet rs = st.FetchAll();
  EXPECT_EQ(rs.Value(0, 0).AsString(), "1");
  EXPECT_EQ(rs.Value(0, 1).AsString(), "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11");
  EXPECT_EQ(rs.Value(0, 2).AsString(), "true");
}

// Rows left unread when the next result is asked for still tell an error among them: the statements after it never
// ran, and that is not reported as a text that simply ended.
TEST_F(OdbcSession, AnErrorAmongUnreadRowsIsToldByTheNextResult) {
  TOdbcStatement st(Conn);
  st.ExecDirect("select 1 / (i - 3) from generate_series(1, 5) i; select 2");
  EXPECT_EQ(st.FetchAll(1).RowCount(), 1);
  try {
    st.NextResultSet();
    ADD_FAILURE() << "the error among the unread rows was not told";
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), "22012") << e.what();
  }
  EXPECT_EQ(Conn.Query("select 'after'").Value(0, 0).AsString(), "after");
}

// Preparing a statement lets the rows it still had unread go: none of them is fetched as the prepared text's. A
// closed statement has no count of rows either.
TEST_F(OdbcSession, PreparingLetsUnreadRowsGo) {
  TOdbcStatement st(Conn);
  st.ExecDirect("create temp table counted as select generate_series(1, 3) n");
  EXPECT_EQ(st.RowsAffected(), 3);
  st.CloseCursor();
  EXPECT_EQ(st.RowsAffected(), -1);
  st.ExecDirect("select n from counted where n > 3");
  EXPECT_EQ(st.RowsAffected(), 0);  // a query without rows has their count
  st.ExecDirect("select i from generate_series(1, 3) i");
  EXPECT_EQ(st.FetchAll(1).RowCount(), 1);
  st.Prepare("select 'prepared'");
  EXPECT_FALSE(st.HasResultSet());
  EXPECT_EQ(st.FetchAll().RowCount(), 0);
  st.Execute();
  EXPECT_EQ(st.FetchAll().Value(0, 0).AsString(), "prepared");
}

#ifdef KEZ_TEST_DB_LIBPQ
// A late reply calls the process's wait hook, told the statement; giving up cancels the statement, raises the
// given-up state and leaves the session usable. A reply that comes in time calls no hook. (The ODBC driver blocks
// inside its calls.)
TEST_F(OdbcSession, ALateReplyCallsTheWaitHookWhichMayGiveUp) {
  struct THook : TServerWaitHook {
    int Calls = 0, Over = 0;
    String Statement;
    bool Waiting(const TServerWaitInfo& Info) override {
      Statement = Info.Statement;
      return ++Calls == 3;
    }
    void WaitOver() override { ++Over; }
  } hook;
  SetServerWaitHook(&hook);
  auto unhook = qScopeGuard([] { SetServerWaitHook(nullptr); });
  EXPECT_EQ(Conn.Query("select 1").Value(0, 0).AsInt64(), 1);
  EXPECT_EQ(hook.Calls, 0);
  QElapsedTimer clock;
  clock.start();
  TOdbcStatement st(Conn);
  try {
    st.ExecDirect("select pg_sleep(30)");
    ADD_FAILURE() << "the statement was not given up";
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), ServerWaitGivenUpState) << e.what();
  }
  EXPECT_LT(clock.elapsed(), 15000);
  EXPECT_EQ(hook.Statement, "select pg_sleep(30)");
  EXPECT_GE(hook.Calls, 3);
  EXPECT_EQ(hook.Over, 1);
  EXPECT_FALSE(Conn.ConnectionDead());
  EXPECT_EQ(Conn.Query("select 'after'").Value(0, 0).AsString(), "after");
}
#endif
