// Expression parsing and evaluation.
#include "report/core/QREvaluator.h"

#include <cmath>

#include "framework/db/DB.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"

// Turns expression text into a flat queue of elements in prefix order and evaluates it by letting
// elements pull their operands from that queue. Prepare parses through relation, sum, term and
// factor, from the loosest binding to the tightest, and puts an operator before its two operands.
// Value rewinds the queue and asks the first element, which reads on recursively. Parse and
// evaluation errors travel as error values; the typed readers at the end turn them into
// exceptions. Aggregating functions keep their state in the queue, so it lasts until Reset or the
// next parse.
IMPLEMENT_CLASS(TQREvElement, TObject)
IMPLEMENT_CLASS(TQREvElementFunction, TQREvElement)
IMPLEMENT_CLASS(TQRFiFo, TObject)
IMPLEMENT_CLASS(TQREvaluator, TObject)

// ---- results ---------------------------------------------------------------------------------------------------

TQREvResult TQREvResult::Int(Int64 Value) {
  TQREvResult R;
  R.Kind = resInt;
  R.intResult = Value;
  return R;
}
TQREvResult TQREvResult::Double(double Value) {
  TQREvResult R;
  R.Kind = resDouble;
  R.dblResult = Value;
  return R;
}
TQREvResult TQREvResult::Str(const String& Value) {
  TQREvResult R;
  R.Kind = resString;
  R.StringVal = Value;
  return R;
}
TQREvResult TQREvResult::Bool(bool Value) {
  TQREvResult R;
  R.Kind = resBool;
  R.booResult = Value;
  return R;
}
TQREvResult TQREvResult::Error(const String& Message) {
  TQREvResult R;
  R.Kind = resError;
  R.StringVal = Message;
  return R;
}

// For an error the text is its message, so callers that must tell the two apart check the kind
// first.
String QRResultToText(const TQREvResult& V) {
  switch (V.Kind) {
    case resInt:
      return QString::number(V.intResult);
    case resDouble:
      return FloatToStr(V.dblResult);
    case resBool:
      return V.booResult ? QStringLiteral("True") : QStringLiteral("False");
    default:
      return V.StringVal;
  }
}

// ---- elements ----------------------------------------------------------------------------------------------------

TQREvResult TQREvElement::Value(TQRFiFo*) { return TQREvResult::Error(String()); }

namespace {

// Takes one element and lets it read its own operands, so that the queue afterwards stands at the
// start of the next operand. A queue that ends too early gives an error value.
TQREvResult NextValue(TQRFiFo* F) {
  TQREvElement* E = F->Get();
  return E ? E->Value(F) : TQREvResult::Error(String());
}

String OperatorError(const char* Op, const char* Kind) {
  return QStringLiteral("Operator %1 is not compatible with %2 expressions")
      .arg(QString::fromLatin1(Op), QString::fromLatin1(Kind));
}
String CannotError(const char* Verb, const char* Kind) {
  return QStringLiteral("Cannot %1 %2 expressions").arg(QString::fromLatin1(Verb), QString::fromLatin1(Kind));
}

template <class T>
TQREvResult Compare(TQREvOperator Op, const T& A, const T& B) {
  switch (Op) {
    case TQREvOperator::opLess:
      return TQREvResult::Bool(A < B);
    case TQREvOperator::opLessOrEqual:
      return TQREvResult::Bool(A <= B);
    case TQREvOperator::opGreater:
      return TQREvResult::Bool(A > B);
    case TQREvOperator::opGreaterOrEqual:
      return TQREvResult::Bool(A >= B);
    case TQREvOperator::opEqual:
      return TQREvResult::Bool(A == B);
    default:
      // Serves the "not equal" operator, the only relational one without a case above.
      return TQREvResult::Bool(!(A == B));
  }
}

// 64-bit integer arithmetic that wraps instead of overflowing.
Int64 WrapAdd(Int64 A, Int64 B) { return Int64(quint64(A) + quint64(B)); }
Int64 WrapSub(Int64 A, Int64 B) { return Int64(quint64(A) - quint64(B)); }
Int64 WrapMul(Int64 A, Int64 B) { return Int64(quint64(A) * quint64(B)); }

const char* OpText(TQREvOperator Op) {
  switch (Op) {
    case TQREvOperator::opLess:
      return "<";
    case TQREvOperator::opLessOrEqual:
      return "<=";
    case TQREvOperator::opGreater:
      return ">";
    // Covers "greater or equal"; the equality operators do not come here, since booleans support
    // them.
    default:
      return ">=";
  }
}

}  // namespace

TQREvResult TQREvElementOperator::Value(TQRFiFo* F) {
  TQREvResult L = NextValue(F);
  // Both operands are read before either is checked. Returning after a bad left one would leave
  // the right one in the queue for the enclosing element to take by mistake.
  TQREvResult R = NextValue(F);
  // After this step both sides have the same kind, so the switches below look only at the left
  // one. Integer with float becomes float; other mixtures become text, so 1 + 'a' gives '1a' and
  // TRUE = 'True' is true.
  if (L.Kind != resError && R.Kind != resError && L.Kind != R.Kind) {
    if ((L.Kind == resInt && R.Kind == resDouble) || (L.Kind == resDouble && R.Kind == resInt)) {
      if (L.Kind == resInt) L = TQREvResult::Double(double(L.intResult));
      if (R.Kind == resInt) R = TQREvResult::Double(double(R.intResult));
    } else {
      L = TQREvResult::Str(QRResultToText(L));
      R = TQREvResult::Str(QRResultToText(R));
    }
  }
  // With two errors the left one is reported.
  if (L.Kind == resError) return L;
  if (R.Kind == resError) return R;
  const TQREvOperator Op = FOpCode;
  switch (Op) {
    case TQREvOperator::opLess:
    case TQREvOperator::opLessOrEqual:
    case TQREvOperator::opGreater:
    case TQREvOperator::opGreaterOrEqual:
    case TQREvOperator::opEqual:
    case TQREvOperator::opUnequal:
      switch (L.Kind) {
        case resInt:
          return Compare(Op, L.intResult, R.intResult);
        case resDouble:
          return Compare(Op, L.dblResult, R.dblResult);
        case resString: {
          const int C = QString::compare(L.StringVal, R.StringVal, Qt::CaseSensitive);
          // The string comparison answers a negative, zero or positive number, so the operator is
          // applied to that number against 0.
          return Compare(Op, C, 0);
        }
        default:
          if (Op == TQREvOperator::opEqual || Op == TQREvOperator::opUnequal)
            return Compare(Op, L.booResult, R.booResult);
          return TQREvResult::Error(OperatorError(OpText(Op), "boolean"));
      }
    case TQREvOperator::opPlus:
      switch (L.Kind) {
        case resInt:
          return TQREvResult::Int(WrapAdd(L.intResult, R.intResult));
        case resDouble:
          return TQREvResult::Double(L.dblResult + R.dblResult);
        case resString:
          return TQREvResult::Str(L.StringVal + R.StringVal);
        default:
          return TQREvResult::Error(CannotError("add", "boolean"));
      }
    case TQREvOperator::opMinus:
      switch (L.Kind) {
        case resInt:
          return TQREvResult::Int(WrapSub(L.intResult, R.intResult));
        case resDouble:
          return TQREvResult::Double(L.dblResult - R.dblResult);
        case resString:
          return TQREvResult::Error(CannotError("subtract", "string"));
        default:
          return TQREvResult::Error(CannotError("subtract", "boolean"));
      }
    case TQREvOperator::opMul:
      switch (L.Kind) {
        case resInt:
          return TQREvResult::Int(WrapMul(L.intResult, R.intResult));
        case resDouble:
          return TQREvResult::Double(L.dblResult * R.dblResult);
        case resString:
          return TQREvResult::Error(CannotError("multiply", "string"));
        default:
          return TQREvResult::Error(CannotError("multiply", "boolean"));
      }
    case TQREvOperator::opDiv:
      switch (L.Kind) {
        case resInt:
          if (R.intResult == 0) return TQREvResult::Error(QStringLiteral("Cannot divide by 0"));
          // Division of integers always gives a float: 7/2 is 3.5. DIV is the integer form.
          return TQREvResult::Double(double(L.intResult) / double(R.intResult));
        case resDouble:
          if (R.dblResult == 0.0) return TQREvResult::Error(QStringLiteral("Cannot divide by 0"));
          return TQREvResult::Double(L.dblResult / R.dblResult);
        case resString:
          return TQREvResult::Error(CannotError("divide", "string"));
        default:
          return TQREvResult::Error(CannotError("divide", "boolean"));
      }
    case TQREvOperator::opOr:
    case TQREvOperator::opAnd: {
      const char* Name = Op == TQREvOperator::opOr ? "OR" : "AND";
      switch (L.Kind) {
        case resInt:
          // On integers the two work bit by bit: 6 or 1 is 7, 6 and 3 is 2.
          return TQREvResult::Int(Op == TQREvOperator::opOr ? (L.intResult | R.intResult)
                                                            : (L.intResult & R.intResult));
        case resDouble:
          return TQREvResult::Error(OperatorError(Name, "numeric"));
        case resString:
          return TQREvResult::Error(OperatorError(Name, "string"));
        default:
          // Both sides are already evaluated, so neither operator can be used to skip an error on
          // the right.
          return TQREvResult::Bool(Op == TQREvOperator::opOr ? (L.booResult || R.booResult)
                                                             : (L.booResult && R.booResult));
      }
    }
  }
  return TQREvResult::Error(String());
}

TQREvResult TQREvElementNot::Value(TQRFiFo* F) {
  TQREvResult V = NextValue(F);
  if (V.Kind != resBool) return TQREvResult::Error(QStringLiteral("Invalid use of NOT"));
  return TQREvResult::Bool(!V.booResult);
}

// The position is kept beside the pointer because Value looks the field up again by it.
TQREvElementDataField::TQREvElementDataField(TField* AField)
    : FDataSet(AField->DataSet()), FFieldNo(AField->Index()), FField(AField) {}

TQREvResult TQREvElementDataField::Value(TQRFiFo*) {
  TField* F = FField;
  // Default fields are made anew when the data set reopens: find ours again by its position.
  if (FDataSet && FDataSet->DefaultFields()) {
    if (FFieldNo < 0 || FFieldNo >= FDataSet->FieldCount())
      return TQREvResult::Error(QStringLiteral("Field %1 is of unknown type").arg(F ? F->FieldName() : String()));
    F = FDataSet->Fields()->Fields(FFieldNo);
  }
  if (!F) return TQREvResult::Error(String());
  // The first matching class decides, so a field class derived from another one in this chain must
  // be tested before it.
  if (dynamic_cast<TWideStringField*>(F)) return TQREvResult::Str(F->AsWideString());
  if (dynamic_cast<TStringField*>(F)) return TQREvResult::Str(F->AsString());
  if (dynamic_cast<TIntegerField*>(F)) return TQREvResult::Int(F->AsLargeInt());
  // Decimal fields become doubles, so their sums and comparisons follow floating-point rules.
  if (dynamic_cast<TBCDField*>(F) || dynamic_cast<TFMTBCDField*>(F)) return TQREvResult::Double(F->AsFloat());
  if (dynamic_cast<TFloatField*>(F) || F->DataType() == ftFMTBcd) return TQREvResult::Double(F->AsFloat());
  if (dynamic_cast<TBooleanField*>(F)) return TQREvResult::Bool(F->AsBoolean());
  // Dates arrive as text, so relational operators on them compare characters and not points in
  // time.
  if (dynamic_cast<TDateTimeField*>(F) || F->DataType() == ftTimeStamp) return TQREvResult::Str(F->AsString());
  // PostgreSQL hands text columns (and every string expression) over as long text: they are strings here, or
  // groups over them would never change.
  if (dynamic_cast<TMemoField*>(F) || dynamic_cast<TWideMemoField*>(F)) return TQREvResult::Str(F->AsString());
  return TQREvResult::Error(QStringLiteral("Field %1 is of unknown type").arg(F->FieldName()));
}

void TQREvElementFunction::CollectArguments(TQRFiFo* F) {
  ArgList.clear();
  // Each argument reads its own elements, including the end marker of a nested function.
  // MAX(DIV(7, 2)) is queued as MAX, DIV, 7, 2, end, end: the inner call takes the first marker
  // and the outer one the second.
  for (TQREvElement* E = F->Get(); E && !dynamic_cast<TQREvElementArgumentEnd*>(E); E = F->Get())
    ArgList.push_back(E->Value(F));
}

// An index past the last argument leaves Target as the caller set it, so it can hold a default.
void TQREvElementFunction::ArgumentValue(size_t Index, TQREvResult& Target) const {
  if (Index < ArgList.size()) Target = ArgList[Index];
}

TQREvResult TQREvElementFunction::Value(TQRFiFo* F) {
  CollectArguments(F);
  // Aggregate runs before Calculate so that the result of the pass already includes the current
  // arguments.
  if (F->Aggreg()) Aggregate();
  TQREvResult R;
  Calculate(R);
  ArgList.clear();
  return R;
}

void TQREvElementFunction::Calculate(TQREvResult& Result) { Result = TQREvResult::Error(String()); }

// The queue owns the elements put into it.
TQRFiFo::~TQRFiFo() {
  for (TQREvElement* E : FiFo) delete E;
}

// Takes the first element out and leaves deleting it to the caller. Null when the queue is empty.
TQREvElement* TQRFiFo::GetAndFree() {
  if (FiFo.empty()) return nullptr;
  TQREvElement* E = FiFo.front();
  FiFo.erase(FiFo.begin());
  return E;
}

// ---- parsing -------------------------------------------------------------------------------------------------------

namespace {

// Scans S (first to next-to-last character) at depth 0, outside quotes and brackets, and calls Test at
// every such position but the first; Test answers the length of an operator found there (0: none).
template <class F>
int FindTopLevel(const String& S, F Test, int* OpLen, bool SkipFirst = true) {
  bool InQuote = false, InBrackets = false;
  int Depth = 0;
  // A sign as the first character, also after blanks (", -12" in an argument list), is no operator.
  int First = 0;
  while (First < S.size() && S[First] == u' ') ++First;
  // Stopping before the last character lets a test read S[I + 1].
  for (int I = 0; I + 1 < S.size(); ++I) {
    const QChar C = S[I];
    if (C == u'\'' && !InBrackets) {
      InQuote = !InQuote;
      continue;
    }
    if (InQuote) continue;
    if (C == u'[') {
      InBrackets = true;
      continue;
    }
    if (C == u']') {
      InBrackets = false;
      continue;
    }
    if (InBrackets) continue;
    if (C == u'(') {
      ++Depth;
      continue;
    }
    if (C == u')') {
      --Depth;
      continue;
    }
    // A sign in first place belongs to the operand and is dealt with in ParseFactor.
    if (Depth != 0 || (SkipFirst && I <= First)) continue;
    if (int L = Test(I)) {
      *OpLen = L;
      return I;
    }
  }
  return -1;
}

// Exchanges two operator characters at depth 0, outside quotes and brackets.
String SwapTopLevelOperators(String S, QChar A, QChar B) {
  // Makes up for the parser splitting at the first operator and grouping to the right. For 10-4+3
  // the right part 4+3 becomes 4-3, so 10-(4-3) gives 9 as left-to-right reading does. Bracketed
  // parts keep their signs, as they are units.
  bool InQuote = false, InBrackets = false;
  int Depth = 0;
  for (int I = 0; I < S.size(); ++I) {
    const QChar C = S[I];
    if (C == u'\'') {
      InQuote = !InQuote;
      continue;
    }
    if (InQuote) continue;
    if (C == u'[')
      InBrackets = true;
    else if (C == u']')
      InBrackets = false;
    else if (InBrackets)
      continue;
    else if (C == u'(')
      ++Depth;
    else if (C == u')')
      --Depth;
    else if (Depth == 0 && C == A)
      S[I] = B;
    else if (Depth == 0 && C == B)
      S[I] = A;
  }
  return S;
}

// The first comma at depth 0 outside quotes and brackets (first to next-to-last character), or -1.
int FindArgumentDelimiter(const String& S) {
  int Len = 0;
  // The first position is tested too: a leading comma means an empty first argument, and
  // ParseFactor turns that into an error element.
  return FindTopLevel(
      S, [&](int I) { return S[I] == u',' ? 1 : 0; }, &Len, false);
}

String TrimBlanks(const String& S) {
  int B = 0, E = S.size();
  while (B < E && S[B] == u' ') ++B;
  while (E > B && S[E - 1] == u' ') --E;
  // Text made only of blanks shrinks to one blank, so that it differs from empty text. ParseFactor
  // rejects both.
  if (B == E && !S.isEmpty()) return QStringLiteral(" ");
  return S.mid(B, E - B);
}

bool IsDigit(QChar C) { return C >= u'0' && C <= u'9'; }
bool IsLetter(QChar C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z'); }

}  // namespace

// Parse errors do not stop the parser. They take the place of the operand in the queue and surface
// when it is evaluated.
void TQREvaluator::Error(const String& Message) { FFiFo->Put(new TQREvElementError(Message)); }

// Splits at the first comparison only, and both sides go on to ParseSum. Comparisons bind loosest,
// even below OR and AND, so combined conditions need parentheses: (A=1) and (B=2).
void TQREvaluator::ParseRelation(const String& S) {
  TQREvOperator Op = TQREvOperator::opEqual;
  int Len = 0;
  const int P = FindTopLevel(
      S,
      [&](int I) {
        const QChar C = S[I], N = S[I + 1];
        if (C == u'<') {
          // Two-character operators are tested before "<" alone; otherwise the "=" of "<=" would
          // be left at the start of the right operand.
          if (N == u'>') return Op = TQREvOperator::opUnequal, 2;
          if (N == u'=') return Op = TQREvOperator::opLessOrEqual, 2;
          return Op = TQREvOperator::opLess, 1;
        }
        if (C == u'>') {
          if (N == u'=') return Op = TQREvOperator::opGreaterOrEqual, 2;
          return Op = TQREvOperator::opGreater, 1;
        }
        if (C == u'=') return Op = TQREvOperator::opEqual, 1;
        return 0;
      },
      &Len);
  if (P < 0) return ParseSum(S);
  // The operator goes in before its operands, because its Value reads the left and then the right
  // one from what follows.
  FFiFo->Put(new TQREvElementOperator(Op));
  ParseSum(S.left(P));
  ParseSum(S.mid(P + Len));
}

void TQREvaluator::ParseSum(const String& S) {
  TQREvOperator Op = TQREvOperator::opPlus;
  int Len = 0;
  const int P = FindTopLevel(
      S,
      [&](int I) {
        const QChar C = S[I];
        if (C == u'+') return Op = TQREvOperator::opPlus, 1;
        if (C == u'-') return Op = TQREvOperator::opMinus, 1;
        // The blanks on both sides are part of the test, so an "or" inside a name is not taken for
        // the operator.
        if (C == u' ' && S.mid(I + 1, 3).toLower() == QStringLiteral("or ")) return Op = TQREvOperator::opOr, 3;
        return 0;
      },
      &Len);
  if (P < 0) return ParseTerm(S);
  FFiFo->Put(new TQREvElementOperator(Op));
  if (Op == TQREvOperator::opOr) {
    ParseTerm(S.left(P + 1));
    // Skips the first blank and the word. The blank after "or" stays with the right part, and
    // TrimBlanks removes it later.
    ParseSum(S.mid(P + 3));
    return;
  }
  ParseTerm(S.left(P));
  String Right = S.mid(P + 1);
  // Without the swap 10-4-3 would be read as 10-(4-3) = 9; with it the right part is 4+3 and the
  // result 3.
  if (Op == TQREvOperator::opMinus) Right = SwapTopLevelOperators(Right, u'+', u'-');
  ParseSum(Right);
}

void TQREvaluator::ParseTerm(const String& S) {
  TQREvOperator Op = TQREvOperator::opMul;
  int Len = 0;
  const int P = FindTopLevel(
      S,
      [&](int I) {
        const QChar C = S[I];
        if (C == u'*') return Op = TQREvOperator::opMul, 1;
        if (C == u'/') return Op = TQREvOperator::opDiv, 1;
        // AND stands on the level of * and /, so it binds tighter than OR, which stands with + and
        // -.
        if (C == u' ' && S.mid(I + 1, 4).toLower() == QStringLiteral("and ")) return Op = TQREvOperator::opAnd, 4;
        return 0;
      },
      &Len);
  if (P < 0) return ParseFactor(S);
  FFiFo->Put(new TQREvElementOperator(Op));
  if (Op == TQREvOperator::opAnd) {
    ParseFactor(S.left(P + 1));
    ParseTerm(S.mid(P + 4));
    return;
  }
  ParseFactor(S.left(P));
  String Right = S.mid(P + 1);
  // Same correction as in ParseSum: 100/5*2 becomes 100/(5/2) = 40, and 100/5/2 becomes 100/(5*2)
  // = 10.
  if (Op == TQREvOperator::opDiv) Right = SwapTopLevelOperators(Right, u'*', u'/');
  ParseTerm(Right);
}

void TQREvaluator::ParseFactor(const String& Text) {
  const String S = TrimBlanks(Text);
  if (S.isEmpty()) return Error(QStringLiteral("Error in expression : %1").arg(S));
  const QChar C = S[0];
  if (S.left(3).toLower() == QStringLiteral("not")) {
    FFiFo->Put(new TQREvElementNot());
    return ParseSum(S.mid(3));
  }
  if (C == u'\'') {
    if (S.size() >= 2 && S.back() == u'\'') {
      // The quotes are dropped here. The text between them was kept whole because the operator
      // search skips quoted parts.
      FFiFo->Put(new TQREvElementString(S.mid(1, S.size() - 2)));
    } else if (S.size() == 1) {
      FFiFo->Put(new TQREvElementString(String()));
    } else {
      Error(QStringLiteral("Missing %1").arg(QChar(u'\'')));
    }
    return;
  }
  if (C == u'(') {
    // Parentheses start again at the loosest level, so comparisons are allowed inside them.
    if (S.back() == u')' && S.size() >= 2) return ParseRelation(S.mid(1, S.size() - 2));
    return Error(QStringLiteral("Missing %1").arg(QChar(u')')));
  }
  if (C == u'+') return ParseFactor(S.mid(1));
  // There is no element for a negative sign. "-5" becomes 0-5, which evaluates to the integer -5
  // and works for names as well.
  if (C == u'-') return ParseSum(QStringLiteral("0-") + S.mid(1));
  if (IsDigit(C)) return ParseNumber(S);
  // Only A to Z in either case can start a bare name. A name that starts with another character
  // must stand in square brackets.
  if (IsLetter(C)) return ParseName(S);
  if (C == u'[') {
    // Bracketed names go past the function library: [Date] can find a field called Date, while
    // Date alone is the function.
    if (S.back() == u']' && S.size() >= 2) return ResolveVariable(S.mid(1, S.size() - 2));
    return Error(QStringLiteral("Missing %1").arg(QChar(u']')));
  }
  Error(QStringLiteral("Error in expression : %1").arg(S));
}

void TQREvaluator::ParseNumber(const String& S) {
  int I = 0;
  while (I < S.size() && IsDigit(S[I])) ++I;
  const int J = I;
  while (I < S.size() &&
         (IsDigit(S[I]) || S[I] == u'+' || S[I] == u'-' || S[I] == u'.' || S[I] == u'E' || S[I] == u'e'))
    ++I;
  const String Bad = QStringLiteral("Illegal character in numeric contant \"%1\"").arg(S);
  if (I < S.size()) return Error(Bad);
  // Digits alone make an integer constant. If they exceed the 32-bit range, toInt fails and the
  // number is read as a float below: 3000000000 becomes a double.
  if (I == J) {
    bool Ok = false;
    const int V = S.toInt(&Ok);
    if (Ok) {
      FFiFo->Put(new TQREvElementConstant(TQREvResult::Int(V)));
      return;
    }
  }
  // Numeric constants are written with a point whatever the locale says.
  Extended V = 0;
  if (!TryStrToFloat(S, V, TFormatSettings::Invariant())) return Error(Bad);
  FFiFo->Put(new TQREvElementConstant(TQREvResult::Double(double(V))));
}

void TQREvaluator::ParseName(const String& S) {
  const int P = S.indexOf(u'(');
  if (P < 0) return ResolveFunction(S, String(), false);
  // The outer pair of parentheses is removed: UPPER(Name) is passed on as UPPER with the arguments
  // "Name".
  if (S.back() == u')') return ResolveFunction(S.left(P), S.mid(P + 1, S.size() - P - 2), true);
  ResolveFunction(String(), String(), false);
}

void TQREvaluator::ResolveFunction(const String& Name, const String& Args, bool HasArgs) {
  const String Upper = Name.toUpper();
  TQREvElement* E = GlobalFunctionLibrary()->GetFunction(Upper);
  // Functions come before fields and environment names. An unknown name with arguments can only be
  // a function, so its error is queued; without arguments the error element is deleted and the
  // name is tried as a variable.
  if (dynamic_cast<TQREvElementError*>(E)) {
    if (HasArgs) {
      FFiFo->Put(E);
      return;
    }
    delete E;
    ResolveVariable(Upper);
    return;
  }
  FFiFo->Put(E);
  String Rest = Args;
  // Cuts at commas outside quotes, brackets and parentheses, so a nested call stays in one piece.
  // The arguments are queued in order behind their function.
  for (int P = FindArgumentDelimiter(Rest); P >= 0; P = FindArgumentDelimiter(Rest)) {
    ParseRelation(Rest.left(P));
    Rest = Rest.mid(P + 1);
  }
  if (!Rest.isEmpty()) ParseRelation(Rest);
  // The marker is needed even without arguments. Otherwise the function would take the rest of the
  // enclosing expression as its arguments.
  FFiFo->Put(new TQREvElementArgumentEnd());
}

void TQREvaluator::ResolveVariable(const String& Name) {
  if (!FDataSets || FDataSets->Count() == 0) return ResolveEnvironmentName(Name);
  const int Dot = Name.indexOf(u'.');
  // A name such as Orders.Total is split at its first point. Without a point the data sets are
  // searched in list order and the first one with that field wins.
  const String DataSetName = Dot < 0 ? String() : Name.left(Dot).toUpper();
  const String FieldName = (Dot < 0 ? Name : Name.mid(Dot + 1)).toUpper();
  TField* Field = nullptr;
  for (Integer I = 0; I < FDataSets->Count() && !Field; ++I) {
    auto* DS = static_cast<TDataSet*>(FDataSets->Items(I));
    if (!DS) continue;
    if (DataSetName.isEmpty()) {
      Field = DS->FindField(FieldName);
    } else if (DS->Name().toUpper() == DataSetName) {
      Field = DS->FindField(FieldName);
      // The first data set of that name settles the search, even if it lacks the field.
      break;
    }
  }
  if (Field) {
    FFiFo->Put(new TQREvElementDataField(Field));
    return;
  }
  // The environments are asked for the whole name, including any part before a point.
  ResolveEnvironmentName(Name);
}

void TQREvaluator::ResolveEnvironmentName(const String& Name) {
  TQREvElement* E = nullptr;
  if (FEnvironment) {
    E = FEnvironment->Element(Name);
    // The error of the own environment is dropped so that the global one can be tried. If that
    // fails too, its error element is queued and the unknown name shows up at evaluation.
    if (dynamic_cast<TQREvElementError*>(E)) {
      delete E;
      E = nullptr;
    }
  }
  if (!E) E = GetGlobalEnvironment()->Element(Name);
  FFiFo->Put(E);
}

// ---- evaluator ----------------------------------------------------------------------------------------------------

TQREvaluator::TQREvaluator() = default;

TQREvaluator::~TQREvaluator() {
  // Gives back the count on the global environment that Prepare took.
  if (FPrepared) UnPrepare();
}

TList* TQREvaluator::DataSets() {
  if (!FDataSets) {
    OwnDataSets.reset(new TList());
    FDataSets = OwnDataSets.get();
  }
  return FDataSets;
}

// A list passed in stays the caller's, while one made by DataSets is freed when replaced. Fields
// are looked up during parsing, so set the list before Prepare.
void TQREvaluator::SetDataSets(TList* Value) {
  if (Value == FDataSets) return;
  if (FDataSets == OwnDataSets.get()) OwnDataSets.reset();
  FDataSets = Value;
}

void TQREvaluator::Prepare(const String& StrExpr) {
  if (FPrepared) UnPrepare();
  // The global environment must be ready before this expression is evaluated, since parsed names
  // may refer to its entries. UnPrepare is the counterpart.
  GetGlobalEnvironment()->Prepare();
  FFiFo.reset(new TQRFiFo());
  // An empty expression is parsed as a literal holding one blank, so it evaluates to a string and
  // not to an error.
  ParseRelation(StrExpr.isEmpty() ? QStringLiteral("' '") : StrExpr);
  FPrepared = true;
}

void TQREvaluator::UnPrepare() {
  FFiFo.reset();
  // Only a prepared evaluator releases the global environment, so repeated calls do not take away
  // counts held by others.
  if (FPrepared) GetGlobalEnvironment()->Unprepare();
  FPrepared = false;
}

TQREvResult TQREvaluator::Value() {
  if (!FPrepared) throw Exception(QStringLiteral("Evaluator not prepared"));
  // Rewinding lets the same parsed queue be evaluated again and again, for example once per
  // record, with the fields read anew.
  FFiFo->Start();
  TQREvElement* E = FFiFo->Get();
  if (!E) return TQREvResult::Error(String());
  return E->Value(FFiFo.get());
}

// Meant for a single use: it replaces an expression prepared before and leaves the evaluator
// unprepared.
TQREvResult TQREvaluator::Calculate(const String& StrExpr) {
  Prepare(StrExpr);
  TQREvResult R = Value();
  UnPrepare();
  return R;
}

void TQREvaluator::Reset() {
  if (!FPrepared) return;
  // The queue is flat, so functions nested in arguments are reached without recursion.
  for (size_t I = 0; I < FFiFo->Count(); ++I) FFiFo->Peek(I)->Reset();
}

void TQREvaluator::DoAggregate() {
  // Evaluates once with the flag up, so that the aggregating functions take in the current values.
  // For SUM(X) with X at 2 and then 3, two calls here make a later Value answer 5 without adding
  // again.
  SetAggregate(true);
  struct Off {
    TQREvaluator* E;
    // The flag drops even when the evaluation throws; left up, the next plain Value would add its
    // arguments once more.
    ~Off() { E->SetAggregate(false); }
  } Guard{this};
  Value();
}

// The flag lives in the queue, so it is false before Prepare and does not carry over to a newly
// parsed expression.
bool TQREvaluator::Aggregate() const { return FFiFo && FFiFo->Aggreg(); }
void TQREvaluator::SetAggregate(bool Value) {
  if (FFiFo) FFiFo->SetAggreg(Value);
}

bool TQREvaluator::IsAggreg() const {
  if (!FPrepared) return false;
  for (size_t I = 0; I < FFiFo->Count(); ++I)
    if (FFiFo->Peek(I)->IsAggreg()) return true;
  return false;
}

namespace {
// Always throws; being marked as not returning, it lets the typed readers end without a return
// value.
[[noreturn]] void NotA(const char* What) {
  throw Exception(QStringLiteral("Not a %1 value").arg(QString::fromLatin1(What)));
}
}  // namespace

String TQREvaluator::AsString() {
  const TQREvResult V = Value();
  if (V.Kind == resError) throw Exception(QStringLiteral("Error in expression : %1").arg(V.StringVal));
  return QRResultToText(V);
}

// Floats are rounded, not cut. Strings are not converted, so the text '12' raises an exception.
Int64 TQREvaluator::AsInteger() {
  const TQREvResult V = Value();
  if (V.Kind == resInt) return V.intResult;
  if (V.Kind == resDouble) return Round(Extended(V.dblResult));
  NotA("numeric");
}

double TQREvaluator::AsFloat() {
  const TQREvResult V = Value();
  if (V.Kind == resInt) return double(V.intResult);
  if (V.Kind == resDouble) return V.dblResult;
  NotA("numeric");
}

bool TQREvaluator::AsBoolean() {
  const TQREvResult V = Value();
  if (V.Kind == resBool) return V.booResult;
  // The words are accepted as text in any case, because a boolean may have become a string on the
  // way. Numbers are refused.
  if (V.Kind == resString) {
    const String U = V.StringVal.toUpper();
    if (U == QStringLiteral("TRUE")) return true;
    if (U == QStringLiteral("FALSE")) return false;
  }
  NotA("boolean");
}

Variant TQREvaluator::AsVariant() {
  const TQREvResult V = Value();
  switch (V.Kind) {
    case resInt:
      return Variant(V.intResult);
    case resDouble:
      return Variant(V.dblResult);
    case resString:
      return Variant(V.StringVal);
    case resBool:
      return Variant(V.booResult);
    default:
      // An error has no variant form, so it leaves as an exception carrying its message, as in
      // AsString.
      throw Exception(QStringLiteral("Error in expression : %1").arg(V.StringVal));
  }
}
