// The data grid's grouping view: while grouping works with at least one level, the grid's data rows are the
// flat visible list of the group tree (group rows, record rows, group footer rows). This unit maps rows to
// nodes, keeps the current node and the data set's record in step, moves through the list, inserts into a
// group, sizes and draws group rows, footers and level indents, and takes the keys and presses that act on
// group and footer rows, and the aggregate menu of group footer cells.
#include <algorithm>

#include "framework/controls/Menus.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"

IMPLEMENT_CLASS(TGroupRowParamsEh, TPersistent)
IMPLEMENT_CLASS(TGroupFooterParamsEh, TPersistent)
IMPLEMENT_CLASS(TDBGridEhMenuItem, TMenuItem)
IMPLEMENT_CLASS(TDBGridEhIndicatorTitleMenuItemEh, TDBGridEhMenuItem)

namespace {
// One tree level, one expand button.
constexpr Integer LevelIndent = 18;
// Tree element codes of the expand buttons.
constexpr Integer ExpandedButton = 4, CollapsedButton = 9;

// The three kind tests accept nil and answer false for it, so callers can pass the result of
// GroupDataNodeOfRow straight in without a check of their own.
bool IsGroup(const TGroupDataTreeNodeEh* N) { return N && N->NodeType() == dntDataGroupEh; }
bool IsFooter(const TGroupDataTreeNodeEh* N) { return N && N->NodeType() == dntDataGroupFooterEh; }
bool IsRecord(const TGroupDataTreeNodeEh* N) { return N && N->NodeType() == dntDataSetRecordEh; }

// The group level a footer node belongs to (its group's level).
Integer FooterGroupLevel(const TGroupDataTreeNodeEh* N) { return std::max(1, N->Level() - 1); }

// The record a row stands for: its own, the first of a group, the last before a footer; nil when none.
TGroupDataTreeNodeEh* RecordOfNode(TGridGroupDataTreeEh* T, TGroupDataTreeNodeEh* N) {
  // A footer comes after its group's rows, so the search runs backwards from it. A group is
  // followed down its first children, so a level 1 group holding a level 2 group ends at that
  // inner group's first record. An empty group ends the loop while still a group, and the last
  // line turns it into nil.
  if (IsFooter(N))
    while (N && !IsRecord(N)) N = T->GetPrevious(N);
  else
    while (IsGroup(N) && N->Count() > 0) N = N->Items(0);
  return IsRecord(N) ? N : nullptr;
}

// On equal luminance the first colour is returned.
TColor DarkerOf(TColor A, TColor B) { return ColorLuminanceEh(A) <= ColorLuminanceEh(B) ? A : B; }
}  // namespace

// ---- row model -------------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::GroupingRowsActive() {
  // The level test is part of this: a grouping object that is switched on but has no level to
  // group by leaves the grid with its ordinary rows, and the grouping methods that start with this
  // check then do nothing.
  return FDataGrouping && !ComponentState().Contains(csLoading) && FDataGrouping->IsGroupingWorksWithLevel();
}

// Nil has several meanings here: grouping is off, the tree is being rebuilt, or the row lies above
// or below the list. With an offset of 2, row 5 is item 3 and row 1 gives index -1, so nil. The
// single blank row kept for an empty list gives nil as well.
TGroupDataTreeNodeEh* TCustomDBGridEh::GroupDataNodeOfRow(Integer ARow) {
  if (!GroupingRowsActive()) return nullptr;
  TGridGroupDataTreeEh* T = FDataGrouping->GroupDataTree();
  // While the tree is being rebuilt its list may hold nodes that are going.
  if (T->UpdateCount() > 0) return nullptr;
  const Integer I = ARow - TopDataOffset();
  return I >= 0 && I < T->FlatVisibleCount() ? T->GetFlatVisibleItem(I) : nullptr;
}

// This answers from the grid's row at the moment of the call, while FCurGroupDataNode is the
// remembered node. The two can differ after the row has moved and before GroupingCurrentCellMoved
// or SelectGroupDataNode has caught up.
TGroupDataTreeNodeEh* TCustomDBGridEh::CurGroupDataNode() { return GroupDataNodeOfRow(Row()); }

// The list is read as a stack: the last entry is the innermost read in progress. Nil means that no
// node is being read.
TGroupDataTreeNodeEh* TCustomDBGridEh::InstantReadCurDataNode() {
  if (!FInstantReadDataNodes || FInstantReadDataNodes->Count() == 0) return nullptr;
  return static_cast<TGroupDataTreeNodeEh*>(FInstantReadDataNodes->Items(FInstantReadDataNodes->Count() - 1));
}

void TCustomDBGridEh::UpdateExtraFirstColumnWidth() {
  FExtraFirstColumnWidth = 0;
  FRowPanelGroupIndent = 0;
  if (!FDataGrouping || !FDataGrouping->IsGroupingWorks()) return;
  const Integer N = FDataGrouping->ActiveGroupLevelsCount();
  if (N == 0) return;
  // Without the shift, records start level with their innermost group row, so one step less is
  // needed. Two levels give 36 with the shift and 18 without it; one level without the shift gives
  // 0.
  const Integer W = LevelIndent * N - (FDataGrouping->ShiftFolldataGroupRow() ? 0 : LevelIndent);
  // In row-panel mode the indent stands left of the whole panel (its cells are placed after it), not in the
  // first column.
  (RowPanelActive() ? FRowPanelGroupIndent : FExtraFirstColumnWidth) = W;
}

// This is the entry point for changes of the tree or of the grouping state. It compares the state
// and both indents with their values before the call: a difference needs the whole layout, and
// otherwise just the rows are laid out again. The old indents must be saved first, because
// UpdateExtraFirstColumnWidth overwrites them.
void TCustomDBGridEh::UpdateGroupingRowCount() {
  if (FDestroying || !DataLink() || ComponentState().Contains(csLoading) || !HandleAllocated()) return;
  const bool Active = GroupingRowsActive();
  const Integer OldExtra = FExtraFirstColumnWidth, OldPanelIndent = FRowPanelGroupIndent;
  UpdateExtraFirstColumnWidth();
  if (Active != FGroupingRowsShown || OldExtra != FExtraFirstColumnWidth || OldPanelIndent != FRowPanelGroupIndent) {
    // The first column's width and the row model change together: a whole layout pass.
    FGroupingRowsShown = Active;
    // Without grouping rows the remembered node has no row to stand for, and the layout pass that
    // follows must not find it.
    if (!Active) FCurGroupDataNode = nullptr;
    AxisBarLayoutChanged();
    return;
  }
  if (Active) LayoutGroupingRows();
}

// The order matters: fixed and frozen rows come first, then the row count, then the footer rows
// that stand after RowCount(), then the height of each data row, and last the current row, which
// needs the finished rows to move to.
void TCustomDBGridEh::LayoutGroupingRows() {
  FGroupingRowsShown = true;
  TGridGroupDataTreeEh* T = FDataGrouping->GroupDataTree();
  // A tree in the middle of a rebuild reports its rows when it is done.
  if (T->UpdateCount() > 0) return;
  // The link holds the current record only; rows read their records from the in-memory table.
  DataLink()->SetBufferCount(1);
  const Integer Off = TopDataOffset();
  // Frozen rows are cut down before the fixed count changes, so the frozen count is not above the
  // new fixed count in between. The final frozen count, the subtitle rows, is set after it.
  if (FrozenRowCount() > Off) SetFrozenRowCount(Off);
  SetFixedRowCount(Off);
  SetFrozenRowCount(SubTitleRowCount());
  Integer FixedHeight = 0;
  UpdateFixedRowHeights(FixedHeight);
  const Integer LW = GetHorzLineWidth();
  TCustomDBAxisGridEh::SetDefaultRowHeight(FStdDefaultRowHeight + LW);
  const Integer N = T->FlatVisibleCount();
  // An empty list still gets one data row, so the grid has a row for the cursor. The height loop
  // below runs over the same count and gives that row the plain record height.
  SetRowCount(Off + std::max<Integer>(1, N));
  const Integer Footers = GetFullFooterRowCount();
  SetContraRowCount(Footers);
  for (Integer I = 0; I < Footers; ++I) {
    const Integer H = I < Integer(FFooterParams->FCalculatedRowHeights.size())
                          ? FFooterParams->FCalculatedRowHeights[size_t(I)]
                          : FStdDefaultRowHeight;
    // Footer rows are numbered straight after the data rows, so this must follow SetRowCount. With
    // 12 rows, footer 0 is row 12. A footer without a calculated height takes the standard one.
    SetCellRowHeight(RowCount() + I, H);
  }
  UpdateGroupFooterRowHeights();
  for (Integer I = 0; I < std::max<Integer>(1, N); ++I) {
    TGroupDataTreeNodeEh* Node = I < N ? T->GetFlatVisibleItem(I) : nullptr;
    const Integer H = Node && !IsRecord(Node) ? CalcGroupDataRowHeight(Node) : FStdDefaultRowHeight + LW;
    // Heights that already match are left alone, so laying out an unchanged list sets none of them
    // again.
    if (RowHeights(Off + I) != H) SetRowHeights(Off + I, H);
  }
  // The current row: a group or footer row stays while the data set still stands on its record.
  const Integer Cur = FCurGroupDataNode ? T->IndexOfVisibleNode(FCurGroupDataNode) : -1;
  TGroupDataTreeNodeEh* CurRec = Cur >= 0 ? RecordOfNode(T, T->GetFlatVisibleItem(Cur)) : nullptr;
  IMemTableEh* MT = FDataGrouping->IntMemTable();
  // Three things must hold for a group or footer row to stay current: its node is still visible,
  // it isn't a record, and its record is the one the data set stands on. A node without a record,
  // or a grid without the in-memory table, passes the last test, as there is nothing to compare.
  if (Cur >= 0 && !IsRecord(T->GetFlatVisibleItem(Cur)) &&
      (!CurRec || !MT || CurRec->DataSetRecordViewNo() == MT->GetInstantReadCurRow())) {
    if (Row() != Cur + Off) {
      const bool Was = FInternalUpdatingDatasetPos;
      // The cursor follows its node to a new index here, for example when rows above it were
      // opened. The flag keeps GroupingCurrentCellMoved from treating this as a move by the user
      // and shifting the data set.
      FInternalUpdatingDatasetPos = true;
      auto Back = ScopeGuard([&] { FInternalUpdatingDatasetPos = Was; });
      MoveCurrentCell(Col(), Cur + Off, false, false);
    }
  } else {
    // The node is cleared before the sync, so a value found afterwards is known to be fresh. The
    // sync can leave it nil, as when the position is locked or the record has no node; the node
    // under the grid's present row is then taken.
    FCurGroupDataNode = nullptr;
    SyncGroupingRowWithDataSet();
    if (!FCurGroupDataNode && N > 0 && Row() >= Off && Row() < Off + N)
      FCurGroupDataNode = T->GetFlatVisibleItem(Row() - Off);
  }
  TCustomDBAxisGridEh::UpdateScrollBars();
  Invalidate();
}

// The heights are measured with the grid's own canvas, whose font is changed and not put back, so
// code that measures or draws afterwards must assign its own font.
Integer TCustomDBGridEh::CalcGroupDataRowHeight(TGroupDataTreeNodeEh* Node) {
  TCanvas* C = Canvas();
  const Integer LW = FOptions.Contains(dgRowLines) || GridLineParams()->DataHorzLines() ? GridLineWidth() : 0;
  if (IsGroup(Node)) {
    TGridDataGroupLevelEh* L = Node->DataGroupLevel();
    C->Font()->Assign(L->Font());
    const Integer TH = C->TextHeight("Wg");
    // With neither a height nor a line count set on the level, the row fits one line of text plus
    // a small margin and the grid line. A text height of 16 with a line of 1 gives 20, or 18 in a
    // flat grid.
    if (L->RowHeight() == 0 && L->RowLines() == 0) return TH + (Flat() ? 1 : 3) + LW;
    // Lines and extra height add up: 2 lines of 16 and a RowHeight of 4 give 36. With no line
    // count, RowHeight alone is the height.
    Integer H = (L->RowLines() > 0 ? L->RowLines() * TH : 0) + L->RowHeight();
    // The handler is asked during measuring too, because an image list it supplies can make the
    // row taller. It gets neutral colour and state values here, and what it sets besides the
    // images has no effect on the height. It is therefore called at times when nothing is being
    // drawn.
    if (OnDataGroupGetRowParams) {
      IMemTableEh* MT = FDataGrouping->IntMemTable();
      TGroupDataTreeNodeEh* Rec = Node;
      while (Rec && !IsRecord(Rec) && Rec->Count() > 0) Rec = Rec->Items(0);
      const bool Read = MT && IsRecord(Rec);
      // The table is put on the group's first record while the handler runs, so field values it
      // reads belong to this group and the data set itself does not have to move. The guard ends
      // the read on leaving the block.
      if (Read) MT->InstantReadEnter(Rec->DataSetRecordViewNo());
      auto Leave = ScopeGuard([&] {
        if (Read) MT->InstantReadLeave();
      });
      if (!FGroupRowParams) FGroupRowParams = new TGroupRowParamsEh;
      FGroupRowParams->SetColor(TColor(0));
      FGroupRowParams->SetImages(nullptr);
      FGroupRowParams->SetImageIndex(0);
      FGroupRowParams->SetGroupRowText(L->GetGroupRowText(Node));
      FGroupRowParams->Font()->Assign(C->Font());
      FGroupRowParams->SetState(TGridDrawState());
      OnDataGroupGetRowParams(this, Node, FGroupRowParams);
      if (FGroupRowParams->Images()) H = std::max(H, FGroupRowParams->Images()->Height() + 2);
    }
    return std::max(1, H);
  }
  // A footer row: the text line of its cells' font. In row-panel mode its values stand where their columns stand
  // in a record's panel, so the row is at least as tall as that panel.
  const Integer Panel = RowPanelActive() ? FStdDefaultRowHeight + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0)
                                         : 1;
  TGridDataGroupFooterEh* F = Node->DataGroupFooter();
  // A height worked out from the footer's own contents goes before the grid-wide footer settings,
  // but the panel minimum still holds for it.
  if (F && F->AutoCalcHeight() > 0) return std::max(Panel, F->AutoCalcHeight());
  // One font stands for the whole row: that of the first column item, or the grid footer's font
  // when the footer has no items.
  C->Font()->Assign(F && F->ColumnItems()->Count() > 0 ? F->ColumnItems()->Items(0)->Font() : FooterParams()->Font());
  const Integer TH = C->TextHeight("Wg");
  if (FooterParams()->RowLines() > 0 || FooterParams()->RowHeight() > 0)
    return std::max(Panel, FooterParams()->RowLines() * TH + FooterParams()->RowHeight());
  return std::max(Panel, TH + (Flat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0));
}

// ---- current node and the data set ------------------------------------------------------------------------------------
void TCustomDBGridEh::SelectGroupDataNode(TGroupDataTreeNodeEh* Node, bool ShowCell) {
  if (!GroupingRowsActive() || !Node) return;
  TGridGroupDataTreeEh* T = FDataGrouping->GroupDataTree();
  if (T->IndexOfVisibleNode(Node) < 0) {
    // A node inside collapsed groups: its path opens first.
    T->ExpandNodePathToView(Node);
  }
  const Integer I = T->IndexOfVisibleNode(Node);
  if (I < 0) return;
  const Integer OldTop = TopRow();
  // The node is recorded before the row moves, so GroupingCurrentCellMoved finds it already
  // current and has nothing to do.
  FCurGroupDataNode = Node;
  const Integer R = I + TopDataOffset() < RowCount() ? I + TopDataOffset() : TopDataOffset();
  if (R != Row()) {
    InvalidateRow(Row());
    if (!IsRecord(Node)) HideEditor();
    // The old value is put back, not plain false, because SyncGroupingRowWithDataSet calls in here
    // with the flag already set. The guard ends with this block, before GroupDataNodeToDataSetPos
    // below: a user's move then reaches the data set, while a sync coming from the data set still
    // finds the flag set and stops there.
    const bool Was = FInternalUpdatingDatasetPos;
    FInternalUpdatingDatasetPos = true;
    auto Back = ScopeGuard([&] { FInternalUpdatingDatasetPos = Was; });
    // Every current row is scrolled into view, a group row too: the user must see where the cursor is.
    MoveCurrentCell(Col(), R, false, ShowCell && !FLockAutoShowCurCell);
    InvalidateRow(R);
  }
  InvalidateEditor();
  GroupDataNodeToDataSetPos();
  const Integer D = SelectedIndex();
  // Just record cells get the permanent editor. Image list and checkbox columns are left out, and
  // so is the time while the filter row is being edited.
  if (IsRecord(Node) && D >= 0 && D < Columns()->Count()) {
    const TAxisBarEhType BT = Columns()->Items(D)->GetBarType();
    if (BT != ctKeyImageList && BT != ctCheckboxes && FOptions.Contains(dgAlwaysShowEditor) && !FFilterEditMode)
      ShowEditor();
  }
  // With hidden duplicates, what a cell shows depends on the rows above it, so a change of the top
  // row calls for a full repaint. One such column is enough to end the search.
  bool AnyHides = false;
  for (Integer C = 0; C < Columns()->Count() && !AnyHides; ++C) AnyHides = Columns()->Items(C)->HideDuplicates();
  if (AnyHides && OldTop != TopRow()) Invalidate();
  // A group row and its first record are one data set position: the navigator hears of the row kind here.
  if (TDBGridEhScrollBarPanelControl* P = HorzScrollBarPanel())
    if (P->ExtraPanel()) P->ExtraPanel()->UpdateButtonsState();
}

// Nothing is opened here: the search climbs from the node to its nearest visible ancestor. For a
// record in a closed group that is the group row. The root has no row and is not selected; nil
// just forgets the current node.
void TCustomDBGridEh::SelectVisibleGroupDataNode(TGroupDataTreeNodeEh* Node, bool ShowCell) {
  if (!Node) {
    FCurGroupDataNode = nullptr;
    return;
  }
  TGridGroupDataTreeEh* T = FDataGrouping->GroupDataTree();
  TGroupDataTreeNodeEh* V = Node;
  while (V && V != T->Root() && T->IndexOfVisibleNode(V) < 0) V = V->Parent();
  if (V && V != T->Root()) SelectGroupDataNode(V, ShowCell);
}

// The result is the record's own node even when a closed group above it became the current row, so
// callers must not take it for the current node. With AutoExpand the groups around the record are
// opened instead. Nil means that the record has no node or grouping is off.
TGroupDataTreeNodeEh* TCustomDBGridEh::SelectGroupDataNodeOfRecord(Integer RecViewNo, bool AutoExpand) {
  if (!GroupingRowsActive()) return nullptr;
  TGroupDataTreeNodeEh* N = FDataGrouping->GroupDataTree()->GetNodeByRecordViewNo(RecViewNo);
  if (!N) return nullptr;
  if (AutoExpand)
    SelectGroupDataNode(N, true);
  else
    SelectVisibleGroupDataNode(N, true);
  return N;
}

// This is the direction from data set to grid. Closed groups stay closed, so moving through the
// data set puts the cursor on the group row while the record is hidden. The flag held here keeps
// SelectGroupDataNode from moving the data set back.
void TCustomDBGridEh::SyncGroupingRowWithDataSet() {
  if (FInternalUpdatingDatasetPos || FLockRowPosFromDatasetPos > 0 || !GroupingRowsActive()) return;
  IMemTableEh* MT = FDataGrouping->IntMemTable();
  if (!MT) return;
  const bool Was = FInternalUpdatingDatasetPos;
  FInternalUpdatingDatasetPos = true;
  auto Back = ScopeGuard([&] { FInternalUpdatingDatasetPos = Was; });
  SelectGroupDataNodeOfRecord(MT->GetInstantReadCurRow(), false);
}

// This is the direction from grid to data set. Nothing moves when the node has no record, as with
// an empty group, or when the data set already stands on the right record, so stepping from a
// group row to its first record causes no scroll.
void TCustomDBGridEh::GroupDataNodeToDataSetPos() {
  if (!DataLink()->Active() || FInternalUpdatingDatasetPos || !GroupingRowsActive() || !FCurGroupDataNode) return;
  TGridGroupDataTreeEh* T = FDataGrouping->GroupDataTree();
  if (T->IndexOfVisibleNode(FCurGroupDataNode) < 0) return;
  // A footer stands for the record before it, a group for its first record.
  TGroupDataTreeNodeEh* N = RecordOfNode(T, FCurGroupDataNode);
  if (!N) return;
  TDataSet* DS = DataLink()->DataSet();
  FInternalUpdatingDatasetPos = true;
  auto Back = ScopeGuard([&] { FInternalUpdatingDatasetPos = false; });
  const Integer RecNo = DS->RecNo();
  // View numbers start at 0 and record numbers at 1. From RecNo 5 to view number 7 the step is 7 -
  // 5 + 1 = 3, which gives RecNo 8. Without a valid record number there is no base for a relative
  // step, so the number is set directly.
  if (RecNo <= 0)
    DS->SetRecNo(N->DataSetRecordViewNo() + 1);
  else if (N->DataSetRecordViewNo() + 1 != RecNo)
    DS->MoveBy(N->DataSetRecordViewNo() - RecNo + 1);
}

// This catches up after the grid's row has changed by a way other than SelectGroupDataNode. The
// remembered node is compared first, so a move within the same row changes nothing and leaves the
// editor open.
void TCustomDBGridEh::GroupingCurrentCellMoved() {
  if (FInternalUpdatingDatasetPos) return;
  TGroupDataTreeNodeEh* N = CurGroupDataNode();
  if (!N || N == FCurGroupDataNode) return;
  FCurGroupDataNode = N;
  if (!IsRecord(N)) HideEditor();
  GroupDataNodeToDataSetPos();
}

// The return value is the distance really moved, with the sign of the direction. It is 0 when the
// cursor stays, and also when a new record was started. FCurGroupDataListEof is reset by each
// call, FCurGroupDataListBof by a step down.
Integer TCustomDBGridEh::GroupDataMoveBy(Integer Distance, bool AllowInsert) {
  FCurGroupDataListEof = false;
  if (!GroupingRowsActive()) return 0;
  TGridGroupDataTreeEh* T = FDataGrouping->GroupDataTree();
  TGroupDataTreeNodeEh* Cur = CurGroupDataNode();
  // The index is kept from before the post, because posting can regroup the record or shorten the
  // list. If the current node can't be found afterwards, the move starts from this index, cut to
  // the last row.
  const Integer C = Cur ? T->IndexOfVisibleNode(Cur) : 0;
  TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  // The editor's text is handed to the record first; otherwise Modified() below could be false and
  // the user's input would be cancelled.
  if (DS) DataLink()->UpdateRecord();
  if (Distance != 0 && DS) {
    const TDataSetState S = DS->State();
    if (S == dsEdit || S == dsInsert || S == dsSetKey) {
      // Leaving a row ends its edit: changes are posted, while an untouched edit or a new record
      // nobody typed in is dropped.
      if (DS->Modified())
        DS->Post();
      else
        DS->Cancel();
    }
  }
  const Integer Count = T->FlatVisibleCount();
  if (Count == 0) {
    FCurGroupDataListBof = FCurGroupDataListEof = true;
    return 0;
  }
  Cur = CurGroupDataNode();
  Integer From = Cur ? T->IndexOfVisibleNode(Cur) : std::min(C, Count - 1);
  if (From < 0) From = std::min(C, Count - 1);
  if (Distance <= 0) {
    // A step past the first row stops on it: from index 3, a distance of -10 becomes -3.
    if (From + Distance < 0) {
      FCurGroupDataListBof = true;
      Distance = -From;
    }
  } else {
    FCurGroupDataListBof = false;
    if (From + Distance >= Count) {
      FCurGroupDataListEof = true;
      if (IsRecord(Cur) && From == Count - 1 && DS) {
        // Down on the last record: a new record of the same group.
        Variant Key = FDataGrouping->GetKeyValueForViewRecNo(Cur->DataSetRecordViewNo());
        // The entry after the group levels is raised by one: with two active levels that is
        // Key[2], while the level values in Key[0] and Key[1] stay as they are. The new record so
        // falls into the same groups, just after the current record.
        const Integer Last = FDataGrouping->ActiveGroupLevelsCount();
        Key[Last] = Integer(Key[Last].AsInteger() + 1);
        FDataGrouping->SetInsertingKeyValue(Key);
        if (AllowInsert) {
          auto* MT = FDataGrouping->IntMemTable();
          if (MT && Cur->DataSetRecordViewNo() >= MT->InstantReadRowCount() - 1) {
            DataAppend();
          } else {
            // Insert places a record before the current one, so the data set first goes one record
            // on; the new record then lands right after the one the user left. At the end of the
            // table there is no next record, which is why that case appends.
            DS->Next();
            DS->Insert();
          }
        }
        return 0;
      }
      // A step past the end stops on the last row: with 12 rows, from index 9, a distance of 5
      // becomes 2. On the last row itself it becomes 0, and the cursor stays.
      Distance = Count - 1 - From;
    }
  }
  if (Distance == 0) return 0;
  SelectGroupDataNode(T->GetFlatVisibleItem(From + Distance), true);
  return Distance;
}

// ---- keys ------------------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::GroupingKeyDown(Word& Key, TShiftState Shift) {
  TGroupDataTreeNodeEh* N = CurGroupDataNode();
  // Ctrl+Home and Ctrl+End go to the ends of the rows shown, from any row (the data set's first and last
  // records are somewhere inside the groups).
  if ((Key == VK_HOME || Key == VK_END) && Shift == TShiftState{ssCtrl}) {
    ClearSelectionIfNeeded();
    const Integer Count = FDataGrouping->GroupDataTree()->FlatVisibleCount();
    // The whole count is more than any row needs, so GroupDataMoveBy cuts it to the first or last
    // row. Inserting is off, so Ctrl+End on the last record doesn't start a new one.
    GroupDataMoveBy(Key == VK_HOME ? -Count : Count, false);
    return true;
  }
  if (IsGroup(N)) return GroupRowKeyDown(Key, Shift);
  if (IsFooter(N)) return GroupFooterRowKeyDown(Key, Shift);
  if (!N) return false;
  // Record rows: the keys that move between rows walk the visible list, not the data set.
  const bool Plain = !Shift.Contains(ssShift) && !Shift.Contains(ssAlt);
  const bool Ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_UP:
      if (!Plain) return false;
      ClearSelectionIfNeeded();
      // Ctrl+Up goes to the top row shown: from row 12 with top row 8 the step is -4. On the top
      // row it is 0 and nothing moves.
      GroupDataMoveBy(Ctrl ? -(Row() - TopRow()) : -1, false);
      return true;
    case VK_DOWN:
      if (!Plain) return false;
      ClearSelectionIfNeeded();
      // Ctrl+Down goes to the last row shown: with top row 8, 10 visible rows and the cursor on
      // row 12 the step is 8 + 10 - 1 - 12 = 5. The lower bound keeps a cursor below the visible
      // rows from moving up. A new record can come from the plain key alone.
      GroupDataMoveBy(Ctrl ? std::max(0, TopRow() + VisibleDataRowCount() - 1 - Row()) : 1,
                      !Ctrl && CanChangeDataThroughKeys() && FAllowedOperations.Contains(alopAppendEh));
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      if (!Plain) return false;
      ClearSelectionIfNeeded();
      GroupDataMoveBy(Key == VK_PRIOR ? -VisibleDataRowCount() : VisibleDataRowCount(), false);
      return true;
    case VK_TAB: {
      if (Shift.Contains(ssAlt)) return false;
      const bool Forward = !Shift.Contains(ssShift);
      const Integer Sel = SelectedIndex();
      TColumnEh* CurCol = Sel >= 0 && Sel < Columns()->Count() ? Columns()->Items(Sel) : nullptr;
      // While there is another tab column in this row, Tab is left to the ordinary handling. It is
      // taken over just at the last column, or the first one going back, where the row has to
      // change.
      if (Columns()->GetNextTabColumn(CurCol, Forward) != CurCol) return false;
      ClearSelectionIfNeeded();
      GroupDataMoveBy(Forward ? 1 : -1, false);
      TGroupDataTreeNodeEh* Now = CurGroupDataNode();
      // A group row has no cells to choose from, so the selected column is kept there; the wrap to
      // the first or last tab column is for rows with cells.
      if (IsRecord(Now) || IsFooter(Now)) {
        TColumnEh* To = Forward ? Columns()->GetFirstTabColumn() : Columns()->GetLastTabColumn();
        if (To) SetSelectedIndex(To->Index());
      }
      return true;
    }
    case VK_INSERT:
      if (Shift.Empty() && CanChangeDataThroughKeys() && FAllowedOperations.Contains(alopInsertEh)) {
        ClearSelectionIfNeeded();
        DataInsert();
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Keys come in three sets: without modifiers they act on this group, with Ctrl alone on its whole
// level, and Tab with Shift steps back. Other combinations return false and go on to the grid's
// ordinary handling.
bool TCustomDBGridEh::GroupRowKeyDown(Word& Key, TShiftState Shift) {
  TGroupDataTreeNodeEh* N = CurGroupDataNode();
  if (!IsGroup(N)) return false;
  TGridDataGroupLevelEh* L = N->DataGroupLevel();
  const bool Ctrl = Shift.Contains(ssCtrl), Sh = Shift.Contains(ssShift), Alt = Shift.Contains(ssAlt);
  auto ScrollStep = [this](bool Right) {
    const TRect D = DataRect();
    const Integer Step = std::max<Integer>(1, (D.Bottom - D.Top) / 20);
    SetLeftPos(std::max<Int64>(0, LeftPos() + (Right ? Step : -Step)));
  };
  if (!Ctrl && !Sh && !Alt) {
    switch (Key) {
      case VK_TAB:
        GroupDataMoveBy(1, false);
        if (!IsGroup(CurGroupDataNode()))
          if (TColumnEh* F = Columns()->GetFirstTabColumn()) SetSelectedIndex(F->Index());
        return true;
      case VK_ESCAPE:
        DataLink()->Reset();
        ClearAllSelection();
        if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
        if (GridState() != gsNormalEh || FDBGridEhState != dgsNormal) Perform(WM_CANCELMODE, 0, 0);
        return true;
      case VK_PRIOR: GroupDataMoveBy(-VisibleDataRowCount(), false); return true;
      case VK_NEXT: GroupDataMoveBy(VisibleDataRowCount(), false); return true;
      case VK_UP: GroupDataMoveBy(-1, false); return true;
      case VK_DOWN: GroupDataMoveBy(1, false); return true;
      case VK_LEFT:
        // Left closes an open group and scrolls when it is already closed; Right does the
        // opposite, so pressing one of them again goes from folding to scrolling.
        if (N->Expanded())
          N->SetExpanded(false);
        else
          ScrollStep(false);
        return true;
      case VK_RIGHT:
        if (!N->Expanded())
          N->SetExpanded(true);
        else
          ScrollStep(true);
        return true;
      case VK_INSERT:
        // Insert is used up on a group row even when nothing may be added, so the ordinary insert
        // doesn't run with the data set standing on the group's first record.
        if (CanChangeDataThroughKeys()) {
          ClearAllSelection();
          if (N->CanAppendDataRec()) N->AppendDataRec(FDataGrouping->IntMemTable(), DataLink()->DataSet());
        }
        return true;
      case VK_MULTIPLY: N->SetExpanded(!N->Expanded()); return true;
      case VK_ADD: N->SetExpanded(true); return true;
      case VK_SUBTRACT: N->SetExpanded(false); return true;
      default: return false;
    }
  }
  if (Ctrl && !Sh && !Alt) {
    // The whole level at once; the current group stays current.
    switch (Key) {
      case VK_MULTIPLY:
        // The state of the current group decides for the whole level: if it is open, all groups of
        // the level close, even those that were closed before stay so, and otherwise all open.
        if (N->Expanded())
          L->CollapseNodes();
        else
          L->ExtractNodes();
        break;
      case VK_ADD: L->ExtractNodes(); break;
      case VK_SUBTRACT: L->CollapseNodes(); break;
      case VK_TAB:
        GroupDataMoveBy(1, false);
        return true;
      default: return false;
    }
    // Opening or closing the level changes the indexes of the rows below, so the group is selected
    // again to bring the cursor to its new row.
    SelectGroupDataNode(N, true);
    return true;
  }
  if (Key == VK_TAB && !Alt) {
    GroupDataMoveBy(Sh ? -1 : 1, false);
    if (!IsGroup(CurGroupDataNode()))
      if (TColumnEh* F = Sh ? Columns()->GetLastTabColumn() : Columns()->GetFirstTabColumn())
        SetSelectedIndex(F->Index());
    return true;
  }
  return false;
}

// A footer row has cells, so Left, Right, Home and End walk through its columns as in a record
// row, while Up, Down and the page keys walk the visible list. Alt combinations are not taken.
bool TCustomDBGridEh::GroupFooterRowKeyDown(Word& Key, TShiftState Shift) {
  TGroupDataTreeNodeEh* N = CurGroupDataNode();
  if (!IsFooter(N) || Shift.Contains(ssAlt)) return false;
  const bool Ctrl = Shift.Contains(ssCtrl), Sh = Shift.Contains(ssShift);
  const Integer Sel = SelectedIndex();
  TColumnEh* CurCol = Sel >= 0 && Sel < Columns()->Count() ? Columns()->Items(Sel) : nullptr;
  switch (Key) {
    case VK_TAB: {
      const bool Forward = !Sh;
      TColumnEh* Next = Columns()->GetNextTabColumn(CurCol, Forward);
      // GetNextTabColumn giving back the same column means that there is no further one in this
      // direction. The cursor then changes rows and goes on at the first tab column, or at the
      // last one going back.
      if (Next == CurCol) {
        GroupDataMoveBy(Forward ? 1 : -1, false);
        Next = Forward ? Columns()->GetFirstTabColumn() : Columns()->GetLastTabColumn();
      }
      if (Next) SetSelectedIndex(Next->Index());
      return true;
    }
    case VK_PRIOR: GroupDataMoveBy(-VisibleDataRowCount(), false); return true;
    case VK_NEXT: GroupDataMoveBy(VisibleDataRowCount(), false); return true;
    case VK_UP:
      if (Ctrl || Sh) return false;
      GroupDataMoveBy(-1, false);
      return true;
    case VK_DOWN:
      if (Ctrl || Sh) return false;
      GroupDataMoveBy(1, false);
      return true;
    case VK_HOME:
    case VK_END:
      if (Ctrl || Sh) return false;
      MoveToColumn(Key == VK_HOME ? 0 : Columns()->Count() - 1, Key == VK_HOME ? 1 : -1, false);
      return true;
    case VK_LEFT:
    case VK_RIGHT:
      // With whole-row selection there is no single cell to move, so the arrows are left to the
      // grid.
      if (Ctrl || Sh || FOptions.Contains(dgRowSelect)) return false;
      ClearSelectionIfNeeded();
      MoveToColumn(SelectedIndex() + (Key == VK_RIGHT ? 1 : -1), Key == VK_RIGHT ? 1 : -1, false);
      return true;
    case VK_INSERT:
      if (Ctrl || Sh) return false;
      if (CanChangeDataThroughKeys()) {
        ClearAllSelection();
        // The footer node itself is asked whether a record can be added, and the new record goes
        // in through that node, as on a group row.
        if (N->CanAppendDataRec()) N->AppendDataRec(FDataGrouping->IntMemTable(), DataLink()->DataSet());
      }
      return true;
    default:
      return false;
  }
}

// ---- mouse -------------------------------------------------------------------------------------------------------------
TRect TCustomDBGridEh::GroupRowRect(Integer ACol, Integer ARow) {
  // From the first data column (wherever the horizontal scroll put it) to the last visible one.
  const Integer Last = std::max<Integer>(FLastVisibleCol, FIndicatorOffset);
  const TRect First = CalcCellRectAbs(FIndicatorOffset, ARow);
  const TRect End = CalcCellRectAbs(std::min(Last, ColCount() - 1), ARow);
  const TRect Cell = CalcCellRectAbs(std::clamp<Integer>(ACol, FIndicatorOffset, ColCount() - 1), ARow);
  TRect R(First.Left, Cell.Top, End.Right, Cell.Bottom);
  if (UseRightToLeftAlignment()) R = TRect(End.Left, Cell.Top, First.Right, Cell.Bottom);
  return R;
}

// True means that the press landed on a group row and is finished, even when it did nothing, such
// as a right press on the indicator. Footer and record rows, and the whole row-panel mode, return
// false.
bool TCustomDBGridEh::GroupingMouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (!GroupingRowsActive() || RowPanelActive()) return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  TGroupDataTreeNodeEh* N = Cell.Y >= TopDataOffset() ? GroupDataNodeOfRow(Cell.Y) : nullptr;
  if (!IsGroup(N) || Cell.X < 0) return false;
  if (CanFocus() && !Focused() && !ComponentState().Contains(csDesigning)) SetFocus();
  if (Cell.X < FIndicatorOffset) {
    if (Button == mbLeft && CanSelectType(gstRecordBookmarks)) SelectGroupRecords(N);
    return true;
  }
  GroupRowMouseDown(Cell, Button, Shift, X, Y);
  return true;
}

void TCustomDBGridEh::GroupRowMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, Integer X,
                                        Integer Y) {
  (void)Y;
  TGroupDataTreeNodeEh* N = GroupDataNodeOfRow(Cell.Y);
  if (!IsGroup(N)) return;
  if (FFilterEditMode) StopFilterEditing();
  TRect R = GroupRowRect(Cell.X, Cell.Y);
  // Level 1 has no indent. A level 2 row starting at 100 has its level box from 100 to 117, its
  // button from 118 to 135, and the rest of the row from 136 on.
  const Integer Indent = (N->Level() - 1) * LevelIndent;
  const bool RTL = UseRightToLeftAlignment();
  if (RTL)
    R.Right -= Indent;
  else
    R.Left += Indent;
  const bool InButton = RTL ? X < R.Right && X >= R.Right - LevelIndent : X >= R.Left && X < R.Left + LevelIndent;
  const bool Beyond = RTL ? X < R.Right - LevelIndent : X >= R.Left + LevelIndent;
  if (Button == mbLeft && InButton) {
    // The detail panel belongs to the current row, and the rows are about to move under it. It is
    // closed first and shown again at the end if the same node is still current; if the cursor had
    // to go to another row, it stays closed.
    const bool DetailShown = FRowDetailPanel && FRowDetailPanel->Visible();
    if (DetailShown) CloseRowDetailPanel();
    TGroupDataTreeNodeEh* Before = CurGroupDataNode();
    // A plain press turns this one group over, Ctrl turns its whole level, in the direction given
    // by the group that was pressed.
    if (!Shift.Contains(ssCtrl))
      N->SetExpanded(!N->Expanded());
    else if (N->Expanded())
      N->DataGroupLevel()->CollapseNodes();
    else
      N->DataGroupLevel()->ExtractNodes();
    // Folding must not take the cursor to the pressed row as long as the old row is still shown.
    // If the old current row was folded away, its nearest visible group becomes current; with no
    // current row before, the pressed group does. Neither call scrolls the cell into view.
    if (Before && FDataGrouping->GroupDataTree()->IndexOfVisibleNode(Before) >= 0)
      SelectGroupDataNode(Before, false);
    else
      SelectVisibleGroupDataNode(Before ? Before : N, false);
    if (DetailShown && CurGroupDataNode() == Before && FRowDetailPanel) FRowDetailPanel->SetVisible(true);
    return;
  }
  // Beyond the button the row becomes current; the level indent takes no press.
  if (Beyond) SelectGroupDataNode(N, true);
}

// This works as a switch for the group's records, those of inner groups included. If even one of
// them is marked, all of them are unmarked; if none is, all are marked. With 3 of 10 marked, the
// first press clears the 3 and the second marks all 10. Marks outside the group are kept.
void TCustomDBGridEh::SelectGroupRecords(TGroupDataTreeNodeEh* Node) {
  if (!IsGroup(Node) || !DataLink()->Active() || !FBookmarks) return;
  IMemTableEh* MT = FDataGrouping->IntMemTable();
  TDataSet* DS = DataLink()->DataSet();
  if (!MT) return;
  std::vector<TBookmark> Marks;
  std::function<void(TGroupDataTreeNodeEh*)> Collect = [&](TGroupDataTreeNodeEh* G) {
    for (Integer I = 0; I < G->Count(); ++I) {
      TGroupDataTreeNodeEh* C = G->Items(I);
      if (IsRecord(C)) {
        // The bookmark is taken while the table reads from this record, so the data set's current
        // record need not move once for each record of the group. The guard closes the read before
        // the loop goes on.
        MT->InstantReadEnter(C->DataSetRecordViewNo());
        auto Leave = ScopeGuard([&] { MT->InstantReadLeave(); });
        Marks.push_back(DS->GetBookmark());
      } else if (IsGroup(C)) {
        Collect(C);
      }
    }
  };
  Collect(Node);
  // Compared as they are: the list's sorted look-up needs the data set on a record of its own.
  std::vector<TBookmark> Others;
  bool Any = false;
  for (Integer I = 0; I < FBookmarks->Count(); ++I) {
    const TBookmark B = FBookmarks->Items(I);
    if (std::find(Marks.begin(), Marks.end(), B) != Marks.end())
      Any = true;
    else
      Others.push_back(B);
  }
  // The list is emptied and filled again between these two calls, and the guard ends the update on
  // each way out of the block.
  FBookmarks->BeginUpdate();
  {
    auto End = ScopeGuard([&] { FBookmarks->EndUpdate(); });
    FBookmarks->Clear();
    for (const TBookmark& B : Others) FBookmarks->Add(B);
    if (!Any)
      for (const TBookmark& B : Marks) FBookmarks->Add(B);
    // The group's records came in the tree's order: the list is kept in the records' order, which its look-ups
    // search.
    FBookmarks->Sort();
  }
  Invalidate();
}

// ---- drawing -------------------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::DrawGroupingCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  if (RowPanelActive() || ACol < FIndicatorOffset) return false;
  Integer AreaCol = 0, AreaRow = 0;
  if (GetCellAreaType(ACol, ARow, AreaCol, AreaRow).VertType != vctDataEh) return false;
  TGroupDataTreeNodeEh* N = GroupDataNodeOfRow(ARow);
  if (IsGroup(N)) {
    // One drawing across the row; the row draws its own lines.
    DrawGroupDataRow(ACol, ARow, ARect, State);
    return true;
  }
  if (IsFooter(N)) {
    TRect R = ARect;
    DrawCellGridLines(ACol, ARow, R, State, TSet<TGridCellBorderTypeEh, 8>{cbtBottomEh, cbtRightEh});
    if (!R.IsEmpty()) DrawGroupFooterCell(ACol, ARow, R, State);
    return true;
  }
  return false;
}

// The column plays no part, so a group row is coloured as a whole. AColor and AFont are changed
// just when the result is true. A row that is selected but not current shows the selection if the
// grid always shows it, or has the focus with focus highlighting on.
bool TCustomDBGridEh::HighlightGroupDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                                                  const TGridDrawState& State) {
  (void)DataCol;
  if (FUpdateLock > 0) return false;
  const bool Current = DataRow + TopDataOffset() == Row();
  const bool Hi = Current || (State.Contains(gdSelected) && (FOptions.Contains(dgAlwaysShowSelection) ||
                                                              (Focused() && FOptionsEh.Contains(dghHighlightFocus))));
  if (!Hi) return false;
  TDBGridEhStyle* S = ActualStyle();
  TColor Sel = S ? S->GetSelectionColor() : clHighlight, SelFont = S ? S->GetSelectionFontColor() : clHighlightText;
  const bool Custom = TStyleManager::IsCustomStyleActive();
  if (Custom) {
    // A custom style colours the selection by its grid selection element.
    const auto D = TCustomStyleServices::GetElementDetails(tgCellSelected);
    TColor C = clNone;
    if (StyleServices()->GetElementColor(D, ecFillColor, C) && C != clNone) Sel = C;
    C = clNone;
    if (StyleServices()->GetElementColor(D, ecTextColor, C) && C != clNone) SelFont = C;
  }
  if (IsFocusedWithin()) {
    // A themed selection paints its own background; its text keeps the row's colour unless a style says.
    const bool Themed = UseThemedSelectionForCell(State + TGridDrawState{gdSelected});
    if (!Themed) AColor = Sel;
    if (!Themed || Custom) AFont->SetColor(SelFont);
  } else if (Current) {
    // Without the focus the current row keeps a quieter mark, so the user can still see where the
    // cursor is; other selected rows get the plain button colour.
    AColor = S ? S->GetSelectionInactiveColor() : clBtnShadow;
    AFont->SetColor(SelFont);
  } else {
    AColor = clBtnFace;
  }
  return true;
}

// Level boxes at the start of a row: box i (1-based) in the colour of level i, with its right line and, where
// that level's group ends at this row, its bottom line.
void TCustomDBGridEh::DrawGroupLevelBoxes(const TRect& ARect, Integer ARow, Integer Boxes, TColor BottomColor) {
  TCanvas* C = Canvas();
  TDBGridLineParamsEh* LP = GridLineParams();
  TGroupDataTreeNodeEh* Next = GroupDataNodeOfRow(ARow + 1);
  const TColor OwnBottom = FDataGrouping->GroupRowDefValues()->BottomLine()->Color();
  const bool Lines = FOptions.Contains(dgRowLines) || LP->DataHorzLines() || OwnBottom != clDefault;
  const bool RTL = UseRightToLeftAlignment();
  for (Integer I = 1; I <= Boxes && I <= FDataGrouping->ActiveGroupLevelsCount(); ++I) {
    // With the row starting at 40, box 1 covers 40 to 58 and box 2 covers 58 to 76. In
    // right-to-left mode the boxes count from the right edge.
    TRect B = RTL ? TRect(ARect.Right - I * LevelIndent, ARect.Top, ARect.Right - (I - 1) * LevelIndent, ARect.Bottom)
                  : TRect(ARect.Left + (I - 1) * LevelIndent, ARect.Top, ARect.Left + I * LevelIndent, ARect.Bottom);
    C->Brush()->SetColor(FDataGrouping->ActiveGroupLevels(I - 1)->Color());
    C->FillRect(B);
    if (!Lines) continue;
    C->Brush()->SetColor(LP->GetDataVertColor());
    C->FillRect(RTL ? TRect(B.Left, B.Top, B.Left + 1, B.Bottom) : TRect(B.Right - 1, B.Top, B.Right, B.Bottom));
    // A box ends when the next row is at its level or above. With two levels, a record at level 3
    // followed by a group at level 2 closes box 2, while box 1 runs on; followed by a level 1
    // group it closes both. On the last row all boxes end.
    const bool Ends = !Next || Next->Level() <= I;
    if (Ends && FOptions.Contains(dgRowLines)) {
      C->Brush()->SetColor(BottomColor);
      C->FillRect(TRect(B.Left, B.Bottom - 1, B.Right, B.Bottom));
    }
  }
}

void TCustomDBGridEh::DrawGroupDataRow(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  (void)ACol;
  TGroupDataTreeNodeEh* N = GroupDataNodeOfRow(ARow);
  if (!IsGroup(N) || !FDrawnGroupList) return;
  // The row crosses many cells but is painted once, so nodes already painted are kept in this
  // list. A second pass would paint the background over a finished row.
  if (FDrawnGroupList->IndexOf(N) >= 0) return;
  FDrawnGroupList->Add(N);
  TCanvas* C = Canvas();
  TGridDataGroupLevelEh* L = N->DataGroupLevel();
  TDBGridLineParamsEh* LP = GridLineParams();
  const bool RTL = UseRightToLeftAlignment();
  TRect RowR = GroupRowRect(ACol, ARow);
  // The height comes from the cell being drawn, the width from the whole group row.
  RowR.Top = ARect.Top;
  RowR.Bottom = ARect.Bottom;
  // Nothing of the row goes over the indicator or beyond the data area.
  TRect Clip = RowR;
  const Integer DataLeft = FIndicatorOffset > 0 ? CalcCellRectAbs(FIndicatorOffset - 1, ARow).Right : 0;
  if (!RTL) Clip.Left = std::max(Clip.Left, DataLeft);
  Clip.Right = std::min(Clip.Right, std::min(ClientWidth(), HorzAxis()->ContraStart()));
  HRGN Saved = SelectClipRectEh(C, Clip);
  auto Restore = ScopeGuard([&] { RestoreClipRegionEh(C, Saved); });

  const TColor OwnBottom = FDataGrouping->GroupRowDefValues()->BottomLine()->Color();
  const TColor BottomColor = OwnBottom != clDefault ? OwnBottom : LP->GetBrightColor();
  const bool HorzLine = FOptions.Contains(dgRowLines) || OwnBottom != clDefault;
  DrawGroupLevelBoxes(RowR, ARow, N->Level() - 1, BottomColor);
  TRect CR = RowR;
  if (RTL)
    CR.Right -= (N->Level() - 1) * LevelIndent;
  else
    CR.Left += (N->Level() - 1) * LevelIndent;
  // The bottom pixel is kept out of the content, so background, selection and focus frame leave it
  // to the line drawn later.
  if (HorzLine) CR.Bottom -= 1;

  // Colour, font and text, the selection, then the program's say.
  C->Font()->Assign(L->Font());
  TColor Color = L->Color();
  if (TStyleManager::IsCustomStyleActive()) {
    // The system's default colours give way to the style's.
    if (C->Font()->Color() == clWindowText) C->Font()->SetColor(FInternalFontColor);
    if (Color == clWindow) Color = InternalColor();
  }
  const Integer DataRow = ARow - TopDataOffset();
  TGridDrawState St = State;
  const bool Highlighted = HighlightGroupDataCellColor(SelectedIndex(), DataRow, C->Font(), Color, St);
  // The highlight goes into a copy of the state, so both the handler and the themed selection see
  // the row as selected.
  if (Highlighted) St << gdSelected;
  if (!FGroupRowParams) FGroupRowParams = new TGroupRowParamsEh;
  FGroupRowParams->SetColor(Color);
  FGroupRowParams->SetGroupRowText(L->GetGroupRowText(N));
  FGroupRowParams->Font()->Assign(C->Font());
  FGroupRowParams->SetState(St);
  FGroupRowParams->SetImages(nullptr);
  // The parameters object is reused for each group row, so images are reset here; otherwise those
  // of the previous row would show. An index of -1 draws no image until the handler sets one.
  FGroupRowParams->SetImageIndex(-1);
  if (OnDataGroupGetRowParams) OnDataGroupGetRowParams(this, N, FGroupRowParams);
  // Colour, font and text are read back after the handler, so its values win over the level's
  // settings and the highlight.
  Color = FGroupRowParams->Color();
  C->Font()->Assign(FGroupRowParams->Font());
  const String Text = FGroupRowParams->GroupRowText();

  C->Brush()->SetColor(Color);
  C->FillRect(CR);
  if (Highlighted && IsFocusedWithin() && UseThemedSelectionForCell(ACol, ARow, St)) {
    DrawThemedSelection(C, CR, St);
    C->Brush()->SetColor(Color);
  }
  if (HorzLine) {
    // Under the button of an open group the line takes the level colour: its records continue the box.
    C->Brush()->SetColor(BottomColor);
    C->FillRect(TRect(RowR.Left, CR.Bottom, RowR.Right, RowR.Bottom));
    if (N->Expanded() && FDataGrouping->ShiftFolldataGroupRow()) {
      C->Brush()->SetColor(L->Color());
      C->FillRect(RTL ? TRect(CR.Right - LevelIndent, CR.Bottom, CR.Right - 1, RowR.Bottom)
                      : TRect(CR.Left, CR.Bottom, CR.Left + LevelIndent - 1, RowR.Bottom));
    }
  }
  const bool TextAtBottom = (L->RowHeight() > 0 || L->RowLines() > 0) && !FGroupRowParams->Images();
  const Integer TH = C->TextHeight("Wg");
  TRect Button = RTL ? TRect(CR.Right - LevelIndent, CR.Top, CR.Right, CR.Bottom)
                     : TRect(CR.Left, CR.Top, CR.Left + LevelIndent, CR.Bottom);
  // In a row with a set height the text stands at the bottom, and the button goes with it. In a
  // row from 0 to 60 with a text height of 16, the button starts at 40.
  if (TextAtBottom) Button.Top = std::max(Button.Top, Button.Bottom - TH - 4);
  C->Brush()->SetColor(Color);
  C->Pen()->SetColor(C->Font()->Color());
  DrawTreeElementBiDi(C, Button, N->Expanded() ? ExpandedButton : CollapsedButton, false);
  TRect TextR = CR;
  if (RTL)
    TextR.Right -= LevelIndent;
  else
    TextR.Left += LevelIndent;
  if (FGroupRowParams->Images() && FGroupRowParams->ImageIndex() >= 0) {
    const Integer W = FGroupRowParams->Images()->Width();
    const TRect IR = RTL ? TRect(TextR.Right - W - 2, TextR.Top, TextR.Right - 2, TextR.Bottom)
                         : TRect(TextR.Left + 2, TextR.Top, TextR.Left + 2 + W, TextR.Bottom);
    DrawClippedImageEh(C, IR, FGroupRowParams->Images(), FGroupRowParams->ImageIndex());
    if (RTL)
      TextR.Right -= W + 4;
    else
      TextR.Left += W + 4;
  }
  // The first visible footer's values in their columns; the text ends where the first value begins.
  if (L->FooterInGroupRow() && L->VisibleFootersCount() > 0 && N->FooterItemCount() > 0) {
    TGridDataGroupFooterEh* F = L->GetVisibleFooter(0);
    TGroupDataTreeNodeEh* FN = nullptr;
    for (Integer I = 0; I < N->FooterItemCount() && !FN; ++I)
      if (N->FooterItems(I)->DataGroupFooter() == F) FN = N->FooterItems(I);
    bool Started = false;
    // The search starts at the second visible column, since the first one holds the button and the
    // group text. Items without a value are passed over until the first real one, whose column
    // edge then limits the text.
    for (Integer V = 1; FN && V < VisibleColumns()->Count(); ++V) {
      TColumnEh* Col = VisibleColumns()->Items(V);
      const Integer Idx = F->ColumnItems()->ItemIndexByColumn(Col);
      TGridDataGroupFooterColumnItemEh* Item = Idx >= 0 ? F->ColumnItems()->Items(Idx) : nullptr;
      if (!Started && (!Item || Item->ValueType() == gfvNonEh)) continue;
      const TRect ColR = CalcCellRectAbs(DataToRawColumn(Col->Index()), ARow);
      if (!Started) {
        Started = true;
        if (RTL)
          TextR.Left = std::max(TextR.Left, ColR.Right);
        else
          TextR.Right = std::min(TextR.Right, ColR.Left);
      }
      if (!Item) continue;
      const TRect VR(ColR.Left, CR.Top, ColR.Right, CR.Bottom);
      C->Font()->Assign(Item->Font());
      // An item left at the window colour takes the row's colour, so a highlighted row isn't
      // broken by white cells.
      C->Brush()->SetColor(Item->Color() == clWindow ? Color : Item->Color());
      const String VT = Item->ConvertToDisplayText(Item->AggrValue(FN));
      WriteTextEh(C, VR, false, 2, Flat() ? 1 : 2, VT, Item->Alignment(), 0, false, true, 0, 0, RTL, true);
    }
    // The footer items have put their own fonts on the canvas; the group text drawn next needs the
    // row's font again.
    C->Font()->Assign(FGroupRowParams->Font());
  }
  C->Brush()->SetColor(Color);
  const Integer DY = (Flat() ? 1 : 2) * (TextAtBottom ? 2 : 1);
  WriteTextEh(C, TextR, false, 2, DY, Text, RTL ? taRightJustify : taLeftJustify, TextAtBottom ? 2 : 0, false, true,
              0, 0, RTL, true);
  if (Focused() && DataRow + TopDataOffset() == Row() && !ComponentState().Contains(csDesigning) &&
      FUpdateLock == 0 && ActualStyle()->IsDrawFocusRect()) {
    TRect Focus = CR;
    // The frame is cut to the clip area so that its sides stay in view when the row is wider than
    // the visible data.
    Focus.Right = std::min(Focus.Right, Clip.Right);
    Focus.Left = std::max(Focus.Left, Clip.Left);
    C->DrawFocusRect(Focus);
  }
}

// For a record row the indent has a box for each active level, less one when records are not
// shifted under their group row.
void TCustomDBGridEh::DrawGroupRowIndent(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  (void)ACol, (void)State;
  if (ARect.IsEmpty()) return;
  TCanvas* C = Canvas();
  TDBGridLineParamsEh* LP = GridLineParams();
  C->Brush()->SetColor(Color());
  C->FillRect(ARect);
  // The colour of the line the row below needs.
  TGroupDataTreeNodeEh* Next = GroupDataNodeOfRow(ARow + 1);
  TColor Bottom = LP->GetDataHorzColor();
  if (!LP->DataHorzLines()) {
    if (IsFooter(Next))
      Bottom = FooterParams()->GetHorzLineColor();
    else if (!Next)
      Bottom = LP->DataBoundaryColor() != clDefault ? LP->DataBoundaryColor()
                                                     : DarkerOf(LP->GetDataHorzColor(), LP->GetDataVertColor());
  }
  const Integer Boxes = FDataGrouping->ActiveGroupLevelsCount() - (FDataGrouping->ShiftFolldataGroupRow() ? 0 : 1);
  TRect Full = ARect;
  // The boxes are drawn over the grid line below the row as well, so their colour runs on from row
  // to row without gaps.
  Full.Bottom += FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  DrawGroupLevelBoxes(Full, ARow, Boxes, Bottom);
}

void TCustomDBGridEh::DrawGroupFooterRow(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  (void)ACol, (void)State;
  TGroupDataTreeNodeEh* N = GroupDataNodeOfRow(ARow);
  if (!IsFooter(N) || ARect.IsEmpty()) return;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(Color());
  C->FillRect(ARect);
  // A footer is as deep as its group's records, one level below the group, so a footer at level 3
  // belongs to group level 2. It gets 2 boxes with the shift and 1 without.
  const Integer G = FooterGroupLevel(N);
  TRect Full = ARect;
  Full.Bottom += FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
  DrawGroupLevelBoxes(Full, ARow, FDataGrouping->ShiftFolldataGroupRow() ? G : G - 1,
                      FooterParams()->GetHorzLineColor());
}

void TCustomDBGridEh::DrawGroupFooterCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TGroupDataTreeNodeEh* N = GroupDataNodeOfRow(ARow);
  // In row-panel mode the panel drawer names the column it draws; the panel draws the footer's indent itself.
  const bool Panel = RowPanelActive();
  const Integer D = Panel ? FRowPanelDrawCol : RawToDataColumn(ACol);
  if (!IsFooter(N) || D < 0 || D >= Columns()->Count()) return;
  TCanvas* C = Canvas();
  TColumnEh* Column = Columns()->Items(D);
  TRect R = ARect;
  const bool RTL = UseRightToLeftAlignment();
  // The indent is part of the first visible column's cell, so it is drawn there and the cell's
  // text area shrinks by it. The width is cut to the cell, which keeps a narrow first column from
  // drawing into the next.
  if (!Panel && VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Column) {
    const Integer G = FooterGroupLevel(N);
    const Integer W = std::min<Integer>(R.Width(), (FDataGrouping->ShiftFolldataGroupRow() ? G : G - 1) * LevelIndent);
    DrawGroupFooterRow(ACol, ARow, RTL ? TRect(R.Right - W, R.Top, R.Right, R.Bottom)
                                       : TRect(R.Left, R.Top, R.Left + W, R.Bottom), State);
    if (RTL)
      R.Right -= W;
    else
      R.Left += W;
  }
  TGridDataGroupFooterEh* F = N->DataGroupFooter();
  const Integer Idx = F ? F->ColumnItems()->ItemIndexByColumn(Column) : -1;
  TGridDataGroupFooterColumnItemEh* Item = Idx >= 0 ? F->ColumnItems()->Items(Idx) : nullptr;
  const Variant Value = Item ? Item->AggrValue(N) : Variant();
  // A column without an item in this footer is still drawn, as an empty cell with the grid
  // footer's font and colour.
  C->Font()->Assign(Item ? Item->Font() : FooterParams()->Font());
  TColor Color = Item ? Item->Color() : FooterParams()->Color();
  TGridDrawState St = State;
  if (HighlightDataCellColor(D, ARow - TopDataOffset(), C->Font(), Color, St)) St << gdSelected;
  if (!FGroupFooterParams) FGroupFooterParams = new TGroupFooterParamsEh;
  FGroupFooterParams->SetColor(Color);
  FGroupFooterParams->SetText(Item ? Item->ConvertToDisplayText(Value) : String());
  FGroupFooterParams->Font()->Assign(C->Font());
  FGroupFooterParams->SetState(St);
  FGroupFooterParams->SetValue(Value);
  // The handler is called just for cells with an item. It gets the raw value beside the formatted
  // text, and what it sets for text, colour and font is what gets drawn.
  if (OnDataGroupGetFooterParams && Item) OnDataGroupGetFooterParams(this, N, Item, FGroupFooterParams);
  C->Font()->Assign(FGroupFooterParams->Font());
  C->Brush()->SetColor(FGroupFooterParams->Color());
  if (St.Contains(gdFocused) && UseThemedSelectionForCell(ACol, ARow, St)) DrawThemedSelection(C, R, St);
  const Integer Layout = Column->Layout() == tlCenter ? 1 : Column->Layout() == tlBottom ? 2 : 0;
  WriteTextEh(C, R, true, 2, Flat() ? 1 : 2, FGroupFooterParams->Text(), Item ? Item->Alignment() : taRightJustify,
              Layout, false, Column->EndEllipsis(), 0, 0, RTL, true);
}

// ---- the group footer's aggregate menu -------------------------------------------------------------------------------
TGridDataGroupFooterColumnItemEh* CustomizableGroupFooterItem(TGroupDataTreeNodeEh* Node, TColumnEh* Column) {
  if (!IsFooter(Node) || !Column || !Node->DataGroupFooter()) return nullptr;
  TGridDataGroupFooterColumnItemsEh* Items = Node->DataGroupFooter()->ColumnItems();
  const Integer I = Items->ItemIndexByColumn(Column);
  return I >= 0 && Items->Items(I)->RunTimeCustomizable() ? Items->Items(I) : nullptr;
}

// PopupMenu works both ways. With nil the grid's own menu is created once, emptied and handed
// back; a menu passed in keeps its items, and the entries are added after a separator. Without an
// item the menu comes back with no entries added.
void TCustomDBGridEh::BuildGroupFooterAggregateMenu(TGridDataGroupFooterColumnItemEh* Item, TPopupMenu*& PopupMenu) {
  if (!PopupMenu) {
    if (!FGroupFooterPopupMenu) FGroupFooterPopupMenu = new TPopupMenu(this);
    FGroupFooterPopupMenu->Items()->Clear();
    PopupMenu = FGroupFooterPopupMenu;
  }
  if (!Item) return;
  TMenu* Owner = PopupMenu;
  if (PopupMenu->Items()->Count() > 0) {
    auto* Line = new TMenuItem(Owner);
    Line->SetCaption("-");
    PopupMenu->Items()->Add(Line);
  }
  TColumnEh* Column = Item->Column();
  struct TEntry {
    const char* Caption;
    TGroupFooterValueTypeEh Type;
  };
  for (const TEntry& E : {TEntry{"Sum", gfvSumEh}, TEntry{"Max", gfvMaxEh}, TEntry{"Min", gfvMinEh},
                          TEntry{"Count", gfvCountEh}, TEntry{"Average", gfvAvgEh}, TEntry{"(Empty)", gfvNonEh}}) {
    // Functions that don't fit the column are left out, and without a column all of them are. The
    // empty entry is offered in each case, so a value can always be switched off.
    if (E.Type != gfvNonEh && (!Column || !Column->CanApplyAggregateFunction(E.Type))) continue;
    auto* M = new TDBGridEhIndicatorTitleMenuItemEh(Owner);
    M->SetCaption(E.Caption);
    M->Grid = this;
    // The item and the function travel with the menu entry, since one click handler serves them
    // all and reads both back from the sender.
    M->TagObject = Item;
    M->SetTag(E.Type);
    M->SetRadioItem(true);
    M->SetChecked(Item->ValueType() == E.Type);
    M->OnClick = [this](TObject* Sender) { GroupFooterAggregateMenuItemClick(Sender); };
    PopupMenu->Items()->Add(M);
  }
}

void TCustomDBGridEh::GroupFooterAggregateMenuItemClick(TObject* Sender) {
  auto* M = dynamic_cast<TDBGridEhIndicatorTitleMenuItemEh*>(Sender);
  if (!M) return;
  // The cast answers nil for an entry without a footer item, and the click then changes nothing.
  // The tag is the value type stored when the menu was built.
  if (auto* Item = dynamic_cast<TGridDataGroupFooterColumnItemEh*>(M->TagObject))
    Item->SetValueType(TGroupFooterValueTypeEh(M->Tag()));
}
