// Internals shared by the graphics units: the device-context state of a canvas and the measured font.
// Not for use outside framework/graphics.
#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QRecursiveMutex>
#include <QRegion>
#include <QTransform>
#include <atomic>
#include <cmath>
#include <optional>

#include "framework/graphics/Graphics.h"
#include "framework/rtl/Verification.h"

namespace graphics_detail {

// A font resolved to a Qt font with GDI-style integer metrics and cached character advances. Shared by
// all TFont objects with the same description; safe to use from several threads.
struct TFontEngine {
  QFont Font;
  QFontMetricsF Metrics;
  TTextMetric Metric;
  Integer PixelSize = 0;
  double UnderlinePos = 0;  // below the baseline
  double LineWidth = 1;

  TFontEngine(const QFont& AFont, Integer APixelSize, const TFont* Source);
  // Advance of one UTF-16 unit; a surrogate pair is measured on its high unit (the low unit gives 0).
  // The table of the first scripts is looked up in place: texts are measured character by character.
  double Advance(const QChar* Text, int Index, int Length) const {
    const char16_t u = Text[Index].unicode();
    if (u < 0x500) {
      const float a = FLow[u].load(std::memory_order_relaxed);
      return a >= 0 && !Verifying() ? a : LowAdvance(u);
    }
    return HighAdvance(Text, Index, Length);
  }
  double TextAdvance(const QChar* Text, int Length) const;
  double TextAdvance(const QString& Text) const { return TextAdvance(Text.constData(), int(Text.size())); }

 private:
  // Advances of the units below 0x500, each measured when first asked for (negative until then): a font that
  // measures a few words, as most do, loads a few glyphs instead of a thousand.
  mutable std::atomic<float> FLow[0x500];
  float MeasureLow(char16_t U) const;
  double LowAdvance(char16_t U) const;  // measured at first use; the kept one checked while verifying
  double HighAdvance(const QChar* Text, int Index, int Length) const;
  mutable QMutex FLock;
  mutable QHash<char32_t, float> FHigh;
};

std::shared_ptr<TFontEngine> AcquireFontEngine(const TFont* Font);

// Widths are whole pixels rounded up so that the drawn text fits in what was measured.
inline Integer CeilPixels(double Value) {
  const double r = std::ceil(Value - 1e-3);
  return Integer(r);
}

struct TSavedDC;

}  // namespace graphics_detail

// A region in device coordinates.
struct TGdiRegion {
  QRegion Region;
};

// The device-context state of a canvas: device, painter and everything SaveDC keeps.
struct TCanvasDC {
  // Defined below, once Saved is complete (clang needs the element type for the vector's destructor).
  explicit TCanvasDC(TCanvas* AOwner);

  TCanvas* Owner;
  QPaintDevice* Device = nullptr;
  std::unique_ptr<QPainter> OwnPainter;
  QPainter* External = nullptr;
  bool Applied = false;  // transform, clip and hints are on the painter

  // Colours may be system colours; they are resolved when used.
  TColor TextColor = clBlack;
  TColor BkColor = clWhite;
  Integer BkMode = OPAQUE;
  UINT TextAlign = TA_LEFT | TA_TOP;
  Integer Rop2 = R2_COPYPEN;
  Integer CharExtra = 0;
  Integer StretchMode = BLACKONWHITE;
  TPoint PenPos;

  Integer MapMode = MM_TEXT;
  TPoint WindowOrg;
  TPoint ViewportOrg;
  TSize WindowExt{1, 1};
  TSize ViewportExt{1, 1};
  Integer GraphicsMode = GM_COMPATIBLE;
  QTransform World;
  DWORD Layout = 0;
  std::optional<QRegion> Clip;  // device coordinates

  struct Saved;
  std::vector<Saved> Stack;
  QRecursiveMutex Mutex;

  QPainter* ActivePainter() const { return External ? External : OwnPainter.get(); }
  // Logical -> device.
  QTransform Transform() const;
  // The page scale (window to viewport) factors.
  void PageScale(double& SX, double& SY) const;
  // Width of the device for right-to-left mirroring.
  Integer DeviceWidth() const;
  QRect DeviceBounds() const;
  void Reset();
};

struct TCanvasDC::Saved {
  TColor TextColor, BkColor;
  Integer BkMode;
  UINT TextAlign;
  Integer Rop2, CharExtra, StretchMode;
  TPoint PenPos;
  Integer MapMode;
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt, ViewportExt;
  Integer GraphicsMode;
  QTransform World;
  DWORD Layout;
  std::optional<QRegion> Clip;
};

inline TCanvasDC::TCanvasDC(TCanvas* AOwner) : Owner(AOwner) {}

namespace graphics_detail {
// Qt forms of the canvas objects.
QPen MakeQPen(const TPen* Pen);
QBrush MakeQBrush(const TBrush* Brush);
QPainter::CompositionMode Rop2ToComposition(Integer Rop2, bool& Skip);
Integer PenModeToRop2(TPenMode Mode);
// The DrawText engine. Modified receives the displayed text for DT_MODIFYSTRING (may be null).
Integer DrawTextImpl(TCanvas* Canvas, const QChar* Text, Integer Length, TRect* Rect, UINT Format,
                     DRAWTEXTPARAMS* Params, String* Modified);
// ExtTextOut with the canvas's font and DC state.
bool ExtTextOutImpl(TCanvas* Canvas, Integer X, Integer Y, UINT Options, const TRect* Rect, const QChar* Text,
                    Integer Count, const Integer* Dx);
// Extent of a text in the canvas's font (character extra spacing included).
TSize TextExtentImpl(TCanvas* Canvas, const QChar* Text, Integer Count);
// The same in a font's engine with the canvas's character extra spacing.
TSize TextExtentImpl(const TFontEngine* Engine, Integer CharExtra, const QChar* Text, Integer Count);
// ---- what reaches the rasteriser --------------------------------------------------------------------------
// Damaged metafiles, layouts and rich text can ask for sizes no page has. Everything the painter is given is
// kept within these bounds (in device pixels), far above any real page: an A0 sheet at 1200 dpi is 56,000
// pixels high. What lies beyond them is clipped or not drawn at all; the user sees no error.
constexpr double DeviceLimit = 1 << 18;     // coordinates: -DeviceLimit..DeviceLimit
constexpr double MaxGlyphPixels = 1 << 15;  // the em height of a glyph
constexpr double MaxGlyphAspect = 16;       // how much more a mapping may stretch glyphs one way than the other
constexpr double MaxBltScale = 1 << 16;     // device pixels per source pixel that the scaler is given

// True when glyphs of a font of PixelSize logical pixels, under a painter's Transform, are within what the
// rasteriser handles: no larger than MaxGlyphPixels across on the device, at least half a pixel, and
// stretched no more than MaxGlyphAspect times one way than the other.
bool GlyphsFit(const QTransform& Transform, double PixelSize);
// The one place where a font becomes the painter's font. False (and the painter's font unchanged) when its
// glyphs do not fit (GlyphsFit): the caller then draws no glyphs.
bool SetPainterFont(QPainter* P, const QFont& Font);
// True when the device box of a logical rectangle under Transform lies within the device limit.
bool WithinDeviceLimit(const QTransform& Transform, const QRectF& Rect);
// Glyphs larger than this on the device are filled as outlines rather than drawn through the glyph cache,
// which renders a character no font has (a box) as a bitmap of its full size: seconds a glyph at thousands
// of pixels.
constexpr double MaxCachedGlyphPixels = 256;
// The same for the font's own size when the transform shrinks it: the cache renders a missing character's box
// at the font's size before it scales it down, some 50 ms a box at 8,192 pixels.
constexpr double MaxCachedFontPixels = 1024;
// The most a transform stretches a length (its larger singular value).
double TransformStretch(const QTransform& T);
// The em height on the device of the painter's font under its transform.
double PainterGlyphPixels(const QPainter* P, const QFont& Font);
// Draws Text with the painter's font and pen at a baseline point (QPainter::drawText, or filled outlines
// for large glyphs).
void DrawGlyphs(QPainter* P, const QPointF& At, const QString& Text);

// Fills a logical rectangle, clipped to the device limit first.
void FillBounded(QPainter* P, const QRectF& Rect, const QBrush& Brush);
// Intersects the painter's clip with a logical rectangle, clipped to the device limit first.
void ClipBounded(QPainter* P, const QRectF& Rect);

// How an image is combined with the destination: a raster operation (SRCCOPY, SRCAND, ...), or blended over
// it with an opacity (the image's alpha is premultiplied).
struct TBltMode {
  DWORD Rop = SRCCOPY;
  bool Blend = false;
  double Opacity = 1.0;
  bool Smooth = false;  // filtered scaling (HALFTONE)
};
// The one place where an image is blitted. Source (in image pixels) is drawn into the logical Dest of
// Canvas; either may be flipped (right < left, bottom < top), and opposite directions mirror the picture, as
// the platform's stretch routines do. The rectangles are normalised against the canvas's mapping and the
// picture drawn in device space, clipped to the device and the limits above.
void BltImage(TCanvas* Canvas, const TRect& Dest, const QImage& Image, const TRect& Source, const TBltMode& Mode);
void BltImage(TCanvas* Canvas, const TRect& Dest, const QImage& Image, const TRect& Source, DWORD Rop);
// The same for a bare painter (devices without a canvas); Dest and Source as QRectF may have negative sizes.
void DrawImageBounded(QPainter* P, const QRectF& Dest, const QImage& Image, const QRectF& Source,
                      QPainter::CompositionMode Mode, double Opacity = 1.0, bool Smooth = false);
// Pixels of a canvas's device region (logical rectangle) as an image; null when the device cannot be read.
QImage GrabCanvas(TCanvas* Canvas, const TRect& Rect);
// The QImage a canvas paints on, or null.
QImage* CanvasImage(TCanvas* Canvas);
// A polygon's region, cut to a reach first (by default the square of +-RegionReach pixels). A region is built
// scanline by scanline with a rectangle per span, in time growing faster than its height: a polygon spanning tens
// of thousands of pixels takes seconds for parts that can never reach a page, and from about 65536 pixels on Qt's
// edge arithmetic overflows and the region comes out empty.
constexpr double RegionReach = 8192;
QRegion PolygonRegion(const QPolygonF& Points, Qt::FillRule Rule = Qt::OddEvenFill);
QRegion PolygonRegion(const QPolygonF& Points, Qt::FillRule Rule, const QRectF& Reach);
}  // namespace graphics_detail
