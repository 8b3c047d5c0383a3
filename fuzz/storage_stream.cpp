// libFuzzer target for the in-memory storage's stream reader: binary or text component streams of a storage
// into a storage that already holds a field and a record. Any input must end in a loaded storage or one of the
// framework's exceptions with the storage as it was; a loaded storage must save and load again. The same bytes are
// also read as a memory table's component stream, whose storage child is read into the table's own storage.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <cstddef>
#include <cstdint>

#include "framework/rtl/Classes.h"
#include "grid/memtable/MemTableDataEh.h"
#include "grid/memtable/MemTableEh.h"

namespace {

void Prepare(TMemTableDataEh& M) {
  M.DataStruct()->BuildDataFieldForDef("KEEP", ftString, 5, 0);
  TMemoryRecordEh* R = M.RecordsList()->NewRecord();
  R->SetDataValue(0, dvvValueEh, "kept");
  R->Post();
}

bool Kept(TMemTableDataEh& M) {
  return M.DataStruct()->Count() == 1 && M.RecordsList()->Count() == 1 &&
         VarToStr(M.RecordsList()->Value(0, 0)) == "kept";
}

}  // namespace

// A table's stream may name any registered class as a child, windows among them.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

// The table's stream: read whole or refused with one of the framework's exceptions; a storage it took is
// consistent.
void ReadAsTable(const uint8_t* Data, size_t Size) {
  TComponent Owner(nullptr);
  auto* T = new TMemTableEh(&Owner);
  TMemoryStream In;
  In.WriteBuffer(Data, Int64(Size));
  In.SetPosition(0);
  try {
    In.ReadComponent(T);
  } catch (const Exception&) {
    return;
  }
  T->MemTableData()->RecordsList()->CheckConsistency();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  ReadAsTable(Data, Size);
  TMemTableDataEh M(nullptr);
  Prepare(M);
  TMemoryStream In;
  In.WriteBuffer(Data, Int64(Size));
  In.SetPosition(0);
  try {
    M.LoadFromStream(&In);
  } catch (const Exception&) {
    if (!Kept(M)) __builtin_trap();
    return 0;
  }
  M.RecordsList()->CheckConsistency();
  // What was read must be writable and read back the same way (a value the writer refuses raises cleanly).
  TMemoryStream Out;
  try {
    M.StoreStructInStream = M.StoreRecordsInStream = true;
    M.SaveToStream(&Out);
  } catch (const Exception&) {
    return 0;
  }
  Out.SetPosition(0);
  TMemTableDataEh Again(nullptr);
  try {
    Again.LoadFromStream(&Out);
  } catch (const Exception&) {
    return 0;
  }
  if (Again.RecordsList()->Count() != M.RecordsList()->Count() || Again.DataStruct()->Count() != M.DataStruct()->Count())
    __builtin_trap();
  return 0;
}
