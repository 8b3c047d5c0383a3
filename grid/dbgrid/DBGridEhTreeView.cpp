// The tree elements of a data grid over a tree-structured in-memory table: one 18-pixel box per level at the
// start of the first visible column, with connecting lines and the expand button of a node with children, and
// the press on that button that expands or collapses the node.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"

namespace {
constexpr Integer TreeBoxWidth = 18;

// The element code of the node's own box from its neighbours (see DrawTreeElementEh).
Integer NodeElementCode(Integer Level, bool HasChildren, bool Expanded, bool Next, bool Prior) {
  if (HasChildren) {
    Integer C;
    if (Level == 1)
      C = Next && Prior ? 0 : Prior ? 1 : Next ? 2 : 3;
    else
      C = Next ? 0 : 1;
    return Expanded ? C : C + 5;
  }
  if (Level == 1) return Next && Prior ? 10 : Prior ? 11 : Next ? 12 : 14;
  return Next ? 10 : 11;
}

// Without tree lines the buttons lose their lines and line elements vanish (-1: the box is only filled). A
// button of a node without siblings (3, 8) still shows, as a plain button, so that the node can be opened.
Integer WithoutLines(Integer Code) {
  if (Code >= 0 && Code <= 4) return 4;
  if (Code >= 5 && Code <= 9) return 9;
  return -1;
}

bool LineGoesDown(Integer Code) {
  return Code == 0 || Code == 2 || Code == 5 || Code == 7 || Code == 10 || Code == 12 || Code == 13;
}
}  // namespace

IMemTableEh* TCustomDBGridEh::TreeViewTable() {
  // Grouped rows draw their own buttons; the table's tree shows only in the grid's plain rows.
  if (!DataLink()->Active() || GroupingRowsActive()) return nullptr;
  auto* MT = dynamic_cast<IMemTableEh*>(DataLink()->DataSet());
  return MT && MT->ViewIsTreeList() ? MT : nullptr;
}

Integer TCustomDBGridEh::GetCellTreeElmentsAreaWidth() {
  IMemTableEh* MT = TreeViewTable();
  return MT ? std::max(0, TreeBoxWidth * MT->ReadTreeNodeLevel()) : 0;
}

void TCustomDBGridEh::DrawTreeElementBiDi(TCanvas* ACanvas, const TRect& ARect, Integer Code, bool DotPhase) {
  const TTreeViewGlyphStyleEh Style = FTreeViewParams->GetActualGlyphStyle();
  if (!UseRightToLeftAlignment()) {
    DrawTreeElementEh(ACanvas, ARect, Code, Style, false, false, 1.0, 1.0, DotPhase);
    return;
  }
  // Mirrored: the element is drawn in its mirror box; the lines to the right then point left.
  TBitmap B;
  B.SetWidth(ARect.Width());
  B.SetHeight(ARect.Height());
  B.Canvas()->Brush()->SetColor(ACanvas->Brush()->Color());
  B.Canvas()->FillRect(TRect(0, 0, ARect.Width(), ARect.Height()));
  B.Canvas()->Pen()->Assign(ACanvas->Pen());
  DrawTreeElementEh(B.Canvas(), TRect(0, 0, ARect.Width(), ARect.Height()), Code, Style, false, false, 1.0, 1.0,
                    DotPhase);
  const Integer W = ARect.Width(), H = ARect.Height();
  for (Integer X = 0; X < W; ++X)
    ACanvas->CopyRect(TRect(ARect.Left + W - 1 - X, ARect.Top, ARect.Left + W - X, ARect.Top + H), B.Canvas(),
                      TRect(X, 0, X + 1, H));
}

void TCustomDBGridEh::DrawTreeElements(Integer DataCol, Integer DataRow, const TRect& ARect,
                                       const TGridDrawState& State) {
  (void)DataCol, (void)DataRow;
  if (!TreeViewTable()) return;
  TCanvas* C = Canvas();
  const TColor SavedBrush = C->Brush()->Color(), SavedPen = C->Pen()->Color();
  auto Restore = ScopeGuard([&] {
    C->Brush()->SetColor(SavedBrush);
    C->Pen()->SetColor(SavedPen);
  });
  TColor Back = FInternalColor;
  if (State.Contains(gdSelected)) {
    Back = IsFocusedWithin() ? ActualStyle()->GetSelectionColor() : ActualStyle()->GetSelectionInactiveColor();
  }
  C->Brush()->SetColor(Back);
  C->Pen()->SetColor(clBtnShadow);
  DrawTreeElementsArea(C, ARect, false, true);
}

void TCustomDBGridEh::DrawTreeElementsArea(TCanvas* ACanvas, const TRect& ARect, bool ContinuationOnly,
                                           bool DrawLines) {
  IMemTableEh* MT = TreeViewTable();
  if (!MT) return;
  const Integer L = MT->ReadTreeNodeLevel();
  if (L < 1) return;
  HRGN SavedClip = nullptr;
  const bool Clip = ARect.Left + TreeBoxWidth * L > ARect.Right;
  if (Clip) SavedClip = SelectClipRectEh(ACanvas, TRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom + 1));
  auto Unclip = ScopeGuard([&] {
    if (Clip) RestoreClipRegionEh(ACanvas, SavedClip);
  });
  TDataSet* DS = DataLink()->DataSet();
  const bool LastRow = MT->InstantReadRowCount() == DS->RecNo();
  const bool RowLines = FOptions.Contains(dgRowLines);
  const bool Lines = FTreeViewParams->ShowTreeLines();
  const Integer NextLevel = MT->ReadNextRowTreeLevel();
  // Dots keep one phase over the whole grid: they follow the absolute pixel row.
  const bool Phase = (ARect.Top & 1) != 0;
  const TColor Back = ACanvas->Brush()->Color();
  auto Box = [&](Integer Level) {
    const Integer X = ARect.Left + TreeBoxWidth * (Level - 1);
    return TRect(X, ARect.Top, X + TreeBoxWidth, ARect.Bottom);
  };
  auto DrawBox = [&](Integer Level, Integer Code) {
    const TRect B = Box(Level);
    ACanvas->Brush()->SetColor(Back);
    ACanvas->FillRect(B);
    if (DrawLines && RowLines && !LastRow && (Level == 1 || NextLevel < 0 || Level > NextLevel)) {
      // Cover the row line under the box, so that the tree lines run through it.
      ACanvas->FillRect(TRect(B.Left, B.Bottom, B.Right, B.Bottom + 1));
    }
    if (Code < 0) return;
    DrawTreeElementBiDi(ACanvas, B, Code, Phase);
    if (RowLines && !LastRow && LineGoesDown(Code)) {
      const Integer Cx = (B.Left + B.Right) / 2;
      ACanvas->Pen()->SetColor(clBtnShadow);
      DrawDottedLineEh(ACanvas, TPoint(Cx, B.Bottom), 1, ((B.Bottom - B.Top) & 1) != Phase, false);
    }
  };
  for (Integer K = 1; K < L; ++K)
    DrawBox(K, Lines && MT->AncestorHasNextVisibleSibling(K) ? 13 : -1);
  Integer Code = NodeElementCode(L, MT->ReadTreeNodeHasVisibleChildren(), MT->ReadTreeNodeExpanded(),
                                 MT->AncestorHasNextVisibleSibling(L), MT->AncestorHasPriorVisibleSibling(L));
  if (!Lines) Code = WithoutLines(Code);
  if (ContinuationOnly) Code = Lines && (Code == 0 || Code == 5 || Code == 10) ? 13 : -1;
  DrawBox(L, Code);
  if (DrawLines && RowLines) {
    const Integer X = ARect.Left + TreeBoxWidth * L - 1;
    ACanvas->Pen()->SetColor(GridLineParams() ? GridLineParams()->GetDataHorzColor() : clSilver);
    ACanvas->MoveTo(X, ARect.Bottom);
    ACanvas->LineTo(X, ARect.Top - 2);
  }
  ACanvas->Brush()->SetColor(Back);
}

bool TCustomDBGridEh::CellDblClickAllowed(TWMMouse& Message) {
  if (Message.Msg == WM_LBUTTONDBLCLK && CheckCellTreeElementClick(Message.XPos(), Message.YPos(), true)) return false;
  return TCustomDBAxisGridEh::CellDblClickAllowed(Message);
}

bool TCustomDBGridEh::CheckCellTreeElementClick(Integer X, Integer Y, bool CheckOnly) {
  IMemTableEh* MT = TreeViewTable();
  if (!MT || VisibleColumns()->Count() == 0) return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  const Integer DataRow = Cell.Y - TopDataOffset();
  const Integer DataCol = RawToDataColumn(Cell.X);
  if (Cell.X < 0 || DataRow < 0 || DataRow >= ShownRecordCount() || DataCol < 0 ||
      DataCol >= Columns()->Count() || Columns()->Items(DataCol) != VisibleColumns()->Items(0))
    return false;
  TDataSet* DS = DataLink()->DataSet();
  Integer AreaWidth = 0, ViewRow = -1;
  bool Expanded = false;
  {
    const bool Current = DataRow == CurDataRow();
    if (!Current) InstantReadRecordEnter(DataRow);
    auto Leave = ScopeGuard([&] {
      if (!Current) InstantReadRecordLeave();
    });
    AreaWidth = GetCellTreeElmentsAreaWidth();
    Expanded = MT->ReadTreeNodeExpanded();
    ViewRow = DS->RecNo() - 1;
  }
  const TRect CR = CellRect(Cell.X, Cell.Y, false);
  const Integer InX = UseRightToLeftAlignment() ? CR.Left + CR.Right - 1 - X : X;
  if (InX < CR.Left || InX >= CR.Left + AreaWidth) return false;
  if (CheckOnly) return true;
  const bool Toggle = InX >= CR.Left + AreaWidth - TreeBoxWidth;
  SetTreeNodeExpandedAt(ViewRow, Toggle, !Expanded);
  return true;
}

void TCustomDBGridEh::SetTreeNodeExpandedAt(Integer ViewRow, bool Change, bool Expanded) {
  IMemTableEh* MT = TreeViewTable();
  if (!MT) return;
  TDataSet* DS = DataLink()->DataSet();
  DataLink()->UpdateRecord();
  DS->CheckBrowseMode();
  const Integer OldTopRow = TopRow();
  MT->MTDisableControls();
  {
    auto Enable = ScopeGuard([&] { MT->MTEnableControls(true); });
    if (Change && ViewRow >= 0) {
      const TBookmark Before = DS->GetBookmark();
      const Integer BeforeRecNo = DS->RecNo();
      LockPaint();
      auto Unlock = ScopeGuard([&] { UnlockPaint(); });
      const bool SavedLock = FLockAutoShowCurCell;
      FLockAutoShowCurCell = true;
      auto Unshow = ScopeGuard([&] { FLockAutoShowCurCell = SavedLock; });
      // The table answers the record to stand on when the current one went out of sight with the closed node.
      const Integer RecNo = MT->SetRowTreeNodeExpanded(ViewRow, Expanded);
      if (RecNo < 1 || RecNo == BeforeRecNo) {
        if (DS->BookmarkValid(Before)) DS->GotoBookmark(Before);
      } else {
        DS->SetRecNo(RecNo);
      }
    }
  }
  // The rows above the node stay where they were on the screen.
  if (UseMemTableViewScroll() && RowCount() > FixedRowCount()) {
    const bool SavedLock = FLockAutoShowCurCell;
    FLockAutoShowCurCell = true;
    auto Unshow = ScopeGuard([&] { FLockAutoShowCurCell = SavedLock; });
    SafeSetTopRow(std::min(OldTopRow, RowCount() - 1));
  }
  Invalidate();
  UpdateScrollBars();
}

bool TCustomDBGridEh::TreeNodeKeyDown(Word Key, TShiftState Shift) {
  if (Key != VK_MULTIPLY && Key != VK_ADD && Key != VK_SUBTRACT) return false;
  if (!Shift.Empty() || !DataLink()->Active()) return false;
  if (IMemTableEh* MT = UseMemTableViewScroll() ? TreeViewTable() : nullptr) {
    if (DataLink()->DataSet()->IsEmpty()) return true;
    const Integer ViewRow = Row() - TopDataOffset();
    bool Open = Key == VK_ADD;
    if (Key == VK_MULTIPLY) {
      InstantReadRecordEnter(ViewRow);
      auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
      Open = !MT->ReadTreeNodeExpanded();
    }
    SetTreeNodeExpandedAt(ViewRow, true, Open);
    return true;
  }
  // Without view scrolling: the node of the current record, or else the detail panel.
  return KeypadExpandStep(Key);
}

bool TCustomDBGridEh::TreeNodeCharTaken(Char Ch) {
  if (Ch != '*' && Ch != '+' && Ch != '-') return false;
  return (UseMemTableViewScroll() && TreeViewTable()) || (FRowDetailPanel && FRowDetailPanel->Active());
}

void TCustomDBGridEh::DblClick() {
  // A double click on the tree elements is no double click on the cell.
  if (FCellTreeElementMouseDown) return;
  TCustomDBAxisGridEh::DblClick();
}
