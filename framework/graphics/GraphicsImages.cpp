// Graphics: TGraphic, TBitmap with its own BMP reader and writer (every pixel format, checked input),
// TIcon, and TPicture with the registry of file formats and signature detection.
#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <cstring>
#include <map>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/Jpeg.h"
#include "framework/graphics/PngImage.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/Verification.h"

using namespace graphics_detail;

// Turns image files and streams into QImage pixels and back, behind graphics that can draw, copy
// and stream themselves. A BMP load goes from header parsing through DecodeDib into FImage, whose
// memory layout follows the pixel format; saving goes through EncodeBmp. A bitmap's canvas paints
// on that same FImage or on a temporary copy, so code that reads or replaces the pixels must call
// EndPainting first. TPicture owns one graphic at a time, finds its class by extension, leading
// bytes or stored class name in a mutex-guarded registry, and swaps a loaded graphic in only after
// the load has succeeded.
IMPLEMENT_CLASS(TGraphic, TPersistent)
IMPLEMENT_CLASS(TBitmap, TGraphic)
IMPLEMENT_CLASS(TIcon, TGraphic)
IMPLEMENT_CLASS(TPicture, TPersistent)

namespace {

const char* const SInvalidBitmap = "Bitmap image is not valid";
const char* const SInvalidIcon = "Icon image is not valid";
// Larger images are refused rather than allocated (8192 x 8192 pixels, 256 MB at 32 bits).
constexpr qint64 MaxPixels = qint64(1) << 26;

[[noreturn]] void InvalidBitmap() { throw EInvalidGraphic(SInvalidBitmap); }

// Takes everything from the current position to the end and leaves the stream there. At the end it
// returns an empty array, and a short read shrinks the result to the bytes that arrived. The limit
// is there because Read counts in Integer.
QByteArray ReadRest(TStream* Stream) {
  const Int64 left = Stream->Size() - Stream->Position();
  QByteArray data;
  if (left <= 0) return data;
  if (left > Int64(INT32_MAX)) throw EInvalidGraphic("Image data too large");
  data.resize(qsizetype(left));
  const Integer got = Stream->Read(data.data(), Integer(left));
  data.resize(std::max(0, got));
  return data;
}

// Assembling single bytes makes the readers independent of alignment. They check no bounds, so
// callers must know that 2 or 4 bytes are there.
inline quint16 Le16(const uchar* P) { return quint16(P[0] | (P[1] << 8)); }
inline quint32 Le32(const uchar* P) {
  return quint32(P[0]) | (quint32(P[1]) << 8) | (quint32(P[2]) << 16) | (quint32(P[3]) << 24);
}
void Put16(QByteArray& B, quint16 V) {
  B.append(char(V & 0xFF));
  B.append(char(V >> 8));
}
// Low byte first, the order the Le16 and Le32 readers expect: Put32 of 40 appends 28 00 00 00 in
// hex.
void Put32(QByteArray& B, quint32 V) {
  for (int i = 0; i < 4; ++i) B.append(char((V >> (8 * i)) & 0xFF));
}

// ---- BMP reading ---------------------------------------------------------------------------------------
struct TDibInfo {
  quint32 HeaderSize = 0;
  // After parsing, Height is positive; the sign from the file survives as TopDown.
  qint32 Width = 0, Height = 0;
  quint16 Bpp = 0;
  quint32 Compression = 0;
  quint32 SizeImage = 0;
  quint32 ColorsUsed = 0;
  // A zero mask means the channel is absent: Expand gives 0 for it, and DecodeDib uses 255 for a
  // missing alpha.
  quint32 Masks[4] = {0, 0, 0, 0};  // R, G, B, A
  // Bytes per palette colour: 3 after a 12-byte header, 4 after the longer ones.
  int PaletteEntry = 4;
  quint32 PaletteOffset = 0;  // from the start of the DIB header
  // Stays 0 above 8 bits per pixel, where no palette is read.
  int PaletteCount = 0;
  bool TopDown = false;
  // Bytes from one stored row to the next, including the padding to a multiple of 4. It has no
  // meaning for RLE data.
  qint64 Stride = 0;
};

constexpr quint32 BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6;

// Parses and checks a DIB header of Size bytes at D.
TDibInfo ParseDibHeader(const uchar* D, qint64 Size) {
  TDibInfo i;
  // 12 bytes is the shortest header, so the reads of that branch need no further check.
  if (Size < 12) InvalidBitmap();
  i.HeaderSize = Le32(D);
  // The short header has 16-bit sides and no compression or colour count, so those fields keep
  // their zeros. The width is read unsigned and the height signed, which lets a negative height
  // mark top-down rows here too.
  if (i.HeaderSize == 12) {
    i.Width = Le16(D + 4);
    i.Height = qint16(Le16(D + 6));
    if (Le16(D + 8) != 1) InvalidBitmap();
    i.Bpp = Le16(D + 10);
    i.PaletteEntry = 3;
  } else if (i.HeaderSize >= 40 && i.HeaderSize <= 124 && qint64(i.HeaderSize) <= Size) {
    i.Width = qint32(Le32(D + 4));
    i.Height = qint32(Le32(D + 8));
    if (Le16(D + 12) != 1) InvalidBitmap();
    i.Bpp = Le16(D + 14);
    i.Compression = Le32(D + 16);
    i.SizeImage = Le32(D + 20);
    i.ColorsUsed = Le32(D + 32);
    if (i.HeaderSize >= 52)
      for (int k = 0; k < 3; ++k) i.Masks[k] = Le32(D + 40 + 4 * k);
    // Headers of 52 bytes or more carry the colour masks inside, at offset 40; the alpha mask
    // needs 56. Without it Masks[3] stays 0.
    if (i.HeaderSize >= 56) i.Masks[3] = Le32(D + 52);
  } else {
    InvalidBitmap();
  }
  i.PaletteOffset = i.HeaderSize;
  // With a 40-byte header the masks come after the header and push the palette back: three masks
  // put PaletteOffset at 40 + 12 = 52, four at 56.
  if (i.HeaderSize == 40 && (i.Compression == BI_BITFIELDS || i.Compression == BI_ALPHABITFIELDS)) {
    const int n = i.Compression == BI_ALPHABITFIELDS ? 4 : 3;
    if (Size < 40 + 4 * n) InvalidBitmap();
    for (int k = 0; k < n; ++k) i.Masks[k] = Le32(D + 40 + 4 * k);
    i.PaletteOffset += quint32(4 * n);
  }
  const quint16 b = i.Bpp;
  if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32) InvalidBitmap();
  switch (i.Compression) {
    case BI_RGB:
      break;
    case BI_RLE8:
      // Each run-length code is tied to one depth, because DecodeRle chooses between nibbles and
      // bytes by the compression alone.
      if (b != 8) InvalidBitmap();
      break;
    case BI_RLE4:
      if (b != 4) InvalidBitmap();
      break;
    case BI_BITFIELDS:
    case BI_ALPHABITFIELDS:
      if (b != 16 && b != 32) InvalidBitmap();
      break;
    default:
      InvalidBitmap();
  }
  // INT32_MIN is refused before the negation below, which would overflow on it.
  if (i.Width <= 0 || i.Height == 0 || i.Height == INT32_MIN) InvalidBitmap();
  i.TopDown = i.Height < 0;
  if (i.TopDown) {
    // Run-length data is decoded from the bottom row up, so a top-down file cannot use it.
    if (i.Compression == BI_RLE8 || i.Compression == BI_RLE4) InvalidBitmap();
    i.Height = -i.Height;
  }
  // The product is taken in 64 bits, as two 32-bit sides could overflow. The later size sums rely
  // on this limit.
  if (qint64(i.Width) * i.Height > MaxPixels) InvalidBitmap();
  if (b <= 8) {
    const quint32 maxColors = 1u << b;
    // A count of 0 means the full table, and a count that is too large is cut to it: at 4 bits,
    // both 0 and 300 give 16 colours.
    i.PaletteCount = int(i.ColorsUsed == 0 || i.ColorsUsed > maxColors ? maxColors : i.ColorsUsed);
  }
  // Rounds the row up to whole 32-bit words. For 5 pixels at 24 bits: 120 + 31 = 151, divided by
  // 32 gives 4 words, so 16 bytes for 15 bytes of pixels.
  i.Stride = ((qint64(i.Width) * b + 31) / 32) * 4;
  return i;
}

// Bytes of pixel data the DIB needs (RLE: the stated size).
qint64 PixelDataSize(const TDibInfo& I) {
  // The stated size may be 0, which LoadFromStream treats as unknown.
  if (I.Compression == BI_RLE8 || I.Compression == BI_RLE4) return I.SizeImage;
  return I.Stride * I.Height;
}

// Position of the lowest set bit, so 0x07E0 gives 5. The test of M itself ends the loop for a zero
// mask.
int MaskShift(quint32 M) {
  int s = 0;
  while (M && !(M & 1)) {
    M >>= 1;
    ++s;
  }
  return s;
}
// Number of set bits, which Expand takes as the width of the channel: 0x07E0 gives 6.
int MaskBits(quint32 M) {
  int n = 0;
  while (M) {
    n += M & 1;
    M >>= 1;
  }
  return n;
}
// Scales a masked field to 0..255 with rounding. A 5-bit value of 16 gives (16 * 255 + 15) / 31 =
// 132, and 31 gives 255.
inline int Expand(quint32 V, quint32 Mask, int Shift, int Bits) {
  if (!Mask || Bits == 0) return 0;
  const quint32 x = (V & Mask) >> Shift;
  // Shifting a 32-bit value by 32 is undefined in C++, so a full-width mask is handled apart. The
  // product below needs 64 bits for the same wide fields.
  const quint32 max = (Bits >= 32) ? 0xFFFFFFFFu : ((1u << Bits) - 1);
  return int((quint64(x) * 255 + max / 2) / max);
}

// Walks the byte pairs of run-length data and writes palette indexes into Img, beginning at the
// bottom row. A non-zero first byte is a run; a zero first byte makes the second a command or a
// count of literal pixels. Pixels that no code reaches keep the index DecodeDib filled in.
void DecodeRle(const TDibInfo& I, const uchar* P, qint64 N, QImage& Img) {
  const bool four = I.Compression == BI_RLE4;
  int x = 0, y = I.Height - 1;
  qint64 k = 0;
  // x stops at the row's end: runs and moves past it, however many, leave nothing and cannot wrap around.
  auto put = [&](int V) {
    if (x >= I.Width) return;
    // Moves and line ends can take y below the image; pixels there are dropped while x still
    // advances.
    if (y >= 0 && y < I.Height) Img.scanLine(y)[x] = uchar(V);
    ++x;
  };
  // Each code needs two bytes, so a single leftover byte ends the decoding quietly.
  while (k + 1 < N) {
    const int count = P[k], value = P[k + 1];
    k += 2;
    if (count > 0) {
      // In 4-bit data a run alternates the two nibbles, high one first: count 3 with value 0x12
      // gives 1, 2, 1.
      for (int c = 0; c < count; ++c) put(four ? ((c & 1) ? (value & 0x0F) : (value >> 4)) : value);
    } else if (value == 0) {
      x = 0;
      --y;
    } else if (value == 1) {
      return;
    } else if (value == 2) {
      if (k + 1 >= N) return;
      // A move goes right and down, and down is a smaller y here because rows count from the
      // bottom. Clamping x keeps later moves from adding up without limit.
      x = std::min(x + P[k], I.Width);
      y -= P[k + 1];
      k += 2;
    } else {
      const int n = value;
      // Two 4-bit pixels share a byte, so an odd count rounds up: 5 pixels take 3 bytes.
      const qint64 bytes = four ? (n + 1) / 2 : n;
      if (k + bytes > N) InvalidBitmap();
      for (int c = 0; c < n; ++c) put(four ? ((c & 1) ? (P[k + c / 2] & 0x0F) : (P[k + c / 2] >> 4)) : P[k + c]);
      // Literal pixels are padded to an even number of bytes; 3 bytes of pixels advance k by 4.
      // Skipping the pad keeps the next code pair aligned.
      k += (bytes + 1) & ~qint64(1);
    }
    // y = -1 is allowed, since a line end after the last row may still be followed by the end
    // code. Below that nothing more can be drawn, because y never rises.
    if (y < -1) return;
  }
}

// A DIB (header at D, pixels at D + PixelOffset) as an image in the storage of its pixel format.
QImage DecodeDib(const uchar* D, qint64 Size, qint64 PixelOffset, TPixelFormat& Format, TAlphaFormat& Alpha) {
  const TDibInfo i = ParseDibHeader(D, Size);
  // Only the 32-bit case with an alpha mask changes this.
  Alpha = afIgnored;
  QList<QRgb> palette;
  if (i.PaletteCount > 0) {
    const qint64 need = qint64(i.PaletteOffset) + qint64(i.PaletteCount) * i.PaletteEntry;
    // Checked before the colours are read, so that a large colour count in a short file cannot
    // lead past the buffer.
    if (need > Size) InvalidBitmap();
    for (int c = 0; c < i.PaletteCount; ++c) {
      const uchar* e = D + i.PaletteOffset + qint64(c) * i.PaletteEntry;
      // Palette entries are stored blue, green, red; the fourth byte of the longer entries is not
      // used.
      palette << qRgb(e[2], e[1], e[0]);
    }
  }
  // An offset outside the data falls back to the place right after the palette. The header and
  // palette checks have already shown that this place lies within Size.
  if (PixelOffset <= 0 || PixelOffset > Size)
    PixelOffset = qint64(i.PaletteOffset) + qint64(i.PaletteCount) * i.PaletteEntry;
  const uchar* px = D + PixelOffset;
  const qint64 avail = Size - PixelOffset;
  const bool rle = i.Compression == BI_RLE8 || i.Compression == BI_RLE4;
  if (!rle) {
    // The last row may lack its padding.
    const qint64 need = i.Stride * (i.Height - 1) + (qint64(i.Width) * i.Bpp + 7) / 8;
    // Counts full strides for all rows but the last, and only the pixel bytes of that one. For 5 x
    // 2 pixels at 24 bits this is 16 + 15 = 31 bytes instead of 32.
    if (avail < need) InvalidBitmap();
  }
  // Maps an image row, counted from the top, to its place in the file. In a bottom-up file of 3
  // rows, image row 0 is stored row 2.
  auto row = [&](int Y) { return px + i.Stride * (i.TopDown ? Y : i.Height - 1 - Y); };
  const qint64 rowBytes = (qint64(i.Width) * i.Bpp + 7) / 8;
  QImage img;
  switch (i.Bpp) {
    case 1: {
      img = QImage(i.Width, i.Height, QImage::Format_Mono);
      // QImage reports a failed allocation as a null image, so this is checked before a row is
      // written.
      if (img.isNull()) InvalidBitmap();
      while (palette.size() < 2) palette << (palette.isEmpty() ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
      img.setColorTable(palette);
      // Format_Mono packs pixels with the highest bit first, as the file does, so rows copy
      // unchanged. rowBytes leaves out the padding, which the last row may lack.
      for (int y = 0; y < i.Height; ++y) std::memcpy(img.scanLine(y), row(y), size_t(rowBytes));
      Format = pf1bit;
      return img;
    }
    case 4:
    case 8: {
      img = QImage(i.Width, i.Height, QImage::Format_Indexed8);
      if (img.isNull()) InvalidBitmap();
      // The table is filled up with black to the full size, so that an index beyond a short
      // palette still has a colour.
      const int colors = 1 << i.Bpp;
      while (palette.size() < colors) palette << qRgb(0, 0, 0);
      img.setColorTable(palette);
      if (rle) {
        // Run-length data may skip pixels, and QImage does not clear new memory.
        img.fill(0);
        // The stated size limits the decoder when there is one, but never beyond the bytes that
        // are there.
        DecodeRle(i, px, std::min<qint64>(avail, i.SizeImage ? qint64(i.SizeImage) : avail), img);
      } else {
        for (int y = 0; y < i.Height; ++y) {
          const uchar* s = row(y);
          uchar* d = img.scanLine(y);
          if (i.Bpp == 8)
            std::memcpy(d, s, size_t(i.Width));
          else
            for (int x = 0; x < i.Width; ++x) d[x] = (x & 1) ? (s[x / 2] & 0x0F) : (s[x / 2] >> 4);
        }
      }
      Format = i.Bpp == 8 ? pf8bit : pf4bit;
      return img;
    }
    case 16: {
      // Without masks, 16-bit pixels are 5-5-5 with the top bit unused.
      quint32 r = 0x7C00, g = 0x03E0, b = 0x001F;
      if (i.Compression != BI_RGB) {
        r = i.Masks[0];
        g = i.Masks[1];
        b = i.Masks[2];
      }
      // These two layouts have a matching QImage format and copy row by row; other masks go
      // through Expand below.
      const bool is555 = r == 0x7C00 && g == 0x03E0 && b == 0x001F;
      const bool is565 = r == 0xF800 && g == 0x07E0 && b == 0x001F;
      if (is555 || is565) {
        img = QImage(i.Width, i.Height, is555 ? QImage::Format_RGB555 : QImage::Format_RGB16);
        if (img.isNull()) InvalidBitmap();
        for (int y = 0; y < i.Height; ++y) std::memcpy(img.scanLine(y), row(y), size_t(i.Width) * 2);
        Format = is555 ? pf15bit : pf16bit;
        return img;
      }
      // Other mask layouts are widened to 24 bits. With the green mask 0x00F0, the pixel 0x0F80
      // has the field 8, which becomes (8 * 255 + 7) / 15 = 136.
      img = QImage(i.Width, i.Height, QImage::Format_BGR888);
      if (img.isNull()) InvalidBitmap();
      const int rs = MaskShift(r), gs = MaskShift(g), bs = MaskShift(b);
      const int rb = MaskBits(r), gb = MaskBits(g), bb = MaskBits(b);
      for (int y = 0; y < i.Height; ++y) {
        const uchar* s = row(y);
        uchar* d = img.scanLine(y);
        for (int x = 0; x < i.Width; ++x) {
          const quint32 v = Le16(s + 2 * x);
          // BGR888 keeps blue at the lowest address, hence the order b, g, r.
          d[3 * x] = uchar(Expand(v, b, bs, bb));
          d[3 * x + 1] = uchar(Expand(v, g, gs, gb));
          d[3 * x + 2] = uchar(Expand(v, r, rs, rb));
        }
      }
      // Reports the widened format, so saving this bitmap writes 24-bit pixels.
      Format = pf24bit;
      return img;
    }
    case 24: {
      img = QImage(i.Width, i.Height, QImage::Format_BGR888);
      if (img.isNull()) InvalidBitmap();
      // The file's blue, green, red byte order is that of BGR888, so no swapping is needed.
      for (int y = 0; y < i.Height; ++y) std::memcpy(img.scanLine(y), row(y), size_t(i.Width) * 3);
      Format = pf24bit;
      return img;
    }
    default: {  // 32
      img = QImage(i.Width, i.Height, QImage::Format_ARGB32);
      if (img.isNull()) InvalidBitmap();
      // Plain files and files with the usual masks already have the ARGB32 layout and can be
      // copied whole.
      const bool standard =
          i.Compression == BI_RGB || (i.Masks[0] == 0x00FF0000 && i.Masks[1] == 0x0000FF00 && i.Masks[2] == 0x000000FF);
      if (standard) {
        for (int y = 0; y < i.Height; ++y) std::memcpy(img.scanLine(y), row(y), size_t(i.Width) * 4);
        // A plain 32-bit file does not say that its fourth byte is alpha. The byte is copied with
        // the pixel, but Alpha stays afIgnored and ToImage leaves it out.
        if (i.Compression != BI_RGB && i.Masks[3] == 0xFF000000) Alpha = afDefined;
      } else {
        const quint32 r = i.Masks[0], g = i.Masks[1], b = i.Masks[2], a = i.Masks[3];
        const int rs = MaskShift(r), gs = MaskShift(g), bs = MaskShift(b), as = MaskShift(a);
        const int rb = MaskBits(r), gb = MaskBits(g), bb = MaskBits(b), ab = MaskBits(a);
        for (int y = 0; y < i.Height; ++y) {
          const uchar* s = row(y);
          auto* d = reinterpret_cast<QRgb*>(img.scanLine(y));
          for (int x = 0; x < i.Width; ++x) {
            const quint32 v = Le32(s + 4 * x);
            // Without an alpha mask the pixel is made opaque; 0 here would make it invisible to
            // code that looks at alpha.
            d[x] =
                qRgba(Expand(v, r, rs, rb), Expand(v, g, gs, gb), Expand(v, b, bs, bb), a ? Expand(v, a, as, ab) : 255);
          }
        }
        if (a) Alpha = afDefined;
      }
      Format = pf32bit;
      return img;
    }
  }
}

// ---- BMP writing ---------------------------------------------------------------------------------------
QByteArray EncodeBmp(const QImage& Source, TPixelFormat Format) {
  // Shares the pixels with Source until a conversion below replaces them; Source itself is not
  // changed.
  QImage img = Source;
  int bpp;
  quint32 compression = BI_RGB;
  QList<QRgb> palette;
  switch (Format) {
    case pf1bit:
      if (img.format() != QImage::Format_Mono) img = img.convertToFormat(QImage::Format_Mono);
      bpp = 1;
      palette = img.colorTable();
      break;
    case pf4bit:
    case pf8bit:
      if (img.format() != QImage::Format_Indexed8) img = img.convertToFormat(QImage::Format_Indexed8);
      bpp = Format == pf4bit ? 4 : 8;
      palette = img.colorTable();
      break;
    case pf15bit:
      if (img.format() != QImage::Format_RGB555) img = img.convertToFormat(QImage::Format_RGB555);
      bpp = 16;
      break;
    case pf16bit:
      if (img.format() != QImage::Format_RGB16) img = img.convertToFormat(QImage::Format_RGB16);
      bpp = 16;
      // Uncompressed 16-bit data means 5-5-5, so 5-6-5 has to state its masks.
      compression = BI_BITFIELDS;
      break;
    case pf32bit:
      if (img.format() != QImage::Format_ARGB32) img = img.convertToFormat(QImage::Format_ARGB32);
      bpp = 32;
      break;
    // Formats without a case of their own are written as 24 bits.
    default:
      if (img.format() != QImage::Format_BGR888) img = img.convertToFormat(QImage::Format_BGR888);
      bpp = 24;
      break;
  }
  const int maxColors = bpp <= 8 ? (1 << bpp) : 0;
  // The palette may not exceed what the depth can address, as the header states its size and the
  // pixel offset is computed from it.
  if (palette.size() > maxColors) palette = palette.mid(0, maxColors);
  const int w = img.width(), h = img.height();
  const qint64 stride = ((qint64(w) * bpp + 31) / 32) * 4;
  const quint32 masksSize = compression == BI_BITFIELDS ? 12 : 0;
  // File header, info header, masks and palette come before the pixels: 14 + 40 + 1024 = 1078 for
  // 256 colours, 14 + 40 + 12 = 66 for 5-6-5.
  const quint32 offset = 14 + 40 + masksSize + quint32(palette.size()) * 4;
  const quint32 imageSize = quint32(stride * h);
  QByteArray out;
  out.reserve(int(offset + imageSize));
  out.append("BM", 2);
  Put32(out, offset + imageSize);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, quint32(w));
  // A positive height announces bottom-up rows, so the loop below has to run from the last row to
  // the first.
  Put32(out, quint32(h));
  Put16(out, 1);
  Put16(out, quint16(bpp));
  Put32(out, compression);
  Put32(out, imageSize);
  Put32(out, 3780);  // 96 dpi
  Put32(out, 3780);
  Put32(out, quint32(palette.size()));
  Put32(out, 0);
  if (compression == BI_BITFIELDS) {
    Put32(out, 0xF800);
    Put32(out, 0x07E0);
    Put32(out, 0x001F);
  }
  for (QRgb c : palette) {
    out.append(char(qBlue(c)));
    out.append(char(qGreen(c)));
    out.append(char(qRed(c)));
    out.append(char(0));
  }
  // One row with its padding, reused for each line. Clearing it keeps the padding zero and gives
  // the 4-bit branch empty bytes to OR into.
  QByteArray line(int(stride), 0);
  for (int y = h - 1; y >= 0; --y) {
    line.fill(0);
    const uchar* s = img.constScanLine(y);
    uchar* d = reinterpret_cast<uchar*>(line.data());
    if (bpp == 4) {
      // Even pixels go to the high nibble and odd ones to the low: 0x0A and 0x0B become 0xAB.
      for (int x = 0; x < w; ++x) d[x / 2] |= uchar((s[x] & 0x0F) << ((x & 1) ? 0 : 4));
    } else {
      std::memcpy(d, s, size_t((qint64(w) * bpp + 7) / 8));
    }
    out.append(line);
  }
  return out;
}

// Fixes how FImage lies in memory for a pixel format. 4-bit bitmaps take a whole byte per pixel
// here, which DecodeDib, EncodeBmp and SetSize depend on.
QImage::Format StorageFormat(TPixelFormat F) {
  switch (F) {
    case pf1bit:
      return QImage::Format_Mono;
    case pf4bit:
    case pf8bit:
      return QImage::Format_Indexed8;
    case pf15bit:
      return QImage::Format_RGB555;
    case pf16bit:
      return QImage::Format_RGB16;
    case pf24bit:
      return QImage::Format_BGR888;
    case pf32bit:
      return QImage::Format_ARGB32;
    default:
      return QImage::Format_RGB32;
  }
}

bool IsIndexed(const QImage& I) {
  const auto f = I.format();
  return f == QImage::Format_Indexed8 || f == QImage::Format_Mono || f == QImage::Format_MonoLSB;
}

// The 16 colours of the classic palette, for 4-bit bitmaps.
QList<QRgb> Palette16() {
  // White is the last entry, index 15; SetSize looks it up to fill new areas.
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage ConvertTo(const QImage& Img, TPixelFormat F) {
  if (Img.isNull()) return Img;
  switch (F) {
    case pf1bit:
      // Threshold conversion judges each pixel by itself, so flat areas stay flat instead of
      // getting a dither pattern.
      return Img.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither | Qt::AvoidDither);
    case pf4bit:
      // An image with 16 colours or fewer already fits and keeps its own palette; others are
      // mapped onto the classic one.
      if (Img.format() == QImage::Format_Indexed8 && Img.colorCount() <= 16) return Img;
      return Img.convertToFormat(QImage::Format_RGB32)
          .convertToFormat(QImage::Format_Indexed8, Palette16(), Qt::ThresholdDither | Qt::AvoidDither);
    case pf8bit:
      if (Img.format() == QImage::Format_Indexed8) return Img;
      return Img.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::AvoidDither);
    default:
      return Img.convertToFormat(StorageFormat(F));
  }
}

}  // namespace

// ---- TGraphic --------------------------------------------------------------------------------------------
void TGraphic::SetSize(Integer AWidth, Integer AHeight) {
  SetWidth(AWidth);
  SetHeight(AHeight);
}

void TGraphic::SetTransparent(bool Value) {
  // Setting the same value sends no notification.
  if (Value == FTransparent) return;
  FTransparent = Value;
  Changed();
}

// Setting the flag counts as a change and reaches OnChange; clearing it is silent.
void TGraphic::SetModified(bool Value) {
  if (Value)
    Changed();
  else
    FModified = false;
}

void TGraphic::Changed() {
  // Set before the handler runs, so the handler already sees the graphic as modified.
  FModified = true;
  if (OnChange) OnChange(this);
}

void TGraphic::LoadFromFile(const String& FileName) {
  TFileStream s(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&s);
}

void TGraphic::SaveToFile(const String& FileName) {
  TFileStream s(FileName, fmCreate);
  SaveToStream(&s);
}

void TGraphic::Draw(TCanvas* ACanvas, const TRect& Rect) { DrawTransparent(ACanvas, Rect, 255); }

void TGraphic::DrawTransparent(TCanvas* ACanvas, const TRect& Rect, Byte Opacity) {
  // An empty graphic or a missing canvas draws nothing and is no error.
  if (!ACanvas || Empty()) return;
  const QImage img = ToImage();
  TBltMode m;
  m.Blend = true;
  // Maps 0..255 to 0..1, so 255 leaves the graphic's own alpha as it is and 128 gives about half.
  m.Opacity = Opacity / 255.0;
  m.Smooth = ACanvas->DC().StretchMode == HALFTONE;
  BltImage(ACanvas, Rect, img, TRect(0, 0, img.width(), img.height()), m);
}

void TGraphic::AssignTo(TPersistent* Dest) {
  if (auto* pic = dynamic_cast<TPicture*>(Dest)) {
    // SetGraphic makes a copy, so this graphic stays with its owner.
    pic->SetGraphic(this);
    return;
  }
  inherited::AssignTo(Dest);
}

// By default the picture data is the plain stream format with no size before it; TBitmap puts a
// size in front.
void TGraphic::ReadData(TStream* Stream) { LoadFromStream(Stream); }
void TGraphic::WriteData(TStream* Stream) { SaveToStream(Stream); }

// ---- TBitmap ---------------------------------------------------------------------------------------------
// The canvas of a bitmap paints on the bitmap's pixels; indexed bitmaps are painted on a 32-bit copy that
// goes back into the palette when the painting ends.
class TBitmapCanvas : public TCanvas {
 public:
  explicit TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}
  // The painter is released first because it may still be painting on FWork or FImage. An indexed
  // bitmap then gets its pixels back in its own format and colour table, so painted colours are
  // mapped to the palette. Dropping the device makes the next painting start again through
  // CreateHandle with the current image.
  void EndWork() {
    ReleasePainter();
    if (FWorking) {
      const QImage::Format f = FBitmap->FImage.format();
      FBitmap->FImage = FWork.convertToFormat(f, FBitmap->FImage.colorTable(), Qt::ThresholdDither | Qt::AvoidDither);
      FWork = QImage();
      FWorking = false;
    }
    SwapDevice(nullptr);
  }

 protected:
  // QPainter cannot paint on 8-bit indexed images, so indexed bitmaps are painted on an RGB32
  // copy. FWorking tells EndWork that this copy has to go back.
  void CreateHandle() override {
    if (IsIndexed(FBitmap->FImage)) {
      FWork = FBitmap->FImage.convertToFormat(QImage::Format_RGB32);
      FWorking = true;
      SwapDevice(&FWork);
    } else {
      SwapDevice(&FBitmap->FImage);
    }
  }

 private:
  // Not owned: the bitmap owns the canvas and so outlives it.
  TBitmap* FBitmap;
  QImage FWork;
  bool FWorking = false;
};

TBitmap::TBitmap() = default;

TBitmap::TBitmap(Integer AWidth, Integer AHeight) { SetSize(AWidth, AHeight); }

TBitmap::~TBitmap() {
  // The painter has to let go while the image it paints on still exists.
  if (FCanvas) FCanvas->ReleasePainter();
}

// Const, yet it may rewrite FImage, because the canvas holds a non-const pointer to the bitmap.
// Without an allocated handle there is nothing to finish. Methods here call it before they use or
// replace FImage.
void TBitmap::EndPainting() const {
  if (FCanvas && FCanvas->HandleAllocated()) FCanvas->EndWork();
}

const QImage& TBitmap::Image() const {
  EndPainting();
  return FImage;
}

// Does not call Changed, so a caller that alters the pixels has to notify by itself.
QImage& TBitmap::ImageForWriting() {
  EndPainting();
  return FImage;
}

bool TBitmap::Empty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }
// Without an image the remembered sides answer. SetSize(100, 0) leaves Width at 100, so a
// following SetHeight(50) makes a 100 x 50 bitmap.
Integer TBitmap::Width() const { return FImage.isNull() ? FNullWidth : FImage.width(); }
Integer TBitmap::Height() const { return FImage.isNull() ? FNullHeight : FImage.height(); }
void TBitmap::SetWidth(Integer Value) { SetSize(Value, Height()); }
void TBitmap::SetHeight(Integer Value) { SetSize(Width(), Value); }

void TBitmap::SetSize(Integer AWidth, Integer AHeight) {
  // Negative sides count as 0 and lead to the empty bitmap below.
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (AWidth == Width() && AHeight == Height()) return;
  if (qint64(AWidth) * AHeight > MaxPixels)
    throw EOutOfResources("Not enough storage is available to process this command");
  // Unfinished painting has to be in FImage before its pixels are carried over.
  EndPainting();
  if (AWidth == 0 || AHeight == 0) {
    // An empty bitmap keeps its pixel format and the side that was given.
    FImage = QImage();
    FNullWidth = AWidth;
    FNullHeight = AHeight;
    Changed();
    return;
  }
  // These sides matter only while there is no image.
  FNullWidth = FNullHeight = 0;
  // The new area is white; the old pixels stay at the top left.
  QImage next(AWidth, AHeight, StorageFormat(FPixelFormat));
  if (next.isNull()) throw EOutOfResources("Not enough storage is available to process this command");
  if (IsIndexed(next)) {
    // Keeps the old colours, so that resizing does not change the palette of an indexed bitmap.
    QList<QRgb> table = FImage.isNull() ? QList<QRgb>() : FImage.colorTable();
    if (table.isEmpty())
      table = FPixelFormat == pf1bit   ? QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}
              : FPixelFormat == pf4bit ? Palette16()
                                       : Palette16();
    // An indexed image is filled with an index, not a colour, so white has to be found in the
    // table or added to it.
    int white = int(table.indexOf(qRgb(255, 255, 255)));
    if (white < 0) {
      table << qRgb(255, 255, 255);
      white = int(table.size()) - 1;
    }
    next.setColorTable(table);
    next.fill(uint(white));
    if (!FImage.isNull()) {
      // Converted to the same table, so that an index means the same colour in both images and can
      // be copied as a number.
      const QImage old = FImage.convertToFormat(next.format(), table);
      const int rows = std::min(old.height(), AHeight);
      const qint64 bytes = std::min(old.bytesPerLine(), next.bytesPerLine());
      for (int y = 0; y < rows; ++y) {
        // Indexed8 has one byte per pixel and copies by rows. Mono packs eight pixels in a byte,
        // so it goes pixel by pixel.
        if (next.format() == QImage::Format_Indexed8) {
          std::memcpy(next.scanLine(y), old.constScanLine(y), size_t(std::min(old.width(), AWidth)));
        } else {
          for (int x = 0; x < std::min(old.width(), AWidth); ++x) next.setPixel(x, y, old.pixelIndex(x, y));
        }
      }
      (void)bytes;
    }
  } else {
    next.fill(QColor(255, 255, 255));
    if (!FImage.isNull()) {
      QPainter p(&next);
      // Source mode copies pixels with their alpha; the normal mode would blend transparent ones
      // over the white.
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, FImage);
    }
  }
  FImage = next;
  Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat Value) {
  if (Value == FPixelFormat) return;
  EndPainting();
  // Recorded even without an image, because SetSize picks the storage by it.
  FPixelFormat = Value;
  if (!FImage.isNull()) FImage = ConvertTo(FImage, Value);
  Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat Value) {
  if (Value == FAlphaFormat) return;
  EndPainting();
  // Changing between straight and premultiplied alpha converts the pixels, as the platform does.
  if (FPixelFormat == pf32bit && !FImage.isNull()) {
    // Multiplies the colours by alpha, then relabels the result as ARGB32 without touching the
    // bytes: red 255 at alpha 128 is then held as 128. FImage keeps one storage format for 32
    // bits, and FAlphaFormat alone tells how to read it.
    if (FAlphaFormat != afPremultiplied && Value == afPremultiplied) {
      QImage t = FImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      t.reinterpretAsFormat(QImage::Format_ARGB32);
      FImage = t;
    } else if (FAlphaFormat == afPremultiplied && Value != afPremultiplied) {
      QImage t = FImage;
      t.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
      FImage = t.convertToFormat(QImage::Format_ARGB32);
    }
  }
  FAlphaFormat = Value;
  Changed();
}

void TBitmap::SetMonochrome(bool Value) {
  // Switching off acts only on a 1-bit bitmap; other formats are not monochrome and stay as they
  // are.
  if (Value)
    SetPixelFormat(pf1bit);
  else if (FPixelFormat == pf1bit)
    SetPixelFormat(pfDevice);
}

TColor TBitmap::TransparentColor() {
  if (FTransparentMode == tmFixed) return FTransparentColor;
  if (Empty()) return clDefault;
  // In automatic mode the bottom left pixel gives the colour. It is read anew at each call, so
  // painting over that corner changes the result.
  return QColorToColor(QColor::fromRgb(Image().pixel(0, Height() - 1) | 0xFF000000));
}

void TBitmap::SetTransparentColor(TColor Value) {
  // clDefault stands for automatic mode, so both colour and mode have to match before the call can
  // be skipped.
  if (Value == FTransparentColor && FTransparentMode == (Value == clDefault ? tmAuto : tmFixed)) return;
  FTransparentColor = Value;
  FTransparentMode = Value == clDefault ? tmAuto : tmFixed;
  Changed();
}

void TBitmap::SetTransparentMode(TTransparentMode Value) {
  if (Value == FTransparentMode) return;
  if (Value == tmAuto)
    SetTransparentColor(clDefault);
  else
    SetTransparentColor(TransparentColor());
}

bool TBitmap::SupportsPartialTransparency() const { return FPixelFormat == pf32bit && FAlphaFormat != afIgnored; }

// Made at first use and owned by the bitmap. Its changes are passed on as changes of the bitmap.
TCanvas* TBitmap::Canvas() {
  if (!FCanvas) {
    FCanvas = std::make_unique<TBitmapCanvas>(this);
    FCanvas->OnChange = [this](TObject*) { Changed(); };
  }
  return FCanvas.get();
}

// The pointer leads into FImage in the layout StorageFormat gives, with one byte per pixel for
// 4-bit bitmaps. It must not be used after the image has been replaced, and writing through it
// sends no notification.
void* TBitmap::ScanLine(Integer Row) {
  EndPainting();
  if (Empty() || Row < 0 || Row >= Height()) throw EInvalidGraphicOperation("Scan line index out of range");
  return FImage.scanLine(Row);
}

void TBitmap::Mask(TColor TransparentColor) {
  if (Empty()) return;
  EndPainting();
  const QImage src = FImage.convertToFormat(QImage::Format_RGB32);
  // The top byte is cleared on both sides of the comparison, so that only the colour counts.
  const QRgb key = ColorToQColor(TransparentColor).rgb() & 0xFFFFFF;
  QImage m(src.size(), QImage::Format_Mono);
  m.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  for (int y = 0; y < src.height(); ++y) {
    const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y));
    // Pixels of the given colour become 1, which is white in this table; the rest become black.
    for (int x = 0; x < src.width(); ++x) m.setPixel(x, y, (s[x] & 0xFFFFFF) == key ? 1 : 0);
  }
  FImage = m;
  FPixelFormat = pf1bit;
  Changed();
}

void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    EndPainting();
    FImage = QImage();
    FNullWidth = FNullHeight = 0;
    Changed();
    return;
  }
  if (auto* b = dynamic_cast<TBitmap*>(Source)) {
    // Assigning a bitmap to itself changes nothing and sends no notification.
    if (b == this) return;
    EndPainting();
    // Image() ends the source's painting first, so its latest strokes are included. QImage shares
    // the pixels until one side writes.
    FImage = b->Image();
    FNullWidth = b->FNullWidth;
    FNullHeight = b->FNullHeight;
    FPixelFormat = b->FPixelFormat;
    FAlphaFormat = b->FAlphaFormat;
    FHandleType = b->FHandleType;
    FTransparentColor = b->FTransparentColor;
    FTransparentMode = b->FTransparentMode;
    SetTransparent(b->Transparent());
    Changed();
    return;
  }
  if (auto* pic = dynamic_cast<TPicture*>(Source)) {
    // A picture without a graphic passes null, which empties this bitmap.
    Assign(pic->Graphic());
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    FromImage(g->ToImage());
    return;
  }
  inherited::Assign(Source);
}

QImage TBitmap::ToImage() const {
  const QImage& img = Image();
  if (img.isNull()) return img;
  if (FPixelFormat == pf32bit && img.format() == QImage::Format_ARGB32) {
    // RGB32 has no alpha, so fourth bytes left over from a file cannot show up as transparency.
    if (FAlphaFormat == afIgnored) return img.convertToFormat(QImage::Format_RGB32);
    if (FAlphaFormat == afPremultiplied) {
      // Relabelled on a copy: FImage has to stay ARGB32, and the caller needs the premultiplied
      // label to blend correctly.
      QImage t = img.copy();
      t.reinterpretAsFormat(QImage::Format_ARGB32_Premultiplied);
      return t;
    }
    return img;
  }
  return img.convertToFormat(QImage::Format_RGB32);
}

void TBitmap::FromImage(const QImage& Image) {
  EndPainting();
  FNullWidth = FNullHeight = 0;
  if (Image.isNull()) {
    FImage = QImage();
  } else if (Image.hasAlphaChannel()) {
    FPixelFormat = pf32bit;
    FAlphaFormat = afDefined;
    FImage = Image.convertToFormat(QImage::Format_ARGB32);
  } else {
    FPixelFormat = pf24bit;
    FAlphaFormat = afIgnored;
    FImage = Image.convertToFormat(QImage::Format_BGR888);
  }
  Changed();
}

void TBitmap::Changed() { inherited::Changed(); }

// Three ways: a transparent bitmap drops its key colour, one with partial transparency is blended
// by its alpha, and the rest are copied with the canvas's copy mode.
void TBitmap::Draw(TCanvas* ACanvas, const TRect& Rect) {
  if (!ACanvas || Empty()) return;
  if (Transparent()) {
    // A separate image, so clearing the key colour below does not touch the bitmap's pixels.
    QImage img = Image().convertToFormat(QImage::Format_ARGB32);
    const QRgb key = ColorToQColor(TransparentColor()).rgb() & 0xFFFFFF;
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((line[x] & 0xFFFFFF) == key) line[x] = 0;
    }
    TBltMode m;
    m.Blend = true;
    BltImage(ACanvas, Rect, img, TRect(0, 0, img.width(), img.height()), m);
    return;
  }
  if (SupportsPartialTransparency()) {
    TGraphic::Draw(ACanvas, Rect);
    return;
  }
  const QImage img = ToImage();
  BltImage(ACanvas, Rect, img, TRect(0, 0, img.width(), img.height()), DWORD(ACanvas->CopyMode()));
}

void TBitmap::LoadFromStream(TStream* Stream) {
  if (!Stream) InvalidBitmap();
  const Int64 start = Stream->Position();
  uchar fh[14];
  if (Stream->Read(fh, 14) != 14 || fh[0] != 'B' || fh[1] != 'M') {
    // Puts the stream back where it was when the data does not begin with a BMP file header.
    Stream->SetPosition(start);
    InvalidBitmap();
  }
  const quint32 offBits = Le32(fh + 10);
  uchar hs[4];
  if (Stream->Read(hs, 4) != 4) InvalidBitmap();
  const quint32 headerSize = Le32(hs);
  // Checked before it is used as a size for the buffer and the read.
  if (headerSize < 12 || headerSize > 124) InvalidBitmap();
  QByteArray dib(int(headerSize), 0);
  std::memcpy(dib.data(), hs, 4);
  if (Stream->Read(dib.data() + 4, Integer(headerSize - 4)) != Integer(headerSize - 4)) InvalidBitmap();
  // Masks, palette and pixels follow; read exactly what the header describes.
  QByteArray probe = dib;
  probe.append(QByteArray(16, 0));  // room for the masks of a 40-byte header
  // Only sizes and offsets are taken from this pass. The appended masks are zeros; DecodeDib
  // parses the header again with the real ones.
  const TDibInfo info = ParseDibHeader(reinterpret_cast<const uchar*>(probe.constData()), probe.size());
  // The file counts the pixel offset from its own start, the decoder from the DIB header 14 bytes
  // later: 1078 becomes 1064. An offset pointing into the headers is replaced by the place after
  // the palette.
  const qint64 pixelOffset = offBits >= 14 + headerSize
                                 ? qint64(offBits) - 14
                                 : qint64(info.PaletteOffset) + qint64(info.PaletteCount) * info.PaletteEntry;
  qint64 total = pixelOffset + PixelDataSize(info);
  if ((info.Compression == BI_RLE8 || info.Compression == BI_RLE4) && info.SizeImage == 0)
    total = Stream->Size() - start - 14;  // unknown RLE size: the rest of the stream
  if (total <= qint64(headerSize) || total > Stream->Size() - start - 14 + 1) {
    // Allow a missing pad at the very end; anything shorter is not a complete bitmap.
    if (total > Stream->Size() - start - 14 + 3) InvalidBitmap();
  }
  // Missing end padding is simply not read; DecodeDib then checks that the pixels themselves are
  // complete.
  const qint64 rest = std::min<qint64>(total, Stream->Size() - start - 14) - headerSize;
  if (rest < 0 || rest > INT32_MAX) InvalidBitmap();
  dib.resize(qsizetype(headerSize + rest));
  if (Stream->Read(dib.data() + headerSize, Integer(rest)) != Integer(rest)) InvalidBitmap();
  TPixelFormat pf;
  TAlphaFormat af;
  QImage img = DecodeDib(reinterpret_cast<const uchar*>(dib.constData()), dib.size(), pixelOffset, pf, af);
  // The bitmap is touched only after decoding has succeeded, so a damaged file leaves the old
  // image in place.
  EndPainting();
  FImage = img;
  FPixelFormat = pf;
  FAlphaFormat = af;
  Changed();
}

void TBitmap::SaveToStream(TStream* Stream) {
  if (!Stream) return;
  if (Empty()) return;  // an empty bitmap writes nothing, as on the platform
  const QByteArray data = EncodeBmp(Image(), FPixelFormat);
  Stream->WriteBuffer(data.constData(), data.size());
}

void TBitmap::LoadFromResourceName(THandle Instance, const String& ResName) {
  // The resource has to hold a whole BMP file, since LoadFromStream expects the 14-byte header
  // with "BM" in front.
  TResourceStream s(Instance, ResName, QStringLiteral("bmp"));
  LoadFromStream(&s);
}

namespace {
// Picture data of a bitmap in layouts: the size of the BMP data, then the data.
void ReadSizedData(TStream* Stream, const std::function<void(TStream*)>& Load) {
  quint32 size = 0;
  Stream->ReadBuffer(&size, 4);
  const Int64 left = Stream->Size() - Stream->Position();
  // Tested before the buffer is allocated, so a wrong size cannot ask for more memory than the
  // stream has data.
  if (Int64(size) > left) throw EInvalidGraphic("Image data too short");
  QByteArray data(qsizetype(size), 0);
  if (size) Stream->ReadBuffer(data.data(), size);
  // The loader gets a stream of just these bytes, so one that reads to the end cannot run into
  // data that follows.
  TBytesStream mem(data);
  Load(&mem);
}
}  // namespace

// Picture data of a bitmap carries the size of its BMP data first.
void TBitmap::ReadData(TStream* Stream) {
  ReadSizedData(Stream, [this](TStream* M) { LoadFromStream(M); });
}

void TBitmap::WriteData(TStream* Stream) {
  // The size comes before the data, so the BMP is first written to memory. An empty bitmap gives a
  // size of 0 and nothing after it.
  TMemoryStream mem;
  SaveToStream(&mem);
  const quint32 size = quint32(mem.Size());
  Stream->WriteBuffer(&size, 4);
  if (size) Stream->WriteBuffer(mem.Memory(), size);
}

// Used by TJPEGImage for its picture data, which has the same layout.
void ReadSizedGraphicData(TStream* Stream, const std::function<void(TStream*)>& Load) { ReadSizedData(Stream, Load); }

// ---- TIcon -----------------------------------------------------------------------------------------------
void TIcon::Assign(TPersistent* Source) {
  if (!Source) {
    FImage = QImage();
    Changed();
    return;
  }
  if (auto* i = dynamic_cast<TIcon*>(Source)) {
    FImage = i->FImage;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    // Other graphics come in through their ToImage, which FromImage stores as ARGB32.
    FromImage(g->ToImage());
    return;
  }
  inherited::Assign(Source);
}

// An icon's size comes from its image and changes only when that image is replaced.
void TIcon::SetWidth(Integer) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }
void TIcon::SetHeight(Integer) { throw EInvalidGraphicOperation("Cannot change the size of an icon"); }

namespace {
// The first image of an icon file as Qt's icon reader gives it.
QImage ReadIconImage(QByteArray Data) {
  // QBuffer needs an array it may modify, which is why Data is taken by value.
  QBuffer buf(&Data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "ico");
  // The limit is in megabytes.
  reader.setAllocationLimit(256);
  const QImage img = reader.read();
  return img.isNull() ? img : img.convertToFormat(QImage::Format_ARGB32);
}

// The first image of an icon file when it is the usual kind, 32 bits a pixel with its own alpha, read here: the
// first use of Qt's icon reader looks through the image plugins and loads one, which the program's windows need
// not pay for at their start. A null image for any other kind (fewer bits, a PNG inside, no alpha at all), which
// Qt's reader then reads.
QImage ReadIcon32(const QByteArray& Data) {
  const auto* d = reinterpret_cast<const uchar*>(Data.constData());
  const qint64 size = Data.size();
  // 6 bytes of directory header and 16 for the first entry are needed, and the count at byte 4
  // must be at least 1.
  if (size < 6 + 16 || Le16(d + 4) < 1) return QImage();
  const uchar* entry = d + 6;
  // Bytes 12 to 15 of the entry give the image's position from the start of the file.
  const qint64 offset = Le32(entry + 12);
  if (offset < 6 + 16 || offset + 40 > size) return QImage();
  const uchar* bmp = d + offset;
  const qint32 w = qint32(Le32(bmp + 4)), h2 = qint32(Le32(bmp + 8));
  // Accepts just the 40-byte header with one plane, 32 bits and no compression. A PNG inside the
  // icon fails the first test.
  if (Le32(bmp) != 40 || Le16(bmp + 12) != 1 || Le16(bmp + 14) != 32 || Le32(bmp + 16) != 0) return QImage();
  // The height counts the colours and the mask; an icon has at most 256 pixels a side.
  if (w <= 0 || w > 256 || h2 <= 0 || h2 % 2 != 0 || h2 / 2 > 256) return QImage();
  const qint32 h = h2 / 2;
  // The mask has 1 bit per pixel, padded to 4 bytes a row: 48 pixels take 8 bytes.
  const qint64 maskRow = ((qint64(w) + 31) / 32) * 4;
  // Colours and mask must both fit. For a 32 x 32 icon at offset 22: 22 + 40 + 4096 + 128 = 4286
  // bytes.
  if (offset + 40 + qint64(w) * h * 4 + maskRow * h > size) return QImage();
  QImage img(w, h, QImage::Format_ARGB32);
  bool anyAlpha = false;
  const uchar* px = bmp + 40;
  for (qint32 y = h - 1; y >= 0; --y) {  // bottom row first
    auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (qint32 x = 0; x < w; ++x, px += 4) {
      line[x] = qRgba(px[2], px[1], px[0], px[3]);
      // One pixel with non-zero alpha is enough to show that the fourth byte is in use.
      anyAlpha = anyAlpha || px[3] != 0;
    }
  }
  // With alpha zero throughout, the transparency is in the mask, which is not read here.
  if (!anyAlpha) return QImage();
  // The icon reader gives its colours premultiplied by their alpha, and the picture holds them as that gives back.
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied).convertToFormat(QImage::Format_ARGB32);
}
}  // namespace

void TIcon::LoadFromStream(TStream* Stream) {
  if (!Stream) throw EInvalidGraphic(SInvalidIcon);
  // Reads to the end of the stream, so an icon has to be the last thing in it.
  QByteArray data = ReadRest(Stream);
  // An icon file starts with a zero word and the type 1; cursors have type 2 and are refused.
  if (data.size() < 6 || Le16(reinterpret_cast<const uchar*>(data.constData())) != 0 ||
      Le16(reinterpret_cast<const uchar*>(data.constData()) + 2) != 1)
    throw EInvalidGraphic(SInvalidIcon);
  QImage img = ReadIcon32(data);
  if (img.isNull()) {
    img = ReadIconImage(data);
  } else if (Verifying() && img != ReadIconImage(data)) {
    VerifyFailed(
        "icon of 32 bits a pixel",
        QStringLiteral("%1x%2 read here differs from the icon reader's image").arg(img.width()).arg(img.height()));
  }
  if (img.isNull()) throw EInvalidGraphic(SInvalidIcon);
  FImage = img;
  Changed();
}

void TIcon::SaveToStream(TStream* Stream) {
  if (!Stream || FImage.isNull()) return;
  // Encoded in memory first, so that a failing writer leaves nothing in Stream.
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  QImageWriter writer(&buf, "ico");
  if (!writer.write(FImage)) throw EInvalidGraphic(SInvalidIcon);
  Stream->WriteBuffer(data.constData(), data.size());
}

void TIcon::FromImage(const QImage& Image) {
  FImage = Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_ARGB32);
  Changed();
}

// ---- file formats ---------------------------------------------------------------------------------------
namespace {
struct TFileFormat {
  // RegisterFileFormat and FileFormatClass bring their argument to this form, as the comparison is
  // exact.
  String Extension;  // lower case, no dot
  String Description;
  TGraphicClass Class;
};
struct TSignature {
  TGraphicClass Class;
  // TPicture::LoadFromStream passes at most the first 16 bytes, fewer for a short stream.
  std::function<bool(const QByteArray&)> Test;
};
struct TFormatRegistry {
  // Guards both lists; the functions that use them take it for the whole access.
  QMutex Lock;
  std::vector<TFileFormat> Formats;
  std::vector<TSignature> Signatures;
  TFormatRegistry() {
    // The order shows in GraphicFilter and GraphicExtensions. Several extensions may share one
    // class.
    Formats = {
        {QStringLiteral("bmp"), QStringLiteral("Bitmaps"), TBitmap::StaticClass()},
        {QStringLiteral("ico"), QStringLiteral("Icons"), TIcon::StaticClass()},
        {QStringLiteral("png"), QStringLiteral("Portable Network Graphics"), TPngImage::StaticClass()},
        {QStringLiteral("jpg"), QStringLiteral("JPEG Image File"), TJPEGImage::StaticClass()},
        {QStringLiteral("jpeg"), QStringLiteral("JPEG Image File"), TJPEGImage::StaticClass()},
        {QStringLiteral("jpe"), QStringLiteral("JPEG Image File"), TJPEGImage::StaticClass()},
        {QStringLiteral("jfif"), QStringLiteral("JPEG Image File"), TJPEGImage::StaticClass()},
    };
    // The icon test gives its length explicitly, because a plain string would end at the first
    // zero byte.
    Signatures = {
        {TBitmap::StaticClass(), [](const QByteArray& H) { return H.startsWith("BM"); }},
        {TPngImage::StaticClass(), [](const QByteArray& H) { return H.startsWith("\x89PNG\r\n\x1a\n"); }},
        {TJPEGImage::StaticClass(), [](const QByteArray& H) { return H.startsWith("\xFF\xD8"); }},
        {TIcon::StaticClass(),
         [](const QByteArray& H) { return H.size() >= 4 && H.startsWith(QByteArray("\0\0\1\0", 4)); }},
    };
  }
};
TFormatRegistry& Formats() {
  // Built at first use, so other files can register formats during their static initialisation
  // whatever the order. C++ makes this first construction thread-safe.
  static TFormatRegistry r;
  return r;
}

// The caller owns the result. A null class, one not derived from TGraphic or one that cannot be
// created throws instead of returning null.
TGraphic* NewGraphic(TGraphicClass Class) {
  if (!Class || !Class->InheritsFrom(TGraphic::StaticClass()) || !Class->CanCreate())
    throw EInvalidGraphic("Cannot create a graphic of this class");
  TObject* o = Class->CreateInstance(nullptr);
  auto* g = dynamic_cast<TGraphic*>(o);
  if (!g) {
    delete o;
    throw EInvalidGraphic("Cannot create a graphic of this class");
  }
  return g;
}

String Extension(const String& FileName) {
  const int slash = int(std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\'))));
  const int dot = int(FileName.lastIndexOf(QLatin1Char('.')));
  // A dot before the last slash belongs to a folder: "a.b/file" has no extension. With neither dot
  // nor slash both are -1, which also gives an empty string.
  if (dot <= slash) return String();
  return FileName.mid(dot + 1).toLower();
}
}  // namespace

void RegisterGraphicSignature(TGraphicClass GraphicClass, std::function<bool(const QByteArray& Head)> Test) {
  TFormatRegistry& r = Formats();
  QMutexLocker g(&r.Lock);
  // Added at the end, where the search in TPicture::LoadFromStream begins, so a new test comes
  // before the built-in ones. It is called with the registry locked and must not call registry
  // functions itself.
  r.Signatures.push_back({GraphicClass, std::move(Test)});
}

void TPicture::RegisterFileFormat(const String& Extension, const String& Description, TGraphicClass GraphicClass) {
  TFormatRegistry& r = Formats();
  QMutexLocker g(&r.Lock);
  String ext = Extension.toLower();
  if (ext.startsWith(QLatin1Char('.'))) ext = ext.mid(1);
  // A known extension is taken over by the new class instead of being listed twice.
  for (auto& f : r.Formats)
    if (f.Extension == ext) {
      f.Description = Description;
      f.Class = GraphicClass;
      return;
    }
  r.Formats.push_back({ext, Description, GraphicClass});
}

void TPicture::UnregisterGraphicClass(TGraphicClass GraphicClass) {
  TFormatRegistry& r = Formats();
  QMutexLocker g(&r.Lock);
  // Compares the exact class, so classes derived from it stay registered. Pictures that already
  // hold such a graphic keep it.
  std::erase_if(r.Formats, [&](const TFileFormat& f) { return f.Class == GraphicClass; });
  std::erase_if(r.Signatures, [&](const TSignature& s) { return s.Class == GraphicClass; });
}

TGraphicClass TPicture::FileFormatClass(const String& Extension) {
  TFormatRegistry& r = Formats();
  QMutexLocker g(&r.Lock);
  String ext = Extension.toLower();
  if (ext.startsWith(QLatin1Char('.'))) ext = ext.mid(1);
  for (const auto& f : r.Formats)
    if (f.Extension == ext) return f.Class;
  return nullptr;
}

QStringList TPicture::GraphicExtensions() {
  TFormatRegistry& r = Formats();
  QMutexLocker g(&r.Lock);
  QStringList l;
  for (const auto& f : r.Formats) l << f.Extension;
  return l;
}

// Builds the filter text of a file dialog. For TIcon, with the built-in formats, it is "Icons
// (*.ico)|*.ico". A null class takes in all formats, and an "All" entry comes first when there is
// more than one extension.
String TPicture::GraphicFilter(TGraphicClass GraphicClass) {
  TFormatRegistry& r = Formats();
  QMutexLocker g(&r.Lock);
  QStringList all, parts;
  for (const auto& f : r.Formats) {
    if (GraphicClass && !f.Class->InheritsFrom(GraphicClass)) continue;
    all << QStringLiteral("*.") + f.Extension;
    parts << QStringLiteral("%1 (*.%2)|*.%2").arg(f.Description, f.Extension);
  }
  if (all.size() > 1) parts.prepend(QStringLiteral("All (%1)|%1").arg(all.join(QLatin1Char(';'))));
  return parts.join(QLatin1Char('|'));
}

// ---- TPicture --------------------------------------------------------------------------------------------
TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::Changed(TObject*) {
  // Handlers get the picture as the sender, not the graphic inside it.
  if (OnChange) OnChange(this);
}

void TPicture::SetNewGraphic(TGraphic* Graphic) {
  // Takes ownership and destroys the previous graphic, so pointers obtained earlier, for example
  // from Bitmap(), are no longer valid. The handler is attached after loading or copying is done,
  // so the outside sees one change.
  FGraphic.reset(Graphic);
  if (FGraphic) FGraphic->OnChange = [this](TObject* S) { Changed(S); };
  Changed(this);
}

void TPicture::ForceType(TGraphicClass GraphicClass) {
  // A graphic of a derived class is good enough and stays.
  if (FGraphic && FGraphic->InheritsFrom(GraphicClass)) return;
  SetNewGraphic(NewGraphic(GraphicClass));
}

void TPicture::SetGraphic(TGraphic* Value) {
  if (Value == FGraphic.get()) return;
  if (!Value) {
    SetNewGraphic(nullptr);
    return;
  }
  // The picture keeps its own copy, so Value stays with the caller. The copy is finished before
  // the old graphic goes; if Assign throws, the picture is unchanged and g frees the copy.
  std::unique_ptr<TGraphic> g(NewGraphic(Value->ClassType()));
  g->Assign(Value);
  SetNewGraphic(g.release());
}

// A graphic of another class is replaced by an empty bitmap, not converted. After ForceType the
// static cast is sound.
TBitmap* TPicture::Bitmap() {
  ForceType(TBitmap::StaticClass());
  return static_cast<TBitmap*>(FGraphic.get());
}

void TPicture::SetBitmap(TBitmap* Value) { SetGraphic(Value); }

Integer TPicture::Width() const { return FGraphic ? FGraphic->Width() : 0; }
Integer TPicture::Height() const { return FGraphic ? FGraphic->Height() : 0; }

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (auto* p = dynamic_cast<TPicture*>(Source)) {
    SetGraphic(p->Graphic());
  } else if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(g);
  } else {
    inherited::Assign(Source);
  }
}

void TPicture::AssignTo(TPersistent* Dest) {
  if (auto* g = dynamic_cast<TGraphic*>(Dest)) {
    // A picture without a graphic passes null on; TBitmap and TIcon empty themselves on it.
    g->Assign(FGraphic.get());
    return;
  }
  inherited::AssignTo(Dest);
}

void TPicture::LoadFromFile(const String& FileName) {
  const String ext = Extension(FileName);
  // The extension alone chooses the class here; the content is not looked at until the graphic
  // loads it.
  TGraphicClass cls = FileFormatClass(ext);
  if (!cls) throw EInvalidGraphic(QStringLiteral("Unknown picture file extension (.%1)").arg(ext));
  std::unique_ptr<TGraphic> g(NewGraphic(cls));
  g->LoadFromFile(FileName);
  SetNewGraphic(g.release());
}

void TPicture::SaveToFile(const String& FileName) {
  if (!FGraphic) return;
  TGraphicClass cls = FileFormatClass(Extension(FileName));
  // Saved as it is when the class fits the extension or the extension is unknown. Otherwise it is
  // converted: a bitmap saved as "a.png" is first assigned to a TPngImage.
  if (!cls || FGraphic->InheritsFrom(cls)) {
    FGraphic->SaveToFile(FileName);
    return;
  }
  std::unique_ptr<TGraphic> g(NewGraphic(cls));
  g->Assign(FGraphic.get());
  g->SaveToFile(FileName);
}

void TPicture::LoadFromStream(TStream* Stream) {
  if (!Stream) throw EInvalidGraphic("Unsupported image format");
  const Int64 start = Stream->Position();
  QByteArray head(16, 0);
  const Integer n = Stream->Read(head.data(), 16);
  head.resize(std::max(0, n));
  // Goes back after the peek, since the graphic reads its own signature again.
  Stream->SetPosition(start);
  TGraphicClass cls = nullptr;
  {
    TFormatRegistry& r = Formats();
    QMutexLocker g(&r.Lock);
    // Searches from the newest entry, so a registered test can take precedence over a built-in
    // one.
    for (auto it = r.Signatures.rbegin(); it != r.Signatures.rend(); ++it)
      if (it->Test && it->Test(head)) {
        cls = it->Class;
        break;
      }
  }
  if (!cls) throw EInvalidGraphic("Unsupported image format");
  // The lock is released by now, so a slow load does not hold up other threads and may use the
  // registry itself.
  std::unique_ptr<TGraphic> g(NewGraphic(cls));
  g->LoadFromStream(Stream);
  SetNewGraphic(g.release());
}

void TPicture::SaveToStream(TStream* Stream) {
  if (FGraphic) FGraphic->SaveToStream(Stream);
}

void TPicture::ReadData(TStream* Stream) {
  // The data begins with a length byte and the class name in Latin-1, followed by what the
  // graphic's own ReadData expects.
  Byte len = 0;
  Stream->ReadBuffer(&len, 1);
  QByteArray name(len, 0);
  if (len) Stream->ReadBuffer(name.data(), len);
  String className = QString::fromLatin1(name);
  // Lets data stored under the class name TPNGObject load as a TPngImage.
  if (className.compare(QLatin1String("TPNGObject"), Qt::CaseInsensitive) == 0) className = QStringLiteral("TPngImage");
  TGraphicClass cls = nullptr;
  {
    TFormatRegistry& r = Formats();
    QMutexLocker g(&r.Lock);
    // Class names are looked up among the file formats, so a class known only by a signature is
    // not found here.
    for (const auto& f : r.Formats)
      if (f.Class->ClassName().compare(className, Qt::CaseInsensitive) == 0) {
        cls = f.Class;
        break;
      }
  }
  if (!cls) throw EInvalidGraphic(QStringLiteral("Unknown picture format: %1").arg(className));
  std::unique_ptr<TGraphic> g(NewGraphic(cls));
  g->ReadData(Stream);
  SetNewGraphic(g.release());
}

void TPicture::WriteData(TStream* Stream) {
  if (!FGraphic) return;
  // The length has to fit in one byte, hence the cut at 255. A bitmap starts with 7 and "TBitmap",
  // then the size and the BMP data.
  const QByteArray name = FGraphic->ClassName().toLatin1().left(255);
  const Byte len = Byte(name.size());
  Stream->WriteBuffer(&len, 1);
  Stream->WriteBuffer(name.constData(), len);
  FGraphic->WriteData(Stream);
}

void TPicture::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  if (!Filer) return;
  // The last argument tells the filer whether there is data to write; a picture with no graphic or
  // an empty one stores nothing.
  Filer->DefineBinaryProperty(
      QStringLiteral("Data"), [this](TStream* S) { ReadData(S); }, [this](TStream* S) { WriteData(S); },
      FGraphic != nullptr && !FGraphic->Empty());
}

// Gives the caller a new bitmap of its own; a null graphic gives an empty one.
std::unique_ptr<TBitmap> GraphicToBitmap(TGraphic* Graphic) {
  auto b = std::make_unique<TBitmap>();
  if (Graphic) b->Assign(Graphic);
  return b;
}
