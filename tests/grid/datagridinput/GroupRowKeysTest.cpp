// On a group row of a grouped grid the keys go to the group row before any short-cut or record key: the delete,
// cut and previous-value keys find no record to act on there, while the group keys and the moves still work.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "grid/DBGridEh.h"
#include "grid/DBGridEhGrouping.h"
#include "grid/MemTableEh.h"
#include "tests/support/TestDriver.h"

namespace {

class GroupRowKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    Table = new TMemTableEh(&Owner);
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("color", ftWideString, 20);
    Table->CreateDataSet();
    const char* Colors[] = {"red", "blue", "red", "green", "blue", "red"};
    for (Integer I = 0; I < 6; ++I) Table->AppendRecord({I + 1, QString::fromLatin1(Colors[I])});
    Table->First();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(Table);
    Driver = std::make_unique<TTestDriver>();
    Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TForm>(nullptr, 0);
    const TRect Work = Screen->Monitors(0)->WorkareaRect();
    Form->SetBounds(Work.Left + 40, Work.Top + 40, 420, 300);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetAlign(alClient);
    Grid->Columns()->Add()->SetFieldName("id");
    Grid->Columns()->Add()->SetFieldName("color");
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing, dgMultiSelect});
    Grid->SetDataSource(Source);
    auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(Grid->DataGrouping()->GroupLevels()->Add());
    L->SetColumnName(Grid->Columns()->Items(1)->Name());
    Grid->DataGrouping()->SetActive(true);
    Form->Show();
    Driver->ProcessEvents(20);
    Driver->Focus(Grid);
    Driver->ProcessEvents(5);
  }
  void TearDown() override {
    delete Form;
    if (Driver) Driver->ProcessEvents(5);
  }
  void Key(Word VK, TShiftState Shift = TShiftState()) {
    Driver->KeyClick(Grid, VK, Shift);
    Driver->ProcessEvents(5);
  }
  TGroupDataTreeNodeEh* Cur() { return Grid->GroupDataNodeOfRow(Grid->Row()); }

  TComponent Owner{nullptr};
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
  TDBGridEh* Grid = nullptr;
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
