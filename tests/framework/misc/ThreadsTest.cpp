#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

#include "framework/rtl/SyncObjs.h"
#include "framework/rtl/Threads.h"

namespace {

// Runs the main event loop until Done holds; the deadline only keeps a broken build from hanging.
template <class P>
bool PumpUntil(P Done) {
  QDeadlineTimer Guard(60000);
  while (!Done()) {
    if (Guard.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    std::this_thread::yield();
  }
  return true;
}

bool OnQtMainThread() { return QThread::currentThread() == QCoreApplication::instance()->thread(); }

// A worker whose body is a lambda, created suspended.
class TLambdaThread : public TThread {
 public:
  explicit TLambdaThread(std::function<void(TLambdaThread&)> Body, bool CreateSuspended = true)
      : TThread(CreateSuspended), FBody(std::move(Body)) {}
  ~TLambdaThread() override {
    // Our member is used by Execute: stop before it goes.
    if (Started() && !Finished() && !FreeOnTerminate()) {
      Terminate();
      WaitFor();
    }
  }
  using TThread::Synchronize;
  void SetResult(Integer V) { SetReturnValue(V); }

 protected:
  void Execute() override { FBody(*this); }

 private:
  std::function<void(TLambdaThread&)> FBody;
};

}  // namespace

TEST(SyncObjs, EventSignalsTimesOutAndAutoResets) {
  TEvent Manual(true, false);
  EXPECT_EQ(Manual.WaitFor(0), wrTimeout);
  EXPECT_EQ(Manual.WaitFor(20), wrTimeout);
  Manual.SetEvent();
  EXPECT_EQ(Manual.WaitFor(0), wrSignaled);
  EXPECT_EQ(Manual.WaitFor(0), wrSignaled);  // stays set
  Manual.ResetEvent();
  EXPECT_EQ(Manual.WaitFor(0), wrTimeout);

  TEvent Auto(false, true);
  EXPECT_EQ(Auto.WaitFor(0), wrSignaled);
  EXPECT_EQ(Auto.WaitFor(0), wrTimeout);  // consumed by the first wait

  TSimpleEvent FromWorker;
  std::thread T([&] { FromWorker.SetEvent(); });
  EXPECT_EQ(FromWorker.WaitFor(INFINITE), wrSignaled);
  T.join();
}

TEST(SyncObjs, CriticalSectionIsReentrantAndExcludesOthers) {
  TCriticalSection CS;
  CS.Enter();
  CS.Enter();
  bool OtherGotIt = true;
  std::thread([&] { OtherGotIt = CS.TryEnter(); }).join();
  EXPECT_FALSE(OtherGotIt);
  CS.Leave();
  CS.Leave();
  std::thread([&] {
    OtherGotIt = CS.TryEnter();
    if (OtherGotIt) CS.Leave();
  }).join();
  EXPECT_TRUE(OtherGotIt);
}

TEST(SyncObjs, InterlockedCountsAcrossThreads) {
  Integer Counter = 0;
  std::vector<std::thread> Workers;
  for (int T = 0; T < 4; ++T)
    Workers.emplace_back([&] {
      for (int I = 0; I < 10000; ++I) TInterlocked::Increment(Counter);
    });
  for (auto& W : Workers) W.join();
  EXPECT_EQ(Counter, 40000);
  EXPECT_EQ(TInterlocked::CompareExchange(Counter, 7, 1), 40000);  // no match: unchanged
  EXPECT_EQ(TInterlocked::CompareExchange(Counter, 7, 40000), 40000);
  EXPECT_EQ(Counter, 7);
  EXPECT_EQ(TInterlocked::Exchange(Counter, 3), 7);
  EXPECT_EQ(TInterlocked::Add(Counter, 5), 8);
}

TEST(SyncObjs, TwoReadersUpgradingToWritersDoNotDeadlock) {
  TMultiReadExclusiveWriteSynchronizer Sync;
  std::atomic<int> Reading{0};
  std::atomic<int> InWrite{0}, MaxInWrite{0};
  bool Results[2] = {};
  auto Body = [&](int Index) {
    Sync.BeginRead();
    Sync.BeginRead();  // nested reads never wait
    ++Reading;
    while (Reading < 2) std::this_thread::yield();  // both hold a read before either upgrades
    Results[Index] = Sync.BeginWrite();
    MaxInWrite = std::max(MaxInWrite.load(), ++InWrite);
    --InWrite;
    Sync.EndWrite();
    Sync.EndRead();
    Sync.EndRead();
  };
  std::thread A(Body, 0), B(Body, 1);
  A.join();
  B.join();
  EXPECT_EQ(MaxInWrite, 1);
  // The second writer is told that the first one wrote in between.
  EXPECT_NE(Results[0], Results[1]);

  EXPECT_TRUE(Sync.BeginWrite());
  Sync.BeginRead();  // a writer may read
  Sync.EndRead();
  Sync.EndWrite();
}

TEST(Threads, SynchronizeRunsOnTheMainThreadThroughTheEventLoop) {
  std::atomic<bool> RanOnMain{false};
  std::atomic<bool> WorkerOnMain{true};
  TLambdaThread T([&](TLambdaThread& Self) {
    WorkerOnMain = IsMainThread();
    Self.Synchronize([&] { RanOnMain = OnQtMainThread(); });
    Self.SetResult(42);
  });
  std::atomic<bool> Terminated{false};
  T.OnTerminate = [&](TObject* Sender) {
    EXPECT_EQ(Sender, &T);
    EXPECT_TRUE(OnQtMainThread());
    Terminated = true;
  };
  T.Start();
  ASSERT_TRUE(PumpUntil([&] { return T.Finished(); }));
  EXPECT_FALSE(WorkerOnMain);
  EXPECT_TRUE(RanOnMain);
  EXPECT_TRUE(Terminated);
  EXPECT_EQ(T.WaitFor(), 42);
  EXPECT_NE(T.ThreadID(), MainThreadID());
}

TEST(Threads, WaitForOnTheMainThreadServesSynchronizeCalls) {
  // Without an event loop running, the main thread blocked in WaitFor must still run the calls, or
  // the worker (waiting in Synchronize) and the main thread would wait for each other.
  int Calls = 0;
  TLambdaThread T([&](TLambdaThread& Self) {
    for (int I = 0; I < 50 && !Self.Terminated(); ++I) Self.Synchronize([&] { ++Calls; });
  });
  bool Terminated = false;
  T.OnTerminate = [&](TObject*) { Terminated = true; };
  T.Start();
  T.WaitFor();
  EXPECT_EQ(Calls, 50);
  EXPECT_TRUE(Terminated);
}

TEST(Threads, ExceptionsReachTheRightPlace) {
  // From the synchronized method back to the worker that asked for it.
  String Caught;
  TLambdaThread T([&](TLambdaThread& Self) {
    try {
      Self.Synchronize([] { throw EConvertError("bad value"); });
    } catch (const EConvertError& E) {
      Caught = E.Message();
    }
    throw EAbort("stopped");
  });
  T.Start();
  T.WaitFor();
  EXPECT_EQ(Caught, "bad value");
  // From Execute into FatalException.
  EXPECT_EQ(T.FatalExceptionMessage(), "stopped");
  EXPECT_THROW(std::rethrow_exception(T.FatalException()), EAbort);
}

TEST(Threads, TerminateStopsALoopingThreadAndTheDestructorWaits) {
  std::atomic<int> Rounds{0};
  auto* T = new TLambdaThread([&](TLambdaThread& Self) {
    while (!Self.Terminated()) {
      ++Rounds;
      TThread::Sleep(1);
    }
  });
  T->Start();
  while (Rounds == 0) std::this_thread::yield();
  delete T;  // terminates and waits
  const int After = Rounds;
  TThread::Sleep(5);
  EXPECT_EQ(Rounds, After);
}

TEST(Threads, StartRulesAndDeferredStart) {
  TLambdaThread Suspended([](TLambdaThread&) {});
  EXPECT_TRUE(Suspended.Suspended());
  EXPECT_THROW(Suspended.WaitFor(), EThread);  // would never end
  Suspended.Start();
  EXPECT_THROW(Suspended.Start(), EThread);
  Suspended.WaitFor();

  // Created to run at once: runs once the event loop turns, without an explicit Start.
  std::atomic<bool> Ran{false};
  TLambdaThread Immediate([&](TLambdaThread&) { Ran = true; }, false);
  ASSERT_TRUE(PumpUntil([&] { return Immediate.Finished(); }));
  EXPECT_TRUE(Ran);

  // ... or when its owner waits for it.
  TLambdaThread Waited([](TLambdaThread& Self) { Self.SetResult(5); }, false);
  EXPECT_EQ(Waited.WaitFor(), 5);

  // A never-started thread is freed without running Execute.
  std::atomic<bool> RanNever{false};
  delete new TLambdaThread([&](TLambdaThread&) { RanNever = true; });
  EXPECT_FALSE(RanNever);
}

TEST(Threads, FreeOnTerminateAndAnonymousThreads) {
  std::atomic<bool> Ran{false}, Ended{false};
  TThread* T = TThread::CreateAnonymousThread([&] { Ran = true; });
  EXPECT_TRUE(T->FreeOnTerminate());
  EXPECT_THROW(T->WaitFor(), EThread);  // it frees itself: nobody may wait on it
  T->OnTerminate = [&](TObject*) { Ended = true; };
  T->Start();
  ASSERT_TRUE(PumpUntil([&] { return Ended.load(); }));
  EXPECT_TRUE(Ran);
}

TEST(Threads, QueuedCallsRunLaterInOrderAndCanBeWithdrawn) {
  std::vector<int> Order;
  TEvent Queued;
  TLambdaThread T([&](TLambdaThread& Self) {
    for (int I = 0; I < 5; ++I) Self.Queue([&Order, I] { Order.push_back(I); });
    Queued.SetEvent();
  });
  T.Start();
  Queued.WaitFor();
  EXPECT_TRUE(Order.empty());  // nothing runs until the main thread serves the queue
  EXPECT_TRUE(CheckSynchronize());
  EXPECT_EQ(Order, (std::vector<int>{0, 1, 2, 3, 4}));

  int Late = 0;
  TThread::ForceQueue(&T, [&] { ++Late; });
  TThread::RemoveQueuedEvents(&T);
  EXPECT_FALSE(CheckSynchronize());
  EXPECT_EQ(Late, 0);
  T.WaitFor();

  // Queue on the main thread runs at once; CheckSynchronize belongs to the main thread.
  TThread::Queue(nullptr, [&] { ++Late; });
  EXPECT_EQ(Late, 1);
  bool Raised = false;
  std::thread([&] {
    try {
      CheckSynchronize();
    } catch (const EThread&) {
      Raised = true;
    }
  }).join();
  EXPECT_TRUE(Raised);
}
