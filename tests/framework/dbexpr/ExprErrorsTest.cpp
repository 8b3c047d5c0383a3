// The parser's errors, and junk text that must end in one of them rather than a crash.
#include <random>

#include "tests/framework/dbexpr/ExprFixture.h"

using namespace exprtest;

namespace {

// Turns the outcome of compiling into text the tests can compare. Only an EDatabaseError becomes
// its message; another exception passes through and fails the calling test. A text that compiles
// gives "no error", so a row expecting a message fails visibly. Passing {} as Options replaces the
// default and so switches poExtSyntax off.
std::string ParseError(const String& Text, TParserOptions Options = TParserOptions{poExtSyntax}) {
  try {
    Compile(Text, {}, Options);
  } catch (const EDatabaseError& E) {
    return E.Message().toStdString();
  }
  return "no error";
}

TEST(ExprErrors, MessagesForBadText) {
  struct TCase {
    const char* Text;
    const char* Error;
  };
  const TCase Cases[] = {
      {"id = 5)", "Filter expression incorrectly terminated"},
      {"id = 5 id = 6", "Filter expression incorrectly terminated"},
      {"code = 'abc", "Missing right quote"},
      {"d = #01.01.2024", "Missing right quote"},
      {"[code = 'x'", "Unterminated field name"},
      {"nosuch = 1", "Field 'nosuch' not found"},
      {"[Иван] = 1", "Field 'Иван' not found"},
      {"id = and", "Invalid use of keyword"},
      {"id is 5", "Invalid use of keyword"},
      {"id not = 5", "Invalid use of keyword"},
      {"foo(id) = 1", "Function not supported"},
      {"id = 5 and code", "Field 'code' is not of type Boolean"},
      {"id", "Field 'id' is not of type Boolean"},
      {"id * 2", "Type mismatch in expression"},
      {"id - 'x' > 1", "Type mismatch in expression"},
      {"pic = 'x'", "Type mismatch in expression"},
      {"active + 1 > 0", "Type mismatch in expression"},
      {"id = 'five'", "Type mismatch in expression"},
      {"d + d > 0", "Type mismatch in expression"},
      {"active like 'T%'", "Operation not applicable"},
      {"id > null", "NULL only allowed with '=' and '<>'"},
      {"id in ()", "IN predicate list may not be empty"},
      {"id in 1", "'(' expected but '1' found"},
      {"(id = 1", "')' expected but nothing found"},
      {"id in (1 2)", "')' or ',' expected but '2' found"},
      {"id = ", "Expression expected but nothing found"},
      {"", "Expression expected but nothing found"},
      {"   ", "Expression expected but nothing found"},
      {"id = 1 $", "Invalid filter expression character: '$'"},
      {"id = 12abc", "Invalid filter expression character: 'a'"},
      {"d = 'notadate'", "'notadate' is not a valid date and time"},
      {"upper(code, 1) = 'A'", "Incorrect number of arguments in function <upper>"},
      {"substring(code) = 'A'", "Incorrect number of arguments in function <substring>"},
      {"id = 1e999", "Constant out of range"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Text);
    // The left side is a std::string, so the comparison is by content, and the whole message must
    // match, including the quoted name or token in it.
    EXPECT_EQ(ParseError(String::fromUtf8(C.Text)), C.Error);
  }
  // Value expressions (of defaults and calculated texts): the type rules of arithmetic on dates.
  const TParserOptions Value{poExtSyntax, poDefaultExpr};
  // With poDefaultExpr the result need not be Boolean, so a bare "d + d" is refused for its
  // operands and not for its result. A date less a date is not listed, since that is a valid
  // number of days.
  const TCase ValueCases[] = {
      {"d + d", "Type mismatch in expression"},
      {"d + day", "Type mismatch in expression"},
      {"1 - d", "Type mismatch in expression"},
      {"getdate() + d", "Type mismatch in expression"},
      {"getdate() * 2", "Type mismatch in expression"},
      {"getdate() > 'notadate'", "'notadate' is not a valid date and time"},
  };
  for (const TCase& C : ValueCases) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(ParseError(String::fromUtf8(C.Text), Value), C.Error);
  }
  // The empty options leave out poExtSyntax. The second text compiles with it, so here the same
  // message as for the unknown function foo comes from the missing option.
  EXPECT_EQ(ParseError("id + 1 > 2", {}), "Arithmetic in filter expressions not supported");
  EXPECT_EQ(ParseError("upper(code) = 'A'", {}), "Function not supported");
}

TEST(ExprErrors, HugeOrDeepTextIsRefused) {
  // The parentheses balance, so nothing but the depth can be refused.
  EXPECT_EQ(ParseError(String(5000, u'(') + "id = 1" + String(5000, u')')), "Filter expression is too complex");
  // Prefix operators nest too, without a single parenthesis.
  EXPECT_EQ(ParseError(String(3000, u'-') + "id > 0"), "Filter expression is too complex");
  String Long = "id = 0";
  for (int i = 0; i < 20000; ++i) Long += " or id = " + String::number(i);
  // A flat chain of 20001 comparisons has no brackets at all, so a limit on parentheses alone
  // would let it through.
  EXPECT_EQ(ParseError(Long), "Filter expression is too complex");
  // Deep but within bounds still compiles and runs.
  EXPECT_EQ(Matching(String(100, u'(') + "id = 5" + String(100, u')')), "1");
}

TEST(ExprErrors, DataSetStyleNamesAndWords) {
  // Keywords and function names in any case; a field may bear a function's name; brackets and double
  // quotes quote names.
  EXPECT_EQ(Matching("ID In (5) AnD NoT Active"), "1");
  // The word day is also a function, as in day(d); with no parenthesis after it, it reads as the
  // field, which is Null in record 1 only.
  EXPECT_EQ(Matching("day is null"), "1");
  // Case counts here: 'B' matches record 1, and 'и%' matches record 2 but not record 0, whose
  // caption starts with a capital.
  EXPECT_EQ(Matching("\"code\" = 'B' OR [s_caption] LIKE 'и%'"), "1,2");
  // The closing quote ends the literal even with a keyword right behind it: record 0 has code a,
  // record 2 has id 7.
  EXPECT_EQ(Matching("code='a'or id=7"), "0,2");
  // A doubled quote stands for one quote inside the literal, so code is compared with a'b. Record
  // 0 passes the first half and fails the second.
  EXPECT_EQ(Matching("s_caption = 'Иванов Иван' and code = 'a''b'"), "");
}

// Several entries are deliberately incomplete, such as lone quotes, single brackets and calls left
// open, so that joining them yields unterminated names, texts and argument lists.
const char* const Tokens[] = {
    "id",
    "s_caption",
    "code",
    "d",
    "qty",
    "active",
    "memo",
    "pic",
    "day",
    "nosuch",
    "(",
    ")",
    "'",
    "'x'",
    "'*'",
    "'%'",
    "[",
    "]",
    "[code]",
    "\"",
    "=",
    "<>",
    ">=",
    "<",
    "!",
    "and",
    "or",
    "not",
    "like",
    "in",
    "is",
    "null",
    "true",
    ",",
    "+",
    "-",
    "*",
    "/",
    "upper(",
    "sum(",
    "count(*)",
    "trim(",
    "year(",
    "#",
    "#2024-01-01#",
    "1",
    "2.5",
    "0",
    "1e5",
    "'01.02.2024'",
    "Иван",
    "'Иван%'",
    "substring(",
    " ",
    "getdate()",
    "\t",
    "$",
    ".",
    "9999999999999999999999",
};

// A random expression that mostly follows the grammar, so that many of them compile.
String RandomExpr(std::mt19937& Rng, int Depth) {
  static const char* const Operands[] = {"id",   "qty", "code",         "s_caption", "d",   "day", "active", "memo",
                                         "null", "'x'", "'15.03.2024'", "0",         "2.5", "-1",  "true",   "'a*'"};
  static const char* const Binary[] = {" = ", " <> ", " < ",   " >= ", " + ",   " - ",
                                       " * ", " / ",  " and ", " or ", " like "};
  static const char* const Functions[] = {"upper", "lower",     "trim", "trimleft", "year", "hour", "date",
                                          "time",  "substring", "sum",  "min",      "max",  "avg",  "count"};
  // Ends the recursion: depths 0 to 3 may branch, while depth 4 gets kind 0, an operand. Kinds 0
  // and 6 both reach the default case.
  const int Kind = Depth > 3 ? 0 : int(Rng() % 7);
  // Taking the table by reference keeps its array type; passed by value it would become a pointer
  // and std::size would not compile.
  auto Pick = [&Rng](const auto& A) { return String::fromUtf8(A[Rng() % std::size(A)]); };
  switch (Kind) {
    case 1:
    case 2:
      // The parentheses keep the grouping as generated, whatever operators end up around it.
      return "(" + RandomExpr(Rng, Depth + 1) + Pick(Binary) + RandomExpr(Rng, Depth + 1) + ")";
    case 3:
      return "not " + RandomExpr(Rng, Depth + 1);
    case 4:
      return RandomExpr(Rng, Depth + 1) + (Rng() % 2 ? " is null" : " in (1, 'a', null)");
    case 5: {
      String Args = RandomExpr(Rng, Depth + 1);
      // Adds none to two further arguments, whatever the function takes, so wrong argument counts
      // are tried as well.
      for (int n = int(Rng() % 3); n > 0; --n) Args += ", " + RandomExpr(Rng, Depth + 1);
      return Pick(Functions) + "(" + Args + ")";
    }
    default:
      return Pick(Operands);
  }
}

// Random texts: the parser answers with its own errors or a tree; the evaluator with a value or one of the
// framework's errors. Nothing else may escape, and nothing may crash.
TEST(ExprErrors, JunkTextNeverCrashes) {
  std::mt19937 Rng(20240315);
  std::uniform_int_distribution<int> AnyChar(1, 0x44F);
  // Must outlive the evaluations below, because Context keeps a reference to it.
  const std::vector<TRow> Data = Rows();
  int Compiled = 0;
  for (int i = 0; i < 20000; ++i) {
    String Text;
    if (i % 2) {
      // token soup
      for (int k = int(Rng() % 12) + 1; k > 0; --k) {
        // One piece in eight is a single random character. The others are tokens, half of them
        // without a space after, so neighbours can fuse: "1" and "2.5" become "12.5".
        if (Rng() % 8 == 0)
          Text += QChar(char16_t(AnyChar(Rng)));
        else
          Text += String::fromUtf8(Tokens[Rng() % std::size(Tokens)]) + (Rng() % 2 ? " " : "");
      }
    } else {
      Text = RandomExpr(Rng, 0);
      // now and then a character goes missing or one too many comes in
      if (Rng() % 4 == 0) Text.remove(qsizetype(Rng() % Text.size()), 1);
      // The removal may have emptied a one-letter text such as "d"; the + 1 keeps the modulus
      // above zero and also allows insertion at the end.
      if (Rng() % 4 == 0)
        Text.insert(qsizetype(Rng() % (Text.size() + 1)), String::fromUtf8(Tokens[Rng() % std::size(Tokens)]));
    }
    // Parity picks the kind of text and the remainder by 3 the options, so both kinds meet all
    // three option sets.
    const TParserOptions Options = i % 3 == 0   ? TParserOptions{poExtSyntax, poAggregate}
                                   : i % 3 == 1 ? TParserOptions{poExtSyntax, poDefaultExpr}
                                                : TParserOptions{poExtSyntax};
    TExprData Tree;
    try {
      Tree = Compile(Text, TFilterOptions{foCaseInsensitive}, Options);
    } catch (const EDatabaseError&) {
      // A refusal is a valid answer, but there is no tree to evaluate.
      continue;
    } catch (const std::exception& E) {
      ADD_FAILURE() << Text.toStdString() << ": " << E.what();
      continue;
    }
    ++Compiled;
    // Row -1 makes Context offer all the records, as aggregates need; the others offer one record
    // each. Without the cast, -1 would be compared as a huge unsigned number and the loop would
    // not run.
    for (int Row = -1; Row < int(Data.size()); ++Row) {
      try {
        TExprEvaluator(Tree).Evaluate(Context(Data, Row));
      } catch (const Exception&) {
      } catch (const std::exception& E) {
        ADD_FAILURE() << Text.toStdString() << ": " << E.what();
      }
    }
    // The same tree with bytes changed: the evaluator must notice or cope.
    for (int k = 0; k < 4; ++k) {
      // A fresh copy each time, so the changes do not add up: each run differs from the valid tree
      // in at most one byte.
      TExprData Bad = Tree;
      Bad[int(Rng() % Bad.size())] = char(Rng() & 0xFF);
      try {
        // Construction is inside the try as well, so damage may be reported there or during
        // evaluation.
        TExprEvaluator(Bad).Evaluate(Context(Data, 0));
      } catch (const Exception&) {
      } catch (const std::exception& E) {
        ADD_FAILURE() << "corrupted " << Text.toStdString() << ": " << E.what();
      }
    }
  }
  // Enough of them compile to put the evaluator through its paces.
  EXPECT_GT(Compiled, 1000);
}

}  // namespace
