// The index quicksort with insertion sort for short ranges and the sorted-run check: the same order as the
// quicksort before them on every input shape and size, and a sorted or falling input costs one pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "grid/base/ToolCtrlsEh.h"

namespace {

struct TRec {
  int Key;
  int Tag;  // the record's place in the input: equal keys may come out in any order
};

struct TSortCtx {
  std::vector<TRec> V;
  long long Compares = 0;
};

Integer CompareRecs(void* Context, Integer I, Integer J) {
  auto* C = static_cast<TSortCtx*>(Context);
  ++C->Compares;
  const int A = C->V[size_t(I)].Key, B = C->V[size_t(J)].Key;
  return A < B ? -1 : A > B ? 1 : 0;
}
void SwapRecs(void* Context, Integer I, Integer J) {
  auto* C = static_cast<TSortCtx*>(Context);
  std::swap(C->V[size_t(I)], C->V[size_t(J)]);
}

// The quicksort as it was before: median pivots, the smaller part recursed, heap sort past the depth limit,
// and no shortcut for short or ordered ranges.
void OldQuickSort(std::vector<TRec>& V, Integer L, Integer R) {
  auto Cmp = [&](Integer I, Integer J) {
    return V[size_t(I)].Key < V[size_t(J)].Key ? -1 : V[size_t(I)].Key > V[size_t(J)].Key;
  };
  auto Swp = [&](Integer I, Integer J) { std::swap(V[size_t(I)], V[size_t(J)]); };
  std::function<void(Integer, Integer, Integer)> Sort = [&](Integer L, Integer R, Integer Depth) {
    while (L < R) {
      if (Depth-- <= 0) {
        toolctrls_detail::HeapSortIndexed(L, R, Cmp, Swp);
        return;
      }
      Integer I = L, J = R, P = toolctrls_detail::PivotIndexed(L, R, Cmp);
      do {
        while (I < R && Cmp(I, P) < 0) ++I;
        while (J > L && Cmp(J, P) > 0) --J;
        if (I <= J) {
          if (I != J) Swp(I, J);
          if (P == I)
            P = J;
          else if (P == J)
            P = I;
          ++I;
          --J;
        }
      } while (I <= J);
      if (J - L < R - I) {
        if (L < J) Sort(L, J, Depth);
        L = I;
      } else {
        if (I < R) Sort(I, R, Depth);
        R = J;
      }
    }
  };
  Integer Depth = 0;
  for (Integer N = R - L + 1; N > 1; N >>= 1) Depth += 2;
  if (L < R) Sort(L, R, Depth + 8);
}

std::vector<int> Keys(const std::vector<TRec>& V) {
  std::vector<int> K;
  for (const TRec& R : V) K.push_back(R.Key);
  return K;
}

std::vector<int> SortedTags(std::vector<TRec> V) {
  std::vector<int> T;
  for (const TRec& R : V) T.push_back(R.Tag);
  std::sort(T.begin(), T.end());
  return T;
}

TEST(QuickSortIndexed, SameOrderAsBeforeOnEveryShapeAndSize) {
  std::mt19937 Rnd(11);
  enum { Random, Sorted, Falling, OrganPipe, FewKeys, Equal, ShapeCount };
  for (int N : {0, 1, 2, 3, 5, 15, 16, 17, 33, 100, 1000, 50000})
    for (int Shape = 0; Shape < ShapeCount; ++Shape) {
      SCOPED_TRACE("N " + std::to_string(N) + ", shape " + std::to_string(Shape));
      std::vector<TRec> Input;
      for (int I = 0; I < N; ++I) {
        const int Key = Shape == Random      ? int(Rnd() % 100000)
                        : Shape == Sorted    ? I
                        : Shape == Falling   ? N - I
                        : Shape == OrganPipe ? (I < N / 2 ? I : N - I)
                        : Shape == FewKeys   ? int(Rnd() % 3)
                                             : 7;
        Input.push_back({Key, I});
      }
      std::vector<TRec> Old = Input;
      OldQuickSort(Old, 0, N - 1);
      TSortCtx New{Input, 0};
      QuickSortIndexedEh(&New, 0, N - 1, CompareRecs, SwapRecs);
      EXPECT_EQ(Keys(New.V), Keys(Old));
      EXPECT_EQ(SortedTags(New.V), SortedTags(Input));
      if (N > 1 && (Shape == Sorted || Shape == Equal)) {
        EXPECT_EQ(New.Compares, N - 1);  // one pass finds the range in order
        for (int I = 0; I < N; ++I) EXPECT_EQ(New.V[size_t(I)].Tag, I);
      }
    }
}

TEST(QuickSortIndexed, SortsOnlyTheGivenRange) {
  std::mt19937 Rnd(5);
  std::vector<TRec> Input;
  for (int I = 0; I < 300; ++I) Input.push_back({int(Rnd() % 50), I});
  TSortCtx New{Input, 0};
  QuickSortIndexedEh(&New, 40, 260, CompareRecs, SwapRecs);
  std::vector<TRec> Old = Input;
  OldQuickSort(Old, 40, 260);
  EXPECT_EQ(Keys(New.V), Keys(Old));
  for (int I : {0, 39, 261, 299}) EXPECT_EQ(New.V[size_t(I)].Tag, I);
}

}  // namespace
