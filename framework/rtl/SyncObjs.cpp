/*
 * Builds timed waits, events and a lock for many readers or one writer from the standard mutexes
 * and condition variables. An event and a readers/writer lock each guard their state with their
 * own FMutex; waiters sleep on FCond and test a condition over that state, so a spurious or early
 * wake-up does no harm. The readers/writer lock finds a thread's nested reads by its id in
 * FThreads, so a Begin call needs its End call on the same thread.
 */
#include "framework/rtl/SyncObjs.h"

#include <chrono>

IMPLEMENT_CLASS(TSynchroObject, TObject)
IMPLEMENT_CLASS(TCriticalSection, TSynchroObject)
IMPLEMENT_CLASS(TEvent, TSynchroObject)
IMPLEMENT_CLASS(TSimpleEvent, TEvent)
IMPLEMENT_CLASS(TMultiReadExclusiveWriteSynchronizer, TObject)

TWaitResult TSynchroObject::WaitFor(Cardinal) { return wrError; }

// Success leaves the mutex held, so the caller must Release it. INFINITE has its own branch
// because it would otherwise be taken as a count of milliseconds.
TWaitResult TCriticalSection::WaitFor(Cardinal Timeout) {
  if (Timeout == INFINITE) {
    FMutex.lock();
    return wrSignaled;
  }
  return FMutex.try_lock_for(std::chrono::milliseconds(Timeout)) ? wrSignaled : wrTimeout;
}

// ---- TEvent ---------------------------------------------------------------------------------------

TEvent::TEvent(bool ManualReset, bool InitialState) : FManualReset(ManualReset), FSignaled(InitialState) {}

TEvent::TEvent(void*, bool ManualReset, bool InitialState, const String&) : TEvent(ManualReset, InitialState) {}

void TEvent::SetEvent() {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    FSignaled = true;
  }
  // Only one waiter can consume an auto-reset signal, so waking more would be wasted.
  if (FManualReset)
    FCond.notify_all();
  else
    FCond.notify_one();
}

void TEvent::ResetEvent() {
  std::lock_guard<std::mutex> Lock(FMutex);
  FSignaled = false;
}

bool TEvent::IsSet() const {
  std::lock_guard<std::mutex> Lock(FMutex);
  return FSignaled;
}

TWaitResult TEvent::WaitFor(Cardinal Timeout) {
  std::unique_lock<std::mutex> Lock(FMutex);
  auto Signaled = [this] { return FSignaled; };
  if (Timeout == INFINITE)
    FCond.wait(Lock, Signaled);
  else if (!FCond.wait_for(Lock, std::chrono::milliseconds(Timeout), Signaled))
    return wrTimeout;
  // Cleared under the same lock that saw it set, so two waiters cannot both take one signal.
  if (!FManualReset) FSignaled = false;
  return wrSignaled;
}

// ---- TMultiReadExclusiveWriteSynchronizer ----------------------------------------------------------

// Readers that wait to upgrade do not count: two upgrading readers would otherwise wait for each other.
Integer TMultiReadExclusiveWriteSynchronizer::OtherActiveReaders(std::thread::id Self) const {
  Integer Count = 0;
  for (const auto& [Id, State] : FThreads)
    if (Id != Self && !State.WaitingToWrite) Count += State.Reads;
  return Count;
}

void TMultiReadExclusiveWriteSynchronizer::BeginRead() {
  std::unique_lock<std::mutex> Lock(FMutex);
  const auto Self = std::this_thread::get_id();
  // Added with Reads at 0, so it holds up no writer while it waits; map references survive other
  // threads' inserts and erases.
  auto& State = FThreads[Self];
  // Nested reads and reads inside a write never wait, or a waiting writer would deadlock us.
  if (FWriter != Self && State.Reads == 0)
    FCond.wait(Lock, [&] { return FWriter == std::thread::id() && FWaitingWriters == 0; });
  State.Reads++;
}

void TMultiReadExclusiveWriteSynchronizer::EndRead() {
  std::unique_lock<std::mutex> Lock(FMutex);
  auto It = FThreads.find(std::this_thread::get_id());
  if (It == FThreads.end() || It->second.Reads == 0) return;  // unbalanced call: ignore
  if (--It->second.Reads == 0 && !It->second.WaitingToWrite) FThreads.erase(It);
  Lock.unlock();
  FCond.notify_all();
}

bool TMultiReadExclusiveWriteSynchronizer::BeginWrite() {
  std::unique_lock<std::mutex> Lock(FMutex);
  const auto Self = std::this_thread::get_id();
  if (FWriter == Self) {
    FWriteDepth++;
    return true;
  }
  const Cardinal Seen = FRevision;
  FWaitingWriters++;
  FThreads[Self].WaitingToWrite = true;
  FCond.wait(Lock, [&] { return FWriter == std::thread::id() && OtherActiveReaders(Self) == 0; });
  FWaitingWriters--;
  auto It = FThreads.find(Self);
  It->second.WaitingToWrite = false;
  if (It->second.Reads == 0) FThreads.erase(It);
  FWriter = Self;
  FWriteDepth = 1;
  // With FRevision at 5 on entry, a direct grant makes it 6 and returns True; if another writer
  // got in first it becomes 7, hence False.
  return ++FRevision == Seen + 1;
}

void TMultiReadExclusiveWriteSynchronizer::EndWrite() {
  std::unique_lock<std::mutex> Lock(FMutex);
  if (FWriter != std::this_thread::get_id()) return;  // not the writer: ignore
  if (--FWriteDepth > 0) return;
  FWriter = std::thread::id();
  Lock.unlock();
  FCond.notify_all();
}
