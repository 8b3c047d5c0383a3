// libFuzzer target for the picture readers: the input is read as a picture file (the format told by its first
// bytes: bitmap, PNG, JPEG, icon, metafile) and as a picture's stored data (a class name, then that class's data),
// then its size, its transparency and its pixels asked for, and it is written back and read again. Any input must
// end in a picture or in the framework's error for a picture that cannot be read.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "fuzz/FuzzApplication.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

namespace {
// What a window or a report does with a picture it has read.
void Use(TPicture& P) {
  TGraphic* G = P.Graphic();
  if (!G) return;
  (void)G->Width();
  (void)G->Height();
  (void)G->Transparent();
  (void)G->Empty();
  const QImage Image = G->ToImage();
  (void)Image.isNull();
  TMemoryStream Out;
  P.SaveToStream(&Out);
  Out.SetPosition(0);
  TPicture Again;
  try {
    Again.LoadFromStream(&Out);
  } catch (const Exception&) {
  }
}

void Read(const uint8_t* Data, size_t Size, bool Stored) {
  TMemoryStream S;
  if (Size) S.WriteBuffer(Data, Int64(Size));
  S.SetPosition(0);
  TPicture P;
  try {
    if (Stored)
      P.ReadData(&S);
    else
      P.LoadFromStream(&S);
  } catch (const Exception&) {
    return;
  }
  Use(P);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 300000) return 0;
  Read(Data, Size, false);
  // As stored data: the first byte picks the class, its name goes in front of the rest.
  if (Size > 0) {
    static const char* const Names[] = {"TBitmap", "TPngImage", "TJPEGImage", "TIcon", "TMetafile"};
    const QByteArray Name(Names[Data[0] % 5]);
    QByteArray Stored;
    Stored.append(char(Name.size()));
    Stored.append(Name);
    Stored.append(reinterpret_cast<const char*>(Data + 1), qsizetype(Size - 1));
    Read(reinterpret_cast<const uint8_t*>(Stored.constData()), size_t(Stored.size()), true);
  }
  return 0;
}
