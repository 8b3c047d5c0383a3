// The memory table's filters on the rows a user meets: 1,000,000 records (KEZ_BENCH_ROWS to change) of an id, a
// mostly distinct mixed-case Russian name ("Петров А.В. 1234", "иванова е.н. 77", each text its own copy as
// after a fetch), an integer, a date and a numeric(15,2) amount, Null now and then (MakeScenarioRows of
// bench/MemTableBenchRows.h). Every operation is timed as a user triggers it (the
// Filter text and Filtered set, through to the rows rebuilt and the record count known) against a bare C++ loop
// that tests the same predicate on the same values, alternating in one process: ours, the loop, ours, the loop ...
// Each benchmark prints the ratio's median and range over its rounds (8, KEZ_BENCH_ROUNDS to change; thread CPU
// time), and its first round apart: run one benchmark alone (--benchmark_filter) and the first round is that of a
// fresh process, before any filter has run.
//   filter_num:      "num > 1000000000"                    / a loop testing num > 1e9
//   filter_like_or:  "name LIKE 'пет%' OR num > 1000000000" / a loop testing startsWith (no case) or num > 1e9
//   filter_like_or_marks: the same on names that carry their numbers as the shop's documents write them
//                    ("Петров А.В. № 1234", "ФЁДОРОВА Е.Н. ЗВП №77", "... ST3-12"), a table of their own
//   filter_after_edit: ten names edited and posted, then "name LIKE 'пет%'" / a loop testing startsWith
//   filter_off:      Filtered := false after "num > 1000000000" / that filter itself
//   filter_off_after_edit: the same, ten of the records shown edited and posted between the two
//   filter_off_after_reading: the same, the records shown read through from first to last between the two (as
//                    an export, a report or a loop of Next reads them)
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/MemTableBenchRows.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableEh.h"

namespace {

// Numbers below 2e9 (3% Null), so that about half of them pass "num > 1e9".
const std::vector<TShopRow>& Rows() {
  static const std::vector<TShopRow> R = MakeScenarioRows(20261214, 2000000000);
  return R;
}

TScenarioTable& Table() {
  static TScenarioTable T(Rows());
  return T;
}

// The same kind of rows, their names carrying "№", "ЗВП №" and Latin grades before the number.
const std::vector<TShopRow>& MarkedRows() {
  static const std::vector<TShopRow> R = MakeScenarioRows(20261214, 2000000000, true);
  return R;
}

TScenarioTable& MarkedTable() {
  static TScenarioTable T(MarkedRows());
  return T;
}

double CpuNow() {
  timespec Ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Ts);
  return double(Ts.tv_sec) + double(Ts.tv_nsec) * 1e-9;
}

template <class F>
double Timed(F&& Work) {
  const double Start = CpuNow();
  Work();
  return CpuNow() - Start;
}

constexpr Integer Limit = 1000000000;

Integer BareNum() {
  Integer Count = 0;
  for (const TShopRow& R : Rows())
    if (!R.NumNull && R.Num > Limit) ++Count;
  return Count;
}

Integer BarePrefix(bool OrNum, const std::vector<TShopRow>& Of = Rows()) {
  const String Needle = QStringLiteral("пет");
  Integer Count = 0;
  for (const TShopRow& R : Of)
    if (R.Name.startsWith(Needle, Qt::CaseInsensitive) || (OrNum && !R.NumNull && R.Num > Limit)) ++Count;
  return Count;
}

// Rounds of ours then the reference: counters of the ratio (median, min, max over the rounds after the first),
// the first round's ratio, and both sides' median milliseconds.
struct TRounds {
  std::vector<double> Ours, Ref;
  void Report(benchmark::State& State) const {
    std::vector<double> Ratios;
    for (size_t I = 1; I < Ours.size(); ++I) Ratios.push_back(Ours[I] / Ref[I]);
    auto Median = [](std::vector<double> V) {
      std::sort(V.begin(), V.end());
      return V.empty() ? 0.0 : (V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2);
    };
    if (!Ratios.empty()) {
      State.counters["ratio"] = Median(Ratios);
      State.counters["ratio_min"] = *std::min_element(Ratios.begin(), Ratios.end());
      State.counters["ratio_max"] = *std::max_element(Ratios.begin(), Ratios.end());
    }
    if (!Ours.empty()) State.counters["first_ratio"] = Ours[0] / Ref[0];
    State.counters["ours_ms"] = Median(std::vector<double>(Ours.begin() + (Ours.size() > 1), Ours.end())) * 1e3;
    State.counters["ref_ms"] = Median(std::vector<double>(Ref.begin() + (Ref.size() > 1), Ref.end())) * 1e3;
    std::fflush(stdout);
  }
};

void Check(benchmark::State& State, Integer Ours, Integer Ref) {
  if (Ours != Ref) State.SkipWithError("the table and the loop count different records");
}

// Rounds of ours then the reference, each after Reset: both count records, and the counts must agree.
template <class TReset, class TOurs, class TReference>
void CountRounds(benchmark::State& State, TReset Reset, TOurs Ours, TReference Reference, TMemTableEh* T = Table().T) {
  TRounds R;
  for (auto _ : State) {
    Reset();
    Integer OursCount = 0, RefCount = 0;
    const double A = Timed([&] { OursCount = Ours(); });
    const double B = Timed([&] { RefCount = Reference(); });
    benchmark::DoNotOptimize(RefCount);
    Check(State, OursCount, RefCount);
    R.Ours.push_back(A);
    R.Ref.push_back(B);
    State.SetIterationTime(A);
  }
  T->SetFiltered(false);
  R.Report(State);
}

// Rounds of one filter set on the whole table, against the bare loop that counts the same records.
template <typename TReference>
void FilterRounds(benchmark::State& State, const char* Filter, TReference Reference, TMemTableEh* T = Table().T) {
  CountRounds(
      State,
      [T] {
        T->SetFiltered(false);
        T->SetFilter("");
      },
      [T, Filter] {
        T->SetFilter(Filter);
        T->SetFiltered(true);
        return T->RecordCount();
      },
      Reference, T);
}

void BM_filter_num(benchmark::State& State) {
  FilterRounds(State, "num > 1000000000", [] { return BareNum(); });
}

void BM_filter_like_or(benchmark::State& State) {
  FilterRounds(State, "name LIKE 'пет%' OR num > 1000000000", [] { return BarePrefix(true); });
}

void BM_filter_like_or_marks(benchmark::State& State) {
  FilterRounds(State, "name LIKE 'пет%' OR num > 1000000000", [] { return BarePrefix(true, MarkedRows()); },
               MarkedTable().T);
}

void BM_filter_after_edit(benchmark::State& State) {
  TMemTableEh* T = Table().T;
  // The first filter makes what the later ones reuse; each round then edits other names.
  T->SetFilter("name LIKE 'пет%'");
  T->SetFiltered(true);
  T->SetFiltered(false);
  Integer Round = 0;
  CountRounds(
      State,
      [T, &Round] {
        T->SetFiltered(false);
        T->SetFilter("");
        ++Round;
      },
      [T, &Round] {
        for (Integer I = 0; I < 10; ++I) {
          T->SetRecNo(1 + (Round * 7919 + I * 104729) % T->RecordCount());
          T->Edit();
          // The same name again, so that every round counts the same records.
          T->FieldByName("name")->SetAsString(T->FieldByName("name")->AsString());
          T->Post();
        }
        T->SetFilter("name LIKE 'пет%'");
        T->SetFiltered(true);
        return T->RecordCount();
      },
      [] { return BarePrefix(false); });
}

// Filtered := false after "num > 1000000000" (timed as the reference), with Edits of the records shown edited
// and posted in between (their names written again, so that every round shows the same records), and with
// ReadThrough the records shown read from first to last in between.
void FilterOffRounds(benchmark::State& State, Integer Edits, bool ReadThrough = false) {
  TMemTableEh* T = Table().T;
  TRounds R;
  Integer Round = 0;
  for (auto _ : State) {
    T->SetFiltered(false);
    T->SetFilter("");
    Integer On = 0, Off = 0;
    const double B = Timed([&] {
      T->SetFilter("num > 1000000000");
      T->SetFiltered(true);
      On = T->RecordCount();
    });
    ++Round;
    for (Integer I = 0; I < Edits; ++I) {
      T->SetRecNo(1 + (Round * 7919 + I * 104729) % On);
      T->Edit();
      T->FieldByName("name")->SetAsString(T->FieldByName("name")->AsString());
      T->Post();
    }
    if (ReadThrough) {
      Integer Read = 0;
      for (T->First(); !T->Eof(); T->Next()) ++Read;
      if (Read != On) State.SkipWithError("not all records shown were read");
    }
    const double A = Timed([&] {
      T->SetFiltered(false);
      Off = T->RecordCount();
    });
    benchmark::DoNotOptimize(On);
    if (Off != Integer(Rows().size())) State.SkipWithError("not all records back");
    R.Ours.push_back(A);
    R.Ref.push_back(B);
    State.SetIterationTime(A);
  }
  R.Report(State);
}

void BM_filter_off(benchmark::State& State) { FilterOffRounds(State, 0); }
void BM_filter_off_after_edit(benchmark::State& State) { FilterOffRounds(State, 10); }
void BM_filter_off_after_reading(benchmark::State& State) { FilterOffRounds(State, 0, true); }

// KEZ_BENCH_ROUNDS changes the number of rounds (8).
const int Rounds = qEnvironmentVariableIntValue("KEZ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("KEZ_BENCH_ROUNDS") : 8;
#define KEZ_ROUNDS(Name) BENCHMARK(Name)->Unit(benchmark::kMillisecond)->Iterations(Rounds)->UseManualTime()
KEZ_ROUNDS(BM_filter_num);
KEZ_ROUNDS(BM_filter_like_or);
KEZ_ROUNDS(BM_filter_like_or_marks);
KEZ_ROUNDS(BM_filter_after_edit);
KEZ_ROUNDS(BM_filter_off);
KEZ_ROUNDS(BM_filter_off_after_edit);
KEZ_ROUNDS(BM_filter_off_after_reading);

}  // namespace

BENCHMARK_MAIN();
