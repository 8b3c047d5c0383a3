// The data grid's full repaint: a 1920x1080 grid over 100 and over 1,000,000 records of the client record
// store (the cost must follow the visible cells, so the ratio stays near 1), and against QTableView rendering
// the same visible cells (the same column count, row height and texts) into a QImage. Ratios printed at the end.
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
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"

namespace {

constexpr int BigRows = 1000000;
constexpr int Cols = 12;
constexpr int ViewW = 1920, ViewH = 1080;

class TBenchForm : public TForm {
 public:
  explicit TBenchForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

// A record store of Rows records: an integer key, a name and a few numbers, as a list window shows them.
struct TStoreFixture {
  explicit TStoreFixture(Integer Rows) {
    Form = new TBenchForm(nullptr);
    Form->SetBounds(0, 0, ViewW + 40, ViewH + 40);
    Table = new TMemTableEh(Form);
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("name", ftWideString, 40);
    for (int C = 2; C < Cols; ++C) Table->FieldDefs()->Add("n" + IntToStr(C), ftInteger);
    Table->CreateDataSet();
    Table->DisableControls();
    for (Integer R = 0; R < Rows; ++R) {
      Table->Append();
      Table->Fields()->Fields(0)->SetAsInteger(R + 1);
      Table->Fields()->Fields(1)->SetAsString("Изделие " + IntToStr(R + 1));
      for (int C = 2; C < Cols; ++C) Table->Fields()->Fields(C)->SetAsInteger((R * 7 + C) % 1000);
      Table->Post();
    }
    Table->EnableControls();
    Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Grid = new TDBGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBorderStyle(bsNone);
    Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->SetBounds(0, 0, ViewW, ViewH);
    Grid->SetDataSource(Source);
    Form->Show();
    // The middle of the store.
    Table->SetRecNo(Rows / 2);
    Bitmap = std::make_unique<TBitmap>(ViewW, ViewH);
  }
  ~TStoreFixture() { delete Form; }
  TBenchForm* Form;
  TMemTableEh* Table;
  TDataSource* Source;
  TDBGridEh* Grid;
  std::unique_ptr<TBitmap> Bitmap;
};

// Made on first use and freed before the application goes.
std::unique_ptr<TStoreFixture> SmallStore, BigStore;
TStoreFixture& Store(Integer Rows) {
  auto& S = Rows == 100 ? SmallStore : BigStore;
  if (!S) S = std::make_unique<TStoreFixture>(Rows);
  return *S;
}

void BM_DBGridEhFullRepaint(benchmark::State& State) {
  TStoreFixture& F = Store(Integer(State.range(0)));
  for (auto _ : State) {
    F.Grid->PaintTo(F.Bitmap->Canvas(), 0, 0);
    benchmark::DoNotOptimize(F.Bitmap.get());
  }
  State.counters["rows"] = double(F.Grid->RowCount());
}
BENCHMARK(BM_DBGridEhFullRepaint)->Arg(100)->Arg(BigRows)->Unit(benchmark::kMillisecond);

// The same texts and geometry as the grid's visible cells.
class TStoreModel : public QAbstractTableModel {
 public:
  int rowCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : BigRows; }
  int columnCount(const QModelIndex& Parent) const override { return Parent.isValid() ? 0 : Cols; }
  QVariant data(const QModelIndex& Index, int Role) const override {
    if (Role != Qt::DisplayRole) return QVariant();
    const int R = Index.row();
    if (Index.column() == 0) return QString::number(R + 1);
    if (Index.column() == 1) return QStringLiteral("Изделие ") + QString::number(R + 1);
    return QString::number((R * 7 + Index.column()) % 1000);
  }
};

void BM_QTableViewFullRepaint(benchmark::State& State) {
  TStoreFixture& F = Store(BigRows);
  TStoreModel Model;
  QTableView View;
  View.setModel(&Model);
  View.resize(ViewW, ViewH);
  View.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  View.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  View.verticalHeader()->setDefaultSectionSize(F.Grid->DefaultRowHeight());
  View.horizontalHeader()->setDefaultSectionSize(F.Grid->ColWidths(1));
  View.scrollTo(Model.index(BigRows / 2, 0), QAbstractItemView::PositionAtTop);
  QImage Image(ViewW, ViewH, QImage::Format_ARGB32_Premultiplied);
  View.show();
  for (auto _ : State) {
    View.render(&Image);
    benchmark::DoNotOptimize(Image.bits());
  }
}
BENCHMARK(BM_QTableViewFullRepaint)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintCpuRatio(Reporter, "BM_DBGridEhFullRepaint/1000000", "BM_DBGridEhFullRepaint/100",
                "data grid repaint 1920x1080, 1,000,000 records / 100 records");
  PrintCpuRatio(Reporter, "BM_DBGridEhFullRepaint/1000000", "BM_QTableViewFullRepaint",
                "data grid repaint at 1,000,000 records / QTableView, same visible cells");
  std::fflush(stdout);
  SmallStore.reset();
  BigStore.reset();
  benchmark::Shutdown();
  return 0;
}
