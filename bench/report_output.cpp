// Report output: reading page 4,000 of a 5,000-page saved report against reading page 1 (both from the state a
// freshly loaded file is in), and the page store's write rate against writing the same bytes to a plain file.
// Each benchmark reports its ratio as the counter "ratio".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <chrono>

#include "framework/graphics/Metafile.h"
#include "report/core/QRPrntr.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Pages = 5000;

TMetafile* MakePage(int N) {
  auto* M = new TMetafile();
  M->SetWidth(794);
  M->SetHeight(1123);
  TMetafileCanvas C(M, nullptr);
  C.Font()->SetName(QStringLiteral("DejaVu Sans"));
  C.Font()->SetSize(10);
  for (int Row = 0; Row < 40; ++Row)
    C.TextOut(38, 40 + Row * 25, QStringLiteral("Строка %1 страницы %2: операция, станок, смена").arg(Row).arg(N));
  return M;
}

// The pages of the benchmark, drawn once.
const std::vector<std::unique_ptr<TMetafile>>& SamplePages() {
  static std::vector<std::unique_ptr<TMetafile>> P;
  if (P.empty())
    for (int N = 1; N <= 50; ++N) P.emplace_back(MakePage(N));
  return P;
}

QString SavedReport() {
  static QString Name;
  if (Name.isEmpty()) {
    Name = QDir::tempPath() + QStringLiteral("/kez-bench-5000.QRP");
    TQRPageList L;
    L.SetStream(new TQRStream(1000000));
    for (int N = 0; N < Pages; ++N) L.AddPage(SamplePages()[size_t(N % 50)].get());
    L.Finish();
    L.SaveToFile(Name);
  }
  return Name;
}

void BM_SavedReportPage4000AgainstPage1(benchmark::State& State) {
  TQRPrinter P(nullptr);
  P.Load(SavedReport());
  TQRStream* S = P.PageList()->Stream();
  double FarSec = 0, FirstSec = 0;
  for (auto _ : State) {
    S->Seek(0, soEnd);  // where loading leaves the stream
    const auto T0 = Clock::now();
    std::unique_ptr<TMetafile> Far(P.GetPage(4000));
    const auto T1 = Clock::now();
    S->Seek(0, soEnd);
    const auto T2 = Clock::now();
    std::unique_ptr<TMetafile> First(P.GetPage(1));
    const auto T3 = Clock::now();
    benchmark::DoNotOptimize(Far->Data().size() + First->Data().size());
    FarSec += std::chrono::duration<double>(T1 - T0).count();
    FirstSec += std::chrono::duration<double>(T3 - T2).count();
  }
  State.counters["page4000_us"] = FarSec * 1e6 / double(State.iterations());
  State.counters["page1_us"] = FirstSec * 1e6 / double(State.iterations());
  State.counters["ratio"] = FarSec / FirstSec;
}

// 5,000 pages into the page store (past its memory limit, so onto a temporary file) against the same bytes
// written page by page to a plain file.
void BM_PageStoreWriteAgainstPlainFile(benchmark::State& State) {
  const bool Compressed = State.range(0) != 0;
  const QString Plain = QDir::tempPath() + QStringLiteral("/kez-bench-plain.bin");
  double StoreSec = 0, FileSec = 0;
  Int64 Bytes = 0;
  for (auto _ : State) {
    const auto T0 = Clock::now();
    {
      TQRPageList L;
      L.SetCompression(Compressed);
      L.SetStream(new TQRStream(1000000));
      for (int N = 0; N < Pages; ++N) L.AddPage(SamplePages()[size_t(N % 50)].get());
      L.Finish();
      Bytes = L.Stream()->Size();
    }
    const auto T1 = Clock::now();
    {
      TFileStream F(Plain, fmCreate);
      for (int N = 0; N < Pages; ++N) {
        const QByteArray& D = SamplePages()[size_t(N % 50)]->Data();
        F.WriteBuffer(D.constData(), D.size());
      }
    }
    const auto T2 = Clock::now();
    StoreSec += std::chrono::duration<double>(T1 - T0).count();
    FileSec += std::chrono::duration<double>(T2 - T1).count();
  }
  QFile::remove(Plain);
  State.counters["store_MB_per_s"] = double(Bytes) * double(State.iterations()) / StoreSec / 1e6;
  State.counters["ratio"] = StoreSec / FileSec;
}

}  // namespace

BENCHMARK(BM_SavedReportPage4000AgainstPage1)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_PageStoreWriteAgainstPlainFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QFile::remove(QDir::tempPath() + QStringLiteral("/kez-bench-5000.QRP"));
  return 0;
}
