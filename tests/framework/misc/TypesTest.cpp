/*
 * Pins down the arithmetic of the rectangle types and of the Windows-style helpers through fixed
 * inputs and hand-computed results. Rectangles are half-open: Left and Top belong to them, Right
 * and Bottom do not, and the tests for containment, intersection and Qt conversion all rest on
 * that. The later tests cover scaling with MulDiv and the packing of words, bytes and colours.
 */
#include <gtest/gtest.h>

#include <QRect>
#include <climits>

#include "framework/rtl/Types.h"
#include "framework/rtl/WinApi.h"

TEST(Types, PtInRectExcludesRightAndBottomEdges) {
  const TRect R(0, 0, 10, 10);
  struct Case {
    TPoint P;
    bool In;
  } Cases[] = {{{0, 0}, true}, {{9, 9}, true}, {{10, 5}, false}, {{5, 10}, false}, {{-1, 0}, false}};
  for (const auto& C : Cases) {
    EXPECT_EQ(PtInRect(R, C.P), C.In) << C.P.X << "," << C.P.Y;
    EXPECT_EQ(R.Contains(C.P), C.In);
  }
  EXPECT_FALSE(PtInRect(TRect(5, 5, 5, 9), Point(5, 5)));  // empty rectangles contain nothing
}

TEST(Types, IntersectAndUnionFollowThePlatformRules) {
  TRect D(1, 1, 1, 1);
  EXPECT_TRUE(IntersectRect(D, Rect(0, 0, 10, 10), Rect(5, 5, 20, 20)));
  EXPECT_EQ(D, Rect(5, 5, 10, 10));
  // Touching or disjoint rectangles give the all-zero rectangle and False.
  D = Rect(1, 2, 3, 4);
  // The two share only the edge x = 10: the overlap would run from max(0, 10) to min(10, 20), a
  // width of 0. D starts out non-zero to show that a failed call still overwrites it.
  EXPECT_FALSE(IntersectRect(D, Rect(0, 0, 10, 10), Rect(10, 0, 20, 10)));
  EXPECT_EQ(D, TRect());
  EXPECT_EQ(TRect::Intersect(Rect(0, 0, 4, 4), Rect(8, 8, 9, 9)), TRect());

  // An empty side is ignored by the union.
  EXPECT_TRUE(UnionRect(D, Rect(0, 0, 0, 10), Rect(2, 3, 4, 5)));
  EXPECT_EQ(D, Rect(2, 3, 4, 5));
  EXPECT_EQ(TRect::Union(Rect(0, 0, 2, 2), Rect(5, 6, 7, 8)), Rect(0, 0, 7, 8));
  EXPECT_FALSE(UnionRect(D, TRect(), Rect(3, 3, 3, 9)));
  EXPECT_EQ(D, TRect());
}

// The result must itself be a rectangle, so a cut counts only if it spans the full height or
// width. The left strip covers 0 to 10 vertically and moves Left to 4; the hole spans neither
// direction and changes nothing.
TEST(Types, SubtractRectRemovesOnlyWholeSides) {
  struct Case {
    TRect Cut;
    TRect Expected;
  } Cases[] = {
      {Rect(0, 0, 4, 10), Rect(4, 0, 10, 10)},  // left strip
      {Rect(0, 6, 10, 12), Rect(0, 0, 10, 6)},  // bottom strip
      {Rect(2, 2, 4, 4), Rect(0, 0, 10, 10)},   // hole in the middle: unchanged
      {Rect(-1, -1, 11, 11), TRect()},          // all of it
  };
  for (const auto& C : Cases) {
    TRect D;
    SubtractRect(D, Rect(0, 0, 10, 10), C.Cut);
    EXPECT_EQ(D, C.Expected) << C.Cut.Left << "," << C.Cut.Top;
  }
}

TEST(Types, QRectConversionKeepsExclusiveEdges) {
  const TRect R(1, 2, 11, 22);
  const QRect Q = ToQRect(R);
  EXPECT_EQ(Q.width(), 10);
  EXPECT_EQ(Q.height(), 20);
  // QRect::right() is left + width - 1, here 1 + 10 - 1 = 10, while TRect has 11. Converting back
  // must add that 1 again; a default QRect, whose right and bottom are -1, thus becomes all zeros.
  EXPECT_EQ(Q.right(), 10);  // Qt's inclusive edge
  EXPECT_EQ(ToTRect(Q), R);
  EXPECT_EQ(ToTRect(QRect(QPoint(3, 4), QPoint(3, 4))), Rect(3, 4, 4, 5));  // one pixel
  EXPECT_EQ(ToTRect(QRect()), TRect());
  // An unnormalised rectangle survives the round trip.
  EXPECT_EQ(ToTRect(ToQRect(Rect(10, 10, 5, 5))), Rect(10, 10, 5, 5));
  EXPECT_EQ(ToTRectF(ToQRectF(R)), TRectF(R));
}

TEST(Types, RectMembersAndHelpers) {
  TRect R = Bounds(10, 20, 30, 40);
  EXPECT_EQ(R, Rect(10, 20, 40, 60));
  EXPECT_EQ(R.CenterPoint(), Point(25, 40));
  // The value fits halving the width first: 3 / 2 gives 1, and -3 + 1 = -2. Truncating (-3 + 0) /
  // 2 would give -1 instead.
  EXPECT_EQ(CenterPoint(Rect(-3, -3, 0, 0)), Point(-2, -2));  // halves truncate toward zero
  R.Inflate(2, 3);
  EXPECT_EQ(R, Rect(8, 17, 42, 63));
  R.SetLocation(0, 0);
  EXPECT_EQ(R, Rect(0, 0, 34, 46));
  TRect N(5, 6, 1, 2);
  EXPECT_TRUE(N.IsEmpty());
  N.NormalizeRect();
  EXPECT_EQ(N, Rect(1, 2, 5, 6));
  EXPECT_TRUE(Rect(0, 0, 10, 10).Contains(Rect(0, 0, 10, 10)));
  EXPECT_FALSE(Rect(0, 0, 10, 10).IntersectsWith(Rect(10, 0, 12, 10)));
  EXPECT_EQ(TRectF(0.4f, 0.5f, 2.5f, 3.6f).Round(), Rect(0, 0, 2, 4));  // halves to even
  // Despite its name it grows outward: 0.4 and 0.5 go down to 0 on the left and top, 2.5 and 3.6
  // go up to 3 and 4.
  EXPECT_EQ(TRectF(0.4f, 0.5f, 2.5f, 3.6f).Ceiling(), Rect(0, 0, 3, 4));
}

TEST(WinApi, MulDivRoundsHalfAwayFromZero) {
  // For example 75 * 120 / 96 = 93.75 gives 94. A result of -1 also reports a zero divisor or
  // overflow, and INT_MIN counts as overflow although it fits the type. The last row needs a
  // product wider than 32 bits.
  struct Case {
    Integer N, Num, Den, Expected;
  } Cases[] = {
      {10, 3, 2, 15},
      {5, 1, 2, 3},
      {-5, 1, 2, -3},
      {5, -1, 2, -3},
      {5, 1, -2, -3},
      {-5, 1, -2, 3},
      {7, 1, 3, 2},
      {8, 1, 3, 3},
      {75, 120, 96, 94},
      {1, 1, 0, -1},
      {INT_MAX, 2, 1, -1},
      {INT_MIN, 1, 1, -1},
      {INT_MAX, 1, 1, INT_MAX},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
  };
  for (const auto& C : Cases) EXPECT_EQ(MulDiv(C.N, C.Num, C.Den), C.Expected) << C.N << "*" << C.Num << "/" << C.Den;
}

TEST(WinApi, PackingOfWordsBytesAndColours) {
  EXPECT_EQ(MakeLong(0x1234, 0xABCD), LongInt(0xABCD1234));
  EXPECT_EQ(MakeWord(0x12, 0x34), 0x3412);
  // Negative coordinates travel as 16-bit words, -5 as 0xFFFB, so the readers must sign-extend; a
  // plain LoWord would yield 65531.
  const LPARAM L = MAKELPARAM(Word(-5), Word(7));
  EXPECT_EQ(GET_X_LPARAM(L), -5);
  EXPECT_EQ(GET_Y_LPARAM(L), 7);
  EXPECT_EQ(LoWord(LPARAM(-1)), 0xFFFF);
  EXPECT_EQ(HiWord(LPARAM(-65536)), 0xFFFF);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(MAKEWPARAM(0, Word(-120))), -120);
  const TMessage M(WM_KEYDOWN, MAKEWPARAM(VK_RETURN, 1), MAKELPARAM(3, KF_ALTDOWN));
  EXPECT_EQ(M.WParamLo(), VK_RETURN);
  EXPECT_EQ(M.LParamHi(), KF_ALTDOWN);
  EXPECT_EQ(RGB(0x11, 0x22, 0x33), 0x00332211u);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
  EXPECT_EQ(CM_MOUSEENTER, 0xB013u);
  EXPECT_EQ(CN_KEYDOWN, 0xBD00u);
}
