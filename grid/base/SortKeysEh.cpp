#include "grid/base/SortKeysEh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "framework/rtl/Verification.h"
#include "grid/base/HashGroupsEh.h"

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
// Least significant digit first over the given bit fields (shift, width) of the values, lowest field first;
// the counts of all fields come from one reading, and a field that all values share costs no pass. Stable:
// values equal in all the fields keep their order.
void RadixSort(std::vector<UInt64>& V, const std::vector<std::pair<int, int>>& Fields) {
  if (V.size() < 2 || Fields.empty()) return;
  std::vector<std::vector<std::uint32_t>> Counts(Fields.size());
  for (size_t F = 0; F < Fields.size(); ++F) Counts[F].assign(size_t(1) << Fields[F].second, 0);
  for (UInt64 X : V)
    for (size_t F = 0; F < Fields.size(); ++F)
      ++Counts[F][(X >> Fields[F].first) & ((UInt64(1) << Fields[F].second) - 1)];
  std::vector<UInt64> Tmp(V.size());
  for (size_t F = 0; F < Fields.size(); ++F) {
    const int Shift = Fields[F].first;
    const UInt64 Mask = (UInt64(1) << Fields[F].second) - 1;
    std::vector<std::uint32_t>& Count = Counts[F];
    if (Count[(V[0] >> Shift) & Mask] == V.size()) continue;
    std::uint32_t Sum = 0;
    for (std::uint32_t& C : Count) {
      const std::uint32_t N = C;
      C = Sum;
      Sum += N;
    }
    for (UInt64 X : V) Tmp[Count[(X >> Shift) & Mask]++] = X;
    V.swap(Tmp);
  }
}

int BitWidth(UInt64 X) {
  int W = 0;
  for (; X; X >>= 1) ++W;
  return W;
}

// Bits [Lo, Lo + Width) as fields of at most 11 bits (counts that stay in the first-level cache).
void AddFields(std::vector<std::pair<int, int>>& Fields, int Lo, int Width) {
  if (Width <= 0) return;
  const int N = (Width + 10) / 11, W = (Width + N - 1) / N;
  for (int B = 0; B < Width; B += W) Fields.emplace_back(Lo + B, std::min(W, Width - B));
}

// Integer keys whose range (Min..Max over the rows that have one) fits 32 bits, packed with the row number
// below them: (key, row) pairs that sort as plain numbers. Rows that come in ascending order need no pass
// over their numbers, the passes being stable. False when the range is wider.
bool SortByPackedKey(std::vector<Integer>& Rows, const std::vector<Int64>& Keys, const std::vector<char>& Null,
                     bool Desc, Int64 Min, Int64 Max) {
  if (Max >= Min && UInt64(Max) - UInt64(Min) > 0xFFFFFFFFull) return false;
  bool Ascending = true;
  Integer MaxRow = 0;
  for (size_t I = 0; I < Rows.size(); ++I) {
    Ascending = Ascending && (I == 0 || Rows[I - 1] < Rows[I]);
    MaxRow = std::max(MaxRow, Rows[I]);
  }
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
  if (!Ascending) std::sort(Nulls.begin(), Nulls.end());
  std::vector<std::pair<int, int>> Fields;
  if (!Ascending) AddFields(Fields, 0, BitWidth(UInt64(MaxRow)));
  AddFields(Fields, 32, Max >= Min ? BitWidth(UInt64(Max) - UInt64(Min)) : 0);
  RadixSort(Packed, Fields);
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
  Int64 Min = 0, Max = -1;      // the range of the integers of the rows that have one (none: Max < Min)
  std::vector<double> Doubles;
  std::vector<const Variant*> Values;  // other values: for the exact comparison
  std::vector<const Variant*> Plain;   // under verification: every row's value, for the plain comparison

  // The column's own comparison of the values, as a sort without keys makes it.
  Integer PlainCompare(Integer I, Integer J) const {
    const Variant &A = *Plain[size_t(I)], &B = *Plain[size_t(J)];
    const bool NI = A.IsNull() || A.IsEmpty(), NJ = B.IsNull() || B.IsEmpty();
    if (NI || NJ) return NI && NJ ? 0 : NI ? -1 : 1;
    // Two numbers of one type compare by value where the rules let keys stand in for them.
    const TVarType T = A.VarType();
    const bool ByValue = Rules.NumberKeys && T == B.VarType() && (IsIntegerKeyType(T) || T == varDouble || T == varDate);
    const Integer R = ByValue ? (A < B ? -1 : B < A ? 1 : 0) : Rules.Exact(A, B);
    return R < 0 ? -1 : R > 0 ? 1 : 0;
  }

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
void TSortKeysEh::RankTexts(TColumn& C, const std::vector<Integer>& Rows,
                            const std::vector<const Variant*>& ValueOfRow) {
  std::unordered_map<String, Integer> Ids;
  std::vector<const Variant*> Distinct;
  std::vector<Integer> IdOfRow(size_t(FRowCount), -1);
  for (Integer R : Rows) {
    if (C.Null[size_t(R)]) continue;
    const Variant* V = ValueOfRow[size_t(R)];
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
  const std::vector<Integer> Rank = RanksInOrderEh(Integer(Distinct.size()), Cmp);
  C.Integers.assign(size_t(FRowCount), 0);
  for (Integer R : Rows)
    if (IdOfRow[size_t(R)] >= 0) C.Integers[size_t(R)] = Rank[size_t(IdOfRow[size_t(R)])];
  C.Min = 0;
  C.Max = Rank.empty() ? 0 : *std::max_element(Rank.begin(), Rank.end());
}

TSortKeysEh::TSortKeysEh(Integer RowCount) : FRowCount(RowCount) {}
TSortKeysEh::~TSortKeysEh() = default;

void TSortKeysEh::AddColumn(const std::vector<Integer>& Rows, const std::function<const Variant&(Integer)>& Value,
                            TColumnRules Rules) {
  std::vector<const Variant*> ValueOfRow(size_t(FRowCount), nullptr);
  for (Integer R : Rows) ValueOfRow[size_t(R)] = &Value(R);
  AddColumn(Rows, std::move(ValueOfRow), std::move(Rules));
}

void TSortKeysEh::AddColumn(const std::vector<Integer>& Rows, std::vector<const Variant*> ValueOfRow,
                            TColumnRules Rules) {
  auto C = std::make_unique<TColumn>();
  C->Rules = std::move(Rules);
  if (Verifying()) C->Plain = ValueOfRow;
  C->Null.assign(size_t(FRowCount), 1);
  // The first value's type says which keys are likely: they are read in the same pass as the types are
  // checked, and dropped if the values turn out mixed.
  TVarType Type = varEmpty;
  bool FirstIsText = false;
  for (Integer R : Rows) {
    const TVarType T = ValueOfRow[size_t(R)]->VarType();
    if (T != varNull && T != varEmpty) {
      Type = T;
      FirstIsText = VarIsStr(*ValueOfRow[size_t(R)]);
      break;
    }
  }
  const bool IntKeys = C->Rules.NumberKeys && IsIntegerKeyType(Type);
  const bool DoubleKeys = C->Rules.NumberKeys && (Type == varDouble || Type == varDate);
  if (IntKeys) C->Integers.resize(size_t(FRowCount));
  if (DoubleKeys) C->Doubles.resize(size_t(FRowCount));
  bool OneType = true, AllTexts = C->Rules.Text != tkNone && FirstIsText, NaN = false;
  Int64 Min = std::numeric_limits<Int64>::max(), Max = std::numeric_limits<Int64>::min();
  for (Integer R : Rows) {
    const Variant& V = *ValueOfRow[size_t(R)];
    const TVarType T = V.VarType();
    if (T == varNull || T == varEmpty) continue;
    C->Null[size_t(R)] = 0;
    if (T != Type) {
      OneType = false;
      AllTexts = AllTexts && VarIsStr(V);
    }
    if (IntKeys) {
      const Int64 K = V.RawInt64();
      C->Integers[size_t(R)] = K;
      Min = std::min(Min, K);
      Max = std::max(Max, K);
    } else if (DoubleKeys) {
      const double D = V.RawDouble();
      C->Doubles[size_t(R)] = D;
      NaN = NaN || (T == varDouble && std::isnan(D));
    }
  }
  if (Type != varEmpty && AllTexts) {
    C->Kind = TColumn::ckInteger;
    RankTexts(*C, Rows, ValueOfRow);
  } else if (Type != varEmpty && OneType && IntKeys) {
    C->Kind = TColumn::ckInteger;
    C->Min = Min;
    C->Max = Max;
  } else if (Type != varEmpty && OneType && DoubleKeys && !NaN) {
    C->Kind = TColumn::ckDouble;
  } else if (Type == varEmpty) {
    // Only Nulls: every row ties.
    C->Kind = TColumn::ckInteger;
    C->Integers.resize(size_t(FRowCount));
  } else {
    C->Values = std::move(ValueOfRow);
  }
  if (C->Kind != TColumn::ckInteger) std::vector<Int64>().swap(C->Integers);
  if (C->Kind != TColumn::ckDouble) std::vector<double>().swap(C->Doubles);
  FColumns.push_back(std::move(C));
}

Integer TSortKeysEh::KeyCompare(Integer I, Integer J) const {
  for (const auto& C : FColumns) {
    const Integer R = C->Compare(I, J);
    if (R != 0) return C->Rules.Desc ? -R : R;
  }
  return I - J;
}

Integer TSortKeysEh::PlainCompare(Integer I, Integer J) const {
  for (const auto& C : FColumns) {
    const Integer R = C->PlainCompare(I, J);
    if (R != 0) return C->Rules.Desc ? -R : R;
  }
  return I - J;
}

bool TSortKeysEh::CanVerify() const {
  for (const auto& C : FColumns)
    if (C->Plain.empty()) return false;
  return true;
}

bool TSortKeysEh::HasValues(Integer Row) const {
  for (const auto& C : FColumns)
    if (size_t(Row) >= C->Plain.size() || !C->Plain[size_t(Row)]) return false;
  return true;
}

String TSortKeysEh::RowText(Integer Row) const {
  String T = QString::number(Row);
  for (const auto& C : FColumns) T += " " + VerifyText(*C->Plain[size_t(Row)]);
  return T;
}

Integer TSortKeysEh::Compare(Integer I, Integer J) const {
  const Integer R = KeyCompare(I, J);
  if (Verifying() && CanVerify() && HasValues(I) && HasValues(J)) {
    const Integer P = PlainCompare(I, J);
    if ((R < 0) != (P < 0) || (R > 0) != (P > 0))
      VerifyFailed("TSortKeysEh::Compare", "row " + RowText(I) + " against row " + RowText(J) + ": keys say " +
                                               QString::number(R) + ", the values " + QString::number(P));
  }
  return R;
}

void TSortKeysEh::Sort(std::vector<Integer>& Rows) const {
  if (!Verifying() || !CanVerify()) {
    SortByKeys(Rows);
    return;
  }
  std::vector<Integer> Given = Rows;
  SortByKeys(Rows);
  std::vector<Integer> A = Given, B = Rows;
  std::sort(A.begin(), A.end());
  std::sort(B.begin(), B.end());
  if (A != B) VerifyFailed("TSortKeysEh::Sort", "the rows sorted are not the rows given");
  for (size_t I = 1; I < Rows.size(); ++I)
    if (PlainCompare(Rows[I - 1], Rows[I]) >= 0)
      VerifyFailed("TSortKeysEh::Sort", "at " + QString::number(I) + ": row " + RowText(Rows[I - 1]) +
                                            " is placed before row " + RowText(Rows[I]));
}

void TSortKeysEh::SortByKeys(std::vector<Integer>& Rows) const {
  if (FColumns.size() == 1 && FColumns[0]->Kind == TColumn::ckInteger) {
    const TColumn& C = *FColumns[0];
    if (!SortByPackedKey(Rows, C.Integers, C.Null, C.Rules.Desc, C.Min, C.Max)) SortByOneKey(Rows, C.Integers, C.Null, C.Rules.Desc);
    return;
  }
  if (FColumns.size() == 1 && FColumns[0]->Kind == TColumn::ckDouble) {
    SortByOneKey(Rows, FColumns[0]->Doubles, FColumns[0]->Null, FColumns[0]->Rules.Desc);
    return;
  }
  std::sort(Rows.begin(), Rows.end(), [this](Integer A, Integer B) { return KeyCompare(A, B) < 0; });
}
