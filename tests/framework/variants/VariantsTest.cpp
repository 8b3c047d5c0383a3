/*
 * Pins down how Variants are built, converted, calculated with, compared, stored in arrays,
 * exchanged with QVariant and hashed. Most scalar tests are tables of cases run through one loop,
 * which streams the value or type into the failure text where the row would otherwise be hard to
 * find. Result types are checked apart from values, because value comparison crosses types.
 * Expected texts depend on Russian settings: a decimal comma and day.month.year dates. The array
 * tests build on the scalar conversion rules, since elements are converted when they are stored.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QSet>
#include <climits>
#include <functional>
#include <limits>

#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Variants.h"
#include "tests/framework/variants/Printers.h"

namespace {

TDateTime Day(Word Y, Word M, Word D) { return EncodeDate(Y, M, D); }

// Runs F and returns the message of the E it throws. Any other std::exception, or no exception,
// comes back as a marker text, so the caller's string comparison fails and shows what happened
// instead. E is caught first, because the std::exception handler would otherwise take it when E
// derives from that class.
template <class E>
String MessageOf(const std::function<void()>& F) {
  try {
    F();
  } catch (const E& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QStringLiteral("wrong exception: ") + QString::fromUtf8(e.what());
  }
  return QStringLiteral("no exception");
}

}  // namespace

// A C++ argument's static type decides the code: Int64 and long long both give varInt64, long
// double is stored as varDouble, and a single QChar or char16_t becomes a string rather than a
// number.
TEST(Variant, ConstructorsPickThePlatformTypeCodes) {
  struct Case {
    Variant v;
    TVarType type;
  } cases[] = {
      {Variant(), varEmpty},
      {Null(), varNull},
      {Variant(true), varBoolean},
      {Variant(std::int8_t(-1)), varShortInt},
      {Variant(std::uint8_t(1)), varByte},
      {Variant(std::int16_t(1)), varSmallint},
      {Variant(std::uint16_t(1)), varWord},
      {Variant(1), varInteger},
      {Variant(1u), varLongWord},
      {Variant(Int64(1)), varInt64},
      {Variant(1LL), varInt64},
      {Variant(UInt64(1)), varUInt64},
      {Variant(1.5f), varSingle},
      {Variant(1.5), varDouble},
      {Variant(1.5L), varDouble},
      {Variant(Currency(1.5)), varCurrency},
      {Variant(Day(2024, 1, 1)), varDate},
      {Variant(String("x")), varUString},
      {Variant("x"), varUString},
      {Variant(QChar(u'я')), varUString},
      {Variant(u'я'), varUString},
      {Variant(AnsiString("x")), varString},
  };
  for (const Case& c : cases) EXPECT_EQ(c.v.VarType(), c.type) << VarTypeAsText(c.type).toStdString();
  EXPECT_EQ(VarToStr(Variant("Привет")), QStringLiteral("Привет"));
}

TEST(Variant, TypeNamesFollowThePlatform) {
  struct Case {
    TVarType type;
    const char* name;
  } cases[] = {
      {varEmpty, "Empty"},
      {varNull, "Null"},
      {varSmallint, "Smallint"},
      {varDouble, "Double"},
      {varOleStr, "OleStr"},
      {varString, "String"},
      {varUString, "UnicodeString"},
      {varLongWord, "LongWord"},
      {varArray | varVariant, "Array Variant"},
      {varByRef | varInteger, "ByRef Integer"},
      {0x07FF, "$07FF"},
  };
  // The array and by-reference flags become prefixes of the base type's name, and a code with no
  // name prints as a dollar sign and four hex digits.
  for (const Case& c : cases) EXPECT_EQ(VarTypeAsText(c.type), QString::fromLatin1(c.name));
  EXPECT_EQ(VarTypeAsText(VarFMTBcd()), QStringLiteral("FMTBcdVariantType"));
}

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so integers must not be formatted
// through one. Currency counts ten-thousandths: raw 123456 is 12,3456. A date prints its time only
// when it has one, so adding 0.5 brings out 12:00:00.
TEST(Variant, ToStrFormatsWithTheRussianSettings) {
  struct Case {
    Variant v;
    const char* text;
  } cases[] = {
      {Null(), ""},
      {Variant(), ""},
      {Variant(true), "True"},
      {Variant(false), "False"},
      {Variant(-42), "-42"},
      {Variant(Int64(9007199254740993LL)), "9007199254740993"},
      {Variant(UInt64(18446744073709551615ULL)), "18446744073709551615"},
      {Variant(1.5), "1,5"},
      {Variant(0.1f), "0,1"},
      {Variant(Currency::FromRaw(123456)), "12,3456"},
      {Variant(Day(2024, 3, 5)), "05.03.2024"},
      {Variant(TDateTime(Day(2024, 3, 5).Val + 0.5)), "05.03.2024 12:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(VarToStr(c.v), QString::fromUtf8(c.text)) << c.text;
  // The default replaces Null only; Empty converts to an empty string and ignores it.
  EXPECT_EQ(VarToStrDef(Null(), "—"), QStringLiteral("—"));
  EXPECT_EQ(VarToStrDef(Variant(), "—"), QString());
}

TEST(Variant, TextConvertsToNumbersDatesAndBooleans) {
  EXPECT_DOUBLE_EQ(Variant("1,5").AsDouble(), 1.5);
  EXPECT_EQ(Variant(" 42 ").AsInteger(), 42);
  EXPECT_EQ(Variant("$FF").AsInteger(), 255);
  // Fractions round half to even on the way to an integer.
  EXPECT_EQ(Variant("2,5").AsInteger(), 2);
  EXPECT_EQ(Variant("3,5").AsInteger(), 4);
  EXPECT_EQ(Variant(-2.5).AsInt64(), -2);
  // Currency text has to be parsed without losing digits: 12345678901,25 times 10000 is the raw
  // value 123456789012500.
  EXPECT_EQ(Variant("12345678901,25").AsCurrency(), Currency::FromRaw(123456789012500LL));
  EXPECT_TRUE(Variant("True").AsBoolean());
  EXPECT_FALSE(Variant("false").AsBoolean());
  // Text may be a Boolean word or a number here, and a nonzero number counts as true.
  EXPECT_TRUE(Variant("1").AsBoolean());
  // True is -1 as a number, whether it comes from text or from a Boolean.
  EXPECT_EQ(Variant("True").AsInteger(), -1);
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant("05.03.2024").AsDateTime(), Day(2024, 3, 5));
  EXPECT_EQ(Variant(Day(2024, 3, 5)).AsInteger(), Integer(Day(2024, 3, 5).Val));
  // Empty converts to the zero of every type.
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant().AsString(), QString());
  EXPECT_FALSE(Variant().AsBoolean());
}

// The truth test must look at the value in its own type. Rounding to an integer first would turn
// 0.25 and the Currency 0,0001 into false, and keeping only the low 32 bits would do the same to 1
// << 63.
TEST(Variant, ZeroOfEveryNumberIsFalseAndAnythingElseTrue) {
  struct Case {
    Variant v;
    bool b;
  } cases[] = {
      {Variant(0), false},
      {Variant(-1), true},
      {Variant(UInt64(0)), false},
      {Variant(UInt64(1ULL << 63)), true},
      {Variant(0.0f), false},
      {Variant(0.25f), true},
      {Variant(0.0), false},
      {Variant(-0.5), true},
      {Variant(TDateTime(0.0)), false},
      {Variant(Day(2024, 3, 5)), true},
      {Variant(Currency(0)), false},
      {Variant(Currency::FromRaw(1)), true},  // 0,0001
      {Variant(Currency::FromRaw(10000)), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.v.AsBoolean(), c.b) << ::testing::PrintToString(c.v);
    // The cast to varBoolean must agree with the direct accessor on each row.
    EXPECT_EQ(VarAsType(c.v, varBoolean).AsBoolean(), c.b) << ::testing::PrintToString(c.v);
  }
}

// These sources have no reading in the target type: "1.5" fails because the decimal separator is a
// comma, and 31.02.2024 because February has no such day. Null refuses AsString even though
// VarToStr turns it into an empty text.
TEST(Variant, FailedConversionsNameBothTypes) {
  struct Case {
    // The conversion is wrapped in a function so that it throws inside MessageOf and not while the
    // table is being built.
    std::function<void()> run;
    const char* message;
  } cases[] = {
      {[] { Null().AsInteger(); }, "Could not convert variant of type (Null) into type (Integer)"},
      {[] { Null().AsString(); }, "Could not convert variant of type (Null) into type (UnicodeString)"},
      {[] { VarAsType(Null(), varString); }, "Could not convert variant of type (Null) into type (String)"},
      {[] { Variant("abc").AsDouble(); }, "Could not convert variant of type (UnicodeString) into type (Double)"},
      {[] { Variant("1.5").AsDouble(); }, "Could not convert variant of type (UnicodeString) into type (Double)"},
      {[] { VarAsType(Variant::FromString("x", varOleStr), varInteger); },
       "Could not convert variant of type (OleStr) into type (Integer)"},
      {[] { Variant("да").AsBoolean(); }, "Could not convert variant of type (UnicodeString) into type (Boolean)"},
      {[] { Variant("31.02.2024").AsDateTime(); },
       "Could not convert variant of type (UnicodeString) into type (Date)"},
      {[] { VarToStr(VarArrayOf({1})); },
       "Could not convert variant of type (Array Variant) into type (UnicodeString)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf<EVariantTypeCastError>(c.run), QString::fromUtf8(c.message));

  // Here the source is a number, but the target cannot hold it, which is a different exception
  // from unreadable text. NaN counts as an overflow too, since no integer represents it.
  struct Overflow {
    Variant v;
    TVarType to;
    const char* message;
  } overflows[] = {
      {Variant(300), varByte, "Overflow while converting variant of type (Integer) into type (Byte)"},
      {Variant(-1), varLongWord, "Overflow while converting variant of type (Integer) into type (LongWord)"},
      {Variant(3e10), varInteger, "Overflow while converting variant of type (Double) into type (Integer)"},
      {Variant(std::nan("")), varInt64, "Overflow while converting variant of type (Double) into type (Int64)"},
      {Variant(1e300), varCurrency, "Overflow while converting variant of type (Double) into type (Currency)"},
      {Variant(1e300), varSingle, "Overflow while converting variant of type (Double) into type (Single)"},
      {Variant(1e10), varDate, "Overflow while converting variant of type (Double) into type (Date)"},
  };
  for (const Overflow& o : overflows)
    EXPECT_EQ(MessageOf<EVariantOverflowError>([&] { VarAsType(o.v, o.to); }), QString::fromUtf8(o.message));
}

TEST(Variant, VarAsTypeKeepsValuesAndRetagsStrings) {
  // varOleStr and varUString differ in their tag, so the cast must set the requested one while the
  // text stays readable as usual.
  Variant s = VarAsType(Variant(1.5), varOleStr);
  EXPECT_EQ(s.VarType(), varOleStr);
  EXPECT_EQ(s.AsString(), QStringLiteral("1,5"));
  Variant i = VarAsType(Variant("12"), varSmallint);
  EXPECT_EQ(i.VarType(), varSmallint);
  EXPECT_EQ(i.AsInteger(), 12);
  // Casting to varNull or varEmpty drops the value instead of converting it.
  EXPECT_TRUE(VarAsType(Variant(5), varNull).IsNull());
  EXPECT_TRUE(VarAsType(Variant(5), varEmpty).IsEmpty());
  EXPECT_EQ(VarAsType(Variant(UInt64(18446744073709551615ULL)), varDouble).AsDouble(), 18446744073709551615.0);
  EXPECT_THROW(VarAsType(Variant(1), 0x0E), EVariantBadVarTypeError);
  // The largest finite Single fits; only beyond it is an overflow.
  for (double m : {double(std::numeric_limits<float>::max()), -double(std::numeric_limits<float>::max())}) {
    Variant f = VarAsType(Variant(m), varSingle);
    EXPECT_EQ(f.VarType(), varSingle);
    // Exact equality is right here, because widening a float to double loses nothing.
    EXPECT_EQ(f.AsDouble(), m);
  }
  Variant d;
  VarCast(d, Variant("05.03.2024"), varDate);
  EXPECT_EQ(d.VarType(), varDate);
  EXPECT_EQ(VarToDateTime(d), Day(2024, 3, 5));
}

// Integer results widen instead of wrapping: INT_MAX + 1 becomes the Int64 2147483648, and bytes
// 200 + 100 become the Integer 300. Two texts joined by + are concatenated, while text with a
// number, or multiplied, goes through Double. True + 1 is 0 because True is -1. Date plus number
// stays a date, but date minus date is a Double count of days: 1 March less 1 February 2024 is 29.
TEST(Variant, ArithmeticPromotesTypes) {
  struct Case {
    // The operators run while the table is being filled, so an exception in one row ends the test
    // before the loop starts.
    Variant result;
    TVarType type;
    Variant value;
  } cases[] = {
      {Variant(2) + Variant(3), varInteger, 5},
      {Variant(INT_MAX) + Variant(1), varInt64, Int64(2147483648LL)},
      {Variant(INT_MIN) - Variant(1), varInt64, Int64(-2147483649LL)},
      {Variant(std::uint8_t(200)) + Variant(std::uint8_t(100)), varInteger, 300},
      {Variant(INT_MAX) * Variant(INT_MAX), varInt64, Int64(4611686014132420609LL)},
      {Variant(UInt64(1ULL << 63)) + Variant(1), varUInt64, UInt64((1ULL << 63) + 1)},
      {Variant(7) / Variant(2), varDouble, 3.5},
      {VarDiv(Variant(7), Variant(2)), varInteger, 3},
      {VarMod(Variant(-7), Variant(2)), varInteger, -1},
      {VarDiv(Variant(7.6), Variant(2)), varInteger, 4},
      {Variant(1.5f) + Variant(1.0f), varSingle, 2.5f},
      {Variant(1.5f) + Variant(1), varDouble, 2.5},
      {Variant(Currency(1.5)) * Variant(2), varCurrency, Currency(3)},
      {Variant(Currency(10)) / Variant(Currency(4)), varCurrency, Currency(2.5)},
      {Variant(Currency(1.5)) + Variant(0.25), varDouble, 1.75},
      {Variant("abc") + Variant("где"), varUString, "abcгде"},
      {Variant("1,5") + Variant(1), varDouble, 2.5},
      {Variant("3") * Variant("4"), varDouble, 12.0},
      {Variant() + Variant(5), varInteger, 5},
      {Variant() + Variant("x"), varUString, "x"},
      {Variant(true) + Variant(1), varInteger, 0},
      {Variant(Day(2024, 2, 28)) + Variant(2), varDate, Day(2024, 3, 1)},
      {Variant(Day(2024, 3, 1)) - Variant(Day(2024, 2, 1)), varDouble, 29.0},
      {Variant(Day(2024, 3, 1)) - Variant("01.02.2024"), varDouble, 29.0},
      {-Variant(INT_MIN), varInt64, Int64(2147483648LL)},
      {-Variant(Currency(2)), varCurrency, Currency(-2)},
  };
  for (const Case& c : cases) {
    // VarSameValue accepts equal numbers of different types, so a wrong promotion would pass
    // without this separate check.
    EXPECT_EQ(c.result.VarType(), c.type) << ::testing::PrintToString(c.result);
    EXPECT_TRUE(VarSameValue(c.result, c.value)) << ::testing::PrintToString(c.result);
  }
}

TEST(Variant, LogicalOperatorsOnBooleansAndIntegers) {
  EXPECT_EQ((Variant(true) & Variant(false)).VarType(), varBoolean);
  EXPECT_FALSE((Variant(true) & Variant(false)).AsBoolean());
  EXPECT_TRUE((Variant(true) | Variant(false)).AsBoolean());
  EXPECT_TRUE((Variant(true) ^ Variant(false)).AsBoolean());
  // Text next to a Boolean is read as a Boolean, so this is a logical And, not a bitwise one.
  EXPECT_TRUE((Variant("True") & Variant(true)).AsBoolean());
  // Integers combine bit by bit: 110 and 011 give 010, which is 2, and the Or below gives 111,
  // which is 7.
  EXPECT_EQ((Variant(6) & Variant(3)).AsInteger(), 2);
  EXPECT_EQ((Variant(6) | Variant(3)).AsInteger(), 7);
  EXPECT_EQ(VarShl(Variant(1), Variant(4)).AsInteger(), 16);
  EXPECT_FALSE(VarNot(Variant(true)).AsBoolean());
  EXPECT_EQ((~Variant(0)).AsInteger(), -1);
  // The complement stays within the width of the operand: a Byte 0 gives 255, where an Integer 0
  // gives -1.
  EXPECT_EQ((~Variant(std::uint8_t(0))).AsInteger(), 255);
  EXPECT_TRUE(VarNot(Null()).IsNull());
}

TEST(Variant, NullPropagatesAndErrorsAreRaised) {
  EXPECT_TRUE((Variant(1) + Null()).IsNull());
  EXPECT_TRUE((Null() * Variant("x")).IsNull());
  EXPECT_TRUE((-Null()).IsNull());
  // Null is looked at before the divisor, so dividing Null by zero yields Null and raises nothing.
  EXPECT_TRUE(VarDiv(Null(), Variant(0)).IsNull());
  // The / operator tells a nonzero number over zero from 0/0, which has no defined result. VarDiv
  // and VarMod raise the integer error EDivByZero instead, and an Empty divisor counts as zero.
  EXPECT_THROW(Variant(1) / Variant(0), EZeroDivide);
  EXPECT_THROW(Variant(0.0) / Variant(0), EInvalidOp);
  EXPECT_THROW(Variant(Currency(1)) / Variant(Currency(0)), EZeroDivide);
  EXPECT_THROW(VarDiv(Variant(1), Variant(0)), EDivByZero);
  EXPECT_THROW(VarMod(Variant(1), Variant()), EDivByZero);
  EXPECT_THROW(Variant(1e308) * Variant(10.0), EOverflow);
  // Int64 has no wider signed integer to grow into, so a result past its range raises. Negating
  // LLONG_MIN is such a case, because 2^63 is one more than LLONG_MAX.
  EXPECT_THROW(Variant(Int64(LLONG_MAX)) + Variant(1), EVariantOverflowError);
  EXPECT_THROW(-Variant(Int64(LLONG_MIN)), EVariantOverflowError);
  EXPECT_THROW(Variant(UInt64(ULLONG_MAX)) * Variant(UInt64(ULLONG_MAX)), EVariantOverflowError);
  EXPECT_EQ(MessageOf<EVariantTypeCastError>([] { Variant("abc") - Variant(1); }),
            QStringLiteral("Could not convert variant of type (UnicodeString) into type (Double)"));
  EXPECT_EQ(MessageOf<EVariantInvalidOpError>([] { VarArrayOf({1}) + Variant(1); }),
            QStringLiteral("Invalid variant operation"));
  Variant acc = 0;
  // Compound assignment stores the result back into acc: 1 + 2 + 3 + 4 is 10.
  for (int i = 1; i <= 4; ++i) acc += i;
  EXPECT_EQ(acc.AsInteger(), 10);
}

// Mixed operands must be compared without losing precision or sign. Turned into a double,
// 9007199254740993 would equal 9007199254740992, and the largest UInt64 has the same 64 bits as
// -1. By code point ё (U+0451) comes after ж (U+0436), so ёлка before жук needs alphabetical
// collation.
TEST(Variant, ComparisonRules) {
  struct Case {
    Variant a, b;
    // The operators place Null below other values, Empty included, and let Empty equal zero or an
    // empty string. With NaN the three are false.
    bool eq, lt, gt;
    // VarCompareValue is stricter than the operators: Null or Empty against anything else is
    // vrNotEqual, with no order, so Empty and 0 are equal by == but not here.
    TVariantRelationship rel;
  } cases[] = {
      {Null(), Null(), true, false, false, vrEqual},
      {Null(), Variant(1), false, true, false, vrNotEqual},
      {Variant(1), Null(), false, false, true, vrNotEqual},
      {Variant(), Variant(), true, false, false, vrEqual},
      {Variant(), Variant(0), true, false, false, vrNotEqual},
      {Variant(), Variant(""), true, false, false, vrNotEqual},
      {Variant(), Null(), false, false, true, vrNotEqual},
      {Variant(1), Variant(1.0), true, false, false, vrEqual},
      {Variant(Currency(1.5)), Variant(1.5f), true, false, false, vrEqual},
      {Variant(Int64(9007199254740993LL)), Variant(9007199254740992.0), false, false, true, vrGreaterThan},
      {Variant(UInt64(18446744073709551615ULL)), Variant(-1), false, false, true, vrGreaterThan},
      {Variant("10"), Variant(9), false, false, true, vrGreaterThan},
      {Variant("1,5"), Variant(1.5), true, false, false, vrEqual},
      {Variant("abc"), Variant("abd"), false, true, false, vrLessThan},
      {Variant("арбуз"), Variant("яблоко"), false, true, false, vrLessThan},
      {Variant("ёлка"), Variant("жук"), false, true, false, vrLessThan},  // by the Russian alphabet
      {Variant(false), Variant(true), false, true, false, vrLessThan},
      {Variant(true), Variant(-1), true, false, false, vrEqual},
      {Variant(Day(2024, 2, 1)), Variant("01.02.2024"), true, false, false, vrEqual},
      {Variant(Day(2024, 2, 1)), Variant(Day(2024, 1, 31)), false, false, true, vrGreaterThan},
      {Variant(std::nan("")), Variant(1.0), false, false, false, vrNotEqual},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.a) + " vs " + ::testing::PrintToString(c.b));
    EXPECT_EQ(c.a == c.b, c.eq);
    EXPECT_EQ(c.a != c.b, !c.eq);
    EXPECT_EQ(c.a < c.b, c.lt);
    EXPECT_EQ(c.a > c.b, c.gt);
    // For NaN this expects false, so <= cannot be worked out as the negation of >.
    EXPECT_EQ(c.a <= c.b, c.lt || c.eq);
    EXPECT_EQ(c.a >= c.b, c.gt || c.eq);
    EXPECT_EQ(VarCompareValue(c.a, c.b), c.rel);
  }
  EXPECT_FALSE(VarSameValue(Variant(), Variant(0)));
  EXPECT_FALSE(VarSameValue(Null(), Variant(0)));
  EXPECT_TRUE(VarSameValue(Variant(2), Variant("2")));
  EXPECT_FALSE(Variant("abc") == Variant("ABC"));
  // The number makes the text convert to a number first, so unreadable text raises rather than
  // comparing as unequal.
  EXPECT_THROW((void)(Variant("abc") == Variant(1)), EVariantTypeCastError);
  EXPECT_THROW((void)(VarArrayOf({1}) == VarArrayOf({1})), EVariantInvalidOpError);
}

TEST(Variant, TypePredicates) {
  EXPECT_TRUE(VarIsNumeric(Variant(true)));
  EXPECT_TRUE(VarIsOrdinal(Variant(UInt64(1))));
  EXPECT_FALSE(VarIsOrdinal(Variant(1.0)));
  // Currency counts as a float here although it is held as whole ten-thousandths.
  EXPECT_TRUE(VarIsFloat(Variant(Currency(1))));
  // A date is not numeric, even though it converts to a day number.
  EXPECT_FALSE(VarIsNumeric(Variant(Day(2024, 1, 1))));
  EXPECT_FALSE(VarIsNumeric(Variant("1")));
  EXPECT_TRUE(VarIsStr(VarAsType(Variant(1), varString)));
  EXPECT_TRUE(VarIsClear(Variant()));
  EXPECT_FALSE(VarIsClear(Null()));
  EXPECT_TRUE(VarIsType(Variant(1), {varSmallint, varInteger}));
  Variant v = 5;
  VarClear(v);
  EXPECT_TRUE(VarIsEmpty(v));
}

TEST(Variant, CopiesAndMovesAreIndependent) {
  Variant a = String("строка");
  Variant b = a;
  // Appending must leave a alone; if the copy shared its text with a, the check below would see
  // the exclamation mark.
  b += Variant("!");
  EXPECT_EQ(a.AsString(), QStringLiteral("строка"));
  Variant c = std::move(b);
  // A moved-from Variant is Empty, a defined state that can be read and assigned again.
  EXPECT_TRUE(b.IsEmpty());
  EXPECT_EQ(c.AsString(), QStringLiteral("строка!"));
  c = c;  // self-assignment keeps the value
  EXPECT_EQ(c.AsString(), QStringLiteral("строка!"));
  c = 7;
  EXPECT_EQ(c.VarType(), varInteger);
}

// ---- arrays -----------------------------------------------------------------------------------------

TEST(VariantArray, BoundsElementTypeAndIndexing) {
  // The bounds come as low and high pairs, both inclusive, so this array has the indexes 1, 2 and
  // 3, each starting as an Integer 0.
  Variant a = VarArrayCreate({1, 3}, varInteger);
  EXPECT_EQ(a.VarType(), varArray | varInteger);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 1);
  EXPECT_EQ(VarArrayHighBound(a, 1), 3);
  EXPECT_EQ(VarArrayElementsType(a), varInteger);
  EXPECT_EQ(a[2].VarType(), varInteger);
  EXPECT_EQ(a[2].AsInteger(), 0);
  a[2] = "7";  // converted to the element type
  EXPECT_EQ(a[2].VarType(), varInteger);
  EXPECT_EQ(a[2].AsInteger(), 7);
  // A failed conversion must leave the element as it was, which the next line confirms with the
  // earlier 7.
  EXPECT_THROW(a[2] = "x", EVariantTypeCastError);
  EXPECT_EQ(a[2].AsInteger(), 7);
  EXPECT_THROW(a.GetElement(0), EVariantBadIndexError);
  EXPECT_THROW(a.PutElement(4, 1), EVariantBadIndexError);
  EXPECT_THROW(VarArrayLowBound(a, 2), EVariantBadIndexError);
  // Dimensions count from one up to the array's own: both bounds refuse the others.
  for (Integer Dim : {0, 2, -1}) {
    EXPECT_THROW(VarArrayLowBound(a, Dim), EVariantBadIndexError) << Dim;
    EXPECT_THROW(VarArrayHighBound(a, Dim), EVariantBadIndexError) << Dim;
  }
  EXPECT_THROW(VarArrayLowBound(Variant(1), 1), EVariantNotAnArrayError);
  EXPECT_THROW(Variant(1).GetElement(0), EVariantNotAnArrayError);
  // Asking a plain value for its dimension count gives 0, so this call can test for an array
  // without raising.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);

  Variant o = VarArrayOf({1, "два", Null()});
  EXPECT_EQ(o.VarType(), varArray | varVariant);
  EXPECT_EQ(VarArrayHighBound(o, 1), 2);
  EXPECT_EQ(o[1].VarType(), varUString);
  EXPECT_TRUE(o[2].IsNull());
  // An empty array starts at 0 and ends at -1, so a loop from the low to the high bound does
  // nothing.
  EXPECT_EQ(VarArrayHighBound(VarArrayOf({}), 1), -1);
}

TEST(VariantArray, CopiesDoNotShareElements) {
  Variant a = VarArrayOf({1, 2, VarArrayOf({"x"})});
  Variant b = a;
  b[0] = 10;
  // The nested array is taken out as a value of its own, changed there and put back into b.
  // Neither step may reach the nested array inside a.
  Variant inner = b[2];
  inner[0] = "y";
  b[2] = inner;
  EXPECT_EQ(a[0].AsInteger(), 1);
  EXPECT_EQ(a[2][0].AsString(), QStringLiteral("x"));
  EXPECT_EQ(b[0].AsInteger(), 10);
  EXPECT_EQ(b[2][0].AsString(), QStringLiteral("y"));

  // A copy taken while the array is locked gets its own storage too.
  Variant bytes = VarArrayFromBytes(QByteArray("abc"));
  auto* p = static_cast<char*>(VarArrayLock(bytes));
  Variant copy = bytes;
  // The write goes through the locked pointer after the copy was made. Storage shared until the
  // next ordinary write would let this z show up in copy as well.
  p[0] = 'z';
  VarArrayUnlock(bytes);
  EXPECT_EQ(VarArrayToBytes(bytes), QByteArray("zbc"));
  EXPECT_EQ(VarArrayToBytes(copy), QByteArray("abc"));
}

TEST(VariantArray, RedimKeepsElementsAndFillsDefaults) {
  Variant a = VarArrayCreate({5, 6}, varUString);
  a[5] = "a";
  // The number is converted to text on storing, since the element type is varUString.
  a[6] = 2;
  VarArrayRedim(a, 8);
  EXPECT_EQ(VarArrayHighBound(a, 1), 8);
  EXPECT_EQ(a[5].AsString(), QStringLiteral("a"));
  EXPECT_EQ(a[6].AsString(), QStringLiteral("2"));
  EXPECT_EQ(a[8].VarType(), varUString);
  VarArrayRedim(a, 5);
  EXPECT_EQ(VarArrayHighBound(a, 1), 5);
  EXPECT_THROW(a.GetElement(6), EVariantBadIndexError);
  // A high bound one below the low bound leaves zero elements and is allowed; going down to 2 on a
  // low bound of 5 is refused.
  VarArrayRedim(a, 4);  // empty
  EXPECT_EQ(VarArrayHighBound(a, 1), 4);
  EXPECT_THROW(VarArrayRedim(a, 2), EVariantArrayCreateError);

  // Two dimensions: redim changes the last one and keeps every (i, j).
  Variant m = VarArrayCreate({0, 1, 1, 2}, varVariant);
  for (int i = 0; i <= 1; ++i)
    for (int j = 1; j <= 2; ++j) VarArrayPut(m, i * 10 + j, {i, j});
  VarArrayRedim(m, 3);
  EXPECT_EQ(VarArrayDimCount(m), 2);
  EXPECT_EQ(VarArrayGet(m, {1, 2}).AsInteger(), 12);
  EXPECT_EQ(VarArrayGet(m, {0, 1}).AsInteger(), 1);
  // Added varVariant elements start as Empty, unlike the typed string above.
  EXPECT_TRUE(VarArrayGet(m, {1, 3}).IsEmpty());
  EXPECT_THROW(VarArrayGet(m, {1}), EVariantInvalidArgError);

  Variant locked = VarArrayCreate({0, 1}, varByte);
  VarArrayLock(locked);
  // Resizing may move the storage, which would leave the pointer handed out by the lock dangling,
  // so it must wait for the unlock.
  EXPECT_THROW(VarArrayRedim(locked, 4), EVariantArrayLockedError);
  VarArrayUnlock(locked);
  VarArrayRedim(locked, 4);
  EXPECT_EQ(VarArrayToBytes(locked), QByteArray(5, '\0'));
}

// Bounds must form pairs, a high bound may not lie more than one below its low bound, and the
// total size is limited. In the two-dimensional case 65536 * 65536 is 2^32, which would wrap to 0
// in a 32-bit product and look like an empty array.
TEST(VariantArray, BadShapesAreRefused) {
  EXPECT_THROW(VarArrayCreate({1}, varInteger), EVariantInvalidArgError);
  EXPECT_THROW(VarArrayCreate({5, 3}, varInteger), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, INT_MAX}, varVariant), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 65535, 0, 65535}, varByte), EVariantArrayCreateError);
  EXPECT_THROW(VarArrayCreate({0, 1}, varNull), EVariantBadVarTypeError);
}

TEST(VariantArray, ByteArraysAndCasts) {
  // The length is given explicitly, because the leading zero byte would otherwise end the literal
  // at once.
  QByteArray raw("\x00\x01\xff", 3);
  Variant b = VarArrayFromBytes(raw);
  EXPECT_EQ(b.VarType(), varArray | varByte);
  EXPECT_EQ(VarArrayHighBound(b, 1), 2);
  EXPECT_EQ(b[2].AsInteger(), 255);
  EXPECT_EQ(VarArrayToBytes(b), raw);
  // Arrays of other element types convert element by element, so 65 and 66 become the letters A
  // and B, while 256 does not fit a byte.
  EXPECT_EQ(VarArrayToBytes(VarArrayOf({65, 66})), QByteArray("AB"));
  EXPECT_THROW(VarArrayToBytes(VarArrayOf({256})), EVariantOverflowError);

  Variant s = VarAsType(VarArrayOf({1, 2.5}), varArray | varUString);
  EXPECT_EQ(s.VarType(), varArray | varUString);
  EXPECT_EQ(s[1].AsString(), QStringLiteral("2,5"));
  // When an element fails, the message names the two array types, not those of the element.
  EXPECT_EQ(MessageOf<EVariantTypeCastError>([] { VarAsType(VarArrayOf({"x"}), varArray | varInteger); }),
            QStringLiteral("Could not convert variant of type (Array Variant) into type (Array Integer)"));
}

// ---- interfaces, Qt interop, hashing ----------------------------------------------------------------

namespace {
struct TFoo {
  int Value = 42;
};
// Never stored in a Variant; it serves as the wrong type to ask for.
struct TBar {};
}  // namespace

TEST(Variant, InterfacesKeepTheirReferenceAndType) {
  auto foo = std::make_shared<TFoo>();
  std::weak_ptr<TFoo> watch = foo;
  {
    Variant v = VarFromInterface(foo);
    // Drops the test's own reference, so from here on only the Variants keep the object alive, and
    // watch can tell when they let go.
    foo.reset();
    EXPECT_EQ(v.VarType(), varUnknown);
    Variant copy = v;
    ASSERT_TRUE(VarToInterface<TFoo>(copy));
    EXPECT_EQ(VarToInterface<TFoo>(copy)->Value, 42);
    // The stored type is checked, so asking for another class gives a null pointer instead of a
    // wrongly cast one.
    EXPECT_FALSE(VarToInterface<TBar>(copy));
    EXPECT_TRUE(VarIsSame(v, copy));
    EXPECT_TRUE(v == copy);
    // Interfaces are equal by identity: a second TFoo with the same Value is still different.
    EXPECT_FALSE(v == VarFromInterface(std::make_shared<TFoo>()));
    EXPECT_THROW(VarToStr(v), EVariantTypeCastError);
    EXPECT_THROW(v + Variant(1), EVariantInvalidOpError);
    EXPECT_FALSE(watch.expired());
  }
  EXPECT_TRUE(watch.expired());
  // Empty becomes a nil interface, which counts as clear and yields a null pointer.
  Variant nil = VarAsType(Variant(), varUnknown);
  EXPECT_TRUE(VarIsClear(nil));
  EXPECT_FALSE(VarToInterface<TFoo>(nil));
}

TEST(Variant, QVariantRoundTrip) {
  QDateTime when(QDate(2024, 3, 5), QTime(10, 30, 15, 250));
  EXPECT_EQ(Variant().ToQVariant().isValid(), false);
  EXPECT_EQ(Null().ToQVariant().typeId(), QMetaType::Nullptr);
  EXPECT_TRUE(Variant::FromQVariant(QVariant()).IsEmpty());
  EXPECT_TRUE(Variant::FromQVariant(QVariant::fromValue(nullptr)).IsNull());
  // The list covers scalars, text, a date and two kinds of array. Int64 1 << 40 needs more than 32
  // bits, and 0.4375 of a day is exactly 10:30 with no rounding in binary.
  Variant values[] = {Variant(true),           Variant(-5),
                      Variant(Int64(1) << 40), Variant(2.25),
                      Variant("Ёж"),           Variant(TDateTime(Day(2024, 3, 5).Val + 0.4375)),
                      VarArrayOf({1, "a"}),    VarArrayFromBytes("xy")};
  for (const Variant& v : values) {
    Variant back = Variant::FromQVariant(v.ToQVariant());
    EXPECT_EQ(back.VarType(), v.VarType()) << ::testing::PrintToString(v);
    // Comparing array Variants with == raises, so arrays are compared in their QVariant form.
    if (v.IsArray())
      EXPECT_EQ(back.ToQVariant(), v.ToQVariant());
    else
      EXPECT_TRUE(back == v) << ::testing::PrintToString(v);
  }
  Variant fromQt = Variant::FromQVariant(when);
  EXPECT_EQ(fromQt.VarType(), varDate);
  EXPECT_EQ(fromQt.ToQVariant().toDateTime(), when);
  // Dates before 1899-12-30 keep the time of day as a positive fraction.
  QDateTime old(QDate(1899, 12, 29), QTime(6, 0));
  EXPECT_DOUBLE_EQ(Variant::FromQVariant(old).AsDouble(), -1.25);
  EXPECT_EQ(Variant(TDateTime(-1.25)).ToQVariant().toDateTime(), old);
}

// Values that are equal across numeric types, and both signs of zero, have to hash alike. The set
// shows the effect: three forms of 1 collapse into one entry, as do the two Nulls, which leaves 1,
// 2 and Null.
TEST(Variant, HashAgreesWithNumericEquality) {
  EXPECT_EQ(qHash(Variant(1)), qHash(Variant(1.0)));
  EXPECT_EQ(qHash(Variant(1)), qHash(Variant(Currency(1))));
  EXPECT_EQ(qHash(Variant(0.0)), qHash(Variant(-0.0)));
  QSet<Variant> set{Variant(1), Variant(1.0), Variant(Int64(1)), Variant(2), Null(), Null()};
  EXPECT_EQ(set.size(), 3);
}

// Arrays key hashed tables too (byte arrays of BLOB fields, arrays of key values): equal arrays hash alike and
// different ones spread, or every lookup among them degrades into a scan.
TEST(Variant, HashOfArraysFollowsTheirElements) {
  // The samples differ in ways a weak hash could miss: empty against a single zero byte, the same
  // letters in another order, and one text that is the start of another.
  const QByteArray Raw[] = {QByteArray(), QByteArray("\x00", 1), QByteArray("\x01", 1), QByteArray("ab"),
                            QByteArray("ba"), QByteArray("abc")};
  QSet<size_t> Bytes, Items;
  for (const QByteArray& R : Raw) {
    // The second array is built from a separate buffer, so equal hashes must come from the
    // contents and not from the address. Both calls use the same seed, without which they could
    // not be compared.
    EXPECT_EQ(qHash(VarArrayFromBytes(R), 7), qHash(VarArrayFromBytes(QByteArray(R.constData(), R.size())), 7));
    Bytes.insert(qHash(VarArrayFromBytes(R), 7));
    // For the empty sample the high bound is -1, which makes a valid array without elements.
    Variant A = VarArrayCreate({0, Integer(R.size()) - 1}, varVariant);
    for (qsizetype i = 0; i < R.size(); ++i) VarArrayPut(A, Variant(Integer(uchar(R[i]))), {Integer(i)});
    Items.insert(qHash(A, 7));
  }
  // The sets drop duplicates, so reaching the number of samples means that no two of them
  // collided.
  EXPECT_EQ(Bytes.size(), std::size(Raw));
  EXPECT_EQ(Items.size(), std::size(Raw));
}
