// Damaged and unusual metafiles and rich text: the inputs the fuzz targets found play and lay out to the
// end; what they ask beyond any page is clipped or left out, and what remains is drawn where another reader
// (LibreOffice) draws it. The pictures go to <temp>/kez-damaged/ for a look.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <array>

#include "framework/graphics/Metafile.h"
#include "framework/graphics/RichText.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/graphics/GraphicsTestUtil.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/common/TestTools.h"

using namespace printing_test;

namespace {

QByteArray Fixture(const QString& Name) {
  QFile f(TestEnv::DataDir() + QStringLiteral("/printing/") + Name);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << Name.toStdString();
  return f.readAll();
}

QString PictureDir() {
  const QString dir = QDir::temp().filePath(QStringLiteral("kez-damaged"));
  QDir().mkpath(dir);
  return dir;
}

// What the metafile fuzz target does with its input: loads it, reads the text records and plays it onto a
// 48 x 32 image at two scales. Answers the image of the first playback.
QImage PlayLikeTheFuzzer(const QByteArray& Bytes) {
  TMemoryStream s;
  s.WriteBuffer(Bytes.constData(), Bytes.size());
  s.SetPosition(0);
  TMetafile m;
  try {
    m.LoadFromStream(&s);
    (void)m.Texts();
  } catch (const EInvalidGraphic&) {
  }
  EnumEnhMetaFile(Bytes, [](const TEnhMetaRecord& R) {
    TMetafileText t;
    MetafileRecordText(R, t);
    return true;
  });
  QImage img = WhiteImage(48, 32);
  TCanvas c;
  c.SetDevice(&img);
  PlayEnhMetaFile(&c, Bytes, TRect(0, 0, 48, 32));
  const QImage first = img.copy();
  PlayEnhMetaFile(&c, Bytes, TRect(40, 30, 8, 2));
  c.SetDevice(nullptr);
  return first;
}

QImage PlayOnto(const QByteArray& Bytes, int W, int H) {
  QImage img = WhiteImage(W, H);
  TCanvas c;
  c.SetDevice(&img);
  PlayEnhMetaFile(&c, Bytes, TRect(0, 0, W, H));
  c.SetDevice(nullptr);
  return img;
}

// Lays a document out over rectangles of Width x Height twips from its start until every character is
// placed (drawing the first onto Canvas); answers the number of rectangles, or -1 when a rectangle made no
// progress.
int LayOutToTheEnd(TRichTextDocument& D, TCanvas* Canvas, int Width, int Height) {
  int pages = 0;
  for (Integer cp = 0; cp < D.TextLength(); ++pages) {
    const TRect r(0, 0, Width, Height);
    const Integer next = D.FormatRange(Canvas, r, r, cp, -1, pages == 0);
    if (next <= cp) return -1;
    cp = next;
  }
  return pages;
}

// The four colours of the blitted bitmap and white, the nearest of which names each pixel.
const std::array<QRgb, 4> Quadrants{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};

int Nearest(QRgb P) {
  int best = -1;
  int bestD = std::abs(qRed(P) - 255) + std::abs(qGreen(P) - 255) + std::abs(qBlue(P) - 255);  // white
  for (int i = 0; i < 4; ++i) {
    const QRgb q = Quadrants[size_t(i)];
    const int d = std::abs(qRed(P) - qRed(q)) + std::abs(qGreen(P) - qGreen(q)) + std::abs(qBlue(P) - qBlue(q));
    if (d < bestD) {
      bestD = d;
      best = i;
    }
  }
  return best;
}

// Centres of the four colours in the left and the right half of the drawing, as fractions of the bounds
// of all that was drawn (so that pictures at different resolutions and placements compare).
struct TBlitCentres {
  QRectF Ink;
  QPointF Centre[2][4];
  int Count[2][4] = {};
};

TBlitCentres Centres(const QImage& Image) {
  const QImage img = Image.convertToFormat(QImage::Format_RGB32);
  int l = img.width(), t = img.height(), r = -1, b = -1;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (Nearest(img.pixel(x, y)) >= 0) {
        l = std::min(l, x), r = std::max(r, x), t = std::min(t, y), b = std::max(b, y);
      }
  TBlitCentres c;
  if (r < 0) return c;
  c.Ink = QRectF(l, t, r - l + 1, b - t + 1);
  double sx[2][4] = {}, sy[2][4] = {};
  for (int y = t; y <= b; ++y)
    for (int x = l; x <= r; ++x) {
      const int k = Nearest(img.pixel(x, y));
      if (k < 0) continue;
      const int half = (x - l) * 2 < (r - l + 1) ? 0 : 1;
      sx[half][k] += (x + 0.5 - l) / c.Ink.width();
      sy[half][k] += (y + 0.5 - t) / c.Ink.height();
      ++c.Count[half][k];
    }
  for (int h = 0; h < 2; ++h)
    for (int k = 0; k < 4; ++k)
      if (c.Count[h][k]) c.Centre[h][k] = QPointF(sx[h][k] / c.Count[h][k], sy[h][k] / c.Count[h][k]);
  return c;
}

}  // namespace

TEST(DamagedMetafile, FuzzFindsPlayToTheEndWithTheirSoundRecords) {
  // Fonts of 16,777,204 units and more: magnified, squeezed to nothing one way by the mapping, or with
  // characters no font has (boxes thousands of pixels big). What is too large or too thin is not drawn, the
  // rest is filled as outlines; the ellipse and the bitmap after the text are drawn. Characters no font has
  // at 16,384 pixels that the mapping shrinks to a few dozen are filled as outlines too.
  // A frame that starts at the smallest integer and text in a script no font has (every fallback font is loaded
  // for it) in a font turned by 203 degrees.
  for (const char* name : {"emf-huge-font-height.emf", "emf-squeezed-glyph.emf", "emf-huge-missing-glyphs.emf",
                           "emf-shrunk-missing-glyphs-1.emf", "emf-shrunk-missing-glyphs-2.emf",
                           "emf-slow-1077-bytes.emf"}) {
    SCOPED_TRACE(name);
    const QImage img = PlayLikeTheFuzzer(Fixture(QStringLiteral("damaged/") + QLatin1String(name)));
    img.save(PictureDir() + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
    EXPECT_EQ(img.size(), QSize(48, 32));
    EXPECT_GT(48 * 32 - CountColor(img, qRgb(255, 255, 255), 8), 0);
  }

  // A stretch blit with a negative height under a y-up mapping, a few pixels big at this scale.
  const QByteArray flipped = Fixture(QStringLiteral("damaged/emf-stretchblt-flipped-mapping.emf"));
  const QImage small = PlayLikeTheFuzzer(flipped);
  EXPECT_EQ(small.size(), QSize(48, 32));
  // At the reference device's own size (1280 x 1024 pixels over a 607 x 433 viewport of them) the blit lands
  // at (153, 162)-(161, 169), where LibreOffice also draws it.
  const QImage full = PlayOnto(flipped, 607, 433);
  full.save(PictureDir() + QStringLiteral("/emf-stretchblt-flipped-mapping.png"));
  const TRect ink = graphics_test::InkBounds(full);
  EXPECT_NEAR(ink.Left, 153, 2);
  EXPECT_NEAR(ink.Top, 162, 2);
  EXPECT_NEAR(ink.Right, 161, 2);
  EXPECT_NEAR(ink.Bottom, 169, 2);
}

TEST(DamagedMetafile, TextGetsAtMostThirtyTwoFontHeights) {
  // Each font height costs a set-up of its own (a long one for characters no font has): a metafile of forty
  // heights draws the first ones as recorded (the player's default font takes one of the 32) and the rest at the
  // nearest of them, so the last ones come out as high as the 31st.
  TMetafile m;
  constexpr int Count = 40, Step = 110;
  m.SetWidth(Count * Step);
  m.SetHeight(130);
  {
    TMetafileCanvas c(&m, nullptr);
    c.Font()->SetName(QStringLiteral("Arial"));
    c.Brush()->SetStyle(bsClear);
    for (int i = 0; i < Count; ++i) {
      c.Font()->SetHeight(-(20 + 2 * i));
      c.TextOut(i * Step + 4, 4, QStringLiteral("Ш"));
    }
  }
  const QImage img = PlayOnto(m.Data(), Count * Step, 130);
  img.save(PictureDir() + QStringLiteral("/emf-forty-font-heights.png"));
  const auto inkHeight = [&img](int I) { return graphics_test::InkBounds(img.copy(I * Step, 0, Step, 130)).Height(); };
  EXPECT_GT(inkHeight(30), inkHeight(20)) << "heights up to the limit are drawn as recorded";
  EXPECT_GT(inkHeight(20), inkHeight(10));
  for (int i = 31; i < Count; ++i) EXPECT_EQ(inkHeight(i), inkHeight(30)) << i;
}

TEST(DamagedMetafile, FlippedMappingStretchBltDrawsWhereLibreOfficeDoes) {
  // Under a y-up mapping a blit with a negative height is upright (red, green over blue, yellow), one with
  // a positive height upside down; the destination rectangles are known in device pixels.
  const QByteArray emf = Fixture(QStringLiteral("flipped-stretchblt.emf"));
  const QImage ours = PlayOnto(emf, 400, 300);
  ours.save(PictureDir() + QStringLiteral("/flipped-stretchblt-ours.png"));
  struct TCell {
    int X, Y;
    QRgb Color;
  };
  const TCell cells[] = {
      {80, 80, qRgb(255, 0, 0)},       {160, 80, qRgb(0, 255, 0)},     {80, 140, qRgb(0, 0, 255)},
      {160, 140, qRgb(255, 255, 0)},   {270, 95, qRgb(0, 0, 255)},     {330, 95, qRgb(255, 255, 0)},
      {270, 145, qRgb(255, 0, 0)},     {330, 145, qRgb(0, 255, 0)},    {20, 20, qRgb(255, 255, 255)},
      {220, 120, qRgb(255, 255, 255)}, {300, 60, qRgb(255, 255, 255)}, {300, 180, qRgb(255, 255, 255)}};
  for (const TCell& c : cells) EXPECT_EQ(ours.pixel(c.X, c.Y) & 0xFFFFFF, c.Color & 0xFFFFFF) << c.X << "," << c.Y;
  // Exactly the destination rectangles are covered: (40, 50)-(200, 170) and (240, 70)-(360, 170).
  EXPECT_EQ(CountColor(ours, qRgb(255, 255, 255), 0), 400 * 300 - 160 * 120 - 120 * 100);

  REQUIRE_TOOL(Have(QStringLiteral("soffice")), "soffice");
  QTemporaryDir dir;
  QFile::copy(TestEnv::DataDir() + QStringLiteral("/printing/flipped-stretchblt.emf"),
              dir.filePath(QStringLiteral("flipped-stretchblt.emf")));
  const QImage theirs(
      SofficeConvert(dir.filePath(QStringLiteral("flipped-stretchblt.emf")), QStringLiteral("png"), dir.path()));
  ASSERT_FALSE(theirs.isNull()) << "LibreOffice did not convert the metafile";
  theirs.save(PictureDir() + QStringLiteral("/flipped-stretchblt-libreoffice.png"));
  // LibreOffice smooths the stretched pixels and places the picture on a page; within what was drawn, each
  // colour of each blit sits where ours does.
  const TBlitCentres a = Centres(ours), b = Centres(theirs);
  ASSERT_FALSE(b.Ink.isEmpty());
  EXPECT_NEAR(a.Ink.width() / a.Ink.height(), b.Ink.width() / b.Ink.height(), 0.1);
  // Yellow is left out of the comparison: LibreOffice's blend of red and green between them is yellow too.
  for (int h = 0; h < 2; ++h)
    for (int k = 0; k < 3; ++k) {
      ASSERT_GT(b.Count[h][k], 0) << "blit " << h << " colour " << k;
      EXPECT_NEAR(a.Centre[h][k].x(), b.Centre[h][k].x(), 0.04) << "blit " << h << " colour " << k;
      EXPECT_NEAR(a.Centre[h][k].y(), b.Centre[h][k].y(), 0.06) << "blit " << h << " colour " << k;
    }
}

TEST(DamagedRichText, FuzzFindsLayOutToTheEnd) {
  for (const char* name : {"rtf-layout-hang-1.rtf", "rtf-layout-hang-2.rtf", "rtf-layout-hang-3.rtf"}) {
    SCOPED_TRACE(name);
    TRichTextDocument d;
    d.LoadRtf(Fixture(QStringLiteral("damaged/") + QLatin1String(name)));
    ASSERT_GT(d.TextLength(), 100);
    QImage img = WhiteImage(40, 40);
    TCanvas c;
    c.SetDevice(&img);
    // The fuzz target's narrow rectangles (600 twips, a few characters a line), then A4 pages at 96 dpi.
    EXPECT_GT(LayOutToTheEnd(d, &c, 600, 600), 0);
    c.SetDevice(nullptr);
    QImage page = WhiteImage(794, 1123);
    c.SetDevice(&page);
    const int pages = LayOutToTheEnd(d, &c, 11906 - 2 * 1134, 16838 - 2 * 1134);
    EXPECT_GT(pages, 0);
    // Each page of ten-line spacing holds text: no more pages than characters.
    EXPECT_LE(pages, d.TextLength());
    c.SetDevice(nullptr);
    page.save(PictureDir() + QStringLiteral("/") + QLatin1String(name) + QStringLiteral(".png"));
  }
}

// A campaign of the RTF target found this document (867 characters of 24-point text under a minimum line height of
// 31,680 twips, 22 inches): its height bound, 2.8e7 twips, came out at 2 twips a unit, and its lines reached past the
// single page of 2^23 units that the text layout gives a document without a page height, where the layout never
// ended. Lower minimum heights hung the same way wherever the text ran past that page.
TEST(DamagedRichText, MinimumLineHeightOfTwentyTwoInchesLaysOutToTheEnd) {
  // A thousand 32-point ideographs, one a line in 600 twips, under a minimum line height of 15,000 twips: 1.5e7
  // twips, which were laid out in twips.
  QByteArray letters = "{\\rtf1\\pard\\sl15000\\slmult0\\fs64 ";
  for (int i = 0; i < 1000; ++i) letters += "\\u19968?";
  letters += "\\par}";
  for (const QByteArray& rtf : {Fixture(QStringLiteral("damaged/rtf-layout-hang-4.rtf")), letters}) {
    SCOPED_TRACE(rtf.left(40).toStdString());
    TRichTextDocument d;
    d.LoadRtf(rtf);
    QImage img = WhiteImage(40, 40);
    TCanvas c;
    c.SetDevice(&img);
    EXPECT_GT(LayOutToTheEnd(d, &c, 600, 600), 0);
    c.SetDevice(nullptr);
  }
}

// Table rows are read as paragraphs of tab-separated cells: no cell boundary, gap, row indent, row height,
// padding or nesting depth may become a length of the document, however far beyond a page it reaches, and a
// row of thousands of cells lays out in a few pages.
TEST(DamagedRichText, TableWordsLeaveNoLengthBeyondAPage) {
  QByteArray manyCells = "{\\rtf1\\trowd\\trgaph108\\trleft-108";
  for (int i = 1; i <= 3000; ++i) manyCells += "\\cellx" + QByteArray::number(qint64(i) * 2147483);
  manyCells += "\\pard\\intbl";
  for (int i = 0; i < 3000; ++i) manyCells += "c\\cell ";
  manyCells += "\\row}";
  QByteArray nested = "{\\rtf1\\trowd\\cellx2000\\pard\\intbl";
  for (int i = 2; i <= 400; ++i) nested += "\\itap" + QByteArray::number(i) + "\\trowd\\trleft-2147483647\\cellx2147483647 ";
  nested += "deep\\nestcell{\\*\\nesttableprops\\trowd\\cellx99999999\\nestrow}{\\nonesttables\\par}outer\\cell\\row}";
  struct TCase {
    QByteArray Rtf;
    QString Text;
  } cases[] = {
      {"{\\rtf1\\trowd\\trgaph2147483647\\trleft-2147483647\\trrh-2147483647\\trpaddl99999999\\trpaddfl3"
       "\\clpadl2147483647\\clwWidth2147483647\\clftsWidth3\\cellx2147483647\\cellx-2147483647"
       "\\pard\\intbl a\\cell b\\cell\\row\\pard after\\par}",
       QStringLiteral("a\tb\t\r\nafter")},
      // A nested cell is a cell too; the row text for readers without nested tables ends the nested row.
      {"{\\rtf1\\trowd\\cellx4000\\pard\\intbl\\itap2 x\\nestcell y\\nestcell{\\*\\nesttableprops\\trowd"
       "\\trgaph-99999999\\cellx-99999999\\cellx99999999\\nestrow}{\\nonesttables\\par}\\itap1 z\\cell\\row}",
       QStringLiteral("x\ty\t\r\nz\t")},
      {manyCells, QString()},
      {nested, QString()},
  };
  QImage img = WhiteImage(40, 40);
  TCanvas c;
  c.SetDevice(&img);
  const double pagePx = 22 * 96;  // the widest page RTF readers take, in the document's pixels
  for (const TCase& t : cases) {
    SCOPED_TRACE(t.Rtf.left(80).toStdString());
    TRichTextDocument d;
    d.LoadRtf(t.Rtf);
    if (!t.Text.isNull()) {
      EXPECT_EQ(d.PlainText(), t.Text);
    }
    ASSERT_GT(d.TextLength(), 0);
    for (QTextBlock b = d.Document()->begin(); b.isValid(); b = b.next()) {
      const QTextBlockFormat f = b.blockFormat();
      for (double v : {f.leftMargin(), f.rightMargin(), f.textIndent(), f.topMargin(), f.bottomMargin()})
        EXPECT_LE(std::abs(v), pagePx);
      if (f.lineHeightType() != QTextBlockFormat::ProportionalHeight) {
        EXPECT_LE(f.lineHeight(), pagePx);
      }
      for (const QTextOption::Tab& tab : f.tabPositions()) EXPECT_LE(std::abs(tab.position), pagePx);
    }
    // A4 pages with 2 cm margins: 3000 cells of one letter fill a few of them.
    const int pages = LayOutToTheEnd(d, &c, 11906 - 2 * 1134, 16838 - 2 * 1134);
    EXPECT_GT(pages, 0);
    EXPECT_LE(pages, 20);
  }
  c.SetDevice(nullptr);
}
