// Grouped rows as a user sees them, compared with approved pictures (tests/data/golden/): goods grouped by colour,
// every group open, each group closed by its level's own footer with the sum of the quantities; then the level
// takes the grouping's footers instead (none yet) and a footer of the whole grouping is added while the grid shows:
// it must show under every group at once, without a new grouping.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "tests/common/Golden.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

class GoldenGroups : public TGridFormTest<> {
 protected:
  void SetUp() override {
    MakeMemTable({{"color", ftWideString, 20}, {"name", ftWideString, 20}, {"qty", ftInteger}},
                 {{Variant(String::fromUtf8("красный")), Variant(String::fromUtf8("Болт")), Variant(5)},
                  {Variant(String::fromUtf8("синий")), Variant(String::fromUtf8("Шайба")), Variant(7)},
                  {Variant(String::fromUtf8("красный")), Variant(String::fromUtf8("Гайка")), Variant(2)},
                  {Variant(String::fromUtf8("синий")), Variant(String::fromUtf8("Винт")), Variant(1)}});
    MakeGridForm(330, 260, {"color", "name", "qty"}, 90);
    DG = Grid->DataGrouping();
    L = static_cast<TDBGridEhDataGroupLevelEh*>(DG->GroupLevels()->Add());
    L->SetColumn(Grid->FindFieldColumn("color"));
    L->SetParentFooters(false);
    TGridDataGroupFooterEh* Own = L->Footers()->Add();
    Own->SetVisible(true);
    QtyCell(Own)->SetValueType(gfvSumEh);
    DG->SetDefaultStateExpanded(true);
    DG->SetActive(true);
    ShowGrid(20);
  }
  TGridDataGroupFooterColumnItemEh* QtyCell(TGridDataGroupFooterEh* F) {
    return F->ColumnItems()->Items(F->ColumnItems()->ItemIndexByColumn(Grid->FindFieldColumn("qty")));
  }
  // The kinds of the rows shown, top to bottom: G a group, R a record, F a footer.
  std::string RowKinds() {
    std::string K;
    TGridGroupDataTreeEh* T = DG->GroupDataTree();
    for (Integer I = 0; I < T->FlatVisibleCount(); ++I) {
      const TGroupDataTreeNodeTypeEh N = T->GetFlatVisibleItem(I)->NodeType();
      K += N == dntDataGroupEh ? 'G' : N == dntDataSetRecordEh ? 'R' : 'F';
    }
    return K;
  }
  QImage Shot(const char* Name) {
    Driver->ProcessEvents(10);
    const QString File = QDir::temp().filePath(QStringLiteral("kez-%1.png").arg(Name));
    EXPECT_TRUE(Driver->SavePng(Grid, File));
    return QImage(File);
  }
  TDBGridEhDataGroupsEh* DG = nullptr;
  TDBGridEhDataGroupLevelEh* L = nullptr;
};

TEST_F(GoldenGroups, LevelFootersThenAGridWideFooterAddedWhileShown) {
  EXPECT_EQ(RowKinds(), "GRRFGRRF");
  EXPECT_MATCHES_GOLDEN(Shot("grid-group-footers"), "grid-group-footers");
  L->SetParentFooters(true);
  Driver->ProcessEvents(10);
  EXPECT_EQ(RowKinds(), "GRRGRR");
  // A footer of the whole grouping, with the largest quantity: a footer row under every group, drawn at once.
  TGridDataGroupFooterEh* Wide = DG->Footers()->Add();
  Wide->SetVisible(true);
  QtyCell(Wide)->SetValueType(gfvMaxEh);
  Driver->ProcessEvents(10);
  EXPECT_EQ(RowKinds(), "GRRFGRRF");
  EXPECT_EQ(Grid->RowCount() - Grid->TopDataOffset(), 8);
  EXPECT_MATCHES_GOLDEN(Shot("grid-group-footers-grid-wide"), "grid-group-footers-grid-wide");
}

}  // namespace
