// The data grid's grouping panel: the band above the titles with one box per active group level (a descending
// staircase joined by connector lines), the hint text while no level is active, dropping a title there to
// group by its column, moving and removing levels, and a click on a box reversing the level's order.
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"

namespace {
// The panel's measures in the grid font: U is the width of "o", V two thirds of it, H the text line.
struct TPanelMeasures {
  Integer U, V, H;
};

TPanelMeasures Measures(TCustomDBGridEh* G) {
  TCanvas* C = G->Canvas();
  C->Font()->Assign(G->Font());
  const Integer U = C->TextWidth("o");
  return {U, U * 2 / 3, C->TextHeight("Wg")};
}

// Where a level box with a title button was pressed (one mouse, one press at a time).
TPoint GroupPanelDownPos;

// The in-title filter button at the box's right end (left end right-to-left); empty when the column has none.
TRect BoxFilterButtonRect(TCustomDBGridEh* G, TColumnEh* Column, const TRect& Box) {
  const Integer W0 = Column ? Column->Title()->GetFilterButtonAreaWidth() : 0;
  if (W0 <= 0 || G->ComponentState().Contains(csDesigning)) return TRect();
  const TRect R(Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1);
  const Integer W = std::min(W0, R.Width() / 2);
  TRect B = G->UseRightToLeftAlignment() ? TRect(R.Left, R.Top, R.Left + W, R.Bottom)
                                         : TRect(R.Right - W, R.Top, R.Right, R.Bottom);
  const Integer H = G->InplaceEditorButtonHeight();
  if (H > 0 && B.Height() > H) {
    B.Top += (B.Height() - H) / 2;
    B.Bottom = B.Top + H;
  }
  return B;
}

String LevelCaption(TCustomDBGridEh* G, TColumnEh* Column) {
  String Text;
  G->ActualCenter()->GetColumnTitleText(G, Column, Text);
  return Text;
}
}  // namespace

Integer TCustomDBGridEh::CalcFontLinesHeight(TFont* AFont, Integer Lines, Integer Extra) {
  Canvas()->Font()->Assign(AFont);
  return Extra + Lines * Canvas()->TextHeight("Wg");
}

void TCustomDBGridEh::CalcGroupPanelLevelRects() {
  if (!HandleAllocated() || !FDataGrouping) return;
  const TPanelMeasures M = Measures(this);
  const Integer H = std::min(TitleRowHeight() > 0 ? TitleRowHeight() : DefaultRowHeight(),
                             CalcFontLinesHeight(TitleFont(), 1, 7));
  Integer Left = M.U, Top = M.V;
  for (Integer I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
    TGridDataGroupLevelEh* L = FDataGrouping->ActiveGroupLevels(I);
    if (!L->Column()) continue;
    Canvas()->Font()->Assign(Font());
    TColumnTitleEh* T = L->Column()->Title();
    const Integer Right = Left + Canvas()->TextWidth(LevelCaption(this, L->Column())) + T->ImageAreaWidth() +
                          Interlinear() + 23 + T->GetFilterButtonAreaWidth();
    L->SetGroupPanelRect(TRect(Left, Top, Right, Top + H + 2));
    Left = Right + M.V;
    Top += (H + 2) / 2;
  }
}

bool TCustomDBGridEh::UpdateGroupPanelPlacement() {
  if (!HandleAllocated()) return false;
  // The search panel's strip, when it lies in the grid, takes the top of the band; the grouping panel follows.
  const Integer S = FSearchPanelTopIndent;
  Integer Band = S;
  if (FDataGrouping && FDataGrouping->GroupPanelVisible()) {
    FDataGrouping->SetTop(S);
    const Integer N = FDataGrouping->ActiveGroupLevelsCount();
    if (N > 0) {
      Band = S + FDataGrouping->ActiveGroupLevels(N - 1)->GroupPanelRect().Bottom + 5;
    } else {
      const TPanelMeasures M = Measures(this);
      Band = S + M.V + M.H + Interlinear() + 8;
    }
  }
  if (OutBoundaryData()->TopIndent() == Band) return false;
  OutBoundaryData()->SetTopIndent(Band);
  return true;
}

void TCustomDBGridEh::GroupPanelChanged() {
  if (FDataGrouping && FDataGrouping->GroupPanelVisible()) CalcGroupPanelLevelRects();
  UpdateGroupPanelPlacement();
  Invalidate();
}

void TCustomDBGridEh::DrawTopOutBoundaryData(const TRect& ARect) {
  if (!FDataGrouping || !FDataGrouping->GroupPanelVisible()) {
    TCustomDBAxisGridEh::DrawTopOutBoundaryData(ARect);
    return;
  }
  TCanvas* C = Canvas();
  const TRect R(ARect.Left, ARect.Top + FDataGrouping->Top(), ARect.Right, ARect.Bottom);
  C->Brush()->SetColor(FDataGrouping->GroupPanel()->GetColor());
  C->FillRect(R);
  const TColor Dark = GridLineColors()->GetDarkColor();
  C->Pen()->SetColor(Dark);
  C->MoveTo(R.Left, R.Bottom - 1);
  C->LineTo(R.Right, R.Bottom - 1);
  C->Font()->Assign(Font());
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  if (N == 0) {
    // The hint, in a colour half way between the lines and the text.
    C->Font()->SetColor(MixColorsEh(ColorToRGB(Dark), ColorToRGB(Font()->Color()), 0.5));
    C->Brush()->SetStyle(bsClear);
    const Integer Band = R.Bottom - R.Top;
    C->TextOut(R.Left + Band / 6, R.Top + Band / 6, GridLibLanguageConsts()->GroupingPanelText());
    C->Brush()->SetStyle(bsSolid);
    return;
  }
  const TPanelMeasures M = Measures(this);
  for (Integer I = 0; I < N; ++I) {
    TGridDataGroupLevelEh* L = FDataGrouping->ActiveGroupLevels(I);
    TRect Box = L->GroupPanelRect();
    Box.Top += R.Top;
    Box.Bottom += R.Top;
    DrawGroupPanelTitle(C, Box, L);
    if (I + 1 < N) {
      C->Pen()->SetColor(Dark);
      C->MoveTo(Box.Right - M.U, Box.Bottom);
      C->LineTo(Box.Right - M.U, Box.Bottom + M.V);
      C->LineTo(Box.Right + M.V, Box.Bottom + M.V);
    }
  }
}

void TCustomDBGridEh::DrawGroupPanelTitle(TCanvas* ACanvas, const TRect& ARect, TGridDataGroupLevelEh* Level) {
  TColumnEh* Column = Level->Column();
  if (!Column) return;
  ACanvas->Brush()->SetColor(GridLineColors()->GetDarkColor());
  ACanvas->FrameRect(ARect);
  TRect In(ARect.Left + 1, ARect.Top + 1, ARect.Right - 1, ARect.Bottom - 1);
  const bool Pressed = FDBGridEhState == dgsGroupPanelTitleDown && FPressed &&
                       FPressedDataGroupLevelIdx >= 0 && FPressedDataGroupLevelIdx < FDataGrouping->ActiveGroupLevelsCount() &&
                       FDataGrouping->ActiveGroupLevels(FPressedDataGroupLevelIdx) == Level;
  ACanvas->Brush()->SetColor(Pressed ? MixColorsEh(ColorToRGB(Column->Title()->Color()), clBlack, 0.1)
                                     : Column->Title()->Color());
  ACanvas->FillRect(In);
  const TRect FB = BoxFilterButtonRect(this, Column, ARect);
  if (!FB.IsEmpty()) {
    const bool HasFilter = Column->STFilter() && !Column->STFilter()->ExpressionStr().isEmpty();
    DrawButtonGlyphEh(ACanvas, bcsDropDownEh, FB, true, Flat(), HasFilter, false, false, true);
    if (UseRightToLeftAlignment())
      In.Left = FB.Right;
    else
      In.Right = FB.Left;
  }
  ACanvas->Font()->Assign(Font());
  ACanvas->Brush()->SetStyle(bsClear);
  const String Caption = LevelCaption(this, Column);
  const Integer Marker = 12;
  const Integer TextW = ACanvas->TextWidth(Caption);
  const Integer X = In.Left + (In.Right - In.Left - Marker - TextW) / 2;
  const Integer Y = In.Top + (In.Bottom - In.Top - ACanvas->TextHeight("Wg")) / 2;
  ACanvas->TextRect(In, X, Y, Caption);
  ACanvas->Brush()->SetStyle(bsSolid);
  // The sort marker: a small triangle pointing up for ascending, down for descending.
  const Integer MX = In.Right - Marker + 2, MY = (In.Top + In.Bottom) / 2;
  ACanvas->Brush()->SetColor(GridLineColors()->GetDarkColor());
  ACanvas->Pen()->SetColor(GridLineColors()->GetDarkColor());
  if (Level->SortOrder() == soAscEh)
    ACanvas->Polygon({TPoint(MX, MY + 2), TPoint(MX + 6, MY + 2), TPoint(MX + 3, MY - 2)});
  else
    ACanvas->Polygon({TPoint(MX, MY - 2), TPoint(MX + 6, MY - 2), TPoint(MX + 3, MY + 2)});
}

TRect TCustomDBGridEh::GroupPanelFilterButtonRect(Integer LevelIndex) {
  if (!FDataGrouping || LevelIndex < 0 || LevelIndex >= FDataGrouping->ActiveGroupLevelsCount()) return TRect();
  TGridDataGroupLevelEh* L = FDataGrouping->ActiveGroupLevels(LevelIndex);
  TRect Box = L->GroupPanelRect();
  Box.Offset(0, FDataGrouping->Top());
  return BoxFilterButtonRect(this, L->Column(), Box);
}

Integer TCustomDBGridEh::GroupPanelLevelAt(Integer X, Integer Y) {
  if (!FDataGrouping || !FDataGrouping->GroupPanelVisible()) return -1;
  for (Integer I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
    TRect Box = FDataGrouping->ActiveGroupLevels(I)->GroupPanelRect();
    Box.Top += FDataGrouping->Top();
    Box.Bottom += FDataGrouping->Top();
    if (X > Box.Left && X < Box.Right - 1 && Y > Box.Top && Y < Box.Bottom - 1) return I;
  }
  return -1;
}

void TCustomDBGridEh::OutBoundaryMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  (void)Shift;
  if (Button != mbLeft) return;
  const Integer I = GroupPanelLevelAt(X, Y);
  if (I < 0) return;
  // A box whose column has no title button is dragged at once; one with a button clicks on release.
  TColumnEh* Column = FDataGrouping->ActiveGroupLevels(I)->Column();
  // The box's filter button opens the level's value list under the box.
  const TRect FB = GroupPanelFilterButtonRect(I);
  if (!FB.IsEmpty() && FB.Contains(TPoint(X, Y))) {
    FTrackingStateRect = FB;
    TRect Box = FDataGrouping->ActiveGroupLevels(I)->GroupPanelRect();
    Box.Offset(0, FDataGrouping->Top());
    OpenGroupLevelFilterDropDown(FDataGrouping->ActiveGroupLevels(I), Box);
    Invalidate();
    return;
  }
  bool Button3D = Column->Title()->TitleButton();
  DoCheckTitleButton(Column->Index(), Button3D);
  if (!Button3D || ComponentState().Contains(csDesigning)) {
    FGroupDataMovingIndex = I;
    StartGroupPanelTitleMoving(I, X, Y);
    return;
  }
  FPressed = true;
  FPressedCol = -1;
  FPressedDataCol = FDataGrouping->ActiveGroupLevels(I)->Column()->Index();
  FPressedDataGroupLevelIdx = I;
  GroupPanelDownPos = TPoint(X, Y);
  FDBGridEhState = dgsGroupPanelTitleDown;
  Invalidate();
}

void TCustomDBGridEh::GroupPanelTitleClick() {
  const Integer I = FPressedDataGroupLevelIdx;
  const bool Held = FPressed;
  FPressed = false;
  FDBGridEhState = dgsNormal;
  FPressedDataGroupLevelIdx = -1;
  Invalidate();
  if (!Held || !FDataGrouping || I < 0 || I >= FDataGrouping->ActiveGroupLevelsCount()) return;
  TGridDataGroupLevelEh* L = FDataGrouping->ActiveGroupLevels(I);
  if (L->Column()) DoTitleBtnClick(DataToRawColumn(L->Column()->Index()), L->Column());
  L->SetSortOrder(L->SortOrder() == soAscEh ? soDescEh : soAscEh);
  // The groups moved: the current group row follows its node to the node's new place.
  if (GroupingRowsActive() && FCurGroupDataNode) SelectGroupDataNode(FCurGroupDataNode, true);
}

void TCustomDBGridEh::CalcGroupPanelInsertPos(Integer X, Integer Y, Integer& Index, Integer& LineHeight,
                                              TPoint& LinePos) {
  (void)Y;
  const TPanelMeasures M = Measures(this);
  LineHeight = M.H + Interlinear() + 3;
  LinePos = TPoint(M.U - M.U / 2, M.V + (FDataGrouping ? FDataGrouping->Top() : 0));
  Index = 0;
  if (!FDataGrouping) return;
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  for (Integer I = 0; I < N; ++I) {
    const TRect Box = FDataGrouping->ActiveGroupLevels(I)->GroupPanelRect();
    if (X < (Box.Left + Box.Right) / 2) break;
    Index = I + 1;
    if (I + 1 < N) {
      const TRect Next = FDataGrouping->ActiveGroupLevels(I + 1)->GroupPanelRect();
      LinePos = TPoint(Next.Left - M.U / 2, Next.Top + FDataGrouping->Top());
    } else {
      LinePos = TPoint(Box.Right + M.U / 2, Box.Top + FDataGrouping->Top());
    }
  }
}

void TCustomDBGridEh::GroupPanelDropColumn(TColumnEh* Column, Integer Index) {
  if (!FDataGrouping || !Column) return;
  TGridDataGroupLevelsEh* Levels = FDataGrouping->GroupLevels();
  for (Integer I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I)
    if (FDataGrouping->ActiveGroupLevels(I)->Column() == Column) {
      GroupPanelDropLevel(I, Index);
      return;
    }
  if (!ActualCenter()->ColumnValueTypeIsComparable(this, Column))
    throw Exception(GridLibLanguageConsts()->GroupingByThisColumnIsNotPossibleEh());
  Integer Visible = 0;
  for (Integer I = 0; I < Columns()->Count(); ++I) Visible += Columns()->Items(I)->Visible() ? 1 : 0;
  // The target among the active levels, as a place in the whole collection.
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  const Integer Target = Index < N ? FDataGrouping->ActiveGroupLevels(std::max(0, Index))->Index() : Levels->Count();
  Levels->BeginUpdate();
  TGridDataGroupLevelEh* L = nullptr;
  {
    auto End = ScopeGuard([&] { Levels->EndUpdate(); });
    L = Levels->Add();
    L->SetIndex(std::min(Target, Levels->Count() - 1));
    L->SetColumn(Column);
  }
  if (Visible > 1) Column->SetVisible(false);
  GroupPanelChanged();
}

void TCustomDBGridEh::GroupPanelDropLevel(Integer LevelIndex, Integer Index) {
  if (!FDataGrouping || LevelIndex < 0 || LevelIndex >= FDataGrouping->ActiveGroupLevelsCount()) return;
  // Moving towards the end: the box's own place drops out of the count.
  const Integer To = Index > LevelIndex ? Index - 1 : Index;
  if (To == LevelIndex) return;
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  TGridDataGroupLevelEh* L = FDataGrouping->ActiveGroupLevels(LevelIndex);
  L->SetIndex(FDataGrouping->ActiveGroupLevels(std::clamp(To, 0, N - 1))->Index());
  GroupPanelChanged();
}

void TCustomDBGridEh::GroupPanelRemoveLevel(Integer LevelIndex) {
  if (!FDataGrouping || LevelIndex < 0 || LevelIndex >= FDataGrouping->ActiveGroupLevelsCount()) return;
  BeginUpdateLock();
  {
    auto End = ScopeGuard([&] { EndUpdateLock(); });
    TGridDataGroupLevelEh* L = FDataGrouping->ActiveGroupLevels(LevelIndex);
    if (L->Column()) L->Column()->SetVisible(true);
    delete L;
  }
  GroupPanelChanged();
}

// ---- dragging by mouse ---------------------------------------------------------------------------------------------
void TCustomDBGridEh::StartGroupPanelTitleMoving(Integer Index, Integer X, Integer Y) {
  (void)Index;
  if (!FDataGrouping || !HandleAllocated()) return;
  if (GridState() != gsNormalEh) CancelMode();
  Integer To = 0, LineHeight = 0;
  TPoint LinePos;
  CalcGroupPanelInsertPos(X, Y, To, LineHeight, LinePos);
  GetGridMoveLineEh()->StartShow(ClientToScreen(LinePos), true, LineHeight, this);
  FDBGridEhState = dgsGroupPanelTitleMoving;
  Invalidate();
}

void TCustomDBGridEh::GroupPanelTitleMoving(TShiftState Shift, Integer X, Integer Y) {
  if (Y >= 0 && Y < OutBoundaryData()->TopIndent()) {
    Integer To = 0, LineHeight = 0;
    TPoint LinePos;
    CalcGroupPanelInsertPos(X, Y, To, LineHeight, LinePos);
    TGridMoveLineEh* Line = GetGridMoveLineEh();
    if (Line->Visible())
      Line->MoveToFor(ClientToScreen(LinePos));
    else
      Line->StartShow(ClientToScreen(LinePos), true, LineHeight, this);
    return;
  }
  // Back over the grid: the drag goes on as a column move of the dragged column (a box's level goes on the drop).
  TColumnEh* Column = FGroupDataMovingIndex >= 0 && FGroupDataMovingIndex < FDataGrouping->ActiveGroupLevelsCount()
                          ? FDataGrouping->ActiveGroupLevels(FGroupDataMovingIndex)->Column()
                          : FGroupPanelDragColumn;
  const Integer Level = FGroupDataMovingIndex;
  StopGroupPanelTitleMoving(X, Y, false);
  if (!Column) return;
  if (!RowPanelActive()) {
    StartColMoving(DataToRawColumn(Column->Index()), X, Y);
    return;
  }
  // In the row panel the drag goes on as a cell move, the box centred on the mouse; a level's box keeps its level.
  const TColumnEhInRowPanelPlacement& Pl = Column->RowPlacement();
  const Integer W = std::max<Integer>(Pl.Width, Column->Width()), H = std::max<Integer>(Pl.Height, 1);
  StartRowPanelColumnMoveAt(Shift, X, TRect(X - W / 2, Y - H / 2, X - W / 2 + W, Y - H / 2 + H), Column->Index(), Y);
  FGroupDataMovingIndex = Level;
}

void TCustomDBGridEh::StopGroupPanelTitleMoving(Integer X, Integer Y, bool Accept) {
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  if (Line->Visible()) Line->Hide();
  FDBGridEhState = dgsNormal;
  const Integer Level = FGroupDataMovingIndex;
  TColumnEh* Column = FGroupPanelDragColumn;
  FGroupPanelDragColumn = nullptr;
  if (!Accept) return;
  FGroupDataMovingIndex = -1;
  Integer To = 0, LineHeight = 0;
  TPoint LinePos;
  CalcGroupPanelInsertPos(X, Y, To, LineHeight, LinePos);
  CloseRowDetailPanel();
  if (Level >= 0)
    GroupPanelDropLevel(Level, To);
  else if (Column)
    GroupPanelDropColumn(Column, To);
}

bool TCustomDBGridEh::GroupPanelMouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (FDBGridEhState == dgsGroupPanelTitleMoving) {
    GroupPanelTitleMoving(Shift, X, Y);
    return true;
  }
  // A box with a title button pressed and moved on by more than 3 pixels is dragged after all.
  if (FDBGridEhState == dgsGroupPanelTitleDown && FPressed && FDataGrouping &&
      FPressedDataGroupLevelIdx < FDataGrouping->ActiveGroupLevelsCount() &&
      (std::abs(X - GroupPanelDownPos.X) > 3 || std::abs(Y - GroupPanelDownPos.Y) > 3)) {
    FPressed = false;
    FGroupDataMovingIndex = std::exchange(FPressedDataGroupLevelIdx, -1);
    StartGroupPanelTitleMoving(FGroupDataMovingIndex, X, Y);
    return true;
  }
  // A title dragged up into the grouping panel becomes a drag in the panel.
  if (GridState() == gsColMovingEh && FDataGrouping && FDataGrouping->GroupPanelVisible() && !RowPanelActive() &&
      Y >= FDataGrouping->Top() && Y < OutBoundaryData()->TopIndent()) {
    const Integer D = RawToDataColumn(MoveFromIndex());
    if (D >= 0 && D < Columns()->Count()) {
      FTitleDownColumn = nullptr;
      FGroupPanelDragColumn = Columns()->Items(D);
      StartGroupPanelTitleMoving(FGroupDataMovingIndex, X, Y);
      return true;
    }
  }
  return false;
}

bool TCustomDBGridEh::CheckColumnMove(Integer& FromIndex, Integer& ToIndex, const TPoint& P) {
  const bool Result = TCustomDBAxisGridEh::CheckColumnMove(FromIndex, ToIndex, P);
  // A level box dragged out of the panel and dropped on the titles: the level goes, its column shows again.
  if (FGroupDataMovingIndex >= 0) {
    const Integer Level = std::exchange(FGroupDataMovingIndex, -1);
    CloseRowDetailPanel();
    GroupPanelRemoveLevel(Level);
  }
  return Result;
}

// ---- highlighted texts ------------------------------------------------------------------------------------------------
void TCustomDBGridEh::AddHighlightTextParams(TGridHighlightTextParamsEh* Params) {
  TObjectListEh* L = HighlightTextParamsList();
  if (!Params || !L || L->IndexOf(Params) >= 0) return;
  L->Add(Params);
  Invalidate();
}

void TCustomDBGridEh::RemoveHighlightTextParams(TGridHighlightTextParamsEh* Params) {
  TObjectListEh* L = HighlightTextParamsList();
  if (!Params || !L || L->IndexOf(Params) < 0) return;
  L->Remove(Params);
  Invalidate();
}
