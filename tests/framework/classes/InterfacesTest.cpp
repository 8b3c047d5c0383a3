/*
 * Checks interface queries, reference counting, interface lists and the class registry. Small
 * classes answer QueryInterface for the interfaces they list and pass other identifiers to their
 * base. The counted ones keep a tally of live objects in TSquare::Alive, which tests set to zero
 * first and read to see exactly when an object is freed. Components answer the same queries but
 * are freed by their owner instead of by a count. The registry tests look classes up by name, by
 * alias and after removal.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/rtl/Classes.h"

namespace {

// The virtual base means an object implementing both IShape and INamed has one IInterface part
// between them, so converting either to the root is unambiguous.
struct IShape : public virtual IInterface {
  DECLARE_IID("{8FF448B0-1C2D-4E5F-8A9B-0C1D2E3F4A5B}")
  virtual int Corners() = 0;
};

struct INamed : public virtual IInterface {
  DECLARE_IID("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}")
  virtual String Name() = 0;
};

// No class here implements it, so a query for it must fail.
struct IUnused : public virtual IInterface {
  DECLARE_IID("{11111111-2222-3333-4444-555555555555}")
};

class TSquare : public TInterfacedObject, public IShape, public INamed {
 public:
  // Shared by all instances, those of derived classes included.
  static inline int Alive = 0;
  TSquare() { ++Alive; }
  ~TSquare() override { --Alive; }
  // GetInterfaceOf tries the two listed interfaces. Whatever it does not match, such as the root,
  // goes on to the base class.
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<IShape, INamed>(this, IID, Obj) ? S_OK : TInterfacedObject::QueryInterface(IID, Obj);
  }
  int Corners() override { return 4; }
  String Name() override { return QStringLiteral("square"); }
};

// Components that implement interfaces: the root functions are the component's (no counting).
class TShapedComponent : public TComponent, public IShape {
 public:
  using TComponent::TComponent;
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<IShape>(this, IID, Obj) ? S_OK : TComponent::QueryInterface(IID, Obj);
  }
  COMPONENT_INTERFACE_COUNTING(TComponent)
  int Corners() override { return 3; }
};

// Queries run down the chain: INamed is matched here, IShape in TShapedComponent, and the rest in
// TComponent. A descendant that skipped its parent's QueryInterface would lose the parent's
// interfaces.
class TNamedShapedComponent : public TShapedComponent, public INamed {
 public:
  using TShapedComponent::TShapedComponent;
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<INamed>(this, IID, Obj) ? S_OK : TShapedComponent::QueryInterface(IID, Obj);
  }
  String Name() override { return QStringLiteral("triangle"); }
};

// Lists none of its interfaces in QueryInterface: it answers the root only.
class TNamedComponent : public TComponent, public INamed {
 public:
  using TComponent::TComponent;
  COMPONENT_INTERFACES(TComponent)
  String Name() override { return QStringLiteral("plain"); }
};

class TRegA : public TPersistent {
  DECLARE_CLASS(TRegA, TPersistent)
};
IMPLEMENT_CLASS(TRegA, TPersistent)
class TRegB : public TRegA {
  DECLARE_CLASS(TRegB, TRegA)
};
IMPLEMENT_CLASS(TRegB, TRegA)
// A different class that claims the same name as TRegA.
class TRegImpostor : public TPersistent {
  DECLARE_CLASS(TRegImpostor, TPersistent)
};
// Written by hand in place of IMPLEMENT_CLASS so the metaclass can carry the name "TRegA" while
// being a different object. The static local keeps its address valid for the whole run.
TClass TRegImpostor::StaticClass() {
  static const TMetaClass meta("TRegA", TPersistent::StaticClass(), nullptr);
  return &meta;
}

}  // namespace

TEST(TGUIDTest, TextRoundTripAndBadText) {
  // Lower-case digits are accepted on reading, while writing gives upper case.
  const TGUID G = StringToGUID(QStringLiteral("{8ff448b0-1c2d-4e5f-8a9b-0c1d2e3f4a5b}"));
  EXPECT_TRUE(IsEqualGUID(G, IShape::IID));
  EXPECT_EQ(GUIDToString(G), QStringLiteral("{8FF448B0-1C2D-4E5F-8A9B-0C1D2E3F4A5B}"));
  const TGUID N = TGUID::NewGuid();
  EXPECT_EQ(StringToGUID(GUIDToString(N)), N);
  EXPECT_FALSE(N == TGUID::Empty());
  // In order: empty text, missing braces, a digit that is not hexadecimal, a wrong separator, and
  // a character after the closing brace.
  for (const char* Bad : {"", "8FF448B0-1C2D-4E5F-8A9B-0C1D2E3F4A5B", "{8FF448B0-1C2D-4E5F-8A9B-0C1D2E3F4A5G}",
                          "{8FF448B0+1C2D-4E5F-8A9B-0C1D2E3F4A5B}", "{8FF448B0-1C2D-4E5F-8A9B-0C1D2E3F4A5B}x"}) {
    try {
      StringToGUID(QString::fromLatin1(Bad));
      // Reached only if the bad text was accepted without an exception.
      ADD_FAILURE() << Bad;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid GUID value").arg(QString::fromLatin1(Bad)));
    }
  }
}

TEST(TInterfacedObjectTest, ReferenceCountingFreesWithTheLastReference) {
  TSquare::Alive = 0;
  {
    TInterfacePtr<IShape> Shape(new TSquare);
    EXPECT_EQ(Shape->Corners(), 4);
    TInterfacePtr<INamed> Named;
    ASSERT_TRUE(Supports(Shape, Named));
    EXPECT_EQ(Named->Name(), QStringLiteral("square"));
    TInterfacePtr<IUnused> None;
    EXPECT_FALSE(Supports(Shape, None));
    EXPECT_FALSE(None);
    TInterfacePtr<IShape> Copy = Shape;
    // Named and Copy still hold the square, through different interfaces that share one count.
    Shape.reset();
    EXPECT_EQ(TSquare::Alive, 1);
    // Copy is now the last holder. Moving it below hands its reference to Moved, so the object
    // lives until the block ends.
    Named = nullptr;
    EXPECT_EQ(TSquare::Alive, 1);
    TInterfacePtr<IShape> Moved = std::move(Copy);
    EXPECT_EQ(TSquare::Alive, 1);
  }
  EXPECT_EQ(TSquare::Alive, 0);
}

// A new object starts with a count of 0. A query that took a reference and released it in the
// usual way would go from 0 to 1 and back to 0, freeing the object the caller still uses.
TEST(TInterfacedObjectTest, AskingAnUnreferencedObjectDoesNotFreeIt) {
  TSquare::Alive = 0;
  auto* Sq = new TSquare;
  EXPECT_TRUE(Supports(static_cast<TObject*>(Sq), INamed::IID));
  EXPECT_FALSE(Supports(static_cast<TObject*>(Sq), IUnused::IID));
  EXPECT_EQ(Sq->RefCount(), 0);
  EXPECT_EQ(TSquare::Alive, 1);
  void* Raw = nullptr;
  // This form hands the reference out, so the caller must release it.
  ASSERT_TRUE(Supports(static_cast<TObject*>(Sq), IShape::IID, &Raw));
  TInterfacePtr<IShape> Owned;
  // Raw was filled for IShape::IID, so IShape is the type it must be cast back to. Attach adds no
  // reference of its own: the count stays 1, and the reset below frees the square.
  Owned.Attach(static_cast<IShape*>(Raw));  // takes over the counted reference
  EXPECT_EQ(Sq->RefCount(), 1);
  Owned.reset();
  EXPECT_EQ(TSquare::Alive, 0);
  TStringList Plain;
  EXPECT_FALSE(Supports(&Plain, IInterface::IID));
  EXPECT_FALSE(Supports(static_cast<TObject*>(nullptr), IShape::IID));
}

TEST(TComponentInterfacesTest, AComponentAnswersTheInterfacesItImplementsAndNoOther) {
  TComponent Owner(nullptr);
  auto* Plain = new TComponent(&Owner);
  auto* Shaped = new TShapedComponent(&Owner);
  auto* Both = new TNamedShapedComponent(&Owner);
  auto* Named = new TNamedComponent(&Owner);

  // A component that implements no interface answers none, the root included, and says so through its own function.
  EXPECT_FALSE(Supports(static_cast<TObject*>(Plain), IInterface::IID));
  // Starts non-null to show that a refused query clears the output.
  void* Out = &Owner;
  EXPECT_EQ(Plain->QueryInterface(IInterface::IID, &Out), E_NOINTERFACE);
  EXPECT_EQ(Out, nullptr);
  // A null output address must be tolerated as well.
  EXPECT_EQ(Plain->QueryInterface(IInterface::IID, nullptr), E_NOINTERFACE);

  struct TCase {
    TComponent* Component;
    bool Shape, Name;
  };
  // TNamedComponent expects false for INamed although it derives from it: only interfaces listed
  // in QueryInterface are answered.
  for (const TCase& C : {TCase{Shaped, true, false}, TCase{Both, true, true}, TCase{Named, false, false}}) {
    TObject* O = C.Component;
    EXPECT_TRUE(Supports(O, IInterface::IID));
    EXPECT_EQ(Supports(O, IShape::IID), C.Shape);
    EXPECT_EQ(Supports(O, INamed::IID), C.Name);
    EXPECT_FALSE(Supports(O, IUnused::IID));
    // Every interface of the component leads to one root, which is the component's, and back to the component.
    IInterface* Root = nullptr;
    ASSERT_EQ(C.Component->QueryInterface(IInterface::IID, reinterpret_cast<void**>(&Root)), S_OK);
    ASSERT_NE(Root, nullptr);
    EXPECT_TRUE(C.Component->IsImplementorOf(Root));
    // Another component must not claim this root as its own.
    EXPECT_FALSE(Plain->IsImplementorOf(Root));
    TInterfacePtr<IShape> Shape;
    TInterfacePtr<INamed> Name;
    EXPECT_EQ(Supports(O, Shape), C.Shape);
    EXPECT_EQ(Supports(O, Name), C.Name);
    // Either pointer is null when the component does not answer that interface, and for
    // TNamedComponent both are, so the loop then checks nothing.
    for (IInterface* Via : {static_cast<IInterface*>(Shape.get()), static_cast<IInterface*>(Name.get())}) {
      if (!Via) continue;
      void* Again = nullptr;
      ASSERT_EQ(Via->QueryInterface(IInterface::IID, &Again), S_OK);
      // Identity rule: asking for the root through any interface must give the same pointer.
      EXPECT_EQ(Again, Root);
      EXPECT_TRUE(C.Component->IsImplementorOf(Via));
      EXPECT_EQ(Supports(Via, INamed::IID), C.Name);
      EXPECT_EQ(Supports(Via, IShape::IID), C.Shape);
      // Components count no references: releasing what was handed out frees nothing.
      EXPECT_EQ(Via->_AddRef(), -1);
      EXPECT_EQ(Via->_Release(), -1);
    }
    if (Shape) EXPECT_EQ(Shape->Corners(), 3);
    if (Name) EXPECT_EQ(Name->Name(), QStringLiteral("triangle"));
  }
  // Still owned and alive after every reference handed out went: the owner frees them.
  EXPECT_EQ(Owner.ComponentCount(), 4);
}

TEST(TInterfaceListTest, HoldsReferences) {
  TSquare::Alive = 0;
  TInterfaceList L;
  // The temporary pointer dies at the end of this statement, leaving the list as the only holder.
  L.Add(TInterfacePtr<IInterface>(new TSquare));
  TInterfacePtr<IInterface> Second(new TSquare);
  L.Add(Second);
  EXPECT_EQ(L.IndexOf(Second), 1);
  // Frees the first square, since nothing else refers to it: Alive goes from 2 to 1.
  L.Delete(0);
  EXPECT_EQ(TSquare::Alive, 1);
  // Remove returns the index the item had, here 0 after the deletion above. Second itself keeps
  // the object alive.
  EXPECT_EQ(L.Remove(Second), 0);
  EXPECT_EQ(L.Count(), 0);
  EXPECT_THROW(L.Items(0), EListError);
}

TEST(TInterfaceListTest, EveryIndexedOperationRefusesAnIndexOutsideTheListAndKeepsTheItems) {
  TSquare::Alive = 0;
  TInterfaceList L;
  TInterfacePtr<IInterface> A(new TSquare), B(new TSquare), C(new TSquare);
  L.Add(A);
  L.Add(B);
  using TOp = std::function<void(Integer)>;
  // With two items the valid indexes are 0 and 1. Each entry passes the tested index to one
  // operation, and Exchange appears twice so that both of its arguments are checked.
  const std::vector<std::pair<const char*, TOp>> Ops = {
      {"Items", [&](Integer I) { L.Items(I); }},
      {"SetItems", [&](Integer I) { L.SetItems(I, C); }},
      {"Delete", [&](Integer I) { L.Delete(I); }},
      {"Exchange first", [&](Integer I) { L.Exchange(I, 0); }},
      {"Exchange second", [&](Integer I) { L.Exchange(1, I); }},
      {"Insert", [&](Integer I) { L.Insert(I == 2 ? 3 : I, C); }},  // inserting at the end is allowed
  };
  for (const auto& [Name, Op] : Ops)
    for (const Integer Bad : {-1, 2, 100}) {
      SCOPED_TRACE(std::string(Name) + " at " + std::to_string(Bad));
      // A refused operation must throw before it changes anything, so the same list can serve
      // every case.
      EXPECT_THROW(Op(Bad), EListError);
      ASSERT_EQ(L.Count(), 2);
      EXPECT_EQ(L.Items(0), A);
      EXPECT_EQ(L.Items(1), B);
    }
  // The ends themselves are inside: the first and last items change places and back, the last is replaced.
  L.Exchange(0, 1);
  EXPECT_EQ(L.First(), B);
  EXPECT_EQ(L.Last(), A);
  // The list is A,B again here, and SetItems makes it A,C. Only the local B then keeps the old
  // item alive.
  L.Exchange(1, 0);
  L.SetItems(1, C);
  EXPECT_EQ(L.Last(), C);
  B.reset();
  EXPECT_EQ(TSquare::Alive, 2);  // the replaced item went with its last reference
}

// An object whose QueryInterface says no but leaves a pointer behind, or says yes with none: neither is an answer.
class TUnsureSquare : public TSquare {
 public:
  bool SayYes = false;
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    // Only IShape gets the contradictory answer. The pointer is given without adding a reference,
    // so a caller that released it would drop a reference never taken.
    if (IID != IShape::IID) return TSquare::QueryInterface(IID, Obj);
    *Obj = SayYes ? nullptr : static_cast<IShape*>(this);
    return SayYes ? S_OK : E_NOINTERFACE;
  }
};

TEST(TInterfacedObjectTest, AnAnswerWithoutAnInterfaceOrAPointerWithoutAnAnswerIsNo) {
  TSquare::Alive = 0;
  auto* Sq = new TUnsureSquare;
  for (const bool Yes : {false, true}) {
    Sq->SayYes = Yes;
    EXPECT_FALSE(Supports(static_cast<TObject*>(Sq), IShape::IID));
    EXPECT_EQ(Sq->RefCount(), 0);
    EXPECT_EQ(TSquare::Alive, 1);
  }
  TInterfacePtr<INamed> Hold;
  // INamed is still answered properly, so Hold takes the first real reference and its reset frees
  // the object.
  ASSERT_TRUE(Supports(static_cast<TObject*>(Sq), Hold));
  Hold.reset();
  EXPECT_EQ(TSquare::Alive, 0);
}

TEST(ClassRegistryTest, RegisterFindAliasAndUnregister) {
  // Only TRegB is registered by name; the lookups below show that its ancestors are registered too
  // and that case does not matter.
  RegisterClass(TRegB::StaticClass());
  EXPECT_EQ(GetClass(QStringLiteral("tregb")), TRegB::StaticClass());
  EXPECT_EQ(GetClass(QStringLiteral("TRegA")), TRegA::StaticClass());  // ancestors come along
  EXPECT_EQ(FindClass(QStringLiteral("TPersistent")), TPersistent::StaticClass());
  RegisterClass(TRegB::StaticClass());  // again: no error
  try {
    // The clash is between two metaclasses with one name. Registering the same metaclass twice, as
    // above, is allowed.
    RegisterClass(TRegImpostor::StaticClass());
    ADD_FAILURE();
  } catch (const EFilerError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("A class named TRegA already exists"));
  }
  EXPECT_EQ(GetClass(QStringLiteral("TRegA")), TRegA::StaticClass());

  RegisterClassAlias(TRegB::StaticClass(), QStringLiteral("TOldRegB"));
  EXPECT_EQ(GetClass(QStringLiteral("toldregb")), TRegB::StaticClass());
  auto* Made = FindClass(QStringLiteral("TOldRegB"))->CreateInstance();
  // The alias only finds the class; the instance reports its real name.
  EXPECT_EQ(Made->ClassName(), QStringLiteral("TRegB"));
  delete Made;

  // Removing a class also removes its aliases.
  UnRegisterClass(TRegB::StaticClass());
  EXPECT_EQ(GetClass(QStringLiteral("TRegB")), nullptr);
  EXPECT_EQ(GetClass(QStringLiteral("TOldRegB")), nullptr);
  try {
    FindClass(QStringLiteral("TRegB"));
    ADD_FAILURE();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Class TRegB not found"));
  }
  RegisterClass(TRegB::StaticClass());
  // Takes both test classes out again, so the registry keeps neither after this test.
  UnRegisterClasses({TRegB::StaticClass(), TRegA::StaticClass()});
  EXPECT_EQ(GetClass(QStringLiteral("TRegB")), nullptr);
  EXPECT_EQ(GetClass(QStringLiteral("TRegA")), nullptr);
}
