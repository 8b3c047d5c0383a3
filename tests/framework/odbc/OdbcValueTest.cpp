// Parameter marks, values and the result container, without a server.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ado/OdbcDriver.h"

TEST(OdbcParams, NamedMarksBecomePositionalOutsideLiteralsAndComments) {
  struct Case {
    const char* sql;
    const char* converted;
    const char* names;
  } cases[] = {
      {"select * from t where a=:a and b = :b_2", "select * from t where a=? and b = ?", "a,b_2"},
      {"select x::int, :x from t", "select x::int, ? from t", "x"},
      {"select ':no', \"col:no\", E'\\':no', :yes", "select ':no', \"col:no\", E'\\':no', ?", "yes"},
      {"select 'it''s :no' || :p", "select 'it''s :no' || ?", "p"},
      {"select 'a\\' , :p", "select 'a\\' , ?", "p"},  // a backslash ends no standard string
      {"select 1 -- :no\n, :p /* :no /* :nested */ :no */", "select 1 -- :no\n, ? /* :no /* :nested */ :no */", "p"},
      {"select $$ :no $$, $t$ :no $$ $t$, $1, :p", "select $$ :no $$, $t$ :no $$ $t$, $1, ?", "p"},
      {"select ?, :p, ?", "select ?, ?, ?", ",p,"},
      {"select :данные, a[1:2], x := 1", "select ?, a[1:2], x := 1", "данные"},
      {"select :a, :a", "select ?, ?", "a,a"},
      {"select 'unterminated :no", "select 'unterminated :no", ""},
  };
  for (const auto& c : cases) {
    QStringList names;
    EXPECT_EQ(OdbcConvertParams(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.converted)) << c.sql;
    EXPECT_EQ(names.join(","), QString::fromUtf8(c.names)) << c.sql;
  }
}

TEST(OdbcValue, ConversionsBetweenKinds) {
  EXPECT_EQ(TOdbcValue::FromString(" 42 ").AsInt64(), 42);
  EXPECT_EQ(TOdbcValue::FromBcd("-12.50").AsInt64(), -13);  // rounds half away, as llround
  EXPECT_DOUBLE_EQ(TOdbcValue::FromBcd("-12.50").AsDouble(), -12.5);
  EXPECT_TRUE(TOdbcValue::FromString("1").AsBool());  // booleans as the driver sends them
  EXPECT_FALSE(TOdbcValue::FromString("0").AsBool());
  EXPECT_TRUE(TOdbcValue::FromString("true").AsBool());
  EXPECT_THROW(TOdbcValue::FromString("maybe").AsBool(), EConvertError);
  EXPECT_THROW(TOdbcValue::FromString("12abc").AsInt64(), EConvertError);
  EXPECT_THROW(TOdbcValue::FromDouble(NAN).AsInt64(), EConvertError);
  EXPECT_EQ(TOdbcValue::FromDouble(0.1).AsString(), "0.1");
  EXPECT_EQ(TOdbcValue::FromBytes(QByteArray("\x00\xff", 2)).AsString(), "00ff");
  EXPECT_EQ(TOdbcValue::FromString("2024-02-29 13:14:15.5").AsTimeStamp(),
            (TOdbcTimeStamp{{2024, 2, 29}, {13, 14, 15, 500000}}));
  EXPECT_THROW(TOdbcValue::FromString("2023-02-29").AsDate(), EConvertError);
  EXPECT_THROW(TOdbcValue().AsDate(), EConvertError);
  EXPECT_EQ(TOdbcValue().AsString(), "");
}

TEST(OdbcValue, BcdTextIsCheckedAndMeasured) {
  const auto v = TOdbcValue::FromBcd("-0012.3400");
  EXPECT_EQ(v.AsString(), "-0012.3400");
  EXPECT_EQ(v.Precision(), 6);
  EXPECT_EQ(v.Scale(), 4);
  EXPECT_EQ(TOdbcValue::FromBcd("5", 15, 0).Precision(), 15);
  for (const char* bad : {"", "1e5", "1,5", "12-", "--1", ".", "1;drop"})
    EXPECT_THROW(TOdbcValue::FromBcd(bad), EConvertError) << bad;
}

TEST(OdbcValue, DateTimeRoundTripsKeepTheDayAndTimeConvention) {
  // -1.25 is 1899-12-29 06:00: the integer part counts days, the fraction is the time of day.
  struct Case {
    double dt;
    TOdbcTimeStamp ts;
  } cases[] = {
      {0.0, {{1899, 12, 30}, {0, 0, 0, 0}}},
      {-1.25, {{1899, 12, 29}, {6, 0, 0, 0}}},
      {45351.5, {{2024, 2, 29}, {12, 0, 0, 0}}},
      {45351.99999999999, {{2024, 3, 1}, {0, 0, 0, 0}}},
      {2.0 + 1.0 / 86400000.0 * 123, {{1900, 1, 1}, {0, 0, 0, 123000}}},
  };
  for (const auto& c : cases) {
    const auto v = TOdbcValue::FromDateTime(TDateTime(c.dt));
    EXPECT_EQ(v.AsTimeStamp(), c.ts) << c.dt;
    EXPECT_NEAR(v.AsDateTime().Val, c.dt, 1e-8) << c.dt;
  }
  EXPECT_DOUBLE_EQ(TOdbcValue::FromTime({24, 0, 0, 0}).AsDateTime().Val, 1.0);
  EXPECT_THROW(TOdbcValue::FromDateTime(TDateTime(INFINITY)), EConvertError);
  EXPECT_THROW(TOdbcValue::FromDate({2024, 13, 1}), EConvertError);
  // An infinite date as the driver renders it keeps its parts but has no TDateTime.
  EXPECT_THROW(TOdbcValue::FromDate({0, 0, 0}).AsDateTime(), EConvertError);
}

TEST(OdbcResultSet, EditsKeepEveryCellApart) {
  QList<TOdbcColumn> cols(4);
  cols[0].Name = "id";
  cols[0].Kind = TOdbcKind::Int64;
  cols[1].Name = "S_Caption";
  cols[1].Kind = TOdbcKind::String;
  cols[2].Name = "data";
  cols[2].Kind = TOdbcKind::Bytes;
  cols[3].Name = "price";
  cols[3].Kind = TOdbcKind::Bcd;
  TOdbcResultSet rs(cols);
  for (int i = 0; i < 3; ++i) {
    const Int64 r = rs.AppendRow();
    rs.SetValue(r, 0, TOdbcValue::FromInt64(i));
    rs.SetValue(r, 1, TOdbcValue::FromString(QString("row %1").arg(i)));
    rs.SetValue(r, 2, TOdbcValue::FromBytes(QByteArray(i, 'x')));
  }
  EXPECT_EQ(rs.FindColumn("s_caption"), 1);
  EXPECT_EQ(rs.FindColumn("missing"), -1);
  rs.SetValue(1, 1, TOdbcValue::FromString("a much longer text than before"));  // moves to the end
  rs.SetValue(0, 1, TOdbcValue::FromString("r"));                               // shrinks in place
  rs.SetValue(2, 1, TOdbcValue());
  rs.SetValue(0, 3, TOdbcValue::FromInt64(7));
  rs.SetValue(1, 3, TOdbcValue::FromString("1.50"));
  EXPECT_EQ(rs.TextAt(0, 1).toString(), "r");
  EXPECT_EQ(rs.TextAt(1, 1).toString(), "a much longer text than before");
  EXPECT_TRUE(rs.IsNull(2, 1));
  EXPECT_EQ(rs.Value(2, 2).AsBytes(), "xx");
  EXPECT_EQ(rs.Value(0, 3).AsString(), "7");
  EXPECT_EQ(rs.Value(1, 3).Kind(), TOdbcKind::Bcd);
  EXPECT_TRUE(rs.IsNull(2, 3));

  rs.DeleteRow(0);
  ASSERT_EQ(rs.RowCount(), 2);
  EXPECT_EQ(rs.Int64At(0, 0), 1);
  EXPECT_EQ(rs.TextAt(0, 1).toString(), "a much longer text than before");
  EXPECT_EQ(rs.Value(1, 2).AsBytes(), "xx");

  EXPECT_THROW(rs.SetValue(0, 3, TOdbcValue::FromString("abc")), EConvertError);
  EXPECT_THROW(rs.SetValue(0, 0, TOdbcValue::FromString("abc")), EConvertError);
  EXPECT_THROW(rs.Value(2, 0), ERangeError);
  EXPECT_THROW(rs.Value(0, 4), ERangeError);
  EXPECT_THROW(rs.DeleteRow(-1), ERangeError);
  EXPECT_THROW(rs.TextAt(0, 0), EConvertError);
}
