// Format settings, string helpers, file names and files, OS errors.
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/EarlyConstant.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QCollator>
#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

// Defined here once (framework/rtl/EarlyConstant.h).
KEZ_EARLY_CONSTANT const String sLineBreak = QStringLiteral("\r\n");

// ---- format settings -------------------------------------------------------------------------------

TFormatSettings TFormatSettings::Create() {
  // The Russian settings are fixed here rather than read from the machine, so output does not vary
  // with the user's locale.
  TFormatSettings f;
  f.CurrencyString = QStringLiteral("₽");
  f.CurrencyFormat = 3;  // "1 ₽"
  f.NegCurrFormat = 8;   // "-1 ₽"
  // A no-break space keeps the digit groups of one number on the same line.
  f.ThousandSeparator = QChar(0x00A0);
  f.DecimalSeparator = u',';
  f.CurrencyDecimals = 2;
  f.DateSeparator = u'.';
  f.TimeSeparator = u':';
  f.ListSeparator = u';';
  f.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
  f.LongDateFormat = QStringLiteral("d MMMM yyyy 'г.'");
  f.TimeAMString = QStringLiteral("AM");
  f.TimePMString = QStringLiteral("PM");
  f.ShortTimeFormat = QStringLiteral("h:mm");
  f.LongTimeFormat = QStringLiteral("h:mm:ss");
  static const char16_t* const shortMonths[12] = {u"янв", u"фев", u"мар", u"апр", u"май", u"июн",
                                                  u"июл", u"авг", u"сен", u"окт", u"ноя", u"дек"};
  static const char16_t* const longMonths[12] = {u"Январь", u"Февраль", u"Март",     u"Апрель",  u"Май",    u"Июнь",
                                                 u"Июль",   u"Август",  u"Сентябрь", u"Октябрь", u"Ноябрь", u"Декабрь"};
  // Russian puts the month in the genitive after a day number, so dates with a day need a second
  // set of names.
  static const char16_t* const genitiveMonths[12] = {u"января",   u"февраля", u"марта",  u"апреля",
                                                     u"мая",      u"июня",    u"июля",   u"августа",
                                                     u"сентября", u"октября", u"ноября", u"декабря"};
  // Day arrays start with Sunday at index 0, in Invariant as well.
  static const char16_t* const shortDays[7] = {u"Вс", u"Пн", u"Вт", u"Ср", u"Чт", u"Пт", u"Сб"};
  static const char16_t* const longDays[7] = {u"воскресенье", u"понедельник", u"вторник", u"среда",
                                              u"четверг",     u"пятница",     u"суббота"};
  for (int i = 0; i < 12; ++i) {
    f.ShortMonthNames[i] = QString::fromUtf16(shortMonths[i]);
    f.LongMonthNames[i] = QString::fromUtf16(longMonths[i]);
    f.LongMonthNamesGenitive[i] = QString::fromUtf16(genitiveMonths[i]);
  }
  for (int i = 0; i < 7; ++i) {
    f.ShortDayNames[i] = QString::fromUtf16(shortDays[i]);
    f.LongDayNames[i] = QString::fromUtf16(longDays[i]);
  }
  f.TwoDigitYearCenturyWindow = 50;
  return f;
}

TFormatSettings TFormatSettings::Create(const String& LocaleName) {
  // Only the first two letters count, in either case: "RU" and "ru-RU" give the Russian settings,
  // as does an empty name, while "de-DE" gets Invariant.
  if (LocaleName.isEmpty() || LocaleName.startsWith(QLatin1String("ru"), Qt::CaseInsensitive)) return Create();
  return Invariant();
}

TFormatSettings TFormatSettings::Invariant() {
  TFormatSettings f;
  // U+00A4 is the generic currency sign, which stands for no particular currency.
  f.CurrencyString = QString(QChar(0x00A4));
  f.CurrencyFormat = 0;
  f.NegCurrFormat = 0;
  f.ThousandSeparator = u',';
  f.DecimalSeparator = u'.';
  f.CurrencyDecimals = 2;
  f.DateSeparator = u'/';
  f.TimeSeparator = u':';
  f.ListSeparator = u',';
  f.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
  f.LongDateFormat = QStringLiteral("dddd, dd MMMMM yyyy");
  f.TimeAMString = QStringLiteral("AM");
  f.TimePMString = QStringLiteral("PM");
  f.ShortTimeFormat = QStringLiteral("HH:mm");
  f.LongTimeFormat = QStringLiteral("HH:mm:ss");
  static const char* const shortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  static const char* const longMonths[12] = {"January", "February", "March",     "April",   "May",      "June",
                                             "July",    "August",   "September", "October", "November", "December"};
  static const char* const shortDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const longDays[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  for (int i = 0; i < 12; ++i) {
    f.ShortMonthNames[i] = QLatin1String(shortMonths[i]);
    f.LongMonthNames[i] = QLatin1String(longMonths[i]);
  }
  for (int i = 0; i < 7; ++i) {
    f.ShortDayNames[i] = QLatin1String(shortDays[i]);
    f.LongDayNames[i] = QLatin1String(longDays[i]);
  }
  f.TwoDigitYearCenturyWindow = 50;
  return f;
}

// Constructed before ordinary globals so that other units' static initialisers may format values.
__attribute__((init_priority(200))) TFormatSettings FormatSettings = TFormatSettings::Create();

// ---- strings ----------------------------------------------------------------------------------------

String Trim(const String& S) {
  // Everything up to and including the space counts as blank, so tabs, line breaks and other
  // control characters go too, but a no-break space stays. For "  ab " b stops at 2 and e at 4,
  // giving mid(2, 2). In an all-blank text b meets e and the result is empty.
  qsizetype b = 0, e = S.size();
  while (b < e && S.at(b).unicode() <= u' ') ++b;
  while (e > b && S.at(e - 1).unicode() <= u' ') --e;
  return (b == 0 && e == S.size()) ? S : S.mid(b, e - b);
}

String TrimLeft(const String& S) {
  qsizetype b = 0;
  while (b < S.size() && S.at(b).unicode() <= u' ') ++b;
  return b == 0 ? S : S.mid(b);
}

String TrimRight(const String& S) {
  qsizetype e = S.size();
  while (e > 0 && S.at(e - 1).unicode() <= u' ') --e;
  return e == S.size() ? S : S.left(e);
}

String UpperCase(const String& S) {
  // Changes only a to z, whose codes lie 32 above their capitals; Cyrillic and accented letters
  // need AnsiUpperCase.
  String r = S;
  for (QChar& c : r)
    if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(c.unicode() - 32);
  return r;
}

String LowerCase(const String& S) {
  String r = S;
  for (QChar& c : r)
    if (c.unicode() >= u'A' && c.unicode() <= u'Z') c = QChar(c.unicode() + 32);
  return r;
}

// Full Unicode mapping may change the length ("ß" becomes "SS"), so positions found in the result
// need not fit S.
String AnsiUpperCase(const String& S) { return S.toUpper(); }
String AnsiLowerCase(const String& S) { return S.toLower(); }

// QString and QCollator promise only the sign of a comparison, while callers here get exactly -1,
// 0 or 1.
static inline int Sign3(int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

Integer CompareStr(const String& S1, const String& S2) { return Sign3(S1.compare(S2, Qt::CaseSensitive)); }

// Folds only a to z, to capitals, and then compares code units. Folding upwards matters for the
// characters between the two alphabets: "a" sorts before "_" because 65 is less than 95. When one
// text is the start of the other, the shorter comes first.
Integer CompareText(const String& S1, const String& S2) {
  const qsizetype n = std::min(S1.size(), S2.size());
  for (qsizetype i = 0; i < n; ++i) {
    char16_t a = S1.at(i).unicode(), b = S2.at(i).unicode();
    if (a >= u'a' && a <= u'z') a -= 32;
    if (b >= u'a' && b <= u'z') b -= 32;
    if (a != b) return a < b ? -1 : 1;
  }
  return S1.size() < S2.size() ? -1 : (S1.size() > S2.size() ? 1 : 0);
}

bool SameStr(const String& S1, const String& S2) { return S1 == S2; }
// The folding in CompareText never changes a length, so texts of different sizes can be rejected
// without a scan.
bool SameText(const String& S1, const String& S2) { return S1.size() == S2.size() && CompareText(S1, S2) == 0; }

// One collator per thread: QCollator is not safe to share between threads.
QCollator& RuCollator(bool caseSensitive) {
  // Case sensitivity is a setting of the collator itself, so two are kept instead of switching one
  // back and forth. Both are built at a thread's first call; a setting changed through the
  // returned reference would stay in force for later callers on that thread.
  thread_local QCollator sensitive = [] {
    QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
    c.setCaseSensitivity(Qt::CaseSensitive);
    return c;
  }();
  thread_local QCollator insensitive = [] {
    QCollator c{QLocale(QLocale::Russian, QLocale::Russia)};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return caseSensitive ? sensitive : insensitive;
}

// Orders by Russian collation rather than by code: "ё" is U+0451 and so comes after "я", U+044F,
// in CompareStr.
Integer AnsiCompareStr(const String& S1, const String& S2) {
  int r = RuCollator(true).compare(S1, S2);
  // Strings the collation holds equal but that differ still get a stable order.
  if (r == 0 && S1 != S2) r = S1.compare(S2);
  return Sign3(r);
}

Integer AnsiCompareText(const String& S1, const String& S2) {
  if (S1 == S2) return 0;
  int r = RuCollator(false).compare(S1, S2);
  if (r == 0) {
    // Only letters' case may tell them apart here; anything else gets a stable order.
    const String a = S1.toUpper(), b = S2.toUpper();
    if (a != b) r = a.compare(b);
  }
  return Sign3(r);
}

bool AnsiSameStr(const String& S1, const String& S2) { return S1 == S2; }
bool AnsiSameText(const String& S1, const String& S2) {
  // AnsiCompareText's 0 needs the same capitals as well as the collation's equality: texts that differ in them
  // are told apart without the collator (which opens the locale's collation data at its first use).
  if (S1 == S2) return true;
  return S1.toUpper() == S2.toUpper() && RuCollator(false).compare(S1, S2) == 0;
}

Integer Pos(const String& SubStr, const String& S, Integer Offset) {
  // An empty SubStr is never found, though indexOf alone would report a match.
  if (SubStr.isEmpty() || Offset < 1 || Offset > S.size()) return 0;
  // indexOf counts from 0 and gives -1 for no match, so adding 1 yields both the 1-based position
  // and 0 for not found. Pos("b", "abcb", 3) searches from index 2, finds index 3 and returns 4.
  return Integer(S.indexOf(SubStr, Offset - 1, Qt::CaseSensitive) + 1);
}

Integer AnsiPos(const String& SubStr, const String& S) { return Pos(SubStr, S); }

String Copy(const String& S, Integer Index, Integer Count) {
  // An Index below 1 is moved to 1 without shortening Count. A Count past the end is cut by mid:
  // Copy("abcd", 3, 10) gives "cd".
  if (Index < 1) Index = 1;
  if (Count <= 0 || Index > S.size()) return String();
  return S.mid(Index - 1, Count);
}

void Delete(String& S, Integer Index, Integer Count) {
  // Unlike Copy, an Index below 1 is not moved into range; the string stays untouched.
  if (Index < 1 || Index > S.size() || Count <= 0) return;
  S.remove(Index - 1, Count);
}

void Insert(const String& Source, String& S, Integer Index) {
  // Any Index is accepted: below 1 inserts at the front, and anything beyond size + 1 appends.
  // Without the upper limit, QString would pad the gap with spaces.
  if (Index < 1) Index = 1;
  if (Index > S.size() + 1) Index = Integer(S.size()) + 1;
  S.insert(Index - 1, Source);
}

String QuotedStr(const String& S) { return AnsiQuotedStr(S, u'\''); }

// Encloses S in Quote and doubles each Quote inside, so it's becomes 'it''s'. AnsiExtractQuotedStr
// reverses this.
String AnsiQuotedStr(const String& S, Char Quote) {
  String r;
  r.reserve(S.size() + 2);
  r += Quote;
  for (QChar c : S) {
    r += c;
    if (c == Quote) r += c;
  }
  r += Quote;
  return r;
}

// Reads one quoted piece starting at Pos, which counts from 0 here, and moves Pos just past the
// closing quote. From 'a''b',c with Pos 0 it returns a'b and sets Pos to 6. Without a closing
// quote the rest is taken and Pos becomes the size. If no quote stands at Pos, the result is empty
// and Pos does not move, which tells this case from an empty quoted piece.
String AnsiExtractQuotedStr(const String& Src, Integer& Pos, Char Quote) {
  if (Pos < 0 || Pos >= Src.size() || Src.at(Pos) != Quote) return String();
  String r;
  qsizetype i = Pos + 1;
  while (i < Src.size()) {
    QChar c = Src.at(i);
    if (c == Quote) {
      if (i + 1 < Src.size() && Src.at(i + 1) == Quote) {
        r += c;
        i += 2;
        continue;
      }
      ++i;  // closing quote
      break;
    }
    r += c;
    ++i;
  }
  Pos = Integer(i);
  return r;
}

String AnsiDequotedStr(const String& S, Char AQuote) {
  Integer p = 0;
  // An unclosed quote runs p to the end: 'ab gives p = 3, the size, and its last character is no
  // quote, so S is returned. For '' the result is empty too, but both ends are quotes, so the
  // empty text stands.
  String r = AnsiExtractQuotedStr(S, p, AQuote);
  // Not properly enclosed in quotes: the text stays as it is.
  if ((r.isEmpty() || p >= S.size()) && !S.isEmpty() && (S.front() != AQuote || S.back() != AQuote || S.size() < 2))
    return S;
  return r;
}

String StringReplace(const String& S, const String& OldPattern, const String& NewPattern, TReplaceFlags Flags) {
  // QString::replace would insert NewPattern around every character for an empty pattern.
  if (OldPattern.isEmpty()) return S;
  const Qt::CaseSensitivity cs = Flags.Contains(rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (Flags.Contains(rfReplaceAll)) {
    String r = S;
    // Inserted text is not searched again, so replacing "a" with "aa" ends.
    return r.replace(OldPattern, NewPattern, cs);
  }
  qsizetype i = S.indexOf(OldPattern, 0, cs);
  if (i < 0) return S;
  // replace works in place, so it needs a copy; S itself must stay as it was.
  String r = S;
  return r.replace(i, OldPattern.size(), NewPattern);
}

String StringOfChar(Char Ch, Integer Count) { return Count > 0 ? String(Count, Ch) : String(); }

String AdjustLineBreaks(const String& S, TTextLineBreakStyle Style) {
  const String brk =
      Style == tlbsCRLF ? QStringLiteral("\r\n") : (Style == tlbsLF ? QStringLiteral("\n") : QStringLiteral("\r"));
  String r;
  // The extra sixteenth leaves room for single-character breaks that grow to two; it is only a
  // hint, and the string still grows if needed.
  r.reserve(S.size() + S.size() / 16);
  for (qsizetype i = 0; i < S.size(); ++i) {
    QChar c = S.at(i);
    if (c == u'\r') {
      // Skips the LF of a CR LF pair, which would otherwise produce a second break.
      if (i + 1 < S.size() && S.at(i + 1) == u'\n') ++i;
      r += brk;
    } else if (c == u'\n') {
      r += brk;
    } else {
      r += c;
    }
  }
  return r;
}

// Collects characters in cur and, once it exceeds MaxCol, moves the part up to the last break
// opportunity to r. With MaxCol 8 and a blank as break character, "one two three" overflows at the
// t of "three": cur has 9 characters and brk is 8, so "one two" goes out without its blank and cur
// restarts as "t". A word with no break opportunity is never split and may exceed MaxCol.
String WrapText(const String& Line, const String& BreakStr, const String& BreakChars, Integer MaxCol) {
  if (MaxCol < 1) MaxCol = 1;
  String r;
  String cur;          // current output line
  qsizetype brk = -1;  // index in cur just after the last break opportunity
  // Null while outside quotes; otherwise the character that will close them.
  QChar quote;
  for (qsizetype i = 0; i < Line.size(); ++i) {
    QChar c = Line.at(i);
    // CR and LF are copied one by one, so a CR LF pair passes through unchanged, and the column
    // count restarts after it.
    if (c == u'\r' || c == u'\n') {  // existing line breaks start a new line
      r += cur;
      r += c;
      cur.clear();
      brk = -1;
      continue;
    }
    cur += c;
    // Break characters inside quotes offer no break opportunity, which keeps quoted text in one
    // piece.
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (BreakChars.contains(c)) {
      brk = cur.size();
    }
    // A break opportunity at the very end of cur waits for the next character, so a blank that
    // ends the text does not cause an empty last line.
    if (cur.size() > MaxCol && brk > 0 && brk < cur.size()) {
      String head = cur.left(brk);
      // A blank at which the line breaks is dropped rather than left hanging.
      if (head.back().isSpace()) head.chop(1);
      r += head;
      r += BreakStr;
      cur = cur.mid(brk);
      // brk marked the last opportunity, so the text carried over contains none.
      brk = -1;
    }
  }
  r += cur;
  return r;
}

String WrapText(const String& Line, Integer MaxCol) {
  // Only blanks are dropped at a break, so a hyphen stays at the end of its line.
  return WrapText(Line, sLineBreak, QStringLiteral(" -\t"), MaxCol);
}

bool IsDelimiter(const String& Delimiters, const String& S, Integer Index) {
  if (Index < 1 || Index > S.size()) return false;
  return Delimiters.contains(S.at(Index - 1));
}

// Scans from the end and returns a 1-based position, or 0 if there is none. That number is also
// the count of characters up to and including the delimiter, which is why the file name functions
// below can pass it straight to left and mid.
Integer LastDelimiter(const String& Delimiters, const String& S) {
  for (qsizetype i = S.size() - 1; i >= 0; --i)
    if (Delimiters.contains(S.at(i))) return Integer(i + 1);
  return 0;
}

UTF8String UTF8Encode(const String& S) { return S.toUtf8(); }
// Bytes that are not valid UTF-8 do not fail; they turn into the replacement character U+FFFD.
String UTF8Decode(const UTF8String& S) { return QString::fromUtf8(S); }
String UTF8ToString(const QByteArray& S) { return QString::fromUtf8(S); }
String UTF8ToString(const char* S) { return QString::fromUtf8(S); }
UTF8String StrToUtf8(const String& S) { return S.toUtf8(); }

// ---- file names and files ------------------------------------------------------------------------------

namespace {
// Both delimiters count when taking names apart: names written on the shop's Windows machines
// (settings, exported paths) use backslashes.
inline QString PathDelims() { return QStringLiteral("/\\"); }
inline bool IsPathDelim(QChar c) { return c == u'/' || c == u'\\'; }
}  // namespace

String IncludeTrailingPathDelimiter(const String& S) {
  // Either delimiter at the end is enough, so a backslash is not followed by a second delimiter.
  // An empty S comes back as PathDelim alone.
  if (!S.isEmpty() && IsPathDelim(S.back())) return S;
  return S + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& S) {
  // The size test keeps a lone "/", since removing it would turn the root into an empty name. One
  // delimiter at most is removed: "a//" becomes "a/".
  if (S.size() > 1 && IsPathDelim(S.back())) return S.left(S.size() - 1);
  return S;
}

String IncludeTrailingBackslash(const String& S) { return IncludeTrailingPathDelimiter(S); }
String ExcludeTrailingBackslash(const String& S) { return ExcludeTrailingPathDelimiter(S); }

// For "a/b.txt" the delimiter is at 2, so the path is "a/" and ExtractFileName gives "b.txt".
// Without a delimiter the position is 0: the path is empty and the name is the whole text.
String ExtractFilePath(const String& FileName) { return FileName.left(LastDelimiter(PathDelims(), FileName)); }

String ExtractFileDir(const String& FileName) {
  Integer i = LastDelimiter(PathDelims(), FileName);
  if (i > 1) return FileName.left(i - 1);  // keeps "/" for a file in the root
  return FileName.left(i);
}

String ExtractFileName(const String& FileName) { return FileName.mid(LastDelimiter(PathDelims(), FileName)); }

String ExtractFileExt(const String& FileName) {
  // Path delimiters are searched along with the dot so that a dot in a directory name does not
  // count: in "a.b/c" the slash is found last and the extension is empty. The result includes the
  // dot, and a name such as ".profile" is all extension.
  Integer i = LastDelimiter(QStringLiteral(".") + PathDelims(), FileName);
  if (i > 0 && FileName.at(i - 1) == u'.') return FileName.mid(i - 1);
  return String();
}

// Empty for every name; a drive letter is not split off.
String ExtractFileDrive(const String&) { return String(); }

// Extension must bring its own dot: "a.txt" with ".bak" finds the dot at 2, keeps "a" and gives
// "a.bak". A name without an extension gets it appended, and an empty Extension removes the old
// one together with its dot.
String ChangeFileExt(const String& FileName, const String& Extension) {
  Integer i = LastDelimiter(QStringLiteral(".") + PathDelims(), FileName);
  if (i == 0 || FileName.at(i - 1) != u'.') return FileName + Extension;
  return FileName.left(i - 1) + Extension;
}

String ExpandFileName(const String& FileName) {
  if (FileName.isEmpty()) return String();
  // Relative names are resolved against the current directory, so the result changes after
  // SetCurrentDir. cleanPath removes "." and ".." by text alone, so the file need not exist.
  return QDir::cleanPath(QDir::current().absoluteFilePath(FileName));
}

bool FileExists(const String& FileName) {
  if (FileName.isEmpty()) return false;
  QFileInfo fi(FileName);
  // QFileInfo follows symbolic links, so a link whose target is gone counts as missing.
  return fi.exists() && !fi.isDir();
}

bool DirectoryExists(const String& Directory) {
  if (Directory.isEmpty()) return false;
  return QFileInfo(Directory).isDir();
}

bool ForceDirectories(const String& Dir) {
  if (Dir.isEmpty()) return false;
  // Creates missing parents as well and succeeds if the directory is already there, whereas
  // CreateDir makes one level and fails on an existing directory.
  return QDir().mkpath(Dir);
}

bool CreateDir(const String& Dir) { return !Dir.isEmpty() && QDir().mkdir(Dir); }
bool RemoveDir(const String& Dir) { return !Dir.isEmpty() && QDir().rmdir(Dir); }

bool DeleteFile(const String& FileName) {
  // Also turns away directories, which are left to RemoveDir.
  if (!FileExists(FileName)) return false;
  return QFile::remove(FileName);
}

bool RenameFile(const String& OldName, const String& NewName) {
  if (OldName.isEmpty() || NewName.isEmpty()) return false;
  // Like the platform, an existing target is not overwritten.
  if (QFileInfo::exists(NewName)) return false;
  return QDir().rename(OldName, NewName);
}

Int64 FileSize(const String& FileName) {
  QFileInfo fi(FileName);
  // -1 marks a missing file or a directory, so 0 can only mean an empty file.
  return fi.exists() && !fi.isDir() ? fi.size() : -1;
}

bool FileAge(const String& FileName, TDateTime& FileDateTime) {
  QFileInfo fi(FileName);
  // Directories are accepted here, unlike in FileSize; on False, FileDateTime keeps its old value.
  if (!fi.exists()) return false;
  FileDateTime = QDateTimeToDateTime(fi.lastModified());
  return true;
}

bool FileSetDate(const String& FileName, TDateTime DateTime) {
  const QDateTime qdt = DateTimeToQDateTime(DateTime);
  if (!qdt.isValid()) return false;
  const Int64 msecs = qdt.toMSecsSinceEpoch();
  struct timespec ts[2];
  ts[0].tv_sec = msecs / 1000;
  ts[0].tv_nsec = (msecs % 1000) * 1000000;
  // Division truncates towards zero, so times before 1970 leave a negative remainder, while
  // tv_nsec must lie between 0 and 999999999. For -1500 ms the parts are -1 s and -500000000 ns,
  // corrected to -2 s and 500000000 ns.
  if (ts[0].tv_nsec < 0) {
    ts[0].tv_sec -= 1;
    ts[0].tv_nsec += 1000000000;
  }
  // The first entry is the access time and the second the modification time; both are set alike.
  ts[1] = ts[0];
  return ::utimensat(AT_FDCWD, QFile::encodeName(FileName).constData(), ts, 0) == 0;
}

String GetCurrentDir() { return QDir::currentPath(); }
// The current directory belongs to the whole process, so this changes how relative names resolve
// in other threads too.
bool SetCurrentDir(const String& Dir) { return QDir::setCurrent(Dir); }
// An unset variable gives a null string, which isEmpty does not tell from one set to nothing.
String GetEnvironmentVariable(const String& Name) { return qEnvironmentVariable(Name.toLocal8Bit().constData()); }

// ---- errors --------------------------------------------------------------------------------------------

Cardinal GetLastError() { return Cardinal(errno); }
// errno is kept per thread, so the code is visible only to the calling thread, and later library
// calls may overwrite it.
void SetLastError(Cardinal Code) { errno = int(Code); }

String SysErrorMessage(Cardinal ErrorCode) {
  char buf[256];
  // GNU strerror_r returns the message, which may or may not be in buf.
  const char* msg = strerror_r(int(ErrorCode), buf, sizeof buf);
  return QString::fromLocal8Bit(msg);
}

// The code is read before anything else runs, since building the message could change errno.
void RaiseLastOSError() { RaiseLastOSError(GetLastError()); }

void RaiseLastOSError(Cardinal LastError) {
  // Code 0 means no error was recorded, so the general text is used. Otherwise the number is
  // filled in before the message, so a percent sign in the system's text is not taken for a place
  // marker.
  if (LastError != 0)
    throw EOSError(QStringLiteral("System Error.  Code: %1.\r\n%2").arg(LastError).arg(SysErrorMessage(LastError)));
  throw EOSError("A call to an OS function failed");
}

// Never returns; control passes to the nearest handler that accepts EAbort.
void Abort() { throw EAbort("Operation aborted"); }

void Sleep(Cardinal Milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds)); }

// ---- locale facts, debug output, exit procedures ----------------------------------------------------------

Integer LocaleFirstDayOfWeek() { return Integer(QLocale(QLocale::Russian, QLocale::Russia).firstDayOfWeek()) - 1; }

String LocaleNativeLanguageName(const String& LocaleName) { return QLocale(LocaleName).nativeLanguageName(); }

// noquote stops QDebug from putting the text in quotes and escaping its special characters.
void OutputDebugString(const String& Text) { qDebug().noquote() << Text; }

// Qt runs these routines when the application object is destroyed, last added first, so a routine
// may rely on things whose cleanup was registered before its own.
void AddExitProc(void (*Proc)()) { qAddPostRoutine(Proc); }
