// The number edit's text routines over 1,000,000 typed texts against QLocale in the same run: reading
// (normalise and convert) against QLocale::toDouble, grouping the digits against QLocale::toString.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>
#include <cstdio>
#include <vector>

#include "bench/BenchRatio.h"
#include "grid/editors/DBCtrlsEhNumber.h"

namespace {

constexpr int Count = 1000000;

// Russian texts as a user types or pastes them: grouped with U+00A0, signed, with decimals.
const std::vector<String>& Texts() {
  // Built once, on the first call, and shared by reference after that, so the reading benchmarks
  // walk the very same strings.
  static const std::vector<String> T = [] {
    std::vector<String> V;
    V.reserve(Count);
    QLocale Ru(QLocale::Russian, QLocale::Russia);
    quint32 X = 12345;
    for (int I = 0; I < Count; ++I) {
      // Unsigned arithmetic wraps modulo 2^32, so the fixed seed gives the same texts in every
      // run.
      X = X * 1103515245u + 12345u;
      // Cents from 0 to 99,999,999 become amounts up to 999,999.99, and bit 7 of X picks the sign.
      // The first X is 3554416254: the remainder 54416254 gives 544162.54, and bit 7 is 0, so it
      // stays positive.
      const double D = double(X % 100000000u) / 100.0 * ((X >> 7) & 1 ? -1 : 1);
      V.push_back(Ru.toString(D, 'f', 2));
    }
    return V;
  }();
  return T;
}

const std::vector<String>& Normalised() {
  static const std::vector<String> N = [] {
    std::vector<String> V;
    V.reserve(Count);
    // Normalised ahead of time, so BM_Group_NumberText times the grouping alone.
    for (const String& S : Texts()) V.push_back(NormalizeNumberText(S));
    return V;
  }();
  return N;
}

const std::vector<double>& Values() {
  static const std::vector<double> D = [] {
    std::vector<double> V;
    V.reserve(Count);
    QLocale Ru(QLocale::Russian, QLocale::Russia);
    // Read back from the same texts, so both grouping benchmarks work on the same numbers in the
    // same order.
    for (const String& S : Texts()) V.push_back(Ru.toDouble(S));
    return V;
  }();
  return D;
}

void BM_Read_NumberText(benchmark::State& State) {
  const auto& T = Texts();
  for (auto _ : State) {
    double Sum = 0;
    for (const String& S : T) {
      Extended V = 0;
      // Normalising is part of the timed work; a text that fails to convert adds nothing to the
      // sum.
      if (TryTextToFloatEh(NormalizeNumberText(S), V)) Sum += double(V);
    }
    benchmark::DoNotOptimize(Sum);
  }
}

void BM_Read_QLocale(benchmark::State& State) {
  const auto& T = Texts();
  // Made outside the loop, so that constructing the locale is not timed.
  QLocale Ru(QLocale::Russian, QLocale::Russia);
  for (auto _ : State) {
    double Sum = 0;
    for (const String& S : T) {
      bool Ok = false;
      const double V = Ru.toDouble(S, &Ok);
      if (Ok) Sum += V;
    }
    benchmark::DoNotOptimize(Sum);
  }
}

void BM_Group_NumberText(benchmark::State& State) {
  const auto& N = Normalised();
  for (auto _ : State) {
    qsizetype Chars = 0;
    for (const String& S : N) Chars += GroupNumberDigitsEh(S, true).size();
    benchmark::DoNotOptimize(Chars);
  }
}

void BM_Group_QLocale(benchmark::State& State) {
  const auto& D = Values();
  QLocale Ru(QLocale::Russian, QLocale::Russia);
  for (auto _ : State) {
    qsizetype Chars = 0;
    // The time here includes turning the double into digits, while GroupNumberDigitsEh starts from
    // text.
    for (const double V : D) Chars += Ru.toString(V, 'f', 2).size();
    benchmark::DoNotOptimize(Chars);
  }
}

BENCHMARK(BM_Read_NumberText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read_QLocale)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Group_NumberText)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Group_QLocale)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // Must come before QApplication, which picks its platform plugin when constructed; a value
  // already set is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  Texts();
  Normalised();
  Values();
  benchmark::Initialize(&argc, argv);
  TRatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto Ratio = [&](const char* Ours, const char* Theirs, const char* What) {
    const double A = reporter.CpuTime(Ours), B = reporter.CpuTime(Theirs);
    // Prints only when both times are positive, which also rules out dividing by zero. 150 ms
    // against 100 ms gives 1.50x, so below 1 means faster than QLocale.
    if (A > 0 && B > 0) std::printf("%s of %d texts: %.2fx QLocale's CPU time\n", What, Count, A / B);
  };
  Ratio("BM_Read_NumberText", "BM_Read_QLocale", "normalise and convert");
  Ratio("BM_Group_NumberText", "BM_Group_QLocale", "group the digits");
  benchmark::Shutdown();
  return 0;
}
