// Group footer rows are as high as the tallest font among their column items (plus the cell margin and the
// row line), or as the footer parameters' lines and height ask.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/support/TestDriver.h"

namespace {

// Measures on a scratch bitmap's canvas holding a copy of the font, so the expected heights below
// come from the font and not from the grid's own row calculation.
Integer LineHeightOf(TFont* Font) {
  TBitmap B(10, 10);
  B.Canvas()->Font()->Assign(Font);
  return B.Canvas()->TextHeight("Wg");
}

TEST(DataGridGroupFooterHeights, TallestItemFontOrFooterLinesSetTheRow) {
  TTestDriver Driver;
  TComponent Owner(nullptr);
  auto* Table = new TMemTableEh(&Owner);
  Table->FieldDefs()->Add("k", ftInteger);
  Table->FieldDefs()->Add("v", ftInteger);
  Table->CreateDataSet();
  for (Integer I = 0; I < 6; ++I) {
    Table->Append();
    // The key alternates 0, 1, 0, 1, 0, 1, which gives two groups of three records and so the two
    // footer rows expected below.
    Table->FieldByName("k")->SetAsInteger(I % 2);
    Table->FieldByName("v")->SetAsInteger(I);
    Table->Post();
  }
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(Table);
  // Declared after Owner, the form is destroyed first and takes its grid with it while the table
  // and source still exist.
  std::unique_ptr<TForm> Form(NewObject<TForm>(nullptr, 0));
  Form->SetBounds(40, 40, 400, 400);
  auto* Grid = new TDBGridEh(Form.get());
  Grid->SetParent(Form.get());
  Grid->SetAlign(alClient);
  for (const char* F : {"k", "v"}) Grid->Columns()->Add()->SetFieldName(F);
  Grid->SetDataSource(Source);
  Form->Show();
  Driver.ProcessEvents(20);
  TDBGridEhDataGroupsEh* DG = Grid->DataGrouping();
  auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(DG->GroupLevels()->Add());
  L->SetColumnName(Grid->Columns()->Items(0)->Name());
  TGridDataGroupFooterEh* F = DG->Footers()->Add();
  F->SetVisible(true);
  TGridDataGroupFooterColumnItemEh* Big = F->ColumnItems()->Items(1);
  Big->SetValueType(gfvSumEh);
  TFont BigFont;
  BigFont.Assign(Grid->Font());
  BigFont.SetSize(Grid->Font()->Size() * 2);
  Big->SetFont(&BigFont);
  DG->SetDefaultStateExpanded(true);
  DG->SetActive(true);
  Driver.ProcessEvents(20);

  // Reads the heights the shown grid really uses: a node's place in the flat visible list plus
  // TopDataOffset is its grid row.
  auto FooterRowHeights = [&] {
    std::vector<Integer> H;
    TGridGroupDataTreeEh* T = DG->GroupDataTree();
    for (Integer I = 0; I < T->FlatVisibleCount(); ++I)
      if (T->GetFlatVisibleItem(I)->NodeType() == dntDataGroupFooterEh)
        H.push_back(Grid->RowHeights(Grid->TopDataOffset() + I));
    return H;
  };
  const Integer LW = Grid->GridLineWidth();
  // With a text height of 30 and a line width of 1 this is 30 + 3 + 1 = 34.
  const Integer Tall = LineHeightOf(Big->Font()) + 3 + LW;
  // Without this difference the checks below would also pass if the row followed the first item's
  // smaller font.
  ASSERT_GT(LineHeightOf(Big->Font()), LineHeightOf(F->ColumnItems()->Items(0)->Font()));
  EXPECT_EQ(F->AutoCalcHeight(), Tall);
  EXPECT_EQ(FooterRowHeights(), std::vector<Integer>(2, Tall)) << "one footer per group, both as high";

  // Footer lines: the line height times the lines plus the extra height, and the row line.
  Grid->FooterParams()->SetRowLines(2);
  // The 4 takes the place of the 3 used above: a text height of 30 now gives 30 * 2 + 4 + 1 = 65.
  Grid->FooterParams()->SetRowHeight(4);
  Grid->UpdateAllDataRowHeights();
  EXPECT_EQ(F->AutoCalcHeight(), LineHeightOf(Big->Font()) * 2 + 4 + LW);
  // Without a window nothing is measured.
  TDBGridEh Loose(&Owner);
  // This grid has no parent and is never shown; the call only has to return.
  Loose.UpdateGroupFooterRowHeights();
}

}  // namespace
