// The data grid's edit actions: the checks that say whether copy, paste, cut, delete and select all may run,
// and the actions themselves, which hand the current selection to the export and import drivers.
#include "framework/db/DBConsts.h"
#include "framework/graphics/Clipbrd.h"
#include "grid/DBGridEh.h"
#include "grid/DBGridEhImpExp.h"
#include "grid/GridLibLangConsts.h"

// ---- checks -----------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::CheckCopyAction() { return DataLink()->Active(); }

bool TCustomDBGridEh::CheckPasteAction() {
  if (!DataLink()->Active() || ReadOnly()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (!DS->CanModify()) return false;
  TClipboard* C = Clipboard();
  if (!C->HasFormat(Word(RegisterClipboardFormat("VCLDBIF"))) && !C->HasFormat(CF_TEXT)) return false;
  return DS->State() == dsInsert || AllowedOperations().Contains(alopUpdateEh);
}

bool TCustomDBGridEh::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

bool TCustomDBGridEh::CheckSelectAllAction() {
  return DataLink()->Active() && !DataLink()->DataSet()->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

bool TCustomDBGridEh::CheckDeleteAction() {
  if (!DataLink()->Active() || ReadOnly()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (DS->IsEmpty() || !DS->CanModify()) return false;
  switch (SelectionType()) {
    case gstRecordBookmarks:
    case gstAll: return AllowedOperations().Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns: return AllowedOperations().Contains(alopUpdateEh);
    case gstNon: return false;
  }
  return false;
}

bool TCustomDBGridEh::CanModifyData() {
  if (!DataLink()->Active()) return false;
  TDataSet* DS = DataLink()->DataSet();
  const TDBGridEhAllowedOperations Ops = AllowedOperations();
  return (Ops.Contains(alopUpdateEh) || DS->State() == dsInsert) &&
         (!DS->IsEmpty() || Ops.Contains(alopInsertEh) || Ops.Contains(alopAppendEh));
}

// ---- the work ---------------------------------------------------------------------------------------------------
// The export and import drivers do the work: six clipboard formats out, the richest one on the clipboard in.
void TCustomDBGridEh::CopySelectionToClipboard() {
  if (DataLink()->Active()) DBGridEhCopyToClipboard(this, false);
}

void TCustomDBGridEh::PasteFromClipboard() {
  if (CheckPasteAction()) DBGridEhPasteFromClipboard(this, false);
}

void TCustomDBGridEh::CutSelectionToClipboard() {
  if (CheckCutAction()) DBGridEhCutToClipboard(this, false);
}

void TCustomDBGridEh::DeleteSelectionData() {
  if (DataLink()->Active() && SelectionType() != gstNon) DBGridEhDeleteSelection(this, false);
}
