// Drag images and the move marker shared by all grids.
#include "framework/controls/Forms.h"
#include "framework/graphics/WinGdi.h"
#include "grid/engine/GridsEh.h"

// ---- TGridDragWinEh --------------------------------------------------------------------------------------------
TGridDragWinEh::TGridDragWinEh(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(cl3DDkShadow);
  FAlphaBlendValue = 200;
  SetVisible(false);
  if (Application && Application->Handle()) SetParentWindow(Application->Handle());
}

void TGridDragWinEh::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The style is replaced, not extended, so no WS_CHILD bit from the base survives and the bounds
  // passed to StartShow and MoveToFor are screen coordinates.
  Params.Style = WS_POPUP;
  Params.WindowClass.style |= CS_SAVEBITS;
  // WS_EX_TOOLWINDOW keeps the window off the taskbar; CreateWnd later keeps or drops the layered
  // bit.
  Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_LAYERED;
}

void TGridDragWinEh::CreateWnd() {
  TCustomControl::CreateWnd();
  if (ComponentState().Contains(csDesigning) || !HandleAllocated()) return;
  // An opaque window without a colour key is an ordinary popup.
  FLayered = !(FAlphaBlendValue == 255 && FTransparentColorValue == clNone);
  // With the constructor's alpha of 200 the window stays layered even when the colour key is
  // clNone.
  if (!FLayered) {
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) & ~LONG(WS_EX_LAYERED));
    // Changing the extended style does not repaint by itself, so the frame, the background and the
    // children are redrawn here.
    RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
  } else {
    SetWindowLong(Handle(), GWL_EXSTYLE, GetWindowLong(Handle(), GWL_EXSTYLE) | LONG(WS_EX_LAYERED));
  }
}

void TGridDragWinEh::MoveToFor(const TPoint& NewPos) { SetBounds(NewPos.X, NewPos.Y, Width(), Height()); }

void TGridDragWinEh::MoveToFor(const TPoint& NewPos, Integer NewWidth, Integer NewHeight) {
  SetBounds(NewPos.X, NewPos.Y, NewWidth, NewHeight);
}

void TGridDragWinEh::StartShow(const TPoint& Pos, Integer AWidth, Integer AHeight) {
  SetBounds(Pos.X, Pos.Y, AWidth, AHeight);
  SetVisible(true);
  // The window goes above the others without being activated, so the drag does not take the
  // activation from the window it started in.
  if (HandleAllocated()) SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void TGridDragWinEh::StartShow(const TPoint& Pos, Integer AHeight) { StartShow(Pos, Width(), AHeight); }

// A drag window needs a position and a height before it appears, so a plain Show is refused with
// an exception.
void TGridDragWinEh::Show() { throw Exception("Show is not supported. Use StartShow"); }

// The window keeps its visible flag and shrinks to nothing. The MoveToFor that takes a size brings
// it back; the one that takes a position reuses the current width and height, now 0.
void TGridDragWinEh::TemporaryHide() { SetBounds(Left(), Top(), 0, 0); }

void TGridDragBoxEh::Paint() {
  Canvas()->Brush()->SetColor(clGray);
  Canvas()->FillRect(ClientRect());
}

// ---- TGridDragFormEh / TGridMoveLineEh ----------------------------------------------------------------------------
void TGridDragFormEh::SetAlphaBlendValue(Byte Value) {
  TForm::SetAlphaBlendValue(Value);
  // Any value below 255 switches blending on; 255 leaves the blend switch as it was.
  if (Value != 255) SetAlphaBlend(true);
}

void TGridDragFormEh::MoveToFor(const TPoint& NewPos) { SetBounds(NewPos.X, NewPos.Y, Width(), Height()); }

void TGridDragFormEh::MoveToFor(const TPoint& NewPos, Integer NewWidth, Integer NewHeight) {
  SetBounds(NewPos.X, NewPos.Y, NewWidth, NewHeight);
}

void TGridDragFormEh::StartShow(const TPoint& Pos, Integer AWidth, Integer AHeight) {
  SetBounds(Pos.X, Pos.Y, AWidth, AHeight);
  TPopupInactiveFormEh::Show();
}

void TGridDragFormEh::StartShow(const TPoint& Pos, Integer AHeight) {
  SetBounds(Pos.X, Pos.Y, Width(), AHeight);
  TPopupInactiveFormEh::Show();
}

TGridMoveLineEh::TGridMoveLineEh(TComponent* AOwner) : TGridDragFormEh(AOwner) {
  SetBorderStyle(bsNone);
  SetColor(clWhite);
  SetBounds(Left(), Top(), 7, 7);
  FLineColor = clRed;
  FIsVert = true;
  SetAlphaBlendValue(255);
  SetDropShadow(false);
}

void TGridMoveLineEh::StartShow(const TPoint& Pos, bool AIsVert, Integer Size, TObject* ACaptureControl) {
  (void)ACaptureControl;
  FIsVert = AIsVert;
  // For a vertical marker this puts the line itself on Pos: column 3 of the 7 is the line, and 4
  // rows of arrowhead lie above it. Pos (100, 50) with Size 20 gives a window at (97, 46), 7 by
  // 28, whose line covers x 100 and y 50 to 69.
  const TPoint p(Pos.X - 3, Pos.Y - 4);
  if (AIsVert)
    TGridDragFormEh::StartShow(p, 7, Size + 8);
  else
    TGridDragFormEh::StartShow(p, Size + 8, 7);
  // UpdateMarkerRegion does nothing without a handle, and the handle may not exist until the form
  // is shown, so the region is set after that.
  UpdateMarkerRegion();
  Invalidate();
}

void TGridMoveLineEh::MoveToFor(const TPoint& NewPos) {
  // The offset must stay equal to the one in StartShow, or the marker jumps on the first move.
  TGridDragFormEh::MoveToFor(TPoint(NewPos.X - 3, NewPos.Y - 4));
}

// The one-pixel strokes of the marker: an arrowhead at each end of the line.
std::vector<TRect> TGridMoveLineEh::MarkerStrokes() const {
  std::vector<TRect> r;
  const Integer w = ClientWidth(), h = ClientHeight();
  if (FIsVert) {
    // Right and bottom edges are exclusive, so the rows are 7, 5, 3 and 1 pixels wide and narrow
    // towards the line; the last loop mirrors them at the far end.
    for (Integer i = 0; i < 4; ++i) r.emplace_back(i, i, 7 - i, i + 1);
    r.emplace_back(3, 4, 4, h - 4);
    for (Integer i = 0; i < 4; ++i) r.emplace_back(3 - i, h - 4 + i, 4 + i, h - 3 + i);
  } else {
    for (Integer i = 0; i < 4; ++i) r.emplace_back(i, i, i + 1, 7 - i);
    r.emplace_back(4, 3, w - 4, 4);
    for (Integer i = 0; i < 4; ++i) r.emplace_back(w - 4 + i, 3 - i, w - 3 + i, 4 + i);
  }
  return r;
}

// Only the strokes belong to the window, so the background around them shows through (the transparent
// colour is keyed out).
void TGridMoveLineEh::UpdateMarkerRegion() {
  if (!HandleAllocated()) return;
  // CombineRgn needs an existing region as its target, so the union starts from an empty one.
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  for (const TRect& s : MarkerStrokes()) {
    HRGN part = CreateRectRgnIndirect(s);
    CombineRgn(rgn, rgn, part, RGN_OR);
    DeleteObject(part);
  }
  // Once this call succeeds the system owns the region, so it is not deleted here as the parts
  // are.
  SetWindowRgn(Handle(), rgn, true);
}

void TGridMoveLineEh::Resize() {
  TGridDragFormEh::Resize();
  // The far arrowhead is placed from the client size, so a region made for the old size would cut
  // it off.
  UpdateMarkerRegion();
}

void TGridMoveLineEh::Paint() {
  TCanvas* c = Canvas();
  c->Brush()->SetColor(FTransparentColorValue);
  c->FillRect(ClientRect());
  c->Brush()->SetColor(FLineColor);
  for (const TRect& s : MarkerStrokes()) c->FillRect(s);
}

// ---- shared instances ----------------------------------------------------------------------------------------------
namespace {
TGridDragBoxEh* GDragBox = nullptr;
TGridMoveLineEh* GMoveLine = nullptr;
}  // namespace

TGridDragBoxEh::~TGridDragBoxEh() {
  // Whoever deletes the shared box, the pointer is cleared: the exit procedure then deletes null,
  // which does nothing, and the next GetGridDragBoxEh creates a new box.
  if (GDragBox == this) GDragBox = nullptr;
}

TGridMoveLineEh::~TGridMoveLineEh() {
  if (GMoveLine == this) GMoveLine = nullptr;
}

namespace {
// The application object is never freed, so neither are the windows it owns: the shared ones go with the Qt
// application object, their windows unregistered while it still exists.
void FreeGridDragBox() { delete GDragBox; }
void FreeGridMoveLine() { delete GMoveLine; }
}  // namespace

TGridDragBoxEh* GetGridDragBoxEh() {
  if (!GDragBox) {
    GDragBox = new TGridDragBoxEh(Application);
    GDragBox->SetTransparentColorValue(clNone);
    // Registered in the same branch that creates the box, so repeated calls add no further exit
    // procedures while it lives.
    AddExitProc(&FreeGridDragBox);
  }
  return GDragBox;
}

TGridMoveLineEh* GetGridMoveLineEh() {
  if (!GMoveLine) {
    GMoveLine = new TGridMoveLineEh(Application);
    AddExitProc(&FreeGridMoveLine);
  }
  return GMoveLine;
}
