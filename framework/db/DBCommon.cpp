// TExprParser: filter and aggregate texts into the compiled expression tree.
#include "framework/db/DBCommon.h"

#include <QDateTime>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>

#include "framework/db/DBConsts.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/EarlyConstant.h"

// Defined here once (framework/rtl/EarlyConstant.h).
KEZ_EARLY_CONSTANT const String SExprTermination =
    QStringLiteral("Filter expression incorrectly terminated");
KEZ_EARLY_CONSTANT const String SExprNameError = QStringLiteral("Unterminated field name");
KEZ_EARLY_CONSTANT const String SExprStringError = QStringLiteral("Missing right quote");
// The placeholder sits inside quotes because the callers pass a bare character. The "found"
// messages below have no quotes, since TokenName already quotes the token.
KEZ_EARLY_CONSTANT const String SExprInvalidChar =
    QStringLiteral("Invalid filter expression character: '%s'");
KEZ_EARLY_CONSTANT const String SExprNoLParen = QStringLiteral("'(' expected but %s found");
KEZ_EARLY_CONSTANT const String SExprNoRParen = QStringLiteral("')' expected but %s found");
KEZ_EARLY_CONSTANT const String SExprNoRParenOrComma =
    QStringLiteral("')' or ',' expected but %s found");
KEZ_EARLY_CONSTANT const String SExprExpected = QStringLiteral("Expression expected but %s found");
// Takes the place of the token text when the input has ended, so an empty text reports "Expression
// expected but nothing found".
KEZ_EARLY_CONSTANT const String SExprNothing = QStringLiteral("nothing");
KEZ_EARLY_CONSTANT const String SExprBadField =
    QStringLiteral("Field '%s' cannot be used in a filter expression");
KEZ_EARLY_CONSTANT const String SExprBadNullTest =
    QStringLiteral("NULL only allowed with '=' and '<>'");
KEZ_EARLY_CONSTANT const String SExprRangeError = QStringLiteral("Constant out of range");
KEZ_EARLY_CONSTANT const String SExprNotBoolean = QStringLiteral("Field '%s' is not of type Boolean");
KEZ_EARLY_CONSTANT const String SExprTypeMis = QStringLiteral("Type mismatch in expression");
KEZ_EARLY_CONSTANT const String SExprNoArith =
    QStringLiteral("Arithmetic in filter expressions not supported");
KEZ_EARLY_CONSTANT const String SExprBadScope =
    QStringLiteral("Operation cannot mix aggregate value with record-varying value");
KEZ_EARLY_CONSTANT const String SExprNoAggFilter =
    QStringLiteral("Aggregate expressions not allowed in filters");
KEZ_EARLY_CONSTANT const String SExprNotAgg =
    QStringLiteral("Expression is not an aggregate expression");
KEZ_EARLY_CONSTANT const String SExprEmptyInList =
    QStringLiteral("IN predicate list may not be empty");
KEZ_EARLY_CONSTANT const String SInvalidKeywordUse = QStringLiteral("Invalid use of keyword");
KEZ_EARLY_CONSTANT const String SExprIncorrect =
    QStringLiteral("Incorrectly formed filter expression");
KEZ_EARLY_CONSTANT const String SExprNotApplicable = QStringLiteral("Operation not applicable");
KEZ_EARLY_CONSTANT const String SExprFuncNotSupported = QStringLiteral("Function not supported");
KEZ_EARLY_CONSTANT const String SExprTooComplex = QStringLiteral("Filter expression is too complex");
KEZ_EARLY_CONSTANT const String SExprBadDate = QStringLiteral("'%s' is not a valid date and time");
KEZ_EARLY_CONSTANT const String SExprOperatorNotSupported =
    QStringLiteral("Operator <%d:%d> not supported.");
KEZ_EARLY_CONSTANT const String SExprUnsupportedDataType =
    QStringLiteral("Unsupported data type: [%d].");
KEZ_EARLY_CONSTANT const String SExprUnsupportedFunction = QStringLiteral("Unsupported function: %s");
KEZ_EARLY_CONSTANT const String SExprArgumentCount =
    QStringLiteral("Incorrect number of arguments in function <%s>");

// Indexed by the ordinal of TFieldType, so the entries must keep the order of that enumeration:
// one inserted or dropped line shifts the code of each type after it. PutConstant takes the type
// code of a constant from a map of this shape.
const TFieldMap FldTypeMap = {
    0,   // ftUnknown
    1,   // ftString
    5,   // ftSmallint
    6,   // ftInteger
    12,  // ftWord
    4,   // ftBoolean
    7,   // ftFloat
    7,   // ftCurrency
    8,   // ftBCD
    2,   // ftDate
    10,  // ftTime
    11,  // ftDateTime
    9,   // ftBytes
    15,  // ftVarBytes
    6,   // ftAutoInc
    3,   // ftBlob
    3,   // ftMemo
    3,   // ftGraphic
    3,   // ftFmtMemo
    3,   // ftParadoxOle
    3,   // ftDBaseOle
    3,   // ftTypedBinary
    17,  // ftCursor
    1,   // ftFixedChar
    1,   // ftWideString
    18,  // ftLargeint
    20,  // ftADT
    21,  // ftArray
    22,  // ftReference
    23,  // ftDataSet
    3,   // ftOraBlob
    3,   // ftOraClob
    0,   // ftVariant
    0,   // ftInterface
    0,   // ftIDispatch
    1,   // ftGuid
    24,  // ftTimeStamp
    25,  // ftFMTBcd
    26,  // ftFixedWideChar
    3,   // ftWideMemo
    24,  // ftOraTimeStamp
    1,   // ftOraInterval
    6,   // ftLongWord
    28,  // ftShortint
    29,  // ftByte
    7,   // ftExtended
    0,   // ftConnection
    0,   // ftParams
    0,   // ftStream
    36,  // ftTimeStampOffset
    0,   // ftObject
    27,  // ftSingle
};

IMPLEMENT_CLASS(TExprParser, TObject)

namespace {

// Deeper trees than this are refused: parsing, writing and evaluating recurse along the tree.
constexpr int MaxTreeDepth = 512;

// Types whose values may be of any kind: no check can be made before evaluation.
bool IsOpenType(TFieldType T) { return FieldTypeFamily(T) == TFieldTypeFamily::Open; }

// The run from etEQ to etLT must keep its order, because ParsePredicate turns it into an operator
// with Ops[Token - etEQ].
enum TExprToken {
  etEnd,
  etSymbol,   // a bare name or keyword
  etName,     // [name] or "name"
  etLiteral,  // 'text'
  etNumber,
  etDate,  // #date#
  etLParen,
  etRParen,
  etEQ,
  etNE,
  etGE,
  etLE,
  etGT,
  etLT,
  etADD,
  etSUB,
  etMUL,
  etDIV,
  etComma
};

// Kinds describe the tree in memory, not the bytes: an In node is written as a binary node whose
// second operand is a list, and UPPER and LOWER are Unary here rather than Func.
enum class TNodeKind { Field, Const, Unary, Binary, Compare, In, Func };
// Const mixes with either of the others and takes their scope; Record and Aggregate cannot meet in
// one operation. CombineScope holds the rule.
enum class TScope { Const, Record, Aggregate };

// One node of the tree. Nodes live in TImpl::Nodes and point at one another with plain pointers,
// so a tree is valid only as long as the TImpl that built it.
struct TNode {
  TNodeKind Kind = TNodeKind::Const;
  TCANOperator Op = coNOTDEFINED;
  TFieldType DataType = ftUnknown;
  TScope Scope = TScope::Const;
  // 1 for a leaf, otherwise one more than the deepest argument. NewNode computes it and refuses a
  // node above MaxTreeDepth.
  int Depth = 1;
  // constants
  Variant Value;
  // Set for the keyword NULL. The type alone could not tell it from another node of type
  // ftUnknown, such as the result of open-typed arithmetic.
  bool NullConst = false;
  bool TextLiteral = false;  // a quoted text whose type may still follow the other operand
  // fields (name and number) and functions (name as written)
  String Name;
  // 0 when the field has no number; the name is written beside it in either case.
  Integer FieldNo = 0;
  // compare nodes
  bool CaseInsensitive = false;
  // Characters of the prefix before the asterisk: 2 for 'Sm*'. It is 0 when the prefix is empty,
  // and the node is then a LIKE.
  Integer PartialLength = 0;
  // Order matters to the writer. An In node has the tested operand first and the list items after
  // it; a Compare node has the literal second, whichever side it was written on.
  std::vector<TNode*> Args;
};

// ---- literal parsing -----------------------------------------------------------------------------------------
bool TextToDateTime(const String& Text, TDateTime& Value) {
  const String S = Text.trimmed();
  if (S.isEmpty()) return false;
  // The system's own date conversion goes first, so a text that it and an ISO form both accept
  // takes the system's reading.
  if (TryStrToDateTime(S, Value)) return true;
  // ISO forms, as database tools write them.
  QDateTime DT = QDateTime::fromString(S, Qt::ISODateWithMs);
  // A pattern has to match the whole text, so the forms with milliseconds, with seconds and with
  // minutes only are separate attempts. The first valid one wins.
  if (!DT.isValid()) DT = QDateTime::fromString(S, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
  if (!DT.isValid()) DT = QDateTime::fromString(S, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
  if (!DT.isValid()) DT = QDateTime::fromString(S, QStringLiteral("yyyy-MM-dd HH:mm"));
  if (DT.isValid()) {
    Value = QDateTimeToDateTime(DT);
    return true;
  }
  const QDate D = QDate::fromString(S, Qt::ISODate);
  if (D.isValid()) return TryEncodeDate(Word(D.year()), Word(D.month()), Word(D.day()), Value);
  return false;
}

// A number as the text of a literal or of a quoted constant ("." or the locale's decimal separator).
bool TextToNumber(const String& Text, Variant& Value, TFieldType& DataType) {
  // Tries the narrowest type first: 32-bit integer, then Int64, then double. The type found
  // belongs to the text itself, whatever the other operand is.
  const String S = Text.trimmed();
  if (S.isEmpty()) return false;
  Int64 I = 0;
  if (TryStrToInt64(S, I)) {
    // 2147483647 stays ftInteger and 2147483648 becomes ftLargeint. 9223372036854775808 no longer
    // fits an Int64 and falls through to the floating-point branch below.
    if (I >= std::numeric_limits<Integer>::min() && I <= std::numeric_limits<Integer>::max()) {
      Value = Integer(I);
      DataType = ftInteger;
    } else {
      Value = I;
      DataType = ftLargeint;
    }
    return true;
  }
  Extended E = 0;
  // The invariant format goes first so that "1.5" means the same under any locale; the locale's
  // separator is the second chance.
  if (!TryStrToFloat(S, E, TFormatSettings::Invariant()) && !TryStrToFloat(S, E)) return false;
  // An infinite result cannot go into the tree as a constant. ParsePrimary reports the refusal as
  // a range error, CoerceText as a type mismatch.
  if (!std::isfinite(double(E))) return false;
  Value = double(E);
  DataType = ftFloat;
  return true;
}

// ---- writing ---------------------------------------------------------------------------------------------------
void PutWord(QByteArray& B, Word V) {
  // Low byte first, whatever the byte order of the machine: 0x1234 is stored as 34 12. The wider
  // writers below keep the same order.
  B.append(char(V & 0xFF));
  B.append(char(V >> 8));
}
void PutInt32(QByteArray& B, Integer V) {
  // Shifting is done on the unsigned value, where negative numbers have a defined bit pattern: -1
  // gives four FF bytes.
  const quint32 U = quint32(V);
  for (int i = 0; i < 4; ++i) B.append(char((U >> (8 * i)) & 0xFF));
}
void PutInt64(QByteArray& B, Int64 V) {
  const quint64 U = quint64(V);
  for (int i = 0; i < 8; ++i) B.append(char((U >> (8 * i)) & 0xFF));
}
void PutDouble(QByteArray& B, double V) {
  Int64 Bits;
  // Copies the bit pattern. Reading the double through an Int64 pointer would break the aliasing
  // rules of the language.
  std::memcpy(&Bits, &V, sizeof Bits);
  PutInt64(B, Bits);
}
void PatchWord(QByteArray& B, qsizetype Pos, Word V) {
  // Overwrites two bytes that must already exist; the array does not grow here.
  B[Pos] = char(V & 0xFF);
  B[Pos + 1] = char(V >> 8);
}

// CP1251 bytes of a text, or false when the text has characters the code page lacks.
bool ToCp1251(const String& S, QByteArray& Bytes) {
  // Converts there and back: a character the code page lacks does not survive the round trip, so
  // the texts differ. Bytes is left untouched on failure, and PutConstant counts on that when it
  // appends UTF-16 to the same array.
  const AnsiString A(S);
  if (String(A) != S) return false;
  Bytes = A.Bytes();
  return true;
}

}  // namespace

// ---- the parser proper -----------------------------------------------------------------------------------------
struct TExprParser::TImpl {
  // State of a single parse. Results that outlive it, the field list and the dependency bits, go
  // straight into Owner while the tree is being built.
  TExprParser& Owner;
  String Text;
  // Points just past the current token, while TokenPos points at its start; the text between them
  // is the token as written.
  qsizetype Pos = 0;
  TExprToken Token = etEnd;
  qsizetype TokenPos = 0;
  // The content without its delimiters and with doubled quotes reduced to one. Operators leave it
  // empty. NextToken clears it, so it must be used or copied before moving on.
  String TokenText;
  // Counts live recursion, which node depth cannot do: "((((" recurses without creating a node.
  int NestLevel = 0;
  // A deque keeps the addresses of its elements when it grows at the end. With a vector, the
  // pointers in Args and those held by the parse methods would dangle after a reallocation.
  std::deque<TNode> Nodes;

  explicit TImpl(TExprParser& AOwner, const String& AText) : Owner(AOwner), Text(AText) {}

  bool Has(TParserOption O) const { return Owner.FParserOptions.Contains(O); }

  // Must leave by an exception. Several methods end in Error with no return after it and rely on
  // [[noreturn]].
  [[noreturn]] static void Error(const String& Msg) { DatabaseError(Msg); }
  [[noreturn]] static void ErrorFmt(const String& Msg, const TVarRecs& Args) { DatabaseErrorFmt(Msg, Args); }

  // ---- tokens ----------------------------------------------------------------------------------------------
  String TokenName() const {
    // Quotes the source text of the token with its delimiters, so the message shows what was typed
    // rather than the decoded content.
    if (Token == etEnd) return SExprNothing;
    return QuotedStr(Text.mid(TokenPos, Pos - TokenPos));
  }

  // Only bare symbols count as keywords. A field named like one can still be reached as [Not] or
  // "Not", which arrive as etName.
  bool IsKeyword(const char* Word) const {
    return Token == etSymbol && TokenText.compare(QLatin1String(Word), Qt::CaseInsensitive) == 0;
  }
  bool IsAnyKeyword() const {
    // Words that cannot serve as bare field names. A new keyword of the grammar belongs here too,
    // or ParseSymbol would look it up as a field.
    static const char* const Keywords[] = {"AND", "OR", "NOT", "LIKE", "IN", "IS", "NULL", "TRUE", "FALSE"};
    for (const char* K : Keywords)
      if (IsKeyword(K)) return true;
    return false;
  }

  // Letters are judged by Unicode, so names in Cyrillic and other scripts need no brackets.
  static bool IsNameStart(QChar C) { return C.isLetter() || C == u'_'; }
  static bool IsNameChar(QChar C) { return C.isLetterOrNumber() || C == u'_' || C.isMark(); }

  // Past the end it gives a null character, which is no digit, quote or operator, so callers can
  // look one or two characters ahead without a bounds check.
  QChar At(qsizetype I) const { return I < Text.size() ? Text[I] : QChar(); }

  // Reads one token from Pos and leaves Pos behind it. Characters up to and including the blank,
  // control characters among them, separate tokens. Signs are never part of a number; ParseUnary
  // deals with them.
  void NextToken() {
    while (Pos < Text.size() && Text[Pos].unicode() <= u' ') ++Pos;
    TokenPos = Pos;
    TokenText.clear();
    if (Pos >= Text.size()) {
      Token = etEnd;
      return;
    }
    const QChar C = Text[Pos];
    if (C == u'[' || C == u'"') {
      const QChar Close = C == u'[' ? QChar(u']') : QChar(u'"');
      // The name ends at the first closing character and there is no escape. A name containing "]"
      // has to be written in double quotes, and one containing a double quote in brackets.
      const qsizetype End = Text.indexOf(Close, Pos + 1);
      if (End < 0) Error(SExprNameError);
      TokenText = Text.mid(Pos + 1, End - Pos - 1);
      Pos = End + 1;
      Token = etName;
      return;
    }
    if (C == u'\'') {
      ++Pos;
      for (;;) {
        if (Pos >= Text.size()) Error(SExprStringError);
        if (Text[Pos] == u'\'') {
          // Two quotes in a row stand for one inside the text: 'it''s' gives it's, and '''' gives
          // a single quote. The test must come before the text is closed.
          if (At(Pos + 1) == u'\'') {
            TokenText += u'\'';
            Pos += 2;
            continue;
          }
          ++Pos;
          break;
        }
        TokenText += Text[Pos++];
      }
      Token = etLiteral;
      return;
    }
    if (C == u'#') {
      const qsizetype End = Text.indexOf(u'#', Pos + 1);
      if (End < 0) Error(SExprStringError);
      // Only the delimiters are checked here; ParsePrimary finds out whether the content is a
      // date.
      TokenText = Text.mid(Pos + 1, End - Pos - 1);
      Pos = End + 1;
      Token = etDate;
      return;
    }
    if (IsNameStart(C)) {
      while (Pos < Text.size() && IsNameChar(Text[Pos])) ++Pos;
      TokenText = Text.mid(TokenPos, Pos - TokenPos);
      Token = etSymbol;
      return;
    }
    // Both ".5" and "5." are accepted. A lone point is not a number and ends up as an invalid
    // character.
    if (C.isDigit() || (C == u'.' && At(Pos + 1).isDigit())) {
      while (At(Pos).isDigit()) ++Pos;
      if (At(Pos) == u'.') {
        ++Pos;
        while (At(Pos).isDigit()) ++Pos;
      }
      // The "e" is taken as an exponent only when a digit follows, directly or after a sign. In
      // "2e" it stays unread, and the name check below then refuses the text.
      if ((At(Pos) == u'e' || At(Pos) == u'E') &&
          (At(Pos + 1).isDigit() || ((At(Pos + 1) == u'+' || At(Pos + 1) == u'-') && At(Pos + 2).isDigit()))) {
        // Steps over the "e" and the character after it, which the condition has proved to be a
        // sign or the first digit.
        Pos += 2;
        while (At(Pos).isDigit()) ++Pos;
      }
      // "12abc" is neither a number nor a name.
      if (IsNameStart(At(Pos))) ErrorFmt(SExprInvalidChar, {String(At(Pos))});
      TokenText = Text.mid(TokenPos, Pos - TokenPos);
      Token = etNumber;
      return;
    }
    // Moves on before the switch, so that At(Pos) in the cases is the second character of
    // operators such as "<>" and ">=".
    ++Pos;
    switch (C.unicode()) {
      case u'(':
        Token = etLParen;
        return;
      case u')':
        Token = etRParen;
        return;
      case u',':
        Token = etComma;
        return;
      case u'+':
        Token = etADD;
        return;
      case u'-':
        Token = etSUB;
        return;
      case u'*':
        Token = etMUL;
        return;
      case u'/':
        Token = etDIV;
        return;
      case u'=':
        Token = etEQ;
        return;
      case u'<':
        if (At(Pos) == u'>') {
          ++Pos;
          Token = etNE;
        } else if (At(Pos) == u'=') {
          ++Pos;
          Token = etLE;
        } else {
          Token = etLT;
        }
        return;
      case u'>':
        if (At(Pos) == u'=') {
          ++Pos;
          Token = etGE;
        } else {
          Token = etGT;
        }
        return;
      case u'!':
        // "!" has a meaning only as half of "!="; alone it breaks out to the invalid character
        // error.
        if (At(Pos) == u'=') {
          ++Pos;
          Token = etNE;
          return;
        }
        break;
      default:
        break;
    }
    ErrorFmt(SExprInvalidChar, {String(C)});
  }

  // The next non-blank character after the current token.
  QChar PeekChar() const {
    // Works on a copy of the position, so the current token is not disturbed. ParseSymbol uses it
    // to tell a function from a field, ParseFunction to recognise COUNT(*).
    qsizetype P = Pos;
    while (P < Text.size() && Text[P].unicode() <= u' ') ++P;
    return At(P);
  }

  // ---- nodes -------------------------------------------------------------------------------------------------
  TNode* NewNode(TNodeKind Kind, TCANOperator Op, std::vector<TNode*> Args = {}) {
    // Each node is created here, which makes this the one place for the limits on count and depth
    // and for the scope rule. Callers fill in the type and, for fields and aggregates, replace the
    // scope.
    if (Nodes.size() >= 8192) Error(SExprTooComplex);
    TNode& N = Nodes.emplace_back();
    N.Kind = Kind;
    N.Op = Op;
    N.Args = std::move(Args);
    for (TNode* A : N.Args) N.Depth = std::max(N.Depth, A->Depth + 1);
    if (N.Depth > MaxTreeDepth) Error(SExprTooComplex);
    N.Scope = TScope::Const;
    // Fails as soon as two arguments clash: SUM(Price) + Price joins Aggregate with Record and
    // raises SExprBadScope.
    for (TNode* A : N.Args) N.Scope = CombineScope(N.Scope, A->Scope);
    return &N;
  }

  static TScope CombineScope(TScope A, TScope B) {
    // Const is neutral: SUM(Price) + 1 stays Aggregate and Price + 1 stays Record.
    if (A == TScope::Const) return B;
    if (B == TScope::Const || A == B) return A;
    Error(SExprBadScope);
  }

  TNode* NewConst(const Variant& Value, TFieldType DataType) {
    TNode* N = NewNode(TNodeKind::Const, coCONST2);
    N->Value = Value;
    N->DataType = DataType;
    return N;
  }

  TNode* NewField(const String& Name) {
    TExprFieldInfo Info;
    Info.FieldName = Name;
    // A parser without a resolver treats each name as unknown, so it can handle only expressions
    // without fields.
    if (!Owner.FResolver || !Owner.FResolver(Name, Info)) ErrorFmt(SFieldNotFound, {Name});
    // The resolver may replace the name with its own spelling. If it blanks it, the name as
    // written is kept.
    if (Info.FieldName.isEmpty()) Info.FieldName = Name;
    TNode* N = NewNode(TNodeKind::Field, coFIELD2);
    N->Name = Info.FieldName;
    N->FieldNo = Info.FieldNo;
    N->DataType = Info.DataType;
    // NewNode gives a node without arguments the scope Const, so a field has to be raised to
    // Record afterwards.
    N->Scope = TScope::Record;
    // FFields lists a field once, in order of first use, however often the text names it. Number
    // and name must both match, since fields without a number share 0.
    bool Known = false;
    for (const TExprFieldInfo& F : Owner.FFields)
      if (F.FieldNo == Info.FieldNo && F.FieldName == Info.FieldName) Known = true;
    if (!Known) Owner.FFields.push_back(Info);
    if (Has(poFieldDepend) && Owner.FDependentFields && Info.FieldNo > 0)
      Owner.FDependentFields->SetBits(Info.FieldNo - 1, true);
    return N;
  }

  // ---- type rules ------------------------------------------------------------------------------------------
  [[noreturn]] static void TypeMismatch(const TNode* N) {
    // A field gets the message that names it; for other nodes there is no name to show.
    if (N && N->Kind == TNodeKind::Field) ErrorFmt(SExprNotBoolean, {N->Name});
    Error(SExprTypeMis);
  }

  // Makes sure a node can serve as a condition. A quoted text such as 'True' is converted in
  // place; NULL and open types pass, because their value is known only at evaluation.
  void RequireBoolean(TNode* N) {
    if (N->TextLiteral) {
      bool B = false;
      if (!TryStrToBool(N->Value.AsString(), B)) Error(SExprTypeMis);
      N->Value = B;
      N->DataType = ftBoolean;
      N->TextLiteral = false;
      return;
    }
    if (N->NullConst || N->DataType == ftBoolean || IsOpenType(N->DataType)) return;
    TypeMismatch(N);
  }

  static void RequireComparable(const TNode* N) {
    // Applied to comparisons, LIKE, IN and function arguments, but not to the NULL tests, so a
    // field of a binary type can still be tested with IS NULL.
    if (IsBinaryFieldType(N->DataType)) Error(SExprTypeMis);
  }

  // A quoted text meeting a typed operand takes that operand's type: dates, numbers, Booleans.
  void CoerceText(TNode* Lit, TFieldType Target) {
    // Changes the literal in place and clears TextLiteral, so a second call does nothing. Against
    // a text or an open type the literal stays as it is.
    if (!Lit->TextLiteral || IsOpenType(Target) || IsTextFieldType(Target)) return;
    const String S = Lit->Value.AsString();
    if (IsDateTimeFieldType(Target)) {
      TDateTime DT;
      if (!TextToDateTime(S, DT)) ErrorFmt(SExprBadDate, {S});
      SetDateConst(Lit, DT, Target);
    } else if (IsNumericFieldType(Target)) {
      Variant V;
      TFieldType T;
      if (!TextToNumber(S, V, T)) Error(SExprTypeMis);
      Lit->Value = V;
      // Takes the type of the number, not of the operand: '5' against an ftSmallint field becomes
      // ftInteger. PutConstant can write ftInteger, ftLargeint and ftFloat but not the narrower
      // numeric types.
      Lit->DataType = T;
    } else if (Target == ftBoolean) {
      bool B = false;
      if (!TryStrToBool(S.trimmed(), B)) Error(SExprTypeMis);
      Lit->Value = B;
      Lit->DataType = ftBoolean;
    } else {
      // For other types the text and its flag stay, and PutConstant writes a string.
      return;
    }
    Lit->TextLiteral = false;
  }

  // A date constant keeps the other operand's kind (date only, time only) when it loses nothing by it.
  static void SetDateConst(TNode* N, TDateTime DT, TFieldType Target) {
    // The whole part is the day and the fraction the time. With target ftDate, 45000.0 stays
    // ftDate but 45000.5 becomes ftDateTime, since a plain date would drop the half day. With
    // target ftTime, 0.25 stays ftTime because its day is 0.
    const double Days = std::trunc(DT.Val);
    const bool HasTime = DT.Val != Days;
    N->Value = DT;
    if (Target == ftDate && !HasTime)
      N->DataType = ftDate;
    else if (Target == ftTime && Days == 0)
      N->DataType = ftTime;
    else
      N->DataType = ftDateTime;
    N->TextLiteral = false;
  }

  // At most one side changes: a typed operand is no text literal, and two quoted texts both carry
  // ftString and so remain texts.
  void CoercePair(TNode* L, TNode* R) {
    CoerceText(L, R->DataType);
    CoerceText(R, L->DataType);
  }

  // ---- grammar -------------------------------------------------------------------------------------------
  struct TNest {
    TImpl& P;
    explicit TNest(TImpl& AP) : P(AP) {
      // One pair of parentheses passes through ParseOr, ParseNot and ParseUnary and so takes three
      // levels; about 170 nested pairs reach the limit. If this throws, the destructor does not
      // run and the count stays raised, which is harmless because the TImpl ends with the error.
      if (++P.NestLevel > MaxTreeDepth) Error(SExprTooComplex);
    }
    ~TNest() { --P.NestLevel; }
  };

  // Lowest level of the grammar. On entry to a parse method Token is its first token, and on
  // return it is the first one the method did not use. A chain leans to the left, so each further
  // OR adds a level: three simple comparisons joined by OR have depth 4.
  TNode* ParseOr() {
    TNest Guard(*this);
    TNode* L = ParseAnd();
    while (IsKeyword("OR")) {
      NextToken();
      L = Logical(coOR, L, ParseAnd());
    }
    return L;
  }

  // Binds tighter than OR: A OR B AND C is read as A OR (B AND C).
  TNode* ParseAnd() {
    TNode* L = ParseNot();
    while (IsKeyword("AND")) {
      NextToken();
      L = Logical(coAND, L, ParseNot());
    }
    return L;
  }

  TNode* Logical(TCANOperator Op, TNode* L, TNode* R) {
    // Checks the operands before the node is built, because a quoted 'True' is turned into a
    // Boolean constant on the way.
    RequireBoolean(L);
    RequireBoolean(R);
    TNode* N = NewNode(TNodeKind::Binary, Op, {L, R});
    N->DataType = ftBoolean;
    return N;
  }

  // NOT stands above the comparisons, so NOT A = 1 means NOT (A = 1). The recursion allows NOT NOT
  // A, and the guard bounds it.
  TNode* ParseNot() {
    TNest Guard(*this);
    if (IsKeyword("NOT")) {
      NextToken();
      TNode* Operand = ParseNot();
      return Not(Operand);
    }
    return ParsePredicate();
  }

  TNode* Not(TNode* Operand) {
    RequireBoolean(Operand);
    TNode* N = NewNode(TNodeKind::Unary, coNOT, {Operand});
    N->DataType = ftBoolean;
    return N;
  }

  // Comparisons do not chain: in A = B = C the second "=" is left over and Run reports it. With no
  // operator at all the operand itself is returned, which lets a Boolean field stand alone as a
  // condition.
  TNode* ParsePredicate() {
    TNode* L = ParseAdditive();
    switch (Token) {
      case etEQ:
      case etNE:
      case etGE:
      case etLE:
      case etGT:
      case etLT: {
        // Same order as the tokens from etEQ to etLT.
        static const TCANOperator Ops[] = {coEQ, coNE, coGE, coLE, coGT, coLT};
        const TCANOperator Op = Ops[Token - etEQ];
        NextToken();
        return Comparison(Op, L, ParseAdditive());
      }
      default:
        break;
    }
    bool Negated = false;
    if (IsKeyword("NOT")) {
      NextToken();
      // After an operand NOT may only introduce LIKE or IN. This also guarantees that Negated is
      // false in the IS branch and in the plain return further down.
      if (!IsKeyword("LIKE") && !IsKeyword("IN")) Error(SInvalidKeywordUse);
      Negated = true;
    }
    TNode* Result = nullptr;
    if (IsKeyword("LIKE")) {
      NextToken();
      Result = Like(L, ParseAdditive());
    } else if (IsKeyword("IN")) {
      NextToken();
      Result = InList(L);
    } else if (IsKeyword("IS")) {
      NextToken();
      // IS NOT NULL has an operator of its own, so it is not wrapped in a NOT node as NOT LIKE and
      // NOT IN are.
      bool IsNot = false;
      if (IsKeyword("NOT")) {
        IsNot = true;
        NextToken();
      }
      if (!IsKeyword("NULL")) Error(SInvalidKeywordUse);
      NextToken();
      return BlankTest(IsNot ? coNOTBLANK : coISBLANK, L);
    } else {
      return L;
    }
    return Negated ? Not(Result) : Result;
  }

  TNode* BlankTest(TCANOperator Op, TNode* Operand) {
    TNode* N = NewNode(TNodeKind::Unary, Op, {Operand});
    N->DataType = ftBoolean;
    return N;
  }

  TNode* Comparison(TCANOperator Op, TNode* L, TNode* R) {
    // NULL on either side turns = into a test for blank and <> into its opposite, so A = NULL and
    // NULL = A give the same node. Ordering operators are refused. It runs before
    // RequireComparable, so binary fields can be tested this way as well.
    if (L->NullConst || R->NullConst) {
      if (Op == coEQ) return BlankTest(coISBLANK, L->NullConst ? R : L);
      if (Op == coNE) return BlankTest(coNOTBLANK, L->NullConst ? R : L);
      Error(SExprBadNullTest);
    }
    RequireComparable(L);
    RequireComparable(R);
    CoercePair(L, R);
    // 'abc*' against a text: the texts compare on the characters before the asterisk.
    if ((Op == coEQ || Op == coNE) && !Owner.FOptions.Contains(foNoPartialCompare)) {
      // With two quoted texts the right one is examined for the asterisk. A literal that
      // CoercePair has turned into a number or date no longer counts as text.
      TNode* Lit = R->TextLiteral ? R : (L->TextLiteral ? L : nullptr);
      TNode* Other = Lit == R ? L : R;
      if (Lit && (IsTextFieldType(Other->DataType) || Other->TextLiteral)) {
        const String S = Lit->Value.AsString();
        // Name = 'Sm*' continues with the prefix "Sm" and a partial length of 2.
        if (S.endsWith(u'*')) return PartialCompare(Op, L, R, Lit, S.left(S.size() - 1));
      }
    }
    TNode* N = NewNode(TNodeKind::Binary, Op, {L, R});
    N->DataType = ftBoolean;
    return N;
  }

  TNode* PartialCompare(TCANOperator Op, TNode* L, TNode* R, TNode* Lit, const String& Prefix) {
    // Rewrites the literal node in place, since it is already in the tree's storage and becomes
    // the second argument below.
    Lit->Value = Prefix.isEmpty() ? String(u'%') : Prefix;
    Lit->DataType = ftString;
    Lit->TextLiteral = false;
    // An empty prefix matches every text: a LIKE on "%".
    const TCANOperator CompareOp = Prefix.isEmpty() ? coLIKE : Op;
    // The literal always goes second. Swapping is allowed because only = and <> come here, and
    // both are symmetric.
    TNode* N = NewNode(TNodeKind::Compare, CompareOp, {Lit == L ? R : L, Lit});
    N->DataType = ftBoolean;
    N->CaseInsensitive = Owner.FOptions.Contains(foCaseInsensitive);
    N->PartialLength = Integer(Prefix.size());
    // Name <> '*' becomes NOT (Name LIKE '%'), since the LIKE alone would carry the meaning of =.
    if (Prefix.isEmpty() && Op == coNE) return Not(N);
    return N;
  }

  // No coercion here: a pattern stays a text even against a number or a date. Only Booleans and
  // binary types are refused, and NULL as the pattern.
  TNode* Like(TNode* L, TNode* R) {
    if (R->NullConst) Error(SExprBadNullTest);
    RequireComparable(L);
    RequireComparable(R);
    if (L->DataType == ftBoolean || R->DataType == ftBoolean) Error(SExprNotApplicable);
    if (L->TextLiteral) L->DataType = ftString;
    if (R->TextLiteral) R->DataType = ftString;
    TNode* N = NewNode(TNodeKind::Binary, coLIKE, {L, R});
    N->DataType = ftBoolean;
    return N;
  }

  TNode* InList(TNode* L) {
    if (Token != etLParen) ErrorFmt(SExprNoLParen, {TokenName()});
    NextToken();
    // Caught before the loop, because ParseOr would report ")" as a missing expression instead.
    if (Token == etRParen) Error(SExprEmptyInList);
    RequireComparable(L);
    // The tested operand shares the vector with the items and takes index 0; PutExpr writes the
    // list from index 1.
    std::vector<TNode*> Args{L};
    for (;;) {
      // An item is a full expression, not just a constant. A quoted item takes the type of the
      // tested operand: with a date field, each quoted text must be a valid date.
      TNode* Item = ParseOr();
      RequireComparable(Item);
      CoerceText(Item, L->DataType);
      Args.push_back(Item);
      if (Token == etComma) {
        NextToken();
        continue;
      }
      if (Token != etRParen) ErrorFmt(SExprNoRParenOrComma, {TokenName()});
      NextToken();
      break;
    }
    TNode* N = NewNode(TNodeKind::In, coIN, std::move(Args));
    N->DataType = ftBoolean;
    return N;
  }

  TNode* ParseAdditive() {
    TNode* L = ParseMultiplicative();
    // The loop groups from the left: 10 - 3 - 2 is (10 - 3) - 2, which is 5.
    while (Token == etADD || Token == etSUB) {
      // Must be read before NextToken, which overwrites Token.
      const TCANOperator Op = Token == etADD ? coADD : coSUB;
      NextToken();
      L = Arithmetic(Op, L, ParseMultiplicative());
    }
    return L;
  }

  TNode* ParseMultiplicative() {
    TNode* L = ParseUnary();
    while (Token == etMUL || Token == etDIV) {
      const TCANOperator Op = Token == etMUL ? coMUL : coDIV;
      NextToken();
      L = Arithmetic(Op, L, ParseUnary());
    }
    return L;
  }

  static TFieldType NumericResult(TFieldType A, TFieldType B) {
    // Order of precedence: an open type leaves the result open, then floating point wins, then the
    // types that may need 64 bits, and the rest gives ftInteger. ftLongWord counts as large
    // because its upper half does not fit a signed 32-bit integer.
    if (IsOpenType(A) || IsOpenType(B)) return ftUnknown;
    if (IsFloatFieldType(A) || IsFloatFieldType(B)) return ftFloat;
    if (A == ftLargeint || B == ftLargeint || A == ftLongWord || B == ftLongWord) return ftLargeint;
    return ftInteger;
  }

  TNode* Arithmetic(TCANOperator Op, TNode* L, TNode* R) {
    // Without poExtSyntax no operator gets through, but negative numbers do, because ParseUnary
    // folds them without coming here.
    if (!Has(poExtSyntax)) Error(SExprNoArith);
    for (TNode* N : {L, R})
      if (IsBinaryFieldType(N->DataType) || N->DataType == ftBoolean) Error(SExprTypeMis);
    TFieldType Result = ftUnknown;
    const bool Text = IsTextFieldType(L->DataType) || IsTextFieldType(R->DataType) || L->TextLiteral || R->TextLiteral;
    // Text matters only to the plus sign. '5' + 2 is a join and gives ftString, while '5' - 2 goes
    // to the other branch, where '5' becomes a number.
    if (Op == coADD && Text) {
      // + joins texts; Null counts as an empty text.
      for (TNode* N : {L, R})
        if (N->TextLiteral) {
          N->DataType = ftString;
          N->TextLiteral = false;
        }
      Result = ftString;
    } else {
      CoercePair(L, R);
      // What is still text after the coercion cannot be calculated with: two quoted texts, or a
      // text field.
      if (L->TextLiteral || R->TextLiteral || IsTextFieldType(L->DataType) || IsTextFieldType(R->DataType)) Error(SExprTypeMis);
      const TFieldType A = L->DataType, B = R->DataType;
      const bool TA = IsDateTimeFieldType(A), TB = IsDateTimeFieldType(B);
      if (TA || TB) {
        // Dates follow their own rules: date plus date, a number minus a date, and multiplying or
        // dividing are refused. A date minus a date gives ftFloat; the remaining sums and
        // differences give ftDateTime. NULL or an open type may stand before the minus, as its
        // kind is not known.
        if (Op == coADD && TA && TB) Error(SExprTypeMis);
        if (Op == coSUB && TB && !TA && !IsOpenType(A) && !L->NullConst) Error(SExprTypeMis);
        if (Op == coMUL || Op == coDIV) Error(SExprTypeMis);
        Result = (Op == coSUB && TA && TB) ? ftFloat : ftDateTime;
      } else if (Op == coDIV) {
        // Division gives ftFloat even for two integers, so the type of 7 / 2 leaves room for a
        // fraction.
        Result = (IsOpenType(A) || IsOpenType(B)) ? ftUnknown : ftFloat;
      } else {
        // NULL has no type of its own and borrows the other side's: an ftInteger field plus NULL
        // is ftInteger.
        Result = NumericResult(L->NullConst ? B : A, R->NullConst ? A : B);
      }
    }
    TNode* N = NewNode(TNodeKind::Binary, Op, {L, R});
    N->DataType = Result;
    return N;
  }

  // Signs bind tighter than * and /, and may be repeated. The recursion is guarded because a long
  // row of signs would otherwise use up the stack.
  TNode* ParseUnary() {
    TNest Guard(*this);
    if (Token == etSUB || Token == etADD) {
      const bool Minus = Token == etSUB;
      NextToken();
      TNode* Operand = ParseUnary();
      // A plus sign leaves no node behind, but its operand must still be a number or open. A
      // quoted '5' is refused, since it has the type of a text at this point.
      if (!Minus) {
        if (!IsNumericFieldType(Operand->DataType) && !IsOpenType(Operand->DataType)) Error(SExprTypeMis);
        return Operand;
      }
      // Folds a sign before a number into the constant: -5 is one node with the value -5. Quoted
      // texts and NULL are left to Arithmetic.
      if (Operand->Kind == TNodeKind::Const && !Operand->NullConst && !Operand->TextLiteral &&
          IsNumericFieldType(Operand->DataType))
        return Negate(Operand);
      // Negation is written as 0 - operand: the tree has no node for it.
      return Arithmetic(coSUB, NewConst(Integer(0), ftInteger), Operand);
    }
    return ParsePrimary();
  }

  // Changes the node in place; it has just been parsed and has no parent yet.
  static TNode* Negate(TNode* C) {
    if (C->DataType == ftInteger || C->DataType == ftLargeint) {
      // Literals are not negative and at most the largest Int64, so the negation always fits.
      const Int64 N = -C->Value.AsInt64();
      // The result may change width. 2147483648 is read as ftLargeint, but -2147483648 fits 32
      // bits and becomes ftInteger; a second minus sign makes it ftLargeint again.
      if (N >= std::numeric_limits<Integer>::min() && N <= std::numeric_limits<Integer>::max()) {
        C->Value = Integer(N);
        C->DataType = ftInteger;
      } else {
        C->Value = N;
        C->DataType = ftLargeint;
      }
    } else {
      C->Value = -C->Value.AsDouble();
      C->DataType = ftFloat;
    }
    return C;
  }

  TNode* ParsePrimary() {
    switch (Token) {
      case etLParen: {
        NextToken();
        // Starts again at the lowest precedence. Parentheses leave no node of their own, as the
        // shape of the tree already expresses them.
        TNode* N = ParseOr();
        if (Token != etRParen) ErrorFmt(SExprNoRParen, {TokenName()});
        NextToken();
        return N;
      }
      case etLiteral: {
        // The node is built before NextToken, which clears TokenText. The cases for numbers, dates
        // and names depend on the same order.
        TNode* N = NewConst(TokenText, ftString);
        N->TextLiteral = true;
        NextToken();
        return N;
      }
      case etNumber: {
        Variant V;
        TFieldType T;
        // The tokenizer has checked the form, so what can fail here is the size, as in 1e999.
        if (!TextToNumber(TokenText, V, T)) Error(SExprRangeError);
        TNode* N = NewConst(V, T);
        NextToken();
        return N;
      }
      case etDate: {
        TDateTime DT;
        if (!TextToDateTime(TokenText, DT)) ErrorFmt(SExprBadDate, {TokenText});
        TNode* N = NewConst(Variant(), ftDateTime);
        // With ftDate as target, a literal with no time part becomes ftDate and one with a time
        // becomes ftDateTime.
        SetDateConst(N, DT, ftDate);
        NextToken();
        return N;
      }
      case etName: {
        TNode* N = NewField(TokenText);
        NextToken();
        return N;
      }
      case etSymbol:
        return ParseSymbol();
      default:
        ErrorFmt(SExprExpected, {TokenName()});
    }
  }

  // Constants come first, then the check against reserved words, then functions, and fields last.
  TNode* ParseSymbol() {
    if (IsKeyword("NULL")) {
      NextToken();
      TNode* N = NewConst(Null(), ftUnknown);
      N->NullConst = true;
      return N;
    }
    if (IsKeyword("TRUE") || IsKeyword("FALSE")) {
      // The comparison with TRUE has to happen before NextToken replaces the symbol.
      TNode* N = NewConst(IsKeyword("TRUE"), ftBoolean);
      NextToken();
      return N;
    }
    if (IsAnyKeyword()) Error(SInvalidKeywordUse);
    // Only the parenthesis makes a name a function, so a field called Date can be used bare
    // although DATE is also a function. Blanks before "(" are allowed.
    if (PeekChar() == u'(') return ParseFunction();
    TNode* N = NewField(TokenText);
    NextToken();
    return N;
  }

  TNode* ParseFunction() {
    // A copy, because TokenText is cleared twice before the name is needed again. The tree stores
    // the function under the name as written.
    const String Name = TokenText;
    const TExprFuncInfo* Info = FindExprFunction(Name);
    // Any function needs poExtSyntax, and an aggregate needs poAggregate as well.
    if (!Info || !Has(poExtSyntax)) Error(SExprFuncNotSupported);
    if (Info->Aggregate && !Has(poAggregate)) Error(SExprNoAggFilter);
    NextToken();  // the name
    NextToken();  // (
    std::vector<TNode*> Args;
    // COUNT(*) is recognised only when ")" follows the asterisk. It leaves Args empty, so COUNT(*)
    // and COUNT() give the same node.
    if (Info->Func == TExprFunc::Count && Token == etMUL && PeekChar() == u')') {
      NextToken();
    } else if (Token != etRParen) {
      for (;;) {
        Args.push_back(ParseOr());
        if (Token == etComma) {
          NextToken();
          continue;
        }
        if (Token != etRParen) ErrorFmt(SExprNoRParenOrComma, {TokenName()});
        break;
      }
    }
    if (Token != etRParen) ErrorFmt(SExprNoRParen, {TokenName()});
    NextToken();
    // Must come before MakeFunction, which reads Args[0] without looking at the size.
    if (int(Args.size()) < Info->MinArgs || int(Args.size()) > Info->MaxArgs) ErrorFmt(SExprArgumentCount, {Name});
    for (TNode* A : Args) RequireComparable(A);
    return MakeFunction(*Info, Name, std::move(Args));
  }

  void RequireNumber(TNode* N) {
    // ftInteger only selects the conversion to a number: a quoted '2.5' becomes ftFloat and
    // passes.
    CoerceText(N, ftInteger);
    if (N->TextLiteral || !(IsNumericFieldType(N->DataType) || IsOpenType(N->DataType))) Error(SExprTypeMis);
  }

  void RequireDate(TNode* N) {
    CoerceText(N, ftDateTime);
    // A quoted text is converted now, so a bad date fails while parsing. A text field is let
    // through, because its content is known only at evaluation.
    if (!(IsDateTimeFieldType(N->DataType) || IsOpenType(N->DataType) || IsTextFieldType(N->DataType))) Error(SExprTypeMis);
  }

  // Settles a quoted text as a string, so that it can no longer be taken for a date, number or
  // Boolean.
  void AsText(TNode* N) {
    if (N->TextLiteral) {
      N->DataType = ftString;
      N->TextLiteral = false;
    }
  }

  // Checks and settles the arguments and chooses the result type. Functions other than UPPER and
  // LOWER, which have unary operators of their own, share the node built at the end.
  TNode* MakeFunction(const TExprFuncInfo& Info, const String& Name, std::vector<TNode*> Args) {
    TFieldType Result = ftUnknown;
    switch (Info.Func) {
      case TExprFunc::Upper:
      case TExprFunc::Lower: {
        AsText(Args[0]);
        TNode* N = NewNode(TNodeKind::Unary, Info.Func == TExprFunc::Upper ? coUPPER : coLOWER, std::move(Args));
        N->DataType = ftString;
        return N;
      }
      case TExprFunc::Substring:
        AsText(Args[0]);
        for (size_t i = 1; i < Args.size(); ++i) RequireNumber(Args[i]);
        Result = ftString;
        break;
      case TExprFunc::Trim:
      case TExprFunc::TrimLeft:
      case TExprFunc::TrimRight:
        for (TNode* A : Args) AsText(A);
        Result = ftString;
        break;
      case TExprFunc::Year:
      case TExprFunc::Month:
      case TExprFunc::Day:
      case TExprFunc::Hour:
      case TExprFunc::Minute:
      case TExprFunc::Second:
        RequireDate(Args[0]);
        Result = ftWord;
        break;
      case TExprFunc::GetDate:
        Result = ftDateTime;
        break;
      case TExprFunc::Date:
        RequireDate(Args[0]);
        Result = ftDate;
        break;
      case TExprFunc::Time:
        RequireDate(Args[0]);
        Result = ftTime;
        break;
      case TExprFunc::Sum:
      case TExprFunc::Avg:
        if (IsTextFieldType(Args[0]->DataType) || Args[0]->TextLiteral) Error(SExprTypeMis);
        Result = ftFloat;
        break;
      case TExprFunc::Min:
      case TExprFunc::Max:
        AsText(Args[0]);
        // The result has the type of the argument. It is read here because Args is moved into the
        // node below.
        Result = Args[0]->DataType;
        break;
      case TExprFunc::Count:
        if (!Args.empty()) AsText(Args[0]);
        Result = ftInteger;
        break;
    }
    // SUM(MAX(A)) needs a check of its own: two aggregate scopes agree with each other, so
    // CombineScope would let it pass.
    if (Info.Aggregate)
      for (TNode* A : Args)
        if (A->Scope == TScope::Aggregate) Error(SExprBadScope);
    TNode* N = NewNode(TNodeKind::Func, coFUNC2, std::move(Args));
    N->Name = Name;
    N->DataType = Result;
    // Replaces the scope taken from the argument: SUM(Price) has Record inside but is an Aggregate
    // to the outside.
    if (Info.Aggregate) N->Scope = TScope::Aggregate;
    return N;
  }

  // ---- writing the tree --------------------------------------------------------------------------------------
  QByteArray NodeBytes, Literals;
  // Counts written nodes, including the list elements that have no TNode of their own, so it can
  // exceed Nodes.size().
  Integer NodeCount = 0;

  // Writes two 32-bit header fields and a zero word per operand. The operands are filled in later
  // by SetOperand, because the position of a child is not known until it has been written.
  qsizetype PutNode(NODEClass Class, TCANOperator Op, int Operands) {
    const qsizetype Offset = NodeBytes.size();
    PutInt32(NodeBytes, Class);
    PutInt32(NodeBytes, Op);
    for (int i = 0; i < Operands; ++i) PutWord(NodeBytes, 0);
    ++NodeCount;
    // Operands are 16-bit words, so an offset beyond 65535 could not be stored.
    if (NodeBytes.size() > 0xFFFF) Error(SExprTooComplex);
    return Offset;
  }
  void SetOperand(qsizetype Node, int Index, qsizetype Value) {
    if (Value > 0xFFFF || Value < 0) Error(SExprTooComplex);
    // Addresses the node by offset, not by pointer, since writing the children may have moved the
    // buffer. CANHDRSIZE has to match the 8 header bytes of PutNode.
    PatchWord(NodeBytes, Node + CANHDRSIZE + 2 * Index, Word(Value));
  }
  qsizetype PutLiteral(const QByteArray& Bytes) {
    // The offset counts from the start of the literal area, not of the whole block. Equal texts
    // are stored again each time.
    const qsizetype Offset = Literals.size();
    Literals += Bytes;
    if (Literals.size() > 0xFFFF) Error(SExprTooComplex);
    return Offset;
  }
  qsizetype PutName(const String& Name) {
    QByteArray B = AnsiString(Name).Bytes();
    // The terminating zero marks the end of the name: a field or function node stores only an
    // offset, no length.
    B.append('\0');
    return PutLiteral(B);
  }

  // Fills the three operands of a constant node: type code, length in bytes and offset among the
  // literals. NULL has length 0 and adds no bytes.
  qsizetype PutConstant(qsizetype Node, const TNode* N) {
    QByteArray B;
    TFieldType T = N->NullConst ? ftUnknown : N->DataType;
    // A quoted text that met no typed operand is still flagged here and goes in as a string.
    if (N->TextLiteral) T = ftString;
    Integer Code = Owner.FFieldMap[T];
    const Variant& V = N->Value;
    switch (T) {
      case ftUnknown:
        break;
      case ftString: {
        const String S = V.AsString();
        if (ToCp1251(S, B)) {
          // The zero counts in the length: 'abc' has length 4.
          B.append('\0');
        } else {
          // Texts the 8-bit code page cannot hold go in as UTF-16 so that nothing is lost.
          Code = fldWIDESTRING;
          const qsizetype Bytes = S.size() * 2;
          if (Bytes > 0xFFFF) Error(SExprTooComplex);
          // This form starts with a word holding the byte count of the text and has no terminating
          // zero. Two characters give the count 4 and an operand length of 6.
          PutWord(B, Word(Bytes));
          for (QChar C : S) PutWord(B, C.unicode());
        }
        break;
      }
      case ftBoolean:
        PutWord(B, V.AsBoolean() ? 1 : 0);
        break;
      case ftInteger:
        PutInt32(B, V.AsInteger());
        break;
      case ftLargeint:
        PutInt64(B, V.AsInt64());
        break;
      case ftFloat:
        PutDouble(B, V.AsDouble());
        break;
      case ftDate:
        // The timestamp splits the value into a day number and the milliseconds since midnight. A
        // date keeps the first, a time the second, and a full date and time is stored as total
        // milliseconds in a double.
        PutInt32(B, DateTimeToTimeStamp(V.AsDateTime()).Date);
        break;
      case ftTime:
        PutInt32(B, DateTimeToTimeStamp(V.AsDateTime()).Time);
        break;
      case ftDateTime:
        PutDouble(B, double(TimeStampToMSecs(DateTimeToTimeStamp(V.AsDateTime()))));
        break;
      default:
        Error(SExprTypeMis);
    }
    SetOperand(Node, 0, Code);
    SetOperand(Node, 1, B.size());
    SetOperand(Node, 2, PutLiteral(B));
    return Node;
  }

  // Writes the items from index From on as a linked list: operand 0 of an element is its
  // expression, operand 1 the next element. The last one keeps the zero from PutNode. Zero can
  // mark the end because offset 0 belongs to the root, which is written before any list.
  qsizetype PutList(const std::vector<TNode*>& Items, size_t From) {
    qsizetype First = 0, Prev = -1;
    for (size_t i = From; i < Items.size(); ++i) {
      const qsizetype Elem = PutNode(nodeLISTELEM, coLISTELEM2, 2);
      SetOperand(Elem, 0, PutExpr(Items[i]));
      if (Prev >= 0)
        SetOperand(Prev, 1, Elem);
      else
        First = Elem;
      Prev = Elem;
    }
    return First;
  }

  // Writes a node before its children and returns its offset for the parent. The root therefore
  // lies at offset 0, and the order has to stay that way, since the block header has no entry for
  // the root's position.
  qsizetype PutExpr(const TNode* N) {
    switch (N->Kind) {
      case TNodeKind::Field: {
        const qsizetype Node = PutNode(nodeFIELD, coFIELD2, 2);
        // A number that does not fit the 16-bit operand is written as 0; the name follows in any
        // case.
        SetOperand(Node, 0, N->FieldNo > 0 && N->FieldNo <= 0xFFFF ? N->FieldNo : 0);
        SetOperand(Node, 1, PutName(N->Name));
        return Node;
      }
      case TNodeKind::Const:
        return PutConstant(PutNode(nodeCONST, coCONST2, 3), N);
      case TNodeKind::Unary: {
        const qsizetype Node = PutNode(nodeUNARY, N->Op, 1);
        SetOperand(Node, 0, PutExpr(N->Args[0]));
        return Node;
      }
      case TNodeKind::Binary: {
        const qsizetype Node = PutNode(nodeBINARY, N->Op, 2);
        SetOperand(Node, 0, PutExpr(N->Args[0]));
        SetOperand(Node, 1, PutExpr(N->Args[1]));
        return Node;
      }
      case TNodeKind::Compare: {
        const qsizetype Node = PutNode(nodeCOMPARE, N->Op, 4);
        SetOperand(Node, 0, N->CaseInsensitive ? 1 : 0);
        // Capped because SetOperand refuses larger values with an error.
        SetOperand(Node, 1, std::min<Integer>(N->PartialLength, 0xFFFF));
        SetOperand(Node, 2, PutExpr(N->Args[0]));
        SetOperand(Node, 3, PutExpr(N->Args[1]));
        return Node;
      }
      case TNodeKind::In: {
        const qsizetype Node = PutNode(nodeBINARY, coIN, 2);
        SetOperand(Node, 0, PutExpr(N->Args[0]));
        SetOperand(Node, 1, PutList(N->Args, 1));
        return Node;
      }
      case TNodeKind::Func: {
        const qsizetype Node = PutNode(nodeFUNC, coFUNC2, 2);
        SetOperand(Node, 0, PutName(N->Name));
        // 0 means no arguments. It cannot be confused with an element, as a list never starts at
        // offset 0.
        SetOperand(Node, 1, N->Args.empty() ? 0 : PutList(N->Args, 0));
        return Node;
      }
    }
    // Reached only by a kind without a case above, so a new TNodeKind needs its own branch here.
    Error(SExprIncorrect);
  }

  // Puts the block together: five header words, the nodes, then the literals. CANEXPRSIZE must
  // equal the 10 bytes of those words. For a filter that is just the field Active, the node takes
  // 12 bytes and the name 7, so the literals start at 22 and the total is 29.
  TExprData Write(const TNode* Root) {
    PutExpr(Root);
    const qsizetype Total = CANEXPRSIZE + NodeBytes.size() + Literals.size();
    // The two areas were limited separately; their sum also has to fit the 16-bit total in the
    // header.
    if (Total > 0xFFFF) Error(SExprTooComplex);
    TExprData Data;
    Data.reserve(Total);
    PutWord(Data, CANEXPRVERSION);
    PutWord(Data, Word(Total));
    PutWord(Data, Word(NodeCount));
    PutWord(Data, Word(CANEXPRSIZE));
    PutWord(Data, Word(CANEXPRSIZE + NodeBytes.size()));
    Data += NodeBytes;
    Data += Literals;
    return Data;
  }

  // ---- the whole text ------------------------------------------------------------------------------------------
  TExprData Run(TFieldType& ResultType) {
    // Loads the first token, which the parse methods expect to find in place.
    NextToken();
    if (Token == etEnd) ErrorFmt(SExprExpected, {TokenName()});
    TNode* Root = ParseOr();
    // ParseOr stops at the first token it cannot use, so anything left over, such as the ")" in "A
    // = 1)", is reported here.
    if (Token != etEnd) Error(SExprTermination);
    if (Has(poAggregate)) {
      // An aggregate text must contain an aggregate: a bare Price or 1 + 2 is refused.
      if (Root->Scope != TScope::Aggregate) Error(SExprNotAgg);
      AsText(Root);
    } else if (Has(poDefaultExpr)) {
      AsText(Root);
    } else {
      // Neither of the two options means a filter, whose result has to be a condition.
      RequireBoolean(Root);
    }
    // Read after the checks above, because they can change the type of the root: a lone 'True' has
    // become ftBoolean.
    ResultType = Root->NullConst ? ftUnknown : Root->DataType;
    return Write(Root);
  }
};

// ---- TExprParser -----------------------------------------------------------------------------------------------
TExprParser::TExprParser(TExprFieldResolver Resolver, const String& Text, TFilterOptions Options,
                         TParserOptions ParserOptions, const String& FieldName, TBits* DepFields,
                         const TFieldMap& FieldMap)
    : FResolver(std::move(Resolver)), FDependentFields(DepFields), FFieldMap(FieldMap) {
  // Parses at once, so the resolver and the map must already be in place, and a faulty text makes
  // the constructor throw.
  SetExprParams(Text, Options, ParserOptions, FieldName);
}

TExprParser::TExprParser(TDataSet* DataSet, const String& Text, TFilterOptions Options, TParserOptions ParserOptions,
                         const String& FieldName, TBits* DepFields, const TFieldMap& FieldMap)
    : FDependentFields(DepFields), FFieldMap(FieldMap) {
  // Taken out as a plain value because the resolver outlives the constructor's parameters.
  const bool UseOrigNames = ParserOptions.Contains(poUseOrigNames);
  // Holds the data set by pointer, so it must still exist whenever a text is parsed again later. A
  // null data set makes each field unknown.
  FResolver = [DataSet, UseOrigNames](const String& Name, TExprFieldInfo& Info) {
    if (!DataSet) return false;
    TField* Field = nullptr;
    // Origins are searched first and the first match wins. Fields without an origin are skipped,
    // and if none fits the name is looked up in the usual way.
    if (UseOrigNames)
      for (TField* F : DataSet->Fields()->List())
        if (!F->Origin().isEmpty() && AnsiSameText(F->Origin(), Name)) {
          Field = F;
          break;
        }
    if (!Field) Field = DataSet->FindField(Name);
    if (!Field) return false;
    // Only stored values can be read while a record is being filtered.
    if (Field->FieldKind() != fkData && Field->FieldKind() != fkInternalCalc)
      DatabaseErrorFmt(SExprBadField, {Field->FieldName()});
    // Numbers below 1 become 0, which NewField leaves out of the dependency bits.
    Info.FieldNo = Field->FieldNo() > 0 ? Field->FieldNo() : 0;
    Info.DataType = Field->DataType();
    Info.Size = Field->Size();
    // Hands back the field's own name, so the tree holds that name even if the text used the
    // origin or another letter case.
    Info.FieldName = Field->FieldName();
    return true;
  };
  SetExprParams(Text, Options, ParserOptions, FieldName);
}

TExprParser::~TExprParser() = default;

void TExprParser::SetExprParams(const String& Text, TFilterOptions Options, TParserOptions ParserOptions,
                                const String& FieldName) {
  // The options must be stored before Parse, since the TImpl reads them through its owner.
  FOptions = Options;
  FParserOptions = ParserOptions;
  FFieldName = FieldName;
  Parse(Text);
}

// Clears the old result first, so after an error no data of an earlier text remains. FFields may
// then hold the fields met before the error. The dependency bits are not cleared and add up over
// several texts.
void TExprParser::Parse(const String& Text) {
  FFilterData.clear();
  FFields.clear();
  FResultType = ftUnknown;
  TImpl Impl(*this, Text);
  FFilterData = Impl.Run(FResultType);
}

// ---- the language's functions --------------------------------------------------------------------------------
namespace {
// Columns: name, function, least and greatest number of arguments, and whether it is an aggregate.
// MakeFunction relies on the counts when it reads Args[0], and a new function needs a case there
// too.
const TExprFuncInfo Functions[] = {
    {"UPPER", TExprFunc::Upper, 1, 1, false},
    {"LOWER", TExprFunc::Lower, 1, 1, false},
    {"SUBSTRING", TExprFunc::Substring, 2, 3, false},
    {"TRIM", TExprFunc::Trim, 1, 2, false},
    {"TRIMLEFT", TExprFunc::TrimLeft, 1, 2, false},
    {"TRIMRIGHT", TExprFunc::TrimRight, 1, 2, false},
    {"YEAR", TExprFunc::Year, 1, 1, false},
    {"MONTH", TExprFunc::Month, 1, 1, false},
    {"DAY", TExprFunc::Day, 1, 1, false},
    {"HOUR", TExprFunc::Hour, 1, 1, false},
    {"MINUTE", TExprFunc::Minute, 1, 1, false},
    {"SECOND", TExprFunc::Second, 1, 1, false},
    {"GETDATE", TExprFunc::GetDate, 0, 0, false},
    {"DATE", TExprFunc::Date, 1, 1, false},
    {"TIME", TExprFunc::Time, 1, 1, false},
    {"SUM", TExprFunc::Sum, 1, 1, true},
    {"MIN", TExprFunc::Min, 1, 1, true},
    {"MAX", TExprFunc::Max, 1, 1, true},
    {"AVG", TExprFunc::Avg, 1, 1, true},
    {"COUNT", TExprFunc::Count, 0, 1, true},
};
}  // namespace

// Ignores letter case and returns an entry of the static table, which the caller must not free, or
// null for an unknown name.
const TExprFuncInfo* FindExprFunction(const String& Name) {
  for (const TExprFuncInfo& F : Functions)
    if (Name.compare(QLatin1String(F.Name), Qt::CaseInsensitive) == 0) return &F;
  return nullptr;
}
