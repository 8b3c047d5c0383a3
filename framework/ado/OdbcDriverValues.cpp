// Values, result sets and the parameter-mark conversion of the database layer, and what its connection and
// statements do alike under either driver.
#include <QDate>
#include <QStringDecoder>
#include <QRegularExpression>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "framework/ado/OdbcDriver.h"
#include "framework/ado/OdbcDriverInternal.h"
#include "framework/ado/OdbcTestSeams.h"
#include "framework/rtl/Verification.h"

namespace {
// Holds database values in tagged form, converts them between kinds, and stores whole results
// column by column. A value keeps its content in one integer, double, text or byte field according
// to its kind; dates and times are packed into the integer, and result cells use the same packing.
// Server texts are first tried by strict hand-written readers, and what those decline goes to
// tolerant plain parsers, which also serve as a cross-check when verification is on. The SQL
// scanner at the end rewrites parameter marks, and the connection's one-shot calls run a temporary
// statement. Day zero for conversion to and from TDateTime is 1899-12-30.
const QDate& DateZero() {
  static const QDate d(1899, 12, 30);
  return d;
}

// Quotes the value through AsString, which has a result for each kind and doesn't call back here,
// so building the message cannot recurse.
[[noreturn]] void CannotConvert(const TOdbcValue& V, const char* To) {
  throw EConvertError(QStringLiteral("Cannot convert \"%1\" to %2").arg(V.AsString(), QLatin1String(To)));
}

// Checks upper bounds only. Month 0 and day 0 must pass, because 0000-00-00 is a value the server
// readers produce; the calendar itself is not consulted, so 31 February passes too.
bool ValidParts(const TOdbcDate& D) { return D.Month <= 12 && D.Day <= 31; }
// These limits also keep each part inside its bit field in Pack: 24 fits 5 bits, 61 fits 6 and
// 999999 fits 20. A larger number would be masked there and silently become another time.
bool ValidParts(const TOdbcTime& T) {
  return T.Hour <= 24 && T.Minute <= 59 && T.Second <= 61 && T.Microsecond >= 0 && T.Microsecond <= 999999;
}

String Pad(Integer V, Integer Width) { return QStringLiteral("%1").arg(V, Width, 10, QLatin1Char('0')); }

// The sign is written apart from the padded digits, so year -44 gives "-0044" and the padding
// doesn't count the minus. Widening to Integer before abs keeps -32768 in range.
String DateText(const TOdbcDate& D) {
  return (D.Year < 0 ? QStringLiteral("-") : String()) + Pad(std::abs(Integer(D.Year)), 4) + u'-' + Pad(D.Month, 2) +
         u'-' + Pad(D.Day, 2);
}

String TimeText(const TOdbcTime& T) {
  String s = Pad(T.Hour, 2) + u':' + Pad(T.Minute, 2) + u':' + Pad(T.Second, 2);
  // The fraction is padded to six digits before its trailing zeros go: 1200 microseconds become
  // "001200" and then ".0012". The padding must come first, or 1200 would read as ".12".
  if (T.Microsecond) {
    String f = Pad(T.Microsecond, 6);
    while (f.endsWith(u'0')) f.chop(1);
    s += u'.' + f;
  }
  return s;
}

// std::to_chars without a precision gives the shortest text that reads back as the same double,
// whatever the locale; 64 characters are ample for it.
String DoubleText(double D) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, D);
  return QString::fromLatin1(buf, r.ptr - buf);
}

// ISO text: "yyyy-mm-dd", "hh:mm:ss[.f]" or both separated by a blank or "T".
bool ParseDate(QStringView S, TOdbcDate* D) {
  // Takes one to four year digits and no sign. *D is already filled in when the calendar check
  // below refuses the date, so callers must not use it after false.
  static const QRegularExpression re(QStringLiteral("^(\\d{1,4})-(\\d{1,2})-(\\d{1,2})$"));
  const auto m = re.match(S);
  if (!m.hasMatch()) return false;
  D->Year = SmallInt(m.capturedView(1).toInt());
  D->Month = Byte(m.capturedView(2).toInt());
  D->Day = Byte(m.capturedView(3).toInt());
  // Stricter than ValidParts: QDate refuses 2024-02-30, and also year 0, so the text 0000-00-00 is
  // not accepted here.
  return QDate(D->Year, D->Month, D->Day).isValid();
}

bool ParseTimeStamp(QStringView S, TOdbcTimeStamp* T) {
  S = S.trimmed();
  // A blank is preferred to "T" as the separator. With neither, the text must be a bare date and
  // the time is left at its default.
  const qsizetype sep = S.indexOf(u' ') >= 0 ? S.indexOf(u' ') : S.indexOf(u'T');
  if (sep < 0) {
    T->Time = TOdbcTime();
    return ParseDate(S, &T->Date);
  }
  return ParseDate(S.left(sep), &T->Date) && OdbcPack::ParseTime(S.mid(sep + 1).trimmed(), &T->Time);
}

bool DateToDays(const TOdbcDate& D, Int64* Days) {
  // QDate has no year 0, so 0000-00-00 has no day number and gives false. Negative years count as
  // BC years, as the server readers store them.
  const QDate q(D.Year, D.Month, D.Day);
  if (!q.isValid()) return false;
  *Days = DateZero().daysTo(q);
  return true;
}

// Time of day as a part of 86400 seconds: 06:00:00 gives 0.25, and 24:00:00 gives a full 1.0.
double TimeFraction(const TOdbcTime& T) {
  return (T.Hour * 3600.0 + T.Minute * 60.0 + T.Second + T.Microsecond / 1e6) / 86400.0;
}
}  // namespace

// Reads the pattern, fills *T, then checks ranges, so *T may hold rejected parts when the result
// is false. One hour digit is enough here, while the hand-written reader insists on two.
bool OdbcPack::ParseTime(QStringView S, TOdbcTime* T) {
  static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,9}))?$"));
  const auto m = re.match(S);
  if (!m.hasMatch()) return false;
  T->Hour = Byte(m.capturedView(1).toInt());
  T->Minute = Byte(m.capturedView(2).toInt());
  T->Second = Byte(m.capturedView(3).toInt());
  String frac = m.captured(4);
  // Scales the fraction to microseconds by text: "5" becomes "500000", and "1234567" is cut, not
  // rounded, to "123456". Without a fraction the capture is empty and becomes "000000".
  frac = frac.left(6).leftJustified(6, u'0');
  T->Microsecond = frac.toInt();
  // Hour 24 is accepted only as exactly 24:00:00, the end of the day.
  return ValidParts(*T) && (T->Hour < 24 || (T->Minute == 0 && T->Second == 0 && T->Microsecond == 0));
}

// ---- TOdbcValue ----------------------------------------------------------------------------------------
TOdbcValue TOdbcValue::FromBool(bool V) {
  TOdbcValue r;
  r.FKind = TOdbcKind::Bool;
  r.FInt = V ? 1 : 0;
  return r;
}

TOdbcValue TOdbcValue::FromInt64(Int64 V) {
  TOdbcValue r;
  r.FKind = TOdbcKind::Int64;
  r.FInt = V;
  return r;
}

TOdbcValue TOdbcValue::FromDouble(double V) {
  TOdbcValue r;
  r.FKind = TOdbcKind::Double;
  r.FDouble = V;
  return r;
}

// Keeps the number as text, so no digit is lost to binary rounding. Exponents are refused, and the
// text stays as written apart from outer blanks: "+007.50" keeps its plus sign and zeros. NaN in
// any letter case is stored as "NaN".
TOdbcValue TOdbcValue::FromBcd(const String& Text, Integer Precision, Integer Scale) {
  static const QRegularExpression re(QStringLiteral("^[+-]?(\\d*)(?:\\.(\\d*))?$"));
  const String t = Text.trimmed();
  const auto m = re.match(t);
  const bool isNaN = t.compare(QStringLiteral("NaN"), Qt::CaseInsensitive) == 0;
  // The pattern lets both digit groups be empty, so "", "+" and "." match it; this test refuses
  // them while "5." and ".5" pass.
  if (!isNaN && (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(2) == 0)))
    throw EConvertError(QStringLiteral("\"%1\" is not a valid decimal number").arg(Text));
  TOdbcValue r;
  r.FKind = TOdbcKind::Bcd;
  r.FText = isNaN ? QStringLiteral("NaN") : t;
  // If either size is unusable, both are worked out from the text. "007.50" has the whole part "7"
  // and two decimals, giving precision 3 and scale 2; ".5" gives 1 and 1.
  if (!isNaN && (Precision <= 0 || Scale < 0)) {
    String whole = m.captured(1);
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    Scale = Integer(m.capturedLength(2));
    // The lower bound of 1 covers text such as a lone "5." only in combination with an empty whole
    // part and no decimals; precision therefore does not fall to 0 here.
    Precision = std::max<Integer>(1, Integer(whole.size()) + Scale);
  }
  r.FPrecision = std::max(0, Precision);
  r.FScale = std::max(0, Scale);
  return r;
}

TOdbcValue TOdbcValue::FromString(const String& V) {
  TOdbcValue r;
  r.FKind = TOdbcKind::String;
  r.FText = V;
  return r;
}

TOdbcValue TOdbcValue::FromBytes(const QByteArray& V) {
  TOdbcValue r;
  r.FKind = TOdbcKind::Bytes;
  r.FBytes = V;
  return r;
}

TOdbcValue TOdbcValue::FromDate(const TOdbcDate& V) {
  if (!ValidParts(V)) throw EConvertError(QStringLiteral("Invalid date %1").arg(DateText(V)));
  TOdbcValue r;
  r.FKind = TOdbcKind::Date;
  // The date shares the timestamp layout with a default time beside it, so Unpack serves all three
  // date and time kinds.
  r.FInt = OdbcPack::Pack(TOdbcTimeStamp{V, TOdbcTime()});
  return r;
}

TOdbcValue TOdbcValue::FromTime(const TOdbcTime& V) {
  if (!ValidParts(V)) throw EConvertError(QStringLiteral("Invalid time %1").arg(TimeText(V)));
  TOdbcValue r;
  r.FKind = TOdbcKind::Time;
  r.FInt = OdbcPack::Pack(TOdbcTimeStamp{TOdbcDate(), V});
  return r;
}

TOdbcValue TOdbcValue::FromTimeStamp(const TOdbcTimeStamp& V) {
  if (!ValidParts(V.Date) || !ValidParts(V.Time))
    throw EConvertError(QStringLiteral("Invalid timestamp %1 %2").arg(DateText(V.Date), TimeText(V.Time)));
  TOdbcValue r;
  r.FKind = TOdbcKind::TimeStamp;
  r.FInt = OdbcPack::Pack(V);
  return r;
}

TOdbcValue TOdbcValue::FromDateTime(TDateTime V) {
  const double v = V.Val;
  // Must come before the cast to Int64 below, which is undefined for NaN, infinities and values
  // out of range. Three million days reach roughly 8200 years either side of 1899.
  if (!std::isfinite(v) || std::fabs(v) > 3.0e6)
    throw EConvertError(QStringLiteral("Invalid date and time value %1").arg(DoubleText(v)));
  // The integer part counts days, the fraction is the time of day also for dates before 1899-12-30.
  Int64 day = Int64(std::trunc(v));
  // Takes the distance from the whole day without its sign, so -1.25 is day -1 at 06:00, that is
  // 1899-12-29 06:00. The result is rounded to milliseconds, which absorbs the binary error of the
  // fraction.
  Int64 ms = std::llround(std::fabs(v - double(day)) * 86400000.0);
  if (ms >= 86400000) {
    ms -= 86400000;
    day += v >= 0 ? 1 : -1;
  }
  const QDate d = DateZero().addDays(day);
  if (!d.isValid() || d.year() < -32768 || d.year() > 32767)
    throw EConvertError(QStringLiteral("Invalid date and time value %1").arg(DoubleText(v)));
  TOdbcTimeStamp t;
  t.Date = TOdbcDate{SmallInt(d.year()), Byte(d.month()), Byte(d.day())};
  // Splits the milliseconds by division: 45296789 gives 12 hours, 34 minutes, 56 seconds and 789
  // ms, stored as 789000 microseconds.
  t.Time = TOdbcTime{Byte(ms / 3600000), Byte(ms / 60000 % 60), Byte(ms / 1000 % 60), Integer(ms % 1000 * 1000)};
  return FromTimeStamp(t);
}

// Null counts as false. Text is matched against the listed words without regard to case or outer
// blanks; other text, as well as bytes, dates and times, raises EConvertError.
bool TOdbcValue::AsBool() const {
  switch (FKind) {
    case TOdbcKind::Null:
      return false;
    case TOdbcKind::Bool:
    case TOdbcKind::Int64:
      return FInt != 0;
    case TOdbcKind::Double:
      return FDouble != 0;
    case TOdbcKind::Bcd:
      return AsDouble() != 0;
    case TOdbcKind::String: {
      const String t = FText.trimmed().toLower();
      for (const char* s : {"1", "t", "true", "y", "yes", "on"})
        if (t == QLatin1String(s)) return true;
      for (const char* s : {"0", "f", "false", "n", "no", "off"})
        if (t == QLatin1String(s)) return false;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "a boolean");
}

Int64 TOdbcValue::AsInt64() const {
  switch (FKind) {
    case TOdbcKind::Null:
      return 0;
    case TOdbcKind::Bool:
    case TOdbcKind::Int64:
      return FInt;
    case TOdbcKind::Double:
      // The limit 9.2e18 lies just under 2^63, so llround cannot overflow. Halves round away from
      // zero: 2.5 gives 3 and -2.5 gives -3.
      if (std::isfinite(FDouble) && std::fabs(FDouble) < 9.2e18) return std::llround(FDouble);
      break;
    case TOdbcKind::Bcd:
    case TOdbcKind::String: {
      bool ok = false;
      const String t = FText.trimmed();
      // The exact integer reading comes first, because a double cannot hold each integer above
      // 2^53: "9007199254740993" would lose its last digit. Only text such as "12.5" falls through
      // to the double, giving 13.
      const Int64 i = t.toLongLong(&ok);
      if (ok) return i;
      const double d = t.toDouble(&ok);
      if (ok && std::isfinite(d) && std::fabs(d) < 9.2e18) return std::llround(d);
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "an integer");
}

double TOdbcValue::AsDouble() const {
  switch (FKind) {
    case TOdbcKind::Null:
      return 0;
    case TOdbcKind::Bool:
    case TOdbcKind::Int64:
      return double(FInt);
    case TOdbcKind::Double:
      return FDouble;
    case TOdbcKind::Bcd:
    case TOdbcKind::String: {
      bool ok = false;
      const double d = FText.trimmed().toDouble(&ok);
      if (ok) return d;
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "a floating-point number");
}

// Has a result for each kind and does not raise. Null gives a null string, and bytes give plain
// hex digits without the server's "\x" prefix, so ServerBytes would not accept that text back.
String TOdbcValue::AsString() const {
  switch (FKind) {
    case TOdbcKind::Null:
      return String();
    case TOdbcKind::Bool:
      return FInt ? QStringLiteral("true") : QStringLiteral("false");
    case TOdbcKind::Int64:
      return QString::number(FInt);
    case TOdbcKind::Double:
      return DoubleText(FDouble);
    case TOdbcKind::Bcd:
    case TOdbcKind::String:
      return FText;
    case TOdbcKind::Bytes:
      return QString::fromLatin1(FBytes.toHex());
    case TOdbcKind::Date:
      return DateText(OdbcPack::Unpack(FInt).Date);
    case TOdbcKind::Time:
      return TimeText(OdbcPack::Unpack(FInt).Time);
    case TOdbcKind::TimeStamp: {
      const TOdbcTimeStamp t = OdbcPack::Unpack(FInt);
      return DateText(t.Date) + u' ' + TimeText(t.Time);
    }
  }
  return String();
}

// Text becomes its UTF-8 bytes; it is not read as hex. Numbers, booleans and dates are refused.
QByteArray TOdbcValue::AsBytes() const {
  switch (FKind) {
    case TOdbcKind::Null:
      return QByteArray();
    case TOdbcKind::Bytes:
      return FBytes;
    case TOdbcKind::String:
      return FText.toUtf8();
    default:
      break;
  }
  CannotConvert(*this, "binary data");
}

// Unlike the numeric conversions, null is refused here, so callers test for it first, as SetValue
// does.
TOdbcTimeStamp TOdbcValue::AsTimeStamp() const {
  switch (FKind) {
    case TOdbcKind::Date:
    case TOdbcKind::Time:
    case TOdbcKind::TimeStamp:
      return OdbcPack::Unpack(FInt);
    case TOdbcKind::String: {
      TOdbcTimeStamp t;
      // Text is tried as a date with an optional time, then as a time alone. "10:20:30" fails the
      // first attempt and comes back with a default date.
      if (ParseTimeStamp(FText, &t)) return t;
      TOdbcTime tm;
      if (OdbcPack::ParseTime(QStringView(FText).trimmed(), &tm)) return TOdbcTimeStamp{TOdbcDate(), tm};
      break;
    }
    default:
      break;
  }
  CannotConvert(*this, "a date and time");
}

TOdbcDate TOdbcValue::AsDate() const {
  // Only the Time kind is refused. A text holding just a time still passes through AsTimeStamp and
  // yields its default date.
  if (FKind == TOdbcKind::Time) CannotConvert(*this, "a date");
  return AsTimeStamp().Date;
}

TOdbcTime TOdbcValue::AsTime() const {
  if (FKind == TOdbcKind::Date) CannotConvert(*this, "a time");
  return AsTimeStamp().Time;
}

TDateTime TOdbcValue::AsDateTime() const {
  const TOdbcTimeStamp t = AsTimeStamp();
  // A pure time has no day number, so it must return before the date check below.
  if (FKind == TOdbcKind::Time) return TDateTime(TimeFraction(t.Time));
  Int64 days = 0;
  if (!DateToDays(t.Date, &days)) CannotConvert(*this, "a date and time");
  const double frac = TimeFraction(t.Time);
  // The inverse of FromDateTime: the fraction moves away from zero on negative days. 1899-12-29
  // 06:00 is day -1 with 0.25, giving -1.25; adding would give -0.75, a time on another day.
  return TDateTime(days >= 0 ? double(days) + frac : double(days) - frac);
}

// Kinds must match, so the integer 1 differs from true. Two nulls are equal, unlike in SQL, and
// decimals compare as text, so "1.0" differs from "1.00"; precision and scale play no part. A
// double NaN is not equal even to itself.
bool operator==(const TOdbcValue& A, const TOdbcValue& B) {
  if (A.FKind != B.FKind) return false;
  switch (A.FKind) {
    case TOdbcKind::Null:
      return true;
    case TOdbcKind::Double:
      return A.FDouble == B.FDouble;
    case TOdbcKind::Bcd:
    case TOdbcKind::String:
      return A.FText == B.FText;
    case TOdbcKind::Bytes:
      return A.FBytes == B.FBytes;
    default:
      return A.FInt == B.FInt;
  }
}

// ---- TOdbcResultSet ------------------------------------------------------------------------------------
TOdbcResultSet::TOdbcResultSet(QList<TOdbcColumn> Columns)
    : FColumns(std::move(Columns)), FStores(size_t(FColumns.size())) {}

// Ignores case. When several columns share a name the first one wins; -1 means there is none.
Integer TOdbcResultSet::FindColumn(const String& Name) const {
  for (Integer i = 0; i < ColumnCount(); ++i)
    if (FColumns[i].Name.compare(Name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void TOdbcResultSet::CheckCell(Int64 Row, Integer Col) const {
  if (Row < 0 || Row >= FRowCount || Col < 0 || Col >= ColumnCount())
    throw ERangeError(QStringLiteral("Row %1, column %2 is outside the result (%3 rows, %4 columns)")
                          .arg(Row)
                          .arg(Col)
                          .arg(FRowCount)
                          .arg(ColumnCount()));
}

bool TOdbcResultSet::IsNull(Int64 Row, Integer Col) const {
  CheckCell(Row, Col);
  return FStores[size_t(Col)].Null[size_t(Row)] != 0;
}

// Builds a value straight from a fixed slot without checking the kind. It suits kinds kept wholly
// in that slot, a double being passed as its bit pattern; text, decimals and bytes need their
// content from the chunks.
TOdbcValue TOdbcValue::FromFetched(TOdbcKind Kind, Int64 Fixed) {
  TOdbcValue v;
  v.FKind = Kind;
  if (Kind == TOdbcKind::Double)
    v.FDouble = std::bit_cast<double>(Fixed);
  else
    v.FInt = Fixed;
  return v;
}

TOdbcValue TOdbcResultSet::Value(Int64 Row, Integer Col) const {
  CheckCell(Row, Col);
  const TStore& s = FStores[size_t(Col)];
  const size_t r = size_t(Row);
  TOdbcValue v;
  // A null cell must return before its slot is read, since the slot may still hold the location of
  // an earlier text.
  if (s.Null[r]) return v;
  const TOdbcColumn& c = FColumns[Col];
  v.FKind = c.Kind;
  switch (c.Kind) {
    case TOdbcKind::Null:
      break;
    case TOdbcKind::Double:
      v.FDouble = std::bit_cast<double>(s.Fixed[r]);
      break;
    case TOdbcKind::Bcd:
      // Precision and scale come from the column, not from the cell, so a decimal stored with
      // other sizes takes on the column's when read back.
      v.FPrecision = c.Precision;
      v.FScale = c.Scale;
      [[fallthrough]];
    case TOdbcKind::String:
      v.FText = TextAt(Row, Col).toString();
      break;
    case TOdbcKind::Bytes:
      v.FBytes = BytesAt(Row, Col).toByteArray();
      break;
    default:
      v.FInt = s.Fixed[r];
      break;
  }
  return v;
}

// Direct access without conversion, for integer and boolean columns only. A null reads as 0, so
// use IsNull where the difference matters; DoubleAt works alike.
Int64 TOdbcResultSet::Int64At(Int64 Row, Integer Col) const {
  CheckCell(Row, Col);
  const TOdbcKind k = FColumns[Col].Kind;
  if (k != TOdbcKind::Int64 && k != TOdbcKind::Bool)
    throw EConvertError(QStringLiteral("Column \"%1\" does not hold integers").arg(FColumns[Col].Name));
  const TStore& s = FStores[size_t(Col)];
  return s.Null[size_t(Row)] ? 0 : s.Fixed[size_t(Row)];
}

double TOdbcResultSet::DoubleAt(Int64 Row, Integer Col) const {
  CheckCell(Row, Col);
  if (FColumns[Col].Kind != TOdbcKind::Double)
    throw EConvertError(QStringLiteral("Column \"%1\" does not hold floating-point numbers").arg(FColumns[Col].Name));
  const TStore& s = FStores[size_t(Col)];
  return s.Null[size_t(Row)] ? 0.0 : std::bit_cast<double>(s.Fixed[size_t(Row)]);
}

// Returns a view into the column's chunk, not a copy. Appending rows leaves the chunk in place,
// but ClearRows frees it and SetValue on the same cell may overwrite it.
QStringView TOdbcResultSet::TextAt(Int64 Row, Integer Col) const {
  CheckCell(Row, Col);
  const TOdbcKind k = FColumns[Col].Kind;
  if (k != TOdbcKind::String && k != TOdbcKind::Bcd)
    throw EConvertError(QStringLiteral("Column \"%1\" does not hold text").arg(FColumns[Col].Name));
  const TStore& s = FStores[size_t(Col)];
  const size_t r = size_t(Row);
  // Empty data is stored with location 0 and possibly without a chunk, so Address must not be
  // called for it.
  if (s.Null[r] || s.Length[r] == 0) return QStringView();
  return QStringView(reinterpret_cast<const char16_t*>(Address(s, s.Fixed[r])), s.Length[r]);
}

QByteArrayView TOdbcResultSet::BytesAt(Int64 Row, Integer Col) const {
  CheckCell(Row, Col);
  if (FColumns[Col].Kind != TOdbcKind::Bytes)
    throw EConvertError(QStringLiteral("Column \"%1\" does not hold binary data").arg(FColumns[Col].Name));
  const TStore& s = FStores[size_t(Col)];
  const size_t r = size_t(Row);
  if (s.Null[r] || s.Length[r] == 0) return QByteArrayView();
  return QByteArrayView(Address(s, s.Fixed[r]), s.Length[r]);
}

// The new row is null in each column and is then filled through SetValue. Going through PushNull
// keeps the vectors of all columns equally long, which the cell access relies on.
Int64 TOdbcResultSet::AppendRow() {
  for (Integer c = 0; c < ColumnCount(); ++c) PushNull(c);
  return FRowCount++;
}

// Small values share chunks that grow from 64 KB to 1 MB; a large value gets a chunk of its own. Chunks are
// left uninitialised, so memory is touched only where values are written.
char* TOdbcResultSet::Allocate(TStore& S, size_t Bytes, Int64* Location) {
  constexpr size_t kMinChunk = 64 << 10, kMaxChunk = 1 << 20;
  Bytes = (Bytes + 1) & ~size_t(1);  // keep UTF-16 text aligned
  // Chunks double in size: 64 KB, 128 KB and so on up to 1 MB. A value over half the next size
  // gets its own chunk, so with an empty store anything above 32 KB stands alone.
  const size_t next = std::min(kMaxChunk, std::max(kMinChunk, S.Capacity * 2));
  if (Bytes > next / 2) {
    // The chunk being filled stays current, so small values go on using its free space afterwards.
    // The location is the chunk's index in the upper bits with offset 0.
    S.Chunks.emplace_back(new char[std::max<size_t>(Bytes, 2)]);
    *Location = Int64(S.Chunks.size() - 1) << 40;
    return S.Chunks.back().get();
  }
  // A value is not split over two chunks; when it doesn't fit, the rest of the current chunk stays
  // unused. The new one is surely large enough, as the value is at most half its size.
  if (S.Current < 0 || S.Used + Bytes > S.Capacity) {
    S.Chunks.emplace_back(new char[next]);
    S.Current = Int64(S.Chunks.size() - 1);
    S.Used = 0;
    S.Capacity = next;
  }
  *Location = (S.Current << 40) | Int64(S.Used);
  // A location holds the chunk index above bit 40 and the byte offset below it: chunk 3, offset 10
  // is (3 << 40) | 10. Indexes are stored instead of pointers, and Address must split them the
  // same way.
  char* p = S.Chunks[size_t(S.Current)].get() + S.Used;
  S.Used += Bytes;
  return p;
}

const char* TOdbcResultSet::Address(const TStore& S, Int64 Location) {
  return S.Chunks[size_t(Location >> 40)].get() + (Location & ((Int64(1) << 40) - 1));
}

void TOdbcResultSet::PushNull(Integer Col) {
  TStore& s = FStores[size_t(Col)];
  s.Null.push_back(1);
  s.Fixed.push_back(0);
  // Length exists for variable-size kinds only, so each place that adds, erases or reserves rows
  // has to make the same distinction.
  if (IsVar(FColumns.at(Col).Kind)) s.Length.push_back(0);
}

// For fixed-size kinds only: a text or byte column would miss its Length entry and its rows would
// fall out of step.
void TOdbcResultSet::PushFixed(Integer Col, Int64 V) {
  TStore& s = FStores[size_t(Col)];
  s.Null.push_back(0);
  s.Fixed.push_back(V);
}

// Bytes is the size in memory, Length the count the readers use: UTF-16 units for text, bytes for
// binary data. The text "abc" is pushed with 6 and 3.
void TOdbcResultSet::PushData(Integer Col, const void* P, size_t Bytes, Integer Length) {
  TStore& s = FStores[size_t(Col)];
  Int64 loc = 0;
  if (Bytes) std::memcpy(Allocate(s, Bytes, &loc), P, Bytes);
  s.Null.push_back(0);
  s.Fixed.push_back(loc);
  s.Length.push_back(Length);
}

// A new value no longer than the old one is written over it; a longer one goes to fresh space.
void TOdbcResultSet::StoreData(Int64 Row, Integer Col, const void* P, size_t Bytes, Integer Length) {
  TStore& s = FStores[size_t(Col)];
  const size_t r = size_t(Row);
  // Length counts UTF-16 units in text columns, so it has to be multiplied by 2 there before it is
  // compared with a byte count.
  const size_t unit = FColumns[Col].Kind == TOdbcKind::Bytes ? 1 : sizeof(char16_t);
  if (Bytes) {
    // The space available is judged by the present length, not by what was first allocated: after
    // 10 characters are replaced by 4, a text of 8 goes to fresh space. Space given up this way is
    // not reused before ClearRows.
    if (s.Null[r] || Bytes > size_t(s.Length[r]) * unit) {
      Int64 loc = 0;
      std::memcpy(Allocate(s, Bytes, &loc), P, Bytes);
      s.Fixed[r] = loc;
    } else {
      // memmove tolerates a source that overlaps the cell's own bytes, such as a view obtained
      // from TextAt.
      std::memmove(const_cast<char*>(Address(s, s.Fixed[r])), P, Bytes);
    }
  }
  // Set only now, because the test above needs the old length and the old null flag.
  s.Length[r] = Length;
  s.Null[r] = 0;
}

// The column's kind decides what is stored, and the value is converted to it. A conversion that
// raises does so before the cell is touched, so the old content, or the null, survives.
void TOdbcResultSet::SetValue(Int64 Row, Integer Col, const TOdbcValue& Value) {
  CheckCell(Row, Col);
  TStore& s = FStores[size_t(Col)];
  const size_t r = size_t(Row);
  // Nulls are dealt with first, because the date conversions refuse them. A text cell keeps its
  // old location, which goes unread while the null flag is set.
  if (Value.IsNull()) {
    s.Null[r] = 1;
    if (IsVar(FColumns[Col].Kind)) {
      s.Length[r] = 0;
    } else {
      s.Fixed[r] = 0;
    }
    return;
  }
  switch (FColumns[Col].Kind) {
    case TOdbcKind::Null:
      throw EConvertError(QStringLiteral("Column \"%1\" holds only nulls").arg(FColumns[Col].Name));
    case TOdbcKind::Bool:
      s.Fixed[r] = Value.AsBool() ? 1 : 0;
      break;
    case TOdbcKind::Int64:
      s.Fixed[r] = Value.AsInt64();
      break;
    case TOdbcKind::Double:
      s.Fixed[r] = std::bit_cast<Int64>(Value.AsDouble());
      break;
    case TOdbcKind::Date:
      // A timestamp put into a date column loses its time of day here; the time column below drops
      // the date likewise.
      s.Fixed[r] = OdbcPack::Pack(TOdbcTimeStamp{Value.AsDate(), TOdbcTime()});
      break;
    case TOdbcKind::Time:
      s.Fixed[r] = OdbcPack::Pack(TOdbcTimeStamp{TOdbcDate(), Value.AsTime()});
      break;
    case TOdbcKind::TimeStamp:
      s.Fixed[r] = OdbcPack::Pack(Value.AsTimeStamp());
      break;
    case TOdbcKind::Bcd:
    case TOdbcKind::String: {
      String t = Value.AsString();
      // A value of another kind must first prove to be a decimal number, so text such as "abc"
      // raises instead of landing in the column. A Bcd value has passed that check already.
      if (FColumns[Col].Kind == TOdbcKind::Bcd && Value.Kind() != TOdbcKind::Bcd) t = TOdbcValue::FromBcd(t).AsString();
      StoreData(Row, Col, t.utf16(), size_t(t.size()) * sizeof(char16_t), Integer(t.size()));
      return;
    }
    case TOdbcKind::Bytes: {
      const QByteArray b = Value.AsBytes();
      StoreData(Row, Col, b.constData(), size_t(b.size()), Integer(b.size()));
      return;
    }
  }
  // The null flag is cleared last, after the conversion has succeeded. The text and byte branches
  // return earlier because StoreData clears it itself.
  s.Null[r] = 0;
}

void TOdbcResultSet::DeleteRow(Int64 Row) {
  // A result without columns passes column -1, so the check raises in that case too.
  CheckCell(Row, 0 < ColumnCount() ? 0 : -1);
  for (Integer c = 0; c < ColumnCount(); ++c) {
    TStore& s = FStores[size_t(c)];
    // Later rows move down by one, so row numbers held by a caller shift. The texts themselves
    // stay in their chunks, since only locations are erased.
    s.Null.erase(s.Null.begin() + Row);
    s.Fixed.erase(s.Fixed.begin() + Row);
    if (IsVar(FColumns[c].Kind)) s.Length.erase(s.Length.begin() + Row);
  }
  --FRowCount;
}

void TOdbcResultSet::ClearRows() {
  // Replacing the whole store also frees its chunks, which ends the views handed out by TextAt and
  // BytesAt. The column descriptions remain.
  for (TStore& s : FStores) s = TStore();
  FRowCount = 0;
}

// Reserves the per-row vectors only; the chunks for text and bytes still grow as values arrive.
void TOdbcResultSet::Reserve(Int64 Rows) {
  if (Rows <= 0) return;
  for (Integer c = 0; c < ColumnCount(); ++c) {
    TStore& s = FStores[size_t(c)];
    s.Null.reserve(size_t(Rows));
    s.Fixed.reserve(size_t(Rows));
    if (IsVar(FColumns[c].Kind)) s.Length.reserve(size_t(Rows));
  }
}

// ---- texts of the server's values -----------------------------------------------------------------------
Int64 OdbcPack::PackDateText(QStringView Text) {
  // Reads the year digits first, then checks the rest at fixed offsets from where they stop.
  // "0044-03-15 BC" stops at 4, leaves "BC" as the rest and gives year -44.
  const QStringView t = Text.trimmed();
  qsizetype i = 0;
  Integer year = 0;
  while (i < t.size() && t[i].isDigit() && i < 6) year = year * 10 + t[i++].digitValue();
  // The length test must precede the indexing, as t[i + 5] is the furthest character read. The
  // year limit of 32767 is what the SmallInt field holds, so longer years parse but are refused.
  bool ok = i >= 4 && i + 6 <= t.size() && t[i] == u'-' && t[i + 3] == u'-' && t[i + 1].isDigit() &&
            t[i + 2].isDigit() && t[i + 4].isDigit() && t[i + 5].isDigit() && year <= 32767;
  const QStringView rest = ok ? t.mid(i + 6).trimmed() : QStringView();
  ok = ok && (rest.isEmpty() || rest == u"BC");
  if (!ok) throw EOdbcError(QStringLiteral("The driver sent \"%1\", which is not a date").arg(Text.toString()));
  const Byte month = Byte(t[i + 1].digitValue() * 10 + t[i + 2].digitValue());
  const Byte day = Byte(t[i + 4].digitValue() * 10 + t[i + 5].digitValue());
  // No calendar check is made, as QDate would refuse the 0000-00-00 that has to pass.
  if (month > 12 || day > 31)
    throw EOdbcError(QStringLiteral("The driver sent \"%1\", which is not a date").arg(Text.toString()));
  if (!rest.isEmpty()) year = -year;
  return OdbcPack::Pack(TOdbcTimeStamp{TOdbcDate{SmallInt(year), month, day}, TOdbcTime()});
}

Int64 OdbcPack::PackTimeText(QStringView Text) {
  TOdbcTime t;
  if (!OdbcPack::ParseTime(Text.trimmed(), &t))
    throw EOdbcError(QStringLiteral("The driver sent \"%1\", which is not a time of day").arg(Text.toString()));
  return OdbcPack::Pack(TOdbcTimeStamp{TOdbcDate(), t});
}

namespace {
[[noreturn]] void ServerSentNot(const char* What, const char* P, qsizetype Len) {
  throw EOdbcError(
      QStringLiteral("The server sent \"%1\", which is not %2").arg(String::fromUtf8(P, Len), QLatin1String(What)));
}

// N digits at P as a number; -1 when one of them is not a digit.
inline int DigitsAt(const char* P, int N) {
  // Reads N characters without knowing the text's length, so the caller must have checked that
  // they exist.
  int v = 0;
  for (int i = 0; i < N; ++i) {
    // Characters below '0' wrap round to a huge unsigned number, so the single comparison with 9
    // catches both sides.
    const unsigned d = unsigned(P[i]) - '0';
    if (d > 9) return -1;
    v = v * 10 + int(d);
  }
  return v;
}

// "yyyy-mm-dd" at P (10 characters) into *D, with the bounds PackDateText sets (month up to 12, day up to 31).
bool ReadDateAt(const char* P, TOdbcDate* D) {
  // The caller guarantees ten characters: ReadDate by the exact length, ReadTimeStamp by its
  // minimum of 19.
  if (P[4] != '-' || P[7] != '-') return false;
  const int year = DigitsAt(P, 4), month = DigitsAt(P + 5, 2), day = DigitsAt(P + 8, 2);
  if (year < 0 || month < 0 || day < 0 || month > 12 || day > 31) return false;
  *D = TOdbcDate{SmallInt(year), Byte(month), Byte(day)};
  return true;
}

// "hh:mm:ss[.f...]" (up to six fraction digits) at the start of P..P+Len into *T, with the bounds ParseTime sets;
// the characters read, 0 when there is no such time.
qsizetype ReadTimeAt(const char* P, qsizetype Len, TOdbcTime* T) {
  if (Len < 8 || P[2] != ':' || P[5] != ':') return 0;
  const int hour = DigitsAt(P, 2), minute = DigitsAt(P + 3, 2), second = DigitsAt(P + 6, 2);
  if (hour < 0 || minute < 0 || second < 0) return 0;
  qsizetype i = 8;
  int micro = 0;
  if (i < Len && P[i] == '.') {
    int digits = 0;
    // Stops after six digits. A seventh stays unread, so ReadTime sees fewer characters than the
    // text has and declines; the plain way then cuts the fraction.
    for (++i; i < Len && unsigned(P[i]) - '0' <= 9 && digits < 6; ++i, ++digits) micro = micro * 10 + (P[i] - '0');
    if (digits == 0) return 0;
    // Scales short fractions to microseconds: "5" is read as 5 after one digit and multiplied by
    // ten five times, giving 500000.
    for (int d = digits; d < 6; ++d) micro *= 10;
  }
  if (hour > 24 || minute > 59 || second > 61 || (hour == 24 && (minute || second || micro))) return 0;
  *T = TOdbcTime{Byte(hour), Byte(minute), Byte(second), micro};
  return i;
}
}  // namespace

bool OdbcPack::ReadDate(const char* P, qsizetype Len, Int64* V) {
  TOdbcDate d;
  if (Len != 10 || !ReadDateAt(P, &d)) return false;
  *V = Pack(TOdbcTimeStamp{d, TOdbcTime()});
  return true;
}

bool OdbcPack::ReadTime(const char* P, qsizetype Len, Int64* V) {
  TOdbcTime t;
  // The whole text must be used up, so trailing characters make it decline. The test for length 0
  // is needed because ReadTimeAt returns 0 for failure, which would equal an empty text's length.
  if (ReadTimeAt(P, Len, &t) != Len || Len == 0) return false;
  *V = Pack(TOdbcTimeStamp{TOdbcDate(), t});
  return true;
}

bool OdbcPack::ReadTimeStamp(const char* P, qsizetype Len, Int64* V) {
  TOdbcTimeStamp ts;
  // 19 is ten characters of date, a blank and eight of time. Testing it first makes the fixed
  // reads that follow stay within the text.
  if (Len < 19 || P[10] != ' ' || !ReadDateAt(P, &ts.Date)) return false;
  qsizetype i = ReadTimeAt(P + 11, Len - 11, &ts.Time);
  if (i == 0) return false;
  i += 11;
  // A zone ("+03", "-09:30", "+05:30:15") is dropped.
  if (i < Len) {
    // Anything but a sign after the time, such as " BC" or a seventh fraction digit, is left to
    // the plain way.
    if (P[i] != '+' && P[i] != '-') return false;
    for (++i; i < Len; ++i)
      if (P[i] != ':' && unsigned(P[i]) - '0' > 9) return false;
  }
  *V = Pack(ts);
  return true;
}

namespace {
int HexDigit(char C) {
  if (C >= '0' && C <= '9') return C - '0';
  if (C >= 'a' && C <= 'f') return C - 'a' + 10;
  if (C >= 'A' && C <= 'F') return C - 'A' + 10;
  return -1;
}
}  // namespace

QByteArray OdbcPack::ServerBytes(const char* P, qsizetype Len) {
  // Two characters of prefix plus two per byte make the length even. "\x" alone is valid and gives
  // an empty array.
  if (Len < 2 || P[0] != '\\' || P[1] != 'x' || Len % 2) ServerSentNot("binary data", P, Len);
  QByteArray out((Len - 2) / 2, Qt::Uninitialized);
  for (qsizetype i = 2, o = 0; i < Len; i += 2, ++o) {
    const int hi = HexDigit(P[i]), lo = HexDigit(P[i + 1]);
    if (hi < 0 || lo < 0) ServerSentNot("binary data", P, Len);
    out[o] = char(hi << 4 | lo);
  }
  return out;
}

Int64 OdbcPack::ServerDatePlain(const char* P, qsizetype Len) {
  const std::string_view t(P, size_t(Len));
  // Both infinite dates as the ODBC driver renders them: 0000-00-00.
  if (t == "infinity" || t == "-infinity") return Pack(TOdbcTimeStamp());
  return PackDateText(String::fromLatin1(P, Len));
}

// "yyyy-mm-dd hh:mm:ss[.ffffff][+zz[:zz]][ BC]"; infinities as the ODBC driver renders them.
Int64 OdbcPack::ServerTimeStampPlain(const char* P, qsizetype Len) {
  const std::string_view t(P, size_t(Len));
  if (t == "infinity") return Pack(TOdbcTimeStamp{{9999, 12, 31}, {23, 59, 59, 0}});
  if (t == "-infinity") return Pack(TOdbcTimeStamp{{-9999, 1, 1}, {0, 0, 0, 0}});
  const size_t space = t.find(' ');
  if (space == std::string_view::npos) ServerSentNot("a timestamp", P, Len);
  const bool bc = t.size() > 3 && t.substr(t.size() - 3) == " BC";
  // For "0044-03-15 10:20:30+02 BC" this leaves "10:20:30+02", and the zone cut below reduces it
  // to "10:20:30".
  std::string_view time = t.substr(space + 1, t.size() - space - 1 - (bc ? 3 : 0));
  const size_t zone = time.find_first_of("+-", 1);
  if (zone != std::string_view::npos) time = time.substr(0, zone);
  String date = String::fromLatin1(t.data(), qsizetype(space));
  // The era stands at the end of the whole timestamp, so it is put back behind the date for
  // PackDateText to negate the year.
  if (bc) date += QStringLiteral(" BC");
  TOdbcTimeStamp ts = Unpack(PackDateText(date));
  if (!ParseTime(String::fromLatin1(time.data(), qsizetype(time.size())), &ts.Time))
    ServerSentNot("a timestamp", P, Len);
  return Pack(ts);
}

namespace {
// The hand-read value of P, or the plain one; under the verification switch the plain one is worked out too (a
// text the plain way refuses refused alike) and a difference ends the program.
template <class Fast, class Plain>
Int64 ReadServerValue(const char* What, const char* P, qsizetype Len, Fast&& ReadFast, Plain&& ReadPlain) {
  Int64 v = 0;
  // A hand reader that declines is no error: the plain way alone decides, and raises if the text
  // is invalid.
  if (!ReadFast(P, Len, &v)) return ReadPlain(P, Len);
  if (Verifying()) {
    String plain;
    try {
      const Int64 p = ReadPlain(P, Len);
      if (p == v) return v;
      plain = QString::number(p);
    } catch (const Exception& E) {
      plain = E.Message();
    }
    VerifyFailed(What, QStringLiteral("\"%1\" read as %2, the plain way %3").arg(String::fromUtf8(P, Len)).arg(v).arg(plain));
  }
  return v;
}
}  // namespace

Int64 OdbcPack::ServerDate(const char* P, qsizetype Len) {
  return ReadServerValue("server date", P, Len, ReadDate, ServerDatePlain);
}

Int64 OdbcPack::ServerTime(const char* P, qsizetype Len) {
  return ReadServerValue("server time", P, Len, ReadTime,
                         [](const char* T, qsizetype N) { return PackTimeText(String::fromLatin1(T, N)); });
}

Int64 OdbcPack::ServerTimeStamp(const char* P, qsizetype Len) {
  return ReadServerValue("server timestamp", P, Len, ReadTimeStamp, ServerTimeStampPlain);
}

// UTF-8 text into UTF-16 at Out (room for Len units); the units written. ASCII and two-byte sequences (Cyrillic),
// the common cases, are decoded here; any other text goes through the general decoder.
namespace {
qsizetype Utf8ToUtf16General(const char* P, qsizetype Len, char16_t* Out) {
  // Stateless, so an incomplete sequence at the end is dealt with at once and not kept for a later
  // call. The output fits, as UTF-8 never has fewer bytes than the UTF-16 form has units.
  QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QChar* end = dec.appendToBuffer(reinterpret_cast<QChar*>(Out), QByteArrayView(P, Len));
  return end - reinterpret_cast<QChar*>(Out);
}
}  // namespace

qsizetype OdbcPack::Utf8ToUtf16(const char* P, qsizetype Len, char16_t* Out) {
  const auto* u = reinterpret_cast<const unsigned char*>(P);
  qsizetype o = 0;
  for (qsizetype i = 0; i < Len;) {
    const unsigned c = u[i];
    if (c < 0x80) {
      Out[o++] = char16_t(c);
      ++i;
    } else if (c >= 0xC2 && c < 0xE0 && i + 1 < Len && (u[i + 1] & 0xC0) == 0x80) {
      // Joins five bits of the lead byte with six of the next: D0 96 gives 0x10 << 6 | 0x16 =
      // 0x416. Lead bytes below C2 are excluded above because they would be overlong forms.
      Out[o++] = char16_t(((c & 0x1F) << 6) | (u[i + 1] & 0x3F));
      i += 2;
    } else {
      // Starts over from the beginning of the text and overwrites what was already written to Out,
      // so the result comes from one decoder throughout.
      return Utf8ToUtf16General(P, Len, Out);
    }
  }
  if (Verifying()) {
    // The extra unit keeps the buffer non-empty when Len is 0.
    std::vector<char16_t> plain(size_t(Len) + 1);
    const qsizetype n = Utf8ToUtf16General(P, Len, plain.data());
    if (n != o || std::memcmp(plain.data(), Out, size_t(o) * sizeof(char16_t)) != 0)
      VerifyFailed("text decoding", QStringLiteral("%1, the decoder's %2")
                                        .arg(QStringView(Out, o).toString(), QStringView(plain.data(), n).toString()));
  }
  return o;
}

// ---- parameter marks -------------------------------------------------------------------------------------
namespace {
bool IsIdentChar(QChar C) { return C.isLetterOrNumber() || C == u'_' || C == u'$'; }
}  // namespace

namespace {
// Replaces the parameter marks outside literals, quoted identifiers, comments and casts: ":name" ones when ColonNames
// is set, "?" ones always; each by "?" or, Numbered, by $1, $2 ... in order. *Count: the marks replaced.
String ConvertMarks(const String& SQL, bool ColonNames, bool Numbered, QStringList* Names, Integer* Count) {
  // Walks the text once; each branch either copies a stretch unchanged or replaces a mark, and
  // moves i past it. Marks inside a stretch copied whole are therefore not seen.
  if (Names) Names->clear();
  Integer marks = 0;
  // Counts in both forms, so *Count is right for "?" output too.
  auto mark = [&] { return Numbered ? QStringLiteral("$%1").arg(++marks) : (++marks, QStringLiteral("?")); };
  String out;
  out.reserve(SQL.size());
  const qsizetype n = SQL.size();
  qsizetype i = 0;
  auto copyTo = [&](qsizetype end) {
    // Branches may ask for a position past the end, as with an unclosed literal; the clamp then
    // copies what is left and ends the loop.
    end = std::min(end, n);
    out += QStringView(SQL).mid(i, end - i);
    i = end;
  };
  while (i < n) {
    const QChar c = SQL[i];
    const QChar next = i + 1 < n ? SQL[i + 1] : QChar();
    if (c == u'\'') {
      // E'...' strings take backslash escapes; standard strings only the doubled quote.
      const bool escapes = i > 0 && (SQL[i - 1] == u'E' || SQL[i - 1] == u'e') && (i < 2 || !IsIdentChar(SQL[i - 2]));
      qsizetype j = i + 1;
      while (j < n) {
        // Steps over the escaped character, so in E'it\'s ?' the inner quote does not end the
        // literal and the mark stays text.
        if (escapes && SQL[j] == u'\\') {
          j += 2;
        } else if (SQL[j] == u'\'') {
          if (j + 1 < n && SQL[j + 1] == u'\'') {
            j += 2;
          } else {
            break;
          }
        } else {
          ++j;
        }
      }
      copyTo(j + 1);
    } else if (c == u'"') {
      // A doubled quote needs no case of its own: "a""b" is copied as two adjacent quoted pieces,
      // with the same result.
      qsizetype j = i + 1;
      while (j < n && SQL[j] != u'"') ++j;
      copyTo(j + 1);
    } else if (c == u'-' && next == u'-') {
      qsizetype j = i;
      while (j < n && SQL[j] != u'\n') ++j;
      copyTo(j);
    } else if (c == u'/' && next == u'*') {
      qsizetype j = i + 2;
      int depth = 1;
      while (j < n && depth > 0) {
        if (SQL[j] == u'/' && j + 1 < n && SQL[j + 1] == u'*') {
          ++depth;
          j += 2;
        } else if (SQL[j] == u'*' && j + 1 < n && SQL[j + 1] == u'/') {
          --depth;
          j += 2;
        } else {
          ++j;
        }
      }
      copyTo(j);
    } else if (c == u'$' && (i == 0 || !IsIdentChar(SQL[i - 1]))) {
      // Dollar quoting: $tag$ ... $tag$, the tag empty or an identifier not starting with a digit.
      qsizetype j = i + 1;
      // A digit after the dollar sign is no tag, so an existing "$1" is copied as ordinary text.
      if (j < n && !SQL[j].isDigit())
        while (j < n && (SQL[j].isLetterOrNumber() || SQL[j] == u'_')) ++j;
      if (j < n && SQL[j] == u'$' && !(j > i + 1 && SQL[i + 1].isDigit())) {
        // The tag includes both dollar signs, so "$fn$" is closed only by "$fn$" and a "$$" inside
        // the body is passed over. Without a closing tag the rest is copied as it is.
        const String tag = SQL.mid(i, j - i + 1);
        const qsizetype close = SQL.indexOf(tag, j + 1);
        copyTo(close < 0 ? n : close + tag.size());
      } else {
        copyTo(i + 1);
      }
    } else if (c == u':' && next == u':') {
      // Both colons are copied together; otherwise the second one in "x::text" would start a
      // parameter called "text".
      copyTo(i + 2);
    } else if (ColonNames && c == u':' && (next.isLetter() || next == u'_')) {
      qsizetype j = i + 1;
      while (j < n && (SQL[j].isLetterOrNumber() || SQL[j] == u'_')) ++j;
      // A name is appended at each use, so ":a + :a" gives two entries and the marks $1 and $2;
      // the caller supplies a value for each.
      if (Names) Names->append(SQL.mid(i + 1, j - i - 1));
      out += mark();
      i = j;
    } else if (c == u'?') {
      // The empty name keeps the list in step with the marks: entry k belongs to mark k.
      if (Names) Names->append(String());
      out += mark();
      ++i;
    } else {
      copyTo(i + 1);
    }
  }
  if (Count) *Count = marks;
  return out;
}
}  // namespace

String OdbcConvertParams(const String& SQL, QStringList* Names) { return ConvertMarks(SQL, true, false, Names, nullptr); }

String PqNumberParams(const String& SQL, bool ColonNames, QStringList* Names, Integer* Count) {
  return ConvertMarks(SQL, ColonNames, true, Names, Count);
}

// ---- connection and statements, either driver --------------------------------------------------------------
TOdbcConnection::TOdbcConnection() = default;

TOdbcConnection::~TOdbcConnection() {
  // Closes first, then clears the statements' back pointers, so a statement that outlives the
  // connection does not keep a dangling one.
  Close();
  for (TOdbcStatement* s : FStatements) s->FConnection = nullptr;
}

void TOdbcConnection::CheckOpen(const char* What) const {
  if (!FHandle) throw EOdbcError(QStringLiteral("%1: the connection is closed").arg(QLatin1String(What)));
}

// The statement lives only for this call, so the rows are fetched in full before it is destroyed.
TOdbcResultSet TOdbcConnection::Query(const String& SQL, const QList<TOdbcValue>& Params) {
  TOdbcStatement st(*this);
  st.ExecDirect(SQL, Params);
  return st.FetchAll();
}

Int64 TOdbcConnection::Execute(const String& SQL, const QList<TOdbcValue>& Params) {
  TOdbcStatement st(*this);
  st.ExecDirect(SQL, Params);
  // The count has to be read while the temporary statement still exists.
  return st.RowsAffected();
}

// Null until something assigns it, so code calling through it has to test it first.
void (*OdbcTestSeams::CloseCursor)(const TOdbcStatement&) = nullptr;

