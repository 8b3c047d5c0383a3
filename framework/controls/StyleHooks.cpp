/*
 * Keeps a registry of hook factories per control class and of the hook objects that individual
 * windows hold. A message is matched to a factory by walking up the class chain, and the window's
 * hook is made on first need and then reused. The base hook handles only a frame paint that comes
 * with a canvas; other messages go on to the window. Hooks are keyed by plain window pointers, so
 * ControlDestroyed must be called before a window's memory goes away.
 */
#include "framework/controls/StyleHooks.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "framework/graphics/Themes.h"

namespace {
struct THookOfControl {
  // The factory that built Hook, kept so that a later registration can be noticed and the hook
  // replaced.
  TStyleHookClass Class = nullptr;
  std::unique_ptr<TStyleHook> Hook;
};

struct TStyleHookRegistry {
  std::map<TClass, std::vector<TStyleHookClass>> Classes;
  std::unordered_map<TWinControl*, THookOfControl> Hooks;
};

TStyleHookRegistry& Registry() {
  // Built on first use, so registrations made from static initialisers in other source files find
  // it ready.
  static TStyleHookRegistry R;
  return R;
}
}  // namespace

bool TStyleHook::HandleMessage(TMessage& Message) {
  // WParam carries the canvas as a pointer; without one there is nothing to draw on and the window
  // keeps the message.
  if (Message.Msg != WM_NCPAINT || !Message.WParam) return false;
  PaintNC(reinterpret_cast<TCanvas*>(Message.WParam));
  return true;
}

void TStyleHook::PaintNC(TCanvas* Canvas) {
  const LONG Style = GetWindowLong(FControl->Handle(), GWL_STYLE);
  const LONG ExStyle = GetWindowLong(FControl->Handle(), GWL_EXSTYLE);
  TRect R(0, 0, FControl->Width(), FControl->Height());
  // Counts one-pixel rings from the window's edge inwards. WS_BORDER with WS_EX_CLIENTEDGE gives
  // 3: the outermost in the border colour, the two inside it in the control's own colour.
  Integer Rings = 0;
  if (Style & WS_BORDER) ++Rings;
  if (ExStyle & WS_EX_CLIENTEDGE) Rings += 2;
  if (ExStyle & WS_EX_STATICEDGE) ++Rings;
  if (Rings == 0) return;
  TBrush B;
  B.SetColor(StyleServices()->GetStyleColor(scBorder));
  FrameRect(Canvas, &R, &B);
  B.SetColor(StyleServices()->GetSystemColor(FControl->Color()));
  for (Integer I = 1; I < Rings; ++I) {
    R.Inflate(-1, -1);
    FrameRect(Canvas, &R, &B);
  }
}

void TScrollingStyleHook::PaintNC(TCanvas* Canvas) { TStyleHook::PaintNC(Canvas); }

void TCustomStyleEngine::RegisterStyleHook(TClass ControlClass, TStyleHookClass HookClass) {
  if (!ControlClass || !HookClass) return;
  auto& List = Registry().Classes[ControlClass];
  // Registering a known pair again does not move it to the end, so it does not regain precedence
  // over a hook registered after it.
  if (std::find(List.begin(), List.end(), HookClass) == List.end()) List.push_back(HookClass);
}

// The registration is removed before the windows are checked, because the check asks
// FindStyleHookClass what each window would get now. That reads the class of every window held, so
// all of them must still exist.
void TCustomStyleEngine::UnRegisterStyleHook(TClass ControlClass, TStyleHookClass HookClass) {
  TStyleHookRegistry& R = Registry();
  auto It = R.Classes.find(ControlClass);
  if (It == R.Classes.end()) return;
  It->second.erase(std::remove(It->second.begin(), It->second.end(), HookClass), It->second.end());
  if (It->second.empty()) R.Classes.erase(It);
  // A window whose class no longer finds this hook gives it up; it takes the new one on its next message.
  for (auto H = R.Hooks.begin(); H != R.Hooks.end();)
    if (H->second.Class == HookClass && FindStyleHookClass(H->first->ClassType()) != HookClass)
      H = R.Hooks.erase(H);
    else
      ++H;
}

TStyleHookClass TCustomStyleEngine::FindStyleHookClass(TClass ControlClass) {
  const TStyleHookRegistry& R = Registry();
  for (TClass C = ControlClass; C; C = C->ClassParent()) {
    auto It = R.Classes.find(C);
    if (It != R.Classes.end() && !It->second.empty()) return It->second.back();
  }
  return nullptr;
}

bool TCustomStyleEngine::HandleMessage(TWinControl* Control, TMessage& Message) {
  TStyleHookRegistry& R = Registry();
  // With no custom style active this returns before touching the stored hooks, so they stay in
  // place for when one is active again.
  if (R.Classes.empty() || !Control || !TStyleManager::IsCustomStyleActive()) return false;
  const TStyleHookClass Class = FindStyleHookClass(Control->ClassType());
  if (!Class) {
    if (!R.Hooks.empty()) R.Hooks.erase(Control);
    return false;
  }
  THookOfControl& Entry = R.Hooks[Control];
  // True for a new entry, whose Class is null, and after a change of registration; the old hook is
  // freed and one from the current factory takes its place.
  if (Entry.Class != Class) {
    Entry.Hook.reset(Class(Control));
    Entry.Class = Class;
  }
  return Entry.Hook && Entry.Hook->HandleMessage(Message);
}

void TCustomStyleEngine::ControlDestroyed(TWinControl* Control) {
  TStyleHookRegistry& R = Registry();
  if (!R.Hooks.empty()) R.Hooks.erase(Control);
}

Integer TCustomStyleEngine::HookCount() {
  Integer N = 0;
  for (const auto& [C, E] : Registry().Hooks)
    if (E.Hook) ++N;
  return N;
}
