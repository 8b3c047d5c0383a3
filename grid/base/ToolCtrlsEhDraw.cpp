// Images, tree glyphs, dotted lines, gradients, the progress-bar cell and colour arithmetic.
#include <memory>

#include "framework/graphics/GraphUtil.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/Math.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {
// Takes an Int64 so that a large rounded result is limited before it is narrowed, not wrapped
// around first.
Integer ClampByte(Int64 V) { return V < 0 ? 0 : (V > 255 ? 255 : Integer(V)); }

struct TRGBEh {
  Integer R, G, B;
};

TRGBEh SplitColor(TColor Color) {
  // System colours such as clWindow hold an index instead of channels, so they are resolved before
  // the bytes are taken out.
  const TColor C = ColorToRGB(Color);
  return TRGBEh{Integer(GetRValue(COLORREF(C))), Integer(GetGValue(COLORREF(C))), Integer(GetBValue(COLORREF(C)))};
}

// Channels are clamped before the cast to Byte, since 256 would otherwise wrap to 0 and turn a
// bright channel dark.
TColor JoinColor(Integer R, Integer G, Integer B) {
  return TColor(RGB(Byte(ClampByte(R)), Byte(ClampByte(G)), Byte(ClampByte(B))));
}

// The colour of step K of a gradient from From to To in Steps steps (rounded, clamped per channel).
TColor GradientStep(const TRGBEh& From, const TRGBEh& To, double Steps, Integer K) {
  // K = 0 gives From and K = Steps gives To. From 200 to 100 in 4 steps, K = 1 gives 200 - 25 =
  // 175. Steps must not be zero.
  auto Channel = [&](Integer F, Integer T) { return ClampByte(Round(Extended(F - (F - T) / Steps * K))); };
  return JoinColor(Channel(From.R, To.R), Channel(From.G, To.G), Channel(From.B, To.B));
}

// LineTo leaves out the end point, so a line from X 2 to 7 covers the pixels 2 to 6. The callers
// count on this when they pass exclusive right and bottom edges.
void Line(TCanvas* Canvas, Integer X1, Integer Y1, Integer X2, Integer Y2) {
  Canvas->MoveTo(X1, Y1);
  Canvas->LineTo(X2, Y2);
}
}  // namespace

// ---- images ------------------------------------------------------------------------------------------------

void DrawImageEh(TCustomImageList* ImageList, TBitmap* Bitmap, TCanvas* Canvas, const TRect& ARect, Integer Index,
                 Integer DX, Integer DY, TAlignment Alignment, const TRect& ClipRect, double Zoom, bool Enabled) {
  if (!ImageList && !Bitmap) return;
  TRect Common;
  // Nothing is painted when the two rectangles have no common area.
  if (!IntersectRect(Common, ARect, ClipRect)) return;
  std::unique_ptr<TBitmap> Temporary;
  TBitmap* Source = Bitmap;
  Integer W, H;
  TRect Dest;
  const bool Zoomed = Zoom != 1.0;
  if (Zoomed) {
    if (ImageList) {
      // StretchDraw needs a bitmap, so the list item is copied into one that lives until the
      // function returns.
      Temporary = std::make_unique<TBitmap>();
      ImageList->GetBitmap(Index, Temporary.get());
      Source = Temporary.get();
    }
    // The scaled size is cut to whole pixels and centred in ARect. A 16 pixel image at zoom 1.5
    // becomes 24 wide and, in a cell of width 40, starts 8 pixels from the left.
    W = Integer(Trunc(Source->Width() * Zoom));
    H = Integer(Trunc(Source->Height() * Zoom));
    const Integer L = ARect.Left + (ARect.Width() - W) / 2;
    const Integer T = ARect.Top + (ARect.Height() - H) / 2;
    Dest = TRect(L, T, L + W, T + H);
  } else if (ImageList) {
    W = ImageList->Width();
    H = ImageList->Height();
  } else {
    W = Bitmap->Width();
    H = Bitmap->Height();
  }
  Integer X;
  if (Alignment == taLeftJustify)
    X = DX + ARect.Left;
  else if (Alignment == taRightJustify)
    X = DX + ARect.Right - W;
  else
    X = DX + (ARect.Right + ARect.Left - W) / 2;
  // The image is centred vertically and then moved by DY: a height of 16 between top 10 and bottom
  // 30 gives 12.
  const Integer Y = DY + (ARect.Bottom + ARect.Top - H) / 2;
  const TRect ImageRect(X, Y, X + W, Y + H);
  const bool Inside = ImageRect.Left >= ARect.Left && ImageRect.Top >= ARect.Top && ImageRect.Right <= ARect.Right &&
                      ImageRect.Bottom <= ARect.Bottom;
  HRGN Saved = nullptr;
  // Setting a clip region costs time, so it is done only for an image that sticks out of ARect.
  // The same condition guards the restore below, and the two must stay paired.
  if (!Inside) Saved = SelectClipRectEh(Canvas, ARect);
  if (Zoomed)
    Canvas->StretchDraw(Dest, Source);
  else if (ImageList)
    ImageList->Draw(Canvas, X, Y, Index, Enabled);
  else
    Canvas->Draw(X, Y, Bitmap);
  if (!Inside) RestoreClipRegionEh(Canvas, Saved);
}

void DrawImageListItemToDCEh(HDC DC, const TRect& ARect, TCustomImageList* ImageList, Integer Index, bool Selected) {
  // A list without a handle has nothing to draw, and the test avoids creating the handle just for
  // painting.
  if (!ImageList || !ImageList->HandleAllocated()) return;
  const Integer X = (ARect.Right + ARect.Left - ImageList->Width()) / 2;
  const Integer Y = (ARect.Bottom + ARect.Top - ImageList->Height()) / 2;
  // The image is centred, so comparing sizes is enough: it can leave the rectangle only when it is
  // larger.
  const bool Overflows = ImageList->Width() > ARect.Width() || ImageList->Height() > ARect.Height();
  HRGN Saved = nullptr;
  if (Overflows) {
    Saved = CreateRectRgn(0, 0, 0, 0);
    // GetClipRgn returns 1 only if the DC has a clip region. In the other cases the unused region
    // is deleted and null is handed to the restore.
    if (GetClipRgn(DC, Saved) != 1) {
      DeleteObject(Saved);
      Saved = nullptr;
    }
    HRGN Clip = CreateRectRgnIndirect(ARect);
    SelectClipRgn(DC, Clip);
    // SelectClipRgn works with a copy, so the region can be deleted right after the call.
    DeleteObject(Clip);
  }
  ImageList->Draw(DC, X, Y, Index, Selected ? dsSelected : dsNormal,
                  ImageList->ImageType() == itMask ? itMask : itImage, true);
  if (Overflows) RestoreClipRegionEh(DC, Saved);
}

void DrawImageListItemEh(TCanvas* Canvas, const TRect& ARect, TCustomImageList* ImageList, Integer Index,
                         bool Selected) {
  DrawImageListItemToDCEh(Canvas, ARect, ImageList, Index, Selected);
}

void DrawClippedImageEh(TCanvas* Canvas, const TRect& ARect, TCustomImageList* ImageList, Integer Index, bool Enabled) {
  if (!ImageList) return;
  // ARect serves as both cell and clip rectangle, with no offset and no zoom.
  DrawImageEh(ImageList, nullptr, Canvas, ARect, Index, 0, 0, taCenter, ARect, 1.0, Enabled);
}

// ---- tree glyphs and lines ---------------------------------------------------------------------------------

void DrawDottedLineEh(TCanvas* Canvas, TPoint Start, Integer Length, bool Phase, bool Horizontal) {
  // True when X + Y is odd. The dots are thereby tied to canvas coordinates, not to the start of
  // the line, and lines drawn cell by cell join without a break in the pattern.
  const bool StartPhase = ((Start.X % 2) != 0) != ((Start.Y % 2) != 0);
  // A start on the wrong parity moves one pixel along the line. With Phase false, a horizontal
  // line from (3, 4) begins at (4, 4) and is one pixel shorter.
  if (Phase != StartPhase) {
    --Length;
    if (Horizontal)
      ++Start.X;
    else
      ++Start.Y;
  }
  const Integer Step = 2 * qMax(Canvas->Pen()->Width(), 1);
  if (Length / Step < 0) return;
  // With a pen of width 1 the step is 2: length 4 gives two dots, and length 5 gives three, at
  // offsets 0, 2 and 4.
  const Integer Count = Length / Step + (Length % 2 != 0 ? 1 : 0);
  if (Count <= 0) return;
  std::vector<TPoint> Points;
  std::vector<DWORD> Counts;
  Points.reserve(size_t(Count) * 2);
  TPoint P = Start;
  for (Integer I = 0; I < Count; ++I) {
    Points.push_back(P);
    // Each dot is a line of two points whose end point is not painted, which leaves a single pixel
    // with a thin pen. All dots then go out in one call.
    Points.push_back(Horizontal ? TPoint(P.X + 1, P.Y) : TPoint(P.X, P.Y + 1));
    Counts.push_back(2);
    if (Horizontal)
      P.X += Step;
    else
      P.Y += Step;
  }
  PolyPolylineEh(Canvas, Points.data(), Counts.data(), Integer(Counts.size()));
}

void DrawTreeElementEh(TCanvas* Canvas, const TRect& ARect, Integer Element, TTreeViewGlyphStyleEh GlyphStyle,
                       bool SetColors, bool ShiftButtonLeft, double ScaleX, double ScaleY, bool DotPhase) {
  const Integer Cx = (ARect.Left + ARect.Right) / 2, Cy = (ARect.Top + ARect.Bottom) / 2;
  // Elements 10 to 14 are lines without a button: 10 runs the full height with a branch to the
  // right, 11 comes from above, 12 goes down, 13 is vertical only and 14 is the branch alone.
  if (Element >= 10 && Element <= 14) {
    if (SetColors) {
      Canvas->Pen()->SetColor(clBtnShadow);
      Canvas->Pen()->SetStyle(psSolid);
    }
    if (Element == 10 || Element == 13)
      DrawDottedLineEh(Canvas, TPoint(Cx, ARect.Top), ARect.Bottom - ARect.Top, DotPhase, false);
    if (Element == 11) DrawDottedLineEh(Canvas, TPoint(Cx, ARect.Top), Cy - ARect.Top, DotPhase, false);
    if (Element == 12) DrawDottedLineEh(Canvas, TPoint(Cx, Cy), ARect.Bottom - Cy, DotPhase, false);
    if (Element != 13) DrawDottedLineEh(Canvas, TPoint(Cx, Cy), ARect.Right - Cx, false, true);
    return;
  }
  if (Element < 0 || Element > 9) return;
  const Integer HX = Integer(Trunc(4 * ScaleX)), HY = Integer(Trunc(4 * ScaleY));
  // The extra 1 makes up for the exclusive edges. At scale 1 the box is 9 pixels wide, an odd size
  // with Cx as its exact middle column.
  const TRect B(Cx - HX, Cy - HY, Cx + HX + 1, Cy + HY + 1);
  // Buttons come in two groups of five: 0 to 4 are expanded, 5 to 9 collapsed. Within a group the
  // remainder by 5 selects the connecting lines.
  const bool Expanded = Element <= 4;
  const TColor SavedBrushColor = Canvas->Brush()->Color();
  if (SetColors) {
    Canvas->Brush()->SetColor(StyleServices()->GetSystemColor(clWindow));
    Canvas->Pen()->SetColor(clBtnShadow);
    Canvas->Pen()->SetStyle(psSolid);
  }
  if (GlyphStyle == tvgsClassicEh) {
    const Integer Shift = ShiftButtonLeft ? 1 : 0;
    Canvas->Rectangle(B.Left - Shift, B.Top, B.Right - Shift, B.Bottom);
  }
  if (SetColors) Canvas->Pen()->SetColor(clWindowText);
  const bool Themed = (GlyphStyle == tvgsThemedEh || GlyphStyle == tvgsExplorerThemedEh) && ThemesEnabledEh();
  bool Drawn = false;
  if (Themed) {
    const TThemedElementDetails Details =
        TCustomStyleServices::GetElementDetails(Expanded ? ttGlyphOpened : ttGlyphClosed);
    if (GlyphStyle == tvgsExplorerThemedEh) {
      TSize S;
      // If the theme cannot tell its glyph size, the size of the plain box is used.
      if (!StyleServices()->GetElementSize(Canvas->Handle(), Details, esActual, S)) S = TSize(B.Width(), B.Height());
      const TRect G(Cx - S.cx / 2, Cy - S.cy / 2, Cx - S.cx / 2 + S.cx, Cy - S.cy / 2 + S.cy);
      const Integer Side = qMin(ARect.Width(), ARect.Height());
      // In cells of 15 pixels or less on the shorter side the glyph is clipped to the cell so that
      // it does not paint over its neighbours.
      Drawn = StyleServices()->DrawElement(Canvas->Handle(), Details, G, Side <= 15 ? &ARect : nullptr);
    } else {
      Drawn = StyleServices()->DrawElement(Canvas->Handle(), Details, B);
    }
  }
  // Covers the unthemed styles as well as a theme that failed to draw. The horizontal stroke alone
  // is a minus, and a collapsed node gets the vertical one too, which makes a plus.
  if (!Drawn) {
    const Integer SX = Integer(Trunc(2 * ScaleX)), SY = Integer(Trunc(2 * ScaleY));
    Line(Canvas, B.Left + SX, Cy, B.Right - SX, Cy);
    if (!Expanded) Line(Canvas, Cx, B.Top + SY, Cx, B.Bottom - SY);
  }
  // The sign was drawn in the text colour; the connecting lines go back to the shadow colour.
  if (SetColors) Canvas->Pen()->SetColor(clBtnShadow);
  const Integer Code = Element % 5;
  // The lines start at the edges of the box so that they do not run through the button. Remainder
  // 0 has lines above and below, 1 only above, 2 only below, 3 just the branch and 4 none.
  if (Code != 4) DrawDottedLineEh(Canvas, TPoint(B.Right, Cy), ARect.Right - B.Right, false, true);
  if (Code == 0 || Code == 1) DrawDottedLineEh(Canvas, TPoint(Cx, ARect.Top), B.Top - ARect.Top, DotPhase, false);
  if (Code == 0 || Code == 2) DrawDottedLineEh(Canvas, TPoint(Cx, B.Bottom), ARect.Bottom - B.Bottom, DotPhase, false);
  if (SetColors) Canvas->Brush()->SetColor(SavedBrushColor);
}

// ---- gradients ---------------------------------------------------------------------------------------------

void FillGradientEh(TCanvas* Canvas, const TRect& ARect, TColor FromColor, TColor ToColor) {
  const Integer N = ARect.Height();
  if (N < 1) return;
  const TRGBEh From = SplitColor(FromColor), To = SplitColor(ToColor);
  // With N - 1 steps the last row gets exactly ToColor: five rows lie at 0, 1/4, 1/2, 3/4 and 1. A
  // single row would make the divisor zero, so it uses 1 and is painted in FromColor.
  const double Steps = N == 1 ? 1.0 : double(N - 1);
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  for (Integer I = 0; I < N; ++I) {
    Canvas->Pen()->SetColor(N == 1 ? JoinColor(From.R, From.G, From.B) : GradientStep(From, To, Steps, I));
    // One pixel row from Left up to (not including) Right.
    Line(Canvas, ARect.Left, ARect.Top + I, ARect.Right, ARect.Top + I);
  }
}

void DrawGradientLinesEh(TCanvas* Canvas, const TPoint& Origin, const std::vector<TPoint>& Points, TColor FromColor,
                         TColor ToColor) {
  // Points are read in pairs, one pair per line, relative to Origin. A last point without a
  // partner is ignored.
  const Integer N = Integer(Points.size() / 2);
  const TRGBEh From = SplitColor(FromColor), To = SplitColor(ToColor);
  // At least 1, so that a single line does not divide by zero; it gets FromColor. Pen width and
  // style remain those of the caller.
  const double Steps = double(qMax(N - 1, 1));
  for (Integer K = 0; K < N; ++K) {
    Canvas->Pen()->SetColor(GradientStep(From, To, Steps, K));
    const TPoint A = Origin + Points[size_t(2 * K)];
    const TPoint B = Origin + Points[size_t(2 * K + 1)];
    Line(Canvas, A.X, A.Y, B.X, B.Y);
  }
}

// ---- progress bar ------------------------------------------------------------------------------------------

void DrawProgressBarEh(TCanvas* Canvas, const TRect& ARect, TColor BarColor, const TProgressBarParamsEh* Params,
                       TColor BackColor, TColor FrameColor, double MaxValue, double MinValue, double Value) {
  TProgressBarParamsEh P;
  if (Params) {
    P = *Params;
  } else {
    // Without parameters the bar shows a centred whole percentage in the canvas font, with a
    // rectangular frame around the filled part only.
    P.ShowText = true;
    P.TextType = pbttAsPercent;
    P.TextDecimalPlaces = 0;
    P.Indent = 1;
    P.FrameFigureType = pbfftRectangle;
    P.FrameSizeType = pbfstVal;
    P.FontName = Canvas->Font()->Name();
    P.FontColor = Canvas->Font()->Color();
    P.FontSize = Canvas->Font()->Size();
    P.FontStyle = Canvas->Font()->Style();
    P.TextAlignment = taCenter;
  }
  // Has to be read before the brush is changed below. clNone skips the fill and keeps what is
  // already painted.
  if (BackColor == clDefault) BackColor = Canvas->Brush()->Color();
  if (BackColor != clNone) {
    Canvas->Brush()->SetColor(StyleServices()->GetSystemColor(BackColor));
    Canvas->FillRect(ARect);
  }
  const Integer Indent = P.Indent;
  const double Range = MaxValue - MinValue;
  // An empty range yields 0 instead of a division by zero.
  const double Fraction = Range != 0 ? Value / Range : 0.0;
  const Integer BarLength = Value > 0 ? Integer(Trunc(Fraction * (ARect.Width() - 4 * Indent))) : 0;
  String Text;
  if (P.ShowText) {
    if (P.TextType == pbttAsPercent)
      Text = FloatToStr(RoundTo(Fraction * 100, -Integer(P.TextDecimalPlaces))) + u'%';
    else
      Text = FloatToStr(RoundTo(Value, -Integer(P.TextDecimalPlaces)));
  }
  // The bar starts with no width, and the drawing branches below skip it unless Right is moved
  // past Left.
  TRect Bar(ARect.Left + Indent, ARect.Top + Indent, ARect.Left + Indent, ARect.Bottom - Indent);
  // At or above the maximum the bar fills the whole inner width, so values beyond the maximum
  // cannot run out of the cell.
  if (Value >= MaxValue)
    Bar.Right = ARect.Right - Indent;
  else if (ARect.Left + Indent + BarLength < ARect.Right)
    Bar.Right = ARect.Left + Indent + BarLength;
  const TRect Full(Bar.Left, Bar.Top, ARect.Right - Indent, Bar.Bottom);
  const TColor Frame = StyleServices()->GetSystemColor(FrameColor);
  Canvas->Brush()->SetColor(BarColor);
  Canvas->Pen()->SetColor(Frame);
  if (P.FrameFigureType == pbfftRoundRect) {
    if (P.FrameSizeType == pbfstVal) {
      if (Bar.Right > Bar.Left) Canvas->RoundRect(Bar, 10, 5);
    } else {
      // The filled part is outlined in its own colour, because the frame goes around the full
      // width in a second pass. The clear brush keeps that pass from painting over the bar.
      Canvas->Pen()->SetColor(BarColor);
      if (Bar.Right > Bar.Left) Canvas->RoundRect(Bar, 5, 5);
      Canvas->Pen()->SetColor(Frame);
      Canvas->Brush()->SetStyle(bsClear);
      Canvas->RoundRect(Full, 5, 5);
    }
  } else if (P.FrameSizeType == pbfstVal) {
    if (Bar.Right > Bar.Left) Canvas->Rectangle(Bar);
  } else {
    if (Bar.Right > Bar.Left) Canvas->FillRect(Bar);
    // FrameRect draws with the brush and not with the pen, hence the switch to the frame colour.
    Canvas->Brush()->SetColor(Frame);
    Canvas->FrameRect(Full);
  }
  if (!P.ShowText || Text.isEmpty()) return;
  Canvas->Font()->SetName(P.FontName);
  Canvas->Font()->SetColor(P.FontColor);
  Canvas->Font()->SetSize(P.FontSize);
  Canvas->Font()->SetStyle(P.FontStyle);
  // A clear brush lets the bar show through behind the letters.
  Canvas->Brush()->SetStyle(bsClear);
  // Only the default look shrinks its text by one size when it is too tall for the cell; a font
  // given in Params is used as it is.
  if (!Params && Canvas->TextHeight(Text) >= ARect.Height() && FrameColor != BarColor)
    Canvas->Font()->SetSize(P.FontSize - 1);
  const Integer TW = Canvas->TextWidth(Text), TH = Canvas->TextHeight(Text);
  Integer X;
  if (P.TextAlignment == taLeftJustify)
    X = ARect.Left + Indent + 3;
  else if (P.TextAlignment == taRightJustify)
    X = ARect.Right - TW - Indent - 3;
  else
    X = ARect.Left + ARect.Width() / 2 - TW / 2;
  // Text wider than the cell is pinned near the left edge, so its beginning stays readable and
  // TextRect cuts off the rest.
  if (X < ARect.Left) X = ARect.Left + 1;
  const Integer Y = ARect.Top + ARect.Height() / 2 - TH / 2;
  Canvas->TextRect(ARect, X, Y, Text);
}

// ---- colours -----------------------------------------------------------------------------------------------

TColor MixColorsEh(TColor Color1, TColor Color2, double Amount) {
  const TRGBEh A = SplitColor(Color1), B = SplitColor(Color2);
  // Amount runs from 0 for Color1 to 255 for Color2. Between channels 0 and 255 an amount of 128
  // gives 128; fractions are cut off.
  auto Mix = [Amount](Integer C1, Integer C2) { return ClampByte(C1 + Trunc((C2 - C1) / 255.0 * Amount)); };
  return JoinColor(Mix(A.R, B.R), Mix(A.G, B.G), Mix(A.B, B.B));
}

TColor MixColorsByPercentEh(TColor Color1, TColor Color2, double Percent) {
  const TRGBEh A = SplitColor(Color1), B = SplitColor(Color2);
  // Percent runs from 0 for Color1 to 100 for Color2 and the result is rounded: from 100 to 200 at
  // 25 percent gives 125. Values outside that range overshoot and are clamped.
  auto Mix = [Percent](Integer C1, Integer C2) { return ClampByte(Round(Extended(C1 + Percent * (C2 - C1) / 100.0))); };
  return JoinColor(Mix(A.R, B.R), Mix(A.G, B.G), Mix(A.B, B.B));
}

Integer ColorLuminanceEh(TColor Color) {
  const TRGBEh C = SplitColor(Color);
  // The weights add up to 256, so the shift by 8 divides by their sum. White stays 255, and pure
  // green gives 38250 >> 8 = 149.
  return (C.R * 77 + C.G * 150 + C.B * 29) >> 8;
}

// The multiplication copies the luminance into all three channels: 0x80 becomes 0x808080.
TColor ColorToGrayEh(TColor Color) { return TColor(ColorLuminanceEh(Color) * 0x010101); }

TColor DarkerColorEh(TColor Color1, TColor Color2) {
  // Equal luminance returns Color1.
  return ColorLuminanceEh(Color2) < ColorLuminanceEh(Color1) ? Color2 : Color1;
}

TColor ChangeColorLightnessEh(TColor Color, Integer Lightness) {
  Single H = 0, S = 0, L = 0;
  RGBToHSL(ColorToRGB(Color), H, S, L);
  // Hue and saturation are kept and only the lightness is replaced, on a scale where 128 means one
  // half. The mask clears the top byte so that the result is a plain RGB colour.
  return TColor(HSLToRGB(H, S, Single(Lightness) / 256.0f) & 0x00FFFFFF);
}

COLORREF ImageListColorEh(TColor Color) {
  // These two are markers and not real colours, so they are translated before ColorToRGB could
  // treat them as one.
  if (Color == clNone) return CLR_NONE;
  if (Color == clDefault) return CLR_DEFAULT;
  return COLORREF(ColorToRGB(Color));
}

TColor BlendHighlightColorEh(TColor AColor, TColor GlassColor, bool Ungray) {
  const TRGBEh A = SplitColor(AColor), G = SplitColor(GlassColor);
  auto Blend = [Ungray](Integer C1, Integer C2) {
    // The average moves 60 percent of the way to 225, and Ungray then pushes it a quarter further
    // from 122. Channels 100 and 200 give 150, then 195, and with Ungray 213.25, rounded to 213.
    double V = (C1 + C2) / 2.0;
    V += (225 - V) * 0.6;
    if (Ungray) V += (V - 122) * 0.25;
    return ClampByte(Round(Extended(V)));
  };
  return JoinColor(Blend(A.R, G.R), Blend(A.G, G.G), Blend(A.B, G.B));
}

TPoint InterpolatePointEh(const TPoint& P1, const TPoint& P2, double Fraction) {
  // The offset is truncated towards P1: from X 10 to 15 at 0.5 it is 2 and the result 12.
  // Fractions 0 and 1 return the end points exactly.
  return TPoint(P1.X + Integer(Trunc((P2.X - P1.X) * Fraction)), P1.Y + Integer(Trunc((P2.Y - P1.Y) * Fraction)));
}

// Both values are evaluated before the call, unlike with the conditional operator, so neither may
// depend on the condition being true.
Integer IfThenIntEh(bool Condition, Integer A, Integer B) { return Condition ? A : B; }

bool PtInRectEh(const TRect& Rect, const TPoint& P) {
  // Left and top belong to the rectangle, right and bottom do not. For 0 to 10, X = 9 is inside
  // and 10 is not, so adjoining cells never both claim a point.
  return Rect.Left <= P.X && P.X < Rect.Right && Rect.Top <= P.Y && P.Y < Rect.Bottom;
}

void SwapIntegersEh(Integer& A, Integer& B) { std::swap(A, B); }

bool ThemesEnabledEh() { return StyleServices()->Enabled(); }

bool ThemesEnabledVistaEh() { return ThemesEnabledEh(); }

bool CustomStyleActiveEh() { return TStyleManager::IsCustomStyleActive(); }
