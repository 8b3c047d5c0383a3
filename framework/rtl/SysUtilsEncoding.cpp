// Text encodings (TEncoding family, iconv underneath) and the CP1251 AnsiString.
#include <iconv.h>

#include <QStringDecoder>
#include <array>
#include <cerrno>
#include <memory>
#include <mutex>

#include "framework/rtl/SysUtils.h"

// Converts between UTF-16 strings and bytes in a chosen code page. A single-byte page is probed
// through iconv once and then served from process-wide lookup tables, while other pages open an
// iconv descriptor for each call; UTF-8 goes through Qt, and UTF-16 is copied or byte-swapped
// here. A strict encoding on the table, iconv or UTF-8 path throws on text it can't map, where a
// lenient one substitutes a replacement. Shared encoding instances live as long as the process,
// while GetEncoding and Clone hand out new objects, and FreeEncoding tells the two apart.
IMPLEMENT_CLASS(TEncoding, TObject)
IMPLEMENT_CLASS(TMBCSEncoding, TEncoding)
IMPLEMENT_CLASS(TUTF8Encoding, TMBCSEncoding)
IMPLEMENT_CLASS(TUnicodeEncoding, TEncoding)
IMPLEMENT_CLASS(TBigEndianUnicodeEncoding, TUnicodeEncoding)

namespace {

const char* const kNoMapping = "No mapping for the Unicode character exists in the target multi-byte code page";

[[noreturn]] void NoMapping() { throw EEncodingError(kNoMapping); }

// iconv's name for a code page, or empty when it has none.
QByteArray IconvName(Integer cp) {
  switch (cp) {
    case 20127:
      return "ASCII";
    case 65000:
      return "UTF-7";
    case 65001:
      return "UTF-8";
    case 1200:
      return "UTF-16LE";
    case 1201:
      return "UTF-16BE";
    case 12000:
      return "UTF-32LE";
    case 12001:
      return "UTF-32BE";
    case 20866:
      return "KOI8-R";
    case 21866:
      return "KOI8-U";
    case 54936:
      return "GB18030";
    case 51932:
      return "EUC-JP";
    case 50220:
      return "ISO-2022-JP";
    case 51949:
      return "EUC-KR";
    case 10000:
      return "MACINTOSH";
    case 10007:
      return "MAC-CYRILLIC";
    default:
      break;
  }
  // The ISO pages are numbered in a row from 28591, so 28595 gives ISO-8859-5.
  if (cp >= 28591 && cp <= 28605) return "ISO-8859-" + QByteArray::number(cp - 28590);
  // Reached after the switch, so pages with a special name are already handled; 1251 becomes
  // CP1251. Anything outside these ranges gets an empty name, which the TMBCSEncoding constructor
  // turns into an exception.
  if (cp > 0 && cp < 10000) return "CP" + QByteArray::number(cp);
  return QByteArray();
}

// Tries the name by opening a decoder to UTF-16LE and closing it again. The encoding direction
// isn't tried here, so GetBytes checks its own descriptor.
bool IconvKnows(const QByteArray& name) {
  if (name.isEmpty()) return false;
  iconv_t cd = iconv_open("UTF-16LE", name.constData());
  if (cd == iconv_t(-1)) return false;
  iconv_close(cd);
  return true;
}

// Owns one iconv descriptor and closes it on destruction. Copying is deleted because two owners
// would close the same descriptor twice. Check Valid before calling Run or Reset, since a failed
// open leaves -1 in FCd.
class TIconv {
 public:
  TIconv(const char* to, const char* from) : FCd(iconv_open(to, from)) {}
  ~TIconv() {
    if (FCd != iconv_t(-1)) iconv_close(FCd);
  }
  TIconv(const TIconv&) = delete;
  TIconv& operator=(const TIconv&) = delete;
  bool Valid() const { return FCd != iconv_t(-1); }
  // Converts as much as possible. Returns 0 on success, else errno (EILSEQ / EINVAL) with `in`
  // pointing at the offending input.
  int Run(char*& in, size_t& inLeft, QByteArray& out) {
    char buf[4096];
    while (inLeft > 0) {
      char* o = buf;
      size_t oLeft = sizeof buf;
      const size_t rc = iconv(FCd, &in, &inLeft, &o, &oLeft);
      out.append(buf, o - buf);
      if (rc == size_t(-1)) {
        // A full buffer isn't a failure: its contents are already appended and iconv has moved
        // `in` forward, so the loop carries on with the rest of the input.
        if (errno == E2BIG) continue;
        return errno;
      }
    }
    char* o = buf;
    size_t oLeft = sizeof buf;
    iconv(FCd, nullptr, nullptr, &o, &oLeft);  // flush shift state
    out.append(buf, o - buf);
    return 0;
  }
  // Puts the descriptor back into its initial shift state without writing anything, unlike the
  // flush at the end of Run.
  void Reset() { iconv(FCd, nullptr, nullptr, nullptr, nullptr); }

 private:
  iconv_t FCd;
};

// Takes the bytes as QChar units without swapping, which relies on a little-endian host. An odd
// last byte is dropped by the division, so callers that care must handle it themselves.
String FromUtf16Le(const QByteArray& b) { return QString(reinterpret_cast<const QChar*>(b.constData()), b.size() / 2); }

// The length is in bytes, two for each UTF-16 unit, and the terminating zero isn't included. Like
// FromUtf16Le, it relies on a little-endian host.
QByteArray ToUtf16Le(const String& s) { return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2); }

}  // namespace

// Decoding table for a single-byte code page, built once through iconv. 0xFFFF marks bytes without a
// character.
struct TMBCSEncoding::TTables {
  std::array<char16_t, 256> ToUnicode{};
  std::unique_ptr<std::array<Byte, 65536>> FromUnicode;  // 0 = no mapping (except for U+0000)
};

namespace {

// Shared by all TMBCSEncoding objects and filled by their constructor under Lock. Encodings keep
// raw pointers into Tables and read them without the lock, so an entry must not be removed or
// changed once it is inserted.
struct TTableCache {
  std::mutex Lock;
  // The pointer type is void because TTables is a nested type of TMBCSEncoding; the shared_ptr
  // still destroys it properly, since it was created as a TTables.
  QHash<Integer, std::shared_ptr<void>> Tables;  // code page -> tables (null: multi-byte)
  QHash<Integer, bool> Known;
};

TTableCache& Cache() {
  static TTableCache c;
  return c;
}

}  // namespace

TMBCSEncoding::TMBCSEncoding(Integer CodePage, bool Strict) : FCodePage(CodePage), FStrict(Strict) {
  // These three pages skip the probe, the lock and the cache, so constructing them can't fail with
  // an invalid code page.
  if (CodePage == 65001 || CodePage == 1200 || CodePage == 1201) return;
  auto& c = Cache();
  std::lock_guard<std::mutex> g(c.Lock);
  if (!c.Known.contains(CodePage)) {
    const QByteArray name = IconvName(CodePage);
    const bool known = IconvKnows(name);
    // A negative answer is stored too, so a later request for the same unknown page throws without
    // asking iconv again.
    c.Known.insert(CodePage, known);
    if (known) {
      // A code page is single-byte when every byte decodes on its own (or is invalid on its own).
      auto t = std::make_shared<TTables>();
      bool single = true;
      TIconv dec("UTF-16LE", name.constData());
      for (int b = 0; b < 256 && single; ++b) {
        char in = char(b);
        char* p = &in;
        size_t left = 1;
        QByteArray out;
        // Each byte must be judged from the initial state; otherwise a shift or a failed sequence
        // left by the previous byte would change its meaning.
        dec.Reset();
        const int rc = dec.Run(p, left, out);
        // EINVAL means an incomplete sequence: the byte is the start of a longer character, so the
        // page is multi-byte and the loop ends. An EILSEQ byte is merely marked 0xFFFF and leaves
        // the page single-byte.
        if (rc == EINVAL) single = false;
        t->ToUnicode[b] =
            (rc == 0 && out.size() == 2) ? char16_t(Byte(out[0]) | (Byte(out[1]) << 8)) : char16_t(0xFFFF);
        // A byte accepted without yielding exactly one UTF-16 unit, such as one that only switches
        // state, can't be held in a table cell, so this page goes through iconv as well.
        if (rc == 0 && out.size() != 2) single = false;
      }
      if (single) {
        t->FromUnicode = std::make_unique<std::array<Byte, 65536>>();  // zeroed: made value-initialised
        // Counting down lets the lowest byte win when several decode to the same character. Byte 0
        // is left out because its cell is already zero, the same value that means no mapping. In
        // CP1251, byte 0xC0 decodes to U+0410, so cell 0x0410 receives 0xC0.
        for (int b = 255; b >= 1; --b)
          if (t->ToUnicode[b] != 0xFFFF) (*t->FromUnicode)[t->ToUnicode[b]] = Byte(b);
        c.Tables.insert(CodePage, t);
      } else {
        c.Tables.insert(CodePage, nullptr);
      }
    }
  }
  if (!c.Known.value(CodePage)) throw EEncodingError("Invalid code page");
  // For a multi-byte page this is null, and a null FTables is what sends GetBytes and GetString
  // down the iconv path.
  auto sp = c.Tables.value(CodePage);
  // The cache keeps the tables alive for the life of the process.
  FTables = static_cast<TTables*>(sp.get());
}

TMBCSEncoding::~TMBCSEncoding() = default;

bool TMBCSEncoding::IsSingleByte() const { return FTables != nullptr; }

Integer TMBCSEncoding::GetMaxByteCount(Integer CharCount) const {
  // For 10 characters this gives 11 bytes on a single-byte page and 44 on any other.
  return FTables ? CharCount + 1 : (CharCount + 1) * 4;
}

TEncoding* TMBCSEncoding::Clone() const { return new TMBCSEncoding(FCodePage, FStrict); }

TBytes TMBCSEncoding::GetBytes(const String& S) const {
  if (FTables) {
    // One byte per UTF-16 unit is the most the table path can write; the truncate below trims the
    // surplus left by surrogate pairs.
    TBytes r(S.size(), Qt::Uninitialized);
    char* o = r.data();
    const auto& from = *FTables->FromUnicode;
    for (qsizetype i = 0; i < S.size(); ++i) {
      const char16_t u = S.at(i).unicode();
      Byte b = from[u];
      // Zero means no mapping except for U+0000 itself, which really encodes as byte 0, hence the
      // second test.
      if (b == 0 && u != 0) {
        if (FStrict) NoMapping();
        b = '?';
        // A valid surrogate pair is one character, so its second half is skipped and the pair
        // yields a single '?'. A lone surrogate gets its own '?' and the next unit is still
        // encoded.
        if (QChar::isHighSurrogate(u) && i + 1 < S.size() && QChar::isLowSurrogate(S.at(i + 1).unicode())) ++i;
      }
      *o++ = char(b);
    }
    r.truncate(o - r.data());
    return r;
  }
  const QByteArray name = IconvName(FCodePage);
  TIconv enc(name.constData(), "UTF-16LE");
  if (!enc.Valid()) throw EEncodingError("Invalid code page");
  QByteArray in = ToUtf16Le(S);
  char* p = in.data();
  size_t left = size_t(in.size());
  TBytes out;
  while (left > 0) {
    const int rc = enc.Run(p, left, out);
    if (rc == 0) break;
    if (FStrict) NoMapping();
    // Skip one character (a surrogate pair counts as one) and put '?' in its place.
    size_t skip = 2;
    if (left >= 4) {
      const char16_t u = char16_t(Byte(p[0]) | (Byte(p[1]) << 8));
      if (QChar::isHighSurrogate(u)) skip = 4;
    }
    skip = std::min(skip, left);
    p += skip;
    left -= skip;
    enc.Reset();
    out.append('?');
  }
  return out;
}

String TMBCSEncoding::GetString(const TBytes& Bytes) const {
  if (FTables) {
    String r(Bytes.size(), Qt::Uninitialized);
    QChar* o = r.data();
    for (char c : Bytes) {
      char16_t u = FTables->ToUnicode[Byte(c)];
      if (u == 0xFFFF) {
        if (FStrict) NoMapping();
        u = 0xFFFD;
      }
      *o++ = QChar(u);
    }
    return r;
  }
  const QByteArray name = IconvName(FCodePage);
  TIconv dec("UTF-16LE", name.constData());
  if (!dec.Valid()) throw EEncodingError("Invalid code page");
  // iconv wants a non-const pointer, and data() on this copy detaches it, so the caller's bytes
  // are left alone.
  QByteArray in = Bytes;
  char* p = in.data();
  size_t left = size_t(in.size());
  QByteArray out;
  while (left > 0) {
    const int rc = dec.Run(p, left, out);
    if (rc == 0) break;
    if (FStrict) NoMapping();
    // Steps over one byte and tries again from the next, so a bad or cut-off sequence may give
    // several U+FFFD, one for each byte that fails to start a character.
    ++p;
    --left;
    dec.Reset();
    out.append("\xFD\xFF", 2);  // U+FFFD
  }
  return FromUtf16Le(out);
}

// ---- UTF-8 ---------------------------------------------------------------------------------------------

TBytes TUTF8Encoding::GetBytes(const String& S) const {
  // Looks for unpaired surrogates before converting, because toUtf8 would replace them without
  // reporting anything. A high surrogate must be followed at once by a low one, and the pair is
  // then stepped over together.
  if (FStrict) {
    for (qsizetype i = 0; i < S.size(); ++i) {
      const char16_t u = S.at(i).unicode();
      if (QChar::isHighSurrogate(u)) {
        if (i + 1 >= S.size() || !QChar::isLowSurrogate(S.at(i + 1).unicode())) NoMapping();
        ++i;
      } else if (QChar::isLowSurrogate(u)) {
        NoMapping();
      }
    }
  }
  return S.toUtf8();
}

String TUTF8Encoding::GetString(const TBytes& Bytes) const {
  if (!FStrict) return QString::fromUtf8(Bytes);
  // Stateless makes a sequence cut off at the end of the input count as an error; otherwise the
  // decoder would hold it back, waiting for more data.
  QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
  // decode returns a lazy result, and storing it in a String is what runs the conversion, so
  // hasError has to be asked after this line.
  String r = dec.decode(Bytes);
  if (dec.hasError()) NoMapping();
  return r;
}

TBytes TUTF8Encoding::GetPreamble() const { return QByteArray("\xEF\xBB\xBF", 3); }

// ---- UTF-16 ---------------------------------------------------------------------------------------------

TBytes TUnicodeEncoding::GetBytes(const String& S) const { return ToUtf16Le(S); }

String TUnicodeEncoding::GetString(const TBytes& Bytes) const {
  String r = FromUtf16Le(Bytes);
  if (Bytes.size() % 2) r += QChar(0xFFFD);  // a dangling half character
  return r;
}

TBytes TUnicodeEncoding::GetPreamble() const { return QByteArray("\xFF\xFE", 2); }

TBytes TBigEndianUnicodeEncoding::GetBytes(const String& S) const {
  TBytes r(S.size() * 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < S.size(); ++i) {
    const char16_t u = S.at(i).unicode();
    // The high byte goes first whatever the host's byte order: U+0416 becomes 04 16.
    r[2 * i] = char(u >> 8);
    r[2 * i + 1] = char(u & 0xFF);
  }
  return r;
}

String TBigEndianUnicodeEncoding::GetString(const TBytes& Bytes) const {
  String r(Bytes.size() / 2, Qt::Uninitialized);
  for (qsizetype i = 0; i < r.size(); ++i) r[i] = QChar(char16_t((Byte(Bytes[2 * i]) << 8) | Byte(Bytes[2 * i + 1])));
  if (Bytes.size() % 2) r += QChar(0xFFFD);
  return r;
}

TBytes TBigEndianUnicodeEncoding::GetPreamble() const { return QByteArray("\xFE\xFF", 2); }

// ---- TEncoding ------------------------------------------------------------------------------------------

String TEncoding::GetString(const TBytes& Bytes, Integer ByteIndex, Integer ByteCount) const {
  // The sum is made in qsizetype so that two large Integer values don't overflow on a 64-bit
  // build. An index equal to the size is accepted with a count of 0 and decodes an empty slice.
  if (ByteIndex < 0 || ByteCount < 0 || qsizetype(ByteIndex) + ByteCount > Bytes.size())
    throw EArgumentOutOfRangeException("Argument out of range");
  return GetString(Bytes.mid(ByteIndex, ByteCount));
}

String TEncoding::EncodingName() const {
  switch (CodePage()) {
    case 1251:
      return QStringLiteral("Cyrillic (Windows)");
    case 866:
      return QStringLiteral("Cyrillic (DOS)");
    case 20866:
      return QStringLiteral("Cyrillic (KOI8-R)");
    case 1252:
      return QStringLiteral("Western European (Windows)");
    case 28591:
      return QStringLiteral("Western European (ISO)");
    case 20127:
      return QStringLiteral("US-ASCII");
    case 65000:
      return QStringLiteral("Unicode (UTF-7)");
    case 65001:
      return QStringLiteral("Unicode (UTF-8)");
    case 1200:
      return QStringLiteral("Unicode");
    case 1201:
      return QStringLiteral("Unicode (Big-Endian)");
    default:
      return QStringLiteral("Code page %1").arg(CodePage());
  }
}

// Like the other shared encodings below, this is created on first use and kept for the life of the
// process. Callers must not delete it, and repeated calls return the same pointer, which
// IsStandardEncoding depends on.
TEncoding* TEncoding::ANSI() {
  static TEncoding* const e = new TMBCSEncoding(1251);
  return e;
}
TEncoding* TEncoding::ASCII() {
  static TEncoding* const e = new TMBCSEncoding(20127);
  return e;
}
TEncoding* TEncoding::UTF8() {
  static TEncoding* const e = new TUTF8Encoding();
  return e;
}
TEncoding* TEncoding::UTF7() {
  static TEncoding* const e = new TMBCSEncoding(65000);
  return e;
}
TEncoding* TEncoding::Unicode() {
  static TEncoding* const e = new TUnicodeEncoding();
  return e;
}
TEncoding* TEncoding::BigEndianUnicode() {
  static TEncoding* const e = new TBigEndianUnicodeEncoding();
  return e;
}
TEncoding* TEncoding::Default() { return ANSI(); }

bool TEncoding::IsStandardEncoding(const TEncoding* AEncoding) {
  // Compares addresses, not code pages: an object from GetEncoding(1251) isn't standard, although
  // ANSI() uses the same page.
  return AEncoding && (AEncoding == ANSI() || AEncoding == ASCII() || AEncoding == UTF8() || AEncoding == UTF7() ||
                       AEncoding == Unicode() || AEncoding == BigEndianUnicode());
}

void TEncoding::FreeEncoding(TEncoding* AEncoding) {
  // Shared instances are left alone. Null isn't standard either, so it reaches delete, which
  // ignores it.
  if (!IsStandardEncoding(AEncoding)) delete AEncoding;
}

// Returns a new object on each call, even for pages that have a shared instance; the caller owns
// it and can release it through FreeEncoding. An unknown page throws from the TMBCSEncoding
// constructor.
TEncoding* TEncoding::GetEncoding(Integer CodePage) {
  switch (CodePage) {
    case 65001:
      return new TUTF8Encoding();
    case 1200:
      return new TUnicodeEncoding();
    case 1201:
      return new TBigEndianUnicodeEncoding();
    default:
      return new TMBCSEncoding(CodePage);
  }
}

TEncoding* TEncoding::GetEncoding(const String& EncodingName) {
  // Case, hyphens and underscores don't matter, so "Windows-1251" and "windows_1251" both become
  // "windows1251". The table entries must therefore be lowercase and free of separators.
  const String n = EncodingName.trimmed().toLower().remove(u'-').remove(u'_');
  static const struct {
    const char* name;
    Integer cp;
  } names[] = {{"utf8", 65001},       {"utf16", 1200},       {"utf16le", 1200},     {"unicode", 1200},
               {"utf16be", 1201},     {"unicodefffe", 1201}, {"windows1251", 1251}, {"cp1251", 1251},
               {"ibm866", 866},       {"cp866", 866},        {"koi8r", 20866},      {"koi8u", 21866},
               {"usascii", 20127},    {"ascii", 20127},      {"iso88591", 28591},   {"latin1", 28591},
               {"windows1252", 1252}, {"utf7", 65000},       {"iso88595", 28595}};
  for (const auto& e : names)
    if (n == QLatin1String(e.name)) return GetEncoding(e.cp);
  if (n.startsWith(QLatin1String("windows")) || n.startsWith(QLatin1String("cp"))) {
    bool ok = false;
    // Skips the 2 letters of "cp" or the 7 of "windows", so "cp1250" gives 1250. If the rest isn't
    // a number, as in "cpx", control falls through to the throw.
    const int cp = n.mid(n.startsWith(QLatin1String("cp")) ? 2 : 7).toInt(&ok);
    if (ok) return GetEncoding(cp);
  }
  throw EEncodingError("Invalid code page");
}

Integer TEncoding::GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding) {
  return GetBufferEncoding(Buffer, AEncoding, Default());
}

Integer TEncoding::GetBufferEncoding(const TBytes& Buffer, TEncoding*& AEncoding, TEncoding* ADefaultEncoding) {
  auto has = [&](const TEncoding* e) {
    const TBytes p = e->GetPreamble();
    // The empty check matters because every buffer starts with an empty preamble, so an encoding
    // without one would otherwise match anything.
    return !p.isEmpty() && Buffer.startsWith(p);
  };
  if (!AEncoding) {
    if (has(Unicode()))
      AEncoding = Unicode();
    else if (has(BigEndianUnicode()))
      AEncoding = BigEndianUnicode();
    else if (has(UTF8()))
      AEncoding = UTF8();
    else
      AEncoding = ADefaultEncoding ? ADefaultEncoding : Default();
    return Integer(AEncoding->GetPreamble().size());
  }
  // An encoding chosen by the caller is kept even when the buffer starts with another one's mark.
  // The result is the number of bytes to skip: 3 for UTF-8 with its mark present, 0 without it.
  return has(AEncoding) ? Integer(AEncoding->GetPreamble().size()) : 0;
}

TBytes TEncoding::Convert(TEncoding* Source, TEncoding* Destination, const TBytes& Bytes) {
  if (!Source || !Destination) throw EArgumentNilException("Argument must not be nil");
  // The text passes through a UTF-16 String, so each side applies its own strictness: Source to
  // undecodable bytes, Destination to characters it can't express.
  return Destination->GetBytes(Source->GetString(Bytes));
}

// ---- AnsiString -------------------------------------------------------------------------------------------

AnsiString::AnsiString(const String& S) : FBytes(TEncoding::ANSI()->GetBytes(S)) {}
// The literal is read as UTF-8 and then re-encoded to CP1251, so FBytes can be shorter than the
// input: a Cyrillic letter takes two bytes in UTF-8 and one here.
AnsiString::AnsiString(const char* Utf8) : AnsiString(QString::fromUtf8(Utf8)) {}
AnsiString::operator String() const { return TEncoding::ANSI()->GetString(FBytes); }
