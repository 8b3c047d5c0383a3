// PNG through Qt's reader and writer; the signature is checked first so that no other format is taken
// for a PNG image.
#include "framework/graphics/PngImage.h"

#include <zlib.h>

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>
#include <cstring>

#include "framework/rtl/Verification.h"

IMPLEMENT_CLASS(TPngImage, TGraphic)

namespace {
const char* const SInvalidPng = "This is not a valid \"Portable Network Graphics\" image";
// Qt's reader refuses images that would take more (its allocation limit, in bytes).
constexpr qint64 MaxDecodedBytes = qint64(256) << 20;
// The decoder's own limit on either side.
constexpr quint32 MaxSide = 1000000;

// The size the header chunk gives, read here rather than by Qt's reader: its first use looks through the image
// plugins and loads some, which a picture read with a window's layout need not pay for. Invalid when the header
// chunk is missing, damaged (its checksum) or names what no PNG decoder reads, or when the chunks before the
// pixel data are what the decoder refuses.
QSize HeaderSize(const QByteArray& Png) {
  // The signature (8 bytes), then the header chunk: length 13, "IHDR", width, height, bit depth, colour type,
  // compression, filter and interlace methods, then the checksum of the type and the data.
  if (Png.size() < 33) return QSize();
  const auto* d = reinterpret_cast<const uchar*>(Png.constData());
  if (qFromBigEndian<quint32>(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0) return QSize();
  if (quint32(crc32(crc32(0, nullptr, 0), d + 12, 17)) != qFromBigEndian<quint32>(d + 29)) return QSize();
  const quint32 w = qFromBigEndian<quint32>(d + 16), h = qFromBigEndian<quint32>(d + 20);
  if (w == 0 || h == 0 || w > MaxSide || h > MaxSide) return QSize();
  const uchar depth = d[24], colour = d[25];
  bool depthFits = false;
  switch (colour) {
    case 0:
      depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
      break;
    case 3:
      depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
      break;
    case 2:
    case 4:
    case 6:
      depthFits = depth == 8 || depth == 16;
      break;
    default:
      break;
  }
  if (!depthFits || d[26] != 0 || d[27] != 0 || d[28] > 1) return QSize();
  // The chunks up to the pixel data, which the decoder reads before its first row: each critical one whole and
  // known, the palette once and before the pixels when the colours are indexed.
  bool palette = false;
  for (qsizetype at = 33;;) {
    if (at + 8 > Png.size()) return QSize();
    const quint32 length = qFromBigEndian<quint32>(d + at);
    const uchar* type = d + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) break;
    if (qint64(length) > qint64(Png.size()) - at - 12) return QSize();  // its data and checksum within the file
    if (!(type[0] & 0x20)) {  // critical
      if (quint32(crc32(crc32(0, nullptr, 0), type, 4 + length)) != qFromBigEndian<quint32>(type + 4 + length))
        return QSize();
      if (std::memcmp(type, "PLTE", 4) != 0 || palette) return QSize();
      if (colour == 3 && (length % 3 != 0 || length > 3 * 256)) return QSize();
      palette = true;
    }
    at += 12 + qsizetype(length);
  }
  if (colour == 3 && !palette) return QSize();
  return QSize(int(w), int(h));
}

// The size as Qt's reader gives it (its header read): what HeaderSize is checked against.
QSize ReaderSize(QByteArray Png) {
  QBuffer buf(&Png);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "png");
  const QSize size = reader.size();
  return size.isValid() && !size.isEmpty() ? size : QSize();
}
}  // namespace

TPngImage::TPngImage(Integer AWidth, Integer AHeight) { SetSize(AWidth, AHeight); }

void TPngImage::Assign(TPersistent* Source) {
  if (!Source) {
    FImage = QImage();
    FEncoded.clear();
    FUndecodable.clear();
    Changed();
    return;
  }
  if (auto* p = dynamic_cast<TPngImage*>(Source)) {
    FImage = p->FImage;
    FEncoded = p->FEncoded;
    FEncodedSize = p->FEncodedSize;
    FUndecodable = p->FUndecodable;
    FCompressionLevel = p->FCompressionLevel;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    FromImage(g->ToImage());
    return;
  }
  inherited::Assign(Source);
}

void TPngImage::SetWidth(Integer Value) { SetSize(Value, Height()); }
void TPngImage::SetHeight(Integer Value) { SetSize(Width(), Value); }

void TPngImage::SetSize(Integer AWidth, Integer AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  if (AWidth == Width() && AHeight == Height()) return;
  if (qint64(AWidth) * AHeight > (qint64(1) << 26))
    throw EOutOfResources("Not enough storage is available to process this command");
  Decoded();
  FUndecodable.clear();
  if (AWidth == 0 || AHeight == 0) {
    FImage = QImage();
  } else {
    QImage next(AWidth, AHeight, QImage::Format_ARGB32);
    next.fill(Qt::transparent);
    if (!FImage.isNull()) {
      QPainter p(&next);
      p.setCompositionMode(QPainter::CompositionMode_Source);
      p.drawImage(0, 0, FImage);
    }
    FImage = next;
  }
  Changed();
}

namespace {
// Whether the chunks ahead of the pixel data already say that the decoded image has no alpha channel: a grey or
// colour image (colour type 0 or 2) without a transparency chunk. Anything else is only known once decoded.
bool HeaderSaysOpaque(const QByteArray& Png) {
  // The signature (8 bytes), then the header chunk: length, type, width, height, bit depth, colour type.
  if (Png.size() < 33) return false;
  const auto* d = reinterpret_cast<const uchar*>(Png.constData());
  if (d[25] != 0 && d[25] != 2) return false;
  for (qsizetype at = 8; at + 8 <= Png.size();) {
    const QByteArrayView type(Png.constData() + at + 4, 4);
    if (type == "tRNS") return false;
    if (type == "IDAT") return true;
    const quint32 length = qFromBigEndian<quint32>(d + at);
    if (length > quint32(Png.size())) return false;
    at += 12 + qsizetype(length);
  }
  return false;
}
}  // namespace

bool TPngImage::Transparent() const {
  // A picture read with a layout is asked this at once; an opaque one need not be decoded for the answer.
  if (!FEncoded.isEmpty() && HeaderSaysOpaque(FEncoded)) {
    if (Verifying()) {
      TPngImage plain;
      plain.FEncoded = FEncoded;
      plain.FEncodedSize = FEncodedSize;
      if (!plain.Decoded().isNull() && plain.FImage.hasAlphaChannel())
        VerifyFailed("PNG transparency from the header", QStringLiteral("opaque by its header, alpha once decoded"));
    }
    return false;
  }
  return !Decoded().isNull() && FImage.hasAlphaChannel();
}

void TPngImage::SetCompressionLevel(Integer Value) { FCompressionLevel = std::clamp(Value, 0, 9); }

void TPngImage::LoadFromStream(TStream* Stream) {
  if (!Stream) throw EInvalidGraphic(SInvalidPng);
  const Int64 left = Stream->Size() - Stream->Position();
  if (left < 8 || left > INT32_MAX) throw EInvalidGraphic(SInvalidPng);
  QByteArray data(qsizetype(left), 0);
  data.resize(std::max<Integer>(0, Stream->Read(data.data(), Integer(left))));
  if (!data.startsWith("\x89PNG\r\n\x1a\n")) throw EInvalidGraphic(SInvalidPng);
  // The header only: its chunk's checksum and a size that the decoder's allocation limit admits.
  const QSize size = HeaderSize(data);
  if (Verifying()) {
    const QSize reader = ReaderSize(data);
    if (reader != size)
      VerifyFailed("PNG header", QStringLiteral("%1x%2 read from the header chunk, %3x%4 by the image reader")
                                     .arg(size.width())
                                     .arg(size.height())
                                     .arg(reader.width())
                                     .arg(reader.height()));
  }
  if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() * 4 > MaxDecodedBytes)
    throw EInvalidGraphic(SInvalidPng);
  FImage = QImage();
  FUndecodable.clear();
  FEncoded = data;
  FEncodedSize = size;
  Changed();
}

const QImage& TPngImage::Decoded() const {
  if (FEncoded.isEmpty()) return FImage;
  QByteArray data;
  data.swap(FEncoded);
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "png");
  reader.setAllocationLimit(int(MaxDecodedBytes >> 20));
  const QImage img = reader.read();
  if (img.isNull()) {
    FImage = QImage();
    FUndecodable = data;
  } else {
    FImage = img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  }
  return FImage;
}

void TPngImage::SaveToStream(TStream* Stream) {
  if (!Stream) return;
  if (Decoded().isNull()) {
    if (!FUndecodable.isEmpty()) Stream->WriteBuffer(FUndecodable.constData(), FUndecodable.size());
    return;
  }
  QByteArray data;
  QBuffer buf(&data);
  buf.open(QIODevice::WriteOnly);
  QImageWriter writer(&buf, "png");
  // Qt maps quality 0..100 to zlib levels 9..0.
  writer.setQuality(100 - FCompressionLevel * 100 / 9);
  if (!writer.write(FImage)) throw EInvalidGraphic(SInvalidPng);
  Stream->WriteBuffer(data.constData(), data.size());
}

void TPngImage::FromImage(const QImage& Image) {
  FEncoded.clear();
  FUndecodable.clear();
  FImage = Image.isNull()
               ? QImage()
               : Image.convertToFormat(Image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  Changed();
}
