// The compiled tree's byte layout, and trees that did not come from the parser.
#include "tests/framework/dbexpr/ExprFixture.h"

using namespace exprtest;

namespace {

struct TBytesCase {
  const char* Text;
  TParserOptions Options;
  const char* Hex;
};

// header: version, total size, node count, node start, literal start
// node:   class (32), operator (32), 16-bit operands; literals after the nodes
const TBytesCase BytesCases[] = {
    {"id = 5", TParserOptions{poExtSyntax},
     "02 00 37 00 03 00 0a 00 30 00 "
     "02 00 00 00 03 00 00 00 0c 00 18 00 "        // binary = : left at 12, right at 24
     "04 00 00 00 0d 00 00 00 01 00 00 00 "        // field 1, name at literal 0
     "05 00 00 00 0e 00 00 00 06 00 04 00 03 00 "  // constant: type 6 (integer), 4 bytes at literal 3
     "69 64 00 05 00 00 00"},                      // "id", 5
    {"code in ('a', 'b')", TParserOptions{poExtSyntax},
     "02 00 5f 00 06 00 0a 00 56 00 "
     "02 00 00 00 1f 00 00 00 0c 00 18 00 "        // binary IN: value at 12, list at 24
     "04 00 00 00 0d 00 00 00 03 00 00 00 "        // field 3 "code"
     "0b 00 00 00 24 00 00 00 24 00 32 00 "        // list element at 24: item at 36, next at 50
     "05 00 00 00 0e 00 00 00 01 00 02 00 05 00 "  // 'a': type 1, 2 bytes
     "0b 00 00 00 24 00 00 00 3e 00 00 00 "        // last element: item at 62
     "05 00 00 00 0e 00 00 00 01 00 02 00 07 00 "  // 'b'
     "63 6f 64 65 00 61 00 62 00"},
    {"count(*)", TParserOptions{poExtSyntax, poAggregate},
     "02 00 1c 00 01 00 0a 00 16 00 "
     "0a 00 00 00 23 00 00 00 00 00 00 00 "  // function: name at literal 0, no arguments
     "63 6f 75 6e 74 00"},
    {"not active", TParserOptions{poExtSyntax},
     "02 00 27 00 02 00 0a 00 20 00 "
     "01 00 00 00 09 00 00 00 0a 00 "  // unary NOT, operand at 10
     "04 00 00 00 0d 00 00 00 06 00 00 00 "
     "61 63 74 69 76 65 00"},
};

TEST(ExprBytes, LayoutOfSmallTrees) {
  for (const TBytesCase& C : BytesCases) {
    SCOPED_TRACE(C.Text);
    const TExprData Data = Compile(String::fromUtf8(C.Text), {}, C.Options);
    EXPECT_EQ(Hex(Data), C.Hex);
  }
}

Word W(const QByteArray& B, int At) { return Word(uchar(B[At]) | (uchar(B[At + 1]) << 8)); }
Integer I32(const QByteArray& B, int At) {
  return Integer(quint32(uchar(B[At])) | (quint32(uchar(B[At + 1])) << 8) | (quint32(uchar(B[At + 2])) << 16) |
                 (quint32(uchar(B[At + 3])) << 24));
}

// The constant node that is the right operand of a binary root: (type code, size, value bytes).
struct TConst {
  int Code, Size;
  QByteArray Value;
};
TConst RightConstant(const QByteArray& B) {
  const int Literals = W(B, 8);
  const int Node = CANEXPRSIZE + W(B, CANEXPRSIZE + CANHDRSIZE + 2);
  EXPECT_EQ(I32(B, Node), nodeCONST);
  return {W(B, Node + 8), W(B, Node + 10), B.mid(Literals + W(B, Node + 12), W(B, Node + 10))};
}

TEST(ExprBytes, ConstantEncodings) {
  // 8-bit texts in CP1251 with their NUL; texts the code page lacks go in as UTF-16
  TConst C = RightConstant(Compile(String::fromUtf8("s_caption like 'Ив%'")));
  EXPECT_EQ(C.Code, 1);
  EXPECT_EQ(Hex(C.Value), "c8 e2 25 00");
  C = RightConstant(Compile(String::fromUtf8("s_caption = 'Ωx'")));
  EXPECT_EQ(C.Code, fldWIDESTRING);
  EXPECT_EQ(Hex(C.Value), "04 00 a9 03 78 00");
  // a date field's constant is the timestamp day number; a date-time's the timestamp milliseconds
  C = RightConstant(Compile("day = '15.03.2024'"));
  EXPECT_EQ(C.Code, 2);
  EXPECT_EQ(I32(C.Value, 0), 738960);
  C = RightConstant(Compile("d = '01.01.0001 00:00:01'"));
  EXPECT_EQ(C.Code, 11);
  EXPECT_EQ(Hex(C.Value), Hex(QByteArray::fromHex("000000a07f999441")));  // 86401000.0
  C = RightConstant(Compile("qty > 2.5"));
  EXPECT_EQ(C.Code, 7);
  EXPECT_EQ(C.Size, 8);
  C = RightConstant(Compile("id > 3000000000"));
  EXPECT_EQ(C.Code, 18);
  EXPECT_EQ(C.Size, 8);
  C = RightConstant(Compile("active = true"));
  EXPECT_EQ(C.Code, 4);
  EXPECT_EQ(Hex(C.Value), "01 00");
}

TEST(ExprBytes, PartialCompareNode) {
  const TExprData B = Compile("code = 'ab*'", TFilterOptions{foCaseInsensitive});
  EXPECT_EQ(I32(B, 10), nodeCOMPARE);
  EXPECT_EQ(I32(B, 14), coEQ);
  EXPECT_EQ(W(B, 18), 1);  // case-insensitive
  EXPECT_EQ(W(B, 20), 2);  // compares the first two characters
  EXPECT_EQ(Compile("code = 'ab*'", TFilterOptions{foNoPartialCompare}).mid(10, 8), Compile("code = 'ab'").mid(10, 8));
}

TEST(ExprBytes, DependentFieldsAndFieldList) {
  TBits Deps;
  TExprParser P(Resolve, "qty > 1 and upper(code) = 'A' or qty < 0", {}, TParserOptions{poExtSyntax, poFieldDepend},
                String(), &Deps);
  EXPECT_TRUE(Deps[4]);
  EXPECT_TRUE(Deps[2]);
  EXPECT_FALSE(Deps[0]);
  ASSERT_EQ(P.Fields().size(), 2u);
  EXPECT_EQ(P.Fields()[0].FieldName, "qty");
  EXPECT_EQ(P.ResultType(), ftBoolean);
}

// Builds trees by hand, as another producer might write them.
class TTreeWriter {
 public:
  int Node(int Class, int Op, std::initializer_list<int> Operands) {
    const int At = int(FNodes.size());
    Put32(FNodes, Class);
    Put32(FNodes, Op);
    for (int V : Operands) Put16(FNodes, V);
    return At;
  }
  void Patch(int Node, int Index, int Value) {
    FNodes[Node + 8 + 2 * Index] = char(Value & 0xFF);
    FNodes[Node + 9 + 2 * Index] = char(Value >> 8);
  }
  int Literal(const QByteArray& B) {
    const int At = int(FLits.size());
    FLits += B;
    return At;
  }
  TExprData Data() const {
    QByteArray D;
    const int Total = 10 + int(FNodes.size() + FLits.size());
    for (int V : {2, Total, 0, 10, 10 + int(FNodes.size())}) Put16(D, V);
    return D + FNodes + FLits;
  }

 private:
  static void Put16(QByteArray& B, int V) {
    B.append(char(V & 0xFF));
    B.append(char((V >> 8) & 0xFF));
  }
  static void Put32(QByteArray& B, int V) {
    Put16(B, V & 0xFFFF);
    Put16(B, (V >> 16) & 0xFFFF);
  }
  QByteArray FNodes, FLits;
};

Variant RunTree(const TTreeWriter& T) {
  const std::vector<TRow> Data = Rows();
  return TExprEvaluator(T.Data()).Evaluate(Context(Data, 0));
}

std::string ErrorOf(const TTreeWriter& T) {
  try {
    RunTree(T);
  } catch (const Exception& E) {
    return E.Message().toStdString();
  }
  return "no error";
}

TEST(ExprBytes, ConstantsOfOtherProducers) {
  struct TCase {
    int Code;
    QByteArray Bytes;
    Variant Expected;
  };
  const TCase Cases[] = {
      {5, QByteArray::fromHex("feff"), Variant(SmallInt(-2))},
      {12, QByteArray::fromHex("feff"), Variant(Word(65534))},
      {28, QByteArray::fromHex("ff"), Variant(static_cast<signed char>(-1))},
      {29, QByteArray::fromHex("ff"), Variant(static_cast<unsigned char>(255))},
      {27, QByteArray::fromHex("0000c03f"), Variant(1.5f)},
      // milliseconds leave date-time constants: 10:00:00.999
      {10, QByteArray::fromHex("e7542502"), Variant(EncodeTime(10, 0, 0, 0))},
      {4200, QByteArray(), Null()},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Code);
    TTreeWriter T;
    T.Node(nodeCONST, coCONST2, {C.Code, int(C.Bytes.size()), T.Literal(C.Bytes)});
    const Variant V = RunTree(T);
    EXPECT_TRUE(C.Expected.IsNull() ? V.IsNull() : VarSameValue(V, C.Expected)) << V.AsString().toStdString();
  }
}

TEST(ExprBytes, EvaluatorErrorsForForeignTrees) {
  {
    TTreeWriter T;  // MOD has no meaning here
    const int Root = T.Node(nodeBINARY, coMOD, {0, 0});
    T.Patch(Root, 0, T.Node(nodeCONST, coCONST2, {6, 4, T.Literal(QByteArray::fromHex("01000000"))}));
    T.Patch(Root, 1, T.Node(nodeCONST, coCONST2, {6, 4, T.Literal(QByteArray::fromHex("02000000"))}));
    EXPECT_EQ(ErrorOf(T), "Operator <2:20> not supported.");
  }
  {
    TTreeWriter T;
    T.Node(nodeCONST, coCONST2, {3, 0, 0});  // a blob constant
    EXPECT_EQ(ErrorOf(T), "Unsupported data type: [15].");
  }
  {
    TTreeWriter T;
    T.Node(nodeFUNC, coFUNC2, {T.Literal(QByteArray("Median", 7)), 0});
    EXPECT_EQ(ErrorOf(T), "Unsupported function: Median");
  }
  {
    TTreeWriter T;
    T.Node(nodeFUNC, coFUNC2, {T.Literal(QByteArray("Upper", 6)), 0});
    EXPECT_EQ(ErrorOf(T), "Incorrect number of arguments in function <Upper>");
  }
  {
    TTreeWriter T;  // a list that runs back to its start
    const int Root = T.Node(nodeBINARY, coIN, {0, 0});
    const int Value = T.Node(nodeCONST, coCONST2, {0, 0, 0});
    const int Elem = T.Node(nodeLISTELEM, coLISTELEM2, {Value, 0});
    T.Patch(Elem, 1, Elem);
    T.Patch(Root, 0, Value);
    T.Patch(Root, 1, Elem);
    EXPECT_EQ(ErrorOf(T), "Incorrectly formed filter expression");
  }
  {
    TTreeWriter T;  // a node that is its own operand
    T.Node(nodeUNARY, coNOT, {0});
    EXPECT_EQ(ErrorOf(T), "Filter expression is too complex");
  }
  {
    TTreeWriter T;  // operand past the end
    T.Node(nodeUNARY, coNOT, {400});
    EXPECT_EQ(ErrorOf(T), "Incorrectly formed filter expression");
  }
  EXPECT_THROW(TExprEvaluator(QByteArray("\x02\x00", 2)), EDatabaseError);
}

TEST(ExprBytes, NothingCompiledIsFalse) {
  const TExprEvaluator Eval{TExprData()};
  EXPECT_FALSE(Eval.HasData());
  EXPECT_FALSE(Eval.IsTrue(TExprEvalContext()));
  EXPECT_TRUE(VarSameValue(Eval.Evaluate(TExprEvalContext()), false));
}

}  // namespace
