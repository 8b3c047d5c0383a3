// Number and string forms shared by the parts of the PDF writer.
#pragma once

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "framework/rtl/Classes.h"
#include "framework/rtl/SysUtils.h"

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
// The character of every byte 0..255 of a single-byte code page (0 where it has none).
const std::vector<char32_t>& CodePageChars(Integer CP);
// Bytes of a code page whose characters no font draws (control codes other than tab and line ends, and bytes
// the code page leaves undefined): a font's encoding gives them to characters the code page lacks.
const std::vector<Byte>& FreeCodes(Integer CP);
// The byte of each drawable character of a code page, its free codes left out.
const std::unordered_map<char32_t, Byte>& CodePageBytes(Integer CP);
// The glyph name of any character, planes beyond the first included ("u1F600"); empty for control codes.
QByteArray GlyphNameOf(char32_t Ch);
// A PDF string object for document information: a literal for plain ASCII, else UTF-16 with a byte-order mark.
QByteArray TextString(const String& S);
// A PDF name without its slash; delimiters, blanks and non-ASCII bytes as #xx.
QByteArray NameText(const String& S);
// Bytes inside a literal string: backslash, parentheses and line ends escaped.
QByteArray EscapeLiteral(const QByteArray& Bytes);

// The file as it is assembled: every line ends with CR LF; the offset of every object is taken just before
// its first line, in bytes. With a sink the bytes go out in blocks as they come.
struct TDocBuilder {
  QByteArray Out;
  std::vector<qint64> Offsets;
  TStream* Sink = nullptr;
  qint64 Flushed = 0;
  Integer FirstNumber = 1;
  qint64 Pos() const { return Flushed + Out.size(); }
  void Flush() {
    if (Sink && !Out.isEmpty()) {
      Sink->WriteBuffer(Out.constData(), Out.size());
      Flushed += Out.size();
      Out.truncate(0);
    }
  }
  void Raw(const QByteArray& B) {
    Out += B;
    if (Sink && Out.size() >= (1 << 20)) Flush();
  }
  void Line(const QByteArray& L) {
    if (L.isEmpty()) return;
    Raw(L);
    Raw("\r\n");
  }
  Integer Object() {
    Offsets.push_back(Pos());
    const Integer N = FirstNumber + Integer(Offsets.size()) - 1;
    Line(Num(N) + " 0 obj");
    return N;
  }
  // Another builder's objects, numbered on from this one's.
  void Append(const TDocBuilder& Other) {
    for (qint64 O : Other.Offsets) Offsets.push_back(Pos() + O);
    Raw(Other.Out);
  }
};
}  // namespace pdf_detail
