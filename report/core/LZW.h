// Variable-width LZW as PDF readers decode it with /LZWDecode (early change): 9 to 12 bit codes packed
// most significant bit first, clear code 256, end-of-data code 257. The PDF images and the page document's
// pictures are stored in this form, so both directions must match it bit for bit.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/rtl/Classes.h"

// One entry of the encoder's per-first-byte index: a table code and the length its entry has.
struct TIdxElem {
  uint32_t code;
  uint32_t Len;
};
using TIdx = std::vector<TIdxElem>;

// Codes all of Source (from position 0) and appends the code at Dest's position.
void LZWEncode(TStream* Source, TStream* Dest);
// Decodes Source (from position 0) up to the end-of-data code and appends the bytes at Dest's position.
// Raises Exception on damaged input; what was decoded before stays in Dest.
void LZWDecode(TStream* Source, TStream* Dest);
