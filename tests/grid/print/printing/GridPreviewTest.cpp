// A printed grid through the framework's printer into a PDF file (checked with pdfinfo, pdftotext and
// qpdf), and the same job in the preview: the recorder and its box (layout, zoom, paging, mouse, printing a
// page range), and the preview form (buttons, keys, closing during a job, the tool bar's sizes), with PNGs.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/print/PrvFrmEh.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/grid/print/printing/PrintTestSupport.h"
#include "tests/support/TestDriver.h"
#include "tests/common/TestTools.h"

using namespace grid_print_test;
using printing_test::Have;
using printing_test::RunTool;

namespace {

// A grid engine of Cols x Rows cells (64 x 20 screen pixels each) and a service that prints it with a page
// header "Страница &[Page] из &[Pages]" and a date footer.
struct TGridJob {
  // The pointer given to the service does not transfer the grid, which stays owned by the Grid
  // member. The header's &[Page] and &[Pages] are filled in during printing, so on page 2 of 80
  // the tests look for "Страница 2 из 80".
  TGridJob(Integer Cols, Integer Rows) {
    Grid = std::make_unique<TCustomGridEh>(nullptr);
    Grid->SetDefaultColWidth(64);
    Grid->SetDefaultRowHeight(20);
    Grid->SetColCount(Cols);
    Grid->SetRowCount(Rows);
    for (Integer i = 0; i < Cols; ++i) Grid->SetColWidths(i, 64);
    for (Integer i = 0; i < Rows; ++i) Grid->SetRowHeights(i, 20);
    Service.Grid = Grid.get();
    Service.PageHeader()->SetCenterText("Страница &[Page] из &[Pages]");
    Service.PageFooter()->SetRightText("&[Date]");
    Service.PageFooter()->SetLineType(pcltSingleLineEh);
  }
  // Declared before Service on purpose of lifetime: members are destroyed in reverse order, so the
  // service goes first, while the grid it points to still exists.
  std::unique_ptr<TCustomGridEh> Grid;
  TTestGridPrintService Service;
};

// Returns the value after "Key:" in pdfinfo's output; a line "Pages:   80" gives "80" for the key
// "Pages". The multiline option lets ^ and $ match at each line instead of at the ends of the
// whole output. A key that is not found gives an empty string. Key goes into the pattern
// unescaped, so it must hold no regular expression characters.
QString PdfInfo(const QString& File, const char* Key) {
  const QString out = RunTool("pdfinfo", {File});
  const QRegularExpression re(QStringLiteral("^%1:\\s*(.*)$").arg(QLatin1String(Key)),
                              QRegularExpression::MultilineOption);
  return re.match(out).captured(1).trimmed();
}

// Page counts from 1. Giving it as both the first and the last page limits the output to that
// page, -layout keeps the cells of a row side by side, and the final "-" sends the text to
// standard output.
QString PdfPageText(const QString& File, int Page) {
  return RunTool("pdftotext", {"-f", QString::number(Page), "-l", QString::number(Page), "-layout", File, "-"});
}

// The grid is 40 x 64 = 2560 pixels wide and 2000 x 20 = 40000 high, and it must fit 2 pages
// across and at most 40 down. The exact number of pages down is left open, so the later checks
// take the total from the service.
TEST(GridPrintPdf, FortyColumnsByTwoThousandRows) {
  REQUIRE_TOOL(Have("pdfinfo"), "pdfinfo");
  REQUIRE_TOOL(Have("pdftotext"), "pdftotext");
  QTemporaryDir dir;
  const QString pdf = dir.filePath("grid.pdf");
  TGridJob job(40, 2000);
  job.Service.SetScalingMode(smFitToPagesEh);
  job.Service.SetFitToPagesWide(2);
  job.Service.SetFitToPagesTall(40);
  Printer()->SetFileName(pdf);
  // The printer is global, so the file name is cleared on every way out, including a failed
  // ASSERT, which returns early. Otherwise a later job would print to a path in the deleted
  // temporary directory.
  auto reset = ScopeGuard([] { Printer()->SetFileName(String()); });
  job.Service.Print();
  const Integer pages = job.Service.PageCount();
  EXPECT_EQ(job.Service.ColsPageCount(), 2);
  EXPECT_LE(job.Service.RowsPageCount(), 40);
  EXPECT_EQ(pages, job.Service.ColsPageCount() * job.Service.RowsPageCount());
  ASSERT_TRUE(QFile::exists(pdf));
  EXPECT_EQ(PdfInfo(pdf, "Pages"), QString::number(pages));
  // 595 points is the width of an A4 page held upright: 210 mm / 25.4 x 72 = 595.3.
  EXPECT_TRUE(PdfInfo(pdf, "Page size").startsWith("595")) << PdfInfo(pdf, "Page size").toStdString();
  // A missing qpdf fails the test here but does not end it, so the text checks below still run.
  EXPECT_TRUE(Have("qpdf")) << "qpdf missing (scripts/install-deps.sh installs it)";
  if (Have("qpdf")) {
    int rc = -1;
    RunTool("qpdf", {"--check", pdf}, &rc);
    EXPECT_EQ(rc, 0);
  }
  // Page 2 is the right half of the first band: its header, cells of the last columns, the date.
  const QString p2 = PdfPageText(pdf, 2);
  // Pages are numbered across before down: with two pages to a band, page 2 continues the rows of
  // page 1 with the remaining columns. That is why R0C39 is expected here and R0C0 is not.
  EXPECT_TRUE(p2.contains(QStringLiteral("Страница 2 из %1").arg(pages))) << p2.left(400).toStdString();
  EXPECT_TRUE(p2.contains("R0C39"));
  EXPECT_FALSE(p2.contains("R0C0 "));
  EXPECT_TRUE(p2.contains(DateToStr(Now())));
  const QString p1 = PdfPageText(pdf, 1);
  EXPECT_TRUE(p1.contains("R0C0"));
  EXPECT_TRUE(p1.contains(QStringLiteral("Страница 1 из %1").arg(pages)));
  const QString last = PdfPageText(pdf, pages);
  EXPECT_TRUE(last.contains("R1999C39"));
  // QFile::copy does not overwrite an existing file, so the copy left by an earlier run has to be
  // removed first.
  QFile::remove(QDir::temp().filePath("kez_grid_print.pdf"));
  QFile::copy(pdf, QDir::temp().filePath("kez_grid_print.pdf"));
}

// The test above on a machine without poppler-utils (a PATH with no program on it): under scripts/with-test-db.sh
// it fails and names the missing program; run on its own it is skipped and says why.
TEST(GridPrintPdf, AMissingToolFailsUnderTheTestScript) {
  // An existing but empty directory serves as the whole PATH, so no tool can be found by name. The
  // test program itself still starts, because it is run by its full path.
  QTemporaryDir Empty;
  for (const bool Required : {true, false}) {
    SCOPED_TRACE(Required ? "under the test script" : "on its own");
    // The child starts from a copy of this process's environment, which may already hold
    // KEZ_REQUIRE_TOOLS. Hence the variable is explicitly removed in the second round, not just
    // left unset.
    QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
    Env.insert(QStringLiteral("PATH"), Empty.path());
    if (Required)
      Env.insert(QStringLiteral("KEZ_REQUIRE_TOOLS"), QStringLiteral("1"));
    else
      Env.remove(QStringLiteral("KEZ_REQUIRE_TOOLS"));
    QProcess P;
    P.setProcessEnvironment(Env);
    // Runs this same program again, filtered to the one test above. Without the filter the child
    // would reach this test too and start further children.
    P.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=GridPrintPdf.FortyColumnsByTwoThousandRows")});
    ASSERT_TRUE(P.waitForFinished(300000));
    const QString Out = QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
    // The exit code means something only after a normal exit, so a crashed child is ruled out
    // before the code is compared.
    ASSERT_EQ(P.exitStatus(), QProcess::NormalExit) << Out.toStdString();
    if (Required) {
      EXPECT_NE(P.exitCode(), 0) << Out.toStdString();
      EXPECT_TRUE(Out.contains(QStringLiteral("pdfinfo is missing (scripts/install-deps.sh installs it)")))
          << Out.toStdString();
      EXPECT_TRUE(Out.contains(QStringLiteral("[  FAILED  ] GridPrintPdf.FortyColumnsByTwoThousandRows")))
          << Out.toStdString();
    } else {
      // A skipped test does not make a GoogleTest program fail, so the exit code is 0 and the skip
      // has to be read from the output.
      EXPECT_EQ(P.exitCode(), 0) << Out.toStdString();
      EXPECT_TRUE(Out.contains(QStringLiteral("pdfinfo is missing"))) << Out.toStdString();
      EXPECT_TRUE(Out.contains(QStringLiteral("[  SKIPPED ] GridPrintPdf.FortyColumnsByTwoThousandRows")))
          << Out.toStdString();
    }
  }
}

// Drives the shared recorder, its form and the form's preview box. These outlive a single test, so
// a view mode, page or file name set in one test is still there for the next unless it is put
// back.
class GridPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    // Asking for the recorder also makes the form when there is none, so PreviewFormEh is read
    // after this call, not before. The pointers are fetched anew for each test, since the form may
    // have been freed and remade in between.
    Rec = SharedPrinterPreviewEh();
    Form = PreviewFormEh;
    ASSERT_NE(Form, nullptr);
    Box = Form->PreviewEh1;
  }
  void TearDown() override {
    Form->Hide();
    D.ProcessEvents(10);
  }
  TTestDriver D{60};
  TPrinterPreview* Rec = nullptr;
  TPreviewFormEh* Form = nullptr;
  TPreviewBox* Box = nullptr;
};

TEST_F(GridPreviewTest, TheJobPagesAndZoomsInThePreviewForm) {
  TGridJob job(40, 2000);
  job.Service.SetScalingMode(smFitToPagesEh);
  job.Service.SetFitToPagesWide(2);
  job.Service.SetFitToPagesTall(40);
  job.Service.Preview();
  D.ProcessEvents(20);
  const Integer pages = job.Service.PageCount();
  ASSERT_TRUE(Form->Visible()) << "the form shows itself with the first page";
  EXPECT_EQ(SharedPrinterPreviewEh(), Rec) << "one recorder, one form";
  EXPECT_EQ(Rec->MetafileCount(), pages);
  EXPECT_EQ(Box->PageCount(), pages);
  // Page n lies in row n of the box, with one extra row before the first page and one after the
  // last: 80 pages make 82 rows, the pages in rows 1 to 80.
  EXPECT_EQ(Box->RowCount(), pages + 2);
  EXPECT_EQ(Form->stbMain->SimpleText(), QStringLiteral("Страница 1 из %1").arg(pages));
  EXPECT_EQ(Form->Caption(), "Предварительный просмотр - ");
  EXPECT_FALSE(Form->tbtPrevPage->Enabled());
  EXPECT_TRUE(Form->tbtNextPage->Enabled());
  EXPECT_FALSE(Form->tbStop->Enabled());
  EXPECT_TRUE(Form->tbClose->Enabled());
  EXPECT_FALSE(Form->tbtPrint->Enabled()) << "no printer installed";
  // The page setup of the service is wired to the box's printer-setup command.
  EXPECT_EQ(Box->PrinterSetupOwner(), &job.Service);
  EXPECT_TRUE(Form->tbtPrinterSetupDialog->Enabled());
  // Metafiles counts from 0, so index 1 is page 2. The recorded pieces of text are joined without
  // a separator, so a phrase is found even if it was drawn in several pieces.
  const QString text = [&] {
    QStringList t;
    for (const TMetafileText& m : Rec->Metafiles(1)->Texts()) t << m.Text;
    return t.join("");
  }();
  EXPECT_TRUE(text.contains(QStringLiteral("Страница 2 из %1").arg(pages))) << text.left(200).toStdString();
  EXPECT_TRUE(text.contains("R0C39"));
  EXPECT_TRUE(Rec->Metafiles(0)
                  ->ToImage()
                  .scaledToWidth(1200, Qt::SmoothTransformation)
                  .save(Png("kez_grid_preview_page1.png")));

  D.Click(Form->tbtNextPage);
  EXPECT_EQ(Box->PageIndex(), 2);
  EXPECT_EQ(Box->TopRow(), 2);
  EXPECT_EQ(Form->stbMain->SimpleText(), QStringLiteral("Страница 2 из %1").arg(pages));
  EXPECT_TRUE(Form->tbtPrevPage->Enabled());
  D.Click(Form->tbtPrevPage);
  EXPECT_EQ(Box->PageIndex(), 1);

  Form->SetBounds(Form->Left(), Form->Top(), 616, 639);
  D.ProcessEvents(20);
  // The click handler is called directly, and the menu item passed as the sender selects the view
  // mode.
  Form->mniScaleClick(Form->mniFull);
  EXPECT_EQ(Box->ViewMode(), vmFullPage);
  EXPECT_TRUE(Form->mniFull->Checked());
  Integer w = 0, h = 0;
  Box->CalcPageSize(w, h);
  EXPECT_EQ(h, Box->ClientHeight() - 16);
  EXPECT_EQ(Box->ColWidths(1), w);
  EXPECT_EQ(Box->ColWidths(0) + w + Box->ColWidths(2), Box->GridClientWidth()) << "gutters centre the page";
  EXPECT_TRUE(D.SavePng(Form, Png("kez_grid_preview_fullpage.png")));
  Form->mniScaleClick(Form->mniWidth);
  EXPECT_EQ(Box->ViewMode(), vmPageWidth);
  EXPECT_EQ(Box->ColWidths(1), Box->Width() - 20 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_TRUE(D.SavePng(Form, Png("kez_grid_preview_pagewidth.png")));
  Form->mniScaleClick(Form->mni100);
  EXPECT_EQ(Box->ScalePercent(), 100);
  // Both sizes are cut to whole pixels, not rounded: 4676 x 96 / 600 = 748.16 gives 748, and 748 x
  // 285 / 198 = 1076.67 gives 1076.
  EXPECT_EQ(Box->ColWidths(1), 748);    // 4676 x 100 x 96 / 600 / 100
  EXPECT_EQ(Box->RowHeights(1), 1076);  // 748 x 285 / 198
  // Puts the shared box back to the whole page, so the 100 percent view does not carry over to
  // other tests.
  Form->mniScaleClick(Form->mniFull);
}

TEST_F(GridPreviewTest, PrinterSetupButtonRunsThePageSetupAndPreviewsAgain) {
  TGridJob job(3, 30);
  job.Service.Preview();
  D.ProcessEvents(20);
  ASSERT_TRUE(Form->tbtPrinterSetupDialog->Enabled());
  // Without a page-setup dialog the button changes nothing.
  const TPageSetupDialogProcEh linked = PageSetupDialogProcEh();
  PageSetupDialogProcEh() = nullptr;
  // The accessor returns a reference, so assigning to it replaces the dialog for the whole
  // program. The guard puts the linked one back; the lambda installed below captures locals of
  // this test and must not stay behind.
  auto relink = ScopeGuard([linked] { PageSetupDialogProcEh() = linked; });
  const Integer pages = Box->PageCount();
  D.Click(Form->tbtPrinterSetupDialog);
  EXPECT_EQ(Box->PageCount(), pages);
  // A confirmed page setup (landscape, fit to one page) previews the job again.
  int calls = 0;
  // Stands in for the dialog: it changes the service as a user would and returns true, the
  // confirmed result that makes the job preview again with the new settings.
  PageSetupDialogProcEh() = [&](TBaseGridPrintServiceEh* S) {
    ++calls;
    EXPECT_EQ(S, &job.Service);
    EXPECT_EQ(Printer(), Rec->Printer()) << "the recorder's printer is the global one meanwhile";
    S->SetScalingMode(smFitToPagesEh);
    S->SetFitToPagesTall(1);
    return true;
  };
  D.Click(Form->tbtPrinterSetupDialog);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Box->PageCount(), 1);
  EXPECT_EQ(Box->PrinterSetupOwner(), &job.Service) << "the new preview is wired again";
  {
    // A service that goes away takes its setup command with it.
    TTestGridPrintService gone;
    gone.Cols = {100};
    gone.Rows = {100};
    // This preview takes the setup command over from the job's service. When gone is destroyed at
    // the end of the block the owner becomes nullptr; the job's earlier wiring does not come back.
    gone.Preview();
    EXPECT_EQ(Box->PrinterSetupOwner(), &gone);
  }
  EXPECT_EQ(Box->PrinterSetupOwner(), nullptr);
  EXPECT_FALSE(Box->OnPrinterSetupDialog());
  EXPECT_FALSE(Form->tbtPrinterSetupDialog->Enabled());
  // The test's dialog is still installed at this point, so an unchanged call count shows that the
  // button no longer reaches it.
  D.Click(Form->tbtPrinterSetupDialog);
  EXPECT_EQ(calls, 1);
}

// Follows the page count through a recording: it reads 1 while page 1 is open, still 1 once page 2
// has started, 2 once page 3 has started, and 3 when EndDoc completes the last page.
TEST_F(GridPreviewTest, RecordingLaysOutOnceTheFirstPageIsCompleteAndClampsThePage) {
  Rec->BeginDoc();
  EXPECT_TRUE(Rec->Printing());
  EXPECT_EQ(Rec->PageNumber(), 1);
  EXPECT_EQ(Box->PageCount(), 1);
  // The box is shared and may have been laid out by earlier jobs, so the checks compare with this
  // starting count and not with fixed numbers.
  const Integer layouts = Box->LayoutCount();
  Rec->Canvas()->TextOut(100, 100, "Первая");
  Rec->NewPage();
  EXPECT_EQ(Box->LayoutCount(), layouts + 1) << "laid out when the second page starts";
  EXPECT_EQ(Box->PageCount(), 1) << "completed pages only";
  Rec->Canvas()->TextOut(100, 100, "Вторая");
  Rec->NewPage();
  EXPECT_EQ(Box->LayoutCount(), layouts + 1);
  EXPECT_EQ(Box->PageCount(), 2);
  EXPECT_EQ(Box->RowHeights(2), Box->RowHeights(1)) << "a page that arrives later has the page height";
  Rec->EndDoc();
  EXPECT_FALSE(Rec->Printing());
  EXPECT_EQ(Rec->PageNumber(), -1);
  EXPECT_EQ(Box->PageCount(), 3);
  // Page indexes run from 1 to the page count, and values outside are moved to the nearer end:
  // with three pages, 0 becomes 1 and 99 becomes 3.
  Box->SetPageIndex(0);
  EXPECT_EQ(Box->PageIndex(), 1);
  Box->SetPageIndex(99);
  EXPECT_EQ(Box->PageIndex(), 3);
  EXPECT_THROW(Rec->NewPage(), EPrinter);
  // The pages replay: page 1 holds its text at printer resolution.
  ASSERT_EQ(Rec->MetafileCount(), 3);
  EXPECT_EQ(Rec->Metafiles(0)->Width(), 4676);
  EXPECT_EQ(Rec->Metafiles(0)->Texts().at(0).Text, "Первая");
}

TEST_F(GridPreviewTest, PrintsAPageRangeOfTheRecordedPages) {
  REQUIRE_TOOL(Have("pdfinfo"), "pdfinfo");
  QTemporaryDir dir;
  const QString pdf = dir.filePath("range.pdf");
  Rec->BeginDoc();
  for (int i = 1; i <= 5; ++i) {
    // BeginDoc has already opened page 1. A NewPage in the first round would leave a blank page in
    // front and make six pages instead of five.
    if (i > 1) Rec->NewPage();
    Rec->Canvas()->Font()->SetSize(24);
    Rec->Canvas()->TextOut(600, 600, QStringLiteral("Лист %1").arg(i));
  }
  Rec->EndDoc();
  TPrinter* global = Printer();
  // The file name goes to the recorder's own printer, not the global one, because that is the
  // printer the recorded pages are sent to. Both ends of the range are included, so 2 to 3 prints
  // two pages.
  Rec->Printer()->SetFileName(pdf);
  Rec->PrintRange(2, 3);
  EXPECT_EQ(Printer(), global) << "the global printer is put back";
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "2");
  const QString text = RunTool("pdftotext", {pdf, "-"});
  EXPECT_TRUE(text.contains("Лист 2"));
  EXPECT_TRUE(text.contains("Лист 3"));
  EXPECT_FALSE(text.contains("Лист 1"));
  // Prints the whole recording to the same file, replacing the two-page range, so pdfinfo now
  // counts all five pages.
  Rec->Print();
  EXPECT_EQ(PdfInfo(pdf, "Pages"), "5");
  Rec->Printer()->SetFileName(String());
}

TEST_F(GridPreviewTest, AClickTogglesWholePageAndOneHundredFifty) {
  TGridJob job(3, 30);
  job.Service.Preview();
  D.ProcessEvents(20);
  Box->SetViewMode(vmFullPage);
  Box->SetFocus();
  D.ProcessEvents(10);
  const TPoint mid(Box->ClientWidth() / 2, Box->ClientHeight() / 2);
  D.ClickAt(Box, mid);  // the first release only takes the zoom cursor
  EXPECT_EQ(Box->Cursor(), crMagnifierEh());
  D.ClickAt(Box, mid);
  EXPECT_EQ(Box->ViewMode(), vm150);
  D.ClickAt(Box, mid);
  EXPECT_EQ(Box->ViewMode(), vmFullPage);
  // Dragging pans and does not zoom.
  Box->SetViewMode(vm150);
  // Dragging moves the page with the mouse: 40 pixels up raises the scroll position by 40. The
  // move has to carry ssLeft to count as a drag, and the release that ends it must not be taken
  // for a zooming click.
  const Int64 top = Box->TopPos();
  D.MouseDown(Box, mid);
  D.MouseMove(Box, TPoint(mid.X, mid.Y - 40), TShiftState{ssLeft});
  EXPECT_EQ(Box->Cursor(), crHandEh());
  EXPECT_EQ(Box->TopPos(), top + 40);
  D.MouseUp(Box, TPoint(mid.X, mid.Y - 40));
  EXPECT_EQ(Box->ViewMode(), vm150);
  EXPECT_EQ(Box->Cursor(), crMagnifierEh());
}

TEST_F(GridPreviewTest, EscapeStopsTheJobThenCloses) {
  TGridJob job(3, 300);
  bool sent = false;
  // Called from inside Preview while the job is still running, which is the only time Escape means
  // stop. The flag lets just the first completed page send the key.
  job.Service.OnAfterPrintPage = [&](TObject*) {
    if (sent) return;
    sent = true;
    EXPECT_TRUE(Form->tbStop->Enabled());
    EXPECT_FALSE(Form->tbClose->Enabled());
    D.KeyClick(Form, VK_ESCAPE);
  };
  job.Service.Preview();
  D.ProcessEvents(20);
  EXPECT_TRUE(Rec->Aborted());
  EXPECT_FALSE(Rec->Printing());
  // PageCount is the number of pages the job was divided into, while MetafileCount is the number
  // actually recorded; the difference shows that the stop took effect.
  EXPECT_LT(Rec->MetafileCount(), job.Service.PageCount()) << "no pages after the stop";
  EXPECT_TRUE(Form->Visible());
  D.KeyClick(Form, VK_ESCAPE);
  D.ProcessEvents(10);
  EXPECT_FALSE(Form->Visible());
}

TEST_F(GridPreviewTest, ClosingDuringAJobClosesWhenItEnds) {
  TGridJob job(3, 300);
  int pagesDone = 0;
  job.Service.OnAfterPrintPage = [&](TObject*) {
    // The form shows itself once the first page is complete.
    if (++pagesDone != 2) return;
    // During a job Close only sets NeedClose and leaves the form visible. The form hides when the
    // job ends, and the flag is cleared then, so that it does not close the form after a later
    // job.
    Form->Close();
    EXPECT_TRUE(Form->Visible()) << "the form waits for the job";
    EXPECT_TRUE(Form->NeedClose());
  };
  job.Service.Preview();
  D.ProcessEvents(20);
  EXPECT_FALSE(Form->Visible());
  EXPECT_FALSE(Form->NeedClose());
}

TEST_F(GridPreviewTest, PageButtonsRepeatWhileHeldAndToolBarFollowsTheSplitter) {
  TGridJob job(3, 300);
  job.Service.Preview();
  D.ProcessEvents(20);
  const Integer pages = Box->PageCount();
  ASSERT_GT(pages, 3);
  Box->SetPageIndex(1);
  D.MouseDown(Form->tbtNextPage, TPoint(5, 5));
  EXPECT_TRUE(Form->Timer1->Enabled());
  EXPECT_EQ(Form->Timer1->Interval(), 400u);
  // The timer handler is called directly, so the test need not wait. From page 1 of 10, nine steps
  // reach the end; the 13 calls made then also test that the surplus ones stay on the last page.
  // The repeating shortens the interval from 400 to 100.
  for (Integer i = 0; i < pages + 3; ++i) Form->Timer1Timer(Form->Timer1);
  EXPECT_EQ(Form->Timer1->Interval(), 100u);
  EXPECT_EQ(Box->PageIndex(), pages) << "stops at the last page";
  D.MouseUp(Form->tbtNextPage, TPoint(5, 5));
  EXPECT_FALSE(Form->Timer1->Enabled());
  EXPECT_EQ(Box->PageIndex(), pages) << "the release after repeating adds no step";

  bool accept = true;
  Integer size = 45;
  // The sizes tried show that captions do not simply appear with more room: 60 shows them, 45 and
  // 30 do not, and 20 shows them again because the images are dropped there and the buttons are
  // text alone.
  Form->SplitterCanResize(Form->Splitter, size, accept);
  EXPECT_EQ(Form->tbrMain->Images(), Form->imlMain);
  EXPECT_FALSE(Form->tbrMain->ShowCaptions());
  EXPECT_EQ(Form->tbrMain->ButtonWidth(), 39);
  EXPECT_EQ(Form->tbrMain->ButtonHeight(), 38);
  size = 60;
  Form->SplitterCanResize(Form->Splitter, size, accept);
  EXPECT_TRUE(Form->tbrMain->ShowCaptions());
  D.ProcessEvents(10);
  EXPECT_TRUE(D.SavePng(Form, Png("kez_grid_preview_icons.png")));
  size = 30;
  Form->SplitterCanResize(Form->Splitter, size, accept);
  EXPECT_FALSE(Form->tbrMain->ShowCaptions());
  size = 20;
  Form->SplitterCanResize(Form->Splitter, size, accept);
  EXPECT_TRUE(Form->tbrMain->ShowCaptions());
  EXPECT_EQ(Form->tbrMain->Images(), nullptr);
}

}  // namespace

namespace {

TEST(GridPreviewForm, AFreedPreviewFormIsMadeAgain) {
  TPrinterPreview* first = SharedPrinterPreviewEh();
  EXPECT_EQ(SharedPrinterPreviewEh(), first);
  // Deleting the form resets the global pointer, which is how the next request knows to make a new
  // one. The old recorder pointer is not compared with the new one: a new object may get the same
  // address, so a difference could not be relied on.
  delete PreviewFormEh;
  EXPECT_EQ(PreviewFormEh, nullptr);
  TPrinterPreview* again = SharedPrinterPreviewEh();
  ASSERT_NE(PreviewFormEh, nullptr);
  EXPECT_EQ(again, PreviewFormEh->PreviewEh1->Printer());
  // A form that has not previewed a job yet has the plain caption, without the " - " that a
  // preview adds.
  EXPECT_EQ(PreviewFormEh->Caption(), "Предварительный просмотр");
}

}  // namespace
