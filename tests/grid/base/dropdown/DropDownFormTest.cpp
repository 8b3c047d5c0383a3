// Drop-down forms on real windows: placement within the work area, the modal and the non-modal run,
// closing by the OK button, by the close button and by a click elsewhere, the sizing bar, and the call
// parameters of an edit button that pass a value in and take the result back exactly once.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/StdCtrls.h"
#include "grid/base/DropDownFormEh.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TestDriver.h"

namespace {

// An edit that notes the marker message its drop-down's closing posts.
class TMarkerEdit : public TEdit {
 public:
  explicit TMarkerEdit(TComponent* AOwner) : TEdit(AOwner) {}
  void WndProc(TMessage& Message) override {
    if (Message.Msg == WM_USER) Markers.push_back(Message.LParam);
    TEdit::WndProc(Message);
  }
  std::vector<LPARAM> Markers;
};

// A drop-down with one edit: it shows the first parameter and gives back what was typed.
class TDemoDropDownForm : public TCustomDropDownFormEh {
  DECLARE_CLASS(TDemoDropDownForm, TCustomDropDownFormEh)
 public:
  explicit TDemoDropDownForm(TComponent* AOwner) : TCustomDropDownFormEh(AOwner, 0) {
    SetBounds(0, 0, 220, 120);
    Edit = new TEdit(this);
    Edit->SetParent(this);
    Edit->SetBounds(10, 30, 150, 22);
    Ok = new TButton(this);
    Ok->SetParent(this);
    Ok->SetCaption("ОК");
    Ok->SetBounds(10, 62, 60, 24);
    Ok->OnClick = [this](TObject*) {
      SetModalResult(mrOk);
      Close();
    };
  }
  void InitForm(TComponent* Host, TDynVarsEh* DynParams) override {
    TCustomDropDownFormEh::InitForm(Host, DynParams);
    ++Inits;
    Edit->SetText(DynParams && DynParams->Count() > 0 ? DynParams->Items(0)->AsString() : String());
  }
  void ReturnParams(TComponent* Host, TDynVarsEh* DynParams) override {
    TCustomDropDownFormEh::ReturnParams(Host, DynParams);
    ++Returns;
    if (DynParams && DynParams->Count() > 0) DynParams->Items(0)->SetValue(Edit->Text());
  }
  TEdit* Edit;
  TButton* Ok;
  int Inits = 0;
  int Returns = 0;
};
IMPLEMENT_CLASS(TDemoDropDownForm, TCustomDropDownFormEh)

class DropDownFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = NewTestDriver();
    Work = Screen->Monitors(0)->WorkareaRect();
    Host = NewWorkAreaForm(40, 40, 320, 160);
    Host->SetCaption("Заказ");
    Edit = new TMarkerEdit(Host);
    Edit->SetParent(Host);
    Edit->SetBounds(16, 20, 200, 22);
    Edit->SetText("Болт М8");
    Button = new TEditButtonControlEh(Host);
    Button->SetParent(Host);
    Button->SetBounds(216, 20, 17, 22);
    Other = new TEdit(Host);
    Other->SetParent(Host);
    Other->SetBounds(16, 100, 200, 22);
    Host->Show();
    Edit->SetFocus();
    Driver->ProcessEvents();
    Drop = NewObject<TDemoDropDownForm>(Host);
    // The edit control's part of the protocol: the value in, the value back, the button released.
    Params.FEditControl = Edit;
    Params.FEditButtonControl = Button;
    Params.FOnGetVarValueProc = [this](Variant& V) { V = Edit->Text(); };
    Params.FOnSetVarValueProc = [this](const Variant& V) { Edit->SetText(V.AsString()); };
    Params.FOnCloseDropDownFormProc = [this](TControl*, TEditButtonEh*, bool Accept, TCustomForm*, TDynVarsEh*) {
      ++Closes;
      LastAccept = Accept;
      Button->SetAlwaysDown(false);
    };
    Params.SetDropDownForm(Drop);
    Params.SetAlign(daLeft);
  }
  void TearDown() override {
    delete Host;
    Driver.reset();
  }
  void Open() {
    bool Handled = false;
    Params.CheckShowDropDownForm(Handled);
    ASSERT_TRUE(Handled);
    Driver->ProcessEvents(20);
  }
  std::unique_ptr<TTestDriver> Driver;
  TRect Work;
  TForm* Host = nullptr;
  TMarkerEdit* Edit = nullptr;
  TEdit* Other = nullptr;
  TEditButtonControlEh* Button = nullptr;
  TDemoDropDownForm* Drop = nullptr;
  TDropDownFormCallParamsEh Params;
  int Closes = 0;
  bool LastAccept = false;
};

TEST_F(DropDownFormTest, PlacementKeepsTheFormInTheWorkArea) {
  ASSERT_GE(Work.Height(), 700);
  struct Case {
    const char* Name;
    TRect Control;
    Integer W, H;
    TDropDownAlign Align;
    TRect Want;
    bool Under;
  };
  const TRect Near(Work.Left + 100, Work.Bottom - 121, Work.Left + 200, Work.Bottom - 100);
  const Case Cases[] = {
      {"under", TRect(Work.Left + 100, Work.Top + 100, Work.Left + 200, Work.Top + 121), 150, 90, daLeft,
       TRect(Work.Left + 100, Work.Top + 122, Work.Left + 250, Work.Top + 212), true},
      {"above", Near, 150, 300, daLeft, TRect(Near.Left, Near.Top - 300, Near.Left + 150, Near.Top), false},
      {"centre", TRect(Work.Left + 300, Work.Top + 50, Work.Left + 400, Work.Top + 70), 200, 80, daCenter,
       TRect(Work.Left + 250, Work.Top + 71, Work.Left + 450, Work.Top + 151), true},
      {"right", TRect(Work.Left + 300, Work.Top + 50, Work.Left + 400, Work.Top + 70), 200, 80, daRight,
       TRect(Work.Left + 200, Work.Top + 71, Work.Left + 400, Work.Top + 151), true},
      {"wider than the work area", TRect(Work.Left + 300, Work.Top + 50, Work.Left + 400, Work.Top + 70),
       Work.Width() + 300, 80, daLeft, TRect(Work.Left, Work.Top + 71, Work.Right, Work.Top + 151), true},
      {"past the right edge", TRect(Work.Right - 50, Work.Top + 50, Work.Right - 10, Work.Top + 70), 200, 80, daLeft,
       TRect(Work.Right - 200, Work.Top + 71, Work.Right, Work.Top + 151), true},
  };
  for (const Case& K : Cases) {
    Drop->Constraints()->SetMinHeight(0);
    Drop->SetBounds(0, 0, K.W, K.H);
    EXPECT_EQ(Drop->PlaceNextTo(K.Control, K.Align), K.Under) << K.Name;
    EXPECT_EQ(Drop->BoundsRect(), K.Want) << K.Name;
  }
}

TEST_F(DropDownFormTest, NonModalDropDownReturnsTheValueOnceOnOk) {
  Open();
  EXPECT_TRUE(Drop->Visible());
  EXPECT_TRUE(Button->AlwaysDown());
  EXPECT_EQ(Drop->Inits, 1);
  EXPECT_EQ(Drop->Edit->Text(), "Болт М8");
  EXPECT_EQ(Drop->DropLayout(), dlUnderControlEh);
  EXPECT_EQ(Drop->Top(), Edit->ClientToScreen(TPoint(0, 0)).Y + Edit->Height() + 1);
  EXPECT_TRUE(Drop->SizingBar()->Visible());
  EXPECT_EQ(Drop->SizingBar()->Align(), alBottom);
  EXPECT_TRUE(Drop->CloseButton()->Visible());
  EXPECT_TRUE(Driver->SavePng(Drop, QDir::temp().filePath("kez_grid_dropdown_below.png")));

  Drop->Edit->SetText("Болт М10");
  Driver->Click(Drop->Ok);
  Driver->ProcessEvents(20);
  EXPECT_FALSE(Drop->Visible());
  EXPECT_EQ(Closes, 1);
  EXPECT_TRUE(LastAccept);
  EXPECT_EQ(Drop->Returns, 1);
  EXPECT_EQ(Edit->Text(), "Болт М10");
  EXPECT_FALSE(Button->AlwaysDown());
  // Closing again delivers nothing more.
  Drop->Close();
  Driver->ProcessEvents(20);
  EXPECT_EQ(Closes, 1);
  // The marker for the edit (no button in the system parameters: the edit itself), posted once.
  EXPECT_EQ(Edit->Markers, std::vector<LPARAM>{LPARAM(static_cast<TWinControl*>(Edit))});
}

TEST_F(DropDownFormTest, CloseButtonAndAClickElsewhereCancel) {
  Open();
  Drop->Edit->SetText("не то");
  Driver->Click(Drop->CloseButton()->ButtonControl());
  Driver->ProcessEvents(20);
  EXPECT_FALSE(Drop->Visible());
  EXPECT_EQ(Closes, 1);
  EXPECT_FALSE(LastAccept);
  EXPECT_EQ(Edit->Text(), "Болт М8");

  Open();
  EXPECT_TRUE(Drop->Visible());
  Host->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
  Drop->Perform(WM_ACTIVATE, WA_INACTIVE, LPARAM(Host->Handle()));
  Driver->ProcessEvents(20);
  EXPECT_FALSE(Drop->Visible());
  EXPECT_EQ(Closes, 2);
  EXPECT_FALSE(LastAccept);
  EXPECT_EQ(Drop->Returns, 0);

  // Kept visible, the form survives the deactivation.
  Open();
  Drop->SetKeepFormVisible(true);
  Drop->Perform(WM_ACTIVATE, WA_INACTIVE, LPARAM(Host->Handle()));
  EXPECT_TRUE(Drop->Visible());
  Drop->SetKeepFormVisible(false);
  Drop->Close();
  EXPECT_EQ(Closes, 3);
}

TEST_F(DropDownFormTest, AFormNearTheBottomOpensAboveWithItsBarOnTop) {
  Host->SetTop(Work.Bottom - 160);
  Driver->ProcessEvents(20);
  Drop->SetHeight(300);
  Open();
  EXPECT_EQ(Drop->DropLayout(), dlAboveControlEh);
  EXPECT_EQ(Drop->BoundsRect().Bottom, Edit->ClientToScreen(TPoint(0, 0)).Y);
  EXPECT_EQ(Drop->SizingBar()->Align(), alTop);
  EXPECT_TRUE(Driver->SavePng(Drop, QDir::temp().filePath("kez_grid_dropdown_above.png")));
  // Dragging the top bar 20 pixels up moves the top edge and keeps the bottom edge.
  const TRect Before = Drop->BoundsRect();
  TDDFSizingBarEh* Bar = Drop->SizingBar();
  Driver->MouseDown(Bar, TPoint(40, 3));
  Bar->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(40, Word(-17)));
  Driver->MouseUp(Bar, TPoint(40, -17));
  EXPECT_EQ(Drop->Top(), Before.Top - 20);
  EXPECT_EQ(Drop->BoundsRect().Bottom, Before.Bottom);
  Drop->Close();
}

TEST_F(DropDownFormTest, TheBottomBarResizesAndTheSizeIsKeptForTheNextOpening) {
  Open();
  const Integer H = Drop->Height();
  TDDFSizingBarEh* Bar = Drop->SizingBar();
  const Integer Y = Bar->Height() - 3;
  Driver->MouseDown(Bar, TPoint(60, Y));
  Bar->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(60, Word(Y + 20)));
  Driver->MouseUp(Bar, TPoint(60, Y + 20));
  Driver->ProcessEvents(20);
  EXPECT_EQ(Drop->Height(), H + 20);
  Drop->Close();
  Driver->ProcessEvents(20);
  // The form itself gets its own size back; the parameters remember the user's.
  EXPECT_EQ(Drop->Height(), H);
  EXPECT_EQ(Params.FormHeight(), H + 20);
  Open();
  EXPECT_EQ(Drop->Height(), H + 20);
  Drop->Close();
}

// The size grips: in the corners of the side the form opened on, each shown by its element, and a drag on
// either one resizes the form (the left one keeps the right edge where it is).
TEST_F(DropDownFormTest, TheGripsSitInTheOpenSidesCornersAndResizeTheForm) {
  Open();
  TSizeGripEh* Right = Drop->SizeGrip();
  TSizeGripEh* Left = Drop->SizeGrip2();
  EXPECT_EQ(Right->Position(), sgpBottomRight);
  EXPECT_EQ(Left->Position(), sgpBottomLeft);
  ASSERT_TRUE(Right->Visible());
  ASSERT_TRUE(Left->Visible());
  // Inside the drawn border.
  EXPECT_EQ(Right->BoundsRect().BottomRight(), Drop->ControlClientRect().BottomRight());
  EXPECT_EQ(Left->BoundsRect().Left, Drop->ControlClientRect().Left);
  EXPECT_EQ(Left->BoundsRect().Bottom, Drop->ControlClientRect().Bottom);
  EXPECT_TRUE(Driver->SavePng(Drop, QDir::temp().filePath("kez_grid_dropdown_grips.png")));

  auto Drag = [this](TSizeGripEh* G, TPoint From, TPoint By) {
    Driver->MouseDown(G, From);
    G->Perform(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(Word(From.X + By.X), Word(From.Y + By.Y)));
    Driver->MouseUp(G, TPoint(From.X + By.X, From.Y + By.Y));
    Driver->ProcessEvents(5);
  };
  TRect Before = Drop->BoundsRect();
  Drag(Right, TPoint(Right->Width() - 3, Right->Height() - 3), TPoint(30, 20));
  EXPECT_EQ(Drop->Width(), Before.Width() + 30);
  EXPECT_EQ(Drop->Height(), Before.Height() + 20);
  EXPECT_EQ(Drop->Left(), Before.Left);
  EXPECT_EQ(Right->BoundsRect().BottomRight(), Drop->ControlClientRect().BottomRight());

  Before = Drop->BoundsRect();
  Drag(Left, TPoint(2, Left->Height() - 3), TPoint(-25, 0));
  EXPECT_EQ(Drop->Width(), Before.Width() + 25);
  EXPECT_EQ(Drop->Left(), Before.Left - 25);
  EXPECT_EQ(Drop->BoundsRect().Right, Before.Right);
  EXPECT_EQ(Left->BoundsRect().Left, Drop->ControlClientRect().Left);
  Drop->Close();
  Driver->ProcessEvents(20);

  // Opened above, the grips go to the top corners; a form without the left grip shows only the right one.
  Host->SetTop(Work.Bottom - 160);
  Driver->ProcessEvents(20);
  Drop->SetHeight(300);
  Drop->SetFormElements(TDropDownFormElementsEh{ddfeRightGripEh, ddfeCloseButtonEh, ddfeSizingBarEh});
  Open();
  ASSERT_EQ(Drop->DropLayout(), dlAboveControlEh);
  EXPECT_EQ(Right->Position(), sgpTopRight);
  EXPECT_EQ(Right->BoundsRect().TopLeft(),
            TPoint(Drop->ControlClientRect().Right - Right->Width(), Drop->ControlClientRect().Top));
  EXPECT_TRUE(Right->Visible());
  EXPECT_FALSE(Left->Visible());
  Drop->Close();
}

TEST_F(DropDownFormTest, ModalExecuteEndsWithOkOrWithDeactivation) {
  TDynVarsEh Vars;
  Vars.CreateDynVar("Qty", "5");
  Driver->Later(50, [this] {
    Drop->Edit->SetText("7");
    Drop->SetModalResult(mrOk);
  });
  EXPECT_TRUE(Drop->Execute(Edit, nullptr, daLeft, &Vars));
  EXPECT_EQ(Vars.Items(0)->AsString(), "7");
  EXPECT_FALSE(Drop->Visible());

  Driver->Later(50, [this] {
    Drop->Perform(WM_ACTIVATE, WA_ACTIVE, 0);
    Drop->Perform(WM_ACTIVATE, WA_INACTIVE, LPARAM(Host->Handle()));
  });
  const bool Result = Drop->Execute(Edit, nullptr, daLeft, &Vars);
  Driver->ProcessEvents(80);  // nothing scheduled outlives the test
  EXPECT_FALSE(Result);
  EXPECT_EQ(Vars.Items(0)->AsString(), "7");
}

// The launcher an edit's mouse-down runs for its button: one form at a time, and the click that closes the form
// (its marker still queued) does not open it again.
TEST_F(DropDownFormTest, TheLauncherOpensOnceAndTheClosingClickDoesNotReopen) {
  TEditButtonEh EB(static_cast<TWinControl*>(Edit));
  EB.DropDownFormParams()->SetDropDownForm(Drop);
  int Opens = 0;
  auto Launch = [&] {
    bool Handled = false;
    ShowEditButtonDropDownFormEh(
        Edit, nullptr, nullptr, Variant(Edit->Text()), &EB, Button,
        [&](TControl*, TEditButtonEh* B, TCustomForm*&, TDynVarsEh*) {
          ++Opens;
          EXPECT_EQ(B, &EB);
        },
        [&](const Variant& V) { Edit->SetText(V.AsString()); },
        [&](TControl*, TEditButtonEh*, bool Accept, TCustomForm*, TDynVarsEh*) {
          ++Closes;
          LastAccept = Accept;
          EXPECT_FALSE(Button->AlwaysDown()) << "the button is released before the edit hears of the close";
        },
        Handled);
    return Handled;
  };
  EXPECT_TRUE(Launch());
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Drop->Visible());
  EXPECT_TRUE(Button->AlwaysDown());
  EXPECT_EQ(Drop->Edit->Text(), "Болт М8");
  EXPECT_FALSE(Launch());  // held down: its form is open
  EXPECT_EQ(Opens, 1);

  Drop->Edit->SetText("Болт М12");
  Drop->SetModalResult(mrOk);
  Drop->Close();
  EXPECT_EQ(Closes, 1);
  EXPECT_TRUE(LastAccept);
  EXPECT_EQ(Edit->Text(), "Болт М12");
  EXPECT_TRUE(Launch()) << "the closing click is taken";
  EXPECT_EQ(Opens, 1);
  EXPECT_FALSE(Drop->Visible());
  Driver->ProcessEvents(20);
  EXPECT_EQ(Edit->Markers, std::vector<LPARAM>{LPARAM(&EB)});
  EXPECT_TRUE(Launch());
  EXPECT_EQ(Opens, 2);
  EXPECT_TRUE(Drop->Visible());
  Drop->Close();
  Driver->ProcessEvents(20);
  EXPECT_EQ(Closes, 2);
  EXPECT_FALSE(LastAccept);
}

TEST_F(DropDownFormTest, ParametersByClassNameAndByField) {
  TDropDownFormCallParamsEh P;
  P.SetDropDownFormClassName("TNoSuchDropDownForm");
  bool Handled = false;
  try {
    P.CheckShowDropDownForm(Handled);
    ADD_FAILURE() << "an unknown class must be refused";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Class 'TNoSuchDropDownForm' is not registered");
  }
  EXPECT_FALSE(Handled);

  // Without a get-value procedure the field value goes in as one Empty variable.
  TDropDownFormCallParamsEh Q;
  TDynVarsEh Vars;
  Q.FillPassParams(&Vars);
  ASSERT_EQ(Vars.Count(), 1);
  EXPECT_TRUE(Vars.Items(0)->Value().IsEmpty());
  EXPECT_EQ(Vars.Items(0)->Name(), "");

  // A form that is no drop-down is not shown, and nothing is handled.
  TDropDownFormCallParamsEh R;
  std::unique_ptr<TForm> Plain(NewObject<TForm>(nullptr, 0));
  R.SetDropDownForm(Plain.get());
  Handled = false;
  R.CheckShowDropDownForm(Handled);
  EXPECT_FALSE(Handled);
  EXPECT_FALSE(Plain->Visible());
}

}  // namespace
