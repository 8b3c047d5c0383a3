// The check box over a boolean column (read as "1"/"0") and a "Y"/"N" text column.
#include "grid/editors/DBCtrlsEhCheck.h"
#include "tests/grid/editors/dbctrls2/Fixture.h"

namespace {

TEST(CheckBoxValues, ListsMatchTrimmedItemsWithoutCase) {
  struct Case {
    const char* Values;
    const char* Text;
    bool Match;
  };
  // The list " Да ; д" splits into "Да" and "д", and the first equals "да" only once the spaces
  // are trimmed and case is ignored beyond ASCII too. "N;No" holds no item equal to "maybe", so
  // that text fails to match.
  const Case Cases[] = {
      {"Y;Yes;1", "y", true},  {"Y;Yes;1", "YES", true}, {"Y;Yes;1", "1", true},   {"Y;Yes;1", "N", false},
      {" Да ; д", "да", true}, {"N;", "", true},         {"", "", true},          {"N", "", false},
      {"N;No", "maybe", false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(CheckBoxValueListMatchEh(String::fromUtf8(C.Values), String::fromUtf8(C.Text)), C.Match)
        << C.Values << " / " << C.Text;
}

class CheckBox : public ControlsDb {
 protected:
  // Both value lists are set before the field is bound, so they are in place whenever the box
  // first reads the column. The column name doubles as the caption, which tells the boxes apart in
  // the grabbed images.
  TDBCheckBoxEh* Bound(const char* Column, Integer Y, const char* Checked, const char* Unchecked) {
    auto* B = Place<TDBCheckBoxEh>(10, Y, 200);
    B->SetCaption(String::fromUtf8(Column));
    B->SetValueChecked(String::fromUtf8(Checked));
    B->SetValueUnchecked(String::fromUtf8(Unchecked));
    B->SetDataSource(Source);
    B->SetDataField(Column);
    return B;
  }
};

TEST_F(CheckBox, ValueListsReadAndWriteTheColumns) {
  auto* Flag = Bound("flag", 10, "1", "0");
  auto* Yn = Bound("yn", 40, "Y;Yes", "N;No");
  // The boolean field reads as "1", which is why its box is given "1" and "0". psql prints the
  // same column as t or f, hence the "f" and "t" expected from Row.
  EXPECT_EQ(Data->FieldByName("flag")->Text(), "1");
  EXPECT_EQ(Flag->State(), cbChecked);
  EXPECT_EQ(Yn->State(), cbChecked);
  Png("check_states_checked");

  Driver->Click(Flag);
  EXPECT_EQ(Flag->State(), cbUnchecked);
  Driver->Click(Yn);
  EXPECT_EQ(Yn->State(), cbUnchecked);
  Leave();
  Post();
  EXPECT_EQ(Row("flag"), "f");
  // A list matches by any of its items but writes its first: "N;No" stores "N", and "Y;Yes" stores
  // "Y" in the second row.
  EXPECT_EQ(Row("yn"), "N");

  // The second row: Null and a text in neither list show grayed; a click checks.
  Data->Next();
  EXPECT_EQ(Flag->State(), cbGrayed);
  EXPECT_EQ(Yn->State(), cbGrayed);
  Png("check_states_grayed");
  Driver->Click(Yn);
  EXPECT_EQ(Yn->State(), cbChecked);
  Driver->Focus(Flag);
  Driver->KeyClick(VK_SPACE);
  EXPECT_EQ(Flag->State(), cbChecked);
  Leave();
  Post();
  EXPECT_EQ(Row("yn", 2), "Y");
  EXPECT_EQ(Row("flag", 2), "t");

  // Escape brings the field's value back before anything is written.
  Driver->Focus(Flag);
  Driver->KeyClick(VK_SPACE);
  EXPECT_EQ(Flag->State(), cbUnchecked);
  Driver->KeyClick(VK_ESCAPE);
  EXPECT_EQ(Flag->State(), cbChecked);
  // Drops an edit the space key may have begun, so that the dsBrowse check at the end speaks only
  // for the click on the read-only box.
  Data->Cancel();

  // Read-only data: clicks change nothing.
  Flag->SetReadOnly(true);
  Driver->Click(Flag);
  EXPECT_EQ(Flag->State(), cbChecked);
  EXPECT_EQ(Data->State(), dsBrowse);
}

TEST_F(CheckBox, AllowGrayedCyclesAndGrayedWritesNull) {
  auto* Yn = Bound("yn", 10, "Y;Yes", "N;No");
  Yn->SetAllowGrayed(true);
  Integer Clicks = 0;
  Yn->OnClick = [&](TObject*) { ++Clicks; };
  // Row 1 holds "Y", so the box starts checked and the first click unchecks it. The four clicks
  // end on unchecked; the fifth, after the count is compared, leaves it grayed for the Null check.
  const TCheckBoxState Cycle[] = {cbUnchecked, cbGrayed, cbChecked, cbUnchecked};
  for (const TCheckBoxState S : Cycle) {
    Driver->Click(Yn);
    EXPECT_EQ(Yn->State(), S);
  }
  EXPECT_EQ(Clicks, 4);
  Driver->Click(Yn);
  EXPECT_EQ(Yn->State(), cbGrayed);
  Leave();
  Post();
  // Row puts its first argument into the select as it stands, so an expression works as well as a
  // column name.
  EXPECT_EQ(Row("yn is null"), "t");

  // A check box of its own keeps True, False or Null.
  auto* Free = Place<TDBCheckBoxEh>(10, 60, 200);
  Free->SetCaption("Сам по себе");
  // An unbound box starts unchecked, not grayed, so Null has to be set through the state.
  EXPECT_EQ(Free->State(), cbUnchecked);
  Free->SetState(cbGrayed);
  EXPECT_TRUE(VarIsNull(Free->DataLink()->DataIndependentValue));
  Free->SetChecked(true);
  EXPECT_TRUE(Free->DataLink()->DataIndependentValue.AsBoolean());
  Free->SetEnabled(false);
  Png("check_free_disabled");
}

}  // namespace
