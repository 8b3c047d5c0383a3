// Data grouping of the data grid over 1,000,000 in-memory table rows of the shop's kind (a department and a
// store number to group by, mostly distinct mixed-case Russian names, dates and numeric(15,2) amounts with Nulls) in 100 x 100
// groups with a sum and an average footer of the amount, each operation whole as the user brings it about:
// - BM_GroupingRounds: rounds of, in turn, the plain reference (std::sort of {a, b, row} structs and one pass
//   summing and averaging the amounts per group, per outer group and in total), grouping switched on (the grid
//   builds its tree and footers) and a batch of edits made under DisableControls (the grid regroups when the
//   controls come back), each timed by the thread's CPU time. The reference goes first in one round, last in the
//   next. Counters: the medians of each time and of the ratios per round, with the least and the largest ratio;
//   the program prints them at the end with each round's figures (KEZ_BENCH_GROUPING_ROUNDS rounds, 7 by
//   default; 1 for a fresh process's first, KEZ_BENCH_GROUPING_REFERENCE_LAST set to put the reference last).
// - BM_GroupingFirstRowEvent: the first row changed after grouping (an amount edited).
// - BM_GroupingFirstMove / BM_GroupingFirstInsert / BM_GroupingFirstDelete: the first row event after grouping
//   is a record moved into another group (its department edited), one inserted or one deleted.
// - BM_GroupingInsertOne / BM_GroupingDeleteOne: one record inserted or deleted while grouped, footers kept up.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/SysUtils.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/memtable/MemTableEh.h"

namespace {

// 1,000,000 rows; KEZ_BENCH_GROUPING_ROWS sets another count.
const Integer Records = [] {
  bool Ok = false;
  const Integer N = qEnvironmentVariableIntValue("KEZ_BENCH_GROUPING_ROWS", &Ok);
  return Ok && N > 0 ? N : 1000000;
}();

const Integer Rounds = [] {
  bool Ok = false;
  const Integer N = qEnvironmentVariableIntValue("KEZ_BENCH_GROUPING_ROUNDS", &Ok);
  return Ok && N > 0 ? N : 7;
}();
const bool FloatAmounts = !qEnvironmentVariableIsEmpty("KEZ_BENCH_GROUPING_FLOAT");
// KEZ_BENCH_GROUPING_REFERENCE_LAST puts the reference last in the first round (fresh processes alternate it).
const Integer FirstOrder = qEnvironmentVariableIsEmpty("KEZ_BENCH_GROUPING_REFERENCE_LAST") ? 0 : 1;

struct TShopRow {
  Integer Dept, Store;
  String Name;
  double Date;    // 0: Null
  double Amount;  // NaN: Null
};

// Departments and stores in random order; names of a surname, initials and a number, in mixed case.
std::vector<TShopRow> MakeRows() {
  const char* Surnames[] = {"Петров",   "Иванова",  "Сидоров",   "Кузнецова", "Смирнов", "Попова",
                            "Васильев", "Петренко", "Новиков",   "Фёдорова",  "Морозов", "Волкова",
                            "Алексеев", "Лебедева", "Семёнов",   "Егорова",   "Павлов",  "Козлова",
                            "Степанов", "ПЕТРУХИН", "иванченко", "орлова",    "Ёлкин",   "Зайцева"};
  const char* Initials = "АБВГДЕЖЗИКЛМНОПРСТ";
  const QString Letters = QString::fromUtf8(Initials);
  std::mt19937 Rnd(20261214);
  const TDateTime First = EncodeDate(2020, 1, 1);
  std::vector<TShopRow> Rows;
  Rows.reserve(size_t(Records));
  for (Integer R = 0; R < Records; ++R) {
    TShopRow Row;
    Row.Dept = Integer(Rnd() % 100);
    Row.Store = Integer(Rnd() % 100);
    QString Name = QString::fromUtf8(Surnames[Rnd() % std::size(Surnames)]) + u' ' +
                   Letters.at(int(Rnd() % Letters.size())) + u'.' + Letters.at(int(Rnd() % Letters.size())) + u'.';
    if (Rnd() % 4 == 0) Name = Name.toLower();
    Row.Name = Name + u' ' + QString::number(Rnd() % 100000);
    Row.Date = Rnd() % 20 == 0 ? 0.0 : First.Val + double(Rnd() % 2500);
    Row.Amount = Rnd() % 33 == 0 ? std::nan("") : double(Rnd() % 10000000) / 100.0;
    Rows.push_back(std::move(Row));
  }
  return Rows;
}

struct TFixture {
  TFixture() : Rows(MakeRows()) {
    Owner = std::make_unique<TComponent>(nullptr);
    Table = new TMemTableEh(Owner.get());
    Table->FieldDefs()->Add("dept", ftInteger);
    Table->FieldDefs()->Add("store", ftInteger);
    Table->FieldDefs()->Add("name", ftWideString, 60);
    Table->FieldDefs()->Add("sold", ftDate);
    // numeric(15,2), as a fetch gives it (KEZ_BENCH_GROUPING_FLOAT set: a float instead)
    Table->FieldDefs()->Add("amount", FloatAmounts ? ftFloat : ftBCD, FloatAmounts ? 0 : 2);
    Table->CreateDataSet();
    Table->Close();
    // Loaded as rows fetched from the server are.
    TRecordsListEh* RL = Table->MemTableData()->RecordsList();
    for (const TShopRow& R : Rows) {
      TMemoryRecordEh* M = RL->NewRecord();
      M->Data()[0] = Variant(R.Dept);
      M->Data()[1] = Variant(R.Store);
      M->Data()[2] = Variant(R.Name);
      M->Data()[3] = R.Date == 0.0 ? Null() : Variant(TDateTime(R.Date));
      M->Data()[4] = std::isnan(R.Amount) ? Null() : FloatAmounts ? Variant(R.Amount) : Variant(Currency(R.Amount));
      RL->FetchRecord(M);
    }
    Table->Open();
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Table);
    Grid = new TDBGridEh(Owner.get());
    for (const char* F : {"dept", "store", "name", "sold", "amount"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Source);
    TDBGridEhDataGroupsEh* DG = Grid->DataGrouping();
    for (Integer I = 0; I < 2; ++I) DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(I));
    TGridDataGroupFooterEh* F = DG->Footers()->Add();
    F->ColumnItems()->Items(4)->SetValueType(gfvSumEh);
    TGridDataGroupFooterEh* G = DG->Footers()->Add();
    G->ColumnItems()->Items(4)->SetValueType(gfvAvgEh);
    F->SetVisible(true);
    G->SetVisible(true);
    for (Integer R = 0; R < Records; ++R) Keys.push_back({Rows[size_t(R)].Dept, Rows[size_t(R)].Store, R});
  }
  std::vector<TShopRow> Rows;
  std::unique_ptr<TComponent> Owner;
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
  struct TKey {
    Integer A, B, Row;
    bool operator<(const TKey& O) const { return A != O.A ? A < O.A : B != O.B ? B < O.B : Row < O.Row; }
  };
  std::vector<TKey> Keys;
};

std::unique_ptr<TFixture> Fixture;

TFixture& Get() {
  if (!Fixture) Fixture = std::make_unique<TFixture>();
  return *Fixture;
}

double RootSum(TFixture& F) {
  TGroupDataTreeNodeEh* Root = F.Grid->DataGrouping()->GroupDataTree()->Root();
  return Root->FooterItems(0)->FooterValues(4).AsDouble();
}

// The plain reference: the keys sorted, then one pass summing and averaging the amounts per group, per outer
// group and in total (Nulls left out).
double Reference(TFixture& F) {
  std::vector<TFixture::TKey> Keys = F.Keys;
  std::sort(Keys.begin(), Keys.end());
  double Total = 0, Outer = 0, Inner = 0, Check = 0;
  Integer TotalN = 0, OuterN = 0, InnerN = 0;
  for (size_t I = 0; I < Keys.size(); ++I) {
    const TFixture::TKey& K = Keys[I];
    const bool NewOuter = I > 0 && Keys[I - 1].A != K.A;
    if (I > 0 && (NewOuter || Keys[I - 1].B != K.B)) {
      Check += Inner + (InnerN ? Inner / InnerN : 0);
      Inner = 0;
      InnerN = 0;
    }
    if (NewOuter) {
      Check += Outer + (OuterN ? Outer / OuterN : 0);
      Outer = 0;
      OuterN = 0;
    }
    const double V = F.Rows[size_t(K.Row)].Amount;
    if (std::isnan(V)) continue;
    Inner += V;
    Outer += V;
    Total += V;
    ++InnerN;
    ++OuterN;
    ++TotalN;
  }
  return Check + Inner + Outer + Total + (TotalN ? Total / TotalN : 0);
}

// The CPU time of this thread (user and system, page faults included): on a machine other work keeps busy it
// moves less than the wall clock.
double CpuSeconds() {
  timespec T{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

double Seconds(const std::function<void()>& Work) {
  const double T0 = CpuSeconds();
  Work();
  return CpuSeconds() - T0;
}

// A batch of edits the grid hears of as one change of the whole view: two records change department and amount
// while the controls are off.
void EditBatch(TFixture& F, Integer Round) {
  F.Table->DisableControls();
  for (const Integer RecNo : {Records / 3, Records / 3 * 2}) {
    F.Table->SetRecNo(RecNo);
    F.Table->Edit();
    F.Table->FieldByName("dept")->SetAsInteger((Round * 7 + RecNo) % 100);
    F.Table->FieldByName("amount")->SetAsFloat(Round + 0.25);
    F.Table->Post();
  }
  F.Table->EnableControls();
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  const size_t N = V.size();
  return N == 0 ? 0 : N % 2 ? V[N / 2] : (V[N / 2 - 1] + V[N / 2]) / 2;
}

struct TRoundFigures {
  double Ref, Group, Regroup;
};
std::vector<TRoundFigures> RoundFigures;

void BM_GroupingRounds(benchmark::State& State) {
  TFixture& F = Get();
  TDBGridEhDataGroupsEh* DG = F.Grid->DataGrouping();
  for (auto _ : State) {
    RoundFigures.clear();
    for (Integer R = 0; R < Rounds; ++R) {
      TRoundFigures Fig{};
      double Sink = 0;
      auto Ref = [&] { Fig.Ref = Seconds([&] { Sink += Reference(F); }); };
      if ((R + FirstOrder) % 2 == 0) Ref();
      DG->SetActive(false);
      Fig.Group = Seconds([&] {
        DG->SetActive(true);
        Sink += RootSum(F);
      });
      Fig.Regroup = Seconds([&] {
        EditBatch(F, R);
        Sink += RootSum(F);
      });
      if ((R + FirstOrder) % 2 == 1) Ref();
      benchmark::DoNotOptimize(Sink);
      RoundFigures.push_back(Fig);
    }
  }
  std::vector<double> Ref, Group, Regroup, GroupRatio, RegroupRatio;
  for (const TRoundFigures& Fig : RoundFigures) {
    Ref.push_back(Fig.Ref * 1000);
    Group.push_back(Fig.Group * 1000);
    Regroup.push_back(Fig.Regroup * 1000);
    GroupRatio.push_back(Fig.Group / Fig.Ref);
    RegroupRatio.push_back(Fig.Regroup / Fig.Ref);
  }
  State.counters["ref_ms"] = Median(Ref);
  State.counters["group_ms"] = Median(Group);
  State.counters["regroup_ms"] = Median(Regroup);
  State.counters["group_ratio"] = Median(GroupRatio);
  State.counters["group_ratio_min"] = *std::min_element(GroupRatio.begin(), GroupRatio.end());
  State.counters["group_ratio_max"] = *std::max_element(GroupRatio.begin(), GroupRatio.end());
  State.counters["regroup_ratio"] = Median(RegroupRatio);
  State.counters["regroup_ratio_min"] = *std::min_element(RegroupRatio.begin(), RegroupRatio.end());
  State.counters["regroup_ratio_max"] = *std::max_element(RegroupRatio.begin(), RegroupRatio.end());
  State.counters["groups"] = double(DG->GroupDataTree()->Root()->Count());
}
BENCHMARK(BM_GroupingRounds)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_GroupingFirstRowEvent(benchmark::State& State) {
  TFixture& F = Get();
  TDBGridEhDataGroupsEh* DG = F.Grid->DataGrouping();
  Integer N = 0;
  for (auto _ : State) {
    State.PauseTiming();
    DG->SetActive(false);
    DG->SetActive(true);
    F.Table->SetRecNo(Records / 2);
    State.ResumeTiming();
    F.Table->Edit();
    F.Table->FieldByName("amount")->SetAsFloat(++N + 0.5);
    F.Table->Post();
    benchmark::DoNotOptimize(RootSum(F));
  }
}
BENCHMARK(BM_GroupingFirstRowEvent)->Unit(benchmark::kMillisecond)->Iterations(3);

void InsertRecord(TFixture& F);

// The first event after a regrouping: Event runs timed, Undo (untimed) puts the table back.
void FirstEvent(benchmark::State& State, const std::function<void(TFixture&)>& Event,
                const std::function<void(TFixture&)>& Undo) {
  TFixture& F = Get();
  TDBGridEhDataGroupsEh* DG = F.Grid->DataGrouping();
  for (auto _ : State) {
    State.PauseTiming();
    DG->SetActive(false);
    DG->SetActive(true);
    State.ResumeTiming();
    Event(F);
    benchmark::DoNotOptimize(RootSum(F));
    State.PauseTiming();
    Undo(F);
    State.ResumeTiming();
  }
}

void SetDept(TFixture& F, Integer Dept) {
  F.Table->SetRecNo(Records / 2);
  F.Table->Edit();
  F.Table->FieldByName("dept")->SetAsInteger(Dept);
  F.Table->Post();
}

void BM_GroupingFirstMove(benchmark::State& State) {
  TFixture& F0 = Get();
  F0.Table->SetRecNo(Records / 2);
  const Integer Dept = F0.Table->FieldByName("dept")->AsInteger();
  FirstEvent(
      State, [&](TFixture& F) { SetDept(F, (Dept + 1) % 100); }, [&](TFixture& F) { SetDept(F, Dept); });
}
BENCHMARK(BM_GroupingFirstMove)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupingFirstInsert(benchmark::State& State) {
  FirstEvent(State, InsertRecord, [](TFixture& F) { F.Table->Delete(); });
}
BENCHMARK(BM_GroupingFirstInsert)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupingFirstDelete(benchmark::State& State) {
  FirstEvent(
      State,
      [](TFixture& F) {
        F.Table->SetRecNo(Records / 2);
        F.Table->Delete();
      },
      InsertRecord);
}
BENCHMARK(BM_GroupingFirstDelete)->Unit(benchmark::kMillisecond)->Iterations(3);

void InsertRecord(TFixture& F) {
  F.Table->SetRecNo(Records / 2);
  F.Table->Insert();
  F.Table->FieldByName("dept")->SetAsInteger(42);
  F.Table->FieldByName("store")->SetAsInteger(17);
  F.Table->FieldByName("name")->SetAsString(QString::fromUtf8("Новикова Е.Н. 1"));
  F.Table->FieldByName("amount")->SetAsFloat(1.5);
  F.Table->Post();
}

void BM_GroupingInsertOne(benchmark::State& State) {
  TFixture& F = Get();
  InsertRecord(F);
  F.Table->Delete();
  for (auto _ : State) {
    InsertRecord(F);
    benchmark::DoNotOptimize(RootSum(F));
    State.PauseTiming();
    F.Table->Delete();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_GroupingInsertOne)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupingDeleteOne(benchmark::State& State) {
  TFixture& F = Get();
  for (auto _ : State) {
    State.PauseTiming();
    InsertRecord(F);
    State.ResumeTiming();
    F.Table->Delete();
    benchmark::DoNotOptimize(RootSum(F));
  }
}
BENCHMARK(BM_GroupingDeleteOne)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  for (size_t R = 0; R < RoundFigures.size(); ++R)
    std::printf("round %zu: reference %.1f ms, grouping on %.1f ms (%.2f), regrouping %.1f ms (%.2f)\n", R + 1,
                RoundFigures[R].Ref * 1000, RoundFigures[R].Group * 1000, RoundFigures[R].Group / RoundFigures[R].Ref,
                RoundFigures[R].Regroup * 1000, RoundFigures[R].Regroup / RoundFigures[R].Ref);
  const char* Name = "BM_GroupingRounds";
  if (Reporter.Counter(Name, "ref_ms") > 0) {
    std::printf("grouping on / sort of the keys plus one aggregation pass: %.2f (%.2f .. %.2f)\n",
                Reporter.Counter(Name, "group_ratio"), Reporter.Counter(Name, "group_ratio_min"),
                Reporter.Counter(Name, "group_ratio_max"));
    std::printf("regrouping after a batch of edits / sort of the keys plus one aggregation pass: %.2f (%.2f .. %.2f)\n",
                Reporter.Counter(Name, "regroup_ratio"), Reporter.Counter(Name, "regroup_ratio_min"),
                Reporter.Counter(Name, "regroup_ratio_max"));
  }
  std::fflush(stdout);
  Fixture.reset();
  benchmark::Shutdown();
  return 0;
}
