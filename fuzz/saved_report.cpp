// libFuzzer target for saved-report files: loading (an error or a page list), then reading every page
// forwards and backwards, and the texts of each page. No input may crash or hang.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/rtl/Classes.h"
#include "report/core/QRPrntr.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream In;
  if (Size) In.WriteBuffer(Data, Int64(Size));
  In.SetPosition(0);
  TQRPageList L;
  try {
    L.LoadFromStream(&In);
  } catch (const Exception&) {
    return 0;
  }
  const Integer Count = std::min<Integer>(L.PageCount(), 64);
  auto Read = [&](Integer N) {
    try {
      std::unique_ptr<TMetafile> M(L.GetPage(N));
      if (M) (void)M->Texts();
    } catch (const Exception&) {
    }
  };
  for (Integer N = 1; N <= Count; ++N) Read(N);
  for (Integer N = Count; N >= 1; --N) Read(N);
  Read(L.PageCount());
  TMetafile* M = nullptr;
  std::vector<std::unique_ptr<THyperlink>> Links;
  try {
    L.GetPageEx(1, M, Links);
  } catch (const Exception&) {
  }
  delete M;
  return 0;
}
