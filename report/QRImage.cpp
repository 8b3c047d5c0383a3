/*
 * Converts the control's place on the page to device coordinates, offers itself to the export
 * filter in any pass, and draws a non-empty picture in the final pass only.
 */
#include "report/QRImage.h"

#include "framework/rtl/Math.h"
#include "report/QRPrntr.h"

IMPLEMENT_CLASS(TQRImage, TQRPrintable)

TQRImage::TQRImage(TComponent* AOwner) : TQRPrintable(AOwner), FPicture(new TPicture()) {}
TQRImage::~TQRImage() = default;

void TQRImage::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !IsEnabled()) return;
  TQRPrinter* P = R->QRPrinter();
  if (!P) return;
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  const Integer L = P->XPos(X), T = P->YPos(Y), Rt = P->XPos(X + Size()->Width()), B = P->YPos(Y + Size()->Height());
  if (R->Exporting() && R->ExportFilter()) R->ExportFilter()->AcceptGraphic(L, T, this);
  if (R->FinalPass() && P->Canvas() && FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
    // Unstretched, picture pixels count as 96 per inch and become tenths of a millimetre: 96
    // pixels give 254, which the factor scales to device units.
    if (FStretch)
      P->Canvas()->StretchDraw(TRect(L, T, Rt, B), FPicture->Graphic());
    else
      P->Canvas()->StretchDraw(TRect(L, T, L + Integer(Round(FPicture->Width() * P->XFactor() * 254 / 96)),
                                     T + Integer(Round(FPicture->Height() * P->YFactor() * 254 / 96))),
                               FPicture->Graphic());
  }
  TQRPrintable::Print(OfsX, OfsY);
}
