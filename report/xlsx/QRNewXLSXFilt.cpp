// The XLSX export filter: collecting texts, styles and the workbook package.
#include "report/xlsx/QRNewXLSXFilt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

#include "framework/rtl/IOUtils.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"
#include "framework/rtl/Zip.h"

IMPLEMENT_CLASS(TQXLSXAbstractExportFilter, TQRExportFilter)
IMPLEMENT_CLASS(TQRXLSXDocumentFilter, TQXLSXAbstractExportFilter)

namespace {
String GWorkSheetname = QStringLiteral("Untitled Sheet");
Integer GSheetLeftMargin = 1;
bool GQR506Compat = false;
String GLastCell;

const char* const MainNS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

// Characters XML 1.0 cannot carry are dropped; then the five markup characters are escaped.
String Escape(const String& S) {
  bool Plain = true;
  for (QChar Ch : S) {
    const char16_t C = Ch.unicode();
    if (C < 0x20 || C == u'&' || C == u'<' || C == u'>' || C == u'\'' || C == u'"' || QChar::isSurrogate(C) ||
        C >= 0xFFFE) {
      Plain = false;
      break;
    }
  }
  if (Plain) return S;
  String Clean;
  Clean.reserve(S.size());
  for (qsizetype i = 0; i < S.size(); ++i) {
    const char16_t C = S[i].unicode();
    if (QChar::isHighSurrogate(C) && i + 1 < S.size() && QChar::isLowSurrogate(S[i + 1].unicode())) {
      Clean += S[i];
      Clean += S[++i];
      continue;
    }
    if ((C < 0x20 && C != 0x09 && C != 0x0A && C != 0x0D) || QChar::isSurrogate(C) || C == 0xFFFE || C == 0xFFFF)
      continue;
    Clean += QChar(C);
  }
  Clean.replace(u'&', QStringLiteral("&amp;"));
  Clean.replace(u'<', QStringLiteral("&lt;"));
  Clean.replace(u'>', QStringLiteral("&gt;"));
  Clean.replace(u'\'', QStringLiteral("&apos;"));
  Clean.replace(u'"', QStringLiteral("&quot;"));
  return Clean;
}

String ARGB(TColor C) {
  const TColor V = ColorToRGB(C) & 0xFFFFFF;
  return QStringLiteral("FF%1%2%3")
      .arg(V & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((V >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((V >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

String Shortest(double V) {
  char Buf[64];
  auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
  return QString::fromLatin1(Buf, R.ptr - Buf);
}

bool IsDateTimeFormat(TXLNumFormat F) { return F >= nfDate1 && F <= nfDateTime; }

// The value of a cell printed as a number, in the invariant form the workbook stores: digits grouped
// with blanks and a decimal comma as the Russian settings print them, a percent sign, a currency mark;
// dates and times printed as "dd.mm.yyyy", "dd.mm.yyyy hh:nn[:ss]" or "hh:nn[:ss]" become date serials.
bool AllDigits(const String& S, qsizetype Min, qsizetype Max) {
  if (S.size() < Min || S.size() > Max) return false;
  for (QChar C : S)
    if (C < u'0' || C > u'9') return false;
  return true;
}

// "d.m.yyyy" or "d.m.yy" as a date serial.
bool ParseDate(const String& S, double& Serial) {
  const QStringList P = S.split(u'.');
  if (P.size() != 3 || !AllDigits(P[0], 1, 2) || !AllDigits(P[1], 1, 2) ||
      !(AllDigits(P[2], 2, 2) || AllDigits(P[2], 4, 4)))
    return false;
  Integer Y = P[2].toInt();
  if (P[2].size() == 2) Y += Y < 50 ? 2000 : 1900;
  TDateTime D;
  if (!TryEncodeDate(Word(Y), Word(P[1].toInt()), Word(P[0].toInt()), D)) return false;
  Serial = double(D);
  return true;
}

// "h:nn" or "h:nn:ss" as a fraction of a day.
bool ParseTime(const String& S, double& Fraction) {
  const QStringList P = S.split(u':');
  if (P.size() < 2 || P.size() > 3 || !AllDigits(P[0], 1, 2) || !AllDigits(P[1], 2, 2) ||
      (P.size() == 3 && !AllDigits(P[2], 2, 2)))
    return false;
  const Integer H = P[0].toInt(), M = P[1].toInt(), Sec = P.size() == 3 ? P[2].toInt() : 0;
  if (H > 23 || M > 59 || Sec > 59) return false;
  Fraction = (H * 3600 + M * 60 + Sec) / 86400.0;
  return true;
}

// An invariant decimal number: sign, digits with at most one point, an exponent.
bool IsPlainNumber(const String& S) {
  qsizetype i = 0, n = S.size();
  if (i < n && (S[i] == u'-' || S[i] == u'+')) ++i;
  qsizetype Digits = 0;
  bool Point = false;
  for (; i < n; ++i) {
    if (S[i] >= u'0' && S[i] <= u'9')
      ++Digits;
    else if (S[i] == u'.' && !Point)
      Point = true;
    else
      break;
  }
  if (Digits == 0) return false;
  if (i < n && (S[i] == u'e' || S[i] == u'E')) {
    ++i;
    if (i < n && (S[i] == u'-' || S[i] == u'+')) ++i;
    const qsizetype Start = i;
    while (i < n && S[i] >= u'0' && S[i] <= u'9') ++i;
    if (i == Start) return false;
  }
  return i == n;
}

// The value of a cell printed as a number, in the invariant form the workbook stores: digits grouped
// with blanks and a decimal comma as the Russian settings print them, a percent sign, a currency mark;
// dates and times printed as "dd.mm.yyyy", "dd.mm.yyyy hh:nn[:ss]" or "hh:nn[:ss]" become date serials.
std::optional<String> NumericText(const String& Text, TXLNumFormat Format) {
  String T = Text.trimmed();
  if (IsDateTimeFormat(Format)) {
    const QStringList P = T.split(u' ', Qt::SkipEmptyParts);
    double Serial = 0, Fraction = 0;
    if (P.size() == 1 && ParseDate(P[0], Serial)) return Shortest(Serial);
    if (P.size() == 1 && ParseTime(P[0], Fraction)) return Shortest(Fraction);
    if (P.size() == 2 && ParseDate(P[0], Serial) && ParseTime(P[1], Fraction)) return Shortest(Serial + Fraction);
    return std::nullopt;
  }
  T.remove(u' ');
  T.remove(QChar(0x00A0));
  T.remove(QChar(0x202F));
  bool Percent = false;
  if (T.endsWith(u'%')) {
    Percent = true;
    T.chop(1);
  }
  static const QStringList Marks = {QStringLiteral("руб."), QStringLiteral("р."), QStringLiteral("₽"),
                                    QStringLiteral("$"), QStringLiteral("€")};
  for (const String& MarkS : Marks) {
    if (T.endsWith(MarkS))
      T.chop(MarkS.size());
    else if (T.startsWith(MarkS))
      T.remove(0, MarkS.size());
  }
  T.replace(u',', u'.');
  if (!IsPlainNumber(T)) return std::nullopt;
  bool Ok = false;
  const double V = T.toDouble(&Ok);
  if (!Ok || !std::isfinite(V)) return std::nullopt;
  if (Percent) return Shortest(V / 100);
  if (T.startsWith(u'+')) T.remove(0, 1);
  return T;
}

// The same added to Out (ASCII); false, and Out as it was, when the text is no number.
bool NumericValue(const String& Text, TXLNumFormat Format, std::string& Out) {
  if (!IsDateTimeFormat(Format) && Text.size() <= 300) {
    // The usual shape first: a minus, digits with blanks between groups, a decimal comma or point and digits.
    char Buf[304];
    qsizetype n = 0;
    bool Plain = true;
    for (QChar Ch : Text) {
      const char16_t C = Ch.unicode();
      if ((C >= u'0' && C <= u'9') || C == u'-')
        Buf[n++] = char(C);
      else if (C == u',' || C == u'.')
        Buf[n++] = '.';
      else if (C != u' ' && C != 0x00A0 && C != 0x202F) {
        Plain = false;
        break;
      }
    }
    if (Plain) {
      qsizetype i = n > 0 && Buf[0] == '-' ? 1 : 0;
      auto Digits = [&] {
        const qsizetype Start = i;
        while (i < n && Buf[i] >= '0' && Buf[i] <= '9') ++i;
        return i > Start;
      };
      if (Digits() && (i == n || (Buf[i++] == '.' && Digits() && i == n))) {
        Out.append(Buf, size_t(n));
        return true;
      }
    }
  }
  const std::optional<String> T = NumericText(Text, Format);
  if (T) Out.append(T->toLatin1().constData(), size_t(T->size()));
  return bool(T);
}

// The UTF-8 of S added to Out, without a byte array of its own for every cell. Escape has dropped stray
// surrogates; a text with a pair goes the library's way.
void AppendUtf8(const String& S, std::string& Out) {
  const size_t Start = Out.size();
  Out.resize(Start + 3 * size_t(S.size()));
  char* P = Out.data() + Start;
  for (QChar Ch : S) {
    const char16_t C = Ch.unicode();
    if (C < 0x80) {
      *P++ = char(C);
    } else if (C < 0x800) {
      *P++ = char(0xC0 | (C >> 6));
      *P++ = char(0x80 | (C & 0x3F));
    } else if (QChar::isSurrogate(C)) {
      const QByteArray B = S.toUtf8();
      Out.resize(Start);
      Out.append(B.constData(), size_t(B.size()));
      return;
    } else {
      *P++ = char(0xE0 | (C >> 12));
      *P++ = char(0x80 | ((C >> 6) & 0x3F));
      *P++ = char(0x80 | (C & 0x3F));
    }
  }
  Out.resize(size_t(P - Out.data()));
  if (Verifying()) {
    const QByteArray B = S.toUtf8();
    if (Out.compare(Start, std::string::npos, B.constData(), size_t(B.size())) != 0)
      VerifyFailed("AppendUtf8 (a cell's text)", QStringLiteral("\"%1\": %2 bytes, the library's %3")
                                                     .arg(S)
                                                     .arg(Out.size() - Start)
                                                     .arg(B.size()));
  }
}

// A sheet name Excel accepts: none of []:*?/\, no apostrophe at either end, at most 31 characters.
String SheetName(const String& Name) {
  String S;
  for (QChar C : Name)
    if (!QStringLiteral("[]:*?/\\").contains(C) && C.unicode() >= 0x20) S += C;
  while (S.startsWith(u'\'')) S.remove(0, 1);
  S = S.left(31);
  while (S.endsWith(u'\'')) S.chop(1);
  if (S.trimmed().isEmpty()) S = QStringLiteral("Untitled Sheet");
  return S;
}

TBytes Part(const QStringList& Lines) {
  QByteArray B("\xEF\xBB\xBF");
  for (const String& L : Lines) B += L.toUtf8() + "\r\n";
  return TBytes(B.constData(), B.size());
}
// The column letters of a column counted from 0 ("A", "Z", "AA", ...), written backwards so that they end at
// End; the first letter.
char* PutColumnLetters(char* End, Int64 Column) {
  for (Int64 n = Column + 1; n > 0; n = (n - 1) / 26) *--End = char('A' + (n - 1) % 26);
  return End;
}

}  // namespace

void TQXLSXAbstractExportFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) {
  TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

String TQRXLSXDocumentFilter::WorkSheetname() { return GWorkSheetname; }
void TQRXLSXDocumentFilter::SetWorkSheetname(const String& Value) { GWorkSheetname = Value; }
Integer TQRXLSXDocumentFilter::sheetLeftMargin() { return GSheetLeftMargin; }
void TQRXLSXDocumentFilter::SetsheetLeftMargin(Integer Value) { GSheetLeftMargin = Value; }
bool TQRXLSXDocumentFilter::QR506Compat() { return GQR506Compat; }
void TQRXLSXDocumentFilter::SetQR506Compat(bool Value) { GQR506Compat = Value; }
String TQRXLSXDocumentFilter::LastCell() { return GLastCell; }

TQRXLSXDocumentFilter::TQRXLSXDocumentFilter(const String& Filename)
    : TQXLSXAbstractExportFilter(Filename.startsWith(QLatin1String("+++")) ? Filename.mid(3) : Filename) {
  if (!Filename.startsWith(QLatin1String("+++"))) GSheetLeftMargin = 1;
  FCreated = FLastSaved = DateToStr(Date());
  FSheetName = GWorkSheetname;
  ClearRun();
}

void TQRXLSXDocumentFilter::ClearRun() {
  FPending = TItems();
  FScratch.clear();
  FVerifyItems = TItems();
  FCells.reset();
  FWrittenBelow = std::numeric_limits<Int64>::min();
  FLate = FHasDuplicate = false;
  FDuplicate = 0;
  FPageYOffset = FMaxYValue = 0;
  FPagenumber = 1;
  FNames.clear();
  FNameIndex.clear();
  FStyles.clear();
  FLastKeyValid = false;
  FLastStyle = 0;
  FFonts = QStringList{QStringLiteral("<font><sz val=\"10\"/><name val=\"Arial\"/><color rgb=\"FF000000\"/></font>")};
  FXfs = QStringList{QStringLiteral("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>")};
  FFills = QStringList{
      QStringLiteral("<fill><patternFill patternType=\"none\"/></fill>"),
      QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"BADBADEF\"/></patternFill></fill>"),
      QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"FADEFADE\"/></patternFill></fill>")};
}

// A cell as the worksheet part takes it from the cell file or from memory.
struct TCellView {
  Int64 Row = 0;
  Integer Column = 0, SheetColumn = 0, Name = 0, Style = 0;
  Byte Kind = 0;
  const char* Value = nullptr;
  qsizetype Length = 0;
};

// The temporary file of written cells: a fixed-size head and the value of each, written and read through
// buffers of an eighth of a megabyte: the one for writing is kept while the run adds cells, the one for reading
// while the workbook is packed.
class TQRXLSXDocumentFilter::TCellFile {
 public:
  TCellFile() { FOut.reserve(BufferSize + 4096); }
  void Append(const TItem& I, const char* Value) {
    THead H;
    std::memset(&H, 0, sizeof H);  // no stray bytes in the padding
    H = {I.Row, I.Column, I.SheetColumn, I.Name, I.Style, I.Length, I.Kind};
    FOut.append(reinterpret_cast<const char*>(&H), sizeof H);
    FOut.append(Value, I.Length);
    ++FCount;
    if (FOut.size() >= BufferSize) Flush();
  }
  qint64 Count() const { return FCount; }
  // Reading from the first cell on; whatever was appended is in the file first.
  void Rewind() {
    Flush();
    FOut = TBytes();
    if (FFile) FFile->Seek(0, soBeginning);
    FIn.resize(0);
    FAt = 0;
    FLeft = FCount;
  }
  // The next cell; its value stays valid until the next call.
  bool Next(TCellView& V) {
    THead H;
    if (!NextHead(H)) return false;
    V.Row = H.Row;
    V.Column = H.Column;
    V.SheetColumn = H.SheetColumn;
    V.Name = H.Name;
    V.Style = H.Style;
    V.Kind = H.Kind;
    V.Value = FIn.constData() + FAt;
    V.Length = H.Length;
    FAt += H.Length;
    return true;
  }

 private:
  struct THead {
    Int64 Row;
    Integer Column, SheetColumn, Name, Style;
    quint32 Length;
    Byte Kind;
  };
  static constexpr qsizetype BufferSize = 1 << 17;
  bool NextHead(THead& H) {
    if (FLeft == 0) return false;
    Need(sizeof H);
    std::memcpy(&H, FIn.constData() + FAt, sizeof H);
    FAt += sizeof H;
    Need(H.Length);
    --FLeft;
    return true;
  }
  void Flush() {
    if (FOut.isEmpty()) return;
    if (!FFile) {
      // Nameless as soon as it is open: nothing is left behind, whatever ends the run.
      const String Name = GetTempFileName(String(), QStringLiteral("kez"));
      FFile = std::make_unique<TFileStream>(Name, fmOpenReadWrite);
      DeleteFile(Name);
    }
    FFile->Seek(0, soEnd);
    FFile->WriteBuffer(FOut.constData(), FOut.size());
    FOut.resize(0);
  }
  void Need(qsizetype n) {
    if (FIn.size() - FAt >= n) return;
    const qsizetype Have = FIn.size() - FAt;
    std::memmove(FIn.data(), FIn.constData() + FAt, size_t(Have));
    FAt = 0;
    FIn.resize(std::max(n, BufferSize));
    const Integer Got = FFile ? FFile->Read(FIn.data() + Have, Integer(FIn.size() - Have)) : 0;
    FIn.resize(Have + std::max<Integer>(Got, 0));
    if (FIn.size() < n) throw EReadError(QStringLiteral("Stream read error"));
  }
  std::unique_ptr<TFileStream> FFile;
  TBytes FOut, FIn;
  qsizetype FAt = 0;
  qint64 FCount = 0, FLeft = 0;
};

// The worksheet part, made as the archive reads it: the head, the cells in sheet order row by row, the end.
// The last cell's reference is kept for LastCell.
class TQRXLSXDocumentFilter::TSheetStream : public TStream {
 public:
  TSheetStream(const TBytes& Head, std::function<bool(TCellView&)> Next)
      : FBuf(Head.constData(), size_t(Head.size())), FNext(std::move(Next)) {}
  using TStream::Read;
  using TStream::Write;
  Integer Read(void* Buffer, Integer Count) override {
    char* Out = static_cast<char*>(Buffer);
    Integer Done = 0;
    while (Done < Count) {
      if (FAt == FBuf.size() && !Refill()) break;
      const Integer n = Integer(std::min<size_t>(size_t(Count - Done), FBuf.size() - FAt));
      std::memcpy(Out + Done, FBuf.data() + FAt, size_t(n));
      FAt += n;
      Done += n;
    }
    FPosition += Done;
    return Done;
  }
  Integer Write(const void*, Integer) override { return 0; }
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override {
    if (Origin != soCurrent || Offset != 0) throw EQRError(QStringLiteral("The worksheet part is read once"));
    return FPosition;
  }

 protected:
  Int64 GetSize() override { return -1; }

 private:
  template <class T>
  void Number(T N) {
    char Digits[24];
    FBuf.append(Digits, size_t(std::to_chars(Digits, Digits + sizeof Digits, N).ptr - Digits));
  }
  // The sheet is a long run of small appends: a standard string takes them with less ado than a byte array.
  template <size_t N>
  void Put(const char (&Text)[N]) {
    FBuf.append(Text, N - 1);
  }
  bool Refill() {
    FBuf.clear();
    FAt = 0;
    if (FDone) return false;
    TCellView C;
    while (FBuf.size() < (1 << 16)) {
      if (!FNext(C)) {
        Put("   </x:row>\r\n </x:sheetData>\r\n </x:worksheet>\r\n");
        GLastCell = ColumnLetters(FCol - 1) + QString::number(FRow);
        FDone = true;
        break;
      }
      if (FStarted && C.Row != FLastRow) {
        Put("   </x:row>\r\n   <x:row>\r\n");
        ++FRow;
        FCol = 0;
      }
      FStarted = true;
      FLastRow = C.Row;
      // The reference: the column letters, then the row number.
      char Letters[8];
      const char* L = PutColumnLetters(Letters + sizeof Letters, C.SheetColumn);
      Put("    <x:c r=\"");
      FBuf.append(L, size_t(Letters + sizeof Letters - L));
      Number(FRow);
      if (C.Kind >= ckText)
        Put("\" t=\"inlineStr\" s=\"");
      else
        Put("\" s=\"");
      Number(C.Style);
      switch (C.Kind) {
        case ckFormula:
          Put("\"><x:f>");
          FBuf.append(C.Value, size_t(C.Length));
          Put("</x:f></x:c>\r\n");
          break;
        case ckNumber:
          Put("\"><x:v>");
          FBuf.append(C.Value, size_t(C.Length));
          Put("</x:v></x:c>\r\n");
          break;
        default:
          if (C.Kind == ckSpacedText)
            Put("\"><x:is><x:t xml:space=\"preserve\">");
          else
            Put("\"><x:is><x:t>");
          FBuf.append(C.Value, size_t(C.Length));
          Put("</x:t> </x:is></x:c>\r\n");
      }
      ++FCol;
    }
    return !FBuf.empty();
  }
  std::string FBuf;
  size_t FAt = 0;
  std::function<bool(TCellView&)> FNext;
  Int64 FPosition = 0, FLastRow = 0;
  Integer FRow = 1, FCol = 0;
  bool FStarted = false, FDone = false;
};

TQRXLSXDocumentFilter::~TQRXLSXDocumentFilter() {
  if (FFreeStream) delete FStream;
}

void TQRXLSXDocumentFilter::CreateStream(const String& Filename) {
  if (!Filename.isEmpty()) {
    FFreeStream = true;
    return;
  }
  FStream = new TMemoryStream();
  FFreeStream = false;
}

void TQRXLSXDocumentFilter::CloseStream() {
  if (FFreeStream) {
    delete FStream;
    FStream = nullptr;
  }
}

Integer TQRXLSXDocumentFilter::NumFmtId(TXLNumFormat F) {
  // The report's formats follow the built-in table, which has the scientific format 11 between the
  // percentages and the fractions.
  const Integer N = Integer(F);
  return N <= Integer(nfPercentDec2) ? N : N + 1;
}

String TQRXLSXDocumentFilter::ColumnLetters(Integer c) {
  char Letters[8];
  const char* L = PutColumnLetters(Letters + sizeof Letters, std::max<Integer>(c, 0));
  return String::fromLatin1(L, Letters + sizeof Letters - L);
}

void TQRXLSXDocumentFilter::SetColWidths(Integer startcol, Integer endcol, Extended cwidth) {
  if (endcol < startcol || cwidth < 0) return;
  FColWidths << QStringLiteral("  <x:col min=\"%1\" max=\"%2\" width=\"%3\" customWidth=\"1\"/>")
                    .arg(startcol)
                    .arg(endcol)
                    .arg(Shortest(double(cwidth)));
}

void TQRXLSXDocumentFilter::SetDocumentProperties(const String& author, const String& title, const String&) {
  FLastAuthor = author;
  FTitle = title;
}

void TQRXLSXDocumentFilter::EndConcat() {
  FConcatenating = false;
  Finish();
}

void TQRXLSXDocumentFilter::NewPage() {
  ++FPagenumber;
  FPageYOffset = FMaxYValue;
  // The texts of the new page lie at the offset or below it: the rows above it are complete.
  WriteRows(static_cast<Int64>(std::trunc(double(FPageYOffset))));
}

void TQRXLSXDocumentFilter::WriteRows(Int64 Below) {
  std::vector<TItem>& P = FPending.Items;
  if (P.empty()) {
    FWrittenBelow = std::max(FWrittenBelow, Below);
    return;
  }
  // By row, then column, then arrival; the texts of a page mostly come in that order already.
  auto Before = [](const TItem& a, const TItem& b) { return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column; };
  if (!std::is_sorted(P.begin(), P.end(), Before)) std::stable_sort(P.begin(), P.end(), Before);
  if (!FCells) FCells = std::make_unique<TCellFile>();
  size_t n = 0;
  for (; n < P.size() && P[n].Row < Below; ++n) {
    TItem& I = P[n];
    I.SheetColumn = std::max<Integer>(0, (I.Column > 0 && !GQR506Compat) ? I.Column + GSheetLeftMargin - 1 : I.Column);
    // Texts of one row are in column order: two in one cell are neighbours.
    if (!FHasDuplicate && n > 0 && P[n - 1].Row == I.Row && P[n - 1].SheetColumn == I.SheetColumn) {
      FHasDuplicate = true;
      FDuplicate = I.Name;
    }
    FCells->Append(I, FPending.Value(I));
  }
  P.erase(P.begin(), P.begin() + std::ptrdiff_t(n));
  // The values of the texts still waiting move to the front.
  FScratch.clear();
  for (TItem& I : P) {
    const size_t At = FScratch.size();
    FScratch.append(FPending.Value(I), I.Length);
    I.At = At;
  }
  FPending.Values.swap(FScratch);
  FWrittenBelow = std::max(FWrittenBelow, Below);
}

Integer TQRXLSXDocumentFilter::FindOrAdd(QStringList& List, const String& Line) {
  Integer i = Integer(List.indexOf(Line));
  if (i < 0) {
    List << Line;
    i = Integer(List.size()) - 1;
  }
  return i;
}

void TQRXLSXDocumentFilter::TextOutRec(const TExportInfoRec& E) {
  if (E.Column <= 0 && !GQR506Compat) return;
  const Extended Y = E.Ypos + FPageYOffset;
  FMaxYValue = std::max(FMaxYValue, Y);
  TFont* F = E.Font;
  // Texts mostly come in runs of one look: the style of the last look is reused without building its lines.
  TStyleKey Key;
  Key.Name = F ? F->Name() : QStringLiteral("Arial");
  Key.Size = F ? F->Size() : 10;
  Key.Bold = F && F->Style().Contains(fsBold);
  Key.Italic = F && F->Style().Contains(fsItalic);
  Key.Color = ColorToRGB(F ? F->Color() : clBlack);
  Key.BGColor = E.BGColor;
  Key.Alignment = E.Alignment;
  Key.Format = E.XLNumFormat;
  if (!(FLastKeyValid && Key == FLastKey)) {
    auto Known = std::find_if(FStyles.begin(), FStyles.end(), [&Key](const auto& P) { return P.first == Key; });
    if (Known != FStyles.end()) {
      FLastStyle = Known->second;
    } else {
      String FontLine = QStringLiteral("<font>");
      if (Key.Bold) FontLine += QStringLiteral("<b/>");
      if (Key.Italic) FontLine += QStringLiteral("<i/>");
      FontLine += QStringLiteral("<sz val=\"%1\"/><name val=\"%2\"/><color rgb=\"%3\"/></font>")
                      .arg(Key.Size)
                      .arg(Escape(Key.Name))
                      .arg(ARGB(Key.Color));
      const Integer FontId = FindOrAdd(FFonts, FontLine);
      Integer FillId = 0;
      if (E.BGColor != TColor(0xFFFFFF))
        FillId = FindOrAdd(
            FFills,
            QStringLiteral("<fill><patternFill patternType=\"solid\"><fgColor rgb=\"%1\"/></patternFill></fill>")
                .arg(ARGB(E.BGColor)));
      const char* Align = E.Alignment == taLeftJustify ? "left" : E.Alignment == taRightJustify ? "right" : "center";
      const String Xf = QStringLiteral(
                            "<xf numFmtId=\"%1\" fontId=\"%2\" fillId=\"%3\" borderId=\"0\" xfId=\"0\"><alignment "
                            "vertical=\"center\" horizontal=\"%4\"/></xf>")
                            .arg(NumFmtId(E.XLNumFormat))
                            .arg(FontId)
                            .arg(FillId)
                            .arg(QLatin1String(Align));
      FLastStyle = FindOrAdd(FXfs, Xf);
      FStyles.emplace_back(Key, FLastStyle);
    }
    FLastKey = Key;
    FLastKeyValid = true;
  }
  TItem Item;
  Item.Row = static_cast<Int64>(std::trunc(double(Y)));
  Item.Column = E.Column;
  if (Item.Row < FWrittenBelow) FLate = true;
  Item.Name = NameIndex(E.ControlName);
  Item.Style = FLastStyle;
  std::string& Values = FPending.Values;
  Item.At = Values.size();
  if (E.ExportAs == exptFormula) {
    String F = E.Text.trimmed();
    if (F.startsWith(u'=')) F.remove(0, 1);
    Item.Kind = ckFormula;
    AppendUtf8(Escape(F), Values);
  } else if (E.ExportAs == exptNumeric && NumericValue(E.Text, E.XLNumFormat, Values)) {
    Item.Kind = ckNumber;
  } else {
    // Texts, and numbers that are not numbers, as strings; blanks at the ends are kept.
    const String T = Escape(E.Text);
    Item.Kind = !T.isEmpty() && (T.front().isSpace() || T.back().isSpace()) ? ckSpacedText : ckText;
    AppendUtf8(T, Values);
  }
  Item.Length = quint32(Values.size() - Item.At);
  FPending.Items.push_back(Item);
  if (Verifying()) FVerifyItems.Add(Item, FPending.Value(Item), Item.Length);
}

Integer TQRXLSXDocumentFilter::NameIndex(const String& ControlName) {
  if (FNames.isEmpty()) FNames << String();
  if (ControlName.trimmed().isEmpty()) return 0;
  auto It = FNameIndex.constFind(ControlName);
  if (It != FNameIndex.constEnd()) return *It;
  FNames << ControlName;
  return *FNameIndex.insert(ControlName, Integer(FNames.size()) - 1);
}

TBytes TQRXLSXDocumentFilter::SheetHead() const {
  QByteArray L("\xEF\xBB\xBF");
  auto Line = [&L](const String& S) {
    L += S.toUtf8();
    L += "\r\n";
  };
  Line(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
  Line(QStringLiteral("<x:worksheet xmlns:x=\"%1\">").arg(QLatin1String(MainNS)));
  if (!FColWidths.isEmpty()) {
    Line(QStringLiteral("<x:cols>"));
    for (const String& C : FColWidths) Line(C);
    Line(QStringLiteral("</x:cols>"));
  }
  Line(QStringLiteral("    <x:sheetData>"));
  Line(QStringLiteral("   <x:row>"));
  return L;
}

void TQRXLSXDocumentFilter::WritePackage(TStream* Sheet) {
  const String Ct = QStringLiteral("application/vnd.openxmlformats-");
  const QStringList ContentTypes = {
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
      QStringLiteral("<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"),
      QStringLiteral("    <Default Extension=\"xml\" ContentType=\"%1officedocument.spreadsheetml.sheet.main+xml\"/>")
          .arg(Ct),
      QStringLiteral("    <Default Extension=\"rels\" ContentType=\"%1package.relationships+xml\"/>").arg(Ct),
      QStringLiteral("    <Override PartName=\"/xl/worksheets/sheet.xml\" "
                     "ContentType=\"%1officedocument.spreadsheetml.worksheet+xml\"/>")
          .arg(Ct),
      QStringLiteral(
          "    <Override PartName=\"/xl/styles.xml\" ContentType=\"%1officedocument.spreadsheetml.styles+xml\"/>")
          .arg(Ct),
      QStringLiteral("</Types>")};
  const String RelNS = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");
  const String DocRel = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
  const QStringList Rels = {
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
      QStringLiteral("<Relationships xmlns=\"%1\">").arg(RelNS),
      QStringLiteral(
          "    <Relationship Type=\"%1/officeDocument\" Target=\"/xl/workbook.xml\" Id=\"C0t6yzm9133p6663p\"/>")
          .arg(DocRel),
      QStringLiteral("</Relationships>")};
  const QStringList WorkbookRels = {
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
      QStringLiteral("<Relationships xmlns=\"%1\">").arg(RelNS),
      QStringLiteral("    <Relationship Type=\"%1/worksheet\" Target=\"/xl/worksheets/sheet.xml\" Id=\"rId1\"/>")
          .arg(DocRel),
      QStringLiteral("    <Relationship Target=\"/xl/styles.xml\" Type=\"%1/styles\" Id=\"rId2\"/>").arg(DocRel),
      QStringLiteral("</Relationships>")};
  const QStringList Workbook = {
      QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"),
      QStringLiteral("<x:workbook xmlns:r=\"%1\" xmlns:x=\"%2\">").arg(DocRel, QLatin1String(MainNS)),
      QStringLiteral("    <x:sheets>"),
      QStringLiteral("        <x:sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/>").arg(Escape(SheetName(FSheetName))),
      QStringLiteral("    </x:sheets>"),
      QStringLiteral("</x:workbook>")};
  QStringList Styles = {
      QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"),
      QStringLiteral(
          "<styleSheet xmlns=\"%1\" xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\" "
          "mc:Ignorable=\"x14ac\" xmlns:x14ac=\"http://schemas.microsoft.com/office/spreadsheetml/2009/9/ac\">")
          .arg(QLatin1String(MainNS))};
  Styles << QStringLiteral("<fonts count=\"%1\" >").arg(FFonts.size()) << FFonts << QStringLiteral("</fonts>");
  Styles << QStringLiteral("<fills count=\"%1\" >").arg(FFills.size()) << FFills << QStringLiteral("</fills>");
  Styles
      << QStringLiteral("<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>")
      << QStringLiteral(
             "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
  // Readers take the default look of cells from the "Normal" cell style.
  Styles << QStringLiteral("<cellXfs count=\"%1\" >").arg(FXfs.size()) << FXfs << QStringLiteral("</cellXfs>")
         << QStringLiteral(
                "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>")
         << QStringLiteral("</styleSheet>");
  TZipFile Z;
  if (!FFilename.isEmpty())
    Z.Open(FFilename, zmWrite);
  else if (FStream)
    Z.Open(FStream, zmWrite);
  else
    return;
  // The worksheet of a long report is most of the export's time in deflate: the fastest level is a few times
  // quicker, for a tenth or so more bytes.
  Z.SetLevel(1);
  Z.Add(Part(ContentTypes), QStringLiteral("[Content_Types].xml"), zcDeflate);
  Z.Add(Part(Rels), QStringLiteral("_rels/.rels"), zcDeflate);
  Z.Add(Part(WorkbookRels), QStringLiteral("xl/_rels/workbook.xml.rels"), zcDeflate);
  Z.Add(Part(Workbook), QStringLiteral("xl/workbook.xml"), zcDeflate);
  Z.Add(Part(Styles), QStringLiteral("xl/styles.xml"), zcDeflate);
  Z.Add(Sheet, QStringLiteral("xl/worksheets/sheet.xml"), zcDeflate);
  Z.Close();
}

void TQRXLSXDocumentFilter::Finish() {
  if (!FConcatenating) {
    // Written or refused, the run is over: the filter's next run starts from no texts, styles or controls.
    auto Cleared = ScopeGuard([this] { ClearRun(); });
    // Each run without a file name writes a memory stream of its own: the last run's is the caller's now.
    if (FFilename.isEmpty()) CreateStream(FFilename);
    WriteRows(std::numeric_limits<Int64>::max());
    if (FCells && FCells->Count() > 0) {
      FCells->Rewind();
      std::function<bool(TCellView&)> Next = [this](TCellView& C) { return FCells->Next(C); };
      TItems Sorted;
      size_t At = 0;
      if (FLate) {
        // Texts came for rows already written: the whole file sorted again (the file holds the pages' runs
        // in arrival order, so a stable sort keeps arrival order within a cell).
        std::vector<TItem>& S = Sorted.Items;
        S.reserve(size_t(FCells->Count()));
        for (TCellView C; FCells->Next(C);)
          Sorted.Add({C.Row, C.Column, C.SheetColumn, C.Name, C.Style, TCellKind(C.Kind)}, C.Value, size_t(C.Length));
        std::stable_sort(S.begin(), S.end(), [](const TItem& a, const TItem& b) {
          return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
        });
        FHasDuplicate = false;
        for (size_t k = 1; k < S.size() && !FHasDuplicate; ++k)
          if (S[k - 1].Row == S[k].Row && S[k - 1].SheetColumn == S[k].SheetColumn) {
            FHasDuplicate = true;
            FDuplicate = S[k].Name;
          }
        Next = [&Sorted, &At](TCellView& C) {
          if (At == Sorted.Items.size()) return false;
          const TItem& I = Sorted.Items[At++];
          C = {I.Row, I.Column, I.SheetColumn, I.Name, I.Style, I.Kind, Sorted.Value(I), qsizetype(I.Length)};
          return true;
        };
      }
      if (Verifying()) {
        // The worksheet part as the streamed writer makes it against one made from every text held in memory
        // and sorted at once.
        auto ReadAll = [](TStream& S) {
          TBytes B;
          char Chunk[1 << 14];
          for (Integer n; (n = S.Read(Chunk, Integer(sizeof Chunk))) > 0;) B.append(Chunk, n);
          return B;
        };
        TSheetStream Streamed(SheetHead(), Next);
        const TBytes A = ReadAll(Streamed);
        FCells->Rewind();
        At = 0;
        const TItems& AllValues = FVerifyItems;
        std::vector<TItem> All = FVerifyItems.Items;
        std::stable_sort(All.begin(), All.end(), [](const TItem& a, const TItem& b) {
          return a.Row != b.Row ? a.Row < b.Row : a.Column < b.Column;
        });
        bool Duplicate = false;
        for (size_t k = 0; k < All.size(); ++k) {
          TItem& I = All[k];
          I.SheetColumn =
              std::max<Integer>(0, (I.Column > 0 && !GQR506Compat) ? I.Column + GSheetLeftMargin - 1 : I.Column);
          Duplicate = Duplicate || (k > 0 && All[k - 1].Row == I.Row && All[k - 1].SheetColumn == I.SheetColumn);
        }
        size_t Taken = 0;
        TSheetStream InMemory(SheetHead(), [&All, &AllValues, &Taken](TCellView& C) {
          if (Taken == All.size()) return false;
          const TItem& I = All[Taken++];
          C = {I.Row, I.Column, I.SheetColumn, I.Name, I.Style, I.Kind, AllValues.Value(I), qsizetype(I.Length)};
          return true;
        });
        const TBytes B = ReadAll(InMemory);
        if (Duplicate != FHasDuplicate)
          VerifyFailed("TQRXLSXDocumentFilter::Finish (cells written page by page)",
                       QStringLiteral("a cell met by two texts: %1 written, %2 in memory").arg(FHasDuplicate).arg(Duplicate));
        if (A != B) {
          qsizetype k = 0;
          while (k < A.size() && k < B.size() && A[k] == B[k]) ++k;
          const qsizetype From = std::max<qsizetype>(0, k - 60);
          VerifyFailed("TQRXLSXDocumentFilter::Finish (cells written page by page)",
                       QStringLiteral("worksheet at byte %1: written \"%2\", in memory \"%3\"")
                           .arg(k)
                           .arg(String::fromUtf8(A.mid(From, 140)), String::fromUtf8(B.mid(From, 140))));
        }
      }
      if (FHasDuplicate)
        throw EQRError(QStringLiteral("Duplicate cell reference detected - please check 'XLColumn' property of ") +
                       (FDuplicate == 0 ? QStringLiteral("noname") : FNames[FDuplicate]));
      TSheetStream Sheet(SheetHead(), Next);
      WritePackage(&Sheet);
    }
  }
  TQXLSXAbstractExportFilter::Finish();
}
