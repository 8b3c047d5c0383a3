// The pivot grid's painting and scrolling: a pivot of 200 data columns by 5,000 rows (one row field, one column
// field, 100,000 source records, so every row has some empty cells) shown 1920x1080, a full repaint in the
// middle and a page-by-page scroll with a repaint after each step, against QTableView showing the same cell
// texts with the same geometry. Ratios printed at the end.
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QTableView>
#include <cstdio>
#include <memory>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "grid/pivot/PivotGridsEh.h"

namespace {

// Times a TPivotGridEh and a QTableView painting the same cells into memory images. The four
// benchmarks share one TPivotFixture, built by the first call of F(), which fills a memory table,
// builds the pivot, scrolls to its middle and copies the display texts. TTextModel hands those
// texts to the view, and TViewFixture takes its row height and column width from the grid, so the
// grid must be built first and outlive both. main prints the CPU ratios once the runs are over.
constexpr int RowKeys = 5000, ColKeys = 200, Records = 100000;
constexpr int ViewW = 1920, ViewH = 1080;

class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

struct TPivotFixture {
  TPivotFixture() {
    Form = new TBenchForm(nullptr);
    Form->SetBounds(0, 0, ViewW + 40, ViewH + 40);
    Table = new TMemTableEh(Form);
    Table->FieldDefs()->Add("r", ftInteger);
    Table->FieldDefs()->Add("c", ftInteger);
    Table->FieldDefs()->Add("v", ftFloat);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer I = 0; I < Records; ++I) {
      Table->Append();
      Table->Fields()->Fields(0)->SetAsInteger(I % RowKeys);
      // The column reduces to (7 * row + I / 5000) % 200, because 35,000 is a multiple of 200. The
      // 20 records of a row thus fill 20 neighbouring columns, wrapping at 200, and leave 180
      // empty: row 1 gets columns 7 to 26. No pair of row and column occurs twice, so a filled
      // cell stands for a single record.
      Table->Fields()->Fields(1)->SetAsInteger((I * 7 + I / RowKeys) % ColKeys);
      Table->Fields()->Fields(2)->SetAsFloat((I % 977) * 1.25);
      Table->Post();
    }
    Table->EnableControls();
    DS = new TPivotDataSourceEh(Form);
    DS->SetDataSet(Table);
    DS->PivotFields()->AddAllPivotFields(true);
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->Add("r");
    DS->ColumnFields()->Add("c");
    DS->ValueFieldDefs()->Add()->SetPivotFieldName("v");
    DS->PivotDataStructEndUpdate();
    Grid = new TPivotGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBorderStyle(bsNone);
    Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->SetShowDataBuildingProgress(false);
    Grid->SetBounds(0, 0, ViewW, ViewH);
    Grid->SetPivotDataSource(DS);
    Form->Show();
    DS->LoadAndBuildPivotData();
    // Scrolling has to follow the build, which gives the grid its rows and columns. Positions
    // count the fixed header cells too, hence the added fixed counts.
    Grid->SetTopRow(Grid->FixedRowCount() + RowKeys / 2);
    Grid->SetLeftCol(Grid->FixedColCount() + ColKeys / 2);
    Bitmap = std::make_unique<TBitmap>(ViewW, ViewH);
    // The texts the grid shows, for the view of the same cells.
    Texts.resize(size_t(Grid->FullRowCount()) * size_t(Grid->FullColCount()));
    for (Integer R = 0; R < Grid->FullRowCount(); ++R)
      for (Integer C = 0; C < Grid->FullColCount(); ++C) {
        TPivotCellEh* P = Grid->GetVisPivotGridArray(C, R);
        // A null cell keeps its place in Texts with an empty string.
        if (!P) continue;
        Integer SrcRow = 0, SrcCol = 0;
        Grid->VisPivotPosToSrcArrayPos(C, R, SrcRow, SrcCol);
        // Texts is stored row by row, FullColCount() entries to a row; TTextModel::data relies on
        // the same formula.
        Texts[size_t(R) * size_t(Grid->FullColCount()) + size_t(C)] =
            P->IsDataKind() ? Grid->DataCellDisplayText(SrcCol, P) : Grid->AxisCellDisplayText(C, R, P);
      }
  }
  // Table, DS and Grid were created with Form as their owner and are destroyed with it.
  ~TPivotFixture() { delete Form; }
  TBenchForm* Form;
  TMemTableEh* Table;
  TPivotDataSourceEh* DS;
  TPivotGridEh* Grid;
  std::unique_ptr<TBitmap> Bitmap;
  std::vector<QString> Texts;
};

std::unique_ptr<TPivotFixture> Fixture;
TPivotFixture& F() {
  // Built on first use, because widgets need the QApplication that main creates. Callers fetch the
  // fixture before their timed loop, so building it is not measured.
  if (!Fixture) Fixture = std::make_unique<TPivotFixture>();
  return *Fixture;
}

// Sets no position itself: it paints wherever the shared grid stands, which is the middle as long
// as BM_PivotScrollPage has not run before it.
void BM_PivotFullRepaint(benchmark::State& State) {
  TPivotFixture& X = F();
  for (auto _ : State) {
    X.Grid->PaintTo(X.Bitmap->Canvas(), 0, 0);
    benchmark::DoNotOptimize(X.Bitmap.get());
  }
  // Counts the whole grid with its headers, not just the cells that fit the bitmap.
  State.counters["cells"] = double(X.Grid->FullRowCount()) * X.Grid->FullColCount();
}
BENCHMARK(BM_PivotFullRepaint)->Unit(benchmark::kMillisecond);

// One page down (wrapping at the end) and the repaint that follows.
void BM_PivotScrollPage(benchmark::State& State) {
  TPivotFixture& X = F();
  // At least 1, since a page of 0 rows would leave Top where it is.
  const Integer Page = std::max(1, X.Grid->VisibleRowCount());
  const Integer First = X.Grid->FixedRowCount(), Last = X.Grid->RowCount() - Page;
  Integer Top = First;
  for (auto _ : State) {
    // With First 2, Page 50 and RowCount 5002, Last is 4952: Top goes from 4902 to 4952 and then
    // back to 2.
    Top = Top + Page > Last ? First : Top + Page;
    X.Grid->SetTopRow(Top);
    X.Grid->PaintTo(X.Bitmap->Canvas(), 0, 0);
    benchmark::DoNotOptimize(X.Bitmap.get());
  }
}
BENCHMARK(BM_PivotScrollPage)->Unit(benchmark::kMillisecond);

class TTextModel : public QAbstractTableModel {
 public:
  explicit TTextModel(TPivotFixture& AX) : X(AX) {}
  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : X.Grid->FullRowCount(); }
  int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : X.Grid->FullColCount(); }
  QVariant data(const QModelIndex& Index, int Role) const override {
    // Fixed columns fall through to the empty QVariant below and keep the view's default
    // alignment.
    if (Role == Qt::TextAlignmentRole && Index.column() >= X.Grid->FixedColCount())
      return int(Qt::AlignRight | Qt::AlignVCenter);
    if (Role != Qt::DisplayRole) return QVariant();
    // No bounds check: the view asks only for indexes within rowCount and columnCount, which match
    // the size of Texts.
    return X.Texts[size_t(Index.row()) * size_t(X.Grid->FullColCount()) + size_t(Index.column())];
  }
  TPivotFixture& X;
};

struct TViewFixture {
  explicit TViewFixture(TPivotFixture& X) : Model(X), Image(ViewW, ViewH, QImage::Format_ARGB32_Premultiplied) {
    View.setModel(&Model);
    View.resize(ViewW, ViewH);
    View.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    View.verticalHeader()->hide();
    View.horizontalHeader()->hide();
    View.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The first data row and first data column give the size for all sections, header cells
    // included.
    View.verticalHeader()->setDefaultSectionSize(X.Grid->RowHeights(X.Grid->FixedRowCount()));
    View.horizontalHeader()->setDefaultSectionSize(X.Grid->ColWidths(X.Grid->FixedColCount()));
    View.show();
  }
  // Declared before View so that it is destroyed after it; the view holds a plain pointer to the
  // model.
  TTextModel Model;
  QTableView View;
  QImage Image;
};

void BM_QTableViewFullRepaint(benchmark::State& State) {
  TPivotFixture& X = F();
  TViewFixture V(X);
  V.View.scrollTo(V.Model.index(X.Grid->FixedRowCount() + RowKeys / 2, X.Grid->FixedColCount() + ColKeys / 2),
                  QAbstractItemView::PositionAtTop);
  for (auto _ : State) {
    V.View.render(&V.Image);
    benchmark::DoNotOptimize(V.Image.bits());
  }
}
BENCHMARK(BM_QTableViewFullRepaint)->Unit(benchmark::kMillisecond);

void BM_QTableViewScrollPage(benchmark::State& State) {
  TPivotFixture& X = F();
  TViewFixture V(X);
  const int Page = std::max(1, X.Grid->VisibleRowCount());
  const int Last = X.Grid->FullRowCount() - Page;
  int Top = 0;
  for (auto _ : State) {
    // Starts at row 0 rather than at the first data row, because the view scrolls the header rows
    // like any others.
    Top = Top + Page > Last ? 0 : Top + Page;
    V.View.scrollTo(V.Model.index(Top, 0), QAbstractItemView::PositionAtTop);
    V.View.render(&V.Image);
    benchmark::DoNotOptimize(V.Image.bits());
  }
}
BENCHMARK(BM_QTableViewScrollPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Must precede QApplication, which picks its platform on construction. A value set by the user
  // wins.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // The names must match the functions registered with BENCHMARK, so renaming one means changing
  // its string here.
  PrintCpuRatio(Reporter, "BM_PivotFullRepaint", "BM_QTableViewFullRepaint",
                "pivot repaint 1920x1080 of a 200 x 5,000 cell pivot / QTableView, same cells");
  PrintCpuRatio(Reporter, "BM_PivotScrollPage", "BM_QTableViewScrollPage",
                "pivot page scroll and repaint / QTableView, same cells");
  std::fflush(stdout);
  // Destroys the widgets while App still exists; left to static destruction, they would outlive
  // it.
  Fixture.reset();
  benchmark::Shutdown();
  return 0;
}
