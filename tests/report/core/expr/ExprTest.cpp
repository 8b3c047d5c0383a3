// Report expressions: the table of expressions and values in tests/data/report/expressions.tsv, aggregates,
// environments and the typed accessors. Errors come back as values; only the accessors raise.
#include <gtest/gtest.h>

#include <QFile>
#include <cmath>

#include "framework/rtl/SysUtils.h"
#include "report/core/QREvaluator.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestEnv.h"
#include "tests/report/core/expr/ExprCases.h"

namespace {

// A one-record data set T1 the expressions name.
struct TFixture {
  // Owns the data set, while DataSets holds just its bare pointer. Members are destroyed in
  // reverse order, so declaring it first keeps it alive until the list and the environment are
  // gone.
  std::unique_ptr<TTestDataSet> DS{new TTestDataSet()};
  TQREvEnvironment Env;
  TList DataSets;
  TFixture() {
    DS->SetName(QStringLiteral("T1"));
    DS->FieldDefs()->Add(QStringLiteral("nom"), ftWideString, 20);
    DS->FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
    DS->FieldDefs()->Add(QStringLiteral("big"), ftLargeint);
    DS->FieldDefs()->Add(QStringLiteral("price"), ftFloat);
    DS->FieldDefs()->Add(QStringLiteral("flag"), ftBoolean);
    // The name holds a minus sign, so an expression can mistake it for x minus y.
    DS->FieldDefs()->Add(QStringLiteral("x-y"), ftInteger);
    // Values stand in the order of the field definitions. 5000000000 exceeds the 32-bit maximum of
    // 2147483647, so a narrowed read would show.
    DS->AddRow({Variant(QStringLiteral("Болт")), Variant(7), Variant(Int64(5000000000LL)), Variant(2.5), Variant(true),
                Variant(4)});
    DS->Open();
    DataSets.Add(DS.get());
    // The second argument is itself expression text, so this constant evaluates to the integer 0.
    Env.AddFunction(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
    Env.AddFunction(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
    Env.SetDatasets(&DataSets);
    Env.Prepare();
  }
  // The body runs before any member is destroyed, so the environment still has its list and data
  // set while it lets go.
  ~TFixture() { Env.Unprepare(); }
  // A new evaluator for each text keeps aggregates and prepared state from leaking between cases;
  // the environment and the record are shared.
  TQREvResult Eval(const String& Text) {
    TQREvaluator E;
    E.SetDataSets(&DataSets);
    E.SetEnvironment(&Env);
    return E.Calculate(Text);
  }
};

TEST(ReportExpressions, TableOfCases) {
  TFixture F;
  const std::vector<TExprCase> Cases = ReadExprCases(QStringLiteral("expressions.tsv"));
  for (const TExprCase& C : Cases) {
    const TQREvResult V = F.Eval(C.Expr);
    SCOPED_TRACE("line " + std::to_string(C.Line) + ": " + C.Expr.toStdString());
    EXPECT_STREQ(KindName(V.Kind), C.Kind.toLatin1().constData()) << ValueText(V).toStdString();
    // Floats are compared as numbers, within 4 units in the last place, so the table needs more
    // than 15 digits for endless fractions: 0.333333333333333 is about 6 units away from 1/3 and
    // would fail.
    if (C.Kind == QStringLiteral("FLOAT") && V.Kind == resDouble) {
      EXPECT_DOUBLE_EQ(V.dblResult, C.Value.toDouble());
    } else if (!(C.Kind == QStringLiteral("ERROR") && C.Value == QStringLiteral("*"))) {
      // Reached by all other kinds, and by a FLOAT case that gave another kind. An ERROR case with
      // "*" skips it, so any error text passes there.
      EXPECT_EQ(ValueText(V).toStdString(), C.Value.toStdString());
    }
  }
  // A loop over a shortened table would pass unnoticed; this demands at least 91 cases.
  EXPECT_GT(Cases.size(), 90u);
}

// Aggregates grow only while the expression aggregates, and Reset clears them.
TEST(ReportExpressions, AggregatesOverPasses) {
  // Results are compared as text, so one table serves numbers and strings; a float 3.0 also prints
  // as "3", hence the kind is not checked here. SUM(v)+SUM(v) gives 9 + 9 = 18, and after Reset
  // the IF sees 0 > 5 and turns to 'small'.
  struct Case {
    const char* Expr;
    const char* After3;  // after passes over 2, 3, 4
    const char* AfterReset;
  } Cases[] = {{"SUM(v)", "9", "0"},
               {"AVERAGE(v)", "3", "0"},
               {"COUNT", "3", "0"},
               {"MAX(v)", "4", "0"},
               {"MIN(v)", "2", "0"},
               {"SUM(v)+SUM(v)", "18", "0"},
               {"IF(SUM(v)>5, 'big', 'small')", "big", "small"}};
  TTestDataSet DS;
  DS.SetName(QStringLiteral("D"));
  DS.FieldDefs()->Add(QStringLiteral("v"), ftInteger);
  DS.AddRow({Variant(2)});
  DS.AddRow({Variant(3)});
  DS.AddRow({Variant(4)});
  DS.Open();
  TList L;
  L.Add(&DS);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Expr);
    TQREvaluator E;
    E.SetDataSets(&L);
    E.Prepare(QString::fromLatin1(C.Expr));
    // Holds as well where the aggregate is nested, as in the IF case.
    EXPECT_TRUE(E.IsAggreg());
    // Each call takes in the current record. First is needed because the previous case left the
    // shared data set at its end.
    for (DS.First(); !DS.Eof(); DS.Next()) E.DoAggregate();
    EXPECT_EQ(ValueText(E.Value()).toStdString(), C.After3);
    EXPECT_EQ(ValueText(E.Value()).toStdString(), C.After3) << "reading does not aggregate";
    // Clears the totals but keeps the expression prepared, so Value can be read straight away.
    E.Reset();
    EXPECT_EQ(ValueText(E.Value()).toStdString(), C.AfterReset);
  }
}

TEST(ReportExpressions, MinMaxOfBooleansAndSumOfBigIntegers) {
  TQREvaluator E;
  E.Prepare(QStringLiteral("MIN(flag)"));
  // No data set: the name is unknown and every pass sees the same error value; MIN keeps the first value.
  E.DoAggregate();
  EXPECT_EQ(E.Value().Kind, resError);
  TTestDataSet DS;
  DS.SetName(QStringLiteral("D"));
  DS.FieldDefs()->Add(QStringLiteral("b"), ftBoolean);
  DS.FieldDefs()->Add(QStringLiteral("n"), ftLargeint);
  // False comes second, so MIN has to replace its first value, and MAX has to keep True past it.
  // Each integer is already too big for 32 bits, and three of them make 9000000000.
  for (bool B : {true, false, true}) DS.AddRow({Variant(B), Variant(Int64(3000000000LL))});
  DS.Open();
  TList L;
  L.Add(&DS);
  TQREvaluator Min, Max, Sum;
  for (auto* X : {&Min, &Max, &Sum}) X->SetDataSets(&L);
  Min.Prepare(QStringLiteral("MIN(b)"));
  Max.Prepare(QStringLiteral("MAX(b)"));
  Sum.Prepare(QStringLiteral("SUM(n)"));
  for (DS.First(); !DS.Eof(); DS.Next())
    for (auto* X : {&Min, &Max, &Sum}) X->DoAggregate();
  EXPECT_EQ(ValueText(Min.Value()), QStringLiteral("False"));
  EXPECT_EQ(ValueText(Max.Value()), QStringLiteral("True"));
  EXPECT_EQ(Sum.Value().Kind, resInt);
  EXPECT_EQ(Sum.Value().intResult, 9000000000LL);
}

// Quantities like "1,5": a sum of fractions, and an integer sum that a fraction joins, keep every part.
TEST(ReportExpressions, SumsOfFractions) {
  TTestDataSet DS;
  DS.SetName(QStringLiteral("D"));
  DS.FieldDefs()->Add(QStringLiteral("f"), ftFloat);
  DS.FieldDefs()->Add(QStringLiteral("i"), ftInteger);
  DS.AddRow({Variant(0.5), Variant(1)});
  DS.AddRow({Variant(1.25), Variant(2)});
  DS.AddRow({Variant(2.0), Variant(3)});
  DS.Open();
  TList L;
  L.Add(&DS);
  TQREvaluator Sum, Avg, Mixed;
  for (auto* X : {&Sum, &Avg, &Mixed}) X->SetDataSets(&L);
  Sum.Prepare(QStringLiteral("SUM(f)"));
  Avg.Prepare(QStringLiteral("AVERAGE(f)"));
  // The rows give 1, then 1.25 from f, then 3. The total starts as an integer and must become a
  // float at the second row to reach 5.25.
  Mixed.Prepare(QStringLiteral("SUM(IF(i = 2, f, i))"));
  for (DS.First(); !DS.Eof(); DS.Next())
    for (auto* X : {&Sum, &Avg, &Mixed}) X->DoAggregate();
  // Asserted first because dblResult counts only when the kind is resDouble.
  ASSERT_EQ(Sum.Value().Kind, resDouble);
  EXPECT_DOUBLE_EQ(Sum.Value().dblResult, 3.75);
  EXPECT_DOUBLE_EQ(Avg.Value().dblResult, 1.25);
  ASSERT_EQ(Mixed.Value().Kind, resDouble);
  EXPECT_DOUBLE_EQ(Mixed.Value().dblResult, 1 + 1.25 + 3);
}

// An evaluator given no list of data sets keeps one of its own: the fields of the data sets added to it are
// found; a list given later takes its place.
TEST(ReportExpressions, DataSetsOfItsOwn) {
  TTestDataSet DS;
  DS.SetName(QStringLiteral("D"));
  DS.FieldDefs()->Add(QStringLiteral("v"), ftInteger);
  DS.AddRow({Variant(4)});
  DS.Open();
  TQREvaluator E;
  ASSERT_NE(E.DataSets(), nullptr);
  // The list belongs to the evaluator, but the data set added to it stays with the test.
  E.DataSets()->Add(&DS);
  EXPECT_EQ(E.DataSets()->Count(), 1);
  EXPECT_EQ(ValueText(E.Calculate(QStringLiteral("v * 2"))), QStringLiteral("8"));
  EXPECT_EQ(ValueText(E.Calculate(QStringLiteral("D.v + 1"))), QStringLiteral("5"));
  TList Other;
  E.SetDataSets(&Other);
  EXPECT_EQ(E.DataSets(), &Other);
  // The new list is empty, so D is no longer searched. The message shows the name in upper case
  // although the expression has "v".
  EXPECT_EQ(ValueText(E.Calculate(QStringLiteral("v"))), QStringLiteral("Unknown function : V"));
}

TEST(ReportExpressions, EnvironmentNamesConstantsAndRecursion) {
  TQREvEnvironment Env;
  Env.AddFunction(QStringLiteral("pagenumber"), QStringLiteral("0"));
  // Names match regardless of case and the first definition wins: four calls leave three entries,
  // and the expression stays "0", not "99".
  Env.AddFunction(QStringLiteral("PageNumber"), QStringLiteral("99"));
  // Adding and preparing a self-referring entry is accepted; the error appears when it is
  // evaluated.
  Env.AddFunction(QStringLiteral("A"), QStringLiteral("A+1"));
  Env.AddFunction(QStringLiteral("TWICE"), QStringLiteral("PAGENUMBER*2"));
  ASSERT_EQ(Env.Count(), 3);
  EXPECT_EQ(Env.Strings(0), QStringLiteral("PAGENUMBER"));
  EXPECT_EQ(Env.Entry(0)->Expression(), QStringLiteral("0"));
  Env.Prepare();
  TQREvaluator E;
  E.SetEnvironment(&Env);
  E.Prepare(QStringLiteral("PAGENUMBER + TWICE"));
  EXPECT_EQ(E.Value().intResult, 0);
  // A constant updated in place is seen without preparing again.
  TQREvEnvironment::SetIntegerConstant(Env.GetConstant(QStringLiteral("PAGENUMBER")), 7);
  // TWICE sees the new constant too: 7 + 7 * 2 = 21.
  EXPECT_EQ(E.Value().intResult, 21);
  EXPECT_EQ(ValueText(E.Calculate(QStringLiteral("A"))), QStringLiteral("Recursive calls not allowed"));
  // An unknown name still yields an element, owned by the caller, whose value is the error.
  // GetConstant returns null instead, so its result needs a check before use.
  std::unique_ptr<TQREvElement> Missing(Env.Element(QStringLiteral("absent")));
  EXPECT_EQ(Missing->Value(nullptr).StringVal, QStringLiteral("Unknown function : absent"));
  EXPECT_EQ(Env.GetConstant(QStringLiteral("absent")), nullptr);
  // The evaluator was prepared against Env, so it lets go first.
  E.UnPrepare();
  Env.Unprepare();
  EXPECT_FALSE(Env.Prepared());
}

TEST(ReportExpressions, LibraryRegistrationAndEntries) {
  TQRFunctionLibrary* L = GlobalFunctionLibrary();
  // The library is global and other code may register functions in it, so later checks compare
  // with this count, not a fixed one.
  const Integer Before = L->EntryList()->Count();
  EXPECT_GE(Before, 21);
  TQRLibraryEntry* Sum = L->GetEntry(L->EntryList()->IndexOf(QStringLiteral("SUM")));
  ASSERT_NE(Sum, nullptr);
  EXPECT_EQ(Sum->Description, QStringLiteral("SUM(<X>)|Sums the numeric <X>"));
  EXPECT_EQ(Sum->Data, QStringLiteral("3N"));
  // The count is one past the last index; such an index gives null.
  EXPECT_EQ(L->GetEntry(Before), nullptr);
  // A name already present adds no second entry, so repeated registration leaves the count alone.
  RegisterExprFunctionOnce(&NewQREvElement<TQREvElementFunction>, QStringLiteral("SUM"), String(), String(), String());
  EXPECT_EQ(L->EntryList()->Count(), Before);
}

TEST(ReportExpressions, AccessorsRaiseAndValueNeedsPrepare) {
  TQREvaluator E;
  EXPECT_THROW(E.Value(), Exception);
  E.Prepare(QStringLiteral("1/0"));
  EXPECT_EQ(E.Value().Kind, resError);
  try {
    E.AsString();
    // Reached only if AsString does not raise. FAIL returns from the test and throws nothing the
    // catch below could swallow.
    FAIL();
  } catch (const Exception& X) {
    // The accessor puts its own prefix before the error text that Value would return.
    EXPECT_EQ(X.Message(), QStringLiteral("Error in expression : Cannot divide by 0"));
  }
  // The same evaluator takes a new expression without UnPrepare in between.
  E.Prepare(QStringLiteral("'yes'"));
  try {
    E.AsInteger();
    FAIL();
  } catch (const Exception& X) {
    EXPECT_EQ(X.Message(), QStringLiteral("Not a numeric value"));
  }
  E.Prepare(QStringLiteral("'true'"));
  EXPECT_TRUE(E.AsBoolean());
  // Division of two integers keeps the fraction: the value is 2.5.
  E.Prepare(QStringLiteral("5/2"));
  EXPECT_EQ(E.AsInteger(), 2);  // halves to even
  EXPECT_EQ(E.AsString(), FloatToStr(2.5));
}

}  // namespace
