// The records of a view as a tree: parents found by key (through the inserted-node stack, a key index, or
// a search), siblings in storage order, visibility from the view's filter, and the derived flat lists.
#include "grid/MemTableDataEh.h"

// Builds a tree of nodes over the stored records by matching each record's parent reference with
// the key of another record. AddChildAtKey finds the parent, places the node and adopts children
// that came earlier; Rebuild runs it over the whole storage, and DeleteRecordNode runs it again
// for the descendants of a removed node. FNodeOfRec maps records to nodes and has to change
// together with the tree. Changes to structure or visibility only mark the flat lists obsolete,
// and the next read of a list rebuilds them.
IMPLEMENT_CLASS(TMemRecViewEh, TBaseTreeNodeEh)
IMPLEMENT_CLASS(TMemoryTreeListEh, TTreeListEh)

TMemoryTreeListEh::TMemoryTreeListEh(TRecordsViewEh* AView)
    : TTreeListEh(TMemRecViewEh::StaticClass()), FView(AView) {}

TMemoryTreeListEh::~TMemoryTreeListEh() = default;

Variant TMemoryTreeListEh::KeyOf(TMemoryRecordEh* R) const {
  return R->DataIndexValues(FView->TreeViewKeyFields(), dvvValueEh);
}

Variant TMemoryTreeListEh::RefOf(TMemoryRecordEh* R) const {
  return R->DataIndexValues(FView->TreeViewRefParentFields(), dvvValueEh);
}

TMemRecViewEh* TMemoryTreeListEh::GetNode(TMemoryRecordEh* MemRecord) const {
  auto It = FNodeOfRec.find(MemRecord);
  return It == FNodeOfRec.end() ? nullptr : It->second;
}

static bool RefIsNull(const Variant& V) {
  if (VarIsNull(V) || V.IsEmpty()) return true;
  if (!VarIsArray(V)) return false;
  // A reference of several fields counts as Null only when all its parts are Null; (Null, 5) is
  // still looked up.
  for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
    if (!VarIsNull(VarArrayGet(V, {I}))) return false;
  return true;
}

// Returns the root when no node has the key, so the result is never nil. Self is passed over,
// which puts a record that refers to itself under the root when no other node carries that key.
TMemRecViewEh* TMemoryTreeListEh::ParentNodeForRef(const Variant& Ref, TMemRecViewEh* Self) const {
  // A Null reference has no parent.
  if (RefIsNull(Ref)) return MemRoot();
  TMemRecViewEh* Found = nullptr;
  TRecordsListEh* RL = FView->MemTableData()->RecordsList();
  TMTIndexEh* Ix = RL->Indexes()->GetIndexForFields(FView->TreeViewKeyFieldName());
  if (Ix && Ix->Active() && !Ix->Fields().isEmpty()) {
    std::vector<TMemoryRecordEh*> Recs;
    Ix->FillMatchedRecsList(Ref, Recs);
    for (TMemoryRecordEh* R : Recs) {
      TMemRecViewEh* N = GetNode(R);
      // Matches come from the index in no storage order, so among equal keys the record stored
      // first is chosen. GetNode gives nil for a record that has no node, and such a match is
      // skipped.
      if (N && N != Self && (!Found || R->Index() < Found->Rec->Index())) Found = N;
    }
  } else {
    // Depth first, as the tree stands.
    std::vector<TMemRecViewEh*> Stack{MemRoot()};
    while (!Stack.empty() && !Found) {
      TMemRecViewEh* P = Stack.back();
      Stack.pop_back();
      // Children are pushed last to first, so the first child is popped first and the walk meets
      // nodes in display order.
      for (Integer I = P->Count() - 1; I >= 0; --I) Stack.push_back(P->Child(I));
      if (P != MemRoot() && P != Self && VarEqualsEh(KeyOf(P->Rec), Ref)) Found = P;
    }
  }
  return Found ? Found : MemRoot();
}

// Puts Node among Parent's children in storage order of their records.
void TMemoryTreeListEh::PlaceAmongSiblings(TMemRecViewEh* Node, TMemRecViewEh* Parent) {
  const Integer Pos = Node->Rec->Index();
  TMemRecViewEh* Before = nullptr;  // the first sibling that lies after the record
  // Relies on the other siblings being in storage order already, so the scan from the end can stop
  // at the first one that lies before the record. For siblings at 2, 5, 9 and a node at 4, Before
  // becomes 9, then 5, and the scan stops at 2.
  for (Integer I = Parent->Count() - 1; I >= 0; --I) {
    TMemRecViewEh* C = Parent->Child(I);
    if (C == Node) continue;
    if (C->Rec->Index() > Pos)
      Before = C;
    else
      break;
  }
  if (Before)
    MoveTo(Node, Before, naInsertEh, true);
  else if (Node->Parent() != Parent || Parent->Items(Parent->Count() - 1) != Node)
    MoveTo(Node, Parent, naAddChildEh, true);
  FVisibleItemsObsolete = true;
}

TMemRecViewEh* TMemoryTreeListEh::PlaceNode(TMemRecViewEh* Parent, TMemoryRecordEh* R) {
  auto* N = static_cast<TMemRecViewEh*>(AddChild(String(), Parent, R));
  N->Rec = R;
  // Entered before any sibling placement or adoption, as GetNode has to find the node from here
  // on.
  FNodeOfRec[R] = N;
  N->SetExpanded(DefaultNodeExpanded);
  // Appending is right when the record is the last of its parent's children in storage.
  if (Parent->Count() > 1 && Parent->Child(Parent->Count() - 2)->Rec->Index() > R->Index()) PlaceAmongSiblings(N, Parent);
  FVisibleItemsObsolete = true;
  return N;
}

TMemRecViewEh* TMemoryTreeListEh::AddChildAtKey(TMemoryRecordEh* MemRecord) {
  const Variant Ref = RefOf(MemRecord);
  TMemRecViewEh* Parent = nullptr;
  bool Replace = false;
  // Records that arrive parent before children find their parent on the stack.
  if (!RefIsNull(Ref) && !FInsertedNodeStack.empty()) {
    auto Matches = [&](TMemRecViewEh* N) { return VarEqualsEh(KeyOf(N->Rec), Ref); };
    const size_t S = FInsertedNodeStack.size();
    // The stack holds the chain of recently added nodes. A match one below the top means a sibling
    // of the last node, which then takes its place; a match at the top means a child. For
    // key/reference pairs 1/Null, 2/1, 3/1, 4/3 the stack goes 1; 1,2; 1,3; 1,3,4.
    if (S >= 2 && Matches(FInsertedNodeStack[S - 2])) {
      Parent = FInsertedNodeStack[S - 2];
      Replace = true;
    } else if (Matches(FInsertedNodeStack.back())) {
      Parent = FInsertedNodeStack.back();
    } else {
      // Both upper nodes have been tested, so they go without another look, and the search
      // continues down the chain. After 1,3,4 a record 5/1 drops 4 and 3, finds 1 and leaves 1,5.
      // If nothing matches, the stack ends empty and the parent is looked up in the whole tree.
      FInsertedNodeStack.pop_back();
      if (!FInsertedNodeStack.empty()) FInsertedNodeStack.pop_back();
      while (!FInsertedNodeStack.empty() && !Matches(FInsertedNodeStack.back())) FInsertedNodeStack.pop_back();
      if (!FInsertedNodeStack.empty()) Parent = FInsertedNodeStack.back();
    }
  }
  if (!Parent) Parent = ParentNodeForRef(Ref, nullptr);
  TMemRecViewEh* N = PlaceNode(Parent, MemRecord);

  // Without FullBuildCheck a child that arrives before its parent stays under the root.
  if (FullBuildCheck) {
    // Nodes that arrived before their parent are adopted now.
    const Variant Key = KeyOf(MemRecord);
    std::vector<TMemRecViewEh*> Orphans;
    if (!RefIsNull(Key)) {
      TMTIndexEh* Ix = FView->MemTableData()->RecordsList()->Indexes()->GetIndexForFields(FView->TreeViewRefParentFieldName());
      if (Ix && Ix->Active() && !Ix->Fields().isEmpty()) {
        std::vector<TMemoryRecordEh*> Recs;
        Ix->FillMatchedRecsList(Key, Recs);
        for (TMemoryRecordEh* R : Recs)
          if (TMemRecViewEh* O = GetNode(R); O && O != N) Orphans.push_back(O);
      } else {
        for (auto& [R, O] : FNodeOfRec)
          if (O != N && VarEqualsEh(RefOf(R), Key)) Orphans.push_back(O);
      }
    }
    // Adoption in storage order makes each orphan the last child so far, which keeps the siblings
    // sorted with few moves.
    std::sort(Orphans.begin(), Orphans.end(),
              [](TMemRecViewEh* A, TMemRecViewEh* B) { return A->Rec->Index() < B->Rec->Index(); });
    for (TMemRecViewEh* O : Orphans)
      if (O->NodeParent() != N) {
        TMemRecViewEh* OldParent = O->NodeParent();
        MoveTo(O, N, naAddChildEh, true);
        PlaceAmongSiblings(O, N);
        // The former parent may have been visible only through this child.
        if (OldParent && OldParent != MemRoot()) UpdateNodeState(OldParent, true);
      }
  }
  if (Replace)
    FInsertedNodeStack.back() = N;
  else
    FInsertedNodeStack.push_back(N);
  return N;
}

// To be called after the record's reference has changed. A node whose parent stays the same is not
// moved. The new parent must not lie below Node; CheckReferenceLoop can tell this beforehand.
void TMemoryTreeListEh::UpdateParent(TMemRecViewEh* Node) {
  TMemRecViewEh* Parent = ParentNodeForRef(RefOf(Node->Rec), Node);
  TMemRecViewEh* OldParent = Node->NodeParent();
  if (Parent != OldParent) {
    MoveTo(Node, Parent, naAddChildEh, true);
    PlaceAmongSiblings(Node, Parent);
    if (OldParent && OldParent != MemRoot()) UpdateNodeState(OldParent, true);
  }
  FVisibleItemsObsolete = true;
}

// Tells whether hanging the record under the parent it refers to would close a loop, by climbing
// from that parent to the root. If A is the parent of B and A is changed to refer to B, the climb
// starts at B, reaches A and returns True.
bool TMemoryTreeListEh::CheckReferenceLoop(TMemoryRecordEh* MemRecord) const {
  const Variant Ref = RefOf(MemRecord);
  if (RefIsNull(Ref)) return false;
  TMemRecViewEh* Self = GetNode(MemRecord);
  // A record that refers to its own key hangs under the root.
  if (VarEqualsEh(Ref, KeyOf(MemRecord))) return false;
  TMemRecViewEh* P = ParentNodeForRef(Ref, Self);
  const Variant Key = KeyOf(MemRecord);
  for (; P && P != MemRoot(); P = P->NodeParent()) {
    if (P == Self) return true;
    // A new record would adopt an ancestor that refers to its key.
    if (!Self && FullBuildCheck && !RefIsNull(Key) && VarEqualsEh(RefOf(P->Rec), Key)) return true;
  }
  return false;
}

void TMemoryTreeListEh::CollectSubtree(TMemRecViewEh* Node, std::vector<TMemoryRecordEh*>& Recs) {
  for (Integer I = 0; I < Node->Count(); ++I) {
    Recs.push_back(Node->Child(I)->Rec);
    CollectSubtree(Node->Child(I), Recs);
  }
}

void TMemoryTreeListEh::DeleteRecordNode(TMemoryRecordEh* MemRecord) {
  TMemRecViewEh* N = GetNode(MemRecord);
  if (!N) return;
  // Records are collected rather than nodes, because the nodes of the whole subtree are about to
  // go while the records are needed for new ones.
  std::vector<TMemoryRecordEh*> Descendants;
  CollectSubtree(N, Descendants);
  TMemRecViewEh* OldParent = N->NodeParent();
  // The map entries go before the nodes do. The key index may still list the deleted record, but
  // without a map entry ParentNodeForRef cannot choose it for a descendant.
  FNodeOfRec.erase(MemRecord);
  for (TMemoryRecordEh* R : Descendants) FNodeOfRec.erase(R);
  // The stack may point to nodes of the subtree.
  FInsertedNodeStack.clear();
  DeleteNode(N, true);
  FVisibleItemsObsolete = true;
  // The descendants find their parents again by key (among the remaining records).
  std::sort(Descendants.begin(), Descendants.end(),
            [](TMemoryRecordEh* A, TMemoryRecordEh* B) { return A->Index() < B->Index(); });
  for (TMemoryRecordEh* R : Descendants) UpdateNodeState(AddChildAtKey(R), false);
  // A descendant added back early may gain children later, so visibility is settled once all of
  // them are in place.
  UpdateNodesState(nullptr);
  if (OldParent && OldParent != MemRoot()) UpdateNodeState(OldParent, true);
}

void TMemoryTreeListEh::RecordMoved(TMemoryRecordEh* Item) {
  // The record's Index() must already be the new one. Its children move along with the node and
  // keep their own order.
  if (TMemRecViewEh* N = GetNode(Item)) PlaceAmongSiblings(N, N->NodeParent());
}

void TMemoryTreeListEh::UpdateNodeState(TMemRecViewEh* Node, bool IsUpdateParent) {
  FVisibleItemsObsolete = true;
  if (!Node || Node == MemRoot()) return;
  bool ChildVisible = false;
  for (Integer I = 0; I < Node->Count() && !ChildVisible; ++I) ChildVisible = Node->Child(I)->Visible();
  const bool Was = Node->Visible();
  // A node that fails the filter still shows when a child is visible, so that the path to a
  // matching record stays open.
  Node->SetVisible(ChildVisible || FView->IsRecordInFilter(Node->Rec));
  (void)Was;
  TMemRecViewEh* P = Node->NodeParent();
  // The climb ends where parent and node agree, since such a parent cannot change. A visible node
  // opens a hidden parent; a hidden node makes a visible parent check its filter and other
  // children again.
  if (IsUpdateParent && P && P != MemRoot() && P->Visible() != Node->Visible()) UpdateNodeState(P, true);
}

void TMemoryTreeListEh::UpdateNodesState(TMemRecViewEh* Parent) {
  if (!Parent) Parent = MemRoot();
  for (Integer I = 0; I < Parent->Count(); ++I) {
    // Children are settled first because UpdateNodeState reads their visibility. Working from the
    // bottom up also makes the climb to the parents unnecessary, hence False. A Parent passed in
    // is not updated itself.
    UpdateNodesState(Parent->Child(I));
    UpdateNodeState(Parent->Child(I), false);
  }
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::ClearTree() {
  // The stack and the map refer to nodes that Clear() removes, so they are emptied along with the
  // tree.
  FInsertedNodeStack.clear();
  FNodeOfRec.clear();
  Clear();
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::Rebuild() {
  ClearTree();
  TMemTableDataEh* M = FView->MemTableData();
  if (!M || !FView->ViewAsTreeList()) return;
  TRecordsListEh* RL = M->RecordsList();
  for (Integer I = 0; I < RL->Count(); ++I) AddChildAtKey(RL->Rec(I));
  // Visibility waits until every record has its node, as it depends on the children.
  UpdateNodesState(nullptr);
}

void TMemoryTreeListEh::BuildVisibleItems() {
  FVisibleExpandedItems.clear();
  FVisibleItems.clear();
  FFlatListItems.clear();
  // One depth-first walk fills all three lists. Shown is True while every ancestor is visible and
  // expanded. For a visible, collapsed A with a visible child B, the flat and visible lists get A,
  // B and the expanded list only A. The walk enters hidden and collapsed nodes too, because the
  // flat list takes every node.
  std::function<void(TMemRecViewEh*, bool)> Walk = [&](TMemRecViewEh* P, bool Shown) {
    for (Integer I = 0; I < P->Count(); ++I) {
      TMemRecViewEh* C = P->Child(I);
      C->InSortedListIndex = Integer(FFlatListItems.size());
      FFlatListItems.push_back(C);
      const bool Vis = C->Visible() && (P == MemRoot() || P->Visible());
      if (Vis) FVisibleItems.push_back(C);
      if (Vis && Shown) FVisibleExpandedItems.push_back(C);
      Walk(C, Shown && Vis && C->Expanded());
    }
  };
  Walk(MemRoot(), true);
  FVisibleItemsObsolete = false;
}

// Each pair of accessors rebuilds the lists first if they are obsolete. An index out of range
// gives nil.
#define MT_FLAT(Name, List)                                                                  \
  Integer TMemoryTreeListEh::Name##Count() {                                                 \
    if (FVisibleItemsObsolete) BuildVisibleItems();                                          \
    return Integer(List.size());                                                             \
  }                                                                                          \
  TMemRecViewEh* TMemoryTreeListEh::Name##Item(Integer Index) {                              \
    if (FVisibleItemsObsolete) BuildVisibleItems();                                          \
    return Index >= 0 && size_t(Index) < List.size() ? List[size_t(Index)] : nullptr;        \
  }
MT_FLAT(VisibleExpanded, FVisibleExpandedItems)
MT_FLAT(Accountable, FVisibleItems)
MT_FLAT(FlatList, FFlatListItems)
#undef MT_FLAT

void TMemoryTreeListEh::CheckConsistency() {
  auto Fail = [](const String& What) { throw Exception("Records tree inconsistent: " + What); };
  const String Generic = CheckTreeListConsistencyEh(this);
  if (!Generic.isEmpty()) Fail(Generic);
  TRecordsListEh* RL = FView->MemTableData()->RecordsList();
  Integer Nodes = 0;
  std::function<void(TMemRecViewEh*)> Walk = [&](TMemRecViewEh* P) {
    for (Integer I = 0; I < P->Count(); ++I) {
      TMemRecViewEh* C = P->Child(I);
      ++Nodes;
      // The record must be found at the position it reports; the test for a negative index comes
      // before the lookup that uses it.
      if (!C->Rec || C->Rec->Index() < 0 || RL->Rec(C->Rec->Index()) != C->Rec) Fail("node of a record not stored");
      if (GetNode(C->Rec) != C) Fail("node map");
      if (I > 0 && P->Child(I - 1)->Rec->Index() >= C->Rec->Index()) Fail("sibling order");
      const Variant Ref = RefOf(C->Rec);
      if (P != MemRoot()) {
        if (!VarEqualsEh(KeyOf(P->Rec), Ref)) Fail("parent key");
      } else if (FullBuildCheck && !RefIsNull(Ref) && !VarEqualsEh(Ref, KeyOf(C->Rec))) {
        for (auto& [R, N] : FNodeOfRec)
          if (N != C && VarEqualsEh(KeyOf(R), Ref)) Fail("node under the root although its parent is stored");
      }
      bool ChildVisible = false;
      for (Integer J = 0; J < C->Count(); ++J) ChildVisible = ChildVisible || C->Child(J)->Visible();
      if (C->Visible() != (ChildVisible || FView->IsRecordInFilter(C->Rec))) Fail("visibility");
      Walk(C);
    }
  };
  Walk(MemRoot());
  // Every node in the tree was matched with the map above, so a larger map means entries for nodes
  // no longer in the tree.
  if (Nodes != Integer(FNodeOfRec.size())) Fail("node count");
  for (Integer I = 0; I < RL->Count(); ++I)
    if (RL->Rec(I)->UpdateStatus() != usDeleted && !GetNode(RL->Rec(I))) Fail("stored record without a node");
  // The flat lists are fresh walks.
  const bool Fresh = !FVisibleItemsObsolete;
  // Copied before the rebuild overwrites them. They are compared only if they were marked current,
  // as obsolete lists may differ.
  const std::vector<TMemRecViewEh*> Exp(FVisibleExpandedItems), Acc(FVisibleItems);
  BuildVisibleItems();
  if (Fresh && (Exp != FVisibleExpandedItems || Acc != FVisibleItems)) Fail("visible lists out of date");
}
