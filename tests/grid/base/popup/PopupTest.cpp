// Popup windows and menus: drop-down placement codes, the non-activating popup form, menus whose items
// run without closing the menu, and the input helpers.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <memory>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/MenuHooks.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "grid/base/ToolCtrlsEh.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TestDriver.h"

namespace {

// Keeps the WParam of each drop-down side message in order of arrival, then passes the message on
// so that the panel behaves as usual.
class TCodeRecorder : public TPanel {
 public:
  explicit TCodeRecorder(TComponent* AOwner) : TPanel(AOwner) {}
  std::vector<WPARAM> Codes;
  void WndProc(TMessage& Message) override {
    if (Message.Msg == CM_DROPDOWNSIDEEH) Codes.push_back(Message.WParam);
    TPanel::WndProc(Message);
  }
};

class PopupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = NewTestDriver();
    // Test positions are derived from this work area and not from fixed screen coordinates.
    Work = Screen->Monitors(0)->WorkareaRect();
  }
  void TearDown() override { Driver.reset(); }
  std::unique_ptr<TTestDriver> Driver;
  TRect Work;
};

TEST_F(PopupTest, DropDownsOpenWhereTheyFitAndReportTheirSide) {
  struct Case {
    const char* Name;
    TRect Host;
    Integer W, H, Align;
    TPoint Pos;
    Integer NewW, NewH;
    std::vector<WPARAM> Codes;
  };
  // The three hosts differ in the room around them: Mid has space below, Low only 40 pixels below
  // it, and High only 30 above it.
  const TRect Mid(Work.Left + 100, Work.Top + 200, Work.Left + 200, Work.Top + 220);
  const TRect Low(Work.Left + 100, Work.Bottom - 60, Work.Left + 200, Work.Bottom - 40);
  const TRect High(Work.Left + 100, Work.Top + 30, Work.Left + 200, Work.Top + 50);
  // Each placement sends two codes: first the vertical side, 3 for below or 2 for above, then the
  // horizontal one, 1 for opening from the left edge or 0 for right-aligned. A panel wider than
  // the work area is cut to its width and reports 1 although right alignment was asked for.
  const Case Cases[] = {
      {"below", Mid, 150, 100, 0, TPoint(Mid.Left, Mid.Bottom), 150, 100, {3, 1}},
      {"above", Low, 150, 100, 0, TPoint(Low.Left, Low.Top - 100), 150, 100, {2, 1}},
      {"right aligned", Mid, 150, 100, 1, TPoint(Mid.Right - 150, Mid.Bottom), 150, 100, {3, 0}},
      // Fits neither way: the side with more room (below), shortened to the work area.
      {"shortened",
       High,
       150,
       Work.Height(),
       0,
       TPoint(High.Left, High.Bottom),
       150,
       Work.Bottom - High.Bottom,
       {3, 1}},
      {"wider than the work area",
       Mid,
       Work.Width() + 40,
       100,
       1,
       TPoint(Work.Left, Mid.Bottom),
       Work.Width(),
       100,
       {3, 1}},
  };
  for (const Case& K : Cases) {
    // A fresh form for each case; it owns the recorder and frees it, so no codes carry over.
    std::unique_ptr<TForm> Holder(NewObject<TForm>(nullptr, 0));
    auto* D = new TCodeRecorder(Holder.get());
    D->SetParent(Holder.get());
    D->SetBounds(0, 0, K.W, K.H);
    TPoint Pos;
    // Sizes D itself and sends it the codes, but returns the position in Pos for the caller to
    // apply.
    AdjustRectToMonitorWorkAreaEh(K.Host, D, K.Align, Pos);
    EXPECT_EQ(Pos, K.Pos) << K.Name;
    EXPECT_EQ(D->Width(), K.NewW) << K.Name;
    EXPECT_EQ(D->Height(), K.NewH) << K.Name;
    EXPECT_EQ(D->Codes, K.Codes) << K.Name;
  }
}

TEST_F(PopupTest, InactivePopupKeepsTheFocusAndPassesKeysOn) {
  std::unique_ptr<TForm> Main(NewObject<TForm>(nullptr, 0));
  Main->SetBounds(Work.Left + 50, Work.Top + 50, 300, 200);
  auto* Edit = new TEdit(Main.get());
  Edit->SetParent(Main.get());
  Main->Show();
  Edit->SetFocus();
  Driver->ProcessEvents();
  // The later focus checks mean nothing unless the edit has the focus now, so the test stops here
  // otherwise.
  ASSERT_TRUE(Edit->Focused());
  std::vector<Word> Keys;
  Edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { Keys.push_back(Key); };

  auto* Popup = new TPopupInactiveFormEh(Main.get());
  EXPECT_EQ(Popup->BorderWidth(), 0);
  EXPECT_TRUE(Popup->DropShadow());
  Popup->SetBounds(Work.Left + 60, Work.Top + 120, 120, 80);
  auto* B = new TButton(Popup);
  B->SetParent(Popup);
  int Clicks = 0;
  B->OnClick = [&](TObject*) { ++Clicks; };
  // Names the control that receives the keys arriving at the popup.
  Popup->SetMasterActionsControl(Edit);
  Popup->SetVisible(true);
  Driver->ProcessEvents();
  EXPECT_TRUE(Popup->Visible());
  // The button must react to the click while the focus and the active form stay with the main
  // window.
  Driver->Click(B);
  Driver->ProcessEvents();
  EXPECT_EQ(Clicks, 1);
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Screen->ActiveForm(), Main.get());
  // The key is sent to the popup and must turn up once in the edit's OnKeyDown.
  Popup->Perform(WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(Keys, std::vector<Word>{VK_DOWN});
  Popup->SetVisible(false);
  EXPECT_FALSE(Popup->Visible());
}

TEST_F(PopupTest, StayOpenItemsRunWithoutClosingTheMenu) {
  std::unique_ptr<TForm> Main(NewObject<TForm>(nullptr, 0));
  Main->SetBounds(Work.Left + 50, Work.Top + 50, 300, 200);
  Main->Show();
  auto* Menu = new TPopupMenuEh(Main.get());
  auto* Stay = new TMenuItemEh(Menu);
  Stay->SetCaption("Показать итоги");
  // The one difference between the two items: Close keeps the default and ends the menu.
  Stay->SetCloseMenuOnClick(false);
  auto* Close = new TMenuItemEh(Menu);
  Close->SetCaption("Закрыть");
  Menu->Items()->Add(Stay);
  Menu->Items()->Add(Close);
  int StayClicks = 0, CloseClicks = 0;
  Stay->OnClick = [&](TObject*) { ++StayClicks; };
  Close->OnClick = [&](TObject*) { ++CloseClicks; };

  bool StillOpenAfterStay = false, StillOpenAfterEnter = false;
  // The start value -1 cannot be taken for a real count, so a callback that did not run is
  // noticed.
  Integer EntriesWhileOpen = -1;
  // Sends press and release straight to the menu at the centre of the item, with matching local
  // and global positions. Both are needed for one click.
  auto ClickItem = [](QMenu* M, int Index) {
    QAction* A = M->actions().at(Index);
    const QPointF P = M->actionGeometry(A).center();
    QMouseEvent Press(QEvent::MouseButtonPress, P, M->mapToGlobal(P), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent Release(QEvent::MouseButtonRelease, P, M->mapToGlobal(P), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(M, &Press);
    QApplication::sendEvent(M, &Release);
  };
  // Handed over before Popup is called, because the work has to happen while the menu is open and
  // the results are read once Popup returns.
  Driver->WhileModal([&] {
    auto* M = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(M, nullptr);
    EntriesWhileOpen = PopupListEh()->MenuWinCount();
    ClickItem(M, 0);
    StillOpenAfterStay = M->isVisible();
    // Enter on the selected stay-open item runs it too.
    M->setActiveAction(M->actions().at(0));
    // Second run of the stay-open item, this time by key, which is why StayClicks ends at 2.
    QKeyEvent Enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(M, &Enter);
    StillOpenAfterEnter = M->isVisible();
    // Must come last: this item closes the menu.
    ClickItem(M, 1);
  });
  Menu->Popup(Work.Left + 80, Work.Top + 80);
  EXPECT_EQ(EntriesWhileOpen, 1);
  EXPECT_TRUE(StillOpenAfterStay);
  EXPECT_TRUE(StillOpenAfterEnter);
  EXPECT_EQ(StayClicks, 2);
  EXPECT_EQ(CloseClicks, 1);
  EXPECT_FALSE(Menu->IsOpen());
  // The menu's window went: its entry is gone and the procedure is the default again.
  EXPECT_EQ(PopupListEh()->MenuWinCount(), 0);
  EXPECT_NE(PopupList, PopupListEh());  // the framework's list is back
}

TEST_F(PopupTest, HookChainAndItemIds) {
  std::vector<int> Order;
  // Declared before the assignment because the lambda captures it by reference and passes its own
  // handle on to reach the next hook.
  HHOOK A = nullptr;
  A = SetWindowsHookEx(WH_CBT, [&](Integer Code, WPARAM W, LPARAM L) -> LRESULT {
    Order.push_back(1);
    return CallNextHookEx(A, Code, W, L);
  });
  HHOOK B = nullptr;
  B = SetWindowsHookEx(WH_CBT, [&](Integer Code, WPARAM W, LPARAM L) -> LRESULT {
    Order.push_back(2);
    return CallNextHookEx(B, Code, W, L);
  });
  // An unsupported hook type is refused with a null handle.
  EXPECT_EQ(SetWindowsHookEx(99, [](Integer, WPARAM, LPARAM) -> LRESULT { return 0; }), nullptr);
  // A null handle starts the chain at the newest hook: B records 2 and passes the call on, then A
  // records 1.
  CallNextHookEx(nullptr, HCBT_DESTROYWND, 0, 0);
  EXPECT_EQ(Order, (std::vector<int>{2, 1}));
  EXPECT_TRUE(UnhookWindowsHookEx(B));
  EXPECT_TRUE(UnhookWindowsHookEx(A));
  // A handle that was already removed is reported as false.
  EXPECT_FALSE(UnhookWindowsHookEx(A));
  EXPECT_EQ(GetMenuItemID(nullptr, 0), -1);
}

TEST_F(PopupTest, InputHelpers) {
  const Integer DX = GetSystemMetrics(SM_CXDOUBLECLK), T = Integer(GetDoubleClickTime());
  struct Case {
    TPoint P;
    Integer Elapsed;
    bool Double;
  };
  // Both limits are inclusive: exactly DX pixels or exactly T milliseconds still make a double
  // click, and one more of either does not.
  for (const Case K : {Case{TPoint(10, 10), 0, true}, Case{TPoint(10 + DX, 10), T, true},
                       Case{TPoint(11 + DX, 10), 0, false}, Case{TPoint(10, 10), T + 1, false}})
    EXPECT_EQ(IsDoubleClickEh(TPoint(10, 10), K.P, Cardinal(K.Elapsed)), K.Double) << K.P.X << " " << K.Elapsed;
  EXPECT_FALSE(IsMouseButtonDownEh(mbLeft));
  EXPECT_TRUE(GetShiftStateEh().Empty());

  TMsg Msg;
  // Removes leftovers first, so that the count below covers only the two posts that follow.
  while (PeekMessage(&Msg, nullptr, WM_USER + 321, WM_USER + 321, PM_REMOVE)) {
  }
  PostApplicationMessageOnceEh(WM_USER + 321, 0, 0);
  PostApplicationMessageOnceEh(WM_USER + 321, 0, 0);
  int N = 0;
  while (PeekMessage(&Msg, nullptr, WM_USER + 321, WM_USER + 321, PM_REMOVE)) ++N;
  EXPECT_EQ(N, 1);

  // Broadcast reaches owned controls of the class at every depth, in order.
  std::unique_ptr<TForm> F(NewObject<TForm>(nullptr, 0));
  auto* P1 = new TCodeRecorder(F.get());
  // A plain component, not a panel: it gets no message of its own, but the broadcast must go
  // through it to reach P2.
  auto* Inner = new TComponent(F.get());
  auto* P2 = new TCodeRecorder(Inner);
  // TCodeRecorder derives from TPanel, so asking for the base class must match it too.
  BroadcastToComponentsEh(F.get(), TPanel::StaticClass(), CM_DROPDOWNSIDEEH, 7, 0);
  EXPECT_EQ(P1->Codes, std::vector<WPARAM>{7});
  EXPECT_EQ(P2->Codes, std::vector<WPARAM>{7});
}

}  // namespace
