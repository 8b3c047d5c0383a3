// PDF graphics: shapes become vector paths and pictures become inline RGB images, LZW-coded when asked and
// always in ASCII85, in the page's graphics lines.
#include <cmath>

#include "framework/printers/Printers.h"
#include "framework/rtl/Math.h"
#include "report/core/LZW.h"
#include "report/core/QRImage.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/pdf/QRPDFFiltInternal.h"
#include "report/core/grimgctrl.h"
#include "report/core/VadidOro.h"

using namespace pdf_detail;

namespace {
// Converts report controls into drawing operators for the current page. AcceptGraphic picks the
// handler by control type; the handlers turn positions and sizes into points, fill an item record
// and pass it to WriteItem, while RenderGraphic and RenderImage append an item's operators to the
// last page's graphics lines. Pictures are first drawn onto a white 24-bit bitmap of bounded size,
// whose samples WriteImageItem encodes. A page has to exist before anything is rendered, which
// AcceptGraphic checks.
TRGBColor RGBOf(TColor C) {
  const TColor V = ColorToRGB(C);
  // TColor keeps red in its lowest byte, so 0x0000FF becomes {255, 0, 0}.
  return {Byte(V & 0xFF), Byte((V >> 8) & 0xFF), Byte((V >> 16) & 0xFF)};
}

// A rounded rectangle is drawn with square corners. A type not listed becomes S_OBLIQUE, for which
// RenderGraphic draws nothing.
TPDFShapeType ShapeOf(TQRShapeType T) {
  switch (T) {
    case qrsRectangle:
    case qrsRoundRect:
      return S_BOX;
    case qrsCircle:
      return S_CIRCLE;
    case qrsVertLine:
      return S_VLINE;
    case qrsHorLine:
      return S_HLINE;
    case qrsTopAndBottom:
      return S_TOPBOTTOM;
    case qrsRightAndLeft:
      return S_LEFTRIGHT;
    case qrsLeftDiagonal:
      return S_LEFTDIAG;
    case qrsRightDiagonal:
      return S_RIGHTDIAG;
  }
  return S_OBLIQUE;
}

QByteArray LineText(double X0, double Y0, double X1, double Y1) {
  // Coordinates are cut to whole points, not rounded: a line from (10.9, 20) to (110.2, 20)
  // becomes "10 20 m 110 20 l s".
  return Num(Trunc(X0)) + ' ' + Num(Trunc(Y0)) + " m " + Num(Trunc(X1)) + ' ' + Num(Trunc(Y1)) + " l s";
}

QByteArray P1(double V) { return Fixed(V, 1); }
}  // namespace

// Each four bytes are read as one big-endian number and written as five base-85 digits, so "Man "
// becomes "9jqo^". Empty input gives just the end mark "~>".
QByteArray TQRPDFDocumentFilter::ASCII85Encode(const QByteArray& Data) {
  QByteArray Out;
  Out.reserve(Data.size() * 5 / 4 + Data.size() / 100 + 8);
  const auto* P = reinterpret_cast<const uint8_t*>(Data.constData());
  const qsizetype N = Data.size();
  int Counter = 0;
  for (qsizetype i = 0; i < N; i += 4) {
    const int n = int(std::min<qsizetype>(4, N - i));
    uint32_t V = 0;
    for (int k = 0; k < 4; ++k) V = (V << 8) | (k < n ? P[i + k] : 0);
    // The short form stands for four zero bytes, so it may not be used for a shorter last group: a
    // single zero byte is written as "!!".
    if (n == 4 && V == 0) {
      Out += 'z';
      Counter += 5;
    } else {
      char C[5];
      // The remainder yields the lowest digit first, so the digits are filled in from the back.
      for (int k = 4; k >= 0; --k) {
        C[k] = char(V % 85 + 33);
        V /= 85;
      }
      // A last group of n bytes was padded with zeros and is written as n + 1 digits, from which
      // the reader recovers how many bytes are real.
      Out.append(C, n + 1);
      Counter += n + 1;
    }
    // Breaks fall between groups, and decoders skip the white space. A "z" counts as five
    // characters, so 41 of them in a row already end a line.
    if (Counter > 200) {
      Out += "\r\n";
      Counter = 0;
    }
  }
  Out += "~>";
  return Out;
}

// Controls outside the page range and control types not tested below leave nothing in the file.
void TQRPDFDocumentFilter::AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl) {
  if (!pageInRange() || !GControl) return;
  EnsureFirstPage();
  // The renderers use FPages.back(), which must not be called on an empty list.
  if (FPages.empty()) return;
  // FR takes screen pixels to device units and FXpt takes those to points: with FR 1 and FXpt 0.75
  // a shape 96 pixels wide is 72 points, before BGHFactor stretches the width.
  if (auto* S = dynamic_cast<TQRShape*>(GControl)) {
    ShapeItems(Xoff, Yoff, S, ShapeOf(S->Shape()), S->Pen(), S->Brush(), S->Width() * FXpt * BGHFactor * FR,
               S->Height() * FXpt * FR);
  } else if (auto* PS = dynamic_cast<TQRPDFShape*>(GControl)) {
    ShapeItems(Xoff, Yoff, PS, ShapeOf(PS->ShapeType()), PS->Pen(), PS->Brush(), PS->Width() * FXpt * BGHFactor * FR,
               PS->Height() * FXpt * FR);
  } else if (auto* Rule = dynamic_cast<TQRHRule*>(GControl)) {
    // A rule is one stroked line across the middle of its box.
    TPDFItemRec Item;
    Item.ItemType = IT_GRAPHIC;
    Item.Shape = S_HLINE;
    Item.XPos = Xoff * FXpt;
    Item.YPos = Yoff * FYpt;
    Item.thickness = Rule->Pen()->Width() * FXpt;
    Item.RGBStrokeColor = RGBOf(Rule->Pen()->Color());
    Item.Width = Rule->Width() * FXpt;
    Item.Height = Rule->Height() * FXpt;
    Item.Filled = false;
    WriteItem(Item);
  } else if (dynamic_cast<TQRImage*>(GControl)) {
    ImageItem(Xoff, Yoff, GControl);
  } else if (dynamic_cast<TQRDBImage*>(GControl)) {
    DBImageItem(Xoff, Yoff, GControl);
  }
}

void TQRPDFDocumentFilter::ShapeItems(Extended Xoff, Extended Yoff, TControl*, TPDFShapeType Shape, TPen* Pen,
                                      TBrush* Brush, Extended W, Extended H) {
  TPDFItemRec Item;
  Item.ItemType = IT_GRAPHIC;
  Item.Shape = Shape;
  Item.XPos = Xoff * FXpt;
  Item.YPos = Yoff * FYpt;
  Item.thickness = Pen->Width() * FXpt;
  Item.RGBStrokeColor = RGBOf(Pen->Color());
  Item.RGBFColor = RGBOf(Brush->Color());
  Item.Width = W;
  Item.Height = H;
  // A filled, outlined shape is filled and then stroked; with neither brush nor pen nothing is drawn.
  if (Brush->Style() != bsClear) {
    // WriteItem takes its record by reference and may change it, so the fill gets its own copy and
    // the outline starts from the original values.
    TPDFItemRec Fill = Item;
    Fill.Filled = true;
    WriteItem(Fill);
  }
  if (Pen->Style() != psClear) {
    Item.Filled = false;
    WriteItem(Item);
  }
}

// Here y grows upwards and YPos is the top edge, so Y - H is the bottom. Each case sets its own
// line width and colour and does not rely on what an earlier item left behind.
void TQRPDFDocumentFilter::RenderGraphic(const TPDFItemRec& I) {
  TLines& L = FPages.back().GraphicsLines;
  const double X = I.XPos, Y = I.YPos, W = I.Width, H = I.Height;
  const QByteArray Stroke = RGBText(I.RGBStrokeColor.Red, I.RGBStrokeColor.Green, I.RGBStrokeColor.Blue) + " RG";
  const QByteArray Fill = RGBText(I.RGBFColor.Red, I.RGBFColor.Green, I.RGBFColor.Blue) + " rg";
  const QByteArray Width0 = Fixed(I.thickness, 0) + " w";
  switch (I.Shape) {
    case S_BOX: {
      L.push_back(Fixed(I.thickness, 6) + " w");
      // The operator wants the lower left corner and the size: X 10.5, Y 700.2, W 100.9 and H 50
      // give "10 650 100 50 re".
      const QByteArray Path =
          Num(Trunc(X)) + ' ' + Num(Trunc(Y - H)) + ' ' + Num(Trunc(W)) + ' ' + Num(Trunc(H)) + " re ";
      L.push_back(I.Filled ? Fill : Stroke);
      L.push_back(Path + (I.Filled ? "f" : "s"));
      break;
    }
    case S_CIRCLE: {
      L.push_back(Width0);
      L.push_back(I.Filled ? Fill : Stroke);
      // Each quarter is one Bezier curve whose control points lie k times the half axis away from
      // its ends. With a and b separate, a box that is not square gives an ellipse.
      const double a = W / 2, b = H / 2, k = 0.55229;
      // Top, right, bottom, left and top again; for a 100 by 100 box at X 0, Y 100 these are
      // (50,100), (100,50), (50,0), (0,50) and (50,100).
      const double Pts[5][2] = {{X + a, Y}, {X + W, Y - b}, {X + a, Y - H}, {X, Y - b}, {X + a, Y}};
      L.push_back(P1(Pts[0][0]) + ' ' + P1(Pts[0][1]) + " m");
      for (int s = 0; s < 4; ++s) {
        const double x0 = Pts[s][0], y0 = Pts[s][1], x3 = Pts[s + 1][0], y3 = Pts[s + 1][1];
        double x1, y1, x2, y2;
        // The direction of travel tells the quarter: left to top, top to right, bottom to left,
        // and otherwise right to bottom. From (50,100) to (100,50) the control points are
        // (77.6,100) and (100,77.6), which makes the curve leave level and arrive upright.
        if (x0 < x3 && y0 < y3) {
          x1 = x0, y1 = y0 + k * b, x2 = x3 - k * a, y2 = y3;
        } else if (x0 < x3) {
          x1 = x0 + k * a, y1 = y0, x2 = x3, y2 = y3 + k * b;
        } else if (y0 < y3) {
          x1 = x0 - k * a, y1 = y0, x2 = x3, y2 = y3 - k * b;
        } else {
          x1 = x0, y1 = y0 - k * b, x2 = x3 + k * a, y2 = y3;
        }
        QByteArray C = P1(x1) + ' ' + P1(y1) + ' ' + P1(x2) + ' ' + P1(y2) + ' ' + P1(x3) + ' ' + P1(y3) + " c";
        // The paint operator ends the path, so it may follow the last of the four curves only.
        if (s == 3) C += I.Filled ? " f" : " s";
        L.push_back(C);
      }
      break;
    }
    case S_HLINE:
      L.push_back(Width0);
      L.push_back(Stroke);
      // The line runs through the middle of the box: with Y 700 and H 20 it lies at 690.
      L.push_back(LineText(X, Y - H / 2, X + W, Y - H / 2));
      break;
    case S_VLINE:
      L.push_back(Width0);
      L.push_back(Stroke);
      L.push_back(LineText(X + W / 2, Y - H, X + W / 2, Y));
      break;
    case S_TOPBOTTOM:
      L.push_back(Width0);
      L.push_back(Stroke);
      L.push_back(LineText(X, Y, X + W, Y));
      L.push_back(LineText(X, Y - H, X + W, Y - H));
      break;
    case S_LEFTRIGHT:
      L.push_back(Width0);
      L.push_back(Stroke);
      L.push_back(LineText(X, Y - H, X, Y));
      L.push_back(LineText(X + W, Y - H, X + W, Y));
      break;
    case S_RIGHTDIAG:
      L.push_back(Width0);
      L.push_back(Stroke);
      // This diagonal falls from the top left to the bottom right corner; S_LEFTDIAG rises from
      // the bottom left to the top right.
      L.push_back(LineText(X, Y, X + W, Y - H));
      break;
    case S_LEFTDIAG:
      L.push_back(Width0);
      L.push_back(Stroke);
      L.push_back(LineText(X, Y - H, X + W, Y));
      break;
    case S_OBLIQUE:
      break;
  }
}

void TQRPDFDocumentFilter::ImageItem(Extended Xoff, Extended Yoff, TControl* GControl) {
  // The cast is unchecked, since AcceptGraphic has already tested the type. A control without a
  // picture still writes its white box.
  auto* Img = static_cast<TQRImage*>(GControl);
  TGraphic* G = Img->Picture()->Graphic();
  Integer m = Img->Width(), h = Img->Height();
  if (m < 1 || h < 1) return;
  double xscale = 1, yscale = 1;
  bool OwnScale = false;
  const bool HasPicture = G && !G->Empty();
  // Printer resolution (Tag 12345): the picture at its own size in printer pixels, so the box shrinks by the
  // ratio of screen to printer resolution.
  if (HasPicture && !Img->Stretch() && Img->Tag() == 12345) {
    Integer Res = 0;
    try {
      Res = Printer()->DeviceCaps(LOGPIXELSX);
    } catch (const Exception&) {
      Res = 0;  // no printer: the picture keeps the screen's scale
    }
    // Res is 0 when the printer could not be asked, and this test keeps the division below from
    // using it. At 300 dots per inch the scale is 96 / 300 = 0.32.
    if (Res > 0) {
      xscale = yscale = 96.0 / Res;
      h = Integer(Round(Img->Height() * 96.0 / Res));
      OwnScale = true;
    }
  }
  // The sampled bitmap is bounded: a control of absurd size is sampled coarser, placed in the same box.
  constexpr double MaxPixels = 4e6;
  // The root spreads the reduction over both sides: 4000 by 4000 gives 0.5, hence 2000 by 2000,
  // exactly the limit. The product is formed in double because it could overflow an Integer.
  const double Shrink = double(m) * h > MaxPixels ? std::sqrt(MaxPixels / (double(m) * h)) : 1.0;
  // A very thin control could be cut to 0 pixels on one side, so each side stays at least 1.
  const Integer BMW = std::max<Integer>(1, Integer(m * Shrink)), BMH = std::max<Integer>(1, Integer(h * Shrink));
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(BMW, BMH);
  // The samples carry no transparency, so whatever the picture does not cover comes out white.
  Bmp.Canvas()->Brush()->SetColor(clWhite);
  Bmp.Canvas()->FillRect(TRect(0, 0, BMW, BMH));
  if (HasPicture && Img->Tag() == 999 && double(G->Width()) * G->Height() <= MaxPixels) {
    // Own resolution: the picture's pixels, scaled into the control's box by the placement.
    Bmp.SetSize(G->Width(), G->Height());
    Bmp.Canvas()->FillRect(TRect(0, 0, G->Width(), G->Height()));
    Bmp.Canvas()->Draw(0, 0, G);
    // A picture 200 pixels wide in a control of 100 gets the scale 0.5. Above the pixel limit this
    // branch is passed over and the picture is drawn like an ordinary one.
    xscale = double(m) / Bmp.Width();
    yscale = double(h) / Bmp.Height();
    OwnScale = true;
  } else if (HasPicture && Img->Stretch()) {
    Bmp.Canvas()->StretchDraw(TRect(0, 0, BMW, BMH), G);
  } else if (HasPicture && Shrink < 1.0) {
    Bmp.Canvas()->StretchDraw(TRect(0, 0, Integer(G->Width() * Shrink), Integer(G->Height() * Shrink)), G);
  } else if (HasPicture) {
    // A centred picture sits in the middle of its box, as on paper.
    const bool Centre = Img->Center() && Img->Tag() != 12345;
    // For a picture larger than its box the offset is negative and the middle part shows: (100 -
    // 300) / 2 = -100.
    Bmp.Canvas()->Draw(Centre ? (BMW - G->Width()) / 2 : 0, Centre ? (BMH - G->Height()) / 2 : 0, G);
  }
  WriteImageItem(Xoff, Yoff, Bmp, m, h, xscale, yscale, OwnScale);
}

void TQRPDFDocumentFilter::DBImageItem(Extended Xoff, Extended Yoff, TControl* GControl) {
  auto* Img = static_cast<TQRDBImage*>(GControl);
  // Without a field or a loadable picture nothing is written, unlike ImageItem, which leaves a
  // white box.
  if (!Img->Field()) return;
  TPicture Pic;
  if (!LoadPictureFromField(&Pic, Img->Field())) return;
  const Integer pw = Pic.Width(), ph = Pic.Height();
  Integer m = Img->Width(), h = Img->Height();
  if (pw < 1 || ph < 1 || m < 1 || h < 1) return;
  if (!Img->Stretch()) {
    // The side with the larger ratio fills the box and the other follows. A 400 by 100 picture in
    // a 200 by 200 box has ratios 2 and 0.5, so h becomes 50 and Yoff moves down by 75 pixels.
    // Smaller pictures are enlarged in the same way.
    if (double(pw) / m >= double(ph) / h) {
      const Integer Fit = Integer(Round(ph / (double(pw) / m)));
      // The gap is in screen pixels but Yoff is in device units, hence the factor FR.
      Yoff += ((h - Fit) / 2) * FR;
      h = Fit;
    } else {
      const Integer Fit = Integer(Round(pw / (double(ph) / h)));
      Xoff += ((m - Fit) / 2) * FR;
      m = Fit;
    }
  }
  // The picture's own pixels, bounded as for other pictures, scaled into the box by the placement.
  constexpr double MaxPixels = 4e6;
  const double Shrink = double(pw) * ph > MaxPixels ? std::sqrt(MaxPixels / (double(pw) * ph)) : 1.0;
  TBitmap Bmp;
  Bmp.SetPixelFormat(pf24bit);
  Bmp.SetSize(std::max<Integer>(1, Integer(pw * Shrink)), std::max<Integer>(1, Integer(ph * Shrink)));
  Bmp.Canvas()->Brush()->SetColor(clWhite);
  Bmp.Canvas()->FillRect(TRect(0, 0, Bmp.Width(), Bmp.Height()));
  Bmp.Canvas()->StretchDraw(TRect(0, 0, Bmp.Width(), Bmp.Height()), Pic.Graphic());
  // With OwnScale false the two scales passed here are replaced by ones computed from the box.
  WriteImageItem(Xoff, Yoff, Bmp, m, h, 1, 1, false);
}

// The bitmap must be pf24bit, as the loop below reads three bytes per pixel. m and h describe the
// box on the page and may differ from the bitmap's size.
void TQRPDFDocumentFilter::WriteImageItem(Extended Xoff, Extended Yoff, TBitmap& Bmp, Integer m, Integer h,
                                          double xscale, double yscale, bool OwnScale) {
  const Integer BW = Bmp.Width(), BH = Bmp.Height();
  if (BW < 1 || BH < 1) return;
  QByteArray Samples(qsizetype(BW) * BH * 3, Qt::Uninitialized);
  char* Out = Samples.data();
  for (Integer y = 0; y < BH; ++y) {
    // Rows are fetched one by one because a scan line may be longer than its pixels. Within a
    // pixel blue comes first, so the bytes are swapped to red, green, blue.
    const auto* Row = static_cast<const uint8_t*>(Bmp.ScanLine(y));
    for (Integer x = 0; x < BW; ++x, Out += 3) {
      const uint8_t* Px = Row + x * 3;
      Out[0] = char(Px[2]);
      Out[1] = char(Px[1]);
      Out[2] = char(Px[0]);
    }
  }
  TPDFItemRec Item;
  Item.ItemType = IT_IMAGE;
  if (FPDFCompressionOn) {
    // This Out is the stream of coded bytes and hides the sample pointer of the same name.
    TBytesStream In(TBytes(Samples.constData(), Samples.size())), Out;
    LZWEncode(&In, &Out);
    const TBytes Coded = Out.Bytes();
    Item.imgstr = ASCII85Encode(QByteArray(Coded.constData(), Coded.size()));
    // Filters are named in the order the reader undoes them, the reverse of the order they were
    // applied in.
    Item.ImageFilter = QStringLiteral("/ASCII85Decode /LZWDecode");
  } else {
    Item.imgstr = ASCII85Encode(Samples);
    Item.ImageFilter = QStringLiteral("/ASCII85Decode");
  }
  Item.XPos = Xoff * FXpt;
  // An image is placed by its lower left corner, so the box height is added to the top position.
  Item.YPos = (Yoff + h * FR) * FYpt;
  Item.Width = BW * FXpt;
  Item.Height = BH * FXpt;
  if (!OwnScale) {
    // Width holds the bitmap's size in points and the scale brings it to the box: 200 samples at
    // 0.75 are 150 points, and a box of 100 pixels with FR 1 gives 0.5, hence 75 points.
    xscale = double(m) / BW * FR;
    yscale = double(h) / BH * FR;
  }
  Item.xscale = xscale;
  Item.yscale = yscale;
  Item.pixelWidth = BW;
  Item.pixelHeight = BH;
  WriteItem(Item);
}

void TQRPDFDocumentFilter::RenderImage(const TPDFItemRec& I) {
  TLines& L = FPages.back().GraphicsLines;
  // The image fills a unit square that this matrix stretches and moves. The surrounding q and Q
  // confine the matrix to this image; without them it would also apply to the items that follow.
  L.push_back("q " + Num(Trunc(I.Width * I.xscale)) + " 0 0 " + Num(Trunc(I.Height * I.yscale)) + ' ' +
              Num(Trunc(I.XPos)) + ' ' + Num(Trunc(I.YPos)) + " cm");
  L.push_back("BI");
  L.push_back("/Width " + Num(I.pixelWidth));
  L.push_back("/Height " + Num(I.pixelHeight));
  L.push_back("/BitsPerComponent 8");
  L.push_back("/ColorSpace /DeviceRGB");
  L.push_back("/Filter [" + I.ImageFilter.toLatin1() + "]");
  L.push_back("ID");
  // The text coding keeps the data free of raw bytes, and the line end added after it separates it
  // from EI.
  L.push_back(I.imgstr);
  L.push_back("EI");
  L.push_back("Q");
}
