// Filter texts evaluated against the fixture's records.
#include <random>
#include <string>

#include "tests/framework/dbexpr/ExprFixture.h"

using namespace exprtest;

namespace {

struct TFilterCase {
  const char* Text;
  TFilterOptions Options;
  const char* Rows;  // the records the filter accepts
};

const TFilterOptions CI{foCaseInsensitive};

const TFilterCase FilterCases[] = {
    // LIKE with both many-character wildcards, "_", Cyrillic text and the case option
    {"[s_caption] like '*Иван*'", {}, "0"},
    {"[s_caption] like '*иван*'", CI, "0,2"},
    {"s_caption like '%иван%'", {}, "2"},
    {"s_caption like 'Петров П_тр'", {}, "1"},
    {"s_caption like '_ванов%'", {}, "0"},
    {"s_caption not like '%Иван%'", {}, "1,2"},
    {"memo like '%текст'", {}, "0"},
    // comparison, AND/OR precedence and NOT
    {"[s_caption] like '*Иван*' and (id > 3 or upper(code) = 'A') and d is not null", CI, "0,2"},
    {"id > 3 and d is not null", {}, "2"},
    {"id >= 5 or id = 1", {}, "0,1,2"},
    {"not (id = 5)", {}, "0,2"},
    {"id <> 5 and id != 1", {}, "2"},
    // Null and blank values
    {"d is null", {}, "1"},
    {"code is null", {}, "2"},  // an empty text is blank
    {"memo is not null", {}, "0"},
    {"qty is null", {}, "2"},
    {"qty = null", {}, "2"},
    {"pic is null", {}, "0,1,2"},
    {"qty + 1 is null", {}, "2"},
    // Booleans: a Null flag is unknown, and unknown OR true is true
    {"active", {}, "0"},
    {"not active", {}, "1"},
    {"active or id = 7", {}, "0,2"},
    {"active = true", {}, "0"},
    {"active = 'False'", {}, "1"},
    // a quoted flag pasted with a tab or a line break around it still reads as its value
    {"active = '\t1'", {}, "0"},
    {"active = ' 0\n'", {}, "1"},
    {"active in ('\t1')", {}, "0"},
    // IN
    {"id in (1, 7)", {}, "0,2"},
    {"id not in (1, 7)", {}, "1"},
    {"code in ('a', 'b')", {}, "0"},
    {"code in ('a', 'b')", CI, "0,1"},
    {"id in ('5', 2 + 5)", {}, "1,2"},
    // dates: = and IN drop the milliseconds, <> and ordering do not
    {"d = '15.03.2024 10:20:30'", {}, "0"},
    {"d in ('15.03.2024 10:20:30')", {}, "0"},
    {"d <> '15.03.2024 10:20:30'", {}, "0,1,2"},
    {"d > '31.12.2023'", {}, "0"},
    {"d >= #2023-12-31#", {}, "0,2"},
    {"d < '2024-01-01 00:00:00'", {}, "1,2"},
    {"day = '31.12.2023'", {}, "2"},
    {"date(d) = '15.03.2024'", {}, "0"},
    {"time(d) > '10:00:00'", {}, "0"},
    // arithmetic
    {"qty * 2 > 10", {}, "1"},
    {"id + qty = 3.5", {}, "0"},
    {"qty / 4 = 2.5", {}, "1"},
    {"qty = '2,5' or qty = '10.0'", {}, "0,1"},
    {"-id < -4", {}, "1,2"},
    {"id - 1 * 2 = 3", {}, "1"},
    {"(id - 1) * 2 = 8", {}, "1"},
    {"d - 1 < '15.03.2024'", {}, "0,1,2"},
    {"code + id = 'a1'", {}, "0"},
    // a quoted number in arithmetic other than + takes the other operand's type
    {"id - '1' = 4", {}, "1"},
    {"qty * '2' = 5", {}, "0"},
    {"'10' / qty = 4", {}, "0"},
    // a date less a date is a number of days
    {"d - day > 0.4", {}, "0"},
    {"d - day = 0", {}, "2"},
    {"d - day > '0,4'", {}, "0"},
    // functions
    {"upper(code) = 'A'", {}, "0"},
    {"lower(s_caption) like 'иван%'", {}, "0,2"},
    {"substring(s_caption, 1, 6) = 'Иванов'", {}, "0"},
    {"trimleft(code, 'a') = ''", {}, "0,2"},
    {"year(d) = 2024", {}, "0"},
    {"month(d) = 12 and day(d) = 31", {}, "2"},
    {"hour(d) = 10 and minute(d) = 20 and second(d) = 30", {}, "0"},
    {"year(getdate()) > 2000", {}, "0,1,2"},
    // text compared with '*' at the end: the characters before it
    {"code = 'a*'", {}, "0"},
    {"code = 'a*'", TFilterOptions{foNoPartialCompare}, ""},
    {"code = 'b*'", CI, "1"},
    {"s_caption = 'Ив*'", {}, "0"},
    {"s_caption <> 'Ив*'", {}, "1,2"},
    {"code = '*'", {}, "0,1,2"},
    // texts order by the locale
    {"s_caption > 'Петров'", {}, "1"},
    {"code < 'b'", CI, "0,2"},
};

TEST(ExprFilter, RecordsAcceptedByFilterTexts) {
  for (const TFilterCase& C : FilterCases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(Matching(String::fromUtf8(C.Text), C.Options), C.Rows);
  }
}

struct TValueCase {
  const char* Text;
  int Row;
  Variant Expected;
};

TEST(ExprFilter, ExpressionValues) {
  const TValueCase Cases[] = {
      {"qty + 1", 2, Null()},
      {"s_caption + qty", 2, String::fromUtf8("иван_сын")},
      {"'x' + null", 0, String("x")},
      {"null + null", 0, Null()},
      {"id * 2 + 1", 1, 11},
      {"substring(upper(s_caption), year(d) - 2020, 3)", 0, String::fromUtf8("НОВ")},
      {"substring('abc', 2)", 0, String("bc")},
      {"substring('abc', 0, 2)", 0, String("ab")},
      {"substring('abc', 5)", 0, String("")},
      {"substring(memo, 1, 3)", 1, Null()},
      {"trim('0012000', '0')", 0, String("12")},
      {"trim('0012000', '00')", 0, String("0012000")},
      {"trimright('ab  ')", 0, String("ab")},
      {"trimleft('  ab ')", 0, String("ab ")},
      {"trim(memo)", 1, Null()},
      {"upper(memo)", 1, Null()},
      {"year(d)", 1, Null()},
      {"day(d)", 0, Variant(Word(15))},
      {"lower('ПрИвЕт')", 0, String::fromUtf8("привет")},
  };
  for (const TValueCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    const Variant V = ValueOf(String::fromUtf8(C.Text), C.Row);
    if (C.Expected.IsNull()) {
      EXPECT_TRUE(V.IsNull()) << V.AsString().toStdString();
    } else {
      EXPECT_FALSE(V.IsNull());
      if (!V.IsNull()) {
        EXPECT_TRUE(VarSameValue(V, C.Expected)) << V.AsString().toStdString();
      }
    }
  }
}

// The type a text's value has, as data sets read it for the fields of aggregates and defaults.
TEST(ExprFilter, ResultTypes) {
  struct TCase {
    const char* Text;
    TParserOptions Options;
    TFieldType Type;
  };
  const TParserOptions Value{poExtSyntax, poDefaultExpr}, Agg{poExtSyntax, poAggregate};
  const TCase Cases[] = {
      {"id > 1", TParserOptions{poExtSyntax}, ftBoolean},
      {"d - day", Value, ftFloat},
      {"d - 1", Value, ftDateTime},
      {"getdate()", Value, ftDateTime},
      {"id + 1", Value, ftInteger},
      {"id / 2", Value, ftFloat},
      {"code + id", Value, ftString},
      {"'abc'", Value, ftString},
      {"null", Value, ftUnknown},
      {"MAX(d) - MIN(d)", Agg, ftFloat},
      {"COUNT(*)", Agg, ftInteger},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    const TExprParser P(Resolve, String::fromUtf8(C.Text), {}, C.Options, String(), nullptr);
    EXPECT_EQ(P.ResultType(), C.Type);
  }
}

TEST(ExprFilter, DivisionByZeroRaisesWhileEvaluating) {
  const TExprEvaluator Eval(Compile("qty / (id - 1) > 0"));
  const std::vector<TRow> Data = Rows();
  EXPECT_TRUE(Eval.IsTrue(Context(Data, 1)));
  EXPECT_THROW(Eval.IsTrue(Context(Data, 0)), Exception);
}

struct TLikeCase {
  const char* Text;
  const char* Pattern;
  bool CaseInsensitive;
  bool Star;
  bool UnderscoreLiteral;
  bool Expected;
};

TEST(ExprFilter, LikeMatcher) {
  const TLikeCase Cases[] = {
      {"ab", "ab%", false, false, false, true},
      {"abc", "ab%", false, false, false, true},
      {"xab", "ab%", false, false, false, false},
      {"AB", "ab%", false, false, false, false},
      {"AB", "ab%", true, false, false, true},
      {"xab", "x%ab%ab", false, false, false, false},
      {"xabab", "x%ab%ab", false, false, false, true},
      {"", "%", false, false, false, true},
      {"", "%%", false, false, false, true},
      {"", "_", false, false, false, false},
      {"abc", "", false, false, false, false},
      {"", "", false, false, false, true},
      {"mississippi", "m%iss%ppi", false, false, false, true},
      {"abcbc", "%bc", false, false, false, true},
      {"abcbd", "%bc", false, false, false, false},
      // "_" next to "%" still needs its character; a text used up before the pattern is not a match
      {"a", "a_%", false, false, false, false},
      {"ab", "a_%", false, false, false, true},
      {"ab", "ab%x%", false, false, false, false},
      {"b", "%ab", false, false, false, false},
      // "*" is a wildcard only when asked for
      {"Иванов Иван", "*Иван*", false, true, false, true},
      {"Иванов", "*Иван*", false, false, false, false},
      {"*Иван*", "*Иван*", false, false, false, true},
      {"ЁЖИК", "ёж%", true, false, false, true},
      {"axb", "a_b", false, false, true, false},
      {"a_b", "a_b", false, false, true, true},
  };
  for (const TLikeCase& C : Cases) {
    SCOPED_TRACE(std::string(C.Text) + " LIKE " + C.Pattern);
    EXPECT_EQ(ExprLikeMatch(String::fromUtf8(C.Text), String::fromUtf8(C.Pattern), C.CaseInsensitive, C.Star,
                            C.UnderscoreLiteral),
              C.Expected);
  }
}

// The whole-pattern reference: may the text from T on match the pattern from P on (plain recursion over
// short texts).
bool LikeReference(const std::u16string& T, size_t Ti, const std::u16string& P, size_t Pi, bool Star,
                   bool UnderscoreLiteral) {
  if (Pi == P.size()) return Ti == T.size();
  const char16_t C = P[Pi];
  if (C == u'%' || (Star && C == u'*'))
    return LikeReference(T, Ti, P, Pi + 1, Star, UnderscoreLiteral) ||
           (Ti < T.size() && LikeReference(T, Ti + 1, P, Pi, Star, UnderscoreLiteral));
  if (Ti == T.size()) return false;
  const bool Same = (C == u'_' && !UnderscoreLiteral) || C == T[Ti];
  return Same && LikeReference(T, Ti + 1, P, Pi + 1, Star, UnderscoreLiteral);
}

TEST(ExprFilter, LikeMatcherAgainstReference) {
  // Short texts and patterns over a few letters, so that every wildcard meets repeats of what it must skip.
  std::mt19937 Rng(7901);
  const std::u16string TextLetters = u"abж";
  const std::u16string PatternLetters = u"abж%_*";
  auto Draw = [&](const std::u16string& From, int MaxLen) {
    std::u16string S(std::uniform_int_distribution<int>(0, MaxLen)(Rng), u' ');
    for (char16_t& C : S) C = From[std::uniform_int_distribution<size_t>(0, From.size() - 1)(Rng)];
    return S;
  };
  for (int I = 0; I < 20000; ++I) {
    const std::u16string T = Draw(TextLetters, 7), P = Draw(PatternLetters, 6);
    const bool Star = I % 2, UnderscoreLiteral = I % 3 == 0;
    const bool Expected = LikeReference(T, 0, P, 0, Star, UnderscoreLiteral);
    const String Text = String::fromStdU16String(T), Pattern = String::fromStdU16String(P);
    ASSERT_EQ(ExprLikeMatch(Text, Pattern, false, Star, UnderscoreLiteral), Expected)
        << "'" << Text.toStdString() << "' LIKE '" << Pattern.toStdString() << "'" << (Star ? " (* too)" : "")
        << (UnderscoreLiteral ? " (_ literal)" : "");
  }
}

TEST(ExprFilter, LikeOnLongTextsStaysLinear) {
  // A backtracking matcher without the "go back to the last %" rule takes exponential time here.
  const String Text = String(3000, u'a');
  const String Pattern = String("%a%a%a%a%a%a%a%a%a%a%b");
  EXPECT_FALSE(ExprLikeMatch(Text, Pattern, false));
}

}  // namespace
