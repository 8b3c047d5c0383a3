// libFuzzer target for the grid's tab-separated text readers; the first input byte picks the encoding (ANSI
// or UTF-16), the rest is the text pasted into the grid's table.
#include "fuzz/FuzzApplication.h"
#include "fuzz/GridImportFuzz.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0) return 0;
  if (Data[0] & 1) {
    TSilentImporter<TDBGridEhImportAsUnicodeText> Importer;
    FuzzGridImport(&Importer, Data + 1, Size - 1);
  } else {
    TSilentImporter<TDBGridEhImportAsText> Importer;
    FuzzGridImport(&Importer, Data + 1, Size - 1);
  }
  return 0;
}
