/*
 * Turns a report run into XML text, gathered line by line in finalDoc(). Start writes the DTD and
 * header, NewPage closes the previous page and opens the next, the item methods append Item
 * elements, and Finish closes the document and saves it to the named file or else the stream. In
 * single-page mode there is no preamble: EndPage hands each page to FQRXDocument and empties the
 * list. While FConcatenating is set Finish does nothing, until EndConcat clears the flag and calls
 * it. The text encoding and the last text geometry are shared by all filters in the program.
 */
#include "report/pagedoc/QRXMLSFilt.h"

#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/LZW.h"
#include "report/core/QRImage.h"
#include "report/core/VadidOro.h"
#include "report/pagedoc/ZUZDocument.h"

IMPLEMENT_CLASS(TQRXAbstractExportFilter, TQRExportFilter)
IMPLEMENT_CLASS(TQRXDocumentFilter, TQRXAbstractExportFilter)

namespace {
// Read only when Finish saves, so a change also affects a filter that is already running.
TTextEncoding GTextEncoding = UTF8Encoding;

// The geometry of the last TextOutRec; a plain TextOut carries it too.
struct TLastTextGeometry {
  Extended Left = 0, Top = 0, Width = 0, Height = 0;
  Integer VAlignment = 0;
} GLast;

// Numbers in the XML need a decimal point whatever the user's regional settings say. The settings
// are built once, on first use.
const TFormatSettings& PointSettings() {
  static const TFormatSettings S = [] {
    TFormatSettings F = TFormatSettings::Invariant();
    F.DecimalSeparator = u'.';
    return F;
  }();
  return S;
}

Integer ScreenPPI() { return Screen ? Screen->PixelsPerInch() : 96; }

String L(const char* Utf8) { return QString::fromUtf8(Utf8); }
}  // namespace

// ---- abstract filter ------------------------------------------------------------------------------------------

TQRXAbstractExportFilter::TQRXAbstractExportFilter(const String& Filename) : TQRExportFilter(Filename) {}

TQRXAbstractExportFilter::~TQRXAbstractExportFilter() {
  delete FStream;
  FStream = nullptr;
}

TTextEncoding TQRXAbstractExportFilter::TextEncoding() { return GTextEncoding; }
void TQRXAbstractExportFilter::SetTextEncoding(TTextEncoding Value) { GTextEncoding = Value; }

TEncoding* TQRXAbstractExportFilter::EncodingOf(TTextEncoding Value) {
  switch (Value) {
    case AnsiEncoding:
      return TEncoding::GetEncoding(1252);
    case ASCIIEncoding:
      return TEncoding::ASCII();
    case BigEndianUnicodeEncoding:
      return TEncoding::BigEndianUnicode();
    case DefaultEncoding:
      return TEncoding::Default();
    case UnicodeEncoding:
      return TEncoding::Unicode();
    case UTF7Encoding:
      return TEncoding::UTF7();
    // UTF-8 shares the final return with values outside the enumeration, so an unknown setting is
    // also saved as UTF-8.
    case UTF8Encoding:
      break;
  }
  return TEncoding::UTF8();
}

void TQRXAbstractExportFilter::CreateStream(const String& Filename) {
  delete FStream;
  // fmCreate empties a file that already exists. The document filter overrides this method with a
  // memory stream and writes its file in Finish instead.
  FStream = new TFileStream(Filename, fmCreate);
}

void TQRXAbstractExportFilter::CloseStream() {
  delete FStream;
  FStream = nullptr;
}

void TQRXAbstractExportFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) {
  // A virtual call: each class opens its own kind of stream, and a stream left from an earlier run
  // is deleted there.
  CreateStream(Filename());
  FFont.reset(new TFont());
  if (Font) FFont->Assign(Font);
  FActiveFont.reset(new TFont());
  // Converts points to tenths of a millimetre, the unit of the paper size: one point is 254/72,
  // about 3.53. A 10 point font gives 35.28, so paper 2970 high holds 2970 / 35.28, rounded to 84
  // lines.
  FCharWidth = FFont->Size() * 3.5277777777777777778;
  FCharHeight = FCharWidth;
  FPaperWidth = PaperWidth;
  FPaperHeight = PaperHeight;
  // A font size of zero gives no lines instead of a division by zero.
  FLineCount = FCharHeight > 0 ? Integer(Round(FPaperHeight / FCharHeight)) : 0;
  FPageProcessed = false;
  TQRExportFilter::Start(PaperWidth, PaperHeight, Font);
}

void TQRXAbstractExportFilter::WriteLine(const String& Line) {
  // Empty lines are dropped, so an item with empty text consists of its opening and closing tags
  // alone.
  if (!Line.isEmpty()) finalDoc()->Add(Line);
}

// ---- document filter ------------------------------------------------------------------------------------------

TQRXDocumentFilter::TQRXDocumentFilter(const String& Filename) : TQRXAbstractExportFilter(Filename) {
  Creator = QStringLiteral("ZUZDocumentFilter");
  // The date is taken when the filter is created, not when the report runs, and is written in the
  // user's regional format.
  DocDate = DateToStr(Date());
  Orientation = QStringLiteral("Portrait");
  XLEncoding = QStringLiteral("windows-1252");
}

TQRXDocumentFilter::~TQRXDocumentFilter() = default;

String TQRXDocumentFilter::Name() const { return L("ZUZ document (XML)"); }
String TQRXDocumentFilter::Description() const { return L("ZUZ document (XML)"); }

String TQRXDocumentFilter::Num(const char* Fmt, Extended Value) {
  // Fmt also sets the padding, which ends up inside the attribute: 99.5 with "%6.2f" gets a
  // leading blank, while "%-4.2f" would pad on the right.
  return Format(QString::fromLatin1(Fmt), {Value}, PointSettings());
}

String TQRXDocumentFilter::HexColor(TColor Color) {
  // ColorToRGB resolves system colours first. The result holds red in its lowest byte, whereas the
  // XML wants red first: 0x0080FF becomes #FF8000.
  const uint32_t C = uint32_t(ColorToRGB(Color));
  return QStringLiteral("#%1%2%3")
      .arg(C & 0xFF, 2, 16, QChar(u'0'))
      .arg((C >> 8) & 0xFF, 2, 16, QChar(u'0'))
      .arg((C >> 16) & 0xFF, 2, 16, QChar(u'0'))
      .toUpper();
}

String TQRXDocumentFilter::EscapeText(const String& S) {
  String R;
  R.reserve(S.size() + 8);
  // Going character by character keeps the ampersands of the inserted entities from being escaped
  // again, as successive replacements over the whole string could do.
  for (QChar C : S) {
    switch (C.unicode()) {
      case u'&':
        R += QStringLiteral("&amp;");
        break;
      case u'<':
        R += QStringLiteral("&lt;");
        break;
      case u'>':
        R += QStringLiteral("&gt;");
        break;
      case u'\'':
        R += QStringLiteral("&apos;");
        break;
      case u'"':
        R += QStringLiteral("&quot;");
        break;
      default:
        R += C;
    }
  }
  return R;
}

void TQRXDocumentFilter::LoadDTD(TStringList* dlist) const {
  // The DTD travels inside the document, so an XML parser fills in the defaults for attributes
  // that an item leaves out; the Vector item, for example, writes only its Type. An attribute or
  // element added to the writers below belongs in this table too.
  static const char* const DTD[] = {
      "<!DOCTYPE QXDocument [",
      "<!ELEMENT QXDocument (Header, Page*)>",
      "<!ELEMENT Header (Title*, DocType*, Creator*, Author*, Date*, Copyright*, Orientation*)>",
      "<!ELEMENT DocType (#PCDATA)>",
      "<!ELEMENT Title (#PCDATA)>",
      "<!ELEMENT Creator (#PCDATA)>",
      "<!ELEMENT Author (#PCDATA)>",
      "<!ELEMENT Date (#PCDATA)>",
      "<!ELEMENT Copyright (#PCDATA)>",
      "<!ELEMENT Orientation (#PCDATA)>",
      "<!ELEMENT Page (Item*)>",
      "<!ELEMENT Item (#PCDATA)>",
      "<!ELEMENT Contents (#PCDATA)>",
      "<!ATTLIST Header Units CDATA \"mm\">",
      "<!ATTLIST Header Pagewidth CDATA \"210\">",
      "<!ATTLIST Header Pageheight CDATA \"297\">",
      "<!ATTLIST Header PaperName CDATA \"A4\">",
      "<!ATTLIST Header Layers CDATA \"3\">",
      "<!ATTLIST Item Type CDATA \"Text\">",
      "<!ATTLIST Item X CDATA \"0\">",
      "<!ATTLIST Item Y CDATA \"0\">",
      "<!ATTLIST Item Font CDATA \"Arial\">",
      "<!ATTLIST Item Height CDATA \"12\">",
      "<!ATTLIST Item Color CDATA \"#000000\">",
      "<!ATTLIST Item BC CDATA \"#FFFFFF\">",
      "<!ATTLIST Item FW CDATA \"Normal\">",
      "<!ATTLIST Item FR CDATA \"0\">",
      "<!ATTLIST Item Dec CDATA \"None\">",
      "<!ATTLIST Item Width CDATA \"1\">",
      "<!ATTLIST Item SP CDATA \"0\">",
      "<!ATTLIST Item CID CDATA \"000000\">",
      "<!ATTLIST Item DBR CDATA \"0\">",
      "<!-- 0=rect, 1=ellipse, 2=hline,3=vline,4=roundrect,5=rightdiag,6=leftdiag-->",
      "<!ATTLIST Item LW CDATA \"1\">",
      "<!ATTLIST Item FT CDATA \"0\">",
      "<!ATTLIST Item HA CDATA \"L\">",
      "<!ATTLIST Item VA CDATA \"T\">",
      "<!ATTLIST Item IW CDATA \"10\">",
      "<!ATTLIST Item IH CDATA \"10\">",
      "<!ATTLIST Item OX CDATA \"10\">",
      "<!ATTLIST Item OY CDATA \"10\">",
      "<!ATTLIST Item LY CDATA \"0\">",
      "<!ATTLIST Item Op CDATA \"1\">",
      "<!ATTLIST Item ImageFile CDATA \"\">",
      "<!ATTLIST Item Cmp CDATA \"None\">",
      "<!ATTLIST Item XS CDATA \"1.0\">",
      "<!ATTLIST Item YS CDATA \"1.0\">",
      "<!ATTLIST Item Extra CDATA \"\">",
      "<!ATTLIST Page Number CDATA \"1\">",
      "]>"};
  // The XML declaration has to be the very first line of the document, so the list must be empty
  // when this is called for a new document.
  dlist->Add(QStringLiteral("<?xml version=\"1.0\"?>"));
  // A blank style sheet address falls back to a file name without a path, which is resolved
  // relative to the document.
  const String Href = XLStyleURL.trimmed().isEmpty() ? QStringLiteral("QXDStylesheet.xsl") : XLStyleURL;
  dlist->Add(QStringLiteral("<?xml-stylesheet type=\"text/xsl\" href=\"") + Href + QStringLiteral("\"?>"));
  for (const char* Line : DTD) dlist->Add(QString::fromLatin1(Line));
}

void TQRXDocumentFilter::WriteHeader(Extended PaperWidth, Extended PaperHeight, TStringList* To) const {
  // The sizes are expected in millimetres. The Header element is left open after its children, and
  // the caller writes the closing tag.
  To->Add(QStringLiteral("<Header Pagewidth=\"") + Num("%6.2f", PaperWidth) + QStringLiteral("\" Pageheight=\"") +
          Num("%6.2f", PaperHeight) + QStringLiteral("\" PaperName=\"A4\" Units=\"mm\">"));
  // The order must follow the content model of Header in the DTD, which is a fixed sequence. A
  // property without a value still gives an empty element.
  const std::pair<const char*, const String*> Elements[] = {{"Title", &Title},         {"DocType", &DocType},
                                                            {"Creator", &Creator},     {"Author", &Author},
                                                            {"Date", &DocDate},        {"Copyright", &Copyright},
                                                            {"Orientation", &Orientation}};
  for (const auto& E : Elements) {
    const String Tag = QString::fromLatin1(E.first);
    To->Add(QStringLiteral("   <") + Tag + QStringLiteral(">") + EscapeText(*E.second) + QStringLiteral("</") + Tag +
            QStringLiteral(">"));
  }
}

void TQRXDocumentFilter::NewDocument(TStringList* doclist, const String&, const String&, Extended PaperHeight,
                                     Extended PaperWidth) {
  // Builds a complete document without pages in the caller's list, leaving finalDoc() alone. The
  // paper sizes are passed on unscaled, so they are already millimetres here.
  LoadDTD(doclist);
  doclist->Add(QStringLiteral("<QXDocument>"));
  // The parameters arrive with the height first, while WriteHeader takes the width first.
  WriteHeader(PaperWidth, PaperHeight, doclist);
  doclist->Add(QStringLiteral("</Header>"));
  doclist->Add(QStringLiteral("</QXDocument>"));
}

void TQRXDocumentFilter::CreateStream(const String&) {
  delete FStream;
  FStream = new TMemoryStream();
  // Clearing the flag makes CloseStream keep the stream, so the saved document can still be read
  // after the run. It is deleted by the next CreateStream or by the destructor.
  FFreeStream = false;
}

void TQRXDocumentFilter::CloseStream() {
  if (!FFreeStream) return;
  delete FStream;
  FStream = nullptr;
}

void TQRXDocumentFilter::Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) {
  // The inherited part comes first: it creates the stream and sets the fonts and paper size for
  // this run.
  TQRXAbstractExportFilter::Start(PaperWidth, PaperHeight, Font);
  // A run starts without the text geometry of an earlier one.
  GLast = TLastTextGeometry();
  if (FSinglePageMode) return;
  LoadDTD(finalDoc());
  WriteLine(QStringLiteral("<QXDocument>"));
  // Tenths of a millimetre to millimetres: a paper width of 2100 is written as 210.00.
  WriteHeader(PaperWidth * 0.1, PaperHeight * 0.1, finalDoc());
  WriteLine(QStringLiteral("</Header>\r\n"));
}

void TQRXDocumentFilter::NewPage() {
  // FPagenumber is the number of the page about to be opened, so a value above 1 means that one
  // was opened before. With 1 only page 1 is opened; the next call closes it and opens page 2. In
  // single-page mode EndPage has already closed it.
  if (!FSinglePageMode && FPagenumber > 1) WriteLine(QStringLiteral("</Page>"));
  WriteLine(QStringLiteral("<Page Number=\"") + IntToStr(FPagenumber) + QStringLiteral("\">"));
  ++FPagenumber;
}

void TQRXDocumentFilter::EndPage() {
  if (!FSinglePageMode) return;
  if (FPagenumber > 1) WriteLine(QStringLiteral("</Page>"));
  // The list is cleared straight afterwards, so acceptPage must take what it needs during the
  // call. Without a receiving document the page is discarded.
  if (finalDoc()->Count() > 0 && FQRXDocument) FQRXDocument->acceptPage(finalDoc());
  finalDoc()->Clear();
}

void TQRXDocumentFilter::Finish() {
  if (FConcatenating) return;
  if (FSinglePageMode) {
    if (FQRXDocument) FQRXDocument->FinishReport();
    return;
  }
  // NewPage closes a page only when another follows, so the last one is closed here. A run without
  // pages has nothing to close.
  if (FPagenumber > 1) WriteLine(QStringLiteral("</Page>"));
  WriteLine(QStringLiteral("</QXDocument>"));
  TEncoding* E = EncodingOf(GTextEncoding);
  // A file name takes precedence; the memory stream from Start is filled only when there is none.
  if (!Filename().isEmpty())
    finalDoc()->SaveToFile(Filename(), E);
  else if (FStream)
    finalDoc()->SaveToStream(FStream, E);
}

void TQRXDocumentFilter::EndConcat() {
  FConcatenating = false;
  Finish();
}

void TQRXDocumentFilter::SetDocumentProperties(const String& author, const String& title, const String& copyright) {
  Author = author;
  Title = title;
  Copyright = copyright;
}

void TQRXDocumentFilter::AddToStream(TStringList* xmlInlist) {
  if (!xmlInlist) return;
  // Despite the name the lines go to finalDoc(), through WriteLine, and reach the stream or file
  // only in Finish.
  for (Integer I = 0; I < xmlInlist->Count(); ++I) WriteLine(xmlInlist->Strings(I));
}

// ---- items ------------------------------------------------------------------------------------------------------

void TQRXDocumentFilter::TextOutRec(const TExportInfoRec& E) {
  // TextOut has no parameters for the control's box, so the box is put in GLast before the call
  // and is written from there as OX, OY, IW, IH and VA. Positions are turned from tenths of a
  // millimetre into millimetres.
  GLast.Left = E.controlLeft / 10;
  GLast.Top = E.controlTop / 10;
  GLast.Width = E.ControlWidth;
  GLast.Height = E.controlHeight;
  GLast.VAlignment = E.VAlignment;
  TextOut(E.Xpos, E.Ypos, E.Font, E.BGColor, E.Alignment, E.Text);
}

void TQRXDocumentFilter::TextOut(Extended X, Extended Y, TFont* Font, TColor, TAlignment Alignment,
                                 const String& Text) {
  // Stands in for a missing font; it lives until the end of the method because Font may point to
  // it.
  TFont Plain;
  if (!Font) Font = &Plain;
  Extended Left = X / 10 + LeftMarginAdjust;
  const Extended Top = Y / 10;
  String HA = QStringLiteral("L");
  if (Alignment == taRightJustify || Alignment == taCenter) {
    auto* R = dynamic_cast<TCustomVadidOro*>(Owner());
    TQRPrinter* P = R ? R->QRPrinter() : nullptr;
    // For right-aligned and centred text X is the anchor, and the left edge is found by measuring
    // the text on the printer's canvas. With XFactor 0.5, an anchor at pixel 500 and a text 80
    // pixels wide, right alignment gives 420, and 420 * 0.1 / 0.5 is 84 mm. Without a canvas, or
    // with a zero factor, Left stays at the anchor.
    if (P && P->Canvas() && P->XFactor() > 0) {
      const Extended d = P->XPos(X);
      // The width depends on the font, so it must be set before TextWidth. The printer's canvas
      // keeps this font afterwards.
      P->Canvas()->Font()->Assign(Font);
      const Extended w = P->Canvas()->TextWidth(Text.trimmed());
      const Extended At = Alignment == taRightJustify ? Round(d - w) : Round(d - w / 2);
      Left = At * 0.1 / P->XFactor();
    }
    HA = Alignment == taRightJustify ? QStringLiteral("R") : QStringLiteral("C");
  }
  const String VA = GLast.VAlignment == 1 ? QStringLiteral("C") : GLast.VAlignment == 2 ? QStringLiteral("B")
                                                                                      : QStringLiteral("T");
  const TFontStyles St = Font->Style();
  const String FW = St.Contains(fsBold) ? QStringLiteral("Bold") : QStringLiteral("normal");
  // Three slots in fixed order, separated by blanks: italic, underline, strike-out. The first two
  // say none when unset and the third is empty, so plain italic text gives "Italic none" and a
  // trailing blank.
  const String Dec = (St.Contains(fsItalic) ? QStringLiteral("Italic") : QStringLiteral("none")) + u' ' +
                     (St.Contains(fsUnderline) ? QStringLiteral("Underline") : QStringLiteral("none")) + u' ' +
                     (St.Contains(fsStrikeOut) ? QStringLiteral("Strike") : String());
  const String FR = Format(QStringLiteral("%3d"), {Font->Orientation()});
  // Height is the font size in points here; the height of the control's box is in IH.
  WriteLine(QStringLiteral("<Item Type=\"Text\" LY=\"0\" Font=\"") + Font->Name() + QStringLiteral("\" X=\"") +
            Num("%-4.2f", Left) + QStringLiteral("\" Y=\"") + Num("%-4.2f", Top) + QStringLiteral("\" Height=\"") +
            IntToStr(Font->Size()) + QStringLiteral("\" Color=\"") + HexColor(Font->Color()) +
            QStringLiteral("\" FR=\"") + FR + QStringLiteral("\" FW=\"") + FW + QStringLiteral("\" Dec=\"") + Dec +
            QStringLiteral("\" CID=\"") + CurrentControlName + QStringLiteral("\" DBR=\"") +
            IntToStr(CurrentDetailNumber) + QStringLiteral("\" HA=\"") + HA + QStringLiteral("\" VA=\"") + VA +
            QStringLiteral("\" OX=\"") + Num("%-4.2f", GLast.Left) + QStringLiteral("\" OY=\"") +
            Num("%-4.2f", GLast.Top) + QStringLiteral("\" IW=\"") + Num("%-4.2f", GLast.Width) +
            QStringLiteral("\" IH=\"") + Num("%-4.2f", GLast.Height) + QStringLiteral("\">"));
  WriteLine(EscapeText(Text));
  WriteLine(QStringLiteral("</Item>"));
}

void TQRXDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) {
  if (!GControl) return;
  // Offsets are taken as screen pixels: at 96 pixels per inch one pixel is about 0.265 mm, and 96
  // pixels are 25.4 mm.
  const Extended MMPerPx = 25.4 / ScreenPPI();
  Extended Left = Xoff * MMPerPx + LeftMarginAdjust;
  Extended Top = Yoff * MMPerPx;
  if (auto* S = dynamic_cast<TQRShape*>(GControl)) {
    Top += VertLineAdjust;
    Left += HorizLineAdjust;
    String FT = QStringLiteral("Out"), LY = QStringLiteral("1");
    if (S->Shape() == qrsRectangle || S->Shape() == qrsCircle) {
      // Only rectangles and circles can be filled. A brush without a pen gives Fill, both together
      // give SF, and a clear brush keeps Out. Filled shapes move to layer 2, while outlines and
      // lines stay on layer 1.
      const bool Filled = S->Brush()->Style() != bsClear, PenShown = S->Pen()->Style() != psClear;
      if (Filled && !PenShown) {
        FT = QStringLiteral("Fill");
        LY = QStringLiteral("2");
      } else if (Filled && PenShown) {
        FT = QStringLiteral("SF");
        LY = QStringLiteral("2");
      }
    }
    // The document counts 2 as a horizontal and 3 as a vertical line, as the DTD's remark lists
    // them, so these two enumeration values are exchanged. The others are written unchanged.
    Integer SP = Integer(S->Shape());
    if (SP == 2)
      SP = 3;
    else if (SP == 3)
      SP = 2;
    // Keeps thin shapes at half a millimetre or more: a line control one pixel wide would
    // otherwise come out as 0.26 mm.
    const Extended W = std::max<Extended>(0.5, S->Width() * MMPerPx), H = std::max<Extended>(0.5, S->Height() * MMPerPx);
    const Extended LW = S->Pen()->Width() * MMPerPx;
    WriteLine(QStringLiteral("<Item Type=\"Graphic\" LY=\"") + LY + QStringLiteral("\" X=\"") + Num("%-4.2f", Left) +
              QStringLiteral("\" Y=\"") + Num("%-4.2f", Top) + QStringLiteral("\" LW=\"") + Num("%-4.2f", LW) +
              QStringLiteral("\" SP=\"") + IntToStr(SP) + QStringLiteral("\" Width=\"") + Num("%-4.2f", W) +
              QStringLiteral("\" Height=\"") + Num("%-4.2f", H) + QStringLiteral("\" Color=\"") +
              HexColor(S->Pen()->Color()) + QStringLiteral("\" BC=\"") + HexColor(S->Brush()->Color()) +
              QStringLiteral("\" FT=\"") + FT + QStringLiteral("\" CID=\"") + S->Name() + QStringLiteral("\" DBR=\"") +
              IntToStr(CurrentDetailNumber) + QStringLiteral("\">"));
    WriteLine(QStringLiteral("</Item>"));
    return;
  }
  // Pictures: a bitmap of the control's size holding what the control shows.
  const Integer CW = std::max<Integer>(1, GControl->Width()), CH = std::max<Integer>(1, GControl->Height());
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(CW, CH);
  // White shows wherever the picture does not cover the bitmap, and for a control without a
  // picture.
  Bmp.Canvas()->Brush()->SetColor(clWhite);
  Bmp.Canvas()->FillRect(TRect(0, 0, CW, CH));
  // W and H are the size at which the picture should appear; XS and YS are derived from them at
  // the end.
  Extended W = CW, H = CH;
  if (auto* I = dynamic_cast<TQRImage*>(GControl)) {
    TGraphic* G = I->Picture()->Graphic();
    if (G && !G->Empty()) {
      if (I->Stretch())
        Bmp.Canvas()->StretchDraw(TRect(0, 0, CW, CH), G);
      else
        Bmp.Canvas()->Draw(0, 0, G);
    }
  } else if (auto* D = dynamic_cast<TQRDBImage*>(GControl)) {
    if (D->Field()) {
      TPicture Pic;
      LoadPictureFromField(&Pic, D->Field());
      TGraphic* G = Pic.Graphic();
      if (G && !G->Empty()) {
        const Extended pw = G->Width(), ph = G->Height();
        if (!D->Stretch()) {
          // The side that needs the stronger reduction keeps the control's size and the other
          // shrinks in proportion. A 400 x 100 picture in a 100 x 50 control has ratios 4 and 2,
          // so W stays 100 and H becomes 25.
          if (pw / W >= ph / H)
            H = Round(ph / (pw / W));
          else
            W = Round(pw / (ph / H));
          // The bitmap is filled completely, which distorts the picture; the scales undo this. In
          // the example above YS is halved by 25 / 50, so the 50 rows are shown at the height of
          // 25.
          Bmp.Canvas()->StretchDraw(TRect(0, 0, CW, CH), G);
        } else {
          // The bitmap takes the picture's own size, so no pixels are lost; fitting it into the
          // control is left to the scales, with W and H cancelling out.
          Bmp.SetSize(std::max<Integer>(1, G->Width()), std::max<Integer>(1, G->Height()));
          Bmp.Canvas()->Draw(0, 0, G);
          W = G->Width();
          H = G->Height();
        }
      }
    }
  }
  // Millimetres per bitmap pixel, such that the whole bitmap covers the control. W and H then
  // reduce this where the picture should fill only part of it.
  const Extended sx = (CW * MMPerPx) / Bmp.Width(), sy = (CH * MMPerPx) / Bmp.Height();
  const Extended XS = W / Bmp.Width() * sx, YS = H / Bmp.Height() * sy;
  const String Cmp = FCompressImages ? QStringLiteral("lzw") : QStringLiteral("None");
  String URL;
  bool ByRef = false;
  // The handler can supply an address and set ByRef; the item then names the image file and
  // carries no pixel data.
  if (OnImageURLNeeded) OnImageURLNeeded(this, GControl, URL, ByRef);
  const String Head = QStringLiteral("<Item Type=\"Image\" X=\"") + Num("%-4.2f", Left) + QStringLiteral("\" Y=\"") +
                      Num("%-4.2f", Top) + QStringLiteral("\" Width=\"") + IntToStr(Bmp.Width()) +
                      QStringLiteral("\" Height=\"") + IntToStr(Bmp.Height()) + QStringLiteral("\" LY=\"1\" XS=\"") +
                      Num("%6.3f", XS) + QStringLiteral("\" YS=\"") + Num("%6.3f", YS) + QStringLiteral("\" Cmp=\"") +
                      Cmp;
  if (ByRef) {
    WriteLine(Head + QStringLiteral("\" ImageFile=\"") + URL + QStringLiteral("\">"));
  } else {
    WriteLine(Head + QStringLiteral("\" CID=\"") + GControl->Name() + QStringLiteral("\" DBR=\"") +
              IntToStr(CurrentDetailNumber) + QStringLiteral("\">"));
    // With images switched off the item still records the position, size and scales, but has no
    // content.
    if (FDoImages) {
      TMemoryStream Plain;
      Bmp.SaveToStream(&Plain);
      TMemoryStream Coded;
      TStream* Data = &Plain;
      if (FCompressImages) {
        LZWEncode(&Plain, &Coded);
        Data = &Coded;
      }
      const QByteArray Bytes(static_cast<const char*>(static_cast<TCustomMemoryStream*>(Data)->Memory()),
                             qsizetype(Data->Size()));
      // Splits the data into lines of at most 4096 hex digits, two per byte: 5000 bytes give two
      // full lines and one of 1808 digits.
      for (qsizetype P = 0; P < Bytes.size(); P += 2048)
        WriteLine(QString::fromLatin1(Bytes.mid(P, 2048).toHex().toUpper()));
    }
  }
  WriteLine(QStringLiteral("</Item>"));
}

// Bands are written as the loader reads them: X and Y in millimetres, Y at the band's bottom edge, Width and
// Height in pixels.
void TQRXDocumentFilter::AcceptBand(TControl* aBand, Extended Xoff, Extended Yoff, Extended Expanded) {
  if (!aBand) return;
  const Extended MMPerPx = 25.4 / ScreenPPI();
  // Expanded is in tenths of a millimetre, 254 to the inch: at 96 pixels per inch an expansion of
  // 254 adds 96 pixels. Y needs this grown height: an offset of 100 and a height of 92 put the
  // bottom edge at 192 pixels, or 50.80 mm.
  const Integer H = aBand->Height() + Integer(Round(Expanded * ScreenPPI() / 254.0));
  WriteLine(QStringLiteral("<Item Type=\"Band\" X=\"") + Num("%-4.2f", Xoff * MMPerPx) + QStringLiteral("\" Y=\"") +
            Num("%-4.2f", (Yoff + H) * MMPerPx) + QStringLiteral("\" Width=\"") + IntToStr(aBand->Width()) +
            QStringLiteral("\" Height=\"") + IntToStr(H) + QStringLiteral("\" LY=\"1\" XS=\"") + Num("%6.3f", 1.0) +
            QStringLiteral("\" YS=\"") + Num("%6.3f", 1.0) + QStringLiteral("\" Cmp=\"none\" CID=\"") + aBand->Name() +
            QStringLiteral("\" DBR=\"") + IntToStr(CurrentDetailNumber) + QStringLiteral("\"></Item>\r\n"));
}

void TQRXDocumentFilter::AcceptVector(TStringList* comms) {
  if (!comms) return;
  // The leading blank keeps the line from being empty, so WriteLine adds it even for a list
  // without commands.
  String Line = QStringLiteral(" ");
  for (Integer I = 0; I < comms->Count(); ++I) Line += comms->Strings(I) + u'!';
  // Removes the separator after the last command: the entries a and b give a blank followed by
  // a!b.
  if (Line.endsWith(u'!')) Line.chop(1);
  WriteLine(QStringLiteral("<Item Type=\"Vector\">"));
  WriteLine(Line);
  WriteLine(QStringLiteral("</Item>"));
}
