// The grid library's index quicksort against std::sort on 1,000,000 integers (random, sorted,
// organ-pipe and reversed inputs), the selected-rows bookmark list selecting all of 1,000,000 records against a
// plain walk that only takes each record's bookmark, and the whole-word text search past a far
// near-hit. The time ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/db/DBRecordStore.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {

constexpr int N = 1000000;

enum TShape { shRandom, shSorted, shOrganPipe, shReversed };
const char* const ShapeNames[] = {"random", "sorted", "organ-pipe", "reversed"};

const std::vector<int>& Input(TShape Shape) {
  static std::map<TShape, std::vector<int>> Inputs;
  auto& V = Inputs[Shape];
  if (V.empty()) {
    V.resize(N);
    std::mt19937 Rnd(2024);
    for (int I = 0; I < N; ++I)
      V[size_t(I)] = Shape == shRandom     ? int(Rnd())
                     : Shape == shSorted   ? I
                     : Shape == shReversed ? N - I
                                           : (I < N / 2 ? I : N - I);
  }
  return V;
}

Integer CompareInts(void* Context, Integer I, Integer J) {
  const int* V = static_cast<const int*>(Context);
  return V[I] < V[J] ? -1 : (V[I] > V[J] ? 1 : 0);
}

void SwapInts(void* Context, Integer I, Integer J) {
  int* V = static_cast<int*>(Context);
  std::swap(V[I], V[J]);
}

void BM_QuickSortIndexedEh(benchmark::State& State) {
  const TShape Shape = TShape(State.range(0));
  std::vector<int> Work;
  for (auto _ : State) {
    State.PauseTiming();
    Work = Input(Shape);
    State.ResumeTiming();
    QuickSortIndexedEh(Work.data(), 0, N - 1, CompareInts, SwapInts);
    benchmark::DoNotOptimize(Work.data());
  }
  State.SetLabel(ShapeNames[Shape]);
  State.SetItemsProcessed(State.iterations() * N);
}

void BM_StdSort(benchmark::State& State) {
  const TShape Shape = TShape(State.range(0));
  std::vector<int> Work;
  for (auto _ : State) {
    State.PauseTiming();
    Work = Input(Shape);
    State.ResumeTiming();
    std::sort(Work.begin(), Work.end());
    benchmark::DoNotOptimize(Work.data());
  }
  State.SetLabel(ShapeNames[Shape]);
  State.SetItemsProcessed(State.iterations() * N);
}

BENCHMARK(BM_QuickSortIndexedEh)->DenseRange(shRandom, shReversed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSort)->DenseRange(shRandom, shReversed)->Unit(benchmark::kMillisecond);

// One integer column of N rows, opened once for all runs.
class TBenchDataSet : public TCustomClientDataSetStore {
 public:
  TBenchDataSet() : TCustomClientDataSetStore(nullptr) { FieldDefs()->Add("id", ftInteger); }
  ~TBenchDataSet() override {
    Destroying();
    Close();
  }

 protected:
  void InternalLoadRecords() override {
    for (int I = 1; I <= N; ++I) StoreAppendRow({Variant(I)});
  }
};

TBenchDataSet* Records() {
  static std::unique_ptr<TBenchDataSet> DS = [] {
    auto D = std::make_unique<TBenchDataSet>();
    D->Open();
    return D;
  }();
  return DS.get();
}

class TBenchBMList : public TBMListEh {
 public:
  TDataSet* GetDataSet() override { return Records(); }
};

void BM_BMListSelectAll(benchmark::State& State) {
  Records();  // opened outside the measured runs
  TBenchBMList List;
  List.SetLinkActive(true);
  List.SelectAll();  // a first round outside the measurement takes the memory from the system
  for (auto _ : State) {
    State.PauseTiming();
    List.Clear();
    State.ResumeTiming();
    List.SelectAll();
  }
  if (List.Count() != N) State.SkipWithError("not every record selected");
  State.SetItemsProcessed(State.iterations() * N);
}

void BM_WalkTakingBookmarks(benchmark::State& State) {
  TDataSet* DS = Records();  // opened outside the measured runs
  for (auto _ : State) {
    std::vector<TBookmark> Marks;
    DS->DisableControls();
    for (DS->First(); !DS->Eof(); DS->Next()) Marks.push_back(DS->GetBookmark());
    DS->EnableControls();
    benchmark::DoNotOptimize(Marks.data());
  }
  State.SetItemsProcessed(State.iterations() * N);
}

BENCHMARK(BM_BMListSelectAll)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_WalkTakingBookmarks)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Whole-word search over a text whose only near-hit lies far from the start, before the real hit at
// the end: stepping the start over the gap again and again would make this quadratic in the gap.
void BM_FindTextPosWholeWordsNearHit(benchmark::State& State) {
  const String S = QStringLiteral("ya") + String(qsizetype(State.range(0)), u'b') + QStringLiteral(" a");
  for (auto _ : State) benchmark::DoNotOptimize(FindTextPosEh(QStringLiteral("a"), S, false, 1, true));
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

BENCHMARK(BM_FindTextPosWholeWordsNearHit)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  auto Time = [&Reporter](const std::string& Name) { return Reporter.Time(Name); };
  for (int S = shRandom; S <= shReversed; ++S) {
    const std::string Arg = "/" + std::to_string(S);
    const double Ours = Time("BM_QuickSortIndexedEh" + Arg), Std = Time("BM_StdSort" + Arg);
    if (Ours > 0 && Std > 0)
      std::printf("QuickSortIndexedEh / std::sort, %s input of %d: %.2f\n", ShapeNames[S], N, Ours / Std);
  }
  const double Select = Time("BM_BMListSelectAll"), Walk = Time("BM_WalkTakingBookmarks");
  if (Select > 0 && Walk > 0) std::printf("SelectAll / bookmark walk over %d records: %.2f\n", N, Select / Walk);
  benchmark::Shutdown();
  return 0;
}
