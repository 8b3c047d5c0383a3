// PNG images (with alpha), read and written through Qt's PNG support.
#pragma once

#include "framework/graphics/Graphics.h"

class TPngImage : public TGraphic {
  DECLARE_CLASS(TPngImage, TGraphic)
 public:
  TPngImage() = default;
  TPngImage(Integer AWidth, Integer AHeight);
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FImage.isNull(); }
  Integer Width() const override { return FImage.width(); }
  Integer Height() const override { return FImage.height(); }
  void SetWidth(Integer Value) override;
  void SetHeight(Integer Value) override;
  void SetSize(Integer AWidth, Integer AHeight) override;
  bool Transparent() const override;
  bool SupportsPartialTransparency() const override { return true; }
  // zlib level 0..9 used when saving.
  Integer CompressionLevel() const { return FCompressionLevel; }
  void SetCompressionLevel(Integer Value);

  // EInvalidGraphic for data that is not a PNG image.
  void LoadFromStream(TStream* Stream) override;
  void SaveToStream(TStream* Stream) override;
  QImage ToImage() const override { return FImage; }
  void FromImage(const QImage& Image) override;

 private:
  QImage FImage;  // ARGB32
  Integer FCompressionLevel = 7;
};
