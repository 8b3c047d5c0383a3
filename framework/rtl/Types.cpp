/*
 * Carries the parts of the geometry types that need more than a few inline lines, and their
 * conversion to and from Qt. IntersectRect, UnionRect and SubtractRect do the rectangle work; the
 * TRect methods only forward to the first two. Those routines finish reading their sources before
 * they write Dst, so Dst may be one of the inputs. An empty or inverted rectangle counts as having
 * no area, and a result without area is stored as all zeros with a false return value.
 */
#include "framework/rtl/Types.h"

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <algorithm>
#include <cmath>

// Subtracts in double, so points far apart cannot overflow Integer. (0, 0) to (3, 4) gives 5.
double TPoint::Distance(const TPoint& P) const { return std::hypot(double(P.X) - X, double(P.Y) - Y); }

// Rounding of coordinates follows the runtime's Round: halves go to the even neighbour.
static Integer RoundCoord(Single V) { return Integer(std::nearbyint(double(V))); }

TPoint TPointF::Round() const { return TPoint(RoundCoord(X), RoundCoord(Y)); }
TPoint TPointF::Truncate() const { return TPoint(Integer(std::trunc(X)), Integer(std::trunc(Y))); }

TRect TRectF::Ceiling() const {
  return TRect(Integer(std::floor(Left)), Integer(std::floor(Top)), Integer(std::ceil(Right)),
               Integer(std::ceil(Bottom)));
}

// Edges round independently, so the size may change: 0.5 to 1.5 becomes 0 to 2.
TRect TRectF::Round() const { return TRect(RoundCoord(Left), RoundCoord(Top), RoundCoord(Right), RoundCoord(Bottom)); }

// Passes itself as both target and source, which works because IntersectRect builds its result in
// a local first.
void TRect::Intersect(const TRect& R) { IntersectRect(*this, *this, R); }
void TRect::Union(const TRect& R) { UnionRect(*this, *this, R); }

TRect TRect::Intersect(const TRect& R1, const TRect& R2) {
  TRect Result;
  IntersectRect(Result, R1, R2);
  return Result;
}

TRect TRect::Union(const TRect& R1, const TRect& R2) {
  TRect Result;
  UnionRect(Result, R1, R2);
  return Result;
}

bool IntersectRect(TRect& Dst, const TRect& R1, const TRect& R2) {
  const TRect R(std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
                std::min(R1.Bottom, R2.Bottom));
  // Rectangles that merely touch end up here: 0..10 and 10..20 give Left = Right = 10.
  if (R.IsEmpty()) {
    Dst = TRect();
    return false;
  }
  Dst = R;
  return true;
}

bool UnionRect(TRect& Dst, const TRect& R1, const TRect& R2) {
  const bool E1 = R1.IsEmpty(), E2 = R2.IsEmpty();
  if (E1 && E2) {
    Dst = TRect();
    return false;
  }
  // Without these two cases an all-zero rectangle would stretch the union to the origin.
  if (E1) {
    Dst = R2;
  } else if (E2) {
    Dst = R1;
  } else {
    Dst = TRect(std::min(R1.Left, R2.Left), std::min(R1.Top, R2.Top), std::max(R1.Right, R2.Right),
                std::max(R1.Bottom, R2.Bottom));
  }
  return true;
}

bool SubtractRect(TRect& Dst, const TRect& R1, const TRect& R2) {
  if (R1.IsEmpty()) {
    Dst = TRect();
    return false;
  }
  TRect Res = R1, Common;
  if (IntersectRect(Common, R1, R2)) {
    if (Common == R1) {
      Dst = TRect();
      return false;
    }
    // R2 spans the full height. With R1 = (0, 0, 10, 10) and R2 = (6, -5, 20, 20), Common is (6,
    // 0, 10, 10) and Res.Right becomes 6. A strip strictly inside R1 matches neither edge and
    // leaves R1 whole, since the remainder would be two rectangles.
    if (Common.Top == Res.Top && Common.Bottom == Res.Bottom) {
      if (Common.Left == Res.Left)
        Res.Left = Common.Right;
      else if (Common.Right == Res.Right)
        Res.Right = Common.Left;
    } else if (Common.Left == Res.Left && Common.Right == Res.Right) {
      if (Common.Top == Res.Top)
        Res.Top = Common.Bottom;
      else if (Common.Bottom == Res.Bottom)
        Res.Bottom = Common.Top;
    }
  }
  Dst = Res;
  return true;
}

bool OffsetRect(TRect& R, Integer DX, Integer DY) {
  R.Offset(DX, DY);
  return true;
}

bool InflateRect(TRect& R, Integer DX, Integer DY) {
  R.Inflate(DX, DY);
  return true;
}

bool SetRect(TRect& R, Integer Left, Integer Top, Integer Right, Integer Bottom) {
  R = TRect(Left, Top, Right, Bottom);
  return true;
}

bool SetRectEmpty(TRect& R) {
  R = TRect();
  return true;
}

bool CopyRect(TRect& Dst, const TRect& Src) {
  Dst = Src;
  return true;
}

// QRect stores an inclusive right()/bottom() (right() == x + width - 1); going through x/y/width/height
// keeps the exclusive edges exact, also for unnormalised rectangles.
QRect ToQRect(const TRect& R) { return QRect(R.Left, R.Top, R.Width(), R.Height()); }
TRect ToTRect(const QRect& R) { return TRect(R.x(), R.y(), R.x() + R.width(), R.y() + R.height()); }
QRectF ToQRectF(const TRect& R) { return QRectF(R.Left, R.Top, R.Width(), R.Height()); }
QRectF ToQRectF(const TRectF& R) { return QRectF(R.Left, R.Top, R.Width(), R.Height()); }
// QRectF's right() is x + width, already exclusive, so no correction by one is needed.
TRectF ToTRectF(const QRectF& R) {
  return TRectF(Single(R.left()), Single(R.top()), Single(R.right()), Single(R.bottom()));
}
QPoint ToQPoint(const TPoint& P) { return QPoint(P.X, P.Y); }
TPoint ToTPoint(const QPoint& P) { return TPoint(P.x(), P.y()); }
QPointF ToQPointF(const TPointF& P) { return QPointF(P.X, P.Y); }
TPointF ToTPointF(const QPointF& P) { return TPointF(Single(P.x()), Single(P.y())); }
QSize ToQSize(const TSize& S) { return QSize(S.cx, S.cy); }
TSize ToTSize(const QSize& S) { return TSize(S.width(), S.height()); }
