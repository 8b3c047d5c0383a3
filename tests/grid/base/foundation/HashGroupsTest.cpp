// Grouping by hashing: distinct-value ids and ranks (values that compare equal share a rank), and the counting
// order of rows by several key columns against a stable comparison sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "grid/base/HashGroupsEh.h"

namespace {

TEST(HashGroups, DistinctValuesGetIdsAndRanksWithoutGaps) {
  TDistinctValuesEh D;
  // Texts compared without case: "b" and "B" are one rank though two values; Null and Empty are values too.
  const std::vector<Variant> In = {Variant(String("b")), Variant(String("a")), Variant(String("B")), Null(),
                                   Variant(String("b")), Variant(),           Null(),              Variant(String("c"))};
  std::vector<Integer> Ids;
  for (const Variant& V : In) Ids.push_back(D.Add(V));
  EXPECT_EQ(Ids, (std::vector<Integer>{0, 1, 2, 3, 0, 4, 3, 5}));
  ASSERT_EQ(D.Count(), 6);
  auto Kind = [](const Variant& V) { return V.IsEmpty() ? 0 : V.IsNull() ? 1 : 2; };
  const std::vector<Integer> Ranks = D.Ranks([&](const Variant& A, const Variant& B) -> Integer {
    if (Kind(A) != Kind(B)) return Kind(A) < Kind(B) ? -1 : 1;
    if (Kind(A) < 2) return 0;
    const int C = A.AsString().compare(B.AsString(), Qt::CaseInsensitive);
    return C < 0 ? -1 : C > 0 ? 1 : 0;
  });
  // b, a, B, Null, Empty, c
  EXPECT_EQ(Ranks, (std::vector<Integer>{3, 2, 3, 1, 0, 4}));
}

TEST(HashGroups, CountingOrderIsTheStableSortByTheKeys) {
  std::mt19937 Rnd(58);
  // (rows, columns, bound of each column's keys): a single key, many columns, a column of one key, and bounds
  // larger than the rows.
  struct TCase {
    Integer Rows, Columns, Bound;
  };
  for (const TCase& C : {TCase{1000, 1, 7}, TCase{5000, 4, 3}, TCase{300, 3, 1}, TCase{200, 2, 1000}, TCase{0, 2, 5}}) {
    SCOPED_TRACE(testing::Message() << C.Rows << " rows, " << C.Columns << " columns");
    std::vector<std::vector<Integer>> Keys(size_t(C.Columns), std::vector<Integer>(size_t(C.Rows)));
    for (auto& K : Keys)
      for (Integer& X : K) X = Integer(Rnd() % unsigned(C.Bound));
    // A subset of the rows in an order of their own: ties must keep it.
    std::vector<Integer> Rows;
    for (Integer R = 0; R < C.Rows; ++R)
      if (R % 5 != 3) Rows.push_back(R);
    std::shuffle(Rows.begin(), Rows.end(), Rnd);
    std::vector<const std::vector<Integer>*> Columns;
    for (const auto& K : Keys) Columns.push_back(&K);
    const std::vector<Integer> Got = StableOrderByKeysEh(Rows, Columns, std::vector<Integer>(size_t(C.Columns), C.Bound));
    std::vector<Integer> Want = Rows;
    std::stable_sort(Want.begin(), Want.end(), [&](Integer A, Integer B) {
      for (const auto& K : Keys)
        if (K[size_t(A)] != K[size_t(B)]) return K[size_t(A)] < K[size_t(B)];
      return false;
    });
    EXPECT_EQ(Got, Want);
  }
}

}  // namespace
