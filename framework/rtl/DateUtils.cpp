/*
 * Splits, builds, shifts and compares TDateTime values by way of whole days and milliseconds. A
 * value is turned into a TTimeStamp, the arithmetic is done on integers, and FromMilliseconds or
 * TimeStampToDateTime turns the result back. The Inc functions for weeks down to milliseconds all
 * end in IncMilliSecond, and the ISO week functions share the rule that a week belongs to the year
 * of its Thursday. Functions whose names begin with Try report bad input by returning false, while
 * their counterparts raise EConvertError. No state is kept between calls.
 */
#include "framework/rtl/DateUtils.h"

#include <cmath>
#include <cstdlib>

#include "framework/rtl/SysUtils.h"

namespace {

// Moments are compared and shifted as milliseconds since 0001-01-01 (calendar day and time of day), not
// as raw TDateTime values: before 1899-12-30 the fraction runs the other way and plain float
// arithmetic would move the time of day in the wrong direction.
TDateTime FromMilliseconds(Int64 ms) {
  // Division rounds down rather than towards zero, which keeps the time part between 0 and
  // MSecsPerDay - 1. For -1 ms the day is -1, which the range check then refuses.
  Int64 day = ms >= 0 ? ms / MSecsPerDay : -((-ms + MSecsPerDay - 1) / MSecsPerDay);
  if (day < 1 || day > Int64(DateDelta) + MaxDateTimeDays) throw EConvertError("Invalid argument to date encode");
  TTimeStamp ts;
  ts.Date = Integer(day);
  ts.Time = Integer(ms - day * MSecsPerDay);
  return TimeStampToDateTime(ts);
}

// Counts days with 0001-01-01 as 1, so a result of 0 or less means a date before the supported
// range.
Int64 DayIndex(TDateTime v) { return DateTimeToTimeStamp(v).Date; }
Integer TimeIndex(TDateTime v) { return DateTimeToTimeStamp(v).Time; }

// The marker for a field to be left alone is shown as a question mark instead of its number.
String FieldText(Word v) { return v == RecodeLeaveFieldAsIs ? QStringLiteral("?") : QString::number(v); }

// Builds the message in the order year, month, day, whatever the local date order is. A failed
// RecodeMonth to 13 reads ?-13-? ?:?:?.? when the separators are a dash, a colon and a point.
[[noreturn]] void InvalidDateTime(Word y, Word m, Word d, Word h, Word n, Word s, Word ms) {
  const TFormatSettings& fs = FormatSettings;
  const String text = FieldText(y) + fs.DateSeparator + FieldText(m) + fs.DateSeparator + FieldText(d) + u' ' +
                      FieldText(h) + fs.TimeSeparator + FieldText(n) + fs.TimeSeparator + FieldText(s) +
                      fs.DecimalSeparator + FieldText(ms);
  throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

// Gives 1 for Monday to 7 for Sunday: day 7 gives 7 and day 8 gives 1 again. The argument must be
// at least 1, since the remainder of a negative number is negative; callers check this first.
Word IsoDow(Int64 tsDate) {
  // TTimeStamp day 1 (0001-01-01) was a Monday.
  return Word((tsDate - 1) % 7 + 1);
}

}  // namespace

Int64 DateTimeToMilliseconds(TDateTime AValue) { return TimeStampToMSecs(DateTimeToTimeStamp(AValue)); }

// Truncation goes towards zero, which is right on both sides of 1899-12-30: -1.25 is 06:00 on
// 1899-12-29, so the date is -1 and the time 0.25.
TDateTime DateOf(TDateTime AValue) { return TDateTime(std::trunc(AValue.Val)); }
TDateTime TimeOf(TDateTime AValue) { return TDateTime(std::fabs(AValue.Val - std::trunc(AValue.Val))); }
TDateTime Today() { return Date(); }
TDateTime Yesterday() { return TDateTime(Date().Val - 1); }
TDateTime Tomorrow() { return TDateTime(Date().Val + 1); }
bool IsToday(TDateTime AValue) { return IsSameDay(AValue, Date()); }
bool IsInLeapYear(TDateTime AValue) { return IsLeapYear(YearOf(AValue)); }
bool IsPM(TDateTime AValue) { return HourOf(AValue) >= 12; }

bool IsValidDate(Word AYear, Word AMonth, Word ADay) {
  // The year and month are tested before MonthDays is asked, so it does not get a month outside 1
  // to 12.
  return AYear >= 1 && AYear <= 9999 && AMonth >= 1 && AMonth <= 12 && ADay >= 1 && ADay <= MonthDays(AYear, AMonth);
}
bool IsValidTime(Word AHour, Word AMinute, Word ASecond, Word AMilliSecond) {
  // 24:00:00.000 is accepted as the end of the day, but nothing later than that.
  return (AHour < 24 && AMinute < 60 && ASecond < 60 && AMilliSecond < 1000) ||
         (AHour == 24 && AMinute == 0 && ASecond == 0 && AMilliSecond == 0);
}
bool IsValidDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond, Word AMilliSecond) {
  return IsValidDate(AYear, AMonth, ADay) && IsValidTime(AHour, AMinute, ASecond, AMilliSecond);
}

Word YearOf(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return y;
}
Word MonthOf(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return m;
}
Word DayOf(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return d;
}
Word HourOf(TDateTime AValue) { return Word(TimeIndex(AValue) / 3600000); }
// For 14:35:20.125 the index is 52520125 ms; divided by 60000 this is 875 whole minutes, and the
// remainder by 60 is 35.
Word MinuteOf(TDateTime AValue) { return Word(TimeIndex(AValue) / 60000 % 60); }
Word SecondOf(TDateTime AValue) { return Word(TimeIndex(AValue) / 1000 % 60); }
Word MilliSecondOf(TDateTime AValue) { return Word(TimeIndex(AValue) % 1000); }

Word DayOfTheYear(TDateTime AValue) {
  const Word y = YearOf(AValue);
  // Year 0 stands for a date that cannot be decoded and would not pass EncodeDate.
  if (y == 0) return 0;
  return Word(DayIndex(AValue) - DayIndex(EncodeDate(y, 1, 1)) + 1);
}

Word DayOfTheWeek(TDateTime AValue) {
  const Int64 d = DayIndex(AValue);
  return d > 0 ? IsoDow(d) : 0;
}

Word WeekOfTheYear(TDateTime AValue, Word& AYear) {
  const Int64 d = DayIndex(AValue);
  if (d <= 0) {
    AYear = 0;
    return 0;
  }
  // The week belongs to the year of its Thursday.
  const Int64 thursday = d - IsoDow(d) + 4;
  TTimeStamp ts;
  ts.Date = Integer(std::max<Int64>(thursday, 1));
  const TDateTime t = TimeStampToDateTime(ts);
  AYear = YearOf(t);
  return Word((DayOfTheYear(t) - 1) / 7 + 1);
}

Word WeekOfTheYear(TDateTime AValue) {
  Word y;
  return WeekOfTheYear(AValue, y);
}

Word WeekOf(TDateTime AValue) { return WeekOfTheYear(AValue); }

// Applies the Thursday rule to months, so the first days of a month can belong to the last week of
// the month before: 2021-01-01 gives 5, from 31 December.
Word WeekOfTheMonth(TDateTime AValue) {
  const Int64 d = DayIndex(AValue);
  if (d <= 0) return 0;
  TTimeStamp ts;
  ts.Date = Integer(std::max<Int64>(d - IsoDow(d) + 4, 1));
  return Word((DayOf(TimeStampToDateTime(ts)) - 1) / 7 + 1);
}

Word DaysInAMonth(Word AYear, Word AMonth) { return MonthDays(AYear, AMonth); }
Word DaysInAYear(Word AYear) { return IsLeapYear(AYear) ? 366 : 365; }
Word DaysInMonth(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return MonthDays(y, m);
}
Word DaysInYear(TDateTime AValue) { return DaysInAYear(YearOf(AValue)); }

// A year has 53 weeks when it has 53 Thursdays: it starts on one, as 2015 did, or is a leap year
// starting on a Wednesday, as 2020 did. An invalid year gives 0, which makes TryEncodeDateWeek
// refuse every week number.
Word WeeksInAYear(Word AYear) {
  TDateTime jan1;
  if (!TryEncodeDate(AYear, 1, 1, jan1)) return 0;
  const Word dow = DayOfTheWeek(jan1);
  return (dow == DayThursday || (dow == DayWednesday && IsLeapYear(AYear))) ? 53 : 52;
}
Word WeeksInYear(TDateTime AValue) { return WeeksInAYear(YearOf(AValue)); }

TDateTime StartOfTheYear(TDateTime AValue) { return EncodeDate(YearOf(AValue), 1, 1); }
// The end of a period is its last millisecond, 23:59:59.999, not the start of the next one.
TDateTime EndOfTheYear(TDateTime AValue) { return EncodeDateTime(YearOf(AValue), 12, 31, 23, 59, 59, 999); }
TDateTime StartOfAMonth(Word AYear, Word AMonth) { return EncodeDate(AYear, AMonth, 1); }
TDateTime EndOfAMonth(Word AYear, Word AMonth) {
  return EncodeDateTime(AYear, AMonth, DaysInAMonth(AYear, AMonth), 23, 59, 59, 999);
}
TDateTime StartOfTheMonth(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return StartOfAMonth(y, m);
}
TDateTime EndOfTheMonth(TDateTime AValue) {
  Word y, m, d;
  DecodeDate(AValue, y, m, d);
  return EndOfAMonth(y, m);
}
// Weeks start on Monday: a Wednesday is day 3, so it goes back 2 days here and forward 4 days to
// Sunday in EndOfTheWeek.
TDateTime StartOfTheWeek(TDateTime AValue) { return IncDay(StartOfTheDay(AValue), 1 - DayOfTheWeek(AValue)); }
TDateTime EndOfTheWeek(TDateTime AValue) { return EndOfTheDay(IncDay(AValue, 7 - DayOfTheWeek(AValue))); }
TDateTime StartOfTheDay(TDateTime AValue) { return FromMilliseconds(DayIndex(AValue) * Int64(MSecsPerDay)); }
TDateTime EndOfTheDay(TDateTime AValue) {
  return FromMilliseconds(DayIndex(AValue) * Int64(MSecsPerDay) + MSecsPerDay - 1);
}

TDateTime IncYear(TDateTime AValue, Integer ANumberOfYears) { return IncMonth(AValue, ANumberOfYears * 12); }
TDateTime IncWeek(TDateTime AValue, Integer ANumberOfWeeks) { return IncDay(AValue, ANumberOfWeeks * 7); }
TDateTime IncDay(TDateTime AValue, Integer ANumberOfDays) {
  // The cast comes before the multiplication because 25 days are already 2160000000 ms, more than
  // a 32-bit integer holds.
  return IncMilliSecond(AValue, Int64(ANumberOfDays) * MSecsPerDay);
}
TDateTime IncHour(TDateTime AValue, Int64 ANumberOfHours) { return IncMilliSecond(AValue, ANumberOfHours * 3600000); }
TDateTime IncMinute(TDateTime AValue, Int64 ANumberOfMinutes) {
  return IncMilliSecond(AValue, ANumberOfMinutes * 60000);
}
TDateTime IncSecond(TDateTime AValue, Int64 ANumberOfSeconds) {
  return IncMilliSecond(AValue, ANumberOfSeconds * 1000);
}
// Works on the millisecond count because adding to the raw value fails before 1899-12-30. 18:00 on
// 1899-12-29 is -1.75; adding 0.5 would give -1.25, which is 06:00 on the same day instead of the
// next. A start before year 1 is refused here, a result out of range in FromMilliseconds.
TDateTime IncMilliSecond(TDateTime AValue, Int64 ANumberOfMilliSeconds) {
  if (DateTimeToTimeStamp(AValue).Date <= 0) throw EConvertError("Invalid argument to date encode");
  return FromMilliseconds(DateTimeToMilliseconds(AValue) + ANumberOfMilliSeconds);
}

// The order of the arguments does not matter. The functions built on this count complete units, so
// 23 hours and 59 minutes are 0 days, while DaySpan keeps the fraction.
Int64 MilliSecondsBetween(TDateTime ANow, TDateTime AThen) {
  return std::llabs(DateTimeToMilliseconds(ANow) - DateTimeToMilliseconds(AThen));
}
Int64 SecondsBetween(TDateTime ANow, TDateTime AThen) { return MilliSecondsBetween(ANow, AThen) / 1000; }
Int64 MinutesBetween(TDateTime ANow, TDateTime AThen) { return MilliSecondsBetween(ANow, AThen) / 60000; }
Int64 HoursBetween(TDateTime ANow, TDateTime AThen) { return MilliSecondsBetween(ANow, AThen) / 3600000; }
Integer DaysBetween(TDateTime ANow, TDateTime AThen) { return Integer(MilliSecondsBetween(ANow, AThen) / MSecsPerDay); }
Integer WeeksBetween(TDateTime ANow, TDateTime AThen) { return DaysBetween(ANow, AThen) / 7; }
double DaySpan(TDateTime ANow, TDateTime AThen) { return double(MilliSecondsBetween(ANow, AThen)) / MSecsPerDay; }

Integer MonthsBetween(TDateTime ANow, TDateTime AThen) {
  TDateTime a = ANow, b = AThen;
  if (DateTimeToMilliseconds(a) > DateTimeToMilliseconds(b)) std::swap(a, b);
  Word y1, m1, d1, y2, m2, d2;
  DecodeDate(a, y1, m1, d1);
  DecodeDate(b, y2, m2, d2);
  if (y1 == 0 || y2 == 0) return 0;
  // The difference of the calendar fields can be too high, as it ignores the day and time. From 15
  // January to 10 March it is 2, but two months on is 15 March, past the later date, so the loop
  // lowers it to 1.
  Integer n = (Integer(y2) - y1) * 12 + (Integer(m2) - m1);
  const Int64 later = DateTimeToMilliseconds(b);
  while (n > 0 && DateTimeToMilliseconds(IncMonth(a, n)) > later) --n;
  return n;
}

Integer YearsBetween(TDateTime ANow, TDateTime AThen) {
  TDateTime a = ANow, b = AThen;
  if (DateTimeToMilliseconds(a) > DateTimeToMilliseconds(b)) std::swap(a, b);
  // Corrected in the same way as the months: from 2020-06-15 to 2023-06-14 the years differ by 3,
  // but only 2 are complete.
  Integer n = Integer(YearOf(b)) - YearOf(a);
  const Int64 later = DateTimeToMilliseconds(b);
  while (n > 0 && DateTimeToMilliseconds(IncYear(a, n)) > later) --n;
  return std::max(n, 0);
}

// Equality is decided on whole milliseconds, so values that differ just by floating-point noise
// within the same millisecond count as the same.
bool SameDateTime(TDateTime A, TDateTime B) { return DateTimeToMilliseconds(A) == DateTimeToMilliseconds(B); }
bool SameDate(TDateTime A, TDateTime B) { return DayIndex(A) == DayIndex(B); }
bool SameTime(TDateTime A, TDateTime B) { return TimeIndex(A) == TimeIndex(B); }
bool IsSameDay(TDateTime AValue, TDateTime ABasis) { return SameDate(AValue, ABasis); }

Integer CompareDateTime(TDateTime A, TDateTime B) {
  const Int64 a = DateTimeToMilliseconds(A), b = DateTimeToMilliseconds(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}
Integer CompareDate(TDateTime A, TDateTime B) {
  const Int64 a = DayIndex(A), b = DayIndex(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}
Integer CompareTime(TDateTime A, TDateTime B) {
  const Integer a = TimeIndex(A), b = TimeIndex(B);
  return a < b ? -1 : (a > b ? 1 : 0);
}

bool TryEncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond, Word AMilliSecond,
                       TDateTime& AValue) {
  TDateTime d, t;
  if (!TryEncodeDate(AYear, AMonth, ADay, d) || !TryEncodeTime(AHour, AMinute, ASecond, AMilliSecond, t)) return false;
  if (t.Val >= 1.0) {  // 24:00 is midnight of the next day
    // On the last supported day there is no next midnight, so 24:00 is refused there.
    if (!TryEncodeDate(AYear, AMonth, ADay, d) || d.Val + 1 > MaxDateTimeDays) return false;
    AValue = TDateTime(d.Val + 1);
    return true;
  }
  // Adding the two values would be wrong for negative dates: day -1 at 06:00 is -1.25, not -0.75.
  AValue = ComposeDateTime(d, t);
  return true;
}

TDateTime EncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                         Word AMilliSecond) {
  TDateTime r;
  if (!TryEncodeDateTime(AYear, AMonth, ADay, AHour, AMinute, ASecond, AMilliSecond, r))
    InvalidDateTime(AYear, AMonth, ADay, AHour, AMinute, ASecond, AMilliSecond);
  return r;
}

void DecodeDateTime(TDateTime AValue, Word& AYear, Word& AMonth, Word& ADay, Word& AHour, Word& AMinute, Word& ASecond,
                    Word& AMilliSecond) {
  DecodeDate(AValue, AYear, AMonth, ADay);
  DecodeTime(AValue, AHour, AMinute, ASecond, AMilliSecond);
}

bool TryEncodeDateWeek(Word AYear, Word AWeekOfYear, TDateTime& AValue, Word ADayOfWeek) {
  TDateTime jan4;
  if (!TryEncodeDate(AYear, 1, 4, jan4)) return false;
  if (AWeekOfYear < 1 || AWeekOfYear > WeeksInAYear(AYear) || ADayOfWeek < 1 || ADayOfWeek > 7) return false;
  // 4 January always lies in week 1, so its Monday is the start of the count. For 2020 that is
  // 2019-12-30; week 53, day 5 adds 52 * 7 + 4 = 368 days and gives 2021-01-01, the reverse of
  // WeekOfTheYear.
  const Int64 monday = DayIndex(jan4) - (DayOfTheWeek(jan4) - 1);
  const Int64 day = monday + Int64(AWeekOfYear - 1) * 7 + (ADayOfWeek - 1);
  // The last week of year 9999 can run past the supported range.
  if (day < 1 || day > Int64(DateDelta) + MaxDateTimeDays) return false;
  TTimeStamp ts;
  ts.Date = Integer(day);
  AValue = TimeStampToDateTime(ts);
  return true;
}

TDateTime EncodeDateWeek(Word AYear, Word AWeekOfYear, Word ADayOfWeek) {
  TDateTime r;
  if (!TryEncodeDateWeek(AYear, AWeekOfYear, r, ADayOfWeek))
    throw EConvertError(
        QStringLiteral("'%1, %2, %3' is not a valid date week").arg(AYear).arg(AWeekOfYear).arg(ADayOfWeek));
  return r;
}

void DecodeDateWeek(TDateTime AValue, Word& AYear, Word& AWeekOfYear, Word& ADayOfWeek) {
  AWeekOfYear = WeekOfTheYear(AValue, AYear);
  ADayOfWeek = DayOfTheWeek(AValue);
}

TDateTime EncodeDateDay(Word AYear, Word ADayOfYear) {
  TDateTime jan1;
  // Day 366 is accepted in leap years alone.
  if (!TryEncodeDate(AYear, 1, 1, jan1) || ADayOfYear < 1 || ADayOfYear > DaysInAYear(AYear))
    throw EConvertError(QStringLiteral("'%1, %2' is not a valid date day").arg(AYear).arg(ADayOfYear));
  // Both terms are whole days, so plain addition holds before 1899-12-30 as well.
  return TDateTime(jan1.Val + ADayOfYear - 1);
}

void DecodeDateDay(TDateTime AValue, Word& AYear, Word& ADayOfYear) {
  AYear = YearOf(AValue);
  ADayOfYear = DayOfTheYear(AValue);
}

// The kept and the new fields are checked together as one date. Setting the month of 31 January to
// 2 therefore fails instead of moving the day.
bool TryRecodeDateTime(TDateTime AValue, Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                       Word AMilliSecond, TDateTime& AResult) {
  Word y, m, d, h, n, s, ms;
  DecodeDateTime(AValue, y, m, d, h, n, s, ms);
  auto pick = [](Word given, Word current) { return given == RecodeLeaveFieldAsIs ? current : given; };
  return TryEncodeDateTime(pick(AYear, y), pick(AMonth, m), pick(ADay, d), pick(AHour, h), pick(AMinute, n),
                           pick(ASecond, s), pick(AMilliSecond, ms), AResult);
}

TDateTime RecodeDateTime(TDateTime AValue, Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                         Word AMilliSecond) {
  TDateTime r;
  if (!TryRecodeDateTime(AValue, AYear, AMonth, ADay, AHour, AMinute, ASecond, AMilliSecond, r))
    InvalidDateTime(AYear, AMonth, ADay, AHour, AMinute, ASecond, AMilliSecond);
  return r;
}

// Marks the fields that the functions below take over from the value unchanged.
constexpr Word K = RecodeLeaveFieldAsIs;
TDateTime RecodeYear(TDateTime AValue, Word AYear) { return RecodeDateTime(AValue, AYear, K, K, K, K, K, K); }
TDateTime RecodeMonth(TDateTime AValue, Word AMonth) { return RecodeDateTime(AValue, K, AMonth, K, K, K, K, K); }
TDateTime RecodeDay(TDateTime AValue, Word ADay) { return RecodeDateTime(AValue, K, K, ADay, K, K, K, K); }
TDateTime RecodeHour(TDateTime AValue, Word AHour) { return RecodeDateTime(AValue, K, K, K, AHour, K, K, K); }
TDateTime RecodeMinute(TDateTime AValue, Word AMinute) { return RecodeDateTime(AValue, K, K, K, K, AMinute, K, K); }
TDateTime RecodeSecond(TDateTime AValue, Word ASecond) { return RecodeDateTime(AValue, K, K, K, K, K, ASecond, K); }
TDateTime RecodeMilliSecond(TDateTime AValue, Word AMilliSecond) {
  return RecodeDateTime(AValue, K, K, K, K, K, K, AMilliSecond);
}
TDateTime RecodeDate(TDateTime AValue, Word AYear, Word AMonth, Word ADay) {
  return RecodeDateTime(AValue, AYear, AMonth, ADay, K, K, K, K);
}
TDateTime RecodeTime(TDateTime AValue, Word AHour, Word AMinute, Word ASecond, Word AMilliSecond) {
  return RecodeDateTime(AValue, K, K, K, AHour, AMinute, ASecond, AMilliSecond);
}

namespace {
// The Unix epoch on the same scale as DateTimeToMilliseconds, so the two can be subtracted
// directly.
const Int64 kUnixEpochMs = Int64(DateDelta + UnixDateDelta) * MSecsPerDay;
}

Int64 DateTimeToUnix(TDateTime AValue) {
  const Int64 ms = DateTimeToMilliseconds(AValue) - kUnixEpochMs;
  // Rounds down before the epoch too: -1 ms gives -((1 + 999) / 1000) = -1, where plain division
  // would give 0 and merge it with the first second after the epoch. No time zone shift is
  // applied.
  return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// A result outside the supported dates raises EConvertError in FromMilliseconds.
TDateTime UnixToDateTime(Int64 AValue) { return FromMilliseconds(kUnixEpochMs + AValue * 1000); }
