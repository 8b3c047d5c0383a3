// A selection of whole columns whose every column is freed: nothing is selected any more, and Ctrl+C copies the
// current cell again.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class SelectedColumnGone : public TGridFormTest<> {};

TEST_F(SelectedColumnGone, FreeingTheOnlySelectedColumnLeavesNothingSelected) {
  MakeMemTable({{"id", ftInteger}, {"name", ftWideString, 20}, {"qty", ftInteger}},
               {{1, QString("Болт"), 10}, {2, QString("Гайка"), 20}, {3, QString("Шайба"), 30}});
  MakeGridForm(420, 240, {"id", "name", "qty"}, 100);
  Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
  Grid->SetEditActions({geaCopyEh});
  ShowGrid();
  FocusGrid();
  Grid->Selection()->Columns()->Select(Grid->Columns()->Items(1), false);
  ASSERT_EQ(Grid->SelectionType(), gstColumns);
  delete Grid->Columns()->Items(1);
  Driver->ProcessEvents(10);
  EXPECT_EQ(Grid->SelectionType(), gstNon);
  // Ctrl+C on the second record, current column qty: that cell alone.
  Table->SetRecNo(2);
  Grid->SetSelectedIndex(1);
  Clipboard()->SetAsText("before");
  Driver->KeyClick(Grid, 'C', TShiftState{ssCtrl});
  Driver->ProcessEvents(5);
  EXPECT_EQ(Clipboard()->AsText().trimmed(), "20");
}

}  // namespace
