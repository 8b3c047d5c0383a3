// The grid engine against Qt's item views: a full paint of a 1920x1080 view at 100 and at 1,000,000 rows
// (the cost must follow the visible cells) against QTableView over a 1,000,000-row model rendered to a
// QImage; finding the cell under a point at 1,000,000 rows against QHeaderView::visualIndexAt with
// 1,000,000 sections; 1,000 row-height changes followed by a position query against QHeaderView's
// resizeSection and sectionPosition. The time ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <cstdio>
#include <memory>
#include <random>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "grid/engine/GridsEh.h"

namespace {

// Paint, hit-test and row-height benchmarks run on one grid that Fixture() builds on first use and
// keeps until main deletes its form. Each grid benchmark therefore sets the row count it needs
// before its timed loop, and row heights set by one run can meet the next. The Qt side shares
// nothing: a benchmark builds its own model and view or header each time it is called.
// TRatioReporter collects the times during the run, and main looks them up by benchmark name and
// argument to print pairs.
constexpr int Rows = 1000000;
constexpr int Cols = 20;
constexpr int ViewW = 1920, ViewH = 1080;

class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// Holds the form, the grid and the bitmap painted into. The grid has the form as owner and parent,
// so deleting Form is the one release written here besides the bitmap's.
struct TGridFixture {
  TGridFixture() {
    Form = new TBenchForm(nullptr);
    // The form is 40 pixels larger each way, so the 1920x1080 grid lies wholly inside it.
    Form->SetBounds(0, 0, ViewW + 40, ViewH + 40);
    Grid = new TCustomGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBorderStyle(bsNone);
    Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->SetBounds(0, 0, ViewW, ViewH);
    // One column more than the model's 20, just as the benchmarks ask for one row more than their
    // argument; the row loops below start at 1 and leave row 0 alone.
    Grid->SetColCount(Cols + 1);
    Form->Show();
    Bitmap = std::make_unique<TBitmap>(ViewW, ViewH);
  }
  // Runs at program exit, after main's QApplication is gone. By then main has set Form to null,
  // which makes this delete do nothing.
  ~TGridFixture() { delete Form; }
  TBenchForm* Form;
  TCustomGridEh* Grid;
  std::unique_ptr<TBitmap> Bitmap;
};

// The first call creates widgets, so it has to come after QApplication is constructed in main.
TGridFixture& Fixture() {
  static TGridFixture F;
  return F;
}

void BM_GridEhFullPaint(benchmark::State& State) {
  TGridFixture& F = Fixture();
  F.Grid->SetRowCount(Integer(State.range(0)) + 1);
  // Starts in the middle: row 50 for 100 rows, row 500,000 for 1,000,000. This stays outside the
  // loop, so scrolling is not timed.
  F.Grid->SetTopRow(Integer(State.range(0)) / 2);
  for (auto _ : State) {
    F.Grid->PaintTo(F.Bitmap->Canvas(), 0, 0);
    benchmark::DoNotOptimize(F.Bitmap.get());
  }
}
BENCHMARK(BM_GridEhFullPaint)->Arg(100)->Arg(Rows)->Unit(benchmark::kMillisecond);

// Stores nothing: the text is made from the index, so row 4, column 2 gives "3:5". A valid parent
// has no children, as a flat table requires, and roles other than display get an empty QVariant.
class TCellModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : Rows; }
  int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : Cols; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole) return QVariant();
    return QString::number(Index.column() + 1) + QLatin1Char(':') + QString::number(Index.row() + 1);
  }
};

void BM_QTableViewFullPaint(benchmark::State& State) {
  TCellModel Model;
  QTableView View;
  View.setModel(&Model);
  View.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View.horizontalHeader()->setDefaultSectionSize(50);
  View.verticalHeader()->setDefaultSectionSize(20);
  // Fixed mode keeps rows at the 20 pixels set above, so about 54 rows fill the height of the
  // view.
  View.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  View.resize(ViewW, ViewH);
  View.show();
  View.scrollTo(Model.index(Rows / 2, 0), QAbstractItemView::PositionAtTop);
  // Delivers the events queued by show and scrollTo now, so that their work does not fall into the
  // first timed render.
  QApplication::processEvents();
  QImage Image(ViewW, ViewH, QImage::Format_RGB32);
  for (auto _ : State) {
    View.render(&Image);
    benchmark::DoNotOptimize(Image.bits());
  }
}
BENCHMARK(BM_QTableViewFullPaint)->Unit(benchmark::kMillisecond);

void BM_GridEhCellAtPoint(benchmark::State& State) {
  TGridFixture& F = Fixture();
  // The shared grid may already have this row count from an earlier call, so the count goes
  // through 2 first to make the growth to 1,000,001 rows a real change.
  F.Grid->SetRowCount(2);
  F.Grid->SetRowCount(Rows + 1);
  // Argument 1: every seventh row is taller, so positions come from the tree.
  if (State.range(0) == 1)
    for (Integer R = 1; R <= Rows; R += 7) F.Grid->SetRowHeights(R, 31);
  F.Grid->SetTopRow(Rows / 2);
  Integer Y = 25;
  for (auto _ : State) {
    benchmark::DoNotOptimize(F.Grid->MouseCoord(75, Y));
    // Y runs 25, 32, ... 1075 and then starts again at 25, giving 151 different points spread over
    // the view. The QHeaderView benchmark uses the same sequence.
    Y = Y >= ViewH - 5 ? 25 : Y + 7;
  }
  F.Grid->SetRowCount(2);
}
BENCHMARK(BM_GridEhCellAtPoint)->Arg(0)->Arg(1);

void BM_QHeaderViewVisualIndexAt(benchmark::State& State) {
  TCellModel Model;
  QHeaderView Header(Qt::Vertical);
  Header.setModel(&Model);
  Header.setDefaultSectionSize(20);
  Header.resize(60, ViewH);
  // Scrolls by 10,000,000 pixels, to section 500,000. A query at Y = 25 then means position
  // 10,000,025, which lies in section 500,001.
  Header.setOffset(20 * (Rows / 2));
  int Y = 25;
  for (auto _ : State) {
    benchmark::DoNotOptimize(Header.visualIndexAt(Y));
    Y = Y >= ViewH - 5 ? 25 : Y + 7;
  }
}
BENCHMARK(BM_QHeaderViewVisualIndexAt);

void BM_GridEhHeightChanges(benchmark::State& State) {
  TGridFixture& F = Fixture();
  F.Grid->SetRowCount(Rows + 1);
  std::mt19937 Rnd(7);
  for (auto _ : State) {
    // Rows 1 to 1,000,000 get heights from 10 to 39. The generator is not reseeded between
    // iterations, so each round changes a new set of rows on top of the earlier changes.
    for (int I = 0; I < 1000; ++I) F.Grid->SetRowHeights(1 + int(Rnd() % Rows), 10 + int(Rnd() % 30));
    // The query belongs to the timed part: work that the height changes put off until a position
    // is asked for is counted too.
    benchmark::DoNotOptimize(F.Grid->VertAxis()->RolLocCelPosArr(Rows - 1));
  }
}
BENCHMARK(BM_GridEhHeightChanges)->Unit(benchmark::kMicrosecond);

void BM_QHeaderViewHeightChanges(benchmark::State& State) {
  TCellModel Model;
  QHeaderView Header(Qt::Vertical);
  Header.setModel(&Model);
  Header.setDefaultSectionSize(20);
  Header.setSectionResizeMode(QHeaderView::Interactive);
  std::mt19937 Rnd(7);
  for (auto _ : State) {
    for (int I = 0; I < 1000; ++I) Header.resizeSection(int(Rnd() % Rows), 10 + int(Rnd() % 30));
    benchmark::DoNotOptimize(Header.sectionPosition(Rows - 1));
  }
}
BENCHMARK(BM_QHeaderViewHeightChanges)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // A platform chosen in the environment wins; offscreen is the default, so no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintCpuRatio(Reporter, "BM_GridEhFullPaint/1000000", "BM_GridEhFullPaint/100",
                "full paint 1920x1080, 1,000,000 rows / 100 rows");
  PrintCpuRatio(Reporter, "BM_GridEhFullPaint/1000000", "BM_QTableViewFullPaint",
                "full paint 1920x1080 at 1,000,000 rows / QTableView");
  PrintCpuRatio(Reporter, "BM_GridEhCellAtPoint/0", "BM_QHeaderViewVisualIndexAt",
                "cell under a point at 1,000,000 rows of one height / QHeaderView::visualIndexAt");
  PrintCpuRatio(Reporter, "BM_GridEhCellAtPoint/1", "BM_QHeaderViewVisualIndexAt",
                "cell under a point at 1,000,000 rows of mixed heights / QHeaderView::visualIndexAt");
  PrintCpuRatio(Reporter, "BM_GridEhHeightChanges", "BM_QHeaderViewHeightChanges",
                "1,000 row-height changes and a position query / QHeaderView");
  // Deleted here while QApplication still exists, since the static fixture is destroyed after main
  // returns. If a filter skipped the grid benchmarks, this call builds the fixture first.
  delete Fixture().Form;
  Fixture().Form = nullptr;
  benchmark::Shutdown();
  return 0;
}
