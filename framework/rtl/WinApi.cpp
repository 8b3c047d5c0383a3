#include "framework/rtl/WinApi.h"

#include <unistd.h>

#include <chrono>
#include <limits>

Integer MulDiv(Integer Number, Integer Numerator, Integer Denominator) {
  if (Denominator == 0) return -1;
  Int64 Product = Int64(Number) * Int64(Numerator);
  Int64 Divisor = Denominator;
  // A positive divisor keeps the rounding symmetric: the half is added away from zero.
  if (Divisor < 0) {
    Product = -Product;
    Divisor = -Divisor;
  }
  const Int64 Half = Divisor / 2;
  const Int64 Result = Product >= 0 ? (Product + Half) / Divisor : (Product - Half) / Divisor;
  if (Result > std::numeric_limits<Integer>::max() || Result < -std::numeric_limits<Integer>::max()) return -1;
  return Integer(Result);
}

UInt64 GetTickCount64() {
  // steady_clock is CLOCK_MONOTONIC on Linux: time since boot, never set back.
  return UInt64(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

DWORD GetTickCount() { return DWORD(GetTickCount64()); }

DWORD GetCurrentThreadId() { return DWORD(gettid()); }
