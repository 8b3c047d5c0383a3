// Writing a workbook of ROWS rows x 10 cells (five numbers, five texts per row), whole processes with their
// peak memory: this program started again with --write (cell by cell through the spreadsheet automation names,
// as the application writes) and with --write-model (straight into the workbook model), against
// python3-openpyxl in write-only mode (rows appended, the fastest way it has).
//
//   bench_xlsx_write [ROWS...] [benchmark flags]      (default: 100000)
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "bench/BenchRatio.h"
#include "bench/ProcessLauncher.h"
#include "framework/office/Excel.h"

namespace {

// Set once in main before the benchmarks run; BM_WholeProcess starts this same binary through it.
std::string SelfPath;
std::string Python() { return QFile::exists(QStringLiteral("/usr/bin/python3")) ? "/usr/bin/python3" : "python3"; }

// Run with python3 -c, so sys.argv[1] is the row count and sys.argv[2] the path. The expressions
// of a row must stay in step with Text(), or the programs would no longer write the same cells.
const char* const OpenpyxlScript = R"PY(
import sys, openpyxl
rows, path = int(sys.argv[1]), sys.argv[2]
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Лист1")
for r in range(1, rows + 1):
    ws.append([r, r * 0.5, "Иванов Сергей %d" % r, r % 24, "цех №%d" % (r % 7), r * 3, "текст", r % 1000, "=x%d" % r, 8])
wb.save(path)
)PY";

// The cell of row R and column C as text, matching the row expressions of OpenpyxlScript. Row 8
// gives 8, 4, "Иванов Сергей 8", 8, "цех №1" (8 % 7), 24, "текст", 8, "=x8" and 8.
QString Text(int R, int C) {
  switch (C) {
    case 3: return QStringLiteral("Иванов Сергей %1").arg(R);
    case 5: return QStringLiteral("цех №%1").arg(R % 7);
    case 7: return QStringLiteral("текст");
    case 9: return QStringLiteral("=x%1").arg(R);
    case 1: return QString::number(R);
    case 2: return QString::number(R * 0.5);
    case 4: return QString::number(R % 24);
    case 6: return QString::number(R * 3);
    case 8: return QString::number(R % 1000);
    default: return QStringLiteral("8");
  }
}

// Child mode --write. Each cell costs one lookup of Cells and one assignment of Value, both by
// name, so the run measures the automation layer together with the model and the saving. A
// framework exception goes to stderr and becomes exit code 2.
int WriteThroughNames(long long Rows, const char* Path) {
  try {
    OleVariant app = CreateOleObject(QStringLiteral("Excel.Application"));
    const OleVariant book = app.OlePropertyGet(QStringLiteral("Workbooks")).OleFunction(QStringLiteral("Add"));
    const OleVariant sheet = book.OlePropertyGet(QStringLiteral("Worksheets"), {1});
    for (int r = 1; r <= Rows; ++r)
      for (int c = 1; c <= 10; ++c)
        sheet.OlePropertyGet(QStringLiteral("Cells"), {r, c}).OlePropertySet(QStringLiteral("Value"), {Variant(Text(r, c))});
    book.OleProcedure(QStringLiteral("SaveAs"), {Variant(QString::fromUtf8(Path))});
    return 0;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().toUtf8().constData());
    return 2;
  }
}

// Child mode --write-model. It writes the same texts in the same order as WriteThroughNames but
// without the calls by name, so the gap between the two is what those calls cost.
int WriteModel(long long Rows, const char* Path) {
  try {
    TXlsxWorkbook book;
    TXlsxSheet* s = book.AddSheet();
    for (int r = 1; r <= Rows; ++r)
      for (int c = 1; c <= 10; ++c) s->SetValue(r, c, Text(r, c));
    book.SaveToFile(QString::fromUtf8(Path));
    return 0;
  } catch (const Exception& E) {
    std::fprintf(stderr, "%s\n", E.Message().toUtf8().constData());
    return 2;
  }
}

// Each iteration runs the three writers one after another as separate processes, so that start-up
// and peak memory belong to one writer alone. They share one output path in a temporary directory
// that goes away with dir.
void BM_WholeProcess(benchmark::State& State) {
  const long long rows = State.range(0);
  QTemporaryDir dir;
  const std::string file = dir.filePath(QStringLiteral("b.xlsx")).toStdString();
  const std::vector<std::string> names = {SelfPath, "--write=" + std::to_string(rows), file};
  const std::vector<std::string> model = {SelfPath, "--write-model=" + std::to_string(rows), file};
  const std::vector<std::string> py = {Python(), "-c", OpenpyxlScript, std::to_string(rows), file};
  process_launcher::TResult n, m, p;
  double nT = 0, mT = 0, pT = 0, nC = 0, mC = 0, pC = 0, nM = 0, mM = 0, pM = 0;
  for (auto _ : State) {
    // The first failure ends the benchmark. The return is needed because SkipWithError does not
    // leave the loop by itself, and it also keeps the counters from being filled from partial
    // sums.
    if (!process_launcher::Run(names, n) || !process_launcher::Run(model, m) || !process_launcher::Run(py, p)) {
      State.SkipWithError("a process failed (is python3-openpyxl installed?)");
      return;
    }
    // Only the run through the names counts as the time of the benchmark; the other two appear
    // through the counters below.
    State.SetIterationTime(n.Seconds);
    nT += n.Seconds, mT += m.Seconds, pT += p.Seconds;
    nC += n.Cpu, mC += m.Cpu, pC += p.Cpu;
    // Times are summed for a mean, but memory keeps the highest peak of the iterations.
    nM = std::max(nM, n.PeakMiB), mM = std::max(mM, m.PeakMiB), pM = std::max(pM, p.PeakMiB);
  }
  const double it = double(State.iterations());
  // Mean per iteration in milliseconds: 6 s summed over 3 iterations gives 2000. The ratios below
  // divide the sums directly, since the iteration count cancels out.
  State.counters["names_ms"] = nT / it * 1000;
  State.counters["model_ms"] = mT / it * 1000;
  State.counters["openpyxl_ms"] = pT / it * 1000;
  State.counters["names_cpu_ratio"] = nC / pC;
  State.counters["model_cpu_ratio"] = mC / pC;
  State.counters["names_time_ratio"] = nT / pT;
  State.counters["names_MiB"] = nM;
  State.counters["model_MiB"] = mM;
  State.counters["openpyxl_MiB"] = pM;
}

}  // namespace

int main(int argc, char** argv) {
  // The child modes are handled first, so a child writes its file and exits without touching the
  // benchmark library. The bound i + 1 < argc makes sure a path follows the flag. "--write-model="
  // cannot match the first test, which expects '=' where it has '-'.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strncmp(argv[i], "--write=", 8) == 0) return WriteThroughNames(std::atoll(argv[i] + 8), argv[i + 1]);
    if (std::strncmp(argv[i], "--write-model=", 14) == 0) return WriteModel(std::atoll(argv[i] + 14), argv[i + 1]);
  }
  process_launcher::Start();
  SelfPath = argv[0][0] == '/' ? argv[0] : std::string(get_current_dir_name()) + "/" + argv[0];
  std::vector<long long> counts;
  std::vector<char*> rest = {argv[0]};
  for (int i = 1; i < argc; ++i) {
    char* end = nullptr;
    const long long n = std::strtoll(argv[i], &end, 10);
    // An argument is a row count only if all of it is a positive number: "5000" is one, while
    // "10k" and "--benchmark_filter=x" go on to the benchmark library.
    if (end && *end == 0 && n > 0)
      counts.push_back(n);
    else
      rest.push_back(argv[i]);
  }
  if (counts.empty()) counts = {100000};
  // The iteration count is fixed because one iteration already means three whole processes.
  // UseManualTime makes the value given to SetIterationTime the reported one.
  for (long long n : counts)
    benchmark::RegisterBenchmark("BM_WholeProcess", BM_WholeProcess)
        ->Arg(n)
        ->Iterations(3)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  int c = int(rest.size());
  benchmark::Initialize(&c, rest.data());
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (long long n : counts) {
    const std::string name = "BM_WholeProcess/" + std::to_string(n);
    // A row count without a positive openpyxl time has nothing to be compared with and gets no
    // summary line.
    if (reporter.Counter(name, "openpyxl_ms") > 0)
      std::printf("%lld rows x 10 cells, whole processes: through the automation names %.0f ms / %.0f MiB, "
                  "straight into the model %.0f ms / %.0f MiB, openpyxl write-only %.0f ms / %.0f MiB; CPU ratio "
                  "names/openpyxl %.2f, model/openpyxl %.2f; memory ratio names/openpyxl %.2f\n",
                  n, reporter.Counter(name, "names_ms"), reporter.Counter(name, "names_MiB"),
                  reporter.Counter(name, "model_ms"), reporter.Counter(name, "model_MiB"),
                  reporter.Counter(name, "openpyxl_ms"), reporter.Counter(name, "openpyxl_MiB"),
                  reporter.Counter(name, "names_cpu_ratio"), reporter.Counter(name, "model_cpu_ratio"),
                  reporter.Counter(name, "names_MiB") / reporter.Counter(name, "openpyxl_MiB"));
  }
  benchmark::Shutdown();
  return 0;
}
