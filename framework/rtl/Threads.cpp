/*
 * Runs worker threads whose start is held behind a gate, and carries calls to the main thread
 * through one shared queue. The constructor launches the system thread at once, but Run sleeps
 * until Start, AfterConstruction, WaitFor or a posted event opens the gate, which lets derived
 * constructors finish first. Synchronize and ForceQueue add requests; CheckSynchronize, on the
 * main thread, runs them in order. FMutex guards one thread's state and the Sync mutex guards the
 * queue; Run takes both, FMutex first, to publish that it has finished.
 */
#include "framework/rtl/Threads.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <QtGlobal>
#include <chrono>
#include <deque>
#include <system_error>

#include "framework/rtl/WinApi.h"

IMPLEMENT_CLASS(TThread, TObject)

namespace {

struct TSyncRequest {
  // Compared only by RemoveQueuedEvents, to find the calls that belong to a thread; the call
  // itself doesn't use it.
  TThread* Thread = nullptr;
  TThreadMethod Method;
  bool Waiting = false;  // Synchronize: the worker blocks until Done
  bool Done = false;
  std::exception_ptr Error;
};

// Calls handed to the main thread. One condition serves both sides: the main thread waits for new
// calls or a finished thread, workers wait for their call to be done.
struct TSyncState {
  std::mutex Mutex;
  std::condition_variable Cond;
  std::deque<std::shared_ptr<TSyncRequest>> Queue;
  std::atomic<bool> WakePosted{false};
  std::function<void(std::exception_ptr)> QueuedExceptionHandler;
};

TSyncState& Sync() {
  static TSyncState State;
  return State;
}

thread_local TThread* GCurrentThread = nullptr;

String ExceptionText(std::exception_ptr E) {
  if (!E) return String();
  try {
    std::rethrow_exception(E);
  } catch (const Exception& Ex) {
    return Ex.Message();
  } catch (const std::exception& Ex) {
    return QString::fromUtf8(Ex.what());
  } catch (...) {
    return QStringLiteral("Unknown exception");
  }
}

void ReportQueuedException(std::exception_ptr E) {
  std::function<void(std::exception_ptr)> Handler;
  {
    std::lock_guard<std::mutex> Lock(Sync().Mutex);
    // Copied under the lock but called outside it, so the handler may itself queue calls or
    // install another handler without deadlock. If it throws, the original exception still reaches
    // the log below.
    Handler = Sync().QueuedExceptionHandler;
  }
  if (Handler) {
    try {
      Handler(E);
      return;
    } catch (...) {
    }
  }
  qWarning("Exception in a queued call: %s", qUtf8Printable(ExceptionText(E)));
}

// Gets the main thread to serve the queue: through its event loop, and by waking it when it waits
// in WaitFor or CheckSynchronize.
void WakeMainThread() {
  auto& S = Sync();
  S.Cond.notify_all();
  if (QCoreApplication* App = QCoreApplication::instance()) {
    // At most one wake event is outstanding: ten calls queued in a burst post one event, and that
    // event drains them all.
    if (!S.WakePosted.exchange(true)) {
      QMetaObject::invokeMethod(
          App,
          [] {
            // Cleared before the drain, not after: a call queued while the drain is ending then
            // posts a fresh event instead of relying on one already used up.
            Sync().WakePosted = false;
            CheckSynchronize(0);
          },
          Qt::QueuedConnection);
    }
  }
}

void Enqueue(const std::shared_ptr<TSyncRequest>& Request) {
  {
    std::lock_guard<std::mutex> Lock(Sync().Mutex);
    Sync().Queue.push_back(Request);
  }
  WakeMainThread();
}

}  // namespace

TThreadID MainThreadID() { return TThreadID(getpid()); }

bool IsMainThread() {
  if (QCoreApplication* App = QCoreApplication::instance()) return QThread::currentThread() == App->thread();
  // Without an application object this relies on Linux giving the initial thread a thread id equal
  // to the process id.
  return gettid() == getpid();
}

void SetQueuedExceptionHandler(std::function<void(std::exception_ptr)> Handler) {
  std::lock_guard<std::mutex> Lock(Sync().Mutex);
  Sync().QueuedExceptionHandler = std::move(Handler);
}

bool CheckSynchronize(Cardinal Timeout) {
  if (!IsMainThread())
    throw EThread(QStringLiteral("CheckSynchronize called from thread $%1, which is NOT the main thread")
                      .arg(GetCurrentThreadId(), 0, 16));
  auto& S = Sync();
  std::unique_lock<std::mutex> Lock(S.Mutex);
  if (S.Queue.empty() && Timeout > 0) {
    auto HasWork = [&] { return !S.Queue.empty(); };
    if (Timeout == INFINITE)
      S.Cond.wait(Lock, HasWork);
    else
      S.Cond.wait_for(Lock, std::chrono::milliseconds(Timeout), HasWork);
  }
  bool Ran = false;
  while (!S.Queue.empty()) {
    auto Request = S.Queue.front();
    S.Queue.pop_front();
    // The call runs unlocked, since it may queue further calls or take long. Calls added meanwhile
    // are picked up by this same loop.
    Lock.unlock();
    std::exception_ptr Error;
    try {
      Request->Method();
    } catch (...) {
      Error = std::current_exception();
    }
    Ran = true;
    // Nobody waits for a queued call, so its exception is reported here and the loop goes on. A
    // Synchronize exception travels back in the request and is rethrown in the worker.
    if (Error && !Request->Waiting) ReportQueuedException(Error);
    Lock.lock();
    if (Request->Waiting) {
      Request->Error = Error;
      Request->Done = true;
      S.Cond.notify_all();
    }
  }
  return Ran;
}

// ---- TThread --------------------------------------------------------------------------------------

struct TThread::TStartToken {
  std::mutex Mutex;
  TThread* Thread = nullptr;
};

TThread::TThread(bool CreateSuspended) {
  FPendingStart = !CreateSuspended;
  try {
    FThread = std::thread([this] { Run(); });
  } catch (const std::system_error& E) {
    throw EThread(QStringLiteral("Thread creation error: %1").arg(QString::fromLocal8Bit(E.what())));
  }
  {
    std::unique_lock<std::mutex> Lock(FMutex);
    // Run stores the id before it waits at the gate, so the id is set by the time the constructor
    // returns.
    FCond.wait(Lock, [this] { return FThreadID != 0; });
  }
  if (FPendingStart) ScheduleDeferredStart();
}

// The last resort for Create(False) without Start/AfterConstruction: start once the event loop runs,
// which is after the creating expression (and so every constructor) has completed.
void TThread::ScheduleDeferredStart() {
  QCoreApplication* App = QCoreApplication::instance();
  // Off the application's thread the event could run while the derived constructor is still busy,
  // so nothing is posted. The thread then stays pending until AfterConstruction, Start or WaitFor
  // releases it.
  if (!App || QThread::currentThread() != App->thread()) return;
  FStartToken = std::make_shared<TStartToken>();
  FStartToken->Thread = this;
  QMetaObject::invokeMethod(
      App,
      [Token = FStartToken] {
        std::lock_guard<std::mutex> Lock(Token->Mutex);
        if (Token->Thread) Token->Thread->AfterConstruction();
      },
      Qt::QueuedConnection);
}

TThread::~TThread() {
  if (FStartToken) {
    std::lock_guard<std::mutex> Lock(FStartToken->Mutex);
    FStartToken->Thread = nullptr;
  }
  if (std::this_thread::get_id() == FThread.get_id()) {
    // FreeOnTerminate: the worker frees its own object on its way out.
    FThread.detach();
    RemoveQueuedEvents(this);
    return;
  }
  bool Running;
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    Running = FGate == TGate::Go;
    // A thread that never started leaves without running Execute: the derived object is gone already.
    if (FGate == TGate::Waiting) FGate = TGate::Abort;
    FPendingStart = false;
  }
  FCond.notify_all();
  if (Running && !FFinished) {
    Terminate();
    try {
      // A plain join could deadlock on the main thread when the worker is blocked in Synchronize;
      // WaitFor keeps serving the queue until the worker has finished.
      WaitFor();
    } catch (...) {
    }
  }
  if (FThread.joinable()) FThread.join();
  RemoveQueuedEvents(this);
}

void TThread::OpenGate(TGate Value) {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    FGate = Value;
  }
  FCond.notify_all();
}

void TThread::Run() {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    FThreadID = GetCurrentThreadId();
  }
  FCond.notify_all();
  {
    std::unique_lock<std::mutex> Lock(FMutex);
    FCond.wait(Lock, [this] { return FGate != TGate::Waiting; });
    if (FGate == TGate::Abort) return;
  }
  GCurrentThread = this;
  try {
    // A thread terminated before its gate opened skips Execute but still goes through DoTerminate.
    if (!Terminated()) Execute();
  } catch (...) {
    std::lock_guard<std::mutex> Lock(FMutex);
    FFatalException = std::current_exception();
  }
  try {
    DoTerminate();
  } catch (...) {
    std::lock_guard<std::mutex> Lock(FMutex);
    // An exception from Execute takes precedence; one from OnTerminate is kept only when Execute
    // raised none.
    if (!FFatalException) FFatalException = std::current_exception();
  }
  GCurrentThread = nullptr;
  // Read before Finished is published: once it is, the owner may free the object.
  const bool FreeSelf = FFreeOnTerminate;
  {
    // WaitFor checks FFinished under FMutex in a worker but under the Sync mutex on the main
    // thread. Setting it while holding both means neither waiter can miss the notification between
    // its check and its sleep.
    std::lock_guard<std::mutex> Lock(FMutex);
    std::lock_guard<std::mutex> SyncLock(Sync().Mutex);
    FFinished = true;
  }
  FCond.notify_all();
  Sync().Cond.notify_all();
  if (FreeSelf) delete this;
}

void TThread::AfterConstruction() {
  bool Go = false;
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    // Does nothing for a thread created suspended or already released, so the call from NewObject
    // and the later posted event can both arrive and only the first opens the gate.
    if (FPendingStart && FGate == TGate::Waiting) {
      FPendingStart = false;
      FStarted = true;
      FGate = TGate::Go;
      Go = true;
    }
  }
  if (Go) FCond.notify_all();
}

void TThread::Start() {
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    // The gate opens once: a second Start raises, as does Start after AfterConstruction has
    // released the thread.
    if (FGate != TGate::Waiting) throw EThread("Cannot call Start on a running or suspended thread");
    FPendingStart = false;
    FStarted = true;
    FGate = TGate::Go;
  }
  FCond.notify_all();
}

void TThread::Terminate() {
  // Only sets a flag; Execute has to poll Terminated or CheckTerminated and return by itself.
  FTerminated = true;
  TerminatedSet();
}

Integer TThread::WaitFor() {
  if (std::this_thread::get_id() == FThread.get_id()) throw EThread("A thread cannot wait for itself");
  if (FFreeOnTerminate) throw EThread("Cannot call WaitFor on a thread that frees itself on termination");
  {
    std::unique_lock<std::mutex> Lock(FMutex);
    if (FPendingStart) {
      // Created to run at once but not started yet: the owner waits for it, so it is fully built.
      FPendingStart = false;
      FStarted = true;
      FGate = TGate::Go;
      Lock.unlock();
      FCond.notify_all();
    } else if (FGate != TGate::Go) {
      throw EThread("Cannot call WaitFor on a thread that has not been started");
    }
  }
  if (IsMainThread()) {
    auto& S = Sync();
    for (;;) {
      {
        std::unique_lock<std::mutex> Lock(S.Mutex);
        // The main thread must keep serving calls while it waits, because the worker's
        // Synchronize, including the one for OnTerminate, blocks until served. The loop ends only
        // when the thread has finished and the queue is empty, so calls it queued before finishing
        // have run by then.
        S.Cond.wait(Lock, [&] { return FFinished.load() || !S.Queue.empty(); });
        if (FFinished && S.Queue.empty()) break;
      }
      CheckSynchronize(0);
    }
  } else {
    std::unique_lock<std::mutex> Lock(FMutex);
    FCond.wait(Lock, [this] { return FFinished.load(); });
  }
  {
    std::lock_guard<std::mutex> Lock(FMutex);
    if (FThread.joinable()) FThread.join();
  }
  return FReturnValue;
}

std::exception_ptr TThread::FatalException() const {
  std::lock_guard<std::mutex> Lock(FMutex);
  return FFatalException;
}

String TThread::FatalExceptionMessage() const { return ExceptionText(FatalException()); }

void TThread::DoTerminate() {
  // Called on the worker before FFinished is set, so the object still exists while OnTerminate
  // runs on the main thread.
  if (OnTerminate) Synchronize([this] { OnTerminate(this); });
}

void TThread::Synchronize(TThread* AThread, const TThreadMethod& Method) {
  if (!Method) return;
  if (IsMainThread()) {
    // Queuing here would make the main thread wait for itself. Exceptions from a direct call pass
    // straight to the caller.
    Method();
    return;
  }
  auto Request = std::make_shared<TSyncRequest>();
  Request->Thread = AThread;
  Request->Method = Method;
  Request->Waiting = true;
  Enqueue(Request);
  std::exception_ptr Error;
  {
    std::unique_lock<std::mutex> Lock(Sync().Mutex);
    Sync().Cond.wait(Lock, [&] { return Request->Done; });
    Error = Request->Error;
  }
  if (Error) std::rethrow_exception(Error);
}

void TThread::Queue(TThread* AThread, const TThreadMethod& Method) {
  if (!Method) return;
  if (IsMainThread()) {
    Method();
    return;
  }
  ForceQueue(AThread, Method);
}

void TThread::ForceQueue(TThread* AThread, const TThreadMethod& Method) {
  // Unlike Queue, this defers the call even on the main thread, so the caller's current work goes
  // on first.
  if (!Method) return;
  auto Request = std::make_shared<TSyncRequest>();
  Request->Thread = AThread;
  Request->Method = Method;
  Enqueue(Request);
}

void TThread::RemoveQueuedEvents(TThread* AThread) {
  std::lock_guard<std::mutex> Lock(Sync().Mutex);
  auto& Q = Sync().Queue;
  for (auto It = Q.begin(); It != Q.end();) {
    // Waiting requests stay in the queue: their worker sleeps until Done is set, and dropping one
    // would leave it blocked for good.
    if ((*It)->Thread == AThread && !(*It)->Waiting)
      It = Q.erase(It);
    else
      ++It;
  }
}

TThread* TThread::CurrentThread() { return GCurrentThread; }

// False on a thread not run by TThread, the main thread included, since no current object is
// recorded there.
bool TThread::CheckTerminated() { return GCurrentThread && GCurrentThread->Terminated(); }

namespace {
class TAnonymousThread : public TThread {
 public:
  // Created suspended, so the caller must call Start. The object then deletes itself after
  // running, which is why WaitFor refuses it and the pointer must not be relied on after Start.
  explicit TAnonymousThread(TThreadProcedure Proc) : TThread(true), FProc(std::move(Proc)) { SetFreeOnTerminate(true); }

 protected:
  void Execute() override {
    if (FProc) FProc();
  }

 private:
  TThreadProcedure FProc;
};
}  // namespace

TThread* TThread::CreateAnonymousThread(TThreadProcedure Proc) { return new TAnonymousThread(std::move(Proc)); }

void TThread::Sleep(Integer Timeout) {
  if (Timeout > 0) std::this_thread::sleep_for(std::chrono::milliseconds(Timeout));
}

void TThread::Yield() { std::this_thread::yield(); }

Integer TThread::ProcessorCount() {
  const unsigned N = std::thread::hardware_concurrency();
  // The standard library may report 0 when the count is unknown; callers then get 1.
  return N ? Integer(N) : 1;
}
