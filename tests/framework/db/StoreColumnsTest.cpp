// The record store's typed columns: every value reads back exactly as it was stored (a value of another type
// turns its column into Variants), bookmarks never find rows of an earlier filling, and the sort's typed and
// collation-key paths give the order the row comparison defines, equal rows in stored order.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "framework/db/DBRecordStore.h"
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
  DS.AddRow({4, 9, String::fromUtf8("ё"), String::fromUtf8("2,5"), Currency::FromRaw(1), TDateTime(0.0), true});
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

}  // namespace
