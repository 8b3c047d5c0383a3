// The column title drag window and its drop arrow.
#include "grid/dbgrid/DBGridEhToolCtrls.h"

#include <algorithm>

#include "grid/base/GridLibVCL.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhParams.h"

// Shows a floating picture of a dragged column title with an arrow hanging below it at the drop
// position. Callers take the shared window from GetTitleDragWin, show it plainly or animated, move
// it with the six-argument SetBounds, which places the arrow too, and hide it. The title is held
// as a bare pointer that painting and the animations cast, so it has to stay alive while the
// window is in use.
IMPLEMENT_CLASS(TDBGridMovePointEh, TGridMoveLineEh)
IMPLEMENT_CLASS(TDBGridTitleDragWin, TGridDragFormEh)

namespace {
TDBGridTitleDragWin* GTitleDragWin = nullptr;
}

// ---- the drop arrow -------------------------------------------------------------------------------------------------
TDBGridMovePointEh::TDBGridMovePointEh(TComponent* AOwner) : TGridMoveLineEh(AOwner) {}

// An arrow head pointing down over a line to the bottom; the white rest is keyed out.
void TDBGridMovePointEh::Paint() {
  TCanvas* C = Canvas();
  C->Brush()->SetColor(clWhite);
  C->FillRect(ClientRect());
  C->Pen()->SetColor(FForePaintColor);
  // LineTo leaves out its end pixel, so the rows are 7, 5, 3 and 1 pixels wide. The tip and the
  // stem below it share x = 3.
  for (Integer I = 0; I < 4; ++I) {
    C->MoveTo(I, I);
    C->LineTo(7 - I, I);
  }
  C->MoveTo(3, 4);
  C->LineTo(3, ClientHeight());
}

// ---- the drag window ------------------------------------------------------------------------------------------------
TDBGridTitleDragWin::TDBGridTitleDragWin(TComponent* AOwner) : TGridDragFormEh(AOwner) {
  SetBorderStyle(bsNone);
  FMovePoint = new TDBGridMovePointEh(this);
  FMovePoint->SetBounds(7, 4, FMovePoint->Width(), FMovePoint->Height());
  SetAlphaBlendValue(255);
  SetDoubleBuffered(true);
  SetColor(clWindow);
}

TDBGridTitleDragWin::~TDBGridTitleDragWin() {
  delete FMovePoint;
  FMovePoint = nullptr;
  // Lets GetTitleDragWin make a new window instead of returning the destroyed one.
  if (GTitleDragWin == this) GTitleDragWin = nullptr;
}

TDBGridTitleDragWin* TDBGridTitleDragWin::GetTitleDragWin() {
  if (!GTitleDragWin) GTitleDragWin = new TDBGridTitleDragWin(Application);
  return GTitleDragWin;
}

void TDBGridTitleDragWin::PlaceMovePoint() {
  if (!FMovePoint) return;
  // The stem is drawn at x = 3, so the shift by 3 puts it on FMovePointPos: position 100 gives a
  // left edge of 97. The arrow starts at the window's bottom edge and has to be placed anew when
  // that edge moves.
  FMovePoint->SetBounds(FMovePointPos - 3, Top() + Height(), FMovePoint->Width(), FMovePointSize + 5);
  if (Visible() && !FMovePoint->Visible()) FMovePoint->Show();
  if (!Visible() && FMovePoint->Visible()) FMovePoint->Hide();
}

void TDBGridTitleDragWin::StartShow(TObject* DrawObject, const TPoint& Pos, Integer AWidth, Integer AHeight,
                                    Integer MovePointPos, Integer MoveSize) {
  // Stored before the inherited call, because DoShow uses these values when the window appears.
  FDrawObject = DrawObject;
  FMovePointPos = MovePointPos;
  FMovePointSize = MoveSize;
  TGridDragFormEh::StartShow(Pos, AWidth, AHeight);
}

void TDBGridTitleDragWin::SetBounds(Integer X, Integer Y, Integer AWidth, Integer AHeight, Integer MovePointPos,
                                    Integer MoveSize) {
  FMovePointPos = MovePointPos;
  FMovePointSize = MoveSize;
  // Compared before the inherited call overwrites the old position. PlaceMovePoint, in turn, has
  // to follow that call, as it reads the new top and height.
  const bool Moved = X != Left() || Y != Top();
  TGridDragFormEh::SetBounds(X, Y, AWidth, AHeight);
  PlaceMovePoint();
  if (Moved) Repaint();
}

void TDBGridTitleDragWin::StartShowAnimated(TObject* ADrawObject, const TRect& ASourceBounds, const TPoint& APos,
                                            Integer AWidth, Integer AHeight, Integer AMovePointPos,
                                            Integer AMoveSize) {
  FDrawObject = ADrawObject;
  FMovePointPos = AMovePointPos;
  FMovePointSize = AMoveSize;
  // The duration stays 0 when the object is not a title in a grid; the loop is then skipped and
  // the window appears at its place at once.
  Cardinal D = 0;
  if (auto* T = dynamic_cast<TColumnTitleEh*>(ADrawObject))
    if (TCustomDBGridEh* G = T->Column()->GetGrid()) D = G->ActualStyle()->TitleStartColumnMovingAnimationTime();
  const Int64 T0 = GetTickCountEh();
  // Made transparent before showing, so that the window does not flash at its destination before
  // it slides in.
  SetAlphaBlendValue(0);
  TGridDragFormEh::StartShow(APos, AWidth, AHeight);
  Repaint();
  // Elapsed time drives the steps, and the call blocks until the time is up. At 50 of 200 ms F is
  // 0.25: a quarter of the way, alpha 63. F stays below 1 here, so the exact place and full
  // opacity are set after the loop.
  for (Int64 Elapsed = GetTickCountEh() - T0; Elapsed < Int64(D); Elapsed = GetTickCountEh() - T0) {
    const double F = double(Elapsed) / D;
    const TPoint TL = InterpolatePointEh(ASourceBounds.TopLeft(), APos, F);
    const TPoint BR = InterpolatePointEh(ASourceBounds.BottomRight(), TPoint(APos.X + AWidth, APos.Y + AHeight), F);
    SetBounds(TL.X, TL.Y, BR.X - TL.X, BR.Y - TL.Y, AMovePointPos, AMoveSize);
    SetAlphaBlendValue(Byte(std::clamp(Integer(F * 255), 0, 255)));
    Repaint();
  }
  SetBounds(APos.X, APos.Y, AWidth, AHeight, AMovePointPos, AMoveSize);
  SetAlphaBlendValue(255);
  Repaint();
}

void TDBGridTitleDragWin::HideAnimated(const TRect& ATargetBounds) {
  Cardinal D = 0;
  if (auto* T = dynamic_cast<TColumnTitleEh*>(FDrawObject))
    if (TCustomDBGridEh* G = T->Column()->GetGrid()) D = G->ActualStyle()->TitleFinishColumnMovingAnimationTime();
  const TRect Start = BoundsRect();
  const Int64 T0 = GetTickCountEh();
  SetAlphaBlendValue(0);
  for (Int64 Elapsed = GetTickCountEh() - T0; Elapsed < Int64(D); Elapsed = GetTickCountEh() - T0) {
    const double F = double(Elapsed) / D;
    const TPoint TL = InterpolatePointEh(Start.TopLeft(), ATargetBounds.TopLeft(), F);
    const TPoint BR = InterpolatePointEh(Start.BottomRight(), ATargetBounds.BottomRight(), F);
    SetBounds(TL.X, TL.Y, BR.X - TL.X, BR.Y - TL.Y, FMovePointPos, FMovePointSize);
    // The fade runs backwards here: at 50 of 200 ms alpha is 191.
    SetAlphaBlendValue(Byte(std::clamp(Integer((1 - F) * 255), 0, 255)));
    Repaint();
  }
  Hide();
  // Opacity is restored once the window is hidden, since the plain StartShow does not set it.
  SetAlphaBlendValue(255);
}

void TDBGridTitleDragWin::DoShow() {
  TGridDragFormEh::DoShow();
  if (FMovePoint) {
    FMovePoint->SetForePaintColor(cl3DDkShadow);
    FMovePoint->SetLineColor(cl3DDkShadow);
    if (auto* T = dynamic_cast<TColumnTitleEh*>(FDrawObject)) FMovePoint->SetBackPaintColor(T->Color());
  }
  PlaceMovePoint();
}

void TDBGridTitleDragWin::DoHide() {
  TGridDragFormEh::DoHide();
  // The arrow has its own visibility, so it is hidden separately.
  if (FMovePoint && FMovePoint->Visible()) FMovePoint->Hide();
}

void TDBGridTitleDragWin::Paint() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  auto* Title = dynamic_cast<TColumnTitleEh*>(FDrawObject);
  TCustomDBGridEh* G = Title ? Title->Column()->GetGrid() : nullptr;
  C->Brush()->SetColor(G ? G->GridLineParams()->GetDarkColor() : cl3DDkShadow);
  C->FrameRect(R);
  if (G) {
    TDBGridDrawTitleCellParamsEh P(G);
    P.InitParams(Title->Column(), nullptr);
    G->FillTitleCellDrawParams(&P, Title->Column(), TGridDrawState{gdFixed});
    // These settings follow the grid's own fill so that they win: one horizontal line of text
    // without a sort index, however the grid shows its titles.
    P.WordWrap = false;
    P.Orientation = tohHorizontal;
    P.Draw3DBorder = G->OptionsEh().Contains(dghFixed3D);
    P.Color = Title->Color();
    P.CellMultiSelected = false;
    P.SortMarker = Title->SortMarker();
    P.DrawSortIndex = false;
    P.HorzBorderInFillStyle = false;
    P.VertBorderInFillStyle = false;
    P.Layout = tlCenter;
    P.Text = Title->Caption();
    P.CellState = TGridDrawState{gdFixed};
    P.Font->Assign(Font());
    P.Font->Assign(Title->Font());
    TRect In = R;
    In.Inflate(-1, -1);
    // The background as the grid draws titles; the caption onto this window's own canvas.
    G->DrawTitleCellBackground(C, In, &P);
    C->Font()->Assign(P.Font);
    C->Brush()->SetStyle(bsClear);
    // Takes the inside rectangle if the parameters hold one after the background is drawn, else
    // the whole area within the frame.
    TRect TextR = P.ForeInsideRect.IsEmpty() ? In : P.ForeInsideRect;
    TextR.Inflate(-2, 0);
    const UINT Align = P.Alignment == taCenter ? DT_CENTER : P.Alignment == taRightJustify ? DT_RIGHT : DT_LEFT;
    // An ampersand in the caption is drawn as a character, and a caption too long for the window
    // ends in an ellipsis.
    DrawText(C->Handle(), P.Text, -1, &TextR, Align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    C->Brush()->SetStyle(bsSolid);
  }
  C->Brush()->SetColor(cl3DDkShadow);
  C->FrameRect(R);
}
