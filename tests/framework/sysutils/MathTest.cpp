/*
 * Checks rounding, comparison and integer helpers at the places where floating-point or
 * fixed-width arithmetic goes wrong: decimal ties, values near the limits of a type, and
 * not-a-number. Results that do not fit the return type must raise instead of wrapping. Round is
 * tested twice, first on a table and then against nearbyint over fixed and pseudo-random values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "framework/rtl/Math.h"
#include "tests/framework/sysutils/QStringPrint.h"

TEST(Math, RoundHalvesToEven) {
  struct Case {
    double in;
    Int64 out;
  } cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},    {3.5, 4},      {-0.5, 0},
               {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {-2.5001, -3}, {1e15 + 0.5, 1000000000000000}};
  for (const Case& c : cases) EXPECT_EQ(Round(c.in), c.out) << c.in;
  EXPECT_EQ(Round(Currency(2.5)), 2);
  EXPECT_EQ(Round(Currency(-3.5)), -4);
  // Just past the tie, so the nearest integer decides and evenness plays no part.
  EXPECT_EQ(Round(Currency(-3.5001)), -4);
  EXPECT_THROW(Round(NaN), EInvalidOp);
  // Int64 ends near 9.22e18, so 1e19 has no valid result.
  EXPECT_THROW(Round(1e19), EInvalidOp);
  EXPECT_THROW(Trunc(Infinity), EInvalidOp);
}

// Round takes the quick rounding instruction; it must agree with nearbyint (to nearest, ties to even) everywhere.
TEST(Math, RoundAgreesWithNearbyInt) {
  // Zeros of both signs, values beside a tie and the ends of Int64. The halves around 2^62 do not
  // fit a double, so they show whether extended precision survives.
  std::vector<Extended> values = {0.0L, -0.0L, 0.49999999999999994L, 4503599627370495.5L, -4503599627370496.5L,
                                  9223372036854775807.0L, -9223372036854775808.0L,
                                  4611686018427387903.5L, 4611686018427387904.5L, -4611686018427387903.5L,
                                  -4611686018427387904.5L, 4611686018427387905.5L};
  // Quarters hit the exact ties and the values either side of them; tenths and the large factor
  // add fractions that are not exact in binary.
  for (int i = -2000; i <= 2000; ++i) {
    values.push_back(i / 4.0L);
    values.push_back(i / 10.0L);
    values.push_back(i * 1234567.891L);
  }
  // A fixed seed keeps a failure repeatable.
  std::mt19937_64 random(7);
  // Scaling a number in -1..1 by at most 2^62 keeps it inside Int64, so Round must not raise.
  for (int i = 0; i < 20000; ++i)
    values.push_back(std::ldexp(Extended(std::uniform_real_distribution<double>(-1, 1)(random)),
                                int(random() % 63)));
  for (Extended v : values) EXPECT_EQ(Round(v), Int64(std::nearbyint(v))) << double(v);
}

TEST(Math, TruncFracCeilFloor) {
  EXPECT_EQ(Trunc(-2.7), -2);
  // The fraction keeps the sign of its argument, so Int and Frac add up to the original: -2 +
  // -0.75.
  EXPECT_DOUBLE_EQ(double(Frac(-2.75)), -0.75);
  EXPECT_DOUBLE_EQ(double(Int(-2.75)), -2.0);
  EXPECT_EQ(Ceil(-2.5), -2);
  EXPECT_EQ(Floor(-2.5), -3);
  // Ceil returns a 32-bit integer, which ends at 2147483647; Ceil64 takes the same value.
  EXPECT_THROW(Ceil(3e9), EInvalidOp);
  EXPECT_EQ(Ceil64(3e9), 3000000000);
  EXPECT_DOUBLE_EQ(double(Power(2, 10)), 1024.0);
  EXPECT_DOUBLE_EQ(double(Power(0, 0)), 1.0);
  EXPECT_DOUBLE_EQ(double(IntPower(2, -2)), 0.25);
}

TEST(Math, RoundToWorksOnDecimalDigits) {
  struct Case {
    double value;
    // The digit is a power of ten: -2 rounds to hundredths and 3 to thousands, so 1234567 becomes
    // 1235000.
    int digit;
    // RoundTo sends ties to the even digit and SimpleRoundTo away from zero: 0.125 gives 0.12 and
    // 0.13.
    double bankers, simple;
  } cases[] = {
      {1.005, -2, 1.0, 1.01},   // 1.005 is a tie in decimal even though its binary value is below it
      {1.015, -2, 1.02, 1.02},  //
      {2.5, 0, 2, 3},           //
      {-2.5, 0, -2, -3},        //
      {1234567, 3, 1235000, 1235000},
      {0.125, -2, 0.12, 0.13},
      {-0.125, -2, -0.12, -0.13},
      {0.004, -2, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(double(RoundTo(c.value, c.digit)), c.bankers) << c.value << " " << c.digit;
    EXPECT_DOUBLE_EQ(double(SimpleRoundTo(c.value, c.digit)), c.simple) << c.value << " " << c.digit;
  }
}

TEST(Math, ComparisonsWithTolerance) {
  // The sum differs from 0.3 in its last bits, so a plain == would fail.
  EXPECT_TRUE(SameValue(0.1 + 0.2, 0.3));
  EXPECT_FALSE(SameValue(1.0, 1.0001));
  EXPECT_TRUE(SameValue(1.0, 1.05, 0.1));
  // Not-a-number equals nothing, itself included, even with a tolerance.
  EXPECT_FALSE(SameValue(NaN, NaN));
  EXPECT_TRUE(IsZero(1e-13));
  EXPECT_FALSE(IsZero(1e-3));
  EXPECT_EQ(CompareValue(0.1 + 0.2, 0.3), EqualsValue);
  EXPECT_EQ(CompareValue(1.0, 2.0), LessThanValue);
  EXPECT_EQ(CompareValue(Int64(5), Int64(2)), GreaterThanValue);
  // Single precision values a rounding apart are the same value; values further apart are not.
  const Single one = 1.0f, next = std::nextafter(one, 2.0f);
  EXPECT_TRUE(SameValue(one, next));
  EXPECT_FALSE(SameValue(one, Single(1.001f)));
  EXPECT_TRUE(SameValue(Single(1.0f), Single(1.05f), Single(0.1f)));
  // Every width answers less, equal and greater, at the ends of its range too.
  EXPECT_EQ(CompareValue(Integer(-7), Integer(3)), LessThanValue);
  EXPECT_EQ(CompareValue(Integer(3), Integer(3)), EqualsValue);
  // Subtracting these two would overflow 32 bits, so the sign of a difference cannot be used to
  // compare them.
  EXPECT_EQ(CompareValue(Integer(2147483647), Integer(-2147483647 - 1)), GreaterThanValue);
  EXPECT_EQ(CompareValue(Int64(-5), Int64(2)), LessThanValue);
  EXPECT_EQ(CompareValue(Int64(2), Int64(2)), EqualsValue);
  // Read as signed, the larger value would be -1 and the order would turn round.
  EXPECT_EQ(CompareValue(UInt64(2), UInt64(18446744073709551615ull)), LessThanValue);
  EXPECT_EQ(CompareValue(UInt64(18446744073709551615ull), UInt64(2)), GreaterThanValue);
  EXPECT_EQ(CompareValue(UInt64(9), UInt64(9)), EqualsValue);
  EXPECT_EQ(Sign(-3.5), -1);
  EXPECT_EQ(Sign(0), 0);
  EXPECT_EQ(Min(3, 2.5), 2.5);
  EXPECT_EQ(Max(Int64(1) << 40, 7), Int64(1) << 40);
  // Both bounds belong to the range.
  EXPECT_TRUE(InRange(5, 1, 5));
  EXPECT_EQ(EnsureRange(9, 1, 5), 5);
  EXPECT_TRUE(IsNan(NaN));
  EXPECT_TRUE(IsInfinite(NegInfinity));
}

TEST(Math, IntegerHelpersRejectBadInput) {
  Word q, r;
  DivMod(Cardinal(100), Word(7), q, r);
  EXPECT_EQ(q, 14);
  EXPECT_EQ(r, 2);
  EXPECT_THROW(DivMod(Cardinal(100), Word(0), q, r), EDivByZero);
  // The quotient 2147483647 does not fit a Word, which ends at 65535.
  EXPECT_THROW(DivMod(Cardinal(0xFFFFFFFF), Word(2), q, r), EIntOverflow);
  Integer iq, ir;
  // Negating the least integer gives 2147483648, one more than an Integer can hold.
  EXPECT_THROW(DivMod(MinInt, -1, iq, ir), EIntOverflow);
  EXPECT_EQ(MaxIntValue({3, 9, -2}), 9);
  // An empty list has no least value to return, so it raises.
  EXPECT_THROW(MinValue({}), EArgumentOutOfRangeException);
  EXPECT_DOUBLE_EQ(double(Mean({1, 2, 3, 4})), 2.5);
}
