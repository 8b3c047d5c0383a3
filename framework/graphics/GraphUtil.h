// Colour arithmetic (HSL in 0..1, HLS in the platform's 0..240 scale, luma adjustment) and gradient fills.
#pragma once

#include "framework/graphics/Graphics.h"

// Hue, saturation and lightness in 0..1 of a colour (system colours resolved), and back.
void RGBToHSL(TColor Color, Single& H, Single& S, Single& L);
TColor HSLToRGB(Single H, Single S, Single L);
// Hue, luminance and saturation in 0..240.
void ColorRGBToHLS(TColor Color, Word& Hue, Word& Luminance, Word& Saturation);
TColor ColorHLSToRGB(Word Hue, Word Luminance, Word Saturation);
// Luminance changed by Luma (in 1/1000 of the range when Scale, else in 0..240 steps).
TColor ColorAdjustLuma(TColor Color, Integer Luma, bool Scale);
TColor GetHighLightColor(TColor Color, Integer Luma = 19);
TColor GetShadowColor(TColor Color, Integer Luma = -50);

enum TGradientDirection { gdHorizontal, gdVertical };
void GradientFillCanvas(TCanvas* ACanvas, TColor AStartColor, TColor AEndColor, const TRect& ARect,
                        TGradientDirection Direction);

// "#RRGGBB" and back (EConvertError for a malformed text).
String ColorToWebColorStr(TColor Color);
TColor WebColorStrToColor(const String& WebColor);
