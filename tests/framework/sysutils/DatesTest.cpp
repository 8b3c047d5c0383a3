/*
 * Checks date arithmetic, formatting and parsing on serial values that count days from 1899-12-30,
 * with the time of day as the fraction. Most expectations are built with DT or EncodeDate, so the
 * encoding tests come first and a fault there shows up in the later ones too. Below zero the whole
 * part and the fraction are read separately, which is why many cases sit just before the epoch.
 * Text cases without explicit settings expect the Russian formats and names; the others pass their
 * own TFormatSettings.
 */
#include <gtest/gtest.h>

#include "framework/rtl/DateUtils.h"
#include "framework/rtl/SysUtils.h"
#include "tests/framework/sysutils/QStringPrint.h"

namespace {
// Omitted time fields are zero, so DT(y, m, d) is midnight and equals EncodeDate for that day.
TDateTime DT(Word y, Word m, Word d, Word h = 0, Word n = 0, Word s = 0, Word ms = 0) {
  return EncodeDateTime(y, m, d, h, n, s, ms);
}
}  // namespace

TEST(Dates, EncodeDecodeRoundTripAcrossTheEpochAndEdgeYears) {
  struct Case {
    Word y, m, d;
    // Whole days from the epoch: 1899-12-30 is 0, the day before is -1, and 1900-01-01 is 2. The
    // first and last supported days, 0001-01-01 and 9999-12-31, give the two extremes.
    double serial;
  } cases[] = {{1899, 12, 30, 0},       {1899, 12, 29, -1},   {1900, 1, 1, 2},      {1, 1, 1, -693593},
               {9999, 12, 31, 2958465}, {2000, 2, 29, 36585}, {2024, 2, 29, 45351}, {1600, 2, 29, -109512}};
  for (const Case& c : cases) {
    EXPECT_EQ(EncodeDate(c.y, c.m, c.d).Val, c.serial) << c.y << "-" << c.m << "-" << c.d;
    Word y, m, d;
    DecodeDate(TDateTime(c.serial), y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
  TDateTime out;
  EXPECT_FALSE(TryEncodeDate(1900, 2, 29, out));  // not a leap year
  // Years start at 1. The Try form reports a bad date by returning false, where EncodeDate raises.
  EXPECT_FALSE(TryEncodeDate(0, 1, 1, out));
  EXPECT_FALSE(TryEncodeDate(2023, 13, 1, out));
  EXPECT_THROW(EncodeDate(2023, 4, 31), EConvertError);
  // 24:00:00.000 is accepted as one full day, 1.0, but a single millisecond more is out of range.
  EXPECT_THROW(EncodeTime(24, 0, 0, 1), EConvertError);
  EXPECT_EQ(EncodeTime(24, 0, 0, 0).Val, 1.0);
}

TEST(Dates, NegativeValuesKeepDateAndTimePartsApart) {
  // -1.25 is 1899-12-29 06:00: the date counts back, the time of day forward.
  Word y, m, d, h, n, s, ms;
  DecodeDate(TDateTime(-1.25), y, m, d);
  DecodeTime(TDateTime(-1.25), h, n, s, ms);
  EXPECT_EQ(QString("%1-%2-%3 %4").arg(y).arg(m).arg(d).arg(h), "1899-12-29 6");
  EXPECT_EQ(DT(1899, 12, 29, 6).Val, -1.25);
  // The same 06:00 one day later is +0.25. The step from -1.25 is 1.5 and not 1, so plain addition
  // of days goes wrong across the epoch.
  EXPECT_EQ(DT(1899, 12, 30, 6).Val, 0.25);
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", TDateTime(-1.25)), "29.12.1899 06:00");
  // Day arithmetic moves the calendar day and leaves the time of day alone.
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", IncDay(TDateTime(-1.25), 2)), "31.12.1899 06:00");
  // 06:00 less seven hours is 23:00 of the day before. Hours have to be counted on the real time
  // line, not added to the raw serial.
  EXPECT_EQ(FormatDateTime("dd.mm.yyyy hh:nn", IncHour(TDateTime(-1.25), -7)), "28.12.1899 23:00");
  // 31.12.1899 06:00 is 1.25, and subtracting the serials would give 2.5; the true distance is two
  // days.
  EXPECT_EQ(DaysBetween(TDateTime(-1.25), DT(1899, 12, 31, 6)), 2);
  const TTimeStamp ts = DateTimeToTimeStamp(TDateTime(-1.25));
  // The stamp counts days with DateDelta at the epoch and milliseconds forward from midnight, so
  // its time is positive on this date too: 6 * 3600000 = 21600000.
  EXPECT_EQ(ts.Date, DateDelta - 1);
  EXPECT_EQ(ts.Time, 6 * 3600000);
  EXPECT_EQ(TimeStampToDateTime(ts).Val, -1.25);
  EXPECT_THROW(TimeStampToDateTime(TTimeStamp{-1, 5}), EConvertError);
}

TEST(Dates, RoundingToTheMillisecondCarriesIntoTheNextDay) {
  Word y, m, d, h, n, s, ms;
  // The value is less than a microsecond short of midnight. Date and time must be rounded
  // together: rounding the time alone would give 0:00 on 31 December, a day too early.
  const TDateTime almost(EncodeDate(2024, 12, 31).Val + 0.99999999999);
  DecodeDateTime(almost, y, m, d, h, n, s, ms);
  EXPECT_EQ(QString("%1-%2-%3 %4:%5:%6.%7").arg(y).arg(m).arg(d).arg(h).arg(n).arg(s).arg(ms), "2025-1-1 0:0:0.0");
}

TEST(Dates, InvalidValuesDecodeAsZeroInsteadOfCrashing) {
  Word y, m, d, h, n, s, ms;
  // Not a number, far above the last year, and far below year 1. Each must be caught before it is
  // converted to an integer day.
  for (double bad : {std::nan(""), 1e300, -1e9}) {
    DecodeDate(TDateTime(bad), y, m, d);
    DecodeTime(TDateTime(bad), h, n, s, ms);
    // The fields are unsigned, so the sum is zero only if each of them is zero.
    EXPECT_EQ(y + m + d + h + n + s + ms, 0) << bad;
    // The day and month names come out empty, which leaves just the two separating blanks after
    // the year.
    EXPECT_EQ(FormatDateTime("dd.mm.yyyy dddd mmmm", TDateTime(bad)), "00.00.0000  ");
  }
}

TEST(Dates, CalendarHelpers) {
  EXPECT_TRUE(IsLeapYear(2000));
  EXPECT_FALSE(IsLeapYear(1900));
  EXPECT_EQ(MonthDays(2024, 2), 29);
  EXPECT_EQ(DayOfWeek(EncodeDate(2024, 3, 10)), 1);     // Sunday, platform numbering
  EXPECT_EQ(DayOfTheWeek(EncodeDate(2024, 3, 10)), 7);  // Sunday, ISO numbering
  // A day the target month lacks is cut to its last day: 31 January plus one month is 29 February
  // in a leap year.
  EXPECT_EQ(IncMonth(EncodeDate(2024, 1, 31), 1), EncodeDate(2024, 2, 29));
  // Thirteen months back from March 2024 is February 2023, which has 28 days; the time of day is
  // kept.
  EXPECT_EQ(IncMonth(DT(2024, 3, 31, 13, 30), -13), DT(2023, 2, 28, 13, 30));
  EXPECT_EQ(IncYear(EncodeDate(2024, 2, 29), 1), EncodeDate(2025, 2, 28));
  EXPECT_EQ(EndOfTheMonth(EncodeDate(2023, 2, 10)), DT(2023, 2, 28, 23, 59, 59, 999));
  // Weeks start on Monday, so Sunday 10 March belongs to the week of 4 March.
  EXPECT_EQ(StartOfTheWeek(DT(2024, 3, 10, 15)), EncodeDate(2024, 3, 4));
  TDateTime x = DT(2024, 5, 6, 7, 8);
  ReplaceTime(x, EncodeTime(12, 0, 0, 0));
  EXPECT_EQ(x, DT(2024, 5, 6, 12));
  // Moving noon before the epoch must give -1.5, date -1 with time 0.5. Adding the parts as signed
  // numbers would give -0.5, which is noon on the 30th.
  ReplaceDate(x, EncodeDate(1899, 12, 29));
  EXPECT_EQ(x, DT(1899, 12, 29, 12));
  // The hour becomes 10, the minute 4 is left as it was, and the seconds are cleared.
  EXPECT_EQ(RecodeTime(DT(2024, 1, 2, 3, 4, 5), 10, RecodeLeaveFieldAsIs, 0, 0), DT(2024, 1, 2, 10, 4));
  // Unlike IncMonth, recoding a day does not cut it to the month's length; 30 February raises.
  EXPECT_THROW(RecodeDay(DT(2024, 2, 1), 30), EConvertError);
  // Steps beyond the last or before the first supported day raise instead of giving an undecodable
  // value.
  EXPECT_THROW(IncDay(EncodeDate(9999, 12, 31)), EConvertError);
  EXPECT_THROW(IncMilliSecond(EncodeDate(1, 1, 1), -1), EConvertError);
  EXPECT_THROW(IncDay(TDateTime(std::nan(""))), EConvertError);
  EXPECT_EQ(DateTimeToUnix(DT(1970, 1, 2)), 86400);
  EXPECT_EQ(UnixToDateTime(-1), DT(1969, 12, 31, 23, 59, 59));
}

TEST(Dates, WholeUnitsBetweenMoments) {
  EXPECT_EQ(MonthsBetween(EncodeDate(2023, 2, 1), EncodeDate(2023, 3, 1)), 1);  // a 28-day month is a month
  // The result is a distance without sign, so swapping the arguments changes nothing.
  EXPECT_EQ(MonthsBetween(EncodeDate(2023, 3, 1), EncodeDate(2023, 2, 1)), 1);
  EXPECT_EQ(MonthsBetween(EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 27)), 0);
  // One month after 31 January is cut to 28 February, so that day completes the month and the 27th
  // does not.
  EXPECT_EQ(MonthsBetween(EncodeDate(2023, 1, 31), EncodeDate(2023, 2, 28)), 1);
  EXPECT_EQ(MonthsBetween(DT(2023, 1, 15, 12), DT(2023, 2, 15, 11)), 0);
  EXPECT_EQ(YearsBetween(EncodeDate(2001, 1, 1), EncodeDate(2002, 1, 1)), 1);
  EXPECT_EQ(YearsBetween(EncodeDate(2000, 6, 1), EncodeDate(2010, 5, 31)), 9);
  // The gap is 1.001 seconds, of which one whole second counts, though the seconds fields differ
  // by 2.
  EXPECT_EQ(SecondsBetween(DT(2024, 1, 1, 0, 0, 0, 999), DT(2024, 1, 1, 0, 0, 2)), 1);
  EXPECT_EQ(MilliSecondsBetween(DT(2024, 1, 1), DT(2023, 12, 31, 23, 59, 59, 999)), 1);
  // 1e-10 of a day is under ten microseconds, far below the millisecond that moments are compared
  // by.
  EXPECT_TRUE(SameDateTime(DT(2024, 1, 1, 10), TDateTime(DT(2024, 1, 1, 10).Val + 1e-10)));
  EXPECT_TRUE(IsSameDay(DT(2024, 1, 1, 23, 59), EncodeDate(2024, 1, 1)));
  EXPECT_EQ(CompareDate(DT(2024, 1, 1, 23), DT(2024, 1, 1, 1)), 0);
  EXPECT_EQ(CompareDateTime(DT(2024, 1, 1, 23), DT(2024, 1, 1, 1)), 1);
}

TEST(Dates, IsoWeeksAtYearBoundaries) {
  struct Case {
    // An ISO week belongs to the year that holds its Thursday. 1 January 2021 is a Friday, so it
    // falls in week 53 of 2020, and 30 December 2024 is already in week 1 of 2025.
    Word y, m, d, week, weekYear;
  } cases[] = {{2021, 1, 1, 53, 2020},   {2021, 1, 4, 1, 2021}, {2024, 12, 30, 1, 2025},
               {2020, 12, 31, 53, 2020}, {2026, 1, 1, 1, 2026}, {2027, 1, 3, 53, 2026}};
  for (const Case& c : cases) {
    Word year;
    EXPECT_EQ(WeekOfTheYear(EncodeDate(c.y, c.m, c.d), year), c.week) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(year, c.weekYear);
  }
  EXPECT_EQ(WeeksInAYear(2020), 53);
  EXPECT_EQ(WeeksInAYear(2021), 52);
  EXPECT_EQ(WeeksInAYear(2026), 53);
  // Without a day argument the result is the week's Monday.
  EXPECT_EQ(EncodeDateWeek(2021, 1), EncodeDate(2021, 1, 4));
  EXPECT_EQ(EncodeDateWeek(2020, 53, DaySunday), EncodeDate(2021, 1, 3));
  EXPECT_THROW(EncodeDateWeek(2021, 53), EConvertError);
}

TEST(FormatDateTime, SpecifiersWithTheRussianTable) {
  const TDateTime t = DT(2024, 3, 5, 14, 7, 9, 45);  // a Tuesday
  struct Case {
    const char* fmt;
    const char* expected;
  } cases[] = {
      {"d.m.yy", "5.3.24"},
      {"dd.mm.yyyy", "05.03.2024"},
      {"dd/mm/yyyy", "05.03.2024"},  // '/' is the date separator
      {"ddd dddd", "Вт вторник"},
      {"mmm mmmm yyyy", "мар Март 2024"},
      {"d mmmm", "5 марта"},  // a day number takes the genitive month
      {"mmmm d", "марта 5"},
      {"ddddd", "05.03.2024"},
      {"dddddd", "5 марта 2024 г."},
      {"h:n:s.z", "14:7:9.45"},
      {"hh:nn:ss.zzz", "14:07:09.045"},
      {"hh:mm", "14:07"},  // m after h is minutes
      {"h AM/PM", "2 PM"},
      {"h am/pm", "2 pm"},
      {"hh a/p", "02 p"},
      {"h ampm", "2 PM"},
      {"t|tt", "14:07|14:07:09"},
      {"c", "05.03.2024 14:07:09"},
      {"'dd' \"mm\" yyyy", "dd mm 2024"},
      {"yyyy 'г.'", "2024 г."},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.fmt, t), QString::fromUtf8(c.expected)) << c.fmt;
  // An empty format gives the general form, which leaves out the time at midnight, as
  // DateTimeToStr does below.
  EXPECT_EQ(FormatDateTime("", EncodeDate(2024, 3, 5)), "05.03.2024");
  // On the twelve-hour clock the hour after midnight is 12, not 0.
  EXPECT_EQ(FormatDateTime("h am/pm", DT(2024, 1, 1, 0, 30)), "12 am");
  EXPECT_EQ(DateToStr(t), "05.03.2024");
  EXPECT_EQ(TimeToStr(t), "14:07:09");
  EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "05.03.2024");
  // Formats that name each other do not recurse forever.
  TFormatSettings fs = TFormatSettings::Create();
  // "c" expands the short date format, which here names "c" and "ddddd" again. The test asks for
  // an end and some output, not for a particular text.
  fs.ShortDateFormat = "c ddddd";
  EXPECT_FALSE(FormatDateTime("c", t, fs).isEmpty());
  EXPECT_EQ(FormatDateTime("dddd, mmmm d", t, TFormatSettings::Invariant()), "Tuesday, March 5");
  // Every month by its names, the last of the year too.
  const TFormatSettings inv = TFormatSettings::Invariant();
  for (int m = 1; m <= 12; ++m) {
    // The 28th exists in every month, so one day number serves the whole loop.
    const TDateTime d = EncodeDate(2026, m, 28);
    EXPECT_EQ(FormatDateTime("mmm|mmmm", d, inv), inv.ShortMonthNames[m - 1] + "|" + inv.LongMonthNames[m - 1]) << m;
    EXPECT_FALSE(inv.LongMonthNames[m - 1].isEmpty());
  }
  // With no day number in the format the month stays in the nominative.
  EXPECT_EQ(FormatDateTime("mmmm yyyy", EncodeDate(2026, 12, 31)), "Декабрь 2026");
}

TEST(StrToDate, ParsesByTheShortDateOrder) {
  Word cy, cm, cd;
  DecodeDate(Date(), cy, cm, cd);
  EXPECT_EQ(StrToDate("05.03.2024"), EncodeDate(2024, 3, 5));
  EXPECT_EQ(StrToDate(" 5.3.2024 "), EncodeDate(2024, 3, 5));
  // A date without a year takes the current one, read from the clock above.
  EXPECT_EQ(StrToDate("05.03"), EncodeDate(cy, 3, 5));
  // Two-digit years land within 50 years around now.
  const int base = cy - 50;
  for (int yy : {0, 49, 50, 99}) {
    int expected = base / 100 * 100 + yy;
    if (expected < base) expected += 100;
    EXPECT_EQ(YearOf(StrToDate(QString("01.01.%1").arg(yy, 2, 10, QChar('0')))), expected) << yy;
  }
  EXPECT_EQ(StrToDate("03/05/2024", TFormatSettings::Invariant()), EncodeDate(2024, 3, 5));
  TFormatSettings ymd = TFormatSettings::Create();
  // The order of day, month and year is taken from this format and the separator from its own
  // field, so both must be set together.
  ymd.ShortDateFormat = "yyyy-mm-dd";
  ymd.DateSeparator = u'-';
  EXPECT_EQ(StrToDate("2024-03-05", ymd), EncodeDate(2024, 3, 5));
  for (const char* bad : {"", "31.02.2024", "05.03.2024x", "05-03-2024", "5.", "12345.1.1", "aa.bb.cccc"}) {
    TDateTime v;
    EXPECT_FALSE(TryStrToDate(bad, v)) << bad;
  }
  try {
    StrToDate("32.01.2024");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'32.01.2024' is not a valid date");
  }
}

TEST(StrToDate, TimesAndDateTimes) {
  EXPECT_EQ(StrToTime("14:07"), EncodeTime(14, 7, 0, 0));
  EXPECT_EQ(StrToTime("9"), EncodeTime(9, 0, 0, 0));
  EXPECT_EQ(StrToTime("14:07:09,5"), EncodeTime(14, 7, 9, 500));  // a fraction of a second, not 5 ms
  EXPECT_EQ(StrToTime("2:30 PM"), EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(StrToTime("12:00 am"), EncodeTime(0, 0, 0, 0));
  EXPECT_EQ(StrToDateTime("05.03.2024 14:07:09"), DT(2024, 3, 5, 14, 7, 9));
  EXPECT_EQ(StrToDateTime("29.12.1899 06:00"), TDateTime(-1.25));
  EXPECT_EQ(StrToDateTime("05.03.2024"), EncodeDate(2024, 3, 5));
  // A time alone is accepted and leaves the date part at zero.
  EXPECT_EQ(StrToDateTime("10:30"), EncodeTime(10, 30, 0, 0));
  // Minutes past 24:00, an hour above 12 with PM, minute 60, trailing text and a missing minute
  // are all refused.
  for (const char* bad : {"24:01", "13:00 PM", "10:60", "05.03.2024 10:00x", "10:"}) {
    TDateTime v;
    EXPECT_FALSE(TryStrToDateTime(bad, v)) << bad;
  }
  try {
    StrToTime("25:00");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'25:00' is not a valid time");
  }
  try {
    StrToDateTime("x");
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message(), "'x' is not a valid date and time");
  }
  // What FormatDateTime writes, StrToDateTime reads back.
  const TDateTime t = DT(1950, 7, 1, 23, 59, 58);
  EXPECT_EQ(StrToDateTime(DateTimeToStr(t)), t);
}
