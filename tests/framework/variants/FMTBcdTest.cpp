/*
 * Checks decimal numbers of up to 64 digits, at most 63 of them after the comma: reading and
 * printing, arithmetic, fitting to a precision and scale, and conversion to and from double,
 * integers and Currency. Short helpers turn text into a value and back, so the cases read as
 * decimal text and depend on the global decimal separator. The later tests wrap the same values in
 * a Variant and check casts, error messages, mixed operators, comparison and hashing.
 */
#include <gtest/gtest.h>

#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/SysUtils.h"
#include "tests/framework/variants/Printers.h"

namespace {

// Throws on text that is not a number or does not fit, which the error tests count on.
TBcd B(const char* S) { return StrToBcd(QString::fromUtf8(S)); }
String S(const TBcd& X) { return BcdToStr(X); }

}  // namespace

TEST(FMTBcd, TextRoundTripKeepsEveryDigit) {
  // Printing gives one form per value: outer zeros and the minus of a zero go, and exponents are
  // written out, so 1,5e-2 comes back as 0,015.
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"12345678901234,5678", "12345678901234,5678"},
      {"-0,50", "-0,5"},
      {"007,10", "7,1"},
      {"-0", "0"},
      {" 42 ", "42"},
      {"+,5", "0,5"},
      {"1E3", "1000"},
      {"1,5e-2", "0,015"},
      {"0,0000000000000000000000000000001", "0,0000000000000000000000000000001"},
      {"9999999999999999999999999999999999999999999999999999999999999999",
       "9999999999999999999999999999999999999999999999999999999999999999"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(B(c.in)), QString::fromUtf8(c.out)) << c.in;

  TBcd b = B("12345678901234,5678");
  // Fourteen integer digits and four decimals.
  EXPECT_EQ(BcdPrecision(b), 18);
  EXPECT_EQ(BcdScale(b), 4);
  EXPECT_EQ(BcdToCurrency(b), Currency::FromRaw(123456789012345678LL));
  TBcd back;
  ASSERT_TRUE(CurrToBCD(BcdToCurrency(b), back));
  EXPECT_EQ(S(back), QStringLiteral("12345678901234,5678"));
}

TEST(FMTBcd, BadTextAndOverflowAreReported) {
  for (const char* bad : {"", "abc", "1,2,3", "1.5", "--1", "1e", "12a"}) {
    // Bad text must raise the general error with the text quoted in it; an overflow here counts as
    // a failure of its own.
    try {
      B(bad);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const EBcdOverflowException&) {
      ADD_FAILURE() << "overflow for " << bad;
    } catch (const EBcdException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid BCD value").arg(QString::fromUtf8(bad)));
    }
  }
  TBcd t;
  EXPECT_FALSE(TryStrToBcd("x", t));
  EXPECT_THROW(B(("1" + std::string(64, '0')).c_str()), EBcdOverflowException);  // 65 integer digits
  EXPECT_THROW(B("1e70"), EBcdOverflowException);
  EXPECT_THROW(DoubleToBcd(std::nan("")), EBcdException);
  // 64 nines times ten needs 65 integer digits, and integer digits cannot be rounded away.
  EXPECT_THROW(B(std::string(64, '9').c_str()) * B("10"), EBcdOverflowException);
  // Past 64 digits the fraction gives way first.
  EXPECT_EQ(S(B(std::string(60, '1').c_str()) * B("1,23456789")),
            QStringLiteral("13717420") + QString(52, u'9') + QStringLiteral(",8628"));
  TBcd malformed;
  // With Precision 1 the high half of the first byte is in use, and A is not a decimal digit.
  malformed.Precision = 1;
  malformed.Fraction[0] = 0xA0;
  EXPECT_THROW(BcdToStr(malformed), EBcdException);
}

TEST(FMTBcd, PlacesPastTheSixtyThirdAreRoundedOff) {
  // The places field holds 0..63: a 64th place must be rounded off, never wrap the value into an integer.
  const std::string digits = "1234567890123456789012345678901234567890123456789012345678901234";
  // In the second row 1 is followed by a 5 in the 64th place and becomes 2. The products give
  // 10^-64, which vanishes, and 9 at the 63rd place, which stays. In the sum the rounding carries
  // through 63 nines up to 1.
  struct Case {
    TBcd value;
    std::string expected;
  } cases[] = {
      {B(("0," + digits).c_str()), "0," + digits.substr(0, 63)},
      {B(("-0," + std::string(62, '0') + "15").c_str()), "-0," + std::string(62, '0') + "2"},
      {B(("0," + std::string(31, '0') + "1").c_str()) * B(("0," + std::string(31, '0') + "1").c_str()), "0"},
      {B(("0," + std::string(31, '0') + "3").c_str()) * B(("0," + std::string(30, '0') + "3").c_str()),
       "0," + std::string(62, '0') + "9"},
      {B(("0," + std::string(63, '9')).c_str()) + B(("0," + std::string(63, '0') + "9").c_str()), "1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(c.value), QString::fromStdString(c.expected)) << c.expected;
    EXPECT_LE(BcdScale(c.value), 63);
  }

  TBcd out = B("42");
  // A scale of 64 is refused even though the precision of 64 is allowed and the value itself is
  // short.
  EXPECT_FALSE(NormalizeBcd(B("0,5"), out, 64, 64));
  EXPECT_EQ(S(out), QStringLiteral("42")) << "left untouched";
  ASSERT_TRUE(NormalizeBcd(B("0,5"), out, 64, 63));
  EXPECT_EQ(S(out), QStringLiteral("0,5"));
  EXPECT_THROW(VarFMTBcdCreate("0,5", 64, 64), EBcdException);
}

TEST(FMTBcd, ArithmeticIsExact) {
  // Quotients that do not end stop at 32 decimals with the last one rounded, hence the final 7 for
  // 2 / 3. Sums that cancel print as 0 without a minus.
  struct Case {
    TBcd result;
    const char* expected;
  } cases[] = {
      {B("0,1") + B("0,2"), "0,3"},
      {B("1") - B("0,0001"), "0,9999"},
      {B("-2,5") + B("2,5"), "0"},
      {B("-1,25") - B("1,25"), "-2,5"},
      {B("12345678901234,5678") * B("10000"), "123456789012345678"},
      {B("-1,5") * B("1,5"), "-2,25"},
      {B("1") / B("3"), "0,33333333333333333333333333333333"},
      {B("2") / B("3"), "0,66666666666666666666666666666667"},
      {B("-10") / B("4"), "-2,5"},
      {B("1") / B("0,001"), "1000"},
      {-B("3,5"), "-3,5"},
  };
  for (const Case& c : cases) EXPECT_EQ(S(c.result), QString::fromUtf8(c.expected));
  // The sign must be cleared in the value too, not just left out of its text.
  EXPECT_FALSE(IsBcdNegative(B("-2,5") + B("2,5")));
  // A nonzero value over zero and zero over zero raise different exceptions.
  EXPECT_THROW(B("1") / B("0"), EZeroDivide);
  EXPECT_THROW(B("0") / B("0,0"), EInvalidOp);
}

TEST(FMTBcd, CompareNormalizeAndRound) {
  EXPECT_EQ(BcdCompare(B("-1"), B("0")), -1);
  EXPECT_EQ(BcdCompare(B("1,50"), B("1,5")), 0);
  EXPECT_EQ(BcdCompare(B("-2"), B("-1")), -1);
  EXPECT_EQ(BcdCompare(B("10"), B("9,99")), 1);
  EXPECT_EQ(BcdCompare(B("-0"), B("0")), 0);

  // prec counts all digits and scale those after the comma, leaving prec - scale for the integer
  // part. 1234,5 has four integer digits where (5, 2) leaves three, and 999,995 fails because
  // rounding turns it into 1000,00. 0,4 fits (1, 1), as a zero integer part takes no place.
  struct Case {
    const char* in;
    int prec, scale;
    const char* out;  // nullptr: does not fit
  } cases[] = {
      {"123,456", 5, 2, "123,46"}, {"0,125", 4, 2, "0,13"},    {"-0,125", 4, 2, "-0,13"},
      {"1234,5", 5, 2, nullptr},   {"999,995", 5, 2, nullptr}, {"7", 3, 3, nullptr},
      {"1", 0, 0, nullptr},        {"1", 65, 2, nullptr},      {"7", 1, 0, "7"},
      {"0,4", 1, 1, "0,4"},        {"-9", 1, 0, "-9"},         {"10", 1, 0, nullptr},
  };
  for (const Case& c : cases) {
    TBcd out = B("42");
    bool ok = NormalizeBcd(B(c.in), out, c.prec, c.scale);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    if (c.out) {
      EXPECT_EQ(S(out), QString::fromUtf8(c.out));
      // The result takes on the requested size, not the number of digits the value happens to
      // need.
      EXPECT_EQ(out.Precision, c.prec);
      EXPECT_EQ(BcdScale(out), c.scale);
    } else {
      EXPECT_EQ(S(out), QStringLiteral("42")) << "left untouched";
    }
  }

  // A value padded to its column's width (numeric(15,2)) still counts only its significant digits: a narrower
  // column asks for them before it takes the value.
  TBcd padded;
  ASSERT_TRUE(NormalizeBcd(B("1234,5"), padded, 15, 2));
  EXPECT_EQ(padded.Precision, 15);
  // 1234,50 at scale 2: the padding in front does not count, the zero in the second decimal does.
  EXPECT_EQ(BcdPrecision(padded), 6);
  EXPECT_EQ(BcdScale(padded), 2);
  ASSERT_TRUE(NormalizeBcd(B("-0,05"), padded, 15, 2));
  // There is one nonzero digit, but both decimals count.
  EXPECT_EQ(BcdPrecision(padded), 2);
  EXPECT_TRUE(IsBcdNegative(padded));
  EXPECT_EQ(S(padded), QStringLiteral("-0,05"));
}

TEST(FMTBcd, NumberConversions) {
  // Gives the short decimal form of the double, not the long binary expansion it stands for.
  EXPECT_EQ(S(DoubleToBcd(0.1)), QStringLiteral("0,1"));
  EXPECT_EQ(S(DoubleToBcd(-1e20)), QStringLiteral("-100000000000000000000"));
  EXPECT_EQ(S(DoubleToBcd(1.5e-7)), QStringLiteral("0,00000015"));
  EXPECT_DOUBLE_EQ(BcdToDouble(B("12345,678")), 12345.678);
  EXPECT_EQ(S(Int64ToBcd(INT64_MIN)), QStringLiteral("-9223372036854775808"));
  // The magnitude 2^63 does not fit a positive Int64, so the sign has to be taken into account
  // before the range check.
  EXPECT_EQ(BcdToInt64(Int64ToBcd(INT64_MIN)), INT64_MIN);
  // Ties go away from zero; passing true, as two lines below, cuts the fraction instead.
  EXPECT_EQ(BcdToInteger(B("2,5")), 3);
  EXPECT_EQ(BcdToInteger(B("-2,5")), -3);
  EXPECT_EQ(BcdToInteger(B("2,9"), true), 2);
  EXPECT_THROW(BcdToInteger(B("2147483648")), EBcdOverflowException);
  EXPECT_THROW(BcdToInt64(B("9223372036854775808")), EBcdOverflowException);
  Currency c;
  // The value is 10000,5 ten-thousandths and the tie goes up, while StrToCurr takes ties to the
  // even digit.
  EXPECT_TRUE(BCDToCurr(B("1,00005"), c));
  EXPECT_EQ(c, Currency::FromRaw(10001));
  // Scaled by 10000 this is 10^19, which fits 64 unsigned bits but not the signed range of
  // Currency.
  EXPECT_FALSE(BCDToCurr(B("1000000000000000"), c));
  // Past 64 bits altogether: an overflow, never the low bits of the value.
  for (const char* big : {"18446744073709551616", "100000000000000000000,4", "-1e30"}) {
    // The first text is 2^64, whose low 64 bits are all zero: a wrapped result would be a
    // believable 0.
    EXPECT_THROW(BcdToInt64(B(big)), EBcdOverflowException) << big;
    EXPECT_THROW(BcdToInt64(B(big), true), EBcdOverflowException) << big;
  }
  c = Currency::FromRaw(7);
  // Here the scaled value, 10^20, no longer fits even 64 unsigned bits.
  EXPECT_FALSE(BCDToCurr(B("10000000000000000"), c));
  EXPECT_FALSE(BCDToCurr(B("-1e25"), c));
  EXPECT_EQ(c, Currency::FromRaw(7)) << "left untouched";
  TBcd t;
  // Six digits with two decimals leave four for the integer part, and 12345 has five.
  EXPECT_FALSE(CurrToBCD(Currency(12345), t, 6, 2));
}

TEST(FMTBcd, TextUsesTheGlobalDecimalSeparator) {
  // The fixed-format routines switch the separator to "." for a call; the BCD text must follow.
  Char saved = FormatSettings.DecimalSeparator;
  // The setting is global, so results are gathered in locals and the saved separator is put back
  // before the checks run.
  FormatSettings.DecimalSeparator = u'.';
  TBcd b;
  bool ok = TryStrToBcd("1234.5", b);
  String text = ok ? BcdToStr(b) : String();
  Variant v = VarAsType(Variant("0.25"), VarFMTBcd());
  String vtext = VarToStr(v);
  FormatSettings.DecimalSeparator = saved;
  EXPECT_TRUE(ok);
  EXPECT_EQ(text, QStringLiteral("1234.5"));
  EXPECT_EQ(vtext, QStringLiteral("0.25"));
  // The variant holds the number and not its text, so the same value now prints with a comma.
  EXPECT_EQ(VarToStr(v), QStringLiteral("0,25"));
}

TEST(FMTBcdVariant, CreationConversionAndMessages) {
  Variant v = VarFMTBcdCreate("12345678901234,5678", 18, 4);
  EXPECT_TRUE(VarIsFMTBcd(v));
  EXPECT_EQ(VarType(v), VarFMTBcd());
  EXPECT_EQ(VarToStr(v), QStringLiteral("12345678901234,5678"));
  EXPECT_EQ(v.AsCurrency(), Currency::FromRaw(123456789012345678LL));
  // The fraction ,5678 rounds the last digit up from 4 to 5.
  EXPECT_EQ(v.AsInt64(), 12345678901235LL);
  EXPECT_TRUE(VarIsNumeric(v));
  EXPECT_TRUE(VarIsFloat(v));
  EXPECT_EQ(VarToStr(VarFMTBcdCreate(2.5, 10, 0)), QStringLiteral("3"));
  EXPECT_EQ(VarToStr(VarFMTBcdCreate("1,23456", 10, 2)), QStringLiteral("1,23"));
  // Scale 2 leaves three integer digits and the value has six; extra decimals, as in the line
  // above, are merely rounded off.
  EXPECT_THROW(VarFMTBcdCreate("123456", 5, 2), EBcdOverflowException);

  EXPECT_EQ(VarToStr(VarAsType(Variant(Currency::FromRaw(15)), VarFMTBcd())), QStringLiteral("0,0015"));
  // The largest unsigned value would turn negative if it went through Int64 on the way.
  EXPECT_EQ(VarToStr(VarAsType(Variant(UInt64(18446744073709551615ULL)), VarFMTBcd())),
            QStringLiteral("18446744073709551615"));
  // An empty variant counts as zero, while Null, further down, cannot be cast.
  EXPECT_EQ(VarToStr(VarAsType(Variant(), VarFMTBcd())), QStringLiteral("0"));
  EXPECT_EQ(BcdToStr(VarToBcd(Variant(7))), QStringLiteral("7"));
  try {
    VarAsType(Variant("abc"), VarFMTBcd());
    ADD_FAILURE();
  } catch (const EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Could not convert variant of type (UnicodeString) into type (FMTBcdVariantType)"));
  }
  try {
    // 300 is a sound decimal but above 255, so the error is an overflow and not a failed cast.
    VarAsType(VarFMTBcdCreate("300", 3, 0), varByte);
    ADD_FAILURE();
  } catch (const EVariantOverflowError& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("Overflow while converting variant of type (FMTBcdVariantType) into type (Byte)"));
  }
  EXPECT_THROW(VarAsType(Null(), VarFMTBcd()), EVariantTypeCastError);
  // 1e300 would need 301 integer digits.
  EXPECT_THROW(VarAsType(Variant(1e300), VarFMTBcd()), EVariantOverflowError);
}

TEST(FMTBcdVariant, OperatorsStayExactAndCompareWithOtherNumbers) {
  Variant a = VarFMTBcdCreate(StrToBcd("0,1"));
  Variant sum = a + VarFMTBcdCreate(StrToBcd("0,2"));
  EXPECT_TRUE(VarIsFMTBcd(sum));
  EXPECT_EQ(VarToStr(sum), QStringLiteral("0,3"));
  EXPECT_EQ(VarToStr(a + 1), QStringLiteral("1,1"));
  // The decimal type wins with text on the left as well: 2,5 is read as a number and the product
  // stays exact.
  EXPECT_EQ(VarToStr(Variant("2,5") * a), QStringLiteral("0,25"));
  EXPECT_EQ(VarToStr(a / 4), QStringLiteral("0,025"));
  EXPECT_EQ(VarToStr(-a), QStringLiteral("-0,1"));
  // Integer division drops the half of 3,5; rounding would have given 4.
  EXPECT_EQ(VarDiv(VarFMTBcdCreate(StrToBcd("7")), 2).AsInteger(), 3);
  EXPECT_TRUE((a + Null()).IsNull());
  EXPECT_THROW(a / 0, EZeroDivide);

  EXPECT_TRUE(sum == Variant("0,3"));
  // The double nearest to 0.1 is not exactly one tenth, yet the two must compare equal, in line
  // with DoubleToBcd(0.1) giving 0,1.
  EXPECT_TRUE(a == Variant(0.1));
  EXPECT_TRUE(a < Variant(1));
  EXPECT_TRUE(Variant(Currency(1)) > a);
  // Against Null there is no order, neither less nor greater, just not equal.
  EXPECT_EQ(VarCompareValue(a, Null()), vrNotEqual);
  EXPECT_EQ(VarCompareValue(VarFMTBcdCreate(StrToBcd("2")), Variant(2)), vrEqual);
  // Variants that compare equal across types must hash alike, or a lookup in a QHash would miss a
  // key stored under the other type.
  EXPECT_EQ(qHash(VarFMTBcdCreate(StrToBcd("1,5"))), qHash(Variant(1.5)));
}
