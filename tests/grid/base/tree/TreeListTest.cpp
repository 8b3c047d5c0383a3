// The generic tree: its edge cases, and random sequences of operations checked step by step against a
// plain reference model.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "grid/base/MemTreeEh.h"
#include "tests/common/TestTools.h"

namespace {

// An empty result means that F raised nothing, which the tests below use to check operations that
// must succeed.
String ExceptionText(const std::function<void()>& F) { return TestTools::MessageOf(F); }

// Lists the texts in walking order, a parent before its children. The root is left out, and nodes
// below collapsed parents are included.
std::vector<String> WalkTexts(TTreeListEh& T) {
  std::vector<String> R;
  for (TBaseTreeNodeEh* N = T.GetFirst(); N; N = T.GetNext(N)) R.push_back(N->Text());
  return R;
}

// A node class of a deriving tree: the tree must create it through its metaclass.
class TTaggedNode : public TBaseTreeNodeEh {
  DECLARE_CLASS(TTaggedNode, TBaseTreeNodeEh)
 public:
  // The value is set by this class's own construction, so reading 42 back proves that the tree did
  // not create a plain base node.
  Integer Tag = 42;
};
IMPLEMENT_CLASS(TTaggedNode, TBaseTreeNodeEh)

TEST(TreeList, AttachModesPlaceNodesAndKeepIndexes) {
  TTreeListEh T(TBaseTreeNodeEh::StaticClass());
  // A null parent stands for the root, whose children have level 1; indexes start at 0.
  TBaseTreeNodeEh* A = T.AddChild("A", nullptr, nullptr);
  TBaseTreeNodeEh* B = T.AddChild("B", nullptr, nullptr);
  EXPECT_EQ(A->Level(), 1);
  EXPECT_EQ(B->Index(), 1);

  // The root takes only the child modes.
  TBaseTreeNodeEh* X = T.CreateNode("X", nullptr);
  // As the root has no siblings, this call does nothing: X stays without a parent and keeps the
  // index -1 of an unattached node.
  T.AttachNode(X, T.Root(), naAddEh, true);
  EXPECT_EQ(X->Parent(), nullptr);
  EXPECT_EQ(X->Index(), -1);
  T.AttachNode(X, T.Root(), naAddChildEh, true);
  EXPECT_EQ(X->Parent(), T.Root());

  struct Case {
    TNodeAttachModeEh Mode;
    const char* Dest;
    std::vector<String> Order;
  };
  // Each case starts from A, B, X and attaches N relative to Dest. naAddEh and naAddFirstEh use
  // Dest only to find the sibling list and go to its end or start; naInsertEh and naAddAfterEh go
  // directly before or after Dest.
  const Case Cases[] = {
      {naAddEh, "A", {"A", "B", "X", "N"}},      {naAddFirstEh, "B", {"N", "A", "B", "X"}},
      {naInsertEh, "B", {"A", "N", "B", "X"}},   {naAddAfterEh, "A", {"A", "N", "B", "X"}},
      {naAddAfterEh, "X", {"A", "B", "X", "N"}},  // after the last child: appended
  };
  for (const Case& C : Cases) {
    TBaseTreeNodeEh* Dest = nullptr;
    for (TBaseTreeNodeEh* N = T.GetFirst(); N; N = T.GetNext(N))
      if (N->Text() == C.Dest) Dest = N;
    TBaseTreeNodeEh* N = T.CreateNode("N", nullptr);
    T.AttachNode(N, Dest, C.Mode, true);
    EXPECT_EQ(WalkTexts(T), C.Order) << "mode " << int(C.Mode);
    EXPECT_EQ(CheckTreeListConsistencyEh(&T), String());
    // Takes N out again, so that the next case finds the same three nodes.
    T.DeleteNode(N, true);
  }
}

TEST(TreeList, MoveRefusesLoopsAndCarriesLevels) {
  TTreeListEh T(TBaseTreeNodeEh::StaticClass());
  TBaseTreeNodeEh* A = T.AddChild("A", nullptr, nullptr);
  TBaseTreeNodeEh* A1 = T.AddChild("A1", A, nullptr);
  TBaseTreeNodeEh* A11 = T.AddChild("A11", A1, nullptr);
  TBaseTreeNodeEh* B = T.AddChild("B", nullptr, nullptr);
  const auto Before = WalkTexts(T);
  // A cannot go below its own descendant. The next line shows that placing a node beside itself
  // counts as a loop too.
  EXPECT_EQ(ExceptionText([&] { T.MoveTo(A, A11, naAddChildEh, true); }), "Reference-loop found");
  EXPECT_EQ(ExceptionText([&] { T.MoveTo(A, A, naAddEh, true); }), "Reference-loop found");
  // A refused move must leave the order and the links as they were.
  EXPECT_EQ(WalkTexts(T), Before);
  EXPECT_EQ(CheckTreeListConsistencyEh(&T), String());

  // A11 goes along with its parent: A1 is at level 2 under B, so A11 is at 3.
  T.MoveTo(A1, B, naAddChildEh, true);
  EXPECT_EQ(A1->Parent(), B);
  EXPECT_EQ(A11->Level(), 3);
  EXPECT_FALSE(A->HasChildren());
  // Now A1 rises to level 1 and its child must follow to 2; levels are updated for the whole
  // subtree.
  T.MoveTo(A1, T.Root(), naAddChildFirstEh, true);
  EXPECT_EQ(A1->Level(), 1);
  EXPECT_EQ(A11->Level(), 2);
  EXPECT_EQ(WalkTexts(T), (std::vector<String>{"A1", "A11", "A", "B"}));
  EXPECT_EQ(CheckTreeListConsistencyEh(&T), String());
}

TEST(TreeList, MaxLevelIsRefusedBeforeTheNodeIsLinked) {
  TTreeListEh T(TBaseTreeNodeEh::StaticClass());
  EXPECT_EQ(T.MaxLevel(), 1000);
  TBaseTreeNodeEh* P = nullptr;
  // Builds one chain in which each node is the parent of the next, so the last one sits exactly at
  // the limit.
  for (Integer L = 1; L <= 1000; ++L) P = T.AddChild(IntToStr(L), P, nullptr);
  EXPECT_EQ(P->Level(), 1000);
  TBaseTreeNodeEh* Deep = T.CreateNode("1001", nullptr);
  const String Msg = ExceptionText([&] { T.AttachNode(Deep, P, naAddChildEh, true); });
  EXPECT_EQ(Msg, "TBaseTreeNodeEh.SetLevel: Max level exceed - 1000");
  // The limit has to be checked before linking: neither the node nor its intended parent may show
  // a trace of the attempt.
  EXPECT_EQ(Deep->Parent(), nullptr);
  EXPECT_EQ(P->Count(), 0);
  EXPECT_FALSE(P->HasChildren());
  EXPECT_EQ(CheckTreeListConsistencyEh(&T), String());
  // Never linked, so the test frees it itself.
  delete Deep;

  // A subtree that would pass the limit when moved stays where it was.
  TTreeListEh S(TBaseTreeNodeEh::StaticClass());
  S.SetMaxLevel(3);
  TBaseTreeNodeEh* A = S.AddChild("A", nullptr, nullptr);
  TBaseTreeNodeEh* A1 = S.AddChild("A1", A, nullptr);
  TBaseTreeNodeEh* B = S.AddChild("B", nullptr, nullptr);
  TBaseTreeNodeEh* B1 = S.AddChild("B1", B, nullptr);
  // A would land at level 3, which is allowed, but its child A1 at 4. The depth of the moved
  // subtree has to be counted, not only its top node.
  EXPECT_EQ(ExceptionText([&] { S.MoveTo(A, B1, naAddChildEh, true); }),
            "TBaseTreeNodeEh.SetLevel: Max level exceed - 3");
  EXPECT_EQ(A1->Level(), 2);
  EXPECT_EQ(WalkTexts(S), (std::vector<String>{"A", "A1", "B", "B1"}));
  EXPECT_EQ(CheckTreeListConsistencyEh(&S), String());

  // The subtree's depth counts its deepest branch even when that branch is a chain of only children met after
  // a shallower sibling: M holds P-P1-P2-P3 (four levels) and Q-Q1-Q2 (three).
  TTreeListEh U(TBaseTreeNodeEh::StaticClass());
  U.SetMaxLevel(5);
  TBaseTreeNodeEh* M = U.AddChild("M", nullptr, nullptr);
  TBaseTreeNodeEh* Chain = U.AddChild("P", M, nullptr);
  // Inside these two loops T is the text of the new node and not the tree declared above.
  for (const char* T : {"P1", "P2", "P3"}) Chain = U.AddChild(T, Chain, nullptr);
  TBaseTreeNodeEh* Short = U.AddChild("Q", M, nullptr);
  for (const char* T : {"Q1", "Q2"}) Short = U.AddChild(T, Short, nullptr);
  TBaseTreeNodeEh* Host = U.AddChild("H", nullptr, nullptr);
  // Under H the node M would be at level 2, so P3 would reach 6 and break the limit of 5. The
  // branch ending in Q2 would reach just 5, so a depth taken from that branch alone would let the
  // move through.
  EXPECT_EQ(ExceptionText([&] { U.MoveTo(M, Host, naAddChildEh, true); }),
            "TBaseTreeNodeEh.SetLevel: Max level exceed - 5");
  EXPECT_EQ(M->Parent(), U.Root());
  EXPECT_EQ(Chain->Level(), 5);
  EXPECT_EQ(CheckTreeListConsistencyEh(&U), String());
}

TEST(TreeList, NodesOfAnotherTreeAreRefused) {
  TTreeListEh T1(TBaseTreeNodeEh::StaticClass()), T2(TBaseTreeNodeEh::StaticClass());
  TBaseTreeNodeEh* A = T1.AddChild("A", nullptr, nullptr);
  TBaseTreeNodeEh* Foreign = T2.CreateNode("F", nullptr);
  // A node belongs to the tree that created it, even before it is attached. AttachNode and a
  // direct Add must both refuse it.
  EXPECT_EQ(ExceptionText([&] { T1.AttachNode(Foreign, A, naAddChildEh, true); }),
            "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners");
  EXPECT_EQ(ExceptionText([&] { A->Add(Foreign); }), "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners");
  EXPECT_EQ(A->Count(), 0);
  EXPECT_EQ(Foreign->Parent(), nullptr);
  // Foreign was not linked anywhere, so neither tree would free it.
  delete Foreign;
}

TEST(TreeList, VisibleChildrenAndExpansion) {
  TTreeListEh T(TTaggedNode::StaticClass());
  TBaseTreeNodeEh* P = T.AddChild("P", nullptr, nullptr);
  EXPECT_EQ(static_cast<TTaggedNode*>(P)->Tag, 42);
  TBaseTreeNodeEh* C[3];
  for (int I = 0; I < 3; ++I) C[I] = T.AddChild(IntToStr(I), P, nullptr);
  EXPECT_EQ(P->VisibleCount(), 3);
  // Hiding a child closes the gap in the visible numbering: C[2] keeps its index 2 but gets the
  // visible index 1, and sibling steps pass over C[1].
  C[1]->SetVisible(false);
  EXPECT_EQ(P->VisibleCount(), 2);
  EXPECT_EQ(C[0]->VisibleIndex(), 0);
  EXPECT_EQ(C[2]->VisibleIndex(), 1);
  EXPECT_EQ(T.GetNextVisibleSibling(C[0]), C[2]);
  EXPECT_EQ(T.GetPrevVisibleSibling(C[2]), C[0]);
  C[1]->SetVisible(true);
  EXPECT_EQ(P->VisibleCount(), 3);

  // Gives C[0] a child, so that two nodes, P and C[0], can be expanded.
  TBaseTreeNodeEh* G = T.AddChild("G", C[0], nullptr);
  int Changed = 0;
  T.OnExpandedChanged = [&](TBaseTreeNodeEh*) { ++Changed; };
  // A null node starts at the root, and true carries the call down through the tree. The root
  // itself does not become expanded.
  T.Expand(nullptr, true);
  EXPECT_FALSE(T.Root()->Expanded());
  EXPECT_TRUE(P->Expanded());
  EXPECT_TRUE(C[0]->Expanded());
  EXPECT_FALSE(G->Expanded());  // a leaf stays as it was
  EXPECT_FALSE(C[1]->Expanded());
  // One report for each node whose state really changed, P and C[0]; leaves report nothing.
  EXPECT_EQ(Changed, 2);
  T.Collapse(nullptr, true);
  EXPECT_FALSE(P->Expanded());
  EXPECT_FALSE(C[0]->Expanded());

  // A veto leaves Expanded unchanged and nothing is reported.
  Changed = 0;
  // Returning false refuses the change.
  T.OnExpandedChanging = [](TBaseTreeNodeEh*) { return false; };
  P->SetExpanded(true);
  EXPECT_FALSE(P->Expanded());
  EXPECT_EQ(Changed, 0);
}

// A node's text, user object and list of shown children share one block made on demand: setting or clearing
// one of them keeps the others, in any order; a renewed node keeps none of them.
TEST(TreeList, TextDataAndShownChildrenKeepEachOther) {
  // Only the addresses of these two objects matter. They are declared before the tree and so
  // outlive it.
  TObject A, B;
  struct TStep {
    const char* What;
    std::function<void(TBaseTreeNodeEh*)> Do;
    const char* Text;
    TObject* Data;
  };
  // The steps build on each other and their order matters: each row holds the full expected state
  // after its step, including the part that the step did not touch.
  const std::vector<TStep> Steps = {
      {"data first", [&](TBaseTreeNodeEh* N) { N->SetData(&A); }, "", &A},
      {"then a text", [&](TBaseTreeNodeEh* N) { N->SetText("Петров А.В. 1234"); }, "Петров А.В. 1234", &A},
      {"other data", [&](TBaseTreeNodeEh* N) { N->SetData(&B); }, "Петров А.В. 1234", &B},
      {"text emptied", [&](TBaseTreeNodeEh* N) { N->SetText(String()); }, "", &B},
      {"a text again", [&](TBaseTreeNodeEh* N) { N->SetText("иванова е.н."); }, "иванова е.н.", &B},
      {"data cleared", [&](TBaseTreeNodeEh* N) { N->SetData(nullptr); }, "иванова е.н.", nullptr},
      {"data again", [&](TBaseTreeNodeEh* N) { N->SetData(&A); }, "иванова е.н.", &A},
  };
  TTreeListEh T(TBaseTreeNodeEh::StaticClass());
  TBaseTreeNodeEh* P = T.AddChild(String(), nullptr, nullptr);
  EXPECT_EQ(P->Text(), String());
  EXPECT_EQ(P->Data(), nullptr);
  TBaseTreeNodeEh* C[3];
  for (int I = 0; I < 3; ++I) C[I] = T.AddChild(IntToStr(I), P, nullptr);
  C[1]->SetVisible(false);
  ASSERT_EQ(P->VisibleCount(), 2);  // the list of shown children is kept from here on
  for (const TStep& S : Steps) {
    SCOPED_TRACE(S.What);
    S.Do(P);
    EXPECT_EQ(P->Text(), String(S.Text));
    EXPECT_EQ(P->Data(), S.Data);
    EXPECT_EQ(P->VisibleCount(), 2);
    // C[1] is hidden, so the second shown child is C[2].
    EXPECT_EQ(P->VisibleItems(1), C[2]);
  }
  // Shown again, hidden again: the list is made anew in the same block.
  C[1]->SetVisible(true);
  EXPECT_EQ(P->VisibleCount(), 3);
  C[0]->SetVisible(false);
  // With C[0] hidden instead, C[1] takes the first visible place; a list left over from before
  // would still start with C[0].
  EXPECT_EQ(P->VisibleItems(0), C[1]);
  EXPECT_EQ(P->Text(), String("иванова е.н."));
  EXPECT_EQ(P->Data(), &A);

  // A node taken out and renewed carries what it is given, and nothing from before.
  TBaseTreeNodeEh* R = C[2];
  // The node is taken out before it is renewed, and from here on the test has to free it.
  T.DetachNode(R, true);
  R->SetData(&B);
  // The null data given here must replace the object set just before, and the empty text below
  // must replace "Сидоров" in the same way.
  T.RenewNode(R, String(), nullptr);
  EXPECT_EQ(R->Text(), String());
  EXPECT_EQ(R->Data(), nullptr);
  R->SetText("Сидоров");
  T.RenewNode(R, String(), &A);
  EXPECT_EQ(R->Text(), String());
  EXPECT_EQ(R->Data(), &A);
  T.RenewNode(R, "Кузнецов", nullptr);
  EXPECT_EQ(R->Text(), String("Кузнецов"));
  EXPECT_EQ(R->Data(), nullptr);
  delete R;
}

// Many new children linked in front at once (a rebuild's records before a group's footers): order, indexes, parent,
// level and the visible children as single links would leave them; a node of another tree refused beforehand.
TEST(TreeList, ChildrenInsertedFirstInOneStep) {
  // Runs once with all children shown and once with a hidden one, because visible counts and
  // sibling steps must come out right in both states.
  for (const bool HiddenSibling : {false, true}) {
    SCOPED_TRACE(HiddenSibling ? "a hidden child before" : "all visible");
    TTreeListEh T(TBaseTreeNodeEh::StaticClass()), Other(TBaseTreeNodeEh::StaticClass());
    TBaseTreeNodeEh* P = T.AddChild("P", nullptr, nullptr);
    TBaseTreeNodeEh* X = T.AddChild("X", P, nullptr);
    TBaseTreeNodeEh* Y = T.AddChild("Y", P, nullptr);
    if (HiddenSibling) Y->SetVisible(false);
    TBaseTreeNodeEh* Own = T.CreateNode("o", nullptr);
    TBaseTreeNodeEh* Foreign = Other.CreateNode("F", nullptr);
    // The foreign node stands second on purpose: the whole list must be checked before the first
    // node is linked, or Own would already have a parent.
    EXPECT_EQ(ExceptionText([&] { P->InsertChildrenFirst({Own, Foreign}); }),
              "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners");
    EXPECT_EQ(P->Count(), 2);
    EXPECT_EQ(Own->Parent(), nullptr);
    delete Own;
    delete Foreign;
    TBaseTreeNodeEh* A = T.CreateNode("a", nullptr);
    TBaseTreeNodeEh* B = T.CreateNode("b", nullptr);
    // The list keeps its order at the front, a before b, and the old children move up by two: X
    // goes from 0 to 2.
    P->InsertChildrenFirst({A, B});
    EXPECT_EQ(WalkTexts(T), (std::vector<String>{"P", "a", "b", "X", "Y"}));
    EXPECT_EQ(A->Index(), 0);
    EXPECT_EQ(B->Index(), 1);
    EXPECT_EQ(X->Index(), 2);
    EXPECT_EQ(Y->Index(), 3);
    EXPECT_EQ(B->Parent(), P);
    EXPECT_EQ(B->Level(), 2);
    // Four children, less the hidden Y where there is one.
    EXPECT_EQ(P->VisibleCount(), HiddenSibling ? 3 : 4);
    EXPECT_EQ(T.GetNextVisibleSibling(B), X);
    EXPECT_EQ(T.GetNextVisibleSibling(X), HiddenSibling ? nullptr : Y);
    // A single delete after the joint insert shows that indexes and the visible list remain
    // usable.
    T.DeleteNode(A, true);
    EXPECT_EQ(B->Index(), 0);
    EXPECT_EQ(P->VisibleCount(), HiddenSibling ? 2 : 3);
  }
}

TEST(TreeList, WalkingAndSorting) {
  TTreeListEh T(TBaseTreeNodeEh::StaticClass());
  // In an empty tree the step from the root gives the root again and not null, so a loop must
  // start from GetFirst.
  EXPECT_EQ(T.GetNext(T.Root()), T.Root());
  EXPECT_EQ(T.GetNext(nullptr), nullptr);
  TBaseTreeNodeEh* A = T.AddChild("A", nullptr, nullptr);
  TBaseTreeNodeEh* B = T.AddChild("B", nullptr, nullptr);
  TBaseTreeNodeEh* C = T.AddChild("C", nullptr, nullptr);
  T.AddChild("A1", A, nullptr);
  TBaseTreeNodeEh* A2 = T.AddChild("A2", A, nullptr);
  EXPECT_EQ(WalkTexts(T), (std::vector<String>{"A", "A1", "A2", "B", "C"}));
  // The node before B is not its sibling A but the last node below A.
  EXPECT_EQ(T.GetPrevious(B), A2);
  // The backward walk ends before the root and does not return it.
  EXPECT_EQ(T.GetPrevious(A), nullptr);
  EXPECT_EQ(T.GetLastDescendant(nullptr), C);
  // No node here carries data, so a search for null finds the first node of the walk.
  EXPECT_EQ(T.FindNodeByData(nullptr, nullptr), A);

  // All equal: the classic exchange of first and last reverses three children.
  T.SortData([](TBaseTreeNodeEh*, TBaseTreeNodeEh*, TObject*) { return 0; }, nullptr, false);
  // Without recursion only the top level is reordered; A1 and A2 keep their order and travel with
  // A.
  EXPECT_EQ(WalkTexts(T), (std::vector<String>{"C", "B", "A", "A1", "A2"}));
  // The negated comparison sorts downwards, and true reaches the children, so A2 comes before A1.
  T.SortData([](TBaseTreeNodeEh* X, TBaseTreeNodeEh* Y, TObject*) { return -CompareStr(X->Text(), Y->Text()); },
             nullptr, true);
  EXPECT_EQ(WalkTexts(T), (std::vector<String>{"C", "B", "A", "A2", "A1"}));
  EXPECT_EQ(CheckTreeListConsistencyEh(&T), String());
}

TEST(TreeList, DetachingTwiceOrByAStaleIndexLeavesTheSiblingsAlone) {
  TTreeListEh T(TBaseTreeNodeEh::StaticClass());
  TBaseTreeNodeEh* A = T.AddChild("A", nullptr, nullptr);
  TBaseTreeNodeEh* B = T.AddChild("B", nullptr, nullptr);
  T.AddChild("C", nullptr, nullptr);
  // With false the remaining siblings are not renumbered: B still says 1 although it is now first.
  T.DetachNode(A, false);  // B and C keep stale indexes
  T.DetachNode(A, false);
  // B's index 1 now points at C. Removing by that index without checking the node there would take
  // out the wrong sibling.
  T.DetachNode(B, true);
  EXPECT_EQ(WalkTexts(T), (std::vector<String>{"C"}));
  EXPECT_EQ(CheckTreeListConsistencyEh(&T), String());
  // A null destination means the root, as it does for a null parent in AddChild.
  T.AttachNode(A, nullptr, naAddChildFirstEh, true);
  EXPECT_EQ(ExceptionText([&] { T.AttachNode(A, nullptr, naAddChildEh, true); }),
            "TTreeListEh.AttachNode: the node is already attached");
  EXPECT_EQ(WalkTexts(T), (std::vector<String>{"A", "C"}));
  T.DeleteNode(B, true);  // a detached node is freed without touching the tree
  EXPECT_EQ(CheckTreeListConsistencyEh(&T), String());
}

// ---- random operations against a reference model ---------------------------------------------------------

struct TModelNode {
  // Counterpart in the tree under test; the fields below hold the state it is expected to have.
  TBaseTreeNodeEh* Real = nullptr;
  // Null while the node is detached, and for the model's root.
  TModelNode* Parent = nullptr;
  // Order matters: a position in this list is the expected Index.
  std::vector<TModelNode*> Kids;
  bool Visible = true;
  bool Expanded = false;
};

// Runs one seeded sequence in which each step does the same operation on the real tree and on a
// simple model, then compares the two completely. The model recomputes levels, depths and
// positions by plain walks and stores none of them, so it cannot share a bookkeeping mistake with
// the tree. A node in use is either reachable from Root or belongs to a subtree whose top is in
// Detached.
class TTreeModelRun {
 public:
  TTreeModelRun(unsigned Seed, Integer MaxLevel) : Rng(Seed), T(TBaseTreeNodeEh::StaticClass()) {
    T.SetMaxLevel(MaxLevel);
    // The model's root stands for the real one, so it can serve as a destination like other nodes.
    Root.Real = T.Root();
    ByReal[T.Root()] = &Root;
  }
  ~TTreeModelRun() {
    // The tree does not reach detached nodes. They are freed here because T still exists while the
    // destructor body runs.
    for (TModelNode* D : Detached) T.DeleteNode(D->Real, true);
  }

  void Step(int StepNo) {
    // Adding, moving and changing the expansion get two of the ten numbers each, the other
    // operations one. Numbers 8 and 9 fall to the default branch.
    const int Op = Pick(10);
    // Added to the failure messages, so that a failing step can be found again with its seed.
    Where = "step " + std::to_string(StepNo) + " op " + std::to_string(Op);
    switch (Op) {
      case 0:
      case 1:
        AddChild();
        break;
      case 2:
        Attach();
        break;
      case 3:
      case 4:
        Move();
        break;
      case 5:
        Detach();
        break;
      case 6:
        Delete();
        break;
      case 7:
        ToggleVisible();
        break;
      default:
        ToggleExpanded();
        break;
    }
    Check();
  }

 private:
  // Gives 0 to N - 1. N must not be 0, so callers test for an empty list first.
  int Pick(int N) { return int(Rng() % unsigned(N)); }
  // A snapshot in walking order, without the root, that stays usable when the tree is changed
  // afterwards.
  std::vector<TModelNode*> Attached() {
    std::vector<TModelNode*> R;
    Preorder(&Root, [&](TModelNode* N) { R.push_back(N); });
    return R;
  }
  // With the root allowed, it is taken about once in five, or whenever the tree is empty. Without
  // it, an empty tree gives null, which callers must handle.
  TModelNode* AnyAttached(bool WithRoot) {
    auto A = Attached();
    if (A.empty()) return WithRoot ? &Root : nullptr;
    if (WithRoot && Pick(5) == 0) return &Root;
    return A[size_t(Pick(int(A.size())))];
  }
  // Visits the nodes below From, not From itself, each before its children. F must not change the
  // child lists while they are being walked.
  void Preorder(TModelNode* From, const std::function<void(TModelNode*)>& F) {
    for (TModelNode* K : From->Kids) {
      F(K);
      Preorder(K, F);
    }
  }
  // Counts the steps up to the root, so the root has 0 and its children 1. N must be attached: for
  // a detached node the walk would run into a null parent.
  Integer Level(TModelNode* N) {
    Integer L = 0;
    for (; N != &Root; N = N->Parent) ++L;
    return L;
  }
  // Number of levels below N: 0 for a leaf, 2 for a node with a grandchild and nothing deeper.
  Integer Depth(TModelNode* N) {
    Integer D = 0;
    for (TModelNode* K : N->Kids) D = std::max(D, 1 + Depth(K));
    return D;
  }
  // N counts as being under itself, which makes moving a node beside itself a loop, as the tree
  // sees it.
  bool Under(TModelNode* N, TModelNode* Anc) {
    for (; N && N != &Root; N = N->Parent)
      if (N == Anc) return true;
    return false;
  }
  // N must have a parent.
  size_t Pos(TModelNode* N) {
    auto& K = N->Parent->Kids;
    return size_t(std::find(K.begin(), K.end(), N) - K.begin());
  }
  TModelNode* NewModelNode() {
    Nodes.push_back(std::make_unique<TModelNode>());
    TModelNode* M = Nodes.back().get();
    // Nodes does not shrink, even when a node is deleted, so the number gives each node its own
    // text.
    M->Real = T.CreateNode("n" + IntToStr(Integer(Nodes.size())), nullptr);
    ByReal[M->Real] = M;
    return M;
  }

  // Where a node lands for Mode and Destination; false when the tree does nothing.
  bool Target(TModelNode* Dest, TNodeAttachModeEh Mode, TModelNode*& Parent, size_t& At) {
    const bool ChildMode = Mode == naAddChildEh || Mode == naAddChildFirstEh;
    if (Dest == &Root && !ChildMode) return false;
    Parent = ChildMode ? Dest : Dest->Parent;
    // Positions refer to the child list as it is now. For children A, B, C and the destination B,
    // inserting gives 1 and adding after gives 2.
    switch (Mode) {
      case naAddEh:
      case naAddChildEh:
        At = Parent->Kids.size();
        break;
      case naAddFirstEh:
      case naAddChildFirstEh:
        At = 0;
        break;
      case naInsertEh:
        At = Pos(Dest);
        break;
      case naAddAfterEh:
        At = Pos(Dest) + 1;
        break;
    }
    return true;
  }

  void Link(TModelNode* N, TModelNode* Parent, size_t At) {
    N->Parent = Parent;
    // At may equal the number of children, which appends.
    Parent->Kids.insert(Parent->Kids.begin() + long(At), N);
  }
  void Unlink(TModelNode* N) {
    auto& K = N->Parent->Kids;
    // The position is looked up through the parent, so the parent may be cleared only afterwards.
    // N keeps its own Kids, and the subtree stays whole.
    K.erase(K.begin() + long(Pos(N)));
    N->Parent = nullptr;
  }

  // Runs Op and compares its refusal with the expected one (empty: none).
  void Expect(const String& Refusal, const std::function<void()>& Op) {
    EXPECT_EQ(ExceptionText(Op), Refusal) << Where;
  }

  String LevelRefusal(TModelNode* N, TModelNode* Parent) {
    // The deepest node decides: with a limit of 3, a parent at level 1 and a subtree with two
    // levels below its top, 1 + 1 + 2 = 4 is refused. A null N stands for a new leaf.
    if (Level(Parent) + 1 + (N ? Depth(N) : 0) > T.MaxLevel())
      return "TBaseTreeNodeEh.SetLevel: Max level exceed - " + IntToStr(T.MaxLevel());
    return String();
  }

  void AddChild() {
    TModelNode* P = AnyAttached(true);
    // At the limit the call must raise, and the model is left as it was.
    if (Level(P) + 1 > T.MaxLevel()) {
      Expect(LevelRefusal(nullptr, P), [&] { T.AddChild("x", P->Real, nullptr); });
      return;
    }
    Nodes.push_back(std::make_unique<TModelNode>());
    TModelNode* M = Nodes.back().get();
    M->Real = T.AddChild("n" + IntToStr(Integer(Nodes.size())), P->Real, nullptr);
    ByReal[M->Real] = M;
    Link(M, P, P->Kids.size());
  }

  void Attach() {
    TModelNode* N;
    // Half of the time a detached node is used again, if there is one. It may bring a subtree
    // along, which a new node cannot.
    if (!Detached.empty() && Pick(2) == 0) {
      const size_t I = size_t(Pick(int(Detached.size())));
      N = Detached[I];
      Detached.erase(Detached.begin() + long(I));
    } else {
      N = NewModelNode();
    }
    TModelNode* Dest = AnyAttached(true);
    const auto Mode = TNodeAttachModeEh(Pick(6));
    TModelNode* Parent = nullptr;
    size_t At = 0;
    // Beside the root the tree does nothing, so the node goes back to the detached ones.
    if (!Target(Dest, Mode, Parent, At)) {
      T.AttachNode(N->Real, Dest->Real, Mode, true);
      Detached.push_back(N);
      return;
    }
    // Worked out before the call, so the expectation comes from the state that the tree will
    // judge.
    const String Refusal = LevelRefusal(N, Parent);
    Expect(Refusal, [&] { T.AttachNode(N->Real, Dest->Real, Mode, true); });
    if (Refusal.isEmpty())
      Link(N, Parent, At);
    else
      Detached.push_back(N);
  }

  void Move() {
    TModelNode* N = AnyAttached(false);
    if (!N) return;
    TModelNode* Dest = AnyAttached(true);
    const auto Mode = TNodeAttachModeEh(Pick(6));
    const bool ChildMode = Mode == naAddChildEh || Mode == naAddChildFirstEh;
    if (Dest == &Root && !ChildMode) {
      T.MoveTo(N->Real, Dest->Real, Mode, true);
      return;
    }
    // Tested before the level: when a move breaks both rules, the loop is the refusal expected.
    if (Under(Dest, N)) {
      Expect("Reference-loop found", [&] { T.MoveTo(N->Real, Dest->Real, Mode, true); });
      return;
    }
    // The new parent is enough for the level check. It lies outside N's subtree here, so its level
    // does not depend on N.
    TModelNode* Parent0 = ChildMode ? Dest : Dest->Parent;
    const String Refusal = LevelRefusal(N, Parent0);
    if (!Refusal.isEmpty()) {
      Expect(Refusal, [&] { T.MoveTo(N->Real, Dest->Real, Mode, true); });
      return;
    }
    Expect(String(), [&] { T.MoveTo(N->Real, Dest->Real, Mode, true); });
    // Unlinking comes before the position is worked out. Moving A after B in A, B, C: without A, B
    // is at 0 and A goes to 1, giving B, A, C. Counted before, the position would be 2 and give B,
    // C, A.
    Unlink(N);
    TModelNode* Parent = nullptr;
    size_t At = 0;
    Target(Dest, Mode, Parent, At);
    Link(N, Parent, At);
  }

  void Detach() {
    TModelNode* N = AnyAttached(false);
    if (!N) return;
    T.DetachNode(N->Real, true);
    Unlink(N);
    // Only the top is recorded; its descendants stay linked below it and are attached or freed
    // with it.
    Detached.push_back(N);
  }

  void Delete() {
    TModelNode* N = AnyAttached(false);
    if (!N) return;
    // Covers the whole subtree, because the tree frees the descendants together with N.
    Preorder(N, [&](TModelNode* K) { ByReal.erase(K->Real); });
    ByReal.erase(N->Real);
    T.DeleteNode(N->Real, true);
    // The model nodes stay in Nodes but can no longer be reached from Root, so they are neither
    // picked nor compared again.
    Unlink(N);
  }

  void ToggleVisible() {
    TModelNode* N = AnyAttached(false);
    if (!N) return;
    N->Visible = !N->Visible;
    // Only the node's own flag changes; the flags of its children remain, in the tree as in the
    // model.
    N->Real->SetVisible(N->Visible);
  }

  void ToggleExpanded() {
    TModelNode* N = AnyAttached(true);
    const int How = Pick(4);
    if (How == 0) {
      T.Expand(N->Real, true);
      // A std::function because the lambda has to call itself by name.
      std::function<void(TModelNode*)> Ex = [&](TModelNode* M) {
        // Recursive expansion skips leaves, and the root's flag stays false. Hidden nodes are
        // expanded like shown ones.
        if (M->Kids.empty()) return;
        if (M != &Root) M->Expanded = true;
        for (TModelNode* K : M->Kids) Ex(K);
      };
      Ex(N);
    } else if (How == 1) {
      T.Collapse(N->Real, true);
      N->Expanded = false;
      // Unlike expansion, collapsing needs no exception for leaves: after it, the flag is false
      // throughout the subtree.
      Preorder(N, [](TModelNode* K) { K->Expanded = false; });
    } else if (N != &Root) {
      // A direct change of one node works on leaves too. If the root was picked, the step does
      // nothing.
      N->Expanded = !N->Expanded;
      N->Real->SetExpanded(N->Expanded);
    }
  }

  // A hidden node takes its whole subtree out of the list, whatever the flags below it say. A
  // collapsed node is listed itself, but its children are left out when ConsiderCollapsed is true.
  void Shown(TModelNode* From, bool ConsiderCollapsed, std::vector<TBaseTreeNodeEh*>& Out) {
    for (TModelNode* K : From->Kids) {
      if (!K->Visible) continue;
      Out.push_back(K->Real);
      if (K->Expanded || !ConsiderCollapsed) Shown(K, ConsiderCollapsed, Out);
    }
  }

  void Check() {
    // Comes first because the walks below follow the links that it verifies.
    ASSERT_EQ(CheckTreeListConsistencyEh(&T), String()) << Where;
    std::vector<TBaseTreeNodeEh*> Expected;
    Preorder(&Root, [&](TModelNode* N) { Expected.push_back(N->Real); });
    std::vector<TBaseTreeNodeEh*> Walk;
    for (TBaseTreeNodeEh* N = T.GetFirst(); N; N = T.GetNext(N)) {
      Walk.push_back(N);
      // Ends the loop if faulty links send the walk in a circle; the same kind of limit guards the
      // visible walks.
      ASSERT_LE(Walk.size(), Expected.size()) << Where;
    }
    ASSERT_EQ(Walk, Expected) << Where;
    std::vector<TBaseTreeNodeEh*> Back;
    // Walks backwards from the last node and is then reversed, so both directions are held against
    // one expected order.
    for (TBaseTreeNodeEh* N = T.GetLastDescendant(nullptr); N; N = T.GetPrevious(N)) Back.push_back(N);
    std::reverse(Back.begin(), Back.end());
    ASSERT_EQ(Back, Expected) << Where;

    for (TModelNode* M : Attached()) {
      TBaseTreeNodeEh* R = M->Real;
      ASSERT_EQ(R->Parent(), M->Parent->Real) << Where;
      ASSERT_EQ(R->Index(), Integer(Pos(M))) << Where;
      ASSERT_EQ(R->Level(), Level(M)) << Where;
      ASSERT_EQ(R->Visible(), M->Visible) << Where;
      ASSERT_EQ(R->Expanded(), M->Expanded) << Where;
      // Visible index and visible siblings.
      std::vector<TModelNode*> Vis;
      for (TModelNode* S : M->Parent->Kids)
        if (S->Visible) Vis.push_back(S);
      auto It = std::find(Vis.begin(), Vis.end(), M);
      if (It != Vis.end()) {
        // The visible index is compared only where at least one sibling is hidden.
        if (Vis.size() != M->Parent->Kids.size()) {
          ASSERT_EQ(R->VisibleIndex(), Integer(It - Vis.begin())) << Where;
        }
        TBaseTreeNodeEh* Next = It + 1 == Vis.end() ? nullptr : (*(It + 1))->Real;
        ASSERT_EQ(T.GetNextVisibleSibling(R), Next) << Where;
      }
    }

    // Once leaving out the children of collapsed nodes and once including them.
    for (bool CC : {true, false}) {
      std::vector<TBaseTreeNodeEh*> Want, Got;
      Shown(&Root, CC, Want);
      for (TBaseTreeNodeEh* N = T.GetFirstVisible(); N; N = T.GetNextVisible(N, CC)) {
        Got.push_back(N);
        ASSERT_LE(Got.size(), Want.size()) << Where;
      }
      ASSERT_EQ(Got, Want) << Where << " considering collapsed " << CC;
      // From a node that is not shown the walk goes on to shown nodes only, and ends.
      for (TModelNode* M : Attached()) {
        // Looks for the first attached node that is not shown. The break at the end of the loop
        // limits this check to one such start for each kind of walk.
        if (std::find(Want.begin(), Want.end(), M->Real) != Want.end()) continue;
        size_t Steps = 0;
        for (TBaseTreeNodeEh* N = T.GetNextVisible(M->Real, CC); N; N = T.GetNextVisible(N, CC)) {
          ASSERT_NE(std::find(Want.begin(), Want.end(), N), Want.end()) << Where;
          // A walk longer than the list of shown nodes must have repeated itself.
          ASSERT_LE(++Steps, Want.size()) << Where;
        }
        break;
      }
    }
  }

  std::mt19937 Rng;
  TTreeListEh T;
  TModelNode Root;
  // Owns the model nodes until the end of the run. Each has its own allocation, so the plain
  // pointers held elsewhere stay valid while the vector grows.
  std::vector<std::unique_ptr<TModelNode>> Nodes;
  // Tops of detached subtrees only, not the nodes below them.
  std::vector<TModelNode*> Detached;
  std::map<TBaseTreeNodeEh*, TModelNode*> ByReal;
  std::string Where;
};

TEST(TreeList, RandomOperationsFollowTheReferenceModel) {
  for (unsigned Seed : {1u, 7u, 2026u}) {
    // The limit of 3 makes refusals for the level common in one run, while 6 leaves the other two
    // room for deeper trees.
    TTreeModelRun Run(Seed, Seed == 7u ? 3 : 6);
    for (int I = 0; I < 1500; ++I) {
      Run.Step(I);
      // A failed ASSERT leaves only Check, not this loop. Without the return, further steps would
      // run on a tree that no longer matches the model.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
