// Incremental search of the lookup combo box over a list of 100,000 records: six typed keys, each finding the
// first record whose text begins with what was typed, against the same prefix search done by a plain loop
// over the texts.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "framework/db/DBRecordStore.h"
#include "grid/lookup/DBLookupEh.h"

namespace {

// Times typing a six-letter prefix into a lookup combo box and compares it with scanning a vector
// for the same prefixes. Texts supplies both sides, so they search identical data in identical
// order. TFixture connects the list to the combo through a data source and is built once, outside
// the timed loop. The application object has to exist before that, so main creates it before
// running the benchmarks, then prints the ratio of the two times.
constexpr int Rows = 100000;

class TListSet : public TCustomClientDataSetStore {
 public:
  explicit TListSet(TComponent* AOwner) : TCustomClientDataSetStore(AOwner) {}
  // Closes while this class's part of the object still exists, so virtual calls made during the
  // close can still reach it.
  ~TListSet() override {
    Destroying();
    Close();
  }
  std::vector<String> Texts;

 protected:
  void InternalLoadRecords() override {
    // Ids start at 1, so Texts[0] gets id 1. The values follow the order of the field definitions:
    // id, then s_caption.
    for (size_t I = 0; I < Texts.size(); ++I) StoreAppendRow({Variant(Integer(I + 1)), Variant(Texts[I])});
  }
};

const std::vector<String>& Texts() {
  static const std::vector<String> T = [] {
    // The fixed seed gives the same texts on each run. The index at the end makes each text
    // unique, even if the eight letters repeat.
    std::mt19937 R(7);
    std::vector<String> L;
    L.reserve(Rows);
    for (int I = 0; I < Rows; ++I) {
      String S;
      for (int K = 0; K < 8; ++K) S += QChar(char16_t(0x430 + R() % 32));
      S[0] = S[0].toUpper();
      L.push_back(S + " " + QString::number(I));
    }
    return L;
  }();
  return T;
}

// The six keys: the start of a text three quarters down the list.
String Typed() { return Texts()[Rows * 3 / 4].left(6); }

struct TFixture {
  // As a member it outlives the destructor's body, so the form and its combo go first, before the
  // source and list they use.
  TComponent Owner{nullptr};
  TForm* Form;
  TListSet* List;
  TDataSource* Source;
  TDBLookupComboboxEh* Combo;
  TFixture() {
    Form = NewObject<TForm>(nullptr, 0);
    Form->SetBounds(10, 10, 300, 100);
    List = new TListSet(&Owner);
    List->FieldDefs()->Add("id", ftInteger);
    List->FieldDefs()->Add("s_caption", ftWideString, 60);
    // Has to be filled before Open, which loads the records from it.
    List->Texts = Texts();
    List->Open();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(List);
    Combo = new TDBLookupComboboxEh(Form);
    Combo->SetParent(Form);
    Combo->SetListSource(Source);
    Combo->SetKeyField("id");
    Combo->SetListField("s_caption");
    Form->Show();
    Combo->SetFocus();
  }
  ~TFixture() { delete Form; }
};

void BM_LookupIncrementalSearch(benchmark::State& State) {
  static TFixture F;
  const String Keys = Typed();
  for (auto _ : State) {
    // Starts each iteration from an empty search; otherwise the keys would add to the text already
    // found.
    F.Combo->Clear();
    for (QChar K : Keys) F.Combo->ProcessSearchKey(String(K));
  }
  if (!F.Combo->Text().startsWith(Keys) || F.Combo->KeyValue().IsNull())
    State.SkipWithError("the search did not find the text");
  State.SetItemsProcessed(State.iterations() * Keys.size());
}
BENCHMARK(BM_LookupIncrementalSearch)->Unit(benchmark::kMillisecond);

void BM_PlainPrefixLoop(benchmark::State& State) {
  const std::vector<String>& T = Texts();
  const String Keys = Typed();
  for (auto _ : State) {
    size_t Found = 0;
    // Each prefix is searched from the first text again. With 32 possible letters, one key is met
    // after about 32 texts on average, while four or more usually need a scan to about row 75,000.
    for (int N = 1; N <= Keys.size(); ++N) {
      const String Prefix = Keys.left(N);
      size_t I = 0;
      while (I < T.size() && !T[I].startsWith(Prefix)) ++I;
      Found += I;
    }
    benchmark::DoNotOptimize(Found);
  }
  State.SetItemsProcessed(State.iterations() * Keys.size());
}
BENCHMARK(BM_PlainPrefixLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Has to be set before QApplication is constructed, which reads it. A platform chosen by the
  // caller is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double Search = reporter.Time("BM_LookupIncrementalSearch"), Loop = reporter.Time("BM_PlainPrefixLoop");
  if (Search > 0 && Loop > 0)
    std::printf("incremental search over %d records, six keys: %.1fx the plain prefix loop's time per keystroke (CPU %.1fx)\n",
                Rows, Search / Loop,
                reporter.CpuTime("BM_LookupIncrementalSearch") / reporter.CpuTime("BM_PlainPrefixLoop"));
  benchmark::Shutdown();
  return 0;
}
