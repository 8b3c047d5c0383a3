// The data grid's edit actions: the checks that say whether copy, paste, cut, delete and select all may run,
// and the actions themselves, which hand the current selection to the export and import drivers.
#include <memory>

#include "framework/controls/StdActns.h"
#include "framework/db/DBConsts.h"
#include "framework/graphics/Clipbrd.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"

// ---- checks -----------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::CheckCopyAction() { return DataLink()->Active(); }

// The cheap state tests come first, and the dataset is touched only once the link is known to be
// active.
bool TCustomDBGridEh::CheckPasteAction() {
  if (!DataLink()->Active() || ReadOnly()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (!DS->CanModify()) return false;
  TClipboard* C = Clipboard();
  // Either format is enough. Windows returns the same identifier each time a format name is
  // registered, so asking again on every check is harmless, and registered identifiers fit in a
  // Word.
  if (!C->HasFormat(Word(RegisterClipboardFormat("VCLDBIF"))) && !C->HasFormat(CF_TEXT)) return false;
  // A record being inserted can take pasted values without the update permission; in other states
  // alopUpdateEh is required.
  return DS->State() == dsInsert || AllowedOperations().Contains(alopUpdateEh);
}

// Cutting needs everything that deleting needs, so a read-only grid or an empty selection refuses
// it although copying is still possible.
bool TCustomDBGridEh::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

// The order matters: the dataset is asked for its records only after the link has proved active.
bool TCustomDBGridEh::CheckSelectAllAction() {
  return DataLink()->Active() && !DataLink()->DataSet()->IsEmpty() && FAllowedSelections.Contains(gstAll);
}

bool TCustomDBGridEh::CheckDeleteAction() {
  if (!DataLink()->Active() || ReadOnly()) return false;
  TDataSet* DS = DataLink()->DataSet();
  if (DS->IsEmpty() || !DS->CanModify()) return false;
  // The kind of selection decides the permission. Selected records, or all of them, need
  // alopDeleteEh; a rectangle or whole columns need only alopUpdateEh. No selection means there is
  // nothing to delete.
  switch (SelectionType()) {
    case gstRecordBookmarks:
    case gstAll: return AllowedOperations().Contains(alopDeleteEh);
    case gstRectangle:
    case gstColumns: return AllowedOperations().Contains(alopUpdateEh);
    case gstNon: return false;
  }
  return false;
}

// ---- the work ---------------------------------------------------------------------------------------------------
// The export and import drivers do the work (registered by grid/exchange/): six clipboard formats out, the richest
// one on the clipboard in.
void TDBGridEhClipboardEh::CopyToClipboard(TCustomDBGridEh*, bool) {}
// While no driver is registered these empty bodies run, so an action can pass its checks and still
// change nothing.
void TDBGridEhClipboardEh::PasteFromClipboard(TCustomDBGridEh*, bool) {}
void TDBGridEhClipboardEh::CutToClipboard(TCustomDBGridEh*, bool) {}
void TDBGridEhClipboardEh::DeleteSelection(TCustomDBGridEh*, bool) {}

namespace {
// The object is built on the first call, so a driver can register itself during static
// initialisation whatever order the files are initialised in. The pointer starts out filled, which
// is why callers use it without a null test.
std::unique_ptr<TDBGridEhClipboardEh>& RegisteredClipboard() {
  static std::unique_ptr<TDBGridEhClipboardEh> C = std::make_unique<TDBGridEhClipboardEh>();
  return C;
}
}  // namespace

// Takes ownership of Clipboard and destroys the previous driver. Null brings back the do-nothing
// base object, which keeps the pointer filled.
void RegisterDBGridEhClipboard(TDBGridEhClipboardEh* Clipboard) {
  RegisteredClipboard().reset(Clipboard ? Clipboard : new TDBGridEhClipboardEh);
}

// The pointer is borrowed and becomes invalid at the next registration, so fetch it for each use
// instead of storing it.
TDBGridEhClipboardEh* DBGridEhClipboard() { return RegisteredClipboard().get(); }

void TCustomDBGridEh::CopySelectionToClipboard() {
  if (DataLink()->Active()) DBGridEhClipboard()->CopyToClipboard(this, false);
}

void TCustomDBGridEh::PasteFromClipboard() {
  if (CheckPasteAction()) DBGridEhClipboard()->PasteFromClipboard(this, false);
}

void TCustomDBGridEh::CutSelectionToClipboard() {
  if (CheckCutAction()) DBGridEhClipboard()->CutToClipboard(this, false);
}

void TCustomDBGridEh::DeleteSelectionData() {
  if (DataLink()->Active() && SelectionType() != gstNon) DBGridEhClipboard()->DeleteSelection(this, false);
}

// ---- the standard edit actions ------------------------------------------------------------------------------------
namespace {
// Ties one standard action class to the grid option that permits it, the check that enables it and
// the code that runs it. Check is a pointer to a grid method; Run is a plain function, so its
// lambdas cannot capture anything.
struct TGridEditActionRow {
  TClass ActionClass;
  TGridEditActionEh Member;
  bool (TCustomDBGridEh::*Check)();
  void (*Run)(TCustomDBGridEh* Grid);
};

const TGridEditActionRow* GridEditActionRow(TBasicAction* Action) {
  static const TGridEditActionRow Rows[] = {
      {TEditCopy::StaticClass(), geaCopyEh, &TCustomDBGridEh::CheckCopyAction,
       [](TCustomDBGridEh* G) { DBGridEhClipboard()->CopyToClipboard(G, false); }},
      {TEditPaste::StaticClass(), geaPasteEh, &TCustomDBGridEh::CheckPasteAction,
       [](TCustomDBGridEh* G) { DBGridEhClipboard()->PasteFromClipboard(G, false); }},
      {TEditCut::StaticClass(), geaCutEh, &TCustomDBGridEh::CheckCutAction,
       [](TCustomDBGridEh* G) { DBGridEhClipboard()->CutToClipboard(G, false); }},
      {TEditSelectAll::StaticClass(), geaSelectAllEh, &TCustomDBGridEh::CheckSelectAllAction,
       [](TCustomDBGridEh* G) { G->Selection()->SelectAll(); }},
      {TEditDelete::StaticClass(), geaDeleteEh, &TCustomDBGridEh::CheckDeleteAction,
       [](TCustomDBGridEh* G) { DBGridEhClipboard()->DeleteSelection(G, false); }},
  };
  // Descendants of a standard action match as well, and the first matching row wins. If a row is
  // ever added for a class derived from another row's class, it must stand before that row. A null
  // action matches nothing.
  for (const TGridEditActionRow& R : Rows)
    if (Action && Action->ClassType()->InheritsFrom(R.ActionClass)) return &R;
  return nullptr;
}

}  // namespace

// The standard edit actions reach the focused grid as CM_ACTIONEXECUTE and CM_ACTIONUPDATE; the data link may
// take them first. Answers 1 when the grid ran or updated the action.
LRESULT DBGridEhEditActionMessage(TCustomDBGridEh* Grid, TMessage& Message) {
  auto* Action = reinterpret_cast<TBasicAction*>(Message.LParam);
  // Every message other than CM_ACTIONEXECUTE is treated as an update, so only the two action
  // messages should be routed here.
  const bool Execute = Message.Msg == CM_ACTIONEXECUTE;
  const bool Handled = Execute ? Grid->DataLink()->ExecuteAction(Action) : Grid->DataLink()->UpdateAction(Action);
  // Returns 1 if the data link took the action, and 0 if it did not and the grid lacks the focus,
  // leaving the action for another target.
  if (Handled || !Grid->Focused()) return Handled;
  const TGridEditActionRow* R = GridEditActionRow(Action);
  if (!R || !Grid->EditActions().Contains(R->Member)) return 0;
  if (!Execute) {
    auto* A = dynamic_cast<TCustomAction*>(Action);
    if (!A) return 0;
    // The update counts as handled even when the check fails, because disabling the action is
    // itself the answer.
    A->SetEnabled((Grid->*R->Check)());
    return 1;
  }
  // The check is repeated at execution, since the selection, the dataset or the clipboard may have
  // changed after the last update.
  if (!(Grid->*R->Check)()) return 0;
  R->Run(Grid);
  return 1;
}
