// Reports built in code for the report tests: printables placed on bands, a page in native units (0.1 mm)
// (tests/common/ReportPreview.h: the standard preview driven once its report is ready).
#pragma once

#include <functional>

#include "report/core/QRImage.h"
#include "report/core/VadidOro.h"
#include "tests/support/TestDriver.h"

// A printable of class T owned by Owner on Band at (Left, Top), Width x Height in Units, named Name when one is
// given; a negative Height keeps the printable's own height.
template <class T>
T* PutPrintable(TComponent* Owner, TQRCustomBand* Band, TQRUnit Units, Extended Left, Extended Top, Extended Width,
                Extended Height, const String& Name = String()) {
  auto* C = new T(Owner);
  if (!Name.isEmpty()) C->SetName(Name);
  C->SetParent(Band);
  C->Size()->SetUnits(Units);
  C->Size()->SetLeft(Left);
  C->Size()->SetTop(Top);
  C->Size()->SetWidth(Width);
  if (Height >= 0) C->Size()->SetHeight(Height);
  return C;
}

// Sets R's page in native units with Margin on every side, no progress window; the title band TitleHeight high.
inline TQRBand* NativePage(TVadidOro* R, Extended Margin, Extended TitleHeight) {
  R->SetShowProgress(false);
  R->Page()->SetUnits(Native);
  R->Page()->SetLeftMargin(Margin);
  R->Page()->SetTopMargin(Margin);
  R->Page()->SetRightMargin(Margin);
  R->Page()->SetBottomMargin(Margin);
  TQRBand* Band = R->CreateBand(rbTitle);
  Band->Size()->SetUnits(Native);
  Band->Size()->SetHeight(TitleHeight);
  return Band;
}

// Gives Img a stretched picture of 120 x 60 pixels: the left half lime, the right half fuchsia.
inline void SetLimeFuchsiaPicture(TQRImage* Img) {
  TBitmap Pic(120, 60);
  Pic.Canvas()->Brush()->SetColor(clLime);
  Pic.Canvas()->FillRect(TRect(0, 0, 60, 60));
  Pic.Canvas()->Brush()->SetColor(clFuchsia);
  Pic.Canvas()->FillRect(TRect(60, 0, 120, 60));
  Img->Picture()->SetGraphic(&Pic);
  Img->SetStretch(true);
}
