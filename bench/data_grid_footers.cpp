// The data grid's footer totals: the grid's sum list recalculating a sum, an average and a count over the
// records of the client record store, against a plain loop over the same data set summing the same values
// (First/Next and the field's value, no sum list). Ratios printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>
#include <cstdio>
#include <memory>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "framework/db/DBRecordStore.h"
#include "grid/dbgrid/DBGridEh.h"

namespace {

// Generates its records on load instead of storing a source copy; Rows sets how many.
class TBenchStore : public TCustomClientDataSetStore {
 public:
  explicit TBenchStore(TComponent* AOwner, Integer ARows) : TCustomClientDataSetStore(AOwner), Rows(ARows) {}
  ~TBenchStore() override {
    Destroying();
    Close();
  }
  Integer Rows;

 protected:
  void InternalLoadRecords() override {
    // Each tenth price is null, starting with the first record. The others are multiples of 0.0125
    // up to 996 * 0.0125 = 12.45, so four decimals hold them exactly.
    for (Integer R = 0; R < Rows; ++R)
      StoreAppendRow({Variant(R + 1), R % 10 == 0 ? Null() : Variant((R % 997) * 0.0125)});
  }
};

// One grid over the store, with a count under id and a sum and an average under price. The columns
// and footers are set up before the data source is attached. Owner frees the other objects.
struct TFixture {
  explicit TFixture(Integer Rows) {
    Owner = std::make_unique<TComponent>(nullptr);
    Store = new TBenchStore(Owner.get(), Rows);
    Store->FieldDefs()->Add("id", ftInteger);
    Store->FieldDefs()->Add("price", ftFloat);
    Store->Open();
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Store);
    Grid = new TDBGridEh(Owner.get());
    Grid->Columns()->Add()->SetFieldName("id");
    Grid->Columns()->Add()->SetFieldName("price");
    Grid->SetFooterRowCount(3);
    Grid->Columns()->Items(0)->Footer()->SetValueType(fvtCount);
    Grid->Columns()->Items(1)->Footers()->Add()->SetValueType(fvtSum);
    Grid->Columns()->Items(1)->Footers()->Add()->SetValueType(fvtAvg);
    Grid->SetDataSource(Source);
  }
  std::unique_ptr<TComponent> Owner;
  TBenchStore* Store = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

std::unique_ptr<TFixture> Fixture;
constexpr Integer Records = 1000000;

// Loads the million records once, on first use, and both benchmarks then share them.
TFixture& Get() {
  if (!Fixture) Fixture = std::make_unique<TFixture>(Records);
  return *Fixture;
}

void BM_SumListRecalcAll(benchmark::State& State) {
  TFixture& F = Get();
  for (auto _ : State) {
    F.Grid->SumList()->RecalcAll();
    // Reading a resulting total makes the recalculation's outcome observable to the optimizer.
    benchmark::DoNotOptimize(F.Grid->SumList()->SumCollection()->Items(0)->SumValue);
  }
  State.counters["records"] = double(F.Store->RecordCount());
}
BENCHMARK(BM_SumListRecalcAll)->Unit(benchmark::kMillisecond);

// The same walk and the same arithmetic, written out by hand.
void BM_PlainLoopSum(benchmark::State& State) {
  TFixture& F = Get();
  TDataSet* DS = F.Store;
  for (auto _ : State) {
    // Looked up once per pass, so the search by name is not repeated for each record.
    TField* Price = DS->FieldByName("price");
    Int64 Sum = 0, AvgSum = 0, Count = 0, NotNull = 0;
    // Keeps the attached grid from following every Next. The loop returns to the first record
    // before controls are enabled again.
    DS->DisableControls();
    DS->First();
    while (!DS->Eof()) {
      if (!Price->IsNull()) {
        // Sums are kept in whole ten-thousandths: 0.0125 becomes 125. Rounding matters because a
        // binary product slightly under 125 would otherwise be cut to 124.
        const Int64 V = Int64(std::llroundl((long double)Price->AsFloat() * 10000));
        Sum += V;
        AvgSum += V;
        ++NotNull;
      }
      // The count uses the same scale, so a record adds 10000 even when its price is null. A
      // million records give 10,000,000,000, which needs 64 bits.
      Count += 10000;
      DS->Next();
    }
    DS->First();
    DS->EnableControls();
    // The divisor is at least 1, so a pass that meets no prices does not divide by zero.
    benchmark::DoNotOptimize(Sum + AvgSum / std::max<Int64>(1, NotNull) + Count);
  }
}
BENCHMARK(BM_PlainLoopSum)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintCpuRatio(Reporter, "BM_SumListRecalcAll", "BM_PlainLoopSum", "footer sums recalculated over 1,000,000 records / plain loop over the same values");
  // The grid and store must go before App, which is destroyed when main returns, ahead of the
  // static Fixture.
  Fixture.reset();
  benchmark::Shutdown();
  return 0;
}
