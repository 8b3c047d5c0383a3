// Two of the framework's data grids over one set of records in memory (the second table reads the first one's
// storage), as a user works with them: the record a grid stands on stays its current record while the records
// change through the other grid, and a deletion there deletes the record the user chose.
#include <gtest/gtest.h>

#include <vector>

#include "framework/controls/DBGrids.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"

namespace {

class SharedRecordsGrids : public TFormTest {
 protected:
  TDBGrid* AddGrid(TDataSet* DS, Integer Left) {
    auto* G = Place<TDBGrid>(Left, 0, 300, 360);
    for (const char* F : {"id", "name"}) G->Columns()->Add()->SetFieldName(F);
    G->SetDataSource(TestDb::NewSource(&Owner, DS));
    return G;
  }
  // Keys go to the window that has the keyboard focus: the grid or its editor.
  TWinControl* Focused(TWinControl* G) {
    TWinControl* C = FindControl(GetFocus());
    return C ? C : G;
  }
  void Keys(TWinControl* G, Word Key, int Times = 1, TShiftState Shift = TShiftState()) {
    for (int I = 0; I < Times; ++I) Driver->KeyClick(Focused(G), Key, Shift);
    Driver->ProcessEvents(5);
  }
  static int Id(TDataSet* DS) { return DS->FieldByName("id")->AsInteger(); }
  static std::vector<int> StoredIds(TMemTableEh* T) {
    std::vector<int> R;
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (Integer I = 0; I < RL->Count(); ++I) R.push_back(RL->Rec(I)->DataValues("id", dvvValueEh).AsInteger());
    return R;
  }
  TComponent Owner{nullptr};
};

// The user stands on record 4 in the left grid, then in the right one types into record 15's name and deletes
// record 16: after each change the left grid still stands on record 4, on the same row, and Ctrl+Delete there
// deletes record 4.
TEST_F(SharedRecordsGrids, TheCurrentRecordStaysWhileTheOtherGridChangesTheRecords) {
  MakeForm(40, 40, 620, 380);
  auto* Left = new TMemTableEh(&Owner);
  Left->FieldDefs()->Add("id", ftInteger);
  Left->FieldDefs()->Add("name", ftWideString, 20);
  Left->CreateDataSet();
  for (int I = 1; I <= 40; ++I) Left->AppendRecord({I, "запись " + IntToStr(I)});
  Left->First();
  auto* Right = new TMemTableEh(&Owner);
  Right->SetExternalMemData(Left);
  Right->Open();
  TDBGrid* LeftGrid = AddGrid(Left, 0);
  TDBGrid* RightGrid = AddGrid(Right, 310);
  Show(20);
  Driver->Focus(LeftGrid);
  Keys(LeftGrid, VK_DOWN, 3);
  ASSERT_EQ(Id(Left), 4);
  const Integer LeftRow = LeftGrid->Row();
  Driver->Focus(RightGrid);
  Keys(RightGrid, VK_DOWN, 14);
  ASSERT_EQ(Id(Right), 15);
  Keys(RightGrid, VK_RIGHT);
  Keys(RightGrid, VK_F2);
  Keys(RightGrid, VK_END);
  for (QChar C : String::fromUtf8(" правка")) Driver->Type(Focused(RightGrid), String(C));
  Keys(RightGrid, VK_RETURN);
  // Down posts the edit and goes on to record 16.
  Keys(RightGrid, VK_DOWN);
  ASSERT_EQ(Right->State(), dsBrowse);
  ASSERT_EQ(Id(Right), 16);
  EXPECT_EQ(VarToStr(Right->Lookup("id", 15, "name")), String::fromUtf8("запись 15 правка"));
  EXPECT_EQ(Id(Left), 4);
  EXPECT_EQ(LeftGrid->Row(), LeftRow);
  Driver->ExpectMessageBox("Delete record?", "", IDOK);
  Keys(RightGrid, VK_DELETE, 1, TShiftState{ssCtrl});
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Right->RecordCount(), 39);
  EXPECT_EQ(Id(Left), 4);
  EXPECT_EQ(LeftGrid->Row(), LeftRow);
  // Back in the left grid the user deletes the record it shows as current.
  Driver->Focus(LeftGrid);
  Driver->ExpectMessageBox("Delete record?", "", IDOK);
  Keys(LeftGrid, VK_DELETE, 1, TShiftState{ssCtrl});
  EXPECT_TRUE(Driver->AllExpectationsMet());
  std::vector<int> Expected;
  for (int I = 1; I <= 40; ++I)
    if (I != 4 && I != 16) Expected.push_back(I);
  EXPECT_EQ(StoredIds(Left), Expected);
  EXPECT_EQ(Id(Left), 5);
  EXPECT_EQ(LeftGrid->Row(), LeftRow);
}

}  // namespace
