// Grouping of many rows by hashing instead of sorting them: each key column's values get small ids (equal keys,
// by SameGroupKeyEh, one id) through a hash table, only the distinct values are sorted to rank them, and the rows are
// then put in the order of their ranks by counting, in linear time and stably. The pivot build stands on it; the
// sort keys rank their distinct texts with it.
#pragma once

#include <algorithm>
#include <functional>
#include <unordered_map>
#include <vector>

#include "framework/rtl/Variants.h"

// The one notion of equal keys for grouping, the pivot's axes and distinct values, hashed or sorted alike.
// Orders two keys (or arrays of keys): Null and Unassigned first (equal to each other), then numbers (dates and
// Booleans among them) by value, then texts (equal only when the same text, ordered by the collation), then any
// other kind. Keys of different kinds never convert into each other: "1" is not 1, and a text that is no number
// cannot break the comparison. It never raises and never answers vrNotEqual.
TVariantRelationship CompareGroupKeysEh(const Variant& A, const Variant& B);
inline bool SameGroupKeyEh(const Variant& A, const Variant& B) { return CompareGroupKeysEh(A, B) == vrEqual; }
// A hash that agrees with SameGroupKeyEh: equal keys hash alike (1, 1.0 and Currency 1 among them).
size_t GroupKeyHashEh(const Variant& V);

// The distinct values of one key column and, per value added, its id (0, 1, ... in order of first appearance).
class TDistinctValuesEh {
 public:
  // A comparison of two distinct values: -1, 0 (equal in the order, though not the same value) or 1.
  using TCompare = std::function<Integer(const Variant&, const Variant&)>;

  TDistinctValuesEh() = default;
  TDistinctValuesEh(const TDistinctValuesEh&) = delete;
  TDistinctValuesEh& operator=(const TDistinctValuesEh&) = delete;

  // The id of V, a new one when no value added before is the same key (SameGroupKeyEh).
  Integer Add(const Variant& V);
  Integer Count() const { return Integer(FValues.size()); }
  const Variant& Value(Integer Id) const { return FValues[size_t(Id)]; }

  // Per id, the value's rank in Compare's order: 0 for the least, values that compare equal share a rank, the
  // ranks have no gaps. The sort is of the distinct values only.
  std::vector<Integer> Ranks(const TCompare& Compare) const { return DistinctRanks(FValues, Compare); }
  // The same for distinct values given by id.
  static std::vector<Integer> DistinctRanks(const std::vector<Variant>& Values, const TCompare& Compare);
  // Hands over the distinct values by id; none are left.
  std::vector<Variant> TakeValues() {
    FIds.clear();
    return std::move(FValues);
  }

 private:
  struct THash {
    size_t operator()(const Variant& V) const { return GroupKeyHashEh(V); }
  };
  struct TSame {
    bool operator()(const Variant& A, const Variant& B) const { return SameGroupKeyEh(A, B); }
  };
  std::unordered_map<Variant, Integer, THash, TSame> FIds;
  std::vector<Variant> FValues;
};

// Per item 0 .. Count-1, its rank in the order Compare(A, B) (-1, 0 or 1, on item numbers) gives: 0 for the
// least, items that compare equal share a rank, the ranks have no gaps. Only the items are sorted.
template <class TCompareItems>
std::vector<Integer> RanksInOrderEh(Integer Count, TCompareItems&& Compare) {
  std::vector<Integer> Order(static_cast<size_t>(std::max(0, Count)));
  for (size_t I = 0; I < Order.size(); ++I) Order[I] = Integer(I);
  std::stable_sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return Compare(A, B) < 0; });
  std::vector<Integer> RankOf(Order.size());
  Integer Rank = 0;
  for (size_t I = 0; I < Order.size(); ++I) {
    if (I > 0 && Compare(Order[I - 1], Order[I]) != 0) ++Rank;
    RankOf[size_t(Order[I])] = Rank;
  }
  return RankOf;
}

// Rows (numbers below the columns' length) stably ordered by small integer keys, the first column first: a
// counting sort per column from the last, so that rows equal in every column keep the order they came in.
// Each column holds one key per row number, 0 <= key < its bound.
std::vector<Integer> StableOrderByKeysEh(const std::vector<Integer>& Rows,
                                         const std::vector<const std::vector<Integer>*>& Columns,
                                         const std::vector<Integer>& Bounds);
