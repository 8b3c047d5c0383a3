// Grouping by hashing: distinct-value ids and ranks (values that compare equal share a rank), one notion of equal
// keys for the hash and the comparison over values of mixed kinds, and the counting order of rows by several key
// columns against a stable comparison sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "framework/rtl/SysUtils.h"
#include "grid/base/HashGroupsEh.h"

namespace {

TEST(HashGroups, DistinctValuesGetIdsAndRanksWithoutGaps) {
  TDistinctValuesEh D;
  // Texts compared without case: "b" and "B" are one rank though two values; Null and Empty are one key.
  const std::vector<Variant> In = {Variant(String("b")), Variant(String("a")), Variant(String("B")), Null(),
                                   Variant(String("b")), Variant(),           Null(),              Variant(String("c"))};
  std::vector<Integer> Ids;
  for (const Variant& V : In) Ids.push_back(D.Add(V));
  EXPECT_EQ(Ids, (std::vector<Integer>{0, 1, 2, 3, 0, 3, 3, 4}));
  ASSERT_EQ(D.Count(), 5);
  auto Kind = [](const Variant& V) { return V.IsEmpty() || V.IsNull() ? 0 : 1; };
  const std::vector<Integer> Ranks = D.Ranks([&](const Variant& A, const Variant& B) -> Integer {
    if (Kind(A) != Kind(B)) return Kind(A) < Kind(B) ? -1 : 1;
    if (Kind(A) == 0) return 0;
    const int C = A.AsString().compare(B.AsString(), Qt::CaseInsensitive);
    return C < 0 ? -1 : C > 0 ? 1 : 0;
  });
  // b, a, B, Null, c
  EXPECT_EQ(Ranks, (std::vector<Integer>{2, 1, 2, 0, 3}));
}

// Keys of a column of mixed kinds: one notion of equal keys for the hash and for the comparison. Numbers are
// one key by value whatever their type (dates and Booleans among them), a text is never a number ("1" is not 1),
// Null and Unassigned are one key, and no two keys fail to compare.
TEST(HashGroups, MixedKindsHashAsTheyCompare) {
  const TDateTime Day = EncodeDate(2024, 5, 1);
  const std::vector<Variant> Keys = {Variant(1),
                                     Variant(String("1")),
                                     Variant(1.0),
                                     Variant(Currency(1)),
                                     Variant(Int64(1)),
                                     Variant(1.0f),
                                     Null(),
                                     Variant(),
                                     Variant(String("abc")),
                                     Variant(String("ABC")),
                                     Variant(String("1.0")),
                                     Variant(String("")),
                                     Variant(Day),
                                     Variant(double(Day)),
                                     Variant(true),
                                     Variant(-1),
                                     Variant(2),
                                     Variant(std::nan("")),
                                     Variant(-std::nan("")),
                                     Variant(-0.0),
                                     Variant(0),
                                     VarArrayOf({Variant(1), Variant(String("x"))}),
                                     VarArrayOf({Variant(1.0), Variant(String("x"))})};
  // The classes of equal keys, by position in Keys.
  const std::vector<std::vector<size_t>> Same = {{0, 2, 3, 4, 5}, {6, 7}, {12, 13}, {14, 15}, {17, 18}, {19, 20}, {21, 22}};
  auto ClassOf = [&](size_t I) {
    for (size_t C = 0; C < Same.size(); ++C)
      if (std::find(Same[C].begin(), Same[C].end(), I) != Same[C].end()) return Integer(C);
    return Integer(100 + I);
  };
  for (size_t I = 0; I < Keys.size(); ++I)
    for (size_t J = 0; J < Keys.size(); ++J) {
      SCOPED_TRACE(testing::Message() << "keys " << I << " and " << J);
      TVariantRelationship R = vrNotEqual, Back = vrNotEqual;
      ASSERT_NO_THROW(R = CompareGroupKeysEh(Keys[I], Keys[J]));
      ASSERT_NO_THROW(Back = CompareGroupKeysEh(Keys[J], Keys[I]));
      EXPECT_NE(R, vrNotEqual);
      EXPECT_EQ(R == vrLessThan, Back == vrGreaterThan);
      EXPECT_EQ(R == vrEqual, Back == vrEqual);
      EXPECT_EQ(SameGroupKeyEh(Keys[I], Keys[J]), ClassOf(I) == ClassOf(J));
      if (SameGroupKeyEh(Keys[I], Keys[J])) EXPECT_EQ(GroupKeyHashEh(Keys[I]), GroupKeyHashEh(Keys[J]));
    }
  // The distinct values get one id per class, whatever the order the values come in, and their ranks follow the
  // comparison: Null, the numbers by value, the texts, the arrays.
  TDistinctValuesEh D;
  std::vector<Integer> Ids;
  for (const Variant& V : Keys) Ids.push_back(D.Add(V));
  for (size_t I = 0; I < Keys.size(); ++I)
    for (size_t J = 0; J < Keys.size(); ++J) EXPECT_EQ(Ids[I] == Ids[J], ClassOf(I) == ClassOf(J)) << I << " " << J;
  const std::vector<Integer> Ranks = D.Ranks([](const Variant& A, const Variant& B) -> Integer {
    const TVariantRelationship R = CompareGroupKeysEh(A, B);
    return R == vrLessThan ? -1 : R == vrGreaterThan ? 1 : 0;
  });
  auto RankOf = [&](size_t I) { return Ranks[size_t(Ids[I])]; };
  EXPECT_EQ(RankOf(6), 0);                // Null
  EXPECT_LT(RankOf(15), RankOf(19));      // -1 (True) before 0
  EXPECT_LT(RankOf(19), RankOf(0));       // 0 before 1
  EXPECT_LT(RankOf(16), RankOf(12));      // 2 before the date's day number
  EXPECT_LT(RankOf(12), RankOf(17));      // a NaN after every number
  EXPECT_LT(RankOf(17), RankOf(11));      // numbers before texts
  EXPECT_LT(RankOf(1), RankOf(8));        // "1" before "abc"
  EXPECT_LT(RankOf(8), RankOf(21));       // texts before arrays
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
