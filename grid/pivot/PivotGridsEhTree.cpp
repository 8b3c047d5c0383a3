// The pivot grid's axis grouping trees: one node per distinct key prefix of an axis table, numbered in the
// order of the grid's cell array, sorted by key or by a data column, expanded through the key-value states.
#include <algorithm>

#include "grid/base/HashGroupsEh.h"
#include "grid/pivot/PivotGridsEh.h"

// Holds one axis of the pivot grid, rows or columns, as a tree and keeps the grid's cell array in
// step with it. BuildTree makes the nodes from the axis lines; SetGridArrayAxisNums then gives
// each node its AxisPos and stores node pointers in the cells. SetVisArrayGridNums and
// CompareNodes find cells through AxisPos, so numbering has to come first. Sorting moves nodes
// without changing AxisPos, so positions follow the new order only after another numbering.
// ForAllNode is the walk the other steps share, and its order decides where subtotal lines stand.
IMPLEMENT_CLASS(TPivotAxisTreeNodeEh, TBaseTreeNodeEh)
IMPLEMENT_CLASS(TPivotAxisGroupingTreeEh, TTreeListEh)

namespace {
// Cleared keys of subtotal lines are Null in the tables and Unassigned in a node's prefix: both are "no key".
bool NoKey(const Variant& V) { return V.IsNull() || V.IsEmpty(); }
}  // namespace

// Two missing keys match even when one is Null and the other Unassigned, while a missing key never
// matches a present one: Null against 5 is false. SameGroupKeyEh therefore sees only real keys.
bool PivotKeysSameEh(const Variant& A, const Variant& B) {
  if (NoKey(A) || NoKey(B)) return NoKey(A) && NoKey(B);
  // The notion of equal keys the build grouped the lines by.
  return SameGroupKeyEh(A, B);
}

// A node starts open, so one that is later bound to no state and no record still shows its
// children.
TPivotAxisTreeNodeEh::TPivotAxisTreeNodeEh() { SetExpanded(true); }

// The cast is unchecked: nodes of this class must be owned by a pivot axis tree.
TPivotAxisGroupingTreeEh* TPivotAxisTreeNodeEh::OwnerTree() const {
  return static_cast<TPivotAxisGroupingTreeEh*>(Owner());
}

// NodeClass must be TPivotAxisTreeNodeEh or a descendant, because the nodes it yields are cast to
// that type without a check.
TPivotAxisGroupingTreeEh::TPivotAxisGroupingTreeEh(TCustomPivotGridEh* AGrid, TPivotAxisDirectionEh AAxisDir,
                                                   TTreeNodeClassEh NodeClass)
    : TTreeListEh(NodeClass), FGrid(AGrid), FAxisDir(AAxisDir) {}

TPivotAxisGroupingTreeEh::~TPivotAxisGroupingTreeEh() = default;

// The list can be missing; the callers here test for null before they count it.
TStrings* TPivotAxisGroupingTreeEh::ActualAxisFlds() const {
  return FAxisDir == padVerticalEh ? FGrid->ActualRowFlds() : FGrid->ActualColFlds();
}

TPivotMemTableEh* TPivotAxisGroupingTreeEh::AxisTable() const {
  TPivotDataSourceEh* DS = FGrid->PivotDataSource();
  if (!DS) return nullptr;
  return FAxisDir == padVerticalEh ? DS->RowsTable() : DS->ColsTable();
}

// Only the row axis can put a subtotal ahead of its group. On the column axis this is false, so a
// parent is numbered after its children.
bool TPivotAxisGroupingTreeEh::AxisAggrBeforeData() const {
  return FAxisDir == padVerticalEh && FGrid->RowAggrBeforeData();
}

// Each data line adds only the levels below the prefix it shares with the line before. With two
// keys, the lines (A,X), (A,Y), (B,X) create A and X, then Y alone, then B and a second X. Lines
// with equal prefixes must be adjacent, or a prefix would get a second node.
void TPivotAxisGroupingTreeEh::BuildTree() {
  BeginUpdate();
  Clear();
  // The flat list points at the nodes just cleared, so it has to be emptied with them.
  FFlatList.clear();
  const TPivotAxisLinesEh& Lines = FGrid->AxisLines(FAxisDir);
  const Integer N = Lines.KeyCount;
  // Path[k] is the latest node at level k and slot 0 is the root, so the parent for any level is
  // one slot lower.
  std::vector<TPivotAxisTreeNodeEh*> Path(size_t(N) + 1, nullptr);
  Path[0] = static_cast<TPivotAxisTreeNodeEh*>(Root());
  const std::vector<Variant>* Prev = nullptr;
  for (size_t L = 0; L < Lines.Keys.size(); ++L) {
    if (Lines.RecType[L] != 0) continue;  // subtotal and grand-total lines are the inner nodes and no node
    const std::vector<Variant>& Keys = Lines.Keys[L];
    // The first level where this data line leaves the previous one (over all but the last key).
    Integer Same = 0;
    // Stopping before the last key means every data line gets its own leaf, even when it repeats
    // the keys of the previous line.
    if (Prev)
      while (Same < N - 1 && PivotKeysSameEh((*Prev)[size_t(Same)], Keys[size_t(Same)])) ++Same;
    for (Integer Level = Same + 1; Level <= N; ++Level) {
      const Variant& K = Keys[size_t(Level - 1)];
      auto* Node = static_cast<TPivotAxisTreeNodeEh*>(
          AddChild(K.IsNull() ? String("<Null>") : VarToStr(K), Path[size_t(Level - 1)], nullptr));
      // KeyValue has N entries at every level, with those past the node's own level left
      // Unassigned. CheckConsistency and BindToBaseAxisRecs rely on this shape.
      Node->KeyValue.assign(size_t(N), Variant());
      for (Integer I = 0; I < Level; ++I) Node->KeyValue[size_t(I)] = Keys[size_t(I)];
      Node->SetExpanded(true);
      Path[size_t(Level)] = Node;
    }
    Prev = &Keys;
  }
  EndUpdate();
}

// AggrBeforeData calls Proc on a parent before its children (A, X, Y), otherwise after them (X, Y,
// A). ConsiderCollapsed set to true enters collapsed nodes too; when false, a collapsed node is
// still passed to Proc but its children are not. The root itself is never passed.
void TPivotAxisGroupingTreeEh::ForAllNode(TObject* Param, bool AggrBeforeData, bool ConsiderCollapsed,
                                          const TPivotTreeNodeProcEh& Proc) {
  std::function<void(TBaseTreeNodeEh*)> Walk = [&](TBaseTreeNodeEh* Parent) {
    for (Integer I = 0; I < Parent->Count(); ++I) {
      auto* Node = static_cast<TPivotAxisTreeNodeEh*>(Parent->Items(I));
      if (AggrBeforeData) Proc(Node, Param);
      if (ConsiderCollapsed || Node->Expanded()) Walk(Node);
      if (!AggrBeforeData) Proc(Node, Param);
    }
  };
  Walk(Root());
}

// Keeps only the nodes reachable through expanded parents, in line order, so it goes stale when
// expansion, sorting or the tree changes.
void TPivotAxisGroupingTreeEh::BuildFlatList() {
  FFlatList.clear();
  ForAllNode(nullptr, AxisAggrBeforeData(), false,
             [this](TPivotAxisTreeNodeEh* Node, TObject*) { FFlatList.push_back(Node); });
}

// Numbers every node, collapsed or not, so folding a group does not shift positions. A column node
// takes one column per value field: with two value fields the third node has Counter 2 and AxisPos
// 4, covering offsets 4 and 5.
void TPivotAxisGroupingTreeEh::SetGridArrayAxisNums() {
  const Integer V = std::max(1, FGrid->ActualValueFieldsCount());
  const Integer N = ActualAxisFlds() ? std::max(1, ActualAxisFlds()->Count()) : 1;
  Integer Counter = 0;
  ForAllNode(nullptr, AxisAggrBeforeData(), true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    const bool Rows = FAxisDir == padVerticalEh;
    Node->AxisPos = Rows ? Counter : Counter * V;
    // The axis cells of the node's line: from its own level on the node, before it its ancestors.
    std::vector<TPivotAxisTreeNodeEh*> ByLevel(size_t(N), Node);
    for (TPivotAxisTreeNodeEh* A = Node->ParentNode(); A && A->Level() >= 1; A = A->ParentNode())
      ByLevel[size_t(A->Level() - 1)] = A;
    // For a level 2 node with three fields, field 0 gets the parent and fields 1 and 2 get the
    // node itself.
    for (Integer F = 0; F < N; ++F) {
      TPivotAxisTreeNodeEh* Holder = F >= Node->Level() - 1 ? Node : ByLevel[size_t(F)];
      if (Rows) {
        const Integer Row = FGrid->StartDataRow() + Node->AxisPos;
        if (F < FGrid->PivotGridArrayColCount() && Row < FGrid->PivotGridArrayRowCount())
          FGrid->PivotGridArray(F, Row)->RowsTreeNode = Holder;
      } else {
        // Column keys start in array row 1, hence F + 1, and each of the node's value columns gets
        // the same holder.
        for (Integer I = 0; I < V; ++I) {
          const Integer Col = FGrid->StartDataCol() + Node->AxisPos + I;
          if (Col < FGrid->PivotGridArrayColCount() && F + 1 < FGrid->PivotGridArrayRowCount())
            FGrid->PivotGridArray(Col, F + 1)->ColsTreeNode = Holder;
        }
      }
    }
    // With several value fields the captions of the values take the row under the N key rows, and
    // those cells belong to the node as well.
    if (!Rows && V > 1 && FGrid->ValsCapDeltaRow() > 0)
      for (Integer I = 0; I < V; ++I) {
        const Integer Col = FGrid->StartDataCol() + Node->AxisPos + I;
        if (Col < FGrid->PivotGridArrayColCount()) FGrid->PivotGridArray(Col, N + 1)->ColsTreeNode = Node;
      }
    ++Counter;
  });
}

// Counters[I] is the number of visible lines passed so far in the current group of field I;
// position 0 carries the caption and the sign. For A with X and Y and the subtotal below, X shows
// A with a sign, Y finds counter 1 and leaves A out, and the subtotal line shows A again without a
// sign.
void TPivotAxisGroupingTreeEh::SetVisArrayGridNums() {
  const bool Rows = FAxisDir == padVerticalEh;
  const Integer N = ActualAxisFlds() ? std::max(1, ActualAxisFlds()->Count()) : 1;
  std::vector<Integer> Counters(size_t(N), 0);
  ForAllNode(nullptr, AxisAggrBeforeData(), false, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    const Integer Level = Node->Level();
    for (Integer I = 0; I < N; ++I) {
      TPivotCellEh* C = nullptr;
      if (Rows) {
        const Integer Row = FGrid->StartDataRow() + Node->AxisPos;
        if (I < FGrid->PivotGridArrayColCount() && Row < FGrid->PivotGridArrayRowCount())
          C = FGrid->PivotGridArray(I, Row);
      } else {
        // Only the first of a node's value columns gets the caption flags and position.
        const Integer Col = FGrid->StartDataCol() + Node->AxisPos;
        if (Col < FGrid->PivotGridArrayColCount() && I + 1 < FGrid->PivotGridArrayRowCount())
          C = FGrid->PivotGridArray(Col, I + 1);
      }
      if (!C) continue;
      if (Rows)
        C->VisRowsGroupFlatNodePos = Counters[size_t(I)];
      else
        C->VisColsGroupFlatNodePos = Counters[size_t(I)];
      // The deepest field never gets a sign, since its nodes have nothing to fold.
      if (Counters[size_t(I)] == 0 && I <= Level - 1 && I != N - 1) {
        C->ShowValue = true;
        C->ShowGroupingSign = true;
      } else {
        C->ShowGroupingSign = false;
        C->ShowValue = I == Level - 1;
      }
    }
    // A subtotal line standing above its group is the group's first line: its lines do not caption it again.
    const bool Above = AxisAggrBeforeData() && Node->Expanded() && Node->Count() > 0;
    // Fields above the node's level move on one line, while its own and deeper ones restart. A
    // subtotal standing above its group leaves 1 for its own field, so the first child does not
    // take position 0.
    for (Integer I = 0; I < N; ++I) {
      if (I <= Level - 2)
        ++Counters[size_t(I)];
      else
        Counters[size_t(I)] = I == Level - 1 && Above ? 1 : 0;
    }
  });
}

// AxisLine is the fixed coordinate: an array column when rows are sorted, an array row when
// columns are. The other coordinate comes from AxisPos, which must still match the cell array.
Integer TPivotAxisGroupingTreeEh::CompareNodes(TPivotAxisTreeNodeEh* N1, TPivotAxisTreeNodeEh* N2, Integer AxisLine) {
  Variant V1, V2;
  if (FAxisDir == padVerticalEh) {
    V1 = FGrid->PivotGridArray(AxisLine, FGrid->StartDataRow() + N1->AxisPos)->Value;
    V2 = FGrid->PivotGridArray(AxisLine, FGrid->StartDataRow() + N2->AxisPos)->Value;
  } else {
    V1 = FGrid->PivotGridArray(FGrid->StartDataCol() + N1->AxisPos, AxisLine)->Value;
    V2 = FGrid->PivotGridArray(FGrid->StartDataCol() + N2->AxisPos, AxisLine)->Value;
  }
  // Empty cells (no record behind them) order with Null, first.
  if (V1.IsEmpty()) V1 = Null();
  if (V2.IsEmpty()) V2 = Null();
  // Descending order flips the sign but keeps equality at 0. Values that cannot be ordered raise
  // an exception, since no answer would give the sort a consistent order.
  switch (VarCompareValueEh(V1, V2)) {
    case vrLessThan: return FSortOrder == soAscEh ? -1 : 1;
    case vrGreaterThan: return FSortOrder == soAscEh ? 1 : -1;
    case vrEqual: return 0;
    default: throw Exception("Error Message");
  }
}

// Sorts a copy of the child pointers first and then moves the nodes, so the comparisons never see
// a half-changed list.
void TPivotAxisGroupingTreeEh::SortChildren(TPivotAxisTreeNodeEh* Node, Integer Level, Integer AxisLine, bool Recurse) {
  const Integer Count = Node->Count();
  if (Count > 1) {
    std::vector<TBaseTreeNodeEh*> Kids;
    Kids.reserve(size_t(Count));
    for (Integer I = 0; I < Count; ++I) Kids.push_back(Node->Items(I));
    // A stable sort keeps equal groups in key order.
    std::stable_sort(Kids.begin(), Kids.end(), [&](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B) {
      return CompareNodes(static_cast<TPivotAxisTreeNodeEh*>(A), static_cast<TPivotAxisTreeNodeEh*>(B), AxisLine) < 0;
    });
    for (Integer I = 0; I < Count; ++I) {
      Integer Cur = Kids[size_t(I)]->Index();
      if (Cur != I) MoveTo(Kids[size_t(I)], Node->Items(I), naInsertEh, false);
    }
  }
  if (!Recurse) return;
  for (Integer I = 0; I < Node->Count(); ++I)
    SortChildren(static_cast<TPivotAxisTreeNodeEh*>(Node->Items(I)), Level, AxisLine, true);
}

// Level -1 sorts the children of every node, 1 those of the root, and a greater k those of each
// node at level k - 1. FSortOrder is set first because CompareNodes reads it.
void TPivotAxisGroupingTreeEh::SortData(Integer Level, Integer AxisLine, TSortOrderEh ASortOrder) {
  FSortOrder = ASortOrder;
  BeginUpdate();
  auto* R = static_cast<TPivotAxisTreeNodeEh*>(Root());
  if (Level == -1) {
    SortChildren(R, Level, AxisLine, true);
  } else if (Level == 1) {
    SortChildren(R, Level, AxisLine, false);
  } else {
    // The walk visits children first, so a node's children are reordered only after the loop over
    // them has ended.
    ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
      if (Node->Level() == Level - 1) SortChildren(Node, Level, AxisLine, false);
    });
  }
  EndUpdate();
}

// Reaches nodes under collapsed parents too and writes the flag through to the bound state and
// record, from which later binding restores it. The grid is told once, after the update has ended.
void TPivotAxisGroupingTreeEh::SetLevelExpanded(Integer Level, bool IsExpanded) {
  BeginUpdate();
  ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (Node->Level() != Level) return;
    Node->SetExpanded(IsExpanded);
    if (Node->PivotKeyValueState) Node->PivotKeyValueState->SetExpanded(IsExpanded);
    if (Node->RefBaseAxisTableRec) FGrid->StoreColumnExpanded(Node);
  });
  EndUpdate();
  FGrid->AxisTreeExpandedChanged(this);
}

// Counts nodes hidden under collapsed ancestors as well.
Integer TPivotAxisGroupingTreeEh::GetExpandedCounts(Integer Level) {
  Integer N = 0;
  ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (Node->Level() == Level && Node->Expanded()) ++N;
  });
  return N;
}

// Indents by one space per level: a level 2 node X at position 4 gives two spaces and then "X :
// 4".
void TPivotAxisGroupingTreeEh::WriteTreeLine(TStrings* Lines, TPivotAxisTreeNodeEh* Node) {
  Lines->Add(String(Node->Level(), QLatin1Char(' ')) + Node->Text() + " : " + IntToStr(Node->AxisPos));
}

void TPivotAxisGroupingTreeEh::WriteTree(TStrings* Lines, bool AggrBeforeData) {
  ForAllNode(nullptr, AggrBeforeData, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) { WriteTreeLine(Lines, Node); });
}

void TPivotAxisGroupingTreeEh::ExpandedChanged(TBaseTreeNodeEh* Node) {
  TTreeListEh::ExpandedChanged(Node);
  // During a batch update the grid is not told for each node; SetLevelExpanded sends one notice
  // itself.
  if (!Updating()) FGrid->AxisTreeExpandedChanged(this);
}

// Walks siblings and states together in one pass, so both must be in ascending key order. With
// states 1, 2, 3 and children 1, 3, state 2 is passed over and 3 binds to 3.
void TPivotAxisGroupingTreeEh::BindToKeyValueStates() {
  TStrings* Flds = ActualAxisFlds();
  if (!Flds) return;
  std::function<void(TBaseTreeNodeEh*)> Bind = [&](TBaseTreeNodeEh* Parent) {
    const Integer ChildLevel = Parent->Level() + 1;
    if (ChildLevel > Flds->Count()) return;
    auto* Field = dynamic_cast<TPivotFieldEh*>(Flds->Objects(ChildLevel - 1));
    TPivotKeyValueStatesEh* States = Field ? Field->KeyValueStates() : nullptr;
    if (States && States->Count() > 0) {
      // The states belong to the field, not to the parent, so matching restarts for every group
      // and equal keys under different parents share one state.
      Integer S = 0;
      for (Integer I = 0; I < Parent->Count() && S < States->Count();) {
        auto* Child = static_cast<TPivotAxisTreeNodeEh*>(Parent->Items(I));
        const TVariantRelationship R =
            CompareGroupKeysEh(States->Items(S)->KeyValue(), Child->KeyValue[size_t(ChildLevel - 1)]);
        if (R == vrEqual) {
          Child->PivotKeyValueState = States->Items(S);
          ++I;
          ++S;
        } else if (R == vrLessThan) {
          ++S;
        } else {
          ++I;  // a key without a state (should not happen): left unbound
        }
      }
    }
    for (Integer I = 0; I < Parent->Count(); ++I) Bind(Parent->Items(I));
  };
  BeginUpdate();
  Bind(Root());
  ForAllNode(nullptr, false, true, [](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (Node->PivotKeyValueState) Node->SetExpanded(Node->PivotKeyValueState->Expanded());
  });
  EndUpdate();
}

// The table is read once, forward only, so its records must be in the order of the children-first
// walk. A node without a record would run the cursor to the end and leave the nodes after it
// unbound.
void TPivotAxisGroupingTreeEh::BindToBaseAxisRecs() {
  TPivotDataSourceEh* DS = FGrid->PivotDataSource();
  TPivotMemTableEh* T = DS ? DS->BaseColsTable() : nullptr;
  if (!T || !T->Active()) return;
  const Integer N = ActualAxisFlds() ? std::max(1, ActualAxisFlds()->Count()) : 1;
  TField* RecTypeField = T->FindField(PivotRecTypeFieldNameEh);
  TField* WidthField = T->FindField(PivotWidthFieldNameEh);
  if (!RecTypeField || !WidthField || T->FieldCount() < N) return;
  T->DisableControls();
  BeginUpdate();
  T->First();
  ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (Integer(Node->KeyValue.size()) != N)
      throw Exception("TPivotDataSourceEh.BindAxisTreeToBaseAxisRecs() .. CompareResult = vrNotEqual");
    // Leaves look for record type 0 and each level up for one more: with three fields a level 1
    // node wants 2.
    const Integer WantRecType = N - Node->Level();
    while (!T->Eof()) {
      bool Same = RecTypeField->AsInteger() == WantRecType;
      for (Integer I = 0; Same && I < N; ++I) Same = PivotKeysSameEh(T->Fields()->Fields(I)->Value(), Node->KeyValue[size_t(I)]);
      if (Same) {
        Node->RefBaseAxisTableRec = T->Rec();
        // A stored width of 0 means collapsed, any other width expanded.
        Node->SetExpanded(WidthField->AsInteger() != 0);
        T->Next();
        // Leaves only this node's callback; the cursor already stands on the next record for the
        // next node.
        return;
      }
      T->Next();
    }
  });
  EndUpdate();
  T->EnableControls();
}

// Returns an empty string when all is well. The general list check comes first because the walk
// depends on sound links.
String TPivotAxisGroupingTreeEh::CheckConsistency() {
  String Fault = CheckTreeListConsistencyEh(this, false);
  if (!Fault.isEmpty()) return Fault;
  const Integer N = ActualAxisFlds() ? std::max(1, ActualAxisFlds()->Count()) : 1;
  ForAllNode(nullptr, false, true, [&](TPivotAxisTreeNodeEh* Node, TObject*) {
    if (!Fault.isEmpty()) return;
    if (Integer(Node->KeyValue.size()) != N || Node->Level() < 1 || Node->Level() > N) {
      Fault = "node " + Node->Text() + ": level or key count out of range";
      return;
    }
    TPivotAxisTreeNodeEh* P = Node->ParentNode();
    if (P && P->Level() >= 1)
      for (Integer I = 0; I < P->Level(); ++I)
        if (!PivotKeysSameEh(P->KeyValue[size_t(I)], Node->KeyValue[size_t(I)]))
          Fault = "node " + Node->Text() + ": key prefix differs from its parent's";
    // Null is a real key value within a node's level, so the entries beyond it must be Unassigned,
    // not just without a key.
    for (Integer I = Node->Level(); I < N; ++I)
      if (!Node->KeyValue[size_t(I)].IsEmpty()) Fault = "node " + Node->Text() + ": key beyond its level";
  });
  return Fault;
}
