// What the export, import and delete drivers read of the grid's selection.
#include "grid/DBGridEhImpExp.h"

TDBGridEhSelectionViewEh DBGridEhSelectionView(TCustomDBGridEh* Grid) {
  TDBGridEhSelectionViewEh V;
  (void)Grid;
  return V;
}

void DBGridEhClearSelection(TCustomDBGridEh* Grid) { (void)Grid; }
