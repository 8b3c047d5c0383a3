// The filter-expression parser (TExprParser) and an evaluator for the compiled tree it produces.
//
// A filter or aggregate text ("[s_caption] like '*Иван*' and (id > 3 or upper(code) = 'A')",
// "SUM(qty * price)") compiles into the canonical byte form of a filter-expression tree:
//
//   header (10 bytes, little-endian words): version, total size, node count, node start (10),
//                                           literal start
//   nodes:    32-bit node class, 32-bit operator, 16-bit operands; node references are offsets
//             counted from the node start, the root is at 0
//   literals: field and function names as NUL-terminated 8-bit (CP1251) texts, constant values as
//             raw bytes; literal operands are offsets counted from the literal start
//
// The parser needs no data set: a resolver callback turns names into field numbers and types. The
// evaluator reads field values through a callback, so any record source (a data set, a record store,
// a view of rows for aggregates) can run a compiled tree.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "framework/db/DB.h"
#include "framework/rtl/Classes.h"

// ---- node kinds and operators ------------------------------------------------------------------------------
enum NODEClass : Integer {
  nodeNULL = 0,
  nodeUNARY = 1,
  nodeBINARY = 2,
  nodeCOMPARE = 3,
  nodeFIELD = 4,
  nodeCONST = 5,
  nodeTUPLE = 6,
  nodeCONTINUE = 7,
  nodeUDF = 8,
  nodeLIST = 9,
  nodeFUNC = 10,
  nodeLISTELEM = 11
};

enum TCANOperator : Integer {
  coNOTDEFINED = 0,
  coISBLANK = 1,
  coNOTBLANK = 2,
  coEQ = 3,
  coNE = 4,
  coGT = 5,
  coLT = 6,
  coGE = 7,
  coLE = 8,
  coNOT = 9,
  coAND = 10,
  coOR = 11,
  coTUPLE2 = 12,
  coFIELD2 = 13,
  coCONST2 = 14,
  coMINUS = 15,
  coADD = 16,
  coSUB = 17,
  coMUL = 18,
  coDIV = 19,
  coMOD = 20,
  coREM = 21,
  coSUM = 22,
  coCOUNT = 23,
  coMIN = 24,
  coMAX = 25,
  coAVG = 26,
  coCONT = 27,
  coUDF2 = 28,
  coCONTINUE2 = 29,
  coLIKE = 30,
  coIN = 31,
  coLIST2 = 32,
  coUPPER = 33,
  coLOWER = 34,
  coFUNC2 = 35,
  coLISTELEM2 = 36,
  coASSIGN = 37
};

constexpr Word CANEXPRVERSION = 2;
constexpr Integer CANEXPRSIZE = 10;  // header bytes; the root node follows
constexpr Integer CANHDRSIZE = 8;    // node class + operator
// Logical type code of a wide-text constant: a 16-bit byte count and that many bytes of UTF-16.
constexpr Integer fldWIDESTRING = 4103;

// ---- parser options ------------------------------------------------------------------------------------------
enum TParserOption { poExtSyntax, poAggregate, poDefaultExpr, poUseOrigNames, poFieldNameGiven, poFieldDepend };
ENUM_TYPEINFO(TParserOption, poExtSyntax, poAggregate, poDefaultExpr, poUseOrigNames, poFieldNameGiven, poFieldDepend)
using TParserOptions = TSet<TParserOption, 8>;

// Logical type code written into the tree for each field type.
using TFieldMap = std::array<Byte, FieldTypeCount>;
extern const TFieldMap FldTypeMap;

// The compiled tree.
using TExprData = QByteArray;

// ---- the parser's messages -------------------------------------------------------------------------------------
// (defined in DBCommon.cpp)
extern const String SExprTermination;
extern const String SExprNameError;
extern const String SExprStringError;
extern const String SExprInvalidChar;
extern const String SExprNoLParen;
extern const String SExprNoRParen;
extern const String SExprNoRParenOrComma;
extern const String SExprExpected;
extern const String SExprNothing;
extern const String SExprBadField;
extern const String SExprBadNullTest;
extern const String SExprRangeError;
extern const String SExprNotBoolean;
extern const String SExprTypeMis;
extern const String SExprNoArith;
extern const String SExprBadScope;
extern const String SExprNoAggFilter;
extern const String SExprNotAgg;
extern const String SExprEmptyInList;
extern const String SInvalidKeywordUse;
extern const String SExprIncorrect;
extern const String SExprNotApplicable;
extern const String SExprFuncNotSupported;
extern const String SExprTooComplex;
extern const String SExprBadDate;
// Raised while evaluating.
extern const String SExprOperatorNotSupported;
extern const String SExprUnsupportedDataType;
extern const String SExprUnsupportedFunction;
extern const String SExprArgumentCount;

// ---- the language's functions ---------------------------------------------------------------------------------
// One table for the parser (arity, aggregates) and the evaluator (what a compiled name runs).
enum class TExprFunc {
  Upper,
  Lower,
  Substring,
  Trim,
  TrimLeft,
  TrimRight,
  Year,
  Month,
  Day,
  Hour,
  Minute,
  Second,
  GetDate,
  Date,
  Time,
  Sum,
  Min,
  Max,
  Avg,
  Count
};

struct TExprFuncInfo {
  const char* Name;
  TExprFunc Func;
  int MinArgs, MaxArgs;
  bool Aggregate;
};

// The function of that name (any letter case), or nullptr.
const TExprFuncInfo* FindExprFunction(const String& Name);

// ---- TExprParser -------------------------------------------------------------------------------------------------
// What a name in the text refers to. FieldNo is 1-based (0: the evaluator finds the field by name).
struct TExprFieldInfo {
  Integer FieldNo = 0;
  TFieldType DataType = ftUnknown;
  Integer Size = 0;
  String FieldName;  // as the record source knows it (defaults to the name as written)
};
// Fills Info for a name; false when there is no such field ("Field '%s' not found"). May raise its own
// error (for a field that cannot take part in an expression).
using TExprFieldResolver = std::function<bool(const String& Name, TExprFieldInfo& Info)>;

class TExprParser : public TObject {
  DECLARE_CLASS(TExprParser, TObject)

 public:
  // Compiles Text; raises EDatabaseError for bad text. FieldName is the field a default expression is
  // for; DepFields (poFieldDepend) gets the bit FieldNo - 1 of every field the text uses.
  TExprParser(TExprFieldResolver Resolver, const String& Text, TFilterOptions Options, TParserOptions ParserOptions,
              const String& FieldName, TBits* DepFields, const TFieldMap& FieldMap = FldTypeMap);
  // Names resolve to the data set's fields (by Origin with poUseOrigNames); calculated and lookup fields
  // are refused.
  TExprParser(TDataSet* DataSet, const String& Text, TFilterOptions Options, TParserOptions ParserOptions,
              const String& FieldName, TBits* DepFields, const TFieldMap& FieldMap = FldTypeMap);
  ~TExprParser() override;

  // Compiles another text with the same resolver and field map.
  void SetExprParams(const String& Text, TFilterOptions Options, TParserOptions ParserOptions, const String& FieldName);

  const TExprData& FilterData() const { return FFilterData; }
  Integer DataSize() const { return Integer(FFilterData.size()); }
  // The data type of the expression's value (ftBoolean for a filter; ftUnknown when it depends on
  // values of unknown type).
  TFieldType ResultType() const { return FResultType; }
  // The fields the text refers to, in the order they appear (each once).
  const std::vector<TExprFieldInfo>& Fields() const { return FFields; }

 private:
  struct TImpl;
  void Parse(const String& Text);

  TExprFieldResolver FResolver;
  TFilterOptions FOptions;
  TParserOptions FParserOptions;
  String FFieldName;
  TBits* FDependentFields;
  TFieldMap FFieldMap;
  TExprData FFilterData;
  TFieldType FResultType = ftUnknown;
  std::vector<TExprFieldInfo> FFields;
};

// ---- evaluation ---------------------------------------------------------------------------------------------------
// The value of a field: FieldNo and FieldName as the tree holds them; Row is the row an aggregate
// function is at (0 outside aggregate functions).
using TExprFieldValueFunc = std::function<Variant(Integer FieldNo, const String& FieldName, Integer Row)>;

struct TExprEvalContext {
  TExprFieldValueFunc FieldValue;
  // Rows that SUM, MIN, MAX, AVG and COUNT run over; a negative count means there are none to run over
  // (the functions give Null, COUNT gives 0).
  Integer RowCount = -1;
  // Texts compare without case (the data set's foCaseInsensitive).
  bool CaseInsensitive = false;
  // "*" matches any run of characters in LIKE, as "%" does (the wildcard application filters write).
  bool StarWildcard = true;
  // "_" is an ordinary character in LIKE instead of matching any one character.
  bool UnderscoreIsLiteral = false;
  // "%" and "*" are wildcards only at the end of a LIKE pattern or at both of its ends, plain characters
  // elsewhere, and "_" is always a plain character (the ADO client cursor's rule).
  bool EdgeWildcardsOnly = false;
  // SUM, AVG, MIN and MAX pass over Nulls: AVG divides by the values counted, and with no value the result is
  // Null (the in-memory storage's aggregates). Off: AVG divides by all rows and SUM starts at 0.
  bool AggregatesSkipNulls = false;
};

class TExprEvaluator {
 public:
  // Checks the header; raises EDatabaseError for data that is not a compiled tree.
  explicit TExprEvaluator(const TExprData& Data);
  bool HasData() const { return !FData.isEmpty(); }
  const TExprData& Data() const { return FData; }
  // The value of the root node.
  Variant Evaluate(const TExprEvalContext& Context) const;
  // The root's value as a filter answer: Null (unknown) refuses the record.
  bool IsTrue(const TExprEvalContext& Context) const;

 private:
  TExprData FData;
};

// A filter answer from an expression value: Null and Unassigned refuse, anything else converts to Boolean.
bool ExprValueToFilterResult(const Variant& Value);

// LIKE: "%" (and "*" with StarWildcard) match any run of characters, "_" any one character. Without regard
// to case, both sides compare case-folded.
bool ExprLikeMatch(const String& Text, const String& Pattern, bool CaseInsensitive, bool StarWildcard = false,
                   bool UnderscoreIsLiteral = false, bool EdgeWildcardsOnly = false);

// A LIKE pattern read once: a literal text with wildcards only around it (Mode other than General), or a
// pattern that needs the general matcher.
struct TLikePattern {
  enum TMode : Byte { Equal, Prefix, Suffix, Contains, Any, General };
  TMode Mode = General;
  String Literal;  // the pattern's literal part (Equal to Contains)
};
TLikePattern AnalyseLikePattern(const String& Pattern, bool StarWildcard, bool UnderscoreIsLiteral,
                                bool EdgeWildcardsOnly);
// A text against an analysed pattern (not General); Literal case-folded when CaseInsensitive.
bool LikeLiteralMatch(QStringView Text, TLikePattern::TMode Mode, QStringView Literal, bool CaseInsensitive);

// Compares over at most MaxLen characters (0: the whole texts) in the locale; -1, 0 or 1.
Integer ExprCompareText(const String& S1, const String& S2, Integer MaxLen, bool IgnoreCase);

// ---- data set filters ---------------------------------------------------------------------------------------------
// The rules a data set's Filter text is read with, besides its TFilterOptions.
struct TFilterTextRules {
  bool StarWildcard = true;
  bool UnderscoreIsLiteral = false;
  bool EdgeWildcardsOnly = false;
  // Texts compare without case whatever FilterOptions say (the ADO client cursor).
  bool AlwaysCaseInsensitive = false;
};

// A Filter text compiled once: the tree from the parser with its fields resolved to the data set's fields, and,
// where the text allows, the tests of stored values a column store runs directly (StoredTerms).
class TCompiledFilterText : public TRecordFilter {
 public:
  TCompiledFilterText(TDataSet* DataSet, const String& Text, TFilterOptions Options,
                      const TFilterTextRules& Rules = TFilterTextRules());
  bool Evaluate(TDataSet* DataSet) override;
  const std::vector<TStoredFilterTerm>* StoredTerms() const override { return FHasTerms ? &FTerms : nullptr; }
  const TExprData& Data() const { return FEvaluator->Data(); }

 private:
  std::unique_ptr<TExprEvaluator> FEvaluator;
  std::vector<TExprFieldInfo> FFields;
  std::vector<TField*> FFieldByIndex;  // resolved once, by position in FFields
  TExprEvalContext FContext;
  std::vector<TStoredFilterTerm> FTerms;
  bool FHasTerms = false;
};

// True for a Filter text with nothing but blanks: such a text filters nothing. The one test for it.
bool FilterTextIsBlank(const String& Text);

// The filter a data set uses for its Filter text: nullptr for a blank text; raises the parser's errors for bad
// text.
std::unique_ptr<TRecordFilter> CreateExprFilter(TDataSet* DataSet, const String& Text, TFilterOptions Options,
                                                const TFilterTextRules& Rules = TFilterTextRules());

// The terms of a compiled tree when it is an AND of simple tests of stored fields against constants; false
// otherwise.
bool ExprStoredTerms(const TExprData& Data, const TExprEvalContext& Context, std::vector<TStoredFilterTerm>& Terms);

// A compiled tree of stored-value tests joined by AND, OR and NOT: each test a known true or false (a comparison
// or a LIKE never yields Null), so the joins are the plain ones. Nodes in post order, the whole tree last; a
// node's A and B are its operands' node indexes (B unused for NOT), a test's A its index in Terms.
struct TStoredFilterNode {
  enum TKind : Byte { nkTerm, nkAnd, nkOr, nkNot };
  TKind Kind = nkTerm;
  Integer A = -1, B = -1;
};
// The tree of a compiled filter when all of it is such tests and joins; false otherwise.
bool ExprStoredTermTree(const TExprData& Data, const TExprEvalContext& Context, std::vector<TStoredFilterTerm>& Terms,
                        std::vector<TStoredFilterNode>& Nodes);
