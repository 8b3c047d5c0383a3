// The DrawText engine: what DT_CALCRECT measures is exactly what the drawing occupies, and the flags
// (alignment, wrapping, prefixes, tabs, ellipses, margins, edit-control lines) place text as the
// platform does.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "tests/framework/graphics/GraphicsTestUtil.h"

using namespace graphics_test;

namespace {

const String Cyrillic = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю");

// Draws Text with Format into Rect on a white bitmap with an opaque red text background; returns the
// calculated rectangle and the bounds of everything painted (the text cells) and of the glyphs alone.
struct TDrawn {
  TRect Calc;
  TRect Cells;
  TRect Glyphs;
  Integer CalcResult = 0;
  Integer DrawResult = 0;
};

TDrawn DrawAndMeasure(const String& Text, const TRect& Rect, UINT Format, int W = 400, int H = 300) {
  TDrawn d;
  auto bmp = WhiteBitmap(W, H);
  TCanvas* c = bmp->Canvas();
  d.Calc = Rect;
  d.CalcResult = DrawText(c->Handle(), Text, -1, &d.Calc, Format | DT_CALCRECT);

  // Cells: opaque background in red.
  SetBkMode(c->Handle(), OPAQUE);
  SetBkColor(c->Handle(), RGB(255, 0, 0));
  TRect r = Rect;
  d.DrawResult = DrawText(c->Handle(), Text, -1, &r, Format);
  d.Cells = InkBounds(bmp->Image());

  // Glyphs alone.
  auto glyphs = WhiteBitmap(W, H);
  SetBkMode(glyphs->Canvas()->Handle(), TRANSPARENT);
  r = Rect;
  DrawText(glyphs->Canvas()->Handle(), Text, -1, &r, Format);
  d.Glyphs = InkBounds(glyphs->Image());
  return d;
}

bool Inside(const TRect& Inner, const TRect& Outer) {
  return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
         Inner.Bottom <= Outer.Bottom;
}

Integer LineHeight() {
  auto b = WhiteBitmap(1, 1);
  TTextMetric tm;
  GetTextMetrics(b->Canvas()->Handle(), &tm);
  return tm.tmHeight;
}

}  // namespace

TEST(DrawText, CalcRectIsExactlyWhatDrawingOccupies) {
  struct Case {
    const char* Name;
    TRect Rect;
    UINT Format;
    int Lines;  // expected number of lines, 0 = do not check
  };
  const Case cases[] = {
      {"single line", TRect(10, 10, 390, 60), DT_SINGLELINE | DT_NOPREFIX, 1},
      {"wrapped", TRect(20, 5, 180, 295), DT_WORDBREAK | DT_NOPREFIX, 0},
      {"wrapped centred", TRect(20, 5, 180, 295), DT_WORDBREAK | DT_CENTER | DT_NOPREFIX, 0},
      {"end ellipsis", TRect(10, 10, 150, 60), DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX, 1},
      {"word ellipsis", TRect(10, 10, 170, 60), DT_SINGLELINE | DT_WORD_ELLIPSIS | DT_NOPREFIX, 1},
      {"wrapped with ellipsis", TRect(10, 10, 90, 290), DT_WORDBREAK | DT_END_ELLIPSIS | DT_NOPREFIX, 0},
  };
  const Integer lineH = LineHeight();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const TDrawn d = DrawAndMeasure(Cyrillic, c.Rect, c.Format);
    // For left-aligned text the painted cells span exactly the calculated rectangle.
    if (!(c.Format & DT_CENTER)) {
      EXPECT_EQ(d.Cells, d.Calc);
    }
    EXPECT_EQ(d.Cells.Height(), d.Calc.Height());
    EXPECT_EQ(d.Cells.Top, d.Calc.Top);
    EXPECT_EQ(d.CalcResult, d.Calc.Height());
    EXPECT_EQ(d.DrawResult, d.CalcResult);
    EXPECT_EQ(d.Calc.Height() % lineH, 0);
    if (c.Lines) {
      EXPECT_EQ(d.Calc.Height(), c.Lines * lineH);
    }
    // The glyphs stay inside the cells, and reach close to the bottom (descenders) and the right edge.
    EXPECT_TRUE(Inside(d.Glyphs, d.Cells)) << d.Glyphs << " in " << d.Cells;
    EXPECT_LE(d.Cells.Bottom - d.Glyphs.Bottom, 4);
    if (!(c.Format & DT_CENTER)) {
      EXPECT_LE(d.Cells.Right - d.Glyphs.Right, 3);
    }
    // Ellipses keep the text within the rectangle; wrapping keeps lines within its width.
    if (c.Format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS)) {
      EXPECT_LE(d.Calc.Right, c.Rect.Right);
    }
    if (c.Format & DT_WORDBREAK) {
      EXPECT_GT(d.Calc.Height(), lineH);
      EXPECT_LE(d.Cells.Right, c.Rect.Right);
      EXPECT_GE(d.Cells.Left, c.Rect.Left);
    }
  }
}

TEST(DrawText, CentredLayoutStartsWhereTheMeasuredHeightPutsIt) {
  // Find the font size whose line is 16 pixels high, then centre one line in a 40-pixel rectangle:
  // the text starts (40 - 16) / 2 = 12 pixels below the top.
  auto bmp = WhiteBitmap(200, 80);
  TCanvas* c = bmp->Canvas();
  TTextMetric tm;
  int h = -8;
  for (; h > -30; --h) {
    c->Font()->SetHeight(h);
    GetTextMetrics(c->Handle(), &tm);
    if (tm.tmHeight == 16) break;
  }
  ASSERT_EQ(tm.tmHeight, 16) << "no font size gives a 16-pixel line";
  const TRect rect(0, 20, 200, 60);
  TRect m = rect;
  const Integer height = DrawText(c->Handle(), QStringLiteral("Ёжик"), -1, &m, DT_CALCRECT | DT_NOPREFIX);
  ASSERT_EQ(height, 16);
  TRect draw = rect;
  draw.Top = (rect.Top + rect.Bottom - height) / 2;
  EXPECT_EQ(draw.Top - rect.Top, 12);
  SetBkMode(c->Handle(), OPAQUE);
  SetBkColor(c->Handle(), RGB(0, 0, 255));
  DrawText(c->Handle(), QStringLiteral("Ёжик"), -1, &draw, DT_NOPREFIX);
  const TRect cells = InkBounds(bmp->Image());
  EXPECT_EQ(cells.Top, 32);
  EXPECT_EQ(cells.Bottom, 48);

  // DT_VCENTER with DT_SINGLELINE gives the same placement and reports the bottom offset.
  auto again = WhiteBitmap(200, 80);
  again->Canvas()->Font()->SetHeight(h);
  SetBkMode(again->Canvas()->Handle(), OPAQUE);
  SetBkColor(again->Canvas()->Handle(), RGB(0, 0, 255));
  TRect r = rect;
  const Integer res =
      DrawText(again->Canvas()->Handle(), QStringLiteral("Ёжик"), -1, &r, DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(InkBounds(again->Image()).Top, 32);
  EXPECT_EQ(res, 12 + 16);
}

TEST(DrawText, AlignmentAndMargins) {
  auto bmp = WhiteBitmap(300, 40);
  TCanvas* c = bmp->Canvas();
  const String text = QStringLiteral("Итого");
  const Integer w = c->TextWidth(text);
  SetBkMode(c->Handle(), OPAQUE);
  SetBkColor(c->Handle(), RGB(0, 255, 0));
  struct Case {
    UINT Format;
    Integer Left, Right;  // margins
    Integer ExpectedLeft;
  };
  const Case cases[] = {
      {DT_LEFT, 0, 0, 10}, {DT_RIGHT, 0, 0, 290 - w}, {DT_CENTER, 0, 0, (10 + 290 - w) / 2},
      {DT_LEFT, 7, 0, 17}, {DT_RIGHT, 0, 9, 281 - w},
  };
  for (const Case& k : cases) {
    bmp->Canvas()->Brush()->SetColor(clWhite);
    bmp->Canvas()->FillRect(TRect(0, 0, 300, 40));
    SetBkMode(c->Handle(), OPAQUE);
    SetBkColor(c->Handle(), RGB(0, 255, 0));
    DRAWTEXTPARAMS p;
    p.iLeftMargin = k.Left;
    p.iRightMargin = k.Right;
    TRect r(10, 5, 290, 35);
    DrawTextEx(c->Handle(), text, -1, &r, k.Format | DT_SINGLELINE, &p);
    const TRect cells = InkBounds(bmp->Image());
    EXPECT_EQ(cells.Left, k.ExpectedLeft) << "format " << k.Format;
    EXPECT_EQ(cells.Width(), w);
    EXPECT_EQ(p.uiLengthDrawn, UINT(text.size()));
  }
}

TEST(DrawText, PrefixesTabsAndLineBreaks) {
  auto bmp = WhiteBitmap(400, 200);
  HDC dc = bmp->Canvas()->Handle();
  const Integer lineH = LineHeight();
  auto width = [&](const String& s, UINT f) {
    TRect r(0, 0, 400, 200);
    DrawText(dc, s, -1, &r, f | DT_CALCRECT | DT_SINGLELINE);
    return r.Width();
  };
  // "&" marks the next character (removed from the text), "&&" is one "&"; DT_NOPREFIX keeps them.
  EXPECT_EQ(width(QStringLiteral("&Файл"), 0), bmp->Canvas()->TextWidth(QStringLiteral("Файл")));
  EXPECT_EQ(width(QStringLiteral("A&&B"), 0), bmp->Canvas()->TextWidth(QStringLiteral("A&B")));
  EXPECT_EQ(width(QStringLiteral("A&&B"), DT_NOPREFIX), bmp->Canvas()->TextWidth(QStringLiteral("A&&B")));
  // The prefixed character is underlined: more ink under the baseline than without the prefix.
  {
    auto a = WhiteBitmap(100, 30), b = WhiteBitmap(100, 30);
    TRect r(0, 0, 100, 30);
    SetBkMode(a->Canvas()->Handle(), TRANSPARENT);
    SetBkMode(b->Canvas()->Handle(), TRANSPARENT);
    DrawText(a->Canvas()->Handle(), QStringLiteral("&Ноль"), -1, &r, DT_SINGLELINE);
    r = TRect(0, 0, 100, 30);
    DrawText(b->Canvas()->Handle(), QStringLiteral("&Ноль"), -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
    EXPECT_GT(CountPixels(b->Image(), qRgb(255, 255, 255)), CountPixels(a->Image(), qRgb(255, 255, 255)));
  }
  // Tabs expand to multiples of eight average character widths; without DT_EXPANDTABS they take no room.
  TTextMetric tm;
  GetTextMetrics(dc, &tm);
  const Integer x = bmp->Canvas()->TextWidth(QStringLiteral("x"));
  EXPECT_EQ(width(QStringLiteral("x\tx"), DT_EXPANDTABS), 8 * tm.tmAveCharWidth + x);
  EXPECT_EQ(width(QStringLiteral("x\tx"), 0), bmp->Canvas()->TextWidth(QStringLiteral("xx")));
  // DT_TABSTOP: the high byte of the format is the tab length; the flags sharing it (DT_CALCRECT,
  // DT_NOPREFIX ...) do not apply, so this draws.
  {
    auto t = WhiteBitmap(200, 30);
    SetBkMode(t->Canvas()->Handle(), OPAQUE);
    SetBkColor(t->Canvas()->Handle(), RGB(255, 0, 0));
    TRect r(0, 0, 200, 30);
    DrawText(t->Canvas()->Handle(), QStringLiteral("x\tx"), -1, &r, DT_EXPANDTABS | DT_TABSTOP | (4 << 8));
    EXPECT_EQ(InkBounds(t->Image()).Width(), 4 * tm.tmAveCharWidth + x);
  }
  // CR, LF and CR LF each end a line unless DT_SINGLELINE; a final break adds no line.
  auto lines = [&](const String& s, UINT f) {
    TRect r(0, 0, 400, 200);
    return DrawText(dc, s, -1, &r, f | DT_CALCRECT) / lineH;
  };
  EXPECT_EQ(lines(QStringLiteral("a\r\nb\rc\nd"), 0), 4);
  EXPECT_EQ(lines(QStringLiteral("a\r\nb\r\n"), 0), 2);
  EXPECT_EQ(lines(QStringLiteral("a\r\n\r\nb"), 0), 3);
  EXPECT_EQ(lines(QStringLiteral("a\r\nb"), DT_SINGLELINE), 1);
  TRect empty(5, 5, 100, 100);
  EXPECT_EQ(DrawText(dc, String(), -1, &empty, DT_CALCRECT), 0);
  EXPECT_EQ(empty, TRect(5, 5, 5, 5));
}

TEST(DrawText, WordBreakAndEditControl) {
  auto bmp = WhiteBitmap(400, 200);
  HDC dc = bmp->Canvas()->Handle();
  TCanvas* c = bmp->Canvas();
  const Integer lineH = LineHeight();
  const String longWord = QStringLiteral("Электроэнергоснабжение");
  const Integer longW = c->TextWidth(longWord);
  // A word wider than the line stays whole (it overflows) unless DT_EDITCONTROL cuts it.
  TRect r(0, 0, longW / 2, 200);
  DrawText(dc, longWord + QStringLiteral(" да"), -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.Width(), longW);
  EXPECT_EQ(r.Height(), 2 * lineH);
  r = TRect(0, 0, longW / 2, 200);
  DrawText(dc, longWord, -1, &r, DT_WORDBREAK | DT_EDITCONTROL | DT_CALCRECT);
  EXPECT_LE(r.Width(), longW / 2);
  EXPECT_GE(r.Height(), 2 * lineH);
  // Blanks at a wrap hang: they add neither width nor a line.
  const String two = QStringLiteral("раз     два");
  r = TRect(0, 0, c->TextWidth(QStringLiteral("раз  ")), 200);
  DrawText(dc, two, -1, &r, DT_WORDBREAK | DT_CALCRECT);
  EXPECT_EQ(r.Height(), 2 * lineH);
  EXPECT_EQ(r.Width(), std::max(c->TextWidth(QStringLiteral("раз")), c->TextWidth(QStringLiteral("два"))));

  // An edit control shows only whole lines; with DT_END_ELLIPSIS the last one shown ends in "...".
  const String text = QStringLiteral("один два три четыре пять шесть семь восемь");
  const Integer w = c->TextWidth(QStringLiteral("четыре пять"));
  TDrawTextParams p;
  TRect box(0, 0, w, lineH * 2 + lineH / 2);
  String shown = text;
  DrawTextEx(dc, shown, -1, &box, DT_WORDBREAK | DT_EDITCONTROL | DT_END_ELLIPSIS | DT_MODIFYSTRING, &p);
  EXPECT_TRUE(shown.contains(QStringLiteral("..."))) << shown.toStdString();
  EXPECT_LT(p.uiLengthDrawn, UINT(text.size()));
  auto img = WhiteBitmap(w, 200);
  SetBkMode(img->Canvas()->Handle(), OPAQUE);
  SetBkColor(img->Canvas()->Handle(), RGB(255, 0, 0));
  box = TRect(0, 0, w, lineH * 2 + lineH / 2);
  DrawText(img->Canvas()->Handle(), text, -1, &box, DT_WORDBREAK | DT_EDITCONTROL);
  EXPECT_EQ(InkBounds(img->Image()).Bottom, 2 * lineH);
}

TEST(DrawText, EllipsisKindsAndModifiedString) {
  auto bmp = WhiteBitmap(400, 60);
  HDC dc = bmp->Canvas()->Handle();
  TCanvas* c = bmp->Canvas();
  const String path = QStringLiteral("C:\\Документы\\Отчёты\\2024\\Сводка_за_год.xlsx");
  const Integer avail = c->TextWidth(QStringLiteral("C:\\Документы\\...\\Сводка_за_год.xlsx"));
  String p = path;
  TRect r(0, 0, avail, 30);
  DrawText(dc, p, -1, &r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_MODIFYSTRING | DT_NOPREFIX);
  EXPECT_TRUE(p.endsWith(QStringLiteral("\\Сводка_за_год.xlsx"))) << p.toStdString();
  EXPECT_TRUE(p.contains(QStringLiteral("...")));
  EXPECT_LE(c->TextWidth(p), avail);

  String e = Cyrillic;
  r = TRect(0, 0, 120, 30);
  DrawText(dc, e, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_TRUE(e.endsWith(QStringLiteral("..."))) << e.toStdString();
  EXPECT_TRUE(Cyrillic.startsWith(e.left(e.size() - 3)));
  EXPECT_LE(c->TextWidth(e), 120);

  // A text that fits is left alone, and a const text is never modified.
  String fits = QStringLiteral("Да");
  r = TRect(0, 0, 120, 30);
  DrawText(dc, fits, -1, &r, DT_SINGLELINE | DT_END_ELLIPSIS | DT_MODIFYSTRING);
  EXPECT_EQ(fits, QStringLiteral("Да"));
}

TEST(DrawText, MeasuresWithoutADeviceButDrawingNeedsOne) {
  TCanvas canvas;
  TRect r(0, 0, 100, 100);
  EXPECT_GT(DrawText(&canvas, QStringLiteral("Тест"), -1, &r, DT_CALCRECT), 0);
  EXPECT_GT(canvas.TextWidth(QStringLiteral("Тест")), 0);
  r = TRect(0, 0, 100, 100);
  try {
    DrawText(&canvas, QStringLiteral("Тест"), -1, &r, 0);
    FAIL() << "drawing without a device must raise";
  } catch (const EInvalidOperation& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Canvas does not allow drawing"));
  }
  EXPECT_EQ(DrawText(&canvas, QStringLiteral("x"), -1, nullptr, 0), 0);
}
