// The memory table on its own: locating, bookmarks across sort and filter changes, extra filters, order
// texts, the tree view, instant reading, view events, calculated fields, value checks and copying.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <numeric>
#include <random>
#include <set>
#include <tuple>

#include <QCoreApplication>

#include "framework/controls/Forms.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/Filer.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/LayoutText.h"
#include "tests/common/TestTools.h"

namespace {

// id, name, parent, qty: a small tree (1 > 2, 3; 3 > 4) and flat rows 5, 6.
struct Fixture {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  Fixture() {
    T->FieldDefs()->Add("id", ftInteger);
    T->FieldDefs()->Add("name", ftWideString, 40);
    T->FieldDefs()->Add("parent", ftInteger);
    T->FieldDefs()->Add("qty", ftFloat);
    T->CreateDataSet();
    const std::vector<std::vector<Variant>> Rows = {{1, "Иванов", Null(), 10.5}, {2, "Петров", 1, 123},
                                                    {3, "иванова", 1, 7.25},     {4, "Сидоров", 3, 100},
                                                    {5, "Smith", Null(), 0.5},   {6, "Ёлкин", Null(), -3.75}};
    for (const auto& R : Rows) {
      T->Append();
      for (size_t I = 0; I < R.size(); ++I) T->Fields()->Fields(Integer(I))->SetAsVariant(R[I]);
      T->Post();
    }
    T->First();
  }
  Integer Id() { return T->FieldByName("id")->AsInteger(); }
  std::vector<int> Ids() {
    std::vector<int> R;
    for (T->First(); !T->Eof(); T->Next()) R.push_back(Id());
    return R;
  }
  void Check() { T->RecordsView()->CheckConsistency(); }
};

String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F, QStringLiteral("no error")); }

TEST(MemTable, LocateWithPartialAndCaseInsensitiveKeys) {
  Fixture F;
  struct Case {
    const char* Fields;
    Variant Key;
    TLocateOptions Options;
    int Expected;  // 0: not found
  } Cases[] = {
      {"name", "ИВАН", {loCaseInsensitive, loPartialKey}, 1},
      {"name", "иван", {loPartialKey}, 3},
      {"name", "иванова", {}, 3},
      {"name", "ИВАНОВА", {}, 0},
      {"name", "ИВАНОВА", {loCaseInsensitive}, 3},
      {"name", "ёлк", {loCaseInsensitive, loPartialKey}, 6},
      {"qty", "12", {loPartialKey}, 2},  // a number matches by its text's prefix
      {"qty", 7.25, {}, 3},
      {"parent;qty", VarArrayOf({3, 100}), {}, 4},
      {"id", 99, {}, 0},
  };
  for (const Case& C : Cases) {
    F.T->First();
    const bool Found = F.T->Locate(C.Fields, C.Key, C.Options);
    EXPECT_EQ(Found, C.Expected != 0) << C.Fields << " " << VarToStr(C.Key).toStdString();
    if (Found) {
      EXPECT_EQ(F.Id(), C.Expected) << C.Fields << " " << VarToStr(C.Key).toStdString();
    }
  }
  EXPECT_EQ(VarToStr(F.T->Lookup("id", 4, "name")), "Сидоров");
  const Variant All = F.T->LookupAll("parent", 1, "id", TLocateOptions());
  ASSERT_TRUE(All.IsArray());
  EXPECT_EQ(VarArrayHighBound(All, 1), 1);
  EXPECT_EQ(All.GetElement(0).AsInteger(), 2);
  EXPECT_EQ(All.GetElement(1).AsInteger(), 3);
  EXPECT_EQ(F.T->LookupAll("id", 5, "name", TLocateOptions()).AsString(), "Smith");
}

TEST(MemTable, BookmarksSurviveSortAndFilterChanges) {
  Fixture F;
  ASSERT_TRUE(F.T->Locate("id", 4, {}));
  const TBookmark B4 = F.T->GetBookmark();
  F.T->Locate("id", 2, {});
  const TBookmark B2 = F.T->GetBookmark();
  EXPECT_EQ(F.T->CompareBookmarks(B2, B4), -1);
  F.T->SetSortOrder("qty DESC");
  F.Check();
  EXPECT_EQ(F.Ids(), (std::vector<int>{2, 4, 1, 3, 5, 6}));
  // The hints were made before the sort; the comparison refreshes them.
  EXPECT_EQ(F.T->CompareBookmarks(B2, B4), -1);
  EXPECT_EQ(F.T->CompareBookmarks(B4, B2), 1);
  F.T->GotoBookmark(B4);
  EXPECT_EQ(F.Id(), 4);
  EXPECT_EQ(F.T->RecNo(), 2);
  F.T->SetFilter("qty < 50");
  F.T->SetFiltered(true);
  F.Check();
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 3, 5, 6}));
  // A record hidden by the filter keeps a valid bookmark that is not in the visible view.
  EXPECT_TRUE(F.T->BookmarkValid(B4));
  EXPECT_FALSE(F.T->BookmarkInVisibleView(B4));
  EXPECT_EQ(F.T->InstantReadIndexOfBookmark(B4), -1);
  EXPECT_EQ(ErrorOf([&] { F.T->GotoBookmark(B4); }), "Record not found");
  F.T->SetFiltered(false);
  F.T->GotoBookmark(B4);
  EXPECT_EQ(F.Id(), 4);
  // A deleted record's bookmark is no longer valid.
  F.T->Delete();
  EXPECT_FALSE(F.T->BookmarkValid(B4));
}

TEST(MemTable, ExtraFiltersAddUpdateAndDelete) {
  Fixture F;
  TMemTableFilterItemEh* A = F.T->AddExtraFilter("qty > 10", nullptr);
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 4}));
  bool OnlyOdd = true;
  TMemTableFilterItemEh* B = F.T->AddExtraFilter(
      "", [&](TDataSet* DS, bool& Accept) { Accept = !OnlyOdd || DS->FieldByName("id")->AsInteger() % 2 == 1; });
  EXPECT_EQ(F.Ids(), (std::vector<int>{1}));
  OnlyOdd = false;
  EXPECT_TRUE(F.T->UpdateExtraFilter(B, "", nullptr));
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 4}));
  EXPECT_TRUE(F.T->UpdateExtraFilter(A, "qty < 10", nullptr));
  EXPECT_EQ(F.Ids(), (std::vector<int>{3, 5, 6}));
  // Together with the data set's own filter.
  F.T->SetFilter("name LIKE '%ов%'");
  F.T->SetFiltered(true);
  EXPECT_EQ(F.Ids(), (std::vector<int>{3}));
  F.T->SetFiltered(false);
  EXPECT_TRUE(F.T->DeleteExtraFilter(A));
  EXPECT_FALSE(F.T->DeleteExtraFilter(A));
  // An active item with neither text nor handler does not filter.
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  F.Check();
}

TEST(MemTable, OrderTexts) {
  Fixture F;
  // The Russian collation puts Cyrillic before Latin and Ё with Е.
  F.T->SetSortOrder("name ASC DESC");
  EXPECT_EQ(F.Ids(), (std::vector<int>{5, 4, 2, 3, 1, 6}));
  F.T->SetSortOrder("parent;qty");
  const std::vector<int> BySemicolon = F.Ids();
  F.T->SetSortOrder("parent, qty");
  EXPECT_EQ(F.Ids(), BySemicolon);
  EXPECT_EQ(BySemicolon, (std::vector<int>{6, 5, 1, 3, 2, 4}));
  EXPECT_EQ(ErrorOf([&] { F.T->SetSortOrder("name qty"); }), " Invalid token - \"qty\"");
  EXPECT_EQ(ErrorOf([&] { F.T->SetSortOrder("nope"); }), " Field - \"nope\" not found.");
  // A failed text leaves the order in force.
  EXPECT_EQ(F.Ids(), BySemicolon);
  // Case-insensitive text order through the table's option; equal keys keep storage order.
  F.T->SetOptions({mtoTextFieldsCaseInsensitive});
  F.T->SetSortOrder("name");
  EXPECT_EQ(F.Ids(), (std::vector<int>{6, 1, 3, 2, 4, 5}));
  F.T->SetSortOrder("parent");
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 5, 6, 2, 3, 4}));
  // A one-off reorder of the storage.
  F.T->SetSortOrder("");
  F.T->SortByFields("qty DESC");
  EXPECT_EQ(F.Ids(), (std::vector<int>{2, 4, 1, 3, 5, 6}));
  F.Check();
}

TEST(MemTable, TreeViewExpandCollapseAndMoveRecord) {
  Fixture F;
  EXPECT_EQ(F.T->TreeNodeLevel(), -1);
  F.T->TreeList()->SetKeyFieldName("id");
  F.T->TreeList()->SetRefParentFieldName("parent");
  F.T->TreeList()->SetDefaultNodeExpanded(false);
  F.T->TreeList()->SetActive(true);
  F.Check();
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 5, 6}));
  F.T->First();
  EXPECT_EQ(F.T->TreeNodeLevel(), 1);
  EXPECT_TRUE(F.T->TreeNodeHasChildren());
  F.T->SetTreeNodeExpanded(true);
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 3, 5, 6}));
  ASSERT_TRUE(F.T->Locate("id", 3, {}));
  EXPECT_EQ(F.T->TreeNodeLevel(), 2);
  F.T->SetTreeNodeExpanded(true);
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(F.T->InstantReadRowCount(), 6);
  // Row 5 (id 6, level 1) moved up to row 3 at level 3: the row there (id 4) is at level 3, so 6 becomes
  // its sibling before it, under 3.
  ASSERT_TRUE(F.T->MoveRecord(5, 3, 3, false));
  F.Check();
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 3, 6, 4, 5}));
  EXPECT_TRUE(F.T->Locate("id", 6, {}));
  EXPECT_EQ(F.T->FieldByName("parent")->AsInteger(), 3);
  EXPECT_EQ(F.T->TreeNodeLevel(), 3);
  // Row 5 (id 5) moved to row 2 at level 3: neither neighbour is at level 3 and the row above (id 2) is
  // at a smaller level, so 5 becomes a child of 2.
  ASSERT_TRUE(F.T->MoveRecord(5, 2, 3, false));
  F.Check();
  // 2 was a leaf and stays collapsed: the tree's own Locate expands the way to 5.
  EXPECT_FALSE(F.T->Locate("id", 5, {}));
  EXPECT_TRUE(F.T->TreeList()->Locate("id", 5, {}));
  EXPECT_EQ(F.T->FieldByName("parent")->AsInteger(), 2);
  EXPECT_EQ(F.T->TreeNodeLevel(), 3);
  // Collapsing hides the subtree; a node whose new parent would be its own descendant is refused.
  F.T->TreeList()->FullCollapse();
  EXPECT_EQ(F.Ids(), (std::vector<int>{1}));
  F.T->TreeList()->FullExpand();
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 5, 3, 6, 4}));
  // Row 0 (id 1) under row 3 (id 4, level 3) as its child: 1 would descend from itself.
  EXPECT_FALSE(F.T->MoveRecord(0, 4, 4, true));
  F.Check();
}

TEST(MemTable, TreeFilterShowsTheSubtreeOfAPassingLeafWhenAskedTo) {
  struct Case {
    const char* Filter;
    bool FilterNodeIfParentVisible;
    std::vector<int> Expected;
  } Cases[] = {
      // 1 passes, none of its descendants does: they stay hidden unless the option is off.
      {"id = 1 OR id = 5", true, {1, 5}},
      {"id = 1 OR id = 5", false, {1, 2, 3, 4, 5}},
      // 3 passes under 1: 1 is shown as its parent; with the option off, 3 (no passing child) shows 4.
      {"id = 3", true, {1, 3}},
      {"id = 3", false, {1, 3, 4}},
  };
  for (const Case& C : Cases) {
    Fixture F;
    F.T->TreeList()->SetKeyFieldName("id");
    F.T->TreeList()->SetRefParentFieldName("parent");
    F.T->TreeList()->SetDefaultNodeExpanded(true);
    F.T->TreeList()->SetActive(true);
    F.T->TreeList()->SetFilterNodeIfParentVisible(C.FilterNodeIfParentVisible);
    F.T->SetFilter(C.Filter);
    F.T->SetFiltered(true);
    EXPECT_EQ(F.Ids(), C.Expected) << C.Filter << " " << C.FilterNodeIfParentVisible;
    // Switching the option on an open filtered table takes effect at once.
    F.T->TreeList()->SetFilterNodeIfParentVisible(!C.FilterNodeIfParentVisible);
    F.T->TreeList()->SetFilterNodeIfParentVisible(C.FilterNodeIfParentVisible);
    EXPECT_EQ(F.Ids(), C.Expected) << C.Filter;
  }
}

TEST(MemTable, ActivationReadInTheDesignerWaitsForTheMessageQueue) {
  Fixture Source;
  Source.T->SetName("mt");
  Source.T->SetActive(true);
  TMemoryStream Bin;
  Bin.WriteComponent(Source.T);
  for (bool Designing : {false, true}) {
    TComponent Owner(nullptr);
    if (Designing) Owner.SetDesigning(true);
    auto* U = new TMemTableEh(&Owner);
    if (Designing) U->SetDesigning(true);
    Bin.SetPosition(0);
    Bin.ReadComponent(U);
    // At run time the table opens while it loads; in the designer only once posted messages are handled.
    EXPECT_EQ(U->Active(), !Designing);
    QCoreApplication::sendPostedEvents();
    Application->ProcessMessages();
    EXPECT_TRUE(U->Active()) << Designing;
    EXPECT_EQ(U->RecordCount(), 6);
  }
}

TEST(MemTable, TreeViewSortsEachLevelByTheSortOrder) {
  Fixture F;
  F.T->TreeList()->SetKeyFieldName("id");
  F.T->TreeList()->SetRefParentFieldName("parent");
  F.T->TreeList()->SetDefaultNodeExpanded(true);
  F.T->TreeList()->SetActive(true);
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  F.T->SetSortOrder("name");
  F.Check();
  // Roots Ёлкин, Иванов, Smith (the locale's order); under Иванов: иванова (with Сидоров), Петров.
  EXPECT_EQ(F.Ids(), (std::vector<int>{6, 1, 3, 4, 2, 5}));
  // A new child of 1 takes its place among its siblings.
  F.T->Append();
  F.T->FieldByName("id")->SetAsInteger(7);
  F.T->FieldByName("name")->SetAsString("Кузнецов");
  F.T->FieldByName("parent")->SetAsInteger(1);
  F.T->Post();
  F.Check();
  EXPECT_EQ(F.Ids(), (std::vector<int>{6, 1, 3, 4, 7, 2, 5}));
  F.T->SetSortOrder("name DESC");
  F.Check();
  EXPECT_EQ(F.Ids(), (std::vector<int>{5, 1, 2, 7, 3, 4, 6}));
  F.T->SetSortOrder("");
  EXPECT_EQ(F.Ids(), (std::vector<int>{1, 2, 3, 4, 7, 5, 6}));
}

TEST(MemTable, InstantReadingDuringAnInsert) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("n", ftInteger);
  T->CreateDataSet();
  for (int I = 0; I < 10; ++I) T->AppendRecord({I});
  T->SetRecNo(4);  // row 3
  T->Insert();
  T->FieldByName("n")->SetAsInteger(100);
  EXPECT_EQ(T->InstantReadRowCount(), 11);
  T->InstantReadEnter(3);
  EXPECT_EQ(T->FieldByName("n")->AsInteger(), 100);
  EXPECT_EQ(T->InstantReadViewRow(), 3);
  T->InstantReadLeave();
  T->InstantReadEnter(4);
  EXPECT_EQ(T->FieldByName("n")->AsInteger(), 3);
  T->InstantReadEnter(0);  // nested
  EXPECT_EQ(T->FieldByName("n")->AsInteger(), 0);
  T->InstantReadLeave();
  EXPECT_EQ(T->FieldByName("n")->AsInteger(), 3);
  T->InstantReadLeave();
  EXPECT_EQ(T->FieldByName("n")->AsInteger(), 100);
  T->Post();
  EXPECT_EQ(T->RecordCount(), 11);
  EXPECT_EQ(T->RecNo(), 4);
  EXPECT_EQ(ErrorOf([&] { T->InstantReadLeave(); }), "TCustomMemTableEh not in instant read mode.");
}

class TReceiver : public TComponent, public IMTEventReceiverEh {
 public:
  explicit TReceiver(TComponent* AOwner) : TComponent(AOwner) {}
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<IMTEventReceiverEh>(this, IID, Obj) ? S_OK : TComponent::QueryInterface(IID, Obj);
  }
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  void ReceiveViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer OldRowNum) override {
    Log.push_back({RowNum, Integer(Event), OldRowNum});
  }
  std::vector<std::array<Integer, 3>> Log;
};

TEST(MemTable, ViewEventsReachReceiversAndCollapseWhileDisabled) {
  Fixture F;
  auto* R = new TReceiver(&F.Owner);
  TInterfacePtr<IMemTableEh> I;
  ASSERT_TRUE(Supports(F.T, I));
  I->AddEventReceiver(R);
  F.T->SetRecNo(2);
  F.T->Edit();
  F.T->FieldByName("qty")->SetAsFloat(1);
  F.T->Post();
  ASSERT_FALSE(R->Log.empty());
  EXPECT_EQ(R->Log.back(), (std::array<Integer, 3>{1, mtRowChangedEh, -1}));
  // One change while disabled arrives as itself, two as one "view changed".
  R->Log.clear();
  I->MTDisableControls();
  F.T->Edit();
  F.T->FieldByName("qty")->SetAsFloat(2);
  F.T->Post();
  I->MTEnableControls(false);
  F.T->Resync(TResyncMode());
  ASSERT_FALSE(R->Log.empty());
  EXPECT_EQ(R->Log.front()[1], mtViewDataChangedEh);
  R->Log.clear();
  F.T->DisableControls();
  F.T->Edit();
  F.T->FieldByName("qty")->SetAsFloat(3);
  F.T->Post();
  F.T->EnableControls();
  ASSERT_FALSE(R->Log.empty());
  EXPECT_EQ(R->Log.front(), (std::array<Integer, 3>{1, mtRowChangedEh, -1}));
  R->Log.clear();
  F.T->DisableControls();
  F.T->Edit();
  F.T->FieldByName("qty")->SetAsFloat(4);
  F.T->Post();
  F.T->Delete();
  F.T->EnableControls();
  ASSERT_FALSE(R->Log.empty());
  EXPECT_EQ(R->Log.front(), (std::array<Integer, 3>{-1, mtViewDataChangedEh, -1}));
  I->RemoveEventReceiver(R);
}

// A table of "id" 1, 2, 3 and a calculated "twice" (id * 2) whose calculations are counted.
struct TTwiceTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  int Calls = 0;
  TTwiceTable() {
    auto* Id = new TIntegerField(T);
    Id->SetFieldName("id");
    Id->SetDataSet(T);
    auto* Twice = new TIntegerField(T);
    Twice->SetFieldName("twice");
    Twice->SetFieldKind(fkCalculated);
    Twice->SetDataSet(T);
    T->OnCalcFields = [this](TDataSet* DS) {
      ++Calls;
      DS->FieldByName("twice")->SetAsInteger(DS->FieldByName("id")->AsInteger() * 2);
    };
    T->CreateDataSet();
    for (int I = 1; I <= 3; ++I) T->AppendRecord({I});
  }
};

TEST(MemTable, CalculatedFieldsAreComputedOncePerRowUntilEdited) {
  TTwiceTable Table;
  TMemTableEh* T = Table.T;
  const int& Calls = Table.Calls;
  T->First();
  for (int Pass = 0; Pass < 3; ++Pass)
    for (T->First(); !T->Eof(); T->Next())
      EXPECT_EQ(T->FieldByName("twice")->AsInteger(), 2 * T->FieldByName("id")->AsInteger());
  const int AfterBrowsing = Calls;
  for (T->First(); !T->Eof(); T->Next()) T->FieldByName("twice")->AsInteger();
  EXPECT_EQ(Calls, AfterBrowsing);
  T->First();
  T->Edit();
  T->FieldByName("id")->SetAsInteger(10);
  T->Post();
  EXPECT_EQ(T->FieldByName("twice")->AsInteger(), 20);
  EXPECT_GT(Calls, AfterBrowsing);
}

// A row's calculated values are kept while it is browsed; a record changed through another table over the same
// storage (a second grid on the same data) must show its values computed anew, the other rows theirs as kept.
TEST(MemTable, CalculatedFieldsFollowARecordChangedThroughAnotherTable) {
  TTwiceTable Table;
  TMemTableEh* T = Table.T;
  auto Rows = [&] {
    std::vector<std::pair<Integer, Integer>> R;
    for (T->First(); !T->Eof(); T->Next())
      R.emplace_back(T->FieldByName("id")->AsInteger(), T->FieldByName("twice")->AsInteger());
    return R;
  };
  using TRows = std::vector<std::pair<Integer, Integer>>;
  ASSERT_EQ(Rows(), (TRows{{1, 2}, {2, 4}, {3, 6}}));
  auto* Other = new TMemTableEh(&Table.Owner);
  Other->SetExternalMemData(T);
  Other->Open();
  ASSERT_TRUE(Other->Locate("id", 2, {}));
  Other->Edit();
  Other->FieldByName("id")->SetAsInteger(10);
  Other->Post();
  EXPECT_EQ(Rows(), (TRows{{1, 2}, {10, 20}, {3, 6}}));
}

// A calculated field the table keeps with its row.
class TCachedIntField : public TIntegerField, public ICachedCalcFieldEh {
 public:
  TCachedIntField(TComponent* AOwner, bool AKeep) : TIntegerField(AOwner), Keep(AKeep) {}
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<ICachedCalcFieldEh>(this, IID, Obj) ? S_OK : TIntegerField::QueryInterface(IID, Obj);
  }
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  bool CalcFieldCached() override { return Keep; }
  bool Keep;
};

TEST(MemTable, CachedCalculatedFieldsKeepTheirValuesThroughRecalculationAndPosts) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  auto* Id = new TIntegerField(T);
  Id->SetFieldName("id");
  Id->SetDataSet(T);
  // "kept" answers True, "posted" False: both survive a recalculation, only "kept" a post.
  for (auto [Name, Keep] : {std::pair{"kept", true}, std::pair{"posted", false}}) {
    auto* F = new TCachedIntField(T, Keep);
    F->SetFieldName(Name);
    F->SetFieldKind(fkCalculated);
    F->SetDataSet(T);
  }
  auto* Twice = new TIntegerField(T);
  Twice->SetFieldName("twice");
  Twice->SetFieldKind(fkCalculated);
  Twice->SetDataSet(T);
  int Stamp = 0;
  T->OnCalcFields = [&](TDataSet* DS) {
    DS->FieldByName("twice")->SetAsInteger(DS->FieldByName("id")->AsInteger() * 2);
    for (const char* N : {"kept", "posted"})
      if (DS->FieldByName(N)->IsNull()) DS->FieldByName(N)->SetAsInteger(++Stamp);
  };
  T->CreateDataSet();
  T->AppendRecord({1});
  T->AppendRecord({2});
  T->First();
  const int Kept = T->FieldByName("kept")->AsInteger(), Posted = T->FieldByName("posted")->AsInteger();
  T->Edit();  // computes the row again: neither cached value is cleared
  EXPECT_EQ(T->FieldByName("kept")->AsInteger(), Kept);
  EXPECT_EQ(T->FieldByName("posted")->AsInteger(), Posted);
  T->FieldByName("id")->SetAsInteger(10);
  T->Post();
  T->Next();
  T->First();
  EXPECT_EQ(T->FieldByName("twice")->AsInteger(), 20);  // the others are computed again
  EXPECT_EQ(T->FieldByName("kept")->AsInteger(), Kept);
  EXPECT_GT(T->FieldByName("posted")->AsInteger(), Stamp - 2);  // a new stamp
  EXPECT_NE(T->FieldByName("posted")->AsInteger(), Posted);
}

TEST(MemTable, ValueChecksAndCopyOnWrite) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("price", ftBCD, 2);
  T->FieldDefs()->Items(0)->SetPrecision(5);
  T->FieldDefs()->Add("tenth", ftBCD, 1);
  T->FieldDefs()->Add("code", ftString, 3);
  T->CreateDataSet();
  auto* Price = static_cast<TBCDField*>(T->FieldByName("price"));
  Price->SetPrecision(5);
  T->Append();
  // Precision 5 with 2 decimals holds values below 1000.
  EXPECT_EQ(ErrorOf([&] { Price->SetAsFloat(1000); }), "BCD overflow");
  EXPECT_EQ(ErrorOf([&] { Price->SetAsFloat(1000.01); }), "BCD overflow");
  Price->SetAsFloat(999.99);
  T->FieldByName("tenth")->SetAsFloat(0.25);
  EXPECT_EQ(T->FieldByName("tenth")->AsFloat(), 0.2);
  T->FieldByName("tenth")->SetAsFloat(0.75);
  EXPECT_EQ(T->FieldByName("tenth")->AsFloat(), 0.8);
  T->FieldByName("code")->SetAsString("abc");
  T->Post();
  // The record changes only on post: an edit works on a copy of the values.
  TMemoryRecordEh* R = T->Rec();
  T->Edit();
  T->FieldByName("code")->SetAsString("xyz");
  EXPECT_EQ(R->Data()[2].AsString(), "abc");
  T->Cancel();
  EXPECT_EQ(T->FieldByName("code")->AsString(), "abc");
  // A stored text longer than the field reads cut at its size.
  R->Data()[2] = Variant(String("abcdef"));
  T->Resync(TResyncMode());
  EXPECT_EQ(T->FieldByName("code")->AsString(), "abc");
  // Writing needs edit mode; a blob stream for writing too.
  EXPECT_EQ(ErrorOf([&] { T->FieldByName("code")->SetAsString("q"); }), "Dataset not in edit or insert mode");
}

TEST(MemTable, FmtBcdValuesAreNormalisedToTheFieldsPrecisionAndScale) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("amount", ftFMTBcd, 2);
  T->FieldDefs()->Items(0)->SetPrecision(5);
  T->CreateDataSet();
  auto* A = static_cast<TFMTBCDField*>(T->FieldByName("amount"));
  A->SetPrecision(5);
  auto Dec = [](Integer Units, Integer Div) {
    TBcd R;
    BcdDivide(IntegerToBcd(Units), IntegerToBcd(Div), R);
    return VarFMTBcdCreate(R);
  };
  T->Append();
  struct Case {
    Integer Units, Div;
    const char* Error;
    Integer StoredCents;
  } Cases[] = {
      {12345, 1000, "", 1235},        // rounded to 2 places, half away from zero
      {-12344, 1000, "", -1234},
      {999994, 1000, "", 99999},
      {999995, 1000, "BCD overflow", 0},  // rounds up to 1000.00: four integer digits
      {1000, 1, "BCD overflow", 0},
      {0, 1, "", 0},
  };
  for (const Case& C : Cases) {
    const String Err = ErrorOf([&] { A->SetAsVariant(Dec(C.Units, C.Div)); });
    EXPECT_EQ(Err, *C.Error ? String(C.Error) : String("no error")) << C.Units;
    if (*C.Error) continue;
    TBcd Want;
    BcdDivide(IntegerToBcd(C.StoredCents), IntegerToBcd(100), Want);
    EXPECT_EQ(BcdCompare(VarToBcd(A->AsVariant()), Want), 0) << C.Units;
  }
  A->SetAsVariant(Dec(12345, 1000));
  T->Post();
  ASSERT_TRUE(VarIsFMTBcd(T->Rec()->Data()[0]));
  EXPECT_EQ(BcdScale(VarToBcd(T->Rec()->Data()[0])), 2);
}

TEST(MemTable, StructureErrorsAndEmptyTable) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("d", ftDataSet);
  EXPECT_EQ(ErrorOf([&] { T->CreateDataSet(); }), "Field 'd' is of an unknown type");
  auto* E = new TMemTableEh(&Owner);
  EXPECT_EQ(ErrorOf([&] { E->Open(); }), "MemTable doesn't have data.");
  E->FieldDefs()->Add("n", ftInteger);
  E->CreateDataSet();
  EXPECT_EQ(E->RecNo(), -1);
  EXPECT_FALSE(E->Locate("n", 1, {}));
  TAggrResultArr Res;
  E->GetAggregatedValuesForRange(TBookmark(), TBookmark(), "n", Res, {agfSumEh, agfCountEh, agfMin});
  EXPECT_EQ(Res[agfCountEh].AsInteger(), 0);
  EXPECT_TRUE(Res[agfSumEh].IsNull());
}

TEST(MemTable, RangeAggregatesBetweenBookmarks) {
  Fixture F;
  F.T->SetRecNo(2);
  const TBookmark From = F.T->GetBookmark();
  F.T->SetRecNo(4);
  const TBookmark To = F.T->GetBookmark();
  TAggrResultArr Res;
  TInterfacePtr<IMemTableEh> I;
  ASSERT_TRUE(Supports(F.T, I));
  I->GetAggregatedValuesForRange(From, To, "qty", Res, {agfSumEh, agfCountEh, agfAvg, agfMin, agfMax});
  EXPECT_DOUBLE_EQ(Res[agfSumEh].AsDouble(), 123 + 7.25 + 100);
  EXPECT_EQ(Res[agfCountEh].AsInteger(), 3);
  EXPECT_DOUBLE_EQ(Res[agfMin].AsDouble(), 7.25);
  EXPECT_DOUBLE_EQ(Res[agfMax].AsDouble(), 123);
  // From after To counts nothing.
  I->GetAggregatedValuesForRange(To, From, "qty", Res, {agfSumEh, agfCountEh});
  EXPECT_EQ(Res[agfCountEh].AsInteger(), 0);
  EXPECT_TRUE(Res[agfSumEh].IsNull());
  I->GetAggregatedValuesForRange(TBookmark(), TBookmark(), "", Res, {agfCountEh});
  EXPECT_EQ(Res[agfCountEh].AsInteger(), 6);
}

TEST(MemTable, FieldValueListsFollowTheirFilter) {
  Fixture F;
  TInterfacePtr<IMemTableEh> I;
  ASSERT_TRUE(Supports(F.T, I));
  TInterfacePtr<IMemTableDataFieldValueListEh> L;
  I->CreateFieldValueList("name", L);
  ASSERT_TRUE(L);
  EXPECT_EQ(L->GetValues()->Count(), 6);
  L->SetFilter("qty > 10");
  EXPECT_EQ(L->GetValues()->CommaText(), "Иванов,Петров,Сидоров");
  TInterfacePtr<IMemTableDataFieldValueListEh> P;
  I->CreateFieldValueList("parent", P);
  EXPECT_EQ(P->GetValues()->CommaText(), ",1,3");
  // A change of the data makes the list read again.
  F.T->Append();
  F.T->FieldByName("parent")->SetAsInteger(7);
  F.T->Post();
  EXPECT_EQ(P->GetValues()->CommaText(), ",1,3,7");
}

TEST(MemTable, CachedUpdatesWithoutDriverMergeOnApply) {
  Fixture F;
  F.T->SetCachedUpdates(true);
  F.T->Edit();
  F.T->FieldByName("qty")->SetAsFloat(1);
  F.T->Post();
  F.T->Append();
  F.T->FieldByName("id")->SetAsInteger(7);
  F.T->Post();
  EXPECT_TRUE(F.T->HasCachedChanges());
  EXPECT_EQ(F.T->UpdateStatus(), usInserted);
  F.T->CancelUpdates();
  EXPECT_EQ(F.T->RecordCount(), 6);
  F.T->First();
  EXPECT_EQ(F.T->FieldByName("qty")->AsFloat(), 10.5);
  F.T->Delete();
  EXPECT_EQ(F.T->ApplyUpdates(-1), 0);
  EXPECT_FALSE(F.T->HasCachedChanges());
  EXPECT_EQ(F.T->RecordCount(), 5);
  F.Check();
}

TEST(MemTable, LoadFromMemTableCopiesFromTheCurrentRow) {
  TComponent Owner(nullptr);
  auto* S = new TMemTableEh(&Owner);
  S->FieldDefs()->Add("n", ftInteger);
  S->FieldDefs()->Add("s", ftWideString, 10);
  S->CreateDataSet();
  for (int I = 1; I <= 10; ++I) S->AppendRecord({I, IntToStr(I)});
  S->SetRecNo(8);
  auto* T = new TMemTableEh(&Owner);
  EXPECT_EQ(T->LoadFromMemTableEh(S, 5, lmCopy, {tloOpenOnLoad}), 3);
  EXPECT_EQ(T->RecordCount(), 3);
  T->First();
  EXPECT_EQ(T->FieldByName("n")->AsInteger(), 8);
  // Appending by name into a table of another layout.
  auto* U = new TMemTableEh(&Owner);
  U->FieldDefs()->Add("s", ftWideString, 10);
  U->FieldDefs()->Add("extra", ftInteger);
  U->CreateDataSet();
  EXPECT_EQ(U->LoadFromMemTableEh(S, 0, lmAppend, {}), 10);
  U->Last();
  EXPECT_EQ(U->FieldByName("s")->AsString(), "10");
  EXPECT_TRUE(U->FieldByName("extra")->IsNull());
  // LoadFromDataSet in append mode numbers auto-increment fields from the table's own counter.
  auto* A = new TMemTableEh(&Owner);
  A->FieldDefs()->Add("n", ftAutoInc);
  A->FieldDefs()->Add("s", ftWideString, 10);
  A->CreateDataSet();
  EXPECT_EQ(A->LoadFromDataSet(S, 0, lmAppend, false), 10);
  A->First();
  EXPECT_NE(A->FieldByName("n")->AsInteger(), 0);
  std::set<int> Seen;
  for (A->First(); !A->Eof(); A->Next()) Seen.insert(A->FieldByName("n")->AsInteger());
  EXPECT_EQ(Seen.size(), 10u);
}

TEST(MemTable, SavedFilesLoadBackAndDamagedOnesChangeNothing) {
  TComponent Owner(nullptr);
  auto* S = new TMemTableEh(&Owner);
  S->FieldDefs()->Add("n", ftInteger);
  S->FieldDefs()->Add("s", ftWideString, 20);
  S->CreateDataSet();
  for (int I = 1; I <= 25; ++I) S->AppendRecord({I, QStringLiteral("строка %1").arg(I)});
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  for (TDfmStreamFormatEh Format : {dfmBinaryEh, dfmTextEh}) {
    const String Name = Dir.filePath(Format == dfmTextEh ? "t.txt" : "t.bin");
    S->SaveToFile(Name, Format);
    auto* T = new TMemTableEh(&Owner);
    T->LoadFromFile(Name);
    T->Open();
    ASSERT_EQ(T->RecordCount(), 25);
    T->Last();
    EXPECT_EQ(T->FieldByName("n")->AsInteger(), 25);
    EXPECT_EQ(T->FieldByName("s")->AsString(), "строка 25");
    // Cut short, the file is refused; the open table keeps its rows and stays open.
    QFile F(Name);
    ASSERT_TRUE(F.open(QIODevice::ReadWrite));
    F.resize(F.size() * 2 / 3);
    F.close();
    EXPECT_THROW(T->LoadFromFile(Name), Exception);
    EXPECT_TRUE(T->Active());
    EXPECT_EQ(T->RecordCount(), 25);
  }
  const String Garbage = Dir.filePath("garbage");
  QFile G(Garbage);
  ASSERT_TRUE(G.open(QIODevice::WriteOnly));
  G.write("not a table");
  G.close();
  try {
    S->LoadFromFile(Garbage);
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Invalid stream format.");
  }
  EXPECT_EQ(S->RecordCount(), 25);
}

}  // namespace

namespace {

TEST(MemTable, PublishedSettingsStreamAndReadBack) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->SetName("mt");
  T->SetSortOrder("name DESC");
  T->SetMasterDetailSide(mdsOnSelfAfterProviderEh);
  T->SetOptions({mtoTextFieldsCaseInsensitive});
  T->SetFetchAllOnOpen(true);
  const String Text = LayoutText(T);
  EXPECT_TRUE(Text.contains("SortOrder = 'name DESC'")) << Text.toStdString();
  EXPECT_TRUE(Text.contains("MasterDetailSide = mdsOnSelfAfterProviderEh")) << Text.toStdString();
  TComponent Other(nullptr);
  auto* U = new TMemTableEh(&Other);
  ReadLayoutText(Text, U);
  EXPECT_EQ(U->SortOrder(), "name DESC");
  EXPECT_EQ(U->MasterDetailSide(), mdsOnSelfAfterProviderEh);
  EXPECT_TRUE(U->Options().Contains(mtoTextFieldsCaseInsensitive));
  EXPECT_TRUE(U->FetchAllOnOpen());
}

TEST(MemTable, StorageTravelsAsAChildAndTheTreeSwitchesOnAfterLoading) {
  Fixture F;
  F.T->SetName("mt");
  F.T->TreeList()->SetKeyFieldName("id");
  F.T->TreeList()->SetRefParentFieldName("parent");
  F.T->TreeList()->SetDefaultNodeExpanded(true);
  F.T->TreeList()->SetActive(true);
  const String Text = LayoutText(F.T);
  EXPECT_TRUE(Text.contains("object MemTableData: TMemTableDataEh")) << Text.toStdString();
  // Read into a table whose storage already holds other records: the stream's replace them.
  TComponent Other(nullptr);
  auto* U = new TMemTableEh(&Other);
  U->FieldDefs()->Add("x", ftInteger);
  U->CreateDataSet();
  U->AppendRecord({Variant(1)});
  U->Close();
  ReadLayoutText(Text, U);
  ASSERT_TRUE(U->Active());
  EXPECT_TRUE(U->TreeList()->Active());
  U->RecordsView()->CheckConsistency();
  std::vector<int> Ids, Levels;
  for (U->First(); !U->Eof(); U->Next()) {
    Ids.push_back(U->FieldByName("id")->AsInteger());
    Levels.push_back(U->TreeNodeLevel());
  }
  EXPECT_EQ(Ids, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(Levels, (std::vector<int>{1, 2, 2, 3, 1, 1}));
  EXPECT_EQ(U->FieldByName("name")->AsString(), "Ёлкин");
  // No structure, no child.
  TComponent Third(nullptr);
  auto* E = new TMemTableEh(&Third);
  EXPECT_FALSE(LayoutText(E).contains("MemTableData"));
}

TEST(MemTable, BlobStreamsNeedEditModeAndStoreOnRelease) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("memo", ftMemo);
  T->CreateDataSet();
  T->AppendRecord({String("first")});
  EXPECT_EQ(ErrorOf([&] { delete T->CreateBlobStream(T->FieldByName("memo"), bmWrite); }),
            "Dataset not in edit or insert mode");
  T->Edit();
  {
    std::unique_ptr<TStream> S(T->CreateBlobStream(T->FieldByName("memo"), bmWrite));
    const QByteArray B("second");
    S->Write(B.constData(), Integer(B.size()));
  }
  T->Post();
  EXPECT_EQ(T->FieldByName("memo")->AsString(), "second");
  std::unique_ptr<TStream> R(T->CreateBlobStream(T->FieldByName("memo"), bmRead));
  EXPECT_EQ(R->Size(), 6);
}
}  // namespace

namespace {
// Sorting many rows goes through collation keys; the order must be the comparison routine's own.
TEST(MemTable, SortingManyRowsFollowsTheComparisonRoutine) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("name", ftWideString, 40);
  T->FieldDefs()->Add("qty", ftInteger);
  T->CreateDataSet();
  const char16_t* Parts[] = {u"ив", u"Ив", u"ИВ", u"ёл", u"Ел", u"ан", u"Smith", u"smith", u"", u"е"};
  for (int I = 0; I < 3000; ++I) {
    String S = QString::fromUtf16(Parts[(I * 7) % 10]) + QString::fromUtf16(Parts[(I * 13 + 3) % 10]);
    T->AppendRecord({I % 11 == 0 ? Variant(Null()) : Variant(S), (I * 31) % 17});
  }
  T->SetOptions({mtoTextFieldsCaseInsensitive});
  T->SetSortOrder("name, qty DESC");
  Variant PrevName;
  Integer PrevQty = 0;
  bool First = true;
  for (T->First(); !T->Eof(); T->Next()) {
    const Variant Name = T->FieldByName("name")->Value();
    const Integer Qty = T->FieldByName("qty")->AsInteger();
    if (!First) {
      Integer C = 0;
      if (PrevName.IsNull() || Name.IsNull())
        C = PrevName.IsNull() && Name.IsNull() ? 0 : PrevName.IsNull() ? -1 : 1;
      else
        C = AnsiCompareText(PrevName.AsString(), Name.AsString());
      ASSERT_LE(C, 0) << T->RecNo();
      if (C == 0) {
        ASSERT_GE(PrevQty, Qty) << T->RecNo();
      }
    }
    First = false;
    PrevName = Name;
    PrevQty = Qty;
  }
}
}  // namespace

namespace {
// Sorting reads each order column's keys once; the rows must come out exactly as the record comparison
// orders them (ties by storage position), for every kind of column, direction, case rule and with a filter.
TEST(MemTable, KeyedSortsGiveTheComparisonRoutinesOrder) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 40);
  T->FieldDefs()->Add("qty", ftFloat);
  T->FieldDefs()->Add("big", ftLargeint);
  T->FieldDefs()->Add("wide", ftInteger);  // of up to 31 bits: sorted in several passes
  T->CreateDataSet();
  const char16_t* Names[] = {u"Ёлкин", u"елкин", u"ЕЛКИН", u"Иванов", u"иванов", u"ИВАНОВ", u"", u"Smith", u"smith", u"пётр"};
  const double Qty[] = {0.5, -3.75, -0.0, 0.0, 123.0, 1e300, -1e-300};
  for (int I = 0; I < 500; ++I) {
    const Variant Id = I % 13 == 0 ? Variant(Null()) : Variant((I * 37) % 101 - 50);
    const Variant Name = I % 17 == 0 ? Variant(Null()) : Variant(String(QString::fromUtf16(Names[(I * 7) % 10])));
    const Variant Q = I % 19 == 0 ? Variant(Null()) : Variant(Qty[(I * 5) % 7]);
    const Variant Big = I % 23 == 0 ? Variant(Null()) : Variant(Int64((I * 11) % 7 - 3) * 4000000000LL);
    const Variant Wide = I % 29 == 0 ? Variant(Null()) : Variant(Integer((Int64(I) * 104729 * 7919) % 2000000000 - 1000000000) / (I % 3 + 1));
    T->AppendRecord({Id, Name, Q, Big, Wide});
  }
  TRecordsViewEh* V = T->RecordsView();
  const char* Orders[] = {"id",  "id DESC", "name",     "name DESC, id DESC", "qty, name",
                          "qty DESC", "big", "big DESC", "name, qty DESC, id", "wide", "wide DESC", "id, wide DESC"};
  for (bool CaseIns : {true, false}) {
    T->SetOptions(CaseIns ? TMemTableOptionsEh{mtoTextFieldsCaseInsensitive} : TMemTableOptionsEh{});
    for (const char* Filter : {"", "id > 0"}) {
      T->SetFilter(Filter);
      T->SetFiltered(*Filter != 0);
      const Integer Count = V->Count();
      ASSERT_GT(Count, *Filter ? 100 : 499);
      for (const char* Order : Orders) {
        T->SetSortOrder(Order);
        SCOPED_TRACE(std::string(Order) + (CaseIns ? " without case" : " with case") + " filter: " + Filter);
        ASSERT_EQ(V->Count(), Count);
        for (Integer I = 1; I < V->Count(); ++I) ASSERT_LT(V->CompareRecs(V->Rec(I - 1), V->Rec(I)), 0) << I;
        T->SetSortOrder("");
      }
    }
  }
}
}  // namespace

namespace {
// A table of the named fields for the filter tests (texts of 40 characters). Rows(filter) gives the rows the
// filter shows, by record number or, given a field, by that field's integer, checks the view and switches
// the filter off again.
struct TFilterTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  explicit TFilterTable(std::initializer_list<std::pair<const char*, TFieldType>> Fields) {
    for (const auto& [Name, Type] : Fields) T->FieldDefs()->Add(Name, Type, Type == ftWideString ? 40 : 0);
    T->CreateDataSet();
  }
  std::vector<Integer> Rows(const String& Filter, const char* ByField = nullptr) {
    T->SetFilter(Filter);
    T->SetFiltered(true);
    std::vector<Integer> R;
    for (T->First(); !T->Eof(); T->Next()) R.push_back(ByField ? T->FieldByName(ByField)->AsInteger() : T->RecNo());
    T->RecordsView()->CheckConsistency();
    T->SetFiltered(false);
    return R;
  }
};
}  // namespace

namespace {
// LIKE filters joined by AND are matched directly; the same test written twice with OR still goes through
// the expression, and both must pass the same rows: texts of every case, Nulls, and a number field.
TEST(MemTable, DirectLikeFiltersPassTheRowsTheExpressionPasses) {
  TFilterTable Table({{"name", ftWideString}, {"num", ftInteger}});
  TMemTableEh* T = Table.T;
  const char16_t* Names[] = {u"Петров", u"петрова", u"ПЕТР", u"Иванов", u"иван", u"", u"пет%", u"Ёлкин", u"елкин"};
  for (int I = 0; I < 40; ++I)
    T->AppendRecord({I % 10 == 9 ? Variant(Null()) : Variant(String(QString::fromUtf16(Names[I % 9]))),
                     I % 7 == 0 ? Variant(Null()) : Variant(I * 13)});
  auto Rows = [&](const String& Filter) { return Table.Rows(Filter); };
  const char* Tests[] = {"name LIKE 'пет%'", "name LIKE '%ван%'", "name LIKE '%ов'", "name LIKE 'иван'",
                         "name LIKE '%'",    "name LIKE ''",      "num LIKE '1%'",  "name LIKE 'ёл%'",
                         "name LIKE 'пет%' AND num LIKE '%3%'"};
  for (bool CaseIns : {true, false}) {
    T->SetOptions(CaseIns ? TMemTableOptionsEh{mtoTextFieldsCaseInsensitive} : TMemTableOptionsEh{});
    for (const char* Test : Tests) {
      const String Direct = QString::fromUtf8(Test);
      SCOPED_TRACE(std::string(Test) + (CaseIns ? " without case" : " with case"));
      EXPECT_EQ(Rows(Direct), Rows("(" + Direct + ") OR (" + Direct + ")"));
    }
  }
  // With case only "петрова" and "пет%" begin so: four rows of each.
  EXPECT_EQ(Rows("name LIKE 'пет%'").size(), 8u);
}
}  // namespace

namespace {
// A table of an integer "id" and a calculated "stamp" that shows Turn as it was when the row was computed.
struct TStampTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  int Turn = 1;
  TStampTable() {
    auto* Id = new TIntegerField(T);
    Id->SetFieldName("id");
    Id->SetDataSet(T);
    auto* Stamp = new TIntegerField(T);
    Stamp->SetFieldName("stamp");
    Stamp->SetFieldKind(fkCalculated);
    Stamp->SetDataSet(T);
    T->OnCalcFields = [this](TDataSet* DS) { DS->FieldByName("stamp")->SetAsInteger(Turn); };
    T->CreateDataSet();
  }
};
}  // namespace

namespace {
// A change of filter keeps the view's nodes; the rows must still be computed anew (calculated fields read
// the outside state again), and follow the records through storage sorts, deletions and insertions.
TEST(MemTable, RefilteringComputesRowsAgainAndFollowsTheStorage) {
  TStampTable Table;
  TMemTableEh* T = Table.T;
  int& Turn = Table.Turn;
  for (int I = 1; I <= 8; ++I) T->AppendRecord({(I * 5) % 9});
  auto Rows = [&] {
    std::vector<std::pair<Integer, Integer>> R;
    for (T->First(); !T->Eof(); T->Next())
      R.emplace_back(T->FieldByName("id")->AsInteger(), T->FieldByName("stamp")->AsInteger());
    T->RecordsView()->CheckConsistency();
    return R;
  };
  using TRows = std::vector<std::pair<Integer, Integer>>;
  EXPECT_EQ(Rows(), (TRows{{5, 1}, {1, 1}, {6, 1}, {2, 1}, {7, 1}, {3, 1}, {8, 1}, {4, 1}}));
  Turn = 2;
  T->SetFilter("id > 4");
  T->SetFiltered(true);
  EXPECT_EQ(Rows(), (TRows{{5, 2}, {6, 2}, {7, 2}, {8, 2}}));
  // The storage sorted: the records change places under the nodes.
  T->SetFiltered(false);
  T->SortByFields("id DESC");
  Turn = 3;
  T->SetFilter("id < 7");
  T->SetFiltered(true);
  EXPECT_EQ(Rows(), (TRows{{6, 3}, {5, 3}, {4, 3}, {3, 3}, {2, 3}, {1, 3}}));
  // A deletion and an insertion between filters.
  T->Locate("id", Variant(4), {});
  T->Delete();
  T->AppendRecord({0});
  Turn = 4;
  T->SetFilter("id < 3");
  EXPECT_EQ(Rows(), (TRows{{2, 4}, {1, 4}, {0, 4}}));
}
}  // namespace

namespace {
// Calculated fields are worked out anew after each filter however many rows were read since the last one
// (thousands, as an export or a loop of Next reads them), also after a row read was deleted.
TEST(MemTable, RowsReadThroughAreComputedAgainAfterEachFilter) {
  TStampTable Table;
  TMemTableEh* T = Table.T;
  int& Turn = Table.Turn;
  for (int I = 1; I <= 6000; ++I) T->AppendRecord({I});
  auto ReadThrough = [&] {
    Integer N = 0, Stale = 0;
    for (T->First(); !T->Eof(); T->Next(), ++N) Stale += T->FieldByName("stamp")->AsInteger() != Turn;
    EXPECT_EQ(Stale, 0) << "turn " << Turn;
    return N;
  };
  EXPECT_EQ(ReadThrough(), 6000);
  Turn = 2;
  T->SetFilter("id > 100");
  T->SetFiltered(true);
  EXPECT_EQ(ReadThrough(), 5900);
  ASSERT_TRUE(T->Locate("id", Variant(200), {}));
  T->Delete();
  Turn = 3;
  T->SetFiltered(false);
  EXPECT_EQ(ReadThrough(), 5999);
  Turn = 4;
  T->SetFilter("id <= 50");
  T->SetFiltered(true);
  EXPECT_EQ(ReadThrough(), 50);
  T->RecordsView()->CheckConsistency();
}
}  // namespace

namespace {
// LIKE filters read the texts the storage keeps of a field: every change of the stored records between two
// filters (an edit, a cancelled edit, an insertion, a deletion, a storage sort, a load, a value written
// straight into a record, a deletion kept in the change log) must show in the next filter, which passes the
// rows the expression passes. Texts whose case folding is not one plain character each (ß, İ, final sigma,
// the Kelvin sign, a letter outside the basic plane) must match as the expression matches them.
TEST(MemTable, DirectLikeFiltersFollowEveryChangeOfTheStoredTexts) {
  TFilterTable Table({{"name", ftWideString}, {"num", ftInteger}});
  TMemTableEh* T = Table.T;
  const char16_t* Names[] = {u"Петров",      u"ПЕТРОВА",     u"Иванов", u"иван", u"Straße",      u"STRASSE",
                             u"İstanbul",    u"istanbul",    u"ΟΔΟΣ",   u"οδος", u"\u212Aelvin", u"kelvin",
                             u"\U00010400x", u"\U00010428x", u"ив",     u"ана"};
  // Texts are laid one after another: "ив" and "ана" together hold "ван", which neither does.
  for (int I = 0; I < 34; ++I)
    T->AppendRecord({I % 11 == 10 ? Variant(Null()) : Variant(String(QString::fromUtf16(Names[I % 16]))), I});
  auto Rows = [&](const String& Filter) { return Table.Rows(Filter, "num"); };
  const char* Tests[] = {"name LIKE 'пет%'",
                         "name LIKE '%ван%'",
                         "name LIKE '%ß%'",
                         "name LIKE 'strasse'",
                         "name LIKE 'i%'",
                         "name LIKE '%ος'",
                         "name LIKE '%σ'",
                         "name LIKE 'k%'",
                         "name LIKE '%𐐨%'",
                         "name LIKE ''",
                         "name LIKE 'пет%' AND name LIKE '%ов'"};
  auto Same = [&](const char* Step) {
    for (bool CaseIns : {true, false}) {
      T->SetOptions(CaseIns ? TMemTableOptionsEh{mtoTextFieldsCaseInsensitive} : TMemTableOptionsEh{});
      for (const char* Test : Tests) {
        const String Direct = QString::fromUtf8(Test);
        SCOPED_TRACE(std::string(Step) + ": " + Test + (CaseIns ? " without case" : " with case"));
        ASSERT_EQ(Rows(Direct), Rows("(" + Direct + ") OR (" + Direct + ")"));
      }
    }
    T->SetOptions({mtoTextFieldsCaseInsensitive});
  };
  Same("as loaded");
  const std::vector<Integer> Before = Rows("name LIKE 'пет%'");
  ASSERT_FALSE(Before.empty());
  auto Go = [&](int Num) { ASSERT_TRUE(T->Locate("num", Variant(Num), {})); };
  // An edit: a row begins to pass, another stops.
  Go(2);
  T->Edit();
  T->FieldByName("name")->SetAsString("петушков");
  T->Post();
  Go(0);
  T->Edit();
  T->FieldByName("name")->SetAsString("Сидоров");
  T->Post();
  EXPECT_NE(Rows("name LIKE 'пет%'"), Before);
  Same("edited");
  // A cancelled edit leaves the text as it was.
  const std::vector<Integer> Edited = Rows("name LIKE 'пет%'");
  Go(1);
  T->Edit();
  T->FieldByName("name")->SetAsString("Иванова");
  T->Cancel();
  EXPECT_EQ(Rows("name LIKE 'пет%'"), Edited);
  Same("edit cancelled");
  // Insertions in the middle and at the end, a deletion.
  Go(5);
  T->Insert();
  T->FieldByName("name")->SetAsString("Петренко");
  T->FieldByName("num")->SetAsInteger(100);
  T->Post();
  T->AppendRecord({Variant(String("ПЕТЬКА")), 101});
  Go(14);
  T->Delete();
  Same("inserted and deleted");
  // The storage sorted: the texts change places.
  T->SortByFields("name DESC");
  Same("storage sorted");
  // A value written into a stored record without the table knowing: the next filter still sees it.
  T->MemTableData()->RecordsList()->Rec(0)->Data()[0] = Variant(String("пётр"));
  T->MemTableData()->RecordsList()->Rec(1)->Data()[0] = Variant(String("петр"));
  Same("written into the record");
  // With cached updates a deleted record stays stored, marked so, and no longer passes; taken back, it does.
  T->SetCachedUpdates(true);
  const std::vector<Integer> Kept = Rows("name LIKE 'пет%'");
  ASSERT_FALSE(Kept.empty());
  Go(Kept.front());
  T->Delete();
  EXPECT_EQ(Rows("name LIKE 'пет%'"), std::vector<Integer>(Kept.begin() + 1, Kept.end()));
  Same("deleted with cached updates");
  T->CancelUpdates();
  EXPECT_EQ(Rows("name LIKE 'пет%'"), Kept);
  T->SetCachedUpdates(false);
  // A load of other records in their place.
  TFilterTable Source({{"name", ftWideString}, {"num", ftInteger}});
  TMemTableEh* Src = Source.T;
  for (int I = 0; I < 12; ++I) Src->AppendRecord({Variant(String(QString::fromUtf16(Names[(I * 5) % 16]))), 200 + I});
  T->LoadFromMemTableEh(Src, -1, lmCopy, {});
  EXPECT_EQ(T->RecordCount(), 12);
  Same("loaded anew");
}
}  // namespace

namespace {
// Tests of numbers, dates and texts joined by AND, OR and NOT run on the stored values: they must pass the
// rows the expression passes when it is read the general way (the same filter with a text equality joined by
// OR, which no record meets), with Nulls, values on the bounds, a wide integer field (tested on the record),
// and after edits that keep a text's length, change it, or make a value Null.
TEST(MemTable, JoinedFiltersOnStoredValuesPassTheRowsTheExpressionPasses) {
  TFilterTable Table(
      {{"name", ftWideString}, {"num", ftInteger}, {"amount", ftFloat}, {"big", ftLargeint}, {"day", ftDate}});
  TMemTableEh* T = Table.T;
  const char16_t* Names[] = {u"Петров А.В. 1234", u"иванова е.н.", u"ПЕТРЕНКО", u"Сидоров", u"пётр", u"Иван"};
  for (int I = 0; I < 60; ++I)
    T->AppendRecord({I % 11 == 4 ? Variant(Null()) : Variant(String(QString::fromUtf16(Names[I % 6]))),
                     I % 7 == 3 ? Variant(Null()) : Variant((I * 37) % 100),
                     I % 9 == 5 ? Variant(Null()) : Variant(double(I % 10) / 4),
                     I % 8 == 1 ? Variant(Null()) : Variant(Int64(I) * 1000000000LL),
                     I % 10 == 6 ? Variant(Null()) : Variant(EncodeDate(2027, 1, Word(1 + I % 28)))});
  T->SetOptions({mtoTextFieldsCaseInsensitive});
  auto Rows = [&](const String& Filter) { return Table.Rows(Filter); };
  const char* Tests[] = {"num > 50",
                         "num >= 50",
                         "num < 50",
                         "num <= 11",
                         "num = 74",
                         "num <> 74",
                         "50 < num",
                         "amount > 1.25",
                         "amount <= 1.25",
                         "big > 30000000000",
                         "day >= '10.01.2027'",
                         "day < '10.01.2027'",
                         "name LIKE 'пет%' OR num > 50",
                         "name LIKE '%ван%' OR num > 90 OR amount = 0.5",
                         "NOT (num < 50) AND name LIKE '%ов%'",
                         "NOT (name LIKE 'пет%' OR num > 50)",
                         "(num > 20 AND num < 60) OR (amount >= 2 AND day > '20.01.2027')"};
  auto Same = [&](const char* Step) {
    for (const char* Test : Tests) {
      const String Fast = QString::fromUtf8(Test);
      SCOPED_TRACE(std::string(Step) + ": " + Test);
      ASSERT_EQ(Rows(Fast), Rows("(" + Fast + ") OR name = '~'"));
    }
  };
  Same("as loaded");
  EXPECT_EQ(Rows("num = 74").size(), 1u);
  EXPECT_FALSE(Rows("num <= 11").empty());
  EXPECT_FALSE(Rows("NOT (name LIKE 'пет%' OR num > 50)").empty());
  auto Edit = [&](Integer RecNo, const char* Field, const Variant& Value) {
    T->SetRecNo(RecNo);
    T->Edit();
    T->FieldByName(Field)->SetValue(Value);
    T->Post();
  };
  // The same length, another length, a Null, a number made Null and back, a date moved.
  Edit(1, "name", Variant(String("Петрова А.В. 123")));
  Edit(2, "name", Variant(String("петрищев")));
  Edit(3, "name", Variant(String("Сидоров")));
  Edit(8, "name", Null());
  Edit(5, "name", Variant(String("иВАНОВ")));
  Edit(6, "num", Null());
  Edit(4, "num", Variant(Integer(99)));
  Edit(7, "amount", Variant(2.5));
  Edit(9, "day", Variant(EncodeDate(2027, 1, 27)));
  Same("edited");
  // A text edited to one that no longer holds what the kept one did.
  Edit(2, "name", Variant(String("Сидоров")));
  Same("edited again");
  EXPECT_EQ(Rows("name LIKE '%ван%'"), Rows("(name LIKE '%ван%') OR name = '~'"));
  // Deleted with cached updates: kept in the storage, no longer passing.
  T->SetCachedUpdates(true);
  const std::vector<Integer> Before = Rows("num > 50");
  ASSERT_FALSE(Before.empty());
  T->SetFiltered(true);
  T->First();
  T->Delete();
  T->SetFiltered(false);
  EXPECT_EQ(Rows("num > 50").size(), Before.size() - 1);
  Same("deleted with cached updates");
}
}  // namespace

namespace {
// A unit folded as Qt folds it alone (surrogates stay): what the table the run is folded with must hold.
int QtFold(char16_t U) { return QChar::isSurrogate(U) ? U : int(QChar::toCaseFolded(char32_t(U))); }

// Folding a run of texts at once folds every UTF-16 unit as Qt folds it alone, and so does the one-unit fold.
TEST(MemTable, FoldingARunOfTextsFoldsEachUnitAsAlone) {
  std::vector<char16_t> Units(0x10000);
  for (size_t U = 0; U < Units.size(); ++U) Units[U] = char16_t(U);
  std::vector<char16_t> Run = Units;
  TFieldTextsEh::FoldRun(Run.data(), Run.size());
  for (size_t I = 0; I < Units.size(); ++I) {
    ASSERT_EQ(int(Run[I]), QtFold(Units[I])) << "unit " << std::hex << int(Units[I]);
    ASSERT_EQ(int(TFieldTextsEh::Fold(Units[I])), QtFold(Units[I])) << "unit " << std::hex << int(Units[I]);
  }
}

// Texts as the shop writes them, drawn from a seed: names and numbers with "№", "Ё", Latin grades, digits and
// every Cyrillic letter, in mixed case. Each folds unit by unit as Qt folds it, and LIKE filters without case
// keep exactly the rows whose texts start with (or hold) the pattern in any case, and leave out all others.
TEST(MemTable, ShopTextsFoldAndFilterAsTheirUnitsFoldAlone) {
  const unsigned Seed = 20261217;
  std::mt19937 Rng(Seed);
  auto Unit = [&]() -> char16_t {
    switch (Rng() % 6) {
      case 0: return char16_t(0x400 + Rng() % 0x100);  // any Cyrillic letter, old ones included
      case 1: return char16_t((Rng() % 2 ? u'a' : u'A') + Rng() % 26);
      case 2: return char16_t(u'0' + Rng() % 10);
      case 3: return u"№ЁёЙй .-«»—"[Rng() % 11];
      default: return char16_t((Rng() % 2 ? u'а' : u'А') + Rng() % 32);
    }
  };
  TFilterTable Table({{"id", ftInteger}, {"name", ftWideString}});
  TMemTableEh* T = Table.T;
  T->SetOptions({mtoTextFieldsCaseInsensitive});
  std::vector<String> Texts;
  for (int I = 0; I < 3000; ++I) {
    String S;
    for (unsigned K = Rng() % 30; K > 0; --K) S += QChar(Unit());
    Texts.push_back(S);
    std::vector<char16_t> Run(S.utf16(), S.utf16() + S.size());
    TFieldTextsEh::FoldRun(Run.data(), Run.size());
    for (qsizetype K = 0; K < S.size(); ++K)
      ASSERT_EQ(int(Run[size_t(K)]), QtFold(S[K].unicode())) << "seed " << Seed << ", text " << S.toStdString();
    T->AppendRecord({I + 1, Variant(S)});
  }
  for (int P = 0; P < 40; ++P) {
    // A piece of some text, each unit turned to upper or lower case.
    const String& From = Texts[Rng() % Texts.size()];
    const qsizetype At = P % 2 && From.size() > 3 ? qsizetype(Rng() % (From.size() - 3)) : 0;
    String Piece = From.mid(At, 1 + Rng() % 3);
    for (QChar& C : Piece) C = Rng() % 2 ? C.toUpper() : C.toLower();
    const bool Prefix = P % 2 == 0;
    std::vector<Integer> Expected;
    for (size_t I = 0; I < Texts.size(); ++I)
      if (Prefix ? Texts[I].startsWith(Piece, Qt::CaseInsensitive) : Texts[I].contains(Piece, Qt::CaseInsensitive))
        Expected.push_back(Integer(I) + 1);
    const String Filter = "name LIKE '" + String(Prefix ? "" : "%") + Piece + "%'";
    ASSERT_EQ(Table.Rows(Filter, "id"), Expected) << "seed " << Seed << ", " << Filter.toStdString();
  }
}
}  // namespace

namespace {
// The texts and numbers of the fields are kept from the first record on, each record's as it is appended:
// records appended after a filter (with the table's own append, and filled before they are put in the list,
// as a load fills them), edits of the first and last record between appends, and a text folded without
// case after its field was filtered with case must give the rows the expression gives.
TEST(MemTable, FiltersOnValuesKeptSinceTheFirstRecordFollowAppendsAndEdits) {
  TFilterTable Table({{"name", ftWideString}, {"num", ftInteger}, {"day", ftDate}});
  TMemTableEh* T = Table.T;
  const char16_t* Names[] = {u"Петров А.В. 1234", u"иванова е.н. 77", u"ПЁТР", u"Ёлкин", u"Straße", u"\U00010400x",
                             u"ЏЕРЕЛО", u"петухов"};
  int Next = 0;
  auto Row = [&](int I) -> std::vector<Variant> {
    return {I % 9 == 4 ? Variant(Null()) : Variant(String(QString::fromUtf16(Names[I % 8]))),
            I % 7 == 3 ? Variant(Null()) : Variant((I * 37) % 100),
            I % 10 == 6 ? Variant(Null()) : Variant(EncodeDate(2027, 1, Word(1 + I % 28)))};
  };
  auto Append = [&](int Count) {
    for (int K = 0; K < Count; ++K) {
      const std::vector<Variant> V = Row(Next++);
      T->AppendRecord({V[0], V[1], V[2]});
    }
  };
  auto Fetch = [&](int Count) {
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (int K = 0; K < Count; ++K) {
      const std::vector<Variant> V = Row(Next++);
      TMemoryRecordEh* M = RL->NewRecord();
      for (size_t F = 0; F < V.size(); ++F) M->Data()[F] = V[F];
      RL->FetchRecord(M);
    }
    T->Refresh();
  };
  auto Rows = [&](const String& Filter) { return Table.Rows(Filter); };
  const char* Tests[] = {"num > 50", "day >= '10.01.2027'", "name LIKE 'пет%' OR num > 50", "name LIKE '%ёл%'",
                         "NOT (name LIKE '%ер%') AND num < 30"};
  auto Same = [&](const char* Step, bool CaseIns) {
    T->SetOptions(CaseIns ? TMemTableOptionsEh{mtoTextFieldsCaseInsensitive} : TMemTableOptionsEh{});
    for (const char* Test : Tests) {
      const String Fast = QString::fromUtf8(Test);
      SCOPED_TRACE(std::string(Step) + ": " + Test + (CaseIns ? " without case" : " with case"));
      ASSERT_EQ(Rows(Fast), Rows("(" + Fast + ") OR name = '~'"));
    }
  };
  auto Edit = [&](Integer RecNo, const Variant& Name, const Variant& Num) {
    T->SetRecNo(RecNo);
    T->Edit();
    T->FieldByName("name")->SetValue(Name);
    T->FieldByName("num")->SetValue(Num);
    T->Post();
  };
  Fetch(40);
  Same("fetched", true);
  EXPECT_FALSE(Rows("name LIKE 'пет%' OR num > 50").empty());
  EXPECT_FALSE(Rows("name LIKE '%ёл%'").empty());
  Append(15);
  Edit(1, Variant(String("Петрищев")), Variant(Integer(99)));
  Fetch(10);
  Edit(T->RecordCount(), Variant(String("ёлка")), Null());
  Same("appended and edited", true);
  Append(5);
  Edit(1, Null(), Variant(Integer(1)));
  Same("appended after a filter with case", false);
  Fetch(7);
  Same("fetched after a filter with case", true);
  EXPECT_EQ(T->RecordCount(), 77);
}
}  // namespace

namespace {
// Switching a filter off shows the rows of all records kept from before it when nothing changed in between:
// the rows must be those a refilter shows after records are added, edited and deleted under the filter,
// while a handler, an extra filter or the status filter still filters, under a sort order, and the
// calculated fields are computed anew.
TEST(MemTable, SwitchingAFilterOffShowsTheRowsARefilterShows) {
  TStampTable Table;
  TMemTableEh* T = Table.T;
  int& Turn = Table.Turn;
  std::vector<Integer> Model;
  for (int I = 1; I <= 30; ++I) {
    T->AppendRecord({I});
    Model.push_back(I);
  }
  auto Ids = [&] {
    std::vector<Integer> R;
    for (T->First(); !T->Eof(); T->Next()) {
      R.push_back(T->FieldByName("id")->AsInteger());
      EXPECT_EQ(T->FieldByName("stamp")->AsInteger(), Turn);
    }
    T->RecordsView()->CheckConsistency();
    return R;
  };
  auto Where = [&](auto Keep) {
    std::vector<Integer> R;
    for (Integer X : Model)
      if (Keep(X)) R.push_back(X);
    return R;
  };
  auto On = [&](const char* Filter) {
    T->SetFilter(Filter);
    T->SetFiltered(true);
  };
  EXPECT_EQ(Ids(), Model);
  On("id > 10");
  EXPECT_EQ(Ids(), Where([](Integer X) { return X > 10; }));
  Turn = 2;
  T->SetFiltered(false);
  EXPECT_EQ(Ids(), Model);
  // Records added, edited and deleted under the filter.
  On("id > 10");
  T->AppendRecord({100});
  T->AppendRecord({5});
  ASSERT_TRUE(T->Locate("id", Variant(20), {}));
  T->Edit();
  T->FieldByName("id")->SetAsInteger(21000);
  T->Post();
  ASSERT_TRUE(T->Locate("id", Variant(12), {}));
  T->Delete();
  Model.push_back(100);
  Model.push_back(5);
  *std::find(Model.begin(), Model.end(), 20) = 21000;
  Model.erase(std::find(Model.begin(), Model.end(), 12));
  Turn = 3;
  T->SetFiltered(false);
  EXPECT_EQ(Ids(), Model);
  // As many records deleted as added under the filter.
  On("id > 10");
  ASSERT_TRUE(T->Locate("id", Variant(13), {}));
  T->Delete();
  T->AppendRecord({7});
  Model.erase(std::find(Model.begin(), Model.end(), 13));
  Model.push_back(7);
  T->SetFiltered(false);
  EXPECT_EQ(Ids(), Model);
  // Records only edited in their place, under the filter and before it: the rows are kept, and show the new
  // values and calculated fields.
  for (const bool Before : {false, true}) {
    if (Before) {
      ASSERT_TRUE(T->Locate("id", Variant(3), {}));
      T->Edit();
      T->FieldByName("id")->SetAsInteger(3000);
      T->Post();
      *std::find(Model.begin(), Model.end(), 3) = 3000;
    }
    On("id > 10");
    ASSERT_TRUE(T->Locate("id", Variant(Before ? 3000 : 21000), {}));
    T->Edit();
    T->FieldByName("id")->SetAsInteger(Before ? 4 : 22000);
    T->Post();
    *std::find(Model.begin(), Model.end(), Before ? 3000 : 21000) = Before ? 4 : 22000;
    EXPECT_EQ(Ids(), Where([](Integer X) { return X > 10; }));
    Turn = Before ? 5 : 4;
    T->SetFiltered(false);
    EXPECT_EQ(Ids(), Model);
  }
  // A handler that still filters when the text is gone, and then no longer does.
  On("id > 10");
  T->OnFilterRecord = [](TDataSet* DS, bool& Accept) { Accept = DS->FieldByName("id")->AsInteger() % 2 == 0; };
  T->SetFilter("");
  EXPECT_EQ(Ids(), Where([](Integer X) { return X % 2 == 0; }));
  T->SetFiltered(false);
  EXPECT_EQ(Ids(), Model);
  T->OnFilterRecord = nullptr;
  // An extra filter stays on when the data set's filter goes.
  On("id > 10");
  TMemTableFilterItemEh* Extra = T->AddExtraFilter("id < 8", nullptr);
  EXPECT_EQ(Ids(), std::vector<Integer>());
  T->SetFiltered(false);
  EXPECT_EQ(Ids(), Where([](Integer X) { return X < 8; }));
  EXPECT_TRUE(T->DeleteExtraFilter(Extra));
  EXPECT_EQ(Ids(), Model);
  // Under a sort order.
  T->SetSortOrder("id DESC");
  On("id > 10");
  T->SetFiltered(false);
  std::vector<Integer> Desc = Model;
  std::sort(Desc.rbegin(), Desc.rend());
  EXPECT_EQ(Ids(), Desc);
  T->SetSortOrder("");
  EXPECT_EQ(Ids(), Model);
  // With cached updates a record deleted under the filter stays stored and is left out after it.
  T->SetCachedUpdates(true);
  On("id > 10");
  ASSERT_TRUE(T->Locate("id", Variant(15), {}));
  T->Delete();
  Model.erase(std::find(Model.begin(), Model.end(), 15));
  T->SetFiltered(false);
  EXPECT_EQ(Ids(), Model);
  // The status filter changed under the filter: the deleted record shows again.
  On("id > 10");
  T->SetStatusFilter({usUnmodified, usModified, usInserted, usDeleted});
  T->SetFiltered(false);
  EXPECT_EQ(Ids().size(), Model.size() + 1);
  // And back: the rows of all records shown with the deleted one are not those shown without it.
  On("id > 10");
  T->SetStatusFilter({usUnmodified, usModified, usInserted});
  T->SetFiltered(false);
  EXPECT_EQ(Ids(), Model);
  // Without modified records shown, a record edited under the filter (or before it) leaves the rows of all.
  T->MergeChangeLog();
  T->SetStatusFilter({usUnmodified, usInserted});
  for (const bool Before : {false, true}) {
    if (Before) {
      ASSERT_TRUE(T->Locate("id", Variant(4), {}));
      T->Edit();
      T->FieldByName("id")->SetAsInteger(6);
      T->Post();
    }
    On("id > 10");
    if (!Before) {
      ASSERT_TRUE(T->Locate("id", Variant(22000), {}));
      T->Edit();
      T->FieldByName("id")->SetAsInteger(23000);
      T->Post();
    }
    Model.erase(std::find(Model.begin(), Model.end(), Before ? 4 : 22000));
    T->SetFiltered(false);
    EXPECT_EQ(Ids(), Model);
  }
}

// Refilter after refilter: each shows the rows its filter lets through, also once the view's turns of rows have
// come round (every 255 refreshes) to the turn in which rows left out since were last shown.
TEST(MemTable, RowsStayRightThroughManyRefilters) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->CreateDataSet();
  for (int I = 1; I <= 20; ++I) T->AppendRecord({I});
  struct TCase {
    const char* Filter;
    std::function<bool(Integer)> Keep;
  };
  auto Check = [&](const TCase& C, int Turn) {
    T->SetFilter(C.Filter);
    T->SetFiltered(*C.Filter != 0);
    std::vector<Integer> Want, Got;
    for (Integer X = 1; X <= 20; ++X)
      if (C.Keep(X)) Want.push_back(X);
    for (T->First(); !T->Eof(); T->Next()) Got.push_back(T->FieldByName("id")->AsInteger());
    ASSERT_EQ(Got, Want) << "refilter " << Turn << " by \"" << C.Filter << "\"";
    T->RecordsView()->CheckConsistency();
  };
  // The first three rows shown once, then left out by 600 refilters.
  Check({"id <= 3", [](Integer X) { return X <= 3; }}, 0);
  const TCase LeaveOut[] = {
      {"id > 10", [](Integer X) { return X > 10; }},
      {"id > 15", [](Integer X) { return X > 15; }},
      {"id = 20", [](Integer X) { return X == 20; }},
  };
  for (int Turn = 1; Turn <= 600; ++Turn) Check(LeaveOut[size_t(Turn % 3)], Turn);
  // Filters of every kind in turn, the data set's filter on and off among them.
  const TCase Mixed[] = {
      {"id > 10", [](Integer X) { return X > 10; }},
      {"id <= 3", [](Integer X) { return X <= 3; }},
      {"", [](Integer) { return true; }},
      {"id > 5 AND id < 15", [](Integer X) { return X > 5 && X < 15; }},
      {"id > 0", [](Integer) { return true; }},
      {"id = 7", [](Integer X) { return X == 7; }},
  };
  for (int Turn = 601; Turn <= 1200; ++Turn) Check(Mixed[size_t(Turn / 50 % 2 ? Turn % 3 : Turn % 6)], Turn);
}

// A filter that every record passes shows them all, in storage order, whatever changed since the rows of all
// records were last shown: nothing, records edited in place, as many deleted as appended, a status filter.
TEST(MemTable, AFilterThatEveryRecordPassesShowsThemAll) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->CreateDataSet();
  std::vector<Integer> Model;
  for (int I = 1; I <= 40; ++I) {
    T->AppendRecord({I});
    Model.push_back(I);
  }
  auto Ids = [&] {
    std::vector<Integer> R;
    for (T->First(); !T->Eof(); T->Next()) R.push_back(T->FieldByName("id")->AsInteger());
    T->RecordsView()->CheckConsistency();
    return R;
  };
  auto Filter = [&](const char* Text) {
    T->SetFilter(Text);
    T->SetFiltered(true);
  };
  auto Set = [&](Integer From, Integer To) {
    ASSERT_TRUE(T->Locate("id", Variant(From), {}));
    T->Edit();
    T->FieldByName("id")->SetAsInteger(To);
    T->Post();
    *std::find(Model.begin(), Model.end(), From) = To;
  };
  struct TCase {
    const char* Name;
    std::function<void()> UnderFilter;
  };
  const TCase Cases[] = {
      {"nothing changed", [] {}},
      {"a record edited in place", [&] { Set(25, 2500); }},
      {"a record appended",
       [&] {
         T->AppendRecord({2});
         Model.push_back(2);
       }},
      {"one deleted, one appended",
       [&] {
         ASSERT_TRUE(T->Locate("id", Variant(30), {}));
         T->Delete();
         Model.erase(std::find(Model.begin(), Model.end(), 30));
         T->AppendRecord({3});
         Model.push_back(3);
       }},
      {"a record moved", [&] {
         T->SetFiltered(false);
         const Integer From = Integer(std::find(Model.begin(), Model.end(), 5) - Model.begin());
         ASSERT_TRUE(T->MoveRecord(From, 0, 0, false));
         Model.erase(std::find(Model.begin(), Model.end(), 5));
         Model.insert(Model.begin(), 5);
         Filter("id > 10");
       }},
  };
  EXPECT_EQ(Ids(), Model);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    Filter("id > 10");
    C.UnderFilter();
    Filter("id > -1000");
    EXPECT_EQ(Ids(), Model);
    // The same rows again, then a filter that leaves some out, then none.
    Filter("id <> -5");
    EXPECT_EQ(Ids(), Model);
    Filter("id > 10");
    std::vector<Integer> Big;
    std::copy_if(Model.begin(), Model.end(), std::back_inserter(Big), [](Integer X) { return X > 10; });
    EXPECT_EQ(Ids(), Big);
    T->SetFiltered(false);
    EXPECT_EQ(Ids(), Model);
  }
  // A record deleted under cached updates, shown again by the status filter while a filter passes all.
  T->SetCachedUpdates(true);
  Filter("id > 10");
  ASSERT_TRUE(T->Locate("id", Variant(15), {}));
  T->Delete();
  Filter("id > -1000");
  Model.erase(std::find(Model.begin(), Model.end(), 15));
  EXPECT_EQ(Ids(), Model);
  T->SetStatusFilter({usUnmodified, usModified, usInserted, usDeleted});
  EXPECT_EQ(Ids().size(), Model.size() + 1);
  T->SetStatusFilter({usUnmodified, usModified, usInserted});
  EXPECT_EQ(Ids(), Model);
}
}  // namespace

namespace {
// The row list refilled in bulk is a sound counted tree that single-row inserts and erases keep sound, and
// a refill after them takes the memory it had.
TEST(MemTable, RowListRefilledInBulkTakesSingleRowChanges) {
  TCountedListEh<int> List;
  std::vector<int> Model;
  std::mt19937 Rng(7);
  for (size_t Count : {size_t(0), size_t(1), size_t(2), size_t(1000), size_t(37)}) {
    Model.resize(Count);
    std::iota(Model.begin(), Model.end(), 0);
    std::vector<int> Values = Model;
    std::vector<std::pair<int, TCountedListEh<int>::Handle>> Placed;
    List.assign(std::move(Values), [&](int V, TCountedListEh<int>::Handle H) { Placed.emplace_back(V, H); });
    ASSERT_EQ(List.check(), "") << Count;
    ASSERT_EQ(List.to_vector(), Model);
    for (const auto& [V, H] : Placed) ASSERT_EQ(TCountedListEh<int>::position(H), size_t(V));
    // Positions asked for in any order, before a single-row change: the element and its place agree.
    std::vector<size_t> Asked(Count);
    std::iota(Asked.begin(), Asked.end(), size_t(0));
    std::shuffle(Asked.begin(), Asked.end(), Rng);
    for (const size_t P : Asked) {
      ASSERT_EQ(List.node_at(P)->Value, Model[P]) << Count << " at " << P;
      ASSERT_EQ(TCountedListEh<int>::position(List.node_at(P)), P) << Count << " at " << P;
    }
    for (int Step = 0; Step < 300; ++Step) {
      if (Model.empty() || Rng() % 2) {
        const size_t At = Rng() % (Model.size() + 1);
        List.insert(At, 10000 + Step);
        Model.insert(Model.begin() + std::ptrdiff_t(At), 10000 + Step);
      } else {
        const size_t At = Rng() % Model.size();
        List.erase_at(At);
        Model.erase(Model.begin() + std::ptrdiff_t(At));
      }
      ASSERT_EQ(List.check(), "") << Count << " step " << Step;
    }
    ASSERT_EQ(List.to_vector(), Model);
  }
}

// A list filled flat (its nodes made when first needed), in one step or element by element from empty, answers
// as the same list filled with nodes, before and after the changes that make its nodes; a flat fill hands back
// the memory of the elements it held flat; a list with nodes takes no element flat.
TEST(MemTable, RowListFilledFlatAnswersAsFilledWithNodes) {
  std::mt19937 Rng(13);
  enum TFirstChange { ByInsert, ByErase, ByHandle, ByReorder, BySwap };
  for (const size_t Count : {size_t(0), size_t(1), size_t(2), size_t(37), size_t(1000)}) {
    for (const TFirstChange First : {ByInsert, ByErase, ByHandle, ByReorder, BySwap}) {
      for (const bool ByAppend : {false, true}) {
        const std::string Case = std::to_string(Count) + " elements, first change " + std::to_string(First) +
                                 (ByAppend ? ", appended" : ", in one step");
        std::vector<int> Model(Count);
        for (size_t I = 0; I < Count; ++I) Model[I] = int(3 * I);
        TCountedListEh<int> Flat, Plain;
        std::vector<int> Values = Model;
        if (ByAppend) {
          // From a list emptied after it had nodes, as a view's rows are before a fetch appends to them.
          Flat.assign(std::vector<int>{4, 5});
          Flat.reset();
          for (const int V : Model) ASSERT_TRUE(Flat.append_flat(V)) << Case;
          Values.clear();
        } else {
          Flat.assign_flat(Values);
        }
        Plain.assign(std::vector<int>(Model));
        if (Count > 0) {
          ASSERT_FALSE(Plain.append_flat(-1)) << Case;
          ASSERT_EQ(Plain.to_vector(), Model) << Case;
        }
        ASSERT_TRUE(Values.empty()) << Case;
        ASSERT_EQ(Flat.size(), Count) << Case;
        ASSERT_EQ(Flat.to_vector(), Model) << Case;
        // Read without nodes: every position and a search for every place (between, on and past the elements).
        for (size_t P = 0; P < Count; ++P) ASSERT_EQ(Flat.at(P), Plain.at(P)) << Case << " at " << P;
        EXPECT_THROW(Flat.at(Count), std::out_of_range) << Case;
        for (int Sought = -1; Sought <= int(3 * Count) + 1; ++Sought)
          ASSERT_EQ(Flat.lower_bound([Sought](int V) { return V < Sought; }), Plain.lower_bound([Sought](int V) {
            return V < Sought;
          })) << Case
              << " sought " << Sought;
        ASSERT_TRUE(Flat.flat() || (ByAppend && Count == 0)) << Case;
        TCountedListEh<int> Other;
        switch (First) {
          case ByInsert: {
            const size_t At = Rng() % (Count + 1);
            Flat.insert(At, -5);
            Plain.insert(At, -5);
            break;
          }
          case ByErase:
            if (Count == 0) continue;
            Flat.erase_at(Count / 2);
            Plain.erase_at(Count / 2);
            break;
          case ByHandle:
            if (Count == 0) continue;
            ASSERT_EQ(TCountedListEh<int>::position(Flat.node_at(Count - 1)), Count - 1) << Case;
            ASSERT_EQ(TCountedListEh<int>::position(Flat.last()), Count - 1) << Case;
            break;
          case ByReorder: {
            std::vector<int> Shuffled = Flat.to_vector();
            std::shuffle(Shuffled.begin(), Shuffled.end(), Rng);
            Flat.reorder(std::vector<int>(Shuffled), [](int, TCountedListEh<int>::Handle) {});
            Plain.reorder(std::move(Shuffled), [](int, TCountedListEh<int>::Handle) {});
            break;
          }
          case BySwap:
            // The flat elements go with the swap; the list left behind holds the other's.
            Other.assign(std::vector<int>{7, 8});
            Flat.swap(Other);
            ASSERT_EQ(Flat.to_vector(), (std::vector<int>{7, 8})) << Case;
            ASSERT_EQ(Other.to_vector(), Model) << Case;
            Flat.swap(Other);
            break;
        }
        ASSERT_EQ(Flat.check(), "") << Case;
        ASSERT_EQ(Flat.to_vector(), Plain.to_vector()) << Case;
        for (size_t P = 0; P < Flat.size(); ++P) {
          ASSERT_EQ(Flat.at(P), Plain.at(P)) << Case << " at " << P;
          ASSERT_EQ(TCountedListEh<int>::position(Flat.node_at(P)), P) << Case << " at " << P;
        }
        // Emptied, it is filled flat again with the memory it held: the caller gets that back.
        Flat.reset();
        ASSERT_EQ(Flat.size(), 0u) << Case;
        std::vector<int> Again{1, 2, 3};
        Flat.assign_flat(Again);
        ASSERT_EQ(Flat.to_vector(), (std::vector<int>{1, 2, 3})) << Case;
        ASSERT_TRUE(Again.empty()) << Case;
      }
    }
  }
}

// Rows reordered in place, as a sort does, both in a list just filled in bulk and in one changed row by row
// since: each element lands at its new position and is told the node it now holds.
TEST(MemTable, RowListReorderedInPlaceTellsEachElementItsNode) {
  std::mt19937 Rng(11);
  for (size_t Count : {size_t(0), size_t(1), size_t(2), size_t(37), size_t(5000)}) {
    for (const bool ChangedSince : {false, true}) {
      TCountedListEh<int> List;
      std::vector<int> Model(Count);
      std::iota(Model.begin(), Model.end(), 0);
      List.assign(std::vector<int>(Model));
      for (int Step = 0; ChangedSince && Step < 50; ++Step) {
        const size_t At = Rng() % (Model.size() + 1);
        List.insert(At, 10000 + Step);
        Model.insert(Model.begin() + std::ptrdiff_t(At), 10000 + Step);
        if (Step % 3 == 0) {
          const size_t Gone = Rng() % Model.size();
          List.erase_at(Gone);
          Model.erase(Model.begin() + std::ptrdiff_t(Gone));
        }
      }
      std::shuffle(Model.begin(), Model.end(), Rng);
      std::vector<std::pair<int, TCountedListEh<int>::Handle>> Placed;
      List.reorder_by([&](size_t I) { return Model[I]; },
                      [&](size_t I, TCountedListEh<int>::Handle H) { Placed.emplace_back(Model[I], H); },
                      [](size_t) -> const void* { return nullptr; });
      ASSERT_EQ(List.check(), "") << Count;
      ASSERT_EQ(List.to_vector(), Model) << Count << (ChangedSince ? " changed" : " filled");
      ASSERT_EQ(Placed.size(), Model.size());
      for (size_t P = 0; P < Placed.size(); ++P) {
        ASSERT_EQ(Placed[P].first, Model[P]);
        ASSERT_EQ(TCountedListEh<int>::position(Placed[P].second), P) << Count << " at " << P;
        ASSERT_EQ(Placed[P].second->Value, Model[P]);
      }
    }
  }
}
}  // namespace

namespace {
// A new row starts with every field empty, whatever the buffers held before: the values of a row posted or
// cancelled just before must not come back in the next insert, nor be stored with it.
TEST(MemTable, ANewRowStartsEmpty) {
  struct TCase {
    const char* Name;
    std::function<void(TMemTableEh*)> Before;
  };
  const TCase Cases[] = {
      {"after a posted append",
       [](TMemTableEh* T) {
         T->Append();
         T->FieldByName("id")->SetAsInteger(1);
         T->FieldByName("name")->SetAsString("Петров");
         T->FieldByName("qty")->SetAsFloat(2.5);
         T->Post();
       }},
      {"after a cancelled append",
       [](TMemTableEh* T) {
         T->AppendRecord({1, "Иванов", 4.0});
         T->Append();
         T->FieldByName("id")->SetAsInteger(9);
         T->FieldByName("name")->SetAsString("Сидоров");
         T->FieldByName("qty")->SetAsFloat(7.5);
         T->Cancel();
       }},
      {"after an edit",
       [](TMemTableEh* T) {
         T->AppendRecord({1, "Иванов", 4.0});
         T->Edit();
         T->FieldByName("name")->SetAsString("Ёлкин");
         T->Post();
       }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TComponent Owner(nullptr);
    auto* T = new TMemTableEh(&Owner);
    T->FieldDefs()->Add("id", ftInteger);
    T->FieldDefs()->Add("name", ftWideString, 40);
    T->FieldDefs()->Add("qty", ftFloat);
    T->CreateDataSet();
    C.Before(T);
    for (const char* How : {"append", "insert"}) {
      SCOPED_TRACE(How);
      if (*How == 'a')
        T->Append();
      else
        T->Insert();
      EXPECT_TRUE(T->FieldByName("name")->IsNull());
      EXPECT_TRUE(T->FieldByName("qty")->IsNull());
      T->FieldByName("id")->SetAsInteger(*How == 'a' ? 100 : 200);
      T->Post();
      ASSERT_TRUE(T->Locate("id", *How == 'a' ? 100 : 200, {}));
      EXPECT_TRUE(T->FieldByName("name")->IsNull());
      EXPECT_TRUE(T->FieldByName("qty")->IsNull());
    }
    T->RecordsView()->CheckConsistency();
  }
}

// Internal-calculated fields are computed when a record is stored and kept in it, each in its own place: read
// back, sorted and filtered on like data fields, and the data fields beside them keep their values.
TEST(MemTable, InternalCalculatedFieldsAreKeptInTheirOwnPlace) {
  // The computed field among the data fields, and last of all.
  for (const bool Last : {false, true}) {
    SCOPED_TRACE(Last ? "last field" : "middle field");
    TComponent Owner(nullptr);
    auto* T = new TMemTableEh(&Owner);
    auto Add = [&](TField* F, const char* Name, TFieldKind Kind) {
      F->SetFieldName(Name);
      F->SetFieldKind(Kind);
      F->SetDataSet(T);
    };
    Add(new TIntegerField(T), "id", fkData);
    if (!Last) Add(new TIntegerField(T), "total", fkInternalCalc);
    Add(new TIntegerField(T), "qty", fkData);
    if (Last) Add(new TIntegerField(T), "total", fkInternalCalc);
    T->OnCalcFields = [](TDataSet* DS) {
      if (DS->State() == dsInternalCalc)
        DS->FieldByName("total")->SetAsInteger(DS->FieldByName("id")->AsInteger() * 100 + DS->FieldByName("qty")->AsInteger());
    };
    T->CreateDataSet();
    for (const auto& [Id, Qty] : {std::pair{1, 7}, std::pair{2, 3}, std::pair{3, 5}}) {
      T->Append();
      T->FieldByName("id")->SetAsInteger(Id);
      T->FieldByName("qty")->SetAsInteger(Qty);
      T->Post();
    }
    auto Rows = [&] {
      std::vector<std::array<int, 3>> R;
      for (T->First(); !T->Eof(); T->Next())
        R.push_back({T->FieldByName("id")->AsInteger(), T->FieldByName("qty")->AsInteger(),
                     T->FieldByName("total")->AsInteger()});
      return R;
    };
    using TRows = std::vector<std::array<int, 3>>;
    EXPECT_EQ(Rows(), (TRows{{1, 7, 107}, {2, 3, 203}, {3, 5, 305}}));
    // An edit keeps the stored value until the record is stored again, computed anew.
    ASSERT_TRUE(T->Locate("id", 2, {}));
    T->Edit();
    EXPECT_EQ(T->FieldByName("total")->OldValue().AsInteger(), 203);
    T->FieldByName("qty")->SetAsInteger(9);
    EXPECT_EQ(T->FieldByName("total")->AsInteger(), 203);
    EXPECT_EQ(T->FieldByName("total")->OldValue().AsInteger(), 203);
    T->Post();
    EXPECT_EQ(T->FieldByName("total")->AsInteger(), 209);
    T->SetSortOrder("total DESC");
    EXPECT_EQ(Rows(), (TRows{{3, 5, 305}, {2, 9, 209}, {1, 7, 107}}));
    T->SetFilter("total < 300");
    T->SetFiltered(true);
    EXPECT_EQ(Rows(), (TRows{{2, 9, 209}, {1, 7, 107}}));
    T->RecordsView()->CheckConsistency();
  }
}

// Aggregates switched on announce their values to what shows the table, however many aggregate fields it has.
TEST(MemTable, SwitchingAggregatesOnAnnouncesTheirValues) {
  for (const int Fields : {1, 2}) {
    SCOPED_TRACE(Fields);
    TComponent Owner(nullptr);
    auto* T = new TMemTableEh(&Owner);
    T->FieldDefs()->Add("qty", ftFloat);
    std::vector<TAggregateField*> Aggs;
    for (int I = 0; I < Fields; ++I) {
      auto* F = new TAggregateField(&Owner);
      F->SetFieldName(I == 0 ? "total" : "most");
      F->SetExpression(I == 0 ? "SUM(qty)" : "MAX(qty)");
      F->SetActive(true);
      F->SetDataSet(T);
      Aggs.push_back(F);
    }
    T->CreateDataSet();
    for (const double Q : {1.5, 2.0, 4.0}) T->AppendRecord({Q});
    auto* Source = new TDataSource(&Owner);
    Source->SetDataSet(T);
    int Changes = 0;
    String Seen;
    Source->OnDataChange = [&](TObject*, TField* F) {
      if (F) return;
      ++Changes;
      Seen = Aggs[0]->AsString();
    };
    EXPECT_TRUE(Aggs[0]->Value().IsNull());
    T->SetAggregatesActive(true);
    EXPECT_GT(Changes, 0);
    EXPECT_EQ(Seen, FloatToStr(7.5));
    // Switched off again: announced as well, and read empty.
    Changes = 0;
    T->SetAggregatesActive(false);
    EXPECT_GT(Changes, 0);
    EXPECT_TRUE(Aggs[0]->Value().IsNull());
  }
}

// A long seeded run of what a user does to a table (rows appended, edited, deleted and moved; sort orders,
// filters switched on and off) checked after every step against the same records kept as plain rows.
TEST(MemTable, RandomSequenceOfEditsSortsAndFiltersAgainstPlainRows) {
  struct TRow {
    int Id;
    Variant Name, Qty;
  };
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 10);
  T->FieldDefs()->Add("qty", ftFloat);
  T->CreateDataSet();
  std::mt19937 Rng(5417);
  auto Rand = [&](int N) { return int(Rng() % unsigned(N)); };
  const char* Names[] = {"a", "ab", "b", "ba", "c"};
  auto RandName = [&]() -> Variant { return Rand(7) == 0 ? Null() : Variant(String(Names[Rand(5)])); };
  auto RandQty = [&]() -> Variant { return Rand(6) == 0 ? Null() : Variant(double(Rand(40))); };
  // Null before every value, as the table compares and filters.
  auto Cmp = [](const Variant& A, const Variant& B) {
    if (VarIsNull(A) || VarIsNull(B)) return int(!VarIsNull(A)) - int(!VarIsNull(B));
    if (VarIsStr(A)) return VarToStr(A).compare(VarToStr(B));
    return A.AsDouble() < B.AsDouble() ? -1 : A.AsDouble() > B.AsDouble() ? 1 : 0;
  };
  struct TFilter {
    const char* Text;
    std::function<bool(const TRow&)> Keep;
  };
  const TFilter Filters[] = {
      {"qty > 20", [](const TRow& R) { return !VarIsNull(R.Qty) && R.Qty.AsDouble() > 20; }},
      {"qty <= 20", [](const TRow& R) { return VarIsNull(R.Qty) || R.Qty.AsDouble() <= 20; }},
      {"name LIKE 'a%'", [](const TRow& R) { return !VarIsNull(R.Name) && VarToStr(R.Name).startsWith('a'); }},
      {"qty >= 10 AND qty < 30 OR name = 'c'",
       [](const TRow& R) {
         return (!VarIsNull(R.Qty) && R.Qty.AsDouble() >= 10 && R.Qty.AsDouble() < 30) ||
                (!VarIsNull(R.Name) && VarToStr(R.Name) == "c");
       }},
  };
  struct TSort {
    const char* Text;
    std::vector<std::pair<int, bool>> Keys;  // 1 name, 2 qty; descending
  };
  const TSort Sorts[] = {{"", {}}, {"qty", {{2, false}}}, {"name DESC", {{1, true}}}, {"qty DESC, name", {{2, true}, {1, false}}}};
  std::vector<TRow> Model;  // storage order
  int NextId = 1;
  const TFilter* Filter = nullptr;
  const TSort* Sort = &Sorts[0];
  auto Expected = [&] {
    std::vector<size_t> E;
    for (size_t I = 0; I < Model.size(); ++I)
      if (!Filter || Filter->Keep(Model[I])) E.push_back(I);
    std::stable_sort(E.begin(), E.end(), [&](size_t A, size_t B) {
      for (const auto& [Key, Desc] : Sort->Keys) {
        const int C = Key == 1 ? Cmp(Model[A].Name, Model[B].Name) : Cmp(Model[A].Qty, Model[B].Qty);
        if (C != 0) return Desc ? C > 0 : C < 0;
      }
      return false;
    });
    return E;
  };
  auto Shown = [&] {
    std::vector<int> R;
    for (T->First(); !T->Eof(); T->Next()) R.push_back(T->FieldByName("id")->AsInteger());
    return R;
  };
  auto LocateShown = [&](int Id) { return T->Locate("id", Id, {}); };
  for (int I = 0; I < 30; ++I) {
    Model.push_back({NextId, RandName(), RandQty()});
    T->AppendRecord({NextId++, Model.back().Name, Model.back().Qty});
  }
  for (int Step = 0; Step < 3000; ++Step) {
    const std::vector<size_t> Before = Expected();
    const int Op = Rand(100);
    std::string What;
    if (Op < 20 || Before.empty()) {
      What = "append";
      Model.push_back({NextId, RandName(), RandQty()});
      T->AppendRecord({NextId++, Model.back().Name, Model.back().Qty});
    } else if (Op < 55) {
      What = "edit";
      TRow& R = Model[Before[size_t(Rand(int(Before.size())))]];
      ASSERT_TRUE(LocateShown(R.Id)) << Step;
      T->Edit();
      if (Rand(3) == 0) {
        R.Name = RandName();
        T->FieldByName("name")->SetAsVariant(R.Name);
      }
      R.Qty = RandQty();
      T->FieldByName("qty")->SetAsVariant(R.Qty);
      T->Post();
    } else if (Op < 70) {
      What = "delete";
      const size_t At = Before[size_t(Rand(int(Before.size())))];
      ASSERT_TRUE(LocateShown(Model[At].Id)) << Step;
      T->Delete();
      Model.erase(Model.begin() + std::ptrdiff_t(At));
    } else if (Op < 76) {
      What = "move";
      // Rows name the records: the one of the first row goes to the storage place of the other's (after the last
      // record for the row count).
      const int From = Rand(int(Before.size())), To = Rand(int(Before.size()) + 1);
      const size_t Target = To == int(Before.size()) ? Model.size() - 1 : Before[size_t(To)];
      ASSERT_TRUE(T->MoveRecord(From, To, 0, false)) << Step;
      const TRow R = Model[Before[size_t(From)]];
      Model.erase(Model.begin() + std::ptrdiff_t(Before[size_t(From)]));
      Model.insert(Model.begin() + std::ptrdiff_t(Target), R);
    } else if (Op < 88) {
      const int K = Rand(int(std::size(Filters)) + 1);
      Filter = K < int(std::size(Filters)) ? &Filters[K] : nullptr;
      What = std::string("filter ") + (Filter ? Filter->Text : "off");
      if (Filter) T->SetFilter(Filter->Text);
      T->SetFiltered(Filter != nullptr);
    } else {
      Sort = &Sorts[Rand(int(std::size(Sorts)))];
      What = std::string("sort \"") + Sort->Text + "\"";
      T->SetSortOrder(Sort->Text);
    }
    T->RecordsView()->CheckConsistency();
    std::vector<int> Want;
    for (const size_t I : Expected()) Want.push_back(Model[I].Id);
    ASSERT_EQ(Shown(), Want) << "step " << Step << ": " << What;
    ASSERT_EQ(T->RecordCount(), Integer(Want.size())) << "step " << Step << ": " << What;
  }
}
}  // namespace

namespace {
// Rows fetched into the storage (held without list nodes until a handle is asked for), then sorted, edited in
// and out of their places, filtered and fetched again, in seeded random order: after every step the table's rows
// are those of a plain list of (id, num) kept beside it, in the order the sort gives (ties by storage order).
TEST(MemTable, FetchedRowsFollowSortsEditsAndFiltersAsAPlainListDoes) {
  for (const unsigned Seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
    SCOPED_TRACE("seed " + std::to_string(Seed));
    TFilterTable Table({{"id", ftInteger}, {"num", ftInteger}});
    TMemTableEh* T = Table.T;
    std::mt19937 Rng(Seed);
    std::vector<std::pair<Integer, Integer>> Model;  // (id, num) in storage order
    Integer NextId = 0;
    auto Fetch = [&](int Count) {
      TRecordsListEh* RL = T->MemTableData()->RecordsList();
      for (int K = 0; K < Count; ++K) {
        const Integer Num = Integer(Rng() % 20);
        TMemoryRecordEh* M = RL->NewRecord();
        M->Data()[0] = Variant(NextId);
        M->Data()[1] = Variant(Num);
        RL->FetchRecord(M);
        Model.emplace_back(NextId++, Num);
      }
    };
    String Sort, Filter;
    auto Expected = [&] {
      std::vector<std::pair<Integer, Integer>> R;
      for (const auto& P : Model)
        if (Filter.isEmpty() || P.second > 9) R.push_back(P);
      if (!Sort.isEmpty()) {
        const bool Desc = Sort == "num DESC";
        std::stable_sort(R.begin(), R.end(),
                         [Desc](auto& A, auto& B) { return Desc ? A.second > B.second : A.second < B.second; });
      }
      std::vector<Integer> Ids;
      for (const auto& P : R) Ids.push_back(P.first);
      return Ids;
    };
    auto Shown = [&] {
      std::vector<Integer> Ids;
      // Read without the consistency check, which would give the rows their nodes.
      for (T->First(); !T->Eof(); T->Next()) Ids.push_back(T->FieldByName("id")->AsInteger());
      return Ids;
    };
    Fetch(60);
    T->Open();
    for (int Step = 0; Step < 60; ++Step) {
      const unsigned What = Rng() % 7;
      if (What == 0) {
        const char* Sorts[] = {"", "num", "num DESC"};
        Sort = QString::fromLatin1(Sorts[Rng() % 3]);
        T->SetSortOrder(Sort);
      } else if (What == 1) {
        Filter = Filter.isEmpty() ? QStringLiteral("num > 9") : String();
        T->SetFilter(Filter);
        T->SetFiltered(!Filter.isEmpty());
      } else if (What == 2) {
        Fetch(1 + int(Rng() % 5));
        T->Refresh();
      } else if (What == 3 && !Model.empty()) {
        // Values set in the storage, as a program's own loop does, right after the rows were sorted anew and
        // with no cursor moving in between.
        const char* Sorts[] = {"", "num", "num DESC"};
        Sort = QString::fromLatin1(Sorts[Rng() % 3]);
        T->SetSortOrder(Sort);
        for (int K = 0; K < 3; ++K) {
          const size_t At = Rng() % Model.size();
          const Integer Num = Integer(Rng() % 20);
          T->MemTableData()->RecordsList()->SetValue(Integer(At), 1, Variant(Num));
          Model[At].second = Num;
        }
      } else if (T->RecordCount() > 0) {
        // An edit through the cursor: the shown row at a random place gets a new number.
        T->SetRecNo(1 + Integer(Rng() % unsigned(T->RecordCount())));
        const Integer Id = T->FieldByName("id")->AsInteger();
        const Integer Num = Integer(Rng() % 20);
        T->Edit();
        T->FieldByName("num")->SetAsInteger(Num);
        T->Post();
        for (auto& P : Model)
          if (P.first == Id) P.second = Num;
      }
      ASSERT_EQ(Shown(), Expected()) << "step " << Step << " (" << What << ")";
    }
    T->RecordsView()->CheckConsistency();
  }
}
}  // namespace

// An aggregate that the records make fail (one over a zero sum) is reported when it is switched on; afterwards
// the records still change, the value reads empty while they make it fail, and the table closes. One switched on
// by its own field while failing is off (evaluated by no change) until its field is read again.
TEST(MemTable, AnAggregateTheRecordsMakeFailReadsEmptyAndTheRecordsStillChange) {
  auto NewTable = [](TComponent* Owner, bool FieldActive) {
    auto* T = new TMemTableEh(Owner);
    T->FieldDefs()->Add("qty", ftFloat);
    auto* F = new TAggregateField(Owner);
    F->SetFieldName("inverse");
    F->SetExpression("1 / SUM(qty)");
    F->SetActive(FieldActive);
    F->SetDataSet(T);
    T->CreateDataSet();
    T->AppendRecord({0.0});
    return std::make_pair(T, F);
  };
  {
    TComponent Owner(nullptr);
    auto [T, F] = NewTable(&Owner, true);
    EXPECT_EQ(TestTools::MessageOf([&] { T->SetAggregatesActive(true); }), "Floating point division by zero");
    T->AppendRecord({2.0});
    EXPECT_EQ(F->Value().AsDouble(), 0.5);
    T->AppendRecord({-2.0});
    EXPECT_TRUE(F->Value().IsNull());
    EXPECT_EQ(T->RecordCount(), 3);
    T->Last();
    T->Delete();
    EXPECT_EQ(F->Value().AsDouble(), 0.5);
    T->Close();
  }
  {
    TComponent Owner(nullptr);
    auto [T, F] = NewTable(&Owner, false);
    T->SetAggregatesActive(true);
    F->SetActive(true);
    EXPECT_EQ(TestTools::MessageOf([&] { T->ResetAggField(F); }), "Floating point division by zero");
    TMTAggregateEh* Item = T->RecordsView()->Aggregates()->Items(0);
    EXPECT_FALSE(Item->Active());
    EXPECT_FALSE(Item->InUse());
    T->AppendRecord({2.0});
    EXPECT_EQ(T->RecordCount(), 2);
    EXPECT_TRUE(Item->Value().IsNull());  // off: the change evaluates nothing
    EXPECT_EQ(F->Value().AsDouble(), 0.5);  // the field read switches it on again over records that allow it
    EXPECT_TRUE(Item->InUse());
  }
}

// A sort by values the program gives for each record: one key, or several where the later ones break the ties,
// each in its own direction.
TEST(MemTable, SortByTheProgramsValuesOrdersByEveryKeyInItsDirection) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  T->FieldDefs()->Add("id", ftInteger);
  T->FieldDefs()->Add("name", ftWideString, 10);
  T->FieldDefs()->Add("qty", ftInteger);
  T->CreateDataSet();
  for (const auto& [Id, Name, Qty] : std::vector<std::tuple<int, const char*, int>>{
           {1, "b", 5}, {2, "a", 7}, {3, "b", 9}, {4, "a", 1}, {5, "c", 5}})
    T->AppendRecord({Id, String(Name), Qty});
  auto Ids = [&] {
    std::vector<int> R;
    for (T->First(); !T->Eof(); T->Next()) R.push_back(T->FieldByName("id")->AsInteger());
    return R;
  };
  // One key: the quantity, largest first (ties keep their order).
  T->SortWithExternalProc([&](Variant& V, Integer) { V = T->FieldByName("qty")->Value(); },
                          {{true, ftInteger}});
  EXPECT_EQ(Ids(), (std::vector<int>{3, 2, 1, 5, 4}));
  // Two keys: the name rising, then the quantity falling.
  T->SortWithExternalProc(
      [&](Variant& V, Integer I) { V = T->FieldByName(I == 0 ? "name" : "qty")->Value(); },
      {{false, ftWideString}, {true, ftInteger}});
  EXPECT_EQ(Ids(), (std::vector<int>{2, 4, 3, 1, 5}));
}
