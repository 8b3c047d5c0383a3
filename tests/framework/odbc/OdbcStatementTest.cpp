// Statements against the test cluster: how each type arrives, parameters, long values, several results.
#include <gtest/gtest.h>

#include <QDate>
#include <cstring>

#include "framework/ado/OdbcDriver.h"
#include "tests/common/TestEnv.h"

namespace {
// Runs real statements over an ODBC connection and compares what comes back, cell by cell, with
// values built locally. Each parameterized test runs twice, with BlockFetch on and off, so both
// ways of reading must give the same answers. The fixture opens its own connection for each run,
// and the temporary tables belong to that session, so table names can be fixed. Query passes the
// mode on to its statement; a test that makes its own TOdbcStatement gets the mode only if it sets
// BlockFetch itself. The last test takes no parameter and compares the two modes directly.
class OdbcStatementTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn.Open(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  }
  // Runs a statement with the fetch mode under test.
  TOdbcResultSet Query(const QString& SQL, const QList<TOdbcValue>& Params = {}) {
    // The statement is local and gone when the caller reads the rows, so the returned set has to
    // stand on its own. The mode is set before ExecDirect, so it is in place for the whole run.
    TOdbcStatement st(Conn);
    st.BlockFetch = GetParam();
    st.ExecDirect(SQL, Params);
    return st.FetchAll();
  }
  TOdbcConnection Conn;
};

// Joins loose parts into one timestamp value, date first and then time. The last argument counts
// microseconds: 15, 123456 means 15.123456 seconds.
TOdbcValue Ts(SmallInt Y, Byte Mo, Byte D, Byte H, Byte Mi, Byte S, Integer Us) {
  return TOdbcValue::FromTimeStamp({{Y, Mo, D}, {H, Mi, S, Us}});
}
}  // namespace

// The lambda turns the parameter into the end of the test's name, true into Block and false into
// RowByRow, so a failure report shows which way of reading broke.
INSTANTIATE_TEST_SUITE_P(FetchModes, OdbcStatementTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Block" : "RowByRow"; });

// Selects one row and walks its columns beside a table in the same order. Position matters twice:
// the loop pairs column i with cases[i], and the size checks after it use fixed column numbers. A
// new column is therefore best added at the end of both the select and the table.
TEST_P(OdbcStatementTest, EveryTypeArrivesAsTheDriverOptionsSay) {
  const auto rs = Query(
      "select true as b_true, false as b_false, null::bool as b_null, "
      "32767::int2 as i2, (-2147483648)::int4 as i4, 9223372036854775807::int8 as i8, null::int4 as i_null, "
      "1.5::float4 as f4, -2.25::float8 as f8, "
      "12.345::numeric(10,3) as n, 7::numeric as n_plain, null::numeric(28,6) as n_null, "
      "'Цех №1'::varchar(20) as vc, 'abc'::char(5) as ch, 'Привет, мир'::text as t, ''::text as t_empty, "
      "null::text as t_null, '\\x00ff10'::bytea as by, ''::bytea as by_empty, "
      "date '2024-02-29' as d, time '13:14:15.5' as tm, timestamp '2024-02-29 13:14:15.123456' as ts, "
      "5.25::money as m, 'Ёж' || 1 as expr, '-infinity'::date as d_inf, current_date as d_today, "
      "date '1999-12-31' as d_end");
  // The client's day stands against the server's current_date in d_today, so the test relies on
  // both naming the same day.
  const QDate today = QDate::currentDate();
  struct Case {
    const char* name;
    SmallInt sqlType;
    // The kind of the column, listed apart from sqlType because one does not follow from the
    // other: m is reported as Float but read as the string "$5.25", and the booleans are VarChar
    // holding "1" or "0".
    TOdbcKind kind;
    // A null is a default TOdbcValue. Its column still has a full type, Int64 for i_null and Bcd
    // for n_null, which is why the loop compares the cell's kind with this value and not with the
    // column's kind.
    TOdbcValue value;
  } cases[] = {
      {"b_true", OdbcSqlType::VarChar, TOdbcKind::String, TOdbcValue::FromString("1")},
      {"b_false", OdbcSqlType::VarChar, TOdbcKind::String, TOdbcValue::FromString("0")},
      {"b_null", OdbcSqlType::VarChar, TOdbcKind::String, TOdbcValue()},
      {"i2", OdbcSqlType::SmallInt, TOdbcKind::Int64, TOdbcValue::FromInt64(32767)},
      {"i4", OdbcSqlType::Integer, TOdbcKind::Int64, TOdbcValue::FromInt64(-2147483648LL)},
      {"i8", OdbcSqlType::BigInt, TOdbcKind::Int64, TOdbcValue::FromInt64(9223372036854775807LL)},
      {"i_null", OdbcSqlType::Integer, TOdbcKind::Int64, TOdbcValue()},
      {"f4", OdbcSqlType::Real, TOdbcKind::Double, TOdbcValue::FromDouble(1.5)},
      {"f8", OdbcSqlType::Float, TOdbcKind::Double, TOdbcValue::FromDouble(-2.25)},
      {"n", OdbcSqlType::Numeric, TOdbcKind::Bcd, TOdbcValue::FromBcd("12.345")},
      {"n_plain", OdbcSqlType::Numeric, TOdbcKind::Bcd, TOdbcValue::FromBcd("7")},
      {"n_null", OdbcSqlType::Numeric, TOdbcKind::Bcd, TOdbcValue()},
      {"vc", OdbcSqlType::WVarChar, TOdbcKind::String, TOdbcValue::FromString("Цех №1")},
      {"ch", OdbcSqlType::WChar, TOdbcKind::String, TOdbcValue::FromString("abc  ")},
      {"t", OdbcSqlType::WLongVarChar, TOdbcKind::String, TOdbcValue::FromString("Привет, мир")},
      {"t_empty", OdbcSqlType::WLongVarChar, TOdbcKind::String, TOdbcValue::FromString("")},
      {"t_null", OdbcSqlType::WLongVarChar, TOdbcKind::String, TOdbcValue()},
      {"by", OdbcSqlType::LongVarBinary, TOdbcKind::Bytes, TOdbcValue::FromBytes(QByteArray("\x00\xff\x10", 3))},
      {"by_empty", OdbcSqlType::LongVarBinary, TOdbcKind::Bytes, TOdbcValue::FromBytes(QByteArray())},
      {"d", OdbcSqlType::TypeDate, TOdbcKind::Date, TOdbcValue::FromDate({2024, 2, 29})},
      {"tm", OdbcSqlType::TypeTime, TOdbcKind::Time, TOdbcValue::FromTime({13, 14, 15, 500000})},
      {"ts", OdbcSqlType::TypeTimeStamp, TOdbcKind::TimeStamp, Ts(2024, 2, 29, 13, 14, 15, 123456)},
      {"m", OdbcSqlType::Float, TOdbcKind::String, TOdbcValue::FromString("$5.25")},
      {"expr", OdbcSqlType::WLongVarChar, TOdbcKind::String, TOdbcValue::FromString("Ёж1")},
      // Read as a date struct, the driver would hand over today's date.
      {"d_inf", OdbcSqlType::TypeDate, TOdbcKind::Date, TOdbcValue::FromDate({0, 0, 0})},
      // Today's date looks like that stand-in and is read again; other dates are not.
      {"d_today", OdbcSqlType::TypeDate, TOdbcKind::Date,
       TOdbcValue::FromDate({SmallInt(today.year()), Byte(today.month()), Byte(today.day())})},
      {"d_end", OdbcSqlType::TypeDate, TOdbcKind::Date, TOdbcValue::FromDate({1999, 12, 31})},
  };
  ASSERT_EQ(rs.RowCount(), 1);
  // Has to stop the test on a mismatch: the loop runs to the column count and would read past the
  // end of cases if the select had more columns than the table.
  ASSERT_EQ(rs.ColumnCount(), Integer(std::size(cases)));
  for (Integer i = 0; i < rs.ColumnCount(); ++i) {
    const auto& c = cases[i];
    const TOdbcColumn& col = rs.Column(i);
    EXPECT_EQ(col.Name, c.name);
    EXPECT_EQ(col.SqlType, c.sqlType) << c.name;
    EXPECT_EQ(col.Kind, c.kind) << c.name;
    const TOdbcValue v = rs.Value(0, i);
    EXPECT_EQ(v.Kind(), c.value.Kind()) << c.name;
    EXPECT_TRUE(v == c.value) << c.name << ": " << v.AsString().toStdString();
  }
  // Sizes and digits the data sets build their fields from.
  EXPECT_EQ(rs.Column(0).Size, 5);
  EXPECT_EQ(rs.Column(0).TypeName, "bool");
  // Column 9 is n, cast to numeric(10,3): the declared digits are expected on the column, and the
  // value 12.345 itself also reports scale 3.
  EXPECT_EQ(rs.Column(9).Precision, 10);
  EXPECT_EQ(rs.Column(9).Scale, 3);
  EXPECT_EQ(rs.Column(9).TypeName, "numeric");
  EXPECT_EQ(rs.Value(0, 9).Scale(), 3);
  // Column 10 is 7::numeric, declared without digits. The column is then expected to report 28,
  // not the single digit its value has.
  EXPECT_EQ(rs.Column(10).Precision, 28);
  // Columns i2, i4, i8, f4 and f8. For the integers the number is the digit count of the largest
  // value: 32767 has 5, 2147483647 has 10 and 9223372036854775807 has 19. Only the first pair
  // names its type; the others take it over.
  for (const auto& [column, digits] : {std::pair{3, 5}, {4, 10}, {5, 19}, {7, 7}, {8, 17}})
    EXPECT_EQ(rs.Column(column).Precision, digits) << rs.Column(column).TypeName.toStdString();
  // An oid is unsigned and goes up to 4294967295, hence ten digits.
  EXPECT_EQ(Query("select 1::oid").Column(0).Precision, 10);
  EXPECT_EQ(rs.Column(12).Size, 20);
  EXPECT_FALSE(rs.Column(12).IsLong());
  // Column 14 is t, of type text. It reports a size and is long at the same time, so Size is no
  // limit for its values: the test of long values reads strings of 9000 characters from such a
  // column.
  EXPECT_EQ(rs.Column(14).Size, 8190);
  EXPECT_TRUE(rs.Column(14).IsLong());
  EXPECT_TRUE(rs.Column(17).IsLong());
  // Column 21 is ts. Day 45351 is 2024-02-29, and the time is added as seconds divided by 86400.
  // The tolerance of 1e-9 day is about 86 microseconds.
  EXPECT_NEAR(rs.Value(0, 21).AsDateTime().Val, 45351.0 + (13 * 3600 + 14 * 60 + 15.123456) / 86400.0, 1e-9);
}

TEST_P(OdbcStatementTest, TypesWithoutAReadingOfTheirOwnArriveAsTheServersText) {
  // Intervals, times with a zone and arrays: strings holding what psql would show, in columns wide enough for
  // them, so that a list of them shows the values rather than failing, cutting them or showing nothing.
  const auto rs = Query(
      "select interval '1 day 02:03:04' as iv, time with time zone '12:30:00+03' as tz, "
      "array[1, 2, 3] as arr, null::interval as iv_null");
  ASSERT_EQ(rs.RowCount(), 1);
  // Three texts for four columns: the index past the end of this array is iv_null, which the loop
  // sends to its null branch.
  const char* texts[] = {"1 day 02:03:04", "12:30:00+03", "{1,2,3}"};
  for (Integer i = 0; i < rs.ColumnCount(); ++i) {
    SCOPED_TRACE(rs.Column(i).Name.toStdString());
    EXPECT_EQ(rs.Column(i).SqlType, OdbcSqlType::WVarChar);
    EXPECT_EQ(rs.Column(i).Kind, TOdbcKind::String);
    // The texts are plain ASCII, so their byte length is also their length in characters. The null
    // column has no text to measure but must still be at least one character wide.
    EXPECT_GE(rs.Column(i).Size, i < Integer(std::size(texts)) ? Int64(std::strlen(texts[i])) : 1);
    if (i < Integer(std::size(texts))) {
      EXPECT_EQ(rs.Value(0, i).Kind(), TOdbcKind::String);
      EXPECT_EQ(rs.Value(0, i).AsString(), QString::fromUtf8(texts[i]));
    } else {
      EXPECT_TRUE(rs.Value(0, i).IsNull());
    }
  }
}

// The checks repeat the select's formulas in C++, so both sides must change together. The periods
// 7, 5, 11 and 3 overlap in varying ways: row i = 35 has 3245 letters in t and 4070 bytes in b,
// while row 36 has "x36" and a single byte.
TEST_P(OdbcStatementTest, ValuesLongerThanTheBoundBuffersArriveWhole) {
  // Long text, long binary, characters outside the basic plane in a short column, huge numbers,
  // mixed with short rows so that blocks hold both.
  const auto rs = Query(
      "select i, case when i % 7 = 0 then repeat('ж', 3000 + i * 7) else 'x' || i end as t, "
      "case when i % 5 = 0 then decode(repeat('00ff', 2000 + i), 'hex') else '\\x01'::bytea end as b, "
      "'😀😀😀'::varchar(3) as emoji, "
      "case when i % 11 = 0 then ('1' || repeat('0', 200))::numeric else i::numeric end as n, "
      "case when i % 3 = 0 then null else repeat('y', 9000) end as nulls "
      "from generate_series(1, 1500) i order by i");
  ASSERT_EQ(rs.RowCount(), 1500);
  for (Int64 r = 0; r < rs.RowCount(); ++r) {
    // Rows count from 0 and the series from 1; the order by in the select is what makes this step
    // valid.
    const Int64 i = r + 1;
    ASSERT_EQ(rs.Int64At(r, 0), i);
    const QString t = rs.Value(r, 1).AsString();
    if (i % 7 == 0) {
      ASSERT_EQ(t.size(), 3000 + i * 7) << i;
      // Counting the letter, not only the length, catches a character damaged where two pieces of
      // a long value were joined: the size would stay the same but the count would drop.
      ASSERT_EQ(t.count(QChar(u'ж')), t.size()) << i;
    } else {
      ASSERT_EQ(t, QString("x%1").arg(i));
    }
    const QByteArray b = rs.Value(r, 2).AsBytes();
    // The length 2 is given because the first byte is zero and would otherwise end the literal at
    // once. For i = 5 the pair repeats 2005 times, 4010 bytes in all.
    ASSERT_EQ(b, i % 5 == 0 ? QByteArray("\x00\xff", 2).repeated(2000 + i) : QByteArray("\x01")) << i;
    // varchar(3) counts three characters, but each of them takes two UTF-16 units, so the QString
    // is six units long. A buffer sized at one unit per character would cut it.
    ASSERT_EQ(rs.TextAt(r, 3).toString(), "😀😀😀");
    // Every eleventh value is a 1 with 200 zeros, 201 digits, and must come back digit for digit.
    // The rows between them hold plain small numbers in the same column.
    ASSERT_EQ(rs.TextAt(r, 4).toString(), i % 11 == 0 ? "1" + QString(200, '0') : QString::number(i));
    ASSERT_EQ(rs.IsNull(r, 5), i % 3 == 0);
    if (i % 3) {
      ASSERT_EQ(rs.TextAt(r, 5).size(), 9000);
    }
  }
}

// The first Execute stores the values and the second only nulls, so by id row 0 is compared with
// the list and row 1 must be null throughout. The list, the insert's columns and the final select
// have to keep one common order.
TEST_P(OdbcStatementTest, ParametersOfEveryKindRoundTripIntoTypedColumns) {
  Conn.Execute(
      "create temp table typed (id serial, i int4, b int8, n numeric(30,6), f float8, d date, tm time, "
      "ts timestamp, bo bool, by bytea, s text, v varchar(20))");
  // Values picked where a detour through another type would show: 9007199254740993 is 2^53 + 1,
  // which a double cannot hold; the numeric fills all 30 digits of its column; 1812 lies before
  // day zero of TDateTime; the times need every microsecond digit; and the bytes contain zeros.
  const QList<TOdbcValue> values = {TOdbcValue::FromInt64(-7),
                                    TOdbcValue::FromInt64(9007199254740993LL),
                                    TOdbcValue::FromBcd("-123456789012345678901234.123456"),
                                    TOdbcValue::FromDouble(0.1),
                                    TOdbcValue::FromDate({1812, 9, 7}),
                                    TOdbcValue::FromTime({23, 59, 58, 999999}),
                                    Ts(2000, 2, 29, 0, 0, 1, 1),
                                    TOdbcValue::FromBool(true),
                                    TOdbcValue::FromBytes(QByteArray("\x00\x01\x00\xfe", 4)),
                                    TOdbcValue::FromString("Длинный текст\n"),
                                    TOdbcValue::FromString("")};
  TOdbcStatement ins(Conn);
  ins.Prepare(
      "insert into typed (i, b, n, f, d, tm, ts, bo, by, s, v) values (:i, :b, :n, :f, :d, :tm, :ts, :bo, :by, "
      ":s, :v)");
  EXPECT_EQ(ins.ParamNames().join(","), "i,b,n,f,d,tm,ts,bo,by,s,v");
  ins.Execute(values);
  EXPECT_EQ(ins.RowsAffected(), 1);
  ins.Execute(QList<TOdbcValue>(values.size()));                      // all nulls into typed columns
  // One value for eleven marks is refused, and the row count of 2 below shows that the refused
  // call stored nothing.
  EXPECT_THROW(ins.Execute({TOdbcValue::FromInt64(1)}), EOdbcError);  // too few

  const auto rs = Query("select i, b, n, f, d, tm, ts, bo, by, s, v from typed order by id");
  ASSERT_EQ(rs.RowCount(), 2);
  for (Integer c = 0; c < rs.ColumnCount(); ++c) {
    // A copy, so that the one column whose type changes on the way can be replaced: index 7 is bo,
    // sent as a boolean.
    TOdbcValue expected = values[c];
    if (c == 7) expected = TOdbcValue::FromString("1");  // booleans come back as the driver's text
    EXPECT_TRUE(rs.Value(0, c) == expected)
        << rs.Column(c).Name.toStdString() << ": " << rs.Value(0, c).AsString().toStdString();
    EXPECT_TRUE(rs.IsNull(1, c)) << rs.Column(c).Name.toStdString();
  }
  // Integers and dates as operands: the parameters find their operators.
  const auto ops = Query("select date '2024-01-31' + :days, :a * :b, :t::text",
                         {TOdbcValue::FromInt64(30), TOdbcValue::FromInt64(6), TOdbcValue::FromInt64(7),
                          TOdbcValue::FromDateTime(TDateTime(45351.75))});
  // February 2024 has 29 days, so 30 days after January 31 is March 1.
  EXPECT_TRUE(ops.Value(0, 0) == TOdbcValue::FromDate({2024, 3, 1}));
  EXPECT_EQ(ops.Value(0, 1).AsInt64(), 42);
  // 45351.75 is three quarters through day 45351, thus 18:00. The text shows that the parameter
  // reached the server as a timestamp and not as a number.
  EXPECT_EQ(ops.Value(0, 2).AsString(), "2024-02-29 18:00:00");
}

// Also covers line breaks: the application's string asks the driver for LFConversion=1, which would turn
// every LF into CR LF on reading.
TEST_P(OdbcStatementTest, HostileTextIsStoredAsDataUnchanged) {
  Conn.Execute("create temp table notes (id serial, s text, v varchar(100))");
  // Each text would change the statement, or be changed itself, if it were pasted into the SQL or
  // converted on the way: quotes, marks such as "?" and ":name", dollar quotes, braces. The one
  // with tabs holds both a bare LF and a CR LF, so a conversion of line ends in either direction
  // would show.
  const QString texts[] = {"'; drop table notes; --",
                           "O'Brien said \"hi\"",
                           "back\\slash \\' \\\\ end\\",
                           "Привет, ёжик — «цех» №5",
                           "?",
                           ":name ::cast $1 $$",
                           "a}b{c;d",
                           "tab\tnew\nline\r\n",
                           "",
                           "😀 surrogate"};
  TOdbcStatement ins(Conn);
  // Prepared once and run for each text, so every run has to take the new value in full, also when
  // a shorter or empty text follows a longer one.
  ins.Prepare("insert into notes (s, v) values (:s, :v)");
  for (const QString& t : texts) ins.Execute({TOdbcValue::FromString(t), TOdbcValue::FromString(t)});
  // The probe is the first text, so the comparison made by the server must give "1" in row 0 and
  // "0" in the others: the parameter matches as data there too.
  const auto rs = Query("select s, v, s = :probe from notes order by id", {TOdbcValue::FromString(texts[0])});
  ASSERT_EQ(rs.RowCount(), Int64(std::size(texts)));
  for (Int64 r = 0; r < rs.RowCount(); ++r) {
    EXPECT_EQ(rs.Value(r, 0).AsString(), texts[r]);
    EXPECT_EQ(rs.Value(r, 1).AsString(), texts[r]);
    EXPECT_EQ(rs.Value(r, 2).AsString(), r == 0 ? "1" : "0");
  }
  // Counted once more at the end: the table still exists with all its rows, so the drop in the
  // first text did not run.
  EXPECT_EQ(Query("select count(*) from notes").Value(0, 0).AsInt64(), Int64(std::size(texts)));
}

// One statement object runs everything here, so each ExecDirect must fully replace the columns,
// rows and counts left by the one before. The steps build on each other: the "!" added by the
// update is looked for later.
TEST_P(OdbcStatementTest, DmlCountsReturningRowsAndSeveralResults) {
  Conn.Execute("create temp table items (id serial primary key, s text)");
  TOdbcStatement st(Conn);
  st.BlockFetch = GetParam();
  st.ExecDirect("insert into items (s) values (:a), (:b) returning id, s",
                {TOdbcValue::FromString("один"), TOdbcValue::FromString("два")});
  // An insert with returning behaves like a query and yields rows. The new table's serial starts
  // at 1, so the second row has id 2.
  ASSERT_TRUE(st.HasResultSet());
  auto rs = st.FetchAll();
  ASSERT_EQ(rs.RowCount(), 2);
  EXPECT_EQ(rs.Int64At(1, 0), 2);
  EXPECT_EQ(rs.TextAt(1, 1).toString(), "два");

  st.ExecDirect("update items set s = s || '!' where id > 0");
  EXPECT_FALSE(st.HasResultSet());
  EXPECT_EQ(st.RowsAffected(), 2);
  st.ExecDirect("delete from items where id < 0");
  EXPECT_EQ(st.RowsAffected(), 0);
  // Fetching after a statement without rows gives an empty set; it does not throw.
  EXPECT_EQ(st.FetchAll().RowCount(), 0);

  // Three results in one text, walked in order. The select runs before the update that follows it,
  // so it still sees "один!" and not "x". The update has no rows but is a result of its own:
  // NextResultSet returns true for it, HasResultSet is false, and RowsAffected gives its count.
  st.ExecDirect("select 1 as a; select s, id from items order by id; update items set s = 'x'");
  EXPECT_EQ(st.FetchAll().Value(0, 0).AsInt64(), 1);
  ASSERT_TRUE(st.NextResultSet());
  ASSERT_EQ(st.Columns().size(), 2);
  EXPECT_EQ(st.Columns()[0].Name, "s");
  EXPECT_EQ(st.FetchAll().Value(0, 0).AsString(), "один!");
  ASSERT_TRUE(st.NextResultSet());
  EXPECT_FALSE(st.HasResultSet());
  EXPECT_EQ(st.RowsAffected(), 2);
  EXPECT_FALSE(st.NextResultSet());
  // Past the last set of rows nothing is left open that could pass for one more.
  st.ExecDirect("select 1 as a; select 2 as b");
  // Moves on with the first result unread, so skipping a set must work as well as finishing it.
  ASSERT_TRUE(st.NextResultSet());
  EXPECT_EQ(st.FetchAll().Value(0, 0).AsInt64(), 2);
  EXPECT_FALSE(st.NextResultSet());
  EXPECT_FALSE(st.HasResultSet());
  EXPECT_TRUE(st.Columns().isEmpty());
  EXPECT_EQ(st.FetchAll().ColumnCount(), 0);

  st.ExecDirect("select i from generate_series(1, 3000) i");
  // The limit cuts the result at 10 of 3000 rows. The statement is then destroyed with rows still
  // waiting.
  EXPECT_EQ(st.FetchAll(10).RowCount(), 10);
}

// Query executes and fetches in one call, so an error may come from either step and is caught in
// the same place. The cases share one connection, so each also depends on the one before having
// left it usable.
TEST_P(OdbcStatementTest, ServerErrorsCarrySqlStateAndLeaveTheConnectionUsable) {
  struct Case {
    const char* sql;
    const char* state;
    const char* message;
  } cases[] = {
      {"select * from no_such_table", "42P01", "relation \"no_such_table\" does not exist"},
      {"select 1/0", "22012", "division by zero"},
      {"selec 1", "42601", "syntax error"},
      // Past the first blocks of a streamed result: no partial result may pass for the whole one.
      {"select 1 / (i - 9000) from generate_series(1, 10000) i", "22012", "division by zero"},
  };
  for (const auto& c : cases) {
    try {
      Query(c.sql);
      // Reached only if nothing was thrown. It records the failure and lets the remaining cases
      // run.
      ADD_FAILURE() << c.sql;
    } catch (const EOdbcError& e) {
      EXPECT_EQ(e.SqlState(), c.state) << c.sql;
      EXPECT_TRUE(e.Message().contains(c.message)) << e.what();
    }
  }
#ifdef KEZ_TEST_DB_LIBPQ
  // The server's own words, its detail and hint on lines of their own: no "ERROR:" prefix, no line told twice.
  try {
    Query("do $$ begin raise exception 'Остаток меньше нуля' using detail = 'Склад 3', hint = 'Проверьте приход'; "
          "end $$");
    ADD_FAILURE() << "the exception was not raised";
  } catch (const EOdbcError& e) {
    EXPECT_EQ(e.SqlState(), "P0001");
    // The message, the detail and the hint, in this order, joined by single line feeds.
    EXPECT_EQ(e.Message(), QStringLiteral("Остаток меньше нуля\nСклад 3\nПроверьте приход"));
  }
#endif
  // Runs on the connection that has just raised all the errors above.
  EXPECT_EQ(Query("select 'still here'").Value(0, 0).AsString(), "still here");
  // A new statement, so that Execute finds nothing prepared. The same object must still work after
  // two refused calls.
  TOdbcStatement st(Conn);
  EXPECT_THROW(st.Execute(), EOdbcError);  // never prepared
  EXPECT_THROW(st.ExecDirect("select :a, :b", {TOdbcValue::FromInt64(1)}), EOdbcError);
  // Without the check the text goes as it is and "?" marks take the parameters by position.
  st.ParamCheck = false;
  st.ExecDirect("select ?::int + 1", {TOdbcValue::FromInt64(41)});
  EXPECT_EQ(st.FetchAll().Value(0, 0).AsInt64(), 42);
}

// A result of many rowsets is fetched on a thread of its own while the rows before are handed over: every cell,
// in order, is what reading each cell on its own gives, also for a fetch that stops after some rows.
TEST(OdbcFetch, BlockFetchGivesWhatReadingEachCellGives) {
  REQUIRE_TEST_DB();
  TOdbcConnection Conn;
  Conn.Open(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
  // Each column changes its form at its own period, so neighbouring rows differ in length, nulls
  // and digits. In cnt even the scale moves: row 1 gives 0.9, row 2 gives 1.75 and row 3 gives
  // 2.625. The first matching case wins, so row 6979, divisible by both 7 and 997, is lowered and
  // not repeated. The final order by is needed, as two separate runs are compared row by row.
  const QString Sql = QStringLiteral(
      "select i, case when i % 7 = 0 then lower(n) when i % 997 = 0 then repeat(n, 200) else n end as name, "
      "case when i % 10 = 3 then null else i % 40 end as dep, "
      "case when i % 9 = 4 then null when i % 1000 = 1 then current_date when i % 1000 = 2 then 'infinity'::date "
      "else date '2019-01-01' + (i * 37) % 3000 end as d, "
      "timestamp '2020-01-01' + (i * 7919 % 200000000) * interval '1 second' as ts, "
      "round((i * 7 % 100000) / 8.0, i % 4) as cnt, "
      "case when i % 11 = 5 then null else (i::bigint * 1234567 % 100000000000) / 1000.0 end::numeric(15,3) as price, "
      "i % 3 = 0 as accept "
      "from (select i, (array['Петров', 'Иванова', 'Сидоренко'])[1 + i % 3] || ' А.В. ' || i as n "
      "from generate_series(1, 20000) i) g order by i");
  // Makes a new statement for each run, so the two modes share only the connection and the SQL.
  auto Fetch = [&](bool Block, Int64 MaxRows) {
    TOdbcStatement St(Conn);
    St.BlockFetch = Block;
    St.ExecDirect(Sql);
    return St.FetchAll(MaxRows);
  };
  // 0 means no limit and must give all 20000 rows; 5000 ends the fetch while the server has more
  // to send.
  for (const Int64 MaxRows : {Int64(0), Int64(5000)}) {
    const TOdbcResultSet Plain = Fetch(false, MaxRows);
    const TOdbcResultSet Fast = Fetch(true, MaxRows);
    ASSERT_EQ(Plain.RowCount(), MaxRows ? MaxRows : 20000);
    // Both counts are settled before the loop, because it takes its bounds from Plain and uses
    // them to index Fast.
    ASSERT_EQ(Fast.RowCount(), Plain.RowCount());
    for (Int64 R = 0; R < Plain.RowCount(); ++R)
      for (Integer C = 0; C < Plain.ColumnCount(); ++C)
        ASSERT_EQ(Fast.Value(R, C), Plain.Value(R, C))
            << "row " << R << ", " << Plain.Column(C).Name.toStdString() << ": "
            << Fast.Value(R, C).AsString().toStdString() << " / " << Plain.Value(R, C).AsString().toStdString();
  }
}
