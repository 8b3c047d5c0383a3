// TBcd arithmetic and conversions, and the FMTBcd custom Variant type.
#include "framework/rtl/FMTBcd.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/VariantsImpl.h"

// One digit of value zero, the same shape Pack gives to an empty digit list.
const TBcd NullBcd = [] {
  TBcd b;
  b.Precision = 1;
  return b;
}();

namespace {

constexpr int kMaxDigits = 64;
constexpr int kMaxPlaces = 63;  // the places field of SignSpecialPlaces has six bits
// Quotients keep at most this many fraction digits; DivDec works out at least one more to round
// on.
constexpr int kDivideScale = 32;

// Working form: digit values most significant first; the last Scale of them are the fraction.
struct TDec {
  // May be set on a zero while a calculation runs. Trim clears it, and the comparisons and Pack
  // ignore it for a zero.
  bool Neg = false;
  std::vector<uint8_t> D;
  int Scale = 0;
  // Negative while fraction digits are still missing: "1e-3" is parsed to the single digit 1 with
  // Scale 3, giving -2 until Trim pads it to 001.
  int IntDigits() const { return int(D.size()) - Scale; }
  bool IsZero() const {
    // An empty digit list counts as zero, which is how Trim leaves an integer zero.
    for (uint8_t d : D)
      if (d) return false;
    return true;
  }
};

[[noreturn]] void Overflow() { throw EBcdOverflowException("BCD overflow"); }
[[noreturn]] void InvalidValue(const String& S) {
  throw EBcdException(QStringLiteral("'%1' is not a valid BCD value").arg(S));
}

// Drops leading integer zeros and makes sure every fraction digit is present.
void Trim(TDec& X) {
  // Stops at the decimal point, so 0.05 keeps both its digits, 0 and 5. After Trim, D holds at
  // least Scale digits and IntDigits is not negative, which the indexing in RoundToScale and
  // DecToStr needs.
  size_t lead = 0;
  while (int(X.D.size() - lead) > X.Scale && lead < X.D.size() && X.D[lead] == 0) ++lead;
  X.D.erase(X.D.begin(), X.D.begin() + std::ptrdiff_t(lead));
  if (int(X.D.size()) < X.Scale) X.D.insert(X.D.begin(), size_t(X.Scale) - X.D.size(), 0);
  if (X.IsZero()) X.Neg = false;
}

// Touches fraction zeros only: 2.50 becomes 2.5, while 100 with Scale 0 stays as it is.
void StripTrailing(TDec& X) {
  while (X.Scale > 0 && !X.D.empty() && X.D.back() == 0) {
    X.D.pop_back();
    --X.Scale;
  }
}

// Adds one unit in the last place to the magnitude.
void Increment(TDec& X) {
  for (size_t i = X.D.size(); i-- > 0;) {
    if (X.D[i] < 9) {
      ++X.D[i];
      return;
    }
    X.D[i] = 0;
  }
  // Reached when all digits were 9, or there were none: 999 becomes 1000. Scale stays, so the
  // number gains an integer digit, and callers with a digit limit must check it again.
  X.D.insert(X.D.begin(), 1);
}

// Rounds to S places, halves away from zero; never adds places.
void RoundToScale(TDec& X, int S) {
  if (S < 0) S = 0;
  if (X.Scale <= S) return;
  Trim(X);
  // Trim has just made D at least Scale digits long and S is below Scale, so keep is a valid index
  // of the first dropped digit. For 2.345 to two places keep is 3, the digit there is 5, and the
  // result is 2.35.
  size_t keep = size_t(X.IntDigits() + S);
  bool up = X.D[keep] >= 5;
  X.D.resize(keep);
  X.Scale = S;
  if (up) Increment(X);
  // Rounding can leave zero, as with -0.4 to no places; this second Trim then drops the sign.
  Trim(X);
}

void PadScale(TDec& X, int S) {
  while (X.Scale < S) {
    X.D.push_back(0);
    ++X.Scale;
  }
}

// Unpacks two digits a byte, high half first. The low six bits of SignSpecialPlaces are the places
// and the top bit is the sign: Precision 3, bytes 0x12 0x30 and one place give 12.3.
TDec FromBcd(const TBcd& B) {
  TDec x;
  int places = B.SignSpecialPlaces & 0x3F;
  // Must come before the loop, since Precision bounds the reads from Fraction.
  if (B.Precision > kMaxDigits) throw EBcdException("Invalid BCD value");
  x.D.reserve(B.Precision);
  for (int i = 0; i < B.Precision; ++i) {
    uint8_t byte = B.Fraction[i / 2];
    uint8_t d = (i % 2 == 0) ? (byte >> 4) : (byte & 0x0F);
    if (d > 9) throw EBcdException("Invalid BCD value");
    x.D.push_back(d);
  }
  x.Scale = places;
  x.Neg = (B.SignSpecialPlaces & 0x80) != 0;
  // Places may exceed Precision: the digit 5 with three places is padded here to 0.005.
  Trim(x);
  return x;
}

// Packs X as it stands (Precision = its digit count).
TBcd Pack(const TDec& X) {
  // The caller must have limited X to 64 digits and 63 places; Pack only masks the scale and does
  // not round. Leading zeros are kept, which NormalizeBcd relies on.
  TBcd b;
  std::vector<uint8_t> d = X.D;
  if (d.empty()) d.push_back(0);
  b.Precision = Byte(d.size());
  b.SignSpecialPlaces = Byte((X.Neg && !X.IsZero() ? 0x80 : 0) | (X.Scale & 0x3F));
  // Digits are OR-ed in, so this needs the Fraction of a new TBcd to start as zeros.
  for (size_t i = 0; i < d.size(); ++i) b.Fraction[i / 2] |= Byte(i % 2 == 0 ? d[i] << 4 : d[i]);
  return b;
}

// Fits X into 64 digits and 63 places (rounding off fraction digits as needed) and packs it.
TBcd ToBcd(TDec X) {
  Trim(X);
  // Only fraction digits may be given up for space, so too many integer digits are an overflow at
  // once.
  if (X.IntDigits() > kMaxDigits) Overflow();
  if (X.Scale > kMaxPlaces) RoundToScale(X, kMaxPlaces);
  if (int(X.D.size()) > kMaxDigits) RoundToScale(X, kMaxDigits - X.IntDigits());
  // Rounding may have carried into a new integer digit. Sixty-four nines followed by .5 become 65
  // integer digits and overflow here, while 99 with 63 nines after the point becomes 100 with 62
  // places and loses one more place below.
  if (X.IntDigits() > kMaxDigits) Overflow();
  if (int(X.D.size()) > kMaxDigits) RoundToScale(X, kMaxDigits - X.IntDigits());
  return Pack(X);
}

// Magnitude comparison.
int CompareMag(TDec A, TDec B) {
  Trim(A);
  Trim(B);
  int s = std::max(A.Scale, B.Scale);
  PadScale(A, s);
  PadScale(B, s);
  if (A.D.size() != B.D.size()) return A.D.size() < B.D.size() ? -1 : 1;
  for (size_t i = 0; i < A.D.size(); ++i)
    if (A.D[i] != B.D[i]) return A.D[i] < B.D[i] ? -1 : 1;
  return 0;
}

int CompareDec(const TDec& A, const TDec& B) {
  bool az = A.IsZero(), bz = B.IsZero();
  // A zero counts as not negative, so a zero with Neg set equals a plain one.
  bool an = A.Neg && !az, bn = B.Neg && !bz;
  if (an != bn) return an ? -1 : 1;
  int m = CompareMag(A, B);
  return an ? -m : m;
}

// Aligns both to the same scale and the same number of digits.
void Align(TDec& A, TDec& B) {
  int s = std::max(A.Scale, B.Scale);
  PadScale(A, s);
  PadScale(B, s);
  // The extra leading digit takes the last carry: 9.5 + 0.75 is added as 0950 + 0075 = 1025, which
  // is 10.25. Without it the carry would be lost.
  size_t n = std::max(A.D.size(), B.D.size()) + 1;
  A.D.insert(A.D.begin(), n - A.D.size(), 0);
  B.D.insert(B.D.begin(), n - B.D.size(), 0);
}

TDec AddDec(TDec A, TDec B) {
  Align(A, B);
  TDec r;
  r.Scale = A.Scale;
  r.D.assign(A.D.size(), 0);
  if (A.Neg == B.Neg) {
    int carry = 0;
    for (size_t i = A.D.size(); i-- > 0;) {
      int s = A.D[i] + B.D[i] + carry;
      r.D[i] = uint8_t(s % 10);
      carry = s / 10;
    }
    r.Neg = A.Neg;
  } else {
    const TDec* big = &A;
    const TDec* small = &B;
    // Subtracting the smaller magnitude from the larger leaves no borrow at the end, and the
    // result takes the sign of the larger: 3 + (-5) gives 2 with Neg set. Equal magnitudes give
    // zero, whose sign Trim clears.
    if (CompareMag(A, B) < 0) std::swap(big, small);
    int borrow = 0;
    for (size_t i = A.D.size(); i-- > 0;) {
      int s = big->D[i] - small->D[i] - borrow;
      borrow = s < 0;
      r.D[i] = uint8_t(s < 0 ? s + 10 : s);
    }
    r.Neg = big->Neg;
  }
  Trim(r);
  return r;
}

TDec MulDec(const TDec& A, const TDec& B) {
  TDec r;
  r.Neg = A.Neg != B.Neg;
  r.Scale = A.Scale + B.Scale;
  // Products are summed by column first and carried afterwards: 12 * 34 fills 0, 3, 10, 8, which
  // the carry pass turns into 0408. The product is exact; limits are applied later by ToBcd.
  std::vector<int> acc(A.D.size() + B.D.size(), 0);
  if (acc.empty()) return r;
  for (size_t i = 0; i < A.D.size(); ++i)
    for (size_t j = 0; j < B.D.size(); ++j) acc[i + j + 1] += A.D[i] * B.D[j];
  for (size_t k = acc.size(); k-- > 1;) {
    acc[k - 1] += acc[k] / 10;
    acc[k] %= 10;
  }
  r.D.assign(acc.begin(), acc.end());
  Trim(r);
  return r;
}

// Integer magnitudes (digit vectors without scale) for long division.
int CompareInt(const std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {
  // Leading zeros are skipped because DivDec never trims its remainder, and a divisor such as 0.05
  // keeps a zero in front.
  size_t ia = 0, ib = 0;
  while (ia < A.size() && A[ia] == 0) ++ia;
  while (ib < B.size() && B[ib] == 0) ++ib;
  size_t la = A.size() - ia, lb = B.size() - ib;
  if (la != lb) return la < lb ? -1 : 1;
  for (; ia < A.size(); ++ia, ++ib)
    if (A[ia] != B[ib]) return A[ia] < B[ib] ? -1 : 1;
  return 0;
}

void SubInt(std::vector<uint8_t>& A, const std::vector<uint8_t>& B) {  // A -= B, A >= B
  int borrow = 0;
  size_t j = B.size();
  for (size_t i = A.size(); i-- > 0;) {
    // Digits are aligned from the right. B may be longer than A, but as A >= B its extra front
    // digits are zeros and can be ignored.
    int s = A[i] - (j > 0 ? B[--j] : 0) - borrow;
    borrow = s < 0;
    A[i] = uint8_t(s < 0 ? s + 10 : s);
  }
}

TDec DivDec(const TDec& A, const TDec& B) {
  if (B.IsZero()) {
    if (A.IsZero()) throw EInvalidOp("Invalid floating point operation");
    throw EZeroDivide("Floating point division by zero");
  }
  // Quotient of the integer forms scaled by 10^k, one digit past the wanted scale for rounding.
  int k = std::max(0, kDivideScale + 1 + B.Scale - A.Scale);
  std::vector<uint8_t> num = A.D;
  num.insert(num.end(), size_t(k), 0);
  std::vector<uint8_t> rem;
  TDec q;
  q.Neg = A.Neg != B.Neg;
  q.Scale = k + A.Scale - B.Scale;
  for (uint8_t d : num) {
    rem.push_back(d);
    uint8_t digit = 0;
    // The remainder was below the divisor before the new digit came in, so this runs at most nine
    // times and digit stays a single decimal digit.
    while (CompareInt(rem, B.D) >= 0) {
      SubInt(rem, B.D);
      ++digit;
    }
    q.D.push_back(digit);
  }
  Trim(q);
  RoundToScale(q, kDivideScale);
  // Removes the zeros that scaling by 10^k brought in, so 10 / 4 comes out as 2.5.
  StripTrailing(q);
  return q;
}

// [-]digits[<sep>digits][e[+-]digits] with blanks around.
bool ParseDec(const String& S, QChar Sep, TDec& Out) {
  String s = S.trimmed();
  qsizetype i = 0, n = s.size();
  TDec x;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) x.Neg = s[i++] == u'-';
  bool digits = false, point = false;
  for (; i < n; ++i) {
    QChar c = s[i];
    if (c >= u'0' && c <= u'9') {
      x.D.push_back(uint8_t(c.unicode() - u'0'));
      if (point) ++x.Scale;
      digits = true;
    } else if (c == Sep && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!digits) return false;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (s[i] == u'-' || s[i] == u'+')) eneg = s[i++] == u'-';
    int e = 0;
    bool edigits = false;
    for (; i < n && s[i] >= u'0' && s[i] <= u'9'; ++i) {
      // The cap keeps a long run of exponent digits from overflowing int; it is far above the 400
      // tested below.
      e = std::min(e * 10 + (s[i].unicode() - u'0'), 10000);
      edigits = true;
    }
    if (!edigits) return false;
    // Avoids building huge digit lists: "1e-500" becomes 0, "1e500" overflows, and a zero stays
    // zero with either exponent.
    if (e > 400) {
      if (!eneg && !x.IsZero()) Overflow();
      x.D = {0};
      x.Scale = 0;
      e = 0;
    }
    // The exponent only moves the point: 1.25e1 goes from Scale 2 to 1, giving 12.5. A negative
    // Scale, as in 5e3, is turned into appended zeros.
    x.Scale += eneg ? e : -e;
    if (x.Scale < 0) {
      x.D.insert(x.D.end(), size_t(-x.Scale), 0);
      x.Scale = 0;
    }
  }
  if (i != n) return false;
  Trim(x);
  Out = std::move(x);
  return true;
}

String DecToStr(TDec X, QChar Sep) {
  Trim(X);
  StripTrailing(X);
  String out;
  if (X.Neg && !X.IsZero()) out += u'-';
  int intDigits = X.IntDigits();
  // Writes the zero before the point for values such as 0.5, and makes a plain zero "0" rather
  // than empty text.
  if (intDigits <= 0) out += u'0';
  for (int i = 0; i < intDigits; ++i) out += QChar(u'0' + X.D[size_t(i)]);
  if (X.Scale > 0) {
    out += Sep;
    for (size_t i = size_t(intDigits); i < X.D.size(); ++i) out += QChar(u'0' + X.D[i]);
  }
  return out;
}

TDec FromUInt(UInt64 V, bool Neg) {
  TDec x;
  x.Neg = Neg;
  do {
    x.D.insert(x.D.begin(), uint8_t(V % 10));
    V /= 10;
  } while (V);
  Trim(x);
  return x;
}

// The magnitude's integer part, when it fits 64 bits.
bool MagToUInt(const TDec& X, UInt64& Out) {
  // The wider type holds one step past the 64-bit limit, so the check can follow the
  // multiplication. Fraction digits are ignored; on false, Out is unchanged.
  unsigned __int128 v = 0;
  for (int i = 0; i < X.IntDigits(); ++i) {
    v = v * 10 + X.D[size_t(i)];
    if (v > std::numeric_limits<UInt64>::max()) return false;
  }
  Out = UInt64(v);
  return true;
}

}  // namespace

// ---- text -------------------------------------------------------------------------------------------------

bool TryStrToBcd(const String& AValue, TBcd& Bcd, const TFormatSettings& AFormatSettings) {
  TDec x;
  if (!ParseDec(AValue, AFormatSettings.DecimalSeparator, x)) return false;
  Bcd = ToBcd(std::move(x));
  return true;
}
bool TryStrToBcd(const String& AValue, TBcd& Bcd) { return TryStrToBcd(AValue, Bcd, FormatSettings); }

TBcd StrToBcd(const String& AValue, const TFormatSettings& AFormatSettings) {
  TBcd b;
  if (!TryStrToBcd(AValue, b, AFormatSettings)) InvalidValue(AValue);
  return b;
}
TBcd StrToBcd(const String& AValue) { return StrToBcd(AValue, FormatSettings); }

String BcdToStr(const TBcd& Bcd, const TFormatSettings& AFormatSettings) {
  return DecToStr(FromBcd(Bcd), AFormatSettings.DecimalSeparator);
}
String BcdToStr(const TBcd& Bcd) { return BcdToStr(Bcd, FormatSettings); }

// ---- numbers ------------------------------------------------------------------------------------------------

double BcdToDouble(const TBcd& Bcd) {
  // The text always uses a point, as from_chars expects, whatever separator the format settings
  // name.
  QByteArray text = DecToStr(FromBcd(Bcd), u'.').toLatin1();
  double d = 0;
  std::from_chars(text.constData(), text.constData() + text.size(), d);
  return d;
}

TBcd DoubleToBcd(double AValue) {
  if (!std::isfinite(AValue)) InvalidValue(std::isnan(AValue) ? QStringLiteral("NAN") : QStringLiteral("INF"));
  char buf[64];
  // Fifteen significant digits hide binary noise: 0.1 + 0.2 becomes 0.3. Large or small values
  // come out with an exponent, which ParseDec reads.
  auto res = std::to_chars(buf, buf + sizeof buf, AValue, std::chars_format::general, 15);
  TDec x;
  ParseDec(QString::fromLatin1(buf, int(res.ptr - buf)), u'.', x);
  return ToBcd(std::move(x));
}
void DoubleToBcd(double AValue, TBcd& Bcd) { Bcd = DoubleToBcd(AValue); }

TBcd Int64ToBcd(Int64 AValue) {
  // Negating as unsigned also works for the lowest Int64, whose magnitude 2^63 has no positive
  // Int64.
  UInt64 mag = AValue < 0 ? UInt64(0) - UInt64(AValue) : UInt64(AValue);
  return ToBcd(FromUInt(mag, AValue < 0));
}
TBcd IntegerToBcd(Integer AValue) { return Int64ToBcd(AValue); }

Int64 BcdToInt64(const TBcd& Bcd, bool Truncate) {
  TDec x = FromBcd(Bcd);
  // Truncation goes toward zero, so -2.7 gives -2; otherwise halves round away from zero and it
  // gives -3.
  if (Truncate) {
    x.D.resize(size_t(std::max(0, x.IntDigits())));
    x.Scale = 0;
  } else {
    RoundToScale(x, 0);
  }
  UInt64 mag;
  if (!MagToUInt(x, mag)) Overflow();
  if (x.Neg) {
    // The negative range reaches one further than the positive one, hence the + 1.
    if (mag > UInt64(std::numeric_limits<Int64>::max()) + 1) Overflow();
    return Int64(UInt64(0) - mag);
  }
  if (mag > UInt64(std::numeric_limits<Int64>::max())) Overflow();
  return Int64(mag);
}

Integer BcdToInteger(const TBcd& Bcd, bool Truncate) {
  Int64 v = BcdToInt64(Bcd, Truncate);
  if (v < std::numeric_limits<Integer>::min() || v > std::numeric_limits<Integer>::max()) Overflow();
  return Integer(v);
}

bool BCDToCurr(const TBcd& Bcd, Currency& Curr) {
  TDec x = FromBcd(Bcd);
  // Rounding, then padding, leaves exactly four places, so the digits read as an integer are the
  // raw value: 1.23456 becomes 1.2346 and then 12346. Curr is not changed when false is returned.
  RoundToScale(x, 4);
  PadScale(x, 4);
  x.Scale = 0;  // the raw value: the digits scaled by 10^4
  UInt64 mag;
  if (!MagToUInt(x, mag)) return false;
  if (x.Neg ? mag > UInt64(std::numeric_limits<Int64>::max()) + 1 : mag > UInt64(std::numeric_limits<Int64>::max()))
    return false;
  Curr = Currency::FromRaw(x.Neg ? Int64(UInt64(0) - mag) : Int64(mag));
  return true;
}

Currency BcdToCurrency(const TBcd& Bcd) {
  Currency c;
  if (!BCDToCurr(Bcd, c)) Overflow();
  return c;
}

bool CurrToBCD(Currency Curr, TBcd& Bcd, Integer Precision, Integer Decimals) {
  if (Precision < 1 || Precision > kMaxDigits || Decimals < 0 || Decimals > Precision) return false;
  Int64 raw = Curr.Val;
  TDec x = FromUInt(raw < 0 ? UInt64(0) - UInt64(raw) : UInt64(raw), raw < 0);
  x.Scale = 4;
  Trim(x);
  RoundToScale(x, Decimals);
  StripTrailing(x);
  // Checked after rounding, which can add a digit: with Precision 5 and Decimals 2, 999.995 rounds
  // to 1000 and is refused, as only three integer digits are allowed.
  if (x.IntDigits() > Precision - Decimals) return false;
  Bcd = ToBcd(std::move(x));
  return true;
}

TBcd CurrencyToBcd(Currency Curr) {
  TBcd b;
  CurrToBCD(Curr, b);
  return b;
}

// ---- arithmetic ---------------------------------------------------------------------------------------------

Integer BcdCompare(const TBcd& Bcd1, const TBcd& Bcd2) { return CompareDec(FromBcd(Bcd1), FromBcd(Bcd2)); }

void BcdAdd(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut) {
  // The operands are unpacked into copies before BcdOut is written, so BcdOut may be one of the
  // inputs. The same holds for the other operations here.
  BcdOut = ToBcd(AddDec(FromBcd(BcdIn1), FromBcd(BcdIn2)));
}

void BcdSubtract(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut) {
  TDec b = FromBcd(BcdIn2);
  b.Neg = !b.Neg;
  BcdOut = ToBcd(AddDec(FromBcd(BcdIn1), b));
}

void BcdMultiply(const TBcd& BcdIn1, const TBcd& BcdIn2, TBcd& BcdOut) {
  BcdOut = ToBcd(MulDec(FromBcd(BcdIn1), FromBcd(BcdIn2)));
}

void BcdDivide(const TBcd& Dividend, const TBcd& Divisor, TBcd& BcdOut) {
  BcdOut = ToBcd(DivDec(FromBcd(Dividend), FromBcd(Divisor)));
}

// Gives OutBcd exactly Prec digits and Scale places: 12.345 with 6 and 2 is stored as 001235.
// Returns false for bad limits or a value that does not fit, leaving OutBcd alone.
bool NormalizeBcd(const TBcd& InBcd, TBcd& OutBcd, Integer Prec, Integer Scale) {
  if (Prec < 1 || Prec > kMaxDigits || Scale < 0 || Scale > Prec || Scale > kMaxPlaces) return false;
  TDec x = FromBcd(InBcd);
  RoundToScale(x, Scale);
  PadScale(x, Scale);
  Trim(x);
  if (x.IntDigits() > Prec - Scale) return false;
  // The check above keeps the digit count within Prec, so the subtraction cannot wrap. Pack is
  // used next because ToBcd would trim these zeros off again.
  x.D.insert(x.D.begin(), size_t(Prec) - x.D.size(), 0);
  OutBcd = Pack(x);
  return true;
}

Word BcdPrecision(const TBcd& Bcd) {
  // Counts digits after trimming, so a stored 001235 has precision 4 and an integer zero has 0.
  // Trailing fraction zeros do count.
  TDec x = FromBcd(Bcd);
  return Word(x.D.size());
}
Word BcdScale(const TBcd& Bcd) { return Bcd.SignSpecialPlaces & 0x3F; }
bool IsBcdNegative(const TBcd& Bcd) {
  TDec x = FromBcd(Bcd);
  return x.Neg && !x.IsZero();
}
bool IsBcdZero(const TBcd& Bcd) { return FromBcd(Bcd).IsZero(); }

// Compares values, not stored bytes, so 1.5 equals 1.50.
bool operator==(const TBcd& A, const TBcd& B) { return BcdCompare(A, B) == 0; }
bool operator<(const TBcd& A, const TBcd& B) { return BcdCompare(A, B) < 0; }
TBcd operator+(const TBcd& A, const TBcd& B) {
  TBcd r;
  BcdAdd(A, B, r);
  return r;
}
TBcd operator-(const TBcd& A, const TBcd& B) {
  TBcd r;
  BcdSubtract(A, B, r);
  return r;
}
TBcd operator*(const TBcd& A, const TBcd& B) {
  TBcd r;
  BcdMultiply(A, B, r);
  return r;
}
TBcd operator/(const TBcd& A, const TBcd& B) {
  TBcd r;
  BcdDivide(A, B, r);
  return r;
}
TBcd operator-(const TBcd& A) {
  TDec x = FromBcd(A);
  x.Neg = !x.Neg;
  return ToBcd(std::move(x));
}

// ---- the Variant type ---------------------------------------------------------------------------------------

namespace {

using namespace variants_detail;

class TFMTBcdVarData : public TCustomVarData {
 public:
  explicit TFMTBcdVarData(const TBcd& B) : Bcd(B) {}
  TBcd Bcd;
};

// The cast is unchecked: V must already be of this type. The reference points into the variant's
// payload and must not outlive it.
const TBcd& BcdOf(const Variant& V) { return static_cast<const TFMTBcdVarData*>(V.CustomData())->Bcd; }

class TFMTBcdVariantType : public TCustomVariantType {
 public:
  TFMTBcdVariantType() : TCustomVariantType(CFirstUserType, "FMTBcdVariantType") {}

  Variant Cast(const Variant& Source) const override {
    // Turns the BCD overflow into the variant overflow error, naming both types.
    try {
      return CastValue(Source);
    } catch (const EBcdOverflowException&) {
      VarOverflowError(Source.VarType(), VarType());
    }
  }

  Variant CastValue(const Variant& Source) const {
    TVarType t = Source.VarType();
    if (t == VarType()) return Source;
    if (IsStrType(t)) {
      TBcd b;
      if (!TryStrToBcd(Source.RawString(), b)) VarCastError(t, VarType());
      return VarFMTBcdCreate(b);
    }
    if (t == varEmpty || t == varBoolean || IsIntType(t))
      return VarFMTBcdCreate(Int64ToBcd(ToInt64(Source, VarType())));
    // Handled apart from the other integers because values above the Int64 maximum would not pass
    // through ToInt64.
    if (t == varUInt64) return VarFMTBcdCreate(ToBcd(FromUInt(Source.RawUInt64(), false)));
    if (t == varCurrency) return VarFMTBcdCreate(CurrencyToBcd(Currency::FromRaw(Source.RawInt64())));
    if (t == varSingle || t == varDouble || t == varDate) {
      double d = ToDouble(Source, VarType());
      // Tested here so that NAN and INF give a variant cast error instead of the EBcdException
      // that DoubleToBcd raises, which Cast does not catch.
      if (!std::isfinite(d)) VarCastError(t, VarType());
      return VarFMTBcdCreate(DoubleToBcd(d));
    }
    if (const TCustomVariantType* h = FindCustomVariantType(t)) {
      // Other custom types go through double, so they arrive with at most 15 significant digits.
      if (!Source.IsArray()) return Cast(h->CastTo(Source, varDouble));
    }
    VarCastError(t, VarType());
  }

  Variant CastTo(const Variant& Source, TVarType AVarType) const override {
    const TBcd& b = BcdOf(Source);
    if (IsStrType(AVarType)) return Variant::FromString(BcdToStr(b), AVarType);
    switch (AVarType) {
      case varCurrency: {
        Currency c;
        if (!BCDToCurr(b, c)) VarOverflowError(VarType(), AVarType);
        return Variant(c);
      }
      case varBoolean:
        return Variant(!IsBcdZero(b));
      case varSingle:
      case varDouble:
      case varDate:
        return VarAsType(Variant(BcdToDouble(b)), AVarType);
      default:
        break;
    }
    if (IsIntType(AVarType) || AVarType == varUInt64) {
      // Two overflows are possible: the value may not fit Int64, or VarAsType may fail to narrow
      // it. Both end in the same error, which names this type as the source.
      try {
        return VarAsType(Variant(static_cast<long>(BcdToInt64(b))), AVarType);
      } catch (const EBcdOverflowException&) {
      } catch (const EVariantOverflowError&) {
      }
      VarOverflowError(VarType(), AVarType);
    }
    VarCastError(VarType(), AVarType);
  }

  Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override {
    switch (Op) {
      case opAdd:
        // VarToBcd converts either operand, so a BCD mixed with an integer or a numeric string is
        // still calculated in decimal.
        return VarFMTBcdCreate(VarToBcd(Left) + VarToBcd(Right));
      case opSubtract:
        return VarFMTBcdCreate(VarToBcd(Left) - VarToBcd(Right));
      case opMultiply:
        return VarFMTBcdCreate(VarToBcd(Left) * VarToBcd(Right));
      case opDivide:
        return VarFMTBcdCreate(VarToBcd(Left) / VarToBcd(Right));
      default:
        // div, mod, shifts and logic work on the integer values.
        return VarBinaryOp(AsStandard(Left), AsStandard(Right), Op);
    }
  }

  Variant UnaryOp(const Variant& V, TVarOp Op) const override {
    if (Op == opNegate) return VarFMTBcdCreate(-BcdOf(V));
    if (Op == opNot) return VarNot(AsStandard(V));
    VarInvalidOp();
  }

  TVariantRelationship Compare(const Variant& Left, const Variant& Right) const override {
    Integer c = BcdCompare(VarToBcd(Left), VarToBcd(Right));
    return c < 0 ? vrLessThan : c > 0 ? vrGreaterThan : vrEqual;
  }

  bool IsNumeric() const override { return true; }
  bool IsFloat() const override { return true; }

  size_t Hash(const Variant& V, size_t Seed) const override {
    double d = BcdToDouble(BcdOf(V));
    // Folds a negative zero into plain zero. Hashing the numeric value gives 1.5 and 1.50 the same
    // hash, as their equality requires.
    if (d == 0) d = 0;
    return ::qHash(d, Seed);
  }

 private:
  // Operands of this type become Int64, so VarBinaryOp and VarNot are handed none of this type;
  // other operands pass unchanged.
  Variant AsStandard(const Variant& V) const { return V.VarType() == VarType() ? CastTo(V, varInt64) : V; }
};

}  // namespace

TVarType VarFMTBcd() {
  // Created on the first call and shared from then on, so the type number stays the same for the
  // whole run.
  static const TFMTBcdVariantType type;
  return type.VarType();
}

bool VarIsFMTBcd(const Variant& AValue) { return AValue.VarType() == VarFMTBcd(); }

Variant VarFMTBcdCreate(const TBcd& ABcd) {
  FromBcd(ABcd);  // reject malformed digits before they are stored
  return Variant::CreateCustom(VarFMTBcd(), std::make_shared<TFMTBcdVarData>(ABcd));
}

namespace {
Variant CreateNormalized(const TBcd& B, Word Precision, Word Scale) {
  // Precision 0 means "store as is", and Scale is then ignored.
  if (Precision == 0) return VarFMTBcdCreate(B);
  if (Precision > kMaxDigits || Scale > Precision || Scale > kMaxPlaces)
    throw EBcdException(QStringLiteral("Invalid precision %1 or scale %2 for a BCD value").arg(Precision).arg(Scale));
  TBcd out;
  // Bad limits were refused above with their own message, so false can only mean that the value
  // does not fit.
  if (!NormalizeBcd(B, out, Precision, Scale)) Overflow();
  return VarFMTBcdCreate(out);
}
}  // namespace

Variant VarFMTBcdCreate(const String& AValue, Word Precision, Word Scale) {
  return CreateNormalized(StrToBcd(AValue), Precision, Scale);
}

Variant VarFMTBcdCreate(double AValue, Word Precision, Word Scale) {
  return CreateNormalized(DoubleToBcd(AValue), Precision, Scale);
}

TBcd VarToBcd(const Variant& AValue) {
  if (VarIsFMTBcd(AValue)) return BcdOf(AValue);
  // Returns a copy, which is needed because the converted variant is a temporary that ends with
  // this statement.
  return BcdOf(VarAsType(AValue, VarFMTBcd()));
}
