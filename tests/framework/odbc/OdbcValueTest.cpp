// Parameter marks, values and the result container, without a server.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "framework/ado/OdbcDriver.h"
#include "framework/ado/OdbcDriverInternal.h"

// Checks without a server what the driver layer does in memory: rewriting named marks to "?",
// converting single values, editing a result set and reading the server's text forms. The tests
// share no state and can run in any order. Inputs that must be refused are part of the tables, and
// the exception type matters: EConvertError for a value that does not convert, ERangeError for a
// cell outside the set, EOdbcError for server text that cannot be read. One test has no fixed
// answers and instead compares quick readers with plain ones over generated texts.
TEST(OdbcParams, NamedMarksBecomePositionalOutsideLiteralsAndComments) {
  struct Case {
    // Besides real marks, the inputs hold colons that must stay: casts, slices, := and anything
    // inside quotes, dollar quotes or nested comments. A backslash escapes a quote only in an E''
    // string, and a literal left open runs to the end of the text.
    const char* sql;
    const char* converted;
    // One entry for each mark, in order, joined by commas. A bare "?" adds an empty name, so "?,
    // :p, ?" gives ",p,", and a name used twice is listed twice.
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

// Pins down both what converts and what must throw, so that a value is never quietly half read.
TEST(OdbcValue, ConversionsBetweenKinds) {
  EXPECT_EQ(TOdbcValue::FromString(" 42 ").AsInt64(), 42);
  EXPECT_EQ(TOdbcValue::FromBcd("-12.50").AsInt64(), -13);  // rounds half away, as llround
  EXPECT_DOUBLE_EQ(TOdbcValue::FromBcd("-12.50").AsDouble(), -12.5);
  EXPECT_TRUE(TOdbcValue::FromString("1").AsBool());  // booleans as the driver sends them
  EXPECT_FALSE(TOdbcValue::FromString("0").AsBool());
  EXPECT_TRUE(TOdbcValue::FromString("true").AsBool());
  EXPECT_THROW(TOdbcValue::FromString("maybe").AsBool(), EConvertError);
  // The whole text has to be a number; stopping at the letters and returning 12 would be wrong.
  EXPECT_THROW(TOdbcValue::FromString("12abc").AsInt64(), EConvertError);
  EXPECT_THROW(TOdbcValue::FromDouble(NAN).AsInt64(), EConvertError);
  // The short text that reads back as the same double, not the long run of digits 0.1 has in
  // binary.
  EXPECT_EQ(TOdbcValue::FromDouble(0.1).AsString(), "0.1");
  EXPECT_EQ(TOdbcValue::FromBytes(QByteArray("\x00\xff", 2)).AsString(), "00ff");
  // The fraction is scaled to microseconds: .5 becomes 500000, not 5.
  EXPECT_EQ(TOdbcValue::FromString("2024-02-29 13:14:15.5").AsTimeStamp(),
            (TOdbcTimeStamp{{2024, 2, 29}, {13, 14, 15, 500000}}));
  // 2023 is no leap year, so the day is checked against its month and year.
  EXPECT_THROW(TOdbcValue::FromString("2023-02-29").AsDate(), EConvertError);
  // A null has no date and throws, while as a string it is simply empty.
  EXPECT_THROW(TOdbcValue().AsDate(), EConvertError);
  EXPECT_EQ(TOdbcValue().AsString(), "");
}

TEST(OdbcValue, BcdTextIsCheckedAndMeasured) {
  // The text is kept as given, sign and zeros included. Precision skips the leading zeros but
  // counts the trailing ones: 12.3400 has 2 + 4 = 6 digits, 4 of them after the point.
  const auto v = TOdbcValue::FromBcd("-0012.3400");
  EXPECT_EQ(v.AsString(), "-0012.3400");
  EXPECT_EQ(v.Precision(), 6);
  EXPECT_EQ(v.Scale(), 4);
  // Digits passed in win over counted ones: "5" alone has one, but the value reports the 15 it was
  // given.
  EXPECT_EQ(TOdbcValue::FromBcd("5", 15, 0).Precision(), 15);
  // Only an optional sign, digits and one point are taken, so exponents, commas, a sign in the
  // wrong place and a point without digits all throw.
  for (const char* bad : {"", "1e5", "1,5", "12-", "--1", ".", "1;drop"})
    EXPECT_THROW(TOdbcValue::FromBcd(bad), EConvertError) << bad;
}

TEST(OdbcValue, DateTimeRoundTripsKeepTheDayAndTimeConvention) {
  // -1.25 is 1899-12-29 06:00: the integer part counts days, the fraction is the time of day.
  struct Case {
    // Days from 1899-12-30. 45351.99999999999 lies less than a microsecond before midnight, so
    // rounding has to carry into the date and give 2024-03-01 00:00. The last case adds 123
    // milliseconds, each 1/86400000 of a day.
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
    // On the way back the time must move away from zero for days before the start: 1899-12-29
    // 06:00 is -1 - 0.25 = -1.25, whereas adding would give -0.75. The tolerance of 1e-8 day is
    // just under a millisecond.
    EXPECT_NEAR(v.AsDateTime().Val, c.dt, 1e-8) << c.dt;
  }
  // 24:00 is accepted as a time and becomes one whole day.
  EXPECT_DOUBLE_EQ(TOdbcValue::FromTime({24, 0, 0, 0}).AsDateTime().Val, 1.0);
  EXPECT_THROW(TOdbcValue::FromDateTime(TDateTime(INFINITY)), EConvertError);
  // Parts are checked as the value is made, so month 13 throws here already. All-zero parts pass
  // this step and fail only when a TDateTime is asked for.
  EXPECT_THROW(TOdbcValue::FromDate({2024, 13, 1}), EConvertError);
  // An infinite date as the driver renders it keeps its parts but has no TDateTime.
  EXPECT_THROW(TOdbcValue::FromDate({0, 0, 0}).AsDateTime(), EConvertError);
}

// Grows, shrinks and clears cells, then deletes a row, checking after each stage that the
// neighbours kept their contents. The checks depend on the edits before them, so the order of the
// steps matters.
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
    // Column 3 is not set in this loop: a cell that was never written must read as null, which is
    // checked for row 2 further down.
    const Int64 r = rs.AppendRow();
    rs.SetValue(r, 0, TOdbcValue::FromInt64(i));
    rs.SetValue(r, 1, TOdbcValue::FromString(QString("row %1").arg(i)));
    // The length follows the row, so row 0 gets empty bytes and row 2 gets "xx".
    rs.SetValue(r, 2, TOdbcValue::FromBytes(QByteArray(i, 'x')));
  }
  // The column is named S_Caption, so the search ignores case.
  EXPECT_EQ(rs.FindColumn("s_caption"), 1);
  EXPECT_EQ(rs.FindColumn("missing"), -1);
  rs.SetValue(1, 1, TOdbcValue::FromString("a much longer text than before"));  // moves to the end
  rs.SetValue(0, 1, TOdbcValue::FromString("r"));                               // shrinks in place
  rs.SetValue(2, 1, TOdbcValue());
  // An integer and a text go into a Bcd column. Cells take the kind of their column, so both are
  // converted on the way in and read back as Bcd.
  rs.SetValue(0, 3, TOdbcValue::FromInt64(7));
  rs.SetValue(1, 3, TOdbcValue::FromString("1.50"));
  EXPECT_EQ(rs.TextAt(0, 1).toString(), "r");
  EXPECT_EQ(rs.TextAt(1, 1).toString(), "a much longer text than before");
  EXPECT_TRUE(rs.IsNull(2, 1));
  EXPECT_EQ(rs.Value(2, 2).AsBytes(), "xx");
  EXPECT_EQ(rs.Value(0, 3).AsString(), "7");
  EXPECT_EQ(rs.Value(1, 3).Kind(), TOdbcKind::Bcd);
  EXPECT_TRUE(rs.IsNull(2, 3));

  // The rows behind move up by one: the old row 1 with its long text is now row 0, and the old row
  // 2 with "xx" is row 1.
  rs.DeleteRow(0);
  ASSERT_EQ(rs.RowCount(), 2);
  EXPECT_EQ(rs.Int64At(0, 0), 1);
  EXPECT_EQ(rs.TextAt(0, 1).toString(), "a much longer text than before");
  EXPECT_EQ(rs.Value(1, 2).AsBytes(), "xx");

  EXPECT_THROW(rs.SetValue(0, 3, TOdbcValue::FromString("abc")), EConvertError);
  EXPECT_THROW(rs.SetValue(0, 0, TOdbcValue::FromString("abc")), EConvertError);
  // Two rows are left after the deletion, so 2 is the first row index outside the set; 4 is the
  // first column index outside it.
  EXPECT_THROW(rs.Value(2, 0), ERangeError);
  EXPECT_THROW(rs.Value(0, 4), ERangeError);
  EXPECT_THROW(rs.DeleteRow(-1), ERangeError);
  // TextAt does not convert: on an Int64 column it throws.
  EXPECT_THROW(rs.TextAt(0, 0), EConvertError);
}

// The server's dates, times and timestamps read by hand against the plain way, over generated texts: values at
// and inside the bounds in the server's forms, then the same texts with a character changed, dropped or added, or
// with a suffix the hand-read forms leave to the plain way. Every text the hand-read form takes, the plain way
// takes with the same value; every text in the server's form the hand-read form takes; and the full reading agrees
// with the plain way on every text (the same value, or both refuse it).
TEST(OdbcServerValues, HandReadFormsAgreeWithThePlainWay) {
  // Fixed, so that a failure can be repeated; the trace prints it with the case number. The
  // distributions may differ between standard libraries, so case numbers match only between builds
  // that use the same one.
  const unsigned seed = 20261217;
  std::mt19937 rng(seed);
  // Both ends are included, hence the "- 1" wherever it picks an index.
  auto pick = [&](int Lo, int Hi) { return std::uniform_int_distribution<int>(Lo, Hi)(rng); };
  // Bounds drawn often, the rest at random.
  auto part = [&](std::initializer_list<int> Edges, int Lo, int Hi) {
    return pick(0, 2) == 0 ? *(Edges.begin() + pick(0, int(Edges.size()) - 1)) : pick(Lo, Hi);
  };
  auto two = [](int V) { return QString::asprintf("%02d", V).toStdString(); };
  // Day and month are drawn apart, so a text like 2001-02-30 can occur, and the rule that
  // unchanged texts are read by hand covers it as well.
  auto date = [&] {
    return QString::asprintf("%04d", part({1, 1899, 1900, 2000, 9999}, 1, 9999)).toStdString() + "-" +
           two(part({1, 12}, 1, 12)) + "-" + two(part({1, 28, 29, 30, 31}, 1, 31));
  };
  auto time = [&] {
    // 24 comes only from the edges and only as 24:00:00: minutes, seconds and fraction are held at
    // zero for it below.
    const int hour = part({0, 23, 24}, 0, 23);
    std::string t = two(hour) + ":" + two(hour == 24 ? 0 : part({0, 59}, 0, 59)) + ":" +
                    two(hour == 24 ? 0 : part({0, 59, 60, 61}, 0, 59));
    if (hour < 24 && pick(0, 1)) {
      const int digits = pick(1, 6);
      t += ".";
      // The last digit is never 0, since the server drops trailing zeros: it writes 15.5, not
      // 15.50.
      for (int i = 0; i < digits; ++i) t += char('0' + (i + 1 == digits ? pick(1, 9) : pick(0, 9)));
    }
    return t;
  };
  // The empty zone is listed twice to be drawn more often. The loop picks an index from 0 to 6, so
  // that range must change together with this list.
  const char* const zones[] = {"", "", "+00", "+03", "-09:30", "+05:30:15", "-12"};
  using TRead = bool (*)(const char*, qsizetype, Int64*);
  using TPlain = Int64 (*)(const char*, qsizetype);
  // Read reports success by its result and hands the value out through a pointer; Plain and Full
  // return the value or throw EOdbcError. The lambda for time captures nothing, so it fits the
  // same function pointer as the others.
  const struct {
    const char* Kind;
    TRead Read;
    TPlain Plain, Full;
  } kinds[] = {
      {"date", OdbcPack::ReadDate, OdbcPack::ServerDatePlain, OdbcPack::ServerDate},
      {"time", OdbcPack::ReadTime,
       [](const char* P, qsizetype N) { return OdbcPack::PackTimeText(QString::fromLatin1(P, N)); },
       OdbcPack::ServerTime},
      {"timestamp", OdbcPack::ReadTimeStamp, OdbcPack::ServerTimeStampPlain, OdbcPack::ServerTimeStamp},
  };
  // Mostly characters that occur in such texts, so a changed text stays close to a valid one and
  // tests the edges of the readers.
  const std::string noise = "0123456789-:. +BCx9";
  int handRead = 0, plainOnly = 0, refused = 0;
  for (int i = 0; i < 30000; ++i) {
    const auto& k = kinds[i % 3];
    std::string text = i % 3 == 0 ? date() : i % 3 == 1 ? time() : date() + " " + time() + zones[pick(0, 6)];
    const int change = pick(0, 5);  // 0..2: as the server writes it
    if (change == 3) text[size_t(pick(0, int(text.size()) - 1))] = noise[size_t(pick(0, int(noise.size()) - 1))];
    if (change == 4) text.erase(size_t(pick(0, int(text.size()) - 1)), 1);
    // An insertion may also go behind the last character, so its range ends at size() and not one
    // before it.
    if (change == 5) text.insert(size_t(pick(0, int(text.size()))), 1, noise[size_t(pick(0, int(noise.size()) - 1))]);
    // About one in ten of the unchanged dates and timestamps gets the suffix that only the plain
    // way reads.
    if (change < 3 && k.Read != OdbcPack::ReadTime && pick(0, 9) == 0) text += " BC";
    const char* p = text.data();
    const qsizetype n = qsizetype(text.size());
    // Empty means refused. Only EOdbcError counts as a refusal; any other exception fails the
    // test.
    std::optional<Int64> plain, full;
    try {
      plain = k.Plain(p, n);
    } catch (const EOdbcError&) {
    }
    try {
      full = k.Full(p, n);
    } catch (const EOdbcError&) {
    }
    Int64 fast = 0;
    const bool read = k.Read(p, n, &fast);
    SCOPED_TRACE(testing::Message() << k.Kind << " \"" << text << "\" (seed " << seed << ", case " << i << ")");
    if (read) {
      ASSERT_TRUE(plain.has_value());
      ASSERT_EQ(fast, *plain);
    }
    if (change < 3 && !text.ends_with(" BC")) ASSERT_TRUE(read);
    // Two empty optionals are equal, so this one line covers both the same value and a refusal by
    // both.
    ASSERT_EQ(full, plain);
    (read ? handRead : plain ? plainOnly : refused)++;
  }
  // Each way was taken often.
  EXPECT_GT(handRead, 10000);
  // Without these floors a change to the generator could leave one outcome almost untried while
  // every comparison still passed.
  EXPECT_GT(plainOnly, 500);
  EXPECT_GT(refused, 2000);
}

// Binary data in the server's hex form, every digit of either case; any other text is refused in words, not misread.
TEST(OdbcServerValues, BinaryDataInHexFormOnly) {
  const struct {
    // The refused digits sit right beside the valid ranges in ASCII: / and : around 0-9, @ and G
    // around A-F, ` and g around a-f. The others have an odd digit count, a wrong prefix or none
    // at all.
    const char* text;
    const char* bytes;  // nullptr: refused
    // Given apart because the bytes may contain zeros: "\x00\xff\x10" would have length 0 if
    // measured as a C string.
    int size;
  } cases[] = {
      {"\\x", "", 0},
      {"\\x00ff10", "\x00\xff\x10", 3},
      {"\\x0123456789abcdef", "\x01\x23\x45\x67\x89\xab\xcd\xef", 8},
      {"\\xABCDEF", "\xab\xcd\xef", 3},
      {"\\x0", nullptr, 0},
      {"\\xg0", nullptr, 0},
      {"\\x0G", nullptr, 0},
      {"\\x@0", nullptr, 0},
      {"\\x/0", nullptr, 0},
      {"\\x:0", nullptr, 0},
      {"\\x`0", nullptr, 0},
      {"\\X00", nullptr, 0},
      {"x\\00", nullptr, 0},
      {"\\000", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    const qsizetype n = qsizetype(std::strlen(c.text));
    if (!c.bytes) {
      try {
        // The result is dropped; the call is made only for the exception it must throw.
        OdbcPack::ServerBytes(c.text, n);
        ADD_FAILURE() << c.text << " was read";
      } catch (const EOdbcError& e) {
        EXPECT_TRUE(e.Message().contains("not binary data")) << e.what();
      }
      continue;
    }
    EXPECT_EQ(OdbcPack::ServerBytes(c.text, n), QByteArray(c.bytes, c.size)) << c.text;
  }
}
