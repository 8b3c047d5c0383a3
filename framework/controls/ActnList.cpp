// Actions, action lists and the links that tie controls to them.
#include "framework/controls/ActnList.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QPointer>

#include <algorithm>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdActns.h"
#include "framework/graphics/ImgList.h"
#include "framework/rtl/ScopeGuard.h"

IMPLEMENT_CLASS(TBasicActionLink, TObject)
IMPLEMENT_CLASS(TActionLink, TBasicActionLink)
IMPLEMENT_CLASS(TControlActionLink, TActionLink)
IMPLEMENT_CLASS(TBasicAction, TComponent)
IMPLEMENT_CLASS(TContainedAction, TBasicAction)
IMPLEMENT_CLASS(TCustomAction, TContainedAction)
IMPLEMENT_CLASS(TAction, TCustomAction)
IMPLEMENT_CLASS(TCustomActionList, TComponent)
IMPLEMENT_CLASS(TActionList, TCustomActionList)

PUBLISHED_BEGIN(TCustomAction)
PUBLISH_PROPERTY(AutoCheck, &TCustomAction::AutoCheck, &TCustomAction::SetAutoCheck).Default(false);
PUBLISH_PROPERTY(Caption, &TCustomAction::Caption, &TCustomAction::SetCaption);
PUBLISH_PROPERTY(Category, &TContainedAction::Category, &TContainedAction::SetCategory);
// The value given to Default repeats the initial value of the field in the class, such as -1 for
// ImageIndex and true for Enabled. Change the two together.
PUBLISH_PROPERTY(Checked, &TCustomAction::Checked, &TCustomAction::SetChecked).Default(false);
PUBLISH_PROPERTY(DisableIfNoHandler, &TCustomAction::DisableIfNoHandler, &TCustomAction::SetDisableIfNoHandler)
    .Default(true);
PUBLISH_PROPERTY(Enabled, &TCustomAction::Enabled, &TCustomAction::SetEnabled).Default(true);
PUBLISH_PROPERTY(GroupIndex, &TCustomAction::GroupIndex, &TCustomAction::SetGroupIndex).Default(0);
PUBLISH_PROPERTY(HelpContext, &TCustomAction::HelpContext, &TCustomAction::SetHelpContext).Default(0);
PUBLISH_PROPERTY(Hint, &TCustomAction::Hint, &TCustomAction::SetHint);
PUBLISH_PROPERTY(ImageIndex, &TCustomAction::ImageIndex, &TCustomAction::SetImageIndex).Default(-1);
PUBLISH_PROPERTY(ShortCut, &TCustomAction::ShortCut, &TCustomAction::SetShortCut).Default(TShortCut(0));
PUBLISH_PROPERTY(Visible, &TCustomAction::Visible, &TCustomAction::SetVisible).Default(true);
PUBLISH_EVENT(OnExecute);
PUBLISH_EVENT(OnUpdate);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomActionList)
PUBLISH_PROPERTY(Images, &TCustomActionList::Images, &TCustomActionList::SetImages);
PUBLISH_PROPERTY(State, &TCustomActionList::State, &TCustomActionList::SetState).Default(asNormal);
PUBLISH_EVENT(OnChange);
PUBLISH_EVENT(OnExecute);
PUBLISH_EVENT(OnUpdate);
PUBLISHED_END

namespace {
// The lambda runs during static initialization. The constant exists only to give the call a place.
const bool ActnListRegistered = [] {
  RegisterClasses({TAction::StaticClass(), TActionList::StaticClass()});
  return true;
}();

// A function-local static is built on first use, so a list constructed during another file's
// static initialization still finds it. The pointers are not owned: the constructor of a list adds
// it and the destructor takes it out.
std::vector<TCustomActionList*>& AllLists() {
  static std::vector<TCustomActionList*> lists;
  return lists;
}

// Updates the actions when the event loop is about to wait (the platform's idle processing), and looks
// for action short cuts before a key reaches the focused control.
class TActionHooks : public QObject {
 public:
  // Each action and list constructor calls this. Until the application object exists it does
  // nothing, and a later constructor tries again; after that the static pointer keeps the filter
  // from being installed twice. The application is its parent and deletes it.
  static void Ensure() {
    static TActionHooks* hooks = nullptr;
    if (hooks || !QCoreApplication::instance()) return;
    hooks = new TActionHooks;
    hooks->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(hooks);
    if (auto* d = QAbstractEventDispatcher::instance())
      QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, hooks, [] { UpdateAllActions(); });
  }

 protected:
  bool eventFilter(QObject* Object, QEvent* Event) override {
    if (Event->type() != QEvent::KeyPress || AllLists().empty()) return false;
    auto* w = qobject_cast<QWidget*>(Object);
    // An application-wide filter sees the same key press for several objects, and an ignored key
    // travels on to the parent widgets. Accepting only the focused widget of the active window
    // makes one press look up its short cut there and not again on the way up.
    if (!w || !w->isActiveWindow() || w != QApplication::focusWidget()) return false;
    auto* e = static_cast<QKeyEvent*>(Event);
    const Word vk = controls_detail::QtKeyToVK(e);
    // A modifier pressed alone forms no short cut; it counts only together with the key that
    // follows.
    if (!vk || vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU) return false;
    TWinControl* c = FindControlOfWidget(w);
    if (!c) return false;
    TCustomForm* form = GetParentForm(c);
    if (!form) return false;
    // Builds the key data of a Windows key message: repeat count 1 in the low word and the Alt
    // flag in the high word, where KF_ALTDOWN (0x2000) becomes 0x20000000. Ctrl and Shift have no
    // bit there, so the modifiers are recorded separately before the short cut is looked up.
    LongInt keyData = 1;
    if (e->modifiers() & Qt::AltModifier) keyData |= LongInt(KF_ALTDOWN) << 16;
    controls_detail::SetCurrentModifiers(e->modifiers());
    TWMKey m;
    m.Msg = (e->modifiers() & Qt::AltModifier) ? WM_SYSKEYDOWN : WM_KEYDOWN;
    m.WParam = vk;
    m.LParam = keyData;
    try {
      if (IsActionShortCut(form, m)) {
        e->accept();
        return true;
      }
    } catch (...) {
      // A C++ exception must not travel through Qt's event dispatch, so it is reported here. The
      // key counts as used, because the action had already begun.
      if (Application) Application->HandleException(form);
      return true;
    }
    return false;
  }
};
}  // namespace

// ---- TBasicActionLink ---------------------------------------------------------------------------------------------
TBasicActionLink::TBasicActionLink(TObject* AClient) { (void)AClient; }

TBasicActionLink::~TBasicActionLink() {
  // Without this the action would keep a dangling pointer in FClients and call it at its next
  // change.
  if (FAction) FAction->UnRegisterChanges(this);
}

void TBasicActionLink::SetAction(TBasicAction* Value) {
  if (FAction == Value) return;
  // The old action has to let go first: UnRegisterChanges also clears FAction, so calling it after
  // the assignment could not reach the old action through this field.
  if (FAction) FAction->UnRegisterChanges(this);
  FAction = Value;
  if (FAction) FAction->RegisterChanges(this);
}

bool TBasicActionLink::Execute(TComponent* AComponent) {
  if (!FAction) return false;
  FAction->SetActionComponent(AComponent);
  // The guard clears the component even when the handler throws. It tests FAction again because
  // the handler may have detached or destroyed the action, which sets the field to null.
  auto Cleanup = ScopeGuard([this] {
    if (FAction) FAction->SetActionComponent(nullptr);
  });
  return FAction->Execute();
}

bool TBasicActionLink::Update() { return FAction && FAction->Update(); }

void TBasicActionLink::Change() {
  if (OnChange) OnChange(FAction);
}

// ---- TActionLink --------------------------------------------------------------------------------------------------
bool TActionLink::IsCaptionLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsCheckedLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsEnabledLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsGroupIndexLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsHelpContextLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsHintLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsImageIndexLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsShortCutLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }
bool TActionLink::IsVisibleLinked() { return dynamic_cast<TCustomAction*>(FAction) != nullptr; }

// ---- TBasicAction -------------------------------------------------------------------------------------------------
TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) { TActionHooks::Ensure(); }

TBasicAction::~TBasicAction() {
  Destroying();
  // Links outlive the action in their clients: they forget it.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients)) {
    // The field is cleared directly, so that the destructor of a link that lives longer does not
    // call UnRegisterChanges on a destroyed action.
    l->FAction = nullptr;
  }
  FClients.clear();
  if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
}

bool TBasicAction::Execute() {
  // A handler counts as having handled the action whatever it does, so the focused control is
  // asked only when there is none.
  if (OnExecute) {
    OnExecute(this);
    return true;
  }
  // No handler of its own: the focused control and its parents may run it.
  return DispatchActionToFocus(this, true);
}

bool TBasicAction::Update() {
  if (OnUpdate) {
    OnUpdate(this);
    return true;
  }
  // The same route as in Execute, with false asking for an update instead of a run.
  return DispatchActionToFocus(this, false);
}

void TBasicAction::SetActionComponent(TComponent* Value) {
  if (FActionComponent == Value) return;
  if (FActionComponent) FActionComponent->RemoveFreeNotification(this);
  FActionComponent = Value;
  // The free notification lets Notification clear the pointer if the component is destroyed while
  // the action still refers to it.
  if (FActionComponent) FActionComponent->FreeNotification(this);
}

void TBasicAction::RegisterChanges(TBasicActionLink* Value) {
  // A link is entered once even if it registers twice, as SetAction on a link and a direct call
  // may both do; a duplicate would receive each change twice.
  if (std::find(FClients.begin(), FClients.end(), Value) == FClients.end()) FClients.push_back(Value);
  Value->FAction = this;
}

void TBasicAction::UnRegisterChanges(TBasicActionLink* Value) {
  FClients.erase(std::remove(FClients.begin(), FClients.end(), Value), FClients.end());
  // A link that already points to another action keeps that one.
  if (Value->FAction == this) Value->FAction = nullptr;
}

void TBasicAction::Change() {
  if (OnChange) OnChange(this);
  // Goes over a copy, because a handler may add or remove links, and that would invalidate
  // iterators into FClients.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients)) l->Change();
}

void TBasicAction::SetOnExecuteValue(const TNotifyEvent& Value) {
  OnExecute = Value;
  // The links receive the new handler before Change tells them that something changed, so their
  // OnChange already finds it in place.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(FClients)) l->SetOnExecute(Value);
  Change();
}

void TBasicAction::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FActionComponent) FActionComponent = nullptr;
}

// ---- TContainedAction ---------------------------------------------------------------------------------------------
TContainedAction::TContainedAction(TComponent* AOwner) : TBasicAction(AOwner) {}

TContainedAction::~TContainedAction() {
  // Done here, while this is still a TContainedAction, so the list drops its pointer before the
  // base destructors run.
  if (FActionList) FActionList->RemoveAction(this);
}

void TContainedAction::SetActionList(TCustomActionList* Value) {
  if (FActionList == Value) return;
  // AddAction does not look at the former list, so the action must leave that one first.
  // RemoveAction also sets FActionList to null; a null Value therefore just detaches the action.
  if (FActionList) FActionList->RemoveAction(this);
  if (Value) Value->AddAction(this);
}

void TContainedAction::SetCategory(const String& Value) {
  if (FCategory == Value) return;
  FCategory = Value;
  if (FActionList) FActionList->Change();
}

Integer TContainedAction::Index() const {
  if (!FActionList) return -1;
  const auto& a = FActionList->FActions;
  auto it = std::find(a.begin(), a.end(), this);
  return it == a.end() ? -1 : Integer(it - a.begin());
}

void TContainedAction::SetIndex(Integer Value) {
  if (!FActionList) return;
  auto& a = FActionList->FActions;
  const Integer cur = Index();
  if (cur < 0) return;
  // Out-of-range positions move to the nearest end: in a list of 4, 9 becomes 3 and -2 becomes 0.
  // The list is not empty here, since Index found this action in it.
  Value = std::clamp(Value, 0, Integer(a.size()) - 1);
  if (Value == cur) return;
  a.erase(a.begin() + cur);
  // Value is the position after the move. Taking A out of A, B, C, D leaves B, C, D, and inserting
  // it at 2 gives B, C, A, D.
  a.insert(a.begin() + Value, this);
  FActionList->Change();
}

TComponent* TContainedAction::GetParentComponent() const { return FActionList; }

void TContainedAction::SetParentComponent(TComponent* Value) {
  // A parent that is not an action list, null included, leaves the action where it is.
  if (auto* l = dynamic_cast<TCustomActionList*>(Value)) SetActionList(l);
}

bool TContainedAction::Execute() {
  // A list in either suspended state stops the action here. Otherwise the list's OnExecute goes
  // first, then the action's own OnExecute, then the focused control; the first that handles the
  // action ends the search. Update follows the same order.
  if (FActionList && FActionList->State() != asNormal) return false;
  if (FActionList && FActionList->ExecuteAction(this)) return true;
  return TBasicAction::Execute();
}

bool TContainedAction::Update() {
  if (FActionList && FActionList->State() != asNormal) return false;
  if (FActionList && FActionList->UpdateAction(this)) return true;
  return TBasicAction::Update();
}

// ---- TCustomAction ------------------------------------------------------------------------------------------------
TCustomAction::TCustomAction(TComponent* AOwner) : TContainedAction(AOwner) {}

bool TCustomAction::Execute() {
  // A disabled action does nothing, whoever asks for it.
  Update();
  // Read only after Update, since OnUpdate may just have changed it.
  if (!FEnabled) return false;
  // The state flips before the handler runs, so OnExecute sees the new value. A checked action in
  // a group stays checked when run again, like a radio button: with GroupIndex 1 it remains true,
  // with GroupIndex 0 it turns false.
  if (FAutoCheck && !(FGroupIndex > 0 && FChecked)) SetChecked(!FChecked);
  return TContainedAction::Execute();
}

void TCustomAction::Assign(TPersistent* Source) {
  if (auto* a = dynamic_cast<TCustomAction*>(Source)) {
    // Each value goes through its setter, so the links and OnChange of this action hear of those
    // that differ. Its handlers, category and list stay as they are.
    SetAutoCheck(a->FAutoCheck);
    SetCaption(a->FCaption);
    SetChecked(a->FChecked);
    SetEnabled(a->FEnabled);
    SetGroupIndex(a->FGroupIndex);
    SetHelpContext(a->FHelpContext);
    SetHint(a->FHint);
    SetImageIndex(a->FImageIndex);
    SetShortCut(a->FShortCut);
    SetVisible(a->FVisible);
    return;
  }
  TContainedAction::Assign(Source);
}

namespace {
template <class F>
void ForLinks(std::vector<TBasicActionLink*>& Clients, F Fn) {
  // Works on a copy for the same reason as Change. Links that derive only from TBasicActionLink
  // have no property setters and are passed over; they still get Change.
  for (TBasicActionLink* l : std::vector<TBasicActionLink*>(Clients))
    if (auto* al = dynamic_cast<TActionLink*>(l)) Fn(al);
}
}  // namespace

void TCustomAction::SetCaption(const String& Value) {
  if (FCaption == Value) return;
  // The links must come before the field. Their linked test compares the client with the action's
  // present value: going from "Save" to "Store", a client showing "Save" passes only while
  // FCaption is still "Save". Change comes last, because its listeners read the new value from the
  // action. The other property setters keep this order too.
  ForLinks(FClients, [&](TActionLink* l) { l->SetCaption(Value); });
  FCaption = Value;
  Change();
}

void TCustomAction::SetChecked(bool Value) {
  // FChecking ignores a call that comes back while the links pass the value on, for instance from
  // a client that reports its new state to the action.
  if (FChecking || FChecked == Value) return;
  FChecking = true;
  {
    // The inner block ends the guard before Change, so an OnChange handler can set Checked again.
    auto Cleanup = ScopeGuard([&] { FChecking = false; });
    ForLinks(FClients, [&](TActionLink* l) { l->SetChecked(Value); });
    FChecked = Value;
    // One checked action per group of the list.
    if (Value && FGroupIndex > 0 && ActionList()) {
      // Group 0 means no group. The others are unchecked after this action is checked, so two are
      // checked for a moment, and their Change runs before this one's. Unchecking does not enter
      // this loop, so the calls go no deeper.
      for (Integer i = 0; i < ActionList()->ActionCount(); ++i) {
        auto* a = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
        if (a && a != this && a->FGroupIndex == FGroupIndex) a->SetChecked(false);
      }
    }
  }
  Change();
}

void TCustomAction::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  // While the list is in asSuspended only the field changes; neither the links nor OnChange hear
  // of it.
  if (ActionList() && ActionList()->State() == asSuspended) {
    FEnabled = Value;
    return;
  }
  ForLinks(FClients, [&](TActionLink* l) { l->SetEnabled(Value); });
  FEnabled = Value;
  Change();
}

void TCustomAction::SetVisible(bool Value) {
  if (FVisible == Value) return;
  ForLinks(FClients, [&](TActionLink* l) { l->SetVisible(Value); });
  FVisible = Value;
  Change();
}

void TCustomAction::SetAutoCheck(bool Value) {
  if (FAutoCheck == Value) return;
  ForLinks(FClients, [&](TActionLink* l) { l->SetAutoCheck(Value); });
  FAutoCheck = Value;
  Change();
}

void TCustomAction::SetGroupIndex(Integer Value) {
  if (FGroupIndex == Value) return;
  ForLinks(FClients, [&](TActionLink* l) { l->SetGroupIndex(Value); });
  FGroupIndex = Value;
  Change();
}

void TCustomAction::SetHint(const String& Value) {
  if (FHint == Value) return;
  ForLinks(FClients, [&](TActionLink* l) { l->SetHint(Value); });
  FHint = Value;
  Change();
}

void TCustomAction::SetImageIndex(Integer Value) {
  if (FImageIndex == Value) return;
  ForLinks(FClients, [&](TActionLink* l) { l->SetImageIndex(Value); });
  FImageIndex = Value;
  Change();
}

void TCustomAction::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  // TControlActionLink does not override SetShortCut or SetAutoCheck, so for a plain control link
  // these calls end in the empty base versions.
  ForLinks(FClients, [&](TActionLink* l) { l->SetShortCut(Value); });
  FShortCut = Value;
  Change();
}

void TCustomAction::SetHelpContext(THelpContext Value) {
  if (FHelpContext == Value) return;
  ForLinks(FClients, [&](TActionLink* l) { l->SetHelpContext(Value); });
  FHelpContext = Value;
  Change();
}

TCustomImageList* TCustomAction::Images() const { return ActionList() ? ActionList()->Images() : nullptr; }

bool TCustomAction::HandleShortCut() {
  // Brings Enabled and Visible up to date before they are tested. Execute updates once more, so
  // OnUpdate can run twice for one key and should be cheap and repeatable.
  Update();
  return FEnabled && FVisible && Execute();
}

// ---- TCustomActionList --------------------------------------------------------------------------------------------
TCustomActionList::TCustomActionList(TComponent* AOwner) : TComponent(AOwner) {
  AllLists().push_back(this);
  TActionHooks::Ensure();
}

TCustomActionList::~TCustomActionList() {
  Destroying();
  auto& all = AllLists();
  all.erase(std::remove(all.begin(), all.end(), this), all.end());
  // The actions are not deleted here. One that outlives the list must not call RemoveAction on it
  // from its own destructor.
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) a->FActionList = nullptr;
  FActions.clear();
}

TContainedAction* TCustomActionList::Actions(Integer Index) const {
  // Checked before the cast, which would turn a negative index into a huge one.
  if (Index < 0 || Index >= ActionCount())
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  return FActions[size_t(Index)];
}

void TCustomActionList::AddAction(TContainedAction* Action) {
  if (!Action || Action->FActionList == this) return;
  FActions.push_back(Action);
  Action->FActionList = this;
  // Asks the action to tell this list when it is destroyed; Notification then removes it.
  Action->FreeNotification(this);
  Change();
}

void TCustomActionList::RemoveAction(TContainedAction* Action) {
  auto it = std::find(FActions.begin(), FActions.end(), Action);
  if (it == FActions.end()) return;
  FActions.erase(it);
  Action->FActionList = nullptr;
  // OnChange stays silent while the list is being destroyed. An action that is not in the list was
  // already dismissed above without a change.
  if (!ComponentState().Contains(csDestroying)) Change();
}

bool TCustomActionList::ExecuteAction(TBasicAction* Action) {
  bool handled = false;
  // The handler has to set handled to true to keep the action's own OnExecute from running as
  // well.
  if (OnExecute) OnExecute(Action, handled);
  return handled;
}

bool TCustomActionList::UpdateAction(TBasicAction* Action) {
  bool handled = false;
  if (OnUpdate) OnUpdate(Action, handled);
  return handled;
}

bool TCustomActionList::IsShortCut(TWMKey& Message) {
  if (FState != asNormal) return false;
  const TShiftState shift = KeyDataToShiftState(Message.KeyData());
  const TShortCut sc = ShortCut(Message.CharCode(), shift);
  // Zero is also the short cut of an action that has none, so without this test such a key would
  // run the first of those actions.
  if (sc == 0) return false;
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) {
    auto* ca = dynamic_cast<TCustomAction*>(a);
    // The first action with this short cut decides for the list. If it is disabled or hidden the
    // answer is false, and a later action with the same short cut is not tried here.
    if (ca && ca->ShortCut() == sc) return ca->HandleShortCut();
  }
  return false;
}

void TCustomActionList::UpdateActions() {
  if (FState != asNormal) return;
  for (TContainedAction* a : std::vector<TContainedAction*>(FActions)) {
    if (ComponentState().Contains(csDestroying)) return;
    a->Update();
  }
}

void TCustomActionList::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // Images may be shared with other components, so only this list's request to be notified is
  // withdrawn.
  if (FImages) FImages->RemoveFreeNotification(this);
  FImages = Value;
  if (FImages) FImages->FreeNotification(this);
  Change();
}

void TCustomActionList::SetState(TActionListState Value) {
  if (FState == Value) return;
  // The state is stored before the loop. SetEnabled tests for asSuspended, so coming from that
  // state it would otherwise only store the value and the clients would not be enabled.
  FState = Value;
  if (FState == asSuspendedEnabled) {
    for (TContainedAction* a : FActions)
      if (auto* ca = dynamic_cast<TCustomAction*>(a)) ca->SetEnabled(true);
  }
}

void TCustomActionList::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  // An action owned by a component other than Root is not reported as part of Root's layout.
  for (TContainedAction* a : FActions)
    if (a->Owner() == Root) Proc(a);
}

void TCustomActionList::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* a = dynamic_cast<TContainedAction*>(Child); a && a->FActionList == this) a->SetIndex(Order);
}

void TCustomActionList::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FImages) FImages = nullptr;
  if (auto* a = dynamic_cast<TContainedAction*>(AComponent)) RemoveAction(a);
}

void TCustomActionList::Change() {
  if (OnChange) OnChange(this);
}

// ---- idle updates and short cuts ------------------------------------------------------------------------------------
void UpdateAllActions() {
  static bool busy = false;
  // An OnUpdate handler may open a dialog with its own event loop, which becomes idle and calls
  // this again. The flag turns such nested calls away; both ways out of the function clear it.
  if (busy) return;
  busy = true;
  try {
    for (TCustomActionList* l : std::vector<TCustomActionList*>(AllLists())) {
      auto& all = AllLists();
      // A handler of an earlier list may have destroyed this one. The pointer from the copy is
      // only compared with the live lists until it is found there.
      if (std::find(all.begin(), all.end(), l) == all.end()) continue;
      TComponent* o = l->Owner();
      auto* form = dynamic_cast<TCustomForm*>(o);
      // Only an owner that is a form can be hidden. A list with another owner, or none, is updated
      // on each pass.
      if (form && !(form->Showing() && form->Visible())) continue;
      // During loading the handlers could meet components whose properties are not set yet.
      if (o && o->ComponentState().Contains(csLoading)) continue;
      l->UpdateActions();
    }
  } catch (...) {
    busy = false;
    // The error ends this pass; the lists not reached get their turn when the event loop next
    // becomes idle.
    if (Application) Application->HandleException(Application);
    return;
  }
  busy = false;
}

bool IsActionShortCut(TCustomForm* Form, TWMKey& Message) {
  if (!Form) return false;
  for (TCustomActionList* l : std::vector<TCustomActionList*>(AllLists())) {
    // Only lists owned by the form itself take part, unlike in UpdateAllActions. When several have
    // the short cut, the search goes on until an action runs.
    if (l->Owner() != Form) continue;
    if (l->IsShortCut(Message)) return true;
  }
  return false;
}

// ---- TControlActionLink -------------------------------------------------------------------------------------------
TControlActionLink::TControlActionLink(TObject* AClient) : TActionLink(AClient) { AssignClient(AClient); }

// The constructor of this class calls it, as a virtual call from the base constructor would not
// reach this override. A client that is no TControl gives null, and the tests that read FClient
// then answer false.
void TControlActionLink::AssignClient(TObject* AClient) { FClient = dynamic_cast<TControl*>(AClient); }

namespace {
TCustomAction* AsCustom(TBasicAction* A) { return dynamic_cast<TCustomAction*>(A); }
}  // namespace

bool TControlActionLink::IsCaptionLinked() {
  // The order of the tests matters: the base test proves that AsCustom will not return null, and
  // FClient is checked before it is used. The setters below rely on this and use FClient without a
  // check of their own.
  return TActionLink::IsCaptionLinked() && FClient && FClient->Caption() == AsCustom(FAction)->Caption();
}
bool TControlActionLink::IsEnabledLinked() {
  return TActionLink::IsEnabledLinked() && FClient && FClient->Enabled() == AsCustom(FAction)->Enabled();
}
bool TControlActionLink::IsHintLinked() {
  return TActionLink::IsHintLinked() && FClient && FClient->Hint() == AsCustom(FAction)->Hint();
}
bool TControlActionLink::IsVisibleLinked() {
  return TActionLink::IsVisibleLinked() && FClient && FClient->Visible() == AsCustom(FAction)->Visible();
}
bool TControlActionLink::IsHelpContextLinked() {
  return TActionLink::IsHelpContextLinked() && FClient &&
         FClient->HelpContext() == AsCustom(FAction)->HelpContext();
}
bool TControlActionLink::IsCheckedLinked() {
  // A client without the Get callback never counts as linked, so SetChecked passes nothing on to
  // it even if PutChecked is set. ImageIndex and GroupIndex work alike.
  return TActionLink::IsCheckedLinked() && GetChecked && GetChecked() == AsCustom(FAction)->Checked();
}
bool TControlActionLink::IsImageIndexLinked() {
  return TActionLink::IsImageIndexLinked() && GetImageIndex && GetImageIndex() == AsCustom(FAction)->ImageIndex();
}
bool TControlActionLink::IsGroupIndexLinked() {
  return TActionLink::IsGroupIndexLinked() && GetGroupIndex && GetGroupIndex() == AsCustom(FAction)->GroupIndex();
}

void TControlActionLink::SetCaption(const String& Value) {
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TControlActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TControlActionLink::SetHint(const String& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}
void TControlActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TControlActionLink::SetHelpContext(THelpContext Value) {
  if (IsHelpContextLinked()) FClient->SetHelpContext(Value);
}
void TControlActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked() && PutChecked) PutChecked(Value);
}
void TControlActionLink::SetImageIndex(Integer Value) {
  if (IsImageIndexLinked() && PutImageIndex) PutImageIndex(Value);
}
void TControlActionLink::SetGroupIndex(Integer Value) {
  if (IsGroupIndexLinked() && PutGroupIndex) PutGroupIndex(Value);
}

// ---- TControlActionSupport ----------------------------------------------------------------------------------------
TControlActionSupport::~TControlActionSupport() {
  // The notification is withdrawn while the link still knows the action. The link is destroyed
  // after this body and then unregisters itself.
  if (FLink && FLink->Action()) FLink->Action()->RemoveFreeNotification(FClient);
}

void TControlActionSupport::SetAction(TBasicAction* Value) {
  if (Action() == Value) return;
  if (!Value) {
    if (FLink && FLink->Action()) FLink->Action()->RemoveFreeNotification(FClient);
    FLink.reset();
    return;
  }
  if (!FLink) {
    FLink = std::make_unique<TControlActionLink>(FClient);
    // Must precede ActionChange at the end, which uses the callbacks set here for Checked,
    // ImageIndex and GroupIndex. The link is kept when one action replaces another, so they are
    // set up once.
    if (OnLinkCreated) OnLinkCreated(FLink.get());
  } else if (FLink->Action()) {
    FLink->Action()->RemoveFreeNotification(FClient);
  }
  FLink->SetAction(Value);
  // The lambda holds this, so the object must stay at its address while the link exists.
  FLink->OnChange = [this](TObject* Sender) { DoActionChange(Sender); };
  Value->FreeNotification(FClient);
  // While either side is loading, values that the layout has given the control are kept; later
  // assignments overwrite them all.
  ActionChange(Value->ComponentState().Contains(csLoading) || FClient->ComponentState().Contains(csLoading));
}

void TControlActionSupport::DoActionChange(TObject* Sender) {
  // Change on the link passes its action as the sender, so any other sender is ignored.
  if (FLink && Sender == FLink->Action()) ActionChange(false);
}

void TControlActionSupport::ActionChange(bool CheckDefaults) {
  auto* a = FLink ? AsCustom(FLink->Action()) : nullptr;
  if (!a) return;
  // With CheckDefaults a value is replaced only while it looks untouched. A caption equal to the
  // name counts as such: Button1 showing "Button1" takes the action's caption, but "Close" stays.
  if (!CheckDefaults || FClient->Caption().isEmpty() || FClient->Caption() == FClient->Name())
    FClient->SetCaption(a->Caption());
  // True is the untouched value here, so a control that the layout disabled stays disabled.
  // Visible follows the same rule.
  if (!CheckDefaults || FClient->Enabled()) FClient->SetEnabled(a->Enabled());
  if (!CheckDefaults || FClient->Hint().isEmpty()) FClient->SetHint(a->Hint());
  if (!CheckDefaults || FClient->Visible()) FClient->SetVisible(a->Visible());
  if (!CheckDefaults || FClient->HelpContext() == 0) FClient->SetHelpContext(a->HelpContext());
  // With CheckDefaults a missing GetChecked means the present value is unknown, and it is left
  // alone. Without CheckDefaults PutChecked is enough.
  if (FLink->PutChecked && (!CheckDefaults || (FLink->GetChecked && !FLink->GetChecked())))
    FLink->PutChecked(a->Checked());
  if (FLink->PutImageIndex && (!CheckDefaults || (FLink->GetImageIndex && FLink->GetImageIndex() == -1)))
    FLink->PutImageIndex(a->ImageIndex());
  if (FLink->PutGroupIndex && (!CheckDefaults || (FLink->GetGroupIndex && FLink->GetGroupIndex() == 0)))
    FLink->PutGroupIndex(a->GroupIndex());
}

bool TControlActionSupport::ExecuteFor(TControl* Client, const TNotifyEvent& OnClick) {
  // The client's own handler replaces the action, which then does not run at all. Only the action
  // is held back in the designer; OnClick is called there too.
  if (OnClick) {
    OnClick(Client);
    return true;
  }
  if (FLink && FLink->Action() && !Client->ComponentState().Contains(csDesigning)) return FLink->Execute(Client);
  return false;
}

void TControlActionSupport::Notification(TComponent* AComponent, TOperation Operation) {
  // Drops the whole link, so Action() returns null from here on and a later SetAction builds a new
  // link and calls OnLinkCreated again.
  if (Operation == opRemove && FLink && AComponent == FLink->Action()) FLink.reset();
}
