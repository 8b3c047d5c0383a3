// Scrolling with the data set: a move of the record window by a few rows moves the painted rows and repaints
// only what changed; the vertical scroll bar moves records; the view position survives a re-query through a
// saved bookmark or key value.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBSumLstEh.h"

namespace {
// Erasing is off, so whatever paints the band must cover it completely.
void InvalidateBand(TCustomDBGridEh* Grid, const TRect& R) { ::InvalidateRect(Grid->Handle(), &R, false); }

// Takes the vertical extent from the cell in column 0 and stretches it over the client width, so
// horizontal scrolling does not narrow the band.
TRect RowBand(TCustomDBGridEh* Grid, Integer ARow) {
  TRect R = Grid->CellRect(0, ARow, true);
  R.Left = 0;
  R.Right = Grid->ClientWidth();
  return R;
}
// Scrolls the view so that the current row stands Offset rows below the top row, painting once at the end.
void ScrollCurrentRowTo(TCustomDBGridEh* Grid, Integer Offset) {
  // The guard unlocks painting on each way out, and its Invalidate comes after the unlock so that
  // the one repaint sees the final top row.
  Grid->LockPaint();
  auto Unlock = ScopeGuard([&] {
    Grid->UnlockPaint();
    Grid->Invalidate();
  });
  // With one fixed row, current row 20 and Offset 5 give top row 15; current row 3 would give -2
  // and is held at 1, so the top row never lands among the fixed rows.
  Grid->SafeSetTopRow(std::max(Grid->FixedRowCount(), Grid->Row() - Offset));
}

}  // namespace

// ---- view-scroll mode -------------------------------------------------------------------------------------------
IMemTableEh* TCustomDBGridEh::ViewScrollMemTable() {
  // The one test for view-scroll mode: other methods branch on whether this is null. It must pass
  // before the cast, because DataLink() is only dereferenced once it is known to be there and
  // active.
  if (FDestroying || !DataLink() || !DataLink()->Active() || !TryUseMemTableInt()) return nullptr;
  TDBGridEhCenter* C = ActualCenter();
  if (!C || !C->TryUseViewScroll()) return nullptr;
  return dynamic_cast<IMemTableEh*>(DataLink()->DataSet());
}

bool TCustomDBGridEh::UseMemTableViewScroll() { return ViewScrollMemTable() != nullptr; }

// Fills the client area with records on demand. FFetchingRecords stops a fetch that leads back
// here from starting another, and the row height test also protects the division below.
void TCustomDBGridEh::FetchVisibleRecords() {
  IMemTableEh* MT = ViewScrollMemTable();
  if (FFetchingRecords || !MT || !HandleAllocated() || FStdDefaultRowHeight <= 0) return;
  FFetchingRecords = true;
  auto Back = ScopeGuard([&] { FFetchingRecords = false; });
  TGridAxisDataEh* Axis = VertAxis();
  const Integer Boundary = Axis->RolInClientBoundary(), Contra = Axis->ContraStart();
  // Rows end above the footers: as many records as fill the gap; rows end exactly there with the last one on
  // screen: the next record, so that the user can scroll on.
  if (Boundary < Contra)
    MT->FetchRecords((Contra - Boundary) / FStdDefaultRowHeight + 1);
  else if (Boundary == Contra && TopRow() + VisibleRowCount() >= RowCount())
    MT->FetchRecords(1);
}

// Gives a data row index counted from 0, or -1 without active data. Under grouping the memory
// table's row is left aside and the link's position answers; a stacked instant-read entry of 0 or
// more takes precedence over ActiveRecord.
Integer TCustomDBGridEh::CurDataRow() {
  if (!DataLink()->Active()) return -1;
  if (IMemTableEh* MT = GroupingRowsActive() ? nullptr : ViewScrollMemTable()) return MT->GetInstantReadCurRow();
  return FInstantReadStack.empty() || FInstantReadStack.front() < 0 ? DataLink()->ActiveRecord()
                                                                     : FInstantReadStack.front();
}

// The upper bound for data row indexes: the row dragging code compares with it before it reads a
// record, since the grid can have a data row with no record behind it.
Integer TCustomDBGridEh::ShownRecordCount() {
  if (!DataLink()->Active()) return 0;
  if (IMemTableEh* MT = GroupingRowsActive() ? nullptr : ViewScrollMemTable()) return MT->InstantReadRowCount();
  return DataLink()->RecordCount();
}

void TCustomDBGridEh::UpdateViewEventReceiver() {
  TDataSet* DS = ViewScrollMemTable() ? DataLink()->DataSet() : nullptr;
  // Nothing to do when the data set is unchanged and a receiver exists exactly when there is a
  // data set; repeated calls therefore do not register twice.
  if (DS == FViewEventDataSet && (DS == nullptr) == (FViewEventReceiver == nullptr)) return;
  // The old table must let go of the receiver before it is reset or handed to another table, or it
  // would keep a pointer to it.
  if (FViewEventDataSet && FViewEventReceiver)
    if (auto* Old = dynamic_cast<IMemTableEh*>(FViewEventDataSet)) Old->RemoveEventReceiver(FViewEventReceiver.get());
  FViewEventDataSet = nullptr;
  if (!DS) {
    FViewEventReceiver.reset();
    return;
  }
  // The receiver is created once and reused for later data sets. Its callback captures this grid,
  // which owns the receiver through FViewEventReceiver.
  if (!FViewEventReceiver)
    FViewEventReceiver = std::make_unique<TMTViewEventCallbackEh>(
        [this](Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) {
          MTViewDataEvent(RowNum, Event, OldRowNum);
        },
        FViewEventDataSet);
  FViewEventDataSet = DS;
  DS->FreeNotification(FViewEventReceiver.get());
  // The cast needs no null test: DS is only set when ViewScrollMemTable() has just made the same
  // cast successfully.
  dynamic_cast<IMemTableEh*>(DS)->AddEventReceiver(FViewEventReceiver.get());
}

// Turns a table event into the matching row operation, so that row heights and positions of
// untouched rows stay. RecNum and OldRecNum are data rows counted from 0; adding Off makes them
// grid rows.
void TCustomDBGridEh::MTViewDataEvent(Integer RecNum, TMTViewEventTypeEh EventType, Integer OldRecNum) {
  IMemTableEh* MT = ViewScrollMemTable();
  // The grouping and the columns' lookup caches hear the table through receivers of their own.
  if (!MT || GroupingRowsActive() || ComponentState().Contains(csLoading)) return;
  if (MT->ViewIsTreeList()) {
    // A tree's rows follow the data set's change notice that comes after the event.
    if (FOptionsEh.Contains(dghAutoFitRowHeight)) FUpdatingDataRowHeightsNeeded = true;
    return;
  }
  const Integer Off = TopDataOffset();
  // With Off 1 and RowCount 11, data rows 0 to 9 are valid.
  auto DataRowValid = [&](Integer R) { return R >= 0 && R + Off < RowCount(); };
  switch (EventType) {
    case mtRowInsertedEh:
      // The first record of an empty table adds no row: the deletion case below leaves one data
      // row standing, and that row serves the new record.
      if (MT->InstantReadRowCount() > 1 && RecNum >= 0) {
        // The grid grows first, then the new last row moves into place: from 5 rows with Off 1, an
        // insert at data row 2 makes 6 rows and moves row 5 to row 3. Growing first also lets an
        // append at data row 4 pass the range check.
        SetRowCount(RowCount() + 1);
        if (DataRowValid(RecNum)) {
          MoveRow(RowCount() - 1, RecNum + Off);
          UpdateDataRowHeight(RecNum);
        }
      }
      break;
    case mtRowChangedEh:
      if (DataRowValid(RecNum)) UpdateDataRowHeight(RecNum);
      break;
    case mtRowDeletedEh:
      // The last data row is never deleted, even when the table has become empty.
      if (MT->InstantReadRowCount() > 0 && DataRowValid(RecNum) && RowCount() > Off + 1) DeleteRow(RecNum + Off);
      break;
    case mtRowMovedEh:
      if (DataRowValid(RecNum) && DataRowValid(OldRecNum)) MoveRow(OldRecNum + Off, RecNum + Off);
      break;
    case mtViewDataChangedEh: {
      // The earlier value is put back rather than false, so a call nested in another whole-grid
      // change does not end the outer one's flag.
      const bool Was = FWholeGridChanged;
      FWholeGridChanged = true;
      auto Back = ScopeGuard([&] { FWholeGridChanged = Was; });
      CloseRowDetailPanel();
      // The row count comes before the heights, which are then computed for the rows the view has
      // now.
      UpdateViewScrollRowCount();
      UpdateAllDataRowHeights();
      break;
    }
  }
  // Totals follow any event that gets this far, including one whose row index was out of range;
  // the tree case has already returned.
  if (FSumList && FSumList->Active()) FSumList->SilentRecalcAll();
}

// Distance counts the records by which the window moved: positive means forward, so the painted
// rows go up. Zero means the window stayed, though the current record within it may have changed.
void TCustomDBGridEh::DataSetScrolledBy(Integer Distance) {
  if (FDestroying || !DataLink()->Active()) return;
  if (!HandleAllocated()) return;
  if (GroupingRowsActive()) {
    // The rows are the group tree's: the current row follows the record, nothing scrolls with the data set.
    SyncGroupingRowWithDataSet();
    Invalidate();
    return;
  }
  if (IMemTableEh* MT = ViewScrollMemTable()) {
    // Every record has its row: the current row follows the record and the grid scrolls it into view itself.
    if (Distance != 0) CloseRowDetailPanel();
    // An empty table is left out of the comparison, since the grid's remaining data row would
    // otherwise always look like a mismatch.
    if (MT->InstantReadRowCount() + TopDataOffset() != RowCount() && MT->InstantReadRowCount() > 0) UpdateRowCount();
    // Read after the row count update, so only a change caused by following the record counts as a
    // move of the current row.
    const Integer OldRow = Row();
    SyncCurrentRowWithDataSet();
    if (OldRow != Row()) {
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      if (OldRow >= TopDataOffset() && OldRow < RowCount()) InvalidateBand(this, RowBand(this, OldRow));
    }
    if (Row() >= TopDataOffset() && Row() < RowCount()) InvalidateBand(this, RowBand(this, Row()));
    UpdateScrollBars();
    if (GetFullFooterRowCount() > 0) {
      // Row RowCount() is the first one past the data rows; stretching its band to the client
      // bottom covers all footer rows in one rectangle.
      TRect F = RowBand(this, RowCount());
      F.Bottom = ClientHeight();
      InvalidateBand(this, F);
    }
    if (OldRow != Row() && FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
    return;
  }
  // The detail panel belongs to the record it opened on.
  if (Distance != 0) CloseRowDetailPanel();
  const Integer OldRow = Row();
  // The row count is renewed when the active record has no row or the link holds more records than
  // there are data rows. With RowCount 11 and one title row there are 10 data rows, so active
  // record 10 already needs another.
  if (DataLink()->ActiveRecord() >= RowCount() - TopDataOffset() || RowCount() - TopDataOffset() <
                                                                         DataLink()->RecordCount())
    UpdateRowCount();
  else if (Distance != 0 && FOptionsEh.Contains(dghAutoFitRowHeight))
    UpdateAllGridDataRowHeights();
  UpdateScrollBars();
  SyncCurrentRowWithDataSet();
  if (BackgroundDataShowing()) {
    Invalidate();
  } else {
    const Integer Rows = RowCount() - TopDataOffset();
    // The step from one row to the next includes the grid line only when row lines are drawn.
    const Integer LW = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    if (Distance != 0) {
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      // No painted row stays in view: with 10 data rows a move by 10 replaces them all, so
      // shifting pixels would gain nothing. The full repaint covers the footers too.
      if (Rows <= std::abs(Distance)) {
        Invalidate();
        if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
        return;
      }
      // The data rows move by whole rows; what they uncover, and the two current-row looks, repaint.
      TRect Area = RowBand(this, TopDataOffset());
      Area.Bottom = RowBand(this, RowCount() - 1).Bottom;
      // Area is both the scrolled and the clipping rectangle, which keeps titles and footers in
      // place. With rows 18 high and lines of 1, a Distance of 2 moves the pixels by -38, that is
      // upwards, and SW_INVALIDATE marks the uncovered strip for painting.
      ScrollWindowEx(Handle(), 0, -Distance * (FStdDefaultRowHeight + LW), &Area, &Area, nullptr, nullptr,
                     SW_INVALIDATE);
      ++FPixelScrollCount;
      // The old current row's highlight travelled with the pixels: painted at row 5, after a
      // Distance of 2 it stands at row 3, and that is the band to repaint.
      const Integer Moved = OldRow - Distance;
      if (Moved >= TopDataOffset() && Moved < RowCount()) InvalidateBand(this, RowBand(this, Moved));
    } else if (OldRow != Row() && OldRow >= TopDataOffset() && OldRow < RowCount()) {
      InvalidateBand(this, RowBand(this, OldRow));
    }
    if (Row() >= TopDataOffset() && Row() < RowCount()) InvalidateBand(this, RowBand(this, Row()));
    if (Distance != 0 && FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
  }
  if (GetFullFooterRowCount() > 0) {
    TRect F = RowBand(this, RowCount());
    F.Bottom = ClientHeight();
    InvalidateBand(this, F);
  }
  // Paints now instead of waiting for the message queue, so the uncovered rows show before the
  // next scroll step; a locked update leaves the painting pending.
  if (UpdateLock() == 0) Update();
}

void TCustomDBGridEh::VertScrollBarMessage(Integer ScrollCode, Integer Pos) {
  // The rows scroll as the grid's own; otherwise the bar moves the record.
  if (UseExtendedScrolling() || !DataLink()->Active() || !FSumList) {
    TCustomDBAxisGridEh::VertScrollBarMessage(ScrollCode, Pos);
    return;
  }
  TDataSet* DS = DataLink()->DataSet();
  switch (ScrollCode) {
    // Steps to the record just above the window, not merely to the previous one: from active
    // record 3 it moves by -4, which shifts the window by one.
    case SB_LINEUP: MoveBy(-(DataLink()->ActiveRecord() + 1)); break;
    // The mirror case: with 10 records and active record 3 it moves by 7, to the first record
    // below the window.
    case SB_LINEDOWN: MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord()); break;
    case SB_PAGEUP: MoveBy(-VisibleDataRowCount()); break;
    case SB_PAGEDOWN: MoveBy(VisibleDataRowCount()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // A sequenced data set has record numbers, so the thumb position is a record number:
      // releasing jumps to it, while tracking moves by the difference from the current number.
      if (FSumList->IsSequenced()) {
        if (ScrollCode == SB_THUMBPOSITION)
          FSumList->SetRecNo(Pos);
        else if (VertScrollBar()->Tracking())
          MoveBy(Pos - FSumList->RecNo());
      } else if (ScrollCode == SB_THUMBPOSITION) {
        // Without record numbers the bar has only rough positions: 0 and 4 are the ends, 1 and 3 a
        // page either way, and 2 leaves the record where it is. Tracking is ignored, so a drag
        // acts once, on release.
        switch (Pos) {
          case 0: DS->First(); break;
          case 1: MoveBy(-VisibleDataRowCount()); break;
          case 3: MoveBy(VisibleDataRowCount()); break;
          case 4: DS->Last(); break;
          default: break;
        }
      }
      break;
    case SB_TOP: DS->First(); break;
    case SB_BOTTOM: DS->Last(); break;
    default: break;
  }
}

// ---- keeping the view's place -------------------------------------------------------------------------------------
void TCustomDBGridEh::SaveBookmark() {
  FLockedBookmark.clear();
  FLookedOffset = 0;
  if (!DataLink()->Active()) return;
  if (ViewScrollMemTable()) {
    FLockedBookmark = DataLink()->DataSet()->Bookmark();
    FLookedOffset = Row() - TopRow();
    return;
  }
  const Integer A = DataLink()->ActiveRecord(), N = DataLink()->RecordCount();
  // For 10 records with record 3 active this is 3 - 5 + 1 = -1, so Middle is 4; for 9 records the
  // last term is 0 and Middle is again 4. Windows of one or two records give Middle 0 and fall
  // back to the current record.
  FLookedOffset = A - N / 2 + (N + 1) % 2;
  const Integer Middle = A - FLookedOffset;
  if (Middle > 0 && Middle < N) {
    // Only the link's active buffer changes, not the data set's own position, and the guard puts
    // it back even if reading the bookmark throws.
    DataLink()->SetActiveRecord(Middle);
    auto Back = ScopeGuard([&] { DataLink()->SetActiveRecord(A); });
    FLockedBookmark = DataLink()->DataSet()->Bookmark();
  } else {
    FLookedOffset = 0;
    FLockedBookmark = DataLink()->DataSet()->Bookmark();
  }
}

void TCustomDBGridEh::RestoreBookmark() {
  if (!DataLink()->Active() || DataLink()->DataSet()->IsEmpty() || FLockedBookmark.isEmpty()) return;
  TDataSet* DS = DataLink()->DataSet();
  // A record that was deleted or filtered out since the save has no place to return to, so the
  // data set stays where it is.
  if (!BookmarkInVisibleView(FLockedBookmark)) return;
  if (ViewScrollMemTable()) {
    DS->GotoBookmark(FLockedBookmark);
    // Must follow GotoBookmark, because the new top row is computed from the current row.
    ScrollCurrentRowTo(this, FLookedOffset);
    return;
  }
  DS->GotoBookmark(FLockedBookmark);
  // From the middle record back to the one that was current: an offset of -1 steps one record up.
  MoveBy(FLookedOffset);
}

bool TCustomDBGridEh::BookmarkInVisibleView(const TBookmark& Bookmark) {
  if (!DataLink()->Active()) return false;
  // The memory table is asked whenever it can be used, whether or not view-scroll mode is on.
  if (auto* MT = TryUseMemTableInt() ? dynamic_cast<IMemTableEh*>(DataLink()->DataSet()) : nullptr)
    return MT->BookmarkInVisibleView(Bookmark);
  return DataLink()->DataSet()->BookmarkValid(Bookmark);
}

// Same scheme as SaveBookmark, but with a field value in place of the bookmark, so the place can
// still be found after the data set is reopened. RestoreVertPos must be given the same fields.
void TCustomDBGridEh::SaveVertPos(const String& FieldName) {
  FLookedKeyValue = Variant();
  FLookedOffset = 0;
  if (!DataLink()->Active()) return;
  TDataSet* DS = DataLink()->DataSet();
  if (ViewScrollMemTable()) {
    FLookedKeyValue = DS->FieldValues(FieldName);
    FLookedOffset = Row() - TopRow();
    return;
  }
  const Integer A = DataLink()->ActiveRecord(), N = DataLink()->RecordCount();
  Integer Offset = A - N / 2 + (N + 1) % 2;
  const Integer Middle = A - Offset;
  if (!(Middle > 0 && Middle < N)) Offset = 0;
  // The record in the middle of the view is found again by its key; the current one by its distance.
  DS->DisableControls();
  auto Enable = ScopeGuard([&] { DS->EnableControls(); });
  // MoveBy returns how far it really went, which can be less than asked at either end of the data.
  // Using that result makes the way back exact and stores the true distance.
  const Integer Back = -DS->MoveBy(-Offset);
  FLookedOffset = Back;
  FLookedKeyValue = DS->FieldValues(FieldName);
  DS->MoveBy(Back);
}

void TCustomDBGridEh::RestoreVertPos(const String& KeyFieldNames) {
  // A null key marks that nothing was saved; a key that is no longer found leaves the position
  // unchanged.
  if (!DataLink()->Active() || FLookedKeyValue.IsNull()) return;
  TDataSet* DS = DataLink()->DataSet();
  if (!DS->Locate(KeyFieldNames, FLookedKeyValue, TLocateOptions())) return;
  if (ViewScrollMemTable())
    ScrollCurrentRowTo(this, FLookedOffset);
  else
    MoveBy(FLookedOffset);
}

void TCustomDBGridEh::CenterCurRowInView() {
  if (!ViewScrollMemTable()) return;
  // With 10 visible data rows the current row goes 5 below the top row; near the start, the limit
  // in ScrollCurrentRowTo leaves it higher.
  ScrollCurrentRowTo(this, std::max<Integer>(0, VisibleDataRowCount()) / 2);
}

void TCustomDBGridEh::CancelEditing() {
  if (!DataLink()->Active()) return;
  TDataSet* DS = DataLink()->DataSet();
  if (GroupingRowsActive() && DS->State() == dsInsert) {
    // A record being added at the end of its group: stepping back drops it when nothing was typed, and the
    // group row of the record before it becomes current.
    TGroupDataTreeNodeEh* N = CurGroupDataNode();
    // Prior stands in for Cancel only when the new record is the last of its group and the data
    // set is not at its end; other inserts are cancelled in the ordinary way.
    if (N && N->NodeType() == dntDataSetRecordEh && N->RecordNodeLastInGroup() && !DS->Eof()) {
      DS->Prior();
      if (!FInternalUpdatingDatasetPos) SyncGroupingRowWithDataSet();
      return;
    }
  }
  DS->Cancel();
}

// Ctrl+' : the current cell takes the value the previous record holds in the same column.
void TCustomDBGridEh::SetValueFromPrevRecord() {
  if (!DataLink()->Active()) return;
  IMemTableEh* MT = GroupingRowsActive() ? nullptr : ViewScrollMemTable();
  const Integer P = MT ? MT->GetInstantReadCurRow() : DataLink()->ActiveRecord();
  const Integer D = SelectedIndex();
  // Row 0 has no previous row to read. Outside view-scroll mode that means the first record of the
  // link's window, even if the data set has records before it.
  if (P <= 0 || D < 0 || D >= Columns()->Count()) return;
  TColumnEh* Column = Columns()->Items(D);
  if (!FOptions.Contains(dgEditing) || ReadOnly() || !Column->Field()) return;
  Variant Value;
  String Text;
  {
    // The previous record is read where it stands: the table's previous view row, or the link's previous buffer.
    if (MT)
      MT->InstantReadEnter(P - 1);
    else
      DataLink()->SetActiveRecord(P - 1);
    // The guard returns to the current record at the end of this block, before UpdateFieldValue
    // runs; otherwise the value would be written while the previous record is being read.
    auto Back = ScopeGuard([&] {
      if (MT)
        MT->InstantReadLeave();
      else
        DataLink()->SetActiveRecord(P);
    });
    TField* F = Column->Field();
    // A lookup field shows text from another table, so the value to copy is that of its key
    // fields, while Text still takes the displayed value.
    if (F->FieldKind() == fkLookup)
      Value = DataLink()->DataSet()->FieldValues(F->KeyFields());
    else
      Value = F->AsVariant();
    Text = VarToStr(F->AsVariant());
  }
  if (!Column->CanModify(true)) return;
  ClearSelectionIfNeeded();
  Column->UpdateFieldValue(Text, Value, false);
  ShowEditor();
  // Selecting the whole text lets the user type over the copied value at once.
  if (EditorVisible() && InplaceEditor()) InplaceEditor()->SelectAll();
}

void TCustomDBGridEh::ShowFindDialog(const String& Text, bool Modal) {
  if (TDBGridEhCenter* C = ActualCenter()) C->DataSetHandlerTextQuery(this, Text, String(), Modal);
}

// ---- moving records by dragging them in the indicator ------------------------------------------------------------
namespace {
// Pixels per tree level, used both to place the drop line and to turn the pointer's position back
// into a level.
constexpr Integer TreeStep = 18;

bool AnyModifierDown() { return GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0; }
}  // namespace

// Returns true when the press belongs to row dragging, even if CanStartDataRowMoving then refuses
// the drag. With CheckOnly nothing is changed, so it can be used to test a position.
bool TCustomDBGridEh::StartDataRowMoving(Integer X, Integer Y, bool CheckOnly) {
  if (!DataLink()->Active() || !FOptionsEh.Contains(dghRecordMoving) || FIndicatorOffset == 0) return false;
  const TGridCoord Cell = MouseCoord(X, Y);
  TDataSet* DS = DataLink()->DataSet();
  if (Cell.X < 0 || Cell.X >= FIndicatorOffset || Cell.Y < TopDataOffset() || Cell.Y >= RowCount()) return false;
  const Integer DataRow = Cell.Y - TopDataOffset();
  if ((DS->Eof() && DS->Bof()) || DataRow >= ShownRecordCount()) return false;
  TBookmark Bookmark;
  Integer Level = -1;
  {
    // Reads the row under the pointer without moving the data set; the guard ends the read before
    // any later test can return.
    InstantReadRecordEnter(DataRow);
    auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
    Bookmark = DS->Bookmark();
    if (IMemTableEh* MT = TreeViewTable()) Level = MT->ReadTreeNodeLevel();
  }
  // With selectable records only a selected row drags, and only without a key that would change the selection.
  if (CanSelectType(gstRecordBookmarks) && (FBookmarks->IndexOf(Bookmark) < 0 || AnyModifierDown())) return false;
  if (CheckOnly) return true;
  // Source and target start out equal, so releasing without moving changes nothing.
  // GetDataRowMoveTreeLevel compares with FMoveRowSour, so this must be set before the call below.
  FMoveRowSour = FMoveRowDest = Cell.Y;
  FMoveRowSourLevel = Level;
  FMoveBookmarkSour = Bookmark;
  if (!CanStartDataRowMoving(FMoveRowSour, FMoveRowDest, TPoint(X, Y))) return true;
  FDBGridEhState = dgsRowMoving;
  // The timer follows the pointer from here on, not from where it last moved before the press.
  FMoveMousePos = TPoint(X, Y);
  Repaint();
  FMoveRowLeftBounds = GetDataRowMoveTreeLevel(FMoveRowDest, TPoint(X, Y), FMoveRowDestLevel);
  ShowDataRowMoveLine();
  // Ticks every 60 milliseconds keep the view scrolling while the pointer rests at an edge and
  // sends no mouse moves.
  ControlGridTimer(true, 60);
  SetMouseCapture(true);
  return true;
}

// Returns the x position where the drop line starts and puts the level of the drop in TreeLevel;
// without a tree these are 0 and -1.
Integer TCustomDBGridEh::GetDataRowMoveTreeLevel(Integer ARow, const TPoint& Point, Integer& TreeLevel) {
  TreeLevel = -1;
  IMemTableEh* MT = TreeViewTable();
  if (!MT || VisibleColumns()->Count() == 0 || RowCount() <= TopDataOffset()) return 0;
  const Integer Row = std::clamp<Integer>(ARow, TopDataOffset(), RowCount() - 1);
  const Integer FirstCol = DataToRawColumn(VisibleColumns()->Items(0)->Index());
  // When the first data column is scrolled out to the left, the right edge of column 0 serves as
  // the origin of the tree.
  const Integer X0 = FirstCol >= LeftCol() ? CellRect(FirstCol, Row, true).Left : CellRect(0, Row, true).Right;
  Integer L = 1, P = -1, N = 1;
  if (Row - TopDataOffset() < ShownRecordCount()) {
    InstantReadRecordEnter(Row - TopDataOffset());
    auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
    L = MT->ReadTreeNodeLevel();
    P = MT->ReadPriorRowTreeLevel();
    N = std::max(1, MT->ReadNextRowTreeLevel());
  }
  Integer LineStart = X0 + TreeStep * L, Compare = LineStart;
  // On the dragged row itself the threshold is the next row's level, so moving the pointer
  // sideways can change the row's level without changing its place.
  if (Row >= FMoveRowSour) {
    Compare = X0 + TreeStep * N;
    if (Row > FMoveRowSour) {
      // Below the dragged row the drop goes after the row, so at the level of the node that follows it.
      P = L;
      L = N;
      LineStart = X0 + TreeStep * N;
    }
  }
  if (Point.X > Compare) {
    // The level follows the pointer but goes at most one deeper than the row above the drop. With
    // X0 20, P 2 and the pointer at 80, 60 / 18 gives 3, the cap is 3, and the line starts at 20 +
    // 54 = 74.
    L = std::min((Point.X - X0) / TreeStep, P + 1);
    LineStart = X0 + TreeStep * L;
  }
  TreeLevel = L;
  return LineStart;
}

void TCustomDBGridEh::TrackDataRowMoving(Integer X, Integer Y) {
  if (FDBGridEhState != dgsRowMoving) return;
  // Mirrors the pointer for right-to-left layout, as the level computation measures from the left:
  // in a width of 300, x 10 becomes 289.
  const TPoint P(UseRightToLeftAlignment() ? ClientWidth() - 1 - X : X, Y);
  Integer Row = MouseCoord(X, Y).Y;
  Integer Level = -1;
  Integer LineStart = GetDataRowMoveTreeLevel(Row < 0 ? FMoveRowDest : Row, P, Level);
  const Integer Off = TopDataOffset();
  const Integer FirstScrollable = std::max(Off, FixedRowCount());
  if (ViewScrollMemTable()) {
    const Integer ScrollTop = CellRect(0, TopRow(), true).Top;
    const Integer LastFull = TopRow() + VisibleRowCount() - 1;
    // Leaves early when the line would stay put, including a pointer held beyond the first or last
    // row that is already the target.
    if (LineStart == FMoveRowLeftBounds &&
        (Row == FMoveRowDest || (FMoveRowDest == FirstScrollable && Y < ScrollTop) ||
         (FMoveRowDest == RowCount() - 1 && Y >= ClientHeight())))
      return;
    if (Y < ScrollTop && FMoveRowDest != FirstScrollable) {
      // The view follows the pointer up or down one row per step.
      if (TopRow() > FirstScrollable) {
        SafeSetTopRow(TopRow() - 1);
        Update();
      }
      Row = TopRow();
    } else if (Y >= CellRect(0, LastFull, true).Top) {
      if (LastFull < RowCount() - 1) {
        SafeSetTopRow(TopRow() + 1);
        Update();
      }
      Row = std::min(RowCount() - 1, TopRow() + VisibleRowCount() - 1);
    }
    if (Row < Off) Row = FMoveRowDest;
    LineStart = GetDataRowMoveTreeLevel(Row, P, Level);
  } else {
    if (Row == FMoveRowDest && LineStart == FMoveRowLeftBounds) return;
    const TRect LastRow = CellRect(0, RowCount() - 1, true);
    if ((Row < 0 && Y >= LastRow.Bottom) || Y >= ClientHeight()) {
      // Past the last row: the buffer scrolls one record on and the drop goes onto the last row.
      GetGridMoveLineEh()->Hide();
      TDataSet* DS = DataLink()->DataSet();
      // The first move goes to the window's last record without scrolling, the second steps past
      // it, so the window shifts by just one record: of 10 records with 3 active, 6 and then 1.
      DS->MoveBy(DataLink()->RecordCount() - 1 - DataLink()->ActiveRecord());
      DS->MoveBy(1);
      Row = RowCount() - 1;
      Update();
    } else if (Row >= 0 && Row < Off) {
      GetGridMoveLineEh()->Hide();
      TDataSet* DS = DataLink()->DataSet();
      DS->MoveBy(-DataLink()->ActiveRecord());
      DS->MoveBy(-1);
      Row = Off;
      Update();
    } else if (Row < 0) {
      Row = FMoveRowDest;
    }
    LineStart = GetDataRowMoveTreeLevel(Row, P, Level);
  }
  // A changed target is first tried with CheckOnly. If it is refused, the last accepted target
  // stays, and that is where a release would drop.
  if ((Row != FMoveRowDest || Level != FMoveRowDestLevel) && !MoveDataRows(Row - Off, Level, true)) {
    ShowDataRowMoveLine();
    return;
  }
  FMoveRowDest = Row;
  FMoveRowDestLevel = Level;
  FMoveRowLeftBounds = LineStart;
  ShowDataRowMoveLine();
}

void TCustomDBGridEh::ShowDataRowMoveLine() {
  if (!HandleAllocated() || FMoveRowDest < TopDataOffset() || FMoveRowDest >= RowCount()) return;
  const TRect R = CellRect(0, FMoveRowDest, true);
  const TRect Data = DataRect();
  // The line lies under the target row when the drop goes after it: for a target below the source,
  // or for the same row moved to a shallower level. Otherwise it lies on the row's top edge.
  const bool Down = FMoveRowSour < FMoveRowDest ||
                    (FMoveRowSour == FMoveRowDest && FMoveRowDestLevel < FMoveRowSourLevel);
  FDataRowMoveLeftBoundary = std::max<Integer>(FMoveRowLeftBounds, R.Right);
  FDataRowMoveRightBoundary = std::min<Integer>(Data.Right, ClientWidth());
  const Integer Y = Down ? R.Bottom - 1 : R.Top;
  TPoint At(FDataRowMoveLeftBoundary, Y);
  if (UseRightToLeftAlignment()) At.X = ClientWidth() - FDataRowMoveRightBoundary;
  const Integer Len = std::max<Integer>(1, FDataRowMoveRightBoundary - FDataRowMoveLeftBoundary);
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  if (Line->Visible() && !Line->IsVert())
    Line->MoveToFor(ClientToScreen(At));
  else
    Line->StartShow(ClientToScreen(At), false, Len, this);
  FDataRowMoveVisible = !FDataRowMoveVisible;
}

void TCustomDBGridEh::StopDataRowMoving(Integer X, Integer Y, bool Accept) {
  ControlGridTimer(false, 0);
  TGridMoveLineEh* Line = GetGridMoveLineEh();
  if (Line->Visible()) Line->Hide();
  FDataRowMoveVisible = false;
  if (MouseCapture()) SetMouseCapture(false);
  const bool Moving = FDBGridEhState == dgsRowMoving;
  // Reset before the records move, so a tracking call that the move sets off returns at once.
  FDBGridEhState = dgsNormal;
  if (Moving && Accept && AcceptRowMove(FMoveRowSour, FMoveRowDest, TPoint(X, Y)) &&
      (FMoveRowDest != FMoveRowSour || FMoveRowDestLevel != FMoveRowSourLevel))
    MoveDataRows(FMoveRowDest - TopDataOffset(), FMoveRowDestLevel, false);
  Invalidate();
}

// The selected records move together; without a selection the record bookmarked at the press
// moves. A bookmark is used because row numbers can change while the view scrolls during the drag.
bool TCustomDBGridEh::MoveDataRows(Integer DataRow, Integer TreeLevel, bool CheckOnly) {
  if (FBookmarks && FBookmarks->Count() > 0) return DoMoveRecords(FBookmarks.get(), DataRow, TreeLevel, CheckOnly);
  TBMListEh Dragged;
  Dragged.Add(FMoveBookmarkSour);
  return DoMoveRecords(&Dragged, DataRow, TreeLevel, CheckOnly);
}

bool TCustomDBGridEh::DoMoveRecords(TBMListEh* BookmarkList, Integer DataRow, Integer TreeLevel, bool CheckOnly) {
  const Integer ToRecNo = DataRowToRecNo(DataRow);
  // An assigned handler replaces the default entirely and also receives the trial calls made
  // during dragging, so it must not move anything when CheckOnly is true.
  if (OnMoveRecords) return OnMoveRecords(this, BookmarkList, ToRecNo, TreeLevel, CheckOnly);
  return DefaultMoveDataRows(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
}

bool TCustomDBGridEh::DefaultMoveDataRows(TBMListEh* BookmarkList, Integer ToRecNo, Integer TreeLevel,
                                          bool CheckOnly) {
  if (!DataLink()->Active()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (auto* MT = TryUseMemTableInt() ? dynamic_cast<IMemTableEh*>(DS) : nullptr)
    return MT->MoveRecords(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
  if (!DataSource() || !DS) return false;
  // Any other data set moves its records through the handler registered for its class; the view keeps the
  // record in its middle where it was.
  const Integer A = DataLink()->ActiveRecord(), N = DataLink()->RecordCount();
  // The same middle formula as in SaveBookmark: 9 records with record 6 active give D 2 and the
  // middle record 4.
  const Integer D = A - N / 2 + (N + 1) % 2;
  Integer MiddleRecNo = -1;
  if (A - D >= 0 && A - D < N) {
    InstantReadRecordEnter(A - D);
    auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
    MiddleRecNo = DS->RecNo();
  }
  TDBGridEhCenter* C = ActualCenter();
  const bool Moved = C && C->MoveRecords(this, BookmarkList, ToRecNo, CheckOnly) != 0;
  // A trial call ends here, before the data set's position is touched.
  if (CheckOnly || !Moved) return Moved;
  if (MiddleRecNo > 0) {
    // Goes to the remembered record number first and then D records on, which brings the current
    // position back to its old distance from the middle.
    DS->SetRecNo(MiddleRecNo);
    DS->MoveBy(D);
  }
  return Moved;
}
