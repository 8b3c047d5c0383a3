// libFuzzer target for the grid's binary exchange format reader: any input ends in rows pasted into the
// grid's table or in the format's error, never in a crash or an allocation the input merely asks for.
#include "fuzz/FuzzApplication.h"
#include "fuzz/GridImportFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TSilentImporter<TDBGridEhImportAsVCLDBIF> Importer;
  FuzzGridImport(&Importer, Data, Size);
  return 0;
}
