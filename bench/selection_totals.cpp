// The navigator strip's totals of the selected cells (sum, count, average, minimum, maximum in exact decimals)
// over a whole in-memory table of 200,000 records by 3 columns, against a plain loop over the same rows and
// fields that sums, counts and compares the values as doubles. Ratio printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/memtable/MemTableEh.h"

namespace {

constexpr Integer Records = 200000;

// Everything hangs on a plain component as owner, with no form: the grid is never given a parent
// or shown.
struct TFixture {
  TFixture() {
    Owner = std::make_unique<TComponent>(nullptr);
    Table = new TMemTableEh(Owner.get());
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("qty", ftInteger);
    Table->FieldDefs()->Add("price", ftFloat);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer R = 0; R < Records; ++R) {
      Table->Append();
      Table->Fields()->Fields(0)->SetAsInteger(R + 1);
      // Every tenth qty stays null: 20,000 of them, leaving 580,000 values in the 600,000 cells.
      if (R % 10 != 0) Table->Fields()->Fields(1)->SetAsInteger(R % 97);
      // Prices are multiples of 0.25 up to 996 * 0.25 = 249, which doubles hold exactly, so the
      // plain loop's sum has no rounding from them.
      Table->Fields()->Fields(2)->SetAsFloat((R % 997) * 0.25);
      Table->Post();
    }
    Table->First();
    Table->EnableControls();
    Source = new TDataSource(Owner.get());
    Source->SetDataSet(Table);
    Grid = new TDBGridEh(Owner.get());
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgMultiSelect});
    for (const char* F : {"id", "qty", "price"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Source);
    // The selection is made once, after the columns and data source are in place, and stays for
    // all passes.
    Grid->Selection()->SelectAll();
  }
  std::unique_ptr<TComponent> Owner;
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

std::unique_ptr<TFixture> Fixture;

TFixture& Get() {
  if (!Fixture) Fixture = std::make_unique<TFixture>();
  return *Fixture;
}

void BM_SelectionTotals(benchmark::State& State) {
  // Fetched before the loop, so building the table is not timed.
  TFixture& F = Get();
  TDBGridEhNavigatorPanel* Nav = F.Grid->HorzScrollBarPanel()->ExtraPanel();
  for (auto _ : State) {
    TAggrResultArr A;
    Nav->GetGridAggrInfo(A);
    benchmark::DoNotOptimize(A[0]);
  }
  // The loop's array is gone by now, so the totals are taken once more, untimed, for the counters.
  TAggrResultArr A;
  Nav->GetGridAggrInfo(A);
  // All cells, the null ones included.
  State.counters["cells"] = double(Records) * 3;
  State.counters["count"] = double(A[1].AsInteger());
}
BENCHMARK(BM_SelectionTotals)->Unit(benchmark::kMillisecond);

// The same rows read the same way, the values summed as doubles.
void BM_PlainSummingLoop(benchmark::State& State) {
  TFixture& F = Get();
  IMemTableEh* MT = F.Table;
  TField* Fields[3] = {F.Table->FieldByName("id"), F.Table->FieldByName("qty"), F.Table->FieldByName("price")};
  for (auto _ : State) {
    double Sum = 0, Min = 0, Max = 0;
    Integer Count = 0, N = 0;
    const Integer Rows = MT->InstantReadRowCount();
    for (Integer R = 0; R < Rows; ++R) {
      // Between enter and leave the fields give row R's values without the table's cursor moving;
      // each enter needs its leave before the next row.
      MT->InstantReadEnter(R);
      for (TField* Fd : Fields) {
        const Variant V = Fd->Value();
        if (V.IsNull()) continue;
        ++Count;
        const double D = V.AsDouble();
        // The first value seeds both limits, so the initial zeros never compete. Row 0 has id 1, a
        // null qty and price 0: Min and Max become 1, then Min drops to 0.
        Min = N == 0 || D < Min ? D : Min;
        Max = N == 0 || D > Max ? D : Max;
        Sum += D;
        ++N;
      }
      MT->InstantReadLeave();
    }
    // Using every result keeps the compiler from dropping the loop; the average is skipped when no
    // value was found, as N would be a zero divisor.
    benchmark::DoNotOptimize(Sum + Min + Max + Count + (N ? Sum / N : 0));
  }
}
BENCHMARK(BM_PlainSummingLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Takes effect only if set before QApplication is constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // The names must match the functions registered with BENCHMARK above.
  PrintCpuRatio(Reporter, "BM_SelectionTotals", "BM_PlainSummingLoop", "selection totals over 200,000 x 3 cells / plain summing loop over the same values");
  // Destroys the grid while App still exists; left to static destruction it would go after it.
  Fixture.reset();
  benchmark::Shutdown();
  return 0;
}
