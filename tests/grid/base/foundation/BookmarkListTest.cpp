#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>

#include "framework/ado/ADODB.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/base/ToolCtrlsEh.h"
#include "tests/common/TestEnv.h"

namespace {

// The grid's selected-rows list in small: its data set, and how often it was told of changes.
class TTestBMList : public TBMListEh {
 public:
  TDataSet* DS = nullptr;
  int Changes = 0;
  int Invalidates = 0;
  TDataSet* GetDataSet() override { return DS; }
  void ListChanged() override {
    TBMListEh::ListChanged();
    ++Changes;
  }
  void Invalidate() override { ++Invalidates; }
};

// Rows (id, name) of a table on the test server whose names put them in an order other than their ids,
// open through the ADO table component: deleting a record deletes the server's row. The table is a
// temporary one of the fixture's own session, so parallel test programs never see it.
class TServerRows {
 public:
  TServerRows(int N, unsigned Seed) : Conn(nullptr), Table(nullptr) {
    Conn.SetLoginPrompt(false);
    Conn.SetConnectionString(TestEnv::ConnectionString(TestEnv::PgUser(), TestEnv::PgPassword()));
    Conn.Open();
    Conn.Execute(QStringLiteral("CREATE TEMP TABLE bm_rows AS SELECT g AS id, md5((g * %1)::text)::varchar(32) AS "
                                "name FROM generate_series(1, %2) AS g")
                     .arg(Seed)
                     .arg(N));
    Table.SetConnection(&Conn);
    Table.SetTableName("bm_rows");
    Table.SetIndexFieldNames("name");
    Table.Open();
  }
  TADOTable* get() { return &Table; }

 private:
  TADOConnection Conn;
  TADOTable Table;
};

std::unique_ptr<TServerRows> NamedRows(int N, unsigned Seed) { return std::make_unique<TServerRows>(N, Seed); }

Integer ServerRowCount(TDataSet* DS) {
  auto* Table = static_cast<TADOTable*>(DS);
  return Table->Connection()->Execute("SELECT count(*) FROM bm_rows")->Value(0, 0).AsInteger();
}

int CurrentId(TDataSet* DS) { return DS->FieldByName("id")->AsInteger(); }

// The list's own invariant check: empty when it holds.
String Consistency(TBMListEh& L) {
  try {
    L.CheckConsistency();
  } catch (const Exception& E) {
    return E.Message();
  }
  return String();
}

// The list's bookmarks must name exactly Expected, in the data set's record order.
::testing::AssertionResult ListMatches(TTestBMList& L, const std::set<int>& Expected) {
  TDataSet* DS = L.DS;
  if (L.Count() != Integer(Expected.size()))
    return ::testing::AssertionFailure() << "count " << L.Count() << " instead of " << Expected.size();
  const TBookmark Saved = DS->GetBookmark();
  int PrevRecNo = 0;
  std::set<int> Seen;
  for (Integer I = 0; I < L.Count(); ++I) {
    DS->GotoBookmark(L.Items(I));
    if (DS->RecNo() <= PrevRecNo) return ::testing::AssertionFailure() << "item " << I << " out of record order";
    PrevRecNo = DS->RecNo();
    Seen.insert(CurrentId(DS));
  }
  DS->GotoBookmark(Saved);
  if (Seen != Expected) return ::testing::AssertionFailure() << "other records listed";
  return ::testing::AssertionSuccess();
}

TEST(BookmarkList, RandomSelectionsStaySortedLikeAReference) {
  REQUIRE_TEST_DB();
  auto Rows = NamedRows(300, 1);
  TADOTable* DS = Rows->get();
  TTestBMList L;
  L.DS = DS;
  L.SetLinkActive(true);
  std::set<int> Reference;
  std::mt19937 Rnd(42);
  for (int Step = 0; Step < 1500; ++Step) {
    DS->SetRecNo(1 + Integer(Rnd() % 300));
    const int Id = CurrentId(DS);
    const TBookmark B = DS->GetBookmark();
    switch (Rnd() % 4) {
      case 0:
        L.SetCurrentRowSelected(true);
        Reference.insert(Id);
        break;
      case 1:
        L.SetCurrentRowSelected(false);
        Reference.erase(Id);
        break;
      case 2:
        L.AppendBookmark(B);
        Reference.insert(Id);
        break;
      default:
        EXPECT_EQ(L.DeleteBookmark(B), Reference.erase(Id) == 1);
        break;
    }
    ASSERT_EQ(Consistency(L), String()) << "after step " << Step;
    // The cached answer for the record just changed must be the new one.
    EXPECT_EQ(L.CurrentRowSelected(), Reference.count(Id) == 1);
    ASSERT_EQ(Consistency(L), String()) << "after step " << Step;
    ASSERT_TRUE(ListMatches(L, Reference)) << "after step " << Step;
  }
}

TEST(BookmarkList, FindGivesInsertionPoints) {
  REQUIRE_TEST_DB();
  auto Rows = NamedRows(10, 2);
  TADOTable* DS = Rows->get();
  TTestBMList L;
  L.DS = DS;
  L.SetLinkActive(true);
  std::vector<TBookmark> Marks;
  for (DS->First(); !DS->Eof(); DS->Next()) Marks.push_back(DS->GetBookmark());
  for (size_t I = 3; I <= 6; ++I) L.AppendBookmark(Marks[I]);
  Integer Index = -1;
  EXPECT_FALSE(L.Find(Marks[0], Index));
  EXPECT_EQ(Index, 0);
  EXPECT_FALSE(L.Find(Marks[9], Index));
  EXPECT_EQ(Index, L.Count());
  EXPECT_TRUE(L.Find(Marks[5], Index));
  EXPECT_EQ(Index, 2);
  EXPECT_EQ(Consistency(L), String());
  EXPECT_EQ(L.IndexOf(Marks[8]), -1);
  EXPECT_EQ(Consistency(L), String());

  // Selecting twice keeps one; deselecting a record that is not listed changes nothing.
  DS->GotoBookmark(Marks[4]);
  L.SetCurrentRowSelected(true);
  EXPECT_EQ(L.Count(), 4);
  DS->GotoBookmark(Marks[1]);
  L.SetCurrentRowSelected(false);
  EXPECT_EQ(L.Count(), 4);

  // Also while updating (no change notifications) a repeated selection is not listed twice.
  L.BeginUpdate();
  DS->GotoBookmark(Marks[8]);
  L.SetCurrentRowSelected(true);
  L.SetCurrentRowSelected(true);
  L.EndUpdate();
  EXPECT_EQ(L.Count(), 5);
  EXPECT_EQ(Consistency(L), String());

  L.Add(Marks[9]);  // at the end, without searching
  EXPECT_EQ(L.Count(), 6);
  EXPECT_EQ(Consistency(L), String());
  // A bookmark out of record order is what the check is for (made on purpose: the verification switch, which
  // runs the check after every change, is off meanwhile).
  {
    const bool Was = Verifying();
    SetVerifying(false);
    auto Back = ScopeGuard([Was] { SetVerifying(Was); });
    L.Add(Marks[0]);
    EXPECT_EQ(Consistency(L), QStringLiteral("Bookmark list inconsistent: record order"));
    L.DeleteItem(L.Count() - 1);
  }
  try {
    L.Insert(L.Count() + 1, Marks[0]);
    FAIL();
  } catch (const EListError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("List index out of bounds (7)"));
  }
  EXPECT_THROW(L.DeleteItem(L.Count()), EListError);
  EXPECT_THROW(L.Insert(-1, Marks[0]), EListError);
}

TEST(BookmarkList, LinkStateAndNotifications) {
  REQUIRE_TEST_DB();
  auto Rows = NamedRows(20, 3);
  TADOTable* DS = Rows->get();
  TTestBMList L;
  L.DS = DS;
  EXPECT_FALSE(L.CurrentRowSelected());  // empty: no question to the data set
  L.SetLinkActive(true);
  L.SetCurrentRowSelected(true);
  L.SetLinkActive(false);  // a link change empties the list
  EXPECT_EQ(L.Count(), 0);
  L.Add(DS->GetBookmark());
  try {
    L.CurrentRowSelected();
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Cannot perform this operation on a closed dataset"));
  }

  L.SetLinkActive(true);
  DS->SetRecNo(5);
  const TBookmark Current = DS->GetBookmark();
  L.Changes = 0;
  L.SelectAll();
  EXPECT_EQ(L.Count(), 20);
  EXPECT_EQ(Consistency(L), String());
  EXPECT_EQ(L.Changes, 1);  // once, not once per record
  EXPECT_EQ(DS->CompareBookmarks(DS->GetBookmark(), Current), 0);
  L.Invalidates = 0;
  L.Clear();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(L.Invalidates, 1);
}

TEST(BookmarkList, RefreshDropsRecordsDeletedElsewhereAndResorts) {
  REQUIRE_TEST_DB();
  auto Rows = NamedRows(50, 4);
  TADOTable* DS = Rows->get();
  TTestBMList L;
  L.DS = DS;
  L.SetLinkActive(true);
  std::set<int> Reference;
  for (Integer R = 2; R <= 50; R += 3) {
    DS->SetRecNo(R);
    L.SetCurrentRowSelected(true);
    Reference.insert(CurrentId(DS));
  }
  // Delete three of the selected records behind the list's back.
  for (const int Gone : {*Reference.begin(), *std::next(Reference.begin(), 4), *Reference.rbegin()}) {
    ASSERT_TRUE(DS->Locate("id", Variant(Gone), TLocateOptions()));
    DS->Delete();
    Reference.erase(Gone);
  }
  EXPECT_TRUE(L.Refresh(true));
  EXPECT_EQ(Consistency(L), String());
  EXPECT_TRUE(ListMatches(L, Reference));
  EXPECT_FALSE(L.Refresh(true));

  // Another record order: the list follows it.
  DS->SetIndexFieldNames("id DESC");
  EXPECT_FALSE(L.Refresh(false));
  EXPECT_EQ(Consistency(L), String());
  EXPECT_TRUE(ListMatches(L, Reference));
}

TEST(BookmarkList, DeleteRemovesTheListedRecordsUpToARefusal) {
  REQUIRE_TEST_DB();
  auto Rows = NamedRows(12, 5);
  TADOTable* DS = Rows->get();
  TTestBMList L;
  L.DS = DS;
  L.SetLinkActive(true);
  auto Select = [&](std::initializer_list<Integer> RecNos) {
    for (const Integer R : RecNos) {
      DS->SetRecNo(R);
      L.SetCurrentRowSelected(true);
    }
  };
  Select({1, 4, 12});
  L.Delete();
  EXPECT_EQ(L.Count(), 0);
  EXPECT_EQ(DS->RecordCount(), 9);
  EXPECT_EQ(ServerRowCount(DS), 9);

  // The middle record's row goes from the server behind the data set's back: deleting it finds nothing.
  Select({1, 4, 9});
  DS->SetRecNo(4);
  DS->Connection()->Execute(QStringLiteral("DELETE FROM bm_rows WHERE id = %1").arg(CurrentId(DS)));
  EXPECT_THROW(L.Delete(), Exception);
  // The last record went before the refusal; the refused one and the first stay listed.
  EXPECT_EQ(L.Count(), 2);
  EXPECT_EQ(DS->RecordCount(), 8);
  EXPECT_EQ(ServerRowCount(DS), 7);
  EXPECT_FALSE(DS->ControlsDisabled());
}

}  // namespace
