// The evaluator of compiled filter-expression trees: comparisons, LIKE, IN, arithmetic, the function
// library and the aggregate functions over a run of rows.
#include <cmath>
#include <cstring>
#include <limits>

#include "framework/db/DBCommon.h"
#include "framework/db/DBConsts.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/SqlTimSt.h"
#include "framework/rtl/SysUtils.h"

namespace {

// Trees from elsewhere are not trusted to be shallow; the parser never writes deeper ones.
constexpr int MaxEvalDepth = 1024;

// Null and Empty count alike, so a default-built Variant, such as the accumulator in Aggregate
// before its first value, is unknown too.
bool IsUnknown(const Variant& V) { return V.IsNull() || V.IsEmpty(); }

// The cut is made on the whole milliseconds of the day, not on the floating-point date, so no
// rounding creeps in: 12:34:56.789 is 45296789 ms and becomes 45296000.
TDateTime ClearMilliseconds(TDateTime DT) {
  TTimeStamp TS = DateTimeToTimeStamp(DT);
  TS.Time -= TS.Time % MSecsPerSec;
  return TimeStampToDateTime(TS);
}

// Since it never returns, callers can end a branch with it and need no value to return after it.
[[noreturn]] void Malformed() { DatabaseError(SExprIncorrect); }

// Logical type code of a constant to its data type.
const TFieldType ConstTypes[] = {ftUnknown,   ftString,   ftDate,       ftBlob,     ftBoolean,   ftSmallint,
                                 ftInteger,   ftFloat,    ftBCD,        ftBytes,    ftTime,      ftDateTime,
                                 ftWord,      ftInteger,  ftUnknown,    ftVarBytes, ftUnknown,   ftUnknown,
                                 ftLargeint,  ftLargeint, ftADT,        ftArray,    ftReference, ftDataSet,
                                 ftTimeStamp, ftFMTBcd,   ftWideString, ftSingle,   ftShortint,  ftByte};

// Works on one serialized tree: a header, the nodes from CANEXPRSIZE on, and the literals from
// LiteralStart on. Node operands are offsets from the start of the node area, while names and
// constants are offsets from the start of the literal area. Node computes the value of a tree;
// Tree and Terms compute nothing from records but translate the tree into tests on stored values.
// The object only refers to the data and the context, so both must outlive it, and its row and
// depth change during a call.
class TEval {
 public:
  // The word at byte 8 of the header is where the literals start. ReadWord checks the range, so
  // data shorter than 10 bytes fails here.
  TEval(const TExprData& Data, const TExprEvalContext& Context) : D(Data), Ctx(Context) { LiteralStart = ReadWord(8); }

  // Evaluates the node at Offset by evaluating its operands through this same method; offset 0 is
  // the root. Each read is checked against the size of the data, so an offset that points outside
  // it raises an error.
  Variant Node(qsizetype Offset) {
    // Depth counts nesting, not visited nodes: the destructor takes the level back, so a wide tree
    // costs no more than its deepest branch. It also ends the recursion when an operand points
    // back to a node above it.
    struct TDepth {
      int& Level;
      explicit TDepth(int& L) : Level(L) {
        if (++Level > MaxEvalDepth) DatabaseError(SExprTooComplex);
      }
      ~TDepth() { --Level; }
    } Guard(Depth);

    const qsizetype At = CANEXPRSIZE + Offset;
    const Integer Class = ReadInt32(At);
    const Integer Op = ReadInt32(At + 4);
    // Operands are 16-bit words behind the node header. They are read only when asked for, so a
    // node with few operands may stand at the very end of the data.
    auto Operand = [&](int I) -> qsizetype { return ReadWord(At + CANHDRSIZE + 2 * I); };

    switch (Class) {
      case nodeUNARY:
        return Unary(Op, Class, Operand(0));
      case nodeBINARY:
        return Binary(Op, Class, Operand(0), Operand(1));
      case nodeCOMPARE:
        // A compare node has four operands: case flag, partial length, left node, right node.
        // Either the flag of the node or the setting of the context is enough to ignore case.
        if (Op == coEQ || Op == coNE || Op == coLIKE) {
          const bool CaseIns = Operand(0) == 1 || Ctx.CaseInsensitive;
          // The number of leading characters to compare, with 0 for the whole text. With 3,
          // "Smithson" equals "Smiley", as both are cut to "Smi". LIKE makes no use of it.
          const Integer Partial = Integer(Operand(1));
          const Variant L = Node(Operand(2));
          const Variant R = Node(Operand(3));
          const String LS = VarToStr(L), RS = VarToStr(R);
          if (Op == coLIKE)
            return ExprLikeMatch(LS, RS, CaseIns, Ctx.StarWildcard, Ctx.UnderscoreIsLiteral, Ctx.EdgeWildcardsOnly);
          const bool Equal = TextEqual(LS, RS, Partial, CaseIns);
          return Op == coEQ ? Equal : !Equal;
        }
        break;
      case nodeFIELD:
        if (Op == coFIELD2) {
          const Integer FieldNo = Integer(Operand(0));
          const String Name = ReadName(Operand(1));
          if (!Ctx.FieldValue) DatabaseErrorFmt(SFieldNotFound, {Name});
          // CurrentRow is 0 outside an aggregate and the row being visited inside one, so the same
          // field node serves both uses.
          return Ctx.FieldValue(FieldNo, Name, CurrentRow);
        }
        break;
      case nodeCONST:
        if (Op == coCONST2) return Constant(Integer(Operand(0)), Integer(Operand(1)), Operand(2));
        break;
      case nodeFUNC:
        if (Op == coFUNC2) return Function(ReadName(Operand(0)), Operand(1));
        break;
      case nodeLISTELEM:
        // Taken alone, a list element stands for its value; the link to the next element matters
        // only to ListNodes.
        if (Op == coLISTELEM2) return Node(Operand(0));
        break;
      default:
        break;
    }
    // Reached by an unknown class and also by a known class with an operator that does not belong
    // to it.
    Unsupported(Class, Op);
  }

  // The node as a tree of stored-value tests and their joins; -1 when any part of it is anything else.
  Integer Tree(qsizetype Offset, std::vector<TStoredFilterTerm>& Out, std::vector<TStoredFilterNode>& Nodes) {
    struct TDepth {
      int& Level;
      explicit TDepth(int& L) : Level(L) {
        if (++Level > MaxEvalDepth) DatabaseError(SExprTooComplex);
      }
      ~TDepth() { --Level; }
    } Guard(Depth);
    const qsizetype At = CANEXPRSIZE + Offset;
    const Integer Class = ReadInt32(At);
    const Integer Op = ReadInt32(At + 4);
    auto Operand = [&](int I) -> qsizetype { return ReadWord(At + CANHDRSIZE + 2 * I); };
    // Children are appended before their parent, so the root is the last entry and an operand
    // index is lower than that of its parent. "X = 1 AND Y = 2" gives terms 0 and 1, leaf nodes 0
    // and 1, and an AND node 2 with A = 0 and B = 1.
    TStoredFilterNode N;
    if (Class == nodeBINARY && (Op == coAND || Op == coOR)) {
      N.Kind = Op == coAND ? TStoredFilterNode::nkAnd : TStoredFilterNode::nkOr;
      // A failed branch returns at once and leaves the entries made so far in both lists;
      // ExprStoredTermTree clears them.
      if ((N.A = Tree(Operand(0), Out, Nodes)) < 0 || (N.B = Tree(Operand(1), Out, Nodes)) < 0) return -1;
    } else if (Class == nodeUNARY && Op == coNOT) {
      N.Kind = TStoredFilterNode::nkNot;
      if ((N.A = Tree(Operand(0), Out, Nodes)) < 0) return -1;
    } else {
      std::vector<TStoredFilterTerm> One;
      // AND was handled above, so this must come out as a single test. For such a leaf, A is an
      // index into the terms and not into the nodes, and Kind keeps its default.
      if (!Terms(Offset, One) || One.size() != 1) return -1;
      N.A = Integer(Out.size());
      Out.push_back(std::move(One.front()));
    }
    Nodes.push_back(N);
    return Integer(Nodes.size()) - 1;
  }

  // The node as stored-value tests that must all hold; false when it is anything else.
  bool Terms(qsizetype Offset, std::vector<TStoredFilterTerm>& Out) {
    // Nested ANDs are flattened into one list, so X AND (Y AND Z) adds three terms. OR and NOT
    // have no flat form and end in false. After false, Out may hold terms from the part that did
    // succeed.
    const qsizetype At = CANEXPRSIZE + Offset;
    const Integer Class = ReadInt32(At);
    const Integer Op = ReadInt32(At + 4);
    auto Operand = [&](int I) -> qsizetype { return ReadWord(At + CANHDRSIZE + 2 * I); };
    if (Class == nodeBINARY && Op == coAND) return Terms(Operand(0), Out) && Terms(Operand(1), Out);
    // LIKE comes in two node forms. In a compare node the two flag operands come first, so the
    // field and the pattern are operands 2 and 3 instead of 0 and 1.
    if (Op == coLIKE && (Class == nodeCOMPARE || Class == nodeBINARY)) {
      const bool Compare = Class == nodeCOMPARE;
      const bool CaseIns = Compare ? (Operand(0) == 1 || Ctx.CaseInsensitive) : Ctx.CaseInsensitive;
      const Integer FieldNo = FieldOf(Compare ? Operand(2) : Operand(0));
      Variant Pattern;
      // Only a field on the left and a known text constant on the right qualify. FieldOf returns 0
      // for a node that is no field, so that case is refused here as well.
      if (FieldNo <= 0 || !ConstOf(Compare ? Operand(3) : Operand(1), Pattern) || !VarIsStr(Pattern)) return false;
      const TLikePattern Like =
          AnalyseLikePattern(Pattern.AsString(), Ctx.StarWildcard, Ctx.UnderscoreIsLiteral, Ctx.EdgeWildcardsOnly);
      // Indexed by the pattern mode, so the order must follow the mode values of TLikePattern.
      // General has no entry and must be turned away before the lookup.
      static const TStoredFilterTerm::TOp Ops[] = {TStoredFilterTerm::opTextEqual, TStoredFilterTerm::opTextPrefix,
                                                   TStoredFilterTerm::opTextSuffix, TStoredFilterTerm::opTextContains,
                                                   TStoredFilterTerm::opTextAny};
      if (Like.Mode == TLikePattern::General) return false;
      TStoredFilterTerm T;
      T.FieldNo = FieldNo;
      T.Op = Ops[Like.Mode];
      T.CaseInsensitive = CaseIns;
      // With CaseInsensitive set, Text is already folded: the pattern "AB%" is stored as "ab" with
      // the prefix test.
      T.Text = CaseIns ? Like.Literal.toCaseFolded() : Like.Literal;
      Out.push_back(std::move(T));
      return true;
    }
    if (Class == nodeBINARY && (Op == coEQ || Op == coNE || Op == coLT || Op == coLE || Op == coGT || Op == coGE)) {
      Integer FieldNo = FieldOf(Operand(0));
      Variant C;
      bool Swapped = false;
      // The constant may stand on either side. The field is tried on the left first, then on the
      // right, and Swapped remembers that the order was turned round.
      if (FieldNo <= 0 || !ConstOf(Operand(1), C)) {
        FieldNo = FieldOf(Operand(1));
        if (FieldNo <= 0 || !ConstOf(Operand(0), C)) return false;
        Swapped = true;
      }
      const bool IsDate = C.VarType() == varDate;
      // Text constants are left to the evaluator, where they compare by the locale rather than as
      // numbers. Booleans are refused by name, whether or not they count as numeric.
      if (!IsDate && (!VarIsNumeric(C) || C.VarType() == varBoolean)) return false;
      // Equality of date-times leaves out the milliseconds: the tree decides those.
      if (IsDate && (Op == coEQ || Op == coNE)) return false;
      TStoredFilterTerm T;
      T.FieldNo = FieldNo;
      T.Number = C.AsDouble();
      T.DateValue = IsDate;
      // A term reads "field operator number", so a swapped comparison needs its operator mirrored:
      // 5 < F becomes F > 5, and 5 <= F becomes F >= 5. Equality and inequality are the same both
      // ways.
      switch (Op) {
        case coEQ:
          T.Op = TStoredFilterTerm::opEQ;
          break;
        case coNE:
          T.Op = TStoredFilterTerm::opNE;
          break;
        case coLT:
          T.Op = Swapped ? TStoredFilterTerm::opGT : TStoredFilterTerm::opLT;
          break;
        case coLE:
          T.Op = Swapped ? TStoredFilterTerm::opGE : TStoredFilterTerm::opLE;
          break;
        case coGT:
          T.Op = Swapped ? TStoredFilterTerm::opLT : TStoredFilterTerm::opGT;
          break;
        default:
          T.Op = Swapped ? TStoredFilterTerm::opLE : TStoredFilterTerm::opGE;
          break;
      }
      Out.push_back(std::move(T));
      return true;
    }
    return false;
  }

 private:
  const TExprData& D;
  const TExprEvalContext& Ctx;

  // Gives the field number, or 0 when the node is not a field; callers therefore treat 0 and below
  // as no match.
  Integer FieldOf(qsizetype Offset) const {
    const qsizetype At = CANEXPRSIZE + Offset;
    if (ReadInt32(At) != nodeFIELD || ReadInt32(At + 4) != coFIELD2) return 0;
    return Integer(ReadWord(At + CANHDRSIZE));
  }
  // Reads a constant without evaluating anything else. An unknown constant gives false although
  // Value has been set, so a comparison with Null does not become a stored-value test. A data type
  // that Constant does not support still raises its exception.
  bool ConstOf(qsizetype Offset, Variant& Value) const {
    const qsizetype At = CANEXPRSIZE + Offset;
    if (ReadInt32(At) != nodeCONST || ReadInt32(At + 4) != coCONST2) return false;
    Value = Constant(Integer(ReadWord(At + CANHDRSIZE)), Integer(ReadWord(At + CANHDRSIZE + 2)),
                     ReadWord(At + CANHDRSIZE + 4));
    return !IsUnknown(Value);
  }
  // Byte position of the literal area, counted from the start of the data.
  qsizetype LiteralStart = 0;
  // The row handed to the FieldValue callback; Aggregate moves it and puts it back.
  Integer CurrentRow = 0;
  // The nesting level shared by Node and Tree.
  int Depth = 0;

  [[noreturn]] static void Unsupported(Integer Class, Integer Op) {
    throw Exception(Format(SExprOperatorNotSupported, {Class, Op}));
  }

  // ---- reading ---------------------------------------------------------------------------------------------
  void Need(qsizetype At, qsizetype Count) const {
    // The end of the range may touch the end of the data: with 60 bytes, 4 bytes at 56 pass and 4
    // bytes at 57 do not.
    if (At < 0 || Count < 0 || At + Count > D.size()) Malformed();
  }
  const uchar* Bytes(qsizetype At, qsizetype Count) const {
    Need(At, Count);
    return reinterpret_cast<const uchar*>(D.constData()) + At;
  }
  // Builds the number from the highest byte down, so the data is little-endian whatever the byte
  // order of the machine: the bytes 34 12 (hex) give 1234 hex.
  quint64 ReadUnsigned(qsizetype At, int Count) const {
    const uchar* P = Bytes(At, Count);
    quint64 V = 0;
    for (int i = Count - 1; i >= 0; --i) V = (V << 8) | P[i];
    return V;
  }
  Word ReadWord(qsizetype At) const { return Word(ReadUnsigned(At, 2)); }
  // The conversion through quint32 drops the upper half first, so four bytes of FF become -1.
  Integer ReadInt32(qsizetype At) const { return Integer(quint32(ReadUnsigned(At, 4))); }
  Int64 ReadInt64(qsizetype At) const { return Int64(ReadUnsigned(At, 8)); }
  // The bits are copied, not cast through a pointer, because the value may lie at any address and
  // aliasing rules forbid the cast. NaN and infinity can come out of it.
  double ReadDouble(qsizetype At) const {
    const Int64 Bits = ReadInt64(At);
    double V;
    std::memcpy(&V, &Bits, sizeof V);
    return V;
  }

  // Names end at a zero byte, not at a stored length. One without a terminator before the end of
  // the data is malformed.
  String ReadName(qsizetype LiteralOffset) const {
    const qsizetype At = LiteralStart + LiteralOffset;
    Need(At, 1);
    const qsizetype End = D.indexOf('\0', At);
    if (End < 0) Malformed();
    return String(AnsiString::FromBytes(D.mid(At, End - At)));
  }

  // ---- constants -------------------------------------------------------------------------------------------
  Variant Constant(Integer Code, Integer Size, qsizetype LiteralOffset) const {
    const qsizetype At = LiteralStart + LiteralOffset;
    // A wide text carries its own length in bytes in front and does not use Size. Characters are
    // two bytes, low byte first; an odd last byte is dropped, so a length of 5 gives two
    // characters.
    if (Code == fldWIDESTRING) {
      const Word Count = ReadWord(At);
      const uchar* P = Bytes(At + 2, Count);
      String S;
      S.reserve(Count / 2);
      for (int i = 0; i + 1 < Count; i += 2) S += QChar(char16_t(P[i] | (P[i + 1] << 8)));
      return S;
    }
    // Codes above the wide string are read as Null before the table is consulted, so their table
    // entries are not reached. The check after this one keeps the index inside the table.
    if (Code > fldWIDESTRING) return Null();
    if (Code < 0 || Code >= Integer(std::size(ConstTypes))) throw Exception(Format(SExprUnsupportedDataType, {Code}));
    const TFieldType Type = ConstTypes[Code];
    switch (Type) {
      case ftUnknown:
        return Null();
      case ftString:
      case ftFixedChar:
      case ftWideString:
      case ftGuid: {
        // The last byte counted in Size is left out of the text: a size of 4 reads three bytes. A
        // size of 0 gives an empty text instead of a negative count.
        const qsizetype Count = std::max<qsizetype>(Size - 1, 0);
        Need(At, Count);
        return String(AnsiString::FromBytes(D.mid(At, Count)));
      }
      case ftSmallint:
        // The word is reinterpreted as signed, so 65535 becomes -1; ftWord below keeps it as
        // 65535.
        return Variant(SmallInt(ReadWord(At)));
      case ftWord:
        return Variant(ReadWord(At));
      case ftInteger:
      case ftAutoInc:
        return Variant(ReadInt32(At));
      case ftBoolean:
        return Variant(ReadWord(At) != 0);
      case ftFloat:
      case ftCurrency:
        return Variant(ReadDouble(At));
      case ftBCD:
      case ftFMTBcd: {
        TBcd Bcd;
        // The count is held to the size of TBcd, so a larger stored size cannot write past the
        // local variable.
        const qsizetype Count = std::min<qsizetype>(std::max<Integer>(Size, 0), qsizetype(sizeof(TBcd)));
        std::memcpy(&Bcd, Bytes(At, Count), size_t(Count));
        Currency C;
        // The precision is tested before the conversion runs. A number that does not convert to
        // Currency becomes Null and raises no error.
        if (Bcd.Precision > 64 || !BCDToCurr(Bcd, C)) return Null();
        return Variant(C);
      }
      case ftDate: {
        TTimeStamp TS;
        TS.Date = ReadInt32(At);
        return DateConstant(TS);
      }
      case ftTime: {
        TTimeStamp TS;
        TS.Time = ReadInt32(At);
        // DateDelta is day zero of TDateTime, so a time constant has no whole-day part, only the
        // fraction.
        TS.Date = DateDelta;
        return DateConstant(TS);
      }
      case ftDateTime: {
        const double MSecs = ReadDouble(At);
        // The check comes before the cast because converting NaN or a value beyond the Int64 range
        // (about 9.22e18) is undefined in C++.
        if (!std::isfinite(MSecs) || std::fabs(MSecs) > 9.0e18) Malformed();
        return DateConstant(MSecsToTimeStamp(Int64(MSecs)));
      }
      case ftLargeint:
        return Variant(ReadInt64(At));
      case ftTimeStamp: {
        // Six words and a four-byte fraction make up the 16 bytes, so one check covers the whole
        // record before the first part is read.
        Need(At, 16);
        TSQLTimeStamp TS;
        TS.Year = SmallInt(ReadWord(At));
        TS.Month = ReadWord(At + 2);
        TS.Day = ReadWord(At + 4);
        TS.Hour = ReadWord(At + 6);
        TS.Minute = ReadWord(At + 8);
        TS.Second = ReadWord(At + 10);
        TS.Fractions = LongWord(ReadInt32(At + 12));
        return VarSQLTimeStampCreate(TS);
      }
      case ftShortint:
        // Read as signed, so the byte FF is -1; the same byte as ftByte is 255.
        return Variant(static_cast<signed char>(ReadUnsigned(At, 1)));
      case ftByte:
        return Variant(static_cast<unsigned char>(ReadUnsigned(At, 1)));
      case ftSingle: {
        const quint32 Bits = quint32(ReadUnsigned(At, 4));
        float F;
        std::memcpy(&F, &Bits, sizeof F);
        return Variant(F);
      }
      default:
        // Types such as blobs and datasets have a table entry but no constant form. The message
        // carries the field type here, while the range check above reports the code from the tree.
        throw Exception(Format(SExprUnsupportedDataType, {Integer(Type)}));
    }
  }

  // Date-time constants count in whole seconds.
  static Variant DateConstant(const TTimeStamp& TS) {
    // The time must be within one day, 0 to 86399999 ms, and the day number at least 1; otherwise
    // the constant is rejected before the conversion.
    if (TS.Time < 0 || TS.Time >= MSecsPerDay || TS.Date <= 0) Malformed();
    TTimeStamp Whole = TS;
    Whole.Time -= Whole.Time % MSecsPerSec;
    return Variant(TimeStampToDateTime(Whole));
  }

  // ---- comparison ------------------------------------------------------------------------------------------
  static bool TextEqual(const String& A, const String& B, Integer MaxLen, bool IgnoreCase) {
    // A limit of 0 compares the whole texts. A text shorter than the limit is taken as it is, so
    // "ab" and "abc" still differ at a limit of 3.
    const String X = MaxLen > 0 ? A.left(MaxLen) : A;
    const String Y = MaxLen > 0 ? B.left(MaxLen) : B;
    if (!IgnoreCase) return X == Y;
    // With case ignored, texts of the same length are compared upper-cased, and those of different
    // length are left to the locale comparison.
    return X.size() == Y.size() ? AnsiUpperCase(X) == AnsiUpperCase(Y) : ExprCompareText(X, Y, 0, true) == 0;
  }

  // -1, 0, 1: texts (when either is one) in the locale, anything else by the Variant rules, under which
  // Null equals Null and comes before every other value.
  int Compare(const Variant& A, const Variant& B, bool IgnoreCase) const {
    // One text operand is enough to compare both as text, so the number 10 comes before the text
    // "9".
    if (VarIsStr(A) || VarIsStr(B)) return ExprCompareText(VarToStr(A), VarToStr(B), 0, IgnoreCase);
    const bool NA = IsUnknown(A), NB = IsUnknown(B);
    // Unknown values must be settled before the Variant operators see them: two are equal, and a
    // single one comes first.
    if (NA || NB) return NA == NB ? 0 : (NA ? -1 : 1);
    if (A == B) return 0;
    return A < B ? -1 : 1;
  }

  // Used by "=" and IN. Texts are compared by TextEqual, pairs of date-times by whole seconds, and
  // the rest by Compare.
  bool Equal(const Variant& A, const Variant& B, bool IgnoreCase) const {
    if (VarIsStr(A) || VarIsStr(B)) return TextEqual(VarToStr(A), VarToStr(B), 0, IgnoreCase);
    // Equality of date-times leaves out the milliseconds.
    if (A.VarType() == varDate && B.VarType() == varDate)
      return ClearMilliseconds(A.AsDateTime()) == ClearMilliseconds(B.AsDateTime());
    return Compare(A, B, IgnoreCase) == 0;
  }

  // ---- operators -------------------------------------------------------------------------------------------
  Variant Unary(Integer Op, Integer Class, qsizetype Arg) {
    switch (Op) {
      case coISBLANK:
      case coNOTBLANK: {
        const Variant V = Node(Arg);
        // A text is blank when it has no characters; other values are blank when they are unknown.
        const bool Blank = VarIsStr(V) ? VarToStr(V).isEmpty() : IsUnknown(V);
        return Op == coISBLANK ? Blank : !Blank;
      }
      case coNOT: {
        // Unknown stays unknown, as in SQL; the filter then refuses the record.
        const Variant V = Node(Arg);
        if (IsUnknown(V)) return Null();
        return VarNot(V);
      }
      case coUPPER:
      case coLOWER: {
        const Variant V = Node(Arg);
        // Unknown input gives Null and not an empty text, so ISBLANK and the logic above can still
        // tell that it was unknown.
        if (IsUnknown(V)) return Null();
        return Op == coUPPER ? AnsiUpperCase(VarToStr(V)) : AnsiLowerCase(VarToStr(V));
      }
      default:
        Unsupported(Class, Op);
    }
  }

  // Only a real Boolean counts as known here; a numeric 0 or 1 beside an unknown operand decides
  // nothing.
  static bool KnownFalse(const Variant& V) { return V.VarType() == varBoolean && !V.AsBoolean(); }
  static bool KnownTrue(const Variant& V) { return V.VarType() == varBoolean && V.AsBoolean(); }

  Variant Binary(Integer Op, Integer Class, qsizetype Left, qsizetype Right) {
    switch (Op) {
      case coEQ:
      case coNE:
      case coGT:
      case coLT:
      case coGE:
      case coLE: {
        const Variant L = Node(Left);
        const Variant R = Node(Right);
        if (Op == coEQ) return Equal(L, R, Ctx.CaseInsensitive);
        const int C = Compare(L, R, Ctx.CaseInsensitive);
        switch (Op) {
          case coNE:
            return C != 0;
          case coGT:
            return C > 0;
          case coLT:
            return C < 0;
          case coGE:
            return C >= 0;
          default:
            return C <= 0;
        }
      }
      case coAND:
      case coOR: {
        // Both sides are evaluated before either is looked at, so an error in the right operand is
        // raised even when the left one would have decided the result.
        const Variant L = Node(Left);
        const Variant R = Node(Right);
        if (!IsUnknown(L) && !IsUnknown(R)) return Op == coAND ? VarAnd(L, R) : VarOr(L, R);
        // One side unknown: false decides an AND and true decides an OR; otherwise the answer is unknown.
        if (Op == coAND && (KnownFalse(L) || KnownFalse(R))) return false;
        if (Op == coOR && (KnownTrue(L) || KnownTrue(R))) return true;
        // What is left is undecided: Null AND true, or Null OR false.
        return Null();
      }
      case coADD: {
        const Variant L = Node(Left);
        const Variant R = Node(Right);
        if (IsUnknown(L) && IsUnknown(R)) return Null();
        // The text test comes before the numeric sum, so 5 + "7" joins to "57" instead of giving
        // 12.
        if (VarIsStr(L) || VarIsStr(R)) return VarToStr(L) + VarToStr(R);
        return L + R;
      }
      case coSUB:
      case coMUL:
      case coDIV: {
        const Variant L = Node(Left);
        const Variant R = Node(Right);
        if (Op == coSUB) return L - R;
        if (Op == coMUL) return L * R;
        return L / R;
      }
      case coLIKE: {
        const Variant L = Node(Left);
        const Variant R = Node(Right);
        return ExprLikeMatch(VarToStr(L), VarToStr(R), Ctx.CaseInsensitive, Ctx.StarWildcard, Ctx.UnderscoreIsLiteral,
                             Ctx.EdgeWildcardsOnly);
      }
      case coIN: {
        const Variant L = Node(Left);
        // All items are evaluated before the first comparison. An unknown left value matches an
        // unknown item through Equal, and a miss gives false rather than Null.
        const std::vector<Variant> Items = ListValues(Right);
        for (const Variant& Item : Items)
          if (Equal(L, Item, Ctx.CaseInsensitive)) return true;
        return false;
      }
      default:
        Unsupported(Class, Op);
    }
  }

  // The element nodes of a list, in order.
  std::vector<qsizetype> ListNodes(qsizetype First) const {
    // A list is a chain of elements, each with the offset of its value and the offset of the next
    // element. Only the value offsets are collected, so the caller decides when, and for which
    // row, they are evaluated.
    std::vector<qsizetype> Result;
    qsizetype Elem = First;
    for (;;) {
      const qsizetype At = CANEXPRSIZE + Elem;
      const Integer Class = ReadInt32(At);
      const Integer Op = ReadInt32(At + 4);
      if (Class != nodeLISTELEM || Op != coLISTELEM2) Unsupported(Class, Op);
      Result.push_back(ReadWord(At + CANHDRSIZE));
      // Offset 0 is the root of the tree and can never be a later element, which leaves 0 free as
      // the end mark.
      const qsizetype Next = ReadWord(At + CANHDRSIZE + 2);
      if (Next == 0) break;
      // Every element lies after the one before it: a list cannot run in a circle.
      if (Next <= Elem) Malformed();
      Elem = Next;
    }
    return Result;
  }

  // Keeps the order of the list and evaluates each item once, for the current row.
  std::vector<Variant> ListValues(qsizetype First) {
    std::vector<Variant> Values;
    for (qsizetype N : ListNodes(First)) Values.push_back(Node(N));
    return Values;
  }

  // ---- functions -------------------------------------------------------------------------------------------
  Variant Function(const String& Name, qsizetype ArgList) {
    const TExprFuncInfo* Entry = FindExprFunction(Name);
    if (!Entry) throw Exception(Format(SExprUnsupportedFunction, {Name}));
    // An offset of 0 means a call without arguments; following it would read the root node as a
    // list element.
    const std::vector<qsizetype> ArgNodes = ArgList ? ListNodes(ArgList) : std::vector<qsizetype>();
    const int Count = int(ArgNodes.size());
    // Must run before ArgNodes[0] or Args[0] is touched, since the number of arguments comes from
    // the tree.
    auto CheckCount = [&](int Min, int Max) {
      if (Count < Min || Count > Max) throw Exception(Format(SExprArgumentCount, {Name}));
    };

    // Checks the argument count and handles the aggregates while the arguments are still
    // unevaluated, because an aggregate evaluates its argument once for each row.
    switch (Entry->Func) {
      case TExprFunc::Sum:
      case TExprFunc::Min:
      case TExprFunc::Max:
      case TExprFunc::Avg:
        CheckCount(1, 1);
        return Aggregate(Entry->Func, ArgNodes[0]);
      case TExprFunc::Count:
        CheckCount(0, 1);
        // COUNT without an argument passes -1, which cannot be a node offset.
        return Aggregate(Entry->Func, Count ? ArgNodes[0] : -1);
      case TExprFunc::GetDate:
        CheckCount(0, 0);
        return Variant(Now());
      case TExprFunc::Substring:
        CheckCount(2, 3);
        break;
      case TExprFunc::Trim:
      case TExprFunc::TrimLeft:
      case TExprFunc::TrimRight:
        CheckCount(1, 2);
        break;
      default:
        CheckCount(1, 1);
        break;
    }

    std::vector<Variant> Args;
    for (qsizetype N : ArgNodes) Args.push_back(Node(N));
    // Each path that gets here has required at least one argument, so the first one exists. When
    // it is unknown, the function returns Null.
    const Variant& A = Args[0];
    if (IsUnknown(A)) return Null();

    switch (Entry->Func) {
      case TExprFunc::Upper:
        return AnsiUpperCase(VarToStr(A));
      case TExprFunc::Lower:
        return AnsiLowerCase(VarToStr(A));
      case TExprFunc::Substring: {
        for (size_t i = 1; i < Args.size(); ++i)
          if (IsUnknown(Args[i])) return Null();
        const String S = VarToStr(A);
        Int64 From = Args[1].AsInt64();
        Int64 Length = Args.size() > 2 ? Args[2].AsInt64() : Int64(S.size());
        // Positions count from 1, and a start below 1 is moved to 1 without shortening the length:
        // ("ABCDE", 0, 2) gives "AB". A start past the end, or a length of 0 or less, gives an
        // empty text and not Null.
        if (From < 1) From = 1;
        if (Length <= 0 || From > S.size()) return String();
        // The length is capped at the text size and mid stops at the end: ("ABCDE", 4, 9) asks for
        // five characters from index 3 and gives "DE".
        return S.mid(qsizetype(From - 1), qsizetype(std::min<Int64>(Length, S.size())));
      }
      case TExprFunc::Trim:
      case TExprFunc::TrimLeft:
      case TExprFunc::TrimRight: {
        const String S = VarToStr(A);
        QChar TrimChar = u' ';
        if (Args.size() > 1) {
          const String T = VarToStr(Args[1]);
          // Only a single character trims; a longer text leaves the value as it is.
          if (T.size() != 1) return S;
          TrimChar = T[0];
        }
        // First and Last enclose the part to keep, with Last just behind it. In a text made only
        // of the trim character the two meet and the result is empty.
        qsizetype First = 0, Last = S.size();
        if (Entry->Func != TExprFunc::TrimRight)
          while (First < Last && S[First] == TrimChar) ++First;
        if (Entry->Func != TExprFunc::TrimLeft)
          while (Last > First && S[Last - 1] == TrimChar) --Last;
        return S.mid(First, Last - First);
      }
      case TExprFunc::Year:
      case TExprFunc::Month:
      case TExprFunc::Day: {
        Word Y, M, Dd;
        DecodeDate(VarToDateTime(A), Y, M, Dd);
        return Variant(Entry->Func == TExprFunc::Year ? Y : (Entry->Func == TExprFunc::Month ? M : Dd));
      }
      case TExprFunc::Hour:
      case TExprFunc::Minute:
      case TExprFunc::Second: {
        Word H, M, S, MS;
        DecodeTime(VarToDateTime(A), H, M, S, MS);
        return Variant(Entry->Func == TExprFunc::Hour ? H : (Entry->Func == TExprFunc::Minute ? M : S));
      }
      case TExprFunc::Date:
        // Cuts towards zero, since the whole part of a TDateTime is the day even when it is
        // negative: -1.25 belongs to day -1.
        return Variant(TDateTime(std::trunc(VarToDateTime(A).Val)));
      case TExprFunc::Time: {
        const double V = VarToDateTime(A).Val;
        // Before day zero the fraction still counts forward through the day, so its sign is
        // dropped: -1.25 gives 0.25, which is 06:00.
        return Variant(TDateTime(std::fabs(V - std::trunc(V))));
      }
      default:
        // Reached only by a function that the lookup knows but neither switch handles.
        Malformed();
    }
  }

  // Texts do not take part in sums, even when they look like numbers.
  static bool Summable(const Variant& V) { return !IsUnknown(V) && (VarIsNumeric(V) || V.VarType() == varDate); }

  // Texts are compared with case here whatever the context says; other values follow Compare.
  int CompareForMinMax(const Variant& A, const Variant& B) const {
    if (VarIsStr(A) || VarIsStr(B)) return AnsiCompareStr(VarToStr(A), VarToStr(B));
    return Compare(A, B, false);
  }

  // SUM, MIN, MAX, AVG and COUNT over the rows; Arg is -1 for COUNT(*).
  Variant Aggregate(TExprFunc Func, qsizetype Arg) {
    const Integer Rows = Ctx.RowCount;
    // COUNT(*) needs no evaluation. A negative row count is reported as 0.
    if (Arg < 0) return Integer(std::max<Integer>(Rows, 0));
    // Without rows, COUNT is 0 and the other aggregates are Null.
    if (Rows <= 0) return Func == TExprFunc::Count ? Variant(Integer(0)) : Null();

    // Puts the row back on every way out, including an exception. Without it, a field read after
    // the aggregate, or in an enclosing one, would see the last row visited.
    struct TRowScope {
      Integer& Row;
      Integer Saved;
      explicit TRowScope(Integer& R) : Row(R), Saved(R) {}
      ~TRowScope() { Row = Saved; }
    } Scope(CurrentRow);

    // Stays unknown until a value is taken, which is how MIN, MAX and the null-skipping SUM
    // recognise their first one.
    Variant Acc;
    Integer Counted = 0;
    bool First = true;
    for (Integer Row = 0; Row < Rows; ++Row) {
      CurrentRow = Row;
      const Variant V = Node(Arg);
      switch (Func) {
        case TExprFunc::Sum:
        case TExprFunc::Avg:
          // The two modes differ in start value and divisor. For 10, Null, 20, skipping nulls
          // gives a sum of 30 over 2 rows and an average of 15; otherwise the average is 30 over 3
          // rows, which is 10. If no value can be summed, the sum is Null in the first mode and 0
          // in the second.
          if (Ctx.AggregatesSkipNulls) {
            if (Summable(V)) {
              Acc = IsUnknown(Acc) ? V : Variant(Acc + V);
              ++Counted;
            }
          } else if (First)
            Acc = Summable(V) ? V : Variant(Integer(0));
          else if (Summable(V))
            Acc = Acc + V;
          break;
        case TExprFunc::Count:
          // COUNT with an argument leaves out unknown values in both modes; texts and other known
          // values count.
          if (!IsUnknown(V)) ++Counted;
          break;
        case TExprFunc::Min:
        case TExprFunc::Max:
          // Nulls take no part: the smallest and largest of the known values.
          if (IsUnknown(V)) break;
          if (IsUnknown(Acc)) {
            Acc = V;
          } else {
            const int C = CompareForMinMax(V, Acc);
            // The comparison is strict, so among equal values the one from the earliest row is
            // kept.
            if (Func == TExprFunc::Min ? C < 0 : C > 0) Acc = V;
          }
          break;
        default:
          break;
      }
      First = false;
    }
    switch (Func) {
      case TExprFunc::Count:
        return Counted;
      case TExprFunc::Avg:
        // With nothing counted the answer is Null, which also avoids a division by zero.
        if (Ctx.AggregatesSkipNulls) return Counted ? Variant(Acc / Variant(Counted)) : Null();
        // Rows whose value is Null count in the divisor.
        return Acc / Variant(Rows);
      case TExprFunc::Sum:
        return Ctx.AggregatesSkipNulls && IsUnknown(Acc) ? Null() : Acc;
      case TExprFunc::Min:
      case TExprFunc::Max:
        return IsUnknown(Acc) ? Null() : Acc;
      default:
        return Acc;
    }
  }
};

}  // namespace

// ---- public routines ---------------------------------------------------------------------------------------------
TLikePattern AnalyseLikePattern(const String& Pattern, bool StarWildcard, bool UnderscoreIsLiteral,
                                bool EdgeWildcardsOnly) {
  // "*" is a wildcard only where the context asks for it; otherwise it is plain text.
  auto Many = [&](QChar C) { return C == u'%' || (StarWildcard && C == u'*'); };
  TLikePattern R;
  // First and Last narrow to the text between the outer wildcards. "%abc%" ends with 1 and 4 and
  // gives Contains with "abc". The end is cut first, so a pattern of wildcards only has Trailing
  // set and Leading not.
  qsizetype First = 0, Last = Pattern.size();
  while (Last > First && Many(Pattern[Last - 1])) --Last;
  const bool Trailing = Last < Pattern.size();
  while (First < Last && Many(Pattern[First])) ++First;
  bool Leading = First > 0;
  if (EdgeWildcardsOnly && Leading && !Trailing && Last > 0) {
    // A wildcard only at the start is not one: the text is literal from its first character.
    First = 0;
    Leading = false;
  }
  R.Literal = Pattern.mid(First, Last - First);
  // An empty pattern matches only an empty text, while one or more wildcards alone match
  // everything.
  if (R.Literal.isEmpty()) {
    R.Mode = Pattern.isEmpty() ? TLikePattern::Equal : TLikePattern::Any;
    return R;
  }
  // A wildcard left inside needs the full scan. The whole pattern is then put back, because the
  // outer wildcards cut off above must take part in it: "%a_c" stays "%a_c". In edge-only mode
  // such characters are literal.
  if (!EdgeWildcardsOnly) {
    for (QChar C : R.Literal)
      if (Many(C) || (C == u'_' && !UnderscoreIsLiteral)) {
        R.Mode = TLikePattern::General;
        R.Literal = Pattern;
        return R;
      }
  }
  R.Mode = Leading ? (Trailing ? TLikePattern::Contains : TLikePattern::Suffix)
                   : (Trailing ? TLikePattern::Prefix : TLikePattern::Equal);
  return R;
}

// Decides the modes that need no scan. General gives false here, so callers must deal with it
// themselves, as ExprLikeMatch does.
bool LikeLiteralMatch(QStringView Text, TLikePattern::TMode Mode, QStringView Literal, bool CaseInsensitive) {
  // Qt's case-insensitive views fold both sides per character, as toCaseFolded does.
  const Qt::CaseSensitivity CS = CaseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  switch (Mode) {
    case TLikePattern::Equal:
      return Text.size() == Literal.size() && Text.compare(Literal, CS) == 0;
    case TLikePattern::Prefix:
      return Text.startsWith(Literal, CS);
    case TLikePattern::Suffix:
      return Text.endsWith(Literal, CS);
    case TLikePattern::Contains:
      return Text.contains(Literal, CS);
    case TLikePattern::Any:
      return true;
    default:
      return false;
  }
}

bool ExprLikeMatch(const String& Text, const String& Pattern, bool CaseInsensitive, bool StarWildcard,
                   bool UnderscoreIsLiteral, bool EdgeWildcardsOnly) {
  // Identical texts match whatever wildcards they contain, so this common case skips the analysis.
  if (Text == Pattern) return true;
  const TLikePattern Like = AnalyseLikePattern(Pattern, StarWildcard, UnderscoreIsLiteral, EdgeWildcardsOnly);
  if (Like.Mode != TLikePattern::General) return LikeLiteralMatch(Text, Like.Mode, Like.Literal, CaseInsensitive);
  // With wildcards inside the pattern (possible only where they count everywhere): case-folded copies.
  const String T = CaseInsensitive ? Text.toCaseFolded() : Text;
  const String P = CaseInsensitive ? Like.Literal.toCaseFolded() : Like.Literal;
  if (CaseInsensitive && T == P) return true;
  auto Many = [&](QChar C) { return C == u'%' || (StarWildcard && C == u'*'); };
  auto One = [&](QChar C) { return C == u'_' && !UnderscoreIsLiteral; };
  // Greedy scan that goes back to the last "%" on a mismatch: linear in practice, never exponential.
  qsizetype Ti = 0, Pi = 0, StarP = -1, StarT = 0;
  while (Ti < T.size()) {
    // The wildcard is tested before the plain comparison; otherwise a "%" in the text would use up
    // the "%" of the pattern as an ordinary character.
    if (Pi < P.size() && Many(P[Pi])) {
      StarP = Pi++;
      StarT = Ti;
    } else if (Pi < P.size() && (One(P[Pi]) || P[Pi] == T[Ti])) {
      ++Pi;
      ++Ti;
    } else if (StarP >= 0) {
      // Gives the last wildcard one more character and tries the rest again. For "abcbd" against
      // "a%bd", the wildcard starts at index 1; "bc" fails against "bd", so the retry moves to 2
      // and then to 3, where "bd" fits.
      Pi = StarP + 1;
      Ti = ++StarT;
    } else {
      return false;
    }
  }
  while (Pi < P.size() && Many(P[Pi])) ++Pi;
  // The text is used up, so the pattern may have nothing left but wildcards: "ab" fails against
  // "a_b", whose "b" remains.
  return Pi == P.size();
}

// Cuts both texts to MaxLen when it is above 0, then reduces the locale result to -1, 0 or 1, so
// callers may rely on those exact values.
Integer ExprCompareText(const String& S1, const String& S2, Integer MaxLen, bool IgnoreCase) {
  const String A = MaxLen > 0 ? S1.left(MaxLen) : S1;
  const String B = MaxLen > 0 ? S2.left(MaxLen) : S2;
  const Integer R = IgnoreCase ? AnsiCompareText(A, B) : AnsiCompareStr(A, B);
  return R < 0 ? -1 : (R > 0 ? 1 : 0);
}

// An unknown result refuses the record, which is how Null from a comparison or a NOT finally
// counts as false.
bool ExprValueToFilterResult(const Variant& Value) {
  if (IsUnknown(Value)) return false;
  return Value.AsBoolean();
}

// Empty data is allowed and stands for no expression. Otherwise there must be room for the header
// and at least one node header, and this size check has to come before Word16 reads byte 8.
TExprEvaluator::TExprEvaluator(const TExprData& Data) : FData(Data) {
  if (FData.isEmpty()) return;
  auto Word16 = [&](int At) { return Word(uchar(FData[At]) | (uchar(FData[At + 1]) << 8)); };
  if (FData.size() < CANEXPRSIZE + CANHDRSIZE) Malformed();
  const Word LiteralStart = Word16(8);
  // The literals may start exactly at the end of the data, as in a tree without names or
  // constants, but not inside the header.
  if (LiteralStart < CANEXPRSIZE || LiteralStart > FData.size()) Malformed();
}

// Each call builds its own TEval, so no row or depth carries over from one evaluation to the next.
// Empty data gives false, not Null.
Variant TExprEvaluator::Evaluate(const TExprEvalContext& Context) const {
  if (FData.isEmpty()) return false;
  TEval Eval(FData, Context);
  return Eval.Node(0);
}

bool TExprEvaluator::IsTrue(const TExprEvalContext& Context) const {
  if (FData.isEmpty()) return false;
  return ExprValueToFilterResult(Evaluate(Context));
}

// Succeeds only when the whole expression can be expressed as stored-value tests. The root is then
// the last entry of Nodes. After false both lists are empty, so no partial result can be taken for
// a complete filter.
bool ExprStoredTermTree(const TExprData& Data, const TExprEvalContext& Context, std::vector<TStoredFilterTerm>& Terms,
                        std::vector<TStoredFilterNode>& Nodes) {
  Terms.clear();
  Nodes.clear();
  if (Data.isEmpty()) return false;
  TEval Eval(Data, Context);
  if (Eval.Tree(0, Terms, Nodes) >= 0) return true;
  Terms.clear();
  Nodes.clear();
  return false;
}

// The flat form, for expressions joined by AND alone: the record passes when every term holds. A
// false return empties the list, because the terms found so far would be a weaker filter than the
// expression.
bool ExprStoredTerms(const TExprData& Data, const TExprEvalContext& Context, std::vector<TStoredFilterTerm>& Terms) {
  Terms.clear();
  if (Data.isEmpty()) return false;
  TEval Eval(Data, Context);
  if (Eval.Terms(0, Terms)) return true;
  Terms.clear();
  return false;
}
