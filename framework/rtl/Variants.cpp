// Variant storage, conversions, type names, custom type registry and Qt interop.
#include "framework/rtl/Variants.h"

#include <QDateTime>
#include <QHash>
#include <QMetaType>
#include <QStringList>
#include <cmath>
#include <limits>
#include <map>

#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SqlTimSt.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/VariantsImpl.h"

using namespace variants_detail;

// ---- errors ---------------------------------------------------------------------------------------

void VarCastError(TVarType SourceType, TVarType DestType) {
  // For a pair of types with no conversion or a value that cannot be read as the target; a value
  // that is readable but too large goes to VarOverflowError instead.
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                                  .arg(VarTypeAsText(SourceType), VarTypeAsText(DestType)));
}

void VarOverflowError(TVarType SourceType, TVarType DestType) {
  throw EVariantOverflowError(QStringLiteral("Overflow while converting variant of type (%1) into type (%2)")
                                  .arg(VarTypeAsText(SourceType), VarTypeAsText(DestType)));
}

void VarInvalidOp() { throw EVariantInvalidOpError("Invalid variant operation"); }

// ---- custom type registry -------------------------------------------------------------------------

namespace {
// A local static is built on the first call, so a custom type constructed during another file's
// static initialisation finds a ready map. The map holds plain pointers and owns none of the
// types.
std::map<TVarType, const TCustomVariantType*>& CustomTypes() {
  static std::map<TVarType, const TCustomVariantType*> types;
  return types;
}

// The runtime's own custom types register on first use; make sure they exist before a lookup.
void EnsureBuiltinCustomTypes() {
  // The initialiser runs once. Types registered while it runs must reach the map through
  // CustomTypes() directly, as the constructor below does; a lookup by FindCustomVariantType from
  // in here would re-enter this initialiser.
  static const bool done = [] {
    VarFMTBcd();
    VarSQLTimeStamp();
    VarSQLTimeStampOffset();
    return true;
  }();
  (void)done;
}
}  // namespace

// Registers the type under its code. The code must lie between CFirstUserType and varTypeMask and
// be free; otherwise the constructor throws before the map is touched.
TCustomVariantType::TCustomVariantType(TVarType AVarType, const char* AName) : FVarType(AVarType), FName(AName) {
  auto& types = CustomTypes();
  if (AVarType < CFirstUserType || AVarType > varTypeMask || types.count(AVarType))
    throw EVariantError(QStringLiteral("Custom variant type ($%1) already used or not valid")
                            .arg(QString::number(AVarType, 16).toUpper().rightJustified(4, u'0')));
  types[AVarType] = this;
}

// Erases the entry only if it still points to this object, so that another type's registration
// under the same code would be left alone.
TCustomVariantType::~TCustomVariantType() {
  auto& types = CustomTypes();
  auto it = types.find(FVarType);
  if (it != types.end() && it->second == this) types.erase(it);
}

String TCustomVariantType::Name() const { return QString::fromLatin1(FName); }

// Fallbacks for custom types that do not supply the operation: arithmetic and comparison raise,
// IsClear answers false, and Hash works on the text form.
Variant TCustomVariantType::BinaryOp(const Variant&, const Variant&, TVarOp) const { VarInvalidOp(); }
Variant TCustomVariantType::UnaryOp(const Variant&, TVarOp) const { VarInvalidOp(); }
TVariantRelationship TCustomVariantType::Compare(const Variant&, const Variant&) const { VarInvalidOp(); }
bool TCustomVariantType::IsClear(const Variant&) const { return false; }
// Hashing the text makes two values hash alike when they print alike. A type whose equal values
// can print differently needs its own Hash.
size_t TCustomVariantType::Hash(const Variant& V, size_t Seed) const { return qHash(VarToStr(V), Seed); }

const TCustomVariantType* FindCustomVariantType(TVarType AVarType) {
  // Rejecting codes outside the custom range first keeps lookups for the standard types cheap, and
  // also covers codes that carry the array or by-reference flag, which lie above varTypeMask.
  if (AVarType < CFirstUserType || AVarType > varTypeMask) return nullptr;
  EnsureBuiltinCustomTypes();
  auto& types = CustomTypes();
  auto it = types.find(AVarType);
  return it == types.end() ? nullptr : it->second;
}

// ---- storage ----------------------------------------------------------------------------------------

// Tables of values (data sets, in-memory tables) hold many Variants: keep them to four words.
static_assert(sizeof(Variant) <= 32);

// Tells which member of the FData union is alive for a type code. Release, CopyFrom and MoveFrom
// rely on it, so FType must change together with the union: a code of another kind would run the
// wrong destructor on the bytes.
Variant::TKind Variant::KindOf(TVarType T) {
  if (IsStrType(T)) return TKind::Str;
  if ((T & varArray) || IsIntfType(T) || T >= CFirstUserType) return TKind::Ref;
  return TKind::Scalar;
}

// Destroys the live union member and leaves the variant Empty.
void Variant::Release() noexcept {
  switch (KindOf(FType)) {
    case TKind::Str:
      FData.VStr.~String();
      break;
    case TKind::Ref:
      FData.VRef.~shared_ptr();
      break;
    case TKind::Scalar:
      break;
  }
  // The scalar state set here has nothing to destroy, so a second Release does no harm.
  FType = varEmpty;
  FData.VInt64 = 0;
}

// Requires that this variant holds no string or reference, because placement new overwrites the
// union without destroying it. FType is written last: if copying a string or cloning an array
// throws, the variant still carries its old scalar type.
void Variant::CopyFrom(const Variant& V) {
  switch (KindOf(V.FType)) {
    case TKind::Str:
      new (&FData.VStr) String(V.FData.VStr);
      break;
    case TKind::Ref: {
      // A locked array hands out raw pointers into its storage; a copy must not share it.
      const TVarArrayData* arr = TVarArrayAccess::Data(V);
      // Everything else of this kind, such as an unlocked array, an interface or a custom value,
      // shares its block with the copy and costs just a reference count.
      if (arr && arr->LockCount > 0)
        new (&FData.VRef) std::shared_ptr<TVarRefData>(TVarArrayAccess::Clone(*arr));
      else
        new (&FData.VRef) std::shared_ptr<TVarRefData>(V.FData.VRef);
      break;
    }
    case TKind::Scalar:
      FData.VInt64 = V.FData.VInt64;
      break;
  }
  FType = V.FType;
}

// Has the same precondition as CopyFrom: the target must hold nothing that needs destroying. The
// source ends up Empty, not merely moved-from, because Release destroys its hollow string or
// pointer and resets the type.
void Variant::MoveFrom(Variant& V) noexcept {
  switch (KindOf(V.FType)) {
    case TKind::Str:
      new (&FData.VStr) String(std::move(V.FData.VStr));
      break;
    case TKind::Ref:
      new (&FData.VRef) std::shared_ptr<TVarRefData>(std::move(V.FData.VRef));
      break;
    case TKind::Scalar:
      FData.VInt64 = V.FData.VInt64;
      break;
  }
  FType = V.FType;
  V.Release();
}

Variant::Variant(const Variant& V) : FType(varEmpty) { CopyFrom(V); }
Variant::Variant(Variant&& V) noexcept : FType(varEmpty) { MoveFrom(V); }

// Copies into a temporary before releasing the old value. If the copy throws, this variant is
// unchanged; and if V is an element of the array held here, it is read before Release can destroy
// that array.
Variant& Variant::operator=(const Variant& V) {
  if (this != &V) {
    Variant tmp(V);
    Release();
    MoveFrom(tmp);
  }
  return *this;
}

Variant& Variant::operator=(Variant&& V) noexcept {
  // Without this test a self-move would release the value and then move from an empty variant.
  if (this != &V) {
    Release();
    MoveFrom(V);
  }
  return *this;
}

Variant::Variant(const String& V) : FType(varUString) { new (&FData.VStr) String(V); }
Variant::Variant(String&& V) : FType(varUString) { new (&FData.VStr) String(std::move(V)); }
// The bytes are taken as UTF-8, whereas the single char constructor below reads Latin-1.
Variant::Variant(const char* V) : FType(varUString) { new (&FData.VStr) String(QString::fromUtf8(V)); }
Variant::Variant(char V) : FType(varUString) { new (&FData.VStr) String(QChar::fromLatin1(V)); }
Variant::Variant(QChar V) : FType(varUString) { new (&FData.VStr) String(V); }
// Stored as a String like the other text types; the code varString merely records where the text
// came from.
Variant::Variant(const AnsiString& V) : FType(varString) { new (&FData.VStr) String(V.ToString()); }

Variant Variant::Null() {
  Variant v;
  v.FType = varNull;
  return v;
}

// Builds a varUString and then changes the code. A StrType that is not a string code is ignored,
// because retagging the String as another kind would break Release.
Variant Variant::FromString(const String& V, TVarType StrType) {
  Variant v(V);
  if (IsStrType(StrType)) v.FType = StrType;
  return v;
}

Variant Variant::FromError(Integer Code) {
  Variant v;
  v.FType = varError;
  v.FData.VInt64 = Code;
  return v;
}

void Variant::Clear() { Release(); }

// Arrays, interfaces and custom values share the same pointer slot. The first two are ruled out
// here, so the static_cast applies to custom data alone.
const TCustomVarData* Variant::CustomData() const {
  if (KindOf(FType) != TKind::Ref || (FType & varArray) || IsIntfType(FType)) return nullptr;
  return static_cast<const TCustomVarData*>(FData.VRef.get());
}

// The type must be registered, since later operations look up its handler by code. The const is
// cast away merely to fit the shared slot; CustomData hands the block out as const again. FType is
// set after the pointer is in place.
Variant Variant::CreateCustom(TVarType CustomType, std::shared_ptr<const TCustomVarData> Data) {
  if (!FindCustomVariantType(CustomType)) throw EVariantBadVarTypeError("Invalid variant type");
  Variant v;
  new (&v.FData.VRef) std::shared_ptr<TVarRefData>(std::const_pointer_cast<TCustomVarData>(std::move(Data)));
  v.FType = CustomType;
  return v;
}

// Keeps the address of the type_info, which is valid because such objects live until the program
// ends. The reference itself may be null, which stands for a nil interface.
Variant Variant::CreateInterface(std::shared_ptr<void> Ref, const std::type_info& Type, bool Dispatch) {
  Variant v;
  new (&v.FData.VRef) std::shared_ptr<TVarRefData>(std::make_shared<TVarInterfaceData>(std::move(Ref), &Type));
  v.FType = Dispatch ? varDispatch : varUnknown;
  return v;
}

// The stored pointer has lost its static type, so it is returned only when the requested type is
// exactly the one it was stored with. Asking for a base class yields null too.
std::shared_ptr<void> Variant::InterfaceRef(const std::type_info& Type) const {
  if (!IsIntfType(FType) || !FData.VRef) return nullptr;
  const TVarInterfaceData* d = TVarArrayAccess::Intf(*this);
  if (*d->Type != Type) return nullptr;
  return d->Ref;
}

// Skips the type check of InterfaceRef; VarIsClear and qHash need just the null test and the
// identity of the object.
const void* Variant::InterfacePointer() const {
  if (!IsIntfType(FType) || !FData.VRef) return nullptr;
  return TVarArrayAccess::Intf(*this)->Ref.get();
}

// VarAsType has already checked the range and raised if needed, so narrowing the 64-bit field to
// Integer loses nothing. The other accessors follow the same pattern: convert to the exact type,
// then read the matching union field. A Null variant raises in them.
Integer Variant::AsInteger() const { return VarAsType(*this, varInteger).FData.VInt64; }
Int64 Variant::AsInt64() const { return VarAsType(*this, varInt64).FData.VInt64; }
UInt64 Variant::AsUInt64() const { return VarAsType(*this, varUInt64).FData.VUInt64; }
double Variant::AsDouble() const { return VarAsType(*this, varDouble).FData.VDouble; }
// Currency is held as a whole number of ten-thousandths: 1.5 is stored as 15000.
Currency Variant::AsCurrency() const { return Currency::FromRaw(VarAsType(*this, varCurrency).FData.VInt64); }
bool Variant::AsBoolean() const { return VarAsType(*this, varBoolean).FData.VInt64 != 0; }
TDateTime Variant::AsDateTime() const { return TDateTime(VarAsType(*this, varDate).FData.VDouble); }
String Variant::AsString() const {
  if (IsStrType(FType)) return FData.VStr;
  return VarAsType(*this, varUString).FData.VStr;
}

// Goes through the binary operator, so the result may have another type than the left side had
// before.
Variant& Variant::operator+=(const Variant& R) { return *this = *this + R; }
Variant& Variant::operator-=(const Variant& R) { return *this = *this - R; }
Variant& Variant::operator*=(const Variant& R) { return *this = *this * R; }
Variant& Variant::operator/=(const Variant& R) { return *this = *this / R; }

// ---- type queries -------------------------------------------------------------------------------------

bool VarIsType(const Variant& V, TVarType AVarType) { return V.VarType() == AVarType; }
bool VarIsType(const Variant& V, std::initializer_list<TVarType> AVarTypes) {
  for (TVarType t : AVarTypes)
    if (V.VarType() == t) return true;
  return false;
}

// Empty counts as clear and so does a nil interface; custom types decide for themselves. Null is a
// value here and is not clear.
bool VarIsClear(const Variant& V) {
  TVarType t = V.VarType();
  if (t == varEmpty) return true;
  if (IsIntfType(t)) return V.InterfacePointer() == nullptr;
  if (const TCustomVariantType* h = FindCustomVariantType(t)) return h->IsClear(V);
  return false;
}

// varBoolean and varUInt64 are named separately because IsIntType covers the types whose value is
// read as a signed 64-bit integer.
bool VarTypeIsOrdinal(TVarType T) { return IsIntType(T) || T == varBoolean || T == varUInt64; }
bool VarTypeIsFloat(TVarType T) {
  // Currency counts as a float although it is stored as an integer. varDate is not listed, so
  // VarIsNumeric is false for dates.
  if (T == varSingle || T == varDouble || T == varCurrency) return true;
  const TCustomVariantType* h = FindCustomVariantType(T);
  return h && h->IsFloat();
}
bool VarTypeIsNumeric(TVarType T) {
  if (VarTypeIsOrdinal(T) || VarTypeIsFloat(T)) return true;
  const TCustomVariantType* h = FindCustomVariantType(T);
  return h && h->IsNumeric();
}
bool VarTypeIsStr(TVarType T) { return IsStrType(T); }

bool VarIsOrdinal(const Variant& V) { return VarTypeIsOrdinal(V.VarType()); }
bool VarIsFloat(const Variant& V) { return VarTypeIsFloat(V.VarType()); }
bool VarIsNumeric(const Variant& V) { return VarTypeIsNumeric(V.VarType()); }
bool VarIsStr(const Variant& V) { return IsStrType(V.VarType()); }
bool VarIsArray(const Variant& V) { return V.IsArray(); }
bool VarIsCustom(const Variant& V) { return FindCustomVariantType(V.VarType()) != nullptr; }

// Strips the flags, names the base type, then puts the flags in front as words; an Integer array
// held by reference reads "ByRef Array Integer". Unknown codes print as four or more hex digits,
// so this can be used in error messages for any code.
String VarTypeAsText(TVarType AVarType) {
  static const char* const names[] = {"Empty",    "Null",     "Smallint", "Integer",  "Single",   "Double",
                                      "Currency", "Date",     "OleStr",   "Dispatch", "Error",    "Boolean",
                                      "Variant",  "Unknown",  "Decimal",  "$000F",    "ShortInt", "Byte",
                                      "Word",     "LongWord", "Int64",    "UInt64"};
  TVarType base = AVarType & varTypeMask;
  String result;
  // The type code is the index into the table, so the order of the names must follow the codes;
  // varInteger is 3 and picks "Integer".
  if (base < std::size(names))
    result = QString::fromLatin1(names[base]);
  else if (base == varString)
    result = QStringLiteral("String");
  else if (base == varAny)
    result = QStringLiteral("Any");
  else if (base == varUString)
    result = QStringLiteral("UnicodeString");
  else if (const TCustomVariantType* h = FindCustomVariantType(base))
    result = h->Name();
  else
    result = u'$' + QString::number(base, 16).toUpper().rightJustified(4, u'0');
  if (AVarType & varArray) result = QStringLiteral("Array ") + result;
  if (AVarType & varByRef) result = QStringLiteral("ByRef ") + result;
  return result;
}

void VarClear(Variant& V) { V.Clear(); }

// ---- conversion core ------------------------------------------------------------------------------------

namespace variants_detail {

// Gives the limits for the types whose values fit into Int64, and false for the rest. varUInt64 is
// among the rest because its upper half cannot be expressed here, so VarAsType handles it apart.
bool IntRange(TVarType T, Int64& Min, Int64& Max) {
  switch (T) {
    case varShortInt:
      Min = -128, Max = 127;
      return true;
    case varByte:
      Min = 0, Max = 255;
      return true;
    case varSmallint:
      Min = -32768, Max = 32767;
      return true;
    case varWord:
      Min = 0, Max = 65535;
      return true;
    case varInteger:
      Min = std::numeric_limits<Integer>::min(), Max = std::numeric_limits<Integer>::max();
      return true;
    case varLongWord:
      Min = 0, Max = std::numeric_limits<LongWord>::max();
      return true;
    case varInt64:
      Min = std::numeric_limits<Int64>::min(), Max = std::numeric_limits<Int64>::max();
      return true;
    default:
      return false;
  }
}

// The C++ type of the cast selects the Variant constructor and thereby the type code. The casts
// cut silently, so the caller must have checked the value against IntRange first.
Variant MakeInt(TVarType T, Int64 Value) {
  switch (T) {
    case varShortInt:
      return Variant(static_cast<signed char>(Value));
    case varByte:
      return Variant(static_cast<unsigned char>(Value));
    case varSmallint:
      return Variant(static_cast<short>(Value));
    case varWord:
      return Variant(static_cast<unsigned short>(Value));
    case varInteger:
      return Variant(static_cast<int>(Value));
    case varLongWord:
      return Variant(static_cast<unsigned>(Value));
    default:
      return Variant(static_cast<long>(Value));
  }
}

namespace {

// Doubles that round into Int64: |x| below 2^63.
bool DoubleFitsInt64(double D) { return std::isfinite(D) && D >= -9223372036854775808.0 && D < 9223372036854775808.0; }

Int64 RoundDouble(double D, TVarType Src, TVarType Dest) {
  // Must come before the rounding: turning a double outside the Int64 range, or a NaN, into an
  // integer is undefined. The upper bound is exclusive because 2^63 is exact as a double but one
  // more than Int64 can hold.
  if (!DoubleFitsInt64(D)) VarOverflowError(Src, Dest);
  return Round(static_cast<Extended>(D));
}

// Text to number the platform's way: a number in the current format, else the boolean names.
bool StrToNumber(const String& S, double& Out) {
  // Numbers win over names. A text from TrueBoolStrs gives -1 and one from FalseBoolStrs gives 0,
  // the same values a varBoolean converts to, so text and Boolean agree.
  if (TryStrToFloat(S, Out)) return true;
  String t = S.trimmed();
  for (const String& n : TrueBoolStrs)
    if (t.compare(n, Qt::CaseInsensitive) == 0) return Out = -1, true;
  for (const String& n : FalseBoolStrs)
    if (t.compare(n, Qt::CaseInsensitive) == 0) return Out = 0, true;
  return false;
}

// Tests the range before constructing the Currency; on failure it returns false and leaves C
// untouched.
bool CurrencyFromDouble(double D, Currency& C) {
  // Currency spans +-922337203685477.5807.
  if (!std::isfinite(D) || std::fabs(D) >= 922337203685477.5808) return false;
  C = Currency(D);
  return true;
}

const TCustomVariantType* CustomOf(const Variant& V) { return FindCustomVariantType(V.VarType()); }

}  // namespace

// Converts to the widest signed integer. Dest serves the error messages only: a result too large
// for a narrower Dest is returned as it is, and VarAsType compares it with IntRange afterwards.
Int64 ToInt64(const Variant& V, TVarType Dest) {
  TVarType t = V.VarType();
  // The small integer types are kept widened to 64 bits, so one read serves them all.
  if (IsIntType(t)) return V.RawInt64();
  switch (t) {
    case varEmpty:
      return 0;
    case varBoolean:
      return V.RawInt64() ? -1 : 0;
    case varUInt64:
      // Compared as unsigned before the cast, since the cast would turn the upper half into
      // negative numbers.
      if (V.RawUInt64() > UInt64(std::numeric_limits<Int64>::max())) VarOverflowError(t, Dest);
      return Int64(V.RawUInt64());
    case varSingle:
    case varDouble:
    case varDate:
      return RoundDouble(t == varSingle ? double(V.RawSingle()) : V.RawDouble(), t, Dest);
    case varCurrency:
      return Round(Currency::FromRaw(V.RawInt64()));
    default:
      break;
  }
  if (IsStrType(t)) {
    const String& s = V.RawString();
    Int64 i;
    // Whole numbers are parsed directly because a double would round digits beyond 2^53. Only text
    // that is no integer, such as "2.7", takes the way over double and is rounded, here to 3.
    if (TryStrToInt64(s, i)) return i;
    double d;
    if (StrToNumber(s, d)) return RoundDouble(d, t, Dest);
    VarCastError(t, Dest);
  }
  // Lets the custom type produce a varInt64 and converts that. CastTo must return a standard type,
  // as another custom value would come straight back here.
  if (const TCustomVariantType* h = CustomOf(V)) return ToInt64(h->CastTo(V, varInt64), Dest);
  // Null, arrays, interfaces and error codes end up here, as they have no numeric value.
  VarCastError(t, Dest);
}

// Handles what exceeds the signed range itself and leaves the rest to ToInt64.
UInt64 ToUInt64(const Variant& V, TVarType Dest) {
  TVarType t = V.VarType();
  if (t == varUInt64) return V.RawUInt64();
  if (t == varSingle || t == varDouble || t == varDate) {
    double d = t == varSingle ? double(V.RawSingle()) : V.RawDouble();
    // Covers 2^63 up to but excluding 2^64, where ToInt64 would report an overflow. Smaller
    // values, infinities and NaN fall through to it.
    if (std::isfinite(d) && d >= 9223372036854775808.0 && d < 18446744073709551616.0) {
      long double r = std::nearbyint(static_cast<long double>(d));
      return static_cast<UInt64>(r);
    }
  }
  // The unsigned parse comes first so that 18446744073709551615 is accepted. Text it cannot read,
  // such as a number with a fraction, falls through to ToInt64.
  if (IsStrType(t)) {
    UInt64 u;
    if (TryStrToUInt64(V.RawString().trimmed(), u)) return u;
  }
  Int64 i = ToInt64(V, Dest);
  if (i < 0) VarOverflowError(t, Dest);
  return UInt64(i);
}

// Dates give their day number, with the time of day as the fraction. Integers beyond 2^53 are
// rounded to the nearest double. As in ToInt64, Dest only names the target in errors.
double ToDouble(const Variant& V, TVarType Dest) {
  TVarType t = V.VarType();
  if (IsIntType(t)) return double(V.RawInt64());
  switch (t) {
    case varEmpty:
      return 0;
    case varBoolean:
      return V.RawInt64() ? -1 : 0;
    case varUInt64:
      return double(V.RawUInt64());
    case varSingle:
      return V.RawSingle();
    case varDouble:
    case varDate:
      return V.RawDouble();
    case varCurrency:
      return Currency::FromRaw(V.RawInt64()).ToDouble();
    default:
      break;
  }
  if (IsStrType(t)) {
    double d;
    if (StrToNumber(V.RawString(), d)) return d;
    VarCastError(t, Dest);
  }
  if (const TCustomVariantType* h = CustomOf(V)) return ToDouble(h->CastTo(V, varDouble), Dest);
  VarCastError(t, Dest);
}

Currency ToCurrency(const Variant& V, TVarType Dest) {
  TVarType t = V.VarType();
  if (t == varCurrency) return Currency::FromRaw(V.RawInt64());
  // Whole numbers are scaled in integer arithmetic, so no digits are lost in a double.
  if (IsIntType(t) || t == varBoolean || t == varUInt64 || t == varEmpty) {
    Int64 i = ToInt64(V, Dest);
    // The limit keeps the multiplication below inside Int64: 922337203685477 * 10000 =
    // 9223372036854770000, just under the maximum of 9223372036854775807.
    if (i > 922337203685477LL || i < -922337203685477LL) VarOverflowError(t, Dest);
    return Currency::FromRaw(i * 10000);
  }
  if (IsStrType(t)) {
    Currency c;
    if (TryStrToCurr(V.RawString(), c)) return c;
  }
  if (const TCustomVariantType* h = CustomOf(V)) return ToCurrency(h->CastTo(V, varCurrency), Dest);
  double d = ToDouble(V, Dest);
  Currency c;
  if (!CurrencyFromDouble(d, c)) VarOverflowError(t, Dest);
  return c;
}

// Any non-zero number is true. Text is left to TryStrToBool, and text it rejects raises a cast
// error.
bool ToBool(const Variant& V, TVarType Dest) {
  TVarType t = V.VarType();
  if (IsIntType(t) || t == varBoolean) return V.RawInt64() != 0;
  switch (t) {
    case varEmpty:
      return false;
    case varUInt64:
      return V.RawUInt64() != 0;
    case varSingle:
      return V.RawSingle() != 0;
    case varDouble:
    case varDate:
      return V.RawDouble() != 0;
    case varCurrency:
      return V.RawInt64() != 0;
    default:
      break;
  }
  if (IsStrType(t)) {
    bool b;
    if (TryStrToBool(V.RawString(), b)) return b;
    VarCastError(t, Dest);
  }
  if (const TCustomVariantType* h = CustomOf(V)) return ToBool(h->CastTo(V, varBoolean), Dest);
  VarCastError(t, Dest);
}

// Text must parse as a date or time; other standard types are taken as a day number, so Integer 1
// is 1899-12-31. The range check applies to both ways, while a custom value is checked on the
// inner call.
double ToDate(const Variant& V, TVarType Dest) {
  TVarType t = V.VarType();
  double d;
  if (IsStrType(t)) {
    TDateTime dt;
    if (!TryStrToDateTime(V.RawString(), dt)) VarCastError(t, Dest);
    d = dt.Val;
  } else if (const TCustomVariantType* h = CustomOf(V)) {
    return ToDate(h->CastTo(V, varDate), Dest);
  } else {
    d = ToDouble(V, Dest);
  }
  // The date range the runtime can encode: 0001-01-01 .. 9999-12-31 23:59:59.999.
  if (!std::isfinite(d) || d < double(MinDateTimeDays) || d >= double(MaxDateTimeDays) + 1) VarOverflowError(t, Dest);
  return d;
}

// Empty gives an empty string, but Null raises here; VarToStr is the variant that tolerates it.
String ToStr(const Variant& V, TVarType Dest) {
  TVarType t = V.VarType();
  if (IsStrType(t)) return V.RawString();
  if (IsIntType(t)) return IntToStr(V.RawInt64());
  switch (t) {
    case varEmpty:
      return String();
    case varBoolean:
      return BoolToStr(V.RawInt64() != 0, true);
    case varUInt64:
      return UIntToStr(V.RawUInt64());
    case varSingle:
      // Seven significant digits: the single's own precision, not the noise of its double form.
      return FloatToStrF(V.RawSingle(), ffGeneral, 7, 0);
    case varDouble:
      return FloatToStr(V.RawDouble());
    case varCurrency:
      return CurrToStr(Currency::FromRaw(V.RawInt64()));
    case varDate:
      return DateTimeToStr(TDateTime(V.RawDouble()));
    default:
      break;
  }
  // Reads the string field directly, so CastTo must really return a string type when asked for
  // varUString.
  if (const TCustomVariantType* h = CustomOf(V)) return h->CastTo(V, varUString).RawString();
  VarCastError(t, Dest);
}

}  // namespace variants_detail

// ---- VarAsType ------------------------------------------------------------------------------------------

namespace {

// Converts element by element into a new array of the same shape. The caller has checked that V is
// an array and that no by-reference flag is set.
Variant CastArray(const Variant& V, TVarType AVarType) {
  const TVarArrayData* src = TVarArrayAccess::Data(V);
  TVarType elem = AVarType & varTypeMask;
  // Nothing to convert, so the copy can share the storage of V.
  if (elem == src->ElemType) return V;
  // The empty range 0..-1 creates storage of the right element type without elements. The real
  // bounds are copied next, and the loops below must then add exactly Count() elements so that
  // bounds and storage agree.
  Variant result = VarArrayCreate({0, -1}, elem);
  TVarArrayData* dst = TVarArrayAccess::MutableData(result);
  dst->Bounds = src->Bounds;
  size_t n = src->Count();
  // Byte arrays keep their data in Bytes, the others in Items; this hides the difference from the
  // loops.
  auto get = [&](size_t i) {
    return src->ElemType == varByte ? Variant(static_cast<unsigned char>(src->Bytes[qsizetype(i)])) : src->Items[i];
  };
  try {
    if (elem == varByte) {
      dst->Bytes.resize(qsizetype(n));
      for (size_t i = 0; i < n; ++i) dst->Bytes[qsizetype(i)] = char(VarAsType(get(i), varByte).RawInt64());
    } else {
      dst->Items.reserve(n);
      // A Variant array takes the elements as they are, Null included. For another element type a
      // Null element fails the whole cast.
      for (size_t i = 0; i < n; ++i) dst->Items.push_back(elem == varVariant ? get(i) : VarAsType(get(i), elem));
    }
  } catch (const EVariantError&) {
    // Replaces the element's own error by one that names the two array types; the half-filled
    // result is discarded.
    VarCastError(V.VarType(), AVarType);
  }
  return result;
}

}  // namespace

// Entry point for conversions, which the As... accessors use too. The order of the tests matters:
// identical types, the targets Empty, Null and Variant, then Null sources, arrays and custom types
// are settled first, so the code after them deals with plain scalars, strings and interfaces.
Variant VarAsType(const Variant& V, TVarType AVarType) {
  TVarType src = V.VarType();
  if (AVarType == src) return V;
  if (AVarType == varEmpty) return Variant();
  if (AVarType == varNull) return Variant::Null();
  if (AVarType == varVariant) return V;
  // Comes after the three targets a Null may still convert to; any other one raises.
  if (src == varNull) VarCastError(src, AVarType);
  if (AVarType & varArray) {
    if (!V.IsArray() || (AVarType & varByRef)) VarCastError(src, AVarType);
    return CastArray(V, AVarType);
  }
  if (V.IsArray()) VarCastError(src, AVarType);
  // The target type is asked before the source type, so a cast between two custom types is done by
  // the target's Cast.
  if (const TCustomVariantType* h = FindCustomVariantType(AVarType)) return h->Cast(V);
  if (const TCustomVariantType* h = FindCustomVariantType(src)) {
    // Custom types are asked for varUString whichever string type is wanted; FromString then sets
    // the requested code.
    if (IsStrType(AVarType)) return Variant::FromString(h->CastTo(V, varUString).RawString(), AVarType);
    return h->CastTo(V, AVarType);
  }
  if (IsStrType(AVarType)) {
    if (IsStrType(src)) return Variant::FromString(V.RawString(), AVarType);
    return Variant::FromString(ToStr(V, AVarType), AVarType);
  }
  Int64 lo, hi;
  // ToInt64 ignores the width of the target, so the limits are applied here: 300 to varByte
  // arrives as 300, exceeds 255 and raises an overflow.
  if (IntRange(AVarType, lo, hi)) {
    Int64 i = ToInt64(V, AVarType);
    if (i < lo || i > hi) VarOverflowError(src, AVarType);
    return MakeInt(AVarType, i);
  }
  switch (AVarType) {
    case varUInt64:
      return Variant(static_cast<unsigned long long>(ToUInt64(V, AVarType)));
    case varSingle: {
      double d = ToDouble(V, AVarType);
      // Infinity and NaN exist in single precision and pass; a finite value beyond the largest
      // float would become infinite and is refused.
      if (std::isfinite(d) && std::fabs(d) > double(std::numeric_limits<float>::max())) VarOverflowError(src, AVarType);
      return Variant(static_cast<float>(d));
    }
    case varDouble:
      return Variant(ToDouble(V, AVarType));
    case varCurrency:
      return Variant(ToCurrency(V, AVarType));
    case varDate:
      return Variant(TDateTime(ToDate(V, AVarType)));
    case varBoolean:
      return Variant(ToBool(V, AVarType));
    case varUnknown:
    case varDispatch:
      // Empty becomes a nil interface.
      if (src == varEmpty) return Variant::CreateInterface(nullptr, typeid(void), AVarType == varDispatch);
      if (IsIntfType(src)) {
        const TVarInterfaceData* d = TVarArrayAccess::Intf(V);
        // Wraps the same object again with its original type, so InterfaceRef still recognises it;
        // only the code changes between varUnknown and varDispatch.
        return Variant::CreateInterface(d ? d->Ref : nullptr, d ? *d->Type : typeid(void), AVarType == varDispatch);
      }
      VarCastError(src, AVarType);
    case varError:
      VarCastError(src, AVarType);
    default:
      throw EVariantBadVarTypeError("Invalid variant type");
  }
}

// The conversion finishes before the assignment, so Dest and Source may be the same variable, and
// Dest keeps its value if the cast raises.
void VarCast(Variant& Dest, const Variant& Source, TVarType AVarType) { Dest = VarAsType(Source, AVarType); }

Variant VarAsError(Integer AResult) { return Variant::FromError(AResult); }

// ---- conversions to text and dates ---------------------------------------------------------------------

String VarToStr(const Variant& V) { return V.IsNull() ? String() : V.AsString(); }
// The default stands in for Null only; an Empty variant yields an empty string.
String VarToStrDef(const Variant& V, const String& ADefault) { return V.IsNull() ? ADefault : V.AsString(); }
String VarToWideStr(const Variant& V) { return VarToStr(V); }
String VarToWideStrDef(const Variant& V, const String& ADefault) { return VarToStrDef(V, ADefault); }
TDateTime VarToDateTime(const Variant& V) { return V.AsDateTime(); }
Variant VarFromDateTime(TDateTime DateTime) { return Variant(DateTime); }

// ---- Qt interop -------------------------------------------------------------------------------------------

namespace {

// Day zero of the date numbering used by varDate.
const QDate& BaseDate() {
  static const QDate base(1899, 12, 30);
  return base;
}

QDateTime DateTimeToQt(double D) {
  // The platform's form: the whole part counts days, the fraction (by magnitude) is the time of day.
  double days = std::trunc(D);
  // -1.25 splits into day -1 and a quarter day, which is 1899-12-29 at 06:00, not 18:00 of the day
  // before.
  Int64 ms = std::llround(std::fabs(D - days) * MSecsPerDay);
  // Rounding can reach a full day, which is no valid time: 1.9999999999 gives 86400000 ms and has
  // to become day 2 at midnight. Negative values step away from zero in the same way.
  if (ms >= MSecsPerDay) {
    ms -= MSecsPerDay;
    days += D < 0 ? -1 : 1;
  }
  return QDateTime(BaseDate().addDays(Int64(days)), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

// An invalid date counts as day zero and an invalid time as midnight, which lets FromQVariant pass
// a QDate or a QTime alone.
double QtToDateTime(const QDate& Date, const QTime& Time) {
  double date = Date.isValid() ? double(BaseDate().daysTo(Date)) : 0;
  double time = Time.isValid() ? double(Time.msecsSinceStartOfDay()) / MSecsPerDay : 0;
  return ComposeDateTime(TDateTime(date), TDateTime(time)).Val;
}

}  // namespace

// Maps the value to the nearest Qt type. The way back through FromQVariant does not always restore
// the type: Currency returns as a Double and an error code as an Integer.
QVariant Variant::ToQVariant() const {
  TVarType t = FType;
  switch (t) {
    case varEmpty:
      return QVariant();
    case varNull:
      // A valid QVariant holding nullptr keeps Null apart from Empty, which becomes an invalid
      // QVariant; FromQVariant reverses both.
      return QVariant::fromValue(nullptr);
    case varBoolean:
      return QVariant(FData.VInt64 != 0);
    case varShortInt:
    case varSmallint:
    case varInteger:
    case varError:
      return QVariant(int(FData.VInt64));
    case varByte:
    case varWord:
    case varLongWord:
      return QVariant(uint(FData.VInt64));
    case varInt64:
      return QVariant(qlonglong(FData.VInt64));
    case varUInt64:
      return QVariant(qulonglong(FData.VUInt64));
    case varSingle:
      return QVariant(FData.VSingle);
    case varDouble:
      return QVariant(FData.VDouble);
    case varCurrency:
      return QVariant(Currency::FromRaw(FData.VInt64).ToDouble());
    case varDate:
      return QVariant(DateTimeToQt(FData.VDouble));
    default:
      break;
  }
  if (IsStrType(t)) return QVariant(FData.VStr);
  // Bytes go over as one QByteArray, other arrays as a flat list in storage order. Bounds and
  // dimensions are not carried along.
  if (const TVarArrayData* a = TVarArrayAccess::Data(*this)) {
    if (a->ElemType == varByte) return QVariant(a->Bytes);
    QVariantList list;
    list.reserve(qsizetype(a->Items.size()));
    for (const Variant& e : a->Items) list.append(e.ToQVariant());
    return list;
  }
  if (const TCustomVariantType* h = FindCustomVariantType(t)) {
    // A numeric custom type becomes a double, so digits beyond double precision are lost.
    if (h->IsNumeric()) return QVariant(h->CastTo(*this, varDouble).RawDouble());
    // Whether a custom type can be a date is found out by trying; if that raises, its text is
    // used.
    try {
      return QVariant(DateTimeToQt(h->CastTo(*this, varDate).RawDouble()));
    } catch (const Exception&) {
      return QVariant(h->CastTo(*this, varUString).RawString());
    }
  }
  return QVariant();  // interfaces have no Qt form
}

// Counterpart of ToQVariant. Types without a case of their own are taken as text where Qt can
// convert them, and raise otherwise.
Variant Variant::FromQVariant(const QVariant& V) {
  if (!V.isValid()) return Variant();
  switch (V.typeId()) {
    case QMetaType::Nullptr:
      return Null();
    case QMetaType::Bool:
      return Variant(V.toBool());
    case QMetaType::SChar:
    case QMetaType::Char:
      return Variant(static_cast<signed char>(V.toInt()));
    case QMetaType::UChar:
      return Variant(static_cast<unsigned char>(V.toUInt()));
    case QMetaType::Short:
      return Variant(static_cast<short>(V.toInt()));
    case QMetaType::UShort:
      return Variant(static_cast<unsigned short>(V.toUInt()));
    case QMetaType::Int:
      return Variant(V.toInt());
    case QMetaType::UInt:
      return Variant(V.toUInt());
    case QMetaType::Long:
    case QMetaType::LongLong:
      return Variant(static_cast<long>(V.toLongLong()));
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return Variant(static_cast<unsigned long long>(V.toULongLong()));
    case QMetaType::Float:
      return Variant(V.toFloat());
    case QMetaType::Double:
      return Variant(V.toDouble());
    case QMetaType::QString:
      return Variant(V.toString());
    case QMetaType::QChar:
      return Variant(V.toChar());
    case QMetaType::QByteArray:
      return VarArrayFromBytes(V.toByteArray());
    case QMetaType::QDate:
      return Variant(TDateTime(QtToDateTime(V.toDate(), QTime())));
    case QMetaType::QTime:
      return Variant(TDateTime(QtToDateTime(QDate(), V.toTime())));
    case QMetaType::QDateTime: {
      QDateTime dt = V.toDateTime();
      // Takes the date and time as the QDateTime shows them; its time zone is dropped.
      return Variant(TDateTime(QtToDateTime(dt.date(), dt.time())));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
      std::vector<Variant> items;
      // Converts recursively, so nested lists become arrays inside the array, and one unsupported
      // element fails the whole list.
      for (const QVariant& e : V.toList()) items.push_back(FromQVariant(e));
      return VarArrayOf(items);
    }
    default:
      break;
  }
  if (V.canConvert<QString>()) return Variant(V.toString());
  throw EVariantTypeCastError(QStringLiteral("Could not convert variant of type (%1) into type (Variant)")
                                  .arg(QString::fromLatin1(V.typeName())));
}

// ---- hashing ------------------------------------------------------------------------------------------------

size_t qHash(const Variant& V, size_t Seed) {
  // Values that compare equal have to hash equal, so the branches group types by how they are
  // compared, not by their code.
  TVarType t = V.VarType();
  switch (t) {
    case varEmpty:
      return Seed ^ 0x9e3779b9u;
    case varNull:
      return Seed ^ 0x7f4a7c15u;
    default:
      break;
  }
  // All string types hash by their text alone. The text "1" is not hashed as the number 1.
  if (IsStrType(t)) return ::qHash(V.RawString(), Seed);
  // Interfaces hash by the identity of the object, not by its content.
  if (IsIntfType(t)) return ::qHash(V.InterfacePointer(), Seed);
  if (const TVarArrayData* a = TVarArrayAccess::Data(V)) {
    if (a->ElemType == varByte) return ::qHash(a->Bytes, Seed);
    size_t h = Seed;
    // The hash so far seeds the next element, so the order of the elements counts: 1, 2 and 2, 1
    // normally differ. Bounds do not take part.
    for (const Variant& e : a->Items) h = qHash(e, h * 31 + 7);
    return h;
  }
  if (const TCustomVariantType* h = FindCustomVariantType(t)) return h->Hash(V, Seed);
  if (t == varError) return ::qHash(V.RawInt64(), Seed);
  if (t == varUInt64 && V.RawUInt64() > UInt64(std::numeric_limits<Int64>::max()))
    return ::qHash(double(V.RawUInt64()), Seed);
  // Every number (and date) hashes by its value so that 1, 1.0 and Currency 1 agree.
  double d = variants_detail::ToDouble(V, varDouble);
  if (d == 0) d = 0;  // -0.0 equals 0.0
  // Large integers that round to the same double share a hash; that is an ordinary collision and
  // does not make them equal.
  return ::qHash(d, Seed);
}
