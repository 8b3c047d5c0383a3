// A positional list with O(log n) insert, erase, access by position and position of an element: a treap
// whose nodes count their subtrees and know their parents. The storage's views and indexes keep their
// rows in it, so that a change in the middle of a large view does not move the rows after it.
// Handles (node pointers) stay valid until their element is erased.
// A list filled by assign_flat holds its elements in a plain array and makes its nodes only when a handle is
// asked for or its shape changes: a filter's rows that are only looked at cost no node.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

template <class T>
class TCountedListEh {
 public:
  struct Node {
    T Value;
    Node* L = nullptr;
    Node* R = nullptr;
    Node* P = nullptr;
    uint32_t Prio = 0;
    // The subtree's element count: 32 bits, so that a node of a pointer takes 40 bytes (insert refuses more).
    uint32_t Size = 1;
  };
  using Handle = Node*;

  TCountedListEh() = default;
  // FirstBlock: the number of slots allocated with the first element (lists that stay short start small).
  explicit TCountedListEh(size_t FirstBlock) : FFirstBlock(FirstBlock ? FirstBlock : 1) {}
  TCountedListEh(const TCountedListEh&) = delete;
  TCountedListEh& operator=(const TCountedListEh&) = delete;
  ~TCountedListEh() { clear(); }

  size_t size() const { return FIsFlat ? FFlat.size() : FRoot ? FRoot->Size : 0; }
  bool empty() const { return size() == 0; }
  // Whether the elements are held without nodes (as assign_flat left them).
  bool flat() const { return FIsFlat; }
  // The elements while flat (empty otherwise).
  const std::vector<T>& flat_elements() const { return FFlat; }

  Handle node_at(size_t Pos) const {
    if (Pos >= size()) throw std::out_of_range("TCountedListEh: position " + std::to_string(Pos));
    MakeNodes();
    if (FInOrder) return SlotAt(Pos);
    // Walking the rows one after another is the common case: step from the last row asked for.
    if (FCache && FCachePos + 1 == Pos) {
      FCache = Next(FCache);
      FCachePos = Pos;
      return FCache;
    }
    if (FCache && FCachePos == Pos) return FCache;
    Node* N = FRoot;
    size_t K = Pos;
    for (;;) {
      const size_t LS = SizeOf(N->L);
      if (K < LS) {
        N = N->L;
      } else if (K == LS) {
        break;
      } else {
        K -= LS + 1;
        N = N->R;
      }
    }
    FCache = N;
    FCachePos = Pos;
    return N;
  }
  T& at(size_t Pos) { return FIsFlat ? FlatAt(Pos) : node_at(Pos)->Value; }
  const T& at(size_t Pos) const { return FIsFlat ? FlatAt(Pos) : node_at(Pos)->Value; }
  T& front() { return at(0); }
  T& back() { return at(size() - 1); }

  static size_t position(Handle H) {
    size_t Pos = SizeOf(H->L);
    for (Node* N = H; N->P; N = N->P)
      if (N->P->R == N) Pos += SizeOf(N->P->L) + 1;
    return Pos;
  }

  // The first position whose element is not Before the sought one (Before(x) true for all x left of it).
  template <class F>
  size_t lower_bound(F&& Before) const {
    if (FIsFlat) return size_t(std::partition_point(FFlat.begin(), FFlat.end(), Before) - FFlat.begin());
    size_t Pos = 0;
    for (Node* N = FRoot; N;) {
      if (Before(N->Value)) {
        Pos += SizeOf(N->L) + 1;
        N = N->R;
      } else {
        N = N->L;
      }
    }
    return Pos;
  }

  Handle insert(size_t Pos, T Value) {
    if (Pos > size()) throw std::out_of_range("TCountedListEh: insert at " + std::to_string(Pos));
    if (size() >= UINT32_MAX) throw std::length_error("TCountedListEh: too many elements");
    MakeNodes();
    FCache = nullptr;
    FInOrder = false;
    Node* X = NewNode(std::move(Value));
    if (!FRoot) {
      FRoot = X;
      return X;
    }
    // Down to the leaf slot at Pos, then up by priority.
    Node* N = FRoot;
    size_t K = Pos;
    for (;;) {
      ++N->Size;
      const size_t LS = SizeOf(N->L);
      if (K <= LS) {
        if (!N->L) {
          N->L = X;
          break;
        }
        N = N->L;
      } else {
        K -= LS + 1;
        if (!N->R) {
          N->R = X;
          break;
        }
        N = N->R;
      }
    }
    X->P = N;
    while (X->P && X->P->Prio < X->Prio) Rotate(X);
    return X;
  }
  Handle push_back(T Value) { return insert(size(), std::move(Value)); }

  void erase(Handle X) {
    MakeNodes();
    FCache = nullptr;
    FInOrder = false;
    // Down by rotations until X is a leaf or has one child, then unlink it.
    while (X->L && X->R) Rotate(X->L->Prio > X->R->Prio ? X->L : X->R);
    Node* C = X->L ? X->L : X->R;
    if (C) C->P = X->P;
    Replace(X, C);
    for (Node* N = X->P; N; N = N->P) --N->Size;
    FreeNode(X);
  }
  void erase_at(size_t Pos) { erase(node_at(Pos)); }

  void clear() {
    reset();
    FBlocks.clear();
    std::vector<T>().swap(FFlat);
  }
  // Empties the list but keeps its memory for the elements that come next.
  void reset() {
    FCache = nullptr;
    FInOrder = false;
    FAtBlock = FAtStart = 0;
    if constexpr (!std::is_trivially_destructible_v<T>) {
      std::vector<Node*> Stack;
      if (FRoot) Stack.push_back(FRoot);
      while (!Stack.empty()) {
        Node* N = Stack.back();
        Stack.pop_back();
        if (N->L) Stack.push_back(N->L);
        if (N->R) Stack.push_back(N->R);
        N->~Node();
      }
    }
    FRoot = nullptr;
    FFree = nullptr;
    FBlockNext = FBlockUsed = FBlockSize = 0;
    FFlat.clear();
    FIsFlat = false;
  }

  // Replaces the content with Values as they are, without nodes (made when first needed); Values gets back
  // the memory of the elements held flat before, emptied, for the caller's next fill.
  void assign_flat(std::vector<T>& Values) {
    reset();
    FFlat.swap(Values);
    Values.clear();
    FIsFlat = true;
  }

  // Appends Value without a node when the list holds its elements flat or is empty (the list is then flat);
  // false, and nothing done, when the list has nodes: insert then.
  bool append_flat(T Value) {
    if (!FIsFlat) {
      if (FRoot) return false;
      FCache = nullptr;
      FInOrder = false;
      FIsFlat = true;
    }
    if (FFlat.size() >= UINT32_MAX) throw std::length_error("TCountedListEh: too many elements");
    FFlat.push_back(std::move(Value));
    return true;
  }

  // Takes out or puts in one element of a list holding its elements flat, in O(n) and without nodes.
  void erase_flat(size_t Pos) {
    if (!FIsFlat) throw std::logic_error("TCountedListEh: erase_flat on a list with nodes");
    if (Pos >= FFlat.size()) throw std::out_of_range("TCountedListEh: erase at " + std::to_string(Pos));
    FFlat.erase(FFlat.begin() + std::ptrdiff_t(Pos));
  }
  void insert_flat(size_t Pos, T Value) {
    if (!FIsFlat) throw std::logic_error("TCountedListEh: insert_flat on a list with nodes");
    if (Pos > FFlat.size()) throw std::out_of_range("TCountedListEh: insert at " + std::to_string(Pos));
    FFlat.insert(FFlat.begin() + std::ptrdiff_t(Pos), std::move(Value));
  }

  // Replaces the content in O(n); Placed(value, handle) is told where each element went, Ahead(value) a few
  // elements before (to ask for what Placed will touch).
  template <class F>
  void assign(std::vector<T>&& Values, F&& Placed) {
    assign(std::move(Values), std::forward<F>(Placed), [](const T&) {});
  }
  template <class F, class A>
  void assign(std::vector<T>&& Values, F&& Placed, A&& Ahead) {
    reset();
    const size_t N = Values.size();
    if (N == 0) return;
    if (N > UINT32_MAX) throw std::length_error("TCountedListEh: too many elements");
    // The slots of the kept blocks and, when they do not suffice, one block for the rest: the nodes lie
    // together, in order.
    size_t Capacity = 0;
    for (const TBlock& B : FBlocks) Capacity += B.Size;
    if (Capacity < N) {
      const size_t Size = std::max(N - Capacity, FFirstBlock);
      FBlocks.push_back({std::unique_ptr<TSlot[]>(new TSlot[Size]), Size});
    }
    // The nodes made in order and linked as a balanced tree as they are made: each range's middle node over its
    // halves, a range's left half made before its middle node, so that the nodes are written one after another
    // in memory. The priorities keep the heap order by depth, each level in its own band (random within it), so
    // that later inserts with random priorities settle where they would in a tree of random priorities.
    struct TLink {
      TCountedListEh& List;
      std::vector<T>& Values;
      F& Placed;
      A& Ahead;
      size_t N;
      Node* Make(size_t Lo, size_t Hi, unsigned Depth) {
        if (Lo >= Hi) return nullptr;
        const size_t Mid = Lo + (Hi - Lo) / 2;
        Node* L = Make(Lo, Mid, Depth + 1);
        if (Mid + 16 < N) Ahead(Values[Mid + 16]);
        Node* X = List.NewNode(std::move(Values[Mid]));
        Placed(X->Value, X);
        X->P = nullptr;
        X->L = L;
        if (L) L->P = X;
        X->Size = uint32_t(Hi - Lo);
        const uint32_t Band = Depth < 32 ? uint32_t(1) << (31 - Depth) : 0;
        X->Prio = Band ? Band | (List.NextPrio() & (Band - 1)) : 0;
        Node* R = Make(Mid + 1, Hi, Depth + 1);
        X->R = R;
        if (R) R->P = X;
        return X;
      }
    } Link{*this, Values, Placed, Ahead, N};
    FRoot = Link.Make(0, N, 0);
    // The fill took the slots in turn from the first block on: an element's slot is its position.
    FInOrder = true;
  }
  // The same number of elements in another order: Values take the existing nodes in turn, so the tree keeps
  // its shape and nothing is allocated; Placed(value, handle) is told where each element went.
  template <class F>
  void reorder(std::vector<T>&& Values, F&& Placed) {
    if (Values.size() != size()) throw std::length_error("TCountedListEh: reorder to another size");
    reorder_by([&Values](size_t I) { return std::move(Values[I]); }, [&Placed](size_t, Handle H) { Placed(H->Value, H); },
               [](size_t) -> const void* { return nullptr; });
  }
  // The same with the element for position I given by ValueAt(I), asked for in turn, and Placed(I, handle) told
  // its node. Ahead(I), called a few positions before ValueAt(I), returns the memory that Placed will write for
  // it (or nullptr), which is asked for then (the callback only says where: a callback that only asks for memory
  // may be dropped as doing nothing).
  template <class V, class F, class A>
  void reorder_by(V&& ValueAt, F&& Placed, A&& Ahead) {
    MakeNodes();
    FCache = nullptr;
    const size_t Count = size();
    constexpr size_t Distance = 16;
    for (size_t I = 0; I < Distance && I < Count; ++I)
      if (const void* P = Ahead(I)) __builtin_prefetch(P, 1);
    auto Take = [&](Node* N, size_t I) {
      if (I + Distance < Count)
        if (const void* P = Ahead(I + Distance)) __builtin_prefetch(P, 1);
      N->Value = ValueAt(I);
      Placed(I, N);
    };
    size_t I = 0;
    EachNode([&](Node* N) { Take(N, I++); });
  }
  void assign(std::vector<T>&& Values) {
    assign(std::move(Values), [](const T&, Handle) {});
  }

  // Exchanges the contents of two lists (handles stay valid and go with their elements).
  void swap(TCountedListEh& O) noexcept {
    std::swap(FBlocks, O.FBlocks);
    std::swap(FBlockNext, O.FBlockNext);
    std::swap(FBlockUsed, O.FBlockUsed);
    std::swap(FBlockSize, O.FBlockSize);
    std::swap(FFirstBlock, O.FFirstBlock);
    std::swap(FFree, O.FFree);
    std::swap(FRoot, O.FRoot);
    std::swap(FSeed, O.FSeed);
    std::swap(FCache, O.FCache);
    std::swap(FCachePos, O.FCachePos);
    std::swap(FInOrder, O.FInOrder);
    std::swap(FAtBlock, O.FAtBlock);
    std::swap(FAtStart, O.FAtStart);
    std::swap(FFlat, O.FFlat);
    std::swap(FIsFlat, O.FIsFlat);
  }

  std::vector<T> to_vector() const {
    std::vector<T> Out;
    Out.reserve(size());
    for_each([&](const T& V) { Out.push_back(V); });
    return Out;
  }
  // F(value) for the elements in order.
  template <class F>
  void for_each(F&& Each) const {
    if (FIsFlat) {
      for (const T& V : FFlat) Each(V);
      return;
    }
    EachNode([&](const Node* N) { Each(std::as_const(N->Value)); });
  }

  Handle first() const {
    MakeNodes();
    return First();
  }
  Handle last() const {
    MakeNodes();
    Node* N = FRoot;
    while (N && N->R) N = N->R;
    return N;
  }
  static Handle next(Handle N) { return Next(N); }
  static Handle prev(Handle N) {
    if (N->L) {
      N = N->L;
      while (N->R) N = N->R;
      return N;
    }
    while (N->P && N->P->L == N) N = N->P;
    return N->P;
  }

  // Sizes, parent links and priorities; empty when they hold, else the first fault.
  std::string check() const {
    if (FIsFlat) return FRoot ? "nodes beside the flat elements" : std::string();
    if (FRoot && FRoot->P) return "root has a parent";
    std::vector<Node*> Order;
    std::vector<Node*> Stack;
    if (FRoot) Stack.push_back(FRoot);
    while (!Stack.empty()) {
      Node* N = Stack.back();
      Stack.pop_back();
      if (N->Size != SizeOf(N->L) + SizeOf(N->R) + 1) return "subtree size";
      for (Node* C : {N->L, N->R}) {
        if (!C) continue;
        if (C->P != N) return "parent link";
        if (C->Prio > N->Prio) return "priority order";
        Stack.push_back(C);
      }
      Order.push_back(N);
    }
    size_t I = 0;
    for (Node* N = First(); N; N = Next(N), ++I)
      if (position(N) != I) return "position";
    if (I != size()) return "walk length";
    return std::string();
  }

 private:
  static size_t SizeOf(const Node* N) { return N ? N->Size : 0; }
  // Each(node) for the nodes in order: where the list was filled in one step and has not changed in shape
  // since, the slots in turn (the positions in turn), else a walk through the tree.
  template <class F>
  void EachNode(F&& Each) const {
    if (!FInOrder) {
      for (Node* N = First(); N; N = Next(N)) Each(N);
      return;
    }
    size_t Left = size();
    for (size_t B = 0; Left > 0 && B < FBlocks.size(); ++B) {
      const size_t In = std::min(Left, FBlocks[B].Size);
      for (size_t J = 0; J < In; ++J) Each(reinterpret_cast<Node*>(&FBlocks[B].Slots[J]));
      Left -= In;
    }
  }
  static Node* First(Node* N) {
    while (N && N->L) N = N->L;
    return N;
  }
  Node* First() const { return First(FRoot); }
  static Node* Next(Node* N) {
    if (N->R) return First(N->R);
    while (N->P && N->P->R == N) N = N->P;
    return N->P;
  }
  void Replace(Node* Old, Node* New) {
    if (!Old->P)
      FRoot = New;
    else if (Old->P->L == Old)
      Old->P->L = New;
    else
      Old->P->R = New;
  }
  // Lifts X above its parent.
  void Rotate(Node* X) {
    Node* P = X->P;
    Node* G = P->P;
    if (P->L == X) {
      P->L = X->R;
      if (X->R) X->R->P = P;
      X->R = P;
    } else {
      P->R = X->L;
      if (X->L) X->L->P = P;
      X->L = P;
    }
    X->P = G;
    Replace(P, X);
    P->P = X;
    P->Size = uint32_t(SizeOf(P->L) + SizeOf(P->R) + 1);
    X->Size = uint32_t(SizeOf(X->L) + SizeOf(X->R) + 1);
  }
  uint32_t NextPrio() {
    // xorshift: fixed seed, so that a run is repeatable.
    FSeed ^= FSeed << 13;
    FSeed ^= FSeed >> 17;
    FSeed ^= FSeed << 5;
    return FSeed;
  }

  // Nodes come from blocks of growing size, freed ones are reused: one allocation per many rows.
  Node* NewNode(T&& Value) {
    void* Mem;
    if (FFree) {
      Mem = FFree;
      FFree = FFree->Next;
    } else {
      if (FBlockUsed == FBlockSize) {
        // The blocks kept by reset are taken again in turn before any new one.
        if (FBlockNext == FBlocks.size()) {
          const size_t Size = FBlocks.empty() ? FFirstBlock : std::min<size_t>(FBlocks.back().Size * 2, 4096);
          FBlocks.push_back({std::unique_ptr<TSlot[]>(new TSlot[Size]), Size});
        }
        FBlockSize = FBlocks[FBlockNext].Size;
        ++FBlockNext;
        FBlockUsed = 0;
      }
      Mem = &FBlocks[FBlockNext - 1].Slots[FBlockUsed++];
    }
    Node* X = new (Mem) Node{std::move(Value)};
    X->Prio = NextPrio();
    return X;
  }
  const T& FlatAt(size_t Pos) const {
    if (Pos >= FFlat.size()) throw std::out_of_range("TCountedListEh: position " + std::to_string(Pos));
    return FFlat[Pos];
  }
  T& FlatAt(size_t Pos) { return const_cast<T&>(std::as_const(*this).FlatAt(Pos)); }
  // The nodes of the elements held flat, made as by a fill in one step; the array keeps its memory for the
  // next flat fill. Logically const: the elements and their order do not change (the lists are never
  // defined const).
  void MakeNodes() const {
    if (!FIsFlat) return;
    auto* Self = const_cast<TCountedListEh*>(this);
    std::vector<T> Values;
    Values.swap(Self->FFlat);
    Self->FIsFlat = false;
    Self->assign(std::move(Values));
    Values.clear();
    Self->FFlat.swap(Values);
  }
  void FreeNode(Node* X) {
    void* Mem = X;
    X->~Node();
    FFree = new (Mem) TFreeSlot{FFree};
  }
  struct TSlot {
    alignas(Node) unsigned char Bytes[sizeof(Node)];
  };
  struct TBlock {
    std::unique_ptr<TSlot[]> Slots;
    size_t Size;
  };
  std::vector<TBlock> FBlocks;
  // FBlockNext - 1 is the block being filled, FBlockUsed of its FBlockSize slots taken.
  size_t FBlockNext = 0, FBlockUsed = 0, FBlockSize = 0, FFirstBlock = 16;
  struct TFreeSlot {
    TFreeSlot* Next;
  };
  TFreeSlot* FFree = nullptr;

  // The elements while held without nodes (FIsFlat); otherwise empty, its memory kept.
  std::vector<T> FFlat;
  bool FIsFlat = false;

  Node* FRoot = nullptr;
  uint32_t FSeed = 2463534242u;
  mutable Node* FCache = nullptr;
  mutable size_t FCachePos = 0;
  // True after a fill in one step until the shape changes: the element at position P lies in slot P, counting
  // the slots of the blocks in turn. FAtBlock is the block a position was last found in, FAtStart its first
  // position.
  bool FInOrder = false;
  mutable size_t FAtBlock = 0, FAtStart = 0;
  Node* SlotAt(size_t Pos) const {
    if (FAtBlock >= FBlocks.size() || Pos < FAtStart) FAtBlock = FAtStart = 0;
    while (Pos >= FAtStart + FBlocks[FAtBlock].Size) FAtStart += FBlocks[FAtBlock++].Size;
    return reinterpret_cast<Node*>(&FBlocks[FAtBlock].Slots[Pos - FAtStart]);
  }
};
