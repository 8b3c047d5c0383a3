// The preview control, its page image and the preview interfaces.
#include "framework/controls/Messages.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "report/preview/QRPrev.h"

IMPLEMENT_CLASS(TQRPreviewImage, TGraphicControl)
IMPLEMENT_CLASS(TQRPreview, TScrollBox)
IMPLEMENT_CLASS(TQRStandardPreviewInterface, TQRPreviewInterface)
PUBLISHED_BEGIN(TQRPreview)
  P.Event("OnPageAvailable", &TQRPreview::OnPageAvailable);
  P.Event("OnProgressUpdate", &TQRPreview::OnProgressUpdate);
PUBLISHED_END

namespace {
// The standard preview's layout names these by class (its menu items are not fields of the form).
const bool QRPrevControlRegistered = [] {
  // Runs during static initialisation, so the three classes can already be found by name when the
  // first preview layout is loaded.
  RegisterClasses({TQRPreview::StaticClass(), TPopupMenu::StaticClass(), TMenuItem::StaticClass()});
  return true;
}();

// The report printer opens this preview and lets go of the control when it is freed first.
const bool QRStandardPreviewRegistered = [] {
  // The first callback creates the preview interface. The second gets whatever control is the
  // printer's client; a client that is not a TQRPreview fails the cast and is left alone.
  RegisterQRStandardPreview([] { return new TQRStandardPreviewInterface(nullptr); },
                            [](TWinControl* Client, TQRPrinter* Printer) {
                              if (auto* P = dynamic_cast<TQRPreview*>(Client)) P->DetachPrinter(Printer);
                            });
  return true;
}();
}  // namespace

// While false, the page picture may draw anywhere in its rectangle. When true, QRDrawPage cuts it
// to the white sheet.
bool QRThumbnailClip = false;

// Draws in layers: white sheet, page picture, black frame, then a shadow two pixels wide. Right
// and bottom edges are kept free for the shadow. For R = (0, 0, 100, 50) the sheet fills 1..97 by
// 1..47, the frame lines run at x = 0 and 97 and y = 0 and 47, and the shadow strips start at x =
// 98 and y = 48.
void QRDrawPage(TMetafile* Metafile, TCanvas* Canvas, const TRect& R, bool Design) {
  const Integer W = R.Width(), H = R.Height();
  if (Metafile || Design) {
    Canvas->Brush()->SetColor(clWhite);
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetColor(clWhite);
    Canvas->FillRect(TRect(R.Left + 1, R.Top + 1, R.Left + W - 3, R.Top + H - 3));
  }
  if (Metafile) {
    if (QRThumbnailClip) {
      HRGN Rgn = CreateRectRgn(R.Left + 1, R.Top + 1, R.Left + W - 3, R.Top + H - 3);
      // SelectClipRgn works with a copy of the region, so Rgn is still ours to delete. Selecting a
      // null region afterwards takes the clipping off the canvas again.
      SelectClipRgn(Canvas->Handle(), Rgn);
      Canvas->StretchDraw(R, Metafile);
      SelectClipRgn(Canvas->Handle(), HRGN(0));
      DeleteObject(Rgn);
    } else {
      Canvas->StretchDraw(R, Metafile);
    }
  }
  if (Design) return;
  // The picture was stretched over the whole of R, shadow strips included, so frame and shadow
  // have to be painted after it.
  Canvas->Pen()->SetColor(clBlack);
  Canvas->Pen()->SetWidth(1);
  Canvas->Pen()->SetStyle(psSolid);
  Canvas->MoveTo(R.Left, R.Top);
  Canvas->LineTo(R.Left, R.Top + H - 3);
  Canvas->LineTo(R.Left + W - 3, R.Top + H - 3);
  Canvas->LineTo(R.Left + W - 3, R.Top);
  Canvas->LineTo(R.Left, R.Top);
  Canvas->Brush()->SetColor(clBlack);
  Canvas->FillRect(TRect(R.Left + W - 2, R.Top + 2, R.Right, R.Bottom));
  Canvas->FillRect(TRect(R.Left + 2, R.Top + H - 2, R.Right, R.Bottom));
}

// ---- page image ------------------------------------------------------------------------------------------------

TQRPreviewImage::TQRPreviewImage(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetHeight(50);
  SetWidth(100);
}

TQRPreviewImage::~TQRPreviewImage() = default;

// Drops the old picture first, so without a printer the image ends up empty instead of showing a
// stale page. It owns the metafile that GetPage returns. Update repaints at once rather than with
// the next paint message.
void TQRPreviewImage::SetPageNumber(Integer Value) {
  FPageNumber = Value;
  FMetafile.reset();
  if (FQRPrinter) FMetafile.reset(FQRPrinter->GetPage(Value));
  Invalidate();
  Update();
}

void TQRPreviewImage::Paint() {
  QRDrawPage(FMetafile.get(), Canvas(), TRect(0, 0, Width(), Height()), ComponentState().Contains(csDesigning));
}

// ---- preview control -----------------------------------------------------------------------------------------

TQRPreview::TQRPreview(TComponent* AOwner) : TScrollBox(AOwner), FZoomState(qrZoomOther) {
  // The image must exist before the size is set below, because Resize leads through Refit to
  // UpdateZoom, which uses it.
  FPreviewImage = new TQRPreviewImage(this);
  FPreviewImage->SetParent(this);
  FPreviewImage->SetLeft(0);
  FPreviewImage->SetTop(0);
  HorzScrollBar()->SetTracking(true);
  VertScrollBar()->SetTracking(true);
  SetWidth(250);
  SetHeight(250);
}

TQRPreview::~TQRPreview() {
  // The printer may have been given another client since, so it is only told to forget this
  // control while it still points here.
  if (FQRPrinter && FQRPrinter->Client() == this) {
    FQRPrinter->SetClient(nullptr);
    FQRPrinter->SetShowingPreview(false);
  }
  FQRPrinter = nullptr;
}

// Only forgets the pointer and makes no call on the printer, which is being freed. The image loses
// its printer before SetPageNumber(1), so that call just clears the picture.
void TQRPreview::DetachPrinter(TQRPrinter* Value) {
  if (FQRPrinter != Value) return;
  FQRPrinter = nullptr;
  FPreviewImage->SetQRPrinter(nullptr);
  FPreviewImage->SetPageNumber(1);
}

// Releases the old printer before taking the new one, then starts again at page 1. Null is allowed
// and leaves an empty preview.
void TQRPreview::SetQRPrinter(TQRPrinter* Value) {
  if (FQRPrinter && FQRPrinter->Client() == this) {
    FQRPrinter->SetShowingPreview(false);
    FQRPrinter->SetClient(nullptr);
  }
  FQRPrinter = Value;
  FPreviewImage->SetQRPrinter(Value);
  if (Value) {
    Value->SetClient(this);
    Value->SetShowingPreview(true);
  }
  FPageNumber = 1;
  FPreviewImage->SetPageNumber(1);
  Invalidate();
  // The image lies over the control and receives the mouse, so it gets the handlers as they are
  // set at this moment.
  FPreviewImage->OnClick = OnClick;
  FPreviewImage->OnDblClick = OnDblClick;
  FPreviewImage->OnMouseDown = OnMouseDown;
  FPreviewImage->OnMouseMove = OnMouseMove;
  FPreviewImage->OnMouseUp = OnMouseUp;
}

void TQRPreview::SetPageNumber(Integer Value) {
  // Asking for the current page again is ignored only if its picture is there; otherwise the load
  // is tried once more. With 5 pages, 0 and 6 are ignored.
  if ((Value == FPageNumber && FPreviewImage->ImageOK()) || Value <= 0 || !FQRPrinter ||
      Value > FQRPrinter->PageCount())
    return;
  FPreviewImage->SetPageNumber(Value);
  FPageNumber = Value;
  HorzScrollBar()->SetPosition(0);
  VertScrollBar()->SetPosition(0);
}

void TQRPreview::UpdateImage() {
  // Reached when a page is reported ready. A picture already loaded is kept, and a page not yet
  // available is left for a later message.
  if (FPreviewImage->ImageOK() || !FQRPrinter || FQRPrinter->AvailablePages() < FPreviewImage->PageNumber()) return;
  if (auto* R = dynamic_cast<TCustomVadidOro*>(FQRPrinter->ParentReport()))
    if (R->PrevInitialZoom() == qrZoomToWidth) ZoomToWidth();
  FPreviewImage->SetPageNumber(FPreviewImage->PageNumber());
}

// Sizes and centres the image for FZoom. The 4 extra pixels leave room for frame and shadow:
// without a printer, zoom 100 gives 216 + 4 = 220 by 279 + 4 = 283. In a client area 400 wide,
// Left becomes (400 - 220) / 2 = 90.
void TQRPreview::UpdateZoom() {
  Integer W, H;
  if (FQRPrinter) {
    W = FQRPrinter->XSize(Extended(FQRPrinter->PaperWidthValue()) / 100 * FZoom) + 4;
    H = FQRPrinter->YSize(Extended(FQRPrinter->PaperLengthValue()) / 100 * FZoom) + 4;
  } else {
    W = Integer(Round(215.9 / 100 * FZoom)) + 4;
    H = Integer(Round(279.4 / 100 * FZoom)) + 4;
  }
  FPreviewImage->SetWidth(W);
  FPreviewImage->SetHeight(H);
  HorzScrollBar()->SetPosition(0);
  VertScrollBar()->SetPosition(0);
  FPreviewImage->SetLeft(W < ClientWidth() ? (ClientWidth() - W) / 2 : 0);
  FPreviewImage->SetTop(H < ClientHeight() ? (ClientHeight() - H) / 2 : 0);
  FPreviewImage->SetZoom(FZoom);
}

void TQRPreview::SetZoom(Integer Value) {
  // A value outside 2 to 2000 changes nothing, not even the zoom state.
  if (Value < 2 || Value > 2000) return;
  FZoomState = qrZoomOther;
  FZoom = Value;
  UpdateZoom();
}

void TQRPreview::ZoomToFit() {
  Extended Pw = 215.9, Pl = 279.4;
  if (FQRPrinter) {
    Pw = FQRPrinter->XSize(FQRPrinter->PaperWidthValue());
    Pl = FQRPrinter->YSize(FQRPrinter->PaperLengthValue());
  }
  if (Pw <= 0 || Pl <= 0) return;
  // Using 95 instead of 100 leaves a margin. Without a printer, a 400 by 300 client area gives 176
  // and 102, and the smaller one makes both directions fit.
  const Integer A = Integer(Round(ClientWidth() / Pw * 95)), B = Integer(Round(ClientHeight() / Pl * 95));
  SetZoom(std::min(A, B));
  UpdateZoom();
  // Has to come last, since SetZoom sets the state to qrZoomOther and Refit would then stop
  // following the window size.
  FZoomState = qrZoomToFit;
}

void TQRPreview::ZoomToWidth() {
  Integer Z;
  if (FQRPrinter) {
    const Integer Pw = FQRPrinter->XSize(FQRPrinter->PaperWidthValue());
    if (Pw <= 0) return;
    Z = Integer(Round(Extended(ClientWidth()) / Pw * 90));
  } else {
    Z = Integer(Round(ClientWidth() / 215.9 * 95));
  }
  SetZoom(Z);
  UpdateZoom();
  FZoomState = qrZoomToWidth;
}

// Recomputes the factor in the two fitting modes. A fixed zoom keeps its factor and is only
// centred again, which also scrolls back to the top left.
void TQRPreview::Refit() {
  if (FZoomState == qrZoomToFit)
    ZoomToFit();
  else if (FZoomState == qrZoomToWidth)
    ZoomToWidth();
  UpdateZoom();
}

void TQRPreview::Resize() {
  TScrollBox::Resize();
  Refit();
}

void TQRPreview::DoEnter() {
  TScrollBox::DoEnter();
  Refit();
}

void TQRPreview::WndProc(TMessage& Message) {
  if (Message.Msg == WM_USER + 1) {
    const Integer Page = LoWord(Message.WParam);
    // The image is refreshed before the handler runs, so the handler already finds the new page on
    // show.
    if (Page == FPageNumber) UpdateImage();
    if (OnPageAvailable) OnPageAvailable(this, Page);
    return;
  }
  if (Message.Msg == WM_USER) {
    if (OnProgressUpdate) OnProgressUpdate(this, LoWord(Message.WParam));
    return;
  }
  // The arrow keys page and scroll the preview rather than move the focus.
  if (Message.Msg == WM_GETDLGCODE) {
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TScrollBox::WndProc(Message);
}

// ---- preview interfaces ----------------------------------------------------------------------------------------

TWinControl* TQRStandardPreviewInterface::Show(TQRPrinter* AQRPrinter) {
  auto* F = TQRStandardPreview::CreatePreview(Application, AQRPrinter);
  F->Show();
  return F;
}

TWinControl* TQRStandardPreviewInterface::ShowModal(TQRPrinter* AQRPrinter) {
  auto* F = TQRStandardPreview::CreatePreview(Application, AQRPrinter);
  F->ShowModal();
  return F;
}
