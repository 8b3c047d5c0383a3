// The grid print service paging and recording a large grid into the preview's recorder (fit to 2 pages
// wide), against drawing the same cell texts and borders straight onto metafile canvases in a plain loop,
// at 10,000 and 100,000 rows by 50 columns. Prints the ratio of the two and the growth from 10,000 to
// 100,000 rows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/graphics/Metafile.h"
#include "grid/print/PrViewEh.h"
#include "grid/print/PrintUtilsEh.h"

namespace {

constexpr Integer Cols = 50;
constexpr Integer ColWidth = 400, RowHeight = 125;

String CellText(Integer Col, Integer Row) { return QStringLiteral("R%1C%2").arg(Row).arg(Col); }

class TBenchPrintService : public TBaseGridPrintServiceEh {
 public:
  explicit TBenchPrintService(Integer Rows) : TBaseGridPrintServiceEh(nullptr), FRows(Rows) {}

 protected:
  void FillColRowSizes() override {
    ColWidths.assign(Cols, ColWidth);
    RowHeights.assign(size_t(FRows), RowHeight);
  }
  bool GetCellBorderParams(Integer, Integer, Integer& Width, TColor& Color, TGridCellBorderTypeEh) override {
    Width = PenW();
    Color = clBlack;
    return true;
  }
  void PrintCellContent(Integer ACol, Integer ARow, const TRect& Rect) override {
    Canvas()->TextOut(Rect.Left + 4, Rect.Top + 2, CellText(ACol, ARow));
  }

 private:
  Integer FRows;
};

Integer PagesTall(Integer Rows) { return std::max(1, Rows / 45); }

void BM_ServicePreview(benchmark::State& State) {
  const Integer rows = Integer(State.range(0));
  TPrinterPreview rec;
  Integer pages = 0;
  for (auto _ : State) {
    TBenchPrintService s(rows);
    s.SetScalingMode(smFitToPagesEh);
    s.SetFitToPagesWide(2);
    s.SetFitToPagesTall(PagesTall(rows));
    s.PrintTo(&rec);
    pages = rec.MetafileCount();
    benchmark::DoNotOptimize(pages);
  }
  State.counters["pages"] = pages;
}

// The same cells drawn in a plain loop: a new metafile every RowsPerPage rows, two pages across, each cell a
// text and its bottom and right border lines, at the scale the service chose.
void BM_PlainLoop(benchmark::State& State) {
  const Integer rows = Integer(State.range(0));
  TPrinterPreview ref;  // only its virtual page as the reference device
  TBenchPrintService probe(rows);
  probe.SetScalingMode(smFitToPagesEh);
  probe.SetFitToPagesWide(2);
  probe.SetFitToPagesTall(PagesTall(rows));
  probe.PrintTo(&ref);
  const Integer scale = probe.PrintDataScale();
  const Integer rowsPerPage = probe.PageStartRows.size() > 1 ? probe.PageStartRows[1] : rows;
  const Integer colsPerPage = probe.PageStartCols.size() > 1 ? probe.PageStartCols[1] : Cols;
  const Integer penW = probe.PenW();
  ref.BeginDoc();
  HDC device = ref.Canvas();
  Integer pages = 0;
  for (auto _ : State) {
    std::vector<std::unique_ptr<TMetafile>> store;
    pages = 0;
    for (Integer top = 0; top < rows; top += rowsPerPage)
      for (Integer left = 0; left < Cols; left += colsPerPage) {
        store.push_back(std::make_unique<TMetafile>());
        TMetafileCanvas c(store.back().get(), device);
        c.Font()->SetPixelsPerInch(600);
        c.Font()->SetSize(8);
        c.Brush()->SetColor(clBlack);
        for (Integer col = left; col < std::min(Cols, left + colsPerPage); ++col)
          for (Integer row = top; row < std::min(rows, top + rowsPerPage); ++row) {
            const Integer x = (col - left) * ColWidth * scale / 100, y = (row - top) * RowHeight * scale / 100;
            const Integer w = ColWidth * scale / 100, h = RowHeight * scale / 100;
            c.FillRect(TRect(x, y + h - penW, x + w, y + h));
            c.FillRect(TRect(x + w - penW, y, x + w, y + h));
            c.TextOut(x + 4, y + 2, CellText(col, row));
          }
        ++pages;
      }
    benchmark::DoNotOptimize(store.data());
  }
  ref.EndDoc();
  State.counters["pages"] = pages;
}

BENCHMARK(BM_ServicePreview)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PlainLoop)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double s10 = reporter.CpuTime("BM_ServicePreview/10000"), s100 = reporter.CpuTime("BM_ServicePreview/100000");
  const double p10 = reporter.CpuTime("BM_PlainLoop/10000"), p100 = reporter.CpuTime("BM_PlainLoop/100000");
  if (p10 > 0 && p100 > 0 && s10 > 0)
    std::printf(
        "service / plain loop: %.2f at 10,000 rows, %.2f at 100,000 rows; service growth 10k -> 100k: %.1fx "
        "(plain loop %.1fx)\n",
        s10 / p10, s100 / p100, s100 / s10, p100 / p10);
  benchmark::Shutdown();
  return 0;
}
