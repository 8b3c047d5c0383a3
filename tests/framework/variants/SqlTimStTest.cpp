/*
 * Exercises SQL timestamps first as plain records, then as custom Variants, with and without a
 * time zone offset. Expected dates come from a helper that builds a TDateTime out of calendar
 * fields, and the checks go from there to a record or Variant and back through values, text and
 * day arithmetic. Shifted Variants have their type checked as well as their value, since adding
 * days must not turn a stamp into a plain date.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/rtl/SqlTimSt.h"
#include "framework/rtl/SysUtils.h"
#include "tests/framework/variants/Printers.h"

namespace {

TDateTime At(Word Y, Word Mo, Word D, Word H = 0, Word Mi = 0, Word S = 0, Word Ms = 0) {
  return ComposeDateTime(EncodeDate(Y, Mo, D), EncodeTime(H, Mi, S, Ms));
}

}  // namespace

TEST(SqlTimeStamp, DateTimeRoundTripKeepsMilliseconds) {
  TSQLTimeStamp t = DateTimeToSQLTimeStamp(At(2024, 2, 29, 13, 45, 30, 5));
  EXPECT_EQ(t, (TSQLTimeStamp{2024, 2, 29, 13, 45, 30, 5}));
  EXPECT_EQ(DateTimeToSQLTimeStamp(SQLTimeStampToDateTime(t)), t);
  // Before 1899-12-30 the fraction still is the time of day.
  EXPECT_EQ(DateTimeToSQLTimeStamp(TDateTime(-1.25)), (TSQLTimeStamp{1899, 12, 29, 6, 0, 0, 0}));
  // The whole part -1 is the day before 1899-12-30 and the size of the fraction, 0.25, is 6 hours.
  // Read as one signed number, -1.25 would wrongly mean 18:00 on 28 December.
  EXPECT_DOUBLE_EQ(SQLTimeStampToDateTime(TSQLTimeStamp{1899, 12, 29, 6, 0, 0, 0}).Val, -1.25);
  EXPECT_EQ(SQLTimeStampToDateTime(NullSQLTimeStamp).Val, 0.0);
  EXPECT_THROW(DateTimeToSQLTimeStamp(TDateTime(1e9)), EConvertError);
}

TEST(SqlTimeStamp, OutOfRangeFieldsAreRejected) {
  // Each row breaks one field, such as month 13, 29 February in the non-leap 2023, hour 24 or
  // millisecond 1000.
  TSQLTimeStamp bad[] = {
      {2024, 13, 1, 0, 0, 0, 0}, {2023, 2, 29, 0, 0, 0, 0}, {2024, 1, 0, 0, 0, 0, 0},    {2024, 1, 1, 24, 0, 0, 0},
      {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000}, {0, 1, 1, 0, 0, 0, 0},
  };
  for (const TSQLTimeStamp& t : bad) {
    try {
      SQLTimeStampToDateTime(t);
      // Reached only when the conversion accepted the bad stamp; the printed date tells which row
      // it was.
      ADD_FAILURE() << t.Year << "-" << t.Month << "-" << t.Day;
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Invalid SQL date/time values"));
    }
    EXPECT_THROW(VarSQLTimeStampCreate(t), EConvertError);
  }
}

TEST(SqlTimeStamp, TextForms) {
  TSQLTimeStamp t{2024, 3, 5, 10, 30, 0, 0};
  EXPECT_EQ(SQLTimeStampToStr("", t), QStringLiteral("05.03.2024 10:30:00"));
  EXPECT_EQ(SQLTimeStampToStr("yyyy-mm-dd hh:nn", t), QStringLiteral("2024-03-05 10:30"));
  EXPECT_EQ(StrToSQLTimeStamp("05.03.2024 10:30"), t);
  TSQLTimeStamp out;
  EXPECT_FALSE(TryStrToSQLTimeStamp("завтра", out));
  EXPECT_THROW(StrToSQLTimeStamp("завтра"), EConvertError);

  TSQLTimeStampOffset z = StrToSQLTimeStampOffset("05.03.2024 10:30:00 -05:30");
  // Both parts of the offset carry the sign, so -05:30 is hour -5 with minute -30, not +30.
  EXPECT_EQ(z.TimeZoneHour, -5);
  EXPECT_EQ(z.TimeZoneMinute, -30);
  EXPECT_EQ(SQLTimeStampOffsetToSQLTimeStamp(z), t);
  EXPECT_EQ(SQLTimeStampOffsetToStr("", z), QStringLiteral("05.03.2024 10:30:00 -05:30"));
  EXPECT_EQ(StrToSQLTimeStampOffset("05.03.2024 10:30").TimeZoneHour, 0);
}

TEST(SqlTimeStampVariant, ConvertsComparesAndShifts) {
  Variant v = VarSQLTimeStampCreate(At(2024, 2, 29, 13, 45, 30));
  EXPECT_TRUE(VarIsSQLTimeStamp(v));
  EXPECT_EQ(VarTypeAsText(VarType(v)), QStringLiteral("SQLTimeStampVariantType"));
  EXPECT_EQ(VarToStr(v), QStringLiteral("29.02.2024 13:45:30"));
  EXPECT_EQ(VarToDateTime(v), At(2024, 2, 29, 13, 45, 30));
  // The day number is rounded, not cut: 13:45:30 is past noon, so 45351.57 becomes 45352, the
  // following day.
  EXPECT_EQ(v.AsInteger(), Integer(std::round(At(2024, 2, 29, 13, 45, 30).Val)));
  EXPECT_FALSE(VarIsNumeric(v));

  EXPECT_TRUE(v == Variant(At(2024, 2, 29, 13, 45, 30)));
  EXPECT_TRUE(v == Variant("29.02.2024 13:45:30"));
  EXPECT_TRUE(v < VarSQLTimeStampCreate("01.03.2024"));
  EXPECT_EQ(VarCompareValue(v, Null()), vrNotEqual);

  Variant next = v + 1;
  EXPECT_TRUE(VarIsSQLTimeStamp(next));
  // One day after 29 February of a leap year is 1 March, with the time unchanged.
  EXPECT_EQ(VarToSQLTimeStamp(next), (TSQLTimeStamp{2024, 3, 1, 13, 45, 30, 0}));
  EXPECT_TRUE(VarIsSQLTimeStamp(0.5 + v));
  EXPECT_DOUBLE_EQ((next - v).AsDouble(), 1.0);
  EXPECT_EQ(VarToSQLTimeStamp(v - 0.5), (TSQLTimeStamp{2024, 2, 29, 1, 45, 30, 0}));
  EXPECT_THROW(v * 2, EVariantInvalidOpError);
  EXPECT_TRUE((v + Null()).IsNull());

  EXPECT_EQ(VarToSQLTimeStamp(Variant("05.03.2024")), (TSQLTimeStamp{2024, 3, 5, 0, 0, 0, 0}));
  EXPECT_THROW(VarToSQLTimeStamp(Variant("нет")), EVariantTypeCastError);
  EXPECT_THROW(VarToSQLTimeStamp(Variant(1e10)), EVariantOverflowError);
}

TEST(SqlTimeStampVariant, OffsetsCompareByInstant) {
  Variant east = VarSQLTimeStampOffsetCreate("05.03.2024 10:30:00 +05:30");
  Variant utc = VarSQLTimeStampOffsetCreate("05.03.2024 05:00:00 +00:00");
  EXPECT_TRUE(VarIsSQLTimeStampOffset(east));
  EXPECT_TRUE(east == utc);
  // 10:30 at +06:00 is 04:30 UTC, earlier than the 05:00 UTC of east, although both show the same
  // wall clock.
  EXPECT_TRUE(VarSQLTimeStampOffsetCreate("05.03.2024 10:30:00 +06:00") < east);
  EXPECT_EQ(VarToStr(east), QStringLiteral("05.03.2024 10:30:00 +05:30"));
  // Stamps that compare equal must hash alike, or a hashed lookup would miss one of them.
  EXPECT_EQ(qHash(east), qHash(utc));
  Variant later = east + 1;
  EXPECT_TRUE(VarIsSQLTimeStampOffset(later));
  EXPECT_EQ(VarToSQLTimeStampOffset(later).TimeZoneMinute, 30);
  // A plain stamp taken from an offset one keeps the wall clock.
  EXPECT_EQ(VarToSQLTimeStamp(east), (TSQLTimeStamp{2024, 3, 5, 10, 30, 0, 0}));
  EXPECT_THROW(VarSQLTimeStampOffsetCreate(TSQLTimeStampOffset{2024, 1, 1, 0, 0, 0, 0, 15, 0}), EConvertError);
}
