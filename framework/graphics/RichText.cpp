// RTF reading and writing for the rich-text document: font and colour tables, character formatting
// (font, size, bold, italic, underline, strike, colours, super/subscript), paragraph formatting
// (alignment, indents, spacing, line spacing, tab stops, bullets), Unicode and code-page escapes, groups,
// ignorable and skipped destinations, fields (their result text) and simple tables (cells as tabs).
#include "framework/graphics/RichText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"

namespace {

// An inch is 1440 twips and 96 pixels, so 1440 / 96 = 15; \li720 becomes a margin of 48 pixels.
// The reader divides by this and DocumentToRtf multiplies, so both directions must use the same
// value.
constexpr double TwipsPerPixel = 15.0;  // the document keeps lengths in 96-dpi pixels
// Upper bound for the reader's stack of group states. Each opening brace copies a whole
// TGroupState, tab stops included, so damaged input made of braces would otherwise use up memory.
constexpr int MaxDepth = 5000;
// Indents, spacing, line heights and tab stops are kept within 22 inches (the largest page RTF readers
// take): larger values come only from damaged files and make the layout crawl.
constexpr int MaxParaTwips = 31680;
// Clamps in both directions because indents may be negative, as in a hanging first line. The limit
// of 31680 twips comes to 2112 pixels.
int ParaTwips(int Value) { return std::clamp(Value, -MaxParaTwips, MaxParaTwips); }
// Multiple line spacing (\slN\slmult1, N/240 lines) is kept within ten lines: a line of the largest font
// with more than that is taller than a page.
constexpr int MaxLineMultiple = 2400;

// Code page of a font charset (\fcharsetN).
int CodePageOfCharset(int Charset) {
  // Zero and -1 mean different things to the caller: TRtfReader::Decode accepts any code page from
  // 0 up, so 0 really selects undecoded bytes, while -1 leaves the code page of \ansicpg in force.
  switch (Charset) {
    case 0:
      return 1252;
    case 2:
      return 0;  // symbol: bytes as they are
    case 77:
      return 10000;
    case 128:
      return 932;
    case 129:
      return 949;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    case 255:
      return 437;
    default:
      return -1;  // the document's code page
  }
}

// Decodes single bytes of a code page (cached per code page).
class TCodePages {
 public:
  // Turns a run of bytes into text in one call. Code pages 0 and 28591 map each byte to the
  // character of the same number, 1252 uses the table below, and the others go through TEncoding.
  // Callers should pass neighbouring bytes together, because a double-byte character split over
  // two calls cannot be put together again.
  QString Decode(int CodePage, const QByteArray& Bytes) {
    if (CodePage == 0 || CodePage == 1252 || CodePage == 28591) {
      if (CodePage == 1252) return Cp1252(Bytes);
      return QString::fromLatin1(Bytes);
    }
    // A code page that cannot be had is stored as a null entry. The lookup and its exception then
    // happen once for each number instead of once for each run of text.
    auto it = FEncodings.find(CodePage);
    if (it == FEncodings.end()) {
      std::unique_ptr<TEncoding> e;
      try {
        e.reset(TEncoding::GetEncoding(CodePage));
      } catch (const Exception&) {
      }
      it = FEncodings.emplace(CodePage, std::move(e)).first;
    }
    // Null marks a code page that GetEncoding refused; the text is then read as 1252 rather than
    // lost.
    if (!it->second) return Cp1252(Bytes);
    return it->second->GetString(Bytes);
  }

 private:
  static QString Cp1252(const QByteArray& Bytes) {
    // Characters for bytes 0x80 to 0x9F, the only range where 1252 differs from Latin-1. Byte 0x95
    // is entry 21, the bullet U+2022. The positions 1252 leaves undefined, such as 0x81, keep
    // their own number.
    static const char16_t high[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    // The string starts uninitialised, which is fine because the loop writes exactly one character
    // for each byte.
    QString s(Bytes.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (char c : Bytes) {
      const auto b = static_cast<unsigned char>(c);
      *out++ = (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return s;
  }
  std::map<int, std::unique_ptr<TEncoding>> FEncodings;
};

// Character formatting of one group. The defaults are what \plain goes back to, apart from the
// font, which \plain takes from \deff.
struct TCharState {
  // -1 means no font chosen yet: CharFormat then uses the default font, and Decode stays with the
  // document's code page.
  int Font = -1;
  // Half points as in \fsN, so 24 is 12 points.
  int HalfPoints = 24;
  bool Bold = false, Italic = false, Strike = false;
  int Underline = 0;  // 0 none, 1 single, 2 double, 3 dotted, 4 word
  int Color = 0;      // colour table index, 0 = auto
  int Back = 0;
  int Script = 0;  // 1 super, -1 sub
  bool Hidden = false;
};

// Paragraph formatting as collected from the control words, still in twips. \pard replaces the
// whole structure, so a field added here is reset by it through its default value.
struct TParaState {
  int Align = 0;                                              // 0 left, 1 centre, 2 right, 3 justify
  int Left = 0, Right = 0, First = 0, Before = 0, After = 0;  // twips
  int LineSpacing = 0;
  bool LineMult = false;
  std::vector<std::pair<int, int>> Tabs;  // position in twips, kind (0 left, 1 centre, 2 right, 3 decimal)
  // Set by \tqr, \tqc or \tqdec and used up by the next \tx or \tb, because RTF names the kind of
  // a tab stop before its position.
  int PendingTabKind = 0;
  bool Bullet = false;
};

enum class TDest { Text, FontTable, ColorTable, Skip, FieldResult };

// Everything a brace saves and restores. An opening brace pushes a copy and a closing brace drops
// it, so formatting changed in a group ends with the group. Dest is copied too, which is why
// groups nested in a skipped destination are skipped without further checks.
struct TGroupState {
  TCharState Char;
  TParaState Para;
  TDest Dest = TDest::Text;
  int UnicodeSkip = 1;
  // Font table entry being read.
  bool InFontEntry = false;
};

// One font of the font table. A CodePage of -1 means that the font names none and the document's
// code page applies.
struct TFontEntry {
  QString Name;
  int CodePage = -1;
};

// The control words the reader acts on.
enum class TWord : unsigned char {
  Unknown,
  SkippedDest,
  Bin,
  FontTbl,
  ColorTbl,
  Pn,
  PnLvlBlt,
  PnLvlBody,
  PnLvlCont,
  FldRslt,
  Red,
  Green,
  Blue,
  FCharset,
  Cpg,
  AnsiCpg,
  Deff,
  Uc,
  U,
  Par,
  Sect,
  Page,
  Line,
  Tab,
  Cell,
  NestCell,
  Row,
  EmDash,
  EnDash,
  Bullet,
  LQuote,
  RQuote,
  LDblQuote,
  RDblQuote,
  Plain,
  F,
  Fs,
  B,
  I,
  Strike,
  StrikeD,
  Ul,
  Uld,
  Uldb,
  Ulw,
  Ulth,
  UlDash,
  UlNone,
  Cf,
  Cb,
  Highlight,
  ChCbPat,
  Super,
  Sub,
  NoSuperSub,
  V,
  Pard,
  Ql,
  Qc,
  Qr,
  Qj,
  Qd,
  Li,
  Lin,
  Ri,
  Rin,
  Fi,
  Sb,
  Sa,
  Sl,
  SlMult,
  Tqr,
  Tqc,
  TqDec,
  Tx,
  Tb,
  Ls
};

// Longer runs of letters end the word; the rest reads as text.
constexpr int MaxWordLength = 32;

// The known words in an open-addressed table, hashed while the reader scans a word's letters: a word of a
// document costs its hash and, when the hash matches, one comparison (every word of a document is looked up).
class TWordTable {
 public:
  // Starting value and step of the 32-bit FNV-1a hash. The unsigned multiplication is meant to
  // wrap. ControlWord feeds letters through the same two members as Add, so a change here reaches
  // both sides.
  static constexpr std::uint32_t Seed = 2166136261u;
  static std::uint32_t Step(std::uint32_t Hash, char C) { return (Hash ^ std::uint8_t(C)) * 16777619u; }

  TWordTable() {
    // Destinations skipped whole.
    for (const char* w :
         {"stylesheet", "info",       "pict",        "header",        "headerl",  "headerr",  "headerf",
          "footer",     "footerl",    "footerr",     "footerf",       "footnote", "listtable", "listoverridetable",
          "revtbl",     "rsidtbl",    "xmlnstbl",    "generator",     "themedata", "colorschememapping",
          "datastore",  "latentstyles", "pgdsctbl",  "listtext",      "pntext",   "pntxta",   "pntxtb",
          "object",     "fldinst",    "filetbl",     "nonshppict",    "shp",      "shpinst",  "annotation",
          "atnid",      "atnauthor",  "bkmkstart",   "bkmkend",       "xe",       "tc",       "txe",
          "mmath",      "userprops",  "docvar",      "template",      "operator", "author",   "title",
          "company",    "comment",    "keywords",    "subject",       "passwordhash", "panose", "falt",
          "fontemb",    "fontfile",   "upr",         "ftnsep",        "ftnsepc",  "ftncn",    "aftnsep",
          "aftnsepc",   "aftncn",     "private",     "sp",            "sn",       "sv",       "wgrffmtfilter",
          "defchp",     "defpap",     "mhtmltag",    "htmltag",       "ud",       "blipuid"})
      Add(w, TWord::SkippedDest);
    const std::pair<const char*, TWord> words[] = {
        {"bin", TWord::Bin},
        {"fonttbl", TWord::FontTbl},
        {"colortbl", TWord::ColorTbl},
        {"pn", TWord::Pn},
        {"pnlvlblt", TWord::PnLvlBlt},
        {"pnlvlbody", TWord::PnLvlBody},
        {"pnlvlcont", TWord::PnLvlCont},
        {"fldrslt", TWord::FldRslt},
        {"red", TWord::Red},
        {"green", TWord::Green},
        {"blue", TWord::Blue},
        {"fcharset", TWord::FCharset},
        {"cpg", TWord::Cpg},
        {"ansicpg", TWord::AnsiCpg},
        {"deff", TWord::Deff},
        {"uc", TWord::Uc},
        {"u", TWord::U},
        {"par", TWord::Par},
        {"sect", TWord::Sect},
        {"page", TWord::Page},
        {"line", TWord::Line},
        {"tab", TWord::Tab},
        {"cell", TWord::Cell},
        {"nestcell", TWord::NestCell},
        {"row", TWord::Row},
        {"emdash", TWord::EmDash},
        {"endash", TWord::EnDash},
        {"bullet", TWord::Bullet},
        {"lquote", TWord::LQuote},
        {"rquote", TWord::RQuote},
        {"ldblquote", TWord::LDblQuote},
        {"rdblquote", TWord::RDblQuote},
        {"plain", TWord::Plain},
        {"f", TWord::F},
        {"fs", TWord::Fs},
        {"b", TWord::B},
        {"i", TWord::I},
        {"strike", TWord::Strike},
        {"striked", TWord::StrikeD},
        {"ul", TWord::Ul},
        {"uld", TWord::Uld},
        {"uldb", TWord::Uldb},
        {"ulw", TWord::Ulw},
        {"ulth", TWord::Ulth},
        {"uldash", TWord::UlDash},
        {"ulnone", TWord::UlNone},
        {"cf", TWord::Cf},
        {"cb", TWord::Cb},
        {"highlight", TWord::Highlight},
        {"chcbpat", TWord::ChCbPat},
        {"super", TWord::Super},
        {"sub", TWord::Sub},
        {"nosupersub", TWord::NoSuperSub},
        {"v", TWord::V},
        {"pard", TWord::Pard},
        {"ql", TWord::Ql},
        {"qc", TWord::Qc},
        {"qr", TWord::Qr},
        {"qj", TWord::Qj},
        {"qd", TWord::Qd},
        {"li", TWord::Li},
        {"lin", TWord::Lin},
        {"ri", TWord::Ri},
        {"rin", TWord::Rin},
        {"fi", TWord::Fi},
        {"sb", TWord::Sb},
        {"sa", TWord::Sa},
        {"sl", TWord::Sl},
        {"slmult", TWord::SlMult},
        {"tqr", TWord::Tqr},
        {"tqc", TWord::Tqc},
        {"tqdec", TWord::TqDec},
        {"tx", TWord::Tx},
        {"tb", TWord::Tb},
        {"ls", TWord::Ls},
    };
    // Slots keep the pointer to the name and not a copy, so only string literals or other storage
    // that outlives the table may be passed to Add.
    for (const auto& [name, word] : words) Add(name, word);
  }

  // The word of Length letters at W whose Step-wise hash from Seed is Hash.
  TWord Find(const char* W, int Length, std::uint32_t Hash) const {
    // Linear probing from the hash's own slot, wrapping at the end through the mask. An empty slot
    // ends the search because Add would have used it for this word. That also means the table must
    // keep at least one free slot, or an unknown word would loop forever.
    for (std::uint32_t k = Hash & Mask;; k = (k + 1) & Mask) {
      const TSlot& s = FSlots[k];
      if (s.Length == 0) return TWord::Unknown;
      // The hash and length are compared first, so the letters are looked at only for a likely
      // match. W is not null-terminated, hence memcmp with the length. Case counts: \Par is not
      // \par.
      if (s.Hash == Hash && s.Length == Length && std::memcmp(s.Name, W, size_t(Length)) == 0) return s.Word;
    }
  }

 private:
  // Must be a power of two minus one, since it serves both as the bit mask for slot numbers and as
  // the last index. Enlarge it if many words are added.
  static constexpr std::uint32_t Mask = 511;  // about a third full: a miss ends at an empty slot at once
  struct TSlot {
    const char* Name = nullptr;
    std::uint32_t Hash = 0;
    // Zero marks a free slot, so an empty name cannot be stored.
    int Length = 0;
    TWord Word = TWord::Unknown;
  };
  void Add(const char* Name, TWord Word) {
    const int length = int(std::strlen(Name));
    std::uint32_t h = Seed;
    for (int i = 0; i < length; ++i) h = Step(h, Name[i]);
    std::uint32_t k = h & Mask;
    while (FSlots[k].Length != 0) k = (k + 1) & Mask;
    FSlots[k] = TSlot{Name, h, length, Word};
  }
  TSlot FSlots[Mask + 1];
};

const TWordTable& Words() {
  // Built on the first call and only read afterwards; C++ makes the initialisation of a local
  // static safe between threads.
  static const TWordTable table;
  return table;
}

bool IsAsciiLetter(char16_t C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z'); }
bool IsAsciiDigit(char16_t C) { return C >= '0' && C <= '9'; }
// Value of a hex digit in either case, or -1 for any other character.
int HexDigit(char16_t C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}

// Reads RTF in one pass and inserts it at a cursor. Read splits the source into braces, control
// words and text; ControlWord parses a word and Word acts on it, changing the state of the
// innermost group. Text gathers in FText and goes into the document through FlushText with the
// formatting of that group, so code that changes the character formatting or the destination has
// to flush first. Paragraph marks apply paragraph formatting and put off the new block until
// content follows. An object reads one source once.
class TRtfReader {
 public:
  TRtfReader(QTextCursor& Cursor, const QString& Source, bool Bytes) : FCursor(Cursor), FSrc(Source), FBytes(Bytes) {}

  void Read() {
    // Taken before anything is inserted, since it is the base on which BlockFormat builds each
    // paragraph. Block properties that RTF does not set here thus stay as they were at the
    // insertion point.
    FStartBlockFormat = FCursor.blockFormat();
    // Groups all insertions into one undo step. The loop is left only by break or by its
    // condition, so the matching endEditBlock below is reached on those ways out.
    FCursor.beginEditBlock();
    // A base state beneath the document's own group. It keeps S() valid for text outside any
    // brace, and after the outermost group has closed.
    FStack.push_back(TGroupState());
    const QChar* src = FSrc.constData();
    const int n = int(FSrc.size());
    int i = 0;
    while (i < n) {
      const char16_t c = src[i].unicode();
      if (c == '{') {
        FlushText();
        // At the limit reading stops, but the code after the loop still runs, so the text read so
        // far is kept.
        if (int(FStack.size()) >= MaxDepth) {
          FTooDeep = true;
          break;
        }
        FStack.push_back(FStack.back());
        // The copy must not count as a font entry. Otherwise the closing brace of a group nested
        // in an entry would end that entry before its name is complete.
        FStack.back().InFontEntry = false;
        ++i;
        // "{\*\dest": an ignorable destination unless we know it.
        if (i + 1 < n && src[i] == QLatin1Char('\\') && src[i + 1] == QLatin1Char('*')) {
          // Only noted here; the next control word decides. A word the reader knows is handled as
          // usual, an unknown one causes its group to be skipped.
          FIgnorableNext = true;
          i += 2;
        }
        continue;
      }
      if (c == '}') {
        // Must come before the pop, because FlushText formats with the innermost state: in "{\b
        // x}y" the x has to go in as bold before the outer state returns.
        FlushText();
        if (FStack.size() > 1) {
          const TDest d = FStack.back().Dest;
          // Stores an entry whose name had no closing semicolon. With the semicolon, AddChar has
          // already ended it and InFontEntry is false here.
          if (d == TDest::FontTable && FStack.back().InFontEntry) EndFontEntry();
          FStack.pop_back();
        } else {
          break;  // the document's closing brace
        }
        ++i;
        continue;
      }
      if (c == '\\') {
        i = ControlWord(i + 1);
        continue;
      }
      if (c == '\r' || c == '\n') {
        ++i;
        continue;
      }
      if (FSkipChars > 0) {
        --FSkipChars;
        ++i;
        continue;
      }
      // Plain characters: code-page bytes when read from bytes.
      if (FBytes && c >= 0x80) {
        // Neighbouring high bytes are gathered first, so that a character made of two of them
        // reaches the code page whole.
        int j = i;
        while (j < n && src[j].unicode() >= 0x80 && src[j].unicode() <= 0xFF) ++j;
        QByteArray raw(j - i, Qt::Uninitialized);
        for (int k = i; k < j; ++k) raw[k - i] = char(src[k].unicode());
        i = j;
        AddText(Decode(raw));
        continue;
      }
      // A run of them up to the next brace, backslash, line end or code-page byte goes in at once.
      int j = i + 1;
      while (j < n && IsRunChar(src[j].unicode())) ++j;
      AddText(QStringView(src + i, j - i));
      i = j;
    }
    FlushText();
    // Formats a last paragraph that had no mark of its own. After a final \par it does nothing,
    // since Paragraph has already formatted that block.
    ApplyParagraph();
    FCursor.endEditBlock();
  }

 private:
  // State of the innermost group. The stack keeps its base entry throughout, so this is valid
  // during the whole of Read, but the reference does not survive a push or a pop.
  TGroupState& S() { return FStack.back(); }

  bool IsRunChar(char16_t C) const {
    // These are the characters Read handles itself. Any new special case in its loop has to be
    // added here as well, or it would be missed inside a run.
    return C != '{' && C != '}' && C != '\\' && C != '\r' && C != '\n' && !(FBytes && C >= 0x80);
  }

  QString Decode(const QByteArray& Bytes) {
    // The code page of the current font wins over that of the document, which lets one file mix
    // scripts: after \f1 with \fcharset204 bytes are read as 1251, after a font with \fcharset161
    // as 1253.
    int cp = FCodePage;
    const TCharState& ch = S().Char;
    if (ch.Font >= 0) {
      auto it = FFonts.find(ch.Font);
      if (it != FFonts.end() && it->second.CodePage >= 0) cp = it->second.CodePage;
    }
    return FCodePages.Decode(cp, Bytes);
  }

  // ---- control words ----
  // The byte of the two hex digits at I (of "\'hh").
  int HexByte(int I, bool* Ok) const {
    const int hi = HexDigit(FSrc[I].unicode()), lo = HexDigit(FSrc[I + 1].unicode());
    if (hi >= 0 && lo >= 0) {
      *Ok = true;
      const int v = hi * 16 + lo;
      // When verification is on, the quick conversion is compared with Qt's own and a difference
      // is reported. The result returned stays the quick one.
      if (Verifying()) {
        bool ok = false;
        const int plain = FSrc.mid(I, 2).toInt(&ok, 16);
        if (!ok || plain != v)
          VerifyFailed("TRtfReader::HexByte", QStringLiteral("\\'%1: %2, not %3").arg(FSrc.mid(I, 2)).arg(v).arg(plain));
      }
      return v;
    }
    // Anything else (damage) converts as it always did.
    return FSrc.mid(I, 2).toInt(Ok, 16);
  }

  // The number of Length characters at I ('-' and digits) as a control word's parameter.
  qlonglong Number(int I, int Length, bool* Ok) const {
    // Adds up ASCII digits without building a string. The caller passes at most 11 characters, so
    // v cannot overflow 64 bits.
    const QChar* p = FSrc.constData() + I;
    const int first = p[0] == QLatin1Char('-') ? 1 : 0;
    bool ascii = Length > first;
    qlonglong v = 0;
    for (int k = first; k < Length && ascii; ++k) {
      ascii = IsAsciiDigit(p[k].unicode());
      v = v * 10 + (p[k].unicode() - '0');
    }
    // Covers a lone minus sign and the digits of other scripts, which QChar::isDigit lets through
    // in ControlWord. If Qt refuses them too, the word counts as having no parameter.
    if (!ascii) return FSrc.mid(I, Length).toLongLong(Ok);  // no digit, or digits of other scripts
    if (first) v = -v;
    *Ok = true;
    if (Verifying()) {
      bool ok = false;
      const qlonglong plain = FSrc.mid(I, Length).toLongLong(&ok);
      if (!ok || plain != v)
        VerifyFailed("TRtfReader::Number", QStringLiteral("%1: %2, not %3").arg(FSrc.mid(I, Length)).arg(v).arg(plain));
    }
    return v;
  }

  // Reads the control word or symbol after a backslash at I; returns the position after it.
  int ControlWord(int I) {
    const QChar* src = FSrc.constData();
    const int n = int(FSrc.size());
    // A backslash as the last character of the source: there is nothing to read and the position
    // stays at the end.
    if (I >= n) return n;
    const char16_t c = src[I].unicode();
    if (!IsAsciiLetter(c)) {
      // Control symbols.
      if (c == '\'') {
        bool ok = false;
        // Both digits must exist before HexByte looks at them. If the source ends too early, ok
        // stays false and the remainder is passed over.
        const int v = I + 2 < n ? HexByte(I + 1, &ok) : 0;
        const int next = std::min(n, I + 3);
        if (!ok) return next;
        // An escape such as \'cf counts as one fallback character, not four.
        if (FSkipChars > 0) {
          --FSkipChars;
          return next;
        }
        // Runs of escapes decode together (double-byte code pages).
        QByteArray raw(1, char(v));
        int j = next;
        // Each further escape takes four characters, so j + 3 must still be inside the source.
        // Code page 932, for example, needs both bytes of a character in the same Decode call.
        while (j + 3 < n && src[j] == QLatin1Char('\\') && src[j + 1] == QLatin1Char('\'') && FSkipChars == 0) {
          bool ok2 = false;
          const int v2 = HexByte(j + 2, &ok2);
          if (!ok2) break;
          raw += char(v2);
          j += 4;
        }
        AddText(Decode(raw));
        return j;
      }
      // Control symbols count as one fallback character each, just like plain characters.
      if (FSkipChars > 0) {
        --FSkipChars;
        return I + 1;
      }
      switch (c) {
        case '\\':
        case '{':
        case '}':
          AddChar(QChar(c));
          break;
        case '~':
          AddChar(QChar(0x00A0));
          break;
        case '_':
          AddChar(QChar(0x2011));
          break;
        case '-':
          AddChar(QChar(0x00AD));
          break;
        case '*':
          // Normally Read takes \* together with the opening brace; this handles it elsewhere, for
          // instance after a space or line end.
          FIgnorableNext = true;
          break;
        case '\r':
        case '\n':
          // A backslash directly before a line end is a paragraph mark in RTF, unlike the bare
          // line ends that Read drops.
          Paragraph();
          break;
        case '\t':
          AddChar(QLatin1Char('\t'));
          break;
        default:
          break;
      }
      return I + 1;
    }
    // The letters go to a buffer and into the hash as they are read.
    char word[MaxWordLength];
    std::uint32_t hash = TWordTable::Seed;
    int j = I;
    // Stops at the size of the buffer, so a longer run of letters cannot write past it. Hashing
    // during the scan saves a second pass over the letters.
    while (j < n && j - I < MaxWordLength && IsAsciiLetter(src[j].unicode())) {
      word[j - I] = char(src[j].unicode());
      hash = TWordTable::Step(hash, word[j - I]);
      ++j;
    }
    const int length = j - I;
    bool hasParam = false;
    int param = 0;
    if (j < n && (src[j] == QLatin1Char('-') || src[j].isDigit())) {
      const int start = j;
      if (src[j] == QLatin1Char('-')) ++j;
      while (j < n && src[j].isDigit() && j - start < 11) ++j;
      while (j < n && src[j].isDigit()) ++j;  // absurdly long numbers are cut
      bool ok = false;
      // At most 11 characters are converted, enough for a minus sign and ten digits, while j has
      // already passed all the digits so that none of them turns into text.
      const qlonglong v = Number(start, std::min(j - start, 11), &ok);
      if (ok) {
        hasParam = true;
        // Limits the value to the range of int on both sides, leaving out the smallest int so that
        // negating a parameter cannot overflow. 4000000000 becomes 2147483647.
        param = int(std::clamp<qlonglong>(v, -0x7FFFFFFF, 0x7FFFFFFF));
      }
    }
    if (j < n && src[j] == QLatin1Char(' ')) ++j;  // the delimiting space belongs to the word
    const bool ignorable = FIgnorableNext;
    // Cleared by every control word, so \* affects only the word right after it.
    FIgnorableNext = false;
    const TWord w = Words().Find(word, length, hash);
    // \bin is exempt from skipping because its data must be jumped over in any case; read as RTF,
    // the raw bytes could contain braces and upset the group structure.
    if (FSkipChars > 0 && w != TWord::Bin) {
      --FSkipChars;
      return j;
    }
    if (w == TWord::Bin && hasParam && param > 0) {
      // Binary data: skipped whole.
      FlushText();
      // Added in 64 bits, since j plus a huge length would overflow int, and cut at the end of the
      // source when the data is shorter than announced.
      return int(std::min<qlonglong>(n, qlonglong(j) + param));
    }
    Word(w, hasParam, param, ignorable);
    return j;
  }

  // Works in two stages. The first switch handles words that choose a destination, and these act
  // even in a skipped group. After it, skipped groups ignore the word and the font and colour
  // tables take their own words; what remains is document, text and formatting.
  void Word(TWord W, bool HasParam, int Param, bool Ignorable) {
    TGroupState& s = S();
    // The RTF rule for switches: \b and \b1 turn on, \b0 turns off.
    const bool on = !HasParam || Param != 0;
    switch (W) {
      case TWord::SkippedDest:
        FlushText();
        s.Dest = TDest::Skip;
        return;
      case TWord::FontTbl:
        FlushText();
        s.Dest = TDest::FontTable;
        return;
      case TWord::ColorTbl:
        FlushText();
        s.Dest = TDest::ColorTable;
        FColors.clear();
        FColorComplete = false;
        FRed = FGreen = FBlue = 0;
        FColorHasValue = false;
        return;
      case TWord::Pn:
        // Old-style paragraph numbering: its level word marks the paragraph the group belongs to.
        FlushText();
        s.Dest = TDest::Skip;
        // Remembers which group is the \pn group by its depth, so that a level word in another
        // group is not taken for its level.
        FPnDepth = int(FStack.size());
        return;
      case TWord::PnLvlBlt:
      case TWord::PnLvlBody:
      case TWord::PnLvlCont:
        if (FPnDepth == int(FStack.size()) && FStack.size() >= 2) {
          // The \pn group itself is skipped, so the bullet has to go to the group around it. With
          // the \pn group at depth 3, FStack[1] is the state of the enclosing text.
          FStack[FStack.size() - 2].Para.Bullet = true;
          return;
        }
        break;
      case TWord::FldRslt:
        FlushText();
        // Makes the group readable again whatever destination it inherited. Only the result of a
        // field is shown; the instruction in \fldinst is a skipped destination.
        s.Dest = TDest::Text;
        return;
      default:
        break;
    }
    if (s.Dest == TDest::Skip) return;
    // A font's name may hold \uN characters (with their fallbacks to skip): they are read as in the text.
    if (s.Dest == TDest::FontTable && W != TWord::U && W != TWord::Uc) {
      FontTableWord(W, HasParam, Param);
      return;
    }
    if (s.Dest == TDest::ColorTable) {
      if (W == TWord::Red) {
        FRed = std::clamp(Param, 0, 255);
        FColorHasValue = true;
      } else if (W == TWord::Green) {
        FGreen = std::clamp(Param, 0, 255);
        FColorHasValue = true;
      } else if (W == TWord::Blue) {
        FBlue = std::clamp(Param, 0, 255);
        FColorHasValue = true;
      }
      return;
    }

    switch (W) {
      // Document.
      case TWord::AnsiCpg:
        if (HasParam && Param > 0) FCodePage = Param;
        break;
      case TWord::Deff:
        FDefaultFont = Param;
        // \deff normally comes before any text, so the state set here is copied into the groups
        // that follow. A font already chosen is left alone.
        if (s.Char.Font < 0) s.Char.Font = Param;
        break;
      case TWord::Uc:
        s.UnicodeSkip = std::clamp(Param, 0, 10);
        break;
      case TWord::U: {
        if (!HasParam) return;
        int v = Param;
        if (v < 0) v += 65536;
        AddChar(QChar(char16_t(v & 0xFFFF)));
        FSkipChars = s.UnicodeSkip;
        break;
      }
      // Special characters.
      case TWord::Par:
      case TWord::Sect:
      case TWord::Page:
      case TWord::Row:
        // Section breaks, page breaks and table rows have no counterpart here and end the
        // paragraph like \par.
        Paragraph();
        break;
      case TWord::Line:
        AddChar(QChar::LineSeparator);
        break;
      case TWord::Tab:
      case TWord::Cell:
      case TWord::NestCell:
        // A table row becomes one paragraph with its cells separated by tabs.
        AddChar(QLatin1Char('\t'));
        break;
      case TWord::EmDash:
        AddChar(QChar(0x2014));
        break;
      case TWord::EnDash:
        AddChar(QChar(0x2013));
        break;
      case TWord::Bullet:
        AddChar(QChar(0x2022));
        break;
      case TWord::LQuote:
        AddChar(QChar(0x2018));
        break;
      case TWord::RQuote:
        AddChar(QChar(0x2019));
        break;
      case TWord::LDblQuote:
        AddChar(QChar(0x201C));
        break;
      case TWord::RDblQuote:
        AddChar(QChar(0x201D));
        break;
      // Character formatting.
      case TWord::Plain: {
        FlushText();
        const int font = FDefaultFont;
        s.Char = TCharState();
        s.Char.Font = font;
        break;
      }
      case TWord::F:
        FlushText();
        s.Char.Font = Param;
        break;
      case TWord::Fs:
        FlushText();
        // Sizes up to 1638 points; a larger one is damage and leaves the size as it was, as other readers do.
        if (HasParam && Param > 0 && Param <= 3276) s.Char.HalfPoints = std::max(Param, 2);
        break;
      case TWord::B:
        FlushText();
        s.Char.Bold = on;
        break;
      case TWord::I:
        FlushText();
        s.Char.Italic = on;
        break;
      case TWord::Strike:
      case TWord::StrikeD:
        FlushText();
        s.Char.Strike = on;
        break;
      case TWord::Ul:
      case TWord::Uld:
      case TWord::Uldb:
      case TWord::Ulw:
      case TWord::Ulth:
      case TWord::UlDash:
        FlushText();
        s.Char.Underline = on ? (W == TWord::Uldb ? 2 : W == TWord::Uld ? 3 : 1) : 0;
        break;
      case TWord::UlNone:
        FlushText();
        s.Char.Underline = 0;
        break;
      case TWord::Cf:
        FlushText();
        s.Char.Color = std::max(0, Param);
        break;
      case TWord::Cb:
      case TWord::Highlight:
      case TWord::ChCbPat:
        FlushText();
        s.Char.Back = std::max(0, Param);
        break;
      case TWord::Super:
        FlushText();
        s.Char.Script = 1;
        break;
      case TWord::Sub:
        FlushText();
        s.Char.Script = -1;
        break;
      case TWord::NoSuperSub:
        FlushText();
        s.Char.Script = 0;
        break;
      case TWord::V:
        FlushText();
        s.Char.Hidden = on;
        break;
      // Paragraph formatting.
      case TWord::Pard:
        // No flush is needed for paragraph words: formatting is applied to the whole block when
        // its mark is reached, not to a run of text.
        s.Para = TParaState();
        break;
      case TWord::Ql:
        s.Para.Align = 0;
        break;
      case TWord::Qc:
        s.Para.Align = 1;
        break;
      case TWord::Qr:
        s.Para.Align = 2;
        break;
      case TWord::Qj:
      case TWord::Qd:
        s.Para.Align = 3;
        break;
      case TWord::Li:
      case TWord::Lin:
        s.Para.Left = ParaTwips(Param);
        break;
      case TWord::Ri:
      case TWord::Rin:
        s.Para.Right = ParaTwips(Param);
        break;
      case TWord::Fi:
        s.Para.First = ParaTwips(Param);
        break;
      case TWord::Sb:
        s.Para.Before = ParaTwips(std::max(0, Param));
        break;
      case TWord::Sa:
        s.Para.After = ParaTwips(std::max(0, Param));
        break;
      case TWord::Sl:
        s.Para.LineSpacing = ParaTwips(Param);
        break;
      case TWord::SlMult:
        s.Para.LineMult = Param != 0;
        break;
      case TWord::Tqr:
        s.Para.PendingTabKind = 2;
        break;
      case TWord::Tqc:
        s.Para.PendingTabKind = 1;
        break;
      case TWord::TqDec:
        s.Para.PendingTabKind = 3;
        break;
      case TWord::Tx:
      case TWord::Tb:
        // A tab stop takes the kind announced before it, so \tqr\tx1440 stores position 1440 with
        // kind 2. Beyond 64 stops further ones are dropped, which limits what each opening brace
        // has to copy.
        if (s.Para.Tabs.size() < 64) s.Para.Tabs.emplace_back(ParaTwips(std::max(0, Param)), s.Para.PendingTabKind);
        s.Para.PendingTabKind = 0;
        break;
      case TWord::PnLvlBlt:
      case TWord::Ls:
        // Inside a \pn group this case is not reached for \pnlvlblt, as the first switch has
        // handled it. \lsN gives a bullet whatever its list looks like, because the list tables
        // are skipped.
        s.Para.Bullet = true;
        break;
      default:
        if (Ignorable) {
          // An unknown ignorable destination: everything in its group is skipped.
          FlushText();
          s.Dest = TDest::Skip;
        }
        break;
    }
  }

  // Takes both common layouts, one group for each font or all entries in a single group. In the
  // second, a new \fN also ends the entry before it if its semicolon is missing.
  void FontTableWord(TWord W, bool HasParam, int Param) {
    TGroupState& s = S();
    if (W == TWord::F && HasParam) {
      if (s.InFontEntry) EndFontEntry();
      s.InFontEntry = true;
      FFontIndex = Param;
      FFontName.clear();
      FFontCodePage = -1;
    } else if (W == TWord::FCharset) {
      FFontCodePage = CodePageOfCharset(Param);
    } else if (W == TWord::Cpg && HasParam) {
      FFontCodePage = Param;
    }
  }

  // Stores the gathered name and code page under the number of the last \fN. A number that occurs
  // again replaces the earlier entry. The semicolon is part of the gathered name and is taken off
  // here.
  void EndFontEntry() {
    S().InFontEntry = false;
    QString name = FFontName.trimmed();
    if (name.endsWith(QLatin1Char(';'))) name.chop(1);
    FFonts[FFontIndex] = TFontEntry{name.trimmed(), FFontCodePage};
    FFontName.clear();
  }

  // ---- text ----
  void AddChar(QChar C) {
    if (FSkipChars > 0) {
      --FSkipChars;
      return;
    }
    TGroupState& s = S();
    switch (s.Dest) {
      case TDest::Text:
      case TDest::FieldResult:
        // Hidden text is dropped and does not reach the document at all.
        if (!s.Char.Hidden) FText += C;
        break;
      case TDest::FontTable:
        if (C == QLatin1Char(';')) {
          FFontName += C;
          if (s.InFontEntry) EndFontEntry();
        } else {
          FFontName += C;
        }
        break;
      case TDest::ColorTable:
        if (C == QLatin1Char(';')) {
          // The semicolon ends an entry. One without any component is stored as an invalid colour,
          // which CharFormat treats as automatic: in "{\colortbl ;\red255\green0\blue0;}" index 0
          // is automatic and index 1 is red.
          FColors.push_back(FColorHasValue ? QColor(FRed, FGreen, FBlue) : QColor());
          FRed = FGreen = FBlue = 0;
          FColorHasValue = false;
        }
        break;
      default:
        break;
    }
  }
  void AddText(QStringView T) {
    qsizetype k = 0;
    // First uses up any fallback characters still to be skipped, then takes only the rest.
    for (; k < T.size() && FSkipChars > 0; ++k) --FSkipChars;
    if (k == T.size()) return;
    const TGroupState& s = S();
    if (s.Dest == TDest::Text || s.Dest == TDest::FieldResult) {
      if (!s.Char.Hidden) FText += T.mid(k);
      return;
    }
    // The font and colour tables need to see each semicolon, so they get the characters one at a
    // time.
    for (; k < T.size(); ++k) AddChar(T[k]);
  }

  QTextCharFormat CharFormat(const TCharState& C) const {
    QTextCharFormat f;
    int font = C.Font >= 0 ? C.Font : FDefaultFont;
    // The font is looked up when text is flushed, so the font table must come before the text that
    // uses it, as RTF requires.
    const auto it = FFonts.find(font);
    if (it != FFonts.end() && !it->second.Name.isEmpty()) {
      const QString mapped = MapFontFamily(it->second.Name);
      // The document's own name stays first and the mapped one serves as substitute. DocumentToRtf
      // writes the first family, so the original name survives reading and writing again.
      f.setFontFamilies(mapped == it->second.Name ? QStringList{mapped} : QStringList{it->second.Name, mapped});
    }
    f.setFontPointSize(C.HalfPoints / 2.0);
    f.setFontWeight(C.Bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(C.Italic);
    f.setFontStrikeOut(C.Strike);
    f.setFontUnderline(C.Underline != 0);
    if (C.Underline == 2) f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    // Index 0, an index beyond the table and an automatic entry leave the colour unset, so the
    // text takes the default of whatever shows it.
    if (C.Color > 0 && C.Color < int(FColors.size()) && FColors[size_t(C.Color)].isValid())
      f.setForeground(FColors[size_t(C.Color)]);
    if (C.Back > 0 && C.Back < int(FColors.size()) && FColors[size_t(C.Back)].isValid())
      f.setBackground(FColors[size_t(C.Back)]);
    if (C.Script == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (C.Script == -1) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return f;
  }

  // Inserts the gathered text with the current character formatting. In "a\b b" the flush made by
  // \b puts in the "a" before Bold changes. An empty buffer returns at once, which also keeps a
  // pending paragraph break pending.
  void FlushText() {
    if (FText.isEmpty()) return;
    if (FPendingBreak) StartParagraph();
    FCursor.insertText(FText, CharFormat(S().Char));
    FText.clear();
    FAnyText = true;
  }

  QTextBlockFormat BlockFormat(const TParaState& P) const {
    QTextBlockFormat b = FStartBlockFormat;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft | Qt::AlignAbsolute, Qt::AlignHCenter,
                                           Qt::AlignRight | Qt::AlignAbsolute, Qt::AlignJustify};
    // AlignAbsolute keeps left and right as sides of the page, so they do not swap in
    // right-to-left paragraphs.
    b.setAlignment(aligns[std::clamp(P.Align, 0, 3)]);
    b.setLeftMargin(P.Left / TwipsPerPixel);
    b.setRightMargin(P.Right / TwipsPerPixel);
    b.setTextIndent(P.First / TwipsPerPixel);
    b.setTopMargin(P.Before / TwipsPerPixel);
    b.setBottomMargin(P.After / TwipsPerPixel);
    // The sign and \slmult choose the kind: \sl360\slmult1 gives 360 * 100 / 240 = 150 percent,
    // \sl-300 exactly 20 pixels and \sl300 at least 20 pixels. Zero or no \sl means normal single
    // spacing.
    if (P.LineSpacing != 0) {
      if (P.LineMult && P.LineSpacing > 0)
        b.setLineHeight(std::min(P.LineSpacing, MaxLineMultiple) * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
      else if (P.LineSpacing < 0)
        b.setLineHeight(-P.LineSpacing / TwipsPerPixel, QTextBlockFormat::FixedHeight);
      else
        b.setLineHeight(P.LineSpacing / TwipsPerPixel, QTextBlockFormat::MinimumHeight);
    } else {
      b.setLineHeight(100, QTextBlockFormat::SingleHeight);
    }
    QList<QTextOption::Tab> tabs;
    for (const auto& t : P.Tabs) {
      static const QTextOption::TabType kinds[] = {QTextOption::LeftTab, QTextOption::CenterTab, QTextOption::RightTab,
                                                   QTextOption::DelimiterTab};
      QTextOption::Tab tab(t.first / TwipsPerPixel, kinds[std::clamp(t.second, 0, 3)]);
      if (t.second == 3) tab.delimiter = QLatin1Char(',');
      tabs << tab;
    }
    b.setTabPositions(tabs);
    return b;
  }

  void ApplyParagraph() {
    // With a break pending, the cursor still stands in the paragraph that its mark has formatted
    // already; applying the current state would overwrite it.
    if (FPendingBreak) return;
    const TParaState& p = S().Para;
    FCursor.setBlockFormat(BlockFormat(p));
    QTextList* list = FCursor.currentList();
    if (p.Bullet && !list) {
      QTextListFormat lf;
      lf.setStyle(QTextListFormat::ListDisc);
      FCursor.createList(lf);
    } else if (!p.Bullet && list) {
      // QTextList::remove adds the list's indent to the block it lets go, so the indent is put
      // back to zero afterwards. The margins from \li are separate and stay.
      list->remove(FCursor.block());
      QTextBlockFormat b = FCursor.blockFormat();
      b.setIndent(0);
      FCursor.setBlockFormat(b);
    }
  }

  // A paragraph mark: formats the paragraph it ends; the next one starts when content follows, so a
  // final mark does not leave an empty paragraph behind.
  void Paragraph() {
    // Marks inside the font or colour table are ignored, as they do not belong to the text.
    if (S().Dest != TDest::Text && S().Dest != TDest::FieldResult) return;
    FlushText();
    // A break still pending here means two marks in a row, and the empty paragraph between them is
    // created now. "a\par\par b" therefore gives three paragraphs, the middle one empty.
    if (FPendingBreak) StartParagraph();
    ApplyParagraph();
    FPendingBreak = true;
  }

  void StartParagraph() {
    FPendingBreak = false;
    // The block format is provisional: words such as \qc may still follow within the paragraph,
    // and ApplyParagraph sets the final format at its end. The flag is cleared first because
    // ApplyParagraph does nothing while it is set.
    FCursor.insertBlock(BlockFormat(S().Para), CharFormat(S().Char));
  }

  QTextCursor& FCursor;
  // A reference, so the caller's string must live as long as the reader.
  const QString& FSrc;
  // True when each character of the source stands for one byte; characters from 0x80 up then go
  // through the code page. False means that the source is Unicode text already.
  bool FBytes;
  std::vector<TGroupState> FStack;
  QString FText;
  int FSkipChars = 0;
  int FPnDepth = -1;
  bool FIgnorableNext = false;
  bool FPendingBreak = false;
  bool FAnyText = false;
  bool FTooDeep = false;
  int FCodePage = 1252;
  int FDefaultFont = 0;
  std::map<int, TFontEntry> FFonts;
  // The entry being read: number, name and code page gather here until EndFontEntry stores them.
  int FFontIndex = 0;
  QString FFontName;
  int FFontCodePage = -1;
  std::vector<QColor> FColors;
  int FRed = 0, FGreen = 0, FBlue = 0;
  // Tells black given as \red0\green0\blue0 from an entry with no components, which means
  // automatic.
  bool FColorHasValue = false;
  bool FColorComplete = false;
  QTextBlockFormat FStartBlockFormat;
  TCodePages FCodePages;
};

// ---- writing ----
// The CP1251 byte (or '?') a character falls back to for readers that do not know Unicode.
int Cp1251Fallback(char16_t U) {
  static std::unique_ptr<TEncoding> cp1251(TEncoding::GetEncoding(1251));
  auto plain = [U] {
    // An encoding that returns nothing for a character counts as '?', so there is a fallback byte
    // in every case.
    const TBytes b = cp1251 ? cp1251->GetBytes(QString(QChar(U))) : TBytes("?");
    return b.isEmpty() ? int('?') : int(static_cast<unsigned char>(b[0]));
  };
  // Worked out once a character (kept plus one: zero is not yet known).
  static std::atomic<std::uint16_t> known[0x10000];
  // Static storage starts as zero, so an untouched entry gives -1 here. Relaxed order is enough:
  // entries do not depend on each other, and threads that work out the same one at the same time
  // store the same value.
  int fallback = known[U].load(std::memory_order_relaxed) - 1;
  if (fallback < 0) {
    fallback = plain();
    known[U].store(std::uint16_t(fallback + 1), std::memory_order_relaxed);
  } else if (Verifying() && fallback != plain()) {
    VerifyFailed("RtfEscape (kept CP1251 fallbacks)",
                 QStringLiteral("U+%1: %2, not %3").arg(int(U), 4, 16, QLatin1Char('0')).arg(fallback).arg(plain()));
  }
  return fallback;
}

// Turns text into RTF that consists of ASCII only, which is why DocumentToRtf can convert its
// result to bytes with toLatin1 and lose nothing.
QString RtfEscape(const QString& Text) {
  QString out;
  out.reserve(Text.size());
  for (int i = 0; i < Text.size(); ++i) {
    const QChar c = Text[i];
    const ushort u = c.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += QLatin1Char('\\');
      out += c;
    } else if (u == '\t') {
      // The trailing space ends the control word. Without it a following letter would join the
      // word, and "\tab" before "x" would read as \tabx.
      out += QLatin1String("\\tab ");
    } else if (u == QChar::LineSeparator || u == '\n') {
      out += QLatin1String("\\line ");
    } else if (u == 0x00A0) {
      out += QLatin1String("\\~");
    } else if (u < 0x20) {
      // Other control characters have no place in the text.
    } else if (u < 0x80) {
      out += c;
    } else {
      // \uN with the CP1251 byte (or '?') for readers that do not know Unicode.
      const int fallback = Cp1251Fallback(u);
      out += QLatin1String("\\u");
      out += QString::number(int(short(u)));
      if (fallback < 0x80) {
        // Written raw, a fallback that is a backslash or a brace would be read as RTF syntax, so
        // it is replaced by '?'.
        out += QChar(fallback == '\\' || fallback == '{' || fallback == '}' ? '?' : fallback);
      } else {
        static const char hex[] = "0123456789abcdef";
        const char escape[] = {'\\', '\'', hex[fallback >> 4], hex[fallback & 15]};
        out += QLatin1String(escape, 4);
      }
    }
  }
  return out;
}

}  // namespace

// Looks only at the very beginning of the text. InsertRtf does not repeat this test, so callers
// decide with it how to treat their data.
bool IsRtfText(const String& Text) {
  return Text.startsWith(QLatin1String("{\\rtf")) || Text.startsWith(QLatin1String("{urtf"));
}
bool IsRtfText(const QByteArray& Data) { return Data.startsWith("{\\rtf") || Data.startsWith("{urtf"); }

void InsertRtf(QTextCursor& Cursor, const QByteArray& Data) {
  // Latin-1 keeps each byte as the character of the same number, so no byte is changed before its
  // code page is known. The string must be a named variable because the reader holds only a
  // reference to it.
  const QString src = QString::fromLatin1(Data);
  TRtfReader r(Cursor, src, true);
  r.Read();
}

void InsertRtf(QTextCursor& Cursor, const String& Text) {
  TRtfReader r(Cursor, Text, false);
  r.Read();
}

// Writes the positions from From up to but not including To as a complete RTF document; a negative
// To means up to the end. The body is built first, since fonts and colours get their numbers as
// they turn up, and the tables that must precede the body are put in front at the end.
QByteArray DocumentToRtf(const QTextDocument* Document, Integer From, Integer To) {
  QString body;
  std::vector<QString> fonts;
  std::vector<QColor> colors;
  auto fontIndex = [&fonts](const QString& Name) {
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i] == Name) return int(i);
    fonts.push_back(Name);
    return int(fonts.size() - 1);
  };
  auto colorIndex = [&colors](const QColor& C) {
    for (size_t i = 0; i < colors.size(); ++i)
      if (colors[i] == C) return int(i + 1);
    // Numbers start at 1 because entry 0 of the colour table is the automatic colour.
    colors.push_back(C);
    return int(colors.size());
  };
  const QString defaultFace = QStringLiteral("Arial");
  // Registered first so that it gets number 0, the one \deff0 names.
  fontIndex(defaultFace);
  // characterCount includes the separator that Qt keeps at the end of the last block, hence the
  // minus one.
  const int end = To < 0 ? Document->characterCount() - 1 : std::min<int>(To, Document->characterCount() - 1);
  const int start = std::clamp<int>(From, 0, std::max(0, end));
  bool firstPara = true;
  // In a document with the paragraphs "ab" and "cd", the range 1 to 4 gives "b" and "c". A block
  // that starts exactly at the end is still visited, so a range that ends just after a paragraph
  // break keeps the break.
  for (QTextBlock b = Document->findBlock(start); b.isValid() && b.position() <= end; b = b.next()) {
    if (b.position() + b.length() - 1 < start) continue;
    if (!firstPara) body += QLatin1String("\\par\n");
    firstPara = false;
    const QTextBlockFormat bf = b.blockFormat();
    // Clears the formatting of the paragraph before, since paragraphs are not wrapped in groups.
    // It has to precede the bullet group, because \pard also takes the bullet away.
    body += QLatin1String("\\pard");
    // Bullets the old way, which every reader knows; the group must precede the text.
    if (b.textList()) body += QLatin1String("{\\*\\pn\\pnlvlblt\\pnf0\\pnindent0{\\pntxtb\\'b7}}");
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
      body += QLatin1String("\\qc");
    else if (a & Qt::AlignRight)
      body += QLatin1String("\\qr");
    else if (a & Qt::AlignJustify)
      body += QLatin1String("\\qj");
    auto tw = [](double px) { return int(std::lround(px * TwipsPerPixel)); };
    if (bf.leftMargin() != 0) body += QStringLiteral("\\li%1").arg(tw(bf.leftMargin()));
    if (bf.rightMargin() != 0) body += QStringLiteral("\\ri%1").arg(tw(bf.rightMargin()));
    if (bf.textIndent() != 0) body += QStringLiteral("\\fi%1").arg(tw(bf.textIndent()));
    if (bf.topMargin() != 0) body += QStringLiteral("\\sb%1").arg(tw(bf.topMargin()));
    if (bf.bottomMargin() != 0) body += QStringLiteral("\\sa%1").arg(tw(bf.bottomMargin()));
    switch (bf.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        // 150 percent is written as \sl360. Exactly 100 percent is normal spacing, which \pard
        // already gives.
        if (bf.lineHeight() != 100)
          body += QStringLiteral("\\sl%1\\slmult1").arg(int(std::lround(bf.lineHeight() * 240 / 100)));
        break;
      case QTextBlockFormat::FixedHeight:
        // The minus sign marks an exact height; without it the same number would mean a minimum.
        body += QStringLiteral("\\sl-%1\\slmult0").arg(tw(bf.lineHeight()));
        break;
      case QTextBlockFormat::MinimumHeight:
        body += QStringLiteral("\\sl%1\\slmult0").arg(tw(bf.lineHeight()));
        break;
      default:
        break;
    }
    for (const QTextOption::Tab& t : bf.tabPositions()) {
      if (t.type == QTextOption::RightTab) body += QLatin1String("\\tqr");
      if (t.type == QTextOption::CenterTab) body += QLatin1String("\\tqc");
      if (t.type == QTextOption::DelimiterTab) body += QLatin1String("\\tqdec");
      body += QStringLiteral("\\tx%1").arg(tw(t.position));
    }
    body += QLatin1Char(' ');
    for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      // Cuts the fragment to the requested range; fragments wholly outside it end up empty and are
      // left out.
      const int fs = std::max(frag.position(), start), fe = std::min(frag.position() + frag.length(), end);
      if (fe <= fs) continue;
      const QString text = frag.text().mid(fs - frag.position(), fe - fs);
      const QTextCharFormat cf = frag.charFormat();
      const QStringList fam = cf.fontFamilies().toStringList();
      const QString face = fam.isEmpty() ? defaultFace : fam.first();
      // A format without a size in points is written as 12 points, the size the reader starts with
      // as well.
      const double pt = cf.hasProperty(QTextFormat::FontPointSize) ? cf.fontPointSize() : 12.0;
      // \plain resets what the previous fragment turned on, so only the properties that are set
      // need to be written. Sizes are in half points: 10.5 points becomes \fs21.
      QString fmt = QStringLiteral("\\plain\\f%1\\fs%2").arg(fontIndex(face)).arg(int(std::lround(pt * 2)));
      if (cf.fontWeight() >= QFont::DemiBold) fmt += QLatin1String("\\b");
      if (cf.fontItalic()) fmt += QLatin1String("\\i");
      if (cf.fontUnderline()) fmt += QLatin1String("\\ul");
      if (cf.fontStrikeOut()) fmt += QLatin1String("\\strike");
      if (cf.hasProperty(QTextFormat::ForegroundBrush) && cf.foreground().style() != Qt::NoBrush)
        fmt += QStringLiteral("\\cf%1").arg(colorIndex(cf.foreground().color()));
      if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
        fmt += QStringLiteral("\\highlight%1").arg(colorIndex(cf.background().color()));
      if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript) fmt += QLatin1String("\\super");
      if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript) fmt += QLatin1String("\\sub");
      body += fmt + QLatin1Char(' ') + RtfEscape(text);
    }
  }
  QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1251\\deff0\\deflang1049{\\fonttbl");
  // Charset 204 stands for code page 1251, the one that the fallback bytes of RtfEscape are
  // written in.
  for (size_t i = 0; i < fonts.size(); ++i)
    out += QStringLiteral("{\\f%1\\fnil\\fcharset204 %2;}").arg(int(i)).arg(RtfEscape(fonts[i]));
  out += QLatin1Char('}');
  if (!colors.empty()) {
    // The lone semicolon is the automatic entry 0, which makes the first colour collected number
    // 1.
    out += QLatin1String("\n{\\colortbl ;");
    for (const QColor& c : colors)
      out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(c.red()).arg(c.green()).arg(c.blue());
    out += QLatin1Char('}');
  }
  out += QLatin1String("\n\\viewkind4\\uc1");
  out += body;
  // Closes the last paragraph, since the loop writes \par only between paragraphs. When read back
  // here, a final mark adds no empty paragraph.
  out += QLatin1String("\\par\n}\n");
  return out.toLatin1();
}
