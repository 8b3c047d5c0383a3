// The data grid's selection: the record kind (the grid's selected-rows list), the rectangle of cells, the
// column set with its Shift ranges, the whole grid, and the grid's side of it (which kinds may be made, the
// change notification, the selected-rows list driving the kind).
#include <algorithm>
#include <unordered_set>

#include "framework/controls/Messages.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"

// Keeps one active selection kind in FSelectionType and a separate store for the kinds that need
// one: a bookmark list, a pair of corner cells or a sorted column list. Moving to another kind
// first goes through Clear, which empties the store of the old kind, and then sets the new one.
// Content changes go to SelectionChanged, which tells the grid at once or leaves a mark for the
// last EndUpdate. DataCellSelected and SelectionToGridRect branch on the kind and hand the
// question to its store. The stores reach back through the grid to its selection object, so they
// also have to cope with a missing one.
IMPLEMENT_CLASS(TDBGridEhSelectionCols, TColumnsEhList)
IMPLEMENT_CLASS(TDBGridEhSelectionRect, TObject)
IMPLEMENT_CLASS(TDBGridEhSelection, TObject)

namespace {
// A missing grid counts as one being destroyed, so callers need no null test of their own.
bool GridDestroying(TCustomDBGridEh* G) {
  return !G || G->ComponentState().Contains(csDestroying);
}

// A null result sends the caller to the data link's record buffer; otherwise rows are indexed
// directly in the table's view.
IMemTableEh* ViewScrollTable(TCustomDBGridEh* G) {
  if (!G->UseMemTableViewScroll() || !G->DataLink()->Active()) return nullptr;
  return dynamic_cast<IMemTableEh*>(G->DataLink()->DataSet());
}

bool IntersectRects(const TRect& A, const TRect& B, TRect& R) {
  R = TRect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
            std::min(A.Bottom, B.Bottom));
  return R.Left < R.Right && R.Top < R.Bottom;
}
}  // namespace

// ---- the grid's side ------------------------------------------------------------------------------------------
bool TCustomDBGridEh::CanSelectType(TDBGridEhSelectionType AType) const {
  // Having no selection needs no permission, so this comes before the multi-select test.
  if (AType == gstNon) return true;
  if (!FOptions.Contains(dgMultiSelect) || !FAllowedSelections.Contains(AType)) return false;
  // With row selection the cells of a row are not chosen separately, which rules out the two kinds
  // that depend on columns.
  if ((AType == gstRectangle || AType == gstColumns) && FOptions.Contains(dgRowSelect)) return false;
  return true;
}

void TCustomDBGridEh::SetAllowedSelections(const TDBGridEhAllowedSelections& Value) {
  if (FAllowedSelections == Value) return;
  FAllowedSelections = Value;
  // A selection whose kind is still permitted survives the change.
  if (FSelection && FSelection->SelectionType() != gstNon && !Value.Contains(FSelection->SelectionType()))
    FSelection->Clear();
}

void TCustomDBGridEh::DoSelectionChanged() {
  // An event handler must not run against a grid that is being torn down.
  if (FDestroying || ComponentState().Contains(csDestroying)) return;
  if (OnSelectionChanged) OnSelectionChanged(this);
  if (TDBGridEhScrollBarPanelControl* P = HorzScrollBarPanel()) P->GridSelectionChanged();
  // Group rows show how many of their records are selected.
  if (SelectionType() == gstRecordBookmarks && GroupingRowsActive()) Invalidate();
}

// The selection and the current row look different with and without the focus: on a focus change only they
// repaint, unless the whole grid shows it.
void TCustomDBGridEh::UpdateSelectionActive() {
  const TDBGridEhSelectionType T = SelectionType();
  if (T != gstNon) {
    // Group rows can be affected by the selection as well, so the block's own rectangle is not
    // enough here.
    if (T == gstAll || GroupingRowsActive()) {
      Invalidate();
    } else {
      const TGridRect R = FSelection->SelectionToGridRect();
      // A rectangle selection scrolled out of the record buffer reports -1 for its rows, and then
      // there is nothing to repaint.
      if (R.Left >= 0 && R.Top >= 0) InvalidateRect(R);
    }
  }
  if (Row() >= 0 && Row() < RowCount()) InvalidateRow(Row());
  const TEditButtonsShowOptionsEh O = FEditButtonsShowOptions;
  // Buttons shown on the whole active grid come and go with the focus. The two narrower options
  // need no more than the current row, which is repainted above.
  if (O.Contains(sebShowOnlyWhenGridActiveEh) && !O.Contains(sebShowOnlyForCurCellEh) &&
      !O.Contains(sebShowOnlyForCurRowEh))
    Invalidate();
  FSelectionActive = IsFocusedWithin();
}

TDBGridEhSelectionType TCustomDBGridEh::SelectionType() const {
  return FSelection ? FSelection->SelectionType() : gstNon;
}

bool TCustomDBGridEh::DataCellSelected(Integer DataCol, const TBookmark& Bookmark) {
  return FSelection && FSelection->DataCellSelected(DataCol, Bookmark);
}

// The selected-rows list drives the record kind: a list holding rows makes the selection the record kind.
void TBookmarkListEh::ListChanged() {
  TBMListEh::ListChanged();
  TDBGridEhSelection* Sel = FGrid ? FGrid->Selection() : nullptr;
  if (!Sel) return;
  // Clear empties the store of the kind that was active, not this list, so the rows just added
  // survive the switch.
  if (Count() > 0 && Sel->SelectionType() != gstRecordBookmarks) {
    Sel->Clear();
    Sel->SetSelectionType(gstRecordBookmarks);
  }
  // Must precede the notification: when the last row has gone, handlers then already see gstNon.
  UpdateState();
  Sel->SelectionChanged();
}

void TBookmarkListEh::UpdateState() {
  if (FGrid && FGrid->Selection()) FGrid->Selection()->UpdateState();
}

// ---- TDBGridEhSelection -----------------------------------------------------------------------------------------
TDBGridEhSelection::TDBGridEhSelection(TCustomDBGridEh* AGrid)
    : FColumns(std::make_unique<TDBGridEhSelectionCols>(AGrid)),
      FGrid(AGrid),
      FRect(std::make_unique<TDBGridEhSelectionRect>(AGrid)),
      FBMList(std::make_unique<TBookmarkListEh>(nullptr)) {}

TDBGridEhSelection::~TDBGridEhSelection() = default;

// With a grid the rows live in the grid's own list. FBMList serves a selection made without a
// grid; it has no grid either, so its ListChanged stops early and does not set the kind.
TBookmarkListEh* TDBGridEhSelection::Rows() const { return FGrid ? FGrid->SelectedRows() : FBMList.get(); }

// Inside an update the change is just remembered. Three changes between BeginUpdate and EndUpdate
// thus end in one notification from here.
void TDBGridEhSelection::SelectionChanged() {
  if (FGrid && !Updating()) {
    FGrid->DoSelectionChanged();
    FSelectionChanged = false;
  } else {
    FSelectionChanged = true;
  }
}

void TDBGridEhSelection::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count cannot go negative and upset later pairs.
  if (FUpdateCount <= 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0 && FSelectionChanged) SelectionChanged();
}

// Reports to the grid directly instead of through SelectionChanged, so a change of kind is
// announced even during an update. Setting the same kind again does nothing.
void TDBGridEhSelection::SetSelectionType(TDBGridEhSelectionType AType) {
  if (FSelectionType == AType) return;
  FSelectionType = AType;
  if (FGrid) {
    FGrid->DoSelectionChanged();
    FGrid->InvalidateEditor();
  }
}

void TDBGridEhSelection::Clear() {
  const TDBGridEhSelectionType Old = FSelectionType;
  // Reset before the store is emptied: the column store's Clear then finds gstNon and does not
  // change the kind a second time, and notifications sent from there already see no selection.
  FSelectionType = gstNon;
  // The always-shown editor comes back even when emptying a store raised.
  auto Reshow = ScopeGuard([this] {
    if (FGrid && FGrid->Options().Contains(dgAlwaysShowEditor) && !FGrid->STFilterEditing() &&
        !FGrid->FDestroying && !GridDestroying(FGrid))
      FGrid->ShowEditor();
  });
  switch (Old) {
    case gstRecordBookmarks: Rows()->Clear(); break;
    case gstRectangle: FRect->Clear(); break;
    case gstColumns: FColumns->Clear(); break;
    // This kind has no store that would report its emptying, so the notification and the repaint
    // are done here.
    case gstAll:
      if (FGrid) {
        FGrid->DoSelectionChanged();
        FGrid->Invalidate();
      }
      break;
    case gstNon: break;
  }
}

void TDBGridEhSelection::SelectAll() {
  if (FSelectionType == gstAll) return;
  if (FSelectionType != gstNon) Clear();
  FSelectionType = gstAll;
  if (FGrid) {
    FGrid->Invalidate();
    FGrid->DoSelectionChanged();
  }
}

bool TDBGridEhSelection::DataCellSelected(Integer DataCol, const TBookmark& DataRow) {
  switch (FSelectionType) {
    case gstRecordBookmarks: {
      Integer Index = 0;
      // A selected record covers its whole row, so DataCol plays no part in the answer.
      return Rows()->Count() > 0 && Rows()->Find(DataRow, Index);
    }
    case gstRectangle: return DataCol >= 0 && FRect->DataCellSelected(DataCol, DataRow);
    // The column index is turned into the grid's column object first, because the store holds
    // columns and not indexes; an index outside the grid's columns is simply not selected.
    case gstColumns:
      return DataCol >= 0 && FGrid && DataCol < FGrid->Columns()->Count() &&
             FColumns->IndexOf(FGrid->Columns()->Items(DataCol)) >= 0;
    case gstAll: return true;
    case gstNon: return false;
  }
  return false;
}

TGridRect TDBGridEhSelection::SelectionToGridRect() {
  switch (FSelectionType) {
    case gstRecordBookmarks: return Rows()->SelectionToGridRect();
    case gstRectangle: return FRect->SelectionToGridRect();
    case gstColumns: return FColumns->SelectionToGridRect();
    case gstAll: return FGrid ? GridRectEh(0, 0, FGrid->ColCount(), FGrid->RowCount()) : GridRectEh(0, 0, 0, 0);
    case gstNon: break;
  }
  // The -1 corners mean there is no area; UpdateSelectionActive tests for them before repainting.
  return GridRectEh(-1, -1, -1, -1);
}

void TDBGridEhSelection::Refresh() {
  if (FSelectionType == gstRecordBookmarks) {
    Rows()->Refresh(true);
  } else if (FSelectionType == gstColumns && FColumns->Count() == 0) {
    FSelectionType = gstNon;
    if (FGrid) FGrid->Invalidate();
  }
}

// Drops a kind whose store has become empty. The rectangle and the whole grid have no list to run
// empty and are left alone. It repaints but does not notify; TBookmarkListEh::ListChanged does
// that afterwards.
void TDBGridEhSelection::UpdateState() {
  if ((FSelectionType == gstRecordBookmarks && Rows()->Count() == 0) ||
      (FSelectionType == gstColumns && FColumns->Count() == 0)) {
    FSelectionType = gstNon;
    if (FGrid) FGrid->Invalidate();
  }
}

void TDBGridEhSelection::AssignFrom(TDBGridEhSelection* Source, bool AsBaseRef) {
  // Assigning to itself would empty the rectangle or column store before it is read.
  if (!Source || Source == this) return;
  if (Source->SelectionType() != FSelectionType) Clear();
  switch (Source->SelectionType()) {
    case gstRecordBookmarks:
      if (AsBaseRef)
        Rows()->AssignAsBaseRef(Source->Rows());
      else
        Rows()->Assign(Source->Rows());
      break;
    case gstRectangle: FRect->Assign(Source->Rect()); break;
    case gstColumns:
      // The base Clear is called on purpose: the override would also reset the selection kind and
      // notify the grid.
      FColumns->TColumnsEhList::Clear();
      // The column pointers are shared, not copied as objects, and the order of the source is kept
      // because the list must stay sorted by column index.
      for (Integer I = 0; I < Source->Columns()->Count(); ++I) FColumns->Add(Source->Columns()->Items(I));
      FColumns->FAnchor = Source->Columns()->Anchor();
      FColumns->FShiftCol = Source->Columns()->ShiftCol();
      break;
    case gstAll: SelectAll(); break;
    case gstNon: break;
  }
  // Filling the rectangle or the column list does not set the kind, so it is taken over here.
  FSelectionType = Source->SelectionType();
  if (FGrid) FGrid->Invalidate();
}

void TDBGridEhSelection::Assign(TDBGridEhSelection* Source) { AssignFrom(Source, false); }

void TDBGridEhSelection::AssignAsBaseRef(TDBGridEhSelection* Source) { AssignFrom(Source, true); }

// The selection is dropped both when the link opens and when it closes; the row list learns the
// new state first.
void TDBGridEhSelection::LinkActive(bool Value) {
  Rows()->SetLinkActive(Value);
  Clear();
}

// ---- TDBGridEhSelectionCols -------------------------------------------------------------------------------------
TDBGridEhSelectionCols::TDBGridEhSelectionCols(TCustomDBGridEh* AGrid)
    : FGrid(AGrid), FShiftSelectedCols(std::make_unique<TColumnsEhList>()) {}

TDBGridEhSelectionCols::~TDBGridEhSelectionCols() = default;

void TDBGridEhSelectionCols::Clear() {
  // A grid on its way out gets no repaint and no notification.
  if (!FGrid || FGrid->FDestroying || GridDestroying(FGrid)) {
    TColumnsEhList::Clear();
    return;
  }
  const bool Had = Count() > 0;
  // Has to run before the list is emptied, since the columns to repaint are read from it.
  for (Integer I = 0; I < Count(); ++I) FGrid->InvalidateCol(FGrid->DataToRawColumn(Items(I)->Index()));
  TColumnsEhList::Clear();
  FAnchor = nullptr;
  TDBGridEhSelection* Sel = FGrid->Selection();
  if (!Sel) return;
  // SetSelectionType notifies by itself. When the kind is already gstNon, as when called from
  // TDBGridEhSelection::Clear, the notification is sent directly, provided there was something to
  // clear.
  if (Sel->SelectionType() != gstNon)
    Sel->SetSelectionType(gstNon);
  else if (Had)
    Sel->SelectionChanged();
}

// Keeps the list sorted by column index, which SelectionToGridRect relies on. With columns 1 and 4
// listed, column 3 goes in before 4. Duplicates are not checked, so callers test IndexOf first.
void TDBGridEhSelectionCols::AddInOrder(TColumnEh* ACol) {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Index() > ACol->Index()) {
      Insert(I, ACol);
      return;
    }
  Add(ACol);
  if (FGrid && FGrid->Selection()) FGrid->Selection()->SelectionChanged();
}

void TDBGridEhSelectionCols::Select(TColumnEh* ACol, bool AddSel) {
  if (!ACol || !FGrid) return;
  TDBGridEhSelection* Sel = FGrid->Selection();
  if (Sel->SelectionType() != gstColumns) Sel->Clear();
  if (!AddSel) Clear();
  if (IndexOf(ACol) < 0) AddInOrder(ACol);
  FGrid->InvalidateCol(FGrid->DataToRawColumn(ACol->Index()));
  // Set after Clear, which resets the anchor.
  FAnchor = FShiftCol = ACol;
  Sel->SetSelectionType(gstColumns);
  // A plain click ends the previous Shift range, so a later range cannot take back columns that
  // the earlier one added.
  FShiftSelectedCols->Clear();
}

void TDBGridEhSelectionCols::InvertSelect(TColumnEh* ACol) {
  if (!ACol || !FGrid) return;
  TDBGridEhSelection* Sel = FGrid->Selection();
  if (Sel->SelectionType() != gstColumns) Sel->Clear();
  if (IndexOf(ACol) < 0)
    AddInOrder(ACol);
  else
    Remove(ACol);
  FGrid->InvalidateCol(FGrid->DataToRawColumn(ACol->Index()));
  // The column becomes the anchor even when it was just removed. A following Shift range then
  // removes columns instead of adding them.
  FAnchor = FShiftCol = ACol;
  Sel->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
  FShiftSelectedCols->Clear();
}

// Moves the end of the Shift range from the last column L to the new column N, with the anchor A
// fixed. Only the columns between L and N are walked: Extend applies the anchor's state to them,
// the opposite undoes what the range did earlier. FShiftSelectedCols records the columns the range
// itself changed.
void TDBGridEhSelectionCols::SelectShift(TColumnEh* ACol) {
  if (!ACol || !FGrid) return;
  TDBGridEhSelection* Sel = FGrid->Selection();
  if (Sel->SelectionType() != gstColumns) Sel->Clear();
  if (!FAnchor) {
    Select(ACol, true);
    FAnchor = ACol;
  } else {
    const Integer A = FAnchor->Index();
    const Integer L = FShiftCol ? FShiftCol->Index() : A;
    const Integer N = ACol->Index();
    Integer From = N, To = N, Cross = -1;
    bool Extend = true;
    // Moving away from the anchor extends: A=2, L=4, N=6 walks 4 to 6.
    if (A < L && L < N) {
      From = L, To = N;
    } else if (A < L && N < L) {
      // Moving back retracts and stops short of N, which stays in the range: A=2, L=5, N=3 walks 5
      // and 4. If N lies beyond the anchor, the walk goes on to N and changes over at Cross: A=2,
      // L=4, N=0 retracts 4 and 3, then extends over 2, 1 and 0.
      Extend = false, From = L;
      if (N < A)
        Cross = A, To = N;
      else
        To = N + 1;
    } else if (L < A && N < L) {
      From = L, To = N;
    } else if (L < A && L < N) {
      // The mirror case, left of the anchor: A=5, L=2, N=4 retracts 2 and 3.
      Extend = false, From = L;
      if (A < N)
        Cross = A, To = N;
      else
        To = N - 1;
    } else if (L == A) {
      From = A, To = N;
    }
    // Taken once before the walk. A selected anchor makes the range select columns, an unselected
    // one makes it deselect them.
    const bool AnchorListed = IndexOf(FAnchor) >= 0;
    const Integer Step = To >= From ? 1 : -1;
    TDBGridColumnsEh* Cols = FGrid->Columns();
    for (Integer I = From;; I += Step) {
      // Switched before the column is handled, so the anchor falls in the extending part and is
      // not retracted.
      if (I == Cross) Extend = !Extend;
      TColumnEh* Col = I >= 0 && I < Cols->Count() ? Cols->Items(I) : nullptr;
      if (Col) {
        const bool Listed = IndexOf(Col) >= 0;
        const bool Recorded = FShiftSelectedCols->IndexOf(Col) >= 0;
        bool Touched = false;
        if (Extend && AnchorListed) {
          // Hidden columns are not picked up, and columns selected earlier are not recorded, so
          // retracting will leave them selected.
          if (!Listed && Col->Visible()) {
            AddInOrder(Col);
            FShiftSelectedCols->Add(Col);
            Touched = true;
          }
        } else if (Extend) {
          if (Listed && I != A) {
            Remove(Col);
            FShiftSelectedCols->Add(Col);
            Touched = true;
          }
        } else if (AnchorListed) {
          if (Listed && I != A) {
            // With column 4 selected beforehand and the anchor at 2, a range to 5 records 3 and 5.
            // Going back to 2 removes those two and keeps 4.
            if (Recorded) {
              Remove(Col);
              FShiftSelectedCols->Remove(Col);
            }
            Touched = true;
          }
        } else if (!Listed && Col->Visible()) {
          if (Recorded) {
            AddInOrder(Col);
            FShiftSelectedCols->Remove(Col);
          }
          Touched = true;
        }
        if (Touched) {
          FGrid->InvalidateCol(FGrid->DataToRawColumn(I));
          Sel->SelectionChanged();
        }
      }
      // Tested at the end so that To itself is handled, in either direction and also when From
      // equals To.
      if (I == To) break;
    }
  }
  FShiftCol = ACol;
  Sel->SetSelectionType(Count() > 0 ? gstColumns : gstNon);
}

namespace {
Integer CompareColumnIndexEh(Pointer A, Pointer B) {
  // The untyped pointer goes back to TObject first and from there down to the column, matching how
  // the list stores it.
  const Integer IA = static_cast<TColumnEh*>(static_cast<TObject*>(A))->Index();
  const Integer IB = static_cast<TColumnEh*>(static_cast<TObject*>(B))->Index();
  return IA > IB ? 1 : IA < IB ? -1 : 0;
}
}  // namespace

void TDBGridEhSelectionCols::Refresh() {
  if (!FGrid) return;
  // Pointers of freed columns are only compared, never followed.
  std::unordered_set<const TObject*> Live;
  TDBGridColumnsEh* Cols = FGrid->Columns();
  for (Integer I = 0; I < Cols->Count(); ++I) Live.insert(Cols->Items(I));
  // Runs backwards so that a deletion does not shift items still to be checked.
  for (Integer I = Count() - 1; I >= 0; --I)
    if (!Live.count(TObjectList::Items(I))) Delete(I);
  for (Integer I = FShiftSelectedCols->Count() - 1; I >= 0; --I)
    if (!Live.count(FShiftSelectedCols->TObjectList::Items(I))) FShiftSelectedCols->Delete(I);
  if (!Live.count(FAnchor)) FAnchor = nullptr;
  if (!Live.count(FShiftCol)) FShiftCol = nullptr;
  // Columns may have been moved, and AddInOrder and SelectionToGridRect depend on the order by
  // index.
  Sort(CompareColumnIndexEh);
}

// Drops the references held here to a column: both lists, the anchor and the range end. The
// selection kind is not touched, even if the list becomes empty; UpdateState settles that.
void TDBGridEhSelectionCols::ForgetColumn(TColumnEh* ACol) {
  Remove(ACol);
  FShiftSelectedCols->Remove(ACol);
  if (FAnchor == ACol) FAnchor = nullptr;
  if (FShiftCol == ACol) FShiftCol = nullptr;
}

TGridRect TDBGridEhSelectionCols::SelectionToGridRect() {
  if (!FGrid) return GridRectEh(-1, -1, -1, -1);
  // The list is sorted, so its first and last items are the outer columns. The result spans the
  // gaps too: columns 1 and 5 give everything from 1 to 5.
  const Integer Lo = Count() > 0 ? Items(0)->Index() : -1;
  const Integer Hi = Count() > 0 ? Items(Count() - 1)->Index() : -1;
  return GridRectEh(FGrid->DataToRawColumn(Lo), 0, FGrid->DataToRawColumn(Hi), FGrid->FullRowCount() - 1);
}

// ---- TDBGridEhSelectionRect -------------------------------------------------------------------------------------
TDBGridEhSelectionRect::TDBGridEhSelectionRect(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}

bool TDBGridEhSelectionRect::DataLinkActive() {
  return FGrid && FGrid->DataSource() && FGrid->DataSource()->DataSet() && FGrid->DataLink()->Active();
}

// Follows the data source without a test, so callers check DataLinkActive first. The order is that
// of the dataset, negative when A comes before B.
Integer TDBGridEhSelectionRect::CompareRows(const TBookmark& A, const TBookmark& B) {
  return DataSetCompareBookmarksEh(FGrid->DataSource()->DataSet(), A, B);
}

void TDBGridEhSelectionRect::Clear() {
  FAnchor = TDBCell{};
  FShiftCell = TDBCell{};
  if (FGrid) {
    FGrid->Invalidate();
    if (FGrid->Selection()) FGrid->Selection()->SelectionChanged();
  }
}

TBookmark TDBGridEhSelectionRect::TopRow() {
  if (!DataLinkActive()) throw EInvalidGridOperationEh("Error in TDBGridEhSelectionRect.GetTopRow");
  // The anchor may be the lower corner if the block was dragged upwards, so the rows are compared.
  // On a tie both TopRow and BottomRow return the anchor's row.
  return CompareRows(FAnchor.Row, FShiftCell.Row) <= 0 ? FAnchor.Row : FShiftCell.Row;
}

TBookmark TDBGridEhSelectionRect::BottomRow() {
  if (!DataLinkActive()) throw EInvalidGridOperationEh("Error in TDBGridEhSelectionRect.GetBottomRow");
  return CompareRows(FAnchor.Row, FShiftCell.Row) < 0 ? FShiftCell.Row : FAnchor.Row;
}

Integer TDBGridEhSelectionRect::LeftCol() {
  if (!DataLinkActive()) throw EInvalidGridOperationEh("Error in TDBGridEhSelectionRect.GetLeftCol");
  return std::min(FAnchor.Col, FShiftCell.Col);
}

Integer TDBGridEhSelectionRect::RightCol() {
  if (!DataLinkActive()) throw EInvalidGridOperationEh("Error in TDBGridEhSelectionRect.GetRightCol");
  return std::max(FAnchor.Col, FShiftCell.Col);
}

bool TDBGridEhSelectionRect::DataCellSelected(Integer DataCol, const TBookmark& DataRow) {
  if (!DataLinkActive()) throw EInvalidGridOperationEh("Error in function TDBGridEhSelectionRect.CellSelected");
  // Both ends count as inside. Rows are compared by bookmark, so the answer does not depend on
  // whether the block's corners are scrolled into view.
  return CompareRows(TopRow(), DataRow) <= 0 && CompareRows(BottomRow(), DataRow) >= 0 && LeftCol() <= DataCol &&
         DataCol <= RightCol();
}

void TDBGridEhSelectionRect::Assign(TDBGridEhSelectionRect* Source) {
  Clear();
  if (!Source) return;
  FAnchor = Source->FAnchor;
  FShiftCell = Source->FShiftCell;
}

void TDBGridEhSelectionRect::Select(Integer ACol, const TBookmark& ARow, bool AddSel) {
  TDBGridEhSelection* Sel = FGrid ? FGrid->Selection() : nullptr;
  // A block of one cell has the kind gstNon, and Clear then empties no store, so its anchor is
  // kept for the extension below.
  if (Sel && Sel->SelectionType() != gstRectangle) Sel->Clear();
  const TDBCell OldAnchor = FAnchor, OldShift = FShiftCell;
  // A column of -1 means there is no anchor yet; the cell then starts a block even when AddSel is
  // set.
  if (FAnchor.Col != -1 && AddSel) {
    FShiftCell = TDBCell{ACol, ARow};
  } else {
    FAnchor = TDBCell{ACol, ARow};
    FShiftCell = FAnchor;
  }
  if (!Sel) return;
  const bool SingleCell = FAnchor.Col == FShiftCell.Col && FAnchor.Row == FShiftCell.Row;
  // A single cell is not a selection. The kind falls back to gstNon while the anchor stays, ready
  // for the next extension.
  if (SingleCell) {
    if (Sel->SelectionType() == gstRectangle) Sel->SetSelectionType(gstNon);
  } else {
    Sel->SetSelectionType(gstRectangle);
  }
  if (!FGrid->HandleAllocated()) return;

  // Repaint only what changed between the old and the new block.
  Integer OldCol1 = OldAnchor.Col, OldCol2 = OldShift.Col;
  const bool OldSingle = OldAnchor.Col == OldShift.Col && OldAnchor.Row == OldShift.Row;
  const bool OldOneRowWide = OldAnchor.Row == OldShift.Row && OldAnchor.Col != OldShift.Col;
  const bool NewOneRowWide = FAnchor.Row == FShiftCell.Row && FAnchor.Col != FShiftCell.Col;
  if ((OldSingle && NewOneRowWide) || (OldOneRowWide && SingleCell)) {
    OldCol1 = 0;
    OldCol2 = FGrid->Columns()->Count() - 1;
  }
  const TRect OldR = CalcCellsRect(OldCol1, OldAnchor.Row, OldCol2, OldShift.Row);
  const TRect NewR = CalcCellsRect(FAnchor.Col, FAnchor.Row, FShiftCell.Col, FShiftCell.Row);
  auto Inval = [&](const TRect& R) {
    // Empty areas are skipped, and the zero asks Windows not to erase the background.
    if (R.Left < R.Right && R.Top < R.Bottom) InvalidateRect(FGrid->Handle(), &R, 0);
  };
  TRect Inter;
  // The overlap of both blocks keeps its look, so the four bands around it cover the rest of their
  // union. If a block grows from 0..30 to 0..50 at the same height, the right band 30..50 is the
  // one repainted.
  if (IntersectRects(OldR, NewR, Inter)) {
    const TRect U(std::min(OldR.Left, NewR.Left), std::min(OldR.Top, NewR.Top), std::max(OldR.Right, NewR.Right),
                  std::max(OldR.Bottom, NewR.Bottom));
    const TRect Bands[] = {TRect(U.Left, U.Top, Inter.Left, U.Bottom), TRect(Inter.Left, U.Top, Inter.Right, Inter.Top),
                           TRect(Inter.Right, U.Top, U.Right, U.Bottom),
                           TRect(Inter.Left, Inter.Bottom, Inter.Right, U.Bottom)};
    for (const TRect& B : Bands) {
      TRect Part;
      // The union can have corners that belong to neither block; cutting each band to the old and
      // the new block leaves them out.
      if (IntersectRects(B, OldR, Part)) Inval(Part);
      if (IntersectRects(B, NewR, Part)) Inval(Part);
    }
  } else {
    Inval(OldR);
    Inval(NewR);
  }
  // Growing a block does not change the kind, so SetSelectionType stays silent and the change is
  // reported here. Selecting the same cells again is not reported.
  if (OldAnchor.Col != FAnchor.Col || OldShift.Col != FShiftCell.Col || OldAnchor.Row != FAnchor.Row ||
      OldShift.Row != FShiftCell.Row)
    Sel->SelectionChanged();
}

// Gives the pixel area of a block whose corners may come in any order, or an empty rectangle when
// a corner is unset, the link is closed or the block cannot be placed.
TRect TDBGridEhSelectionRect::CalcCellsRect(Integer Col1, const TBookmark& Row1, Integer Col2,
                                            const TBookmark& Row2) {
  TRect Empty(0, 0, 0, 0);
  if (!DataLinkActive() || Col1 < 0 || Col2 < 0 || Row1.isEmpty() || Row2.isEmpty()) return Empty;
  if (Col1 > Col2) std::swap(Col1, Col2);
  TBookmark First = Row1, Last = Row2;
  if (CompareRows(First, Last) > 0) std::swap(First, Last);
  Integer R1 = -1, R2 = -1;
  TGridDataLinkEh* L = FGrid->DataLink();
  if (IMemTableEh* MT = ViewScrollTable(FGrid)) {
    R1 = MT->InstantReadIndexOfBookmark(First);
    R2 = MT->InstantReadIndexOfBookmark(Last);
  } else {
    TDataSet* DS = L->DataSet();
    const Integer N = L->RecordCount();
    if (N <= 0) return Empty;
    const Integer Old = L->ActiveRecord();
    // Reading a bookmark needs its record to be the active one, so the link is moved through the
    // buffer. The guard puts it back even if reading raises.
    auto Back = ScopeGuard([&] { L->SetActiveRecord(Old); });
    std::vector<TBookmark> Buf(static_cast<size_t>(N));
    for (Integer I = 0; I < N; ++I) {
      L->SetActiveRecord(I);
      Buf[size_t(I)] = DS->Bookmark();
    }
    for (Integer I = 0; I < N && (R1 < 0 || R2 < 0); ++I) {
      if (R1 < 0 && CompareRows(Buf[size_t(I)], First) == 0) R1 = I;
      if (R2 < 0 && CompareRows(Buf[size_t(I)], Last) == 0) R2 = I;
    }
    // A block that starts above the buffer is cut to its first row, and one that ends below it to
    // the last. With 10 buffered rows, a block reaching past both ends gives 0 and 9. An end above
    // the buffer leaves R2 at -1 and the result empty.
    if (R1 < 0) R1 = CompareRows(First, Buf.front()) < 0 ? 0 : N;
    if (R2 < 0 && CompareRows(Last, Buf.back()) > 0) R2 = N - 1;
  }
  if (R1 < 0 || R2 < 0) return Empty;
  // Record indexes count from the first data row; the offset turns them into grid rows.
  const Integer Off = FGrid->TopDataOffset();
  TRect R;
  FGrid->BoxRect(FGrid->DataToRawColumn(Col1), R1 + Off, FGrid->DataToRawColumn(Col2), R2 + Off, false, R);
  return R;
}

TGridRect TDBGridEhSelectionRect::SelectionToGridRect() {
  TGridRect R = GridRectEh(-1, -1, -1, -1);
  R.Left = FGrid->DataToRawColumn(LeftCol());
  R.Right = FGrid->DataToRawColumn(RightCol());
  TGridDataLinkEh* L = FGrid->DataLink();
  if (!L->Active()) return R;
  const TBookmark Top = TopRow(), Bottom = BottomRow();
  Integer T = -1, B = -1;
  if (IMemTableEh* MT = ViewScrollTable(FGrid)) {
    T = MT->InstantReadIndexOfBookmark(Top);
    B = MT->InstantReadIndexOfBookmark(Bottom);
  } else {
    TDataSet* DS = L->DataSet();
    const Integer Old = L->ActiveRecord();
    auto Back = ScopeGuard([&] { L->SetActiveRecord(Old); });
    // Finds the first buffered row not above the block and the last one not below it. If the
    // buffer holds records 20 to 29 and the block is 15 to 23, T is 0 and B is 3.
    for (Integer I = 0; I < L->RecordCount(); ++I) {
      L->SetActiveRecord(I);
      const TBookmark Bm = DS->Bookmark();
      if (T < 0 && CompareRows(Bm, Top) >= 0) T = I;
      if (CompareRows(Bm, Bottom) <= 0) B = I;
    }
  }
  // A block wholly above or below the buffer leaves B or T at -1. Both row bounds then stay -1,
  // which callers take as nothing to show.
  if (T >= 0 && B >= 0) {
    R.Top = T + FGrid->TopDataOffset();
    R.Bottom = B + FGrid->TopDataOffset();
  }
  return R;
}
