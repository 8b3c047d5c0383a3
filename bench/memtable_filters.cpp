// The memory table's filters on the shop's kind of data: 1,000,000 records (KEZ_BENCH_ROWS to change) of a
// mostly distinct mixed-case Russian name ("Петров А.В. 1234", "иванова е.н. 77"), an integer and a date, each
// Null now and then. Every operation is timed as a user triggers it (the Filter text and Filtered set, through
// to the rows rebuilt and the record count known) against a bare C++ loop that tests the same predicate on the
// same values, alternating in one process: ours, the loop, ours, the loop ... Each benchmark prints the ratio's
// median and range over its rounds (8, KEZ_BENCH_ROUNDS to change; thread CPU time), and its first round apart: run one benchmark alone
// (--benchmark_filter) and the first round is that of a fresh process, before any filter has run.
//   filter_num:      "num > 1000000000"                    / a loop testing num > 1e9
//   filter_like_or:  "name LIKE 'пет%' OR num > 1000000000" / a loop testing startsWith (no case) or num > 1e9
//   filter_after_edit: ten names edited and posted, then "name LIKE 'пет%'" / a loop testing startsWith
//   filter_off:      Filtered := false after "num > 1000000000" / that filter itself
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableEh.h"

namespace {

struct TShopRow {
  String Name;  // empty for Null
  bool NameNull = false;
  Integer Num = 0;
  bool NumNull = false;
  double Day = 0;
  bool DayNull = false;
};

const std::vector<TShopRow>& Rows() {
  static const std::vector<TShopRow> R = [] {
    static const char16_t* Stems[] = {u"Петр",  u"Иван",  u"Сидор",  u"Кузнец", u"Смирн", u"Попов", u"Васил",
                                      u"Соколь", u"Михайл", u"Новик", u"Фёдор",  u"Морoз", u"Волк",  u"Алексе",
                                      u"Лебед", u"Семён", u"Егор",   u"Павл",   u"Козл",  u"Степан", u"Никол",
                                      u"Орл",   u"Андре", u"Макар",  u"Зайц",   u"Соловь", u"Борис", u"Яковл",
                                      u"Григорь", u"Роман", u"Воробь", u"Серге", u"Кузьмин", u"Фрол", u"Александр",
                                      u"Дмитри", u"Королёв", u"Гусев", u"Киселёв", u"Ильин", u"Максим", u"Полякв",
                                      u"Сорокин", u"Виноград", u"Ковал", u"Белов", u"Медведев", u"Антон", u"Тарас",
                                      u"Жуков", u"Баранов", u"Филипп", u"Комар", u"Давыд", u"Беляе", u"Герасим",
                                      u"Богдан", u"Осипов", u"Петух", u"Петрищ"};
    static const char16_t* Ends[] = {u"ов", u"ова", u"ев", u"ева", u"ин", u"ина", u"енко", u"ский", u"цкая", u""};
    static const char16_t Initials[] = u"АБВГДЕЖЗИКЛМНОПРСТУФЭЮЯ";
    std::mt19937 Rng(20261214);
    const int Env = qEnvironmentVariableIntValue("KEZ_BENCH_ROWS");
    const size_t N = Env > 0 ? size_t(Env) : 1000000;
    std::vector<TShopRow> V(N);
    for (TShopRow& Row : V) {
      if (Rng() % 100 < 3) {
        Row.NameNull = true;
      } else {
        String S = QString::fromUtf16(Stems[Rng() % std::size(Stems)]) + QString::fromUtf16(Ends[Rng() % 10]);
        String I = QString(QChar(Initials[Rng() % 23])) + "." + QChar(Initials[Rng() % 23]) + ".";
        // As typed by different people: proper case, all lower, all upper now and then.
        const unsigned Case = Rng() % 10;
        if (Case < 3) {
          S = S.toLower();
          I = I.toLower();
        } else if (Case == 3) {
          S = S.toUpper();
        }
        Row.Name = S + " " + I + " " + QString::number(Rng() % 10000);
      }
      Row.NumNull = Rng() % 100 < 5;
      Row.Num = Row.NumNull ? 0 : Integer(Rng() % 2000000000u);
      Row.DayNull = Rng() % 100 < 5;
      Row.Day = Row.DayNull ? 0 : 45000.0 + double(Rng() % 3000);
    }
    return V;
  }();
  return R;
}

struct TShopTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  TShopTable() {
    T->FieldDefs()->Add("name", ftWideString, 60);
    T->FieldDefs()->Add("num", ftInteger);
    T->FieldDefs()->Add("day", ftDate);
    T->CreateDataSet();
    T->Close();
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (const TShopRow& R : Rows()) {
      TMemoryRecordEh* M = RL->NewRecord();
      M->Data()[0] = R.NameNull ? Null() : Variant(R.Name);
      M->Data()[1] = R.NumNull ? Null() : Variant(R.Num);
      M->Data()[2] = R.DayNull ? Null() : Variant(TDateTime(R.Day));
      RL->FetchRecord(M);
    }
    T->SetOptions({mtoTextFieldsCaseInsensitive});
    T->Open();
  }
};

TShopTable& Table() {
  static TShopTable T;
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

Integer BarePrefix(bool OrNum) {
  const String Needle = QStringLiteral("пет");
  Integer Count = 0;
  for (const TShopRow& R : Rows())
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

// Rounds of one filter set on the whole table, against the bare loop that counts the same records.
template <typename TReference>
void FilterRounds(benchmark::State& State, const char* Filter, TReference Reference) {
  TMemTableEh* T = Table().T;
  TRounds R;
  for (auto _ : State) {
    T->SetFiltered(false);
    T->SetFilter("");
    Integer Ours = 0, Ref = 0;
    const double A = Timed([&] {
      T->SetFilter(Filter);
      T->SetFiltered(true);
      Ours = T->RecordCount();
    });
    const double B = Timed([&] { Ref = Reference(); });
    benchmark::DoNotOptimize(Ref);
    Check(State, Ours, Ref);
    R.Ours.push_back(A);
    R.Ref.push_back(B);
    State.SetIterationTime(A);
  }
  T->SetFiltered(false);
  R.Report(State);
}

void BM_filter_num(benchmark::State& State) {
  FilterRounds(State, "num > 1000000000", [] { return BareNum(); });
}

void BM_filter_like_or(benchmark::State& State) {
  FilterRounds(State, "name LIKE 'пет%' OR num > 1000000000", [] { return BarePrefix(true); });
}

void BM_filter_after_edit(benchmark::State& State) {
  TMemTableEh* T = Table().T;
  TRounds R;
  // The first filter makes what the later ones reuse; each round then edits other names.
  T->SetFilter("name LIKE 'пет%'");
  T->SetFiltered(true);
  T->SetFiltered(false);
  Integer Round = 0;
  for (auto _ : State) {
    T->SetFiltered(false);
    T->SetFilter("");
    ++Round;
    Integer Ours = 0, Ref = 0;
    const double A = Timed([&] {
      for (Integer I = 0; I < 10; ++I) {
        T->SetRecNo(1 + (Round * 7919 + I * 104729) % T->RecordCount());
        T->Edit();
        // The same name again, so that every round counts the same records.
        T->FieldByName("name")->SetAsString(T->FieldByName("name")->AsString());
        T->Post();
      }
      T->SetFilter("name LIKE 'пет%'");
      T->SetFiltered(true);
      Ours = T->RecordCount();
    });
    const double B = Timed([&] { Ref = BarePrefix(false); });
    Check(State, Ours, Ref);
    R.Ours.push_back(A);
    R.Ref.push_back(B);
    State.SetIterationTime(A);
  }
  T->SetFiltered(false);
  R.Report(State);
}

void BM_filter_off(benchmark::State& State) {
  TMemTableEh* T = Table().T;
  TRounds R;
  for (auto _ : State) {
    T->SetFiltered(false);
    T->SetFilter("");
    Integer On = 0, Off = 0;
    const double B = Timed([&] {
      T->SetFilter("num > 1000000000");
      T->SetFiltered(true);
      On = T->RecordCount();
    });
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

// KEZ_BENCH_ROUNDS changes the number of rounds (8).
const int Rounds = qEnvironmentVariableIntValue("KEZ_BENCH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("KEZ_BENCH_ROUNDS") : 8;
#define KEZ_ROUNDS(Name) BENCHMARK(Name)->Unit(benchmark::kMillisecond)->Iterations(Rounds)->UseManualTime()
KEZ_ROUNDS(BM_filter_num);
KEZ_ROUNDS(BM_filter_like_or);
KEZ_ROUNDS(BM_filter_after_edit);
KEZ_ROUNDS(BM_filter_off);

}  // namespace

BENCHMARK_MAIN();
