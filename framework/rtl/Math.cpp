#include "framework/rtl/Math.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

[[noreturn]] void InvalidOp() { throw EInvalidOp("Invalid floating point operation"); }

// Int64 conversion of an already integral value; out of range is an invalid operation as on the FPU.
Int64 ToInt64(long double r) {
  if (!std::isfinite(r) || r >= 9223372036854775808.0L || r < -9223372036854775808.0L) InvalidOp();
  return static_cast<Int64>(r);
}

Integer ToInteger(long double r) {
  if (!std::isfinite(r) || r > 2147483647.0L || r < -2147483648.0L) InvalidOp();
  return static_cast<Integer>(r);
}

// Rounds a value at the decimal place 10^ADigit, working on its 15 significant decimal digits so that
// a value typed as 1.005 is treated as exactly that and not as its binary neighbour 1.00499999...
Extended RoundDecimal(Extended v, int digit, bool halfEven) {
  if (!std::isfinite(v) || v == 0) return v;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14Le", v);  // [-]d.dddddddddddddde[+-]x
  const char* p = buf;
  bool neg = *p == '-';
  if (neg) ++p;
  char digits[16];
  int n = 0;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits[n++] = *p;
  digits[n] = 0;
  int exp10 = std::atoi(p + 1) + 1;  // value = 0.digits x 10^exp10
  int keep = exp10 - digit;          // digits whose place value is >= 10^digit
  if (keep >= n) return v;
  if (keep < 0) return neg ? -0.0L : 0.0L;
  // Compare the dropped tail with one half.
  int cmp = 0;
  if (digits[keep] > '5') {
    cmp = 1;
  } else if (digits[keep] < '5') {
    cmp = -1;
  } else {
    for (int i = keep + 1; i < n; ++i)
      if (digits[i] != '0') {
        cmp = 1;
        break;
      }
  }
  bool lastOdd = keep > 0 && ((digits[keep - 1] - '0') & 1);
  bool up = cmp > 0 || (cmp == 0 && (!halfEven || lastOdd));
  // The kept digits as an integer, scaled back.
  long double m = 0;
  for (int i = 0; i < keep; ++i) m = m * 10 + (digits[i] - '0');
  if (up) m += 1;
  char out[64];
  std::snprintf(out, sizeof out, "%s%.0Lfe%d", neg ? "-" : "", m, digit);
  return std::strtold(out, nullptr);
}

}  // namespace

Int64 Round(Extended X) {
  if (!std::isfinite(X)) InvalidOp();
  // llrint and rint follow the current rounding mode, which the runtime keeps at to-nearest-even. They differ from
  // nearbyint only in raising the inexact flag, which nothing reads; llrint is one instruction where nearbyint
  // saves and restores the floating-point environment around it (a report lays out every cell through here).
  // Below 2^62 its result cannot leave the Int64 range.
  if (std::fabs(X) < 4611686018427387904.0L) return std::llrint(X);
  return ToInt64(std::rint(X));
}

Int64 Round(Currency X) {
  Int64 q = X.Val / 10000, r = X.Val % 10000;
  if (r > 5000 || (r == 5000 && (q & 1))) ++q;
  if (r < -5000 || (r == -5000 && (q & 1))) --q;
  return q;
}

Int64 Trunc(Extended X) { return ToInt64(std::trunc(X)); }
Extended Frac(Extended X) { return std::isinf(X) ? 0.0L * X : X - std::trunc(X); }
Extended Int(Extended X) { return std::trunc(X); }
Integer Ceil(Extended X) { return ToInteger(std::ceil(X)); }
Integer Floor(Extended X) { return ToInteger(std::floor(X)); }
Int64 Ceil64(Extended X) { return ToInt64(std::ceil(X)); }
Int64 Floor64(Extended X) { return ToInt64(std::floor(X)); }

Extended Power(Extended Base, Extended Exponent) {
  if (Exponent == 0) return 1;
  if (Base == 0 && Exponent > 0) return 0;
  return std::pow(Base, Exponent);
}

Extended IntPower(Extended Base, Integer Exponent) { return std::pow(Base, Exponent); }
Extended Log10(Extended X) { return std::log10(X); }
Extended Log2(Extended X) { return std::log2(X); }
Extended LogN(Extended Base, Extended X) { return std::log(X) / std::log(Base); }

bool IsZero(Extended A, Extended Epsilon) {
  if (Epsilon == 0) Epsilon = ExtendedResolution;
  return std::fabs(A) <= Epsilon;
}

bool IsZero(double A, double Epsilon) {
  if (Epsilon == 0) Epsilon = DoubleResolution;
  return std::fabs(A) <= Epsilon;
}

bool SameValue(Extended A, Extended B, Extended Epsilon) {
  if (Epsilon == 0) Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * ExtendedResolution, ExtendedResolution);
  return A > B ? (A - B) <= Epsilon : (B - A) <= Epsilon;
}

bool SameValue(double A, double B, double Epsilon) {
  if (Epsilon == 0) Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * DoubleResolution, DoubleResolution);
  return A > B ? (A - B) <= Epsilon : (B - A) <= Epsilon;
}

bool SameValue(Single A, Single B, Single Epsilon) {
  if (Epsilon == 0) Epsilon = std::max(std::min(std::fabs(A), std::fabs(B)) * SingleResolution, SingleResolution);
  return A > B ? (A - B) <= Epsilon : (B - A) <= Epsilon;
}

Extended RoundTo(Extended AValue, TRoundToRange ADigit) { return RoundDecimal(AValue, ADigit, true); }
Extended SimpleRoundTo(Extended AValue, TRoundToRange ADigit) { return RoundDecimal(AValue, ADigit, false); }

void DivMod(Cardinal Dividend, Word Divisor, Word& Result, Word& Remainder) {
  if (Divisor == 0) throw EDivByZero("Division by zero");
  Cardinal q = Dividend / Divisor;
  if (q > 0xFFFF) throw EIntOverflow("Integer overflow");
  Result = Word(q);
  Remainder = Word(Dividend % Divisor);
}

void DivMod(Integer Dividend, Integer Divisor, Integer& Result, Integer& Remainder) {
  if (Divisor == 0) throw EDivByZero("Division by zero");
  if (Divisor == -1 && Dividend == MinInt) throw EIntOverflow("Integer overflow");
  Result = Dividend / Divisor;
  Remainder = Dividend % Divisor;
}

TValueRelationship CompareValue(Extended A, Extended B, Extended Epsilon) {
  if (SameValue(A, B, Epsilon)) return EqualsValue;
  return A < B ? LessThanValue : GreaterThanValue;
}

TValueRelationship CompareValue(double A, double B, double Epsilon) {
  if (SameValue(A, B, Epsilon)) return EqualsValue;
  return A < B ? LessThanValue : GreaterThanValue;
}

TValueRelationship CompareValue(Integer A, Integer B) { return A < B ? -1 : (A > B ? 1 : 0); }
TValueRelationship CompareValue(Int64 A, Int64 B) { return A < B ? -1 : (A > B ? 1 : 0); }
TValueRelationship CompareValue(UInt64 A, UInt64 B) { return A < B ? -1 : (A > B ? 1 : 0); }

namespace {
template <class T>
void NeedData(const std::vector<T>& Data) {
  if (Data.empty()) throw EArgumentOutOfRangeException("Argument out of range");
}
}  // namespace

Integer MinIntValue(const std::vector<Integer>& Data) {
  NeedData(Data);
  return *std::min_element(Data.begin(), Data.end());
}
Integer MaxIntValue(const std::vector<Integer>& Data) {
  NeedData(Data);
  return *std::max_element(Data.begin(), Data.end());
}
double MinValue(const std::vector<double>& Data) {
  NeedData(Data);
  return *std::min_element(Data.begin(), Data.end());
}
double MaxValue(const std::vector<double>& Data) {
  NeedData(Data);
  return *std::max_element(Data.begin(), Data.end());
}
Extended Sum(const std::vector<double>& Data) {
  Extended s = 0;
  for (double d : Data) s += d;
  return s;
}
Integer SumInt(const std::vector<Integer>& Data) {
  Int64 s = 0;
  for (Integer d : Data) s += d;
  if (s > MaxInt || s < MinInt) throw EIntOverflow("Integer overflow");
  return Integer(s);
}
Extended Mean(const std::vector<double>& Data) {
  NeedData(Data);
  return Sum(Data) / Extended(Data.size());
}
