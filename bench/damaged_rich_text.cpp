// Damaged rich text that once made the layout run away: each file is read and laid out to its end, over the
// narrow rectangles the fuzz target uses and over A4 pages, against the same work on a clean document of the
// same characters (its plain text saved as RTF). Layout time must follow the length of the text, so the
// ratios stay near 1 and each file takes well under a second.
//   bench_damaged_rich_text [--data=<folder with rtf-layout-hang-*.rtf>] [benchmark flags]
// The folder defaults to the test fixtures of the source tree this program was built from.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/graphics/RichText.h"

namespace {

QString DataDir = QStringLiteral(KEZ_SOURCE_DIR_DEFAULT "/tests/data/printing/damaged");
const char* const Names[] = {"rtf-layout-hang-1.rtf", "rtf-layout-hang-2.rtf", "rtf-layout-hang-3.rtf"};

QByteArray Damaged(int I) {
  QFile f(DataDir + QLatin1Char('/') + QLatin1String(Names[I]));
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(f.fileName()));
    std::exit(2);
  }
  return f.readAll();
}

QByteArray Clean(int I) {
  TRichTextDocument d;
  d.LoadRtf(Damaged(I));
  TRichTextDocument plain;
  plain.SetPlainText(d.PlainText());
  return plain.SaveRtf();
}

int LayOut(TRichTextDocument& D, TCanvas* Canvas, int Width, int Height) {
  int pages = 0;
  for (Integer cp = 0; cp < D.TextLength(); ++pages) {
    const TRect r(0, 0, Width, Height);
    const Integer next = D.FormatRange(Canvas, r, r, cp, -1, false);
    if (next <= cp) break;
    cp = next;
  }
  return pages;
}

// Load, then the fuzz target's 600-twip rectangles, then A4 pages with 2 cm margins.
void LoadAndLayOut(benchmark::State& State, const QByteArray& Rtf) {
  QImage image(40, 40, QImage::Format_RGB32);
  TCanvas canvas;
  canvas.SetDevice(&image);
  int pages = 0;
  Integer chars = 0;
  for (auto _ : State) {
    TRichTextDocument d;
    d.LoadRtf(Rtf);
    chars = d.TextLength();
    pages = LayOut(d, &canvas, 600, 600);
    d.FreeFormatCache();
    pages += LayOut(d, &canvas, 11906 - 2 * 1134, 16838 - 2 * 1134);
  }
  canvas.SetDevice(nullptr);
  State.counters["chars"] = double(chars);
  State.counters["pages"] = double(pages);
}

void BM_Damaged(benchmark::State& State) { LoadAndLayOut(State, Damaged(int(State.range(0)))); }
void BM_CleanSameText(benchmark::State& State) { LoadAndLayOut(State, Clean(int(State.range(0)))); }

}  // namespace

BENCHMARK(BM_Damaged)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CleanSameText)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  std::vector<char*> args;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--data=", 7) == 0)
      DataDir = QString::fromLocal8Bit(argv[i] + 7);
    else
      args.push_back(argv[i]);
  }
  int n = int(args.size());
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(n, args.data());
  benchmark::Initialize(&n, args.data());
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (int i = 0; i < 3; ++i) {
    const std::string arg = "/" + std::to_string(i);
    const double damaged = reporter.Time("BM_Damaged" + arg), clean = reporter.Time("BM_CleanSameText" + arg);
    if (damaged > 0 && clean > 0)
      std::printf("%s: %.2f ms, %.2fx the clean document of the same text (CPU %.2fx)\n", Names[i], damaged, damaged / clean,
                  reporter.CpuTime("BM_Damaged" + arg) / reporter.CpuTime("BM_CleanSameText" + arg));
  }
  benchmark::Shutdown();
  return 0;
}
