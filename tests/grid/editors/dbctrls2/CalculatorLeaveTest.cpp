// The number edit's drop-down calculator when the user turns to another control: it goes away, takes nothing back
// and leaves the focus where the user put it.
#include <gtest/gtest.h>

#include "grid/editors/CalculatorEh.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "tests/grid/editors/dbctrls2/Fixture.h"

namespace {

class CalculatorLeave : public ControlsDb {};

// Each way a user puts the calculator away without accepting: its window is off the screen, the edit knows it, the
// value stays, and the focus is where the user's action put it.
TEST_F(CalculatorLeave, EveryWayOfPuttingItAwayClosesTheWindowAndKeepsTheValue) {
  auto* E = Place<TDBNumberEditEh>(10, 10, 160);
  E->SetDataSource(Source);
  E->SetDataField("qty");
  E->EditButton()->SetVisible(true);
  TEditButtonControlEh* Button = E->GetEditButtonControlByEditButton(E->EditButton());
  ASSERT_TRUE(Button);
  enum class Way { Escape, OtherControl };
  for (const Way W : {Way::Escape, Way::OtherControl, Way::Escape}) {
    SCOPED_TRACE(int(W));
    Driver->Focus(E);
    Driver->Click(Button);
    ASSERT_TRUE(E->CalculatorVisible());
    auto* F = dynamic_cast<TPopupCalculatorFormEh*>(E->DropDownCalculator());
    ASSERT_TRUE(F);
    ASSERT_TRUE(F->Visible());
    TWinControl* Target = F->Calculator->Focused() ? static_cast<TWinControl*>(F->Calculator) : E;
    Driver->Type(Target, "*3");
    EXPECT_EQ(F->Calculator->DisplayText(), "3");
    switch (W) {
      case Way::Escape: E->Perform(WM_CHAR, 27, 0); break;
      case Way::OtherControl: Leave(); break;
    }
    EXPECT_FALSE(F->Visible());
    EXPECT_FALSE(E->CalculatorVisible());
    EXPECT_EQ(Other->Focused(), W == Way::OtherControl);
    EXPECT_EQ(E->Focused(), W != Way::OtherControl);
    EXPECT_EQ(E->Value().AsDouble(), 10);
  }
  Post();
  EXPECT_EQ(Row("qty"), "10");
}

}  // namespace
