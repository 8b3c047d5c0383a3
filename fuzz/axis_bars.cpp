// libFuzzer target for saved axis-bar lists (the bars of a grid written by SaveToStream): reading into a grid's
// collection, then reading every bar's settings back. Any input must end in bars or one of the framework's
// exceptions.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <cstddef>
#include <cstdint>

#include "framework/rtl/Classes.h"
#include "grid/axisgrid/DBAxisGridsEh.h"

namespace {
// The grid is made once (making one costs far more than reading a list of bars); each input starts from a grid
// without bars, and a list that is read replaces the grid's bars whole.
TCustomDBAxisGridEh* Grid = nullptr;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  Grid = new TCustomDBAxisGridEh(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream In;
  if (Size) In.WriteBuffer(Data, Int64(Size));
  In.SetPosition(0);
  Grid->AxisBars()->Clear();
  try {
    Grid->AxisBars()->LoadFromStream(&In);
  } catch (const Exception&) {
    return 0;
  }
  for (Integer I = 0; I < Grid->AxisBars()->Count(); ++I) {
    TAxisBarEh* B = Grid->AxisBars()->Items(I);
    (void)B->Name();
    (void)B->Color();
    (void)B->Title()->Caption();
    (void)B->GetBarType();
    (void)B->EditButtonsWidth();
    (void)B->CellButtons()->Count();
  }
  // What was read writes again.
  TMemoryStream Out;
  Grid->AxisBars()->SaveToStream(&Out);
  return 0;
}
