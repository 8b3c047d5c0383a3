// The reports with the largest figures a shop's records reach and long names: shift records of fourteen months
// (December 2030 to January 2032) whose defects fill the integer column, whose names carry «», Ø, ½ and quotes.
// Every report of the reports window and the time sheet's printout is run as a user runs it, in the window its
// preview opens with; every figure SQL computes must print whole (the pages' texts and the PDF through pdftotext),
// no two printed texts may run into each other, and every name prints whole. Pictures of the previews and PDF
// pages are left in the temporary folder to look at.
//
// The database is the one this program registers in ReportsTest.cpp; the rows are this file's own and go again
// after each test.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "app/timesheet/TimeSheetReport.h"
#include "app/reports/WorkersReport.h"
#include "app/reports/ProductsReport.h"
#include "app/reports/ReportsForm.h"
#include "app/timesheet/TimeSheetForm.h"
#include "app/reports/WorkersDetailReport.h"
#include "app/reports/ProductsDetailReport.h"
#include "app/reports/RequestsDetailReport.h"
#include "framework/graphics/Metafile.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/DateUtils.h"
#include "report/core/QRLabels.h"
#include "report/preview/QRPrev.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/app/reports/UserInput.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

using AppDatabase::Sql;

const TDateTime From = EncodeDate(2030, 12, 1), To = EncodeDate(2032, 2, 1);
const QString Period = QStringLiteral("01.12.2030 по 01.02.2032");

// Workers, products, operation kinds and nomenclature groups with long names; three requests; a shift record for
// each worker, operation and request, every one with the largest defect count the column holds (2147483647), the
// made quantity a little above it, a price of 99 999,99 and a bonus; the time sheet of January 2031 with 24 hours
// on every day of every shift.
const char* const Seed = R"sql(
DO $do$
DECLARE
  jp int; msm int; w int[]; t int[]; it int[]; ops int[]; docs int[]; pt int; k int := 0; wi int; oi int; di int;
BEGIN
  SELECT min(id) INTO jp FROM cmn_contractor.jur_person;
  SELECT min(id) INTO msm FROM cmn_msm.msm;
  INSERT INTO cmn_contractor.person (s_caption, s_second_name) VALUES
    ($n$Кржижановский-Преображенский Александр Вениаминович «Бригадир» ½ ставки$n$, 'kez-limits'),
    ($n$О'Коннор-Ø Пётр "Старший" Иванович$n$, 'kez-limits'),
    ($n$Ёлкина Анна$n$, 'kez-limits');
  SELECT array_agg(id ORDER BY id) INTO w FROM cmn_contractor.person WHERE s_second_name = 'kez-limits';
  WITH r AS (INSERT INTO mnf_operation.operation_type (s_caption, s_description) VALUES
    ($n$Окраска порошковая «RAL» Ø12 ½ "глянец" с сушкой в печи$n$, 'kez-limits'), ('Гибка', 'kez-limits')
    RETURNING id) SELECT array_agg(id ORDER BY id) INTO t FROM r;
  INSERT INTO cmn_inventory_items.nomenclature (s_caption) VALUES
    ($n$Шкафы «Север» Ø ½ "экспорт" для предприятий с особыми условиями поставки$n$);
  WITH r AS (INSERT INTO cmn_inventory_items.inventory_items (marka, id_nom, massa, id_type, id_msm) VALUES
    ($n$Шкаф электротехнический ШЭ-600 «Север» Ø40 ½ "усиленный" с монтажной панелью и замком$n$,
     currval(pg_get_serial_sequence('cmn_inventory_items.nomenclature', 'id')), 1.25, 1, msm),
    ('ЛП-200', NULL, 0.5, 2, msm),
    ($n$Кронштейн «Z» ½" Ø8$n$, NULL, 0.125, 1, msm)
    RETURNING id) SELECT array_agg(id ORDER BY id) INTO it FROM r;
  FOR i IN 1 .. 3 LOOP
    INSERT INTO mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) VALUES ('kez-limits', it[i], it[i])
      RETURNING id INTO pt;
    INSERT INTO mnf_operation.operation (id_proc_tech, orderby, id_type, id_state, price, id_inventory_items)
      VALUES (pt, 1, t[1], 0, 99999.99, it[i]), (pt, 2, t[2], 1, 99999.99, it[i]);
  END LOOP;
  SELECT array_agg(o.id ORDER BY o.id) INTO ops FROM mnf_operation.operation o
    JOIN mnf_proc_tech.proc_tech p ON p.id = o.id_proc_tech WHERE p.s_caption = 'kez-limits';
  WITH r AS (INSERT INTO mnf_app.app_doc (d_date, id_jur_person, id_person) VALUES
    ('2030-12-01', jp, w[1]), ('2031-06-01', jp, w[2]), ('2031-12-01', jp, w[3]) RETURNING id)
    SELECT array_agg(id ORDER BY id) INTO docs FROM r;
  FOREACH wi IN ARRAY w LOOP
    FOREACH oi IN ARRAY ops LOOP
      FOREACH di IN ARRAY docs LOOP
        k := k + 1;
        INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, time, color, id_doc)
        SELECT DATE '2030-12-01' + (k * 7) % 426, 1 + k % 4, wi, o.id_inventory_items, oi, 99999.99,
               2147483647 + 12345.5 + k, 2147483647, 12.5, 24, (ARRAY[0, 1, 9010])[1 + k % 3], di
        FROM mnf_operation.operation o WHERE o.id = oi;
      END LOOP;
    END LOOP;
    FOR s IN 1 .. 4 LOOP
      INSERT INTO accounts_dep.h_tabel (smena, w_id, month, year, d1, d2, d3, d4, d5, d6, d7, d8, d9, d10, d11, d12,
        d13, d14, d15, d16, d17, d18, d19, d20, d21, d22, d23, d24, d25, d26, d27, d28, d29, d30, d31)
      VALUES (s, wi, 1, 2031, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24, 24,
        24, 24, 24, 24, 24, 24, 24, 24, 24);
    END LOOP;
  END LOOP;
END
$do$;
)sql";

const char* const Unseed = R"sql(
DELETE FROM accounts_dep.smena WHERE data >= DATE '2030-12-01' AND data < DATE '2032-02-01';
DELETE FROM accounts_dep.h_tabel WHERE w_id IN (SELECT id FROM cmn_contractor.person WHERE s_second_name = 'kez-limits');
DELETE FROM mnf_app.app_doc WHERE id_person IN (SELECT id FROM cmn_contractor.person WHERE s_second_name = 'kez-limits');
CREATE TEMP TABLE kez_limits_items AS SELECT id_inventory_items id FROM mnf_proc_tech.proc_tech WHERE s_caption = 'kez-limits';
DELETE FROM mnf_proc_tech.proc_tech WHERE s_caption = 'kez-limits';
DELETE FROM cmn_inventory_items.nomenclature n WHERE n.id IN (SELECT ii.id_nom FROM cmn_inventory_items.inventory_items ii
  WHERE ii.id IN (SELECT id FROM kez_limits_items)) AND n.s_caption LIKE 'Шкафы «Север»%';
DELETE FROM cmn_inventory_items.inventory_items WHERE id IN (SELECT id FROM kez_limits_items);
DELETE FROM mnf_operation.operation_type WHERE s_description = 'kez-limits';
DELETE FROM cmn_contractor.person WHERE s_second_name = 'kez-limits';
)sql";

// The period's shift records with their operation (o), its kind (ot), item (ii), nomenclature group (n), worker (p)
// and request (d).
const QString Shifts = QStringLiteral(
    " FROM accounts_dep.smena s JOIN mnf_operation.operation o ON o.id = s.o_id"
    " JOIN mnf_operation.operation_type ot ON ot.id = o.id_type"
    " JOIN cmn_inventory_items.inventory_items ii ON ii.id = s.i_id"
    " LEFT JOIN cmn_inventory_items.nomenclature n ON n.id = ii.id_nom"
    " JOIN cmn_contractor.person p ON p.id = s.w_id"
    " LEFT JOIN mnf_doc.doc d ON d.id = s.id_doc"
    " WHERE s.data >= DATE '2030-12-01' AND s.data < DATE '2032-02-01'");

// One figure a report prints: a value from SQL under its mask (an empty mask: as the number it is).
struct TFigure {
  QString Value;
  QString Mask;
  bool Masked;
};

// The figures of a statement whose every column is a figure; Masks names each column's mask ("-": none).
void AddFigures(std::vector<TFigure>& Out, const QString& Statement, const QStringList& Masks) {
  for (const QString& line : Sql(Statement).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList cols = line.split(u'|');
    for (int i = 0; i < cols.size() && i < Masks.size(); ++i)
      Out.push_back({cols[i], Masks[i] == QLatin1String("-") ? QString() : Masks[i], Masks[i] != QLatin1String("-")});
  }
}

// A printed text read as a figure.
bool AsNumber(const QString& Text, double& Value) {
  static const QRegularExpression number(QStringLiteral("^-?[0-9]+(,[0-9]+)?$"));
  QString t = Text.trimmed();
  t.remove(QChar(0xA0));
  if (!number.match(t).hasMatch()) return false;
  bool ok = false;
  Value = t.replace(u',', u'.').toDouble(&ok);
  return ok;
}

// Each expected figure among the printed texts, each printed text standing for one figure at most; the figures not
// found.
QStringList Missing(const std::vector<TFigure>& Expected, const QStringList& Printed) {
  std::vector<bool> used(size_t(Printed.size()), false);
  QStringList missing;
  for (const TFigure& f : Expected) {
    const double want = f.Value.toDouble();
    const QString exact = f.Masked ? QRFormatValue(TQREvResult::Double(want), f.Mask) : QString();
    // The closest unused text within the tolerance: a figure of 805311010,31 must not take the text of its
    // neighbour 805311010,69 (a relative 1e-9 of it is 0.8).
    int best = -1;
    double bestDiff = 0;
    for (int i = 0; i < Printed.size(); ++i) {
      if (used[size_t(i)]) continue;
      double got = 0;
      if (f.Masked) {
        if (Printed[i].trimmed() != exact) continue;
      } else if (!AsNumber(Printed[i], got) || std::abs(got - want) > 1e-9 * std::max(1.0, std::abs(want))) {
        continue;
      }
      const double diff = f.Masked ? 0 : std::abs(got - want);
      if (best < 0 || diff < bestDiff) best = i, bestDiff = diff;
      if (diff == 0) break;
    }
    if (best >= 0)
      used[size_t(best)] = true;
    else
      missing << (f.Masked ? exact : f.Value);
  }
  return missing;
}

// The figures of each report, as SQL computes them (grouping sets: the lines, the subtotals, the grand totals).
std::vector<TFigure> WorkersFigures() {
  std::vector<TFigure> f;
  AddFigures(f,
             QStringLiteral("SELECT sum(s.kol_vo - s.brak), sum((s.kol_vo - s.brak) * s.cena)") + Shifts +
                 QStringLiteral(" GROUP BY GROUPING SETS ((p.s_caption, ii.marka, o.id_state, ot.s_caption, s.color),"
                                " (p.s_caption, ii.marka))"),
             {QStringLiteral("-"), QStringLiteral("#0.000")});
  AddFigures(f,
             QStringLiteral("SELECT sum((s.kol_vo - s.brak) * s.cena)") + Shifts +
                 QStringLiteral(" GROUP BY GROUPING SETS ((p.s_caption), ())"),
             {QStringLiteral("#0.00")});
  return f;
}

std::vector<TFigure> ProductsFigures() {
  std::vector<TFigure> f;
  const QString lines = QStringLiteral(
                            "WITH r AS (SELECT ii.marka, sum(s.kol_vo - s.brak) kolvo,"
                            " round(ii.massa * sum(s.kol_vo - s.brak), 2) mass") +
                        Shifts + QStringLiteral(" GROUP BY ii.marka, o.id_state, ot.s_caption, s.color, ii.massa) ");
  AddFigures(f, lines + QStringLiteral("SELECT mass, kolvo FROM r"), {QStringLiteral("#0.00"), QStringLiteral("-")});
  AddFigures(f, lines + QStringLiteral("SELECT sum(mass), sum(kolvo) FROM r GROUP BY marka"),
             {QStringLiteral("#0.00"), QStringLiteral("-")});
  AddFigures(f, lines + QStringLiteral("SELECT sum(mass), sum(kolvo) FROM r"),
             {QStringLiteral("#0"), QStringLiteral("-")});
  return f;
}

std::vector<TFigure> WorkersInDetailFigures() {
  std::vector<TFigure> f;
  const QString sums = QStringLiteral(
      "SELECT sum(s.brak), sum(s.kol_vo), sum((s.kol_vo - s.brak) * s.cena), sum(s.prize * (s.kol_vo - s.brak) * "
      "s.cena / 100)");
  AddFigures(
      f,
      sums + Shifts +
          QStringLiteral(
              " GROUP BY GROUPING SETS ((p.s_caption, ii.marka, ot.s_caption, o.id_state, s.color), (p.s_caption))"),
      {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("#0.00"), QStringLiteral("#0.00")});
  AddFigures(
      f,
      QStringLiteral("SELECT sum((s.kol_vo - s.brak) * s.cena) + sum(s.prize * (s.kol_vo - s.brak) * s.cena / 100)") +
          Shifts + QStringLiteral(" GROUP BY p.s_caption"),
      {QStringLiteral("#0.00")});
  AddFigures(f, QStringLiteral("SELECT sum(s.brak), sum(s.kol_vo), sum((s.kol_vo - s.brak) * s.cena)") + Shifts,
             {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("#0.00")});
  return f;
}

// The detailed reports by products (grouped by the nomenclature group) and by requests.
std::vector<TFigure> InDetailFigures(const QString& Group) {
  std::vector<TFigure> f;
  const QString lines =
      QStringLiteral(
          "WITH r AS (SELECT %1 grp, ii.id, sum(s.brak) brk, round(ii.massa * sum(s.kol_vo), 2) mass,"
          " sum(s.kol_vo) kolvo, sum((s.kol_vo - s.brak) * s.cena) summa")
          .arg(Group) +
      Shifts +
      QStringLiteral(
          " AND s.id_doc IS NOT NULL GROUP BY 1, ii.id, ii.marka, ot.s_caption, o.id_state, s.color, ii.massa) ");
  AddFigures(f, lines + QStringLiteral("SELECT brk, mass, kolvo, summa FROM r"),
             {QStringLiteral("-"), QStringLiteral("#0.00"), QStringLiteral("-"), QStringLiteral("#0.00")});
  AddFigures(f, lines + QStringLiteral("SELECT sum(brk), sum(mass), sum(kolvo), sum(summa) FROM r GROUP BY grp"),
             {QStringLiteral("-"), QStringLiteral("#0.00"), QStringLiteral("-"), QStringLiteral("#0.00")});
  AddFigures(f, lines + QStringLiteral("SELECT sum(brk), sum(mass), sum(kolvo), sum(summa) FROM r"),
             {QStringLiteral("-"), QStringLiteral("#0.00"), QStringLiteral("-"), QStringLiteral("#0.00")});
  return f;
}

std::vector<TFigure> TimeSheetFigures() {
  std::vector<TFigure> f;
  QStringList days, masks;
  for (int d = 1; d <= 31; ++d) days << QStringLiteral("sum(d%1)").arg(d);
  for (int d = 0; d <= 31; ++d) masks << QStringLiteral("-");
  AddFigures(f,
             QStringLiteral("SELECT %1, %2 FROM accounts_dep.h_tabel h JOIN cmn_contractor.person p ON p.id = h.w_id"
                            " WHERE month = 1 AND year = 2031 AND p.s_second_name = 'kez-limits' GROUP BY p.id")
                 .arg(days.join(u','), days.join(u'+')),
             masks);
  return f;
}

// One printed text with its box on the page.
struct TPrinted {
  int Page;
  QString Text;
  QRect Box;
};

std::vector<TPrinted> PrintedTexts(TQRPrinter* Printer) {
  std::vector<TPrinted> out;
  for (Integer n = 1; n <= Printer->PageCount(); ++n) {
    std::unique_ptr<TMetafile> m(Printer->GetPage(n));
    EnumEnhMetaFile(m->Data(), [&](const TEnhMetaRecord& r) {
      TMetafileText t;
      if (!MetafileRecordText(r, t) || t.Text.trimmed().isEmpty()) return true;
      auto i32 = [&](int o) { return *reinterpret_cast<const std::int32_t*>(r.Data + o); };
      out.push_back({int(n), t.Text, QRect(QPoint(i32(8), i32(12)), QPoint(i32(16), i32(20)))});
      return true;
    });
  }
  return out;
}

// Texts of one page that run into each other: their boxes overlap across (the boxes' upper and lower fifths, where
// lines of one text touch, aside).
QStringList Collisions(const std::vector<TPrinted>& Texts) {
  QStringList out;
  for (size_t i = 0; i < Texts.size(); ++i)
    for (size_t j = i + 1; j < Texts.size(); ++j) {
      if (Texts[i].Page != Texts[j].Page) continue;
      auto core = [](const QRect& r) { return r.adjusted(1, r.height() / 5, -1, -r.height() / 5); };
      if (core(Texts[i].Box).intersects(core(Texts[j].Box)))
        out << QStringLiteral("page %1: \"%2\" and \"%3\"").arg(Texts[i].Page).arg(Texts[i].Text, Texts[j].Text);
    }
  return out;
}

// A wrapped text's next line after the lines before it: a word goes on after a space, a hyphenated word without.
QString Rejoined(const QString& Before, const QString& Line) {
  const QString l = Line.simplified();
  return Before.isEmpty() ? l : Before.endsWith(u'-') ? Before + l : Before + u' ' + l;
}

QString RunTool(const QString& Program, const QStringList& Args) {
  QProcess p;
  p.start(Program, Args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportLimitsTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_NE(Form18, nullptr);
    Sql(QString::fromUtf8(Unseed));
    Sql(QString::fromUtf8(Seed));
    ASSERT_EQ(Sql(QStringLiteral("SELECT count(*)") + Shifts), QStringLiteral("54"));
    StartDriver(600);
  }
  void TearDown() override {
    TAppWindowTest::TearDown();
    if (TestEnv::HaveDatabase()) Sql(QString::fromUtf8(Unseed));
  }

  // Runs Start, which previews Layout; once every page is made: the window as it opened (a picture to look at),
  // the printed texts, and a PDF printed through the preview's print dialog, read back by pdftotext.
  struct TRun {
    std::vector<TPrinted> Texts;
    QString PdfText;
    TWindowState State = wsNormal;
    TQRZoomState Zoom = qrZoomToFit;
    Integer Width = 0, ZoomValue = 0;
  };
  TRun Run(TReportLayoutForm* Layout, const QString& Name, const std::function<void()>& Start) {
    TRun run;
    bool shown = false;
    const QString pdf =
        QDir::temp().filePath(QStringLiteral("kez_limits_%1_%2.pdf").arg(Name).arg(QCoreApplication::applicationPid()));
    QFile::remove(pdf);
    std::function<void()> poll = [&] {
      TQRStandardPreview* f = nullptr;
      for (Integer i = 0; Screen && i < Screen->CustomFormCount(); ++i)
        if (auto* p = dynamic_cast<TQRStandardPreview*>(Screen->CustomForms(i)); p && p->Visible()) f = p;
      if (!f || !f->Print->Enabled()) {
        Driver->Later(20, poll);
        return;
      }
      run.State = f->WindowState();
      run.Zoom = f->QRPreview->ZoomState();
      run.ZoomValue = f->QRPreview->Zoom();
      run.Width = f->Width();
      EXPECT_TRUE(Driver->SavePng(f, QDir::temp().filePath(QStringLiteral("kez_limits_%1.png").arg(Name))));
      run.Texts = PrintedTexts(Layout->VadidOro1->QRPrinter());
      UserInput::PrintPreviewToPdf(Driver.get(), f, pdf);
      Driver->Click(f->ExitButton);
      shown = true;
    };
    Driver->Later(20, poll);
    Start();
    EXPECT_TRUE(shown) << "the preview did not show";
    EXPECT_TRUE(QFile::exists(pdf));
    EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).isEmpty());
    run.PdfText = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    RunTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
             QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("2"), pdf,
             QDir::temp().filePath(QStringLiteral("kez_limits_%1_pdf").arg(Name))});
    QFile::remove(pdf);
    return run;
  }

  // What every run must show: the preview maximised at the page's width, every figure whole on the pages and in
  // the PDF, no texts that run into each other, every name whole.
  void Check(const TRun& R, const std::vector<TFigure>& Figures, const QStringList& Names) {
    EXPECT_EQ(R.State, wsMaximized);
    EXPECT_EQ(R.Zoom, qrZoomToWidth);
    EXPECT_GE(R.Width, Screen->Width() * 9 / 10) << "the window across the screen";
    ASSERT_FALSE(R.Texts.empty());
    ASSERT_FALSE(Figures.empty());
    QStringList printed;
    for (const TPrinted& t : R.Texts) printed << t.Text;
    const QStringList missing = Missing(Figures, printed);
    EXPECT_TRUE(missing.isEmpty()) << "not printed whole: " << missing.join(u' ').toStdString()
                                   << "\nprinted: " << printed.join(u'|').left(3000).toStdString();
    const QStringList collisions = Collisions(R.Texts);
    EXPECT_TRUE(collisions.isEmpty()) << collisions.join(u'\n').left(3000).toStdString();
    // The PDF's words: each figure a word of its own.
    const QStringList words = R.PdfText.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const QStringList missingInPdf = Missing(Figures, words);
    EXPECT_TRUE(missingInPdf.isEmpty()) << "not in the PDF whole: " << missingInPdf.join(u' ').toStdString();
    // Names, their wrapped lines joined again, on the pages and in the PDF.
    QString pages, file;
    for (const TPrinted& t : R.Texts) pages = Rejoined(pages, t.Text);
    for (const QString& line : R.PdfText.split(u'\n', Qt::SkipEmptyParts)) file = Rejoined(file, line);
    for (const QString& n : Names) {
      EXPECT_TRUE(pages.contains(n)) << n.toStdString();
      EXPECT_TRUE(file.contains(n)) << n.toStdString() << " in " << R.PdfText.left(800).toStdString();
    }
  }

  TRun RunReport(TReportLayoutForm* Layout, TButton* TForm18::*Button, const QString& Name) {
    TRun run;
    Driver->WhileModal([&] {
      Form18->DTPicker1->SetValue(Variant(TDateTime(From.Val)));
      Form18->DTPicker2->SetValue(Variant(TDateTime(To.Val)));
      Form18->RadioGroup1->SetItemIndex(0);
      run = Run(Layout, Name, [&] { Driver->Click(Form18->*Button); });
      Driver->Click(Form18->Button5);  // "Выход"
    });
    Form18->ShowModal();
    return run;
  }
};

QStringList SqlList(const QString& Statement) { return Sql(Statement).split(u'\n', Qt::SkipEmptyParts); }

QStringList WorkerNames() {
  return SqlList(QStringLiteral("SELECT s_caption FROM cmn_contractor.person WHERE s_second_name = 'kez-limits'"));
}
QStringList ProductNames() { return SqlList(QStringLiteral("SELECT DISTINCT ii.marka") + Shifts); }
QStringList OperationNames() { return SqlList(QStringLiteral("SELECT DISTINCT ot.s_caption") + Shifts); }

TEST_F(ReportLimitsTest, Workers) {
  const TRun r = RunReport(Form16, &TForm18::Button4, QStringLiteral("workers"));
  Check(r, WorkersFigures(), WorkerNames() + ProductNames() + OperationNames());
}

TEST_F(ReportLimitsTest, Products) {
  const TRun r = RunReport(Form17, &TForm18::Button2, QStringLiteral("products"));
  Check(r, ProductsFigures(), ProductNames() + OperationNames());
}

TEST_F(ReportLimitsTest, WorkersInDetail) {
  const TRun r = RunReport(Form20, &TForm18::Button1, QStringLiteral("workers_in_detail"));
  Check(r, WorkersInDetailFigures(), WorkerNames() + ProductNames() + OperationNames());
}

TEST_F(ReportLimitsTest, ProductsInDetail) {
  const TRun r = RunReport(Form21, &TForm18::Button3, QStringLiteral("products_in_detail"));
  Check(r, InDetailFigures(QStringLiteral("coalesce(n.s_caption, ii.marka)")),
        ProductNames() + OperationNames() + SqlList(QStringLiteral("SELECT DISTINCT n.s_caption") + Shifts));
}

// The requests report: each request headed "Заявка №" and its number, the mass under "Коробки", money with two
// decimals.
TEST_F(ReportLimitsTest, RequestsInDetail) {
  const TRun r = RunReport(Form25, &TForm18::Button7, QStringLiteral("requests_in_detail"));
  QStringList headings;
  for (const QString& n : SqlList(QStringLiteral("SELECT DISTINCT d.s_number") + Shifts))
    headings << QStringLiteral("Заявка № ") + n;
  Check(r, InDetailFigures(QStringLiteral("d.s_number")), ProductNames() + OperationNames() + headings);
  QStringList printed;
  for (const TPrinted& t : r.Texts) printed << t.Text;
  EXPECT_TRUE(printed.contains(QStringLiteral("Коробки")));
  EXPECT_FALSE(printed.contains(QStringLiteral("Номенкл.")));
  // The product's name prints once per line: in its own column, not again under a figures' heading.
  const QString shelf = QStringLiteral("ЛП-200");
  EXPECT_EQ(printed.count(shelf),
            int(SqlList(QStringLiteral("SELECT DISTINCT d.s_number, ot.s_caption, o.id_state, s.color") + Shifts +
                        QStringLiteral(" AND ii.marka = 'ЛП-200'"))
                    .size()));
  static const QRegularExpression threeDecimals(QStringLiteral("^[0-9]+,[0-9]{3}$"));
  for (const QString& p : printed) EXPECT_FALSE(threeDecimals.match(p).hasMatch()) << p.toStdString();
}

// The time sheet's printout of January 2031: every day's hours and each worker's total over all shifts, the long
// names whole, and the heading saying what the hours include (overtime, which no page of the window shows).
TEST_F(ReportLimitsTest, TimeSheet) {
  TRun r;
  Driver->WhileModal([&] {
    Form19->SelectMonth(1, 2031);
    r = Run(Form15, QStringLiteral("time_sheet"), [&] { Driver->Click(Form19->Button6); });
    Driver->Click(Form19->Button4);
  });
  Form19->ShowModal();
  Check(r, TimeSheetFigures(), WorkerNames());
  QStringList printed;
  for (const TPrinted& t : r.Texts) printed << t.Text;
  EXPECT_TRUE(printed.contains(QStringLiteral("Часы всех смен: №1, №2, №3 и сверхурочные (смена №4)")))
      << printed.join(u'|').left(600).toStdString();
}

}  // namespace
