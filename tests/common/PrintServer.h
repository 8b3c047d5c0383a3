// The tests' print server (scripts/printserver.sh, started by scripts/with-test-db.sh): its PDF printer KEZ_PDF,
// the jobs it printed (KEZ_PRINT_OUT/job-<id>.pdf) read back page by page with poppler's tools, and the
// administrator's commands that stop, reject or remove the printer. Tests find no print server until they ask for
// this one (REQUIRE_PRINT_SERVER): the test program, the programs it starts and the commands it runs then use it.
#pragma once

#include <cups/cups.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <atomic>
#include <thread>
#include <vector>

namespace PrintServer {

inline const char* const Queue = "KEZ_PDF";

// The folder the printer writes into; empty without a print server.
inline QString OutDir() { return qEnvironmentVariable("KEZ_PRINT_OUT"); }
inline bool Available() {
  return !OutDir().isEmpty() && QDir(OutDir()).exists() && !qEnvironmentVariableIsEmpty("KEZ_TEST_CUPS_SERVER");
}
// Points this program (its printer list, its jobs) and the programs it starts at the tests' print server, or, with
// Server, at another (a socket where no server is: no printer at all).
inline void Use(const QByteArray& Server = qgetenv("KEZ_TEST_CUPS_SERVER")) {
  qputenv("CUPS_SERVER", Server);
  cupsSetServer(Server.constData());
}

#define REQUIRE_PRINT_SERVER()                                                         \
  do {                                                                                 \
    if (!PrintServer::Available()) {                                                   \
      if (!qEnvironmentVariableIsEmpty("KEZ_REQUIRE_DB")) FAIL() << "no print server"; \
      GTEST_SKIP() << "no print server (run through scripts/with-test-db.sh)";         \
    }                                                                                  \
    PrintServer::Use();                                                                \
  } while (0)

// Runs a program, its standard output and error together; Code gets the exit code.
inline QString Run(const QString& Program, const QStringList& Arguments, int* Code = nullptr) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  p.start(Program, Arguments);
  p.waitForFinished(60000);
  if (Code) *Code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  return QString::fromUtf8(p.readAll());
}

// The printed jobs' ids, oldest first.
inline std::vector<int> Jobs() {
  std::vector<int> ids;
  static const QRegularExpression name(QStringLiteral("^job-(\\d+)\\.pdf$"));
  for (const QString& f : QDir(OutDir()).entryList({QStringLiteral("job-*.pdf")}, QDir::Files)) {
    const auto m = name.match(f);
    if (m.hasMatch()) ids.push_back(m.captured(1).toInt());
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}
inline int LastJob() { return Jobs().empty() ? 0 : Jobs().back(); }
inline QString JobFile(int Id) { return QDir(OutDir()).filePath(QStringLiteral("job-%1.pdf").arg(Id)); }

// A printed job's title, as the printer was told it.
inline QString JobTitle(int Id) {
  QFile f(QDir(OutDir()).filePath(QStringLiteral("job-%1.txt").arg(Id)));
  if (!f.open(QIODevice::ReadOnly)) return QString();
  for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')))
    if (line.startsWith(QLatin1String("title="))) return line.mid(6);
  return QString();
}

// The jobs a queue holds unfinished (lpstat -o: one line each).
inline int PendingJobs(const QString& Name = QString::fromLatin1(Queue)) {
  const QString out = Run(QStringLiteral("lpstat"), {QStringLiteral("-o"), Name}).trimmed();
  return out.isEmpty() ? 0 : int(out.split(QLatin1Char('\n')).size());
}

// Waits up to TimeoutMs for a job printed after the job After (whose title is Title, when given); its id, 0 when
// none came.
inline int WaitJobAfter(int After, const QString& Title = QString(), int TimeoutMs = 30000) {
  QElapsedTimer t;
  t.start();
  do {
    for (int id : Jobs())
      if (id > After && (Title.isNull() || JobTitle(id) == Title)) return id;
    QThread::msleep(100);
  } while (t.elapsed() < TimeoutMs);
  return 0;
}

// Another PDF printer on the same server, writing into the same folder (a test stops, rejects or removes it
// without touching the others' printer); false when lpadmin refuses.
inline bool AddQueue(const QString& Name) {
  const QString ppd = QDir(OutDir()).filePath(QStringLiteral("../etc/kez-pdf.ppd"));
  int code = 0;
  Run(QStringLiteral("lpadmin"),
      {QStringLiteral("-p"), Name, QStringLiteral("-E"), QStringLiteral("-v"), QStringLiteral("kezfile:") + OutDir(),
       QStringLiteral("-P"), ppd},
      &code);
  return code == 0;
}
inline void RemoveQueue(const QString& Name) { Run(QStringLiteral("lpadmin"), {QStringLiteral("-x"), Name}); }

// A page as printed: its size in points (as the page's box says, before its rotation), its rotation, its text, and
// which way its words run on the sheet as it is shown (after the rotation).
struct TPage {
  double Width = 0, Height = 0;
  int Rotation = 0;
  QString Text;
  int Across = 0, Upright = 0;  // words running across the sheet shown, words running up or down it
  // The page as its text is read: landscape when the lines run along the sheet's longer side. A printer that takes
  // the paper upright turns a landscape page a quarter round (the words then run up the sheet), or marks the page
  // to be shown turned; either way the lines follow the longer side.
  bool Landscape() const {
    const bool wide = (Width > Height) != (Rotation % 180 == 90);
    return wide != (Upright > Across);
  }
  // The shorter and the longer side in millimetres.
  double ShortMm() const { return std::min(Width, Height) * 25.4 / 72; }
  double LongMm() const { return std::max(Width, Height) * 25.4 / 72; }
};

// Every page of a PDF file, read by pdfinfo and pdftotext (one call per page, so that the text is the page's).
inline std::vector<TPage> ReadPdf(const QString& File) {
  std::vector<TPage> pages;
  const QString info = Run(QStringLiteral("pdfinfo"), {File});
  const auto count = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  if (!count.hasMatch()) return pages;
  const int n = count.captured(1).toInt();
  const QString sizes = Run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                        QString::number(n), File});
  static const QRegularExpression size(QStringLiteral("Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+) pts"));
  static const QRegularExpression rot(QStringLiteral("Page\\s+(\\d+) rot:\\s+(\\d+)"));
  pages.resize(size_t(n));
  for (auto it = size.globalMatch(sizes); it.hasNext();) {
    const auto m = it.next();
    const int i = m.captured(1).toInt() - 1;
    if (i >= 0 && i < n) {
      pages[size_t(i)].Width = m.captured(2).toDouble();
      pages[size_t(i)].Height = m.captured(3).toDouble();
    }
  }
  for (auto it = rot.globalMatch(sizes); it.hasNext();) {
    const auto m = it.next();
    const int i = m.captured(1).toInt() - 1;
    if (i >= 0 && i < n) pages[size_t(i)].Rotation = m.captured(2).toInt();
  }
  // The words' boxes on the sheet as shown: a word of several letters is wider than high when it runs across.
  const QString boxes = Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), File, QStringLiteral("-")});
  static const QRegularExpression word(QStringLiteral(
      "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  int page = -1;
  for (auto it = word.globalMatch(boxes); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QLatin1String("<page"))) {
      ++page;
      continue;
    }
    if (page < 0 || page >= n || m.captured(5).size() < 3) continue;
    const double w = m.captured(3).toDouble() - m.captured(1).toDouble();
    const double h = m.captured(4).toDouble() - m.captured(2).toDouble();
    ++(w > h ? pages[size_t(page)].Across : pages[size_t(page)].Upright);
  }
  for (int i = 0; i < n; ++i)
    pages[size_t(i)].Text = Run(QStringLiteral("pdftotext"),
                                {QStringLiteral("-f"), QString::number(i + 1), QStringLiteral("-l"),
                                 QString::number(i + 1), QStringLiteral("-layout"), File, QStringLiteral("-")});
  return pages;
}

// A page's words in reading order, spaces of the layout dropped: a text compared with another's does not depend on
// how wide the columns were set.
inline QStringList Words(const QString& Text) {
  return Text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// The administrator's commands on the printer (cupsdisable, cupsenable, cupsreject, cupsaccept, lpadmin ...).
inline QString Admin(const QString& Program, QStringList Arguments = {}) {
  if (Arguments.isEmpty()) Arguments << QString::fromLatin1(Queue);
  return Run(Program, Arguments);
}

// A socket of the tests' own in front of the print server's: every connection made to it is passed on to the
// server's socket while it is up; taken down, the programs pointed at it find their print service gone (the
// server itself goes on serving the other tests).
class TRelay {
 public:
  explicit TRelay(const QString& Path) : FPath(Path.toLocal8Bit()) { Up(); }
  ~TRelay() { Down(); }
  QByteArray Path() const { return FPath; }

  void Up() {
    if (FListener >= 0) return;
    FListener = Listen(FPath);
    FStop = false;
    FAccepting = std::thread([this] {
      std::vector<std::thread> pairs;
      while (!FStop) {
        pollfd p{FListener, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        const int in = accept(FListener, nullptr, nullptr);
        if (in < 0) continue;
        pairs.emplace_back([this, in] { Pass(in, Connect(qgetenv("KEZ_TEST_CUPS_SERVER"))); });
      }
      for (std::thread& t : pairs) t.join();
    });
  }
  void Down() {
    if (FListener < 0) return;
    FStop = true;
    FAccepting.join();
    close(FListener);
    unlink(FPath.constData());
    FListener = -1;
  }

 private:
  static sockaddr_un Address(const QByteArray& Path) {
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    qstrncpy(a.sun_path, Path.constData(), sizeof a.sun_path);
    return a;
  }
  static int Listen(const QByteArray& Path) {
    unlink(Path.constData());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = Address(Path);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  static int Connect(const QByteArray& Path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un a = Address(Path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
      close(fd);
      return -1;
    }
    return fd;
  }
  // Passes the bytes of a connection both ways until either side closes it or the relay is taken down.
  void Pass(int In, int Out) {
    char buffer[65536];
    while (Out >= 0 && !FStop) {
      pollfd p[2] = {{In, POLLIN, 0}, {Out, POLLIN, 0}};
      if (poll(p, 2, 50) <= 0) continue;
      bool open = true;
      for (int i = 0; i < 2 && open; ++i) {
        if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t n = read(p[i].fd, buffer, sizeof buffer);
        open = n > 0 && write(p[1 - i].fd, buffer, size_t(n)) == n;
      }
      if (!open) break;
    }
    close(In);
    if (Out >= 0) close(Out);
  }

  QByteArray FPath;
  int FListener = -1;
  std::atomic<bool> FStop{false};
  std::thread FAccepting;
};

}  // namespace PrintServer
