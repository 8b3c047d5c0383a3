// Every text of every report of the reports window against the shift records in SQL: each report is run from its
// button over November, over a leap February and over the quarter around it (with the boundary data's records), every
// page of its preview read back in print order and matched with what SQL computes over the current tables (headings,
// the detail lines with every figure, the subtotals and the grand totals); a name must print whole, also when it wraps
// within its column. The same report printed to a PDF file passes qpdf and pdftotext reads every product name whole.
// Pictures of the preview and of the PDF's first page are left in the temporary folder to look at.
//
// The database is the one this program registers in ReportsTest.cpp.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cmath>
#include <list>
#include <map>
#include <set>

#include "app/reports/WorkersReport.h"
#include "app/reports/ProductsReport.h"
#include "app/reports/ReportsForm.h"
#include "app/reports/WorkersDetailReport.h"
#include "app/reports/ProductsDetailReport.h"
#include "app/reports/RequestsDetailReport.h"
#include "framework/graphics/Metafile.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/preview/QRPrev.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/app/reports/UserInput.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {

using AppDatabase::Sql;

// One expected text: a name (whole, though it may print as several wrapped lines), a fixed text, or a figure
// (exactly as its mask writes it, or as a number when the layout gives no mask).
struct TCell {
  enum TKind { Name, Text, Number } Kind;
  QString Value;
  QString Mask;
  bool Masked = false;
};
TCell NameCell(const QString& V) { return {TCell::Name, V, {}}; }
TCell TextCell(const QString& V) { return {TCell::Text, V, {}}; }
TCell Figure(const QString& V) { return {TCell::Number, V, {}}; }
TCell Figure(const QString& V, const char* Mask) { return {TCell::Number, V, QString::fromLatin1(Mask), true}; }

// A group of the report (its heading, its lines or inner groups, its footer) or a detail line (a heading alone).
// The kids print in the order of their Rank, the place the report's ORDER BY gives them among their siblings
// (computed by the server over the same rows, with the database's collation); kids of one rank, which the
// report's order does not tell apart, print in any order among themselves.
struct TBlock {
  std::vector<TCell> Head;
  std::list<TBlock> Kids;  // a list: the blocks are addressed while their parents grow
  std::vector<TCell> Foot;
  long long Rank = 0;
};

// A name's next wrapped line after the lines before it: a word goes on after a space, a hyphenated word without.
QString Rejoined(const QString& Before, const QString& Line) {
  const QString l = Line.simplified();
  return Before.isEmpty() ? l : Before.endsWith(u'-') ? Before + l : Before + u' ' + l;
}

// Matches the printed texts, in print order, against the expected report.
class TMatcher {
 public:
  // Printed: the texts of every page, in print order; PageStarts: where each page after the first begins.
  TMatcher(const QStringList& Printed, std::set<int> PageStarts) : S(Printed), Starts(std::move(PageStarts)) {}

  // Whether a name broken by a page's end is still waiting for its rest.
  bool Pending() const { return !PendWant.isEmpty(); }

  bool Block(const TBlock& B, int& Pos) {
    int p = Pos;
    if (!Cells(B.Head, p)) return false;
    std::vector<const TBlock*> left;
    for (const TBlock& k : B.Kids) left.push_back(&k);
    while (!left.empty()) {
      // Only a kid of the lowest rank still to print may come next.
      long long lowest = left.front()->Rank;
      for (const TBlock* k : left) lowest = std::min(lowest, k->Rank);
      auto next = left.begin();
      int q = p;
      const QString keptGot = PendGot, keptWant = PendWant;
      for (; next != left.end(); ++next) {
        if ((*next)->Rank == lowest && Block(**next, q = p)) break;
        PendGot = keptGot;
        PendWant = keptWant;
      }
      if (next == left.end()) return false;
      left.erase(next);
      p = q;
    }
    if (!Cells(B.Foot, p) || !Resume(p)) return false;
    Pos = p;
    return true;
  }

  // At the top of a page, the rest of a name the page's end broke off.
  bool Resume(int& Pos) {
    if (PendWant.isEmpty() || !Starts.count(Pos)) return true;
    QString got = PendGot;
    while (Pos < S.size()) {
      got = Rejoined(got, S[Pos++]);
      if (got == PendWant) {
        PendWant.clear();
        return true;
      }
      if (!PendWant.startsWith(got)) return false;
    }
    return false;
  }

  // Where the match went furthest, with the texts around it.
  QString Failure() const {
    return QStringLiteral("at text %1: expected \"%2\" near: %3")
        .arg(Furthest)
        .arg(FurthestExpected, S.mid(std::max(0, Furthest - 6), 14).join(u'|'));
  }

 private:
  bool Cells(const std::vector<TCell>& Cells, int& Pos) {
    for (const TCell& c : Cells) {
      if (!Resume(Pos)) return false;
      if (c.Kind != TCell::Number && c.Value.trimmed().isEmpty()) continue;  // a blank text prints nothing
      if (Pos > Furthest || (Pos == Furthest && FurthestExpected.isEmpty())) {
        Furthest = Pos;
        FurthestExpected = c.Value;
      }
      if (Pos >= S.size()) return false;
      switch (c.Kind) {
        case TCell::Name: {
          // The wrapped lines of a name follow one another and break only between words or after a hyphen.
          const QString want = c.Value.simplified();
          QString got;
          while (Pos < S.size()) {
            got = Rejoined(got, S[Pos++]);
            if (got == want) break;
            if (!want.startsWith(got)) return false;
            // A band that does not fit the rest of the page prints the lines that fit, its other cells, and the
            // name's further lines at the top of the next page.
            if (PendWant.isEmpty() && (Pos >= S.size() || !want.startsWith(Rejoined(got, S[Pos])))) {
              PendGot = got;
              PendWant = want;
              got = want;
              break;
            }
          }
          if (got != want) return false;
          break;
        }
        case TCell::Text:
          if (S[Pos++] != c.Value.trimmed()) return false;
          break;
        case TCell::Number: {
          const QString printed = S[Pos++];
          const double want = c.Value.toDouble();
          if (c.Masked) {
            if (printed != QRFormatValue(TQREvResult::Double(want), c.Mask)) return false;
          } else {
            bool ok = false;
            const double got = QString(printed).remove(u' ').remove(QChar(0xA0)).replace(u',', u'.').toDouble(&ok);
            if (!ok || std::abs(got - want) > 1e-6 * std::max(1.0, std::abs(want))) return false;
          }
          break;
        }
      }
    }
    return true;
  }

  const QStringList& S;
  const std::set<int> Starts;
  QString PendGot, PendWant;
  int Furthest = 0;
  QString FurthestExpected;
};

// Rows of a statement, fields split at '|'.
std::vector<QStringList> Rows(const QString& Statement) {
  std::vector<QStringList> rows;
  for (const QString& line : Sql(Statement).split(u'\n', Qt::SkipEmptyParts)) rows.push_back(line.split(u'|'));
  return rows;
}

// A period of the reports window: "с" From (included) "по" To (not included). The demo's November, the default
// period (the previous calendar month) with the boundary data's records on its first and last day and on the days
// around it; February 2028 from its first day to its leap day, with the largest quantity a record holds; the first
// quarter of 2028 around it, whose figures under "Коробки" add up to whole numbers (85040 in the report by products
// in detail), which a figure printed without its decimals would pass for.
struct TPeriod {
  const char* Name;
  QDate From, To;
  QString Text() const { return From.toString(u"dd.MM.yyyy") + QStringLiteral(" по ") + To.toString(u"dd.MM.yyyy"); }
  QString Sql() const {
    return QStringLiteral(" WHERE s.data >= DATE '%1' AND s.data < DATE '%2'")
        .arg(From.toString(Qt::ISODate), To.toString(Qt::ISODate));
  }
};
const TPeriod Periods[] = {{"november", QDate(2026, 11, 1), QDate(2026, 12, 1)},
                           {"leap_february", QDate(2028, 2, 1), QDate(2028, 3, 1)},
                           {"first_quarter_2028", QDate(2028, 1, 1), QDate(2028, 4, 1)}};
// The period the expected reports are computed for.
TPeriod Current = Periods[0];
QString PeriodText() { return Current.Text(); }

// The shift records of the period with their operation (o, its type ot, its state the product kind), their item
// (ii), its nomenclature group (n) and what Join adds.
QString Shifts(const QString& Join = QString()) {
  return QStringLiteral(
             " FROM accounts_dep.smena s JOIN mnf_operation.operation o ON o.id = s.o_id"
             " JOIN mnf_operation.operation_type ot ON ot.id = o.id_type"
             " JOIN cmn_inventory_items.inventory_items ii ON ii.id = s.i_id"
             " LEFT JOIN cmn_inventory_items.nomenclature n ON n.id = ii.id_nom") +
         Join + Current.Sql();
}
// The worker, by the person's number as the older statements join it.
const QString ByWorker = QStringLiteral(" JOIN cmn_contractor.person p ON p.s_code::integer = s.w_id");

QString Kind(const QString& State) {
  return State == QLatin1String("0") ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
}
QString Colour(const QString& Code) {
  const int c = Code.toInt();
  return c == 0 ? QString() : c == 1 ? QStringLiteral("(грунт)") : QStringLiteral("(RAL: %1)").arg(c);
}

// A block of Root under the keys (created in first-seen order), of the rank Rank among its siblings.
TBlock& Under(std::map<QString, TBlock*>& Index, TBlock& Parent, const QString& Key, const TCell& Heading,
              const QString& Rank) {
  TBlock*& b = Index[Key];
  if (!b) {
    Parent.Kids.push_back({{Heading}, {}, {}, Rank.toLongLong()});
    b = &Parent.Kids.back();
  }
  return *b;
}
// A detail line of the rank Rank.
TBlock Line(std::vector<TCell> Cells, const QString& Rank = QString()) {
  return {std::move(Cells), {}, {}, Rank.toLongLong()};
}

// The statements below group by grouping sets: the detail lines (grouping 0) and each level's totals, so that
// every figure, the subtotals and grand totals included, is psql's own.

// "Отчет по рабочим": worker > product > lines of kind, operation, colour, good quantity and sum.
TBlock Workers() {
  TBlock root{{TextCell(QStringLiteral("Отчет по рабочим за период с ") + PeriodText())}, {}, {}};
  const auto rows = Rows(
      QStringLiteral("SELECT grouping(p.s_caption, ii.marka, o.id_state, ot.s_caption, s.color), p.s_caption, "
                     "ii.marka, o.id_state,"
                     " ot.s_caption, s.color, sum(s.kol_vo - s.brak), sum((s.kol_vo - s.brak) * s.cena),"
                     " dense_rank() OVER (ORDER BY p.s_caption, p.id), dense_rank() OVER (ORDER BY ii.marka), p.id,"
                     " dense_rank() OVER (ORDER BY ot.s_caption, o.id_state, s.color)") +
      Shifts(ByWorker) +
      QStringLiteral(" GROUP BY GROUPING SETS ((p.id, p.s_caption, ii.marka, o.id_state, ot.s_caption, s.color),"
                     " (p.id, p.s_caption, ii.marka), (p.id, p.s_caption), ()) ORDER BY 1"));
  std::map<QString, TBlock*> workers, products;
  for (const QStringList& r : rows) {
    const int g = r[0].toInt();
    if (g == 31) {
      root.Foot = {TextCell(QStringLiteral("Итого:")), Figure(r[7], "#0.00")};
      continue;
    }
    // Each worker on his own (namesakes apart), by name; their products by name; a product's lines by operation,
    // kind and colour.
    TBlock& w = Under(workers, root, r[10], NameCell(r[1]), r[8]);
    if (g == 15) {
      w.Foot = {Figure(r[7], "#0.00")};
      continue;
    }
    TBlock& p = Under(products, w, r[10] + u'\x1f' + r[2], NameCell(r[2]), r[9]);
    if (g == 7) {
      p.Foot = {Figure(r[6]), Figure(r[7], "#0.000")};
      continue;
    }
    p.Kids.push_back(Line(
        {TextCell(Kind(r[3])), NameCell(r[4]), TextCell(Colour(r[5])), Figure(r[6]), Figure(r[7], "#0.000")}, r[11]));
  }
  return root;
}

// "Отчет по продукции": product > lines of kind, operation, colour, mass and good quantity.
TBlock Products() {
  TBlock root{{TextCell(QStringLiteral("Отчет по продукции за период с ") + PeriodText()),
               TextCell(QStringLiteral("Коробки")), TextCell(QStringLiteral("Количество"))},
              {},
              {}};
  const auto rows = Rows(
      QStringLiteral(
          "WITH r AS (SELECT ii.marka, o.id_state, ot.s_caption, s.color, ii.massa, sum(s.kol_vo - s.brak) kolvo,"
          " round(ii.massa * sum(s.kol_vo - s.brak), 2) mass") +
      Shifts() +
      QStringLiteral(" GROUP BY ii.marka, o.id_state, ot.s_caption, s.color, ii.massa)"
                     " SELECT grouping(marka, id_state, s_caption, color, massa), marka, id_state, s_caption, color,"
                     " sum(mass), sum(kolvo), dense_rank() OVER (ORDER BY marka),"
                     " dense_rank() OVER (ORDER BY s_caption, id_state, color, massa) FROM r"
                     " GROUP BY GROUPING SETS ((marka, id_state, s_caption, color, massa), (marka), ()) ORDER BY 1"));
  std::map<QString, TBlock*> products;
  for (const QStringList& r : rows) {
    const int g = r[0].toInt();
    if (g == 31) {
      root.Foot = {TextCell(QStringLiteral("Итого:")), Figure(r[5], "#0"), Figure(r[6])};
      continue;
    }
    // Products by name; a product's lines by operation, kind, colour and the item's mass.
    TBlock& p = Under(products, root, r[1], NameCell(r[1]), r[7]);
    if (g == 15) {
      p.Foot = {Figure(r[5], "#0.00"), Figure(r[6])};
      continue;
    }
    p.Kids.push_back(Line(
        {TextCell(Kind(r[2])), NameCell(r[3]), TextCell(Colour(r[4])), Figure(r[5], "#0.00"), Figure(r[6])}, r[8]));
  }
  return root;
}

// "Детальный отчет по рабочим": worker > lines of product, operation, colour code, kind, defects, quantity made,
// sum of the good quantity and bonus; each worker's footer adds sum and bonus after "Итог:".
TBlock WorkersInDetail() {
  TBlock root{{TextCell(QStringLiteral("Детальный отчет по рабочим за период с ") + PeriodText()),
               TextCell(QStringLiteral("Брак")), TextCell(QStringLiteral("Количество")),
               TextCell(QStringLiteral("Сумма")), TextCell(QStringLiteral("Премия"))},
              {},
              {}};
  const auto rows =
      Rows(QStringLiteral(
               "SELECT grouping(p.s_caption, ii.marka, ot.s_caption, o.id_state, s.color), p.s_caption, ii.marka,"
               " ot.s_caption, o.id_state, s.color, sum(s.brak), sum(s.kol_vo), sum((s.kol_vo - s.brak) * s.cena),"
               " sum(s.prize * (s.kol_vo - s.brak) * s.cena / 100),"
               " sum((s.kol_vo - s.brak) * s.cena) + sum(s.prize * (s.kol_vo - s.brak) * s.cena / 100),"
               " dense_rank() OVER (ORDER BY p.s_caption, p.id),"
               " dense_rank() OVER (ORDER BY ii.marka, ot.s_caption, o.id_state, s.color), p.id") +
           Shifts(ByWorker) +
           QStringLiteral(" GROUP BY GROUPING SETS ((p.id, p.s_caption, ii.marka, ot.s_caption, o.id_state, s.color),"
                          " (p.id, p.s_caption), ()) ORDER BY 1"));
  std::map<QString, TBlock*> workers;
  for (const QStringList& r : rows) {
    const int g = r[0].toInt();
    if (g == 31) {
      root.Foot = {TextCell(QStringLiteral("Итого:")), Figure(r[6]), Figure(r[7]), Figure(r[8], "#0.00")};
      continue;
    }
    // Each worker on his own (namesakes apart), by name; their lines by product, operation, kind and colour.
    TBlock& w = Under(workers, root, r[13], NameCell(r[1]), r[11]);
    if (g == 15) {
      w.Foot = {Figure(r[6]),
                Figure(r[7]),
                Figure(r[8], "#0.00"),
                Figure(r[9], "#0.00"),
                TextCell(QStringLiteral("Итог:")),
                Figure(r[10], "#0.00")};
      continue;
    }
    w.Kids.push_back(Line({NameCell(r[2]), NameCell(r[3]), Figure(r[5]), TextCell(Kind(r[4])), Figure(r[6]),
                           Figure(r[7]), Figure(r[8], "#0.00"), Figure(r[9], "#0.00")},
                          r[12]));
  }
  return root;
}

// The two detailed reports by products and by requests: a group (the nomenclature group, or "Заявка №" and the
// request's number) > lines of product, operation, colour code, kind, defects, mass, quantity made and sum, in the
// order of product, operation, kind and then Last (what tells apart lines alike in those).
TBlock InDetail(const QString& Title, const QString& Group, const QString& Join, bool ByRequest, const QString& Last) {
  TBlock root{{TextCell(Title + PeriodText()), TextCell(QStringLiteral("Брак")), TextCell(QStringLiteral("Коробки")),
               TextCell(QStringLiteral("Кол-во")), TextCell(QStringLiteral("Сумма"))},
              {},
              {}};
  const auto rows = Rows(
      QStringLiteral(
          "WITH r AS (SELECT %1 grp, ii.id, ii.marka, ot.s_caption, o.id_state, s.color, ii.massa, sum(s.brak) brk,"
          " round(ii.massa * sum(s.kol_vo), 2) mass, sum(s.kol_vo) kolvo, sum((s.kol_vo - s.brak) * s.cena) summa")
          .arg(Group) +
      Shifts(Join) +
      QStringLiteral(
          " GROUP BY 1, ii.id, ii.marka, ot.s_caption, o.id_state, s.color)"
          " SELECT grouping(grp, id, marka, s_caption, id_state, color), grp, marka, s_caption, id_state, color,"
          " sum(brk), sum(mass), sum(kolvo), sum(summa), dense_rank() OVER (ORDER BY grp),"
          " dense_rank() OVER (ORDER BY marka, s_caption, id_state, %1) FROM r"
          " GROUP BY GROUPING SETS ((grp, id, marka, s_caption, id_state, color, massa), (grp), ()) ORDER BY 1")
          .arg(Last));
  std::map<QString, TBlock*> groups;
  for (const QStringList& r : rows) {
    const int g = r[0].toInt();
    if (g == 63) {
      root.Foot = {TextCell(QStringLiteral("Итого:")), Figure(r[6]), Figure(r[7], "#0.00"), Figure(r[8]),
                   Figure(r[9], "#0.00")};
      continue;
    }
    // Groups by their text; their lines by product, operation, kind and Last.
    TBlock& b = Under(groups, root, r[1], NameCell(ByRequest ? QStringLiteral("Заявка № ") + r[1] : r[1]), r[10]);
    if (g == 31) {
      b.Foot = {Figure(r[6]), Figure(r[7], "#0.00"), Figure(r[8]), Figure(r[9], "#0.00")};
      continue;
    }
    b.Kids.push_back(Line({NameCell(r[2]), NameCell(r[3]), Figure(r[5]), TextCell(Kind(r[4])), Figure(r[6]),
                           Figure(r[7], "#0.00"), Figure(r[8]), Figure(r[9], "#0.00")},
                          r[11]));
  }
  return root;
}

struct TFiguresCase {
  const char* Name;
  TButton* TForm18::*Button;
  TReportLayoutForm** Layout;
  std::function<TBlock()> Expected;
};

const TFiguresCase Cases[] = {
    {"workers", &TForm18::Button4, reinterpret_cast<TReportLayoutForm**>(&Form16), Workers},
    {"products", &TForm18::Button2, reinterpret_cast<TReportLayoutForm**>(&Form17), Products},
    {"workers_in_detail", &TForm18::Button1, reinterpret_cast<TReportLayoutForm**>(&Form20), WorkersInDetail},
    {"products_in_detail", &TForm18::Button3, reinterpret_cast<TReportLayoutForm**>(&Form21),
     [] {
       return InDetail(QStringLiteral("Детальный отчет по продукции за период с "),
                       QStringLiteral("coalesce(n.s_caption, ii.marka)"), QString(), false,
                       QStringLiteral("color, id"));
     }},
    {"requests_in_detail", &TForm18::Button7, reinterpret_cast<TReportLayoutForm**>(&Form25),
     [] {
       return InDetail(QStringLiteral("Детальный отчет по заявкам за период с "), QStringLiteral("d.s_number"),
                       QStringLiteral(" JOIN mnf_doc.doc d ON d.id = s.id_doc"), true, QStringLiteral("color, massa"));
     }},
};

QString RunTool(const QString& Program, const QStringList& Args) {
  QProcess p;
  p.start(Program, Args);
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return QString();
  return QString::fromUtf8(p.readAllStandardOutput());
}

class ReportFiguresTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_NE(Form18, nullptr);
    StartDriver(300);
  }

  // Runs the report of Button in the reports window shown as the main window's command shows it: every page's
  // texts in print order, a picture of the preview and, through the preview's print dialog, a PDF file.
  std::vector<QStringList> Run(const TFiguresCase& C, const QString& Pdf) {
    std::vector<QStringList> pages;
    Driver->WhileModal([&] {
      Form18->DTPicker1->SetValue(
          Variant(EncodeDate(Word(Current.From.year()), Word(Current.From.month()), Word(Current.From.day()))));
      Form18->DTPicker2->SetValue(
          Variant(EncodeDate(Word(Current.To.year()), Word(Current.To.month()), Word(Current.To.day()))));
      Form18->RadioGroup1->SetItemIndex(0);
      bool shown = false;
      std::function<void()> poll = [&] {
        TQRStandardPreview* f = nullptr;
        for (Integer i = 0; Screen && i < Screen->CustomFormCount(); ++i)
          if (auto* p = dynamic_cast<TQRStandardPreview*>(Screen->CustomForms(i)); p && p->Visible()) f = p;
        if (!f || !f->Print->Enabled()) {
          Driver->Later(20, poll);
          return;
        }
        TQRPrinter* printer = (*C.Layout)->VadidOro1->QRPrinter();
        for (Integer n = 1; n <= printer->PageCount(); ++n) {
          std::unique_ptr<TMetafile> m(printer->GetPage(n));
          QStringList texts;
          for (const TMetafileText& t : m->Texts())
            if (!t.Text.trimmed().isEmpty()) texts << t.Text.trimmed();
          pages.push_back(texts);
        }
        // The picture: the first page across the window's width, large enough to read.
        f->SetBounds(f->Left(), f->Top(), 900, 1100);
        Driver->Click(f->ZoomToWidth);
        EXPECT_TRUE(Driver->SavePng(f, QDir::temp().filePath(QStringLiteral("kez_figures_%1.png").arg(C.Name))));
        UserInput::PrintPreviewToPdf(Driver.get(), f, Pdf);
        Driver->Click(f->ExitButton);
        shown = true;
      };
      Driver->Later(20, poll);
      Driver->Click(Form18->*C.Button);
      EXPECT_TRUE(shown) << "the preview did not show";
      Driver->Click(Form18->Button5);  // "Выход"
    });
    Form18->ShowModal();
    return pages;
  }
};

// Every report over each period: the texts of its pages, page numbers aside, are exactly the report SQL computes,
// every figure and every name whole, the groups and lines in the order of the report's ORDER BY; its PDF is sound and
// holds every product name of the period whole.
TEST_F(ReportFiguresTest, EveryFigureAndNameOfEveryReportIsSqls) {
  // Equal keys in November: four copies of a record of a request, alike but for their colour (added out of the
  // colours' order), and a record of a namesake of its product, alike but for the item (outside any request).
  const QString like =
      Sql("SELECT min(id) FROM accounts_dep.smena WHERE data >= '2026-11-02' AND data < '2026-12-01' AND id_doc IS NOT "
          "NULL AND color = 0");
  const QString namesake =
      Sql("INSERT INTO cmn_inventory_items.inventory_items (marka, id_nom, massa, id_type, width, thick, ral, id_msm, "
          "ral_cons) SELECT marka, id_nom, massa, id_type, width, thick, ral, id_msm, ral_cons FROM "
          "cmn_inventory_items.inventory_items WHERE id = (SELECT i_id FROM accounts_dep.smena WHERE id = " +
          like + ") RETURNING id");
  const QStringList copies =
      Sql("INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, time, vvod, "
          "color, id_doc, id_doc_item) SELECT data, smena, w_id, coalesce(v.i, i_id), o_id, cena, kol_vo, brak, "
          "prize, 0, vvod, v.c, CASE WHEN v.i IS NULL THEN id_doc END, CASE WHEN v.i IS NULL THEN id_doc_item END "
          "FROM accounts_dep.smena, (VALUES (9005, NULL::integer), (1, NULL), (7035, NULL), (3020, NULL), (0, " +
          namesake + ")) v(c, i) WHERE id = " + like + " RETURNING id")
          .split(u'\n', Qt::SkipEmptyParts);
  auto cleanUp = ScopeGuard([&] {
    Sql("DELETE FROM accounts_dep.smena WHERE id IN (" + copies.join(u',') + ")");
    Sql("DELETE FROM cmn_inventory_items.inventory_items WHERE id = " + namesake);
  });
  ASSERT_EQ(copies.size(), 5);
  for (const TPeriod& period : Periods) {
    Current = period;
    SCOPED_TRACE(period.Name);
    const QStringList productNames =
        Sql(QStringLiteral("SELECT DISTINCT ii.marka") + Shifts()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(productNames.size(), 1);
    if (period.From == Periods[0].From) {
      // The demo's longest name does not fit the detailed reports' product column on one line.
      ASSERT_TRUE(productNames.contains(QStringLiteral("Шкаф электротехнический ШЭ-600")));
      // The boundary data reaches the period's first and last day, and the days around it stay out.
      ASSERT_EQ(Sql(QStringLiteral("SELECT string_agg(DISTINCT s.data::text, ',') FROM accounts_dep.smena s WHERE "
                                   "s.data IN ('2026-11-01', '2026-11-30') AND s.w_id IN (901, 902)")),
                QStringLiteral("2026-11-01,2026-11-30"))
          << "the boundary data is not loaded";
    }
    for (const TFiguresCase& c : Cases) {
      SCOPED_TRACE(c.Name);
      const QString pdf = QDir::temp().filePath(QStringLiteral("kez_figures_%1_%2_%3.pdf")
                                                    .arg(QString::fromLatin1(c.Name), QString::fromLatin1(period.Name))
                                                    .arg(QCoreApplication::applicationPid()));
      QFile::remove(pdf);
      const std::vector<QStringList> pages = Run(c, pdf);
      ASSERT_FALSE(pages.empty());
      // Each page ends with its number; the rest, in print order, is the report.
      QStringList printed;
      std::set<int> pageStarts;
      for (size_t n = 0; n < pages.size(); ++n) {
        ASSERT_FALSE(pages[n].isEmpty());
        EXPECT_EQ(pages[n].back(), QString::number(n + 1)) << "page " << n + 1;
        if (n > 0) pageStarts.insert(int(printed.size()));
        printed << pages[n].mid(0, pages[n].size() - 1);
      }
      const TBlock expected = c.Expected();
      ASSERT_FALSE(expected.Kids.empty());
      TMatcher m(printed, pageStarts);
      int pos = 0;
      EXPECT_TRUE(m.Block(expected, pos) && !m.Pending()) << m.Failure().toStdString();
      EXPECT_EQ(pos, printed.size()) << "printed beyond the report: " << printed.mid(pos, 10).join(u'|').toStdString();

      // The file: sound, and every product name whole in the order the page draws it (a wrapped name's lines
      // follow one another, each ending between words or after a hyphen).
      ASSERT_TRUE(QFile::exists(pdf));
      EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).isEmpty());
      const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
      QString joined;
      for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) joined = Rejoined(joined, line);
      // The report by requests leaves out the records without a request.
      const QStringList names = QLatin1String(c.Name) == QLatin1String("requests_in_detail")
                                    ? Sql(QStringLiteral("SELECT DISTINCT ii.marka") +
                                          Shifts(QStringLiteral(" JOIN mnf_doc.doc d ON d.id = s.id_doc")))
                                          .split(u'\n', Qt::SkipEmptyParts)
                                    : productNames;
      for (const QString& name : names)
        EXPECT_TRUE(joined.contains(name)) << name.toStdString() << " in " << text.left(600).toStdString();
      RunTool(QStringLiteral("pdftoppm"),
              {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-f"),
               QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf,
               QDir::temp().filePath(QStringLiteral("kez_figures_%1_%2_pdf").arg(c.Name, period.Name))});
      QFile::remove(pdf);
    }
  }
  Current = Periods[0];
}

}  // namespace
