// Sorting a string list (locale comparison, as the grid and the lists do) against std::sort of the same
// strings with the same comparison, and an ordinal custom sort against std::sort with operator<.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <random>

#include "framework/rtl/Classes.h"
#include "framework/rtl/SysUtils.h"

namespace {
// Times four sorts over generated words: a TStringList and a std::vector, each by locale and by
// ordinal comparison. A fixed seed makes the words the same for a given count, so every benchmark
// of one size sorts the same input. The list benchmarks fill a new list with the clock stopped;
// the vector ones copy the words inside the timed loop. main needs its QApplication set up before
// any benchmark runs.
std::vector<String> MakeWords(int n) {
  static const QString letters = QStringLiteral("абвгдеёжзийклмнопрстуфхцчшщыэюяABCDEFxyz0123456789 ");
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> len(3, 24), ch(0, letters.size() - 1);
  std::vector<String> words;
  words.reserve(n);
  for (int i = 0; i < n; ++i) {
    String s;
    for (int k = len(rng); k > 0; --k) s += letters[ch(rng)];
    words.push_back(s);
  }
  return words;
}

void BM_StringListSort(benchmark::State& state) {
  auto words = MakeWords(int(state.range(0)));
  for (auto _ : state) {
    // Sorting works in place, so each iteration needs an unsorted list; filling it is kept out of
    // the time.
    state.PauseTiming();
    TStringList list;
    for (const auto& w : words) list.Add(w);
    state.ResumeTiming();
    list.Sort();
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortLocale(benchmark::State& state) {
  auto words = MakeWords(int(state.range(0)));
  for (auto _ : state) {
    // Without a new copy, every iteration after the first would sort words already in order.
    auto copy = words;
    std::sort(copy.begin(), copy.end(),
              [](const String& a, const String& b) { return AnsiCompareText(a, b) < 0; });
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StringListCustomSortOrdinal(benchmark::State& state) {
  auto words = MakeWords(int(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    TStringList list;
    for (const auto& w : words) list.Add(w);
    state.ResumeTiming();
    // The callback gets two positions, not strings, so each comparison also pays for two lookups
    // in the list.
    list.CustomSort([](TStringList* L, Integer i, Integer j) { return CompareStr(L->Strings(i), L->Strings(j)); });
    benchmark::DoNotOptimize(list.Count());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StdSortOrdinal(benchmark::State& state) {
  auto words = MakeWords(int(state.range(0)));
  for (auto _ : state) {
    auto copy = words;
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_StringListSort)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortLocale)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StringListCustomSortOrdinal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortOrdinal)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // Must come before the QApplication, which picks its platform plugin when constructed; offscreen
  // needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
