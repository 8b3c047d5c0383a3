// The records of a view as a tree: parents found by key (through the inserted-node stack, a key index, or
// a search), siblings in storage order, visibility from the view's filter, and the derived flat lists.
#include "grid/memtable/MemTableDataEh.h"

#include <unordered_set>

IMPLEMENT_CLASS(TMemRecViewEh, TBaseTreeNodeEh)
// A table holds a node per record: 104 bytes of the row pool.
static_assert(sizeof(TMemRecViewEh) <= 104, "a row node grew");
static_assert(alignof(TMemRecViewEh) <= rowpool::Alignment, "a row node needs more alignment than the row pool gives");
IMPLEMENT_CLASS(TMemoryTreeListEh, TTreeListEh)

// A large table holds one view node per row (two while a filter keeps the list of all rows): what a browsed row
// of a flat table does not use lives in blocks made on demand, and the node fits one 128-byte heap block.
static_assert(sizeof(void*) != 8 || sizeof(TMemRecViewEh) <= 120, "the view node grew");

const TRecDataValues& TMemRecViewEh::LookupBuffer() const {
  static const TRecDataValues None;
  return FLookup ? FLookup->Buffer : None;
}

TRecDataValues& TMemRecViewEh::LookupBufferToSet() { return Lookup().Buffer; }

void TMemRecViewEh::ClearLookupValues() {
  if (!FLookup) return;
  if (FLookup->Partial)
    FLookup->Buffer.clear();
  else
    FLookup.reset();
}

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
  for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I)
    if (!VarIsNull(VarArrayGet(V, {I}))) return false;
  return true;
}

String TMemoryTreeListEh::KeyText(const Variant& V) { return VarArrayToStrEh(V); }

bool TMemoryTreeListEh::UseTextMaps() const {
  const TIntArray& K = FView->TreeViewKeyFields();
  const TIntArray& R = FView->TreeViewRefParentFields();
  if (!FTextMapsComplete || K.empty() || K.size() != R.size() || K != FMappedKeyFields || R != FMappedRefFields)
    return false;
  TMTDataStructEh* S = FView->MemTableData()->DataStruct();
  for (size_t I = 0; I < K.size(); ++I) {
    const TVarType A = S->DataFields(K[I])->VarDataType(), B = S->DataFields(R[I])->VarDataType();
    if (A != B || A == varVariant || A == varDouble || A == varSingle) return false;
  }
  return true;
}

bool TMemoryTreeListEh::KeyIndexesServe() const {
  TMTIndexesEh* Ix = FView->MemTableData()->RecordsList()->Indexes();
  auto Serves = [](TMTIndexEh* I) { return I && I->Active() && !I->Fields().isEmpty(); };
  return Serves(Ix->GetIndexForFields(FView->TreeViewKeyFieldName())) &&
         Serves(Ix->GetIndexForFields(FView->TreeViewRefParentFieldName()));
}

void TMemoryTreeListEh::MapNode(TMemRecViewEh* Node) {
  if (!UseTextMaps()) return;
  // With both indexes the maps are not consulted: keep them empty and out of use until the next full build.
  if (KeyIndexesServe()) {
    FNodesOfKey.clear();
    FNodesOfRef.clear();
    FTextsOfNode.clear();
    FTextMapsComplete = false;
    return;
  }
  UnmapNode(Node);
  const String K = KeyText(KeyOf(Node->Rec)), R = KeyText(RefOf(Node->Rec));
  FNodesOfKey.emplace(K, Node);
  FNodesOfRef.emplace(R, Node);
  FTextsOfNode[Node] = {K, R};
}

void TMemoryTreeListEh::UnmapNode(TMemRecViewEh* Node) {
  auto It = FTextsOfNode.find(Node);
  if (It == FTextsOfNode.end()) return;
  for (auto [Map, Text] : {std::pair{&FNodesOfKey, It->second.first}, std::pair{&FNodesOfRef, It->second.second}}) {
    auto [B, E] = Map->equal_range(Text);
    for (auto J = B; J != E; ++J)
      if (J->second == Node) {
        Map->erase(J);
        break;
      }
  }
  FTextsOfNode.erase(It);
}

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
      if (N && N != Self && (!Found || R->Index() < Found->Rec->Index())) Found = N;
    }
  } else if (UseTextMaps()) {
    auto [B, E] = FNodesOfKey.equal_range(KeyText(Ref));
    for (auto J = B; J != E; ++J) {
      TMemRecViewEh* N = J->second;
      if (N != Self && VarEqualsEh(KeyOf(N->Rec), Ref) && (!Found || N->Rec->Index() < Found->Rec->Index())) Found = N;
    }
  } else {
    // Depth first, as the tree stands.
    std::vector<TMemRecViewEh*> Stack{MemRoot()};
    while (!Stack.empty() && !Found) {
      TMemRecViewEh* P = Stack.back();
      Stack.pop_back();
      for (Integer I = P->Count() - 1; I >= 0; --I) Stack.push_back(P->Child(I));
      if (P != MemRoot() && P != Self && VarEqualsEh(KeyOf(P->Rec), Ref)) Found = P;
    }
  }
  return Found ? Found : MemRoot();
}

// Puts Node among Parent's children in the view's order of their records (storage order without a sort order).
void TMemoryTreeListEh::PlaceAmongSiblings(TMemRecViewEh* Node, TMemRecViewEh* Parent) {
  // Binary search over the siblings other than Node for the first one that comes after its record.
  const Integer N = Parent->Count();
  const Integer Own = Node->Parent() == Parent ? Node->Index() : -1;
  auto At = [&](Integer I) { return Parent->Child(Own >= 0 && I >= Own ? I + 1 : I); };
  Integer Lo = 0, Hi = Own >= 0 ? N - 1 : N;
  while (Lo < Hi) {
    const Integer Mid = (Lo + Hi) / 2;
    if (FView->CompareRecs(At(Mid)->Rec, Node->Rec) < 0)
      Lo = Mid + 1;
    else
      Hi = Mid;
  }
  TMemRecViewEh* Before = Lo < (Own >= 0 ? N - 1 : N) ? At(Lo) : nullptr;
  if (Before && Own >= 0 && Before->Index() == Own + 1) {
    FVisibleItemsObsolete = true;  // already in place
    return;
  }
  if (Before)
    MoveTo(Node, Before, naInsertEh, true);
  else if (Node->Parent() != Parent || Parent->Items(Parent->Count() - 1) != Node)
    MoveTo(Node, Parent, naAddChildEh, true);
  FVisibleItemsObsolete = true;
}

// The node's record is its Rec: the node carries no user object, and so no block for one.
TMemRecViewEh* TMemoryTreeListEh::PlaceNode(TMemRecViewEh* Parent, TMemoryRecordEh* R) {
  auto* N = static_cast<TMemRecViewEh*>(AddChild(String(), Parent, nullptr));
  N->Rec = R;
  FNodeOfRec[R] = N;
  MapNode(N);
  N->SetExpanded(DefaultNodeExpanded);
  N->SetHasChildren(DefaultNodeHasChildren);
  // Appending is right when the record comes after its parent's other children.
  if (Parent->Count() > 1 && FView->CompareRecs(Parent->Child(Parent->Count() - 2)->Rec, R) > 0) PlaceAmongSiblings(N, Parent);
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
    if (S >= 2 && Matches(FInsertedNodeStack[S - 2])) {
      Parent = FInsertedNodeStack[S - 2];
      Replace = true;
    } else if (Matches(FInsertedNodeStack.back())) {
      Parent = FInsertedNodeStack.back();
    } else {
      FInsertedNodeStack.pop_back();
      if (!FInsertedNodeStack.empty()) FInsertedNodeStack.pop_back();
      while (!FInsertedNodeStack.empty() && !Matches(FInsertedNodeStack.back())) FInsertedNodeStack.pop_back();
      if (!FInsertedNodeStack.empty()) Parent = FInsertedNodeStack.back();
    }
  }
  if (!Parent) Parent = ParentNodeForRef(Ref, nullptr);
  TMemRecViewEh* N = PlaceNode(Parent, MemRecord);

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
      } else if (UseTextMaps()) {
        auto [B, E] = FNodesOfRef.equal_range(KeyText(Key));
        for (auto J = B; J != E; ++J)
          if (J->second != N && VarEqualsEh(RefOf(J->second->Rec), Key)) Orphans.push_back(J->second);
      } else {
        for (auto& [R, O] : FNodeOfRec)
          if (O != N && VarEqualsEh(RefOf(R), Key)) Orphans.push_back(O);
      }
    }
    std::sort(Orphans.begin(), Orphans.end(),
              [](TMemRecViewEh* A, TMemRecViewEh* B) { return A->Rec->Index() < B->Rec->Index(); });
    for (TMemRecViewEh* O : Orphans)
      if (O->NodeParent() != N) {
        TMemRecViewEh* OldParent = O->NodeParent();
        MoveTo(O, N, naAddChildEh, true);
        PlaceAmongSiblings(O, N);
        if (OldParent && OldParent != MemRoot()) UpdateNodeState(OldParent, true);
      }
  }
  if (Replace)
    FInsertedNodeStack.back() = N;
  else
    FInsertedNodeStack.push_back(N);
  return N;
}

void TMemoryTreeListEh::UpdateParent(TMemRecViewEh* Node) {
  MapNode(Node);  // its key or reference may have changed
  TMemRecViewEh* Parent = ParentNodeForRef(RefOf(Node->Rec), Node);
  TMemRecViewEh* OldParent = Node->NodeParent();
  if (Parent != OldParent) {
    MoveTo(Node, Parent, naAddChildEh, true);
    PlaceAmongSiblings(Node, Parent);
    if (OldParent && OldParent != MemRoot()) UpdateNodeState(OldParent, true);
  } else if (!FSortOrder.isEmpty() && !FForeignOrder) {
    PlaceAmongSiblings(Node, Parent);  // its sort values may have changed
  }
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::SetSortOrder(const String& Value) {
  if (FSortOrder == Value) return;
  FSortOrder = Value;
  Resort();
}

void TMemoryTreeListEh::Resort() {
  FForeignOrder = false;
  // The view's comparison: its order object, ties and no order by storage position.
  TTreeListEh::SortData(
      [this](TBaseTreeNodeEh* A, TBaseTreeNodeEh* B, TObject* P) { return CompareTreeNodes(A, B, P); },
      FView->OrderByList(), true);
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse) {
  TTreeListEh::SortData(CompareProg, ParamSort, ARecurse);
  FForeignOrder = true;
  FVisibleItemsObsolete = true;
  FView->ViewDataEvent(nullptr, -1, rlnListChangedEh);
}

Integer TMemoryTreeListEh::CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort) {
  (void)ParamSort;
  return FView->CompareRecs(static_cast<TMemRecViewEh*>(Node1)->Rec, static_cast<TMemRecViewEh*>(Node2)->Rec);
}

void TMemRecViewEh::SortByFields(const String& SortByStr) {
  auto* Tree = dynamic_cast<TMemoryTreeListEh*>(Owner());
  TRecordsViewEh* View = Tree ? Tree->RecordsView() : nullptr;
  if (!View || !View->OnParseOrderByStr || !View->OnCompareTreeNode) return;
  const std::unique_ptr<TObject> List = View->OnParseOrderByStr(SortByStr);
  TBaseTreeNodeEh::SortData(View->OnCompareTreeNode, List.get(), false);
  Tree->VisibleItemsBecomeObsolete();
  Tree->MarkForeignOrder();
}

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
  std::vector<TMemoryRecordEh*> Descendants;
  CollectSubtree(N, Descendants);
  TMemRecViewEh* OldParent = N->NodeParent();
  UnmapNode(N);
  FNodeOfRec.erase(MemRecord);
  for (TMemoryRecordEh* R : Descendants) {
    UnmapNode(GetNode(R));
    FNodeOfRec.erase(R);
  }
  FInsertedNodeStack.clear();
  DeleteNode(N, true);
  FVisibleItemsObsolete = true;
  // The descendants find their parents again by key (among the remaining records).
  std::sort(Descendants.begin(), Descendants.end(),
            [](TMemoryRecordEh* A, TMemoryRecordEh* B) { return A->Index() < B->Index(); });
  for (TMemoryRecordEh* R : Descendants) UpdateNodeState(AddChildAtKey(R), false);
  UpdateNodesState(nullptr);
  if (OldParent && OldParent != MemRoot()) UpdateNodeState(OldParent, true);
}

void TMemoryTreeListEh::RecordMoved(TMemoryRecordEh* Item) {
  if (TMemRecViewEh* N = GetNode(Item)) PlaceAmongSiblings(N, N->NodeParent());
}

void TMemoryTreeListEh::UpdateNodeState(TMemRecViewEh* Node, bool IsUpdateParent) {
  FVisibleItemsObsolete = true;
  if (!Node || Node == MemRoot()) return;
  bool ChildVisible = false;
  for (Integer I = 0; I < Node->Count() && !ChildVisible; ++I) ChildVisible = Node->Child(I)->Visible();
  const bool Was = Node->Visible();
  Node->SetVisible(ChildVisible || FView->IsRecordInFilter(Node->Rec));
  (void)Was;
  TMemRecViewEh* P = Node->NodeParent();
  if (IsUpdateParent && P && P != MemRoot() && P->Visible() != Node->Visible()) UpdateNodeState(P, true);
}

void TMemoryTreeListEh::UpdateNodesState(TMemRecViewEh* Parent) {
  const bool Whole = !Parent;
  if (!Parent) Parent = MemRoot();
  for (Integer I = 0; I < Parent->Count(); ++I) {
    UpdateNodesState(Parent->Child(I));
    UpdateNodeState(Parent->Child(I), false);
  }
  FVisibleItemsObsolete = true;
  if (Whole && !FilterNodeIfParentVisible) ShowChildrenOfVisibleNodes(nullptr);
}

void TMemoryTreeListEh::ShowChildrenOfVisibleNodes(TMemRecViewEh* Node) {
  if (!Node) Node = MemRoot();
  auto HasVisibleChild = [](TMemRecViewEh* N) {
    for (Integer I = 0; I < N->Count(); ++I)
      if (N->Child(I)->Visible()) return true;
    return false;
  };
  // Iterative: trees from data can be deep.
  std::vector<TMemRecViewEh*> Walk{Node}, Show;
  while (!Walk.empty()) {
    TMemRecViewEh* N = Walk.back();
    Walk.pop_back();
    for (Integer I = 0; I < N->Count(); ++I) {
      TMemRecViewEh* C = N->Child(I);
      if (!C->Visible()) continue;
      if (HasVisibleChild(C)) {
        Walk.push_back(C);
        continue;
      }
      for (Integer J = 0; J < C->Count(); ++J) Show.push_back(C->Child(J));
      while (!Show.empty()) {
        TMemRecViewEh* D = Show.back();
        Show.pop_back();
        D->SetVisible(true);
        for (Integer J = 0; J < D->Count(); ++J) Show.push_back(D->Child(J));
      }
    }
  }
  FVisibleItemsObsolete = true;
}

void TMemoryTreeListEh::ClearTree() {
  FInsertedNodeStack.clear();
  FNodeOfRec.clear();
  FNodesOfKey.clear();
  FNodesOfRef.clear();
  FTextsOfNode.clear();
  FMappedKeyFields = FView->TreeViewKeyFields();
  FMappedRefFields = FView->TreeViewRefParentFields();
  FTextMapsComplete = true;
  Clear();
  FVisibleItemsObsolete = true;
  FSortOrder = FView->SortOrder();
  FForeignOrder = false;
}

void TMemoryTreeListEh::Rebuild() {
  ClearTree();
  TMemTableDataEh* M = FView->MemTableData();
  if (!M || !FView->ViewAsTreeList()) return;
  TRecordsListEh* RL = M->RecordsList();
  TMTIndexEh* Ix = RL->Indexes()->GetIndexForFields(FView->TreeViewKeyFieldName());
  const bool ByIndex = Ix && Ix->Active() && !Ix->Fields().isEmpty();
  if (!ByIndex && !UseTextMaps()) {
    for (Integer I = 0; I < RL->Count(); ++I) AddChildAtKey(RL->Rec(I));
    UpdateNodesState(nullptr);
    if (!FSortOrder.isEmpty()) Resort();
    return;
  }
  // The whole list at once: each record's parent is the first stored record that carries its reference as key
  // (without the full build check only one stored before it, as adding the records one by one would find), then
  // the nodes are linked from the roots down, children in storage order.
  const Integer N = RL->Count();
  std::unordered_multimap<String, Integer> ByKey;
  if (!ByIndex)
    for (Integer I = 0; I < N; ++I) ByKey.emplace(KeyText(KeyOf(RL->Rec(I))), I);
  std::vector<Integer> Parent(size_t(N), -1);
  std::vector<std::vector<Integer>> Children(static_cast<size_t>(N));
  std::vector<Integer> Roots;
  for (Integer I = 0; I < N; ++I) {
    const Variant Ref = RefOf(RL->Rec(I));
    Integer Best = -1;
    auto Consider = [&](Integer J) {
      if (J != I && (FullBuildCheck || J < I) && (Best < 0 || J < Best) && VarEqualsEh(KeyOf(RL->Rec(J)), Ref)) Best = J;
    };
    if (!RefIsNull(Ref)) {
      if (ByIndex) {
        std::vector<TMemoryRecordEh*> Recs;
        Ix->FillMatchedRecsList(Ref, Recs);
        for (TMemoryRecordEh* R : Recs) Consider(R->Index());
      } else {
        auto [B, E] = ByKey.equal_range(KeyText(Ref));
        for (auto J = B; J != E; ++J) Consider(J->second);
      }
    }
    Parent[size_t(I)] = Best;
    (Best < 0 ? Roots : Children[size_t(Best)]).push_back(I);
  }
  std::vector<char> Placed(size_t(N), 0);
  auto PlaceFrom = [&](Integer Top) {
    std::vector<Integer> Queue{Top};
    for (size_t Q = 0; Q < Queue.size(); ++Q) {
      const Integer I = Queue[Q];
      Placed[size_t(I)] = 1;
      TMemRecViewEh* P = Parent[size_t(I)] >= 0 && Q > 0 ? GetNode(RL->Rec(Parent[size_t(I)])) : MemRoot();
      TMemoryRecordEh* R = RL->Rec(I);
      auto* Node = static_cast<TMemRecViewEh*>(AddChild(String(), P, nullptr));
      Node->Rec = R;
      Node->SetExpanded(DefaultNodeExpanded);
      Node->SetHasChildren(DefaultNodeHasChildren);
      FNodeOfRec[R] = Node;
      MapNode(Node);
      for (Integer C : Children[size_t(I)])
        if (!Placed[size_t(C)]) Queue.push_back(C);
    }
  };
  for (Integer I : Roots) PlaceFrom(I);
  // Records whose references go round in a loop reach no root: the first of each loop hangs under the root.
  for (Integer I = 0; I < N; ++I)
    if (!Placed[size_t(I)]) PlaceFrom(I);
  FInsertedNodeStack.clear();
  FVisibleItemsObsolete = true;
  UpdateNodesState(nullptr);
  if (!FSortOrder.isEmpty()) Resort();
}

void TMemoryTreeListEh::BuildVisibleItems() {
  FVisibleExpandedItems.clear();
  FVisibleItems.clear();
  FFlatListItems.clear();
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
  // The full check asks of each node under the root whether a record of its parent's key is stored: the keys
  // are read once, integer ones kept by value (equal as variants exactly when their values are equal); a key
  // or reference of any other kind is compared with every key as variants.
  auto IntegerKind = [](const Variant& V) {
    switch (V.VarType()) {
      case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
      case varInt64:
        return true;
      default:
        return false;
    }
  };
  std::vector<Variant> Keys, OtherKeys;
  std::unordered_set<Int64> IntegerKeys;
  if (FullBuildCheck) {
    Keys.reserve(FNodeOfRec.size());
    for (auto& [R, N] : FNodeOfRec) {
      Keys.push_back(KeyOf(R));
      if (IntegerKind(Keys.back()))
        IntegerKeys.insert(Keys.back().AsInt64());
      else
        OtherKeys.push_back(Keys.back());
    }
  }
  auto KeyStored = [&](const Variant& Ref) {
    const bool Plain = IntegerKind(Ref);
    if (Plain && IntegerKeys.count(Ref.AsInt64())) return true;
    for (const Variant& K : Plain ? OtherKeys : Keys)
      if (VarEqualsEh(K, Ref)) return true;
    return false;
  };
  Integer Nodes = 0;
  std::function<void(TMemRecViewEh*)> Walk = [&](TMemRecViewEh* P) {
    for (Integer I = 0; I < P->Count(); ++I) {
      TMemRecViewEh* C = P->Child(I);
      ++Nodes;
      if (!C->Rec || C->Rec->Index() < 0 || RL->Rec(C->Rec->Index()) != C->Rec) Fail("node of a record not stored");
      if (GetNode(C->Rec) != C) Fail("node map");
      if (I > 0 && !FForeignOrder && FView->CompareRecs(P->Child(I - 1)->Rec, C->Rec) >= 0) Fail("sibling order");
      const Variant Ref = RefOf(C->Rec);
      if (P != MemRoot()) {
        if (!VarEqualsEh(KeyOf(P->Rec), Ref)) Fail("parent key");
      } else if (FullBuildCheck && !RefIsNull(Ref) && !VarEqualsEh(Ref, KeyOf(C->Rec))) {
        // The node's own key differs from the reference, so a stored key equal to it is another record's.
        if (KeyStored(Ref)) Fail("node under the root although its parent is stored");
      }
      bool ChildVisible = false;
      for (Integer J = 0; J < C->Count(); ++J) ChildVisible = ChildVisible || C->Child(J)->Visible();
      if (C->Visible() != (ChildVisible || FView->IsRecordInFilter(C->Rec))) Fail("visibility");
      Walk(C);
    }
  };
  Walk(MemRoot());
  if (Nodes != Integer(FNodeOfRec.size())) Fail("node count");
  for (Integer I = 0; I < RL->Count(); ++I)
    if (RL->Rec(I)->UpdateStatus() != usDeleted && !GetNode(RL->Rec(I))) Fail("stored record without a node");
  // The flat lists are fresh walks.
  const bool Fresh = !FVisibleItemsObsolete;
  const std::vector<TMemRecViewEh*> Exp(FVisibleExpandedItems), Acc(FVisibleItems);
  BuildVisibleItems();
  if (Fresh && (Exp != FVisibleExpandedItems || Acc != FVisibleItems)) Fail("visible lists out of date");
}
