// libFuzzer target for the RTF reader and writer: any input loads into a document (partial content at
// worst), writes back as RTF that reads again, and lays out over a few rectangles without a crash.
#include "fuzz/FuzzApplication.h"
#include <QApplication>
#include <QImage>
#include <cstddef>
#include <cstdint>

#include "framework/graphics/RichText.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  StartFuzzApplication(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 100000) return 0;
  TRichTextDocument d;
  d.LoadRtf(QByteArray(reinterpret_cast<const char*>(Data), int(Size)));
  const QByteArray again = d.SaveRtf();
  TRichTextDocument e;
  e.LoadRtf(again);
  (void)e.PlainText();
  QImage img(40, 40, QImage::Format_RGB32);
  TCanvas c;
  c.SetDevice(&img);
  Integer cp = 0;
  for (int page = 0; page < 4 && cp < d.TextLength(); ++page) {
    const Integer next = d.FormatRange(&c, TRect(0, 0, 600, 600), TRect(0, 0, 600, 600), cp, -1, true);
    if (next <= cp) break;
    cp = next;
  }
  c.SetDevice(nullptr);
  return 0;
}
