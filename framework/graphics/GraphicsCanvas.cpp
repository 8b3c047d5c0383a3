// TCanvas over QPainter: the device-context state, shapes, pixels, block transfers and device capabilities.
// Shapes follow the platform's pixel rules: a rectangle (L, T, R, B) covers columns L..R-1 and rows
// T..B-1, LineTo leaves out its end point.
#include <QGuiApplication>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsInternal.h"

using namespace graphics_detail;

// Draws shapes, pictures and single pixels for a canvas by keeping device-context state apart from
// the QPainter that does the work. State sits in the shared TCanvasDC. Painter() opens a painter
// on demand, applies clip and transform when they are marked stale, and hands it to the drawing
// method, which then sets its own pen, brush and raster operation. Picture transfers pass through
// BltImage to DrawImageBounded, which cuts them to what the device can show. Code that changes
// clip or mapping must call StateChanged before the next drawing, and a device must stay alive
// until it is replaced or the painter is released.
IMPLEMENT_CLASS(TCanvas, TPersistent)

// ---- device-context state -----------------------------------------------------------------------------
namespace {
// The canvas's own device wins over that of an attached painter. SetDevice, SwapDevice and
// AttachPainter set one and clear the other, so at most one is present after they run.
QPaintDevice* PaintDeviceOf(const TCanvasDC& DC) {
  if (DC.Device) return DC.Device;
  if (DC.External) return DC.External->device();
  return nullptr;
}

// A missing device counts as a pixel device, which lets callers use 96 dpi without touching the
// null pointer.
bool IsPixelDevice(const QPaintDevice* D) {
  if (!D) return true;
  const int t = D->devType();
  return t == QInternal::Image || t == QInternal::Pixmap || t == QInternal::Widget;
}

}  // namespace

// Gives device pixels per logical unit for the current mapping mode. Image, pixmap and widget
// count as 96 dpi whatever Qt reports; other devices use their own logical resolution.
void TCanvasDC::PageScale(double& SX, double& SY) const {
  double dpiX = 96, dpiY = 96;
  if (const QPaintDevice* d = PaintDeviceOf(*this); d && !IsPixelDevice(d)) {
    dpiX = d->logicalDpiX();
    dpiY = d->logicalDpiY();
  }
  switch (MapMode) {
    case MM_LOMETRIC:
      // A unit is a tenth of a millimetre, 254 to the inch, so at 96 dpi 254 units make 96 pixels.
      // The metric, English and twips modes count y upwards, hence the negative vertical scale.
      SX = dpiX / 254.0;
      SY = -dpiY / 254.0;
      return;
    case MM_HIMETRIC:
      SX = dpiX / 2540.0;
      SY = -dpiY / 2540.0;
      return;
    case MM_LOENGLISH:
      SX = dpiX / 100.0;
      SY = -dpiY / 100.0;
      return;
    case MM_HIENGLISH:
      SX = dpiX / 1000.0;
      SY = -dpiY / 1000.0;
      return;
    case MM_TWIPS:
      SX = dpiX / 1440.0;
      SY = -dpiY / 1440.0;
      return;
    case MM_ISOTROPIC:
    case MM_ANISOTROPIC:
      // Both modes take the plain ratio of the two extents, so a viewport of 200 over a window of
      // 100 doubles lengths. A zero window extent falls back to 1 instead of dividing by zero.
      SX = WindowExt.cx ? double(ViewportExt.cx) / WindowExt.cx : 1.0;
      SY = WindowExt.cy ? double(ViewportExt.cy) / WindowExt.cy : 1.0;
      return;
    default:
      SX = 1;
      SY = 1;
      return;
  }
}

QTransform TCanvasDC::Transform() const {
  double sx, sy;
  PageScale(sx, sy);
  // Maps x to (x - WindowOrg.X) * sx + ViewportOrg.X. With a window origin of 10, a viewport
  // origin of 100 and a scale of 2, x = 15 lands on 15 * 2 + 100 - 20 = 110.
  QTransform page(sx, 0, 0, sy, ViewportOrg.X - WindowOrg.X * sx, ViewportOrg.Y - WindowOrg.Y * sy);
  // Qt applies the left factor first, so the world transform acts on logical coordinates before
  // the page mapping. Outside advanced mode World is ignored, even if it is set.
  QTransform t = GraphicsMode == GM_ADVANCED ? World * page : page;
  // Right-to-left layout mirrors last, in device pixels: on a device 200 wide, x = 0 goes to 200.
  // This makes the result depend on the device's present width.
  if (Layout & LAYOUT_RTL) t = t * QTransform(-1, 0, 0, 1, DeviceWidth(), 0);
  return t;
}

QRect TCanvasDC::DeviceBounds() const {
  if (const QPaintDevice* d = PaintDeviceOf(*this)) return QRect(0, 0, d->width(), d->height());
  return QRect();
}

Integer TCanvasDC::DeviceWidth() const { return DeviceBounds().width(); }

// Leaves text colour, background colour and Rop2 alone. SetDevice and AttachPainter therefore call
// Refresh afterwards, which takes them from the font, pen and brush and may also turn BkMode to
// transparent again.
void TCanvasDC::Reset() {
  BkMode = OPAQUE;
  TextAlign = TA_LEFT | TA_TOP;
  CharExtra = 0;
  StretchMode = BLACKONWHITE;
  PenPos = TPoint();
  MapMode = MM_TEXT;
  WindowOrg = ViewportOrg = TPoint();
  // Extents of 1 by 1 make the isotropic and anisotropic modes start at scale 1 until other
  // extents are set.
  WindowExt = ViewportExt = TSize(1, 1);
  GraphicsMode = GM_COMPATIBLE;
  World = QTransform();
  Layout = 0;
  Clip.reset();
  Stack.clear();
  Applied = false;
}

namespace {
const QRectF LimitBox(-graphics_detail::DeviceLimit, -graphics_detail::DeviceLimit, 2 * graphics_detail::DeviceLimit,
                      2 * graphics_detail::DeviceLimit);

// Checked before geometry is compared or cut, because comparisons with NaN are false and an
// infinite box has no usable intersection.
bool Finite(const QRectF& R) {
  return std::isfinite(R.x()) && std::isfinite(R.y()) && std::isfinite(R.width()) && std::isfinite(R.height());
}
}  // namespace

// ---- Qt forms of the objects ---------------------------------------------------------------------------
namespace graphics_detail {

// Width 0 and 1 both give a line one unit wide, but only width 0 is cosmetic and stays one pixel
// under scaling. Dash lengths count in pen widths, so these patterns are pixels for an unscaled
// thin pen.
QPen MakeQPen(const TPen* Pen) {
  const TPenStyle style = Pen->Style();
  if (style == psClear) return QPen(Qt::NoPen);
  QPen p(ColorToQColor(Pen->Color()));
  const Integer w = Pen->Width();
  p.setWidth(std::max(1, w));
  if (w <= 1) {
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    // The platform's cosmetic dash patterns (dash 18/6, dot 3/3 ...); wider pens draw solid.
    switch (style) {
      case psDash:
        p.setDashPattern({18, 6});
        break;
      case psDot:
        p.setDashPattern({3, 3});
        break;
      case psDashDot:
        p.setDashPattern({9, 6, 3, 6});
        break;
      case psDashDotDot:
        p.setDashPattern({9, 3, 3, 3, 3, 3});
        break;
      case psAlternate:
        p.setDashPattern({1, 1});
        break;
      default:
        break;
    }
    if (w == 0) p.setCosmetic(true);
  } else {
    // Pens wider than 1 get round ends and joins and ignore the dash styles, so psDot with width 3
    // draws a solid line.
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
  }
  return p;
}

// A non-empty bitmap takes precedence over style and colour, so a brush whose style is bsClear
// still paints when it carries one.
QBrush MakeQBrush(const TBrush* Brush) {
  if (Brush->Bitmap() && !Brush->Bitmap()->Empty()) return QBrush(Brush->Bitmap()->ToImage());
  const QColor c = ColorToQColor(Brush->Color());
  switch (Brush->Style()) {
    case bsClear:
      return QBrush(Qt::NoBrush);
    case bsHorizontal:
      return QBrush(c, Qt::HorPattern);
    case bsVertical:
      return QBrush(c, Qt::VerPattern);
    case bsFDiagonal:
      return QBrush(c, Qt::BDiagPattern);
    case bsBDiagonal:
      return QBrush(c, Qt::FDiagPattern);
    case bsCross:
      return QBrush(c, Qt::CrossPattern);
    case bsDiagCross:
      return QBrush(c, Qt::DiagCrossPattern);
    default:
      return QBrush(c);
  }
}

Integer PenModeToRop2(TPenMode Mode) {
  // Indexed by the ordinal of TPenMode, so the order here has to match the enum's declaration.
  // Ordinal 4 gives R2_COPYPEN and 14 gives R2_XORPEN; a value outside 0..15 falls back to
  // R2_COPYPEN.
  static const Integer map[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  const int i = int(Mode);
  return (i >= 0 && i < 16) ? map[i] : R2_COPYPEN;
}

// When Skip comes back true nothing may be drawn and the returned mode has no meaning. R2_BLACK,
// R2_WHITE and R2_COPYPEN all reach the default; ShapePainter makes the first two work by changing
// the pen colour.
QPainter::CompositionMode Rop2ToComposition(Integer Rop2, bool& Skip) {
  Skip = false;
  switch (Rop2) {
    case R2_NOP:
      Skip = true;
      return QPainter::CompositionMode_SourceOver;
    case R2_NOT:
      return QPainter::RasterOp_NotDestination;
    case R2_NOTCOPYPEN:
      return QPainter::RasterOp_NotSource;
    case R2_MERGEPENNOT:
      return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MASKPENNOT:
      return QPainter::RasterOp_SourceAndNotDestination;
    case R2_MERGENOTPEN:
      return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MASKNOTPEN:
      return QPainter::RasterOp_NotSourceAndDestination;
    case R2_MERGEPEN:
      return QPainter::RasterOp_SourceOrDestination;
    case R2_NOTMERGEPEN:
      return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKPEN:
      return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTMASKPEN:
      return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_XORPEN:
      return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTXORPEN:
      return QPainter::RasterOp_NotSourceXorDestination;
    default:
      return QPainter::CompositionMode_SourceOver;
  }
}

// The result points at the canvas's own device, not at a copy, and is null for a pixmap, widget,
// printer or missing device. Code that writes through it has to mind a painter still open on the
// same image.
QImage* CanvasImage(TCanvas* Canvas) {
  QPaintDevice* d = PaintDeviceOf(Canvas->DC());
  if (d && d->devType() == QInternal::Image) return static_cast<QImage*>(d);
  return nullptr;
}

// Returns the device pixels under a logical rectangle, or a null image when there is no device,
// the box is out of bounds, or the device type cannot be read back.
QImage GrabCanvas(TCanvas* Canvas, const TRect& Rect) {
  QPaintDevice* d = PaintDeviceOf(Canvas->DC());
  if (!d) return QImage();
  TRect r = Rect;
  r.NormalizeRect();
  // The picture comes in device pixels, so its size can differ from Rect: under a scale of 2 a 10
  // by 10 rectangle yields 20 by 20 pixels. Callers must take the size from the image.
  const QRectF devF = Canvas->DeviceTransform().mapRect(QRectF(r.Left, r.Top, r.Width(), r.Height()));
  // Pixels beyond the device read as black; a box beyond the limits is not a picture anyone can hold.
  if (!Finite(devF) || !LimitBox.contains(devF) || devF.width() * devF.height() > double(1 << 28)) return QImage();
  const QRect dev = devF.toRect();
  switch (d->devType()) {
    case QInternal::Image:
      return static_cast<QImage*>(d)->copy(dev);
    case QInternal::Pixmap:
      return static_cast<QPixmap*>(d)->copy(dev).toImage();
    case QInternal::Widget:
      return static_cast<QWidget*>(d)->grab(dev).toImage();
    default:
      return QImage();
  }
}

namespace {
// Font size in pixels of the painter's device.
double FontPixels(const QPainter* P, const QFont& Font) {
  // A font set in pixels has no point size, so that case goes first. Otherwise points are
  // converted by the device's resolution: 10 points give 13.3 pixels at 96 dpi and 83.3 at 600.
  if (Font.pixelSize() > 0) return Font.pixelSize();
  const QPaintDevice* d = P->device();
  return Font.pointSizeF() * (d ? d->logicalDpiY() : 96) / 72.0;
}

}  // namespace

// Returns the larger singular value of the 2 by 2 part, the longest a unit length can become in
// any direction; translation plays no part. Scaling by 3 and 2 gives sum = 13 and det = 6, then
// sqrt((13 + sqrt(169 - 144)) / 2) = 3.
double TransformStretch(const QTransform& T) {
  const double a = T.m11(), b = T.m12(), c = T.m21(), d = T.m22();
  const double sum = a * a + b * b + c * c + d * d, det = std::abs(a * d - b * c);
  // For a pure rotation or an even scale the inner difference is zero, and rounding can push it
  // just below; the max keeps the square root from returning NaN.
  return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
}

bool GlyphsFit(const QTransform& Transform, double PixelSize) {
  // The most and the least the transform stretches a length (its singular values).
  const double most = TransformStretch(Transform);
  // The determinant is the product of both singular values, so dividing by the larger leaves the
  // smaller: 6 / 3 = 2 for a scale of 3 and 2. A transform that flattens everything gives 0 and
  // fails the legibility test below.
  const double least = most > 0 ? std::abs(Transform.determinant()) / most : 0;
  const double large = std::abs(PixelSize) * most, small = std::abs(PixelSize) * least;
  // Glyphs under half a pixel across are not legible; squeezed to that in one direction only they make the
  // glyph cache render an empty bitmap it then copies from. Glyphs stretched far more one way than the other
  // are not text either, and the glyph cache, which takes them by their area, fills rotated ones pixel by
  // pixel over their whole bounding box.
  return std::isfinite(large) && large <= MaxGlyphPixels && small >= 0.5 && large <= MaxGlyphAspect * small;
}

// On false the painter keeps its former font, so the caller has to leave the text out instead of
// drawing it anyway. The test uses the combined transform, so set the mapping before the font.
bool SetPainterFont(QPainter* P, const QFont& Font) {
  if (!P || !GlyphsFit(P->combinedTransform(), FontPixels(P, Font))) return false;
  P->setFont(Font);
  return true;
}

double PainterGlyphPixels(const QPainter* P, const QFont& Font) {
  return FontPixels(P, Font) * TransformStretch(P->combinedTransform());
}

// At is the start of the baseline. Font and pen must already be set on the painter, since size,
// shape and colour are read from it.
void DrawGlyphs(QPainter* P, const QPointF& At, const QString& Text) {
  if (PainterGlyphPixels(P, P->font()) <= MaxCachedGlyphPixels && FontPixels(P, P->font()) <= MaxCachedFontPixels) {
    P->drawText(At, Text);
    return;
  }
  // Text too large for the glyph cache is turned into outlines and filled. The fill takes the
  // pen's colour so that both ways look alike.
  QPainterPath path;
  path.addText(At, P->font(), Text);
  P->fillPath(path, P->pen().color());
}

namespace {

// The device box of a logical rectangle.
QRectF DeviceBox(const QTransform& T, const QRectF& R) { return T.mapRect(R.normalized()); }

// The part of the device a blit can reach: the pixels of a raster or printer device within the limits; all
// of the limits on devices that record (a metafile keeps what lies beyond its nominal size).
QRectF ReachableDevice(const QPainter* P) {
  const QPaintDevice* d = P->device();
  // A device without a size gives no useful bounds, so only the general limits apply.
  if (!d || d->width() <= 0 || d->height() <= 0) return LimitBox;
  switch (d->devType()) {
    case QInternal::Image:
    case QInternal::Pixmap:
    case QInternal::Widget:
    case QInternal::Printer:
      return QRectF(0, 0, d->width(), d->height()).intersected(LimitBox);
    default:
      return LimitBox;
  }
}
}  // namespace

// Non-finite boxes count as outside, so callers send them down the path that cuts or drops them.
bool WithinDeviceLimit(const QTransform& Transform, const QRectF& Rect) {
  const QRectF b = DeviceBox(Transform, Rect);
  return Finite(b) && LimitBox.contains(b);
}

// Fills what can be seen of a rectangle that may be far larger than the device. An empty
// rectangle, including one of negative width or height, draws nothing.
void FillBounded(QPainter* P, const QRectF& Rect, const QBrush& Brush) {
  if (!P || Rect.isEmpty()) return;
  if (WithinDeviceLimit(P->worldTransform(), Rect)) {
    P->fillRect(Rect, Brush);
    return;
  }
  // Only the part within the limits, filled in device space.
  const QTransform t = P->worldTransform();
  if (t.type() > QTransform::TxScale) return;  // a rotated box that large covers no page sensibly
  const QRectF dev = DeviceBox(t, Rect).intersected(ReachableDevice(P));
  if (!Finite(dev) || dev.isEmpty()) return;
  P->save();
  // The cut box is already in device pixels, so the mapping must be off while it is filled or it
  // would be applied twice. The save and restore around it bring the mapping back.
  P->setWorldTransform(QTransform());
  P->fillRect(dev, Brush);
  P->restore();
}

// Narrows the clip already on the painter and never widens it. An oversized rectangle is first cut
// to the reachable device, carried back into logical coordinates by the inverse transform.
void ClipBounded(QPainter* P, const QRectF& Rect) {
  if (!P) return;
  const QTransform t = P->worldTransform();
  if (WithinDeviceLimit(t, Rect)) {
    P->setClipRect(Rect, Qt::IntersectClip);
    return;
  }
  bool invertible = false;
  const QTransform back = t.inverted(&invertible);
  QRectF r = Rect.normalized();
  // A transform without an inverse leaves the rectangle uncut, as there is no way back from device
  // space.
  if (invertible) r = r.intersected(back.mapRect(ReachableDevice(P)));
  // A rectangle that is not finite becomes an empty clip, so later drawing shows nothing instead
  // of running unclipped.
  if (!Finite(r)) r = QRectF();
  P->setClipRect(r, Qt::IntersectClip);
}

// Draws the Source part of Image into Dest, both of which may have negative sizes to ask for
// mirroring. It cuts first to the image, then to the device, so neither the scaler nor the
// mirroring handles pixels that cannot appear. Painter state is saved and restored around the
// drawing.
void DrawImageBounded(QPainter* P, const QRectF& Dest, const QImage& Image, const QRectF& Source,
                      QPainter::CompositionMode Mode, double Opacity, bool Smooth) {
  if (!P || Image.isNull() || !Finite(Dest) || !Finite(Source)) return;
  if (Dest.width() == 0 || Dest.height() == 0 || Source.width() == 0 || Source.height() == 0) return;
  // Opposite directions of the two rectangles mirror the picture.
  bool mirrorX = (Dest.width() < 0) != (Source.width() < 0);
  bool mirrorY = (Dest.height() < 0) != (Source.height() < 0);
  QRectF d = Dest.normalized(), s = Source.normalized();
  // Only pixels of the image are read; the destination shrinks with the source.
  const QRectF si = s.intersected(QRectF(Image.rect()));
  if (si.isEmpty()) return;
  {
    // The cut source edges are expressed as fractions of the old width and applied to the
    // destination. With a 10-pixel image, source -10..10 and destination 0..100, the fractions are
    // 0.5 and 1, leaving 50..100. Mirrored, the same part lands on 0..50.
    const double fx0 = (si.left() - s.left()) / s.width(), fx1 = (si.right() - s.left()) / s.width();
    const double fy0 = (si.top() - s.top()) / s.height(), fy1 = (si.bottom() - s.top()) / s.height();
    const double x0 = mirrorX ? d.right() - fx1 * d.width() : d.left() + fx0 * d.width();
    const double y0 = mirrorY ? d.bottom() - fy1 * d.height() : d.top() + fy0 * d.height();
    d = QRectF(x0, y0, (fx1 - fx0) * d.width(), (fy1 - fy0) * d.height());
    s = si;
  }
  const QTransform t = P->worldTransform();
  if (t.type() > QTransform::TxScale) {
    // Rotated or sheared (advanced-mode metafiles): Qt transforms the picture; one beyond the limits is not
    // drawn.
    if (!WithinDeviceLimit(t, d)) return;
    QImage img = Image;
    if (mirrorX || mirrorY) {
      const QRect crop = s.toAlignedRect();
      // Only the used part is copied and mirrored, so the source rectangle has to follow it into
      // the new coordinates.
      img = Image.copy(crop).mirrored(mirrorX, mirrorY);
      s.translate(-crop.left(), -crop.top());
      // Mirroring turns the distance from the right edge into the distance from the left. A source
      // of 2.25..5.5 has the crop 2..6, moves to 0.25..3.5, and becomes 0.5..3.75 in the mirrored
      // crop.
      if (mirrorX) s.moveLeft(crop.width() - s.right());
      if (mirrorY) s.moveTop(crop.height() - s.bottom());
    }
    P->save();
    P->setCompositionMode(Mode);
    P->setOpacity(Opacity);
    P->setRenderHint(QPainter::SmoothPixmapTransform, Smooth);
    P->drawImage(d, img, s);
    P->restore();
    return;
  }
  // Axis-aligned: the destination in device pixels; a mapping that runs right to left or bottom to top
  // mirrors the picture once more.
  const QRectF dev = DeviceBox(t, d);
  // Two mirrorings cancel. In a metric mode y runs upwards, so a Dest with Top 0 and Bottom -100
  // has negative height and sets mirrorY; the negative m22 clears it again and the picture stands
  // upright.
  if (t.m11() < 0) mirrorX = !mirrorX;
  if (t.m22() < 0) mirrorY = !mirrorY;
  const QRectF vis = dev.intersected(ReachableDevice(P));
  // A visible part with some area also proves that dev has width and height, which the divisions
  // by them below depend on.
  if (!Finite(dev) || vis.isEmpty()) return;
  // The source part that lands in the visible part.
  const double kx = s.width() / dev.width(), ky = s.height() / dev.height();
  // For dev -100..100, source 0..20 and visible 0..100, kx is 0.1 and the visible half needs
  // source 10..20.
  double sx0 = s.left() + (vis.left() - dev.left()) * kx, sx1 = s.left() + (vis.right() - dev.left()) * kx;
  double sy0 = s.top() + (vis.top() - dev.top()) * ky, sy1 = s.top() + (vis.bottom() - dev.top()) * ky;
  if (mirrorX) {
    // Mirrored, the visible right side shows the left of the source, so distances run back from
    // the right edge: in the same example 20 - 200 * 0.1 = 0 to 20 - 100 * 0.1 = 10.
    sx0 = s.right() - (vis.right() - dev.left()) * kx;
    sx1 = s.right() - (vis.left() - dev.left()) * kx;
  }
  if (mirrorY) {
    sy0 = s.bottom() - (vis.bottom() - dev.top()) * ky;
    sy1 = s.bottom() - (vis.top() - dev.top()) * ky;
  }
  // The crop grows to whole pixels around the fractional source box, and px0 and py0 below keep
  // the offset inside it. Without them a zoomed picture would shift by up to a source pixel. The
  // intersection catches edges that rounding pushed past the image.
  const QRect crop = QRectF(QPointF(sx0, sy0), QPointF(sx1, sy1)).toAlignedRect().intersected(Image.rect());
  if (crop.isEmpty()) return;
  QImage part = Image.copy(crop);
  if (mirrorX || mirrorY) part = part.mirrored(mirrorX, mirrorY);
  // The visible source rectangle within the (mirrored) part.
  double px0 = sx0 - crop.left(), py0 = sy0 - crop.top();
  const double pw = sx1 - sx0, ph = sy1 - sy0;
  if (mirrorX) px0 = crop.width() - (sx1 - crop.left());
  if (mirrorY) py0 = crop.height() - (sy1 - crop.top());
  P->save();
  // From here the target is in device pixels, with scale and mirroring already worked in, so the
  // world transform has to be off.
  P->setWorldTransform(QTransform());
  P->setCompositionMode(Mode);
  P->setOpacity(Opacity);
  // 1 / kx is the number of device pixels one source pixel covers: two source pixels over 4000
  // give 2000. Shrinking gives values below 1.
  if (1 / kx <= MaxBltScale && 1 / ky <= MaxBltScale) {
    P->setRenderHint(QPainter::SmoothPixmapTransform, Smooth);
    P->drawImage(vis, part, QRectF(px0, py0, pw, ph));
  } else {
    // A pixel stretched over more than the scaler takes (a few pixels cover the device): each one is a filled
    // rectangle.
    const double ex = 1 / kx, ey = 1 / ky;
    // Each cell starts at its pixel's distance from px0 times the cell size, cut to the visible
    // part. With px0 = 0.5 and ex = 2000, pixel 0 would cover -1000..1000 and keeps 0..1000, and
    // pixel 1 covers 1000..3000. Smoothing has no effect here.
    for (int y = 0; y < part.height(); ++y)
      for (int x = 0; x < part.width(); ++x) {
        const QRectF cell = QRectF(vis.left() + (x - px0) * ex, vis.top() + (y - py0) * ey, ex, ey).intersected(vis);
        if (!cell.isEmpty()) P->fillRect(cell, QColor::fromRgba(part.pixel(x, y)));
      }
  }
  P->restore();
}

// Chooses between alpha blending, where Mode.Rop is ignored, and a raster operation, where
// Mode.Opacity is. Draws nothing when the canvas has no usable painter.
void BltImage(TCanvas* Canvas, const TRect& Dest, const QImage& Image, const TRect& Source, const TBltMode& Mode) {
  if (Image.isNull()) return;
  QPainter* p = Canvas->Painter();
  if (!p) return;
  // One side is widened to double before subtracting, so rectangles with extreme corners cannot
  // overflow the integer type. The sign survives and tells DrawImageBounded about mirroring.
  const QRectF dest(Dest.Left, Dest.Top, double(Dest.Right) - Dest.Left, double(Dest.Bottom) - Dest.Top);
  const QRectF source(Source.Left, Source.Top, double(Source.Right) - Source.Left, double(Source.Bottom) - Source.Top);
  if (Mode.Blend) {
    DrawImageBounded(p, dest, Image, source, QPainter::CompositionMode_SourceOver, Mode.Opacity, Mode.Smooth);
    return;
  }
  QImage src = Image;
  QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
  bool raster = true;
  switch (Mode.Rop) {
    case SRCPAINT:
      mode = QPainter::RasterOp_SourceOrDestination;
      break;
    case SRCAND:
      mode = QPainter::RasterOp_SourceAndDestination;
      break;
    case SRCINVERT:
      mode = QPainter::RasterOp_SourceXorDestination;
      break;
    case SRCERASE:
      mode = QPainter::RasterOp_SourceAndNotDestination;
      break;
    case NOTSRCCOPY:
      mode = QPainter::RasterOp_NotSource;
      break;
    case NOTSRCERASE:
      mode = QPainter::RasterOp_NotSourceAndNotDestination;
      break;
    case MERGEPAINT:
      mode = QPainter::RasterOp_NotSourceOrDestination;
      break;
    case MERGECOPY: {
      // Source AND pattern: combined on a copy of the source part, which is then copied.
      const QRect part = QRect(QPoint(std::min(Source.Left, Source.Right), std::min(Source.Top, Source.Bottom)),
                               QPoint(std::max(Source.Left, Source.Right) - 1, std::max(Source.Top, Source.Bottom) - 1))
                             .intersected(Image.rect());
      // The corner-to-corner QRect includes its last pixel, hence the - 1 above: a source of 0..10
      // gives 10 columns, 0 to 9.
      if (part.isEmpty()) return;
      src = Image.copy(part).convertToFormat(QImage::Format_RGB32);
      QPainter q(&src);
      q.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      q.fillRect(src.rect(), MakeQBrush(Canvas->Brush()));
      // The painter must be finished before src is handed on, because q itself lives until the end
      // of the block.
      q.end();
      // The source box moves into the coordinates of the cut part but keeps its full size and
      // direction, so DrawImageBounded still shrinks or mirrors the destination correctly.
      QRectF s(source.translated(-part.left(), -part.top()));
      DrawImageBounded(p, dest, src, s, QPainter::CompositionMode_Source, 1.0, Mode.Smooth);
      return;
    }
    default:
      raster = false;
      break;  // SRCCOPY and anything unknown copy the source
  }
  // The bitwise operations combine colour channels directly, so the picture is first brought to
  // plain 32-bit colour without alpha. A plain copy skips this and keeps its format.
  if (raster && src.format() != QImage::Format_RGB32) src = src.convertToFormat(QImage::Format_RGB32);
  DrawImageBounded(p, dest, src, source, mode, 1.0, Mode.Smooth);
}

// Form for callers with only a raster code; scaling is smooth just when the canvas's stretch mode
// is HALFTONE.
void BltImage(TCanvas* Canvas, const TRect& Dest, const QImage& Image, const TRect& Source, DWORD Rop) {
  TBltMode m;
  m.Rop = Rop;
  m.Smooth = Canvas->DC().StretchMode == HALFTONE;
  BltImage(Canvas, Dest, Image, Source, m);
}

}  // namespace graphics_detail

// ---- TCanvas -------------------------------------------------------------------------------------------
TCanvas::TCanvas()
    : FFont(std::make_unique<TFont>()),
      FPen(std::make_unique<TPen>()),
      FBrush(std::make_unique<TBrush>()),
      FDC(std::make_unique<TCanvasDC>(this)) {
  FFont->SetOwner(this);
  FPen->SetOwner(this);
  FBrush->SetOwner(this);
  // The handlers hold this canvas's address and copy each change of font, pen or brush into the
  // device-context state, which is what the drawing methods read.
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
  FPen->OnChange = [this](TObject* S) { PenChanged(S); };
  FBrush->OnChange = [this](TObject* S) { BrushChanged(S); };
  // The handlers only run on later changes, so the starting values are copied once here.
  Refresh();
}

// Ending the painter still touches the device, so a device set on the canvas has to outlive it or
// be detached first. The canvas does not delete the device.
TCanvas::~TCanvas() { ReleasePainter(); }

void TCanvas::FontChanged(TObject*) { FDC->TextColor = FFont->Color(); }

void TCanvas::PenChanged(TObject*) { FDC->Rop2 = PenModeToRop2(FPen->Mode()); }

// Every change of the brush overwrites the background colour and mode, including values put into
// the state directly. Set those after the brush if they are to last.
void TCanvas::BrushChanged(TObject*) {
  FDC->BkColor = FBrush->Color();
  FDC->BkMode = FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE;
}

void TCanvas::Refresh() {
  FontChanged(nullptr);
  PenChanged(nullptr);
  BrushChanged(nullptr);
}

// The canvas keeps its own font object and never swaps it for Value, so the change handler from
// the constructor stays connected. SetPen and SetBrush work alike; null is ignored.
void TCanvas::SetFont(TFont* Value) {
  if (Value) FFont->Assign(Value);
}
void TCanvas::SetPen(TPen* Value) {
  if (Value) FPen->Assign(Value);
}
void TCanvas::SetBrush(TBrush* Value) {
  if (Value) FBrush->Assign(Value);
}

// Starts afresh on another device: clip, mapping, pen position and saved states are lost. The old
// painter has to end first, while its device is still the current one. Null detaches the canvas.
void TCanvas::SetDevice(QPaintDevice* Device) {
  ReleasePainter();
  FDC->External = nullptr;
  FDC->Device = Device;
  FDC->Reset();
  Refresh();
  // Point sizes follow the device's resolution (a printer's font of 10 points is 10 points there).
  if (Device) FFont->SetPixelsPerInch(PixelsPerInch());
}

// Unlike SetDevice, this keeps clip, mapping, pen position and text settings. The next Painter()
// call opens a painter on the new device and applies them there.
void TCanvas::SwapDevice(QPaintDevice* Device) {
  ReleasePainter();
  FDC->External = nullptr;
  FDC->Device = Device;
}

QPaintDevice* TCanvas::Device() const { return PaintDeviceOf(*FDC); }

// The painter stays the caller's property: it is used as it is and never ended or deleted here, so
// it has to remain valid until another device or painter is set.
void TCanvas::AttachPainter(QPainter* Painter) {
  ReleasePainter();
  FDC->Device = nullptr;
  FDC->External = Painter;
  FDC->Reset();
  Refresh();
  if (Painter && Painter->device()) FFont->SetPixelsPerInch(PixelsPerInch());
}

// Ends only a painter the canvas opened itself. Clearing Applied makes the next painter receive
// clip and mapping again.
void TCanvas::ReleasePainter() {
  if (FDC->OwnPainter) {
    if (FDC->OwnPainter->isActive()) FDC->OwnPainter->end();
    FDC->OwnPainter.reset();
  }
  FDC->Applied = false;
}

bool TCanvas::HandleAllocated() const { return FDC->Device || FDC->External; }

// A canvas serves as its own device-context handle, so the pointer is valid only as long as the
// canvas. CreateHandle gets a chance to supply a device first.
HDC TCanvas::Handle() {
  if (!HandleAllocated()) CreateHandle();
  return this;
}

// Takes over the other canvas's device but none of its state. Passing the canvas's own handle does
// nothing, where a call to SetDevice would have reset it.
void TCanvas::SetHandle(HDC Value) {
  if (!Value) {
    SetDevice(nullptr);
  } else if (Value != this) {
    SetDevice(Value->Device());
  }
}

void TCanvas::NoDeviceError() const { throw EInvalidOperation("Canvas does not allow drawing"); }

// Throws only when no device can be had at all. A device that cannot be painted on leaves the
// painter null without an error, so callers test for null and draw nothing.
void TCanvas::EnsurePainter() {
  if (!HandleAllocated()) CreateHandle();
  if (!HandleAllocated()) NoDeviceError();
  if (FDC->External) return;
  if (!FDC->OwnPainter) {
    QPaintDevice* d = FDC->Device;
    // An empty image has nothing to draw on: drawing is then a no-op, as on an empty bitmap.
    if (d->width() <= 0 || d->height() <= 0) return;
    if (d->devType() == QInternal::Image) {
      const auto f = static_cast<QImage*>(d)->format();
      // No painter is opened for these palette and one-bit formats.
      if (f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB) return;
    }
    FDC->OwnPainter = std::make_unique<QPainter>();
    if (!FDC->OwnPainter->begin(d)) {
      // A painter that failed to begin is dropped, so the next call tries again instead of drawing
      // on an inactive one.
      FDC->OwnPainter.reset();
      return;
    }
    FDC->Applied = false;
  }
}

void TCanvas::ApplyState() {
  QPainter* p = FDC->ActivePainter();
  if (!p || FDC->Applied) return;
  p->setRenderHint(QPainter::Antialiasing, false);
  p->setRenderHint(QPainter::TextAntialiasing, true);
  // The order matters: the clip is held in device pixels and has to be set under the identity
  // transform. Set after the mapping, it would be scaled and moved along with the drawing.
  p->setWorldTransform(QTransform());
  if (FDC->Clip) {
    p->setClipRegion(*FDC->Clip);
  } else {
    p->setClipping(false);
  }
  p->setWorldTransform(FDC->Transform());
  FDC->Applied = true;
}

// The one way to get a painter with the canvas's state in place. Mode, opacity and background are
// reset on each call because earlier drawing leaves its own behind, so callers set theirs
// afterwards and must not call this again midway.
QPainter* TCanvas::Painter() {
  EnsurePainter();
  QPainter* p = FDC->ActivePainter();
  if (!p) return nullptr;
  ApplyState();
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  p->setOpacity(1.0);
  // Qt paints a background behind text in opaque mode; our text paints its own background.
  p->setBackgroundMode(Qt::TransparentMode);
  return p;
}

// Call this after changing clip, mapping, world transform or layout; otherwise ApplyState regards
// the painter as up to date and keeps drawing with the old values.
void TCanvas::StateChanged() { FDC->Applied = false; }

QTransform TCanvas::DeviceTransform() const { return FDC->Transform(); }

void TCanvas::RequiredState(const TCanvasState& ReqState) {
  if (ReqState.Contains(csHandleValid) && !HandleAllocated()) {
    CreateHandle();
    if (!HandleAllocated()) NoDeviceError();
  }
}

// The four flags come and go together, since they depend only on whether a device or painter is
// present.
TCanvasState TCanvas::State() const {
  TCanvasState s;
  if (HandleAllocated()) s << csHandleValid << csFontValid << csPenValid << csBrushValid;
  return s;
}

TCanvasOrientation TCanvas::CanvasOrientation() const {
  return (FDC->Layout & LAYOUT_RTL) ? coRightToLeft : coLeftToRight;
}

TPoint TCanvas::PenPos() const { return FDC->PenPos; }
void TCanvas::SetPenPos(const TPoint& Value) { MoveTo(Value.X, Value.Y); }

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}
void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

// ---- shapes ---------------------------------------------------------------------------------------------
namespace {
// Pen and brush of the canvas with the binary raster operation; null when nothing is to be drawn.
QPainter* ShapePainter(TCanvas* C, bool WithBrush) {
  QPainter* p = C->Painter();
  if (!p) return nullptr;
  bool skip = false;
  const auto mode = Rop2ToComposition(C->DC().Rop2, skip);
  // R2_NOP leaves the device as it is, so callers get null and stop as they would without a
  // painter.
  if (skip) return nullptr;
  p->setCompositionMode(mode);
  QPen pen = MakeQPen(C->Pen());
  // These two operations ignore the pen's own colour, and no composition mode stands for them, so
  // a fixed colour is drawn in normal mode instead.
  if (C->DC().Rop2 == R2_BLACK) pen.setColor(Qt::black);
  if (C->DC().Rop2 == R2_WHITE) pen.setColor(Qt::white);
  p->setPen(pen);
  if (WithBrush) {
    p->setBrush(MakeQBrush(C->Brush()));
    // Hatched brushes paint their gaps in the background colour when the background is opaque.
    p->setBackgroundMode(C->DC().BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(ColorToQColor(C->DC().BkColor));
  } else {
    p->setBrush(Qt::NoBrush);
  }
  return p;
}

// The path rectangle of a shape's outline and its fill rectangle.
void ShapeRects(TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2, QRectF& Outline, QRectF& Fill,
                bool& HasPen) {
  // Corners may come in either order; from here on X1 and Y1 are the smaller ones.
  if (X1 > X2) std::swap(X1, X2);
  if (Y1 > Y2) std::swap(Y1, Y2);
  const TPen* pen = C->Pen();
  HasPen = pen->Style() != psClear;
  const double w = std::max(1, pen->Width());
  if (!HasPen) {
    // Without a pen the filled area is one pixel smaller on the right and at the bottom.
    Fill = QRectF(X1, Y1, X2 - X1 - 1, Y2 - Y1 - 1);
    Outline = Fill;
    return;
  }
  // An inside frame moves the path in by half the pen: width 4 on 0..20 gives 2..18, and the
  // stroke covers exactly 0..20. Otherwise the path runs through pixel centres, so 0..10 gives
  // 0.5..9.5 and a thin pen touches columns 0 to 9. Wider pens then spread past the box.
  if (pen->Style() == psInsideFrame && w > 1)
    Outline = QRectF(X1 + w / 2, Y1 + w / 2, X2 - X1 - w, Y2 - Y1 - w);
  else
    Outline = QRectF(X1 + 0.5, Y1 + 0.5, X2 - X1 - 1, Y2 - Y1 - 1);
  Fill = Outline;
}
}  // namespace

// Interior and frame are painted separately so that a raster operation such as XOR does not hit
// the same pixel twice with a thin solid pen.
void TCanvas::Rectangle(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  QPainter* p = ShapePainter(this, true);
  if (!p) return;
  QRectF outline, fill;
  bool hasPen;
  ShapeRects(this, X1, Y1, X2, Y2, outline, fill, hasPen);
  const QBrush brush = p->brush();
  if (brush.style() != Qt::NoBrush) {
    if (!hasPen) {
      p->fillRect(fill, brush);
    } else if (std::max(1, FPen->Width()) == 1) {
      // Moves the fill from pixel centres to the inside of the frame: 0.5..9.5 becomes 1..9,
      // columns 1 to 8, leaving 0 and 9 to the strips. A box of two pixels or less has no
      // interior.
      const QRectF inner = fill.adjusted(0.5, 0.5, -0.5, -0.5);
      if (inner.width() > 0 && inner.height() > 0) p->fillRect(inner, brush);
    } else {
      p->fillRect(fill, brush);
    }
  }
  if (hasPen) {
    const TPenStyle ps = FPen->Style();
    if (std::max(1, FPen->Width()) == 1 && (ps == psSolid || ps == psInsideFrame)) {
      // One-pixel solid frame as four strips: exact pixels, also for rectangles one pixel thin, and
      // no pixel is covered twice (which raster operations would undo).
      const QColor pc = p->pen().color();
      // For a box of 10 by 10 at the origin the strips are rows 0 and 9 in full width and columns
      // 0 and 9 over rows 1 to 8. The tests below drop strips that would coincide on thin boxes.
      const int l = std::min(X1, X2), t = std::min(Y1, Y2), w = std::abs(X2 - X1), h = std::abs(Y2 - Y1);
      if (w > 0 && h > 0) {
        p->fillRect(QRect(l, t, w, 1), pc);
        if (h > 1) p->fillRect(QRect(l, t + h - 1, w, 1), pc);
        if (h > 2) {
          p->fillRect(QRect(l, t + 1, 1, h - 2), pc);
          if (w > 1) p->fillRect(QRect(l + w - 1, t + 1, 1, h - 2), pc);
        }
      }
    } else {
      // The interior is already filled, so the brush is taken away before the frame is stroked.
      p->setBrush(Qt::NoBrush);
      p->drawRect(outline);
    }
  }
  Changed();
}

void TCanvas::Ellipse(Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Changing();
  QPainter* p = ShapePainter(this, true);
  if (!p) return;
  QRectF outline, fill;
  bool hasPen;
  ShapeRects(this, X1, Y1, X2, Y2, outline, fill, hasPen);
  // The painter fills and strokes in one call with the pen and brush ShapePainter set, so the
  // separate fill rectangle is not needed.
  p->drawEllipse(outline);
  Changed();
}

void TCanvas::RoundRect(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3) {
  Changing();
  QPainter* p = ShapePainter(this, true);
  if (!p) return;
  QRectF outline, fill;
  bool hasPen;
  ShapeRects(this, X1, Y1, X2, Y2, outline, fill, hasPen);
  // X3 and Y3 are the full width and height of the corner ellipse while Qt wants radii, hence the
  // halves: 10 becomes 5. The sign is ignored.
  p->drawRoundedRect(outline, std::abs(X3) / 2.0, std::abs(Y3) / 2.0, Qt::AbsoluteSize);
  Changed();
}

namespace {
// Angle in degrees (counter-clockwise, screen y down) of point (X, Y) seen from the centre of R.
double PointAngle(const QRectF& R, Integer X, Integer Y) {
  const QPointF c = R.center();
  // Offsets are divided by the radii, which measures the angle on the ellipse as if it were a
  // circle: in a box of 200 by 100 the corner (200, 0) gives 45 degrees. The tiny lower bound
  // avoids dividing by zero in a flat box.
  const double rx = std::max(1e-9, R.width() / 2), ry = std::max(1e-9, R.height() / 2);
  return std::atan2(-(Y - c.y()) / ry, (X - c.x()) / rx) * 180.0 / M_PI;
}

// Qt counts in sixteenths of a degree. From 90 to 0 degrees the span is -90, raised to 270, so
// Start is 1440 and Span 4320. Equal angles become a full turn, not an empty arc.
void ArcAngles(const QRectF& R, Integer X3, Integer Y3, Integer X4, Integer Y4, int& Start, int& Span) {
  const double a1 = PointAngle(R, X3, Y3);
  const double a2 = PointAngle(R, X4, Y4);
  double span = a2 - a1;
  while (span <= 0) span += 360;
  Start = int(std::lround(a1 * 16));
  Span = int(std::lround(span * 16));
}

// How an arc is closed: not at all, by its chord, or by the two radii of a pie; closed shapes are filled.
enum class TArcClose { None, Chord, Pie };

// Arc, Chord and Pie share their outline and their angles (from the ray through (X3, Y3) counterclockwise to the
// ray through (X4, Y4)). False when the canvas has nothing to draw on.
bool DrawArcShape(TCanvas* C, TArcClose Close, Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3,
                  Integer X4, Integer Y4) {
  // An open arc gets no brush, so nothing is filled.
  QPainter* p = ShapePainter(C, Close != TArcClose::None);
  if (!p) return false;
  QRectF outline, fill;
  bool hasPen;
  ShapeRects(C, X1, Y1, X2, Y2, outline, fill, hasPen);
  int start, span;
  ArcAngles(outline, X3, Y3, X4, Y4, start, span);
  switch (Close) {
    case TArcClose::None: p->drawArc(outline, start, span); break;
    case TArcClose::Chord: p->drawChord(outline, start, span); break;
    case TArcClose::Pie: p->drawPie(outline, start, span); break;
  }
  return true;
}
}  // namespace

// Arc, Chord and Pie differ only in how the curve is closed. Changed is raised only when there was
// a painter and the operation was not R2_NOP.
void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  if (DrawArcShape(this, TArcClose::None, X1, Y1, X2, Y2, X3, Y3, X4, Y4)) Changed();
}

void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  if (DrawArcShape(this, TArcClose::Chord, X1, Y1, X2, Y2, X3, Y3, X4, Y4)) Changed();
}

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  if (DrawArcShape(this, TArcClose::Pie, X1, Y1, X2, Y2, X3, Y3, X4, Y4)) Changed();
}

// Works with the brush alone: no pen is used and Rop2 has no influence, unlike Rectangle. Right
// and bottom edges stay outside.
void TCanvas::FillRect(const TRect& Rect) {
  Changing();
  QPainter* p = Painter();
  if (!p) return;
  TRect r = Rect;
  r.NormalizeRect();
  if (FBrush->Style() != bsClear && r.Width() > 0 && r.Height() > 0) {
    p->setBackgroundMode(FDC->BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(ColorToQColor(FDC->BkColor));
    p->fillRect(QRect(r.Left, r.Top, r.Width(), r.Height()), MakeQBrush(FBrush.get()));
  }
  Changed();
}

// Draws a frame one logical unit thick with the brush, not the pen. The strips do not overlap, and
// boxes one or two units thin get fewer of them.
void TCanvas::FrameRect(const TRect& Rect) {
  Changing();
  QPainter* p = Painter();
  if (!p) return;
  TRect r = Rect;
  r.NormalizeRect();
  if (FBrush->Style() != bsClear && r.Width() > 0 && r.Height() > 0) {
    const QBrush b = MakeQBrush(FBrush.get());
    const int w = r.Width(), h = r.Height();
    p->fillRect(QRect(r.Left, r.Top, w, 1), b);
    if (h > 1) p->fillRect(QRect(r.Left, r.Bottom - 1, w, 1), b);
    if (h > 2) {
      p->fillRect(QRect(r.Left, r.Top + 1, 1, h - 2), b);
      if (w > 1) p->fillRect(QRect(r.Right - 1, r.Top + 1, 1, h - 2), b);
    }
  }
  Changed();
}

void TCanvas::DrawFocusRect(const TRect& Rect) {
  Changing();
  QPainter* p = Painter();
  if (!p) return;
  TRect r = Rect;
  r.NormalizeRect();
  if (r.Width() > 0 && r.Height() > 0) {
    // Every other pixel of the frame inverted: drawing it again restores the pixels.
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // The gaps of the pattern must stay untouched; with an opaque background they would be
    // combined with the device as well.
    p->setBackgroundMode(Qt::TransparentMode);
    // A fixed origin makes the dots fall on the same pixels at the next call. White flips every
    // bit of a channel, so a second pass returns the first value.
    p->setBrushOrigin(0, 0);
    const QBrush dots(Qt::white, Qt::Dense4Pattern);
    const int w = r.Width(), h = r.Height();
    p->fillRect(QRect(r.Left, r.Top, w, 1), dots);
    if (h > 1) p->fillRect(QRect(r.Left, r.Bottom - 1, w, 1), dots);
    if (h > 2) {
      p->fillRect(QRect(r.Left, r.Top + 1, 1, h - 2), dots);
      if (w > 1) p->fillRect(QRect(r.Right - 1, r.Top + 1, 1, h - 2), dots);
    }
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  Changed();
}

// Works straight on the pixels of an image and does nothing on other devices. fsSurface replaces
// the connected area that has Color; the other style spreads until it meets Color. Only the
// brush's colour is used, not its pattern.
void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  QPainter* p = Painter();
  QImage* img = CanvasImage(this);
  if (!p || !img) return;
  const QPoint start = FDC->Transform().map(QPoint(X, Y));
  const QRect bounds = img->rect().intersected(FDC->Clip ? FDC->Clip->boundingRect() : img->rect());
  if (!bounds.contains(start)) return;
  // The alpha byte is masked off here and in matches, so pixels compare by colour alone.
  const QRgb target = ColorToQColor(Color).rgb() & 0xFFFFFF;
  const QRgb fill = ColorToQColor(FBrush->Color()).rgb();
  auto matches = [&](int x, int y) {
    const QRgb c = img->pixel(x, y) & 0xFFFFFF;
    return FillStyle == fsSurface ? c == target : c != target;
  };
  // A surface fill in the brush's own colour changes nothing.
  if (!matches(start.x(), start.y()) || (FillStyle == fsSurface && (fill & 0xFFFFFF) == target)) return;
  // Pixels are written directly from here on, so the canvas's own painter on this image has to be
  // closed first. The next drawing call opens a new one.
  ReleasePainter();
  // Filled pixels are marked apart from their colour: those of a border fill go on matching once they take
  // the brush, and the scan would come back to them for ever.
  std::vector<bool> filled(size_t(bounds.width()) * size_t(bounds.height()));
  auto at = [&](int x, int y) {
    return size_t(y - bounds.top()) * size_t(bounds.width()) + size_t(x - bounds.left());
  };
  auto open = [&](int x, int y) { return !filled[at(x, y)] && matches(x, y); };
  std::vector<QPoint> stack{start};
  while (!stack.empty()) {
    QPoint pt = stack.back();
    stack.pop_back();
    int x1 = pt.x();
    const int y = pt.y();
    // The same point can be stacked from the rows above and below, so it may have been filled
    // since it was pushed.
    if (!open(x1, y)) continue;
    while (x1 > bounds.left() && open(x1 - 1, y)) --x1;
    bool above = false, below = false;
    for (int x = x1; x <= bounds.right() && open(x, y); ++x) {
      img->setPixel(x, y, fill);
      filled[at(x, y)] = true;
      if (y > bounds.top()) {
        // Only the first pixel of each open run in the neighbouring row is stacked: if columns 3
        // to 6 are open above, just column 3 goes on. The run is widened to both sides when it is
        // taken off.
        const bool m = open(x, y - 1);
        if (m && !above) stack.push_back(QPoint(x, y - 1));
        above = m;
      }
      if (y < bounds.bottom()) {
        const bool m = open(x, y + 1);
        if (m && !below) stack.push_back(QPoint(x, y + 1));
        below = m;
      }
    }
  }
  Changed();
}

void TCanvas::MoveTo(Integer X, Integer Y) { FDC->PenPos = TPoint(X, Y); }

// The pen position moves to the end point even when nothing could be drawn, so a chain of calls
// keeps its shape.
void TCanvas::LineTo(Integer X, Integer Y) {
  Changing();
  QPainter* p = ShapePainter(this, false);
  if (p) p->drawLine(QPoint(FDC->PenPos.X, FDC->PenPos.Y), QPoint(X, Y));
  FDC->PenPos = TPoint(X, Y);
  if (p) Changed();
}

// Fewer than two points return before any event is raised. The pen position is neither used nor
// moved.
void TCanvas::Polyline(const TPoint* Points, Integer Count) {
  if (!Points || Count < 2) return;
  Changing();
  QPainter* p = ShapePainter(this, false);
  if (!p) return;
  QPolygon poly(Count);
  for (Integer i = 0; i < Count; ++i) poly[i] = QPoint(Points[i].X, Points[i].Y);
  p->drawPolyline(poly);
  Changed();
}

// Points holds all lines one after another and Counts their lengths, so it must contain at least
// as many points as the counts add up to.
void TCanvas::PolyPolyline(const TPoint* Points, const DWORD* Counts, Integer PolyCount) {
  if (!Points || !Counts || PolyCount <= 0) return;
  Changing();
  QPainter* p = ShapePainter(this, false);
  if (!p) return;
  const TPoint* pt = Points;
  for (Integer k = 0; k < PolyCount; ++k) {
    const Integer n = Integer(Counts[k]);
    if (n >= 2) {
      QPolygon poly(n);
      for (Integer i = 0; i < n; ++i) poly[i] = QPoint(pt[i].X, pt[i].Y);
      p->drawPolyline(poly);
    }
    // Lists too short to draw still use up their points: with counts 3, 1, 2 the second line drawn
    // starts at point 4. A count too large for the signed type turns negative and must not move
    // the pointer back.
    pt += std::max(0, n);
  }
  Changed();
}

void TCanvas::Polygon(const TPoint* Points, Integer Count) {
  if (!Points || Count < 2) return;
  Changing();
  QPainter* p = ShapePainter(this, true);
  if (!p) return;
  QPolygon poly(Count);
  for (Integer i = 0; i < Count; ++i) poly[i] = QPoint(Points[i].X, Points[i].Y);
  // Qt closes the outline itself, so the first point need not be repeated. Areas that the outline
  // encloses an even number of times stay unfilled.
  p->drawPolygon(poly, Qt::OddEvenFill);
  Changed();
}

void TCanvas::PolyBezier(const TPoint* Points, Integer Count) {
  if (!Points || Count < 4) return;
  Changing();
  QPainter* p = ShapePainter(this, false);
  if (!p) return;
  QPainterPath path(QPointF(Points[0].X, Points[0].Y));
  // One start point and three more per curve: 7 points give two curves. Points left over are
  // ignored, so 6 give only one.
  for (Integer i = 1; i + 2 < Count; i += 3)
    path.cubicTo(QPointF(Points[i].X, Points[i].Y), QPointF(Points[i + 1].X, Points[i + 1].Y),
                 QPointF(Points[i + 2].X, Points[i + 2].Y));
  p->drawPath(path);
  Changed();
}

// ---- graphics and copies ---------------------------------------------------------------------------------
void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  // The picture draws itself through this canvas at its natural size in logical units, so the
  // mapping can still scale it.
  Graphic->Draw(this, Rect(X, Y, X + Graphic->Width(), Y + Graphic->Height()));
  Changed();
}

void TCanvas::Draw(Integer X, Integer Y, TGraphic* Graphic, Byte Opacity) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  Graphic->DrawTransparent(this, Rect(X, Y, X + Graphic->Width(), Y + Graphic->Height()), Opacity);
  Changed();
}

void TCanvas::StretchDraw(const TRect& Rect, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  Changing();
  Graphic->Draw(this, Rect);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Canvas, const TRect& Source) {
  if (!Canvas) return;
  Changing();
  TRect s = Source;
  // The picture is mirrored when the two rectangles run in opposite directions. This is worked out
  // before both are normalized, which loses the direction.
  const bool flipX = (Dest.Right - Dest.Left) * (s.Right - s.Left) < 0;
  const bool flipY = (Dest.Bottom - Dest.Top) * (s.Bottom - s.Top) < 0;
  s.NormalizeRect();
  // The source is fully read before anything is drawn, so a canvas can copy overlapping parts of
  // itself.
  QImage img = GrabCanvas(Canvas, s);
  if (!img.isNull()) {
    if (flipX || flipY) img = img.mirrored(flipX, flipY);
    TRect d = Dest;
    d.NormalizeRect();
    // The source rectangle covers the grabbed image in its own pixels, which need not match the
    // logical size of Source.
    BltImage(this, d, img, TRect(0, 0, img.width(), img.height()), DWORD(FCopyMode));
  }
  Changed();
}

// ---- pixels and clipping ----------------------------------------------------------------------------------
TColor TCanvas::Pixels(Integer X, Integer Y) {
  if (!HandleAllocated()) CreateHandle();
  // Clip and image are both in device pixels, so the point is mapped before either is tested.
  const QPoint d = FDC->Transform().map(QPoint(X, Y));
  if (FDC->Clip && !FDC->Clip->contains(d)) return TColor(CLR_INVALID);
  if (QImage* img = CanvasImage(this)) {
    if (!img->rect().contains(d)) return TColor(CLR_INVALID);
    return QColorToColor(QColor::fromRgb(img->pixel(d) | 0xFF000000));
  }
  // Devices that are not images are read by grabbing a one-unit rectangle; under a scale above 1
  // the first pixel of it stands for the point.
  const QImage one = GrabCanvas(this, Rect(X, Y, X + 1, Y + 1));
  if (one.isNull() || one.width() < 1) return TColor(CLR_INVALID);
  return QColorToColor(QColor::fromRgb(one.pixel(0, 0) | 0xFF000000));
}

void TCanvas::SetPixels(Integer X, Integer Y, TColor Value) {
  Changing();
  if (!HandleAllocated()) CreateHandle();
  const QPoint d = FDC->Transform().map(QPoint(X, Y));
  if (FDC->Clip && !FDC->Clip->contains(d)) return;
  QImage* img = CanvasImage(this);
  // Ordinary images are written directly, without any raster operation. Other devices get a
  // one-pixel fill through the painter, with the mapping off because the point is already in
  // device pixels.
  if (img && img->format() != QImage::Format_Indexed8 && img->format() != QImage::Format_Mono) {
    if (img->rect().contains(d)) img->setPixel(d, ColorToQColor(Value).rgb());
  } else if (QPainter* p = Painter()) {
    p->save();
    p->resetTransform();
    p->setCompositionMode(QPainter::CompositionMode_Source);
    p->fillRect(QRect(d, QSize(1, 1)), ColorToQColor(Value));
    p->restore();
  }
  Changed();
}

// Returns the drawable area in logical units, or an empty rectangle when there is no area or the
// mapping cannot be inverted.
TRect TCanvas::ClipRect() {
  if (!HandleAllocated()) CreateHandle();
  QRect dev = FDC->DeviceBounds();
  // A device without a size cannot limit the clip, so the clip's own bounding box is used instead
  // of an empty result.
  if (FDC->Clip) dev = FDC->Clip->boundingRect().intersected(dev.isEmpty() ? FDC->Clip->boundingRect() : dev);
  if (dev.isEmpty()) return TRect();
  bool invertible = false;
  const QTransform inv = FDC->Transform().inverted(&invertible);
  if (!invertible) return TRect();
  const QRectF l = inv.mapRect(QRectF(dev));
  // Rounds outwards so no visible pixel is lost, while the small tolerance absorbs floating-point
  // noise: a right edge of 10.0000001 stays 10 instead of becoming 11.
  TRect r(Integer(std::floor(l.left() + 1e-6)), Integer(std::floor(l.top() + 1e-6)),
          Integer(std::ceil(l.right() - 1e-6)), Integer(std::ceil(l.bottom() - 1e-6)));
  return r;
}

// ---- locking ----------------------------------------------------------------------------------------------
void TCanvas::Lock() {
  FDC->Mutex.lock();
  // The count is raised only after the mutex is held, here and in TryLock.
  ++FLockCount;
}

void TCanvas::Unlock() {
  // An Unlock without a matching Lock is ignored, since unlocking a mutex that is not held is
  // undefined. Each Lock and each successful TryLock needs one Unlock.
  if (FLockCount <= 0) return;
  --FLockCount;
  FDC->Mutex.unlock();
}

bool TCanvas::TryLock() {
  if (!FDC->Mutex.tryLock()) return false;
  ++FLockCount;
  return true;
}

// ---- device capabilities ----------------------------------------------------------------------------------
Integer TCanvas::PixelsPerInch() { return GetDeviceCaps(LOGPIXELSY); }

// Sizes and resolution come from the device, most other answers are fixed, and an unknown index
// gives 0. Virtual dispatch lets the screen canvas answer its size queries itself, also through
// PixelsPerInch.
Integer TCanvas::GetDeviceCaps(Integer Index) {
  QPaintDevice* d = Device();
  const bool pixel = IsPixelDevice(d);
  const Integer dpiX = pixel ? 96 : d->logicalDpiX();
  const Integer dpiY = pixel ? 96 : d->logicalDpiY();
  const QRect b = FDC->DeviceBounds();
  // The cast also recognises paged devices that are not printers by type, so they report as
  // printers too.
  const bool printer = d && (d->devType() == QInternal::Printer || dynamic_cast<QPagedPaintDevice*>(d));
  switch (Index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
      // Pixels to millimetres: 960 pixels at 96 dpi give 960 * 254 / 960 = 254.
      return dpiX ? MulDiv(b.width(), 254, dpiX * 10) : 0;
    case VERTSIZE:
      return dpiY ? MulDiv(b.height(), 254, dpiY * 10) : 0;
    case HORZRES:
      return b.width();
    case VERTRES:
      return b.height();
    case BITSPIXEL:
      return 32;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case NUMFONTS:
      return 0;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      return 51;
    case LOGPIXELSX:
      return dpiX;
    case LOGPIXELSY:
      return dpiY;
    case SIZEPALETTE:
      return 0;
    case NUMRESERVED:
      return 20;
    case COLORRES:
      return 24;
    case VREFRESH:
      return 60;
    case SHADEBLENDCAPS:
      return 3;
    case SCALINGFACTORX:
    case SCALINGFACTORY:
      return 0;
    case PHYSICALWIDTH:
    case PHYSICALHEIGHT:
    case PHYSICALOFFSETX:
    case PHYSICALOFFSETY: {
      if (!printer) return 0;
      auto* paged = dynamic_cast<QPagedPaintDevice*>(d);
      if (!paged) return 0;
      const QPageLayout layout = paged->pageLayout();
      // Both rectangles are computed at the horizontal resolution, so vertical values are
      // converted afterwards: at 600 by 1200 dpi a height of 7000 becomes 14000.
      const QRect full = layout.fullRectPixels(dpiX);
      const QRect paint = layout.paintRectPixels(dpiX);
      if (Index == PHYSICALWIDTH) return full.width();
      if (Index == PHYSICALHEIGHT) return MulDiv(full.height(), dpiY, dpiX);
      if (Index == PHYSICALOFFSETX) return paint.left() - full.left();
      return MulDiv(paint.top() - full.top(), dpiY, dpiX);
    }
    default:
      return 0;
  }
}

// ---- the screen canvas ---------------------------------------------------------------------------------------
namespace {
// Answers questions about the screen while drawing goes to a private one-pixel image, so nothing
// painted here reaches the desktop.
class TScreenCanvas : public TCanvas {
 public:
  TScreenCanvas() : FImage(1, 1, QImage::Format_RGB32) {
    FImage.fill(Qt::white);
    SetDevice(&FImage);
  }
  Integer GetDeviceCaps(Integer Index) override {
    if (Index == HORZRES || Index == VERTRES || Index == HORZSIZE || Index == VERTSIZE) {
      // This size is reported when there is no GUI application or no primary screen.
      QSize s(1920, 1080);
      if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* scr = app->primaryScreen()) s = scr->size();
      switch (Index) {
        case HORZRES:
          return s.width();
        case VERTRES:
          return s.height();
        case HORZSIZE:
          // Fixed at 96 dpi to match the base class: 1920 pixels give 1920 * 254 / 960 = 508
          // millimetres, whatever the monitor really measures.
          return MulDiv(s.width(), 254, 960);
        default:
          return MulDiv(s.height(), 254, 960);
      }
    }
    // The desktop in device pixels: the logical size times the screen's scale.
    if (Index == DESKTOPHORZRES || Index == DESKTOPVERTRES) {
      QSize s(1920, 1080);
      qreal ratio = 1;
      if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* scr = app->primaryScreen()) {
          s = scr->size();
          ratio = scr->devicePixelRatio();
        }
      // With a logical width of 1920 and a ratio of 1.5 this gives 2880.
      return qRound((Index == DESKTOPHORZRES ? s.width() : s.height()) * ratio);
    }
    return TCanvas::GetDeviceCaps(Index);
  }

 private:
  QImage FImage;
};
}  // namespace

TCanvas* GetScreenCanvas() {
  // Created on the first call and never deleted, so the pointer stays valid to the end of the
  // program. Callers share the one object, with its font, pen and brush, and must not delete it.
  static TScreenCanvas* canvas = new TScreenCanvas;
  return canvas;
}
