/*
 * Checks the conversions between numbers and text in both directions: floating point and currency
 * values through format strings and fixed styles, then integers, hexadecimal and booleans. The
 * expected texts rest on global settings that give a decimal comma and a no-break space between
 * thousands; where a decimal point is wanted, the invariant settings are passed in the call. The
 * table-driven tests print the failing row's input. The last test feeds the same values to two
 * digit routines and demands identical output.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/SysUtilsDigits.h"
#include "tests/framework/sysutils/QStringPrint.h"

namespace {
// The thousands separator of the expected texts. It looks like an ordinary space when printed but
// does not compare equal to one.
const QString NB = QString(QChar(0x00A0));
}

TEST(FormatFloat, SectionsPlaceholdersAndRounding) {
  // Digit places run without a gap from the leftmost 0 of the format, so 5 under "#0#.0" gives
  // 05,0. A literal between digits keeps its place: 12345 under "000-00" gives 123-45. With an
  // exponent, the places before the point size the mantissa, so "00.0E+0" turns 1 into 10,0E-1.
  struct Case {
    const char* fmt;
    double value;
    QString expected;
  } cases[] = {
      {"#,##0.00", 1234567.891, "1" + NB + "234" + NB + "567,89"},
      {"#,##0.00", -1234.5, "-1" + NB + "234,50"},
      {"0.00", 1.005, "1,01"},  // decimal intent, not the binary neighbour 1.00499...
      {"0.00", 2.675, "2,68"},
      {"0", 2.5, "3"},  // display rounding is half away from zero
      {"0", -2.5, "-3"},
      {"0.##", 1.0, "1"},
      {"0.0#", 1.5, "1,5"},
      {"#.##", 0.0, ""},
      {"#", 0.0, ""},
      {"000", 7, "007"},
      {"#0#.0", 5, "05,0"},
      {"000-00", 12345, "123-45"},
      {".00", 12.5, "12,50"},
      {"0.0;(0.0)", -3.25, "(3,3)"},
      {"0.0;(0.0);'ноль'", 0, "ноль"},
      {"0.0;(0.0);'ноль'", 0.01, "ноль"},  // rounds to zero: the zero section
      {"0.0;;'ноль'", -4, "-4,0"},         // empty negative section: the positive one with a minus
      {"0.0", -0.01, "0,0"},               // no "-0,0"
      {"'Итого: '0.00' руб.'", 5, "Итого: 5,00 руб."},
      {"\"x\"#", 3, "x3"},
      {"0.00E+00", 12345, "1,23E+04"},
      {"0.###E-0", 0.00012345, "1,235E-4"},
      {"00.0E+0", 1, "10,0E-1"},
      {"0.0E+00", 0, "0,0E+00"},
      {"", 1.5, "1,5"},
      {"#,##0", 1e25, "1E25"},  // too wide for a fixed layout
  };
  for (const Case& c : cases) EXPECT_EQ(FormatFloat(c.fmt, c.value), c.expected) << c.fmt << " " << c.value;
  // NaN and infinity bypass the format's digit places; the sign of infinity survives.
  EXPECT_EQ(FormatFloat("0.00", std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FormatFloat("0.00", -std::numeric_limits<double>::infinity()), "-INF");
  // Currency counts ten-thousandths, so the value is held as 12345650 and the tie at the third
  // decimal goes up to 57.
  EXPECT_EQ(FormatCurr("#,##0.00 ₽", Currency(1234.565)), "1" + NB + "234,57 ₽");
}

TEST(FloatToStr, FifteenSignificantDigitsAndTheExponentSwitch) {
  // The layout is chosen after rounding to fifteen digits. 123456789012345 still fits and prints
  // plainly, while 1e15 needs a sixteenth digit and takes an exponent. At the small end 0,0001 is
  // plain and 0,00001 is not.
  struct Case {
    double value;
    const char* expected;
  } cases[] = {
      {0, "0"},
      {1.5, "1,5"},
      {-1.5, "-1,5"},
      {0.1 + 0.2, "0,3"},
      {1.0 / 3, "0,333333333333333"},
      {123456789012345, "123456789012345"},
      {1e15, "1E15"},
      {123456789012345678.0, "1,23456789012346E17"},
      {0.0001, "0,0001"},
      {0.00001, "1E-5"},
      {-1.5e-7, "-1,5E-7"},
      {9999999999999.99, "9999999999999,99"},
      {99999999999999.99, "100000000000000"},  // the double is ...99,984375
      {999999999999999.9, "1E15"},             // rounding carries into a new digit
  };
  for (const Case& c : cases) EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.expected)) << c.value;
  EXPECT_EQ(FloatToStr(std::numeric_limits<double>::quiet_NaN()), "NAN");
  EXPECT_EQ(FloatToStr(1.5, TFormatSettings::Invariant()), "1.5");
}

TEST(FloatToStrF, EveryFormat) {
  // The last two arguments are precision and digits. Digits means decimals for the fixed, number
  // and currency styles, but the least number of exponent digits for ffExponent.
  EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), "1234,57");
  EXPECT_EQ(FloatToStrF(0.5, ffFixed, 15, 0), "1");
  EXPECT_EQ(FloatToStrF(-0.004, ffFixed, 15, 2), "0,00");
  // 1e20 has 21 integer digits against a precision of 15, so the fixed style gives way to an
  // exponent.
  EXPECT_EQ(FloatToStrF(1e20, ffFixed, 15, 2), "1E20");
  EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 1), "1" + NB + "234,6");
  EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), "-1" + NB + "234,50 ₽");
  EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 5, 2), "1,2345E+03");
  EXPECT_EQ(FloatToStrF(0, ffExponent, 3, 1), "0,00E+0");
  // Precision 3 cannot hold the four integer digits of 1234.5, which forces the exponent.
  EXPECT_EQ(FloatToStrF(1234.5, ffGeneral, 3, 0), "1,23E3");
  EXPECT_EQ(CurrToStr(Currency(1234.5)), "1234,5");
  // The lowest raw value has no positive Int64 counterpart, so negating it before printing its
  // digits would overflow.
  EXPECT_EQ(CurrToStr(Currency::FromRaw(INT64_MIN)), "-922337203685477,5808");
  EXPECT_EQ(CurrToStrF(Currency(-0.125), ffFixed, 2), "-0,13");
  EXPECT_EQ(CurrToStrF(Currency(1000), ffCurrency, 0), "1" + NB + "000 ₽");
}

TEST(StrToFloat, AcceptsTheDecimalCommaAndRejectsJunk) {
  struct Good {
    const char* text;
    double value;
  } good[] = {{"1,5", 1.5}, {" -2,25 ", -2.25}, {"+3", 3},         {",5", 0.5},
              {"1,", 1},    {"1E3", 1000},      {"2,5e-2", 0.025}, {"0", 0}};
  for (const Good& g : good) EXPECT_DOUBLE_EQ(double(StrToFloat(g.text)), g.value) << g.text;
  // The point and the space between thousands count as junk because the settings name a comma as
  // decimal separator. "1e999999" is well formed and fails on its range alone.
  for (const char* bad : {"", " ", "1.5", "1 000", "abc", "1,5x", "--1", "1e", "1e+", ",", "1e999999"}) {
    // A value none of these texts spells, so that a write on failure would show.
    Extended v = 42;
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
    EXPECT_EQ(double(v), 42.0) << "value untouched on failure: " << bad;
  }
  try {
    StrToFloat("12x");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'12x' is not a valid floating point value");
  }
  EXPECT_DOUBLE_EQ(double(StrToFloat("1.5", TFormatSettings::Invariant())), 1.5);
  EXPECT_DOUBLE_EQ(double(StrToFloatDef("x", 7)), 7.0);
}

TEST(StrToCurr, ExactDecimalsWithTheFifthRoundedHalfToEven) {
  // Raw values are ten-thousandths: 1,23455 is 12345,5 and goes to the even 12346, 1,23445 is
  // 12344,5 and stays at 12344. 1,234451 lies just past the tie and goes up to 12345. Display
  // rounding differs: it takes ties away from zero.
  struct Case {
    const char* text;
    Int64 raw;
  } cases[] = {{"1,23455", 12346},  // ...5 after an odd digit goes up
               {"1,23445", 12344},  // ...5 after an even digit stays
               {"1,234451", 12345}, {"-0,00005", 0}, {"922337203685477,5807", INT64_MAX}, {"0,1e2", 100000}};
  for (const Case& c : cases) EXPECT_EQ(StrToCurr(c.text).Val, c.raw) << c.text;
  Currency v;
  // One ten-thousandth above the largest value; its raw form would be 2^63.
  EXPECT_FALSE(TryStrToCurr("922337203685477,5808", v));
  EXPECT_FALSE(TryStrToCurr("1e20", v));
  EXPECT_THROW(StrToCurr("x"), EConvertError);
}

TEST(StrToInt, DecimalHexSignsAndLimits) {
  // Hexadecimal text fills the 32-bit pattern, so $FFFFFFFF is -1 and $100000000, which needs a
  // 33rd bit, fails; decimal text is held to the signed range. A leading blank passes, a trailing
  // one does not.
  struct Case {
    const char* text;
    bool ok;
    Integer value;
  } cases[] = {{"42", true, 42},
               {" -17", true, -17},
               {"+8", true, 8},
               {"$FF", true, 255},
               {"0x1f", true, 31},
               {"x10", true, 16},
               {"-$10", true, -16},
               {"$FFFFFFFF", true, -1},
               {"2147483647", true, 2147483647},
               {"-2147483648", true, INT32_MIN},
               {"2147483648", false, 0},
               {"$100000000", false, 0},
               {"12 ", false, 0},
               {"", false, 0},
               {"-", false, 0},
               {"$", false, 0},
               {"1.0", false, 0},
               {"١٢", false, 0}};
  for (const Case& c : cases) {
    Integer v = 0;
    EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  try {
    StrToInt("abc");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'abc' is not a valid integer value");
  }
  EXPECT_EQ(StrToIntDef("z", -1), -1);
  EXPECT_EQ(StrToInt64("-9223372036854775808"), INT64_MIN);
  // The same pattern rule at 64 bits, whereas 2^63 written in decimal throws.
  EXPECT_EQ(StrToInt64("$FFFFFFFFFFFFFFFF"), -1);
  EXPECT_THROW(StrToInt64("9223372036854775808"), EConvertError);
  EXPECT_EQ(StrToUInt64("18446744073709551615"), UINT64_MAX);
}

TEST(IntToStr, IntegersHexAndBooleans) {
  EXPECT_EQ(IntToStr(-5), "-5");
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToStr(UINT64_MAX), "18446744073709551615");
  EXPECT_EQ(IntToStr(Word(65535)), "65535");
  // The width is a minimum: 255 is padded to four digits, but -1 shows the whole pattern of its
  // type, eight digits for 32 bits and sixteen for Int64.
  EXPECT_EQ(IntToHex(255, 4), "00FF");
  EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
  EXPECT_EQ(IntToHex(Int64(-1), 2), "FFFFFFFFFFFFFFFF");
  EXPECT_EQ(BoolToStr(true), "-1");
  EXPECT_EQ(BoolToStr(false, true), "False");
  EXPECT_TRUE(StrToBool("true"));
  EXPECT_TRUE(StrToBool("-1"));
  EXPECT_FALSE(StrToBool("0"));
  EXPECT_THROW(StrToBool("maybe"), EConvertError);
}

// Whole numbers, sixteenths and values that are doubles take quick ways to their decimal digits; they must give
// exactly what printf gives, at the edges of their ranges too (ties at the twentieth digit, the smallest doubles),
// and leave every other value to printf.
TEST(FormatFloat, QuickDigitsAgreeWithPrintf) {
  // 17592186044416 is 2^44, taken with one sixteenth on either side; 0.03125 is a thirty-second,
  // just too fine to be a whole number of sixteenths.
  std::vector<Extended> values = {1.0L, 0.0625L, 0.03125L, 1e-300L, 17592186044416.0L, 17592186044415.9375L,
                                  17592186044416.0625L, 1e20L, 123456789012345678.0L, 0.1L, 1.005L, 2.675L};
  for (int i = 1; i <= 5000; ++i) {
    values.push_back(i);
    values.push_back(i * 10 + 0.25L);
    values.push_back(i / 16.0L);
    values.push_back(i / 100.0L);
    values.push_back(i * 1000003.0625L);
  }
  for (int k = 30; k <= 63; ++k)
    for (Extended d : {0.0L, 0.5L, -0.0625L, 0.9375L}) values.push_back(std::ldexp(1.0L, k) + d);
  // The fixed seed gives the same values on every run, so a failure can be repeated.
  std::mt19937_64 random(11);
  // Shifts of 0 to 19 bits spread the magnitudes before the division makes sixteenths.
  for (int i = 0; i < 20000; ++i) values.push_back(Extended(random() >> (i % 20)) / 16);
  for (int i = 1; i <= 5000; ++i) {
    // Divided as double and then widened, so the value is a double, which i / 100.0L above mostly
    // is not where long double is wider.
    values.push_back(Extended(i / 100.0));
    values.push_back(Extended(i * 1.01 / 3.0));
  }
  // From the smallest subnormal double, 2^-1074, to the largest power of two, 2^1023.
  for (int k = -1074; k <= 1023; ++k) values.push_back(Extended(std::ldexp(1.0, k)));
  for (int i = 0; i < 20000; ++i) {
    // Bit 63 is the sign; clearing it leaves no negative values. Patterns that read as infinity,
    // NaN or zero are dropped below.
    const UInt64 Bits = random() & ~(UInt64(1) << 63);
    double d;
    std::memcpy(&d, &Bits, sizeof d);
    if (std::isfinite(d) && d > 0) values.push_back(Extended(d));
  }
  for (Extended v : values) {
    int quickExp = 0, plainExp = 0;
    // Digits and exponent come back separately, and both must agree: the same digits with another
    // exponent are another number.
    const std::string quick = rtl_detail::DecimalDigits(v, quickExp);
    const std::string plain = rtl_detail::DecimalDigitsPlain(v, plainExp);
    EXPECT_EQ(quick, plain) << double(v);
    EXPECT_EQ(quickExp, plainExp) << double(v);
  }
}
