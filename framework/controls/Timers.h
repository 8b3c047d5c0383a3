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

 protected:
  virtual void Timer();
  void UpdateTimer();

 private:
  std::unique_ptr<QTimer> FTimer;
  Cardinal FInterval = 1000;
  bool FEnabled = true;
};
