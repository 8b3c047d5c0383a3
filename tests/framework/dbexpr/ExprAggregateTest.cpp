// Aggregate expressions run over the rows of a view.
#include "tests/framework/dbexpr/ExprFixture.h"

using namespace exprtest;

namespace {

// Compiles with poAggregate and evaluates with row -1: an aggregate belongs to no single record,
// and the evaluator supplies the row numbers itself.
Variant Aggregate(const String& Text, const std::vector<TRow>& Data) {
  const TExprEvaluator Eval(Compile(Text, {}, TParserOptions{poExtSyntax, poAggregate}));
  return Eval.Evaluate(Context(Data, -1));
}

TEST(ExprAggregate, FunctionsOverTheRows) {
  struct TCase {
    const char* Text;
    Variant Expected;
  };
  // qty is 2.5, 10 and Null; code "a", "B" and ""
  const TCase Cases[] = {
      {"SUM(qty)", 12.5},
      {"sum(qty * 2) - 5", 20.0},
      {"COUNT(qty)", 2},
      {"COUNT(*)", 3},
      {"AVG(qty)", 12.5 / 3},  // a Null row still counts in the divisor
      {"MIN(qty)", 2.5},       // Nulls take no part
      {"MAX(qty)", 10.0},
      {"MAX(d)", Variant(DT(2024, 3, 15, 10, 20, 30, 456))},
      {"MIN(code)", String("")},
      {"MAX(code)", String("B")},
      {"SUM(qty) / COUNT(*)", 12.5 / 3},
      {"SUM(id) + MAX(id)", 20},
      {"COUNT(memo)", 2},
  };
  const std::vector<TRow> Data = Rows();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    const Variant V = Aggregate(String::fromUtf8(C.Text), Data);
    EXPECT_TRUE(VarSameValue(V, C.Expected)) << V.AsString().toStdString();
  }
}

// No rows and rows without values are different cases. SUM over an empty view is Null, but over
// three Null quantities it is 0. MIN and MAX are Null in both cases, and COUNT of an empty view is
// 0, not Null.
TEST(ExprAggregate, EmptyViewAndAllNullColumn) {
  const std::vector<TRow> None;
  EXPECT_TRUE(Aggregate("SUM(qty)", None).IsNull());
  EXPECT_TRUE(Aggregate("MAX(qty)", None).IsNull());
  EXPECT_TRUE(VarSameValue(Aggregate("COUNT(qty)", None), 0));
  EXPECT_TRUE(VarSameValue(Aggregate("COUNT(*)", None), 0));

  std::vector<TRow> Nulls = Rows();
  // Index 4 is the qty column; the other columns keep their values.
  for (TRow& R : Nulls) R[4] = Null();
  EXPECT_TRUE(VarSameValue(Aggregate("SUM(qty)", Nulls), 0));
  EXPECT_TRUE(Aggregate("MIN(qty)", Nulls).IsNull());
}

// These errors come from Compile alone, so no rows are needed. An aggregate may be combined with
// constants or other aggregates, but not with a field read outside it, nor nested in another.
TEST(ExprAggregate, ScopeRules) {
  struct TCase {
    const char* Text;
    TParserOptions Options;
    const char* Error;
  };
  const TParserOptions Agg{poExtSyntax, poAggregate};
  const TCase Cases[] = {
      {"SUM(qty) + id", Agg, "Operation cannot mix aggregate value with record-varying value"},
      {"SUM(SUM(qty))", Agg, "Operation cannot mix aggregate value with record-varying value"},
      {"qty + 1", Agg, "Expression is not an aggregate expression"},
      {"SUM(qty) > 1", TParserOptions{poExtSyntax}, "Aggregate expressions not allowed in filters"},
      {"SUM(code)", Agg, "Type mismatch in expression"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    try {
      Compile(C.Text, {}, C.Options);
      ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message().toStdString(), C.Error);
    }
  }
}

TEST(ExprAggregate, ArgumentIsEvaluatedForEachRow) {
  std::vector<int> Asked;
  const std::vector<TRow> Data = Rows();
  TExprEvalContext C = Context(Data, -1);
  // Copied before FieldValue is replaced. The new function calls Inner; going through C.FieldValue
  // there would make it call itself without end.
  const TExprFieldValueFunc Inner = C.FieldValue;
  // Captures by reference, so Asked and Inner must live as long as C is evaluated.
  C.FieldValue = [&](Integer FieldNo, const String& Name, Integer Row) {
    Asked.push_back(Row);
    return Inner(FieldNo, Name, Row);
  };
  const TExprEvaluator Eval(Compile("MAX(id) * 10", {}, TParserOptions{poExtSyntax, poAggregate}));
  // The largest id is 7, and the multiplication by 10 is applied once to the finished maximum,
  // giving 70.
  EXPECT_TRUE(VarSameValue(Eval.Evaluate(C), 70));
  // Each row is asked for once and in order, and the context's own row, -1, is never passed on.
  EXPECT_EQ(Asked, (std::vector<int>{0, 1, 2}));
}

}  // namespace
