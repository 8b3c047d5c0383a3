/*
 * Checks the variant helpers of the grid's tool unit against fixed expectations, from equality,
 * ordering and text conversion to array ranges, indexed sorting, string lookup and date-time
 * parts. Comparison tests run through tables of cases and print the failing case's name. Arr
 * supplies the array variants, and CompareInts and SwapInts let the index-based sort work on a
 * plain vector. The text test also reads the process-wide FormatSettings and expects a decimal
 * comma there, which it does not set itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "framework/rtl/Math.h"
#include "grid/base/ToolCtrlsEh.h"

namespace {

// The upper bound is inclusive, hence the - 1: two values with Low 1 give the bounds 1..2.
// Elements are stored from Low upwards, so the same values with another Low make an array with
// other bounds, which the comparison tests rely on.
Variant Arr(std::initializer_list<Variant> Values, Integer Low = 0) {
  Variant A = VarArrayCreate({Low, Low + Integer(Values.size()) - 1}, varVariant);
  Integer I = Low;
  for (const Variant& V : Values) A.PutElement(I++, V);
  return A;
}

TEST(VariantHelpers, EqualsTable) {
  struct Case {
    const char* Name;
    Variant A, B;
    bool Equal;
  };
  // Numbers compare by value across types, but neither Empty nor Null equals 0. Arrays must agree
  // in bounds as well as elements, so {1, 2} at 0..1 differs from {1, 2} at 1..2. Two arrays
  // without elements are expected to be unequal, a special case to keep when the helper changes.
  const Case Cases[] = {
      {"empty, empty", Variant(), Variant(), true},
      {"empty, 0", Variant(), Variant(0), false},
      {"null, 0", Null(), Variant(0), false},
      {"null, null", Null(), Null(), true},
      {"1, 1.0", Variant(1), Variant(1.0), true},
      {"text", Variant(String("a")), Variant(String("a")), true},
      {"same arrays", Arr({1, 2}), Arr({1, 2}), true},
      {"other bounds", Arr({1, 2}), Arr({1, 2}, 1), false},
      {"other element", Arr({1, 2}), Arr({1, 3}), false},
      {"array, scalar", Arr({1}), Variant(1), false},
      {"empty arrays", VarArrayCreate({0, -1}, varVariant), VarArrayCreate({0, -1}, varVariant), false},
      {"array of other length", Arr({1, 2}), Arr({1, 2, 3}), false},
  };
  for (const Case& C : Cases) EXPECT_EQ(VarEqualsEh(C.A, C.B), C.Equal) << C.Name;
}

TEST(VariantHelpers, CompareTable) {
  struct Case {
    const char* Name;
    Variant A, B;
    TVariantRelationship R;
  };
  // vrNotEqual means that the two have no order, as with an array against a scalar or arrays of
  // other bounds. Otherwise the first differing element decides: in {1, 3} against {1, 2} the ones
  // tie and 3 > 2 gives vrGreaterThan. Null sorts before a value inside arrays too.
  const Case Cases[] = {
      {"null first", Null(), Variant(5), vrLessThan},
      {"null second", Variant(5), Null(), vrGreaterThan},
      {"both null", Null(), Null(), vrEqual},
      {"numbers", Variant(2), Variant(10), vrLessThan},
      {"array, scalar", Arr({1}), Variant(1), vrNotEqual},
      {"arrays decided by 2nd element", Arr({1, 3}), Arr({1, 2}), vrGreaterThan},
      {"arrays with nulls", Arr({Null(), 1}), Arr({0, 1}), vrLessThan},
      {"equal arrays", Arr({1, String("x")}), Arr({1, String("x")}), vrEqual},
      {"arrays of other bounds", Arr({1, 2}), Arr({1, 2}, 1), vrNotEqual},
  };
  for (const Case& C : Cases) EXPECT_EQ(VarCompareValueEh(C.A, C.B), C.R) << C.Name;
}

TEST(VariantHelpers, Texts) {
  EXPECT_EQ(VarArrayToStrEh(Arr({1, 2})), QStringLiteral("[1, 2]"));
  EXPECT_EQ(VarArrayToStrEh(Arr({1, Arr({2, 3})})), QStringLiteral("[1, [2, 3]]"));
  EXPECT_EQ(VarArrayToStrEh(VarArrayCreate({0, -1}, varVariant)), QStringLiteral("[]"));
  EXPECT_EQ(VarArrayToStrEh(Null()), String());

  // The fixed format holds whatever the user's settings are, and the settings come back.
  const TDateTime When = EncodeDate(2024, 3, 5) + double(EncodeTime(14, 7, 9, 0));
  const String Saved = FormatSettings.ShortDateFormat;
  const String Text = VarToSysStrEh(Variant(When));
  // Only the two ends of the text are checked, so the spacing between date and time is left open.
  EXPECT_TRUE(Text.startsWith(QStringLiteral("2024-03-05 "))) << Text.toStdString();
  EXPECT_TRUE(Text.endsWith(QStringLiteral("14:07:09"))) << Text.toStdString();
  EXPECT_EQ(FormatSettings.ShortDateFormat, Saved);
  // The user's separator is a comma, so the points expected below can only come from the fixed
  // format.
  EXPECT_EQ(FormatSettings.DecimalSeparator, QChar(u','));
  EXPECT_EQ(VarToSysStrEh(Variant(2.5)), QStringLiteral("2.5"));
  EXPECT_EQ(VarToSysStrEh(Variant(Currency(12.25))), QStringLiteral("12.25"));
  EXPECT_EQ(FloatToSysStrEh(-0.125L), QStringLiteral("-0.125"));

  // The second argument chooses the type of the result, and the text is read with a point in spite
  // of the comma in the settings.
  const Variant Back = SysStringToVariantEh(QStringLiteral("2.5"), varDouble);
  EXPECT_EQ(Back.VarType(), varDouble);
  EXPECT_DOUBLE_EQ(Back.AsDouble(), 2.5);
  EXPECT_EQ(SysStringToVariantEh(QStringLiteral("2024-03-05"), varDate).AsDateTime(), EncodeDate(2024, 3, 5));
  // A failing conversion raises and still restores the settings.
  EXPECT_THROW(SysStringToVariantEh(QStringLiteral("abc"), varDouble), EVariantError);
  EXPECT_EQ(FormatSettings.DecimalSeparator, QChar(u','));
  EXPECT_EQ(FormatSettings.ShortDateFormat, Saved);
}

// Dates, currency and signed 64-bit integers count as numeric. Unsigned 64-bit integers, booleans,
// numeric text and Null do not.
TEST(VariantHelpers, NumericTypes) {
  EXPECT_TRUE(VarIsNumericEh(Variant(1)));
  EXPECT_TRUE(VarIsNumericEh(Variant(TDateTime(1.0))));
  EXPECT_TRUE(VarIsNumericEh(Variant(Currency(1))));
  EXPECT_TRUE(VarIsNumericEh(Variant(static_cast<long long>(1))));
  EXPECT_FALSE(VarIsNumericEh(Variant(static_cast<unsigned long long>(1))));
  EXPECT_FALSE(VarIsNumericEh(Variant(true)));
  EXPECT_FALSE(VarIsNumericEh(Variant(String("1"))));
  EXPECT_FALSE(VarIsNumericEh(Null()));
}

TEST(VariantHelpers, ArrayRanges) {
  TVariantArrayEh A = {Variant(1), Variant(2), Variant(3)};
  // Opens two places before index 1, so the old elements 2 and 3 move from indexes 1 and 2 to 3
  // and 4.
  ArrayInsertRange(A, 1, 2);
  ASSERT_EQ(A.size(), 5u);
  EXPECT_EQ(A[3].AsInteger(), 2);
  EXPECT_EQ(A[4].AsInteger(), 3);
  ArrayInsertRange(A, 5, 1);  // at the end: appends
  EXPECT_EQ(A.size(), 6u);
  ArrayInsertRange(A, 2, 0);
  EXPECT_EQ(A.size(), 6u);
  // Takes out the two places opened above, leaving 1, 2, 3 and the one appended place.
  ArrayDeleteRange(A, 1, 2);
  ASSERT_EQ(A.size(), 4u);
  EXPECT_EQ(A[1].AsInteger(), 2);

  const TVariantArrayEh Before = A;
  // With four elements, index 4 would still append but 5 is refused; deleting two from index 3
  // would run past the end. Negative counts are refused as well.
  EXPECT_THROW(ArrayInsertRange(A, 1, -1), Exception);
  EXPECT_THROW(ArrayInsertRange(A, 5, 1), Exception);
  EXPECT_THROW(ArrayDeleteRange(A, 3, 2), Exception);
  EXPECT_THROW(ArrayDeleteRange(A, 0, -1), Exception);
  EXPECT_EQ(A.size(), Before.size());
}

Integer CompareInts(void* Context, Integer I, Integer J) {
  auto* V = static_cast<std::vector<int>*>(Context);
  return (*V)[size_t(I)] < (*V)[size_t(J)] ? -1 : ((*V)[size_t(I)] > (*V)[size_t(J)] ? 1 : 0);
}
// Must exchange elements in the same vector that CompareInts reads, because the sort sees the data
// only through these two callbacks.
void SwapInts(void* Context, Integer I, Integer J) {
  auto* V = static_cast<std::vector<int>*>(Context);
  std::swap((*V)[size_t(I)], (*V)[size_t(J)]);
}

TEST(VariantHelpers, IndexQuickSortSortsEveryShape) {
  // A fixed seed gives the same input on each run, so a failure can be repeated.
  std::mt19937 Rnd(7);
  const int N = 200000;
  std::vector<std::vector<int>> Inputs;
  std::vector<int> Random(N), Sorted(N), Reversed(N), OrganPipe(N), Few(N);
  for (int I = 0; I < N; ++I) {
    Random[size_t(I)] = int(Rnd() % 1000000);
    Sorted[size_t(I)] = I;
    Reversed[size_t(I)] = N - I;
    // Rises from 0 to 99999, then falls from 100000 to 1. Few, below, holds just three different
    // values and so tests long runs of equal elements.
    OrganPipe[size_t(I)] = I < N / 2 ? I : N - I;
    Few[size_t(I)] = int(Rnd() % 3);
  }
  // Organ-pipe and sorted inputs used to make a middle-pivot quicksort quadratic and deep.
  for (std::vector<int>* V : {&Random, &Sorted, &Reversed, &OrganPipe, &Few}) {
    std::vector<int> Expected = *V;
    std::sort(Expected.begin(), Expected.end());
    QuickSortIndexedEh(V, 0, N - 1, CompareInts, SwapInts);
    EXPECT_EQ(*V, Expected);
  }
  std::vector<int> Part = {5, 4, 3, 2, 1};
  // Both ends of the range are inclusive: 4, 3, 2 at indexes 1 to 3 become 2, 3, 4, while the
  // outer 5 and 1 stay.
  QuickSortIndexedEh(&Part, 1, 3, CompareInts, SwapInts);  // only the given range
  EXPECT_EQ(Part, (std::vector<int>{5, 2, 3, 4, 1}));
}

TEST(VariantHelpers, StringsLocate) {
  TStringList L;
  L.SetText("Alpha\nalphabet\nBeta\nbeta");
  // The exact search passes "Beta" at index 2; ignoring case makes that the first match.
  EXPECT_EQ(StringsLocateEh(&L, "beta", TLocateOptions()), 3);
  EXPECT_EQ(StringsLocateEh(&L, "beta", TLocateOptions{loCaseInsensitive}), 2);
  EXPECT_EQ(StringsLocateEh(&L, "alpha", TLocateOptions()), -1);  // never a longer string
  EXPECT_EQ(StringsLocateEh(&L, "alpha", TLocateOptions{loPartialKey}), 1);
  // "Alpha" at index 0 is shorter than the key, so it cannot start with it and index 1 is found.
  EXPECT_EQ(StringsLocateEh(&L, "ALPHAB", TLocateOptions{loPartialKey, loCaseInsensitive}), 1);
  EXPECT_EQ(StringsLocateEh(&L, "Gamma", TLocateOptions{loPartialKey}), -1);
  L.SetText("b\na");
  EXPECT_GT(CompareStringListItemsEh(&L, 0, 1), 0);
}

TEST(VariantHelpers, DateTimeFormatElements) {
  using S = TCalendarDateTimeUnitsEh;
  struct Case {
    const char* Format;
    S Expected;
  };
  // Quoted text adds nothing, even where it holds letters such as y, m and d. The results are
  // sets, so order and repetition do not count.
  const Case Cases[] = {
      {"hh:nn AM/PM", S{cdtuHourEh, cdtuMinuteEh, cdtuAmPmEh}},
      {"'at' dd", S{cdtuDayEh}},
      {"dd.mm.yyyy", S{cdtuDayEh, cdtuMonthEh, cdtuYearEh}},
      {"h:n:s a/p", S{cdtuHourEh, cdtuMinuteEh, cdtuSecondEh, cdtuAmPmEh}},
      {"\"ymd\" ampm", S{cdtuAmPmEh}},
      {"abc", S{}},  // an A that starts no marker adds nothing
  };
  for (const Case& C : Cases)
    EXPECT_TRUE(GetDateTimeFormatElementsEh(QString::fromLatin1(C.Format)) == C.Expected) << C.Format;
}

TEST(VariantHelpers, DateTimeParts) {
  const TDateTime T = EncodeDate(2024, 1, 15) + double(EncodeTime(10, 20, 30, 456));
  const TDateTime Cleared = DateTimeClearMillisecondsEh(T);
  Word H, N, S, MS;
  DecodeTime(Cleared, H, N, S, MS);
  EXPECT_EQ(MS, 0);
  EXPECT_EQ(S, 30);
  // Int drops the fraction, so this compares the day alone.
  EXPECT_EQ(Int(Cleared.Val), Int(T.Val));

  TDateTime D(45000.25);
  ReplaceTimePartEh(D, TDateTime(0.5));
  EXPECT_DOUBLE_EQ(D.Val, 45000.5);
  // Day -3 with the time 0.25 is stored as -3.25. The new time must be subtracted from the day, -3
  // - 0.75 = -3.75; adding it would give -2.25.
  TDateTime Before(-3.25);  // before 1899-12-30 the time counts backwards
  ReplaceTimePartEh(Before, TDateTime(0.75));
  EXPECT_DOUBLE_EQ(Before.Val, -3.75);

  THoursTimeFormatEh Hours;
  TAmPmPosEh AmPm;
  GetLocaleTimeFormatFlagsEh(Hours, AmPm);
  EXPECT_EQ(Hours, htf24hEh);
}

}  // namespace
