// The in-memory storage: single appends into a sorted view with a unique index against a std::multimap
// insert loop over the same keys, and a tree built in random parent order against an unordered_map
// parent lookup.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <numeric>
#include <random>
#include <unordered_map>
#include <vector>

#include "grid/memtable/MemTableDataEh.h"

namespace {

// Times the in-memory record table against standard containers and sorts given the same keys. Keys
// returns 1 to N, ascending or shuffled with a fixed seed, and MakeTree builds on it, so runs see
// the same input. In the append and tree benchmarks the fields, indexes and view are set up before
// the records arrive, so posting has to keep them current; the whole-list variants put the posts
// inside one update. The rebuild benchmark instead loads the records first and times only the
// change of sort order.
std::vector<Integer> Keys(Integer N, bool Random) {
  std::vector<Integer> K(static_cast<size_t>(N));
  std::iota(K.begin(), K.end(), 1);
  if (Random) std::shuffle(K.begin(), K.end(), std::mt19937(42));
  return K;
}

// Creating and destroying the table are inside the timed loop, as they are for the map in
// MultimapInserts. The unique index is switched on while the list is empty, so the distinct keys
// enter it record by record.
void AppendsIntoSortedView(benchmark::State& State, bool Random) {
  const std::vector<Integer> K = Keys(Integer(State.range(0)), Random);
  for (auto _ : State) {
    TMemTableDataEh M(nullptr);
    M.DataStruct()->BuildDataFieldForDef("ID", ftInteger, 0, 0);
    M.DataStruct()->BuildDataFieldForDef("V", ftInteger, 0, 0);
    TMTIndexEh* Ix = M.RecordsList()->Indexes()->Add();
    Ix->SetFields("ID");
    Ix->SetUnical(true);
    Ix->SetActive(true);
    // Declared after M so that it is destroyed first, while the table it points to still exists.
    TRecordsViewEh View(nullptr);
    View.SetMemTableData(&M);
    View.SetSortOrder("ID");
    for (Integer Key : K) {
      TMemoryRecordEh* R = M.RecordsList()->NewRecord();
      R->SetDataValue(0, dvvValueEh, Key);
      R->Post();
    }
    benchmark::DoNotOptimize(View.Count());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

// Stores the arrival number beside each key, in place of a record. A multimap accepts duplicates,
// so unlike the indexed table it makes no uniqueness check.
void MultimapInserts(benchmark::State& State, bool Random) {
  const std::vector<Integer> K = Keys(Integer(State.range(0)), Random);
  for (auto _ : State) {
    std::multimap<Integer, size_t> Map;
    for (size_t I = 0; I < K.size(); ++I) Map.emplace(K[I], I);
    benchmark::DoNotOptimize(Map.size());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_SortedViewAppend_RandomKeys(benchmark::State& S) { AppendsIntoSortedView(S, true); }
void BM_Multimap_RandomKeys(benchmark::State& S) { MultimapInserts(S, true); }
void BM_SortedViewAppend_AscendingKeys(benchmark::State& S) { AppendsIntoSortedView(S, false); }
void BM_Multimap_AscendingKeys(benchmark::State& S) { MultimapInserts(S, false); }

// Process CPU time includes work done on other threads, which the main thread's own time would
// leave out.
BENCHMARK(BM_SortedViewAppend_RandomKeys)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Multimap_RandomKeys)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_SortedViewAppend_AscendingKeys)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Multimap_AscendingKeys)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Sorting a loaded view anew (a change of its sort order) against sorting the same rows with std::stable_sort.
void BM_SortedViewRebuild(benchmark::State& State) {
  const std::vector<Integer> K = Keys(Integer(State.range(0)), true);
  TMemTableDataEh M(nullptr);
  M.DataStruct()->BuildDataFieldForDef("ID", ftInteger, 0, 0);
  M.DataStruct()->BuildDataFieldForDef("V", ftInteger, 0, 0);
  for (Integer Key : K) {
    TMemoryRecordEh* R = M.RecordsList()->NewRecord();
    R->SetDataValue(0, dvvValueEh, Key);
    // V falls as ID rises: with 100,000 rows, key 1 gets 99,999 and key 100,000 gets 0. Sorting by
    // V is therefore the exact reverse of sorting by ID, and switching between them moves the rows
    // each time.
    R->SetDataValue(1, dvvValueEh, Integer(K.size()) - Key);
    R->Post();
  }
  TRecordsViewEh View(nullptr);
  View.SetMemTableData(&M);
  bool Flip = false;
  for (auto _ : State) {
    // The field alternates, starting with V, because setting the same order twice might leave
    // nothing to sort.
    View.SetSortOrder(Flip ? "ID" : "V");
    Flip = !Flip;
    benchmark::DoNotOptimize(View.Rec(0));
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

// The same rows as records of two Variants, sorted by one of them through the same comparison of values.
void BM_StableSortOfSameRows(benchmark::State& State) {
  const std::vector<Integer> K = Keys(Integer(State.range(0)), true);
  std::vector<TRecDataValues> Rows;
  for (Integer Key : K) Rows.push_back({Variant(Key), Variant(Integer(K.size()) - Key)});
  std::vector<const TRecDataValues*> Order;
  // Pointers are taken only once Rows is complete, since a later push_back could move its elements
  // and leave them dangling. Sorting then moves pointers, not records.
  for (const auto& R : Rows) Order.push_back(&R);
  size_t Field = 0;
  for (auto _ : State) {
    // Becomes 1 on the first pass, so V comes first here as well. From the second pass on, the
    // input is in exactly the reverse of the wanted order.
    Field = 1 - Field;
    std::stable_sort(Order.begin(), Order.end(), [Field](const TRecDataValues* A, const TRecDataValues* B) {
      return VarCompareNullFirstEh((*A)[Field], (*B)[Field]) == vrLessThan;
    });
    benchmark::DoNotOptimize(Order.front());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

BENCHMARK(BM_SortedViewRebuild)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_StableSortOfSameRows)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// Records in random order, each referring to a parent: node i's parent is a random earlier node in a
// hidden order, so parents and children arrive mixed.
struct TreeInput {
  std::vector<Integer> Id, Parent;  // in arrival order; Parent 0 for none
};

// Parents are drawn from 1 to I - 1, so a parent's id is smaller than its child's, no cycle can
// arise and node 1 is the only root. The loop starts at 2, as I = 1 would divide by zero. The
// local Parent is indexed by id, while T.Parent follows arrival: if id 9 arrives third,
// T.Parent[2] holds Parent[9].
TreeInput MakeTree(Integer N) {
  std::mt19937 Rng(7);
  std::vector<Integer> Parent(size_t(N) + 1, 0);
  for (Integer I = 2; I <= N; ++I) Parent[size_t(I)] = 1 + Integer(Rng() % unsigned(I - 1));
  TreeInput T;
  T.Id = Keys(N, true);
  for (Integer Id : T.Id) T.Parent.push_back(Parent[size_t(Id)]);
  return T;
}

// Without WholeList the tree has to take in records one at a time, often children before their
// parents. Indexes adds an index on each of the two fields, left without the unique setting
// because siblings share a parent value.
void TreeBuild(benchmark::State& State, bool Indexes, bool WholeList = false) {
  const TreeInput In = MakeTree(Integer(State.range(0)));
  for (auto _ : State) {
    TMemTableDataEh M(nullptr);
    M.DataStruct()->BuildDataFieldForDef("ID", ftInteger, 0, 0);
    M.DataStruct()->BuildDataFieldForDef("PARENT", ftInteger, 0, 0);
    if (Indexes) {
      for (const char* F : {"ID", "PARENT"}) {
        TMTIndexEh* Ix = M.RecordsList()->Indexes()->Add();
        Ix->SetFields(F);
        Ix->SetActive(true);
      }
    }
    TRecordsViewEh View(nullptr);
    View.SetMemTableData(&M);
    View.MemoryTreeList()->FullBuildCheck = true;
    View.SetTreeViewKeyFieldName("ID");
    View.SetTreeViewRefParentFieldName("PARENT");
    View.SetViewAsTreeList(true);
    // A load into the table: one change of the list, the tree built from all records at once.
    if (WholeList) M.RecordsList()->BeginUpdate();
    for (size_t I = 0; I < In.Id.size(); ++I) {
      TMemoryRecordEh* R = M.RecordsList()->NewRecord();
      R->SetDataValue(0, dvvValueEh, In.Id[I]);
      // The root's 0 is stored as Null, so it does not look like a reference to a record with id
      // 0.
      R->SetDataValue(1, dvvValueEh, In.Parent[I] ? Variant(In.Parent[I]) : Null());
      R->Post();
    }
    if (WholeList) M.RecordsList()->EndUpdate();
    benchmark::DoNotOptimize(View.Count());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

void BM_TreeBuild_KeyAndParentIndexes(benchmark::State& S) { TreeBuild(S, true); }
void BM_TreeLoad_WholeList_KeyAndParentIndexes(benchmark::State& S) { TreeBuild(S, true, true); }
void BM_TreeLoad_WholeList_NoIndex(benchmark::State& S) { TreeBuild(S, false, true); }
void BM_TreeBuild_NoIndex(benchmark::State& S) { TreeBuild(S, false); }

// The plain way: every node linked to its parent through a hash map, children adopted when the parent
// comes later.
void BM_UnorderedMapParentLookup(benchmark::State& State) {
  const TreeInput In = MakeTree(Integer(State.range(0)));
  struct Node {
    Integer Parent = -1;
    std::vector<Integer> Children;
  };
  for (auto _ : State) {
    std::unordered_map<Integer, Node> Nodes;
    std::unordered_map<Integer, std::vector<Integer>> Waiting;
    for (size_t I = 0; I < In.Id.size(); ++I) {
      // The reference stays valid while Nodes grows, because an unordered_map does not move its
      // elements when it rehashes.
      Node& N = Nodes[In.Id[I]];
      if (In.Parent[I]) {
        auto P = Nodes.find(In.Parent[I]);
        if (P != Nodes.end()) {
          P->second.Children.push_back(In.Id[I]);
          N.Parent = In.Parent[I];
        } else {
          // The parent has not arrived yet, so the child is parked under the parent's id and its
          // own Parent stays -1 for now.
          Waiting[In.Parent[I]].push_back(In.Id[I]);
        }
      }
      // Adopts children that came early. If node 5 with parent 2 arrives first, Waiting[2] holds
      // 5; when 2 arrives, node 5 gets Parent 2 and the list becomes node 2's Children. That
      // overwrites nothing, since a node just added has no children. The lookup comes after the
      // insertion above, which could invalidate an earlier iterator.
      auto W = Waiting.find(In.Id[I]);
      if (W != Waiting.end()) {
        for (Integer C : W->second) Nodes[C].Parent = In.Id[I];
        N.Children = std::move(W->second);
        Waiting.erase(W);
      }
    }
    benchmark::DoNotOptimize(Nodes.size());
  }
  State.SetItemsProcessed(State.iterations() * State.range(0));
}

BENCHMARK(BM_TreeBuild_KeyAndParentIndexes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TreeLoad_WholeList_KeyAndParentIndexes)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_TreeLoad_WholeList_NoIndex)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
// Starts at 2,000 rows, as does the hash map benchmark, so each size here has a counterpart.
BENCHMARK(BM_TreeBuild_NoIndex)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_UnorderedMapParentLookup)->Arg(2000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
