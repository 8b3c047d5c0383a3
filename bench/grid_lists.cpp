// The generic tree with 1,000,000 nodes attached (1,000 parents of 999 children), sorted and walked,
// against a std::vector of node pointers sorted and walked; and filtering a most-recently-used list of
// 100,000 items for each keystroke of a typed prefix, against a plain prefix loop over the same strings.
// The time ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchRatio.h"
#include "framework/rtl/SysUtils.h"
#include "grid/base/MemTreeEh.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {

// Two pairs of benchmarks, each setting a library container against plain standard or Qt
// containers on equal input. Keys() and MRUTexts() use fixed seeds, so both sides of a pair get
// the same data. The tree pair builds, sorts, walks and frees its nodes in each iteration, while
// the list pair fills its list once before the loop and times the filtering alone. main divides
// the library's time by the plain one, so a value above 1 means the library took longer.
constexpr int Parents = 1000;
constexpr int PerParent = 999;  // with the parents: 1,000,000 nodes
constexpr int MRUItems = 100000;

// The key of a node, kept in the node's data pointer so that no extra object is needed.
std::vector<intptr_t> Keys() {
  // 999,000 keys from 0 to 999,999, one per child; equal keys can occur.
  std::vector<intptr_t> K(size_t(Parents) * PerParent);
  std::mt19937 Rnd(2026);
  for (auto& V : K) V = intptr_t(Rnd() % 1000000);
  return K;
}

// Data() holds a number cast to a pointer, so it is compared as an integer and must never be
// dereferenced or deleted. Comparing instead of subtracting keeps the result within -1, 0 and 1,
// with no narrowing of a 64-bit difference.
Integer CompareByKey(TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject*) {
  const intptr_t X = intptr_t(A->Data()), Y = intptr_t(B->Data());
  return X < Y ? -1 : (X > Y ? 1 : 0);
}

void BM_TreeAttachSortWalk(benchmark::State& State) {
  const auto K = Keys();
  for (auto _ : State) {
    TTreeListEh Tree(TBaseTreeNodeEh::StaticClass());
    size_t At = 0;
    for (int P = 0; P < Parents; ++P) {
      // Parents get the keys 0 to 999 in rising order, so the top level is already sorted and the
      // real sorting work is among the children. The first parent's data is a null pointer, which
      // here is just key 0.
      TBaseTreeNodeEh* Parent = Tree.AddChild(String(), nullptr, reinterpret_cast<TObject*>(intptr_t(P)));
      // At runs on across parents: parent 0 takes keys 0 to 998 of the array, parent 1 takes 999
      // to 1997, and so on.
      for (int C = 0; C < PerParent; ++C) Tree.AddChild(String(), Parent, reinterpret_cast<TObject*>(K[At++]));
    }
    Tree.SortData(CompareByKey, nullptr, true);
    intptr_t Sum = 0;
    // The sum makes the walk read each node it reaches and keeps the compiler from dropping it. It
    // does not depend on the order, so it says nothing about the sort.
    for (TBaseTreeNodeEh* N = Tree.GetFirst(); N; N = Tree.GetNext(N)) Sum += intptr_t(N->Data());
    benchmark::DoNotOptimize(Sum);
  }  // both sides free their nodes inside the measure
  State.SetItemsProcessed(State.iterations() * Parents * (PerParent + 1));
}

// Kids does not own its nodes; all nodes, parents and children alike, belong to the Owned vector
// of the benchmark.
struct TPlainNode {
  intptr_t Key;
  std::vector<TPlainNode*> Kids;
};

void BM_VectorAttachSortWalk(benchmark::State& State) {
  const auto K = Keys();
  for (auto _ : State) {
    std::vector<std::unique_ptr<TPlainNode>> Owned;
    std::vector<TPlainNode*> Roots;
    size_t At = 0;
    for (int P = 0; P < Parents; ++P) {
      Owned.push_back(std::make_unique<TPlainNode>(TPlainNode{P, {}}));
      // Stays valid while Owned grows: a reallocation moves the unique_ptrs, not the nodes they
      // point to.
      TPlainNode* Parent = Owned.back().get();
      Roots.push_back(Parent);
      for (int C = 0; C < PerParent; ++C) {
        Owned.push_back(std::make_unique<TPlainNode>(TPlainNode{K[At++], {}}));
        Parent->Kids.push_back(Owned.back().get());
      }
    }
    auto ByKey = [](const TPlainNode* A, const TPlainNode* B) { return A->Key < B->Key; };
    std::sort(Roots.begin(), Roots.end(), ByKey);
    // Children are sorted within their own parent and never across parents, which keeps the tree's
    // shape.
    for (TPlainNode* R : Roots) std::sort(R->Kids.begin(), R->Kids.end(), ByKey);
    intptr_t Sum = 0;
    for (TPlainNode* R : Roots) {
      Sum += R->Key;
      for (TPlainNode* C : R->Kids) Sum += C->Key;
    }
    benchmark::DoNotOptimize(Sum);
  }
  State.SetItemsProcessed(State.iterations() * Parents * (PerParent + 1));
}

// Town-like names, so that prefixes select a realistic share of the list.
const QStringList& MRUTexts() {
  // Filled on the first call, which both benchmarks make before their timed loops.
  static QStringList Texts;
  if (Texts.isEmpty()) {
    const QStringList Heads = {"Москва", "Мурманск", "Тверь", "Томск", "Казань", "Калуга", "Омск", "Орёл"};
    std::mt19937 Rnd(7);
    for (int I = 0; I < MRUItems; ++I)
      Texts << Heads[int(Rnd() % unsigned(Heads.size()))] + QStringLiteral(" %1").arg(Rnd() % 100000);
  }
  return Texts;
}

// Lower case against capitalised names, so the match has to ignore case. The first letter fits two
// of the eight names, about 25,000 items; from the second prefix on one name is left, about
// 12,500; the digit at the end cuts that to roughly 1,400.
const QStringList Typed = {"м", "мо", "мос", "моск", "москв", "москва", "москва 1"};

void BM_MRUFilterPerKeystroke(benchmark::State& State) {
  TMRUListEh MRU;
  // The limit is raised to the full 100,000 items so that it does not stand in the way of the list
  // being filled.
  MRU.SetLimit(MRUItems);
  MRU.SetCancelIfKeyInQueue(false);
  // Groups the 100,000 additions into one update, so that change notices are not sent for each of
  // them.
  MRU.Items()->BeginUpdate();
  for (const String& S : MRUTexts()) MRU.Items()->Add(S);
  MRU.Items()->EndUpdate();
  TStringList Filtered;
  Integer Found = 0;
  for (auto _ : State) {
    for (const String& Prefix : Typed) {
      MRU.FilterItemsTo(&Filtered, Prefix);
      Found += Filtered.Count();
    }
  }
  benchmark::DoNotOptimize(Found);
  // Counts list items examined, 700,000 per iteration: 100,000 items for each of the seven
  // prefixes.
  State.SetItemsProcessed(State.iterations() * MRUItems * Typed.size());
}

void BM_PlainPrefixLoop(benchmark::State& State) {
  const QStringList& Texts = MRUTexts();
  QStringList Filtered;
  qsizetype Found = 0;
  for (auto _ : State) {
    for (const String& Prefix : Typed) {
      Filtered.clear();
      // Scans the whole list for each prefix and does not narrow the previous result, so later
      // keystrokes cost a full pass too.
      for (const String& S : Texts)
        if (S.startsWith(Prefix, Qt::CaseInsensitive)) Filtered << S;
      Found += Filtered.size();
    }
  }
  benchmark::DoNotOptimize(Found);
  State.SetItemsProcessed(State.iterations() * MRUItems * Typed.size());
}

BENCHMARK(BM_TreeAttachSortWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorAttachSortWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MRUFilterPerKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPrefixLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication App(argc, argv);
  benchmark::Initialize(&argc, argv);
  TRatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const double Tree = Reporter.Time("BM_TreeAttachSortWalk"), Vec = Reporter.Time("BM_VectorAttachSortWalk");
  // Both times are needed for a ratio; if a filter left one of the pair out, the line is not
  // printed.
  if (Tree > 0 && Vec > 0)
    std::printf("TTreeListEh / std::vector, 1,000,000 nodes attached, sorted and walked: %.2f\n", Tree / Vec);
  const double MRU = Reporter.Time("BM_MRUFilterPerKeystroke"), Loop = Reporter.Time("BM_PlainPrefixLoop");
  if (MRU > 0 && Loop > 0)
    std::printf("TMRUListEh filter / plain prefix loop, %d items, %lld keystrokes: %.2f\n", MRUItems,
                static_cast<long long>(Typed.size()), MRU / Loop);
  benchmark::Shutdown();
  return 0;
}
