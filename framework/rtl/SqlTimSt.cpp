// SQL timestamps and their custom Variant types.
#include "framework/rtl/SqlTimSt.h"

#include <QRegularExpression>
#include <cmath>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/VariantsImpl.h"

using namespace variants_detail;

// A const object at namespace scope would be private to this unit; the extern declaration in the
// header is what lets other units link to it.
const TSQLTimeStamp NullSQLTimeStamp{};

namespace {

[[noreturn]] void InvalidStamp() { throw EConvertError("Invalid SQL date/time values"); }

// Month 0 and day 0 occur in no real date, so the all-zero stamp can stand for "no value" without
// hiding one. A zero date with a time, such as 10:00, is not a zero stamp and fails
// CheckSqlTimeStamp.
bool IsZeroStamp(const TSQLTimeStamp& T) { return T == TSQLTimeStamp{}; }

// Drops the offset without shifting the clock: 10:30 +05:30 becomes plain 10:30.
TSQLTimeStamp BaseOf(const TSQLTimeStampOffset& T) {
  return TSQLTimeStamp{T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second, T.Fractions};
}

// Hour and minute must agree in sign, because the offset is their sum: -03:30 is (-3, -30), while
// (-3, 30) is refused. Hour 0 goes with either sign, so -00:30 is (0, -30).
void CheckOffset(Integer Hour, Integer Minute) {
  if (Hour < -14 || Hour > 14 || Minute < -59 || Minute > 59 || (Hour > 0 && Minute < 0) || (Hour < 0 && Minute > 0))
    InvalidStamp();
}

// Milliseconds since 1899-12-30 of a valid stamp, exact.
Int64 StampMSecs(const TSQLTimeStamp& T) {
  // CheckSqlTimeStamp lets the zero stamp through, so it has to leave here before EncodeDate is
  // given month 0. It counts the same as 1899-12-30 00:00.
  if (IsZeroStamp(T)) return 0;
  CheckSqlTimeStamp(T);
  Int64 days = Int64(EncodeDate(Word(T.Year), T.Month, T.Day).Val);
  // Integer arithmetic throughout, so no rounding of a day fraction can make equal stamps differ.
  // 1899-12-31 01:00:00.500 gives 86400000 + 3600000 + 500 = 90000500. The time is added forwards
  // before the base day as well: 1899-12-29 06:00 gives -86400000 + 21600000 = -64800000.
  return days * MSecsPerDay + ((Int64(T.Hour) * 60 + T.Minute) * 60 + T.Second) * 1000 + T.Fractions;
}

}  // namespace

// ---- plain stamps -------------------------------------------------------------------------------------------

void CheckSqlTimeStamp(const TSQLTimeStamp& T) {
  if (IsZeroStamp(T)) return;
  // The order matters: MonthDays is reached only once year and month are known to be in range. The
  // unsigned fields need just an upper bound.
  if (T.Year < 1 || T.Year > 9999 || T.Month < 1 || T.Month > 12 || T.Day < 1 ||
      T.Day > MonthDays(Word(T.Year), T.Month) || T.Hour > 23 || T.Minute > 59 || T.Second > 59 || T.Fractions > 999)
    InvalidStamp();
}

TDateTime SQLTimeStampToDateTime(const TSQLTimeStamp& DateTime) {
  if (IsZeroStamp(DateTime)) return TDateTime(0);
  CheckSqlTimeStamp(DateTime);
  return ComposeDateTime(EncodeDate(Word(DateTime.Year), DateTime.Month, DateTime.Day),
                         EncodeTime(DateTime.Hour, DateTime.Minute, DateTime.Second, Word(DateTime.Fractions)));
}

TSQLTimeStamp DateTimeToSQLTimeStamp(TDateTime DateTime) {
  // The isfinite test comes first because comparisons with NaN are false and would let it pass.
  // The upper bound is the day after the last one, exclusive, so that any time of day on the last
  // day is accepted.
  if (!std::isfinite(DateTime.Val) || DateTime.Val < MinDateTimeDays || DateTime.Val >= double(MaxDateTimeDays) + 1)
    InvalidStamp();
  TSQLTimeStamp t;
  Word y, mo, d, h, mi, s, ms;
  DecodeDate(DateTime, y, mo, d);
  DecodeTime(DateTime, h, mi, s, ms);
  t.Year = SmallInt(y);
  t.Month = mo;
  t.Day = d;
  t.Hour = h;
  t.Minute = mi;
  t.Second = s;
  t.Fractions = ms;
  return t;
}

String SQLTimeStampToStr(const String& Format, const TSQLTimeStamp& DateTime, const TFormatSettings& AFormatSettings) {
  return FormatDateTime(Format.isEmpty() ? QStringLiteral("c") : Format, SQLTimeStampToDateTime(DateTime),
                        AFormatSettings);
}

String SQLTimeStampToStr(const String& Format, const TSQLTimeStamp& DateTime) {
  return SQLTimeStampToStr(Format, DateTime, FormatSettings);
}

// TimeStamp is written only after the text has been read, so a false result leaves the caller's
// value as it was.
bool TryStrToSQLTimeStamp(const String& S, TSQLTimeStamp& TimeStamp) {
  TDateTime dt;
  if (!TryStrToDateTime(S, dt)) return false;
  TimeStamp = DateTimeToSQLTimeStamp(dt);
  return true;
}

TSQLTimeStamp StrToSQLTimeStamp(const String& S) { return DateTimeToSQLTimeStamp(StrToDateTime(S)); }

// ---- stamps with an offset ------------------------------------------------------------------------------------

TSQLTimeStamp SQLTimeStampOffsetToSQLTimeStamp(const TSQLTimeStampOffset& DateTime) { return BaseOf(DateTime); }

// Only the offset is checked here; the date and time fields are copied as they are and get their
// check in Make when a Variant is built.
TSQLTimeStampOffset SQLTimeStampToSQLTimeStampOffset(const TSQLTimeStamp& DateTime, Integer TZOffsetHour,
                                                     Integer TZOffsetMinute) {
  CheckOffset(TZOffsetHour, TZOffsetMinute);
  return TSQLTimeStampOffset{DateTime.Year,      DateTime.Month,         DateTime.Day,
                             DateTime.Hour,      DateTime.Minute,        DateTime.Second,
                             DateTime.Fractions, SmallInt(TZOffsetHour), SmallInt(TZOffsetMinute)};
}

TDateTime SQLTimeStampOffsetToDateTime(const TSQLTimeStampOffset& DateTime) {
  return SQLTimeStampToDateTime(BaseOf(DateTime));
}

TSQLTimeStampOffset DateTimeToSQLTimeStampOffset(TDateTime DateTime, Integer TZOffsetHour, Integer TZOffsetMinute) {
  return SQLTimeStampToSQLTimeStampOffset(DateTimeToSQLTimeStamp(DateTime), TZOffsetHour, TZOffsetMinute);
}

String SQLTimeStampOffsetToStr(const String& Format, const TSQLTimeStampOffset& DateTime) {
  // The sign is taken from both parts and printed once, ahead of their absolute values; judging by
  // the hour alone would print (0, -30) as +00:30.
  bool neg = DateTime.TimeZoneHour < 0 || DateTime.TimeZoneMinute < 0;
  return SQLTimeStampToStr(Format, BaseOf(DateTime)) + QStringLiteral(" %1%2:%3")
                                                           .arg(QChar(neg ? u'-' : u'+'))
                                                           .arg(std::abs(DateTime.TimeZoneHour), 2, 10, QChar(u'0'))
                                                           .arg(std::abs(DateTime.TimeZoneMinute), 2, 10, QChar(u'0'));
}

bool TryStrToSQLTimeStampOffset(const String& S, TSQLTimeStampOffset& TimeStamp) {
  // Splits "05.03.2024 10:30 +05:30" into "05.03.2024 10:30", "+", "05" and "30". The colon is
  // required, so the "-05" ending a date like 2024-03-05 is not taken for a zone.
  static const QRegularExpression zone(QStringLiteral("^(.*\\S)\\s*([+-])(\\d{1,2}):(\\d{2})\\s*$"));
  String text = S;
  Integer h = 0, m = 0;
  QRegularExpressionMatch match = zone.match(S);
  if (match.hasMatch()) {
    TDateTime probe;
    // The zone is split off only if the text before it reads as a date by itself; otherwise the
    // whole text is tried below with a zero offset.
    if (TryStrToDateTime(match.captured(1), probe)) {
      text = match.captured(1);
      Integer sign = match.captured(2) == u'-' ? -1 : 1;
      // The sign goes to both parts, as CheckOffset demands: "-03:30" gives h = -3 and m = -30.
      h = sign * match.captured(3).toInt();
      m = sign * match.captured(4).toInt();
    }
  }
  TSQLTimeStamp base;
  if (!TryStrToSQLTimeStamp(text, base)) return false;
  // The pattern admits offsets such as +15:00 or +05:75, which CheckOffset refuses by throwing; a
  // Try function has to report that as false.
  try {
    TimeStamp = SQLTimeStampToSQLTimeStampOffset(base, h, m);
  } catch (const EConvertError&) {
    return false;
  }
  return true;
}

TSQLTimeStampOffset StrToSQLTimeStampOffset(const String& S) {
  TSQLTimeStampOffset t;
  if (!TryStrToSQLTimeStampOffset(S, t))
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(S));
  return t;
}

// ---- Variant types --------------------------------------------------------------------------------------------

namespace {

class TSQLTimeStampData : public TCustomVarData {
 public:
  explicit TSQLTimeStampData(const TSQLTimeStampOffset& T) : Stamp(T) {}
  TSQLTimeStampOffset Stamp;  // the plain type keeps a zero offset
};

// The cast is unchecked, so V must already be known to hold one of the two stamp types. Both store
// the same data class, so one accessor serves them.
const TSQLTimeStampOffset& StampOf(const Variant& V) {
  return static_cast<const TSQLTimeStampData*>(V.CustomData())->Stamp;
}

// Both types share one implementation; Offset tells the zone-aware one.
class TSQLTimeStampVariantType : public TCustomVariantType {
 public:
  TSQLTimeStampVariantType(TVarType Code, const char* Name, bool Offset)
      : TCustomVariantType(Code, Name), FOffset(Offset) {}

  // Values of both types are built here, so a stored stamp has passed the field and offset checks,
  // and a plain one has a zero offset, which lets UtcMSecs treat the two alike.
  Variant Make(const TSQLTimeStampOffset& T) const {
    TSQLTimeStampOffset t = T;
    if (!FOffset) t.TimeZoneHour = t.TimeZoneMinute = 0;
    CheckSqlTimeStamp(BaseOf(t));
    CheckOffset(t.TimeZoneHour, t.TimeZoneMinute);
    return Variant::CreateCustom(VarType(), std::make_shared<TSQLTimeStampData>(t));
  }

  // Any operand as a stamp with its offset.
  TSQLTimeStampOffset StampFrom(const Variant& V) const {
    TVarType t = V.VarType();
    // Must precede the general custom-type branch, which goes through varDate and would lose the
    // offset.
    if (t == VarSQLTimeStamp() || t == VarSQLTimeStampOffset()) return StampOf(V);
    if (IsStrType(t)) {
      TSQLTimeStampOffset s;
      TSQLTimeStamp b;
      if (FOffset && TryStrToSQLTimeStampOffset(V.RawString(), s)) return s;
      if (!FOffset && TryStrToSQLTimeStamp(V.RawString(), b)) return SQLTimeStampToSQLTimeStampOffset(b);
      VarCastError(t, VarType());
    }
    if (t == varEmpty) return TSQLTimeStampOffset{};
    if (V.IsArray()) VarCastError(t, VarType());
    // A foreign custom type is first turned into a date, and the second pass then ends at the
    // ToDate line below.
    if (const TCustomVariantType* h = FindCustomVariantType(t)) return StampFrom(h->CastTo(V, varDate));
    return DateTimeToSQLTimeStampOffset(TDateTime(ToDate(V, VarType())));
  }

  Variant Cast(const Variant& Source) const override {
    if (Source.VarType() == VarType()) return Source;
    return Make(StampFrom(Source));
  }

  Variant CastTo(const Variant& Source, TVarType AVarType) const override {
    const TSQLTimeStampOffset& s = StampOf(Source);
    if (IsStrType(AVarType))
      return Variant::FromString(
          FOffset ? SQLTimeStampOffsetToStr(String(), s) : SQLTimeStampToStr(String(), BaseOf(s)), AVarType);
    // Targets other than text go through a date, so a number receives the day count; the offset is
    // lost on the way.
    Variant date(SQLTimeStampToDateTime(BaseOf(s)));
    return AVarType == varDate ? date : VarAsType(date, AVarType);
  }

  Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const override {
    bool l = IsStamp(Left), r = IsStamp(Right);
    // Two stamps subtract as instants and give days: 12:00 +00:00 minus 10:30 +05:30 (05:00 UTC)
    // is 7 hours, about 0.29.
    if (Op == opSubtract && l && r) {
      TSQLTimeStampOffset a = StampFrom(Left), b = StampFrom(Right);
      return Variant(double(UtcMSecs(a) - UtcMSecs(b)) / MSecsPerDay);
    }
    // Adding takes one stamp and one day count in either order; subtracting needs the stamp on the
    // left. Other combinations end in VarInvalidOp.
    if ((Op == opAdd && l != r) || (Op == opSubtract && l && !r)) {
      const Variant& stamp = l ? Left : Right;
      const Variant& days = l ? Right : Left;
      const TSQLTimeStampOffset& s = StampOf(stamp);
      double d = ToDouble(days, varDouble);
      double dt = SQLTimeStampToDateTime(BaseOf(s)).Val;
      // The days are applied to the wall clock and the offset is put back afterwards: 05.03.2024
      // 10:30 +05:30 plus 1.5 is 06.03.2024 22:30 +05:30.
      TSQLTimeStampOffset out = DateTimeToSQLTimeStampOffset(TDateTime(Op == opAdd ? dt + d : dt - d));
      out.TimeZoneHour = s.TimeZoneHour;
      out.TimeZoneMinute = s.TimeZoneMinute;
      // The result keeps the type of the stamp operand.
      return static_cast<const TSQLTimeStampVariantType*>(FindCustomVariantType(stamp.VarType()))->Make(out);
    }
    VarInvalidOp();
  }

  // Compares instants, so 10:30 +05:30 equals 05:00 +00:00; an operand without an offset counts as
  // UTC.
  TVariantRelationship Compare(const Variant& Left, const Variant& Right) const override {
    TSQLTimeStampOffset a = StampFrom(Left), b = StampFrom(Right);
    Int64 ma = UtcMSecs(a), mb = UtcMSecs(b);
    return ma < mb ? vrLessThan : ma > mb ? vrGreaterThan : vrEqual;
  }

  // Has to hash the same UTC value that Compare uses, or equal stamps with different offsets would
  // land in different buckets.
  size_t Hash(const Variant& V, size_t Seed) const override { return ::qHash(UtcMSecs(StampOf(V)), Seed); }

 private:
  static bool IsStamp(const Variant& V) {
    return V.VarType() == VarSQLTimeStamp() || V.VarType() == VarSQLTimeStampOffset();
  }
  static Int64 UtcMSecs(const TSQLTimeStampOffset& S) {
    // Local time is UTC plus the offset, hence the minus: 10:30 +05:30 is 630 - 330 = 300 minutes,
    // 05:00 UTC.
    return StampMSecs(BaseOf(S)) - (Int64(S.TimeZoneHour) * 60 + S.TimeZoneMinute) * 60000;
  }
  bool FOffset;
};

// Built on first call, so static initialisers of other units may use it. The code must differ from
// that of other custom types, since FindCustomVariantType looks types up by it.
const TSQLTimeStampVariantType& StampType() {
  static const TSQLTimeStampVariantType type(CFirstUserType + 1, "SQLTimeStampVariantType", false);
  return type;
}

const TSQLTimeStampVariantType& OffsetType() {
  static const TSQLTimeStampVariantType type(CFirstUserType + 2, "SQLTimeStampOffsetVariantType", true);
  return type;
}

}  // namespace

TVarType VarSQLTimeStamp() { return StampType().VarType(); }
bool VarIsSQLTimeStamp(const Variant& AValue) { return AValue.VarType() == VarSQLTimeStamp(); }
Variant VarSQLTimeStampCreate() { return StampType().Make(TSQLTimeStampOffset{}); }
Variant VarSQLTimeStampCreate(const TSQLTimeStamp& ASQLTimeStamp) {
  return StampType().Make(SQLTimeStampToSQLTimeStampOffset(ASQLTimeStamp));
}
Variant VarSQLTimeStampCreate(TDateTime AValue) { return VarSQLTimeStampCreate(DateTimeToSQLTimeStamp(AValue)); }
Variant VarSQLTimeStampCreate(const String& AValue) { return VarSQLTimeStampCreate(StrToSQLTimeStamp(AValue)); }
// An offset stamp gives its wall clock here, not its UTC time.
TSQLTimeStamp VarToSQLTimeStamp(const Variant& AValue) { return BaseOf(StampType().StampFrom(AValue)); }

TVarType VarSQLTimeStampOffset() { return OffsetType().VarType(); }
bool VarIsSQLTimeStampOffset(const Variant& AValue) { return AValue.VarType() == VarSQLTimeStampOffset(); }
Variant VarSQLTimeStampOffsetCreate(const TSQLTimeStampOffset& ASQLTimeStampOffset) {
  return OffsetType().Make(ASQLTimeStampOffset);
}
Variant VarSQLTimeStampOffsetCreate(TDateTime AValue) {
  return VarSQLTimeStampOffsetCreate(DateTimeToSQLTimeStampOffset(AValue));
}
Variant VarSQLTimeStampOffsetCreate(const String& AValue) {
  return VarSQLTimeStampOffsetCreate(StrToSQLTimeStampOffset(AValue));
}
TSQLTimeStampOffset VarToSQLTimeStampOffset(const Variant& AValue) { return OffsetType().StampFrom(AValue); }
