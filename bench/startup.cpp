// Start-up to the first window, whole processes under Xvfb: the client kez-erp up to its login dialog against
// bench_startup_dialog, a bare Qt program showing a dialog like it. Each iteration starts both, alternating
// which goes first; a program's time runs from its start to the moment the X server maps its first top-level
// window. The program is ended once it then waits for the user (its CPU time stands still for 100 ms, its main
// thread asleep: the window activated and painted, as a user meets it); its peak memory and the CPU time of all its
// threads up to then are counted too. Besides the ratio of the mean times it prints the median of the runs' own
// ratios, which the swings of a machine that other work keeps busy move less, and the ratio of the CPU times.
//
//   bench_startup [--client=PROGRAM] [--before=PROGRAM] [--runs=N] [--instructions=N] [benchmark flags]
//
// --instructions=N adds N rounds in which each program runs under callgrind (valgrind), which counts the instructions
// of all its threads up to the map and until it waits for the user: a second view of the same comparison that the
// machine's load does not move (the times do, on a machine that other work keeps busy). To keep the timed rounds
// like with like, pin the bench and what it starts to two cores:
//   scripts/with-test-db.sh taskset -c 6,7 build/bench/bench_startup --runs=20 --instructions=3
//
// --client times another build of the client (default: ../app/kez-erp beside this program), so that builds with
// different options compare in one run; --before=PROGRAM also times that build in every round (the code before a
// change, against the same floor); --runs sets the iterations (default 10).
//
// Each iteration also starts bench_startup_dialog_connected, the bare dialog that first opens the client's start-up
// connection on a thread from its first line, as the client does before its login dialog may appear: the floor of
// the client's start, timed the same way (its median ratio to the bare dialog is printed beside the client's).
//
// Each iteration also starts, when they are built, the two programs that bound the client's start from below:
// bench_startup_dialog_ordered, the floor with its dialog made once the connection is made, as the client makes its
// login dialog once its data module has opened the connection; and bench_startup_dialog_image, that program linked
// with the whole of the client's code and link options, so that it also loads and initialises what the client
// does before its first line. The client's ratio to the latter is what its own forms cost.
//
// Each iteration also runs bench_db_walk 1, a program of the data layers alone that opens a connection as the
// test login (through the same ODBC driver and options as the client's start-up connection) and reads one row:
// what the connection that the client must have made before its login dialog may appear costs by itself,
// against the bare dialog.
//
// Run under scripts/with-test-db.sh: the client opens its start-up connection (to the test database, through
// a configuration file of its own in a temporary folder) before its login dialog exists. Needs Xvfb.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/ProcessLauncher.h"

// Xlib last: its macros (Bool, Status, None) break Qt's headers.
#include <X11/Xlib.h>

namespace {
std::string Dir, DisplayName, ConfigHome, ClientPath, BeforePath;
Display* XDisplay = nullptr;
pid_t XServer = -1;

QString Env(const char* Name, const char* Default = "") {
  const QString v = qEnvironmentVariable(Name);
  return v.isEmpty() ? QString::fromUtf8(Default) : v;
}

// Starts Xvfb on a free display and connects to it, watching the root window for maps.
bool StartXServerOnce() {
  int Fds[2];
  if (pipe(Fds) != 0) return false;
  XServer = fork();
  if (XServer == 0) {
    close(Fds[0]);
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    const std::string Fd = std::to_string(Fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", Fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24", nullptr);
    _exit(127);
  }
  close(Fds[1]);
  char Buf[32] = {};
  const ssize_t N = read(Fds[0], Buf, sizeof Buf - 1);
  close(Fds[0]);
  if (N <= 0) {
    std::fprintf(stderr, "Xvfb did not report its display\n");
    return false;
  }
  DisplayName = ":" + std::to_string(std::atoi(Buf));
  // The server may report its display a moment before it takes connections.
  for (int Try = 0; Try < 20 && !XDisplay; ++Try) {
    XDisplay = XOpenDisplay(DisplayName.c_str());
    if (!XDisplay) usleep(100000);
  }
  if (!XDisplay) {
    std::fprintf(stderr, "cannot connect to Xvfb on %s\n", DisplayName.c_str());
    return false;
  }
  XSelectInput(XDisplay, DefaultRootWindow(XDisplay), SubstructureNotifyMask);
  XSync(XDisplay, True);
  return true;
}

void StopXServer();

// Another server starting at the same moment may take the display Xvfb chose: then it is started again.
bool StartXServer() {
  for (int Try = 0; Try < 5; ++Try) {
    if (StartXServerOnce()) return true;
    StopXServer();
    XDisplay = nullptr;
    XServer = -1;
  }
  return false;
}

void StopXServer() {
  if (XDisplay) XCloseDisplay(XDisplay);
  if (XServer > 0) {
    kill(XServer, SIGTERM);
    waitpid(XServer, nullptr, 0);
  }
}

// The client's configuration: the start-up account of the demo data (kez_start, which the test database has), as a
// workstation of the shop has it. (The test login would run the start's version check as a login that may call
// the stamping function but is refused by it: an error box over the login dialog that no workstation shows.)
bool WriteClientConfig(const QString& Home) {
  if (!QDir().mkpath(Home + QStringLiteral("/kez-erp"))) return false;
  QFile F(Home + QStringLiteral("/kez-erp/kez-erp.ini"));
  if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  F.write(QStringLiteral("[Startup]\nUser=%1\nPassword=%2\nServer=%3\nDatabase=%4\n")
              .arg(Env("KEZ_START_USER", "kez_start"), Env("KEZ_START_PASSWORD", "kez-start-demo"),
                   Env("KEZ_TEST_PGHOST"), Env("KEZ_TEST_PGDB", "kez_test"))
              .toUtf8());
  return true;
}

// What a running process's resident memory is made of, in MiB (from /proc/PID/smaps): the program's code, its
// read-only data (constants, unwinding tables, and the relocated tables that the loader then makes read-only), its
// heap and other anonymous memory, and the shared libraries and other files.
struct TMemoryParts {
  double Code = 0, ReadOnly = 0, Anonymous = 0, Libraries = 0;
  bool Read = false;
};
TMemoryParts MemoryParts(pid_t Pid, const std::string& Program) {
  TMemoryParts M;
  QFile F(QStringLiteral("/proc/%1/smaps").arg(Pid));
  if (!F.open(QIODevice::ReadOnly)) return M;
  const QByteArray Self = QByteArray::fromStdString(Program.substr(Program.rfind('/') + 1));
  double* Into = nullptr;
  for (const QByteArray& Line : F.readAll().split('\n')) {
    const QList<QByteArray> W = Line.simplified().split(' ');
    if (W.size() >= 5 && W[0].contains('-') && W[1].size() == 4) {
      const QByteArray Path = W.size() > 5 ? W[5] : QByteArray();
      const bool Own = !Path.isEmpty() && Path.endsWith("/" + Self);
      Into = Own && W[1].contains('x')              ? &M.Code
             : Own && !W[1].contains('w')           ? &M.ReadOnly
             : Path.isEmpty() || Path.startsWith('[') || Own ? &M.Anonymous
                                                    : &M.Libraries;
    } else if (Line.startsWith("Rss:") && Into) {
      *Into += Line.mid(4).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
  }
  M.Read = true;
  return M;
}

struct TRun {
  // Seconds to the map and to the moment the program waits for the user; peak memory at the map and in all.
  double Seconds = 0, ReadySeconds = 0, PeakMiB = 0, MapPeakMiB = 0, Cpu = 0;
  TMemoryParts MapParts, Parts;  // at the map, once it waits for the user
  bool Ok = false;
};

// The peak resident set of a running process so far (VmHWM), in MiB; 0 when it cannot be read.
double PeakSoFar(pid_t Pid) {
  QFile F(QStringLiteral("/proc/%1/status").arg(Pid));
  if (!F.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& Line : F.readAll().split('\n'))
    if (Line.startsWith("VmHWM:")) return Line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// With KEZ_STARTUP_SMAPS=FOLDER the memory map of each program (/proc/PID/smaps) is copied there when its window
// is mapped and when it is idle (FOLDER/<program>.map.smaps, .idle.smaps; the last run's): what the peak is made of.
void CopySmaps(pid_t Pid, const std::string& Program, const char* When) {
  const QString Folder = qEnvironmentVariable("KEZ_STARTUP_SMAPS");
  if (Folder.isEmpty()) return;
  kill(Pid, SIGSTOP);
  const QString Name = QString::fromStdString(Program.substr(Program.rfind('/') + 1));
  QFile In(QStringLiteral("/proc/%1/smaps").arg(Pid));
  QFile Out(QStringLiteral("%1/%2.%3.smaps").arg(Folder, Name, QString::fromLatin1(When)));
  if (In.open(QIODevice::ReadOnly) && Out.open(QIODevice::WriteOnly | QIODevice::Truncate)) Out.write(In.readAll());
  kill(Pid, SIGCONT);
}

// User and system clock ticks of a process so far (all its threads), -1 when it cannot be read.
long long CpuTicks(pid_t Pid) {
  char Path[64];
  std::snprintf(Path, sizeof Path, "/proc/%d/stat", int(Pid));
  FILE* F = std::fopen(Path, "r");
  if (!F) return -1;
  char Buf[1024] = {};
  const size_t N = std::fread(Buf, 1, sizeof Buf - 1, F);
  std::fclose(F);
  Buf[N] = 0;
  // The fields after the command name (in parentheses): utime and stime are the 12th and 13th of them.
  const char* P = std::strrchr(Buf, ')');
  if (!P) return -1;
  long long U = 0, S = 0;
  if (std::sscanf(P + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld", &U, &S) != 2) return -1;
  return U + S;
}

// Whether the process's main thread sleeps (waits for an event) rather than runs or waits for a processor: a
// program that other work on a busy machine keeps from running also gains no CPU time, but it is not waiting for
// the user.
bool Sleeping(pid_t Pid) {
  QFile F(QStringLiteral("/proc/%1/stat").arg(Pid));
  if (!F.open(QIODevice::ReadOnly)) return false;
  const QByteArray Stat = F.readAll();
  const qsizetype Close = Stat.lastIndexOf(')');
  return Close >= 0 && Stat.size() > Close + 2 && Stat.at(Close + 2) == 'S';
}

// Starts Args (a path, or a program found on PATH) on the bench's X server, its output thrown away.
pid_t StartOnDisplay(const std::vector<std::string>& Args) {
  std::vector<char*> Argv;
  for (const std::string& A : Args) Argv.push_back(const_cast<char*>(A.c_str()));
  Argv.push_back(nullptr);
  const pid_t Pid = fork();
  if (Pid == 0) {
    const int Null = open("/dev/null", O_WRONLY);
    dup2(Null, STDOUT_FILENO);
    dup2(Null, STDERR_FILENO);
    setenv("DISPLAY", DisplayName.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("XDG_CONFIG_HOME", ConfigHome.c_str(), 1);
    // The programs are timed as users run them: without the tests' verification switch, which
    // scripts/with-test-db.sh sets for everything under it.
    setenv("KEZ_VERIFY", "0", 1);
    execvp(Argv[0], Argv.data());
    _exit(127);
  }
  return Pid;
}

// Starts the program and waits (up to 30 s) for its first top-level window to be mapped, then until it is idle;
// then ends it.
TRun RunToFirstWindow(const std::vector<std::string>& Args) {
  TRun R;
  XSync(XDisplay, True);  // drop what earlier programs left
  const auto Start = std::chrono::steady_clock::now();
  const pid_t Pid = StartOnDisplay(Args);
  if (Pid < 0) return R;
  const auto Deadline = Start + std::chrono::seconds(30);
  while (!R.Ok && std::chrono::steady_clock::now() < Deadline) {
    while (XPending(XDisplay)) {
      XEvent E;
      XNextEvent(XDisplay, &E);
      if (E.type == MapNotify && !E.xmap.override_redirect && !R.Ok) {
        R.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
        R.Ok = true;
        R.MapPeakMiB = PeakSoFar(Pid);
        CopySmaps(Pid, Args[0], "map");
        R.MapParts = MemoryParts(Pid, Args[0]);
      }
    }
    if (R.Ok) break;
    pollfd P{ConnectionNumber(XDisplay), POLLIN, 0};
    poll(&P, 1, 5);
    int ExitStatus = 0;
    if (waitpid(Pid, &ExitStatus, WNOHANG) == Pid) return R;  // ended without a window
  }
  // The window is up; the program goes on until it waits for the user (its activation, first painting): its peak
  // memory and CPU time are taken once its CPU time has stood still for 100 ms with its main thread asleep at each
  // look (at most 10 s after the map).
  if (R.Ok) {
    const auto Settle = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    long long Last = -1;
    int Still = 0;
    auto LastChange = std::chrono::steady_clock::now();
    while (Still < 5 && std::chrono::steady_clock::now() < Settle) {
      const long long Ticks = CpuTicks(Pid);
      Still = Ticks == Last && Sleeping(Pid) ? Still + 1 : 0;
      if (Still == 0) LastChange = std::chrono::steady_clock::now();
      Last = Ticks;
      usleep(20000);
    }
    R.ReadySeconds = std::chrono::duration<double>(LastChange - Start).count();
  }
  if (R.Ok) {
    CopySmaps(Pid, Args[0], "idle");
    R.Parts = MemoryParts(Pid, Args[0]);
  }
  kill(Pid, SIGKILL);
  int ExitStatus = 0;
  rusage Usage{};
  wait4(Pid, &ExitStatus, 0, &Usage);
  R.PeakMiB = double(Usage.ru_maxrss) / 1024.0;
  R.Cpu = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec) +
          double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
  return R;
}

// The instructions a program runs under callgrind (all its threads; the machine's load does not move them): up to
// its first window's map and up to the moment it waits for the user, in millions. At the map the program is asked
// to write out what it has counted so far (callgrind_control, which itself takes a moment while the program goes
// on); once its CPU time has stood still (at most one tick in each of four half seconds: valgrind's own polling)
// it is ended with SIGTERM, on which callgrind writes the rest.
struct TInstructions {
  double ToMap = 0, ToIdle = 0;
  bool Ok = false;
};

// The counted total of a callgrind output file ("summary:" or "totals:"), 0 when it has none.
double CallgrindTotal(const QString& Path) {
  QFile F(Path);
  if (!F.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& Line : F.readAll().split('\n'))
    if (Line.startsWith("summary:") || Line.startsWith("totals:"))
      return Line.mid(Line.indexOf(':') + 1).trimmed().split(' ').value(0).toDouble();
  return 0;
}

TInstructions CountInstructions(const std::vector<std::string>& Args) {
  TInstructions R;
  // With KEZ_STARTUP_CALLGRIND=FOLDER the profiles are kept there (FOLDER/<program>.cg.out.1 up to the map,
  // <program>.cg.out after it; the last run's): where the instructions go.
  QTemporaryDir Temporary;
  const QString Kept = qEnvironmentVariable("KEZ_STARTUP_CALLGRIND");
  const QString Base = (Kept.isEmpty() ? Temporary.path() : Kept) + u'/' +
                       QString::fromStdString(Args[0].substr(Args[0].rfind('/') + 1)) + QStringLiteral(".cg.out");
  const std::string OutFile = Base.toStdString();
  QFile::remove(Base);
  QFile::remove(Base + QStringLiteral(".1"));
  std::vector<std::string> Full = {"valgrind", "--tool=callgrind", "--callgrind-out-file=" + OutFile,
                                   "--dump-instr=no", "--compress-strings=no", "--compress-pos=no"};
  Full.insert(Full.end(), Args.begin(), Args.end());
  XSync(XDisplay, True);
  const pid_t Pid = StartOnDisplay(Full);
  if (Pid < 0) return R;
  bool Mapped = false;
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
  while (!Mapped && std::chrono::steady_clock::now() < Deadline) {
    while (XPending(XDisplay)) {
      XEvent E;
      XNextEvent(XDisplay, &E);
      if (E.type == MapNotify && !E.xmap.override_redirect) Mapped = true;
    }
    if (Mapped) break;
    pollfd P{ConnectionNumber(XDisplay), POLLIN, 0};
    poll(&P, 1, 5);
    int ExitStatus = 0;
    if (waitpid(Pid, &ExitStatus, WNOHANG) == Pid) return R;
  }
  if (Mapped) {
    const std::string Command = "callgrind_control --dump=map " + std::to_string(Pid) + " >/dev/null 2>&1";
    Mapped = std::system(Command.c_str()) == 0;
  }
  long long Last = -1;
  for (int Still = 0; Mapped && Still < 4 && std::chrono::steady_clock::now() < Deadline;) {
    const long long Ticks = CpuTicks(Pid);
    Still = Last >= 0 && Ticks <= Last + 1 ? Still + 1 : 0;
    Last = Ticks;
    usleep(500000);
  }
  kill(Pid, SIGTERM);
  int ExitStatus = 0;
  waitpid(Pid, &ExitStatus, 0);
  if (!Mapped) return R;
  // The dump at the map is numbered .1, the rest up to the end is the file itself.
  R.ToMap = CallgrindTotal(Base + QStringLiteral(".1")) / 1e6;
  R.ToIdle = R.ToMap + CallgrindTotal(Base) / 1e6;
  R.Ok = R.ToMap > 0 && R.ToIdle > R.ToMap;
  return R;
}

double Median(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t M = V.size() / 2;
  return V.size() % 2 ? V[M] : (V[M - 1] + V[M]) / 2;
}

// Each round's ratios of a client to the floor (time, peak memory), for the report at the end.
struct TToFloor {
  std::vector<double> Time, Memory, Peak, Ready, MapMemory, MapPeak;
  void Add(const TRun& R, const TRun& F) {
    Time.push_back(R.Seconds / F.Seconds);
    Memory.push_back(R.PeakMiB / F.PeakMiB);
    Peak.push_back(R.PeakMiB);
    Ready.push_back(R.ReadySeconds / F.ReadySeconds);
    MapMemory.push_back(R.MapPeakMiB / F.MapPeakMiB);
    MapPeak.push_back(R.MapPeakMiB);
  }
  std::string Text(const char* Name, const char* Against = "the floor") const {
    if (Time.empty()) return std::string();
    auto Range = [](const std::vector<double>& V) {
      char T[64];
      std::snprintf(T, sizeof T, "%.2f [%.2f-%.2f]", Median(V), *std::min_element(V.begin(), V.end()),
                    *std::max_element(V.begin(), V.end()));
      return std::string(T);
    };
    char Line[600];
    std::snprintf(Line, sizeof Line,
                  "%s / %s, median [range] over %zu rounds: time to the map %s, peak memory at the map %s "
                  "(median %.1f MiB); time until it waits for the user %s, peak memory then %s (median %.1f MiB)\n",
                  Name, Against, Time.size(), Range(Time).c_str(), Range(MapMemory).c_str(), Median(MapPeak),
                  Range(Ready).c_str(), Range(Memory).c_str(), Median(Peak));
    return Line;
  }
};
TToFloor ClientToFloor, BeforeToFloor, OrderedToFloor, ImageToFloor, ClientToImage;
TMemoryParts ClientParts, FloorParts, BeforeParts, ClientMapParts, FloorMapParts, BeforeMapParts;

void BM_StartToLoginDialog(benchmark::State& State) {
  if (!XDisplay) {
    State.SkipWithError("Xvfb could not be started");
    return;
  }
  if (Env("KEZ_TEST_PGHOST").isEmpty()) {
    State.SkipWithError("KEZ_TEST_PGHOST is not set; run under scripts/with-test-db.sh");
    return;
  }
  const std::vector<std::string> Client = {ClientPath};
  const std::vector<std::string> Bare = {Dir + "/bench_startup_dialog"};
  const std::vector<std::string> Floor = {Dir + "/bench_startup_dialog_connected"};
  const std::vector<std::string> Connect = {Dir + "/bench_db_walk", "1"};
  double ConnectTime = 0, ConnectCpu = 0;
  double Ours = 0, Theirs = 0, OursPeak = 0, TheirsPeak = 0, OursCpu = 0, TheirsCpu = 0;
  std::vector<double> Ratios, CpuRatios, FloorRatios;
  double FloorTime = 0, FloorPeak = 0;
  bool First = true;
  // The floor with its dialog made in the client's order, and that program in the client's image (when built).
  const std::vector<std::string> Ordered = {Dir + "/bench_startup_dialog_ordered"};
  const std::vector<std::string> Image = {Dir + "/bench_startup_dialog_image"};
  const bool WithBounds = access(Ordered[0].c_str(), X_OK) == 0 && access(Image[0].c_str(), X_OK) == 0;
  for (auto _ : State) {
    TRun A, B, F, P, O, I;
    const bool WithBefore = !BeforePath.empty();
    if (First) {
      A = RunToFirstWindow(Client);
      if (WithBounds) I = RunToFirstWindow(Image);
      B = RunToFirstWindow(Bare);
      F = RunToFirstWindow(Floor);
      if (WithBounds) O = RunToFirstWindow(Ordered);
      if (WithBefore) P = RunToFirstWindow({BeforePath});
    } else {
      if (WithBefore) P = RunToFirstWindow({BeforePath});
      if (WithBounds) O = RunToFirstWindow(Ordered);
      F = RunToFirstWindow(Floor);
      B = RunToFirstWindow(Bare);
      if (WithBounds) I = RunToFirstWindow(Image);
      A = RunToFirstWindow(Client);
    }
    First = !First;
    if (WithBounds && (!O.Ok || !I.Ok)) {
      State.SkipWithError(!O.Ok ? "the ordered bare dialog did not appear" : "the bare dialog in the client's image "
                                                                               "did not appear");
      return;
    }
    if (WithBefore && !P.Ok) {
      State.SkipWithError("the earlier build's login dialog did not appear");
      return;
    }
    if (!A.Ok || !B.Ok || !F.Ok) {
      State.SkipWithError(!A.Ok ? "the login dialog did not appear"
                                : !B.Ok ? "the bare dialog did not appear" : "the connected bare dialog did not appear");
      return;
    }
    FloorTime += F.Seconds;
    FloorPeak = std::max(FloorPeak, F.PeakMiB);
    ClientToFloor.Add(A, F);
    if (WithBefore) BeforeToFloor.Add(P, F);
    if (WithBounds) {
      OrderedToFloor.Add(O, F);
      ImageToFloor.Add(I, F);
      ClientToImage.Add(A, I);
    }
    ClientParts = A.Parts;
    FloorParts = F.Parts;
    BeforeParts = P.Parts;
    ClientMapParts = A.MapParts;
    FloorMapParts = F.MapParts;
    BeforeMapParts = P.MapParts;
    FloorRatios.push_back(F.Seconds / B.Seconds);
    const process_launcher::TResult C = process_launcher::RunOne(Connect);
    if (!C.Ok) {
      State.SkipWithError("bench_db_walk 1 failed");
      return;
    }
    ConnectTime += C.Seconds;
    ConnectCpu += C.Cpu;
    State.SetIterationTime(A.Seconds);
    Ours += A.Seconds;
    Theirs += B.Seconds;
    OursCpu += A.Cpu;
    TheirsCpu += B.Cpu;
    Ratios.push_back(A.Seconds / B.Seconds);
    if (B.Cpu > 0) CpuRatios.push_back(A.Cpu / B.Cpu);
    OursPeak = std::max(OursPeak, A.PeakMiB);
    TheirsPeak = std::max(TheirsPeak, B.PeakMiB);
  }
  const double N = double(State.iterations());
  State.counters["client_ms"] = Ours / N * 1000;
  State.counters["bare_ms"] = Theirs / N * 1000;
  State.counters["time_ratio"] = Ours / Theirs;
  State.counters["client_MiB"] = OursPeak;
  State.counters["bare_MiB"] = TheirsPeak;
  State.counters["memory_ratio"] = OursPeak / TheirsPeak;
  State.counters["client_cpu_ms"] = OursCpu / N * 1000;
  State.counters["bare_cpu_ms"] = TheirsCpu / N * 1000;
  State.counters["cpu_ratio"] = Median(CpuRatios);
  State.counters["median_time_ratio"] = Median(Ratios);
  State.counters["floor_ms"] = FloorTime / N * 1000;
  State.counters["floor_MiB"] = FloorPeak;
  State.counters["median_floor_ratio"] = Median(FloorRatios);
  State.counters["connect_ms"] = ConnectTime / N * 1000;
  State.counters["connect_cpu_ms"] = ConnectCpu / N * 1000;
}
}  // namespace

// --instructions=N: N rounds more, each program under callgrind in turn (the order alternating): the instructions to
// the map and until the program waits for the user, and the ratios of the client (and the earlier build) to the floor.
void ReportInstructions(int Rounds) {
  struct TSide {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<TInstructions> Counts;
  };
  std::vector<TSide> Sides = {{"client", {ClientPath}, {}},
                              {"floor", {Dir + "/bench_startup_dialog_connected"}, {}}};
  if (!BeforePath.empty()) Sides.push_back({"earlier build", {BeforePath}, {}});
  for (int Round = 0; Round < Rounds; ++Round) {
    for (size_t I = 0; I < Sides.size(); ++I) {
      TSide& S = Sides[Round % 2 ? Sides.size() - 1 - I : I];
      const TInstructions C = CountInstructions(S.Args);
      if (!C.Ok) {
        std::printf("Instructions: %s did not reach its window under callgrind\n", S.Name);
        return;
      }
      std::printf("Instructions, round %d, %s: %.1f M to the map, %.1f M until it waits for the user\n", Round + 1,
                  S.Name, C.ToMap, C.ToIdle);
      std::fflush(stdout);
      S.Counts.push_back(C);
    }
  }
  const TSide& Floor = Sides[1];
  for (const TSide& S : Sides) {
    if (&S == &Floor) continue;
    std::vector<double> Map, Idle, MapM, IdleM;
    for (size_t R = 0; R < S.Counts.size(); ++R) {
      Map.push_back(S.Counts[R].ToMap / Floor.Counts[R].ToMap);
      Idle.push_back(S.Counts[R].ToIdle / Floor.Counts[R].ToIdle);
      MapM.push_back(S.Counts[R].ToMap);
      IdleM.push_back(S.Counts[R].ToIdle);
    }
    std::vector<double> FloorMap, FloorIdle;
    for (const TInstructions& C : Floor.Counts) {
      FloorMap.push_back(C.ToMap);
      FloorIdle.push_back(C.ToIdle);
    }
    std::printf("Instructions, %s / the floor, median [range] over %zu rounds: to the map %.2f [%.2f-%.2f] (%.0f M "
                "against %.0f M), until it waits for the user %.2f [%.2f-%.2f] (%.0f M against %.0f M)\n",
                S.Name, Map.size(), Median(Map), *std::min_element(Map.begin(), Map.end()),
                *std::max_element(Map.begin(), Map.end()), Median(MapM), Median(FloorMap), Median(Idle),
                *std::min_element(Idle.begin(), Idle.end()), *std::max_element(Idle.begin(), Idle.end()),
                Median(IdleM), Median(FloorIdle));
  }
}

int main(int argc, char** argv) {
  const std::string Self = argv[0][0] == '/' ? argv[0] : std::string(get_current_dir_name()) + "/" + argv[0];
  Dir = Self.substr(0, Self.rfind('/'));
  ClientPath = Dir + "/../app/kez-erp";
  int Runs = 10, InstructionRounds = 0;
  std::vector<char*> Rest = {argv[0]};
  for (int I = 1; I < argc; ++I)
    if (std::strncmp(argv[I], "--client=", 9) == 0)
      ClientPath = argv[I] + 9;
    else if (std::strncmp(argv[I], "--before=", 9) == 0)
      BeforePath = argv[I] + 9;
    else if (std::strncmp(argv[I], "--runs=", 7) == 0)
      Runs = std::max(1, std::atoi(argv[I] + 7));
    else if (std::strncmp(argv[I], "--instructions=", 15) == 0)
      InstructionRounds = std::max(0, std::atoi(argv[I] + 15));
    else
      Rest.push_back(argv[I]);
  argc = int(Rest.size());
  benchmark::RegisterBenchmark("BM_StartToLoginDialog", BM_StartToLoginDialog)
      ->Iterations(Runs)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  QTemporaryDir Config;
  ConfigHome = Config.path().toStdString();
  if (!WriteClientConfig(Config.path())) std::fprintf(stderr, "cannot write the client's configuration\n");
  if (!StartXServer()) std::fprintf(stderr, "cannot start Xvfb\n");
  benchmark::Initialize(&argc, Rest.data());
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const std::string Name = "BM_StartToLoginDialog";
  if (Reporter.Counter(Name, "bare_ms") > 0)
    std::printf("Start to the login dialog, client / bare Qt dialog: time %.2f (%.0f / %.0f ms; median of the runs' "
                "ratios %.2f), CPU %.2f (median of the runs' ratios; %.0f / %.0f ms), peak memory %.2f (%.0f / %.0f MiB)\n",
                Reporter.Counter(Name, "time_ratio"), Reporter.Counter(Name, "client_ms"),
                Reporter.Counter(Name, "bare_ms"), Reporter.Counter(Name, "median_time_ratio"),
                Reporter.Counter(Name, "cpu_ratio"), Reporter.Counter(Name, "client_cpu_ms"),
                Reporter.Counter(Name, "bare_cpu_ms"), Reporter.Counter(Name, "memory_ratio"),
                Reporter.Counter(Name, "client_MiB"), Reporter.Counter(Name, "bare_MiB"));
  if (Reporter.Counter(Name, "floor_ms") > 0)
    std::printf("The bare dialog shown after opening the start-up connection on a thread (the client's floor): "
                "%.0f ms (median of the runs' ratios to the bare dialog %.2f), peak memory %.0f MiB (%.2f)\n",
                Reporter.Counter(Name, "floor_ms"), Reporter.Counter(Name, "median_floor_ratio"),
                Reporter.Counter(Name, "floor_MiB"),
                Reporter.Counter(Name, "floor_MiB") / Reporter.Counter(Name, "bare_MiB"));
  if (Reporter.Counter(Name, "connect_ms") > 0)
    std::printf("A data-layer program that only connects and reads one row: %.0f ms (%.2f of the bare dialog's), "
                "CPU %.0f ms (%.2f)\n",
                Reporter.Counter(Name, "connect_ms"),
                Reporter.Counter(Name, "connect_ms") / Reporter.Counter(Name, "bare_ms"),
                Reporter.Counter(Name, "connect_cpu_ms"),
                Reporter.Counter(Name, "connect_cpu_ms") / Reporter.Counter(Name, "bare_cpu_ms"));
  std::printf("%s%s", ClientToFloor.Text("Client").c_str(), BeforeToFloor.Text("Earlier build").c_str());
  std::printf("%s%s%s", OrderedToFloor.Text("The floor made in the client's order").c_str(),
              ImageToFloor.Text("That one in the client's image").c_str(),
              ClientToImage.Text("Client", "the floor in its image and order").c_str());
  // What the memory over the floor is, at the map and once each waits for the user (the last round).
  for (const auto& [Name, When, M] : {std::tuple{"client", "at the map", ClientMapParts},
                                      std::tuple{"client", "once it waits for the user", ClientParts},
                                      std::tuple{"earlier build", "at the map", BeforeMapParts},
                                      std::tuple{"earlier build", "once it waits for the user", BeforeParts},
                                      std::tuple{"floor", "at the map", FloorMapParts},
                                      std::tuple{"floor", "once it waits for the user", FloorParts}})
    if (M.Read)
      std::printf("Resident memory of the %s %s: program code %.1f MiB, its read-only data %.1f MiB, heap and other "
                  "anonymous memory %.1f MiB, libraries and other files %.1f MiB\n",
                  Name, When, M.Code, M.ReadOnly, M.Anonymous, M.Libraries);
  if (InstructionRounds > 0 && XDisplay) ReportInstructions(InstructionRounds);
  benchmark::Shutdown();
  StopXServer();
  return 0;
}
