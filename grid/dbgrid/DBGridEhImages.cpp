// The themed glyphs of the data grid's indicator: the edit and insert images taken from the grid tools' image list
// (with light copies for dark custom styles) and the indicator title's drop-down sign.
#include "grid/dbgrid/DBGridEhImages.h"

#include "grid/base/ToolCtrlsEh.h"

void AddLightIndicatorStateImagesEh(TCustomImageList* List, TColor LightInk) {
  if (!List || List->Count() <= GridResLightEditImageEh) return;
  const QColor Ink(GetRValue(COLORREF(ColorToRGB(LightInk))), GetGValue(COLORREF(ColorToRGB(LightInk))),
                   GetBValue(COLORREF(ColorToRGB(LightInk))));
  const QColor Key(255, 0, 255);
  auto Copy = [&](Integer From, Integer To) {
    // Every opaque pixel of the dark glyph takes the light ink; the rest stays transparent (fuchsia key).
    const QImage Src = List->GetImage(From).convertToFormat(QImage::Format_ARGB32);
    QImage Out(Src.size(), QImage::Format_RGB32);
    for (Integer Y = 0; Y < Src.height(); ++Y)
      for (Integer X = 0; X < Src.width(); ++X) Out.setPixelColor(X, Y, qAlpha(Src.pixel(X, Y)) > 127 ? Ink : Key);
    TBitmap B;
    B.FromImage(Out);
    List->ReplaceMasked(To, &B, clFuchsia);
  };
  Copy(GridResEditImageEh, GridResLightEditImageEh);
  Copy(GridResInsertImageEh, GridResLightInsertImageEh);
}

Integer ThemedIndicatorStateImageIndexEh(bool Insert, bool CustomStyle, TColor FixedFontColor, TColor FixedColor) {
  const bool Light = CustomStyle && ColorLuminanceEh(FixedFontColor) > ColorLuminanceEh(FixedColor);
  if (Insert) return Light ? GridResLightInsertImageEh : GridResInsertImageEh;
  return Light ? GridResLightEditImageEh : GridResEditImageEh;
}

void DrawCenteredImageEh(TCanvas* ACanvas, TCustomImageList* Images, const TRect& ARect, Integer Index) {
  if (!Images) return;
  Images->Draw(ACanvas, (ARect.Left + ARect.Right - Images->Width()) / 2,
               (ARect.Top + ARect.Bottom - Images->Height()) / 2, Index);
}

void IndicatorArrowColorsEh(bool Selected, TColor& Fill, TColor& Outline) {
  if (Selected) {
    Fill = clWhite;
    Outline = MixColorsByPercentEh(clWhite, clBlack, 7);
  } else {
    Fill = cl3DDkShadow;
    Outline = MixColorsByPercentEh(cl3DDkShadow, clBlack, 30);
  }
}

void DrawIndicatorDropDownSignEh(TCanvas* ACanvas, const TRect& ARect, bool Themed, bool Highlighted) {
  if (!Themed) {
    DrawCenteredImageEh(ACanvas, GridSortMarkerImagesEh(), ARect, 2);
    return;
  }
  if (ARect.Height() < 7) return;
  TColor Fill, Outline;
  IndicatorArrowColorsEh(Highlighted, Fill, Outline);
  // Four lines of 7, 5, 3 and 1 pixels: the top line and the ends of each line outline the triangle.
  const Integer Left = (ARect.Left + ARect.Right - 7) / 2, Top = (ARect.Top + ARect.Bottom - 4) / 2;
  const TColor OldPen = ACanvas->Pen()->Color();
  for (Integer I = 0; I < 4; ++I) {
    const Integer X1 = Left + I, X2 = Left + 7 - I, Y = Top + I;
    ACanvas->Pen()->SetColor(I == 0 || I == 3 ? Outline : Fill);
    ACanvas->MoveTo(X1, Y);
    ACanvas->LineTo(X2, Y);
    if (I > 0 && I < 3) {
      ACanvas->Pen()->SetColor(Outline);
      ACanvas->MoveTo(X1, Y);
      ACanvas->LineTo(X1 + 1, Y);
      ACanvas->MoveTo(X2 - 1, Y);
      ACanvas->LineTo(X2, Y);
    }
  }
  ACanvas->Pen()->SetColor(OldPen);
}
