// PNG through Qt's reader and writer; the signature is checked first so that no other format is taken
// for a PNG image.
#include "framework/graphics/PngImage.h"

#include "framework/rtl/Verification.h"

#include <QBuffer>
#include <QImageReader>
#include <QtEndian>
#include <QImageWriter>
#include <QPainter>

IMPLEMENT_CLASS(TPngImage, TGraphic)

namespace {
const char* const SInvalidPng = "This is not a valid \"Portable Network Graphics\" image";
// Qt's reader refuses images that would take more (its allocation limit, in bytes).
constexpr qint64 MaxDecodedBytes = qint64(256) << 20;
}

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
  QBuffer buf(&data);
  buf.open(QIODevice::ReadOnly);
  QImageReader reader(&buf, "png");
  // The header only: its chunk's checksum and a size that the decoder's allocation limit admits.
  const QSize size = reader.size();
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
