// The row detail panel: the container that opens under the current row (its place, size and sizing bar), the
// expand button at the start of every data row, its hit tests, and opening and closing with the grid's
// permission events.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

namespace {
// The painted button, its hit test and the panel's left indent all use this width, so the three
// stay aligned when it changes.
constexpr Integer DetailSignWidth = 18;
}

// ---- the settings ---------------------------------------------------------------------------------------------------
void TRowDetailPanelEh::Changed() {
  if (FGrid) FGrid->UpdateRowDetailPanel();
}

// Switching off clears FVisible directly instead of going through SetVisible, so no hide event is
// raised and nothing can refuse it. With no grid attached only the flags change.
void TRowDetailPanelEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (FGrid) {
    const TComponentState St = FGrid->ComponentState();
    // Activating in the designer opens the panel at once. During loading this is skipped, so
    // activation does not override the Visible value being read in.
    if (Value && St.Contains(csDesigning) && !St.Contains(csLoading)) FVisible = true;
    if (!Value) FVisible = false;
    if (auto* C = FGrid->RowDetailPanelControl()) {
      TControlStyle Cs = C->ControlStyle();
      if (Value)
        Cs << csAcceptsControls;
      else
        Cs >> csAcceptsControls;
      C->SetControlStyle(Cs);
    }
    FGrid->UpdateRowDetailPanel();
    FGrid->AxisBarLayoutChanged();
  } else if (!Value) {
    FVisible = false;
  }
}

void TRowDetailPanelEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  TCustomDBGridEh* G = FGrid;
  // Opening starts out refused when there is no grid, no active dataset or no records; closing
  // starts out allowed. The grid's center and then its event handler both receive this flag, and
  // its value after them decides.
  bool Allowed = !Value || (G && G->DataLink()->Active() && G->DataLink()->DataSet() &&
                            !G->DataLink()->DataSet()->IsEmpty());
  // A missing grid counts as destroying, which skips the events and makes the later return guard
  // every use of G.
  const bool Destroying = !G || G->ComponentState().Contains(csDestroying);
  if (!Destroying) {
    if (Value) {
      G->ActualCenter()->RowDetailPanelShow(G, Allowed);
      if (G->OnRowDetailPanelShow) G->OnRowDetailPanelShow(G, Allowed);
    } else {
      G->ActualCenter()->RowDetailPanelHide(G, Allowed);
      if (G->OnRowDetailPanelHide) G->OnRowDetailPanelHide(G, Allowed);
    }
  }
  if (!Allowed) return;
  // The flag changes only after the events, so during them FVisible still holds the old state. The
  // placing below reads the new one.
  FVisible = Value;
  if (Destroying) return;
  // Placing comes before scrolling because it recalculates the row heights, and the scroll
  // measures the current row with its panel included.
  G->UpdateRowDetailPanel();
  if (Value) G->ScrollRowDetailPanelIntoView();
  G->Invalidate();
  G->UpdateScrollBars();
}

// ---- the container --------------------------------------------------------------------------------------------------
// With VertSizing the sizing bar is non-client area under the client rectangle.
TRect TRowDetailPanelControlEh::GetNonClientInsets() const {
  TRect R = TScrollingWinControl::GetNonClientInsets();
  // Enlarging the bottom inset shrinks the client area by the bar's height, so child controls
  // cannot cover the bar.
  if (FVertSizing) R.Bottom += FSizingBarHeight;
  return R;
}

void TRowDetailPanelControlEh::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.Style |= WS_BORDER;
}

TRect TRowDetailPanelControlEh::SizingBarRect() const {
  if (!FVertSizing) return TRect();
  // The base class insets are used because this class's own already include the bar. With height
  // 200, a base bottom inset of 1 and a bar of 8, the bar runs from 191 to 199.
  const TRect Ins = TScrollingWinControl::GetNonClientInsets();
  const Integer Bottom = Height() - Ins.Bottom;
  return TRect(Ins.Left, std::max(0, Bottom - FSizingBarHeight), Width() - Ins.Right, Bottom);
}

void TRowDetailPanelControlEh::PaintNonClient(TCanvas* ACanvas) {
  TScrollingWinControl::PaintNonClient(ACanvas);
  if (!FVertSizing) return;
  const TRect B = SizingBarRect();
  Integer Top = B.Top;
  if (FSizingBarBeveled) {
    ACanvas->Pen()->SetColor(clBtnShadow);
    ACanvas->MoveTo(B.Left + 1, Top);
    ACanvas->LineTo(B.Right - 1, Top);
    ACanvas->Pen()->SetColor(clBtnHighlight);
    ACanvas->MoveTo(B.Left + 1, Top + 1);
    ACanvas->LineTo(B.Right - 1, Top + 1);
    // The two bevel lines take the top two pixels, so the fill starts below them.
    Top += 2;
  }
  ACanvas->Brush()->SetColor(clBtnFace);
  ACanvas->FillRect(TRect(B.Left + 1, Top, B.Right - 1, B.Bottom - 1));
}

void TRowDetailPanelControlEh::WMNCHitTestEh(TWMNCHitTest& Message) {
  FHitTest = ScreenToClient(TPoint(Message.XPos(), Message.YPos()));
  TScrollingWinControl::Dispatch(&Message);
  // FSizeArea is left alone during capture, so a drag goes on when the mouse leaves the bar.
  if (MouseCapture()) {
    // While the bar is dragged the moves come as client moves.
    if (FSizeArea) Message.Result = HTCLIENT;
    return;
  }
  FSizeArea = FVertSizing && FHitTest.Y >= ClientHeight();
  // HTBORDER makes Windows send the press as a non-client button message, which is where the drag
  // starts.
  if (FSizeArea) Message.Result = HTBORDER;
}

void TRowDetailPanelControlEh::WMSetCursorEh(TWMSetCursor& Message) {
  if (FVertSizing && Message.HitTest() == HTBORDER && FSizeArea && Screen) {
    ::SetCursor(Screen->Cursors(crVSplit));
    Message.Result = 1;
    return;
  }
  TScrollingWinControl::Dispatch(&Message);
}

void TRowDetailPanelControlEh::WMNCLButtonDownEh(TWMNCHitTest& Message) {
  FDownGlobPos = TPoint(Message.XPos(), Message.YPos());
  const TPoint P = ScreenToClient(FDownGlobPos);
  // Keeps the distance from the bottom edge to the grabbed point, normally negative. With height
  // 200 and a press at 195 it is -5, and moving to 225 gives 225 + 5 = 230, so the edge does not
  // jump to the mouse.
  FYDelta = P.Y - Height();
  if (FVertSizing && FSizeArea) SetMouseCapture(true);
  TScrollingWinControl::Dispatch(&Message);
}

void TRowDetailPanelControlEh::WMNCLButtonUpEh(TMessage& Message) {
  if (MouseCapture()) SetMouseCapture(false);
  TScrollingWinControl::Dispatch(&Message);
}

void TRowDetailPanelControlEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  if (MouseCapture() && FVertSizing && FSizeArea) {
    // The new height goes into the settings, not the control, because UpdateRowDetailPanel sets
    // the control's bounds from the settings and would overwrite a size set here.
    if (auto* G = dynamic_cast<TCustomDBGridEh*>(Owner())) G->RowDetailPanel()->SetHeight(Y - FYDelta);
    return;
  }
  TScrollingWinControl::MouseMove(Shift, X, Y);
}

void TRowDetailPanelControlEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // A release that ends a drag is consumed here and does not reach the base class as a click on
  // the panel.
  if (MouseCapture() && FSizeArea) {
    SetMouseCapture(false);
    FSizeArea = false;
    return;
  }
  TScrollingWinControl::MouseUp(Button, Shift, X, Y);
}

void TRowDetailPanelControlEh::CMChildKeyEh(TCMChildKey& Message) {
  // Ctrl+Up in a control on the panel goes back to the grid.
  auto* G = dynamic_cast<TCustomDBGridEh*>(Owner());
  if (Message.CharCode() == VK_UP && KeyboardStateToShiftStateNow().Contains(ssCtrl) && G &&
      !ComponentState().Contains(csDesigning) && G->CanFocus()) {
    G->SetFocus();
    Message.Result = 1;
    return;
  }
  TScrollingWinControl::Dispatch(&Message);
}

void TRowDetailPanelControlEh::WMContextMenuEh(TMessage& Message) {
  // Marking the message handled without dispatching it keeps the default processing from passing
  // the request up to the parent window.
  if (!FParentPopupMenu) {
    Message.Result = 1;
    return;
  }
  TScrollingWinControl::Dispatch(&Message);
}

// ---- the grid's side ------------------------------------------------------------------------------------------------
Integer TCustomDBGridEh::RowDetailPanelHeightAt(Integer DataRow) {
  // Only the current data row can have extra height. It is read from the container itself, so the
  // container must be placed and shown before row heights are calculated.
  if (!FRowDetailPanel || !FRowDetailPanel->Active() || !FRowDetailPanel->Visible() || !FRowDetailControl ||
      !FRowDetailControl->Visible() || !DataLink()->Active() || DataRow != CurDataRow())
    return 0;
  return FRowDetailControl->Height();
}

void TCustomDBGridEh::UpdateRowDetailPanel() {
  if (!HandleAllocated() || !FRowDetailControl || !FRowDetailPanel) return;
  TRowDetailPanelEh* P = FRowDetailPanel.get();
  TRowDetailPanelControlEh* C = FRowDetailControl;
  const bool Designing = ComponentState().Contains(csDesigning);
  const Integer CurRow = Row();
  const Integer DataRow = CurRow - TopDataOffset();
  // With frozen columns the panel starts at the first data column; otherwise it starts at the
  // leftmost scrolled column, so it stays in view during horizontal scrolling.
  const Integer FirstCol = FFrozenCols > 0 ? FIndicatorOffset : std::max<Integer>(LeftCol(), FIndicatorOffset);
  TRect R = CellRect(FirstCol, CurRow, false);
  // An open row's cell already includes the panel, so its bottom is cut back to the standard row
  // height. Otherwise the panel would be placed below its own space.
  R.Bottom = R.Top + FStdDefaultRowHeight;
  // The limit lets through one row past the visible count, so a row cut off at the bottom still
  // counts: top row 3 with 5 visible accepts rows 3 to 8.
  const Integer LastVisible = TopRow() + std::max(0, VisibleRowCount());
  const bool Show = P->Active() && (P->Visible() || Designing) && DataLink()->Active() && CurRow >= TopRow() &&
                    CurRow <= LastVisible && DataRow >= 0;
  if (Show) {
    C->SetVertSizing(P->VertSizing());
    C->SetSizingBarHeight(P->SizingBarHeight());
    C->SetSizingBarBeveled(P->SizingBarBeveled());
    C->Constraints()->SetMinHeight(P->MinHeight());
    C->Constraints()->SetMaxHeight(P->MaxHeight());
    const Integer DataRight = std::min(ClientWidth(), HorzAxis()->ContraStart());
    const Integer DataBottom = std::min(ClientHeight(), VertAxis()->ContraStart());
    const Integer Extra = GetCellTreeElmentsAreaWidth() + FExtraFirstColumnWidth + DetailSignWidth;
    Integer X, Left, W;
    if (!UseRightToLeftAlignment()) {
      X = R.Left + Extra;
      // A width of 0 fills up to the data area's right edge, less one grid line.
      W = P->Width() > 0 ? P->Width() : DataRight - X - GridLineWidth();
      Left = X;
    } else {
      // In right-to-left mode X is measured from the right edge. With client width 500, R.Right
      // 480, Extra 18 and W 300, X is 38 and Left is 162, so the panel ends at 462, 18 inside the
      // cell.
      X = ClientWidth() + Extra - R.Right;
      W = P->Width() > 0 ? P->Width() : DataRight - X - GridLineWidth();
      Left = ClientWidth() - X - W;
    }
    const Integer Space = std::max(0, DataBottom - R.Bottom);
    Integer H = P->Height();
    // Height 0 means all the space below the row, and a larger height is cut to it: 200 with 120
    // free gives 120. The setting keeps its value.
    if (H == 0 || H > Space) H = Space;
    C->SetBevelEdges(P->BevelEdges());
    C->SetBevelInner(P->BevelInner());
    C->SetBevelOuter(P->BevelOuter());
    C->SetBevelKind(P->BevelKind());
    C->SetBevelWidth(P->BevelWidth());
    C->SetBorderStyle(P->BorderStyle());
    C->SetColor(P->Color());
    C->SetParentColor(P->ParentColor());
    C->SetBounds(Left, R.Bottom, std::max(0, W), std::max(0, H));
    C->SetVisible(true);
  } else {
    C->SetVisible(false);
    // The designer still shows controls whose Visible is off, so an inactive panel is also shrunk
    // to nothing.
    if (Designing && !P->Active()) C->SetBounds(0, 0, 0, 0);
  }
  // The row that held the panel gets its own height back, the current one its height with the panel.
  if (P->Active()) UpdateAllGridDataRowHeights();
}

void TCustomDBGridEh::ScrollRowDetailPanelIntoView() {
  if (!HandleAllocated() || !FRowDetailControl || !FRowDetailControl->Visible()) return;
  const TRect R = CellRect(std::max<Integer>(LeftCol(), FIndicatorOffset), Row(), false);
  if (R.Bottom <= R.Top) return;
  // Converts the row's place on screen to a position in the scrolled content, the same scale as
  // TopPos.
  const Int64 RowTop = TopPos() + (R.Top - VertAxis()->FixedBoundary());
  const Int64 RowBottom = RowTop + (R.Bottom - R.Top);
  // The smallest scroll that shows the row's bottom. A row at 300 to 450 in a view of 400 needs
  // 50; one at 300 to 800 needs 400, which is capped at 300 below.
  const Int64 Target = std::max<Int64>(0, RowBottom - VertAxis()->RolClientLen());
  // Never past the row's top: a row taller than the view shows from its top.
  if (Target > TopPos()) SetTopPos(std::min(Target, RowTop));
  // Scrolling changes the space below the row, so a panel that was cut to fit is measured again.
  UpdateRowDetailPanel();
}

void TCustomDBGridEh::AfterRolStartVisPosChanged() {
  TCustomDBAxisGridEh::AfterRolStartVisPosChanged();
  if (FRowDetailFollowing || !FRowDetailPanel || !FRowDetailPanel->Active() || !FRowDetailPanel->Visible()) return;
  // The row heights the placing recalculates may scroll again: that scroll is this one's.
  FRowDetailFollowing = true;
  auto Done = ScopeGuard([&] { FRowDetailFollowing = false; });
  UpdateRowDetailPanel();
}

void TCustomDBGridEh::CloseRowDetailPanel() {
  // Closing goes through SetVisible, so a hide handler can refuse and the panel may still be open
  // afterwards.
  if (FRowDetailPanel && FRowDetailPanel->Visible()) FRowDetailPanel->SetVisible(false);
}

// InCellX counts from the cell's leading edge, the right one in right-to-left mode. The caller
// must have made sure that FRowDetailPanel exists.
bool TCustomDBGridEh::RowDetailSignAtPos(Integer InCellX, TColumnEh* Column) {
  if (!FRowDetailPanel->Active() || !Column || VisibleColumns()->Count() == 0 ||
      VisibleColumns()->Items(0) != Column)
    return false;
  bool Have = true;
  if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, Have);
  if (!Have) return false;
  const Integer A = GetCellTreeElmentsAreaWidth() + (RowPanel() && RowPanel()->Active() ? 0 : FExtraFirstColumnWidth);
  // The button follows the tree area: with a tree width of 16 and no extra width, offsets 16 to 33
  // hit and 34 misses.
  return InCellX >= A && InCellX < A + DetailSignWidth;
}

bool TCustomDBGridEh::RowDetailSignHitTest(Integer X, Integer Y) {
  if (!FRowDetailPanel || !FRowDetailPanel->Active() || !DataLink()->Active()) return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  const Integer DataRow = Cell.Y - TopDataOffset();
  const Integer DataCol = RawToDataColumn(Cell.X);
  if (Cell.X < 0 || DataRow < 0 || DataRow >= ShownRecordCount() || DataCol < 0 ||
      DataCol >= Columns()->Count())
    return false;
  // Group and footer rows have no button.
  if (GroupingRowsActive()) {
    TGroupDataTreeNodeEh* Node = GroupDataNodeOfRow(Cell.Y);
    if (!Node || Node->NodeType() != dntDataSetRecordEh) return false;
  }
  TRect CR = CellRect(Cell.X, Cell.Y, false);
  TColumnEh* Column = Columns()->Items(DataCol);
  // In row-panel mode the button lies in the data cell of the panel's first column.
  if (RowPanelActive()) {
    Column = GetColumnInRowPanelAtPos(TPoint(X - CR.Left, Y - CR.Top), false);
    if (!Column) return false;
    CR = RowPanelColumnRect(Column, CR, true);
  }
  const Integer InCellX = UseRightToLeftAlignment() ? CR.Right - 1 - X : X - CR.Left;
  const bool Current = DataRow == CurDataRow();
  // RowDetailSignAtPos raises OnCheckRowHaveDetailPanel, so for a row other than the current one
  // the call is bracketed by a record enter and leave. The guard leaves only after the result is
  // computed.
  if (!Current) InstantReadRecordEnter(DataRow);
  auto Leave = ScopeGuard([&] {
    if (!Current) InstantReadRecordLeave();
  });
  return RowDetailSignAtPos(InCellX, Column);
}

void TCustomDBGridEh::ToggleRowDetailPanelAt(const TGridCoord& Cell) {
  const Integer DataRow = Cell.Y - TopDataOffset();
  if (DataRow != CurDataRow()) {
    // The button of another row moves there first and then opens, never closes. If the move does
    // not happen, the panel is left as it is.
    if (!MoveBy(DataRow - CurDataRow())) return;
    FRowDetailPanel->SetVisible(true);
  } else {
    FRowDetailPanel->SetVisible(!FRowDetailPanel->Visible());
  }
}

Integer TCustomDBGridEh::DrawRowDetailPanelArea(const TRect& ARect, Integer DataRow) {
  TCanvas* C = Canvas();
  const TRect Sign(ARect.Left, ARect.Top, std::min(ARect.Right, ARect.Left + DetailSignWidth), ARect.Bottom);
  TColor Back = FInternalColor;
  TDataSet* DS = DataLink()->DataSet();
  const bool Current = IsCurrentDataRow(DataRow);
  if (DS && DataCellSelected(-1, DS->GetBookmark()))
    Back = IsFocusedWithin() ? ActualStyle()->GetSelectionColor() : ActualStyle()->GetSelectionInactiveColor();
  const TColor SavedBrush = C->Brush()->Color(), SavedPen = C->Pen()->Color();
  // The caller's brush and pen colors are put back on exit, as the canvas is shared with the rest
  // of the grid's painting.
  auto Restore = ScopeGuard([&] {
    C->Brush()->SetColor(SavedBrush);
    C->Pen()->SetColor(SavedPen);
  });
  C->Brush()->SetColor(Back);
  C->FillRect(Sign);
  // Only the current row can have its panel open, so the other rows get the closed sign even while
  // the panel is visible.
  const Integer Code = Current && FRowDetailPanel->Visible() ? 4 : 9;
  C->Pen()->SetColor(clBtnShadow);
  // Limiting the height to the standard row keeps the button on the row's first line when the open
  // panel makes the row taller.
  DrawTreeElementBiDi(C, TRect(Sign.Left, Sign.Top, Sign.Left + DetailSignWidth,
                               Sign.Top + std::min(Sign.Height(), FStdDefaultRowHeight)),
                      Code, false);
  return DetailSignWidth;
}
