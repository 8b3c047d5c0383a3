// Sort keys over any subset of rows given in any order: the order must be Compare's own (ties by row
// number), whichever way the keys are sorted underneath (packed radix, key pairs, comparison); under the
// verification switch, keys that order otherwise than the column's comparison end the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Verification.h"
#include "grid/base/SortKeysEh.h"

namespace {

TEST(SortKeys, RowsInAnyOrderComeOutInTheComparisonsOrder) {
  const Integer N = 3000;
  std::mt19937 Rng(7);
  // Columns of each kind of key: a narrow integer range, a range wider than 32 bits, negative numbers,
  // doubles, a mix of types (compared exactly), and a column of Nulls only.
  std::vector<std::vector<Variant>> Columns(6, std::vector<Variant>(size_t(N)));
  for (Integer R = 0; R < N; ++R) {
    const bool Null = R % 11 == 0;
    Columns[0][size_t(R)] = Null ? Variant(::Null()) : Variant(Integer(Rng() % 50));
    Columns[1][size_t(R)] = Null ? Variant(::Null()) : Variant(Int64(Rng() % 7 - 3) * 3000000000LL);
    Columns[2][size_t(R)] = Null ? Variant(::Null()) : Variant(Integer(Rng() % 2000) - 1000);
    Columns[3][size_t(R)] = Null ? Variant(::Null()) : Variant(double(Rng() % 100) / 8 - 5);
    Columns[4][size_t(R)] = R % 2 ? Variant(Integer(Rng() % 20)) : Variant(Int64(Rng() % 20));
    Columns[5][size_t(R)] = Variant(::Null());
  }
  auto Exact = [](const Variant& A, const Variant& B) -> Integer {
    const Int64 X = A.AsInt64(), Y = B.AsInt64();
    return X < Y ? -1 : X > Y ? 1 : 0;
  };
  // Row subsets: all rows ascending, all shuffled, every third row descending.
  std::vector<std::vector<Integer>> Subsets(3);
  for (Integer R = 0; R < N; ++R) Subsets[0].push_back(R);
  Subsets[1] = Subsets[0];
  std::shuffle(Subsets[1].begin(), Subsets[1].end(), Rng);
  for (Integer R = N - 1; R >= 0; R -= 3) Subsets[2].push_back(R);
  const std::vector<std::vector<std::pair<int, bool>>> Orders = {
      {{0, false}}, {{0, true}}, {{1, false}}, {{1, true}}, {{2, false}}, {{2, true}},
      {{3, true}},  {{4, false}}, {{5, false}}, {{0, true}, {2, false}}, {{3, false}, {0, true}},
      {{2, false}, {0, true}}, {{1, true}, {5, false}, {2, false}}};
  for (const auto& Order : Orders)
    for (size_t S = 0; S < Subsets.size(); ++S) {
      SCOPED_TRACE("columns from " + std::to_string(Order[0].first) + (Order[0].second ? " desc" : "") +
                   ", subset " + std::to_string(S));
      TSortKeysEh Keys(N);
      for (const auto& [Col, Desc] : Order) {
        TSortKeysEh::TColumnRules Rules;
        Rules.Desc = Desc;
        Rules.Exact = Exact;
        const std::vector<Variant>& Values = Columns[size_t(Col)];
        Keys.AddColumn(Subsets[S], [&Values](Integer R) -> const Variant& { return Values[size_t(R)]; }, Rules);
      }
      std::vector<Integer> Rows = Subsets[S], Expected = Subsets[S];
      Keys.Sort(Rows);
      // What the comparison alone gives, checked against the values themselves for the first column.
      std::sort(Expected.begin(), Expected.end(), [&](Integer A, Integer B) { return Keys.Compare(A, B) < 0; });
      ASSERT_EQ(Rows, Expected);
      const auto& [Col, Desc] = Order[0];
      for (size_t I = 1; I < Rows.size(); ++I) {
        const Variant& A = Columns[size_t(Col)][size_t(Rows[I - 1])];
        const Variant& B = Columns[size_t(Col)][size_t(Rows[I])];
        if (A.IsNull() || B.IsNull()) {
          ASSERT_TRUE(Desc ? B.IsNull() : A.IsNull()) << I;
          continue;
        }
        ASSERT_TRUE(Desc ? A.AsDouble() >= B.AsDouble() : A.AsDouble() <= B.AsDouble()) << I;
      }
    }
}

// Texts are put in order by the numbers of their first characters before any collation key is made: the
// order must still be the collation's, with case and "ё" deciding only between otherwise equal texts, for
// texts the numbering cannot read (characters the collation ignores, expands or that have no number), texts
// that share their first eighteen characters, duplicates, empty texts and Nulls, either case rule and direction.
TEST(SortKeys, TextsComeOutInTheCollationsOrder) {
  const char16_t* Pieces[] = {u"Петров", u"петрова", u"ПЕТРОВ", u"Александрова", u"александровА", u"Ёлкин",
                              u"елкин", u"ЕЛКИН", u"й", u"и", u"Я", u"я", u"А.В.", u"е.н.", u" ", u"1234", u"77", u"9",
                              u"Smith", u"smith", u"«", u"»", u"'", u"-", u"\u00A0", u"\u00AD", u"½", u"æ", u"ß",
                              u"\u4E2D", u"e\u0301", u"é", u",", u"№", u"Ø", u"×"};
  // The first 24 pieces have plain characters only; the others add characters the numbering may not read.
  for (const size_t NPieces : {size_t(24), sizeof(Pieces) / sizeof(Pieces[0])}) {
    std::mt19937 Rng(11);
    const Integer N = 4000;
    std::vector<Variant> Values(static_cast<size_t>(N));
    for (Integer R = 0; R < N; ++R) {
      if (R % 29 == 0) {
        Values[size_t(R)] = Variant(::Null());
        continue;
      }
      if (R % 31 == 0) {
        Values[size_t(R)] = Variant(String());
        continue;
      }
      // Texts whose order a wrong number for a character would turn: expansions ("½" is "1⁄2", "№" is "No")
      // against their first letter followed by a space, a character the collation ignores (soft hyphen); each
      // pair after a letter of its own, so that no pair's unreadable character leaves another to the collation.
      static const char16_t* Pairs[] = {u"б½", u"б1 ", u"вæ", u"вa ", u"гß", u"гs ", u"д№", u"дn ", u"е\u00ADж", u"еа"};
      if (R >= 1 && R <= 10) {
        Values[size_t(R)] = Variant(QString::fromUtf16(Pairs[R - 1]));
        continue;
      }
      // Mostly names as the shop types them, some of any pieces at all; some rows repeat an earlier text.
      String S;
      if (R > 100 && Rng() % 10 == 0) {
        const Variant& Earlier = Values[Rng() % unsigned(R)];
        S = Earlier.IsNull() ? String() : Earlier.AsString();
      } else if (Rng() % 3) {
        S = QString::fromUtf16(Pieces[Rng() % 6]) + u' ' + QString::fromUtf16(Pieces[12 + Rng() % 2]) + u' ' +
            QString::number(Rng() % 200);
      } else {
        const int Count = 1 + int(Rng() % 8);
        // Plain first, so that the texts the numbering stops in share more or less of their beginnings.
        for (int P = 0; P < Count; ++P) S += QString::fromUtf16(Pieces[Rng() % (P == 0 ? 24 : NPieces)]);
      }
      Values[size_t(R)] = Variant(S);
    }
    std::vector<Integer> All(static_cast<size_t>(N));
    for (Integer R = 0; R < N; ++R) All[size_t(R)] = R;
    for (bool CaseIns : {true, false})
      for (bool Desc : {false, true}) {
        SCOPED_TRACE(std::to_string(NPieces) + " pieces, " + (CaseIns ? "without case" : "with case") +
                     (Desc ? ", descending" : ""));
        auto Exact = [CaseIns](const Variant& A, const Variant& B) -> Integer {
          return CaseIns ? AnsiCompareText(A.AsString(), B.AsString()) : AnsiCompareStr(A.AsString(), B.AsString());
        };
        TSortKeysEh::TColumnRules Rules;
        Rules.Desc = Desc;
        Rules.Text = CaseIns ? TSortKeysEh::tkCaseInsensitive : TSortKeysEh::tkCaseSensitive;
        Rules.Exact = Exact;
        TSortKeysEh Keys(N);
        Keys.AddColumn(
            All, [&Values](Integer R) -> const Variant& { return Values[size_t(R)]; }, Rules);
        std::vector<Integer> Rows = All, Expected = All;
        std::shuffle(Rows.begin(), Rows.end(), Rng);
        Keys.Sort(Rows);
        std::stable_sort(Expected.begin(), Expected.end(), [&](Integer A, Integer B) {
          const Variant &X = Values[size_t(A)], &Y = Values[size_t(B)];
          Integer C = X.IsNull() || Y.IsNull() ? Integer(!X.IsNull()) - Integer(!Y.IsNull()) : Exact(X, Y);
          return (Desc ? -C : C) < 0;
        });
        for (size_t I = 0; I < Rows.size(); ++I)
          ASSERT_EQ(Rows[I], Expected[I]) << I << ": " << VerifyText(Values[size_t(Rows[I])]).toStdString()
                                          << " in place of " << VerifyText(Values[size_t(Expected[I])]).toStdString();
        // Single comparisons agree with the sort, ties included.
        for (size_t I = 1; I < Rows.size(); ++I) ASSERT_LT(Keys.Compare(Rows[I - 1], Rows[I]), 0) << I;
      }
  }
}

// Keys that disagree with the column's own comparison (here a comparison that orders texts backwards, which
// the collation keys cannot know): with the verification switch on, the sort and a single comparison end the
// program naming the path and the rows; off, the keys' order stands unchecked.
TEST(SortKeysVerification, KeysThatDisagreeWithTheComparisonAreCaught) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::vector<Variant> Values{Variant(String("b")), Variant(String("a")), Variant(String("c"))};
  auto Make = [&Values] {
    auto K = std::make_unique<TSortKeysEh>(3);
    TSortKeysEh::TColumnRules Rules;
    Rules.Text = TSortKeysEh::tkCaseSensitive;
    Rules.Exact = [](const Variant& A, const Variant& B) -> Integer { return B.AsString().compare(A.AsString()); };
    K->AddColumn({0, 1, 2}, [&Values](Integer R) -> const Variant& { return Values[size_t(R)]; }, Rules);
    return K;
  };
  const bool Was = Verifying();
  SetVerifying(false);
  std::vector<Integer> Rows{0, 1, 2};
  Make()->Sort(Rows);
  EXPECT_EQ(Rows, (std::vector<Integer>{1, 0, 2}));
  SetVerifying(Was);
  auto SortChecked = [&] {
    SetVerifying(true);
    std::vector<Integer> R{0, 1, 2};
    Make()->Sort(R);
  };
  auto CompareChecked = [&] {
    SetVerifying(true);
    Make()->Compare(0, 1);
  };
  EXPECT_DEATH(SortChecked(), "KEZ_VERIFY: TSortKeysEh::Sort: at 1: row 1 UnicodeString a is placed before row 0 UnicodeString b");
  EXPECT_DEATH(CompareChecked(), "KEZ_VERIFY: TSortKeysEh::Compare: row 0 UnicodeString b against row 1 UnicodeString a");
}

}  // namespace
