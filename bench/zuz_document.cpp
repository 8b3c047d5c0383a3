// Page documents: loading a 1,000-page document and paging through it with a thumbnail per page, against a
// bare QXmlStreamReader pass over the same file (every element and attribute read) in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>
#include <cstdio>

#include "bench/BenchRatio.h"
#include "report/pagedoc/QRXMLSFilt.h"
#include "report/pagedoc/ZUZDocument.h"

namespace {

// Writes the test document on the first call and returns the same path afterwards, so both
// benchmarks read one file. It has 1000 pages, each with 40 text lines and 5 boxes.
const QString& DocFile() {
  static const QString Name = [] {
    const QString N = QDir::tempPath() + QStringLiteral("/kez-bench-zuz-1000.zuz");
    TQRXDocumentFilter F(N);
    TFont Font;
    Font.SetName(QStringLiteral("Arial"));
    Font.SetSize(10);
    F.Start(2100, 2970, &Font);
    TQRShape Box(nullptr);
    Box.SetName(QStringLiteral("Box"));
    Box.SetBounds(0, 0, 200, 30);
    for (int P = 1; P <= 1000; ++P) {
      F.NewPage();
      CurrentControlName = QStringLiteral("Line");
      for (int L = 0; L < 40; ++L) {
        // Numbers run on across pages without repeating: page 1 has 40 to 79, page 2 has 80 to
        // 119.
        CurrentDetailNumber = P * 40 + L;
        // The last line of a page lies at 200 + 39 * 60 = 2540, within the 2970 given to Start.
        F.TextOut(200, 200 + L * 60, &Font, clWhite, taLeftJustify,
                  QStringLiteral("Строка %1 страницы %2: станок, деталь, смена").arg(L + 1).arg(P));
      }
      for (int S = 0; S < 5; ++S) F.AcceptGraphic(80, 80 + S * 200, &Box);
    }
    F.Finish();
    return N;
  }();
  return Name;
}

// The file is made before the loop, so writing it is not timed. Each iteration loads into a new
// document and then visits the pages in order.
void BM_LoadAndPageWithThumbnails(benchmark::State& State) {
  const QString& File = DocFile();
  for (auto _ : State) {
    TQRXDocument D(nullptr);
    D.LoadFromFile(File);
    if (D.Pagecount() != 1000) State.SkipWithError("document not loaded");
    for (Integer P = 0; P < 1000; ++P) {
      D.SetCurrentPage(P);
      // The caller owns the thumbnail; it is freed before the next page, so the bitmaps do not
      // pile up.
      std::unique_ptr<TBitmap> T(D.RenderThumbnail(P, TRect(0, 0, 90, 120)));
      benchmark::DoNotOptimize(T.get());
    }
  }
}

// The baseline: summing the lengths forces every value to be read, but nothing is stored.
void BM_StreamReaderPass(benchmark::State& State) {
  const QString& File = DocFile();
  for (auto _ : State) {
    QFile F(File);
    F.open(QIODevice::ReadOnly);
    QXmlStreamReader R(&F);
    qsizetype Chars = 0;
    // atEnd() also turns true on a parse error, so the loop ends on a damaged file too.
    while (!R.atEnd()) {
      R.readNext();
      for (const QXmlStreamAttribute& A : R.attributes()) Chars += A.value().size();
      if (R.isCharacters()) Chars += R.text().size();
    }
    benchmark::DoNotOptimize(Chars);
  }
}

}  // namespace

// Times are reported per iteration, so the ratio in main compares one load with one pass although
// the counts differ.
BENCHMARK(BM_LoadAndPageWithThumbnails)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamReaderPass)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform on construction. A value already set is
  // kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Doc = Reporter.Time("BM_LoadAndPageWithThumbnails"), Bare = Reporter.Time("BM_StreamReaderPass");
  // Both times are needed, for example when a filter leaves one benchmark out.
  if (Doc > 0 && Bare > 0)
    std::printf("ratio load+page+thumbnails / bare stream pass: %.1f real, %.1f CPU\n", Doc / Bare,
                Reporter.CpuTime("BM_LoadAndPageWithThumbnails") / Reporter.CpuTime("BM_StreamReaderPass"));
  benchmark::Shutdown();
  // Removed only after the run, because both benchmarks share the file.
  QFile::remove(DocFile());
  return 0;
}
