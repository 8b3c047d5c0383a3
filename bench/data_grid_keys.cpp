// Keyboard navigation in the data grid: PgDn 1,000 times over 1,000,000 records of the client record store
// against the same over 100 records. A page step moves the data set and repaints the window, so its cost
// must not grow with the record count: the ratio printed at the end stays near 1.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"

namespace {

constexpr int BigRows = 1000000;

class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

struct TStoreFixture {
  explicit TStoreFixture(Integer Rows) {
    Form = new TBenchForm(nullptr);
    Form->SetBounds(0, 0, 840, 640);
    Table = new TMemTableEh(Form);
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("name", ftWideString, 40);
    Table->FieldDefs()->Add("qty", ftInteger);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer R = 0; R < Rows; ++R) {
      Table->Append();
      Table->Fields()->Fields(0)->SetAsInteger(R + 1);
      Table->Fields()->Fields(1)->SetAsString("Изделие " + IntToStr(R + 1));
      Table->Fields()->Fields(2)->SetAsInteger((R * 7) % 1000);
      Table->Post();
    }
    Table->EnableControls();
    Table->First();
    Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 800, 600);
    Grid->SetDataSource(Source);
    Form->Show();
    QApplication::processEvents();
  }
  ~TStoreFixture() { delete Form; }
  TBenchForm* Form;
  TMemTableEh* Table;
  TDataSource* Source;
  TDBGridEh* Grid;
};

std::unique_ptr<TStoreFixture> SmallStore, BigStore;
TStoreFixture& Store(Integer Rows) {
  auto& S = Rows == 100 ? SmallStore : BigStore;
  if (!S) S = std::make_unique<TStoreFixture>(Rows);
  return *S;
}

// One iteration is one PgDn through the grid's key handler and the repaint of what it changed; at the end of the
// data the store goes back to its start outside the timing, so every step is a real page move.
void BM_DBGridEhPageDown(benchmark::State& State) {
  TStoreFixture& F = Store(Integer(State.range(0)));
  F.Table->First();
  for (auto _ : State) {
    Word Key = VK_NEXT;
    F.Grid->KeyDown(Key, TShiftState());
    // The window is painted as the user would see it before the next key.
    F.Grid->Update();
    if (F.Table->Eof()) {
      State.PauseTiming();
      F.Table->First();
      F.Grid->Update();
      State.ResumeTiming();
    }
  }
  State.counters["page"] = double(F.Grid->VisibleDataRowCount());
  State.counters["id"] = double(F.Table->Fields()->Fields(0)->AsInteger());
}
BENCHMARK(BM_DBGridEhPageDown)->Arg(100)->Arg(BigRows)->Iterations(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double X = Reporter.CpuTime("BM_DBGridEhPageDown/1000000"), Y = Reporter.CpuTime("BM_DBGridEhPageDown/100");
  if (X > 0 && Y > 0) std::printf("data grid PgDn step, 1,000,000 records / 100 records: %.2f\n", X / Y);
  std::fflush(stdout);
  SmallStore.reset();
  BigStore.reset();
  benchmark::Shutdown();
  return 0;
}
