// Points, sizes and rectangles with the platform's conventions: a rectangle's Right and Bottom are
// exclusive (the first column and row outside it), so Width = Right - Left. Qt's QRect keeps an inclusive
// right()/bottom(); convert only through ToQRect/ToTRect below so the off-by-one lives in one place.
#pragma once

#include <utility>

#include "framework/rtl/System.h"

// Forward declarations are enough for the conversion prototypes at the end; code that calls or
// defines them needs the full Qt headers.
class QPoint;
class QPointF;
class QRect;
class QRectF;
class QSize;
class QSizeF;

struct TPoint {
  Integer X = 0;
  Integer Y = 0;
  constexpr TPoint() = default;
  constexpr TPoint(Integer AX, Integer AY) : X(AX), Y(AY) {}

  constexpr bool IsZero() const { return X == 0 && Y == 0; }
  constexpr void Offset(Integer DX, Integer DY) {
    X += DX;
    Y += DY;
  }
  // The coordinates are passed on by value, so P may be this very point: p.Offset(p) doubles both.
  constexpr void Offset(const TPoint& P) { Offset(P.X, P.Y); }
  constexpr void SetLocation(Integer AX, Integer AY) {
    X = AX;
    Y = AY;
  }
  constexpr TPoint Add(const TPoint& P) const { return TPoint(X + P.X, Y + P.Y); }
  constexpr TPoint Subtract(const TPoint& P) const { return TPoint(X - P.X, Y - P.Y); }
  double Distance(const TPoint& P) const;

  friend constexpr bool operator==(const TPoint& A, const TPoint& B) { return A.X == B.X && A.Y == B.Y; }
  friend constexpr TPoint operator+(const TPoint& A, const TPoint& B) { return A.Add(B); }
  friend constexpr TPoint operator-(const TPoint& A, const TPoint& B) { return A.Subtract(B); }
  // Mirrors the point through the origin: (3, -4) becomes (-3, 4).
  friend constexpr TPoint operator-(const TPoint& A) { return TPoint(-A.X, -A.Y); }
  constexpr TPoint& operator+=(const TPoint& P) {
    Offset(P);
    return *this;
  }
  constexpr TPoint& operator-=(const TPoint& P) {
    Offset(-P.X, -P.Y);
    return *this;
  }
};
using PPoint = TPoint*;

// Two 16-bit coordinates, as packed into a mouse message's LParam.
struct TSmallPoint {
  SmallInt x = 0;
  SmallInt y = 0;
  friend constexpr bool operator==(const TSmallPoint& A, const TSmallPoint& B) { return A.x == B.x && A.y == B.y; }
};

// An extent without a position. Nothing forces cx and cy to be positive.
struct TSize {
  Integer cx = 0;
  Integer cy = 0;
  constexpr TSize() = default;
  constexpr TSize(Integer ACx, Integer ACy) : cx(ACx), cy(ACy) {}
  constexpr Integer Width() const { return cx; }
  constexpr Integer Height() const { return cy; }
  // Both extents must be zero; (0, 5) is not zero although it covers no area.
  constexpr bool IsZero() const { return cx == 0 && cy == 0; }
  friend constexpr bool operator==(const TSize& A, const TSize& B) { return A.cx == B.cx && A.cy == B.cy; }
};

// Four independent edges. No constructor or setter orders them, so Left > Right is a possible
// state; IsEmpty treats it as empty and NormalizeRect repairs it.
struct TRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom)
      : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  // Takes two corners, unlike the next constructor, which takes an origin and a size. From (10,
  // 10), a second point (30, 30) gives Right = 30, while a width of 30 gives Right = 40.
  constexpr TRect(const TPoint& ATopLeft, const TPoint& ABottomRight)
      : Left(ATopLeft.X), Top(ATopLeft.Y), Right(ABottomRight.X), Bottom(ABottomRight.Y) {}
  constexpr TRect(const TPoint& Origin, Integer AWidth, Integer AHeight)
      : Left(Origin.X), Top(Origin.Y), Right(Origin.X + AWidth), Bottom(Origin.Y + AHeight) {}

  static constexpr TRect Empty() { return TRect(); }

  // Negative when the edges are inverted, so check IsEmpty before using it as a count.
  constexpr Integer Width() const { return Right - Left; }
  constexpr Integer Height() const { return Bottom - Top; }
  // Left stays put and Right moves; SetHeight does the same with Top and Bottom.
  constexpr void SetWidth(Integer Value) { Right = Left + Value; }
  constexpr void SetHeight(Integer Value) { Bottom = Top + Value; }
  constexpr TSize Size() const { return TSize(Width(), Height()); }
  constexpr void SetSize(const TSize& S) {
    SetWidth(S.cx);
    SetHeight(S.cy);
  }
  constexpr TPoint TopLeft() const { return TPoint(Left, Top); }
  constexpr TPoint BottomRight() const { return TPoint(Right, Bottom); }
  // Moves just this corner, so the size changes: (0, 0, 10, 10) with top-left set to (4, 4) is 6
  // by 6. Use SetLocation to keep the size.
  constexpr void SetTopLeft(const TPoint& P) {
    Left = P.X;
    Top = P.Y;
  }
  constexpr void SetBottomRight(const TPoint& P) {
    Right = P.X;
    Bottom = P.Y;
  }
  constexpr TPoint Location() const { return TopLeft(); }
  // Moves the rectangle so its top-left corner is (X, Y), keeping its size.
  constexpr void SetLocation(Integer X, Integer Y) { Offset(X - Left, Y - Top); }
  constexpr void SetLocation(const TPoint& P) { SetLocation(P.X, P.Y); }
  // Adds half the extent to the near edge instead of halving the sum of the edges. The division
  // drops the fraction of a non-negative width, so the result leans towards Left even below zero:
  // -3..0 gives 3 / 2 - 3 = -2, where halving the sum would give -1.
  constexpr TPoint CenterPoint() const { return TPoint((Right - Left) / 2 + Left, (Bottom - Top) / 2 + Top); }

  // Right and bottom edges are outside the rectangle.
  constexpr bool Contains(const TPoint& P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  // Shared edges count as contained, so a rectangle contains itself.
  constexpr bool Contains(const TRect& R) const {
    return Left <= R.Left && Right >= R.Right && Top <= R.Top && Bottom >= R.Bottom;
  }
  // The comparisons are strict because the far edges are exclusive: 0..10 and 10..20 share no
  // column and do not intersect.
  constexpr bool IntersectsWith(const TRect& R) const {
    return Left < R.Right && Right > R.Left && Top < R.Bottom && Bottom > R.Top;
  }
  // Uses <= so that inverted edges count as empty along with a zero width or height.
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }

  constexpr void Offset(Integer DX, Integer DY) {
    Left += DX;
    Right += DX;
    Top += DY;
    Bottom += DY;
  }
  // Shifts by P as a distance; to place the corner at P use SetLocation.
  constexpr void Offset(const TPoint& P) { Offset(P.X, P.Y); }
  // Moves both sides of an axis, so the width grows by 2 * DX. Negative values shrink and can
  // invert the rectangle: (0, 0, 10, 10) with DX = -6 gives Left = 6 and Right = 4, which IsEmpty
  // reports as empty.
  constexpr void Inflate(Integer DX, Integer DY) {
    Left -= DX;
    Top -= DY;
    Right += DX;
    Bottom += DY;
  }
  // One amount per side, in the order left, top, right, bottom; positive values push that side
  // outwards.
  constexpr void Inflate(Integer DL, Integer DT, Integer DR, Integer DB) {
    Left -= DL;
    Top -= DT;
    Right += DR;
    Bottom += DB;
  }
  // Swaps the edges of a rectangle given corner-first in the wrong order.
  constexpr void NormalizeRect() {
    // The axes are handled separately, so a rectangle dragged from bottom-left to top-right has
    // just its vertical edges swapped.
    if (Left > Right) std::swap(Left, Right);
    if (Top > Bottom) std::swap(Top, Bottom);
  }
  // Self becomes the common part (all zero when there is none).
  void Intersect(const TRect& R);
  // Self becomes the bounding rectangle; an empty side is ignored.
  void Union(const TRect& R);
  // The static forms leave both arguments unchanged. They drop the flag of the free routines, so
  // test IsEmpty on the result if it matters.
  static TRect Intersect(const TRect& R1, const TRect& R2);
  static TRect Union(const TRect& R1, const TRect& R2);

  friend constexpr bool operator==(const TRect& A, const TRect& B) {
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
  }
};
using PRect = TRect*;

struct TPointF {
  Single X = 0;
  Single Y = 0;
  constexpr TPointF() = default;
  constexpr TPointF(Single AX, Single AY) : X(AX), Y(AY) {}
  // Not explicit, so a TPoint can be passed where a TPointF is expected. Single precision holds
  // whole numbers exactly up to 16777216; larger coordinates may be rounded.
  constexpr TPointF(const TPoint& P) : X(Single(P.X)), Y(Single(P.Y)) {}
  TPoint Round() const;
  TPoint Truncate() const;
  // Exact comparison without a tolerance, so values reached by different calculations may differ
  // in the last bit.
  friend constexpr bool operator==(const TPointF& A, const TPointF& B) { return A.X == B.X && A.Y == B.Y; }
};

struct TSizeF {
  Single cx = 0;
  Single cy = 0;
  constexpr TSizeF() = default;
  constexpr TSizeF(Single ACx, Single ACy) : cx(ACx), cy(ACy) {}
  friend constexpr bool operator==(const TSizeF& A, const TSizeF& B) { return A.cx == B.cx && A.cy == B.cy; }
};

struct TRectF {
  Single Left = 0;
  Single Top = 0;
  Single Right = 0;
  Single Bottom = 0;
  constexpr TRectF() = default;
  constexpr TRectF(Single ALeft, Single ATop, Single ARight, Single ABottom)
      : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  // Implicit as well, with the same limit on exact whole numbers as the conversion from TPoint.
  constexpr TRectF(const TRect& R)
      : Left(Single(R.Left)), Top(Single(R.Top)), Right(Single(R.Right)), Bottom(Single(R.Bottom)) {}
  constexpr Single Width() const { return Right - Left; }
  constexpr Single Height() const { return Bottom - Top; }
  constexpr TPointF TopLeft() const { return TPointF(Left, Top); }
  constexpr TPointF BottomRight() const { return TPointF(Right, Bottom); }
  // No integer division here, so the fraction survives: 0..5 gives 2.5, where TRect gives 2.
  constexpr TPointF CenterPoint() const { return TPointF((Left + Right) / 2, (Top + Bottom) / 2); }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  // Half-open like the integer version: a point exactly on Right or Bottom is outside.
  constexpr bool Contains(const TPointF& P) const { return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom; }
  constexpr void Offset(Single DX, Single DY) {
    Left += DX;
    Right += DX;
    Top += DY;
    Bottom += DY;
  }
  constexpr void Inflate(Single DX, Single DY) {
    Left -= DX;
    Top -= DY;
    Right += DX;
    Bottom += DY;
  }
  // Needed before Contains or IsEmpty can give a useful answer for a rectangle whose corners came
  // in the wrong order.
  constexpr void NormalizeRect() {
    if (Left > Right) std::swap(Left, Right);
    if (Top > Bottom) std::swap(Top, Bottom);
  }
  // Smallest integer rectangle that covers this one.
  TRect Ceiling() const;
  // Edges rounded to the nearest integer.
  TRect Round() const;
  friend constexpr bool operator==(const TRectF& A, const TRectF& B) {
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
  }
};

// ---- the platform's free routines ----------------------------------------------------------------
constexpr TPoint Point(Integer X, Integer Y) { return TPoint(X, Y); }
// The casts keep the low 16 bits, so a coordinate outside -32768..32767 wraps: 40000 becomes
// -25536.
constexpr TSmallPoint SmallPoint(Integer X, Integer Y) { return TSmallPoint{SmallInt(X), SmallInt(Y)}; }
constexpr TSmallPoint PointToSmallPoint(const TPoint& P) { return SmallPoint(P.X, P.Y); }
// Widening loses nothing, so a point that fitted into 16 bits comes back unchanged from the round
// trip.
constexpr TPoint SmallPointToPoint(const TSmallPoint& P) { return TPoint(P.x, P.y); }
constexpr TPointF PointF(Single X, Single Y) { return TPointF(X, Y); }
constexpr TRect Rect(Integer Left, Integer Top, Integer Right, Integer Bottom) {
  return TRect(Left, Top, Right, Bottom);
}
constexpr TRect Rect(const TPoint& ATopLeft, const TPoint& ABottomRight) { return TRect(ATopLeft, ABottomRight); }
constexpr TRectF RectF(Single Left, Single Top, Single Right, Single Bottom) {
  return TRectF(Left, Top, Right, Bottom);
}
// A rectangle by its origin and size.
constexpr TRect Bounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Bounds(10, 20, 30, 40) gives the edges (10, 20, 40, 60); Rect with the same numbers would take
  // 30 and 40 as Right and Bottom.
  return TRect(ALeft, ATop, ALeft + AWidth, ATop + AHeight);
}
constexpr bool PointsEqual(const TPoint& A, const TPoint& B) { return A == B; }
// These wrappers forward to the methods, so the exclusive edges and the meaning of empty are
// decided in one place.
constexpr bool PtInRect(const TRect& R, const TPoint& P) { return R.Contains(P); }
constexpr bool IsRectEmpty(const TRect& R) { return R.IsEmpty(); }
constexpr bool EqualRect(const TRect& A, const TRect& B) { return A == B; }
constexpr TPoint CenterPoint(const TRect& R) { return R.CenterPoint(); }
constexpr Integer RectWidth(const TRect& R) { return R.Width(); }
constexpr Integer RectHeight(const TRect& R) { return R.Height(); }

// Win32-style: the result goes to the first argument, the return value says whether it is non-empty.
bool IntersectRect(TRect& Dst, const TRect& R1, const TRect& R2);
// False only when both sources are empty.
bool UnionRect(TRect& Dst, const TRect& R1, const TRect& R2);
// Dst = R1 minus R2 when R2 cuts a whole side off R1; otherwise R1 unchanged.
bool SubtractRect(TRect& Dst, const TRect& R1, const TRect& R2);
// This and the four routines after it return true whatever the outcome, even if the rectangle ends
// up empty; the value says nothing about emptiness.
bool OffsetRect(TRect& R, Integer DX, Integer DY);
bool InflateRect(TRect& R, Integer DX, Integer DY);
bool SetRect(TRect& R, Integer Left, Integer Top, Integer Right, Integer Bottom);
bool SetRectEmpty(TRect& R);
bool CopyRect(TRect& Dst, const TRect& Src);

// ---- Qt conversions ------------------------------------------------------------------------------
QRect ToQRect(const TRect& R);
// Inverse of ToQRect: (0, 0, 10, 10) becomes a QRect of width 10 with right() = 9, and comes back
// with Right = 10.
TRect ToTRect(const QRect& R);
QRectF ToQRectF(const TRect& R);
QRectF ToQRectF(const TRectF& R);
// Narrows from qreal to Single, so a QRectF may not survive a round trip bit for bit.
TRectF ToTRectF(const QRectF& R);
QPoint ToQPoint(const TPoint& P);
TPoint ToTPoint(const QPoint& P);
QPointF ToQPointF(const TPointF& P);
TPointF ToTPointF(const QPointF& P);
QSize ToQSize(const TSize& S);
TSize ToTSize(const QSize& S);
