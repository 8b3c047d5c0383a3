// Edit-button glyphs and faces (drop-down, ellipsis, up/down, plus, minus, check box, triangle arrows),
// themed or classic, flat or 3-D, and the cache of rendered button bitmaps.
#include <algorithm>
#include <memory>

#include "framework/controls/Messages.h"
#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "grid/base/ToolCtrlsEh.h"

// Draws the grid's buttons and check boxes and, when UseButtonsBitmapCacheEh is set, reuses
// rendered images. The public drawing routines ask ThemesEnabledEh and pass the answer down as
// Themed. DrawButtonControl splits a control into parts, and a part is either drawn by
// DrawButtonGlyph or DrawCheckBox or copied from the cache, which renders a missing image through
// the public routines. The flat classic look comes from drawing the native frame larger than its
// clip and adding a thin edge once the clip is restored. Cached images stay as first rendered
// until the cache is cleared.
IMPLEMENT_CLASS(TButtonBitmapInfoBitmapEh, TObject)
IMPLEMENT_CLASS(TButtonsBitmapCache, TObjectList)

bool UseButtonsBitmapCacheEh = false;
Integer DefaultCheckBoxWidth = 13, DefaultCheckBoxHeight = 13;
Integer DefaultCheckBoxWidthM1 = 12, DefaultCheckBoxHeightM1 = 12;

namespace {
// A plain pointer: the unit's shutdown may run from another file's static destructor.
TButtonsBitmapCache* GButtonsBitmapCache = nullptr;

TThemedElementDetails Element(TThemedButton B) { return TCustomStyleServices::GetElementDetails(B); }
TThemedElementDetails Element(TThemedComboBox B) { return TCustomStyleServices::GetElementDetails(B); }
TThemedElementDetails Element(TThemedScrollBar B) { return TCustomStyleServices::GetElementDetails(B); }

// Index of the state in the four-state element families: normal, hot, pressed, disabled.
Integer StateIndex(bool Enabled, bool Active, bool Pressed) {
  // Disabled outranks pressed and pressed outranks hot, so a disabled button that is also pressed
  // gives 3. The result indexes the element tables below, whose entries must keep this order.
  if (!Enabled) return 3;
  if (Pressed) return 2;
  return Active ? 1 : 0;
}

// The face of a push button, themed or classic; returns the content area. Flat themed buttons take the
// tool-bar look (hot at rest); flat classic ones are a plain fill, framed when Active (FrameWhenActive).
TRect DrawFace(TCanvas* Canvas, const TRect& R, bool Enabled, bool Active, bool Flat, bool Pressed, bool Themed,
               bool FrameWhenActive) {
  if (Themed) {
    Integer S = StateIndex(Enabled, Active, Pressed);
    if (Flat && S == 0) S = 1;
    static const TThemedButton States[] = {tbPushButtonNormal, tbPushButtonHot, tbPushButtonPressed,
                                           tbPushButtonDisabled};
    StyleServices()->DrawElement(Canvas->Handle(), Element(States[S]), R);
    TRect C = R;
    InflateRect(C, -2, -2);
    return C;
  }
  Canvas->Brush()->SetColor(clBtnFace);
  Canvas->Brush()->SetStyle(bsSolid);
  TRect C = R;
  if (!Flat) {
    DrawEdge(Canvas->Handle(), &C, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
    C = R;
    InflateRect(C, -2, -2);
    return C;
  }
  // Only the edge is drawn, without BF_MIDDLE, so the inside keeps what was already on the canvas.
  // The flat content area loses one pixel a side instead of two.
  if (FrameWhenActive && Active) {
    DrawEdge(Canvas->Handle(), &C, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    C = R;
  } else {
    Canvas->FillRect(R);
  }
  InflateRect(C, -1, -1);
  return C;
}

void FillBox(TCanvas* Canvas, Integer X, Integer Y, Integer W, Integer H, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->FillRect(TRect(X, Y, X + W, Y + H));
}

// The two colours of the themed glyph gradient.
void GlyphGradient(bool Enabled, TColor& From, TColor& To) {
  if (Enabled) {
    From = cl3DDkShadow;
    To = MixColorsByPercentEh(From, clBlack, 30);
  } else {
    From = clGrayText;
    To = MixColorsByPercentEh(From, clWhite, 30);
  }
}

// A box drawn in the glyph colour: filled (classic) or as graded rows (themed).
void GlyphBox(TCanvas* Canvas, Integer X, Integer Y, Integer W, Integer H, bool Enabled, bool Themed) {
  if (!Themed) {
    FillBox(Canvas, X, Y, W, H, Enabled ? clBtnText : clBtnShadow);
    return;
  }
  TColor From, To;
  GlyphGradient(Enabled, From, To);
  std::vector<TPoint> Rows;
  for (Integer I = 0; I < H; ++I) {
    Rows.push_back(TPoint(0, I));
    Rows.push_back(TPoint(W, I));
  }
  DrawGradientLinesEh(Canvas, TPoint(X, Y), Rows, From, To);
}

// Disabled glyphs are embossed: a highlight pass moved by (1, 1) under the shadow pass.
template <class F>
void EmbossedGlyph(TCanvas* Canvas, bool Enabled, bool Themed, F Boxes) {
  // Boxes receives the drawing step as a callback, so one layout serves both passes. The highlight
  // must come first, because the glyph itself then covers the part where they overlap.
  if (!Enabled)
    Boxes([&](Integer X, Integer Y, Integer W, Integer H) { FillBox(Canvas, X + 1, Y + 1, W, H, clBtnHighlight); });
  Boxes([&](Integer X, Integer Y, Integer W, Integer H) { GlyphBox(Canvas, X, Y, W, H, Enabled, Themed); });
}

TRect GlyphContent(TCanvas* Canvas, const TRect& R, bool Enabled, bool Active, bool Flat, bool Pressed, bool DrawBack,
                   bool Themed) {
  if (DrawBack) return DrawFace(Canvas, R, Enabled, Active, Flat, Pressed, Themed, false);
  TRect C = R;
  // Gives the same inset that DrawFace would return, 1 for flat classic and 2 otherwise, so the
  // glyph stays in place whether or not the face is drawn.
  const Integer D = (Flat && !Themed) ? 1 : 2;
  InflateRect(C, -D, -D);
  return C;
}

void DrawEllipsis(TCanvas* Canvas, const TRect& R, const TRect& C, bool Enabled, bool Pressed, bool Themed) {
  // Dot size and gap follow the button's width, so that small buttons keep three distinct dots.
  const Integer Sz = R.Width() > 7 ? 2 : 1;
  const Integer Gap = R.Width() < 12 ? 1 : 2;
  Integer X = C.Left + C.Width() / 2 - Sz / 2;
  Integer Y = C.Top + C.Height() / 2 - Sz / 2;
  if (Pressed) {
    ++X;
    ++Y;
  }
  EmbossedGlyph(Canvas, Enabled, Themed, [&](auto Box) {
    // X is the left side of the middle dot. For a button 17 wide the dots are 2 wide with a gap of
    // 2, so they start at X - 4, X and X + 4 and span 10 pixels.
    for (Integer K = -1; K <= 1; ++K) Box(X + K * (Sz + Gap), Y, Sz, Sz);
  });
}

void DrawPlusMinus(TCanvas* Canvas, const TRect& C, bool Plus, bool Enabled, bool Flat, bool Pressed, bool Themed) {
  const Integer S = std::min(C.Width(), C.Height());
  Integer L = std::max(S * 4 / 7, 1);
  const Integer T = std::max(L / 3, 1);
  if ((L & 1) != (S & 1)) L += Flat ? -1 : 1;
  // For a plus, length and thickness must be both odd or both even, or the crossing would sit off
  // centre; this outranks the match with S made above. S = 13 gives L = 7 and T = 2, so L becomes
  // 6, Off is 2 and each arm shows 2 pixels.
  if (Plus && (L & 1) != (T & 1)) L += S < 12 ? 1 : -1;
  // A flat minus with S = 2 starts at L = 1 and drops to 0 above, so the length is held at 1.
  L = std::max(L, 1);
  Integer X = C.Left + (C.Width() - L) / 2;
  Integer Y = C.Top + (C.Height() - T) / 2;
  if (Pressed) {
    ++X;
    ++Y;
  }
  const Integer Off = L / 2 - T / 2;
  EmbossedGlyph(Canvas, Enabled, Themed, [&](auto Box) {
    Box(X, Y, L, T);
    if (Plus) Box(X + Off, Y - Off, T, L);
  });
}

// The triangle arrow of the alternative drop-down and up/down styles.
void DrawTriangle(TCanvas* Canvas, const TRect& R, bool Up, bool Enabled, bool Pressed, bool Themed) {
  const Integer M = std::min(R.Width(), R.Height());
  // The width is odd in every case, so each row can lose one pixel on both sides and the shape
  // ends in a single pixel: W = 7 gives H = 4 and rows of 7, 5, 3 and 1.
  const Integer W = M >= 19 ? 9 : M >= 16 ? 7 : (M > 11 || Themed) ? 5 : 3;
  const Integer H = W / 2 + 1;
  Integer X0 = R.Left + (R.Width() - W) / 2;
  Integer Y0 = R.Top + (R.Height() - H) / 2;
  if (Pressed) {
    ++X0;
    ++Y0;
  }
  TColor From = Enabled ? clWindowText : clGrayText, To = From;
  if (Themed) {
    GlyphGradient(Enabled, From, To);
    // Rows are coloured from top to bottom, so swapping the ends keeps the base and the tip in the
    // same colours for both directions.
    if (Up) std::swap(From, To);
  }
  const double Steps = double(std::max(H - 1, 1));
  for (Integer I = 0; I < H; ++I) {
    const Integer A = Up ? W / 2 - I : I;
    const Integer B = Up ? W / 2 + I + 1 : W - I;
    const TColor C = Themed ? MixColorsByPercentEh(From, To, 100.0 * I / Steps) : From;
    FillBox(Canvas, X0 + A, Y0 + I, B - A, 1, C);
  }
}

UINT FrameFlags(bool Enabled, bool Flat, bool Pressed) {
  UINT F = 0;
  if (Pressed) F |= DFCS_PUSHED;
  if (Flat) F |= DFCS_FLAT;
  if (!Enabled) F |= DFCS_INACTIVE;
  return F;
}

// Keeps the canvas's clipping over a scope that narrows it.
class TClipScope {
 public:
  // SaveDC stores the whole device context state, not just the clip, so what is selected into it
  // inside the scope is also undone by Restore.
  explicit TClipScope(TCanvas* Canvas) : FCanvas(Canvas) { FSaved = SaveDC(Canvas->Handle()); }
  ~TClipScope() { Restore(); }
  void Restore() {
    if (FSaved) RestoreDC(FCanvas->Handle(), FSaved);
    // Clearing the id makes a second call do nothing, so the destructor can follow an early
    // Restore.
    FSaved = 0;
  }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;

 private:
  TCanvas* FCanvas;
  Integer FSaved = 0;
};

void Intersect(TCanvas* Canvas, const TRect& R) {
  IntersectClipRect(Canvas->Handle(), R.Left, R.Top, R.Right, R.Bottom);
}

TRect CenteredSquare(const TRect& R) {
  const Integer S = std::min(R.Width(), R.Height());
  const Integer L = R.Left + (R.Width() - S) / 2, T = R.Top + (R.Height() - S) / 2;
  return TRect(L, T, L + S, T + S);
}

void FrameIn(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->FrameRect(R);
}

// The cached bitmap of one button (or half), stretched over Target.
void DrawCached(TCanvas* Canvas, const TRect& Target, TButtonBitmapInfoEh Info) {
  // Info is a copy, so the caller's record is not given a size. As the bitmap gets the size of
  // Target, StretchBlt normally copies it one to one.
  Info.Size = RectSize(Target);
  TBitmap* B = ButtonsBitmapCache()->GetButtonBitmap(Info);
  StretchBlt(Canvas->Handle(), Target.Left, Target.Top, Target.Width(), Target.Height(), B->Canvas()->Handle(), 0, 0,
             B->Width(), B->Height(), SRCCOPY);
}
}  // namespace

// ---- public routines -------------------------------------------------------------------------------------------

TPoint RectSize(const TRect& Rect) { return TPoint(Rect.Width(), Rect.Height()); }

void DrawButtonFaceEh(TCanvas* Canvas, const TRect& ARect, TColor BackColor, bool Enabled, bool Active, bool Flat,
                      bool Pressed) {
  const bool Themed = ThemesEnabledEh();
  // Themed elements can be partly transparent, so BackColor has to be laid down first; clNone
  // leaves the existing pixels under them.
  if (Themed && BackColor != clNone) FillBox(Canvas, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), BackColor);
  DrawFace(Canvas, ARect, Enabled, Active, Flat, Pressed, Themed, true);
}

void DrawImageButtonFaceEh(TCanvas* Canvas, const TRect& ARect, TColor BackColor, bool Pressed, bool Flat, bool Active,
                           bool Enabled) {
  const bool Themed = ThemesEnabledEh();
  TClipScope Clip(Canvas);
  TRect R = ARect;
  if (Flat && !Themed) {
    if (Active) Intersect(Canvas, TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1));
    InflateRect(R, Active ? 1 : 2, Active ? 1 : 2);
  }
  if (Themed && BackColor != clNone) FillBox(Canvas, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), BackColor);
  DrawFace(Canvas, R, Enabled, Active, Flat, Pressed, Themed, false);
  Clip.Restore();
  if (Flat && !Themed && Active) {
    TRect E = ARect;
    DrawEdge(Canvas->Handle(), &E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
}

void DrawButtonGlyphEh(TCanvas* Canvas, TDrawButtonControlStyleEh Style, const TRect& ARect, bool Enabled, bool Flat,
                       bool Active, bool Pressed, bool DownDirect, bool DrawBack) {
  toolctrls_detail::DrawButtonGlyph(Canvas, Style, ARect, Enabled, Flat, Active, Pressed, DownDirect, DrawBack,
                                    ThemesEnabledEh());
}

void DrawButtonControlEh(TCanvas* Canvas, const TRect& ARect, TColor BackColor, TDrawButtonControlStyleEh Style,
                         Integer PressedPart, bool Flat, bool Active, bool Enabled, TCheckBoxState CheckState,
                         double Scale, bool DrawBack) {
  (void)Scale;
  toolctrls_detail::DrawButtonControl(Canvas, ARect, BackColor, Style, PressedPart, Flat, Active, Enabled, CheckState,
                                      DrawBack, ThemesEnabledEh());
}

void DrawCheckBoxEh(HDC DC, const TRect& ARect, TCheckBoxState CheckState, bool Enabled, bool Flat, bool Pressed,
                    bool Active) {
  toolctrls_detail::DrawCheckBox(DC, ARect, CheckState, Enabled, Flat, Pressed, Active, ThemesEnabledEh());
}

void toolctrls_detail::DrawCheckBox(HDC DC, const TRect& ARect, TCheckBoxState CheckState, bool Enabled, bool Flat,
                                    bool Pressed, bool Active, bool Themed) {
  TCanvas* Canvas = DC;
  TRect Sq = CenteredSquare(ARect);
  TClipScope Clip(Canvas);
  TRect Box = Sq;
  if (Flat) {
    if (Themed) {
      // The clip cuts off the native border and leaves room for the frame below: a 13 pixel square
      // shows 9 by 9 pixels inside an 11 pixel frame.
      Intersect(Canvas, TRect(Sq.Left + 2, Sq.Top + 2, Sq.Right - 2, Sq.Bottom - 2));
    } else {
      Intersect(Canvas, TRect(Sq.Left + 1, Sq.Top + 1, Sq.Right - 1, Sq.Bottom - 1));
      // For a 13 pixel square the classic box grows to 15, which pushes its outer 2 pixels out of
      // the 11 pixel clip.
      InflateRect(Box, 1, 1);
    }
  }
  if (Themed) {
    static const TThemedButton Unchecked[] = {tbCheckBoxUncheckedNormal, tbCheckBoxUncheckedHot,
                                              tbCheckBoxUncheckedPressed, tbCheckBoxUncheckedDisabled};
    static const TThemedButton Checked[] = {tbCheckBoxCheckedNormal, tbCheckBoxCheckedHot, tbCheckBoxCheckedPressed,
                                            tbCheckBoxCheckedDisabled};
    static const TThemedButton Mixed[] = {tbCheckBoxMixedNormal, tbCheckBoxMixedHot, tbCheckBoxMixedPressed,
                                          tbCheckBoxMixedDisabled};
    const TThemedButton* Set = CheckState == cbChecked ? Checked : CheckState == cbGrayed ? Mixed : Unchecked;
    StyleServices()->DrawElement(DC, Element(Set[StateIndex(Enabled, Active, Pressed)]), Box);
  } else {
    UINT F = DFCS_BUTTONCHECK;
    if (CheckState == cbChecked) F |= DFCS_CHECKED;
    if (CheckState == cbGrayed) F |= DFCS_CHECKED | DFCS_BUTTON3STATE;
    if (!Enabled) F |= DFCS_INACTIVE;
    if (Pressed) F |= DFCS_PUSHED;
    DrawFrameControl(DC, &Box, DFC_BUTTON, F);
  }
  // The frames lie outside the narrowed clip and would be cut off if it were not restored first.
  Clip.Restore();
  if (!Flat) return;
  if (Themed)
    FrameIn(Canvas, TRect(Sq.Left + 1, Sq.Top + 1, Sq.Right - 1, Sq.Bottom - 1), clBtnShadow);
  else
    FrameIn(Canvas, Sq, Active ? clBtnFace : clBtnShadow);
}

void toolctrls_detail::DrawButtonGlyph(TCanvas* Canvas, TDrawButtonControlStyleEh Style, const TRect& ARect,
                                       bool Enabled, bool Flat, bool Active, bool Pressed, bool DownDirect,
                                       bool DrawBack, bool Themed) {
  TClipScope Clip(Canvas);
  TRect R = ARect;
  // Unlike the flag of the same name in DrawButtonControl, this one also holds for active buttons.
  const bool FlatClassic = Flat && !Themed;
  if (Active && FlatClassic) Intersect(Canvas, TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1));
  // The classic 3-D frame is pushed outside the clip so that the button looks flat.
  if (FlatClassic) InflateRect(R, Active ? 1 : 2, Active ? 1 : 2);
  const Integer St = StateIndex(Enabled, Active, Pressed);
  switch (Style) {
    case bcsDropDownEh:
      if (!DrawBack) {
        Canvas->FillRect(R);
      } else if (Themed) {
        static const TThemedComboBox S[] = {tcDropDownButtonNormal, tcDropDownButtonHot, tcDropDownButtonPressed,
                                            tcDropDownButtonDisabled};
        StyleServices()->DrawElement(Canvas->Handle(), Element(S[St]), R);
      } else {
        DrawFrameControl(Canvas->Handle(), &R, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | FrameFlags(Enabled, Flat, Pressed));
      }
      break;
    case bcsEllipsisEh: {
      const TRect C = GlyphContent(Canvas, R, Enabled, Active, Flat, Pressed, DrawBack, Themed);
      // Dot size is taken from ARect, because R may have been enlarged for the flat look and could
      // give dots too big for the button.
      DrawEllipsis(Canvas, ARect, C, Enabled, Pressed, Themed);
      break;
    }
    case bcsUpDownEh:
      if (!DrawBack) {
        Canvas->FillRect(R);
      } else if (Themed) {
        static const TThemedScrollBar Up[] = {tsArrowBtnUpNormal, tsArrowBtnUpHot, tsArrowBtnUpPressed,
                                              tsArrowBtnUpDisabled};
        static const TThemedScrollBar Down[] = {tsArrowBtnDownNormal, tsArrowBtnDownHot, tsArrowBtnDownPressed,
                                                tsArrowBtnDownDisabled};
        StyleServices()->DrawElement(Canvas->Handle(), Element(DownDirect ? Down[St] : Up[St]), R);
      } else {
        DrawFrameControl(Canvas->Handle(), &R, DFC_SCROLL,
                         (DownDirect ? DFCS_SCROLLDOWN : DFCS_SCROLLUP) | FrameFlags(Enabled, Flat, Pressed));
      }
      break;
    case bcsPlusEh:
    case bcsMinusEh: {
      const TRect C = GlyphContent(Canvas, R, Enabled, Active, Flat, Pressed, DrawBack, Themed);
      DrawPlusMinus(Canvas, C, Style == bcsPlusEh, Enabled, Flat, Pressed, Themed);
      break;
    }
    case bcsAltDropDownEh:
    case bcsAltUpDownEh: {
      const bool Up = Style == bcsAltUpDownEh && !DownDirect;
      if (DrawBack) {
        // The colour is read from the brush the caller left on the canvas, so callers choose the
        // ground under the themed face that way.
        if (Themed) FillBox(Canvas, R.Left, R.Top, R.Width(), R.Height(), Canvas->Brush()->Color());
        DrawFace(Canvas, R, Enabled, Active, Flat, Pressed, Themed, false);
      }
      DrawTriangle(Canvas, R, Up, Enabled, Pressed, Themed);
      break;
    }
    case bcsCheckboxEh:
      // No check state reaches this routine, so the box is drawn unchecked; callers with a state
      // go through DrawCheckBox.
      DrawCheckBox(Canvas->Handle(), R, cbUnchecked, Enabled, Flat, Pressed, Active, Themed);
      break;
  }
  Clip.Restore();
  if (Active && FlatClassic && DrawBack) {
    TRect E = ARect;
    DrawEdge(Canvas->Handle(), &E, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
}

void toolctrls_detail::DrawButtonControl(TCanvas* Canvas, const TRect& ARect, TColor BackColor,
                                         TDrawButtonControlStyleEh Style, Integer PressedPart, bool Flat, bool Active,
                                         bool Enabled, TCheckBoxState CheckState, bool DrawBack, bool Themed) {
  const bool Cached = UseButtonsBitmapCacheEh;
  // Info serves as a template: the fields set here are shared by the parts, Part fills in
  // DownDirect and Pressed, and DrawCached adds the size.
  TButtonBitmapInfoEh Info;
  Info.BitmapType = Style;
  Info.Flat = Flat;
  Info.Active = Active;
  Info.Enabled = Enabled;
  Info.CheckState = CheckState;
  Info.DrawBack = DrawBack;

  if (Style == bcsCheckboxEh) {
    TRect Sq = CenteredSquare(ARect);
    if (Flat && !Themed) InflateRect(Sq, -1, -1);
    if (Cached) {
      Info.Pressed = PressedPart > 0;
      DrawCached(Canvas, Sq, Info);
    } else {
      DrawCheckBox(Canvas->Handle(), Sq, CheckState, Enabled, Flat, PressedPart > 0, Active, Themed);
    }
    if (!Flat) return;
    if (!Themed) InflateRect(Sq, 1, 1);
    if (Active && !Themed) {
      DrawEdge(Canvas->Handle(), &Sq, BDR_SUNKENOUTER, BF_RECT);
      return;
    }
    if (BackColor != clNone) FrameIn(Canvas, Sq, BackColor);
    return;
  }

  const bool FlatClassic = Flat && !Active && !Themed;
  TRect R = ARect;
  TClipScope Clip(Canvas);
  if (FlatClassic) {
    InflateRect(R, -1, -1);
    // DrawButtonGlyph enlarges an inactive flat classic part by 2, which would reach past ARect,
    // so direct drawing is clipped to R. A cached image is already cut to its own size.
    if (!Cached) Intersect(Canvas, R);
  }
  auto Part = [&](const TRect& PR, bool DownDirect, bool Pressed) {
    if (Cached) {
      Info.DownDirect = DownDirect;
      Info.Pressed = Pressed;
      DrawCached(Canvas, PR, Info);
    } else {
      DrawButtonGlyph(Canvas, Style, PR, Enabled, Flat, Active, Pressed, DownDirect, DrawBack, Themed);
    }
  };
  if (Style == bcsUpDownEh || Style == bcsAltUpDownEh) {
    // An odd height leaves one middle row free: with R 17 high, Half is 8, the upper part covers
    // rows 0 to 7, the lower 9 to 16, and row 8 remains.
    const Integer Half = R.Height() / 2;
    TRect Upper(R.Left, R.Top, R.Right, R.Top + Half);
    TRect Lower(R.Left, R.Bottom - Half, R.Right, R.Bottom);
    // Themed triangle halves overlap by a row.
    if (Style == bcsAltUpDownEh && Themed) {
      Upper.Bottom += 1;
      Lower.Top -= 1;
    }
    // For the split styles PressedPart 1 means the upper half and 2 the lower; for the others any
    // value above 0 means pressed.
    Part(Upper, false, PressedPart == 1);
    Part(Lower, true, PressedPart == 2);
    if (BackColor != clNone && ((R.Height() & 1) || FlatClassic)) {
      const Integer Mid = R.Top + Half;
      // Rows from Top up to but not including Bottom are filled. With R 17 high, Mid is row 8, so
      // one row is filled, or rows 7 to 9 for the flat classic look; at 16 high that look fills
      // rows 7 and 8.
      Integer Top = Mid, Bottom = Mid + ((R.Height() & 1) ? 1 : 0);
      if (FlatClassic) {
        --Top;
        ++Bottom;
      }
      FillBox(Canvas, R.Left, Top, R.Width(), Bottom - Top, BackColor);
    }
  } else {
    Part(R, true, PressedPart > 0);
  }
  if (FlatClassic) {
    Clip.Restore();
    if (BackColor != clNone) FrameIn(Canvas, ARect, BackColor);
  }
}

void GetCheckBoxRectEh(const TRect& ARect, Integer Alignment, Integer Layout, TRect& CheckRect) {
  const Integer W = std::min(DefaultCheckBoxWidth, ARect.Width());
  const Integer H = std::min(DefaultCheckBoxHeight, ARect.Height());
  Integer L = ARect.Left, T = ARect.Top;
  if (ARect.Width() > W) {
    // Alignment 1 is right and 2 is centre, but Layout 1 is centre and 2 is bottom; other values
    // keep left and top. A cell 40 wide at Left 100 with a 13 pixel box gives 100 + 20 - 6 = 114
    // when centred.
    if (Alignment == 1)
      L = ARect.Right - W;
    else if (Alignment == 2)
      L = ARect.Left + ARect.Width() / 2 - W / 2;
  }
  if (ARect.Height() > H) {
    if (Layout == 1)
      T = ARect.Top + ARect.Height() / 2 - H / 2;
    else if (Layout == 2)
      T = ARect.Bottom - H;
  }
  CheckRect = TRect(L, T, L + W, T + H);
}

void InitCheckBoxMetricsEh() {
  // The platform's check-box bitmap holds 4 x 3 glyphs of the system check-box size; ours is drawn
  // with the framework's frame-control check box of that size.
  const Integer Glyph = std::max(GetSystemMetrics(SM_CXMENUCHECK), 13);
  auto Bmp = std::make_unique<TBitmap>(Glyph * 4, Glyph * 3);
  for (Integer Row = 0; Row < 3; ++Row)
    for (Integer Col = 0; Col < 4; ++Col) {
      TRect R(Col * Glyph, Row * Glyph, (Col + 1) * Glyph, (Row + 1) * Glyph);
      DrawFrameControl(Bmp->Canvas()->Handle(), &R, DFC_BUTTON,
                       DFCS_BUTTONCHECK | (Col & 1 ? DFCS_CHECKED : 0) | (Row == 1 ? DFCS_INACTIVE : 0));
    }
  // Dividing by the 4 columns and 3 rows gives the glyph size again: a bitmap of 52 by 39 sets 13
  // and 13, and the M1 values 12.
  DefaultCheckBoxWidth = Bmp->Width() / 4;
  DefaultCheckBoxHeight = Bmp->Height() / 3;
  DefaultCheckBoxWidthM1 = DefaultCheckBoxWidth - 1;
  DefaultCheckBoxHeightM1 = DefaultCheckBoxHeight - 1;
}

// ---- the cache --------------------------------------------------------------------------------------------

TButtonsBitmapCache::~TButtonsBitmapCache() { TButtonsBitmapCache::Clear(); }

void TButtonsBitmapCache::Clear() {
  // The cache owns its entries, so clearing it invalidates bitmaps handed out earlier by
  // GetButtonBitmap.
  for (Integer I = 0; I < Count(); ++I) delete Get(I);
  TObjectList::Clear();
}

// Looks through the list for an equal key and renders a new entry on a miss. The returned bitmap
// still belongs to the cache, so callers must not delete it or hold it past Clear.
TBitmap* TButtonsBitmapCache::GetButtonBitmap(const TButtonBitmapInfoEh& Info) {
  TButtonBitmapInfoEh Key = Info;
  // Negative sizes from inverted rectangles become 0 and so share a key with empty ones.
  Key.Size.X = std::max<Integer>(Key.Size.X, 0);
  Key.Size.Y = std::max<Integer>(Key.Size.Y, 0);
  for (Integer I = 0; I < Count(); ++I)
    if (Get(I)->BitmapInfo == Key) return Get(I)->Bitmap.get();
  auto* E = new TButtonBitmapInfoBitmapEh;
  E->BitmapInfo = Key;
  E->Bitmap = std::make_unique<TBitmap>(Key.Size.X, Key.Size.Y);
  Add(E);
  const TRect R(0, 0, Key.Size.X, Key.Size.Y);
  if (Key.Size.X > 0 && Key.Size.Y > 0) {
    TCanvas* C = E->Bitmap->Canvas();
    // Glyph styles without a back may leave pixels uncovered, so the ground is filled first.
    // DrawButtonGlyph also uses this brush for its plain fills, hence cached images get clBtnFace
    // there.
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(R);
    if (Key.BitmapType == bcsCheckboxEh)
      DrawCheckBoxEh(C->Handle(), R, Key.CheckState, Key.Enabled, Key.Flat, Key.Pressed, Key.Active);
    else
      DrawButtonGlyphEh(C, Key.BitmapType, R, Key.Enabled, Key.Flat, Key.Active, Key.Pressed, Key.DownDirect,
                        Key.DrawBack);
  }
  return E->Bitmap.get();
}

TButtonsBitmapCache* ButtonsBitmapCache() {
  // Created on first use, so it also works before CreateButtonsBitmapCache has run and makes a new
  // cache after FreeButtonsBitmapCache.
  if (!GButtonsBitmapCache) GButtonsBitmapCache = new TButtonsBitmapCache;
  return GButtonsBitmapCache;
}

void ClearButtonsBitmapCache() {
  if (GButtonsBitmapCache) GButtonsBitmapCache->Clear();
}

namespace toolctrls_detail {
// The tool unit's start-up and shutdown of the cache (see the library start-up).
void CreateButtonsBitmapCache() { ButtonsBitmapCache(); }
void FreeButtonsBitmapCache() {
  delete GButtonsBitmapCache;
  // Reset so that a late ClearButtonsBitmapCache does nothing instead of touching the deleted
  // cache.
  GButtonsBitmapCache = nullptr;
}
}  // namespace toolctrls_detail
