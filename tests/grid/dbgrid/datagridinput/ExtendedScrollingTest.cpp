// A data grid over an in-memory table scrolls the table's rows as its own while the grid centre lets grids do so:
// the wheel and the vertical scroll bar move the rows and leave the current record where it is, Shift with the
// wheel moves the record. With that switched off in the centre the wheel and the bar move the record, and the
// bar's thumb counts records.
#include <gtest/gtest.h>

#include "framework/controls/StdCtrls.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/grid/dbgrid/datagridinput/MemTableGrid.h"

namespace {

class ExtendedScrolling : public TMemTableGridTest {
 protected:
  void SetUp() override {
    MakeGrid({{"id", ftInteger}, {"name", ftWideString}}, 100,
             [](Integer I) { return std::vector<Variant>{I + 1, QString("Строка %1").arg(I + 1)}; }, 420, 293);
    ASSERT_TRUE(Grid->UseMemTableViewScroll());
  }
  Integer Id() { return Table->FieldByName("id")->AsInteger(); }
  void Wheel(Integer Delta, TShiftState Shift = TShiftState()) {
    Driver->Wheel(Grid, Delta, Shift);
    Driver->ProcessEvents(5);
  }
  // The centre is the one every grid shares: the next test finds it as it was.
  void SwitchOff() { DBGridEhCenter()->SetUseExtendedScrollingForMemTable(false); }
  void TearDown() override {
    DBGridEhCenter()->SetUseExtendedScrollingForMemTable(true);
    TMemTableGridTest::TearDown();
  }
};

TEST_F(ExtendedScrolling, WheelScrollsTheRowsShiftWheelMovesTheRecord) {
  EXPECT_TRUE(Grid->UseExtendedScrolling());
  Key(VK_DOWN);
  Key(VK_DOWN);
  ASSERT_EQ(Id(), 3);
  const Integer Top = Grid->TopRow();
  Wheel(-120);
  Wheel(-120);
  EXPECT_GT(Grid->TopRow(), Top);
  EXPECT_EQ(Id(), 3);
  Wheel(120);
  Wheel(120);
  EXPECT_EQ(Grid->TopRow(), Top);
  EXPECT_EQ(Id(), 3);
  // Shift: the next or prior record; Ctrl+Shift: a page of records.
  Wheel(-120, {ssShift});
  EXPECT_EQ(Id(), 4);
  Wheel(120, {ssShift});
  EXPECT_EQ(Id(), 3);
  Wheel(-120, {ssShift, ssCtrl});
  EXPECT_EQ(Id(), 3 + Grid->VisibleDataRowCount());
  // Switched off in the centre: the wheel moves the record again.
  SwitchOff();
  EXPECT_FALSE(Grid->UseExtendedScrolling());
  const Integer Before = Id();
  Wheel(-120);
  EXPECT_EQ(Id(), Before + 1);
}

// A click in the scroll bar's track below the thumb: a page of rows, or a page of records.
TEST_F(ExtendedScrolling, ScrollBarPagesTheRowsOrTheRecords) {
  TScrollBar* Bar = Grid->VertScrollBarPanelControl()->ScrollBar();
  const TPoint BelowTheThumb(Bar->Width() / 2, Bar->Height() - Bar->Width() - 4);
  for (const bool Extended : {true, false}) {
    SCOPED_TRACE(Extended ? "rows" : "records");
    if (!Extended) SwitchOff();
    Key(VK_HOME, {ssCtrl});
    ASSERT_EQ(Id(), 1);
    Integer Pos = 0, Min = 0, Max = 0, Page = 0;
    Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
    if (Extended) {
      // The rows' pixels: the whole height of the hundred rows, the client's height a page.
      EXPECT_EQ(Min, 0);
      EXPECT_EQ(Pos, 0);
      EXPECT_EQ(Max + 1, Grid->VertAxis()->RolLen());
      EXPECT_EQ(Page, Grid->VertAxis()->RolClientLen());
    } else {
      // Record numbers 1..100, a page of visible rows.
      EXPECT_EQ(Min, 1);
      EXPECT_EQ(Pos, 1);
      EXPECT_EQ(Page, Grid->VisibleDataRowCount());
      EXPECT_EQ(Max - Page + 1, 100);
    }
    const Integer Top = Grid->TopRow();
    Driver->ClickAt(Bar, BelowTheThumb);
    if (Extended) {
      EXPECT_GE(Grid->TopRow(), Top + Grid->VisibleDataRowCount() - 1);
      EXPECT_EQ(Id(), 1);
    } else {
      EXPECT_EQ(Id(), 1 + Grid->VisibleDataRowCount());
      Grid->VertScrollBar()->GetScrollBarParams(Pos, Min, Max, Page);
      EXPECT_EQ(Pos, Id());
    }
  }
}

}  // namespace
