// A report of N rows of ten cells (a text and nine numbers printed with a mask) exported to XLSX through the
// report engine and its XLSX filter, against libxlsxwriter in constant-memory mode writing the same cells.
// BM_ReportToXlsx runs alternating rounds in this process: the report into the XLSX filter, the same report into
// a filter that keeps nothing (the engine's own share), and libxlsxwriter. Its counters are the medians of the
// rounds with their spread (max/min) and the ratios: "ratio" compares the filter's share (the first run less the
// second) with libxlsxwriter, "run_ratio" the whole export with libxlsxwriter.
// The Peak* benchmarks do one side once, for /usr/bin/time -v with --benchmark_filter, e.g.
//   /usr/bin/time -v bench_report_xlsx_stream --benchmark_filter='PeakFilter/200000'
// (end the size with a slash, 'PeakFilter/50000/', lest it match its longer neighbours).
// PeakShopFilter and PeakShopReference do the same with the shop's kind of rows: a person's name in mixed case, a
// date, a count, five sums with kopecks, a workshop and a note that most rows leave empty.
#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>

#include "report/core/QRLabels.h"
#include "report/xlsx/QRNewXLSXFilt.h"
#include "report/core/VadidOro.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int Cols = 10;

struct TBenchReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = nullptr;
  Int64 Rec = 0, Records = 0;

  explicit TBenchReport(Int64 ARecords) : Records(ARecords) {
    R = new TVadidOro(Owner.get());
    R->SetShowProgress(false);
    R->Functions()->AddFunction(QStringLiteral("REC"), QStringLiteral("0"));
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(50);
    for (int c = 0; c < Cols; ++c) {
      auto* E = new TQRExpr(Owner.get());
      E->SetParent(Detail);
      E->Size()->SetUnits(Native);
      E->Size()->SetLeft(c * 180);
      E->Size()->SetTop(5);
      E->Size()->SetWidth(170);
      E->SetXLColumn(c + 1);
      if (c == 0) {
        E->SetExpression(QStringLiteral("'Операция ' + STR(REC)"));
      } else {
        E->SetExpression(QStringLiteral("REC * 10 + %1.25").arg(c));
        E->SetMask(QStringLiteral("#,##0.00"));
        E->SetExportAs(exptNumeric);
        E->SetXLNumFormat(nfDec2);
      }
    }
    R->OnNeedData = [this](TObject*, bool& More) {
      More = Rec < Records;
      if (More) ++Rec;
      TQREvEnvironment::SetIntegerConstant(R->Functions()->GetConstant(QStringLiteral("REC")), Rec);
    };
  }
  void Export(TQRExportFilter* F) {
    Rec = 0;
    R->ExportToFilter(F);
  }
};

// ---- the shop's kind of rows --------------------------------------------------------------------------------

struct TShopRow {
  std::string Name, Shop, Note;
  int Day = 1, Month = 1, Year = 2026;
  Int64 Qty = 0;
  double Money[5] = {};
};

TShopRow ShopRow(Int64 r) {
  static const char* const Surnames[] = {"Петров",   "Иванова", "Сидоров", "Кузнецова", "Смирнов", "Попова",
                                         "Васильев", "Новикова", "Фёдоров", "Морозова", "Волков",  "Алексеева"};
  static const char* const Initials[] = {"А", "Б", "В", "Г", "Д", "Е", "Ж", "З", "И", "К", "Л", "М", "Н", "О"};
  static const char* const Shops[] = {"Цех №1", "Цех №2", "Сборочный", "Склад ГП", "Заготовительный"};
  TShopRow Row;
  const auto h = UInt64(r) * 0x9E3779B97F4A7C15ull;
  Row.Name = std::string(Surnames[h % 12]) + " " + Initials[(h >> 8) % 14] + "." + Initials[(h >> 16) % 14] + ". " +
             std::to_string(r % 9973);
  if ((h >> 24) % 10 < 3) {  // typed in lower case
    QString L = QString::fromStdString(Row.Name).toLower();
    Row.Name = L.toStdString();
  }
  Row.Day = int((h >> 28) % 28) + 1;
  Row.Month = int((h >> 33) % 12) + 1;
  Row.Qty = Int64((h >> 37) % 500);
  for (int k = 0; k < 5; ++k) Row.Money[k] = double((h >> (k * 7)) % 10000000) / 100;
  Row.Shop = Shops[(h >> 41) % 5];
  if ((h >> 45) % 10 < 2) Row.Note = "брак партии " + std::to_string(r % 97);
  return Row;
}

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

struct TShopReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = nullptr;
  Int64 Rec = 0, Records = 0;
  TQREvElement *Name = nullptr, *Date = nullptr, *Qty = nullptr, *Shop = nullptr, *Note = nullptr, *Money[5] = {};

  explicit TShopReport(Int64 ARecords) : Records(ARecords) {
    R = new TVadidOro(Owner.get());
    R->SetShowProgress(false);
    TQREvEnvironment* Env = R->Functions();
    for (const char* C : {"FIO", "DAT", "SHOP", "REMARK"}) Env->AddFunction(QString::fromLatin1(C), QStringLiteral("''"));
    Env->AddFunction(QStringLiteral("QTY"), QStringLiteral("0"));
    for (int k = 0; k < 5; ++k) Env->AddFunction(QStringLiteral("M%1").arg(k), QStringLiteral("0.5"));
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(50);
    auto Put = [&](int c, const QString& Expression, TExportType As, TXLNumFormat Format, const QString& Mask) {
      auto* E = new TQRExpr(Owner.get());
      E->SetParent(Detail);
      E->Size()->SetUnits(Native);
      E->Size()->SetLeft(c * 180);
      E->Size()->SetTop(5);
      E->Size()->SetWidth(170);
      E->SetXLColumn(c + 1);
      E->SetExpression(Expression);
      if (!Mask.isEmpty()) E->SetMask(Mask);
      E->SetExportAs(As);
      E->SetXLNumFormat(Format);
    };
    Put(0, QStringLiteral("FIO"), exptText, nfGeneral, QString());
    Put(1, QStringLiteral("DAT"), exptNumeric, nfDate1, QString());
    Put(2, QStringLiteral("QTY"), exptNumeric, nfInteger, QString());
    for (int k = 0; k < 5; ++k) Put(3 + k, QStringLiteral("M%1").arg(k), exptNumeric, nfDec2, QStringLiteral("#,##0.00"));
    Put(8, QStringLiteral("SHOP"), exptText, nfGeneral, QString());
    Put(9, QStringLiteral("REMARK"), exptText, nfGeneral, QString());
    R->OnNeedData = [this, Env](TObject*, bool& More) {
      More = Rec < Records;
      if (!More) return;
      if (Rec == 0) {
        // The run has prepared the constants: they are looked up once.
        Name = Env->GetConstant(QStringLiteral("FIO"));
        Date = Env->GetConstant(QStringLiteral("DAT"));
        Qty = Env->GetConstant(QStringLiteral("QTY"));
        Shop = Env->GetConstant(QStringLiteral("SHOP"));
        Note = Env->GetConstant(QStringLiteral("REMARK"));
        for (int k = 0; k < 5; ++k) Money[k] = Env->GetConstant(QStringLiteral("M%1").arg(k));
      }
      const TShopRow Row = ShopRow(++Rec);
      TQREvEnvironment::SetStringConstant(Name, QString::fromStdString(Row.Name));
      TQREvEnvironment::SetStringConstant(
          Date, QString::fromStdString(TwoDigits(Row.Day) + "." + TwoDigits(Row.Month) + "." + std::to_string(Row.Year)));
      TQREvEnvironment::SetIntegerConstant(Qty, Row.Qty);
      for (int k = 0; k < 5; ++k) TQREvEnvironment::SetFloatConstant(Money[k], Row.Money[k]);
      TQREvEnvironment::SetStringConstant(Shop, QString::fromStdString(Row.Shop));
      TQREvEnvironment::SetStringConstant(Note, QString::fromStdString(Row.Note));
    };
  }
};

QString FilterPath() { return QDir::tempPath() + QStringLiteral("/kez-bench-report.xlsx"); }
std::string ReferencePath() {
  return (QDir::tempPath() + QStringLiteral("/kez-bench-libxlsxwriter.xlsx")).toStdString();
}

bool ExportWithFilter(Int64 Rows) {
  QFile::remove(FilterPath());
  TBenchReport B(Rows);
  TQRXLSXDocumentFilter F(FilterPath());
  B.Export(&F);
  return QFile::exists(FilterPath());
}

void ExportWithoutFilter(Int64 Rows) {
  TBenchReport B(Rows);
  TQRExportFilter F;
  B.Export(&F);
}

bool ShopWithFilter(Int64 Rows) {
  QFile::remove(FilterPath());
  TShopReport B(Rows);
  TQRXLSXDocumentFilter F(FilterPath());
  B.R->ExportToFilter(&F);
  return QFile::exists(FilterPath());
}

// The shop's cells as the report writes them: texts, the date as a date serial with format 14, the count with
// format 1, the sums with format 2, no cell for an empty note.
bool ShopReference(Int64 Rows) {
  lxw_workbook_options Options = {};
  Options.constant_memory = LXW_TRUE;
  lxw_workbook* Book = workbook_new_opt(ReferencePath().c_str(), &Options);
  lxw_worksheet* Sheet = workbook_add_worksheet(Book, "Untitled Sheet");
  auto Look = [Book](int NumFormat) {
    lxw_format* F = workbook_add_format(Book);
    if (NumFormat) format_set_num_format_index(F, uint8_t(NumFormat));
    format_set_font_name(F, "Arial");
    format_set_font_size(F, 10);
    return F;
  };
  lxw_format *Text = Look(0), *Date = Look(14), *Count = Look(1), *Money = Look(2);
  for (Int64 r = 1; r <= Rows; ++r) {
    const TShopRow Row = ShopRow(r);
    const lxw_row_t y = lxw_row_t(r - 1);
    worksheet_write_string(Sheet, y, 1, Row.Name.c_str(), Text);
    lxw_datetime D = {Row.Year, uint8_t(Row.Month), uint8_t(Row.Day), 0, 0, 0};
    worksheet_write_datetime(Sheet, y, 2, &D, Date);
    worksheet_write_number(Sheet, y, 3, double(Row.Qty), Count);
    for (int k = 0; k < 5; ++k) worksheet_write_number(Sheet, y, lxw_col_t(4 + k), Row.Money[k], Money);
    worksheet_write_string(Sheet, y, 9, Row.Shop.c_str(), Text);
    if (!Row.Note.empty()) worksheet_write_string(Sheet, y, 10, Row.Note.c_str(), Text);
  }
  return workbook_close(Book) == LXW_NO_ERROR;
}

// The same cells as the report prints them: the text, and the numbers with format 2 ("0.00").
bool Reference(Int64 Rows) {
  lxw_workbook_options Options = {};
  Options.constant_memory = LXW_TRUE;
  lxw_workbook* Book = workbook_new_opt(ReferencePath().c_str(), &Options);
  lxw_worksheet* Sheet = workbook_add_worksheet(Book, "Untitled Sheet");
  lxw_format* Number = workbook_add_format(Book);
  format_set_num_format_index(Number, 2);
  format_set_font_name(Number, "Arial");
  format_set_font_size(Number, 10);
  lxw_format* Text = workbook_add_format(Book);
  format_set_font_name(Text, "Arial");
  format_set_font_size(Text, 10);
  for (Int64 r = 1; r <= Rows; ++r) {
    const std::string S = "Операция " + std::to_string(r);
    worksheet_write_string(Sheet, lxw_row_t(r - 1), 1, S.c_str(), Text);
    for (int c = 1; c < Cols; ++c)
      worksheet_write_number(Sheet, lxw_row_t(r - 1), lxw_col_t(c + 1), r * 10 + c + 0.25, Number);
  }
  return workbook_close(Book) == LXW_NO_ERROR;
}

template <class F>
double Seconds(F&& Run) {
  const auto T0 = Clock::now();
  Run();
  return std::chrono::duration<double>(Clock::now() - T0).count();
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.size() % 2 ? V[V.size() / 2] : (V[V.size() / 2 - 1] + V[V.size() / 2]) / 2;
}
double Spread(const std::vector<double>& V) {
  const auto [Lo, Hi] = std::minmax_element(V.begin(), V.end());
  return *Lo > 0 ? *Hi / *Lo : 0;
}

void BM_ReportToXlsx(benchmark::State& State) {
  const Int64 Rows = State.range(0);
  std::vector<double> Whole, Engine, Filter, Ref;
  for (auto _ : State) {
    bool Ok = true;
    Whole.push_back(Seconds([&] { Ok = ExportWithFilter(Rows) && Ok; }));
    Engine.push_back(Seconds([&] { ExportWithoutFilter(Rows); }));
    Ref.push_back(Seconds([&] { Ok = Reference(Rows) && Ok; }));
    Filter.push_back(Whole.back() - Engine.back());
    if (!Ok) State.SkipWithError("a workbook was not written");
  }
  State.counters["export_s"] = Median(Whole);
  State.counters["export_spread"] = Spread(Whole);
  State.counters["engine_s"] = Median(Engine);
  State.counters["filter_s"] = Median(Filter);
  State.counters["filter_spread"] = Spread(Filter);
  State.counters["libxlsxwriter_s"] = Median(Ref);
  State.counters["libxlsxwriter_spread"] = Spread(Ref);
  State.counters["ratio"] = Median(Filter) / Median(Ref);
  State.counters["run_ratio"] = Median(Whole) / Median(Ref);
}

void BM_PeakFilter(benchmark::State& State) {
  for (auto _ : State)
    if (!ExportWithFilter(State.range(0))) State.SkipWithError("the workbook was not written");
}
void BM_PeakEngine(benchmark::State& State) {
  for (auto _ : State) ExportWithoutFilter(State.range(0));
}
void BM_PeakReference(benchmark::State& State) {
  for (auto _ : State)
    if (!Reference(State.range(0))) State.SkipWithError("the workbook was not written");
}

}  // namespace

void BM_PeakShopFilter(benchmark::State& State) {
  for (auto _ : State)
    if (!ShopWithFilter(State.range(0))) State.SkipWithError("the workbook was not written");
}
void BM_PeakShopReference(benchmark::State& State) {
  for (auto _ : State)
    if (!ShopReference(State.range(0))) State.SkipWithError("the workbook was not written");
}

BENCHMARK(BM_ReportToXlsx)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(5);
BENCHMARK(BM_PeakFilter)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PeakEngine)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PeakReference)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PeakShopFilter)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PeakShopReference)->Arg(100000)->Unit(benchmark::kSecond)->Iterations(1);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // KEZ_BENCH_KEEP leaves the workbooks in the temporary folder, to look into them.
  if (qEnvironmentVariableIsEmpty("KEZ_BENCH_KEEP")) {
    QFile::remove(FilterPath());
    QFile::remove(QString::fromStdString(ReferencePath()));
  }
  return 0;
}
