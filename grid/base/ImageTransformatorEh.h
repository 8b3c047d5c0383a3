// TImageTransformatorEh animates the change from one picture of a control to the next: a cross-fade, a slide
// to either side, or a zoom into or out of a rectangle. The calendar picker lays it over its view, fills it
// with the old and the new view and runs one transition; the animation runs on the calling thread and
// repaints after every frame. Only the result bitmap is drawn.
#pragma once

#include <memory>

#include "framework/graphics/Graphics.h"
#include "grid/base/GridLibVCL.h"

enum TImageTransformStyleEh {
  itsTransparentTransformEh,
  itsLeftToRightTransformEh,
  itsRightToLeftTransformEh,
  itsZoomInTransformEh,
  itsZoomOutTransformEh
};
ENUM_TYPEINFO(TImageTransformStyleEh, itsTransparentTransformEh, itsLeftToRightTransformEh,
              itsRightToLeftTransformEh, itsZoomInTransformEh, itsZoomOutTransformEh)

class TImageTransformatorEh : public TCustomControlEh {
  DECLARE_CLASS(TImageTransformatorEh, TCustomControlEh)
 public:
  explicit TImageTransformatorEh(TComponent* AOwner);
  ~TImageTransformatorEh() override;

  // FBitmap1 (and the result) take Control1's picture, FBitmap2 (and the result) Control2's; either may be
  // nullptr.
  void Reset(TControl* Control1, TControl* Control2);
  // Frames until TransformTime has passed; a time of 0 or 1 draws none.
  void AnimatedTransform();
  // One frame for Elapsed milliseconds into the transition, into the result bitmap.
  void DrawFrame(Integer Elapsed);
  void Paint() override;

  TBitmap* Bitmap1() const { return FBitmap1.get(); }
  TBitmap* Bitmap2() const { return FBitmap2.get(); }
  TBitmap* ResultBitmap() const { return FResultBitmap.get(); }
  Integer TransformTime() const { return FTransformTime; }
  void SetTransformTime(Integer Value) { FTransformTime = Value; }
  TImageTransformStyleEh TransformStyle() const { return FTransformStyle; }
  void SetTransformStyle(TImageTransformStyleEh Value) { FTransformStyle = Value; }
  const TRect& ZoomWinRect() const { return FZoomWinRect; }
  void SetZoomWinRect(const TRect& Value) { FZoomWinRect = Value; }
  bool OutputDebugStrings() const { return FOutputDebugString; }
  void SetOutputDebugStrings(bool Value) { FOutputDebugString = Value; }
  // Frames drawn by the last AnimatedTransform.
  Integer FramesDrawn() const { return FFramesDrawn; }

 private:
  void PaintControlTo(TControl* Control, TBitmap* Bitmap);
  std::unique_ptr<TBitmap> FBitmap1;
  std::unique_ptr<TBitmap> FBitmap2;
  std::unique_ptr<TBitmap> FResultBitmap;
  TImageTransformStyleEh FTransformStyle = itsTransparentTransformEh;
  Integer FTransformTime = 1000;
  TRect FZoomWinRect;
  bool FOutputDebugString = false;
  Integer FFramesDrawn = 0;
};
