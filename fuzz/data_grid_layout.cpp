// libFuzzer target for the data grid's part of a layout: a component stream read into a data grid (columns,
// titles, footers, cell buttons, the values older layouts keep on the grid, the detail container child),
// then laid out and written again. Any input must end in a grid or one of the framework's exceptions.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/rtl/Classes.h"
#include "grid/dbgrid/DBGridEh.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream In;
  if (Size) In.WriteBuffer(Data, Int64(Size));
  In.SetPosition(0);
  TComponent Owner(nullptr);
  auto* Grid = new TDBGridEh(&Owner);
  try {
    In.ReadComponent(Grid);
  } catch (const Exception&) {
    return 0;
  }
  for (Integer I = 0; I < Grid->Columns()->Count(); ++I) {
    TColumnEh* C = Grid->Columns()->Items(I);
    (void)C->Width();
    (void)C->Title()->Caption();
    (void)C->UsedFooter(I);
    (void)C->CellButtons()->Count();
  }
  Grid->AxisBarLayoutChanged();
  TMemoryStream Out;
  Out.WriteComponent(Grid);
  return 0;
}
