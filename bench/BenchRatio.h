// The reporter behind the ratios the benchmark programs print: each benchmark's real time is its median
// when the runs are repeated (--benchmark_repetitions), otherwise its single run's; the mean, the spread and
// the other aggregate rows never stand in for it.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Reports) override {
    for (const Run& R : Reports) {
      const std::string Name = R.run_name.str();
      if (R.run_type == Run::RT_Aggregate) {
        if (R.aggregate_name != "median") continue;
        Medians.insert(Name);
        Keep(Name, R);
      } else if (!Medians.count(Name)) {
        Keep(Name, R);
      }
    }
    ConsoleReporter::ReportRuns(Reports);
  }

  // The real time of the benchmark called Name, or of the first whose name continues Name with "/"
  // (arguments, "/min_time:..."); 0 when there is none.
  double Time(const std::string& Name) const {
    const std::string* Key = Find(Name);
    return Key ? Times.at(*Key) : 0.0;
  }
  // Its CPU time: the steadier figure on a machine that other work keeps busy.
  double CpuTime(const std::string& Name) const {
    const std::string* Key = Find(Name);
    return Key ? CpuTimes.at(*Key) : 0.0;
  }
  // A counter of that benchmark (its median when repeated); 0 when there is none.
  double Counter(const std::string& Name, const std::string& CounterName) const {
    const std::string* Key = Find(Name);
    if (!Key) return 0.0;
    const auto& C = Counters.at(*Key);
    const auto It = C.find(CounterName);
    return It == C.end() ? 0.0 : double(It->second);
  }

 private:
  void Keep(const std::string& Name, const Run& R) {
    Times[Name] = R.GetAdjustedRealTime();
    CpuTimes[Name] = R.GetAdjustedCPUTime();
    Counters[Name] = R.counters;
  }
  const std::string* Find(const std::string& Name) const {
    for (const auto& [RunName, Seconds] : Times)
      if (RunName == Name || RunName.rfind(Name + "/", 0) == 0) return &RunName;
    return nullptr;
  }
  std::map<std::string, double> Times, CpuTimes;
  std::map<std::string, benchmark::UserCounters> Counters;
  std::set<std::string> Medians;
};

// Prints "Label: ratio" of two benchmarks' CPU times, when both ran.
inline void PrintCpuRatio(const TRatioReporter& Reporter, const std::string& Num, const std::string& Den,
                          const char* Label) {
  const double X = Reporter.CpuTime(Num), Y = Reporter.CpuTime(Den);
  if (X > 0 && Y > 0) std::printf("%s: %.2f\n", Label, X / Y);
  std::fflush(stdout);
}
