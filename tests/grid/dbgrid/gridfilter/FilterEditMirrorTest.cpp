// The filter row's editor in a right-to-left grid is the mirror of the one in a left-to-right grid: its text
// keeps the same distance from the drop-down button on the other side.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/editors/DBCtrlsEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class FilterEditMirror : public TGridFormTest<> {};

TEST_F(FilterEditMirror, TheRightToLeftEditorMirrorsTheLeftToRightOne) {
  MakeMemTable({{"name", ftWideString, 20}}, {{QString("Болт")}, {QString("Гайка")}});
  MakeGridForm(420, 200, {"name"}, 200);
  Grid->STFilter()->SetVisible(true);
  ShowGrid();
  FocusGrid();
  struct TSeen {
    Integer Width;
    TRect Text;
  };
  auto Edit = [&](TBiDiMode Mode) {
    Grid->SetBiDiMode(Mode);
    Driver->ProcessEvents(5);
    Grid->StartFilterEditing(0);
    Driver->ProcessEvents(5);
    TCustomDBEditEh* E = Grid->FilterEdit();
    EXPECT_TRUE(E && E->Visible());
    const TSeen Seen{E ? E->ClientWidth() : 0, E ? E->GetEditRect() : TRect()};
    Grid->StopFilterEditing();
    Driver->ProcessEvents(5);
    return Seen;
  };
  const TSeen L = Edit(bdLeftToRight), R = Edit(bdRightToLeft);
  ASSERT_EQ(L.Width, R.Width);
  // Left to right the button is at the right, right to left at the left; the text area is the same on the other
  // side.
  EXPECT_LT(L.Text.Right, L.Width);
  EXPECT_EQ(L.Text.Left, R.Width - R.Text.Right);
  EXPECT_EQ(L.Width - L.Text.Right, R.Text.Left);
  EXPECT_EQ(L.Text.Top, R.Text.Top);
  EXPECT_EQ(L.Text.Bottom, R.Text.Bottom);
}

}  // namespace
