// libFuzzer target for a data grid's stored column layout: any INI text read back into a grid with columns on
// the same field and without a field, with every restore flag. Any input must leave a grid that lays out and
// saves again.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "grid/dbgrid/DBGridEh.h"

namespace {
QTemporaryDir* Dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  Dir = new QTemporaryDir();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const String File = Dir->filePath("layout.ini");
  {
    std::ofstream Out(File.toStdString(), std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
  }
  TComponent Owner(nullptr);
  auto* Grid = new TDBGridEh(&Owner);
  Grid->SetName("G");
  for (const char* F : {"A", "B", "A", ""}) Grid->Columns()->Add()->SetFieldName(F);
  const TDBGridEhRestoreParams All{grpColIndexEh,     grpColWidthsEh,     grpSortMarkerEh,   grpColVisibleEh,
                                   grpRowHeightEh,    grpDropDownRowsEh, grpDropDownWidthEh, grpRowPanelColPlacementEh};
  try {
    Grid->RestoreGridLayoutIni(File, "G", All);
  } catch (const Exception&) {
    return 0;
  }
  Grid->AxisBarLayoutChanged();
  Grid->SaveGridLayoutIni(File, "G", true);
  return 0;
}
