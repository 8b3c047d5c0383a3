// Scrolling with the data set: a move of the record window by a few rows moves the painted rows and repaints
// only what changed; the vertical scroll bar moves records; the view position survives a re-query through a
// saved bookmark or key value.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/DBGridEh.h"

namespace {
void InvalidateBand(TCustomDBGridEh* Grid, const TRect& R) { ::InvalidateRect(Grid->Handle(), &R, false); }

TRect RowBand(TCustomDBGridEh* Grid, Integer ARow) {
  TRect R = Grid->CellRect(0, ARow, true);
  R.Left = 0;
  R.Right = Grid->ClientWidth();
  return R;
}
}  // namespace

void TCustomDBGridEh::DataSetScrolledBy(Integer Distance) {
  if (FDestroying || !DataLink()->Active()) return;
  if (!HandleAllocated()) return;
  if (GroupingRowsActive()) {
    // The rows are the group tree's: the current row follows the record, nothing scrolls with the data set.
    SyncGroupingRowWithDataSet();
    Invalidate();
    return;
  }
  // The detail panel belongs to the record it opened on.
  if (Distance != 0) CloseRowDetailPanel();
  const Integer OldRow = Row();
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
      if (Rows <= std::abs(Distance)) {
        Invalidate();
        if (FOptions.Contains(dgAlwaysShowEditor)) ShowEditor();
        return;
      }
      // The data rows move by whole rows; what they uncover, and the two current-row looks, repaint.
      TRect Area = RowBand(this, TopDataOffset());
      Area.Bottom = RowBand(this, RowCount() - 1).Bottom;
      ScrollWindowEx(Handle(), 0, -Distance * (FStdDefaultRowHeight + LW), &Area, &Area, nullptr, nullptr,
                     SW_INVALIDATE);
      ++FPixelScrollCount;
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
  if (UpdateLock() == 0) Update();
}

void TCustomDBGridEh::VertScrollBarMessage(Integer ScrollCode, Integer Pos) {
  if (UseExtendedScrolling() || !DataLink()->Active() || GroupingRowsActive()) {
    TCustomDBAxisGridEh::VertScrollBarMessage(ScrollCode, Pos);
    return;
  }
  TDataSet* DS = DataLink()->DataSet();
  switch (ScrollCode) {
    case SB_LINEUP: MoveBy(-(DataLink()->ActiveRecord() + 1)); break;
    case SB_LINEDOWN: MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord()); break;
    case SB_PAGEUP: MoveBy(-VisibleDataRowCount()); break;
    case SB_PAGEDOWN: MoveBy(VisibleDataRowCount()); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      if (DS->IsSequenced()) {
        if (ScrollCode == SB_THUMBPOSITION || VertScrollBar()->Tracking()) MoveBy(Pos - DS->RecNo());
      } else if (ScrollCode == SB_THUMBPOSITION) {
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
  const Integer A = DataLink()->ActiveRecord(), N = DataLink()->RecordCount();
  FLookedOffset = A - N / 2 + (N + 1) % 2;
  const Integer Middle = A - FLookedOffset;
  if (Middle > 0 && Middle < N) {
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
  if (!DS->BookmarkValid(FLockedBookmark)) return;
  DS->GotoBookmark(FLockedBookmark);
  MoveBy(FLookedOffset);
}

void TCustomDBGridEh::SaveVertPos(const String& FieldName) {
  FLookedKeyValue = Variant();
  FLookedOffset = 0;
  if (!DataLink()->Active()) return;
  TDataSet* DS = DataLink()->DataSet();
  const Integer A = DataLink()->ActiveRecord(), N = DataLink()->RecordCount();
  Integer Offset = A - N / 2 + (N + 1) % 2;
  const Integer Middle = A - Offset;
  if (!(Middle > 0 && Middle < N)) Offset = 0;
  // The record in the middle of the view is found again by its key; the current one by its distance.
  DS->DisableControls();
  auto Enable = ScopeGuard([&] { DS->EnableControls(); });
  const Integer Back = -DS->MoveBy(-Offset);
  FLookedOffset = Back;
  FLookedKeyValue = DS->FieldValues(FieldName);
  DS->MoveBy(Back);
}

void TCustomDBGridEh::RestoreVertPos(const String& KeyFieldNames) {
  if (!DataLink()->Active() || FLookedKeyValue.IsNull()) return;
  TDataSet* DS = DataLink()->DataSet();
  if (DS->Locate(KeyFieldNames, FLookedKeyValue, TLocateOptions())) MoveBy(FLookedOffset);
}

// Ctrl+' : the current cell takes the value the previous record holds in the same column.
void TCustomDBGridEh::SetValueFromPrevRecord() {
  if (!DataLink()->Active()) return;
  const Integer P = DataLink()->ActiveRecord();
  const Integer D = SelectedIndex();
  if (P == 0 || D < 0 || D >= Columns()->Count()) return;
  TColumnEh* Column = Columns()->Items(D);
  if (!FOptions.Contains(dgEditing) || ReadOnly() || !Column->Field()) return;
  Variant Value;
  String Text;
  {
    DataLink()->SetActiveRecord(P - 1);
    auto Back = ScopeGuard([&] { DataLink()->SetActiveRecord(P); });
    TField* F = Column->Field();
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
  if (EditorVisible() && InplaceEditor()) InplaceEditor()->SelectAll();
}
