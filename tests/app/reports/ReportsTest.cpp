// The reports window and the time sheet's printout against a database of their own: every report is run from
// its button as a user runs it, its preview pages read back (titles, group headings, totals) and its totals
// compared with the same sums in SQL; the printout goes to a PDF file read by pdftotext and the export to a
// workbook read by openpyxl.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <cmath>

#include "app/shared/ExcelWorkbook.h"
#include "app/main/KezErp.h"
#include "app/main/MainForm.h"
#include "app/reports/WorkersSummaryForm.h"
#include "app/reports/ProductKindsSummaryForm.h"
#include "app/timesheet/TimeSheetReport.h"
#include "app/reports/WorkersReport.h"
#include "app/reports/ProductsReport.h"
#include "app/reports/ReportsForm.h"
#include "app/timesheet/TimeSheetForm.h"
#include "app/reports/WorkersDetailReport.h"
#include "app/reports/ProductsDetailReport.h"
#include "app/reports/RequestsDetailReport.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/graphics/Metafile.h"
#include "framework/office/Excel.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/DateUtils.h"
#include "report/preview/QRPrev.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/app/reports/UserInput.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/office/XlsxCheck.h"
#include "tests/support/TestDriver.h"
#include "tests/common/TestTools.h"

namespace {

using AppDatabase::Sql;
const auto* const Env = AppDatabase::Register(
    "kez_reports", {.AfterLoad = {}, .Include = {}, .MainWindow = true, .DataFiles = {QStringLiteral("boundary.sql")}});

// The demo's shift output runs from 2 November to 11 December 2026.
const TDateTime November = EncodeDate(2026, 11, 1), December = EncodeDate(2026, 12, 1);

// One text of a page with where it stands.
struct TPageText {
  int Page;
  TMetafileText Text;
};

QString RunTool(const QString& Program, const QStringList& Args) {
  QProcess p;
  p.start(Program, Args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

// A report of the reports window: its button, layout, title, what its groups head with, the mask of its last
// grand total and that total in SQL.
struct TReportCase {
  const char* Name;
  TButton* TForm18::*Button;
  TReportLayoutForm** Layout;
  const char* Title;
  const char* GroupSql;  // the group headings, followed by FromShifts
  const char* Mask;
  const char* TotalSql;       // followed by FromShifts
  bool OnlyRequests = false;  // rows without a request are not in the report
};

// The shift records of [From, To) with their operation (o), item (ii), nomenclature (n) and worker (p).
QString FromShifts(TDateTime From, TDateTime To, int Kind = 0) {
  return QStringLiteral(
             " FROM accounts_dep.smena s JOIN mnf_operation.operation o ON o.id = s.o_id"
             " JOIN cmn_inventory_items.inventory_items ii ON ii.id = s.i_id"
             " LEFT JOIN cmn_inventory_items.nomenclature n ON n.id = ii.id_nom"
             " JOIN cmn_contractor.person p ON p.id = s.w_id"
             " WHERE s.data >= '%1' AND s.data < '%2' %3")
      .arg(FormatDateTime(QStringLiteral("yyyy-mm-dd"), From), FormatDateTime(QStringLiteral("yyyy-mm-dd"), To),
           Kind == 0 ? QString() : QStringLiteral("AND o.id_state = %1").arg(Kind - 1));
}

const TReportCase Cases[] = {
    {"workers", &TForm18::Button4, reinterpret_cast<TReportLayoutForm**>(&Form16), "   Отчет по рабочим за период с ",
     "SELECT DISTINCT p.s_caption", "#0.00", "SELECT coalesce(sum((s.kol_vo - s.brak) * s.cena), 0)"},
    {"products", &TForm18::Button2, reinterpret_cast<TReportLayoutForm**>(&Form17),
     "   Отчет по продукции за период с ", "SELECT DISTINCT ii.marka", "",
     "SELECT coalesce(sum(s.kol_vo - s.brak), 0)"},
    {"workers in detail", &TForm18::Button1, reinterpret_cast<TReportLayoutForm**>(&Form20),
     "   Детальный отчет по рабочим за период с ", "SELECT DISTINCT p.s_caption", "#0.00",
     "SELECT coalesce(sum((s.kol_vo - s.brak) * s.cena), 0)"},
    {"products in detail", &TForm18::Button3, reinterpret_cast<TReportLayoutForm**>(&Form21),
     "   Детальный отчет по продукции за период с ", "SELECT DISTINCT coalesce(n.s_caption, ii.marka)", "#0.00",
     "SELECT coalesce(sum((s.kol_vo - s.brak) * s.cena), 0)"},
    {"requests in detail", &TForm18::Button7, reinterpret_cast<TReportLayoutForm**>(&Form25),
     "   Детальный отчет по заявкам за период с ", "SELECT DISTINCT 'Заявка № ' || s.id_doc", "#0.00",
     "SELECT coalesce(sum((s.kol_vo - s.brak) * s.cena), 0)", true},
};

class ReportsTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_NE(Form18, nullptr);
    StartDriver(120);
  }

  // Shows the reports window as the main window's command does; Action runs while it is up.
  void InReportsWindow(const std::function<void()>& Action) {
    Driver->WhileModal([&] {
      Action();
      Driver->Click(Form18->Button5);  // "Выход"
    });
    Form18->ShowModal();
  }

  void SetForm(TDateTime From, TDateTime To, int Kind) {
    Form18->DTPicker1->SetValue(Variant(TDateTime(From.Val)));
    Form18->DTPicker2->SetValue(Variant(TDateTime(To.Val)));
    Form18->RadioGroup1->SetItemIndex(Kind);
  }

  // Runs Start (which previews Layout's report) and, once every page is made, reads the texts of every page,
  // runs InPreview on the preview window and closes it with its exit button.
  std::vector<TPageText> Preview(TReportLayoutForm* Layout, const std::function<void()>& Start,
                                 const std::function<void(TQRStandardPreview*)>& InPreview = {}) {
    std::vector<TPageText> texts;
    bool closed = false;
    std::function<void()> poll = [&] {
      // The preview of this run: an earlier test's preview may still wait, hidden, for its release.
      TQRStandardPreview* f = nullptr;
      for (Integer i = 0; Screen && i < Screen->CustomFormCount(); ++i)
        if (auto* c = dynamic_cast<TQRStandardPreview*>(Screen->CustomForms(i)); c && c->Visible()) f = c;
      if (!f || !f->Print->Enabled()) {
        Driver->Later(20, poll);
        return;
      }
      TQRPrinter* p = Layout->VadidOro1->QRPrinter();
      for (Integer n = 1; n <= p->PageCount(); ++n) {
        std::unique_ptr<TMetafile> m(p->GetPage(n));
        for (const TMetafileText& t : m->Texts()) texts.push_back({int(n), t});
      }
      if (InPreview) InPreview(f);
      Driver->Click(f->ExitButton);
      closed = true;
    };
    Driver->Later(20, poll);
    Start();
    EXPECT_TRUE(closed) << "the preview did not show";
    EXPECT_FALSE(Layout->ReportQuery()->Active()) << "the query is closed with the preview";
    return texts;
  }
};

QStringList Strings(const std::vector<TPageText>& Texts, int Page = 0) {
  QStringList s;
  for (const TPageText& t : Texts)
    if (Page == 0 || t.Page == Page) s << t.Text.Text.trimmed();
  return s;
}

int LastPage(const std::vector<TPageText>& Texts) {
  int n = 0;
  for (const TPageText& t : Texts) n = std::max(n, t.Page);
  return n;
}

double SqlNumber(const QString& Statement) { return Sql(Statement).toDouble(); }

// Every report of the window over November: the title with the period on page 1, a heading per group value,
// "Итого:" and the grand total on the last page equal to SQL's sum, and the page numbers.
TEST_F(ReportsTest, EveryReportPreviewsWithTitlesGroupsAndTotals) {
  InReportsWindow([&] {
    for (const TReportCase& c : Cases) {
      SCOPED_TRACE(c.Name);
      TReportLayoutForm* layout = *c.Layout;
      SetForm(November, December, 0);
      const std::vector<TPageText> texts = Preview(
          layout, [&] { Driver->Click(Form18->*c.Button); },
          [&](TQRStandardPreview* f) {
            // A picture of page 1, to look at.
            EXPECT_TRUE(
                Driver->SavePng(f, QDir::temp().filePath(QStringLiteral("kez_report_%1.png").arg(layout->Name()))));
          });
      const QStringList first = Strings(texts, 1), last = Strings(texts, LastPage(texts)), all = Strings(texts);
      EXPECT_TRUE(first.contains((QString::fromUtf8(c.Title) + QStringLiteral("01.11.2026 по 01.12.2026")).trimmed()))
          << first.join(u'|').toStdString();
      EXPECT_EQ(layout->QRLabel1->Caption(), QString::fromUtf8(c.Title) + QStringLiteral("01.11.2026 по 01.12.2026"));
      EXPECT_TRUE(last.contains(QStringLiteral("Итого:")));
      EXPECT_EQ(layout->VadidOro1->Page()->PaperSize(), A4);
      // A heading for every value of the group field.
      const QString where =
          FromShifts(November, December) + (c.OnlyRequests ? QStringLiteral(" AND s.id_doc IS NOT NULL") : QString());
      const QStringList groups = Sql(QString::fromUtf8(c.GroupSql) + where).split(u'\n', Qt::SkipEmptyParts);
      ASSERT_GT(groups.size(), 1);
      for (const QString& g : groups) EXPECT_TRUE(all.contains(g)) << g.toStdString();
      // The grand total as printed equals SQL's sum under the total's mask.
      const double total = SqlNumber(QString::fromUtf8(c.TotalSql) + where);
      const QString printed = QRFormatValue(TQREvResult::Double(total), QString::fromLatin1(c.Mask));
      EXPECT_TRUE(last.contains(printed)) << printed.toStdString() << " in " << last.join(u'|').toStdString();
      // Page numbers at the foot of every page.
      for (int p = 1; p <= LastPage(texts); ++p)
        EXPECT_TRUE(Strings(texts, p).contains(QString::number(p))) << "page " << p;
    }
  });
}

// A period whose first day is also its end selects nothing: every report still prints its title, "Итого:" with
// zero totals and the page number, on one page.
TEST_F(ReportsTest, EmptyPeriodPrintsTheFrame) {
  InReportsWindow([&] {
    for (const TReportCase& c : Cases) {
      SCOPED_TRACE(c.Name);
      SetForm(November, November, 0);
      const std::vector<TPageText> texts = Preview(*c.Layout, [&] { Driver->Click(Form18->*c.Button); });
      ASSERT_EQ(LastPage(texts), 1);
      const QStringList page = Strings(texts);
      EXPECT_TRUE(page.contains((QString::fromUtf8(c.Title) + QStringLiteral("01.11.2026 по 01.11.2026")).trimmed()));
      EXPECT_TRUE(page.contains(QStringLiteral("Итого:")));
      EXPECT_TRUE(page.contains(QRFormatValue(TQREvResult::Double(0), QString::fromLatin1(c.Mask))))
          << page.join(u'|').toStdString();
      EXPECT_TRUE(page.contains(QStringLiteral("1")));
    }
  });
}

// "Заготовки" limits the printed rows and totals to semi-finished products, "Готовая продукция" to finished
// ones, and "Все" shows every row again: the filter works on the query that the layout prints.
TEST_F(ReportsTest, ProductKindFilterAppliesToThePrintedRows) {
  const TReportCase& products = Cases[1];
  InReportsWindow([&] {
    for (int kind : {2, 1, 0}) {
      SCOPED_TRACE(kind);
      SetForm(November, December, kind);
      const QStringList all = Strings(Preview(Form17, [&] { Driver->Click(Form18->Button2); }));
      const int semi = all.count(QStringLiteral("Заготовки")),
                finished = all.count(QStringLiteral("Готовая продукция"));
      EXPECT_EQ(semi > 0, kind != 1);
      EXPECT_EQ(finished > 0, kind != 2);
      const double total = SqlNumber(QString::fromUtf8(products.TotalSql) + FromShifts(November, December, kind));
      EXPECT_TRUE(all.contains(QRFormatValue(TQREvResult::Double(total), QString())))
          << total << " in " << all.join(u'|').toStdString();
    }
  });
  EXPECT_FALSE(Form17->t_Report->Filtered());
}

// The printout goes through the preview's print dialog into a PDF file that pdftotext reads with the title,
// the group headings and the grand total.
TEST_F(ReportsTest, PrintsToPdf) {
  // Named per process: another run of these tests may be printing at the same time.
  const QString pdf =
      QDir::temp().filePath(QStringLiteral("kez_report_workers_%1.pdf").arg(QCoreApplication::applicationPid()));
  QFile::remove(pdf);
  const TReportCase& workers = Cases[2];
  InReportsWindow([&] {
    SetForm(November, December, 0);
    Preview(
        Form20, [&] { Driver->Click(Form18->Button1); },
        [&](TQRStandardPreview* f) {
          EXPECT_TRUE(Driver->SavePng(f, QDir::temp().filePath(QStringLiteral("kez_report_preview.png"))));
          UserInput::PrintPreviewToPdf(Driver.get(), f, pdf);
        });
  });
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).isEmpty());
  const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
  EXPECT_TRUE(text.contains(QStringLiteral("Детальный отчет по рабочим за период с 01.11.2026 по 01.12.2026")))
      << text.left(400).toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Итого:")));
  EXPECT_TRUE(text.contains(QStringLiteral("Итог:")));
  const QString where = FromShifts(November, December);
  for (const QString& fio : Sql(QStringLiteral("SELECT DISTINCT p.s_caption") + where).split(u'\n', Qt::SkipEmptyParts))
    EXPECT_TRUE(text.contains(fio)) << fio.toStdString();
  const double total = SqlNumber(QString::fromUtf8(workers.TotalSql) + where);
  EXPECT_TRUE(text.contains(QRFormatValue(TQREvResult::Double(total), QStringLiteral("#0.00"))));
  QFile::remove(pdf);
}

// The summary export of October, seeded with one product made unpainted, primed and in colour 7: three rows
// under the header, the operation kind with its colour, the mass and the good quantity; the button counts the
// sheet's rows. The same rows preview with " (грунт)" and " (RAL: 7)". An empty period exports the header alone.
TEST_F(ReportsTest, ExcelExportAndColours) {
  REQUIRE_TOOL(xlsx_check::HaveOpenpyxl(), "python3-openpyxl");
  Sql("INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, time, color) "
      "SELECT make_date(2026, 10, c.day), 1, 5, o.id_inventory_items, o.id, 2.5, 10, 1, 8, c.color "
      "FROM (SELECT min(id) AS id FROM mnf_operation.operation WHERE id_state = 1) m "
      "JOIN mnf_operation.operation o ON o.id = m.id, (VALUES (5, 0), (6, 1), (7, 7)) AS c(day, color)");
  const TDateTime october = EncodeDate(2026, 10, 1);
  const QStringList expected =
      Sql(QStringLiteral("SELECT ii.marka || '|' || ot.s_caption || '|' || trim_scale(ii.massa * 9) "
                         "FROM mnf_operation.operation o JOIN mnf_operation.operation_type ot ON ot.id = o.id_type "
                         "JOIN cmn_inventory_items.inventory_items ii ON ii.id = o.id_inventory_items "
                         "WHERE o.id = (SELECT min(id) FROM mnf_operation.operation WHERE id_state = 1)"))
          .split(u'|');
  ASSERT_EQ(expected.size(), 3);
  QTemporaryDir out;
  static OleVariant excel = CreateOleObject(QStringLiteral("Excel.Application"));
  excel.OlePropertySet(QStringLiteral("DefaultFilePath"), {out.path()});
  QStringList handed;
  Excel::SetDesktopOpener([&handed](const String& F) {
    handed << F;
    return true;
  });
  InReportsWindow([&] {
    SetForm(october, EncodeDate(2026, 10, 31), 2);
    Driver->ExpectMessageBox(QString(), QStringLiteral("Microsoft Excel"), IDOK);
    Driver->Click(Form18->Button6);
    EXPECT_EQ(Form18->Button6->Caption(), QStringLiteral("Excel (4 из 3)"));
    EXPECT_FALSE(Form18->XLS_Rep->Active());
    const QStringList texts = Strings(Preview(Form17, [&] { Driver->Click(Form18->Button2); }));
    EXPECT_TRUE(texts.contains(QStringLiteral("(грунт)"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("(RAL: 7)")));
    // Finished products only: nothing of the seeded rows.
    SetForm(october, EncodeDate(2026, 10, 31), 1);
    Driver->ExpectMessageBox(QString(), QStringLiteral("Microsoft Excel"), IDOK);
    Driver->Click(Form18->Button6);
    EXPECT_EQ(Form18->Button6->Caption(), QStringLiteral("Excel (0 из 0)"));
  });
  Excel::SetDesktopOpener({});
  ASSERT_EQ(handed.size(), 2);
  const xlsx_check::TBook b = xlsx_check::Read(handed[0]);
  ASSERT_TRUE(b.Ok) << b.Error.toStdString();
  auto at = [&](const QString& Ref) { return b.At(QStringLiteral("Лист1!") + Ref).Value; };
  EXPECT_EQ(QStringList({at("A1"), at("B1"), at("C1"), at("D1"), at("E1")}),
            QStringList({"Наименование", "Операция", "Вид продукции", "Коробки", "Кол-во"}));
  QStringList operations;
  for (int r = 2; r <= 4; ++r) {
    EXPECT_EQ(at(QStringLiteral("A%1").arg(r)), expected[0]);
    operations << at(QStringLiteral("B%1").arg(r));
    EXPECT_EQ(at(QStringLiteral("C%1").arg(r)), QStringLiteral("Заготовки"));
    EXPECT_EQ(at(QStringLiteral("D%1").arg(r)).toDouble(), expected[2].toDouble());
    EXPECT_EQ(at(QStringLiteral("E%1").arg(r)), QStringLiteral("9"));
  }
  operations.sort();
  EXPECT_EQ(operations, QStringList({expected[1], expected[1] + QStringLiteral(" (грунт)"),
                                     expected[1] + QStringLiteral(" (цвет: 7)")}));
  EXPECT_TRUE(at("A5").isEmpty());
  const xlsx_check::TBook empty = xlsx_check::Read(handed[1]);
  ASSERT_TRUE(empty.Ok) << empty.Error.toStdString();
  EXPECT_EQ(empty.At(QStringLiteral("Лист1!A1")).Value, QStringLiteral("Наименование"));
  EXPECT_TRUE(empty.At(QStringLiteral("Лист1!A2")).Value.isEmpty());
  Sql("DELETE FROM accounts_dep.smena WHERE data < DATE '2026-11-01'");
}

// The time sheet's "Печать": the month's hours per worker over all shifts on a landscape page, the month in the
// header, each worker's total equal to SQL's sum of the month.
TEST_F(ReportsTest, TimeSheetPrintout) {
  Form19->SelectMonth(11, 2026);
  Driver->WhileModal([&] {
    const std::vector<TPageText> texts = Preview(
        Form15, [&] { Driver->Click(Form19->Button6); },
        [&](TQRStandardPreview* f) {
          EXPECT_TRUE(Driver->SavePng(f, QDir::temp().filePath(QStringLiteral("kez_time_sheet_print.png"))));
        });
    const QStringList all = Strings(texts);
    EXPECT_TRUE(all.contains(QStringLiteral("Ноябрь 2026 г."))) << all.join(u'|').toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("Данные за:")));
    EXPECT_TRUE(all.contains(QStringLiteral("31")));
    EXPECT_TRUE(all.contains(QStringLiteral("Итого")));
    const QStringList rows =
        Sql("SELECT p.s_caption || '|' || "
            "sum(d1+d2+d3+d4+d5+d6+d7+d8+d9+d10+d11+d12+d13+d14+d15+d16+d17+d18+d19+d20+d21"
            "+d22+d23+d24+d25+d26+d27+d28+d29+d30+d31) FROM accounts_dep.h_tabel h JOIN cmn_contractor.person p "
            "ON p.id = h.w_id WHERE month = 11 AND year = 2026 GROUP BY p.id, p.s_caption ORDER BY p.s_caption, p.id")
            .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(rows.size(), 3);
    // The workers' lines top down, page by page: one per worker (two of one name are two lines), in the order of
    // ORDER BY name, then person; each with the name at the left and the month's total the rightmost text.
    QSet<QString> names;
    for (const QString& r : rows) names.insert(r.section(u'|', 0, 0));
    std::vector<const TPageText*> lines;
    for (const TPageText& t : texts)
      if (names.contains(t.Text.Text)) lines.push_back(&t);
    std::stable_sort(lines.begin(), lines.end(), [](const TPageText* a, const TPageText* b) {
      return std::make_pair(a->Page, a->Text.Position.Y) < std::make_pair(b->Page, b->Text.Position.Y);
    });
    ASSERT_EQ(lines.size(), size_t(rows.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
      const QString fio = rows[int(i)].section(u'|', 0, 0), total = rows[int(i)].section(u'|', 1);
      const TPageText* name = lines[i];
      EXPECT_EQ(name->Text.Text, fio) << "line " << i + 1;
      const TPageText* rightmost = name;
      for (const TPageText& t : texts)
        if (t.Page == name->Page && std::abs(t.Text.Position.Y - name->Text.Position.Y) < 5 &&
            t.Text.Position.X > rightmost->Text.Position.X)
          rightmost = &t;
      EXPECT_EQ(rightmost->Text.Text, total) << fio.toStdString();
    }
    EXPECT_EQ(Form15->VadidOro1->Page()->Orientation(), poLandscape);
    EXPECT_FALSE(Form15->H_Tabel->Active());
    Driver->Click(Form19->Button4);
  });
  Form19->ShowModal();
}

// The older summaries select into the data module's queries by the period and the product kind.
TEST_F(ReportsTest, OlderSummaryWindowsSelect) {
  for (int kind : {0, 2}) {
    for (TForm* f : {static_cast<TForm*>(Form12), static_cast<TForm*>(Form13)}) {
      auto* w = dynamic_cast<TForm12*>(f);
      auto* i = dynamic_cast<TForm13*>(f);
      (w ? w->DTPicker1 : i->DTPicker1)->SetValue(Variant(TDateTime(November.Val)));
      (w ? w->DTPicker2 : i->DTPicker2)->SetValue(Variant(TDateTime(December.Val)));
      (w ? w->RadioGroup1 : i->RadioGroup1)->SetItemIndex(kind);
      w ? w->Button1Click(w->Button1) : i->Button1Click(i->Button1);
      TADOQuery* q = w ? DataModule6->w_Report : DataModule6->i_Report;
      ASSERT_TRUE(q->Active());
      double kolvo = 0;
      for (q->First(); !q->Eof(); q->Next()) {
        if (kind == 2) {
          EXPECT_EQ(q->FieldByName(QStringLiteral("naimen"))->AsInteger(), 1);
        }
        kolvo += q->FieldByName(QStringLiteral("kolvo"))->AsFloat();
      }
      EXPECT_NEAR(kolvo, SqlNumber(QStringLiteral("SELECT sum(s.kol_vo)") + FromShifts(November, December, kind)),
                  1e-6);
      q->Close();
      q->SetFiltered(false);
    }
  }
}

// A picture of the reports window, to look at.
TEST_F(ReportsTest, PictureOfTheReportsWindow) {
  InReportsWindow([&] {
    SetForm(November, December, 0);
    EXPECT_TRUE(Driver->SavePng(Form18, QDir::temp().filePath(QStringLiteral("kez_reports_window.png"))));
  });
}

}  // namespace
