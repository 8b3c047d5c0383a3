// Memory a memory table holds per million rows a user meets (MakeScenarioRows of bench/MemTableBenchRows.h: an
// id; a name of a surname, initials and a number in mixed case, 2% Null, 1% empty; an integer, 3% Null; a date;
// a numeric(15,2) amount), against SQLite :memory: holding the same rows, and the time each takes to load them
// (thread CPU).
//   bench_memtable_memory [--rounds=N]        N rounds (5), each side in a fresh process, alternating (A B C A B C)
//   bench_memtable_memory --side=table|table-lean|floor|floor-nodes|floor-variants|records|sqlite [--texts=own|shared]
//   bench_memtable_memory --parts                what the table holds per row, part by part (heap bytes per row)
// "floor" holds the same rows as the least a table whose records keep their values packed needs: per record one
// block of a 40-byte header and its values (a null bit per field, each value at its own width, a text as its
// length and its characters), the records list's and the shown rows' pointers (no view node per row), and the
// columns of numbers and texts the table keeps for its filters, as the table keeps them now. "floor-nodes" adds
// what the view keeps per row now: a 104-byte node each and its three lists of them. The view keeps one node per
// stored record (its sorted list owns them; the shown rows and the tree are lists of them), each with its place in
// the tree, its children and visible children, its flags, levels and indexes, its text and data and its lookup
// buffer: 104 bytes is what those fields take packed. So "floor-nodes" is the least any table of such a view needs.
// "floor-variants" is the least a table needs whose records hold their values as Variants, as this table's do (a
// record's values are Variants that the grid, the sort and the totals read where they lie), with the view's node
// per record: per record one block of the 40-byte header and a 16-byte Variant per field (a type word and eight
// bytes of value; a number or a date in the Variant itself, a text as a pointer to a counted string of its own: a
// 4-byte count, a 4-byte length, its characters and a closing zero, one allocation per text that is not empty),
// the records list's pointers, a 104-byte node per record, the sorted list of the nodes and the shown rows' list
// of them; no kept columns (those the table keeps for its first filter's speed). "table-lean" is the table with
// those columns switched off (TMemTableDataEh::SetKeepsFieldColumns(false)): what its own structure holds. "records" (run alone)
// holds the table's records as they are made now (a header and a vector of Variants each, filled as a fetch fills
// them) and a pointer to each, and nothing else: the least any table whose records hold Variants needs.
// "own" (the default) gives every record a text of its own, as a fetch from the database does; "shared" stores
// the source rows' texts, which the table then shares with them and does not pay for. KEZ_BENCH_ROWS changes the
// row count (1,000,000).
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

// The packed record of the floor: the header a record needs besides its values (a vtable, its list, its place,
// its place among the cached changes, its hash code, its states, its block of changes), then the values.
struct TFloorRecord {
  void* VTable;
  void* List;
  Integer Index, UpdateIndex;
  Cardinal HashCode;
  std::uint8_t EditState, UpdateStatus, Flags, Nulls;
  void* Changes;
  // id, num (4 bytes each), day (8), amount (8, hundredths), then the name's length (4) and characters
};

// The columns the table keeps for its filters (TRecordsListEh::AppendToFieldColumns), grown as it grows them.
struct TFloorNumbers {
  std::vector<double> Values;
  std::vector<std::uint8_t> Kind, Status;
  void Add(double V) {
    Values.push_back(V);
    Kind.push_back(0);
    Status.push_back(0);
  }
};
struct TFloorTexts {
  std::vector<char16_t> Chars;
  std::vector<std::uint32_t> Starts{0};
  std::vector<std::uint8_t> Direct, Status;
};

// Builds the floor's structures for Rows; they stay allocated until the process ends.
void FillFloor(const std::vector<TShopRow>& Rows, bool Nodes) {
  auto* RecList = new std::vector<TFloorRecord*>;
  auto* Shown = new std::vector<TFloorRecord*>;
  auto* Numbers = new TFloorNumbers[3];
  auto* Texts = new TFloorTexts;
  Integer I = 0;
  for (const TShopRow& R : Rows) {
    const size_t Chars = size_t(R.Name.size());
    const size_t Size = sizeof(TFloorRecord) + 4 + 4 + 8 + 8 + 4 + Chars * 2;
    auto* M = static_cast<TFloorRecord*>(std::malloc(Size));
    *M = TFloorRecord{nullptr, RecList, I++, -1, Cardinal(I), 0, 0, 0, 0, nullptr};
    M->Nulls = std::uint8_t((R.NameNull ? 2 : 0) | (R.NumNull ? 4 : 0) | (R.DayNull ? 8 : 0) | (R.AmountNull ? 16 : 0));
    char* P = reinterpret_cast<char*>(M + 1);
    const std::uint32_t Len = std::uint32_t(Chars);
    std::memcpy(P, &R.Id, 4);
    std::memcpy(P + 4, &R.Num, 4);
    std::memcpy(P + 8, &R.Day, 8);
    std::memcpy(P + 16, &R.Cents, 8);
    std::memcpy(P + 24, &Len, 4);
    std::memcpy(P + 28, R.Name.utf16(), Chars * 2);
    RecList->push_back(M);
    Numbers[0].Add(R.Id);
    Numbers[1].Add(R.Num);
    Numbers[2].Add(R.Day);
    Texts->Direct.push_back(0);
    Texts->Status.push_back(0);
    Texts->Chars.insert(Texts->Chars.end(), R.Name.utf16(), R.Name.utf16() + Chars);
    Texts->Starts.push_back(std::uint32_t(Texts->Chars.size()));
  }
  Shown->assign(RecList->begin(), RecList->end());
  if (Nodes) {
    auto* Sorted = new std::vector<void*>;
    auto* Recs = new std::vector<TFloorRecord*>(*RecList);
    for (size_t J = 0; J < RecList->size(); ++J) {
      void* Node = std::malloc(104);
      std::memset(Node, 0, 104);
      Sorted->push_back(Node);
    }
    static_cast<void>(Recs);
  }
}

// Builds the least structure of Variant records with a view node per record ("floor-variants"); it stays allocated.
void FillVariantFloor(const std::vector<TShopRow>& Rows) {
  struct TVariant16 {
    std::uint16_t Type;
    std::uint16_t Pad[3];
    std::uint64_t Value;
  };
  static_assert(sizeof(TVariant16) == 16);
  constexpr size_t Header = 40, Fields = 5;
  auto* RecList = new std::vector<void*>;
  auto* Sorted = new std::vector<void*>;
  auto* Shown = new std::vector<void*>;
  for (const TShopRow& R : Rows) {
    auto* Block = static_cast<char*>(std::malloc(Header + Fields * sizeof(TVariant16)));
    std::memset(Block, 0, Header);
    auto* V = reinterpret_cast<TVariant16*>(Block + Header);
    V[0] = TVariant16{3, {}, std::uint64_t(R.Id)};
    V[2] = TVariant16{std::uint16_t(R.NumNull ? 1 : 3), {}, std::uint64_t(R.Num)};
    std::uint64_t Day = 0;
    std::memcpy(&Day, &R.Day, 8);
    V[3] = TVariant16{std::uint16_t(R.DayNull ? 1 : 7), {}, Day};
    V[4] = TVariant16{std::uint16_t(R.AmountNull ? 1 : 6), {}, std::uint64_t(R.Cents)};
    V[1] = TVariant16{std::uint16_t(R.NameNull ? 1 : 0x102), {}, 0};
    if (!R.NameNull && !R.Name.isEmpty()) {
      const std::uint32_t Len = std::uint32_t(R.Name.size());
      auto* Str = static_cast<char*>(std::malloc(8 + size_t(Len) * 2 + 2));
      const std::uint32_t Count = 1;
      std::memcpy(Str, &Count, 4);
      std::memcpy(Str + 4, &Len, 4);
      std::memcpy(Str + 8, R.Name.utf16(), size_t(Len) * 2 + 2);
      V[1].Value = std::uint64_t(reinterpret_cast<std::uintptr_t>(Str + 8));
    }
    RecList->push_back(Block);
    void* Node = std::malloc(104);
    std::memset(Node, 0, 104);
    std::memcpy(Node, &Block, sizeof(Block));
    Sorted->push_back(Node);
  }
  Shown->assign(Sorted->begin(), Sorted->end());
}

// Loads the rows into one side and prints what the process grew by: resident, peak, heap in use (all per
// million rows), and the load's thread CPU time.
int RunSide(const char* Side, bool OwnTexts) {
  // The rows of bench_memtable_sort.
  const std::vector<TShopRow> Rows = MakeScenarioRows(1234, 1000000);
  const bool Lean = std::strcmp(Side, "table-lean") == 0;
  const bool Table = Lean || std::strcmp(Side, "table") == 0, Floor = std::strncmp(Side, "floor", 5) == 0;
  const long Rss0 = StatusKb("VmRSS"), Peak0 = StatusKb("VmHWM");
  const size_t Heap0 = HeapBytes();
  TComponent Owner{nullptr};
  sqlite3* Db = nullptr;
  const double T0 = ThreadSeconds();
  if (Table) {
    auto* T = new TMemTableEh(&Owner);
    AddScenarioFields(T);
    T->CreateDataSet();
    T->Close();
    if (Lean) T->MemTableData()->SetKeepsFieldColumns(false);
    TRecordsListEh* RL = T->MemTableData()->RecordsList();
    for (const TShopRow& R : Rows) {
      TMemoryRecordEh* M = RL->NewRecord();
      TRecValuesEh& D = M->Data();
      D[0] = Variant(R.Id);
      D[1] = OwnTexts ? R.OwnNameValue() : R.NameValue();
      D[2] = R.NumValue();
      D[3] = R.DayValue();
      D[4] = R.AmountValue();
      RL->FetchRecord(M);
    }
    T->SetOptions({mtoTextFieldsCaseInsensitive});
    T->Open();
  } else if (std::strcmp(Side, "floor-variants") == 0) {
    FillVariantFloor(Rows);
  } else if (Floor) {
    FillFloor(Rows, std::strcmp(Side, "floor-nodes") == 0);
  } else if (std::strcmp(Side, "records") == 0) {
    auto* T = new TMemTableEh(&Owner);
    AddScenarioFields(T);
    T->CreateDataSet();
    T->Close();
    auto* Kept = new std::vector<TMemoryRecordEh*>;
    for (const TShopRow& R : Rows) {
      TMemoryRecordEh* M = T->MemTableData()->RecordsList()->NewRecord();
      TRecValuesEh& D = M->Data();
      D[0] = Variant(R.Id);
      D[1] = OwnTexts ? R.OwnNameValue() : R.NameValue();
      D[2] = R.NumValue();
      D[3] = R.DayValue();
      D[4] = R.AmountValue();
      Kept->push_back(M);
    }
  } else {
    sqlite3_open(":memory:", &Db);
    InsertScenarioRows(Db, Rows);
  }
  const double Load = ThreadSeconds() - T0;
  const long Rss1 = StatusKb("VmRSS"), Peak1 = StatusKb("VmHWM");
  const size_t Heap1 = HeapBytes();
  const double PerMillion = 1e6 / double(Rows.size()) / 1024;
  std::printf("%s %.1f %.1f %.1f %.0f\n", Side, double(Rss1 - Rss0) * PerMillion,
              double(Peak1 - std::max(Peak0, Rss0)) * PerMillion, double(Heap1 - Heap0) / 1024 * PerMillion,
              Load * 1e3);
  std::fflush(stdout);
  if (Db) sqlite3_close(Db);
  std::_Exit(0);  // the table's teardown is not measured
}

// The table's rows built step by step, the heap's growth of each step per row: the records (header and value
// vector) made, their texts filled, the records put in the list (the list and the view's nodes and lists; the
// kept columns switched off), the filters' columns of numbers and texts made, the table opened.
int RunParts() {
  const std::vector<TShopRow> Rows = MakeScenarioRows(1234, 1000000);
  const double N = double(Rows.size());
  TComponent Owner{nullptr};
  auto* T = new TMemTableEh(&Owner);
  AddScenarioFields(T);
  T->CreateDataSet();
  T->Close();
  T->MemTableData()->SetKeepsFieldColumns(false);
  TRecordsListEh* RL = T->MemTableData()->RecordsList();
  size_t Heap = HeapBytes();
  auto Step = [&](const char* What) {
    const size_t Now = HeapBytes();
    std::printf("  %-58s %7.1f bytes per row\n", What, double(Now - Heap) / N);
    Heap = Now;
  };
  std::vector<TMemoryRecordEh*> Recs;
  Recs.reserve(Rows.size());
  Step("(the list of the records being made, not part of the table)");
  for (size_t I = 0; I < Rows.size(); ++I) Recs.push_back(RL->NewRecord());
  Step("records: header and vector of 5 Variants");
  for (size_t I = 0; I < Rows.size(); ++I) {
    TRecValuesEh& D = Recs[I]->Data();
    const TShopRow& R = Rows[I];
    D[0] = Variant(R.Id);
    D[1] = R.OwnNameValue();
    D[2] = R.NumValue();
    D[3] = R.DayValue();
    D[4] = R.AmountValue();
  }
  Step("their values (each name a text of its own)");
  for (TMemoryRecordEh* M : Recs) RL->FetchRecord(M);
  Step("put in the list: the list and the view's node and lists");
  for (Integer F : {0, 2, 3}) RL->FieldNumbers(F);
  Step("the kept columns of id, num, day");
  RL->FieldTexts(1, false);
  Step("the kept column of the names' texts");
  T->SetOptions({mtoTextFieldsCaseInsensitive});
  T->Open();
  Step("opened");
  std::fflush(stdout);
  std::_Exit(0);
}

struct TSideFigures {
  std::vector<double> Rss, Peak, Heap, Load;
};

void Print(const char* Name, std::vector<double> V) {
  std::sort(V.begin(), V.end());
  std::printf("  %-42s median %7.1f  range %7.1f .. %7.1f\n", Name, V[V.size() / 2], V.front(), V.back());
}

int RunRounds(int Rounds, const char* Self, const char* Texts) {
  constexpr int N = 6, Lite = N - 1;
  static const char* const Sides[N] = {"table", "floor", "floor-nodes", "floor-variants", "table-lean", "sqlite"};
  static const char* const Titles[N] = {"memory table", "floor of packed records",
                                        "floor of packed records and a view node per record",
                                        "floor of Variant records and a view node per record",
                                        "memory table without the columns kept for filters", "SQLite :memory:"};
  TSideFigures F[N];
  for (int R = 0; R < Rounds; ++R)
    for (int S = 0; S < N; ++S) {
      const std::string Cmd = std::string(Self) + " --side=" + Sides[S] + " --texts=" + Texts;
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
  for (int S = 0; S < N; ++S) {
    std::printf("%s (texts %s), %d fresh processes:\n", Titles[S], Texts, Rounds);
    Print("resident MiB per 1M rows", F[S].Rss);
    Print("peak MiB per 1M rows", F[S].Peak);
    Print("heap MiB per 1M rows", F[S].Heap);
    Print("load ms (thread CPU)", F[S].Load);
  }
  std::vector<double> Ratio, FloorRatio, NodesRatio, VariantsRatio, TableToVariants, LeanToVariants;
  for (size_t I = 0; I < F[0].Rss.size(); ++I) {
    Ratio.push_back(F[0].Rss[I] / F[Lite].Rss[I]);
    FloorRatio.push_back(F[1].Rss[I] / F[Lite].Rss[I]);
    NodesRatio.push_back(F[2].Rss[I] / F[Lite].Rss[I]);
    VariantsRatio.push_back(F[3].Rss[I] / F[Lite].Rss[I]);
    TableToVariants.push_back(F[0].Rss[I] / F[3].Rss[I]);
    LeanToVariants.push_back(F[4].Rss[I] / F[3].Rss[I]);
  }
  Print("resident table / SQLite", Ratio);
  Print("resident floor / SQLite", FloorRatio);
  Print("floor with nodes / SQLite", NodesRatio);
  Print("Variant floor / SQLite", VariantsRatio);
  Print("table / Variant floor", TableToVariants);
  Print("table without kept columns / Variant floor", LeanToVariants);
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
    if (std::strcmp(argv[I], "--parts") == 0) return RunParts();
  }
  if (Side) return RunSide(Side, std::strcmp(Texts, "shared") != 0);
  return RunRounds(Rounds, argv[0], Texts);
}
