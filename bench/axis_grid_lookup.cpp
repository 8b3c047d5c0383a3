// Lookup display texts of an axis bar over every record of a data set: from the bar's sorted key cache
// against the lookup data set's own Lookup for each record, over the same data.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/db/DBRecordStore.h"
#include "grid/axisgrid/DBAxisGridsEh.h"

namespace {

// An in-memory data set. The caller fills Rows before Open, and InternalLoadRecords copies them
// into the store in their order there.
class TRowsDataSet : public TCustomClientDataSetStore {
 public:
  explicit TRowsDataSet(TComponent* AOwner) : TCustomClientDataSetStore(AOwner) {}
  ~TRowsDataSet() override {
    // Closing happens here, while Rows and this class's overrides still exist; in a base
    // destructor, virtual calls would no longer reach them.
    Destroying();
    Close();
  }
  std::vector<std::vector<Variant>> Rows;

 protected:
  void InternalLoadRecords() override {
    for (const auto& R : Rows) StoreAppendRow(R);
  }
};

struct TLookupSetup {
  // Declared first because the members below pass its address to their constructors; it owns them,
  // so nothing here deletes them.
  TComponent Owner{nullptr};
  TRowsDataSet* Items = new TRowsDataSet(&Owner);
  TRowsDataSet* Units = new TRowsDataSet(&Owner);
  TDataSource* Source = new TDataSource(&Owner);
  TCustomDBAxisGridEh* Grid = new TCustomDBAxisGridEh(&Owner);
  TAxisBarEh* Bar = nullptr;

  TLookupSetup(Integer N, bool Cache) {
    Units->FieldDefs()->Add("ID", ftInteger);
    Units->FieldDefs()->Add("CAPTION", ftWideString, 30);
    // Keys run downwards from N to 1, so the record order is the reverse of the key order.
    for (Integer I = 0; I < N; ++I) Units->Rows.push_back({Variant(N - I), Variant(String("ед. %1").arg(N - I))});
    Units->Open();
    Items->FieldDefs()->Add("ID", ftInteger);
    Items->FieldDefs()->Add("UNIT_ID", ftInteger);
    // Scatters the references within 1..N. With N = 2000, I = 1 gives 7919 % 2000 + 1 = 1920 and I
    // = 2 gives 1839; 7919 shares no factor with 2000, so each unit is referenced exactly once.
    for (Integer I = 0; I < N; ++I) Items->Rows.push_back({Variant(I), Variant((I * 7919) % N + 1)});
    Items->Open();
    Source->SetDataSet(Items);
    Grid->SetDataSource(Source);
    Bar = Grid->FindFieldColumn("UNIT_ID");
    TDBLookupDataEh* LP = Bar->LookupParams();
    // The two benchmarks differ in this switch alone.
    LP->SetLookupCache(Cache);
    LP->SetLookupDataSet(Units);
    LP->SetKeyFieldNames("UNIT_ID");
    LP->SetLookupKeyFieldNames("ID");
    LP->SetLookupDisplayFieldName("CAPTION");
  }
};

void BM_LookupTexts(benchmark::State& State, bool Cache) {
  // Built outside the timed loop, so creating and opening the data sets is not measured.
  TLookupSetup S(Integer(State.range(0)), Cache);
  Integer Chars = 0;
  for (auto _ : State) {
    for (S.Items->First(); !S.Items->Eof(); S.Items->Next()) Chars += S.Bar->DisplayText().size();
  }
  // Using the total length keeps the compiler from dropping the text calls as unused.
  benchmark::DoNotOptimize(Chars);
}

BENCHMARK_CAPTURE(BM_LookupTexts, Cached, true)->Arg(2000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LookupTexts, Uncached, false)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform plugin when constructed; a value already
  // set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double Cached = reporter.Time("BM_LookupTexts/Cached"), Uncached = reporter.Time("BM_LookupTexts/Uncached");
  if (Cached > 0 && Uncached > 0)
    std::printf("lookup texts of 2000 records: the data set's Lookup takes %.1fx the cached texts' time (CPU %.1fx)\n",
                Uncached / Cached,
                reporter.CpuTime("BM_LookupTexts/Uncached") / reporter.CpuTime("BM_LookupTexts/Cached"));
  benchmark::Shutdown();
  return 0;
}
