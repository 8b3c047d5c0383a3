// Keys typed into a date box bound to an in-memory table: what the box shows while they are typed and what reaches
// the field when the box is left. A separator ends the element the user typed into, Delete and Backspace clear digits
// where they stand, and a date that does not exist stays as typed and is never stored as another one.
#include <gtest/gtest.h>

#include <QDate>
#include <iostream>
#include <optional>

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/DateUtils.h"
#include "grid/editors/DBCtrlsEhDateTime.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/support/TypedKeys.h"

namespace {

class DateTyping : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(100, 100, 420, 200);
    Table = new TMemTableEh(Form);
    Table->FieldDefs()->Add("D", ftDate);
    Table->FieldDefs()->Add("TS", ftDateTime);
    Table->CreateDataSet();
    Table->AppendRecord({Variant(EncodeDate(2027, 1, 5)), Variant(EncodeDateTime(2026, 12, 10, 14, 30, 0, 0))});
    Source = new TDataSource(Form);
    Source->SetDataSet(Table);
    Box = Bound("D", dtkDateEh);
    Other = Place<TButton>(10, 100, 80);
    Show();
  }
  TDBDateTimeEditEh* Bound(const char* Field, TDateTimeKindEh Kind) {
    auto* E = Place<TDBDateTimeEditEh>(10, 10, 180);
    E->SetKind(Kind);
    E->SetDataSource(Source);
    E->SetDataField(Field);
    return E;
  }
  void Leave() { Driver->Click(Other); }
  // The field's value as the box writes it ("" for Null).
  QString Field(const char* Name = "D", const char* Format = "dd.mm.yyyy") {
    TField* F = Table->FieldByName(Name);
    return F->IsNull() ? QString() : FormatDateTime(Format, F->AsDateTime());
  }
  // The field's value set by the program, the record posted; the box shows it.
  void SetField(const QString& Text, const char* Name = "D") {
    if (Table->State() != dsBrowse) Table->Cancel();
    Table->Edit();
    if (Text.isEmpty())
      Table->FieldByName(Name)->Clear();
    else
      Table->FieldByName(Name)->SetAsDateTime(StrToDateTime(Text));
    Table->Post();
  }
  // The focus in E, the caret Rights input positions from the start (Home, then Right).
  void CaretAfter(TDBDateTimeEditEh* E, int Rights) {
    Driver->Focus(E);
    Driver->KeyClick(E, VK_HOME);
    for (int I = 0; I < Rights; ++I) Driver->KeyClick(E, VK_RIGHT);
  }
  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBDateTimeEditEh* Box = nullptr;
  TButton* Other = nullptr;
};

// Over a date shown, a separator ends the element the caret entered with the digits typed into it since then, as
// typing from the element's start does: "1|0.12.2026" and "1.1.2027" is 01.01.2027, not 11.01.2027.
TEST_F(DateTyping, ASeparatorEndsTheElementWithTheDigitsTypedIntoIt) {
  auto* Stamp = Bound("TS", dtkDateTimeEh);
  Stamp->SetTop(50);
  const struct {
    TDBDateTimeEditEh* E;
    int Rights;  // the caret's input positions from the start
    const char* Keys;
    const char* Shown;
    const char* Stored;
  } Cases[] = {
      // The day's second place, then the month's, then the year.
      {Box, 1, "1.1.2027", "01.01.2027", "01.01.2027"},
      {Box, 0, "1.1.2027", "01.01.2027", "01.01.2027"},  // from the day's start, as before
      {Box, 3, "3.2028", "10.03.2028", "10.03.2028"},    // the month's second place
      // "1" goes into the day's second place, "2" into the month, which the separator then ends.
      {Box, 1, "12.2028", "11.02.2028", "11.02.2028"},
      {Box, 2, "3/", "10.03.2026", "10.03.2026"},                          // from the month's start, a slash
      {Box, 4, "27.", "10.12.27  ", "10.12.2027"},                         // over the year: the year "27", not 2726
      {Stamp, 9, "9:5:00", "10.12.2026 09:05:00", "10.12.2026 09:05:00"},  // the hour's second place
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Keys);
    SetField("10.12.2026 14:30", C.E == Box ? "D" : "TS");
    CaretAfter(C.E, C.Rights);
    Driver->Type(C.E, C.Keys);
    EXPECT_EQ(C.E->EditText().toStdString(), C.Shown);
    EXPECT_FALSE(C.E->TextRefused());
    Leave();
    EXPECT_EQ((C.E == Box ? Field() : Field("TS", "dd.mm.yyyy hh:nn:ss")).toStdString(), C.Stored);
  }
}

// Delete and Backspace clear digits where they stand and never pull one across a separator: Delete, Delete after
// "05." clears the month, and "03" typed then makes 05.03.2027 (not 05.00.3027, stored as this month of 3027).
TEST_F(DateTyping, DeleteAndBackspaceClearDigitsWhereTheyStand) {
  CaretAfter(Box, 2);
  Driver->KeyClick(Box, VK_DELETE);
  EXPECT_EQ(Box->EditText().toStdString(), "05. 1.2027");
  Driver->KeyClick(Box, VK_DELETE);
  EXPECT_EQ(Box->EditText().toStdString(), "05.  .2027");
  Driver->KeyClick(Box, VK_DELETE);  // nothing left of the month: the year keeps its digits
  EXPECT_EQ(Box->EditText().toStdString(), "05.  .2027");
  EXPECT_EQ(Box->SelStart(), 3);
  Driver->Type(Box, "03");
  EXPECT_EQ(Box->EditText().toStdString(), "05.03.2027");
  Leave();
  EXPECT_EQ(Field().toStdString(), "05.03.2027");
  Table->Post();

  const struct {
    int Rights;
    std::vector<Word> Keys;
    const char* Shown;
  } Cases[] = {
      {3, {VK_DELETE, VK_DELETE}, "05.0 .2027"},             // the month's last digit; the year stays
      {5, {VK_BACK, VK_BACK, VK_BACK}, "05.  . 027"},        // from the year's second place back over the separator
      {0, {VK_DELETE, VK_DELETE, VK_DELETE}, "  .03.2027"},  // the day only
      {6, {VK_DELETE, VK_DELETE, VK_DELETE}, "05.03.20  "},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Shown);
    SetField("05.03.2027");
    CaretAfter(Box, C.Rights);
    for (const Word K : C.Keys) Driver->KeyClick(Box, K);
    EXPECT_EQ(Box->EditText().toStdString(), C.Shown);
  }
  Driver->KeyClick(Box, VK_ESCAPE);
}

// A text shorter than its template (its trailing blanks cut) is read as blank to the template's end: Delete clears
// the digit under the caret and gives the text back whole.
TEST(DateDigitDelete, AShortTextIsBlankToTheTemplatesEnd) {
  const struct {
    const char* Text;
    Integer Caret;
    bool Deleted;
    const char* After;
    Integer CaretAfter;
  } Cases[] = {
      {"12.0", 3, true, "12.       ", 3},
      {"12.04.2", 2, true, "12. 4.2   ", 3},  // on the separator: the next element's first digit
      {"12.04.2", 7, false, "12.04.2", 7},     // nothing but blanks left in the year
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Text);
    String Text = C.Text;
    Integer Caret = C.Caret;
    EXPECT_EQ(DeleteDateTimeDigitEh("dd.mm.yyyy", Text, Caret), C.Deleted);
    EXPECT_EQ(Text.toStdString(), C.After);
    EXPECT_EQ(Caret, C.CaretAfter);
  }
}

// A date typed whole that does not exist is no value: left, the box keeps it as typed in a red frame, says so, and the
// field keeps its value; nothing completes it into another date. The dates beside them are taken exactly.
TEST_F(DateTyping, ADateThatDoesNotExistStaysAsTypedAndIsNotStored) {
  const struct {
    const char* Keys;
    const char* Shown;
    bool Exists;
  } Cases[] = {
      {"31022027", "31.02.2027", false}, {"28022027", "28.02.2027", true},  {"29022027", "29.02.2027", false},
      {"29022028", "29.02.2028", true},  {"05002027", "05.00.2027", false}, {"00012027", "00.01.2027", false},
      {"05132027", "05.13.2027", false}, {"31042027", "31.04.2027", false}, {"01010027", "01.01.0027", false},
      {"1.1.2", "01.01.2   ", false},    {"1.1.202", "01.01.202 ", false},  {"1.1.27", "01.01.27  ", true},
      {"5.", "05.  .    ", true},        {"35.", "35.  .    ", false},      {"1.13", "01.13.    ", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Keys);
    SetField("05.01.2027");
    Driver->Focus(Box);
    Box->SelectAll();
    Driver->Type(Box, C.Keys);
    EXPECT_EQ(Box->EditText().toStdString(), C.Shown);
    if (C.Exists) {
      Leave();
      EXPECT_FALSE(Box->TextRefused());
      EXPECT_NE(Field(), "05.01.2027");
      continue;
    }
    EXPECT_TRUE(Box->Value().IsNull());
    // A click in the box first: the window, active again after the message, hands the focus on once more, and the
    // message is said once.
    Driver->ClickAt(Box, TPoint(Box->Width() - 10, Box->Height() / 2));
    Driver->ExpectMessageBox(QStringLiteral("«%1» — такой даты нет.").arg(TrimRight(C.Shown)), "", IDOK);
    Leave();
    EXPECT_TRUE(Driver->AllExpectationsMet());
    EXPECT_TRUE(Box->Focused());
    EXPECT_TRUE(Box->TextRefused());
    EXPECT_EQ(Box->EditText().toStdString(), C.Shown);
    EXPECT_EQ(Field().toStdString(), "05.01.2027");
    EXPECT_THROW(Table->Post(), EConvertError);  // a post asks the box again
    Driver->KeyClick(Box, VK_ESCAPE);            // the field's value comes back
    EXPECT_FALSE(Box->TextRefused());
    EXPECT_EQ(Box->EditText().toStdString(), "05.01.2027");
  }

  // Not bound: leaving says nothing (the program asks the box), the text stays, the value is Null.
  auto* Free = Place<TDBDateTimeEditEh>(200, 10, 180);
  Free->SetValue(Variant(EncodeDate(2027, 1, 5)));
  Driver->Focus(Free);
  Free->SelectAll();
  Driver->Type(Free, "31022027");
  Leave();
  EXPECT_TRUE(Free->TextRefused());
  EXPECT_EQ(Free->EditText().toStdString(), "31.02.2027");
  EXPECT_TRUE(Free->Value().IsNull());
  Driver->Focus(Free);
  Driver->KeyClick(Free, VK_END);
  Driver->KeyClick(Free, VK_BACK);
  Driver->Type(Free, "8");  // 31.02.2028 does not exist either
  EXPECT_TRUE(Free->Value().IsNull());
  Driver->KeyClick(Free, VK_HOME);
  Driver->Type(Free, "29");
  EXPECT_FALSE(Free->TextRefused());
  Leave();
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy", VarToDateTime(Free->Value())), "29.02.2028");
}

// ---- generated key sequences ------------------------------------------------------------------------------------

// What "dd.mm.yyyy" with blanks for digits not typed says, read by the test's own rules: a day 1..31, a month 1..12,
// a year of two digits (the hundred years from 60 years ago) or of four from 100 on; all three there, a date that
// exists.
struct TMeantDate {
  enum TKind { Empty, Part, Whole, NoSuch } Kind = Empty;
  int Day = -1, Month = -1, Year = -1;
};

TMeantDate MeantDate(const QString& Text, const QDate& Today) {
  TMeantDate M;
  if (Text.size() != 10 || Text.at(2) != u'.' || Text.at(5) != u'.') {
    M.Kind = TMeantDate::NoSuch;
    return M;
  }
  bool Bad = false;
  auto Part = [&](int From, int Length, int& Digits) {
    int V = 0;
    Digits = 0;
    for (const QChar C : Text.mid(From, Length)) {
      if (C == u' ') continue;
      if (!C.isDigit()) Bad = true;
      V = V * 10 + C.digitValue();
      ++Digits;
    }
    return Digits ? V : -1;
  };
  int DayDigits = 0, MonthDigits = 0, YearDigits = 0;
  M.Day = Part(0, 2, DayDigits);
  M.Month = Part(3, 2, MonthDigits);
  M.Year = Part(6, 4, YearDigits);
  if (YearDigits == 2) {
    const int Low = Today.year() - 60;
    M.Year += Low / 100 * 100;
    if (M.Year < Low) M.Year += 100;
  }
  if (Bad || (DayDigits && (M.Day < 1 || M.Day > 31)) || (MonthDigits && (M.Month < 1 || M.Month > 12)) ||
      YearDigits == 1 || YearDigits == 3 || (YearDigits == 4 && M.Year < 100)) {
    M.Kind = TMeantDate::NoSuch;
    return M;
  }
  if (!DayDigits && !MonthDigits && !YearDigits) return M;
  if (!DayDigits || !MonthDigits || !YearDigits) {
    M.Kind = TMeantDate::Part;
    return M;
  }
  M.Kind = QDate::isValid(M.Year, M.Month, M.Day) ? TMeantDate::Whole : TMeantDate::NoSuch;
  return M;
}

// Thousands of key sequences (digits, separators, Delete, Backspace, Home, End, arrows, clicks, selections and pastes)
// typed into the bound box from a random date. After every Delete and Backspace each place of the text holds what it
// held or a blank where a digit was: no digit moves, none crosses a separator. Left, the box stores a whole date that
// exists exactly, a date partly typed completed from today (a day past the month's end as its last day) and nothing
// for an empty text; any other text stays as typed, refused, the message names it and the field keeps its value.
TEST_F(DateTyping, GeneratedKeySequencesNeverMoveDigitsOrStoreAnotherDate) {
  const int N = TypedKeys::Sequences(3000);
  std::cout << "seed " << TypedKeys::Seed() << ", " << N << " date sequences\n";
  TypedKeys::TGenerator G(TypedKeys::Seed());
  const QDate Today = QDate::currentDate();
  int Refused = 0;
  for (int I = 0; I < N; ++I) {
    const TypedKeys::TSequence S = G.Date(Box->Width());
    const std::string Where = QStringLiteral("seed %1, sequence %2 %3")
                                  .arg(TypedKeys::Seed())
                                  .arg(I)
                                  .arg(TypedKeys::Describe(S))
                                  .toStdString();
    SetField(S.Start);
    const QString Stored = Field();
    Driver->Focus(Box);
    for (const TypedKeys::TStep& K : S.Steps) {
      const QString Before = Box->EditText();
      TypedKeys::PressStep(*Driver, Box, K);
      if (K.Key != TypedKeys::TKey::Delete && K.Key != TypedKeys::TKey::Back) continue;
      const QString After = Box->EditText();
      bool Kept = After.size() == Before.size();
      for (qsizetype P = 0; Kept && P < After.size(); ++P)
        Kept = After.at(P) == Before.at(P) || (After.at(P) == u' ' && Before.at(P).isDigit());
      if (!Kept) {
        ADD_FAILURE() << Where << ": «" << Before.toStdString() << "» became «" << After.toStdString() << "»";
        return;
      }
    }
    const QString Shown = Box->EditText();
    const TMeantDate M = MeantDate(Shown, Today);
    const qsizetype Boxes = Driver->SeenBoxes().size();
    if (M.Kind == TMeantDate::NoSuch)
      Driver->ExpectMessageBox(QStringLiteral("«%1» — такой даты нет.").arg(TrimRight(Shown)), "", IDOK);
    Leave();
    QString Expected;
    switch (M.Kind) {
      case TMeantDate::Empty:
        break;
      case TMeantDate::Whole:
        Expected = QDate(M.Year, M.Month, M.Day).toString("dd.MM.yyyy");
        break;
      case TMeantDate::Part: {
        const int Year = M.Year > 0 ? M.Year : Today.year(), Month = M.Month > 0 ? M.Month : Today.month();
        const int Day = std::min(M.Day > 0 ? M.Day : Today.day(), QDate(Year, Month, 1).daysInMonth());
        Expected = QDate(Year, Month, Day).toString("dd.MM.yyyy");
        break;
      }
      case TMeantDate::NoSuch:
        ++Refused;
        Expected = Stored;
        if (Driver->SeenBoxes().size() != Boxes + 1 || !Box->TextRefused() || Box->EditText() != Shown) {
          ADD_FAILURE() << Where << ": «" << Shown.toStdString() << "» not refused as typed: «"
                        << Box->EditText().toStdString() << "», messages: «"
                        << Driver->SeenBoxes().mid(Boxes).join("», «").toStdString() << "»";
          return;
        }
        Driver->KeyClick(Box, VK_ESCAPE);
        break;
    }
    if (Field() != Expected) {
      ADD_FAILURE() << Where << ": «" << Shown.toStdString() << "» stored as «" << Field().toStdString() << "», not «"
                    << Expected.toStdString() << "»";
      return;
    }
  }
  std::cout << N << " sequences, " << Refused << " refused\n";
}


// Generated whole dates typed key by key over the box's text, judged by a reference of their own: a day that exists
// is taken and stored exactly (the first and last day of each month and year, 29 February of leap years, years far
// apart weighted in); a day that does not (the 29th-31st past a month's end, day or month 00, month 13) is refused
// with its message and stores nothing.
TEST_F(DateTyping, GeneratedWholeDatesAreStoredExactlyOrRefused) {
  const unsigned long long Seed = TypedKeys::Seed() + 17;
  TypedKeys::TGenerator G(Seed);
  const int N = TypedKeys::Sequences(3000) / 3;
  std::cout << "seed " << Seed << ", " << N << " whole dates\n";
  int Taken = 0;
  for (int I = 0; I < N && !HasFailure(); ++I) {
    const int Year = G.Chance(80) ? 1990 + G.Below(80) : 1000 + G.Below(9000);
    int Month = 1 + G.Below(12), Day = 1;
    const int Last = QDate(Year, Month, 1).daysInMonth();
    switch (G.Below(7)) {
      case 0: Day = 1; break;
      case 1: Day = Last; break;
      case 2: Day = Last + 1 + G.Below(32 - Last); break;  // past the month's end (none for a 31-day month)
      case 3: Month = 2, Day = 29; break;
      case 4: Day = G.Chance(50) ? 0 : 1 + G.Below(28), Month = Day == 0 ? Month : (G.Chance(50) ? 0 : 13); break;
      case 5: Month = G.Chance(50) ? 1 : 12, Day = Month == 1 ? 1 : 31; break;
      default: Day = 1 + G.Below(Last); break;
    }
    if (Day > 31) Day = 31;
    const QString Typed = QStringLiteral("%1.%2.%3")
                              .arg(Day, 2, 10, QChar(u'0'))
                              .arg(Month, 2, 10, QChar(u'0'))
                              .arg(Year, 4, 10, QChar(u'0'));
    const bool Exists = QDate::isValid(Year, Month, Day);
    SCOPED_TRACE(QStringLiteral("seed %1, typed «%2»").arg(Seed).arg(Typed).toStdString());
    SetField(QStringLiteral("10.12.2026"));
    Driver->Focus(Box);
    Box->SetSelStart(0);
    Box->SetSelLength(0);
    Driver->Type(Box, Typed);
    EXPECT_EQ(Box->EditText().toStdString(), Typed.toStdString()) << "not shown as typed";
    if (!Exists) Driver->ExpectMessageBox(QStringLiteral("«%1» — такой даты нет.").arg(Typed), "", IDOK);
    Leave();
    if (Exists) {
      ++Taken;
      EXPECT_FALSE(Box->TextRefused()) << "a day that exists refused";
      EXPECT_EQ(Field().toStdString(), Typed.toStdString());
    } else {
      EXPECT_TRUE(Box->TextRefused()) << "a day that does not exist taken";
      EXPECT_EQ(Field().toStdString(), "10.12.2026");
      Driver->KeyClick(Box, VK_ESCAPE);
    }
  }
  std::cout << Taken << " of " << N << " dates exist\n";
}

}  // namespace

// A paste that is no date ("abc", an empty clipboard) changes nothing: the box keeps its date,
// selects it whole for the next try, and the field keeps its value; a date pasted is shown and stored.
TEST_F(DateTyping, APasteThatIsNoDateChangesNothing) {
  const struct {
    const char* Clip;
    const char* Shown;
    const char* Stored;
  } Cases[] = {{"abc", "10.12.2026", "10.12.2026"},
               {"", "10.12.2026", "10.12.2026"},
               {"05.01.2027", "05.01.2027", "05.01.2027"}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Clip);
    SetField("10.12.2026");
    CaretAfter(Box, 3);
    Clipboard()->SetAsText(C.Clip);
    Driver->KeyClick(Box, 'V', TShiftState() << ssCtrl);
    EXPECT_EQ(Box->EditText().toStdString(), C.Shown);
    if (std::string(C.Shown) == "10.12.2026") {
      EXPECT_EQ(Box->SelStart(), 0);
      EXPECT_EQ(Box->SelLength(), Box->EditText().size()) << "the date selected whole for the next try";
    }
    Leave();
    EXPECT_EQ(Field().toStdString(), C.Stored);
  }
}
