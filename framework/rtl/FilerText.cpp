// The text form of layouts: the parser, and the conversions between the text and the binary form.
#include <QStringDecoder>
#include <charconv>
#include <cmath>
#include <cstring>

#include "framework/rtl/Filer.h"
#include "framework/rtl/FilerImpl.h"
#include "framework/rtl/SysUtils.h"

using namespace filer_detail;

// Converts component layouts between readable text and the binary stream form, and supplies the
// tokenizer that reads the text. In one direction the parser's current token drives a recursive
// converter that emits through a writer; in the other, a second converter walks a reader and
// appends to a string. The two converters mirror each other, so a change in what one produces
// needs a matching change in what the other accepts. The stream functions that follow connect them
// to input and output, add or strip the resource header, and guess a format from the leading
// bytes.
IMPLEMENT_CLASS(TParser, TObject)

namespace {
const char* const SIdentifierExpected = "Identifier expected";
const char* const SStringExpected = "String expected";
const char* const SNumberExpected = "Number expected";
const char* const SCharExpected = "'%1' expected";
const char* const SSymbolExpected = "%1 expected";
const char* const SInvalidBinary = "Invalid binary value";
const char* const SInvalidString = "Invalid string constant";
const char* const SInvalidInteger = "'%1' is not a valid integer value";
const char* const SInvalidFloat = "'%1' is not a valid floating point value";
const char* const SNestingTooDeep = "Objects nested too deeply";

bool IsIdentStart(QChar c) { return c == u'_' || (c.unicode() < 0x80 ? c.isLetter() : c.isLetter()); }
bool IsIdentChar(QChar c) { return c == u'_' || c.isLetterOrNumber(); }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
// Gives 0 to 15 for a hex digit of either case and -1 for anything else; the scanning loops use
// the negative result as their stop condition.
int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}

// Tries the strictest reading first: a byte order mark settles the encoding, otherwise the bytes
// must decode as UTF-8 without error. Plain ASCII passes that test too, so the ANSI fallback is
// reached only by bytes that are malformed as UTF-8. BOM reports the mark so that the caller can
// remember the format.
String DecodeText(const QByteArray& Bytes, bool& BOM) {
  BOM = Bytes.startsWith("\xEF\xBB\xBF");
  if (BOM) return QString::fromUtf8(Bytes.constData() + 3, Bytes.size() - 3);
  // Stateless makes a sequence cut off at the end of the data count as an error instead of being
  // kept for a next call, so hasError covers the whole input.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  String s = utf8.decode(Bytes);
  if (!utf8.hasError()) return s;
  // Not UTF-8: the ANSI code page, as older layouts are written.
  return TEncoding::ANSI()->GetString(Bytes);
}

// A floating-point value as the text form writes it: with eighteen decimals ("40273.000000000000000000",
// "0.500000000000000000"), the shape layout files have always had, so that a layout converted to binary and back
// reads as it was written. A value that eighteen decimals cannot hold exactly (1E-30, 1.5E20) keeps the shortest
// text that reads back as the same value.
String FixedFloatText(Extended Value) {
  constexpr int Decimals = 18;
  const String Shortest = FloatToText(Value);  // "40273", "0.5", "1E-30", "NAN"
  // NaN and the infinities have no decimal digits, so they must leave before the digit arithmetic
  // below.
  if (std::isnan(Value) || std::isinf(Value)) return Shortest;
  // Its digits and the power of ten of the first: d.ddd x 10^Exp.
  const bool Neg = Shortest.startsWith(u'-');
  String Mant = Neg ? Shortest.mid(1) : Shortest;
  int Exp = 0;
  if (const qsizetype E = Mant.indexOf(u'E'); E >= 0) {
    Exp = Mant.mid(E + 1).toInt();
    Mant.truncate(E);
    const qsizetype P = Mant.indexOf(u'.');
    Mant.remove(u'.');
    // Moves the exponent to the first digit. For "1.5E20" the point sits at index 1, so Exp stays
    // 20 and Mant becomes "15"; a mantissa without a point counts as having it after its last
    // digit.
    Exp += int(P < 0 ? Mant.size() : P) - 1;
  } else {
    const qsizetype P = Mant.indexOf(u'.');
    const String Whole = P < 0 ? Mant : Mant.left(P);
    Mant.remove(u'.');
    Exp = int(Whole.size()) - 1;
  }
  // Leading zeros carry no value, but each one removed lowers the power of the first digit. "0.05"
  // arrives here as "005" with Exp 0 and leaves as "5" with Exp -2.
  while (Mant.size() > 1 && Mant.startsWith(u'0')) {
    Mant.remove(0, 1);
    --Exp;
  }
  while (Mant.size() > 1 && Mant.endsWith(u'0')) Mant.chop(1);
  // Zero has no meaningful power of ten, and stripping its zeros may have lowered Exp, so it is
  // put back to 0.
  if (Mant == u"0") Exp = 0;
  // The decimals needed to show every digit: "5" with Exp -2 needs 2, "1" with Exp -30 needs 30
  // and so keeps its short form.
  const int Needed = std::max(0, int(Mant.size()) - 1 - Exp);
  // Values from 1E15 upwards keep the short form as well, whatever their digits.
  if (Exp >= 15 || Needed > Decimals) return Shortest;
  String Whole, Frac;
  if (Exp >= 0) {
    Whole = Mant.left(Exp + 1);
    // Puts back the trailing zeros that were stripped from a whole number: 1200 is held as "12"
    // with Exp 3 and gets two zeros here.
    if (Whole.size() < Exp + 1) Whole += String(Exp + 1 - Whole.size(), u'0');
    Frac = Mant.mid(Exp + 1);
  } else {
    Whole = QStringLiteral("0");
    Frac = String(-Exp - 1, u'0') + Mant;
  }
  // The count cannot go negative, because Frac holds exactly Needed digits and that was checked
  // against Decimals above. 0.05 ends as "0." followed by "05" and sixteen zeros.
  Frac += String(Decimals - Frac.size(), u'0');
  return (Neg ? QStringLiteral("-") : String()) + Whole + u'.' + Frac;
}

// Reads from the stream's current position, not from its start, so a caller may have consumed a
// header first. With nothing left the result is an empty array and the stream is not touched.
QByteArray ReadRest(TStream* Stream) {
  const Int64 left = Stream->Size() - Stream->Position();
  QByteArray data;
  if (left > 0) {
    data.resize(qsizetype(left));
    Stream->ReadBuffer(data.data(), left);
  }
  return data;
}
}  // namespace

// ---- TParser ------------------------------------------------------------------------------------------------------
TParser::TParser(TStream* Stream) {
  // The text is loaded whole, so the tokenizer can look ahead by index. The first token is fetched
  // right away: after construction Token is already valid and callers must not call NextToken to
  // begin.
  FText = DecodeText(ReadRest(Stream), FBOM);
  NextToken();
}

TParser::TParser(const String& Text) : FText(Text) {
  // The mark is neither a blank nor a letter, so left in place it would become the first token.
  if (FText.startsWith(QChar(0xFEFF))) {
    FText.remove(0, 1);
    FBOM = true;
  }
  NextToken();
}

// Does not return. The callers rely on the throw and carry on without a return of their own after
// a failed check.
void TParser::Error(const String& Message) {
  throw EParserError(QStringLiteral("%1 on line %2").arg(Message).arg(FSourceLine));
}

// Tests the current token without consuming it; the caller advances afterwards. The cases only
// choose the wording of the error, and a token that is a plain character is quoted in it.
void TParser::CheckToken(Char T) {
  if (FToken == T) return;
  if (T == toSymbol) Error(QString::fromLatin1(SIdentifierExpected));
  if (T == toString || T == toWString) Error(QString::fromLatin1(SStringExpected));
  if (T == toInteger || T == toFloat) Error(QString::fromLatin1(SNumberExpected));
  Error(QString::fromLatin1(SCharExpected).arg(T));
}

void TParser::CheckTokenSymbol(const String& S) {
  if (!TokenSymbolIs(S)) Error(QString::fromLatin1(SSymbolExpected).arg(S));
}

bool TParser::TokenSymbolIs(const String& S) const {
  return FToken == toSymbol && FTokenString.compare(S, Qt::CaseInsensitive) == 0;
}

String TParser::TokenString() const { return FTokenString; }

void TParser::SkipBlanks() {
  const qsizetype n = FText.size();
  // Everything up to and including the space counts as blank, control characters too. Only the
  // line feed advances the line number, so a CR LF pair counts once.
  while (FPos < n && FText[FPos].unicode() <= u' ') {
    if (FText[FPos] == u'\n') {
      ++FSourceLine;
      FLineStart = FPos + 1;
    }
    ++FPos;
  }
}

// Scans one token and leaves FPos just past it. FTokenStart stays at its first character, which
// TokenComponentIdent uses to lengthen the token later. Any character that starts no identifier,
// string or number becomes a token of its own, with the character itself as the token's kind.
Char TParser::NextToken() {
  SkipBlanks();
  const qsizetype n = FText.size();
  FTokenStart = FPos;
  FFloatType = Char(0);
  FTokenString.clear();
  if (FPos >= n) {
    FToken = toEOF;
    return FToken;
  }
  const QChar c = FText[FPos];
  if (IsIdentStart(c)) {
    ++FPos;
    while (FPos < n && IsIdentChar(FText[FPos])) ++FPos;
    FTokenString = FText.mid(FTokenStart, FPos - FTokenStart);
    FToken = toSymbol;
  } else if (c == u'\'' || c == u'#') {
    String s;
    bool wide = false;
    // Quoted runs and # codes that touch each other form one string: 'a'#13'b' is a single token
    // of three characters. A blank between them ends the token.
    for (;;) {
      if (FPos < n && FText[FPos] == u'#') {
        ++FPos;
        UInt64 code = 0;
        int digits = 0;
        if (FPos < n && FText[FPos] == u'$') {
          ++FPos;
          for (int h; FPos < n && (h = HexValue(FText[FPos])) >= 0; ++FPos, ++digits)
            if (code <= 0x10FFFF) code = code * 16 + UInt64(h);
        } else {
          for (; FPos < n && IsDigit(FText[FPos]); ++FPos, ++digits)
            if (code <= 0x10FFFF) code = code * 10 + UInt64(FText[FPos].unicode() - u'0');
        }
        // The accumulation loops stop adding once the code passes 0x10FFFF, so a long run of
        // digits cannot overflow and is still rejected here. A # with no digits fails as well.
        if (digits == 0 || code > 0x10FFFF) Error(QString::fromLatin1(SInvalidString));
        // A code beyond 16 bits becomes a surrogate pair. A surrogate given as its own code takes
        // the other branch, so two such codes in a row also build a pair.
        if (code > 0xFFFF) {
          const char32_t cp = char32_t(code);
          s += QString::fromUcs4(&cp, 1);
        } else {
          s += QChar(char16_t(code));
        }
        if (code > 255) wide = true;
      } else if (FPos < n && FText[FPos] == u'\'') {
        ++FPos;
        for (;;) {
          // A string must close on its own line; longer text is joined with + in ConvertValue.
          if (FPos >= n || FText[FPos] == u'\n' || FText[FPos] == u'\r') Error(QString::fromLatin1(SInvalidString));
          const QChar ch = FText[FPos];
          if (ch == u'\'') {
            // A doubled quote stands for one quote inside the string, so 'it''s' reads as it's.
            if (FPos + 1 < n && FText[FPos + 1] == u'\'') {
              s += u'\'';
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          if (ch.unicode() > 255) wide = true;
          s += ch;
          ++FPos;
        }
      } else {
        break;
      }
    }
    FTokenString = s;
    FToken = wide ? toWString : toString;
  } else if (c == u'$') {
    ++FPos;
    while (FPos < n && HexValue(FText[FPos]) >= 0) ++FPos;
    FTokenString = FText.mid(FTokenStart, FPos - FTokenStart);
    FToken = toInteger;
  } else if (IsDigit(c) || (c == u'-' && FPos + 1 < n && IsDigit(FText[FPos + 1]))) {
    ++FPos;
    while (FPos < n && IsDigit(FText[FPos])) ++FPos;
    FToken = toInteger;
    if (FPos < n && FText[FPos] == u'.') {
      ++FPos;
      while (FPos < n && IsDigit(FText[FPos])) ++FPos;
      FToken = toFloat;
    }
    if (FPos < n && (FText[FPos] == u'e' || FText[FPos] == u'E')) {
      qsizetype p = FPos + 1;
      if (p < n && (FText[p] == u'+' || FText[p] == u'-')) ++p;
      // The exponent is taken only if it has at least one digit. In "1e" the position goes back to
      // the e, which then starts the next token.
      if (p < n && IsDigit(FText[p])) {
        while (p < n && IsDigit(FText[p])) ++p;
        FPos = p;
        FToken = toFloat;
      }
    }
    FTokenString = FText.mid(FTokenStart, FPos - FTokenStart);
    if (FPos < n) {
      // A type letter directly after the number is consumed but kept out of FTokenString, so the
      // digits still parse on their own. It turns even a whole number into toFloat: 125000c has
      // the text "125000" and the type C.
      const char16_t s = FText[FPos].toUpper().unicode();
      if (s == u'C' || s == u'D' || s == u'S' || s == u'F') {
        FFloatType = FText[FPos].toUpper();
        FToken = toFloat;
        ++FPos;
      }
    }
  } else {
    FToken = c;
    FTokenString = String(c);
    ++FPos;
  }
  return FToken;
}

Int64 TParser::TokenInt() {
  if (FToken != toInteger) CheckToken(toInteger);
  bool ok = false;
  Int64 v = 0;
  if (FTokenString.startsWith(u'$')) {
    // Hex is read as unsigned and then reinterpreted, so all 64 bits can be given:
    // $FFFFFFFFFFFFFFFF yields -1. Decimal text must fit the signed range.
    const UInt64 u = FTokenString.mid(1).toULongLong(&ok, 16);
    v = Int64(u);
  } else {
    v = FTokenString.toLongLong(&ok, 10);
  }
  if (!ok) Error(QString::fromLatin1(SInvalidInteger).arg(FTokenString));
  return v;
}

Extended TParser::TokenFloat() {
  if (FToken != toFloat && FToken != toInteger) CheckToken(toFloat);
  const QByteArray text = FTokenString.toLatin1();
  long double v = 0;
  const char* first = text.constData();
  const char* last = first + text.size();
  if (first != last && *first == '$') return Extended(TokenInt());
  // from_chars ignores the locale, so the decimal separator is a point on every host. Both the
  // error code and the end position are checked, since it would otherwise accept a valid beginning
  // and ignore the rest.
  const auto r = std::from_chars(first, last, v);
  if (r.ec != std::errc() || r.ptr != last) Error(QString::fromLatin1(SInvalidFloat).arg(FTokenString));
  return v;
}

// Extends the current identifier over dotted parts, as in Form1.Button1, by scanning the text
// directly. No blanks are allowed around the dots, and the token remains a symbol.
String TParser::TokenComponentIdent() {
  CheckToken(toSymbol);
  const qsizetype n = FText.size();
  while (FPos < n && FText[FPos] == u'.') {
    ++FPos;
    if (FPos >= n || !IsIdentStart(FText[FPos])) Error(QString::fromLatin1(SIdentifierExpected));
    while (FPos < n && IsIdentChar(FText[FPos])) ++FPos;
  }
  FTokenString = FText.mid(FTokenStart, FPos - FTokenStart);
  return FTokenString;
}

// Must be called while { is the current token, because it reads on from FPos instead of going
// through NextToken, which would split the digits into numbers and names. It stops in front of the
// closing brace, so the caller's next NextToken returns it.
QByteArray TParser::HexToBinary() {
  QByteArray out;
  const qsizetype n = FText.size();
  int hi = -1;
  for (;;) {
    if (FPos >= n) Error(QString::fromLatin1(SInvalidBinary));
    const QChar c = FText[FPos];
    if (c == u'}') break;
    if (c.unicode() <= u' ') {
      if (c == u'\n') {
        ++FSourceLine;
        FLineStart = FPos + 1;
      }
      ++FPos;
      continue;
    }
    const int v = HexValue(c);
    if (v < 0) Error(QString::fromLatin1(SInvalidBinary));
    if (hi < 0) {
      hi = v;
    } else {
      out.append(char(hi * 16 + v));
      hi = -1;
    }
    ++FPos;
  }
  // Blanks may fall anywhere, even between the two digits of a byte, but an odd number of digits
  // is an error.
  if (hi >= 0) Error(QString::fromLatin1(SInvalidBinary));
  return out;
}

void TParser::HexToBinary(TStream* Stream) {
  const QByteArray data = HexToBinary();
  if (!data.isEmpty()) Stream->WriteBuffer(data.constData(), data.size());
}

// ---- text to binary -------------------------------------------------------------------------------------------
namespace {
// Recursive descent over the parser's tokens. Each Convert method expects its first token to be
// current and leaves the token after its construct current, which is what lets the loops test for
// end, ) or > without looking ahead.
class TTextToBinary {
 public:
  TTextToBinary(TParser& P, TWriter& W) : FP(P), FW(W) {}

  void ConvertObject() {
    Nest n(*this);
    const bool inh = FP.TokenSymbolIs(QStringLiteral("inherited"));
    const bool inl = FP.TokenSymbolIs(QStringLiteral("inline"));
    if (!inh && !inl) FP.CheckTokenSymbol(QStringLiteral("object"));
    FP.NextToken();
    FP.CheckToken(toSymbol);
    String objName;
    // The first identifier is taken as the class until a colon shows that it was the name: "object
    // Button1: TButton" has both, "object TForm1" has a class only and an empty name.
    String objType = FP.TokenString();
    FP.NextToken();
    if (FP.Token() == u':') {
      FP.NextToken();
      FP.CheckToken(toSymbol);
      objName = objType;
      objType = FP.TokenString();
      FP.NextToken();
      // A unit-qualified class name keeps its last part.
      while (FP.Token() == u'.') {
        FP.NextToken();
        FP.CheckToken(toSymbol);
        objType = FP.TokenString();
        FP.NextToken();
      }
    }
    TFilerFlags flags;
    if (inh) flags << ffInherited;
    if (inl) flags << ffInline;
    Integer pos = 0;
    if (FP.Token() == u'[') {
      FP.NextToken();
      FP.CheckToken(toInteger);
      const Int64 p = FP.TokenInt();
      if (p < INT32_MIN || p > INT32_MAX) FP.Error(QString::fromLatin1(SInvalidPropertyValue));
      pos = Integer(p);
      FP.NextToken();
      FP.CheckToken(u']');
      FP.NextToken();
      flags << ffChildPos;
    }
    FW.WritePrefix(flags, pos);
    // The binary form holds the class before the name, the reverse of the text.
    WriteName(objType);
    WriteName(objName);
    // Properties come before children: the first nested object keyword ends the property list, and
    // from then on only objects are accepted up to end. At the end of the text ConvertProperty
    // fails on the missing identifier, so the loop cannot run forever.
    while (!(FP.TokenSymbolIs(QStringLiteral("end")) || FP.TokenSymbolIs(QStringLiteral("object")) ||
             FP.TokenSymbolIs(QStringLiteral("inherited")) || FP.TokenSymbolIs(QStringLiteral("inline"))))
      ConvertProperty();
    // Every object carries two terminators, this one for its properties and a second for its
    // children, written even when a list is empty.
    FW.WriteListEnd();
    while (!FP.TokenSymbolIs(QStringLiteral("end"))) ConvertObject();
    FW.WriteListEnd();
    FP.NextToken();
  }

 private:
  // Counts one level for the lifetime of a call, on every way out of it. Objects and values share
  // the counter, and a simple value takes a level too, so recursion depth is bounded whatever the
  // mix.
  struct Nest {
    explicit Nest(TTextToBinary& T) : FT(T) {
      if (++FT.FDepth > MaxNesting) FT.FP.Error(QString::fromLatin1(SNestingTooDeep));
    }
    ~Nest() { --FT.FDepth; }
    TTextToBinary& FT;
  };

  void WriteName(const String& Name) {
    // The limit is on UTF-8 bytes, not characters: 128 two-byte letters make 256 and are refused.
    if (Name.toUtf8().size() > 255) FP.Error(QString::fromLatin1(SStringTooLong));
    FW.WriteStr(Name);
  }

  void ConvertProperty() {
    FP.CheckToken(toSymbol);
    String name = FP.TokenString();
    FP.NextToken();
    while (FP.Token() == u'.') {
      FP.NextToken();
      FP.CheckToken(toSymbol);
      name += u'.' + FP.TokenString();
      FP.NextToken();
    }
    WriteName(name);
    FP.CheckToken(u'=');
    FP.NextToken();
    ConvertValue();
  }

  void ConvertValue() {
    Nest n(*this);
    const Char t = FP.Token();
    if (t == toString || t == toWString) {
      String s = FP.TokenString();
      while (FP.NextToken() == u'+') {
        FP.NextToken();
        if (FP.Token() != toString && FP.Token() != toWString) FP.CheckToken(toString);
        s += FP.TokenString();
      }
      FW.WriteString(s);
      // Returns here because the loop looking for + has already moved past the string; the
      // NextToken at the end of the method would skip a token.
      return;
    }
    if (t == toSymbol) {
      const String ident = FP.TokenComponentIdent();
      WriteIdentChecked(ident);
    } else if (t == toInteger) {
      FW.WriteInteger(FP.TokenInt());
    } else if (t == toFloat) {
      const Extended v = FP.TokenFloat();
      switch (FP.FloatType().unicode()) {
        case u'S':
          FW.WriteSingle(Single(v));
          break;
        case u'C': {
          // The text holds the currency's raw (scaled by 10,000) value.
          if (!(v > -9.2233720368547758e18L && v < 9.2233720368547758e18L))
            FP.Error(QString::fromLatin1(SInvalidPropertyValue));
          // The range was checked first because llroundl has no defined result outside the
          // integer's range. 125000c is stored as raw 125000, an amount of 12.5.
          FW.WriteCurrency(Currency::FromRaw(Int64(std::llroundl(v))));
          break;
        }
        case u'D':
          FW.WriteDate(TDateTime(double(v)));
          break;
        default:
          FW.WriteFloat(v);
          break;
      }
    } else if (t == u'[') {
      FP.NextToken();
      FW.WriteValue(vaSet);
      if (FP.Token() != u']')
        for (;;) {
          // Set elements may be names or integers; both are stored as their text.
          if (FP.Token() != toInteger) FP.CheckToken(toSymbol);
          WriteName(FP.TokenString());
          if (FP.NextToken() == u']') break;
          FP.CheckToken(u',');
          FP.NextToken();
        }
      // An empty string ends the set. No element can be mistaken for it, since name and integer
      // tokens have at least one character.
      FW.WriteStr(String());
    } else if (t == u'(') {
      FP.NextToken();
      FW.WriteListBegin();
      while (FP.Token() != u')') ConvertValue();
      FW.WriteListEnd();
    } else if (t == u'{') {
      // Relies on { still being the current token here; the NextToken that follows picks up the
      // closing brace.
      FW.WriteBinary(FP.HexToBinary());
      FP.NextToken();
      FP.CheckToken(u'}');
    } else if (t == u'<') {
      FP.NextToken();
      FW.WriteValue(vaCollection);
      while (FP.Token() != u'>') {
        FP.CheckTokenSymbol(QStringLiteral("item"));
        FP.NextToken();
        // The bracketed number of an item is optional and goes ahead of the item's list, where the
        // text writer looks for it.
        if (FP.Token() == u'[') {
          FP.NextToken();
          FP.CheckToken(toInteger);
          FW.WriteInteger(FP.TokenInt());
          FP.NextToken();
          FP.CheckToken(u']');
          FP.NextToken();
        }
        FW.WriteListBegin();
        while (!FP.TokenSymbolIs(QStringLiteral("end"))) ConvertProperty();
        FP.NextToken();
        // Ends the item's properties; the one after the loop ends the collection itself.
        FW.WriteListEnd();
      }
      FW.WriteListEnd();
    } else {
      FP.Error(QString::fromLatin1(SInvalidPropertyValue));
    }
    FP.NextToken();
  }

  void WriteIdentChecked(const String& Ident) {
    if (Ident.toUtf8().size() > 255) FP.Error(QString::fromLatin1(SStringTooLong));
    FW.WriteIdent(Ident);
  }

  TParser& FP;
  TWriter& FW;
  int FDepth = 0;
};

// ---- binary to text ----------------------------------------------------------------------------------------------
class TBinaryToText {
 public:
  TBinaryToText(TReader& R, bool Utf8) : FR(R), FUtf8(Utf8) {}
  String Out;

  void ConvertObject() {
    Nest n(*this);
    TFilerFlags flags;
    Integer pos = 0;
    // Reads in the order TTextToBinary writes: prefix, class, name, properties, children.
    FR.ReadPrefix(flags, pos);
    const String className = FR.ReadStr();
    const String objName = FR.ReadStr();
    WriteIndent();
    if (flags.Contains(ffInherited))
      Out += QLatin1String("inherited ");
    else if (flags.Contains(ffInline))
      Out += QLatin1String("inline ");
    else
      Out += QLatin1String("object ");
    if (!objName.isEmpty()) Out += objName + QLatin1String(": ");
    Out += className;
    if (flags.Contains(ffChildPos)) Out += QStringLiteral(" [%1]").arg(pos);
    Out += sLineBreak;
    ++FLevel;
    while (!FR.EndOfList()) ConvertProperty();
    FR.ReadListEnd();
    while (!FR.EndOfList()) ConvertObject();
    FR.ReadListEnd();
    --FLevel;
    WriteIndent();
    Out += QLatin1String("end");
    Out += sLineBreak;
  }

 private:
  struct Nest {
    explicit Nest(TBinaryToText& T) : FT(T) {
      if (++FT.FDepth > MaxNesting) throw EReadError(QString::fromLatin1(SInvalidImage));
    }
    ~Nest() { --FT.FDepth; }
    TBinaryToText& FT;
  };

  void WriteIndent() { Out += String(FLevel * 2, u' '); }
  void NewLine() {
    Out += sLineBreak;
    WriteIndent();
  }

  void ConvertProperty() {
    WriteIndent();
    Out += FR.ReadStr();
    Out += QLatin1String(" = ");
    ConvertValue();
    Out += sLineBreak;
  }

  // Tells whether a character may stand inside quotes. Quotes and control characters may not, and
  // without UTF-8 output nothing above 127 may; these are written as # codes. With UTF-8 a
  // surrogate needs its partner beside it, because a lone one cannot be encoded.
  bool Literal(const String& S, qsizetype I) const {
    const QChar c = S[I];
    if (c < u' ' || c == u'\'') return false;
    if (c.unicode() <= 127) return true;
    if (!FUtf8) return false;
    if (c.isHighSurrogate()) return I + 1 < S.size() && S[I + 1].isLowSurrogate();
    if (c.isLowSurrogate()) return I > 0 && S[I - 1].isHighSurrogate();
    return true;
  }

  // Writes alternating quoted runs and # codes, broken with + after about 64 characters. The
  // length is counted in source characters from K, the start of the line, not in the width of the
  // output. A string of 100 characters starts on a new line and splits into 64 and 36.
  void WriteString(const String& W) {
    constexpr qsizetype LineLength = 64;
    const qsizetype L = W.size();
    if (L == 0) {
      Out += QLatin1String("''");
      return;
    }
    qsizetype I = 0;
    ++FLevel;
    if (L > LineLength) NewLine();
    qsizetype K = I;
    do {
      bool lineBreak = false;
      if (Literal(W, I)) {
        const qsizetype J = I;
        do {
          ++I;
        } while (I < L && Literal(W, I) && (I - K) < LineLength);
        // Never split a surrogate pair across lines.
        if (I < L && W[I].isLowSurrogate() && Literal(W, I)) ++I;
        if ((I - K) >= LineLength) lineBreak = true;
        // Two quoted runs never touch: a run ends at a character that needs a # code, at a line
        // break with +, or at the end of the string. Touching runs would be read back as one
        // string with a quote in the middle.
        Out += u'\'';
        Out += W.mid(J, I - J);
        Out += u'\'';
      } else {
        Out += u'#';
        Out += QString::number(W[I].unicode());
        ++I;
        if ((I - K) >= LineLength) lineBreak = true;
      }
      if (lineBreak && I < L) {
        Out += QLatin1String(" +");
        NewLine();
        K = I;
      }
    } while (I < L);
    --FLevel;
  }

  void ConvertBinary() {
    const QByteArray data = FR.ReadBinary();
    constexpr qsizetype BytesPerLine = 32;
    Out += u'{';
    ++FLevel;
    // Up to 31 bytes stay on the property's line; from 32 on, each group of 32 gets its own line.
    // The parser skips the added blanks.
    const bool multiLine = data.size() >= BytesPerLine;
    for (qsizetype i = 0; i < data.size(); i += BytesPerLine) {
      if (multiLine) NewLine();
      Out += QString::fromLatin1(data.mid(i, BytesPerLine).toHex().toUpper());
    }
    --FLevel;
    Out += u'}';
  }

  void ConvertValue() {
    Nest n(*this);
    // NextValue only looks at the type, so each case must consume the value itself, with ReadValue
    // for the containers and the typed read for the others.
    switch (FR.NextValue()) {
      case vaList:
        FR.ReadValue();
        Out += u'(';
        ++FLevel;
        while (!FR.EndOfList()) {
          // The line break is also the separator, as list elements have no commas. Without a
          // blank, two neighbouring strings would be parsed as one.
          NewLine();
          ConvertValue();
        }
        FR.ReadListEnd();
        --FLevel;
        Out += u')';
        break;
      case vaInt8:
      case vaInt16:
      case vaInt32:
      case vaInt64:
        Out += QString::number(FR.ReadInt64());
        break;
      case vaExtended:
      case vaDouble:
        Out += FixedFloatText(FR.ReadFloat());
        break;
      case vaSingle:
        Out += FloatToText(FR.ReadSingle(), true) + u's';
        break;
      case vaCurrency:
        // Writes the raw scaled integer, so no decimal conversion can alter the amount: 12.5
        // becomes 125000c.
        Out += QString::number(FR.ReadCurrency().Val) + u'c';
        break;
      case vaDate:
        Out += FloatToText(FR.ReadDate().Val) + u'd';
        break;
      case vaString:
      case vaLString:
      case vaWString:
      case vaUTF8String:
        WriteString(FR.ReadString());
        break;
      case vaIdent:
      case vaFalse:
      case vaTrue:
      case vaNil:
      case vaNull:
        Out += FR.ReadIdent();
        break;
      case vaBinary:
        ConvertBinary();
        break;
      case vaSet: {
        FR.ReadValue();
        Out += u'[';
        for (int i = 0;; ++i) {
          const String s = FR.ReadStr();
          if (s.isEmpty()) break;
          if (i > 0) Out += QLatin1String(", ");
          Out += s;
        }
        Out += u']';
        break;
      }
      case vaCollection:
        FR.ReadValue();
        Out += u'<';
        ++FLevel;
        while (!FR.EndOfList()) {
          NewLine();
          Out += QLatin1String("item");
          const TValueType v = FR.NextValue();
          // An integer in front of the item's list is its optional number; ConvertValue prints it
          // between the brackets.
          if (v == vaInt8 || v == vaInt16 || v == vaInt32) {
            Out += QLatin1String(" [");
            ConvertValue();
            Out += u']';
          }
          Out += sLineBreak;
          FR.CheckValue(vaList);
          ++FLevel;
          while (!FR.EndOfList()) ConvertProperty();
          FR.ReadListEnd();
          --FLevel;
          WriteIndent();
          Out += QLatin1String("end");
        }
        FR.ReadListEnd();
        --FLevel;
        Out += u'>';
        break;
      default:
        throw EReadError(QString::fromLatin1(SInvalidImage));
    }
  }

  TReader& FR;
  bool FUtf8;
  int FLevel = 0;
  int FDepth = 0;
};
}  // namespace

void ObjectTextToBinary(TStream* Input, TStream* Output, TStreamOriginalFormat& OriginalFormat) {
  TParser parser(Input);
  // Set before the conversion starts, so the caller learns the format even if the text turns out
  // to be invalid.
  OriginalFormat = parser.HadBOM() ? sofUTF8Text : sofText;
  TWriter writer(Output, 4096);
  writer.WriteSignature();
  TTextToBinary(parser, writer).ConvertObject();
  // The writer collects output in a buffer of 4096 bytes; this passes on what is left in it.
  writer.FlushBuffer();
}

void ObjectTextToBinary(TStream* Input, TStream* Output) {
  TStreamOriginalFormat fmt;
  ObjectTextToBinary(Input, Output, fmt);
}

// Builds the complete text in memory first, so a malformed input throws before anything is written
// to Output. The bytes are UTF-8 for either format; the format decides on the byte order mark and
// on whether characters above 127 in strings are written directly or as # codes.
void ObjectBinaryToText(TStream* Input, TStream* Output, TStreamOriginalFormat OriginalFormat) {
  const bool utf8 = OriginalFormat == sofUTF8Text;
  String text;
  {
    TReader reader(Input, 4096);
    reader.ReadSignature();
    TBinaryToText conv(reader, utf8);
    // Only a size hint to limit reallocation. The cap keeps the request at 134,217,728 characters
    // at most, however large the input is.
    conv.Out.reserve(qsizetype(std::min<Int64>(Input->Size() - Input->Position(), 1 << 26) * 2));
    conv.ConvertObject();
    text = std::move(conv.Out);
  }
  QByteArray bytes;
  if (utf8) bytes = "\xEF\xBB\xBF";
  bytes += text.toUtf8();
  Output->WriteBuffer(bytes.constData(), bytes.size());
}

void ObjectBinaryToText(TStream* Input, TStream* Output) { ObjectBinaryToText(Input, Output, sofText); }

void ObjectResourceToText(TStream* Input, TStream* Output) {
  ReadResHeader(Input);
  ObjectBinaryToText(Input, Output);
}

// Converts into memory first, because the header needs the class name and comes before the data.
// The name is read back from the binary form rather than from the text, so both agree.
void ObjectTextToResource(TStream* Input, TStream* Output) {
  TMemoryStream bin;
  ObjectTextToBinary(Input, &bin);
  // The resource is named after the root's class.
  String className;
  {
    bin.SetPosition(0);
    TReader reader(&bin, 4096);
    reader.ReadSignature();
    TFilerFlags flags;
    Integer pos = 0;
    reader.ReadPrefix(flags, pos);
    className = reader.ReadStr();
  }
  Int64 fixup = 0;
  WriteResourceHeader(Output, className, fixup);
  Output->WriteBuffer(bin.Memory(), bin.Size());
  // Must come after the data has been written; fixup carries the value that WriteResourceHeader
  // handed out for this step.
  FixupResourceHeader(Output, fixup);
}

// Looks at no more than the first 256 bytes and puts the position back, so the same stream can go
// straight to a converter. Text is recognised by its opening keyword after optional blanks; if the
// blanks fill the whole sample, the result is sofUnknown.
TStreamOriginalFormat TestStreamFormat(TStream* Stream) {
  const Int64 pos = Stream->Position();
  char buf[256];
  const Integer n = std::max(0, Stream->Read(buf, sizeof buf));
  Stream->SetPosition(pos);
  if (n >= 4 && std::memcmp(buf, "TPF0", 4) == 0) return sofBinary;
  if (n >= 3 && Byte(buf[0]) == 0xFF && buf[1] == 10 && buf[2] == 0) return sofBinary;
  Integer i = 0;
  const bool bom = n >= 3 && std::memcmp(buf, "\xEF\xBB\xBF", 3) == 0;
  if (bom) i = 3;
  while (i < n && Byte(buf[i]) <= ' ') ++i;
  // Matches a whole word in any letter case, provided kw is in lower case. "Object Form1" matches
  // while "objects" does not, as a blank or the end of the sample must follow.
  auto keyword = [&](const char* kw) {
    const Integer len = Integer(std::strlen(kw));
    if (i + len > n) return false;
    for (Integer k = 0; k < len; ++k)
      if (std::tolower(Byte(buf[i + k])) != kw[k]) return false;
    return i + len == n || Byte(buf[i + len]) <= ' ';
  };
  if (keyword("object") || keyword("inherited") || keyword("inline")) return bom ? sofUTF8Text : sofText;
  return sofUnknown;
}
