// On a group row of a grouped grid the keys go to the group row before any short-cut or record key: the delete,
// cut and previous-value keys find no record to act on there, while the group keys and the moves still work.
#include <gtest/gtest.h>

#include "grid/dbgrid/DBGridEhGrouping.h"
#include "tests/grid/dbgrid/datagridinput/MemTableGrid.h"

namespace {

class GroupRowKeys : public TMemTableGridTest {
 protected:
  void SetUp() override {
    static const char* const Colors[] = {"red", "blue", "red", "green", "blue", "red"};
    MakeGrid({{"id", ftInteger}, {"color", ftWideString}}, 6,
             [](Integer I) { return std::vector<Variant>{I + 1, QString::fromLatin1(Colors[I])}; }, 420, 300, [&] {
               Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgMultiSelect});
               auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(Grid->DataGrouping()->GroupLevels()->Add());
               L->SetColumnName(Grid->Columns()->Items(1)->Name());
               Grid->DataGrouping()->SetActive(true);
             });
  }
  TGroupDataTreeNodeEh* Cur() { return Grid->GroupDataNodeOfRow(Grid->Row()); }
};

TEST_F(GroupRowKeys, RecordKeysDoNothingOnAGroupRow) {
  ASSERT_TRUE(Grid->GroupingRowsActive());
  Grid->SetRow(Grid->TopDataOffset());
  Driver->ProcessEvents(5);
  ASSERT_EQ(Cur()->NodeType(), dntDataGroupEh);
  TGroupDataTreeNodeEh* Group = Cur();
  // No confirmation box (the driver fails on one), no record gone, none changed, nothing selected.
  const struct {
    Word VK;
    TShiftState Shift;
  } Keys[] = {{VK_DELETE, {ssCtrl}}, {VK_DELETE, {ssShift}}, {'X', {ssCtrl}}, {222, {ssCtrl}}, {'A', {ssCtrl}}};
  for (const auto& K : Keys) {
    SCOPED_TRACE(K.VK);
    Key(K.VK, K.Shift);
    EXPECT_EQ(Table->RecordCount(), 6);
    EXPECT_EQ(Table->State(), dsBrowse);
    EXPECT_EQ(Cur(), Group);
  }
  EXPECT_EQ(Grid->SelectedRows()->Count(), 0);
  // The group row's own keys still work: Right opens it, Down goes to its first record.
  const bool Open = Group->Expanded();
  Key(Open ? VK_LEFT : VK_RIGHT);
  EXPECT_NE(Group->Expanded(), Open);
  if (!Group->Expanded()) Key(VK_RIGHT);
  Key(VK_DOWN);
  ASSERT_EQ(Cur()->NodeType(), dntDataSetRecordEh);
  // On a record row Ctrl+Delete reaches the record again: the box asks and Cancel keeps it.
  Driver->ExpectMessageBox("", "", IDCANCEL);
  Key(VK_DELETE, {ssCtrl});
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Table->RecordCount(), 6);
}

}  // namespace
