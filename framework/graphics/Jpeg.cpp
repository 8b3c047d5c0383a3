// JPEG through libjpeg. libjpeg reports fatal errors by calling error_exit, which must not return: it
// jumps back to the caller (no C++ object with a destructor lives between the jump and its target).
#include "framework/graphics/Jpeg.h"

#include <QImage>
#include <QPainter>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

// Converts between JPEG bytes and QImage pixels, and builds a graphic class on that pair.
// DecodeJpeg and EncodeJpeg check and prepare their input, then hand it to DecodeInto and
// EncodeFrom, which run libjpeg and report failure as a number; the number becomes an exception
// only after the libjpeg frames are gone. TJPEGImage holds two forms of one picture, FData and
// FImage, and makes either from the other when it is missing. Loading fills both, FromImage drops
// FData, and a new scale, grey setting or pixel format decodes FData again.
IMPLEMENT_CLASS(TJPEGImage, TGraphic)

void ReadSizedGraphicData(TStream* Stream, const std::function<void(TStream*)>& Load);

namespace {

// 67108864 pixels, so 8192 x 8192 just passes. The limit applies to the full size in the header,
// before any scaling.
constexpr qint64 MaxJpegPixels = qint64(1) << 26;

struct TJpegError {
  // Must stay the first member: JpegErrorExit gets a pointer to Mgr and casts it to the whole
  // struct.
  jpeg_error_mgr Mgr;
  std::jmp_buf Jump;
  int Code;
};

extern "C" void JpegErrorExit(j_common_ptr Info) {
  auto* e = reinterpret_cast<TJpegError*>(Info->err);
  // The code is saved before the jump because the setjmp branch reads it from the same struct.
  e->Code = Info->err->msg_code;
  std::longjmp(e->Jump, 1);
}

// Warnings about damaged data are dropped and decoding goes on; only fatal errors reach
// JpegErrorExit.
extern "C" void JpegSilent(j_common_ptr, int) {}
extern "C" void JpegNoOutput(j_common_ptr) {}

[[noreturn]] void JpegFailure(int Code) { throw EInvalidGraphic(QStringLiteral("JPEG error #%1").arg(Code)); }

// Decodes into Out (set up before any jump can happen); returns the libjpeg error code, 0 on success.
int DecodeInto(const QByteArray& Data, int ScaleDenom, bool Grayscale, QImage& Out, int& FullW, int& FullH) {
  jpeg_decompress_struct cinfo;
  TJpegError err;
  // Zeroed so that jpeg_destroy_decompress finds a null memory manager, and does nothing, if
  // creation itself fails.
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  err.Mgr.emit_message = JpegSilent;
  err.Mgr.output_message = JpegNoOutput;
  err.Code = 0;
  // Must come before the first libjpeg call that can fail, as error_exit jumps here. The -1 keeps
  // a failure without a code from looking like success.
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return err.Code ? err.Code : -1;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(Data.constData()), (unsigned long)Data.size());
  jpeg_read_header(&cinfo, TRUE);
  FullW = int(cinfo.image_width);
  FullH = int(cinfo.image_height);
  // Checked before jpeg_start_decompress, which allocates its working memory from these sizes.
  if (FullW <= 0 || FullH <= 0 || qint64(FullW) * FullH > MaxJpegPixels) {
    jpeg_destroy_decompress(&cinfo);
    return JERR_IMAGE_TOO_BIG;
  }
  cinfo.scale_num = 1;
  // libjpeg scales while decoding and rounds up: a width of 101 at 1/8 gives 13. Hence the image
  // below is sized from output_width, not from FullW.
  cinfo.scale_denom = (unsigned)ScaleDenom;
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  const bool gray = Grayscale || cinfo.jpeg_color_space == JCS_GRAYSCALE;
  // libjpeg turns YCCK into CMYK but not into RGB, so both four-colour kinds come out as CMYK and
  // are converted by hand below. CMYK takes precedence over Grayscale.
  cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_start_decompress(&cinfo);
  const int w = int(cinfo.output_width), h = int(cinfo.output_height);
  const int comps = cinfo.output_components;
  Out = QImage(w, h, cmyk ? QImage::Format_RGB32 : gray ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  // Rows are written straight into the image, so the bytes per pixel must match its format: 1 for
  // Grayscale8, 3 for RGB888. CMYK needs 4 in the row buffer.
  if (Out.isNull() || (cmyk && comps != 4) || (!cmyk && comps != (gray ? 1 : 3))) {
    jpeg_destroy_decompress(&cinfo);
    return JERR_OUT_OF_MEMORY;
  }
  // Adobe writes inverted CMYK; the marker tells.
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  unsigned char* cmykRow = cmyk ? static_cast<unsigned char*>(std::malloc(size_t(w) * 4)) : nullptr;
  if (cmyk && !cmykRow) {
    jpeg_destroy_decompress(&cinfo);
    return JERR_OUT_OF_MEMORY;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    const int y = int(cinfo.output_scanline);
    JSAMPROW row = cmyk ? cmykRow : Out.scanLine(y);
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) break;
    if (cmyk) {
      auto* d = reinterpret_cast<QRgb*>(Out.scanLine(y));
      for (int x = 0; x < w; ++x) {
        int c = cmykRow[4 * x], m = cmykRow[4 * x + 1], ye = cmykRow[4 * x + 2], k = cmykRow[4 * x + 3];
        // Brings both variants to the inverted form, where 255 means no ink.
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          ye = 255 - ye;
          k = 255 - k;
        }
        // With inverted values each colour is just dimmed by black: c = 200 and k = 128 give 200 *
        // 128 / 255 = 100.
        d[x] = qRgb(c * k / 255, m * k / 255, ye * k / 255);
      }
    }
  }
  std::free(cmykRow);
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  // A grey file is widened to RGB888 unless grey was asked for, so callers meet Grayscale8 only on
  // request.
  if (gray && Grayscale == false && !cmyk) Out = Out.convertToFormat(QImage::Format_RGB888);
  return 0;
}

// Img must already be Grayscale8 or RGB888 to match Grayscale, since its rows are passed to
// libjpeg as raw bytes.
int EncodeFrom(const QImage& Img, int Quality, bool Grayscale, bool Progressive, QByteArray& Out) {
  jpeg_compress_struct cinfo;
  TJpegError err;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = jpeg_std_error(&err.Mgr);
  err.Mgr.error_exit = JpegErrorExit;
  err.Mgr.emit_message = JpegSilent;
  err.Mgr.output_message = JpegNoOutput;
  err.Code = 0;
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return err.Code ? err.Code : -1;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(Img.width());
  cinfo.image_height = JDIMENSION(Img.height());
  cinfo.input_components = Grayscale ? 1 : 3;
  cinfo.in_color_space = Grayscale ? JCS_GRAYSCALE : JCS_RGB;
  // Needs in_color_space set first, and resets the other parameters, so quality and progression
  // have to follow it.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp(Quality, 1, 100), TRUE);
  if (Progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(Img.constScanLine(int(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  // jpeg_finish_compress has flushed the output and set buffer and size; the bytes are copied
  // before the buffer is freed. libjpeg leaves freeing it to the caller.
  Out = QByteArray(reinterpret_cast<const char*>(buffer), qsizetype(size));
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return 0;
}

int ScaleDenominator(TJPEGScale Scale) {
  switch (Scale) {
    case jsHalf:
      return 2;
    case jsQuarter:
      return 4;
    case jsEighth:
      return 8;
    default:
      return 1;
  }
}
}  // namespace

QImage DecodeJpeg(const QByteArray& Data, Integer Scale, bool Grayscale, Integer* FullWidth, Integer* FullHeight) {
  // A JPEG starts with the bytes FF D8; anything else is refused before libjpeg is set up.
  if (Data.size() < 4 || static_cast<uchar>(Data[0]) != 0xFF || static_cast<uchar>(Data[1]) != 0xD8)
    JpegFailure(JERR_NO_SOI);
  // An unsupported scale falls back to full size instead of failing.
  if (Scale != 1 && Scale != 2 && Scale != 4 && Scale != 8) Scale = 1;
  QImage img;
  int w = 0, h = 0;
  const int code = DecodeInto(Data, Scale, Grayscale, img, w, h);
  if (code != 0) JpegFailure(code);
  // Written only after success, so a throw leaves the caller's variables untouched.
  if (FullWidth) *FullWidth = w;
  if (FullHeight) *FullHeight = h;
  return img;
}

QByteArray EncodeJpeg(const QImage& Image, Integer Quality, bool Grayscale, bool Progressive) {
  if (Image.isNull()) return QByteArray();
  // Transparent pixels go onto white: JPEG has no alpha.
  QImage flat(Image.size(), QImage::Format_RGB32);
  flat.fill(Qt::white);
  {
    QPainter p(&flat);
    p.drawImage(0, 0, Image);
  }
  // Gives EncodeFrom the exact row layout it reads, one or three bytes per pixel.
  const QImage src = flat.convertToFormat(Grayscale ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
  QByteArray out;
  const int code = EncodeFrom(src, Quality, Grayscale, Progressive, out);
  if (code != 0) JpegFailure(code);
  return out;
}

// ---- TJPEGImage -------------------------------------------------------------------------------------------
TJPEGImage::TJPEGImage() = default;
TJPEGImage::~TJPEGImage() = default;

// Null empties the image but keeps its settings. Another TJPEGImage passes on its compressed
// bytes, so nothing is encoded again; any other graphic comes in as pixels through FromImage.
void TJPEGImage::Assign(TPersistent* Source) {
  if (!Source) {
    FData.clear();
    FImage = QImage();
    FFullWidth = FFullHeight = 0;
    Changed();
    return;
  }
  if (auto* j = dynamic_cast<TJPEGImage*>(Source)) {
    FData = j->FData;
    FImage = j->FImage;
    FFullWidth = j->FFullWidth;
    FFullHeight = j->FFullHeight;
    FQuality = j->FQuality;
    FGrayscale = j->FGrayscale;
    FScale = j->FScale;
    FPerformance = j->FPerformance;
    FProgressive = j->FProgressive;
    FPixelFormat = j->FPixelFormat;
    FSmoothing = j->FSmoothing;
    Changed();
    return;
  }
  if (auto* g = dynamic_cast<TGraphic*>(Source)) {
    FromImage(g->ToImage());
    return;
  }
  inherited::Assign(Source);
}

// The size of the decoded pixels, so it follows the scale: a 1000 pixel wide file reports 500 at
// jsHalf.
Integer TJPEGImage::Width() const { return FImage.isNull() ? 0 : FImage.width(); }
Integer TJPEGImage::Height() const { return FImage.isNull() ? 0 : FImage.height(); }

// Counts at the next compression. Kept FData is saved as it is until Compress() replaces it.
void TJPEGImage::SetCompressionQuality(TJPEGQualityRange Value) { FQuality = std::clamp(Value, 1, 100); }

void TJPEGImage::Decode() {
  if (FData.isEmpty()) return;
  FImage = DecodeJpeg(FData, ScaleDenominator(FScale), FGrayscale || FPixelFormat == jf8Bit, &FFullWidth, &FFullHeight);
}

void TJPEGImage::SetGrayscale(bool Value) {
  if (Value == FGrayscale) return;
  FGrayscale = Value;
  // Without compressed data there is nothing to decode again; the flag then matters when the
  // pixels are compressed.
  if (!FData.isEmpty()) Decode();
  Changed();
}

void TJPEGImage::SetScale(TJPEGScale Value) {
  if (Value == FScale) return;
  FScale = Value;
  if (!FData.isEmpty()) Decode();
  Changed();
}

void TJPEGImage::SetPixelFormat(TJPEGPixelFormat Value) {
  if (Value == FPixelFormat) return;
  FPixelFormat = Value;
  if (!FData.isEmpty()) Decode();
  Changed();
}

void TJPEGImage::Compress() {
  if (FImage.isNull()) return;
  // Works from the pixels as decoded: after loading at jsHalf, the new data holds the half-size
  // picture.
  FData = EncodeJpeg(FImage, FQuality, FGrayscale, FProgressive);
}

void TJPEGImage::DIBNeeded() {
  if (FImage.isNull()) Decode();
}

void TJPEGImage::JPEGNeeded() {
  if (FData.isEmpty()) Compress();
}

// Takes everything from the current position to the end of the stream.
void TJPEGImage::LoadFromStream(TStream* Stream) {
  if (!Stream) JpegFailure(JERR_NO_SOI);
  const Int64 left = Stream->Size() - Stream->Position();
  if (left <= 0 || left > INT32_MAX) JpegFailure(JERR_INPUT_EMPTY);
  QByteArray data(qsizetype(left), 0);
  data.resize(std::max<Integer>(0, Stream->Read(data.data(), Integer(left))));
  Integer fw = 0, fh = 0;
  // Decoded into locals first, so data that libjpeg rejects leaves the old picture in place.
  QImage img = DecodeJpeg(data, ScaleDenominator(FScale), FGrayscale || FPixelFormat == jf8Bit, &fw, &fh);
  FData = data;
  FImage = img;
  FFullWidth = fw;
  FFullHeight = fh;
  Changed();
}

void TJPEGImage::SaveToStream(TStream* Stream) {
  if (!Stream) return;
  JPEGNeeded();
  if (!FData.isEmpty()) Stream->WriteBuffer(FData.constData(), FData.size());
}

void TJPEGImage::ReadData(TStream* Stream) {
  ReadSizedGraphicData(Stream, [this](TStream* M) { LoadFromStream(M); });
}

// Writes a four-byte length and then the data; an empty image is a length of 0 alone.
void TJPEGImage::WriteData(TStream* Stream) {
  JPEGNeeded();
  const quint32 size = quint32(FData.size());
  Stream->WriteBuffer(&size, 4);
  if (size) Stream->WriteBuffer(FData.constData(), size);
}

QImage TJPEGImage::ToImage() const {
  // Decoding on demand only fills the cached pixels, which is why it is done from a const method.
  if (FImage.isNull() && !FData.isEmpty()) const_cast<TJPEGImage*>(this)->Decode();
  return FImage.convertToFormat(QImage::Format_RGB32);
}

void TJPEGImage::FromImage(const QImage& Image) {
  FImage = Image.isNull() ? QImage() : Image.convertToFormat(QImage::Format_RGB888);
  // The old bytes no longer match the pixels; clearing them makes the next save compress.
  FData.clear();
  FFullWidth = FImage.width();
  FFullHeight = FImage.height();
  Changed();
}
