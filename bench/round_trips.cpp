// Statements, round trips and time per user action of the real program, with the server near (0 ms) and far
// (100 ms a round trip). The program runs as its users run it (WinMain, the login dialog, the main menu, the
// production form's shift entry, a receipt line accepted), driven by test_app_roundtrips, whose server is a proxy
// in front of the test cluster (tests/common/PgProxy.h): it holds every byte KEZ_LINK_DELAY_MS each way and
// reads every statement and round trip of each action. This program runs it once per delay and round, and reports
// for each action the median time over the rounds (manual time), its statements and round trips as counters, and
// the statements by name at the end.
//
//   scripts/with-test-db.sh build/bench/bench_round_trips [--driver=PROGRAM] [--runs=N] [benchmark flags]
//
// --driver names the test program (default ../tests/test_app_roundtrips beside this program); --runs the rounds
// per delay (default 3).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
struct TAction {
  int Statements = 0, RoundTrips = 0;
  std::vector<double> Ms;
  QStringList Named;
};

// By delay each way, then by action in the order the program ran them.
QMap<int, QList<QPair<QString, TAction>>> Figures;

bool RunDriver(const QString& Driver, int DelayMs, int Round) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("KEZ_LINK_DELAY_MS"), QString::number(DelayMs));
  if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  p.setProcessEnvironment(env);
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(Driver, {QStringLiteral("--gtest_brief=1")});
  if (!p.waitForFinished(600000) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed (delay %d ms):\n%s\n", qPrintable(Driver), DelayMs,
                 p.readAllStandardOutput().constData());
    return false;
  }
  auto& actions = Figures[DelayMs];
  const auto find = [&](const QString& Name) -> TAction& {
    for (auto& a : actions)
      if (a.first == Name) return a.second;
    actions.append({Name, TAction()});
    return actions.last().second;
  };
  for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
    const QString action = QStringLiteral("[ action   ] "), statement = QStringLiteral("[ statement] ");
    if (line.startsWith(action)) {
      const QStringList f = line.mid(action.size()).split(u'|');
      if (f.size() != 4) continue;
      TAction& a = find(f[0]);
      a.Statements = f[1].toInt();
      a.RoundTrips = f[2].toInt();
      a.Ms.push_back(f[3].toDouble());
    } else if (line.startsWith(statement) && Round == 0) {
      const qsizetype bar = line.indexOf(u'|');
      find(line.mid(statement.size(), bar - statement.size())).Named << line.mid(bar + 1);
    }
  }
  return true;
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V.empty() ? 0 : V[V.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QString driver = QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../tests/test_app_roundtrips"))
                       .absoluteFilePath();
  int runs = 3;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--driver=", 9) == 0)
      driver = QString::fromLocal8Bit(argv[i] + 9);
    else if (std::strncmp(argv[i], "--runs=", 7) == 0)
      runs = std::max(1, std::atoi(argv[i] + 7));
    else
      rest.push_back(argv[i]);
  }
  if (qEnvironmentVariableIsEmpty("KEZ_TEST_PGHOST")) {
    std::fprintf(stderr, "run under scripts/with-test-db.sh: the program needs the test cluster\n");
    return 1;
  }
  for (int delay : {0, 50})
    for (int round = 0; round < runs; ++round)
      if (!RunDriver(driver, delay, round)) return 1;

  for (auto it = Figures.cbegin(); it != Figures.cend(); ++it)
    for (const auto& [name, a] : it.value()) {
      const std::string label = "round_trips/" + name.toStdString() + "/rtt_" + std::to_string(2 * it.key()) + "ms";
      const double seconds = Median(a.Ms) / 1000.0;
      const int statements = a.Statements, trips = a.RoundTrips;
      benchmark::RegisterBenchmark(label.c_str(),
                                   [seconds, statements, trips](benchmark::State& State) {
                                     for (auto _ : State) State.SetIterationTime(seconds);
                                     State.counters["statements"] = statements;
                                     State.counters["round_trips"] = trips;
                                   })
          ->UseManualTime()
          ->Iterations(1)
          ->Unit(benchmark::kMillisecond);
    }
  int n = int(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  std::printf("\nStatements per action:\n");
  for (const auto& [name, a] : Figures.value(0)) {
    std::printf("  %s (%d, %d round trips):\n", qPrintable(name), a.Statements, a.RoundTrips);
    for (const QString& s : a.Named) std::printf("    %s\n", qPrintable(s));
  }
  return 0;
}
