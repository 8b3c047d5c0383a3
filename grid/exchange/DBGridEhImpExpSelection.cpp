// What the export, import and delete drivers read of the grid's selection: a copy taken once per run, so
// that moving through the records (which may change the selection's own lists) does not disturb the walk.
#include "grid/exchange/DBGridEhImpExp.h"

TDBGridEhSelectionViewEh DBGridEhSelectionView(TCustomDBGridEh* Grid) {
  TDBGridEhSelectionViewEh V;
  TDBGridEhSelection* S = Grid ? Grid->Selection() : nullptr;
  if (!S) return V;
  V.SelectionType = S->SelectionType();
  switch (V.SelectionType) {
    case gstRecordBookmarks:
      for (Integer i = 0; i < S->Rows()->Count(); ++i) V.Rows.push_back(S->Rows()->Items(i));
      break;
    case gstRectangle:
      V.TopRow = S->Rect()->TopRow();
      V.BottomRow = S->Rect()->BottomRow();
      V.LeftCol = S->Rect()->LeftCol();
      V.RightCol = S->Rect()->RightCol();
      break;
    case gstColumns:
      for (Integer i = 0; i < S->Columns()->Count(); ++i) V.Columns.push_back(S->Columns()->Items(i));
      break;
    default:
      break;
  }
  return V;
}

void DBGridEhClearSelection(TCustomDBGridEh* Grid) {
  if (Grid && Grid->Selection()) Grid->Selection()->Clear();
}
