// libFuzzer target for the column filter parser: the text a user types into a filter cell. The first byte
// picks the column's operand type and the default operator; the rest is the UTF-8 text. Any input must end in
// a record or one of the parser's exceptions; a record's data-set text must build.
#include "fuzz/FuzzApplication.h"
#include <QApplication>

#include "grid/dbgrid/DBUtilsEh.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  TSTFilterExpressionEh E;
  E.ExpressionType = TSTOperandTypeEh(Data[0] % 5);
  const auto Default = TSTFilterDefaultOperatorEh((Data[0] / 5) % (fdoDoesntContain + 1));
  const String Text = QString::fromUtf8(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
  try {
    ParseFilterExpressionText(Text, E, Default);
  } catch (const Exception&) {
    return 0;
  }
  DefaultConditionToDataSetText(E.Operator1, E.Operand1, "F", nullptr, nullptr, true, false, true);
  if (E.Relation != foNon)
    DefaultConditionToDataSetText(E.Operator2, E.Operand2, "F", nullptr, nullptr, false, true, false);
  // An In list is turned into text element by element, as the filter's text form does.
  if (E.Operand1.IsArray()) {
    for (Integer I = VarArrayLowBound(E.Operand1, 1); I <= VarArrayHighBound(E.Operand1, 1); ++I)
      STFilterOperandToText(E.Operand1.GetElement(I), true);
  } else {
    STFilterOperandToText(E.Operand1, true);
  }
  return 0;
}
