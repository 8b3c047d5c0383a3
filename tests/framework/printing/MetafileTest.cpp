// Enhanced metafiles: what the metafile canvas records, playback onto bitmaps at any scale, the bytes
// through streams and files, the text records, and malformed input.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <cmath>
#include <map>
#include <numeric>
#include <set>

#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Metafile.h"
#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/MetafileInternal.h"
#include "framework/rtl/Classes.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/common/TestTools.h"

using namespace printing_test;

namespace {

const QString Total = QStringLiteral("Итого: Total 123");

// A page with the operations the report pages use: filled and framed shapes, text in two scripts,
// lines, a polygon, a picture and clipped filling.
void DrawScene(TCanvas* C) {
  C->Pen()->SetColor(clNavy);
  C->Brush()->SetColor(TColor(0x80FFFF));
  C->Rectangle(10, 10, 190, 60);
  C->Brush()->SetColor(clRed);
  C->Ellipse(200, 10, 290, 70);
  C->Font()->SetName(QStringLiteral("Arial"));
  C->Font()->SetHeight(-16);
  C->Font()->SetStyle(TFontStyles() << fsBold);
  C->Font()->SetColor(clBlack);
  C->Brush()->SetStyle(bsClear);
  C->TextOut(20, 25, Total);
  C->Pen()->SetColor(clGreen);
  C->MoveTo(10, 100);
  C->LineTo(290, 100);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clBlue);
  C->Polygon(std::vector<TPoint>{TPoint(20, 120), TPoint(80, 180), TPoint(20, 180)});
  C->Brush()->SetColor(clSilver);
  C->RoundRect(100, 120, 180, 140, 10, 10);
  TBitmap bmp(20, 20);
  bmp.Canvas()->Brush()->SetColor(clFuchsia);
  bmp.Canvas()->FillRect(TRect(0, 0, 20, 20));
  C->Draw(250, 120, &bmp);
  const Integer saved = SaveDC(C->Handle());
  IntersectClipRect(C->Handle(), 110, 150, 200, 170);
  C->Brush()->SetColor(clGreen);
  C->FillRect(TRect(100, 145, 300, 195));
  RestoreDC(C->Handle(), saved);
}

std::unique_ptr<TMetafile> RecordScene(int W = 300, int H = 200) {
  auto m = std::make_unique<TMetafile>();
  m->SetWidth(W);
  m->SetHeight(H);
  {
    TMetafileCanvas c(m.get(), nullptr, QStringLiteral("KEZ.ERP"), QStringLiteral("test page"));
    DrawScene(&c);
  }
  return m;
}

QImage Played(TMetafile* M, int W, int H, const TRect& Dest) {
  QImage img = WhiteImage(W, H);
  TCanvas c;
  c.SetDevice(&img);
  c.StretchDraw(Dest, M);
  c.SetDevice(nullptr);
  return img;
}

std::map<DWORD, int> RecordCounts(const QByteArray& Data) {
  std::map<DWORD, int> n;
  EnumEnhMetaFile(Data, [&n](const TEnhMetaRecord& R) {
    ++n[R.Type];
    return true;
  });
  return n;
}

}  // namespace

TEST(Metafile, CanvasRecordsGdiRecordsWithHeaderAndText) {
  auto m = RecordScene();
  ASSERT_FALSE(m->Empty());
  EXPECT_EQ(m->Width(), 300);
  EXPECT_EQ(m->Height(), 200);
  EXPECT_EQ(m->MMWidth(), 7938);  // 300 px at 96 dpi in 0.01 mm
  EXPECT_EQ(m->CreatedBy(), QStringLiteral("KEZ.ERP"));
  EXPECT_EQ(m->Description(), QStringLiteral("test page"));

  TEnhMetaHeader h;
  ASSERT_TRUE(ReadEnhMetaHeader(m->Data(), h));
  EXPECT_EQ(h.Bytes, DWORD(m->Data().size()));
  EXPECT_EQ(h.Frame.Right, 7938);
  EXPECT_GE(h.Bounds.Left, 0);
  EXPECT_LE(h.Bounds.Right, 300);

  const auto n = RecordCounts(m->Data());
  EXPECT_EQ(n.at(EMR_HEADER), 1);
  EXPECT_EQ(n.at(EMR_EOF), 1);
  EXPECT_EQ(h.Records, DWORD(std::accumulate(n.begin(), n.end(), 0, [](int s, auto& p) { return s + p.second; })));
  for (DWORD t : {EMR_RECTANGLE, EMR_ELLIPSE, EMR_MOVETOEX, EMR_LINETO, EMR_POLYGON16, EMR_STRETCHDIBITS,
                  EMR_EXTCREATEFONTINDIRECTW, EMR_CREATEPEN, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT,
                  EMR_EXTSELECTCLIPRGN, EMR_EXTTEXTOUTW, EMR_BEGINPATH, EMR_STROKEANDFILLPATH})
    EXPECT_GT(n.count(t), 0u) << "record type " << t;

  // The text drawn with one call is one record, whatever scripts it mixes.
  const auto texts = m->Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].Text, Total);
  EXPECT_EQ(texts[0].Position.X, 20);

  // Objects are created, selected and deleted again: every created handle is free at the end.
  std::set<DWORD> live;
  EnumEnhMetaFile(m->Data(), [&live, &h](const TEnhMetaRecord& R) {
    graphics_detail::TEmfReader r(R.Data, R.Size);
    if (R.Type == EMR_CREATEPEN || R.Type == EMR_CREATEBRUSHINDIRECT || R.Type == EMR_EXTCREATEFONTINDIRECTW) {
      EXPECT_TRUE(live.insert(r.U32(8)).second) << "handle reused while alive";
      EXPECT_LT(r.U32(8), DWORD(h.Handles));
    }
    if (R.Type == EMR_DELETEOBJECT) live.erase(r.U32(8));
    return true;
  });
  EXPECT_TRUE(live.empty());
}

TEST(Metafile, PlaybackMatchesDirectDrawingAndScales) {
  auto m = RecordScene();
  QImage direct = WhiteImage(300, 200);
  {
    TCanvas c;
    c.SetDevice(&direct);
    DrawScene(&c);
    c.SetDevice(nullptr);
  }
  const QImage played = Played(m.get(), 300, 200, TRect(0, 0, 300, 200));
  played.save(QDir::temp().filePath(QStringLiteral("kez-metafile-played.png")));
  direct.save(QDir::temp().filePath(QStringLiteral("kez-metafile-direct.png")));
  EXPECT_LT(DifferentPixels(direct, played), 150);
  // The clipped green bar stays inside its clip rectangle.
  EXPECT_EQ(played.pixel(105, 160) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_NE(played.pixel(150, 160) & 0xFFFFFF, 0xFFFFFFu);

  // Twice the size: the same picture, scaled.
  const QImage big = Played(m.get(), 600, 400, TRect(0, 0, 600, 400));
  EXPECT_NEAR(CountColor(big, qRgb(255, 0, 0)), 4 * CountColor(played, qRgb(255, 0, 0)),
              CountColor(played, qRgb(255, 0, 0)) / 5);
}

TEST(Metafile, PlaybackKeepsTheCanvasStateAndClip) {
  auto m = RecordScene();
  QImage img = WhiteImage(300, 200);
  TCanvas c;
  c.SetDevice(&img);
  c.Font()->SetName(QStringLiteral("Courier New"));
  c.Font()->SetHeight(-11);
  c.Pen()->SetColor(clMaroon);
  c.Brush()->SetColor(clYellow);
  SetTextColor(c.Handle(), clPurple);
  SetMapMode(c.Handle(), MM_TEXT);
  IntersectClipRect(c.Handle(), 0, 0, 150, 200);
  c.Draw(0, 0, m.get());
  EXPECT_EQ(c.Font()->Name(), QStringLiteral("Courier New"));
  EXPECT_EQ(c.Font()->Height(), -11);
  EXPECT_EQ(c.Pen()->Color(), clMaroon);
  EXPECT_EQ(c.Brush()->Color(), clYellow);
  EXPECT_EQ(GetTextColor(c.Handle()), COLORREF(clPurple));
  EXPECT_EQ(GetGraphicsMode(c.Handle()), GM_COMPATIBLE);
  c.SetDevice(nullptr);
  // Nothing right of the canvas's clip: the red ellipse (200..290) is gone.
  EXPECT_EQ(CountColor(img, qRgb(255, 0, 0)), 0);
  EXPECT_GT(CountColor(img, qRgb(0, 0, 255)), 100);
}

TEST(Metafile, PrinterReferencedPageIsInPrinterPixels) {
  TFakePrinterCanvas ref;
  TMetafile m;
  {
    TMetafileCanvas c(&m, ref.Handle());
    EXPECT_EQ(c.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(c.GetDeviceCaps(PHYSICALOFFSETX), 47);
    EXPECT_EQ(c.Font()->PixelsPerInch(), 600);
    c.Brush()->SetColor(clBlack);
    c.FillRect(TRect(600, 600, 1200, 1200));  // one inch square, an inch from the corner
  }
  // Without a size the page is the reference device's printable area, in its pixels.
  EXPECT_EQ(m.Width(), 4866);
  EXPECT_EQ(m.Height(), 6922);
  EXPECT_EQ(m.PixelsPerInchX(), 600);
  // Drawn at (0, 0) of a 600-dpi canvas it keeps its size; stretched onto 1/10 it scales.
  const QImage small = Played(&m, 487, 693, TRect(0, 0, 487, 693));
  const TRect ink = [&] {
    int l = 1000, t = 1000, r = -1, b = -1;
    for (int y = 0; y < small.height(); ++y)
      for (int x = 0; x < small.width(); ++x)
        if ((small.pixel(x, y) & 0xFFFFFF) == 0) {
          l = std::min(l, x);
          t = std::min(t, y);
          r = std::max(r, x + 1);
          b = std::max(b, y + 1);
        }
    return TRect(l, t, r, b);
  }();
  EXPECT_NEAR(ink.Left, 60, 1);
  EXPECT_NEAR(ink.Right, 120, 1);
  EXPECT_NEAR(ink.Top, 60, 1);
}

TEST(Metafile, StreamsKeepTheBytesAndStopAfterEachMetafile) {
  auto a = RecordScene();
  auto b = RecordScene(100, 50);
  TMemoryStream s;
  a->SaveToStream(&s);
  b->SaveToStream(&s);
  const Integer tail = 0x12345678;
  s.WriteBuffer(&tail, 4);
  s.SetPosition(0);
  TMetafile x, y;
  x.LoadFromStream(&s);
  EXPECT_EQ(s.Position(), a->Data().size());
  y.LoadFromStream(&s);
  EXPECT_EQ(x.Data(), a->Data());
  EXPECT_EQ(y.Data(), b->Data());
  EXPECT_EQ(y.Width(), 100);
  Integer after = 0;
  s.ReadBuffer(&after, 4);
  EXPECT_EQ(after, tail);

  // Files and pictures know the format.
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("page.emf"));
  a->SaveToFile(file);
  TPicture pic;
  pic.LoadFromFile(file);
  ASSERT_NE(dynamic_cast<TMetafile*>(pic.Graphic()), nullptr);
  EXPECT_EQ(static_cast<TMetafile*>(pic.Graphic())->Data(), a->Data());
  TMemoryStream ps;
  a->SaveToStream(&ps);
  ps.SetPosition(0);
  TPicture byData;
  byData.LoadFromStream(&ps);
  EXPECT_NE(dynamic_cast<TMetafile*>(byData.Graphic()), nullptr);

  TMetafile copy;
  copy.Assign(a.get());
  EXPECT_EQ(copy.Data(), a->Data());
  EXPECT_EQ(copy.Width(), 300);
}

TEST(Metafile, MalformedDataIsRejectedAndNeverCrashesThePlayer) {
  const QByteArray good = RecordScene()->Data();
  QByteArray badSignature = good;
  badSignature[40] = 'X';
  QByteArray badRecordSize = good;
  // The record after the header claims to run past the end.
  TEnhMetaHeader h;
  ASSERT_TRUE(ReadEnhMetaHeader(good, h));
  graphics_detail::TEmfReader hr(reinterpret_cast<const Byte*>(good.constData()), DWORD(good.size()));
  const DWORD second = hr.U32(4);
  badRecordSize[int(second) + 4] = char(0xF0);
  badRecordSize[int(second) + 5] = char(0xFF);
  QByteArray noEof = good.left(good.size() - 20);

  struct TCase {
    const char* Name;
    QByteArray Data;
  } cases[] = {{"empty", QByteArray()},
               {"short header", good.left(60)},
               {"bad signature", badSignature},
               {"truncated body", good.left(good.size() / 2)},
               {"record past the end", badRecordSize},
               {"no end record", noEof}};
  for (const TCase& c : cases) {
    TMemoryStream s;
    if (!c.Data.isEmpty()) s.WriteBuffer(c.Data.constData(), c.Data.size());
    s.SetPosition(0);
    TMetafile m;
    try {
      m.LoadFromStream(&s);
      ADD_FAILURE() << c.Name << " was accepted";
    } catch (const EInvalidGraphic& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Metafile is not valid")) << c.Name;
    }
    QImage img = WhiteImage(50, 50);
    TCanvas canvas;
    canvas.SetDevice(&img);
    PlayEnhMetaFile(&canvas, c.Data, TRect(0, 0, 50, 50));  // draws what it can, no crash
    canvas.SetDevice(nullptr);
  }
  // A stream shorter than the header's size is an error, not a huge allocation.
  QByteArray liar = good.left(200);
  liar[48] = char(0xFF);
  liar[49] = char(0xFF);
  liar[50] = char(0xFF);
  liar[51] = char(0x7F);
  TMemoryStream s;
  s.WriteBuffer(liar.constData(), liar.size());
  s.SetPosition(0);
  TMetafile m;
  EXPECT_THROW(m.LoadFromStream(&s), EInvalidGraphic);
}

// A polygon's region is cut to its reach before it is built (a metafile's clip path may span a million pixels):
// inside the reach the cut region is the whole one, under both fill rules. The shapes have upright edges only, so
// that the cut adds no rounding of its own: two overlapping squares walked one after the other (their overlap
// wound twice: in by winding, out by parity), and a square walked twice.
TEST(Metafile, PolygonRegionsAreExactWithinTheirReach) {
  const QPolygonF Squares{QPointF(0, 0),    QPointF(60, 0),   QPointF(60, 60),  QPointF(0, 60),
                          QPointF(0, 30),   QPointF(30, 30),  QPointF(100, 30), QPointF(100, 90),
                          QPointF(30, 90),  QPointF(30, 30),  QPointF(0, 30)};
  const QPolygonF Twice{QPointF(20, 10), QPointF(90, 10), QPointF(90, 80), QPointF(20, 80), QPointF(20, 10),
                        QPointF(90, 10), QPointF(90, 80), QPointF(20, 80)};
  const QRectF Reach(10, 20, 70, 50);
  const QRect Inner = Reach.toRect().adjusted(1, 1, -1, -1);  // the reach's own edge pixels may differ
  for (const QPolygonF& P : {Squares, Twice})
    for (Qt::FillRule Rule : {Qt::OddEvenFill, Qt::WindingFill}) {
      const QRegion Whole = QRegion(P.toPolygon(), Rule).intersected(Inner);
      const QRegion Cut = graphics_detail::PolygonRegion(P, Rule, Reach).intersected(Inner);
      EXPECT_EQ(Cut, Whole) << (Rule == Qt::OddEvenFill ? "odd-even" : "winding") << ", " << P.size() << " points";
      EXPECT_EQ(Whole.contains(QPoint(45, 45)), Rule == Qt::WindingFill);  // the part wound twice
    }
  // Far beyond any page: cut to the default reach, so the region is built at once, and is not lost either (Qt's
  // own region of such a polygon comes out empty).
  QPolygonF Far{QPointF(-1e9, -1e9), QPointF(1e9, -1e9), QPointF(std::nan(""), 5), QPointF(-1e9, 1e9)};
  const QRegion R = graphics_detail::PolygonRegion(Far);
  EXPECT_TRUE(R.contains(QPoint(0, 0)));
  EXPECT_FALSE(R.contains(QPoint(100, 100)));
  EXPECT_LE(R.boundingRect().height(), 2 * graphics_detail::RegionReach + 1);
}

TEST(Metafile, ImagesAndClipboard) {
  QImage src(40, 30, QImage::Format_ARGB32);
  src.fill(qRgba(0, 128, 255, 255));
  for (int x = 0; x < 10; ++x)
    for (int y = 0; y < 30; ++y) src.setPixel(x, y, qRgba(0, 0, 0, 0));
  TMetafile m;
  m.FromImage(src);
  EXPECT_EQ(m.Width(), 40);
  EXPECT_EQ(RecordCounts(m.Data()).count(EMR_ALPHABLEND), 1u);
  const QImage back = m.ToImage();
  EXPECT_EQ(qAlpha(back.pixel(5, 5)), 0);
  EXPECT_EQ(back.pixel(20, 5) & 0xFFFFFF, 0x0080FFu);

  TClipboard cb;
  CopyMetafileToClipboard(&m, &cb);
  EXPECT_TRUE(cb.HasFormat(Word(CF_KEZ_ENHMETAFILE())));
  EXPECT_EQ(cb.GetBuffer(Word(CF_KEZ_ENHMETAFILE())), m.Data());
  EXPECT_TRUE(cb.HasFormat(CF_BITMAP));
}

TEST(Metafile, LibreOfficeReadsOurPagesAndWeReadItsOwn) {
  REQUIRE_TOOL(Have(QStringLiteral("soffice")), "soffice");
  auto m = RecordScene();
  QTemporaryDir dir;
  const QString emf = dir.filePath(QStringLiteral("page.emf"));
  m->SaveToFile(emf);
  const QImage png(SofficeConvert(emf, QStringLiteral("png"), dir.path()));
  ASSERT_FALSE(png.isNull()) << "LibreOffice did not convert the page";
  png.save(QDir::temp().filePath(QStringLiteral("kez-metafile-soffice.png")));
  // The shapes are there, and the green bar is cut to its clip rectangle (unclipped it would cover
  // twice the ellipse's area, clipped less than half of it).
  const int red = CountColor(png, qRgb(255, 0, 0), 20), green = CountColor(png, qRgb(0, 128, 0), 20);
  EXPECT_GT(red, 100);
  EXPECT_GT(CountColor(png, qRgb(0, 0, 255), 20), 50);
  EXPECT_GT(green, 0);
  EXPECT_LT(green, red);

  // LibreOffice's own metafile of the page (mapping modes, saved states, paths, comments) loads, keeps
  // the text record and plays with the same shapes in the same proportions.
  QDir(dir.path()).mkdir(QStringLiteral("lo"));
  const QString back = SofficeConvert(emf, QStringLiteral("emf"), dir.filePath(QStringLiteral("lo")));
  ASSERT_FALSE(back.isEmpty()) << "LibreOffice did not write the page";
  TMetafile theirs;
  theirs.LoadFromFile(back);
  bool total = false;
  for (const TMetafileText& t : theirs.Texts()) total = total || t.Text.contains(QStringLiteral("Итого"));
  EXPECT_TRUE(total);
  const int w = 400, h = w * theirs.Height() / std::max(1, theirs.Width());
  const QImage played = Played(&theirs, w, h, TRect(0, 0, w, h));
  played.save(QDir::temp().filePath(QStringLiteral("kez-metafile-from-soffice.png")));
  const int r2 = CountColor(played, qRgb(255, 0, 0), 20), b2 = CountColor(played, qRgb(0, 0, 255), 20);
  EXPECT_GT(r2, 50);
  EXPECT_GT(b2, 20);
  // The ellipse and the triangle keep their areas' ratio as LibreOffice drew them.
  const double ratioLo = double(red) / std::max(1, CountColor(png, qRgb(0, 0, 255), 20));
  EXPECT_NEAR(double(r2) / std::max(1, b2), ratioLo, ratioLo * 0.25);
}

// Shapes outlined with a wide pen keep their fill when recorded and played back, as drawn directly.
TEST(Metafile, WidePenShapesKeepTheirFill) {
  for (int width : {1, 2, 5}) {
    auto m = std::make_unique<TMetafile>();
    m->SetWidth(100);
    m->SetHeight(100);
    {
      TMetafileCanvas c(m.get(), nullptr);
      c.Brush()->SetColor(clRed);
      c.Brush()->SetStyle(bsSolid);
      c.Pen()->SetColor(clBlue);
      c.Pen()->SetWidth(width);
      c.Rectangle(10, 10, 90, 90);
      c.Ellipse(TRect(40, 40, 60, 60));
    }
    QImage img = Played(m.get(), 100, 100, TRect(0, 0, 100, 100));
    EXPECT_EQ(img.pixelColor(25, 25), QColor(Qt::red)) << "pen width " << width;
    EXPECT_EQ(img.pixelColor(50, 50), QColor(Qt::red)) << "pen width " << width;
    EXPECT_EQ(img.pixelColor(10, 50), QColor(Qt::blue)) << "pen width " << width;
  }
}
