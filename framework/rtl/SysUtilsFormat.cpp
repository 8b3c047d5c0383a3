// Format, number-to-text and text-to-number conversion.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include <QVarLengthArray>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/SysUtilsDigits.h"
#include "framework/rtl/Verification.h"

namespace rtl_detail {

// Prints 20 significant digits in scientific form and collects just the digit characters, so
// whatever decimal point printf uses is skipped. For 250 the text is 2.5000000000000000000e+02,
// which gives the digits 25 and exp 3, meaning 0.25 x 10^3.
std::string DecimalDigitsPlain(Extended value, int& exp) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.19Le", value);  // d.ddddddddddddddddddde+x
  std::string d;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.push_back(*p);
  // The loop stops on the 'e', so p + 1 is the signed exponent. One is added because the result is
  // read as 0.d x 10^exp, while printf puts one digit before the point.
  exp = std::atoi(p + 1) + 1;
  while (!d.empty() && d.back() == '0') d.pop_back();
  return d;
}

std::string DecimalDigits(Extended value, int& exp) {
  // Whole numbers and sixteenths (counts, halves, quarters) have a short exact decimal form: value * 16 is an
  // integer m and value = m * 625 / 10^4, whose digits need no printf. Below 2^44 m * 625 fits in 64 bits,
  // at most 20 digits, which "%.19Le" prints exactly too.
  const Extended m = value * 16;
  // The three tests keep out zero and negatives, bound the product before the cast to UInt64, and
  // make sure m has no fraction that the cast would drop.
  if (value > 0 && m < 17592186044416.0L * 16 && m == std::trunc(m)) {
    std::string d = std::to_string(static_cast<UInt64>(m) * 625u);
    // The integer counts ten-thousandths, so the point sits four places from its right end. For
    // 2.5, m is 40 and the product 25000: five digits, exp 1, and 25 after stripping. For 0.0625
    // the product is 625, so exp is -1. The size must be taken before the zeros are stripped.
    exp = int(d.size()) - 4;
    while (!d.empty() && d.back() == '0') d.pop_back();
    return d;
  }
  // A value that is a double (as data sets and expressions hand them over) gets its twenty digits from the
  // standard library's exact conversion of doubles, which rounds as printf does and is many times quicker than
  // printf's long double path.
  const double twin = double(value);
  // The round trip proves that no bits are lost by going through double. The finite test rejects
  // an Extended too large for double, which goes on to the printf route.
  if (std::isfinite(twin) && Extended(twin) == value) {
    char buf[64];
    // Precision 19 counts the digits after the point, so with the leading one this yields the same
    // twenty digits as the printf format.
    const auto r = std::to_chars(buf, buf + sizeof buf, twin, std::chars_format::scientific, 19);
    std::string d;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p)
      if (*p >= '0' && *p <= '9') d.push_back(*p);
    int e = 0;
    // from_chars does not accept a leading '+', so it is stepped over; a '-' is left for it to
    // read.
    std::from_chars(p + 1 + (p + 1 < r.ptr && p[1] == '+'), r.ptr, e);
    exp = e + 1;
    while (!d.empty() && d.back() == '0') d.pop_back();
    // In verification mode the printf route is run as well and a difference is reported. The
    // digits returned are still those of the quick route.
    if (Verifying()) {
      int plainExp = 0;
      const std::string plain = DecimalDigitsPlain(value, plainExp);
      if (plain != d || plainExp != exp)
        VerifyFailed("DecimalDigits (of a double)", QStringLiteral("%1: %2e%3, printf %4e%5")
                                                        .arg(twin, 0, 'g', 17)
                                                        .arg(QString::fromStdString(d))
                                                        .arg(exp)
                                                        .arg(QString::fromStdString(plain))
                                                        .arg(plainExp));
    }
    return d;
  }
  return DecimalDigitsPlain(value, exp);
}

}  // namespace rtl_detail

namespace {

// Decimal digits of a value: value = 0.d x 10^exp; d has no trailing zeros; empty d means zero.
struct TDigits {
  // Characters '0' to '9', the first one not zero. For example 123.45 is 12345 with exp 3, and
  // 0.00123 is 123 with exp -2.
  std::string d;
  int exp = 0;
  bool neg = false;
  bool IsZero() const { return d.empty(); }
};

void StripTrailingZeros(std::string& d) {
  while (!d.empty() && d.back() == '0') d.pop_back();
}

// Keeps n significant digits, halves away from zero.
void RoundDigits(TDigits& v, int n) {
  // With no more than n digits there is nothing to cut, and d already has no trailing zeros.
  if (int(v.d.size()) <= n) return;
  // A negative n means the rounding place lies at least one whole position to the left of the
  // first digit, so the value is under a tenth of the last kept unit and becomes zero. An n of 0
  // is different: the first digit still decides between zero and one unit.
  if (n < 0) {
    v.d.clear();
    return;
  }
  // Must be read before the resize drops this digit. Looking at one digit is enough for halves
  // away from zero, because '5' or more rounds up whatever follows it.
  const bool up = v.d[n] >= '5';
  v.d.resize(n);
  if (up) {
    int i = n - 1;
    while (i >= 0 && v.d[i] == '9') v.d[i--] = '0';
    // The carry ran off the front, so a new leading 1 is needed and the point moves. 9996 kept to
    // 3 digits goes 999, 000, 1000 and is stripped to 1 with exp 5, which is 10000. With n = 0 the
    // same branch turns 0.6 into 1.
    if (i < 0) {
      v.d.insert(v.d.begin(), '1');
      v.exp += 1;
    } else {
      v.d[i]++;
    }
  }
  StripTrailingZeros(v.d);
}

// Called after rounding, which may have removed every digit. Clearing the sign here is what makes
// -0.001 at two decimals come out as 0.00 and not -0.00.
void Normalize(TDigits& v) {
  if (v.d.empty()) {
    v.exp = 0;
    v.neg = false;
  }
}

// Significant digits of the value, at most Precision of them and none past Decimals after the point.
TDigits FloatDigits(Extended value, int precision, int decimals) {
  TDigits v;
  // Negative zero compares equal to 0 as well, so it leaves here without a sign.
  if (value == 0) return v;
  v.neg = value < 0;
  v.d = rtl_detail::DecimalDigits(std::fabs(value), v.exp);
  // A double carries 15 reliable decimal digits; rounding there first makes 1.005 a tie in decimal as
  // the user typed it, instead of its binary neighbour 1.00499999999999989...
  if (precision <= 15) RoundDigits(v, 15);
  RoundDigits(v, precision);
  // The digits before the point number v.exp, so exp + decimals is the count to keep. 1.005 has
  // digits 1005 and exp 1; two decimals keep 3 digits, and the dropped 5 gives 1.01. For 0.00123
  // with exp -2, four decimals keep 2 digits, 0.0012. A decimals value of 9999 or more means no
  // limit.
  if (decimals < 9999 && !v.d.empty()) RoundDigits(v, v.exp + decimals);
  Normalize(v);
  return v;
}

// Works on the stored integer, which counts ten-thousandths, so no binary fraction is involved and
// the digits are exact. It gives the same TDigits form as FloatDigits, so the layout code serves
// both.
TDigits CurrencyDigits(Currency value, int decimals) {
  TDigits v;
  if (value.Val == 0) return v;
  v.neg = value.Val < 0;
  // Negating in unsigned arithmetic also works for the smallest Int64, whose magnitude does not
  // fit in Int64.
  const UInt64 mag = v.neg ? UInt64(0) - UInt64(value.Val) : UInt64(value.Val);
  v.d = std::to_string(mag);
  // The last four digits are decimals. A raw 12345 has five digits and so exp 1, which is 1.2345;
  // a raw 5 has exp -3, which is 0.0005.
  v.exp = int(v.d.size()) - 4;
  StripTrailingZeros(v.d);
  if (decimals < 9999) RoundDigits(v, v.exp + decimals);
  Normalize(v);
  return v;
}

// The width is a minimum: longer numbers are kept whole.
String PadNumber(UInt64 n, int width) {
  String s = QString::number(n);
  if (s.size() < width) s.prepend(String(width - s.size(), u'0'));
  return s;
}

String GroupThousands(const String& intPart, QChar sep) {
  // A null separator in the settings switches grouping off.
  if (sep.isNull() || intPart.size() <= 3) return intPart;
  String r;
  r.reserve(intPart.size() + intPart.size() / 3);
  for (qsizetype i = 0; i < intPart.size(); ++i) {
    r += intPart.at(i);
    const qsizetype rest = intPart.size() - i - 1;
    // A separator follows a digit when the count of digits still to come is a multiple of three:
    // in 1234567 after the 1 (six left) and after the 4 (three left).
    if (rest > 0 && rest % 3 == 0) r += sep;
  }
  return r;
}

// Shortest layout of the digits: plain when the point lies near them, otherwise with an exponent.
// expDigits is the least number of exponent digits, and a positive exponent gets no plus sign. The
// digits must already be rounded to precision, because they are written out in full.
String GeneralText(const TDigits& v, int precision, int expDigits, const TFormatSettings& fs) {
  if (v.IsZero()) return QStringLiteral("0");
  String r;
  if (v.neg) r += u'-';
  const QString d = QString::fromLatin1(v.d.data(), qsizetype(v.d.size()));
  // With precision 15, 10^14 has exp 15 and stays plain, while 10^15 has exp 16 and becomes 1E15.
  // At the small end 0.0001 has exp -3 and stays plain, and 0.00001 becomes 1E-5.
  if (v.exp > precision || v.exp < -3) {
    r += d.at(0);
    if (d.size() > 1) {
      r += fs.DecimalSeparator;
      r += d.mid(1);
    }
    const int e = v.exp - 1;
    r += u'E';
    if (e < 0) r += u'-';
    r += PadNumber(UInt64(std::abs(e)), expDigits);
  } else if (v.exp <= 0) {
    r += u'0';
    r += fs.DecimalSeparator;
    // For exp 0 or below, -exp zeros stand between the point and the first digit: 0.0012 has exp
    // -2 and gets two.
    r += String(-v.exp, u'0');
    r += d;
  } else {
    // The number is whole, so stripped zeros are put back and no point is written: 12 with exp 4
    // becomes 1200.
    if (d.size() <= v.exp) {
      r += d;
      r += String(v.exp - d.size(), u'0');
    } else {
      r += d.left(v.exp);
      r += fs.DecimalSeparator;
      r += d.mid(v.exp);
    }
  }
  return r;
}

// Unlike GeneralText this shows every digit of the precision, zeros included, and always writes
// the sign of the exponent.
String ExponentText(const TDigits& v, int precision, int expDigits, const TFormatSettings& fs) {
  std::string d = v.d;
  // Restores the trailing zeros that were stripped. At least one character is kept, so d[0] exists
  // even for zero, whose digit string is empty.
  d.resize(std::max<size_t>(size_t(precision), 1), '0');
  String r;
  if (v.neg) r += u'-';
  r += QChar::fromLatin1(d[0]);
  if (precision > 1) {
    r += fs.DecimalSeparator;
    r += QString::fromLatin1(d.data() + 1, qsizetype(d.size() - 1));
  }
  // A zero has no leading digit to scale by, and exp - 1 would show as E-1.
  const int e = v.IsZero() ? 0 : v.exp - 1;
  r += u'E';
  r += e < 0 ? u'-' : u'+';
  r += PadNumber(UInt64(std::abs(e)), expDigits);
  return r;
}

// Fixed-point text of |v| with `digits` decimals; the sign is the caller's business.
String FixedText(const TDigits& v, int digits, bool thousands, const TFormatSettings& fs) {
  String intPart;
  // Positions past the stored digits are zeros that were stripped. With exp 0 or below nothing is
  // added, and the next line supplies the single 0.
  for (int i = 0; i < v.exp; ++i) intPart += i < int(v.d.size()) ? QChar::fromLatin1(v.d[i]) : QChar(u'0');
  if (intPart.isEmpty()) intPart = QStringLiteral("0");
  String r = thousands ? GroupThousands(intPart, fs.ThousandSeparator) : intPart;
  if (digits > 0) {
    r += fs.DecimalSeparator;
    for (int k = 0; k < digits; ++k) {
      // Index of the k-th decimal in the digit string. For 0.05 the digits are 5 and exp is -1:
      // the first decimal has index -1 and prints 0, the second has index 0 and prints 5.
      const int idx = v.exp + k;
      r += (idx >= 0 && idx < int(v.d.size())) ? QChar::fromLatin1(v.d[idx]) : QChar(u'0');
    }
  }
  return r;
}

// Places the currency symbol and, for a negative amount, the minus or the brackets. The number
// must come in without a sign, since the negative layouts add their own.
String CurrencyText(const String& number, bool negative, const TFormatSettings& fs) {
  const String& c = fs.CurrencyString;
  if (!negative) {
    switch (fs.CurrencyFormat) {
      case 0:
        return c + number;
      case 1:
        return number + c;
      case 2:
        return c + u' ' + number;
      default:
        return number + u' ' + c;
    }
  }
  // The layouts differ in where symbol, sign and blank go: with $ as the symbol, 0 gives ($1.10),
  // 5 gives -1.10$ and 8 gives -1.10 $. Values outside the listed cases take the last layout,
  // (1.10 $).
  switch (fs.NegCurrFormat) {
    case 0:
      return u'(' + c + number + u')';
    case 1:
      return u'-' + c + number;
    case 2:
      return c + u'-' + number;
    case 3:
      return c + number + u'-';
    case 4:
      return u'(' + number + c + u')';
    case 5:
      return u'-' + number + c;
    case 6:
      return number + u'-' + c;
    case 7:
      return number + c + u'-';
    case 8:
      return u'-' + number + u' ' + c;
    case 9:
      return u'-' + c + u' ' + number;
    case 10:
      return number + u' ' + c + u'-';
    case 11:
      return c + u' ' + number + u'-';
    case 12:
      return c + u' ' + u'-' + number;
    case 13:
      return number + u'-' + u' ' + c;
    case 14:
      return u'(' + c + u' ' + number + u')';
    default:
      return u'(' + number + u' ' + c + u')';
  }
}

// The body shared by float and currency conversion once the digits are known.
String DigitsToText(const TDigits& v, TFloatFormat format, int precision, int digits, const TFormatSettings& fs) {
  switch (format) {
    case ffExponent:
      return ExponentText(v, precision, std::clamp(digits, 0, 4), fs);
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      // More digits before the point than the precision covers would have to be filled with zeros
      // the value does not vouch for, so such a number is shown in general form, without grouping
      // or currency symbol.
      if (v.exp > precision) return GeneralText(v, precision, 0, fs);
      const String num = FixedText(v, digits, format != ffFixed, fs);
      if (format == ffCurrency) return CurrencyText(num, v.neg, fs);
      return v.neg ? u'-' + num : num;
    }
    default:
      return GeneralText(v, precision, std::clamp(digits, 0, 4), fs);
  }
}

String SpecialText(Extended value) {
  // NaN must be tested first: it compares false with 0 and would otherwise be shown as INF.
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// ---- FormatFloat / FormatCurr --------------------------------------------------------------------

struct TSection {
  // The section exactly as written, quotes included; ApplySection walks it again when it lays out
  // a value.
  String text;
  int intCount = 0;    // digit placeholders before the decimal point
  int firstZero = -1;  // index of the first '0' among them
  int decCount = 0;    // placeholders after the point
  int minDec = 0;      // up to the last '0' after the point
  bool thousands = false;
  bool scientific = false;
  bool HasDigits() const { return intCount + decCount > 0; }
};

// Counts what ApplySection must know before it writes the first character. For #,##0.00 it finds
// four integer placeholders, the first '0' at index 3, two decimals that are both required, and
// grouping. Its reading of quotes and exponents has to stay in step with the walk in ApplySection.
TSection ScanSection(const String& text) {
  TSection s;
  s.text = text;
  bool point = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c == u'"' || c == u'\'') {
      const qsizetype j = text.indexOf(c, i + 1);
      // Quoted text is skipped, so a 0 or # inside it is not a placeholder. A quote that is never
      // closed runs to the end of the section.
      i = j < 0 ? text.size() : j;
    } else if (c == u'0' || c == u'#') {
      if (!point) {
        if (c == u'0' && s.firstZero < 0) s.firstZero = s.intCount;
        ++s.intCount;
      } else {
        ++s.decCount;
        // Remembers the position of the latest '0', so 0.0# needs one decimal and allows two.
        if (c == u'0') s.minDec = s.decCount;
      }
    } else if (c == u'.') {
      point = true;
    } else if (c == u',') {
      s.thousands = true;
    } else if ((c == u'E' || c == u'e') && !s.scientific && i + 1 < text.size() &&
               (text.at(i + 1) == u'+' || text.at(i + 1) == u'-')) {
      s.scientific = true;
      i += 1;
      while (i + 1 < text.size() && text.at(i + 1) == u'0') ++i;  // exponent digits are not placeholders
    }
  }
  return s;
}

// Splits at semicolons outside quotes into at most three sections, and always yields at least one.
// The quotes are kept in the text because ApplySection needs them to recognise literals.
QStringList SplitSections(const String& format) {
  QStringList r;
  String cur;
  for (qsizetype i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (c == u'"' || c == u'\'') {
      qsizetype j = format.indexOf(c, i + 1);
      if (j < 0) j = format.size() - 1;
      cur += format.mid(i, j - i + 1);
      i = j;
    } else if (c == u';' && r.size() < 2) {
      r << cur;
      cur.clear();
    } else {
      cur += c;
    }
  }
  r << cur;
  return r;
}

using TDigitSource = std::function<TDigits(int precision, int decimals)>;

// Lays the digits out along the section's placeholders. Returns false when the value is too large for a
// fixed layout (the caller falls back to general format). The digits and the text are gathered as plain
// characters: a report or a grid lays out value after value, and appending to strings one character at a time
// cost more than the digits.
bool ApplySection(const TSection& s, const TDigits& v, bool zeroValue, const TFormatSettings& fs, String& out) {
  std::string intDigits, fracDigits;
  int expValue = 0;
  if (s.scientific) {
    const int n = s.intCount;
    if (!zeroValue) {
      // The mantissa takes n digits before the point and the exponent makes up for it. 1234 under
      // 0.00E+00 arrives as 123 with exp 4; n is 1, so the text is 1.23 with exponent 3.
      expValue = v.exp - n;
      std::string d = v.d;
      // Pads to at least n digits, so the two slices below start within the string.
      d.resize(std::max<size_t>(d.size(), size_t(n)), '0');
      intDigits.assign(d.data(), size_t(n));
      fracDigits.assign(d.data() + n, d.size() - size_t(n));
    }
  } else {
    // More than 18 integer digits are not laid out along a mask; the caller then uses the general
    // text.
    if (v.exp > 18) return false;
    for (int i = 0; i < v.exp; ++i) intDigits += i < int(v.d.size()) ? v.d[size_t(i)] : '0';
    for (int k = 0; k < s.decCount; ++k) {
      const int idx = v.exp + k;
      fracDigits += (idx >= 0 && idx < int(v.d.size())) ? v.d[size_t(idx)] : '0';
    }
  }
  // Leading zeros from the first '0' placeholder on; trailing zeros up to the last '0'.
  const qsizetype intWanted = s.intCount - s.firstZero;
  // Pads on the left so that each placeholder from the first '0' on has a digit: 5 under 000
  // becomes 005, under #00 it becomes 05. Without any '0' nothing is added, so 0.5 under #.##
  // prints as .5.
  if (s.firstZero >= 0 && qsizetype(intDigits.size()) < intWanted)
    intDigits.insert(size_t(0), size_t(intWanted - qsizetype(intDigits.size())), '0');
  // Cuts to the placeholders, then drops zeros that a '#' does not require and adds those that a
  // '0' does. 2.5 under 0.00# ends up with the decimals 50.
  if (int(fracDigits.size()) > s.decCount) fracDigits.resize(size_t(s.decCount));
  while (int(fracDigits.size()) > s.minDec && fracDigits.back() == '0') fracDigits.pop_back();
  while (int(fracDigits.size()) < s.minDec) fracDigits += '0';

  QVarLengthArray<char16_t, 64> o;
  const bool group = s.thousands && !s.scientific && !fs.ThousandSeparator.isNull();
  const qsizetype intSize = qsizetype(intDigits.size());
  // Writes one integer digit and, if needed, the separator after it. Grouping follows the digit's
  // place in the number, not where the comma stands in the mask.
  auto putInt = [&](qsizetype j) {
    o.append(char16_t(intDigits[size_t(j)]));
    const qsizetype rest = intSize - j - 1;
    if (group && rest > 0 && rest % 3 == 0) o.append(fs.ThousandSeparator.unicode());
  };
  auto putText = [&](QStringView t) { o.append(reinterpret_cast<const char16_t*>(t.utf16()), t.size()); };
  // Positive when there are more integer digits than placeholders, negative when there are fewer.
  const qsizetype excess = intSize - s.intCount;
  int intSeen = 0, decSeen = 0;
  bool point = false, expDone = false;
  const String& t = s.text;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c == u'"' || c == u'\'') {
      qsizetype j = t.indexOf(c, i + 1);
      if (j < 0) j = t.size();
      putText(QStringView(t).mid(i + 1, j - i - 1));
      i = j;
    } else if ((c == u'0' || c == u'#') && !point) {
      // Surplus digits go out just before the first placeholder, so literals further on keep their
      // place: 12345 under 00-00 gives 123-45.
      if (intSeen == 0 && excess > 0)
        for (qsizetype j = 0; j < excess; ++j) putInt(j);
      const qsizetype j = intSeen + excess;
      // A negative index means that this '#' has no digit, so it prints nothing.
      if (j >= 0) putInt(j);
      ++intSeen;
    } else if ((c == u'0' || c == u'#') && point) {
      if (decSeen < int(fracDigits.size())) o.append(char16_t(fracDigits[size_t(decSeen)]));
      ++decSeen;
    } else if (c == u'.') {
      if (!point) {
        // Integer digits without a placeholder of their own go before the point.
        if (s.intCount == 0)
          for (qsizetype j = 0; j < intSize; ++j) putInt(j);
        // The point is dropped along with the decimals: 3 under 0.## prints as 3.
        if (!fracDigits.empty()) o.append(fs.DecimalSeparator.unicode());
        point = true;
      }
    } else if (c == u',') {
      // grouping marker only
    } else if ((c == u'E' || c == u'e') && s.scientific && !expDone && i + 1 < t.size() &&
               (t.at(i + 1) == u'+' || t.at(i + 1) == u'-')) {
      expDone = true;
      const bool plus = t.at(i + 1) == u'+';
      i += 1;
      int zeros = 0;
      // The zeros after the sign set the least width of the exponent, capped at 4 below: E+00
      // shows 3 as E+03. With E- a positive exponent gets no sign.
      while (i + 1 < t.size() && t.at(i + 1) == u'0') {
        ++i;
        ++zeros;
      }
      o.append(c.unicode());
      if (expValue < 0)
        o.append(u'-');
      else if (plus)
        o.append(u'+');
      putText(PadNumber(UInt64(std::abs(expValue)), std::min(zeros, 4)));
    } else {
      o.append(c.unicode());
    }
  }
  out.append(QStringView(o.data(), o.size()));
  return true;
}

// Picks the section, asks the source for digits that suit its placeholders, and lets ApplySection
// write them. FormatFloat and FormatCurr differ just in the source and in the general fallback,
// which serves an empty mask and numbers too large for a fixed layout.
String FormatNumber(const String& format, bool negative, bool zero, const TDigitSource& source,
                    const std::function<String()>& general, const TFormatSettings& fs) {
  if (format.isEmpty()) return general();
  // The sections of the format this thread used last: a report or a grid column formats value after value with
  // one mask.
  struct TParsed {
    String Format;
    TSection Sections[3];
  };
  thread_local TParsed last;
  // A new thread's entry has a null Format, which forces the first parse.
  if (last.Format.isNull() || last.Format != format) {
    const QStringList parts = SplitSections(format);
    for (int i = 0; i < 3; ++i) last.Sections[i] = ScanSection(i < parts.size() ? parts.at(i) : String());
    // Stored after the sections are filled, so the key stands for a finished parse.
    last.Format = format;
  }
  // Points into the thread's cache, so nothing called while it is in use may format with another
  // mask on the same thread.
  const TSection* sections = last.Sections;
  auto sectionText = [&](int i) -> const String& { return sections[i].text; };
  int index = 0;
  // Sections are positive, negative and zero, in that order. An empty or absent one falls back to
  // the first.
  if (zero && !sectionText(2).isEmpty())
    index = 2;
  else if (negative && !sectionText(1).isEmpty())
    index = 1;
  const TSection* s = &sections[index];
  auto digitsFor = [&](const TSection& sec) {
    // A scientific mask wants as many significant digits as it has placeholders, within 1..15, and
    // no limit on decimals. A fixed mask is limited by its decimal places instead.
    if (sec.scientific) return source(std::clamp(sec.intCount + sec.decCount, 1, 15), 9999);
    return source(15, sec.decCount);
  };
  TDigits v = digitsFor(*s);
  bool zeroValue = zero || v.IsZero();
  // The sign was judged on the unrounded value. Under 0.00;(0.00);nil the value -0.001 first picks
  // the bracketed section, rounds to no digits, and moves here to print nil.
  if (!zero && v.IsZero() && index != 2 && !sectionText(2).isEmpty()) {
    index = 2;  // rounds to zero: the zero section applies
    s = &sections[2];
    v = TDigits();
  }
  // A section of pure literals prints as it stands; no digits and no minus sign are added.
  if (!s->HasDigits()) {
    String out;
    ApplySection(*s, TDigits(), true, fs, out);
    return out;
  }
  String out;
  out.reserve(s->text.size() + std::max(v.exp, 0) + 8);
  if (!ApplySection(*s, v, zeroValue, fs, out)) return general();
  // The first section knows nothing of signs, so a negative number borrowing it gets a minus. The
  // negative section must write its own, and a value that rounded to zero gets none.
  if (negative && index == 0 && !zeroValue) out.prepend(u'-');
  return out;
}

}  // namespace

// ---- public float and currency conversion ---------------------------------------------------------------

void FloatToDecimal(TFloatRec& Result, Extended Value, Integer Precision, Integer Decimals) {
  Result = TFloatRec();
  if (std::isnan(Value)) {
    Result.Special = TFloatRec::fsNaN;
    return;
  }
  if (std::isinf(Value)) {
    Result.Special = TFloatRec::fsInf;
    Result.Negative = Value < 0;
    return;
  }
  const TDigits v = FloatDigits(Value, std::clamp(Precision, 1, 20), Decimals);
  Result.Exponent = SmallInt(v.exp);
  Result.Negative = v.neg;
  // At most 20 characters are copied, the largest Precision allowed above.
  for (size_t i = 0; i < v.d.size() && i < 20; ++i) Result.Digits[i] = v.d[i];
}

void CurrToDecimal(TFloatRec& Result, Currency Value, Integer Decimals) {
  Result = TFloatRec();
  const TDigits v = CurrencyDigits(Value, Decimals);
  Result.Exponent = SmallInt(v.exp);
  Result.Negative = v.neg;
  for (size_t i = 0; i < v.d.size() && i < 20; ++i) Result.Digits[i] = v.d[i];
}

// The common route of the float-to-text functions: FloatDigits rounds, DigitsToText lays out.
// Digits limits the decimals in the fixed formats alone; elsewhere it is an exponent width, so
// rounding gets 9999, no limit.
String FloatToText(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& AFormatSettings) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  Precision = std::clamp(Precision, 1, 18);
  const bool fixedLike = Format == ffFixed || Format == ffNumber || Format == ffCurrency;
  if (fixedLike) Digits = std::clamp(Digits, 0, 18);
  const TDigits v = FloatDigits(Value, Precision, fixedLike ? Digits : 9999);
  return DigitsToText(v, Format, Precision, Digits, AFormatSettings);
}

String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits,
                   const TFormatSettings& AFormatSettings) {
  return FloatToText(Value, Format, Precision, Digits, AFormatSettings);
}

String FloatToStrF(Extended Value, TFloatFormat Format, Integer Precision, Integer Digits) {
  return FloatToText(Value, Format, Precision, Digits, FormatSettings);
}

// Fifteen digits hide the noise of binary fractions: the double sum of 0.1 and 0.2 prints as 0.3.
String FloatToStr(Extended Value, const TFormatSettings& AFormatSettings) {
  return FloatToText(Value, ffGeneral, 15, 0, AFormatSettings);
}

String FloatToStr(Extended Value) { return FloatToStr(Value, FormatSettings); }

String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits, const TFormatSettings& AFormatSettings) {
  const bool fixedLike = Format == ffFixed || Format == ffNumber || Format == ffCurrency;
  // Currency stores four decimals, so more would add nothing but zeros.
  if (fixedLike) Digits = std::clamp(Digits, 0, 4);
  const TDigits v = CurrencyDigits(Value, fixedLike ? Digits : 9999);
  // An Int64 has at most 19 digits, 15 of them before the point, so this precision never forces an
  // exponent. The smallest amount, 0.0001, is still within the plain range of GeneralText too.
  return DigitsToText(v, Format, 19, Digits, AFormatSettings);
}

String CurrToStrF(Currency Value, TFloatFormat Format, Integer Digits) {
  return CurrToStrF(Value, Format, Digits, FormatSettings);
}

String CurrToStr(Currency Value, const TFormatSettings& AFormatSettings) {
  return CurrToStrF(Value, ffGeneral, 0, AFormatSettings);
}

String CurrToStr(Currency Value) { return CurrToStr(Value, FormatSettings); }

String FormatFloat(const String& Format, Extended Value, const TFormatSettings& AFormatSettings) {
  if (!std::isfinite(Value)) return SpecialText(Value);
  return FormatNumber(
      Format, Value < 0, Value == 0, [Value](int p, int d) { return FloatDigits(Value, p, d); },
      [&] { return FloatToStr(Value, AFormatSettings); }, AFormatSettings);
}

String FormatFloat(const String& Format, Extended Value) { return FormatFloat(Format, Value, FormatSettings); }

String FormatCurr(const String& Format, Currency Value, const TFormatSettings& AFormatSettings) {
  // The requested precision is ignored, since currency digits are exact and just the decimals need
  // rounding.
  return FormatNumber(
      Format, Value.Val < 0, Value.Val == 0, [Value](int, int d) { return CurrencyDigits(Value, d); },
      [&] { return CurrToStr(Value, AFormatSettings); }, AFormatSettings);
}

String FormatCurr(const String& Format, Currency Value) { return FormatCurr(Format, Value, FormatSettings); }

// ---- Format -------------------------------------------------------------------------------------------

namespace {

[[noreturn]] void FormatError(const String& format) {
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// Must be checked before ArgInt, which reads VInt64 for any argument that is not vtInteger.
bool ArgIsInt(const TVarRec& a) { return a.VType == TVarRec::vtInteger || a.VType == TVarRec::vtInt64; }
Int64 ArgInt(const TVarRec& a) { return a.VType == TVarRec::vtInteger ? Int64(a.VInteger) : a.VInt64; }

}  // namespace

// Copies literal text and expands each specifier of the form %index:-width.prec type. One argument
// position is shared by values, '*' numbers and explicit indexes. Too few arguments raise an
// error; surplus ones are ignored.
String Format(const String& AFormat, const TVarRec* Args, int ArgCount, const TFormatSettings& fs) {
  String r;
  r.reserve(AFormat.size() + 16);
  int argIndex = 0;
  const qsizetype n = AFormat.size();
  // Each call moves the position on, so the order of calls decides which argument is used: a '*'
  // width or precision is taken before the value itself.
  auto nextArg = [&]() -> const TVarRec& {
    if (argIndex < 0 || argIndex >= ArgCount)
      throw EConvertError(QStringLiteral("No argument for format '%1'").arg(AFormat));
    return Args[argIndex++];
  };
  // A number or '*' (taken from the arguments); -1 when absent.
  auto readNumber = [&](qsizetype& i) -> Int64 {
    if (i < n && AFormat.at(i) == u'*') {
      ++i;
      const TVarRec& a = nextArg();
      if (!ArgIsInt(a) || ArgInt(a) > 100000) FormatError(AFormat);
      return ArgInt(a);
    }
    Int64 v = -1;
    while (i < n && AFormat.at(i).unicode() >= u'0' && AFormat.at(i).unicode() <= u'9') {
      v = (v < 0 ? 0 : v) * 10 + (AFormat.at(i).unicode() - u'0');
      // Checked after every digit, so v cannot overflow however long the number is.
      if (v > 100000) FormatError(AFormat);  // no field that wide is meant seriously
      ++i;
    }
    return v;
  };

  qsizetype i = 0;
  while (i < n) {
    const QChar c = AFormat.at(i);
    if (c != u'%') {
      const qsizetype j = AFormat.indexOf(u'%', i);
      const qsizetype end = j < 0 ? n : j;
      r += QStringView(AFormat).mid(i, end - i);
      i = end;
      continue;
    }
    ++i;
    if (i >= n) FormatError(AFormat);
    if (AFormat.at(i) == u'%') {
      r += u'%';
      ++i;
      continue;
    }
    // This number may be an argument index or a width; which one shows only at the ':' that may
    // follow. In %1:5d it is the index, and in %5d it becomes the width below.
    Int64 num = readNumber(i);
    if (i < n && AFormat.at(i) == u':') {
      if (num < 0) FormatError(AFormat);
      // Later specifiers carry on from here: after %0:s a plain %s takes argument 1.
      argIndex = int(num);
      ++i;
      num = -1;
    }
    bool left = false;
    if (i < n && AFormat.at(i) == u'-') {
      left = true;
      ++i;
    }
    Int64 width = num >= 0 ? num : readNumber(i);
    Int64 prec = -1;
    if (i < n && AFormat.at(i) == u'.') {
      ++i;
      prec = readNumber(i);
      // A point without a number counts as precision 0, so %.f prints no decimals, while -1 leaves
      // each type its default.
      if (prec < 0) prec = 0;
    }
    if (i >= n) FormatError(AFormat);
    const char16_t type = QChar::toLower(AFormat.at(i).unicode());
    ++i;
    const TVarRec& a = nextArg();
    String s;
    switch (type) {
      case u'd':
      case u'u':
      case u'x': {
        if (!ArgIsInt(a)) FormatError(AFormat);
        const Int64 v = ArgInt(a);
        if (type == u'd') {
          // Unsigned negation covers the smallest Int64. The precision then counts digits without
          // the sign: -5 under %.3d gives -005.
          const UInt64 mag = v < 0 ? UInt64(0) - UInt64(v) : UInt64(v);
          s = PadNumber(mag, int(std::max<Int64>(prec, 0)));
          if (v < 0) s.prepend(u'-');
        } else {
          // A 32-bit argument keeps its own width: an Integer -1 prints as FFFFFFFF, not as
          // sixteen F.
          const UInt64 u = a.VType == TVarRec::vtInteger ? UInt64(Cardinal(a.VInteger)) : UInt64(v);
          s = type == u'u' ? QString::number(u) : QString::number(u, 16).toUpper();
          if (prec > s.size()) s.prepend(String(prec - s.size(), u'0'));
        }
        break;
      }
      case u'e':
      case u'f':
      case u'g':
      case u'n':
      case u'm': {
        if (a.VType != TVarRec::vtExtended && a.VType != TVarRec::vtCurrency) FormatError(AFormat);
        TFloatFormat ff;
        int p, d;
        // p is the number of significant digits. d means decimals for f, n and m, and exponent
        // digits for e, where the precision in the format sets p instead.
        switch (type) {
          case u'e':
            ff = ffExponent, p = prec < 0 ? 15 : int(prec), d = 3;
            break;
          case u'f':
            ff = ffFixed, p = 15, d = prec < 0 ? 2 : int(prec);
            break;
          case u'g':
            ff = ffGeneral, p = prec < 0 ? 15 : int(prec), d = 0;
            break;
          case u'n':
            ff = ffNumber, p = 15, d = prec < 0 ? 2 : int(prec);
            break;
          default:
            ff = ffCurrency, p = 15, d = prec < 0 ? fs.CurrencyDecimals : int(prec);
            break;
        }
        if (a.VType == TVarRec::vtCurrency) {
          const Currency cur = Currency::FromRaw(a.VCurrency);
          // These two formats honour a precision, which CurrToStrF does not take, so the amount
          // goes through Extended. The fixed formats keep the exact currency digits.
          if (ff == ffExponent || ff == ffGeneral)
            s = FloatToText(Extended(a.VCurrency) / 10000.0L, ff, p, d, fs);
          else
            s = CurrToStrF(cur, ff, d, fs);
        } else {
          s = FloatToText(a.VExtended, ff, p, d, fs);
        }
        break;
      }
      case u'p':
        if (a.VType != TVarRec::vtPointer && a.VType != TVarRec::vtObject) FormatError(AFormat);
        s = IntToHex(UInt64(reinterpret_cast<std::uintptr_t>(a.VPointer)), 16);
        break;
      case u's':
        if (a.VType != TVarRec::vtUnicodeString && a.VType != TVarRec::vtWideChar) FormatError(AFormat);
        s = a.VString;
        // For strings the precision is a maximum length.
        if (prec >= 0 && prec < s.size()) s.truncate(prec);
        break;
      default:
        FormatError(AFormat);
    }
    // Width is a minimum: longer text is never cut.
    if (width > s.size()) {
      const String pad(width - s.size(), u' ');
      s = left ? s + pad : pad + s;
    }
    r += s;
  }
  return r;
}

String Format(const String& AFormat, std::initializer_list<TVarRec> Args) {
  return Format(AFormat, Args.begin(), int(Args.size()), FormatSettings);
}

String Format(const String& AFormat, std::initializer_list<TVarRec> Args, const TFormatSettings& AFormatSettings) {
  return Format(AFormat, Args.begin(), int(Args.size()), AFormatSettings);
}

String Format(const String& AFormat, const TVarRecs& Args) {
  return Format(AFormat, Args.data(), int(Args.size()), FormatSettings);
}

String Format(const String& AFormat, const TVarRecs& Args, const TFormatSettings& AFormatSettings) {
  return Format(AFormat, Args.data(), int(Args.size()), AFormatSettings);
}

// ---- integers -----------------------------------------------------------------------------------------

namespace {

// The platform's integer syntax: leading blanks, a sign, decimal digits or a hex prefix ($, 0x, x) and
// hex digits, nothing after. Returns the magnitude and whether the number was hex.
bool ScanInteger(const String& S, bool& negative, UInt64& magnitude, bool& hex) {
  qsizetype i = 0;
  const qsizetype n = S.size();
  while (i < n && S.at(i) == u' ') ++i;
  negative = false;
  if (i < n && (S.at(i) == u'-' || S.at(i) == u'+')) negative = S.at(i++) == u'-';
  hex = false;
  if (i < n && S.at(i) == u'$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && S.at(i) == u'0' && (S.at(i + 1) == u'x' || S.at(i + 1) == u'X')) {
    hex = true;
    i += 2;
  } else if (i < n && (S.at(i) == u'x' || S.at(i) == u'X')) {
    hex = true;
    ++i;
  }
  // Rejects empty or blank text, a lone sign and a bare hex prefix. magnitude is not set in that
  // case, so callers must look at the result first.
  if (i >= n) return false;
  magnitude = 0;
  const unsigned base = hex ? 16 : 10;
  for (; i < n; ++i) {
    const char16_t c = S.at(i).unicode();
    unsigned d;
    if (c >= u'0' && c <= u'9')
      d = c - u'0';
    else if (hex && c >= u'a' && c <= u'f')
      d = c - u'a' + 10;
    else if (hex && c >= u'A' && c <= u'F')
      d = c - u'A' + 10;
    else
      return false;
    // Tests for overflow before it happens. With 1844674407370955161 read so far, a 5 still gives
    // the largest UInt64, while for a 6 the quotient is one less and the number is refused.
    if (magnitude > (UINT64_MAX - d) / base) return false;
    magnitude = magnitude * base + d;
  }
  return true;
}

[[noreturn]] void IntegerError(const String& S) {
  throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(S));
}

}  // namespace

// Value is written on success alone, so a caller's old content survives a failure.
bool TryStrToInt(const String& S, Integer& Value) {
  bool neg, hex;
  UInt64 mag;
  if (!ScanInteger(S, neg, mag, hex)) return false;
  if (hex) {
    // Hex spells the bit pattern: $FFFFFFFF is -1.
    if (mag > 0xFFFFFFFFull) return false;
    Integer v = Integer(Cardinal(mag));
    // A minus negates the pattern with wrap-around, so -$FFFFFFFF is 1.
    Value = neg ? Integer(0u - Cardinal(v)) : v;
    return true;
  }
  // The negative side reaches one further. The next line negates in Int64, where 2147483648 fits.
  if (neg ? mag > 2147483648ull : mag > 2147483647ull) return false;
  Value = neg ? Integer(-Int64(mag)) : Integer(mag);
  return true;
}

bool TryStrToInt64(const String& S, Int64& Value) {
  bool neg, hex;
  UInt64 mag;
  if (!ScanInteger(S, neg, mag, hex)) return false;
  if (hex) {
    Value = neg ? Int64(UInt64(0) - mag) : Int64(mag);
    return true;
  }
  if (neg ? mag > 9223372036854775808ull : mag > 9223372036854775807ull) return false;
  // Negates in unsigned arithmetic so that 2^63, allowed for a negative number, does not overflow.
  Value = neg ? Int64(UInt64(0) - mag) : Int64(mag);
  return true;
}

bool TryStrToUInt64(const String& S, UInt64& Value) {
  bool neg, hex;
  UInt64 mag;
  // A minus is accepted for zero alone.
  if (!ScanInteger(S, neg, mag, hex) || (neg && mag != 0)) return false;
  Value = mag;
  return true;
}

Integer StrToInt(const String& S) {
  Integer v;
  if (!TryStrToInt(S, v)) IntegerError(S);
  return v;
}

Integer StrToIntDef(const String& S, Integer Default) {
  Integer v;
  return TryStrToInt(S, v) ? v : Default;
}

Int64 StrToInt64(const String& S) {
  Int64 v;
  if (!TryStrToInt64(S, v)) IntegerError(S);
  return v;
}

Int64 StrToInt64Def(const String& S, Int64 Default) {
  Int64 v;
  return TryStrToInt64(S, v) ? v : Default;
}

UInt64 StrToUInt64(const String& S) {
  UInt64 v;
  if (!TryStrToUInt64(S, v)) IntegerError(S);
  return v;
}

String IntToStr(Int64 Value) { return QString::number(Value); }
String UIntToStr(UInt64 Value) { return QString::number(Value); }

static String HexOf(UInt64 v, Integer digits) {
  String s = QString::number(v, 16).toUpper();
  if (digits > s.size()) s.prepend(String(digits - s.size(), u'0'));
  return s;
}

// Goes through the 32-bit unsigned type first; widening a negative Integer directly would extend
// the sign to sixteen digits.
String IntToHex(Integer Value, Integer Digits) { return HexOf(Cardinal(Value), Digits); }
String IntToHex(Cardinal Value, Integer Digits) { return HexOf(Value, Digits); }
String IntToHex(Int64 Value, Integer Digits) { return HexOf(UInt64(Value), Digits); }
String IntToHex(UInt64 Value, Integer Digits) { return HexOf(Value, Digits); }
String IntToHex(Integer Value) { return HexOf(Cardinal(Value), 8); }
String IntToHex(Int64 Value) { return HexOf(UInt64(Value), 16); }

// ---- booleans -----------------------------------------------------------------------------------------

// Constructed before ordinary globals so that other units' static initialisers may format values.
__attribute__((init_priority(200))) QStringList TrueBoolStrs = {QStringLiteral("True")};
__attribute__((init_priority(200))) QStringList FalseBoolStrs = {QStringLiteral("False")};

// Without names the result is -1 or 0, which TryStrToBool reads back as numbers. With names the
// first entry of the list is used, and an emptied list falls back to the built-in word.
String BoolToStr(bool B, bool UseBoolStrs) {
  if (!UseBoolStrs) return B ? QStringLiteral("-1") : QStringLiteral("0");
  const QStringList& l = B ? TrueBoolStrs : FalseBoolStrs;
  return l.isEmpty() ? (B ? QStringLiteral("True") : QStringLiteral("False")) : l.first();
}

bool TryStrToBool(const String& S, bool& Value) {
  Extended f;
  // Numbers come first and any nonzero value counts as true. Names are tried next, and the words
  // True and False work even if the lists were replaced.
  if (TextToFloat(S, f, FormatSettings)) {
    Value = f != 0;
    return true;
  }
  const String t = Trim(S);
  for (const String& x : TrueBoolStrs)
    if (SameText(t, x)) return Value = true, true;
  for (const String& x : FalseBoolStrs)
    if (SameText(t, x)) return Value = false, true;
  if (SameText(t, QStringLiteral("True"))) return Value = true, true;
  if (SameText(t, QStringLiteral("False"))) return Value = false, true;
  return false;
}

bool StrToBool(const String& S) {
  bool v;
  if (!TryStrToBool(S, v)) throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(S));
  return v;
}

bool StrToBoolDef(const String& S, bool Default) {
  bool v;
  return TryStrToBool(S, v) ? v : Default;
}

// ---- text to float --------------------------------------------------------------------------------------

namespace {

// Splits a number in the settings' syntax into sign, digits, and a power of ten:
// value = digits x 10^exp10. Blanks around are allowed; nothing else.
bool ScanFloat(const String& S, const TFormatSettings& fs, bool& neg, std::string& digits, Int64& exp10) {
  qsizetype i = 0, n = S.size();
  while (i < n && S.at(i) == u' ') ++i;
  while (n > i && S.at(n - 1) == u' ') --n;
  neg = false;
  if (i < n && (S.at(i) == u'-' || S.at(i) == u'+')) neg = S.at(i++) == u'-';
  digits.clear();
  exp10 = 0;
  bool any = false;
  for (; i < n && S.at(i).unicode() >= u'0' && S.at(i).unicode() <= u'9'; ++i) {
    digits.push_back(char(S.at(i).unicode()));
    any = true;
  }
  if (i < n && S.at(i) == fs.DecimalSeparator) {
    ++i;
    for (; i < n && S.at(i).unicode() >= u'0' && S.at(i).unicode() <= u'9'; ++i) {
      digits.push_back(char(S.at(i).unicode()));
      --exp10;
      any = true;
    }
  }
  // A digit on either side of the point is enough, so .5 and 5. pass while a lone point fails.
  if (!any) return false;
  if (i < n && (S.at(i) == u'e' || S.at(i) == u'E')) {
    ++i;
    bool eneg = false;
    if (i < n && (S.at(i) == u'-' || S.at(i) == u'+')) eneg = S.at(i++) == u'-';
    if (i >= n) return false;
    // The value stops growing once it reaches 100000, but further digits are still consumed, so a
    // huge exponent stays valid syntax without overflowing.
    Int64 e = 0;
    for (; i < n && S.at(i).unicode() >= u'0' && S.at(i).unicode() <= u'9'; ++i)
      if (e < 100000) e = e * 10 + (S.at(i).unicode() - u'0');
    exp10 += eneg ? -e : e;
  }
  return i == n;
}

}  // namespace

bool TextToFloat(const String& S, Extended& Value, const TFormatSettings& AFormatSettings) {
  bool neg;
  std::string digits;
  Int64 exp10;
  if (!ScanFloat(S, AFormatSettings, neg, digits, exp10)) return false;
  // The rebuilt text has no decimal point, so strtold does not depend on the C locale's separator.
  const std::string text = (neg ? "-" : "") + digits + "e" + std::to_string(exp10);
  const Extended v = std::strtold(text.c_str(), nullptr);
  // The range is that of double even though Extended may hold more, so the Double overload can
  // narrow the result without reaching infinity.
  if (std::isinf(v) || std::fabs(v) > Extended(std::numeric_limits<double>::max())) return false;
  Value = v;
  return true;
}

bool TryStrToFloat(const String& S, Extended& Value, const TFormatSettings& AFormatSettings) {
  return TextToFloat(S, Value, AFormatSettings);
}

bool TryStrToFloat(const String& S, Extended& Value) { return TextToFloat(S, Value, FormatSettings); }

bool TryStrToFloat(const String& S, Double& Value, const TFormatSettings& AFormatSettings) {
  Extended e;
  if (!TextToFloat(S, e, AFormatSettings)) return false;
  Value = double(e);
  return true;
}

bool TryStrToFloat(const String& S, Double& Value) { return TryStrToFloat(S, Value, FormatSettings); }

Extended StrToFloat(const String& S, const TFormatSettings& AFormatSettings) {
  Extended v;
  if (!TextToFloat(S, v, AFormatSettings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
  return v;
}

Extended StrToFloat(const String& S) { return StrToFloat(S, FormatSettings); }

Extended StrToFloatDef(const String& S, Extended Default, const TFormatSettings& AFormatSettings) {
  Extended v;
  return TextToFloat(S, v, AFormatSettings) ? v : Default;
}

Extended StrToFloatDef(const String& S, Extended Default) { return StrToFloatDef(S, Default, FormatSettings); }

// Never goes through floating point, so every amount that Currency can hold is read exactly. Ties
// go to the even neighbour here, unlike RoundDigits, which takes them away from zero when writing.
bool TryStrToCurr(const String& S, Currency& Value, const TFormatSettings& AFormatSettings) {
  bool neg;
  std::string digits;
  Int64 exp10;
  if (!ScanFloat(S, AFormatSettings, neg, digits, exp10)) return false;
  // Exact decimal arithmetic: the value in ten-thousandths, the fifth decimal rounded half to even.
  const size_t first = digits.find_first_not_of('0');
  // Zero is settled first, whatever its exponent, since the code below relies on a nonzero leading
  // digit.
  if (first == std::string::npos) {
    Value = Currency();
    return true;
  }
  digits.erase(0, first);
  // The power of ten that turns the digits into ten-thousandths: 12.5 is 125 with exp10 -1, so
  // shift is 3 and the result 125000.
  const Int64 shift = exp10 + 4;
  // With a nonzero first digit, 20 or more digits exceed Int64. Refusing them here also bounds the
  // zeros appended below.
  if (shift + Int64(digits.size()) > 19) return false;
  std::string keep = digits, dropped;
  if (shift >= 0) {
    keep.append(size_t(shift), '0');
  } else {
    const Int64 cut = Int64(digits.size()) + shift;
    if (cut <= 0) {
      keep.clear();
      // The zeros keep the fifth decimal at dropped[0], on which the rounding depends. 0.000006
      // has shift -2 and cut -1, so dropped is 06 and rounds down; a bare 6 would round up.
      dropped = std::string(size_t(-cut), '0') + digits;
    } else {
      keep = digits.substr(0, size_t(cut));
      dropped = digits.substr(size_t(cut));
    }
  }
  unsigned __int128 mag = 0;
  for (char c : keep) mag = mag * 10 + unsigned(c - '0');
  if (!dropped.empty()) {
    const bool over = dropped[0] > '5' || (dropped[0] == '5' && dropped.find_first_not_of('0', 1) != std::string::npos);
    const bool half = dropped[0] == '5' && dropped.find_first_not_of('0', 1) == std::string::npos;
    // An exact half moves up just when the last kept digit is odd: 1.00005 stays 1.0000, and
    // 1.00015 becomes 1.0002.
    if (over || (half && (mag & 1))) mag += 1;
  }
  // Compared after rounding, which may itself push the amount past the limit. The negative side
  // reaches one unit further.
  const unsigned __int128 limit = neg ? (unsigned __int128)9223372036854775808ull : 9223372036854775807ull;
  if (mag > limit) return false;
  Value = Currency::FromRaw(neg ? Int64(UInt64(0) - UInt64(mag)) : Int64(mag));
  return true;
}

bool TryStrToCurr(const String& S, Currency& Value) { return TryStrToCurr(S, Value, FormatSettings); }

Currency StrToCurr(const String& S, const TFormatSettings& AFormatSettings) {
  Currency v;
  if (!TryStrToCurr(S, v, AFormatSettings))
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(S));
  return v;
}

Currency StrToCurr(const String& S) { return StrToCurr(S, FormatSettings); }

// The default is returned for bad syntax and for amounts out of range alike.
Currency StrToCurrDef(const String& S, Currency Default, const TFormatSettings& AFormatSettings) {
  Currency v;
  return TryStrToCurr(S, v, AFormatSettings) ? v : Default;
}

Currency StrToCurrDef(const String& S, Currency Default) { return StrToCurrDef(S, Default, FormatSettings); }
