/*
 * Draws pictures on the report page and in the form designer, and hands them to the export filter
 * and the preview's link page. Printing turns the control's place from report units, 254 to the
 * inch, into a device rectangle, then either stretches the picture over it or draws it at natural
 * size, clipped. The data-bound control has a field only between Prepare and UnPrepare, and Print
 * decodes the blob into a picture of its own instead of the one LoadPicture fills. The HTML
 * variant draws nothing and only calls the filter.
 */
#include "report/core/QRImage.h"

#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/QRPrntr.h"

IMPLEMENT_CLASS(TQRImage, TQRPrintable)
IMPLEMENT_CLASS(TQRDBImage, TQRPrintable)
IMPLEMENT_CLASS(TQRHTMLImage, TQRPrintable)

PUBLISHED_BEGIN(TQRImage)
  P.Property("Picture", &TQRImage::Picture, &TQRImage::SetPicture);
  P.Property("AutoSize", &TQRImage::AutoSize, &TQRImage::SetAutoSize).Default(false);
  P.Property("Stretch", &TQRImage::Stretch, &TQRImage::SetStretch).Default(false);
  P.Property("Center", &TQRImage::Center, &TQRImage::SetCenter).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TQRDBImage)
  P.Property("DataSet", &TQRDBImage::DataSet, &TQRDBImage::SetDataSet);
  P.Property("DataField", &TQRDBImage::DataField, &TQRDBImage::SetDataField);
  P.Property("Stretch", &TQRDBImage::Stretch, &TQRDBImage::SetStretch).Default(false);
  P.Property("Center", &TQRDBImage::Center, &TQRDBImage::SetCenter).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TQRHTMLImage)
  P.Property("ImageURL", &TQRHTMLImage::ImageURL, &TQRHTMLImage::SetImageURL);
PUBLISHED_END

namespace {

// Picture pixels count as 1/96 inch, so a picture 96 pixels wide prints one inch wide, which is
// 254 report units.
constexpr Integer ScreenPPI = 96;

// Edges in device units, not a position with a size; width and height are taken by subtraction.
struct TDeviceRect {
  Integer L, T, R, B;
};

// Converts each edge on its own rather than adding a converted size, so two controls that share an
// edge in the report also share it on the device.
TDeviceRect DeviceRect(TQRPrinter* P, TQRPrintable* C, Integer OfsX, Integer OfsY) {
  const Extended X = OfsX + C->Size()->Left(), Y = OfsY + C->Size()->Top();
  return {P->XPos(X), P->YPos(Y), P->XPos(X + C->Size()->Width()), P->YPos(Y + C->Size()->Height())};
}

// Draws a picture at its own size (screen pixels turned into device units) from the rectangle's top left,
// moved to the middle with Center, clipped to the rectangle.
void PrintNaturalSize(TQRPrinter* P, TQRPrintable* C, const TDeviceRect& D, TGraphic* G, bool Center) {
  TCanvas* Canvas = P->Canvas();
  // A picture 48 pixels wide gives 48 / 96 * 254 = 127 report units, which the factor turns into
  // device units.
  const Integer W = Integer(Round(Extended(G->Width()) / ScreenPPI * 254 * P->XFactor()));
  const Integer H = Integer(Round(Extended(G->Height()) / ScreenPPI * 254 * P->YFactor()));
  Integer L = D.L, T = D.T;
  if (Center) {
    // The offset is negative when the picture is larger than the control: 200 units of room for
    // 300 gives -50, and the clipping below then cuts both sides equally.
    T += (P->YSize(C->Size()->Height()) - H) / 2;
    L += (P->XSize(C->Size()->Width()) - W) / 2;
  }
  HDC DC = Canvas->Handle();
  // The clip region belongs to the shared printer context, so it is saved here and the guard puts
  // it back even when drawing throws. Without that, later controls would be cut to this rectangle.
  SaveDC(DC);
  auto Restore = ScopeGuard([&] { RestoreDC(DC, -1); });
  IntersectClipRect(DC, D.L, D.T, D.R, D.B);
  if (auto* B = dynamic_cast<TBitmap*>(G))
    PrintBitmapDIB(Canvas, TRect(L, T, L + W, T + H), B);
  else
    Canvas->StretchDraw(TRect(L, T, L + W, T + H), G);
}

// Adds an entry for the control to the current link page. Nothing is recorded unless the report
// uses preview links, the control is active in the preview and a link page exists.
void AddLinkItem(TQRPrintable* C, const TDeviceRect& D) {
  TCustomVadidOro* R = C->ParentReport();
  if (!R->UsePreviewLinks || !C->ActiveInPreview() || !R->currLinkPage) return;
  auto* Item = new TPageItemRec();
  Item->controlname = C->Name();
  Item->controlclass = C->ClassName();
  // Other report classes have no record number of their own here, so the shared detail number
  // stands in.
  auto* Full = dynamic_cast<TVadidOro*>(R);
  Item->recordnumber = Full ? Full->RecordNumber() : CurrentDetailNumber;
  Item->left = D.L;
  Item->top = D.T;
  Item->width = D.R - D.L;
  Item->height = D.B - D.T;
  R->currLinkPage->addItemRec(Item);
}

}  // namespace

bool LoadPictureFromField(TPicture* Picture, TField* Field) {
  // Emptied before the checks, so a null field or an empty blob does not leave the previous
  // record's picture in place.
  Picture->SetGraphic(nullptr);
  if (!Field || !Field->IsBlob() || Field->IsNull()) return false;
  const TBytes Data = Field->AsBytes();
  if (Data.isEmpty()) return false;
  try {
    TBytesStream S(Data);
    Picture->LoadFromStream(&S);
    return true;
  } catch (const Exception&) {
    // A blob that is no picture prints as an empty one.
    Picture->SetGraphic(nullptr);
    return false;
  }
}

void PrintBitmapDIB(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
  HDC DC = Canvas->Handle();
  // A monochrome bitmap keeps the mode already in force. For the others COLORONCOLOR drops surplus
  // rows instead of combining them, which would spoil colours. The old mode is put back after
  // drawing.
  const Integer Old = SetStretchBltMode(DC, Bitmap->Monochrome() ? GetStretchBltMode(DC) : COLORONCOLOR);
  Canvas->StretchDraw(Rect, Bitmap);
  SetStretchBltMode(DC, Old);
}

// ---- picture ---------------------------------------------------------------------------------------------------

TQRImage::TQRImage(TComponent* AOwner) : TQRPrintable(AOwner), FPicture(new TPicture()) {
  FPicture->OnChange = [this](TObject* Sender) { PictureChanged(Sender); };
  TCustomControl::SetBounds(Left(), Top(), 105, 105);
}

// The handler captures this control, so it is detached before the picture is destroyed with the
// other members.
TQRImage::~TQRImage() { FPicture->OnChange = nullptr; }

// Has no test for an unchanged value, unlike its neighbours: setting true again fits the control
// to the picture once more.
void TQRImage::SetAutoSize(bool Value) {
  FAutoSize = Value;
  PictureChanged(this);
}

void TQRImage::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  PictureChanged(this);
}

void TQRImage::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  PictureChanged(this);
}

void TQRImage::PictureChanged(TObject*) {
  const Integer W = FPicture->Width(), H = FPicture->Height();
  // Comes before the opacity test, which compares the bitmap with the control's new size. A
  // picture without extent leaves the bounds alone.
  if (FAutoSize && W > 0 && H > 0) SetBounds(Left(), Top(), W, H);
  TControlStyle S = ControlStyle();
  // Only a bitmap that covers the whole control makes it opaque; otherwise the background must
  // still be painted around or behind the picture.
  auto* B = dynamic_cast<TBitmap*>(FPicture->Graphic());
  if (B && B->Width() >= Width() && B->Height() >= Height())
    S.Include(csOpaque);
  else
    S.Exclude(csOpaque);
  SetControlStyle(S);
  Invalidate();
}

TCanvas* TQRImage::Canvas() {
  if (!FPicture->Graphic()) {
    TBitmap B;
    B.SetSize(Width(), Height());
    FPicture->SetGraphic(&B);
  }
  // Fetched again from the picture, since the local bitmap above no longer exists at this point.
  auto* B = dynamic_cast<TBitmap*>(FPicture->Graphic());
  return B ? B->Canvas() : nullptr;
}

void TQRImage::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  const TDeviceRect D = DeviceRect(P, this, OfsX, OfsY);
  // The export gets the graphic even when the printer has no canvas to draw on.
  if (R->Exporting() && R->ExportFilter()) R->ExportFilter()->AcceptGraphic(D.L, D.T, this);
  TGraphic* G = FPicture->Graphic();
  if (P->Canvas() && G && !G->Empty()) {
    if (FStretch)
      P->Canvas()->StretchDraw(TRect(D.L, D.T, D.R, D.B), G);
    else
      PrintNaturalSize(P, this, D, G, FCenter);
  }
  TQRPrintable::Print(OfsX, OfsY);
  AddLinkItem(this, D);
}

void TQRImage::Paint() {
  // Qualified, because this class's own Canvas gives the bitmap's canvas and would put a bitmap
  // into an empty picture.
  TCanvas* C = TQRPrintable::Canvas();
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetStyle(psDash);
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(0, 0, Width(), Height());
  C->Pen()->SetStyle(psSolid);
  TGraphic* G = FPicture->Graphic();
  if (!G || G->Empty()) return;
  TRect Dest;
  if (FStretch) {
    Dest = ClientRect();
  } else {
    Integer W = G->Width(), H = G->Height();
    if (Zoom() != 100) {
      // Zoom is a percentage and the division truncates: 75 pixels at 50 become 37.
      W = W * Zoom() / 100;
      H = H * Zoom() / 100;
    }
    const Integer L = FCenter ? (Width() - W) / 2 : 0, T = FCenter ? (Height() - H) / 2 : 0;
    Dest = TRect(L, T, L + W, T + H);
  }
  C->StretchDraw(Dest, G);
}

// ---- data-bound picture ------------------------------------------------------------------------------------------

TQRDBImage::TQRDBImage(TComponent* AOwner) : TQRPrintable(AOwner), FPicture(new TPicture()) {
  TControlStyle S = ControlStyle();
  S.Include(csFramed);
  S.Include(csOpaque);
  SetControlStyle(S);
  // A change made to the picture from outside also counts as loaded, so LoadPicture does not
  // overwrite it.
  FPicture->OnChange = [this](TObject*) {
    FPictureLoaded = true;
    Invalidate();
  };
  TCustomControl::SetBounds(Left(), Top(), 105, 105);
}

TQRDBImage::~TQRDBImage() { FPicture->OnChange = nullptr; }

void TQRDBImage::SetDataSet(TDataSet* Value) {
  FDataSet = Value;
  // Asks the data set to report its destruction, which lets Notification clear the pointers.
  if (Value) Value->FreeNotification(this);
}

void TQRDBImage::Notification(TComponent* AComponent, TOperation Operation) {
  TQRPrintable::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet = nullptr;
    // The field was found through that data set and must not be used after it.
    FField = nullptr;
  }
}

void TQRDBImage::SetStretch(bool Value) {
  if (Value == FStretch) return;
  FStretch = Value;
  Invalidate();
}

void TQRDBImage::SetCenter(bool Value) {
  if (Value == FCenter) return;
  FCenter = Value;
  Invalidate();
}

void TQRDBImage::Prepare() {
  TQRPrintable::Prepare();
  // An unknown field name leaves nil, and Print then draws no picture.
  FField = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
  if (FField && FField->IsBlob()) SetText(String());
}

void TQRDBImage::UnPrepare() {
  FField = nullptr;
  TQRPrintable::UnPrepare();
}

void TQRDBImage::LoadPicture() {
  if (FPictureLoaded || !FField || !FField->IsBlob()) return;
  LoadPictureFromField(FPicture.get(), FField);
  // Set after a failed read as well, so a blob that holds no picture is not decoded at each call.
  FPictureLoaded = true;
}

// Starts from the control's own height, which stands when there is no blob field or its content
// does not load. Otherwise the picture's height replaces it, even when it is smaller.
void TQRDBImage::GetExpandedHeight(Extended& NewHeight) {
  NewHeight = Height();
  if (!FField || !FField->IsBlob()) return;
  TPicture Pic;
  if (LoadPictureFromField(&Pic, FField)) NewHeight = Pic.Height();
}

void TQRDBImage::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  const TDeviceRect D = DeviceRect(P, this, OfsX, OfsY);
  TCanvas* C = P->Canvas();
  if (C && FField && FField->IsBlob()) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    // The record's picture, read afresh for every record.
    TPicture Pic;
    LoadPictureFromField(&Pic, FField);
    TGraphic* G = Pic.Graphic();
    const TRect Rect(D.L, D.T, D.R, D.B);
    // With Stretch an empty picture still fills the rectangle with the control's colour; at
    // natural size it leaves the paper untouched.
    if (FStretch) {
      if (!G || G->Empty())
        C->FillRect(Rect);
      else
        C->StretchDraw(Rect, G);
    } else if (G && !G->Empty()) {
      PrintNaturalSize(P, this, D, G, FCenter);
    }
  }
  TQRPrintable::Print(OfsX, OfsY);
  if (R->Exporting() && R->ExportFilter() && FField && FField->IsBlob())
    R->ExportFilter()->AcceptGraphic(D.L, D.T, this);
}

void TQRDBImage::Paint() {
  TCanvas* C = TQRPrintable::Canvas();
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(ClientRect());
  // The designer shows a caption instead of the picture: the field's label once Prepare has found
  // the field, the control's name before that.
  const String Label = QLatin1Char('(') + (FField ? FField->DisplayLabel() : Name()) + QLatin1Char(')');
  const TSize S = C->TextExtent(Label);
  C->Brush()->SetStyle(bsClear);
  C->TextOut((Width() - S.cx) / 2, (Height() - S.cy) / 2, Label);
}

// ---- HTML image ------------------------------------------------------------------------------------------------

void TQRHTMLImage::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->Exporting() || !R->ExportFilter()) return;
  // The filter receives the offsets in report units, not converted to device units, and takes the
  // rest from the control.
  R->ExportFilter()->acceptImageURL(this, OfsX, OfsY);
}
