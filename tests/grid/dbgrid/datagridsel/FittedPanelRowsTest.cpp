// Rows fitted to their texts in a row-panel grid over an in-memory table: a record whose word-wrapped text needs
// more lines than its cell in the panel has is as tall as its text, and follows the width that cell is given.
#include <gtest/gtest.h>

#include "grid/dbgrid/DBGridEh.h"
#include "tests/grid/GridFormTest.h"

namespace {

class FittedPanelRows : public TGridFormTest<> {
 protected:
  void SetUp() override {
    MakeMemTable({{"id", ftInteger}, {"name", ftWideString, 80}},
                 {{1, String::fromUtf8("болт")},
                  {2, String::fromUtf8("шайба пружинная оцинкованная для болта М8")},
                  {3, String::fromUtf8("гайка")}});
    MakeGridForm(520, 360);
    Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoFitRowHeight});
    // id on the panel's first line, as wide as the panel; the name under it.
    AddRowPanelColumns(Grid, {{"id", 0}, {"name", 1}}, 120);
    Grid->FindFieldColumn("id")->SetWidth(460);
    Name()->SetWordWrap(true);
    Grid->RowPanel()->SetActive(true);
    ShowGrid(20);
  }
  TColumnEh* Name() { return Grid->FindFieldColumn("name"); }
  // The height of the grid row showing record RecNo (1-based).
  Integer Height(Integer RecNo) { return Grid->RowHeights(Grid->TopDataOffset() + RecNo - 1); }
};

// The name's cell is made narrower and wider by code while the grid shows the table, then narrower by the user: the
// long name's row grows with every narrowing and comes back to the panel's height once its text fits one line; the
// short names' rows keep the panel's height throughout.
TEST_F(FittedPanelRows, ALongTextsRowFollowsTheWidthOfItsCell) {
  ASSERT_TRUE(Grid->RowPanelActive());
  const Integer Panel = Height(1);
  ASSERT_GE(Panel, 2 * Grid->InRowPanelLineHeight());
  EXPECT_GT(Height(2), Panel);
  struct {
    Integer Width;
    const char* Expect;  // "panel": as tall as a short name's row; "taller": taller than the row before
  } Cases[] = {{90, "taller"}, {60, "taller"}, {440, "panel"}, {60, "taller"}, {440, "panel"}};
  Integer Before = Height(2);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Width);
    Name()->SetWidth(C.Width);
    Driver->ProcessEvents(10);
    EXPECT_EQ(Height(1), Panel);
    EXPECT_EQ(Height(3), Panel);
    if (QString(C.Expect) == "panel")
      EXPECT_EQ(Height(2), Panel);
    else
      EXPECT_GT(Height(2), Before);
    Before = Height(2);
  }
  // The user drags the right edge of the name's place in the titles 340 pixels to the left.
  const TRect Place = Grid->RowPanelColumnRect(Name(), Grid->RowPanelTitleMasterRect(), false);
  const TPoint Edge(Place.Right, Place.Top + Place.Height() / 2);
  Driver->MouseDown(Grid, Edge);
  Driver->MouseMove(Grid, TPoint(Edge.X - 170, Edge.Y), TShiftState{ssLeft});
  Driver->MouseMove(Grid, TPoint(Edge.X - 340, Edge.Y), TShiftState{ssLeft});
  Driver->MouseUp(Grid, TPoint(Edge.X - 340, Edge.Y));
  Driver->ProcessEvents(10);
  EXPECT_EQ(Name()->Width(), 100);
  EXPECT_EQ(Height(1), Panel);
  EXPECT_GT(Height(2), Panel);
  EXPECT_EQ(Height(3), Panel);
}

}  // namespace
