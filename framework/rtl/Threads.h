// TThread: a worker thread object, and the hand-over of calls to the main thread (Synchronize/Queue).
//
// The main thread serves calls handed to it from its Qt event loop, and also while it waits in
// TThread::WaitFor or CheckSynchronize, so a worker blocked in Synchronize never deadlocks a main thread
// that waits for it.
//
// Starting: C++ runs the derived constructor after TThread's, so a thread cannot start from TThread's
// constructor. A thread created with CreateSuspended = false starts when its creator calls Start() or
// AfterConstruction() (NewObject<T>(...) and TThread::Create<T>(...) do that), or at the latest when the main thread's
// event loop next runs or it waits for the thread. Derived classes whose Execute uses their own members should call
// Terminate() and WaitFor() in their destructor (TThread's destructor runs after theirs).
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "framework/rtl/System.h"

using TThreadID = Cardinal;
using TThreadMethod = std::function<void()>;
using TThreadProcedure = std::function<void()>;

enum TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

// The id of the program's main thread (the one that runs the Qt event loop).
TThreadID MainThreadID();
bool IsMainThread();

// Runs the calls that workers handed to the main thread. Only the main thread may call it (EThread
// otherwise). Waits up to Timeout ms for a first call to arrive; returns True when it ran any.
bool CheckSynchronize(Cardinal Timeout = 0);

// Where an exception from a queued call (nobody waits for it) goes; the application installs its
// handler. Without one the message goes to the Qt log.
void SetQueuedExceptionHandler(std::function<void(std::exception_ptr)> Handler);

class TThread : public TObject {
  DECLARE_CLASS(TThread, TObject)
 public:
  explicit TThread(bool CreateSuspended = false);
  ~TThread() override;

  // NewObject<T>(args...): the platform's Create(False) in one call.
  template <class T, class... TArgs>
  static T* Create(TArgs&&... Args) {
    return NewObject<T>(std::forward<TArgs>(Args)...);
  }
  // Starts a thread created with CreateSuspended = false that has not started yet.
  void AfterConstruction() override;

  void Start();
  void Resume() { Start(); }
  void Terminate();
  // Waits for Execute to end and returns ReturnValue. From the main thread, calls handed over by
  // workers keep running meanwhile.
  Integer WaitFor();

  bool Terminated() const { return FTerminated.load(); }
  bool Started() const { return FStarted.load(); }
  bool Finished() const { return FFinished.load(); }
  bool Suspended() const { return !FStarted.load() && !FFinished.load(); }
  TThreadID ThreadID() const { return FThreadID; }
  THandle Handle() const { return THandle(FThreadID); }
  bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
  void SetFreeOnTerminate(bool Value) { FFreeOnTerminate = Value; }
  TThreadPriority Priority() const { return FPriority; }
  void SetPriority(TThreadPriority Value) { FPriority = Value; }  // kept, not applied
  Integer ReturnValue() const { return FReturnValue.load(); }
  void SetReturnValue(Integer Value) { FReturnValue = Value; }
  // The exception that ended Execute, if any.
  std::exception_ptr FatalException() const;
  String FatalExceptionMessage() const;

  // Runs Method on the main thread and waits for it; its exception is raised in the caller.
  // On the main thread it runs at once.
  void Synchronize(const TThreadMethod& Method) { Synchronize(this, Method); }
  static void Synchronize(TThread* AThread, const TThreadMethod& Method);
  // Runs Method on the main thread later, without waiting; on the main thread it runs at once.
  void Queue(const TThreadMethod& Method) { Queue(this, Method); }
  static void Queue(TThread* AThread, const TThreadMethod& Method);
  // Like Queue, but always later, also when called on the main thread.
  static void ForceQueue(TThread* AThread, const TThreadMethod& Method);
  // Drops queued calls of AThread that have not run yet.
  static void RemoveQueuedEvents(TThread* AThread);

  // The TThread object of the calling thread, or null for threads not made by TThread.
  static TThread* CurrentThread();
  // Terminated of the calling TThread; False elsewhere.
  static bool CheckTerminated();
  // A thread that runs Proc; it is created suspended and frees itself when done.
  static TThread* CreateAnonymousThread(TThreadProcedure Proc);
  static void Sleep(Integer Timeout);
  static void Yield();
  static Integer ProcessorCount();

  // Called in the main thread after Execute (TThread::DoTerminate hands it over).
  std::function<void(TObject* Sender)> OnTerminate;

 protected:
  virtual void Execute() = 0;
  // Runs OnTerminate through Synchronize; runs on the worker after Execute.
  virtual void DoTerminate();
  // Called by Terminate, on the thread that calls it.
  virtual void TerminatedSet() {}

 private:
  enum class TGate { Waiting, Go, Abort };
  struct TStartToken;
  void Run();
  void OpenGate(TGate Value);
  void ScheduleDeferredStart();

  std::thread FThread;
  TThreadID FThreadID = 0;
  mutable std::mutex FMutex;
  std::condition_variable FCond;
  TGate FGate = TGate::Waiting;
  bool FPendingStart = false;  // created with CreateSuspended = false, not started yet
  std::atomic<bool> FTerminated{false};
  std::atomic<bool> FStarted{false};
  std::atomic<bool> FFinished{false};
  std::atomic<bool> FFreeOnTerminate{false};
  std::atomic<Integer> FReturnValue{0};
  TThreadPriority FPriority = tpNormal;
  std::exception_ptr FFatalException;
  std::shared_ptr<TStartToken> FStartToken;
};
