// What a caller of the in-memory table sees after the table keeps its view, tree, indexes and cursor up to date:
// limits a field carries into the storage and back, trees over keys of two fields, rows moved to the end of a
// tree, a sort order kept through an option that changes how it compares, the storage check over its indexes,
// the buffer a calculation names and the change notices of a fetch that brings nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "grid/memtable/DataDriverEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestTools.h"

namespace {

String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F, QStringLiteral("no error")); }

std::vector<int> Column(TMemTableEh* T, const char* Name) {
  std::vector<int> R;
  const TBookmark B = T->GetBookmark();
  for (T->First(); !T->Eof(); T->Next()) R.push_back(T->FieldByName(Name)->AsInteger());
  if (!B.isEmpty() && T->BookmarkValid(B)) T->GotoBookmark(B);
  return R;
}

// The lower and upper limits of a number field go into the storage field built for it and back onto a fresh field
// of the same kind, for every kind of number field that has them.
TEST(MemTableUpkeep, NumberLimitsTravelIntoTheStorageAndBack) {
  TIntegerField Qty(nullptr);
  Qty.SetFieldName("QTY");
  Qty.SetMinValue(-40);
  Qty.SetMaxValue(250);
  TFloatField Weight(nullptr);
  Weight.SetFieldName("WEIGHT");
  Weight.SetMinValue(-0.5);
  Weight.SetMaxValue(99.5);
  TBCDField Price(nullptr);
  Price.SetFieldName("PRICE");
  Price.SetMinValue(Currency(-1250.25));
  Price.SetMaxValue(Currency(98765.4321));
  struct Case {
    TNumericField* Field;
    Double Min, Max;
  } Cases[] = {{&Qty, -40, 250}, {&Weight, -0.5, 99.5}, {&Price, -1250.25, 98765.4321}};
  TMTDataStructEh S(nullptr);
  for (const Case& C : Cases) {
    TMTDataFieldEh* D = S.BuildAndCopyDataFieldForField(C.Field);
    EXPECT_EQ(D->MinValue(), C.Min) << C.Field->FieldName().toStdString();
    EXPECT_EQ(D->MaxValue(), C.Max) << C.Field->FieldName().toStdString();
  }
  TIntegerField Qty2(nullptr);
  TFloatField Weight2(nullptr);
  TBCDField Price2(nullptr);
  S.FieldByName("QTY")->AssignPropsTo(&Qty2);
  S.FieldByName("WEIGHT")->AssignPropsTo(&Weight2);
  S.FieldByName("PRICE")->AssignPropsTo(&Price2);
  EXPECT_EQ(Qty2.MinValue(), -40);
  EXPECT_EQ(Qty2.MaxValue(), 250);
  EXPECT_EQ(Weight2.MinValue(), -0.5);
  EXPECT_EQ(Weight2.MaxValue(), 99.5);
  EXPECT_EQ(Price2.MinValue(), Currency(-1250.25));
  EXPECT_EQ(Price2.MaxValue(), Currency(98765.4321));
}

// A tree whose key and parent reference are two fields each: (shop, code) and (parent shop, parent code). A node
// hangs under the record whose both key values match its reference; a reference of two empty values is a root.
TEST(MemTableUpkeep, TreeOverKeysOfTwoFields) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("shop", ftInteger);
  T->FieldDefs()->Add("code", ftInteger);
  T->FieldDefs()->Add("pshop", ftInteger);
  T->FieldDefs()->Add("pcode", ftInteger);
  T->CreateDataSet();
  // Shop 1: 1 > 2 > 3; shop 2: 4 > 5 (code 1 again, in another shop); 6 refers to (1, 1) as well.
  const std::vector<std::vector<Variant>> Rows = {
      {1, 1, 1, Null(), Null()}, {2, 1, 2, 1, 1}, {3, 1, 3, 1, 2},
      {4, 2, 1, Null(), Null()}, {5, 2, 2, 2, 1}, {6, 1, 4, 1, 1}};
  for (const auto& R : Rows) {
    T->Append();
    for (size_t I = 0; I < R.size(); ++I) T->Fields()->Fields(Integer(I))->SetAsVariant(R[I]);
    T->Post();
  }
  T->TreeList()->SetKeyFieldName("shop;code");
  T->TreeList()->SetRefParentFieldName("pshop;pcode");
  T->TreeList()->SetDefaultNodeExpanded(true);
  T->TreeList()->SetActive(true);
  EXPECT_EQ(Column(T, "id"), (std::vector<int>{1, 2, 3, 6, 4, 5}));
  std::map<int, int> Level;
  for (T->First(); !T->Eof(); T->Next()) Level[T->FieldByName("id")->AsInteger()] = T->TreeNodeLevel();
  EXPECT_EQ(Level, (std::map<int, int>{{1, 1}, {2, 2}, {3, 3}, {4, 1}, {5, 2}, {6, 2}}));
  // Collapsing a root hides its subtree only.
  ASSERT_TRUE(T->Locate("id", 1, {}));
  T->SetTreeNodeExpanded(false);
  EXPECT_EQ(Column(T, "id"), (std::vector<int>{1, 4, 5}));
  T->SetTreeNodeExpanded(true);
  // 5 moved under (1, 3) by its reference: it follows 3 into shop 1.
  ASSERT_TRUE(T->Locate("id", 5, {}));
  T->Edit();
  T->FieldByName("pshop")->SetAsInteger(1);
  T->FieldByName("pcode")->SetAsInteger(3);
  T->Post();
  T->RecordsView()->CheckConsistency();
  EXPECT_EQ(Column(T, "id"), (std::vector<int>{1, 2, 3, 5, 6, 4}));
  ASSERT_TRUE(T->Locate("id", 5, {}));
  EXPECT_EQ(T->TreeNodeLevel(), 4);
}

// Rows of a tree moved down to the row count: the record goes after the last row, at the level asked for.
TEST(MemTableUpkeep, TreeRowMovedToTheEnd) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("parent", ftInteger);
  T->CreateDataSet();
  // 1 > 2, 3; roots 4, 5.
  for (auto [Id, Parent] : std::vector<std::pair<int, Variant>>{{1, Null()}, {2, 1}, {3, 1}, {4, Null()}, {5, Null()}})
    T->AppendRecord({Id, Parent});
  T->TreeList()->SetKeyFieldName("id");
  T->TreeList()->SetRefParentFieldName("parent");
  T->TreeList()->SetDefaultNodeExpanded(true);
  T->TreeList()->SetActive(true);
  ASSERT_EQ(Column(T, "id"), (std::vector<int>{1, 2, 3, 4, 5}));
  const Integer Count = T->RecordCount();
  // Row 1 (id 2, under 1) to the end at level 1: a root after 5.
  ASSERT_TRUE(T->MoveRecord(1, Count, 1, true));
  ASSERT_TRUE(T->MoveRecord(1, Count, 1, false));
  T->RecordsView()->CheckConsistency();
  EXPECT_EQ(Column(T, "id"), (std::vector<int>{1, 3, 4, 5, 2}));
  ASSERT_TRUE(T->Locate("id", 2, {}));
  EXPECT_TRUE(T->FieldByName("parent")->IsNull());
  EXPECT_EQ(T->TreeNodeLevel(), 1);
  // Row 0 (id 1 and its child 3) to the end at level 1: the whole subtree goes after 2.
  ASSERT_TRUE(T->MoveRecord(0, T->RecordCount(), 1, false));
  EXPECT_EQ(Column(T, "id"), (std::vector<int>{4, 5, 2, 1, 3}));
}

// A sort order is kept when the option that makes texts compare without case changes: the rows sort again by the
// same order under the new comparison, and records posted later take their places in it.
TEST(MemTableUpkeep, SortOrderSurvivesTheCaseOption) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 20);
  T->CreateDataSet();
  const std::vector<std::pair<int, const char*>> Rows = {{1, "б"}, {2, "А"}, {3, "а"}, {4, "Б"}, {5, "в"}};
  for (auto [Id, Name] : Rows) T->AppendRecord({Id, String::fromUtf8(Name)});
  T->SetSortOrder("name");
  const std::vector<int> Cased = Column(T, "id");
  T->SetOptions(TMemTableOptionsEh{mtoTextFieldsCaseInsensitive});
  EXPECT_EQ(T->SortOrder(), "name");
  EXPECT_EQ(T->RecordsView()->SortOrder(), "name");
  // Without case, а = А and б = Б: ties keep the storage order.
  EXPECT_EQ(Column(T, "id"), (std::vector<int>{2, 3, 1, 4, 5}));
  T->AppendRecord({6, String::fromUtf8("аб")});
  EXPECT_EQ(Column(T, "id"), (std::vector<int>{2, 3, 6, 1, 4, 5}));
  T->Delete();
  T->SetOptions(TMemTableOptionsEh{});
  EXPECT_EQ(Column(T, "id"), Cased);
  T->RecordsView()->CheckConsistency();
}

// The storage's own check also checks each of its indexes: an index whose entries are gone while it is active is
// reported, with the fields it is on.
TEST(MemTableUpkeep, StorageCheckReportsABrokenIndex) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 20);
  T->IndexDefs()->AddIndexDef()->SetFields("name");
  T->CreateDataSet();
  for (int I = 1; I <= 4; ++I) T->AppendRecord({I, "n" + IntToStr(5 - I)});
  TRecordsListEh* RL = T->MemTableData()->RecordsList();
  TMTIndexEh* Ix = RL->Indexes()->GetIndexForFields("name");
  ASSERT_TRUE(Ix && Ix->Active());
  EXPECT_EQ(ErrorOf([&] { RL->CheckConsistency(); }), "no error");
  Ix->ClearIndex();
  const String E = ErrorOf([&] { RL->CheckConsistency(); });
  EXPECT_TRUE(E.startsWith("Index on name inconsistent")) << E.toStdString();
  Ix->RebuildIndex();
  EXPECT_EQ(ErrorOf([&] { RL->CheckConsistency(); }), "no error");
}

// A table that tells which buffer its calculation works on, as a descendant sees it.
class TCalcProbeTable : public TMemTableEh {
 public:
  explicit TCalcProbeTable(TComponent* AOwner) : TMemTableEh(AOwner) {}
  std::vector<bool> Named;  // per calculation: the active buffer is the one the field reads use
 protected:
  void DoOnCalcFields() override {
    TMTRecBuf* Read = nullptr;
    Named.push_back(State() == dsCalcFields && GetCurrentRecBuf(Read) && RecBuf(GetActiveRecBuf()) == Read);
    TMemTableEh::DoOnCalcFields();
  }
};

// While a row's calculated fields are worked out, the active buffer is the row's, the one its field reads use: a
// descendant that reads the active buffer reads the row being calculated, for every row browsed.
TEST(MemTableUpkeep, CalculationWorksOnTheRowsOwnBuffer) {
  TComponent Owner(nullptr);
  auto* T = new TCalcProbeTable(&Owner);
  auto* Id = new TIntegerField(T);
  Id->SetFieldName("id");
  Id->SetDataSet(T);
  auto* Twice = new TIntegerField(T);
  Twice->SetFieldName("twice");
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(T);
  T->OnCalcFields = [](TDataSet* DS) { DS->FieldByName("twice")->SetAsInteger(DS->FieldByName("id")->AsInteger() * 2); };
  T->CreateDataSet();
  for (int I = 1; I <= 5; ++I) T->AppendRecord({I});
  // Several buffers at once, as a grid holds them.
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(T);
  TDataLink Link;
  Link.SetBufferCount(4);
  Link.SetDataSource(Source);
  for (T->First(); !T->Eof(); T->Next()) EXPECT_EQ(Twice->AsInteger(), 2 * Id->AsInteger());
  ASSERT_FALSE(T->Named.empty());
  EXPECT_EQ(std::count(T->Named.begin(), T->Named.end(), false), 0);
  Link.SetDataSource(nullptr);
}

// A fetch that brings no record changes nothing a data source shows: no change notice, the same current record.
// One that brings records announces them.
TEST(MemTableUpkeep, AFetchThatBringsNothingAnnouncesNoChange) {
  TComponent Owner(nullptr);
  auto* P = new TMemTableEh(&Owner);
  P->FieldDefs()->Add("id", ftInteger);
  P->CreateDataSet();
  for (int I = 1; I <= 6; ++I) P->AppendRecord({I});
  auto* D = new TDataDriverEh(&Owner);
  D->SetProviderDataSet(P);
  auto* T = new TMemTableEh(&Owner);
  T->SetDataDriver(D);
  T->Open();
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(T);
  int Changes = 0;
  Source->OnDataChange = [&](TObject*, TField* F) {
    if (!F) ++Changes;
  };
  T->Next();
  ASSERT_EQ(T->FieldByName("id")->AsInteger(), 2);
  Changes = 0;
  EXPECT_EQ(T->FetchRecords(2), 2);
  EXPECT_EQ(Changes, 1);
  EXPECT_EQ(T->FetchRecords(-1), 2);
  ASSERT_TRUE(D->ProviderEOF());
  Changes = 0;
  EXPECT_EQ(T->FetchRecords(3), 0);
  EXPECT_EQ(T->FetchRecords(-1), 0);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(T->FieldByName("id")->AsInteger(), 2);
  // A table without a driver has nothing to fetch either.
  auto* Plain = new TMemTableEh(&Owner);
  Plain->FieldDefs()->Add("id", ftInteger);
  Plain->CreateDataSet();
  Plain->AppendRecord({1});
  Source->SetDataSet(Plain);
  Changes = 0;
  EXPECT_EQ(Plain->FetchRecords(5), 0);
  EXPECT_EQ(Changes, 0);
}

}  // namespace
