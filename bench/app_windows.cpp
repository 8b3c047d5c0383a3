// Opening a list window's grid and its first paint, on the data grid of the grid library against the framework's
// plain grid the windows used before: each window's grid is read from its own layout (as the window streams it),
// bound to a record store of 40 records with the layout's fields, shown and painted once into a bitmap. The plain
// grid reads the same layout with the data grid's own properties left out. Ratios (data grid / plain grid) per
// window and over all windows are printed at the end; both run in the same process, one after the other.
// The dialogs' date boxes, combo boxes and the lookups that reload lists on close-up are measured the same way: each
// window's boxes read from its layout onto a host and painted once, the library's controls against the framework's
// date picker, combo box and lookup that they replaced.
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
#include "framework/controls/ComCtrls.h"
#include "framework/controls/DBCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Filer.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/editors/DBCtrlsEhDateTime.h"
#include "grid/lookup/DBLookupEh.h"
#include "grid/memtable/MemTableEh.h"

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

// ---- the dialogs' edit boxes ------------------------------------------------------------------------------------
struct TWindowBoxes {
  std::string Window;
  String EhText, PlainText;
};

// The objects of these classes in a layout, each as text moved to the host's top level, events and list sources
// left out (the host has neither).
QStringList BoxObjects(const String& Layout, const QStringList& Classes) {
  QStringList Objects;
  QStringList Cur;
  QString Indent;
  static const QRegularExpression Start(QStringLiteral("^(\\s*)object \\w+: (\\w+)\\s*$"));
  for (const QString& L : Layout.split(u'\n')) {
    if (Indent.isEmpty()) {
      const auto M = Start.match(L);
      if (!M.hasMatch() || !Classes.contains(M.captured(2))) continue;
      Indent = M.captured(1);
      Cur = {QStringLiteral("  ") + L.trimmed()};
      continue;
    }
    const QString T = L.trimmed();
    if (L == Indent + QStringLiteral("end")) {
      Cur << QStringLiteral("  end");
      Objects << Cur.join(u'\n');
      Indent.clear();
      continue;
    }
    if (T.startsWith(QStringLiteral("On")) || T.startsWith(QStringLiteral("ListSource"))) continue;
    Cur << QStringLiteral("    ") + T;
  }
  return Objects;
}

// The same boxes on the framework's controls they replaced.
String PlainBoxes(const String& Eh) {
  QStringList Out;
  for (const QString& L : Eh.split(u'\n')) {
    const QString T = L.trimmed();
    if (T.startsWith(QStringLiteral("LimitTextToListValues"))) {
      Out << QStringLiteral("    Style = csDropDownList");
      continue;
    }
    Out << QString(L)
               .replace(QStringLiteral(": TDBDateTimeEditEh"), QStringLiteral(": TDateTimePicker"))
               .replace(QStringLiteral(": TDBComboBoxEh"), QStringLiteral(": TComboBox"))
               .replace(QStringLiteral(": TDBLookupComboboxEh"), QStringLiteral(": TDBLookupComboBox"))
               .replace(QStringLiteral("DropDownBox.Rows"), QStringLiteral("DropDownRows"));
  }
  return Out.join(u'\n');
}

std::vector<TWindowBoxes>& Dialogs() {
  static std::vector<TWindowBoxes> D;
  if (!D.empty()) return D;
  const QStringList Classes = {QStringLiteral("TDBDateTimeEditEh"), QStringLiteral("TDBComboBoxEh")};
  const QStringList Lookups = {QStringLiteral("TDBLookupComboboxEh")};
  for (const char* Name : {"TForm11", "TForm12", "TForm13", "TForm18", "TForm19", "TForm23", "TForm24", "TForm31",
                           "TForm39", "TForm43", "TForm45"}) {
    QFile F(QStringLiteral(":/layouts/%1.dfm").arg(QLatin1String(Name)));
    if (!F.open(QIODevice::ReadOnly)) continue;
    const String Layout = QString::fromUtf8(F.readAll());
    QStringList Boxes = BoxObjects(Layout, Classes);
    // Only the lookups that moved in this swap: those of the shift-record entry and its material dialog.
    if (QLatin1String(Name) == QLatin1String("TForm11") || QLatin1String(Name) == QLatin1String("TForm24"))
      Boxes << BoxObjects(Layout, Lookups);
    if (Boxes.isEmpty()) continue;
    const String Head = QStringLiteral("object Host: TForm\n  Width = 640\n  Height = 400\n");
    const String Eh = Boxes.join(u'\n');
    D.push_back({Name, Head + Eh + QStringLiteral("\nend\n"), Head + PlainBoxes(Eh) + QStringLiteral("\nend\n")});
  }
  return D;
}

void OpenAndPaintBoxes(const String& Text, TBitmap* Bitmap) {
  auto* Host = new THostForm(nullptr);
  TStringStream In(Text, TEncoding::UTF8());
  TMemoryStream Bin;
  ObjectTextToBinary(&In, &Bin);
  Bin.SetPosition(0);
  Bin.ReadComponent(Host);
  Host->Show();
  Host->PaintTo(Bitmap->Canvas(), 0, 0);
  benchmark::DoNotOptimize(Bitmap);
  delete Host;
}

void BM_OpenAndPaintBoxes(benchmark::State& State, size_t Index, bool Eh) {
  const TWindowBoxes& W = Dialogs()[Index];
  TBitmap Bitmap(640, 400);
  for (auto _ : State) OpenAndPaintBoxes(Eh ? W.EhText : W.PlainText, &Bitmap);
}

void BM_OpenAndPaint(benchmark::State& State, size_t Index, bool Eh) {
  const TWindowGrid& W = Windows()[Index];
  TBitmap Bitmap(1000, 600);
  for (auto _ : State) OpenAndPaint(W, Eh ? W.EhText : W.PlainText, &Bitmap);
}

// Each window's pair of benchmarks: the framework's controls (Before) and the library's (After).
void Register(const std::vector<std::string>& Names, const std::string& Before, const std::string& After,
              void (*Bench)(benchmark::State&, size_t, bool)) {
  for (size_t I = 0; I < Names.size(); ++I) {
    benchmark::RegisterBenchmark((Before + Names[I]).c_str(), Bench, I, false)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((After + Names[I]).c_str(), Bench, I, true)->Unit(benchmark::kMillisecond);
  }
}

// After / Before per window and over all of them, in CPU time.
void PrintRatios(const TRatioReporter& Reporter, const std::vector<std::string>& Names, const std::string& Before,
                 const std::string& After, const char* What, const char* All) {
  double A = 0, B = 0;
  for (const std::string& N : Names) {
    const double X = Reporter.CpuTime(After + N), Y = Reporter.CpuTime(Before + N);
    if (X > 0 && Y > 0) std::printf("%s %s: %.2f\n", N.c_str(), What, X / Y);
    A += X;
    B += Y;
  }
  if (A > 0 && B > 0) std::printf("%s, %s: %.2f\n", All, What, A / B);
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  Application->Initialize();
  InitDBGridEhUnit();
  // The classes the layouts name, linked in and registered.
  for (TClass C : {TDBDateTimeEditEh::StaticClass(), TDBComboBoxEh::StaticClass(), TDBLookupComboboxEh::StaticClass(),
                   TDateTimePicker::StaticClass(), TComboBox::StaticClass(), TDBLookupComboBox::StaticClass()})
    benchmark::DoNotOptimize(C);
  std::vector<std::string> W, D;
  for (const auto& G : Windows()) W.push_back(G.Window);
  for (const auto& G : Dialogs()) D.push_back(G.Window);
  Register(W, "BM_PlainGrid/", "BM_DataGrid/", BM_OpenAndPaint);
  Register(D, "BM_FrameworkBoxes/", "BM_LibraryBoxes/", BM_OpenAndPaintBoxes);
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  PrintRatios(Reporter, W, "BM_PlainGrid/", "BM_DataGrid/", "open and first paint, data grid / plain grid",
              "all list windows");
  PrintRatios(Reporter, D, "BM_FrameworkBoxes/", "BM_LibraryBoxes/",
              "date, combo and lookup boxes, library / framework", "all dialogs' swapped boxes");
  std::fflush(stdout);
  Windows().clear();
  Dialogs().clear();
  benchmark::Shutdown();
  return 0;
}
