// Printing on the real program, through the tests' print server and its PDF printer: a month's report and the time
// sheet printed from their previews with the preview's buttons and its print dialog, the printed file read back
// (pages, paper, orientation, copies, the range chosen, the text of every page against the preview saved as PDF);
// a cancelled dialog changes nothing; and the ways printing fails (no printer at all, a printer that takes no jobs,
// a stopped printer, the print service gone while the program runs) each with its message, the preview going on as
// before.
#include <X11/keysym.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "tests/common/PrintServer.h"
#include "tests/e2e/E2ETest.h"

using namespace E2E;
using PrintServer::TPage;

namespace {

const QString PreviewTitle = QStringLiteral("Предварительный просмотр*");

class PrintTest : public TE2ETest {
 protected:
  void SetUp() override {
    TE2ETest::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    REQUIRE_PRINT_SERVER();
  }

  // A dialog come to the front, once it stays where it is (the window manager may still move a window it has just
  // mapped); an invalid window when none came within TimeoutMs.
  TWindow WaitPlaced(const QString& Title, int TimeoutMs = 20000) {
    TDesktop& d = *Desktop();
    TWindow w = d.WaitActive(Title, TimeoutMs);
    if (!w.Valid()) return w;
    TDesktop::WaitFor(
        [&] {
          QThread::msleep(100);
          const TWindow now = d.Find(Title);
          const bool still = now.Valid() && now.Client == w.Client;
          if (now.Valid()) w = now;
          return still;
        },
        5000);
    d.Settle();
    return w;
  }

  // The preview's pages as its "Save" writes them into a PDF file (the save dialog's file name typed in). "Save"
  // is enabled once the report is finished, which on a busy machine may be a while after its first page shows:
  // the button is clicked again until the dialog comes (a click on a window that a dialog blocks does nothing).
  std::vector<TPage> SavedPreview(const TWindow& Preview, const QString& Name) {
    TDesktop& d = *Desktop();
    const QString file = QDir(Client->Home()).filePath(Name + QStringLiteral(".pdf"));
    TWindow dialog;
    for (int i = 0; i < 12 && !dialog.Valid(); ++i) {
      d.Click(ToolButton(Preview, pbSave));
      dialog = d.WaitActive(QStringLiteral("Сохранить отчёт"), 5000);
    }
    EXPECT_TRUE(dialog.Valid()) << "the save dialog does not come";
    if (!dialog.Valid()) return {};
    d.Key(XK_a, {XK_Control_L});
    d.Type(file);
    d.Key(XK_Return);
    EXPECT_TRUE(d.WaitGone(QStringLiteral("Сохранить отчёт")));
    EXPECT_TRUE(TDesktop::WaitFor([&] { return QFile::exists(file) && QFile(file).size() > 0; }, 30000))
        << "the preview was not saved into " << file.toStdString();
    d.WaitActive(PreviewTitle);
    return PrintServer::ReadPdf(file);
  }

  // Clicks "Print" on the preview and waits for the job the printer prints; its pages.
  std::vector<TPage> PrintFromPreview(const TWindow& Preview, int* Job = nullptr) {
    const int before = PrintServer::LastJob();
    Desktop()->Click(ToolButton(Preview, pbPrint));
    const int job = PrintServer::WaitJobAfter(before, QString(), 60000);
    EXPECT_NE(job, 0) << "nothing was printed";
    if (Job) *Job = job;
    // The print has ended once the preview is in front again and still.
    Desktop()->WaitActive(PreviewTitle);
    Desktop()->Settle();
    return job ? PrintServer::ReadPdf(PrintServer::JobFile(job)) : std::vector<TPage>();
  }

  // The preview's print dialog ("Setup"): the page range From..To (0: all pages), the copies and their collation,
  // the sheet turned to landscape; OK or Cancel.
  void PrintDialog(const TWindow& Preview, int From, int To, int Copies, bool Collate, bool Ok,
                   bool Landscape = false) {
    TDesktop& d = *Desktop();
    d.Click(ToolButton(Preview, pbSetup));
    const TWindow dialog = WaitPlaced(QStringLiteral("Печать"));
    ASSERT_TRUE(dialog.Valid()) << "the print dialog does not come";
    Picture(dialog, QStringLiteral("print-dialog"));
    auto type = [&](QPoint At, int Value) {
      d.Click(dialog.At(At.x(), At.y()));
      d.Key(XK_a, {XK_Control_L});
      d.Type(QString::number(Value));
    };
    if (From > 0) {
      d.Click(dialog.At(30, 158));  // "Pages"
      type({146, 158}, From);
      type({204, 158}, To);
    }
    type({381, 132}, Copies);
    // Collate: the box as the dialog shows it, clicked when it differs.
    if (Collate) d.Click(dialog.At(254, 168));
    if (Landscape) d.Click(dialog.At(190, 288));
    Picture(dialog, QStringLiteral("print-dialog-filled"));
    d.Click(dialog.At(Ok ? 286 : 372, 334));
    ASSERT_TRUE(d.WaitGone(QStringLiteral("Печать")));
    d.WaitActive(PreviewTitle);
  }

  // The preview's page and status bar, without the toolbar (whose button under the pointer is lit), the pointer
  // moved off the toolbar first so that no button's hint covers the page.
  QImage PageArea(const TWindow& Preview) {
    Desktop()->MoveTo(Preview.At(Preview.Client.width() - 30, Preview.Client.height() / 2));
    QImage last, now = Desktop()->Grab(Preview.Client.adjusted(0, 40, 0, 0));
    TDesktop::WaitFor(
        [&] {
          last = now;
          now = Desktop()->Grab(Preview.Client.adjusted(0, 40, 0, 0));
          return now == last;
        },
        3000);
    return now;
  }

  // The text of a message box in front, as Ctrl+C copies it (caption, text and buttons between dashed lines): the
  // text alone.
  QString BoxText() {
    Desktop()->Key(XK_c, {XK_Control_L});
    const QStringList parts = Desktop()->Clipboard().split(QStringLiteral("---------------------------\n"));
    return parts.size() > 3 ? parts[2].trimmed() : QString();
  }

  // Clicks "Print" on the preview: the refusal Text comes in a box (pictured as Name); answered, the preview is as
  // Shown and nothing was printed.
  void ExpectRefusal(const TWindow& Preview, const QImage& Shown, const QString& Text, const QString& Name) {
    TDesktop& d = *Desktop();
    const int jobs = PrintServer::LastJob();
    d.Click(ToolButton(Preview, pbPrint));
    ASSERT_TRUE(d.WaitActive(QStringLiteral("KEZ.ERP")).Valid());
    Picture({}, Name);
    EXPECT_EQ(BoxText(), Text);
    d.Key(XK_Return);
    ASSERT_TRUE(d.WaitActive(PreviewTitle).Valid()) << "the preview is gone after the message";
    EXPECT_EQ(PageArea(Preview), Shown) << "the preview changed";
    EXPECT_EQ(PrintServer::WaitJobAfter(jobs, QString(), 2000), 0) << "printed";
  }

  // Opens the first summary report's preview from the reports window.
  TWindow OpenReport(TFormWindow& Reports) {
    ChooseMenu(4, 0);
    Reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
    if (!Reports.Valid()) return {};
    ClickControl(Reports, QStringLiteral("Button4"));
    const TWindow preview = Desktop()->WaitActive(PreviewTitle, 60000);
    EXPECT_TRUE(preview.Valid()) << "the preview does not come to the front";
    if (preview.Valid()) Desktop()->WaitDrawn(preview);
    return preview;
  }
  void CloseReport() {
    Desktop()->Key(XK_Escape);
    EXPECT_TRUE(Desktop()->WaitGone(PreviewTitle)) << "the preview does not close";
    const TFormWindow reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
    ClickCaption(reports, QStringLiteral("Выход"));
    ASSERT_TRUE(MainWindow().Valid());
  }
};

// The words of the pages, page by page (each page's words one text).
std::vector<std::string> Texts(const std::vector<TPage>& Pages) {
  std::vector<std::string> out;
  for (const TPage& p : Pages) out.push_back(PrintServer::Words(p.Text).join(u' ').toStdString());
  return out;
}

// Paper and orientation of every printed page are the preview's.
void ExpectSamePaper(const std::vector<TPage>& Printed, const TPage& Preview) {
  for (size_t i = 0; i < Printed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(Printed[i].ShortMm(), Preview.ShortMm(), 1.0);
    EXPECT_NEAR(Printed[i].LongMm(), Preview.LongMm(), 1.0);
    EXPECT_EQ(Printed[i].Landscape(), Preview.Landscape());
  }
}

}  // namespace

// A month's report: printed whole with "Print", then pages 2 to 3 in two collated copies chosen in the print dialog;
// a cancelled dialog leaves the next print as it was.
TEST_F(PrintTest, ReportFromItsPreview) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  TFormWindow reports;
  const TWindow preview = OpenReport(reports);
  ASSERT_TRUE(preview.Valid());
  Picture(preview, QStringLiteral("print-report-preview"));

  const std::vector<TPage> saved = SavedPreview(preview, QStringLiteral("report"));
  ASSERT_GE(saved.size(), 3u) << "the report has fewer than three pages";
  const std::vector<std::string> pages = Texts(saved);
  for (const std::string& p : pages) EXPECT_FALSE(p.empty()) << "a page of the preview without text";

  // The whole report.
  {
    SCOPED_TRACE("the whole report");
    const std::vector<TPage> printed = PrintFromPreview(preview);
    EXPECT_EQ(Texts(printed), pages);
    ExpectSamePaper(printed, saved[0]);
  }

  // Pages 2 to 3, two copies, collated: 2 3 2 3.
  {
    SCOPED_TRACE("pages 2 to 3, two collated copies");
    ASSERT_NO_FATAL_FAILURE(PrintDialog(preview, 2, 3, 2, true, true));
    const std::vector<TPage> printed = PrintFromPreview(preview);
    EXPECT_EQ(Texts(printed), (std::vector<std::string>{pages[1], pages[2], pages[1], pages[2]}));
    ExpectSamePaper(printed, saved[0]);
  }

  // A cancelled dialog: its page range and copies are not taken; "Print" prints the whole report in the two
  // collated copies chosen before.
  {
    SCOPED_TRACE("a cancelled dialog");
    const int before = PrintServer::LastJob();
    ASSERT_NO_FATAL_FAILURE(PrintDialog(preview, 1, 1, 3, false, false));
    EXPECT_EQ(PrintServer::WaitJobAfter(before, QString(), 2000), 0) << "the cancelled dialog printed";
    const std::vector<TPage> printed = PrintFromPreview(preview);
    std::vector<std::string> twice = pages;
    twice.insert(twice.end(), pages.begin(), pages.end());
    EXPECT_EQ(Texts(printed), twice);
  }
  Picture(preview, QStringLiteral("print-report-after"));
  CloseReport();
  Desktop()->Key(XK_Escape);
  ExpectCleanEnd();
}

// The sheet turned to landscape in the print dialog before printing: the report is printed again on A4 laid
// across, page for page as its preview shows it once opened again.
TEST_F(PrintTest, ReportInLandscapeChosenBeforePrinting) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  TFormWindow reports;
  TWindow preview = OpenReport(reports);
  ASSERT_TRUE(preview.Valid());
  const std::vector<TPage> upright = SavedPreview(preview, QStringLiteral("report-upright"));
  ASSERT_FALSE(upright.empty());
  ASSERT_FALSE(upright[0].Landscape());

  ASSERT_NO_FATAL_FAILURE(PrintDialog(preview, 0, 0, 1, false, true, true));
  const std::vector<TPage> printed = PrintFromPreview(preview);
  ASSERT_FALSE(printed.empty());
  for (size_t i = 0; i < printed.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(printed[i].Landscape()) << "a page printed upright";
    EXPECT_NEAR(printed[i].ShortMm(), 210, 1.0);
    EXPECT_NEAR(printed[i].LongMm(), 297, 1.0);
  }
  EXPECT_NE(Texts(printed), Texts(upright)) << "the pages were not laid out across the sheet";

  // Opened again, the report's preview is laid out across the sheet as printed.
  Desktop()->Key(XK_Escape);
  ASSERT_TRUE(Desktop()->WaitGone(PreviewTitle));
  reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
  ASSERT_TRUE(reports.Valid());
  ClickControl(reports, QStringLiteral("Button4"));
  preview = Desktop()->WaitActive(PreviewTitle, 60000);
  ASSERT_TRUE(preview.Valid());
  Desktop()->WaitDrawn(preview);
  Picture(preview, QStringLiteral("print-landscape-preview"));
  const std::vector<TPage> across = SavedPreview(preview, QStringLiteral("report-across"));
  ASSERT_FALSE(across.empty());
  EXPECT_TRUE(across[0].Landscape());
  EXPECT_EQ(Texts(printed), Texts(across));
  CloseReport();
  Desktop()->Key(XK_Escape);
  ExpectCleanEnd();
}

// The month's time sheet from the production window: its preview printed, every page as the preview has it.
TEST_F(PrintTest, TimeSheet) {
  TDesktop& d = *Desktop();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  ChooseMenu(2, 2);
  const TFormWindow production = WaitForm(QStringLiteral("KEZ.ERP (Сервер:*"), QStringLiteral("TForm45"));
  ASSERT_TRUE(production.Valid());
  ClickCaption(production, QStringLiteral("Табель"));
  const TFormWindow sheet = WaitForm(QStringLiteral("Табель по времени"), QStringLiteral("TForm19"));
  ASSERT_TRUE(sheet.Valid());
  ClickControl(sheet, QStringLiteral("Button6"));
  const TWindow preview = d.WaitActive(PreviewTitle, 60000);
  ASSERT_TRUE(preview.Valid()) << "the time sheet's preview does not come";
  d.WaitDrawn(preview);
  Picture(preview, QStringLiteral("print-time-sheet-preview"));

  const std::vector<TPage> saved = SavedPreview(preview, QStringLiteral("time-sheet"));
  ASSERT_FALSE(saved.empty());
  int job = 0;
  const std::vector<TPage> printed = PrintFromPreview(preview, &job);
  EXPECT_EQ(Texts(printed), Texts(saved));
  ExpectSamePaper(printed, saved[0]);
  // The sheet's title names the month in Russian, whole.
  EXPECT_TRUE(printed.empty() || printed[0].Text.contains(QStringLiteral(" г."))) << printed[0].Text.toStdString();

  d.Key(XK_Escape);
  ASSERT_TRUE(d.WaitGone(PreviewTitle));
  ASSERT_TRUE(WaitForm(QStringLiteral("Табель по времени"), QString()).Valid());
  ClickCaption(sheet, QStringLiteral("Выход"));
  ASSERT_TRUE(WaitForm(QStringLiteral("KEZ.ERP (Сервер:*"), QString()).Valid());
  ClickCaption(production, QStringLiteral("Выход"));
  ASSERT_TRUE(MainWindow().Valid());
  d.Key(XK_Escape);
  ExpectCleanEnd();
}

// The ways printing fails, each with its message; the preview stays as it was and prints once the printer is back.
TEST_F(PrintTest, FailuresAreToldAndThePreviewGoesOn) {
  TDesktop& d = *Desktop();
  const QString queue = QString::fromLatin1(PrintServer::Queue);
  struct TRestore {
    QString Queue;
    ~TRestore() {
      PrintServer::Admin(QStringLiteral("cupsaccept"), {Queue});
      PrintServer::Admin(QStringLiteral("cupsenable"), {Queue});
    }
  } restore{queue};

  // No printer at all: a program that finds no print server.
  {
    SCOPED_TRACE("no printer");
    PrintServer::Use("/nonexistent/kez-no-print-server.sock");
    StartProgram();
    PrintServer::Use();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
    TFormWindow reports;
    const TWindow preview = OpenReport(reports);
    ASSERT_TRUE(preview.Valid());
    ASSERT_NO_FATAL_FAILURE(ExpectRefusal(
        preview, PageArea(preview), QStringLiteral("Печать невозможна: принтер не выбран, служба печати не запущена."),
        QStringLiteral("print-no-printer")));
    CloseReport();
    d.Key(XK_Escape);
    ExpectCleanEnd();
  }

  // The program that meets the rest reaches the print server through a relay, which is taken down to stop its
  // print service.
  const QTemporaryDir relayDir;
  PrintServer::TRelay relay(relayDir.filePath(QStringLiteral("cups.sock")));
  PrintServer::Use(relay.Path());
  StartProgram();
  PrintServer::Use();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  TFormWindow reports;
  const TWindow preview = OpenReport(reports);
  ASSERT_TRUE(preview.Valid());
  const QImage shown = PageArea(preview);
  Picture(preview, QStringLiteral("print-failures-before"));

  // A printer that takes no jobs: refused, nothing printed.
  {
    SCOPED_TRACE("rejecting");
    PrintServer::Admin(QStringLiteral("cupsreject"));
    ASSERT_NO_FATAL_FAILURE(ExpectRefusal(
        preview, shown, QStringLiteral("Принтер \"KEZ_PDF\" не принял задание: очередь не принимает задания."),
        QStringLiteral("print-rejected")));
    PrintServer::Admin(QStringLiteral("cupsaccept"));
  }

  // A stopped printer: the job waits in its queue, the user is told so; started again, it prints the job.
  {
    SCOPED_TRACE("stopped");
    PrintServer::Admin(QStringLiteral("cupsdisable"));
    const int jobs = PrintServer::LastJob();
    ASSERT_NO_FATAL_FAILURE(ExpectRefusal(preview, shown,
                                          QStringLiteral("Принтер \"KEZ_PDF\" остановлен: задание ждёт в его очереди "
                                                         "и будет напечатано, когда принтер снова включат."),
                                          QStringLiteral("print-stopped")));
    EXPECT_EQ(PrintServer::PendingJobs(), 1);
    PrintServer::Admin(QStringLiteral("cupsenable"));
    EXPECT_NE(PrintServer::WaitJobAfter(jobs), 0) << "the held job was not printed";
  }

  // Back to work: the same preview prints.
  EXPECT_FALSE(PrintFromPreview(preview).empty());

  // The print service gone while the program runs, after it found its printer: refused, nothing printed, the
  // preview as it was; once it is back, the preview prints again.
  {
    SCOPED_TRACE("print service down");
    relay.Down();
    ASSERT_NO_FATAL_FAILURE(ExpectRefusal(
        preview, shown, QStringLiteral("Печать невозможна: принтер не выбран, служба печати не запущена."),
        QStringLiteral("print-service-down")));
    // The service back: the same preview prints on its printer again.
    relay.Up();
    EXPECT_FALSE(PrintFromPreview(preview).empty()) << "nothing printed once the print service was back";
  }
  CloseReport();
  d.Key(XK_Escape);
  ExpectCleanEnd();
}
