// TDateTime: encoding, decoding, FormatDateTime and parsing.
#include <cmath>

#include "framework/rtl/SysUtils.h"

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date, and back (valid for any year).
Int64 DaysFromCivil(Int64 y, unsigned m, unsigned d) {
  // Years are counted from 1 March, so January and February belong to the previous year and a leap
  // day is the last day of its year. That way no later step needs to test for leap years.
  y -= m <= 2;
  // C++ division truncates toward zero, so negative years are shifted by 399 first to get a floor.
  // This keeps yoe within 0..399 for any y.
  const Int64 era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Days before the month, counted from March: 153 is the length of a 31, 30, 31, 30, 31 run of
  // five months. April gives (153 * 1 + 2) / 5 = 31 and May gives (153 * 2 + 2) / 5 = 61.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // A 400-year era has 146097 days, and 719468 moves the origin from 0000-03-01 to 1970-01-01. For
  // 1970-01-01 itself, y is 1969, era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
  // 719468 = 0.
  return era * 146097 + Int64(doe) - 719468;
}

// Inverse of DaysFromCivil: finds the era, the year in it, the day of that March-based year and
// then the month, undoing the same shifts in reverse order.
void CivilFromDays(Int64 z, Int64& y, unsigned& m, unsigned& d) {
  z += 719468;
  const Int64 era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // The corrections take out the leap days before the division by 365. For doe 1460, the leap day
  // closing the fourth year, (1460 - 1) / 365 gives 3, while a plain 1460 / 365 would already give
  // 4.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = Int64(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  // mp counts from March = 0, so 0..9 become months 3..12 and 10..11 become 1..2. The next line
  // moves those last two into the following calendar year.
  m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
}

// The calendar day (days since 1899-12-30) and the milliseconds into it. Before 1899-12-30 the
// fraction still counts forward from midnight of the day: -1.25 is 1899-12-29 06:00.
bool SplitDateTime(double dt, Int64& day, Integer& ms) {
  if (!std::isfinite(dt)) return false;
  const double ip = std::trunc(dt);
  // This coarse test runs before the cast to Int64, so a huge double is never converted. It leaves
  // one spare day because rounding below can still carry a value into the range; the exact limits
  // are checked on return.
  if (ip < MinDateTimeDays - 1.0 || ip > MaxDateTimeDays + 1.0) return false;
  // Rounding to whole milliseconds hides binary noise in the fraction. For -1.25, ip is -1 and
  // 0.25 * 86400000 gives 21600000 ms, which is 06:00.
  Int64 m = std::llround(std::fabs(dt - ip) * MSecsPerDay);
  day = Int64(ip);
  if (m >= MSecsPerDay) {  // rounding reached the next midnight
    m -= MSecsPerDay;
    day += 1;
  }
  ms = Integer(m);
  return day >= MinDateTimeDays && day <= MaxDateTimeDays;
}

// Bridges the two day counts: add it to a DaysFromCivil result to get a TDateTime day, and
// subtract it before calling CivilFromDays.
constexpr Int64 kUnixEpochDay = UnixDateDelta;  // 1970-01-01 in TDateTime days

}  // namespace

bool IsLeapYear(Word Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

Word MonthDaysOf(bool LeapYear, Word Month) {
  static const Word days[2][12] = {{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
                                   {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31}};
  // The range test must come before the table lookup, since Month - 1 is used as the index.
  if (Month < 1 || Month > 12) return 0;
  return days[LeapYear ? 1 : 0][Month - 1];
}

Word MonthDays(Word Year, Word Month) { return MonthDaysOf(IsLeapYear(Year), Month); }

// Date is written only on success. The month is tested before MonthDays is consulted for the day
// limit, so 29 February passes in 2024 and fails in 2023.
bool TryEncodeDate(Word Year, Word Month, Word Day, TDateTime& Date) {
  if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > MonthDays(Year, Month)) return false;
  Date = TDateTime(double(DaysFromCivil(Year, Month, Day) + kUnixEpochDay));
  return true;
}

TDateTime EncodeDate(Word Year, Word Month, Word Day) {
  TDateTime d;
  if (!TryEncodeDate(Year, Month, Day, d)) throw EConvertError("Invalid argument to date encode");
  return d;
}

// The result tells whether the year is a leap year, not whether decoding worked. An out-of-range
// value also returns false, and callers recognise it by the zeros left in the output fields.
bool DecodeDateFully(TDateTime Date, Word& Year, Word& Month, Word& Day, Word& DOW) {
  Int64 day;
  Integer ms;
  if (!SplitDateTime(Date.Val, day, ms)) {
    Year = Month = Day = DOW = 0;
    return false;
  }
  Int64 y;
  unsigned m, d;
  CivilFromDays(day - kUnixEpochDay, y, m, d);
  Year = Word(y);
  Month = Word(m);
  Day = Word(d);
  // Day 0, 1899-12-30, was a Saturday: (0 + 7 + 6) % 7 + 1 = 7. Adding 7 keeps the sum positive
  // for earlier days, where % yields a negative remainder: day -1 gives 12 % 7 + 1 = 6, Friday.
  DOW = Word(((day % 7) + 7 + 6) % 7 + 1);
  return IsLeapYear(Year);
}

void DecodeDate(TDateTime Date, Word& Year, Word& Month, Word& Day) {
  Word dow;
  DecodeDateFully(Date, Year, Month, Day, dow);
}

bool TryEncodeTime(Word Hour, Word Min, Word Sec, Word MSec, TDateTime& Time) {
  // 24:00:00.000 is accepted as the end of the day and encodes as 1.0, a whole day rather than a
  // fraction. Any other time with hour 24 fails.
  const bool ok = (Hour < HoursPerDay && Min < MinsPerHour && Sec < SecsPerMin && MSec < MSecsPerSec) ||
                  (Hour == 24 && Min == 0 && Sec == 0 && MSec == 0);
  if (!ok) return false;
  Time = TDateTime(double(Hour * 3600000 + Min * 60000 + Sec * 1000 + MSec) / MSecsPerDay);
  return true;
}

TDateTime EncodeTime(Word Hour, Word Min, Word Sec, Word MSec) {
  TDateTime t;
  if (!TryEncodeTime(Hour, Min, Sec, MSec, t)) throw EConvertError("Invalid argument to time encode");
  return t;
}

// Uses the same split as DecodeDateFully, so both agree on rounding: a value within half a
// millisecond of midnight decodes as 00:00 here and as the next day there.
void DecodeTime(TDateTime Time, Word& Hour, Word& Min, Word& Sec, Word& MSec) {
  Int64 day;
  Integer ms;
  if (!SplitDateTime(Time.Val, day, ms)) {
    Hour = Min = Sec = MSec = 0;
    return;
  }
  // For example, 45296789 ms gives 12 hours, 754 % 60 = 34 minutes, 45296 % 60 = 56 seconds and
  // 789 ms.
  Hour = Word(ms / 3600000);
  Min = Word(ms / 60000 % 60);
  Sec = Word(ms / 1000 % 60);
  MSec = Word(ms % 1000);
}

TDateTime ComposeDateTime(TDateTime Date, TDateTime Time) {
  // Only the fraction of Time counts, and its sign is dropped, so a Time that also carries a date
  // can be passed. Day -1 with 0.25 becomes -1.25, which SplitDateTime reads back as 06:00 of day
  // -1.
  const double t = std::fabs(Time.Val - std::trunc(Time.Val));
  if (Date.Val < 0) return TDateTime(std::trunc(Date.Val) - t);
  return TDateTime(std::trunc(Date.Val) + t);
}

// Gives 0 for a value outside the supported date range, since DecodeDateFully clears its outputs.
Word DayOfWeek(TDateTime Date) {
  Word y, m, d, dow;
  DecodeDateFully(Date, y, m, d, dow);
  return dow;
}

TDateTime QDateTimeToDateTime(const QDateTime& DT) {
  if (!DT.isValid()) return TDateTime();
  const QDate d = DT.date();
  const QTime t = DT.time();
  TDateTime date, time;
  // A year that TryEncodeDate refuses gives the same zero value as an invalid QDateTime. The time
  // needs no such test, because a valid QTime lies within the limits TryEncodeTime accepts.
  if (!TryEncodeDate(Word(d.year()), Word(d.month()), Word(d.day()), date)) return TDateTime();
  TryEncodeTime(Word(t.hour()), Word(t.minute()), Word(t.second()), Word(t.msec()), time);
  return ComposeDateTime(date, time);
}

QDateTime DateTimeToQDateTime(TDateTime DT) {
  Int64 day;
  Integer ms;
  // Day and milliseconds come from a single split, so a time that rounds up to midnight moves the
  // date along with it.
  if (!SplitDateTime(DT.Val, day, ms)) return QDateTime();
  Int64 y;
  unsigned m, d;
  CivilFromDays(day - kUnixEpochDay, y, m, d);
  return QDateTime(QDate(int(y), int(m), int(d)), QTime::fromMSecsSinceStartOfDay(ms));
}

TDateTime Now() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }
TDateTime Date() { return TDateTime(std::trunc(Now().Val)); }
// The clock is read once, so the whole part removed belongs to the same instant as the fraction. A
// caller that needs matching date and time should take both from one Now() value, as separate
// calls can fall on either side of midnight.
TDateTime Time() {
  const double n = Now().Val;
  return TDateTime(n - std::trunc(n));
}
TDateTime GetTime() { return Time(); }

void IncAMonth(Word& Year, Word& Month, Word& Day, Integer NumberOfMonths) {
  // Turns year and month into one running month number, so any step, forward or back, is plain
  // addition. January 2024 minus one month is 24287, which gives year 2023 and month 24287 - 2023
  // * 12 + 1 = 12.
  Int64 total = Int64(Year) * 12 + (Month - 1) + NumberOfMonths;
  // Floors the division for negative totals too, which keeps the month computed below within
  // 1..12.
  Int64 y = total >= 0 ? total / 12 : (total - 11) / 12;
  // Clamping stops an extreme step from wrapping in the 16-bit Word and landing on a plausible
  // year. IncMonth then gets an exception from EncodeDate for year 0 or a year above 9999.
  Year = Word(std::clamp<Int64>(y, 0, 65535));
  Month = Word(total - y * 12 + 1);
  const Word md = MonthDays(Year, Month);
  // The day is cut to the length of the new month: 31 January 2024 plus one month is 29 February.
  // The lost days do not return when stepping back.
  if (Day > md) Day = md;
}

TDateTime IncMonth(TDateTime DateTime, Integer NumberOfMonths) {
  Word y, m, d;
  DecodeDate(DateTime, y, m, d);
  // DecodeDate reports an out-of-range value as year 0; it is turned into an exception before any
  // month arithmetic.
  if (y == 0) throw EConvertError("Invalid argument to date encode");
  IncAMonth(y, m, d, NumberOfMonths);
  TDateTime r = EncodeDate(y, m, d);
  // EncodeDate yields midnight, so the time is put back here. ReplaceTime is used instead of
  // addition because the fraction must be subtracted when the new date is before 1899-12-30.
  ReplaceTime(r, DateTime);
  return r;
}

// Keeps the day of DateTime and takes only the fraction of NewTime, ignoring its date. The
// fraction points away from zero, so day -2 with 06:00 becomes -2.25, not -1.75.
void ReplaceTime(TDateTime& DateTime, TDateTime NewTime) {
  const double d = std::trunc(DateTime.Val);
  const double t = std::fabs(NewTime.Val - std::trunc(NewTime.Val));
  DateTime = TDateTime(d >= 0 ? d + t : d - t);
}

void ReplaceDate(TDateTime& DateTime, TDateTime NewDate) {
  // Works on a copy because ReplaceTime overwrites its first argument, while DateTime must still
  // supply the old time.
  TDateTime t = NewDate;
  ReplaceTime(t, DateTime);
  DateTime = t;
}

TTimeStamp DateTimeToTimeStamp(TDateTime DateTime) {
  TTimeStamp ts;
  Int64 day;
  Integer ms;
  // An out-of-range value returns the default stamp with Date 0, which TimeStampToDateTime
  // refuses, so the failure does not turn into a real date.
  if (!SplitDateTime(DateTime.Val, day, ms)) return ts;
  // Day 0 maps to 693594, and the earliest day, -693593, maps to 1, so a valid stamp has a
  // positive Date.
  ts.Date = Integer(DateDelta + day);
  ts.Time = ms;
  return ts;
}

TDateTime TimeStampToDateTime(const TTimeStamp& TimeStamp) {
  if (TimeStamp.Time < 0 || TimeStamp.Time >= MSecsPerDay || TimeStamp.Date <= 0)
    throw EConvertError(QStringLiteral("'%1.%2' is not a valid timestamp").arg(TimeStamp.Date).arg(TimeStamp.Time));
  const double day = double(TimeStamp.Date - DateDelta);
  const double t = double(TimeStamp.Time) / MSecsPerDay;
  // Stamp time counts forward from midnight, while the TDateTime fraction grows away from zero.
  // Date 693593 with 21600000 ms is day -1 at 06:00 and becomes -1.25.
  return TDateTime(day >= 0 ? day + t : day - t);
}

// Date is widened before the multiplication, because the number of milliseconds for present-day
// dates is far beyond 32 bits.
Int64 TimeStampToMSecs(const TTimeStamp& TimeStamp) { return Int64(TimeStamp.Date) * MSecsPerDay + TimeStamp.Time; }

TTimeStamp MSecsToTimeStamp(Int64 MSecs) {
  TTimeStamp ts;
  // Quotient and remainder undo TimeStampToMSecs exactly for non-negative input. A negative count
  // gives a Date of zero or less, which TimeStampToDateTime refuses.
  ts.Date = Integer(MSecs / MSecsPerDay);
  ts.Time = Integer(MSecs % MSecsPerDay);
  return ts;
}

// ---- FormatDateTime ---------------------------------------------------------------------------------------

namespace {

// Expands one date-time into text. The constructor decodes the value once, then Append walks a
// format and adds to Out, calling itself for specifiers that stand for a format from the settings.
// The settings are held by reference and must outlive the object.
class TDateTimeFormatter {
 public:
  TDateTimeFormatter(TDateTime dt, const TFormatSettings& fs) : FS(fs) {
    // The leap-year result is not needed. An out-of-range value leaves the fields at zero, so
    // Append must check M and DOW before using them as name indexes.
    DecodeDateFully(dt, Y, M, D, DOW);
    DecodeTime(dt, H, N, S, Z);
  }

  void Append(const String& fmt, int level) {
    if (level > 2) return;  // formats that name each other must not recurse forever
    // Decided separately for each format string, so a day number in an outer format does not
    // affect the month name in a nested one.
    const bool genitive = HasDayNumber(fmt);
    char16_t lastToken = u' ';
    const qsizetype n = fmt.size();
    qsizetype i = 0;
    while (i < n) {
      const QChar ch = fmt.at(i);
      char16_t token = Upper(ch.unicode());
      const bool letter = token >= u'A' && token <= u'Z';
      if (letter) {
        // An M whose preceding specifier letter is H means minutes. Separators are not letters and
        // leave lastToken alone, so "hh:mm" works. The M is then remembered as N, so in "hh:mm mm"
        // the second "mm" is the month again.
        if (token == u'M' && lastToken == u'H') token = u'N';
        lastToken = token;
      }
      if (token == u'\'' || token == u'"') {
        qsizetype j = fmt.indexOf(ch, i + 1);
        // An unclosed quote makes the rest of the format literal text. The search is for the same
        // quote character, so the other kind may appear inside.
        if (j < 0) j = n;
        Out += QStringView(fmt).mid(i + 1, j - i - 1);
        i = j + 1;
        continue;
      }
      // Handled before run counting, because the am/pm markers are words of different letters
      // rather than repeats of one letter.
      if (token == u'A') {
        i = AppendAmPm(fmt, i);
        continue;
      }
      const int count = letter ? RunLength(fmt, i) : 1;
      // From here on i points past the run: TwelveHourAhead searches from there, and the default
      // branch steps back by count to copy the text.
      i += count;
      switch (token) {
        case u'Y':
          // One or two letters give two digits, so 2024 prints as "24"; three or more give four
          // digits, zero-padded.
          if (count <= 2)
            Num(Y % 100, 2);
          else
            Num(Y, 4);
          break;
        case u'M':
          if (count == 1)
            Num(M, 1);
          else if (count == 2)
            Num(M, 2);
          else if (M >= 1 && M <= 12) {
            if (count == 3)
              Out += FS.ShortMonthNames[M - 1];
            else if (genitive && !FS.LongMonthNamesGenitive[M - 1].isEmpty())
              Out += FS.LongMonthNamesGenitive[M - 1];
            else
              Out += FS.LongMonthNames[M - 1];
          }
          break;
        case u'D':
          if (count <= 2)
            Num(D, count);
          else if (count <= 4) {
            if (DOW >= 1 && DOW <= 7) Out += count == 3 ? FS.ShortDayNames[DOW - 1] : FS.LongDayNames[DOW - 1];
          } else if (count == 5)
            Append(FS.ShortDateFormat, level + 1);
          else
            Append(FS.LongDateFormat, level + 1);
          break;
        case u'H': {
          Word h = H;
          // On the 12-hour clock 0 and 12 both print as 12, and 13 prints as 1.
          if (TwelveHourAhead(fmt, i)) {
            h = h % 12;
            if (h == 0) h = 12;
          }
          Num(h, count >= 2 ? 2 : 1);
          break;
        }
        case u'N':
          Num(N, count >= 2 ? 2 : 1);
          break;
        case u'S':
          Num(S, count >= 2 ? 2 : 1);
          break;
        case u'Z':
          // One or two letters print the milliseconds unpadded, so 7 ms is "7"; only "zzz" gives
          // "007", the form that reads correctly after a decimal point.
          Num(Z, count >= 3 ? 3 : 1);
          break;
        case u'T':
          Append(count == 1 ? FS.ShortTimeFormat : FS.LongTimeFormat, level + 1);
          break;
        case u'C':
          Append(FS.ShortDateFormat, level + 1);
          // The time is left out at exact midnight; a single non-zero millisecond is enough to
          // bring it back.
          if (H || N || S || Z) {
            Out += u' ';
            Append(FS.LongTimeFormat, level + 1);
          }
          break;
        case u'/':
          // "/" and ":" stand for the separators in the settings, and a null separator prints
          // nothing. A format that needs the literal character must quote it.
          if (!FS.DateSeparator.isNull()) Out += FS.DateSeparator;
          break;
        case u':':
          if (!FS.TimeSeparator.isNull()) Out += FS.TimeSeparator;
          break;
        default:
          // Anything that is not a specifier is copied as written, including a whole run of an
          // unknown letter.
          Out += QStringView(fmt).mid(i - count, count);
          break;
      }
    }
  }

  String Out;

 private:
  static char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }

  static int RunLength(const String& fmt, qsizetype i) {
    const char16_t u = Upper(fmt.at(i).unicode());
    int c = 1;
    while (i + c < fmt.size() && Upper(fmt.at(i + c).unicode()) == u) ++c;
    return c;
  }

  static bool StartsAt(const String& fmt, qsizetype i, const char* what) {
    return QStringView(fmt).mid(i).startsWith(QLatin1String(what), Qt::CaseInsensitive);
  }

  // Month names take the genitive form when a day number stands in the same format ("5 января").
  static bool HasDayNumber(const String& fmt) {
    for (qsizetype i = 0; i < fmt.size();) {
      const QChar c = fmt.at(i);
      if (c == u'\'' || c == u'"') {
        const qsizetype j = fmt.indexOf(c, i + 1);
        // An unclosed quote turns the remainder into literal text, so no day number can follow;
        // Append treats it the same way.
        if (j < 0) return false;
        i = j + 1;
        continue;
      }
      if (Upper(c.unicode()) == u'D') {
        const int n = RunLength(fmt, i);
        // Runs of three or more are day names or nested formats, not a day number, so "dddd, MMMM"
        // keeps the plain month name.
        if (n <= 2) return true;
        i += n;
        continue;
      }
      ++i;
    }
    return false;
  }

  // An am/pm marker before the next hour specifier makes the hour a 12-hour one.
  static bool TwelveHourAhead(const String& fmt, qsizetype i) {
    while (i < fmt.size()) {
      const QChar c = fmt.at(i);
      if (c == u'\'' || c == u'"') {
        const qsizetype j = fmt.indexOf(c, i + 1);
        if (j < 0) return false;
        i = j + 1;
        continue;
      }
      const char16_t u = Upper(c.unicode());
      // The search ends at the next hour, so each hour is governed only by a marker between it and
      // the following one. In "hh:nn hh:nn am/pm" only the second hour uses the 12-hour clock.
      if (u == u'H') return false;
      if (u == u'A' && (StartsAt(fmt, i, "am/pm") || StartsAt(fmt, i, "a/p") || StartsAt(fmt, i, "ampm"))) return true;
      ++i;
    }
    return false;
  }

  // Writes the marker found at i and returns the index just past it. The half of the day comes
  // from the 24-hour H, regardless of how the hour itself is printed.
  qsizetype AppendAmPm(const String& fmt, qsizetype i) {
    const bool pm = H >= 12;
    if (StartsAt(fmt, i, "am/pm")) {
      Out += QStringView(fmt).mid(pm ? i + 3 : i, 2);  // the marker keeps the case it is written in
      return i + 5;
    }
    if (StartsAt(fmt, i, "a/p")) {
      Out += fmt.at(pm ? i + 2 : i);
      return i + 3;
    }
    if (StartsAt(fmt, i, "ampm")) {
      // Unlike the two forms above, this one takes its text from the settings, so it prints
      // nothing if those strings are empty.
      Out += pm ? FS.TimePMString : FS.TimeAMString;
      return i + 4;
    }
    // An "a" that starts no marker is ordinary text.
    Out += fmt.at(i);
    return i + 1;
  }

  // Pads with zeros on the left but never shortens, so year 24 at width 4 becomes "0024" and a
  // number longer than width is printed whole.
  void Num(unsigned v, int width) {
    String s = QString::number(v);
    if (s.size() < width) s.prepend(String(width - s.size(), u'0'));
    Out += s;
  }

  const TFormatSettings& FS;
  Word Y = 0, M = 0, D = 0, DOW = 0, H = 0, N = 0, S = 0, Z = 0;
};

}  // namespace

String FormatDateTime(const String& Format, TDateTime DateTime, const TFormatSettings& AFormatSettings) {
  TDateTimeFormatter f(DateTime, AFormatSettings);
  // An empty format means the general one, "C": short date, then the long time unless it is
  // midnight.
  f.Append(Format.isEmpty() ? QStringLiteral("C") : Format, 0);
  return f.Out;
}

String FormatDateTime(const String& Format, TDateTime DateTime) {
  return FormatDateTime(Format, DateTime, FormatSettings);
}

void DateTimeToString(String& Result, const String& Format, TDateTime DateTime,
                      const TFormatSettings& AFormatSettings) {
  Result = FormatDateTime(Format, DateTime, AFormatSettings);
}

void DateTimeToString(String& Result, const String& Format, TDateTime DateTime) {
  Result = FormatDateTime(Format, DateTime, FormatSettings);
}

String DateToStr(TDateTime Date, const TFormatSettings& AFormatSettings) {
  // A run of five "d" makes the formatter expand ShortDateFormat; likewise "tt" below selects
  // LongTimeFormat.
  return FormatDateTime(QStringLiteral("ddddd"), Date, AFormatSettings);
}
String DateToStr(TDateTime Date) { return DateToStr(Date, FormatSettings); }
String TimeToStr(TDateTime Time, const TFormatSettings& AFormatSettings) {
  return FormatDateTime(QStringLiteral("tt"), Time, AFormatSettings);
}
String TimeToStr(TDateTime Time) { return TimeToStr(Time, FormatSettings); }
String DateTimeToStr(TDateTime DateTime, const TFormatSettings& AFormatSettings) {
  return FormatDateTime(QStringLiteral("c"), DateTime, AFormatSettings);
}
String DateTimeToStr(TDateTime DateTime) { return DateTimeToStr(DateTime, FormatSettings); }

// ---- parsing ------------------------------------------------------------------------------------------------

namespace {

enum TDateOrder { doMDY, doDMY, doYMD };

// The first date letter outside quotes decides the order: "dd.MM.yyyy" gives doDMY. Later letters
// are not examined, and a format without such a letter falls back to doMDY.
TDateOrder GetDateOrder(const String& fmt) {
  for (qsizetype i = 0; i < fmt.size(); ++i) {
    const QChar c = fmt.at(i);
    if (c == u'\'' || c == u'"') {
      const qsizetype j = fmt.indexOf(c, i + 1);
      if (j < 0) break;
      // Stops on the closing quote; the loop's own increment steps over it.
      i = j;
      continue;
    }
    switch (c.toUpper().unicode()) {
      case u'Y':
      case u'E':
        return doYMD;
      case u'M':
        return doMDY;
      case u'D':
        return doDMY;
      default:
        break;
    }
  }
  return doMDY;
}

// Cursor over the input text. The small readers skip blanks and move Pos past what they match, and
// Date and Time are built from them. A failed Date or Time does not restore Pos, so another
// attempt needs a new scanner. Both references must outlive the object.
class TDateScanner {
 public:
  TDateScanner(const String& s, const TFormatSettings& fs) : S(s), FS(fs) {}

  void Blanks() {
    while (Pos < S.size() && S.at(Pos) == u' ') ++Pos;
  }
  bool AtEnd() {
    Blanks();
    return Pos >= S.size();
  }

  bool Number(Word& value, int& length) {
    Blanks();
    length = 0;
    unsigned v = 0;
    while (Pos < S.size() && S.at(Pos).unicode() >= u'0' && S.at(Pos).unicode() <= u'9') {
      // Reading stops with failure at the fifth digit, so the value is at most 9999 and fits in a
      // Word. The digit count is returned because Date and Time treat "24" and "0024", or "5" and
      // "005", differently.
      if (++length > 4) return false;
      v = v * 10 + (S.at(Pos).unicode() - u'0');
      ++Pos;
    }
    value = Word(v);
    return length > 0;
  }

  bool Char(QChar c) {
    Blanks();
    if (Pos < S.size() && S.at(Pos) == c) {
      ++Pos;
      return true;
    }
    return false;
  }

  bool Text(const String& t) {
    // An empty text would match at any position, so with empty AM/PM strings in the settings
    // "15:30" would count as a morning time and be refused.
    if (t.isEmpty()) return false;
    Blanks();
    if (QStringView(S).mid(Pos).startsWith(t, Qt::CaseInsensitive)) {
      Pos += t.size();
      return true;
    }
    return false;
  }

  bool Date(TDateTime& value) {
    const TDateOrder order = GetDateOrder(FS.ShortDateFormat);
    Word n1, n2, n3, y, m, d;
    int l1, l2, l3;
    // The checks run left to right and each consumes input, so their order is the grammar: number,
    // separator, number.
    if (!(Number(n1, l1) && Char(FS.DateSeparator) && Number(n2, l2))) return false;
    if (Char(FS.DateSeparator)) {
      if (!Number(n3, l3)) return false;
      int ylen;
      switch (order) {
        case doMDY:
          y = n3, ylen = l3, m = n1, d = n2;
          break;
        case doDMY:
          y = n3, ylen = l3, m = n2, d = n1;
          break;
        default:
          y = n1, ylen = l1, m = n2, d = n3;
          break;
      }
      // The number of digits typed matters, not the value: "24" is placed in a century, while
      // "0024" stays year 24.
      if (ylen <= 2) y = ExpandYear(y);
    } else {
      Word cm, cd;
      // A date without a year gets the current one. For doYMD the two numbers are then read as
      // month and day, the same as for doMDY.
      DecodeDate(Now(), y, cm, cd);
      if (order == doDMY)
        d = n1, m = n2;
      else
        m = n1, d = n2;
    }
    return TryEncodeDate(y, m, d, value);
  }

  bool Time(TDateTime& value) {
    // -1 means no marker was seen. A marker may stand before or after the time; the one after is
    // looked for only when there was none before.
    int baseHour = -1;
    if (Text(FS.TimeAMString) || Text(QStringLiteral("AM")))
      baseHour = 0;
    else if (Text(FS.TimePMString) || Text(QStringLiteral("PM")))
      baseHour = 12;
    Word hour, min = 0, sec = 0, msec = 0;
    int len;
    if (!Number(hour, len)) return false;
    // Minutes and seconds are optional, so "9" alone is 09:00, but a separator must be followed by
    // a number.
    if (Char(FS.TimeSeparator)) {
      if (!Number(min, len)) return false;
      if (Char(FS.TimeSeparator)) {
        if (!Number(sec, len)) return false;
        if (Char(FS.DecimalSeparator) || Char(u'.')) {
          // Digits after the seconds are a fraction: ",5" is half a second.
          if (!Number(msec, len)) return false;
          // Scales the digits to milliseconds by their count: "5" is 500, "05" is 50, and "1234"
          // rounds to 123. Four digits from 9995 up round to 1000 and are refused below.
          if (len == 1) msec *= 100;
          if (len == 2) msec *= 10;
          if (len == 4) msec = Word((msec + 5) / 10);
          if (msec >= 1000) return false;
        }
      }
    }
    if (baseHour < 0) {
      if (Text(FS.TimeAMString) || Text(QStringLiteral("AM")))
        baseHour = 0;
      else if (Text(FS.TimePMString) || Text(QStringLiteral("PM")))
        baseHour = 12;
    }
    if (baseHour >= 0) {
      // With a marker the hour must be 1..12. Twelve becomes 0 before the base is added, so 12 AM
      // is 00, 12 PM is 12 and 3 PM is 15.
      if (hour == 0 || hour > 12) return false;
      if (hour == 12) hour = 0;
      hour += Word(baseHour);
    }
    return TryEncodeTime(hour, min, sec, msec, value);
  }

  // Places a two-digit year in the hundred years starting at the current year minus the window. In
  // 2024 with window 50, base is 1974: 80 gives 1980, while 30 gives 1930, which is below base and
  // becomes 2030. A window of 0 uses the current century.
  Word ExpandYear(Word y) const {
    Word cy, cm, cd;
    DecodeDate(Now(), cy, cm, cd);
    const int window = FS.TwoDigitYearCenturyWindow;
    const int base = int(cy) - window;
    int year = y + base / 100 * 100;
    if (window > 0 && year < base) year += 100;
    return Word(std::max(year, 0));
  }

 private:
  const String& S;
  const TFormatSettings& FS;
  qsizetype Pos = 0;
};

}  // namespace

bool TryStrToDate(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings) {
  TDateScanner sc(S, AFormatSettings);
  TDateTime d;
  // AtEnd allows trailing blanks but refuses other leftover text. Value is assigned only after
  // both checks, so a failed call leaves it unchanged.
  if (!sc.Date(d) || !sc.AtEnd()) return false;
  Value = d;
  return true;
}

bool TryStrToTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings) {
  TDateScanner sc(S, AFormatSettings);
  TDateTime t;
  if (!sc.Time(t) || !sc.AtEnd()) return false;
  Value = t;
  return true;
}

bool TryStrToDateTime(const String& S, TDateTime& Value, const TFormatSettings& AFormatSettings) {
  TDateScanner sc(S, AFormatSettings);
  TDateTime d, t;
  if (sc.Date(d)) {
    if (sc.AtEnd()) {
      Value = d;
      return true;
    }
    // Once a date has been read, the rest must be a complete time; otherwise the text fails as a
    // whole and is not retried as a time alone.
    if (sc.Time(t) && sc.AtEnd()) {
      Value = ComposeDateTime(d, t);
      return true;
    }
    return false;
  }
  // Starts again with a new scanner because the failed Date has already moved its position. With
  // "." as date separator, "12:30" fails as a date after the 12 and is then read from the
  // beginning as a time.
  return TryStrToTime(S, Value, AFormatSettings);
}

bool TryStrToDate(const String& S, TDateTime& Value) { return TryStrToDate(S, Value, FormatSettings); }
bool TryStrToTime(const String& S, TDateTime& Value) { return TryStrToTime(S, Value, FormatSettings); }
bool TryStrToDateTime(const String& S, TDateTime& Value) { return TryStrToDateTime(S, Value, FormatSettings); }

TDateTime StrToDate(const String& S, const TFormatSettings& AFormatSettings) {
  TDateTime v;
  if (!TryStrToDate(S, v, AFormatSettings)) throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(S));
  return v;
}
TDateTime StrToTime(const String& S, const TFormatSettings& AFormatSettings) {
  TDateTime v;
  if (!TryStrToTime(S, v, AFormatSettings)) throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(S));
  return v;
}
TDateTime StrToDateTime(const String& S, const TFormatSettings& AFormatSettings) {
  TDateTime v;
  if (!TryStrToDateTime(S, v, AFormatSettings))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(S));
  return v;
}
TDateTime StrToDate(const String& S) { return StrToDate(S, FormatSettings); }
TDateTime StrToTime(const String& S) { return StrToTime(S, FormatSettings); }
TDateTime StrToDateTime(const String& S) { return StrToDateTime(S, FormatSettings); }

TDateTime StrToDateDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings) {
  TDateTime v;
  // Parses into a local, so Default is returned whole when the text is refused, and no exception
  // is raised for bad text.
  return TryStrToDate(S, v, AFormatSettings) ? v : Default;
}
TDateTime StrToTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings) {
  TDateTime v;
  return TryStrToTime(S, v, AFormatSettings) ? v : Default;
}
TDateTime StrToDateTimeDef(const String& S, TDateTime Default, const TFormatSettings& AFormatSettings) {
  TDateTime v;
  return TryStrToDateTime(S, v, AFormatSettings) ? v : Default;
}
TDateTime StrToDateDef(const String& S, TDateTime Default) { return StrToDateDef(S, Default, FormatSettings); }
TDateTime StrToTimeDef(const String& S, TDateTime Default) { return StrToTimeDef(S, Default, FormatSettings); }
TDateTime StrToDateTimeDef(const String& S, TDateTime Default) { return StrToDateTimeDef(S, Default, FormatSettings); }
