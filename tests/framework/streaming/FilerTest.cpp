// Layouts: text -> objects -> text, the binary form, bad input, ancestors and references.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QtEndian>
#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/framework/streaming/TestComponents.h"
#include "tests/common/TestTools.h"

using namespace streaming_test;

namespace {

const char* const kLayout = R"(object TestForm1: TTestForm
  Tag = 5
  Caption = 'Main'
  Counter = 5000000000
  Hint = 
    'This hint is long enough to be split over more than one line of ' +
    'the text form'
  object Panel1: TTestControl
    Left = 8
    Top = 16
    Caption = 'Panel'
    Align = alClient
    Anchors = [akLeft, akTop, akRight]
    Font.Name = 'Arial'
    Font.Size = 10
    Font.Style = [fsBold, fsItalic]
    Font.Color = clRed
    Columns = <>
    object Button1: TTestControl
      Left = -3
      Top = 40000
      Caption = #1055#1088#1080#1074#1077#1090
      Visible = False
      Font.Name = 'Tahoma'
      Columns = <>
      Buddy = Edit1
      OnClick = Button1Click
    end
  end
  object Edit1: TTestControl
    Left = 0
    Top = 0
    Caption = 'It'#39's'#13#10'two lines'
    Anchors = []
    Font.Name = 'Tahoma'
    Ratio = 0.100000000000000000
    Price = 12345c
    Stamp = 45000.5d
    Value = 'text'
    Items.Strings = (
      'first'
      'second')
    Columns = <
      item
        Caption = 'A'
        Width = 100
      end
      item
        Kind = ckNumber
      end>
    Picture.Data = {
      000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F
      2021222324252627}
    Link = Timer1
    OnKey = EditKey
  end
  object Timer1: TTestTimer
    Interval = 250
    Enabled = True
  end
end
)";

// Copies the whole buffer, whatever the stream's position is, so the result stays valid when the
// stream is written again or destroyed.
QByteArray Bytes(const TMemoryStream& S) {
  return QByteArray(static_cast<const char*>(S.Memory()), qsizetype(const_cast<TMemoryStream&>(S).Size()));
}

// Replaces the first occurrence of What in the layout.
String Edited(const char* What, const char* With) {
  // What must be plain ASCII: its length is taken in bytes but used as a count of UTF-16 units. A
  // text that occurs more than once, such as Font.Name = 'Tahoma', needs a longer What to reach a
  // later place.
  String s = Crlf(kLayout);
  EXPECT_TRUE(s.contains(QString::fromUtf8(What))) << What;
  return s.replace(s.indexOf(QString::fromUtf8(What)), qsizetype(std::strlen(What)), QString::fromUtf8(With));
}

class LayoutStreaming : public ::testing::Test {
 protected:
  // Registration lets a read without an instance create its root, as in ReadComponent(nullptr),
  // where the class name in the stream tells what to make.
  void SetUp() override {
    RegisterClasses({TTestForm::StaticClass(), TTestBaseForm::StaticClass(), TTestHiddenControl::StaticClass()});
  }
};

TEST_F(LayoutStreaming, TextLoadsIntoObjectsAndWritesBackUnchanged) {
  const String text = Crlf(kLayout);
  TTestForm form;
  LoadText(&form, text);

  // The load fills these fields by component name. The test stops here if one is null, since the
  // checks below dereference all four.
  ASSERT_TRUE(form.Panel1 && form.Button1 && form.Edit1 && form.Timer1);
  EXPECT_EQ(form.Name(), "TestForm1");
  EXPECT_EQ(form.Tag(), 5);
  // 5000000000 is more than 32 bits hold, so a reader that narrowed it would fail here.
  EXPECT_EQ(form.Counter, 5000000000LL);
  // The two quoted pieces joined by the plus sign become one string, with no line break between
  // them.
  EXPECT_EQ(form.Hint, "This hint is long enough to be split over more than one line of the text form");
  // Ownership and nesting.
  EXPECT_EQ(form.ComponentCount(), 4);
  // Owner and parent differ for a nested component: the root owns Button1 although Panel1 holds
  // it, which is why the count above is 4 and not 3.
  EXPECT_EQ(form.Button1->Owner(), &form);
  EXPECT_EQ(form.Button1->ParentControl(), form.Panel1);
  EXPECT_EQ(form.Panel1->Controls(), std::vector<TTestControl*>{form.Button1});
  // Enumerations, sets, a sub-object and its named integer constant.
  EXPECT_EQ(form.Panel1->Align(), alClient);
  EXPECT_EQ(form.Panel1->Anchors(), (TTestAnchors{akLeft, akTop, akRight}));
  EXPECT_EQ(form.Panel1->Font()->Name(), "Arial");
  EXPECT_EQ(form.Panel1->Font()->Size(), 10);
  EXPECT_EQ(form.Panel1->Font()->Style(), (TTestFontStyles{fsBold, fsItalic}));
  // The name clRed resolves to its number, with red in the lowest byte.
  EXPECT_EQ(form.Panel1->Font()->Color(), 0xFF);
  EXPECT_EQ(form.Button1->Left(), -3);
  EXPECT_EQ(form.Button1->Top(), 40000);
  EXPECT_EQ(form.Button1->Caption(), QString::fromUtf8("Привет"));
  EXPECT_FALSE(form.Button1->Visible());
  // #39 is a quote and #13#10 a line break; quoted and numbered pieces run together without a plus
  // sign.
  EXPECT_EQ(form.Edit1->Caption(), "It's\r\ntwo lines");
  EXPECT_TRUE(form.Edit1->Anchors().Empty());
  EXPECT_DOUBLE_EQ(form.Edit1->Ratio, 0.1);
  // The number in front of the c suffix arrives in Val as it stands, without scaling.
  EXPECT_EQ(form.Edit1->Price.Val, 12345);
  EXPECT_DOUBLE_EQ(form.Edit1->Stamp.Val, 45000.5);
  EXPECT_EQ(form.Edit1->Value.AsString(), "text");
  EXPECT_EQ(form.Edit1->Items()->ToStringArray(), QStringList({"first", "second"}));
  // The collection and the binary data.
  ASSERT_EQ(form.Edit1->Columns()->Count(), 2);
  auto* col0 = static_cast<TTestColumn*>(form.Edit1->Columns()->Items(0));
  auto* col1 = static_cast<TTestColumn*>(form.Edit1->Columns()->Items(1));
  EXPECT_EQ(col0->Caption, "A");
  EXPECT_EQ(col0->Width, 100);
  EXPECT_EQ(col1->Kind, TColumnKind::ckNumber);
  // The second item gives no Width, so the column keeps the 64 it was made with.
  EXPECT_EQ(col1->Width, 64);
  ASSERT_EQ(form.Edit1->Picture()->Data.size(), 40);
  // The two rows hold 32 and 8 bytes, so index 39 is the last byte, written as 27.
  EXPECT_EQ(form.Edit1->Picture()->Data[39], char(0x27));
  // References, including ones to components read later.
  EXPECT_EQ(form.Button1->Buddy(), form.Edit1);
  EXPECT_EQ(form.Edit1->Link(), form.Timer1);
  EXPECT_EQ(form.Timer1->Interval, 250);
  // Events call the root's methods.
  ASSERT_TRUE(form.Button1->OnClick);
  form.Button1->OnClick(form.Button1);
  EXPECT_EQ(form.Clicks, 1);
  EXPECT_EQ(form.LastSender, form.Button1);
  EXPECT_EQ(form.Button1->EventMethodName("OnClick"), "Button1Click");
  // The handler takes the key by reference; the zero afterwards shows that the root's method
  // really ran.
  Word key = 13;
  form.Edit1->OnKey(form.Edit1, key);
  EXPECT_EQ(key, 0);
  // Properties are set while loading; Loaded runs once at the end.
  EXPECT_TRUE(form.Button1->CaptionSetWhileLoading);
  EXPECT_EQ(form.LoadedCount, 1);
  EXPECT_EQ(form.Panel1->LoadedCount, 1);
  EXPECT_EQ(form.Button1->LoadedCount, 1);
  EXPECT_FALSE(form.ComponentState().Contains(csLoading));
  EXPECT_FALSE(form.Button1->ComponentState().Contains(csLoading));
  EXPECT_FALSE(form.Button1->ComponentState().Contains(csReading));

  // Compares the whole text, so a property written out of order, a default written needlessly or a
  // lost reference fails here.
  EXPECT_EQ(SaveText(&form), text);
}

TEST_F(LayoutStreaming, TextAndBinaryFormsConvertBothWays) {
  const String text = Crlf(kLayout);
  const QByteArray bin = ToBinary(text);
  ASSERT_TRUE(bin.startsWith("TPF0"));
  EXPECT_EQ(ToText(bin), text);
  // Equal text could hide a value stored in another width, so the bytes are compared too.
  EXPECT_EQ(ToBinary(ToText(bin)), bin);

  // The UTF-8 text form keeps characters as they are and marks itself with a byte-order mark.
  TBytesStream binIn(bin);
  TMemoryStream utf8;
  ObjectBinaryToText(&binIn, &utf8, sofUTF8Text);
  EXPECT_TRUE(Bytes(utf8).startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(QString::fromUtf8(Bytes(utf8)).contains(QString::fromUtf8("Caption = 'Привет'")));
  TBytesStream withBom(Bytes(utf8));
  TMemoryStream out;
  // Starts as unknown, so the value checked below has to come from the conversion.
  TStreamOriginalFormat fmt = sofUnknown;
  ObjectTextToBinary(&withBom, &out, fmt);
  EXPECT_EQ(fmt, sofUTF8Text);
  // Both text forms lead to the same bytes, whether the letters are spelled as #1055 and so on or
  // written directly.
  EXPECT_EQ(Bytes(out), bin);
}

TEST_F(LayoutStreaming, FloatTextsComeBackAsWritten) {
  // A layout's floating-point values through the binary form and back: the text as it was written, eighteen
  // decimals; values that eighteen decimals cannot hold keep their exponent, and every value reads back the same.
  const char* const kept[] = {"40273.000000000000000000", "0.500000000000000000", "-2.250000000000000000",
                              "0.000000000000000000",     "1899.708333333333000000", "60.854166666666670000",
                              "0.000001000000000000",     "1E-30",   "-1.5E20",   "3.4E15",
                              "123456789012345.000000000000000000"};
  // The list covers both sides of the limit: 123456789012345 has fifteen digits before the point
  // and is written out, while 3.4E15 has sixteen and keeps its exponent. 1E-30 would be all zeros
  // at eighteen decimals, so it keeps its exponent too.
  for (const char* v : kept) {
    const String text = Crlf(QStringLiteral("object F: TTestForm\n  Ratio = %1\nend\n").arg(v).toUtf8().constData());
    const QByteArray bin = ToBinary(text);
    EXPECT_EQ(ToText(bin), text) << v;
    EXPECT_EQ(ToBinary(ToText(bin)), bin) << v;
  }
  // Other spellings read as the same number and come back in the writer's form.
  const struct {
    const char* Written;
    const char* Back;
  } respelled[] = {{"40273.0", "40273.000000000000000000"}, {"100.0", "100.000000000000000000"},
                   {"1.5E2", "150.000000000000000000"}, {"0.1", "0.100000000000000000"}};
  for (const auto& c : respelled) {
    // Both spellings go into the same layout, so the texts can differ in the number alone: 1.5E2
    // goes in, and 150 with eighteen decimals comes out.
    const auto layout = [](const char* V) {
      return Crlf(QStringLiteral("object F: TTestForm\n  Ratio = %1\nend\n").arg(V).toUtf8().constData());
    };
    EXPECT_EQ(ToText(ToBinary(layout(c.Written))), layout(c.Back)) << c.Written;
  }
}

TEST_F(LayoutStreaming, SingleAndDateTextsSwitchToAnExponentAtTheSameDigitsAsBefore) {
  // Singles ("s") and dates ("d") are written in their shortest text: plain digits up to fifteen places before
  // the point and four zeros after it, an exponent beyond. The text comes back as it was written.
  const char* const kept[] = {"Stamp = 100000000000000d",   "Stamp = 123456789012345.5d", "Stamp = -999999999999999d",
                              "Stamp = 1E15d",              "Stamp = 1.5E15d",            "Stamp = 0.00001d",
                              "Stamp = -0.000015d",         "Stamp = 1E-6d",              "Stamp = 1.25E-6d",
                              "Value = 100000000000000s",   "Value = 1E15s",              "Value = 0.00001s",
                              "Value = 1E-6s",              "Value = -2.5E-6s"};
  // The limits by example: 100000000000000 has fifteen digits and stays plain, one more digit
  // gives 1E15. 0.00001 has four zeros after the point and stays plain, while a fifth zero gives
  // 1E-6.
  for (const char* v : kept) {
    const String text =
        Crlf(QStringLiteral("object F: TTestControl\n  Left = 0\n  Top = 0\n  %1\nend\n").arg(v).toUtf8().constData());
    const QByteArray bin = ToBinary(text);
    EXPECT_EQ(ToText(bin), text) << v;
    EXPECT_EQ(ToBinary(ToText(bin)), bin) << v;
  }
}

TEST_F(LayoutStreaming, RootIsCreatedByClassNameWhenNoInstanceIsGiven) {
  TBytesStream bin(ToBinary(Crlf(kLayout)));
  // With no instance given the caller owns what comes back, so the smart pointer frees the root,
  // and the root its components.
  std::unique_ptr<TComponent> root(bin.ReadComponent(nullptr));
  auto* form = dynamic_cast<TTestForm*>(root.get());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->Name(), "TestForm1");
  EXPECT_EQ(form->Button1->Buddy(), form->Edit1);
}

TEST_F(LayoutStreaming, DefaultValuesAreNotWritten) {
  TTestForm form;
  form.SetName("F");
  // The form owns both controls and frees them. Neither gets a parent, and they are written
  // directly under the root.
  auto* c = new TTestControl(&form);
  c->SetName("C");
  auto* h = new TTestHiddenControl(&form);
  h->SetName("H");
  // Left/Top have no default and are always written; Visible defaults to true, the redeclared one to false.
  EXPECT_EQ(SaveText(&form), Crlf(R"(object F: TTestForm
  object C: TTestControl
    Left = 0
    Top = 0
    Font.Name = 'Tahoma'
    Columns = <>
  end
  object H: TTestHiddenControl
    Left = 0
    Top = 0
    Font.Name = 'Tahoma'
    Columns = <>
  end
end
)"));
  h->SetVisible(true);
  // True differs from the default that H's class redeclares, so it is written; on C the same value
  // is the default and stays out.
  EXPECT_TRUE(SaveText(&form).contains("Visible = True"));
}

TEST_F(LayoutStreaming, ValueEncodingsFollowThePlatform) {
  struct Case {
    String value;
    TValueType tag;
  };
  // One string for each encoding. 300 characters are more than a one-byte length can count, hence
  // the long form. The six Cyrillic letters take 12 bytes in UTF-16 and in UTF-8 and are stored
  // wide; the last string takes 14 bytes in UTF-8 against 26 in UTF-16 and is stored as UTF-8.
  const Case strings[] = {{"abc", vaString},
                          {String(300, u'a'), vaLString},
                          {QString::fromUtf8("Привет"), vaWString},
                          {QString::fromUtf8("Cafe\u0301 au lait"), vaUTF8String}};
  for (const auto& c : strings) {
    TMemoryStream ms;
    {
      // The block ends the writer's life before the stream is examined, because a writer may hold
      // bytes in its buffer until then. The same pattern returns in the tests below.
      TWriter w(&ms);
      w.WriteString(c.value);
    }
    EXPECT_EQ(Byte(Bytes(ms)[0]), c.tag) << c.value.toStdString();
    // Writing left the position at the end, so it goes back to the start for the reader.
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_EQ(r.ReadString(), c.value);
  }
  // The narrowest signed width that holds the number is used: 127 takes one byte, 200 needs two,
  // 70000 four and 5000000000 eight.
  const std::pair<Int64, TValueType> ints[] = {{-128, vaInt8},    {127, vaInt8},    {200, vaInt16},
                                               {-32768, vaInt16}, {70000, vaInt32}, {5000000000LL, vaInt64}};
  for (auto [v, tag] : ints) {
    TMemoryStream ms;
    {
      TWriter w(&ms);
      w.WriteInteger(v);
    }
    EXPECT_EQ(Byte(Bytes(ms)[0]), tag) << v;
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_EQ(r.ReadInt64(), v);
  }
  // Extended values are the 10-byte x87 format on every host.
  TMemoryStream ms;
  {
    TWriter w(&ms);
    w.WriteFloat(1.0L);
    w.WriteFloat(-2.0L);
  }
  // 22 hexadecimal digits are the type byte and ten value bytes, lowest first. 1.0 has the
  // mantissa 8000000000000000 and the exponent 3FFF, stored as ff3f; -2.0 has the exponent 4000
  // with the sign bit added, C000, stored as 00c0.
  EXPECT_EQ(Bytes(ms).toHex().left(22), "050000000000000080ff3f");
  EXPECT_EQ(Bytes(ms).toHex().mid(22), "05000000000000008000c0");
  // 1e-4000 lies far below the range of a double, so where long double is wider, a detour through
  // double would bring back zero.
  for (long double v : {0.1L, -2.5L, 1e300L, 4.9e-324L, 1e-4000L, 3.14159265358979323846L}) {
    TMemoryStream m;
    {
      TWriter w(&m);
      w.WriteFloat(v);
    }
    m.SetPosition(0);
    TReader r(&m);
    EXPECT_EQ(r.ReadFloat(), v);
  }
}

// A counted value may count nothing: an empty wide, long or UTF-8 string, an empty binary property.
TEST_F(LayoutStreaming, CountedValuesMayBeEmpty) {
  for (const TValueType tag : {vaWString, vaLString, vaUTF8String, vaBinary}) {
    TMemoryStream ms;
    // The type byte, a four-byte count of zero and then a Null value as a marker. If the reader
    // took too few or too many bytes for the count, the next ReadValue would not find the marker.
    const char bytes[] = {char(tag), 0, 0, 0, 0, char(vaNull)};
    ms.WriteBuffer(bytes, sizeof bytes);
    ms.SetPosition(0);
    TReader r(&ms);
    if (tag == vaBinary)
      EXPECT_TRUE(r.ReadBinary().isEmpty());
    else
      EXPECT_EQ(r.ReadString(), String()) << int(tag);
    EXPECT_EQ(r.ReadValue(), vaNull) << int(tag);  // the count's four bytes were all that was taken
  }
}

// An integer property takes every value of its 32 bits, whatever width the layout stored it in, and refuses the
// values past them.
TEST_F(LayoutStreaming, IntegerPropertiesRefuseValuesPastTheirRange) {
  // These are stored in different widths, 0 and -1 in one byte and the two limits in four, and
  // ReadInteger has to accept them all.
  const Int64 taken[] = {INT32_MIN, INT32_MAX, 0, -1};
  // The sums are done in 64 bits, as one step past either limit would overflow a 32-bit integer.
  const Int64 refused[] = {Int64(INT32_MIN) - 1, Int64(INT32_MAX) + 1, INT64_MIN, INT64_MAX};
  for (const Int64 v : taken) {
    TMemoryStream ms;
    {
      TWriter w(&ms);
      w.WriteInteger(v);
    }
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_EQ(r.ReadInteger(), Integer(v)) << v;
  }
  for (const Int64 v : refused) {
    TMemoryStream ms;
    {
      TWriter w(&ms);
      w.WriteInteger(v);
    }
    ms.SetPosition(0);
    TReader r(&ms);
    // The writer stores these in eight bytes. Keeping just the low 32 bits would turn 2147483648
    // into -2147483648 without a word, so the reader must throw.
    EXPECT_THROW(r.ReadInteger(), EReadError) << v;
  }
}

// Extended values as the 10-byte x87 layout: sign and biased exponent in the last two bytes, the 64-bit mantissa
// with its explicit integer bit before them; the smallest exponent holds the denormals. Random values of every
// exponent, denormals of every length among them, against the bytes made from their parts.
TEST_F(LayoutStreaming, ExtendedBytesHoldEveryFiniteValueExactly) {
  // The cases are built from 64-bit mantissas, which a narrower long double would round before
  // anything was written.
  REQUIRE_TOOL(std::numeric_limits<long double>::digits == 64, QStringLiteral("the x87 long double"));
  // The parts of a value as they lie in the ten bytes. The expected bytes are made from them
  // directly, so the writer is not checked against itself.
  struct Parts {
    bool Neg;
    unsigned Exp;  // biased, 0 for denormals
    UInt64 Mant;   // the integer bit set exactly when Exp > 0
  };
  std::vector<Parts> cases = {{false, 0, 1},                       // the smallest denormal
                              {true, 0, 1},
                              {false, 0, 3},
                              {false, 0, UInt64(1) << 62},
                              {false, 0, (UInt64(1) << 63) - 1},  // the largest denormal
                              {false, 1, UInt64(1) << 63},        // the smallest normal value
                              {true, 0x7FFE, ~UInt64(0)},         // the largest one
                              {false, 16383, UInt64(1) << 63},    // 1
                              {true, 0, 0}};                      // -0
  // A fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 rng(20270105);
  for (int i = 0; i < 20000; ++i) {
    Parts p{bool(rng() & 1), 0, rng()};
    // One value in three is a denormal: Exp stays 0 and the integer bit is masked off before the
    // shift.
    if (i % 3 == 0) {
      p.Mant = (p.Mant & ((UInt64(1) << 63) - 1)) >> (rng() % 64);  // a denormal with 0 to 63 leading zeros
      // A zero mantissa would be plain zero and not a denormal, so it is replaced by the smallest
      // one.
      if (p.Mant == 0) p.Mant = 1;
    } else {
      // Gives 1 to 0x7FFE; 0 is left to the denormals, and 0x7FFF belongs to infinities and NaN.
      p.Exp = 1 + unsigned(rng() % 0x7FFE);
      p.Mant |= UInt64(1) << 63;
    }
    cases.push_back(p);
  }
  for (const Parts& p : cases) {
    // The mantissa is taken as a whole number, hence the extra 63: for the value 1 it is 2^63,
    // scaled by 2^(16383 - 16383 - 63). Denormals use the scale of exponent 1 although their
    // stored exponent is 0.
    long double v = std::ldexp(static_cast<long double>(p.Mant), int(p.Exp == 0 ? 1 : p.Exp) - 16383 - 63);
    // The sign is put on last, by negation, so a zero mantissa also becomes -0.
    if (p.Neg) v = -v;
    QByteArray expected(1, char(vaExtended));
    for (int b = 0; b < 8; ++b) expected += char(Byte(p.Mant >> (8 * b)));
    // Sign and exponent share one 16-bit word with the sign on top: the negative value of largest
    // size has 0x7FFE | 0x8000 = 0xFFFE, stored as FE FF.
    const unsigned se = p.Exp | (p.Neg ? 0x8000u : 0u);
    expected += char(Byte(se));
    expected += char(Byte(se >> 8));

    TMemoryStream ms;
    {
      TWriter w(&ms);
      w.WriteFloat(v);
    }
    const QByteArray written = Bytes(ms);
    ASSERT_EQ(written.toHex(), expected.toHex()) << p.Neg << " " << p.Exp << " " << p.Mant;
    ms.SetPosition(0);
    TReader r(&ms);
    const long double back = r.ReadFloat();
    ASSERT_EQ(back, v) << p.Neg << " " << p.Exp << " " << p.Mant;
    // -0 compares equal to 0, so the check above cannot see a lost sign.
    ASSERT_EQ(std::signbit(back), p.Neg);
  }
}

// Doubles written as such (vaDouble, the last value type) read back into any floating-point property, a
// variant or the text form.
TEST_F(LayoutStreaming, DoubleValuesWrittenAsSuchReadBack) {
  TMemoryStream ms;
  {
    TWriter w(&ms);
    // The object is put together by hand: signature, class name, component name, then pairs of
    // property name and value.
    w.WriteSignature();
    w.WriteStr("TTestControl");
    w.WriteStr("C");
    w.WriteStr("Left");
    w.WriteInteger(0);
    w.WriteStr("Top");
    w.WriteInteger(0);
    w.WriteStr("Ratio");
    w.WriteDouble(0.1);
    w.WriteStr("Stamp");
    w.WriteDouble(45000.25);
    w.WriteStr("Value");
    w.WriteDouble(-2.5);
    // The first end closes the properties, the second the list of children, which is empty here.
    w.WriteListEnd();
    w.WriteListEnd();
  }
  const QByteArray bin = Bytes(ms);
  // Counts the type byte anywhere in the data, so names and values put into this object must not
  // contain that byte themselves.
  ASSERT_EQ(bin.count(char(vaDouble)), 3);
  TBytesStream in(bin);
  std::unique_ptr<TComponent> made(in.ReadComponent(nullptr));
  auto* c = dynamic_cast<TTestControl*>(made.get());
  ASSERT_NE(c, nullptr);
  // Compared exactly, without a tolerance: 0.1 has no exact binary form, but the very same double
  // has to come back.
  EXPECT_EQ(c->Ratio, 0.1);
  EXPECT_EQ(c->Stamp.Val, 45000.25);
  EXPECT_EQ(VarType(c->Value), varDouble);
  EXPECT_EQ(double(c->Value), -2.5);
  // Even Stamp is written without a suffix and with eighteen decimals, because the stored type is
  // a plain double and not a date.
  EXPECT_EQ(ToText(bin), Crlf(R"(object C: TTestControl
  Left = 0
  Top = 0
  Ratio = 0.100000000000000000
  Stamp = 45000.250000000000000000
  Value = -2.500000000000000000
end
)"));
}

// Raw bytes of a defined property: a count read from a damaged layout that is negative or runs past the end is
// refused before anything is read.
TEST_F(LayoutStreaming, RawReadsRefuseCountsTheStreamCannotHold) {
  TMemoryStream ms;
  {
    TWriter w(&ms);
    w.WriteInteger(-1);
    w.Write("abcd", 4);
  }
  // Four bytes are left after the integer, so a count of 5 is one too many; the others are
  // negative, down to the lowest value an int has.
  for (const Integer count : {-1, -4, INT_MIN, 5}) {
    ms.SetPosition(0);
    TReader r(&ms);
    EXPECT_EQ(r.ReadInteger(), -1);
    // Zeroed, so an untouched buffer reads as an empty string and four bytes read into it are
    // followed by a terminator.
    char buf[8] = {};
    EXPECT_THROW(r.Read(buf, count), EReadError) << count;
    if (count < 0) {
      EXPECT_EQ(std::string(buf), "") << count;
      r.Read(buf, 4);  // nothing was taken
      EXPECT_EQ(std::string(buf), "abcd") << count;
    }
  }
}

TEST_F(LayoutStreaming, VariantValuesKeepTheirTypes) {
  // The replacement uses the writer's own indent and line breaks, since the saved text is compared
  // with it further down.
  const String text =
      Edited("Value = 'text'", "Value = (\r\n      -5\r\n      'two'\r\n      3.5s\r\n      1.250000000000000000\r\n      True)");
  TTestForm form;
  LoadText(&form, text);
  const Variant& v = form.Edit1->Value;
  ASSERT_TRUE(VarIsArray(v));
  // Indexes start at 0, so a high bound of 4 means five values.
  EXPECT_EQ(VarArrayHighBound(v, 1), 4);
  // The stored width decides the type: -5 fits one byte. The s suffix gives a single, and a number
  // with decimals but no suffix a double.
  EXPECT_EQ(VarType(v[0]), varShortInt);
  EXPECT_EQ(VarType(v[2]), varSingle);
  EXPECT_EQ(VarType(v[3]), varDouble);
  EXPECT_EQ(VarType(v[4]), varBoolean);
  EXPECT_EQ(SaveText(&form), text);

  // Null and binary values; a Null inside an array cannot be held by a list and is refused.
  form.Edit1->Value = Variant::Null();
  EXPECT_TRUE(SaveText(&form).contains("Value = Null"));
  form.Edit1->Value = VarArrayFromBytes(QByteArray("\x01\x02", 2));
  // A second form loads the saved text, which shows that the bytes come back as a byte array and
  // not just that some text was written.
  TTestForm copy;
  LoadText(&copy, SaveText(&form));
  EXPECT_EQ(VarArrayToBytes(copy.Edit1->Value), QByteArray("\x01\x02", 2));
  form.Edit1->Value = VarArrayOf({Variant(1), Variant::Null()});
  EXPECT_THROW(SaveText(&form), EWriteError);
}

TEST_F(LayoutStreaming, TestStreamFormatLooksWithoutMoving) {
  // Leading blanks and upper-case keywords still count as text, and a byte-order mark makes it
  // UTF-8 text. 'objectives' starts with a keyword but goes on as a longer word, so it is unknown.
  // The resource header needs an explicit length because it contains zero bytes.
  const std::pair<QByteArray, TStreamOriginalFormat> cases[] = {{"TPF0\x0bTTestForm", sofBinary},
                                                                {QByteArray("\xFF\x0A\x00TESTFORM\x00", 13), sofBinary},
                                                                {"object F: TTestForm\r\nend\r\n", sofText},
                                                                {"  \r\n\tINHERITED F: TTestForm", sofText},
                                                                {"inline F: TFrame1", sofText},
                                                                {"\xEF\xBB\xBFobject F: TTestForm", sofUTF8Text},
                                                                {"objectives", sofUnknown},
                                                                {"", sofUnknown},
                                                                {"\x89PNG\r\n", sofUnknown}};
  for (const auto& [data, expected] : cases) {
    // The two bytes in front show that the look starts at the current position and not at the
    // start of the stream. With the empty case the position is already at the end.
    TBytesStream s(QByteArray("xx") + data);
    s.SetPosition(2);
    EXPECT_EQ(TestStreamFormat(&s), expected) << data.toStdString();
    EXPECT_EQ(s.Position(), 2);
  }
}

TEST_F(LayoutStreaming, ResourceFormCarriesItsHeader) {
  TTestForm form;
  LoadText(&form, Crlf(kLayout));
  TMemoryStream res;
  res.WriteComponentRes("TestForm1", &form);
  const QByteArray bytes = Bytes(res);
  // A resource header in the 16-bit layout: the type, the upper-case name with its zero byte and
  // the flags, 3 + 9 + 1 + 2 = 15 bytes. The four-byte size follows at 15, so the data starts at
  // 19 and the size must equal the total less 19.
  EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\x0A\x00TESTFORM1\x00\x30\x10", 15)));
  EXPECT_EQ(qFromLittleEndian<qint32>(bytes.constData() + 15), bytes.size() - 19);

  res.SetPosition(0);
  TTestForm copy;
  res.ReadComponentRes(&copy);
  EXPECT_EQ(SaveText(&copy), Crlf(kLayout));

  // The read above moved past the resource, so the position goes back before the next use.
  res.SetPosition(0);
  TMemoryStream text;
  ObjectResourceToText(&res, &text);
  EXPECT_EQ(QString::fromUtf8(Bytes(text)), Crlf(kLayout));

  // The text form converted to a resource is named after the root's class.
  TStringStream src1(Crlf(kLayout), TEncoding::UTF8());
  TMemoryStream res2;
  ObjectTextToResource(&src1, &res2);
  EXPECT_TRUE(Bytes(res2).startsWith(QByteArray("\xFF\x0A\x00TTESTFORM\x00", 13)));
  res2.SetPosition(0);
  TTestForm fromRes;
  res2.ReadComponentRes(&fromRes);
  EXPECT_EQ(fromRes.Timer1->Interval, 250);

  // Files: a resource file written and read back, and a text layout file.
  const String dir = QDir::tempPath() + QStringLiteral("/kez-streaming-%1").arg(QCoreApplication::applicationPid());
  QDir().mkpath(dir);
  WriteComponentResFile(dir + "/form.res", &form);
  TTestForm fromFile;
  ReadComponentResFile(dir + "/form.res", &fromFile);
  EXPECT_EQ(SaveText(&fromFile), Crlf(kLayout));
  {
    // The block closes the file before it is opened again for reading.
    TFileStream f(dir + "/form.dfm", fmCreate);
    const QByteArray t = Crlf(kLayout).toUtf8();
    f.WriteBuffer(t.constData(), t.size());
  }
  // The call that read the resource file takes a text layout too; with no instance it makes the
  // root from the class name.
  std::unique_ptr<TComponent> created(ReadComponentResFile(dir + "/form.dfm", nullptr));
  EXPECT_EQ(created->Name(), "TestForm1");
  QDir(dir).removeRecursively();

  // A text layout read as a resource (the form the embedded layouts have).
  TStringStream src(Crlf(kLayout), TEncoding::UTF8());
  TTestForm fromText;
  src.ReadComponentRes(&fromText);
  EXPECT_EQ(fromText.Edit1->Link(), fromText.Timer1);
}

// ---- bad input ---------------------------------------------------------------------------------------------

TEST_F(LayoutStreaming, BadLayoutsRaiseThePlatformsErrors) {
  struct Case {
    const char* name;
    String text;
    const char* exceptionClass;
    String message;
  };
  // Each case changes one spot of the layout and names the exception class and the exact message.
  // Errors found by the parser carry a line number, those found while setting properties do not.
  // The duplicate Button1 is refused although the first one sits inside Panel1, because the root
  // owns both.
  const Case cases[] = {
      {"unknown class", Edited("object Timer1: TTestTimer", "object Timer1: TNoSuchClass"), "EClassNotFound",
       "Class TNoSuchClass not found"},
      {"unknown property", Edited("Interval = 250", "Intervall = 250"), "EReadError",
       "Property Intervall does not exist"},
      {"unknown sub-property", Edited("Font.Size = 10", "Font.Weight = 10"), "EReadError",
       "Property Weight does not exist"},
      {"unknown method", Edited("OnClick = Button1Click", "OnClick = Button2Click"), "EMethodNotFound",
       "Invalid property value"},
      {"method of another signature", Edited("OnClick = Button1Click", "OnClick = WrongSignature"), "EReadError",
       "Invalid property value"},
      {"unknown enumeration value", Edited("Align = alClient", "Align = alMiddle"), "EReadError",
       "Invalid property value"},
      {"unknown set element", Edited("[fsBold, fsItalic]", "[fsBold, fsHuge]"), "EReadError", "Invalid property value"},
      {"text for a number", Edited("Left = 8", "Left = 'eight'"), "EReadError", "Invalid property value"},
      {"number out of the type's range", Edited("Interval = 250", "Priority = 70000"), "EReadError",
       "Invalid property value"},
      {"unknown colour name", Edited("Font.Color = clRed", "Font.Color = clMauve"), "EReadError",
       "Invalid property value"},
      {"reference of the wrong class", Edited("Buddy = Edit1", "Buddy = Timer1"), "EReadError",
       "Invalid property value"},
      {"read-only property", Edited("Link = Timer1", "Picture = nil"), "EReadError", "Property is read-only"},
      {"duplicate name", Edited("object Edit1: TTestControl", "object Button1: TTestControl"), "EComponentError",
       "A component named Button1 already exists"},
      {"missing equals sign", Edited("Caption = 'Main'", "Caption 'Main'"), "EParserError", "'=' expected on line 3"},
      {"unterminated string", Edited("Caption = 'Main'", "Caption = 'Main"), "EParserError",
       "Invalid string constant on line 3"},
      {"bad hexadecimal", Edited("2021222324252627}", "20212223242526Z7}"), "EParserError",
       "Invalid binary value on line 53"},
      {"odd hexadecimal digits", Edited("2021222324252627}", "202122232425262}"), "EParserError",
       "Invalid binary value on line 53"},
      {"missing value", Edited("Interval = 250", "Interval = ="), "EParserError", "Invalid property value on line 58"},
      {"not a layout", "Hello, world", "EParserError", "object expected on line 1"},
  };
  // Each case gets a fresh form, so whatever a failed load did to one cannot affect the next.
  for (const auto& c : cases) {
    TTestForm form;
    try {
      LoadText(&form, c.text);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const Exception& e) {
      // The handler catches the base class, and ClassName gives the class that was really thrown.
      EXPECT_STREQ(e.ClassName(), c.exceptionClass) << c.name;
      EXPECT_EQ(e.Message(), c.message) << c.name;
    }
  }
}

TEST_F(LayoutStreaming, AFailedComponentLeavesNothingBehind) {
  TTestForm form;
  // The unknown property goes in just before Button1's caption, so the load fails two levels deep,
  // when Panel1 and Button1 have both been started.
  EXPECT_THROW(LoadText(&form, Edited("Caption = #1055", "Colour = 1\r\n      Caption = #1055")), EReadError);
  // The error unwinds every component it was inside of; their fields are cleared again.
  EXPECT_EQ(form.Button1, nullptr);
  EXPECT_EQ(form.Panel1, nullptr);
  EXPECT_EQ(form.ComponentCount(), 0);
  EXPECT_FALSE(form.ComponentState().Contains(csReading));
}

namespace {
// A root that reads only the children its Keep accepts, as a root that reads its layout in parts does.
class TPartForm : public TTestForm {
 public:
  std::function<bool(const String& Name)> Keep;
  // Hands the reader the filter together with the root. Keep is looked up at each load, so a test
  // can change it between two reads of the same form.
  void ReadState(TReader* Reader) override { Reader->ReadData(this, Keep); }
};
}  // namespace

// A layout read in two parts into one root: the first makes only what it keeps and passes over the rest whole
// (their values, lists, collections and binary data); the second, keeping what is not there yet, makes the rest,
// whose references to the first part resolve. With a small buffer the look at each child's name and the passing
// over cross the buffer's edges.
TEST_F(LayoutStreaming, ALayoutReadInPartsMakesEachComponentOnce) {
  const QByteArray bin = ToBinary(Crlf(kLayout));
  // 16 bytes are fewer than the 40 of Picture.Data, so passing over that value alone needs several
  // refills; 4096 is the ordinary case.
  for (const Integer bufSize : {16, 4096}) {
    SCOPED_TRACE(bufSize);
    TPartForm form;
    // Button1 is not named here, yet it goes as well: it sits inside Panel1, which is passed over
    // with everything in it.
    form.Keep = [](const String& Name) { return Name == u"Edit1" || Name == u"Timer1"; };
    {
      TBytesStream in(bin);
      TReader reader(&in, bufSize);
      reader.ReadRootComponent(&form);
    }
    EXPECT_EQ(form.Panel1, nullptr);
    EXPECT_EQ(form.Button1, nullptr);
    ASSERT_NE(form.Edit1, nullptr);
    ASSERT_NE(form.Timer1, nullptr);
    EXPECT_EQ(form.ComponentCount(), 2);
    EXPECT_EQ(form.Edit1->Link(), form.Timer1);
    EXPECT_EQ(form.Timer1->Interval, 250);
    // The filter concerns the children; the root's own properties are read all the same.
    EXPECT_EQ(form.Caption, "Main");

    // Now the filter accepts just the names the form does not own yet, so Edit1 and Timer1 are
    // passed over and not made twice.
    form.Keep = [&form](const String& Name) { return !form.FindComponent(Name); };
    {
      TBytesStream in(bin);
      TReader reader(&in, bufSize);
      reader.ReadRootComponent(&form);
    }
    ASSERT_NE(form.Panel1, nullptr);
    ASSERT_NE(form.Button1, nullptr);
    EXPECT_EQ(form.ComponentCount(), 4);
    EXPECT_EQ(form.Button1->Buddy(), form.Edit1);
    EXPECT_EQ(form.Panel1->Caption(), "Panel");
    EXPECT_EQ(form.Timer1->Interval, 250);
    // Written back, the two parts hold what one read makes, the first part's components first.
    TTestForm whole;
    LoadText(&whole, Crlf(kLayout));
    // The two forms hold their components in a different order, so the lines are sorted and
    // compared as a collection, whatever their order.
    QStringList parts = SaveText(&form).split(u'\n'), once = SaveText(&whole).split(u'\n');
    parts.sort();
    once.sort();
    EXPECT_EQ(parts, once);
  }
}

TEST_F(LayoutStreaming, OnErrorSkipsWhatItHandles) {
  // Three faults go into one layout: an unknown property in front of a good one, a bad enumeration
  // value and an unknown class. Each must cost no more than its own property or component.
  String text = Edited("Interval = 250", "Intervall = 1\r\n    Interval = 250");
  text = text.replace("Align = alClient", "Align = alMiddle");
  text = text.replace("object Edit1: TTestControl", "object Edit1: TNoSuchClass");
  TBytesStream bin(ToBinary(text));
  TTestForm form;
  QStringList messages;
  TReader reader(&bin);
  // Setting Handled lets the read go on after the fault. The handler has to be in place before
  // ReadRootComponent, which is why the reader is made by hand.
  reader.OnError = [&](TReader*, const String& Message, bool& Handled) {
    messages << Message;
    Handled = true;
  };
  reader.ReadRootComponent(&form);
  // The messages come in layout order, Panel1 before Edit1 before Timer1, and not in the order the
  // faults were put in.
  EXPECT_EQ(messages, QStringList({"Invalid property value", "Class TNoSuchClass not found",
                                   "Property Intervall does not exist"}));
  // The bad value is dropped and the property keeps its initial value, while the properties after
  // it are still read.
  EXPECT_EQ(form.Panel1->Align(), alNone);
  EXPECT_EQ(form.Panel1->Caption(), "Panel");
  EXPECT_EQ(form.Edit1, nullptr);
  EXPECT_EQ(form.Button1->Buddy(), nullptr);  // Edit1 was skipped
  EXPECT_EQ(form.Timer1->Interval, 250);
}

TEST_F(LayoutStreaming, OnFindMethodMayIgnoreOrSupplyHandlers) {
  TBytesStream bin(ToBinary(Edited("OnClick = Button1Click", "OnClick = Missing")));
  TTestForm form;
  int calls = 0;
  TReader reader(&bin);
  // Method is a std::any, so what goes into it should be of the property's own event type, here
  // TNotifyEvent. Error is not cleared by the hook; filling Method is enough for the load to
  // succeed.
  reader.OnFindMethod = [&](TReader*, const String& Name, std::any& Method, bool& Error) {
    EXPECT_EQ(Error, Name == "Missing");  // asked for every handler; Error tells whether the root has it
    if (Name == "Missing") Method = TNotifyEvent([&](TObject*) { ++calls; });
  };
  reader.ReadRootComponent(&form);
  // The supplied handler ignores its sender, so null will do.
  form.Button1->OnClick(nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(LayoutStreaming, ReaderHooksRenameComponentsAndRedirectReferences) {
  TBytesStream bin(ToBinary(Crlf(kLayout)));
  TTestForm form;
  TReader reader(&bin);
  // Both hooks are needed: the component is renamed here, but Edit1's Link still says Timer1 in
  // the layout and would find nothing unless the reference is renamed as well.
  reader.OnSetName = [](TReader*, TComponent*, String& Name) {
    if (Name == "Timer1") Name = "Clock";
  };
  reader.OnReferenceName = [](TReader*, String& Name) {
    if (Name == "Timer1") Name = "Clock";
  };
  reader.ReadRootComponent(&form);
  EXPECT_EQ(form.Timer1, nullptr);  // the field follows the name
  ASSERT_NE(form.FindComponent("Clock"), nullptr);
  EXPECT_EQ(form.Edit1->Link(), form.FindComponent("Clock"));
}

TEST_F(LayoutStreaming, TruncatedOrDamagedInputFailsCleanly) {
  const String text = Crlf(kLayout);
  // Each shorter beginning of the text, the empty one included, must raise an error. Once the
  // final 'end' is complete the layout is whole, so the loop stops before that.
  for (qsizetype n = 0; n < text.size() - 2; ++n) {  // all but the final line break
    TTestForm form;
    EXPECT_THROW(LoadText(&form, text.left(n)), Exception) << n;
  }
  const QByteArray bin = ToBinary(text);
  // The binary form has no optional tail, so here the loop runs up to the last missing byte.
  for (qsizetype n = 0; n < bin.size(); ++n) {
    TTestForm form;
    TBytesStream s(bin.left(n));
    EXPECT_THROW(s.ReadComponent(&form), Exception) << n;
  }
  // Damaged bytes either load or raise one of the framework's exceptions.
  std::mt19937 rng(12345);
  // The generator has a fixed seed, so a failing round comes back in the next run.
  for (int i = 0; i < 3000; ++i) {
    QByteArray damaged = bin;
    const int flips = 1 + int(rng() % 4);
    // Replaces one to four bytes at random places. A new byte may equal the old one or change just
    // a caption, so a load that succeeds is a valid result.
    for (int f = 0; f < flips; ++f) damaged[qsizetype(rng() % damaged.size())] = char(rng() & 0xFF);
    TTestForm form;
    TBytesStream s(damaged);
    // Only the framework's base exception is caught; any other type escapes and fails the test.
    try {
      s.ReadComponent(&form);
    } catch (const Exception&) {
    }
    // The same damaged bytes also go through the converter to text, from a new stream because the
    // first one has been read from.
    TBytesStream t(damaged);
    TMemoryStream out;
    try {
      ObjectBinaryToText(&t, &out);
    } catch (const Exception&) {
    }
  }
}

TEST_F(LayoutStreaming, NestingDepthIsBounded) {
  String deep = "object F: TTestForm\r\n";
  // Each object opens inside the one before it and none is closed, which gives 5000 levels.
  for (int i = 0; i < 5000; ++i) deep += QStringLiteral("object C%1: TTestControl\r\n").arg(i);
  TTestForm form;
  EXPECT_THROW(LoadText(&form, deep), EParserError);
  // Lists are a second way to nest, so values need a limit of their own besides the one for
  // objects.
  EXPECT_THROW(LoadText(&form, "object F: TTestForm\r\nHint = " + String(100000, u'(')), EParserError);

  // The binary form: lists nested far deeper than any layout.
  TMemoryStream ms;
  {
    TWriter w(&ms);
    w.WriteSignature();
    w.WriteStr("TTestControl");
    w.WriteStr("C");
    w.WriteStr("Value");
    // Each list begins inside the previous one, all of them within the single property Value.
    for (int i = 0; i < 100000; ++i) w.WriteListBegin();
  }
  ms.SetPosition(0);
  EXPECT_THROW(ms.ReadComponent(nullptr), EReadError);
}

TEST_F(LayoutStreaming, CrossRootReferencesResolveWhenTheOtherRootExists) {
  const String text = Edited("Link = Timer1", "Link = OtherForm.Timer1");
  TTestForm form;
  // The load succeeds although no OtherForm is known: the link stays null and its full name waits
  // in the list of open references.
  LoadText(&form, text);
  EXPECT_EQ(form.Edit1->Link(), nullptr);
  EXPECT_EQ(GetFixupReferenceNames(&form), QStringList({"OtherForm.Timer1"}));

  TTestForm other;
  other.SetName("OtherForm");
  auto* timer = new TTestTimer(&other);
  timer->SetName("Timer1");
  // The procedure refers to a local form, so it has to be unregistered before that form goes out
  // of scope; the returned number is the key for that.
  const int finder = RegisterFindGlobalComponentProc(
      [&](const String& Name) -> TComponent* { return Name == "OtherForm" ? &other : nullptr; });
  // Tries the waiting references again, now that the procedure can supply OtherForm; the resolved
  // one leaves the list.
  GlobalFixupReferences();
  EXPECT_EQ(form.Edit1->Link(), timer);
  EXPECT_TRUE(GetFixupReferenceNames(&form).isEmpty());
  // Writing gives the qualified name back.
  EXPECT_TRUE(SaveText(&form).contains("Link = OtherForm.Timer1"));
  UnregisterFindGlobalComponentProc(finder);

  // A pending reference goes with its root.
  auto* gone = new TTestForm;
  LoadText(gone, Edited("Link = Timer1", "Link = ThirdForm.Timer1"));
  // Deleted while its reference to ThirdForm is still open. A matching form and timer are then
  // created, so the next pass would have a target if the entry were still there.
  delete gone;
  TTestForm third;
  third.SetName("ThirdForm");
  (new TTestTimer(&third))->SetName("Timer1");
  const int finder3 = RegisterFindGlobalComponentProc(
      [&](const String& Name) -> TComponent* { return Name == "ThirdForm" ? &third : nullptr; });
  GlobalFixupReferences();  // must not touch the freed form
  UnregisterFindGlobalComponentProc(finder3);
}

TEST_F(LayoutStreaming, ASecondInstanceOfARootGetsAUniqueName) {
  TTestForm first;
  LoadText(&first, Crlf(kLayout));
  // Makes the first form known under its name, which is how the load of the second one learns that
  // TestForm1 is taken.
  const int finder = RegisterFindGlobalComponentProc(
      [&](const String& Name) -> TComponent* { return Name == first.Name() ? &first : nullptr; });
  TTestForm second;
  LoadText(&second, Crlf(kLayout));
  UnregisterFindGlobalComponentProc(finder);
  // The layout still says TestForm1; the suffix _1 is added because that name already belongs to
  // another root.
  EXPECT_EQ(second.Name(), "TestForm1_1");
}

// ---- ancestors -----------------------------------------------------------------------------------------------
const char* const kBaseLayout = R"(object TestBase: TTestBaseForm
  Caption = 'Base'
  object Panel1: TTestControl
    Left = 1
    Top = 2
    Caption = 'Base panel'
    Font.Name = 'Tahoma'
    Columns = <>
    object Button1: TTestControl
      Left = 3
      Top = 4
      Font.Name = 'Tahoma'
      Columns = <>
      OnClick = Button1Click
    end
  end
end
)";

// 'inherited' marks a component that the ancestor's layout already made, so Panel1 lists just its
// changed caption and Button1 is absent because nothing about it differs. Extra is new and is
// given in full. Writing the loaded form against its base must produce exactly this text.
const char* const kDerivedLayout = R"(inherited TestDerived: TTestDerivedForm
  Caption = 'Derived'
  inherited Panel1: TTestControl
    Caption = 'Derived panel'
  end
  object Extra: TTestControl
    Left = 5
    Top = 6
    Font.Name = 'Tahoma'
    Columns = <>
  end
end
)";

TEST_F(LayoutStreaming, InheritedLayoutsReadAncestorsFirstAndWriteOnlyDifferences) {
  // Layouts are registered under the class name, which is how the load below finds one for each
  // class on its way.
  RegisterLayoutResource("TTestBaseForm", Crlf(kBaseLayout).toUtf8());
  RegisterLayoutResource("TTestDerivedForm", Crlf(kDerivedLayout).toUtf8());

  TTestDerivedForm derived;
  // The second argument is where the search up the ancestors ends. The base layout is applied
  // first and the derived one over it, so Caption ends as 'Derived'.
  EXPECT_TRUE(InitInheritedComponent(&derived, TTestForm::StaticClass()));
  EXPECT_EQ(derived.Name(), "TestDerived");
  EXPECT_EQ(derived.Caption, "Derived");
  ASSERT_TRUE(derived.Panel1 && derived.Button1 && derived.Extra);
  EXPECT_EQ(derived.Panel1->Caption(), "Derived panel");
  // The derived layout does not mention Left, so the value from the base layout remains.
  EXPECT_EQ(derived.Panel1->Left(), 1);
  EXPECT_EQ(derived.Button1->Top(), 4);
  EXPECT_EQ(derived.Extra->Left(), 5);
  // Loaded once per component, after the last layout.
  EXPECT_EQ(derived.LoadedCount, 1);
  EXPECT_EQ(derived.Panel1->LoadedCount, 1);
  EXPECT_EQ(derived.Button1->LoadedCount, 1);
  // The base layout named this handler, and it is bound to the derived instance that was being
  // loaded.
  derived.Button1->OnClick(nullptr);
  EXPECT_EQ(derived.Clicks, 1);

  // A separate, freshly loaded base form serves as the measure for what counts as a difference.
  TTestBaseForm base;
  EXPECT_TRUE(InitInheritedComponent(&base, TTestForm::StaticClass()));
  TMemoryStream bin;
  bin.WriteDescendent(&derived, &base);
  EXPECT_EQ(ToText(Bytes(bin)), Crlf(kDerivedLayout));

  TTestForm plain;
  // False says that no layout was applied: this object is of the very class at which the search
  // ends.
  EXPECT_FALSE(InitInheritedComponent(&plain, TTestForm::StaticClass()));
  std::unique_ptr<TComponent> made(ReadComponentRes("TTestBaseForm", nullptr));
  ASSERT_TRUE(dynamic_cast<TTestBaseForm*>(made.get()));
  EXPECT_EQ(static_cast<TTestBaseForm*>(made.get())->Button1->LoadedCount, 1);
  EXPECT_THROW(ReadComponentRes("TNoLayoutAnywhere", nullptr), EResNotFound);
  // The registrations are global and would otherwise stay for the tests that run after this one.
  UnregisterLayoutResource("TTestBaseForm");
  UnregisterLayoutResource("TTestDerivedForm");
}

}  // namespace
