// Column filter expressions: the typed parser, the operand conversion, the canonical text of an operand
// and the data-set filter texts built from a grid's column filters.

#include "framework/rtl/StrUtils.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBUtilsEh.h"

// Turns typed column filter texts into condition records and writes those records out as one
// data-set filter text. ParseFilterExpressionText clears the record, pulls at most five tokens
// from a TFilterTextReader and converts the operands by ExpressionType, which the caller must have
// set beforehand. Parser and reader share the read position and InList, which the parser switches
// between tokens. In the other direction GridFilterToDataSetText visits the columns,
// ColumnFilterToDataSetText picks the field name and hands each condition to a writer, and
// FilterValueToLiteral formats the operands without regard to the user's locale.
const String STFilterOperatorsStrMapEh[foNotEqualToNull + 1] = {
    "", "=", "<>", ">", "<", ">=", "<=", "~", "!~", "In", "!In", "Null", "Null", "AND", "OR", "", "Null", "Null"};
// Indexed by TSTFilterOperatorEh, so the order must follow that enum. The entries for Null tests
// hold the whole test, which is why no operand is written after them.
const String STFilterOperatorsSQLStrMapEh[foNotEqualToNull + 1] = {
    "",   "=",  "<>",      ">",           "<",   ">=", "<=", "LIKE", "NOT LIKE", "IN", "NOT IN", "IS NULL",
    "IS NOT NULL", "AND", "OR", "", "= NULL", "<> NULL"};

const String FilterFieldQuoteLeft = "[";
const String FilterFieldQuoteRight = "]";
const String FilterSQLMarker = "/*FILTER*/";

// Numeric types are settled first, the rest by the switch. A type not listed gives botNon, and
// ColumnFilterToDataSetText writes nothing for an expression of that type.
TSTOperandTypeEh STFldTypeMapEh(TFieldType DataType) {
  if (IsNumericFieldType(DataType)) return botNumber;
  switch (DataType) {
    case ftString: case ftMemo: case ftGraphic: case ftFmtMemo: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftCursor: case ftFixedChar: case ftWideString: case ftADT: case ftArray:
    case ftOraBlob: case ftOraClob: case ftVariant: case ftGuid: case ftFixedWideChar: case ftWideMemo:
    case ftOraInterval:
      return botString;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
      return botDateTime;
    case ftBoolean:
      return botBoolean;
    default:
      return botNon;
  }
}

// ExpressionType is left as it is, because the parser calls this after the caller has set the type
// and still needs it to convert the operands.
void ClearFilterExpression(TSTFilterExpressionEh& Expression) {
  Expression.Operator1 = foNon;
  Expression.Operand1 = Null();
  Expression.Relation = foNon;
  Expression.Operator2 = foNon;
  Expression.Operand2 = Null();
}

namespace {

// Relies on the enum keeping foEqual to foNotIn in one run. The Null tests, the relations and
// foValue lie outside it and carry no operand.
inline bool OperatorTakesOperand(TSTFilterOperatorEh Op) { return Op >= foEqual && Op <= foNotIn; }

// One reading of a filter text. Positions are 0-based; Text is already trimmed.
class TFilterTextReader {
 public:
  explicit TFilterTextReader(const String& AText) : Text(AText) {}

  // A bare or quoted operand comes back as foValue, or as foIn with an array when several were
  // read. The keyword IN also gives foIn but with a Null operand, and that is how callers tell the
  // two apart.
  struct TToken {
    TSTFilterOperatorEh Op = foNon;
    Variant Operand = Null();
    bool Read = false;  // False at the end of the text
  };

  [[noreturn]] void Fail(const String& Message) const { throw Exception(Message + Text); }

  bool AtEnd() const { return Pos >= Text.size(); }
  // Past the end this gives a null character, so lookahead such as At(Pos + 1) needs no bounds
  // test of its own.
  QChar At(qsizetype I) const { return I < Text.size() ? Text[I] : QChar(); }
  void SkipBlanks() {
    while (Pos < Text.size() && Text[Pos] == u' ') ++Pos;
  }

  // These characters end a keyword. Letters, digits and the underscore are not among them, so
  // "Order" is not taken for OR, while "NOT~" is read as NOT followed by the like sign.
  static bool IsDelimiter(QChar C) {
    switch (C.unicode()) {
      case u' ': case u'!': case u'"': case u'&': case u'\'': case u'(': case u')': case u'+': case u',':
      case u'-': case u'.': case u'<': case u'=': case u'>': case u'|': case u'~':
        return true;
      default:
        return C.unicode() < u' ';
    }
  }

  enum TKeyword { kwNone, kwNot, kwAnd, kwOr, kwLike, kwIn, kwNull };

  // Compares the whole word at P ignoring case and leaves Pos alone. End is set past the word even
  // when it is no keyword, so the caller moves Pos to End only after a match.
  TKeyword KeywordAt(qsizetype P, qsizetype& End) const {
    End = P;
    while (End < Text.size() && !IsDelimiter(Text[End])) ++End;
    if (End == P) return kwNone;
    const String W = AnsiUpperCase(Text.mid(P, End - P));
    // The library's localizable keyword texts; empty ones (LIKE) have no second spelling.
    static const struct { const char* Word; const char* Local; TKeyword Kw; } Words[] = {
        {"NOT", "Not", kwNot}, {"AND", "AND", kwAnd}, {"OR", "OR", kwOr},
        {"LIKE", "", kwLike}, {"IN", "In", kwIn},      {"NULL", "Null", kwNull}};
    for (const auto& K : Words) {
      if (W == QLatin1String(K.Word)) return K.Kw;
      if (*K.Local && W == AnsiUpperCase(QString::fromLatin1(K.Local))) return K.Kw;
    }
    return kwNone;
  }

  // IN demands its bracket right after the blanks that follow it.
  void ConsumeInBracket() {
    // Taking the bracket here leaves Pos at the first element. The parser then sets InList and
    // checks for the closing bracket itself.
    SkipBlanks();
    if (At(Pos) != u'(') Fail(GridLibLanguageConsts()->LeftBracketExpectedEh());
    ++Pos;
  }

  // Reads a token. Lookahead readings (from a bare operand) read no operands and leave NOT's follower
  // unread as an operand, so scanning stays linear.
  TToken ReadToken(bool OperandsAllowed, bool ListsAllowed, bool Lookahead = false) {
    TToken T;
    if (AtEnd()) return T;
    T.Read = true;
    const QChar C = Text[Pos];
    // Tested before signs and keywords, so that a quoted text, or an element that begins a list
    // read, is taken as an operand even when it looks like an operator: the first element of "In
    // (or, 2)" is the text "or".
    if (!Lookahead && (C == u'\'' || InList)) {
      T.Operand = ReadOperandList(ListsAllowed);
      T.Op = T.Operand.IsArray() ? foIn : foValue;
      return T;
    }
    // Also skips the blanks after the operator, so the next token starts on a visible character or
    // at the end.
    auto Op = [&](TSTFilterOperatorEh O, int Len) {
      Pos += Len;
      SkipBlanks();
      T.Op = O;
      return T;
    };
    switch (C.unicode()) {
      case u'!':
        // The two-character sign must be tried before "!" is taken as NOT. The same order holds
        // below for "<=", "<>" and ">=".
        if (At(Pos + 1) == u'=') return Op(foNotEqual, 2);
        ++Pos;
        return ReadNot(Lookahead);
      case u'&': return Op(foAND, 1);
      case u'(': return Op(foNon, 1);
      case u'<':
        if (At(Pos + 1) == u'=') return Op(foLessOrEqual, 2);
        if (At(Pos + 1) == u'>') return Op(foNotEqual, 2);
        return Op(foLessThan, 1);
      case u'=': return Op(foEqual, 1);
      case u'>':
        if (At(Pos + 1) == u'=') return Op(foGreaterOrEqual, 2);
        return Op(foGreaterThan, 1);
      case u'|': return Op(foOR, 1);
      case u'~': return Op(foLike, 1);
      default: break;
    }
    qsizetype End = Pos;
    switch (KeywordAt(Pos, End)) {
      case kwNot: Pos = End; return ReadNot(Lookahead);
      case kwAnd: Pos = End; return Op(foAND, 0);
      case kwOr: Pos = End; return Op(foOR, 0);
      case kwLike: Pos = End; return Op(foLike, 0);
      case kwIn: Pos = End; ConsumeInBracket(); return Op(foIn, 0);
      case kwNull: Pos = End; return Op(foNull, 0);
      case kwNone: break;
    }
    // A lookahead gets past this point without reading anything and reports foNon, meaning that no
    // operator starts here.
    if (OperandsAllowed && !Lookahead) {
      T.Operand = ReadOperandList(ListsAllowed);
      T.Op = T.Operand.IsNull() ? foNon : T.Operand.IsArray() ? foIn : foValue;
      return T;
    }
    T.Op = foNon;
    return T;
  }

  // NOT (or "!") has been consumed. Only a directly following LIKE, IN or NULL makes an operator of it;
  // a chain of NOTs never does, so it is consumed without recursion.
  TToken ReadNot(bool Lookahead) {
    // Counts the whole chain of NOTs first, then reads the one token after it. Since the loop
    // stops only where no further NOT stands, that read cannot come back here. "NOT IN (" gives
    // foNotIn with its bracket already consumed, whereas "NOT NOT NULL" and "NOT abc" give foNon,
    // which the parser refuses at the start of a filter.
    SkipBlanks();
    int Nots = 1;
    for (;;) {
      qsizetype End = Pos;
      // "!" directly before "=" belongs to the not-equal sign and must stay unread.
      if (At(Pos) == u'!' && At(Pos + 1) != u'=') {
        ++Pos;
      } else if (KeywordAt(Pos, End) == kwNot) {
        Pos = End;
      } else {
        break;
      }
      ++Nots;
      SkipBlanks();
    }
    TToken Next = ReadToken(!Lookahead, false, Lookahead);
    TToken T;
    T.Read = true;
    T.Op = foNon;
    if (Nots == 1) {
      if (Next.Op == foLike) T.Op = foNotLike;
      else if (Next.Op == foIn) T.Op = Next.Operand.IsNull() ? foNotIn : foNon;
      else if (Next.Op == foNull) T.Op = foNotNull;
    }
    SkipBlanks();
    return T;
  }

  // Whether an operator token starts after the blanks at P (a bare operand stops before them).
  bool OperatorFollows(qsizetype P) {
    // The lookahead moves Pos, so the guard puts the state back on every way out, including the
    // exception ConsumeInBracket raises when IN lacks its bracket.
    const qsizetype Saved = Pos;
    const bool SavedInList = InList;
    Pos = P;
    InList = false;
    auto Restore = ScopeGuard([&] {
      Pos = Saved;
      InList = SavedInList;
    });
    SkipBlanks();
    const TToken T = ReadToken(false, false, true);
    // The range covers the comparisons, the Null tests and AND and OR, but not foValue or foNon,
    // so an ordinary word after a blank does not end the operand.
    return T.Op >= foEqual && T.Op <= foOR;
  }

  // Expects Pos on the opening quote and leaves it behind the closing one. A doubled quote stands
  // for one: 'O''Neil' gives O'Neil, and '' alone gives an empty string. Reaching the end of the
  // text first raises an error.
  Variant ReadQuoted() {
    String S;
    ++Pos;
    for (;;) {
      if (Pos >= Text.size()) Fail(GridLibLanguageConsts()->QuoteIsAbsentEh());
      if (Text[Pos] == u'\'') {
        if (At(Pos + 1) == u'\'') {
          S += u'\'';
          Pos += 2;
          continue;
        }
        ++Pos;
        break;
      }
      S += Text[Pos++];
    }
    return Variant(S);
  }

  // Reads up to a bracket, a comma when lists are allowed, or blanks that an operator follows.
  // Inner blanks are kept, so "New York" is one operand, while "10 AND < 20" stops after "10".
  // Operators are looked for only after a blank, so "a&b" stays one text.
  Variant ReadOperand(bool ListsAllowed) {
    if (At(Pos) == u'\'') return ReadQuoted();
    const qsizetype Start = Pos;
    while (Pos < Text.size()) {
      const QChar C = Text[Pos];
      if (C == u'(' || C == u')' || (ListsAllowed && C == u',')) break;
      if (C == u' ') {
        // Every blank of one run looks at the same follower.
        qsizetype Next = Pos;
        while (Next < Text.size() && Text[Next] == u' ') ++Next;
        // Pos still stands before the blanks here, so they do not become part of the operand.
        // Without an operator the whole run is stepped over at once and kept.
        if (OperatorFollows(Pos)) break;
        Pos = Next;
        continue;
      }
      ++Pos;
    }
    String S = Text.mid(Start, Pos - Start);
    // In "1 , 2" the blank before the comma has been taken into the element and must go again.
    if (ListsAllowed) {
      while (S.endsWith(u' ')) S.chop(1);
    }
    // Makes a bare NULL inside a list a real Null element. A quoted 'NULL' has already returned as
    // text above.
    if (!AtEnd() && S.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) return Null();
    return Variant(S);
  }

  // Without ListsAllowed exactly one operand is read, and a comma is part of it, so "1,5" stays
  // whole. A list of one element comes back as a plain value and not as an array: "In (5)" gives
  // foIn with the operand 5, which the text writers must accept.
  Variant ReadOperandList(bool ListsAllowed) {
    std::vector<Variant> Items;
    for (;;) {
      if (ListsAllowed) SkipBlanks();
      Items.push_back(ReadOperand(ListsAllowed));
      if (ListsAllowed) SkipBlanks();
      if (!ListsAllowed || At(Pos) != u',') break;
      ++Pos;
    }
    if (Items.size() == 1) return Items.front();
    return VarArrayOf(Items);
  }

  String Text;
  qsizetype Pos = 0;
  // Set by the parser once IN or NOT IN and its bracket are consumed. While it is true, ReadToken
  // takes whatever comes next as list elements, so it has to be cleared before a relation can be
  // read.
  bool InList = false;
};

// A bare operand under a default operator other than fdoAuto: its operator and wildcards.
void ApplyDefaultOperator(TSTFilterDefaultOperatorEh D, TSTFilterExpressionEh& E) {
  // Indexed by TSTFilterDefaultOperatorEh and must follow its order. The last six, from
  // fdoBeginsWith on, become Like or Not Like, and the wildcards added below make the difference
  // between them.
  static const TSTFilterOperatorEh Ops[] = {foNon, foEqual, foNotEqual, foGreaterThan, foLessThan,
                                            foGreaterOrEqual, foLessOrEqual, foLike, foNotLike, foIn, foNotIn,
                                            foLike, foNotLike, foLike, foNotLike, foLike, foNotLike};
  E.Operator1 = Ops[D];
  // The trailing wildcard has to go on before the leading one, because its test looks at the start
  // of the text. Under fdoContains "abc" first becomes "abc%" and then "%abc%".
  if (D == fdoBeginsWith || D == fdoDoesntBeginWith || D == fdoContains || D == fdoDoesntContain) {
    String S = VarToStr(E.Operand1);
    if (!S.startsWith(u'%')) S += u'%';
    E.Operand1 = S;
  }
  if (D == fdoEndsWith || D == fdoDoesntEndWith || D == fdoContains || D == fdoDoesntContain) {
    String S = VarToStr(E.Operand1);
    if (!S.startsWith(u'%')) S = u'%' + S;
    E.Operand1 = S;
  }
}

}  // namespace

// Works in place. Text and boolean operands stay as they were read, Null stays Null, and a text
// that is no number or date raises the conversion error to the caller.
void ConvertFilterOperand(Variant& Operand, TSTOperandTypeEh OperandType) {
  if (OperandType != botNumber && OperandType != botDateTime) return;
  auto Convert = [OperandType](const Variant& V) -> Variant {
    const String S = Trim(VarToStr(V));
    // Reads the number in the user's format, whereas FilterValueToLiteral later writes it with a
    // point: with a decimal comma in the locale, "1,5" becomes 1.5 here and "1.5" in the data-set
    // filter.
    if (OperandType == botNumber) return Variant(double(StrToFloat(S)));
    // NOW remains a text, so FilterValueToLiteral later writes it in quotes and does not pass it
    // to DateToText.
    if (S.compare(QLatin1String("NOW"), Qt::CaseInsensitive) == 0) return V;
    return Variant(StrToDateTime(S));
  };
  if (Operand.IsNull()) return;
  if (Operand.IsArray()) {
    const Integer Lo = VarArrayLowBound(Operand, 1), Hi = VarArrayHighBound(Operand, 1);
    for (Integer I = Lo; I <= Hi; ++I) {
      const Variant V = Operand.GetElement(I);
      if (V.IsNull()) continue;
      // Catches elements that were quoted in the list; bare ones are Null already. Without this
      // the number or date conversion would raise an error on the word.
      if (VarToStr(V).compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        Operand.PutElement(I, Null());
      else
        Operand.PutElement(I, Convert(V));
    }
    return;
  }
  Operand = Convert(Operand);
}

// Reads condition, relation, condition. For a number column ">= 10 AND < 20" gives
// foGreaterOrEqual, the value "10", foAND, foLessThan and the value "20"; Finish then turns the
// operands into 10 and 20, and the result is true. Empty or blank text leaves a cleared record and
// returns false.
bool ParseFilterExpressionText(const String& AText, TSTFilterExpressionEh& E,
                               TSTFilterDefaultOperatorEh DefaultOperator) {
  ClearFilterExpression(E);
  const String S = Trim(AText);
  if (S.isEmpty()) return false;
  TFilterTextReader R(S);
  const auto& L = *GridLibLanguageConsts();
  // Takes the entire text as one Like pattern, dropping what was read so far and ignoring the
  // default operator. It bypasses Finish, so the operand remains a string whatever the
  // ExpressionType.
  auto Fallback = [&]() {
    ClearFilterExpression(E);
    E.Operator1 = foLike;
    E.Operand1 = S;
    return false;
  };
  // The normal exits go through here, so a relation without a second condition, as in "10 AND", is
  // refused, and operands are converted or reset to Null in one place.
  auto Finish = [&](bool Result) {
    if ((E.Relation == foAND || E.Relation == foOR) && E.Operator2 == foNon) R.Fail(L.ErrorInExpressionEh());
    if (OperatorTakesOperand(E.Operator1)) ConvertFilterOperand(E.Operand1, E.ExpressionType);
    else E.Operand1 = Null();
    if (OperatorTakesOperand(E.Operator2)) ConvertFilterOperand(E.Operand2, E.ExpressionType);
    else E.Operand2 = Null();
    return Result;
  };

  // The first condition.
  R.SkipBlanks();
  // Lists are not allowed for a bare operand, so "Smith, John" is one text and not two elements.
  TFilterTextReader::TToken T1 = R.ReadToken(true, false);
  if (T1.Op == foValue || (T1.Op == foIn && !T1.Operand.IsNull())) {
    E.Operand1 = T1.Operand;
    // The caller's default operator applies to the first condition only. A bare second operand
    // gets Like for strings and equality for other types.
    if (DefaultOperator != fdoAuto)
      ApplyDefaultOperator(DefaultOperator, E);
    else
      E.Operator1 = T1.Operand.IsArray() ? foIn : E.ExpressionType == botString ? foLike : foEqual;
  } else {
    // A relation or a stray bracket cannot start a filter.
    if (T1.Op == foNon || T1.Op == foAND || T1.Op == foOR) R.Fail(L.ErrorInExpressionEh());
    // Must be set before the next ReadToken, which otherwise would try the first element as an
    // operator or keyword.
    R.InList = T1.Op == foIn || T1.Op == foNotIn;
    R.SkipBlanks();
    E.Operator1 = T1.Op;
    // A lone NULL or NOT NULL is a whole condition.
    if (T1.Op != foNull && T1.Op != foNotNull) {
      const TFilterTextReader::TToken T2 = R.ReadToken(true, R.InList);
      // "= Null" and "<> Null" are folded into the Null tests. After another operator, as in ">
      // Null", the text is searched for as it stands.
      if (T2.Op == foNull) {
        if (E.Operator1 == foEqual) E.Operator1 = foNull;
        else if (E.Operator1 == foNotEqual) E.Operator1 = foNotNull;
        else return Fallback();
      } else if (T2.Op != foValue && T2.Op != foIn) {
        R.Fail(L.UnexpectedExpressionAfterOperatorEh());
      }
      E.Operand1 = T2.Operand;
      if (R.InList) {
        R.SkipBlanks();
        // "In (a or b)" ends up here: the element "a" stops before OR, no closing bracket follows,
        // and the whole text becomes a Like pattern.
        if (R.At(R.Pos) != u')') return Fallback();
        ++R.Pos;
        R.InList = false;
      }
    }
  }

  // AND or OR and the second condition.
  R.SkipBlanks();
  if (R.AtEnd()) return Finish(false);
  const TFilterTextReader::TToken T3 = R.ReadToken(true, false);
  // An opening bracket after the first operand leads here, so "Smith (Jr)" is matched as one text.
  if (T3.Op == foNon) return Fallback();
  if (T3.Op != foAND && T3.Op != foOR) R.Fail(L.UnexpectedANDorOREh());
  E.Relation = T3.Op;
  R.SkipBlanks();
  if (R.AtEnd()) return Finish(false);
  const TFilterTextReader::TToken T4 = R.ReadToken(true, false);
  if (T4.Op == foNon) R.Fail(L.IncorrectExpressionEh());
  if (T4.Op == foValue || (T4.Op == foIn && !T4.Operand.IsNull())) {
    E.Operator2 = T4.Operand.IsArray() ? foIn : E.ExpressionType == botString ? foLike : foEqual;
    E.Operand2 = T4.Operand;
    return Finish(true);
  }
  if (T4.Op == foAND || T4.Op == foOR) R.Fail(L.IncorrectExpressionEh());
  E.Operator2 = T4.Op;
  if (T4.Op == foNull || T4.Op == foNotNull) return Finish(true);
  R.InList = T4.Op == foIn || T4.Op == foNotIn;
  R.SkipBlanks();
  const TFilterTextReader::TToken T5 = R.ReadToken(true, R.InList);
  if (T5.Op == foNull) {
    // The same folding as in the first condition, but another operator before Null raises an error
    // here, with no fallback to a Like pattern.
    if (E.Operator2 == foEqual) E.Operator2 = foNull;
    else if (E.Operator2 == foNotEqual) E.Operator2 = foNotNull;
    else R.Fail(L.UnexpectedExpressionBeforeNullEh());
  } else if (T5.Op != foValue && T5.Op != foIn) {
    R.Fail(L.UnexpectedExpressionAfterOperatorEh());
  }
  E.Operand2 = T5.Operand;
  R.InList = false;
  return Finish(true);
}

// Uses the user's number and date formats, the ones ConvertFilterOperand reads. With a decimal
// comma, 1.5 in a list is written as '1,5', which the reader takes as one element and converts
// back to 1.5.
String STFilterOperandToText(const Variant& Operand, bool InList) {
  String S;
  if (Operand.VarType() == varDouble) {
    S = FloatToStr(Operand.AsDouble());
  } else if (Operand.VarType() == varDate) {
    S = DateTimeToStr(Operand.AsDateTime());
  } else {
    return "'" + VarToStr(Operand).replace(u'\'', QLatin1String("''")) + "'";
  }
  // A decimal comma would split an In list element in two.
  if (InList && S.contains(u',')) return "'" + S + "'";
  return S;
}

// ---- data-set filter texts ----------------------------------------------------------------------------------------

String FilterValueToLiteral(const Variant& Value, TDataSet* DataSet, const TDateValueToDataSetTextEh& DateToText) {
  // Only floating-point and currency values are written bare; an integer variant goes through the
  // last line and is quoted. Numbers from the parser are doubles.
  if (Value.VarType() == varDouble || Value.VarType() == varSingle || Value.VarType() == varCurrency)
    return FloatToStr(Value.AsDouble(), TFormatSettings::Invariant());
  if (Value.VarType() == varDate) {
    if (DateToText) return DateToText(DataSet, Value);
    return "'" + FormatDateTime("yyyy-mm-dd hh:nn:ss.zzz", Value.AsDateTime()) + "'";
  }
  return "'" + VarToStr(Value).replace(u'\'', QLatin1String("''")) + "'";
}

namespace {

String FieldRef(const String& Name) { return FilterFieldQuoteLeft + Name + FilterFieldQuoteRight; }

// Lets the list writer treat a one-element In, whose operand is a plain value, like an array.
std::vector<Variant> OperandElements(const Variant& V) {
  std::vector<Variant> Result;
  if (V.IsArray()) {
    for (Integer I = VarArrayLowBound(V, 1); I <= VarArrayHighBound(V, 1); ++I) Result.push_back(V.GetElement(I));
  } else {
    Result.push_back(V);
  }
  return Result;
}

}  // namespace

// Writes one test per field name, joined by AND. "A;B" with foEqual and the values 1 and 2 gives
// "(  [A] = 1 AND  [B] = 2 )". Array values are matched by 0-based position, with Null where the
// array is too short; a single value is repeated for every field.
String MultiFieldConditionText(const String& FieldNames, TSTFilterOperatorEh Operator, const Variant& Values,
                               TDataSet* DataSet, const TDateValueToDataSetTextEh& DateToText) {
  String Result = "( ";
  Integer P = 1, I = 0;
  const bool HasOperand = !(Operator == foNull || Operator == foNotNull || Operator == foEqualToNull ||
                            Operator == foNotEqualToNull);
  while (P <= FieldNames.size()) {
    // ExtractFieldName moves P past the name and its separator, and the loop ends by that alone.
    const String Name = ExtractFieldName(FieldNames, P);
    if (I > 0) Result += " AND ";
    Result += " " + FieldRef(Name) + " " + STFilterOperatorsSQLStrMapEh[Operator];
    if (HasOperand) {
      const Variant V = Values.IsArray() && I <= VarArrayHighBound(Values, 1) ? Values.GetElement(I)
                        : Values.IsArray()                                   ? Null()
                                                                              : Values;
      Result += " " + FilterValueToLiteral(V, DataSet, DateToText);
    }
    ++I;
  }
  return Result + " )";
}

// Every operator form ends up as a complete test that can be joined with AND or OR. Lists come
// first, then Like, because both need their own form; the other operators share the plain field,
// operator, value pattern.
String DefaultConditionToDataSetText(TSTFilterOperatorEh Operator, const Variant& Value, const String& FieldName,
                                     TDataSet* DataSet, const TDateValueToDataSetTextEh& DateToText,
                                     bool SupportsLike, bool NullAsEquals, bool SupportsIn) {
  // Replaces "IS NULL" by "= NULL", and the negated form by "<> NULL", for data sets that expect a
  // comparison.
  if (NullAsEquals && Operator == foNull) Operator = foEqualToNull;
  if (NullAsEquals && Operator == foNotNull) Operator = foNotEqualToNull;
  const String F = FieldRef(FieldName);
  const bool MultiField = FieldName.contains(u';');
  if (Operator == foIn || Operator == foNotIn) {
    const std::vector<Variant> Elements = OperandElements(Value);
    bool AllNull = true;
    for (const Variant& V : Elements) AllNull = AllNull && V.IsNull();
    // A list of Nulls only is a test for Null (an empty In() would not read back).
    if (AllNull && !MultiField) return Operator == foIn ? " (" + F + " Is Null)" : " NOT (" + F + " Is Null)";
    // The compact form suits only a real array on a single field. Otherwise the elements become a
    // chain of tests joined by OR, with NOT before the bracket for foNotIn.
    const bool InForm = SupportsIn && Value.IsArray() && !MultiField;
    String Result = " (";
    if (InForm) Result += F + (Operator == foIn ? " In(" : " Not In(");
    else if (Operator == foNotIn) Result = " NOT" + Result;
    bool HadNull = false;
    for (const Variant& V : Elements) {
      if (MultiField) {
        Result += MultiFieldConditionText(FieldName, foEqual, V, DataSet, DateToText) + " OR ";
      } else if (InForm) {
        // Null is kept out of the In list and tested separately at the end: the elements 1 and
        // Null give " ([F] In(1)  OR [F] Is Null )".
        if (V.IsNull()) HadNull = true;
        else Result += FilterValueToLiteral(V, DataSet, DateToText) + " ,  ";
      } else if (V.IsNull()) {
        Result += F + " Is Null OR ";
      } else {
        Result += F + " = " + FilterValueToLiteral(V, DataSet, DateToText) + " OR ";
      }
    }
    // Removes the last separator. Both " OR " and " ,  " are four characters long, and a new
    // separator must keep that length.
    Result.chop(4);
    if (InForm) Result += ") ";
    if (HadNull) Result += (Operator == foIn ? " OR " + F + " Is Null " : " AND " + F + " Is Not Null ");
    return Result + ")";
  }
  if (Operator == foLike || Operator == foNotLike) {
    String Result = " " + FilterFieldQuoteLeft + FieldName;
    // Without Like support the pattern is compared by "=" or "<>" as it stands, wildcards
    // included.
    if (SupportsLike) {
      if (Operator == foLike) Result += FilterFieldQuoteRight + " Like ";
      else Result = " Not (" + Result + FilterFieldQuoteRight + " Like ";
    } else {
      Result += FilterFieldQuoteRight + (Operator == foLike ? " = " : " <> ");
    }
    Result += FilterValueToLiteral(Value, DataSet, DateToText);
    if (SupportsLike && Operator == foNotLike) Result += ")";
    return Result;
  }
  if (MultiField) return MultiFieldConditionText(FieldName, Operator, Value, DataSet, DateToText);
  String Result = " " + F + " " + STFilterOperatorsSQLStrMapEh[Operator];
  if (OperatorTakesOperand(Operator)) Result += " " + FilterValueToLiteral(Value, DataSet, DateToText);
  return Result;
}

String ColumnFilterToDataSetText(TColumnEh* Column, const TSTFilterConditionToTextEh& ConditionToText,
                                 const TDateValueToDataSetTextEh& DateToText, bool UseFieldOrigin,
                                 bool SupportsLike, bool NullAsEquals, bool SupportsIn) {
  TSTColumnFilterEh* Filter = Column->STFilter();
  if (!Filter) return String();
  // A lookup column filters on its key, so the first key field then supplies the data set and the
  // origin.
  TField* Field = Column->GetField();
  if (Column->LookupParams()->LookupActive() && !Column->LookupParams()->KeyFields().empty())
    Field = Column->LookupParams()->KeyFields().front();
  if (!Field) return String();
  String Name = Filter->GetFilterFieldName();
  // The field's origin replaces the name only when the filter does not name a data field of its
  // own.
  if (UseFieldOrigin && !Field->Origin().isEmpty() && Filter->DataField().isEmpty()) Name = Field->Origin();
  const TSTFilterExpressionEh& E = Filter->ExpressionRef();
  if (E.ExpressionType == botNon || E.Operator1 == foNon) return String();
  const TSTFilterConditionToTextEh& Cond = ConditionToText ? ConditionToText : DefaultConditionToDataSetText;
  TDataSet* DS = Field->DataSet();
  String Text = Cond(E.Operator1, E.Operand1, Name, DS, DateToText, SupportsLike, NullAsEquals, SupportsIn);
  // The second condition is asked for without In support, so its list is written as tests joined
  // by OR. No blank is added after the relation word; the default writer's single-field texts
  // begin with one.
  if (E.Relation != foNon)
    Text += " " + STFilterOperatorsSQLStrMapEh[E.Relation] +
            Cond(E.Operator2, E.Operand2, Name, DS, DateToText, SupportsLike, NullAsEquals, false);
  // AND binds tighter than OR, so without brackets the joining in GridFilterToDataSetText would
  // attach the next column's condition to the second half only.
  if (E.Relation == foOR) Text = "(" + Text + ")";
  return Text;
}

String GridFilterToDataSetText(TCustomDBGridEh* Grid, const TSTFilterConditionToTextEh& ConditionToText,
                               const TDateValueToDataSetTextEh& DateToText, bool UseFieldOrigin, bool SupportsLike,
                               bool NullAsEquals, bool SupportsIn) {
  if (!Grid->DataSource() || !Grid->DataSource()->DataSet()) return String();
  String Result;
  const String Sep = " AND ";
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    const String T = ColumnFilterToDataSetText(Grid->Columns()->Items(I), ConditionToText, DateToText,
                                               UseFieldOrigin, SupportsLike, NullAsEquals, SupportsIn);
    if (!T.isEmpty()) Result += T + Sep;
  }
  // Each column's text was added with the separator behind it, so the last one is cut off; with no
  // active filter the result stays empty.
  if (!Result.isEmpty()) Result.chop(Sep.size());
  return Result;
}
