// A 1,000-page report exported to PDF by the PDF filter, against the same report printed to the framework's
// PDF printer (the report generated again straight to the printer, as printing does). Each side runs in a
// process of its own, so that the peak memory (maximum resident set) of each is measured alone; the counters
// "ratio" (wall time), "cpu_ratio" (user and system time) and "memory_ratio" compare the filter with the printer.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>

#include "framework/printers/Printers.h"
#include "report/core/QRLabels.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/core/VadidOro.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr Int64 Records = 45980;  // 46 detail rows to a page: 1,000 pages

// A list report: a page header, detail rows of three texts and a rule, a page footer with the page number.
struct TBenchReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = nullptr;
  Int64 Rec = 0;

  template <class T>
  T* Put(TQRCustomBand* Band, Extended Left, Extended Top, Extended Width, Extended Height) {
    auto* C = new T(Owner.get());
    C->SetParent(Band);
    C->Size()->SetUnits(MM);
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(Top);
    C->Size()->SetWidth(Width);
    C->Size()->SetHeight(Height);
    return C;
  }
  TQRBand* Band(TQRBandType T, Extended Height) {
    TQRBand* B = R->CreateBand(T);
    B->Size()->SetUnits(MM);
    B->Size()->SetHeight(Height);
    return B;
  }
  TBenchReport() {
    R = new TVadidOro(Owner.get());
    R->SetShowProgress(false);
    R->Functions()->AddFunction(QStringLiteral("REC"), QStringLiteral("0"));
    Put<TQRLabel>(Band(rbPageHeader, 10), 0, 1, 150, 6)->SetCaption(QStringLiteral("Ведомость выработки за смену"));
    TQRBand* Detail = Band(rbDetail, 5.5);
    Put<TQRExpr>(Detail, 0, 0.5, 25, 4.5)->SetExpression(QStringLiteral("REC"));
    Put<TQRExpr>(Detail, 30, 0.5, 80, 4.5)->SetExpression(QStringLiteral("'Операция ' + STR(REC * 3)"));
    Put<TQRExpr>(Detail, 120, 0.5, 40, 4.5)->SetExpression(QStringLiteral("'Иванов И. И.'"));
    auto* Rule = Put<TQRShape>(Detail, 0, 5, 170, 0.5);
    Rule->SetShape(qrsHorLine);
    auto* PageNo = Put<TQRSysData>(Band(rbPageFooter, 10), 150, 2, 30, 5);
    PageNo->SetData(qrsPageNumber);
    R->OnNeedData = [this](TObject*, bool& More) {
      More = Rec < Records;
      if (More) ++Rec;
      TQREvEnvironment::SetIntegerConstant(R->Functions()->GetConstant(QStringLiteral("REC")), Rec);
    };
  }
};

int Child(const QString& Mode, const QString& File) {
  TBenchReport B;
  QFile::remove(File);
  if (Mode == QLatin1String("export")) {
    TQRPDFDocumentFilter F(File);
    F.SetFontHandling(fhNoEmbedding);
    B.R->ExportToFilter(&F);
  } else {
    Printer()->SetFileName(File);
    B.R->Print();
  }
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

void BM_ThousandPagesToPdf(benchmark::State& State) {
  const std::string Dir = QDir::tempPath().toStdString();
  TChildRun Export, Print;
  for (auto _ : State) {
    Export = Spawn({Self, "--child", "export", Dir + "/kez-bench-filter.pdf"});
    Print = Spawn({Self, "--child", "print", Dir + "/kez-bench-printer.pdf"});
    if (!Export.Ok || !Print.Ok) State.SkipWithError("a child run failed");
  }
  State.counters["filter_s"] = Export.Seconds;
  State.counters["printer_s"] = Print.Seconds;
  State.counters["filter_peak_MiB"] = Export.PeakMiB;
  State.counters["printer_peak_MiB"] = Print.PeakMiB;
  State.counters["ratio"] = Export.Seconds / Print.Seconds;
  State.counters["cpu_ratio"] = Export.CpuSeconds / Print.CpuSeconds;
  State.counters["memory_ratio"] = Export.PeakMiB / Print.PeakMiB;
  State.counters["filter_MB"] = double(QFile(QDir::tempPath() + QStringLiteral("/kez-bench-filter.pdf")).size()) / 1e6;
  State.counters["printer_MB"] =
      double(QFile(QDir::tempPath() + QStringLiteral("/kez-bench-printer.pdf")).size()) / 1e6;
}

}  // namespace

BENCHMARK(BM_ThousandPagesToPdf)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  if (argc == 4 && std::string(argv[1]) == "--child")
    return Child(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
  Self = QCoreApplication::applicationFilePath().toStdString();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
