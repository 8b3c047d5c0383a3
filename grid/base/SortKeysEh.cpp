#include "grid/base/SortKeysEh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <numeric>
#include <unordered_map>
#include <utility>

#include "framework/rtl/BulkMemory.h"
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

// How many rows ahead the values of a column are asked for while its keys are read.
constexpr size_t ReadAhead = 16;

template <class T>
Integer Order(T A, T B) {
  return A < B ? -1 : (B < A ? 1 : 0);
}

// One key per row as (key, row) pairs: the order of a single number column without a comparator.
template <class T>
void SortByOneKey(std::vector<Integer>& Rows, const TSortVectorEh<T>& Keys, const TSortVectorEh<char>& Null,
                  bool Desc) {
  std::vector<Integer> Nulls;
  TSortVectorEh<std::pair<T, Integer>> Pairs;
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
void RadixSort(TSortVectorEh<UInt64>& V, const std::vector<std::pair<int, int>>& Fields) {
  if (V.size() < 2 || Fields.empty()) return;
  std::vector<std::vector<std::uint32_t>> Counts(Fields.size());
  for (size_t F = 0; F < Fields.size(); ++F) Counts[F].assign(size_t(1) << Fields[F].second, 0);
  for (UInt64 X : V)
    for (size_t F = 0; F < Fields.size(); ++F)
      ++Counts[F][(X >> Fields[F].first) & ((UInt64(1) << Fields[F].second) - 1)];
  TSortVectorEh<UInt64> Tmp(V.size());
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
bool SortByPackedKey(std::vector<Integer>& Rows, const TSortVectorEh<Int64>& Keys, const TSortVectorEh<char>& Null,
                     bool Desc, Int64 Min, Int64 Max) {
  if (Max >= Min && UInt64(Max) - UInt64(Min) > 0xFFFFFFFFull) return false;
  bool Ascending = true;
  Integer MaxRow = 0;
  for (size_t I = 0; I < Rows.size(); ++I) {
    Ascending = Ascending && (I == 0 || Rows[I - 1] < Rows[I]);
    MaxRow = std::max(MaxRow, Rows[I]);
  }
  std::vector<Integer> Nulls;
  TSortVectorEh<UInt64> Packed;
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

// Whole numbers kept elsewhere (see AddWholeNumberColumn) whose range fits 32 bits, for rows in ascending order:
// the first pass of a least significant digit first sort reads them where they lie and writes (key, row) pairs,
// and the last writes only the rows, straight into Rows. False (Rows untouched) otherwise.
bool SortByWholeNumbers(std::vector<Integer>& Rows, const double* Values, const std::uint8_t* Kind,
                        std::uint8_t NullKind, bool Desc, Int64 Min, Int64 Max) {
  if (Max >= Min && UInt64(Max) - UInt64(Min) > 0xFFFFFFFFull) return false;
  if (!std::is_sorted(Rows.begin(), Rows.end())) return false;
  const size_t N = Rows.size();
  std::vector<std::pair<int, int>> Fields;
  AddFields(Fields, 0, Max >= Min ? BitWidth(UInt64(Max) - UInt64(Min)) : 0);
  auto KeyOf = [&](Integer R) -> UInt64 {
    const Int64 X = Int64(Values[R]);
    return Desc ? UInt64(Max) - UInt64(X) : UInt64(X) - UInt64(Min);
  };
  // The counts of every digit and the Nulls, from one reading.
  std::vector<std::vector<std::uint32_t>> Counts(Fields.size());
  for (size_t F = 0; F < Fields.size(); ++F) Counts[F].assign(size_t(1) << Fields[F].second, 0);
  size_t Nulls = 0;
  for (const Integer R : Rows) {
    if (Kind[R] == NullKind) {
      ++Nulls;
      continue;
    }
    const UInt64 K = KeyOf(R);
    for (size_t F = 0; F < Fields.size(); ++F)
      ++Counts[F][(K >> Fields[F].first) & ((UInt64(1) << Fields[F].second) - 1)];
  }
  // A digit that all keys share costs no pass.
  std::vector<size_t> Passes;
  for (size_t F = 0; F < Fields.size(); ++F)
    if (std::count_if(Counts[F].begin(), Counts[F].end(), [](std::uint32_t C) { return C != 0; }) > 1) Passes.push_back(F);
  for (const size_t F : Passes) {
    std::uint32_t Sum = 0;
    for (std::uint32_t& C : Counts[F]) {
      const std::uint32_t X = C;
      C = Sum;
      Sum += X;
    }
  }
  const size_t Numbers = N - Nulls;
  const size_t At = Desc ? 0 : Nulls;  // where the numbers go in Rows
  TSortVectorEh<Integer> NullRows(Nulls);
  if (Passes.empty()) {
    // All keys equal: the rows keep their order.
    size_t I = 0, J = 0;
    TSortVectorEh<Integer> Num(Numbers);
    for (const Integer R : Rows)
      if (Kind[R] == NullKind)
        NullRows[I++] = R;
      else
        Num[J++] = R;
    std::copy(Num.begin(), Num.end(), Rows.begin() + std::ptrdiff_t(At));
  } else if (Passes.size() == 1) {
    // One pass from the rows to the rows: the rows read first.
    const size_t F = Passes[0];
    const int Shift = Fields[F].first;
    const UInt64 Mask = (UInt64(1) << Fields[F].second) - 1;
    std::uint32_t* Count = Counts[F].data();
    TSortVectorEh<Integer> In(Rows.begin(), Rows.end());
    Integer* Out = Rows.data() + At;
    size_t I = 0;
    for (const Integer R : In)
      if (Kind[R] == NullKind)
        NullRows[I++] = R;
      else
        Out[Count[(KeyOf(R) >> Shift) & Mask]++] = R;
  } else {
    TSortVectorEh<UInt64> A(Numbers), B(Passes.size() > 2 ? Numbers : 0);
    {
      const size_t F = Passes[0];
      const int Shift = Fields[F].first;
      const UInt64 Mask = (UInt64(1) << Fields[F].second) - 1;
      std::uint32_t* Count = Counts[F].data();
      size_t I = 0;
      for (const Integer R : Rows) {
        if (Kind[R] == NullKind) {
          NullRows[I++] = R;
          continue;
        }
        const UInt64 K = KeyOf(R);
        A[Count[(K >> Shift) & Mask]++] = K << 32 | UInt64(std::uint32_t(R));
      }
    }
    for (size_t P = 1; P + 1 < Passes.size(); ++P) {
      const size_t F = Passes[P];
      const int Shift = Fields[F].first + 32;
      const UInt64 Mask = (UInt64(1) << Fields[F].second) - 1;
      std::uint32_t* Count = Counts[F].data();
      for (const UInt64 X : A) B[Count[(X >> Shift) & Mask]++] = X;
      A.swap(B);
    }
    const size_t F = Passes.back();
    const int Shift = Fields[F].first + 32;
    const UInt64 Mask = (UInt64(1) << Fields[F].second) - 1;
    std::uint32_t* Count = Counts[F].data();
    Integer* Out = Rows.data() + At;
    for (const UInt64 X : A) Out[Count[(X >> Shift) & Mask]++] = Integer(std::uint32_t(X));
  }
  std::copy(NullRows.begin(), NullRows.end(), Rows.begin() + std::ptrdiff_t(Desc ? Numbers : 0));
  return true;
}

// Several columns of integer keys (ranges that fit 32 bits with one value more for Null): stable passes over
// (key, place) pairs from the last column to the first, begun with the rows in ascending order, leave the rows
// in the order of the first column, then the next, and last of their numbers. False when a range is wider.
struct TPackedColumn {
  const TSortVectorEh<Int64>* Keys;
  const TSortVectorEh<char>* Null;
  bool Desc;
  Int64 Min, Max;
};

bool SortByPackedColumns(std::vector<Integer>& Rows, const std::vector<TPackedColumn>& Columns) {
  for (const TPackedColumn& C : Columns)
    if (C.Max >= C.Min && UInt64(C.Max) - UInt64(C.Min) >= 0xFFFFFFFFull) return false;
  if (!std::is_sorted(Rows.begin(), Rows.end())) std::sort(Rows.begin(), Rows.end());
  TSortVectorEh<Integer> Order(Rows.begin(), Rows.end()), Next(Rows.size());
  TSortVectorEh<UInt64> Packed(Rows.size());
  for (size_t K = Columns.size(); K-- > 0;) {
    const TPackedColumn& C = Columns[K];
    const TSortVectorEh<Int64>& Keys = *C.Keys;
    const TSortVectorEh<char>& Null = *C.Null;
    // Keys from 0 up; Null below them all, or above them all when descending.
    const UInt64 Span = C.Max >= C.Min ? UInt64(C.Max) - UInt64(C.Min) : 0;
    for (size_t I = 0; I < Order.size(); ++I) {
      const size_t R = size_t(Order[I]);
      const UInt64 Key = Null[R]  ? (C.Desc ? Span + 1 : 0)
                         : C.Desc ? UInt64(C.Max) - UInt64(Keys[R])
                                  : UInt64(Keys[R]) - UInt64(C.Min) + 1;
      Packed[I] = Key << 32 | UInt64(I);
    }
    std::vector<std::pair<int, int>> Fields;
    AddFields(Fields, 32, BitWidth(Span + 1));
    RadixSort(Packed, Fields);
    for (size_t I = 0; I < Packed.size(); ++I) Next[I] = Order[size_t(std::uint32_t(Packed[I]))];
    Order.swap(Next);
  }
  std::copy(Order.begin(), Order.end(), Rows.begin());
  return true;
}

// The first characters of a text as one number per character: texts whose numbers differ order as the numbers
// do, so that a sort of the numbers leaves the collation only the texts that share them. Each character takes
// the place of its first-level weight in the Russian collation (case and accents are of later levels): a
// letter in either case is one class, "е" and "ё" are one class. Which characters have a plain single weight
// is asked of the collation itself, once: a character whose weight it spreads over several places, ignores
// or reads together with the next is left out, and a text is numbered only up to its first such character.
class TTextPrefixes {
 public:
  static constexpr int Bits = 7, PerWord = 64 / Bits, Length = 2 * PerWord;

  static const TTextPrefixes& Instance() {
    static const TTextPrefixes P;
    return P;
  }

  // The class of C (1 and up), 0 for a character without one.
  unsigned Class(char16_t C) const {
    if (C < FLow.size()) return FLow[C];
    for (const auto& [Ch, Cl] : FHigh)
      if (Ch == C) return Cl;
    return 0;
  }

  // The first Length characters of Text in two words (the first nine in Hi), shorter texts padded with 0 below
  // every class; Known is how many of the first characters have a class (Length when all have): the text is
  // numbered up to there.
  void Number(const String& Text, UInt64& Hi, UInt64& Lo, int& Known) const {
    const char16_t* P = reinterpret_cast<const char16_t*>(Text.constData());
    const int N = int(std::min<qsizetype>(Text.size(), Length));
    UInt64 W[2] = {0, 0};
    Known = Length;
    for (int I = 0; I < N; ++I) {
      const unsigned C = Class(P[I]);
      if (C == 0) {
        Known = I;
        break;
      }
      W[I / PerWord] |= UInt64(C) << (Bits * (PerWord - 1 - I % PerWord));
    }
    Hi = W[0];
    Lo = W[1];
  }

  // The numbers of the first Known characters only.
  static void Truncate(UInt64& Hi, UInt64& Lo, int Known) {
    auto Keep = [](UInt64 W, int Chars) {
      if (Chars <= 0) return UInt64(0);
      if (Chars >= PerWord) return W;
      return W & ~((UInt64(1) << (Bits * (PerWord - Chars))) - 1);
    };
    Hi = Keep(Hi, Known);
    Lo = Keep(Lo, Known - PerWord);
  }

 private:
  TTextPrefixes() {
    std::vector<char16_t> Chars;
    for (char16_t C = 0x20; C < 0x7F; ++C) Chars.push_back(C);
    // Of the other Latin characters the letters, and the signs a shop writes: a class each would leave too few
    // numbers for the letters.
    for (char16_t C = 0xC0; C <= 0xFF; ++C) Chars.push_back(C);
    for (char16_t C = 0x400; C < 0x460; ++C) Chars.push_back(C);
    for (char16_t C : {u'\u00A0', u'\u00AB', u'\u00BB', u'\u00B0', u'\u00B1', u'\u2013', u'\u2014', u'\u2018',
                       u'\u2019', u'\u201C', u'\u201D', u'\u2116'})
      Chars.push_back(C);
    // The collation's own answers, without the tie-break of texts it holds equal.
    TAnsiSortKeys Probe(true);
    Probe.Resize(2);
    auto Cmp = [&Probe](const String& A, const String& B) {
      Probe.Set(0, A);
      Probe.Set(1, B);
      return Probe.Compare(0, 1);
    };
    auto Str = [](std::initializer_list<char16_t> Cs) {
      String S;
      for (char16_t C : Cs) S += QChar(C);
      return S;
    };
    // A character the collation ignores takes no place at all.
    Chars.erase(std::remove_if(Chars.begin(), Chars.end(), [&](char16_t C) { return Cmp(String(), Str({C})) >= 0; }),
                Chars.end());
    std::vector<std::vector<char16_t>> Classes;
    for (;;) {
      TAnsiSortKeys Single(true);
      Single.Resize(0x10000);
      for (char16_t C : Chars) Single.Set(C, Str({C}));
      std::stable_sort(Chars.begin(), Chars.end(), [&](char16_t A, char16_t B) { return Single.Compare(A, B) < 0; });
      if (Chars.size() < 2) {
        Classes.clear();
        break;
      }
      const char16_t Least = Chars.front(), Most = Chars.back();
      // Neighbours of one first-level weight: what follows them decides.
      Classes.assign(1, {Chars[0]});
      for (size_t I = 1; I < Chars.size(); ++I) {
        if (Cmp(Str({Chars[I - 1], Most}), Str({Chars[I], Least})) > 0)
          Classes.back().push_back(Chars[I]);
        else
          Classes.push_back({Chars[I]});
      }
      // Each class must come before the next whatever follows either, and a text before its own longer
      // forms; the classes that fail are left out and the rest are put in order again.
      const char16_t Letter = Chars[Chars.size() / 2];
      std::vector<char16_t> Out;
      for (size_t K = 0; K < Classes.size(); ++K) {
        const char16_t C = Classes[K][0];
        const bool Plain = Cmp(Str({Letter}), Str({Letter, C})) < 0 &&
                           Cmp(Str({Letter, C}), Str({Letter, C, Least})) < 0 &&
                           (K == 0 || (Cmp(Str({Classes[K - 1][0], Most, Most}), Str({C})) < 0 &&
                                       Cmp(Str({Letter, Classes[K - 1][0], Most, Most}), Str({Letter, C})) < 0));
        if (!Plain) {
          Out.insert(Out.end(), Classes[K].begin(), Classes[K].end());
          continue;
        }
        // The others of the class weigh exactly as its first: one that ends before the first followed by the
        // least character, and after which the least character comes after the first alone.
        for (size_t I = 1; I < Classes[K].size(); ++I) {
          const char16_t X = Classes[K][I];
          if (!(Cmp(Str({X}), Str({C, Least})) < 0 && Cmp(Str({C}), Str({X, Least})) < 0)) Out.push_back(X);
        }
      }
      if (Out.empty()) break;
      Chars.erase(std::remove_if(Chars.begin(), Chars.end(),
                                 [&](char16_t C) { return std::find(Out.begin(), Out.end(), C) != Out.end(); }),
                  Chars.end());
      Classes.clear();
    }
    // Too many classes for the bits: none are used, every text is left to the collation.
    if (Classes.size() >= (size_t(1) << Bits)) Classes.clear();
    FLow.assign(0x460, 0);
    for (size_t K = 0; K < Classes.size(); ++K)
      for (char16_t C : Classes[K]) {
        if (C < FLow.size())
          FLow[C] = std::uint8_t(K + 1);
        else
          FHigh.emplace_back(C, std::uint8_t(K + 1));
      }
  }
  std::vector<std::uint8_t> FLow;                        // by character below 0x460
  std::vector<std::pair<char16_t, std::uint8_t>> FHigh;  // the few above
};
}  // namespace

// ---- blocks kept for the next sort -----------------------------------------------------------------------------
namespace {
// A block starts with its size; the caller's part follows, aligned for any element.
constexpr size_t SortBlockHead = alignof(std::max_align_t) < 16 ? 16 : alignof(std::max_align_t);
// At most this many blocks and bytes are kept: the arrays of a few sorts of a million rows.
constexpr size_t SortBlocksKept = 8, SortBytesKept = size_t(256) << 20;

struct TSortBlocks {
  std::vector<std::pair<size_t, void*>> Free;  // (size, block)
  size_t Bytes = 0;
  ~TSortBlocks();
};
thread_local TSortBlocks SortBlocks;
// Set once the thread's kept blocks are gone (at its end): a block given back later is freed at once.
thread_local bool SortBlocksGone = false;
TSortBlocks::~TSortBlocks() {
  for (const auto& B : Free) std::free(B.second);
  Free.clear();
  SortBlocksGone = true;
}

// A new block of at least Bytes for the caller (Bytes becomes what it holds). The pages of a large one are made
// in one request rather than by a fault on each first touch of 4 KiB.
void* NewSortBlock(size_t& Bytes) {
  constexpr size_t Page = 4096, Large = size_t(1) << 20, Huge = size_t(2) << 20;
  void* Block;
  if (SortBlockHead + Bytes >= Huge) {
    // In whole huge pages where the system lets a program ask for them: a few faults instead of one per 4 KiB.
    const size_t Rounded = (SortBlockHead + Bytes + Huge - 1) & ~(Huge - 1);
    Block = std::aligned_alloc(Huge, Rounded);
    AdviseBulkMemory(Block, Rounded, true, true);
    Bytes = Rounded - SortBlockHead;
  } else if (SortBlockHead + Bytes >= Large) {
    const size_t Rounded = (SortBlockHead + Bytes + Page - 1) & ~(Page - 1);
    Block = std::aligned_alloc(Page, Rounded);
    AdviseBulkMemory(Block, Rounded, false, true);
    Bytes = Rounded - SortBlockHead;
  } else {
    Block = std::malloc(SortBlockHead + Bytes);
  }
  if (!Block) throw std::bad_alloc();
  *static_cast<size_t*>(Block) = Bytes;
  return Block;
}
}  // namespace

void* TakeSortBlockEh(size_t Bytes) {
  if (SortBlocksGone) return static_cast<char*>(NewSortBlock(Bytes)) + SortBlockHead;
  TSortBlocks& P = SortBlocks;
  // The smallest kept block that is large enough.
  size_t Best = P.Free.size();
  for (size_t I = 0; I < P.Free.size(); ++I)
    if (P.Free[I].first >= Bytes && (Best == P.Free.size() || P.Free[I].first < P.Free[Best].first)) Best = I;
  void* Block;
  if (Best < P.Free.size()) {
    Block = P.Free[Best].second;
    P.Bytes -= P.Free[Best].first;
    P.Free.erase(P.Free.begin() + std::ptrdiff_t(Best));
  } else {
    Block = NewSortBlock(Bytes);
  }
  return static_cast<char*>(Block) + SortBlockHead;
}

void GiveSortBlockEh(void* Data) {
  if (!Data) return;
  void* Block = static_cast<char*>(Data) - SortBlockHead;
  const size_t Bytes = *static_cast<size_t*>(Block);
  if (SortBlocksGone) {
    std::free(Block);
    return;
  }
  TSortBlocks& P = SortBlocks;
  P.Free.emplace_back(Bytes, Block);
  P.Bytes += Bytes;
  // Too many: the smallest go, the large ones being what a sort of many rows needs again; too much: the largest.
  auto Drop = [&P](std::vector<std::pair<size_t, void*>>::iterator It) {
    P.Bytes -= It->first;
    std::free(It->second);
    P.Free.erase(It);
  };
  while (P.Free.size() > SortBlocksKept) Drop(std::min_element(P.Free.begin(), P.Free.end()));
  while (P.Bytes > SortBytesKept) Drop(std::max_element(P.Free.begin(), P.Free.end()));
}

struct TSortKeysEh::TColumn {
  enum TKind { ckInteger, ckDouble, ckValue, ckWhole };
  TKind Kind = ckValue;
  TColumnRules Rules;
  // ckWhole: whole numbers kept elsewhere (see AddWholeNumberColumn); Null is not used.
  const double* WholeValues = nullptr;
  const std::uint8_t* WholeKind = nullptr;
  std::uint8_t WholeNull = 0;
  bool IsNull(Integer R) const { return Kind == ckWhole ? WholeKind[R] == WholeNull : bool(Null[size_t(R)]); }
  // The keys of a ckWhole column made its own, as integer keys.
  void OwnWholeKeys(Integer RowCount) {
    if (Kind != ckWhole) return;
    Integers.resize(size_t(RowCount));
    Null.resize(size_t(RowCount));
    for (Integer R = 0; R < RowCount; ++R) {
      Null[size_t(R)] = WholeKind[R] == WholeNull;
      Integers[size_t(R)] = Null[size_t(R)] ? 0 : Int64(WholeValues[R]);
    }
    Kind = ckInteger;
  }
  TSortVectorEh<char> Null;
  TSortVectorEh<Int64> Integers;  // integers, and the ranks of texts
  Int64 Min = 0, Max = -1;      // the range of the integers of the rows that have one (none: Max < Min)
  TSortVectorEh<double> Doubles;
  TSortVectorEh<const Variant*> Values;  // other values: for the exact comparison
  TSortVectorEh<const Variant*> Plain;   // under verification: every row's value, for the plain comparison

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
    const bool NI = IsNull(I), NJ = IsNull(J);
    if (NI || NJ) return NI && NJ ? 0 : NI ? -1 : 1;
    switch (Kind) {
      case ckInteger:
        return Order(Integers[size_t(I)], Integers[size_t(J)]);
      case ckWhole:
        return Order(WholeValues[I], WholeValues[J]);
      case ckDouble:
        return Order(Doubles[size_t(I)], Doubles[size_t(J)]);
      default:
        return Rules.Exact(*Values[size_t(I)], *Values[size_t(J)]);
    }
  }
};

// Texts become ranks: the texts are put in order by the numbers of their first characters, and only texts
// that share those are put in order by their collation keys (and, where the keys tie, by the column's own
// comparison); every row takes the rank of its text. Texts the comparison holds equal share a rank.
void TSortKeysEh::RankTexts(TColumn& C, const std::vector<Integer>& Rows,
                            const TSortVectorEh<const Variant*>& ValueOfRow) {
  const TTextPrefixes& Prefixes = TTextPrefixes::Instance();
  struct TEntry {
    UInt64 Hi, Lo;
    Integer Row;
    int Known;
  };
  TSortVectorEh<TEntry> Entries;
  Entries.reserve(Rows.size());
  for (Integer R : Rows) {
    if (C.Null[size_t(R)]) continue;
    TEntry E;
    Prefixes.Number(ValueOfRow[size_t(R)]->RawString(), E.Hi, E.Lo, E.Known);
    E.Row = R;
    Entries.push_back(E);
  }
  auto Less = [](UInt64 AH, UInt64 AL, UInt64 BH, UInt64 BL) { return AH != BH ? AH < BH : AL < BL; };
  std::sort(Entries.begin(), Entries.end(),
            [&](const TEntry& A, const TEntry& B) { return Less(A.Hi, A.Lo, B.Hi, B.Lo); });
  // A text numbered only up to a character without a class may belong anywhere among the texts that share
  // its numbered characters: those (a run of the sorted entries) are put in order by the collation together.
  // Open[I] > 0: entries I and I + 1 are in one such run.
  TSortVectorEh<Integer> Open(Entries.size() + 1, 0);
  for (size_t I = 0; I < Entries.size(); ++I) {
    const TEntry& E = Entries[I];
    if (E.Known >= TTextPrefixes::Length) continue;
    UInt64 H = E.Hi, L = E.Lo;
    TTextPrefixes::Truncate(H, L, E.Known);
    auto Below = [&](const TEntry& X) {
      UInt64 XH = X.Hi, XL = X.Lo;
      TTextPrefixes::Truncate(XH, XL, E.Known);
      return Less(XH, XL, H, L);
    };
    size_t First = I, Last = I;
    {
      size_t Lo = 0, Hi = I;  // the first entry not below the shared numbers
      while (Lo < Hi) {
        const size_t M = (Lo + Hi) / 2;
        if (Below(Entries[M]))
          Lo = M + 1;
        else
          Hi = M;
      }
      First = Lo;
    }
    {
      size_t Lo = I, Hi = Entries.size();  // the first entry beyond them
      while (Lo < Hi) {
        const size_t M = (Lo + Hi) / 2;
        UInt64 MH = Entries[M].Hi, ML = Entries[M].Lo;
        TTextPrefixes::Truncate(MH, ML, E.Known);
        if (!Less(H, L, MH, ML))
          Lo = M + 1;
        else
          Hi = M;
      }
      Last = Lo - 1;
    }
    if (Last > First) {
      ++Open[First];
      --Open[Last];
    }
  }
  for (size_t I = 1; I < Open.size(); ++I) Open[I] += Open[I - 1];
  if (C.Integers.size() != size_t(FRowCount)) C.Integers.resize(size_t(FRowCount));
  auto TextOf = [&](Integer Row) -> const String& { return ValueOfRow[size_t(Row)]->RawString(); };
  Integer Rank = 0;
  std::vector<Integer> Group;
  std::vector<const Variant*> Distinct;
  for (size_t B = 0; B < Entries.size();) {
    size_t E = B + 1;
    bool Same = true;
    const String& First = TextOf(Entries[B].Row);
    for (; E < Entries.size() &&
           (Open[E - 1] > 0 || (Entries[E].Hi == Entries[E - 1].Hi && Entries[E].Lo == Entries[E - 1].Lo));
         ++E)
      Same = Same && TextOf(Entries[E].Row) == First;
    if (Same) {
      for (size_t I = B; I < E; ++I) C.Integers[size_t(Entries[I].Row)] = Rank;
      ++Rank;
      B = E;
      continue;
    }
    // Texts that share the numbers: each distinct text gets its collation key once.
    Group.clear();
    for (size_t I = B; I < E; ++I) Group.push_back(Entries[I].Row);
    std::sort(Group.begin(), Group.end(), [&](Integer X, Integer Y) { return TextOf(X) < TextOf(Y); });
    Distinct.clear();
    std::vector<Integer> IdOfMember(Group.size());
    for (size_t I = 0; I < Group.size(); ++I) {
      if (I == 0 || TextOf(Group[I]) != TextOf(Group[I - 1])) Distinct.push_back(ValueOfRow[size_t(Group[I])]);
      IdOfMember[I] = Integer(Distinct.size()) - 1;
    }
    TAnsiSortKeys Keys(C.Rules.Text == tkCaseSensitive);
    Keys.Resize(Integer(Distinct.size()));
    for (size_t D = 0; D < Distinct.size(); ++D) Keys.Set(Integer(D), Distinct[D]->RawString());
    auto Cmp = [&](Integer X, Integer Y) {
      const Integer K = Keys.Compare(X, Y);
      return K != 0 ? K : C.Rules.Exact(*Distinct[size_t(X)], *Distinct[size_t(Y)]);
    };
    const std::vector<Integer> Sub = RanksInOrderEh(Integer(Distinct.size()), Cmp);
    Integer Top = 0;
    for (size_t I = 0; I < Group.size(); ++I) {
      const Integer R = Sub[size_t(IdOfMember[I])];
      C.Integers[size_t(Group[I])] = Rank + R;
      Top = std::max(Top, R);
    }
    Rank += Top + 1;
    B = E;
  }
  C.Min = 0;
  C.Max = Rank > 0 ? Rank - 1 : 0;
}

TSortKeysEh::TSortKeysEh(Integer RowCount) : FRowCount(RowCount) {}
TSortKeysEh::~TSortKeysEh() = default;

void TSortKeysEh::AddColumn(const std::vector<Integer>& Rows, const std::function<const Variant&(Integer)>& Value,
                            TColumnRules Rules) {
  TSortVectorEh<const Variant*> ValueOfRow(size_t(FRowCount), nullptr);
  for (Integer R : Rows) ValueOfRow[size_t(R)] = &Value(R);
  AddColumn(Rows, std::move(ValueOfRow), std::move(Rules));
}

void TSortKeysEh::AddColumn(const std::vector<Integer>& Rows, TSortVectorEh<const Variant*> ValueOfRow,
                            TColumnRules Rules) {
  const Variant* const* Of = ValueOfRow.data();
  AddColumnBy(
      Rows, [Of](Integer R) { return Of[size_t(R)]; }, [&Rows, Of](size_t I) { __builtin_prefetch(Of[size_t(Rows[I])]); },
      &ValueOfRow, std::move(Rules));
}

void TSortKeysEh::AddColumn(const std::vector<Integer>& Rows, const TValueSource& Source, TColumnRules Rules) {
  // The memory that leads to a value is asked for twice as far ahead as the value itself, which needs it.
  AddColumnBy(
      Rows, [&Source](Integer R) { return Source.Value(Source.Context, R); },
      [&Rows, &Source](size_t I) {
        if (I + ReadAhead < Rows.size()) __builtin_prefetch(Source.Where(Source.Context, Rows[I + ReadAhead]));
        __builtin_prefetch(Source.Value(Source.Context, Rows[I]));
      },
      nullptr, std::move(Rules));
}

bool TSortKeysEh::AddWholeNumberColumn(const std::vector<Integer>& Rows, const double* Values,
                                       const std::uint8_t* Kind, std::uint8_t NumberKind, std::uint8_t NullKind,
                                       const TValueSource& Source, TColumnRules Rules) {
  double Min = 0, Max = -1;
  bool Any = false, Whole = true;
  for (const Integer R : Rows) {
    const std::uint8_t K = Kind[R];
    if (K == NullKind) continue;
    const double X = Values[R];
    Whole = Whole && K == NumberKind && X >= -9.0e15 && X <= 9.0e15 && X == double(Int64(X));
    if (!Whole) return false;
    Min = Any ? std::min(Min, X) : X;
    Max = Any ? std::max(Max, X) : X;
    Any = true;
  }
  auto C = std::make_unique<TColumn>();
  C->Rules = std::move(Rules);
  C->Kind = TColumn::ckWhole;
  C->WholeValues = Values;
  C->WholeKind = Kind;
  C->WholeNull = NullKind;
  C->Min = Any ? Int64(Min) : 0;
  C->Max = Any ? Int64(Max) : -1;
  if (Verifying()) {
    C->Plain.assign(size_t(FRowCount), nullptr);
    for (const Integer R : Rows) {
      const Variant* V = Source.Value(Source.Context, R);
      C->Plain[size_t(R)] = V;
      const bool IsNull = V->IsNull() || V->IsEmpty();
      const TVarType T = V->VarType();
      const double X = Values[R];
      const bool Same = IsIntegerKeyType(T) && T != varCurrency ? double(V->RawInt64()) == X
                        : T == varDouble                        ? V->RawDouble() == X
                        : T == varSingle                        ? double(V->RawSingle()) == X
                                                                : false;
      if (IsNull != (Kind[R] == NullKind) || (!IsNull && !Same))
        VerifyFailed("TSortKeysEh::AddWholeNumberColumn",
                     "row " + QString::number(R) + ": the number kept is not its value " + VerifyText(*V));
    }
  }
  FColumns.push_back(std::move(C));
  return true;
}

// ValueAt(Row) gives a row's value, Ask(I) asks for the value of Rows[I] ahead of its reading; ValueOfRow, when
// given, holds every value already (otherwise it is made here only where the keys need the values kept).
template <class TValueAt, class TAsk>
void TSortKeysEh::AddColumnBy(const std::vector<Integer>& Rows, TValueAt&& ValueAt, TAsk&& Ask,
                              TSortVectorEh<const Variant*>* ValueOfRow, TColumnRules Rules) {
  TSortVectorEh<const Variant*> Made;
  auto AllValues = [&]() -> TSortVectorEh<const Variant*>& {
    if (ValueOfRow) return *ValueOfRow;
    Made.assign(size_t(FRowCount), nullptr);
    for (Integer R : Rows) Made[size_t(R)] = ValueAt(R);
    ValueOfRow = &Made;
    return Made;
  };
  auto C = std::make_unique<TColumn>();
  C->Rules = std::move(Rules);
  if (Verifying()) C->Plain = AllValues();
  C->Null.assign(size_t(FRowCount), 1);
  // The first value's type says which keys are likely: they are read in the same pass as the types are
  // checked, and dropped if the values turn out mixed.
  TVarType Type = varEmpty;
  bool FirstIsText = false;
  for (Integer R : Rows) {
    const TVarType T = ValueAt(R)->VarType();
    if (T != varNull && T != varEmpty) {
      Type = T;
      FirstIsText = VarIsStr(*ValueAt(R));
      break;
    }
  }
  const bool IntKeys = C->Rules.NumberKeys && IsIntegerKeyType(Type);
  const bool DoubleKeys = C->Rules.NumberKeys && (Type == varDouble || Type == varDate);
  if (IntKeys) C->Integers.resize(size_t(FRowCount));
  if (DoubleKeys) C->Doubles.resize(size_t(FRowCount));
  bool OneType = true, AllTexts = C->Rules.Text != tkNone && FirstIsText, NaN = false;
  Int64 Min = std::numeric_limits<Int64>::max(), Max = std::numeric_limits<Int64>::min();
  // The values lie wherever their records are: each is asked for a few rows ahead of its reading.
  for (size_t I = 0; I < Rows.size(); ++I) {
    if (I + ReadAhead < Rows.size()) Ask(I + ReadAhead);
    const Integer R = Rows[I];
    const Variant& V = *ValueAt(R);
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
    RankTexts(*C, Rows, AllValues());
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
    C->Values = std::move(AllValues());
  }
  if (C->Kind != TColumn::ckInteger) TSortVectorEh<Int64>().swap(C->Integers);
  if (C->Kind != TColumn::ckDouble) TSortVectorEh<double>().swap(C->Doubles);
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
  if (FColumns.size() == 1 && FColumns[0]->Kind == TColumn::ckWhole) {
    const TColumn& C = *FColumns[0];
    if (SortByWholeNumbers(Rows, C.WholeValues, C.WholeKind, C.WholeNull, C.Rules.Desc, C.Min, C.Max)) return;
  }
  // Keys kept elsewhere are made the columns' own for the sorts below.
  for (const auto& C : FColumns) C->OwnWholeKeys(FRowCount);
  if (FColumns.size() == 1 && FColumns[0]->Kind == TColumn::ckInteger) {
    const TColumn& C = *FColumns[0];
    if (!SortByPackedKey(Rows, C.Integers, C.Null, C.Rules.Desc, C.Min, C.Max)) SortByOneKey(Rows, C.Integers, C.Null, C.Rules.Desc);
    return;
  }
  if (std::all_of(FColumns.begin(), FColumns.end(), [](const auto& C) { return C->Kind == TColumn::ckInteger; })) {
    std::vector<TPackedColumn> Packed;
    for (const auto& C : FColumns) Packed.push_back({&C->Integers, &C->Null, C->Rules.Desc, C->Min, C->Max});
    if (SortByPackedColumns(Rows, Packed)) return;
  }
  if (FColumns.size() == 1 && FColumns[0]->Kind == TColumn::ckDouble) {
    SortByOneKey(Rows, FColumns[0]->Doubles, FColumns[0]->Null, FColumns[0]->Rules.Desc);
    return;
  }
  std::sort(Rows.begin(), Rows.end(), [this](Integer A, Integer B) { return KeyCompare(A, B) < 0; });
}
