// Copies of the short texts that every value of a list goes through (a stored cell, a field's text), made here
// rather than by the C library's memcpy. Its widest-vector variant pays a fixed cost on each call that exceeds
// the copy itself on a span of a few dozen characters (on the machines we measured it cost a walk over a million
// rows half its time); a long span, where that cost is nothing against the bytes, still goes to memcpy.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "framework/rtl/System.h"

// Spans of more characters than this go to memcpy.
constexpr qsizetype ShortCopyChars = 256;

// Copies N characters from Src to Dst (spans that do not overlap).
inline void CopyShortChars(char16_t* Dst, const char16_t* Src, qsizetype N) {
#if defined(__SSE2__)
  if (N > ShortCopyChars) {
    std::memcpy(Dst, Src, size_t(N) * sizeof(char16_t));
    return;
  }
  auto* D = reinterpret_cast<unsigned char*>(Dst);
  auto* S = reinterpret_cast<const unsigned char*>(Src);
  size_t B = size_t(N) * sizeof(char16_t);
  for (; B >= 16; B -= 16, D += 16, S += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(D), _mm_loadu_si128(reinterpret_cast<const __m128i*>(S)));
    // Keeps the compiler from seeing the loop as a memcpy and calling it after all.
    asm("" : "+r"(D));
  }
  // The rest in at most three moves of a fixed width (a fixed-width memcpy is a plain move, no call).
  const auto Move = [&](auto Word) {
    std::memcpy(&Word, S, sizeof Word);
    std::memcpy(D, &Word, sizeof Word);
    D += sizeof Word;
    S += sizeof Word;
  };
  if (B & 8) Move(std::uint64_t());
  if (B & 4) Move(std::uint32_t());
  if (B & 2) Move(std::uint16_t());
#else
  std::memcpy(Dst, Src, size_t(N) * sizeof(char16_t));
#endif
}

// QString(P, N) (a null string for N == 0 comes out empty, as QString makes it) with the copy above.
inline String StringOfShortChars(const char16_t* P, qsizetype N) {
  if (N <= 0) return String(reinterpret_cast<const QChar*>(P), N);
  String S(N, Qt::Uninitialized);
  CopyShortChars(reinterpret_cast<char16_t*>(S.data()), P, N);
  return S;
}
