// Parameters: finding ":name" markers in SQL text, typed values and look-up by name.
#include <gtest/gtest.h>

#include "framework/db/DB.h"

// Each text is parsed with creation on, then both the rewritten SQL and the collected names are
// compared, so a marker wrongly found inside a literal shows up twice.
TEST(Params, ParseSQLReplacesMarkersOutsideStringsCommentsAndCasts) {
  struct Case {
    const char* SQL;
    const char* Parsed;
    QStringList Names;
  };
  // The doubled quote in 'it''s :y' and the backslash quote in E'it\'s :j' must not end their
  // literals, or the markers behind them would be replaced. An unterminated literal runs to the
  // end of the text, and ":=" or a lone colon makes no name.
  const Case Cases[] = {
      {"select * from t where id=:id and name=:name", "select * from t where id=? and name=?", {"id", "name"}},
      {"select kol_vo::numeric-brak::numeric, :p", "select kol_vo::numeric-brak::numeric, ?", {"p"}},
      {"select ':x', \"a:b\", 'it''s :y' from t where a=:a",
       "select ':x', \"a:b\", 'it''s :y' from t where a=?",
       {"a"}},
      {"select 1 -- :c\n, :d", "select 1 -- :c\n, ?", {"d"}},
      {"/* :e */ :f", "/* :e */ ?", {"f"}},
      {"select $$ :g $$, $q$ :h $q$, :i", "select $$ :g $$, $q$ :h $q$, ?", {"i"}},
      {"select E'it\\'s :j', :k", "select E'it\\'s :j', ?", {"k"}},
      {"a = :\"my param\"", "a = ?", {"my param"}},
      {"where data=:дата and ok<>:OK", "where data=? and ok<>?", {"дата", "OK"}},
      {"x := 1, y = ':", "x := 1, y = ':", {}},
      {"select 'unterminated :z", "select 'unterminated :z", {}},
  };
  for (const Case& C : Cases) {
    TParams Params;
    EXPECT_EQ(Params.ParseSQL(String(C.SQL), true), String(C.Parsed)) << C.SQL;
    QStringList Names;
    for (Integer I = 0; I < Params.Count(); ++I) Names << Params[I]->Name();
    EXPECT_EQ(Names, C.Names) << C.SQL;
  }
}

TEST(Params, RepeatedMarkersMakeOneParameter) {
  TParams Params;
  EXPECT_EQ(Params.ParseSQL("a=:x or b=:X or c=:y", true), "a=? or b=? or c=?");
  // Names match without case, so three placeholders share two parameters: x serves the first two,
  // y the third.
  ASSERT_EQ(Params.Count(), 2);
  // MarkerNames, by contrast, lists x and X separately.
  EXPECT_EQ(TParams::MarkerNames("a=:x or b=:X or c=:y"), QStringList({"x", "X", "y"}));
  // Without DoCreate the list stays as it is.
  Params.ParseSQL(":other", false);
  EXPECT_EQ(Params.Count(), 2);
  EXPECT_EQ(Params[0]->ParamType(), ptInput);
  EXPECT_EQ(Params[0]->DataType(), ftUnknown);
}

// The steps build on one list: b holds 5, then 7, then null, and at last a text, so their order
// matters.
TEST(Params, ValuesCarryTheirTypes) {
  TParams Params;
  Params.ParseSQL(":a :b :c :d", true);
  Params.ParamByName("a")->SetValue(String("текст"));
  EXPECT_EQ(Params.ParamByName("A")->DataType(), ftWideString);
  EXPECT_TRUE(Params.ParamByName("a")->Bound());
  Params.ParamByName("b")->SetAsInteger(5);
  EXPECT_EQ(Params.ParamByName("b")->DataType(), ftInteger);
  // The half day is noon; a date parameter drops it and reads back as midnight.
  Params.ParamByName("c")->SetAsDate(EncodeDate(2024, 3, 5) + 0.5);
  EXPECT_EQ(Params.ParamByName("c")->DataType(), ftDate);
  EXPECT_DOUBLE_EQ(Params.ParamByName("c")->AsDateTime().Val, EncodeDate(2024, 3, 5).Val);
  EXPECT_TRUE(Params.ParamByName("d")->IsNull());
  EXPECT_FALSE(Params.ParamByName("d")->Bound());
  EXPECT_EQ(Params.ParamByName("d")->AsInteger(), 0);

  // Names split at the semicolon give an array in the same order, so index 1 is b.
  const Variant AB = Params.ParamValues("a;b");
  ASSERT_TRUE(AB.IsArray());
  EXPECT_EQ(AB[1].AsInteger(), 5);
  Params.SetParamValues("b;d", VarArrayOf({7, 8.5}));
  EXPECT_EQ(Params.ParamByName("b")->AsInteger(), 7);
  EXPECT_DOUBLE_EQ(Params.ParamByName("d")->AsFloat(), 8.5);

  Params.ParamByName("b")->Clear();
  EXPECT_TRUE(Params.ParamByName("b")->IsNull());
  // Clear removes the value but keeps the type.
  EXPECT_EQ(Params.ParamByName("b")->DataType(), ftInteger);

  TParams Other;
  Other.ParseSQL(":b :z", true);
  Other.ParamByName("b")->SetAsString("из другого");
  // Values are matched by name: b is taken over, while z, known only to Other, is not added.
  Params.AssignValues(&Other);
  EXPECT_EQ(Params.ParamByName("b")->AsString(), "из другого");
  EXPECT_EQ(Params.FindParam("z"), nullptr);

  try {
    // Unlike FindParam, which returns nullptr, ParamByName throws for an unknown name.
    Params.ParamByName("zz");
    FAIL() << "no error";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), "Parameter 'zz' not found");
  }
}
