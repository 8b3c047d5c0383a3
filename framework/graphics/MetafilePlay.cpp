// Playback: replays the records of an enhanced metafile onto a canvas through the canvas's own GDI
// operations, as the platform plays a metafile into a device context. The metafile's frame is mapped
// onto the destination rectangle by a world transform on top of the canvas's own mapping; the
// metafile's clipping is intersected with the canvas's. Every field is read with bounds checks, counts
// are limited by the record size, and a malformed record ends the playback.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/MetafileInternal.h"
#include "framework/rtl/SysUtils.h"

using namespace graphics_detail;

namespace {

// The low four bits of a pen style choose the line pattern. PenFromStyle masks off the higher
// bits, which carry the pen type, end caps and joins.
constexpr DWORD PS_STYLE_MASK = 0xF;
constexpr DWORD BS_NULL = 1, BS_HATCHED = 2;
// EMR_SETWORLDTRANSFORM carries no mode field, so Record gives it this mode and handles it in the
// same branch as EMR_MODIFYWORLDTRANSFORM.
constexpr DWORD MWT_SET = 4;
// With this option the advance array of a text record holds x and y pairs, so Text steps through
// it by 8 bytes instead of 4 and reads the x part.
constexpr DWORD ETO_PDY_FLAG = 0x2000;
// Handles at or above this limit get no slot. NewObj grows the table up to the handle it is given,
// so without a limit one damaged record could ask for an enormous table.
constexpr DWORD MaxObjects = 0x10000;
constexpr Integer MaxFontHeight = 20000;
// Every font height costs the font system a set-up of its own, and a long one for characters that no installed
// font has: each fallback font is loaded at that height to look for them. A metafile's text gets at most this
// many different heights; a further height is drawn at the nearest of them.
constexpr size_t MaxFontHeights = 32;
constexpr Integer MaxPenWidth = 10000;

// The defaults equal the stock black pen, which PenOf also returns for handles it cannot resolve.
struct TPenObj {
  TPenStyle Style = psSolid;
  Integer Width = 0;
  TColor Color = clBlack;
};
struct TBrushObj {
  TBrushStyle Style = bsSolid;
  TColor Color = clWhite;
};
// Height follows the logical font convention: negative is a character height, positive a cell
// height, and 0 asks for a default, which ApplyFont takes as -13. Escapement is in tenths of a
// degree.
struct TFontObj {
  Integer Height = 0;
  Integer Escapement = 0;
  Integer Weight = 400;
  bool Italic = false, Underline = false, StrikeOut = false;
  Byte Charset = DEFAULT_CHARSET;
  Byte Pitch = 0;
  String Face;
};
// One slot of the metafile's object table. Kind tells which of P, B and F holds meaning; a slot
// with Kind None is free or deleted, and PenOf, BrushOf and FontOf answer it with their defaults.
struct TObject_ {
  enum TKind { None, Pen, Brush, Font } Kind = None;
  TPenObj P;
  TBrushObj B;
  TFontObj F;
};

// The part of the metafile's device context that the player tracks itself. EMR_SAVEDC copies it
// whole onto FStack along with a SaveDC on the canvas, so a new piece of state that must survive a
// save and restore belongs here. The initial values are those of a fresh device context.
struct TEmfState {
  // Pen, Brush and Font are handles and not the objects themselves: ApplyPen, ApplyBrush and
  // ApplyFont look them up again each time, also after a restore.
  DWORD Pen = ENHMETA_STOCK_OBJECT | BLACK_PEN;
  DWORD Brush = ENHMETA_STOCK_OBJECT | WHITE_BRUSH;
  DWORD Font = ENHMETA_STOCK_OBJECT | SYSTEM_FONT;
  Integer MapMode = MM_TEXT;
  QPointF WinOrg, VpOrg;
  // Extents of 1 by 1 make the isotropic and anisotropic modes start at a scale of 1 until a
  // record sets real extents.
  QSizeF WinExt{1, 1}, VpExt{1, 1};
  QTransform World;
  DWORD FillMode = ALTERNATE;
};

// Keeps the three colour bytes and drops the top byte, which would otherwise reach TColor as a
// flag.
TColor ColorOf(DWORD C) { return TColor(C & 0xFFFFFF); }

// Plays one metafile once. Play maps the frame, puts the canvas into a fresh state and sends each
// record to Record, which updates FState or draws; the Apply methods carry FState over to the
// canvas. Play then restores the canvas. The data is held by reference and must outlive the
// player.
class TEmfPlayer {
 public:
  TEmfPlayer(TCanvas* C, const QByteArray& Data) : FCanvas(C), FData(Data) {}

  bool Play(const TRect& Dest) {
    TEnhMetaHeader h;
    if (!ReadEnhMetaHeader(FData, h)) return false;
    // Reference pixels per 0.01 mm, taken from the micrometre size when present, then from the
    // coarser millimetre size, then as 96 dpi. For 1920 pixels on 508000 micrometres it is 1920 *
    // 10 / 508000 = 0.0378, the same as 96 / 2540.
    FPxX = h.Device.cx > 0 && h.Micrometers.cx > 0   ? h.Device.cx * 10.0 / h.Micrometers.cx
           : h.Device.cx > 0 && h.Millimeters.cx > 0 ? h.Device.cx / (h.Millimeters.cx * 100.0)
                                                     : 96.0 / 2540;
    FPxY = h.Device.cy > 0 && h.Micrometers.cy > 0   ? h.Device.cy * 10.0 / h.Micrometers.cy
           : h.Device.cy > 0 && h.Millimeters.cy > 0 ? h.Device.cy / (h.Millimeters.cy * 100.0)
                                                     : 96.0 / 2540;
    // The frame in device units (whole units, as the picture was recorded); the bounds when the frame
    // is missing.
    double fx = std::round(h.Frame.Left * FPxX), fy = std::round(h.Frame.Top * FPxY);
    // The edges are subtracted as doubles, since the difference of two extreme 32-bit values would
    // overflow an Integer. A frame from 0 to 2540 at 96 dpi gives a width of 96.
    double fw = std::round((double(h.Frame.Right) - h.Frame.Left) * FPxX);
    double fh = std::round((double(h.Frame.Bottom) - h.Frame.Top) * FPxY);
    if (fw <= 0 || fh <= 0) {
      fx = h.Bounds.Left;
      fy = h.Bounds.Top;
      // Bounds are inclusive, hence the added 1: 0 to 99 is 100 units wide. The bounds of an empty
      // picture, 0 to -1, give 0 and are refused by the next test.
      fw = double(h.Bounds.Right) - h.Bounds.Left + 1;
      fh = double(h.Bounds.Bottom) - h.Bounds.Top + 1;
    }
    // Written as a negated comparison so that a NaN also fails.
    if (!(fw > 0 && fh > 0) || !std::isfinite(fw) || !std::isfinite(fh)) return false;
    const double sx = (double(Dest.Right) - Dest.Left) / fw, sy = (double(Dest.Bottom) - Dest.Top) / fh;
    // A negative scale is allowed and mirrors the picture, as when Dest.Right is less than
    // Dest.Left. Only a zero scale, from an empty destination, is refused.
    if (sx == 0 || sy == 0) return false;
    // Takes the frame's corner to the corner of Dest. With fx = 50, fw = 400 and Dest from 100 to
    // 300, sx is 0.5 and the offset 100 - 25 = 75, so 50 lands on 100 and 450 on 300.
    const QTransform play(sx, 0, 0, sy, Dest.Left - fx * sx, Dest.Top - fy * sy);

    TCanvasDC& dc = FCanvas->DC();
    // The Apply methods change the canvas's own font, pen and brush in place, so copies are taken
    // before anything is touched.
    FSavedFont.Assign(FCanvas->Font());
    FSavedPen.Assign(FCanvas->Pen());
    FSavedBrush.Assign(FCanvas->Brush());
    // The level is kept because a metafile may end with saves it never restored; restoring to this
    // level drops those as well.
    const Integer level = SaveDC(FCanvas);
    // The canvas's transform and clip have to be read before ApplyTransform and the clipping
    // records replace them. They are the base that everything in the metafile is combined with.
    FOrigDevice = FCanvas->DeviceTransform();
    FOrigClip = dc.Clip;
    // Qt applies the left factor first, so a point goes through play and then through the canvas's
    // world transform. That world transform counts only in advanced mode; otherwise identity
    // stands in for it. The canvas's own window and viewport are left out, as the canvas still
    // applies them after the world transform.
    FBase = play * (dc.GraphicsMode == GM_ADVANCED ? dc.World : QTransform());
    // This one goes all the way to device pixels. It serves clip regions, which are recorded in
    // the metafile's device units and bypass its mapping.
    FBaseDevice = play * FOrigDevice;
    dc.GraphicsMode = GM_ADVANCED;

    // A fresh device context.
    SetBkMode(FCanvas, OPAQUE);
    SetBkColor(FCanvas, clWhite);
    SetTextColor(FCanvas, clBlack);
    SetTextAlign(FCanvas, TA_LEFT | TA_TOP);
    SetROP2(FCanvas, R2_COPYPEN);
    SetTextCharacterExtra(FCanvas, 0);
    dc.PenPos = TPoint();
    ApplyTransform();
    ApplyPen();
    ApplyBrush();
    // ApplyFont copies the context's text colour into the font, so it has to come after
    // SetTextColor above.
    ApplyFont();

    bool ok = true;
    // An Exception thrown while a record plays ends the playback with false, but the restoring
    // code below still runs.
    try {
      ok = EnumEnhMetaFile(FData, [this](const TEnhMetaRecord& R) { return Record(R); });
    } catch (const Exception&) {
      ok = false;
    }
    // The objects first: assigning them touches the context's colours, which the restore puts back.
    FCanvas->Font()->Assign(&FSavedFont);
    FCanvas->Pen()->Assign(&FSavedPen);
    FCanvas->Brush()->Assign(&FSavedBrush);
    RestoreDC(FCanvas, level);
    // The restore changes context fields that the player wrote directly, such as World and Clip,
    // so the canvas is told once more, as after each of those writes.
    FCanvas->StateChanged();
    return ok;
  }

 private:
  // ---- mapping ----
  QTransform EmfPage() const {
    // Scale from logical units to the metafile's device units. In the metric, English and twips
    // modes y points up, hence the negative sy. FPxX is pixels per 0.01 mm, so a unit of 0.1 mm is
    // ten times that; at 96 dpi a MM_LOENGLISH unit (0.01 inch) is 0.96 pixels and a twip 0.0667.
    double sx = 1, sy = 1;
    switch (FState.MapMode) {
      case MM_LOMETRIC:
        sx = FPxX * 10;
        sy = -FPxY * 10;
        break;
      case MM_HIMETRIC:
        sx = FPxX;
        sy = -FPxY;
        break;
      case MM_LOENGLISH:
        sx = FPxX * 25.4;
        sy = -FPxY * 25.4;
        break;
      case MM_HIENGLISH:
        sx = FPxX * 2.54;
        sy = -FPxY * 2.54;
        break;
      case MM_TWIPS:
        sx = FPxX * 2540.0 / 1440;
        sy = -FPxY * 2540.0 / 1440;
        break;
      case MM_ISOTROPIC:
      case MM_ANISOTROPIC: {
        // A zero window extent would divide by zero, so 1 is used instead. With a window extent of
        // 1000 and a viewport extent of 500 the scale is 0.5.
        const double wx = FState.WinExt.width() ? FState.WinExt.width() : 1;
        const double wy = FState.WinExt.height() ? FState.WinExt.height() : 1;
        sx = FState.VpExt.width() / wx;
        sy = FState.VpExt.height() / wy;
        if (FState.MapMode == MM_ISOTROPIC) {
          // Isotropic mode uses the smaller of the two scales for both axes and keeps each axis's
          // direction: 0.5 and -0.25 become 0.25 and -0.25.
          const double m = std::min(std::abs(sx), std::abs(sy));
          sx = sx < 0 ? -m : m;
          sy = sy < 0 ? -m : m;
        }
        if (sx == 0) sx = 1;
        if (sy == 0) sy = 1;
        break;
      }
      default:
        break;
    }
    // The offsets make the window origin land on the viewport origin. With WinOrg 100, VpOrg 20
    // and a scale of 0.5 the offset is 20 - 50 = -30, and 100 maps to 50 - 30 = 20.
    return QTransform(sx, 0, 0, sy, FState.VpOrg.x() - FState.WinOrg.x() * sx,
                      FState.VpOrg.y() - FState.WinOrg.y() * sy);
  }

  void ApplyTransform() {
    // A mapping that scales a unit beyond the device limit, or squeezes the page into nothing, comes from a
    // damaged record: the previous one stays.
    const QTransform t = FState.World * EmfPage() * FBase;
    // The longer of the two transformed unit vectors, so that a rotation or shear is measured as
    // well as a plain scale.
    const double scale = std::max(std::hypot(t.m11(), t.m12()), std::hypot(t.m21(), t.m22()));
    const double det = std::abs(t.determinant());
    // The negated comparisons also reject NaN. FState keeps the values of a rejected mapping, so a
    // later mapping record builds on them and is tested afresh.
    if (!(scale <= DeviceLimit) || !(det >= 1e-18) || !(std::abs(t.dx()) <= 1e12) || !(std::abs(t.dy()) <= 1e12))
      return;
    // The metafile's whole mapping is folded into the canvas's world transform. Any change to
    // FState's map mode, origins, extents or World therefore has no effect on drawing until
    // ApplyTransform runs.
    FCanvas->DC().World = t;
    FCanvas->StateChanged();
  }

  // ---- objects ----
  TObject_* Obj(DWORD Index) {
    // Handle 0 stands for the metafile itself and never names an object. The returned pointer is
    // good only until NewObj next grows the table.
    if (Index == 0 || Index >= FObjects.size()) return nullptr;
    return &FObjects[Index];
  }
  // Empties the slot for a record that creates an object, growing the table when needed: handle 5
  // in an empty table makes six slots. For a handle out of range it returns a scratch object, so
  // the caller can fill in its fields without a check and the result is never found again.
  TObject_& NewObj(DWORD Index) {
    static TObject_ dummy;
    if (Index == 0 || Index >= MaxObjects) {
      dummy = TObject_();
      return dummy;
    }
    if (Index >= FObjects.size()) FObjects.resize(Index + 1);
    // A handle may be reused without a delete, so what the slot held before is cleared.
    FObjects[Index] = TObject_();
    return FObjects[Index];
  }

  // Resolves a handle to pen values. A handle that is unknown, deleted or of another kind gives
  // the solid black pen, so a damaged selection still draws.
  TPenObj PenOf(DWORD H) {
    if (H & ENHMETA_STOCK_OBJECT) {
      switch (H & 0xFF) {
        case WHITE_PEN:
          return TPenObj{psSolid, 0, clWhite};
        case NULL_PEN:
          return TPenObj{psClear, 0, clBlack};
        default:
          return TPenObj{psSolid, 0, clBlack};
      }
    }
    if (TObject_* o = Obj(H); o && o->Kind == TObject_::Pen) return o->P;
    return TPenObj{psSolid, 0, clBlack};
  }
  // Works like PenOf, with solid white as the fallback. The same default answers stock index 18,
  // which EMR_SELECTOBJECT accepts as a brush.
  TBrushObj BrushOf(DWORD H) {
    if (H & ENHMETA_STOCK_OBJECT) {
      switch (H & 0xFF) {
        case LTGRAY_BRUSH:
          return TBrushObj{bsSolid, 0xC0C0C0};
        case GRAY_BRUSH:
          return TBrushObj{bsSolid, 0x808080};
        case DKGRAY_BRUSH:
          return TBrushObj{bsSolid, 0x404040};
        case BLACK_BRUSH:
          return TBrushObj{bsSolid, clBlack};
        case NULL_BRUSH:
          return TBrushObj{bsClear, clWhite};
        default:
          return TBrushObj{bsSolid, clWhite};
      }
    }
    if (TObject_* o = Obj(H); o && o->Kind == TObject_::Brush) return o->B;
    return TBrushObj{bsSolid, clWhite};
  }
  // All stock fonts, and handles that name no font, become Arial at height -13.
  TFontObj FontOf(DWORD H) {
    if (!(H & ENHMETA_STOCK_OBJECT))
      if (TObject_* o = Obj(H); o && o->Kind == TObject_::Font) return o->F;
    TFontObj f;
    f.Height = -13;
    f.Face = QStringLiteral("Arial");
    return f;
  }

  // Selecting objects into the canvas sets its colours and modes the way the platform's canvas does;
  // a metafile sets those by its own records, so they are kept.
  struct TKeepDC {
    TCanvasDC& DC;
    TColor Text, Bk;
    Integer Mode, Rop;
    explicit TKeepDC(TCanvasDC& D) : DC(D), Text(D.TextColor), Bk(D.BkColor), Mode(D.BkMode), Rop(D.Rop2) {}
    // The Apply methods declare the keeper before they touch the object, so this runs after the
    // last setter and undoes what the setters did to the context.
    ~TKeepDC() {
      DC.TextColor = Text;
      DC.BkColor = Bk;
      DC.BkMode = Mode;
      DC.Rop2 = Rop;
    }
  };

  void ApplyPen() {
    TKeepDC keep(FCanvas->DC());
    const TPenObj p = PenOf(FState.Pen);
    TPen* pen = FCanvas->Pen();
    pen->SetStyle(p.Style);
    pen->SetWidth(std::clamp(p.Width, 0, MaxPenWidth));
    pen->SetColor(p.Color);
  }
  void ApplyBrush() {
    TKeepDC keep(FCanvas->DC());
    const TBrushObj b = BrushOf(FState.Brush);
    TBrush* brush = FCanvas->Brush();
    // The canvas's brush may still carry a bitmap from the caller, whereas a metafile brush here
    // is described by colour and style alone.
    brush->SetBitmap(nullptr);
    // Colour first: giving a clear brush a colour makes it solid again, which would fill a hollow shape.
    brush->SetColor(b.Color);
    brush->SetStyle(b.Style);
  }
  void ApplyFont() {
    TKeepDC keep(FCanvas->DC());
    const TFontObj f = FontOf(FState.Font);
    TFont* font = FCanvas->Font();
    font->SetName(f.Face.isEmpty() ? QStringLiteral("Arial") : f.Face);
    // The clamp comes before BoundedHeight, so the list of used heights holds only heights within
    // the limit.
    const Integer height = f.Height == 0 ? -13 : std::clamp(f.Height, -MaxFontHeight, MaxFontHeight);
    font->SetHeight(BoundedHeight(height));
    TFontStyles st;
    // The font has no numeric weight, only a bold style, so weights from 600 (semibold) up count
    // as bold.
    if (f.Weight >= 600) st << fsBold;
    if (f.Italic) st << fsItalic;
    if (f.Underline) st << fsUnderline;
    if (f.StrikeOut) st << fsStrikeOut;
    font->SetStyle(st);
    // Reduces the angle to less than one full turn of 3600 tenths of a degree and keeps its sign:
    // 3700 becomes 100.
    font->SetOrientation(f.Escapement % 3600);
    font->SetCharset(f.Charset);
    // The low two bits of this byte are the pitch; the upper bits name the font family and are
    // ignored.
    font->SetPitch((f.Pitch & 3) == FIXED_PITCH ? fpFixed : (f.Pitch & 3) == VARIABLE_PITCH ? fpVariable : fpDefault);
    font->SetColor(TColor(GetTextColor(FCanvas)));
  }

  // The height itself while the metafile has used fewer than MaxFontHeights, else the used one nearest in size.
  Integer BoundedHeight(Integer Height) {
    // A height seen before takes no new place in the list. Once the list is full, the nearest by
    // absolute value is used: with 20 and 30 as the closest entries, 24 is drawn at 20, and a tie
    // goes to the height used first.
    if (std::find(FHeights.begin(), FHeights.end(), Height) != FHeights.end()) return Height;
    if (FHeights.size() < MaxFontHeights) {
      FHeights.push_back(Height);
      return Height;
    }
    const auto distance = [Height](Integer H) { return std::abs(std::abs(H) - std::abs(Height)); };
    return *std::min_element(FHeights.begin(), FHeights.end(),
                             [&](Integer A, Integer B) { return distance(A) < distance(B); });
  }

  // ---- clipping (device regions of the canvas) ----
  void SetClip(const std::optional<QRegion>& Region) {
    // No region means that the metafile has no clip of its own. Intersecting with the clip the
    // canvas had at the start keeps the metafile from painting outside it, so new clip regions
    // should go through here and not straight into the context.
    std::optional<QRegion> r = Region;
    if (FOrigClip) r = r ? r->intersected(*FOrigClip) : *FOrigClip;
    FCanvas->DC().Clip = r;
    FCanvas->StateChanged();
  }
  // A concrete region is needed even when no clip is set, because subtracting or combining has to
  // start from something: the device's bounds, or a very large square when the device reports
  // none.
  QRegion CurrentClip() const {
    const TCanvasDC& dc = FCanvas->DC();
    if (dc.Clip) return *dc.Clip;
    QRect b = dc.DeviceBounds();
    if (b.isEmpty()) b = QRect(-0x1FFFFFF, -0x1FFFFFF, 0x3FFFFFF, 0x3FFFFFF);
    return QRegion(b);
  }
  // Regions here are in device pixels. RGN_COPY, and modes that are not listed, replace the
  // metafile's clip, though SetClip still holds the result within the canvas's original one.
  void CombineClip(const QRegion& R, DWORD Mode) {
    switch (Mode) {
      case RGN_AND:
        SetClip(CurrentClip().intersected(R));
        break;
      case RGN_OR:
        SetClip(CurrentClip().united(R));
        break;
      case RGN_XOR:
        SetClip(CurrentClip().xored(R));
        break;
      case RGN_DIFF:
        SetClip(CurrentClip().subtracted(R));
        break;
      default:
        SetClip(R);
        break;
    }
  }
  // How far a clipping region needs to reach: the device and as much again on every side (at most 4096 pixels),
  // so that a region an offset record moves is still whole where it can paint.
  QRectF Reach() const {
    const QRect b = FCanvas->DC().DeviceBounds();
    if (b.isEmpty()) return QRectF(-RegionReach, -RegionReach, 2 * RegionReach, 2 * RegionReach);
    // On a device of 800 by 600 the margin is 800, so regions reach from -800 to 1600 across and
    // from -800 to 1400 down.
    const int Margin = std::min(std::max(b.width(), b.height()), 4096);
    return QRectF(b.adjusted(-Margin, -Margin, Margin, Margin));
  }
  QRegion MapRegion(const QRegion& R, const QTransform& T) const {
    // Without rotation or shear a rectangle stays a rectangle, so each is mapped on its own and
    // rounded outwards, which leaves no gaps between neighbours. Other transforms have to go
    // through a polygon.
    if (T.type() <= QTransform::TxScale) {
      QRegion out;
      for (const QRect& r : R) out += T.mapRect(QRectF(r)).toAlignedRect();
      return out;
    }
    QPainterPath p;
    p.addRegion(R);
    return graphics_detail::PolygonRegion(T.map(p).toFillPolygon(), Qt::OddEvenFill, Reach());
  }

  // ---- drawing helpers ----
  std::vector<TPoint> Points(const TEmfReader& r, DWORD At, DWORD Count, bool Small) {
    std::vector<TPoint> pts;
    const DWORD each = Small ? 4 : 8;
    // The count comes from the record, so it is checked against the space left before memory is
    // reserved, and by division because Count * each could overflow. A 44-byte record with points
    // at 28 holds at most 16 / 4 = 4 small points. Too large a count gives an empty list.
    if (At > r.Size() || Count > (r.Size() - At) / each) return pts;
    pts.reserve(Count);
    for (DWORD i = 0; i < Count; ++i) {
      const DWORD o = At + i * each;
      pts.push_back(Small ? TPoint(r.I16(o), r.I16(o + 2)) : TPoint(r.I32(o), r.I32(o + 4)));
    }
    return pts;
  }

  // Draws a path with the canvas's pen and brush (its logical coordinates).
  void DrawPath(const QPainterPath& Path, bool Stroke, bool Fill) {
    // Serves the shapes that need an explicit fill rule or are built as a path. The painter's
    // settings are changed only between save and restore, so the canvas's later drawing is not
    // affected.
    QPainter* p = FCanvas->Painter();
    if (!p) return;
    p->save();
    QPen pen = MakeQPen(FCanvas->Pen());
    p->setPen(Stroke ? pen : QPen(Qt::NoPen));
    p->setBrush(Fill ? MakeQBrush(FCanvas->Brush()) : QBrush(Qt::NoBrush));
    const TCanvasDC& dc = FCanvas->DC();
    // In opaque mode the background colour fills the gaps of dashed lines and hatched brushes.
    p->setBackgroundMode(dc.BkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(ColorToQColor(dc.BkColor));
    p->drawPath(Path);
    p->restore();
  }

  // Draws the Source part of a record's bitmap into the logical Dest; opposite directions mirror it.
  void DrawImage(const QImage& Image, const TRect& Dest, const TRect& Source, DWORD Rop, double Opacity = 1.0,
                 bool Blend = false) {
    TBltMode m;
    m.Rop = Rop;
    m.Blend = Blend;
    m.Opacity = Opacity;
    // Smooth scaling is used only when the metafile asked for the HALFTONE stretch mode.
    m.Smooth = FCanvas->DC().StretchMode == HALFTONE;
    BltImage(FCanvas, Dest, Image, Source, m);
  }

  // The source image of a blit record; null when the record has none or it is unreadable.
  QImage BlitSource(const TEmfReader& r, DWORD OffBmi, DWORD CbBmi, DWORD OffBits, DWORD CbBits, bool Alpha,
                    bool* TopDown) {
    // Offsets count from the start of the record, and both blocks must lie wholly inside it before
    // their pointers are passed on.
    if (CbBmi == 0 || !r.Has(OffBmi, CbBmi) || !r.Has(OffBits, CbBits)) return QImage();
    return graphics_detail::DibToImage(r.Ptr(OffBmi), CbBmi, r.Ptr(OffBits), CbBits, Alpha, TopDown);
  }

  void Text(const TEnhMetaRecord& R) {
    TEmfReader r(R.Data, R.Size, EmfCoordinateLimit);
    TMetafileText t;
    if (!MetafileRecordText(R, t)) return;
    t.Position = TPoint(r.I32(36), r.I32(40));  // the reference point, kept within the coordinate limit
    const DWORD n = DWORD(t.Text.size());
    const DWORD options = r.U32(52);
    const TRect rc = r.Rect(56);
    const DWORD offDx = r.U32(72);
    std::vector<Integer> dx;
    const DWORD step = (options & ETO_PDY_FLAG) ? 8 : 4;
    // The advance array has to start after the 76 bytes of fixed fields and hold an entry for each
    // character. Otherwise dx stays empty and the font's own advances apply.
    if (n > 0 && offDx >= 76 && offDx <= R.Size && n <= (R.Size - offDx) / step) {
      dx.resize(n);
      for (DWORD i = 0; i < n; ++i) dx[i] = r.I32(offDx + i * step);
    }
    // Advances that add up to more than any page holds come from a damaged record: the font's own
    // advances are used instead.
    Int64 span = 0;
    // Summed in 64 bits and by absolute value, so that large positive and negative advances can
    // neither overflow nor cancel out.
    for (const Integer d : dx) span += std::abs(Int64(d));
    if (span > EmfCoordinateLimit) dx.clear();
    // Advances equal to the font's own (within a unit, cumulatively) are drawn as one run.
    if (!dx.empty()) {
      std::vector<Integer> natural(n, 0);
      if (GetTextExtentExPoint(FCanvas, t.Text, Integer(n), 0, nullptr, natural.data(), nullptr)) {
        Int64 acc = 0;
        bool same = true;
        for (DWORD i = 0; i < n && same; ++i) {
          // Compares running totals, so rounding of single characters does not matter. Advances 7,
          // 7, 8 against natural totals 7, 15, 22 give 7, 14, 22, which is never more than 1 off,
          // and the array is dropped.
          acc += dx[i];
          if (std::abs(acc - natural[i]) > 1) same = false;
        }
        if (same) dx.clear();
      }
    }
    // The record carries a rectangle in any case, but it has meaning only for filling the
    // background or clipping; it is passed on just for those options.
    const bool useRect = options & (ETO_OPAQUE | ETO_CLIPPED);
    ExtTextOut(FCanvas, t.Position.X, t.Position.Y, options & (ETO_OPAQUE | ETO_CLIPPED | ETO_RTLREADING),
               useRect ? &rc : nullptr, t.Text, n, dx.empty() ? nullptr : dx.data());
  }

  // Draws from the current position and leaves that position at the last point. Inside a path the
  // segments go to FPath, which already stands at the current position.
  void PolyTo(const std::vector<TPoint>& Pts, bool Bezier) {
    if (Pts.empty()) return;
    TCanvasDC& dc = FCanvas->DC();
    if (FInPath) {
      if (Bezier) {
        // Each curve takes three points; one or two left over at the end are not added to the
        // path.
        for (size_t i = 0; i + 2 < Pts.size(); i += 3)
          FPath.cubicTo(QPointF(Pts[i].X, Pts[i].Y), QPointF(Pts[i + 1].X, Pts[i + 1].Y),
                        QPointF(Pts[i + 2].X, Pts[i + 2].Y));
      } else {
        for (const TPoint& p : Pts) FPath.lineTo(p.X, p.Y);
      }
      dc.PenPos = Pts.back();
      return;
    }
    std::vector<TPoint> all;
    // The canvas's functions expect the start point as the first element, while the "to" records
    // leave it out.
    all.push_back(dc.PenPos);
    all.insert(all.end(), Pts.begin(), Pts.end());
    if (Bezier)
      FCanvas->PolyBezier(all.data(), Integer(all.size()));
    else
      FCanvas->Polyline(all.data(), Integer(all.size()));
    dc.PenPos = Pts.back();
  }

  void Poly(DWORD Type, const TEmfReader& r) {
    // Of the record types sent here, those numbered from EMR_POLYBEZIER16 up are the ones that
    // store 16-bit points.
    const bool small = Type >= EMR_POLYBEZIER16;
    // The bounds rectangle fills bytes 8 to 23, so the count is at 24 and the points begin at 28.
    const DWORD count = r.U32(24);
    const std::vector<TPoint> pts = Points(r, 28, count, small);
    if (pts.empty()) return;
    switch (Type) {
      case EMR_POLYLINE:
      case EMR_POLYLINE16:
        if (FInPath) {
          FPath.moveTo(pts[0].X, pts[0].Y);
          for (const TPoint& p : pts) FPath.lineTo(p.X, p.Y);
        } else {
          FCanvas->Polyline(pts.data(), Integer(pts.size()));
        }
        break;
      case EMR_POLYGON:
      case EMR_POLYGON16: {
        // The direct Polygon call is used for alternate filling. Winding goes through a path,
        // where the fill rule can be set.
        if (FInPath || FState.FillMode == WINDING) {
          QPainterPath path;
          path.moveTo(pts[0].X, pts[0].Y);
          for (const TPoint& p : pts) path.lineTo(p.X, p.Y);
          path.closeSubpath();
          if (FInPath) {
            FPath.addPath(path);
          } else {
            path.setFillRule(Qt::WindingFill);
            DrawPath(path, true, true);
          }
        } else {
          FCanvas->Polygon(pts.data(), Integer(pts.size()));
        }
        break;
      }
      case EMR_POLYBEZIER:
      case EMR_POLYBEZIER16:
        if (FInPath) {
          FPath.moveTo(pts[0].X, pts[0].Y);
          // The first point is the start of the curve; PolyTo expects only the groups of three
          // that follow it.
          std::vector<TPoint> rest(pts.begin() + 1, pts.end());
          PolyTo(rest, true);
        } else {
          FCanvas->PolyBezier(pts.data(), Integer(pts.size()));
        }
        break;
      case EMR_POLYBEZIERTO:
      case EMR_POLYBEZIERTO16:
        PolyTo(pts, true);
        break;
      default:
        PolyTo(pts, false);
        break;  // POLYLINETO
    }
  }

  void PolyPoly(DWORD Type, const TEmfReader& r) {
    const bool small = Type == EMR_POLYPOLYLINE16 || Type == EMR_POLYPOLYGON16;
    const DWORD nPolys = r.U32(24), total = r.U32(28);
    // The array of counts starts at 32 and must fit in the record before it is allocated: a record
    // of 48 bytes has room for four. The inner min keeps the subtraction from wrapping below zero
    // on a shorter record.
    if (nPolys == 0 || nPolys > (r.Size() - std::min<DWORD>(r.Size(), 32)) / 4) return;
    std::vector<DWORD> counts(nPolys);
    Int64 sum = 0;
    for (DWORD i = 0; i < nPolys; ++i) {
      counts[i] = r.U32(32 + 4 * i);
      sum += counts[i];
    }
    // The loop further down walks the points by these counts, so they must add up to the total
    // exactly or it would read past the end of the list. The sum is 64 bits wide so that large
    // counts cannot wrap round to a match.
    if (sum != total) return;
    const std::vector<TPoint> pts = Points(r, 32 + 4 * nPolys, total, small);
    if (pts.size() != total) return;
    const bool polygon = Type == EMR_POLYPOLYGON || Type == EMR_POLYPOLYGON16;
    if (!polygon && !FInPath) {
      FCanvas->PolyPolyline(pts.data(), counts.data(), Integer(nPolys));
      return;
    }
    // All polygons go into one path and are filled together, so that under the fill rule one ring
    // can cut a hole in another.
    QPainterPath path;
    size_t at = 0;
    for (DWORD k = 0; k < nPolys; ++k) {
      if (counts[k] > 0) {
        path.moveTo(pts[at].X, pts[at].Y);
        for (DWORD i = 1; i < counts[k]; ++i) path.lineTo(pts[at + i].X, pts[at + i].Y);
        if (polygon) path.closeSubpath();
      }
      at += counts[k];
    }
    if (FInPath) {
      FPath.addPath(path);
      return;
    }
    path.setFillRule(FState.FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
    DrawPath(path, true, true);
  }

  // ---- one record ----
  bool Record(const TEnhMetaRecord& R) {
    TEmfReader r(R.Data, R.Size, EmfCoordinateLimit);
    TCanvasDC& dc = FCanvas->DC();
    // Field offsets count from the start of the record, and since type and size take 8 bytes the
    // first field is at 8. Fields beyond the end read as 0. Record types without a case are
    // skipped, and only EMR_EOF returns false to stop the playback.
    switch (R.Type) {
      case EMR_HEADER:
        break;
      case EMR_EOF:
        return false;

      // state
      case EMR_SETBKMODE:
        SetBkMode(FCanvas, r.I32(8));
        break;
      case EMR_SETBKCOLOR:
        SetBkColor(FCanvas, r.U32(8) & 0xFFFFFF);
        break;
      case EMR_SETTEXTCOLOR:
        // The colour goes to both the font object and the context, so that they agree and a later
        // ApplyFont, which copies from the context, keeps it.
        FCanvas->Font()->SetColor(ColorOf(r.U32(8)));
        SetTextColor(FCanvas, r.U32(8) & 0xFFFFFF);
        break;
      case EMR_SETTEXTALIGN:
        SetTextAlign(FCanvas, r.U32(8));
        break;
      case EMR_SETROP2:
        SetROP2(FCanvas, r.I32(8));
        break;
      case EMR_SETSTRETCHBLTMODE:
        SetStretchBltMode(FCanvas, r.I32(8));
        break;
      case EMR_SETPOLYFILLMODE:
        FState.FillMode = r.U32(8) == WINDING ? WINDING : ALTERNATE;
        break;

      // mapping
      case EMR_SETMAPMODE: {
        const Integer m = r.I32(8);
        if (m >= MM_TEXT && m <= MM_ANISOTROPIC) FState.MapMode = m;
        ApplyTransform();
        break;
      }
      case EMR_SETWINDOWEXTEX:
        // As in GDI, extents matter only in the two modes with free scaling and are ignored in the
        // others, so the map mode record has to come first.
        if (FState.MapMode == MM_ISOTROPIC || FState.MapMode == MM_ANISOTROPIC) {
          if (r.I32(8) != 0 && r.I32(12) != 0) FState.WinExt = QSizeF(r.I32(8), r.I32(12));
          ApplyTransform();
        }
        break;
      case EMR_SETVIEWPORTEXTEX:
        if (FState.MapMode == MM_ISOTROPIC || FState.MapMode == MM_ANISOTROPIC) {
          if (r.I32(8) != 0 && r.I32(12) != 0) FState.VpExt = QSizeF(r.I32(8), r.I32(12));
          ApplyTransform();
        }
        break;
      case EMR_SETWINDOWORGEX:
        FState.WinOrg = QPointF(r.I32(8), r.I32(12));
        ApplyTransform();
        break;
      case EMR_SETVIEWPORTORGEX:
        FState.VpOrg = QPointF(r.I32(8), r.I32(12));
        ApplyTransform();
        break;
      case EMR_SCALEVIEWPORTEXTEX:
      case EMR_SCALEWINDOWEXTEX: {
        const Integer xn = r.I32(8), xd = r.I32(12), yn = r.I32(16), yd = r.I32(20);
        // A zero divisor cannot be used, and a zero factor would leave an extent of nothing, so
        // the whole record is ignored.
        if (xd == 0 || yd == 0 || xn == 0 || yn == 0) break;
        QSizeF& e = R.Type == EMR_SCALEVIEWPORTEXTEX ? FState.VpExt : FState.WinExt;
        e = QSizeF(e.width() * xn / xd, e.height() * yn / yd);
        ApplyTransform();
        break;
      }
      case EMR_SETWORLDTRANSFORM:
      case EMR_MODIFYWORLDTRANSFORM: {
        const QTransform t(r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28));
        const DWORD mode = R.Type == EMR_SETWORLDTRANSFORM ? MWT_SET : r.U32(32);
        if (mode == MWT_IDENTITY) {
          FState.World = QTransform();
        } else if (t.isInvertible() && std::isfinite(t.m11()) && std::isfinite(t.dx())) {
          // Qt transforms row vectors, so t * World applies the record's matrix first and the
          // existing one after it; that is the left multiply. The right multiply is the reverse.
          if (mode == MWT_SET)
            FState.World = t;
          else if (mode == MWT_LEFTMULTIPLY)
            FState.World = t * FState.World;
          else if (mode == MWT_RIGHTMULTIPLY)
            FState.World = FState.World * t;
        }
        ApplyTransform();
        break;
      }
      case EMR_SAVEDC:
        // FStack and the canvas's own save stack must grow together, because EMR_RESTOREDC uses
        // one relative number for both. Past the limit neither grows.
        if (FStack.size() < 1024) {
          FStack.push_back(FState);
          SaveDC(FCanvas);
        }
        break;
      case EMR_RESTOREDC: {
        const Integer rel = r.I32(8);
        // Only relative restores that FStack can satisfy are played. With three saved states, -2
        // returns to the second one and leaves one on the stack.
        if (rel >= 0 || Int64(-rel) > Int64(FStack.size())) break;
        const size_t n = size_t(-rel);
        FState = FStack[FStack.size() - n];
        FStack.resize(FStack.size() - n);
        RestoreDC(FCanvas, rel);
        // FState now holds the older handles and mapping, so the canvas's pen, brush, font and
        // transform are set from it again.
        ApplyPen();
        ApplyBrush();
        ApplyFont();
        ApplyTransform();
        break;
      }

      // objects
      case EMR_CREATEPEN: {
        TObject_& o = NewObj(r.U32(8));
        o.Kind = TObject_::Pen;
        // The pen's width is stored as a point at 16, of which only x is used, so the colour
        // follows at 24.
        o.P = PenFromStyle(r.U32(12), r.I32(16), r.U32(24));
        break;
      }
      case EMR_EXTCREATEPEN: {
        TObject_& o = NewObj(r.U32(8));
        o.Kind = TObject_::Pen;
        o.P = PenFromStyle(r.U32(28), r.I32(32), r.U32(40));
        // An extended pen has a brush of its own; a null one draws nothing whatever the line style
        // says.
        if (r.U32(36) == BS_NULL) o.P.Style = psClear;
        break;
      }
      case EMR_CREATEBRUSHINDIRECT: {
        TObject_& o = NewObj(r.U32(8));
        o.Kind = TObject_::Brush;
        const DWORD style = r.U32(12), hatch = r.U32(20);
        o.B.Color = ColorOf(r.U32(16));
        if (style == BS_NULL)
          o.B.Style = bsClear;
        else if (style == BS_HATCHED) {
          // Indexed by the hatch number in the record; a number outside the table gives a solid
          // brush.
          static const TBrushStyle hatches[] = {bsHorizontal, bsVertical, bsFDiagonal,
                                                bsBDiagonal,  bsCross,    bsDiagCross};
          o.B.Style = hatch < 6 ? hatches[hatch] : bsSolid;
        } else
          o.B.Style = bsSolid;
        break;
      }
      case EMR_CREATEDIBPATTERNBRUSHPT:
      case EMR_CREATEMONOBRUSH: {
        // A pattern brush paints its average colour.
        TObject_& o = NewObj(r.U32(8));
        o.Kind = TObject_::Brush;
        const QImage img = BlitSource(r, r.U32(16), r.U32(20), r.U32(24), r.U32(28), false, nullptr);
        const QImage one = img.isNull() ? QImage() : img.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        o.B.Style = bsSolid;
        // A pattern that cannot be read becomes grey and does not end the playback.
        o.B.Color = one.isNull() ? clGray : QColorToColor(one.pixelColor(0, 0));
        break;
      }
      case EMR_EXTCREATEFONTINDIRECTW: {
        TObject_& o = NewObj(r.U32(8));
        o.Kind = TObject_::Font;
        o.F.Height = r.I32(12);
        o.F.Escapement = r.I32(20);
        o.F.Weight = r.I32(28);
        o.F.Italic = r.U8(32);
        o.F.Underline = r.U8(33);
        o.F.StrikeOut = r.U8(34);
        o.F.Charset = r.U8(35);
        o.F.Pitch = r.U8(39);
        QString face;
        // The face name has up to 32 UTF-16 units and need not be terminated if it fills them all.
        for (DWORD i = 0; i < 32; ++i) {
          const Word c = r.U16(40 + 2 * i);
          if (c == 0) break;
          face += QChar(c);
        }
        o.F.Face = face;
        break;
      }
      case EMR_SELECTOBJECT: {
        const DWORD h = r.U32(8);
        TObject_::TKind kind = TObject_::None;
        if (h & ENHMETA_STOCK_OBJECT) {
          const DWORD s = h & 0x7FFFFFFF;
          // Stock indices 0 to 5 and 18 are brushes, 6 to 8 and 19 pens, and 10 to 17 fonts, apart
          // from 15, which is the palette. For anything else kind stays None and the current
          // selection is kept.
          if (s <= NULL_BRUSH || s == 18)
            kind = TObject_::Brush;
          else if (s <= NULL_PEN || s == 19)
            kind = TObject_::Pen;
          else if (s >= 10 && s <= 17 && s != 15)
            kind = TObject_::Font;
        } else if (TObject_* o = Obj(h)) {
          kind = o->Kind;
        }
        if (kind == TObject_::Pen) {
          FState.Pen = h;
          ApplyPen();
        } else if (kind == TObject_::Brush) {
          FState.Brush = h;
          ApplyBrush();
        } else if (kind == TObject_::Font) {
          FState.Font = h;
          ApplyFont();
        }
        break;
      }
      case EMR_DELETEOBJECT:
        // The slot is emptied and not removed, because later handles are indices into the same
        // table.
        if (TObject_* o = Obj(r.U32(8))) *o = TObject_();
        break;

      // clipping
      case EMR_EXTSELECTCLIPRGN: {
        const DWORD cb = r.U32(8), mode = r.U32(12);
        if (cb == 0) {
          // An empty region with RGN_COPY takes away the metafile's clipping, which brings back
          // the clip the canvas had at the start.
          if (mode == RGN_COPY) SetClip(std::nullopt);
          break;
        }
        const QRegion rgn = ReadRegion(r, 16, cb);
        // The region is in the metafile's device units, so it goes through FBaseDevice; the
        // current window, viewport and world transform must not apply to it.
        CombineClip(MapRegion(rgn, FBaseDevice), mode);
        break;
      }
      case EMR_INTERSECTCLIPRECT: {
        const TRect c = r.Rect(8);
        IntersectClipRect(FCanvas, c.Left, c.Top, c.Right, c.Bottom);
        break;
      }
      case EMR_EXCLUDECLIPRECT: {
        const TRect c = r.Rect(8);
        ExcludeClipRect(FCanvas, c.Left, c.Top, c.Right, c.Bottom);
        break;
      }
      case EMR_OFFSETCLIPRGN:
        OffsetClipRgn(FCanvas, r.I32(8), r.I32(12));
        break;
      case EMR_SELECTCLIPPATH:
        if (FHavePath) {
          // The path holds logical coordinates and is mapped as it is used, by the transform in
          // force now. Using a path consumes it, hence the reset.
          const QTransform t = FCanvas->DeviceTransform();
          CombineClip(graphics_detail::PolygonRegion(t.map(FPath).toFillPolygon(), Qt::OddEvenFill, Reach()), r.U32(8));
          FPath = QPainterPath();
          FHavePath = false;
        }
        break;

      // lines and shapes
      case EMR_MOVETOEX: {
        const Integer x = r.I32(8), y = r.I32(12);
        if (FInPath) FPath.moveTo(x, y);
        // The position is kept up to date inside a path too, since drawing after the path starts
        // from it.
        dc.PenPos = TPoint(x, y);
        break;
      }
      case EMR_LINETO: {
        const Integer x = r.I32(8), y = r.I32(12);
        if (FInPath) {
          FPath.lineTo(x, y);
          dc.PenPos = TPoint(x, y);
        } else {
          FCanvas->LineTo(x, y);
        }
        break;
      }
      case EMR_RECTANGLE:
      case EMR_ELLIPSE: {
        const TRect b = r.Rect(8);
        if (FInPath) {
          const QRectF q(b.Left, b.Top, double(b.Right) - b.Left, double(b.Bottom) - b.Top);
          if (R.Type == EMR_RECTANGLE)
            FPath.addRect(q);
          else
            FPath.addEllipse(q);
        } else if (R.Type == EMR_RECTANGLE) {
          FCanvas->Rectangle(b);
        } else {
          FCanvas->Ellipse(b);
        }
        break;
      }
      case EMR_ROUNDRECT: {
        const TRect b = r.Rect(8);
        FCanvas->RoundRect(b, r.I32(24), r.I32(28));
        break;
      }
      case EMR_ARC:
      case EMR_CHORD:
      case EMR_PIE:
      case EMR_ARCTO: {
        const TRect b = r.Rect(8);
        const Integer x3 = r.I32(24), y3 = r.I32(28), x4 = r.I32(32), y4 = r.I32(36);
        if (R.Type == EMR_CHORD)
          FCanvas->Chord(b.Left, b.Top, b.Right, b.Bottom, x3, y3, x4, y4);
        else if (R.Type == EMR_PIE)
          FCanvas->Pie(b.Left, b.Top, b.Right, b.Bottom, x3, y3, x4, y4);
        else
          FCanvas->Arc(b.Left, b.Top, b.Right, b.Bottom, x3, y3, x4, y4);
        break;
      }
      case EMR_SETPIXELV:
        SetPixel(FCanvas, r.I32(8), r.I32(12), r.U32(16) & 0xFFFFFF);
        break;
      case EMR_POLYGON:
      case EMR_POLYLINE:
      case EMR_POLYBEZIER:
      case EMR_POLYBEZIERTO:
      case EMR_POLYLINETO:
      case EMR_POLYBEZIER16:
      case EMR_POLYGON16:
      case EMR_POLYLINE16:
      case EMR_POLYBEZIERTO16:
      case EMR_POLYLINETO16:
        Poly(R.Type, r);
        break;
      case EMR_POLYPOLYLINE:
      case EMR_POLYPOLYGON:
      case EMR_POLYPOLYLINE16:
      case EMR_POLYPOLYGON16:
        PolyPoly(R.Type, r);
        break;
      case EMR_FILLRGN: {
        const QRegion rgn = ReadRegion(r, 32, r.U32(24));
        const TBrushObj b = BrushOf(r.U32(28));
        if (b.Style == bsClear) break;
        // Declared ahead of the brush changes, so the context's colours return after the selected
        // brush has been put back.
        TKeepDC keepDC(FCanvas->DC());
        TBrush keep;
        keep.Assign(FCanvas->Brush());
        FCanvas->Brush()->SetStyle(b.Style);
        FCanvas->Brush()->SetColor(b.Color);
        // QRect's right() is one less than left() + width(), while TRect's right edge is
        // exclusive, so the edges are computed from the size.
        for (const QRect& q : rgn)
          FCanvas->FillRect(TRect(q.left(), q.top(), q.left() + q.width(), q.top() + q.height()));
        FCanvas->Brush()->Assign(&keep);
        break;
      }

      // paths
      case EMR_BEGINPATH:
        FInPath = true;
        FHavePath = false;
        FPath = QPainterPath();
        // A path starts at the current position, so a line record can follow without a move.
        FPath.moveTo(dc.PenPos.X, dc.PenPos.Y);
        break;
      case EMR_ENDPATH:
        FInPath = false;
        FHavePath = true;
        break;
      case EMR_ABORTPATH:
        FInPath = FHavePath = false;
        FPath = QPainterPath();
        break;
      case EMR_CLOSEFIGURE:
        if (FInPath) FPath.closeSubpath();
        break;
      case EMR_FILLPATH:
      case EMR_STROKEPATH:
      case EMR_STROKEANDFILLPATH:
        if (FHavePath) {
          // The fill mode in force when the path is drawn decides, not the one in force while it
          // was recorded.
          FPath.setFillRule(FState.FillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
          DrawPath(FPath, R.Type != EMR_FILLPATH, R.Type != EMR_STROKEPATH);
          FPath = QPainterPath();
          FHavePath = false;
        }
        break;

      // text
      case EMR_EXTTEXTOUTW:
      case EMR_EXTTEXTOUTA:
        if (!FInPath) Text(R);
        break;

      // pictures
      case EMR_BITBLT:
      case EMR_STRETCHBLT: {
        const Integer x = r.I32(24), y = r.I32(28), w = r.I32(32), h = r.I32(36);
        const DWORD rop = r.U32(40);
        const DWORD offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
        // Without a bitmap the operation involves only the brush and the destination.
        if (cbBmi == 0) {
          PatBlt(FCanvas, x, y, w, h, rop);
          break;
        }
        const QImage img = BlitSource(r, offBmi, cbBmi, offBits, cbBits, false, nullptr);
        // EMR_BITBLT has no source size; it copies at the size of the destination.
        const Integer sw = R.Type == EMR_STRETCHBLT ? r.I32(100) : w;
        const Integer sh = R.Type == EMR_STRETCHBLT ? r.I32(104) : h;
        const Integer xs = r.I32(44), ys = r.I32(48);
        DrawImage(img, TRect(x, y, x + w, y + h), TRect(xs, ys, xs + sw, ys + sh), rop);
        break;
      }
      case EMR_STRETCHDIBITS:
      case EMR_SETDIBITSTODEVICE: {
        const bool stretch = R.Type == EMR_STRETCHDIBITS;
        const Integer x = r.I32(24), y = r.I32(28), xs = r.I32(32), ys = r.I32(36), ws = r.I32(40), hs = r.I32(44);
        bool topDown = false;
        const QImage img = BlitSource(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), false, &topDown);
        if (img.isNull()) break;
        // Source rows count from the bottom of a bottom-up bitmap.
        const Integer top = topDown ? ys : img.height() - ys - hs;
        // EMR_SETDIBITSTODEVICE does not scale, so the source size is the destination size as
        // well.
        const Integer wd = stretch ? r.I32(72) : ws, hd = stretch ? r.I32(76) : hs;
        DrawImage(img, TRect(x, y, x + wd, y + hd), TRect(xs, top, xs + ws, top + hs), stretch ? r.U32(68) : SRCCOPY);
        break;
      }
      case EMR_ALPHABLEND: {
        const Integer x = r.I32(24), y = r.I32(28), w = r.I32(32), h = r.I32(36);
        // One packed value: the third byte is a constant opacity and the top byte tells whether
        // pixels carry their own alpha. 0x01800000 means per-pixel alpha with a constant of 128 /
        // 255, about 0.5.
        const DWORD blend = r.U32(40);
        const bool perPixel = ((blend >> 24) & 0xFF) & AC_SRC_ALPHA;
        const double constant = ((blend >> 16) & 0xFF) / 255.0;
        bool topDown = false;
        const QImage img = BlitSource(r, r.U32(84), r.U32(88), r.U32(92), r.U32(96), perPixel, &topDown);
        if (img.isNull()) break;
        const Integer ws = r.I32(100), hs = r.I32(104);
        // For a bottom-up bitmap the source y is turned into a distance from the top: with a
        // height of 100, y 10 and 20 rows the part starts at 100 - 10 - 20 = 70.
        const Integer xs = r.I32(44), ys = topDown ? r.I32(48) : img.height() - r.I32(48) - hs;
        DrawImage(img, TRect(x, y, x + w, y + h), TRect(xs, ys, xs + ws, ys + hs), SRCCOPY, constant, true);
        break;
      }
      default:
        break;
    }
    return true;
  }

  static TPenObj PenFromStyle(DWORD Style, Integer Width, DWORD Color) {
    TPenObj p;
    p.Color = ColorOf(Color);
    p.Width = std::clamp(Width, 0, MaxPenWidth);
    switch (Style & PS_STYLE_MASK) {
      case 1:
        p.Style = psDash;
        break;
      case 2:
        p.Style = psDot;
        break;
      case 3:
        p.Style = psDashDot;
        break;
      case 4:
        p.Style = psDashDotDot;
        break;
      case 5:
        p.Style = psClear;
        break;
      case 6:
        p.Style = psInsideFrame;
        break;
      case 8:
        p.Style = psAlternate;
        break;
      default:
        p.Style = psSolid;
        break;
    }
    return p;
  }

  // RGNDATA at At (header of 32 bytes, then the rectangles).
  static QRegion ReadRegion(const TEmfReader& r, DWORD At, DWORD Cb) {
    QRegion out;
    if (Cb < 32 || !r.Has(At, 32)) return out;
    const DWORD count = r.U32(At + 8);
    // The count is a claim of the record, so it is limited to the rectangles that fit both in Cb
    // and in the record: with Cb = 64 that is (64 - 32) / 16 = 2.
    const DWORD avail = (std::min(Cb, r.Size() - At) - 32) / 16;
    const DWORD n = std::min(count, avail);
    QVector<QRect> rects;
    rects.reserve(int(n));
    for (DWORD i = 0; i < n; ++i) {
      const TRect q = r.Rect(At + 32 + 16 * i);
      // Empty and inverted rectangles are left out; they cover nothing.
      if (q.Right > q.Left && q.Bottom > q.Top)
        rects.push_back(QRect(q.Left, q.Top, Integer(Int64(q.Right) - q.Left), Integer(Int64(q.Bottom) - q.Top)));
    }
    out.setRects(rects.constData(), int(rects.size()));
    return out;
  }

  TCanvas* FCanvas;
  const QByteArray& FData;
  double FPxX = 96.0 / 2540, FPxY = 96.0 / 2540;
  QTransform FBase, FBaseDevice, FOrigDevice;
  std::optional<QRegion> FOrigClip;
  TEmfState FState;
  // Grows and shrinks in step with the saves that metafile records make on the canvas; Play's own
  // save is not counted here.
  std::vector<TEmfState> FStack;
  std::vector<TObject_> FObjects;
  std::vector<Integer> FHeights;  // the font heights the text has used, in the order of their first use
  // FInPath is set between begin and end of a path, when lines and shapes are collected in FPath;
  // FHavePath is set once the path is complete and waiting to be drawn or used as a clip.
  bool FInPath = false, FHavePath = false;
  QPainterPath FPath;
  TFont FSavedFont;
  TPen FSavedPen;
  TBrush FSavedBrush;
};

}  // namespace

// Each call has a player of its own, so object handles, saved states and the list of font heights
// start empty for every playback, including one nested in another.
bool PlayEnhMetaFile(TCanvas* Canvas, const QByteArray& Data, const TRect& Rect) {
  if (!Canvas || Data.isEmpty()) return false;
  TEmfPlayer player(Canvas, Data);
  return player.Play(Rect);
}
