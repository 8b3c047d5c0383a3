// Printing the page document and converting it to HTML (a page of positioned elements and JPEG pictures)
// and to PDF (its texts through the PDF filter).
#include "framework/graphics/Jpeg.h"
#include "framework/rtl/IOUtils.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/LZW.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/pagedoc/ZUZDocument.h"

namespace {
// An absent attribute comes back as an empty string, so the callers test for empty instead of
// asking whether the attribute exists.
String Attr(const QDomElement& E, const char* Name) { return E.attribute(QLatin1String(Name)); }

// Everything goes out as UTF-8 to match the charset SaveAsHTMLStream declares; the count is taken
// from the encoded bytes, as a non-ASCII character takes more than one.
void Write(TStream* Out, const String& S) {
  const QByteArray B = S.toUtf8();
  Out->WriteBuffer(B.constData(), B.size());
}

String HtmlEscape(const String& S) { return S.toHtmlEscaped(); }

// Turns a colour attribute into the form a style needs: "ff8000" and "#ff8000" both give
// "#FF8000". An empty value, a wrong length or a character that is not a hexadecimal digit gives
// black, so a bad colour does not cost the item its place.
String HexRGB(const String& Attr) {
  String T = Attr.trimmed();
  if (T.startsWith(u'#')) T = T.mid(1);
  bool Ok = false;
  T.toUInt(&Ok, 16);
  return (Ok && T.size() == 6) ? u'#' + T.toUpper() : QStringLiteral("#000000");
}
}  // namespace

// ---- printing -------------------------------------------------------------------------------------------------

void TQRXDocument::Print(TPrinter* aprinter) {
  if (!FDocumentLoaded || !aprinter) return;
  FPixelsPerX = aprinter->DeviceCaps(LOGPIXELSX);
  FPixelsPerY = aprinter->DeviceCaps(LOGPIXELSY);
  // The offset comes in device pixels and is kept in millimetres, the unit of the X that
  // ReadCommon adds it to: 150 pixels at 600 dots per inch give 6.35. The test keeps a printer
  // that reports no resolution from dividing by zero.
  FPrinterOffsetX = FPixelsPerX > 0 ? aprinter->DeviceCaps(PHYSICALOFFSETX) * 25.4 / FPixelsPerX : 0;
  FPrinterOffsetY = 0;
  // ReadCommon also serves the HTML and PDF conversions, which would come out shifted if the
  // offset outlived the print run; the guard clears it on the early returns and on an exception
  // too.
  auto ResetOffsets = ScopeGuard([this] { FPrinterOffsetX = FPrinterOffsetY = 0; });
  aprinter->SetOrientation(FOrientation == 1 ? poLandscape : poPortrait);
  // RenderPageOn saves this value, draws at PrintZoom and puts it back after each page.
  FZoomfactor = 100;
  // When a report is attached, its printer settings overwrite the range held in the document;
  // without one, the FirstPage and LastPage set by the caller count.
  if (FCurrentQR) {
    FirstPage = FCurrentQR->PrinterSettings()->FirstPage;
    LastPage = FCurrentQR->PrinterSettings()->LastPage;
  }
  const Integer Count = Pagecount();
  // A range of 0 means no bound: every page.
  const Integer From = FirstPage > 0 ? FirstPage : 1;
  // The upper end is cut to the pages there are, the lower end is not: 3 to 9 in a document of 5
  // pages prints 3 to 5, while a first page of 6 leaves From above To and returns before a job is
  // opened.
  const Integer To = LastPage > 0 ? std::min(LastPage, Count) : Count;
  if (From > To) return;
  if (!ReportTitle.isEmpty()) aprinter->SetTitle(ReportTitle);
  aprinter->BeginDoc();
  // BeginDoc may leave no job running; then there is no page to draw on and nothing to close.
  if (!aprinter->Printing()) return;
  // Closes the job also when drawing a page throws. It is declared after the offset guard and so
  // runs before it.
  auto End = ScopeGuard([aprinter] {
    if (aprinter->Printing()) aprinter->EndDoc();
  });
  // The range counts from 1, RenderPageOn from 0: pages 3 to 5 are drawn as 2, 3 and 4. A new
  // sheet is asked for between pages but not after the last, which would eject a blank one.
  for (Integer I = From - 1; I <= To - 1; ++I) {
    RenderPageOn(I, aprinter->Canvas(), true, 0, 0);
    if (I < To - 1) aprinter->NewPage();
  }
}

// ---- HTML -----------------------------------------------------------------------------------------------------

void TQRXDocument::ConvertHTMLPage(const TXMLDOMNode& Page, Integer p, TStream* Out) {
  // All pages go into one HTML page, stacked downwards, and po is the top of page p in pixels. At
  // 3.7795 pixels per millimetre and a height of 297, page 1 starts at 1123 and page 2 at 2245;
  // rounding the whole product keeps the error from adding up over many pages.
  const Integer po = Integer(Round(p * DevicePixelsPerMM * FPageheight));
  // Positioned elements written later lie over earlier ones, so the highest LY goes out first as
  // the background and 0 last. Each pass walks the items in document order, which settles the
  // stacking within a layer.
  for (Integer Layer = 3; Layer >= 0; --Layer) {
    for (QDomElement E = Page.Handle().firstChildElement(); !E.isNull(); E = E.nextSiblingElement()) {
      bool Ok = false;
      // A failed conversion yields 0, so without the check of Ok an item with a missing or
      // unreadable LY would land in layer 0.
      if (Attr(E, "LY").trimmed().toInt(&Ok) != Layer || !Ok) continue;
      const TXMLDOMNode Item(E);
      TItemAttrs A;
      if (!ReadCommon(Item, A)) continue;
      const String Type = Attr(E, "Type").toLower();
      try {
        if (Type == QStringLiteral("text")) {
          const String Dec = Attr(E, "Dec").toLower();
          // The placeholders stop before the unit, which stays in the text: "!toppx" becomes
          // "57px" once "!top" is replaced by 57.
          String Div = QStringLiteral(
              "<div style=\"position:absolute;top:!toppx;left:!leftpx;font-family:!fontname;font-size:!fontsizept;"
              "color:!color;text-decoration:!deco;text-align:left;background-color:!bgcolor;font-style:!style;"
              "font-weight :!weight;\">");
          Div.replace(QStringLiteral("!top"), IntToStr(po + Integer(Round(DevicePixelsPerMM * A.Y))));
          Div.replace(QStringLiteral("!left"), IntToStr(Integer(Round(DevicePixelsPerMM * A.X))));
          // The font name lands inside a quoted attribute, so a quote or angle bracket in it has
          // to be escaped.
          Div.replace(QStringLiteral("!fontname"), HtmlEscape(Attr(E, "Font").trimmed()));
          // For a text item Height is the font size in points, already zoomed by ReadCommon.
          // QString::number writes a decimal point whatever the locale, as the style syntax
          // requires.
          Div.replace(QStringLiteral("!fontsize"), QString::number(double(A.Height), 'f', 1));
          Div.replace(QStringLiteral("!color"), HexRGB(Attr(E, "Color")));
          Div.replace(QStringLiteral("!style"),
                      Dec.contains(QStringLiteral("italic")) ? QStringLiteral("italic") : QStringLiteral("none"));
          Div.replace(QStringLiteral("!weight"), Attr(E, "FW").toLower() == QStringLiteral("bold")
                                                     ? QStringLiteral("bold")
                                                     : QStringLiteral("normal"));
          Div.replace(QStringLiteral("!deco"), QStringLiteral("none"));
          // The text is appended after the replacements, so words in it that look like a
          // placeholder are left as they are.
          Write(Out, Div + QStringLiteral("\r\n") + HtmlEscape(Item.text()) + QStringLiteral("\r\n</DIV>\r\n"));
        } else if (Type == QStringLiteral("graphic")) {
          const Integer L = Integer(Round(DevicePixelsPerMM * A.X));
          // T lies 10 pixels above the item's top because browsers put a margin above a horizontal
          // rule; the vertical edges below add the 10 back.
          const Integer T = po + Integer(Round(DevicePixelsPerMM * A.Y)) - 10;
          const Integer W = Integer(Round(A.Width * DevicePixelsPerMM)), H = Integer(Round(A.Height * DevicePixelsPerMM));
          Extended LW = 0;
          ZUZReadNumber(Attr(E, "LW"), LW);
          // The factor comes to about 8.035 pixels per unit of LW: 0.5 gives 4, while 0.1 gives
          // 0.8 and is raised to 1 so that a thin line does not vanish.
          const Integer t = std::max<Integer>(1, Trunc(LW * 2.8346456692913385 * 2.8346456692913385));
          const String lc = HexRGB(Attr(E, "Color")), fc = HexRGB(Attr(E, "BC"));
          // A coloured block without content, used for fills and for vertical lines, where the
          // width is the line's thickness.
          auto Box = [Out](Integer l, Integer y, Integer w, Integer h, const String& k) {
            Write(Out, QStringLiteral("<DIV style=\"position:absolute;left:%1px;top:%2px;width:%3px;height:%4px;"
                                      "background-color:%5;\"></DIV>\r\n")
                           .arg(l)
                           .arg(y)
                           .arg(w)
                           .arg(h)
                           .arg(k));
          };
          // A horizontal line of the item's full width W and thickness t.
          auto Rule = [Out, t, W, lc](Integer l, Integer y) {
            Write(Out, QStringLiteral("<DIV style=\"position:absolute;left:%1px;top:%2px;height:%3px;\"><hr width=\"%4\" "
                                      "size=\"%5\" color=\"%6\"></div>\r\n")
                           .arg(l)
                           .arg(y)
                           .arg(t)
                           .arg(W)
                           .arg(t)
                           .arg(lc));
          };
          // A missing or unreadable SP reads as 0, the rectangle. Values other than 0, 2 and 3
          // write nothing.
          const Integer SP = Attr(E, "SP").trimmed().toInt();
          if (SP == 0 && Attr(E, "FT").toLower() == QStringLiteral("fill")) {
            Box(L, T, W, H, fc);
          } else if (SP == 0) {
            // An outline is built from four pieces. The right edge is moved in by its own
            // thickness so that it ends at L + W: with L 20, W 100 and t 4 it covers 116 to 120.
            Box(L, T + 10, t, H, lc);
            Box(L + W - t, T + 10, t, H, lc);
            Rule(L, T);
            Rule(L, T + H);
          } else if (SP == 2) {
            Rule(L, T);
          } else if (SP == 3) {
            Box(L, T + 10, t, H, lc);
          }
        } else if (Type == QStringLiteral("image")) {
          const String Cmp = Attr(E, "Cmp").toLower();
          QByteArray Data = ZUZHexDecode(Item.text());
          // The hexadecimal text gives the stored bytes, which may still be compressed; a Cmp that
          // is none of the three known values, or is absent, skips the item.
          if (Cmp == QStringLiteral("rle")) {
            Data = ZUZRunLengthDecode(Data);
          } else if (Cmp == QStringLiteral("lzw")) {
            TMemoryStream Coded, Plain;
            Coded.WriteBuffer(Data.constData(), Data.size());
            LZWDecode(&Coded, &Plain);
            Data = QByteArray(static_cast<const char*>(Plain.Memory()), qsizetype(Plain.Size()));
          } else if (Cmp != QStringLiteral("none")) {
            continue;
          }
          TMemoryStream Pic;
          Pic.WriteBuffer(Data.constData(), Data.size());
          // Writing left the position at the end, and the bitmap is read from the current
          // position.
          Pic.SetPosition(0);
          TBitmap Src;
          Src.LoadFromStream(&Pic);
          if (Src.Width() <= 0 || Src.Height() <= 0) continue;
          // The picture at the size the page gives it (pixels of the stored bitmap at this zoom); the writer's
          // scale factors are millimetres per pixel, not a size.
          TBitmap Dst;
          Dst.SetPixelFormat(pf24bit);
          Dst.SetSize(std::max<Integer>(1, Integer(Round(A.Width))), std::max<Integer>(1, Integer(Round(A.Height))));
          Dst.Canvas()->StretchDraw(TRect(0, 0, Dst.Width(), Dst.Height()), &Src);
          const String Name = QStringLiteral("Image") + IntToStr(FNextImage) + QStringLiteral(".jpg");
          TJPEGImage J;
          J.Assign(&Dst);
          // The file is saved before its element is written and before the number moves on. If
          // saving throws, the page gets no link to a missing picture and the next picture reuses
          // the name.
          J.SaveToFile(IncludeTrailingPathDelimiter(FImagepath) + Name);
          ++FNextImage;
          const String Src2 = FHTMLImagePrefix + Name;
          Write(Out, QStringLiteral("<DIV style=\"position:absolute;left:%1px;top:%2px;\"><img src=\"%3\"></DIV>\r\n")
                         .arg(Integer(Round(A.X * DevicePixelsPerMM)))
                         .arg(Integer(Round(A.Y * DevicePixelsPerMM - 5 + po)))
                         .arg(HtmlEscape(Src2)));
        }
      } catch (const Exception&) {
        // A damaged item is left out of the page.
      }
    }
  }
}

void TQRXDocument::SaveAsHTMLStream(TStream* htmstream, const String& ImageFolder) {
  if (!htmstream) return;
  // Numbering starts at Image0.jpg for each export and runs on across its pages, so a second
  // export into the same folder replaces pictures of the first.
  FNextImage = 0;
  FImagepath = ImageFolder.isEmpty() ? TPath::GetTempPath() : ImageFolder;
  // Pictures next to the page are referred to by name; elsewhere by their full path.
  FHTMLImagePrefix = ImageFolder.isEmpty() ? IncludeTrailingPathDelimiter(FImagepath) : QStringLiteral("./");
  Write(htmstream, QStringLiteral("<html>\r\n<head>\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
                                  "charset=utf-8\">\r\n <title>") +
                       HtmlEscape(ReportTitle) + QStringLiteral("</title>\r\n</head>\r\n<body >\r\n"));
  // Without a loaded document the result is still a complete HTML page with an empty body.
  if (FDocumentLoaded) {
    const Integer N = Pagecount();
    for (Integer P = 0; P < N; ++P) ConvertHTMLPage(PageElement(P), P, htmstream);
  }
  Write(htmstream, QStringLiteral("</body >\r\n</html>\r\n"));
}

void TQRXDocument::SaveAsHTMLFile(const String& htmfile) {
  TFileStream F(htmfile, fmCreate);
  // Expanding the name first gives a folder even for a bare file name. The folder passed on must
  // not be empty, because SaveAsHTMLStream would then put the pictures into the temporary folder.
  String Folder = ExtractFilePath(ExpandFileName(htmfile));
  SaveAsHTMLStream(&F, Folder.isEmpty() ? QStringLiteral("./") : Folder);
}

// ---- PDF ------------------------------------------------------------------------------------------------------

void TQRXDocument::SaveAsPDFStream(TStream* pdfstream) {
  if (!pdfstream) return;
  const Extended Saved = FZoomfactor;
  // ReadCommon multiplies positions and font sizes by the zoom, so the viewer's zoom would
  // otherwise change the PDF. The guard sets the viewer's value again on return or exception.
  SetZoomFactor(100);
  auto Restore = ScopeGuard([this, Saved] { SetZoomFactor(Saved); });
  std::unique_ptr<TQRPDFDocumentFilter> F(new TQRPDFDocumentFilter(String()));
  F->SetOwner(this);
  // The filter works in tenths of a millimetre: every document page becomes one PDF page of the header's size.
  F->Start(Integer(Round(FPagewidth * 10)), Integer(Round(FPageheight * 10)), nullptr);
  if (FDocumentLoaded) {
    const Integer N = Pagecount();
    for (Integer P = 0; P < N; ++P) {
      F->NewPage();
      const TXMLDOMNode Page = PageElement(P);
      for (Integer Layer = 3; Layer >= 0; --Layer) {
        for (QDomElement E = Page.Handle().firstChildElement(); !E.isNull(); E = E.nextSiblingElement()) {
          bool Ok = false;
          if (Attr(E, "LY").trimmed().toInt(&Ok) != Layer || !Ok) continue;
          // Graphics, images, bands and vectors are passed over; the PDF gets the texts alone, in
          // the same layer order as the HTML.
          if (Attr(E, "Type").toLower() != QStringLiteral("text")) continue;
          const TXMLDOMNode Item(E);
          TItemAttrs A;
          if (!ReadCommon(Item, A)) continue;
          TFont Font;
          Font.SetName(Attr(E, "Font"));
          Font.SetSize(std::max<Integer>(1, Integer(Round(A.Height))));
          Font.SetColor(A.Color);
          TFontStyles St;
          if (Attr(E, "FW").toLower() == QStringLiteral("bold")) St.Include(fsBold);
          if (Attr(E, "Dec").toLower().contains(QStringLiteral("italic"))) St.Include(fsItalic);
          Font.SetStyle(St);
          // Millimetres become tenths here, to agree with the page size given to Start: an item at
          // X 12.5 goes to 125 on a page 2100 wide for a 210 mm sheet.
          F->TextOut(A.X * 10, A.Y * 10, &Font, TColor(0), taLeftJustify, Item.text());
        }
      }
    }
  }
  F->Finish();
  // The filter leaves its memory stream to its caller.
  std::unique_ptr<TStream> S(F->Stream());
  if (S) {
    // The filter's stream is rewound so that the copy begins at its first byte; the result is
    // added at pdfstream's current position.
    S->SetPosition(0);
    pdfstream->CopyFrom(S.get(), S->Size());
  }
}

void TQRXDocument::SaveAsPDFFile(const String& pdffile) {
  TFileStream F(pdffile, fmCreate);
  SaveAsPDFStream(&F);
}
