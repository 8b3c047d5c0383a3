// Image lists: same-sized images (with transparency) drawn by index, in the platform's drawing styles.
#pragma once

#include <QImage>
#include <vector>

#include "framework/graphics/Graphics.h"

enum TDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
ENUM_TYPEINFO(TDrawingStyle, dsFocus, dsSelected, dsNormal, dsTransparent)
enum TImageType { itImage, itMask };
ENUM_TYPEINFO(TImageType, itImage, itMask)
enum TColorDepth { cdDefault, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit };
ENUM_TYPEINFO(TColorDepth, cdDefault, cdDeviceDependent, cd4Bit, cd8Bit, cd16Bit, cd24Bit, cd32Bit)
using TImageIndex = Integer;

class TCustomImageList : public TComponent {
  DECLARE_CLASS(TCustomImageList, TComponent)
 public:
  explicit TCustomImageList(TComponent* AOwner);
  TCustomImageList(Integer AWidth, Integer AHeight);
  ~TCustomImageList() override;
  void Assign(TPersistent* Source) override;

  // Adds the images of Image (several when it is a multiple of Width wide); Mask marks transparent
  // pixels in white. Returns the index of the first image added.
  Integer Add(TBitmap* Image, TBitmap* Mask);
  // Pixels of MaskColor become transparent (clDefault: the bitmap's bottom-left pixel colour).
  Integer AddMasked(TBitmap* Image, TColor MaskColor);
  Integer AddIcon(TIcon* Image);
  Integer AddImage(TCustomImageList* Value, Integer Index);
  void AddImages(TCustomImageList* Value);
  void Insert(Integer Index, TBitmap* Image, TBitmap* Mask);
  void InsertMasked(Integer Index, TBitmap* Image, TColor MaskColor);
  void Replace(Integer Index, TBitmap* Image, TBitmap* Mask);
  void ReplaceMasked(Integer Index, TBitmap* NewImage, TColor MaskColor);
  // EInvalidOperation "Invalid ImageList Index" for an index out of range.
  void Delete(Integer Index);
  void Move(Integer CurIndex, Integer NewIndex);
  void Clear();

  // Draws image Index at (X, Y); an index out of range draws nothing. Disabled images are drawn grey.
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled = true);
  void Draw(TCanvas* Canvas, Integer X, Integer Y, Integer Index, TDrawingStyle ADrawingStyle, TImageType AImageType,
            bool Enabled = true);
  // Image Index on the list's background (white when BkColor is clNone); false for a bad index.
  bool GetBitmap(Integer Index, TBitmap* Image);
  bool GetIcon(Integer Index, TIcon* Image);
  // Image Index with its transparency (null for a bad index).
  QImage GetImage(Integer Index) const;

  Integer Count() const { return Integer(FImages.size()); }
  bool HandleAllocated() const { return true; }
  // Changing the size empties the list, as on the platform.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value);
  void SetSize(Integer AWidth, Integer AHeight);
  TColor BkColor() const { return FBkColor; }
  void SetBkColor(TColor Value);
  TColor BlendColor() const { return FBlendColor; }
  void SetBlendColor(TColor Value);
  TDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TDrawingStyle Value);
  TImageType ImageType() const { return FImageType; }
  void SetImageType(TImageType Value);
  bool Masked() const { return FMasked; }
  void SetMasked(bool Value);
  Integer AllocBy() const { return FAllocBy; }
  void SetAllocBy(Integer Value) { FAllocBy = std::max(1, Value); }
  bool ShareImages() const { return FShareImages; }
  void SetShareImages(bool Value) { FShareImages = Value; }
  TColorDepth ColorDepth() const { return FColorDepth; }
  void SetColorDepth(TColorDepth Value);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();

  TNotifyEvent OnChange;
  // Layout data "Bitmap": the platform's image-list stream (header, image strip, mask).
  void DefineProperties(TFiler* Filer) override;
  void ReadData(TStream* Stream);
  void WriteData(TStream* Stream);

 protected:
  virtual void Change();

 private:
  std::vector<QImage> SliceImages(TBitmap* Image, TBitmap* Mask, TColor MaskColor, bool UseMaskColor) const;
  void CheckIndex(Integer Index) const;
  std::vector<QImage> FImages;  // ARGB32, Width x Height each
  Integer FWidth = 16;
  Integer FHeight = 16;
  TColor FBkColor = clNone;
  TColor FBlendColor = clNone;
  TDrawingStyle FDrawingStyle = dsNormal;
  TImageType FImageType = itImage;
  bool FMasked = true;
  Integer FAllocBy = 4;
  bool FShareImages = false;
  TColorDepth FColorDepth = cdDeviceDependent;
  Integer FUpdateCount = 0;
  bool FChanged = false;
};

class TImageList : public TCustomImageList {
  DECLARE_CLASS(TImageList, TCustomImageList)
 public:
  using TCustomImageList::TCustomImageList;
};
