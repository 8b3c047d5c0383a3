// Where the grid places its background picture: in the placements that start at the top left corner the margins
// move it right and down by their sizes.
#include <gtest/gtest.h>

#include <memory>

#include "framework/graphics/Graphics.h"
#include "grid/engine/GridsEh.h"

namespace {

TEST(BackgroundPicture, MarginsMoveThePictureFromTheCorner) {
  TCustomGridEh G(nullptr);
  G.HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
  G.VertScrollBar()->SetVisibleMode(sbNeverShowEh);
  G.SetBounds(0, 0, 400, 300);
  TGridBackgroundDataEh* B = G.BackgroundData();
  auto Bmp = std::make_unique<TBitmap>(40, 20);
  B->Picture()->Assign(Bmp.get());
  for (const TImagePlacementEh P : {ipTopLeftEh, ipTileEh, ipStretchEh}) {
    SCOPED_TRACE(int(P));
    B->SetPlacement(P);
    B->SetHorzMargin(0);
    B->SetVertMargin(0);
    TRect Plain, Moved;
    B->CalcImageRect(Plain);
    B->SetHorzMargin(30);
    B->SetVertMargin(12);
    B->CalcImageRect(Moved);
    EXPECT_EQ(Moved, TRect(Plain.Left + 30, Plain.Top + 12, Plain.Right + 30, Plain.Bottom + 12));
  }
}

}  // namespace
