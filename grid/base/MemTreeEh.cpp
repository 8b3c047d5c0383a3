// The general in-memory tree of the grid library.
#include "grid/base/MemTreeEh.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "grid/base/ToolCtrlsEh.h"

// Keeps an ordered tree of nodes in memory, whose node class is picked at run time, and lets
// callers link, move, sort, expand and walk it. The tree object decides whether a link is allowed
// and sets parent and level, while the node keeps its own child list and what is known about its
// visible children. Attaching and moving first run all checks, then change the lists, then report
// through TreeChanged. The slot a node holds in its parent's list ties the two together: it gives
// the position and the neighbours, and it is null while the node is unlinked. Visible-child data
// is marked obsolete by changes and rebuilt by the next reader that needs it.
IMPLEMENT_CLASS(TBaseTreeNodeEh, TPersistent)
IMPLEMENT_CLASS(TTreeListEh, TComponent)

namespace {
const char* const SDifferentOwners = "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners";
const char* const SReferenceLoop = "Reference-loop found";

[[noreturn]] void RaiseMaxLevel(Integer MaxLevel) {
  throw Exception(String("TBaseTreeNodeEh.SetLevel: Max level exceed - ") + IntToStr(MaxLevel));
}

// Levels below Node in its subtree (0 for a leaf), without recursion.
Integer SubtreeDepth(TBaseTreeNodeEh* Node) {
  Integer Depth = 0;
  std::vector<std::pair<TBaseTreeNodeEh*, Integer>> Stack{{Node, 0}};
  while (!Stack.empty()) {
    auto [N, D] = Stack.back();
    Stack.pop_back();
    if (D > Depth) Depth = D;
    // A leaf child that cannot beat the depth found so far is not pushed. With Depth already 3, a
    // leaf at level 2 is skipped, while a child with children of its own still goes on the stack.
    for (Integer I = 0; I < N->Count(); ++I)
      if (N->Items(I)->Count() > 0 || D + 1 > Depth) Stack.push_back({N->Items(I), D + 1});
  }
  return Depth;
}
// The node's position in its parent's list, -1 when the node is not in it (detached before).
Integer PositionInParent(TBaseTreeNodeEh* Node) {
  // A detached node still reports its last index, so the number alone proves nothing. The parent's
  // list is asked whether this very node stands there.
  TBaseTreeNodeEh* P = Node->Parent();
  if (!P) return -1;
  const Integer I = Node->Index();
  return I >= 0 && I < P->Count() && P->Items(I) == Node ? I : -1;
}
}  // namespace

// ---- TBaseTreeNodeEh --------------------------------------------------------------------------------------

TBaseTreeNodeEh::TBaseTreeNodeEh() = default;

// One shared empty text, so that Text can return a reference for a node that has no extras block.
const String& TBaseTreeNodeEh::NoText() {
  static const String None;
  return None;
}

// Frees the whole subtree, one nested destructor call per level. The parent is not told, so a
// linked node has to be taken out of its parent's list before it is deleted, as DeleteNode does.
TBaseTreeNodeEh::~TBaseTreeNodeEh() {
  if (!FItems) return;
  for (TBaseTreeNodeEh* C : FItems->to_vector()) {
    // The slot belongs to the list of the dying node, so the child must not keep it into its own
    // destructor.
    C->FSlot = nullptr;
    delete C;
  }
  FItems.reset();
}

TBaseTreeNodeEh::TChildListEh& TBaseTreeNodeEh::Children() {
  // Room for a few children at first (a group's footers, say) in one block.
  if (!FItems) FItems = std::make_unique<TChildListEh>(4);
  return *FItems;
}

TBaseTreeNodeEh* TBaseTreeNodeEh::Items(Integer Index) const {
  // The range is tested against Count first, which is 0 when there is no list, so FItems is not
  // touched for a node without children.
  if (Index < 0 || Index >= Count()) TList::Error("List index out of bounds (%d)", Index);
  return FItems->at(size_t(Index));
}

// While linked, the position is worked out from the slot and FIndex is ignored. FIndex answers
// only after the slot is gone.
Integer TBaseTreeNodeEh::Index() const {
  return FSlot ? Integer(TCountedListEh<TBaseTreeNodeEh*>::position(FSlot)) : FIndex;
}

Integer TBaseTreeNodeEh::Add(TBaseTreeNodeEh* Node) {
  // Tested before the list changes, so a refused node leaves both sides as they were.
  if (Node->FOwner != FOwner) throw Exception(SDifferentOwners);
  // A visible node joining children that are all visible keeps the child list usable as the visible list.
  Node->FSlot = Children().push_back(Node);
  const Integer I = Count() - 1;
  // With three children, all visible, the new node lands at I = 3 and FVisibleCount is 3, so the
  // count just grows to 4. If one of the three were hidden the count would be 2 and the visible
  // list has to be rebuilt. The first child of an empty node takes the short way too, with 0 == 0.
  if (!FVisibleItemsObsolete && FVisibleCount == I && Node->FVisible) {
    Node->FVisibleIndex = I;
    ++FVisibleCount;
    return I;
  }
  InvalidateVisibleItems();
  return I;
}

void TBaseTreeNodeEh::Insert(Integer Index, TBaseTreeNodeEh* Node) {
  if (Node->FOwner != FOwner) throw Exception(SDifferentOwners);
  if (Index < 0 || Index > Count()) TList::Error("List index out of bounds (%d)", Index);
  // Must be read before the insertion, because Count grows with it and the comparison would then
  // fail.
  const bool AllVisible = !FVisibleItemsObsolete && FVisibleCount == Count();
  Node->FSlot = Children().insert(size_t(Index), Node);
  if (AllVisible && Node->FVisible) {
    // FVisibleIndex of the shifted siblings is left alone here. The sibling walkers read it only
    // while some child is hidden, and the rebuild that comes with that state numbers the visible
    // children afresh.
    ++FVisibleCount;
    return;
  }
  InvalidateVisibleItems();
}

void TBaseTreeNodeEh::InsertChildrenFirst(std::vector<TBaseTreeNodeEh*>&& Nodes) {
  InsertChildrenFirst(Nodes.data(), Nodes.size());
}

// Builds one array of the new nodes followed by the present children and hands it to the list in a
// single assign. Adding three nodes before c0 and c1 gives n0, n1, n2, c0, c1. The new nodes get
// only their own level set, which is why they must come without children.
void TBaseTreeNodeEh::InsertChildrenFirst(TBaseTreeNodeEh* const* Nodes, size_t Count) {
  if (Count == 0) return;
  for (size_t I = 0; I < Count; ++I)
    if (Nodes[I]->FOwner != FOwner) throw Exception(SDifferentOwners);
  // Both refusals, for the owner and for the level, come before the first change to a node or to
  // the list.
  if (FOwner && FLevel + 1 > FOwner->MaxLevel()) RaiseMaxLevel(FOwner->MaxLevel());
  const bool AllVisible = !FVisibleItemsObsolete && FVisibleCount == this->Count();
  bool NewVisible = true;
  const size_t New = Count;
  std::vector<TBaseTreeNodeEh*> All;
  TChildListEh& Items = Children();
  All.reserve(New + Items.size());
  All.assign(Nodes, Nodes + Count);
  Items.for_each([&](TBaseTreeNodeEh* C) { All.push_back(C); });
  for (size_t I = 0; I < New; ++I) {
    All[I]->FParent = this;
    All[I]->FLevel = FLevel + 1;
    All[I]->FIndex = Integer(I);
    NewVisible = NewVisible && All[I]->FVisible;
  }
  // The assign lays out the list anew, so the old children get new slots as well as the added
  // ones.
  Items.assign(std::move(All), [](TBaseTreeNodeEh* N, TChildListEh::Handle Slot) { N->FSlot = Slot; });
  FHasChildren = true;
  if (AllVisible && NewVisible)
    FVisibleCount += Integer(New);
  else
    InvalidateVisibleItems();
}

void TBaseTreeNodeEh::Delete(Integer Index) {
  // Items raises for a bad index, so nothing below runs with one.
  TBaseTreeNodeEh* Node = Items(Index);
  const bool AllVisible = !FVisibleItemsObsolete && FVisibleCount == Count();
  FItems->erase(Node->FSlot);
  Node->FSlot = nullptr;
  // From here on Index answers from FIndex, so the last position is stored as the slot goes away.
  Node->FIndex = Index;
  if (AllVisible && Node->FVisible)
    --FVisibleCount;
  else
    InvalidateVisibleItems();
}

void TBaseTreeNodeEh::Exchange(Integer Index1, Integer Index2) {
  if (Index1 == Index2) return;
  // Called only for the range check, so that both indexes are proven good before anything is
  // swapped.
  Items(Index1);
  Items(Index2);
  auto* H1 = FItems->node_at(size_t(Index1));
  auto* H2 = FItems->node_at(size_t(Index2));
  // The list elements stay where they are and only their contents change places, after which each
  // node must be pointed at the element that now holds it. While all children are visible the
  // child list is also the visible list, so nothing else needs to change.
  std::swap(H1->Value, H2->Value);
  H1->Value->FSlot = H1;
  H2->Value->FSlot = H2;
  if (FVisibleItemsObsolete || FVisibleCount != Count()) InvalidateVisibleItems();
}

// Counts the visible children first and then picks one of two forms. If none is hidden, the
// separate list is dropped and the child list serves. Otherwise the visible ones are gathered in
// order: for children A, B (hidden), C the list is A, C and C gets FVisibleIndex 1.
void TBaseTreeNodeEh::RebuildVisibleItems() {
  Integer N = 0;
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->FVisible) ++N;
  if (N == Count()) {
    DropVisibleList();
    for (Integer I = 0; I < Count(); ++I) Items(I)->FVisibleIndex = I;
  } else {
    std::unique_ptr<TObjectListEh>& List = Extras().VisibleItems;
    if (!List)
      List = std::make_unique<TObjectListEh>();
    else
      List->Clear();
    List->SetCapacity(N);
    for (Integer I = 0; I < Count(); ++I) {
      TBaseTreeNodeEh* C = Items(I);
      if (!C->FVisible) continue;
      C->FVisibleIndex = List->Add(C);
    }
  }
  FVisibleCount = N;
  FVisibleItemsObsolete = false;
  FHasVisibleChildren = N > 0;
}

Integer TBaseTreeNodeEh::GetVisibleCount() {
  if (FVisibleItemsObsolete) RebuildVisibleItems();
  // The separate list exists only when some child is hidden, so VisibleList must not be followed
  // when the two counts agree.
  return FVisibleCount == Count() ? Count() : VisibleList()->Count();
}

TBaseTreeNodeEh* TBaseTreeNodeEh::GetVisibleItem(Integer Index) {
  if (FVisibleItemsObsolete) RebuildVisibleItems();
  if (FVisibleCount == Count()) return Items(Index);
  return static_cast<TBaseTreeNodeEh*>(VisibleList()->Items(Index));
}

bool TBaseTreeNodeEh::GetHasVisibleChildren() {
  if (FVisibleItemsObsolete) RebuildVisibleItems();
  return GetVisibleCount() > 0;
}

bool TBaseTreeNodeEh::ExpandedChanging() { return FOwner ? FOwner->ExpandedChanging(this) : true; }

void TBaseTreeNodeEh::ExpandedChanged() {
  if (FOwner) FOwner->ExpandedChanged(this);
}

// Reached from VisibleChanged of a child. The visible list is only marked here, so hiding many
// children in a row costs one rebuild at the next read.
void TBaseTreeNodeEh::ChildVisibleChanged(TBaseTreeNodeEh* Child) {
  (void)Child;
  InvalidateVisibleItems();
}

void TBaseTreeNodeEh::VisibleChanged() {
  if (FParent) FParent->ChildVisibleChanged(this);
}

void TBaseTreeNodeEh::Clear() {
  // The slots die with the list, so the children let go of them first. The children themselves
  // live on, and the caller has to hold their pointers beforehand, as DeleteChildren does.
  if (FItems)
    for (TBaseTreeNodeEh* C : FItems->to_vector()) C->FSlot = nullptr;
  FItems.reset();
  DropVisibleList();
  FVisibleCount = 0;
  FVisibleItemsObsolete = false;
}

void TBaseTreeNodeEh::SetExpanded(bool Value) {
  // A refusal from ExpandedChanging leaves the state as it was and raises nothing, so a caller
  // that must know has to read Expanded afterwards.
  if (FExpanded == Value || !ExpandedChanging()) return;
  FExpanded = Value;
  ExpandedChanged();
}

void TBaseTreeNodeEh::SetVisible(bool Value) {
  if (FVisible == Value) return;
  if (FOwner && FOwner->Root() == this) return;  // the root has no parent to tell
  if (!VisibleChanging()) return;
  FVisible = Value;
  // Must follow the assignment, since the parent may rebuild its visible list from FVisible as
  // soon as it is told.
  VisibleChanged();
}

void TBaseTreeNodeEh::SetLevel(Integer Value) {
  // An equal level ends the walk, which relies on the subtree already agreeing with its top node.
  if (FLevel == Value) return;
  // On a deep subtree this could raise when the upper nodes have been changed already. Attach and
  // move avoid that by measuring the subtree in CheckCanLink first.
  if (FOwner && Value > FOwner->MaxLevel()) RaiseMaxLevel(FOwner->MaxLevel());
  FLevel = Value;
  for (Integer I = 0; I < Count(); ++I) Items(I)->SetLevel(Value + 1);
}

bool TBaseTreeNodeEh::IsSelfOrDescendantOf(TBaseTreeNodeEh* Node) const {
  const TBaseTreeNodeEh* Root = FOwner ? FOwner->Root() : nullptr;
  for (const TBaseTreeNodeEh* N = this; N && N != Root; N = N->FParent)
    if (N == Node) return true;
  return false;
}

void TBaseTreeNodeEh::QuickSort(Integer L, Integer R, const TCompareNodesEh& Compare, TObject* ParamSort) {
  // Sorted as a plain array (random access in the counted list costs a descent), then put back in place.
  if (!FItems) return;
  std::vector<TBaseTreeNodeEh*> A = FItems->to_vector();
  toolctrls_detail::QuickSortIndexedRange(
      L, R, [&](Integer I, Integer J) { return Compare(A[size_t(I)], A[size_t(J)], ParamSort); },
      [&](Integer I, Integer J) { std::swap(A[size_t(I)], A[size_t(J)]); }, /*Classic=*/true);
  size_t I = 0;
  // The elements keep their places and receive the sorted nodes one after another. Every node
  // needs its slot set again, or Index and the sibling walk would follow the old order.
  for (auto* H = FItems->first(); H; H = FItems->next(H), ++I) {
    H->Value = A[I];
    A[I]->FSlot = H;
  }
}

void TBaseTreeNodeEh::SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse) {
  if (Count() == 0) return;
  QuickSort(0, Count() - 1, CompareProg, ParamSort);
  // The order of the separate visible list is wrong after a sort. When no child is hidden the
  // sorted child list already serves.
  if (FVisibleItemsObsolete || FVisibleCount != Count()) InvalidateVisibleItems();
  if (ARecurse)
    for (Integer I = 0; I < Count(); ++I) Items(I)->SortData(CompareProg, ParamSort, true);
}

// ---- TTreeListEh ------------------------------------------------------------------------------------------

TTreeListEh::TTreeListEh(TTreeNodeClassEh ItemClass) : TComponent(nullptr), FItemClass(ItemClass) {
  // The instance is cast to a tree node without a further test, so the class is checked here once
  // for the root and for all nodes CreateNode makes.
  if (!FItemClass || !FItemClass->InheritsFrom(TBaseTreeNodeEh::StaticClass()))
    throw Exception("TTreeListEh: the item class is not a tree node class");
  FRoot = static_cast<TBaseTreeNodeEh*>(FItemClass->CreateInstance(nullptr));
  FRoot->FParent = nullptr;
  FRoot->FLevel = 0;
  FRoot->FOwner = this;
  FRoot->FIndex = 0;
}

TTreeListEh::~TTreeListEh() {
  // Frees everything linked under the root through the node destructor. Detached nodes are not
  // reached from here and stay with whoever holds them.
  delete FRoot;
  FRoot = nullptr;
}

Integer TTreeListEh::CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort) {
  (void)Node1;
  (void)Node2;
  (void)ParamSort;
  return 0;
}

bool TTreeListEh::ExpandedChanging(TBaseTreeNodeEh* Node) {
  // Without a handler every change of the expanded state is allowed.
  return OnExpandedChanging ? OnExpandedChanging(Node) : true;
}

void TTreeListEh::ExpandedChanged(TBaseTreeNodeEh* Node) {
  if (OnExpandedChanged) OnExpandedChanged(Node);
}

// Does nothing here; it is the place for derived trees to follow links and removals. For a removal
// OldIndex and OldParent tell where the node was, for a new link they are -1 and null.
void TTreeListEh::TreeChanged(TBaseTreeNodeEh* Node, bool Removed, Integer OldIndex, TBaseTreeNodeEh* OldParent) {
  (void)Node;
  (void)Removed;
  (void)OldIndex;
  (void)OldParent;
}

// The node belongs to this tree but is linked nowhere: no parent and index -1. The caller owns it
// until it is attached.
TBaseTreeNodeEh* TTreeListEh::CreateNode(const String& Text, TObject* Data) {
  auto* N = static_cast<TBaseTreeNodeEh*>(FItemClass->CreateInstance(nullptr));
  N->FParent = nullptr;
  N->FOwner = this;
  N->SetData(Data);
  N->SetText(Text);
  N->FLevel = 0;
  N->FIndex = -1;
  return N;
}

TBaseTreeNodeEh* TTreeListEh::AddChild(const String& Text, TBaseTreeNodeEh* Parent, TObject* Data) {
  TBaseTreeNodeEh* N = CreateNode(Text, Data);
  try {
    AttachNode(N, Parent, naAddChildEh, true);
  } catch (...) {
    // A refused link leaves the new node unlinked, and nobody else knows of it, so it is freed
    // before the error goes on.
    delete N;
    throw;
  }
  return N;
}

void TTreeListEh::CheckCanLink(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TBaseTreeNodeEh* NewParent) const {
  if (Node->FOwner != this || Destination->FOwner != this) throw Exception(SDifferentOwners);
  // The walk starts at Destination itself, so placing a node beside or under itself is refused as
  // well as placing it below one of its descendants.
  for (TBaseTreeNodeEh* P = Destination; P && P != FRoot; P = P->FParent)
    if (P == Node) throw Exception(SReferenceLoop);
  // The deepest node of the moved subtree counts. Under a parent at level 2, a node with children
  // and grandchildren reaches 2 + 1 + 2 = 5, which may equal FMaxLevel but not pass it.
  if (NewParent->FLevel + 1 + SubtreeDepth(Node) > FMaxLevel) RaiseMaxLevel(FMaxLevel);
}

void TTreeListEh::AttachNode(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode,
                             bool ReIndex) {
  // A null node or the root is ignored without an error, and a null Destination means the root.
  // Sibling modes on the root do nothing, since the root has no siblings.
  if (!Node || Node == FRoot) return;
  if (!Destination) Destination = FRoot;
  const bool ChildMode = Mode == naAddChildEh || Mode == naAddChildFirstEh;
  if (Destination == FRoot && !ChildMode) return;
  // A sibling destination must itself be linked; a detached one leaves nothing to attach beside.
  if (!ChildMode && PositionInParent(Destination) < 0) return;
  if (PositionInParent(Node) >= 0) throw Exception("TTreeListEh.AttachNode: the node is already attached");
  // Everything that could refuse the link is checked while the tree is still as it was.
  CheckCanLink(Node, Destination, ChildMode ? Destination : Destination->FParent);
  AttachChecked(Node, Destination, Mode, ReIndex);
}

// Does the linking with no checks of its own, so it may be called only after CheckCanLink has
// passed and with the node out of any list. The sibling modes are reduced to the child modes or to
// an insertion before a neighbour.
void TTreeListEh::AttachChecked(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode,
                                bool ReIndex) {
  switch (Mode) {
    case naAddEh:
      AttachChecked(Node, Destination->FParent, naAddChildEh, ReIndex);
      break;
    case naAddFirstEh:
      AttachChecked(Node, Destination->FParent, naAddChildFirstEh, ReIndex);
      break;
    case naAddChildEh:
      Node->FParent = Destination;
      Destination->FHasChildren = true;
      Node->FIndex = Destination->Add(Node);
      // The level is set through SetLevel so that the node's whole subtree moves with it.
      Node->SetLevel(Destination->FLevel + 1);
      break;
    case naAddChildFirstEh:
      Node->FParent = Destination;
      Destination->FHasChildren = true;
      Destination->Insert(0, Node);
      Node->FIndex = 0;
      Node->SetLevel(Destination->FLevel + 1);
      if (ReIndex) ReIndexChildren(Destination);
      break;
    case naInsertEh: {
      TBaseTreeNodeEh* P = Destination->FParent;
      Node->FParent = P;
      P->FHasChildren = true;
      // Read after MoveTo has taken the node out of its old place. Moving A before D in A, B, C, D
      // first leaves B, C, D with D at 2, and the insertion at 2 gives B, C, A, D.
      const Integer At = PositionInParent(Destination);
      P->Insert(At, Node);
      Node->FIndex = At;
      Node->SetLevel(P->FLevel + 1);
      if (ReIndex) ReIndexChildren(P, false, At, -1);
      break;
    }
    case naAddAfterEh: {
      TBaseTreeNodeEh* P = Destination->FParent;
      const Integer At = PositionInParent(Destination);
      // After the last sibling there is no neighbour to insert before, so the node is appended to
      // the parent.
      if (At >= P->Count() - 1)
        AttachChecked(Node, Destination, naAddEh, ReIndex);
      else
        AttachChecked(Node, P->Items(At + 1), naInsertEh, ReIndex);
      break;
    }
  }
  TreeChanged(Node, false, -1, nullptr);
}

// Works for a linked and for a detached node. Unlike AttachNode it ignores a null Destination
// instead of taking the root. The removal from the old parent is not reported by itself:
// TreeChanged is called for the new link only.
void TTreeListEh::MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode, bool ReIndex) {
  if (!Node || Node == FRoot || !Destination) return;
  const bool ChildMode = Mode == naAddChildEh || Mode == naAddChildFirstEh;
  if (Destination == FRoot && !ChildMode) return;
  if (!ChildMode && PositionInParent(Destination) < 0) return;
  // Must come before the node leaves its old parent, or a refused move would lose its place.
  CheckCanLink(Node, Destination, ChildMode ? Destination : Destination->FParent);
  TBaseTreeNodeEh* OldParent = Node->FParent;
  const Integer At = PositionInParent(Node);
  if (OldParent && At >= 0) {
    OldParent->Delete(At);
    OldParent->FHasChildren = OldParent->Count() > 0;
    // The siblings before the gap keep their indexes.
    if (ReIndex) ReIndexChildren(OldParent, false, At, -1);
  }
  AttachChecked(Node, Destination, Mode, ReIndex);
}

void TTreeListEh::DetachNode(TBaseTreeNodeEh* Node, bool ReIndex) {
  if (!Node || !Node->FParent) return;
  // Kept aside because the node's own link is cleared before TreeChanged reports the former
  // parent.
  TBaseTreeNodeEh* P = Node->FParent;
  const Integer At = PositionInParent(Node);
  if (At < 0) return;  // already detached
  P->Delete(At);
  P->FHasChildren = P->Count() > 0;
  if (ReIndex && At < P->Count()) ReIndexChildren(P, false, At, -1);
  // The former parent may be freed while this node waits to be attached again: no link to it stays.
  Node->FParent = nullptr;
  TreeChanged(Node, true, At, P);
}

void TTreeListEh::DeleteChildren(TBaseTreeNodeEh* Node) {
  if (!Node) Node = FRoot;
  // The pointers are copied first, since Clear forgets the children without freeing them. Clearing
  // before the deletes means the node does not hold a freed child at any moment. No TreeChanged is
  // sent for these nodes.
  const std::vector<TBaseTreeNodeEh*> Children =
      Node->FItems ? Node->FItems->to_vector() : std::vector<TBaseTreeNodeEh*>();
  Node->Clear();
  for (TBaseTreeNodeEh* C : Children) delete C;
}

void TTreeListEh::TakeFirstChildren(TBaseTreeNodeEh* Node, Integer Count, std::vector<TBaseTreeNodeEh*>& Out) {
  if (!Node) Node = FRoot;
  if (!Node->FItems) return;
  TBaseTreeNodeEh::TChildListEh& Items = *Node->FItems;
  // A negative Count takes nothing and one that is too large takes all: asking for 5 of 3 children
  // gives 3.
  const size_t Taken = size_t(std::clamp<Integer>(Count, 0, Integer(Items.size())));
  if (Taken == 0) return;
  // The taken ones straight into Out (the nodes a few steps on asked for meanwhile), the others aside.
  const size_t From = Out.size();
  std::vector<TBaseTreeNodeEh*> Rest;
  Rest.reserve(Items.size() - Taken);
  size_t I = 0;
  Items.for_each([&](TBaseTreeNodeEh* C) { (I++ < Taken ? Out : Rest).push_back(C); });
  for (I = 0; I < Taken; ++I) {
    // Asks for the node eight steps ahead, and only while that one is still among the taken.
    if (I + 8 < Taken) PrefetchNode(Out[From + I + 8], 2);
    TBaseTreeNodeEh* C = Out[From + I];
    C->FSlot = nullptr;
    // With slot and parent both cleared the node meets what RenewNode demands, provided it has no
    // children.
    C->FParent = nullptr;
    C->FIndex = Integer(I);
  }
  // The child list keeps its memory for the children that come next (a rebuild links as many again).
  for (TBaseTreeNodeEh* C : Rest) C->FSlot = nullptr;
  Items.reset();
  Node->DropVisibleList();
  // An emptied node starts with zero visible children and nothing obsolete, so the next Add can
  // count up without a rebuild. If some children stay, the state is marked obsolete below.
  Node->FVisibleCount = 0;
  Node->FVisibleItemsObsolete = false;
  if (!Rest.empty()) {
    Items.assign(std::move(Rest), [](TBaseTreeNodeEh* C, TBaseTreeNodeEh::TChildListEh::Handle Slot) { C->FSlot = Slot; });
    Node->InvalidateVisibleItems();
  }
  Node->FHasChildren = Node->Count() > 0;
}

void TTreeListEh::RenewNode(TBaseTreeNodeEh* Node, const String& Text, TObject* Data) {
  if (Node->FOwner != this) throw Exception(SDifferentOwners);
  // Resetting a node that is still in a list, or that has children, would break the tree around
  // it, so it is refused. Only the fields of TBaseTreeNodeEh are renewed here; those of a derived
  // class are not touched.
  if (Node->FSlot || Node->FParent || Node->Count() > 0 || Node == FRoot)
    throw Exception("TTreeListEh.RenewNode: the node is linked or has children");
  // A reused node keeps no block it does not need: the rows of a grouping rebuild carry neither text nor data.
  if (Text.isEmpty() && !Data)
    Node->FExtras.reset();
  else {
    TBaseTreeNodeEh::TExtrasEh& E = Node->Extras();
    E.Data = Data;
    E.Text = Text;
    E.VisibleItems.reset();
  }
  Node->FExpanded = false;
  Node->FHasChildren = false;
  Node->FHasVisibleChildren = false;
  Node->FIndex = -1;
  Node->FLevel = 0;
  Node->FVisible = true;
  Node->FVisibleCount = 0;
  Node->FVisibleIndex = 0;
  Node->FVisibleItemsObsolete = false;
}

void TTreeListEh::DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex) {
  if (!Node || Node == FRoot) return;
  // The children go first, so an override of TreeChanged called from DetachNode sees a node
  // without children that is still alive but about to be freed.
  DeleteChildren(Node);
  DetachNode(Node, ReIndex);
  delete Node;
}

void TTreeListEh::Clear() { DeleteChildren(FRoot); }

void TTreeListEh::ReIndexChildren(TBaseTreeNodeEh* Node, bool Recursive, Integer FromIndex, Integer ToIndex) {
  if (!Node) Node = FRoot;
  // Indexes are positions in the counted child list; only the visible-child list may need a rebuild.
  (void)FromIndex;
  (void)ToIndex;
  if (Recursive)
    for (Integer I = 0; I < Node->Count(); ++I) ReIndexChildren(Node->Items(I), true);
  if (Node->FVisibleItemsObsolete || Node->FVisibleCount != Node->Count()) Node->InvalidateVisibleItems();
}

void TTreeListEh::Expand(TBaseTreeNodeEh* Node, bool Recurse) {
  if (!Node) Node = FRoot;
  // A leaf keeps its state, so expanding a whole tree does not mark its leaves as expanded.
  if (Node->Count() == 0) return;
  if (Node != FRoot) Node->SetExpanded(true);
  // Goes on into the children even when a handler refused to expand this node.
  if (Recurse)
    for (Integer I = 0; I < Node->Count(); ++I) Expand(Node->Items(I), true);
}

void TTreeListEh::Collapse(TBaseTreeNodeEh* Node, bool Recurse) {
  if (!Node) Node = FRoot;
  Node->SetExpanded(false);
  if (Recurse)
    for (Integer I = 0; I < Node->Count(); ++I) Collapse(Node->Items(I), true);
}

void TTreeListEh::SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse) {
  FRoot->SortData(CompareProg, ParamSort, ARecurse);
}

// ---- walking -----------------------------------------------------------------------------------------------

TBaseTreeNodeEh* TTreeListEh::GetFirst() const { return FRoot->Count() > 0 ? FRoot->Items(0) : nullptr; }

TBaseTreeNodeEh* TTreeListEh::GetFirstChild(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = FRoot;
  return Node->Count() > 0 ? Node->Items(0) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetLastChild(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = FRoot;
  return Node->Count() > 0 ? Node->Items(Node->Count() - 1) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetNextSibling(TBaseTreeNodeEh* Node) const {
  // Parent and slot are both needed: the root and detached nodes have no siblings to offer.
  if (!Node || !Node->FParent || !Node->FSlot) return nullptr;
  auto* H = TCountedListEh<TBaseTreeNodeEh*>::next(Node->FSlot);
  return H ? H->Value : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetPrevSibling(TBaseTreeNodeEh* Node) const {
  if (!Node || !Node->FParent || !Node->FSlot) return nullptr;
  auto* H = TCountedListEh<TBaseTreeNodeEh*>::prev(Node->FSlot);
  return H ? H->Value : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetLastDescendant(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = FRoot;
  if (Node->Count() == 0) return nullptr;
  while (Node->Count() > 0) Node = Node->Items(Node->Count() - 1);
  return Node;
}

bool TTreeListEh::HasChildren(TBaseTreeNodeEh* Node) const {
  if (!Node) Node = FRoot;
  return Node->Count() > 0;
}

// Walks in depth-first order, parents before children. In A(B, C(D)), E the order is A, B, C, D,
// E: from D neither D nor C has a next sibling, but A has, which gives E. Null and the root are
// returned unchanged, so a loop must not start from the root.
TBaseTreeNodeEh* TTreeListEh::GetNext(TBaseTreeNodeEh* Node) const {
  if (!Node || Node == FRoot) return Node;
  if (Node->Count() > 0) return Node->Items(0);
  for (TBaseTreeNodeEh* S = Node; S && S != FRoot; S = S->FParent)
    if (TBaseTreeNodeEh* N = GetNextSibling(S)) return N;
  return nullptr;
}

// The reverse of GetNext: the node before E in A(B, C(D)), E is the last descendant of its
// previous sibling A, which is D. A first child is preceded by its parent, and the first node of
// the tree by nothing.
TBaseTreeNodeEh* TTreeListEh::GetPrevious(TBaseTreeNodeEh* Node) const {
  if (!Node || Node == FRoot) return Node;
  if (TBaseTreeNodeEh* S = GetPrevSibling(Node)) {
    TBaseTreeNodeEh* D = GetLastDescendant(S);
    return D ? D : S;
  }
  return Node->FParent == FRoot ? nullptr : Node->FParent;
}

// Looks at the ancestors only; whether the node itself is visible is for the caller to test. The
// root's own flags do not count.
bool TTreeListEh::GetPathVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const {
  if (!Node || Node == FRoot) return false;
  for (TBaseTreeNodeEh* P = Node->FParent; P && P != FRoot; P = P->FParent)
    if (!P->FVisible || (ConsiderCollapsed && !P->FExpanded)) return false;
  return true;
}

TBaseTreeNodeEh* TTreeListEh::GetVisibleParent(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const {
  for (TBaseTreeNodeEh* N = Node; N && N != FRoot; N = N->FParent)
    if (N->FVisible && GetPathVisible(N, ConsiderCollapsed)) return N;
  return FRoot;
}

// Only the children of the root need a look, because a node deeper down cannot be shown before its
// top-level ancestor.
TBaseTreeNodeEh* TTreeListEh::GetFirstVisible() const {
  for (Integer I = 0; I < FRoot->Count(); ++I)
    if (FRoot->Items(I)->FVisible) return FRoot->Items(I);
  return nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetNextVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const {
  if (!Node || Node == FRoot) return nullptr;
  TBaseTreeNodeEh* S = Node;
  const bool Shown = Node->FVisible && GetPathVisible(Node, ConsiderCollapsed);
  if (Shown) {
    if ((Node->FExpanded || !ConsiderCollapsed) && Node->Count() > 0) {
      S = Node->Items(0);
      // If the first child is hidden, S stays on it and the loop below looks for a visible one
      // among its siblings, then climbs back past Node.
      if (S->FVisible) return S;
    }
  } else {
    // A node that is not shown: the walk goes on after the part of the tree that hides it, which is
    // the subtree of the shown ancestor when that one is collapsed, else the hidden node below it.
    TBaseTreeNodeEh* V = GetVisibleParent(Node, ConsiderCollapsed);
    S = Node;
    while (S->FParent && S->FParent != V) S = S->FParent;
    // Example: X is collapsed and holds Y, which holds Z. From Z the shown ancestor is X, and as
    // all of its content is out of sight the walk goes on after X and not after Y.
    if (V != FRoot && ConsiderCollapsed && !V->FExpanded) S = V;
  }
  for (;;) {
    // A hidden sibling is passed over together with its subtree. When the siblings run out the
    // walk climbs one level and tries those of the parent, ending at the root.
    if (TBaseTreeNodeEh* N = GetNextSibling(S)) {
      S = N;
      if (S->FVisible) return S;
      continue;
    }
    S = S->FParent;
    if (!S || S == FRoot) return nullptr;
  }
}

TBaseTreeNodeEh* TTreeListEh::GetNextVisibleSibling(TBaseTreeNodeEh* Node) const {
  if (!Node || !Node->FParent) return nullptr;
  TBaseTreeNodeEh* P = Node->FParent;
  // GetVisibleCount also rebuilds obsolete data, so FVisibleIndex is valid when it is read further
  // down. With no hidden child the index may be out of date, and the plain sibling is taken.
  if (P->GetVisibleCount() == P->Count()) return GetNextSibling(Node);
  // A hidden node has no place in the visible list, so its neighbours are searched by position.
  if (!Node->FVisible) {
    for (Integer I = Node->Index() + 1; I < P->Count(); ++I)
      if (P->Items(I)->FVisible) return P->Items(I);
    return nullptr;
  }
  const Integer I = Node->FVisibleIndex + 1;
  return I < P->GetVisibleCount() ? P->GetVisibleItem(I) : nullptr;
}

TBaseTreeNodeEh* TTreeListEh::GetPrevVisibleSibling(TBaseTreeNodeEh* Node) const {
  if (!Node || !Node->FParent) return nullptr;
  TBaseTreeNodeEh* P = Node->FParent;
  if (P->GetVisibleCount() == P->Count()) return GetPrevSibling(Node);
  if (!Node->FVisible) {
    // The stored index of a node taken out of the list can lie past the end of what remains: with
    // index 5 and three children left the search starts at 2.
    for (Integer I = std::min(Node->Index(), P->Count()) - 1; I >= 0; --I)
      if (P->Items(I)->FVisible) return P->Items(I);
    return nullptr;
  }
  const Integer I = Node->FVisibleIndex - 1;
  return I >= 0 ? P->GetVisibleItem(I) : nullptr;
}

// Searches below Node in depth-first order without testing Node itself. Null for Data finds the
// first node that carries no user object.
TBaseTreeNodeEh* TTreeListEh::FindNodeByData(TBaseTreeNodeEh* Node, TObject* Data) const {
  if (!Node) Node = FRoot;
  std::vector<TBaseTreeNodeEh*> Stack;
  for (Integer I = Node->Count() - 1; I >= 0; --I) Stack.push_back(Node->Items(I));
  while (!Stack.empty()) {
    TBaseTreeNodeEh* N = Stack.back();
    Stack.pop_back();
    if (N->Data() == Data) return N;
    // Pushed from last to first, so that the first child is popped next and the order matches
    // GetNext.
    for (Integer I = N->Count() - 1; I >= 0; --I) Stack.push_back(N->Items(I));
  }
  return nullptr;
}

// ---- consistency ---------------------------------------------------------------------------------------------

String CheckTreeListConsistencyEh(TTreeListEh* Tree, bool CheckIndexes) {
  TBaseTreeNodeEh* Root = Tree->Root();
  if (Root->Parent()) return "the root has a parent";
  if (Root->Level() != 0) return "the root's level is not 0";
  std::unordered_set<TBaseTreeNodeEh*> Seen{Root};
  std::vector<TBaseTreeNodeEh*> Stack{Root};
  while (!Stack.empty()) {
    TBaseTreeNodeEh* P = Stack.back();
    Stack.pop_back();
    const String Where = "node '" + P->Text() + "': ";
    if (P->Count() > 0 && !P->HasChildren()) return Where + "has children but HasChildren is false";
    Integer Visible = 0;
    for (Integer I = 0; I < P->Count(); ++I) {
      TBaseTreeNodeEh* C = P->Items(I);
      const String CW = "child '" + C->Text() + "' of " + Where;
      // Comes before the other tests and before the push, so a node reached twice ends the check
      // and a loop in the child links cannot keep it running.
      if (!Seen.insert(C).second) return CW + "held twice";
      if (C->Parent() != P) return CW + "parent link is wrong";
      if (C->Owner() != Tree) return CW + "owner is wrong";
      if (C->Level() != P->Level() + 1) return CW + "level is wrong";
      if (C->Level() > Tree->MaxLevel()) return CW + "level passes MaxLevel";
      if (CheckIndexes && C->Index() != I) return CW + "index is stale";
      if (C->Visible()) ++Visible;
      Stack.push_back(C);
    }
    // Compares the node's own count with one made by hand. The call may rebuild the visible list,
    // so the check can change this lazily kept state.
    if (P->GetVisibleCount() != Visible) return Where + "visible count is wrong";
    for (Integer I = 0, V = 0; I < P->Count(); ++I) {
      TBaseTreeNodeEh* C = P->Items(I);
      if (!C->Visible()) continue;
      if (P->GetVisibleItem(V) != C) return Where + "visible list is out of order";
      // The stored visible index is tested only when some child is hidden, since it is not kept up
      // to date otherwise.
      if (Visible < P->Count() && C->VisibleIndex() != V) return Where + "visible index is wrong";
      ++V;
    }
  }
  return String();
}
