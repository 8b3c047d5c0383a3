// A 500-page report with web controls in its page header exported as a web form by the HTML filter, in one
// file and in one file per page, against writing the same bytes (the single file's lines) with a plain file
// stream in the same run. The counters script_lines and style_lines give the length of the page's script
// and style blocks after 50 and after 500 pages: they do not grow with the page count.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>

#include "bench/BenchRatio.h"
#include "report/core/QRLabels.h"
#include "report/web/QRWebFilt.h"
#include "report/web/VUZazArizeriz.h"
#include "report/core/VadidOro.h"

namespace {

// Builds a report of a given page count, exports it as a web form and inspects the files it leaves
// behind. Export makes a new report and filter for each run, and the benchmarks then read their
// counters from the finished files through BlockLines. The benchmarks share the directory from
// Dir() and depend on their order: BM_PlainStream rereads the file that the last BM_SingleFile run
// wrote. main prints time ratios and the script lengths for both page counts.
constexpr Int64 RowsPerPage = 48;

// Owns a report through Owner and feeds it numbered records. Rec only counts up, so one object
// supplies its rows once. The data callback captures this, so the object must stay in place while
// the report runs.
struct TBenchReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = nullptr;
  Int64 Rec = 0, Records = 0;

  // Creates a control of type T on a band. The unit is set before the numbers, because position
  // and size are given in millimetres.
  template <class T>
  T* Put(TQRCustomBand* Band, const char* Name, Extended Left, Extended Top, Extended Width, Extended Height) {
    auto* C = new T(Owner.get());
    C->SetName(QString::fromLatin1(Name));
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
  // One record less than full pages would hold: 50 pages give 2,399 records and 500 pages 23,999.
  // At 5.5 mm each, 48 detail rows take 264 mm under the 10 mm header.
  explicit TBenchReport(Int64 Pages) : Records(Pages * RowsPerPage - 1) {
    R = new TVadidOro(Owner.get());
    R->SetShowProgress(false);
    // Registers REC before the expressions that use it; its value is then replaced for each record
    // in OnNeedData.
    R->Functions()->AddFunction(QStringLiteral("REC"), QStringLiteral("0"));
    TQRBand* Header = Band(rbPageHeader, 10);
    Put<TQRWebLabel>(Header, "status", 0, 1, 60, 6)->SetCaption(QStringLiteral("Ведомость выработки"));
    auto* Next = Put<TQRWebButton>(Header, "next", 70, 1, 30, 6);
    Next->ButtonAction = next;
    Next->SetHint(QStringLiteral("Следующая страница"));
    auto* Prev = Put<TQRWebButton>(Header, "prev", 105, 1, 30, 6);
    Prev->ButtonAction = prev;
    Put<TQRWebInput>(Header, "search", 140, 1, 30, 6);
    TQRBand* Detail = Band(rbDetail, 5.5);
    Put<TQRExpr>(Detail, "rec", 0, 0.5, 25, 4.5)->SetExpression(QStringLiteral("REC"));
    // Text computed from the record number, so rows differ: record 7 multiplies to 21.
    Put<TQRExpr>(Detail, "op", 30, 0.5, 80, 4.5)->SetExpression(QStringLiteral("'Операция ' + STR(REC * 3)"));
    Put<TQRExpr>(Detail, "who", 120, 0.5, 40, 4.5)->SetExpression(QStringLiteral("'Иванов И. И.'"));
    // Supplies one record per call. Rec is raised before it is stored in REC, so the rows run from
    // 1 to Records, and the call after the last one sets More to false and leaves REC alone.
    R->OnNeedData = [this](TObject*, bool& More) {
      More = Rec < Records;
      if (More) ++Rec;
      TQREvEnvironment::SetIntegerConstant(R->Functions()->GetConstant(QStringLiteral("REC")), Rec);
    };
  }
};

// The first call empties and recreates the directory, so files from an earlier run of the program
// can't be counted; later calls return the same path.
QString Dir() {
  static const QString D = [] {
    const QString P = QDir::tempPath() + QStringLiteral("/kez-bench-html");
    QDir(P).removeRecursively();
    QDir().mkpath(P);
    return P;
  }();
  return D;
}

// Lines between the first "<script type=...>" and "</script>", and between "<style>" and "</style>".
std::pair<int, int> BlockLines(const QString& File) {
  QFile F(File);
  if (!F.open(QIODevice::ReadOnly)) return {0, 0};
  const QStringList Lines = QString::fromUtf8(F.readAll()).split(QStringLiteral("\r\n"));
  const int S0 = Lines.indexOf(QStringLiteral("<script type=\"text/javascript\">")), S1 = Lines.indexOf(QStringLiteral("</script>"));
  const int T0 = Lines.indexOf(QStringLiteral("<style>")), T1 = Lines.indexOf(QStringLiteral("</style>"));
  return {S1 - S0 - 1, T1 - T0 - 1};
}

void Export(Int64 Pages, bool Multi, const QString& File) {
  TBenchReport B(Pages);
  TQRGHTMLDocumentFilter F(File);
  // These settings belong to the filter class and not to F, so they outlast the call. Both are set
  // again on each export, and multi-page mode is switched off at the end.
  TQRGHTMLDocumentFilter::SetMultiPage(Multi);
  TQRGHTMLDocumentFilter::SetPageLinks(Multi);
  B.R->ExportWebForm(&F);
  TQRGHTMLDocumentFilter::SetMultiPage(false);
}

void BM_SingleFile(benchmark::State& State) {
  const QString File = Dir() + QStringLiteral("/single.htm");
  // Runs with 50 and then 500 pages write to the same name, so the 500-page file is the one that
  // remains. Building the report is part of the measured time.
  for (auto _ : State) Export(State.range(0), false, File);
  const auto [Script, Style] = BlockLines(File);
  State.counters["script_lines"] = Script;
  State.counters["style_lines"] = Style;
  State.counters["bytes"] = double(QFile(File).size());
}
BENCHMARK(BM_SingleFile)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_MultiPage(benchmark::State& State) {
  const QString File = Dir() + QStringLiteral("/multi.htm");
  for (auto _ : State) {
    // Clears the page files of an earlier run; otherwise those of a longer export would remain and
    // spoil the count taken below.
    for (const QString& Old : QDir(Dir()).entryList({QStringLiteral("multi*.html")}, QDir::Files))
      QFile::remove(Dir() + QLatin1Char('/') + Old);
    Export(State.range(0), true, File);
  }
  // The last page file carries what every page before it would have added.
  const int Last = int(QDir(Dir()).entryList({QStringLiteral("multi*.html")}, QDir::Files).size());
  const auto [Script, Style] = BlockLines(Dir() + QStringLiteral("/multi%1.html").arg(Last));
  State.counters["pages"] = Last;
  State.counters["script_lines"] = Script;
  State.counters["style_lines"] = Style;
}
BENCHMARK(BM_MultiPage)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(1);

// The single file's lines written again through a file stream, one write per line.
void BM_PlainStream(benchmark::State& State) {
  // Needs the file left by BM_SingleFile, so that benchmark has to be registered, and run, before
  // this one.
  QFile In(Dir() + QStringLiteral("/single.htm"));
  In.open(QIODevice::ReadOnly);
  // Splitting at the line feed leaves the carriage return at the end of each line, so writing the
  // line and a line feed restores the original line ending.
  const QList<QByteArray> Lines = In.readAll().split('\n');
  for (auto _ : State) {
    // fmCreate starts the file afresh in each iteration; opening and closing it is timed along
    // with the writes.
    TFileStream Out(Dir() + QStringLiteral("/plain.htm"), fmCreate);
    for (const QByteArray& L : Lines) {
      Out.WriteBuffer(L.constData(), L.size());
      Out.WriteBuffer("\n", 1);
    }
  }
}
BENCHMARK(BM_PlainStream)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Single = Reporter.Time("BM_SingleFile/500"), Multi = Reporter.Time("BM_MultiPage/500"),
               Plain = Reporter.Time("BM_PlainStream");
  // Printed when all three times exist, since both ratios share the plain stream's time as
  // divisor.
  if (Single > 0 && Multi > 0 && Plain > 0)
    std::printf("500 pages: one file %.1fx, one file per page %.1fx the time of writing the same bytes with a file "
                "stream\n",
                Single / Plain, Multi / Plain);
  std::printf("script lines after 50 / 500 pages: one file %.0f / %.0f, per page %.0f / %.0f\n",
              Reporter.Counter("BM_SingleFile/50", "script_lines"), Reporter.Counter("BM_SingleFile/500", "script_lines"),
              Reporter.Counter("BM_MultiPage/50", "script_lines"), Reporter.Counter("BM_MultiPage/500", "script_lines"));
  benchmark::Shutdown();
  return 0;
}
