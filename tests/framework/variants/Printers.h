// Readable gtest output for strings and Variants.
#pragma once

#include <QString>
#include <ostream>

#include "framework/rtl/Variants.h"

inline void PrintTo(const QString& S, std::ostream* os) { *os << '"' << S.toStdString() << '"'; }

inline void PrintTo(const Variant& V, std::ostream* os) {
  *os << VarTypeAsText(V.VarType()).toStdString();
  // VarToStr raises a cast error for arrays and varUnknown values, so they print as the type name
  // alone and a failed expectation stays readable.
  if (!V.IsNull() && !V.IsEmpty() && !V.IsArray() && V.VarType() != varUnknown && V.VarType() != varDispatch)
    *os << " " << VarToStr(V).toStdString();
}
