// Actions: commands with a caption, enabled/checked/visible state, hint, short cut and image that several
// clients (buttons, check boxes, tool buttons, edit buttons of the grid library) share through action
// links. An action list owns its actions (a layout nests them: "object ActionList1: TActionList ...
// object Action1: TAction"); while the program waits for input every action of a list in a shown form is
// updated (OnUpdate), and the short cut of an enabled action runs it when its form is active.
//
// A client keeps a link (TActionLink descendant) to its action. The link copies the action's properties
// into the client when they change, as long as the client still shows the action's value (the "linked"
// test), and executes the action for the client. Controls hold a TControlActionLink.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Controls.h"
#include "framework/rtl/Classes.h"

class TBasicAction;
class TCustomActionList;
class TCustomImageList;
class TBasicActionLink;

using TActionEvent = std::function<void(TBasicAction* Action, bool& Handled)>;

// ---- links ----------------------------------------------------------------------------------------------
class TBasicActionLink : public TObject {
  DECLARE_CLASS(TBasicActionLink, TObject)
 public:
  explicit TBasicActionLink(TObject* AClient);
  ~TBasicActionLink() override;
  TBasicAction* Action() const { return FAction; }
  virtual void SetAction(TBasicAction* Value);
  // Runs the action for AComponent (its ActionComponent while it runs); false when nothing ran.
  virtual bool Execute(TComponent* AComponent = nullptr);
  virtual bool Update();
  virtual bool IsOnExecuteLinked() { return true; }
  // Called by the action after any change of its properties.
  TNotifyEvent OnChange;

 protected:
  friend class TBasicAction;
  virtual void AssignClient(TObject* AClient) { (void)AClient; }
  virtual void Change();
  virtual void SetOnExecute(const TNotifyEvent& Value) { (void)Value; }
  TBasicAction* FAction = nullptr;
};

class TActionLink : public TBasicActionLink {
  DECLARE_CLASS(TActionLink, TBasicActionLink)
 public:
  explicit TActionLink(TObject* AClient) : TBasicActionLink(AClient) {}
  // Whether the client follows the action's property (the client's value equals the action's).
  virtual bool IsCaptionLinked();
  virtual bool IsCheckedLinked();
  virtual bool IsEnabledLinked();
  virtual bool IsGroupIndexLinked();
  virtual bool IsHelpContextLinked();
  virtual bool IsHintLinked();
  virtual bool IsImageIndexLinked();
  virtual bool IsShortCutLinked();
  virtual bool IsVisibleLinked();

  // The action's new values, passed on to the client (nothing here).
  virtual void SetAutoCheck(bool Value) { (void)Value; }
  virtual void SetCaption(const String& Value) { (void)Value; }
  virtual void SetChecked(bool Value) { (void)Value; }
  virtual void SetEnabled(bool Value) { (void)Value; }
  virtual void SetGroupIndex(Integer Value) { (void)Value; }
  virtual void SetHelpContext(THelpContext Value) { (void)Value; }
  virtual void SetHint(const String& Value) { (void)Value; }
  virtual void SetImageIndex(Integer Value) { (void)Value; }
  virtual void SetShortCut(TShortCut Value) { (void)Value; }
  virtual void SetVisible(bool Value) { (void)Value; }
};

// ---- actions --------------------------------------------------------------------------------------------
class TBasicAction : public TComponent {
  DECLARE_CLASS(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  // OnExecute (or the list's / application's handling); false when nobody handled it.
  virtual bool Execute();
  // OnUpdate; false when there is no handler.
  virtual bool Update();
  virtual bool HandlesTarget(TObject* Target) { (void)Target; return false; }
  virtual void ExecuteTarget(TObject* Target) { (void)Target; }
  virtual void UpdateTarget(TObject* Target) { (void)Target; }
  // The client that runs the action now (set by the links while they execute).
  TComponent* ActionComponent() const { return FActionComponent; }
  void SetActionComponent(TComponent* Value);
  void RegisterChanges(TBasicActionLink* Value);
  void UnRegisterChanges(TBasicActionLink* Value);
  Integer ClientCount() const { return Integer(FClients.size()); }
  TBasicActionLink* Clients(Integer Index) const { return FClients.at(size_t(Index)); }

  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
  // Internal: changes reach the links through Change.
  TNotifyEvent OnChange;

 protected:
  virtual void Change();
  void SetOnExecuteValue(const TNotifyEvent& Value);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  std::vector<TBasicActionLink*> FClients;

 private:
  TComponent* FActionComponent = nullptr;
};

// An action that belongs to an action list (its Category and position there).
class TContainedAction : public TBasicAction {
  DECLARE_CLASS(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;
  bool Execute() override;
  bool Update() override;
  TCustomActionList* ActionList() const { return FActionList; }
  void SetActionList(TCustomActionList* Value);
  const String& Category() const { return FCategory; }
  void SetCategory(const String& Value);
  Integer Index() const;
  void SetIndex(Integer Value);

  // Layouts nest actions under their list.
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override;

 private:
  friend class TCustomActionList;
  TCustomActionList* FActionList = nullptr;
  String FCategory;
};

class TCustomAction : public TContainedAction {
  DECLARE_CLASS(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* AOwner);
  bool Execute() override;
  void Assign(TPersistent* Source) override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value);
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value);
  const String& Hint() const { return FHint; }
  void SetHint(const String& Value);
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value);
  // Disabled when it has no OnExecute (and the list does not handle it).
  bool DisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool Value) { FDisableIfNoHandler = Value; }
  TCustomImageList* Images() const;
  // Whether the short cut runs the action now (enabled and, with a list, the list not suspended).
  bool HandleShortCut();

 private:
  String FCaption;
  String FHint;
  TShortCut FShortCut = 0;
  Integer FImageIndex = -1;
  Integer FGroupIndex = 0;
  THelpContext FHelpContext = 0;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FAutoCheck = false;
  bool FDisableIfNoHandler = true;
  bool FChecking = false;
};

class TAction : public TCustomAction {
  DECLARE_CLASS(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* AOwner) : TCustomAction(AOwner) {}
};

// ---- action lists ---------------------------------------------------------------------------------------
enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };
ENUM_TYPEINFO(TActionListState, asNormal, asSuspended, asSuspendedEnabled)

class TCustomActionList : public TComponent {
  DECLARE_CLASS(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* AOwner);
  ~TCustomActionList() override;

  Integer ActionCount() const { return Integer(FActions.size()); }
  TContainedAction* Actions(Integer Index) const;
  // The list's OnExecute / OnUpdate; true when they handled the action.
  virtual bool ExecuteAction(TBasicAction* Action);
  virtual bool UpdateAction(TBasicAction* Action);
  // Runs the enabled action whose short cut the key makes; true when one ran.
  bool IsShortCut(TWMKey& Message);
  // Updates every action (OnUpdate); the idle processing calls it for the lists of shown forms.
  void UpdateActions();
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TActionListState State() const { return FState; }
  void SetState(TActionListState Value);

  TActionEvent OnExecute;
  TActionEvent OnUpdate;
  TNotifyEvent OnChange;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

 protected:
  friend class TContainedAction;
  void AddAction(TContainedAction* Action);
  void RemoveAction(TContainedAction* Action);
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void Change();

 private:
  std::vector<TContainedAction*> FActions;
  TCustomImageList* FImages = nullptr;
  TActionListState FState = asNormal;
};

class TActionList : public TCustomActionList {
  DECLARE_CLASS(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* AOwner) : TCustomActionList(AOwner) {}
};

// Updates the actions of all action lists whose owner is a shown form (what the idle processing does).
void UpdateAllActions();
// Runs the action short cut of a key pressed in a control of Form; true when an action ran.
bool IsActionShortCut(TCustomForm* Form, TWMKey& Message);

// ---- the link of a control ------------------------------------------------------------------------------
// What a control does with the action's values; a control fills the callbacks it supports.
class TControlActionLink : public TActionLink {
  DECLARE_CLASS(TControlActionLink, TActionLink)
 public:
  explicit TControlActionLink(TObject* AClient);
  TControl* Client() const { return FClient; }

  bool IsCaptionLinked() override;
  bool IsEnabledLinked() override;
  bool IsHintLinked() override;
  bool IsVisibleLinked() override;
  bool IsHelpContextLinked() override;
  bool IsCheckedLinked() override;
  bool IsImageIndexLinked() override;
  bool IsGroupIndexLinked() override;
  void SetCaption(const String& Value) override;
  void SetEnabled(bool Value) override;
  void SetHint(const String& Value) override;
  void SetVisible(bool Value) override;
  void SetHelpContext(THelpContext Value) override;
  void SetChecked(bool Value) override;
  void SetImageIndex(Integer Value) override;
  void SetGroupIndex(Integer Value) override;

  // Checked / ImageIndex / GroupIndex of clients that have them.
  std::function<bool()> GetChecked;
  std::function<void(bool)> PutChecked;
  std::function<Integer()> GetImageIndex;
  std::function<void(Integer)> PutImageIndex;
  std::function<Integer()> GetGroupIndex;
  std::function<void(Integer)> PutGroupIndex;

 protected:
  void AssignClient(TObject* AClient) override;

 private:
  TControl* FClient = nullptr;
};

// The Action property of a control: the control owns one of these and forwards to it. On assignment the
// action's values are copied into the control (CheckDefaults keeps values the layout set).
class TControlActionSupport {
 public:
  explicit TControlActionSupport(TControl* Client) : FClient(Client) {}
  ~TControlActionSupport();
  TBasicAction* Action() const { return FLink ? FLink->Action() : nullptr; }
  void SetAction(TBasicAction* Value);
  TControlActionLink* Link() const { return FLink.get(); }
  // The client's Click: the action's OnExecute when the client has no OnClick of its own.
  bool ExecuteFor(TControl* Client, const TNotifyEvent& OnClick);
  // Clears the link when the action goes (call from the client's Notification).
  void Notification(TComponent* AComponent, TOperation Operation);
  // Called to let the client set up its link's extra callbacks.
  std::function<void(TControlActionLink*)> OnLinkCreated;
  // Copies the action's values; CheckDefaults keeps values the client already changed.
  void ActionChange(bool CheckDefaults);

 private:
  void DoActionChange(TObject* Sender);
  TControl* FClient;
  std::unique_ptr<TControlActionLink> FLink;
};
