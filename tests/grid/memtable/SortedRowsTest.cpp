// Orders a caller sees outside the plain case: a closed table over another one's records while that one changes
// them, an order by a calculated field, and a data grid over a table whose records are sorted in place.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "framework/db/DBConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestTools.h"

namespace {

std::vector<int> ShownIds(TMemTableEh* T) {
  std::vector<int> R;
  for (T->First(); !T->Eof(); T->Next()) R.push_back(T->FieldByName("id")->AsInteger());
  return R;
}

// The rows of a table's view (open or not), by their "id".
std::vector<int> ViewIds(TMemTableEh* T) {
  std::vector<int> R;
  TRecordsViewEh* V = T->RecordsView();
  for (Integer I = 0; I < V->Count(); ++I) R.push_back(V->Rec(I)->DataValues("id", dvvValueEh).AsInteger());
  return R;
}

// A second table reads the first one's records, ordered by name (ties by id, highest first), and is closed; the
// first one then appends, edits and sorts its records. Each change is stored and shown by the first table, and the
// closed table's rows follow in its order, as they are when it is opened again. Its default fields go when it closes;
// persistent ones stay.
TEST(SortedRows, AClosedTableOverSharedRecordsKeepsItsOrderWhileTheOtherChangesThem) {
  for (bool Persistent : {false, true}) {
    SCOPED_TRACE(Persistent ? "persistent fields" : "default fields");
    TComponent Owner(nullptr);
    auto* A = new TMemTableEh(&Owner);
    A->FieldDefs()->Add("id", ftInteger);
    A->FieldDefs()->Add("name", ftWideString, 20);
    A->CreateDataSet();
    for (auto [Id, Name] : {std::pair{1, "Сидоров"}, {2, "Абрамов"}, {3, "Иванов"}})
      A->AppendRecord({Id, String::fromUtf8(Name)});
    auto* B = new TMemTableEh(&Owner);
    B->SetExternalMemData(A);
    if (Persistent) {
      // In another order than the stored one.
      auto* Name = new TWideStringField(B);
      Name->SetFieldName("name");
      Name->SetSize(20);
      Name->SetDataSet(B);
      auto* Id = new TIntegerField(B);
      Id->SetFieldName("id");
      Id->SetDataSet(B);
    }
    B->SetSortOrder("name, id DESC");
    B->Open();
    ASSERT_EQ(ShownIds(B), (std::vector<int>{2, 3, 1}));
    B->Close();
    ASSERT_EQ(B->Fields()->Count(), Persistent ? 2 : 0);
    for (auto [Id, Name] : {std::pair{4, "Иванов"}, {5, "Яковлев"}, {6, "Борисов"}, {7, "абрамов"}})
      ASSERT_NO_THROW(A->AppendRecord({Id, String::fromUtf8(Name)})) << Id;
    ASSERT_TRUE(A->Locate("id", 1, {}));
    A->Edit();
    A->FieldByName("name")->SetAsString(String::fromUtf8("Андреев"));
    ASSERT_NO_THROW(A->Post());
    EXPECT_EQ(ShownIds(A), (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(VarToStr(A->Lookup("id", 1, "name")), String::fromUtf8("Андреев"));
    const std::vector<int> Ordered{7, 2, 1, 6, 4, 3, 5};
    EXPECT_EQ(ViewIds(B), Ordered);
    // The records sorted anew in their storage: the closed table's rows are sorted again, as they were.
    A->SortByFields("id DESC");
    EXPECT_EQ(ShownIds(A), (std::vector<int>{7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(ViewIds(B), Ordered);
    B->Open();
    EXPECT_EQ(ShownIds(B), Ordered);
  }
}

// "mass" is computed (qty × 10), so equal quantities give equal masses: an order by it puts the rows by the
// computed values, ties in their stored order, through the table's order and through a sort of the records.
TEST(SortedRows, AnOrderByACalculatedFieldGoesByTheComputedValues) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  auto* Id = new TIntegerField(T);
  Id->SetFieldName("id");
  Id->SetDataSet(T);
  auto* Qty = new TIntegerField(T);
  Qty->SetFieldName("qty");
  Qty->SetDataSet(T);
  auto* Mass = new TIntegerField(T);
  Mass->SetFieldName("mass");
  Mass->SetFieldKind(fkCalculated);
  Mass->SetDataSet(T);
  T->OnCalcFields = [](TDataSet* DS) {
    DS->FieldByName("mass")->SetAsInteger(DS->FieldByName("qty")->AsInteger() * 10);
  };
  T->CreateDataSet();
  for (auto [I, Q] : {std::pair{1, 3}, {2, 1}, {3, 3}, {4, 2}, {5, 1}, {6, 3}}) T->AppendRecord({I, Q});
  const struct {
    const char* Order;
    std::vector<int> Ids;
  } Cases[] = {
      {"mass", {2, 5, 4, 1, 3, 6}},
      {"mass DESC", {1, 3, 6, 4, 2, 5}},
      {"mass DESC, qty", {1, 3, 6, 4, 2, 5}},
      {"mass, id DESC", {5, 2, 4, 6, 3, 1}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Order);
    ASSERT_NO_THROW(T->SetSortOrder(C.Order));
    EXPECT_EQ(ShownIds(T), C.Ids);
    T->SetSortOrder("");
    ASSERT_EQ(ShownIds(T), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  }
  // The records themselves, for good.
  ASSERT_NO_THROW(T->SortByFields("mass DESC"));
  EXPECT_EQ(ShownIds(T), (std::vector<int>{1, 3, 6, 4, 2, 5}));
  ASSERT_NO_THROW(T->SortByFields("mass, id DESC"));
  EXPECT_EQ(ShownIds(T), (std::vector<int>{5, 2, 4, 6, 3, 1}));
}

class SortedRowsGrid : public TFormTest {
 protected:
  TComponent Owner{nullptr};
};

// A data grid over a table whose records are sorted in place by name: the grid paints the new order at once
// (nothing else touches it), and the row it marks is the table's current record.
TEST_F(SortedRowsGrid, TheGridPaintsTheRecordsSortedInPlace) {
  MakeForm(40, 40, 360, 300);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 20);
  T->CreateDataSet();
  for (auto [Id, Name] : {std::pair{1, "Сидоров"}, {2, "Абрамов"}, {3, "Иванов"}, {4, "Борисов"}})
    T->AppendRecord({Id, String::fromUtf8(Name)});
  T->First();
  auto* Grid = PlaceClient<TDBGridEh>();
  Grid->Columns()->Add()->SetFieldName("id");
  TColumnEh* Name = Grid->Columns()->Add();
  Name->SetFieldName("name");
  Name->SetWidth(150);
  std::map<Integer, String> Painted;
  // The texts the grid paints in the name column, by data row (an edit-mode call asks for the editor's text).
  Name->OnGetCellParams = [&](TObject*, bool EditMode, TColCellParamsEh* P) {
    if (!EditMode) Painted[P->Row() - Grid->TopDataOffset()] = P->Text();
  };
  Grid->SetDataSource(TestDb::NewSource(&Owner, T));
  Show(20);
  auto Texts = [](std::initializer_list<const char*> L) {
    std::map<Integer, String> M;
    Integer I = 0;
    for (const char* S : L) M[I++] = String::fromUtf8(S);
    return M;
  };
  ASSERT_EQ(Painted, Texts({"Сидоров", "Абрамов", "Иванов", "Борисов"}));
  Painted.clear();
  T->SortByFields("name");
  Driver->ProcessEvents(10);
  EXPECT_EQ(Painted, Texts({"Абрамов", "Борисов", "Иванов", "Сидоров"}));
  EXPECT_EQ(T->RecordCount(), 4);
  EXPECT_EQ(Grid->Row() - Grid->TopDataOffset(), T->RecNo() - 1);
  EXPECT_EQ(T->FieldByName("name")->AsString(), Painted[Grid->Row() - Grid->TopDataOffset()]);
}

}  // namespace
