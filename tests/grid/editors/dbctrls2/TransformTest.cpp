// The image transformator's frames: where the old and the new picture stand part way through a transition.
#include "framework/controls/ExtCtrls.h"
#include "grid/base/ImageTransformatorEh.h"
#include "tests/grid/editors/dbctrls2/Fixture.h"

namespace {

class Transform : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = NewObject<TForm>(nullptr, 0);
    Form->SetBounds(40, 40, 300, 200);
    auto MakePanel = [&](TColor C) {
      auto* P = new TPanel(Form);
      P->SetParent(Form);
      P->SetBounds(0, 0, 100, 60);
      P->SetBevelOuter(bvNone);
      P->SetParentBackground(false);
      P->SetColor(C);
      return P;
    };
    Old = MakePanel(clRed);
    New = MakePanel(clBlue);
    T = new TImageTransformatorEh(Form);
    T->SetParent(Form);
    T->SetBounds(0, 0, 100, 60);
    Form->Show();
    T->Reset(Old, New);
    T->SetTransformTime(200);
  }
  void TearDown() override { delete Form; }
  TColor At(Integer X, Integer Y) { return T->ResultBitmap()->Canvas()->Pixels(X, Y) & 0xFFFFFF; }

  TForm* Form = nullptr;
  TPanel* Old = nullptr;
  TPanel* New = nullptr;
  TImageTransformatorEh* T = nullptr;
};

TEST_F(Transform, ResetShowsTheNewPictureAndShortTimesDrawNoFrame) {
  EXPECT_EQ(T->Bitmap1()->Canvas()->Pixels(50, 30) & 0xFFFFFF, clRed);
  EXPECT_EQ(At(50, 30), clBlue);
  for (Integer Time : {0, 1}) {
    T->SetTransformTime(Time);
    T->SetTransformStyle(itsLeftToRightTransformEh);
    T->AnimatedTransform();
    EXPECT_EQ(T->FramesDrawn(), 0);
    EXPECT_EQ(At(50, 30), clBlue);
  }
}

TEST_F(Transform, FramesHalfWayThrough) {
  struct Case {
    TImageTransformStyleEh Style;
    TPoint Where;
    TColor Expected;
  };
  const Case Cases[] = {
      {itsLeftToRightTransformEh, TPoint(20, 30), clBlue},  // the new picture comes in from the left
      {itsLeftToRightTransformEh, TPoint(80, 30), clRed},
      {itsRightToLeftTransformEh, TPoint(20, 30), clRed},
      {itsRightToLeftTransformEh, TPoint(80, 30), clBlue},
  };
  for (const auto& C : Cases) {
    T->SetTransformStyle(C.Style);
    T->DrawFrame(100);
    EXPECT_EQ(At(C.Where.X, C.Where.Y), C.Expected) << int(C.Style) << " at " << C.Where.X;
  }
  // The cross-fade lays the old picture at half strength over the window colour, then the new one.
  T->SetTransformStyle(itsTransparentTransformEh);
  T->DrawFrame(100);
  const TColor Mix = At(50, 30);
  EXPECT_NEAR(GetRValue(Mix), 127, 3);
  EXPECT_NEAR(GetBValue(Mix), 191, 3);
  // Zooming in: the new picture grows out of the rectangle while the old one fades.
  T->SetTransformStyle(itsZoomInTransformEh);
  T->SetZoomWinRect(TRect(40, 20, 60, 40));
  T->DrawFrame(1);
  EXPECT_GE(GetRValue(At(50, 30)), 250);
  T->DrawFrame(100);
  EXPECT_NEAR(GetBValue(At(5, 5)), 128, 3);  // outside the growing picture: only the old one
  EXPECT_GT(GetBValue(At(50, 30)), 150);
  T->DrawFrame(199);
  EXPECT_GE(GetBValue(At(5, 5)), 250);
  // Zooming out runs backwards: the old picture shrinks into the rectangle, the new one settles.
  T->SetTransformStyle(itsZoomOutTransformEh);
  T->DrawFrame(1);
  EXPECT_GE(GetRValue(At(5, 5)), 250);
  T->DrawFrame(199);
  EXPECT_GE(GetBValue(At(5, 5)), 250);
  EXPECT_GE(GetBValue(At(50, 30)), 250);
}

}  // namespace
