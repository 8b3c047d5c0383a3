// Synchronisation objects: critical sections, events, a multi-reader/single-writer lock and atomic helpers.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "framework/rtl/System.h"
#include "framework/rtl/WinApi.h"

enum TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

class TSynchroObject : public TObject {
  DECLARE_CLASS(TSynchroObject, TObject)
 public:
  virtual void Acquire() {}
  virtual void Release() {}
  virtual TWaitResult WaitFor(Cardinal Timeout = INFINITE);
};

// Re-entrant: the owning thread may enter again and must leave as often.
class TCriticalSection : public TSynchroObject {
  DECLARE_CLASS(TCriticalSection, TSynchroObject)
 public:
  void Acquire() override { FMutex.lock(); }
  void Release() override { FMutex.unlock(); }
  void Enter() { Acquire(); }
  void Leave() { Release(); }
  bool TryEnter() { return FMutex.try_lock(); }
  TWaitResult WaitFor(Cardinal Timeout = INFINITE) override;

 private:
  std::recursive_timed_mutex FMutex;
};

// Holds a critical section for the lifetime of a scope.
class TCriticalSectionLock {
 public:
  explicit TCriticalSectionLock(TCriticalSection& CS) : FCS(CS) { FCS.Enter(); }
  ~TCriticalSectionLock() { FCS.Leave(); }
  TCriticalSectionLock(const TCriticalSectionLock&) = delete;
  TCriticalSectionLock& operator=(const TCriticalSectionLock&) = delete;

 private:
  TCriticalSection& FCS;
};

// A manual-reset event stays signalled until ResetEvent; an auto-reset one releases one waiter and
// resets itself. Names are accepted for compatibility and ignored (events are process-local).
class TEvent : public TSynchroObject {
  DECLARE_CLASS(TEvent, TSynchroObject)
 public:
  explicit TEvent(bool ManualReset = true, bool InitialState = false);
  TEvent(void* EventAttributes, bool ManualReset, bool InitialState, const String& Name = String());
  void SetEvent();
  void ResetEvent();
  TWaitResult WaitFor(Cardinal Timeout = INFINITE) override;
  void Acquire() override { WaitFor(INFINITE); }
  void Release() override { SetEvent(); }
  bool ManualReset() const { return FManualReset; }
  bool IsSet() const;

 private:
  mutable std::mutex FMutex;
  std::condition_variable FCond;
  bool FManualReset;
  bool FSignaled;
};

// A manual-reset event that starts non-signalled.
class TSimpleEvent : public TEvent {
  DECLARE_CLASS(TSimpleEvent, TEvent)
 public:
  TSimpleEvent() : TEvent(true, false) {}
};

// Many readers or one writer. Re-entrant for both: a writer may read and write again, and a reader may
// upgrade to writing. BeginWrite returns False when another writer got in while this one was waiting
// (data read before may have changed).
class TMultiReadExclusiveWriteSynchronizer : public TObject {
  DECLARE_CLASS(TMultiReadExclusiveWriteSynchronizer, TObject)
 public:
  void BeginRead();
  void EndRead();
  bool BeginWrite();
  void EndWrite();
  Cardinal RevisionLevel() const { return FRevision; }

 private:
  struct TThreadState {
    Integer Reads = 0;
    bool WaitingToWrite = false;
  };
  Integer OtherActiveReaders(std::thread::id Self) const;
  std::mutex FMutex;
  std::condition_variable FCond;
  std::map<std::thread::id, TThreadState> FThreads;
  std::thread::id FWriter;
  Integer FWriteDepth = 0;
  Integer FWaitingWriters = 0;
  Cardinal FRevision = 0;
};
using TMREWSync = TMultiReadExclusiveWriteSynchronizer;

// Atomic operations on plain variables. Results are the new value, except Exchange and
// CompareExchange which return the previous one.
class TInterlocked {
 public:
  template <class T>
  static T Increment(T& Target) {
    return std::atomic_ref<T>(Target).fetch_add(1) + 1;
  }
  template <class T>
  static T Decrement(T& Target) {
    return std::atomic_ref<T>(Target).fetch_sub(1) - 1;
  }
  template <class T>
  static T Add(T& Target, T Increment) {
    return std::atomic_ref<T>(Target).fetch_add(Increment) + Increment;
  }
  template <class T>
  static T Exchange(T& Target, T Value) {
    return std::atomic_ref<T>(Target).exchange(Value);
  }
  // Stores Value when Target equals Comparand; returns what Target held before.
  template <class T>
  static T CompareExchange(T& Target, T Value, T Comparand) {
    std::atomic_ref<T>(Target).compare_exchange_strong(Comparand, Value);
    return Comparand;
  }
  template <class T>
  static T Read(T& Target) {
    return std::atomic_ref<T>(Target).load();
  }
};

inline Integer InterlockedIncrement(Integer& Target) { return TInterlocked::Increment(Target); }
inline Integer InterlockedDecrement(Integer& Target) { return TInterlocked::Decrement(Target); }
inline Integer InterlockedExchange(Integer& Target, Integer Value) { return TInterlocked::Exchange(Target, Value); }
inline Integer InterlockedCompareExchange(Integer& Target, Integer Value, Integer Comparand) {
  return TInterlocked::CompareExchange(Target, Value, Comparand);
}
