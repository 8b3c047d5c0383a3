// The band above the titles holds the search panel's strip and, below it, the grouping panel: each keeps its own
// place whichever shows or hides first.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/DBGridEh.h"
#include "grid/DBGridEhGrouping.h"
#include "grid/DBGridEhToolCtrls.h"
#include "grid/MemTableEh.h"
#include "tests/support/TestDriver.h"

namespace {

TEST(GroupSearchPlacement, TheGroupingPanelLiesBelowTheSearchStrip) {
  TComponent Owner(nullptr);
  auto* Table = new TMemTableEh(&Owner);
  Table->FieldDefs()->Add("name", ftWideString, 20);
  Table->FieldDefs()->Add("qty", ftInteger);
  Table->CreateDataSet();
  for (Integer R = 1; R <= 4; ++R) {
    Table->Append();
    Table->FieldByName("name")->SetAsString(R % 2 ? "красный" : "синий");
    Table->FieldByName("qty")->SetAsInteger(R);
    Table->Post();
  }
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(Table);
  TTestDriver Driver;
  Driver.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  std::unique_ptr<TForm> Form(NewObject<TForm>(nullptr, 0));
  const TRect Work = Screen->Monitors(0)->WorkareaRect();
  Form->SetBounds(Work.Left + 40, Work.Top + 40, 460, 300);
  auto* Grid = new TDBGridEh(Form.get());
  Grid->SetParent(Form.get());
  Grid->SetAlign(alClient);
  for (const char* F : {"name", "qty"}) Grid->Columns()->Add()->SetFieldName(F);
  Grid->SetDataSource(Source);
  Form->Show();
  Driver.ProcessEvents(20);

  Grid->DataGrouping()->SetGroupPanelVisible(true);
  Driver.ProcessEvents(10);
  const Integer GroupBand = Grid->OutBoundaryData()->TopIndent();
  ASSERT_GT(GroupBand, 0);
  EXPECT_EQ(Grid->DataGrouping()->Top(), 0);

  // The strip comes in above the grouping panel, which moves down by its height.
  Grid->SearchPanel()->SetEnabled(true);
  Grid->SearchPanel()->SetLocation(splGridTopEh);
  Grid->SearchPanel()->SetVisible(true);
  Driver.ProcessEvents(10);
  ASSERT_TRUE(Grid->SearchPanelControl() && Grid->SearchPanelControl()->Visible());
  const Integer S = Grid->SearchPanelControl()->Height();
  ASSERT_GT(S, 0);
  EXPECT_EQ(Grid->DataGrouping()->Top(), S);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), S + GroupBand);

  // A level's box, and the band grown for it, stay below the strip.
  Grid->DataGrouping()->GroupLevels()->Add()->SetColumn(Grid->FindFieldColumn("name"));
  Grid->DataGrouping()->SetActive(true);
  Driver.ProcessEvents(10);
  ASSERT_EQ(Grid->DataGrouping()->ActiveGroupLevelsCount(), 1);
  const TRect Box = Grid->DataGrouping()->ActiveGroupLevels(0)->GroupPanelRect();
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), S + Box.Bottom + 5);
  EXPECT_TRUE(Driver.SavePng(Form.get(), QDir::temp().filePath("kez_group_and_search_panels.png")));
  // A press on the box (below the strip) belongs to the grouping panel's level.
  EXPECT_EQ(Grid->GroupPanelLevelAt(Box.CenterPoint().X, S + Box.CenterPoint().Y), 0);

  // Without the grouping panel the band is the strip alone; without the strip the panel goes back to the top.
  Grid->DataGrouping()->SetGroupPanelVisible(false);
  Driver.ProcessEvents(10);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), S);
  Grid->DataGrouping()->SetGroupPanelVisible(true);
  Grid->SearchPanel()->SetVisible(false);
  Driver.ProcessEvents(10);
  EXPECT_EQ(Grid->DataGrouping()->Top(), 0);
  EXPECT_EQ(Grid->OutBoundaryData()->TopIndent(), Box.Bottom + 5);
}

}  // namespace
