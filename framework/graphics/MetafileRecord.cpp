// Recording: a paint device whose engine turns what QPainter draws into EMF records, and the canvas
// that draws on it. The canvas keeps its own device-context state and hands the painter device
// coordinates; the engine writes everything in device units of the reference device (MM_TEXT), text as
// EMR_EXTTEXTOUTW with a character-advance array, shapes as GDI shapes with GDI pixel rules (a rectangle
// without a pen covers L..R-1), curves as paths, pictures as DIBs, clipping as region selections.
#include <QFontMetricsF>
#include <QHash>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextItem>
#include <cmath>
#include <map>
#include <optional>

#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/MetafileInternal.h"

using namespace graphics_detail;

IMPLEMENT_CLASS(TMetafileCanvas, TCanvas)

namespace {

// These numbers are written unchanged into the pen and brush records, so they have to stay equal
// to the values GDI defines for them.
constexpr DWORD PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4;
constexpr DWORD BS_SOLID = 0, BS_NULL = 1, BS_HATCHED = 2;
constexpr DWORD HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;

// GDI keeps red in the lowest byte, so orange (255, 128, 0) becomes 0x000080FF. Alpha is dropped
// here; a fully transparent pen or brush is sorted out earlier by HasPen and HasBrush.
DWORD ColorRef(const QColor& C) { return DWORD(C.red()) | (DWORD(C.green()) << 8) | (DWORD(C.blue()) << 16); }

// Windows face names for the installed stand-ins, so that pages name the fonts other programs know.
QString WindowsFace(const QString& Family) {
  // Just the name in the font record changes. The advances are still measured with the installed
  // font and written with the text, so the layout does not depend on which face a reader picks.
  if (Family == QLatin1String("Liberation Sans")) return QStringLiteral("Arial");
  if (Family == QLatin1String("Liberation Serif")) return QStringLiteral("Times New Roman");
  if (Family == QLatin1String("Liberation Mono")) return QStringLiteral("Courier New");
  if (Family == QLatin1String("Liberation Sans Narrow")) return QStringLiteral("Arial Narrow");
  return Family;
}

// Holds a pen as the record would describe it, not as Qt does. Two different QPen objects that
// reduce to the same style, width and colour compare equal, and SelectPen then writes nothing.
struct TPenKey {
  DWORD Style = PS_SOLID;
  Integer Width = 1;
  DWORD Color = 0;
  bool operator==(const TPenKey& O) const { return Style == O.Style && Width == O.Width && Color == O.Color; }
};
struct TBrushKey {
  DWORD Style = BS_SOLID;
  DWORD Color = 0;
  DWORD Hatch = 0;
  bool operator==(const TBrushKey& O) const { return Style == O.Style && Color == O.Color && Hatch == O.Hatch; }
};
// Besides avoiding repeated font records, equality of this key is one of the conditions for
// joining two text items into one record in drawTextItem.
struct TFontKey {
  Integer Height = 0;
  Integer Escapement = 0;
  Integer Weight = 400;
  bool Italic = false;
  bool Fixed = false;
  QString Face;
  bool operator==(const TFontKey& O) const {
    return Height == O.Height && Escapement == O.Escapement && Weight == O.Weight && Italic == O.Italic &&
           Fixed == O.Fixed && Face == O.Face;
  }
};

// A text run waiting for its continuation: Qt hands over one item per script or font fallback, which we
// join back into the one text record the caller drew.
struct TPendingText {
  bool Active = false;
  TFontKey Font;
  DWORD Color = 0;
  Integer ClipGeneration = 0;
  QPointF Start;  // device baseline start
  QPointF End;
  QString Text;
  // Runs parallel to Text: both grow together when an item is joined, and FlushText indexes them
  // with the same counter.
  std::vector<double> Advances;  // device units, one per UTF-16 unit
  double Ascent = 0, Descent = 0;
  double Angle = 0;
};

class TEmfEngine : public QPaintEngine {
 public:
  // Claiming all features makes Qt pass transforms, clips and brushes through as state instead of
  // emulating them, which is why the drawing methods map their own coordinates with FMatrix.
  TEmfEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

  // Nothing is reset here. The records, the handle table and the cached selections carry over from
  // one painter session to the next, so several sessions append to the same body.
  bool begin(QPaintDevice* Device) override {
    FDevice = Device;
    return true;
  }
  bool end() override {
    // A text run may still be waiting for a continuation; it has to be written before the painter
    // goes away.
    FlushText();
    return true;
  }
  Type type() const override { return QPaintEngine::User; }

  void updateState(const QPaintEngineState& S) override {
    const DirtyFlags f = S.state();
    // The transform is taken over first because ClipChange, further down, maps the new clip
    // through FMatrix; with the old matrix the clip would land in the wrong place.
    if (f & DirtyTransform) FMatrix = S.transform();
    if (f & DirtyPen) FPen = S.pen();
    if (f & DirtyBrush) FBrush = S.brush();
    if (f & DirtyBackgroundMode) FBgMode = S.backgroundMode();
    if (f & DirtyBackground) FBgBrush = S.backgroundBrush();
    if (f & DirtyOpacity) FOpacity = S.opacity();
    if (f & DirtyClipEnabled) {
      FClipEnabled = S.isClipEnabled();
      // The new generation number stops drawTextItem from joining text drawn before the switch
      // with text drawn after it.
      ++FClipGeneration;
    }
    if (f & DirtyClipRegion) {
      QPainterPath p;
      p.addRegion(S.clipRegion());
      ClipChange(p, S.clipOperation(), S);
    }
    if (f & DirtyClipPath) ClipChange(S.clipPath(), S.clipOperation(), S);
  }

  // ---- output ----
  const QByteArray& Body() const { return FBody; }
  DWORD RecordCount() const { return FRecords; }
  // Handles are the index in FUsed plus one, since entry 0 of an EMF handle table is reserved.
  // Three slots therefore give a count of 4. The cap is there because the header field has 16
  // bits.
  Word HandleCount() const { return Word(std::min<size_t>(0xFFFF, FUsed.size() + 1)); }
  QRect Bounds() const { return FBounds; }

  // Records written before anything is drawn.
  void Prologue() {
    Emit(TEmfRecordBuilder(EMR_SETBKMODE).U32(TRANSPARENT).Finish());
    // FlushText writes the start point Qt gives, which lies on the baseline at the left end, so
    // the alignment has to be set before the first text record.
    Emit(TEmfRecordBuilder(EMR_SETTEXTALIGN).U32(TA_BASELINE | TA_LEFT | TA_NOUPDATECP).Finish());
  }

  // Deselects and deletes what we created, so that readers see a tidy object table at the end.
  void Epilogue() {
    FlushText();
    // Stock objects are selected first so that none of our handles is still in use when the loop
    // below deletes it. A handle of 0 means the context's initial object, which was not created
    // here.
    if (FPenHandle && !(FPenHandle & ENHMETA_STOCK_OBJECT))
      Emit(TEmfRecordBuilder(EMR_SELECTOBJECT).U32(ENHMETA_STOCK_OBJECT | BLACK_PEN).Finish());
    if (FBrushHandle && !(FBrushHandle & ENHMETA_STOCK_OBJECT))
      Emit(TEmfRecordBuilder(EMR_SELECTOBJECT).U32(ENHMETA_STOCK_OBJECT | WHITE_BRUSH).Finish());
    if (FFontHandle && !(FFontHandle & ENHMETA_STOCK_OBJECT))
      Emit(TEmfRecordBuilder(EMR_SELECTOBJECT).U32(ENHMETA_STOCK_OBJECT | SYSTEM_FONT).Finish());
    for (size_t i = 0; i < FUsed.size(); ++i)
      if (FUsed[i]) Emit(TEmfRecordBuilder(EMR_DELETEOBJECT).U32(DWORD(i + 1)).Finish());
  }

  // ---- drawing ----
  void drawRects(const QRectF* Rects, int Count) override {
    for (int i = 0; i < Count; ++i) DrawRect(Rects[i]);
  }
  void drawRects(const QRect* Rects, int Count) override {
    for (int i = 0; i < Count; ++i) DrawRect(QRectF(Rects[i]));
  }

  void drawLines(const QLineF* Lines, int Count) override {
    if (!HasPen()) return;
    Prepare(true, false);
    for (int i = 0; i < Count; ++i) {
      const QPointF a = FMatrix.map(Lines[i].p1()), b = FMatrix.map(Lines[i].p2());
      // The mapped points are floored onto pixels for the record, while the exact ones go into the
      // bounds.
      const TPoint pa = StrokePoint(a), pb = StrokePoint(b);
      Emit(TEmfRecordBuilder(EMR_MOVETOEX).I32(pa.X).I32(pa.Y).Finish());
      Emit(TEmfRecordBuilder(EMR_LINETO).I32(pb.X).I32(pb.Y).Finish());
      AddBounds(QRectF(a, b).normalized());
    }
  }
  void drawLines(const QLine* Lines, int Count) override {
    for (int i = 0; i < Count; ++i) {
      const QLineF l(Lines[i]);
      drawLines(&l, 1);
    }
  }

  void drawEllipse(const QRectF& R) override {
    if (!HasPen() && !HasBrush()) return;
    // An ellipse record can describe just an upright ellipse, so under rotation or shear the shape
    // goes out as a path of curves. drawPath applies FMatrix itself and therefore gets the
    // unmapped rectangle.
    if (!AxisAligned()) {
      QPainterPath p;
      p.addEllipse(R);
      drawPath(p);
      return;
    }
    Prepare(true, true);
    Emit(TEmfRecordBuilder(EMR_ELLIPSE).Rect(ShapeRect(FMatrix.mapRect(R))).Finish());
    AddBounds(FMatrix.mapRect(R));
  }
  void drawEllipse(const QRect& R) override { drawEllipse(QRectF(R)); }

  void drawPath(const QPainterPath& Path) override {
    if ((!HasPen() && !HasBrush()) || Path.isEmpty()) return;
    // State records for clip, pen, brush and fill mode are written before the path bracket opens,
    // leaving only figure records between EMR_BEGINPATH and EMR_ENDPATH.
    Prepare(true, true);
    const QPainterPath dev = FMatrix.map(Path);
    const bool stroke = HasPen();
    SetFillMode(Path.fillRule());
    Emit(TEmfRecordBuilder(EMR_BEGINPATH).Finish());
    QPointF first, last;
    bool open = false;
    std::vector<TPoint> lines, curves;
    // Consecutive line segments are collected into one record. They must be written before a
    // curve, a new figure or the end of the path, because each of those continues from or closes
    // at the current position.
    auto flushLines = [&] {
      if (!lines.empty()) EmitPoly(EMR_POLYLINETO16, 6 /* EMR_POLYLINETO */, lines);
      lines.clear();
    };
    // Qt has no close element; a closed figure simply returns to its first point. Closing it
    // explicitly gives the stroke a proper join there instead of two line ends. The comparison
    // uses the unrounded device coordinates.
    auto closeIfRound = [&] {
      if (open && std::abs(last.x() - first.x()) < 1e-6 && std::abs(last.y() - first.y()) < 1e-6) {
        flushLines();
        Emit(TEmfRecordBuilder(EMR_CLOSEFIGURE).Finish());
      }
    };
    for (int i = 0; i < dev.elementCount(); ++i) {
      const QPainterPath::Element e = dev.elementAt(i);
      if (e.type == QPainterPath::MoveToElement) {
        flushLines();
        closeIfRound();
        first = last = QPointF(e.x, e.y);
        const TPoint p = Point(first, stroke);
        Emit(TEmfRecordBuilder(EMR_MOVETOEX).I32(p.X).I32(p.Y).Finish());
        open = true;
      } else if (e.type == QPainterPath::LineToElement) {
        last = QPointF(e.x, e.y);
        // Stroked and unstroked paths round differently, so the choice made once in stroke applies
        // to every point of the path and its figures stay consistent.
        lines.push_back(Point(last, stroke));
      } else if (e.type == QPainterPath::CurveToElement && i + 2 < dev.elementCount()) {
        flushLines();
        curves.clear();
        for (int k = 0; k < 3; ++k) {
          const QPainterPath::Element c = dev.elementAt(i + k);
          curves.push_back(Point(QPointF(c.x, c.y), stroke));
          last = QPointF(c.x, c.y);
        }
        EmitPoly(EMR_POLYBEZIERTO16, EMR_POLYBEZIERTO, curves);
        i += 2;
      }
    }
    flushLines();
    closeIfRound();
    Emit(TEmfRecordBuilder(EMR_ENDPATH).Finish());
    const QRectF b = dev.boundingRect();
    // The guard at the top rules out having neither pen nor brush, so the last case means brush
    // without pen.
    const DWORD op = HasPen() && HasBrush() ? EMR_STROKEANDFILLPATH : HasPen() ? EMR_STROKEPATH : EMR_FILLPATH;
    Emit(TEmfRecordBuilder(op).Rect(InclusiveRect(b)).Finish());
    AddBounds(b);
  }

  void drawPoints(const QPointF* Points, int Count) override {
    if (!HasPen()) return;
    // The pixel record carries its own colour, so just the clip has to be brought up to date and
    // no pen is selected.
    Prepare(false, false);
    for (int i = 0; i < Count; ++i) {
      const QPointF d = FMatrix.map(Points[i]);
      const TPoint p = StrokePoint(d);
      Emit(TEmfRecordBuilder(EMR_SETPIXELV).I32(p.X).I32(p.Y).U32(ColorRef(FPen.color())).Finish());
      AddBounds(QRectF(d, QSizeF(1, 1)));
    }
  }
  void drawPoints(const QPoint* Points, int Count) override {
    for (int i = 0; i < Count; ++i) {
      const QPointF p(Points[i]);
      drawPoints(&p, 1);
    }
  }

  void drawPolygon(const QPointF* Points, int Count, PolygonDrawMode Mode) override {
    if (Count < 2) return;
    const bool polyline = Mode == PolylineMode;
    if (polyline ? !HasPen() : (!HasPen() && !HasBrush())) return;
    // A polyline is not filled, so its brush is left unselected and no brush record is wasted on
    // it.
    Prepare(true, !polyline);
    const bool stroke = HasPen();
    std::vector<TPoint> pts;
    QRectF b;
    for (int i = 0; i < Count; ++i) {
      const QPointF d = FMatrix.map(Points[i]);
      pts.push_back(Point(d, stroke));
      b = i == 0 ? QRectF(d, QSizeF(0, 0)) : b.united(QRectF(d, QSizeF(0, 0)));
    }
    if (polyline) {
      EmitPolyBounds(EMR_POLYLINE16, EMR_POLYLINE, pts);
    } else {
      SetFillMode(Mode == WindingMode ? Qt::WindingFill : Qt::OddEvenFill);
      EmitPolyBounds(EMR_POLYGON16, EMR_POLYGON, pts);
    }
    AddBounds(b);
  }
  void drawPolygon(const QPoint* Points, int Count, PolygonDrawMode Mode) override {
    std::vector<QPointF> f(Points, Points + Count);
    drawPolygon(f.data(), Count, Mode);
  }

  void drawPixmap(const QRectF& R, const QPixmap& Pixmap, const QRectF& Source) override {
    drawImage(R, Pixmap.toImage(), Source, Qt::AutoColor);
  }

  void drawImage(const QRectF& R, const QImage& Image, const QRectF& Source, Qt::ImageConversionFlags) override {
    if (Image.isNull() || R.isEmpty()) return;
    const QRect src = Source.toAlignedRect().intersected(Image.rect());
    if (src.isEmpty()) return;
    Prepare(false, false);
    const QImage part = Image.copy(src);
    const QRectF d = FMatrix.mapRect(R);
    // Both edges are rounded and the size is their difference, so images that share an edge meet
    // without a gap. From 10.4 to 20.6 gives x = 10 and w = 21 - 10 = 11. The minimum of 1 keeps a
    // very thin picture from vanishing.
    const Integer x = Integer(std::lround(d.left())), y = Integer(std::lround(d.top()));
    const Integer w = std::max(1, Integer(std::lround(d.right())) - x);
    const Integer h = std::max(1, Integer(std::lround(d.bottom())) - y);
    // An alpha channel alone says little, as many images have one with every pixel opaque. The
    // scan stops at the first pixel below 255, and fully opaque pictures can then use the simpler
    // stretch record.
    bool alpha = false;
    if (part.hasAlphaChannel()) {
      const QImage a = part.convertToFormat(QImage::Format_ARGB32);
      for (int yy = 0; yy < a.height() && !alpha; ++yy) {
        const auto* row = reinterpret_cast<const QRgb*>(a.constScanLine(yy));
        for (int xx = 0; xx < a.width(); ++xx)
          if (qAlpha(row[xx]) != 255) {
            alpha = true;
            break;
          }
      }
    }
    // The painter's opacity becomes the constant alpha of the blend: 0.5 gives lround(127.5) =
    // 128. Anything below 255 forces the blend record even for an opaque image.
    const Byte constAlpha = Byte(std::clamp(std::lround(FOpacity * 255), 0L, 255L));
    QByteArray info, bits;
    ImageToDib(part, alpha || constAlpha != 255, info, bits);
    const TRect bounds(x, y, x + w - 1, y + h - 1);
    if (!alpha && constAlpha == 255) {
      TEmfRecordBuilder r(EMR_STRETCHDIBITS);
      r.Rect(bounds).I32(x).I32(y).I32(0).I32(0).I32(part.width()).I32(part.height());
      // Size of the fixed part of the record, counting the 8 bytes of type and size: 8 + 16 bounds
      // + 8 destination + 16 source + 16 offsets and sizes + 8 usage and raster operation + 8
      // extent = 80. The bitmap header follows directly, then the bits.
      const DWORD fixed = 80;
      r.U32(fixed).U32(DWORD(info.size())).U32(fixed + DWORD(info.size())).U32(DWORD(bits.size()));
      r.U32(0 /* DIB_RGB_COLORS */).U32(SRCCOPY).I32(w).I32(h);
      r.Bytes(info).Bytes(bits);
      Emit(r.Finish());
    } else {
      TEmfRecordBuilder r(EMR_ALPHABLEND);
      r.Rect(bounds).I32(x).I32(y).I32(w).I32(h);
      // BLENDFUNCTION: AC_SRC_OVER, no flags, the constant alpha, AC_SRC_ALPHA for per-pixel alpha.
      r.U32(DWORD(AC_SRC_OVER) | (DWORD(constAlpha) << 16) | (DWORD(alpha ? AC_SRC_ALPHA : 0) << 24));
      r.I32(0).I32(0);
      r.F32(1).F32(0).F32(0).F32(1).F32(0).F32(0);  // xformSrc
      r.U32(0).U32(0 /* DIB_RGB_COLORS */);
      // The fixed part is longer here: 40 bytes up to the destination, 4 for the blend function, 8
      // source origin, 24 transform, 8 background colour and usage, 16 offsets and sizes, 8 source
      // extent, 108 in all. Adding a field means changing this number as well.
      const DWORD fixed = 108;
      r.U32(fixed).U32(DWORD(info.size())).U32(fixed + DWORD(info.size())).U32(DWORD(bits.size()));
      r.I32(part.width()).I32(part.height());
      r.Bytes(info).Bytes(bits);
      Emit(r.Finish());
    }
    AddBounds(d);
  }

  void drawTextItem(const QPointF& P, const QTextItem& Item) override {
    const QString text = Item.text();
    if (text.isEmpty()) return;
    const QFont f = Item.font();
    const QTransform& m = FMatrix;
    // Lengths of the mapped unit vectors: sx scales advances along the baseline, sy scales heights
    // across it. Both stay correct under rotation, where m11 alone would shrink with the angle.
    const double sx = std::hypot(m.m11(), m.m12()), sy = std::hypot(m.m21(), m.m22());
    const double angle = std::atan2(m.m12(), m.m11()) * 180.0 / M_PI;
    // The font may have been resolved for another device (a text layout's): ask its own engine.
    double px = f.pixelSize() > 0 ? f.pixelSize() : QRawFont::fromFont(f).pixelSize();
    if (px <= 0) px = f.pointSizeF() * FDevice->logicalDpiY() / 72.0;
    TFontKey key;
    // A negative height tells GDI to match the character height rather than the cell height, which
    // corresponds to Qt's pixel size.
    key.Height = -std::max(1, Integer(std::lround(px * sy)));
    // Qt's angle grows clockwise on a y-down device, while GDI counts tenths of a degree
    // counterclockwise. A turn of 90 degrees gives -900 and, after the correction for negative
    // remainders, 2700.
    Integer esc = Integer(std::lround(-angle * 10)) % 3600;
    if (esc < 0) esc += 3600;
    key.Escapement = esc;
    key.Weight = std::clamp(int(f.weight()), 1, 1000);
    key.Italic = f.italic();
    key.Fixed = f.fixedPitch();
    // The face field of the font record holds 32 UTF-16 units including the terminating zero, so
    // at most 31 are kept.
    key.Face = WindowsFace(f.family()).left(31);
    const DWORD color = ColorRef(FPen.color());

    // Character advances as the font lays them out, stretched to the item's width (justified lines).
    std::vector<double> adv(size_t(text.size()), 0.0);
    double sum = 0;
    const QFontMetricsF fm(f);
    int spaces = 0;
    for (int i = 0; i < text.size(); ++i) {
      const QChar c = text[i];
      double a = 0;
      // The record needs one advance per UTF-16 unit. The high surrogate carries the width of the
      // whole pair and the low one keeps 0, so the character is counted once.
      if (c.isHighSurrogate() && i + 1 < text.size()) {
        a = fm.horizontalAdvance(text.mid(i, 2));
      } else if (!c.isLowSurrogate()) {
        a = fm.horizontalAdvance(c);
      }
      if (c == QLatin1Char(' ')) ++spaces;
      adv[size_t(i)] = a;
      sum += a;
    }
    const double width = Item.width();
    if (std::abs(width - sum) > 0.05 && width > 0) {
      // Extra width goes to the spaces, as in justified text: an item of 106 with a sum of 100 and
      // three spaces adds 2 to each. Without spaces, or when the item is narrower, all advances
      // are scaled; 90 against 100 multiplies them by 0.9.
      if (spaces > 0 && width > sum) {
        const double extra = (width - sum) / spaces;
        for (int i = 0; i < text.size(); ++i)
          if (text[i] == QLatin1Char(' ')) adv[size_t(i)] += extra;
      } else if (sum > 0) {
        for (double& a : adv) a *= width / sum;
      }
    }
    // Up to here the advances are in the item's logical units; the record and the pending run use
    // device units.
    for (double& a : adv) a *= sx;
    const QPointF start = m.map(P);
    const QPointF end = m.map(P + QPointF(width > 0 ? width : sum, 0));

    // An item continues the waiting run if font, colour, clip and direction agree and it starts
    // within half a device unit of where the run ended. The angle is compared as well because the
    // escapement in the key is rounded to tenths of a degree.
    if (FPending.Active && FPending.Font == key && FPending.Color == color &&
        FPending.ClipGeneration == FClipGeneration && !FClipDirty && std::abs(FPending.Angle - angle) < 1e-6 &&
        std::abs(FPending.End.x() - start.x()) < 0.5 && std::abs(FPending.End.y() - start.y()) < 0.5) {
      FPending.Text += text;
      FPending.Advances.insert(FPending.Advances.end(), adv.begin(), adv.end());
      FPending.End = end;
      FPending.Ascent = std::max(FPending.Ascent, Item.ascent() * sy);
      FPending.Descent = std::max(FPending.Descent, Item.descent() * sy);
      return;
    }
    // The order matters. The old run is written under the font, colour and clip it was started
    // with; then the new state is selected; FPending becomes active last. If it were active
    // earlier, Emit would flush a half-filled run on the first state record.
    FlushText();
    SyncClip();
    SelectFont(key);
    if (FTextColor != color) {
      FTextColor = color;
      Emit(TEmfRecordBuilder(EMR_SETTEXTCOLOR).U32(color).Finish());
    }
    FPending.Active = true;
    FPending.Font = key;
    FPending.Color = color;
    FPending.ClipGeneration = FClipGeneration;
    FPending.Start = start;
    FPending.End = end;
    FPending.Text = text;
    FPending.Advances = adv;
    FPending.Ascent = Item.ascent() * sy;
    FPending.Descent = Item.descent() * sy;
    FPending.Angle = angle;
  }

  void FlushText() {
    if (!FPending.Active) return;
    // Cleared first, so that the Emit call below does not come back here. The other fields keep
    // their values and are still read through t.
    FPending.Active = false;
    const TPendingText& t = FPending;
    const Integer x0 = Integer(std::lround(t.Start.x())), y0 = Integer(std::lround(t.Start.y()));
    const DWORD n = DWORD(t.Text.size());
    // Whole-unit advances whose running sum stays on the exact positions.
    std::vector<Integer> dx(n, 0);
    double acc = 0;
    Integer prev = 0;
    for (DWORD i = 0; i < n; ++i) {
      acc += t.Advances[i];
      const Integer pos = Integer(std::lround(acc));
      dx[i] = pos - prev;
      prev = pos;
    }
    const QRectF box(QPointF(std::min(t.Start.x(), t.End.x()), std::min(t.Start.y(), t.End.y()) - t.Ascent),
                     QPointF(std::max(t.Start.x(), t.End.x()), std::max(t.Start.y(), t.End.y()) + t.Descent));
    TEmfRecordBuilder r(EMR_EXTTEXTOUTW);
    r.Rect(InclusiveRect(box));
    r.U32(GM_COMPATIBLE).F32(0).F32(0);
    // The string starts right after the fixed part of the record and the advance array after the
    // padded string. Three characters take 6 bytes, padded to 8, so the advances begin at 84. The
    // Pad call below has to agree with this calculation.
    const DWORD offString = 76;
    const DWORD stringBytes = ((n * 2 + 3) / 4) * 4;
    r.I32(x0).I32(y0).U32(n).U32(offString).U32(0 /* options */);
    r.I32(0).I32(0).I32(-1).I32(-1);  // no clipping or opaque rectangle
    r.U32(offString + stringBytes);
    for (DWORD i = 0; i < n; ++i) r.U16(t.Text[int(i)].unicode());
    r.Pad();
    for (DWORD i = 0; i < n; ++i) r.I32(dx[i]);
    FEmittingText = true;
    Emit(r.Finish());
    FEmittingText = false;
    AddBounds(box);
  }

 private:
  // A completely transparent pen counts as none. This test decides both whether shapes are
  // outlined and how their coordinates are rounded.
  bool HasPen() const { return FPen.style() != Qt::NoPen && FPen.color().alpha() != 0; }
  bool HasBrush() const { return FBrush.style() != Qt::NoBrush && FBrush.color().alpha() != 0; }
  // Covers no transform, translation and scaling. A quarter turn is not included, although it
  // would keep rectangles upright.
  bool AxisAligned() const { return FMatrix.type() <= QTransform::TxScale; }

  // All records of the body pass through here. Since a waiting text run relies on the state
  // selected when it began, it is written before any other record can change that state or paint
  // over its place.
  void Emit(const QByteArray& Record) {
    if (FPending.Active && !FEmittingText) FlushText();
    FBody += Record;
    ++FRecords;
  }

  void AddBounds(const QRectF& R) {
    // The extra unit on the right and bottom keeps the box of a horizontal or vertical line, or of
    // a single point, from being empty, so that it still counts in the union.
    const QRect r = R.toAlignedRect().adjusted(0, 0, 1, 1);
    FBounds = FBounds.isNull() ? r : FBounds.united(r);
  }

  // GDI places a stroke's pixels on the integer coordinate where Qt uses the pixel centre.
  static TPoint StrokePoint(const QPointF& P) {
    // A stroke through pixel centre 10.5 belongs to pixel 10. The small addition absorbs rounding
    // errors of the transform, so 9.99999 becomes 10 and not 9.
    return TPoint(Integer(std::floor(P.x() + 1e-4)), Integer(std::floor(P.y() + 1e-4)));
  }
  static TPoint FillPoint(const QPointF& P) { return TPoint(Integer(std::lround(P.x())), Integer(std::lround(P.y()))); }
  static TPoint Point(const QPointF& P, bool Stroke) { return Stroke ? StrokePoint(P) : FillPoint(P); }

  // The GDI rectangle of a Qt rectangle: with a pen the outline runs through pixel centres; without one
  // GDI fills one pixel less on the right and at the bottom, so the right and bottom move out by one.
  TRect ShapeRect(const QRectF& R) const {
    // With a pen, a rectangle from 10.5 to 20.5 gives edges 10 and 21: GDI excludes the right
    // edge, so the outline runs on pixels 10 and 20.
    if (HasPen()) {
      const TPoint a = StrokePoint(R.topLeft()), b = StrokePoint(R.bottomRight());
      return TRect(a.X, a.Y, b.X + 1, b.Y + 1);
    }
    // Without a pen, a rectangle from 10 to 20 gives edges 10 and 21, and GDI then fills pixels 10
    // to 19, the same ten that Qt fills.
    const TPoint a = FillPoint(R.topLeft()), b = FillPoint(R.bottomRight());
    return TRect(a.X, a.Y, b.X + 1, b.Y + 1);
  }

  static TRect InclusiveRect(const QRectF& R) {
    return TRect(Integer(std::floor(R.left())), Integer(std::floor(R.top())), Integer(std::ceil(R.right())),
                 Integer(std::ceil(R.bottom())));
  }

  void DrawRect(const QRectF& R) {
    if (!HasPen() && !HasBrush()) return;
    if (!AxisAligned()) {
      const QPolygonF p = FMatrix.inverted().map(FMatrix.map(QPolygonF(R)));
      // drawPolygon maps its points through FMatrix again, so it has to be handed logical
      // coordinates.
      drawPolygon(p.constData(), int(p.size()), OddEvenMode);
      return;
    }
    const QRectF d = FMatrix.mapRect(R);
    const TRect g = ShapeRect(d);
    // Because ShapeRect adds one, a width of 1 means that both edges rounded to the same value.
    // From 10.1 to 10.4 nothing is left to fill, and no record is written.
    if (!HasPen() && (g.Right - g.Left <= 1 || g.Bottom - g.Top <= 1)) return;
    Prepare(true, true);
    Emit(TEmfRecordBuilder(EMR_RECTANGLE).Rect(g).Finish());
    AddBounds(d);
  }

  static bool Fits16(const std::vector<TPoint>& Points) {
    for (const TPoint& p : Points)
      if (p.X < -32768 || p.X > 32767 || p.Y < -32768 || p.Y > 32767) return false;
    return true;
  }

  // Poly records without bounds (inside a path) and with bounds.
  void EmitPoly(DWORD Type16, DWORD Type32, const std::vector<TPoint>& Points) {
    EmitPolyBounds(Type16, Type32, Points);
  }
  void EmitPolyBounds(DWORD Type16, DWORD Type32, const std::vector<TPoint>& Points) {
    // The list must not be empty. flushLines checks this, a curve has three points, and
    // drawPolygon returns early below two.
    TRect b(Points[0].X, Points[0].Y, Points[0].X, Points[0].Y);
    for (const TPoint& p : Points) {
      b.Left = std::min(b.Left, p.X);
      b.Top = std::min(b.Top, p.Y);
      b.Right = std::max(b.Right, p.X);
      b.Bottom = std::max(b.Bottom, p.Y);
    }
    // Compact 16-bit points are used when every coordinate fits; a single one at 40000 switches
    // the whole record to the 32-bit type.
    const bool small = Fits16(Points);
    TEmfRecordBuilder r(small ? Type16 : Type32);
    r.Rect(b).U32(DWORD(Points.size()));
    for (const TPoint& p : Points) {
      if (small)
        r.I16(SmallInt(p.X)).I16(SmallInt(p.Y));
      else
        r.I32(p.X).I32(p.Y);
    }
    Emit(r.Finish());
  }

  void SetFillMode(Qt::FillRule Rule) {
    const DWORD mode = Rule == Qt::WindingFill ? WINDING : ALTERNATE;
    if (mode == FFillMode) return;
    FFillMode = mode;
    Emit(TEmfRecordBuilder(EMR_SETPOLYFILLMODE).U32(mode).Finish());
  }

  // Clip, pen and brush (and the background mode of hatched brushes) before a shape.
  void Prepare(bool UsePen, bool UseBrush) {
    // The clip comes first, so a shape is drawn under the clip in force when it was requested,
    // however many clip changes came before it.
    SyncClip();
    if (UsePen) SelectPen();
    if (UseBrush) {
      SelectBrush();
      if (HasBrush() && FBrushKey.Style == BS_HATCHED) {
        const DWORD mode = FBgMode == Qt::OpaqueMode ? OPAQUE : TRANSPARENT;
        if (mode == OPAQUE) {
          const DWORD bk = ColorRef(FBgBrush.color());
          if (bk != FBkColor) {
            FBkColor = bk;
            Emit(TEmfRecordBuilder(EMR_SETBKCOLOR).U32(bk).Finish());
          }
        }
        SetBkMode(mode);
      }
    }
  }

  void SetBkMode(DWORD Mode) {
    if (Mode == FBkMode) return;
    FBkMode = Mode;
    Emit(TEmfRecordBuilder(EMR_SETBKMODE).U32(Mode).Finish());
  }

  // Hands out the lowest free slot, which keeps the handle table, and with it the count in the
  // header, small.
  DWORD AllocHandle() {
    for (size_t i = 0; i < FUsed.size(); ++i)
      if (!FUsed[i]) {
        FUsed[i] = true;
        return DWORD(i + 1);
      }
    FUsed.push_back(true);
    return DWORD(FUsed.size());
  }
  // The new object is selected before the old one is deleted, since a selected object must not be
  // deleted. Both exist for a moment, so successive pens alternate: handle 1, then 2, then 1
  // again. Stock objects and the initial 0 are not deleted.
  void ReplaceObject(DWORD& Current, DWORD New) {
    Emit(TEmfRecordBuilder(EMR_SELECTOBJECT).U32(New).Finish());
    if (Current && !(Current & ENHMETA_STOCK_OBJECT)) {
      Emit(TEmfRecordBuilder(EMR_DELETEOBJECT).U32(Current).Finish());
      FUsed[Current - 1] = false;
    }
    Current = New;
  }

  void SelectPen() {
    if (!HasPen()) {
      if (FPenHandle != (ENHMETA_STOCK_OBJECT | NULL_PEN)) {
        ReplaceObject(FPenHandle, ENHMETA_STOCK_OBJECT | NULL_PEN);
        // The key no longer describes what is selected. Without the reset, going back to the
        // previous pen would compare equal and leave the null pen in place.
        FPenKey.reset();
      }
      return;
    }
    TPenKey k;
    k.Color = ColorRef(FPen.color());
    // The square root of the determinant is the mean scale of the transform: a pen of width 2
    // under a threefold scale has a determinant of 9 and becomes 6 wide. Cosmetic pens keep their
    // width.
    const double scale = FPen.isCosmetic() ? 1.0 : std::sqrt(std::abs(FMatrix.determinant()));
    const double w = FPen.widthF() * scale;
    // Widths below 1.5, including Qt's zero width, become a one-pixel pen.
    k.Width = w < 1.5 ? 1 : Integer(std::lround(w));
    switch (FPen.style()) {
      case Qt::DashLine:
        k.Style = PS_DASH;
        break;
      case Qt::DotLine:
        k.Style = PS_DOT;
        break;
      case Qt::DashDotLine:
        k.Style = PS_DASHDOT;
        break;
      case Qt::DashDotDotLine:
        k.Style = PS_DASHDOTDOT;
        break;
      // GDI's simple pens know a few fixed patterns, so a custom one is matched by its number of
      // entries: two with a short dash become dots, four dash-dot, six dash-dot-dot, and the rest
      // dashes.
      case Qt::CustomDashLine: {
        const QList<qreal> d = FPen.dashPattern();
        if (d.size() == 2 && d[0] <= 3)
          k.Style = PS_DOT;
        else if (d.size() == 4)
          k.Style = PS_DASHDOT;
        else if (d.size() == 6)
          k.Style = PS_DASHDOTDOT;
        else
          k.Style = PS_DASH;
        break;
      }
      default:
        k.Style = PS_SOLID;
        break;
    }
    if (FPenKey && *FPenKey == k) return;
    const DWORD h = AllocHandle();
    Emit(TEmfRecordBuilder(EMR_CREATEPEN).U32(h).U32(k.Style).I32(k.Width).I32(0).U32(k.Color).Finish());
    ReplaceObject(FPenHandle, h);
    FPenKey = k;
  }

  void SelectBrush() {
    if (!HasBrush()) {
      if (FBrushHandle != (ENHMETA_STOCK_OBJECT | NULL_BRUSH)) {
        ReplaceObject(FBrushHandle, ENHMETA_STOCK_OBJECT | NULL_BRUSH);
        FBrushKey = TBrushKey{BS_NULL, 0, 0};
        // The old brush has been deleted, so the next visible brush must be created anew even if
        // it equals the last one.
        FBrushValid = false;
      }
      return;
    }
    TBrushKey k;
    QColor c = FBrush.color();
    switch (FBrush.style()) {
      case Qt::HorPattern:
        k = {BS_HATCHED, 0, HS_HORIZONTAL};
        break;
      case Qt::VerPattern:
        k = {BS_HATCHED, 0, HS_VERTICAL};
        break;
      case Qt::BDiagPattern:
        k = {BS_HATCHED, 0, HS_FDIAGONAL};
        break;
      case Qt::FDiagPattern:
        k = {BS_HATCHED, 0, HS_BDIAGONAL};
        break;
      case Qt::CrossPattern:
        k = {BS_HATCHED, 0, HS_CROSS};
        break;
      case Qt::DiagCrossPattern:
        k = {BS_HATCHED, 0, HS_DIAGCROSS};
        break;
      case Qt::TexturePattern: {
        // A pattern bitmap becomes its average colour.
        const QImage t = FBrush.textureImage().scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!t.isNull()) c = t.pixelColor(0, 0);
        k.Style = BS_SOLID;
        break;
      }
      default:
        k.Style = BS_SOLID;
        break;
    }
    k.Color = ColorRef(c);
    if (FBrushValid && FBrushKey == k) return;
    const DWORD h = AllocHandle();
    Emit(TEmfRecordBuilder(EMR_CREATEBRUSHINDIRECT).U32(h).U32(k.Style).U32(k.Color).U32(k.Hatch).Finish());
    ReplaceObject(FBrushHandle, h);
    FBrushKey = k;
    FBrushValid = true;
  }

  void SelectFont(const TFontKey& K) {
    if (FFontKey && *FFontKey == K) return;
    const DWORD h = AllocHandle();
    TEmfRecordBuilder r(EMR_EXTCREATEFONTINDIRECTW);
    r.U32(h).I32(K.Height).I32(0).I32(K.Escapement).I32(K.Escapement).I32(K.Weight);
    r.U8(K.Italic ? 1 : 0).U8(0).U8(0).U8(DEFAULT_CHARSET);
    r.U8(0).U8(0).U8(0).U8(K.Fixed ? FIXED_PITCH : 0);
    // The 32 units are written in full and filled up with zeros, which also supplies the
    // terminator after a face name of 31.
    for (int i = 0; i < 32; ++i) r.U16(i < K.Face.size() ? K.Face[i].unicode() : 0);
    Emit(r.Finish());
    ReplaceObject(FFontHandle, h);
    FFontKey = K;
  }

  // ---- clipping ----
  void ClipChange(const QPainterPath& Path, Qt::ClipOperation Op, const QPaintEngineState& S) {
    ++FClipGeneration;
    FClipDirty = true;
    const QPainterPath dev = FMatrix.map(Path);
    switch (Op) {
      case Qt::NoClip:
        FClips.clear();
        FClipEnabled = false;
        break;
      case Qt::ReplaceClip:
        FClips.clear();
        FClips.push_back(dev);
        FClipEnabled = true;
        break;
      case Qt::IntersectClip:
        // With clipping off, the stored paths are leftovers that no longer limit anything, so they
        // must not take part in the new intersection.
        if (!FClipEnabled) FClips.clear();
        FClips.push_back(dev);
        FClipEnabled = true;
        break;
      default: {
        FClips.clear();
        if (QPainter* p = S.painter()) FClips.push_back(p->combinedTransform().map(p->clipPath()));
        FClipEnabled = true;
        break;
      }
    }
  }

  void SyncClip() {
    // No value means no clipping at all, whereas an empty region means that nothing may be drawn.
    // The two have to remain distinct.
    std::optional<QRegion> want;
    if (FClipEnabled && !FClips.empty()) {
      QRegion r;
      bool first = true;
      for (const QPainterPath& p : FClips) {
        // Curves are flattened and the corners rounded to whole device units before the region is
        // built, so clip edges fall on pixel boundaries.
        const QRegion pr(p.toFillPolygon().toPolygon());
        r = first ? pr : r.intersected(pr);
        first = false;
      }
      want = r;
    }
    FClipDirty = false;
    // Comparing the resulting regions means that saving and restoring a clip, or setting the same
    // one again, adds no records.
    if (want == FEmittedClip) return;
    FEmittedClip = want;
    // A rectangle goes as a reset and an intersection, which every reader knows; other regions as
    // region data.
    if (want && want->rectCount() == 1) {
      // The reset is needed because an intersection can only narrow the clip that is already set.
      Emit(TEmfRecordBuilder(EMR_EXTSELECTCLIPRGN).U32(0).U32(RGN_COPY).Finish());
      const QRect r = want->boundingRect();
      Emit(TEmfRecordBuilder(EMR_INTERSECTCLIPRECT)
               .I32(r.left())
               .I32(r.top())
               .I32(r.left() + r.width())
               .I32(r.top() + r.height())
               .Finish());
      return;
    }
    TEmfRecordBuilder rec(EMR_EXTSELECTCLIPRGN);
    if (!want) {
      rec.U32(0).U32(RGN_COPY);
    } else {
      const QRect b = want->boundingRect();
      const int n = want->rectCount();
      // The region data is a 32-byte header followed by 16 bytes per rectangle, so two rectangles
      // give 64.
      rec.U32(DWORD(32 + 16 * n)).U32(RGN_COPY);
      rec.U32(32).U32(1).U32(DWORD(n)).U32(DWORD(16 * n));
      rec.I32(b.left()).I32(b.top()).I32(b.left() + b.width()).I32(b.top() + b.height());
      for (const QRect& r : *want) rec.I32(r.left()).I32(r.top()).I32(r.left() + r.width()).I32(r.top() + r.height());
    }
    Emit(rec.Finish());
  }

  QPaintDevice* FDevice = nullptr;
  QByteArray FBody;
  DWORD FRecords = 0;
  QRect FBounds;
  std::vector<bool> FUsed;

  QTransform FMatrix;
  QPen FPen;
  QBrush FBrush;
  QBrush FBgBrush;
  Qt::BGMode FBgMode = Qt::TransparentMode;
  double FOpacity = 1.0;

  std::vector<QPainterPath> FClips;
  bool FClipEnabled = false;
  bool FClipDirty = false;
  Integer FClipGeneration = 0;
  // The clip a reader has in force after the records so far; without a value, as at the start,
  // there is none.
  std::optional<QRegion> FEmittedClip;

  DWORD FPenHandle = 0, FBrushHandle = 0, FFontHandle = 0;
  std::optional<TPenKey> FPenKey;
  TBrushKey FBrushKey;
  bool FBrushValid = false;
  std::optional<TFontKey> FFontKey;
  DWORD FTextColor = 0;  // the DC's initial text colour is black
  // This and the fill mode below begin with the defaults of a fresh device context, so a record is
  // written only on a departure from them.
  DWORD FBkColor = 0xFFFFFF;
  DWORD FBkMode = OPAQUE;
  DWORD FFillMode = ALTERNATE;

  TPendingText FPending;
  bool FEmittingText = false;
};

// The device the metafile canvas paints on: reference-device pixels and resolution.
class TEmfDevice : public QPaintDevice {
 public:
  TEmfDevice(int W, int H, int DpiX, int DpiY) : FW(W), FH(H), FDpiX(DpiX), FDpiY(DpiY) {}
  ~TEmfDevice() override = default;
  // The device owns its one engine and returns it for every painter, which is how records from
  // separate painters end up in a single body. It is mutable because Qt declares this method
  // const.
  QPaintEngine* paintEngine() const override { return &FEngine; }
  TEmfEngine& Engine() const { return FEngine; }

 protected:
  int metric(PaintDeviceMetric M) const override { return DeviceMetric(M, FW, FH, FDpiX, FDpiY); }

 private:
  int FW, FH, FDpiX, FDpiY;
  mutable TEmfEngine FEngine;
};

const Integer CapIndexes[] = {DRIVERVERSION,  TECHNOLOGY,     HORZSIZE,       VERTSIZE,        HORZRES,
                              VERTRES,        BITSPIXEL,      PLANES,         NUMBRUSHES,      NUMPENS,
                              NUMFONTS,       NUMCOLORS,      RASTERCAPS,     ASPECTX,         ASPECTY,
                              ASPECTXY,       LOGPIXELSX,     LOGPIXELSY,     SIZEPALETTE,     NUMRESERVED,
                              COLORRES,       PHYSICALWIDTH,  PHYSICALHEIGHT, PHYSICALOFFSETX, PHYSICALOFFSETY,
                              SCALINGFACTORX, SCALINGFACTORY, VREFRESH,       SHADEBLENDCAPS};

}  // namespace

struct TMetafileCanvas::TImpl {
  // Not owned. The destructor writes the finished picture into it, so the metafile has to outlive
  // the canvas.
  TMetafile* Metafile = nullptr;
  String CreatedBy, Description;
  std::map<Integer, Integer> Caps;
  Integer DpiX = 96, DpiY = 96;
  Integer DevW = 0, DevH = 0;  // reference device in pixels
  std::unique_ptr<TEmfDevice> Device;
};

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice)
    : TMetafileCanvas(AMetafile, ReferenceDevice, String(), String()) {}

TMetafileCanvas::TMetafileCanvas(TMetafile* AMetafile, HDC ReferenceDevice, const String& CreatedBy,
                                 const String& Description)
    : FImpl(std::make_unique<TImpl>()) {
  // Thrown before a device exists. The destructor does not run for an object whose constructor
  // failed, so it can use Metafile and Device without checking them.
  if (!AMetafile) throw EInvalidOperation("Canvas does not allow drawing");
  FImpl->Metafile = AMetafile;
  FImpl->CreatedBy = CreatedBy;
  FImpl->Description = Description;
  TCanvas* ref = ReferenceDevice ? ReferenceDevice : GetScreenCanvas();
  // The capabilities are copied once, so later GetDeviceCaps calls are answered without going back
  // to the reference device.
  for (Integer i : CapIndexes) FImpl->Caps[i] = ref->GetDeviceCaps(i);
  if (!ReferenceDevice) {
    FImpl->Caps[LOGPIXELSX] = 96;
    FImpl->Caps[LOGPIXELSY] = 96;
  }
  FImpl->DpiX = std::max(1, FImpl->Caps[LOGPIXELSX]);
  FImpl->DpiY = std::max(1, FImpl->Caps[LOGPIXELSY]);
  FImpl->DevW = std::max(1, FImpl->Caps[HORZRES]);
  FImpl->DevH = std::max(1, FImpl->Caps[VERTRES]);
  // The technology is the reference device's, as for the platform's metafile contexts.

  // The picture size: as set on the metafile, else the reference device's page.
  TMetafile* m = AMetafile;
  Integer w = 0, h = 0;
  if (m->MMWidth() > 0) {
    // Metafile sizes are in hundredths of a millimetre, 2540 to the inch: 21000 at 96 dpi gives
    // 793.7, rounded to 794 pixels.
    w = Integer(std::lround(m->MMWidth() * FImpl->DpiX / 2540.0));
  } else {
    w = m->Width() > 0 ? m->Width() : FImpl->DevW;
  }
  if (m->MMHeight() > 0) {
    h = Integer(std::lround(m->MMHeight() * FImpl->DpiY / 2540.0));
  } else {
    h = m->Height() > 0 ? m->Height() : FImpl->DevH;
  }
  w = std::max(1, w);
  h = std::max(1, h);
  // A size that was already set is kept as it is. Deriving it again from the rounded pixels would
  // shift it: 794 pixels at 96 dpi give 21008 instead of 21000.
  m->FMMWidth = m->MMWidth() > 0 ? m->MMWidth() : Integer(std::lround(w * 2540.0 / FImpl->DpiX));
  m->FMMHeight = m->MMHeight() > 0 ? m->MMHeight() : Integer(std::lround(h * 2540.0 / FImpl->DpiY));
  FImpl->Device = std::make_unique<TEmfDevice>(w, h, FImpl->DpiX, FImpl->DpiY);
  FImpl->Device->Engine().Prologue();
  SetDevice(FImpl->Device.get());
  Font()->SetPixelsPerInch(FImpl->DpiY);
}

TMetafileCanvas::~TMetafileCanvas() {
  // The painter has to finish while its device still exists; ending it also flushes the last text.
  // The epilogue follows, before the body size, record count and bounds are read for the header.
  ReleasePainter();
  SetDevice(nullptr);
  TEmfEngine& e = FImpl->Device->Engine();
  e.Epilogue();
  TMetafile* m = FImpl->Metafile;

  // Description: "created by\0description\0\0" when either is given.
  QString desc;
  if (!FImpl->CreatedBy.isEmpty() || !FImpl->Description.isEmpty())
    desc = FImpl->CreatedBy + QChar(0) + FImpl->Description + QChar(0) + QChar(0);
  // "App" and "Doc" make 3 + 1 + 3 + 2 = 9 units, or 18 bytes, padded to 20. The header stores the
  // unpadded count of units, while the sizes use the padded length.
  const DWORD descBytes = ((DWORD(desc.size()) * 2 + 3) / 4) * 4;
  const DWORD headerSize = EmfHeaderSize + descBytes;
  // The closing record has no palette entries and repeats its own length of 20 bytes at the end.
  const QByteArray eof = TEmfRecordBuilder(EMR_EOF).U32(0).U32(16).U32(20).Finish();
  const DWORD total = headerSize + DWORD(e.Body().size()) + DWORD(eof.size());

  TEmfRecordBuilder h(EMR_HEADER);
  const QRect b = e.Bounds();
  if (b.isNull())
    h.I32(0).I32(0).I32(-1).I32(-1);
  else
    h.I32(b.left()).I32(b.top()).I32(b.right()).I32(b.bottom());
  h.I32(0).I32(0).I32(m->FMMWidth).I32(m->FMMHeight);
  // The two added records are the header itself and the closing one, which do not pass through the
  // engine.
  h.U32(EmfSignature).U32(0x10000).U32(total).U32(e.RecordCount() + 2);
  h.U16(e.HandleCount()).U16(0);
  h.U32(DWORD(desc.size())).U32(desc.isEmpty() ? 0 : EmfHeaderSize).U32(0);
  const Integer devW = FImpl->DevW, devH = FImpl->DevH;
  h.I32(devW).I32(devH);
  // The size of the reference device in millimetres and, two lines on, in micrometres: 1920 pixels
  // at 96 dpi are 508 and 508000. Both come from the same pixels and resolution, so they agree.
  h.I32(Integer(std::lround(devW * 25.4 / FImpl->DpiX))).I32(Integer(std::lround(devH * 25.4 / FImpl->DpiY)));
  h.U32(0).U32(0).U32(0);  // no pixel format, not OpenGL
  h.I32(Integer(std::lround(devW * 25400.0 / FImpl->DpiX))).I32(Integer(std::lround(devH * 25400.0 / FImpl->DpiY)));
  for (QChar c : desc) h.U16(c.unicode());
  QByteArray data = h.Finish();
  data += e.Body();
  data += eof;
  TEnhMetaHeader hdr;
  // The assembled data is read back through the header reader, and the metafile takes it over only
  // if that succeeds.
  if (ReadEnhMetaHeader(data, hdr)) m->Adopt(data, hdr);
}

Integer TMetafileCanvas::GetDeviceCaps(Integer Index) {
  // Looked up with find, because operator[] would add an entry for each unknown index; those
  // answer 0.
  const auto it = FImpl->Caps.find(Index);
  return it == FImpl->Caps.end() ? 0 : it->second;
}
