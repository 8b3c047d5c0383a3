// Scrolling with the data set: a move of the record window by a few rows moves the painted rows and repaints
// only what changed; the vertical scroll bar moves records; the view position survives a re-query through a
// saved bookmark or key value.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/DBGridEh.h"
#include "grid/DBSumLstEh.h"

namespace {
// The background is not erased, which avoids flicker as the rows paint over their own area.
void InvalidateBand(TCustomDBGridEh* Grid, const TRect& R) { ::InvalidateRect(Grid->Handle(), &R, false); }

// Takes the vertical extent from the row's first cell and stretches it over the client width, so a
// repaint covers all columns wherever the view is scrolled.
TRect RowBand(TCustomDBGridEh* Grid, Integer ARow) {
  TRect R = Grid->CellRect(0, ARow, true);
  R.Left = 0;
  R.Right = Grid->ClientWidth();
  return R;
}
// Scrolls the view so that the current row stands Offset rows below the top row, painting once at the end.
void ScrollCurrentRowTo(TCustomDBGridEh* Grid, Integer Offset) {
  Grid->LockPaint();
  auto Unlock = ScopeGuard([&] {
    Grid->UnlockPaint();
    Grid->Invalidate();
  });
  // Row 12 with an offset of 3 puts row 9 on top. Near the start the result is held at the first
  // row below the fixed ones.
  Grid->SafeSetTopRow(std::max(Grid->FixedRowCount(), Grid->Row() - Offset));
}

}  // namespace

// ---- view-scroll mode -------------------------------------------------------------------------------------------
IMemTableEh* TCustomDBGridEh::ViewScrollMemTable() {
  // Decides which of two modes applies, and most methods below branch on it. A non-null result
  // means the grid has a row for every record of the table's view; null means its rows show the
  // link's buffer of records, a window that moves over the data set.
  if (FDestroying || !DataLink() || !DataLink()->Active() || !TryUseMemTableInt()) return nullptr;
  TDBGridEhCenter* C = ActualCenter();
  if (!C || !C->TryUseViewScroll()) return nullptr;
  auto* MT = dynamic_cast<IMemTableEh*>(DataLink()->DataSet());
  // A table shown as a tree keeps the link's buffer: its node elements read the buffer's record.
  return MT && !MT->ViewIsTreeList() ? MT : nullptr;
}

bool TCustomDBGridEh::UseMemTableViewScroll() { return ViewScrollMemTable() != nullptr; }

// Gives the zero-based data row being read, or -1 with no active data. Outside view-scroll mode
// the front of FInstantReadStack overrides the active record, unless the stack is empty or that
// entry is negative.
Integer TCustomDBGridEh::CurDataRow() {
  if (!DataLink()->Active()) return -1;
  if (IMemTableEh* MT = GroupingRowsActive() ? nullptr : ViewScrollMemTable()) return MT->GetInstantReadCurRow();
  return FInstantReadStack.empty() || FInstantReadStack.front() < 0 ? DataLink()->ActiveRecord()
                                                                     : FInstantReadStack.front();
}

// Counts the records the rows stand for: the table's whole view in view-scroll mode, otherwise
// only those the link has buffered.
Integer TCustomDBGridEh::ShownRecordCount() {
  if (!DataLink()->Active()) return 0;
  if (IMemTableEh* MT = GroupingRowsActive() ? nullptr : ViewScrollMemTable()) return MT->InstantReadRowCount();
  return DataLink()->RecordCount();
}

// Keeps the grid registered with the table it currently scrolls, and with no other. Call it
// whenever the data set or the mode may have changed; repeated calls without a change do nothing.
void TCustomDBGridEh::UpdateViewEventReceiver() {
  TDataSet* DS = ViewScrollMemTable() ? DataLink()->DataSet() : nullptr;
  // The second test also catches a receiver left over after its data set pointer became null,
  // which then still has to be released.
  if (DS == FViewEventDataSet && (DS == nullptr) == (FViewEventReceiver == nullptr)) return;
  if (FViewEventDataSet && FViewEventReceiver)
    if (auto* Old = dynamic_cast<IMemTableEh*>(FViewEventDataSet)) Old->RemoveEventReceiver(FViewEventReceiver.get());
  FViewEventDataSet = nullptr;
  if (!DS) {
    FViewEventReceiver.reset();
    return;
  }
  // One receiver object serves successive tables: it is removed from the old one above and then
  // added to the new one.
  if (!FViewEventReceiver)
    FViewEventReceiver = std::make_unique<TMTViewEventCallbackEh>(
        [this](Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) {
          MTViewDataEvent(RowNum, Event, OldRowNum);
        },
        FViewEventDataSet);
  FViewEventDataSet = DS;
  DS->FreeNotification(FViewEventReceiver.get());
  dynamic_cast<IMemTableEh*>(DS)->AddEventReceiver(FViewEventReceiver.get());
}

// Applies a single change of the table's view to the grid's rows, so that row heights stay with
// their records without a rebuild. Record numbers count from 0 and become grid rows by adding the
// title offset. The totals are recalculated at the end for each kind of event.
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
  // The grid's row count can differ from the table's for a while, so numbers outside the present
  // rows are ignored.
  auto DataRowValid = [&](Integer R) { return R >= 0 && R + Off < RowCount(); };
  switch (EventType) {
    case mtRowInsertedEh:
      // The grid keeps one data row even when the table is empty, so the first record uses that
      // row and adds none.
      if (MT->InstantReadRowCount() > 1 && RecNum >= 0) {
        SetRowCount(RowCount() + 1);
        if (DataRowValid(RecNum)) {
          // The new row is appended and then moved into place. With one title row and 6 rows in
          // all, an insert at record 2 makes 7 rows and moves row 6 to row 3.
          MoveRow(RowCount() - 1, RecNum + Off);
          UpdateDataRowHeight(RecNum);
        }
      }
      break;
    case mtRowChangedEh:
      if (DataRowValid(RecNum)) UpdateDataRowHeight(RecNum);
      break;
    case mtRowDeletedEh:
      // The last remaining data row is not deleted, for the same reason.
      if (MT->InstantReadRowCount() > 0 && DataRowValid(RecNum) && RowCount() > Off + 1) DeleteRow(RecNum + Off);
      break;
    case mtRowMovedEh:
      if (DataRowValid(RecNum) && DataRowValid(OldRecNum)) MoveRow(OldRecNum + Off, RecNum + Off);
      break;
    case mtViewDataChangedEh: {
      const bool Was = FWholeGridChanged;
      FWholeGridChanged = true;
      auto Back = ScopeGuard([&] { FWholeGridChanged = Was; });
      CloseRowDetailPanel();
      // The row count comes first, as the heights are then computed for the rows that exist
      // afterwards.
      UpdateViewScrollRowCount();
      UpdateAllDataRowHeights();
      break;
    }
  }
  if (FSumList && FSumList->Active()) FSumList->SilentRecalcAll();
}

// Follows a move of the data set, where Distance is the number of records the link's window moved,
// positive towards the end. Grouped rows are just synchronised, view-scroll mode moves the current
// row, and the buffered mode shifts the painted pixels.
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
    if (MT->InstantReadRowCount() + TopDataOffset() != RowCount() && MT->InstantReadRowCount() > 0) UpdateRowCount();
    // Read before the synchronisation, which changes Row(), because the row that loses the current
    // look needs painting too.
    const Integer OldRow = Row();
    SyncCurrentRowWithDataSet();
    if (OldRow != Row()) {
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      if (OldRow >= TopDataOffset() && OldRow < RowCount()) InvalidateBand(this, RowBand(this, OldRow));
    }
    if (Row() >= TopDataOffset() && Row() < RowCount()) InvalidateBand(this, RowBand(this, Row()));
    UpdateScrollBars();
    if (GetFullFooterRowCount() > 0) {
      // The row after the last data row starts the footer, and the band is stretched down to the
      // bottom of the window.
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
  // The rows must be able to hold the active record and all buffered records before the current
  // row is set from the link.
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
    const Integer LW = FOptions.Contains(dgRowLines) ? GridLineWidth() : 0;
    if (Distance != 0) {
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideEditor();
      // Nothing of the old picture stays visible after so large a jump, so everything is repainted
      // instead of moved.
      if (Rows <= std::abs(Distance)) {
        Invalidate();
        if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
        return;
      }
      // The data rows move by whole rows; what they uncover, and the two current-row looks, repaint.
      TRect Area = RowBand(this, TopDataOffset());
      Area.Bottom = RowBand(this, RowCount() - 1).Bottom;
      // A positive distance moves the picture up: 2 records with a height of 17 and a line of 1
      // shift it by -36 pixels. Clipping to the data rows keeps titles and footers still.
      ScrollWindowEx(Handle(), 0, -Distance * (FStdDefaultRowHeight + LW), &Area, &Area, nullptr, nullptr,
                     SW_INVALIDATE);
      ++FPixelScrollCount;
      // The old current row was moved along with its highlight. Row 5 after a distance of 2 stands
      // at row 3, and that is where the highlight must be painted away.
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
  // Paints at once instead of waiting for the message loop, unless updates are locked.
  if (UpdateLock() == 0) Update();
}

// Serves the buffered mode, where scrolling means moving the active record; the other modes have
// real rows to scroll and use the base class.
void TCustomDBGridEh::VertScrollBarMessage(Integer ScrollCode, Integer Pos) {
  if (UseExtendedScrolling() || !DataLink()->Active() || GroupingRowsActive() || ViewScrollMemTable()) {
    TCustomDBAxisGridEh::VertScrollBarMessage(ScrollCode, Pos);
    return;
  }
  TDataSet* DS = DataLink()->DataSet();
  switch (ScrollCode) {
    // The target lies just outside the window, which forces it to move by one. With active record
    // 3 of 10 buffered, line up moves by -4 and line down by 7.
    case SB_LINEUP: MoveBy(-(DataLink()->ActiveRecord() + 1)); break;
    case SB_LINEDOWN: MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord()); break;
    case SB_PAGEUP: MoveBy(-VisibleDataRowCount()); break;
    case SB_PAGEDOWN: MoveBy(VisibleDataRowCount()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (DS->IsSequenced()) {
        // In a sequenced data set the thumb position is a record number, so the difference to
        // RecNo is the distance.
        if (ScrollCode == SB_THUMBPOSITION || VertScrollBar()->Tracking()) MoveBy(Pos - DS->RecNo());
      } else if (ScrollCode == SB_THUMBPOSITION) {
        // Without record numbers the bar has just five positions: the ends go to the first and
        // last record, 1 and 3 move a page, and 2 changes nothing.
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
  // Going through the middle record brings back the window as well as the record. With 10 buffered
  // and record 7 active the offset is 7 - 5 + 1 = 3, so record 4 is bookmarked; with 5 buffered
  // the middle is record 2.
  FLookedOffset = A - N / 2 + (N + 1) % 2;
  const Integer Middle = A - FLookedOffset;
  if (Middle > 0 && Middle < N) {
    DataLink()->SetActiveRecord(Middle);
    // The active record is switched only while the bookmark is read, and the guard restores it
    // even on an exception.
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
  // A record that was deleted or filtered out leaves the view where it is.
  if (!BookmarkInVisibleView(FLockedBookmark)) return;
  if (ViewScrollMemTable()) {
    DS->GotoBookmark(FLockedBookmark);
    ScrollCurrentRowTo(this, FLookedOffset);
    return;
  }
  DS->GotoBookmark(FLockedBookmark);
  MoveBy(FLookedOffset);
}

bool TCustomDBGridEh::BookmarkInVisibleView(const TBookmark& Bookmark) {
  if (!DataLink()->Active()) return false;
  if (auto* MT = TryUseMemTableInt() ? dynamic_cast<IMemTableEh*>(DataLink()->DataSet()) : nullptr)
    return MT->BookmarkInVisibleView(Bookmark);
  return DataLink()->DataSet()->BookmarkValid(Bookmark);
}

// Does the same as SaveBookmark by a field value, for cases where a bookmark would not survive
// reopening the data.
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
  // MoveBy returns the distance really covered, which may be shorter at the start of the data. Its
  // negative is both the way back and the offset to save.
  const Integer Back = -DS->MoveBy(-Offset);
  FLookedOffset = Back;
  FLookedKeyValue = DS->FieldValues(FieldName);
  DS->MoveBy(Back);
}

// KeyFieldNames has to name the field whose value SaveVertPos stored. A null value counts as
// nothing saved, and a key that is no longer found leaves the position alone.
void TCustomDBGridEh::RestoreVertPos(const String& KeyFieldNames) {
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
  // With 10 visible rows the current row comes to stand 5 below the top.
  ScrollCurrentRowTo(this, std::max<Integer>(0, VisibleDataRowCount()) / 2);
}

// Ctrl+' : the current cell takes the value the previous record holds in the same column.
void TCustomDBGridEh::SetValueFromPrevRecord() {
  if (!DataLink()->Active()) return;
  IMemTableEh* MT = GroupingRowsActive() ? nullptr : ViewScrollMemTable();
  const Integer P = MT ? MT->GetInstantReadCurRow() : DataLink()->ActiveRecord();
  const Integer D = SelectedIndex();
  // Position 0 has no row before it, so nothing is copied there.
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
    // This guard must end with the block: the field is written further down, and by then the
    // current record has to be active again.
    auto Back = ScopeGuard([&] {
      if (MT)
        MT->InstantReadLeave();
      else
        DataLink()->SetActiveRecord(P);
    });
    TField* F = Column->Field();
    // A lookup field is set through its key fields, so their values are taken, while the text
    // stays the one it displays.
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
  // The copied text is selected, so typing replaces it straight away.
  if (EditorVisible() && InplaceEditor()) InplaceEditor()->SelectAll();
}
