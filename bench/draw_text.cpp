// DrawText with word break and end ellipsis into an image, against QPainter::drawText with word wrap on
// the same font: 100,000 calls each; the ratio of the two times is printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>
#include <string>

#include "bench/BenchRatio.h"
#include "framework/graphics/Graphics.h"

namespace {

constexpr int Calls = 100000;

// The loops pick a text with i & 3, so this array must hold exactly four entries; another count
// needs another way to wrap the index.
const QString Texts[] = {
    QStringLiteral("Приёмка товара на склад с проверкой количества и качества"),
    QStringLiteral("Сводная ведомость выработки за смену по операциям и изделиям"),
    QStringLiteral("Короткий текст"),
    QStringLiteral("Технологический процесс изготовления металлоконструкций, партия 17"),
};

void BM_DrawTextWordBreakEllipsis(benchmark::State& State) {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  TCanvas canvas;
  canvas.SetDevice(&image);
  canvas.Font()->SetName(QStringLiteral("Tahoma"));
  canvas.Font()->SetHeight(-11);
  canvas.Brush()->SetStyle(bsClear);
  HDC dc = canvas.Handle();
  const UINT flags = DT_WORDBREAK | DT_END_ELLIPSIS | DT_EDITCONTROL | DT_NOPREFIX;
  int i = 0;
  for (auto _ : State) {
    // The box is 120 by 40 and steps through 8 columns and 16 rows: i = 9 gives left 50, top 145,
    // right 170, bottom 185.
    TRect r(10 + (i % 8) * 40, 10 + (i % 16) * 15, 130 + (i % 8) * 40, 50 + (i % 16) * 15);
    benchmark::DoNotOptimize(DrawText(dc, Texts[i & 3], -1, &r, flags));
    ++i;
  }
  canvas.SetDevice(nullptr);
  State.SetItemsProcessed(State.iterations());
}

void BM_QPainterDrawTextWordWrap(benchmark::State& State) {
  QImage image(400, 300, QImage::Format_RGB32);
  image.fill(Qt::white);
  TFont font;
  font.SetName(QStringLiteral("Tahoma"));
  font.SetHeight(-11);
  QPainter p(&image);
  // The font comes from a TFont with the same name and height as the canvas font above, so both
  // sides lay out the same glyphs.
  p.setFont(font.QtFont());
  p.setPen(Qt::black);
  int i = 0;
  for (auto _ : State) {
    // QRect takes a width and height where TRect takes edges; the position formulas must stay
    // equal to those above for the ratio to compare like work.
    const QRect r(10 + (i % 8) * 40, 10 + (i % 16) * 15, 120, 40);
    p.drawText(r, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, Texts[i & 3]);
    ++i;
  }
  p.end();
  State.SetItemsProcessed(State.iterations());
}

// The fixed count stops the library from choosing its own number of iterations for each side.
BENCHMARK(BM_DrawTextWordBreakEllipsis)->Iterations(Calls)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QPainterDrawTextWordWrap)->Iterations(Calls)->Unit(benchmark::kMillisecond);


}  // namespace

int main(int argc, char** argv) {
  // Qt reads the platform when QApplication is constructed, so this must come first; a value
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Time("BM_DrawTextWordBreakEllipsis");
  const double qt = reporter.Time("BM_QPainterDrawTextWordWrap");
  // Both times must be positive, which also rules out dividing by zero; 300 against 200 prints
  // 1.50, DrawText being the slower.
  if (ours > 0 && qt > 0)
    std::printf("DrawText / QPainter::drawText time ratio over %d calls: %.2f\n", Calls, ours / qt);
  benchmark::Shutdown();
  return 0;
}
