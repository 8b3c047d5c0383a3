#include "grid/base/SortKeysEh.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <unordered_map>
#include <utility>

namespace {
// The types whose values compare by their raw 64-bit integer when both sides have the type.
bool IsIntegerKeyType(TVarType T) {
  switch (T) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varCurrency:
      return true;
    default:
      return false;
  }
}

template <class T>
Integer Order(T A, T B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

// One key per row as (key, row) pairs: the order of a single number column without a comparator.
template <class T>
void SortByOneKey(std::vector<Integer>& Rows, const std::vector<T>& Keys, const std::vector<char>& Null, bool Desc) {
  std::vector<Integer> Nulls;
  std::vector<std::pair<T, Integer>> Pairs;
  Pairs.reserve(Rows.size());
  for (Integer R : Rows)
    if (Null[size_t(R)])
      Nulls.push_back(R);
    else
      Pairs.emplace_back(Keys[size_t(R)], R);
  std::sort(Nulls.begin(), Nulls.end());
  if (Desc)
    std::sort(Pairs.begin(), Pairs.end(), [](const std::pair<T, Integer>& A, const std::pair<T, Integer>& B) {
      return B.first < A.first || (!(A.first < B.first) && A.second < B.second);
    });
  else
    std::sort(Pairs.begin(), Pairs.end());
  auto Out = Rows.begin();
  if (!Desc) Out = std::copy(Nulls.begin(), Nulls.end(), Out);
  for (const auto& P : Pairs) *Out++ = P.second;
  if (Desc) std::copy(Nulls.begin(), Nulls.end(), Out);
}
// Least significant digit first, a byte at a time; a byte that all values share costs no pass.
void RadixSort(std::vector<UInt64>& V) {
  std::vector<UInt64> Tmp(V.size());
  for (int Shift = 0; Shift < 64; Shift += 8) {
    size_t Count[256] = {};
    for (UInt64 X : V) ++Count[(X >> Shift) & 0xFF];
    if (V.empty() || Count[(V[0] >> Shift) & 0xFF] == V.size()) continue;
    size_t Sum = 0;
    for (size_t& C : Count) {
      const size_t N = C;
      C = Sum;
      Sum += N;
    }
    for (UInt64 X : V) Tmp[Count[(X >> Shift) & 0xFF]++] = X;
    V.swap(Tmp);
  }
}

// Integer keys whose range fits 32 bits, packed with the row number below them: (key, row) pairs that
// sort as plain numbers. False when the range is wider.
bool SortByPackedKey(std::vector<Integer>& Rows, const std::vector<Int64>& Keys, const std::vector<char>& Null,
                     bool Desc) {
  Int64 Min = 0, Max = 0;
  bool Any = false;
  for (Integer R : Rows) {
    if (Null[size_t(R)]) continue;
    const Int64 K = Keys[size_t(R)];
    Min = Any ? std::min(Min, K) : K;
    Max = Any ? std::max(Max, K) : K;
    Any = true;
  }
  if (Any && UInt64(Max) - UInt64(Min) > 0xFFFFFFFFull) return false;
  std::vector<Integer> Nulls;
  std::vector<UInt64> Packed;
  Packed.reserve(Rows.size());
  for (Integer R : Rows) {
    if (Null[size_t(R)]) {
      Nulls.push_back(R);
      continue;
    }
    const UInt64 K = Desc ? UInt64(Max) - UInt64(Keys[size_t(R)]) : UInt64(Keys[size_t(R)]) - UInt64(Min);
    Packed.push_back(K << 32 | UInt64(std::uint32_t(R)));
  }
  std::sort(Nulls.begin(), Nulls.end());
  RadixSort(Packed);
  auto Out = Rows.begin();
  if (!Desc) Out = std::copy(Nulls.begin(), Nulls.end(), Out);
  for (UInt64 P : Packed) *Out++ = Integer(std::uint32_t(P));
  if (Desc) std::copy(Nulls.begin(), Nulls.end(), Out);
  return true;
}
}  // namespace

struct TSortKeysEh::TColumn {
  enum TKind { ckInteger, ckDouble, ckValue };
  TKind Kind = ckValue;
  TColumnRules Rules;
  std::vector<char> Null;
  std::vector<Int64> Integers;  // integers, and the ranks of texts
  std::vector<double> Doubles;
  std::vector<const Variant*> Values;  // other values: for the exact comparison

  Integer Compare(Integer I, Integer J) const {
    const bool NI = Null[size_t(I)], NJ = Null[size_t(J)];
    if (NI || NJ) return NI && NJ ? 0 : NI ? -1 : 1;
    switch (Kind) {
      case ckInteger:
        return Order(Integers[size_t(I)], Integers[size_t(J)]);
      case ckDouble:
        return Order(Doubles[size_t(I)], Doubles[size_t(J)]);
      default:
        return Rules.Exact(*Values[size_t(I)], *Values[size_t(J)]);
    }
  }
};

// Texts become ranks: each distinct text gets its collation key once, the distinct texts are put in order
// by their keys (and, where the keys tie, by the column's own comparison), and every row takes the rank of
// its text. Texts the comparison holds equal share a rank.
void TSortKeysEh::RankTexts(TColumn& C, const std::vector<Integer>& Rows) {
  std::unordered_map<String, Integer> Ids;
  std::vector<const Variant*> Distinct;
  std::vector<Integer> IdOfRow(size_t(FRowCount), -1);
  for (Integer R : Rows) {
    if (C.Null[size_t(R)]) continue;
    const Variant* V = C.Values[size_t(R)];
    const auto [It, New] = Ids.emplace(V->RawString(), Integer(Distinct.size()));
    if (New) Distinct.push_back(V);
    IdOfRow[size_t(R)] = It->second;
  }
  Ids.clear();
  TAnsiSortKeys Keys(C.Rules.Text == tkCaseSensitive);
  Keys.Resize(Integer(Distinct.size()));
  for (size_t D = 0; D < Distinct.size(); ++D) Keys.Set(Integer(D), Distinct[D]->RawString());
  auto Cmp = [&](Integer A, Integer B) {
    const Integer K = Keys.Compare(A, B);
    return K != 0 ? K : C.Rules.Exact(*Distinct[size_t(A)], *Distinct[size_t(B)]);
  };
  std::vector<Integer> Order(Distinct.size());
  std::iota(Order.begin(), Order.end(), 0);
  std::sort(Order.begin(), Order.end(), [&](Integer A, Integer B) { return Cmp(A, B) < 0; });
  std::vector<Int64> Rank(Distinct.size());
  Int64 Next = 0;
  for (size_t I = 0; I < Order.size(); ++I) {
    if (I > 0 && Cmp(Order[I - 1], Order[I]) != 0) ++Next;
    Rank[size_t(Order[I])] = Next;
  }
  C.Integers.assign(size_t(FRowCount), 0);
  for (Integer R : Rows)
    if (IdOfRow[size_t(R)] >= 0) C.Integers[size_t(R)] = Rank[size_t(IdOfRow[size_t(R)])];
}

TSortKeysEh::TSortKeysEh(Integer RowCount) : FRowCount(RowCount) {}
TSortKeysEh::~TSortKeysEh() = default;

void TSortKeysEh::AddColumn(const std::vector<Integer>& Rows, const std::function<const Variant&(Integer)>& Value,
                            TColumnRules Rules) {
  auto C = std::make_unique<TColumn>();
  C->Rules = std::move(Rules);
  C->Null.assign(size_t(FRowCount), 1);
  C->Values.assign(size_t(FRowCount), nullptr);
  TVarType Type = varEmpty;
  bool OneType = true, AllTexts = true, NaN = false;
  for (Integer R : Rows) {
    const Variant& V = Value(R);
    C->Values[size_t(R)] = &V;
    if (V.IsNull() || V.IsEmpty()) continue;
    C->Null[size_t(R)] = 0;
    const TVarType T = V.VarType();
    if (Type == varEmpty) Type = T;
    OneType = OneType && T == Type;
    AllTexts = AllTexts && VarIsStr(V);
    NaN = NaN || (T == varDouble && std::isnan(V.RawDouble()));
  }
  if (Type != varEmpty && AllTexts && C->Rules.Text != tkNone) {
    C->Kind = TColumn::ckInteger;
    RankTexts(*C, Rows);
  } else if (Type != varEmpty && OneType && C->Rules.NumberKeys && IsIntegerKeyType(Type)) {
    C->Kind = TColumn::ckInteger;
    C->Integers.resize(size_t(FRowCount));
    for (Integer R : Rows)
      if (!C->Null[size_t(R)]) C->Integers[size_t(R)] = C->Values[size_t(R)]->RawInt64();
  } else if (Type != varEmpty && OneType && C->Rules.NumberKeys && (Type == varDouble || Type == varDate) && !NaN) {
    C->Kind = TColumn::ckDouble;
    C->Doubles.resize(size_t(FRowCount));
    for (Integer R : Rows)
      if (!C->Null[size_t(R)]) C->Doubles[size_t(R)] = C->Values[size_t(R)]->RawDouble();
  } else if (Type == varEmpty) {
    // Only Nulls: every row ties.
    C->Kind = TColumn::ckInteger;
    C->Integers.resize(size_t(FRowCount));
  }
  if (C->Kind == TColumn::ckInteger || C->Kind == TColumn::ckDouble) std::vector<const Variant*>().swap(C->Values);
  FColumns.push_back(std::move(C));
}

Integer TSortKeysEh::Compare(Integer I, Integer J) const {
  for (const auto& C : FColumns) {
    const Integer R = C->Compare(I, J);
    if (R != 0) return C->Rules.Desc ? -R : R;
  }
  return I - J;
}

void TSortKeysEh::Sort(std::vector<Integer>& Rows) const {
  if (FColumns.size() == 1 && FColumns[0]->Kind == TColumn::ckInteger) {
    const TColumn& C = *FColumns[0];
    if (!SortByPackedKey(Rows, C.Integers, C.Null, C.Rules.Desc)) SortByOneKey(Rows, C.Integers, C.Null, C.Rules.Desc);
    return;
  }
  if (FColumns.size() == 1 && FColumns[0]->Kind == TColumn::ckDouble) {
    SortByOneKey(Rows, FColumns[0]->Doubles, FColumns[0]->Null, FColumns[0]->Rules.Desc);
    return;
  }
  std::sort(Rows.begin(), Rows.end(), [this](Integer A, Integer B) { return Compare(A, B) < 0; });
}
