// The PDF document writer: the filter's page lifecycle, text items and the file skeleton.
#include "report/pdf/QRPDFFilt.h"

#include <algorithm>
#include <map>

#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/pdf/QRPDFFiltInternal.h"
#include "report/core/VadidOro.h"

IMPLEMENT_CLASS(TQRPAbstractExportFilter, TQRExportFilter)
IMPLEMENT_CLASS(TQRPDFDocumentFilter, TQRPAbstractExportFilter)

using namespace pdf_detail;

namespace {
// The report printer writes its finished pages to a file through this filter (TQRPrinter::ExportMetafile).
const bool PageFilterRegistered = [] {
  // The constant exists for its initialiser: registering the factory is a side effect of setting
  // it.
  RegisterQRPageExportFilter([](const String& Filename) { return new TQRPDFDocumentFilter(Filename); });
  return true;
}();

// Settings held once per process.
bool GSuppressDateTime = false;
// The system's ANSI code page (the Russian one here).
constexpr Integer SystemAnsiCodePage = 1251;
// Kept as text and parsed by FileCodePage on each call, so a bad value is not noticed when it is
// set.
String GCodepage = QString::number(SystemAnsiCodePage);
TTextEncoding GTextEncoding = AnsiEncoding;

// Code pages that write a character in more than one byte: a PDF's skeleton and its simple fonts cannot be
// written in them.
bool MultiByteCodePage(Integer CP) {
  switch (CP) {
    case 932: case 936: case 949: case 950: case 1200: case 1201: case 12000: case 12001: case 54936:
    case 65000: case 65001:
      return true;
    default:
      return false;
  }
}
// Built on first use and shared by all filters in the process, so callers get a pointer they must
// not delete.
TStringList* GMetaData() {
  static TStringList List;
  return &List;
}

// An inch is 72 points or 25.4 mm, so a millimetre is about 2.835 points.
constexpr double PtPerMM = 72.0 / 25.4;
constexpr double ScreenPerTenthMM = 96.0 / 254.0;  // screen pixels per tenth of a millimetre

}  // namespace

namespace pdf_detail {
// Printable ASCII goes out as an escaped literal. One character outside it turns the whole string
// into hexadecimal UTF-16, with FEFF in front as the byte order mark.
QByteArray TextString(const String& S) {
  bool Ascii = true;
  for (QChar C : S)
    if (C.unicode() < 0x20 || C.unicode() > 0x7E) Ascii = false;
  if (Ascii) return '(' + EscapeLiteral(S.toLatin1()) + ')';
  QByteArray Hex = "<FEFF";
  // Or-ing in 0x10000 forces five hex digits, and dropping the first keeps the leading zeros:
  // 0x416 becomes 10416, then 0416.
  for (QChar C : S) Hex += QByteArray::number(C.unicode() | 0x10000, 16).mid(1).toUpper();
  return Hex + '>';
}

// Writes the name without its leading slash, which the caller adds. Blanks, delimiters and bytes
// outside ASCII become # and two hex digits, so a space turns into #20.
QByteArray NameText(const String& S) {
  QByteArray Out;
  for (char C : S.toUtf8()) {
    const auto U = static_cast<unsigned char>(C);
    if (U <= 0x20 || U >= 0x7F || QByteArray("()<>[]{}/%#").contains(C))
      Out += '#' + QByteArray::number(U | 0x100, 16).mid(1).toUpper();
    else
      Out += C;
  }
  return Out;
}

// Unescaped parentheses or backslashes could end or alter the literal, and a reader may turn a raw
// carriage return into a line feed. Works on encoded bytes, so call it after the text has been
// converted.
QByteArray EscapeLiteral(const QByteArray& Bytes) {
  QByteArray Out;
  Out.reserve(Bytes.size() + 8);
  for (char C : Bytes) {
    switch (C) {
      case '\\':
        Out += "\\\\";
        break;
      case '(':
        Out += "\\(";
        break;
      case ')':
        Out += "\\)";
        break;
      case '\r':
        Out += "\\r";
        break;
      case '\n':
        Out += "\\n";
        break;
      default:
        Out += C;
    }
  }
  return Out;
}
}  // namespace pdf_detail

// ---- abstract page filter ------------------------------------------------------------------------------

TQRPAbstractExportFilter::TQRPAbstractExportFilter(const String& Filename) : TQRExportFilter(Filename) {}
void TQRPAbstractExportFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) {
  TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}
void TQRPAbstractExportFilter::Finish() { TQRExportFilter::Finish(); }
void TQRPAbstractExportFilter::CreateStream(const String&) {}
void TQRPAbstractExportFilter::CloseStream() {}
void TQRPAbstractExportFilter::ProcessPage() { FPageProcessed = true; }
void TQRPAbstractExportFilter::StorePage() {}
// This and the settings below belong to the process: changing one through any filter changes it
// for all of them.
bool TQRPAbstractExportFilter::SuppressDateTime() { return GSuppressDateTime; }
void TQRPAbstractExportFilter::SetSuppressDateTime(bool Value) { GSuppressDateTime = Value; }
String TQRPAbstractExportFilter::Codepage() { return GCodepage; }
void TQRPAbstractExportFilter::SetCodepage(const String& Value) { GCodepage = Value; }
TTextEncoding TQRPAbstractExportFilter::TextEncoding() { return GTextEncoding; }
void TQRPAbstractExportFilter::SetTextEncoding(TTextEncoding Value) { GTextEncoding = Value; }

// Text that is not a positive number gives 1252, a multi-byte page such as 65001 gives 1251, and
// any other number is returned as it stands.
Integer TQRPAbstractExportFilter::FileCodePage() {
  bool Ok = false;
  const Integer CP = GCodepage.trimmed().toInt(&Ok);
  if (!Ok || CP <= 0) return 1252;
  // The whole file is written in one single-byte code page; a Unicode or other multi-byte one would break the
  // byte offsets and the fonts' encodings, so the system's ANSI code page stands in for it.
  return MultiByteCodePage(CP) ? SystemAnsiCodePage : CP;
}

// ---- the PDF filter ------------------------------------------------------------------------------------

TQRPDFDocumentFilter::TQRPDFDocumentFilter(const String& Filename)
    : TQRPAbstractExportFilter(Filename),
      FCustomWidths(new TDictionary()),
      FCustomEncodings(new TDictionary()),
      FReportFonts(new TStringList()),
      FEmbedFonts(new TStringList()),
      FSubstitutedFonts(new TStringList()) {
  // A key's position in this list is the font's number, which page content already written refers
  // to. Entries must therefore not be sorted, moved or removed.
  FReportFonts->SetCaseSensitive(true);
  FSubstitutedFonts->SetCaseSensitive(true);
  // Each entry pairs a face name with a standard PDF font, separated by a colon.
  FSubstitutedFonts->Add(QStringLiteral("Arial:Helvetica"));
  FSubstitutedFonts->Add(QStringLiteral("Times New Roman:Times"));
  FSubstitutedFonts->Add(QStringLiteral("Courier New:Courier"));
  SetDocumentInfo(QStringLiteral("DovezUrarezo"), String(), String(), String());
}

TQRPDFDocumentFilter::~TQRPDFDocumentFilter() {
  // CreateStream clears FFreeStream, so the memory stream it makes is not deleted here.
  if (FFreeStream) delete FStream;
  delete FReportFonts;
  delete FEmbedFonts;
  delete FSubstitutedFonts;
}

TStringList* TQRPDFDocumentFilter::MetaData() { return GMetaData(); }
// Replaces the list for the whole process; null just empties it. WriteDocument expects entries of
// the form key,value.
void TQRPDFDocumentFilter::SetMetaData(TStrings* Value) {
  GMetaData()->Clear();
  if (Value) GMetaData()->AddStrings(Value);
}

// Makes a stream only when there is no file name. A named file is left alone until WriteDocument
// asks Finish for its output.
void TQRPDFDocumentFilter::CreateStream(const String& Filename) {
  if (!Filename.isEmpty()) return;
  FStream = new TMemoryStream();
  FFreeStream = false;
}

// An owner that is not a TVadidOro makes the cast null; with no parent report, pageInRange then
// accepts every page.
void TQRPDFDocumentFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) {
  TQRPAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
  FPaperWidth = PaperWidth;
  FPaperHeight = PaperHeight;
  CreateStream(FFilename);
  SetParentReport(dynamic_cast<TVadidOro*>(FOwner));
}

// Null leaves the page range as it was.
void TQRPDFDocumentFilter::SetParentReport(TCustomVadidOro* Value) {
  FParentReport = Value;
  if (Value) {
    FPDFFirstPage = Value->PrinterSettings()->FirstPage;
    FPDFLastPage = Value->PrinterSettings()->LastPage;
  }
}

void TQRPDFDocumentFilter::ProcessPage() {
  FPageProcessed = true;
  StorePage();
}

// While concatenating, Finish returns before writing and the pages stay in FPages. Clearing the
// flag first lets this call write them all as one document.
void TQRPDFDocumentFilter::EndConcat() {
  FPDFConcatenating = false;
  Finish();
}

void TQRPDFDocumentFilter::SetMargins(Integer TopMarg, Integer Leftmarg) {
  FTopMargin = TopMarg;
  FLeftMargin = Leftmarg;
}

void TQRPDFDocumentFilter::SetDocumentInfo(const String& Creator, const String& Author, const String& Title,
                                           const String& Subject) {
  FDocCreator = Creator;
  FDocAuthor = Author;
  FDocTitle = Title;
  FDocSubject = Subject;
}

// BeginPDFPage overwrites the page size and zeroes both adjustments, so these values hold for the
// current page only and must be set after it has begun. The top margin is not reset there.
void TQRPDFDocumentFilter::SetPageParams(Extended w, Extended h, Extended tm, Extended tma, Extended lma) {
  FPageWidth = w;
  FPageHeight = h;
  FTopMargin = Integer(Round(tm));
  FAdjustTM = tma;
  FAdjustLM = lma;
}

// A zero in either bound lifts the limit, and both bounds are inclusive: 2 to 3 admits pages 2 and
// 3. Once the report is finished every page passes, which lets Finish add a page to an empty
// document.
bool TQRPDFDocumentFilter::pageInRange() const {
  if (FPDFFirstPage == 0 || FPDFLastPage == 0 || FReportFinished || !FParentReport) return true;
  const Integer P = FParentReport->PageNumber();
  return FPDFFirstPage <= P && P <= FPDFLastPage;
}

// Derives points per printer pixel from pixels per tenth of a millimetre. At 96 dpi XF is about
// 0.378, or 3.78 pixels per millimetre, so FXpt is 2.835 / 3.78 = 0.75. FR is the printer's
// resolution relative to the screen's.
void TQRPDFDocumentFilter::ComputeFactors() {
  TQRPrinter* P = FParentReport ? FParentReport->QRPrinter() : FOriginalQRPrinter;
  const double XF = P && P->XFactor() > 0 ? double(P->XFactor()) : ScreenPerTenthMM;
  const double YF = P && P->YFactor() > 0 ? double(P->YFactor()) : ScreenPerTenthMM;
  FXpt = 1.0 / (XF * 10) * PtPerMM;
  FYpt = 1.0 / (YF * 10) * PtPerMM;
  FR = XF / ScreenPerTenthMM;
}

// Outside the range nothing is added, and FMadeFirstPageFiles stays as it was. The factors are
// computed first because the top margin needs FR.
void TQRPDFDocumentFilter::BeginPDFPage() {
  if (!pageInRange()) return;
  ComputeFactors();
  TQRPrinter* P = FParentReport ? FParentReport->QRPrinter() : FOriginalQRPrinter;
  // Sizes are in tenths of a millimetre; the fallback is A4. A printer's own paper size overrides
  // both.
  double W = FPaperWidth > 0 ? double(FPaperWidth) : 2100, H = FPaperHeight > 0 ? double(FPaperHeight) : 2970;
  if (P) {
    W = P->PaperWidthValue();
    H = P->PaperLengthValue();
  }
  if (FParentReport) FExtTopMargin = double(FParentReport->Page()->TopMargin()) * PtPerMM / 10 * FR;
  FAdjustTM = 0;
  FAdjustLM = 0;
  ++FPageNumber;
  TPage Page;
  // For example, 2100 * 0.1 * 72 / 25.4 gives about 595.28 points.
  Page.PageWidth = Round(W) * 0.1 * PtPerMM;
  Page.PageHeight = Round(H) * 0.1 * PtPerMM;
  FPageWidth = Page.PageWidth;
  FPageHeight = Page.PageHeight;
  FPages.push_back(std::move(Page));
  FMadeFirstPageFiles = true;
  FPageEnded = false;
}

void TQRPDFDocumentFilter::EndPDFPage() {
  if (!pageInRange()) return;
  FPageEnded = true;
}

// The first page is made when something first needs it. If it lies outside the range FPages stays
// empty, so callers must check that before using FPages.back().
void TQRPDFDocumentFilter::EnsureFirstPage() {
  if (!FMadeFirstPageFiles) BeginPDFPage();
}

// The first call only clears the flag, because EnsureFirstPage supplies the first page; a break
// here would leave a blank one in front. Calls outside the range return before that, so the first
// page inside it uses up the flag.
void TQRPDFDocumentFilter::NewPage() {
  if (!pageInRange()) return;
  if (FFirstPage) {
    FFirstPage = false;
    return;
  }
  TPDFItemRec Item;
  Item.ItemType = IT_NEWPAGE;
  WriteItem(Item);
}

// Moves the item by the page adjustments, turns its position into PDF coordinates and hands it to
// the renderer for its type. The record is changed in place, so passing the same one twice would
// shift and flip it again.
void TQRPDFDocumentFilter::WriteItem(TPDFItemRec& Item) {
  EnsureFirstPage();
  if (FPages.empty()) return;  // the first page lies outside the range
  Item.YPos += FAdjustTM;
  Item.XPos += FAdjustLM;
  // PDF shows a string's characters from left to right, so right-to-left text is handed over
  // reversed.
  if (Item.ItemType != IT_IMAGE && FBiDiMode == bdRightToLeft) std::reverse(Item.FText.begin(), Item.FText.end());
  if (Item.ItemType == IT_INVALID) throw EQRError(QStringLiteral("Internal error: IT_INVALID"));
  // Items measure Y downwards from the top, PDF upwards from the bottom. On a page 842 points
  // high, with no adjustment, 100 becomes 742.
  Item.YPos = FPageHeight - (FVertAdjust + Item.YPos);
  switch (Item.ItemType) {
    case IT_NEWPAGE:
      EndPDFPage();
      BeginPDFPage();
      break;
    case IT_TEXT:
      RenderText(Item);
      break;
    case IT_GRAPHIC:
      RenderGraphic(Item);
      break;
    case IT_IMAGE:
      RenderImage(Item);
      break;
    default:
      break;
  }
}

// Takes Windows character set numbers, for instance 204 for Russian, which gives 1251. Numbers not
// listed use 1252.
Integer TQRPDFDocumentFilter::CodePageOfCharset(Integer Charset) const {
  switch (Charset) {
    case 128:
      return 932;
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
      return 866;
    case DEFAULT_CHARSET:
      // Text of the default character set is in the file's code page, as the fonts' encodings are.
      return FileCodePage();
    default:
      return 1252;
  }
}

// Returns the font's number, adding it on first use. The key joins face, style letters, character
// set and style name with tabs; bold Times New Roman in set 204 ends in TimesNewRoman,Bold. Fonts
// that differ only in character set stay apart because their encodings differ.
Integer TQRPDFDocumentFilter::FontIndex(const String& FaceName, bool B, bool I, Integer Charset) {
  const String Face = FaceName.trimmed();
  String Letters;
  if (B) Letters += u'B';
  if (I) Letters += u'I';
  String Style = Face;
  Style.remove(u' ');
  if (B || I)
    Style += QStringLiteral(",") + (B ? QStringLiteral("Bold") : String()) + (I ? QStringLiteral("Italic") : String());
  const String Key = Face + u'\t' + Letters + u'\t' + QString::number(Charset) + u'\t' + Style;
  Integer n = FReportFonts->IndexOf(Key);
  if (n < 0) n = FReportFonts->Add(Key);
  return n;
}

// Works in printer pixels until the items are built, then scales to points with FXpt and FYpt.
// EnsureFirstPage has to come first, since BeginPDFPage computes those factors.
void TQRPDFDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor, TAlignment Alignment,
                                   const String& Text) {
  if (!pageInRange() || !Font) return;
  EnsureFirstPage();
  if (FPages.empty()) return;
  TQRPrinter* P = FParentReport ? FParentReport->QRPrinter() : FOriginalQRPrinter;
  const double XF = P ? double(P->XFactor()) : ScreenPerTenthMM;
  const double YF = P ? double(P->YFactor()) : ScreenPerTenthMM;
  long long dx = P ? P->XPos(X) : Trunc(X * XF + 0.5);
  const long long dy = P ? P->YPos(Y) : Trunc(Y * YF + 0.5);
  // Used only for measuring, and kept for the life of the process.
  static TBitmap* Scratch = new TBitmap(1, 1);
  Scratch->Canvas()->SetFont(Font);
  // The canvas measures in screen pixels, so the width is scaled to the printer's: 100 pixels
  // become 200 on a 192 dpi printer.
  const long long w = Trunc(Scratch->Canvas()->TextWidth(Text) * XF / ScreenPerTenthMM);
  // X names the right edge or the centre for these alignments, while the text is drawn from its
  // left end. With X at 500 and a width of 200 it starts at 300 or 400.
  if (Alignment == taRightJustify)
    dx -= w;
  else if (Alignment == taCenter)
    dx -= w / 2;
  const Integer FontSize = Font->Size();
  if (Font->Style().Contains(fsUnderline) || Font->Style().Contains(fsStrikeOut)) {
    const long long TH = Scratch->Canvas()->TextHeight(Text.isEmpty() ? QStringLiteral("W") : Text);
    const long long LineY = Font->Style().Contains(fsUnderline) ? dy + TH : dy + TH / 2;
    TPDFItemRec Line;
    Line.ItemType = IT_GRAPHIC;
    Line.Shape = S_HLINE;
    Line.XPos = dx * FXpt;
    Line.YPos = LineY * FYpt;
    // The integer division gives 0 below size 12, so the thickness is held to at least one pixel;
    // size 24 gives 2.
    Line.thickness = std::max(1, FontSize / 12) * FXpt;
    const TColor C = ColorToRGB(Font->Color());
    // TColor keeps red in the lowest byte. ColorToRGB comes first because system colours are not
    // RGB values.
    Line.RGBStrokeColor = {Byte(C & 0xFF), Byte((C >> 8) & 0xFF), Byte((C >> 16) & 0xFF)};
    Line.Width = Trunc(w * 1.05) * FXpt;
    Line.Height = 2 * FXpt;
    WriteItem(Line);
  }
  TPDFItemRec Item;
  Item.ItemType = IT_TEXT;
  Item.XPos = dx * FXpt;
  // PDF places text by its baseline, so the position is moved down from the top by one font size.
  // That size is already in points; only dy needs scaling.
  Item.YPos = FontSize + dy * FYpt;
  Item.FText = Text;
  Item.FontName = Font->Name();
  Item.FontCharset = Font->Charset();
  Item.FontSize = FontSize;
  const TColor C = ColorToRGB(Font->Color());
  Item.FColor = C;
  Item.RGBFColor = {Byte(C & 0xFF), Byte((C >> 8) & 0xFF), Byte((C >> 16) & 0xFF)};
  Item.fbold = Font->Style().Contains(fsBold);
  Item.fItalic = Font->Style().Contains(fsItalic);
  Item.FAlignment = Byte(Alignment);
  WriteItem(Item);
}

void TQRPDFDocumentFilter::TextOutRec(const TExportInfoRec& E) {
  TextOut(E.Xpos, E.Ypos, E.Font, E.BGColor, E.Alignment, E.Text);
}

// Splits text into runs of one font each. Characters in the code page keep their byte; others are
// given codes the page leaves free, and when a font's free codes run out another font joins the
// family. The assignments outlive the call, so later text reuses them.
std::vector<TQRPDFDocumentFilter::TTextRun> TQRPDFDocumentFilter::EncodeText(Integer n, const String& Text) {
  const Integer CP = FontCodePage(n);
  const std::unordered_map<char32_t, Byte>& CodeOf = CodePageBytes(CP);
  const std::vector<Byte>& Free = FreeCodes(CP);
  std::vector<Integer>& Family = FFontFamilies[n];
  // A family begins with the font itself, so its own free codes are used before another is added.
  if (Family.empty()) Family.push_back(n);
  std::vector<TTextRun> Runs;
  // A code page character reads the same in every font of the family, so it stays in the current run.
  auto Put = [&](Integer Font, Byte Code) {
    // Font -1 means any font of the family will do: it continues the current run, or opens one in
    // font n if there is none. A real font number starts a new run when it differs from the last.
    if (Runs.empty() || (Font >= 0 && Runs.back().Font != Font)) Runs.push_back({Font < 0 ? n : Font, {}});
    Runs.back().Bytes += char(Code);
  };
  // UCS-4 keeps a character outside the basic plane whole instead of as two surrogates.
  for (char32_t C : Text.toUcs4()) {
    if (auto It = CodeOf.find(C); It != CodeOf.end()) {
      Put(-1, It->second);
      continue;
    }
    if (Free.empty() || GlyphNameOf(C).isEmpty()) {
      Put(-1, ' ');  // a control character draws nothing
      continue;
    }
    Integer Font = -1;
    size_t Index = 0;
    for (Integer F : Family) {
      // A character's position in this list picks its code in Free. Lists may therefore only grow
      // at the end, or text already written would show other characters.
      const std::vector<char32_t>& E = FExtraChars[F];
      if (auto P = std::find(E.begin(), E.end(), C); P != E.end()) {
        Font = F;
        Index = size_t(P - E.begin());
        break;
      }
    }
    if (Font < 0) {
      // If Free held two codes, new characters x and y would take Free[0] and Free[1] in font n. A
      // third, z, would find no room and take Free[0] in an added font, starting a new run.
      for (Integer F : Family)
        if (FExtraChars[F].size() < Free.size()) {
          Font = F;
          break;
        }
      if (Font < 0) {
        // The extra number makes a key of five fields, which FontIndex's four-field keys cannot
        // match, so the added font is reached only through its family.
        Font = FReportFonts->Add(FReportFonts->Strings(n) + u'\t' + QString::number(Family.size()));
        Family.push_back(Font);
      }
      Index = FExtraChars[Font].size();
      FExtraChars[Font].push_back(C);
    }
    Put(Font, Free[Index]);
  }
  // Empty text still yields one run, so callers can count on at least one.
  if (Runs.empty()) Runs.push_back({n, {}});
  return Runs;
}

// Adds operators to the last page's text lines. They are valid only inside the BT and ET pair that
// WriteDocument puts round them.
void TQRPDFDocumentFilter::RenderText(const TPDFItemRec& Item) {
  const Integer n = FontIndex(Item.FontName, Item.fbold, Item.fItalic, Item.FontCharset);
  const std::vector<TTextRun> Runs = EncodeText(n, Item.FText);
  TPage& Page = FPages.back();
  Page.TextLines.push_back(RGBText(Item.RGBFColor.Red, Item.RGBFColor.Green, Item.RGBFColor.Blue) + " rg");
  for (size_t i = 0; i < Runs.size(); ++i) {
    Page.TextLines.push_back("/F" + FontNo(Runs[i].Font) + ' ' + Num(Item.FontSize) + " Tf");
    // Escaping follows encoding because a byte assigned to a character may itself need it.
    // Positions are cut to whole points.
    const QByteArray Show = '(' + EscapeLiteral(Runs[i].Bytes) + ") Tj";
    // Later runs go on where the one before ended.
    Page.TextLines.push_back(i == 0 ? " 1 0 0 1 " + Num(Trunc(Item.XPos)) + ' ' + Num(Trunc(Item.YPos)) + " Tm " + Show
                                    : Show);
  }
}

// ---- the document ----------------------------------------------------------------------------------------

void TQRPDFDocumentFilter::WriteDocument(const std::function<TStream*()>& Open) {
  // References are written before their targets, so objects must be created in the numbered order:
  // catalog 1, outlines 2, page tree 3, a page and its content for each page, then fonts,
  // information and procedure set. Adding or moving an object means changing every number computed
  // below.
  TDocBuilder D;
  D.Line("%PDF-1.3");
  D.Line(QByteArray("%\xC5\xADo\x81"));
  D.Object();
  for (const char* L : {"<<", "/Type /Catalog", "/Pages 3 0 R", "/Outlines 2 0 R",
                        "/ViewerPreferences << /HideToolbar false /FitWindow true >>", ">>", "endobj"})
    D.Line(L);
  D.Object();
  for (const char* L : {"<<", "/Type /Outlines", "/Count 0", ">>", "endobj"}) D.Line(L);
  const Integer Pages = Integer(FPages.size());
  // Object numbers of the fonts follow the pages; then the information and the procedure set.
  std::vector<Integer> FontObj;
  // With two pages, the pages are 4 and 6, their contents 5 and 7, and the fonts start at 8.
  Integer Obj = 4 + 2 * Pages;
  for (Integer n = 0; n < FReportFonts->Count(); ++n) {
    FontObj.push_back(Obj);
    Obj += FontObjectCount(n);
  }
  // Obj now numbers the information object, and the procedure set follows it. If the fonts take 8
  // to 10, these are 11 and 12.
  const Integer ProcSetObj = Obj + 1;
  // Fonts are built apart and before Open is called, so an exception in WriteFont leaves an
  // existing file untouched. WriteFont must create exactly as many objects as FontObjectCount
  // reported, or later references point to the wrong ones.
  TDocBuilder Fonts;
  Fonts.FirstNumber = 4 + 2 * Pages;
  for (Integer n = 0; n < FReportFonts->Count(); ++n) WriteFont(Fonts, n);
  D.Sink = Open();
  D.Object();
  D.Line("<<");
  D.Line("/Type /Pages");
  D.Line("/Count " + Num(Pages));
  QByteArray Kids = "/Kids [";
  for (Integer i = 0; i < Pages; ++i) Kids += Num(4 + 2 * i) + " 0 R" + (i + 1 < Pages ? " " : "");
  D.Line(Kids + "]");
  // Needs at least one page, which Finish sees to.
  D.Line("/MediaBox [0 0 " + Num(Trunc(FPages[0].PageWidth)) + ' ' + Num(Trunc(FPages[0].PageHeight)) + "]");
  // Pages have no resources of their own and inherit these, so every page can use any font of the
  // report.
  D.Line("/Resources << ");
  D.Line("/Font << ");
  for (Integer n = 0; n < FReportFonts->Count(); ++n) D.Line("  /F" + FontNo(n) + ' ' + Num(FontObj[n]) + " 0 R ");
  D.Line("  >>");
  D.Line("/ProcSet " + Num(ProcSetObj) + " 0 R");
  D.Line(">>");
  D.Line(">>");
  D.Line("endobj");
  for (Integer i = 0; i < Pages; ++i) {
    const TPage& P = FPages[i];
    D.Object();
    D.Line("<<");
    D.Line("/Type /Page");
    D.Line("/Parent 3 0 R");
    D.Line("/Contents " + Num(5 + 2 * i) + " 0 R");
    D.Line("/MediaBox [0 0 " + Num(Trunc(P.PageWidth)) + ' ' + Num(Trunc(P.PageHeight)) + "]");
    D.Line(">>");
    D.Line("endobj");
    // Graphics below the text unless the text goes first.
    const QByteArray& G = P.GraphicsLines.Data;
    const QByteArray& T = P.TextLines.Data;
    D.Object();
    // The 6 covers BT with its line break and ET. The line break before endstream is not counted:
    // 100 bytes of graphics and 50 of text give 156 in either order.
    D.Line("<< /Length " + Num(G.size() + T.size() + 6) + " >>");
    D.Line("stream");
    if (FPDFTextOnTop) {
      D.Raw(G);
      D.Raw("BT\r\n");
      D.Raw(T);
      D.Raw("ET\r\n");
    } else {
      D.Raw("BT\r\n");
      D.Raw(T);
      D.Raw("ET");
      if (!G.isEmpty()) {
        D.Raw("\r\n");
        // Drops the graphics' own closing line break, since the one written after this block takes
        // its place; keeping both would make the stream two bytes longer than its stated length.
        D.Raw(G.chopped(2));
      }
      D.Raw("\r\n");
    }
    D.Line("endstream");
    D.Line("endobj");
  }
  // Must directly follow the pages, because the font numbers were computed from there.
  D.Append(Fonts);

  D.Object();
  D.Line("<<");
  if (!GSuppressDateTime) {
    Word Y, Mo, Dd, H, Mi, S, Ms;
    const TDateTime T = Now();
    DecodeDate(T, Y, Mo, Dd);
    DecodeTime(T, H, Mi, S, Ms);
    D.Line("/CreationDate " + TextString(QString::asprintf("D:%04u%02u%02u%02u%02u%02u", Y, Mo, Dd, H, Mi, S)));
  }
  D.Line("/Producer (DovezUrarezo PDF Export)");
  D.Line("/Subject " + TextString(FDocSubject + u' '));
  D.Line("/Creator " + TextString(FDocCreator));
  D.Line("/Title " + TextString(FDocTitle));
  D.Line("/Author " + TextString(FDocAuthor));
  for (Integer i = 0; i < GMetaData()->Count(); ++i) {
    // Only entries with exactly one comma and text on both sides are used, so a value that
    // contains a comma drops its entry. "Department, Sales" becomes /Department(Sales).
    const QStringList Parts = GMetaData()->Strings(i).split(u',');
    if (Parts.size() != 2) continue;
    const String K = Parts[0].trimmed(), V = Parts[1].trimmed();
    if (K.isEmpty() || V.isEmpty()) continue;
    D.Line('/' + NameText(K) + TextString(V));
  }
  D.Line(">>");
  D.Line("endobj");
  D.Object();
  D.Line("[/PDF /Text]");
  D.Line("endobj");
  // Taken before the table is written, because startxref must give the offset of the word xref
  // itself.
  const qint64 XRef = D.Pos();
  const Integer Count = Integer(D.Offsets.size());
  D.Line("xref");
  // One more than the objects written, since entry 0 is the head of the free list.
  D.Line("0 " + Num(Count + 1));
  D.Line("0000000000 65535 f");
  // Readers find entries by their fixed width, so offsets are padded to ten digits: 1234 becomes
  // 0000001234.
  for (qint64 Off : D.Offsets) D.Line(QByteArray::number(Off).rightJustified(10, '0') + " 00000 n");
  D.Line("trailer");
  D.Line("<<");
  D.Line("/Size " + Num(Count + 1));
  D.Line("/Root 1 0 R");
  // The information object is the last but one, with the procedure set after it. Any object added
  // behind them would break this.
  D.Line("/Info " + Num(Count - 1) + " 0 R");
  D.Line(">>");
  D.Line("startxref");
  D.Line(Num(XRef));
  D.Line("%%EOF");
  D.Flush();
}

void TQRPDFDocumentFilter::Finish() {
  // Set before the pages are checked: it makes pageInRange accept everything, so the blank page
  // below cannot be refused.
  FReportFinished = true;
  if (FPDFConcatenating) return;
  EnsureFirstPage();
  // WriteDocument reads FPages[0], so a report that produced nothing still gets one blank page.
  if (FPages.empty()) BeginPDFPage();
  // A font error leaves everything as it was, so the caller may change the font handling and finish again.
  if (!FFilename.isEmpty()) {
    // Held outside the lambda so that the file stays open until WriteDocument returns, and is
    // closed even if that throws.
    std::unique_ptr<TFileStream> F;
    WriteDocument([&] {
      F.reset(new TFileStream(FFilename, fmCreate));
      return F.get();
    });
  } else if (FStream) {
    WriteDocument([&] { return FStream; });
  }
  CloseStream();
  TQRPAbstractExportFilter::Finish();
}
