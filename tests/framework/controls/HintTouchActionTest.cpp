// A control's own hint object, its touch settings in layouts, the standard edit actions, the input-method
// settings of a window and the change links of image lists.
#include <gtest/gtest.h>

#include <QWidget>

#include "framework/controls/CustomHints.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Ime.h"
#include "framework/controls/StdActns.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Touch.h"
#include "framework/graphics/ChangeLinks.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/Filer.h"
#include "tests/framework/controls/TestControls.h"
#include "tests/support/TestDriver.h"

namespace {

class HintTouchActionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = std::make_unique<TTestDriver>(15);
    Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TPlainForm>(Application);
    Form->SetBounds(50, 50, 420, 320);
  }
  void TearDown() override {
    Driver.reset();
    for (TComponent* c : std::vector<TComponent*>(Application->ComponentList())) delete c;
    Application->Reset();
  }
  template <class T>
  T* Add(TWinControl* Parent, const TRect& Bounds) {
    auto* c = new T(Form);
    c->SetParent(Parent);
    c->SetBoundsRect(Bounds);
    return c;
  }
  std::unique_ptr<TTestDriver> Driver;
  TPlainForm* Form = nullptr;
};

String LayoutText(TComponent* Root) {
  TMemoryStream Bin;
  Bin.WriteComponent(Root);
  Bin.SetPosition(0);
  TStringStream Text(String(), TEncoding::UTF8());
  ObjectBinaryToText(&Bin, &Text);
  return Text.DataString();
}

void ReadLayoutText(const String& Text, TComponent* Component) {
  TStringStream In(Text, TEncoding::UTF8());
  TMemoryStream Bin;
  ObjectTextToBinary(&In, &Bin);
  Bin.SetPosition(0);
  Bin.ReadComponent(Component);
}

bool HintShown() { return Application->HintWindow() && Application->HintWindow()->HandleAllocated(); }

// A panel's hint object serves its children while they take their parent's; it shows the short hint as title
// and the long one as description instead of the plain hint window, and may go away while it shows.
TEST_F(HintTouchActionTest, CustomHintTakesOverTheHintOfTheControlAndItsChildren) {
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
TEST_F(HintTouchActionTest, TouchAndCustomHintStreamOnlyWhenSet) {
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
TEST_F(HintTouchActionTest, StandardEditActionsRunOnTheFocusedEdit) {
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
TEST_F(HintTouchActionTest, ImeModesMapOntoTheWindowsInputMethod) {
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
