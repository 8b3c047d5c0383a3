// The data grid's search over 100,000 rows x 10 columns of an in-memory table: the search panel's hit count
// (on its worker, and counted in one go on the main thread) with a text found often and one found nowhere, and
// the text search that finds nothing, each against a plain QString::contains loop over the same cell texts.
// The ratios printed at the end are the price of the grid's path per cell over the bare comparison.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/Threads.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"
#include "grid/dbgrid/DBUtilsEh.h"
#include "grid/memtable/MemTableEh.h"

namespace {

constexpr Integer Rows = 100000;
constexpr Integer Cols = 10;
// Three of the eight words hold "ab" (abc, xab, cab) and none holds "qqq". Each text column runs
// through all eight words every 8 rows, so the five text columns give 15 hits per 8 rows: 187,500
// over the 100,000 rows.
const char* const Words[] = {"Болт", "abc", "Гайка", "xab", "Шайба", "Винт", "cab", "Шпилька"};

class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// The form owns the table, the data source and the grid, so deleting it in the destructor frees
// all four; the raw pointers must not be deleted on their own.
struct TFixture {
  TFixture() {
    Form = new TBenchForm(nullptr);
    Form->SetBounds(0, 0, 900, 600);
    Table = new TMemTableEh(Form);
    for (Integer C = 0; C < Cols; ++C) {
      // Even columns are integers and odd ones text. The fill loop below tests the same parity, so
      // the two must change together.
      if (C % 2 == 0)
        Table->FieldDefs()->Add("n" + IntToStr(C), ftInteger);
      else
        Table->FieldDefs()->Add("s" + IntToStr(C), ftWideString, 40);
    }
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer R = 0; R < Rows; ++R) {
      Table->Append();
      for (Integer C = 0; C < Cols; ++C) {
        // Integers run up to 99,999 * 10 + 8 = 999,998. As a text example, row 100, column 1 takes
        // Words[101 % 8], "Винт", and 100 % 97 = 3, giving "Винт 3".
        if (C % 2 == 0)
          Table->Fields()->Fields(C)->SetAsInteger(R * Cols + C);
        else
          Table->Fields()->Fields(C)->SetAsString(String(Words[(R + C) % 8]) + " " + IntToStr(R % 97));
      }
      Table->Post();
    }
    Table->EnableControls();
    Table->First();
    Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(0, 0, 880, 580);
    // Columns are added in field order, so column C of the grid shows field C of the table.
    for (Integer C = 0; C < Cols; ++C) Grid->Columns()->Add()->SetFieldName(Table->Fields()->Fields(C)->FieldName());
    Grid->SetDataSource(Source);
    Grid->SearchPanel()->SetEnabled(true);
    Form->Show();
    QApplication::processEvents();
    // The cell texts as the grid shows them, for the plain loop.
    Texts.reserve(size_t(Rows) * Cols);
    // With controls disabled the grid does not follow the cursor through all 100,000 records. The
    // cursor is put back on the first record before they are enabled again.
    Table->DisableControls();
    for (Table->First(); !Table->Eof(); Table->Next())
      for (Integer C = 0; C < Cols; ++C) Texts.push_back(Grid->Columns()->Items(C)->DisplayText());
    Table->First();
    Table->EnableControls();
  }
  ~TFixture() { delete Form; }
  TBenchForm* Form;
  TMemTableEh* Table;
  TDataSource* Source;
  TDBGridEh* Grid;
  std::vector<String> Texts;
};

// One fixture serves every benchmark, so the panel's search text and the cursor position carry
// over from one to the next; each benchmark sets what it depends on.
std::unique_ptr<TFixture> GFixture;
TFixture& Fix() {
  if (!GFixture) GFixture = std::make_unique<TFixture>();
  return *GFixture;
}

// The benchmark argument indexes this array: 0 is the text found often, 1 the one found nowhere.
const String Texts[] = {"ab", "qqq"};

// Counts cells, not occurrences: a cell adds at most 1 however often the text appears in it.
Integer PlainCount(const String& Text) {
  Integer N = 0;
  for (const String& S : Fix().Texts) N += S.contains(Text, Qt::CaseInsensitive) ? 1 : 0;
  return N;
}

void BM_PlainContainsCount(benchmark::State& State) {
  const String& Text = Texts[State.range(0)];
  Integer N = 0;
  // Each pass counts from zero, so N holds the last pass's count rather than a sum over the
  // passes.
  for (auto _ : State) benchmark::DoNotOptimize(N = PlainCount(Text));
  State.counters["hits"] = double(N);
}

// The panel's count as the user gets it: the worker started, its hand-overs served, until the total shows.
void BM_HitCountThread(benchmark::State& State) {
  TFixture& F = Fix();
  F.Grid->SearchPanel()->SetSearchingTextInternal(Texts[State.range(0)]);
  TDBGridSearchPanelControlEh* P = F.Grid->SearchPanelControl();
  for (auto _ : State) {
    P->UpdateFoundInfoInThread();
    while (!P->SearchResultFinished()) {
      // The main thread has to keep serving the worker's synchronized calls while it waits;
      // blocking here instead could leave the worker waiting for it forever. The wait is at most
      // 10 ms a turn, after which pending Qt events run.
      CheckSynchronize(10);
      QApplication::processEvents();
    }
  }
  State.counters["hits"] = double(P->FoundCells());
}

void BM_HitCountNoThread(benchmark::State& State) {
  TFixture& F = Fix();
  F.Grid->SearchPanel()->SetSearchingTextInternal(Texts[State.range(0)]);
  TDBGridSearchPanelControlEh* P = F.Grid->SearchPanelControl();
  // The whole count runs inside this call, so no events need serving before FoundCells is read.
  for (auto _ : State) P->UpdateFoundInfoNoThread();
  State.counters["hits"] = double(P->FoundCells());
}

void BM_SearchGridTextNotFound(benchmark::State& State) {
  TFixture& F = Fix();
  // Clears the text that an earlier benchmark left in the panel; the search below gets its own
  // text as an argument.
  F.Grid->SearchPanel()->SetSearchingTextInternal(String());
  for (auto _ : State) {
    // Every pass starts from the first record. As "qqq" is in no cell, no match can end the search
    // early.
    F.Table->First();
    benchmark::DoNotOptimize(SearchGridText(F.Grid, String(), "qqq",
                                            TLocateTextOptionsEh{ltoAllFieldsEh, ltoCaseInsensitiveEh,
                                                                 ltoMatchFormatEh},
                                            ltdAllEh, ltmAnyPartEh, 0));
  }
}

// Both counting benchmarks take the same arguments as this loop, so that main can divide times
// measured for the same text.
BENCHMARK(BM_PlainContainsCount)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitCountThread)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HitCountNoThread)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchGridTextNotFound)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication is constructed, which is when Qt picks its platform plugin. A
  // platform the user has set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // Prints A's time over B's, so 300 ms against 100 ms gives 3.0. When either time is not positive
  // the line is left out, which also avoids a division by zero.
  auto Ratio = [&](const char* What, const std::string& A, const std::string& B) {
    const double X = Reporter.Time(A), Y = Reporter.Time(B);
    if (X > 0 && Y > 0) std::printf("%s: %.1f\n", What, X / Y);
  };
  Ratio("hit count on the worker / plain contains loop, text found often", "BM_HitCountThread/0",
        "BM_PlainContainsCount/0");
  Ratio("hit count on the worker / plain contains loop, text found nowhere", "BM_HitCountThread/1",
        "BM_PlainContainsCount/1");
  Ratio("hit count in one go / plain contains loop, text found often", "BM_HitCountNoThread/0",
        "BM_PlainContainsCount/0");
  Ratio("hit count in one go / plain contains loop, text found nowhere", "BM_HitCountNoThread/1",
        "BM_PlainContainsCount/1");
  // Compared with argument 1 because both sides look for "qqq".
  Ratio("text search not finding / plain contains loop", "BM_SearchGridTextNotFound", "BM_PlainContainsCount/1");
  std::fflush(stdout);
  // The fixture is a global and would otherwise outlive App, while its form and grid are widgets
  // that must be destroyed before the QApplication.
  GFixture.reset();
  benchmark::Shutdown();
  return 0;
}
