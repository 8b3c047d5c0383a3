// Helpers of the graphics tests: a white bitmap to draw on and the bounds of what was drawn.
#pragma once

#include <QImage>
#include <QRect>

#include "framework/graphics/Graphics.h"

namespace graphics_test {

// A 24-bit white bitmap of the given size whose canvas draws in a Cyrillic-capable font.
inline std::unique_ptr<TBitmap> WhiteBitmap(int W, int H, int FontHeight = -13) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(W, H);
  b->Canvas()->Font()->SetName(QStringLiteral("Arial"));
  b->Canvas()->Font()->SetHeight(FontHeight);
  b->Canvas()->Font()->SetColor(clBlack);
  return b;
}

// Bounds (exclusive right/bottom) of the pixels that differ from Background; empty when none.
inline TRect InkBounds(const QImage& Image, QRgb Background = qRgb(255, 255, 255)) {
  const QImage img = Image.convertToFormat(QImage::Format_RGB32);
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x)
      if ((line[x] & 0xFFFFFF) != (Background & 0xFFFFFF)) {
        l = std::min(l, x);
        r = std::max(r, x);
        t = std::min(t, y);
        b = std::max(b, y);
      }
  }
  if (r < 0) return TRect();
  return TRect(l, t, r + 1, b + 1);
}

inline int CountPixels(const QImage& Image, QRgb Color) {
  const QImage img = Image.convertToFormat(QImage::Format_RGB32);
  int n = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) n += (line[x] & 0xFFFFFF) == (Color & 0xFFFFFF);
  }
  return n;
}

inline QRgb PixelAt(TBitmap* B, int X, int Y) { return B->Image().pixel(X, Y) | 0xFF000000; }

}  // namespace graphics_test

inline std::ostream& operator<<(std::ostream& os, const TRect& r) {
  return os << "(" << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom << ")";
}
