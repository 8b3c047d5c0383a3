/*
 * Turns a report's text, shapes and pictures into absolutely positioned HTML, gathered line by
 * line in finalDoc and saved at the end. The abstract filter handles fonts, stream and saving; the
 * HTML filter adds markup, scripts and page files. Start or NewPage opens a document, the output
 * methods add elements, and EndPage and Finish close it. In single-document mode pages are stacked
 * downwards by PageOffset; in multi-page mode each finished page waits in FPending until it is
 * known whether another follows. Settings are process-wide, so filters share them.
 */
#include "report/web/QRWebFilt.h"

#include "framework/graphics/Jpeg.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRImage.h"
#include "report/core/VadidOro.h"
#include "report/core/grimgctrl.h"

IMPLEMENT_CLASS(TQRGAbstractExportFilter, TQRExportFilter)
IMPLEMENT_CLASS(TQRGHTMLDocumentFilter, TQRGAbstractExportFilter)

namespace {
// Held once per process.
TTextEncoding GTextEncoding = UTF8Encoding;
// The HTML filter's constructor puts most of these back to their defaults, so settings are made
// after the filter is created. GFirstLastLinks, GJavascriptSwitch and the text encoding are not
// reset and carry over from one filter to the next.
bool GTransparentTextBG = false;
String GPictureDir;
bool GMultiPage = false;
bool GPageLinks = false;
Integer GFinalPage = 0;
bool GFirstLastLinks = false;
bool GConcat = false;
Integer GConcatCount = 1;
Integer GLinkFontSize = 12;
String GLinkFontName = QStringLiteral("Arial");
bool GJavascriptSwitch = false;
// Pixels per millimetre at 96 pixels to the inch.
Extended GPixelsPerMM = 96 / 25.4;

// Tenths of a millimetre in a point, 254 / 72. A 12 point font is about 42.3 tenths high.
constexpr Extended TenthsPerPoint = 3.5277777777777777778;

String Num(Int64 V) { return QString::number(V); }

// The encoding finalDoc is saved with, and the charset its meta line names.
TEncoding* EncodingOf(TTextEncoding E) {
  // Must stay in step with CharsetOf: a page saved in one encoding but labelled with another shows
  // wrong characters.
  switch (E) {
    case AnsiEncoding: {
      // GetEncoding hands over an object to own, so it is made once and kept in a static. The
      // other cases return shared instances that are not freed here.
      static std::unique_ptr<TEncoding> Cp1252(TEncoding::GetEncoding(1252));
      return Cp1252.get();
    }
    case ASCIIEncoding:
    case DefaultEncoding:
      return TEncoding::ASCII();
    case BigEndianUnicodeEncoding:
      return TEncoding::BigEndianUnicode();
    case UnicodeEncoding:
      return TEncoding::Unicode();
    case UTF7Encoding:
      return TEncoding::UTF7();
    case UTF8Encoding:
    default:
      return TEncoding::UTF8();
  }
}

String CharsetOf(TTextEncoding E) {
  switch (E) {
    case AnsiEncoding:
      return QStringLiteral("windows-1252");
    case ASCIIEncoding:
    case DefaultEncoding:
      return QStringLiteral("us-ascii");
    case BigEndianUnicodeEncoding:
      return QStringLiteral("utf-16be");
    case UnicodeEncoding:
      return QStringLiteral("utf-16le");
    case UTF7Encoding:
      return QStringLiteral("utf-7");
    default:
      return QStringLiteral("utf-8");
  }
}

String CharsetMeta() {
  return QStringLiteral(" <meta http-equiv=\"Content-Type\" content=\"text/html; charset=%1\" />")
      .arg(CharsetOf(GTextEncoding));
}

// Replaces every occurrence of From in Text, in order, each everywhere.
String ReplaceAll(String Text, std::initializer_list<std::pair<const char*, const char*>> Pairs) {
  for (const auto& P : Pairs) Text.replace(QString::fromUtf8(P.first), QString::fromUtf8(P.second));
  return Text;
}

// Looks through the controls placed directly on the report's bands and returns the first HTML
// label whose name fits. A label named Link1 answers to the text %!Link1!%. Returns null when
// nothing matches or the report is not a window control.
TQRHTMLLabel* FindHTMLLabel(TComponent* Report, const String& Placeholder) {
  auto* R = dynamic_cast<TWinControl*>(Report);
  if (!R) return nullptr;
  for (Integer i = 0; i < R->ControlCount(); ++i) {
    auto* Band = dynamic_cast<TQRCustomBand*>(R->Controls(i));
    if (!Band) continue;
    for (Integer j = 0; j < Band->ControlCount(); ++j) {
      auto* L = dynamic_cast<TQRHTMLLabel*>(Band->Controls(j));
      if (L && QStringLiteral("%!") + L->Name() + QStringLiteral("!%") == Placeholder) return L;
    }
  }
  return nullptr;
}
}  // namespace

// ---- helpers ------------------------------------------------------------------------------------------------

String HTMLEscape(const String& Text) {
  // The ampersand has to be replaced first. Done later, it would escape the ampersands of the
  // entities the other pairs have just put in.
  return ReplaceAll(Text, {{"&", "&amp;"}, {"<", "&lt;"}, {">", "&gt;"}, {"'", "&apos;"}, {"\"", "&quot;"},
                           {"\xC2\xA3", "&pound;"}});
}

// Escapes text for use between quotes in a script. Angle brackets and ampersands become hex
// escapes, so a name holding a closing script tag cannot end the script element. U+2028 and U+2029
// are escaped because older JavaScript treats them as line ends inside a string.
String JSString(const String& Text) {
  String Out;
  Out.reserve(Text.size() + 8);
  for (QChar C : Text) {
    switch (C.unicode()) {
      case '\\': Out += QStringLiteral("\\\\"); break;
      case '"': Out += QStringLiteral("\\\""); break;
      case '\'': Out += QStringLiteral("\\'"); break;
      case '\n': Out += QStringLiteral("\\n"); break;
      case '\r': Out += QStringLiteral("\\r"); break;
      case '<': Out += QStringLiteral("\\x3C"); break;
      case '>': Out += QStringLiteral("\\x3E"); break;
      case '&': Out += QStringLiteral("\\x26"); break;
      case 0x2028: Out += QStringLiteral("\\u2028"); break;
      case 0x2029: Out += QStringLiteral("\\u2029"); break;
      default: Out += C;
    }
  }
  return Out;
}

// TColor keeps red in the lowest byte while HTML writes red first, so the bytes are taken from low
// to high: 0x996633 becomes #336699. ColorToRGB first turns system colours into real ones.
String ColorToHTML(TColor Color) {
  const TColor C = ColorToRGB(Color);
  return QStringLiteral("#%1%2%3")
      .arg(C & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((C >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((C >> 16) & 0xFF, 2, 16, QLatin1Char('0'));
}

// Cuts at the first full stop, not the last: report.v2.html gives report. A name without one comes
// back whole.
String FileBaseName(const String& Name) {
  const Integer P = Integer(Name.indexOf(QLatin1Char('.')));
  return P < 0 ? Name : Name.left(P);
}

String FontStyleCSS(TFont* Font) {
  String S;
  if (Font->Style().Contains(fsItalic)) S += QStringLiteral("font-style:italic;");
  if (Font->Style().Contains(fsBold)) S += QStringLiteral("font-weight:bold;");
  return S + QStringLiteral("color:") + ColorToHTML(Font->Color()) + QStringLiteral(";");
}

// Accepts exactly a hash and six hex digits, so the short form #fff is refused. A character
// outside Latin-1 converts to 0 and fails the digit test.
bool IsWebColor(const String& Value) {
  if (Value.size() != 7 || Value[0] != QLatin1Char('#')) return false;
  for (Integer i = 1; i < 7; ++i)
    if (!isxdigit(Value[i].toLatin1())) return false;
  return true;
}

// The reverse of ColorToHTML: #336699 becomes 0x996633. Text that does not parse gives 0, which is
// black, so check it with IsWebColor first.
TColor WebColorToColor(const String& Value) {
  const uint32_t V = Value.mid(1).toUInt(nullptr, 16);
  return TColor((V >> 16) | (V & 0xFF00) | ((V & 0xFF) << 16));
}

// ---- abstract text filter -----------------------------------------------------------------------------------

TQRGAbstractExportFilter::TQRGAbstractExportFilter(const String& Filename) : TQRExportFilter(Filename) {}
TQRGAbstractExportFilter::~TQRGAbstractExportFilter() = default;

TTextEncoding TQRGAbstractExportFilter::TextEncoding() { return GTextEncoding; }
void TQRGAbstractExportFilter::SetTextEncoding(TTextEncoding Value) { GTextEncoding = Value; }

// Takes a copy of the font, so the caller keeps its own. Heights are in tenths of a millimetre: a
// 10 point font is about 35.28 high, and paper 2970 high then holds 84 lines. A font size of 0
// gives 0 lines instead of a division by zero.
void TQRGAbstractExportFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) {
  CreateStream(FFilename);
  FFont.reset(new TFont());
  if (Font) FFont->Assign(Font);
  FActiveFont.reset(new TFont());
  FCharWidth = FCharHeight = FFont->Size() * TenthsPerPoint;
  FPaperWidth = PaperWidth;
  FPaperHeight = PaperHeight;
  FLineCount = FCharHeight > 0 ? Integer(Round(FPaperHeight / FCharHeight)) : 0;
  FPageProcessed = false;
  TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRGAbstractExportFilter::CreateStream(const String& Name) {
  FStream = new TFileStream(Name, fmCreate);
}

// Clearing the pointer makes a second call harmless and lets WriteText and SaveDocument see that
// there is no stream.
void TQRGAbstractExportFilter::CloseStream() {
  delete FStream;
  FStream = nullptr;
}

void TQRGAbstractExportFilter::NewPage() {
  FPageProcessed = false;
  FActiveFont.reset(new TFont());
  TQRExportFilter::NewPage();
}

void TQRGAbstractExportFilter::EndPage() {
  ProcessPage();
  TQRExportFilter::EndPage();
}

void TQRGAbstractExportFilter::ProcessPage() { FPageProcessed = true; }

void TQRGAbstractExportFilter::WriteLine(const String& Text) { finalDoc()->Add(Text); }

// Goes straight to the stream as UTF-16 code units, past finalDoc and the chosen encoding. Without
// a stream the text is dropped.
void TQRGAbstractExportFilter::WriteText(const String& Text) {
  if (FStream) FStream->WriteBuffer(Text.utf16(), Int64(Text.size()) * 2);
}

// A file name wins over the stream. With neither, nothing is saved.
void TQRGAbstractExportFilter::SaveDocument(const String& FileName) {
  if (!FileName.isEmpty())
    finalDoc()->SaveToFile(FileName, EncodingOf(GTextEncoding));
  else if (FStream)
    finalDoc()->SaveToStream(FStream, EncodingOf(GTextEncoding));
}

void TQRGAbstractExportFilter::Finish() {
  // In multi-page mode the pages have their own files, so no document is saved under FFilename
  // here.
  if (!GMultiPage) {
    SaveDocument(FFilename);
    if (!FFilename.isEmpty()) CloseStream();
  }
  FFont.reset();
  FActiveFont.reset();
  TQRExportFilter::Finish();
}

// ---- HTML filter: settings --------------------------------------------------------------------------------------

bool TQRGHTMLDocumentFilter::TransparentTextBG() { return GTransparentTextBG; }
void TQRGHTMLDocumentFilter::SetTransparentTextBG(bool Value) { GTransparentTextBG = Value; }
String TQRGHTMLDocumentFilter::PictureDir() { return GPictureDir; }
void TQRGHTMLDocumentFilter::SetPictureDir(const String& Value) { GPictureDir = Value; }
bool TQRGHTMLDocumentFilter::MultiPage() { return GMultiPage; }
void TQRGHTMLDocumentFilter::SetMultiPage(bool Value) { GMultiPage = Value; }
bool TQRGHTMLDocumentFilter::PageLinks() { return GPageLinks; }
void TQRGHTMLDocumentFilter::SetPageLinks(bool Value) { GPageLinks = Value; }
Integer TQRGHTMLDocumentFilter::FinalPage() { return GFinalPage; }
void TQRGHTMLDocumentFilter::SetFinalPage(Integer Value) { GFinalPage = Value; }
bool TQRGHTMLDocumentFilter::FirstLastLinks() { return GFirstLastLinks; }
void TQRGHTMLDocumentFilter::SetFirstLastLinks(bool Value) { GFirstLastLinks = Value; }
bool TQRGHTMLDocumentFilter::Concat() { return GConcat; }
void TQRGHTMLDocumentFilter::SetConcat(bool Value) { GConcat = Value; }
Integer TQRGHTMLDocumentFilter::ConcatCount() { return GConcatCount; }
void TQRGHTMLDocumentFilter::SetConcatCount(Integer Value) { GConcatCount = Value; }
Integer TQRGHTMLDocumentFilter::LinkFontSize() { return GLinkFontSize; }
void TQRGHTMLDocumentFilter::SetLinkFontSize(Integer Value) { GLinkFontSize = Value; }
String TQRGHTMLDocumentFilter::LinkFontName() { return GLinkFontName; }
void TQRGHTMLDocumentFilter::SetLinkFontName(const String& Value) { GLinkFontName = Value; }
bool TQRGHTMLDocumentFilter::JavascriptSwitch() { return GJavascriptSwitch; }
void TQRGHTMLDocumentFilter::SetJavascriptSwitch(bool Value) { GJavascriptSwitch = Value; }

// ---- HTML filter ------------------------------------------------------------------------------------------------

TQRGHTMLDocumentFilter::TQRGHTMLDocumentFilter(const String& Filename)
    : TQRGAbstractExportFilter(Filename),
      FSplittersToClose(new TStringList()),
      FDropDownsToLoad(new TStringList()),
      FStylesheet(new TStringList()),
      javalist(new TStringList()) {
  // These are shared by all filters in the process, so creating a second filter also resets them
  // for one still at work.
  GTransparentTextBG = false;
  GPictureDir.clear();
  GMultiPage = false;
  GPageLinks = false;
  GFinalPage = 0;
  GConcat = false;
  GConcatCount = 1;
  GLinkFontSize = 12;
  GLinkFontName = QStringLiteral("Arial");
  GPixelsPerMM = 96 / 25.4;
}

TQRGHTMLDocumentFilter::~TQRGHTMLDocumentFilter() {
  // Frees the memory stream of an unnamed export. Until then the result can still be read from it.
  if (FOwnsStream) delete FStream;
}

String TQRGHTMLDocumentFilter::Name() const { return QStringLiteral("HTML document"); }
String TQRGHTMLDocumentFilter::Description() const { return QStringLiteral("HTML document for web publishing"); }

void TQRGHTMLDocumentFilter::CreateStream(const String& Name) {
  // A named file gets no stream: the lines are saved at the end.
  if (!Name.isEmpty()) return;
  // With FFreeStream false, CloseStream leaves the stream alone, so the finished document outlives
  // Finish. The destructor frees it unless FFreeStream has been set and CloseStream has done so.
  FStream = new TMemoryStream();
  FOwnsStream = true;
  FFreeStream = false;
}

void TQRGHTMLDocumentFilter::CloseStream() {
  if (!FFreeStream) return;
  TQRGAbstractExportFilter::CloseStream();
  // The stream is gone by now; without this the destructor would still count it as owned.
  FOwnsStream = false;
}

void TQRGHTMLDocumentFilter::ProcessPage() {
  FPageProcessed = true;
  StorePage();
}

void TQRGHTMLDocumentFilter::AcceptBandElement(const String& BandName, const TRect& Frame) {
  // Writes an empty, hidden element that marks the band's area. The !xx! in its style is filled in
  // by acceptHTMLTag, which adds the page offset to Frame.Top.
  acceptHTMLTag(QStringLiteral("<DIV id=\"") + HTMLEscape(BandName) + QStringLiteral("\" name=\"") + HTMLEscape(BandName) +
                    QStringLiteral("\" class=\"qrband\" style=\"visibility:hidden;position:absolute;left:") +
                    QString::number(Frame.Left) + QStringLiteral("px;top:!xx!px;width:") +
                    QString::number(Frame.Width()) + QStringLiteral("px;height:") + QString::number(Frame.Height()) +
                    QStringLiteral("px;\"></div>"),
                Frame.Top);
}

bool TQRGHTMLDocumentFilter::StartWebForm(TCustomVadidOro* Report) {
  // The switch has to be set first, because EnableJavascript copies it into the filter.
  SetJavascriptSwitch(true);
  EnableJavascript(Report);
  return true;
}

void TQRGHTMLDocumentFilter::EnableJavascript(TCustomVadidOro* Report) {
  // Taken over once: changing the switch later has no effect on this filter until the next call.
  // Call it before Start or NewPage, since the document head is written there and depends on it.
  FEnableJavascript = GJavascriptSwitch;
  parentreport = Report;
}

// Only stores the values. They take effect when Start or NewPage writes the next body tag.
void TQRGHTMLDocumentFilter::SetHTMLBody(TColor BodyCol, const String& BGPic, const String& BExtra) {
  FBodyColor = BodyCol;
  FBackgroundPic = BGPic;
  FExtraBody = BExtra;
}

// How far down the current page begins in the one long document. With paper 2970 tenths of a
// millimetre high, page 1 starts at 0, page 2 at 1123 and page 3 at 2245 pixels. The product is
// rounded as a whole, so rounding errors do not add up from page to page.
Integer TQRGHTMLDocumentFilter::PageOffset() const {
  return Integer(Round(GPixelsPerMM * FPaperHeight / 10 * (FPageNumber - 1)));
}

String TQRGHTMLDocumentFilter::BodyAttributes() const {
  String S = QStringLiteral(" bgcolor=\"") + ColorToHTML(FBodyColor) + QStringLiteral("\" ");
  if (!FBackgroundPic.trimmed().isEmpty())
    S += QStringLiteral(" background=\"") + HTMLEscape(FBackgroundPic) + QStringLiteral("\"");
  // Extra body attributes are mark-up the program supplies on purpose.
  if (!FExtraBody.trimmed().isEmpty()) S += QStringLiteral(" ") + FExtraBody;
  return S;
}

String TQRGHTMLDocumentFilter::PageFileName(Integer Page) const {
  // The base name is cut at the first full stop of the file's own name, not of a folder's.
  const Integer Slash = Integer(FFilename.lastIndexOf(QLatin1Char('/')));
  // For out/my.dir/report.v2.html, page 3 becomes out/my.dir/report3.html. Without a slash, Slash
  // is -1, the folder part is empty and the whole name is used.
  return FFilename.left(Slash + 1) + FileBaseName(FFilename.mid(Slash + 1)) + Num(Page) + QStringLiteral(".html");
}

void TQRGHTMLDocumentFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) {
  doneHintBox = false;
  // In multi-page mode every page is opened by NewPage.
  if (GMultiPage) return;
  TQRGAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
  WriteLine(QStringLiteral("<!DOCTYPE html>"));
  WriteLine(QStringLiteral("<html>"));
  WriteLine(QStringLiteral("<head>"));
  WriteLine(CharsetMeta());
  WriteLine(QStringLiteral(" <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\" />"));
  WriteLine(QStringLiteral(" <title>") + HTMLEscape(FFilename) + QStringLiteral("</title>"));
  WriteScriptHead();
  WriteLine(QStringLiteral("</head>"));
  WriteLine(QStringLiteral("<body ") + BodyAttributes() + QStringLiteral(" onload=\"formLoaded()\">"));
}

// Writes an empty style element and a script element that holds the page script. Their closing
// tags must stay on lines of their own, exactly as written here, because MergeScriptsAndStyles
// searches for those lines to insert what is collected later.
void TQRGHTMLDocumentFilter::WriteScriptHead() {
  if (!FEnableJavascript) return;
  ScanWebControls();
  WriteLine(QStringLiteral("<style>"));
  WriteLine(QStringLiteral("</style>"));
  if (SearchCode) WriteLine(QStringLiteral("<script type=\"text/javascript\" src=\"qrhilitor.js\"></script>"));
  WriteLine(QStringLiteral("<script type=\"text/javascript\">"));
  WritePageScript(finalDoc(), GetCode, PostCode, IndexCode);
  WriteLine(QStringLiteral("</script>"));
}

void TQRGHTMLDocumentFilter::NewPage() {
  if (GMultiPage) {
    // A new page is starting, so the one waiting cannot be the last and gets its link to the next
    // page.
    SavePendingPage(false);
    // Tells EndPage that a page has really been opened and has to be kept.
    HTMFirstPage = false;
    FPageMaxY = 0;
    // Every page file is a document of its own: its scripts are collected afresh.
    javalist->Clear();
    FStylesheet->Clear();
    FDropDownsToLoad->Clear();
    FSplittersToClose->Clear();
    // Forgetting which scripts were written lets the new file receive its own copies, since it
    // cannot use those of an earlier page file.
    FWrittenScripts.clear();
    ExtractPageWritten = XtabWritten = false;
    const String Page = PageFileName(FPageNumber);
    CreateStream(Page);
    WriteLine(QStringLiteral("<!DOCTYPE html>"));
    WriteLine(QStringLiteral("<html>"));
    WriteLine(QStringLiteral("<head>"));
    WriteLine(CharsetMeta());
    WriteLine(QStringLiteral(" <meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"));
    WriteLine(QStringLiteral(" <title>") + HTMLEscape(Page.mid(Page.lastIndexOf(QLatin1Char('/')) + 1)) +
              QStringLiteral("</title>"));
    WriteScriptHead();
    WriteLine(QStringLiteral("</head>"));
    WriteLine(QStringLiteral("<body ") + BodyAttributes() + QStringLiteral(" onload=\"formLoaded()\" >"));
  } else {
    // Sets a named anchor at the top of each page, such as page2, so that links within the
    // document can jump there.
    WriteLine(QStringLiteral("<a name=\"page%1\" ID=\"page%1\" class=\"pagemarker\" style=\"position:absolute;left:0px;"
                             "top:%2px;\"></a>")
                  .arg(FPageNumber)
                  .arg(PageOffset()));
    HTMFirstPage = false;
  }
  TQRGAbstractExportFilter::NewPage();
}

void TQRGHTMLDocumentFilter::TextOutRec(const TExportInfoRec& E) {
  FControlName = E.ControlName;
  TextOut(E.Xpos, E.Ypos, E.Font, E.BGColor, E.Alignment, E.Text);
}

// Text that names an HTML label is replaced by that label's caption and link; other text is
// escaped. The position is then worked out in pixels, shifted for alignment and page, and written
// as one positioned element. The background colour is not used.
void TQRGHTMLDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor, TAlignment Alignment,
                                     const String& Text) {
  String Caption = Text;
  String Link;
  TLinkDef LinkKind = ldHTTPJump;
  bool HasLink = false;
  bool Markup = false;
  if (TQRHTMLLabel* L = FindHTMLLabel(FOwner, Text)) {
    // The HTML label's caption is mark-up by design; its link goes into an attribute, escaped.
    Caption = L->Caption();
    Markup = true;
    Link = L->LinkText();
    LinkKind = L->LinkType();
    HasLink = !Link.isEmpty();
  }
  // Hard spaces keep runs of blanks and stop the browser from wrapping the text, so it stays on
  // one line as in the report.
  String Shown = Markup ? Caption : ReplaceAll(HTMLEscape(Caption), {{" ", "&nbsp;"}});
  if (HasLink) {
    switch (LinkKind) {
      case ldHTTPJump:
        Shown = QStringLiteral("<a href=\"") + HTMLEscape(Link) + QStringLiteral("\">") + Shown + QStringLiteral("</a>");
        break;
      case ldNameJump:
        Shown = QStringLiteral("<a href=\"#") + HTMLEscape(Link) + QStringLiteral("\">") + Shown +
                QStringLiteral("</a>");
        break;
      // Writes only an empty anchor, the target that ldNameJump links point to. The caption is not
      // shown.
      case ldNameLabel:
        Shown = QStringLiteral("<a name=\"") + HTMLEscape(Link) + QStringLiteral("\"></a>");
        break;
    }
  }
  TQRPrinter* P = nullptr;
  if (auto* R = dynamic_cast<TCustomVadidOro*>(FOwner)) P = R->QRPrinter();
  // The printer converts positions when there is one. Otherwise tenths of a millimetre are
  // converted at 96 pixels to the inch, so 254 becomes 96.
  Integer Left = P ? P->XPos(X) : Integer(Round(X * 96 / 254));
  Integer Top = P ? P->YPos(Y) : Integer(Round(Y * 96 / 254));
  TFont* F = Font ? Font : FFont.get();
  if (F && Alignment != taLeftJustify) {
    // For right alignment X is the right edge, for centring the middle. With text 60 pixels wide
    // at 200, Left becomes 140 or 170. The width is measured on Caption, because in Shown each
    // hard space is written as several characters.
    static TBitmap Measure;
    Measure.Canvas()->Font()->Assign(F);
    const Integer W = Measure.Canvas()->TextWidth(Caption);
    if (Alignment == taRightJustify) Left -= W;
    else Left -= W / 2;
  }
  // Noted before the page offset is added, so it is relative to the page. SavePendingPage places
  // the link bar below the largest value.
  FPageMaxY = std::max(FPageMaxY, Top);
  Top = Integer(Round(Extended(PageOffset()) + Top));
  FControlName = CurrentControlName;
  const String Id = HTMLEscape(FControlName);
  String Events;
  if (FEnableJavascript)
    Events = QStringLiteral(" class=\"qrcontrol\" onclick=\"elemClick('%1')\" onmouseenter=\"elemMouseEnter('%1')\" "
                            "onmouseleave=\"elemMouseLeave('%1')\" ")
                 .arg(JSString(FControlName));
  String Div = QStringLiteral("<div ID=\"") + Id + QStringLiteral("\" name=\"") + HTMLEscape(CurrentBandName) +
               QStringLiteral("\" ") + Events + QStringLiteral("style=\"cursor:default;position:absolute;top:") +
               Num(Top) + QStringLiteral("px;left:") + Num(Left) + QStringLiteral("px;");
  if (F) {
    Div += QStringLiteral("font-family:") + HTMLEscape(F->Name().trimmed()) + QStringLiteral(";font-size:") +
           Num(F->Size()) + QStringLiteral("pt;");
    if (F->Style().Contains(fsItalic)) Div += QStringLiteral("font-style:italic;");
    if (F->Style().Contains(fsBold)) Div += QStringLiteral("font-weight:bold;");
    // Black is what browsers use by default, so it is left out.
    if (F->Color() != 0) Div += QStringLiteral("color:") + ColorToHTML(F->Color()) + QStringLiteral(";");
  }
  WriteLine(Div + QStringLiteral("\">"));
  WriteLine(Shown);
  WriteLine(QStringLiteral("</DIV>"));
}

// Tag is written as it is, so the caller has to escape any text in it. A Y of 40 on a second page
// that starts at 1123 turns !xx! into 1163.
void TQRGHTMLDocumentFilter::acceptHTMLTag(const String& Tag, Integer Y) {
  String S = Tag;
  S.replace(QStringLiteral("!xx!"), Num(Y + PageOffset()));
  WriteLine(S);
}

void TQRGHTMLDocumentFilter::acceptImageURL(TControl* Image, Integer OfsX, Integer OfsY) {
  auto* I = dynamic_cast<TQRHTMLImage*>(Image);
  // Only TQRHTMLImage carries an address to link to; other controls are ignored. The picture is
  // referred to by that address and no file is written.
  if (!I) return;
  TQRPrinter* P = I->ParentReport() ? I->ParentReport()->QRPrinter() : nullptr;
  const Integer X = P ? P->XPos(OfsX + I->Size()->Left()) : 0;
  const Integer Y = P ? P->YPos(OfsY + I->Size()->Top()) : 0;
  WriteLine(QStringLiteral("<DIV ID=\"") + HTMLEscape(I->Name()) + QStringLiteral("\" style=\"cursor:default;position:"
                                                                                   "absolute;top:") +
            Num(Y + PageOffset()) + QStringLiteral("px;left:") + Num(X) + QStringLiteral("px;\"><IMG src=\"") +
            HTMLEscape(I->ImageURL()) + QStringLiteral("\"></div>"));
}

String TQRGHTMLDocumentFilter::RuleLine(Integer Left, Integer Top, Integer Width, Integer PenWidth,
                                        const String& PenColor) const {
  // PenColor goes into the tag unescaped, so pass the result of ColorToHTML. Browsers put a margin
  // above a rule, which is why WriteShape lifts most of its rules by 8 pixels.
  return QStringLiteral("<DIV name=\"") + HTMLEscape(CurrentBandName) + QStringLiteral("\" style=\"position:absolute;left:") +
         Num(Left) + QStringLiteral("px;top:") + Num(Top) + QStringLiteral("px;height:") + Num(PenWidth) +
         QStringLiteral("px;\"><hr width=\"") + Num(Width) + QStringLiteral("\" size=\"") + Num(PenWidth) +
         QStringLiteral("\" color=\"") + PenColor + QStringLiteral("\"></div>");
}

// Top must already include the page offset. Kinds other than the three handled write nothing but
// still count towards FPageMaxY.
void TQRGHTMLDocumentFilter::WriteShape(Integer Kind, TPen* Pen, TBrush* Brush, Integer VertAdjust, bool PDFShape,
                                        Integer Left, Integer Top, Integer Width, Integer Height) {
  const Integer PW = Pen->Width();
  const String PC = ColorToHTML(Pen->Color());
  const String Band = HTMLEscape(CurrentBandName);
  auto Box = [&](Integer L, Integer T, Integer W, Integer H, const String& Colour) {
    WriteLine(QStringLiteral("<DIV name=\"") + Band + QStringLiteral("\" style=\"position:absolute;left:") + Num(L) +
              QStringLiteral("px;top:") + Num(T) + QStringLiteral("px;height:") + Num(H) + QStringLiteral("px;width:") +
              Num(W) + QStringLiteral("px; background-color: ") + Colour + QStringLiteral("\"></div>"));
  };
  const Integer Right = Left + Width, Bottom = Top + Height;
  switch (Kind) {
    case qrsHorLine:
      WriteLine(RuleLine(Left, PDFShape ? Top : Top - 8, Width, PW, PC));
      break;
    case qrsVertLine:
      // The line stands in the middle of the shape: Left 100 and Width 20 put it at 110.
      Box((Left + Right) / 2, Top, PW, Height, PC);
      break;
    case qrsRectangle:
      // A solid brush gives one filled box without an outline. Any other style is drawn as four
      // edges: two narrow boxes for the sides and two rules for top and bottom.
      if (Brush->Style() == bsSolid) {
        Box(Left, Top, Width, Height, ColorToHTML(Brush->Color()));
      } else {
        Box(Left, Top, PW, Height, PC);
        Box(Right - PW, Top, PW, Height, PC);
        WriteLine(RuleLine(Left, Top - VertAdjust - 8, Width, PW, PC));
        // The rule's own margin would set it below the box: like the top one it is lifted by it, and it ends
        // where the sides end.
        WriteLine(RuleLine(Left, Bottom - PW - 8, Width, PW, PC));
      }
      break;
    default:
      break;
  }
  FPageMaxY = std::max(FPageMaxY, Top);
}

// Adds the page offset once, here. WriteShape, RuleLine and WritePicture take the result as a
// position in the document and must not add it again.
void TQRGHTMLDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) {
  if (!GControl) return;
  const Integer Left = Integer(Trunc(Xoff));
  const Integer Top = Integer(Round(PageOffset() + Yoff));
  if (auto* PS = dynamic_cast<TQRPDFShape*>(GControl)) {
    WriteShape(PS->ShapeType(), PS->Pen(), PS->Brush(), PS->VertAdjust(), true, Left, Top, PS->Width(), PS->Height());
  } else if (auto* Rule = dynamic_cast<TQRHRule*>(GControl)) {
    WriteLine(RuleLine(Left, Top, Rule->Width(), Rule->Pen()->Width(), ColorToHTML(Rule->Pen()->Color())));
    FPageMaxY = std::max(FPageMaxY, Top);
  } else if (auto* S = dynamic_cast<TQRShape*>(GControl)) {
    WriteShape(S->Shape(), S->Pen(), S->Brush(), S->VertAdjust(), false, Left, Top, S->Width(), S->Height());
  } else {
    WritePicture(GControl, Left, Top);
  }
}

namespace {
// Writes G as a JPEG file; a graphic other than a bitmap is first drawn onto a bitmap of W x H.
void SaveJpeg(TGraphic* G, Integer W, Integer H, const String& Path) {
  QImage Image;
  // These two keep their own pixel size. W and H only matter for other graphics.
  if (dynamic_cast<TBitmap*>(G) || dynamic_cast<TJPEGImage*>(G)) {
    Image = G->ToImage();
  } else {
    TBitmap B;
    // At least one pixel each way, so a control of no size still gives a valid bitmap. White goes
    // underneath because JPEG has no transparency.
    B.SetSize(std::max<Integer>(W, 1), std::max<Integer>(H, 1));
    B.Canvas()->Brush()->SetColor(clWhite);
    B.Canvas()->FillRect(TRect(0, 0, B.Width(), B.Height()));
    B.Canvas()->StretchDraw(TRect(0, 0, B.Width(), B.Height()), G);
    Image = B.ToImage();
  }
  // Encoded before the file is created, so an encoding that throws does not leave an empty file
  // behind.
  const QByteArray Data = EncodeJpeg(Image);
  TFileStream F(Path, fmCreate);
  F.WriteBuffer(Data.constData(), Data.size());
}
}  // namespace

// Finds the graphic and its scaling flags from the control's class, adjusts the box, saves the
// graphic as a JPEG and writes an image element pointing to it. Without a graphic the element is
// still written, with an empty source.
void TQRGHTMLDocumentFilter::WritePicture(TControl* GControl, Integer Left, Integer Top) {
  Integer W = GControl->Width(), H = GControl->Height();
  TGraphic* G = nullptr;
  String FileName = GControl->Name() + QStringLiteral(".jpg");
  // Holds the picture loaded from a field. It has to live until SaveJpeg is done, because G points
  // into it.
  TPicture FieldPicture;
  bool DataBound = false;
  bool Stretch = false, Center = false, Clip = false;
  // A picture drawn at its own size (and cut at the box), as the page shows one that is not stretched.
  bool Natural = false;
  bool Fitted = false;
  TFitMode Fit = fmProportional;
  if (auto* GR = dynamic_cast<TQRGrImage*>(GControl)) {
    G = GR->Picture()->Graphic();
    Stretch = GR->Stretch();
    Center = GR->Center();
    Clip = GR->ClipImage();
    Fit = GR->FitMode();
    // Three exclusive ways to show the picture: stretched to the box, cut at the box in its own
    // size, or fitted by FitMode.
    Fitted = !Stretch && !Clip;
    Natural = !Stretch && Clip;
  } else if (auto* GI = dynamic_cast<TQRImage*>(GControl)) {
    G = GI->Picture()->Graphic();
    Stretch = GI->Stretch();
    Center = GI->Center();
    Natural = !Stretch;
  } else if (auto* GD = dynamic_cast<TQRGrDBImage*>(GControl)) {
    DataBound = true;
    LoadPictureFromField(&FieldPicture, GD->Field());
    Stretch = GD->Stretch();
    Fit = GD->FitMode();
    Fitted = !Stretch;
  } else if (auto* D = dynamic_cast<TQRDBImage*>(GControl)) {
    DataBound = true;
    LoadPictureFromField(&FieldPicture, D->Field());
    Stretch = D->Stretch();
    Fitted = !Stretch;
  }
  if (DataBound) {
    G = FieldPicture.Graphic();
    // A field's picture can differ from record to record, so each one gets a file of its own: with
    // the counter at 4, Photo is saved as Photo5.jpg. The other pictures reuse one file named
    // after the control.
    FileName = GControl->Name() + Num(++FNextPicnum) + QStringLiteral(".jpg");
  }
  // These checks keep the divisions below away from zero.
  if (Fitted && G && !G->Empty() && G->Height() > 0 && G->Width() > 0 && W > 0 && H > 0) {
    const Extended Aspect = Extended(G->Width()) / G->Height();
    const bool Wider = Extended(G->Width()) / W >= Extended(G->Height()) / H;
    switch (Fit) {
      case fmProportional:
        if (Wider)
          W = Integer(Trunc(H * Aspect));
        else
          H = Integer(Trunc(W / Aspect));
        break;
      case fmKeepWidth:
        // A 200 by 100 picture has an Aspect of 2, so a box 100 wide becomes 50 high.
        H = Integer(Trunc(W / Aspect));
        break;
      case fmKeepHeight:
        W = Integer(Trunc(H * Aspect));
        break;
      // The box stays as it is; the browser scales the picture inside it through the contain rule
      // added further down.
      case fmInsideProp:
        break;
    }
  }
  String Src;
  if (G && !G->Empty()) {
    const String Dir = GPictureDir.trimmed().isEmpty() ? String() : IncludeTrailingPathDelimiter(GPictureDir);
    // Without a picture folder the JPEG goes next to the page.
    const String Folder = Dir.isEmpty() ? FFilename.left(FFilename.lastIndexOf(QLatin1Char('/')) + 1) : Dir;
    // With a picture folder, the same path is used for saving and in the page. Without one,
    // FFilename out/report.html and a control Logo give the file out/Logo.jpg but the source
    // Logo.jpg, which the browser looks up beside the page.
    SaveJpeg(G, W, H, Folder + FileName);
    Src = Dir + FileName;
  }
  // The picture keeps the element's box: stretched over it, fitted inside it, or at its own size and cut at
  // its edges; it never spills over what follows.
  String Fill = QStringLiteral("display:block;width:100%;height:100%;");
  // With neither addition, the browser's default stretches the picture over the whole box.
  if (Natural)
    Fill += Center ? QStringLiteral("object-fit:none;object-position:50% 50%;")
                   : QStringLiteral("object-fit:none;object-position:0 0;");
  else if (Fitted && Fit == fmInsideProp)
    Fill += QStringLiteral("object-fit:contain;");
  const bool Web = GControl->ClassName() == QStringLiteral("TQRWebImage");
  WriteLine(QStringLiteral("<DIV ID=\"") + HTMLEscape(GControl->Name()) + QStringLiteral("\"") +
            (Web ? QStringLiteral(" class=\"qrcontrol\"") : QStringLiteral(" data-cont=\"TQRImage\" ")) +
            QStringLiteral(" name=\"") + HTMLEscape(CurrentBandName) +
            QStringLiteral("\" style=\"position:absolute;left:") + Num(Left) + QStringLiteral("px;top:") + Num(Top) +
            QStringLiteral("px;width:") + Num(W) + QStringLiteral("px;height:") + Num(H) +
            QStringLiteral("px;overflow:hidden\"><img src=\"") + HTMLEscape(Src) +
            QStringLiteral("\" alt=\"\" style=\"") + Fill + QStringLiteral("\"></div>"));
  // Counts the bottom edge, not just the top, so that the link bar lands below a tall picture.
  FPageMaxY = std::max(FPageMaxY, Top + H);
}

void TQRGHTMLDocumentFilter::WriteHintBox() {
  // One per document, since the element has a fixed ID. Start allows it again, and in multi-page
  // mode EndPage does so for each page file.
  if (doneHintBox) return;
  doneHintBox = true;
  WriteLine(QStringLiteral(
      "<DIV ID=\"hintbox\"  data-cont=\"TQRWebLabel\"  class=\"qrcontrol\" style=\"overflow:hidden;visibility:hidden;"
      "cursor:default;position:absolute;top:28px;left:13px;width:120px;height:40px;text-align:left;font-family:Arial;"
      "font-size:12pt;font-weight:normal;color:#808080;background-color:#FFFFD1;border-style:solid;"
      "border-color:#808080;border-width:1px;\">Hint</DIV>"));
  // Goes into the collected style sheet, which reaches the page only when scripts are enabled.
  FStylesheet->Add(QStringLiteral(
      "#hintbox{border: 8px solid #666;\t-webkit-border-radius: 5px; -moz-border-radius: 5px;border-radius: 5px;"
      "-webkit-box-shadow: 2px 2px 4px #888;-moz-box-shadow: 2px 2px 4px #888;\tbox-shadow: 2px 2px 4px #888;}"));
}

// Builds the function that the body tag calls on load. A splitter entry Split1 becomes the call
// Split1Click(); drop-down entries are complete statements and are added unchanged. It must run
// before MergeScriptsAndStyles, which copies javalist into the page.
void TQRGHTMLDocumentFilter::WriteLoadFunction() {
  javalist->Add(QStringLiteral("function formLoaded(){"));
  for (Integer i = 0; i < FSplittersToClose->Count(); ++i)
    javalist->Add(QStringLiteral("   ") + FSplittersToClose->Strings(i) + QStringLiteral("Click();"));
  for (Integer i = 0; i < FDropDownsToLoad->Count(); ++i)
    javalist->Add((GMultiPage ? QStringLiteral("   ") : String()) + FDropDownsToLoad->Strings(i));
  javalist->Add(QStringLiteral("}"));
}

// Inserts the collected lines just before the closing script and style lines, keeping their order.
// It does not clear the lists, so a second run on the same document would insert them twice. If
// finalDoc is empty, as after a page in multi-page mode, the search fails and nothing happens.
void TQRGHTMLDocumentFilter::MergeScriptsAndStyles() {
  if (!FEnableJavascript) return;
  TStringList* Doc = finalDoc();
  Integer At = Doc->IndexOf(QStringLiteral("</script>"));
  if (At < 0) return;
  for (Integer i = 0; i < javalist->Count(); ++i) Doc->Insert(At + i, javalist->Strings(i));
  At = Doc->IndexOf(QStringLiteral("</style>"));
  if (At < 0) return;
  for (Integer i = 0; i < FStylesheet->Count(); ++i) Doc->Insert(At + i, FStylesheet->Strings(i));
}

void TQRGHTMLDocumentFilter::EndPage() {
  try {
    bool Last = false;
    auto* R = dynamic_cast<TVadidOro*>(FOwner);
    // A data set at its end, or a printer at 100 percent, means the report's last page. With
    // several reports joined, it only counts in the last of them.
    if (R && R->DataSet())
      Last = R->DataSet()->Eof();
    else if (auto* CR = dynamic_cast<TCustomVadidOro*>(FOwner))
      Last = CR->QRPrinter() && CR->QRPrinter()->Progress() == 100;
    HTMLastPage = Last && ReportNumber == GConcatCount;
  } catch (const Exception&) {
    // The last-page test never stops the export.
  }
  // In multi-page mode, HTMFirstPage still being set means that NewPage has not opened a page yet.
  // There is nothing to keep, so the page number does not move either.
  if (!GMultiPage || HTMFirstPage) {
    if (!HTMFirstPage) ++FPageNumber;
    HTMFirstPage = false;
    TQRGAbstractExportFilter::EndPage();
    return;
  }
  // The page is kept until the next page starts or the export ends: only then is it known whether it is the
  // last page, so that no "Next page" link points past the end.
  WriteLine(PageLinksMarker());
  WriteHintBox();
  doneHintBox = false;
  WriteLine(QStringLiteral("</body>"));
  WriteLine(QStringLiteral("</html>"));
  // The load function has to be in javalist before the merge copies that list into the page.
  WriteLoadFunction();
  MergeScriptsAndStyles();
  // A copy is kept because finalDoc is cleared for the next page. Number and height are stored
  // with it, as both members have moved on by the time the page is saved.
  FPending.reset(new TStringList());
  FPending->Assign(finalDoc());
  FPendingNumber = FPageNumber;
  FPendingMaxY = FPageMaxY;
  ++FPageNumber;
  finalDoc()->Clear();
  CloseStream();
  TQRGAbstractExportFilter::EndPage();
}

String TQRGHTMLDocumentFilter::PageLinksMarker() { return QStringLiteral("<!-- page links -->"); }

void TQRGHTMLDocumentFilter::SavePendingPage(bool Last) {
  // Nothing is waiting at the first NewPage or in single-document mode.
  if (!FPending) return;
  const Integer N = FPendingNumber;
  String Bar;
  if (GPageLinks) {
    const String Gap = QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;");
    auto Href = [this](Integer Page) {
      const String F = PageFileName(Page);
      // Links name only the file, not its folder, so the set of pages can be moved together.
      return HTMLEscape(F.mid(F.lastIndexOf(QLatin1Char('/')) + 1));
    };
    Bar = QStringLiteral("<div style=\"position:absolute;top:%1px;left:10mm;font-family:%2;font-size:%3pt;"
                         "text-decoration:none;text-align:left;\">")
              .arg(FPendingMaxY + 30)
              .arg(HTMLEscape(GLinkFontName))
              .arg(GLinkFontSize);
    // With all links on and GFinalPage 3, page 1 shows next and last, page 2 previous and next,
    // and page 3 first and previous.
    if (GFirstLastLinks && Last) Bar += QStringLiteral("<a href=\"") + Href(1) + QStringLiteral("\">First page</a>") + Gap;
    if (N > 1) Bar += QStringLiteral("<a href=\"") + Href(N - 1) + QStringLiteral("\">Previous page</a>") + Gap;
    if (!Last) Bar += QStringLiteral("<a href=\"") + Href(N + 1) + QStringLiteral("\">Next page</a>");
    // The last page's number is known on the first page only when the caller sets it.
    if (GFirstLastLinks && N == 1 && GFinalPage > 0)
      Bar += Gap + QStringLiteral("<a href=\"") + Href(GFinalPage) + QStringLiteral("\">Last page</a>");
    Bar += QStringLiteral("<br><br></div>");
  }
  const Integer At = FPending->IndexOf(PageLinksMarker());
  // When links are turned off, Bar is empty and the marker becomes a blank line.
  if (At >= 0) FPending->SetStrings(At, Bar);
  // Takes the page out of FPending before saving, so it is not written a second time, even if the
  // save throws.
  std::unique_ptr<TStringList> Lines(std::move(FPending));
  TStringList* Doc = finalDoc();
  // SaveDocument always writes finalDoc, so the waiting page is swapped in for the save. The guard
  // puts the current lines back however the save ends.
  std::unique_ptr<TStringList> Current(new TStringList());
  Current->Assign(Doc);
  Doc->Assign(Lines.get());
  auto Restore = ScopeGuard([&] { Doc->Assign(Current.get()); });
  SaveDocument(PageFileName(N));
}

void TQRGHTMLDocumentFilter::Finish() {
  // In multi-page mode EndPage has already closed each page, so only the one still waiting is left
  // to write.
  if (!GMultiPage) {
    WriteHintBox();
    WriteLine(QStringLiteral("</body>"));
    WriteLine(QStringLiteral("</html>"));
    WriteLoadFunction();
  }
  MergeScriptsAndStyles();
  SavePendingPage(true);
  // While reports are being joined, the document stays in memory and unsaved until EndConcat.
  if (!GConcat && !GMultiPage) TQRGAbstractExportFilter::Finish();
}

void TQRGHTMLDocumentFilter::EndConcat() {
  // Cleared first, because Finish would otherwise skip the base Finish, and with it the save.
  GConcat = false;
  GMultiPage = false;
  Finish();
}
