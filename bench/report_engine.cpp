// The report engine: a 1,000-page grouped report generated into the page store, against drawing the same texts
// straight onto metafile pages; and the expression "IF(a>0, SUM(b)+c*2, 0)" evaluated 1,000,000 times, against
// the same arithmetic in a plain loop. Each benchmark reports its ratio as the counter "ratio".
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>

#include "framework/graphics/Metafile.h"
#include "report/core/QRLabels.h"
#include "report/core/QRPrntr.h"
#include "report/core/VadidOro.h"

namespace {

using Clock = std::chrono::steady_clock;

// Compares the report engine and its expression evaluator with hand-written equivalents. Both
// sides of a comparison run one after the other inside the same iteration and are timed with
// Clock, so the benchmark's own time covers the two together and the counters tell them apart.
// TBenchReport feeds record numbers to the engine through OnNeedData, while DrawPageDirectly makes
// as many pages by hand.
constexpr int Pages = 1000;

// A grouped report over records numbered by a report constant: a group of 20 records with a header and a
// footer summing them, a detail band with two texts, page header and footer.
struct TBenchReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = nullptr;
  Int64 Rec = 0, Records = 0;

  template <class T>
  T* Put(TQRCustomBand* Band, Extended Left, Extended Width) {
    auto* C = new T(Owner.get());
    C->SetParent(Band);
    // Units are set before the numbers, so that position and width are taken as native units.
    C->Size()->SetUnits(Native);
    C->Size()->SetLeft(Left);
    C->Size()->SetTop(5);
    C->Size()->SetWidth(Width);
    return C;
  }
  TQRBand* Band(TQRBandType T, Extended Height) {
    TQRBand* B = R->CreateBand(T);
    B->Size()->SetUnits(Native);
    B->Size()->SetHeight(Height);
    return B;
  }

  explicit TBenchReport(Int64 ARecords) : Records(ARecords) {
    R = new TVadidOro(Owner.get());
    R->SetShowProgress(false);
    // REC is registered as a constant that OnNeedData overwrites for each record; the expressions
    // below read it by name.
    R->Functions()->AddFunction(QStringLiteral("REC"), QStringLiteral("0"));
    Put<TQRLabel>(Band(rbPageHeader, 60), 0, 900)->SetCaption(QStringLiteral("Ведомость выработки"));
    auto* G = new TQRGroup(Owner.get());
    G->SetParent(R);
    G->Size()->SetUnits(Native);
    G->Size()->SetHeight(50);
    // Records count from 1, so 1 to 20 give 0 and record 21 gives 1, which starts a new group. The
    // title adds 1 and reads 2 there.
    G->SetExpression(QStringLiteral("DIV(REC - 1, 20)"));
    Put<TQRExpr>(G, 0, 600)->SetExpression(QStringLiteral("'Группа ' + STR(DIV(REC - 1, 20) + 1)"));
    TQRBand* Detail = Band(rbDetail, 50);
    Put<TQRExpr>(Detail, 0, 300)->SetExpression(QStringLiteral("REC"));
    Put<TQRExpr>(Detail, 400, 600)->SetExpression(QStringLiteral("'Операция ' + STR(REC * 3)"));
    TQRBand* Footer = Band(rbGroupFooter, 50);
    G->SetFooterBand(Footer);
    auto* Sum = Put<TQRExpr>(Footer, 400, 600);
    Sum->SetExpression(QStringLiteral("SUM(REC)"));
    // Starts the sum afresh after each footer: the first group prints 210, the second 610 rather
    // than 820.
    Sum->SetResetAfterPrint(true);
    auto* PageNo = Put<TQRSysData>(Band(rbPageFooter, 60), 1500, 300);
    PageNo->SetData(qrsPageNumber);
    // Rec is raised before it is published, so 3 records deliver 1, 2, 3 and the fourth call ends
    // the report. The lambda keeps this, so the object must stay where it was built.
    R->OnNeedData = [this](TObject*, bool& More) {
      More = Rec < Records;
      if (More) ++Rec;
      TQREvEnvironment::SetIntegerConstant(R->Functions()->GetConstant(QStringLiteral("REC")), Rec);
    };
  }
  Integer Run() {
    // Without the reset a second run would find Rec equal to Records and get no data.
    Rec = 0;
    R->Prepare();
    return R->QRPrinter()->PageCount();
  }
};

// The texts of one page drawn straight onto a metafile page and stored.
void DrawPageDirectly(TQRPageList& Store, int Page) {
  TMetafile M;
  M.SetWidth(794);
  M.SetHeight(1123);
  {
    TMetafileCanvas C(&M, nullptr);
    C.Font()->SetName(QStringLiteral("Arial"));
    C.Font()->SetSize(10);
    C.Brush()->SetStyle(bsClear);
    C.TextOut(38, 40, QStringLiteral("Ведомость выработки"));
    int Y = 62;
    // The 48 rows run from Y 62 to 955, clear of the page number at 1080.
    for (int Row = 0; Row < 48; ++Row, Y += 19) {
      // Numbers run on across pages: page 1, row 0 is 48 and its title says group 3. Rows 0, 21
      // and 42 carry a title.
      const int N = Page * 48 + Row;
      if (Row % 21 == 0) C.TextOut(38, Y, QStringLiteral("Группа %1").arg(N / 20 + 1));
      C.TextOut(38, Y, QString::number(N));
      C.TextOut(190, Y, QStringLiteral("Операция %1").arg(N * 3));
    }
    C.TextOut(600, 1080, QString::number(Page + 1));
  }
  // The block above has destroyed the canvas, so the recording is finished when the page is
  // stored.
  Store.AddPage(&M);
}

void BM_ReportPagesIntoStore(benchmark::State& State) {
  // Records for about 1,000 pages: measured once, so that both sides draw the same number of pages.
  static Int64 Records = 0;
  if (!Records) {
    TBenchReport Probe(10000);
    const Integer P = Probe.Run();
    // If 10,000 records fill 250 pages, 40,000 are needed for 1,000. The lower bound of 1 avoids a
    // division by zero.
    Records = Int64(10000) * Pages / std::max<Integer>(P, 1);
  }
  TBenchReport Report(Records);
  double EngineSec = 0, DirectSec = 0;
  Integer Made = 0;
  for (auto _ : State) {
    const auto T0 = Clock::now();
    // The real page count may differ a little from Pages; the direct side draws exactly this many.
    Made = Report.Run();
    const auto T1 = Clock::now();
    TQRPageList Store;
    for (int P = 0; P < Made; ++P) DrawPageDirectly(Store, P);
    const auto T2 = Clock::now();
    EngineSec += std::chrono::duration<double>(T1 - T0).count();
    DirectSec += std::chrono::duration<double>(T2 - T1).count();
    benchmark::DoNotOptimize(Store.PageCount());
  }
  State.counters["pages"] = Made;
  // Assumes that each iteration makes the same number of pages: 1,000 pages, 2 iterations and 4
  // seconds give 500.
  State.counters["engine_pages_per_s"] = Made * double(State.iterations()) / EngineSec;
  State.counters["direct_pages_per_s"] = Made * double(State.iterations()) / DirectSec;
  State.counters["ratio"] = EngineSec / DirectSec;
}

void BM_ExpressionAgainstPlainLoop(benchmark::State& State) {
  constexpr int N = 1000000;
  TQREvEnvironment Env;
  Env.AddFunction(QStringLiteral("A"), QStringLiteral("0"));
  Env.AddFunction(QStringLiteral("B"), QStringLiteral("0"));
  Env.AddFunction(QStringLiteral("C"), QStringLiteral("0"));
  Env.Prepare();
  // Looked up once, so the timed loop sets values without a search by name.
  TQREvElement* A = Env.GetConstant(QStringLiteral("A"));
  TQREvElement* B = Env.GetConstant(QStringLiteral("B"));
  TQREvElement* Cc = Env.GetConstant(QStringLiteral("C"));
  TQREvaluator E;
  E.SetEnvironment(&Env);
  E.Prepare(QStringLiteral("IF(a>0, SUM(b)+c*2, 0)"));
  double ExprSec = 0, LoopSec = 0;
  for (auto _ : State) {
    // Clears the running SUM, as the plain loop starts from Sum = 0 in each iteration.
    E.Reset();
    const auto T0 = Clock::now();
    Int64 Last = 0;
    for (int I = 0; I < N; ++I) {
      TQREvEnvironment::SetIntegerConstant(A, (I % 5) - 1);
      TQREvEnvironment::SetIntegerConstant(B, I % 100);
      TQREvEnvironment::SetIntegerConstant(Cc, I % 7);
      // Adds b to the sum for each record, whatever a is; Value() then works out the result from
      // it. At I = 2 the sum is 0 + 1 + 2, c is 2 and a is 1, which gives 7.
      E.DoAggregate();
      Last = E.Value().intResult;
    }
    const auto T1 = Clock::now();
    volatile Int64 Sink = 0;
    Int64 Sum = 0, Plain = 0;
    for (int I = 0; I < N; ++I) {
      // volatile makes the compiler store and read the values on each pass, so it cannot fold the
      // loop away. a is positive for three passes in five.
      volatile Int64 a = (I % 5) - 1, b = I % 100, c = I % 7;
      // Outside the condition, to match SUM, which also counts records where a is not positive.
      Sum += b;
      Plain = a > 0 ? Sum + c * 2 : 0;
    }
    Sink = Plain;
    const auto T2 = Clock::now();
    benchmark::DoNotOptimize(Last);
    benchmark::DoNotOptimize(Sink);
    ExprSec += std::chrono::duration<double>(T1 - T0).count();
    LoopSec += std::chrono::duration<double>(T2 - T1).count();
  }
  // The evaluator works on Env, so it is released first.
  E.UnPrepare();
  Env.Unprepare();
  // Includes setting the three constants: 1.5 seconds over 3 iterations make 500 ns per
  // evaluation.
  State.counters["expr_ns_per_eval"] = ExprSec * 1e9 / (double(N) * State.iterations());
  State.counters["loop_ns_per_eval"] = LoopSec * 1e9 / (double(N) * State.iterations());
  State.counters["ratio"] = ExprSec / LoopSec;
}

}  // namespace

// The iteration count is fixed, as one pass already covers about 1,000 pages on each side.
BENCHMARK(BM_ReportPagesIntoStore)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_ExpressionAgainstPlainLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
