/*
 * Exercises a collection of named variants and its text-based variant of name=value lines. Names
 * are looked up without regard to case and must be unique, whether a variable is created, renamed
 * or added. Asking for an unknown name yields a dummy that becomes a real member on its first
 * write, so the tests watch both the count and the change notifications. Equality, by contrast, is
 * strict about order, name case and value type.
 */
#include <gtest/gtest.h>

#include <memory>

#include "grid/base/DynVarsEh.h"

namespace {

// Counts notifications for one test. The handler keeps a pointer to this very object, so a copy of
// the struct would not receive the counts.
struct ChangeCounter {
  int Count = 0;
  TNotifyEvent Handler() {
    return [this](TObject*) { ++Count; };
  }
};

TEST(DynVars, DuplicateNamesAreRejectedWithoutRegardToCase) {
  TDynVarsEh Vars;
  Vars.CreateDynVar("Key", Variant(1));
  try {
    Vars.CreateDynVar("KEY", Variant(2));
    FAIL() << "duplicate accepted";
  } catch (const Exception& E) {
    // The message quotes the name as it was just asked for, KEY, not the stored spelling Key. The
    // failed call leaves the count at 1.
    EXPECT_EQ(E.Message(), QStringLiteral("Переменная с именем 'KEY' уже присутствует в Коллекции"));
  }
  EXPECT_EQ(Vars.Count(), 1);
  // Renaming onto another variable's name is refused; re-casing its own name is not.
  TDynVarEh* Other = Vars.CreateDynVar("Other", Variant(0));
  EXPECT_THROW(Other->SetName("key"), Exception);
  Vars.FindDynVar("key")->SetName("KEY");
  EXPECT_EQ(Vars.Items(0)->Name(), QStringLiteral("KEY"));
}

TEST(DynVars, MissingNameGivesDummyThatJoinsOnFirstWrite) {
  TDynVarsEh Vars;
  ChangeCounter Changes;
  Vars.CreateDynVar("A", Variant(1));
  // Attached only after A exists, so creating A is not counted.
  Vars.OnChange = Changes.Handler();

  // Reading changes nothing.
  EXPECT_EQ(Vars.DynVar("Y")->AsString(), String());
  EXPECT_EQ(Vars.DynVar("Y")->AsInteger(), 0);
  EXPECT_TRUE(Vars.DynVar("Y")->IsNull());
  EXPECT_EQ(Vars.Count(), 1);
  EXPECT_EQ(Changes.Count, 0);

  Vars.DynVar("X")->SetAsInteger(5);
  ASSERT_EQ(Vars.Count(), 2);
  EXPECT_EQ(Vars.Items(1)->Name(), QStringLiteral("X"));
  EXPECT_EQ(Vars.Items(1)->AsInteger(), 5);
  // Joining and setting the value may each notify, so only the fact of a notification is fixed,
  // not the number.
  EXPECT_GT(Changes.Count, 0);

  // The collection has a fresh dummy for the next unknown name.
  TDynVarEh* Dummy = Vars.DynVar("Z");
  EXPECT_TRUE(Dummy->IsDummy());
  // A string write makes the dummy join just as an integer write does.
  Dummy->SetAsString("text");
  EXPECT_EQ(Vars.FindDynVar("z")->AsString(), QStringLiteral("text"));
  EXPECT_EQ(Vars.Count(), 3);
}

TEST(DynVars, DummyForANameCreatedMeanwhileIsRefused) {
  TDynVarsEh Vars;
  TDynVarEh* Dummy = Vars.DynVar("X");
  Vars.CreateDynVar("x", Variant(1));
  // The dummy was handed out while X was free, but x has been created since. Joining now would
  // make a duplicate, so the write fails and the existing value 1 stays.
  EXPECT_THROW(Dummy->SetAsInteger(2), Exception);
  EXPECT_EQ(Vars.Count(), 1);
  EXPECT_EQ(Vars.FindDynVar("X")->AsInteger(), 1);
}

TEST(DynVars, AsStringWritesSilentlyOtherSettersNotify) {
  TDynVarsEh Vars;
  TDynVarEh* V = Vars.CreateDynVar("V", Variant(1));
  ChangeCounter Changes;
  Vars.OnChange = Changes.Handler();
  // Code that relies on OnChange cannot count on this setter: the value is stored, but nothing is
  // reported. SetAsInteger below reports once.
  V->SetAsString("x");
  EXPECT_EQ(Changes.Count, 0);
  EXPECT_EQ(V->AsString(), QStringLiteral("x"));
  V->SetAsInteger(2);
  EXPECT_EQ(Changes.Count, 1);
}

TEST(DynVars, IsNullAndTypedReads) {
  struct Case {
    Variant Value;
    bool Null;
  };
  // IsNull means "holds nothing of note": zero, false, empty text and the zero date count as null
  // too. A single blank is text and does not.
  const Case Cases[] = {{Variant(), true},
                        {Null(), true},
                        {Variant(0), true},
                        {Variant(0.0), true},
                        {Variant(false), true},
                        {Variant(String()), true},
                        {Variant(TDateTime()), true},
                        {Variant(1), false},
                        {Variant(String(" ")), false},
                        {Variant(true), false}};
  TDynVarsEh Vars;
  TDynVarEh* V = Vars.CreateDynVar("V", Variant());
  for (const Case& C : Cases) {
    V->SetValue(C.Value);
    EXPECT_EQ(V->IsNull(), C.Null) << VarToStr(C.Value).toStdString();
  }
  // Typed reads turn Null into false or 0, but text that is no number raises an error instead of
  // giving 0.
  V->SetValue(Null());
  EXPECT_FALSE(V->AsBoolean());
  EXPECT_EQ(V->AsFloat(), 0.0);
  V->SetValue(Variant(String("abc")));
  EXPECT_THROW(V->AsInteger(), EVariantError);
}

TEST(DynVars, ObjectReferencesKeepAll64Bits) {
  TDynVarsEh Vars;
  // An address above 4 GB, as heap objects have on this platform.
  auto* Fake = reinterpret_cast<TObject*>(NativeInt(0x7F12345678A0LL));
  // The address is only stored and compared, never followed. Kept in 32 bits it would come back as
  // 0x345678A0.
  TDynVarEh* V = Vars.CreateDynVar("Obj", Fake);
  EXPECT_EQ(V->AsRefObject(), Fake);
  auto Real = std::make_unique<TObject>();
  // The variable refers to the object without owning it; Real still frees it.
  Vars.DynVar("Real")->SetAsRefObject(Real.get());
  EXPECT_EQ(Vars.FindDynVar("Real")->AsRefObject(), Real.get());
  V->SetAsRefObject(nullptr);
  EXPECT_EQ(V->AsRefObject(), nullptr);
}

TEST(DynVars, StringVarsTextForm) {
  TStringVarsEh Vars;
  // Only the first "=" divides a line, so B gets "x=y". Written back, each line ends with CR LF,
  // the last one included.
  Vars.SetFromTextString("A=1\r\nB=x=y");
  ASSERT_EQ(Vars.Count(), 2);
  EXPECT_EQ(Vars.GetVarValue("a"), QStringLiteral("1"));
  EXPECT_EQ(Vars.GetVarValue("B"), QStringLiteral("x=y"));
  EXPECT_EQ(Vars.GetAsTextString(), QStringLiteral("A=1\r\nB=x=y\r\n"));
  EXPECT_EQ(TStringVarsEh().GetAsTextString(), String());

  // LF and CR separate lines too; a line without "=" is a name with an empty value.
  Vars.SetFromTextString("P=1\nQ\rR=3\n");
  // Three, not five: reading a text replaces the earlier variables.
  ASSERT_EQ(Vars.Count(), 3);
  EXPECT_EQ(Vars.GetVarValue("Q"), String());

  // A repeated name stops at that line; what came before stays.
  EXPECT_THROW(Vars.SetFromTextString("A=1\nB=2\na=3\nC=4"), Exception);
  EXPECT_EQ(Vars.Count(), 2);

  try {
    Vars.GetVarValue("Missing");
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(),
              QStringLiteral("A Variable named 'Missing' doesn't exist in the Collection 'TStringVarsEh'"));
  }
  // Setting by name does not create a variable, unlike a write through DynVar.
  EXPECT_THROW(Vars.SetVarValue("Missing", "1"), Exception);
  Vars.SetVarValue("b", "changed");
  EXPECT_EQ(Vars.GetVarValue("B"), QStringLiteral("changed"));
}

TEST(DynVars, EqualityAndAssignment) {
  TDynVarsEh A, B;
  A.CreateDynVar("P", Variant(1));
  A.CreateDynVar("Q", Variant(String("q")));
  B.CreateDynVar("Q", Variant(String("q")));
  B.CreateDynVar("P", Variant(1));
  EXPECT_FALSE(A.IsEqual(&B));  // order matters

  TDynVarsEh C;
  C.Assign(&A);
  EXPECT_TRUE(A.IsEqual(&C));
  C.Items(0)->SetName("p");
  EXPECT_FALSE(A.IsEqual(&C));  // names compare with case
  C.Items(0)->SetName("P");
  // 1 and 1.0 are equal as numbers, but an integer and a floating-point variant do not count as
  // equal here.
  C.Items(0)->SetValue(Variant(1.0));
  EXPECT_FALSE(A.IsEqual(&C));  // another Variant type

  // AssignValues copies only the same-named variables.
  TDynVarsEh Source;
  Source.CreateDynVar("P", Variant(10));
  Source.CreateDynVar("R", Variant(20));
  TDynVarsEh Target;
  Target.CreateDynVar("P", Variant(1));
  Target.CreateDynVar("Q", Variant(2));
  // P takes 10, Q keeps 2 as the source has no such name, and R is not added.
  Target.AssignValues(&Source);
  ASSERT_EQ(Target.Count(), 2);
  EXPECT_EQ(Target.FindDynVar("P")->AsInteger(), 10);
  EXPECT_EQ(Target.FindDynVar("Q")->AsInteger(), 2);
  EXPECT_EQ(Target.FindDynVar("R"), nullptr);
}

TEST(DynVars, AddRemoveDeleteAndDisplayName) {
  TDynVarsEh Vars;
  TDynVarEh* V = Vars.CreateDynVar("V", Null());
  EXPECT_EQ(V->DisplayName(), QStringLiteral("V=(Null)"));
  V->SetValue(Variant(3));
  EXPECT_EQ(V->DisplayName(), QStringLiteral("V=3"));
  V->SetName(String());
  EXPECT_EQ(V->DisplayName(), QStringLiteral("(EmptyName)=3"));

  // Removing only detaches: V stays alive and passes to the caller, here to Detached.
  Vars.RemoveDynVar(V);
  EXPECT_EQ(Vars.Count(), 0);
  std::unique_ptr<TDynVarEh> Detached(V);
  Vars.CreateDynVar("", Variant(1));
  EXPECT_THROW(Vars.AddDynVar(Detached.get()), Exception);  // "" is taken now
  Detached->SetName("W");
  // The new name W is free, so the collection accepts the variable and takes over its ownership
  // through release.
  Vars.AddDynVar(Detached.release());
  EXPECT_EQ(Vars.Count(), 2);
  Vars.DeleteDynVar("w");
  // Deleting an unknown name does nothing; only W has gone, found as "w", and the empty-named
  // variable remains.
  Vars.DeleteDynVar("nothing");
  EXPECT_EQ(Vars.Count(), 1);
}

}  // namespace
