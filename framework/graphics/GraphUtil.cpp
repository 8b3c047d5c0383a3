// Colour arithmetic and gradient fills.
#include "framework/graphics/GraphUtil.h"

#include <QPainter>
#include <cmath>

// Converts colours between RGB, HSL, the 0..240 HLS scale and web text, and paints two-colour
// gradients. The HLS functions are rounded wrappers around the HSL pair, and luma adjustment goes
// through HLS and back, so small rounding differences can appear even with a Luma of 0. A TColor
// holds red in its lowest byte and blue in its third.
void RGBToHSL(TColor Color, Single& H, Single& S, Single& L) {
  const TColor c = ColorToRGB(Color);
  const double r = (c & 0xFF) / 255.0, g = ((c >> 8) & 0xFF) / 255.0, b = ((c >> 16) & 0xFF) / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double l = (mx + mn) / 2;
  double h = 0, s = 0;
  // Greys skip this block, which would divide by zero; their hue and saturation stay 0.
  if (mx != mn) {
    const double d = mx - mn;
    s = l > 0.5 ? d / (2 - mx - mn) : d / (mx + mn);
    if (mx == r)
      h = (g - b) / d + (g < b ? 6 : 0);
    else if (mx == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
    // The hue so far counts sixths of the circle. Magenta gives (0 - 1) / 1 + 6 = 5, hence 0.833;
    // without the 6 it would be negative.
    h /= 6;
  }
  H = Single(h);
  S = Single(s);
  L = Single(l);
}

namespace {
// T may lie up to a third outside 0..1, so one wrap in either direction is enough.
double HueToRGB(double P, double Q, double T) {
  if (T < 0) T += 1;
  if (T > 1) T -= 1;
  if (T < 1.0 / 6) return P + (Q - P) * 6 * T;
  if (T < 0.5) return Q;
  if (T < 2.0 / 3) return P + (Q - P) * (2.0 / 3 - T) * 6;
  return P;
}
int Byte255(double V) { return std::clamp(int(std::lround(V * 255)), 0, 255); }
}  // namespace

TColor HSLToRGB(Single H, Single S, Single L) {
  // Hue wraps while the others clamp: 1.25 becomes 0.25 and -0.25 becomes 0.75.
  const double h = H - std::floor(H), s = std::clamp<double>(S, 0, 1), l = std::clamp<double>(L, 0, 1);
  double r, g, b;
  if (s == 0) {
    r = g = b = l;
  } else {
    const double q = l < 0.5 ? l * (1 + s) : l + s - l * s;
    const double p = 2 * l - q;
    r = HueToRGB(p, q, h + 1.0 / 3);
    g = HueToRGB(p, q, h);
    b = HueToRGB(p, q, h - 1.0 / 3);
  }
  return TColor(RGB(Byte(Byte255(r)), Byte(Byte255(g)), Byte(Byte255(b))));
}

void ColorRGBToHLS(TColor Color, Word& Hue, Word& Luminance, Word& Saturation) {
  Single h, s, l;
  RGBToHSL(Color, h, s, l);
  // A hue just below 1 can round to 240, which is the same angle as 0.
  Hue = Word(std::lround(h * 240)) % 240;
  Luminance = Word(std::lround(l * 240));
  Saturation = Word(std::lround(s * 240));
}

TColor ColorHLSToRGB(Word Hue, Word Luminance, Word Saturation) {
  return HSLToRGB(Single(Hue % 240) / 240, Single(std::min<Word>(Saturation, 240)) / 240,
                  Single(std::min<Word>(Luminance, 240)) / 240);
}

TColor ColorAdjustLuma(TColor Color, Integer Luma, bool Scale) {
  Word h, l, s;
  ColorRGBToHLS(Color, h, l, s);
  // With Scale a Luma of 100 adds 24 steps; without it, 100 steps.
  int nl = Scale ? int(l) + int(std::lround(Luma * 240.0 / 1000.0)) : int(l) + Luma;
  nl = std::clamp(nl, 0, 240);
  return ColorHLSToRGB(h, Word(nl), s);
}

TColor GetHighLightColor(TColor Color, Integer Luma) { return ColorAdjustLuma(Color, Luma, false); }
TColor GetShadowColor(TColor Color, Integer Luma) { return ColorAdjustLuma(Color, Luma, false); }

void GradientFillCanvas(TCanvas* ACanvas, TColor AStartColor, TColor AEndColor, const TRect& ARect,
                        TGradientDirection Direction) {
  if (!ACanvas) return;
  QPainter* p = ACanvas->Painter();
  if (!p) return;
  TRect r = ARect;
  r.NormalizeRect();
  const QRect q(r.Left, r.Top, r.Width(), r.Height());
  // QRect::right and bottom name the last pixel, so 1 is added to end the gradient on the edge:
  // left 10 and width 100 give 110.
  QLinearGradient g(q.topLeft(),
                    Direction == gdHorizontal ? QPointF(q.right() + 1, q.top()) : QPointF(q.left(), q.bottom() + 1));
  g.setColorAt(0, ColorToQColor(AStartColor));
  g.setColorAt(1, ColorToQColor(AEndColor));
  p->fillRect(q, g);
}

String ColorToWebColorStr(TColor Color) {
  // Resolves system colours first, then writes the lowest byte first: 0x0000FF becomes "#FF0000".
  const TColor c = ColorToRGB(Color);
  return QStringLiteral("#%1%2%3")
      .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
      .arg((c >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
      .toUpper();
}

TColor WebColorStrToColor(const String& WebColor) {
  QString s = WebColor.trimmed();
  if (s.startsWith(QLatin1Char('#'))) s = s.mid(1);
  bool ok = false;
  const uint v = s.toUInt(&ok, 16);
  // The length is checked without the "#", so the short form "#FFF" is refused although it parses
  // as a number.
  if (!ok || s.size() != 6) throw EConvertError(QStringLiteral("'%1' is not a valid web color").arg(WebColor));
  return TColor(RGB(Byte(v >> 16), Byte(v >> 8), Byte(v)));
}
