// Classic (unthemed) control drawing: DrawEdge and DrawFrameControl in the active style's system colours.
#include <QPainter>
#include <QPainterPath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/GraphicsInternal.h"
#include "framework/graphics/WinGdi.h"

using namespace graphics_detail;

namespace {
// The 0xFF high byte marks the low bits as a system colour index rather than an RGB value, so
// index 15 becomes 0xFF00000F.
QColor SysQ(Integer Index) { return ColorToQColor(TColor(0xFF000000 | Index)); }

// One ring of an edge: top and left in TL, bottom and right in BR, only on the sides in Flags.
void EdgeRing(QPainter* P, const QRect& R, const QColor& TL, const QColor& BR, UINT Flags) {
  if (R.width() <= 0 || R.height() <= 0) return;
  const int l = R.left(), t = R.top(), r = R.left() + R.width() - 1, b = R.top() + R.height() - 1;
  // The top row and left column stop one pixel short where a right or bottom side is also drawn,
  // so those two corners belong to BR. With all sides on a 10x5 ring at 0,0, the top covers x 0 to
  // 8 and the right column owns x 9.
  if (Flags & BF_TOP) P->fillRect(QRect(l, t, R.width() - ((Flags & BF_RIGHT) ? 1 : 0), 1), TL);
  if (Flags & BF_LEFT) P->fillRect(QRect(l, t, 1, R.height() - ((Flags & BF_BOTTOM) ? 1 : 0)), TL);
  if (Flags & BF_BOTTOM) P->fillRect(QRect(l, b, R.width(), 1), BR);
  if (Flags & BF_RIGHT) P->fillRect(QRect(r, t, 1, R.height()), BR);
}

// Moves in only the sides that were drawn; an undrawn side stays put, so the next ring or the fill
// still reaches it. The result can have a zero or negative size, which EdgeRing and the middle
// fill check for.
QRect Shrink(const QRect& R, UINT Flags) {
  return R.adjusted((Flags & BF_LEFT) ? 1 : 0, (Flags & BF_TOP) ? 1 : 0, (Flags & BF_RIGHT) ? -1 : 0,
                    (Flags & BF_BOTTOM) ? -1 : 0);
}

// A check mark, bullet or glyph line in the given colour, scaled to R.
void CheckMark(QPainter* P, const QRect& R, const QColor& C) {
  // The mark is laid out in a centred square on the shorter side: in a 13x17 area s is 13 and the
  // square starts 2 pixels down.
  const double s = std::min(R.width(), R.height());
  const QPointF o(R.left() + (R.width() - s) / 2.0, R.top() + (R.height() - s) / 2.0);
  QPainterPath path;
  path.moveTo(o + QPointF(s * 0.18, s * 0.50));
  path.lineTo(o + QPointF(s * 0.40, s * 0.72));
  path.lineTo(o + QPointF(s * 0.82, s * 0.28));
  P->save();
  P->setRenderHint(QPainter::Antialiasing, true);
  P->setPen(QPen(C, std::max(1.5, s / 7.0), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
  P->setBrush(Qt::NoBrush);
  P->drawPath(path);
  P->restore();
}

// Dir is where the tip points: 0 up, 1 down, 2 left, anything else right. The base is 2s long and
// the depth s, so a 16x16 area gives a triangle 8 by 4.
void Triangle(QPainter* P, const QRect& R, int Dir, const QColor& C) {
  const double s = std::max(2.0, std::min(R.width(), R.height()) / 4.0);
  // QRectF gives the true centre, 8.0 for a width of 16 from 0, where the integer QRect centre
  // would round to 7.
  const QPointF c = QRectF(R).center();
  QPolygonF tri;
  switch (Dir) {
    case 0:
      tri << QPointF(c.x() - s, c.y() + s / 2) << QPointF(c.x() + s, c.y() + s / 2) << QPointF(c.x(), c.y() - s / 2);
      break;
    case 1:
      tri << QPointF(c.x() - s, c.y() - s / 2) << QPointF(c.x() + s, c.y() - s / 2) << QPointF(c.x(), c.y() + s / 2);
      break;
    case 2:
      tri << QPointF(c.x() + s / 2, c.y() - s) << QPointF(c.x() + s / 2, c.y() + s) << QPointF(c.x() - s / 2, c.y());
      break;
    default:
      tri << QPointF(c.x() - s / 2, c.y() - s) << QPointF(c.x() - s / 2, c.y() + s) << QPointF(c.x() + s / 2, c.y());
      break;
  }
  P->save();
  P->setRenderHint(QPainter::Antialiasing, true);
  P->setPen(Qt::NoPen);
  P->setBrush(C);
  P->drawPolygon(tri);
  P->restore();
}
}  // namespace

BOOL DrawEdge(HDC DC, TRect* Rect, UINT Edge, UINT Flags) {
  if (!DC || !Rect) return 0;
  QPainter* p = DC->Painter();
  if (!p) return 0;
  // Normalising works on a copy, so the caller's rectangle changes only through BF_ADJUST.
  TRect nr = *Rect;
  nr.NormalizeRect();
  QRect r(nr.Left, nr.Top, nr.Width(), nr.Height());
  const bool soft = Flags & BF_SOFT;
  const bool flat = Flags & BF_FLAT, mono = Flags & BF_MONO;
  // A diagonal edge is a single line and returns early: BF_MIDDLE and BF_ADJUST have no effect
  // with it.
  if (Flags & BF_DIAGONAL) {
    const QColor c = SysQ((Edge & (BDR_SUNKENOUTER | BDR_SUNKENINNER)) ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    p->setPen(c);
    const int l = r.left(), t = r.top(), rr = r.right(), b = r.bottom();
    if ((Flags & BF_RECT) == BF_DIAGONAL_ENDTOPRIGHT || (Flags & BF_RECT) == BF_DIAGONAL_ENDBOTTOMLEFT)
      p->drawLine(l, b, rr, t);
    else
      p->drawLine(l, t, rr, b);
    return 1;
  }
  // Outer ring, then inner ring, each one pixel.
  const UINT outer = Edge & BDR_OUTER, inner = Edge & BDR_INNER;
  QColor tl, br;
  if (outer) {
    // Mono is tested before flat here and in the inner ring, so it wins when both are set.
    if (mono) {
      tl = br = SysQ(COLOR_WINDOWFRAME);
    } else if (flat) {
      tl = br = SysQ(COLOR_BTNSHADOW);
    } else if (outer & BDR_RAISEDOUTER) {
      // BF_SOFT swaps the two light tones of a raised edge: the highlight moves to the outer ring
      // and COLOR_3DLIGHT to the inner one.
      tl = SysQ(soft ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT);
      br = SysQ(COLOR_3DDKSHADOW);
    } else {
      tl = SysQ(COLOR_BTNSHADOW);
      br = SysQ(COLOR_BTNHIGHLIGHT);
    }
    EdgeRing(p, r, tl, br, Flags);
    // Shrinking must follow the drawing, as the inner ring and the fill use what is left of r.
    // Without an outer ring, the inner one sits on the rectangle's own border.
    r = Shrink(r, Flags);
  }
  if (inner) {
    if (mono || flat) {
      tl = br = SysQ(mono ? COLOR_WINDOW : COLOR_BTNFACE);
    } else if (inner & BDR_RAISEDINNER) {
      tl = SysQ(soft ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT);
      br = SysQ(COLOR_BTNSHADOW);
    } else {
      tl = SysQ(COLOR_3DDKSHADOW);
      br = SysQ(COLOR_3DLIGHT);
    }
    EdgeRing(p, r, tl, br, Flags);
    r = Shrink(r, Flags);
  }
  if ((Flags & BF_MIDDLE) && r.width() > 0 && r.height() > 0) p->fillRect(r, SysQ(mono ? COLOR_WINDOW : COLOR_BTNFACE));
  // Hands back the area inside the rings: 0,0,20,20 with both rings on all sides becomes
  // 2,2,18,18. The clamp keeps a rectangle too small for its rings from coming back inverted; a
  // 1x1 one ends as 2,2,2,2.
  if (Flags & BF_ADJUST)
    *Rect = TRect(r.left(), r.top(), r.left() + std::max(0, r.width()), r.top() + std::max(0, r.height()));
  return 1;
}

BOOL DrawFrameControl(HDC DC, TRect* Rect, UINT Type, UINT State) {
  if (!DC || !Rect) return 0;
  QPainter* p = DC->Painter();
  if (!p) return 0;
  TRect nr = *Rect;
  nr.NormalizeRect();
  const QRect r(nr.Left, nr.Top, nr.Width(), nr.Height());
  // Nothing to draw counts as success, and this is decided before Type is looked at.
  if (r.isEmpty()) return 1;
  const bool inactive = State & DFCS_INACTIVE;
  // Checked counts as pushed, so a checked push button looks held down. Radio buttons and check
  // boxes therefore test DFCS_PUSHED themselves where only a real press matters.
  const bool pushed = State & (DFCS_PUSHED | DFCS_CHECKED);
  const bool flat = State & (DFCS_FLAT | DFCS_MONO);
  const QColor glyph = SysQ(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
  // Paints a button face and returns the area for its glyph: 2 pixels in on each side, and one
  // pixel right and down when pushed. A 16x16 button at 0,0 gives 12x12 at 2,2, or at 3,3 when
  // pushed.
  auto button = [&](const QRect& B) {
    TRect t(B.left(), B.top(), B.left() + B.width(), B.top() + B.height());
    // A flat raised button gets its ring in COLOR_BTNFACE, the same as its fill, so a border shows
    // only once it is pushed.
    if (flat)
      DrawEdge(DC, &t, pushed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE | BF_FLAT);
    else
      DrawEdge(DC, &t, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | (pushed ? 0 : BF_SOFT));
    // The translucent tint goes over the face before the caller draws a glyph, so the glyph keeps
    // its full colour.
    if (State & DFCS_HOT) {
      QPainter* q = DC->Painter();
      QColor h = SysQ(COLOR_HOTLIGHT);
      h.setAlpha(40);
      q->fillRect(B.adjusted(2, 2, -2, -2), h);
    }
    return QRect(B.adjusted(2, 2, -2, -2)).translated(pushed ? 1 : 0, pushed ? 1 : 0);
  };
  switch (Type) {
    case DFC_BUTTON: {
      const UINT kind = State & 0xFF;
      if (kind & DFCS_BUTTONPUSH) {
        button(r);
      } else if (kind & (DFCS_BUTTONRADIO | DFCS_BUTTONRADIOIMAGE | DFCS_BUTTONRADIOMASK)) {
        const int s = std::min(r.width(), r.height());
        // The half-pixel offset and the size of s - 1 keep the one-pixel outline inside the
        // square: for s = 13 the path runs from 0.5 to 12.5 and the stroke covers 0 to 13.
        const QRectF c(r.left() + (r.width() - s) / 2.0 + 0.5, r.top() + (r.height() - s) / 2.0 + 0.5, s - 1, s - 1);
        p->save();
        p->setRenderHint(QPainter::Antialiasing, true);
        p->setPen(SysQ(flat ? COLOR_BTNSHADOW : COLOR_3DDKSHADOW));
        p->setBrush(SysQ(inactive || (State & DFCS_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW));
        p->drawEllipse(c);
        if (State & DFCS_CHECKED) {
          p->setPen(Qt::NoPen);
          p->setBrush(SysQ(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
          // An inset of 30% on each side leaves a dot about 4 pixels wide for s = 13.
          p->drawEllipse(c.adjusted(s * 0.3, s * 0.3, -s * 0.3, -s * 0.3));
        }
        p->restore();
      } else {  // check box (also 3-state)
        const int s = std::min(r.width(), r.height());
        const QRect box(r.left() + (r.width() - s) / 2, r.top() + (r.height() - s) / 2, s, s);
        TRect t(box.left(), box.top(), box.left() + s, box.top() + s);
        // A checked 3-state box stands for the undetermined state: it keeps its mark, but in grey
        // on the button face colour.
        const bool grayed = (kind & DFCS_BUTTON3STATE) && (State & DFCS_CHECKED);
        if (flat) {
          p->fillRect(box, SysQ(COLOR_BTNSHADOW));
          p->fillRect(box.adjusted(1, 1, -1, -1), SysQ(inactive || grayed ? COLOR_BTNFACE : COLOR_WINDOW));
        } else {
          // BF_ADJUST shrinks t to the inside of the sunken edge, which the fill below relies on;
          // a 13x13 box leaves 9x9.
          DrawEdge(DC, &t, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
          p = DC->Painter();
          p->fillRect(QRect(t.Left, t.Top, t.Width(), t.Height()),
                      SysQ(inactive || grayed || (State & DFCS_PUSHED) ? COLOR_BTNFACE : COLOR_WINDOW));
        }
        if (State & DFCS_CHECKED)
          CheckMark(p, box.adjusted(2, 2, -2, -2), SysQ(inactive || grayed ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      }
      break;
    }
    case DFC_SCROLL: {
      const UINT kind = State & 0xFF;
      if (kind == DFCS_SCROLLSIZEGRIP || kind == DFCS_SCROLLSIZEGRIPRIGHT) {
        p->fillRect(r, SysQ(COLOR_BTNFACE));
        const int n = std::min(r.width(), r.height());
        // The right-to-left grip leans the other way: its stripes run down to the bottom-left corner.
        const bool mirrored = kind == DFCS_SCROLLSIZEGRIPRIGHT;
        auto stripe = [&](int k) {
          if (mirrored)
            p->drawLine(r.left() + k, r.bottom(), r.left(), r.bottom() - k);
          else
            p->drawLine(r.right() - k, r.bottom(), r.right(), r.bottom() - k);
        };
        // Each group of four offsets from the corner has shadow at k - 2 and k - 1, highlight at
        // k, and one offset left in the face colour. For n = 16 the highlights fall at 2, 6, 10
        // and 14.
        for (int k = 2; k < n; k += 4) {
          p->setPen(SysQ(COLOR_BTNHIGHLIGHT));
          stripe(k);
          p->setPen(SysQ(COLOR_BTNSHADOW));
          stripe(k - 1);
          stripe(k - 2);
        }
      } else {
        const QRect g = button(r);
        p = DC->Painter();
        // Any kind not named here gets the down arrow.
        const int dir = kind == DFCS_SCROLLUP ? 0 : kind == DFCS_SCROLLLEFT ? 2 : kind == DFCS_SCROLLRIGHT ? 3 : 1;
        Triangle(p, g, dir, glyph);
      }
      break;
    }
    case DFC_CAPTION: {
      const QRect g = button(r).adjusted(1, 1, -1, -1);
      p = DC->Painter();
      p->save();
      // The stroke grows with the button, one pixel per 8 of glyph height, and never drops below
      // one.
      p->setPen(QPen(glyph, std::max(1, g.height() / 8)));
      switch (State & 0xFF) {
        case DFCS_CAPTIONCLOSE:
          p->setRenderHint(QPainter::Antialiasing, true);
          p->drawLine(QPointF(g.left() + 1, g.top() + 1), QPointF(g.right(), g.bottom()));
          p->drawLine(QPointF(g.left() + 1, g.bottom()), QPointF(g.right(), g.top() + 1));
          break;
        case DFCS_CAPTIONMIN:
          p->fillRect(QRect(g.left() + 1, g.bottom() - 1, g.width() - 2, 2), glyph);
          break;
        case DFCS_CAPTIONMAX:
          // An outlined QRect paints one pixel past its right and bottom, hence -2 there against 1
          // at the top left: both margins come out as one pixel.
          p->drawRect(g.adjusted(1, 1, -2, -2));
          p->fillRect(QRect(g.left() + 1, g.top() + 1, g.width() - 2, 2), glyph);
          break;
        case DFCS_CAPTIONRESTORE:
          // Two overlapping outlines, the first towards the top right and the second towards the
          // bottom left, each cut back by a third of the glyph area.
          p->drawRect(g.adjusted(g.width() / 3, 1, -2, -g.height() / 3));
          p->drawRect(g.adjusted(1, g.height() / 3, -g.width() / 3, -2));
          break;
        // Other caption kinds show a question mark, sized to the glyph area but at least 6 pixels
        // high. It is left out if SetPainterFont returns false.
        default: {
          QFont f = DC->Font()->QtFont();
          f.setPixelSize(std::max(6, g.height()));
          f.setBold(true);
          if (SetPainterFont(p, f)) p->drawText(g, Qt::AlignCenter, QStringLiteral("?"));
          break;
        }
      }
      p->restore();
      break;
    }
    // Menu glyphs are drawn straight onto what is already there, with no face or edge.
    case DFC_MENU:
    case DFC_POPUPMENU: {
      switch (State & 0xFF) {
        case DFCS_MENUCHECK:
          CheckMark(p, r, glyph);
          break;
        case DFCS_MENUBULLET: {
          p->save();
          p->setRenderHint(QPainter::Antialiasing, true);
          p->setPen(Qt::NoPen);
          p->setBrush(glyph);
          const double s = std::min(r.width(), r.height()) / 3.0;
          // The size s is the diameter, a third of the shorter side, while drawEllipse takes
          // radii.
          p->drawEllipse(QRectF(r).center(), s / 2, s / 2);
          p->restore();
          break;
        }
        case DFCS_MENUARROWRIGHT:
          // This arrow points left, as submenus in right-to-left menus open to that side.
          Triangle(p, r, 2, glyph);
          break;
        default:
          Triangle(p, r, 3, glyph);
          break;
      }
      break;
    }
    default:
      return 0;
  }
  return 1;
}
