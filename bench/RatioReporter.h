// A console reporter that keeps the real time of every run, so that a benchmark program can print the
// ratios between its runs at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TRatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Reports) override {
    for (const Run& R : Reports) Times[R.benchmark_name()] = R.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(Reports);
  }
  // The time of the run named Name; a run's name may carry suffixes such as "/min_time:2.000".
  double Time(const std::string& Name) const {
    for (const auto& [RunName, Seconds] : Times)
      if (RunName == Name || RunName.rfind(Name + "/min_time", 0) == 0) return Seconds;
    return 0.0;
  }
  std::map<std::string, double> Times;
};
