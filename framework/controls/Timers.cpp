// TTimer on a Qt timer of the main thread.
#include "framework/controls/Timers.h"

#include <QTimer>

#include "framework/controls/Forms.h"

IMPLEMENT_CLASS(TTimer, TComponent)

namespace {
Cardinal TestLimit = 0;  // main thread only, like the timers
}

void TTimer::SetTestIntervalLimit(Cardinal Milliseconds) { TestLimit = Milliseconds; }

Cardinal TTimer::TestIntervalLimit() { return TestLimit; }

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FTimer(std::make_unique<QTimer>()) {
  QObject::connect(FTimer.get(), &QTimer::timeout, [this] {
    try {
      Timer();
    } catch (...) {
      if (Application) Application->HandleException(this);
    }
  });
  UpdateTimer();
}

TTimer::~TTimer() {
  Destroying();
  FTimer->stop();
}

void TTimer::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(Cardinal Value) {
  if (FInterval == Value) return;
  FInterval = Value;
  UpdateTimer();
}

void TTimer::Loaded() {
  TComponent::Loaded();
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  FTimer->stop();
  // A timer read from a layout starts once the whole layout is read.
  if (FEnabled && FInterval != 0 && !ComponentState().Contains(csLoading) && !ComponentState().Contains(csDesigning))
    FTimer->start(int(std::min<Cardinal>(TestLimit != 0 ? std::min(FInterval, TestLimit) : FInterval, 0x7FFFFFFF)));
}

void TTimer::Timer() {
  if (OnTimer) OnTimer(this);
}
