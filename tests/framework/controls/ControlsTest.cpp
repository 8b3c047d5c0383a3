// Controls: alignment and anchors, graphic children, message dispatch, mouse capture, hints, drag and
// drop, popup menus and short cuts, common boxes; hint objects, touch settings, the standard edit actions, input
// methods and image-list change links.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QGuiApplication>
#include <QMessageBox>
#include <QWidget>

#include "framework/controls/CustomHints.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Ime.h"
#include "framework/controls/Menus.h"
#include "framework/controls/ShellApi.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Touch.h"
#include "framework/graphics/ChangeLinks.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/common/FormFixture.h"
#include "tests/common/LayoutText.h"
#include "tests/framework/controls/TestControls.h"
#include "tests/support/TestDriver.h"

namespace {
class ControlsTest : public TApplicationTest {
 protected:
  void SetUp() override {
    StartDriver(15);
    Form = NewObject<TPlainForm>(Application);
    Form->SetBounds(50, 50, 420, 320);
  }
  template <class T>
  T* Add(TWinControl* Parent, const TRect& Bounds, const String& Name = String()) {
    return AddControl<T>(Form, Parent, Bounds, Name);
  }
  TPlainForm* Form = nullptr;
};

// A control that records its messages through a message map and keeps some from its ancestors.
class TProbe : public TCustomControl {
 public:
  explicit TProbe(TComponent* AOwner) : TCustomControl(AOwner) {}
  QStringList Log;
  int Paints = 0;
  void Paint() override { ++Paints; }
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSize)
  MESSAGE_HANDLER(WM_USER + 5, TMessage, WMUser5)
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  END_MESSAGE_MAP(TCustomControl)

 private:
  void WMSize(TWMSize& M) {
    Log << QStringLiteral("size %1x%2").arg(M.Width()).arg(M.Height());
    inherited::Dispatch(&M);
  }
  void WMUser5(TMessage& M) { M.Result = LRESULT(M.WParam + M.LParam); }
  void WMGetDlgCode(TWMGetDlgCode& M) { M.Result = DLGC_WANTARROWS | DLGC_WANTTAB; }
};
// ---- hint objects, touch settings, edit actions, input methods, image-list links ------------------------------
bool HintShown() { return Application->HintWindow() && Application->HintWindow()->HandleAllocated(); }

// Logs where a drag of Source ended: "end on <target's name>" or "end on nothing".
void LogEndOfDrag(TControl* Source, QStringList& Log) {
  Source->OnEndDrag = [&Log](TObject*, TObject* Target, Integer, Integer) {
    Log << QStringLiteral("end on %1")
               .arg(Target ? static_cast<TComponent*>(Target)->Name() : QStringLiteral("nothing"));
  };
}

// The hint shown is the one of the nearest control, from the one under the pointer up its parents, that shows
// hints; where none of them does, no hint shows.
TEST_F(ControlsTest, TheHintComesFromTheNearestControlThatShowsHints) {
  auto* Outer = Add<TTestPanel>(Form, Bounds(10, 10, 300, 200));
  auto* Inner = Add<TTestPanel>(Outer, Bounds(10, 10, 120, 60));
  Outer->SetHint(QStringLiteral("Панель участка"));
  Inner->SetHint(QStringLiteral("Кнопка записи"));
  Outer->SetShowHint(true);
  Inner->SetShowHint(false);
  Application->SetHintPause(10);
  Form->Show();
  Driver->ProcessEvents();

  Driver->MouseMove(Inner, TPoint(5, 5));
  ASSERT_TRUE(Driver->WaitFor(HintShown));
  EXPECT_EQ(Application->HintWindow()->Caption(), QStringLiteral("Панель участка"));
  Driver->Click(Inner);

  Outer->SetShowHint(false);
  Form->SetShowHint(false);
  Driver->MouseMove(Inner, TPoint(20, 20));
  EXPECT_FALSE(Driver->WaitFor(HintShown, 300)) << "a hint showed where no control shows hints";
}

// The plain hint window takes the application's hint colour, and the program's handler may change the text before
// it shows or keep it from showing.
TEST_F(ControlsTest, TheHintTakesTheApplicationsColourAndItsHandlersWord) {
  auto* Panel = Add<TTestPanel>(Form, Bounds(10, 10, 300, 200));
  Panel->SetHint(QStringLiteral("Остаток на складе"));
  Panel->SetShowHint(true);
  Application->SetHintPause(10);
  Application->SetHintColor(clYellow);
  bool keep = true;
  Application->OnShowHint = [&keep](String& Text, bool& CanShow, THintInfo&) {
    Text += QStringLiteral(": 12 шт.");
    CanShow = keep;
  };
  Form->Show();
  Driver->ProcessEvents();
  Driver->MouseMove(Panel, TPoint(5, 5));
  ASSERT_TRUE(Driver->WaitFor(HintShown));
  EXPECT_EQ(Application->HintWindow()->Caption(), QStringLiteral("Остаток на складе: 12 шт."));
  EXPECT_EQ(Application->HintWindow()->Color(), clYellow);
  Driver->Click(Panel);

  keep = false;
  Driver->MouseMove(Panel, TPoint(40, 40));
  EXPECT_FALSE(Driver->WaitFor(HintShown, 300)) << "the handler's refusal did not keep the hint back";
  Application->OnShowHint = nullptr;
  Application->SetHintColor(clInfoBk);
}

// A hint object's hint goes away by itself after its time, and does not come back while the pointer rests.
TEST_F(ControlsTest, AHintObjectsHintGoesAfterItsTime) {
  auto* Panel = Add<TTestPanel>(Form, Bounds(10, 10, 300, 200));
  auto* Hint = new TCustomHint(Form);
  Hint->SetHideAfter(200);
  SetControlCustomHint(Panel, Hint);
  Panel->SetHint(QStringLiteral("Заявка|Материал зарезервирован"));
  Panel->SetShowHint(true);
  Application->SetHintPause(10);
  Form->Show();
  Driver->ProcessEvents();
  Driver->MouseMove(Panel, TPoint(5, 5));
  ASSERT_TRUE(Driver->WaitFor([&] { return Hint->ShowingHint(); }));
  EXPECT_TRUE(Driver->WaitFor([&] { return !Hint->ShowingHint(); }, 3000)) << "the hint stayed past its time";
  EXPECT_FALSE(Driver->WaitFor([&] { return Hint->ShowingHint(); }, 500)) << "the hint came back";
}

// A panel's hint object serves its children while they take their parent's; it shows the short hint as title
// and the long one as description instead of the plain hint window, and may go away while it shows.
TEST_F(ControlsTest, CustomHintTakesOverTheHintOfTheControlAndItsChildren) {
  auto* Outer = Add<TTestPanel>(Form, Bounds(10, 10, 300, 200));
  auto* Inner = Add<TTestPanel>(Outer, Bounds(10, 10, 120, 60));
  auto* Hint = new TCustomHint(Form);
  SetControlCustomHint(Outer, Hint);
  Inner->SetHint(QStringLiteral("Заголовок|Описание подсказки"));
  Inner->SetShowHint(true);
  EXPECT_TRUE(ControlParentCustomHint(Inner));
  EXPECT_EQ(GetCustomHint(Inner), Hint);
  Application->SetHintPause(10);
  Form->Show();
  Driver->ProcessEvents();

  Driver->MouseMove(Inner, TPoint(5, 5));
  ASSERT_TRUE(Driver->WaitFor([&] { return Hint->ShowingHint(); }));
  EXPECT_EQ(Hint->Title(), QStringLiteral("Заголовок"));
  EXPECT_EQ(Hint->Description(), QStringLiteral("Описание подсказки"));
  EXPECT_EQ(ActiveCustomHint(), Hint);
  EXPECT_FALSE(HintShown()) << "the plain hint window stays hidden";
  ASSERT_TRUE(Hint->HintWindow());
  const TRect R = Hint->HintWindow()->BoundsRect();
  EXPECT_GT(R.Height(), 2 * Hint->HintWindow()->Canvas()->TextHeight("Wg")) << "title and description lines";
  Driver->Click(Inner);  // input hides it
  EXPECT_FALSE(Hint->ShowingHint());

  // A child that does not take its parent's hint object gets the plain hint window.
  SetControlParentCustomHint(Inner, false);
  EXPECT_EQ(GetCustomHint(Inner), nullptr);
  Driver->MouseMove(Inner, TPoint(20, 20));
  ASSERT_TRUE(Driver->WaitFor(HintShown));
  EXPECT_EQ(Application->HintWindow()->Caption(), QStringLiteral("Заголовок"));
  EXPECT_FALSE(Hint->ShowingHint());
  Driver->Click(Inner);

  // Freeing the hint object while it shows leaves no reference behind.
  SetControlParentCustomHint(Inner, true);
  Driver->MouseMove(Inner, TPoint(30, 30));
  ASSERT_TRUE(Driver->WaitFor([&] { return Hint->ShowingHint(); }));
  delete Hint;
  EXPECT_EQ(ControlCustomHint(Outer), nullptr);
  EXPECT_EQ(GetCustomHint(Inner), nullptr);
  EXPECT_EQ(ActiveCustomHint(), nullptr);
  Driver->Click(Inner);
}

// The touch settings and the hint object reference go into a layout only when they differ from the defaults.
TEST_F(ControlsTest, TouchAndCustomHintStreamOnlyWhenSet) {
  auto* Plain = new TTestPanel(Form);
  Plain->SetName("Plain");
  const String Defaults = LayoutText(Plain);
  EXPECT_FALSE(Defaults.contains("Touch")) << Defaults.toStdString();
  EXPECT_FALSE(Defaults.contains("CustomHint")) << Defaults.toStdString();
  EXPECT_EQ(ControlTouch(Plain)->InteractiveGestures(), (TInteractiveGestures{igPan, igPressAndTap}));

  auto* P = new TTestPanel(Form);
  P->SetName("Panel");
  ControlTouch(P)->SetInteractiveGestures(TInteractiveGestures{igPressAndTap});
  SetControlParentCustomHint(P, false);
  const String Text = LayoutText(P);
  EXPECT_TRUE(Text.contains("Touch.InteractiveGestures = [igPressAndTap]")) << Text.toStdString();
  EXPECT_FALSE(Text.contains("InteractiveGestureOptions")) << Text.toStdString();
  EXPECT_TRUE(Text.contains("ParentCustomHint = False")) << Text.toStdString();
  TComponent Other(nullptr);
  auto* Back = new TTestPanel(&Other);
  ReadLayoutText(Text, Back);
  EXPECT_EQ(ControlTouch(Back)->InteractiveGestures(), TInteractiveGestures{igPressAndTap});
  EXPECT_EQ(ControlTouch(Back)->InteractiveGestureOptions(), DefaultInteractiveGestureOptions);
  EXPECT_FALSE(ControlParentCustomHint(Back));
}

// The standard edit actions work on the focused edit, or on the one named as their control, and are disabled
// when there is nothing for them to do.
TEST_F(ControlsTest, StandardEditActionsRunOnTheFocusedEdit) {
  auto* E = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  auto* Other = Add<TEdit>(Form, Bounds(10, 40, 150, 21));
  E->SetText(QStringLiteral("Привет, мир"));
  Other->SetText(QStringLiteral("другой"));
  Form->Show();
  Driver->ProcessEvents();
  E->SetFocus();
  Driver->ProcessEvents();
  ASSERT_TRUE(E->Focused());
  E->SetSelStart(8);
  E->SetSelLength(3);

  auto* Copy = new TEditCopy(Form);
  auto* Cut = new TEditCut(Form);
  auto* Paste = new TEditPaste(Form);
  auto* SelectAll = new TEditSelectAll(Form);
  auto* Delete = new TEditDelete(Form);
  Copy->Update();
  EXPECT_TRUE(Copy->Enabled());
  EXPECT_TRUE(Copy->Execute());
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("мир"));
  EXPECT_TRUE(Cut->Execute());
  EXPECT_EQ(E->Text(), QStringLiteral("Привет, "));
  Paste->Update();
  EXPECT_TRUE(Paste->Enabled());
  EXPECT_TRUE(Paste->Execute());
  EXPECT_EQ(E->Text(), QStringLiteral("Привет, мир"));
  // Nothing selected: copy, cut and delete cannot run.
  E->SetSelLength(0);
  for (TEditAction* A : {static_cast<TEditAction*>(Copy), static_cast<TEditAction*>(Cut),
                         static_cast<TEditAction*>(Delete)}) {
    A->Update();
    EXPECT_FALSE(A->Enabled()) << A->ClassName().toStdString();
    EXPECT_FALSE(A->Execute()) << A->ClassName().toStdString();
  }
  EXPECT_TRUE(SelectAll->Execute());
  EXPECT_EQ(E->SelText(), E->Text());
  E->SetReadOnly(true);
  Cut->Update();
  EXPECT_FALSE(Cut->Enabled()) << "a read-only edit cannot be cut";
  Paste->Update();
  EXPECT_FALSE(Paste->Enabled());
  // Named control: the action works there, not on the focused edit.
  Other->SetSelStart(0);
  Other->SetSelLength(3);
  Copy->SetControl(Other);
  EXPECT_TRUE(Copy->Execute());
  EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("дру"));
  delete Other;
  EXPECT_EQ(Copy->Control(), nullptr);
  // A plain action with no handler is not taken by an edit.
  auto* Plain = new TAction(Form);
  EXPECT_FALSE(Plain->Execute());
}

// IME modes on a window: off, Latin only, Latin preferred, or on without restriction; "don't care" leaves it.
TEST_F(ControlsTest, ImeModesMapOntoTheWindowsInputMethod) {
  auto* P = Add<TTestPanel>(Form, Bounds(10, 10, 100, 50));
  auto* W = static_cast<QWidget*>(P->Handle());
  struct {
    ime::TImeMode Mode;
    bool Enabled;
    bool LatinOnly;
    bool PreferLatin;
  } const Cases[] = {
      {ime::imDisable, false, false, false}, {ime::imSAlpha, true, true, false}, {ime::imClose, false, false, false},
      {ime::imAlpha, true, false, true},     {ime::imHira, true, false, false},  {ime::imDontCare, true, false, false},
      {ime::imChinese, true, false, false},  {ime::imClose, false, false, false}, {ime::imDontCare, false, false, false},
  };
  for (const auto& C : Cases) {
    SetWindowImeMode(P->Handle(), C.Mode);
    EXPECT_EQ(W->testAttribute(Qt::WA_InputMethodEnabled), C.Enabled) << C.Mode;
    EXPECT_EQ(bool(W->inputMethodHints() & Qt::ImhLatinOnly), C.LatinOnly) << C.Mode;
    EXPECT_EQ(bool(W->inputMethodHints() & Qt::ImhPreferLatin), C.PreferLatin) << C.Mode;
  }
  SetWindowImeName(P->Handle(), QStringLiteral("Ввод"));
  EXPECT_EQ(WindowImeName(P->Handle()), QStringLiteral("Ввод"));
  SetWindowImeMode(nullptr, ime::imDisable);  // no window: nothing happens
}

// A change link hears every change of the list it is registered with, and either side may go first.
TEST(ImageListChangeLinks, LinksHearChangesAndOutliveTheirList) {
  auto Picture = [] {
    auto* B = new TBitmap;
    B->SetWidth(16);
    B->SetHeight(16);
    return std::unique_ptr<TBitmap>(B);
  };
  Integer Heard = 0;
  TObject* From = nullptr;
  TChangeLink Link;
  Link.OnChange = [&](TObject* Sender) {
    ++Heard;
    From = Sender;
  };
  auto List = std::make_unique<TImageList>(nullptr);
  RegisterImageListChanges(List.get(), &Link);
  RegisterImageListChanges(List.get(), &Link);  // once only
  List->AddMasked(Picture().get(), clWhite);
  EXPECT_EQ(Heard, 1);
  EXPECT_EQ(From, List.get());
  List->BeginUpdate();
  List->AddMasked(Picture().get(), clWhite);
  List->Delete(0);
  EXPECT_EQ(Heard, 1);
  List->EndUpdate();
  EXPECT_EQ(Heard, 2);
  List.reset();
  EXPECT_EQ(Link.Sender(), nullptr);

  auto List2 = std::make_unique<TImageList>(nullptr);
  {
    TChangeLink Short;
    RegisterImageListChanges(List2.get(), &Short);
    RegisterImageListChanges(List2.get(), &Link);
  }
  List2->AddMasked(Picture().get(), clWhite);  // the freed link is gone from the list
  EXPECT_EQ(Heard, 3);
  UnRegisterImageListChanges(List2.get(), &Link);
  List2->Clear();
  EXPECT_EQ(Heard, 3);
}

}  // namespace

TEST_F(ControlsTest, AlignmentFollowsThePlatformOrderAndAnchorsFollowTheParent) {
  TWinControl* p = Form;
  // Inserted in an order different from the alignment order on purpose.
  auto* client = Add<TTestPanel>(p, Bounds(0, 0, 10, 10));
  auto* right = Add<TTestPanel>(p, Bounds(0, 0, 50, 10));
  auto* top2 = Add<TTestPanel>(p, Bounds(0, 30, 10, 20));
  auto* top1 = Add<TTestPanel>(p, Bounds(0, 0, 10, 30));
  auto* bottom = Add<TTestPanel>(p, Bounds(0, 0, 10, 25));
  auto* left = Add<TTestPanel>(p, Bounds(0, 0, 40, 10));
  client->SetAlign(alClient);
  right->SetAlign(alRight);
  top2->SetAlign(alTop);
  top1->SetAlign(alTop);
  bottom->SetAlign(alBottom);
  left->SetAlign(alLeft);
  const Integer w = Form->ClientWidth(), h = Form->ClientHeight();
  struct TCase {
    TControl* Control;
    TRect Expected;
  } cases[] = {
      {top1, TRect(0, 0, w, 30)},       {top2, TRect(0, 30, w, 50)},           {bottom, TRect(0, h - 25, w, h)},
      {left, TRect(0, 50, 40, h - 25)}, {right, TRect(w - 50, 50, w, h - 25)}, {client, TRect(40, 50, w - 50, h - 25)},
  };
  for (const auto& c : cases) EXPECT_EQ(c.Control->BoundsRect(), c.Expected) << c.Control->Width();

  // Anchors on a parent resize: right keeps its distance, left+right stretches, no side keeps the centre.
  auto* host = Add<TTestPanel>(client, Bounds(0, 0, 200, 100));
  host->SetAlign(alNone);
  auto* r = Add<TTestPanel>(host, Bounds(150, 10, 40, 20));
  r->SetAnchors(TAnchors{akTop, akRight});
  auto* lr = Add<TTestPanel>(host, Bounds(10, 40, 180, 20));
  lr->SetAnchors(TAnchors{akLeft, akTop, akRight});
  auto* centred = Add<TTestPanel>(host, Bounds(80, 70, 40, 20));
  centred->SetAnchors(TAnchors());
  auto* bottomRight = Add<TTestPanel>(host, Bounds(150, 70, 40, 20));
  bottomRight->SetAnchors(TAnchors{akRight, akBottom});
  host->SetBounds(0, 0, 300, 140);
  EXPECT_EQ(r->BoundsRect(), Bounds(250, 10, 40, 20));
  EXPECT_EQ(lr->BoundsRect(), Bounds(10, 40, 280, 20));
  EXPECT_EQ(centred->BoundsRect(), Bounds(130, 102, 40, 20));  // centre 80 of 100 -> 112 of 140
  EXPECT_EQ(bottomRight->BoundsRect(), Bounds(250, 110, 40, 20));

  // Constraints clamp the size however it is asked for.
  lr->Constraints()->SetMaxWidth(100);
  EXPECT_EQ(lr->Width(), 100);
  lr->SetWidth(20);
  lr->Constraints()->SetMinWidth(50);
  EXPECT_EQ(lr->Width(), 50);
}

// A bar moved from one side to another keeps its thickness: a top bar 30 high turned to the left is 30 wide.
TEST_F(ControlsTest, ABarMovedToAnotherSideKeepsItsThickness) {
  auto* bar = Add<TTestPanel>(Form, Bounds(0, 0, 10, 30));
  bar->SetAlign(alTop);
  const Integer w = Form->ClientWidth(), h = Form->ClientHeight();
  ASSERT_GT(w, 100);
  ASSERT_GT(h, 100);
  struct TCase {
    TAlign Align;
    TRect Expected;
  } cases[] = {
      {alLeft, TRect(0, 0, 30, h)},   {alRight, TRect(w - 30, 0, w, h)}, {alBottom, TRect(0, h - 30, w, h)},
      {alTop, TRect(0, 0, w, 30)},    {alRight, TRect(w - 30, 0, w, h)}, {alTop, TRect(0, 0, w, 30)},
  };
  for (const auto& c : cases) {
    bar->SetAlign(c.Align);
    EXPECT_EQ(bar->BoundsRect(), c.Expected) << "align " << int(c.Align);
  }
}

// A windowed child freed while parented leaves the tab list with it; tab order goes on over the others.
TEST_F(ControlsTest, AFreedWindowedChildLeavesItsParentsTabList) {
  TEdit* A = Add<TEdit>(Form, TRect(10, 10, 110, 30), "A");
  TEdit* B = Add<TEdit>(Form, TRect(10, 40, 110, 60), "B");
  TEdit* C = Add<TEdit>(Form, TRect(10, 70, 110, 90), "C");
  ASSERT_EQ(Form->WinControlCount(), 3);
  delete B;
  EXPECT_EQ(Form->WinControlCount(), 2);
  std::vector<TWinControl*> Order;
  Form->GetTabOrderList(Order);
  EXPECT_EQ(Order, (std::vector<TWinControl*>{A, C}));
  EXPECT_EQ(C->TabOrder(), 1);
  C->SetTabOrder(0);
  Order.clear();
  Form->GetTabOrderList(Order);
  EXPECT_EQ(Order, (std::vector<TWinControl*>{C, A}));
}

TEST_F(ControlsTest, ClientAreaExcludesBordersBevelsAndMargins) {
  auto* p = Add<TTestPanel>(Form, Bounds(10, 10, 200, 100));
  p->SetBorderWidth(4);
  p->SetBevelKind(bkTile);
  p->SetBevelInner(bvLowered);
  p->SetBevelOuter(bvRaised);
  p->SetBevelEdges(TBevelEdges{beLeft, beTop});
  EXPECT_EQ(p->ClientRect(), TRect(0, 0, 200 - 8 - 2, 100 - 8 - 2));
  auto* child = Add<TTestPanel>(p, Bounds(0, 0, 30, 30));
  child->SetAlignWithMargins(true);
  child->Margins()->SetBounds(5, 6, 7, 8);
  child->SetAlign(alClient);
  EXPECT_EQ(child->BoundsRect(), TRect(5, 6, p->ClientWidth() - 7, p->ClientHeight() - 8));
  Form->Show();
  Driver->ProcessEvents();
  // The child's window sits inside the parent's frame.
  EXPECT_EQ(child->ClientToScreen(TPoint(0, 0)), p->ClientToScreen(TPoint(5, 6)));
  EXPECT_EQ(p->ClientOrigin(), Form->ClientOrigin() + TPoint(10 + 4 + 2, 10 + 4 + 2));
  // Without its outer bevel the frame is one pixel thinner on each bevelled edge.
  p->SetBevelOuter(bvNone);
  EXPECT_EQ(p->ClientRect(), TRect(0, 0, 200 - 8 - 1, 100 - 8 - 1));
  p->SetBevelInner(bvNone);
  EXPECT_EQ(p->ClientRect(), TRect(0, 0, 200 - 8, 100 - 8));
}

// A panel pushed shut (a splitter snaps it to nothing) leaves no room: the bar aligned to its top is as wide as
// the room, not as wide as it was.
TEST_F(ControlsTest, ControlsAlignedInAParentWithoutRoomTakeNoRoom) {
  auto* p = Add<TTestPanel>(Form, Bounds(10, 10, 120, 100));
  auto* top = Add<TTestPanel>(p, Bounds(0, 0, 30, 20));
  top->SetAlign(alTop);
  EXPECT_EQ(top->Width(), 120);
  p->SetWidth(0);
  EXPECT_EQ(top->Width(), 0);
  p->SetWidth(80);
  EXPECT_EQ(top->Width(), 80);
}

// Files dragged from the desktop onto a window that accepts them: the drag is offered as a copy (the files stay
// where they are) and the drop reaches the window as WM_DROPFILES with the names and the point.
TEST_F(ControlsTest, FilesDroppedOnAWindowThatAcceptsThemArriveAsACopy) {
  class TDropTarget : public TCustomControl {
   public:
    using TCustomControl::TCustomControl;
    QStringList Files;
    TPoint At;
    BEGIN_MESSAGE_MAP
    MESSAGE_HANDLER(WM_DROPFILES, TMessage, WMDropFiles)
    END_MESSAGE_MAP(TCustomControl)
    void WMDropFiles(TMessage& M) {
      const HDROP d = HDROP(M.WParam);
      for (UINT i = 0, n = DragQueryFile(d, 0xFFFFFFFF, nullptr); i < n; ++i) {
        String name;
        DragQueryFile(d, i, &name);
        Files << name;
      }
      DragQueryPoint(d, &At);
      DragFinish(d);
    }
  };
  auto* t = Add<TDropTarget>(Form, Bounds(10, 10, 200, 100));
  Form->Show();
  DragAcceptFiles(t->Handle(), 1);
  QMimeData files;
  files.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/Отчёт №1.xlsx")), QUrl::fromLocalFile("/tmp/b.txt")});
  QMimeData text;
  text.setText(QStringLiteral("не файл"));
  QWidget* w = t->Widget();
  for (QMimeData* data : {&text, &files}) {
    QDragEnterEvent enter(QPoint(20, 30), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    enter.setDropAction(Qt::MoveAction);
    enter.ignore();
    QCoreApplication::sendEvent(w, &enter);
    EXPECT_EQ(enter.isAccepted(), data == &files);
    if (data == &files) {
      EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    }
  }
  QDropEvent drop(QPointF(20, 30), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
  drop.setDropAction(Qt::MoveAction);
  QCoreApplication::sendEvent(w, &drop);
  EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
  EXPECT_EQ(t->Files, (QStringList{QStringLiteral("/tmp/Отчёт №1.xlsx"), QStringLiteral("/tmp/b.txt")}));
  EXPECT_EQ(t->At, TPoint(20, 30));
}

// A window painted into a canvas leaves the canvas as it found it: what is drawn next lands where it is meant to.
TEST_F(ControlsTest, PaintingAWindowIntoACanvasLeavesTheCanvasAsItWas) {
  auto* p = Add<TTestPanel>(Form, Bounds(10, 10, 60, 40));
  Add<TTestPanel>(p, Bounds(5, 5, 20, 20));
  TBitmap b;
  b.SetSize(100, 80);
  b.Canvas()->Brush()->SetColor(clWhite);
  b.Canvas()->FillRect(TRect(0, 0, 100, 80));
  p->PaintTo(b.Canvas(), 30, 30);
  TPoint org(-1, -1);
  GetViewportOrgEx(b.Canvas()->Handle(), &org);
  EXPECT_EQ(org, TPoint(0, 0));
  EXPECT_EQ(SaveDC(b.Canvas()->Handle()), 1);  // nothing left saved
  RestoreDC(b.Canvas()->Handle(), -1);
  b.Canvas()->Brush()->SetColor(clRed);
  b.Canvas()->FillRect(TRect(0, 0, 4, 4));
  const QImage img = b.Image().convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(img.pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(img.pixel(36, 36) & 0xFFFFFF, 0xFF0000u);
}

// A label's alignment is what it was set to, and it places the text so.
TEST_F(ControlsTest, ALabelTakesTheAlignmentItIsGiven) {
  auto* l = Add<TLabel>(Form, Bounds(10, 10, 200, 17));
  l->SetAutoSize(false);
  l->SetWidth(200);
  for (TAlignment a : {taRightJustify, taCenter, taLeftJustify}) {
    l->SetAlignment(a);
    EXPECT_EQ(l->Alignment(), a);
  }
}

TEST_F(ControlsTest, MessageMapsDispatchToHandlersAndWindowProcCanSubclass) {
  auto* probe = Add<TProbe>(Form, Bounds(0, 0, 10, 10));
  probe->SetBounds(0, 0, 60, 30);
  EXPECT_TRUE(probe->Log.contains(QStringLiteral("size 60x30")));
  EXPECT_EQ(probe->Perform(WM_USER + 5, 2, 3), 5);
  EXPECT_EQ(probe->Perform(WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTTAB);
  // An unhandled message falls through to the default handling: the control's text.
  String s = QStringLiteral("Текст");
  probe->Perform(WM_SETTEXT, 0, &s);
  EXPECT_EQ(probe->Caption(), QStringLiteral("Текст"));
  EXPECT_EQ(probe->GetTextLen(), 5);
  // Subclassing through WindowProc sees every message first.
  auto old = probe->WindowProc;
  int seen = 0;
  probe->WindowProc = [&](TMessage& M) {
    if (M.Msg == WM_USER + 5) ++seen;
    old(M);
  };
  EXPECT_EQ(probe->Perform(WM_USER + 5, 1, 1), 2);
  EXPECT_EQ(seen, 1);
  // A message sent to the control's window (as another part of the program sends it) takes the same way and
  // gives back the handler's result.
  EXPECT_EQ(SendMessage(probe->Handle(), WM_USER + 5, 4, 5), 9);
  EXPECT_EQ(seen, 2);
  probe->WindowProc = old;
}

TEST_F(ControlsTest, EveryKeyOfTheRussianKeyboardAndTheNumberPadComesWithItsKeyCode) {
  // Key handlers and short cuts tell keys by their codes whatever the layout: a Russian letter comes with the code
  // of the Latin letter on the same key; the number pad's keys with the pad's own codes (NumLock on) or with those
  // of the arrows and editing keys they are then (NumLock off).
  struct TCase {
    String Name;
    int Key;
    Qt::KeyboardModifiers Mods;
    String Text;
    Word VK;
  };
  std::vector<TCase> cases;
  // A row of the ЙЦУКЕН keyboard and the codes of its keys; each letter small and, with Shift, capital.
  auto row = [&](const String& Letters, const char* Latin, std::vector<Word> Rest) {
    std::vector<Word> codes;
    for (const char* p = Latin; *p; ++p) codes.push_back(Word(*p));
    codes.insert(codes.end(), Rest.begin(), Rest.end());
    ASSERT_EQ(size_t(Letters.size()), codes.size());
    for (qsizetype i = 0; i < Letters.size(); ++i) {
      const QChar small = Letters[i], capital = small.toUpper();
      cases.push_back({small, int(capital.unicode()), Qt::NoModifier, small, codes[size_t(i)]});
      cases.push_back({capital, int(capital.unicode()), Qt::ShiftModifier, capital, codes[size_t(i)]});
    }
  };
  row(QStringLiteral("ё"), "", {VK_OEM_3});
  row(QStringLiteral("йцукенгшщзхъ"), "QWERTYUIOP", {VK_OEM_4, VK_OEM_6});
  row(QStringLiteral("фывапролджэ"), "ASDFGHJKL", {VK_OEM_1, VK_OEM_7});
  row(QStringLiteral("ячсмитьбю"), "ZXCVBNM", {VK_OEM_COMMA, VK_OEM_PERIOD});
  for (int i = 0; i < 26; ++i)
    cases.push_back({QStringLiteral("latin %1").arg(QChar(u'a' + i)), Qt::Key_A + i, Qt::NoModifier,
                     QString(QChar(u'a' + i)), Word('A' + i)});
  for (int d = 0; d <= 9; ++d) {
    const String digit = QString::number(d);
    cases.push_back({QStringLiteral("digit ") + digit, Qt::Key_0 + d, Qt::NoModifier, digit, Word('0' + d)});
    cases.push_back({QStringLiteral("pad ") + digit, Qt::Key_0 + d, Qt::KeypadModifier, digit, Word(VK_NUMPAD0 + d)});
  }
  const std::vector<std::tuple<const char*, int, const char*, Word>> pad = {
      {"pad *", Qt::Key_Asterisk, "*", VK_MULTIPLY}, {"pad +", Qt::Key_Plus, "+", VK_ADD},
      {"pad -", Qt::Key_Minus, "-", VK_SUBTRACT},    {"pad /", Qt::Key_Slash, "/", VK_DIVIDE},
      {"pad ,", Qt::Key_Comma, ",", VK_DECIMAL},     {"pad .", Qt::Key_Period, ".", VK_DECIMAL},
      {"pad Enter", Qt::Key_Enter, "\r", VK_RETURN},
      // NumLock off
      {"pad Ins", Qt::Key_Insert, "", VK_INSERT},    {"pad End", Qt::Key_End, "", VK_END},
      {"pad Down", Qt::Key_Down, "", VK_DOWN},       {"pad PgDn", Qt::Key_PageDown, "", VK_NEXT},
      {"pad Left", Qt::Key_Left, "", VK_LEFT},       {"pad 5", Qt::Key_Clear, "", VK_CLEAR},
      {"pad Right", Qt::Key_Right, "", VK_RIGHT},    {"pad Home", Qt::Key_Home, "", VK_HOME},
      {"pad Up", Qt::Key_Up, "", VK_UP},             {"pad PgUp", Qt::Key_PageUp, "", VK_PRIOR},
      {"pad Del", Qt::Key_Delete, "", VK_DELETE}};
  for (const auto& [name, key, text, vk] : pad)
    cases.push_back({QString::fromLatin1(name), key, Qt::KeypadModifier, QString::fromLatin1(text), vk});

  auto* edit = Add<TTestEdit>(Form, Bounds(10, 10, 150, 21));
  Form->Show();
  Driver->ProcessEvents();
  // The application sees every key first; here it keeps them all from the edit.
  Word got = 0;
  Application->OnMessage = [&](TMsg& M, bool& Handled) {
    if (M.hwnd != edit->Handle() || (M.message != WM_KEYDOWN && M.message != WM_KEYUP)) return;
    if (M.message == WM_KEYDOWN) got = Word(M.wParam);
    Handled = true;
  };
  auto Restore = ScopeGuard([] { Application->OnMessage = nullptr; });
  for (const TCase& c : cases) {
    got = 0xFFFF;
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, c.Key, c.Mods, c.Text);
      QApplication::sendEvent(edit->Widget(), &e);
    }
    EXPECT_EQ(got, c.VK) << c.Name.toStdString();
  }
  EXPECT_TRUE(edit->Text().isEmpty());
}

TEST_F(ControlsTest, AKeyWhoseCharacterTheLayoutDecidesComesWithTheCodeOfItsKey) {
  // Key handlers see the code of the key pressed: on the Russian layout Shift with a digit keeps the digit's code
  // (" № ; : ?), the key beside the right Shift is VK_OEM_2 (. and ,) and the backslash key VK_OEM_5 (/); the same
  // characters on the US keys keep those keys' codes. Without the key's number (a synthetic key) a character decides:
  // № is only on the Russian 3. The character itself is typed in every case.
  struct TCase {
    const char* Name;
    int Key;
    bool Shift;
    quint32 Scan;  // the X key number, 0 when unknown
    const char* Text;
    Word VK;
  };
  const TCase cases[] = {
      {"ru Shift+2", Qt::Key_QuoteDbl, true, 11, "\"", '2'},
      {"ru Shift+3", 0x2116, true, 12, "№", '3'},
      {"ru Shift+3, key unknown", 0x2116, true, 0, "№", '3'},
      {"ru Shift+4", Qt::Key_Semicolon, true, 13, ";", '4'},
      {"ru Shift+6", Qt::Key_Colon, true, 15, ":", '6'},
      {"ru Shift+7", Qt::Key_Question, true, 16, "?", '7'},
      {"ru period", Qt::Key_Period, false, 61, ".", VK_OEM_2},
      {"ru comma", Qt::Key_Comma, true, 61, ",", VK_OEM_2},
      {"ru slash", Qt::Key_Slash, true, 51, "/", VK_OEM_5},
      {"ru ю", 0x42E, false, 60, "ю", VK_OEM_PERIOD},
      {"ru б", 0x411, false, 59, "б", VK_OEM_COMMA},
      {"ru ж", 0x416, false, 47, "ж", VK_OEM_1},
      {"ru э", 0x42D, false, 48, "э", VK_OEM_7},
      {"us quote", Qt::Key_QuoteDbl, true, 48, "\"", VK_OEM_7},
      {"us semicolon", Qt::Key_Semicolon, false, 47, ";", VK_OEM_1},
      {"us colon", Qt::Key_Colon, true, 47, ":", VK_OEM_1},
      {"us question", Qt::Key_Question, true, 61, "?", VK_OEM_2},
      {"us slash", Qt::Key_Slash, false, 61, "/", VK_OEM_2},
      {"us period", Qt::Key_Period, false, 60, ".", VK_OEM_PERIOD},
      {"us comma", Qt::Key_Comma, false, 59, ",", VK_OEM_COMMA},
      {"us at", Qt::Key_At, true, 11, "@", '2'},
      {"digit", Qt::Key_5, false, 14, "5", '5'},
      {"pad period", Qt::Key_Period, false, 91, ".", VK_DECIMAL},
  };
  auto* edit = Add<TEdit>(Form, Bounds(10, 10, 150, 21));
  Form->Show();
  Driver->ProcessEvents();
  Driver->Focus(edit);
  Word got = 0;
  edit->OnKeyDown = [&](TObject*, Word& Key, TShiftState) { got = Key; };
  for (const TCase& c : cases) {
    const String text = QString::fromUtf8(c.Text);
    const Qt::KeyboardModifiers mods = (c.Shift ? Qt::ShiftModifier : Qt::NoModifier) |
                                       (c.Scan == 91 ? Qt::KeypadModifier : Qt::NoModifier);
    edit->SetText(String());
    got = 0xFFFF;
    for (auto type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(type, c.Key, mods, c.Scan, 0, 0, text);
      QApplication::sendEvent(edit->Widget(), &e);
    }
    EXPECT_EQ(got, c.VK) << c.Name;
    EXPECT_EQ(edit->Text(), text) << c.Name;
  }
}

TEST_F(ControlsTest, GraphicChildrenArePaintedByTheParentAndGetTheMouse) {
  auto* panel = Add<TTestPanel>(Form, Bounds(10, 10, 200, 100));
  auto* label = Add<TTestLabel>(panel, Bounds(20, 30, 80, 20));
  label->SetCaption(QStringLiteral("Метка"));
  QStringList log;
  label->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    log << QStringLiteral("label down %1,%2").arg(X).arg(Y);
  };
  label->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    log << QStringLiteral("label up %1,%2").arg(X).arg(Y);
  };
  label->OnClick = [&](TObject*) { log << QStringLiteral("label click"); };
  panel->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    log << QStringLiteral("panel down %1,%2").arg(X).arg(Y);
  };
  Form->Show();
  Driver->ProcessEvents();
  Driver->ClickAt(label, TPoint(5, 6));
  // Pressed on the label, released outside it: the label keeps the mouse (capture) and there is no click.
  Driver->MouseDown(label, TPoint(5, 6));
  EXPECT_EQ(GetCaptureControl(), label);
  Driver->MouseUp(label, TPoint(150, 6));
  EXPECT_EQ(GetCaptureControl(), nullptr);
  Driver->ClickAt(panel, TPoint(150, 80));
  EXPECT_EQ(log, (QStringList{"label down 5,6", "label click", "label up 5,6", "label down 5,6", "label up 150,6",
                              "panel down 150,80"}));

  // The label's text shows in the panel's picture.
  const QImage img = panel->Widget()->grab().toImage();
  bool dark = false;
  for (int y = 30; y < 45 && !dark; ++y)
    for (int x = 20; x < 80 && !dark; ++x) dark = qGray(img.pixel(x, y)) < 100;
  EXPECT_TRUE(dark);
}

TEST_F(ControlsTest, AHelperWindowFreedWhileItHoldsTheMouseTakesTheCaptureWithIt) {
  // A helper window (as a drag tracker makes one) takes the mouse and is freed by a click handler, while its
  // window is still on the way out: nobody holds the mouse afterwards.
  auto* button = Add<TTestButton>(Form, Bounds(10, 10, 80, 25));
  HWND during = nullptr;
  bool heldAfter = true;
  button->OnClick = [&](TObject*) {
    HWND helper = AllocateHWnd([](TMessage&) {});
    SetCapture(helper);
    during = GetCapture();
    DeallocateHWnd(helper);
    heldAfter = GetCapture() != nullptr;
  };
  Form->Show();
  Driver->ProcessEvents();
  Driver->Click(button);
  EXPECT_NE(during, nullptr);
  EXPECT_FALSE(heldAfter);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(ControlsTest, MouseEnterAndLeaveFollowThePointerAcrossChildren) {
  auto* a = Add<TTestPanel>(Form, Bounds(0, 0, 100, 100));
  auto* lbl = Add<TTestLabel>(a, Bounds(10, 10, 30, 30));
  QStringList log;
  a->OnMouseEnter = [&](TObject*) { log << "enter a"; };
  a->OnMouseLeave = [&](TObject*) { log << "leave a"; };
  lbl->OnMouseEnter = [&](TObject*) { log << "enter lbl"; };
  lbl->OnMouseLeave = [&](TObject*) { log << "leave lbl"; };
  Form->Show();
  Driver->ProcessEvents();
  Driver->MouseMove(a, TPoint(80, 80));
  Driver->MouseMove(a, TPoint(15, 15));
  Driver->MouseMove(a, TPoint(90, 90));
  EXPECT_EQ(log, (QStringList{"enter a", "leave a", "enter lbl", "leave lbl", "enter a"}));
}

TEST_F(ControlsTest, HintsAskTheControlAndShowWhatItLeaves) {
  auto* p = Add<TTestPanel>(Form, Bounds(10, 10, 100, 50));
  p->SetHint(QStringLiteral("Коротко|Длинная подсказка"));
  p->SetShowHint(true);
  String asked;
  struct THinted : TTestPanel {
    using TTestPanel::TTestPanel;
    String* Asked = nullptr;
    void WndProc(TMessage& M) override {
      if (M.Msg == CM_HINTSHOW) {
        THintInfo* hi = MessageAs<TCMHintShow>(M).HintInfo();
        *Asked = hi->HintStr;
        hi->HintStr = QStringLiteral("Изменено");
        M.Result = 0;
        return;
      }
      TTestPanel::WndProc(M);
    }
  };
  auto* q = Add<THinted>(Form, Bounds(150, 10, 100, 50));
  q->Asked = &asked;
  q->SetHint(QStringLiteral("Исходная"));
  q->SetShowHint(true);
  Application->SetHintPause(10);
  Form->Show();
  Driver->ProcessEvents();
  String longHint;
  Application->OnHint = [&](TObject*) { longHint = Application->Hint(); };
  Driver->MouseMove(p, TPoint(5, 5));
  EXPECT_EQ(longHint, QStringLiteral("Длинная подсказка"));
  ASSERT_TRUE(
      Driver->WaitFor([] { return Application->HintWindow() && Application->HintWindow()->HandleAllocated(); }));
  EXPECT_EQ(Application->HintWindow()->Caption(), QStringLiteral("Коротко"));
  // The application's hint is taken as the pointer comes onto a control, not at each move over it: what the
  // program says there meanwhile (a status message) stays until the pointer goes to another control.
  Application->SetHint(QStringLiteral("Записано"));
  Driver->MouseMove(p, TPoint(20, 8));
  EXPECT_EQ(Application->Hint(), QStringLiteral("Записано"));
  Driver->MouseMove(q, TPoint(5, 5));
  EXPECT_EQ(longHint, QStringLiteral("Исходная"));
  ASSERT_TRUE(Driver->WaitFor(
      [&] { return !asked.isEmpty() && Application->HintWindow() && Application->HintWindow()->HandleAllocated(); }));
  EXPECT_EQ(asked, QStringLiteral("Исходная"));
  EXPECT_EQ(Application->HintWindow()->Caption(), QStringLiteral("Изменено"));
  EXPECT_EQ(Application->HintWindow()->Color(), Application->HintColor());
  Driver->MouseMove(q, TPoint(9, 7));  // moving over the control keeps its hint
  EXPECT_TRUE(Application->HintWindow()->HandleAllocated());
  Driver->Click(q);  // input hides the hint
  EXPECT_FALSE(Application->HintWindow()->HandleAllocated());
}

TEST_F(ControlsTest, DragAndDropAsksTheTargetAndTellsTheSourceWhereItEnded) {
  auto* source = Add<TTestPanel>(Form, Bounds(10, 10, 80, 40), QStringLiteral("Source"));
  auto* refusing = Add<TTestPanel>(Form, Bounds(120, 10, 80, 40), QStringLiteral("Refusing"));
  auto* target = Add<TTestPanel>(Form, Bounds(230, 10, 80, 40), QStringLiteral("Target"));
  source->SetDragMode(dmAutomatic);
  QStringList log;
  refusing->OnDragOver = [&](TObject*, TObject*, Integer, Integer, TDragState, bool& Accept) { Accept = false; };
  refusing->OnDragDrop = [&](TObject*, TObject*, Integer, Integer) { log << QStringLiteral("drop on Refusing"); };
  // Over a control that takes the drop the pointer is the source's drag cursor, elsewhere "no drop".
  source->SetDragCursor(crHandPoint);
  target->OnDragOver = [&](TObject*, TObject* Src, Integer, Integer, TDragState State, bool& Accept) {
    if (State == dsDragEnter) log << QStringLiteral("enter from %1").arg(static_cast<TComponent*>(Src)->Name());
    if (State == dsDragLeave) log << QStringLiteral("leave");
    Accept = true;
  };
  target->OnDragDrop = [&](TObject*, TObject* Src, Integer X, Integer Y) {
    log << QStringLiteral("drop %1 at %2,%3").arg(static_cast<TComponent*>(Src)->Name()).arg(X).arg(Y);
  };
  LogEndOfDrag(source, log);
  Form->Show();
  Driver->ProcessEvents();
  // A drop on a refusing control ends the drag with no target.
  Driver->MouseDown(source, TPoint(5, 5));
  Driver->MouseMove(source, TPoint(130, 10));
  EXPECT_TRUE(source->Dragging());
  EXPECT_EQ(Screen->Cursor(), crNoDrop);
  Driver->MouseUp(refusing, TPoint(10, 10));
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(Screen->Cursor(), crDefault);
  // A small move is no drag; then a real drag to the target.
  Driver->MouseDown(source, TPoint(5, 5));
  Driver->MouseMove(source, TPoint(7, 6));
  Driver->MouseMove(target, TPoint(20, 15));
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  Driver->MouseUp(target, TPoint(20, 15));
  EXPECT_EQ(log, (QStringList{"end on nothing", "enter from Source", "drop Source at 20,15", "end on Target"}));
  // Escape cancels a drag in progress.
  log.clear();
  Driver->MouseDown(source, TPoint(5, 5));
  Driver->MouseMove(target, TPoint(20, 15));
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_FALSE(source->Dragging());
  Driver->MouseUp(target, TPoint(20, 15));
  EXPECT_EQ(log, (QStringList{"enter from Source", "leave", "end on nothing"}));
}

TEST_F(ControlsTest, AControlFreedDuringADragIsNoLongerItsTargetAndOthersLeaveItBe) {
  auto* source = Add<TTestPanel>(Form, Bounds(10, 10, 80, 40), QStringLiteral("Source"));
  auto* target = Add<TTestPanel>(Form, Bounds(120, 10, 80, 40), QStringLiteral("Target"));
  auto* other = Add<TTestPanel>(Form, Bounds(230, 10, 80, 40), QStringLiteral("Other"));
  source->SetDragMode(dmAutomatic);
  QStringList log;
  target->OnDragOver = [&](TObject*, TObject*, Integer, Integer, TDragState State, bool& Accept) {
    if (State == dsDragEnter) log << QStringLiteral("enter");
    Accept = true;
  };
  target->OnDragDrop = [&](TObject*, TObject*, Integer, Integer) { log << QStringLiteral("drop"); };
  LogEndOfDrag(source, log);
  Form->Show();
  Driver->ProcessEvents();
  Driver->MouseDown(source, TPoint(5, 5));
  Driver->MouseMove(target, TPoint(20, 15));
  delete other;
  Driver->MouseUp(target, TPoint(20, 15));
  EXPECT_EQ(log, (QStringList{"enter", "drop", "end on Target"}));
  log.clear();
  Driver->MouseDown(source, TPoint(5, 5));
  Driver->MouseMove(target, TPoint(20, 15));
  delete target;
  Driver->MouseUp(Form, TPoint(140, 25));
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(log, (QStringList{"enter", "end on nothing"}));
}

TEST_F(ControlsTest, BeginDragStartsADragOfAControlAndRefusesAForm) {
  auto* source = Add<TTestPanel>(Form, Bounds(10, 10, 80, 40), QStringLiteral("Source"));
  Form->Show();
  Driver->ProcessEvents();
  try {
    Form->BeginDrag(true);
    ADD_FAILURE() << "a form was dragged";
  } catch (const EInvalidOperation& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot drag a form"));
  }
  String ended = QStringLiteral("not ended");
  source->OnEndDrag = [&](TObject*, TObject* Target, Integer, Integer) {
    ended = Target ? QStringLiteral("on a target") : QStringLiteral("on nothing");
  };
  source->BeginDrag(true);
  EXPECT_TRUE(source->Dragging());
  source->EndDrag(false);
  EXPECT_FALSE(source->Dragging());
  EXPECT_EQ(ended, QStringLiteral("on nothing"));
}

TEST_F(ControlsTest, TheScreensCursorIsTheApplicationsPointerUntilItIsTheDefaultAgain) {
  Screen->SetCursor(crHourGlass);
  auto Restore = ScopeGuard([] { Screen->SetCursor(crDefault); });
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  Screen->SetCursor(crHandPoint);
  EXPECT_EQ(Screen->Cursor(), crHandPoint);
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  Screen->SetCursor(crDefault);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(ControlsTest, RightClickPopsTheControlsMenuAndItemsRunAfterItCloses) {
  auto* p = Add<TTestPanel>(Form, Bounds(10, 10, 100, 50));
  auto* menu = new TPopupMenu(Form);
  TMenuItem* copy = NewItem(QStringLiteral("&Копировать"), ShortCut('C', TShiftState{ssCtrl}), false, true, nullptr, 0,
                            QStringLiteral("NCopy"));
  TMenuItem* r1 = NewItem(QStringLiteral("Один"), 0, true, true, nullptr, 0, QStringLiteral("R1"));
  TMenuItem* r2 = NewItem(QStringLiteral("Два"), 0, false, true, nullptr, 0, QStringLiteral("R2"));
  r1->SetRadioItem(true);
  r2->SetRadioItem(true);
  menu->Items()->Add({copy, NewLine(), r1, r2});
  p->SetPopupMenu(menu);
  int copies = 0;
  copy->OnClick = [&](TObject*) {
    EXPECT_FALSE(menu->IsOpen());
    ++copies;
  };
  bool popped = false;
  menu->OnPopup = [&](TObject*) { popped = true; };
  Form->Show();
  Driver->ProcessEvents();
  Driver->WhileModal([&] { Driver->ChoosePopupItem(QStringLiteral("Копировать")); });
  Driver->Click(p, mbRight);
  EXPECT_TRUE(popped);
  EXPECT_EQ(copies, 1);
  EXPECT_EQ(menu->PopupComponent(), p);
  // Radio items of one group exclude each other.
  r2->SetChecked(true);
  EXPECT_FALSE(r1->Checked());
  // The popup menu's short cut works from the control's key handling.
  auto* edit = Add<TTestEdit>(p, Bounds(5, 5, 60, 21));
  edit->SetFocus();
  Driver->ProcessEvents();
  Driver->KeyClick('C', TShiftState{ssCtrl});
  EXPECT_EQ(copies, 2);
}

TEST(ShortCutText, RoundTripsThePlatformsNames) {
  struct TCase {
    TShortCut Key;
    const char* Text;
  } cases[] = {
      {TShortCut('S' | scCtrl), "Ctrl+S"}, {TShortCut(VK_F5 | scShift | scCtrl), "Shift+Ctrl+F5"},
      {TShortCut(VK_DELETE), "Del"},       {TShortCut(VK_INSERT | scAlt), "Alt+Ins"},
      {TShortCut(VK_RETURN), "Enter"},     {TShortCut(VK_NUMPAD3), "Num 3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ShortCutToText(c.Key), QString::fromLatin1(c.Text));
    EXPECT_EQ(TextToShortCut(QString::fromLatin1(c.Text)), c.Key) << c.Text;
  }
  EXPECT_EQ(TextToShortCut(QStringLiteral("Ctrl+Nonsense")), 0);
  EXPECT_EQ(StripHotkey(QStringLiteral("&Файл && правка")), QStringLiteral("Файл & правка"));
  EXPECT_TRUE(IsAccel(Word('A'), QStringLiteral("&Файл")));  // Ф sits on the A key
  EXPECT_EQ(GetHotkey(QStringLiteral("&Файл")), QStringLiteral("Ф"));
  EXPECT_EQ(GetHotkey(QStringLiteral("Сохранить && &выйти")), QStringLiteral("в"));
  EXPECT_EQ(GetHotkey(QStringLiteral("Без ключа &")), QString());
}

TEST_F(ControlsTest, CtrlCInAMessageBoxCopiesTheWholeBox) {
  // As the system's boxes do: the caption, the text and the buttons between dashed lines, then the details.
  QString copied, buttons;
  Driver->WhileModal([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
        for (QAbstractButton* b : box->buttons()) buttons += b->text().remove(u'&') + QStringLiteral("   ");
    Driver->KeyClick(Word('C'), TShiftState() << ssCtrl);
    copied = QGuiApplication::clipboard()->text();
    Driver->KeyClick(VK_RETURN);
  });
  EXPECT_EQ(Application->MessageBox(QStringLiteral("Нет связи с сервером."), QStringLiteral("Ошибка"),
                                    MB_OK | MB_ICONERROR, QStringLiteral("08001 could not connect")),
            IDOK);
  const QString line = QStringLiteral("---------------------------\n");
  EXPECT_EQ(copied.toStdString(), (line + "Ошибка\n" + line + "Нет связи с сервером.\n" + line + buttons + "\n" +
                                   line + "08001 could not connect\n" + line)
                                      .toStdString());
}

TEST_F(ControlsTest, BoxesAnswerWithTheButtonChosen) {
  Driver->ExpectMessageBox(QStringLiteral("Удалить строку?"), QStringLiteral("Удаление"), IDNO);
  EXPECT_EQ(Application->MessageBox(QStringLiteral("Удалить строку?"), QStringLiteral("Удаление"), 36), IDNO);
  // The buttons speak Russian.
  QStringList buttons;
  Driver->WhileModal([&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
        for (QAbstractButton* b : box->buttons()) buttons << b->text().remove(u'&');
  });
  Driver->ExpectMessageBox(QStringLiteral("Записать?"), QStringLiteral("Confirm"), mrYes);
  EXPECT_EQ(MessageDlg(QStringLiteral("Записать?"), mtConfirmation, mbYesNoCancel, 0), mrYes);
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{"Да", "Нет", "Отмена"}));
  Driver->ExpectMessageBox(QStringLiteral("Готово"), String(), IDOK);
  ShowMessage(QStringLiteral("Готово"));
  Driver->ExpectInput(QStringLiteral("Поиск"), QStringLiteral("Иванов"));
  String v = QStringLiteral("x");
  EXPECT_TRUE(InputQuery(QStringLiteral("Поиск"), QStringLiteral("Фамилия:"), v));
  EXPECT_EQ(v, QStringLiteral("Иванов"));
  Driver->ExpectInput(QStringLiteral("Поиск"), String(), false);
  EXPECT_EQ(InputBox(QStringLiteral("Поиск"), QStringLiteral("Фамилия:"), QStringLiteral("нет")),
            QStringLiteral("нет"));

  // A save dialog: the chosen filter's extension is added to a bare name.
  TSaveDialog dlg(nullptr);
  dlg.SetFilter(QStringLiteral("Текст (*.txt)|*.txt|Все файлы (*.*)|*.*"));
  dlg.SetInitialDir(QDir::tempPath());
  Driver->ExpectFileDialog(QDir::temp().filePath(QStringLiteral("kez_report")));
  ASSERT_TRUE(dlg.Execute()) << Driver->SeenBoxes().join(QStringLiteral(" / ")).toStdString();
  EXPECT_EQ(dlg.FileName(), QDir::temp().filePath(QStringLiteral("kez_report.txt")));
  EXPECT_EQ(dlg.FilterIndex(), 1);
  Driver->ExpectFileDialog(String());
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(TOpenDialog::FilterToNameFilters(QStringLiteral("Текст (*.txt)|*.txt|Картинки|*.png;*.bmp")),
            (QStringList{"Текст (*.txt)", "Картинки (*.png *.bmp)"}));
}

TEST(Cursors, UnregisteredIndexesAnswerTheDefaultAndRegistrationsStay) {
  const HCURSOR def = Screen->Cursors(crDefault);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(Screen->Cursors(1), def);
  const HCURSOR hand = LoadCursor(0, IDC_HAND);
  Screen->SetCursors(1, hand);
  EXPECT_EQ(Screen->Cursors(1), hand);
  EXPECT_EQ(Screen->Cursors(2), def);
  Screen->SetCursors(1, nullptr);
  EXPECT_EQ(Screen->Cursors(1), def);
  EXPECT_NE(Screen->Cursors(crHSplit), def);
  EXPECT_EQ(CursorToString(crHandPoint), QStringLiteral("crHandPoint"));
  EXPECT_EQ(StringToCursor(QStringLiteral("crVSplit")), crVSplit);
  EXPECT_EQ(StringToCursor(QStringLiteral("5")), 5);
  EXPECT_THROW(StringToCursor(QStringLiteral("crNothing")), EConvertError);
}

TEST_F(ControlsTest, FontAndColourDialogsGiveBackWhatWasChosen) {
  TFontDialog fd(nullptr);
  fd.Font()->SetName(QStringLiteral("Tahoma"));
  fd.Font()->SetSize(8);
  Driver->ExpectFontDialog(QStringLiteral("Liberation Serif"), 12, TFontStyles{fsBold});
  ASSERT_TRUE(fd.Execute());
  EXPECT_EQ(fd.Font()->Name(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(fd.Font()->Size(), 12);
  EXPECT_EQ(fd.Font()->Style(), TFontStyles{fsBold});
  Driver->ExpectFontDialog(QStringLiteral("Liberation Mono"), 20, TFontStyles(), false);
  EXPECT_FALSE(fd.Execute());
  EXPECT_EQ(fd.Font()->Size(), 12);  // a cancelled dialog changes nothing
  // Accepted as it opened, the font stays what it was (the style names are translated in the dialog).
  Driver->ExpectFontDialog(String(), 0);
  ASSERT_TRUE(fd.Execute());
  EXPECT_EQ(fd.Font()->Name(), QStringLiteral("Liberation Serif"));
  EXPECT_EQ(fd.Font()->Style(), TFontStyles{fsBold});

  TColorDialog cd(nullptr);
  cd.SetColor(clRed);
  cd.CustomColors()->Add(QStringLiteral("ColorB=00FF00"));
  Driver->ExpectColorDialog(TColor(0x336699));
  ASSERT_TRUE(cd.Execute());
  EXPECT_EQ(cd.Color(), TColor(0x336699));
  // The custom colours keep their slots by letter and all sixteen come back.
  EXPECT_EQ(cd.CustomColors()->Values(QStringLiteral("ColorB")), QStringLiteral("00FF00"));
  EXPECT_EQ(cd.CustomColors()->Count(), 16);
  Driver->ExpectColorDialog(clBlue, false);
  EXPECT_FALSE(cd.Execute());
  EXPECT_EQ(cd.Color(), TColor(0x336699));
}

TEST_F(ControlsTest, ABoxNobodyExpectedFailsTheTestAndIsCancelled) {
  QStringList failures;
  Driver->OnFailure = [&](const String& M) { failures << M; };
  // Wrong text: the box is not the one expected, so it is cancelled and reported.
  Driver->ExpectMessageBox(QStringLiteral("Сохранить?"), QStringLiteral("Запись"), IDYES);
  EXPECT_EQ(Application->MessageBox(QStringLiteral("Удалить?"), QStringLiteral("Запись"), MB_YESNOCANCEL), IDCANCEL);
  ASSERT_EQ(failures.size(), 1);
  EXPECT_TRUE(failures[0].contains(QStringLiteral("Удалить?")));
  // A dialog nobody expected is cancelled too.
  TColorDialog cd(nullptr);
  EXPECT_FALSE(cd.Execute());
  EXPECT_EQ(failures.size(), 2);
  // The expectation left over is reported when the driver goes.
  EXPECT_FALSE(Driver->AllExpectationsMet());
  Driver.reset();
  EXPECT_EQ(failures.size(), 3);
}
