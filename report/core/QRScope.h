// A flag of the report engine set for the duration of a scope (clean-ups use the framework's ScopeGuard).
#pragma once

struct TQRFlagGuard {
  bool& Flag;
  bool Old;
  explicit TQRFlagGuard(bool& F, bool Value = true) : Flag(F), Old(F) { Flag = Value; }
  ~TQRFlagGuard() { Flag = Old; }
  TQRFlagGuard(const TQRFlagGuard&) = delete;
  TQRFlagGuard& operator=(const TQRFlagGuard&) = delete;
};
