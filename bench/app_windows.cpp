// Opening a list window's grid and its first paint, on the data grid of the grid library against the framework's
// plain grid the windows used before: each window's grid is read from its own layout (as the window streams it),
// bound to a record store of 40 records with the layout's fields, shown and painted once into a bitmap. The plain
// grid reads the same layout with the data grid's own properties left out. Ratios (data grid / plain grid) per
// window and over all windows are printed at the end; both run in the same process, one after the other.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/controls/Forms.h"
#include "framework/rtl/Filer.h"
#include "grid/DBGridEh.h"
#include "grid/MemTableEh.h"

namespace {

constexpr int Rows = 40;

class THostForm : public TForm {
 public:
  explicit THostForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};

struct TWindowGrid {
  std::string Window;          // "TForm36"
  String EhText, PlainText;    // the host form's layout with the grid, on the data grid and on the plain grid
  std::unique_ptr<TMemTableEh> Table;
};

// The first grid object of a layout, as text (its own indentation kept), with the events left out: the
// host has no handlers.
String GridObject(const String& Layout) {
  const QStringList Lines = Layout.split(u'\n');
  QStringList Out;
  QString Indent;
  for (const QString& L : Lines) {
    if (Indent.isEmpty()) {
      static const QRegularExpression Start(QStringLiteral("^(\\s*)object \\w+: TDBGridEh\\s*$"));
      const auto M = Start.match(L);
      if (!M.hasMatch()) continue;
      Indent = M.captured(1);
      Out << QStringLiteral("  object Grid: TDBGridEh");
      continue;
    }
    if (L.trimmed().startsWith(QStringLiteral("On"))) continue;
    if (L == Indent + QStringLiteral("end")) {
      Out << QStringLiteral("  end");
      break;
    }
    Out << QStringLiteral("  ") + L.mid(Indent.size());
  }
  return Out.join(u'\n');
}

// The same grid for the framework's plain grid: its class, and none of the data grid's own properties.
String PlainGrid(const String& Eh) {
  QStringList Out;
  bool InButtons = false;
  for (const QString& L : Eh.split(u'\n')) {
    const QString T = L.trimmed();
    if (T.startsWith(QStringLiteral("CellButtons = <"))) {
      InButtons = true;
      continue;
    }
    if (InButtons) {
      InButtons = !T.endsWith(u'>');
      continue;
    }
    if (T.startsWith(QStringLiteral("IndicatorOptions")) || T.startsWith(QStringLiteral("DrawMemoText")) ||
        T.startsWith(QStringLiteral("RowSizingAllowed")))
      continue;
    Out << QString(L).replace(QStringLiteral(": TDBGridEh"), QStringLiteral(": TDBGrid"));
  }
  return Out.join(u'\n');
}

std::vector<TWindowGrid>& Windows() {
  static std::vector<TWindowGrid> W;
  if (!W.empty()) return W;
  for (const char* Name : {"TForm30", "TForm26", "TForm5", "TForm32", "TForm34", "TForm28", "TForm3", "TForm8",
                           "TForm4", "TForm36", "TForm37", "TForm38", "TForm41", "TForm42", "TForm45", "TForm46",
                           "TForm47", "TForm48", "TForm19"}) {
    QFile F(QStringLiteral(":/layouts/%1.dfm").arg(QLatin1String(Name)));
    if (!F.open(QIODevice::ReadOnly)) continue;
    const String Grid = GridObject(QString::fromUtf8(F.readAll()));
    if (Grid.isEmpty()) continue;
    TWindowGrid G;
    G.Window = Name;
    const String Head = QStringLiteral("object Host: TForm\n  Width = 1000\n  Height = 600\n");
    G.EhText = Head + Grid + QStringLiteral("\nend\n");
    G.PlainText = Head + PlainGrid(Grid) + QStringLiteral("\nend\n");
    // A text field for every field the columns name.
    std::set<String> Fields;
    static const QRegularExpression FieldName(QStringLiteral("FieldName = '([^']*)'"));
    for (auto It = FieldName.globalMatch(Grid); It.hasNext();) Fields.insert(It.next().captured(1));
    G.Table = std::make_unique<TMemTableEh>(nullptr);
    for (const String& Fn : Fields) G.Table->FieldDefs()->Add(Fn, ftWideString, 60);
    G.Table->CreateDataSet();
    for (int R = 0; R < Rows; ++R) {
      G.Table->Append();
      for (Integer C = 0; C < G.Table->Fields()->Count(); ++C)
        G.Table->Fields()->Fields(C)->SetAsString(QStringLiteral("Запись %1").arg(R + 1));
      G.Table->Post();
    }
    G.Table->First();
    W.push_back(std::move(G));
  }
  return W;
}

// Creates the host with its data source, reads the grid from the layout text, shows it and paints it once.
void OpenAndPaint(const TWindowGrid& W, const String& Text, TBitmap* Bitmap) {
  auto* Host = new THostForm(nullptr);
  auto* Source = new TDataSource(Host);
  Source->SetName(QStringLiteral("DataSource1"));
  Source->SetDataSet(W.Table.get());
  TStringStream In(Text, TEncoding::UTF8());
  TMemoryStream Bin;
  ObjectTextToBinary(&In, &Bin);
  Bin.SetPosition(0);
  Bin.ReadComponent(Host);
  auto* Grid = dynamic_cast<TWinControl*>(Host->FindComponent(QStringLiteral("Grid")));
  Host->Show();
  Grid->PaintTo(Bitmap->Canvas(), 0, 0);
  benchmark::DoNotOptimize(Bitmap);
  delete Host;
}

void BM_OpenAndPaint(benchmark::State& State, size_t Index, bool Eh) {
  const TWindowGrid& W = Windows()[Index];
  TBitmap Bitmap(1000, 600);
  for (auto _ : State) OpenAndPaint(W, Eh ? W.EhText : W.PlainText, &Bitmap);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  InitDBGridEhUnit();
  const auto& W = Windows();
  for (size_t I = 0; I < W.size(); ++I) {
    benchmark::RegisterBenchmark(("BM_PlainGrid/" + W[I].Window).c_str(), BM_OpenAndPaint, I, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("BM_DataGrid/" + W[I].Window).c_str(), BM_OpenAndPaint, I, true)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  double Eh = 0, Plain = 0;
  for (const auto& G : W) {
    const double X = Reporter.CpuTime("BM_DataGrid/" + G.Window), Y = Reporter.CpuTime("BM_PlainGrid/" + G.Window);
    if (X > 0 && Y > 0) std::printf("%s open and first paint, data grid / plain grid: %.2f\n", G.Window.c_str(), X / Y);
    Eh += X;
    Plain += Y;
  }
  if (Eh > 0 && Plain > 0) std::printf("all list windows, data grid / plain grid: %.2f\n", Eh / Plain);
  std::fflush(stdout);
  Windows().clear();
  benchmark::Shutdown();
  return 0;
}
