/*
 * Runs the standard edit commands on an edit control and works out when they are enabled. Execute
 * and Update go through ControlExecuteAction, directly for a fixed Control or by way of
 * DispatchActionToFocus, which climbs from the focused control through its parents. A control is
 * asked by message first and tested with HandlesTarget after that, which rests on GetControl. The
 * subclasses supply the edit call in ExecuteTarget and the enabling condition in UpdateTarget.
 * Execute calls Update before it looks at Enabled, so it acts on the present selection and not on
 * an older state.
 */
#include "framework/controls/StdActns.h"

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Clipbrd.h"

IMPLEMENT_CLASS(TEditAction, TAction)
IMPLEMENT_CLASS(TEditCut, TEditAction)
IMPLEMENT_CLASS(TEditCopy, TEditAction)
IMPLEMENT_CLASS(TEditPaste, TEditAction)
IMPLEMENT_CLASS(TEditSelectAll, TEditAction)
IMPLEMENT_CLASS(TEditUndo, TEditAction)
IMPLEMENT_CLASS(TEditDelete, TEditAction)

// ---- the controls' side ------------------------------------------------------------------------------------
// A control answers CM_ACTIONEXECUTE / CM_ACTIONUPDATE (LParam: the action) with 1 when it ran or updated the
// action itself; otherwise it takes what names it as its target.
bool ControlExecuteAction(TControl* Control, TBasicAction* Action, bool Execute) {
  if (!Control || !Action) return false;
  if (Control->Perform(Execute ? CM_ACTIONEXECUTE : CM_ACTIONUPDATE, 0, LPARAM(Action)) != 0) return true;
  if (!Action->HandlesTarget(Control)) return false;
  if (Execute)
    Action->ExecuteTarget(Control);
  else
    Action->UpdateTarget(Control);
  return true;
}

bool DispatchActionToFocus(TBasicAction* Action, bool Execute) {
  if (!Action) return false;
  // When the window with the focus maps to no control, the walk starts from the screen's active
  // control instead.
  TControl* C = FindControl(GetFocus());
  if (!C && Screen) C = Screen->ActiveControl();
  for (; C; C = C->Parent())
    if (ControlExecuteAction(C, Action, Execute)) return true;
  return false;
}

// ---- the actions -------------------------------------------------------------------------------------------
TEditAction::~TEditAction() { SetControl(nullptr); }

// The free notification lets Notification clear FControl when the edit is destroyed before the
// action. The old edit is released before the pointer changes, and the destructor passes null to
// get the same release.
void TEditAction::SetControl(TCustomEdit* Value) {
  if (FControl == Value) return;
  if (FControl) FControl->RemoveFreeNotification(this);
  FControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TEditAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FControl) FControl = nullptr;
}

TCustomEdit* TEditAction::GetControl(TObject* Target) {
  auto* E = dynamic_cast<TCustomEdit*>(Target);
  if (!E) return nullptr;
  // A fixed Control is accepted with or without the focus and shuts out other edits. Without one
  // the edit must have the focus, so an edit met elsewhere is refused.
  if (FControl) return E == FControl ? E : nullptr;
  return E->Focused() ? E : nullptr;
}

bool TEditAction::HandlesTarget(TObject* Target) { return GetControl(Target) != nullptr; }

void TEditAction::UpdateTarget(TObject*) {}

bool TEditAction::Execute() {
  Update();
  if (!Enabled()) return false;
  // An OnExecute handler replaces the built-in edit command, just as OnUpdate replaces the search
  // for a target in Update.
  if (OnExecute) return TAction::Execute();
  if (FControl) return ControlExecuteAction(FControl, this, true);
  return DispatchActionToFocus(this, true);
}

bool TEditAction::Update() {
  if (OnUpdate) return TAction::Update();
  const bool Handled = FControl ? ControlExecuteAction(FControl, this, false) : DispatchActionToFocus(this, false);
  // Nothing to work on: the action cannot run.
  if (!Handled) SetEnabled(false);
  return Handled;
}

void TEditCut::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* E = GetControl(Target)) E->CutToClipboard();
}
void TEditCut::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  SetEnabled(E && E->SelLength() > 0 && !E->ReadOnly());
}

void TEditCopy::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* E = GetControl(Target)) E->CopyToClipboard();
}
void TEditCopy::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  SetEnabled(E && E->SelLength() > 0);
}

void TEditPaste::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* E = GetControl(Target)) E->PasteFromClipboard();
}
void TEditPaste::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  SetEnabled(E && !E->ReadOnly() && Clipboard()->HasFormat(CF_TEXT));
}

void TEditSelectAll::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* E = GetControl(Target)) E->SelectAll();
}
void TEditSelectAll::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  SetEnabled(E && !E->Text().isEmpty());
}

void TEditUndo::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* E = GetControl(Target)) E->Undo();
}
void TEditUndo::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  SetEnabled(E && E->CanUndo());
}

void TEditDelete::ExecuteTarget(TObject* Target) {
  if (TCustomEdit* E = GetControl(Target)) E->ClearSelection();
}
void TEditDelete::UpdateTarget(TObject* Target) {
  TCustomEdit* E = GetControl(Target);
  SetEnabled(E && E->SelLength() > 0 && !E->ReadOnly());
}

PUBLISHED_BEGIN(TEditAction)
  PUBLISH_PROPERTY(Control, &TEditAction::Control, &TEditAction::SetControl);
PUBLISHED_END

namespace {
// Initializing this constant registers the six concrete actions before main runs; the TEditAction
// base is not in the list.
const bool StdActnsRegistered = [] {
  RegisterClasses({TEditCut::StaticClass(), TEditCopy::StaticClass(), TEditPaste::StaticClass(),
                   TEditSelectAll::StaticClass(), TEditUndo::StaticClass(), TEditDelete::StaticClass()});
  return true;
}();
}  // namespace
