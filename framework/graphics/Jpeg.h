// JPEG images through libjpeg: the compressed data is kept as loaded and decoded for drawing (at the
// chosen scale, in grey when asked); saving writes the kept data or compresses the pixels anew.
#pragma once

#include "framework/graphics/Graphics.h"

enum TJPEGPerformance { jpBestQuality, jpBestSpeed };
enum TJPEGScale { jsFullSize, jsHalf, jsQuarter, jsEighth };
enum TJPEGPixelFormat { jf24Bit, jf8Bit };
using TJPEGQualityRange = Integer;  // 1..100

class TJPEGImage : public TGraphic {
  DECLARE_CLASS(TJPEGImage, TGraphic)
 public:
  TJPEGImage();
  ~TJPEGImage() override;
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FImage.isNull() && FData.isEmpty(); }
  Integer Width() const override;
  Integer Height() const override;
  // JPEG images are not resized; the calls are ignored as on the platform.
  void SetWidth(Integer) override {}
  void SetHeight(Integer) override {}

  TJPEGQualityRange CompressionQuality() const { return FQuality; }
  void SetCompressionQuality(TJPEGQualityRange Value);
  bool Grayscale() const { return FGrayscale; }
  void SetGrayscale(bool Value);
  TJPEGScale Scale() const { return FScale; }
  void SetScale(TJPEGScale Value);
  TJPEGPerformance Performance() const { return FPerformance; }
  void SetPerformance(TJPEGPerformance Value) { FPerformance = Value; }
  bool ProgressiveEncoding() const { return FProgressive; }
  void SetProgressiveEncoding(bool Value) { FProgressive = Value; }
  bool ProgressiveDisplay() const { return FProgressiveDisplay; }
  void SetProgressiveDisplay(bool Value) { FProgressiveDisplay = Value; }
  TJPEGPixelFormat PixelFormat() const { return FPixelFormat; }
  void SetPixelFormat(TJPEGPixelFormat Value);
  bool Smoothing() const { return FSmoothing; }
  void SetSmoothing(bool Value) { FSmoothing = Value; }

  // Compresses the pixels with the current quality (the kept data is replaced).
  void Compress();
  // Makes sure the decoded pixels / the compressed data exist.
  void DIBNeeded();
  void JPEGNeeded();
  const QByteArray& Data() const { return FData; }

  // EInvalidGraphic "JPEG error #<code>" for data libjpeg rejects.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  QImage ToImage() const override;
  void FromImage(const QImage& Image) override;

 protected:
  void ReadData(TStream* Stream) override;
  void WriteData(TStream* Stream) override;

 private:
  void Decode();
  QByteArray FData;  // compressed
  QImage FImage;     // decoded (at the scale), or the pixels to compress
  Integer FFullWidth = 0;
  Integer FFullHeight = 0;
  TJPEGQualityRange FQuality = 90;
  bool FGrayscale = false;
  TJPEGScale FScale = jsFullSize;
  TJPEGPerformance FPerformance = jpBestQuality;
  bool FProgressive = false;
  bool FProgressiveDisplay = false;
  TJPEGPixelFormat FPixelFormat = jf24Bit;
  bool FSmoothing = true;
};

// Encodes/decodes JPEG data directly (used by TJPEGImage and by exports that embed JPEG).
// DecodeJpeg raises EInvalidGraphic; Scale is 1, 2, 4 or 8.
QImage DecodeJpeg(const QByteArray& Data, Integer Scale = 1, bool Grayscale = false, Integer* FullWidth = nullptr,
                  Integer* FullHeight = nullptr);
QByteArray EncodeJpeg(const QImage& Image, Integer Quality = 90, bool Grayscale = false, bool Progressive = false);
