// A data grid over a flat in-memory table scrolls by the table's view: however the keys move to the end, the
// vertical position stays inside the scroll bar's range and the last row ends at the window's bottom.
#include <gtest/gtest.h>

#include "tests/grid/dbgrid/datagridinput/MemTableGrid.h"

namespace {

class ViewScrollRange : public TMemTableGridTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    // A height that does not hold a whole number of rows.
    MakeGrid({{"id", ftInteger}, {"name", ftWideString}}, 100,
             [](Integer I) { return std::vector<Variant>{I + 1, QString("Строка %1").arg(I + 1)}; }, 420, 293, [&] {
               if (GetParam()) Grid->SetOptions(Grid->Options() - TDBGridOptions{dgRowLines});
             });
    ASSERT_TRUE(Grid->UseMemTableViewScroll());
  }
  // The position stands inside the bar's range, at its end, and the last row's bottom is the data area's.
  void ExpectAtEndWithinRange() {
    Integer Pos = 0, Min = 0, Max = 0, Page = 0;
    Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
    EXPECT_GE(Pos, Min);
    EXPECT_EQ(Pos + Page - 1, Max) << "position " << Pos << ", page " << Page << ", max " << Max;
    EXPECT_EQ(Table->FieldByName("id")->AsInteger(), 100);
    EXPECT_EQ(Grid->Row(), Grid->RowCount() - 1);
    const TRect Last = Grid->CellRect(Grid->IndicatorOffset(), Grid->RowCount() - 1, false);
    EXPECT_GE(Last.Top, 0);
    EXPECT_LE(Last.Bottom, Grid->ClientHeight());
  }
};

TEST_P(ViewScrollRange, CtrlEndStaysInsideTheScrollRange) {
  Key(VK_END, {ssCtrl});
  ExpectAtEndWithinRange();
  // Back to the top and down again page by page.
  Key(VK_HOME, {ssCtrl});
  Integer Pos = 0, Min = 0, Max = 0, Page = 0;
  Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
  EXPECT_EQ(Pos, Min);
  for (Integer I = 0; I < 30 && Table->FieldByName("id")->AsInteger() != 100; ++I) Key(VK_NEXT);
  ExpectAtEndWithinRange();
  Key(VK_END, {ssCtrl});
  ExpectAtEndWithinRange();
}

INSTANTIATE_TEST_SUITE_P(RowLines, ViewScrollRange, ::testing::Values(false, true),
                         [](const auto& I) { return I.param ? "WithoutRowLines" : "WithRowLines"; });

}  // namespace
