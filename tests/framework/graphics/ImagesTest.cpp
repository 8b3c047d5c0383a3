// Bitmaps, JPEG and PNG images and pictures: round trips through files and streams in every pixel
// format, what other readers make of the files we write, and bad data (an EInvalidGraphic, never a crash).
#include <gtest/gtest.h>
#include <jerror.h>
#include <jpeglib.h>
#include <zlib.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>  // before jpeglib.h
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Jpeg.h"
#include "framework/graphics/PngImage.h"
#include "tests/framework/graphics/GraphicsTestUtil.h"

using namespace graphics_test;

namespace {

QByteArray Bytes(TStream& S) {
  S.SetPosition(0);
  QByteArray a(qsizetype(S.Size()), 0);
  S.ReadBuffer(a.data(), a.size());
  return a;
}

QByteArray SaveBytes(TGraphic* G) {
  TMemoryStream m;
  G->SaveToStream(&m);
  return Bytes(m);
}

// A small picture: a colour per quarter, odd width so that rows need padding.
std::unique_ptr<TBitmap> Quarters(TPixelFormat Format) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(Format);
  b->SetSize(7, 5);
  TCanvas* c = b->Canvas();
  const TColor colors[4] = {clBlack, clWhite, clRed, clBlue};
  const TRect parts[4] = {TRect(0, 0, 4, 3), TRect(4, 0, 7, 3), TRect(0, 3, 4, 5), TRect(4, 3, 7, 5)};
  const int n = Format == pf1bit ? 2 : 4;
  for (int i = 0; i < 4; ++i) {
    c->Brush()->SetColor(colors[i % n]);
    c->FillRect(parts[i]);
  }
  return b;
}

QImage Rgb(const QImage& I) { return I.convertToFormat(QImage::Format_RGB32); }

// Largest difference of a colour channel between two images of the same size.
int MaxChannelDiff(const QImage& A, const QImage& B) {
  if (A.size() != B.size()) return 256;
  int d = 0;
  for (int y = 0; y < A.height(); ++y)
    for (int x = 0; x < A.width(); ++x) {
      const QRgb a = A.pixel(x, y), b = B.pixel(x, y);
      d = std::max({d, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
    }
  return d;
}

// Loads Data into a graphic of class G; returns "" on success, the exception class otherwise.
template <class G>
std::string LoadResult(const QByteArray& Data) {
  G g;
  TBytesStream s(Data);
  try {
    g.LoadFromStream(&s);
    return "";
  } catch (const EInvalidGraphic&) {
    return "EInvalidGraphic";
  } catch (const Exception& e) {
    return e.ClassName();
  }
}

// Little-endian words of Bytes bytes each.
QByteArray Le(std::initializer_list<quint32> Values, int Bytes) {
  QByteArray d;
  for (quint32 v : Values)
    for (int i = 0; i < Bytes; ++i) d.append(char((v >> (8 * i)) & 0xFF));
  return d;
}

// Data with the Bytes little-endian bytes at Offset replaced by Value.
QByteArray Patched(QByteArray Data, int Offset, quint32 Value, int Bytes = 4) {
  const QByteArray v = Le({Value}, Bytes);
  return Data.replace(Offset, Bytes, v);
}

// A bitmap file with a 40-byte header: Tables (masks, palette of Colors entries) and Pixels follow the headers.
QByteArray BmpFile(int Width, int Height, int Bpp, quint32 Compression, const QByteArray& Tables,
                   const QByteArray& Pixels, int Colors = 0) {
  const quint32 offset = 14 + 40 + quint32(Tables.size());
  return "BM" + Le({offset + quint32(Pixels.size()), 0, offset, 40, quint32(Width), quint32(Height)}, 4) +
         Le({1, quint32(Bpp)}, 2) + Le({Compression, quint32(Pixels.size()), 0, 0, quint32(Colors), 0}, 4) + Tables +
         Pixels;
}

QImage Gradient(int W, int H, bool Alpha) {
  QImage img(W, H, Alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img.setPixel(x, y, qRgba(x * 255 / W, y * 255 / H, 128, Alpha ? (x + y) % 256 : 255));
  return img;
}

}  // namespace

TEST(Bitmap, RoundTripsEveryPixelFormatThroughRealBmpFiles) {
  struct Case {
    TPixelFormat Format;
    int Bpp;
  };
  const Case cases[] = {{pf1bit, 1},   {pf4bit, 4},   {pf8bit, 8},  {pf15bit, 16},
                        {pf16bit, 16}, {pf24bit, 24}, {pf32bit, 32}};
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.Format));
    auto b = Quarters(k.Format);
    EXPECT_EQ(b->PixelFormat(), k.Format);
    const QImage expected = Rgb(b->ToImage());
    const QByteArray file = SaveBytes(b.get());
    ASSERT_GE(file.size(), 54);
    EXPECT_TRUE(file.startsWith("BM"));
    EXPECT_EQ(int(uchar(file[28])) | (int(uchar(file[29])) << 8), k.Bpp);
    EXPECT_EQ(quint32(uchar(file[2]) | (uchar(file[3]) << 8) | (uchar(file[4]) << 16)), quint32(file.size()));
    // Our reader gives back the pixels and the format.
    TBitmap back;
    TBytesStream s(file);
    back.LoadFromStream(&s);
    EXPECT_EQ(back.PixelFormat(), k.Format);
    EXPECT_EQ(Rgb(back.ToImage()), expected);
    // An independent reader agrees (it widens 5-bit channels by shifting, hence the tolerance).
    QImage other;
    ASSERT_TRUE(other.loadFromData(file, "BMP"));
    EXPECT_LE(MaxChannelDiff(Rgb(other), expected), k.Bpp == 16 ? 8 : 0);
  }
}

TEST(Bitmap, WidthThenHeightGivesABitmapOfBoth) {
  // Either order, and a copy made in between keeps the side already given.
  TBitmap a;
  a.SetWidth(32);
  EXPECT_EQ(a.Width(), 32);
  EXPECT_TRUE(a.Empty());
  TBitmap copy;
  copy.Assign(&a);
  a.SetHeight(20);
  EXPECT_FALSE(a.Empty());
  EXPECT_EQ(a.Width(), 32);
  EXPECT_EQ(a.Height(), 20);
  copy.SetHeight(5);
  EXPECT_EQ(copy.Width(), 32);
  EXPECT_EQ(copy.Height(), 5);
  TBitmap b;
  b.SetHeight(7);
  b.SetWidth(9);
  EXPECT_EQ(b.Width(), 9);
  EXPECT_EQ(b.Height(), 7);
  // Back to nothing clears both.
  b.Assign(nullptr);
  EXPECT_EQ(b.Width(), 0);
  EXPECT_EQ(b.Height(), 0);
}

TEST(Bitmap, ScanLinesSizeAndCanvasOnIndexedBitmaps) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(4, 3);
  auto* row = static_cast<uchar*>(b.ScanLine(1));
  row[0] = 10;  // blue
  row[1] = 20;  // green
  row[2] = 30;  // red
  EXPECT_EQ(b.Canvas()->Pixels(0, 1), TColor(RGB(30, 20, 10)));
  EXPECT_THROW(b.ScanLine(3), EInvalidGraphicOperation);
  EXPECT_THROW(b.ScanLine(-1), EInvalidGraphicOperation);

  // Growing keeps the old pixels at the top left and paints the new area white.
  b.SetSize(6, 5);
  EXPECT_EQ(b.Canvas()->Pixels(0, 1), TColor(RGB(30, 20, 10)));
  EXPECT_EQ(b.Canvas()->Pixels(5, 4), clWhite);

  // A palette bitmap can be drawn on and stays a palette bitmap.
  TBitmap p;
  p.SetPixelFormat(pf8bit);
  p.SetSize(8, 8);
  p.Canvas()->Brush()->SetColor(clRed);
  p.Canvas()->FillRect(TRect(0, 0, 4, 8));
  EXPECT_EQ(p.PixelFormat(), pf8bit);
  EXPECT_EQ(p.Image().format(), QImage::Format_Indexed8);
  EXPECT_EQ(p.Canvas()->Pixels(1, 1), clRed);
  EXPECT_EQ(p.Canvas()->Pixels(6, 1), clWhite);

  // A copy does not share its pixels with the original once either is changed.
  TBitmap c;
  c.Assign(&b);
  static_cast<uchar*>(c.ScanLine(1))[0] = 99;
  EXPECT_EQ(static_cast<uchar*>(b.ScanLine(1))[0], 10);
}

TEST(Bitmap, TransparentDrawingLeavesOutTheTransparentColour) {
  auto src = WhiteBitmap(10, 10);
  src->Canvas()->Brush()->SetColor(clLime);
  src->Canvas()->FillRect(TRect(0, 0, 10, 10));
  src->Canvas()->Brush()->SetColor(clRed);
  src->Canvas()->FillRect(TRect(2, 2, 6, 6));
  EXPECT_EQ(src->TransparentColor(), clLime);  // bottom-left pixel
  src->SetTransparent(true);
  auto dst = WhiteBitmap(20, 20);
  dst->Canvas()->Draw(5, 5, src.get());
  EXPECT_EQ(InkBounds(dst->Image()), TRect(7, 7, 11, 11));
  src->SetTransparentColor(clRed);
  EXPECT_EQ(src->TransparentMode(), tmFixed);
}

// A 32-bit bitmap whose alpha counts is drawn blended by it; with its alpha ignored it covers what is below.
TEST(Bitmap, AlphaOfA32BitBitmapBlendsUnlessIgnored) {
  struct TCase {
    TAlphaFormat Alpha;
    QRgb Expected;
  } cases[] = {{afDefined, qRgb(255, 127, 127)}, {afIgnored, qRgb(255, 0, 0)}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(int(c.Alpha));
    TBitmap src;
    src.SetPixelFormat(pf32bit);
    src.SetSize(4, 4);
    for (Integer y = 0; y < 4; ++y) {
      auto* row = static_cast<uchar*>(src.ScanLine(y));
      for (int x = 0; x < 4; ++x) {
        const uchar bgra[] = {0, 0, 255, 128};  // red at half opacity
        std::copy(bgra, bgra + 4, row + 4 * x);
      }
    }
    src.SetAlphaFormat(c.Alpha);
    auto dst = WhiteBitmap(8, 8);
    dst->Canvas()->Draw(2, 2, &src);
    const QRgb got = PixelAt(dst.get(), 3, 3);
    EXPECT_NEAR(qRed(got), qRed(c.Expected), 2);
    EXPECT_NEAR(qGreen(got), qGreen(c.Expected), 2);
    EXPECT_NEAR(qBlue(got), qBlue(c.Expected), 2);
    EXPECT_EQ(PixelAt(dst.get(), 1, 1), qRgb(255, 255, 255));
  }
}

// Straight and premultiplied alpha are two ways to keep the same colours: a change between them converts the
// pixels, asking for the format a bitmap already has leaves them as they are.
TEST(Bitmap, AlphaFormatChangesConvertThePixels) {
  TBitmap b;
  b.SetPixelFormat(pf32bit);
  b.SetSize(1, 1);
  const uchar straight[] = {40, 100, 200, 128};  // blue, green, red, alpha
  std::copy(straight, straight + 4, static_cast<uchar*>(b.ScanLine(0)));
  b.SetAlphaFormat(afDefined);
  const auto pixel = [&b] {
    const auto* p = static_cast<const uchar*>(b.ScanLine(0));
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(pixel(), std::vector<int>({40, 100, 200, 128}));
  const auto near = [](const std::vector<int>& Got, const std::vector<int>& Want) {
    for (size_t i = 0; i < Want.size(); ++i) EXPECT_NEAR(Got[i], Want[i], 1) << i;
  };
  b.SetAlphaFormat(afPremultiplied);
  EXPECT_EQ(b.AlphaFormat(), afPremultiplied);
  near(pixel(), {20, 50, 100, 128});
  b.SetAlphaFormat(afPremultiplied);
  near(pixel(), {20, 50, 100, 128});
  b.SetAlphaFormat(afDefined);
  near(pixel(), {40, 100, 200, 128});
}

TEST(Bitmap, BadFilesRaiseInvalidGraphic) {
  auto good = Quarters(pf24bit);
  const QByteArray valid = SaveBytes(good.get());
  auto withHeader = [&](int Offset, quint32 Value, int Size) { return Patched(valid, Offset, Value, Size); };
  struct Case {
    const char* Name;
    QByteArray Data;
  };
  const Case cases[] = {
      {"empty", QByteArray()},
      {"magic only", QByteArray("BM")},
      {"not a bitmap", QByteArray("GIF89a and more bytes here.................................")},
      {"truncated pixels", valid.left(valid.size() - 20)},
      {"four bytes short", valid.left(valid.size() - 4)},
      {"bit-field masks cut off", BmpFile(1, 1, 32, 3, QByteArray(), QByteArray())},
      {"huge size", withHeader(22, 0x7FFFFFF, 4) + QByteArray()},
      {"zero width", withHeader(18, 0, 4)},
      {"odd bit count", withHeader(28, 7, 2)},
      {"unknown compression", withHeader(30, 9, 4)},
      {"bad header size", withHeader(14, 1000, 4)},
  };
  for (const Case& k : cases) EXPECT_EQ(LoadResult<TBitmap>(k.Data), "EInvalidGraphic") << k.Name;
  // Pixels may begin anywhere after the header, inside the colour table too: a table that ends where the data does
  // still loads (the entry's first byte, blue 0, is also the one pixel: index 0).
  {
    // The pixels' offset: the table.
    TBytesStream in(Patched(BmpFile(1, 1, 8, 0, Le({0x33669900}, 4), QByteArray(), 1), 10, 14 + 40));
    TBitmap b;
    b.LoadFromStream(&in);
    EXPECT_EQ(b.Width(), 1);
    EXPECT_EQ(PixelAt(&b, 0, 0), qRgb(0x66, 0x99, 0x00));
  }
  // A run-length bitmap whose stated size passes the end of the file: up to three bytes past (a pad left out)
  // loads, four are a bitmap cut short.
  for (const int Past : {3, 4}) {
    const QByteArray runs("\x04\x01\x00\x00\x04\x01\x00\x01", 8);  // two rows of four, then the end
    // The pixels' size, in the header.
    const QByteArray rle = Patched(BmpFile(4, 2, 8, 1, Le({0x000000, 0xFF0000}, 4), runs, 2), 34, runs.size() + Past);
    EXPECT_EQ(LoadResult<TBitmap>(rle), Past <= 3 ? "" : "EInvalidGraphic") << Past;
  }
  // Some writers leave out the padding after the last row: up to three bytes short still loads.
  for (int Short = 1; Short <= 3; ++Short)
    EXPECT_EQ(LoadResult<TBitmap>(valid.left(valid.size() - Short)), "") << Short;

  // Random damage anywhere in the file: either a bitmap or EInvalidGraphic, never anything else.
  QRandomGenerator rng(42);
  for (int round = 0; round < 300; ++round) {
    QByteArray b = valid;
    const int hits = 1 + int(rng.bounded(4));
    for (int h = 0; h < hits; ++h) b[int(rng.bounded(std::min<qsizetype>(b.size(), 70)))] = char(rng.bounded(256));
    const std::string r = LoadResult<TBitmap>(b);
    EXPECT_TRUE(r.empty() || r == "EInvalidGraphic") << r;
  }
}

// Files other programs write in forms ours never does: bit fields of any width, each scaled to the full range of
// a channel, and run-length coding.
TEST(Bitmap, MasksAndRunLengthsReadAsWritten) {
  // Two rows of runs, bottom first: four of colour 1; then three given one by one (padded to a word) and one run.
  const QByteArray rle = BmpFile(4, 2, 8, 1, Le({0x000000, 0xFF0000}, 4),
                                 QByteArray("\x04\x01\x00\x00\x00\x03\x01\x00\x01\x00\x01\x01\x00\x01", 14), 2);
  const QRgb red = qRgb(255, 0, 0), black = qRgb(0, 0, 0);
  struct Case {
    const char* Name;
    QByteArray File;
    QList<QRgb> Pixels;  // top row first
    int QtDiff;          // what Qt's reader may differ by (it widens by shifting), -1: it cannot read it
  };
  const Case cases[] = {
      // 4:4:4 in 16 bits, three pixels a row and a pad.
      {"16-bit masks",
       BmpFile(3, 2, 16, 3, Le({0x0F00, 0x00F0, 0x000F}, 4),
               Le({0x0F00, 0x00F0, 0x000F, 0, 0x0FFF, 0x0842, 0x0137, 0}, 2)),
       {qRgb(255, 255, 255), qRgb(136, 68, 34), qRgb(17, 51, 119), red, qRgb(0, 255, 0), qRgb(0, 0, 255)},
       15},
      // A 31-bit red mask and a 1-bit green one (Qt's reader keeps 8 bits of a mask at most).
      {"32-bit wide masks",
       BmpFile(2, 1, 32, 3, Le({0x7FFFFFFF, 0x80000000, 0}, 4), Le({0x7FFFFFFF, 0x80000000}, 4)),
       {red, qRgb(0, 255, 0)},
       -1},
      {"8-bit runs", rle, {red, black, red, red, red, red, red, red}, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.Name);
    TBitmap b;
    TBytesStream s(k.File);
    b.LoadFromStream(&s);
    const QImage got = Rgb(b.ToImage());
    ASSERT_EQ(qsizetype(got.width()) * got.height(), k.Pixels.size());
    for (int p = 0; p < k.Pixels.size(); ++p)
      EXPECT_EQ(got.pixel(p % got.width(), p / got.width()), k.Pixels[p]) << "pixel " << p;
    if (k.QtDiff < 0) continue;
    QImage other;
    ASSERT_TRUE(other.loadFromData(k.File, "BMP"));
    EXPECT_LE(MaxChannelDiff(Rgb(other), got), k.QtDiff);
  }
  // Moves right past the row's end, more than an int holds all told (34 MB of them), then a run: the run falls
  // outside the picture and leaves it as it was.
  const QByteArray far = QByteArray("\x00\x02\xFF\x00", 4).repeated(8421505) + QByteArray("\x01\x05\x00\x01", 4);
  TBitmap skipped;
  TBytesStream fs(BmpFile(1, 1, 8, 1, Le({0x000000, 0xFF0000}, 4), far, 2));
  skipped.LoadFromStream(&fs);
  EXPECT_EQ(Rgb(skipped.ToImage()).pixel(0, 0), black);
  // The run-length bitmap ends where its header says, so what follows it in the stream (another bitmap, as in an
  // image list's data) is read next.
  TBytesStream s(rle + cases[0].File);
  TBitmap first, second;
  first.LoadFromStream(&s);
  EXPECT_EQ(s.Position(), rle.size());
  second.LoadFromStream(&s);
  EXPECT_EQ(second.Width(), 3);
}

TEST(Jpeg, RoundTripQualityGrayscaleAndScale) {
  TJPEGImage j;
  j.FromImage(Gradient(64, 48, false));
  j.SetCompressionQuality(95);
  const QByteArray hi = SaveBytes(&j);
  j.SetCompressionQuality(20);
  j.Compress();
  const QByteArray lo = SaveBytes(&j);
  ASSERT_TRUE(hi.startsWith("\xFF\xD8"));
  EXPECT_LT(lo.size(), hi.size());

  TJPEGImage back;
  TBytesStream s(hi);
  back.LoadFromStream(&s);
  ASSERT_EQ(back.Width(), 64);
  ASSERT_EQ(back.Height(), 48);
  const QImage a = Rgb(back.ToImage()), e = Gradient(64, 48, false);
  double err = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) err += std::abs(qRed(a.pixel(x, y)) - qRed(e.pixel(x, y)));
  EXPECT_LT(err / (64 * 48), 6.0);
  // Data loaded and saved unchanged is written back as it was.
  EXPECT_EQ(SaveBytes(&back), hi);
  // Grey and reduced decoding.
  back.SetGrayscale(true);
  const QImage g = back.ToImage();
  EXPECT_EQ(qRed(g.pixel(40, 10)), qGreen(g.pixel(40, 10)));
  EXPECT_EQ(qRed(g.pixel(40, 10)), qBlue(g.pixel(40, 10)));
  back.SetScale(jsHalf);
  EXPECT_EQ(back.Width(), 32);
  EXPECT_EQ(back.Height(), 24);
}

TEST(Jpeg, BadDataRaisesInvalidGraphic) {
  TJPEGImage j;
  j.FromImage(Gradient(32, 32, false));
  const QByteArray valid = SaveBytes(&j);
  EXPECT_EQ(LoadResult<TJPEGImage>(QByteArray()), "EInvalidGraphic");
  EXPECT_EQ(LoadResult<TJPEGImage>(QByteArray("\xFF\xD8 garbage garbage garbage")), "EInvalidGraphic");
  EXPECT_EQ(LoadResult<TJPEGImage>(QByteArray("BM not a jpeg")), "EInvalidGraphic");
  try {
    TBytesStream s(QByteArray("\xFF\xD8\xFF\xE0 x"));
    j.LoadFromStream(&s);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("JPEG error #"))) << e.Message().toStdString();
  }
  // The shortest JPEG, its start and end markers alone, is one: it is refused for holding no picture.
  try {
    TBytesStream s(QByteArray("\xFF\xD8\xFF\xD9", 4));
    j.LoadFromStream(&s);
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("JPEG error #%1").arg(JERR_NO_IMAGE));
  }
  QRandomGenerator rng(7);
  for (int round = 0; round < 150; ++round) {
    QByteArray b = valid;
    for (int h = 0; h < 3; ++h) b[int(rng.bounded(b.size()))] = char(rng.bounded(256));
    if (rng.bounded(3) == 0) b.truncate(int(rng.bounded(b.size())));
    const std::string r = LoadResult<TJPEGImage>(b);
    EXPECT_TRUE(r.empty() || r == "EInvalidGraphic") << r;
  }
}

// A picture of up to 2^26 pixels is read (here at an eighth of its size); one row more is refused as too big
// before anything is decoded. Only the header tells the size: the scan data is a small picture's.
TEST(Jpeg, PicturesUpToTheSizeLimitAreRead) {
  TJPEGImage small;
  small.FromImage(Gradient(16, 16, false));
  const QByteArray data = SaveBytes(&small);
  const qsizetype sof = data.indexOf(QByteArray("\xFF\xC0", 2));
  ASSERT_GT(sof, 0);
  auto Sized = [&](int W, int H) {
    QByteArray d = data;
    d[sof + 5] = char(H >> 8);
    d[sof + 6] = char(H & 0xFF);
    d[sof + 7] = char(W >> 8);
    d[sof + 8] = char(W & 0xFF);
    return d;
  };
  struct TCase {
    int W, H;
    bool TooBig;
  } cases[] = {{8192, 8192, false}, {16384, 4096, false}, {8192, 8193, true}, {65535, 1025, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H));
    TJPEGImage j;
    j.SetScale(jsEighth);
    TBytesStream s(Sized(c.W, c.H));
    String error;
    try {
      j.LoadFromStream(&s);
    } catch (const EInvalidGraphic& e) {
      error = e.Message();
    }
    EXPECT_EQ(error, c.TooBig ? QStringLiteral("JPEG error #%1").arg(JERR_IMAGE_TOO_BIG) : String());
    if (error.isEmpty()) {
      EXPECT_EQ(j.Width(), c.W / 8);
      EXPECT_EQ(j.Height(), c.H / 8);
    }
  }
}

TEST(Png, RoundTripKeepsAlphaAndBadDataRaises) {
  TPngImage p;
  p.FromImage(Gradient(20, 10, true));
  EXPECT_TRUE(p.Transparent());
  const QByteArray data = SaveBytes(&p);
  TPngImage back;
  TBytesStream s(data);
  back.LoadFromStream(&s);
  EXPECT_EQ(back.ToImage().convertToFormat(QImage::Format_ARGB32), Gradient(20, 10, true));

  QByteArray badCrc = data;
  badCrc[30] = char(badCrc[30] ^ 0x55);  // inside the header chunk
  EXPECT_EQ(LoadResult<TPngImage>(badCrc), "EInvalidGraphic");
  EXPECT_EQ(LoadResult<TPngImage>(data.left(8)), "EInvalidGraphic");
  EXPECT_EQ(LoadResult<TPngImage>(QByteArray("\xFF\xD8 a jpeg")), "EInvalidGraphic");
  EXPECT_EQ(LoadResult<TIcon>(QByteArray("\0\0\1\0garbage", 11)), "EInvalidGraphic");

  // Pixels are decoded on first use: damage past the header leaves an empty image whose bytes are saved
  // back unchanged, and a copy taken before the decoding shares the outcome.
  QByteArray badPixels = data;
  const qsizetype idat = badPixels.indexOf("IDAT");
  ASSERT_GT(idat, 0);
  badPixels[idat + 6] = char(badPixels[idat + 6] ^ 0x55);
  TPngImage damaged;
  TBytesStream in(badPixels);
  damaged.LoadFromStream(&in);
  EXPECT_EQ(damaged.Width(), 20);
  EXPECT_EQ(damaged.Height(), 10);
  TPngImage copy;
  copy.Assign(&damaged);
  EXPECT_TRUE(damaged.ToImage().isNull());
  EXPECT_TRUE(damaged.Empty());
  EXPECT_FALSE(damaged.Transparent());
  EXPECT_EQ(SaveBytes(&damaged), badPixels);
  EXPECT_EQ(SaveBytes(&copy), badPixels);
  // A copy taken after the failed decoding keeps the bytes too.
  TPngImage later;
  later.Assign(&damaged);
  EXPECT_EQ(SaveBytes(&later), badPixels);
  TPngImage fine;
  TBytesStream again(data);
  fine.LoadFromStream(&again);
  EXPECT_TRUE(fine.Transparent());
  fine.SetSize(10, 10);
  EXPECT_EQ(fine.ToImage().pixel(3, 4), Gradient(20, 10, true).pixel(3, 4));
}

// The header chunk is read without the image reader: every header that reader refuses is refused, every other
// gives its size. Each damaged header keeps a right checksum, so that the fields themselves are what is judged.
TEST(Png, HeaderFieldsDecideWhatLoads) {
  const QByteArray png = SaveBytes(std::make_unique<TPngImage>(7, 3).get());
  // Bytes 16.. of the file: width, height, bit depth, colour type, compression, filter, interlace.
  const auto withHeader = [&png](int At, const QByteArray& Bytes) {
    QByteArray b = png;
    b.replace(At, Bytes.size(), Bytes);
    const quint32 crc = quint32(crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(b.constData()) + 12, 17));
    qToBigEndian(crc, reinterpret_cast<uchar*>(b.data()) + 29);
    return b;
  };
  struct Case {
    const char* Name;
    QByteArray Data;
    int Width;  // 0: refused
  };
  const Case cases[] = {
      {"as written", png, 7},
      {"grey of 16 bits", withHeader(24, QByteArray("\x10\x00", 2)), 7},
      {"palette of 4 bits without the palette", withHeader(24, QByteArray("\x04\x03", 2)), 0},
      {"interlaced", withHeader(28, QByteArray("\x01", 1)), 7},
      {"a million wide", withHeader(16, QByteArray("\x00\x0F\x42\x40", 4)), 1000000},
      {"wider than a million", withHeader(16, QByteArray("\x00\x0F\x42\x41", 4)), 0},
      {"no width", withHeader(16, QByteArray("\0\0\0\0", 4)), 0},
      {"colour of 4 bits", withHeader(24, QByteArray("\x04\x02", 2)), 0},
      {"palette of 16 bits", withHeader(24, QByteArray("\x10\x03", 2)), 0},
      {"colour type 5", withHeader(24, QByteArray("\x08\x05", 2)), 0},
      {"compression 1", withHeader(26, QByteArray("\x01", 1)), 0},
      {"filter 1", withHeader(27, QByteArray("\x01", 1)), 0},
      {"interlace 2", withHeader(28, QByteArray("\x02", 1)), 0},
      {"header chunk of 14 bytes",
       [&] {
         QByteArray b = png;
         b[11] = 14;
         return b;
       }(),
       0},
      {"another chunk first",
       [&] {
         QByteArray b = png;
         b.replace(12, 4, "IHDx");
         return b;
       }(),
       0},
      // A critical chunk whose checksum the file ends before: nothing past the end is read for it.
      {"cut after a palette chunk's type", png.left(33) + QByteArray("\0\0\0\0PLTE", 8), 0},
      {"cut within a palette chunk's checksum", png.left(33) + QByteArray("\0\0\0\0PLTE\x12\x34", 10), 0},
      {"a palette chunk longer than the file", png.left(33) + QByteArray("\0\0\0\x03PLTE\1\2\3", 11), 0},
  };
  for (const Case& c : cases) {
    TPngImage p;
    TBytesStream s(c.Data);
    std::string error;
    try {
      p.LoadFromStream(&s);
    } catch (const EInvalidGraphic&) {
      error = "EInvalidGraphic";
    }
    EXPECT_EQ(error, c.Width ? "" : "EInvalidGraphic") << c.Name;
    if (c.Width) {
      EXPECT_EQ(p.Width(), c.Width) << c.Name;
      EXPECT_EQ(p.Height(), 3) << c.Name;
    }
    // What Qt's reader says of the same header.
    QByteArray copy = c.Data;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    EXPECT_EQ(QImageReader(&buf, "png").size().isValid(), c.Width != 0) << c.Name;
  }
  // A sound header whose pixels would take more than the decoder may (a million by a hundred: 400 MB) is refused
  // when the picture is read, not when it is first drawn.
  TPngImage big;
  TBytesStream s(withHeader(16, QByteArray("\x00\x0F\x42\x40\x00\x00\x00\x64", 8)));
  EXPECT_THROW(big.LoadFromStream(&s), EInvalidGraphic);
}

// Icons of 32 bits a pixel are read without the icon reader, the others by it: either way the image is the one
// Qt's reader gives, alpha and rows in their order.
TEST(Icon, ReadsAsTheIconReaderDoes) {
  QImage alpha = Gradient(16, 12, true), opaque(5, 4, QImage::Format_RGB32), clear(8, 8, QImage::Format_ARGB32);
  opaque.fill(qRgb(10, 200, 30));
  opaque.setPixel(0, 0, qRgb(255, 0, 0));
  clear.fill(Qt::transparent);
  const auto icoBytes = [](const QImage& Image) {
    QByteArray data;
    QBuffer buf(&data);
    buf.open(QIODevice::WriteOnly);
    EXPECT_TRUE(QImageWriter(&buf, "ico").write(Image));
    return data;
  };
  // An icon of 32 bits a pixel whose alpha bytes are all zero, as older icons were written: its mask says what shows.
  const auto noAlphaIcon = [](int w = 4, int h = 2) {
    const int maskRow = ((w + 31) / 32) * 4;
    QByteArray d;
    const auto le = [&d](quint32 V, int Bytes) {
      for (int i = 0; i < Bytes; ++i) d.append(char((V >> (8 * i)) & 0xFF));
    };
    le(0, 2), le(1, 2), le(1, 2);                                              // the directory: an icon, one image
    le(w, 1), le(h, 1), le(0, 1), le(0, 1), le(1, 2), le(32, 2), le(40 + w * h * 4 + maskRow * h, 4), le(22, 4);
    le(40, 4), le(w, 4), le(2 * h, 4), le(1, 2), le(32, 2), le(0, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4), le(0, 4);
    for (int p = 0; p < w * h; ++p) le(0x00102030u + quint32(p), 4);         // colours, alpha 0
    for (int y = 0; y < h; ++y)                                              // mask rows, bottom first
      for (int b = 0; b < maskRow; ++b) d.append(char(y == 0 && b == 0 ? 0x50 : 0));
    return d;
  };
  QFile shipped(QStringLiteral(":/icons/Icon_1.ico"));
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  const QByteArray files[] = {shipped.readAll(),
                              icoBytes(alpha),
                              icoBytes(opaque),
                              icoBytes(clear),
                              icoBytes(alpha.convertToFormat(QImage::Format_Indexed8)),
                              noAlphaIcon(),
                              noAlphaIcon(300, 3)};
  for (const QByteArray& file : files) {
    QByteArray copy = file;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    const QImage expected = QImageReader(&buf, "ico").read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull());
    TIcon icon;
    TBytesStream s(file);
    icon.LoadFromStream(&s);
    EXPECT_EQ(icon.ToImage(), expected) << expected.width() << "x" << expected.height();
  }
  // Cut inside the pixels: refused as the icon reader refuses it.
  const QByteArray whole = icoBytes(alpha);
  EXPECT_EQ(LoadResult<TIcon>(whole.left(whole.size() / 2)), "EInvalidGraphic");
}

// The bytes of Image written as a PNG file by Qt's writer.
QByteArray PngBytes(const QImage& Image) {
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  QImageWriter(&buf, "png").write(Image);
  return data;
}

// Png with a chunk of the given type and contents put right after the header chunk.
QByteArray WithChunk(QByteArray Png, const char* Type, const QByteArray& Contents) {
  QByteArray chunk(4, 0);
  qToBigEndian<quint32>(quint32(Contents.size()), chunk.data());
  const QByteArray body = QByteArray(Type, 4) + Contents;
  QByteArray crc(4, 0);
  qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))),
                        crc.data());
  return Png.insert(33, chunk + body + crc);
}

TEST(Png, TransparencyAskedBeforeThePixelsAreDrawn) {
  // A picture read with a layout is asked whether it is transparent at once (an opaque one is answered from
  // its header); asked before anything decodes it, the answer is what the decoded pixels say.
  QImage gray(6, 4, QImage::Format_Grayscale8);
  gray.fill(90);
  QImage palette(6, 4, QImage::Format_Indexed8);
  palette.setColorTable({qRgba(10, 20, 30, 255), qRgba(200, 0, 0, 255)});
  palette.fill(1);
  QImage clearPalette = palette;
  clearPalette.setColorTable({qRgba(10, 20, 30, 0), qRgba(200, 0, 0, 255)});
  const QByteArray grayKey("\0\x5a", 2);  // grey 90 drawn transparent
  struct Case {
    const char* Name;
    QByteArray Data;
    bool Transparent;
  } cases[] = {
      {"colour", PngBytes(Gradient(9, 5, false)), false},
      {"colour with alpha", PngBytes(Gradient(9, 5, true)), true},
      {"grey", PngBytes(gray), false},
      {"grey with a transparent grey", WithChunk(PngBytes(gray), "tRNS", grayKey), true},
      {"grey with a text chunk first", WithChunk(PngBytes(gray), "tEXt", QByteArray("Title\0x", 7)), false},
      {"palette", PngBytes(palette), false},
      {"palette with a clear entry", PngBytes(clearPalette), true},
  };
  for (const Case& c : cases) {
    TPngImage p;
    TBytesStream s(c.Data);
    p.LoadFromStream(&s);
    EXPECT_EQ(p.Transparent(), c.Transparent) << c.Name;
    EXPECT_EQ(p.Width(), c.Name[0] == 'c' ? 9 : 6) << c.Name;
    // Decoded after the answer: the same answer, and the pixels as written.
    EXPECT_FALSE(p.ToImage().isNull()) << c.Name;
    EXPECT_EQ(p.Transparent(), c.Transparent) << c.Name;
  }
}

TEST(Picture, FormatsByExtensionAndSignature) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto b = Quarters(pf24bit);
  TPicture pic;
  pic.SetGraphic(b.get());
  ASSERT_TRUE(pic.Graphic());
  EXPECT_EQ(pic.Graphic()->ClassName(), QStringLiteral("TBitmap"));
  // Saving by extension converts to that format.
  struct Case {
    const char* File;
    QByteArray Signature;
    const char* Class;
  };
  const Case cases[] = {
      {"a.bmp", QByteArray("BM"), "TBitmap"},
      {"a.png", QByteArray("\x89PNG"), "TPngImage"},
      {"a.jpg", QByteArray("\xFF\xD8"), "TJPEGImage"},
      {"a.ico", QByteArray("\0\0\1\0", 4), "TIcon"},
  };
  for (const Case& k : cases) {
    const String path = dir.filePath(QString::fromLatin1(k.File));
    pic.SaveToFile(path);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << k.File;
    EXPECT_TRUE(f.readAll().startsWith(k.Signature)) << k.File;
    TPicture loaded;
    loaded.LoadFromFile(path);
    ASSERT_TRUE(loaded.Graphic());
    EXPECT_EQ(loaded.Graphic()->ClassName(), QString::fromLatin1(k.Class));
    EXPECT_EQ(loaded.Width(), 7);
    EXPECT_EQ(loaded.Height(), 5);
    // A stream is recognised by its first bytes.
    TFileStream fs(path, fmOpenRead);
    TPicture byStream;
    byStream.LoadFromStream(&fs);
    EXPECT_EQ(byStream.Graphic()->ClassName(), QString::fromLatin1(k.Class));
  }
  try {
    pic.LoadFromFile(dir.filePath(QStringLiteral("a.xyz")));
    FAIL();
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unknown picture file extension (.xyz)"));
  }
  TBytesStream junk(QByteArray("nothing we know"));
  EXPECT_THROW(pic.LoadFromStream(&junk), EInvalidGraphic);
}

TEST(Picture, LayoutDataRoundTripAndChangeNotification) {
  for (TGraphic* g : std::initializer_list<TGraphic*>{new TBitmap, new TJPEGImage, new TPngImage}) {
    std::unique_ptr<TGraphic> owned(g);
    g->FromImage(Gradient(9, 6, false));
    TPicture pic;
    pic.SetGraphic(g);
    TMemoryStream m;
    pic.WriteData(&m);
    const QByteArray data = Bytes(m);
    // A length byte, the class name, then the graphic's own data.
    EXPECT_EQ(int(uchar(data[0])), g->ClassName().size());
    EXPECT_EQ(QString::fromLatin1(data.mid(1, uchar(data[0]))), g->ClassName());
    TPicture back;
    m.SetPosition(0);
    back.ReadData(&m);
    ASSERT_TRUE(back.Graphic());
    EXPECT_EQ(back.Graphic()->ClassName(), g->ClassName());
    EXPECT_EQ(back.Width(), 9);
    EXPECT_EQ(m.Position(), m.Size());
  }
  TPicture pic;
  int changes = 0;
  pic.OnChange = [&](TObject*) { ++changes; };
  pic.Bitmap()->SetSize(4, 4);
  EXPECT_GT(changes, 0);
  const int before = changes;
  pic.Bitmap()->Canvas()->FillRect(TRect(0, 0, 2, 2));
  EXPECT_GT(changes, before);
  // Layouts saved with the older PNG component name its class TPNGObject (in any case): read as a PNG.
  {
    TPngImage source(6, 3);
    TPicture saved;
    saved.SetGraphic(&source);
    TMemoryStream m;
    saved.WriteData(&m);
    const QByteArray data = Bytes(m);
    const QByteArray own = data.mid(1 + uchar(data[0]));
    for (const char* name : {"TPNGObject", "TPngObject"}) {
      TBytesStream old(QByteArray(1, char(qstrlen(name))) + name + own);
      TPicture back;
      back.ReadData(&old);
      ASSERT_TRUE(back.Graphic()) << name;
      EXPECT_EQ(back.Graphic()->ClassName(), "TPngImage") << name;
      EXPECT_EQ(back.Width(), 6) << name;
    }
  }
  // A PNG given another PNG's data tells its picture.
  TPngImage source(3, 2);
  TPicture png;
  png.SetGraphic(&source);
  int pngChanges = 0;
  png.OnChange = [&](TObject*) { ++pngChanges; };
  png.Graphic()->Assign(std::make_unique<TPngImage>(5, 4).get());
  EXPECT_EQ(png.Width(), 5);
  EXPECT_GT(pngChanges, 0);
}
