// The record store's typed columns: every value reads back exactly as it was stored (a value of another type
// turns its column into Variants), bookmarks never find rows of an earlier filling, and the sort's typed and
// collation-key paths give the order the row comparison defines, equal rows in stored order. Decimals kept as
// scaled integers read back as the very TBcd, text and order the TBcd itself gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <random>

#include "framework/db/DBRecordStore.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"
#include "tests/common/TestDataSet.h"

namespace {

std::vector<int> Ids(TDataSet& DS) {
  std::vector<int> R;
  for (DS.First(); !DS.Eof(); DS.Next()) R.push_back(DS.FieldByName("id")->AsInteger());
  return R;
}

TEST(StoreColumns, ValuesReadBackAsStored) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.FieldDefs()->Add("n", ftInteger);
  DS.FieldDefs()->Add("t", ftWideString, 20);
  DS.FieldDefs()->Add("f", ftFloat);
  DS.FieldDefs()->Add("c", ftBCD, 4);
  DS.FieldDefs()->Add("d", ftDateTime);
  DS.FieldDefs()->Add("b", ftBoolean);
  const Int64 Big = Int64(1) << 40;
  DS.AddRow({1, 7, String::fromUtf8("один"), 1.25, Currency::FromRaw(15000), TDateTime(45000.5), true});
  DS.AddRow({2, Null(), Null(), Null(), Null(), Null(), Null()});
  DS.AddRow({3, Big, String(), 2.5, Currency::FromRaw(-1), TDateTime(-1.25), false});  // Int64 in an integer column
  DS.AddRow({-4, -9, String::fromUtf8("ё  "), String::fromUtf8("2,5"), Currency::FromRaw(1), TDateTime(0.0), true});
  DS.Open();
  for (size_t R = 0; R < DS.Rows.size(); ++R) {
    DS.SetRecNo(Integer(R + 1));
    for (Integer C = 0; C < DS.FieldCount(); ++C) {
      const Variant& Want = DS.Rows[R][size_t(C)];
      // The store's own answer: a field's Value would convert to the field's type.
      Variant Got;
      DS.GetFieldData(DS.Fields()->Fields(C), Got);
      SCOPED_TRACE("row " + std::to_string(R + 1) + ", field " + DS.Fields()->Fields(C)->FieldName().toStdString());
      if (Want.IsNull()) {
        EXPECT_TRUE(Got.IsNull());
      } else {
        EXPECT_EQ(Got.VarType(), Want.VarType());
        EXPECT_TRUE(VarSameValue(Got, Want));
      }
    }
  }
  // Texts made straight from the stored cells are the texts of the Variants, checked by the verification, also
  // of a record being edited and of a fixed-width text field.
  const bool WasVerifying = Verifying();
  SetVerifying(true);
  auto Restore = ScopeGuard([WasVerifying] { SetVerifying(WasVerifying); });
  const char* Texts[][7] = {{"1", "7", "один", "1,25", "1,5", "15.03.2023 12:00:00", "True"},
                            {"2", "", "", "", "", "", ""},
                            {"3", "1099511627776", "", "2,5", "-0,0001", "29.12.1899 6:00:00", "False"},
                            {"-4", "-9", "ё  ", "2,5", "0,0001", "30.12.1899", "True"}};
  for (const bool Fixed : {false, true}) {
    static_cast<TStringField*>(DS.FieldByName("t"))->SetFixedChar(Fixed);
    for (size_t R = 0; R < DS.Rows.size(); ++R) {
      DS.SetRecNo(Integer(R + 1));
      for (Integer C = 0; C < DS.FieldCount(); ++C) {
        TField* F = DS.Fields()->Fields(C);
        String Want = QString::fromUtf8(Texts[R][C]);
        if (Fixed && C == 2) Want = TrimRight(Want);
        EXPECT_EQ(F->AsString(), Want) << R + 1 << " " << F->FieldName().toStdString();
      }
    }
  }
  static_cast<TStringField*>(DS.FieldByName("t"))->SetFixedChar(false);
  DS.SetRecNo(4);
  DS.Edit();
  DS.FieldByName("n")->SetAsInteger(-10);
  DS.FieldByName("t")->SetAsString(String::fromUtf8("правка"));
  EXPECT_EQ(DS.FieldByName("n")->AsString(), String("-10"));
  EXPECT_EQ(DS.FieldByName("t")->AsString(), String::fromUtf8("правка"));
  DS.Cancel();
  EXPECT_EQ(DS.FieldByName("n")->AsString(), String("-9"));
  // Edits go into the columns too, also after the column holds Variants.
  DS.SetRecNo(1);
  DS.Edit();
  DS.FieldByName("t")->SetAsString(String::fromUtf8("изменено"));
  DS.FieldByName("f")->SetAsFloat(3.75);
  DS.Post();
  DS.SetRecNo(2);
  DS.SetRecNo(1);
  EXPECT_EQ(DS.FieldByName("t")->AsString(), String::fromUtf8("изменено"));
  EXPECT_EQ(DS.FieldByName("f")->AsFloat(), 3.75);
  Variant N;
  DS.SetRecNo(3);
  DS.GetFieldData(DS.FieldByName("n"), N);
  EXPECT_EQ(N.AsInt64(), Big);
}

// The texts a list reads of numbers and dates, written straight from the cells, at the places where a digit
// is added or a part of a date starts to count: against the texts written out here and, under the
// verification, against the general formatters'.
TEST(StoreColumns, NumberAndDateTextsAtDigitBoundaries) {
  const bool WasVerifying = Verifying();
  SetVerifying(true);
  auto Restore = ScopeGuard([WasVerifying] { SetVerifying(WasVerifying); });
  struct TCase {
    Variant I, L, C, D, T;
    const char *WantI, *WantL, *WantC, *WantD, *WantT;
  };
  auto Day = [](Word Y, Word M, Word D) { return EncodeDate(Y, M, D); };
  auto At = [](Word Y, Word M, Word D, Word H, Word N, Word S, Word Z) {
    return TDateTime(EncodeDate(Y, M, D).Val + EncodeTime(H, N, S, Z).Val);
  };
  const Int64 Max64 = std::numeric_limits<Int64>::max(), Min64 = std::numeric_limits<Int64>::min();
  const std::vector<TCase> Cases = {
      {0, Int64(0), Currency::FromRaw(0), Day(1, 1, 1), At(2023, 3, 15, 0, 0, 0, 0), "0", "0", "0", "01.01.0001",
       "15.03.2023"},
      {9, Int64(99), Currency::FromRaw(1), Day(9, 9, 9), At(2023, 3, 15, 12, 0, 0, 0), "9", "99", "0,0001",
       "09.09.0009", "15.03.2023 12:00:00"},
      {10, Int64(100), Currency::FromRaw(10), Day(10, 10, 10), At(1999, 12, 31, 23, 59, 59, 0), "10", "100", "0,001",
       "10.10.0010", "31.12.1999 23:59:59"},
      {101, Int64(1000), Currency::FromRaw(1000), Day(99, 11, 29), At(2000, 1, 1, 0, 0, 1, 0), "101", "1000", "0,1",
       "29.11.0099", "01.01.2000 0:00:01"},
      {-1, Int64(10001), Currency::FromRaw(10000), Day(100, 12, 31), At(2000, 2, 29, 9, 5, 7, 0), "-1", "10001", "1",
       "31.12.0100", "29.02.2000 9:05:07"},
      {-10, Int64(123456789), Currency::FromRaw(1000000), Day(999, 1, 30), At(1899, 12, 30, 10, 0, 0, 0), "-10",
       "123456789", "100", "30.01.0999", "30.12.1899 10:00:00"},
      {-100, Max64, Currency::FromRaw(123456789), Day(1000, 2, 1), At(9999, 12, 31, 23, 59, 59, 0), "-100",
       "9223372036854775807", "12345,6789", "01.02.1000", "31.12.9999 23:59:59"},
      {2147483647, Min64, Currency::FromRaw(-1234500), Day(2019, 1, 1), At(1900, 1, 1, 1, 0, 0, 0), "2147483647",
       "-9223372036854775808", "-123,45", "01.01.2019", "01.01.1900 1:00:00"},
      {-2147483647 - 1, Int64(1000000000000000000), Currency::FromRaw(Max64), Day(2027, 3, 21),
       At(2023, 3, 15, 0, 0, 0, 0), "-2147483648", "1000000000000000000", "922337203685477,5807", "21.03.2027",
       "15.03.2023"},
      {99999, Int64(-99999999999999999), Currency::FromRaw(-99990000), Day(9999, 12, 31), Null(), "99999",
       "-99999999999999999", "-9999", "31.12.9999", ""}};
  TTestDataSet DS;
  DS.FieldDefs()->Add("i", ftInteger);
  DS.FieldDefs()->Add("l", ftLargeint);
  DS.FieldDefs()->Add("c", ftBCD, 4);
  DS.FieldDefs()->Add("d", ftDate);
  DS.FieldDefs()->Add("t", ftDateTime);
  for (const TCase& C : Cases) DS.AddRow({C.I, C.L, C.C, C.D, C.T});
  DS.Open();
  for (size_t R = 0; R < Cases.size(); ++R) {
    DS.SetRecNo(Integer(R + 1));
    const char* Want[] = {Cases[R].WantI, Cases[R].WantL, Cases[R].WantC, Cases[R].WantD, Cases[R].WantT};
    for (Integer F = 0; F < DS.FieldCount(); ++F)
      EXPECT_EQ(DS.Fields()->Fields(F)->AsString(), QString::fromUtf8(Want[F]))
          << "row " << R + 1 << ", field " << DS.Fields()->Fields(F)->FieldName().toStdString();
  }
}

TEST(StoreColumns, BookmarksOfAnEarlierFillingFindNothing) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.AddRow({1});
  DS.AddRow({2});
  DS.Open();
  DS.Last();
  const TBookmark Mark = DS.GetBookmark();
  EXPECT_TRUE(DS.BookmarkValid(Mark));
  DS.EmptyDataSet();
  DS.AppendRecord({10});
  DS.AppendRecord({20});
  EXPECT_FALSE(DS.BookmarkValid(Mark));
  DS.Close();
  DS.Open();
  EXPECT_FALSE(DS.BookmarkValid(Mark));
  EXPECT_EQ(Ids(DS), (std::vector<int>{1, 2}));
}

// Sorting by every kind of column, one key and two, against a stable sort with the row comparison's rules:
// nulls first, texts in the Russian collation without case (then upper-cased, then as they are).
TEST(StoreColumns, SortOrdersMatchTheRowComparison) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.FieldDefs()->Add("k", ftInteger);
  DS.FieldDefs()->Add("l", ftLargeint);
  DS.FieldDefs()->Add("f", ftFloat);
  DS.FieldDefs()->Add("t", ftWideString, 20);
  const char* Texts[] = {"Ёлка", "елка", "Елка", "ель", "Яблоко", "яблоко", "abc", "ABC", "Жук", "", nullptr};
  std::mt19937 Rnd(3);
  for (int I = 1; I <= 400; ++I) {
    const int K = int(Rnd() % 7) - 3;
    DS.AddRow({I, Rnd() % 9 ? Variant(K) : Null(), Rnd() % 9 ? Variant(Int64(K) * 10000000000LL) : Null(),
               Rnd() % 9 ? Variant(K * 0.5) : Null(),
               Texts[Rnd() % std::size(Texts)] ? Variant(String::fromUtf8(Texts[Rnd() % std::size(Texts)])) : Null()});
  }
  DS.Open();
  // The expected order: a stable sort of the rows with the comparison written out here.
  auto Expected = [&](const std::vector<std::pair<int, bool>>& Keys) {
    std::vector<size_t> Order(DS.Rows.size());
    for (size_t I = 0; I < Order.size(); ++I) Order[I] = I;
    std::stable_sort(Order.begin(), Order.end(), [&](size_t A, size_t B) {
      for (const auto& [Col, Desc] : Keys) {
        const Variant& X = DS.Rows[A][size_t(Col)];
        const Variant& Y = DS.Rows[B][size_t(Col)];
        int C;
        if (X.IsNull() || Y.IsNull())
          C = X.IsNull() == Y.IsNull() ? 0 : X.IsNull() ? -1 : 1;
        else if (VarIsStr(X))
          C = AnsiCompareText(X.AsString(), Y.AsString());
        else
          C = X.AsDouble() < Y.AsDouble() ? -1 : X.AsDouble() > Y.AsDouble() ? 1 : 0;
        if (C) return (Desc ? -C : C) < 0;
      }
      return false;
    });
    std::vector<int> R;
    for (size_t I : Order) R.push_back(DS.Rows[I][0].AsInteger());
    return R;
  };
  struct Case {
    const char* Order;
    std::vector<std::pair<int, bool>> Keys;
  };
  const Case Cases[] = {
      {"k", {{1, false}}},
      {"k DESC", {{1, true}}},
      {"l", {{2, false}}},
      {"f DESC", {{3, true}}},
      {"t", {{4, false}}},
      {"t DESC", {{4, true}}},
      {"t, k DESC", {{4, false}, {1, true}}},
      {"k, t", {{1, false}, {4, false}}},
      {"f; l DESC", {{3, false}, {2, true}}},
  };
  for (const Case& C : Cases) {
    DS.SetSortOrder(QString::fromUtf8(C.Order));
    EXPECT_EQ(Ids(DS), Expected(C.Keys)) << C.Order;
  }
  // A row changed under a sort moves to its place; the order stays that of the comparison.
  DS.SetSortOrder("k");
  DS.First();
  DS.Edit();
  DS.FieldByName("k")->SetAsInteger(100);
  DS.Post();
  DS.Rows[size_t(DS.FieldByName("id")->AsInteger() - 1)][1] = 100;
  DS.Last();
  EXPECT_EQ(DS.FieldByName("k")->AsInteger(), 100);
  EXPECT_EQ(Ids(DS), Expected({{1, false}}));
}

// Decimal texts as the server writes them, and a few it does not: whether they make a scaled integer, and that
// its TBcd, text and order are the plain TBcd's to the byte.
struct TDecimalCase {
  const char* Text;
  bool Scaled;
};
const TDecimalCase DecimalCases[] = {
    {"0", true},
    {"0.00", true},
    {"-0.5", true},
    {"0.05", true},
    {"123.4500", true},
    {"-12.34", true},
    {"1000", true},
    {"999999999999999999", true},
    {"-0.999999999999999999", true},
    {"000123.1", true},
    {"9999999999999999999", false},
    {"12345678901234567890.123", false},
    {"0.0000000000000000001", false},
    {"1e3", false},
    {"+5", false},
    {"5.", false},
    {".5", false},
    {"", false},
    {"1,5", false},
};

TBcd PlainBcd(const char* Text) {
  TFormatSettings Point = FormatSettings;
  Point.DecimalSeparator = u'.';
  TBcd B;
  EXPECT_TRUE(TryStrToBcd(String::fromUtf8(Text), B, Point)) << Text;
  return B;
}

TEST(StoreColumns, ScaledDecimalsAreThePlainDecimalsToTheByte) {
  std::vector<std::pair<Int64, Byte>> Scaled;
  std::vector<TBcd> Plain;
  for (const TDecimalCase& C : DecimalCases) {
    SCOPED_TRACE(C.Text);
    Int64 U = 0;
    Byte S = 0;
    ASSERT_EQ(ParseScaledDecimal(String::fromUtf8(C.Text), U, S), C.Scaled);
    if (!C.Scaled) {
      // A TBcd of that value stays whole.
      TFormatSettings Point = FormatSettings;
      Point.DecimalSeparator = u'.';
      TBcd B;
      if (TryStrToBcd(String::fromUtf8(C.Text), B, Point) && B.Precision > 18) EXPECT_FALSE(BcdToScaledDecimal(B, U, S));
      continue;
    }
    const TBcd P = PlainBcd(C.Text), F = ScaledDecimalToBcd(U, S);
    EXPECT_EQ(std::memcmp(&P, &F, sizeof(TBcd)), 0) << BcdToStr(F).toStdString();
    Int64 U2 = 0;
    Byte S2 = 0;
    ASSERT_TRUE(BcdToScaledDecimal(P, U2, S2));
    EXPECT_EQ(U2, U);
    EXPECT_EQ(S2, S);
    for (const char16_t Sep : {u',', u'.'}) {
      TFormatSettings Settings = FormatSettings;
      Settings.DecimalSeparator = Sep;
      char16_t Out[24];
      EXPECT_EQ(QStringView(Out, ScaledDecimalText(U, S, Sep, Out)), BcdToStr(P, Settings));
    }
    Scaled.push_back({U, S});
    Plain.push_back(P);
  }
  for (size_t A = 0; A < Plain.size(); ++A)
    for (size_t B = 0; B < Plain.size(); ++B)
      EXPECT_EQ(CompareScaledDecimals(Scaled[A].first, Scaled[A].second, Scaled[B].first, Scaled[B].second),
                BcdCompare(Plain[A], Plain[B]))
          << BcdToStr(Plain[A]).toStdString() << " against " << BcdToStr(Plain[B]).toStdString();
  // A TBcd of another form than the text's (padded, a negative zero) is no scaled integer.
  TBcd Padded;
  ASSERT_TRUE(NormalizeBcd(PlainBcd("12.5"), Padded, 10, 2));
  Int64 U = 0;
  Byte S = 0;
  EXPECT_FALSE(BcdToScaledDecimal(Padded, U, S));
  TBcd NegZero = PlainBcd("0");
  NegZero.SignSpecialPlaces |= 0x80;
  EXPECT_FALSE(BcdToScaledDecimal(NegZero, U, S));
}

TEST(StoreColumns, DecimalsReadBackAsStoredAndSortByValue) {
  TTestDataSet DS;
  DS.FieldDefs()->Add("id", ftInteger);
  DS.FieldDefs()->Add("n", ftFMTBcd, 4);
  std::vector<TBcd> Values;
  for (const char* T : {"0", "0.00", "-0.5", "123.4500", "999999999999999999", "-999999999999999999",
                        "12345678901234567890.123", "0.0000000000000000001", "-12.34", "1000", "0.05"})
    Values.push_back(PlainBcd(T));
  TBcd Padded;
  ASSERT_TRUE(NormalizeBcd(PlainBcd("12.5"), Padded, 10, 2));
  Values.push_back(Padded);
  for (size_t I = 0; I < Values.size(); ++I) DS.AddRow({Integer(I + 1), VarFMTBcdCreate(Values[I])});
  DS.AddRow({Integer(Values.size() + 1), Null()});
  DS.Open();
  TField* N = DS.FieldByName("n");
  auto Check = [&](const char* When) {
    for (size_t I = 0; I < Values.size(); ++I) {
      ASSERT_TRUE(DS.Locate("id", Integer(I + 1), {})) << When;
      SCOPED_TRACE(std::string(When) + ": " + BcdToStr(Values[I]).toStdString());
      Variant Got;
      ASSERT_TRUE(DS.GetFieldData(N, Got));
      ASSERT_TRUE(VarIsFMTBcd(Got));
      const TBcd B = VarToBcd(Got);
      EXPECT_EQ(std::memcmp(&B, &Values[I], sizeof(TBcd)), 0);
      EXPECT_EQ(N->AsString(), BcdToStr(Values[I]));
    }
    ASSERT_TRUE(DS.Locate("id", Integer(Values.size() + 1), {}));
    EXPECT_TRUE(N->IsNull());
    EXPECT_EQ(N->AsString(), String());
    for (const bool Desc : {false, true}) {
      std::vector<int> Want(Values.size());
      for (size_t I = 0; I < Want.size(); ++I) Want[I] = int(I + 1);
      std::stable_sort(Want.begin(), Want.end(), [&](int A, int B) {
        const Integer C = BcdCompare(Values[size_t(A - 1)], Values[size_t(B - 1)]);
        return Desc ? C > 0 : C < 0;
      });
      Want.insert(Desc ? Want.end() : Want.begin(), int(Values.size() + 1));
      DS.SetSortOrder(Desc ? "n DESC" : "n");
      EXPECT_EQ(Ids(DS), Want) << When << (Desc ? ", descending" : "");
    }
    DS.SetSortOrder("");
  };
  Check("as filled");
  // Edits: a scaled value made whole, a whole one made scaled, and one as the field makes it (padded to its
  // precision).
  Values[0] = PlainBcd("98765432109876543210.5");
  Values[6] = PlainBcd("-7.125");
  Values[1] = PlainBcd("3.5");
  for (const int Row : {1, 7, 2}) {
    ASSERT_TRUE(DS.Locate("id", Row, {}));
    DS.Edit();
    if (Row == 2) {
      N->SetAsBCD(Values[size_t(Row - 1)]);
      Values[size_t(Row - 1)] = VarToBcd(N->AsVariant());
    } else {
      DS.SetFieldData(N, VarFMTBcdCreate(Values[size_t(Row - 1)]));
    }
    DS.Post();
  }
  Check("after editing");
}

}  // namespace
