// The number edit and its calculator over a numeric and an integer column; the number-text routines under
// the pinned Russian table and the "." table.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <optional>

#include "framework/graphics/Clipbrd.h"
#include "grid/editors/CalculatorEh.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "tests/grid/editors/dbctrls2/Fixture.h"

namespace {

const QChar Nb(0xA0);
String Ru(const char* S) { return String::fromUtf8(S).replace(u'_', Nb); }

struct NumberTextCase {
  bool Dot;  // the "." table
  const char* In;
  const char* Normal;
  const char* Grouped;
};

TEST(NumberText, NormaliseGroupAndConvertInBothTables) {
  // '_' stands for the Russian table's thousands separator (U+00A0).
  const NumberTextCase Cases[] = {
      {false, "1_234,5", "1234,5", "1_234,5"},
      {false, "1,234.50", "1,23450", "1,23450"},               // D present: the full stop is not a decimal point
      {false, "1234.5", "1234,5", "1_234,5"},                  // the alternative separator taken as D
      {false, "1.234.5", "12345", "12_345"},                   // two full stops: neither is used
      {false, "-12 345 678р.", "-12345678,", "-12_345_678,"},  // the lone full stop is D
      {false, "--5", "-5", "-5"},                              // a second sign is dropped
      {false, "5-", "5", "5"},                                 // a sign after a digit is dropped
      {false, "1E-5", "1E-5", "1E-5"},                         // the exponent's sign stays
      {false, "12345e+3", "12345e+3", "12_345e+3"},
      {false, "abc", "", ""},
      {true, "1,234.50", "1234.50", "1,234.50"},
      {true, "-1234567.5", "-1234567.5", "-1,234,567.5"},
      {true, "1 000", "1000", "1,000"},
      {true, "2.5E-3", "2.5E-3", "2.5E-3"},
  };
  for (const auto& C : Cases) {
    TFormatSettingsScope Scope(C.Dot ? DotFormatSettings() : TFormatSettings::Create());
    SCOPED_TRACE(C.In);
    const String N = NormalizeNumberText(Ru(C.In));
    EXPECT_EQ(N, Ru(C.Normal));
    EXPECT_EQ(GroupNumberDigitsEh(N, true), Ru(C.Grouped));
    EXPECT_EQ(GroupNumberDigitsEh(N, false), N);
  }
  Extended V = 0;
  EXPECT_TRUE(TryTextToFloatEh("1E-5", V));
  EXPECT_DOUBLE_EQ(double(V), 0.00001);
  EXPECT_TRUE(TryTextToFloatEh("-", V));
  EXPECT_EQ(V, 0);
  EXPECT_TRUE(TryTextToFloatEh("12,5", V));
  EXPECT_DOUBLE_EQ(double(V), 12.5);
  for (const char* Bad : {"", "1 000", "1.5", "1e999", "1E", "x"}) EXPECT_FALSE(TryTextToFloatEh(Bad, V)) << Bad;
}

TEST(NumberText, EditFormatKeepsPlaceholdersOfTheFirstSection) {
  const std::pair<const char*, const char*> Cases[] = {
      {"#,##0.00 р.", "#,##0.00."}, {"0.00;(0.00)", "0.00"}, {"\"Итого: \"#,##0", "#,##0"},
      {"0.00E+00", "0.00"},         {"'x,0'0.0", "0.0"},     {"", ""},
  };
  for (const auto& [In, Out] : Cases) EXPECT_EQ(EditFormatOfDisplayFormatEh(String::fromUtf8(In)), Out) << In;
  EXPECT_EQ(CurrencyEditFormatEh(), ",#.00");
}

// Keys sent to a calculator and what its display then shows.
struct CalcCase {
  const char* Keys;
  const char* Display;
  const char* Equal;  // the caption of the "=" key afterwards
};

TEST(Calculator, ImmediateExecutionPercentErrorsAndLimits) {
  const CalcCase Cases[] = {
      {"2+3*4=", "20", "Ok"},  {"200+10%", "220", "Ok"},
      {"200*10%", "20", "Ok"}, {"7+5", "5", "="},
      {"1/0=", "Error", "Ok"}, {"1/0=5", "Error", "Ok"},  // every key but C is ignored in the error state
      {"1/0=C", "0", "Ok"},    {"1234567890123456", "123456789012345", "Ok"},  // 15 digits at most
      {"7I\b", "0", "Ok"},                                                     // Backspace on "-7"
      {"9S", "3", "Ok"},       {"4R", "0,25", "Ok"},
      {"0R", "Error", "Ok"},   {"5IS", "Error", "Ok"},
      {",5+1=", "1,5", "Ok"},  {"12\b\b\b", "0", "Ok"},
      {"2++3=", "5", "Ok"},  // a second operator replaces the pending one
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Keys);
    std::unique_ptr<TCalculatorEh> Calc(NewObject<TCalculatorEh>(nullptr));
    for (const QChar K : String::fromUtf8(C.Keys)) Calc->ProcessKey(K);
    EXPECT_EQ(Calc->DisplayText(), C.Display);
    EXPECT_EQ(Calc->spEqual->Caption(), C.Equal);
  }
  std::unique_ptr<TCalculatorEh> Calc(NewObject<TCalculatorEh>(nullptr));
  Calc->SetDisplayText("-");
  EXPECT_EQ(Calc->DisplayValue(), 0);  // a partial text reads as 0
  Calc->SetDisplayText(String("1") + Nb + "000");
  EXPECT_EQ(Calc->DisplayValue(), 0);
  // Pasting what is not a number keeps the display.
  Calc->Clear();
  Calc->ProcessKey(QChar('8'));
  Clipboard()->SetAsText("abc");
  Calc->ProcessKey(QChar(22));
  EXPECT_EQ(Calc->DisplayText(), "8");
  Clipboard()->SetAsText(" 2,5 ");
  Calc->ProcessKey(QChar(22));
  EXPECT_EQ(Calc->DisplayText(), "2,5");
}

// A pasted text and the value it gives; none: refused.
struct PasteCase {
  const char* Clip;  // '_' stands for U+00A0
  std::optional<double> Value;
};

class NumberEdit : public ControlsDb {
 protected:
  TDBNumberEditEh* Bound(const char* Column) {
    auto* E = Place<TDBNumberEditEh>(10, 10, 160);
    E->SetDataSource(Source);
    E->SetDataField(Column);
    return E;
  }
  // Ctrl+V in the focused box.
  void Paste(TDBNumberEditEh* E, const String& Text) {
    QGuiApplication::clipboard()->setText(Text);
    Driver->KeyClick(E, 'V', TShiftState() << ssCtrl);
  }
  // Each text pasted in turn: the value it gives, or, refused, the text in view as pasted (on one line), no value,
  // and Escape gives the value before back. Nothing pasted changes nothing.
  void PasteCases(TDBNumberEditEh* E, std::initializer_list<PasteCase> Cases) {
    for (const PasteCase& C : Cases) {
      SCOPED_TRACE(C.Clip);
      const String Text = E->EditText();
      const Variant Value = E->Value();
      Paste(E, Ru(C.Clip));
      const String Shown = Ru(C.Clip).replace(u'\n', u' ').trimmed();
      if (C.Value) {
        EXPECT_FALSE(E->TextRefused());
        EXPECT_DOUBLE_EQ(E->Value().AsDouble(), *C.Value);
      } else if (Shown.isEmpty()) {
        EXPECT_FALSE(E->TextRefused());
        EXPECT_EQ(E->EditText().toStdString(), Text.toStdString());
        EXPECT_EQ(E->Value().AsString().toStdString(), Value.AsString().toStdString());
      } else {
        EXPECT_TRUE(E->TextRefused());
        EXPECT_EQ(E->EditText().toStdString(), Shown.toStdString());
        EXPECT_TRUE(VarIsNull(E->Value()));
        Driver->KeyClick(VK_ESCAPE);
        EXPECT_FALSE(E->TextRefused());
      }
    }
  }
};

TEST_F(NumberEdit, TypingGroupsDigitsAndStoresTheNumber) {
  auto* E = Bound("price");
  EXPECT_EQ(E->EditText(), "1234,5");  // the field's general display text
  E->SetDisplayFormat("#,##0.00");     // its "," groups the digits while typing
  EXPECT_EQ(E->EditFormat(), "#,##0.00");
  EXPECT_EQ(E->EditText(), Ru("1_234,50"));
  Driver->Focus(E);
  EXPECT_EQ(E->EditText(), Ru("1_234,50"));  // the edit format
  E->SelectAll();
  Driver->Type("1234.5");
  EXPECT_EQ(E->EditText(), Ru("1_234,5"));
  EXPECT_DOUBLE_EQ(E->Value().AsDouble(), 1234.5);
  Driver->Type("67");  // a third decimal (DecimalPlaces 2) is not taken: it stays in view and the text is refused
  EXPECT_EQ(E->EditText(), Ru("1_234,567"));
  EXPECT_TRUE(E->TextRefused());
  EXPECT_TRUE(VarIsNull(E->Value()));
  Driver->KeyClick(VK_BACK);  // taken back, the text is a number again
  EXPECT_FALSE(E->TextRefused());
  EXPECT_EQ(E->EditText(), Ru("1_234,56"));
  Driver->KeyClick(VK_HOME);
  Driver->Type("9");
  EXPECT_EQ(E->EditText(), Ru("91_234,56"));
  Driver->Type("x-");  // a letter and a sign after a digit: kept as typed, unformatted, refused
  EXPECT_EQ(E->EditText(), Ru("9x-1_234,56"));
  EXPECT_TRUE(E->TextRefused());
  // Leaving does not write a refused text to the field: its conversion error, the text and the focus kept.
  Driver->ExpectMessageBox(Ru("'9x-1_234,56' is not a valid floating point value."), "", IDOK);
  Leave();
  EXPECT_TRUE(E->Focused());
  EXPECT_EQ(E->EditText(), Ru("9x-1_234,56"));
  E->SelectAll();
  Driver->Type("91234,56");
  EXPECT_FALSE(E->TextRefused());
  Leave();
  Post();
  EXPECT_EQ(Row("price"), "91234.56");

  // Backspace before the thousands separator steps over it; the next one deletes the digit.
  Driver->Focus(E);
  E->SetSelStart(3);  // right after the separator
  E->SetSelLength(0);
  Driver->KeyClick(VK_BACK);
  EXPECT_EQ(E->EditText(), Ru("91_234,56"));
  Driver->KeyClick(VK_BACK);
  EXPECT_EQ(E->EditText(), Ru("9_234,56"));
  Driver->KeyClick(VK_ESCAPE);  // the field's value comes back
  EXPECT_DOUBLE_EQ(E->Value().AsDouble(), 91234.56);

  // Emptied, the value is Null.
  E->SelectAll();
  Driver->KeyClick(VK_DELETE);
  EXPECT_TRUE(VarIsNull(E->Value()));
  Leave();
  Post();
  EXPECT_EQ(Row("price is null"), "t");
}

TEST_F(NumberEdit, PasteTakesANumberThatReadsOneWayAndRefusesTheRest) {
  auto* E = Bound("price");  // two decimals, no range
  Driver->Focus(E);
  PasteCases(E, {
                    {"1 234,5", 1234.5},  // grouped by spaces, or by the box's own separator
                    {"7_654_321", 7654321},
                    {"1234.5", 1234.5},    // a lone full stop is the decimal point
                    {" -12,30\n", -12.3},  // spaces around, a line end and zeros after the last decimal
                    {"0,01", 0.01},
                    {"1.234,5", {}},  // two decimal marks: 1234,5 or 1,2345?
                    {"1,234.50", {}},
                    {"1.234.5", {}},
                    {"12 34", {}},  // not groups of three: two numbers?
                    {"1 234 5", {}},
                    {"1,234", {}},  // a third decimal would be rounded away
                    {"1E-2", {}},   // no exponent: "1e3" would be 1000
                    {"1e3", {}},
                    {"1E-5", {}},
                    {"1e309", {}},
                    {"99999999999999999999999999999", {}},  // more digits than the box holds
                    {"--5", {}},
                    {"5-", {}},
                    {"12 р.", {}},
                    {"1 2 3", {}},
                    {"abc", {}},
                    {"", {}},
                    {"E", {}},
                    {"5\n6", {}},
                });
  // Left with a refused paste in view, the box stores nothing: the field's error, the text and the focus kept.
  Paste(E, "1e3");
  Driver->ExpectMessageBox("'1e3' is not a valid floating point value.", "", IDOK);
  Leave();
  EXPECT_TRUE(E->Focused());
  EXPECT_EQ(E->EditText(), "1e3");
  Driver->KeyClick(VK_ESCAPE);
  Leave();
  Post();
  EXPECT_EQ(Row("price"), "0.01");
}

TEST_F(NumberEdit, RangeRoundingAndStepping) {
  auto* E = Bound("qty");
  E->SetMinValue(0);
  E->SetMaxValue(100);
  E->SetDecimalPlaces(0);
  E->SetIncrement(5);
  Driver->Focus(E);
  E->SelectAll();
  // No number here starts with a minus, passes the upper bound or has a decimal separator: such text is refused
  // as typed, never made into 5 or 15.
  for (const char* Keys : {"-5", "150,", "15,"}) {
    SCOPED_TRACE(Keys);
    E->SelectAll();
    Driver->Type(Keys);
    EXPECT_EQ(E->EditText(), Keys);
    EXPECT_TRUE(E->TextRefused());
    EXPECT_TRUE(VarIsNull(E->Value()));
  }
  E->SelectAll();
  Driver->Type("15");
  EXPECT_FALSE(E->TextRefused());
  EXPECT_EQ(E->Value().AsDouble(), 15);
  PasteCases(E, {{"150", {}}, {"-5", {}}, {"2,5", {}}, {"1 000", {}}, {"100", 100}});
  Leave();
  EXPECT_EQ(E->EditText(), "100");
  Post();
  EXPECT_EQ(Row("qty"), "100");

  Driver->Focus(E);
  Driver->KeyClick(VK_UP);
  EXPECT_EQ(E->Value().AsDouble(), 100);  // the upper bound holds
  Driver->KeyClick(VK_DOWN);
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(E->Value().AsDouble(), 90);
  Driver->Wheel(E, 120);
  EXPECT_EQ(E->Value().AsDouble(), 95);
  Driver->Wheel(E, -120);
  Driver->Wheel(E, -120);
  EXPECT_EQ(E->Value().AsDouble(), 85);
  Leave();
  Post();
  EXPECT_EQ(Row("qty"), "85");

  // Only a lower bound (MinValue above MaxValue 0); a Null value steps to +Increment either way.
  E->SetMaxValue(0);
  E->SetMinValue(10);
  EXPECT_EQ(E->AdjustValueToRange(3), 10);
  EXPECT_EQ(E->AdjustValueToRange(1e6), 1e6);
  Data->Next();
  EXPECT_TRUE(VarIsNull(E->Value()));
  Driver->Focus(E);
  // Below the bound, typed: no value (not the bound in its place) while more keys may still bring it within, and
  // refused when left, the field as it was.
  for (const char* Keys : {"9", "10"}) {
    SCOPED_TRACE(Keys);
    E->SelectAll();
    Driver->Type(Keys);
    EXPECT_FALSE(E->TextRefused());
    EXPECT_EQ(VarIsNull(E->Value()), Keys == std::string("9"));
  }
  E->SelectAll();
  Driver->Type("9");
  Driver->ExpectMessageBox("'9' is not a valid floating point value.", "", IDOK);
  Leave();
  EXPECT_TRUE(E->TextRefused());
  EXPECT_EQ(E->EditText(), "9");
  EXPECT_TRUE(Data->FieldByName("qty")->IsNull());
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_TRUE(VarIsNull(E->Value()));
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(E->Value().AsDouble(), 10);  // +Increment, then the lower bound
  Leave();
  Post();
  EXPECT_EQ(Row("qty", 2), "10");

  // Without bounds a Null value steps to +Increment by either key.
  E->SetMinValue(0);
  E->SetMaxValue(0);
  Driver->Focus(E);
  for (const Word K : {VK_UP, VK_DOWN}) {
    SCOPED_TRACE(K);
    E->SetValue(Null());
    ASSERT_TRUE(VarIsNull(E->Value()));
    Driver->KeyClick(K);
    EXPECT_EQ(E->Value().AsDouble(), 5);
  }
  Data->Cancel();
}

// Keys typed into a box as the shift entry's quantity (four decimals, 0 .. 9 999 999 999 999, not bound): what
// the box shows is its value, digit for digit; a key that would make it another number stays in the text, which the
// box refuses (no value) until it is mended, so that the keys after it cannot make another number of it.
TEST_F(NumberEdit, TheTypedTextIsTheValueDigitForDigit) {
  auto* E = Place<TDBNumberEditEh>(10, 40, 200);
  E->SetDecimalPlaces(4);
  E->SetMinValue(0);
  E->SetMaxValue(9999999999999);
  const struct {
    const char* Keys;
    const char* Text;
    std::optional<double> Value;  // none: refused
  } Cases[] = {
      // A space typed is a thousands mark between groups of three digits, and stays where it was typed; any other
      // space makes the text no number (not 125, not 123).
      {"1 234,5", "1 234,5", 1234.5},
      {"12 345 678,5", "12 345 678,5", 12345678.5},
      {"12 5", "12 5", {}},
      {"1 23", "1 23", {}},
      {"1 2345", "1 2345", {}},
      {"1234 567", "1234 567", {}},
      {"12 345 67", "12 345 67", {}},
      {"1 234 ", "1 234 ", 1234},  // blanks around the number say nothing
      {"1,5 5", "1,5 5", {}},
      {"2.5", "2,5", 2.5},  // a full stop typed is the decimal point
      {",5", ",5", 0.5},
      {"9999999999999", "9999999999999", 9999999999999},
      {"99999999999999999999999999999", "99999999999999999999999999999", {}},  // past the range
      {"894120449492,8205", "894120449492,8205", {}},                          // no double is 894120449492,8205
      {"-5", "-5", {}},
      {"1.234,5", "1,234,5", {}},  // a second decimal separator: not 1,2345
      {"1,234.5", "1,234.5", {}},
      {"1a5", "1a5", {}},  // not 15
      {"1e3", "1e3", {}},  // not 1000
      {"2,5e1", "2,5e1", {}},
      {"2,34567", "2,34567", {}},
  };
  Driver->Focus(E);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Keys);
    E->SelectAll();
    Driver->Type(C.Keys);
    EXPECT_EQ(E->EditText().toStdString(), C.Text);
    EXPECT_EQ(E->TextRefused(), !C.Value);
    if (C.Value)
      EXPECT_DOUBLE_EQ(E->Value().AsDouble(), *C.Value);
    else
      EXPECT_TRUE(VarIsNull(E->Value()));
  }
  // Deleting can leave a space outside its groups: the text is refused until it is mended.
  E->SelectAll();
  Driver->Type("12 345");
  EXPECT_FALSE(E->TextRefused());
  Driver->KeyClick(VK_BACK);
  EXPECT_EQ(E->EditText(), "12 34");
  EXPECT_TRUE(E->TextRefused());
  EXPECT_TRUE(VarIsNull(E->Value()));
  Driver->Type("6");
  EXPECT_FALSE(E->TextRefused());
  EXPECT_DOUBLE_EQ(E->Value().AsDouble(), 12346);
  E->SelectAll();
  Driver->Type("2,34567");
  // Unfocused, a refused text stays as typed (in a red frame); Escape gives the last value back.
  auto* Next = Place<TDBNumberEditEh>(10, 80, 200);
  Driver->Focus(Next);
  EXPECT_EQ(E->EditText(), "2,34567");
  EXPECT_TRUE(E->TextRefused());
  EXPECT_TRUE(Driver->SavePng(Form, QDir::temp().filePath("kez_number_edit_refused.png")));
  Driver->Focus(E);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_FALSE(E->TextRefused());
}

// The box takes the alignment its field is given, unless the program set the box's own.
TEST_F(NumberEdit, AlignmentFollowsTheFieldUnlessSetOnTheBox) {
  auto* E = Bound("price");
  TField* F = Data->FieldByName("price");
  EXPECT_EQ(E->Alignment(), F->Alignment());
  // Where the box draws its digits: the middle of the dark pixels, as a share of its width.
  const auto InkMiddle = [&] {
    Driver->ProcessEvents(5);
    const QImage I(Png("number_alignment", E));
    long long Sum = 0, Count = 0;
    for (int Y = 3; Y < I.height() - 3; ++Y)
      for (int X = 3; X < I.width() - 3; ++X)
        if (qGray(I.pixel(X, Y)) < 100) Sum += X, ++Count;
    return Count ? double(Sum) / double(Count) / I.width() : -1.0;
  };
  for (const TAlignment A : {taLeftJustify, taRightJustify, taCenter}) {
    SCOPED_TRACE(int(A));
    F->SetAlignment(A);
    EXPECT_EQ(E->Alignment(), A);
    const double M = InkMiddle();
    if (A == taLeftJustify) EXPECT_LT(M, 0.35);
    if (A == taRightJustify) EXPECT_GT(M, 0.65);
    if (A == taCenter) EXPECT_NEAR(M, 0.5, 0.15);
  }
  E->SetAlignment(taCenter);
  F->SetAlignment(taLeftJustify);
  EXPECT_EQ(E->Alignment(), taCenter);
}

TEST_F(NumberEdit, CalculatorComputesAndHandsItsValueBack) {
  auto* E = Bound("price");
  E->EditButton()->SetVisible(true);
  // The first drop-down names the library's calculator form where no program chose another, and the calculator
  // takes the box's flat look.
  GridLibManager()->PopupCalculatorClass = nullptr;
  E->SetFlat(true);
  Driver->Focus(E);
  E->DropDown();
  ASSERT_TRUE(E->CalculatorVisible());
  EXPECT_EQ(GridLibManager()->PopupCalculatorClass, TPopupCalculatorFormEh::StaticClass());
  auto* F = dynamic_cast<TPopupCalculatorFormEh*>(E->DropDownCalculator());
  ASSERT_TRUE(F);
  EXPECT_TRUE(F->Calculator->Flat());
  EXPECT_EQ(F->Calculator->DisplayText(), "1234,5");
  auto Keys = [&](const char* S) {
    for (const QChar K : String::fromUtf8(S)) E->Perform(WM_CHAR, WPARAM(K.unicode()), 0);
  };
  Keys("C2+3*4");
  EXPECT_EQ(F->Calculator->spEqual->Caption(), "=");
  Keys("\r");  // the first Enter computes
  EXPECT_TRUE(E->CalculatorVisible());
  EXPECT_EQ(F->Calculator->DisplayText(), "20");
  const QString Shot = Png("number_calculator", F);
  Png("number_edit_dropped");
  Keys("\r");  // the second accepts
  EXPECT_FALSE(E->CalculatorVisible());
  EXPECT_EQ(E->Value().AsDouble(), 20);
  // The number handed back stands selected whole: the next key typed replaces it.
  EXPECT_EQ(E->SelStart(), 0);
  EXPECT_EQ(E->SelLength(), E->EditText().size());
  EXPECT_GT(E->SelLength(), 0);
  EXPECT_GE(QImage(Shot).width(), F->Calculator->Width());

  // An operation pending on a zero operand is applied before Enter closes: 0 - 5 gives -5.
  E->DropDown();
  Keys("C0-5\r");
  EXPECT_FALSE(E->CalculatorVisible());
  EXPECT_EQ(E->Value().AsDouble(), -5);

  // 200 + 10 % ; Escape leaves the value.
  E->DropDown();
  Keys("C200+10%");
  EXPECT_EQ(F->Calculator->DisplayText(), "220");
  E->Perform(WM_CHAR, 27, 0);
  EXPECT_FALSE(E->CalculatorVisible());
  EXPECT_EQ(E->Value().AsDouble(), -5);

  // The error state gives no number back.
  E->DropDown();
  Keys("1/0=");
  EXPECT_EQ(F->Calculator->DisplayText(), "Error");
  E->CloseUp(true);
  EXPECT_EQ(E->Value().AsDouble(), -5);
  E->SetFlat(false);
  E->DropDown();
  EXPECT_FALSE(F->Calculator->Flat());
  E->CloseUp(false);
  Leave();
  Post();
  EXPECT_EQ(Row("price"), "-5.00");
}

TEST_F(NumberEdit, CalculatorThroughTheButtonKeysAndMouse) {
  auto* E = Bound("qty");
  E->EditButton()->SetVisible(true);
  Driver->Focus(E);
  TEditButtonControlEh* Button = E->GetEditButtonControlByEditButton(E->EditButton());
  ASSERT_TRUE(Button);
  Driver->Click(Button);
  ASSERT_TRUE(E->CalculatorVisible());
  auto* F = dynamic_cast<TPopupCalculatorFormEh*>(E->DropDownCalculator());
  ASSERT_TRUE(F);
  EXPECT_EQ(F->Calculator->DisplayText(), "10");
  // Typed keys reach the calculator wherever the focus went; its own buttons take clicks.
  TWinControl* Target = F->Calculator->Focused() ? static_cast<TWinControl*>(F->Calculator) : E;
  Driver->Type(Target, "*3");
  auto* Plus = dynamic_cast<TControl*>(F->Calculator->FindComponent("spPlus"));
  ASSERT_TRUE(Plus);
  Driver->Click(Plus);
  Driver->Type(Target, "5");
  EXPECT_EQ(F->Calculator->DisplayText(), "5");
  EXPECT_EQ(F->Calculator->spEqual->Caption(), "=");
  Driver->Click(F->Calculator->spEqual);
  EXPECT_EQ(F->Calculator->DisplayText(), "35");
  Driver->Click(F->Calculator->spEqual);  // "Ok" now: accepts
  EXPECT_FALSE(E->CalculatorVisible());
  EXPECT_EQ(E->Value().AsDouble(), 35);
  Leave();
  Post();
  EXPECT_EQ(Row("qty"), "35");
}

// Alt+Down presses the button that has it as short-cut, shown or not. The main button's default action follows its
// visibility, so the hidden button of a default edit opens nothing (and the key does not step the value); shown, it
// opens the calculator.
TEST_F(NumberEdit, AltDownPressesTheButtonShownOrHidden) {
  auto* E = Bound("qty");
  for (const bool Shown : {false, true}) {
    SCOPED_TRACE(Shown ? "shown" : "hidden");
    E->EditButton()->SetVisible(Shown);
    Driver->Focus(E);
    Driver->KeyClick(VK_DOWN, TShiftState{ssAlt});
    EXPECT_EQ(E->Value().AsDouble(), 10);
    EXPECT_EQ(E->CalculatorVisible(), Shown);
    if (!Shown) continue;
    auto* F = dynamic_cast<TPopupCalculatorFormEh*>(E->DropDownCalculator());
    ASSERT_TRUE(F);
    EXPECT_EQ(F->Calculator->DisplayText(), "10");
    Driver->KeyClick(VK_ESCAPE);
    EXPECT_FALSE(E->CalculatorVisible());
  }
}

TEST_F(NumberEdit, DotTableGroupsWithCommas) {
  TFormatSettingsScope Scope(DotFormatSettings());
  auto* E = Bound("price");
  E->SetDisplayFormat("#,##0.00");
  EXPECT_EQ(E->EditText(), "1,234.50");
  Driver->Focus(E);
  EXPECT_EQ(E->EditText(), "1,234.50");
  E->SelectAll();
  Driver->Type("98765,4");  // the comma typed is the decimal separator
  EXPECT_EQ(E->EditText(), "98,765.4");
  // Pasted, the comma groups the digits; a full stop is the decimal point.
  PasteCases(E, {{"1,234.5", 1234.5}, {"1,23", {}}, {"1.234,5", {}}, {"12,34,567", {}}, {"98 765.4", 98765.4}});
  EXPECT_EQ(E->EditText(), "98,765.40");
  Leave();
  EXPECT_EQ(E->EditText(), "98,765.40");
  Post();
  EXPECT_EQ(Row("price"), "98765.40");
}

}  // namespace
