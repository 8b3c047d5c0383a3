// The posted-message queue: order, peeking, removal, posting from other threads, timers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <chrono>
#include <algorithm>
#include <array>
#include <atomic>
#include <thread>
#include <vector>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/Timers.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TestDriver.h"

namespace {
// A hidden window that records what it receives.
struct TRecorder {
  std::vector<std::pair<UINT, WPARAM>> Got;
  HWND Wnd = nullptr;
  TRecorder() {
    Wnd = AllocateHWnd([this](TMessage& M) {
      Got.emplace_back(M.Msg, M.WParam);
      M.Result = LRESULT(M.WParam * 2);
    });
  }
  ~TRecorder() { DeallocateHWnd(Wnd); }
};

// What timer callbacks were called with.
std::vector<std::pair<HWND, UINT_PTR>> GTimerCalls;
void RecordTimer(HWND Wnd, UINT Msg, UINT_PTR IDEvent, DWORD) {
  if (Msg == WM_TIMER) GTimerCalls.emplace_back(Wnd, IDEvent);
}

class MessagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = NewTestDriver();
    // Nothing left over from other tests.
    TMsg m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
  }
  std::unique_ptr<TTestDriver> Driver;
};
}  // namespace

TEST_F(MessagesTest, PostedMessagesArriveInOrderAndPeekFiltersByWindowAndRange) {
  TRecorder a, b;
  ASSERT_TRUE(PostMessage(a.Wnd, WM_USER + 1, 1, 0));
  ASSERT_TRUE(PostMessage(b.Wnd, WM_USER + 2, 2, 0));
  ASSERT_TRUE(PostMessage(a.Wnd, WM_USER + 3, 3, 0));
  ASSERT_TRUE(PostMessage(a.Wnd, WM_USER + 10, 10, 0));

  TMsg m;
  // Without removal the message stays; the window and the range both filter.
  ASSERT_TRUE(PeekMessage(&m, a.Wnd, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 3);
  EXPECT_EQ(m.hwnd, a.Wnd);
  EXPECT_FALSE(PeekMessage(&m, b.Wnd, WM_USER + 3, WM_USER + 10, PM_NOREMOVE));
  // Another thread asking for keys finds none: the keyboard belongs to the main thread.
  BOOL keyElsewhere = 1;
  std::thread([&] { keyElsewhere = PeekMessage(&m, nullptr, WM_KEYDOWN, WM_KEYUP, PM_NOREMOVE); }).join();
  EXPECT_FALSE(keyElsewhere);
  // Removing one pending message (as a control drops a queued click it already handled).
  ASSERT_TRUE(PeekMessage(&m, a.Wnd, WM_USER + 10, WM_USER + 10, PM_REMOVE));
  EXPECT_FALSE(PeekMessage(&m, a.Wnd, WM_USER + 10, WM_USER + 10, PM_NOREMOVE));

  Driver->ProcessEvents();
  EXPECT_EQ(a.Got, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 1, 1}, {WM_USER + 3, 3}}));
  EXPECT_EQ(b.Got, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 2, 2}}));
  EXPECT_EQ(GetQueueStatus(QS_POSTMESSAGE) & QS_POSTMESSAGE, 0u);
}

TEST_F(MessagesTest, MessagesOfAGoneWindowAreDroppedAndPostingToItFails) {
  auto* r = new TRecorder;
  const HWND wnd = r->Wnd;
  ASSERT_TRUE(PostMessage(wnd, WM_USER, 1, 0));
  delete r;
  EXPECT_FALSE(PostMessage(wnd, WM_USER, 2, 0));
  EXPECT_EQ(SendMessage(wnd, WM_USER, 3, 0), 0);
  Driver->ProcessEvents();  // the queued message finds no window and is dropped without harm
}

TEST_F(MessagesTest, QuitIsReportedLastAndCanBePutBack) {
  TRecorder a;
  PostMessage(a.Wnd, WM_USER, 1, 0);
  PostQuitMessage(7);
  TMsg m;
  // A pending quit comes after the queued messages, as the platform's queue reports it.
  ASSERT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER);
  ASSERT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  PostQuitMessage(Integer(m.wParam));
  EXPECT_TRUE(PeekMessage(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

TEST_F(MessagesTest, WorkerThreadsPostInOrderAndSendWaitsForTheMainThread) {
  TRecorder a;
  constexpr int N = 500;
  std::thread worker([&] {
    for (int i = 0; i < N; ++i) PostMessage(a.Wnd, WM_APP, WPARAM(i), 0);
  });
  worker.join();
  ASSERT_TRUE(Driver->WaitFor([&] { return int(a.Got.size()) == N; }));
  for (int i = 0; i < N; ++i) ASSERT_EQ(a.Got[size_t(i)].second, WPARAM(i));

  // SendMessage from a worker runs the window procedure on the main thread and returns its result.
  std::atomic<LRESULT> result{0};
  std::atomic<bool> done{false};
  const Qt::HANDLE mainThread = QThread::currentThreadId();
  Qt::HANDLE handledOn = nullptr;
  const HWND wnd = AllocateHWnd([&](TMessage& M) {
    handledOn = QThread::currentThreadId();
    M.Result = 42;
  });
  std::thread sender([&] {
    result = SendMessage(wnd, WM_APP + 1, 0, 0);
    done = true;
  });
  ASSERT_TRUE(Driver->WaitFor([&] { return done.load(); }));
  sender.join();
  EXPECT_EQ(result.load(), 42);
  EXPECT_EQ(handledOn, mainThread);
  DeallocateHWnd(wnd);
}

TEST_F(MessagesTest, WindowTimersDeliverWmTimerUntilKilled) {
  TRecorder a;
  ASSERT_EQ(SetTimer(a.Wnd, 5, 10, nullptr), 5u);
  ASSERT_TRUE(Driver->WaitFor([&] { return a.Got.size() >= 2; }));
  for (const auto& g : a.Got) {
    EXPECT_EQ(g.first, WM_TIMER);
    EXPECT_EQ(g.second, 5u);
  }
  EXPECT_TRUE(KillTimer(a.Wnd, 5));
  EXPECT_FALSE(KillTimer(a.Wnd, 5));
  const size_t seen = a.Got.size();
  Driver->ProcessEvents(50);
  EXPECT_EQ(a.Got.size(), seen);
}

TEST_F(MessagesTest, ATimerWithACallbackCallsItInsteadOfTheWindow) {
  // A window's timer and a timer of no window, both with a callback: the callback gets each tick with the window
  // and the timer's number, and the window gets no WM_TIMER of its own.
  TRecorder a;
  GTimerCalls.clear();
  ASSERT_EQ(SetTimer(a.Wnd, 7, 10, RecordTimer), 7u);
  const UINT_PTR loose = SetTimer(nullptr, 0, 10, RecordTimer);
  ASSERT_NE(loose, 0u);
  auto ticks = [&](HWND W, UINT_PTR Id) {
    return std::count(GTimerCalls.begin(), GTimerCalls.end(), std::make_pair(W, Id));
  };
  EXPECT_TRUE(Driver->WaitFor([&] { return ticks(a.Wnd, 7) >= 2 && ticks(nullptr, loose) >= 2; }));
  EXPECT_TRUE(KillTimer(a.Wnd, 7));
  EXPECT_TRUE(KillTimer(nullptr, loose));
  EXPECT_EQ(ticks(a.Wnd, 7) + ticks(nullptr, loose), std::ptrdiff_t(GTimerCalls.size()));
  EXPECT_TRUE(a.Got.empty());
}

TEST_F(MessagesTest, AWaitWithATimeLimitEndsByThenWhenNothingHappens) {
  Driver.reset();  // its own timers would end the wait early
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  // Should the wait not end, a worker wakes the main thread after a while, so that the test fails rather than hangs.
  std::atomic<bool> done{false};
  std::thread waker([&] {
    for (int i = 0; i < 300 && !done; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!done) PostMessage(nullptr, WM_NULL, 0, 0);
  });
  QElapsedTimer t;
  t.start();
  MsgWaitForInputIdle(50);
  const qint64 waited = t.elapsed();
  done = true;
  waker.join();
  EXPECT_LT(waited, 1500);
}

TEST_F(MessagesTest, TheCaretAnswersOnlyForItsOwnWindow) {
  TRecorder a, b;
  DestroyCaret();
  // No caret: nothing to show, hide or move.
  EXPECT_FALSE(ShowCaret(nullptr));
  EXPECT_FALSE(HideCaret(a.Wnd));
  EXPECT_FALSE(SetCaretPos(1, 2));
  ASSERT_TRUE(CreateCaret(a.Wnd, nullptr, 1, 16));
  EXPECT_TRUE(SetCaretPos(5, 7));
  // Another window's calls fail; its own window's and those naming no window succeed.
  EXPECT_FALSE(ShowCaret(b.Wnd));
  EXPECT_FALSE(HideCaret(b.Wnd));
  EXPECT_TRUE(ShowCaret(a.Wnd));
  EXPECT_TRUE(HideCaret(nullptr));
  EXPECT_TRUE(ShowCaret(nullptr));
  EXPECT_TRUE(DestroyCaret());
  EXPECT_FALSE(DestroyCaret());
  EXPECT_FALSE(ShowCaret(a.Wnd));
  EXPECT_FALSE(ShowCaret(nullptr));
}

TEST_F(MessagesTest, AFreedWindowTakesItsCaretWithIt) {
  // Once the caret's window is freed there is no caret: calls that name no window fail as they do without one, and
  // a new window made where the old one was does not find a caret. Freeing another window leaves the caret alone.
  DestroyCaret();
  for (const bool formWindow : {false, true}) {
    const char* name = formWindow ? "a form's window" : "a helper window";
    TRecorder other;
    HWND wnd = nullptr;
    if (formWindow) {
      auto* form = new TForm(nullptr, 0);
      wnd = form->Handle();
      ASSERT_TRUE(CreateCaret(wnd, nullptr, 1, 16)) << name;
      delete form;
    } else {
      auto* helper = new TRecorder;
      wnd = helper->Wnd;
      ASSERT_TRUE(CreateCaret(wnd, nullptr, 1, 16)) << name;
      {
        TRecorder unrelated;
      }
      EXPECT_TRUE(SetCaretPos(3, 4)) << name << ": another window freed";
      delete helper;
    }
    TPoint p(-1, -1);
    EXPECT_FALSE(SetCaretPos(5, 7)) << name;
    EXPECT_FALSE(GetCaretPos(&p)) << name;
    EXPECT_FALSE(ShowCaret(nullptr)) << name;
    EXPECT_FALSE(HideCaret(nullptr)) << name;
    EXPECT_FALSE(DestroyCaret()) << name;
    // A caret made afterwards belongs to its own window.
    ASSERT_TRUE(CreateCaret(other.Wnd, nullptr, 1, 16)) << name;
    EXPECT_TRUE(ShowCaret(nullptr)) << name;
    EXPECT_TRUE(DestroyCaret()) << name;
  }
}

TEST_F(MessagesTest, TheTestIntervalLimitFiresALongTimerAtOnceAndKeepsItsInterval) {
  TTimer::SetTestIntervalLimit(20);
  auto RealTimers = ScopeGuard([] { TTimer::SetTestIntervalLimit(0); });
  TTimer Long(nullptr);
  Long.SetEnabled(false);
  Long.SetInterval(6000);
  int fired = 0;
  Long.OnTimer = [&](TObject*) { ++fired; };
  Long.SetEnabled(true);
  // WaitFor gives up after 5 s, before a real 6-second timer could fire.
  ASSERT_TRUE(Driver->WaitFor([&] { return fired >= 1; }));
  EXPECT_EQ(Long.Interval(), 6000u);
}

TEST_F(MessagesTest, ARegisteredMessageNameHasOneNumberWhateverItsCase) {
  // Two parts of the program agree on a message by its name: the same name (in any case) is the same number, in
  // the range of registered messages; another name is another number, and the message reaches its window.
  const UINT a = RegisterWindowMessage(QStringLiteral("KezStockChanged"));
  const UINT b = RegisterWindowMessage(QStringLiteral("kezstockchanged"));
  const UINT c = RegisterWindowMessage(QStringLiteral("KezMonthClosed"));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (UINT m : {a, c}) {
    EXPECT_GE(m, 0xC000u);
    EXPECT_LE(m, 0xFFFFu);
  }
  TRecorder R;
  EXPECT_EQ(SendMessage(R.Wnd, b, 21, 0), 42);
  ASSERT_EQ(R.Got.size(), 1u);
  EXPECT_EQ(R.Got[0].first, a);
}


TEST_F(MessagesTest, TheApplicationSeesEachPostedMessageFirstAndMayKeepItFromTheWindow) {
  TRecorder a;
  std::vector<UINT> seen;
  Application->OnMessage = [&](TMsg& M, bool& Handled) {
    if (M.hwnd != a.Wnd) return;
    seen.push_back(M.message);
    Handled = M.message == WM_USER + 2;
  };
  auto Restore = ScopeGuard([] { Application->OnMessage = nullptr; });
  for (UINT i = 1; i <= 3; ++i) ASSERT_TRUE(PostMessage(a.Wnd, WM_USER + i, i, 0));
  ASSERT_TRUE(Driver->WaitFor([&] { return seen.size() == 3; }));
  Driver->ProcessEvents();
  EXPECT_EQ(seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2, WM_USER + 3}));
  EXPECT_EQ(a.Got, (std::vector<std::pair<UINT, WPARAM>>{{WM_USER + 1, 1}, {WM_USER + 3, 3}}));
}

TEST_F(MessagesTest, TheKeyboardStateFillsIts256BytesAndNoMore) {
  std::array<Byte, 257> state;
  state.fill(0x5A);
  ASSERT_TRUE(GetKeyboardState(state.data()));
  for (size_t i = 0; i < 256; ++i) EXPECT_TRUE(state[i] == 0 || state[i] == 0x80) << i;
  EXPECT_EQ(state[256], 0x5A);
  EXPECT_FALSE(GetKeyboardState(nullptr));
}
