// The number edit as a data grid's cell editor with its calculator open: when the grid's layout moves the cell and
// the editor is put at the cell's new place, the calculator goes away instead of floating where the editor was, and
// takes nothing back.
#include <gtest/gtest.h>

#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/CalculatorEh.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "tests/grid/editors/dbctrls2/Fixture.h"

namespace {

class CalculatorInCell : public ControlsDb {};

TEST_F(CalculatorInCell, TheEditorPutAtItsCellsNewPlaceClosesTheCalculator) {
  auto* Grid = Place<TDBGridEh>(10, 10, 420, 200);
  for (const char* F : {"id", "qty"}) Grid->Columns()->Add()->SetFieldName(F);
  Grid->SetDataSource(Source);
  Driver->ProcessEvents(10);
  const Integer QtyCol = Grid->IndicatorOffset() + 1;
  auto* E = new TDBNumberEditEh(Form);
  E->SetParent(Grid);
  E->SetDataSource(Source);
  E->SetDataField("qty");
  E->EditButton()->SetVisible(true);
  E->SetInplaceEditHolder(Grid);
  E->UpdateLoc(Grid->CellRect(QtyCol, Grid->Row(), false));
  TEditButtonControlEh* Button = E->GetEditButtonControlByEditButton(E->EditButton());
  ASSERT_TRUE(Button);
  enum class Way { PlacedAgain, Moved };
  struct {
    Way How;
    Integer IdWidth;  // the width the grid's first column is given by code
  } Cases[] = {{Way::PlacedAgain, 160}, {Way::Moved, 60}, {Way::PlacedAgain, 100}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.IdWidth);
    Driver->Focus(E);
    Driver->Click(Button);
    ASSERT_TRUE(E->CalculatorVisible());
    auto* F = dynamic_cast<TPopupCalculatorFormEh*>(E->DropDownCalculator());
    ASSERT_TRUE(F);
    ASSERT_TRUE(F->Visible());
    TWinControl* Target = F->Calculator->Focused() ? static_cast<TWinControl*>(F->Calculator) : E;
    Driver->Type(Target, "*3");
    Grid->Columns()->Items(0)->SetWidth(C.IdWidth);
    Driver->ProcessEvents(5);
    const TRect Cell = Grid->CellRect(QtyCol, Grid->Row(), false);
    if (C.How == Way::PlacedAgain)
      E->UpdateLoc(Cell);
    else
      E->Move(Cell);
    Driver->ProcessEvents(5);
    EXPECT_EQ(E->Left(), Cell.Left);
    EXPECT_FALSE(E->CalculatorVisible());
    EXPECT_FALSE(F->Visible());
    EXPECT_EQ(E->Value().AsDouble(), 10);
  }
  Post();
  EXPECT_EQ(Row("qty"), "10");
}

}  // namespace
