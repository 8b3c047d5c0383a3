// Memory a memory table holds per million rows a user meets (MakeScenarioRows of bench/MemTableBenchRows.h: an
// id; a name of a surname, initials and a number in mixed case, 2% Null, 1% empty; an integer, 3% Null; a date;
// a numeric(15,2) amount), against SQLite :memory: holding the same rows, and the time each takes to load them
// (thread CPU).
//   bench_memtable_memory [--rounds=N]        N rounds (5), each side in a fresh process, alternating (A B A B)
//   bench_memtable_memory --side=table|sqlite [--texts=own|shared]
// "own" (the default) gives every record a text of its own, as a fetch from the database does; "shared" stores
// the source rows' texts, which the table then shares with them and does not pay for. KEZ_BENCH_ROWS changes the
// row count (1,000,000).
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "bench/MemTableBenchRows.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableEh.h"

namespace {

double ThreadSeconds() {
  timespec T;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &T);
  return double(T.tv_sec) + double(T.tv_nsec) * 1e-9;
}

size_t HeapBytes() {
  const struct mallinfo2 M = mallinfo2();
  return M.uordblks + M.hblkhd;
}

// Loads the rows into one side and prints what the process grew by: resident, peak, heap in use (all per
// million rows), and the load's thread CPU time.
int RunSide(const char* Side, bool OwnTexts) {
  // The rows of bench_memtable_sort.
  const std::vector<TShopRow> Rows = MakeScenarioRows(1234, 1000000);
  const bool Table = std::strcmp(Side, "table") == 0;
  const long Rss0 = StatusKb("VmRSS"), Peak0 = StatusKb("VmHWM");
  const size_t Heap0 = HeapBytes();
  TComponent Owner{nullptr};
  sqlite3* Db = nullptr;
  const double T0 = ThreadSeconds();
  if (Table) {
    auto* T = new TMemTableEh(&Owner);
    T->FieldDefs()->Add("id", ftInteger);
    T->FieldDefs()->Add("name", ftWideString, 60);
    T->FieldDefs()->Add("num", ftInteger);
    T->FieldDefs()->Add("day", ftDate);
    T->FieldDefs()->Add("amount", ftBCD, 2);
    T->CreateDataSet();
    T->Close();
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (const TShopRow& R : Rows) {
      TMemoryRecordEh* M = RL->NewRecord();
      TRecDataValues& D = M->Data();
      D[0] = Variant(R.Id);
      D[1] = OwnTexts ? R.OwnNameValue() : R.NameValue();
      D[2] = R.NumValue();
      D[3] = R.DayValue();
      D[4] = R.AmountValue();
      RL->FetchRecord(M);
    }
    T->SetOptions({mtoTextFieldsCaseInsensitive});
    T->Open();
  } else {
    sqlite3_open(":memory:", &Db);
    InsertScenarioRows(Db, Rows);
  }
  const double Load = ThreadSeconds() - T0;
  const long Rss1 = StatusKb("VmRSS"), Peak1 = StatusKb("VmHWM");
  const size_t Heap1 = HeapBytes();
  const double PerMillion = 1e6 / double(Rows.size()) / 1024;
  std::printf("%s %.1f %.1f %.1f %.0f\n", Table ? "table" : "sqlite", double(Rss1 - Rss0) * PerMillion,
              double(Peak1 - std::max(Peak0, Rss0)) * PerMillion, double(Heap1 - Heap0) / 1024 * PerMillion,
              Load * 1e3);
  std::fflush(stdout);
  if (Db) sqlite3_close(Db);
  std::_Exit(0);  // the table's teardown is not measured
}

struct TSideFigures {
  std::vector<double> Rss, Peak, Heap, Load;
};

void Print(const char* Name, std::vector<double> V) {
  std::sort(V.begin(), V.end());
  std::printf("  %-26s median %7.1f  range %7.1f .. %7.1f\n", Name, V[V.size() / 2], V.front(), V.back());
}

int RunRounds(int Rounds, const char* Self, const char* Texts) {
  TSideFigures F[2];
  for (int R = 0; R < Rounds; ++R)
    for (int S = 0; S < 2; ++S) {
      const std::string Cmd = std::string(Self) + " --side=" + (S == 0 ? "table" : "sqlite") + " --texts=" + Texts;
      FILE* P = popen(Cmd.c_str(), "r");
      char Name[16];
      double Rss, Peak, Heap, Load;
      if (!P || std::fscanf(P, "%15s %lf %lf %lf %lf", Name, &Rss, &Peak, &Heap, &Load) != 5) {
        std::fprintf(stderr, "a run of %s gave no figures\n", Cmd.c_str());
        return 1;
      }
      pclose(P);
      F[S].Rss.push_back(Rss);
      F[S].Peak.push_back(Peak);
      F[S].Heap.push_back(Heap);
      F[S].Load.push_back(Load);
    }
  for (int S = 0; S < 2; ++S) {
    std::printf("%s (texts %s), %d fresh processes:\n", S == 0 ? "memory table" : "SQLite :memory:", Texts, Rounds);
    Print("resident MiB per 1M rows", F[S].Rss);
    Print("peak MiB per 1M rows", F[S].Peak);
    Print("heap MiB per 1M rows", F[S].Heap);
    Print("load ms (thread CPU)", F[S].Load);
  }
  std::vector<double> Ratio;
  for (size_t I = 0; I < F[0].Rss.size(); ++I) Ratio.push_back(F[0].Rss[I] / F[1].Rss[I]);
  Print("resident table / SQLite", Ratio);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* Side = nullptr;
  const char* Texts = "own";
  int Rounds = 5;
  for (int I = 1; I < argc; ++I) {
    if (std::strncmp(argv[I], "--side=", 7) == 0) Side = argv[I] + 7;
    if (std::strncmp(argv[I], "--texts=", 8) == 0) Texts = argv[I] + 8;
    if (std::strncmp(argv[I], "--rounds=", 9) == 0) Rounds = std::max(1, std::atoi(argv[I] + 9));
  }
  if (Side) return RunSide(Side, std::strcmp(Texts, "shared") != 0);
  return RunRounds(Rounds, argv[0], Texts);
}
