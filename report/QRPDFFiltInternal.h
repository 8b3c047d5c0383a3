// Number and string forms shared by the parts of the PDF writer.
#pragma once

#include <charconv>
#include <cmath>
#include <vector>

#include "framework/rtl/Classes.h"

namespace pdf_detail {
// Fixed-point text with "." whatever the process's locale or format settings say.
inline QByteArray Fixed(double V, int Decimals) {
  if (!std::isfinite(V) || std::fabs(V) < 0.5 * std::pow(10.0, -Decimals)) V = 0;
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V, std::chars_format::fixed, Decimals);
  return QByteArray(Buf, R.ptr - Buf);
}
// Integer part toward zero, kept in range.
inline long long Trunc(double V) {
  if (!std::isfinite(V)) return 0;
  if (V > 1e12) return 1000000000000LL;
  if (V < -1e12) return -1000000000000LL;
  return static_cast<long long>(V);
}
inline QByteArray Num(long long V) { return QByteArray::number(V); }
// "%-2.2d": at least two digits.
inline QByteArray FontNo(int N) { return N < 10 ? "0" + QByteArray::number(N) : QByteArray::number(N); }
// A colour as three fractions of 255 ("0.20 0.40 1.00").
inline QByteArray RGBText(Byte R, Byte G, Byte B) {
  return Fixed(R / 255.0, 2) + ' ' + Fixed(G / 255.0, 2) + ' ' + Fixed(B / 255.0, 2);
}
// A PDF string object for document information: a literal for plain ASCII, else UTF-16 with a byte-order mark.
QByteArray TextString(const String& S);
// A PDF name without its slash; delimiters, blanks and non-ASCII bytes as #xx.
QByteArray NameText(const String& S);
// Bytes inside a literal string: backslash, parentheses and line ends escaped.
QByteArray EscapeLiteral(const QByteArray& Bytes);

// The file as it is assembled: every line ends with CR LF; the offset of every object is taken just before
// its first line, in bytes.
struct TDocBuilder {
  QByteArray Out;
  std::vector<qint64> Offsets;
  void Line(const QByteArray& L) {
    if (L.isEmpty()) return;
    Out += L;
    Out += "\r\n";
  }
  Integer Object() {
    Offsets.push_back(Out.size());
    const Integer N = Integer(Offsets.size());
    Line(Num(N) + " 0 obj");
    return N;
  }
};
}  // namespace pdf_detail
