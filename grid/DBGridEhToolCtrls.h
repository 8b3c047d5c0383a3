// The floating copy of a column title that follows the mouse while the user moves a column, and the arrow
// under it that marks where the column will drop. One window serves the whole program.
#pragma once

#include "grid/GridsEh.h"

class TColumnTitleEh;

class TDBGridMovePointEh : public TGridMoveLineEh {
  DECLARE_CLASS(TDBGridMovePointEh, TGridMoveLineEh)
 public:
  explicit TDBGridMovePointEh(TComponent* AOwner);
  TColor ForePaintColor() const { return FForePaintColor; }
  void SetForePaintColor(TColor Value) { FForePaintColor = Value; }
  TColor BackPaintColor() const { return FBackPaintColor; }
  void SetBackPaintColor(TColor Value) { FBackPaintColor = Value; }
  void Paint() override;
  void Resize() override {}

 private:
  TColor FForePaintColor = cl3DDkShadow;
  TColor FBackPaintColor = clWhite;
};

class TDBGridTitleDragWin : public TGridDragFormEh {
  DECLARE_CLASS(TDBGridTitleDragWin, TGridDragFormEh)
 public:
  explicit TDBGridTitleDragWin(TComponent* AOwner);
  ~TDBGridTitleDragWin() override;
  // The one drag window of the program (owned by the application object).
  static TDBGridTitleDragWin* GetTitleDragWin();

  void StartShow(TObject* DrawObject, const TPoint& Pos, Integer AWidth, Integer AHeight, Integer MovePointPos,
                 Integer MoveSize);
  using TGridDragFormEh::StartShow;
  void SetBounds(Integer X, Integer Y, Integer AWidth, Integer AHeight, Integer MovePointPos, Integer MoveSize);
  using TGridDragFormEh::SetBounds;
  // Fades and slides in from SourceBounds to the place given, over the grid style's start animation time.
  void StartShowAnimated(TObject* ADrawObject, const TRect& ASourceBounds, const TPoint& APos, Integer AWidth,
                         Integer AHeight, Integer AMovePointPos, Integer AMoveSize);
  // Slides and fades out into TargetBounds over the finish animation time, then hides.
  void HideAnimated(const TRect& ATargetBounds);
  TDBGridMovePointEh* MovePoint() const { return FMovePoint; }
  TObject* DrawObject() const { return FDrawObject; }
  Integer MovePointPos() const { return FMovePointPos; }
  void Paint() override;

 protected:
  void DoShow() override;
  void DoHide() override;

 private:
  void PlaceMovePoint();
  TObject* FDrawObject = nullptr;
  TDBGridMovePointEh* FMovePoint = nullptr;
  Integer FMovePointPos = 5;
  Integer FMovePointSize = 4;
};
