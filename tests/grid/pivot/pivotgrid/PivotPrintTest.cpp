// The pivot grid printed through its print service: column widths taken to printer units, the captions,
// subtotals and "Общий итог" in a PDF read back by pdftotext, pages cut as the settings ask, and the refusal
// to print without a grid.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/controls/Forms.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/pivot/PrintPivotGridsEh.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/support/TestDriver.h"
#include "tests/common/TestTools.h"

using printing_test::Have;
using printing_test::RunTool;

namespace {

// Builds a small pivot grid in memory and checks how a print service turns it into pages. The
// fixture fills a dataset, feeds it through a pivot data source into a grid on a shown form, and
// each test hands that grid to a print service. One test calls the sizing step directly through a
// probe subclass that exposes it and sets the scale factors by hand; another prints to PDF and
// inspects the file with external tools. The last covers a service whose grid is unset or has been
// deleted.
struct TSizesProbe : TPivotGridPrintServiceEh {
  using TPivotGridPrintServiceEh::TPivotGridPrintServiceEh;
  using TPivotGridPrintServiceEh::FillColRowSizes;
  void SetScales(double X, double Y) {
    FScaleX = X;
    FScaleY = Y;
  }
};

class PivotPrint : public ::testing::Test {
 protected:
  void SetUp() override {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    Form = NewObject<TForm>(nullptr, 0);
    Form->SetBounds(40, 40, 640, 360);
    // The dataset, the pivot source and the grid all get the form as owner, so TearDown deletes
    // nothing but the form.
    auto* T = new TMemTableEh(Form);
    T->FieldDefs()->Add("region", ftWideString, 20);
    T->FieldDefs()->Add("product", ftWideString, 20);
    T->FieldDefs()->Add("year", ftInteger);
    T->FieldDefs()->Add("amount", ftFloat);
    T->CreateDataSet();
    // Each region has two products and each year two rows, so regions and years both have
    // something to add up: 30 and 11 by region, 17 and 24 by year.
    const struct {
      const char *Region, *Product;
      int Year;
      double Amount;
    } Rows[] = {{"Москва", "Болт", 2021, 10}, {"Москва", "Гайка", 2022, 20}, {"Казань", "Болт", 2021, 7},
                {"Казань", "Винт", 2022, 4}};
    for (const auto& R : Rows) {
      T->Append();
      T->FieldByName("region")->SetAsString(QString::fromUtf8(R.Region));
      T->FieldByName("product")->SetAsString(QString::fromUtf8(R.Product));
      T->FieldByName("year")->SetAsInteger(R.Year);
      T->FieldByName("amount")->SetAsFloat(R.Amount);
      T->Post();
    }
    T->FieldByName("region")->SetDisplayLabel("Регион");
    T->FieldByName("product")->SetDisplayLabel("Товар");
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
    Grid->SetBounds(8, 8, 600, 300);
    Grid->SetPivotDataSource(DS);
    Form->Show();
    D.ProcessEvents(20);
    DS->LoadAndBuildPivotData();
    D.ProcessEvents(20);
  }
  void TearDown() override {
    delete Form;
    D.ProcessEvents(10);
  }
  TTestDriver D{60};
  TForm* Form = nullptr;
  TPivotDataSourceEh* DS = nullptr;
  TPivotGridEh* Grid = nullptr;
};

TEST_F(PivotPrint, SizesFollowTheGridAtThePrintersScale) {
  TSizesProbe S(nullptr);
  S.SetGrid(Grid);
  S.SetScales(6.25, 6.25);  // 600 dpi from a 96-dpi screen
  Grid->SetColWidths(1, 64);
  S.FillColRowSizes();
  // Both size checks are fatal because the lines after them index into the vectors.
  ASSERT_EQ(Integer(S.ColWidths.size()), Grid->FullColCount());
  ASSERT_EQ(Integer(S.RowHeights.size()), Grid->FullRowCount());
  // 64 * 6.25 is exactly 400, so this width does not depend on rounding.
  EXPECT_EQ(S.ColWidths[1], 400);
  // The height may not scale to a whole number, so the expected value rounds to nearest, halves
  // upward: 18 pixels give 112.5 and so 113.
  EXPECT_EQ(S.RowHeights[0], Integer(std::lround(Grid->RowHeights(0) * 6.25)));
}

TEST_F(PivotPrint, APrintedPdfShowsCaptionsTotalsAndTheGrandTotal) {
  REQUIRE_TOOL(Have("pdftotext"), "pdftotext");
  REQUIRE_TOOL(Have("pdfinfo"), "pdfinfo");
  QTemporaryDir Dir;
  const QString Pdf = Dir.filePath("pivot.pdf");
  Printer()->SetFileName(Pdf);
  // The printer is shared by the whole process. The guard clears its file name even when a fatal
  // assertion leaves the test early, and runs before the temporary directory is removed.
  auto Reset = ScopeGuard([] { Printer()->SetFileName(String()); });
  TPivotGridPrintServiceEh S(Form);
  S.SetGrid(Grid);
  S.Print();
  ASSERT_TRUE(QFile::exists(Pdf));
  // QFile::copy does not overwrite, so a copy left by an earlier run has to go first.
  QFile::remove(QDir::temp().filePath("kez_pivot_print.pdf"));
  QFile::copy(Pdf, QDir::temp().filePath("kez_pivot_print.pdf"));  // to look at
  const QString Text = RunTool("pdftotext", {"-layout", Pdf, "-"});
  for (const char* Expected : {"Регион", "Товар", "Год", "Москва", "Казань", "Болт", "Гайка", "Винт", "2021", "2022",
                               "Москва Итог", "Казань Итог", "Общий итог"})
    EXPECT_TRUE(Text.contains(QString::fromUtf8(Expected))) << Expected << "\n" << Text.toStdString();
  // 41 = 10 + 20 + 7 + 4, the grand total.
  EXPECT_TRUE(Text.contains("41")) << Text.toStdString();
  // The trailing newline in the pattern keeps a count such as 10 from passing as 1.
  EXPECT_TRUE(RunTool("pdfinfo", {Pdf}).contains(QRegularExpression("Pages:\\s+1\\n")));

  // Cut to fit two pages wide by one tall at a large scale: two pages.
  Grid->SetColWidths(1, 400);
  S.SetScalingMode(smAdjustToScaleEh);
  S.SetScale(300);
  S.Print();
  const QString Info = RunTool("pdfinfo", {Pdf});
  const QRegularExpressionMatch M = QRegularExpression("Pages:\\s+(\\d+)").match(Info);
  ASSERT_TRUE(M.hasMatch()) << Info.toStdString();
  EXPECT_GT(M.captured(1).toInt(), 1) << Info.toStdString();
  // The column is still 400 wide, so a single page here comes from the fitting mode and not from a
  // smaller grid.
  S.SetScalingMode(smFitToPagesEh);
  S.SetFitToPagesWide(1);
  S.SetFitToPagesTall(1);
  S.Print();
  EXPECT_TRUE(RunTool("pdfinfo", {Pdf}).contains(QRegularExpression("Pages:\\s+1\\n")));
}

TEST_F(PivotPrint, PrintingWithoutAGridIsRefused) {
  TPivotGridPrintServiceEh S(nullptr);
  try {
    S.Print();
    // FAIL records the failure and returns without throwing, so the handler below does not see it.
    FAIL() << "printed without a grid";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("TPrintDBVertGridEh.Grid property is not assigned"));
  }
  // A freed grid is forgotten.
  S.SetGrid(Grid);
  delete Grid;
  // Clears the fixture's own pointer, which would otherwise dangle; the service must drop its
  // pointer by itself.
  Grid = nullptr;
  EXPECT_EQ(S.Grid(), nullptr);
}

}  // namespace
