// The date-time edit's format functions: masks and element positions, format errors, reading, completing,
// merging into a field's value and spinning, under the pinned Russian table and a second table with "."
// decimals, month-day-year dates and a 12-hour clock.
#include <gtest/gtest.h>

#include "framework/rtl/DateUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/editors/DBCtrlsEhDateTime.h"

namespace {

TDateTime DT(Word Y, Word M, Word D, Word H = 0, Word N = 0, Word S = 0) { return EncodeDateTime(Y, M, D, H, N, S, 0); }

// The second table: "." decimal, month-day-year, 12-hour clock.
TFormatSettings OtherTable() {
  TFormatSettings F = TFormatSettings::Invariant();
  F.ShortDateFormat = QStringLiteral("MM/dd/yyyy");
  F.DateSeparator = u'/';
  F.LongTimeFormat = QStringLiteral("h:nn:ss AM/PM");
  F.TimeAMString = QStringLiteral("AM");
  F.TimePMString = QStringLiteral("PM");
  return F;
}

TEST(DateTimeEditFormat, MasksAndElementPositions) {
  struct Case {
    const char* Format;
    const char* Mask;
    Integer DayPos, MonthPos, YearPos, YearLen, HourPos, MinPos;
  } Cases[] = {
      {"DD/MM/YYYY", "!99/99/9999;1; ", 1, 4, 7, 4, -1, -1},
      {"YY/MM/DD", "!99/99/99;1; ", 7, 4, 1, 2, -1, -1},
      {"DD/MM/YYYY HH:NN:SS", "!99/99/9999 99:99:99;1; ", 1, 4, 7, 4, 12, 15},
      {"hh:nn", "!99:99;1; ", -1, -1, -1, -1, 1, 4},
      // A letter A and the mask's own characters are literals, escaped in the mask; "\D" is a literal D.
      {"DD A MM.YYYY", "!99 \\A 99.9999;1; ", 1, 6, 9, 4, -1, -1},
      {"\\DDD-MM-YYYY", "!D99-99-9999;1; ", 2, 5, 8, 4, -1, -1},
      {"DD#MM;YYYY", "!99\\#99\\;9999;1; ", 1, 4, 7, 4, -1, -1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Format);
    TDateTimeElementsMaskPosEh P;
    EXPECT_EQ(EditFormatToMaskEh(QString::fromLatin1(C.Format), P), QString::fromLatin1(C.Mask));
    EXPECT_EQ(P.Day.Pos, C.DayPos);
    EXPECT_EQ(P.Month.Pos, C.MonthPos);
    EXPECT_EQ(P.Year.Pos, C.YearPos);
    EXPECT_EQ(P.Year.Length, C.YearLen);
    EXPECT_EQ(P.Hour.Pos, C.HourPos);
    EXPECT_EQ(P.Min.Pos, C.MinPos);
    EXPECT_EQ(P.Sec.Present, QString::fromLatin1(C.Format).contains(u'S', Qt::CaseInsensitive));
  }
  EXPECT_EQ(EditFormatToDateTimeFormatEh("dd/mm/yyyy hh:nn"), "DD/MM/YYYY' 'HH:NN");
  EXPECT_EQ(EditFormatToDateTimeFormatEh("DD 'x' \\D"), "DD' ''x'' D'");
  EXPECT_EQ(EditFormatToElementTemplateEh("DD.MM \\Y hh"), "DD MM   HH");
}

TEST(DateTimeEditFormat, InvalidFormatsRaiseTheirMessages) {
  struct Case {
    const char* Format;
    const char* Message;
  } Cases[] = {
      {"DDD/MM/YYYY", "Element in EditFormat: \"DDD/MM/YYYY\" is too long. Pos: 3"},
      {"YYYYY", "Element in EditFormat: \"YYYYY\" is too long. Pos: 5"},
      {"D.MM.YYYY", "Invalid datetime format element length: \"D\""},
      {"DD.MM.YYY", "Invalid datetime format element length: \"Y\""},
      {"DD.MM.DD", "Duplicating datetime format element: \"D\""},
      {"hh:nn:hh", "Duplicating datetime format element: \"H\""},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Format);
    TDateTimeElementsMaskPosEh P;
    try {
      EditFormatToMaskEh(QString::fromLatin1(C.Format), P);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), QString::fromLatin1(C.Message));
    }
  }
  // The control keeps its working format when a new one is refused.
  TDBDateTimeEditEh Edit(nullptr);
  EXPECT_THROW(Edit.SetEditFormat("DDD"), Exception);
  EXPECT_EQ(Edit.EditMask(), "!99/99/9999;1; ");
}

TEST(DateTimeEditFormat, YearWindowAndReadingNumbers) {
  const Integer T = CurrentYearEh();
  const Integer Base = T - 60;
  for (Integer Y : {0, 25, 65, 66, 70, 99}) {
    SCOPED_TRACE(Y);
    const Integer E = ExpandTwoDigitYearEh(Y);
    EXPECT_EQ(E % 100, Y);
    EXPECT_GE(E, Base);
    EXPECT_LT(E, Base + 100);
  }
  EXPECT_EQ(ExpandTwoDigitYearEh(1812), 1812);
  struct Case {
    const char* Text;
    Integer Value;
  } Numbers[] = {{"05", 5}, {" 5", 5}, {"5 ", 5}, {"  ", -1}, {"1a", -1}, {"-1", -1}, {"", -1}, {"99999999999", -1}};
  for (const Case& C : Numbers) EXPECT_EQ(ElementTextToIntEh(QString::fromLatin1(C.Text)), C.Value) << C.Text;
  EXPECT_EQ(DaysInMonthEh(2024, 2), 29);
  EXPECT_EQ(DaysInMonthEh(2023, 2), 28);
  EXPECT_EQ(DaysInMonthEh(1900, 2), 28);
  TDateTime D;
  ASSERT_TRUE(TryEncodeDateEh(2024, 2, 29, D));
  EXPECT_EQ(double(D), double(EncodeDate(2024, 2, 29)));
  EXPECT_FALSE(TryEncodeDateEh(2023, 2, 29, D));
  EXPECT_FALSE(TryEncodeDateEh(10000, 1, 1, D));
  // The first and the last day of the calendar are dates; the years around them are not.
  ASSERT_TRUE(TryEncodeDateEh(1, 1, 1, D));
  EXPECT_EQ(double(D), double(EncodeDate(1, 1, 1)));
  ASSERT_TRUE(TryEncodeDateEh(9999, 12, 31, D));
  EXPECT_EQ(double(D), double(EncodeDate(9999, 12, 31)));
  EXPECT_FALSE(TryEncodeDateEh(0, 12, 31, D));
  EXPECT_FALSE(TryEncodeTimeEh(24, 0, 0, 0, D));
}

TEST(DateTimeEditFormat, CompletingAndMergingIntoTheFieldValue) {
  TDateTimeElementsMaskPosEh DateOnly, TimeOnly, Both;
  EditFormatToMaskEh("DD/MM/YYYY", DateOnly);
  EditFormatToMaskEh("HH:NN:SS", TimeOnly);
  EditFormatToMaskEh("DD/MM/YYYY HH:NN:SS", Both);
  Word TY, TM, TD;
  DecodeDate(Date(), TY, TM, TD);
  struct Case {
    const char* Name;
    TDateTimeElementValuesEh Values;
    const TDateTimeElementsMaskPosEh* Pos;
    Variant Start;
    bool Complete;
    Variant Expected;
  } Cases[] = {
      {"day only, completed from today", {-1, -1, 5, -1, -1, -1}, &DateOnly, Null(), true,
       Variant(DT(TY, TM, 5))},
      {"31 February 2023", {2023, 2, 31, -1, -1, -1}, &DateOnly, Null(), true, Variant(DT(2023, 2, 28))},
      {"31 February 2024", {2024, 2, 31, -1, -1, -1}, &DateOnly, Null(), true, Variant(DT(2024, 2, 29))},
      {"date edit keeps the time", {2024, 5, 11, -1, -1, -1}, &DateOnly, Variant(DT(2024, 5, 10, 14, 30)), true,
       Variant(DT(2024, 5, 11, 14, 30))},
      {"time edit from Null", {-1, -1, -1, 9, 15, 0}, &TimeOnly, Null(), true, Variant(DT(1900, 1, 1, 9, 15))},
      {"time edit keeps the date", {-1, -1, -1, 9, 15, 0}, &TimeOnly, Variant(DT(2020, 3, 1, 23, 0)), true,
       Variant(DT(2020, 3, 1, 9, 15))},
      {"nothing typed", {}, &Both, Variant(DT(2020, 3, 1)), true, Null()},
      {"partial without completion", {-1, -1, 5, -1, -1, -1}, &DateOnly, Null(), false, Null()},
      {"hour 25 clamped", {2020, 1, 2, 25, 70, 61}, &Both, Null(), true, Variant(DT(2020, 1, 2, 23, 59, 59))},
      {"month 13 clamped", {2020, 13, 40, -1, -1, -1}, &DateOnly, Null(), true, Variant(DT(2020, 12, 31))},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Variant V = C.Start;
    DateTimeElementValuesToVarEh(C.Values, *C.Pos, V, C.Complete);
    ASSERT_EQ(V.IsNull(), C.Expected.IsNull());
    if (!V.IsNull()) {
      EXPECT_DOUBLE_EQ(double(VarToDateTime(V)), double(VarToDateTime(C.Expected)));
    }
  }
}

TEST(DateTimeEditFormat, SpinningWrapsEachElement) {
  const String Template = EditFormatToElementTemplateEh("DD/MM/YYYY HH:NN:SS");
  struct Case {
    const char* Text;
    Integer Caret;
    bool Up;
    const char* Result;
    Integer Start;
  } Cases[] = {
      {"31.01.2023 23:00:00", 0, true, "01.01.2023 23:00:00", 0},
      {"31.02.2023 23:00:00", 1, true, "01.02.2023 23:00:00", 0},   // the day wraps at 31 whatever the month
      {"05.01.2023 23:00:00", 3, false, "05.12.2023 23:00:00", 3},
      {"05.01.2023 23:00:00", 2, false, "05.12.2023 23:00:00", 3},  // on a separator: the next element
      {"05.01.9999 23:00:00", 8, true, "05.01.0001 23:00:00", 6},
      {"05.01.2023 23:00:00", 11, true, "05.01.2023 00:00:00", 11},
      {"05.01.2023 23:00:00", 14, false, "05.01.2023 23:59:00", 14},
      {"05.01.2023 23:00:59", 18, true, "05.01.2023 23:00:00", 17},
      {"  .  .     00:00:00", 0, false, "31.  .     00:00:00", 0},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Text);
    String T = QString::fromLatin1(C.Text);
    Integer Start = -1, Len = 0;
    ASSERT_TRUE(SpinDateTimeElementEh(Template, T, C.Caret, C.Up, Start, Len));
    EXPECT_EQ(T, QString::fromLatin1(C.Result));
    EXPECT_EQ(Start, C.Start);
  }
  String T = "05.01.2023 23:00:00";
  Integer S = 0, L = 0;
  EXPECT_FALSE(SpinDateTimeElementEh(EditFormatToElementTemplateEh("DD x"), T, 3, true, S, L));
}

TEST(DateTimeEditFormat, TheSecondFormatTable) {
  const TFormatSettings Saved = FormatSettings;
  auto Restore = ScopeGuard([&] { FormatSettings = Saved; });
  EXPECT_EQ(DefaultDateEditFormatEh(true), "DD/MM/YYYY");
  EXPECT_EQ(DefaultDateEditFormatEh(false), "DD/MM/YY");
  FormatSettings = OtherTable();
  EXPECT_EQ(ShortDateFormatOrderEh(FormatSettings.ShortDateFormat), 0);
  EXPECT_EQ(ShortDateFormatOrderEh("yyyy-MM-dd"), 2);
  EXPECT_EQ(ShortDateFormatOrderEh("-"), 1);
  EXPECT_EQ(DefaultDateEditFormatEh(true), "MM/DD/YYYY");
  TDBDateTimeEditEh Edit(nullptr);
  EXPECT_EQ(Edit.EditFormat(), "MM/DD/YYYY");
  Edit.SetValue(Variant(DT(2023, 12, 5)));
  EXPECT_EQ(Edit.EditText(), "12/05/2023");
  // The separator key jumps to the next element of the locale's layout.
  Integer S = 0, L = 0;
  ASSERT_TRUE(FindNextElementForSeparatorEh(u'/', "1 /  /    ", 1, true, S, L));
  EXPECT_EQ(S, 3);
  EXPECT_EQ(L, 2);
  THoursTimeFormatEh H;
  TAmPmPosEh P;
  GetLocaleTimeFormatFlagsEh(H, P);
  EXPECT_EQ(H, htfAmPm12hEh);
  FormatSettings = Saved;
  GetLocaleTimeFormatFlagsEh(H, P);
  EXPECT_EQ(H, htf24hEh);
}

TEST(DateTimeEditFormat, KindsAndTextsOfTheControl) {
  TDBDateTimeEditEh Edit(nullptr);
  EXPECT_EQ(Edit.Kind(), dtkDateEh);
  EXPECT_EQ(Edit.EditMask(), "!99/99/9999;1; ");
  Edit.SetKind(dtkDateTimeEh);
  EXPECT_EQ(Edit.EditFormat(), "DD/MM/YYYY HH:NN:SS");
  Edit.SetValue(Variant(DT(2024, 5, 10, 14, 30)));
  EXPECT_EQ(Edit.EditText(), "10.05.2024 14:30:00");
  Edit.SetEditFormat("YYYY-MM-DD");
  EXPECT_EQ(Edit.Kind(), dtkCustomEh);
  EXPECT_EQ(Edit.EditText(), "2024-05-10");
  EXPECT_THROW(Edit.SetText("2024-13-45x"), Exception);
  EXPECT_EQ(Edit.EditText(), "2024-05-10");
  Edit.SetText("2023-02-01");
  EXPECT_DOUBLE_EQ(double(VarToDateTime(Edit.Value())), double(DT(2023, 2, 1, 14, 30)));
  Edit.SetValue(Null());
  EXPECT_TRUE(Edit.IsEmpty());
  EXPECT_TRUE(Edit.Value().IsNull());
}

}  // namespace

// Text typed or pasted into a date box key by key (the pinned table: "DD.MM.YYYY"): a full stop, comma or slash ends
// the day or the month wherever the caret stands (after two digits the caret is past the separator already), a lone
// digit gets its leading zero, and nothing wraps around to the day; what cannot go in refuses the whole text.
TEST(DateTimeEditFormat, TypingSeparatorsLandsOnTheDayTyped) {
  struct Case {
    const char* Format;
    const char* Typed;
    const char* Text;  // nullptr: refused
  } Cases[] = {
      {"DD/MM/YYYY", "10.12.2026", "10.12.2026"},
      {"DD/MM/YYYY", "05.01.2027", "05.01.2027"},
      {"DD/MM/YYYY", "1.2.2027", "01.02.2027"},
      {"DD/MM/YYYY", "01.02.27", "01.02.27  "},
      {"DD/MM/YYYY", "01022027", "01.02.2027"},
      {"DD/MM/YYYY", "10,12,2026", "10.12.2026"},
      {"DD/MM/YYYY", "5/1/2027", "05.01.2027"},
      {"DD/MM/YYYY", "10..12", "10.12.    "},        // a second full stop keeps to the month
      {"DD/MM/YYYY", "10.12.2026.", "10.12.2026"},    // and one after the year goes nowhere
      {"DD/MM/YYYY", "2026-12-10", nullptr},
      {"DD/MM/YYYY", "1a", nullptr},
      {"DD/MM/YYYY", "101220261", nullptr},  // no place for a ninth digit
      {"DD/MM/YYYY HH:NN", "5.1.2027 9:5", "05.01.2027 09:5 "},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Typed);
    TDateTimeElementsMaskPosEh Pos;
    const String Mask = EditFormatToMaskEh(C.Format, Pos);
    String Text = FormatMaskText(Mask, String());
    const String Empty = Text;
    Integer S = 0, L = 0;
    const bool Taken = TypeDateTimeTextEh(C.Typed, Pos, EditFormatToElementTemplateEh(C.Format), Text, S, L);
    EXPECT_EQ(Taken, C.Text != nullptr);
    EXPECT_EQ(Text, C.Text ? String(C.Text) : Empty);
  }
  // Typed over a date shown, from the caret: a separator ends the element with the digits typed before it, whatever
  // the element held after the caret.
  const struct {
    const char* Shown;
    Integer Caret;
    const char* Typed;
    const char* Text;
  } Over[] = {
      {"10.12.2026", 0, "1.1.2027", "01.01.2027"},
      {"05.01.2027", 0, "1.1.2027", "01.01.2027"},
      {"10.12.2026", 3, "3.", "10.03.2026"},
      {"10.12.2026", 0, "10.", "10.12.2026"},
  };
  for (const auto& C : Over) {
    SCOPED_TRACE(C.Typed);
    TDateTimeElementsMaskPosEh Pos;
    EditFormatToMaskEh("DD/MM/YYYY", Pos);
    String Text = C.Shown;
    Integer S = C.Caret, L = 0;
    EXPECT_TRUE(TypeDateTimeTextEh(C.Typed, Pos, EditFormatToElementTemplateEh("DD/MM/YYYY"), Text, S, L));
    EXPECT_EQ(Text, String(C.Text));
  }
}
