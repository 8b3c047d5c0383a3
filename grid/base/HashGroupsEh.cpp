// Grouping of many rows by hashing their keys and counting them into order.
#include "grid/base/HashGroupsEh.h"

#include <algorithm>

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
