// The processor's vector state around calls into libraries we do not build.
#pragma once

// Clears the upper halves of the AVX registers (vzeroupper) on a processor that has them. A library call may
// return with them in use (the C library picks wide-vector routines at load time); while they are, every SSE
// instruction after it (our code and the ODBC driver are built for SSE) pays a transition cost. Measured on the
// fetching thread of a walk over a million rows: a fifth of its time. Call it after such a call returns, at a
// point where no vector value is held across (our code is built without AVX, so it holds none in the upper
// halves).
inline void ClearUpperVectorState() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool HasAvx = __builtin_cpu_supports("avx");
  if (HasAvx) asm volatile("vzeroupper");
#endif
}
