// Style hooks: while a custom style is active, the hook registered for a window's class (or its nearest
// registered base class) sees the window's messages before the window does and draws the parts the style
// changes, such as the frame around a scrolling window.
#pragma once

#include "framework/controls/Controls.h"

class TStyleHook {
 public:
  explicit TStyleHook(TWinControl* AControl) : FControl(AControl) {}
  virtual ~TStyleHook() = default;
  TWinControl* Control() const { return FControl; }
  // True when the hook handled the message; the window then does not see it.
  virtual bool HandleMessage(TMessage& Message);

 protected:
  // The window's frame in the style's colours; the canvas has its origin at the window's corner.
  virtual void PaintNC(TCanvas* Canvas);

 private:
  TWinControl* FControl;
};

// A window that scrolls: its frame in the style's border colour and the window's colour inside it.
class TScrollingStyleHook : public TStyleHook {
 public:
  using TStyleHook::TStyleHook;

 protected:
  void PaintNC(TCanvas* Canvas) override;
};

class TScrollBoxStyleHook : public TScrollingStyleHook {
 public:
  using TScrollingStyleHook::TScrollingStyleHook;
};

// A hook "class": makes the hook of one window.
using TStyleHookClass = TStyleHook* (*)(TWinControl* Control);
template <class THook>
TStyleHook* CreateStyleHook(TWinControl* Control) {
  return new THook(Control);
}

class TCustomStyleEngine {
 public:
  TCustomStyleEngine() = delete;
  // A class may carry several hooks; the one registered last serves it. Registering a pair twice keeps one.
  static void RegisterStyleHook(TClass ControlClass, TStyleHookClass HookClass);
  // Also frees the hooks of that pair that windows hold.
  static void UnRegisterStyleHook(TClass ControlClass, TStyleHookClass HookClass);
  // The hook class for a window class: its own registration or that of the nearest base class; nullptr if none.
  static TStyleHookClass FindStyleHookClass(TClass ControlClass);
  // Hands the message to the window's hook while a custom style is active; true when the hook handled it.
  static bool HandleMessage(TWinControl* Control, TMessage& Message);
  // The window goes away: its hook with it.
  static void ControlDestroyed(TWinControl* Control);
  // Windows that hold a hook now.
  static Integer HookCount();
};
