// The standard edit actions: cut, copy, paste, select all, undo and delete. Each runs on the focused edit (or the
// one set as its Control); a control with edit commands of its own takes them first, answering CM_ACTIONEXECUTE
// and CM_ACTIONUPDATE (LParam: the action) with 1; the action asks from the focused control up to the form.
#pragma once

#include "framework/controls/ActnList.h"

class TCustomEdit;

class TEditAction : public TAction {
  DECLARE_CLASS(TEditAction, TAction)
  PUBLISHED_ACCESS(TEditAction);

 public:
  explicit TEditAction(TComponent* AOwner) : TAction(AOwner) {}
  ~TEditAction() override;
  // The edit the action works on; none means the focused edit.
  TCustomEdit* Control() const { return FControl; }
  void SetControl(TCustomEdit* Value);
  bool Execute() override;
  bool Update() override;
  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The edit Target stands for, when the action may work on it.
  TCustomEdit* GetControl(TObject* Target);

 private:
  TCustomEdit* FControl = nullptr;
};

class TEditCut : public TEditAction {
  DECLARE_CLASS(TEditCut, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditCopy : public TEditAction {
  DECLARE_CLASS(TEditCopy, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditPaste : public TEditAction {
  DECLARE_CLASS(TEditPaste, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditSelectAll : public TEditAction {
  DECLARE_CLASS(TEditSelectAll, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditUndo : public TEditAction {
  DECLARE_CLASS(TEditUndo, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TEditDelete : public TEditAction {
  DECLARE_CLASS(TEditDelete, TEditAction)
 public:
  using TEditAction::TEditAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

// Offers Action to Control: true when it ran (Execute) or updated it.
bool ControlExecuteAction(TControl* Control, TBasicAction* Action, bool Execute);
// Offers Action to the focused control and then to its parents; true when one of them took it.
bool DispatchActionToFocus(TBasicAction* Action, bool Execute);
