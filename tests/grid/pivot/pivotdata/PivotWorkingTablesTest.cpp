// The pivot's working tables: their storage and records list come from the pivot's factories, the records list's
// quick sort reports progress at every partition step and gives the order of a stable sort, a cancel raised by a
// report leaves the sort at once with the list whole, and a cancel during a build's sort leaves no half result.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "grid/pivot/PivotGridsEh.h"

namespace {

// A working table with an integer key k (many equal keys) and a unique integer id giving the storage order.
struct Table {
  explicit Table(int N, unsigned Seed = 37) {
    T.FieldDefs()->Add("k", ftInteger);
    T.FieldDefs()->Add("id", ftInteger);
    T.CreateDataSet();
    std::mt19937 Rnd(Seed);
    TRecordsListEh* RL = T.MemTableData()->RecordsList();
    RL->BeginUpdate();
    for (int I = 0; I < N; ++I) {
      TMemoryRecordEh* R = RL->NewRecord();
      R->Data() = {Variant(int(Rnd() % 50)), Variant(I)};
      RL->FetchRecord(R);
    }
    RL->EndUpdate();
  }
  std::vector<std::pair<int, int>> Rows() const {
    std::vector<std::pair<int, int>> Out;
    TRecordsListEh* RL = T.MemTableData()->RecordsList();
    for (Integer I = 0; I < RL->Count(); ++I)
      Out.emplace_back(RL->Rec(I)->Data()[0].AsInteger(), RL->Rec(I)->Data()[1].AsInteger());
    return Out;
  }
  TPivotMemTableEh T{nullptr};
};

TEST(PivotWorkingTables, SortReportsEveryPartitionStepAndKeepsEqualKeysInStorageOrder) {
  Table W(2000);
  auto* Data = dynamic_cast<TPivotMemTableDataEh*>(W.T.MemTableData());
  ASSERT_TRUE(Data);
  ASSERT_TRUE(dynamic_cast<TPivotRecordsListEh*>(Data->RecordsList()));
  // The ascending sort goes through the value ranks, the descending one through the table's own comparison:
  // both sort in the pivot records list.
  for (const bool Desc : {false, true}) {
    SCOPED_TRACE(Desc ? "descending" : "ascending");
    std::vector<std::pair<int, int>> Expected = W.Rows();
    std::stable_sort(Expected.begin(), Expected.end(),
                     [Desc](const auto& A, const auto& B) { return Desc ? A.first > B.first : A.first < B.first; });
    Integer Reports = 0;
    TObject* Sender = nullptr;
    W.T.OnCallBackProgress = [&](TObject* S) {
      ++Reports;
      Sender = S;
    };
    W.T.SortByFields(Desc ? "k DESC" : "k");
    EXPECT_EQ(W.Rows(), Expected);
    EXPECT_EQ(Sender, &W.T);
    // Every record is met by a partition loop at least once per level of the sort.
    EXPECT_GT(Reports, 2000 * 5);
    W.T.MemTableData()->RecordsList()->CheckConsistency();
  }
}

TEST(PivotWorkingTables, ACancelDuringTheSortLeavesEveryRecordInTheList) {
  Table W(3000);
  std::vector<std::pair<int, int>> Before = W.Rows();
  Integer Reports = 0;
  W.T.OnCallBackProgress = [&](TObject*) {
    if (++Reports == 5000) Abort();
  };
  EXPECT_THROW(W.T.SortByFields("k"), EAbort);
  EXPECT_EQ(Reports, 5000);
  TRecordsListEh* RL = W.T.MemTableData()->RecordsList();
  RL->CheckConsistency();
  std::vector<std::pair<int, int>> After = W.Rows();
  std::sort(Before.begin(), Before.end());
  std::sort(After.begin(), After.end());
  EXPECT_EQ(After, Before);
  // The table works on: the next sort completes.
  W.T.OnCallBackProgress = nullptr;
  W.T.SortByFields("k");
  std::vector<std::pair<int, int>> Sorted = W.Rows();
  EXPECT_TRUE(
      std::is_sorted(Sorted.begin(), Sorted.end(), [](const auto& A, const auto& B) { return A.first < B.first; }));
  EXPECT_EQ(W.T.RecordCount(), 3000);
}

TEST(PivotWorkingTables, EdgeRangesSort) {
  for (const int N : {0, 1, 2, 3, 17}) {
    SCOPED_TRACE(N);
    Table W(N, unsigned(N));
    W.T.SortByFields("k DESC");
    std::vector<std::pair<int, int>> Rows = W.Rows();
    EXPECT_EQ(Integer(Rows.size()), N);
    EXPECT_TRUE(std::is_sorted(Rows.begin(), Rows.end(), [](const auto& A, const auto& B) {
      return A.first > B.first || (A.first == B.first && A.second < B.second);
    }));
  }
}

}  // namespace
