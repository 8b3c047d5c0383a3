// The typed filter parser: a table of filter texts through parse, the canonical text and parse again (the
// record must come back the same), each error with its Russian message, and the data-set filter texts the
// column filters build. The user's locale is the Russian one (decimal comma, dd.mm.yyyy).
#include <gtest/gtest.h>

#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBUtilsEh.h"

namespace {

// Checks the parser by turning its results into short strings: the two Repr overloads print a
// value and a whole record, so one literal in a table row states operators, operand types and
// values together. The fixture gives each test a fresh grid with one column, whose filter writes a
// record back as text for the second parse. A record needs its ExpressionType set before it is
// parsed, because the same text reads differently by type. Parse errors arrive as exceptions,
// while the parser's bool result only tells whether a second condition was read. The data-set
// texts at the end come from free functions and need no grid.
String Repr(const Variant& V) {
  if (V.IsNull()) return "Null";
  if (V.IsEmpty()) return "Empty";
  // Elements go through Repr again, so each keeps its own type mark: the list (1, null) prints as
  // [d:1,Null]. Both bounds are inclusive.
  if (V.IsArray()) {
    QStringList P;
    for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I) P << Repr(V.GetElement(I));
    return "[" + P.join(",") + "]";
  }
  // The invariant settings print a decimal point whatever the user's locale is, so the typed 1,5
  // shows as d:1.5. The d: mark keeps the number 5 apart from the text 5, which prints as s:5.
  if (V.VarType() == varDouble) return "d:" + FloatToStr(V.AsDouble(), TFormatSettings::Invariant());
  // In this format nn stands for minutes, since mm is the month. Seconds are not printed, so two
  // times within one minute look equal here.
  if (V.VarType() == varDate) return "t:" + FormatDateTime("yyyy-mm-dd hh:nn", V.AsDateTime());
  return "s:" + VarToStr(V);
}

String Repr(const TSTFilterExpressionEh& E) {
  String S = QString::number(E.Operator1) + " " + Repr(E.Operand1);
  // The second half is printed only when a relation is set. For ">= 10 and < 20" the result is "5
  // d:10 13 4 d:20": operator and operand, the relation, then operator and operand again.
  if (E.Relation != foNon) S += " " + QString::number(E.Relation) + " " + QString::number(E.Operator2) + " " + Repr(E.Operand2);
  return S;
}

// A grid column whose filter writes the canonical text of a record.
class FilterParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Grid = std::make_unique<TDBGridEh>(nullptr);
    Column = Grid->Columns()->Add();
  }
  // Replaces the column's filter with E on each call. Because a record is set and not a text,
  // ExpressionStr has to build the text from the operators and operands.
  String Canonical(const TSTFilterExpressionEh& E) {
    Column->STFilter()->SetExpression(E);
    return Column->STFilter()->ExpressionStr();
  }
  std::unique_ptr<TDBGridEh> Grid;
  // Obtained from the grid's Columns and not deleted here; use it only while Grid is alive.
  TColumnEh* Column = nullptr;
};

struct TCase {
  TSTOperandTypeEh Type;
  // Matters for a bare operand: "abc" becomes %abc% under fdoContains and %abc under fdoEndsWith.
  // Rows whose text has its own operator pass fdoAuto.
  TSTFilterDefaultOperatorEh Default;
  const char* Text;
  bool Two;            // a second condition was read
  const char* Record;  // Operator1 Operand1 [Relation Operator2 Operand2]
  const char* Text2;   // the canonical text
};

TEST_F(FilterParserTest, TextsParseToRecordsAndTheirCanonicalTextsParseBackTheSame) {
  // The codes in Record can be read off the texts beside them: 1 is =, 3 >, 4 <, 5 >=, 7 ~, 8 !~,
  // 9 In, 10 !In, 11 =Null, 12 <>Null, and 13 and 14 join with AND and OR. A list of one value is
  // stored as the plain value, so "NOT IN (1)" gives "10 d:1" without brackets.
  const TCase Cases[] = {
      // Bare operands: the column's type and the default operator choose the operator.
      {botString, fdoAuto, "abc", false, "7 s:abc", "~ 'abc'"},
      {botString, fdoAuto, "  New York  ", false, "7 s:New York", "~ 'New York'"},
      {botNumber, fdoAuto, "5", false, "1 d:5", "= 5"},
      {botString, fdoEqual, "abc", false, "1 s:abc", "= 'abc'"},
      {botString, fdoContains, "abc", false, "7 s:%abc%", "~ '%abc%'"},
      {botString, fdoContains, "%abc", false, "7 s:%abc", "~ '%abc'"},
      {botString, fdoEndsWith, "abc", false, "7 s:%abc", "~ '%abc'"},
      {botString, fdoDoesntBeginWith, "abc", false, "8 s:abc%", "!~ 'abc%'"},
      // Decimal commas: one value outside a list, a list separator inside one unless quoted.
      {botNumber, fdoAuto, "= 1,5", false, "1 d:1.5", "= 1,5"},
      {botNumber, fdoAuto, "In (1,5)", false, "9 [d:1,d:5]", "In (1,5)"},
      {botNumber, fdoAuto, "In ('1,5', 2)", false, "9 [d:1.5,d:2]", "In ('1,5',2)"},
      {botNumber, fdoAuto, "in (1, 2, 3)", false, "9 [d:1,d:2,d:3]", "In (1,2,3)"},
      {botNumber, fdoAuto, "NOT IN (1)", false, "10 d:1", "!In (1)"},
      {botString, fdoAuto, "In ('a', 'b')", false, "9 [s:a,s:b]", "In ('a','b')"},
      {botString, fdoAuto, "!In ('A','O''B')", false, "10 [s:A,s:O'B]", "!In ('A','O''B')"},
      {botNumber, fdoAuto, "in (1, null)", false, "9 [d:1,Null]", "In (1,'')"},
      // Null forms.
      {botNumber, fdoAuto, "=Null", false, "11 Null", "=Null"},
      {botNumber, fdoAuto, "<>Null", false, "12 Null", "<>Null"},
      {botNumber, fdoAuto, "!= NULL", false, "12 Null", "<>Null"},
      {botString, fdoAuto, "Null", false, "11 Null", "=Null"},
      {botString, fdoAuto, "not null", false, "12 Null", "<>Null"},
      // Forms the first condition cannot place become a LIKE of the whole text.
      {botString, fdoAuto, "> NULL", false, "7 s:> NULL", "~ '> NULL'"},
      {botString, fdoAuto, "IN (1,2", false, "7 s:IN (1,2", "~ 'IN (1,2'"},
      {botString, fdoAuto, "=1 (", false, "7 s:=1 (", "~ '=1 ('"},
      // Quotes.
      {botString, fdoAuto, "= 'O''Brien'", false, "1 s:O'Brien", "= 'O''Brien'"},
      {botString, fdoAuto, "= ''", false, "1 s:", "= ''"},
      {botString, fdoAuto, "~ 'abc%'", false, "7 s:abc%", "~ 'abc%'"},
      {botString, fdoAuto, "!~ '%x_'", false, "8 s:%x_", "!~ '%x_'"},
      {botString, fdoAuto, "= ' a AND b '", false, "1 s: a AND b ", "= ' a AND b '"},
      // Two conditions.
      {botNumber, fdoAuto, ">= 10 and < 20", true, "5 d:10 13 4 d:20", ">= 10 AND < 20"},
      {botNumber, fdoAuto, "> 5 | < 2", true, "3 d:5 14 4 d:2", "> 5 OR < 2"},
      {botNumber, fdoAuto, "=1 OR =Null", true, "1 d:1 14 11 Null", "= 1 OR =Null"},
      {botString, fdoAuto, "=A OR B", true, "1 s:A 14 7 s:B", "= 'A' OR ~ 'B'"},
      {botString, fdoAuto, "Tom and Jerry", true, "7 s:Tom 13 7 s:Jerry", "~ 'Tom' AND ~ 'Jerry'"},
      {botNumber, fdoAuto, ">1 & NOT IN (3, 4)", true, "3 d:1 13 10 [d:3,d:4]", "> 1 AND !In (3,4)"},
      // Dates: the user's format, "now" kept as text.
      {botDateTime, fdoAuto, ">= 01.02.2024", false, "5 t:2024-02-01 00:00", ">= 01.02.2024"},
      {botDateTime, fdoAuto, "> 01.02.2024 10:30", false, "3 t:2024-02-01 10:30", "> 01.02.2024 10:30:00"},
      {botDateTime, fdoAuto, "> now", false, "3 s:now", "> 'now'"},
      {botDateTime, fdoAuto, "in (01.02.2024, null)", false, "9 [t:2024-02-01 00:00,Null]", "In (01.02.2024,'')"},
      {botString, fdoAuto, "", false, "0 Null", ""},
      {botString, fdoAuto, "   ", false, "0 Null", ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    TSTFilterExpressionEh E;
    E.ExpressionType = C.Type;
    // False is no failure here; it means that the text held one condition or none, as "5" and the
    // empty text do.
    EXPECT_EQ(ParseFilterExpressionText(C.Text, E, C.Default), C.Two);
    EXPECT_EQ(E.ExpressionType, C.Type);
    EXPECT_EQ(Repr(E).toStdString(), std::string(C.Record));
    const String Text2 = Canonical(E);
    EXPECT_EQ(Text2.toStdString(), std::string(C.Text2));
    // An In list of Nulls has no text form that reads back; the others must.
    if (String(C.Text).contains("null", Qt::CaseInsensitive) && String(C.Record).startsWith("9")) continue;
    TSTFilterExpressionEh Again;
    Again.ExpressionType = C.Type;
    // The canonical text names its operator, so fdoAuto must do even for rows parsed with another
    // default: "abc" under fdoContains became "~ '%abc%'", which reads back as "7 s:%abc%".
    ParseFilterExpressionText(Text2, Again, fdoAuto);
    EXPECT_EQ(Repr(Again).toStdString(), Repr(E).toStdString()) << Text2.toStdString();
  }
}

TEST_F(FilterParserTest, ErrorsRaiseTheirMessageFollowedByTheText) {
  struct TErr {
    TSTOperandTypeEh Type;
    const char* Text;
    const char* Message;
  };
  // The quoted text in a message is trimmed at both ends but otherwise as typed, so " >=  " is
  // reported as ">=".
  const TErr Errors[] = {
      {botString, "(abc", "Ошибка в выражении: (abc"},
      {botString, "NOT abc", "Ошибка в выражении: NOT abc"},
      {botString, "AND 1", "Ошибка в выражении: AND 1"},
      {botNumber, "=1 OR", "Ошибка в выражении: =1 OR"},
      {botNumber, " >=  ", "Пропущено выражение после оператора: >="},
      {botNumber, "= <", "Пропущено выражение после оператора: = <"},
      {botNumber, "=1 OR >NULL", "Пропущено выражение перед Null: =1 OR >NULL"},
      {botNumber, "=1 =2", "Пропущен AND или OR: =1 =2"},
      {botString, "a = b", "Пропущен AND или OR: a = b"},
      {botNumber, "=1 OR (", "Неверное выражение: =1 OR ("},
      {botNumber, "=1 OR (2", "Неверное выражение: =1 OR (2"},
      {botNumber, "IN 1", "'(' пропущена: IN 1"},
      {botString, "Made in China", "'(' пропущена: Made in China"},
      {botString, "= 'abc", "Отсутствует кавычка: = 'abc"},
  };
  for (const TErr& C : Errors) {
    SCOPED_TRACE(C.Text);
    TSTFilterExpressionEh E;
    E.ExpressionType = C.Type;
    try {
      ParseFilterExpressionText(C.Text, E, fdoAuto);
      // Reached only when the parse returned normally. The failure is recorded without leaving the
      // test, so the remaining rows still run.
      ADD_FAILURE() << "no error";
    } catch (const Exception& X) {
      EXPECT_EQ(X.Message().toStdString(), std::string(C.Message));
    }
  }
  // A number or date that does not convert raises the platform's conversion error.
  TSTFilterExpressionEh E;
  E.ExpressionType = botNumber;
  EXPECT_THROW(ParseFilterExpressionText("= abc", E, fdoAuto), EConvertError);
  E.ExpressionType = botDateTime;
  EXPECT_THROW(ParseFilterExpressionText("> 32.13.2024", E, fdoAuto), EConvertError);
}

TEST_F(FilterParserTest, AFailedTextLeavesTheColumnFilterAsItWas) {
  TSTColumnFilterEh* F = Column->STFilter();
  F->SetExpressionStr("abc");
  // Through the column a bare "abc" becomes operator 1, equality, and not the LIKE that fdoAuto
  // gives a string in the table above. The later checks compare with this state, hence the fatal
  // assertion.
  ASSERT_EQ(Repr(F->ExpressionRef()).toStdString(), "1 s:abc");
  EXPECT_THROW(F->SetExpressionStr("= 'abc"), Exception);
  // A filter set from text gives that text back as typed, not the canonical "= 'abc'".
  EXPECT_EQ(F->ExpressionStr().toStdString(), "abc");
  EXPECT_EQ(Repr(F->ExpressionRef()).toStdString(), "1 s:abc");
}

TEST_F(FilterParserTest, HostileAndDegenerateTextsNeitherCrashNorHang) {
  // Long chains that would recurse or rescan per blank in a naive reader.
  const String Nots = String("NOT ").repeated(20000) + "LIKE 'a'";
  const String Blanks = "a" + String(" ").repeated(200000) + "b";
  const String Bangs = String("!").repeated(50000) + "~ 'x'";
  // Either outcome, a record or an Exception, is accepted for these texts; the loop only demands
  // that each parse ends.
  for (const String& T : {Nots, Blanks, Bangs, String("'; drop table x; --"), String("\x01\x02 = \x7f")}) {
    TSTFilterExpressionEh E;
    E.ExpressionType = botString;
    try {
      ParseFilterExpressionText(T, E, fdoAuto);
    } catch (const Exception&) {
    }
  }
  TSTFilterExpressionEh E;
  E.ExpressionType = botString;
  // Parsed again outside the try block, because this text must be accepted and not merely
  // survived.
  ParseFilterExpressionText(Blanks, E, fdoAuto);
  EXPECT_EQ(E.Operator1, foLike);
  // The size is 200002, one letter on each side of 200000 blanks, so inner blanks are neither
  // dropped nor merged.
  EXPECT_EQ(VarToStr(E.Operand1).size(), Blanks.size());
}

TEST(FilterDataSetTextTest, ConditionsInTheBracketedDialect) {
  struct TCond {
    TSTFilterOperatorEh Op;
    Variant Value;
    // Switches for the dialect. Without Like, a LIKE falls back to "="; with NullEq, a Null test
    // is written "= NULL" instead of "IS NULL"; without In, a list is spelled out as equalities
    // joined by OR.
    bool Like, NullEq, In;
    const char* Text;
  };
  // Nulls are taken out of a list and tested on their own: joined by OR for In, by AND for Not In,
  // and standing alone when the list holds nothing else. The blanks, doubled ones included, are
  // part of the expected text. The date 45323.5 is day 45323, 2024-02-01, plus half a day, hence
  // 12:00.
  const TCond Conds[] = {
      {foGreaterOrEqual, Variant(10.5), true, false, true, " [F] >= 10.5"},
      {foNull, Null(), true, false, true, " [F] IS NULL"},
      {foNull, Null(), true, true, true, " [F] = NULL"},
      {foEqual, Variant(String("O'Brien")), true, false, true, " [F] = 'O''Brien'"},
      {foLike, Variant(String("A%")), true, false, true, " [F] Like 'A%'"},
      {foNotLike, Variant(String("A%")), true, false, true, " Not ( [F] Like 'A%')"},
      {foLike, Variant(String("A%")), false, false, true, " [F] = 'A%'"},
      {foIn, VarArrayOf({String("a"), Null(), String("b")}), true, false, true,
       " ([F] In('a' ,  'b')  OR [F] Is Null )"},
      {foNotIn, VarArrayOf({String("a"), Null()}), true, false, true,
       " ([F] Not In('a')  AND [F] Is Not Null )"},
      {foNotIn, VarArrayOf({1.0, 2.0}), true, false, false, " NOT ([F] = 1 OR [F] = 2)"},
      {foIn, VarArrayOf({Null(), Null()}), true, false, true, " ([F] Is Null)"},
      {foEqual, Variant(TDateTime(45323.5)), true, false, true, " [F] = '2024-02-01 12:00:00.000'"},
  };
  for (const TCond& C : Conds) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(DefaultConditionToDataSetText(C.Op, C.Value, "F", nullptr, nullptr, C.Like, C.NullEq, C.In).toStdString(),
              std::string(C.Text));
  }
  // Field names split at the semicolon pair with the array's values by position, A with 1 and B
  // with 2, and all pairs must hold.
  EXPECT_EQ(MultiFieldConditionText("A;B", foEqual, VarArrayOf({1.0, 2.0}), nullptr, nullptr).toStdString(),
            "(  [A] = 1 AND  [B] = 2 )");
}

}  // namespace
