// The rich-text printable: a formatted text of about 200 pages printed through a stretching band into the
// report's page store, against Qt's own QTextDocument laying out the same document onto pages of the same
// size and recording each page into a QPicture. The counter "ratio" is engine time / Qt time.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QPicture>
#include <QTextDocument>
#include <chrono>

#include "framework/graphics/RichText.h"
#include "report/core/QRRichText.h"
#include "report/core/VadidOro.h"

namespace {

using Clock = std::chrono::steady_clock;

String LongRtf(int Paragraphs) {
  String S = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 ");
  for (int I = 1; I <= Paragraphs; ++I)
    S += QStringLiteral(
             "\\b Операция %1.\\b0  Фрезеровка корпуса \\i редуктора\\i0 , смена %2, станок ФС-%3; "
             "контроль размеров и шероховатости поверхности.\\par ")
             .arg(I)
             .arg(I % 3 + 1)
             .arg(I % 7 + 1);
  return S + QLatin1Char('}');
}

void BM_RichTextPagesAgainstQTextDocument(benchmark::State& State) {
  std::unique_ptr<TComponent> Owner(new TComponent(nullptr));
  auto* R = new TVadidOro(Owner.get());
  R->SetShowProgress(false);
  TQRBand* Band = R->CreateBand(rbTitle);
  Band->Size()->SetUnits(Native);
  Band->Size()->SetHeight(300);
  auto* Rich = new TQRRichText(Owner.get());
  Rich->SetParent(Band);
  Rich->Size()->SetUnits(Native);
  Rich->Size()->SetWidth(1500);
  Rich->Size()->SetHeight(250);
  Rich->SetAutoStretch(true);
  Rich->RichEdit()->SetRtfText(LongRtf(5400));
  const QTextDocument* Source = Rich->RichEdit()->RichDocument()->Document();
  // The page body the report fills: the text's width by the page's length between the margins, in pixels.
  R->Page()->SetUnits(Native);
  const double PxPer01mm = 96.0 / 254;
  const QSizeF Body(1500 * PxPer01mm,
                    (R->Page()->Length() - R->Page()->TopMargin() - R->Page()->BottomMargin()) * PxPer01mm);
  double EngineSec = 0, QtSec = 0;
  Integer Pages = 0, QtPages = 0;
  for (auto _ : State) {
    const auto T0 = Clock::now();
    R->Prepare();
    Pages = R->QRPrinter()->PageCount();
    const auto T1 = Clock::now();
    std::unique_ptr<QTextDocument> Doc(Source->clone());
    Doc->setDocumentMargin(0);
    Doc->setPageSize(Body);
    QtPages = Doc->pageCount();
    for (int P = 0; P < QtPages; ++P) {
      QPicture Pic;
      QPainter Painter(&Pic);
      Painter.translate(0, -P * Body.height());
      Doc->drawContents(&Painter, QRectF(QPointF(0, P * Body.height()), Body));
    }
    const auto T2 = Clock::now();
    EngineSec += std::chrono::duration<double>(T1 - T0).count();
    QtSec += std::chrono::duration<double>(T2 - T1).count();
  }
  State.counters["engine_pages"] = Pages;
  State.counters["qt_pages"] = QtPages;
  State.counters["engine_pages_per_s"] = Pages * double(State.iterations()) / EngineSec;
  State.counters["qt_pages_per_s"] = QtPages * double(State.iterations()) / QtSec;
  State.counters["ratio"] = EngineSec / QtSec;
}

}  // namespace

BENCHMARK(BM_RichTextPagesAgainstQTextDocument)->Unit(benchmark::kMillisecond)->Iterations(2);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
