// PDF fonts: the font table's entries become standard Type 1 fonts or TrueType fonts with their widths,
// descriptors, encodings and, when asked, the embedded font program. Font files are found through
// fontconfig under the installed family that the Windows face maps to, and measured with FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/pdf/QRPDFFiltInternal.h"

using namespace pdf_detail;

namespace {
// Turns each entry of the font table into PDF font objects, either as one of the standard Type 1
// fonts or as a TrueType font measured from an installed file. An entry is a tab-separated key of
// face, style letters, charset and style name. The charset picks a code page table, characters
// outside that page are laid over its free codes by FontChars, and the writers derive both the
// widths and the encoding from the result, so the two agree. The code page tables are built once
// per process and shared behind one lock. FontObjectCount must agree with the number of objects
// the writers emit.
const char* const StandardBases[] = {"Courier", "Helvetica", "Times", "Symbol", "ZapfDingbats"};

// The bytes of the installed font file for a face and style; empty when there is none.
QByteArray FontFileData(const String& Face, bool Bold, bool Italic) {
  // The lock is held for the whole lookup, file read included, so fontconfig is entered here by
  // one thread at a time.
  static std::mutex Lock;
  std::lock_guard<std::mutex> G(Lock);
  if (!FcInit()) return {};
  const QByteArray Family = MapFontFamily(Face).toUtf8();
  FcPattern* Pat = FcPatternCreate();
  auto FreePat = ScopeGuard([&] { FcPatternDestroy(Pat); });
  FcPatternAddString(Pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.constData()));
  FcPatternAddInteger(Pat, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(Pat, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitution steps have to run before FcFontMatch, which expects a pattern with the
  // configuration's rules and the defaults filled in.
  FcConfigSubstitute(nullptr, Pat, FcMatchPattern);
  FcDefaultSubstitute(Pat);
  FcResult Res = FcResultNoMatch;
  // fontconfig answers with the closest font it knows, so a family that is not installed normally
  // yields another family's file and not an empty result.
  FcPattern* Match = FcFontMatch(nullptr, Pat, &Res);
  if (!Match) return {};
  auto FreeMatch = ScopeGuard([&] { FcPatternDestroy(Match); });
  // The path belongs to Match, so it may be used only until FreeMatch runs at the end of this
  // function.
  FcChar8* File = nullptr;
  if (FcPatternGetString(Match, FC_FILE, 0, &File) != FcResultMatch || !File) return {};
  std::ifstream In(reinterpret_cast<const char*>(File), std::ios::binary);
  if (!In) return {};
  std::string Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  return QByteArray(Bytes.data(), qsizetype(Bytes.size()));
}

// One library object serves the whole process, created on the first call. A failed start is
// remembered as null, so callers test the result before they open a face.
FT_Library FreeType() {
  static FT_Library Lib = [] {
    FT_Library L = nullptr;
    if (FT_Init_FreeType(&L)) L = nullptr;
    return L;
  }();
  return Lib;
}

// The advance of a character in a 1000-unit em; none for a character the face lacks (or for no character).
Integer GlyphAdvance(FT_Face F, double Em, char32_t Ch) {
  FT_Fixed Adv = 0;
  // Glyph 0 is the font's "missing" glyph. It is counted as width 0, so the width of its
  // placeholder box does not get into the table.
  const FT_UInt G = Ch ? FT_Get_Char_Index(F, Ch) : 0;
  if (G == 0 || FT_Get_Advance(F, G, FT_LOAD_NO_SCALE, &Adv)) Adv = 0;
  // The advance is unscaled, in font units: 1139 units in a 2048-unit em become 1139 * 1000 / 2048
  // = 556.
  return Integer(Round(double(Adv) * 1000.0 / Em));
}

// Widths of the characters of bytes First..255 in a 1000-unit em, from the installed font of a face; empty
// when the font cannot be read.
std::vector<Integer> InstalledWidths(const String& Face, bool Bold, bool Italic, const std::vector<char32_t>& Chars,
                                     int First) {
  // FreeType reads the face straight from this buffer without copying it, so File has to live
  // until FT_Done_Face.
  const QByteArray File = FontFileData(Face, Bold, Italic);
  FT_Face F = nullptr;
  if (File.isEmpty() || !FreeType() ||
      FT_New_Memory_Face(FreeType(), reinterpret_cast<const FT_Byte*>(File.constData()), FT_Long(File.size()), 0, &F))
    return {};
  const double Em = F->units_per_EM > 0 ? F->units_per_EM : 1000;
  std::vector<Integer> W;
  // Chars must hold 256 entries. The result has 256 - First widths, the first of them for byte
  // First, so the caller has to write the same First as /FirstChar.
  for (int b = First; b < 256; ++b) W.push_back(GlyphAdvance(F, Em, Chars[b]));
  FT_Done_Face(F);
  return W;
}

bool IsTrueTypeFile(const QByteArray& D) {
  // The length 4 is given because the signature contains zero bytes, at which a plain literal
  // would end. Files with other signatures, such as "OTTO" or a "ttcf" collection, are turned
  // down.
  return D.size() > 12 && (D.startsWith(QByteArray("\x00\x01\x00\x00", 4)) || D.startsWith("true"));
}
}  // namespace

namespace pdf_detail {
namespace {
// Guards the caches of the three functions below. It is not recursive, so each of them fetches the
// tables it needs from the others before it takes the lock.
std::mutex CodePageLock;
}

// The table is indexed by byte, with 0 for a byte that has no character. The returned reference
// stays valid after the lock is released, because map entries do not move and nothing erases them.
const std::vector<char32_t>& CodePageChars(Integer CP) {
  static std::map<Integer, std::vector<char32_t>> Cache;
  std::lock_guard<std::mutex> G(CodePageLock);
  auto It = Cache.find(CP);
  if (It != Cache.end()) return It->second;
  std::vector<char32_t> Chars(256, 0);
  try {
    TMBCSEncoding Enc(CP, false);
    for (int b = 1; b < 256; ++b) {
      const String U = Enc.GetString(TBytes(1, char(b)));
      // A byte that decodes to nothing, to several units or to the replacement character keeps its
      // 0 and so counts as free later.
      if (U.size() == 1 && U[0].unicode() != 0xFFFD) Chars[b] = U[0].unicode();
    }
  } catch (const Exception&) {
    // A code page the system does not know has no characters of its own: every one takes a free code.
  }
  return Cache.emplace(CP, std::move(Chars)).first->second;
}

// Lists, in ascending order, the codes whose character has no glyph name, which includes bytes
// without a character. FontChars hands them out by position, so a change in this order changes
// which code an extra character gets.
const std::vector<Byte>& FreeCodes(Integer CP) {
  static std::map<Integer, std::vector<Byte>> Cache;
  const std::vector<char32_t>& Chars = CodePageChars(CP);
  std::lock_guard<std::mutex> G(CodePageLock);
  auto It = Cache.find(CP);
  if (It != Cache.end()) return It->second;
  std::vector<Byte> Codes;
  // From 2 on, as the encoding's differences start there; tab and line ends keep their meaning.
  for (int b = 2; b < 256; ++b)
    if (b != 9 && b != 10 && b != 13 && b != 32 && GlyphNameOf(Chars[b]).isEmpty()) Codes.push_back(Byte(b));
  return Cache.emplace(CP, std::move(Codes)).first->second;
}

// The reverse of CodePageChars, from character to byte. Free codes are left out because a font may
// give them to other characters.
const std::unordered_map<char32_t, Byte>& CodePageBytes(Integer CP) {
  static std::map<Integer, std::unordered_map<char32_t, Byte>> Cache;
  const std::vector<char32_t>& Chars = CodePageChars(CP);
  const std::vector<Byte>& Free = FreeCodes(CP);
  std::lock_guard<std::mutex> G(CodePageLock);
  auto It = Cache.find(CP);
  if (It != Cache.end()) return It->second;
  std::unordered_map<char32_t, Byte> Bytes;
  // emplace keeps the first entry, so when two bytes stand for the same character the lower byte
  // wins.
  for (int b = 1; b < 256; ++b)
    if (Chars[b] && std::find(Free.begin(), Free.end(), Byte(b)) == Free.end()) Bytes.emplace(Chars[b], Byte(b));
  return Cache.emplace(CP, std::move(Bytes)).first->second;
}

QByteArray GlyphNameOf(char32_t Ch) {
  if (Ch == 0) return QByteArray();
  if (Ch <= 0xFFFF) return PDFGlyphName(char16_t(Ch)).toLatin1();
  if (Ch > 0x10FFFF) return QByteArray();
  // Characters above U+FFFF are named by their hexadecimal number: 0x1F600 gives "u1F600".
  return "u" + QByteArray::number(uint(Ch), 16).toUpper();
}
}  // namespace pdf_detail

Integer TQRPDFDocumentFilter::FontCodePage(Integer n) const {
  // The charset is the third field of the key; a missing or non-numeric field reads as 0.
  return CodePageOfCharset(FReportFonts->Strings(n).section(u'\t', 2, 2).toInt());
}

// Works on a copy, since the code page table is shared by all fonts of that page. The extra
// character at position i takes the free code at position i: with free codes 2, 3 and 4 and two
// extra characters, bytes 2 and 3 are replaced. Extra characters beyond the last free code are
// ignored.
std::vector<char32_t> TQRPDFDocumentFilter::FontChars(Integer n) const {
  std::vector<char32_t> Chars = CodePageChars(FontCodePage(n));
  auto It = FExtraChars.find(n);
  if (It == FExtraChars.end()) return Chars;
  const std::vector<Byte>& Free = FreeCodes(FontCodePage(n));
  for (size_t i = 0; i < It->second.size() && i < Free.size(); ++i) Chars[Free[i]] = It->second[i];
  return Chars;
}

void TQRPDFDocumentFilter::AddFontMap(const String& ssmap) {
  const qsizetype p = ssmap.indexOf(u':');
  // Spaces around both halves are dropped, so " Arial : Helvetica " is stored as
  // "Arial:Helvetica". WriteStandardFont takes the first entry that fits, so the order of the
  // calls matters.
  const String M = p < 0 ? ssmap.trimmed() : ssmap.left(p).trimmed() + u':' + ssmap.mid(p + 1).trimmed();
  if (FSubstitutedFonts->IndexOf(M) < 0) FSubstitutedFonts->Add(M);
}

void TQRPDFDocumentFilter::AddTTFont(const String& FontName) {
  for (Integer i = 0; i < FEmbedFonts->Count(); ++i)
    if (FEmbedFonts->Strings(i).compare(FontName, Qt::CaseInsensitive) == 0) return;
  FEmbedFonts->Add(FontName);
}

void TQRPDFDocumentFilter::AddCustomWidths(const String& FontName, const String& widthstr) {
  // The name has to be the style name, the key's fourth field, and not the face. The string is
  // parsed only when the font is written, so a list that is too short is reported there.
  FCustomWidths->Add(FontName, widthstr);
}

void TQRPDFDocumentFilter::AddCustomEncoding(const String& FontName, const String& encodingstr) {
  // The string is the inside of a /Differences array, such as "65 /B", and is copied into the file
  // as given. It is looked up by style name too, and only for TrueType fonts.
  FCustomEncodings->Add(FontName, encodingstr);
}

// A standard font is one object; a TrueType font is a font and its descriptor, plus the font file
// and its length when embedded. A writer that gains or loses an object needs the same change here.
Integer TQRPDFDocumentFilter::FontObjectCount(Integer n) const {
  if (FFontHandling == fhSubstitute) return 1;
  const String Face = FReportFonts->Strings(n).section(u'\t', 0, 0);
  // With fhNoEmbedding, faces registered through AddTTFont are still embedded.
  bool Embed = FFontHandling == fhAutoEmbed;
  for (Integer i = 0; i < FEmbedFonts->Count() && !Embed; ++i)
    Embed = FEmbedFonts->Strings(i).compare(Face, Qt::CaseInsensitive) == 0;
  return Embed ? 4 : 2;
}

void TQRPDFDocumentFilter::WriteFont(TDocBuilder& D, Integer n) {
  const QStringList Key = FReportFonts->Strings(n).split(u'\t');
  if (FFontHandling == fhSubstitute)
    WriteStandardFont(D, n, Key);
  else
    WriteTrueTypeFont(D, n, Key);
}

void TQRPDFDocumentFilter::WriteStandardFont(TDocBuilder& D, Integer n, const QStringList& Key) {
  const String Face = Key.value(0).toLower();
  const String Letters = Key.value(1);
  String Base = QStringLiteral("Courier");
  for (Integer i = 0; i < FSubstitutedFonts->Count(); ++i) {
    const String M = FSubstitutedFonts->Strings(i);
    if (!M.toLower().startsWith(Face)) continue;
    String Part = M.mid(M.indexOf(u':') + 1);
    if (M.indexOf(u':') < 0 || Part.isEmpty()) Part = QStringLiteral("Courier");
    Part = Part.section(u'-', 0, 0);
    Base = QStringLiteral("Courier");
    for (const char* S : StandardBases)
      if (Part.compare(QLatin1String(S), Qt::CaseInsensitive) == 0) Base = QLatin1String(S);
    break;
  }
  const bool B = Letters.contains(u'B'), I = Letters.contains(u'I');
  if (B || I) {
    Base += u'-';
    if (B) Base += QStringLiteral("Bold");
    if (I)
      Base += (Base.startsWith(QLatin1String("Helvetica")) || Base.startsWith(QLatin1String("Courier")))
                  ? QStringLiteral("Oblique")
                  : QStringLiteral("Italic");
  }
  // The plain Times face has no bare name among the standard fonts, unlike Courier and Helvetica.
  if (Base == QLatin1String("Times")) Base = QStringLiteral("Times-Roman");
  D.Object();
  D.Line("<<");
  D.Line("/Type /Font");
  D.Line("/Subtype /Type1");
  D.Line("/Name /F" + FontNo(n));
  D.Line("/BaseFont /" + Base.toLatin1());
  // Text of another code page keeps its letters: the upper half of the encoding follows that code page, and
  // characters no code page byte holds are named at the free codes they were given.
  const Integer CP = FontCodePage(n);
  const std::vector<char32_t>& Page = CodePageChars(CP);
  const std::vector<char32_t> Chars = FontChars(n);
  // Ends as the lowest code given to an extra character, or 256 when there is none; the loop runs
  // downwards so that the last hit is the lowest.
  int FirstExtra = 256;
  for (int b = 255; b >= 0; --b)
    if (Chars[b] != Page[b]) FirstExtra = b;
  const bool Symbolic = Base.startsWith(QLatin1String("Symbol")) || Base.startsWith(QLatin1String("ZapfDingbats"));
  if (FirstExtra == 256 && (CP == 1252 || Symbolic)) {
    D.Line("/Encoding /WinAnsiEncoding");
  } else {
    QByteArray Diff = "/Encoding << /Type /Encoding /BaseEncoding /WinAnsiEncoding /Differences [";
    // For 1252 just the replaced codes are listed, each with its own number. For other pages those
    // below 128 are listed that way, and one run from 128 names the whole upper half.
    const int Upper = CP == 1252 ? 256 : 128;
    for (int b = 0; b < Upper; ++b)
      if (Chars[b] != Page[b]) Diff += ' ' + Num(b) + " /" + GlyphNameOf(Chars[b]);
    if (Upper == 128) {
      Diff += " 128";
      for (int b = 128; b < 256; ++b) {
        const QByteArray Name = GlyphNameOf(Chars[b]);
        // Names in a run take consecutive codes, so a nameless code needs a filler; leaving it out
        // would shift each later letter by one.
        Diff += " /" + (Name.isEmpty() ? QByteArray("space") : Name);
      }
    }
    D.Line(Diff + " ] >>");
    // The standard fonts' own metrics have no widths for these letters: give those of the metric-compatible
    // installed face, or readers set the letters on top of each other.
    static const char* const Faces[] = {"Courier New", "Arial", "Times New Roman"};
    const int Kind = Base.startsWith(QLatin1String("Helvetica")) ? 1 : Base.startsWith(QLatin1String("Times")) ? 2 : 0;
    // Widths start at the space unless an extra character sits lower: with one at code 2,
    // /FirstChar is 2 and 254 widths follow.
    const int First = std::min(32, FirstExtra);
    const std::vector<Integer> W = InstalledWidths(QLatin1String(Faces[Kind]), B, I, Chars, First);
    if (!W.empty()) {
      D.Line("/FirstChar " + Num(First));
      D.Line("/LastChar 255");
      QByteArray L = "/Widths [ ";
      for (Integer V : W) L += Num(V) + ' ';
      D.Line(L + "]");
    }
  }
  D.Line(">>");
  D.Line("endobj");
}

// The checks that throw in this method all come before the first D.Object(), so a font that fails
// here leaves no half-written object in the builder.
void TQRPDFDocumentFilter::WriteTrueTypeFont(TDocBuilder& D, Integer n, const QStringList& Key) {
  const String Face = Key.value(0), Letters = Key.value(1), StyleName = Key.value(3);
  const bool Bold = Letters.contains(u'B'), Italic = Letters.contains(u'I');
  const QByteArray File = FontFileData(Face, Bold, Italic);
  if (File.isEmpty() || !IsTrueTypeFile(File) || !FreeType())
    throw EQRError(QStringLiteral("GetFontData error") + QStringLiteral(" (") + Face + u')');
  FT_Face F = nullptr;
  if (FT_New_Memory_Face(FreeType(), reinterpret_cast<const FT_Byte*>(File.constData()), FT_Long(File.size()), 0, &F))
    throw EQRError(QStringLiteral("GetFontData error") + QStringLiteral(" (") + Face + u')');
  // Declared after File, so the face is released before the buffer it reads from.
  auto FreeFace = ScopeGuard([&] { FT_Done_Face(F); });
  const double Em = F->units_per_EM > 0 ? F->units_per_EM : 1000;
  auto Scaled = [&](double V) { return Integer(Round(V * 1000.0 / Em)); };
  TTFontrec M;
  M.FileLength = uint32_t(File.size());
  M.Ascent = int16_t(Scaled(F->ascender));
  M.Descent = int16_t(Scaled(F->descender));
  M.BBox[0] = Scaled(F->bbox.xMin);
  M.BBox[1] = Scaled(F->bbox.yMin);
  M.BBox[2] = Scaled(F->bbox.xMax);
  M.BBox[3] = Scaled(F->bbox.yMax);
  // The angle is stored as 16.16 fixed point: -786432 / 65536 gives -12 degrees. A font without
  // this table keeps the default 0.
  if (auto* Post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(F, FT_SFNT_POST)))
    M.ItalicA = Integer(Round(double(Post->italicAngle) / 65536.0));
  // Symbolic only for the symbol class; an unclassified face still has a standard character set.
  if (auto* OS2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(F, FT_SFNT_OS2))) {
    // The class is the high byte and the subclass the low one, so 0x0805 is class 8. A font
    // without the table keeps the default flags of 32.
    switch (OS2->sFamilyClass >> 8) {
      case 0:
        M.Flags = 32;
        break;
      case 8:
        M.Flags = 32;
        break;
      case 10:
        M.Flags = 40;
        break;
      case 12:
        M.Flags = 4;
        break;
      default:
        M.Flags = 34;
    }
  }
  const std::vector<char32_t>& Page = CodePageChars(FontCodePage(n));
  const std::vector<char32_t> Chars = FontChars(n);
  auto Advance = [&](char32_t Ch) { return GlyphAdvance(F, Em, Ch); };
  M.FirstChar = 0;
  M.LastChar = 255;
  M.NumMetrics = 256;
  if (FCustomWidths->KeyExists(StyleName)) {
    QStringList Parts;
    for (const String& P : FCustomWidths->Value(StyleName).split(u' ', Qt::SkipEmptyParts))
      if (!P.trimmed().isEmpty()) Parts << P.trimmed();
    // Entries after the first 256 are ignored; fewer would leave codes without a width.
    if (Parts.size() < 256)
      throw ERangeError(Format(QStringLiteral("Not enough Custom widths (%d < 256) for font \"%s\"  "),
                               {Integer(Parts.size()), FReportFonts->Strings(n)}));
    // The custom widths describe the code page's characters; a free code given to another one takes its own.
    for (int i = 0; i < 256; ++i) M.Metrics.push_back(Chars[i] != Page[i] ? Advance(Chars[i]) : StrToInt(Parts[i]));
  } else {
    for (int b = 0; b < 256; ++b) M.Metrics.push_back(Advance(Chars[b]));
  }
  QByteArray Encoding;
  if (FCustomEncodings->KeyExists(StyleName)) {
    // The given differences come first; the free codes' own names follow and take their codes.
    QByteArray Extra;
    for (int b = 0; b < 256; ++b)
      if (Chars[b] != Page[b]) Extra += ' ' + Num(b) + " /" + GlyphNameOf(Chars[b]);
    Encoding = " <</Type/Encoding /Differences [ " + FCustomEncodings->Value(StyleName).toLatin1() + Extra + " ]>>";
  } else {
    // One number starts the run and 254 names follow for codes 2 to 255, with "space" holding the
    // place of nameless codes.
    Encoding = " <</Type/Encoding /Differences [ " + Num(M.FirstChar + 2) + ' ';
    for (int b = 2; b < 256; ++b) {
      const QByteArray Name = GlyphNameOf(Chars[b]);
      Encoding += '/' + (Name.isEmpty() ? QByteArray("space") : Name);
    }
    Encoding += "]>>";
  }
  // Asking FontObjectCount keeps the choice made here in step with the count it reports.
  const bool Embed = FontObjectCount(n) == 4;
  const QByteArray BaseName = NameText(StyleName);
  // The references below are computed from q: descriptor q + 1, font file q + 2, its length q + 3.
  // The D.Object() calls therefore have to stay in this order with nothing between them.
  const Integer q = D.Object();
  D.Line("<<");
  D.Line("/Type /Font");
  D.Line("/Subtype /TrueType");
  D.Line("/Name /F" + FontNo(n));
  D.Line("/BaseFont /" + BaseName);
  D.Line("/FirstChar " + Num(M.FirstChar));
  D.Line("/LastChar " + Num(M.LastChar));
  D.Line("/Widths [ ");
  QByteArray W;
  for (Integer V : M.Metrics) W += Num(V) + ' ';
  D.Line(W + " ]");
  D.Line("/Encoding " + Encoding);
  D.Line("/FontDescriptor " + Num(q + 1) + " 0 R");
  D.Line(">>");
  D.Line("endobj");
  D.Object();
  D.Line("<<");
  D.Line("/Type /FontDescriptor");
  D.Line("/Ascent " + Num(M.Ascent));
  D.Line("/Descent " + Num(M.Descent));
  // Italic is added on top of the class flags, so 34 becomes 98.
  D.Line("/Flags " + Num(M.Flags + (Italic ? 64 : 0)));
  D.Line("/FontBBox [ " + Num(M.BBox[0]) + ' ' + Num(M.BBox[1]) + ' ' + Num(M.BBox[2]) + ' ' + Num(M.BBox[3]) + " ]");
  D.Line("/FontName /" + BaseName);
  D.Line("/ItalicAngle " + Num(M.ItalicA));
  D.Line("/CapHeight " + Num(M.Ascent));
  D.Line("/StemV 80");
  if (Embed) D.Line("/FontFile2 " + Num(q + 2) + " 0 R");
  D.Line(">>");
  D.Line("endobj");
  if (Embed) {
    D.Object();
    D.Line("<<");
    // The file is stored uncompressed, so its coded and its decoded length are the same and both
    // entries can point to one object.
    D.Line("/Length " + Num(q + 3) + " 0 R /Length1 " + Num(q + 3) + " 0 R ");
    D.Line(">>");
    D.Line("stream");
    D.Out += File;
    // The line end before endstream is not part of the data and is not counted in the length.
    D.Line("\r\nendstream");
    D.Line("endobj");
    D.Object();
    D.Line("   " + Num(M.FileLength));
    D.Line("endobj");
  }
}
