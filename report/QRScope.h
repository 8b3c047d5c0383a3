// Scope helpers of the report engine: a flag set for the duration of a scope, and a clean-up that runs on
// every way out of a scope (also when an exception passes).
#pragma once

#include <functional>

struct TQRFlagGuard {
  bool& Flag;
  bool Old;
  explicit TQRFlagGuard(bool& F, bool Value = true) : Flag(F), Old(F) { Flag = Value; }
  ~TQRFlagGuard() { Flag = Old; }
  TQRFlagGuard(const TQRFlagGuard&) = delete;
  TQRFlagGuard& operator=(const TQRFlagGuard&) = delete;
};

struct TQRAtExit {
  std::function<void()> F;
  ~TQRAtExit() {
    if (F) F();
  }
};
