// The band above the titles holds the search panel's strip and, below it, the grouping panel: each keeps its own
// place whichever shows or hides first; the strip leaves the vertical scroll bar free.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

// A grid over an in-memory table of names and quantities, with the search strip shown at the grid's top.
struct TPlacementForm {
  explicit TPlacementForm(Integer Rows) {
    Driver.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Table = NewMemTable(&Owner, {{"name", ftWideString, 20}, {"qty", ftInteger}});
    Add(Rows);
    Form.reset(NewWorkAreaForm(40, 40, 460, 300));
    Grid = new TDBGridEh(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetAlign(alClient);
    AddGridColumns(Grid, {"name", "qty"});
    Grid->SetDataSource(TestDb::NewSource(&Owner, Table));
    Form->Show();
    Driver.ProcessEvents(20);
  }
  void Add(Integer Rows) {
    for (Integer R = 1; R <= Rows; ++R) {
      Table->Append();
      Table->FieldByName("name")->SetAsString(R % 2 ? "красный" : "синий");
      Table->FieldByName("qty")->SetAsInteger(R);
      Table->Post();
    }
  }
  void ShowSearchStrip(bool Show) {
    Grid->SearchPanel()->SetEnabled(true);
    Grid->SearchPanel()->SetLocation(splGridTopEh);
    Grid->SearchPanel()->SetVisible(Show);
    Driver.ProcessEvents(10);
  }

  TComponent Owner{nullptr};
  TTestDriver Driver;
  TMemTableEh* Table = nullptr;
  std::unique_ptr<TForm> Form;
  TDBGridEh* Grid = nullptr;
};

TEST(GroupSearchPlacement, TheGroupingPanelLiesBelowTheSearchStrip) {
  TPlacementForm P(4);
  TDBGridEh* Grid = P.Grid;
  Grid->DataGrouping()->SetGroupPanelVisible(true);
  P.Driver.ProcessEvents(10);
  const Integer GroupBand = Grid->OutBoundaryData()->TopIndent();
  ASSERT_GT(GroupBand, 0);
  EXPECT_EQ(Grid->DataGrouping()->Top(), 0);

  // The strip comes in above the grouping panel, which moves down by its height.
  P.ShowSearchStrip(true);
  ASSERT_TRUE(Grid->SearchPanelControl() && Grid->SearchPanelControl()->Visible());
  const Integer S = Grid->SearchPanelControl()->Height();
  ASSERT_GT(S, 0);
  EXPECT_EQ(Grid->DataGrouping()->Top(), S);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), S + GroupBand);

  // A level's box, and the band grown for it, stay below the strip.
  Grid->DataGrouping()->GroupLevels()->Add()->SetColumn(Grid->FindFieldColumn("name"));
  Grid->DataGrouping()->SetActive(true);
  P.Driver.ProcessEvents(10);
  ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 1);
  const TRect Box = Grid->DataGrouping()->ActiveGroupLevels(0)->GroupPanelRect();
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), S + Box.Bottom + 5);
  EXPECT_TRUE(P.Driver.SavePng(P.Form.get(), QDir::temp().filePath("kez_group_and_search_panels.png")));
  // A press on the box (below the strip) belongs to the grouping panel's level.
  EXPECT_EQ(Grid->GroupPanelLevelAt(Box.CenterPoint().X, S + Box.CenterPoint().Y), 0);

  // Without the grouping panel the band is the strip alone; without the strip the panel goes back to the top.
  Grid->DataGrouping()->SetGroupPanelVisible(false);
  P.Driver.ProcessEvents(10);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), S);
  Grid->DataGrouping()->SetGroupPanelVisible(true);
  P.ShowSearchStrip(false);
  EXPECT_EQ(Grid->DataGrouping()->Top(), 0);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Box.Bottom + 5);
}

// The strip ends where the vertical scroll bar begins, also when the scroll bar comes later.
TEST(GroupSearchPlacement, TheSearchStripLeavesTheVerticalScrollBarFree) {
  TPlacementForm P(2);
  P.ShowSearchStrip(true);
  TWinControl* Strip = P.Grid->SearchPanelControl();
  ASSERT_TRUE(Strip && Strip->Visible());
  TControl* VBar = P.Grid->VertScrollBarPanelControl();
  EXPECT_EQ(VBar->Width(), 0);
  EXPECT_EQ(Strip->BoundsRect().Right, P.Grid->ClientWidth());
  P.Add(40);
  P.Driver.ProcessEvents(20);
  ASSERT_GT(VBar->Width(), 0);
  EXPECT_EQ(Strip->BoundsRect().Right, VBar->Left());
  EXPECT_TRUE(P.Driver.SavePng(P.Form.get(), QDir::temp().filePath("kez_search_strip_scroll_bar.png")));
}

}  // namespace
