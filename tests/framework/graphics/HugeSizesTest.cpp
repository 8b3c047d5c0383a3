// Sizes no page has, from a canvas caller or rich text (a layout's: tests/framework/controls/HugeFontFormTest.cpp):
// nothing crashes or hangs, what fits the device is drawn, what does not is clipped or left out. The pictures go to <temp>/kez-graphics/ for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"
#include "framework/graphics/RichText.h"
#include "tests/framework/graphics/GraphicsTestUtil.h"

using namespace graphics_test;

namespace {

QString PictureDir() {
  const QString dir = QDir::temp().filePath(QStringLiteral("kez-graphics"));
  QDir().mkpath(dir);
  return dir;
}

// Ink rows and columns of dark pixels (text), as bounds.
TRect DarkBounds(const QImage& Image) {
  const QImage img = Image.convertToFormat(QImage::Format_RGB32);
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qGray(img.pixel(x, y)) < 128) l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
  return r < 0 ? TRect() : TRect(l, t, r + 1, b + 1);
}

}  // namespace

TEST(HugeSizes, CanvasTextAtSizesNoPageHasDrawsWithinTheDevice) {
  // Every text path of the canvas with a font of 16,777,204 points, directly and under a mapping that
  // magnifies it further; then the same text recorded into a metafile and played back.
  struct TCase {
    const char* Name;
    Integer Scale;  // window units per viewport unit; 0: no mapping
  };
  for (const TCase& k : {TCase{"plain", 0}, TCase{"magnified", 1000}}) {
    SCOPED_TRACE(k.Name);
    auto bmp = WhiteBitmap(240, 120);
    TCanvas* c = bmp->Canvas();
    if (k.Scale) {
      SetMapMode(c->Handle(), MM_ANISOTROPIC);
      SetWindowExtEx(c->Handle(), 1, 1, nullptr);
      SetViewportExtEx(c->Handle(), k.Scale, k.Scale, nullptr);
    }
    c->Font()->SetSize(16777204);
    EXPECT_EQ(c->Font()->Size(), 16777204);
    EXPECT_GT(c->TextWidth(QStringLiteral("Итого")), 0);
    c->TextOut(-10, -10, QStringLiteral("Итого"));
    TRect r(0, 0, 240, 120);
    c->TextRect(r, 0, 0, QStringLiteral("Итого"));
    DrawText(c->Handle(), QStringLiteral("Итого по складу"), -1, &r, DT_WORDBREAK);
    ExtTextOut(c->Handle(), 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, QStringLiteral("Итого"), 5, nullptr);
    c->Font()->SetOrientation(7200000);
    c->TextOut(0, 0, QStringLiteral("Итого"));
    bmp->Image().save(PictureDir() + QStringLiteral("/huge-font-canvas-") + QLatin1String(k.Name) +
                      QStringLiteral(".png"));
  }

  // Characters no installed font has, 400 pixels high: their boxes are filled as outlines (through the glyph
  // cache each would be a bitmap of its full size).
  auto boxes = WhiteBitmap(400, 300, -400);
  boxes->Canvas()->TextOut(0, -100, QString::fromUtf16(u"\u0707\u0707\u0707"));
  boxes->Image().save(PictureDir() + QStringLiteral("/huge-font-missing-glyphs.png"));
  EXPECT_FALSE(InkBounds(boxes->Image()).IsEmpty());
  // The same boxes at 8,192 pixels under a mapping that shrinks them to 41: the glyph cache would render each
  // at the font's size before scaling it down.
  auto shrunk = WhiteBitmap(200, 100, -8192);
  SetMapMode(shrunk->Canvas()->Handle(), MM_ANISOTROPIC);
  SetWindowExtEx(shrunk->Canvas()->Handle(), 200, 200, nullptr);
  SetViewportExtEx(shrunk->Canvas()->Handle(), 1, 1, nullptr);
  shrunk->Canvas()->TextOut(0, 0, QString::fromUtf16(u"\u0707\u0708\u0709A"));
  shrunk->Image().save(PictureDir() + QStringLiteral("/shrunk-font-missing-glyphs.png"));
  const TRect shrunkInk = InkBounds(shrunk->Image());
  EXPECT_FALSE(shrunkInk.IsEmpty());
  EXPECT_LE(shrunkInk.Height(), 45);

  TMetafile m;
  m.SetWidth(200);
  m.SetHeight(100);
  {
    TMetafileCanvas mc(&m, nullptr);
    mc.Font()->SetName(QStringLiteral("Arial"));
    mc.Font()->SetSize(16777204);
    mc.TextOut(0, 0, QStringLiteral("Итого"));
    mc.Font()->SetSize(10);
    mc.TextOut(10, 60, QStringLiteral("Подпись"));
  }
  auto played = WhiteBitmap(200, 100);
  played->Canvas()->StretchDraw(TRect(0, 0, 200, 100), &m);
  // The small text after the large one is there.
  const TRect ink = InkBounds(played->Image().copy(0, 55, 200, 45));
  EXPECT_FALSE(ink.IsEmpty());
}

TEST(HugeSizes, RichTextWithAnImpossibleFontSizeKeepsThePreviousSize) {
  // \fs33554432 is damage: LibreOffice keeps the size it had, and so do we; the line lays out and draws as
  // a line of 12-point text.
  TRichTextDocument d;
  d.LoadRtf(
      QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs24 Before \\fs33554432 Huge\\fs24 "
                 " after.\\par Second line.\\par}"));
  EXPECT_EQ(d.PlainText(), QStringLiteral("Before Huge after.\r\nSecond line."));
  auto page = WhiteBitmap(400, 200);
  const Integer next = d.FormatRange(page->Canvas(), TRect(0, 0, 5000, 2000), TRect(0, 0, 5000, 2000), 0, -1, true);
  EXPECT_EQ(next, d.TextLength());
  page->Image().save(PictureDir() + QStringLiteral("/huge-fs-rich-text.png"));
  // Two lines of 12-point text at 96 dpi: LibreOffice's page shows them 30 pixels high from the first
  // cap to the last descender, and 126 pixels wide.
  const TRect ink = DarkBounds(page->Image());
  EXPECT_NEAR(ink.Height(), 30, 6);
  EXPECT_NEAR(ink.Width(), 126, 20);
}

TEST(HugeSizes, LargestRichTextOfCharactersNoFontHasDrawsOnAShrunkPage) {
  // 1638-point characters no font has, on a page preview that a mapping shrinks twentyfold: drawn as outlines.
  TRichTextDocument d;
  d.LoadRtf(QByteArray("{\\rtf1\\fs3276 \\u1799?\\u1800?\\u1801?W\\par}"));
  ASSERT_EQ(d.TextLength(), 4);
  auto page = WhiteBitmap(300, 200);
  SetMapMode(page->Canvas()->Handle(), MM_ANISOTROPIC);
  SetWindowExtEx(page->Canvas()->Handle(), 20, 20, nullptr);
  SetViewportExtEx(page->Canvas()->Handle(), 1, 1, nullptr);
  const TRect r(0, 0, 20 * 1440 * 4, 20 * 1440 * 3);
  EXPECT_EQ(d.FormatRange(page->Canvas(), r, r, 0, -1, true), d.TextLength());
  page->Image().save(PictureDir() + QStringLiteral("/shrunk-rich-text-missing-glyphs.png"));
  EXPECT_FALSE(InkBounds(page->Image()).IsEmpty());
}
