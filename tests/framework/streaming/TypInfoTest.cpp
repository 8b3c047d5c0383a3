// The published-property registry: look-up, typed access, conversions and event binding.
#include <gtest/gtest.h>

#include "tests/framework/streaming/TestComponents.h"

using namespace streaming_test;

namespace {

// Indexed properties: one accessor pair serves four properties.
class TTestBox : public TPersistent {
  DECLARE_CLASS(TTestBox, TPersistent)
 public:
  // The index is used unchecked, so it must stay within 0..3, the bounds of FCoords.
  Integer Coord(Integer Index) const { return FCoords[Index]; }
  void SetCoord(Integer Index, Integer Value) { FCoords[Index] = Value; }

 private:
  // Zero-initialised, so a coordinate that was not set reads as 0; IndexedPropertiesPassTheirIndex
  // relies on this for Left.
  Integer FCoords[4] = {};
};
IMPLEMENT_CLASS(TTestBox, TPersistent)
PUBLISHED_BEGIN(TTestBox)
PUBLISH_INDEXED(Left, 0, &TTestBox::Coord, &TTestBox::SetCoord);
// The number after the name is handed to both accessors as Index. It must be unique among the four
// and below the size of FCoords, or two properties would share a slot or reach past the array.
PUBLISH_INDEXED(Top, 1, &TTestBox::Coord, &TTestBox::SetCoord);
PUBLISH_INDEXED(Right, 2, &TTestBox::Coord, &TTestBox::SetCoord);
PUBLISH_INDEXED(Bottom, 3, &TTestBox::Coord, &TTestBox::SetCoord);
PUBLISHED_END

QStringList Names(const TPropList& L) {
  QStringList out;
  for (PPropInfo p : L) out << p->Name;
  return out;
}

TEST(PublishedProperties, ListIsAncestorsFirstAndARedeclarationKeepsItsPlace) {
  const QStringList base = Names(GetPropList(TTestControl::StaticClass()));
  EXPECT_EQ(base.mid(0, 5), QStringList({"Name", "Tag", "Left", "Top", "Caption"}));
  // The derived class redeclares Visible and adds Extra. The expected list is the base list plus
  // one name, so a redeclared property must not be appended a second time.
  QStringList derived = base;
  derived << "Extra";
  EXPECT_EQ(Names(GetPropList(TTestHiddenControl::StaticClass())), derived);

  PPropInfo baseVisible = GetPropInfo(TTestControl::StaticClass(), "Visible");
  // The lower-case spelling is deliberate: look-up by name ignores case.
  PPropInfo hiddenVisible = GetPropInfo(TTestHiddenControl::StaticClass(), "visible");
  ASSERT_TRUE(baseVisible && hiddenVisible);
  // The redeclaration has a record of its own, with its own default, although its place in the
  // list is the one the base gave it.
  EXPECT_NE(baseVisible, hiddenVisible);
  EXPECT_EQ(baseVisible->Default, 1);
  EXPECT_EQ(hiddenVisible->Default, 0);
  EXPECT_EQ(Names(GetPropList(TTestControl::StaticClass(), tkMethods)), QStringList({"OnClick", "OnKey"}));
  EXPECT_EQ(GetPropInfo(TTestControl::StaticClass(), "Nope"), nullptr);
  // GetPropInfo answers an unknown name with null, while FindPropInfo raises. ADD_FAILURE catches
  // the case where nothing is raised, which would otherwise pass silently.
  try {
    FindPropInfo(TTestControl::StaticClass(), "Nope");
    ADD_FAILURE();
  } catch (const EPropertyError& e) {
    EXPECT_EQ(e.Message(), "Unknown property: 'Nope'");
  }
}

TEST(PublishedProperties, TypesAreDeducedFromTheAccessors) {
  struct Case {
    const char* prop;
    TTypeKind kind;
    const char* typeName;
  };
  // Boolean counts as an enumeration, and Double, Currency and TDateTime share tkFloat. For these
  // the kind is not enough to tell the types apart, so the type name is checked as well.
  const Case cases[] = {{"Left", tkInteger, "Integer"},
                        {"Caption", tkUString, "string"},
                        {"Align", tkEnumeration, "TTestAlign"},
                        {"Visible", tkEnumeration, "Boolean"},
                        {"Anchors", tkSet, "set of TTestAnchorKind"},
                        {"Font", tkClass, "TTestFont"},
                        {"Ratio", tkFloat, "Double"},
                        {"Price", tkFloat, "Currency"},
                        {"Stamp", tkFloat, "TDateTime"},
                        {"Value", tkVariant, "Variant"},
                        {"OnClick", tkMethod, "TNotifyEvent"},
                        {"Buddy", tkClass, "TTestControl"}};
  for (const auto& c : cases) {
    PPropInfo p = GetPropInfo(TTestControl::StaticClass(), c.prop);
    // An assertion rather than an expectation, because the lines after it dereference p.
    ASSERT_NE(p, nullptr) << c.prop;
    EXPECT_EQ(p->PropType->Kind, c.kind) << c.prop;
    EXPECT_EQ(p->PropType->Name, c.typeName) << c.prop;
  }
  EXPECT_EQ(GetPropInfo(TTestControl::StaticClass(), "Font")->PropType->ClassType, TTestFont::StaticClass());
  EXPECT_EQ(GetPropInfo(TTestTimer::StaticClass(), "Priority")->PropType->Name, "Word");
  // Tag is 64 bits wide and so has a kind apart from tkInteger.
  EXPECT_EQ(GetPropInfo(TTestTimer::StaticClass(), "Tag")->PropType->Kind, tkInt64);
  EXPECT_TRUE(PropIsType(TTestControl::StaticClass(), "Items", tkClass));
  EXPECT_FALSE(GetPropInfo(TTestControl::StaticClass(), "Items")->Writable());
}

TEST(PublishedProperties, TypedAccessAndItsErrors) {
  TTestControl c(nullptr);
  SetOrdProp(&c, "Left", 42);
  EXPECT_EQ(c.Left(), 42);
  // Element names are matched without regard to case, and reading gives back the declared
  // spelling.
  SetEnumProp(&c, "Align", "ALCLIENT");
  EXPECT_EQ(GetEnumProp(&c, "Align"), "alClient");
  SetEnumProp(&c, "Align", "alNone");  // the first value of its type
  EXPECT_EQ(GetEnumProp(&c, "Align"), "alNone");
  // The last argument asks for the brackets; without it the elements come back bare, as in the
  // check after the next assignment. SetSetProp takes the bracketed form, blanks included.
  EXPECT_EQ(GetSetProp(&c, "Anchors", true), "[akLeft,akTop]");
  SetSetProp(&c, "Anchors", "[akRight, akBottom]");
  EXPECT_EQ(GetSetProp(&c, "Anchors"), "akRight,akBottom");
  SetFloatProp(&c, "Price", 1.2345L);
  // Currency holds ten-thousandths in an integer: 1.2345 * 10000 = 12345.
  EXPECT_EQ(c.Price.Val, 12345);
  SetFloatProp(&c, "Stamp", 45000.25L);
  EXPECT_DOUBLE_EQ(c.Stamp.Val, 45000.25);
  SetStrProp(&c, "Caption", "Title");
  EXPECT_EQ(GetStrProp(&c, "caption"), "Title");
  EXPECT_EQ(GetObjectProp(&c, "Font", TTestFont::StaticClass()), c.Font());
  // The class argument is a filter: an object of another class gives null, not an exception.
  EXPECT_EQ(GetObjectProp(&c, "Font", TTestControl::StaticClass()), nullptr);

  struct Bad {
    const char* what;
    std::function<void()> call;
    const char* cls;
    const char* message;
  };
  // A component that is not a TTestControl, which makes it an unfit value for Buddy in the "wrong
  // class" case.
  TTestTimer timer(nullptr);
  const Bad bad[] = {
      {"unknown name", [&] { SetEnumProp(&c, "Align", "alSideways"); }, "EPropertyConvertError",
       "Invalid property element: alSideways"},
      {"unknown element", [&] { SetSetProp(&c, "Anchors", "[akLeft,akMiddle]"); }, "EPropertyConvertError",
       "Invalid property element: akMiddle"},
      {"wrong kind", [&] { GetStrProp(&c, "Left"); }, "EPropertyError", "Invalid property type: Integer"},
      {"read-only", [&] { SetObjectProp(&c, "Items", nullptr); }, "EPropertyError", "Property is read-only"},
      {"wrong class", [&] { SetObjectProp(&c, "Buddy", &timer); }, "EInvalidCast", "Invalid class typecast"},
      {"unknown property", [&] { SetOrdProp(&c, "Width", 1); }, "EPropertyError", "Unknown property: 'Width'"},
  };
  for (const auto& b : bad) {
    try {
      b.call();
      ADD_FAILURE() << b.what;
    } catch (const Exception& e) {
      // Comparing the class name pins the exact exception type; catching by base class alone would
      // also accept a descendant or a sibling.
      EXPECT_STREQ(e.ClassName(), b.cls) << b.what;
      EXPECT_EQ(e.Message(), b.message) << b.what;
    }
  }
}

TEST(PublishedProperties, VariantAccessConvertsByKind) {
  TTestControl c(nullptr);
  SetPropValue(&c, "Align", Variant("alTop"));
  EXPECT_EQ(c.Align(), alTop);
  SetPropValue(&c, "Visible", Variant(false));
  EXPECT_FALSE(c.Visible());
  // A set is accepted without brackets too, and GetPropValue later returns it in that form.
  SetPropValue(&c, "Anchors", Variant("akBottom"));
  EXPECT_EQ(c.Anchors(), TTestAnchors{akBottom});
  SetPropValue(&c, "Price", Variant(2.5));
  EXPECT_EQ(c.Price.Val, 25000);
  SetPropValue(&c, "Price", Variant(2.34567));  // money keeps four places
  // 2.34567 * 10000 = 23456.7, which is rounded to 23457 and not cut to 23456.
  EXPECT_EQ(c.Price.Val, 23457);
  SetPropValue(&c, "Ratio", Variant(1.23456789));  // a plain number all of its digits
  EXPECT_DOUBLE_EQ(c.Ratio, 1.23456789);
  SetPropValue(&c, "Stamp", Variant("05.01.2027 14:30"));  // a moment from its text, as a Russian user writes it
  // 14:30 is 14.5 hours, so the time of day adds 14.5 / 24 to the whole-day serial of 5 January.
  EXPECT_DOUBLE_EQ(c.Stamp.Val, EncodeDate(2027, 1, 5).Val + 14.5 / 24);
  SetPropValue(&c, "Left", Variant("17"));
  EXPECT_EQ(c.Left(), 17);
  SetPropValue(c.Font(), "Color", Variant("clRed"));  // a named integer constant
  EXPECT_EQ(c.Font()->Color(), 0xFF);
  SetPropValue(&c, "Value", Variant::Null());
  EXPECT_TRUE(VarIsNull(c.Value));

  EXPECT_EQ(GetPropValue(&c, "Align").AsString(), "alTop");
  // Passing false asks for the ordinal in place of the element name.
  EXPECT_EQ(GetPropValue(&c, "Align", false).AsInteger(), int(alTop));
  EXPECT_EQ(VarType(GetPropValue(&c, "Visible")), varBoolean);
  EXPECT_EQ(GetPropValue(&c, "Anchors").AsString(), "akBottom");
  EXPECT_EQ(VarType(GetPropValue(&c, "Price")), varCurrency);
  EXPECT_EQ(VarType(GetPropValue(&c, "Stamp")), varDate);
  // 99 lies outside the enumeration and is refused, so a number cannot plant an invalid value. The
  // next line shows that an event has no Variant form.
  EXPECT_THROW(SetPropValue(&c, "Align", Variant(99)), EPropertyConvertError);
  EXPECT_THROW(GetPropValue(&c, "OnClick"), EPropertyError);
}

TEST(PublishedProperties, IndexedPropertiesPassTheirIndex) {
  TTestBox box;
  SetOrdProp(&box, "Right", 30);
  SetOrdProp(&box, "Top", 20);
  // Right is published with index 2 and Top with 1, so the values must land in those slots of the
  // shared array.
  EXPECT_EQ(box.Coord(2), 30);
  EXPECT_EQ(box.Coord(1), 20);
  EXPECT_EQ(GetOrdProp(&box, "Left"), 0);
  EXPECT_EQ(GetPropInfo(&box, "Bottom")->Index, 3);
}

TEST(PublishedProperties, StoredAndDefaultDecideWhatIsWritten) {
  TTestTimer t(nullptr);
  // The timer has no name yet. Once it has one, the saved text shows it in the object line and not
  // as a property.
  EXPECT_FALSE(IsStoredProp(&t, "Name"));
  EXPECT_TRUE(IsStoredProp(&t, "Enabled"));
  // Whether Enabled is stored depends on Interval: at 0 it drops out of the saved text, while
  // Interval itself is written even though it is 0.
  t.Interval = 0;
  EXPECT_FALSE(IsStoredProp(&t, "Enabled"));
  t.SetName("T");
  EXPECT_EQ(SaveText(&t), Crlf("object T: TTestTimer\n  Interval = 0\nend\n"));
}

TEST(PublishedProperties, EnumerationAndSetNames) {
  PTypeInfo kind = TypeInfo<TColumnKind>();
  EXPECT_EQ(GetEnumName(kind, 1), "ckNumber");  // the scope is not part of the name
  EXPECT_EQ(GetEnumValue(kind, "CKTEXT"), 0);
  // An unknown name gives -1 and an unknown ordinal gives an empty string; neither raises.
  EXPECT_EQ(GetEnumValue(kind, "ckNothing"), -1);
  EXPECT_EQ(GetEnumName(kind, 7), "");
  EXPECT_EQ(GetEnumName(BooleanTypeInfo(), 1), "True");
  EXPECT_EQ(GetEnumName(IntegerTypeInfo(), 42), "42");  // an integer type names a value by its digits
  EXPECT_EQ(GetEnumName(Int64TypeInfo(), -5), "-5");
  // An enumeration whose values are not in order spans from its least to its greatest.
  const Int64 odd[] = {3, 0, 7, 1};
  // Names and values pair by position: uThree is 3, uZero 0, uSeven 7 and uOne 1. The first and
  // last entries would give a wrong range of 3 to 1.
  PTypeInfo unordered = MakeEnumTypeInfo("TUnordered", "uThree, uZero, uSeven, uOne", odd, 4);
  EXPECT_EQ(unordered->MinValue, 0);
  EXPECT_EQ(unordered->MaxValue, 7);
  EXPECT_EQ(GetEnumName(unordered, 7), "uSeven");
  EXPECT_EQ(GetEnumValue(unordered, "uOne"), 1);
  PTypeInfo styles = TypeInfo<TTestFontStyles>();
  EXPECT_EQ(styles->CompType, TypeInfo<TTestFontStyle>());
  // Bit n stands for the element with ordinal n: 0b101 has bits 0 and 2, hence fsBold and
  // fsUnderline.
  EXPECT_EQ(SetToString(styles, 0b101, true), "[fsBold,fsUnderline]");
  // Blanks and the order of the names do not matter: fsItalic sets bit 1 and fsBold bit 0, which
  // makes 3.
  EXPECT_EQ(StringToSet(styles, " [ fsItalic , fsBold ] "), 0b011);
  EXPECT_EQ(StringToSet(styles, "[]"), 0);
}

TEST(PublishedProperties, EventsBindToPublishedMethodsOfTheRightSignature) {
  TTestForm form;
  form.SetName("F");
  auto* button = new TTestControl(&form);
  button->SetName("B");
  PPropInfo onClick = GetPropInfo(button, "OnClick");
  PPropInfo onKey = GetPropInfo(button, "OnKey");

  // The method is found despite the lower-case name, and both EventMethodName and the saved text
  // use the declared spelling.
  BindEventToMethod(button, onClick, &form, "button1click");
  button->OnClick(button);
  EXPECT_EQ(form.Clicks, 1);
  EXPECT_EQ(button->EventMethodName("OnClick"), "Button1Click");
  EXPECT_TRUE(SaveText(&form).contains("OnClick = Button1Click"));

  // A method of the wrong signature and a missing method raise different exceptions, and neither
  // attempt may leave OnKey bound.
  EXPECT_THROW(BindEventToMethod(button, onKey, &form, "Button1Click"), EPropertyError);
  EXPECT_THROW(BindEventToMethod(button, onKey, &form, "NoSuchMethod"), EMethodNotFound);
  EXPECT_FALSE(button->OnKey);

  // The std::function travels through GetMethodProp/SetMethodProp; a wrong type is refused.
  std::any m = GetMethodProp(button, onClick);
  // The pointer form of any_cast returns null on a type mismatch instead of throwing, so the exact
  // held type can be asserted.
  ASSERT_NE(std::any_cast<TNotifyEvent>(&m), nullptr);
  TTestControl other(nullptr);
  // The property record belongs to the class, so the one fetched through button serves another
  // instance. The copied handler still calls the same form, which raises Clicks from 1 to 2.
  SetMethodProp(&other, onClick, m);
  other.OnClick(&other);
  EXPECT_EQ(form.Clicks, 2);
  EXPECT_THROW(SetMethodProp(&other, onKey, m), EPropertyError);

  // Rebinding to another method writes the new name.
  BindEventToMethod(button, onKey, &form, "EditKey");
  EXPECT_TRUE(SaveText(&form).contains("OnKey = EditKey"));
  // An exact count: publishing another method on TTestForm means changing it.
  EXPECT_EQ(GetMethodList(TTestForm::StaticClass()).size(), 3u);
}

}  // namespace
