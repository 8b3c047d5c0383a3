// A records view as a tree: parents by key in any loading order, reference loops refused, visibility from
// the filter, and a random sequence checked against plain parent links after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <tuple>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableDataEh.h"
#include "tests/common/TestTools.h"

namespace {

String ExceptionText(const std::function<void()>& F) { return TestTools::MessageOf(F); }

struct Tree {
  TMemTableDataEh Data{nullptr};
  TRecordsViewEh View{nullptr};
  explicit Tree(bool KeyIndex, bool FullBuildCheck = true) {
    Data.DataStruct()->BuildDataFieldForDef("ID", ftInteger, 0, 0);
    Data.DataStruct()->BuildDataFieldForDef("PARENT", ftInteger, 0, 0);
    Data.DataStruct()->BuildDataFieldForDef("NAME", ftString, 20, 0);
    if (KeyIndex) {
      TMTIndexEh* Ix = Data.RecordsList()->Indexes()->Add();
      Ix->SetFields("ID");
      Ix->SetUnical(true);
      Ix->SetActive(true);
    }
    View.SetMemTableData(&Data);
    View.MemoryTreeList()->FullBuildCheck = FullBuildCheck;
    View.SetTreeViewKeyFieldName("ID");
    View.SetTreeViewRefParentFieldName("PARENT");
    View.SetViewAsTreeList(true);
  }
  TMemoryRecordEh* Add(Integer Id, const Variant& Parent, const char* Name = "") {
    TMemoryRecordEh* R = Data.RecordsList()->NewRecord();
    R->SetDataValue(0, dvvValueEh, Id);
    R->SetDataValue(1, dvvValueEh, Parent);
    R->SetDataValue(2, dvvValueEh, String(Name));
    try {
      R->Post();
    } catch (...) {
      delete R;
      throw;
    }
    return R;
  }
  // "id(child,child(...))" in tree order.
  std::string Shape() {
    std::function<String(TMemRecViewEh*)> W = [&](TMemRecViewEh* N) {
      QStringList L;
      for (Integer I = 0; I < N->Count(); ++I) {
        TMemRecViewEh* C = N->Child(I);
        String S = VarToStr(C->Rec->Data()[0]);
        if (C->Count()) S += "(" + W(C) + ")";
        L << S;
      }
      return L.join(',');
    };
    return W(View.MemoryTreeList()->MemRoot()).toStdString();
  }
  std::string Rows() {
    QStringList L;
    for (Integer I = 0; I < View.Count(); ++I) L << VarToStr(View.Rec(I)->Data()[0]);
    return L.join(',').toStdString();
  }
};

TEST(MemTableTree, LoadingOrders) {
  struct Case {
    bool KeyIndex, FullBuildCheck;
    std::vector<std::pair<int, int>> Records;  // id, parent (0: none)
    const char* Shape;
  } Cases[] = {
      // Parent, child, grandchild, next child: found from the stack.
      {false, false, {{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}}, "1(2(3),4),5"},
      // Children before their parents: adopted only with the full check.
      {false, false, {{3, 2}, {2, 1}, {1, 0}}, "3,2,1"},
      {false, true, {{3, 2}, {2, 1}, {1, 0}}, "1(2(3))"},
      {true, true, {{4, 1}, {3, 2}, {2, 1}, {1, 0}, {5, 9}}, "1(4,2(3)),5"},
      // A reference to the record's own key hangs under the root.
      {true, true, {{1, 0}, {7, 7}}, "1,7"},
  };
  for (const Case& C : Cases) {
    Tree T(C.KeyIndex, C.FullBuildCheck);
    for (auto [Id, P] : C.Records) T.Add(Id, P ? Variant(P) : Null());
    EXPECT_EQ(T.Shape(), C.Shape);
    T.View.CheckConsistency();
    // Loaded as one change of the list (the tree is built from the whole list at once): the same tree.
    Tree B(C.KeyIndex, C.FullBuildCheck);
    B.Data.RecordsList()->BeginUpdate();
    for (auto [Id, P] : C.Records) B.Add(Id, P ? Variant(P) : Null());
    B.Data.RecordsList()->EndUpdate();
    EXPECT_EQ(B.Shape(), C.Shape);
    B.View.CheckConsistency();
  }
}

TEST(MemTableTree, DefaultNodeHasChildren) {
  for (bool WholeList : {false, true}) {
    Tree T(true);
    T.View.MemoryTreeList()->DefaultNodeHasChildren = true;
    if (WholeList) T.Data.RecordsList()->BeginUpdate();
    T.Add(1, Null());
    T.Add(2, 1);
    if (WholeList) T.Data.RecordsList()->EndUpdate();
    TMemoryTreeListEh* Tr = T.View.MemoryTreeList();
    // The leaf is marked as having children; the parent has them.
    EXPECT_TRUE(Tr->GetNode(T.Data.RecordsList()->Rec(1))->HasChildren());
    EXPECT_TRUE(Tr->GetNode(T.Data.RecordsList()->Rec(0))->HasChildren());
    T.View.CheckConsistency();
  }
  Tree Plain(true);
  Plain.Add(1, Null());
  EXPECT_FALSE(Plain.View.MemoryTreeList()->GetNode(Plain.Data.RecordsList()->Rec(0))->HasChildren());
}

TEST(MemTableTree, WholeListLoadEqualsRecordByRecord) {
  // 1,500 records in random order, each referring to a random other record (or none, or a missing one).
  std::mt19937 Rng(5);
  std::vector<std::pair<Integer, Variant>> Recs;
  for (Integer Id = 1; Id <= 1500; ++Id) {
    const unsigned R = Rng() % 10;
    Recs.emplace_back(Id, R == 0 ? Null() : R == 1 ? Variant(Integer(5000 + Id)) : Variant(Integer(1 + Rng() % unsigned(Id))));
  }
  std::shuffle(Recs.begin(), Recs.end(), Rng);
  for (bool KeyIndex : {true, false})
    for (bool Full : {true, false}) {
      SCOPED_TRACE(std::string(KeyIndex ? "index" : "no index") + (Full ? ", full check" : ""));
      Tree One(KeyIndex, Full), All(KeyIndex, Full);
      All.Data.RecordsList()->BeginUpdate();
      for (auto& [Id, P] : Recs) {
        // Parents refer to smaller ids, so no loops; the order of arrival is random.
        One.Add(Id, P);
        All.Add(Id, P);
      }
      All.Data.RecordsList()->EndUpdate();
      EXPECT_EQ(All.Shape(), One.Shape());
      All.View.CheckConsistency();
    }
}

TEST(MemTableTree, LoopsVisibilityAndDeletes) {
  Tree T(true);
  T.Add(1, Null(), "a");
  T.Add(2, 1, "b");
  T.Add(3, 2, "c");
  T.Add(4, 1, "d");
  // 1 under 3 would make 1 its own ancestor.
  TMemoryRecordEh* R1 = T.Data.RecordsList()->Rec(0);
  R1->Edit();
  R1->SetDataValue(1, dvvValueEh, 3);
  EXPECT_EQ(ExceptionText([&] { R1->Post(); }), "Reference-loop found");
  R1->Cancel();
  EXPECT_EQ(T.Shape(), "1(2(3),4)");
  // With the full check a new record whose ancestor refers to it closes a loop too.
  T.Data.RecordsList()->Rec(0)->Edit();
  T.Data.RecordsList()->Rec(0)->SetDataValue(1, dvvValueEh, 9);
  T.Data.RecordsList()->Rec(0)->Post();
  EXPECT_EQ(ExceptionText([&] { T.Add(9, 3); }), "Reference-loop found");
  EXPECT_EQ(T.Data.RecordsList()->Count(), 4);
  T.View.CheckConsistency();

  // A filter keeps the ancestors of passing records visible.
  T.View.OnFilterRecord = [](TMemoryRecordEh* R) { return VarToStr(R->Data()[2]) == "c"; };
  T.View.RefreshFilteredRecsList(true);
  EXPECT_EQ(T.Rows(), "1,2,3");
  T.View.CheckConsistency();
  T.View.OnFilterRecord = nullptr;
  T.View.RefreshFilteredRecsList(true);
  // Collapsing hides descendants from the rows but not from what aggregates count.
  T.View.MemoryTreeList()->Collapse(T.View.MemoryTreeList()->GetNode(T.Data.RecordsList()->Rec(1)), false);
  T.View.MemoryTreeList()->VisibleItemsBecomeObsolete();
  EXPECT_EQ(T.Rows(), "1,2,4");
  EXPECT_EQ(T.View.AccountableItemsCount(), 4);
  // Deleting 2 re-adds 3 by key: no record carries 2 any more, so 3 goes to the root.
  T.Data.RecordsList()->DeleteRecord(1);
  EXPECT_EQ(T.Shape(), "1(4),3");
  T.View.CheckConsistency();
  // A new 2 adopts it again.
  T.Add(2, 1);
  EXPECT_EQ(T.Shape(), "1(4,2(3))");
  T.View.CheckConsistency();
}

TEST(MemTableTree, RandomSequenceAgainstParentLinks) {
  // The third run sorts the siblings by name (the consistency check holds them to the view's order) and now
  // and then drops and restores the order.
  for (int Run = 0; Run < 3; ++Run) {
    const bool KeyIndex = Run != 1, Sorted = Run == 2;
    Tree T(KeyIndex);
    if (Sorted) T.View.SetSortOrder("NAME DESC");
    std::mt19937 Rng(KeyIndex ? 7 + Run : 11);
    auto Rand = [&](int N) { return int(Rng() % unsigned(N)); };
    TRecordsListEh* RL = T.Data.RecordsList();
    Integer NextId = 1;
    std::map<Integer, Variant> RefOfKey;  // the plain model: key -> parent reference
    auto Key = [](TMemoryRecordEh* R) { return R->Data()[0].AsInteger(); };
    // Would giving Self the reference Ref make Self its own ancestor?
    auto Loops = [&](Integer Self, const Variant& Ref, bool Adding) {
      if (VarIsNull(Ref) || Ref.AsInteger() == Self) return false;
      Variant R = Ref;
      for (int Guard = 0; Guard < 100000 && !VarIsNull(R); ++Guard) {
        auto It = RefOfKey.find(R.AsInteger());
        if (It == RefOfKey.end()) return false;
        if (It->first == Self) return true;
        if (Adding && !VarIsNull(It->second) && It->second.AsInteger() == Self) return true;
        if (!VarIsNull(It->second) && It->second.AsInteger() == It->first) return false;
        R = It->second;
      }
      return false;
    };
    auto RandRef = [&]() -> Variant {
      if (Rand(6) == 0) return Null();
      return Variant(Integer(1 + Rand(NextId + 3)));  // now and then a key that is not stored yet
    };
    const char* Names[] = {"a", "b", "c", "d"};
    const int Steps = KeyIndex ? 3000 : 1500;
    for (int Step = 0; Step < Steps; ++Step) {
      const int Op = Rand(100);
      if (Sorted && Step % 500 == 499) T.View.SetSortOrder(T.View.SortOrder().isEmpty() ? "NAME DESC" : "");
      if (Op < 45 || RL->Count() == 0) {
        const Integer Id = NextId++;
        const Variant Ref = RandRef();
        const bool Loop = Loops(Id, Ref, true);
        const String Err = ExceptionText([&] { T.Add(Id, Ref, Names[Rand(4)]); });
        ASSERT_EQ(Err, Loop ? String("Reference-loop found") : String()) << Step;
        if (!Loop) RefOfKey[Id] = Ref;
      } else if (Op < 75) {
        TMemoryRecordEh* R = RL->Rec(Rand(RL->Count()));
        const Variant Ref = RandRef();
        const bool Loop = Loops(Key(R), Ref, false);
        R->Edit();
        R->SetDataValue(1, dvvValueEh, Ref);
        if (Rand(2)) R->SetDataValue(2, dvvValueEh, String(Names[Rand(4)]));
        const String Err = ExceptionText([&] { R->Post(); });
        ASSERT_EQ(Err, Loop ? String("Reference-loop found") : String()) << Step;
        if (Loop)
          R->Cancel();
        else
          RefOfKey[Key(R)] = Ref;
      } else if (Op < 92) {
        const Integer Pos = Rand(RL->Count());
        RefOfKey.erase(Key(RL->Rec(Pos)));
        RL->DeleteRecord(Pos);
      } else {
        RL->Move(Rand(RL->Count()), Rand(RL->Count()));
      }
      T.View.CheckConsistency();
      RL->CheckConsistency();
      // Every node hangs under the record its reference names, or under the root.
      TMemoryTreeListEh* Tr = T.View.MemoryTreeList();
      for (Integer I = 0; I < RL->Count(); ++I) {
        TMemRecViewEh* N = Tr->GetNode(RL->Rec(I));
        ASSERT_TRUE(N) << Step;
        const Variant Ref = RefOfKey[Key(RL->Rec(I))];
        const bool HasParent = !VarIsNull(Ref) && Ref.AsInteger() != Key(RL->Rec(I)) && RefOfKey.count(Ref.AsInteger());
        if (HasParent) {
          ASSERT_NE(N->NodeParent(), Tr->MemRoot()) << Step;
          ASSERT_EQ(Key(N->NodeParent()->Rec), Ref.AsInteger()) << Step;
        } else {
          ASSERT_EQ(N->NodeParent(), Tr->MemRoot()) << Step;
        }
      }
      ASSERT_EQ(T.View.Count(), RL->Count()) << Step;
    }
  }
}

TEST(MemTableTree, SortOrderSortsEveryLevelAndNodesSortTheirChildren) {
  Tree T(true);
  // 1(5 c, 2 a, 4 b), 3 b, 6 a: loaded in storage order.
  for (auto [Id, Parent, Name] : std::vector<std::tuple<int, int, const char*>>{
           {1, 0, "z"}, {5, 1, "c"}, {2, 1, "a"}, {3, 0, "b"}, {4, 1, "b"}, {6, 0, "a"}})
    T.Add(Id, Parent ? Variant(Parent) : Null(), Name);
  EXPECT_EQ(T.Shape(), "1(5,2,4),3,6");

  // The view's parser turns the text into the object its comparer receives.
  std::vector<String> Parsed;
  T.View.OnParseOrderByStr = [&](const String& S) -> std::unique_ptr<TObject> {
    if (S.contains("bogus")) throw Exception("bad order");
    Parsed.push_back(S);
    return std::make_unique<TStringList>();
  };
  TObject* Seen = nullptr;
  T.View.OnCompareRecords = [&](TMemoryRecordEh* A, TMemoryRecordEh* B, TObject* P) {
    Seen = P;
    const Integer C = AnsiCompareStr(VarToStr(A->Data()[2]), VarToStr(B->Data()[2]));
    return C ? C : A->Index() - B->Index();
  };
  T.View.SetSortOrder("NAME");
  EXPECT_EQ(Parsed, std::vector<String>{"NAME"});
  EXPECT_EQ(Seen, T.View.OrderByList());
  EXPECT_EQ(T.Shape(), "6,3,1(2,4,5)");
  T.View.CheckConsistency();
  // A bad text raises before anything changes.
  EXPECT_EQ(ExceptionText([&] { T.View.SetSortOrder("bogus"); }), "bad order");
  EXPECT_EQ(T.View.SortOrder(), "NAME");

  // New and changed records take their sorted places among their siblings.
  T.Add(7, 1, "b");
  T.Add(8, Null(), "aa");
  EXPECT_EQ(T.Shape(), "6,8,3,1(2,4,7,5)");
  TMemoryRecordEh* R2 = T.Data.RecordsList()->Rec(2);
  R2->Edit();
  R2->SetDataValue(2, dvvValueEh, String("d"));
  R2->Post();
  EXPECT_EQ(T.Shape(), "6,8,3,1(4,7,5,2)");
  T.View.CheckConsistency();

  // A node sorts its own children only, through the view's parser and tree-node comparer.
  T.View.OnCompareTreeNode = [](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject*) {
    return static_cast<TMemRecViewEh*>(B)->Rec->Data()[0].AsInteger() -
           static_cast<TMemRecViewEh*>(A)->Rec->Data()[0].AsInteger();
  };
  TMemRecViewEh* N1 = T.View.MemoryTreeList()->GetNode(T.Data.RecordsList()->Rec(0));
  N1->SortByFields("ID DESC");
  EXPECT_EQ(Parsed.back(), "ID DESC");
  EXPECT_EQ(T.Shape(), "6,8,3,1(7,5,4,2)");
  EXPECT_EQ(T.Rows(), "6,8,3,1,7,5,4,2");

  // Without an order the siblings return to storage order.
  T.View.SetSortOrder("");
  EXPECT_EQ(T.Shape(), "1(5,2,4,7),3,6,8");
  T.View.CheckConsistency();
}

}  // namespace
