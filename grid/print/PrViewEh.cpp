/*
 * Records printed pages as metafiles, shows them in a scrolling grid and replays them to the real
 * printer on request. TPrinterPreview opens one canvas at a time on the last metafile in its list;
 * BeginDoc, NewPage and EndDoc must come in that order, and deleting the canvas completes a page.
 * At each step it passes the page count to its TPreviewBox, which gives every page one grid row.
 * Page metrics come from the installed printer, or from a built-in virtual page when there is
 * none. SharedPrinterPreviewEh supplies a recorder tied to one application-wide preview form.
 */
#include "grid/print/PrViewEh.h"

#include "framework/controls/AppExit.h"
#include "framework/controls/Messages.h"
#include "framework/controls/PrintDialogs.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/print/PrvFrmEh.h"

IMPLEMENT_CLASS(TPrinterPreview, TVirtualPrinter)
IMPLEMENT_CLASS(TPreviewBox, TCustomGridEh)
PUBLISHED_BEGIN(TPreviewBox)
  PUBLISH_EVENT(OnPrinterPreviewChanged);
  PUBLISH_EVENT(OnOpenPreviewer);
PUBLISHED_END

namespace {

// The page answered when no printer is installed: A4 at 600 dpi.
constexpr Integer VirtualPageWidth = 4676;
constexpr Integer VirtualPageHeight = 6744;
// The unprintable margin on one side. The full sheet adds it twice: 4676 + 2 * 130 = 4936 pixels
// wide.
constexpr Integer VirtualOffsetX = 130;
constexpr Integer VirtualOffsetY = 150;
constexpr Integer VirtualDpi = 600;
// The printable area in millimetres, consistent with the pixel size: 4676 / 600 * 25.4 is about
// 198. CalcPageSize takes the page's proportions from these two, so they must change together with
// the pixel sizes.
constexpr Integer VirtualHorzSizeMM = 198;
constexpr Integer VirtualVertSizeMM = 285;

// The reference device of pages recorded without a printer: it measures like the virtual page.
class TVirtualPageDeviceEh : public TCanvas {
 public:
  // Answers from the same constants as TPrinterPreview's metrics, so drawing code that asks the
  // device and code that asks the recorder get the same page. Other indexes fall through to
  // TCanvas.
  Integer GetDeviceCaps(Integer Index) override {
    switch (Index) {
      case LOGPIXELSX:
      case LOGPIXELSY:
        return VirtualDpi;
      case HORZRES:
        return VirtualPageWidth;
      case VERTRES:
        return VirtualPageHeight;
      case PHYSICALOFFSETX:
        return VirtualOffsetX;
      case PHYSICALOFFSETY:
        return VirtualOffsetY;
      case PHYSICALWIDTH:
        return VirtualPageWidth + 2 * VirtualOffsetX;
      case PHYSICALHEIGHT:
        return VirtualPageHeight + 2 * VirtualOffsetY;
      case HORZSIZE:
        return VirtualHorzSizeMM;
      case VERTSIZE:
        return VirtualVertSizeMM;
      case TECHNOLOGY:
        // Drawing code that checks the technology sees a raster printer, not a screen.
        return DT_RASPRINTER;
      default:
        return TCanvas::GetDeviceCaps(Index);
    }
  }
};

TCursor MagnifierCursor = crDefault;
TCursor HandCursor = crDefault;

void RegisterPreviewCursors() {
  // crDefault marks the cursors as not registered yet, so the resources are loaded on first use
  // and the slots are reused afterwards.
  if (MagnifierCursor != crDefault) return;
  MagnifierCursor = RegisterCursorResourceEh("MAGNIFIEREH");
  HandCursor = RegisterCursorResourceEh("HANDEH");
}

// Runs Action with Value as the framework's global printer and puts the previous one back afterwards.
template <class F>
void WithGlobalPrinter(TPrinter* Value, F&& Action) {
  // The previous printer comes back even when Action throws. Calls may nest, as when PrintDialog
  // leads to PrintRange: each level restores what it found.
  TPrinter* old = ::SetPrinter(Value);
  auto restore = ScopeGuard([old] { ::SetPrinter(old); });
  Action();
}

// Not owned: it points at the recorder inside the preview form's box and is valid only while that
// form exists.
TPrinterPreview* SharedPreview = nullptr;

}  // namespace

TCursor crMagnifierEh() {
  RegisterPreviewCursors();
  return MagnifierCursor;
}

TCursor crHandEh() {
  RegisterPreviewCursors();
  return HandCursor;
}

TCursor RegisterCursorResourceEh(const String& ResName) {
  // An unused slot answers with the default cursor's handle, so comparing against it finds free
  // slots.
  HCURSOR def = Screen->Cursors(crDefault);
  // Takes the first free positive slot: with 1 and 2 in use, the result is 3. A slot is filled
  // only after the resource has loaded, so a failed load leaves the table unchanged.
  for (Integer i = 1; i <= 32767; ++i) {
    if (Screen->Cursors(i) != def) continue;
    HCURSOR h = LoadCursor(THandle(0), ResName);
    if (!h) throw EOutOfResources("Cannot load cursor resource");
    Screen->SetCursors(i, h);
    return TCursor(i);
  }
  throw EOutOfResources("Too many user-defined cursors");
}

// ---- TPrinterPreview ---------------------------------------------------------------------------------------

TPrinterPreview::TPrinterPreview() : FPrinter(std::make_unique<TPrinter>()) {}

// The canvas goes before the pages because deleting it finishes the recording into its metafile,
// which must still exist.
TPrinterPreview::~TPrinterPreview() {
  delete FMetafileCanvas;
  FMetafileCanvas = nullptr;
  ClearPages();
}

// Decides between the device and the virtual page in every metric below. It is asked on each call,
// not cached.
bool TPrinterPreview::PrinterInstalled() { return FPrinter->Printers()->Count() > 0; }

// These members pass straight through to the recorder's own TPrinter, with no virtual substitute
// when no printer is installed. The global printer is not affected by them.
TPrinterCapabilities TPrinterPreview::Capabilities() { return FPrinter->Capabilities(); }
TStrings* TPrinterPreview::Fonts() { return FPrinter->Fonts(); }
HDC TPrinterPreview::Handle() { return FPrinter->Handle(); }
Integer TPrinterPreview::Copies() { return FPrinter->Copies(); }
TPrinterOrientation TPrinterPreview::Orientation() { return FPrinter->Orientation(); }
String TPrinterPreview::Title() { return FPrinter->Title(); }
Integer TPrinterPreview::PrinterIndex() { return FPrinter->PrinterIndex(); }
TStrings* TPrinterPreview::Printers() { return FPrinter->Printers(); }
void TPrinterPreview::SetPrinterIndex(Integer Value) { FPrinter->SetPrinterIndex(Value); }
void TPrinterPreview::SetCopies(Integer Value) { FPrinter->SetCopies(Value); }
void TPrinterPreview::SetOrientation(TPrinterOrientation Value) { FPrinter->SetOrientation(Value); }
void TPrinterPreview::SetTitle(const String& Value) { FPrinter->SetTitle(Value); }
void TPrinterPreview::GetPrinter(String& ADevice, String& ADriver, String& APort, THandle& ADeviceMode) {
  FPrinter->GetPrinter(ADevice, ADriver, APort, ADeviceMode);
}
void TPrinterPreview::SetPrinter(const String& ADevice, const String& ADriver, const String& APort,
                                 THandle ADeviceMode) {
  FPrinter->SetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

Integer TPrinterPreview::PageWidth() { return PrinterInstalled() ? FPrinter->PageWidth() : VirtualPageWidth; }
Integer TPrinterPreview::PageHeight() { return PrinterInstalled() ? FPrinter->PageHeight() : VirtualPageHeight; }

Integer TPrinterPreview::FullPageWidth() {
  if (!PrinterInstalled()) return VirtualPageWidth + 2 * VirtualOffsetX;
  // PageWidth covers the printable area only; the device reports the offset of one side, which is
  // counted for both sides.
  return FPrinter->PageWidth() + 2 * ::GetDeviceCaps(FPrinter->Handle(), PHYSICALOFFSETX);
}

Integer TPrinterPreview::FullPageHeight() {
  if (!PrinterInstalled()) return VirtualPageHeight + 2 * VirtualOffsetY;
  return FPrinter->PageHeight() + 2 * ::GetDeviceCaps(FPrinter->Handle(), PHYSICALOFFSETY);
}

Integer TPrinterPreview::PixelsPerInchX() {
  return PrinterInstalled() ? ::GetDeviceCaps(FPrinter->Handle(), LOGPIXELSX) : VirtualDpi;
}

Integer TPrinterPreview::PixelsPerInchY() {
  return PrinterInstalled() ? ::GetDeviceCaps(FPrinter->Handle(), LOGPIXELSY) : VirtualDpi;
}

Integer TPrinterPreview::LogPixelsX() { return PixelsPerInchX(); }

Integer TPrinterPreview::HorzSizeMM() {
  return PrinterInstalled() ? ::GetDeviceCaps(FPrinter->Handle(), HORZSIZE) : VirtualHorzSizeMM;
}

Integer TPrinterPreview::VertSizeMM() {
  return PrinterInstalled() ? ::GetDeviceCaps(FPrinter->Handle(), VERTSIZE) : VirtualVertSizeMM;
}

// Only sets the flag: the pages recorded so far stay, and the next BeginDoc clears it.
void TPrinterPreview::Abort() { FAborted = true; }

void TPrinterPreview::ClearPages() { FMetafileList.Clear(); }

// Records into the last metafile in the list, so the caller adds the new page first and has
// already deleted the previous canvas.
void TPrinterPreview::StartPageCanvas() {
  TMetafile* page = Metafiles(MetafileCount() - 1);
  HDC ref = nullptr;
  Integer ppi = VirtualDpi;
  if (PrinterInstalled()) {
    ref = FPrinter->Handle();
    // With different resolutions across and down, the lower one sizes the font: 600 by 1200 dpi
    // gives 600.
    ppi = std::min(::GetDeviceCaps(ref, LOGPIXELSX), ::GetDeviceCaps(ref, LOGPIXELSY));
  } else {
    if (!FVirtualDevice) FVirtualDevice = std::make_unique<TVirtualPageDeviceEh>();
    ref = FVirtualDevice.get();
  }
  FMetafileCanvas = new TMetafileCanvas(page, ref);
  // The font keeps its point size at the page's resolution.
  const Integer size = FMetafileCanvas->Font()->Size();
  // The resolution is set first and the size second, because assigning the size recomputes the
  // pixel height. Ten points are about 13 pixels at 96 dpi but 83 at 600.
  FMetafileCanvas->Font()->SetPixelsPerInch(ppi);
  FMetafileCanvas->Font()->SetSize(size);
}

void TPrinterPreview::FirePreviewChanged() {
  if (FPreviewer && FPreviewer->OnPrinterPreviewChanged) FPreviewer->OnPrinterPreviewChanged(this);
}

// Also discards a document that was still being recorded. The first page is opened immediately, so
// drawing can start without NewPage.
void TPrinterPreview::BeginDoc() {
  delete FMetafileCanvas;
  FMetafileCanvas = nullptr;
  ClearPages();
  FMetafileList.Add(new TMetafile);
  StartPageCanvas();
  FPageNumber = 1;
  FAborted = false;
  FPrinting = true;
  if (FPreviewer) {
    FPreviewer->SetPageCount(1);
    // Set directly rather than through SetPageIndex, which would scroll and raise its own change
    // event; one notification follows below.
    FPreviewer->FPageIndex = 1;
  }
  FirePreviewChanged();
}

void TPrinterPreview::NewPage() {
  if (!FPrinting) throw EPrinter("Printer is not currently printing");
  FMetafileList.Add(new TMetafile);
  delete FMetafileCanvas;  // completes the previous page
  FMetafileCanvas = nullptr;
  // The first page is complete: the box can lay out the page size now.
  if (MetafileCount() == 2 && FPreviewer) FPreviewer->UpdatePageSetup();
  StartPageCanvas();
  ++FPageNumber;
  // The page just opened is left out: when the third page starts, the box is told 2.
  if (FPreviewer) FPreviewer->SetPageCount(MetafileCount() - 1);
  // Raised from the second page on, so the preview can appear while later pages are still being
  // recorded.
  OpenPreview();
  FirePreviewChanged();
}

void TPrinterPreview::EndDoc() {
  if (!FPrinting) throw EPrinter("Printer is not currently printing");
  delete FMetafileCanvas;
  FMetafileCanvas = nullptr;
  if (FPreviewer) {
    // The last page is complete now and is counted too.
    FPreviewer->SetPageCount(MetafileCount());
    // A one-page document never passes through NewPage, where longer ones get their layout.
    if (MetafileCount() == 1) FPreviewer->UpdatePageSetup();
  }
  FPageNumber = -1;
  FPrinting = false;
  if (FPreviewer) {
    // The setup handlers belong to the document just recorded. They are handed to the box and
    // cleared here, so a following document that sets none does not inherit them.
    FPreviewer->FOnPrinterSetupDialog = OnPrinterSetupDialog;
    FPreviewer->FOnPrinterSetupChanged = OnPrinterSetupChanged;
    FPreviewer->SetPrinterSetupOwner(FPrinterSetupOwner);
  }
  OnPrinterSetupDialog = nullptr;
  OnPrinterSetupChanged = nullptr;
  FPrinterSetupOwner = nullptr;
  OpenPreview();
  FirePreviewChanged();
}

void TPrinterPreview::OpenPreview() {
  if (FPreviewer && FPreviewer->OnOpenPreviewer) FPreviewer->OnOpenPreviewer(this);
}

void TPrinterPreview::Print() { PrintRange(1, MetafileCount()); }

void TPrinterPreview::PrintRange(Integer FromPage, Integer ToPage) {
  // The page being recorded is no page yet.
  const Integer complete = FPrinting ? MetafileCount() - 1 : MetafileCount();
  // The range is clamped to the completed pages: with 5 of them, 0 to 9 becomes 1 to 5. A reversed
  // range such as 4 to 2 prints nothing and starts no print job.
  FromPage = std::max(1, FromPage);
  ToPage = std::min(complete, ToPage);
  if (complete < 1 || FromPage > ToPage) return;
  WithGlobalPrinter(FPrinter.get(), [&] {
    FPrinter->BeginDoc();
    for (Integer i = FromPage; i <= ToPage; ++i) {
      // Page numbers start at 1, the metafile list at 0.
      FPrinter->Canvas()->Draw(0, 0, Metafiles(i - 1));
      // Called only between pages; a call after the last one would eject an extra blank sheet.
      if (i < ToPage) FPrinter->NewPage();
    }
    FPrinter->EndDoc();
  });
}

// ---- TPreviewBox -------------------------------------------------------------------------------------------

TPreviewBox::TPreviewBox(TComponent* AOwner) : TCustomGridEh(AOwner) {
  // The box starts with a recorder of its own. SetPrinter may point FPrinter elsewhere, but
  // FOwnPrinter lives as long as the box.
  FOwnPrinter = std::make_unique<TPrinterPreview>();
  FPrinter = FOwnPrinter.get();
  FPrinter->FPreviewer = this;
  SetOptions(TGridOptionsEh());
  HorzScrollBar()->SetSmoothStep(true);
  VertScrollBar()->SetSmoothStep(true);
  SetColor(clBtnFace);
  UpdatePreview();
}

TPreviewBox::~TPreviewBox() {
  // A recorder given through SetPrinter may outlive the box and must not call back into it. The
  // comparison leaves the link alone when another box has taken over the recorder.
  if (FPrinter && FPrinter->FPreviewer == this) FPrinter->FPreviewer = nullptr;
}

void TPreviewBox::SetPageCount(Integer Value) {
  FPageCount = Value;
  // During a layout only the count is stored, since changing rows then would interfere with the
  // layout in progress.
  if (!LayoutChanging()) UpdatePreview();
}

void TPreviewBox::UpdatePreview() {
  SetFixedColCount(0);
  SetFixedRowCount(0);
  SetColCount(3);
  // Row n holds page n, with a filler row above and below: 4 pages make 6 rows, of which 0 and 5
  // are fillers. When a fifth page arrives, row 5 turns into a page row and needs the page height.
  SetRowCount(FPageCount + 2);
  // Pages that arrived since the last layout get the page height already known.
  if (FPageCellHeight > 0)
    for (Integer r = 1; r <= FPageCount; ++r)
      if (RowHeights(r) != FPageCellHeight) SetRowHeights(r, FPageCellHeight);
}

void TPreviewBox::CalcPageSize(Integer& Width, Integer& Height) {
  // The lower limits of 1 keep a device that reports zero from causing a division by zero below.
  const Integer horz = std::max(1, FPrinter ? FPrinter->HorzSizeMM() : VirtualHorzSizeMM);
  const Integer vert = std::max(1, FPrinter ? FPrinter->VertSizeMM() : VirtualVertSizeMM);
  const Integer logPx = std::max(1, FPrinter ? FPrinter->LogPixelsX() : VirtualDpi);
  const Integer pageW = FPrinter ? FPrinter->PageWidth() : VirtualPageWidth;
  // Indexed by the view mode itself, so the order must match the enumeration up to vm10.
  static const Integer Zooms[] = {500, 200, 150, 100, 75, 50, 25, 10};
  if (FViewMode <= vm10) {
    const Integer z = Zooms[FViewMode];
    // Converts printer pixels to screen pixels, multiplying in 64 bits before dividing to avoid
    // overflow and lost precision. The virtual page at 100% on a 96 dpi screen gives 4676 * 96 /
    // 600 = 748 wide, and then 748 * 285 / 198 = 1076 high.
    Width = Integer((Int64(pageW) * z * Screen->PixelsPerInch() / logPx) / 100);
    Height = Integer(Int64(Width) * vert / horz);
    FScalePercent = z;
  } else if (FViewMode == vmPageWidth) {
    // Room for the vertical scroll bar is always subtracted, whether or not it is showing.
    Width = std::max(1, this->Width() - 20 - GetSystemMetrics(SM_CXVSCROLL));
    Height = Integer(Int64(Width) * vert / horz);
    auto* form = dynamic_cast<TCustomForm*>(Owner());
    const Integer formPpi = form ? form->PixelsPerInch() : Screen->PixelsPerInch();
    const Int64 natural = std::max<Int64>(1, Int64(pageW) * formPpi / logPx);
    // The percentage relates the fitted width to the page's natural width: 374 pixels out of 748
    // is 50.
    FScalePercent = Integer(Int64(Width) * 100 / natural);
  } else {
    // Fits the height first and falls back to the width if the page is too wide. For the virtual
    // page in a client area 400 wide and 816 high, 800 high would need 555 across, so it becomes
    // 384 by 552.
    Height = std::max(1, ClientHeight() - 16);
    Width = Integer(Int64(Height) * horz / vert);
    if (Width > ClientWidth() - 16) {
      Width = std::max(1, ClientWidth() - 16);
      Height = Integer(Int64(Width) * vert / horz);
    }
    FScalePercent = 100;
  }
}

void TPreviewBox::UpdatePageSetup() {
  // Changing sizes can lead back here, for instance through Resize; a nested call returns at once.
  if (LayoutChanging()) return;
  BeginLayout();
  auto end = ScopeGuard([this] { EndLayout(); });
  ++FLayoutCount;
  // Cleared so that UpdatePreview does not apply the old height to rows that are about to be
  // resized.
  FPageCellHeight = 0;
  UpdatePreview();
  Integer w = 0, h = 0;
  CalcPageSize(w, h);
  SetColWidths(0, 100);
  SetColWidths(1, w);
  SetColWidths(2, 100);
  const Integer cw = GridClientWidth();
  if (w < cw) {
    // Centers the page column, with any odd pixel going to the right: 1001 available and 748 used
    // gives 126 and 127.
    const Integer left = (cw - w) / 2;
    SetColWidths(0, left);
    SetColWidths(2, cw - left - w);
  } else {
    SetColWidths(0, 0);
    SetColWidths(2, 0);
  }
  FPageCellHeight = h;
  for (Integer r = 1; r <= FPageCount; ++r) SetRowHeights(r, h);
  // Read after the page rows have their heights, because those decide how much has to scroll.
  const Integer ch = GridClientHeight();
  // Many pages at a high zoom could exceed 32 bits.
  const Int64 pages = Int64(FPageCount) * h;
  if (pages < ch) {
    const Integer top = Integer((ch - pages) / 2);
    SetRowHeights(0, top);
    SetRowHeights(FPageCount + 1, Integer(ch - pages - top));
  } else {
    SetRowHeights(0, 0);
    SetRowHeights(FPageCount + 1, 0);
  }
  Invalidate();
}

void TPreviewBox::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  (void)State;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(ARect);
  if (ACol != 1 || ARow == 0 || ARow == RowCount() - 1) return;
  TRect r = ARect;
  // The inset of 8 on each side leaves a 16 pixel gap between neighbouring pages.
  InflateRect(r, -8, -8);
  c->Brush()->SetColor(clWhite);
  c->FillRect(r);
  // The row count can be ahead of the recorder's list, so the row is checked before its metafile
  // is requested.
  if (FPrinter && FPageCount > 0 && ARow <= FPrinter->MetafileCount()) {
    // The page being recorded is not drawn until it is complete.
    const bool complete = !FPrinter->Printing() || ARow < FPrinter->MetafileCount();
    if (complete) c->StretchDraw(r, FPrinter->Metafiles(ARow - 1));
  }
  // Framed last so that the page's picture cannot cover the border.
  c->Brush()->SetColor(clBlack);
  c->FrameRect(r);
}

void TPreviewBox::SetPageIndex(Integer Value) {
  // The lower limit is applied second, so an empty document yields 1 rather than 0.
  Value = std::min(Value, FPageCount);
  if (Value < 1) Value = 1;
  if (Value == FPageIndex) return;
  FPageIndex = Value;
  if (FPageIndex < RowCount()) SafeSetTopRow(FPageIndex);
  // The sender is the box here, but the recorder in FirePreviewChanged, so a handler must not
  // assume either type.
  if (OnPrinterPreviewChanged) OnPrinterPreviewChanged(this);
}

void TPreviewBox::SetViewMode(TViewMode Value) {
  if (Value == FViewMode) return;
  FViewMode = Value;
  UpdatePageSetup();
}

void TPreviewBox::SetPrinterSetupOwner(TComponent* Value) {
  // Null is accepted and simply ends the tie to the previous owner.
  if (FPrinterSetupOwner && FPrinterSetupOwner != Value) FPrinterSetupOwner->RemoveFreeNotification(this);
  FPrinterSetupOwner = Value;
  // The setup command must not call into a print service that no longer exists.
  if (Value) Value->FreeNotification(this);
  UpdatePageSetup();
}

void TPreviewBox::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGridEh::Notification(AComponent, Operation);
  // When the owner is destroyed its handlers go with it, and PrinterSetupDialog falls back to the
  // standard dialog. The change event lets listeners refresh.
  if (Operation == opRemove && AComponent == FPrinterSetupOwner && AComponent) {
    FPrinterSetupOwner = nullptr;
    FOnPrinterSetupDialog = nullptr;
    FOnPrinterSetupChanged = nullptr;
    if (OnPrinterPreviewChanged) OnPrinterPreviewChanged(this);
  }
}

void TPreviewBox::SetPrinter(TPrinterPreview* Value) {
  // Null is ignored, so the box keeps its current recorder. A recorder reports to one box at a
  // time, the last one it was given to.
  if (!Value || Value == FPrinter) return;
  if (FPrinter && FPrinter->FPreviewer == this) FPrinter->FPreviewer = nullptr;
  FPrinter = Value;
  FPrinter->FPreviewer = this;
  UpdatePreview();
}

void TPreviewBox::Resize() {
  TCustomGridEh::Resize();
  UpdatePageSetup();
}

void TPreviewBox::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Calls TCustomControlEh directly, here and in the two handlers below, so the grid's own mouse
  // handling does not run on the pages.
  TCustomControlEh::MouseDown(Button, Shift, X, Y);
  if (!ComponentState().Contains(csDesigning)) {
    TCustomForm* form = GetParentForm(this);
    if (form) {
      if (CanFocus()) SetFocus();
      // If the focus could not be obtained, the capture is released and no drag begins.
      if (!IsActiveControl()) {
        SetMouseCapture(false);
        return;
      }
    }
  }
  FOldMousePos = TPoint(X, Y);
  FOldRolPos = TPoint(Integer(LeftPos()), Integer(TopPos()));
}

void TPreviewBox::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomControlEh::MouseMove(Shift, X, Y);
  if (!Shift.Contains(ssLeft) || !MouseCapture()) return;
  const bool moved = X != FOldMousePos.X || Y != FOldMousePos.Y;
  // A move message without displacement does not start a drag, so a plain click stays a click.
  if (!moved && Cursor() != crHandEh()) return;
  // The hand cursor doubles as the sign that a drag is under way; MouseUp and CancelMode rely on
  // it.
  if (Cursor() != crHandEh()) {
    SetCursor(crHandEh());
    // Windows sends no WM_SETCURSOR while the mouse is captured, so the new cursor is applied by
    // hand.
    if (HandleAllocated()) Perform(WM_SETCURSOR, WPARAM(0), LPARAM(HTCLIENT));
  }
  // Measured from where the button went down, so rounding does not build up. Pressed at Y = 300
  // with the top at 1000, moving to 250 scrolls to 1050.
  SetLeftTopPos(Int64(FOldRolPos.X) + FOldMousePos.X - X, Int64(FOldRolPos.Y) + FOldMousePos.Y - Y);
}

void TPreviewBox::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomControlEh::MouseUp(Button, Shift, X, Y);
  // A magnifier still showing means there was no drag, so the click toggles the zoom: full page
  // goes to 150%, any other mode to full page. After a drag only the cursor is reset.
  if (Button == mbLeft && Cursor() == crMagnifierEh()) {
    SetViewMode(FViewMode == vmFullPage ? vm150 : vmFullPage);
    return;
  }
  SetCursor(crMagnifierEh());
}

void TPreviewBox::CancelMode() {
  TCustomGridEh::CancelMode();
  // Ends an interrupted drag without the zoom change a button release could bring.
  if (Cursor() == crHandEh()) SetCursor(crMagnifierEh());
}

void TPreviewBox::PrintDialog() {
  if (!FPrinter) return;
  // The standard dialogs work on the global printer, so the recorder's own printer takes its place
  // while one is open.
  WithGlobalPrinter(FPrinter->Printer(), [&] {
    TPrintDialog dlg(Owner());
    dlg.SetOptions(TPrintDialogOptions{poPageNums});
    dlg.SetMinPage(1);
    dlg.SetMaxPage(FPageCount);
    dlg.SetFromPage(1);
    dlg.SetToPage(FPageCount);
    if (dlg.Execute() && FPrinter->MetafileCount() > 0) FPrinter->PrintRange(dlg.FromPage(), dlg.ToPage());
  });
}

void TPreviewBox::PrinterSetupDialog() {
  if (!FPrinter) return;
  WithGlobalPrinter(FPrinter->Printer(), [&] {
    // A handler from the print service replaces the standard dialog completely, including the
    // relayout and the changed event below.
    if (FOnPrinterSetupDialog) {
      FOnPrinterSetupDialog(this);
      return;
    }
    TPrinterSetupDialog dlg(Owner());
    if (dlg.Execute()) {
      // Paper or orientation may have changed, and with them the page's proportions.
      UpdatePageSetup();
      if (FOnPrinterSetupChanged) FOnPrinterSetupChanged(this);
    }
  });
}

// ---- the shared preview ------------------------------------------------------------------------------------

namespace {
// The preview form goes with the application object, while the windowing layer it needs is still there.
void FreeSharedPreviewForm() { delete PreviewFormEh; }
}  // namespace

TPrinterPreview* SharedPrinterPreviewEh() {
  // A form freed meanwhile takes its recorder with it.
  if (!PreviewFormEh) SharedPreview = nullptr;
  if (!SharedPreview) {
    PreviewFormEh = NewObject<TPreviewFormEh>(Application);
    // The recorder belongs to the form's box, so callers must not delete it.
    SharedPreview = PreviewFormEh->PreviewEh1->Printer();
    controls_detail::AtApplicationExit(FreeSharedPreviewForm);
  }
  return SharedPreview;
}
