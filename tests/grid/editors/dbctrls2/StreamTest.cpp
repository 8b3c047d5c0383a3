// What the number edit and the check box write into a layout: explicit values only, read back the same.
#include "framework/rtl/Filer.h"
#include "grid/editors/DBCtrlsEhCheck.h"
#include "grid/editors/DBCtrlsEhNumber.h"
#include "tests/common/LayoutText.h"
#include "tests/grid/editors/dbctrls2/Fixture.h"

namespace {

// Reads the properties of a layout's object into Into (as a form's layout does).
void ReadLayout(const char* Layout, TComponent* Into) { ReadLayoutText(String::fromUtf8(Layout), Into); }

// The write checks search the layout text for substrings, while the read checks start from
// handwritten layouts, so an error in writing cannot hide one in reading.
TEST(ControlsLayout, ExplicitValuesStreamAndDefaultsDoNot) {
  TDBNumberEditEh Plain(nullptr);
  const String PlainText = LayoutText(&Plain);
  // Bare names are searched for, so a property written with whatever value fails here.
  for (const char* Name : {"DisplayFormat", "currency", "MinValue", "MaxValue", "Increment", "DecimalPlaces"})
    EXPECT_FALSE(PlainText.contains(Name)) << Name;

  TDBNumberEditEh E(nullptr);
  E.SetDisplayFormat("#,##0.00 р.");
  E.SetMinValue(0);
  E.SetMaxValue(100);
  E.SetIncrement(5);
  E.SetDecimalPlaces(0);
  const String Text = LayoutText(&E);
  // DecimalPlaces is set to 0 and must still be written: an explicit zero is not treated as unset.
  for (const char* Line : {"MaxValue = 100", "Increment = 5", "DecimalPlaces = 0"})
    EXPECT_TRUE(Text.contains(Line)) << Line << "\n" << Text.toStdString();
  TDBNumberEditEh Back(nullptr);
  // #1088 is the character code of the Cyrillic р, spliced between two quoted pieces of one
  // string.
  ReadLayout("object E: TDBNumberEditEh\n  DecimalPlaces = 0\n  DisplayFormat = '#,##0.00 '#1088'.'\n"
             "  Increment = 5\n  MinValue = 0\n  MaxValue = 100\nend\n",
             &Back);
  EXPECT_EQ(Back.DisplayFormat(), String::fromUtf8("#,##0.00 р."));
  // The edit format derives from the display format: the space and the letter go, the final dot
  // stays.
  EXPECT_EQ(Back.EditFormat(), "#,##0.00.");
  // The stored flag shows that a minimum of 0 was really set.
  EXPECT_TRUE(Back.MinValueStored());
  EXPECT_EQ(Back.MaxValue(), 100);
  EXPECT_EQ(Back.Increment(), 5);
  EXPECT_EQ(Back.DecimalPlaces(), 0u);

  TDBCheckBoxEh Box(nullptr);
  EXPECT_FALSE(LayoutText(&Box).contains("ValueChecked"));
  Box.SetValueChecked("Y;Yes");
  EXPECT_TRUE(LayoutText(&Box).contains("ValueChecked = 'Y;Yes'"));
  TDBCheckBoxEh BoxBack(nullptr);
  ReadLayout("object B: TDBCheckBoxEh\n  ValueChecked = 'Y;Yes'\nend\n", &BoxBack);
  EXPECT_EQ(BoxBack.ValueChecked(), "Y;Yes");
  // The layout does not mention ValueUnchecked, so reading must leave its default alone.
  EXPECT_EQ(BoxBack.ValueUnchecked(), "False");
}

}  // namespace
