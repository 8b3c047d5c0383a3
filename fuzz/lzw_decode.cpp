// libFuzzer target for the LZW decoder of the PDF images and the page document's pictures: any input
// decodes or raises the decoder's error, never writes past its table; what the encoder makes of the
// decoded bytes decodes back to them.
#include <cstddef>
#include <cstdint>

#include "report/core/LZW.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  if (Size > 200000) return 0;
  TBytesStream In(TBytes(reinterpret_cast<const char*>(Data), qsizetype(Size))), Out;
  try {
    LZWDecode(&In, &Out);
  } catch (const Exception&) {
    return 0;
  }
  const TBytes Plain = Out.Bytes();
  TBytesStream Again(Plain), Coded, Back;
  LZWEncode(&Again, &Coded);
  LZWDecode(&Coded, &Back);
  if (Back.Bytes() != Plain) __builtin_trap();
  return 0;
}
