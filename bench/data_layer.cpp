// Filtering and sorting 1,000,000 rows of the client record store, against the bare loops a programmer would
// write over the same values: QString's case-insensitive startsWith / contains, std::sort of collator sort keys
// made once per row, std::sort of the integers. The program prints the ratios (medians when repeated).
#include <benchmark/benchmark.h>

#include <QCollator>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/db/DBRecordStore.h"

namespace {
// Both sides of each comparison work through this many rows, and the ratio lines print the same
// number.
constexpr int Rows = 1000000;

struct TRow {
  int Id;
  QString Caption;
  double Amount;
};

// Russian names in mixed case with a number, ids in random order.
const std::vector<TRow>& Data() {
  // The rows are built on the first call and shared by reference afterwards, so the store and the
  // bare loops work on the same values.
  static const std::vector<TRow> Data = [] {
    const char* Surnames[] = {"Петров",   "Иванов",  "Сидоров",  "Кузнецов", "Смирнов",  "Попов",    "Васильев",
                              "Петренко", "Новиков", "Фёдоров",  "Морозов",  "Волков",   "Алексеев", "Лебедев",
                              "Семёнов",  "Егоров",  "Павлов",   "Козлов",   "Степанов", "Николаев", "Орлов",
                              "Андреев",  "Макаров", "Никитин",  "Захаров",  "Зайцев",   "Соловьёв", "Борисов",
                              "Яковлев",  "Ёлкин",   "ПЕТРУХИН", "иванченко"};
    const char* Names[] = {"Иван", "Пётр", "Анна", "Мария", "Сергей", "Ольга", "Алексей", "Елена", "ёжик"};
    // A fixed seed gives the same rows on every run of a build, so match counts and ratios can be
    // compared between runs.
    std::mt19937 Rnd(42);
    std::vector<TRow> R;
    R.reserve(Rows);
    // Ids take all 32 bits of the generator, so they may be negative and may repeat. Amounts run
    // from 0.00 to 9999.99.
    for (int I = 0; I < Rows; ++I)
      R.push_back({int(Rnd()),
                   QString::fromUtf8(Surnames[Rnd() % std::size(Surnames)]) + u' ' +
                       QString::fromUtf8(Names[Rnd() % std::size(Names)]) + u' ' + QString::number(Rnd() % 100000),
                   double(Rnd() % 1000000) / 100.0});
    return R;
  }();
  return Data;
}

class TBenchStore : public TCustomClientDataSetStore {
 public:
  TBenchStore() : TCustomClientDataSetStore(nullptr) {
    FieldDefs()->Add("id", ftInteger);
    FieldDefs()->Add("s_caption", ftWideString, 100);
    FieldDefs()->Add("amount", ftFloat);
  }
  // Closing here, while the object is still a TBenchStore, lets virtual calls made by Close reach
  // this class's overrides; from the base destructor they no longer would.
  ~TBenchStore() override {
    Destroying();
    Close();
  }

 protected:
  void InternalLoadRecords() override {
    // The three slots follow the order of the FieldDefs in the constructor. The vector is reused,
    // and each row overwrites all of its slots.
    std::vector<Variant> Values(3);
    for (const TRow& R : Data()) {
      Values[0] = R.Id;
      Values[1] = R.Caption;
      Values[2] = R.Amount;
      StoreAppendRow(Values);
    }
  }
};

TBenchStore* Store() {
  static std::unique_ptr<TBenchStore> S = [] {
    auto D = std::make_unique<TBenchStore>();
    // Matches the Qt::CaseInsensitive of BareLoop: the lower-case patterns must also find captions
    // such as "ПЕТРУХИН Анна 7".
    D->SetFilterOptions(TFilterOptions{foCaseInsensitive});
    D->Open();
    return D;
  }();
  return S.get();
}

void Filter(benchmark::State& State, const char* Text) {
  TBenchStore* S = Store();
  S->SetFilter(QString::fromUtf8(Text));
  Integer Count = 0;
  for (auto _ : State) {
    S->SetFiltered(true);
    // Counting belongs to the timed work, as it does in the bare loop; the "rows" counters of the
    // two sides can then be compared.
    Count = S->RecordCount();
    // The filter is switched off untimed, so each iteration starts from the unfiltered store.
    State.PauseTiming();
    S->SetFiltered(false);
    State.ResumeTiming();
  }
  State.counters["rows"] = Count;
}

void BM_StoreFilterPrefix(benchmark::State& State) { Filter(State, "s_caption like 'пет%'"); }
void BM_StoreFilterContains(benchmark::State& State) { Filter(State, "s_caption like '%ван%'"); }

void BareLoop(benchmark::State& State, bool Prefix) {
  // The texts are gathered before timing, so the loop measures matching alone. "Петров Иван 5"
  // counts for both patterns: it starts with "пет" and has "ван" in the first name.
  std::vector<QString> Texts;
  for (const TRow& R : Data()) Texts.push_back(R.Caption);
  const QString Pattern = Prefix ? QString::fromUtf8("пет") : QString::fromUtf8("ван");
  Integer Count = 0;
  for (auto _ : State) {
    Count = 0;
    for (const QString& T : Texts)
      if (Prefix ? T.startsWith(Pattern, Qt::CaseInsensitive) : T.contains(Pattern, Qt::CaseInsensitive)) ++Count;
    benchmark::DoNotOptimize(Count);
  }
  State.counters["rows"] = Count;
}

void BM_BareStartsWith(benchmark::State& State) { BareLoop(State, true); }
void BM_BareContains(benchmark::State& State) { BareLoop(State, false); }

void Sort(benchmark::State& State, const char* Order) {
  TBenchStore* S = Store();
  // The store is shared with the filter benchmarks, which may run before this one in any order, so
  // the sort makes sure it covers all rows.
  S->SetFiltered(false);
  for (auto _ : State) {
    S->SetSortOrder(QString::fromUtf8(Order));
    // Dropping the order untimed makes each timed call a real change of order, not a repeat of the
    // one already set.
    State.PauseTiming();
    S->SetSortOrder(String());
    State.ResumeTiming();
  }
}

void BM_StoreSortText(benchmark::State& State) { Sort(State, "s_caption"); }
void BM_StoreSortInteger(benchmark::State& State) { Sort(State, "id"); }

// One collator key per row (the case-insensitive Russian collation the store sorts texts with), then a
// sort of the row numbers by key.
void BM_CollatorKeySort(benchmark::State& State) {
  QCollator Collator{QLocale(QLocale::Russian, QLocale::Russia)};
  Collator.setCaseSensitivity(Qt::CaseInsensitive);
  for (auto _ : State) {
    // The keys are made inside the timed loop because their cost is part of sorting by text.
    std::vector<QCollatorSortKey> Keys;
    Keys.reserve(Rows);
    for (const TRow& R : Data()) Keys.push_back(Collator.sortKey(R.Caption));
    std::vector<int> Order(Rows);
    for (int I = 0; I < Rows; ++I) Order[size_t(I)] = I;
    // Only row numbers move; the keys stay in place. Captions starting with Орлов, Борисов, Ёлкин
    // in rows 0, 1, 2 give the order 1, 2, 0. Rows with equal keys may come out in any order.
    std::sort(Order.begin(), Order.end(), [&](int A, int B) { return Keys[size_t(A)].compare(Keys[size_t(B)]) < 0; });
    benchmark::DoNotOptimize(Order.data());
  }
}

void BM_StdSortIntegers(benchmark::State& State) {
  std::vector<int> Ids;
  for (const TRow& R : Data()) Ids.push_back(R.Id);
  for (auto _ : State) {
    // Each iteration needs a fresh unsorted copy, made off the clock; otherwise all but the first
    // would sort sorted data.
    State.PauseTiming();
    std::vector<int> Work = Ids;
    State.ResumeTiming();
    std::sort(Work.begin(), Work.end());
    benchmark::DoNotOptimize(Work.data());
  }
}

BENCHMARK(BM_StoreFilterPrefix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareStartsWith)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreFilterContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareContains)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSortText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CollatorKeySort)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSortInteger)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StdSortIntegers)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication App(argc, argv);
  // Repeated runs in random order by default, so that neither side always runs on a heap the other has
  // warmed; flags given on the command line come later and win.
  std::vector<char*> Args = {argv[0], const_cast<char*>("--benchmark_repetitions=3"),
                             const_cast<char*>("--benchmark_enable_random_interleaving=true")};
  for (int I = 1; I < argc; ++I) Args.push_back(argv[I]);
  int Argc = int(Args.size());
  benchmark::Initialize(&Argc, Args.data());
  // BM_CollatorKeySort calls Data() inside its timed loop, so the rows must exist before any
  // benchmark runs.
  Data();
  Store();  // filled outside the measured runs
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // The names must match the registered functions. A pair prints only when both wall times are
  // above zero; 30 ms against 20 ms prints 1.50, so more than 1 means the store is slower.
  auto Ratio = [&](const char* Label, const char* Ours, const char* Base) {
    const double O = Reporter.Time(Ours), B = Reporter.Time(Base);
    const double OC = Reporter.CpuTime(Ours), BC = Reporter.CpuTime(Base);
    if (O > 0 && B > 0) std::printf("%s over %d rows: %.2f (CPU time %.2f)\n", Label, Rows, O / B, OC / BC);
  };
  Ratio("Filter prefix (like 'пет%') / QString::startsWith", "BM_StoreFilterPrefix", "BM_BareStartsWith");
  Ratio("Filter contains (like '%ван%') / QString::contains", "BM_StoreFilterContains", "BM_BareContains");
  Ratio("Sort by Russian text / std::sort by collator keys", "BM_StoreSortText", "BM_CollatorKeySort");
  Ratio("Sort by integer / std::sort of the integers", "BM_StoreSortInteger", "BM_StdSortIntegers");
  benchmark::Shutdown();
  return 0;
}
