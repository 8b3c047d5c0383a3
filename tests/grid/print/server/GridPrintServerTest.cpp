// A grid printed on the tests' print server as a user prints it: a pivot grid over a shop's figures (Cyrillic
// names, amounts) previewed through its print service, the page set up in the page-setup dialog (orientation,
// margins, fit to pages, a header and footer with the page number and count typed and inserted by its buttons),
// then printed from the preview's print dialog to the PDF printer: a page range in copies. The printed file is
// read back with poppler's tools and qpdf: page count, paper and orientation, and the words of every page equal
// to the page the preview recorded. Runs on a real (virtual) display, where the print dialog is the system's.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "framework/controls/PrintDialogs.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/pivot/PrintPivotGridsEh.h"
#include "grid/print/BasePrintGridPageSetupDialogEh.h"
#include "grid/print/PrvFrmEh.h"
#include "tests/common/PrintServer.h"
#include "tests/support/TestDriver.h"

namespace {

using PrintServer::TPage;
using TSetupDialog = TfSpreadGridsPrintPageSetupDialogEh;

// The shop's figures: every product of every region over two years; amounts in roubles with kopecks.
const char* const Regions[] = {"Москва", "Казань", "Екатеринбург", "Нижний Новгород", "Самара", "Ростов-на-Дону"};
const char* const Products[] = {"Болт М8", "Гайка М8", "Шайба 8", "Винт М6", "Шпилька М10", "Заклёпка 4×10",
                                "Саморез 3,5×25", "Дюбель 6×40", "Хомут 16–25", "Скоба 20", "Анкер 10×100",
                                "Гвоздь 3×70", "Шуруп 5×50", "Гровер М12", "Штифт 4×20", "Рым-болт М16"};

// The amount of a region, product and year: kopecks that differ from line to line, so that a rounded or cut number
// shows.
Int64 Kopecks(int Region, int Product, int Year) { return 100000 + Region * 12345 + Product * 6789 + Year * 101; }

// The words of a page in alphabetical order, one text: what the preview recorded (every text the page drew) and
// what the printer printed (the grid's number groups are parted by no-break spaces, which the PDF's text gives as
// plain ones).
std::string SortedWords(QStringList Words) {
  Words.sort();
  return Words.join(u' ').toStdString();
}
std::string RecordedWords(TMetafile* Page) {
  QStringList words;
  for (const TMetafileText& t : Page->Texts()) words << PrintServer::Words(QString(t.Text).replace(QChar(0xA0), u' '));
  return SortedWords(words);
}
std::string PrintedWords(const TPage& Page) {
  return SortedWords(PrintServer::Words(QString(Page.Text).replace(QChar(0xA0), u' ')));
}

// A widget of the system's print dialog by its object name.
template <class T>
T* DialogWidget(QWidget* Dialog, const char* Name) {
  T* w = Dialog->findChild<T*>(QString::fromLatin1(Name));
  EXPECT_NE(w, nullptr) << "the print dialog has no " << Name;
  return w;
}

class GridPrintServer : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_PRINT_SERVER();
    if (PrintDialogsHaveNoDisplay()) GTEST_SKIP() << "the system's print dialog needs a display";
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    SetMetricMeasureSystemEh(true);
    Form = NewObject<TForm>(nullptr, 0);
    Form->SetBounds(20, 20, 900, 600);
    auto* T = new TMemTableEh(Form);
    T->FieldDefs()->Add("region", ftWideString, 40);
    T->FieldDefs()->Add("product", ftWideString, 40);
    T->FieldDefs()->Add("year", ftInteger);
    T->FieldDefs()->Add("amount", ftBCD, 2);
    T->CreateDataSet();
    for (int r = 0; r < int(std::size(Regions)); ++r)
      for (int p = 0; p < int(std::size(Products)); ++p)
        for (int y = 0; y < 2; ++y) {
          T->Append();
          T->FieldByName("region")->SetAsString(QString::fromUtf8(Regions[r]));
          T->FieldByName("product")->SetAsString(QString::fromUtf8(Products[p]));
          T->FieldByName("year")->SetAsInteger(2025 + y);
          T->FieldByName("amount")->SetAsCurrency(Currency::FromRaw(Kopecks(r, p, y) * 100));
          T->Post();
          Total += Kopecks(r, p, y);
        }
    T->FieldByName("region")->SetDisplayLabel("Регион");
    T->FieldByName("product")->SetDisplayLabel("Изделие");
    T->FieldByName("year")->SetDisplayLabel("Год");
    DS = new TPivotDataSourceEh(Form);
    DS->SetDataSet(T);
    DS->PivotFields()->AddAllPivotFields(true);
    DS->PivotDataStructBeginUpdate();
    DS->RowFields()->AddStrings({"region", "product"});
    DS->ColumnFields()->AddStrings({"year"});
    DS->ValueFieldDefs()->Add()->SetPivotFieldName("amount");
    DS->PivotDataStructEndUpdate();
    Grid = new TPivotGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBounds(8, 8, 860, 540);
    Grid->SetPivotDataSource(DS);
    Form->Show();
    D.ProcessEvents(20);
    DS->LoadAndBuildPivotData();
    D.ProcessEvents(20);
    Service = new TPivotGridPrintServiceEh(Form);
    Service->SetGrid(Grid);
  }
  void TearDown() override {
    if (PreviewFormEh) PreviewFormEh->Hide();
    delete Form;
    D.ProcessEvents(10);
    SetMetricMeasureSystemEh(true);
  }

  // The page-setup dialog from the preview's "Настройка принтера", Action done in it.
  void PageSetup(const std::function<void(TSetupDialog*)>& Action) {
    D.WhileModal([&] {
      auto* F = D.FindForm<TSetupDialog>();
      ASSERT_NE(F, nullptr) << "the page-setup dialog does not come";
      Action(F);
    });
    D.Click(PreviewFormEh->tbtPrinterSetupDialog);
    D.ProcessEvents(20);
  }
  void Enter(TDBNumberEditEh* E, const String& Text) {
    D.Focus(E);
    E->SelectAll();
    D.Type(Text);
  }

  // The preview's "Печатать": the system's print dialog, the printer Queue chosen, pages From..To (0: all) in
  // Copies collated copies, OK or Cancel. The job printed, 0 when none came.
  int PrintFromPreview(int From, int To, int Copies, bool Ok = true) {
    const int before = PrintServer::LastJob();
    D.WhileModal([&] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr) << "the print dialog does not come";
      // The range and copies sit under "Options >>".
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text().remove(u'&') == QStringLiteral("Options >>")) QTest::mouseClick(b, Qt::LeftButton);
      if (auto* printers = DialogWidget<QComboBox>(dialog, "printers"))
        printers->setCurrentIndex(printers->findText(QString::fromLatin1(PrintServer::Queue)));
      if (From > 0) {
        auto* range = DialogWidget<QAbstractButton>(dialog, "printRange");
        auto* from = DialogWidget<QSpinBox>(dialog, "from");
        auto* to = DialogWidget<QSpinBox>(dialog, "to");
        if (!range || !from || !to) return;
        QTest::mouseClick(range, Qt::LeftButton);
        for (auto [box, value] : {std::pair{to, To}, std::pair{from, From}}) {
          box->selectAll();
          QTest::keyClicks(box, QString::number(value));
          QTest::keyClick(box, Qt::Key_Tab);
        }
      }
      if (auto* copies = DialogWidget<QSpinBox>(dialog, "copies")) {
        copies->selectAll();
        QTest::keyClicks(copies, QString::number(Copies));
        QTest::keyClick(copies, Qt::Key_Tab);
      }
      if (auto* collate = DialogWidget<QAbstractButton>(dialog, "collate"))
        if (!collate->isChecked()) QTest::mouseClick(collate, Qt::LeftButton);
      Ok ? dialog->accept() : dialog->reject();
    });
    D.Click(PreviewFormEh->tbtPrint);
    D.ProcessEvents(20);
    // Other test programs print on the same server meanwhile: once this grid's first job has come, only jobs of its
    // title are this test's.
    int job = PrintServer::WaitJobAfter(before, FJobTitle, Ok ? 60000 : 2000);
    // Before then, a job of another program may come first: this grid's pages carry the footer typed above.
    while (job != 0 && FJobTitle.isNull()) {
      QString text;
      for (const TPage& p : PrintServer::ReadPdf(PrintServer::JobFile(job))) text += p.Text;
      if (text.contains(QStringLiteral("Продажи изделий по регионам"))) {
        FJobTitle = PrintServer::JobTitle(job);
        break;
      }
      job = PrintServer::WaitJobAfter(job, FJobTitle, Ok ? 60000 : 2000);
    }
    return job;
  }
  QString FJobTitle;

  TTestDriver D{120};
  TForm* Form = nullptr;
  TPivotDataSourceEh* DS = nullptr;
  TPivotGridEh* Grid = nullptr;
  TPivotGridPrintServiceEh* Service = nullptr;
  Int64 Total = 0;
};

TEST_F(GridPrintServer, PageSetupRangeAndCopiesReachThePaper) {
  Service->Preview();
  D.ProcessEvents(50);
  TPrinterPreview* Rec = SharedPrinterPreviewEh();
  ASSERT_TRUE(PreviewFormEh && PreviewFormEh->Visible());
  ASSERT_TRUE(PreviewFormEh->tbtPrint->Enabled()) << "the preview finds no printer";

  // Landscape, margins of 2.5 cm left and 1.5 cm top, one page wide by three tall, "Лист <n> из <count>" in the
  // header's centre (the numbers inserted with the dialog's buttons) and the report's name in the footer's left.
  PageSetup([&](TSetupDialog* F) {
    D.Click(F->rbLandscape);
    D.Click(F->rbFit);
    Enter(F->neFitToWide, "1");
    Enter(F->neFitToTall, "3");
    F->pcPageSetup->SetActivePage(F->tsMargins);
    Enter(F->neLeftMargin, "2,5");
    Enter(F->neTopMargin, "1,5");
    F->pcPageSetup->SetActivePage(F->tsHeaderFooter);
    D.Focus(F->reHeaderCenter);
    D.Type("Лист ");
    D.Click(F->spInsertPageNo);
    D.Type(" из ");
    D.Click(F->spInsertPages);
    D.Focus(F->reFooterLeft);
    D.Type("Продажи изделий по регионам");
    D.Click(F->bOk);
  });
  ASSERT_EQ(Service->Orientation(), poLandscape);
  ASSERT_EQ(Service->ScalingMode(), smFitToPagesEh);
  const Integer pages = Service->PageCount();
  ASSERT_EQ(Rec->MetafileCount(), pages);
  ASSERT_GE(pages, 3) << "the grid fits on fewer pages than the range needs";
  EXPECT_LE(Service->RowsPageCount(), 3);
  EXPECT_EQ(Service->ColsPageCount(), 1);
  D.SavePng(PreviewFormEh, QDir::temp().filePath("kez_grid_server_preview.png"));

  // Every printed page is the page the preview recorded: its words, the page numbers substituted, the paper A4 in
  // landscape.
  auto expectPages = [&](const std::vector<TPage>& Printed, const std::vector<int>& Recorded) {
    ASSERT_EQ(Printed.size(), Recorded.size());
    for (size_t i = 0; i < Printed.size(); ++i) {
      SCOPED_TRACE(i);
      const int page = Recorded[i];
      EXPECT_EQ(PrintedWords(Printed[i]), RecordedWords(Rec->Metafiles(page - 1)));
      EXPECT_TRUE(Printed[i].Text.contains(QStringLiteral("Лист %1 из %2").arg(page).arg(pages)))
          << Printed[i].Text.toStdString();
      EXPECT_TRUE(Printed[i].Text.contains(QStringLiteral("Продажи изделий по регионам")));
      EXPECT_NEAR(Printed[i].ShortMm(), 210, 1.0);
      EXPECT_NEAR(Printed[i].LongMm(), 297, 1.0);
      EXPECT_TRUE(Printed[i].Landscape());
    }
  };

  // The whole grid once.
  {
    SCOPED_TRACE("all pages");
    const int job = PrintFromPreview(0, 0, 1);
    ASSERT_NE(job, 0) << "nothing was printed";
    const QString file = PrintServer::JobFile(job);
    int rc = -1;
    PrintServer::Run(QStringLiteral("qpdf"), {QStringLiteral("--check"), file}, &rc);
    EXPECT_EQ(rc, 0) << "qpdf finds the printed file damaged";
    std::vector<int> all;
    for (int p = 1; p <= pages; ++p) all.push_back(p);
    const std::vector<TPage> printed = PrintServer::ReadPdf(file);
    expectPages(printed, all);
    // Every name whole, in Cyrillic, and the grand total to the kopeck.
    QString text;
    for (const TPage& p : printed) text += p.Text;
    for (const char* name : Regions) EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    for (const char* name : Products) EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(text.contains(QStringLiteral("Общий итог")));
    const QString total = FormatFloat(QStringLiteral(",0.00"), double(Total) / 100).replace(QChar(0xA0), u' ');
    EXPECT_TRUE(QString(printed.back().Text).replace(QChar(0xA0), u' ').contains(total)) << total.toStdString() << "\n" << printed.back().Text.toStdString();
    PrintServer::Run(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                  QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                  QStringLiteral("1"), file,
                                                  QDir::temp().filePath(QStringLiteral("kez_grid_server_page"))});
  }

  // Pages 2 to 3 in two collated copies: 2 3 2 3.
  {
    SCOPED_TRACE("pages 2 to 3, two copies");
    const int job = PrintFromPreview(2, 3, 2);
    ASSERT_NE(job, 0) << "nothing was printed";
    expectPages(PrintServer::ReadPdf(PrintServer::JobFile(job)), {2, 3, 2, 3});
  }

  // A cancelled dialog prints nothing.
  EXPECT_EQ(PrintFromPreview(1, 1, 3, false), 0) << "the cancelled dialog printed";
  EXPECT_TRUE(D.AllExpectationsMet()) << D.SeenBoxes().join(u'\n').toStdString();
}

}  // namespace
