// Internals shared by the reader, the writer and the text converter.
#pragma once

#include "framework/rtl/System.h"

namespace filer_detail {
inline const char* const SInvalidImage = "Invalid stream format";
inline const char* const SReadError = "Stream read error";
inline const char* const SWriteError = "Stream write error";
inline const char* const SInvalidPropertyValue = "Invalid property value";
inline const char* const SUnknownProperty = "Property %1 does not exist";
inline const char* const SReadOnlyProperty = "Property is read-only";
inline const char* const SAncestorNotFound = "Ancestor for '%1' not found";
inline const char* const SClassNotFound = "Class %1 not found";
inline const char* const SStringTooLong = "String too long";

// Deepest nesting of components, lists and collections a stream may have.
constexpr int MaxNesting = 200;

// The 10-byte x87 extended format, independent of the host's long double.
void ExtendedToBytes(Extended Value, Byte Out[10]);
Extended BytesToExtended(const Byte In[10]);

// Shortest text that reads back as the same value ("0.1", "1.5E20"), '.' as the decimal separator.
String FloatToText(Extended Value, bool IsSingle = false);
}  // namespace filer_detail
