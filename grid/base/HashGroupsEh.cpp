// Grouping of many rows by hashing their keys and counting them into order.
#include "grid/base/HashGroupsEh.h"

#include <algorithm>
#include <cmath>

namespace {
// The kind class of a key for comparing keys of different kinds: numbers (dates and booleans among them) before
// texts before anything else.
int KeyKindRank(const Variant& V) {
  if (VarIsNumeric(V) || V.VarType() == varDate) return 0;
  if (VarIsStr(V)) return 1;
  return 2;
}

TVariantRelationship RankRelation(int A, int B) {
  return A < B ? vrLessThan : A > B ? vrGreaterThan : vrEqual;
}
}  // namespace

TVariantRelationship CompareGroupKeysEh(const Variant& A, const Variant& B) {
  const bool A1 = A.IsArray(), A2 = B.IsArray();
  if (A1 || A2) {
    if (!A1 || !A2) return RankRelation(A1 ? 1 : 0, A2 ? 1 : 0);
    const Integer LoA = VarArrayLowBound(A, 1), HiA = VarArrayHighBound(A, 1);
    const Integer LoB = VarArrayLowBound(B, 1), HiB = VarArrayHighBound(B, 1);
    for (Integer I = 0; LoA + I <= HiA && LoB + I <= HiB; ++I) {
      const TVariantRelationship R = CompareGroupKeysEh(A.GetElement(LoA + I), B.GetElement(LoB + I));
      if (R != vrEqual) return R;
    }
    return RankRelation(int(HiA - LoA), int(HiB - LoB));
  }
  const bool N1 = A.IsNull() || A.IsEmpty(), N2 = B.IsNull() || B.IsEmpty();
  if (N1 || N2) return RankRelation(N1 ? 0 : 1, N2 ? 0 : 1);
  // Keys of different kinds never convert into each other: a handler that returns numbers for some records and
  // texts for others gets the numbers' groups first, and no text that is no number can break the comparison.
  const int KA = KeyKindRank(A), KB = KeyKindRank(B);
  if (KA != KB) return RankRelation(KA, KB);
  if (KA == 0) {
    // A NaN stands after every number.
    const auto IsNaN = [](const Variant& V) {
      return (V.VarType() == varSingle || V.VarType() == varDouble) && std::isnan(V.AsDouble());
    };
    const bool NaN1 = IsNaN(A), NaN2 = IsNaN(B);
    if (NaN1 || NaN2) return RankRelation(NaN1 ? 1 : 0, NaN2 ? 1 : 0);
  }
  try {
    const TVariantRelationship R = VarCompareValue(A, B);
    if (R != vrNotEqual) return R;
  } catch (...) {
  }
  // Values of one class that do not compare (custom kinds, NaN): by their type, then by their text, so the order
  // stays total.
  if (A.VarType() != B.VarType()) return RankRelation(int(A.VarType()), int(B.VarType()));
  String TA, TB;
  try {
    TA = VarToStr(A);
    TB = VarToStr(B);
  } catch (...) {
    return vrEqual;
  }
  const int C = TA.compare(TB);
  return RankRelation(C, 0);
}

size_t GroupKeyHashEh(const Variant& V) {
  if (V.IsNull() || V.IsEmpty()) return 0x7f4a7c15u;
  if (V.IsArray()) {
    // Arrays compare element by element from their first, whatever their bounds.
    size_t H = 0x2545f491u;
    for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
      H = H * 31 + GroupKeyHashEh(V.GetElement(I));
    return H;
  }
  // Every NaN is one key, after the other numbers.
  const TVarType T = V.VarType();
  if ((T == varSingle || T == varDouble) && std::isnan(V.AsDouble())) return 0x6c8e9cf5u;
  return qHash(V);
}

Integer TDistinctValuesEh::Add(const Variant& V) {
  const auto [It, New] = FIds.try_emplace(V, Integer(FValues.size()));
  if (New) FValues.push_back(V);
  return It->second;
}

std::vector<Integer> TDistinctValuesEh::DistinctRanks(const std::vector<Variant>& Values, const TCompare& Compare) {
  return RanksInOrderEh(Integer(Values.size()),
                        [&](Integer A, Integer B) { return Compare(Values[size_t(A)], Values[size_t(B)]); });
}

std::vector<Integer> StableOrderByKeysEh(const std::vector<Integer>& Rows,
                                         const std::vector<const std::vector<Integer>*>& Columns,
                                         const std::vector<Integer>& Bounds) {
  std::vector<Integer> Order = Rows, Next(Rows.size());
  std::vector<size_t> Start;
  for (size_t C = Columns.size(); C-- > 0;) {
    const std::vector<Integer>& Keys = *Columns[C];
    const size_t Bound = size_t(std::max(0, Bounds[C]));
    if (Bound <= 1) continue;
    Start.assign(Bound + 1, 0);
    for (Integer R : Order) ++Start[size_t(Keys[size_t(R)]) + 1];
    for (size_t K = 1; K <= Bound; ++K) Start[K] += Start[K - 1];
    for (Integer R : Order) Next[Start[size_t(Keys[size_t(R)])]++] = R;
    Order.swap(Next);
  }
  return Order;
}
