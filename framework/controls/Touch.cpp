/*
 * Keeps touch settings outside the controls, in a map keyed by control address: ControlTouch adds
 * an entry on first use, ControlInteractiveGestures only looks, and ForgetControlTouch drops it.
 */
#include "framework/controls/Touch.h"

#include <memory>
#include <unordered_map>

#include "framework/controls/Controls.h"

IMPLEMENT_CLASS(TTouchManager, TPersistent)

namespace {
// Never freed: controls may go away after static objects at the program's end.
std::unordered_map<const TControl*, std::unique_ptr<TTouchManager>>& Managers() {
  static auto* M = new std::unordered_map<const TControl*, std::unique_ptr<TTouchManager>>;
  return *M;
}
}  // namespace

// Copies both option sets but not FControl, so the target stays tied to its own control; a null or
// foreign Source goes to the base class.
void TTouchManager::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TTouchManager*>(Source)) {
    FInteractiveGestures = S->FInteractiveGestures;
    FInteractiveGestureOptions = S->FInteractiveGestureOptions;
    return;
  }
  TPersistent::Assign(Source);
}

TPersistent* TTouchManager::GetOwner() const { return FControl; }

TTouchManager* ControlTouch(TControl* Control) {
  if (!Control) return nullptr;
  // Indexing inserts an empty pointer for a new control, which the next line fills.
  auto& M = Managers()[Control];
  if (!M) M = std::make_unique<TTouchManager>(Control);
  return M.get();
}

void SetControlTouch(TControl* Control, TTouchManager* Value) {
  if (TTouchManager* T = ControlTouch(Control)) T->Assign(Value);
}

TInteractiveGestures ControlInteractiveGestures(const TControl* Control) {
  auto It = Managers().find(Control);
  return It == Managers().end() ? DefaultInteractiveGestures : It->second->InteractiveGestures();
}

// Deletes the manager, so pointers from ControlTouch dangle afterwards; a leftover entry would
// pass its settings to a new control at the same address.
void ForgetControlTouch(const TControl* Control) { Managers().erase(Control); }

namespace {
// {igPan, igPressAndTap} equals the default and gives false; an empty set gives true.
bool AreGesturesStored(TTouchManager* T) { return !(T->InteractiveGestures() == DefaultInteractiveGestures); }
bool AreGestureOptionsStored(TTouchManager* T) {
  return !(T->InteractiveGestureOptions() == DefaultInteractiveGestureOptions);
}
}  // namespace

PUBLISHED_BEGIN(TTouchManager)
  PUBLISH_PROPERTY(InteractiveGestures, &TTouchManager::InteractiveGestures, &TTouchManager::SetInteractiveGestures)
      .Stored(&AreGesturesStored);
  PUBLISH_PROPERTY(InteractiveGestureOptions, &TTouchManager::InteractiveGestureOptions,
                   &TTouchManager::SetInteractiveGestureOptions)
      .Stored(&AreGestureOptionsStored);
PUBLISHED_END
