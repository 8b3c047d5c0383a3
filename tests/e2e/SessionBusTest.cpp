// The session bus as the program meets it at its start, on the real program: a bus that is named, or that waits in
// the user's runtime folder, is asked for, and so is the helper that can start one for the display; where none of
// them is there, the program goes on without forking itself to look for the helper. (That the programs it starts
// later see the environment it was given is checked where the shop's day opens a workbook on the desktop.)
#include <X11/keysym.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <atomic>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <thread>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
class SessionBusTest : public TE2ETest {};

// A listening socket standing in for a bus: it keeps what a program wrote first on each connection and closes the
// connection at once, so that the bus library gives up without waiting for an answer.
class TBusStandIn {
 public:
  explicit TBusStandIn(const QString& Path) {
    const QByteArray path = QFile::encodeName(Path);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof a.sun_path)) return;
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    FSocket = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FSocket < 0 || bind(FSocket, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(FSocket, 8) != 0) {
      if (FSocket >= 0) close(FSocket);
      FSocket = -1;
      return;
    }
    FThread = std::thread([this] { Serve(); });
  }
  ~TBusStandIn() {
    FStop = true;
    if (FThread.joinable()) FThread.join();
    if (FSocket >= 0) close(FSocket);
  }
  bool Listening() const { return FSocket >= 0; }
  // What the programs that connected wrote first, one after the other.
  QByteArray Heard() const {
    std::lock_guard<std::mutex> lock(FMutex);
    return FHeard;
  }

 private:
  void Serve() {
    while (!FStop) {
      pollfd p{FSocket, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const int c = accept4(FSocket, nullptr, nullptr, SOCK_CLOEXEC);
      if (c < 0) continue;
      // The client's greeting: a zero byte, then its authentication line.
      QByteArray said;
      char buf[256];
      for (int waited = 0; waited < 40 && !said.contains('\n'); ++waited) {
        pollfd q{c, POLLIN, 0};
        if (poll(&q, 1, 50) <= 0) continue;
        const ssize_t n = read(c, buf, sizeof buf);
        if (n <= 0) break;
        said.append(buf, n);
      }
      close(c);
      std::lock_guard<std::mutex> lock(FMutex);
      FHeard += said;
    }
  }

  int FSocket = -1;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  mutable std::mutex FMutex;
  QByteArray FHeard;
};

const QString ForkNoteFile = QStringLiteral("forks.txt");

// The forks the bus library made in the program (noted by the preloaded library, one line each naming the caller).
int BusLibraryForks(const TClient& C) { return int(C.HomeFile(ForkNoteFile).count(QStringLiteral("libdbus"))); }

// What a case cannot have where dbus-launch is installed: the system's own helper is run before one on the PATH
// (and would start a real bus); with a helper anywhere on the PATH there is no start without one.
enum class TNeeds { Nothing, NoSystemHelper, NoHelperAnywhere };
}  // namespace

TEST_F(SessionBusTest, ABusThatCanBeHadIsAskedFor) {
  TDesktop& d = *Desktop();
  QTemporaryDir place;
  ASSERT_TRUE(place.isValid());
  const QString named = place.filePath(QStringLiteral("named-bus"));
  const QString runtime = place.filePath(QStringLiteral("runtime"));
  const QString emptyRuntime = place.filePath(QStringLiteral("runtime-without-bus"));
  ASSERT_TRUE(QDir().mkpath(runtime) && QDir().mkpath(emptyRuntime));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QFile::setPermissions(emptyRuntime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  TBusStandIn namedBus(named), runtimeBus(runtime + QStringLiteral("/bus"));
  ASSERT_TRUE(namedBus.Listening() && runtimeBus.Listening());
  const QString forkNote = qEnvironmentVariable("KEZ_FORK_NOTE_LIBRARY");
  ASSERT_TRUE(QFileInfo(forkNote).isFile())
      << "the fork-noting library is missing: \"" << forkNote.toStdString() << '"';

  struct TCase {
    const char* Name;
    std::function<void(TClient&)> Prepare;
    std::function<void(TClient&)> Check;
    TNeeds Needs = TNeeds::Nothing;
  };
  const TCase cases[] = {
      {"a bus named by DBUS_SESSION_BUS_ADDRESS",
       [&](TClient& C) {
         C.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + named);
         C.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), emptyRuntime);
       },
       [&](TClient&) {
         EXPECT_TRUE(TDesktop::WaitFor([&] { return namedBus.Heard().contains("AUTH"); }, 10000))
             << "the named bus was not asked for; it heard \"" << namedBus.Heard().toStdString() << '"';
         EXPECT_TRUE(runtimeBus.Heard().isEmpty());
       }},
      {"a bus in the runtime folder",
       [&](TClient& C) {
         C.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
         C.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
       },
       [&](TClient&) {
         EXPECT_TRUE(TDesktop::WaitFor([&] { return runtimeBus.Heard().contains("AUTH"); }, 10000))
             << "the runtime folder's bus was not asked for; it heard \"" << runtimeBus.Heard().toStdString() << '"';
       }},
      {"a helper on the PATH that starts a bus for the display",
       [&](TClient& C) {
         C.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
         C.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), emptyRuntime);
         // It has no bus to give: it says so, as the real one does when it fails.
         C.AddDesktopProgram(QStringLiteral("dbus-launch"),
                             "#!/bin/sh\nprintf '%s\\n' \"$*\" >> \"$HOME/bus-helper.txt\"\nexit 1\n");
       },
       [&](TClient& C) {
         const QString asked = QStringLiteral("bus-helper.txt");
         EXPECT_TRUE(
             TDesktop::WaitFor([&] { return C.HomeFile(asked).contains(QStringLiteral("--autolaunch")); }, 10000))
             << "the helper was not asked; it noted \"" << C.HomeFile(asked).toStdString() << '"';
         // The bus library forks to run it: the note sees that fork.
         EXPECT_GE(BusLibraryForks(C), 1);
       },
       TNeeds::NoSystemHelper},
      {"no bus named, none in the runtime folder and no helper",
       [&](TClient& C) {
         C.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString());
         C.SetEnvironment(QStringLiteral("XDG_RUNTIME_DIR"), emptyRuntime);
       },
       [&](TClient& C) {
         EXPECT_EQ(BusLibraryForks(C), 0) << "the program forked to look for a helper that is not there";
       },
       TNeeds::NoHelperAnywhere},
  };
  const bool systemHelper = QFileInfo::exists(QStringLiteral("/usr/bin/dbus-launch"));
  const bool helperOnPath = !QStandardPaths::findExecutable(QStringLiteral("dbus-launch")).isEmpty();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if ((c.Needs == TNeeds::NoSystemHelper && systemHelper) ||
        (c.Needs == TNeeds::NoHelperAnywhere && (systemHelper || helperOnPath))) {
      std::cout << "[  SKIPPED ] " << c.Name << ": dbus-launch is installed here\n";
      continue;
    }
    ASSERT_NO_FATAL_FAILURE(StartProgram([&](TClient& C) {
      C.SetEnvironment(QStringLiteral("LD_PRELOAD"), forkNote);
      C.SetEnvironment(QStringLiteral("KEZ_FORK_NOTE"), C.Home() + u'/' + ForkNoteFile);
      c.Prepare(C);
    }));
    const TFormWindow login = WaitForm(QStringLiteral("Авторизация*"), QStringLiteral("TForm23"));
    ASSERT_TRUE(login.Valid()) << Client->Log().toStdString();
    c.Check(*Client);
    d.Key(XK_Escape);
    ExpectCleanEnd();
  }
}
