// Fetching rows of a table of the shop's kind (dbwalk::Query: integer keys, Russian names, dates, a timestamp,
// numeric quantities and amounts, booleans, Nulls) through the ODBC layer and through TADOQuery, against psql
// reading the same rows. The program makes the table in the test cluster when it lacks the rows.
//
//   bench_db_fetch [ROWS...] [--before=PROGRAM] [--rounds=N] [benchmark flags]      (default: 100000 1000000)
//
// BM_WholeProcess/ROWS compares whole processes, start included on both sides, run alternately in each
// iteration: bench_db_walk ROWS, a program of the data layers alone (connects, opens a TADOQuery over the rows
// and reads every field of every record), against `psql -X -At -c ... > /dev/null`.
// BM_WholeProcessAllLibraries/ROWS runs the same walk in this program, which links every library of the client.
// BM_WholeProcessOpenOnly/ROWS only opens the query (fetch and store, no walk) and BM_WholeProcessFetchOnly/ROWS
// only fetches the rows through the ODBC layer into a sink that keeps nothing: how much of the time is the
// driver's, how much storing and how much walking.
// BM_WholeProcessDriverAlone/ROWS is the floor under all of them: bench_db_driver_alone fetches the rows through
// the ODBC driver alone, the columns bound as the data layer binds them (BM_WholeProcessDriverUnbound: none bound).
// Their counters give both times, both peak memories (maximum resident set) and the ratios; the program prints
// them at the end.
// BM_WalkRounds/ROWS is the walk as its goals read: each round runs, in an order that turns round by round, our
// walk (bench_db_walk), psql -At, bench_db_libpq_walk (libpq alone in single-row mode, every field read as text:
// the reference of the CPU goal), the driver alone bound as ours, the driver alone with --kept (each value kept
// once and every field made a String after the fetch: the least a data set that holds its rows and hands its fields
// over as strings does above the driver, the floor of the walk), and with --before=PROGRAM another build of
// bench_db_walk (the code before a change, measured in the same rounds). It prints each program's median wall
// time, CPU time and peak memory, and the median and range over the rounds of the ratios the goals name: wall
// time to psql's and CPU time to the libpq walk's.
// Run under scripts/with-test-db.sh (reads KEZ_TEST_PGHOST and the test login from the environment).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "bench/DbWalk.h"
#include "bench/ProcessLauncher.h"
#include "framework/ado/ADODB.h"
#include "framework/ado/OdbcDriver.h"

namespace {
using dbwalk::ConnectionString;
using dbwalk::Env;
using dbwalk::OpenAndWalk;
using dbwalk::Query;

bool HaveServer(benchmark::State& State) {
  if (!Env("KEZ_TEST_PGHOST").isEmpty()) return true;
  State.SkipWithError("KEZ_TEST_PGHOST is not set; run under scripts/with-test-db.sh");
  return false;
}

TOdbcConnection* Connection() {
  static std::unique_ptr<TOdbcConnection> conn;
  if (!conn) {
    conn = std::make_unique<TOdbcConnection>();
    conn->Open(ConnectionString());
  }
  return conn.get();
}

TADOConnection* AdoConnection() {
  static std::unique_ptr<TADOConnection> conn;
  if (!conn) {
    conn = std::make_unique<TADOConnection>(nullptr);
    conn->SetLoginPrompt(false);
    conn->SetConnectionString(ConnectionString());
    conn->Open();
  }
  return conn.get();
}

void BM_OdbcFetchBlock(benchmark::State& State) {
  if (!HaveServer(State)) return;
  const std::string Sql = Query(State.range(0));
  Int64 rows = 0;
  for (auto _ : State) {
    TOdbcStatement st(*Connection());
    st.ExecDirect(QString::fromStdString(Sql));
    TOdbcResultSet rs = st.FetchAll();
    rows = rs.RowCount();
    benchmark::DoNotOptimize(rs.TextAt(rows - 1, 1).size());
  }
  State.counters["rows/s"] = benchmark::Counter(double(rows) * double(State.iterations()), benchmark::Counter::kIsRate);
}

void BM_ADOQueryOpenAndWalk(benchmark::State& State) {
  if (!HaveServer(State)) return;
  TADOQuery q(nullptr);
  q.SetConnection(AdoConnection());
  q.SQL()->SetText(QString::fromStdString(Query(State.range(0))));
  for (auto _ : State) benchmark::DoNotOptimize(OpenAndWalk(q));
  State.counters["rows/s"] =
      benchmark::Counter(double(State.range(0)) * double(State.iterations()), benchmark::Counter::kIsRate);
}

// Runs a program with its output to /dev/null through the launcher forked at start; its wall time and CPU time
// (user and system) in seconds and its peak resident set in MiB.
bool RunProcess(const std::vector<std::string>& Args, double& Seconds, double& Cpu, double& PeakMiB) {
  process_launcher::TResult R;
  const bool Ok = process_launcher::Run(Args, R);
  Seconds = R.Seconds;
  Cpu = R.Cpu;
  PeakMiB = R.PeakMiB;
  return Ok;
}

std::string SelfPath, WalkPath, DriverAlonePath, LibpqWalkPath, BeforeWalkPath;
int WalkRounds = 8;

std::vector<std::string> PsqlArgs(long long Rows) {
  return {"psql", "-X", "-At", "-h", Env("KEZ_TEST_PGHOST").toStdString(), "-U",
          Env("KEZ_TEST_PGUSER", "kez_tester").toStdString(), "-d", Env("KEZ_TEST_PGDB", "kez_test").toStdString(),
          "-c", Query(Rows)};
}

double MedianOf(std::vector<double> V) {
  if (V.empty()) return 0;
  std::sort(V.begin(), V.end());
  const size_t M = V.size() / 2;
  return V.size() % 2 ? V[M] : (V[M - 1] + V[M]) / 2;
}

// What BM_WalkRounds prints at the end.
std::vector<std::string> WalkReport;

void WholeProcess(benchmark::State& State, const std::vector<std::string>& Ours) {
  if (!HaveServer(State)) return;
  const long long Rows = State.range(0);
  const std::vector<std::string> Psql = PsqlArgs(Rows);
  double OursTime = 0, PsqlTime = 0, OursCpu = 0, PsqlCpu = 0, OursPeak = 0, PsqlPeak = 0;
  std::vector<double> Ratios;
  bool First = true;
  for (auto _ : State) {
    double T1 = 0, C1 = 0, M1 = 0, T2 = 0, C2 = 0, M2 = 0;
    // Alternate which side goes first, so that neither always finds the server's caches warm.
    const bool Ok = First ? RunProcess(Ours, T1, C1, M1) && RunProcess(Psql, T2, C2, M2)
                          : RunProcess(Psql, T2, C2, M2) && RunProcess(Ours, T1, C1, M1);
    First = !First;
    if (!Ok) {
      State.SkipWithError("a process failed");
      return;
    }
    State.SetIterationTime(T1);
    Ratios.push_back(T1 / T2);
    OursTime += T1;
    PsqlTime += T2;
    OursCpu += C1;
    PsqlCpu += C2;
    OursPeak = std::max(OursPeak, M1);
    PsqlPeak = std::max(PsqlPeak, M2);
  }
  const double N = double(State.iterations());
  State.counters["ours_ms"] = OursTime / N * 1000;
  State.counters["psql_ms"] = PsqlTime / N * 1000;
  State.counters["time_ratio"] = OursTime / PsqlTime;
  // Each round's pair: the median and the range, steadier than the totals on a loaded machine.
  std::sort(Ratios.begin(), Ratios.end());
  const size_t M = Ratios.size();
  State.counters["ratio_median"] = M % 2 ? Ratios[M / 2] : (Ratios[M / 2 - 1] + Ratios[M / 2]) / 2;
  State.counters["ratio_min"] = Ratios.front();
  State.counters["ratio_max"] = Ratios.back();
  State.counters["cpu_ratio"] = OursCpu / PsqlCpu;
  State.counters["ours_MiB"] = OursPeak;
  State.counters["psql_MiB"] = PsqlPeak;
  State.counters["memory_ratio"] = OursPeak / PsqlPeak;
}

// The data-only program bench_db_walk against psql: what the data layer costs a tool that reads data.
void BM_WholeProcess(benchmark::State& State) { WholeProcess(State, {WalkPath, std::to_string(State.range(0))}); }

void BM_WholeProcessDriverAlone(benchmark::State& State) {
  WholeProcess(State, {DriverAlonePath, std::to_string(State.range(0))});
}

void BM_WholeProcessDriverUnbound(benchmark::State& State) {
  WholeProcess(State, {DriverAlonePath, "--unbound", std::to_string(State.range(0))});
}

void BM_WholeProcessOpenOnly(benchmark::State& State) {
  WholeProcess(State, {WalkPath, "--open-only", std::to_string(State.range(0))});
}

void BM_WholeProcessFetchOnly(benchmark::State& State) {
  WholeProcess(State, {WalkPath, "--fetch-only", std::to_string(State.range(0))});
}

void BM_WalkRounds(benchmark::State& State) {
  if (!HaveServer(State)) return;
  const long long Rows = State.range(0);
  const std::string N = std::to_string(Rows);
  struct TProgram {
    const char* Name;
    std::vector<std::string> Args;
    std::vector<double> Wall, Cpu, Peak;
  };
  std::vector<TProgram> P = {{"walk", {WalkPath, N}, {}, {}, {}},
                             {"psql -At", PsqlArgs(Rows), {}, {}, {}},
                             {"libpq single-row walk", {LibpqWalkPath, N}, {}, {}, {}},
                             {"driver alone, bound", {DriverAlonePath, N}, {}, {}, {}},
                             {"driver + kept + strings", {DriverAlonePath, "--kept", N}, {}, {}, {}}};
  if (DriverAlonePath.empty()) P.resize(P.size() - 2);
  if (!BeforeWalkPath.empty()) P.push_back({"walk before", {BeforeWalkPath, N}, {}, {}, {}});
  // The build before a change comes last; the driver-alone programs are there with the ODBC build only.
  const size_t K = P.size();
  const size_t Before = BeforeWalkPath.empty() ? K : K - 1;
  size_t Round = 0;
  for (auto _ : State) {
    // Each round starts with another program and every other round goes backwards.
    for (size_t I = 0; I < K; ++I) {
      const size_t J = Round % 2 ? (Round / 2 + K - I) % K : (Round / 2 + I) % K;
      process_launcher::TResult R;
      if (!process_launcher::Run(P[J].Args, R)) {
        State.SkipWithError((std::string(P[J].Name) + " failed").c_str());
        return;
      }
      P[J].Wall.push_back(R.Seconds);
      P[J].Cpu.push_back(R.Cpu);
      P[J].Peak.push_back(R.PeakMiB);
    }
    State.SetIterationTime(P[0].Wall.back());
    ++Round;
  }
  // Ratios of each round's pair.
  auto Ratios = [&](size_t A, size_t B, bool Cpu) {
    std::vector<double> V;
    for (size_t R = 0; R < P[A].Wall.size(); ++R)
      V.push_back(Cpu ? P[A].Cpu[R] / P[B].Cpu[R] : P[A].Wall[R] / P[B].Wall[R]);
    std::sort(V.begin(), V.end());
    return V;
  };
  char Line[512];
  WalkReport.push_back("Walk rounds over " + N + " rows (" + std::to_string(Round) + " rounds), median [range]:");
  for (size_t I = 0; I < K; ++I) {
    std::snprintf(Line, sizeof Line, "  %-24s wall %7.0f ms, CPU %7.0f ms, peak %5.0f MiB", P[I].Name,
                  MedianOf(P[I].Wall) * 1000, MedianOf(P[I].Cpu) * 1000, MedianOf(P[I].Peak));
    WalkReport.push_back(Line);
  }
  for (size_t I : {size_t(0), Before}) {
    if (I >= K) continue;
    const std::vector<double> W = Ratios(I, 1, false), C = Ratios(I, 2, true), Cp = Ratios(I, 1, true);
    std::snprintf(Line, sizeof Line,
                  "  %s: wall / psql %.2f [%.2f-%.2f]; CPU / libpq walk %.2f [%.2f-%.2f]; CPU / psql %.2f", P[I].Name,
                  MedianOf(W), W.front(), W.back(), MedianOf(C), C.front(), C.back(), MedianOf(Cp));
    WalkReport.push_back(Line);
    State.counters[std::string(I ? "before" : "walk") + "_wall_ratio"] = MedianOf(W);
    State.counters[std::string(I ? "before" : "walk") + "_cpu_libpq_ratio"] = MedianOf(C);
  }
  const size_t Drivers = DriverAlonePath.empty() ? 3 : 5;
  for (size_t I = 2; I < Drivers; ++I) {
    const std::vector<double> W = Ratios(I, 1, false), C = Ratios(I, 1, true);
    std::snprintf(Line, sizeof Line, "  %s: wall / psql %.2f [%.2f-%.2f]; CPU / psql %.2f [%.2f-%.2f]", P[I].Name,
                  MedianOf(W), W.front(), W.back(), MedianOf(C), C.front(), C.back());
    WalkReport.push_back(Line);
  }
  for (size_t I = 3; I < Drivers; ++I) {
    const std::vector<double> D = Ratios(I, 2, true);
    std::snprintf(Line, sizeof Line, "  %s: CPU / libpq walk CPU %.2f [%.2f-%.2f]", P[I].Name, MedianOf(D),
                  D.front(), D.back());
    WalkReport.push_back(Line);
  }
}

// The same walk in this program, which links every library of the client (widgets, grid, reports).
void BM_WholeProcessAllLibraries(benchmark::State& State) {
  WholeProcess(State, {SelfPath, "--walk=" + std::to_string(State.range(0))});
}
}  // namespace

int main(int argc, char** argv) {
  for (int I = 1; I < argc; ++I)
    if (std::strncmp(argv[I], "--walk=", 7) == 0) return dbwalk::Walk(std::atoll(argv[I] + 7));
  // --before=PROGRAM (another build of bench_db_walk) and --rounds=N for BM_WalkRounds.
  for (int I = 1; I < argc; ++I)
    if (std::strncmp(argv[I], "--before=", 9) == 0) {
      BeforeWalkPath = argv[I] + 9;
      argv[I][0] = 0;
    } else if (std::strncmp(argv[I], "--rounds=", 9) == 0) {
      WalkRounds = std::max(1, std::atoi(argv[I] + 9));
      argv[I][0] = 0;
    }
  qputenv("PGPASSWORD", Env("KEZ_TEST_PGPASSWORD").toUtf8());  // for psql, started by the launcher
  process_launcher::Start();
  SelfPath = argv[0][0] == '/' ? argv[0] : std::string(get_current_dir_name()) + "/" + argv[0];
  WalkPath = SelfPath.substr(0, SelfPath.rfind('/') + 1) + "bench_db_walk";
  DriverAlonePath = SelfPath.substr(0, SelfPath.rfind('/') + 1) + "bench_db_driver_alone";
  // The ODBC driver's floor is built with the ODBC build only.
  if (::access(DriverAlonePath.c_str(), X_OK) != 0) DriverAlonePath.clear();
  LibpqWalkPath = SelfPath.substr(0, SelfPath.rfind('/') + 1) + "bench_db_libpq_walk";
  // Row counts are the leading plain numbers; the rest goes to the benchmark library.
  std::vector<long long> Counts;
  std::vector<char*> Rest = {argv[0]};
  for (int I = 1; I < argc; ++I) {
    if (argv[I][0] == 0) continue;
    char* End = nullptr;
    const long long N = std::strtoll(argv[I], &End, 10);
    if (End && *End == 0 && N > 0)
      Counts.push_back(N);
    else
      Rest.push_back(argv[I]);
  }
  if (Counts.empty()) Counts = {100000, 1000000};
  // The table of the walk, made once in the test cluster with the rows of the largest count.
  if (!Env("KEZ_TEST_PGHOST").isEmpty()) {
    try {
      dbwalk::LoadTable(*std::max_element(Counts.begin(), Counts.end()));
    } catch (const Exception& E) {
      std::fprintf(stderr, "The table of the walk could not be made: %s\n", E.Message().toUtf8().constData());
      return 2;
    }
  }
  for (long long N : Counts) {
    benchmark::RegisterBenchmark("BM_OdbcFetchBlock", BM_OdbcFetchBlock)->Arg(N)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_ADOQueryOpenAndWalk", BM_ADOQueryOpenAndWalk)
        ->Arg(N)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_WalkRounds", BM_WalkRounds)
        ->Arg(N)
        ->Iterations(WalkRounds)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    using TRun = std::pair<const char*, void (*)(benchmark::State&)>;
    for (const auto& [Name, Function] : {TRun{"BM_WholeProcess", BM_WholeProcess},
                                         TRun{"BM_WholeProcessAllLibraries", BM_WholeProcessAllLibraries},
                                         TRun{"BM_WholeProcessOpenOnly", BM_WholeProcessOpenOnly},
                                         TRun{"BM_WholeProcessFetchOnly", BM_WholeProcessFetchOnly},
                                         TRun{"BM_WholeProcessDriverAlone", BM_WholeProcessDriverAlone},
                                         TRun{"BM_WholeProcessDriverUnbound", BM_WholeProcessDriverUnbound}}) {
      if (DriverAlonePath.empty() && std::strstr(Name, "Driver")) continue;
      benchmark::RegisterBenchmark(Name, Function)
          ->Arg(N)
          ->Iterations(6)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  int Argc = int(Rest.size());
  benchmark::Initialize(&Argc, Rest.data());
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  for (long long N : Counts)
    for (const auto& [Which, Title] :
         {std::pair{"BM_WholeProcess/", "Whole process, data layers only"},
          std::pair{"BM_WholeProcessAllLibraries/", "Whole process, every library"},
          std::pair{"BM_WholeProcessOpenOnly/", "Whole process, the query only opened (fetch and store)"},
          std::pair{"BM_WholeProcessFetchOnly/", "Whole process, rows only fetched through the ODBC layer"},
          std::pair{"BM_WholeProcessDriverAlone/", "Whole process, the ODBC driver alone, columns bound as ours"},
          std::pair{"BM_WholeProcessDriverUnbound/", "Whole process, the ODBC driver alone, no column bound"}}) {
      const std::string Name = Which + std::to_string(N);
      if (Reporter.Counter(Name, "psql_ms") > 0)
        std::printf(
            "%s over %lld rows, ours / psql -At: time %.2f (%.0f / %.0f ms), by round %.2f (%.2f to %.2f), CPU "
            "%.2f, peak memory %.2f (%.0f / %.0f MiB)\n",
            Title, N,
            Reporter.Counter(Name, "time_ratio"), Reporter.Counter(Name, "ours_ms"),
            Reporter.Counter(Name, "psql_ms"), Reporter.Counter(Name, "ratio_median"),
            Reporter.Counter(Name, "ratio_min"), Reporter.Counter(Name, "ratio_max"), Reporter.Counter(Name, "cpu_ratio"),
            Reporter.Counter(Name, "memory_ratio"), Reporter.Counter(Name, "ours_MiB"),
            Reporter.Counter(Name, "psql_MiB"));
    }
  for (const std::string& L : WalkReport) std::printf("%s\n", L.c_str());
  benchmark::Shutdown();
  return 0;
}
