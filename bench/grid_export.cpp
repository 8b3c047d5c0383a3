// A data grid over 10,000 and 100,000 in-memory records of ten mixed columns written in each export format,
// and one clipboard copy of all six, against a plain loop writing the same cell texts (the grid's display
// texts, taken from the same columns) into a byte buffer, and QXmlStreamWriter writing the same cells as XML,
// in the same run. The counter peak_mb is the peak resident memory during the run (the high-water mark is
// reset before each benchmark); the printed lines give the ratios of CPU time (steadier on a shared machine)
// and the growth from 10,000 to 100,000.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QXmlStreamWriter>
#include <cstdio>
#include <map>

#include "bench/BenchRatio.h"
#include "framework/graphics/Clipbrd.h"
#include "grid/exchange/DBGridEhImpExp.h"
#include "grid/exchange/DBGridEhXMLSpreadsheetExp.h"
#include "grid/memtable/MemTableEh.h"

namespace {

// Fills an in-memory table with mixed records and shows it through a data source in a grid with
// one column per field. Grid() caches one such set per row count, so exporters and baselines work
// on the same data and building it stays outside the timed loops. The exporters go through
// ExportWith into a memory stream, while the baselines move the table's cursor and read the
// columns' display texts. Memory is measured by calling ResetPeak before the loop and PeakMb after
// it. Owner is the component owner of the table, source and grid.
struct TBenchGrid {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TMemTableEh* T = nullptr;
  TDBGridEh* Grid = nullptr;
  explicit TBenchGrid(Integer Rows) {
    T = new TMemTableEh(Owner.get());
    // This list drives both the field definitions and the grid columns, so field and column
    // numbers agree. The numbered Fields() and Items() calls below depend on its order.
    const std::pair<const char*, TFieldType> Fields[] = {
        {"id", ftInteger}, {"name", ftWideString}, {"city", ftWideString}, {"qty", ftFloat},
        {"price", ftCurrency}, {"day", ftDate}, {"stamp", ftDateTime}, {"code", ftInteger},
        {"note", ftWideString}, {"ok", ftBoolean}};
    for (const auto& [Name, Type] : Fields) T->FieldDefs()->Add(Name, Type, Type == ftWideString ? 60 : 0);
    T->CreateDataSet();
    for (Integer i = 0; i < Rows; ++i) {
      T->Append();
      T->Fields()->Fields(0)->SetAsInteger(i);
      T->Fields()->Fields(1)->SetAsString(QStringLiteral("Изделие №%1").arg(i));
      // Every third record holds a semicolon and quotes, which a separated text format has to
      // treat specially; the braces in the note field do the same for RTF.
      T->Fields()->Fields(2)->SetAsString(i % 3 ? QStringLiteral("Тверь") : QStringLiteral("Москва; \"центр\""));
      T->Fields()->Fields(3)->SetAsFloat(i * 0.25);
      T->Fields()->Fields(4)->SetAsCurrency(Currency(i % 1000) + Currency(0.5));
      T->Fields()->Fields(5)->SetAsDateTime(TDateTime(45000 + i % 700));
      // The half added to the day number is noon, so this field carries a time of day while the
      // one before it is a bare date.
      T->Fields()->Fields(6)->SetAsDateTime(TDateTime(45000.5 + i % 700));
      T->Fields()->Fields(7)->SetAsInteger(i * 7 % 10007);
      // Records whose number divides by 5 get no note, so empty cells are exported as well.
      if (i % 5) T->Fields()->Fields(8)->SetAsString(QStringLiteral("примечание {%1}").arg(i % 97));
      T->Fields()->Fields(9)->SetAsBoolean(i % 2);
      T->Post();
    }
    auto* Source = new TDataSource(Owner.get());
    Source->SetDataSet(T);
    Grid = new TDBGridEh(Owner.get());
    for (const auto& [Name, Type] : Fields) Grid->Columns()->Add()->SetFieldName(Name);
    // Linked after the records are in and the columns exist, so the grid does not have to follow
    // each Append and Post.
    Grid->SetDataSource(Source);
    Grid->SetFooterRowCount(1);
    // Column 3 is qty and column 0 is id by their place in Fields; reordering that list would move
    // the sum and the count to other fields.
    Grid->Columns()->Items(3)->Footer()->SetValueType(fvtSum);
    Grid->Columns()->Items(0)->Footer()->SetValueType(fvtCount);
  }
};

// operator[] inserts a null pointer for a new row count, which is then filled. Entries stay until
// the program ends, so once both sizes are built, both tables count in the resident memory of
// later benchmarks.
TBenchGrid& Grid(Integer Rows) {
  static std::map<Integer, std::unique_ptr<TBenchGrid>> Grids;
  auto& G = Grids[Rows];
  if (!G) G = std::make_unique<TBenchGrid>(Rows);
  return *G;
}

// Linux only: writing 5 lowers the process's high-water mark to its present resident size. Callers
// fetch the grid first, so the peak reached while filling the table is left out, but the table
// itself still counts. If the file can't be opened, the old mark stays.
void ResetPeak() {
  QFile F(QStringLiteral("/proc/self/clear_refs"));
  if (F.open(QIODevice::WriteOnly)) F.write("5");
}

// Takes the number from the VmHWM line, which is in kB: "VmHWM: 204800 kB" gives 200 MB. Returns 0
// where the file or the line is missing.
double PeakMb() {
  QFile F(QStringLiteral("/proc/self/status"));
  if (!F.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& L : F.readAll().split('\n'))
    if (L.startsWith("VmHWM:")) return L.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// The common body of the six format benchmarks; Class picks the exporter. Each iteration starts
// with an empty stream, so growing and freeing its buffer is part of the time.
void ExportWith(benchmark::State& State, TClass Class) {
  TBenchGrid& G = Grid(Integer(State.range(0)));
  ResetPeak();
  Int64 Bytes = 0;
  for (auto _ : State) {
    TMemoryStream S;
    ExportGridWithClassEh(Class, G.Grid, &S, true);
    Bytes = S.Size();
  }
  State.counters["bytes"] = double(Bytes);
  // The stream is already freed here, but the high-water mark still includes it.
  State.counters["peak_mb"] = PeakMb();
}

void BM_Text(benchmark::State& S) { ExportWith(S, TDBGridEhExportAsText::StaticClass()); }
void BM_UnicodeText(benchmark::State& S) { ExportWith(S, TDBGridEhExportAsUnicodeText::StaticClass()); }
void BM_Csv(benchmark::State& S) { ExportWith(S, TDBGridEhExportAsCSV::StaticClass()); }
void BM_Rtf(benchmark::State& S) { ExportWith(S, TDBGridEhExportAsRTF::StaticClass()); }
void BM_VclDbIf(benchmark::State& S) { ExportWith(S, TDBGridEhExportAsVCLDBIF::StaticClass()); }
void BM_XmlSpreadsheet(benchmark::State& S) { ExportWith(S, TDBGridEhExportAsXMLSpreadsheet::StaticClass()); }

void BM_CopyAllSix(benchmark::State& State) {
  TBenchGrid& G = Grid(Integer(State.range(0)));
  ResetPeak();
  for (auto _ : State) DBGridEhCopyToClipboard(G.Grid, true);
  State.counters["peak_mb"] = PeakMb();
}

// The baselines walk the same records and read the same display texts the exporters write.
void BM_PlainLoop(benchmark::State& State) {
  TBenchGrid& G = Grid(Integer(State.range(0)));
  ResetPeak();
  for (auto _ : State) {
    QByteArray Out;
    // Keeps the linked grid from following the cursor during the walk; without it the baseline
    // would also pay for grid updates. It must be paired with EnableControls below.
    G.T->DisableControls();
    for (G.T->First(); !G.T->Eof(); G.T->Next()) {
      for (Integer c = 0; c < G.Grid->Columns()->Count(); ++c) {
        // Tabs go between cells, so the first column gets none before it.
        if (c) Out += '\t';
        // The conversion from String to bytes is part of the baseline's cost, as it needs bytes in
        // the buffer.
        Out += AnsiString(G.Grid->Columns()->Items(c)->DisplayText()).Bytes();
      }
      Out += "\r\n";
    }
    G.T->EnableControls();
    benchmark::DoNotOptimize(Out.data());
  }
  State.counters["peak_mb"] = PeakMb();
}

void BM_QXmlStreamWriter(benchmark::State& State) {
  TBenchGrid& G = Grid(Integer(State.range(0)));
  ResetPeak();
  for (auto _ : State) {
    QByteArray Out;
    QBuffer B(&Out);
    B.open(QIODevice::WriteOnly);
    QXmlStreamWriter W(&B);
    W.writeStartDocument();
    W.writeStartElement(QStringLiteral("Table"));
    G.T->DisableControls();
    for (G.T->First(); !G.T->Eof(); G.T->Next()) {
      W.writeStartElement(QStringLiteral("Row"));
      for (Integer c = 0; c < G.Grid->Columns()->Count(); ++c) {
        W.writeStartElement(QStringLiteral("Cell"));
        W.writeAttribute(QStringLiteral("ss:StyleID"), QStringLiteral("s65"));
        W.writeTextElement(QStringLiteral("Data"), G.Grid->Columns()->Items(c)->DisplayText());
        W.writeEndElement();
      }
      W.writeEndElement();
    }
    G.T->EnableControls();
    // Also closes the Table element, which has no writeEndElement of its own.
    W.writeEndDocument();
    benchmark::DoNotOptimize(Out.data());
  }
  State.counters["peak_mb"] = PeakMb();
}

}  // namespace

// Two fixed iterations replace the library's search for a suitable count, which would be slow at
// 100,000 rows. Benchmarks run in the order registered, so in a full run BM_PlainLoop builds both
// grids for all that follow.
#define GRID_BENCH(F) BENCHMARK(F)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2)
GRID_BENCH(BM_PlainLoop);
GRID_BENCH(BM_QXmlStreamWriter);
GRID_BENCH(BM_Text);
GRID_BENCH(BM_UnicodeText);
GRID_BENCH(BM_Csv);
GRID_BENCH(BM_Rtf);
GRID_BENCH(BM_VclDbIf);
GRID_BENCH(BM_XmlSpreadsheet);
GRID_BENCH(BM_CopyAllSix);

int main(int argc, char** argv) {
  // Set without looking at the environment, so the clipboard benchmark works on Qt's offscreen
  // platform and not on the desktop's clipboard.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Plain = Reporter.CpuTime("BM_PlainLoop/100000"), Xml = Reporter.CpuTime("BM_QXmlStreamWriter/100000");
  for (const char* Name : {"BM_Text", "BM_UnicodeText", "BM_Csv", "BM_Rtf", "BM_VclDbIf", "BM_XmlSpreadsheet",
                           "BM_CopyAllSix"}) {
    const std::string N(Name);
    // Growth is the large time over the small one: 12 ms and 126 ms print as 10.5x, where 10x
    // means a cost in line with the row count.
    const double Big = Reporter.CpuTime(N + "/100000"), Small = Reporter.CpuTime(N + "/10000");
    const double Base = N == "BM_XmlSpreadsheet" ? Xml : Plain;
    // A benchmark left out by a filter has no usable time; the check avoids dividing by zero and
    // drops its line.
    if (Base > 0 && Small > 0)
      std::printf("%-18s 100,000 rows: %.2fx the %s; 10,000 -> 100,000 rows: %.1fx the time; peak %.0f MB\n",
                  Name, Big / Base, N == "BM_XmlSpreadsheet" ? "QXmlStreamWriter" : "plain loop", Big / Small,
                  Reporter.Counter(N + "/100000", "peak_mb"));
  }
  return 0;
}
