#pragma once
// The decimal digits behind number-to-text conversion, open to the tests that hold the quick path to the plain one.
#include <string>

#include "framework/rtl/System.h"

namespace rtl_detail {
// The significant digits of a positive finite value, as "%.19Le" prints them, without trailing zeros; the value
// is 0.digits x 10^exp.
std::string DecimalDigits(Extended value, int& exp);
// The same through printf alone.
std::string DecimalDigitsPlain(Extended value, int& exp);
}  // namespace rtl_detail
