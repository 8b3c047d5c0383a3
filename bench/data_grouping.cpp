// Data grouping of the data grid over 1,000,000 in-memory table rows in 100 x 100 groups with a sum and an
// average footer: the full rebuild of the group tree, the rebuild that keeps the groups (a view change), one
// record inserted and one deleted (each kept up by the table's row events, footers recomputed), against
// std::sort of the same keys plus one aggregation pass over plain arrays in the same run. Ratios printed at the
// end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/memtable/MemTableEh.h"

namespace {

// 1,000,000 rows; KEZ_BENCH_GROUPING_ROWS sets another count (the table and the tree take about 1.2 GB at the full
// size).
const Integer Records = [] {
  bool Ok = false;
  const Integer N = qEnvironmentVariableIntValue("KEZ_BENCH_GROUPING_ROWS", &Ok);
  return Ok && N > 0 ? N : 1000000;
}();

Integer KeyA(Integer R) { return (R * 7919) % 100; }
Integer KeyB(Integer R) { return (R / 100 * 31 + R) % 100; }
double Value(Integer R) { return (R % 997) * 0.25; }

struct TFixture {
  TFixture() {
    Owner = std::make_unique<TComponent>(nullptr);
    Table = new TMemTableEh(Owner.get());
    Table->FieldDefs()->Add("a", ftInteger);
    Table->FieldDefs()->Add("b", ftInteger);
    Table->FieldDefs()->Add("v", ftFloat);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer R = 0; R < Records; ++R) Table->AppendRecord({KeyA(R), KeyB(R), Value(R)});
    Table->First();
    Table->EnableControls();
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Table);
    Grid = new TDBGridEh(Owner.get());
    for (const char* F : {"a", "b", "v"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Source);
    TDBGridEhDataGroupsEh* DG = Grid->DataGrouping();
    for (Integer I = 0; I < 2; ++I) DG->GroupLevels()->Add()->SetColumn(Grid->Columns()->Items(I));
    TGridDataGroupFooterEh* F = DG->Footers()->Add();
    F->ColumnItems()->Items(2)->SetValueType(gfvSumEh);
    TGridDataGroupFooterEh* G = DG->Footers()->Add();
    G->ColumnItems()->Items(2)->SetValueType(gfvAvgEh);
    F->SetVisible(true);
    G->SetVisible(true);
    DG->SetActive(true);
    // Plain copies for the baseline.
    for (Integer R = 0; R < Records; ++R) {
      Keys.emplace_back(KeyA(R), KeyB(R), R);
      Values.push_back(Value(R));
    }
  }
  std::unique_ptr<TComponent> Owner;
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
  std::vector<std::tuple<Integer, Integer, Integer>> Keys;
  std::vector<double> Values;
};

std::unique_ptr<TFixture> Fixture;

TFixture& Get() {
  if (!Fixture) Fixture = std::make_unique<TFixture>();
  return *Fixture;
}

double RootSum(TFixture& F) {
  TGroupDataTreeNodeEh* Root = F.Grid->DataGrouping()->GroupDataTree()->Root();
  return Root->FooterItems(0)->FooterValues(2).AsDouble();
}

// The full rebuild, or (KeepGroups) the one the grid runs when the table's whole view changed (a filter, say):
// the groups stay, with their open or closed state, and take the records again.
void Rebuild(benchmark::State& State, bool KeepGroups) {
  TFixture& F = Get();
  TGridGroupDataTreeEh* T = F.Grid->DataGrouping()->GroupDataTree();
  IMemTableEh* MT = F.Grid->DataGrouping()->IntMemTable();
  for (auto _ : State) {
    if (KeepGroups)
      T->RebuildDataTreeEx(MT);
    else
      T->RebuildDataTree(MT);
    benchmark::DoNotOptimize(RootSum(F));
  }
  State.counters["groups"] = double(T->Root()->Count());
}

void BM_GroupingFullRebuild(benchmark::State& State) { Rebuild(State, false); }
BENCHMARK(BM_GroupingFullRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupingViewRebuild(benchmark::State& State) { Rebuild(State, true); }
BENCHMARK(BM_GroupingViewRebuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GroupingInsertOne(benchmark::State& State) {
  TFixture& F = Get();
  for (auto _ : State) {
    F.Table->SetRecNo(Records / 2);
    F.Table->Insert();
    F.Table->FieldByName("a")->SetAsInteger(42);
    F.Table->FieldByName("b")->SetAsInteger(17);
    F.Table->FieldByName("v")->SetAsFloat(1.5);
    F.Table->Post();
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
    F.Table->SetRecNo(Records / 2);
    F.Table->Insert();
    F.Table->FieldByName("a")->SetAsInteger(42);
    F.Table->FieldByName("b")->SetAsInteger(17);
    F.Table->FieldByName("v")->SetAsFloat(1.5);
    F.Table->Post();
    State.ResumeTiming();
    F.Table->Delete();
    benchmark::DoNotOptimize(RootSum(F));
  }
}
BENCHMARK(BM_GroupingDeleteOne)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same grouping by hand: sort the keys, then one pass summing per group, per outer group and in total.
void BM_SortKeysAndAggregate(benchmark::State& State) {
  TFixture& F = Get();
  for (auto _ : State) {
    auto Keys = F.Keys;
    std::sort(Keys.begin(), Keys.end());
    double Total = 0, Outer = 0, Inner = 0;
    Integer InnerCount = 0, Groups = 0;
    for (size_t I = 0; I < Keys.size(); ++I) {
      const auto& [A, B, R] = Keys[I];
      if (I > 0 && (std::get<0>(Keys[I - 1]) != A || std::get<1>(Keys[I - 1]) != B)) {
        benchmark::DoNotOptimize(Inner / InnerCount);
        Inner = 0;
        InnerCount = 0;
        ++Groups;
      }
      if (I > 0 && std::get<0>(Keys[I - 1]) != A) Outer = 0;
      const double V = F.Values[size_t(R)];
      Inner += V;
      Outer += V;
      Total += V;
      ++InnerCount;
    }
    benchmark::DoNotOptimize(Total + Outer + Groups);
  }
}
BENCHMARK(BM_SortKeysAndAggregate)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Base = Reporter.CpuTime("BM_SortKeysAndAggregate");
  if (Base > 0) {
    for (const char* Name :
         {"BM_GroupingFullRebuild", "BM_GroupingViewRebuild", "BM_GroupingInsertOne", "BM_GroupingDeleteOne"}) {
      const double X = Reporter.CpuTime(Name);
      if (X > 0) std::printf("%s / sort of the keys plus one aggregation pass: %.2f\n", Name, X / Base);
    }
  }
  std::fflush(stdout);
  Fixture.reset();
  benchmark::Shutdown();
  return 0;
}
