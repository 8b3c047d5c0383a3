// The grid library's general in-memory tree: nodes of a class chosen at construction, linked, moved,
// sorted, expanded and walked by the tree. A node carries a text and a user object that the tree never
// owns. The grouping tree, the multi-line title tree, the in-memory table's record tree and the pivot
// axis tree derive from it.
//
// Contract: attach and move keep Parent, Level and Index consistent (ReIndex is kept for callers; indexes are
// positions and never go stale) and call TreeChanged after each link; a link that would put a node
// below MaxLevel, a node of another tree, or a node under itself is refused before anything changes.
// A detached node keeps its Index and Level but no link to its former parent (which may be freed).
// A linked node's Index is its position, always current: children live in a counted list, so that taking
// one out of a long child list (an orphan adopted by its late parent) costs O(log n), not a renumbering.
// The visible-child list of a node is rebuilt lazily; while all children are visible the child list
// itself serves as the visible list. Single-threaded.
#pragma once

#include <functional>
#include <memory>

#include "framework/rtl/Classes.h"
#include "grid/base/GridLibVCL.h"
#include "grid/base/CountedListEh.h"

class TTreeListEh;
class TBaseTreeNodeEh;

enum TNodeAttachModeEh { naAddEh, naAddFirstEh, naAddChildEh, naAddChildFirstEh, naInsertEh, naAddAfterEh };
using TCompareNodesEh = std::function<Integer(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort)>;
using TTreeNodeNotifyEvent = std::function<void(TBaseTreeNodeEh* Sender)>;
using TTreeNodeNotifyResultEvent = std::function<bool(TBaseTreeNodeEh* Sender)>;
using TTreeNodeIterativeEvent = std::function<void(TBaseTreeNodeEh* Sender, TObject* Param)>;
using TTreeNodeClassEh = TClass;

class TBaseTreeNodeEh : public TPersistent {
  DECLARE_CLASS(TBaseTreeNodeEh, TPersistent)
 public:
  // The node classes are created through the metaclass: descendants keep a constructor without
  // arguments and initialise their own fields there.
  TBaseTreeNodeEh();
  ~TBaseTreeNodeEh() override;

  Integer Count() const { return FItems ? Integer(FItems->size()) : 0; }
  Integer GetCount() const { return Count(); }
  // Raises "List index out of bounds (n)" outside 0..Count-1.
  TBaseTreeNodeEh* Items(Integer Index) const;
  TBaseTreeNodeEh* GetItem(Integer Index) const { return Items(Index); }
  Integer VisibleCount() { return GetVisibleCount(); }
  Integer GetVisibleCount();
  TBaseTreeNodeEh* VisibleItems(Integer Index) { return GetVisibleItem(Index); }
  TBaseTreeNodeEh* GetVisibleItem(Integer Index);
  bool HasVisibleChildren() { return GetHasVisibleChildren(); }
  bool GetHasVisibleChildren();
  bool HasChildren() const { return FHasChildren; }
  void SetHasChildren(bool Value) { FHasChildren = Value; }

  // Child-list operations only; parent, level and index of the node are the tree's business.
  // Add and Insert raise "TBaseTreeNodeEh.Add: Tree nodes can not has different Owners" for a node of
  // another tree.
  Integer Add(TBaseTreeNodeEh* Node);
  void Insert(Integer Index, TBaseTreeNodeEh* Node);
  void Delete(Integer Index);
  void Exchange(Integer Index1, Integer Index2);
  // Links Nodes (new nodes of this tree, linked nowhere, without children) in front of the present children in
  // one step, their parent and level set: a rebuild adding many children at once. Raises as Add does.
  void InsertChildrenFirst(std::vector<TBaseTreeNodeEh*>&& Nodes);
  // The same for Count nodes from Nodes onwards.
  void InsertChildrenFirst(TBaseTreeNodeEh* const* Nodes, size_t Count);

  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer Level() const { return FLevel; }
  // Sets the level of the node and of its whole subtree; raises beyond the owner's MaxLevel.
  void SetLevel(Integer Value);
  // The position among the parent's children; for a detached node the position it last had (-1 when never
  // linked).
  Integer Index() const;
  void SetIndex(Integer Value) { FIndex = Value; }
  Integer VisibleIndex() const { return FVisibleIndex; }
  TBaseTreeNodeEh* Parent() const { return FParent; }
  void SetParent(TBaseTreeNodeEh* Value) { FParent = Value; }
  TTreeListEh* Owner() const { return FOwner; }
  void SetOwner(TTreeListEh* Value) { FOwner = Value; }
  TObject* Data() const { return FExtras ? FExtras->Data : nullptr; }
  void SetData(TObject* Value) {
    if (Value || FExtras) Extras().Data = Value;
  }
  const String& Text() const { return FExtras ? FExtras->Text : NoText(); }
  void SetText(const String& Value) {
    if (!Value.isEmpty() || FExtras) Extras().Text = Value;
  }
  // True when this node or an ancestor below the root is Node (the root never matches).
  bool IsSelfOrDescendantOf(TBaseTreeNodeEh* Node) const;

  virtual bool ExpandedChanging();
  virtual bool VisibleChanging() { return true; }
  virtual void InvalidateVisibleItems() { FVisibleItemsObsolete = true; }
  virtual void ChildVisibleChanged(TBaseTreeNodeEh* Child);
  // Empties both lists without freeing the children.
  virtual void Clear();
  virtual void ExpandedChanged();
  virtual void SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse);
  virtual void VisibleChanged();

 protected:
  void RebuildVisibleItems();
  void QuickSort(Integer L, Integer R, const TCompareNodesEh& Compare, TObject* ParamSort);

 private:
  friend class TTreeListEh;
  using TChildListEh = TCountedListEh<TBaseTreeNodeEh*>;
  // The child list, made with the first child: most nodes of a large tree are leaves.
  TChildListEh& Children();
  // What few nodes of a large tree carry (the rows of a flat table have none of it): a text, a user object and the
  // list of visible children kept while some child is hidden. Made on first use, so that the node stays small.
  struct TExtrasEh {
    TObject* Data = nullptr;
    String Text;
    std::unique_ptr<TObjectListEh> VisibleItems;
  };
  static const String& NoText();
  TExtrasEh& Extras() {
    if (!FExtras) FExtras = std::make_unique<TExtrasEh>();
    return *FExtras;
  }
  TObjectListEh* VisibleList() const { return FExtras ? FExtras->VisibleItems.get() : nullptr; }
  void DropVisibleList() {
    if (FExtras) FExtras->VisibleItems.reset();
  }
  // The fields a rebuild sets on every node it links come first, so that they share the node's first cache
  // lines; the child list is held by pointer for the same reason. The flags are bits and come last, so that a
  // derived node's first small field fills the rest of their word.
  // This node's element in its parent's child list while linked.
  TChildListEh::Handle FSlot = nullptr;
  TBaseTreeNodeEh* FParent = nullptr;
  TTreeListEh* FOwner = nullptr;
  std::unique_ptr<TChildListEh> FItems;
  std::unique_ptr<TExtrasEh> FExtras;
  Integer FIndex = -1;
  Integer FLevel = 0;
  Integer FVisibleCount = 0;
  Integer FVisibleIndex = 0;
  bool FExpanded : 1 = false;
  bool FHasChildren : 1 = false;
  bool FHasVisibleChildren : 1 = false;
  bool FVisible : 1 = true;
  bool FVisibleItemsObsolete : 1 = false;
};

class TTreeListEh : public TComponent {
  DECLARE_CLASS(TTreeListEh, TComponent)
 public:
  explicit TTreeListEh(TTreeNodeClassEh ItemClass);
  TTreeListEh(TComponent*) = delete;
  ~TTreeListEh() override;

  TBaseTreeNodeEh* Root() const { return FRoot; }
  TTreeNodeClassEh ItemClass() const { return FItemClass; }
  Integer MaxLevel() const { return FMaxLevel; }
  void SetMaxLevel(Integer Value) { FMaxLevel = Value; }

  virtual Integer CompareTreeNodes(TBaseTreeNodeEh* Node1, TBaseTreeNodeEh* Node2, TObject* ParamSort);
  virtual bool ExpandedChanging(TBaseTreeNodeEh* Node);
  virtual void ExpandedChanged(TBaseTreeNodeEh* Node);
  // Raises "Reference-loop found" when Destination is Node or lies under it; the tree is unchanged.
  virtual void MoveTo(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode, bool ReIndex);
  virtual void SortData(const TCompareNodesEh& CompareProg, TObject* ParamSort, bool ARecurse);
  virtual void TreeChanged(TBaseTreeNodeEh* Node, bool Removed, Integer OldIndex, TBaseTreeNodeEh* OldParent);

  TBaseTreeNodeEh* CreateNode(const String& Text, TObject* Data);
  TBaseTreeNodeEh* AddChild(const String& Text, TBaseTreeNodeEh* Parent, TObject* Data);
  void AttachNode(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode, bool ReIndex);
  void DetachNode(TBaseTreeNodeEh* Node, bool ReIndex);
  void DeleteNode(TBaseTreeNodeEh* Node, bool ReIndex);
  void DeleteChildren(TBaseTreeNodeEh* Node);
  // Unlinks the first Count children of Node in one step and appends them to Out, in order; they are not freed
  // and keep their own children. The children after them stay, in their order; the child list keeps its
  // memory for children linked next.
  void TakeFirstChildren(TBaseTreeNodeEh* Node, Integer Count, std::vector<TBaseTreeNodeEh*>& Out);
  // Makes a node taken out of this tree, without children, as CreateNode makes a new one (a rebuild reuses
  // nodes instead of freeing and allocating them). Raises for a linked node, one with children or of another tree.
  void RenewNode(TBaseTreeNodeEh* Node, const String& Text, TObject* Data);
  void Clear();
  void ReIndexChildren(TBaseTreeNodeEh* Node, bool Recursive = false, Integer FromIndex = -1, Integer ToIndex = -1);
  void Expand(TBaseTreeNodeEh* Node, bool Recurse);
  void Collapse(TBaseTreeNodeEh* Node, bool Recurse);

  TBaseTreeNodeEh* GetFirst() const;
  TBaseTreeNodeEh* GetNext(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevious(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetFirstChild(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetLastChild(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetNextSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetLastDescendant(TBaseTreeNodeEh* Node) const;
  bool HasChildren(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetFirstVisible() const;
  TBaseTreeNodeEh* GetNextVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const;
  bool GetPathVisible(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const;
  // The nearest ancestor (the node itself included) whose path is shown; the root when there is none.
  TBaseTreeNodeEh* GetVisibleParent(TBaseTreeNodeEh* Node, bool ConsiderCollapsed) const;
  TBaseTreeNodeEh* GetNextVisibleSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* GetPrevVisibleSibling(TBaseTreeNodeEh* Node) const;
  TBaseTreeNodeEh* FindNodeByData(TBaseTreeNodeEh* Node, TObject* Data) const;

  TTreeNodeNotifyEvent OnExpandedChanged;
  TTreeNodeNotifyResultEvent OnExpandedChanging;

 private:
  // Raises before anything is linked when Node belongs to another tree, when Destination is Node or
  // lies under it, or when Node's subtree would pass MaxLevel under NewParent.
  void CheckCanLink(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TBaseTreeNodeEh* NewParent) const;
  void AttachChecked(TBaseTreeNodeEh* Node, TBaseTreeNodeEh* Destination, TNodeAttachModeEh Mode, bool ReIndex);
  TTreeNodeClassEh FItemClass;
  Integer FMaxLevel = 1000;
  TBaseTreeNodeEh* FRoot = nullptr;
};

// Asks for the first Lines cache lines of a node (linking it touches two, renewing it three), ahead of a loop
// over scattered nodes.
inline void PrefetchNode(const TBaseTreeNodeEh* Node, int Lines = 3) {
  const char* P = reinterpret_cast<const char*>(Node);
  for (int L = 0; L < Lines; ++L) __builtin_prefetch(P + 64 * L, 1);
}

// The invariants of a tree, for tests: parent links, levels, owners, indexes (when ReIndexed) and the
// visible-child counts. Returns an empty text when they hold, else the first fault found.
String CheckTreeListConsistencyEh(TTreeListEh* Tree, bool CheckIndexes = true);
