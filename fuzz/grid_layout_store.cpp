// libFuzzer target for a data grid's stored column layout: any INI text read back into a grid with columns on
// the same field and without a field, with every restore flag. Any input must leave a grid that lays out and
// saves again.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "grid/dbgrid/DBGridEh.h"

namespace {
// The grid is made once (making one costs far more than reading a layout) and the INI file lives in memory-backed
// storage where there is one; each input starts from the same four columns and the grid's own row settings.
QTemporaryDir* Dir = nullptr;
TDBGridEh* Grid = nullptr;
Integer RowHeight = 0, RowLines = 0;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  Dir = QDir("/dev/shm").exists() ? new QTemporaryDir("/dev/shm/kez-fuzz-XXXXXX") : new QTemporaryDir();
  Grid = new TDBGridEh(nullptr);
  Grid->SetName("G");
  RowHeight = Grid->RowHeight();
  RowLines = Grid->RowLines();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const String File = Dir->filePath("layout.ini");
  {
    std::ofstream Out(File.toStdString(), std::ios::binary | std::ios::trunc);
    Out.write(reinterpret_cast<const char*>(Data), std::streamsize(Size));
  }
  Grid->Columns()->Clear();
  for (const char* F : {"A", "B", "A", ""}) Grid->Columns()->Add()->SetFieldName(F);
  Grid->SetRowHeight(RowHeight);
  Grid->SetRowLines(RowLines);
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
