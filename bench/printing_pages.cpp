// Report pages as metafiles: recording a table-like page, playing it back onto a preview bitmap (against
// drawing the same page straight onto the bitmap), reading its text records for search, and the rich
// text: reading RTF and laying a long text out over page rectangles.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include "framework/graphics/Metafile.h"
#include "framework/graphics/RichText.h"

namespace {

// Measures the life of a report page: DrawReportPage draws the same content onto a metafile canvas
// or a bitmap canvas, and Page() keeps one recorded copy that the playback and text benchmarks
// share. The rich text benchmarks are separate and start from LongText(), either saved as RTF and
// read back or laid out page after page. Inputs are prepared before the timed loops.
constexpr int PageW = 794, PageH = 1123;  // A4 at 96 dpi

// A page of a list report: a title, 40 rows of six cells with borders, a footer.
void DrawReportPage(TCanvas* C) {
  C->Font()->SetName(QStringLiteral("Arial"));
  C->Font()->SetHeight(-19);
  C->Font()->SetStyle(TFontStyles() << fsBold);
  C->Brush()->SetStyle(bsClear);
  C->TextOut(40, 30, QStringLiteral("Сводная ведомость выработки за смену"));
  C->Font()->SetHeight(-12);
  C->Font()->SetStyle(TFontStyles());
  C->Pen()->SetColor(clBlack);
  const int widths[] = {40, 220, 120, 90, 90, 150};
  for (int row = 0; row < 40; ++row) {
    const int y = 80 + row * 24;
    int x = 40;
    if (row % 2 == 0) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(TColor(0xF0F0F0));
      C->FillRect(TRect(40, y, 750, y + 24));
      // Back to clear, or the rectangles and texts that follow would paint over the grey stripe.
      C->Brush()->SetStyle(bsClear);
    }
    for (int col = 0; col < 6; ++col) {
      // Rows are 24 apart but boxes are 25 high, so neighbouring rows share a border line. The
      // widths add up to 710, which ends the last box at 750, the right edge of the stripe.
      C->Rectangle(x, y, x + widths[col], y + 25);
      // Row 2, column 3 gives "37,15": 2 * 17 + 3 and 3 * 5.
      const QString text = col == 0   ? QString::number(row + 1)
                           : col == 1 ? QStringLiteral("Иванов И. И., операция %1").arg(row)
                                      : QStringLiteral("%1,%2").arg(row * 17 + col).arg(col * 5);
      C->TextOut(x + 4, y + 5, text);
      x += widths[col];
    }
  }
  C->TextOut(40, 1060, QStringLiteral("Страница 1 из 12"));
}

TMetafile& Page() {
  static TMetafile page;
  // Records on the first call only; later calls return the same metafile.
  if (page.Empty()) {
    page.SetWidth(PageW);
    page.SetHeight(PageH);
    TMetafileCanvas c(&page, nullptr);
    DrawReportPage(&c);
  }
  return page;
}

void BM_RecordPage(benchmark::State& State) {
  for (auto _ : State) {
    TMetafile m;
    m.SetWidth(PageW);
    m.SetHeight(PageH);
    {
      // The inner block destroys the canvas, which ends the recording, before Data() is read.
      TMetafileCanvas c(&m, nullptr);
      DrawReportPage(&c);
    }
    benchmark::DoNotOptimize(m.Data().size());
  }
  State.counters["bytes"] = double(Page().Data().size());
  State.SetItemsProcessed(State.iterations());
}

void BM_PlayPageOntoPreview(benchmark::State& State) {
  QImage image(PageW, PageH, QImage::Format_RGB32);
  TCanvas canvas;
  canvas.SetDevice(&image);
  TMetafile& page = Page();
  for (auto _ : State) {
    // Clearing is timed here and in BM_DrawPageDirectly alike, so it weighs equally on both sides.
    image.fill(Qt::white);
    // The target has the metafile's own size, so the page plays back unscaled.
    canvas.StretchDraw(TRect(0, 0, PageW, PageH), &page);
  }
  canvas.SetDevice(nullptr);
  State.SetItemsProcessed(State.iterations());
}

void BM_DrawPageDirectly(benchmark::State& State) {
  QImage image(PageW, PageH, QImage::Format_RGB32);
  TCanvas canvas;
  canvas.SetDevice(&image);
  for (auto _ : State) {
    image.fill(Qt::white);
    DrawReportPage(&canvas);
  }
  canvas.SetDevice(nullptr);
  State.SetItemsProcessed(State.iterations());
}

void BM_PageTexts(benchmark::State& State) {
  TMetafile& page = Page();
  for (auto _ : State) benchmark::DoNotOptimize(page.Texts().size());
  State.SetItemsProcessed(State.iterations());
}

QString LongText() {
  QString text;
  // One arg(i) fills all three %1 places, so each paragraph has words of its own.
  for (int i = 1; i <= 300; ++i)
    text += QStringLiteral("Абзац %1: слово%1 word%1 и ещё немного текста, чтобы строки переносились.\n").arg(i);
  return text;
}

void BM_LoadRtf(benchmark::State& State) {
  TRichTextDocument src;
  src.SetPlainText(LongText());
  // The input is what SaveRtf writes, so this times reading the library's own RTF.
  const QByteArray rtf = src.SaveRtf();
  for (auto _ : State) {
    TRichTextDocument d;
    d.LoadRtf(rtf);
    benchmark::DoNotOptimize(d.TextLength());
  }
  State.SetBytesProcessed(State.iterations() * rtf.size());
}

void BM_FormatRangeOverPages(benchmark::State& State) {
  TRichTextDocument d;
  d.SetPlainText(LongText());
  // Only gives the canvas a device; the page size comes from the rectangle below, not from these
  // 100 pixels.
  QImage image(100, 100, QImage::Format_RGB32);
  TCanvas canvas;
  canvas.SetDevice(&image);
  const TRect page(0, 0, 6 * 1440, 9 * 1440);
  int pages = 0;
  for (auto _ : State) {
    // Drops the layout kept from the previous pass, so that each pass formats from the start.
    d.FreeFormatCache();
    Integer cp = 0;
    while (cp < d.TextLength()) {
      const Integer next = d.FormatRange(&canvas, page, page, cp, -1, false);
      // FormatRange returns where the next page starts. Without progress the loop would never end.
      if (next <= cp) break;
      cp = next;
      ++pages;
    }
  }
  canvas.SetDevice(nullptr);
  // pages adds up over all passes and kAvgIterations divides it again: 4 passes of 9 pages count
  // 36 and report 9.
  State.counters["pages"] = benchmark::Counter(pages, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_RecordPage);
BENCHMARK(BM_PlayPageOntoPreview);
BENCHMARK(BM_DrawPageDirectly);
BENCHMARK(BM_PageTexts);
BENCHMARK(BM_LoadRtf);
BENCHMARK(BM_FormatRangeOverPages);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
