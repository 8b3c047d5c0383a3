// Internals shared by the Variant units: array and interface payloads and the conversion core.
#pragma once

#include "framework/rtl/Variants.h"

struct TVarArrayBound {
  Integer LowBound = 0;
  Integer ElementCount = 0;
};

// Elements are stored column-major (the first index varies fastest), so a redim of the last
// dimension only grows or shrinks the tail.
class TVarArrayData : public TVarRefData {
 public:
  TVarType ElemType = varVariant;
  std::vector<TVarArrayBound> Bounds;
  std::vector<Variant> Items;  // every element type but varByte, already of ElemType
  QByteArray Bytes;            // varByte arrays
  Integer LockCount = 0;

  size_t Count() const { return ElemType == varByte ? size_t(Bytes.size()) : Items.size(); }
};

class TVarInterfaceData : public TVarRefData {
 public:
  TVarInterfaceData(std::shared_ptr<void> ARef, const std::type_info* AType) : Ref(std::move(ARef)), Type(AType) {}
  std::shared_ptr<void> Ref;
  const std::type_info* Type;
};

class TVarArrayAccess {
 public:
  static const TVarArrayData* Data(const Variant& V) {
    return V.IsArray() ? static_cast<const TVarArrayData*>(V.FData.VRef.get()) : nullptr;
  }
  // The array's storage, detached from other Variants first so that they keep their elements.
  static TVarArrayData* MutableData(Variant& V);
  static Variant Make(std::shared_ptr<TVarArrayData> Data);
  static const TVarInterfaceData* Intf(const Variant& V) {
    return static_cast<const TVarInterfaceData*>(V.FData.VRef.get());
  }
  static std::shared_ptr<TVarArrayData> Clone(const TVarArrayData& D);
};

namespace variants_detail {

inline bool IsIntType(TVarType T) {
  switch (T) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
      return true;
    default:
      return false;
  }
}
inline bool IsStrType(TVarType T) { return T == varUString || T == varString || T == varOleStr; }
inline bool IsIntfType(TVarType T) { return T == varUnknown || T == varDispatch; }
// 32-bit or narrower signed results stay varInteger.
inline bool IsNarrowInt(TVarType T) {
  return T == varSmallint || T == varInteger || T == varShortInt || T == varByte || T == varWord || T == varBoolean;
}

// Conversions of a non-array, non-custom value; Dest names the target in error messages.
Int64 ToInt64(const Variant& V, TVarType Dest);
UInt64 ToUInt64(const Variant& V, TVarType Dest);
double ToDouble(const Variant& V, TVarType Dest);
Currency ToCurrency(const Variant& V, TVarType Dest);
bool ToBool(const Variant& V, TVarType Dest);
double ToDate(const Variant& V, TVarType Dest);
String ToStr(const Variant& V, TVarType Dest);

// Range of the integer type T; false for non-integer types.
bool IntRange(TVarType T, Int64& Min, Int64& Max);
// A Variant of integer type T holding Value (already range-checked).
Variant MakeInt(TVarType T, Int64 Value);

}  // namespace variants_detail
