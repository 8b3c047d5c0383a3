// Numeric helpers of the runtime (Round, Trunc and friends, and the Math unit).
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>
#include <vector>

#include "framework/rtl/System.h"

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double NegInfinity = -std::numeric_limits<double>::infinity();
constexpr double MinDouble = 4.9406564584124654e-324;
constexpr double MaxDouble = 1.7976931348623157e+308;
constexpr Integer MaxInt = 2147483647;
// Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that literal
// would give a wider type.
constexpr Integer MinInt = -2147483647 - 1;
// Tolerances SameValue and IsZero use when no epsilon is given.
constexpr Extended FuzzFactor = 1000;
constexpr Extended ExtendedResolution = 1E-19L * FuzzFactor;
constexpr double DoubleResolution = 1E-15 * 1000;
// Comes to about 1E-4, which SameValue multiplies by the smaller magnitude: 100 and 100.005 count
// as equal because 0.005 is below 100 * 1E-4 = 0.01.
constexpr Single SingleResolution = 1E-7f * 1000;

using TValueRelationship = Integer;  // -1, 0, 1
using TValueSign = Integer;
constexpr TValueRelationship LessThanValue = -1;
constexpr TValueRelationship EqualsValue = 0;
constexpr TValueRelationship GreaterThanValue = 1;
using TRoundToRange = Integer;  // -37 .. 37

// Halves round to even (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). EInvalidOp for NaN, infinities and values
// beyond Int64.
Int64 Round(Extended X);
// Works on the scaled integer, 10000 to the unit, with no floating-point step: 2.5 is held as
// 25000, giving quotient 2 and remainder 5000, and an even quotient stays 2.
Int64 Round(Currency X);
Int64 Trunc(Extended X);
// Keeps the sign of X, so -2.75 gives -0.75; an infinity gives NaN.
Extended Frac(Extended X);
Extended Int(Extended X);
Integer Ceil(Extended X);
Integer Floor(Extended X);
Int64 Ceil64(Extended X);
Int64 Floor64(Extended X);
// An exponent of 0 returns 1 before pow is reached, whatever the base.
Extended Power(Extended Base, Extended Exponent);
Extended IntPower(Extended Base, Integer Exponent);
Extended Log10(Extended X);
Extended Log2(Extended X);
Extended LogN(Extended Base, Extended X);

// With a NaN on either side the comparison is false and b comes back, so argument order matters
// there.
template <class A, class B>
requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
constexpr std::common_type_t<A, B> Min(A a, B b) { return a < b ? a : b; }
template <class A, class B>
requires std::is_arithmetic_v<A> && std::is_arithmetic_v<B>
constexpr std::common_type_t<A, B> Max(A a, B b) { return a > b ? a : b; }
inline Currency Min(Currency a, Currency b) { return a < b ? a : b; }
inline Currency Max(Currency a, Currency b) { return a > b ? a : b; }

template <class T, class L, class H>
constexpr bool InRange(T AValue, L AMin, H AMax) {
  return AValue >= AMin && AValue <= AMax;
}
template <class T>
constexpr T EnsureRange(T AValue, T AMin, T AMax) {
  // The platform checks the lower bound first, so a reversed range yields AMin.
  if (AValue < AMin) return AMin;
  if (AValue > AMax) return AMax;
  return AValue;
}

inline bool IsNan(double X) { return std::isnan(X); }
inline bool IsNan(Extended X) { return std::isnan(X); }
inline bool IsInfinite(double X) { return std::isinf(X); }
inline bool IsInfinite(Extended X) { return std::isinf(X); }
bool IsZero(Extended A, Extended Epsilon = 0);
bool IsZero(double A, double Epsilon = 0);
// An Epsilon of 0 selects the smaller magnitude times the type's resolution, but at least the
// resolution itself, so values near zero keep a usable tolerance.
bool SameValue(Extended A, Extended B, Extended Epsilon = 0);
bool SameValue(double A, double B, double Epsilon = 0);
bool SameValue(Single A, Single B, Single Epsilon = 0);

// Rounds to 10^ADigit (ADigit -2 gives hundredths), halves to even.
Extended RoundTo(Extended AValue, TRoundToRange ADigit);
// Rounds to 10^ADigit, halves away from zero.
Extended SimpleRoundTo(Extended AValue, TRoundToRange ADigit = -2);
void DivMod(Cardinal Dividend, Word Divisor, Word& Result, Word& Remainder);
// The quotient truncates toward zero and the remainder takes the dividend's sign: -7 by 2 gives -3
// and -1. MinInt by -1 raises EIntOverflow because the quotient does not fit.
void DivMod(Integer Dividend, Integer Divisor, Integer& Result, Integer& Remainder);

template <class T>
requires std::is_arithmetic_v<T>
constexpr TValueSign Sign(T AValue) { return AValue < 0 ? -1 : (AValue > 0 ? 1 : 0); }
inline TValueSign Sign(Currency AValue) { return AValue.Val < 0 ? -1 : (AValue.Val > 0 ? 1 : 0); }

TValueRelationship CompareValue(Extended A, Extended B, Extended Epsilon = 0);
TValueRelationship CompareValue(double A, double B, double Epsilon = 0);
TValueRelationship CompareValue(Integer A, Integer B);
TValueRelationship CompareValue(Int64 A, Int64 B);
TValueRelationship CompareValue(UInt64 A, UInt64 B);

Integer MinIntValue(const std::vector<Integer>& Data);
Integer MaxIntValue(const std::vector<Integer>& Data);
double MinValue(const std::vector<double>& Data);
double MaxValue(const std::vector<double>& Data);
Extended Sum(const std::vector<double>& Data);
// Adds in 64 bits and checks the range once at the end, so a partial sum may pass MaxInt as long
// as the total fits.
Integer SumInt(const std::vector<Integer>& Data);
Extended Mean(const std::vector<double>& Data);
