// TTimer: a component that calls OnTimer every Interval milliseconds while Enabled, on the main thread,
// also while a modal form or a message box is open. An exception in OnTimer is shown through
// Application->HandleException and the timer goes on.
#pragma once

#include <memory>

#include "framework/rtl/Classes.h"
#include "framework/rtl/TypInfo.h"

class QTimer;

class TTimer : public TComponent {
  DECLARE_CLASS(TTimer, TComponent)
  PUBLISHED_ACCESS(TTimer);

 public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  Cardinal Interval() const { return FInterval; }
  void SetInterval(Cardinal Value);
  TNotifyEvent OnTimer;
  void Loaded() override;

  // Tests only: while non-zero, timers started from now on wait at most this many milliseconds
  // whatever their Interval, so that a test need not sit through a five-second timer; Interval()
  // still reports the interval set. 0 (the default) waits the real intervals.
  static void SetTestIntervalLimit(Cardinal Milliseconds);
  static Cardinal TestIntervalLimit();

 protected:
  virtual void Timer();
  void UpdateTimer();

 private:
  std::unique_ptr<QTimer> FTimer;
  Cardinal FInterval = 1000;
  bool FEnabled = true;
};
