// What a tree view over the memory table tells about the current row, as a grid asks while it draws its tree:
// level, children, and whether the row's ancestors have visible siblings below or above (the lines it draws).
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "framework/db/DBConsts.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/TestTools.h"

namespace {

// 1 > (2, 3 > 4), then 5 and 6 at the top, all expanded.
struct TTreeTable {
  TComponent Owner{nullptr};
  TMemTableEh* T = new TMemTableEh(&Owner);
  TTreeTable() {
    T->FieldDefs()->Add("id", ftInteger);
    T->FieldDefs()->Add("parent", ftInteger);
    T->CreateDataSet();
    for (auto [Id, Parent] : {std::pair{1, 0}, {2, 1}, {3, 1}, {4, 3}, {5, 0}, {6, 0}})
      T->AppendRecord({Id, Parent ? Variant(Parent) : Variant(Null())});
    T->TreeList()->SetKeyFieldName("id");
    T->TreeList()->SetRefParentFieldName("parent");
    T->TreeList()->SetDefaultNodeExpanded(true);
    T->TreeList()->SetActive(true);
  }
  void Go(int Id) { ASSERT_TRUE(T->Locate("id", Id, {})) << Id; }
  // Per level from 1 to the row's own: does that ancestor (or the row) have a visible sibling after / before it.
  std::vector<bool> Next() {
    std::vector<bool> R;
    for (Integer L = 1; L <= T->TreeNodeLevel(); ++L) R.push_back(T->AncestorHasNextVisibleSibling(L));
    return R;
  }
  std::vector<bool> Prior() {
    std::vector<bool> R;
    for (Integer L = 1; L <= T->TreeNodeLevel(); ++L) R.push_back(T->AncestorHasPriorVisibleSibling(L));
    return R;
  }
};

TEST(TreeNodeState, LevelsChildrenAndTheSiblingsOfAncestors) {
  TTreeTable F;
  const struct {
    int Id;
    Integer Level;
    bool HasChildren;
    std::vector<bool> Next, Prior;
  } Cases[] = {
      {1, 1, true, {true}, {false}},
      {2, 2, false, {true, true}, {false, false}},
      {3, 2, true, {true, false}, {false, true}},
      {4, 3, false, {true, false, false}, {false, true, false}},
      {5, 1, false, {true}, {true}},
      {6, 1, false, {false}, {true}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Id);
    F.Go(C.Id);
    EXPECT_EQ(F.T->TreeNodeLevel(), C.Level);
    EXPECT_EQ(F.T->TreeNodeHasChildren(), C.HasChildren);
    EXPECT_EQ(F.Next(), C.Next);
    EXPECT_EQ(F.Prior(), C.Prior);
    EXPECT_FALSE(F.T->AncestorHasNextVisibleSibling(0));
  }
  // A sibling filtered out is no visible sibling: without 6, 5 is the last row at the top; without 2, 3 the first
  // under 1.
  F.T->SetFilter("id <> 6 and id <> 2");
  F.T->SetFiltered(true);
  F.Go(5);
  EXPECT_EQ(F.Next(), std::vector<bool>{false});
  EXPECT_EQ(F.Prior(), std::vector<bool>{true});
  F.Go(4);
  EXPECT_EQ(F.Next(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(F.Prior(), (std::vector<bool>{false, false, false}));
}

// A leaf said to have children (their records not read yet) has children; a node with child records has them
// whatever its flag says.
TEST(TreeNodeState, ChildrenByRecordsOrByTheFlag) {
  TTreeTable F;
  F.Go(5);
  ASSERT_FALSE(F.T->TreeNodeHasChildren());
  F.T->SetTreeNodeHasVisibleChildren(true);
  EXPECT_TRUE(F.T->TreeNodeHasChildren());
  EXPECT_EQ(F.T->TreeNodeChildCount(), 0);
  F.Go(1);
  F.T->SetTreeNodeHasVisibleChildren(false);
  EXPECT_TRUE(F.T->TreeNodeHasChildren());
  EXPECT_EQ(F.T->TreeNodeChildCount(), 2);
}

// On a closed table every question about the current tree node raises the closed data set's error.
TEST(TreeNodeState, AClosedTableRaisesTheClosedDataSetError) {
  TTreeTable F;
  F.T->Close();
  const std::vector<std::pair<const char*, std::function<void()>>> Calls = {
      {"TreeNode", [&] { F.T->TreeNode(); }},
      {"TreeNodeLevel", [&] { F.T->TreeNodeLevel(); }},
      {"TreeNodeExpanded", [&] { F.T->TreeNodeExpanded(); }},
      {"TreeNodeHasChildren", [&] { F.T->TreeNodeHasChildren(); }},
      {"TreeNodeHasVisibleChildren", [&] { F.T->TreeNodeHasVisibleChildren(); }},
      {"TreeNodeChildCount", [&] { F.T->TreeNodeChildCount(); }},
      {"SetTreeNodeExpanded", [&] { F.T->SetTreeNodeExpanded(true); }},
      {"SetTreeNodeHasVisibleChildren", [&] { F.T->SetTreeNodeHasVisibleChildren(true); }},
  };
  for (const auto& [Name, Call] : Calls)
    EXPECT_EQ(TestTools::MessageOf(Call, "no error"), SDataSetClosed) << Name;
}

}  // namespace
