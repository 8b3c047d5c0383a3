// The triangle a size grip keeps of its rectangle: the half on its own corner's side, for every corner.
#include <gtest/gtest.h>

#include "framework/graphics/WinGdi.h"
#include "grid/base/ToolCtrlsEhSizeGrip.h"

TEST(SizeGripRegion, EachCornerKeepsItsOwnHalf) {
  struct Case {
    TSizeGripPosition Position;
    TPoint Corner, Opposite;
  };
  const Case cases[] = {
      {sgpBottomRight, TPoint(17, 17), TPoint(2, 2)},
      {sgpBottomLeft, TPoint(2, 17), TPoint(17, 2)},
      {sgpTopLeft, TPoint(2, 2), TPoint(17, 17)},
      {sgpTopRight, TPoint(17, 2), TPoint(2, 17)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(int(k.Position));
    HRGN r = SizeGripTriangleRgnEh(k.Position, 20, 20);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(PtInRegion(r, k.Corner.X, k.Corner.Y));
    EXPECT_FALSE(PtInRegion(r, k.Opposite.X, k.Opposite.Y));
    DeleteObject(r);
  }
}
