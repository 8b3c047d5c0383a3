/*
 * Takes pictures of two controls and composes the frames of a timed change from one to the other.
 * Reset comes first, as it sizes the three bitmaps to the control and fills them.
 * AnimatedTransform then runs on the clock: DrawFrame builds each frame from the two pictures in
 * the result bitmap, and Repaint brings it to the screen through Paint. Style, time and zoom
 * rectangle are plain state that DrawFrame reads, so they are set before the run.
 */
#include "grid/base/ImageTransformatorEh.h"

#include <cmath>

#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/SysUtils.h"

IMPLEMENT_CLASS(TImageTransformatorEh, TCustomControlEh)

TImageTransformatorEh::TImageTransformatorEh(TComponent* AOwner)
    : TCustomControlEh(AOwner),
      FBitmap1(std::make_unique<TBitmap>()),
      FBitmap2(std::make_unique<TBitmap>()),
      FResultBitmap(std::make_unique<TBitmap>()) {
  FControlStyle << csOpaque;
  for (TBitmap* B : {FBitmap1.get(), FBitmap2.get(), FResultBitmap.get()}) B->SetPixelFormat(pf32bit);
}

TImageTransformatorEh::~TImageTransformatorEh() = default;

void TImageTransformatorEh::PaintControlTo(TControl* Control, TBitmap* Bitmap) {
  Bitmap->Canvas()->Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
  Bitmap->Canvas()->FillRect(TRect(0, 0, Bitmap->Width(), Bitmap->Height()));
  // Any other kind of control, or nullptr, leaves just the window colour filled in above.
  if (auto* W = dynamic_cast<TWinControl*>(Control)) W->PaintTo(Bitmap->Canvas(), 0, 0);
}

void TImageTransformatorEh::Reset(TControl* Control1, TControl* Control2) {
  FBitmap1->SetSize(Width(), Height());
  FResultBitmap->SetSize(Width(), Height());
  if (Control1) PaintControlTo(Control1, FBitmap1.get());
  FBitmap2->SetSize(Width(), Height());
  if (Control2) {
    PaintControlTo(Control2, FBitmap2.get());
    // The result starts as the second picture, which is what Paint shows when the transform time
    // is too short for a single frame.
    FResultBitmap->Canvas()->Draw(0, 0, FBitmap2.get());
  }
}

namespace {

// Src drawn stretched into R with a constant alpha over what is there.
void Blend(TCanvas* Dest, const TRect& R, TBitmap* Src, Integer Alpha) {
  BLENDFUNCTION F;
  F.BlendOp = AC_SRC_OVER;
  // An Elapsed beyond the transform time gives alphas outside 0 to 255, which the cast to Byte
  // would wrap around.
  F.SourceConstantAlpha = Byte(std::clamp(Alpha, 0, 255));
  F.AlphaFormat = 0;
  AlphaBlend(Dest->Handle(), R.Left, R.Top, R.Width(), R.Height(), Src->Canvas()->Handle(), 0, 0, Src->Width(),
             Src->Height(), F);
}

Integer RoundI(double X) { return Integer(std::nearbyint(X)); }

}  // namespace

void TImageTransformatorEh::DrawFrame(Integer Elapsed) {
  TCanvas* C = FResultBitmap->Canvas();
  const Integer W = FResultBitmap->Width(), H = FResultBitmap->Height();
  // A time of 0 or less becomes 1, as T is a divisor below.
  const double T = FTransformTime > 0 ? FTransformTime : 1;
  double E = Elapsed;
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
  C->FillRect(TRect(0, 0, W, H));
  Integer A = RoundI(E * 255 / T);
  switch (FTransformStyle) {
    case itsTransparentTransformEh:
      Blend(C, TRect(0, 0, W, H), FBitmap1.get(), 255 - A);
      Blend(C, TRect(0, 0, W, H), FBitmap2.get(), A);
      break;
    case itsLeftToRightTransformEh: {
      // Both pictures move as one strip: with W = 200, T = 1000 and E = 250, D is 50, so the old
      // one stands at 50 and the new one at -150.
      const Integer D = RoundI(E * W / T);
      C->Draw(D, 0, FBitmap1.get());
      C->Draw(D - W, 0, FBitmap2.get());
      break;
    }
    case itsRightToLeftTransformEh: {
      const Integer D = RoundI(E * W / T);
      C->Draw(-D, 0, FBitmap1.get());
      C->Draw(W - D, 0, FBitmap2.get());
      break;
    }
    case itsZoomInTransformEh:
    case itsZoomOutTransformEh: {
      TBitmap* Out = FBitmap1.get();
      TBitmap* In = FBitmap2.get();
      if (FTransformStyle == itsZoomOutTransformEh) {
        // The same movement backwards: the old picture shrinks into the rectangle.
        std::swap(Out, In);
        E = T - E;
        A = 255 - A;
      }
      const TRect& Z = FZoomWinRect;
      const double KX = Z.Width() != 0 ? double(W) / Z.Width() : 1;
      const double KY = Z.Height() != 0 ? double(H) / Z.Height() : 1;
      // At E = T the part of Out inside Z fills the whole frame. With W = 200 and Z from 50 to
      // 100, KX is 4 and OutR runs from -200 to 600, which puts source column 50 at 0 and column
      // 100 at 200. InR meanwhile grows from Z to the full frame.
      const TRect OutR(RoundI(-E * Z.Left * KX / T), RoundI(-E * Z.Top * KY / T),
                       RoundI(W + E * (W - Z.Right) * KX / T), RoundI(H + E * (H - Z.Bottom) * KY / T));
      const TRect InR(RoundI(Z.Left - E * Z.Left / T), RoundI(Z.Top - E * Z.Top / T),
                      RoundI(Z.Right + E * (W - Z.Right) / T), RoundI(Z.Bottom + E * (H - Z.Bottom) / T));
      Blend(C, OutR, Out, 255 - A);
      Blend(C, InR, In, A);
      break;
    }
  }
}

void TImageTransformatorEh::AnimatedTransform() {
  const Int64 T0 = GetTickCountEh();
  Int64 E = 1;
  FFramesDrawn = 0;
  if (FOutputDebugString) {
    OutputDebugStringEh(QStringLiteral("--"));
    OutputDebugStringEh(QStringLiteral("Start Time: ") + IntToStr(T0));
  }
  while (E < FTransformTime) {
    DrawFrame(Integer(E));
    ++FFramesDrawn;
    Repaint();
    // Measured after Repaint, so slow painting costs frames and does not stretch the run.
    E = GetTickCountEh() - T0;
    if (FOutputDebugString)
      OutputDebugStringEh(QStringLiteral("Step: %1  Duration: (%2)").arg(FFramesDrawn).arg(E));
  }
  if (FOutputDebugString) {
    const Int64 T1 = GetTickCountEh();
    OutputDebugStringEh(QStringLiteral("Finish Time: ") + IntToStr(T1));
    OutputDebugStringEh(QStringLiteral("Transformation Duration: (%1)").arg(T1 - T0));
    OutputDebugStringEh(QStringLiteral("--"));
  }
}

void TImageTransformatorEh::Paint() { Canvas()->Draw(0, 0, FResultBitmap.get()); }

namespace {
const bool ImageTransformatorEhRegistered = [] {
  RegisterClasses({TImageTransformatorEh::StaticClass()});
  return true;
}();
}  // namespace
