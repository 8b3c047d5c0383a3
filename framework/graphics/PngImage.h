// PNG images (with alpha), read and written through Qt's PNG support.
#pragma once

#include "framework/graphics/Graphics.h"

class TPngImage : public TGraphic {
  DECLARE_CLASS(TPngImage, TGraphic)
 public:
  TPngImage() = default;
  TPngImage(Integer AWidth, Integer AHeight);
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return Width() == 0; }
  Integer Width() const override { return FEncoded.isEmpty() ? FImage.width() : FEncodedSize.width(); }
  Integer Height() const override { return FEncoded.isEmpty() ? FImage.height() : FEncodedSize.height(); }
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  void SetSize(Integer AWidth, Integer AHeight) override;
  bool Transparent() const override;
  bool SupportsPartialTransparency() const override { return true; }
  // zlib level 0..9 used when saving.
  Integer CompressionLevel() const { return FCompressionLevel; }
  void SetCompressionLevel(Integer Value);

  // EInvalidGraphic for data that is not a PNG image (signature, header and the chunks ahead of the pixel data
  // checked here, without Qt's reader). The pixels are decoded on first use: a picture read with a window's
  // layout costs nothing until it is drawn. Pixel data that turns out damaged then gives an empty image, and
  // saving writes the bytes back as they were read.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  QImage ToImage() const override { return Decoded(); }
  void FromImage(const QImage& Image) override;

 private:
  const QImage& Decoded() const;
  mutable QImage FImage;  // ARGB32 or RGB32
  // Loaded but not decoded yet: the file's bytes and the size its header gives.
  mutable QByteArray FEncoded;
  QSize FEncodedSize;
  // The bytes of a loaded image whose pixels could not be decoded.
  mutable QByteArray FUndecodable;
  Integer FCompressionLevel = 7;
};
