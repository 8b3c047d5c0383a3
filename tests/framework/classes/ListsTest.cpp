/*
 * Drives the pointer list and its relatives (notifying, object-owning, component-holding, bit,
 * stack, queue and locked lists) through their public calls and compares the outcome with literal
 * values or a standard-library reference. Small integers are cast to pointers and back so that
 * contents compare as numbers; they point at nothing, so they must not go into a list that frees
 * its items. Errors are matched by exception type and exact message. Ownership tests read a static
 * instance counter, which has to be reset before the first object is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "framework/rtl/Classes.h"
#include "framework/rtl/Contnrs.h"
#include "tests/common/TestTools.h"

namespace {

template <class E>
String ErrorText(const std::function<void()>& F) {
  return TestTools::MessageOf<E>(F, QStringLiteral("<no error>"));
}

// Zero turns into a null pointer, so code that treats nil items apart sees it; the sort test
// stores such values too.
Pointer P(intptr_t v) { return reinterpret_cast<Pointer>(v); }
intptr_t V(Pointer p) { return reinterpret_cast<intptr_t>(p); }

std::vector<intptr_t> Values(const TList& L) {
  std::vector<intptr_t> r;
  for (Integer i = 0; i < L.Count(); ++i) r.push_back(V(L[i]));
  return r;
}

class TRecordingList : public TList {
 public:
  // Clear has to run here: by the time the base destructor runs, virtual calls no longer reach
  // this Notify and Log is gone.
  ~TRecordingList() override { Clear(); }
  std::vector<std::pair<intptr_t, TListNotification>> Log;

 protected:
  void Notify(Pointer Ptr, TListNotification Action) override { Log.emplace_back(V(Ptr), Action); }
};

// The counter is shared by all instances, and the virtual destructor keeps it right when an object
// is deleted through a base pointer.
struct TCounted : TObject {
  static inline int Alive = 0;
  TCounted() { ++Alive; }
  ~TCounted() override { --Alive; }
};

}  // namespace

TEST(TListTest, EditingOperationsKeepOrder) {
  TList L;
  for (int i = 1; i <= 5; ++i) L.Add(P(i));
  L.Insert(0, P(9));  // 9 1 2 3 4 5
  L.Delete(2);        // 9 1 3 4 5
  L.Move(0, 4);       // 1 3 4 5 9
  L.Exchange(0, 1);   // 3 1 4 5 9
  // Remove answers with the index the item had: 4 stood at 2 in 3 1 4 5 9.
  EXPECT_EQ(L.Remove(P(4)), 2);
  EXPECT_EQ(L.Extract(P(5)), P(5));
  EXPECT_EQ(L.Extract(P(77)), nullptr);
  EXPECT_EQ(Values(L), (std::vector<intptr_t>{3, 1, 9}));
  EXPECT_EQ(L.IndexOf(P(9)), 2);
  EXPECT_EQ(L.Remove(P(42)), -1);
  // Growing from three items to five appends two nil slots, which Pack then drops again.
  L.SetCount(5);
  L.Pack();
  EXPECT_EQ(L.Count(), 3);
  EXPECT_EQ(V(L.First()), 3);
  EXPECT_EQ(V(L.Last()), 9);
}

TEST(TListTest, BadIndexesRaiseWithTheIndex) {
  TList L;
  L.Add(P(1));
  L.Add(P(2));
  // The operations share one list of two items by reference, so the check after the loop also
  // proves that a refused call changed nothing.
  struct Case {
    std::function<void()> Op;
    const char* Text;
  } cases[] = {
      {[&] { L.Delete(-1); }, "List index out of bounds (-1)"},
      {[&] { L.Items(2); }, "List index out of bounds (2)"},
      {[&] { L.Insert(3, nullptr); }, "List index out of bounds (3)"},
      {[&] { L.Move(0, 5); }, "List index out of bounds (5)"},
      {[&] { L.Exchange(0, -3); }, "List index out of bounds (-3)"},
      {[&] { L.SetCapacity(1); }, "List capacity out of bounds (1)"},
      {[&] { L.SetCount(-1); }, "List count out of bounds (-1)"},
      {[] {
         TList E;
         E.First();
       },
       "List index out of bounds (0)"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText<EListError>(c.Op), QString::fromLatin1(c.Text));
  EXPECT_EQ(Values(L), (std::vector<intptr_t>{1, 2}));
}

TEST(TListTest, NotifiesAddsDeletesAndExtracts) {
  TRecordingList L;
  L.Add(P(1));
  L.Add(nullptr);  // nil items are not announced
  L.Add(P(2));
  // The nil moves to index 0 and 2 to index 1, which the next two calls rely on.
  L.Extract(P(1));
  L.SetItems(0, P(3));  // replaces the nil: only the new item is announced
  L.Delete(0);
  L.Clear();
  using N = std::pair<intptr_t, TListNotification>;
  EXPECT_EQ(L.Log, (std::vector<N>{
                       {1, lnAdded}, {2, lnAdded}, {1, lnExtracted}, {3, lnAdded}, {3, lnDeleted}, {2, lnDeleted}}));
}

TEST(TListTest, SortOrdersAndSurvivesABrokenComparison) {
  // A fixed seed repeats the same data on each run; 2000 draws from 500 values guarantee equal
  // items.
  std::mt19937 rng(7);
  TList L;
  std::vector<intptr_t> ref;
  for (int i = 0; i < 2000; ++i) {
    const intptr_t v = rng() % 500;
    L.Add(P(v));
    ref.push_back(v);
  }
  // Values stay within 0 to 499, so the difference cannot overflow.
  L.Sort([](Pointer a, Pointer b) { return Integer(V(a) - V(b)); });
  std::sort(ref.begin(), ref.end());
  EXPECT_EQ(Values(L), ref);

  // A comparison that answers at random must not run outside the list nor lose items.
  L.Sort([&](Pointer, Pointer) { return Integer(rng() % 3) - 1; });
  // The order is arbitrary now, so only the sorted contents can be compared.
  auto got = Values(L);
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, ref);
}

TEST(TListTest, AssignOperators) {
  auto Make = [](std::initializer_list<intptr_t> v) {
    auto* l = new TList;
    for (auto x : v) l->Add(P(x));
    return std::unique_ptr<TList>(l);
  };
  // Expected also fixes the order. With 1 2 3 as destination and 3 4 5 as source, laSrcUnique
  // leaves what only the destination had, laDestUnique what only the source had.
  struct Case {
    TListAssignOp Op;
    std::vector<intptr_t> Expected;
  } cases[] = {
      {laCopy, {3, 4, 5}},   {laAnd, {3}},          {laOr, {1, 2, 3, 4, 5}},
      {laXor, {1, 2, 4, 5}}, {laSrcUnique, {1, 2}}, {laDestUnique, {4, 5}},
  };
  for (const auto& c : cases) {
    auto Dest = Make({1, 2, 3});
    auto Src = Make({3, 4, 5});
    Dest->Assign(Src.get(), c.Op);
    EXPECT_EQ(Values(*Dest), c.Expected) << int(c.Op);
  }
  // Assigning a list to itself must not empty it before copying.
  auto Self = Make({1, 2});
  Self->Assign(Self.get());
  EXPECT_EQ(Values(*Self), (std::vector<intptr_t>{1, 2}));
}

TEST(TObjectListTest, FreesOwnedObjectsOnlyWhenOwning) {
  TCounted::Alive = 0;
  {
    TObjectList L;
    L.Add(new TCounted);
    L.Add(new TCounted);
    auto* Kept = new TCounted;
    L.Add(Kept);
    L.Delete(0);
    EXPECT_EQ(TCounted::Alive, 2);
    EXPECT_EQ(L.Extract(Kept), Kept);  // extracted objects are the caller's
    delete Kept;
    EXPECT_EQ(L.FindInstanceOf(TObject::StaticClass(), false), 0);
  }
  EXPECT_EQ(TCounted::Alive, 0);
  // Lives on the stack, so a list that tried to free it would corrupt memory; the count of 1
  // afterwards shows it was left alone.
  TCounted Stack;
  {
    TObjectList L(false);
    L.Add(&Stack);
  }
  EXPECT_EQ(TCounted::Alive, 1);
}

TEST(TComponentListTest, DropsComponentsFreedElsewhere) {
  TComponent Owner(nullptr);
  auto* A = new TComponent(&Owner);
  auto* B = new TComponent(&Owner);
  {
    TComponentList L(false);
    L.Add(A);
    L.Add(B);
    delete A;
    ASSERT_EQ(L.Count(), 1);
    EXPECT_EQ(L[0], B);
  }
  delete B;  // the list is gone; B must not try to tell it
  EXPECT_EQ(Owner.ComponentCount(), 0);
}

TEST(TBitsTest, GrowsOnWriteAndFindsOpenBit) {
  TBits B;
  B.SetBits(0, true);
  B.SetBits(1, true);
  B.SetBits(70, true);
  EXPECT_EQ(B.Size(), 71);
  EXPECT_TRUE(B[70]);
  EXPECT_FALSE(B[69]);
  EXPECT_EQ(B.OpenBit(), 2);
  // 65 rather than 64 keeps bit 64. With 32-bit or 64-bit storage words, bit 70 shares its word,
  // so dropping whole words would not be enough to forget it.
  B.SetSize(65);
  B.SetSize(71);
  EXPECT_FALSE(B[70]);  // shrinking forgets the bits beyond the size
  EXPECT_EQ(ErrorText<EBitsError>([&] { B.Bits(71); }), QStringLiteral("Bits index out of range"));
  EXPECT_EQ(ErrorText<EBitsError>([&] { B.SetBits(-1, true); }), QStringLiteral("Bits index out of range"));
}

TEST(ContnrsTest, StackAndQueueOrder) {
  TStack S;
  TQueue Q;
  for (int i = 1; i <= 3; ++i) {
    S.Push(P(i));
    Q.Push(P(i));
  }
  EXPECT_EQ(V(S.Peek()), 3);
  EXPECT_EQ(V(S.Pop()), 3);
  EXPECT_EQ(V(S.Pop()), 2);
  EXPECT_EQ(V(Q.Pop()), 1);
  EXPECT_EQ(V(Q.Pop()), 2);
  EXPECT_TRUE(Q.AtLeast(1));
  Q.Pop();
  EXPECT_EQ(ErrorText<EListError>([&] { Q.Pop(); }), QStringLiteral("List index out of bounds (-1)"));
}

TEST(TThreadListTest, DuplicatesPolicy) {
  TThreadList L;
  L.Add(P(1));
  L.Add(P(1));
  // The list may be used only between LockList and UnlockList. EXPECT, unlike ASSERT, does not
  // leave the test on failure, so the unlock is still reached.
  EXPECT_EQ(L.LockList()->Count(), 1);
  L.UnlockList();
  L.SetDuplicates(dupError);
  EXPECT_THROW(L.Add(P(1)), EListError);
  L.SetDuplicates(dupAccept);
  L.Add(P(1));
  EXPECT_EQ(L.LockList()->Count(), 2);
  L.UnlockList();
}
