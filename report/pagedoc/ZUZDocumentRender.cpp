// The page document's renderers: one per item type, called layer by layer (2, 1, 0) in document order, onto
// the screen's page image, the printer, thumbnails, metafiles and bitmaps.
#include <algorithm>
#include <cmath>

#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/LZW.h"
#include "report/pagedoc/ZUZDocument.h"


namespace {
// Reads RRGGBB, with or without "#", into a TColor, which keeps red in the lowest byte: "FF8000"
// becomes 0x0080FF. On failure C is left untouched, so a default the caller put there survives.
bool ReadColor(const String& S, TColor& C) {
  String T = S.trimmed();
  if (T.startsWith(u'#')) T = T.mid(1);
  if (T.size() != 6) return false;
  bool Ok = false;
  const uint32_t V = T.toUInt(&Ok, 16);
  if (!Ok) return false;
  C = TColor(((V >> 16) & 0xFF) | (V & 0xFF00) | ((V & 0xFF) << 16));
  return true;
}

// Converts millimetres to pixels of the canvas in use. DevicePixelsPerMM is a global, so each
// entry point has to set it for its own canvas before anything is measured: 10 mm gives 38 pixels
// at 3.7795.
Integer Px(Extended V) { return Integer(Round(V * DevicePixelsPerMM)); }

// A hit rectangle of the page drawn on screen, under the item's control name.
void AddHit(TStringList* List, const String& CID, Integer X, Integer Y, Integer W, Integer H, const String& Text,
            const QDomElement& E) {
  auto* P = new TPageItem();
  P->controlID = CID;
  P->xpos = X;
  P->ypos = Y;
  P->width = W;
  P->height = H;
  P->cText = Text;
  // A missing or unreadable DBR is recorded as 0.
  P->DBRecord = E.attribute(QStringLiteral("DBR")).trimmed().toInt();
  List->AddObject(CID, P);
}

String Attr(const QDomElement& E, const char* Name) { return E.attribute(QLatin1String(Name)); }
}  // namespace

QByteArray ZUZHexDecode(const String& Text) {
  QByteArray Out;
  Out.reserve(Text.size() / 2 + 1);
  // High holds the first digit of a pair, and -1 means none is waiting. Skipped characters do not
  // disturb a pair, so line breaks may fall between its two digits; "4D5" gives the bytes 4D and
  // 50.
  int High = -1;
  for (QChar Ch : Text) {
    const ushort c = Ch.unicode() & 0xFF;
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'A' && c <= 'F')
      v = c - 'A' + 10;
    else
      continue;
    if (High < 0) {
      High = v;
    } else {
      Out.append(char((High << 4) | v));
      High = -1;
    }
  }
  // A digit left over pairs with the terminating zero.
  if (High >= 0) Out.append(char(High << 4));
  return Out;
}

QByteArray ZUZRunLengthDecode(const QByteArray& Data) {
  QByteArray Out;
  qsizetype P = 0;
  while (P < Data.size()) {
    const int n = uchar(Data[P++]);
    // A count below 128 announces n + 1 literal bytes; from 128 up the next byte is repeated 257 -
    // n times, so 255 means 2 copies and 128 means 129. The bytes 02 41 42 43 FE 20 decode to
    // "ABC" and three spaces.
    if (n < 128) {
      // Data cut off inside a literal run gives the bytes that are left; a repeat count without
      // its byte ends the decoding.
      const qsizetype Take = std::min<qsizetype>(n + 1, Data.size() - P);
      Out.append(Data.mid(P, Take));
      P += Take;
    } else {
      if (P >= Data.size()) break;
      const char b = Data[P++];
      Out.append(QByteArray((1 - n) & 0xFF ? ((1 - n) & 0xFF) : 256, b));
    }
  }
  return Out;
}

bool TQRXDocument::ReadCommon(const TXMLDOMNode& Item, TItemAttrs& A) const {
  const QDomElement E = Item.Handle().toElement();
  const Extended Z = FZoomfactor / 100;
  // An absent attribute keeps the default of TItemAttrs and counts as read; one that is present
  // but unreadable makes the whole item fail.
  auto Num = [&](const char* Name, Extended& V) {
    const String S = Attr(E, Name);
    if (S.isEmpty()) return true;
    return ZUZReadNumber(S, V);
  };
  if (!Num("X", A.X) || !Num("Y", A.Y) || !Num("Width", A.Width) || !Num("Height", A.Height)) return false;
  const String LY = Attr(E, "LY");
  if (!LY.isEmpty()) {
    bool Ok = false;
    A.LY = LY.trimmed().toInt(&Ok);
    if (!Ok) return false;
  }
  const String C = Attr(E, "Color");
  if (!C.isEmpty() && !ReadColor(C, A.Color)) return false;
  // The printer offset is in millimetres like X and Y, so it is added before the zoom is applied.
  // With no offset, an X of 20 at 50 percent becomes 10.
  A.X = (A.X + FPrinterOffsetX) * Z;
  A.Y = (A.Y + FPrinterOffsetY) * Z;
  // Width and Height are only zoomed here, because their unit depends on the type: millimetres for
  // a graphic, pixels of the stored bitmap for an image, and for a text Height is the font size in
  // points.
  A.Width *= Z;
  A.Height *= Z;
  // An item placed or sized beyond a kilometre (or not a number at all) is unreadable like a damaged attribute:
  // no page holds it, and its pixels would not fit an integer.
  constexpr Extended Reach = 1e6;
  // The comparison is negated on purpose: any comparison with a value that is not a number is
  // false, so this form rejects it, while testing for greater than Reach would let it through.
  for (const Extended V : {A.X, A.Y, A.Width, A.Height})
    if (!(std::abs(V) <= Reach)) return false;
  return true;
}

void TQRXDocument::RenderLayers(TCanvas* Canvas, const TXMLDOMNode& Page, TRenderMode Mode) {
  // Layer 2 is painted first and 0 last, so items of layer 0 lie on top. The page's elements are
  // walked once per layer, and items within a layer keep their document order.
  for (Integer Layer = 2; Layer >= 0; --Layer) {
    for (QDomElement E = Page.Handle().firstChildElement(); !E.isNull(); E = E.nextSiblingElement()) {
      bool Ok = false;
      const Integer LY = Attr(E, "LY").trimmed().toInt(&Ok);
      // An item needs a readable LY to be drawn, although ReadCommon accepts one without it.
      if (!Ok || LY != Layer) continue;
      const TXMLDOMNode Item(E);
      const String Type = Attr(E, "Type").toLower();
      // Hit rectangles belong to the page on the screen; recording them for a print or a thumbnail
      // would mix other scales into the lists the mouse is tested against.
      const bool Record = Mode == rmScreen;
      if (Type == QStringLiteral("text"))
        RenderText(Canvas, Item, Record);
      else if (Type == QStringLiteral("graphic"))
        RenderGraphic(Canvas, Item, Record);
      else if (Type == QStringLiteral("image"))
        RenderImage(Canvas, Item, Record, Mode == rmThumb && !ShowImagesInThumbs);
      else if (Type == QStringLiteral("band")) {
        // A band has nothing to draw; it just leaves a hit rectangle.
        if (Record) RenderBand(Item);
      } else if (Type == QStringLiteral("vector") && Mode != rmPlain)
        RenderVector(Canvas, Item);
    }
  }
}

void TQRXDocument::RenderText(TCanvas* C, const TXMLDOMNode& Item, bool Record) {
  // An exception ends this item alone, and the rest of the page is still drawn.
  try {
    TItemAttrs A;
    if (!ReadCommon(Item, A)) return;
    const QDomElement E = Item.Handle().toElement();
    bool Ok = false;
    const Integer FR = Attr(E, "FR").trimmed().toInt(&Ok);
    const String Dec = Attr(E, "Dec").toLower();
    const String Text = Item.text();
    TFont* F = C->Font();
    F->SetName(Attr(E, "Font"));
    // The clamp matters at small zooms: a 10 point text in a thumbnail at 3 percent would round to
    // size 0 and is drawn at 1 instead.
    F->SetSize(Integer(std::clamp<Extended>(Round(A.Height), 1, 2000)));
    F->SetColor(A.Color);
    TFontStyles St;
    if (Attr(E, "FW").toLower() == QStringLiteral("bold")) St.Include(fsBold);
    if (Dec.contains(QStringLiteral("italic"))) St.Include(fsItalic);
    if (Dec.contains(QStringLiteral("underline"))) St.Include(fsUnderline);
    if (Dec.contains(QStringLiteral("strike"))) St.Include(fsStrikeOut);
    F->SetStyle(St);
    F->SetOrientation(Ok ? FR : 0);
    const Integer X = Px(A.X), Y = Px(A.Y);
    // A search hit gets a red frame around the whole text item, not just the matching words. The
    // mode is not asked, so a search text still set also shows on prints and thumbnails.
    if (!FSearchText.isEmpty() && Text.contains(FSearchText, Qt::CaseInsensitive)) {
      C->Pen()->SetColor(clRed);
      C->Pen()->SetStyle(psSolid);
      C->Brush()->SetStyle(bsClear);
      C->Rectangle(X, Y, X + C->TextWidth(Text), Y + C->TextHeight(QStringLiteral("M")));
    }
    // An earlier item may have left a solid brush, which would paint a box behind the letters.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(X, Y, Text);
    const String CID = Attr(E, "CID");
    // The text is measured while its font is still selected, and DBR is taken from the element
    // itself.
    if (Record && !CID.isEmpty())
      AddHit(FPageItems.get(), CID, X, Y, C->TextWidth(Text), C->TextHeight(QStringLiteral("M")), Text, E);
    // The canvas font is shared with the items that follow, and the text command in RenderVector
    // does not set an orientation of its own.
    F->SetOrientation(0);
  } catch (const Exception&) {
  }
}

void TQRXDocument::RenderGraphic(TCanvas* C, const TXMLDOMNode& Item, bool Record) {
  try {
    TItemAttrs A;
    if (!ReadCommon(Item, A)) return;
    const QDomElement E = Item.Handle().toElement();
    // White stays in force when BC is missing or unreadable, since ReadColor then leaves it alone.
    TColor BC = clWhite;
    ReadColor(Attr(E, "BC"), BC);
    const String FT = Attr(E, "FT").toLower();
    Extended LW = 0;
    ZUZReadNumber(Attr(E, "LW"), LW);
    const Integer SP = Attr(E, "SP").trimmed().toInt();
    C->Pen()->SetColor(A.Color);
    C->Brush()->SetColor(BC);
    C->Pen()->SetStyle(psSolid);
    // LW is not among the values ReadCommon zooms, so the zoom is applied here: 0.5 mm at 3.7795
    // pixels per millimetre and 200 percent gives 4 pixels. A line is at least 1 pixel wide.
    C->Pen()->SetWidth(Integer(Round(std::clamp<Extended>(LW * DevicePixelsPerMM * FZoomfactor / 100, 1, 1000))));
    C->Brush()->SetStyle(bsSolid);
    // The right and bottom edges are rounded from the sum, not from two rounded parts, so that
    // shapes sharing an edge meet. X 0.6 and Width 0.6 at 3.7795 end at 5, where a neighbour
    // starting at 1.2 also begins; adding rounded parts would give 4.
    const Integer l = Px(A.X), t = Px(A.Y), r = Integer(Round((A.X + A.Width) * DevicePixelsPerMM)),
                  b = Integer(Round((A.Y + A.Height) * DevicePixelsPerMM));
    auto Line = [C](Integer x1, Integer y1, Integer x2, Integer y2) {
      C->MoveTo(x1, y1);
      C->LineTo(x2, y2);
    };
    switch (SP) {
      case 0:
      case 1:
      case 6:
        // For the closed shapes "fill" drops the outline and "out" drops the interior; any other
        // value draws both.
        if (FT == QStringLiteral("fill"))
          C->Pen()->SetStyle(psClear);
        else if (FT == QStringLiteral("out"))
          C->Brush()->SetStyle(bsClear);
        if (SP == 0)
          C->Rectangle(l, t, r, b);
        else if (SP == 1)
          C->Ellipse(l, t, r, b);
        else {
          // Corners a quarter of the shorter side, as the shape printable rounds them.
          const Integer Rd = std::max<Integer>(1, std::min(r - l, b - t) / 4);
          C->RoundRect(l, t, r, b, Rd, Rd);
        }
        break;
      case 2:
        Line(l, t, r, t);
        break;
      case 3:
        Line(l, t, l, b);
        break;
      case 4:  // top and bottom
        Line(l, t, r, t);
        Line(l, b, r, b);
        break;
      case 5:  // right and left
        Line(l, t, l, b);
        Line(r, t, r, b);
        break;
      case 7:
        Line(r, t, l, b);
        break;
      case 8:
        Line(l, t, r, b);
        break;
      // An unknown SP draws nothing, yet the item still gets its hit rectangle below.
      default:
        break;
    }
    const String CID = Attr(E, "CID");
    if (Record && !CID.isEmpty()) AddHit(FPageItems.get(), CID, l, t, Px(A.Width), Px(A.Height), String(), E);
  } catch (const Exception&) {
  }
}

void TQRXDocument::RenderImage(TCanvas* C, const TXMLDOMNode& Item, bool Record, bool Placeholder) {
  TItemAttrs A;
  if (!ReadCommon(Item, A)) return;
  const QDomElement E = Item.Handle().toElement();
  const Extended X = A.X * DevicePixelsPerMM, Y = A.Y * DevicePixelsPerMM;
  // Stands in for the picture in thumbnails when ShowImagesInThumbs is off, and returns before the
  // costly decoding. Width and Height are added as pixels, without the millimetre factor used for
  // the position.
  if (Placeholder) {
    C->Brush()->SetColor(TColor(0xC0C0C0));
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Rectangle(Integer(Round(X)), Integer(Round(Y)), Integer(Round(X + A.Width)), Integer(Round(Y + A.Height)));
    return;
  }
  const String Cmp = Attr(E, "Cmp").toLower();
  TMemoryStream Pic;
  if (Cmp == QStringLiteral("none")) {
    const QByteArray B = ZUZHexDecode(Item.text());
    Pic.WriteBuffer(B.constData(), B.size());
  } else if (Cmp == QStringLiteral("lzw")) {
    const QByteArray B = ZUZHexDecode(Item.text());
    TMemoryStream Coded;
    Coded.WriteBuffer(B.constData(), B.size());
    // A decoding error is not final: whatever reached Pic is still offered to the bitmap loader,
    // which decides whether there is a picture.
    try {
      LZWDecode(&Coded, &Pic);
    } catch (const Exception&) {
    }
  }
  TBitmap Bmp;
  try {
    Pic.SetPosition(0);
    Bmp.LoadFromStream(&Pic);
  } catch (const Exception&) {
    return;
  }
  if (Bmp.Width() <= 0 || Bmp.Height() <= 0) return;
  try {
    const Integer b = Bmp.Canvas()->GetDeviceCaps(LOGPIXELSX), c = C->GetDeviceCaps(LOGPIXELSX);
    // The size is converted from the bitmap's resolution to the canvas's: 100 pixels at 96 dots
    // per inch become 625 on a printer with 600. When the resolutions agree and the zoom is 100,
    // the bitmap is drawn pixel for pixel and the item's Width and Height are not used.
    if (b == c && FZoomfactor == 100)
      C->Draw(Trunc(X), Trunc(Y), &Bmp);
    else
      C->StretchDraw(TRect(Trunc(X), Trunc(Y), Trunc(X) + Trunc(Extended(c) * A.Width / b),
                           Trunc(Y) + Trunc(Extended(c) * A.Height / b)),
                     &Bmp);
    const String CID = Attr(E, "CID");
    if (Record && !CID.isEmpty())
      AddHit(FPageItems.get(), CID, Integer(Round(X)), Integer(Round(Y)), Integer(Round(A.Width)),
             Integer(Round(A.Height)), String(), E);
  } catch (const Exception&) {
    // When the drawing itself fails, the page shows this note at the picture's place; data that
    // could not be loaded has already returned without one.
    C->Brush()->SetStyle(bsClear);
    C->TextOut(Trunc(X), Trunc(Y), QStringLiteral("Image not available"));
  }
}

void TQRXDocument::RenderBand(const TXMLDOMNode& Item) {
  TItemAttrs A;
  if (!ReadCommon(Item, A)) return;
  const QDomElement E = Item.Handle().toElement();
  const String CID = Attr(E, "CID");
  // The position is in millimetres and goes through Px, while Width and Height are taken as
  // pixels. Without a control name there is nothing to report to the viewer, so no rectangle is
  // stored.
  if (!CID.isEmpty())
    AddHit(FPageBands.get(), CID, Px(A.X), Px(A.Y), Integer(Round(A.Width)), Integer(Round(A.Height)),
           QStringLiteral("band"), E);
}

// The item's text is a small drawing program: "!" separates commands, "?" separates fields, and
// the first field is the command number. At 50 percent "1?10?20!2?110?20" moves to 5,10 and draws
// a line to 55,10. Coordinates are whole pixels scaled by the zoom alone; neither the item's X and
// Y nor the printer offset is added. Pen, brush and font settings stay on the canvas for later
// commands and items.
void TQRXDocument::RenderVector(TCanvas* C, const TXMLDOMNode& Item) {
  const Extended Z = FZoomfactor / 100;
  auto z = [Z](const String& F) { return Integer(Round(F.toInt() * Z)); };
  const QStringList Commands = Item.text().split(u'!', Qt::SkipEmptyParts);
  for (const String& Command : Commands) {
    QStringList Fields;
    for (const String& F : Command.split(u'?')) {
      const String T = F.trimmed();
      if (!T.isEmpty()) Fields << T;
    }
    if (Fields.isEmpty()) continue;
    // A field beyond the end is an empty string, which reads as 0 in a number.
    auto Field = [&Fields](int I) { return I < Fields.size() ? Fields[I] : String(); };
    // Numbers are taken modulo 128, so 130 is the same command as 2.
    switch (Fields[0].toInt() % 128) {
      case 1:
        C->MoveTo(z(Field(1)), z(Field(2)));
        break;
      case 2:
        C->LineTo(z(Field(1)), z(Field(2)));
        break;
      case 3:
        C->Ellipse(z(Field(1)), z(Field(2)), z(Field(3)), z(Field(4)));
        break;
      case 4:
        C->Rectangle(z(Field(1)), z(Field(2)), z(Field(3)), z(Field(4)));
        break;
      case 5:
        // Colours here are plain decimal TColor values, not the RRGGBB text of the attributes.
        C->Pen()->SetColor(TColor(Field(1).toInt()));
        break;
      case 6:
        C->Brush()->SetColor(TColor(Field(1).toInt()));
        break;
      case 7: {
        const Integer S = Field(1).toInt();
        // The range is tested before the cast, so an unknown style leaves the current one in
        // place.
        if (S >= psSolid && S <= psAlternate) C->Pen()->SetStyle(TPenStyle(S));
        break;
      }
      case 8: {
        const Integer S = Field(1).toInt();
        if (S >= bsSolid && S <= bsDiagCross) C->Brush()->SetStyle(TBrushStyle(S));
        break;
      }
      case 9:
        C->Pen()->SetWidth(std::clamp<Integer>(z(Field(1)), 0, 1000));
        break;
      case 10:
        // The text has been split and trimmed like any field, so it cannot contain "!" or "?" and
        // loses spaces at its ends.
        C->TextOut(z(Field(1)), z(Field(2)), Field(3));
        break;
      case 11:
        C->Font()->SetName(Field(1));
        break;
      case 12:
        C->Font()->SetSize(std::clamp<Integer>(z(Field(1)), 1, 2000));
        break;
      default:
        break;
    }
  }
}

void TQRXDocument::RenderPageOn(Integer pagenum, TCanvas* Canvas, bool Printer, Extended pagePxHeight,
                                Extended pagePxWidth) {
  const Extended Saved = FZoomfactor;
  // Printing replaces the zoom with PrintZoom further down; the guard gives the viewer its own
  // zoom back, also after an exception.
  auto Restore = ScopeGuard([this, Saved] { FZoomfactor = Saved; });
  // A PrintZoom of 0 or less means not set, and the 100 is stored in the document from then on.
  if (PrintZoom <= 0) PrintZoom = 100;
  std::unique_ptr<TBitmap> Bmp;
  TCanvas* C = Canvas;
  // For the screen the page is built in a bitmap of its own and the Canvas argument is not used,
  // which is why RenderPage can pass a null pointer.
  if (!Printer) {
    Bmp.reset(new TBitmap());
    C = Bmp->Canvas();
  }
  DevicePixelsPerMM = C->GetDeviceCaps(LOGPIXELSX) / 25.4;
  if (!FDocumentLoaded) return;
  if (!Printer) {
    // The lists describe the page shown, so the rectangles of the previous page must go before the
    // items add new ones.
    ClearHitLists();
    FPrinterOffsetX = FPrinterOffsetY = 0;
    // The bitmap grows with the zoom: a page of 794 by 1123 pixels at 200 percent needs 1588 by
    // 2246. A size of at least 1 keeps the bitmap valid at tiny zooms.
    const Integer W = std::max<Integer>(1, Integer(Round(FZoomfactor / 100 * pagePxWidth)));
    const Integer H = std::max<Integer>(1, Integer(Round(FZoomfactor / 100 * pagePxHeight)));
    Bmp->SetSize(W, H);
    C->Brush()->SetColor(clWhite);
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetWidth(1);
    C->Rectangle(0, 0, W, H);
  } else {
    FZoomfactor = PrintZoom;
  }
  const TXMLDOMNode Page = PageElement(pagenum);
  // A page that cannot be found leaves the white sheet, which is still handed to the image
  // control.
  if (Page.Assigned()) RenderLayers(C, Page, Printer ? rmPrinter : rmScreen);
  if (!Printer && FImageControl) {
    FImageControl->SetWidth(Bmp->Width());
    FImageControl->SetHeight(Bmp->Height());
    FImageControl->Picture()->Assign(Bmp.get());
  }
}

void TQRXDocument::RenderPage(Integer pagenum) {
  // Page numbers count from 0 here, so the last valid one is Pagecount() - 1.
  if (!FDocumentLoaded || pagenum < 0 || pagenum >= Pagecount()) return;
  DevicePixelsPerMM = ScreenPixelsPerMM;
  // The size is the unzoomed page at screen resolution, 794 by 1123 for 210 by 297 mm;
  // RenderPageOn applies the zoom.
  RenderPageOn(pagenum, nullptr, false, Round(FPageheight * ScreenPixelsPerMM), Round(FPagewidth * ScreenPixelsPerMM));
}

TBitmap* TQRXDocument::RenderThumbnail(Integer pagenum, const TRect& thumbRect) {
  if (!FDocumentLoaded || pagenum < 0 || pagenum >= Pagecount()) return nullptr;
  // Until the display is finished, thumbnails are made for the first six pages (0 to 5) and later
  // ones get a null result.
  if (pagenum > 5 && !FDisplayFinished) return nullptr;
  std::unique_ptr<TBitmap> Bmp(new TBitmap());
  TCanvas* C = Bmp->Canvas();
  DevicePixelsPerMM = C->GetDeviceCaps(LOGPIXELSX) / 25.4;
  const Extended Saved = FZoomfactor;
  auto Restore = ScopeGuard([this, Saved] { FZoomfactor = Saved; });
  const Extended PW = Round(FPagewidth * ScreenPixelsPerMM), PH = Round(FPageheight * ScreenPixelsPerMM);
  // PW is the divisor of the zoom below, so a document without a page size has to leave here.
  if (PW <= 0 || PH <= 0) return nullptr;
  // Picks the zoom percentage that makes the page fill 80 percent of the rectangle's width: a
  // width of 100 and a page of 794 pixels give about 10.08, hence a thumbnail of 80 by 113.
  FZoomfactor = (thumbRect.Right - thumbRect.Left) * 80.0 / PW;
  const Integer W = std::max<Integer>(1, Integer(Round(FZoomfactor / 100 * PW)));
  const Integer H = std::max<Integer>(1, Integer(Round(FZoomfactor / 100 * PH)));
  Bmp->SetSize(W, H);
  C->Brush()->SetColor(clWhite);
  C->Brush()->SetStyle(bsSolid);
  C->Pen()->SetColor(clBlack);
  C->Rectangle(0, 0, W - 1, H - 1);
  // The offsets are set aside so that a thumbnail is not shifted by the printer's margin, then put
  // back as they were.
  const Extended OX = FPrinterOffsetX, OY = FPrinterOffsetY;
  FPrinterOffsetX = FPrinterOffsetY = 0;
  RenderLayers(C, PageElement(pagenum), rmThumb);
  FPrinterOffsetX = OX;
  FPrinterOffsetY = OY;
  return Bmp.release();
}

void TQRXDocument::RenderPageToMetafile(TCanvas* metacanvas, Integer pagenum) {
  if (!metacanvas || !FDocumentLoaded) return;
  DevicePixelsPerMM = metacanvas->GetDeviceCaps(LOGPIXELSX) / 25.4;
  const Extended Saved = FZoomfactor;
  auto Restore = ScopeGuard([this, Saved] { FZoomfactor = Saved; });
  // A metafile or bitmap is made at full size whatever zoom the viewer has, and the guard restores
  // the viewer's value.
  FZoomfactor = 100;
  metacanvas->Rectangle(0, 0, Px(FPagewidth), Px(FPageheight));
  FPrinterOffsetX = FPrinterOffsetY = 0;
  metacanvas->Brush()->SetColor(clWhite);
  const TXMLDOMNode Page = PageElement(pagenum);
  // In this mode vector items are left out and no hit rectangles are recorded, so the lists of the
  // page on screen stay as they are.
  if (Page.Assigned()) RenderLayers(metacanvas, Page, rmPlain);
}

void TQRXDocument::RenderPageToBM(TBitmap* pagemap, Integer pagenum) {
  if (!pagemap || !FDocumentLoaded) return;
  TCanvas* C = pagemap->Canvas();
  // Px needs the resolution of this canvas to work out the bitmap's size, so it is set before
  // SetSize and not left to RenderPageToMetafile, which runs later.
  DevicePixelsPerMM = C->GetDeviceCaps(LOGPIXELSX) / 25.4;
  pagemap->SetSize(std::max<Integer>(1, Px(FPagewidth)), std::max<Integer>(1, Px(FPageheight)));
  RenderPageToMetafile(pagemap->Canvas(), pagenum);
}
