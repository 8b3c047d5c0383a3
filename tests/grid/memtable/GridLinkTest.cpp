// A data grid over an in-memory table opened again under it, as a user sees it: a lookup column shows the texts of
// the records the table holds now, and rows fitted to their texts fit the texts read now.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"

namespace {

class MemTableGridLink : public TFormTest {
 protected:
  TComponent Owner{nullptr};
};

// A grid with a lookup column over a table that reads its rows through a driver. The table is closed, its source's
// rows change, and it is opened again: the lookup column paints the units of the rows read now, not the ones it
// looked up before.
TEST_F(MemTableGridLink, ALookupColumnPaintsTheRowsOfATableOpenedAgain) {
  MakeForm(40, 40, 400, 300);
  auto* Units = new TMemTableEh(&Owner);
  Units->FieldDefs()->Add("id", ftInteger);
  Units->FieldDefs()->Add("caption", ftWideString, 20);
  Units->CreateDataSet();
  for (auto [Id, Caption] : {std::pair{1, "кг"}, {2, "шт"}, {3, "м"}}) Units->AppendRecord({Id, String::fromUtf8(Caption)});
  auto* Provider = new TMemTableEh(&Owner);
  Provider->FieldDefs()->Add("id", ftInteger);
  Provider->FieldDefs()->Add("unit_id", ftInteger);
  Provider->CreateDataSet();
  for (int I = 1; I <= 4; ++I) Provider->AppendRecord({I, I % 3 + 1});
  auto* Driver_ = new TDataDriverEh(&Owner);
  Driver_->SetProviderDataSet(Provider);
  auto* Items = new TMemTableEh(&Owner);
  Items->SetDataDriver(Driver_);
  Items->SetFetchAllOnOpen(true);
  Items->Open();
  auto* Grid = PlaceClient<TDBGridEh>();
  Grid->Columns()->Add()->SetFieldName("id");
  TColumnEh* Unit = Grid->Columns()->Add();
  Unit->SetFieldName("unit_id");
  Unit->SetWidth(120);
  TDBLookupDataEh* LP = Unit->LookupParams();
  LP->SetLookupDataSet(Units);
  LP->SetKeyFieldNames("unit_id");
  LP->SetLookupKeyFieldNames("id");
  LP->SetLookupDisplayFieldName("caption");
  // The texts the grid paints in the lookup column, by data row.
  std::map<Integer, String> Painted;
  Unit->OnGetCellParams = [&](TObject*, bool, TColCellParamsEh* P) {
    Painted[P->Row() - Grid->TopDataOffset()] = P->Text();
  };
  Grid->SetDataSource(TestDb::NewSource(&Owner, Items));
  Show(20);
  auto Paint = [&] {
    Painted.clear();
    Grid->Invalidate();
    Driver->ProcessEvents(10);
    return Painted;
  };
  auto Texts = [](std::initializer_list<const char*> L) {
    std::map<Integer, String> M;
    Integer I = 0;
    for (const char* T : L) M[I++] = String::fromUtf8(T);
    return M;
  };
  EXPECT_EQ(Paint(), Texts({"шт", "м", "кг", "шт"}));
  // Closing the table closes its source too.
  Items->Close();
  Provider->Open();
  // Each row once: a walk that comes back to rows it passed fails here instead of running on.
  Integer Left = Provider->RecordCount();
  for (Provider->First(); !Provider->Eof(); Provider->Next()) {
    ASSERT_GE(--Left, 0);
    Provider->Edit();
    Provider->FieldByName("unit_id")->SetAsInteger(4 - Provider->FieldByName("unit_id")->AsInteger());
    Provider->Post();
  }
  Items->Open();
  EXPECT_EQ(Items->RecordCount(), 4);
  EXPECT_EQ(Paint(), Texts({"шт", "кг", "м", "шт"}));
}

// A grid that fits its rows to their texts over a table that reads its rows through a driver. The table is closed,
// one record's name grows to several lines at the source, and the table is opened again: that row is as tall as its
// wrapped text, the others keep one line.
TEST_F(MemTableGridLink, RowsFitTheTextsOfATableOpenedAgain) {
  MakeForm(40, 40, 300, 400);
  auto* Provider = new TMemTableEh(&Owner);
  Provider->FieldDefs()->Add("id", ftInteger);
  Provider->FieldDefs()->Add("name", ftWideString, 60);
  Provider->CreateDataSet();
  for (int I = 1; I <= 4; ++I) Provider->AppendRecord({I, String::fromUtf8("болт")});
  auto* D = new TDataDriverEh(&Owner);
  D->SetProviderDataSet(Provider);
  auto* Items = new TMemTableEh(&Owner);
  Items->SetDataDriver(D);
  Items->SetFetchAllOnOpen(true);
  Items->Open();
  auto* Grid = PlaceClient<TDBGridEh>();
  Grid->Columns()->Add()->SetFieldName("id");
  TColumnEh* Name = Grid->Columns()->Add();
  Name->SetFieldName("name");
  Name->SetWidth(60);
  Name->SetWordWrap(true);
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghAutoFitRowHeight});
  Grid->SetDataSource(TestDb::NewSource(&Owner, Items));
  Show(20);
  const Integer Top = Grid->TopDataOffset();
  const Integer Std = Grid->RowHeights(Top);
  for (Integer R = 1; R < 4; ++R) ASSERT_EQ(Grid->RowHeights(Top + R), Std) << R;
  Items->Close();
  Provider->Open();
  ASSERT_TRUE(Provider->Locate("id", 2, {}));
  Provider->Edit();
  Provider->FieldByName("name")->SetAsString(String::fromUtf8("один два три четыре пять шесть"));
  Provider->Post();
  Items->Open();
  Driver->ProcessEvents(10);
  ASSERT_EQ(Items->RecordCount(), 4);
  EXPECT_EQ(Grid->RowHeights(Top), Std);
  EXPECT_GE(Grid->RowHeights(Top + 1), 3 * Std);
  EXPECT_EQ(Grid->RowHeights(Top + 2), Std);
}

}  // namespace
