// The canvas and the GDI functions over it: pixel rules of shapes, raster operations, clipping and the
// state stack, mapping modes and transforms, text alignment and measurement, block transfers.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"
#include "tests/framework/graphics/GraphicsTestUtil.h"

using namespace graphics_test;

namespace {
constexpr QRgb White = qRgb(255, 255, 255);
constexpr QRgb Black = qRgb(0, 0, 0);
constexpr QRgb Red = qRgb(255, 0, 0);
}  // namespace

TEST(Canvas, ShapesCoverThePlatformsPixels) {
  struct Case {
    const char* Name;
    std::function<void(TCanvas*)> Draw;
    TRect Expected;
  };
  const Case cases[] = {
      {"FillRect", [](TCanvas* c) { c->FillRect(TRect(5, 6, 15, 20)); }, TRect(5, 6, 15, 20)},
      {"Rectangle", [](TCanvas* c) { c->Rectangle(5, 6, 15, 20); }, TRect(5, 6, 15, 20)},
      {"one pixel high Rectangle", [](TCanvas* c) { c->Rectangle(2, 3, 12, 4); }, TRect(2, 3, 12, 4)},
      {"Rectangle without pen",
       [](TCanvas* c) {
         c->Pen()->SetStyle(psClear);
         c->Rectangle(5, 6, 15, 20);
       },
       TRect(5, 6, 14, 19)},
      {"wide pen inside frame",
       [](TCanvas* c) {
         c->Pen()->SetWidth(3);
         c->Pen()->SetStyle(psInsideFrame);
         c->Rectangle(5, 6, 15, 20);
       },
       TRect(5, 6, 15, 20)},
      {"LineTo leaves out its end",
       [](TCanvas* c) {
         c->MoveTo(3, 4);
         c->LineTo(13, 4);
       },
       TRect(3, 4, 13, 5)},
      {"FrameRect", [](TCanvas* c) { c->FrameRect(TRect(2, 2, 9, 9)); }, TRect(2, 2, 9, 9)},
      {"Ellipse", [](TCanvas* c) { c->Ellipse(4, 4, 24, 14); }, TRect(4, 4, 24, 14)},
      {"Polygon",
       [](TCanvas* c) {
         c->Polygon({TPoint(2, 2), TPoint(12, 2), TPoint(12, 12), TPoint(2, 12)});
       },
       TRect(2, 2, 13, 13)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto b = WhiteBitmap(40, 40);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clRed);
    c->Pen()->SetColor(clBlack);
    k.Draw(c);
    EXPECT_EQ(InkBounds(b->Image()), k.Expected);
  }
  // The inside of a framed rectangle is the brush, the border the pen.
  auto b = WhiteBitmap(20, 20);
  b->Canvas()->Brush()->SetColor(clRed);
  b->Canvas()->Rectangle(0, 0, 10, 10);
  EXPECT_EQ(PixelAt(b.get(), 0, 0), Black);
  EXPECT_EQ(PixelAt(b.get(), 9, 9), Black);
  EXPECT_EQ(PixelAt(b.get(), 5, 5), Red);
  EXPECT_EQ(PixelAt(b.get(), 10, 10), White);
}

// Flood fills of small pictures of a few colours against a fill written here: the pixels reached from the start
// through their four neighbours (those of the colour given, or all but the border colour) take the brush, whatever
// colours the brush and the start have (a border fill used to go round for ever).
// The quarter from the right (100, 50) counterclockwise to the top (50, 0) of a circle of 100: an arc is its outline
// only, a chord fills the segment beyond the line between the ends, a pie also the triangle to the centre.
TEST(Canvas, ArcChordAndPieCloseTheSameQuarterEachTheirWay) {
  struct Case {
    const char* Name;
    std::function<void(TCanvas*)> Draw;
    bool Segment, Triangle;  // (80, 20) beyond the chord, (55, 45) between the chord and the centre
  };
  const Case cases[] = {
      {"Arc", [](TCanvas* c) { c->Arc(0, 0, 100, 100, 100, 50, 50, 0); }, false, false},
      {"Chord", [](TCanvas* c) { c->Chord(0, 0, 100, 100, 100, 50, 50, 0); }, true, false},
      {"Pie", [](TCanvas* c) { c->Pie(0, 0, 100, 100, 100, 50, 50, 0); }, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    auto b = WhiteBitmap(100, 100);
    TCanvas* c = b->Canvas();
    c->Brush()->SetColor(clRed);
    c->Pen()->SetColor(clBlack);
    k.Draw(c);
    const QImage img = b->Image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(img.pixel(80, 20) != qRgb(255, 255, 255), k.Segment);
    EXPECT_EQ(img.pixel(55, 45) != qRgb(255, 255, 255), k.Triangle);
    EXPECT_EQ(img.pixel(20, 80), qRgb(255, 255, 255));  // the opposite quarter stays blank
  }
}

TEST(Canvas, FloodFillAgainstReference) {
  const TColor Colours[] = {clWhite, clBlack, clRed, clBlue};
  constexpr int W = 9, H = 7;
  std::mt19937 Rng(7901);
  auto Pick = [&](int N) { return std::uniform_int_distribution<int>(0, N - 1)(Rng); };
  // A fill that never ends fails the test here instead of at the test's time limit.
  std::atomic<bool> Done{false};
  std::thread Watchdog([&] {
    for (int I = 0; I < 1200 && !Done; ++I) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!Done) {
      std::fprintf(stderr, "Canvas.FloodFillAgainstReference: a fill did not end within 60 s\n");
      std::_Exit(1);
    }
  });
  for (int Round = 0; Round < 1500; ++Round) {
    int Pic[H][W];
    auto b = WhiteBitmap(W, H);
    TCanvas* c = b->Canvas();
    // Few colours, mostly two, so that regions are large and wind around each other.
    const int Used = 2 + Pick(2);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        Pic[y][x] = Pick(Used);
        c->Brush()->SetColor(Colours[Pic[y][x]]);
        c->FillRect(TRect(x, y, x + 1, y + 1));
      }
    const int X = Pick(W), Y = Pick(H), Given = Pick(Used), Brush = Pick(4);
    const TFillStyle Style = Pick(2) ? fsSurface : fsBorder;
    int Want[H][W];
    std::copy(&Pic[0][0], &Pic[0][0] + W * H, &Want[0][0]);
    auto Inside = [&](int x, int y) { return Style == fsSurface ? Pic[y][x] == Given : Pic[y][x] != Given; };
    if (Inside(X, Y)) {
      bool Seen[H][W] = {};
      std::vector<std::pair<int, int>> Todo{{X, Y}};
      Seen[Y][X] = true;
      while (!Todo.empty()) {
        const auto [x, y] = Todo.back();
        Todo.pop_back();
        Want[y][x] = Brush;
        const int Dx[] = {1, -1, 0, 0}, Dy[] = {0, 0, 1, -1};
        for (int K = 0; K < 4; ++K) {
          const int Nx = x + Dx[K], Ny = y + Dy[K];
          if (Nx >= 0 && Nx < W && Ny >= 0 && Ny < H && !Seen[Ny][Nx] && Inside(Nx, Ny)) {
            Seen[Ny][Nx] = true;
            Todo.push_back({Nx, Ny});
          }
        }
      }
    }
    c->Brush()->SetColor(Colours[Brush]);
    c->FloodFill(X, Y, Colours[Given], Style);
    String Got, Expected;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        const QRgb P = PixelAt(b.get(), x, y);
        int Found = -1;
        for (int K = 0; K < 4; ++K)
          if (P == (ColorToQColor(Colours[K]).rgb() | 0xFF000000)) Found = K;
        Got += QChar(Found < 0 ? '?' : '0' + Found);
        Expected += QChar('0' + Want[y][x]);
      }
      Got += '/';
      Expected += '/';
    }
    ASSERT_EQ(Got, Expected) << "round " << Round << ": from (" << X << "," << Y << ") colour " << Given
                             << (Style == fsSurface ? " surface" : " border") << ", brush " << Brush;
  }
  Done = true;
  Watchdog.join();
}

// A canvas locked by one thread (as often as it likes) is closed to the others until it unlocks as often.
TEST(Canvas, LockKeepsOtherThreadsOutUntilTheLastUnlock) {
  auto b = WhiteBitmap(4, 4);
  TCanvas* c = b->Canvas();
  auto OtherThreadGetsIn = [&] {
    bool Got = false;
    std::thread T([&] {
      Got = c->TryLock();
      if (Got) c->Unlock();
    });
    T.join();
    return Got;
  };
  EXPECT_TRUE(OtherThreadGetsIn());
  c->Lock();
  c->Lock();
  EXPECT_FALSE(OtherThreadGetsIn());
  c->Unlock();
  EXPECT_FALSE(OtherThreadGetsIn());
  c->Unlock();
  EXPECT_TRUE(OtherThreadGetsIn());
}

// Pens and brushes chosen while a metafile records come back when it plays: a clear pen or brush (the stock
// objects of the file) after drawn ones, and drawn ones again after them. Played and drawn directly, the pictures
// are the same.
TEST(Canvas, MetafilePlaysTheClearAndDrawnPensAndBrushesChosen) {
  auto Scene = [](TCanvas* C) {
    C->Pen()->SetColor(clRed);
    C->Pen()->SetWidth(3);
    C->Brush()->SetColor(clYellow);
    C->Rectangle(5, 5, 45, 45);
    C->Pen()->SetStyle(psClear);
    C->Brush()->SetColor(clBlue);
    C->Rectangle(55, 5, 95, 45);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetColor(clGreen);
    C->Brush()->SetStyle(bsClear);
    C->Rectangle(5, 55, 45, 95);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clRed);
    C->Rectangle(55, 55, 95, 95);
    // A plain polyline, and a dash-dot-dot one whose pattern must come back as it was drawn.
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetWidth(1);
    const TPoint Line[] = {TPoint(2, 50), TPoint(98, 50)};
    C->Polyline(Line, 2);
    C->Pen()->SetStyle(psDashDotDot);
    C->MoveTo(2, 98);
    C->LineTo(98, 98);
    C->Pen()->SetStyle(psSolid);
    C->Brush()->SetStyle(bsSolid);
    // A clip region chosen outright keeps the fill after it within the region.
    HRGN Region = CreateRectRgn(60, 60, 70, 70);
    SelectClipRgn(C->Handle(), Region);
    DeleteObject(Region);
    C->Brush()->SetColor(clBlack);
    C->FillRect(TRect(0, 0, 100, 100));
  };
  TMetafile M;
  M.SetWidth(100);
  M.SetHeight(100);
  {
    TMetafileCanvas C(&M, nullptr);
    Scene(&C);
  }
  auto b = WhiteBitmap(100, 100);
  Scene(b->Canvas());
  auto p = WhiteBitmap(100, 100);
  p->Canvas()->StretchDraw(TRect(0, 0, 100, 100), &M);
  const QImage Direct = b->Image().convertToFormat(QImage::Format_RGB32);
  const QImage Played = p->Image().convertToFormat(QImage::Format_RGB32);
  int Differ = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) Differ += (Direct.pixel(x, y) & 0xFFFFFF) != (Played.pixel(x, y) & 0xFFFFFF);
  EXPECT_LT(Differ, 20);
  EXPECT_EQ(PixelAt(p.get(), 75, 25), qRgb(0, 0, 255));   // filled, no frame
  EXPECT_EQ(PixelAt(p.get(), 56, 6), qRgb(0, 0, 255));
  EXPECT_EQ(PixelAt(p.get(), 25, 75), qRgb(255, 255, 255));  // framed, not filled
  EXPECT_EQ(PixelAt(p.get(), 5, 75), qRgb(0, 128, 0));
  EXPECT_EQ(PixelAt(p.get(), 65, 65), qRgb(0, 0, 0));
  EXPECT_EQ(PixelAt(p.get(), 30, 50), qRgb(0, 0, 0));
  for (int x = 2; x < 98; ++x) EXPECT_EQ(Played.pixel(x, 98) & 0xFFFFFF, Direct.pixel(x, 98) & 0xFFFFFF) << x;
}

// The size grip: diagonal stripes from its corner, a light one after two shadowed ones and a gap, the first light
// one two pixels from the corner; the right-to-left grip leans the other way.
TEST(Canvas, SizeGripStripes) {
  for (UINT Kind : {UINT(DFCS_SCROLLSIZEGRIP), UINT(DFCS_SCROLLSIZEGRIPRIGHT)}) {
    auto b = WhiteBitmap(16, 16);
    TRect r(0, 0, 16, 16);
    DrawFrameControl(b->Canvas()->Handle(), &r, DFC_SCROLL, Kind);
    const QRgb Light = ColorToQColor(clBtnHighlight).rgb() | 0xFF000000;
    const QRgb Shadow = ColorToQColor(clBtnShadow).rgb() | 0xFF000000;
    const QRgb Face = ColorToQColor(clBtnFace).rgb() | 0xFF000000;
    String Got, Want;
    for (int k = 0; k < 16; ++k) {
      // The middle of the stripe k pixels from the corner.
      const int t = k / 2, x = Kind == DFCS_SCROLLSIZEGRIP ? 15 - k + t : k - t, y = 15 - t;
      const QRgb P = PixelAt(b.get(), x, y);
      Got += P == Light ? 'L' : P == Shadow ? 'S' : P == Face ? '-' : '?';
      Want += "SSL-"[k % 4];
    }
    EXPECT_EQ(Got, Want) << (Kind == DFCS_SCROLLSIZEGRIP ? "grip" : "right-to-left grip");
  }
}

// The close button's cross: both of its strokes, each through two opposite quarters of the button.
TEST(Canvas, CloseButtonGlyphIsACross) {
  auto b = WhiteBitmap(32, 32);
  TRect r(0, 0, 32, 32);
  DrawFrameControl(b->Canvas()->Handle(), &r, DFC_CAPTION, DFCS_CAPTIONCLOSE);
  const QRgb Glyph = ColorToQColor(clBtnText).rgb() & 0xFFFFFF;
  // Pixels of the glyph's colour in each quarter around the centre.
  int Quarter[2][2] = {};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (y != 16 && x != 16 && (b->Image().pixel(x, y) & 0xFFFFFF) == Glyph) ++Quarter[y > 16][x > 16];
  for (int qy = 0; qy < 2; ++qy)
    for (int qx = 0; qx < 2; ++qx) EXPECT_GT(Quarter[qy][qx], 3) << "quarter " << qy << qx;
}

TEST(Canvas, XorDrawingTwiceRestoresThePixels) {
  auto b = WhiteBitmap(60, 40);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clSkyBlue);
  c->FillRect(TRect(0, 0, 30, 40));
  const QImage before = b->Image().copy();
  // Sizing lines (pmNotXor), focus rectangles and inverted rectangles all undo themselves.
  c->Pen()->SetMode(pmNotXor);
  c->Pen()->SetColor(clBlack);
  c->MoveTo(10, 0);
  c->LineTo(10, 40);
  EXPECT_NE(b->Image(), before);
  c->MoveTo(10, 0);
  c->LineTo(10, 40);
  EXPECT_EQ(b->Image(), before);
  c->DrawFocusRect(TRect(5, 5, 50, 30));
  EXPECT_NE(b->Image(), before);
  c->DrawFocusRect(TRect(5, 5, 50, 30));
  EXPECT_EQ(b->Image(), before);
  const TRect r(20, 10, 40, 20);
  InvertRect(c->Handle(), &r);
  EXPECT_EQ(PixelAt(b.get(), 35, 15), Black);
  InvertRect(c->Handle(), &r);
  EXPECT_EQ(b->Image(), before);
  PatBlt(c->Handle(), 0, 0, 60, 40, DSTINVERT);
  PatBlt(c->Handle(), 0, 0, 60, 40, DSTINVERT);
  EXPECT_EQ(b->Image(), before);
}

TEST(Canvas, BlackAndWhitePenModesDrawTheirColourWhateverThePen) {
  auto b = WhiteBitmap(40, 20);
  TCanvas* c = b->Canvas();
  c->Brush()->SetColor(clSkyBlue);
  c->FillRect(TRect(0, 0, 40, 20));
  c->Pen()->SetColor(clRed);
  struct Case {
    TPenMode Mode;
    Integer X;
    QRgb Expected;
  } cases[] = {{pmBlack, 10, Black}, {pmWhite, 20, White}, {pmCopy, 30, Red}};
  for (const Case& k : cases) {
    c->Pen()->SetMode(k.Mode);
    c->MoveTo(k.X, 0);
    c->LineTo(k.X, 20);
    EXPECT_EQ(PixelAt(b.get(), k.X, 10), k.Expected) << int(k.Mode);
  }
}

// A picture stretched in HALFTONE mode is filtered (the edge between black and white turns grey); in the default
// mode every pixel keeps one of the source's colours.
TEST(Canvas, HalftoneStretchingFiltersAndTheDefaultKeepsThePixels) {
  auto src = WhiteBitmap(2, 1);
  src->Canvas()->SetPixels(0, 0, clBlack);
  for (bool halftone : {false, true}) {
    auto dst = WhiteBitmap(40, 4);
    SetStretchBltMode(dst->Canvas()->Handle(), halftone ? HALFTONE : COLORONCOLOR);
    EXPECT_TRUE(StretchBlt(dst->Canvas()->Handle(), 0, 0, 40, 4, src->Canvas()->Handle(), 0, 0, 2, 1, SRCCOPY));
    int greys = 0;
    for (int x = 0; x < 40; ++x) {
      const QRgb p = PixelAt(dst.get(), x, 2);
      if (p != Black && p != White) ++greys;
    }
    if (halftone)
      EXPECT_GT(greys, 2);
    else
      EXPECT_EQ(greys, 0);
  }
}

TEST(Canvas, ClippingAndTheStateStack) {
  auto b = WhiteBitmap(50, 50);
  TCanvas* c = b->Canvas();
  HDC dc = c->Handle();
  c->Brush()->SetColor(clBlack);
  const Integer saved = SaveDC(dc);
  EXPECT_EQ(saved, 1);
  IntersectClipRect(dc, 10, 10, 40, 40);
  ExcludeClipRect(dc, 20, 20, 30, 30);
  EXPECT_EQ(c->ClipRect(), TRect(10, 10, 40, 40));
  // Edges as far off as a damaged metafile names them clip nothing more (and overflow nothing).
  IntersectClipRect(dc, INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1);
  EXPECT_EQ(c->ClipRect(), TRect(10, 10, 40, 40));
  TRect inHole(21, 21, 29, 29), outside(0, 0, 5, 5), across(35, 35, 45, 45);
  EXPECT_FALSE(RectVisible(dc, &inHole));
  EXPECT_FALSE(RectVisible(dc, &outside));
  EXPECT_TRUE(RectVisible(dc, &across));
  c->FillRect(TRect(0, 0, 50, 50));
  EXPECT_EQ(InkBounds(b->Image()), TRect(10, 10, 40, 40));
  EXPECT_EQ(PixelAt(b.get(), 25, 25), White);
  HRGN rgn = CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(GetClipRgn(dc, rgn), 1);
  // Restoring brings back the unclipped state.
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetClipRgn(dc, rgn), 0);
  EXPECT_FALSE(RestoreDC(dc, 1));  // nothing left to restore
  DeleteObject(rgn);
  c->FillRect(TRect(0, 0, 50, 50));
  EXPECT_EQ(PixelAt(b.get(), 25, 25), Black);
  EXPECT_EQ(c->ClipRect(), TRect(0, 0, 50, 50));
}

TEST(Canvas, MappingModesAndWorldTransforms) {
  auto b = WhiteBitmap(200, 200);
  HDC dc = b->Canvas()->Handle();
  // Tenths of a millimetre with y up: 254 units are one inch, 96 pixels at the screen's resolution.
  SetMapMode(dc, MM_LOMETRIC);
  TPoint p[2] = {TPoint(254, -254), TPoint(0, 0)};
  LPtoDP(dc, p, 2);
  EXPECT_EQ(p[0], TPoint(96, 96));
  DPtoLP(dc, p, 1);
  EXPECT_EQ(p[0], TPoint(254, -254));
  // Anisotropic: a 1000 x 1000 window onto a 200 x 100 viewport at (10, 20).
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1000, 1000, nullptr);
  SetViewportExtEx(dc, 200, 100, nullptr);
  SetViewportOrgEx(dc, 10, 20, nullptr);
  TPoint q(500, 500);
  LPtoDP(dc, &q, 1);
  EXPECT_EQ(q, TPoint(110, 70));
  // Isotropic keeps equal scales: the viewport shrinks to the smaller one.
  SetMapMode(dc, MM_ISOTROPIC);
  SetWindowExtEx(dc, 1000, 1000, nullptr);
  SetViewportExtEx(dc, 200, 100, nullptr);
  TSize vp;
  GetViewportExtEx(dc, &vp);
  EXPECT_EQ(vp, TSize(100, 100));
  SetMapMode(dc, MM_TEXT);
  SetViewportOrgEx(dc, 0, 0, nullptr);

  // A world transform needs the advanced graphics mode; with it, drawing moves.
  XFORM shift{1, 0, 0, 1, 50, 60};
  EXPECT_FALSE(SetWorldTransform(dc, &shift));
  SetGraphicsMode(dc, GM_ADVANCED);
  EXPECT_TRUE(SetWorldTransform(dc, &shift));
  EXPECT_EQ(SetGraphicsMode(dc, GM_COMPATIBLE), 0);  // not while transformed
  b->Canvas()->Brush()->SetColor(clBlack);
  b->Canvas()->FillRect(TRect(0, 0, 10, 10));
  EXPECT_EQ(InkBounds(b->Image()), TRect(50, 60, 60, 70));
  ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);

  // Text under a y-up mapping stays upright: a 10 mm font at (0, 0) fills the top 10 mm or so, downwards.
  auto t = WhiteBitmap(300, 100);
  HDC tdc = t->Canvas()->Handle();
  SetMapMode(tdc, MM_LOMETRIC);
  t->Canvas()->Font()->SetHeight(-100);
  SetBkMode(tdc, OPAQUE);
  SetBkColor(tdc, RGB(255, 0, 0));
  TTextMetric tm;
  GetTextMetrics(tdc, &tm);
  ExtTextOut(tdc, 0, 0, 0, nullptr, QStringLiteral("Щука"), 4, nullptr);
  const TRect cell = InkBounds(t->Image());
  EXPECT_EQ(cell.Top, 0);
  EXPECT_NEAR(cell.Height(), tm.tmHeight * 96.0 / 254.0, 1.5);
  TRect box(0, 0, 1000, -300);
  auto u = WhiteBitmap(300, 100);
  SetMapMode(u->Canvas()->Handle(), MM_LOMETRIC);
  u->Canvas()->Font()->SetHeight(-100);
  SetBkMode(u->Canvas()->Handle(), TRANSPARENT);
  DrawText(u->Canvas()->Handle(), QStringLiteral("Щука"), -1, &box, DT_SINGLELINE);
  const TRect ink = InkBounds(u->Image());
  EXPECT_GE(ink.Top, 0);
  EXPECT_LT(ink.Bottom, 45);
  EXPECT_GT(ink.Height(), 20);

  // A right-to-left layout mirrors positions.
  auto m = WhiteBitmap(100, 10);
  SetLayout(m->Canvas()->Handle(), LAYOUT_RTL);
  m->Canvas()->Brush()->SetColor(clBlack);
  m->Canvas()->FillRect(TRect(0, 0, 10, 10));
  EXPECT_EQ(InkBounds(m->Image()), TRect(90, 0, 100, 10));
}

TEST(Canvas, TextAlignmentAndExtents) {
  auto b = WhiteBitmap(300, 100);
  TCanvas* c = b->Canvas();
  HDC dc = c->Handle();
  TTextMetric tm;
  ASSERT_TRUE(GetTextMetrics(dc, &tm));
  EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
  EXPECT_EQ(tm.tmInternalLeading, tm.tmHeight - 13);
  const String s = QStringLiteral("Склад");
  const TSize ext = c->TextExtent(s);
  EXPECT_EQ(ext.cy, tm.tmHeight);
  // Cumulative extents end at the text width; Fit counts the characters inside the limit.
  Integer dx[5] = {0};
  Integer fit = -1;
  TSize sz;
  ASSERT_TRUE(GetTextExtentExPoint(dc, s, -1, dx[2], &fit, nullptr, &sz));
  GetTextExtentExPoint(dc, s, -1, 10000, nullptr, dx, &sz);
  EXPECT_EQ(dx[4], ext.cx);
  EXPECT_TRUE(std::is_sorted(std::begin(dx), std::end(dx)));
  GetTextExtentExPoint(dc, s, -1, dx[2], &fit, nullptr, nullptr);
  EXPECT_EQ(fit, 3);

  // The reference point: top-left by default, the baseline or the right edge on request.
  struct Case {
    UINT Align;
    TRect Expected;
  };
  const Case cases[] = {
      {TA_LEFT | TA_TOP, TRect(100, 50, 100 + ext.cx, 50 + tm.tmHeight)},
      {TA_RIGHT | TA_TOP, TRect(100 - ext.cx, 50, 100, 50 + tm.tmHeight)},
      {TA_LEFT | TA_BASELINE, TRect(100, 50 - tm.tmAscent, 100 + ext.cx, 50 + tm.tmDescent)},
      {TA_CENTER | TA_BOTTOM, TRect(100 - ext.cx / 2, 50 - tm.tmHeight, 100 - ext.cx / 2 + ext.cx, 50)},
  };
  for (const Case& k : cases) {
    auto t = WhiteBitmap(300, 100);
    SetTextAlign(t->Canvas()->Handle(), k.Align);
    t->Canvas()->Brush()->SetColor(clRed);  // opaque: the text cell is painted
    t->Canvas()->TextOut(100, 50, s);
    EXPECT_EQ(InkBounds(t->Image()), k.Expected) << "align " << k.Align;
  }
  // TA_UPDATECP draws at the current position and advances it.
  SetTextAlign(dc, TA_UPDATECP);
  MoveToEx(dc, 10, 10, nullptr);
  TextOut(dc, 0, 0, s, -1);
  TPoint cp;
  GetCurrentPositionEx(dc, &cp);
  EXPECT_EQ(cp, TPoint(10 + ext.cx, 10));
}

TEST(Canvas, ExtTextOutOptionsAndSpacing) {
  auto b = WhiteBitmap(200, 40);
  TCanvas* c = b->Canvas();
  HDC dc = c->Handle();
  SetBkMode(dc, TRANSPARENT);
  SetBkColor(dc, RGB(255, 0, 0));
  // ETO_OPAQUE fills the rectangle whatever the background mode; ETO_CLIPPED keeps the text inside it.
  const TRect r(10, 5, 40, 30);
  ExtTextOut(dc, 12, 8, ETO_OPAQUE | ETO_CLIPPED, &r, QStringLiteral("Длинный текст"), UINT(-1), nullptr);
  EXPECT_EQ(InkBounds(b->Image()), r);
  // A spacing array places each character.
  auto s = WhiteBitmap(200, 40);
  SetBkMode(s->Canvas()->Handle(), OPAQUE);
  SetBkColor(s->Canvas()->Handle(), RGB(0, 0, 255));
  const Integer dx[3] = {20, 20, 20};
  ExtTextOut(s->Canvas()->Handle(), 5, 5, 0, nullptr, QStringLiteral("abc"), 3, dx);
  EXPECT_EQ(InkBounds(s->Image()).Width(), 60);
  // The TextRect member paints its rectangle with a solid brush and clips to it.
  auto t = WhiteBitmap(200, 40);
  t->Canvas()->Brush()->SetColor(clYellow);
  t->Canvas()->TextRect(TRect(50, 10, 70, 30), 52, 12, QStringLiteral("ЖЖЖЖЖЖ"));
  EXPECT_EQ(InkBounds(t->Image()), TRect(50, 10, 70, 30));
  // Each way of writing text tells the canvas's listeners once it is done (a picture shown elsewhere redraws).
  int changes = 0;
  t->Canvas()->OnChange = [&](TObject*) { ++changes; };
  TRect box(0, 0, 40, 40);
  String text = QStringLiteral("Смена № 2, участок Ё");
  t->Canvas()->TextRect(box, text, TTextFormat{tfWordBreak});
  EXPECT_EQ(changes, 1);
  t->Canvas()->TextOut(0, 0, text);
  EXPECT_EQ(changes, 2);
  t->Canvas()->TextRect(TRect(0, 0, 40, 20), 0, 0, text);
  EXPECT_EQ(changes, 3);
}

TEST(Canvas, BlockTransfersAndCopies) {
  auto src = WhiteBitmap(20, 20);
  src->Canvas()->Brush()->SetColor(clRed);
  src->Canvas()->FillRect(TRect(0, 0, 10, 20));
  auto dst = WhiteBitmap(40, 40);
  HDC d = dst->Canvas()->Handle();
  HDC s = src->Canvas()->Handle();
  // SRCCOPY copies, stretching when the sizes differ.
  EXPECT_TRUE(StretchBlt(d, 0, 0, 40, 40, s, 0, 0, 20, 20, SRCCOPY));
  EXPECT_EQ(InkBounds(dst->Image()), TRect(0, 0, 20, 40));
  // A source of negative width or height mirrors the picture that way.
  auto corner = WhiteBitmap(20, 20);
  corner->Canvas()->Brush()->SetColor(clRed);
  corner->Canvas()->FillRect(TRect(0, 0, 10, 5));
  struct TMirror {
    Integer XSrc, YSrc, WSrc, HSrc;
    TRect Red;
  } mirrors[] = {{0, 0, 20, 20, TRect(0, 0, 10, 5)},
                 {20, 0, -20, 20, TRect(10, 0, 20, 5)},
                 {0, 20, 20, -20, TRect(0, 15, 10, 20)},
                 {20, 20, -20, -20, TRect(10, 15, 20, 20)}};
  for (const TMirror& m : mirrors) {
    auto out = WhiteBitmap(20, 20);
    EXPECT_TRUE(StretchBlt(out->Canvas()->Handle(), 0, 0, 20, 20, corner->Canvas()->Handle(), m.XSrc, m.YSrc, m.WSrc,
                           m.HSrc, SRCCOPY));
    EXPECT_EQ(InkBounds(out->Image()), m.Red) << m.WSrc << " x " << m.HSrc;
  }
  // SRCINVERT twice restores; SRCAND keeps only what both have.
  const QImage before = dst->Image().copy();
  BitBlt(d, 0, 0, 20, 20, s, 0, 0, SRCINVERT);
  EXPECT_NE(dst->Image(), before);
  BitBlt(d, 0, 0, 20, 20, s, 0, 0, SRCINVERT);
  EXPECT_EQ(dst->Image(), before);
  auto a = WhiteBitmap(20, 20);
  a->Canvas()->Brush()->SetColor(clBlue);
  a->Canvas()->FillRect(TRect(0, 0, 20, 20));
  BitBlt(a->Canvas()->Handle(), 0, 0, 20, 20, s, 0, 0, SRCAND);
  EXPECT_EQ(PixelAt(a.get(), 5, 5), Black);             // red AND blue
  EXPECT_EQ(PixelAt(a.get(), 15, 5), qRgb(0, 0, 255));  // white AND blue
  // PATCOPY fills with the brush; CopyRect honours CopyMode and mirrors with reversed edges.
  dst->Canvas()->Brush()->SetColor(clLime);
  PatBlt(d, 30, 30, 5, 5, PATCOPY);
  EXPECT_EQ(PixelAt(dst.get(), 32, 32), qRgb(0, 255, 0));
  auto m = WhiteBitmap(20, 20);
  m->Canvas()->CopyRect(TRect(20, 0, 0, 20), src->Canvas(), TRect(0, 0, 20, 20));
  EXPECT_EQ(InkBounds(m->Image()), TRect(10, 0, 20, 20));
  m->Canvas()->SetCopyMode(cmNotSrcCopy);
  m->Canvas()->CopyRect(TRect(0, 0, 20, 20), src->Canvas(), TRect(0, 0, 20, 20));
  EXPECT_EQ(PixelAt(m.get(), 15, 5), Black);  // NOT white
  // AlphaBlend with a constant alpha mixes half of the source in.
  auto w = WhiteBitmap(20, 20);
  BLENDFUNCTION half;
  half.SourceConstantAlpha = 128;
  EXPECT_TRUE(AlphaBlend(w->Canvas()->Handle(), 0, 0, 10, 10, s, 0, 0, 10, 10, half));
  const QRgb mixed = PixelAt(w.get(), 5, 5);
  EXPECT_EQ(qRed(mixed), 255);
  EXPECT_NEAR(qGreen(mixed), 127, 2);
  // Draw and StretchDraw place graphics; Pixels reads and writes single pixels.
  auto g = WhiteBitmap(60, 60);
  g->Canvas()->StretchDraw(TRect(10, 10, 50, 30), src.get());
  EXPECT_EQ(InkBounds(g->Image()), TRect(10, 10, 30, 30));
  g->Canvas()->SetPixels(55, 55, clBlue);
  EXPECT_EQ(g->Canvas()->Pixels(55, 55), clBlue);
  EXPECT_EQ(g->Canvas()->Pixels(-1, 0), TColor(CLR_INVALID));
}

TEST(Canvas, DeviceCapabilitiesAndTheScreenCanvas) {
  auto b = WhiteBitmap(123, 45);
  HDC dc = b->Canvas()->Handle();
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 123);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 45);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASDISPLAY);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 0);
  TCanvas* screen = GetScreenCanvas();
  EXPECT_EQ(screen, GetScreenCanvas());
  EXPECT_TRUE(screen->HandleAllocated());
  EXPECT_EQ(screen->PixelsPerInch(), 96);
  EXPECT_GT(GetDeviceCaps(screen->Handle(), HORZRES), 1);
  // A page device answers its resolution, its paper and its margins; fonts take its resolution.
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  QPdfWriter pdf(&out);
  pdf.setResolution(300);
  pdf.setPageLayout(
      QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter));
  TCanvas page;
  page.SetDevice(&pdf);
  EXPECT_EQ(GetDeviceCaps(&page, LOGPIXELSY), 300);
  EXPECT_EQ(GetDeviceCaps(&page, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_NEAR(GetDeviceCaps(&page, PHYSICALWIDTH), 2480, 1);
  // (Qt keeps margins in points: a pixel or two of rounding.)
  EXPECT_NEAR(GetDeviceCaps(&page, PHYSICALOFFSETX), 118, 3);
  EXPECT_NEAR(GetDeviceCaps(&page, PHYSICALOFFSETY), 236, 3);
  EXPECT_NEAR(GetDeviceCaps(&page, HORZRES), 2480 - 2 * 118, 4);
  page.Font()->SetSize(10);
  EXPECT_EQ(page.Font()->Height(), -42);
  page.SetDevice(nullptr);
  // Measuring on the screen canvas gives the same metrics as on a bitmap with the same font.
  screen->Font()->Assign(b->Canvas()->Font());
  EXPECT_EQ(screen->TextHeight(QStringLiteral("Щ")), b->Canvas()->TextHeight(QStringLiteral("Щ")));
}
