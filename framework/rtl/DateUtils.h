// Date and time helpers of the runtime's DateUtils unit. Weeks follow ISO 8601 (Monday first).
#pragma once

#include "framework/rtl/System.h"

// The numbering matches DayOfTheWeek, and the same values serve as ADayOfWeek in the date-week
// functions, so Sunday is 7 and not 0.
constexpr Word DayMonday = 1;
constexpr Word DayTuesday = 2;
constexpr Word DayWednesday = 3;
constexpr Word DayThursday = 4;
constexpr Word DayFriday = 5;
constexpr Word DaySaturday = 6;
constexpr Word DaySunday = 7;
// This is the largest Word, so it cannot collide with a real year, month, day or time field. Zero
// would not do as the marker, because 0 is a valid hour, minute, second and millisecond.
constexpr Word RecodeLeaveFieldAsIs = 65535;

// A TDateTime counts days, so these are fractions of one day: 6 * OneHour is 0.25. The 1.0 forces
// floating division; with an integer 1 the results would be 0.
constexpr double OneHour = 1.0 / 24;
constexpr double OneMinute = 1.0 / (24 * 60);
constexpr double OneSecond = 1.0 / (24 * 60 * 60);
constexpr double OneMillisecond = 1.0 / (24 * 60 * 60 * 1000);
// 365.25 averages one leap year in four, and 30.4375 is that divided by 12. Both are averages,
// unlike the calendar counting of MonthsBetween and YearsBetween.
constexpr double ApproxDaysPerMonth = 30.4375;
constexpr double ApproxDaysPerYear = 365.25;

TDateTime DateOf(TDateTime AValue);
TDateTime TimeOf(TDateTime AValue);
TDateTime Today();
TDateTime Yesterday();
TDateTime Tomorrow();
bool IsToday(TDateTime AValue);
bool IsInLeapYear(TDateTime AValue);
bool IsPM(TDateTime AValue);
bool IsValidDate(Word AYear, Word AMonth, Word ADay);
bool IsValidTime(Word AHour, Word AMinute, Word ASecond, Word AMilliSecond);
bool IsValidDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond, Word AMilliSecond);

Word YearOf(TDateTime AValue);
Word MonthOf(TDateTime AValue);
Word DayOf(TDateTime AValue);
Word HourOf(TDateTime AValue);
Word MinuteOf(TDateTime AValue);
Word SecondOf(TDateTime AValue);
Word MilliSecondOf(TDateTime AValue);
Word WeekOf(TDateTime AValue);  // = WeekOfTheYear
Word DayOfTheYear(TDateTime AValue);
Word DayOfTheWeek(TDateTime AValue);  // 1 = Monday .. 7 = Sunday
Word WeekOfTheYear(TDateTime AValue);
// AYear can differ from YearOf around New Year: Friday 2021-01-01 lies in week 53 of 2020. Keep
// the week together with this year, not with the calendar one.
Word WeekOfTheYear(TDateTime AValue, Word& AYear);  // the ISO week-numbering year
Word WeekOfTheMonth(TDateTime AValue);
Word DaysInAMonth(Word AYear, Word AMonth);
Word DaysInAYear(Word AYear);
Word DaysInMonth(TDateTime AValue);
Word DaysInYear(TDateTime AValue);
// A year has 53 weeks when it starts on a Thursday, or is a leap year starting on a Wednesday, as
// 2020 did.
Word WeeksInAYear(Word AYear);  // 52 or 53
Word WeeksInYear(TDateTime AValue);

TDateTime StartOfTheYear(TDateTime AValue);
TDateTime EndOfTheYear(TDateTime AValue);
TDateTime StartOfTheMonth(TDateTime AValue);
TDateTime EndOfTheMonth(TDateTime AValue);  // 23:59:59.999 of the last day
TDateTime StartOfTheWeek(TDateTime AValue);
TDateTime EndOfTheWeek(TDateTime AValue);
TDateTime StartOfTheDay(TDateTime AValue);
TDateTime EndOfTheDay(TDateTime AValue);
TDateTime StartOfAMonth(Word AYear, Word AMonth);
TDateTime EndOfAMonth(Word AYear, Word AMonth);

TDateTime IncYear(TDateTime AValue, Integer ANumberOfYears = 1);
TDateTime IncWeek(TDateTime AValue, Integer ANumberOfWeeks = 1);
TDateTime IncDay(TDateTime AValue, Integer ANumberOfDays = 1);
// The counts from hours down are Int64 because small units run up fast: a 32-bit count of
// milliseconds would end after about 24.8 days.
TDateTime IncHour(TDateTime AValue, Int64 ANumberOfHours = 1);
TDateTime IncMinute(TDateTime AValue, Int64 ANumberOfMinutes = 1);
TDateTime IncSecond(TDateTime AValue, Int64 ANumberOfSeconds = 1);
TDateTime IncMilliSecond(TDateTime AValue, Int64 ANumberOfMilliSeconds = 1);

// Whole units between two moments, regardless of their order. Months and years are calendar ones:
// the largest n with IncMonth(earlier, n) <= later (so Jan 31 to Feb 29 of a leap year is a month).
Int64 MilliSecondsBetween(TDateTime ANow, TDateTime AThen);
Int64 SecondsBetween(TDateTime ANow, TDateTime AThen);
Int64 MinutesBetween(TDateTime ANow, TDateTime AThen);
Int64 HoursBetween(TDateTime ANow, TDateTime AThen);
Integer DaysBetween(TDateTime ANow, TDateTime AThen);
Integer WeeksBetween(TDateTime ANow, TDateTime AThen);
// Jan 31 to Feb 28 of a leap year gives 0, because one month after Jan 31 is Feb 29, which is
// still later.
Integer MonthsBetween(TDateTime ANow, TDateTime AThen);
Integer YearsBetween(TDateTime ANow, TDateTime AThen);
// The result is a double and keeps the part of a day that DaysBetween drops: 36 hours are 1.5 here
// and 1 there.
double DaySpan(TDateTime ANow, TDateTime AThen);

// Equal to the millisecond / on the same calendar day.
bool SameDateTime(TDateTime A, TDateTime B);
bool SameDate(TDateTime A, TDateTime B);
bool SameTime(TDateTime A, TDateTime B);
bool IsSameDay(TDateTime AValue, TDateTime ABasis);
Integer CompareDateTime(TDateTime A, TDateTime B);  // -1 / 0 / 1, equal within a millisecond
Integer CompareDate(TDateTime A, TDateTime B);
Integer CompareTime(TDateTime A, TDateTime B);

TDateTime EncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond, Word AMilliSecond);
bool TryEncodeDateTime(Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond, Word AMilliSecond,
                       TDateTime& AValue);
void DecodeDateTime(TDateTime AValue, Word& AYear, Word& AMonth, Word& ADay, Word& AHour, Word& AMinute, Word& ASecond,
                    Word& AMilliSecond);
// AYear is the week-numbering year, so year 2020, week 53, DayFriday gives 2021-01-01.
TDateTime EncodeDateWeek(Word AYear, Word AWeekOfYear, Word ADayOfWeek = DayMonday);
bool TryEncodeDateWeek(Word AYear, Word AWeekOfYear, TDateTime& AValue, Word ADayOfWeek = DayMonday);
void DecodeDateWeek(TDateTime AValue, Word& AYear, Word& AWeekOfYear, Word& ADayOfWeek);
// The same day number shifts by a date after February: day 60 is Feb 29 in a leap year and Mar 1
// in others.
TDateTime EncodeDateDay(Word AYear, Word ADayOfYear);
void DecodeDateDay(TDateTime AValue, Word& AYear, Word& ADayOfYear);

// Replace single fields; RecodeLeaveFieldAsIs keeps a field. Invalid results raise EConvertError.
TDateTime RecodeDateTime(TDateTime AValue, Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                         Word AMilliSecond);
bool TryRecodeDateTime(TDateTime AValue, Word AYear, Word AMonth, Word ADay, Word AHour, Word AMinute, Word ASecond,
                       Word AMilliSecond, TDateTime& AResult);
TDateTime RecodeYear(TDateTime AValue, Word AYear);
// The day is kept, so moving Jan 31 to month 2 makes an invalid date and raises; it is not clipped
// to the end of February.
TDateTime RecodeMonth(TDateTime AValue, Word AMonth);
TDateTime RecodeDay(TDateTime AValue, Word ADay);
TDateTime RecodeHour(TDateTime AValue, Word AHour);
TDateTime RecodeMinute(TDateTime AValue, Word AMinute);
TDateTime RecodeSecond(TDateTime AValue, Word ASecond);
TDateTime RecodeMilliSecond(TDateTime AValue, Word AMilliSecond);
TDateTime RecodeDate(TDateTime AValue, Word AYear, Word AMonth, Word ADay);
TDateTime RecodeTime(TDateTime AValue, Word AHour, Word AMinute, Word ASecond, Word AMilliSecond);

// Unix time counts seconds from 1970-01-01, so the start of 1970-01-02 is 86400. Being whole
// seconds, it cannot carry the milliseconds of AValue.
Int64 DateTimeToUnix(TDateTime AValue);
TDateTime UnixToDateTime(Int64 AValue);
Int64 DateTimeToMilliseconds(TDateTime AValue);  // since 0001-01-01, the time part counted the platform's way
