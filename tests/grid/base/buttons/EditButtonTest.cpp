// Edit buttons: the button description, its collection and images, the action link, and the button
// controls with their halves, auto-repeat and held-down look, on real widgets.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/base/ToolCtrlsEh.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TestDriver.h"

namespace {

// An owner of a button collection that asks for buttons drawn only when hot.
class TButtonsOwner : public TPersistent, public IEditButtonsOwnerEh {
 public:
  // Deliberately not edbtAlwaysEh, the value used when there is no owner, so a test can tell an
  // inherited default from the fallback.
  TEditButtonDrawBackTimeEh DefaultEditButtonDrawBackTime() override { return edbtWhenHotEh; }
};

TEST(EditButton, NumGlyphsIsClampedAndChangesAreReportedOnce) {
  // The cast picks the constructor: a plain nullptr would fit both the collection and the control
  // overload.
  TEditButtonEh B(static_cast<TCollection*>(nullptr));
  int Changes = 0;
  B.OnChanged = [&](TObject*) { ++Changes; };
  struct Case {
    Integer Set, Want;
  };
  // Values outside 1 to 4 are clamped to the nearer end. The order matters for the count below,
  // because a change is reported only when the clamped value differs from the current one: the
  // first case turns 0 into 1, which the button already has.
  for (const Case K : {Case{0, 1}, Case{7, 4}, Case{3, 3}, Case{-5, 1}, Case{4, 4}}) {
    B.SetNumGlyphs(K.Set);
    EXPECT_EQ(B.NumGlyphs(), K.Want) << K.Set;
  }
  EXPECT_EQ(Changes, 4);  // 1 stays 1; 4, 3, 1, 4
  Changes = 0;
  B.SetStyle(ebsEllipsisEh);
  B.SetStyle(ebsEllipsisEh);
  B.SetWidth(20);
  B.SetVisible(true);
  B.SetHint("Выбрать");
  B.SetEnabled(false);
  // Six calls but five reports, as the second SetStyle sets the value already there.
  // SetVisible(true) counts because a plain button starts out hidden.
  EXPECT_EQ(Changes, 5);
  B.Images()->SetHotIndex(3);
  // The image settings are a separate object, yet a change in them is reported through the
  // button's own OnChanged.
  EXPECT_EQ(Changes, 6);
}

TEST(EditButton, StateImagesFallBackToTheNormalList) {
  // Declared before the object that refers to them, so they are destroyed after it.
  TImageList Normal(nullptr), Pressed(nullptr);
  TButtonImagesEh I;
  I.SetNormalImages(&Normal);
  I.SetPressedImages(&Pressed);
  I.SetNormalIndex(1);
  I.SetHotIndex(2);
  I.SetPressedIndex(3);
  I.SetDisabledIndex(4);
  struct Case {
    TEditButtonStateEh State;
    TCustomImageList* List;
    TImageIndex Index;
  };
  // The list and the index are resolved separately. Hot and disabled have no list of their own and
  // borrow the normal one, but keep their own index. The control-hot state has no index set and
  // answers -1; it does not take over the normal index 1.
  const Case Cases[] = {{ebstNormalEh, &Normal, 1},
                        {ebstHotEh, &Normal, 2},
                        {ebstPressedEh, &Pressed, 3},
                        {ebstDisabledEh, &Normal, 4},
                        {ebstControlHotEh, &Normal, -1}};
  for (const Case& K : Cases) {
    EXPECT_EQ(I.GetStateImages(K.State), K.List) << int(K.State);
    EXPECT_EQ(I.GetStateIndex(K.State), K.Index) << int(K.State);
  }
  TButtonImagesEh Copy;
  Copy.Assign(&I);
  // Assign copies the reference: both objects now point to the same image list.
  EXPECT_EQ(Copy.PressedImages(), &Pressed);
  EXPECT_EQ(Copy.DisabledIndex(), 4);
}

// Follows a button's changes up to the collection's events, and its draw-back default down from
// the owner. The button keeps a stored flag beside the value: while the flag is off it asks the
// owner, and setting a value turns the flag on.
TEST(EditButton, CollectionNotifiesAndGivesTheDrawBackDefault) {
  TButtonsOwner Owner;
  TEditButtonsEh Buttons(&Owner, TEditButtonEh::StaticClass());
  std::vector<TCollectionItem*> Changed;
  Buttons.OnChanged = [&](TObject*, TCollectionItem* Item) { Changed.push_back(Item); };
  TEditButtonEh* B = Buttons.Add();
  // Drops whatever adding the item reported, so that only the style change is counted.
  Changed.clear();
  B->SetStyle(ebsPlusEh);
  ASSERT_EQ(Changed.size(), 1u);
  EXPECT_EQ(Changed[0], B);

  EXPECT_FALSE(B->DrawBackTimeStored());
  EXPECT_EQ(B->DrawBackTime(), edbtWhenHotEh);
  B->SetDrawBackTime(edbtNeverEh);
  EXPECT_TRUE(B->DrawBackTimeStored());
  EXPECT_EQ(B->DrawBackTime(), edbtNeverEh);
  B->SetDrawBackTimeStored(false);
  EXPECT_EQ(B->DrawBackTime(), edbtWhenHotEh);
  B->SetDrawBackTimeStored(true);
  // Turning the flag on by hand stores the default in force. The edbtNeverEh set earlier was given
  // up when the flag was turned off and does not come back.
  EXPECT_EQ(B->DrawBackTime(), edbtWhenHotEh);

  // Without an owner that answers, and without a collection, buttons draw their face always.
  TEditButtonsEh Plain(nullptr, TEditButtonEh::StaticClass());
  EXPECT_EQ(Plain.Add()->DrawBackTime(), edbtAlwaysEh);
  TEditButtonEh Single(static_cast<TWinControl*>(nullptr));
  EXPECT_EQ(Single.DrawBackTime(), edbtAlwaysEh);

  // Image-list changes go to the collection's referenced-component event.
  TImageList List(nullptr);
  TComponent* Ref = nullptr;
  Buttons.OnRefComponentChanged = [&](TObject*, TComponent* C) { Ref = C; };
  B->Images()->SetNormalImages(&List);
  EXPECT_EQ(Ref, &List);
}

// The two preset kinds share a shortcut and differ in whether they start visible. The second part
// copies one of them into a plain button, which takes over the look, the shortcut and the click
// handler but not the settings checked as not stored.
TEST(EditButton, PresetKindsAndAssign) {
  TDropDownEditButtonEh D(static_cast<TCollection*>(nullptr));
  EXPECT_EQ(D.ShortCut(), TShortCut(32808));
  EXPECT_FALSE(D.Visible());
  TVisibleEditButtonEh V(static_cast<TCollection*>(nullptr));
  EXPECT_EQ(V.ShortCut(), TShortCut(32808));
  EXPECT_TRUE(V.Visible());

  V.SetStyle(ebsUpDownEh);
  V.SetWidth(13);
  V.SetHint("h");
  V.SetDefaultAction(true);
  V.SetDrawBackTime(edbtNeverEh);
  int Clicks = 0;
  V.SetOnClick([&](TObject*, bool&) { ++Clicks; });
  TEditButtonEh Copy(static_cast<TCollection*>(nullptr));
  Copy.Assign(&V);
  EXPECT_EQ(Copy.Style(), ebsUpDownEh);
  EXPECT_EQ(Copy.Width(), 13);
  EXPECT_EQ(Copy.Hint(), "h");
  EXPECT_TRUE(Copy.Visible());
  EXPECT_EQ(Copy.ShortCut(), TShortCut(32808));
  EXPECT_FALSE(Copy.DefaultActionStored());  // not copied
  EXPECT_FALSE(Copy.DrawBackTimeStored());   // not copied
  bool Handled = false;
  Copy.Click(&Copy, Handled);
  EXPECT_EQ(Clicks, 1);
  // The handler leaves its second argument alone, and Click does not set it merely because a
  // handler ran.
  EXPECT_FALSE(Handled);
}

// Linking an action copies its hint and shortcut to the button and keeps them in step afterwards.
// A click runs the action only if the button has no OnClick of its own.
TEST(EditButton, ActionRunsWithoutOnClickAndFollowsTheAction) {
  TAction Action(nullptr);
  Action.SetHint("Справка");
  Action.SetShortCut(TShortCut(0x70));
  int Runs = 0;
  TComponent* RanFor = nullptr;
  Action.OnExecute = [&](TObject* S) {
    ++Runs;
    RanFor = static_cast<TBasicAction*>(S)->ActionComponent();
  };
  TEditButtonEh B(static_cast<TWinControl*>(nullptr));
  B.SetVisible(true);
  B.SetAction(&Action);
  EXPECT_EQ(B.Hint(), "Справка");
  EXPECT_EQ(B.ShortCut(), TShortCut(0x70));
  EXPECT_TRUE(B.IsActionLinked());
  bool Handled = false;
  B.Click(&B, Handled);
  // Running the action marks the click as handled, although no handler touched the flag.
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Runs, 1);
  (void)RanFor;

  // The action's later changes reach the button.
  Action.SetEnabled(false);
  EXPECT_FALSE(B.Enabled());
  Action.SetHint("новая");
  EXPECT_EQ(B.Hint(), "новая");

  // With OnClick the action does not run.
  B.SetOnClick([](TObject*, bool&) {});
  Handled = false;
  B.Click(&B, Handled);
  // Still the one run from the first click: the handler was called instead of the action.
  EXPECT_EQ(Runs, 1);
  B.SetAction(nullptr);
  EXPECT_FALSE(B.IsActionLinked());
}

// Puts the button controls on a visible form, so that the driver's mouse input and the painting go
// through real widgets.
class EditButtonControlTest : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(100, 100, 360, 170);
    Form->SetCaption("Кнопки");
    Form->Show();
  }
  TEditButtonControlEh* AddButton(TEditButtonStyleEh Style, Integer X, Integer Y, Integer W = 17, Integer H = 21) {
    auto* B = Place<TEditButtonControlEh>(X, Y, W, H);
    B->SetStyle(Style);
    return B;
  }
};

// The button is 21 pixels high, so Y = 17 lies in the lower half and Y = 2 or 3 in the upper one.
// A press calls OnDown at once and starts the repeat timer, while OnClick waits for a release in
// the half that was pressed. The ticks are called by hand, which keeps the test independent of
// real time.
TEST_F(EditButtonControlTest, LowerHalfRepeatsUntilTheMouseLeavesIt) {
  TEditButtonControlEh* B = AddButton(ebsUpDownEh, 10, 10, 17, 21);
  std::vector<bool> Downs;
  B->OnDown = [&](TObject*, bool Top, bool&, bool&) { Downs.push_back(Top); };
  int Clicks = 0;
  B->OnClick = [&](TObject*) { ++Clicks; };
  Driver->MouseDown(B, TPoint(8, 17));
  ASSERT_EQ(Downs.size(), 1u);
  EXPECT_FALSE(Downs[0]);
  // The halves are numbered from the top, so 2 is the lower one.
  EXPECT_EQ(B->ButtonNum(), 2);
  // Fatal when null, since the timer is dereferenced from here on.
  ASSERT_NE(B->RepeatTimer(), nullptr);
  EXPECT_TRUE(B->RepeatTimer()->Enabled());
  EXPECT_EQ(B->RepeatTimer()->Interval(), 400u);
  // The timer's ticks (fired here directly): the first shortens the interval, each repeats the press.
  B->RepeatTimer()->OnTimer(B->RepeatTimer());
  EXPECT_EQ(B->RepeatTimer()->Interval(), 100u);
  B->RepeatTimer()->OnTimer(B->RepeatTimer());
  // One call from the press and one from each of the two ticks, all reporting the lower half.
  EXPECT_EQ(Downs, (std::vector<bool>{false, false, false}));
  // Into the upper half: released, no more repeats, and no click on release.
  Driver->MouseMove(B, TPoint(8, 3), TShiftState{ssLeft});
  EXPECT_EQ(B->State(), bsUp);
  EXPECT_FALSE(B->RepeatTimer()->Enabled());
  Driver->MouseUp(B, TPoint(8, 3));
  EXPECT_EQ(Clicks, 0);
  EXPECT_EQ(Downs.size(), 3u);

  // The upper half gives TopButton and a click on release inside it.
  Downs.clear();
  Driver->MouseDown(B, TPoint(8, 2));
  Driver->MouseUp(B, TPoint(8, 2));
  EXPECT_EQ(Downs, std::vector<bool>{true});
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(B->RepeatTimer()->Enabled());
}

TEST_F(EditButtonControlTest, AHandlerCanStopTheRepeat) {
  TEditButtonControlEh* B = AddButton(ebsAltUpDownEh, 10, 10);
  int Downs = 0;
  B->OnDown = [&](TObject*, bool, bool& AutoRepeat, bool&) {
    // The first call is the press itself and the second comes from the first tick. Clearing the
    // reference argument there stops the timer after that call, which still counts.
    if (++Downs == 2) AutoRepeat = false;
  };
  Driver->MouseDown(B, TPoint(8, 4));
  B->RepeatTimer()->OnTimer(B->RepeatTimer());
  EXPECT_EQ(Downs, 2);
  EXPECT_FALSE(B->RepeatTimer()->Enabled());
  Driver->MouseUp(B, TPoint(8, 4));
  // A drop-down button does not repeat at all.
  TEditButtonControlEh* D = AddButton(ebsDropDownEh, 40, 10);
  Driver->MouseDown(D, TPoint(5, 5));
  // For this style the timer is not even created, so the pointer is null and there is no Enabled
  // to ask.
  EXPECT_EQ(D->RepeatTimer(), nullptr);
  Driver->MouseUp(D, TPoint(5, 5));
}

// The held look is built from the speed button's group mechanism: a group index of 1 with
// AllowAllUp off keeps the button down, and ButtonNum 1 marks the pressed part. Switching it off
// has to reset the group index and the number as well, or the button would go on looking pressed.
TEST_F(EditButtonControlTest, AlwaysDownHoldsThePressedLook) {
  TEditButtonControlEh* B = AddButton(ebsDropDownEh, 10, 10);
  EXPECT_EQ(B->GetState(), ebstNormalEh);
  B->SetAlwaysDown(true);
  EXPECT_TRUE(B->Down());
  EXPECT_EQ(B->GroupIndex(), 1);
  EXPECT_FALSE(B->AllowAllUp());
  EXPECT_EQ(B->ButtonNum(), 1);
  EXPECT_EQ(B->GetState(), ebstPressedEh);
  B->SetAlwaysDown(false);
  EXPECT_FALSE(B->Down());
  EXPECT_EQ(B->GroupIndex(), 0);
  EXPECT_EQ(B->ButtonNum(), 0);
  EXPECT_EQ(B->GetState(), ebstNormalEh);
  B->SetEnabled(false);
  EXPECT_EQ(B->GetState(), ebstDisabledEh);
}

TEST_F(EditButtonControlTest, OnPaintReplacesTheDefaultPainting) {
  // Owned by the form, which deletes it, so the test does not.
  auto* S = new TSpeedButtonEh(Form);
  S->SetParent(Form);
  S->SetBounds(10, 10, 20, 20);
  int Paints = 0;
  bool SawCanvas = false;
  S->OnPaint = [&](TObject* Sender) {
    ++Paints;
    auto* Me = static_cast<TSpeedButtonEh*>(Sender);
    SawCanvas = Me->Canvas() != nullptr;
    Me->Canvas()->Brush()->SetColor(clRed);
    Me->Canvas()->FillRect(Me->ClientRect());
  };
  S->Repaint();
  Driver->ProcessEvents(50);
  // Not an exact count, because the window system may ask for more than one painting.
  EXPECT_GT(Paints, 0);
  EXPECT_TRUE(SawCanvas);
}

TEST_F(EditButtonControlTest, PictureOfEveryStyle) {
  const TEditButtonStyleEh Styles[] = {ebsDropDownEh, ebsEllipsisEh, ebsUpDownEh,      ebsPlusEh,
                                       ebsMinusEh,    ebsGlyphEh,    ebsAltDropDownEh, ebsAltUpDownEh};
  // Buttons are 17 by 21 with 7 pixels between them, which gives steps of 24 across and 28 down.
  // The eighth column starts at 8 + 7 * 24 = 176 and the last row ends at 92 + 21 = 113, both well
  // inside the form.
  Integer X = 8;
  for (auto Style : Styles) {
    AddButton(Style, X, 8);
    TEditButtonControlEh* Flat = AddButton(Style, X, 36);
    Flat->SetFlat(true);
    TEditButtonControlEh* Down = AddButton(Style, X, 64);
    Down->SetAlwaysDown(true);
    TEditButtonControlEh* Off = AddButton(Style, X, 92);
    Off->SetEnabled(false);
    X += 24;
  }
  // Lets the pending paint events run before the form is captured.
  Driver->ProcessEvents(50);
  const String Png = QDir::temp().filePath("kez_grid_edit_buttons.png");
  // Checks only that the picture could be saved; its content is not compared with anything.
  EXPECT_TRUE(Driver->SavePng(Form, Png));
}

}  // namespace
