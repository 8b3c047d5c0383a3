// The GDI functions over a canvas: context state, text, shapes, regions and clipping, the state stack,
// mapping modes and transforms.
#include "framework/graphics/WinGdi.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsInternal.h"

using namespace graphics_detail;

namespace {
// Drops the top byte, so the stored colour is plain RGB whatever flag bits the caller passed
// there.
TColor RefToColor(COLORREF C) { return TColor(C & 0x00FFFFFF); }

// Judged by the number of rectangles Qt needs for the area: an L-shape takes two and is therefore
// complex.
Integer RegionComplexity(const QRegion& R) {
  if (R.isEmpty()) return NULLREGION;
  return R.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

// Edges may come in either order: Left 10 and Right 5 become a rectangle 5 wide starting at 5.
// Right and Bottom stay exclusive.
QRect ToQ(const TRect& R) {
  TRect r = R;
  r.NormalizeRect();
  return QRect(r.Left, r.Top, r.Width(), r.Height());
}

// A coordinate within what a rectangle of Qt holds together with its size. A metafile may name any coordinate:
// neither a rectangle's width nor a device edge less one may overflow.
Integer RegionCoord(double V) {
  // 1 << 29 is 536870912. Two coordinates at opposite limits lie 2^30 apart, which still fits a
  // 32-bit integer. Not-a-number is tested first because clamping would let it through to the
  // rounding.
  constexpr double Limit = double(1 << 29);
  return std::isnan(V) ? 0 : Integer(std::lround(std::clamp(V, -Limit, Limit)));
}

// A logical rectangle as a device region.
QRegion LogicalToDevice(HDC DC, Integer L, Integer T, Integer R, Integer B) {
  TRect r(RegionCoord(L), RegionCoord(T), RegionCoord(R), RegionCoord(B));
  r.NormalizeRect();
  const QTransform t = DC->DeviceTransform();
  // Under rotation or shear the image of a rectangle is no longer axis-parallel, so its four
  // mapped corners are filled as a polygon. Otherwise the mapped rectangle is exact and cheaper.
  if (t.isRotating())
    return graphics_detail::PolygonRegion(t.map(QPolygonF(QRectF(r.Left, r.Top, r.Width(), r.Height()))));
  const QRectF f = t.mapRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
  // QRect takes its second corner as the last pixel inside, hence the - 1: edges 10 and 20 give
  // pixels 10 to 19. Equal edges give an empty region.
  return QRegion(QRect(QPoint(RegionCoord(f.left()), RegionCoord(f.top())),
                       QPoint(RegionCoord(f.right()) - 1, RegionCoord(f.bottom()) - 1)));
}

// Cuts a closed polygon to the half-plane on one side of an axis-parallel line (one pass of the classic
// clipping of a polygon against a rectangle). Inside the half-plane every point keeps its winding number, so the
// region the cut polygon fills there is the one the whole polygon fills, under either fill rule.
template <typename Inside, typename Cross>
QPolygonF CutPolygon(const QPolygonF& In, Inside IsIn, Cross CrossAt) {
  // Walks the edges A to B and keeps what lies inside, adding a point wherever an edge crosses the
  // line. The square (0,0), (10,0), (10,10), (0,10) cut at x <= 5 becomes (0,0), (5,0), (5,10),
  // (0,10). An empty polygon stays empty.
  QPolygonF Out;
  const qsizetype N = In.size();
  for (qsizetype i = 0; i < N; ++i) {
    // For i = 0 this is the last point, so the closing edge is cut too; adding N keeps the index
    // from going negative.
    const QPointF& A = In[(i + N - 1) % N];
    const QPointF& B = In[i];
    const bool InA = IsIn(A), InB = IsIn(B);
    if (InB) {
      // CrossAt runs just for edges whose ends lie on different sides, so the coordinate
      // difference it divides by is not zero.
      if (!InA) Out << CrossAt(A, B);
      Out << B;
    } else if (InA) {
      Out << CrossAt(A, B);
    }
  }
  return Out;
}
}  // namespace

namespace graphics_detail {
// Without a reach of its own the polygon is cut to a square that extends RegionReach to each side
// of the origin.
QRegion PolygonRegion(const QPolygonF& Points, Qt::FillRule Rule) {
  return PolygonRegion(Points, Rule, QRectF(-RegionReach, -RegionReach, 2 * RegionReach, 2 * RegionReach));
}

// Cleans the points first and notes whether they all lie within Reach. A polygon that does skips
// the cut and keeps its points; any other is clipped against the four edges of Reach before Qt
// turns it into a region.
QRegion PolygonRegion(const QPolygonF& Points, Qt::FillRule Rule, const QRectF& Reach) {
  const double L = Reach.left(), T = Reach.top(), R = Reach.right(), B = Reach.bottom();
  QPolygonF P;
  P.reserve(Points.size());
  bool Within = true;
  for (const QPointF& Q : Points) {
    // Not-a-number is taken as 0 and infinities as far away, so that the cut below sees finite points.
    const double X = std::isnan(Q.x()) ? 0 : std::clamp(Q.x(), -1e15, 1e15);
    const double Y = std::isnan(Q.y()) ? 0 : std::clamp(Q.y(), -1e15, 1e15);
    Within = Within && X >= L && X <= R && Y >= T && Y <= B;
    P << QPointF(X, Y);
  }
  if (!Within) {
    // Linear interpolation along the edge: from (0,0) to (10,20), the line X = 5 is met at y = 0 +
    // 20 * 5 / 10 = 10. AtY does the same with the axes exchanged.
    const auto AtX = [](double X) {
      return [X](const QPointF& A, const QPointF& B) {
        return QPointF(X, A.y() + (B.y() - A.y()) * (X - A.x()) / (B.x() - A.x()));
      };
    };
    const auto AtY = [](double Y) {
      return [Y](const QPointF& A, const QPointF& B) {
        return QPointF(A.x() + (B.x() - A.x()) * (Y - A.y()) / (B.y() - A.y()), Y);
      };
    };
    // Each pass works on the result of the one before, so after the fourth the polygon lies within
    // all four edges.
    P = CutPolygon(P, [L](const QPointF& Q) { return Q.x() >= L; }, AtX(L));
    P = CutPolygon(P, [R](const QPointF& Q) { return Q.x() <= R; }, AtX(R));
    P = CutPolygon(P, [T](const QPointF& Q) { return Q.y() >= T; }, AtY(T));
    P = CutPolygon(P, [B](const QPointF& Q) { return Q.y() <= B; }, AtY(B));
  }
  // toPolygon rounds to whole pixels. The cut has to come earlier, since far-off coordinates would
  // not fit the integer points.
  return QRegion(P.toPolygon(), Rule);
}
}  // namespace graphics_detail

namespace {
// Without a clip of its own the context is limited by the device bounds. The region comes back as
// a copy in device coordinates, so callers can combine it and assign the result to Clip.
QRegion CurrentClip(HDC DC) {
  TCanvasDC& dc = DC->DC();
  return dc.Clip ? *dc.Clip : QRegion(dc.DeviceBounds());
}
}  // namespace

// ---- context state ------------------------------------------------------------------------------------
COLORREF SetTextColor(HDC DC, COLORREF Color) {
  if (!DC) return CLR_INVALID;
  // The stored colour passes through ColorToRGB, so the caller gets a plain RGB value, as a
  // COLORREF must be, even when a symbolic system colour was set on the canvas.
  const COLORREF old = COLORREF(ColorToRGB(DC->DC().TextColor));
  DC->DC().TextColor = RefToColor(Color);
  return old;
}
COLORREF GetTextColor(HDC DC) { return DC ? COLORREF(ColorToRGB(DC->DC().TextColor)) : CLR_INVALID; }

COLORREF SetBkColor(HDC DC, COLORREF Color) {
  if (!DC) return CLR_INVALID;
  const COLORREF old = COLORREF(ColorToRGB(DC->DC().BkColor));
  DC->DC().BkColor = RefToColor(Color);
  return old;
}
COLORREF GetBkColor(HDC DC) { return DC ? COLORREF(ColorToRGB(DC->DC().BkColor)) : CLR_INVALID; }

Integer SetBkMode(HDC DC, Integer Mode) {
  // Zero reports failure and leaves the mode as it was; it can't be confused with an old mode, as
  // neither valid mode is 0.
  if (!DC || (Mode != TRANSPARENT && Mode != OPAQUE)) return 0;
  const Integer old = DC->DC().BkMode;
  DC->DC().BkMode = Mode;
  return old;
}
Integer GetBkMode(HDC DC) { return DC ? DC->DC().BkMode : 0; }

UINT SetTextAlign(HDC DC, UINT Align) {
  if (!DC) return GDI_ERROR;
  const UINT old = DC->DC().TextAlign;
  // Bits outside TA_MASK are dropped, so a later GetTextAlign may return less than was passed in.
  DC->DC().TextAlign = Align & TA_MASK;
  return old;
}
UINT GetTextAlign(HDC DC) { return DC ? DC->DC().TextAlign : GDI_ERROR; }

Integer SetROP2(HDC DC, Integer Rop2) {
  if (!DC || Rop2 < R2_BLACK || Rop2 > R2_WHITE) return 0;
  const Integer old = DC->DC().Rop2;
  DC->DC().Rop2 = Rop2;
  return old;
}
Integer GetROP2(HDC DC) { return DC ? DC->DC().Rop2 : 0; }

Integer SetTextCharacterExtra(HDC DC, Integer Extra) {
  // Zero is an ordinary spacing, so failure is reported with the lowest 32-bit integer instead.
  if (!DC) return Integer(0x80000000);
  const Integer old = DC->DC().CharExtra;
  DC->DC().CharExtra = Extra;
  return old;
}
Integer GetTextCharacterExtra(HDC DC) { return DC ? DC->DC().CharExtra : Integer(0x80000000); }

Integer SetStretchBltMode(HDC DC, Integer Mode) {
  if (!DC || Mode < BLACKONWHITE || Mode > HALFTONE) return 0;
  const Integer old = DC->DC().StretchMode;
  DC->DC().StretchMode = Mode;
  return old;
}
Integer GetStretchBltMode(HDC DC) { return DC ? DC->DC().StretchMode : 0; }

// True colour everywhere: every colour is its own nearest colour.
COLORREF GetNearestColor(HDC DC, COLORREF Color) { return DC ? (Color & 0x00FFFFFF) : CLR_INVALID; }

// ---- text -----------------------------------------------------------------------------------------------
BOOL GetTextMetrics(HDC DC, TTextMetric* Metrics) {
  if (!DC || !Metrics) return 0;
  *Metrics = DC->Font()->Engine()->Metric;
  return 1;
}

namespace {
// A negative count means the whole string, and one that is too large is cut to its length, so the
// raw character pointers handed on are not read past the end: "abc" with 10 gives 3.
Integer ClampCount(const String& Text, Integer Count) {
  return (Count < 0 || Count > Integer(Text.size())) ? Integer(Text.size()) : Count;
}
}  // namespace

BOOL GetTextExtentPoint32(HDC DC, const String& Text, Integer Count, TSize* Size) {
  if (!DC || !Size) return 0;
  *Size = TextExtentImpl(DC, Text.constData(), ClampCount(Text, Count));
  return 1;
}

// Adds up the characters from the left and reports the running extents, how many characters fit
// into MaxExtent and the size of the whole text. With extents 8, 16, 24 and MaxExtent 20, Fit
// becomes 2; Dx receives 8 and 16, and its third entry is left untouched because Fit was asked
// for.
BOOL GetTextExtentExPoint(HDC DC, const String& Text, Integer Count, Integer MaxExtent, Integer* Fit, Integer* Dx,
                          TSize* Size) {
  if (!DC) return 0;
  Count = ClampCount(Text, Count);
  const TFontEngine* engine = DC->Font()->Engine();
  const QChar* t = Text.constData();
  const Integer extra = DC->DC().CharExtra;
  // The sum stays fractional and each extent is rounded from it; adding rounded advances would let
  // the errors pile up along the text.
  double cum = 0;
  Integer fit = 0;
  for (Integer i = 0; i < Count; ++i) {
    // Control characters take no width of their own but still receive the extra spacing.
    const bool ctl = t[i].unicode() < 0x20;
    cum += (ctl ? 0.0 : engine->Advance(t, i, Count)) + extra;
    const Integer e = CeilPixels(cum);
    const bool fits = e <= MaxExtent;
    // Counts an unbroken run from the start. With negative spacing a later total can drop below
    // the limit again, and such a character must not extend the run.
    if (fits && fit == i) fit = i + 1;
    // With Fit asked for, only the characters that fit get their extents.
    if (Dx && (!Fit || fits)) Dx[i] = e;
  }
  if (Fit) *Fit = fit;
  if (Size) *Size = TextExtentImpl(DC, t, Count);
  return 1;
}

Integer GetTextFace(HDC DC, String* FaceName) {
  if (!DC) return 0;
  if (FaceName) *FaceName = DC->Font()->Name();
  // The result counts the terminating null, as the platform does: "Arial" gives 6.
  return Integer(DC->Font()->Name().size()) + 1;
}

BOOL TextOut(HDC DC, Integer X, Integer Y, const String& Text, Integer Count) {
  if (!DC) return 0;
  return ExtTextOutImpl(DC, X, Y, 0, nullptr, Text.constData(), ClampCount(Text, Count), nullptr) ? 1 : 0;
}

BOOL ExtTextOut(HDC DC, Integer X, Integer Y, UINT Options, const TRect* Rect, const String& Text, UINT Count,
                const Integer* Dx) {
  if (!DC) return 0;
  // A count above INT32_MAX, such as an unsigned -1, would turn negative in the conversion; it is
  // taken as the whole string.
  const Integer n = ClampCount(Text, Count > UINT(INT32_MAX) ? -1 : Integer(Count));
  return ExtTextOutImpl(DC, X, Y, Options, Rect, Text.constData(), n, Dx) ? 1 : 0;
}

Integer DrawText(HDC DC, const String& Text, Integer Count, TRect* Rect, UINT Format) {
  return DrawTextImpl(DC, Text.constData(), ClampCount(Text, Count), Rect, Format, nullptr, nullptr);
}

Integer DrawText(HDC DC, String& Text, Integer Count, TRect* Rect, UINT Format) {
  // The changed text is collected in a separate string because the drawing still reads Text's own
  // buffer. It is assigned afterwards, and only if DT_MODIFYSTRING was given and a text came back.
  String modified;
  const Integer r = DrawTextImpl(DC, Text.constData(), ClampCount(Text, Count), Rect, Format, nullptr, &modified);
  if ((Format & DT_MODIFYSTRING) && !modified.isNull()) Text = modified;
  return r;
}

Integer DrawTextEx(HDC DC, const String& Text, Integer Count, TRect* Rect, UINT Format, DRAWTEXTPARAMS* Params) {
  return DrawTextImpl(DC, Text.constData(), ClampCount(Text, Count), Rect, Format, Params, nullptr);
}

Integer DrawTextEx(HDC DC, String& Text, Integer Count, TRect* Rect, UINT Format, DRAWTEXTPARAMS* Params) {
  String modified;
  const Integer r = DrawTextImpl(DC, Text.constData(), ClampCount(Text, Count), Rect, Format, Params, &modified);
  if ((Format & DT_MODIFYSTRING) && !modified.isNull()) Text = modified;
  return r;
}

// ---- lines and shapes ----------------------------------------------------------------------------------------
BOOL MoveToEx(HDC DC, Integer X, Integer Y, TPoint* Old) {
  if (!DC) return 0;
  // Read before the move, otherwise Old would receive the new position.
  if (Old) *Old = DC->PenPos();
  DC->MoveTo(X, Y);
  return 1;
}
BOOL LineTo(HDC DC, Integer X, Integer Y) {
  if (!DC) return 0;
  DC->LineTo(X, Y);
  return 1;
}
BOOL GetCurrentPositionEx(HDC DC, TPoint* Point) {
  if (!DC || !Point) return 0;
  *Point = DC->PenPos();
  return 1;
}
BOOL Polyline(HDC DC, const TPoint* Points, Integer Count) {
  if (!DC || !Points || Count < 2) return 0;
  DC->Polyline(Points, Count);
  return 1;
}
BOOL PolyPolyline(HDC DC, const TPoint* Points, const DWORD* Counts, DWORD PolyCount) {
  if (!DC || !Points || !Counts) return 0;
  DC->PolyPolyline(Points, Counts, Integer(PolyCount));
  return 1;
}
BOOL Polygon(HDC DC, const TPoint* Points, Integer Count) {
  if (!DC || !Points || Count < 2) return 0;
  DC->Polygon(Points, Count);
  return 1;
}
BOOL Rectangle(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  if (!DC) return 0;
  DC->Rectangle(Left, Top, Right, Bottom);
  return 1;
}
BOOL Ellipse(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  if (!DC) return 0;
  DC->Ellipse(Left, Top, Right, Bottom);
  return 1;
}
BOOL RoundRect(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom, Integer W, Integer H) {
  if (!DC) return 0;
  DC->RoundRect(Left, Top, Right, Bottom, W, H);
  return 1;
}
BOOL Arc(HDC DC, Integer L, Integer T, Integer R, Integer B, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  if (!DC) return 0;
  DC->Arc(L, T, R, B, X3, Y3, X4, Y4);
  return 1;
}
BOOL Pie(HDC DC, Integer L, Integer T, Integer R, Integer B, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  if (!DC) return 0;
  DC->Pie(L, T, R, B, X3, Y3, X4, Y4);
  return 1;
}
BOOL Chord(HDC DC, Integer L, Integer T, Integer R, Integer B, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  if (!DC) return 0;
  DC->Chord(L, T, R, B, X3, Y3, X4, Y4);
  return 1;
}

Integer FillRect(HDC DC, const TRect* Rect, HBRUSH Brush) {
  if (!DC || !Rect || !Brush) return 0;
  QPainter* p = DC->Painter();
  if (!p) return 0;
  // A clear brush draws nothing but still counts as success. For a hatched brush the background
  // settings decide whether the gaps are filled with BkColor (OPAQUE) or left as they are.
  if (Brush->Style() != bsClear) {
    p->setBackgroundMode(DC->DC().BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(ColorToQColor(DC->DC().BkColor));
    p->fillRect(ToQ(*Rect), MakeQBrush(Brush));
  }
  return 1;
}

Integer FrameRect(HDC DC, const TRect* Rect, HBRUSH Brush) {
  if (!DC || !Rect || !Brush) return 0;
  QPainter* p = DC->Painter();
  if (!p) return 0;
  const QRect r = ToQ(*Rect);
  // Nothing to draw is not an error. The test also keeps an empty rectangle from producing stray
  // strips.
  if (r.isEmpty() || Brush->Style() == bsClear) return 1;
  const QBrush b = MakeQBrush(Brush);
  // Four strips one pixel thick, all inside the rectangle: QRect's right() and bottom() are the
  // last pixels within, so for (0,0,10,5) the lower strip is at y = 4 and the right one at x = 9.
  // The pen plays no part.
  p->fillRect(QRect(r.left(), r.top(), r.width(), 1), b);
  p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), b);
  p->fillRect(QRect(r.left(), r.top(), 1, r.height()), b);
  p->fillRect(QRect(r.right(), r.top(), 1, r.height()), b);
  return 1;
}

BOOL InvertRect(HDC DC, const TRect* Rect) {
  if (!DC || !Rect) return 0;
  QPainter* p = DC->Painter();
  if (!p) return 0;
  // This mode inverts what is already there and ignores the source colour, so black merely marks
  // the area. A second call restores the pixels. The painter outlives the call, so normal
  // composition has to be set again for later drawing.
  p->setCompositionMode(QPainter::RasterOp_NotDestination);
  p->fillRect(ToQ(*Rect), Qt::black);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return 1;
}

BOOL DrawFocusRect(HDC DC, const TRect* Rect) {
  if (!DC || !Rect) return 0;
  DC->DrawFocusRect(*Rect);
  return 1;
}

COLORREF GetPixel(HDC DC, Integer X, Integer Y) {
  if (!DC) return CLR_INVALID;
  return COLORREF(DC->Pixels(X, Y));
}

COLORREF SetPixel(HDC DC, Integer X, Integer Y, COLORREF Color) {
  if (!DC) return CLR_INVALID;
  DC->SetPixels(X, Y, RefToColor(Color));
  // Returns the colour that was asked for, not one read back from the canvas.
  return Color & 0x00FFFFFF;
}

// ---- block transfers ------------------------------------------------------------------------------------------
BOOL PatBlt(HDC DC, Integer X, Integer Y, Integer W, Integer H, DWORD Rop) {
  if (!DC) return 0;
  QPainter* p = DC->Painter();
  if (!p) return 0;
  const QRect r = ToQ(TRect(X, Y, X + W, Y + H));
  const QBrush brush = MakeQBrush(DC->Brush());
  switch (Rop) {
    case PATCOPY:
      p->setCompositionMode(QPainter::CompositionMode_Source);
      p->fillRect(r, brush);
      break;
    case PATINVERT:
      p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
      p->fillRect(r, brush);
      break;
    case PATPAINT:
      p->setCompositionMode(QPainter::RasterOp_SourceOrDestination);
      p->fillRect(r, brush);
      break;
    case DSTINVERT:
      p->setCompositionMode(QPainter::RasterOp_NotDestination);
      p->fillRect(r, Qt::black);
      break;
    case BLACKNESS:
      p->setCompositionMode(QPainter::CompositionMode_Source);
      p->fillRect(r, Qt::black);
      break;
    case WHITENESS:
      p->setCompositionMode(QPainter::CompositionMode_Source);
      p->fillRect(r, Qt::white);
      break;
    default:
      // Leaves before any composition mode is set, so an unknown code does not disturb the
      // painter.
      return 0;
  }
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  return 1;
}

namespace {
// Lists the codes that need no source, the same six as the switch in PatBlt. Keep both in step: a
// code added just here would reach PatBlt and fail, and one added just there would still demand a
// source in StretchBlt.
bool IsPatternRop(DWORD Rop) {
  return Rop == PATCOPY || Rop == PATINVERT || Rop == PATPAINT || Rop == DSTINVERT || Rop == BLACKNESS ||
         Rop == WHITENESS;
}

// The source pixels of a transfer, and the rectangle of the image to draw: flipped when the source's width or
// height is negative, so that the blit mirrors the picture where the directions differ.
QImage SourcePixels(HDC Src, Integer XSrc, Integer YSrc, Integer WSrc, Integer HSrc, TRect& Part) {
  const QImage img = GrabCanvas(Src, TRect(XSrc, YSrc, XSrc + WSrc, YSrc + HSrc));
  Part = TRect(0, 0, img.width(), img.height());
  // The mirroring is expressed by swapped edges, not by moving pixels: for an image 20 wide and a
  // negative WSrc, Part runs from Left 20 to Right 0.
  if (WSrc < 0) std::swap(Part.Left, Part.Right);
  if (HSrc < 0) std::swap(Part.Top, Part.Bottom);
  return img;
}
}  // namespace

// The same size on both sides makes this a stretch by factor 1, so all raster codes are handled in
// one place.
BOOL BitBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc, DWORD Rop) {
  return StretchBlt(Dest, X, Y, W, H, Src, XSrc, YSrc, W, H, Rop);
}

BOOL StretchBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc, Integer WSrc,
                Integer HSrc, DWORD Rop) {
  if (!Dest) return 0;
  // Must come before the test of Src, which may be null for these codes.
  if (IsPatternRop(Rop)) return PatBlt(Dest, X, Y, W, H, Rop);
  if (!Src) return 0;
  TRect part;
  const QImage img = SourcePixels(Src, XSrc, YSrc, WSrc, HSrc, part);
  if (img.isNull()) return 0;
  BltImage(Dest, TRect(X, Y, X + W, Y + H), img, part, Rop);
  return 1;
}

BOOL AlphaBlend(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc, Integer WSrc,
                Integer HSrc, BLENDFUNCTION Blend) {
  // Unlike StretchBlt this takes no negative sizes, so the source part is not mirrored here.
  if (!Dest || !Src || W <= 0 || H <= 0 || WSrc <= 0 || HSrc <= 0) return 0;
  TRect part;
  QImage img = SourcePixels(Src, XSrc, YSrc, WSrc, HSrc, part);
  if (img.isNull()) return 0;
  // With AC_SRC_ALPHA the bytes of an ARGB32 image are relabelled as premultiplied rather than
  // converted; a conversion would multiply the colours by alpha a second time. Formats without
  // usable alpha become opaque.
  if (Blend.AlphaFormat & AC_SRC_ALPHA) {
    // The source holds premultiplied pixels, as the platform expects.
    if (img.format() == QImage::Format_ARGB32)
      img.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
    else if (img.format() != QImage::Format_ARGB32_Premultiplied)
      img = img.convertToFormat(QImage::Format_RGB32);
  } else {
    // Without the flag the source's own alpha is ignored, and the constant alpha alone fades the
    // picture.
    img = img.convertToFormat(QImage::Format_RGB32);
  }
  TBltMode m;
  m.Blend = true;
  // Maps 0..255 to 0..1: 255 keeps the full strength and 51 gives 0.2.
  m.Opacity = Blend.SourceConstantAlpha / 255.0;
  m.Smooth = Dest->DC().StretchMode == HALFTONE;
  BltImage(Dest, TRect(X, Y, X + W, Y + H), img, part, m);
  return 1;
}

BOOL TransparentBlt(HDC Dest, Integer X, Integer Y, Integer W, Integer H, HDC Src, Integer XSrc, Integer YSrc,
                    Integer WSrc, Integer HSrc, UINT TransparentColor) {
  if (!Dest || !Src || W == 0 || H == 0) return 0;
  TRect part;
  QImage img = SourcePixels(Src, XSrc, YSrc, WSrc, HSrc, part);
  if (img.isNull()) return 0;
  // The image needs an alpha channel, since pixels of the key colour are made transparent by
  // setting them to 0.
  img = img.convertToFormat(QImage::Format_ARGB32);
  // COLORREF keeps red in the low byte and QRgb keeps it in the third, so the key is converted
  // first: 0x0000FF becomes 0xFF0000. Alpha is masked off on both sides, so the comparison rests
  // on colour alone.
  const QRgb key = ColorToQColor(RefToColor(TransparentColor)).rgb() & 0xFFFFFF;
  for (int y = 0; y < img.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
  }
  TBltMode m;
  m.Blend = true;
  BltImage(Dest, TRect(X, Y, X + W, Y + H), img, part, m);
  return 1;
}

// ---- regions ------------------------------------------------------------------------------------------------
HRGN CreateRectRgn(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  return new TGdiRegion{QRegion(ToQ(TRect(Left, Top, Right, Bottom)))};
}
HRGN CreateRectRgnIndirect(const TRect& Rect) { return CreateRectRgn(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom); }
HRGN CreateEllipticRgn(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  return new TGdiRegion{QRegion(ToQ(TRect(Left, Top, Right, Bottom)), QRegion::Ellipse)};
}
const QRegion* RegionShape(HRGN Rgn) { return Rgn ? &Rgn->Region : nullptr; }

HRGN CreatePolygonRgn(const TPoint* Points, Integer Count, Integer FillMode) {
  QPolygonF poly;
  // Null Points or a count of 0 gives an empty region, not a null handle, so the result has to be
  // freed in this case too.
  for (Integer i = 0; Points && i < Count; ++i) poly << QPointF(Points[i].X, Points[i].Y);
  return new TGdiRegion{
      graphics_detail::PolygonRegion(poly, FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill)};
}

// Each result is computed in full before it is assigned, so Dest may be the same region as Src1 or
// Src2. When RGN_ERROR is returned, Dest is unchanged.
Integer CombineRgn(HRGN Dest, HRGN Src1, HRGN Src2, Integer Mode) {
  if (!Dest || !Src1) return RGN_ERROR;
  // A copy needs no second source, so it is handled before Src2 is tested.
  if (Mode == RGN_COPY) {
    Dest->Region = Src1->Region;
    return RegionComplexity(Dest->Region);
  }
  if (!Src2) return RGN_ERROR;
  switch (Mode) {
    case RGN_AND:
      Dest->Region = Src1->Region.intersected(Src2->Region);
      break;
    case RGN_OR:
      Dest->Region = Src1->Region.united(Src2->Region);
      break;
    case RGN_XOR:
      Dest->Region = Src1->Region.xored(Src2->Region);
      break;
    case RGN_DIFF:
      Dest->Region = Src1->Region.subtracted(Src2->Region);
      break;
    default:
      return RGN_ERROR;
  }
  return RegionComplexity(Dest->Region);
}

Integer OffsetRgn(HRGN Rgn, Integer DX, Integer DY) {
  if (!Rgn) return RGN_ERROR;
  Rgn->Region.translate(DX, DY);
  return RegionComplexity(Rgn->Region);
}

Integer GetRgnBox(HRGN Rgn, TRect* Rect) {
  if (!Rgn || !Rect) return RGN_ERROR;
  // QRect's right and bottom are inclusive and TRect's exclusive, hence the + 1 below: pixels 0 to
  // 9 give Right = 10. An empty region gives a default TRect.
  const QRect b = Rgn->Region.boundingRect();
  *Rect = b.isEmpty() ? TRect() : TRect(b.left(), b.top(), b.right() + 1, b.bottom() + 1);
  return RegionComplexity(Rgn->Region);
}

BOOL PtInRegion(HRGN Rgn, Integer X, Integer Y) { return Rgn && Rgn->Region.contains(QPoint(X, Y)) ? 1 : 0; }
BOOL RectInRegion(HRGN Rgn, const TRect* Rect) { return Rgn && Rect && Rgn->Region.intersects(ToQ(*Rect)) ? 1 : 0; }
BOOL EqualRgn(HRGN A, HRGN B) { return A && B && A->Region == B->Region ? 1 : 0; }

// Frees the object, after which the handle must not be used. A region may be deleted once it has
// been selected as a clip, because the context stores a copy. Null is accepted and returns 0.
BOOL DeleteObject(HRGN Rgn) {
  const BOOL ok = Rgn ? 1 : 0;
  delete Rgn;
  return ok;
}
BOOL DeleteObject(HBRUSH Brush) {
  const BOOL ok = Brush ? 1 : 0;
  delete Brush;
  return ok;
}
BOOL DeleteObject(HPEN Pen) {
  const BOOL ok = Pen ? 1 : 0;
  delete Pen;
  return ok;
}
BOOL DeleteObject(HFONT Font) {
  const BOOL ok = Font ? 1 : 0;
  delete Font;
  return ok;
}

HBRUSH CreateSolidBrush(COLORREF Color) {
  auto* b = new TBrush;
  b->SetColor(RefToColor(Color));
  return b;
}

// A style outside 0 to 6 is not an error: the pen is still created and keeps the style a new TPen
// has.
HPEN CreatePen(Integer Style, Integer Width, COLORREF Color) {
  auto* p = new TPen;
  p->SetColor(RefToColor(Color));
  p->SetWidth(Width);
  // PS_SOLID 0, PS_DASH 1, PS_DOT 2, PS_DASHDOT 3, PS_DASHDOTDOT 4, PS_NULL 5, PS_INSIDEFRAME 6.
  if (Style >= 0 && Style <= 6) p->SetStyle(TPenStyle(Style));
  return p;
}

// ---- clipping ------------------------------------------------------------------------------------------------
Integer SelectClipRgn(HDC DC, HRGN Rgn) { return ExtSelectClipRgn(DC, Rgn, RGN_COPY); }

// Rgn is taken in device coordinates and is not passed through the mapping, unlike the rectangles
// of IntersectClipRect. RGN_COPY with a null region removes the clip; the other modes need a
// region.
Integer ExtSelectClipRgn(HDC DC, HRGN Rgn, Integer Mode) {
  if (!DC) return RGN_ERROR;
  TCanvasDC& dc = DC->DC();
  if (Mode == RGN_COPY) {
    if (Rgn)
      dc.Clip = Rgn->Region;
    else
      dc.Clip.reset();
  } else {
    if (!Rgn) return RGN_ERROR;
    // An unclipped context starts from its device bounds, so RGN_DIFF on a device of 100 x 100
    // leaves those bounds without the region.
    const QRegion cur = CurrentClip(DC);
    switch (Mode) {
      case RGN_AND:
        dc.Clip = cur.intersected(Rgn->Region);
        break;
      case RGN_OR:
        dc.Clip = cur.united(Rgn->Region);
        break;
      case RGN_XOR:
        dc.Clip = cur.xored(Rgn->Region);
        break;
      case RGN_DIFF:
        dc.Clip = cur.subtracted(Rgn->Region);
        break;
      default:
        return RGN_ERROR;
    }
  }
  // Has to follow the change of Clip; the setters for clipping, mapping, transform and layout in
  // this code all end this way.
  DC->StateChanged();
  return RegionComplexity(CurrentClip(DC));
}

// Three outcomes: -1 for a null argument, 0 when no clip is set (Rgn is then left as it was), and
// 1 when Rgn has received a copy of the clip.
Integer GetClipRgn(HDC DC, HRGN Rgn) {
  if (!DC || !Rgn) return -1;
  if (!DC->DC().Clip) return 0;
  Rgn->Region = *DC->DC().Clip;
  return 1;
}

Integer GetClipBox(HDC DC, TRect* Rect) {
  if (!DC || !Rect) return RGN_ERROR;
  *Rect = DC->ClipRect();
  // The stored clip may reach beyond the device, so its complexity is judged after cutting it to
  // the bounds.
  return RegionComplexity(CurrentClip(DC).intersected(QRegion(DC->DC().DeviceBounds())));
}

Integer IntersectClipRect(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  if (!DC) return RGN_ERROR;
  // The logical rectangle is turned into device pixels now, so a later change of mapping does not
  // move the clip.
  DC->DC().Clip = CurrentClip(DC).intersected(LogicalToDevice(DC, Left, Top, Right, Bottom));
  DC->StateChanged();
  return RegionComplexity(*DC->DC().Clip);
}

Integer ExcludeClipRect(HDC DC, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  if (!DC) return RGN_ERROR;
  DC->DC().Clip = CurrentClip(DC).subtracted(LogicalToDevice(DC, Left, Top, Right, Bottom));
  DC->StateChanged();
  return RegionComplexity(*DC->DC().Clip);
}

Integer OffsetClipRgn(HDC DC, Integer DX, Integer DY) {
  if (!DC) return RGN_ERROR;
  TCanvasDC& dc = DC->DC();
  // Without a clip there is nothing to shift, and the unclipped area counts as one rectangle.
  if (!dc.Clip) return SIMPLEREGION;
  const QTransform t = DC->DeviceTransform();
  // DX and DY are distances, so they are scaled but the transform's translation is left out: at a
  // scale of 2, DX = 5 moves the clip by 10 pixels.
  dc.Clip->translate(int(std::lround(DX * t.m11())), int(std::lround(DY * t.m22())));
  DC->StateChanged();
  return RegionComplexity(*dc.Clip);
}

// A partial overlap is enough: any pixel shared with the visible area returns 1.
BOOL RectVisible(HDC DC, const TRect* Rect) {
  if (!DC || !Rect) return 0;
  const QRegion r = LogicalToDevice(DC, Rect->Left, Rect->Top, Rect->Right, Rect->Bottom);
  QRegion vis = CurrentClip(DC);
  const QRect bounds = DC->DC().DeviceBounds();
  // Empty bounds do not narrow the result; the clip region then decides alone.
  if (!bounds.isEmpty()) vis = vis.intersected(bounds);
  return vis.intersects(r) ? 1 : 0;
}

BOOL PtVisible(HDC DC, Integer X, Integer Y) {
  if (!DC) return 0;
  const QPoint p = DC->DeviceTransform().map(QPoint(X, Y));
  const QRect bounds = DC->DC().DeviceBounds();
  if (!bounds.isEmpty() && !bounds.contains(p)) return 0;
  return CurrentClip(DC).contains(p) ? 1 : 0;
}

// ---- state stack -----------------------------------------------------------------------------------------------
Integer SaveDC(HDC DC) {
  if (!DC) return 0;
  TCanvasDC& d = DC->DC();
  // The values are matched to the fields by position, so their order here must follow Saved. A new
  // state value has to be added in this list and in RestoreDC.
  d.Stack.push_back(TCanvasDC::Saved{d.TextColor, d.BkColor, d.BkMode, d.TextAlign, d.Rop2, d.CharExtra, d.StretchMode,
                                     d.PenPos, d.MapMode, d.WindowOrg, d.ViewportOrg, d.WindowExt, d.ViewportExt,
                                     d.GraphicsMode, d.World, d.Layout, d.Clip});
  return Integer(d.Stack.size());
}

BOOL RestoreDC(HDC DC, Integer SavedDC) {
  if (!DC) return 0;
  TCanvasDC& d = DC->DC();
  const Integer depth = Integer(d.Stack.size());
  // A negative number counts back from the newest save: at depth 3, -1 selects level 3 and -2
  // level 2. Zero and numbers beyond the depth are refused by the next line.
  const Integer target = SavedDC < 0 ? depth + SavedDC + 1 : SavedDC;
  if (target < 1 || target > depth) return 0;
  // Copied, not referenced, because the following resize destroys the entry. The resize also
  // discards every later save: restoring level 1 at depth 3 leaves the stack empty.
  const TCanvasDC::Saved s = d.Stack[size_t(target - 1)];
  d.Stack.resize(size_t(target - 1));
  d.TextColor = s.TextColor;
  d.BkColor = s.BkColor;
  d.BkMode = s.BkMode;
  d.TextAlign = s.TextAlign;
  d.Rop2 = s.Rop2;
  d.CharExtra = s.CharExtra;
  d.StretchMode = s.StretchMode;
  d.PenPos = s.PenPos;
  d.MapMode = s.MapMode;
  d.WindowOrg = s.WindowOrg;
  d.ViewportOrg = s.ViewportOrg;
  d.WindowExt = s.WindowExt;
  d.ViewportExt = s.ViewportExt;
  d.GraphicsMode = s.GraphicsMode;
  d.World = s.World;
  d.Layout = s.Layout;
  d.Clip = s.Clip;
  DC->StateChanged();
  return 1;
}

// ---- mapping modes and transforms ----------------------------------------------------------------------------
namespace {
// Isotropic mapping keeps equal scales on both axes: the larger viewport extent shrinks.
void AdjustIsotropic(TCanvasDC& D) {
  // A zero window extent would be a divisor below, so such a state is left alone.
  if (D.MapMode != MM_ISOTROPIC || !D.WindowExt.cx || !D.WindowExt.cy) return;
  const double sx = double(D.ViewportExt.cx) / D.WindowExt.cx;
  const double sy = double(D.ViewportExt.cy) / D.WindowExt.cy;
  // The axis with the larger scale is reduced to the other one. Window 100 x 100 with viewport 200
  // x 50 has scales 2 and 0.5, so the viewport's width becomes 0.5 * 100 = 50.
  if (std::abs(sx) > std::abs(sy)) {
    const double v = std::abs(sy) * D.WindowExt.cx;
    D.ViewportExt.cx = Integer(std::lround(sx < 0 ? -std::abs(v) : std::abs(v)));
  } else if (std::abs(sy) > std::abs(sx)) {
    const double v = std::abs(sx) * D.WindowExt.cy;
    D.ViewportExt.cy = Integer(std::lround(sy < 0 ? -std::abs(v) : std::abs(v)));
  }
}
}  // namespace

Integer SetMapMode(HDC DC, Integer Mode) {
  if (!DC || Mode < MM_TEXT || Mode > MM_ANISOTROPIC) return 0;
  TCanvasDC& d = DC->DC();
  const Integer old = d.MapMode;
  // Applies on the way from a fixed mode to one with free extents. Going between the two free
  // modes keeps the extents, though AdjustIsotropic may then shrink the viewport.
  if (Mode != old && (Mode == MM_ISOTROPIC || Mode == MM_ANISOTROPIC) && old != MM_ISOTROPIC && old != MM_ANISOTROPIC) {
    // The extents carry the scale of the mode left behind.
    double sx, sy;
    // Read while MapMode still holds the old mode, since it is that mode's scale which is to be
    // carried over.
    d.PageScale(sx, sy);
    // Extents are integers, so a fractional scale needs a large base: 0.0378 is kept as 378 /
    // 10000, while a base of 1 would round it to 0.
    const Integer base = old == MM_TEXT ? 1 : 10000;
    d.WindowExt = TSize(base, base);
    d.ViewportExt = TSize(Integer(std::lround(sx * base)), Integer(std::lround(sy * base)));
  }
  d.MapMode = Mode;
  AdjustIsotropic(d);
  DC->StateChanged();
  return old;
}
Integer GetMapMode(HDC DC) { return DC ? DC->DC().MapMode : 0; }

BOOL SetWindowExtEx(HDC DC, Integer X, Integer Y, TSize* Old) {
  if (!DC) return 0;
  TCanvasDC& d = DC->DC();
  if (Old) *Old = d.WindowExt;
  // In the fixed modes the extents can't be changed. The call still reports success, and Old has
  // been filled.
  if (d.MapMode != MM_ISOTROPIC && d.MapMode != MM_ANISOTROPIC) return 1;
  // An extent of zero would leave the axis without a usable scale.
  if (X == 0 || Y == 0) return 0;
  d.WindowExt = TSize(X, Y);
  AdjustIsotropic(d);
  DC->StateChanged();
  return 1;
}
BOOL GetWindowExtEx(HDC DC, TSize* Size) {
  if (!DC || !Size) return 0;
  *Size = DC->DC().WindowExt;
  return 1;
}
BOOL SetViewportExtEx(HDC DC, Integer X, Integer Y, TSize* Old) {
  if (!DC) return 0;
  TCanvasDC& d = DC->DC();
  if (Old) *Old = d.ViewportExt;
  if (d.MapMode != MM_ISOTROPIC && d.MapMode != MM_ANISOTROPIC) return 1;
  if (X == 0 || Y == 0) return 0;
  d.ViewportExt = TSize(X, Y);
  // In isotropic mode the stored extent can be smaller than the one asked for: with a window of
  // 100 x 100, 300 x 200 becomes 200 x 200. The shrinking is not undone when the window extent
  // changes later, so set the window extent first.
  AdjustIsotropic(d);
  DC->StateChanged();
  return 1;
}
BOOL GetViewportExtEx(HDC DC, TSize* Size) {
  if (!DC || !Size) return 0;
  *Size = DC->DC().ViewportExt;
  return 1;
}
BOOL SetWindowOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old) {
  if (!DC) return 0;
  if (Old) *Old = DC->DC().WindowOrg;
  // Unlike the extents, an origin may be set in every mapping mode.
  DC->DC().WindowOrg = TPoint(X, Y);
  DC->StateChanged();
  return 1;
}
BOOL GetWindowOrgEx(HDC DC, TPoint* Point) {
  if (!DC || !Point) return 0;
  *Point = DC->DC().WindowOrg;
  return 1;
}
BOOL SetViewportOrgEx(HDC DC, Integer X, Integer Y, TPoint* Old) {
  if (!DC) return 0;
  if (Old) *Old = DC->DC().ViewportOrg;
  DC->DC().ViewportOrg = TPoint(X, Y);
  DC->StateChanged();
  return 1;
}
BOOL GetViewportOrgEx(HDC DC, TPoint* Point) {
  if (!DC || !Point) return 0;
  *Point = DC->DC().ViewportOrg;
  return 1;
}
// Goes through SetWindowOrgEx, so Old receives the origin from before the shift.
BOOL OffsetWindowOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old) {
  if (!DC) return 0;
  const TPoint o = DC->DC().WindowOrg;
  return SetWindowOrgEx(DC, o.X + DX, o.Y + DY, Old);
}
BOOL OffsetViewportOrgEx(HDC DC, Integer DX, Integer DY, TPoint* Old) {
  if (!DC) return 0;
  const TPoint o = DC->DC().ViewportOrg;
  return SetViewportOrgEx(DC, o.X + DX, o.Y + DY, Old);
}

// Converts the points in place, rounding to whole device units. A null array is accepted when
// Count is 0.
BOOL LPtoDP(HDC DC, TPoint* Points, Integer Count) {
  if (!DC || (!Points && Count > 0)) return 0;
  const QTransform t = DC->DeviceTransform();
  for (Integer i = 0; i < Count; ++i) {
    const QPointF p = t.map(QPointF(Points[i].X, Points[i].Y));
    Points[i] = TPoint(Integer(std::lround(p.x())), Integer(std::lround(p.y())));
  }
  return 1;
}

BOOL DPtoLP(HDC DC, TPoint* Points, Integer Count) {
  if (!DC || (!Points && Count > 0)) return 0;
  bool ok = false;
  // A transform without an inverse ends the call before any point is changed. Rounding makes the
  // way back inexact: at a scale of 0.5, logical 3 becomes device 2, which maps back to 4.
  const QTransform t = DC->DeviceTransform().inverted(&ok);
  if (!ok) return 0;
  for (Integer i = 0; i < Count; ++i) {
    const QPointF p = t.map(QPointF(Points[i].X, Points[i].Y));
    Points[i] = TPoint(Integer(std::lround(p.x())), Integer(std::lround(p.y())));
  }
  return 1;
}

// GM_ADVANCED must be set before SetWorldTransform or ModifyWorldTransform, which otherwise return
// 0.
Integer SetGraphicsMode(HDC DC, Integer Mode) {
  if (!DC || (Mode != GM_COMPATIBLE && Mode != GM_ADVANCED)) return 0;
  TCanvasDC& d = DC->DC();
  // Back to the compatible mode only with an identity world transform.
  if (Mode == GM_COMPATIBLE && !d.World.isIdentity()) return 0;
  const Integer old = d.GraphicsMode;
  d.GraphicsMode = Mode;
  DC->StateChanged();
  return old;
}
Integer GetGraphicsMode(HDC DC) { return DC ? DC->DC().GraphicsMode : 0; }

BOOL SetWorldTransform(HDC DC, const XFORM* Form) {
  if (!DC || !Form || DC->DC().GraphicsMode != GM_ADVANCED) return 0;
  // XFORM and QTransform both use x' = x * m11 + y * m21 + dx, so the fields are passed on in the
  // same order.
  const QTransform t(Form->eM11, Form->eM12, Form->eM21, Form->eM22, Form->eDx, Form->eDy);
  // A matrix that flattens the plane is refused, as device points could not be mapped back through
  // it.
  if (!t.isInvertible()) return 0;
  DC->DC().World = t;
  DC->StateChanged();
  return 1;
}

BOOL GetWorldTransform(HDC DC, XFORM* Form) {
  if (!DC || !Form) return 0;
  // The matrix is kept in double precision but returned as Single, so values read back may be
  // slightly rounded.
  const QTransform& t = DC->DC().World;
  *Form = XFORM{Single(t.m11()), Single(t.m12()), Single(t.m21()), Single(t.m22()), Single(t.dx()), Single(t.dy())};
  return 1;
}

BOOL ModifyWorldTransform(HDC DC, const XFORM* Form, DWORD Mode) {
  if (!DC || DC->DC().GraphicsMode != GM_ADVANCED) return 0;
  TCanvasDC& d = DC->DC();
  // Form is not looked at for MWT_IDENTITY and may be null.
  if (Mode == MWT_IDENTITY) {
    d.World = QTransform();
  } else {
    if (!Form) return 0;
    const QTransform t(Form->eM11, Form->eM12, Form->eM21, Form->eM22, Form->eDx, Form->eDy);
    // With QTransform the left factor acts first. If World moves by 10 and Form scales by 2, x = 1
    // becomes 12 for the left product (scaled, then moved) and 22 for the right one (moved, then
    // scaled).
    if (Mode == MWT_LEFTMULTIPLY)
      d.World = t * d.World;
    else if (Mode == MWT_RIGHTMULTIPLY)
      d.World = d.World * t;
    else
      return 0;
  }
  DC->StateChanged();
  return 1;
}

DWORD SetLayout(HDC DC, DWORD Layout) {
  if (!DC) return GDI_ERROR;
  const DWORD old = DC->DC().Layout;
  DC->DC().Layout = Layout;
  DC->StateChanged();
  return old;
}
DWORD GetLayout(HDC DC) { return DC ? DC->DC().Layout : GDI_ERROR; }

Integer GetDeviceCaps(HDC DC, Integer Index) { return DC ? DC->GetDeviceCaps(Index) : 0; }
