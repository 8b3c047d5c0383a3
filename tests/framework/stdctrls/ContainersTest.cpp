// Page controls, status and tool bars, panels with splitters, up-down buttons and date pickers.
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/rtl/SysUtils.h"
#include "tests/common/LayoutText.h"
#include "tests/framework/stdctrls/StdFixture.h"

namespace {
class ContainersTest : public StdCtrlsFixture {};

TEST_F(ContainersTest, PageControlSwitchesPagesByTabsKeysAndCode) {
  auto* pc = Add<TPageControl>(Form, Bounds(10, 10, 300, 200));
  TTabSheet* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = new TTabSheet(Form);
    pages[i]->SetPageControl(pc);
    pages[i]->SetCaption(QStringLiteral("Страница %1").arg(i + 1));
  }
  auto* edit = Add<TEdit>(pages[0], Bounds(5, 5, 100, 21));
  auto* edit2 = Add<TEdit>(pages[1], Bounds(5, 5, 100, 21));
  EXPECT_EQ(pc->ActivePage(), pages[0]);
  QStringList log;
  bool allow = true;
  pc->OnChanging = [&](TObject*, bool& Allow) {
    log << QStringLiteral("changing from %1").arg(pc->ActivePageIndex());
    Allow = allow;
  };
  pc->OnChange = [&](TObject*) { log << QStringLiteral("change to %1").arg(pc->ActivePageIndex()); };
  ShowForm();
  // Pages fill the area inside the tabs; only the active one shows.
  EXPECT_EQ(pages[0]->BoundsRect(), pc->DisplayRect());
  EXPECT_TRUE(pages[0]->Showing());
  EXPECT_FALSE(pages[1]->Showing());

  const TRect tab2 = pc->TabRect(1);
  Driver->ClickAt(pc, TPoint(tab2.Left + 5, tab2.Top + 5));
  EXPECT_EQ(pc->ActivePage(), pages[1]);
  EXPECT_TRUE(pages[1]->Showing());
  EXPECT_FALSE(pages[0]->Showing());
  allow = false;
  Driver->ClickAt(pc, TPoint(pc->TabRect(2).Left + 5, tab2.Top + 5));
  EXPECT_EQ(pc->ActivePage(), pages[1]);
  allow = true;
  // Ctrl+Tab from a control on the page steps to the next page.
  Driver->Focus(edit2);
  Driver->KeyClick(VK_TAB, TShiftState{ssCtrl});
  EXPECT_EQ(pc->ActivePage(), pages[2]);
  EXPECT_EQ(log, (QStringList{"changing from 0", "change to 1", "changing from 1", "changing from 1", "change to 2"}));

  // Code switches without events; a hidden tab is skipped and its index counts only shown tabs.
  log.clear();
  pc->SetActivePageIndex(0);
  EXPECT_TRUE(log.isEmpty());
  pages[1]->SetTabVisible(false);
  EXPECT_EQ(pc->TabIndex(), 0);
  EXPECT_EQ(pages[2]->TabIndex(), 1);
  pc->SelectNextPage(true);
  EXPECT_EQ(pc->ActivePage(), pages[2]);
  // A page removed takes its tab away; the control on it goes with it.
  delete pages[0];
  EXPECT_EQ(pc->PageCount(), 2);
  (void)edit;
}

TEST_F(ContainersTest, TabControlKeepsItsTabRowWhileATabIsLeft) {
  // The area inside a tab control starts below its row of tabs while it has any, from one tab on; without tabs
  // there is no row.
  auto* tc = Add<TTabControl>(Form, Bounds(10, 10, 300, 200));
  ShowForm();
  const Integer bare = tc->DisplayRect().Top;
  tc->Tabs()->Add(QStringLiteral("Смена 1"));
  const Integer one = tc->DisplayRect().Top;
  tc->Tabs()->Add(QStringLiteral("Смена 2"));
  EXPECT_GT(one, bare + 10);
  EXPECT_EQ(tc->DisplayRect().Top, one);
  tc->Tabs()->Clear();
  EXPECT_EQ(tc->DisplayRect().Top, bare);
}

TEST_F(ContainersTest, StatusToolAndSplitterLayOutTheirParts) {
  auto* sb = Add<TStatusBar>(Form, Bounds(0, 0, 100, 19));
  EXPECT_EQ(sb->Align(), alBottom);
  for (const char* t : {"Пользователь", "Смена 1"}) {
    TStatusPanel* p = sb->Panels()->Add();
    p->SetText(QString::fromUtf8(t));
    p->SetWidth(120);
  }
  // The last panel reaches the right edge.
  EXPECT_EQ(sb->PanelRect(0).Width(), 120);
  EXPECT_EQ(sb->PanelRect(1).Right, sb->ClientWidth());

  auto* tb = Add<TToolBar>(Form, Bounds(0, 0, 100, 29));
  tb->SetShowCaptions(true);
  std::vector<TToolButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    auto* b = new TToolButton(Form);
    b->SetParent(tb);
    b->SetCaption(i == 1 ? QString() : QStringLiteral("Кнопка %1").arg(i));
    if (i == 1) b->SetStyle(tbsSeparator);
    buttons.push_back(b);
  }
  // Buttons follow each other in their order; the separator keeps its own width.
  EXPECT_EQ(buttons[1]->Left(), buttons[0]->Left() + buttons[0]->Width());
  EXPECT_EQ(buttons[1]->Width(), 8);
  EXPECT_EQ(buttons[2]->Left(), buttons[1]->Left() + 8);
  buttons[2]->SetStyle(tbsCheck);
  int clicks = 0, presses = 0;
  buttons[2]->OnClick = [&](TObject*) { ++clicks; };
  buttons[2]->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer, Integer) { ++presses; };

  auto* left = Add<TPanel>(Form, Bounds(0, 0, 100, 100));
  left->SetAlign(alLeft);
  auto* split = Add<TSplitter>(Form, Bounds(100, 0, 3, 100));
  split->SetAlign(alLeft);
  int moved = 0;
  split->OnMoved = [&](TObject*) { ++moved; };
  auto* rest = Add<TPanel>(Form, Bounds(0, 0, 10, 10));
  rest->SetAlign(alClient);
  ShowForm();
  Driver->Click(buttons[2]);
  EXPECT_TRUE(buttons[2]->Down());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(split->FindControl(), left);
  Driver->MouseDown(split, TPoint(1, 50));
  Driver->MouseMove(split, TPoint(41, 50));
  Driver->MouseUp(split, TPoint(41, 50));
  EXPECT_EQ(left->Width(), 140);
  EXPECT_EQ(split->Left(), 140);
  EXPECT_EQ(rest->Left(), 143);
  EXPECT_EQ(moved, 1);
  // Below MinSize the neighbour snaps shut.
  Driver->MouseDown(split, TPoint(1, 50));
  Driver->MouseUp(split, TPoint(-130, 50));
  EXPECT_EQ(left->Width(), 0);
}

// Grouped check buttons of a tool bar are down one at a time, the first button of the bar included.
TEST_F(ContainersTest, GroupedCheckButtonsOfAToolBarAreDownOneAtATime) {
  auto* tb = Add<TToolBar>(Form, Bounds(0, 0, 300, 29));
  tb->SetShowCaptions(true);
  std::vector<TToolButton*> b;
  for (int i = 0; i < 3; ++i) {
    b.push_back(new TToolButton(Form));
    b[i]->SetParent(tb);
    b[i]->SetCaption(QStringLiteral("Смена %1").arg(i + 1));
    b[i]->SetStyle(tbsCheck);
    b[i]->SetGrouped(true);
  }
  ShowForm();
  auto Down = [&] { return QList<bool>{b[0]->Down(), b[1]->Down(), b[2]->Down()}; };
  for (int i : {0, 2, 1, 0}) {
    Driver->Click(b[i]);
    QList<bool> expected{false, false, false};
    expected[i] = true;
    EXPECT_EQ(Down(), expected) << "after a click on button " << i;
  }
}

// A page taken away goes from the tabs; with the focus inside a page that holds nothing to focus, the focus goes to
// the page control itself rather than staying on the hidden page.
TEST_F(ContainersTest, APageTakenAwayLeavesTheTabsAndTheFocusFollowsTheActivePage) {
  auto* pc = Add<TPageControl>(Form, Bounds(10, 10, 300, 200));
  TTabSheet* pages[3];
  for (int i = 0; i < 3; ++i) {
    pages[i] = new TTabSheet(Form);
    pages[i]->SetPageControl(pc);
    pages[i]->SetCaption(QStringLiteral("Смена %1").arg(i + 1));
  }
  auto* edit = Add<TEdit>(pages[0], Bounds(5, 5, 100, 21));
  ShowForm();
  Driver->Focus(edit);
  pc->SetActivePage(pages[2]);
  EXPECT_FALSE(edit->Focused());
  EXPECT_TRUE(pc->Focused());
  pages[1]->SetPageControl(nullptr);
  EXPECT_EQ(pc->PageCount(), 2);
  EXPECT_EQ(pc->Pages(1), pages[2]);
  EXPECT_EQ(pc->ActivePage(), pages[2]);
  pages[2]->SetPageControl(nullptr);
  EXPECT_EQ(pc->PageCount(), 1);
  EXPECT_EQ(pc->ActivePage(), pages[0]);
  delete pages[1];
  delete pages[2];
}

TEST_F(ContainersTest, UpDownStepsItsAssociateWithinItsRange) {
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 80, 21));
  auto* ud = Add<TUpDown>(Form, Bounds(0, 0, 17, 21));
  ud->SetMin(0);
  ud->SetMax(1200);
  ud->SetIncrement(500);
  ud->SetAssociate(e);
  EXPECT_EQ(ud->Left(), e->Left() + e->Width());
  EXPECT_EQ(e->Text(), QStringLiteral("0"));
  QStringList log;
  ud->OnClick = [&](TObject*, TUDBtnType B) { log << (B == btNext ? "next" : "prev"); };
  ShowForm();
  Driver->ClickAt(ud, TPoint(5, 2));
  Driver->ClickAt(ud, TPoint(5, 2));
  EXPECT_EQ(e->Text(), QString(QStringLiteral("1") + FormatSettings.ThousandSeparator + QStringLiteral("000")));
  Driver->ClickAt(ud, TPoint(5, 2));
  EXPECT_EQ(ud->Position(), 1200);  // stops at Max
  // A number typed into the associate is the position; its arrow keys step it.
  e->SetText(QStringLiteral("7"));
  Driver->Focus(e);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(ud->Position(), 0);
  EXPECT_EQ(log, (QStringList{"next", "next", "next", "prev"}));
}

TEST_F(ContainersTest, UpDownReadFromALayoutKeepsItsPositionWithinItsRange) {
  // A layout whose position lies beyond its range (the range narrowed later in the designer): the up-down starts at
  // the nearest end and its associate shows that number.
  auto* e = Add<TEdit>(Form, Bounds(10, 10, 80, 21), QStringLiteral("Edit1"));
  struct TCase {
    const char* Layout;
    SmallInt Position;
  } cases[] = {
      {"object UpDown1: TUpDown\n  Min = 1\n  Max = 31\n  Position = 45\nend\n", 31},
      {"object UpDown1: TUpDown\n  Min = 1\n  Max = 31\n  Position = 0\nend\n", 1},
      {"object UpDown1: TUpDown\n  Min = 1\n  Max = 31\n  Position = 12\nend\n", 12},
  };
  for (const TCase& c : cases) {
    auto* ud = Add<TUpDown>(Form, Bounds(0, 0, 17, 21));
    ReadLayoutText(QString::fromUtf8(c.Layout), ud);
    EXPECT_EQ(ud->Position(), c.Position) << c.Layout;
    ud->SetAssociate(e);
    EXPECT_EQ(e->Text(), QString::number(c.Position)) << c.Layout;
    delete ud;
  }
}

TEST_F(ContainersTest, DateTimePickerKeepsTheOtherPartAndItsLimits) {
  auto* dtp = Add<TDateTimePicker>(Form, Bounds(10, 10, 120, 21));
  dtp->SetDateTime(EncodeDate(2024, 5, 12) + 0.5);
  EXPECT_EQ(dtp->DisplayFormat(), QStringLiteral("dd.MM.yyyy"));
  int changes = 0;
  dtp->OnChange = [&](TObject*) { ++changes; };
  ShowForm();
  dtp->SetDate(EncodeDate(2024, 1, 31));
  EXPECT_NEAR(double(dtp->DateTime()), double(EncodeDate(2024, 1, 31)) + 0.5, 1e-6);
  EXPECT_EQ(changes, 0);
  // Typing a day changes the date and keeps the time.
  Driver->Focus(dtp);
  Driver->KeyClick(VK_HOME);
  Driver->Type(QStringLiteral("15"));
  EXPECT_NEAR(double(dtp->DateTime()), double(EncodeDate(2024, 1, 15)) + 0.5, 1e-6);
  EXPECT_GE(changes, 1);
  dtp->SetMaxDate(EncodeDate(2024, 2, 1));
  EXPECT_THROW(dtp->SetDate(EncodeDate(2024, 3, 1)), EDateTimeError);
  dtp->SetKind(dtkTime);
  EXPECT_EQ(dtp->DisplayFormat(), QStringLiteral("H:mm:ss"));
  dtp->SetFormat(QStringLiteral("hh:mm tt"));
  EXPECT_EQ(dtp->DisplayFormat(), QStringLiteral("hh:mm AP"));
}
}  // namespace
