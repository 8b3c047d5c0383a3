// Drawing of data cells (text, pictures, check boxes, images), the in-cell place boxes that lay out cell
// buttons and edit buttons, the cell buttons' drawing and mouse handling, hot-tracked text bounds, data hints,
// and the line parameters, border and centre objects.
#include <algorithm>
#include <cmath>

#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBAxisGridsEh.h"

// Paints a grid's data cells and routes mouse presses to the buttons inside them, both from one
// set of place boxes. FillCellPlaceBox splits a cell into a data box and a box per shown button;
// DefaultDrawDataCell draws box by box, and GetInCellPlaceBoxAtPos finds the box under the
// pointer. Box rectangles are relative to the cell, so their users add its origin. One button
// object serves many rows, so the grid holds the pressed box and cell. Around this stand the
// hand-over to drop-down forms, the line and border settings, and the shared default actions and
// menu commands.
IMPLEMENT_CLASS(TInCellPlaceBoxEh, TPersistent)
IMPLEMENT_CLASS(TCellPlaceBoxVisibleListEh, TPersistent)
IMPLEMENT_CLASS(TCellButtonEh, TAxisBarEditButtonEh)
IMPLEMENT_CLASS(TCellButtonsEh, TEditButtonsEh)
IMPLEMENT_CLASS(TCellButtonDrawParamsEh, TPersistent)
IMPLEMENT_CLASS(TCellButtonMouseParamsEh, TPersistent)
IMPLEMENT_CLASS(TAxisGridDropDownFormSysParams, TEditControlDropDownFormSysParams)
IMPLEMENT_CLASS(TAxisBarDropDownFormCallParamsEh, TDropDownFormCallParamsEh)
IMPLEMENT_CLASS(TDBAxisGridLineParamsEh, TGridLineColorsEh)
IMPLEMENT_CLASS(TControlBorderEh, TPersistent)
IMPLEMENT_CLASS(TAxisBarEhMenuItem, TMenuItemEh)
IMPLEMENT_CLASS(TDBAxisGridEhCenter, TPersistent)

void FreeAxisBarSharedParamsEh();

namespace {
// The centre is built on the first call instead of at program start, so its creation does not
// depend on the order in which static objects of different units are set up. The holder keeps
// ownership.
std::unique_ptr<TDBAxisGridEhCenter>& CenterHolder() {
  static std::unique_ptr<TDBAxisGridEhCenter> Center = std::make_unique<TDBAxisGridEhCenter>();
  return Center;
}
// The single static instance exists for its destructor alone, which frees the shared parameter
// objects when the program ends.
struct TUnitEnd {
  ~TUnitEnd() { FreeAxisBarSharedParamsEh(); }
} UnitEnd;

bool IsUpDownStyle(TEditButtonStyleEh S) { return S == ebsUpDownEh || S == ebsAltUpDownEh; }
// The types whose cell shows plain text. Image lists, check boxes and pictures are not among them:
// DrawDataCellContent has a branch for each, and their data hint does not depend on a text
// measurement.
bool IsTextBarType(TAxisBarEhType T) {
  return T == ctCommon || T == ctPickList || T == ctLookupField || T == ctKeyPickList || T == ctDataList;
}
}  // namespace

// The pointer is borrowed from the static holder, so callers must not delete it.
TDBAxisGridEhCenter* GetAxisGridCenter() { return CenterHolder().get(); }

// ---- unit-level drawing helpers -------------------------------------------------------------------------------
String GetDataHintTextEh(TAxisBarEh* AxisBar) {
  const TAxisBarEhType T = AxisBar->GetBarType();
  Integer I = -1;
  // Cells of these two types show no text, so their hint is the PickList string at a position
  // worked out here. With KeyList {A, B} and field text B the position is 1 and the hint is the
  // second string; an unknown key or a missing field gives -1 and so an empty hint.
  if (T == ctKeyImageList) {
    I = AxisBar->Field() && AxisBar->HasKeyItems() ? AxisBar->KeyList()->IndexOf(AxisBar->Field()->Text()) : -1;
  } else if (T == ctCheckboxes) {
    I = Integer(AxisBar->CheckboxState());
  } else {
    return AxisBar->Field() ? AxisBar->DisplayText() : String();
  }
  // The position comes from the key list or the check box state, and PickList may be shorter than
  // either, so it is checked against the list's own count as well.
  if (I >= 0 && AxisBar->HasPickItems() && I < AxisBar->PickList()->Count()) return AxisBar->PickList()->Strings(I);
  return String();
}

// Measures the text as DrawText would lay it out and reports whether it fails to fit the rectangle
// in width or height. TextHeight and TextWidth are filled in either way, and the hint code uses
// the width to place its window.
bool TextOverflowsCellEh(UINT BiDiFlags, TCanvas* Canvas, Integer RightIndent, bool WithButton, bool HasButtonArea,
                         Integer& TextHeight, Integer& TextWidth, bool SingleLine, bool WordWrap, TRect Rect,
                         const String& Text, Integer Interlinear) {
  if (WithButton && HasButtonArea) Rect.Right -= 3;
  // DT_CALCRECT makes DrawText compute the rectangle without painting, and DT_NOPREFIX keeps an
  // ampersand in the data from being taken as an underline mark.
  UINT Flags = DT_CALCRECT | DT_NOPREFIX | BiDiFlags;
  if (WordWrap)
    Flags |= DT_WORDBREAK;
  else if (SingleLine)
    Flags |= DT_SINGLELINE;
  // Four pixels of the width are kept back from the text: a rectangle 100 wide with no right
  // indent leaves 96, so text 97 wide overflows. For a very narrow cell the value can be negative;
  // DrawText is then given a width of 1, while the comparison below still uses the real value.
  const Integer Avail = Rect.Width() - RightIndent - 4;
  TRect R(0, 0, std::max(Avail, 1), 0);
  DrawText(Canvas->Handle(), Text, -1, &R, Flags);
  TextWidth = R.Width();
  TextHeight = R.Height();
  // Part of the line spacing counts as free room. A cell 17 high with an interlinear of 2 takes
  // text up to 16 high; text 17 high overflows. The width test matters for wrapped text too,
  // because a single long word is not broken and can widen the measured rectangle.
  return TextWidth > Avail || TextHeight > Rect.Height() - Interlinear + 1;
}

TCalendarDateTimeUnitsEh GetAxisBarDateTimeUnitsEh(TAxisBarEh* AxisBar) {
  TField* F = AxisBar->Field();
  String Fmt = AxisBar->DisplayFormat();
  // The bar's own format wins, and the field's format is asked for only when the bar has none. A
  // format found either way decides the units, so a date and time field shown with a date-only
  // format yields date units only.
  if (Fmt.isEmpty())
    if (auto* D = dynamic_cast<TDateTimeField*>(F)) Fmt = D->DisplayFormat();
  if (!Fmt.isEmpty()) return GetDateTimeFormatElementsEh(Fmt);
  // Without a format the field class decides. The date and time classes are tested before
  // TDateTimeField because they descend from it; tested later, they would be taken for full date
  // and time values.
  if (dynamic_cast<TDateField*>(F)) return {cdtuYearEh, cdtuMonthEh, cdtuDayEh};
  if (dynamic_cast<TTimeField*>(F)) return {cdtuHourEh, cdtuMinuteEh, cdtuSecondEh};
  if (dynamic_cast<TDateTimeField*>(F) || dynamic_cast<TSQLTimeStampField*>(F))
    return {cdtuYearEh, cdtuMonthEh, cdtuDayEh, cdtuHourEh, cdtuMinuteEh, cdtuSecondEh};
  // A field of another class, or no field at all, has no date or time units.
  return {};
}

// ---- TInCellPlaceBoxEh ----------------------------------------------------------------------------------------
TInCellPlaceBoxEh::TInCellPlaceBoxEh() : FMargins(std::make_unique<TMargins>(nullptr)) {
  FMargins->SetLeft(0);
  FMargins->SetTop(0);
  FMargins->SetRight(0);
  FMargins->SetBottom(0);
}

// The child list does not own its boxes, so they have to be deleted by hand here.
TInCellPlaceBoxEh::~TInCellPlaceBoxEh() { ResetChildList(); }

TInCellPlaceBoxEh* TInCellPlaceBoxEh::ChildItems(Integer Index) const {
  return static_cast<TInCellPlaceBoxEh*>(FChildItems->Items(Index));
}

// Hands out a child box, taking one left over from an earlier layout before making a new one.
// FCount is the number of boxes in use and may be smaller than the list: after a clear with three
// boxes in the list, the next three calls return those same objects. Pointers to boxes held
// elsewhere, such as the pressed box, therefore outlive a new layout.
TInCellPlaceBoxEh* TInCellPlaceBoxEh::AddChild() {
  if (!FChildItems) FChildItems = std::make_unique<TObjectListEh>(false);
  if (FCount < FChildItems->Count()) {
    ++FCount;
    return ChildItems(FCount - 1);
  }
  auto* Box = new TInCellPlaceBoxEh;
  FChildItems->Add(Box);
  // This point is reached only when all the listed boxes are in use, so the new count equals the
  // list's length.
  FCount = FChildItems->Count();
  return Box;
}

// Empties the children but keeps the objects for AddChild to reuse. The loop covers the whole list
// and not just the first FCount boxes, so unused ones hold no stale control pointer either.
void TInCellPlaceBoxEh::ClearChildList() {
  if (FChildItems)
    for (Integer I = 0; I < FChildItems->Count(); ++I) {
      ChildItems(I)->ClearChildList();
      ChildItems(I)->Clear();
    }
  FCount = 0;
}

void TInCellPlaceBoxEh::Clear() {
  ClearChildList();
  FControl = nullptr;
  FControlRect = TRect();
  FCtrlClientRect = TRect();
}

// Unlike ClearChildList this destroys the boxes, so any pointer to a child that is held elsewhere
// is invalid afterwards.
void TInCellPlaceBoxEh::ResetChildList() {
  if (FChildItems) {
    for (Integer I = 0; I < FChildItems->Count(); ++I) delete ChildItems(I);
    FChildItems->Clear();
  }
  FCount = 0;
}

// Looks at the boxes in use only. X and Y are relative to the cell, like the rectangles. Left and
// top edges belong to a box, right and bottom do not, so with boxes 0..17 and 17..66 the point 17
// falls in the second one. Returns null in a gap or outside all boxes.
TInCellPlaceBoxEh* TInCellPlaceBoxEh::GetChildAtPos(Integer X, Integer Y) {
  for (Integer I = 0; I < FCount; ++I) {
    const TRect& R = ChildItems(I)->CtrlClientRect();
    if (X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom) return ChildItems(I);
  }
  return nullptr;
}

// Searches depth first: each child is compared, then its own children, before the next sibling.
// The data box has no control, so passing null would match that box.
TInCellPlaceBoxEh* TInCellPlaceBoxEh::FindChildBoxByControl(TObject* Control) {
  for (Integer I = 0; I < FCount; ++I) {
    TInCellPlaceBoxEh* C = ChildItems(I);
    if (C->Control() == Control) return C;
    if (TInCellPlaceBoxEh* Deep = C->FindChildBoxByControl(Control)) return Deep;
  }
  return nullptr;
}

void TInCellPlaceBoxEh::CancelMouse() {
  // The cast yields null for a box without a control, so calling this on the data box does
  // nothing.
  if (auto* C = dynamic_cast<IInCellControlEh*>(FControl)) C->CancelInCellMouse();
}

// ---- TCellPlaceBoxVisibleListEh -------------------------------------------------------------------------------
void TCellPlaceBoxVisibleListEh::Clear() {
  // The boxes stay allocated and keep their place in the buffer; only their contents go.
  for (auto& Col : FBuffer)
    for (TInCellPlaceBoxEh* B : Col) B->Clear();
}

// The buffer owns its boxes, so each one is deleted here. The valid flag is dropped with them,
// which marks the empty buffer as needing an update.
void TCellPlaceBoxVisibleListEh::Reset() {
  for (auto& Col : FBuffer)
    for (TInCellPlaceBoxEh* B : Col) delete B;
  FBuffer.clear();
  FBufferValid = false;
}

// The buffer only grows. When fewer cells are visible than before, the surplus boxes stay, which
// saves allocations while scrolling and resizing and keeps existing box pointers usable.
void TCellPlaceBoxVisibleListEh::SetColRowCount(Integer AColCount, Integer ARowCount) {
  if (Integer(FBuffer.size()) < AColCount) FBuffer.resize(size_t(AColCount));
  for (Integer C = 0; C < AColCount; ++C) {
    auto& Col = FBuffer[size_t(C)];
    while (Integer(Col.size()) < ARowCount) Col.push_back(new TInCellPlaceBoxEh);
  }
}

TInCellPlaceBoxEh* TCellPlaceBoxVisibleListEh::GetPlaceBox(Integer ACol, Integer ARow) {
  // Coordinates outside the buffer give null, so a cell that maps to no position has no box.
  // Callers must check the result.
  if (ACol < 0 || ARow < 0 || ACol >= Integer(FBuffer.size())) return nullptr;
  const auto& Col = FBuffer[size_t(ACol)];
  return ARow < Integer(Col.size()) ? Col[size_t(ARow)] : nullptr;
}

namespace {
// One axis of the grid as the buffer sees it: the fixed cells, the range of rolling cells in view,
// and the contra cells at the end. First and Last count within the rolling part, so the fixed
// cells must be added to get a grid index.
struct TAxisSpan {
  Integer Fixed, First, Last, Count, Contra;
  // Last lies before First when no rolling cell is in view, and then the count is 0 and not
  // negative.
  Integer Visible() const { return Last >= First ? Last - First + 1 : 0; }
};
TAxisSpan SpanOf(TGridAxisDataEh* Axis) {
  TAxisSpan S;
  S.Fixed = Axis->FixedCelCount();
  S.First = Axis->RolStartVisCel();
  // The last visible cell is limited to the rolling cells that exist, so an axis with spare room
  // after its data gets no boxes for missing cells.
  S.Last = std::min(Axis->RolLastVisCel(), Axis->RolCelCount() - 1);
  S.Count = Axis->CelCount();
  S.Contra = Axis->ContraCelCount();
  return S;
}
// The reverse of GridIndex in UpdateData for cells in view; the two must change together. With 1
// fixed cell, First 3, Last 6 and Count 10, four rolling cells are visible: grid index 4 goes to
// position 1, index 7 to position 4, and the first contra cell, index 10, to position 5.
Integer ToBuffer(const TAxisSpan& S, Integer Index) {
  if (Index < S.Fixed) return Index;
  if (Index < S.Count) return Index - S.First;
  return S.Fixed + S.Visible() + (Index - S.Count);
}
}  // namespace

TPoint TCellPlaceBoxVisibleListEh::GridToPlaceBoxArrayCoord(const TGridCoord& GridCoord) {
  return TPoint(ToBuffer(SpanOf(FGrid->HorzAxis()), GridCoord.X), ToBuffer(SpanOf(FGrid->VertAxis()), GridCoord.Y));
}

// Fills a box for every cell in view. Boxes are kept by screen position and not by grid index, so
// after scrolling the same box describes another cell and its contents have to be made again.
void TCellPlaceBoxVisibleListEh::UpdateData() {
  const TAxisSpan H = SpanOf(FGrid->HorzAxis()), V = SpanOf(FGrid->VertAxis());
  const Integer Cols = H.Fixed + H.Visible() + H.Contra, Rows = V.Fixed + V.Visible() + V.Contra;
  SetColRowCount(Cols, Rows);
  ++FUpdateCount;
  // Set before the boxes are filled, so code reached from the loop already finds the buffer marked
  // valid.
  FBufferValid = true;
  // Buffer position -> grid index per axis: fixed part as it is, then the visible rolling cells, then the
  // trailing contra cells.
  auto GridIndex = [](const TAxisSpan& S, Integer B) {
    if (B < S.Fixed) return B;
    if (B < S.Fixed + S.Visible()) return S.Fixed + S.First + (B - S.Fixed);
    return S.Count + (B - S.Fixed - S.Visible());
  };
  for (Integer C = 0; C < Cols; ++C)
    for (Integer R = 0; R < Rows; ++R)
      FGrid->UpdatePlaceBoxListForCell(GridIndex(H, C), GridIndex(V, R), FBuffer[size_t(C)][size_t(R)]);
}

// ---- grid: place boxes ----------------------------------------------------------------------------------------
TInCellPlaceBoxEh* TCustomDBAxisGridEh::GetCellPlaceBox(Integer ACol, Integer ARow) {
  // The buffer is validated first because the positions below are worked out from the current
  // scroll state and must meet boxes filled for that state.
  FCellPlaceBoxVisibleList->ValidateBuffer();
  const TPoint P = FCellPlaceBoxVisibleList->GridToPlaceBoxArrayCoord(TGridCoord{ACol, ARow});
  return FCellPlaceBoxVisibleList->GetPlaceBox(P.X, P.Y);
}

TInCellPlaceBoxEh* TCustomDBAxisGridEh::GetInCellPlaceBoxAtPos(Integer ACol, Integer ARow, Integer X, Integer Y,
                                                               TAxisBarEh* AxisBar) {
  (void)AxisBar;
  TInCellPlaceBoxEh* Box = GetCellPlaceBox(ACol, ARow);
  return Box ? Box->GetChildAtPos(X, Y) : nullptr;
}

void TCustomDBAxisGridEh::FillCellPlaceBoxForCell(Integer ACol, Integer ARow, TAxisBarEh* Bar,
                                                  TInCellPlaceBoxEh* PlaceBox) {
  // The cell is laid out from its own origin at 0,0, less the grid lines. The boxes thus stay
  // independent of where the cell is on the screen, and drawing and hit testing add the cell's
  // position themselves.
  TRect R(0, 0, ColWidths(ACol), RowHeights(ARow));
  ExcludeCellLines(ACol, ARow, R);
  FillCellPlaceBox(ACol, ARow, PlaceBox, Bar, R);
}

// Lays out one cell from left to right as left cell buttons, data, edit buttons, right cell
// buttons. For a cell 100 wide with one button of each kind, all 17 wide, the buttons take 51: the
// left one gets 0..17, the data 17..66, the edit button 66..83 and the right one 83..100.
void TCustomDBAxisGridEh::FillCellPlaceBox(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox, TAxisBarEh* Bar,
                                           const TRect& ACellRect) {
  PlaceBox->Clear();
  // Without a bar the box stays empty, and DefaultDrawDataCell treats a box without children as
  // one plain data area.
  if (!Bar) return;
  const bool Fixed = IsCell3D(ACol, ARow, TGridDrawState());
  // Room for the one-pixel strip that PaintEditButton paints at the left of a flat button when
  // themes are off.
  const Integer Extra = Flat() && !ThemesEnabledEh() ? 1 : 0;
  TRect Work = ACellRect;
  // A cell with a 3D look gives up one pixel on each side for its frame, so neither data nor
  // buttons cover it.
  if (Fixed) Work.Inflate(-1, -1);
  // The data box is added first and never gets a control. Drawing relies on this: a child without
  // an in-cell control is where the cell's content goes.
  TInCellPlaceBoxEh* Data = PlaceBox->AddChild();
  std::vector<std::pair<TInCellPlaceBoxEh*, Integer>> Controls;
  auto AddControl = [&](TEditButtonEh* B, Integer W) {
    TInCellPlaceBoxEh* C = PlaceBox->AddChild();
    C->SetControl(B);
    Controls.emplace_back(C, W);
  };
  auto ButtonWidth = [&](TEditButtonEh* B) {
    return (B->Width() >= 1 ? B->Width() + Extra : FInplaceEditorButtonWidth) + Extra;
  };
  // Edit buttons get boxes only where they are always shown in this cell; cell buttons are added
  // below regardless of that setting.
  if (Bar->GetAlwaysShowEditButtonActual(ACol, ARow)) {
    if (Bar->EditButton()->Visible()) AddControl(Bar->EditButton(), Bar->GetEditButtonDefaultWidth());
    for (Integer I = 0; I < Bar->EditButtons()->Count(); ++I)
      if (Bar->EditButtons()->Items(I)->Visible()) AddControl(Bar->EditButtons()->Items(I), ButtonWidth(Bar->EditButtons()->Items(I)));
  }
  // A cell button's visibility is asked for this cell; the bar's record is the cell's record here.
  for (Integer I = 0; I < Bar->CellButtons()->Count(); ++I) {
    TCellButtonEh* B = Bar->CellButtons()->Items(I);
    if (B->Visible() && B->GetVisibleState()) AddControl(B, ButtonWidth(B));
  }
  // The button's height is limited to the work area, so in a low row it does not run below the
  // cell.
  const Integer H = std::min(Bar->GetInplaceEditorButtonHeight(), Work.Bottom);
  Integer Total = 0;
  for (auto& [C, W] : Controls) {
    // Widths and heights are set first with the left edge at 0; the three passes below only shift
    // the boxes to their places.
    C->SetCtrlClientRect(TRect(0, 0, W, H));
    C->SetAreaRect(TRect(0, 0, W, Work.Bottom));
    Total += W;
  }
  TRect DataRect = Work;
  // When the buttons need more than the cell has, the data width stops at 0 and does not turn
  // negative. With 51 of buttons in a cell 40 wide the last ones reach past the edge, and
  // PaintEditButton clips them to the cell.
  DataRect.Right = std::max(DataRect.Left, DataRect.Right - Total);
  Integer X = Work.Left;
  for (auto& [C, W] : Controls) {
    auto* CB = dynamic_cast<TCellButtonEh*>(C->Control());
    if (CB && CB->HorzPlacement() == ebhpLeftEh) {
      TRect R = C->CtrlClientRect();
      R.Offset(X, Work.Top);
      C->SetCtrlClientRect(R);
      X += W;
    }
  }
  // The data area was cut on its right side for all the buttons together; moving it by the width
  // of the left cell buttons leaves exactly the rest free on the right.
  DataRect.Offset(X - Work.Left, 0);
  Data->SetCtrlClientRect(DataRect);
  Data->SetAreaRect(DataRect);
  X = DataRect.Right;
  for (auto& [C, W] : Controls)
    if (!dynamic_cast<TCellButtonEh*>(C->Control())) {
      TRect R = C->CtrlClientRect();
      R.Offset(X, Work.Top);
      C->SetCtrlClientRect(R);
      X += W;
    }
  for (auto& [C, W] : Controls) {
    auto* CB = dynamic_cast<TCellButtonEh*>(C->Control());
    if (CB && CB->HorzPlacement() == ebhpRightEh) {
      TRect R = C->CtrlClientRect();
      R.Offset(X, Work.Top);
      C->SetCtrlClientRect(R);
      X += W;
    }
  }
}

// ---- grid: cell drawing ---------------------------------------------------------------------------------------
void TCustomDBAxisGridEh::DefaultDrawDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                              TAxisColCellParamsEh* Params, const TRect& AreaRect,
                                              TAxisBarEh* AxisBar) {
  TRect Rect = AreaRect;
  bool Fixed = IsCell3D(Cell.X, Cell.Y, Params->FState);
  // A blank cell in a grid with 3D fixed cells is drawn like a fixed one, even where the cell
  // itself is not 3D.
  if (Params->FBlankCell && !Fixed) Fixed = GetFixed3D();
  if (Fixed) {
    // The frame already takes one pixel on the left, so the text offset is reduced by one and the
    // text lines up with that of cells without a frame.
    Params->FXFrameOffs = AxisBar->GetDataCellHorzOffset() - 1;
    if (Params->FDrawCellByThemes) {
      AdjustFixedCellTextMargins(Rect, true, true);
    } else if (Flat()) {
      Rect.Left += 1;
      Rect.Top += 1;
    } else {
      Rect.Inflate(-1, -1);
    }
  } else {
    Params->FXFrameOffs = AxisBar->GetDataCellHorzOffset();
  }
  // The vertical offset follows the horizontal one but is at most 2, and a flat grid takes one
  // more off. An offset of 3 gives 2, or 1 when flat.
  Params->FYFrameOffs = std::min(Params->FXFrameOffs, 2);
  if (Flat() && Params->FYFrameOffs > 0) --Params->FYFrameOffs;
  Params->FThe3DRect = Fixed;
  const TRect FrameRect = Rect;
  if (Params->FBlankCell && !Params->FSuppressActiveCellColor) Params->FBackground = FixedColor();
  bool Highlight;
  // With the active cell colour suppressed, the current cell is not highlighted, and with row
  // selection neither is the rest of the current row. HighlightDataCellColor is then not called at
  // all, because it would also change the font and background colours.
  if (Params->FSuppressActiveCellColor && Cell.Y == Row() &&
      (Cell.X == Col() || Options().Contains(goRowSelectEh)))
    Highlight = false;
  else
    Highlight = HighlightDataCellColor(AreaCell.X, AreaCell.Y, Canvas()->Font(), Params->FBackground, Params->FState);
  Params->FHighlight = Highlight;
  // Later steps look at the state and not at FHighlight: CheckFillDataCell leaves a selected cell
  // to the plain fill, and UseThemedSelection decides from the state too.
  if (Highlight) Params->FState << gdSelected;
  Canvas()->Brush()->SetColor(Params->FBackground);
  Params->FCellRect = Rect;
  // The background is painted once for the whole cell before any box. The boxes do not cover each
  // pixel of it, and buttons drawn with transparency expect the cell's colour beneath them.
  FillDataCellBackground(Cell, AreaCell, Params, Rect, AxisBar);
  if (!Params->FBlankCell && FDefaultDrawing && !Rect.IsEmpty()) {
    // While place boxes are being built the buffer is not asked for, since GetCellPlaceBox would
    // validate it again in the middle of the build. The cell is then drawn as a single data area.
    TInCellPlaceBoxEh* Box = FPlaceBoxesBuilding ? nullptr : GetCellPlaceBox(Cell.X, Cell.Y);
    if (!Box || Box->ChildCount() == 0) {
      DrawDataCellContent(Cell, AreaCell, TRect(0, 0, Rect.Width(), Rect.Height()), Params, Rect, AxisBar);
    } else {
      for (Integer I = 0; I < Box->ChildCount(); ++I) {
        TInCellPlaceBoxEh* Child = Box->ChildItems(I);
        // The children are placed against AreaRect, the cell before its inset, because
        // FillCellPlaceBox has already taken the 3D frame off their rectangles. Using Rect here
        // would apply the frame twice.
        if (auto* C = dynamic_cast<IInCellControlEh*>(Child->Control()))
          C->DrawInCell(Canvas(), Cell, Child, Params, AreaRect, AxisBar, AreaCell);
        else
          DrawDataCellContent(Cell, AreaCell, Child->CtrlClientRect(), Params, AreaRect, AxisBar);
      }
    }
  }
  if (Params->FBlankCell) FillFixedDataCellBackground(Rect, Highlight, Params, Fixed);
  if (Fixed && !Params->FDrawCellByThemes)
    Draw3DCellFrame(Canvas(), FrameRect, Flat(), !(Flat() && ThemesEnabledEh()), true, false);
}

// Makes sure the cell is filled exactly once and leaves FIsCellFilled set, so that the content
// drawing after it does not paint over a themed or picture background.
void TCustomDBAxisGridEh::FillDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                                 TAxisColCellParamsEh* Params, const TRect& AreaRect,
                                                 TAxisBarEh* AxisBar) {
  Params->FCellBackgroundDrawnByThemed = false;
  Params->FIsCellFilled = CheckFillDataCell(Cell, AreaCell, Params, AreaRect, AxisBar);
  // Where a background picture shows through and the cell has the grid's plain colour, the cell
  // counts as filled without being painted; a fill would hide the picture.
  if (BackgroundDataShowing() && Canvas()->Brush()->Color() == InternalColor()) Params->FIsCellFilled = true;
  if (!Params->FIsCellFilled) {
    Canvas()->FillRect(AreaRect);
    Params->FIsCellFilled = true;
  }
}

bool TCustomDBAxisGridEh::CheckFillDataCell(const TGridCoord&, const TGridCoord&, TAxisColCellParamsEh* Params,
                                            const TRect& AreaRect, TAxisBarEh*) {
  // Only an unselected cell with a 3D look can get a fixed-cell background here. The others return
  // false, and the caller fills them with the brush colour.
  if (!Params->FThe3DRect || Params->FState.Contains(gdSelected)) return false;
  if (!(Params->FDrawCellByThemes || (Flat() && ThemesEnabledEh()))) return false;
  DrawFixedCellBackground(Canvas(), Params->FDrawCellByThemes ? cfstThemedEh : GetFixedCellFillStyle(), clDefault,
                          TRect(), false, false, AreaRect);
  return true;
}

void TCustomDBAxisGridEh::DrawDataCellContent(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                              const TRect& ClientRect, TAxisColCellParamsEh* Params,
                                              const TRect& ACellRect, TAxisBarEh* AxisBar) {
  (void)AreaCell;
  TRect R = ClientRect;
  R.Offset(ACellRect.Left, ACellRect.Top);
  // Many buttons in a narrow cell can leave the data box no width; there is nothing to draw then.
  if (R.IsEmpty()) return;
  TCanvas* C = Canvas();
  // The themed selection is laid over a filled cell. FIsCellFilled has to be true afterwards,
  // since the text drawing below would otherwise fill its background and wipe the selection out.
  if (Params->FHighlight && UseThemedSelection(Params->FState)) {
    if (!Params->FIsCellFilled) {
      C->FillRect(R);
      Params->FIsCellFilled = true;
    }
    DrawCellThemedSelection(Cell.X, Cell.Y, R, Params->FState);
    Params->FCellBackgroundDrawnByThemed = true;
  }
  TCustomImageList* Images = AxisBar->ImageList();
  if (Images && AxisBar->ShowImageAndText()) {
    // The image gets its own strip, its width plus 4: for images 16 wide the strip is 20 and the
    // text starts 21 pixels from the left. The strip is painted in the bar's colour, so the image
    // keeps its normal ground in a highlighted cell.
    TRect ImgArea(R.Left, R.Top, R.Left + Images->Width() + 4, R.Bottom);
    const TColor Back = C->Brush()->Color();
    C->Brush()->SetColor(AxisBar->Color());
    C->FillRect(ImgArea);
    DrawImageEh(Images, nullptr, C, ImgArea, Params->FImageIndex, 0, 0, taCenter, ImgArea, 1.0, true);
    // The brush is put back because it carries the cell's background colour, which later fills and
    // PaintEditButton's blending read from the canvas.
    C->Brush()->SetColor(Back);
    R.Left = ImgArea.Right + 1;
  }
  const TAxisBarEhType T = AxisBar->GetBarType();
  if (IsTextBarType(T)) {
    // A font given in the cell's parameters goes before the bar's font.
    C->Font()->Assign(Params->FFont ? Params->FFont : AxisBar->Font());
    WriteColumnCellText(AxisBar, C, R, !Params->FIsCellFilled, Params->FXFrameOffs, Params->FYFrameOffs,
                        Params->FAlignment, AxisBar->Layout(), AxisBar->WordWrap() && AxisBar->CurLineWordWrap(R.Height()),
                        AxisBar->EndEllipsis(), Params->FText);
  } else if (T == ctKeyImageList) {
    if (!Params->FIsCellFilled) C->FillRect(R);
    if (Images) DrawImageEh(Images, nullptr, C, R, Params->FImageIndex, 0, 0, taCenter, R, 1.0, true);
  } else if (T == ctCheckboxes) {
    if (!Params->FIsCellFilled) C->FillRect(R);
    TRect Box(0, 0, DefaultCheckBoxWidth, DefaultCheckBoxHeight);
    CenterRectEh(R, Box, true, Box, true);
    // The check box has a fixed size and may be larger than a low or narrow cell, so after
    // centring it is cut to the cell.
    Box.Intersect(R);
    DrawButtonControl(C, Box, bcsCheckboxEh, C->Brush()->Color(), 0, false, true, Params->FCheckboxState);
  } else if (T == ctGraphicData) {
    DrawCellPicture(C, AxisBar, 1.0, !Params->FIsCellFilled, C->Brush()->Color(), R);
  }
}

// Draws the field's picture centred at its scaled size and shrinks it, keeping its proportions,
// only when it does not fit. With FDrawGraphicData off, the field's display text is centred
// instead.
void TCustomDBAxisGridEh::DrawCellPicture(TCanvas* ACanvas, TAxisBarEh* AxisBar, double Scale, bool FillBackground,
                                          TColor BackColor, const TRect& Rect) {
  (void)BackColor;
  // A picture keeps its orientation in a right-to-left grid.
  TRect ARect = Rect;
  const bool Unmirrored = ACanvas == Canvas() && SuspendCanvasReflection(ARect);
  auto Resume = ScopeGuard([&] {
    if (Unmirrored) ResumeCanvasReflection();
  });
  if (FDrawGraphicData) {
    std::unique_ptr<TPicture> Pic(GetPictureFromBlobField(AxisBar->Field()));
    const Integer W = Integer(Pic->Width() * Scale), H = Integer(Pic->Height() * Scale);
    // An empty picture, or one scaled down to nothing, still needs its background painted.
    // Returning here also keeps zero sizes out of the divisions below.
    if (!Pic->Graphic() || Pic->Graphic()->Empty() || W <= 0 || H <= 0) {
      if (FillBackground) ACanvas->FillRect(ARect);
      return;
    }
    TRect Target(0, 0, W, H);
    const Integer RW = ARect.Width(), RH = ARect.Height();
    if (W > RW || H > RH) {
      // The side that overflows more sets the scale. A picture of 200 by 100 in a cell of 50 by 50
      // has ratios 4 and 2, so it takes the full width of 50 and a height of 100 * 50 / 200 = 25.
      if (double(W) / RW <= double(H) / RH)
        Target = TRect(0, 0, Integer(std::nearbyint(double(W) * RH / H)), RH);
      else
        Target = TRect(0, 0, RW, Integer(std::nearbyint(double(H) * RW / W)));
    }
    CenterRectEh(ARect, Target, true, Target, true);
    if (FillBackground) ACanvas->FillRect(ARect);
    ACanvas->StretchDraw(Target, Pic->Graphic());
    return;
  }
  ACanvas->Font()->Assign(Font());
  const String Text = AxisBar->Field() ? AxisBar->Field()->DisplayText() : String();
  const TSize S = ACanvas->TextExtent(Text);
  ACanvas->TextRect(ARect, ARect.Left + (ARect.Width() - S.cx) / 2, ARect.Top + (ARect.Height() - S.cy) / 2, Text);
}

void TCustomDBAxisGridEh::DrawCheckBoxFrame(TCanvas* ACanvas, const TRect& ARect, TCheckBoxState State, bool AFlat) {
  DrawCheckBoxEh(ACanvas->Handle(), ARect, State, true, AFlat, false, false);
}

// Reports whether the cell is highlighted and, if so, changes the colours passed in. A false
// result leaves the font and the background as they were.
bool TCustomDBAxisGridEh::HighlightDataCellColor(Integer, Integer, TFont* AFont, TColor& AColor,
                                                 const TGridDrawState& State) {
  if (!(Focused() && State.Contains(gdSelected))) return false;
  // The strong highlight needs the focus and no themed selection, since the theme paints its own
  // selection over the fill. Otherwise the cell gets the button-face colour and the font colour is
  // not touched.
  if (IsFocusedWithin() && !UseThemedSelection(State)) {
    AColor = clHighlight;
    TColor StyleFill = clNone;
    // A custom style may replace the system highlight colour, but only if it really supplies one;
    // clNone keeps clHighlight.
    if (TStyleManager::IsCustomStyleActive() &&
        StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tgCellSelected), ecFillColor,
                                         StyleFill) &&
        StyleFill != clNone)
      AColor = StyleFill;
    AFont->SetColor(clHighlightText);
  } else {
    AColor = clBtnFace;
  }
  return true;
}

void TCustomDBAxisGridEh::FillFixedDataCellBackground(const TRect& ARect, bool Highlight, TAxisColCellParamsEh* Params,
                                                      bool) {
  DrawFixedCellBackground(Canvas(), Params->FDrawCellByThemes ? cfstThemedEh : GetFixedCellFillStyle(), clDefault,
                          TRect(), Highlight, false, ARect);
}

void TCustomDBAxisGridEh::DrawFixedCellBackground(TCanvas* ACanvas, TGridCellFillStyleEh Style, TColor AColor,
                                                  const TRect& ClipRect, bool Highlight, bool Pressed,
                                                  const TRect& ARect) {
  // When themes are off, a themed request matches neither this branch nor the gradient one and
  // ends in the plain fill at the bottom.
  if (Style == cfstThemedEh && ThemesEnabledEh()) {
    // The platform's header item, pressed for a highlighted or pressed cell.
    ACanvas->FillRect(ClipRect.IsEmpty() ? ARect : ClipRect);
    const TThemedElementDetails D =
        TCustomStyleServices::GetElementDetails(Highlight || Pressed ? thHeaderItemPressed : thHeaderItemNormal);
    StyleServices()->DrawElement(ACanvas, D, ARect, ClipRect.IsEmpty() ? nullptr : &ClipRect);
    return;
  }
  // The gradient runs from a start colour to the brush colour. A custom style that supplies both
  // ends wins; after it come a lighter start for a highlighted cell, a greyed start derived from
  // the brush and the grid's colour, and last the colour passed in.
  if (Style == cfstGradientEh) {
    TColor Brush = ACanvas->Brush()->Color();
    TColor Start;
    TColor StyleStart = clNone, StyleStop = clNone;
    if (TStyleManager::IsCustomStyleActive()) GetFixedCellStyleColors(StyleStart, StyleStop, Pressed, false);
    // Both colours must be known: one style colour paired with a computed one would give a
    // gradient that belongs to neither scheme.
    if (StyleStart != clNone && StyleStop != clNone) {
      Start = StyleStart;
      Brush = StyleStop;
      ACanvas->Brush()->SetColor(Brush);
    } else if (Highlight)
      Start = MixColorsEh(Brush, clWindow, 127);
    else if (AColor == clDefault)
      Start = ColorToGrayEh(MixColorsEh(Brush, Color(), 240));
    else
      Start = AColor;
    FillGradientEh(ACanvas, ARect, Start, Brush);
    return;
  }
  ACanvas->FillRect(ARect);
}

void TCustomDBAxisGridEh::GetCellColors(TColor& FillColor, TColor& FontColor, bool Pressed, bool Hot,
                                        TGridCellFillStyleEh Style, TColor& GradientColor1, TColor& GradientColor2) {
  // Only a custom style supplies these colours; without one they stay unset.
  FillColor = FontColor = GradientColor1 = GradientColor2 = clNone;
  if (!TStyleManager::IsCustomStyleActive()) return;
  // Used as a step from the normal element, so the style's grid elements must stay in the order
  // normal, hot, pressed. Pressed goes before hot when both are set.
  const Integer State = Pressed ? 2 : Hot ? 1 : 0;
  TThemedGrid Element;
  switch (Style) {
    case cfstThemedEh: Element = TThemedGrid(tgClassicFixedCellNormal + State); break;
    case cfstGradientEh: Element = TThemedGrid(tgGradientFixedCellNormal + State); break;
    default: Element = TThemedGrid(tgFixedCellNormal + State); break;
  }
  const TThemedElementDetails Details = TCustomStyleServices::GetElementDetails(Element);
  TCustomStyleServices* S = StyleServices();
  // The output is set back to clNone when the style has no such colour, so callers can test for
  // clNone whatever the failed call left there.
  if (!S->GetElementColor(Details, ecFillColor, FillColor)) FillColor = clNone;
  if (!S->GetElementColor(Details, ecTextColor, FontColor)) FontColor = clNone;
  if (Style == cfstGradientEh) {
    if (!S->GetElementColor(Details, ecGradientColor1, GradientColor1)) GradientColor1 = clNone;
    if (!S->GetElementColor(Details, ecGradientColor2, GradientColor2)) GradientColor2 = clNone;
  }
}

void TCustomDBAxisGridEh::GetFixedCellStyleColors(TColor& GradientColor1, TColor& GradientColor2, bool Pressed,
                                                  bool Hot) {
  TColor F, T;
  GetCellColors(F, T, Pressed, Hot, cfstGradientEh, GradientColor1, GradientColor2);
}

// Frames a cell with a thin raised or sunken edge. The far sides are optional through RightEdge
// and the near one through LeftEdge, which lets neighbouring cells share an edge.
void TCustomDBAxisGridEh::Draw3DCellFrame(TCanvas* ACanvas, const TRect& ARect, bool AFlat, bool RightEdge,
                                          bool LeftEdge, bool Pressed) {
  const UINT Edge = Pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  TRect R = ARect;
  // Right to left the frame is drawn in device coordinates, with the near side on the right.
  const bool Unmirrored = ACanvas == Canvas() && SuspendCanvasReflection(R);
  // The guard turns the mirroring on again on each way out, early returns included; left
  // suspended, the rest of the grid would be drawn unmirrored.
  auto Resume = ScopeGuard([&] {
    if (Unmirrored) ResumeCanvasReflection();
  });
  const UINT Near = Unmirrored ? BF_TOP | BF_RIGHT : BF_LEFT | BF_TOP;
  const UINT Far = Unmirrored ? BF_LEFT | BF_BOTTOM : BF_RIGHT | BF_BOTTOM;
  if (AFlat) {
    // A flat frame has a raised line at the top and the near side only. The other sides are drawn
    // as plain lines in the brush colour, so they blend into the cell's background.
    ACanvas->Pen()->SetColor(ACanvas->Brush()->Color());
    TPoint Bottom[2] = {TPoint(R.Left, R.Bottom - 1), TPoint(R.Right - 1, R.Bottom - 1)};
    TPoint Side[2] = {TPoint(R.Right - 1, R.Bottom - 1), TPoint(R.Right - 1, R.Top - 1)};
    ACanvas->Polyline(Bottom, 2);
    if (!Unmirrored) {
      if (RightEdge) ACanvas->Polyline(Side, 2);
      DrawEdge(ACanvas->Handle(), &R, Edge, LeftEdge ? Near : BF_TOP);
      return;
    }
    // Mirrored, the physical left is the far side and so follows RightEdge, while the line on the
    // physical right is the near side and follows LeftEdge.
    if (RightEdge) DrawEdge(ACanvas->Handle(), &R, Edge, BF_LEFT);
    DrawEdge(ACanvas->Handle(), &R, Edge, BF_TOP);
    if (LeftEdge) ACanvas->Polyline(Side, 2);
    return;
  }
  if (RightEdge && LeftEdge) {
    DrawEdge(ACanvas->Handle(), &R, Edge, BF_RECT);
    return;
  }
  DrawEdge(ACanvas->Handle(), &R, Edge, LeftEdge ? Near : BF_TOP);
  DrawEdge(ACanvas->Handle(), &R, Edge, RightEdge ? Far : BF_BOTTOM);
}

void TCustomDBAxisGridEh::WriteColumnCellText(TAxisBarEh* AxisBar, TCanvas* ACanvas, const TRect& ARect,
                                              bool FillRect, Integer DX, Integer DY, TAlignment Alignment,
                                              TTextLayout Layout, bool AWordWrap, bool AEndEllipsis,
                                              const String& Text) {
  WriteCellText(AxisBar, ACanvas, FillRect, DX, DY, Alignment, Layout, AWordWrap, AEndEllipsis, Text, ARect);
}

void TCustomDBAxisGridEh::WriteCellText(TAxisBarEh* AxisBar, TCanvas* ACanvas, bool FillRect, Integer DX, Integer DY,
                                        TAlignment Alignment, TTextLayout Layout, bool AWordWrap, bool AEndEllipsis,
                                        const String& Text, const TRect& ARect) {
  // Text must not come out mirrored: it is written in device coordinates with the mirroring suspended.
  TRect R = ARect;
  const bool Unmirrored = ACanvas == Canvas() && SuspendCanvasReflection(R);
  auto Resume = ScopeGuard([&] {
    if (Unmirrored) ResumeCanvasReflection();
  });
  Integer LeftMarg = 0, RightMarg = 0;
  // With mirroring suspended the text's alignment has to be turned round by hand: left becomes
  // right and the reverse, and centred text stays centred. A DX of 2 then becomes a right margin
  // of 2 with no left offset, so the gap stays at the edge where reading starts.
  if (Unmirrored && AxisBar && AxisBar->UseRightToLeftAlignment()) {
    if (Alignment == taLeftJustify)
      Alignment = taRightJustify;
    else if (Alignment == taRightJustify)
      Alignment = taLeftJustify;
    // The offset from the near edge now counts from the right.
    RightMarg = DX;
    LeftMarg = 0;
    DX = 0;
  }
  WriteTextEh(ACanvas, R, FillRect, DX, DY, Text, Alignment, Integer(Layout), AWordWrap, AEndEllipsis, LeftMarg,
              RightMarg, Unmirrored && AxisBar && AxisBar->UseRightToLeftReading(), !AWordWrap);
}

void TCustomDBAxisGridEh::DrawButtonControl(TCanvas* ACanvas, const TRect& ARect, TDrawButtonControlStyleEh Style,
                                            TColor BackColor, Integer DownButton, bool Active, bool Enabled,
                                            TCheckBoxState State) {
  TRect R = ARect;
  const bool Unmirrored = ACanvas == Canvas() && SuspendCanvasReflection(R);
  auto Resume = ScopeGuard([&] {
    if (Unmirrored) ResumeCanvasReflection();
  });
  DrawButtonControlEh(ACanvas, R, BackColor, Style, DownButton, Flat(), Active, Enabled, State, 1.0);
}

// Paints a button of any style for both kinds of in-cell button. A transparent button is painted
// by a second call of this method onto the side bitmap, with Transparency 0, so the recursion is
// one level deep.
void TCustomDBAxisGridEh::PaintEditButton(TAxisBarEh*, TCanvas* ACanvas, bool DrawButtonBack, Integer ImageIndex,
                                          TCustomImageList* ImageList, Integer Transparency, TBitmap* Glyph,
                                          TColor BackColor, bool Enabled, bool AFlat, bool HotTrack,
                                          Integer DownButton, const TRect& MasterRect, const TRect& ButtonRect,
                                          TEditButtonStyleEh Style) {
  // The side bitmap is shared. If it is already captured by an outer painter, the button is drawn
  // directly and opaque, as a nested capture would overwrite what the outer one has drawn.
  if (Transparency > 0 && !IsCacheAlphaBitmapCapturedEh()) {
    // Painted over the cell's background on the side bitmap, then blended back at (100 - Transparency) %. The
    // cell was just filled with the brush colour, so that colour is what lies under the button.
    TRect Blend = ButtonRect;
    Blend.Intersect(MasterRect);
    // The bitmap covers the client area from 0,0, so a part of the button left of or above it has
    // nothing to be painted on and is cut away.
    if (Blend.Left < 0) Blend.Left = 0;
    if (Blend.Top < 0) Blend.Top = 0;
    if (Blend.IsEmpty()) return;
    TCacheAlphaBitmapEh* Bmp = GetCacheAlphaBitmapEh(ClientWidth(), ClientHeight());
    Bmp->Capture();
    auto Release = ScopeGuard([&] { Bmp->Release(); });
    // The brush still holds the cell's fill colour at this point; it is copied to the bitmap and
    // must be restored after the fill with BackColor, since the rest of the cell relies on it.
    const TColor Under = ACanvas->Brush()->Color();
    Bmp->Canvas()->Brush()->SetColor(Under);
    Bmp->Canvas()->FillRect(Blend);
    if (BackColor != clNone) {
      ACanvas->Brush()->SetColor(BackColor);
      ACanvas->FillRect(Blend);
      ACanvas->Brush()->SetColor(Under);
    }
    PaintEditButton(nullptr, Bmp->Canvas(), DrawButtonBack, ImageIndex, ImageList, 0, Glyph, BackColor, Enabled,
                    AFlat, HotTrack, DownButton, MasterRect, ButtonRect, Style);
    BLENDFUNCTION F;
    F.BlendOp = AC_SRC_OVER;
    // Turns a percentage into the 0..255 range of AlphaBlend: a transparency of 30 gives 70 * 2.55
    // = 178.5, cut to 178, and 100 or more gives 0, which leaves the button invisible.
    F.SourceConstantAlpha = Byte(Integer((100 - std::min(Transparency, 100)) * 2.55));
    F.AlphaFormat = GridLibManager() && GridLibManager()->UseAlphaFormatInAlphaBlend ? AC_SRC_ALPHA : 0;
    AlphaBlend(ACanvas->Handle(), Blend.Left, Blend.Top, Blend.Width(), Blend.Height(), Bmp->Canvas()->Handle(),
               Blend.Left, Blend.Top, Blend.Width(), Blend.Height(), F);
    return;
  }
  TRect R = ButtonRect;
  HRGN Saved = nullptr;
  // Clipping is set up only when the button reaches outside its cell, which happens when the
  // buttons are wider than the cell. The guard below restores the earlier region even on an early
  // return.
  const bool Clip = !(R.Left >= MasterRect.Left && R.Top >= MasterRect.Top && R.Right <= MasterRect.Right &&
                      R.Bottom <= MasterRect.Bottom);
  if (Clip) Saved = SelectClipRectEh(ACanvas, MasterRect);
  auto Unclip = ScopeGuard([&] {
    if (Clip) RestoreClipRegionEh(ACanvas, Saved);
  });
  // Without themes a flat button has no border of its own, so a one-pixel strip on its left sets
  // it off. FillCellPlaceBox has allowed for this pixel in the button's width.
  if (AFlat && !ThemesEnabledEh()) {
    ACanvas->Brush()->SetColor(HotTrack ? clBtnFace : (BackColor == clNone ? Color() : BackColor));
    ACanvas->FillRect(TRect(R.Left, R.Top, R.Left + 1, R.Bottom));
    R.Left += 1;
  }
  if (Style == ebsGlyphEh) {
    if (DrawButtonBack) {
      TRect F = R;
      F.Inflate(-1, -1);
      DrawButtonFaceEh(ACanvas, R, BackColor == clNone ? clBtnFace : BackColor, Enabled, HotTrack, AFlat,
                       DownButton > 0);
    } else if (BackColor != clNone) {
      ACanvas->FillRect(R);
    }
    TRect Img = R;
    // A pressed button moves its image one pixel right and down, while its face stays in place.
    if (DownButton > 0) Img.Offset(1, 1);
    DrawImageEh(ImageList, ImageList ? nullptr : Glyph, ACanvas, Img, ImageIndex, 0, 0, taCenter, Img, 1.0, Enabled);
    return;
  }
  DrawButtonControlEh(ACanvas, R, BackColor, EditButtonDrawStyleEh(Style), DownButton, AFlat, HotTrack, Enabled,
                      cbUnchecked, 1.0, DrawButtonBack);
}

// ---- hot-tracked text bounds and hints ------------------------------------------------------------------------
void TCustomDBAxisGridEh::CalcCellTextBounds(const TSize& CellSize, TAxisBarEh* AxisBar) {
  // The order of the rectangles matters: an image shown beside text goes in first, at index 0, and
  // the text follows at index 1. With just one of the two there is a single rectangle at index 0.
  // The link checks below tell image from text by this index.
  FMouseCellTextBounds.clear();
  TCustomImageList* Images = AxisBar->ImageList();
  TSize TextSize{0, 0};
  TAlignment Align = AxisBar->Alignment();
  if (!Images || AxisBar->ShowImageAndText()) {
    const String Text = DataLink()->Active() ? AxisBar->GetTextValue(true) : String();
    TextSize = Canvas()->TextExtent(Text);
  } else {
    TextSize = TSize{Images->Width(), Images->Height()};
    Align = taCenter;
  }
  if (Images && AxisBar->ShowImageAndText()) FMouseCellTextBounds.push_back(TRect(0, 0, Images->Width(), Images->Height()));
  TRect T(0, 0, TextSize.cx, TextSize.cy);
  T.Offset(AxisBar->GetCellEditorLeftMargin(), 0);
  TRect Area(AxisBar->GetCellEditorLeftMargin(), 0,
             CellSize.cx - AxisBar->GetCellEditorRightMargin() - AxisBar->EditButtonsWidth(), CellSize.cy);
  // The text rectangle follows the cell's alignment, so that only the text itself reacts and not
  // the empty space beside it. In a cell 100 by 20 without margins or buttons, text 30 wide lies
  // at 2..32 when left aligned and at 66..96 when right aligned.
  if (Align == taLeftJustify) {
    T.Offset(2, 2);
    Area.Left += 2;
    Area.Top += 2;
    T.Right = std::min(T.Right, Area.Right);
    T.Bottom = std::min(T.Bottom, Area.Bottom);
  } else if (Align == taRightJustify) {
    Area.Top += 2;
    Area.Right -= 2;
    Area.Bottom -= 2;
    T.Offset(Area.Right - 2 - T.Right, 2);
  } else {
    Area.Top += 2;
    Area.Right -= 2;
    CenterRectEh(Area, T, true, T, false);
  }
  // Alignment has settled the horizontal place; the layout now moves the rectangle vertically.
  // With top layout it stays where the alignment step left it.
  if (AxisBar->Layout() == tlBottom)
    T.Offset(0, CellSize.cy - T.Bottom);
  else if (AxisBar->Layout() == tlCenter)
    CenterRectEh(TRect(0, 0, CellSize.cx, CellSize.cy), T, false, T, true);
  FMouseCellTextBounds.push_back(T);
  FMouseCellTextBoundsObsolete = false;
  // The index belonged to the earlier rectangles and would point at the wrong one, so the hit is
  // looked up again later.
  FMousePointInCellTextBoundIndex = -1;
  FCellDataWantAsLink = AxisBar->GetCellDataIsLink();
  FCellImageWantAsLink = AxisBar->GetCellImageIsLink();
  FHotTrackAxisBar = AxisBar;
}

void TCustomDBAxisGridEh::UpdateCellTextBoundsForCell(Integer ACol, Integer ARow, TAxisBarEh* AxisBar) {
  CalcCellTextBounds(TSize{ColWidths(ACol), RowHeights(ARow)}, AxisBar);
}

Integer TCustomDBAxisGridEh::CellTextBoundIndexAtPos(Integer ACol, Integer ARow, Integer X, Integer Y) {
  // The stored rectangles describe the hot cell only, so a point in any other cell never hits.
  if (!(HotTrackCell().X == ACol && HotTrackCell().Y == ARow)) return -1;
  for (size_t I = 0; I < FMouseCellTextBounds.size(); ++I)
    if (PtInRectEh(FMouseCellTextBounds[I], TPoint(X, Y))) return Integer(I);
  return -1;
}

bool TCustomDBAxisGridEh::IsHotTrackOverTextLink() {
  if (!FHotTrackAxisBar || !FCellDataWantAsLink) return false;
  const bool ShowsImage = FHotTrackAxisBar->ImageList() && FHotTrackAxisBar->ShowImageAndText();
  // With an image beside the text the image is index 0, so only a higher index means text. Without
  // one the text is index 0 itself.
  return ShowsImage ? FMousePointInCellTextBoundIndex > 0 : FMousePointInCellTextBoundIndex >= 0;
}

bool TCustomDBAxisGridEh::IsHotTrackOverImageLink() {
  if (!FHotTrackAxisBar || !FHotTrackAxisBar->ImageList() || !FCellImageWantAsLink) return false;
  return FHotTrackAxisBar->ShowImageAndText() ? FMousePointInCellTextBoundIndex == 0
                                              : FMousePointInCellTextBoundIndex >= 0;
}

void TCustomDBAxisGridEh::UpdateHotTrack(Integer X, Integer Y) {
  const TGridCoord Old = HotTrackCell();
  TCustomGridEh::UpdateHotTrack(X, Y);
  const TGridCoord New = HotTrackCell();
  // On a cell change only the text bounds are measured anew. The control and the text bound under
  // the pointer are looked up in calls that find the same cell as before.
  if (!(Old == New)) {
    if (New.X >= 0 && New.Y >= 0) UpdateCellTextBoundsAtPos(New.X, New.Y);
    return;
  }
  if (New.X < 0 || New.Y < 0) return;
  const TRect CR = CellRect(New.X, New.Y, false);
  TInCellPlaceBoxEh* Box = GetInCellPlaceBoxAtPos(New.X, New.Y, X - CR.Left, Y - CR.Top, nullptr);
  TObject* Ctrl = Box ? Box->Control() : nullptr;
  // The cell is repainted only when the control under the pointer changes, not on each mouse move.
  // The data box has a null control, so moving from a button to the data counts as a change.
  if (Ctrl != FHotTrackInCellControl) {
    FHotTrackInCellControl = Ctrl;
    InvalidateCell(New.X, New.Y);
  }
  const Integer I = CellTextBoundIndexAtPos(New.X, New.Y, X - CR.Left, Y - CR.Top);
  if (I != FMousePointInCellTextBoundIndex) {
    FMousePointInCellTextBoundIndex = I;
    InvalidateCell(New.X, New.Y);
  }
}

void TCustomDBAxisGridEh::DefaultFillDataHintShowInfo(const TPoint& CursorPos, const TGridCoord& Cell,
                                                      TDBAxisGridDataHintParamsEh* Params, TAxisBarEh* AxisBar) {
  String Text = GetDataHintTextEh(AxisBar);
  TRect R = CellRect(Cell.X, Cell.Y, false);
  // Over a button the button's own hint replaces the data hint. CursorRect is set to the button
  // alone, so moving off it asks for a hint again; the box's rectangle is shifted by the cell's
  // origin for this.
  if (TInCellPlaceBoxEh* Box = GetInCellPlaceBoxAtPos(Cell.X, Cell.Y, CursorPos.X - R.Left, CursorPos.Y - R.Top, AxisBar))
    if (auto* B = dynamic_cast<TEditButtonEh*>(Box->Control())) {
      Params->HintStr = B->Hint();
      TRect BR = Box->CtrlClientRect();
      BR.Offset(R.Left, R.Top);
      Params->CursorRect = BR;
      Params->EditButtonControl = B;
      Params->HideTimeout = Application->HintHidePause();
      return;
    }
  TRect TextArea = R;
  TextArea.Left += AxisBar->GetCellEditorLeftMargin();
  TextArea.Right -= AxisBar->GetCellEditorRightMargin();
  const TAxisBarEhType T = AxisBar->GetBarType();
  const TAlignment Align = (T == ctKeyImageList || T == ctCheckboxes) ? taLeftJustify : AxisBar->Alignment();
  const bool Wrap = AxisBar->WordWrap() && AxisBar->CurLineWordWrap(R.Height());
  // The hint is measured in the cell's font, not the canvas's current one. A separate font object
  // is used, so events that change it for this cell do not alter the bar's font.
  TFont* HF = HintFont();
  HF->Assign(AxisBar->Font());
  TAxisColCellParamsEh* P = GetColCellParamsObject();
  AxisBar->FillColCellParams(P);
  P->FBackground = Canvas()->Brush()->Color();
  P->FFont = HF;
  P->FState = TGridDrawState();
  P->FAlignment = Align;
  P->FText = Text;
  P->FCol = Cell.X;
  P->FRow = Cell.Y;
  // The grid and bar may change text, font and alignment for single cells, so they are asked
  // before measuring, and the text is taken back from P below. Otherwise the hint could differ
  // from what the cell shows.
  GetCellParams(AxisBar, HF, P->FState, P->FBackground);
  AxisBar->GetColCellParams(false, P);
  // The cell's own font colour may have been chosen for its background; the hint window has
  // another one, so the text colour is set back after the calls above.
  HF->SetColor(clWindowText);
  Text = P->FText;
  Canvas()->Font()->Assign(HF);
  // Stays true for images, check boxes and pictures: their cell does not show the hint's text, so
  // no measurement can make the hint unnecessary.
  bool Overflows = true;
  Integer TH = 0, TW = 0;
  if (IsTextBarType(T))
    Overflows = TextOverflowsCellEh(0, Canvas(), 0, false, false, TH, TW, !Wrap, Wrap, TextArea, Text, FInterlinear);
  else
    TW = Canvas()->TextWidth(Text);
  if (Overflows || (P->FAlignment == taRightJustify && TW < TextArea.Width() - 4 - 2)) {
    const Integer E = Flat() ? 2 : 1;
    Params->HintStr = Text;
    Params->CursorRect = R;
    // The hint is laid over the cell so that its text starts near the cell's own text. In a cell
    // from 0 to 100 with text 40 wide, the final X is 0 for left, 55 for right and 28 for centred
    // alignment, after the shift by one below.
    if (P->FAlignment == taLeftJustify)
      Params->HintPos = TPoint(R.Left - 1, R.Top - E);
    else if (P->FAlignment == taRightJustify)
      Params->HintPos = TPoint(TextArea.Right - TW - 6, R.Top - E);
    else
      Params->HintPos = TPoint(TextArea.Right + TW / 2 - TW - (TextArea.Right - R.Left - 4) / 2 - 5, R.Top - E);
    Params->HintPos.X += 1;
    // A wrapped text gets a hint as wide as the cell's text area, so it breaks much as in the
    // cell; otherwise the width is left alone.
    if (Wrap) Params->HintMaxWidth = R.Width() - 4;
  } else {
    Params->HintStr.clear();
  }
}

// ---- TCellButtonEh --------------------------------------------------------------------------------------------
TCellButtonEh::TCellButtonEh(TCollection* Collection) : TAxisBarEditButtonEh(Collection) {
  TEditButtonEh::SetVisible(true);
  SetShortCut(TShortCut(0x8028));  // Alt+Down
  FButtonDrawParams = std::make_unique<TCellButtonDrawParamsEh>();
  FCellButtonMouseParams = std::make_unique<TCellButtonMouseParamsEh>();
}

TCellButtonEh::~TCellButtonEh() = default;

void TCellButtonEh::Assign(TPersistent* Source) {
  TEditButtonEh::Assign(Source);
  if (auto* S = dynamic_cast<TCellButtonEh*>(Source)) {
    FHorzPlacement = S->FHorzPlacement;
    FPressable = S->FPressable;
    OnGetEnabledState = S->OnGetEnabledState;
    OnGetVisibleState = S->OnGetVisibleState;
    OnDraw = S->OnDraw;
    OnMouseDown = S->OnMouseDown;
    OnMouseClick = S->OnMouseClick;
  }
}

TCustomDBAxisGridEh* TCellButtonEh::Grid() const { return FAxisBar ? FAxisBar->Grid() : nullptr; }

void TCellButtonEh::SetHorzPlacement(TEditButtonHorzPlacementEh Value) {
  if (FHorzPlacement == Value) return;
  FHorzPlacement = Value;
  DoChanged();
}

bool TCellButtonEh::GetEnabledState() {
  // Without a grid or an open dataset the button is disabled, but the event is called after this
  // and can turn either result round. InCellMouseDown asks here before doing anything.
  bool Result = Grid() && Grid()->DataLink()->Active();
  if (OnGetEnabledState) OnGetEnabledState(Grid(), FAxisBar, this, Result);
  return Result;
}

// Asked while a cell is laid out: a button hidden here gets no box, so it takes no room and cannot
// be clicked in that cell.
bool TCellButtonEh::GetVisibleState() {
  bool Result = true;
  if (OnGetVisibleState) OnGetVisibleState(Grid(), FAxisBar, this, Result);
  return Result;
}

// One timer serves both the auto-repeat of up-down buttons and the wait after a menu, so whoever
// starts it must set OnTimer and the interval as well. It is created on first use, as many buttons
// never need it.
TTimer* TCellButtonEh::EnsureTimer() {
  if (!FTimer) {
    FTimer = std::make_unique<TTimer>(nullptr);
    FTimer->SetEnabled(false);
  }
  return FTimer.get();
}

void TCellButtonEh::DrawInCell(TCanvas* Canvas, const TGridCoord& Cell, TInCellPlaceBoxEh* PlaceBox,
                               TAxisColCellParamsEh* Params, const TRect& CellRect, TAxisBarEh* AxisBar,
                               const TGridCoord& AreaCell) {
  TCustomDBAxisGridEh* G = Grid();
  if (!G) return;
  TRect R = PlaceBox->CtrlClientRect();
  R.Offset(CellRect.Left, CellRect.Top);
  const Integer Transparency = G->GetInCellButtonTransparency(Cell, this, Params, AxisBar);
  // The same parameter object is reused for each drawing, so each of its values is set again here;
  // one left out would carry over from the cell drawn before.
  TCellButtonDrawParamsEh* D = FButtonDrawParams.get();
  D->FMasterRect = CellRect;
  D->HotTrack = G->IsMouseInRect(R);
  // A button under the pointer is always drawn opaque, and so is one whose back is not permanently
  // shown.
  D->Transparency = D->HotTrack ? 0 : Transparency;
  switch (DrawBackTime()) {
    case edbtAlwaysEh:
      D->DrawButtonBack = true;
      break;
    case edbtWhenHotEh:
      D->DrawButtonBack = D->HotTrack;
      D->Transparency = 0;
      break;
    case edbtNeverEh:
      D->DrawButtonBack = false;
      D->Transparency = 0;
      break;
  }
  const bool UpDown = IsUpDownStyle(Style());
  D->DownButton = 0;
  // Both the box and the cell must match. Boxes are reused for other cells after scrolling, and
  // the box alone could then show a pressed button in the wrong row.
  if (G->MouseDownInCellPlaceBox() == PlaceBox && G->PressedCell() == Cell) D->DownButton = UpDown ? FUpDownButtonNum : 1;
  // While its form or menu is open the button stays down after the mouse is released. One button
  // object serves all rows, so the test against the current row keeps it from looking pressed in
  // each of them.
  if (FPersistentDown && Cell.Y == G->Row()) {
    D->DownButton = UpDown ? FUpDownButtonNum : 1;
    if (DrawBackTime() != edbtNeverEh) D->DrawButtonBack = true;
    D->Transparency = 0;
  }
  // Taken before DownButton is cleared for a button that is not pressable, so an OnDraw handler
  // still learns of the press while the default drawing shows the button up.
  D->Pressed = D->DownButton >= 1;
  if (!FPressable) D->DownButton = 0;
  D->Enabled = GetEnabledState();
  const TEditButtonStateEh State = D->Enabled ? ebstNormalEh : ebstDisabledEh;
  D->ImageList = Images()->GetStateImages(State);
  D->ImageIndex = Images()->GetStateIndex(State);
  bool Handled = false;
  if (OnDraw) OnDraw(G, AxisBar, this, Canvas, Cell, AreaCell, R, D, Handled);
  if (!Handled) DefaultDrawEditButton(AxisBar, Canvas, D, R, AreaCell, Cell);
}

void TCellButtonEh::DefaultDrawEditButton(TAxisBarEh* AxisBar, TCanvas* Canvas, TCellButtonDrawParamsEh* D,
                                          const TRect& ARect, const TGridCoord&, const TGridCoord&) {
  Grid()->PaintEditButton(AxisBar, Canvas, D->DrawButtonBack, D->ImageIndex, D->ImageList, D->Transparency, nullptr,
                          clNone, D->Enabled, Grid()->Flat(), D->HotTrack, D->DownButton, D->MasterRect(), ARect,
                          Style());
}

void TAxisBarEditButtonEh::DrawInCell(TCanvas* Canvas, const TGridCoord& Cell, TInCellPlaceBoxEh* PlaceBox,
                                      TAxisColCellParamsEh* Params, const TRect& CellRect, TAxisBarEh* AxisBar,
                                      const TGridCoord&) {
  TCustomDBAxisGridEh* G = AxisBar ? AxisBar->Grid() : nullptr;
  if (!G) return;
  TRect R = PlaceBox->CtrlClientRect();
  R.Offset(CellRect.Left, CellRect.Top);
  const bool Hot = G->IsMouseInRect(R);
  const Integer Transparency =
      !Hot && DrawBackTime() == edbtAlwaysEh ? G->GetInCellButtonTransparency(Cell, nullptr, Params, AxisBar) : 0;
  // This drawing has no record of which half of an up-down button is pressed, so such a button is
  // never drawn as pressed here.
  const bool Pressed =
      G->MouseDownInCellPlaceBox() == PlaceBox && G->PressedCell() == Cell && !IsUpDownStyle(Style());
  G->PaintEditButton(AxisBar, Canvas, DrawBackTime() != edbtNeverEh, Images()->NormalIndex(), Images()->NormalImages(),
                     Transparency, Glyph(), clNone, G->DataLink()->Active(), G->Flat(), Hot, Pressed ? 1 : 0, CellRect,
                     R, Style());
}

void TCellButtonEh::FillMouseParams(Integer ACol, Integer ARow, TInCellPlaceBoxEh* PlaceBox, bool AutoRepeat) {
  TCellButtonMouseParamsEh* M = FCellButtonMouseParams.get();
  M->Cell = TGridCoord{ACol, ARow};
  Grid()->GetCellEditorRect(ACol, ARow, M->CellRect, FAxisBar);
  M->AutoRepeat = AutoRepeat;
  M->TopButton = true;
  M->ButtonRect = PlaceBox->CtrlClientRect();
}

// Offers the press to one handler after another: the two events, the drop-down form, the menu, the
// up-down step and the default action. Each step runs only while Handled is false, so the order
// decides which one wins when several are set up.
void TCellButtonEh::InCellMouseDown(Integer ACol, Integer ARow, Integer Y, Integer X, TShiftState Shift,
                                    TMouseButton Button, TInCellPlaceBoxEh* PlaceBox) {
  TCustomDBAxisGridEh* G = Grid();
  if (!G || !GetEnabledState()) return;
  bool Handled = false;
  TRect CellR;
  G->GetCellEditorRect(ACol, ARow, CellR, FAxisBar);
  TRect Screen = CellR;
  if (G->HandleAllocated()) {
    const TPoint TL = G->ClientToScreen(CellR.TopLeft());
    Screen = TRect(TL.X, TL.Y, TL.X + CellR.Width(), TL.Y + CellR.Height());
  }
  // The pressed state is recorded before any handler runs, because a handler may open a window or
  // menu and the button should look pressed meanwhile.
  G->SetMouseDownInCellPlaceBox(PlaceBox);
  G->SetPressedCell(TGridCoord{ACol, ARow});
  G->InvalidateCell(ACol, ARow);
  bool AutoRepeat = false;
  if (OnDown()) OnDown()(this, true, AutoRepeat, Handled);
  if (!Handled && OnMouseDown) {
    FillMouseParams(ACol, ARow, PlaceBox, AutoRepeat);
    OnMouseDown(G, FAxisBar, this, Button, Shift, TPoint(X, Y), FCellButtonMouseParams.get(), Handled);
  }
  // The box's address is the key that DropDownFormClosed posts with its WM_USER message. While
  // that message still waits in the queue, this press is taken as the click that has just closed
  // the form, so the form is not opened again at once.
  const LPARAM Key = LPARAM(reinterpret_cast<intptr_t>(PlaceBox));
  if (!Handled && !G->HasPendingUserMessage(Key) && DropDownFormParams() &&
      (DropDownFormParams()->DropDownForm() || !DropDownFormParams()->DropDownFormClassName().isEmpty())) {
    G->CheckShowCellButtonDropDownForm(PlaceBox, this, Handled, Screen, FAxisBar);
    if (Handled) {
      FPersistentDown = true;
      G->InvalidateCell(ACol, ARow);
    }
  }
  // A click on the button while its menu is open closes the menu and then arrives here as a new
  // press. During the short wait started below, a press on the same box does not open the menu
  // again, so the button works as a switch.
  if (!Handled && DropdownMenu() && !(FWaitingForRepress && FPressedPlaceBox == PlaceBox)) {
    TPoint P = G->ClientToScreen(TPoint(CellR.Left + PlaceBox->CtrlClientRect().Left, CellR.Bottom));
    // A right-aligned menu is placed by its right edge, so the point moves to the right side of
    // the button.
    if (DropdownMenu()->Alignment() == paRight) P.X += PlaceBox->CtrlClientRect().Width();
    FPersistentDown = true;
    G->InvalidateCell(ACol, ARow);
    DropdownMenu()->Popup(P.X, P.Y);
    // Popup returns once the menu is closed, so the button can be released at this point.
    FPersistentDown = false;
    G->InvalidateCell(ACol, ARow);
    // The menu's own message loop takes the real release of the mouse button. Sending one to the
    // grid ends the press it still believes to be going on.
    if (G->HandleAllocated()) SendMessage(G->Handle(), WM_LBUTTONUP, 0, 0);
    Handled = true;
    StartWaitingForRepress(PlaceBox);
  }
  if (!Handled && DefaultAction() && IsUpDownStyle(Style())) {
    UpDownMouseDown(X, Y, PlaceBox);
    Handled = true;
  }
  if (!Handled && DefaultAction() && !G->HasPendingUserMessage(Key)) {
    G->EditButtonDefaultAction(FAxisBar, nullptr, PlaceBox, this, nullptr, Screen, true, Handled);
    if (Handled) G->InvalidateCell(ACol, ARow);
  }
}

void TCellButtonEh::InCellMouseUp(Integer ACol, Integer ARow, Integer Y, Integer X, TShiftState Shift,
                                  TMouseButton Button, TInCellPlaceBoxEh* PlaceBox) {
  TCustomDBAxisGridEh* G = Grid();
  if (!G) return;
  // Releasing the button ends the auto-repeat first, so no further step is made while the click is
  // being handled.
  if (FTimer && FTimer->Enabled()) {
    FTimer->SetEnabled(false);
    FTimer->OnTimer = nullptr;
  }
  bool Handled = false;
  if (PlaceBox == G->MouseDownInCellPlaceBox()) {
    const TRect B = PlaceBox->CtrlClientRect();
    // X and Y count from the button's top left corner. A press that is dragged off the button and
    // released outside it is not a click.
    if (X >= 0 && Y >= 0 && X < B.Width() && Y < B.Height()) {
      Click(this, Handled);
      if (!Handled && OnMouseClick) {
        FillMouseParams(ACol, ARow, PlaceBox, false);
        OnMouseClick(G, FAxisBar, this, Button, Shift, TPoint(X, Y), FCellButtonMouseParams.get(), Handled);
      }
    }
  }
  const LPARAM Key = LPARAM(reinterpret_cast<intptr_t>(PlaceBox));
  if (!Handled && DefaultAction() && !G->HasPendingUserMessage(Key)) {
    TRect CellR;
    G->GetCellEditorRect(ACol, ARow, CellR, FAxisBar);
    G->EditButtonDefaultAction(FAxisBar, nullptr, PlaceBox, this, nullptr, CellR, false, Handled);
    if (Handled) G->InvalidateCell(ACol, ARow);
  }
  FUpDownButtonNum = 0;
}

// Finds the pressed half and makes the first step at once; the repeat starts after 400 ms. At a
// height of 17, Y below 8 is the upper half and Y above 9 the lower one, and the two rows between
// them step nothing.
void TCellButtonEh::UpDownMouseDown(Integer, Integer Y, TInCellPlaceBoxEh* PlaceBox) {
  const Integer H = PlaceBox->CtrlClientRect().Height();
  if (Y < H / 2)
    FUpDownButtonNum = 1;
  else if (Y > H - H / 2)
    FUpDownButtonNum = 2;
  else
    FUpDownButtonNum = 0;
  StepValue();
  StartAutoRepeat(400);
}

void TCellButtonEh::StartAutoRepeat(Integer Interval) {
  TTimer* T = EnsureTimer();
  // A timer already running at this interval is left alone, so a repeated call does not delay the
  // next step.
  if (T->Enabled() && T->Interval() == Cardinal(Interval)) return;
  T->SetEnabled(false);
  T->OnTimer = [this](TObject* S) { AutoRepeatTimer(S); };
  T->SetInterval(Cardinal(Interval));
  T->SetEnabled(true);
}

void TCellButtonEh::AutoRepeatTimer(TObject*) {
  // The first tick comes after 400 ms and switches to 100 ms, so a short click makes one step and
  // holding the button makes ten a second. The interval itself serves as the mark of the first
  // tick.
  if (FTimer->Interval() == 400) StartAutoRepeat(100);
  StepValue();
  if (!IsUpDownStyle(Style())) {
    FTimer->SetEnabled(false);
    FTimer->OnTimer = nullptr;
  }
}

void TCellButtonEh::StepValue() {
  if (!FAxisBar || FUpDownButtonNum == 0) return;
  // Half 1 adds the bar's increment and half 2 subtracts it; 0 means no half is pressed and was
  // dealt with above.
  FAxisBar->SetNextFieldValue(FUpDownButtonNum == 1 ? FAxisBar->Increment() : -FAxisBar->Increment());
}

void TCellButtonEh::StartWaitingForRepress(TInCellPlaceBoxEh* PlaceBox) {
  TTimer* T = EnsureTimer();
  // The timer is shared, so a running auto-repeat or an earlier wait is not disturbed and no new
  // wait begins.
  if (T->Enabled()) return;
  FWaitingForRepress = true;
  FPressedPlaceBox = PlaceBox;
  T->OnTimer = [this](TObject* S) { RepressTimer(S); };
  T->SetInterval(100);
  T->SetEnabled(true);
}

void TCellButtonEh::RepressTimer(TObject*) {
  FTimer->SetEnabled(false);
  FTimer->OnTimer = nullptr;
  FWaitingForRepress = false;
}

// Acts as if the button in the current row had been clicked, with no mouse involved. It needs the
// button's box in that cell, so nothing happens when the cell is out of view or the button is
// hidden there.
void TCellButtonEh::DoDownUpAction() {
  TCustomDBAxisGridEh* G = Grid();
  if (!G) return;
  TInCellPlaceBoxEh* Cell = G->GetCellPlaceBox(G->Col(), G->Row());
  TInCellPlaceBoxEh* Box = Cell ? Cell->FindChildBoxByControl(this) : nullptr;
  if (!Box) return;
  // The point 0,0 lies inside the button, so the release counts as a click; on an up-down button
  // it falls in the upper half.
  InCellMouseDown(G->Col(), G->Row(), 0, 0, TShiftState(), mbLeft, Box);
  InCellMouseUp(G->Col(), G->Row(), 0, 0, TShiftState(), mbLeft, Box);
}

TCellButtonsEh::TCellButtonsEh(TAxisBarEh* AOwner, TClass ItemClass) : TEditButtonsEh(AOwner, ItemClass) {}

TCellButtonEh* TCellButtonsEh::GetButtonByShortCut(TShortCut ShortCut) {
  // The first button in the collection with the shortcut wins, and null means that none has it.
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->ShortCut() == ShortCut) return Items(I);
  return nullptr;
}

void TCustomDBAxisGridEh::CheckShowCellButtonDropDownForm(TInCellPlaceBoxEh* PlaceBox, TCellButtonEh* CellButton,
                                                          bool& Handled, const TRect& ScreenRect,
                                                          TAxisBarEh* AxisBar) {
  auto* P = dynamic_cast<TAxisBarDropDownFormCallParamsEh*>(CellButton->DropDownFormParams());
  if (!P) return;
  // The parameter object belongs to the button and is used again for each cell, so all the links
  // are set anew. There is no editor here, and the fields for one are cleared so that nothing is
  // left from an earlier use with an in-place editor.
  P->FEditButtonControl = nullptr;
  P->FDataLink = DataLink();
  P->FField = AxisBar->Field();
  P->FOnGetActualDropDownFormProc = nullptr;
  P->FPlaceBox = PlaceBox;
  P->FEditControl = nullptr;
  P->FEditControlScreenRect = ScreenRect;
  P->CheckShowDropDownForm(Handled);
}

// ---- drop-down form parameters --------------------------------------------------------------------------------
TAxisBarEh* TAxisBarDropDownFormCallParamsEh::Bar() const { return FOwnerButton ? FOwnerButton->AxisBar() : nullptr; }
TEditButtonEh* TAxisBarDropDownFormCallParamsEh::GetEditButton() { return FOwnerButton; }

void TAxisBarDropDownFormCallParamsEh::GetVarValue(Variant& Value) {
  // With an editor open its text is the current value, as the user may have typed something not
  // yet in the field. Without one the field's value is used, or an empty variant if there is no
  // field.
  if (GetEditControl()) {
    Value = Variant(GetEditControl()->Text());
    return;
  }
  TField* F = Bar() ? Bar()->Field() : nullptr;
  Value = F ? F->AsVariant() : Variant();
}

void TAxisBarDropDownFormCallParamsEh::DropDownFormClosed(bool Accept, TCustomForm* Form, TDynVarsEh* DynParams,
                                                          TDropDownFormSysParams* SysParams) {
  TDropDownFormCallParamsEh::DropDownFormClosed(Accept, Form, DynParams, SysParams);
  auto* Sys = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams);
  TCustomDBAxisGridEh* G = Bar() ? Bar()->Grid() : nullptr;
  // A place box is present only when the form was opened for an in-cell button; the released look
  // and the message below concern that case alone.
  if (Sys && Sys->FPlaceBox && G) {
    if (auto* CB = dynamic_cast<TCellButtonEh*>(FOwnerButton)) CB->SetPersistentDown(false);
    G->Invalidate();
    // Posted and not sent, so that it stays in the queue behind the current processing.
    // InCellMouseDown and InCellMouseUp look for it there by the box's address to recognise the
    // click that closed the form.
    if (G->HandleAllocated())
      PostMessage(G->Handle(), WM_USER, WPARAM(G->Handle()), LPARAM(reinterpret_cast<intptr_t>(Sys->FPlaceBox)));
  }
  if (Bar()) Bar()->DoCloseDropDownForm(FOwnerButton, Accept, Form, DynParams);
}

void TAxisBarDropDownFormCallParamsEh::BeforeShowDropDownForm(TCustomForm* Form, TDynVarsEh* DynParams,
                                                              TDropDownFormSysParams* SysParams) {
  TDropDownFormCallParamsEh::BeforeShowDropDownForm(Form, DynParams, SysParams);
  auto* Sys = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams);
  // Keeps the button down while the form is open; DropDownFormClosed releases it again.
  if (Sys && Sys->FPlaceBox)
    if (auto* CB = dynamic_cast<TCellButtonEh*>(FOwnerButton)) CB->SetPersistentDown(true);
}

void TAxisBarDropDownFormCallParamsEh::DoOpenDropDownForm(TCustomForm*& Form, TDynVarsEh* DynParams,
                                                          TDropDownFormSysParams* SysParams) {
  TDropDownFormCallParamsEh::DoOpenDropDownForm(Form, DynParams, SysParams);
  if (Bar()) Bar()->DoOpenDropDownForm(FOwnerButton, Form, DynParams);
}

void TAxisBarDropDownFormCallParamsEh::FillSysParams(TDropDownFormSysParams* SysParams) {
  TDropDownFormCallParamsEh::FillSysParams(SysParams);
  if (auto* Sys = dynamic_cast<TAxisGridDropDownFormSysParams*>(SysParams)) {
    Sys->FAxisBar = Bar();
    Sys->FEditButton = FOwnerButton;
    GetEditControlScreenRect(Sys->FEditorScreenRect);
    // The box is copied into the record of this one showing, because FPlaceBox on the button's
    // parameters is overwritten the next time a form is opened. DropDownFormClosed reads the copy.
    Sys->FPlaceBox = FPlaceBox;
  }
}

void TAxisBarDropDownFormCallParamsEh::SetVarValue(const Variant& Value) {
  if (GetEditControl()) {
    GetEditControl()->SetText(VarToStr(Value));
    // The value is read back from the editor and not taken from the argument, so the bar receives
    // the text as the editor holds it.
    if (Bar()) Bar()->SetValueAsText(GetEditControl()->Text());
    return;
  }
  if (Bar()) Bar()->SetValueAsVariant(Value);
}

// ---- line parameters ------------------------------------------------------------------------------------------
TDBAxisGridLineParamsEh::TDBAxisGridLineParamsEh(TCustomDBAxisGridEh* AGrid)
    : TGridLineColorsEh(AGrid), FAxisGrid(AGrid) {}

bool TDBAxisGridLineParamsEh::DefaultDataHorzLines() {
  // The base class has no default of its own. A descendant must override these three methods,
  // because the setters of the stored flags and the colour methods below call them.
  throw Exception("Realize DefaultDataHorzLines in an inherited class");
}
bool TDBAxisGridLineParamsEh::DefaultDataVertLines() {
  throw Exception("Realize DefaultDataVertLines in an inherited class");
}
TDBGridLinesColorSchemeEh TDBAxisGridLineParamsEh::GetActualColorScheme() {
  throw Exception("Realize GetActualColorScheme in an inherited class");
}

void TDBAxisGridLineParamsEh::SetDataHorzLines(bool Value) {
  // Setting a value equal to the current one still counts when it was not stored before: it turns
  // a default into an explicit choice.
  if (FDataHorzLinesStored && FDataHorzLines == Value) return;
  FDataHorzLinesStored = true;
  FDataHorzLines = Value;
  // Horizontal lines go through a layout update of the bars, while the vertical ones below need
  // just a repaint.
  if (FAxisGrid) FAxisGrid->AxisBarLayoutChanged();
}

void TDBAxisGridLineParamsEh::SetDataHorzLinesStored(bool Value) {
  if (Value == FDataHorzLinesStored) return;
  FDataHorzLinesStored = Value;
  // The value returns to the default whichever way the flag changes. Turning it on therefore
  // stores the present default until SetDataHorzLines sets another value.
  FDataHorzLines = DefaultDataHorzLines();
  if (FAxisGrid) FAxisGrid->AxisBarLayoutChanged();
}

void TDBAxisGridLineParamsEh::SetDataVertLines(bool Value) {
  if (FDataVertLinesStored && FDataVertLines == Value) return;
  FDataVertLinesStored = true;
  FDataVertLines = Value;
  if (FAxisGrid) FAxisGrid->Invalidate();
}

void TDBAxisGridLineParamsEh::SetDataVertLinesStored(bool Value) {
  if (Value == FDataVertLinesStored) return;
  FDataVertLinesStored = Value;
  FDataVertLines = DefaultDataVertLines();
  if (FAxisGrid) FAxisGrid->Invalidate();
}

// Makes a setter that repaints the grid only on a real change. These values affect drawing alone,
// so no new layout is asked for.
#define LINE_SET(Name, Type, Field)                        \
  void TDBAxisGridLineParamsEh::Set##Name(Type Value) {    \
    if (Field == Value) return;                            \
    Field = Value;                                         \
    if (FAxisGrid) FAxisGrid->Invalidate();                \
  }
LINE_SET(GridBoundaries, bool, FGridBoundaries)
LINE_SET(ColorScheme, TDBGridLinesColorSchemeEh, FColorScheme)
LINE_SET(VertEmptySpaceStyle, TDrawEmptySpaceStyle, FVertEmptySpaceStyle)
LINE_SET(DataBoundaryColor, TColor, FDataBoundaryColor)
#undef LINE_SET

TColor TDBAxisGridLineParamsEh::GetBrightColor() { return TGridLineColorsEh::GetBrightColor(); }

TColor TDBAxisGridLineParamsEh::GetDarkColor() {
  // A colour set explicitly wins; the scheme decides only while the colour is clDefault.
  if (DarkColor() != clDefault) return TGridLineColorsEh::GetDarkColor();
  switch (GetActualColorScheme()) {
    case glcsFlatEh:
      return TColor(0x808080);
    case glcsThemedEh:
      return TColor(0xB8C7CB);
    case glcsClassicEh:
      return ThemesEnabledEh() ? cl3DDkShadow : TColor(0);
    default:
      return TColor(0);
  }
}

TColor TDBAxisGridLineParamsEh::GetDataBoundaryColor() {
  if (FDataBoundaryColor != clDefault) return FDataBoundaryColor;
  // Without an explicit colour the boundary has to stand out from the data lines. If both line
  // colours are equal the dark colour is used, otherwise the darker of the two, and the vertical
  // one when they are equally bright.
  const TColor V = GetDataVertColor(), H = GetDataHorzColor();
  if (V == H && V != clNone) return GetDarkColor();
  return ColorLuminanceEh(H) < ColorLuminanceEh(V) ? H : V;
}

// ---- border ---------------------------------------------------------------------------------------------------
void TControlBorderEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TControlBorderEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetColor(S->FColor);
  SetEdgeBorders(S->FEdgeBorders);
  // The extended drawing is copied only when the source has it set explicitly; otherwise this
  // border keeps following its own grid's default.
  if (S->FExtendedDrawStored) SetExtendedDraw(S->FExtendedDraw);
}

bool TControlBorderEh::DefaultExtendedDraw() const {
  const TEdgeBorders All{ebLeft, ebTop, ebRight, ebBottom};
  // Only a flat grid needs the extended drawing by default, and only if it has a 3D border, a
  // colour of its own or fewer than four edges. A flat grid with none of these keeps the ordinary
  // border.
  return FGrid->Flat() && (FGrid->Ctl3D() || FColor != clDefault || FEdgeBorders != All);
}

void TControlBorderEh::RecreateGridWnd() {
  ++FRecreateCount;
  // Without a window there is nothing to make again; the settings take effect when the window is
  // created.
  if (FGrid->HandleAllocated()) RecreateWndEh(FGrid);
}

// The frame's look changed: a grid whose default extended drawing no longer matches what it was before the change
// makes its window again.
void TControlBorderEh::UpdateExtendedDraw() {
  if (DefaultExtendedDraw() != FExtendedDrawBefore) RecreateGridWnd();
  FExtendedDrawBefore = DefaultExtendedDraw();
}

void TControlBorderEh::SetExtendedDraw(bool Value) {
  if (FExtendedDrawStored && FExtendedDraw == Value) return;
  FExtendedDrawStored = true;
  FExtendedDraw = Value;
  RecreateGridWnd();
}

void TControlBorderEh::SetExtendedDrawStored(bool Value) {
  if (Value == FExtendedDrawStored) return;
  FExtendedDrawStored = Value;
  FExtendedDraw = DefaultExtendedDraw();
  FGrid->Invalidate();
}

void TControlBorderEh::SetColor(TColor Value) {
  if (FColor == Value) return;
  // The default depends on the colour, so it has to be read before the colour changes. Read
  // afterwards, it would equal the new value and UpdateExtendedDraw would never see a difference.
  FExtendedDrawBefore = DefaultExtendedDraw();
  FColor = Value;
  if (FGrid->HandleAllocated())
    SetWindowPos(FGrid->Handle(), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  UpdateExtendedDraw();
}

void TControlBorderEh::SetEdgeBorders(const TEdgeBorders& Value) {
  if (FEdgeBorders == Value) return;
  // As for the colour, the old default must be read before the edges change.
  FExtendedDrawBefore = DefaultExtendedDraw();
  FEdgeBorders = Value;
  if (FGrid->HandleAllocated())
    SetWindowPos(FGrid->Handle(), nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  UpdateExtendedDraw();
}

bool TControlBorderEh::Ctl3D() const { return FGrid->Ctl3D(); }
void TControlBorderEh::SetCtl3D(bool Value) { FGrid->SetCtl3D(Value); }
TBorderStyle TControlBorderEh::Style() const { return FGrid->BorderStyle(); }
void TControlBorderEh::SetStyle(TBorderStyle Value) { FGrid->SetBorderStyle(Value); }

// ---- centre ---------------------------------------------------------------------------------------------------
void TDBAxisGridEhCenter::EditButtonDefaultAction(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar, TControl* EditControl,
                                                  TInCellPlaceBoxEh* PlaceBox, TEditButtonEh* EditButton,
                                                  TEditButtonControlEh* EditButtonControl,
                                                  const TRect& EditControlScreenRect, bool IsMouseDown,
                                                  bool& Handled) {
  const TAxisBarEhType T = AxisBar->GetBarType();
  // A picture being edited as text is not treated as an image; since it is not ctCommon either, it
  // gets no default action at all.
  if (T == ctGraphicData && !AxisBar->TextEditing()) {
    EditButtonDefaultActionForImage(Grid, AxisBar, EditControl, EditButton, EditButtonControl, IsMouseDown, Handled);
    return;
  }
  TField* F = AxisBar->Field();
  // Only text fields of the common type open the default text form. For other types Handled stays
  // as it was, so the caller knows that nothing was done.
  if (T == ctCommon && F) {
    switch (F->DataType()) {
      case ftString:
      case ftMemo:
      case ftFmtMemo:
      case ftFixedChar:
      case ftWideString:
      case ftOraClob:
      case ftGuid:
      case ftFixedWideChar:
      case ftWideMemo:
        EditButtonDefaultActionText(Grid, AxisBar, EditControl, PlaceBox, EditButton, EditButtonControl,
                                    EditControlScreenRect, IsMouseDown, Handled);
        break;
      default:
        break;
    }
  }
}

void TDBAxisGridEhCenter::EditButtonDefaultActionForImage(TCustomDBAxisGridEh*, TAxisBarEh* AxisBar, TControl*,
                                                          TEditButtonEh* EditButton,
                                                          TEditButtonControlEh* EditButtonControl, bool IsMouseDown,
                                                          bool& Handled) {
  const bool DropDown = EditButton->Style() == ebsDropDownEh || EditButton->Style() == ebsAltDropDownEh;
  // The menu is placed under the button's control, so a call without one does nothing. Cell
  // buttons pass null here and thus get no default image menu.
  if (DropDown && IsMouseDown && EditButtonControl) {
    if (TPopupMenu* Menu = AxisBar->GetPopupMenu()) {
      TPoint P = EditButtonControl->ClientToScreen(TPoint(0, EditButtonControl->Height()));
      if (Menu->Alignment() == paRight) P.X += EditButtonControl->Width();
      Menu->Popup(P.X, P.Y);
      // The click that closed the menu may still be waiting for this button and would open the
      // menu again, so it is removed. The release sent after it ends the button's pressed state,
      // as the menu took the real one.
      RemovePendingMouseDownEh(EditButtonControl);
      EditButtonControl->Perform(WM_LBUTTONUP, 0, 0);
      Handled = true;
    }
  }
}

void TDBAxisGridEhCenter::EditButtonDefaultActionText(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar,
                                                      TControl* EditControl, TInCellPlaceBoxEh* PlaceBox,
                                                      TEditButtonEh* EditButton,
                                                      TEditButtonControlEh* EditButtonControl,
                                                      const TRect& EditControlScreenRect, bool IsMouseDown,
                                                      bool& Handled) {
  const bool DropDown = EditButton->Style() == ebsDropDownEh || EditButton->Style() == ebsAltDropDownEh;
  // The same action is also called on release; only the press of a drop-down button opens the
  // form.
  if (!(DropDown && IsMouseDown)) return;
  TDropDownFormCallParamsEh* P = EditButton->DropDownFormParams();
  if (!P) return;
  P->FEditButtonControl = EditButtonControl;
  if (auto* AP = dynamic_cast<TAxisBarDropDownFormCallParamsEh*>(P)) AP->FPlaceBox = PlaceBox;
  P->FDataLink = Grid->DataLink();
  P->FField = AxisBar->Field();
  // The bar chooses the form at the moment it is needed. The callback keeps a plain pointer to the
  // bar, so the bar must live as long as these parameters may call it.
  P->FOnGetActualDropDownFormProc = [AxisBar](TCustomForm*& Form, bool& Free) { AxisBar->GetDropDownForm(Form, Free); };
  P->FEditControl = dynamic_cast<TWinControl*>(EditControl);
  P->FEditControlScreenRect = EditControlScreenRect;
  P->CheckShowDropDownForm(Handled);
}

// Adds the edit commands that fit the field's present state, so the menu has to be built each time
// it is shown: both the clipboard and the null state of the value can change in between.
void TDBAxisGridEhCenter::FormSystemPopupMenuForColumn(TCustomDBAxisGridEh* Grid, TAxisBarEh* AxisBar,
                                                       TPopupMenu* APopupMenu) {
  TField* F = AxisBar->Field();
  const bool CanEdit = F && !AxisBar->ReadOnly() && !Grid->ReadOnly() && F->CanModify();
  auto Add = [&](const String& Caption, void (TDBAxisGridEhCenter::*Handler)(TObject*)) {
    // The menu owns its items and frees them. Each item remembers its bar, and this is how the
    // handlers below know which value to work on.
    auto* Item = new TAxisBarEhMenuItem(APopupMenu);
    Item->AxisBar = AxisBar;
    Item->SetCaption(Caption);
    // The separator comes without a handler. The others capture the centre itself, so the centre
    // must outlive the menu.
    if (Handler) Item->OnClick = [this, Handler](TObject* S) { (this->*Handler)(S); };
    APopupMenu->Items()->Add(Item);
  };
  if (CanEdit) Add("Cut", &TDBAxisGridEhCenter::MenuItemCut);
  Add("Copy", &TDBAxisGridEhCenter::MenuItemCopy);
  if (CanEdit && Clipboard()->HasFormat(CF_BITMAP)) Add("Paste", &TDBAxisGridEhCenter::MenuItemPaste);
  if (CanEdit) Add("Delete", &TDBAxisGridEhCenter::MenuItemDelete);
  Add("-", nullptr);
  if (CanEdit) Add("Load...", &TDBAxisGridEhCenter::MenuItemLoad);
  // Only a picture is saved to a file; for other values the command would do nothing, so it is not offered.
  if (F && !F->IsNull() && AxisBar->GetBarType() == ctGraphicData) Add("Save...", &TDBAxisGridEhCenter::MenuItemSave);
}

namespace {
// Returns null when the sender is not one of the items made above, and the handlers then do
// nothing.
TAxisBarEh* MenuBar(TObject* Sender) {
  auto* Item = dynamic_cast<TAxisBarEhMenuItem*>(Sender);
  return Item ? Item->AxisBar : nullptr;
}
}  // namespace

void TDBAxisGridEhCenter::MenuItemCopy(TObject* Sender) {
  if (TAxisBarEh* B = MenuBar(Sender)) B->CopyValueToClipboard();
}
void TDBAxisGridEhCenter::MenuItemCut(TObject* Sender) {
  if (TAxisBarEh* B = MenuBar(Sender)) B->CutValueToClipboard();
}
void TDBAxisGridEhCenter::MenuItemPaste(TObject* Sender) {
  if (TAxisBarEh* B = MenuBar(Sender)) B->PasteValueFromClipboard();
}
void TDBAxisGridEhCenter::MenuItemDelete(TObject* Sender) {
  if (TAxisBarEh* B = MenuBar(Sender)) B->ClearValue();
}
void TDBAxisGridEhCenter::MenuItemLoad(TObject* Sender) {
  if (TAxisBarEh* B = MenuBar(Sender)) B->LoadFromFileDialog();
}
void TDBAxisGridEhCenter::MenuItemSave(TObject* Sender) {
  if (TAxisBarEh* B = MenuBar(Sender)) B->SaveToFileDialog();
}

// The defaults named here must match the values a new button starts with: a property equal to its
// default is not written when a form is saved, so a mismatch would change it on loading.
PUBLISHED_BEGIN(TCellButtonEh)
  PUBLISH_PROPERTY(HorzPlacement, &TCellButtonEh::HorzPlacement, &TCellButtonEh::SetHorzPlacement)
      .Default(ebhpRightEh);
  PUBLISH_PROPERTY(Pressable, &TCellButtonEh::Pressable, &TCellButtonEh::SetPressable).Default(true);
PUBLISHED_END
