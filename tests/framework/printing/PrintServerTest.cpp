// Jobs through a real print server: the printer object prints to the tests' PDF printer (CUPS), and what the
// printer wrote is read back with poppler's tools: paper, orientation, copies and their order, the text of every
// page. And the ways a print server says no: a printer that takes no jobs, one removed while a job is drawn, a
// stopped one, a job aborted half-way, and no printer at all.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "framework/printers/Printers.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/common/PrintServer.h"
#include "tests/common/ProgramLanguage.h"

namespace {

using PrintServer::TPage;

// A printer object on the printer Name.
std::unique_ptr<TPrinter> PrinterOn(const QString& Name) {
  auto p = std::make_unique<TPrinter>();
  const Integer i = p->Printers()->IndexOf(Name);
  if (i >= 0) p->SetPrinterIndex(i);
  return p;
}

QString PageLine(int Page, const QString& Title) {
  return QStringLiteral("%1: страница %2 — Болт М8 1 234,50 руб.").arg(Title).arg(Page);
}

// A document of Pages pages, each with its line of text.
void PrintDocument(TPrinter& P, const QString& Title, int Pages) {
  P.SetTitle(Title);
  P.BeginDoc();
  for (int page = 1; page <= Pages; ++page) {
    if (page > 1) P.NewPage();
    TCanvas* c = P.Canvas();
    c->Font()->SetName(QStringLiteral("Arial"));
    c->Font()->SetSize(12);
    const Integer dpi = P.DeviceCaps(LOGPIXELSY);
    c->TextOut(dpi, dpi, PageLine(page, Title));
  }
  P.EndDoc();
}

int Counter = 0;
QString UniqueTitle(const char* What) {
  return QStringLiteral("%1 %2-%3").arg(QString::fromUtf8(What)).arg(QCoreApplication::applicationPid()).arg(++Counter);
}

// A printer of the test's own, removed at the end.
struct TOwnQueue {
  QString Name = QStringLiteral("KEZ_TEST_%1_%2").arg(QCoreApplication::applicationPid()).arg(++Counter);
  bool Added = PrintServer::AddQueue(Name);
  ~TOwnQueue() { PrintServer::RemoveQueue(Name); }
};

}  // namespace

// Paper, orientation, copies and collation as chosen reach the paper; the text of each page is the page's.
TEST(PrintServer, PaperOrientationAndCopiesReachThePrinter) {
  REQUIRE_PRINT_SERVER();
  struct TCase {
    SmallInt Paper;
    double ShortMm, LongMm;
    TPrinterOrientation Orientation;
    int Copies;
    bool Collate;
  };
  const TCase cases[] = {
      {DMPAPER_A4, 210, 297, poPortrait, 1, false},         {DMPAPER_A4, 210, 297, poLandscape, 2, true},
      {DMPAPER_A5, 148, 210, poPortrait, 3, false},         {DMPAPER_A5, 148, 210, poLandscape, 1, false},
      {DMPAPER_LETTER, 215.9, 279.4, poPortrait, 2, false}, {DMPAPER_A3, 297, 420, poLandscape, 1, false},
  };
  for (const TCase& c : cases) {
    const QString title = UniqueTitle("Накладная");
    SCOPED_TRACE(title.toStdString());
    auto p = PrinterOn(QString::fromLatin1(PrintServer::Queue));
    ASSERT_EQ(p->Printers()->Strings(p->PrinterIndex()), QString::fromLatin1(PrintServer::Queue));
    p->DeviceMode().dmPaperSize = c.Paper;
    p->SetOrientation(c.Orientation);
    p->SetCopies(c.Copies);
    p->DeviceMode().dmCollate = c.Collate ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    const int before = PrintServer::LastJob();
    PrintDocument(*p, title, 2);
    const int job = PrintServer::WaitJobAfter(before, title);
    ASSERT_NE(job, 0) << "the job was not printed";
    const std::vector<TPage> pages = PrintServer::ReadPdf(PrintServer::JobFile(job));
    ASSERT_EQ(int(pages.size()), 2 * c.Copies);
    // Collated copies come as whole documents (1 2 1 2), the others page by page (1 1 2 2).
    for (int i = 0; i < int(pages.size()); ++i) {
      SCOPED_TRACE(i);
      const int page = c.Collate ? i % 2 + 1 : i / c.Copies + 1;
      EXPECT_NEAR(pages[size_t(i)].ShortMm(), c.ShortMm, 1.0);
      EXPECT_NEAR(pages[size_t(i)].LongMm(), c.LongMm, 1.0);
      EXPECT_EQ(pages[size_t(i)].Landscape(), c.Orientation == poLandscape);
      EXPECT_EQ(PrintServer::Words(pages[size_t(i)].Text), PrintServer::Words(PageLine(page, title)));
    }
  }
}

// The printer's papers and their sizes, as a program asks the device for them: one size (width, length in tenths
// of a millimetre) for each paper code, in the same order, A4 among them at its size.
TEST(PrintServer, PapersAndTheirSizesComeInTheSameOrder) {
  REQUIRE_PRINT_SERVER();
  const String Queue = QString::fromLatin1(PrintServer::Queue);
  const Integer N = DeviceCapabilities(Queue, String(), DC_PAPERS, nullptr, nullptr);
  ASSERT_GT(N, 0);
  ASSERT_EQ(DeviceCapabilities(Queue, String(), DC_PAPERSIZE, nullptr, nullptr), N);
  std::vector<Word> Codes(size_t(N), 0);
  std::vector<Integer> Sizes(size_t(2 * N), -1);
  DeviceCapabilities(Queue, String(), DC_PAPERS, Codes.data(), nullptr);
  DeviceCapabilities(Queue, String(), DC_PAPERSIZE, Sizes.data(), nullptr);
  bool SawA4 = false;
  for (size_t i = 0; i < Codes.size(); ++i) {
    TPaperSizeInfo Paper;
    if (!PaperSizeInfo(Codes[i], Paper)) continue;
    SCOPED_TRACE(Paper.Name.toStdString());
    EXPECT_NEAR(Sizes[2 * i], Paper.Width, 2);
    EXPECT_NEAR(Sizes[2 * i + 1], Paper.Length, 2);
    SawA4 = SawA4 || Codes[i] == DMPAPER_A4;
  }
  EXPECT_TRUE(SawA4);
}

// A printer that takes no jobs, one removed while the job is drawn: the job ends with the server's refusal in the
// printer's name and nothing is printed; a stopped printer keeps the job and says so, and prints it once started; an
// aborted job never reaches the printer. The printer object stays usable after each.
TEST(PrintServer, RefusedJobsAreErrorsAndNothingHalfDoneIsPrinted) {
  REQUIRE_PRINT_SERVER();
  TOwnQueue queue;
  ASSERT_TRUE(queue.Added);
  auto expectRefused = [&](TPrinter& P, const QString& Title, const char* Why) {
    SCOPED_TRACE(Why);
    const int before = PrintServer::LastJob();
    try {
      PrintDocument(P, Title, 2);
      ADD_FAILURE() << "a refused job ended as printed";
    } catch (const EPrinter& e) {
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Принтер \"%1\" не принял задание: ").arg(queue.Name)))
          << e.Message().toStdString();
    }
    EXPECT_FALSE(P.Printing());
    EXPECT_EQ(PrintServer::WaitJobAfter(before, Title, 1500), 0) << "a refused job was printed";
  };

  // Not accepting jobs.
  PrintServer::Admin(QStringLiteral("cupsreject"), {queue.Name});
  {
    auto p = PrinterOn(queue.Name);
    ASSERT_EQ(p->PrinterIndex(), p->Printers()->IndexOf(queue.Name));
    expectRefused(*p, UniqueTitle("Отказ"), "rejecting");
  }
  PrintServer::Admin(QStringLiteral("cupsaccept"), {queue.Name});

  // Stopped: the job waits in the queue, the user is told; started again, the printer prints it.
  PrintServer::Admin(QStringLiteral("cupsdisable"), {queue.Name});
  {
    auto p = PrinterOn(queue.Name);
    const QString title = UniqueTitle("Остановлен");
    const int before = PrintServer::LastJob();
    try {
      PrintDocument(*p, title, 2);
      ADD_FAILURE() << "a job held by a stopped printer ended as printed";
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Принтер \"%1\" остановлен: задание ждёт в его очереди и будет "
                                            "напечатано, когда принтер снова включат")
                                 .arg(queue.Name));
    }
    EXPECT_EQ(PrintServer::PendingJobs(queue.Name), 1);
    PrintServer::Admin(QStringLiteral("cupsenable"), {queue.Name});
    const int job = PrintServer::WaitJobAfter(before, title);
    ASSERT_NE(job, 0) << "the held job was not printed once the printer started";
    EXPECT_EQ(PrintServer::ReadPdf(PrintServer::JobFile(job)).size(), 2u);
  }

  // Aborted half-way: nothing reaches the printer; the next job prints.
  {
    auto p = PrinterOn(queue.Name);
    const QString aborted = UniqueTitle("Прервано");
    const int before = PrintServer::LastJob();
    p->SetTitle(aborted);
    p->BeginDoc();
    p->Canvas()->TextOut(100, 100, QStringLiteral("половина"));
    p->Abort();
    EXPECT_TRUE(p->Aborted());
    const QString next = UniqueTitle("Следующее");
    PrintDocument(*p, next, 1);
    EXPECT_NE(PrintServer::WaitJobAfter(before, next), 0);
    EXPECT_EQ(PrintServer::WaitJobAfter(before, aborted, 500), 0) << "an aborted job was printed";
  }

  // Removed while the job is drawn.
  {
    auto p = PrinterOn(queue.Name);
    const QString title = UniqueTitle("Удалён");
    const int before = PrintServer::LastJob();
    p->SetTitle(title);
    p->BeginDoc();
    p->Canvas()->TextOut(100, 100, QStringLiteral("первая страница"));
    PrintServer::RemoveQueue(queue.Name);
    try {
      p->EndDoc();
      ADD_FAILURE() << "a job for a removed printer ended as printed";
    } catch (const EPrinter& e) {
      EXPECT_EQ(e.Message(),
                QStringLiteral("Принтер \"%1\" не принял задание: принтера нет на сервере печати").arg(queue.Name));
    }
    EXPECT_FALSE(p->Printing());
    EXPECT_EQ(PrintServer::WaitJobAfter(before, title, 1000), 0);
    // The list no longer has it.
    p->Refresh();
    EXPECT_LT(p->Printers()->IndexOf(queue.Name), 0);
  }
}

// No print server to ask (as on a machine without printers): no printer listed, and a job for the printer is
// refused with the platform's words before anything is drawn.
TEST(PrintServer, NoPrinterAtAll) {
  REQUIRE_PRINT_SERVER();
  TProgramLanguage English(false);
  PrintServer::Use("/nonexistent/kez-no-print-server.sock");
  struct TRestore {
    ~TRestore() { PrintServer::Use(); }
  } restore;
  TPrinter p;
  EXPECT_EQ(p.Printers()->Count(), 0);
  EXPECT_EQ(p.PrinterIndex(), -1);
  p.SetTitle(QStringLiteral("Без принтера"));
  try {
    p.BeginDoc();
    ADD_FAILURE() << "a job began without a printer";
  } catch (const EPrinter& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("There is no default printer currently selected"));
  }
  EXPECT_FALSE(p.Printing());
}

namespace {
const char* const NoServer = "/nonexistent/kez-no-print-server.sock";

// The error a job ends with: its text and the print server's words kept under it.
struct TRefusal {
  String Message, Details;
};
TRefusal RefusalOf(const std::function<void()>& Job) {
  try {
    Job();
  } catch (const EPrinter& e) {
    return {e.Message(), e.Details};
  }
  ADD_FAILURE() << "the job was not refused";
  return {};
}
}  // namespace

// In a program that runs in Russian, each way a job fails names its cause in Russian and keeps the print server's
// own words (English, often a bare system error) as the details: a queue that rejects jobs, the print server gone
// while the job is drawn, no print server at all.
TEST(PrintServer, FailuresNameTheirCauseInRussianWithTheServersWordsAsDetails) {
  REQUIRE_PRINT_SERVER();
  TProgramLanguage Russian(true);
  auto Back = ScopeGuard([] { PrintServer::Use(); });
  TOwnQueue queue;
  ASSERT_TRUE(queue.Added);

  PrintServer::Admin(QStringLiteral("cupsreject"), {queue.Name});
  TRefusal r = RefusalOf([&] { PrintDocument(*PrinterOn(queue.Name), UniqueTitle("Отказ"), 1); });
  PrintServer::Admin(QStringLiteral("cupsaccept"), {queue.Name});
  EXPECT_EQ(r.Message,
            QStringLiteral("Принтер \"%1\" не принял задание: очередь не принимает задания").arg(queue.Name));
  EXPECT_EQ(r.Details, QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(queue.Name));

  {
    auto p = PrinterOn(queue.Name);
    const QString title = UniqueTitle("Сервер остановлен");
    const int before = PrintServer::LastJob();
    p->SetTitle(title);
    p->BeginDoc();
    p->Canvas()->TextOut(100, 100, QStringLiteral("первая страница"));
    PrintServer::Use(NoServer);
    r = RefusalOf([&] { p->EndDoc(); });
    PrintServer::Use();
    EXPECT_EQ(r.Message, QStringLiteral("Принтер \"%1\" не принял задание: служба печати не запущена").arg(queue.Name));
    EXPECT_EQ(r.Details, QStringLiteral("No such file or directory"));
    EXPECT_FALSE(p->Printing());
    EXPECT_EQ(PrintServer::WaitJobAfter(before, title, 1000), 0);
  }

  PrintServer::Use(NoServer);
  TPrinter none;
  EXPECT_EQ(none.PrinterIndex(), -1);
  r = RefusalOf([&] { none.BeginDoc(); });
  EXPECT_EQ(r.Message, QStringLiteral("Печать невозможна: принтер не выбран, служба печати не запущена"));
  EXPECT_FALSE(r.Details.isEmpty());
  EXPECT_FALSE(none.Printing());
}

// The printers come back once the print server answers again: the list has them, the default is selected, and a
// job prints on it.
TEST(PrintServer, PrintersComeBackWithTheirDefault) {
  REQUIRE_PRINT_SERVER();
  auto Back = ScopeGuard([] { PrintServer::Use(); });
  PrintServer::Use(NoServer);
  TPrinter p;
  ASSERT_EQ(p.Printers()->Count(), 0);
  ASSERT_EQ(p.PrinterIndex(), -1);
  PrintServer::Use();
  p.Refresh();
  const Integer queue = p.Printers()->IndexOf(QString::fromLatin1(PrintServer::Queue));
  ASSERT_GE(queue, 0);
  EXPECT_EQ(p.PrinterIndex(), queue);
  const QString title = UniqueTitle("Снова");
  const int before = PrintServer::LastJob();
  PrintDocument(p, title, 1);
  const int job = PrintServer::WaitJobAfter(before, title);
  ASSERT_NE(job, 0);
  EXPECT_EQ(PrintServer::ReadPdf(PrintServer::JobFile(job)).size(), 1u);
}

// The print server stopped and started again at its own address while the program runs: the printers go, and come
// back with their default once it answers again.
TEST(PrintServer, PrintersComeBackWhenTheServerStartsAgain) {
  REQUIRE_PRINT_SERVER();
  auto Back = ScopeGuard([] { PrintServer::Use(); });
  const QTemporaryDir dir;
  PrintServer::TRelay relay(dir.filePath(QStringLiteral("cups.sock")));
  PrintServer::Use(relay.Path());
  TPrinter p;
  const Integer queue = p.Printers()->IndexOf(QString::fromLatin1(PrintServer::Queue));
  ASSERT_GE(queue, 0);
  relay.Down();
  p.Refresh();
  EXPECT_EQ(p.PrinterIndex(), -1);
  relay.Up();
  p.Refresh();
  EXPECT_GE(p.Printers()->IndexOf(QString::fromLatin1(PrintServer::Queue)), 0);
  EXPECT_GE(p.PrinterIndex(), 0);
}
