// 100,000 cells (10,000 rows of one text and nine numbers) written to an XLSX workbook by the XLSX filter,
// against python3-openpyxl in write-only mode writing the same values. Each side runs in a process of its
// own (process start included on both sides), so that the peak memory of each is measured alone; the
// counters "ratio" (wall time), "cpu_ratio" (user and system time) and "memory_ratio" compare the filter with
// openpyxl.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>

#include "report/xlsx/QRNewXLSXFilt.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Rows = 10000, Cols = 10;

const char* const OpenpyxlScript = R"(
import sys
from openpyxl import Workbook
wb = Workbook(write_only=True)
ws = wb.create_sheet("Untitled Sheet")
for r in range(10000):
    ws.append(["Операция %d" % r] + [r * 10 + c + 0.25 for c in range(1, 10)])
wb.save(sys.argv[1])
)";

int Child(const QString& File) {
  QFile::remove(File);
  TQRXLSXDocumentFilter F(File);
  TFont Font;
  Font.SetName(QStringLiteral("Arial"));
  Font.SetSize(10);
  F.Start(2100, 2970, &Font);
  F.NewPage();
  TExportInfoRec E;
  E.Font = &Font;
  for (int r = 0; r < Rows; ++r) {
    E.Ypos = r * 50;
    for (int c = 0; c < Cols; ++c) {
      E.Column = c + 1;
      if (c == 0) {
        E.Text = QStringLiteral("Операция %1").arg(r);
        E.ExportAs = exptText;
        E.XLNumFormat = nfGeneral;
      } else {
        // As the report prints numbers: a blank between thousands and a decimal comma.
        E.Text = FormatFloat(QStringLiteral("#,##0.00"), r * 10 + c + 0.25);
        E.ExportAs = exptNumeric;
        E.XLNumFormat = nfDec2;
      }
      F.TextOutRec(E);
    }
  }
  F.Finish();
  return QFile::exists(File) ? 0 : 1;
}

struct TChildRun {
  double Seconds = 0;
  double CpuSeconds = 0;  // user and system time: the steadier figure on a busy machine
  double PeakMiB = 0;
  bool Ok = false;
};

TChildRun Spawn(const std::vector<std::string>& Args) {
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  TChildRun Run;
  pid_t Pid = 0;
  const auto T0 = Clock::now();
  if (posix_spawn(&Pid, Argv[0], nullptr, nullptr, Argv.data(), environ) != 0) return Run;
  int Status = 0;
  rusage Usage{};
  wait4(Pid, &Status, 0, &Usage);
  Run.Seconds = std::chrono::duration<double>(Clock::now() - T0).count();
  Run.PeakMiB = Usage.ru_maxrss / 1024.0;
  Run.CpuSeconds =
      Usage.ru_utime.tv_sec + Usage.ru_utime.tv_usec / 1e6 + Usage.ru_stime.tv_sec + Usage.ru_stime.tv_usec / 1e6;
  Run.Ok = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
  return Run;
}

std::string Self;

void BM_HundredThousandCellsToXlsx(benchmark::State& State) {
  const std::string Dir = QDir::tempPath().toStdString();
  TChildRun Ours, Theirs;
  for (auto _ : State) {
    Ours = Spawn({Self, "--child", Dir + "/kez-bench-filter.xlsx"});
    Theirs = Spawn({"/usr/bin/python3", "-c", OpenpyxlScript, Dir + "/kez-bench-openpyxl.xlsx"});
    if (!Ours.Ok || !Theirs.Ok) State.SkipWithError("a child run failed");
  }
  State.counters["filter_s"] = Ours.Seconds;
  State.counters["openpyxl_s"] = Theirs.Seconds;
  State.counters["filter_peak_MiB"] = Ours.PeakMiB;
  State.counters["openpyxl_peak_MiB"] = Theirs.PeakMiB;
  State.counters["ratio"] = Ours.Seconds / Theirs.Seconds;
  State.counters["cpu_ratio"] = Ours.CpuSeconds / Theirs.CpuSeconds;
  State.counters["memory_ratio"] = Ours.PeakMiB / Theirs.PeakMiB;
}

}  // namespace

BENCHMARK(BM_HundredThousandCellsToXlsx)->Unit(benchmark::kSecond)->Iterations(3);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (argc == 3 && std::string(argv[1]) == "--child") {
    QCoreApplication App(argc, argv);
    return Child(QString::fromUtf8(argv[2]));
  }
  QApplication App(argc, argv);
  Self = QCoreApplication::applicationFilePath().toStdString();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
