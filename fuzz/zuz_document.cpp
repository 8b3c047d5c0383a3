// libFuzzer target for page documents: loading (an error or a document), the text index and search, and
// drawing the first pages small (texts, shapes, hexadecimal and LZW pictures, bands, vectors) on screen and as
// thumbnails. No input may crash or hang.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/rtl/Classes.h"
#include "report/pagedoc/ZUZDocument.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TMemoryStream In;
  if (Size) In.WriteBuffer(Data, Int64(Size));
  TQRXDocument D(nullptr);
  D.LoadFromStream(&In);
  if (!D.DocumentLoaded()) return 0;
  D.MakeTextIndex();
  TStringList Hits;
  D.FindText(QStringLiteral("a"), false, &Hits);
  D.SetSearchText(QStringLiteral("a"));
  const Integer Pages = std::min<Integer>(D.Pagecount(), 3);
  for (Integer P = 0; P < Pages; ++P) {
    D.SetZoomFactor(5);
    D.SetCurrentPage(P);
    String ID, Text;
    Integer Rec = 0;
    D.GetControlFromPosition(3, 3, ID, Rec, Text);
    D.GetBandFromPosition(3, 3, ID, Rec, Text);
    std::unique_ptr<TBitmap> T(D.RenderThumbnail(P, TRect(0, 0, 40, 60)));
  }
  return 0;
}
