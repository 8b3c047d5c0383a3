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

IMPLEMENT_CLASS(TCanvas, TPersistent)

// ---- device-context state -----------------------------------------------------------------------------
namespace {
QPaintDevice* PaintDeviceOf(const TCanvasDC& DC) {
  if (DC.Device) return DC.Device;
  if (DC.External) return DC.External->device();
  return nullptr;
}

bool IsPixelDevice(const QPaintDevice* D) {
  if (!D) return true;
  const int t = D->devType();
  return t == QInternal::Image || t == QInternal::Pixmap || t == QInternal::Widget;
}

}  // namespace

void TCanvasDC::PageScale(double& SX, double& SY) const {
  double dpiX = 96, dpiY = 96;
  if (const QPaintDevice* d = PaintDeviceOf(*this); d && !IsPixelDevice(d)) {
    dpiX = d->logicalDpiX();
    dpiY = d->logicalDpiY();
  }
  switch (MapMode) {
    case MM_LOMETRIC:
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
  QTransform page(sx, 0, 0, sy, ViewportOrg.X - WindowOrg.X * sx, ViewportOrg.Y - WindowOrg.Y * sy);
  QTransform t = GraphicsMode == GM_ADVANCED ? World * page : page;
  if (Layout & LAYOUT_RTL) t = t * QTransform(-1, 0, 0, 1, DeviceWidth(), 0);
  return t;
}

QRect TCanvasDC::DeviceBounds() const {
  if (const QPaintDevice* d = PaintDeviceOf(*this)) return QRect(0, 0, d->width(), d->height());
  return QRect();
}

Integer TCanvasDC::DeviceWidth() const { return DeviceBounds().width(); }

void TCanvasDC::Reset() {
  BkMode = OPAQUE;
  TextAlign = TA_LEFT | TA_TOP;
  CharExtra = 0;
  StretchMode = BLACKONWHITE;
  PenPos = TPoint();
  MapMode = MM_TEXT;
  WindowOrg = ViewportOrg = TPoint();
  WindowExt = ViewportExt = TSize(1, 1);
  GraphicsMode = GM_COMPATIBLE;
  World = QTransform();
  Layout = 0;
  Clip.reset();
  Stack.clear();
  Applied = false;
}

// ---- Qt forms of the objects ---------------------------------------------------------------------------
namespace graphics_detail {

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
    p.setCapStyle(Qt::RoundCap);
    p.setJoinStyle(Qt::RoundJoin);
  }
  return p;
}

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
  static const Integer map[] = {R2_BLACK,       R2_WHITE,      R2_NOP,         R2_NOT,
                                R2_COPYPEN,     R2_NOTCOPYPEN, R2_MERGEPENNOT, R2_MASKPENNOT,
                                R2_MERGENOTPEN, R2_MASKNOTPEN, R2_MERGEPEN,    R2_NOTMERGEPEN,
                                R2_MASKPEN,     R2_NOTMASKPEN, R2_XORPEN,      R2_NOTXORPEN};
  const int i = int(Mode);
  return (i >= 0 && i < 16) ? map[i] : R2_COPYPEN;
}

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

QImage* CanvasImage(TCanvas* Canvas) {
  QPaintDevice* d = PaintDeviceOf(Canvas->DC());
  if (d && d->devType() == QInternal::Image) return static_cast<QImage*>(d);
  return nullptr;
}

QImage GrabCanvas(TCanvas* Canvas, const TRect& Rect) {
  QPaintDevice* d = PaintDeviceOf(Canvas->DC());
  if (!d) return QImage();
  TRect r = Rect;
  r.NormalizeRect();
  const QRect dev = Canvas->DeviceTransform().mapRect(QRect(r.Left, r.Top, r.Width(), r.Height()));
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

void BltImage(TCanvas* Canvas, const QRect& DestRect, const QImage& Image, const QRect& SourceRect, DWORD Rop) {
  if (Image.isNull() || DestRect.isEmpty() || SourceRect.isEmpty()) return;
  QPainter* p = Canvas->Painter();
  if (!p) return;
  QImage src = Image;
  QPainter::CompositionMode mode = QPainter::CompositionMode_Source;
  bool raster = true;
  switch (Rop) {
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
      // Source AND pattern: combine on a copy, then copy it.
      src = Image.copy(SourceRect).convertToFormat(QImage::Format_RGB32);
      QPainter q(&src);
      q.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
      q.fillRect(src.rect(), MakeQBrush(Canvas->Brush()));
      q.end();
      p->save();
      p->setCompositionMode(QPainter::CompositionMode_Source);
      p->drawImage(QRectF(DestRect), src, QRectF(src.rect()));
      p->restore();
      return;
    }
    default:
      raster = false;
      break;  // SRCCOPY and anything unknown copy the source
  }
  if (raster && src.format() != QImage::Format_RGB32) src = src.convertToFormat(QImage::Format_RGB32);
  p->save();
  p->setCompositionMode(mode);
  const bool smooth = Canvas->DC().StretchMode == HALFTONE;
  p->setRenderHint(QPainter::SmoothPixmapTransform, smooth);
  p->drawImage(QRectF(DestRect), src, QRectF(SourceRect));
  p->restore();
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
  FFont->OnChange = [this](TObject* S) { FontChanged(S); };
  FPen->OnChange = [this](TObject* S) { PenChanged(S); };
  FBrush->OnChange = [this](TObject* S) { BrushChanged(S); };
  Refresh();
}

TCanvas::~TCanvas() { ReleasePainter(); }

void TCanvas::FontChanged(TObject*) { FDC->TextColor = FFont->Color(); }

void TCanvas::PenChanged(TObject*) { FDC->Rop2 = PenModeToRop2(FPen->Mode()); }

void TCanvas::BrushChanged(TObject*) {
  FDC->BkColor = FBrush->Color();
  FDC->BkMode = FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE;
}

void TCanvas::Refresh() {
  FontChanged(nullptr);
  PenChanged(nullptr);
  BrushChanged(nullptr);
}

void TCanvas::SetFont(TFont* Value) {
  if (Value) FFont->Assign(Value);
}
void TCanvas::SetPen(TPen* Value) {
  if (Value) FPen->Assign(Value);
}
void TCanvas::SetBrush(TBrush* Value) {
  if (Value) FBrush->Assign(Value);
}

void TCanvas::SetDevice(QPaintDevice* Device) {
  ReleasePainter();
  FDC->External = nullptr;
  FDC->Device = Device;
  FDC->Reset();
  Refresh();
  // Point sizes follow the device's resolution (a printer's font of 10 points is 10 points there).
  if (Device) FFont->SetPixelsPerInch(PixelsPerInch());
}

void TCanvas::SwapDevice(QPaintDevice* Device) {
  ReleasePainter();
  FDC->External = nullptr;
  FDC->Device = Device;
}

QPaintDevice* TCanvas::Device() const { return PaintDeviceOf(*FDC); }

void TCanvas::AttachPainter(QPainter* Painter) {
  ReleasePainter();
  FDC->Device = nullptr;
  FDC->External = Painter;
  FDC->Reset();
  Refresh();
  if (Painter && Painter->device()) FFont->SetPixelsPerInch(PixelsPerInch());
}

void TCanvas::ReleasePainter() {
  if (FDC->OwnPainter) {
    if (FDC->OwnPainter->isActive()) FDC->OwnPainter->end();
    FDC->OwnPainter.reset();
  }
  FDC->Applied = false;
}

bool TCanvas::HandleAllocated() const { return FDC->Device || FDC->External; }

HDC TCanvas::Handle() {
  if (!HandleAllocated()) CreateHandle();
  return this;
}

void TCanvas::SetHandle(HDC Value) {
  if (!Value) {
    SetDevice(nullptr);
  } else if (Value != this) {
    SetDevice(Value->Device());
  }
}

void TCanvas::NoDeviceError() const { throw EInvalidOperation("Canvas does not allow drawing"); }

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
      if (f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB) return;
    }
    FDC->OwnPainter = std::make_unique<QPainter>();
    if (!FDC->OwnPainter->begin(d)) {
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
  p->setWorldTransform(QTransform());
  if (FDC->Clip) {
    p->setClipRegion(*FDC->Clip);
  } else {
    p->setClipping(false);
  }
  p->setWorldTransform(FDC->Transform());
  FDC->Applied = true;
}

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

void TCanvas::StateChanged() { FDC->Applied = false; }

QTransform TCanvas::DeviceTransform() const { return FDC->Transform(); }

void TCanvas::RequiredState(const TCanvasState& ReqState) {
  if (ReqState.Contains(csHandleValid) && !HandleAllocated()) {
    CreateHandle();
    if (!HandleAllocated()) NoDeviceError();
  }
}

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
  if (skip) return nullptr;
  p->setCompositionMode(mode);
  QPen pen = MakeQPen(C->Pen());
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
  if (pen->Style() == psInsideFrame && w > 1)
    Outline = QRectF(X1 + w / 2, Y1 + w / 2, X2 - X1 - w, Y2 - Y1 - w);
  else
    Outline = QRectF(X1 + 0.5, Y1 + 0.5, X2 - X1 - 1, Y2 - Y1 - 1);
  Fill = Outline;
}
}  // namespace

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
  p->drawRoundedRect(outline, std::abs(X3) / 2.0, std::abs(Y3) / 2.0, Qt::AbsoluteSize);
  Changed();
}

namespace {
// Angle in degrees (counter-clockwise, screen y down) of point (X, Y) seen from the centre of R.
double PointAngle(const QRectF& R, Integer X, Integer Y) {
  const QPointF c = R.center();
  const double rx = std::max(1e-9, R.width() / 2), ry = std::max(1e-9, R.height() / 2);
  return std::atan2(-(Y - c.y()) / ry, (X - c.x()) / rx) * 180.0 / M_PI;
}

void ArcAngles(const QRectF& R, Integer X3, Integer Y3, Integer X4, Integer Y4, int& Start, int& Span) {
  const double a1 = PointAngle(R, X3, Y3);
  const double a2 = PointAngle(R, X4, Y4);
  double span = a2 - a1;
  while (span <= 0) span += 360;
  Start = int(std::lround(a1 * 16));
  Span = int(std::lround(span * 16));
}
}  // namespace

void TCanvas::Arc(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  QPainter* p = ShapePainter(this, false);
  if (!p) return;
  QRectF outline, fill;
  bool hasPen;
  ShapeRects(this, X1, Y1, X2, Y2, outline, fill, hasPen);
  int start, span;
  ArcAngles(outline, X3, Y3, X4, Y4, start, span);
  p->drawArc(outline, start, span);
  Changed();
}

void TCanvas::Chord(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  QPainter* p = ShapePainter(this, true);
  if (!p) return;
  QRectF outline, fill;
  bool hasPen;
  ShapeRects(this, X1, Y1, X2, Y2, outline, fill, hasPen);
  int start, span;
  ArcAngles(outline, X3, Y3, X4, Y4, start, span);
  p->drawChord(outline, start, span);
  Changed();
}

void TCanvas::Pie(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer X3, Integer Y3, Integer X4, Integer Y4) {
  Changing();
  QPainter* p = ShapePainter(this, true);
  if (!p) return;
  QRectF outline, fill;
  bool hasPen;
  ShapeRects(this, X1, Y1, X2, Y2, outline, fill, hasPen);
  int start, span;
  ArcAngles(outline, X3, Y3, X4, Y4, start, span);
  p->drawPie(outline, start, span);
  Changed();
}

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
    p->setBackgroundMode(Qt::TransparentMode);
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

void TCanvas::FloodFill(Integer X, Integer Y, TColor Color, TFillStyle FillStyle) {
  Changing();
  QPainter* p = Painter();
  QImage* img = CanvasImage(this);
  if (!p || !img) return;
  const QPoint start = FDC->Transform().map(QPoint(X, Y));
  const QRect bounds = img->rect().intersected(FDC->Clip ? FDC->Clip->boundingRect() : img->rect());
  if (!bounds.contains(start)) return;
  const QRgb target = ColorToQColor(Color).rgb() & 0xFFFFFF;
  const QRgb fill = ColorToQColor(FBrush->Color()).rgb();
  auto matches = [&](int x, int y) {
    const QRgb c = img->pixel(x, y) & 0xFFFFFF;
    return FillStyle == fsSurface ? c == target : c != target;
  };
  if (!matches(start.x(), start.y()) || (fill & 0xFFFFFF) == (img->pixel(start) & 0xFFFFFF)) return;
  ReleasePainter();
  std::vector<QPoint> stack{start};
  while (!stack.empty()) {
    QPoint pt = stack.back();
    stack.pop_back();
    int x1 = pt.x();
    const int y = pt.y();
    if (!matches(x1, y)) continue;
    while (x1 > bounds.left() && matches(x1 - 1, y)) --x1;
    bool above = false, below = false;
    for (int x = x1; x <= bounds.right() && matches(x, y); ++x) {
      img->setPixel(x, y, fill);
      if (y > bounds.top()) {
        const bool m = matches(x, y - 1);
        if (m && !above) stack.push_back(QPoint(x, y - 1));
        above = m;
      }
      if (y < bounds.bottom()) {
        const bool m = matches(x, y + 1);
        if (m && !below) stack.push_back(QPoint(x, y + 1));
        below = m;
      }
    }
  }
  Changed();
}

void TCanvas::MoveTo(Integer X, Integer Y) { FDC->PenPos = TPoint(X, Y); }

void TCanvas::LineTo(Integer X, Integer Y) {
  Changing();
  QPainter* p = ShapePainter(this, false);
  if (p) p->drawLine(QPoint(FDC->PenPos.X, FDC->PenPos.Y), QPoint(X, Y));
  FDC->PenPos = TPoint(X, Y);
  if (p) Changed();
}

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
  p->drawPolygon(poly, Qt::OddEvenFill);
  Changed();
}

void TCanvas::PolyBezier(const TPoint* Points, Integer Count) {
  if (!Points || Count < 4) return;
  Changing();
  QPainter* p = ShapePainter(this, false);
  if (!p) return;
  QPainterPath path(QPointF(Points[0].X, Points[0].Y));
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
  const bool flipX = (Dest.Right - Dest.Left) * (s.Right - s.Left) < 0;
  const bool flipY = (Dest.Bottom - Dest.Top) * (s.Bottom - s.Top) < 0;
  s.NormalizeRect();
  QImage img = GrabCanvas(Canvas, s);
  if (!img.isNull()) {
    if (flipX || flipY) img = img.mirrored(flipX, flipY);
    TRect d = Dest;
    d.NormalizeRect();
    BltImage(this, QRect(d.Left, d.Top, d.Width(), d.Height()), img, img.rect(), DWORD(FCopyMode));
  }
  Changed();
}

// ---- pixels and clipping ----------------------------------------------------------------------------------
TColor TCanvas::Pixels(Integer X, Integer Y) {
  if (!HandleAllocated()) CreateHandle();
  const QPoint d = FDC->Transform().map(QPoint(X, Y));
  if (FDC->Clip && !FDC->Clip->contains(d)) return TColor(CLR_INVALID);
  if (QImage* img = CanvasImage(this)) {
    if (!img->rect().contains(d)) return TColor(CLR_INVALID);
    return QColorToColor(QColor::fromRgb(img->pixel(d) | 0xFF000000));
  }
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

TRect TCanvas::ClipRect() {
  if (!HandleAllocated()) CreateHandle();
  QRect dev = FDC->DeviceBounds();
  if (FDC->Clip) dev = FDC->Clip->boundingRect().intersected(dev.isEmpty() ? FDC->Clip->boundingRect() : dev);
  if (dev.isEmpty()) return TRect();
  bool invertible = false;
  const QTransform inv = FDC->Transform().inverted(&invertible);
  if (!invertible) return TRect();
  const QRectF l = inv.mapRect(QRectF(dev));
  TRect r(Integer(std::floor(l.left() + 1e-6)), Integer(std::floor(l.top() + 1e-6)),
          Integer(std::ceil(l.right() - 1e-6)), Integer(std::ceil(l.bottom() - 1e-6)));
  return r;
}

// ---- locking ----------------------------------------------------------------------------------------------
void TCanvas::Lock() {
  FDC->Mutex.lock();
  ++FLockCount;
}

void TCanvas::Unlock() {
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

Integer TCanvas::GetDeviceCaps(Integer Index) {
  QPaintDevice* d = Device();
  const bool pixel = IsPixelDevice(d);
  const Integer dpiX = pixel ? 96 : d->logicalDpiX();
  const Integer dpiY = pixel ? 96 : d->logicalDpiY();
  const QRect b = FDC->DeviceBounds();
  const bool printer = d && (d->devType() == QInternal::Printer || dynamic_cast<QPagedPaintDevice*>(d));
  switch (Index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case HORZSIZE:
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
class TScreenCanvas : public TCanvas {
 public:
  TScreenCanvas() : FImage(1, 1, QImage::Format_RGB32) {
    FImage.fill(Qt::white);
    SetDevice(&FImage);
  }
  Integer GetDeviceCaps(Integer Index) override {
    if (Index == HORZRES || Index == VERTRES || Index == HORZSIZE || Index == VERTSIZE) {
      QSize s(1920, 1080);
      if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (QScreen* scr = app->primaryScreen()) s = scr->size();
      switch (Index) {
        case HORZRES:
          return s.width();
        case VERTRES:
          return s.height();
        case HORZSIZE:
          return MulDiv(s.width(), 254, 960);
        default:
          return MulDiv(s.height(), 254, 960);
      }
    }
    return TCanvas::GetDeviceCaps(Index);
  }

 private:
  QImage FImage;
};
}  // namespace

TCanvas* GetScreenCanvas() {
  static TScreenCanvas* canvas = new TScreenCanvas;
  return canvas;
}
