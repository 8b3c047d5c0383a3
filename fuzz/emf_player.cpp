// libFuzzer target for enhanced metafiles: loading (an error or a metafile), record enumeration and the
// text records, and playback onto a small image at two scales. No input may crash or hang.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "framework/graphics/Metafile.h"
#include "framework/rtl/Classes.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  const QByteArray bytes(reinterpret_cast<const char*>(Data), int(Size));
  TMemoryStream s;
  if (Size) s.WriteBuffer(Data, Int64(Size));
  s.SetPosition(0);
  TMetafile m;
  try {
    m.LoadFromStream(&s);
    (void)m.Width();
    (void)m.Texts();
  } catch (const EInvalidGraphic&) {
  }
  EnumEnhMetaFile(bytes, [](const TEnhMetaRecord& R) {
    TMetafileText t;
    MetafileRecordText(R, t);
    return true;
  });
  QImage img(48, 32, QImage::Format_RGB32);
  img.fill(Qt::white);
  TCanvas c;
  c.SetDevice(&img);
  PlayEnhMetaFile(&c, bytes, TRect(0, 0, 48, 32));
  PlayEnhMetaFile(&c, bytes, TRect(40, 30, 8, 2));
  c.SetDevice(nullptr);
  return 0;
}
