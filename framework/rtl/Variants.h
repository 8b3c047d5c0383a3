// Variant: the runtime's dynamically typed value (Unassigned, Null, integers, floats, currency, dates,
// strings, booleans, arrays, interfaces and registered custom types such as FMTBcd and SQL timestamps),
// with the platform's conversion, arithmetic and comparison rules.
//
// Scalars live inline (no heap); strings share their QString buffer; arrays copy on write so that a
// copy of a Variant never sees later changes to the original. Conversions of text to numbers and dates
// go through the global FormatSettings (decimal separator ",").
//
// Interfaces: a varUnknown/varDispatch Variant keeps an opaque shared reference tagged with the static
// type it was stored as (VarFromInterface<T> / VarToInterface<T>). An intrusively counted interface can
// be stored through a shared_ptr whose deleter releases it:
//   std::shared_ptr<IInterface>(p, [](IInterface* q) { q->_Release(); })  after p->_AddRef().
#pragma once

#include <QVariant>
#include <initializer_list>
#include <memory>
#include <typeinfo>
#include <vector>

#include "framework/rtl/System.h"

using TVarType = Word;

// ---- type codes -----------------------------------------------------------------------------------
constexpr TVarType varEmpty = 0x0000;
constexpr TVarType varNull = 0x0001;
constexpr TVarType varSmallint = 0x0002;
constexpr TVarType varInteger = 0x0003;
constexpr TVarType varSingle = 0x0004;
constexpr TVarType varDouble = 0x0005;
constexpr TVarType varCurrency = 0x0006;
constexpr TVarType varDate = 0x0007;
constexpr TVarType varOleStr = 0x0008;
constexpr TVarType varDispatch = 0x0009;
constexpr TVarType varError = 0x000A;
constexpr TVarType varBoolean = 0x000B;
constexpr TVarType varVariant = 0x000C;
constexpr TVarType varUnknown = 0x000D;
constexpr TVarType varShortInt = 0x0010;
constexpr TVarType varByte = 0x0011;
constexpr TVarType varWord = 0x0012;
constexpr TVarType varLongWord = 0x0013;
constexpr TVarType varInt64 = 0x0014;
constexpr TVarType varUInt64 = 0x0015;
constexpr TVarType varStrArg = 0x0048;
constexpr TVarType varString = 0x0100;  // 8-bit text; held as String here, only the code differs
constexpr TVarType varAny = 0x0101;
constexpr TVarType varUString = 0x0102;
constexpr TVarType varTypeMask = 0x0FFF;
constexpr TVarType varArray = 0x2000;
constexpr TVarType varByRef = 0x4000;
// First code given to custom variant types.
constexpr TVarType CFirstUserType = 0x010F;

// ---- errors ---------------------------------------------------------------------------------------
DECLARE_EXCEPTION(EVariantInvalidArgError, EVariantError)
DECLARE_EXCEPTION(EVariantBadVarTypeError, EVariantError)
DECLARE_EXCEPTION(EVariantNotAnArrayError, EVariantError)
DECLARE_EXCEPTION(EVariantArrayCreateError, EVariantError)

// ---- relationships and operators ------------------------------------------------------------------
enum TVariantRelationship { vrEqual = 0, vrLessThan = 1, vrGreaterThan = 2, vrNotEqual = 3 };

enum TVarOp {
  opAdd,
  opSubtract,
  opMultiply,
  opDivide,
  opIntDivide,
  opModulus,
  opShiftLeft,
  opShiftRight,
  opAnd,
  opOr,
  opXor,
  opCompare,
  opNegate,
  opNot
};

class Variant;
class TCustomVariantType;
class AnsiString;

// Heap payload of arrays, interfaces and custom types.
class TVarRefData {
 public:
  virtual ~TVarRefData() = default;
};

// Payload of a custom type's value. Immutable once stored, so Variants may share it.
class TCustomVarData : public TVarRefData {};

class Variant {
 public:
  Variant() noexcept : FType(varEmpty) { FData.VInt64 = 0; }
  Variant(const Variant& V);
  Variant(Variant&& V) noexcept;
  Variant& operator=(const Variant& V);
  Variant& operator=(Variant&& V) noexcept;
  ~Variant() { Release(); }

  Variant(bool V) noexcept : FType(varBoolean) { FData.VInt64 = V ? 1 : 0; }
  Variant(signed char V) noexcept : FType(varShortInt) { FData.VInt64 = V; }
  Variant(unsigned char V) noexcept : FType(varByte) { FData.VInt64 = V; }
  Variant(short V) noexcept : FType(varSmallint) { FData.VInt64 = V; }
  Variant(unsigned short V) noexcept : FType(varWord) { FData.VInt64 = V; }
  Variant(int V) noexcept : FType(varInteger) { FData.VInt64 = V; }
  Variant(unsigned V) noexcept : FType(varLongWord) { FData.VInt64 = V; }
  Variant(long V) noexcept : FType(varInt64) { FData.VInt64 = V; }
  Variant(long long V) noexcept : FType(varInt64) { FData.VInt64 = V; }
  Variant(unsigned long V) noexcept : FType(varUInt64) { FData.VUInt64 = V; }
  Variant(unsigned long long V) noexcept : FType(varUInt64) { FData.VUInt64 = V; }
  Variant(float V) noexcept : FType(varSingle) { FData.VSingle = V; }
  Variant(double V) noexcept : FType(varDouble) { FData.VDouble = V; }
  Variant(long double V) noexcept : FType(varDouble) { FData.VDouble = static_cast<double>(V); }
  Variant(Currency V) noexcept : FType(varCurrency) { FData.VInt64 = V.Val; }
  Variant(TDateTime V) noexcept : FType(varDate) { FData.VDouble = V.Val; }
  Variant(const String& V);
  Variant(String&& V);
  Variant(const char* V);  // UTF-8
  Variant(char V);         // one Latin-1 character, as text
  Variant(QChar V);
  Variant(char16_t V) : Variant(QChar(V)) {}
  Variant(const AnsiString& V);   // varString
  Variant(const void*) = delete;  // no silent pointer-to-bool

  static Variant Unassigned() { return Variant(); }
  static Variant Null();
  // A text Variant with the given string type code (varUString, varOleStr or varString).
  static Variant FromString(const String& V, TVarType StrType);
  // varError holding a status code.
  static Variant FromError(Integer Code);

  TVarType VarType() const { return FType; }
  bool IsEmpty() const { return FType == varEmpty; }
  bool IsNull() const { return FType == varNull; }
  bool IsArray() const { return (FType & varArray) != 0; }
  void Clear();

  // Conversions with the platform's rules; failures raise EVariantTypeCastError (Null converts to
  // nothing but raises; Empty converts to 0, False and "").
  Integer AsInteger() const;
  Int64 AsInt64() const;
  UInt64 AsUInt64() const;
  double AsDouble() const;
  Currency AsCurrency() const;
  bool AsBoolean() const;
  String AsString() const;
  TDateTime AsDateTime() const;

  explicit operator bool() const { return AsBoolean(); }
  explicit operator Integer() const { return AsInteger(); }
  explicit operator Int64() const { return AsInt64(); }
  explicit operator double() const { return AsDouble(); }
  explicit operator Currency() const { return AsCurrency(); }
  explicit operator TDateTime() const { return AsDateTime(); }
  explicit operator String() const { return AsString(); }

  // Array elements (one-dimensional arrays); indexes are in the array's own bounds.
  Variant GetElement(Integer Index) const;
  void PutElement(Integer Index, const Variant& Value);
  class ElementRef {
   public:
    ElementRef& operator=(const Variant& Value) {
      FOwner.PutElement(FIndex, Value);
      return *this;
    }
    ElementRef& operator=(const ElementRef& Other) { return *this = Other.Value(); }
    operator Variant() const { return Value(); }
    Variant Value() const { return FOwner.GetElement(FIndex); }
    TVarType VarType() const { return Value().VarType(); }
    bool IsNull() const { return Value().IsNull(); }
    bool IsEmpty() const { return Value().IsEmpty(); }
    Integer AsInteger() const { return Value().AsInteger(); }
    Int64 AsInt64() const { return Value().AsInt64(); }
    double AsDouble() const { return Value().AsDouble(); }
    bool AsBoolean() const { return Value().AsBoolean(); }
    String AsString() const { return Value().AsString(); }
    Variant operator[](Integer Index) const { return Value().GetElement(Index); }

   private:
    friend class Variant;
    ElementRef(Variant& Owner, Integer Index) : FOwner(Owner), FIndex(Index) {}
    Variant& FOwner;
    Integer FIndex;
  };
  Variant operator[](Integer Index) const { return GetElement(Index); }
  ElementRef operator[](Integer Index) { return ElementRef(*this, Index); }

  // Qt interop for the Qt-based layers. Dates map to QDateTime, arrays to QVariantList, Empty to an
  // invalid QVariant and Null to a null std::nullptr_t QVariant.
  QVariant ToQVariant() const;
  static Variant FromQVariant(const QVariant& V);

  Variant& operator+=(const Variant& R);
  Variant& operator-=(const Variant& R);
  Variant& operator*=(const Variant& R);
  Variant& operator/=(const Variant& R);

  friend Variant operator+(const Variant& L, const Variant& R);
  friend Variant operator-(const Variant& L, const Variant& R);
  friend Variant operator*(const Variant& L, const Variant& R);
  friend Variant operator/(const Variant& L, const Variant& R);
  friend Variant operator%(const Variant& L, const Variant& R);  // mod
  friend Variant operator&(const Variant& L, const Variant& R);  // and
  friend Variant operator|(const Variant& L, const Variant& R);  // or
  friend Variant operator^(const Variant& L, const Variant& R);  // xor
  friend Variant operator-(const Variant& V);
  friend Variant operator~(const Variant& V);  // not

  // Null equals only Null; Null orders before every other value. Strings against numbers compare
  // numerically (the text is converted); arrays do not compare (EVariantInvalidOpError).
  friend bool operator==(const Variant& L, const Variant& R);
  friend bool operator!=(const Variant& L, const Variant& R);
  friend bool operator<(const Variant& L, const Variant& R);
  friend bool operator>(const Variant& L, const Variant& R);
  friend bool operator<=(const Variant& L, const Variant& R);
  friend bool operator>=(const Variant& L, const Variant& R);

  // ---- low-level access for the runtime's own units -------------------------------------------
  // Raw scalar storage: integers (and booleans as 0/1) sign- or zero-extended, Currency as its
  // scaled integer.
  Int64 RawInt64() const { return FData.VInt64; }
  UInt64 RawUInt64() const { return FData.VUInt64; }
  double RawDouble() const { return FData.VDouble; }
  float RawSingle() const { return FData.VSingle; }
  const String& RawString() const { return FData.VStr; }  // only for string types
  const TCustomVarData* CustomData() const;               // only for custom types
  static Variant CreateCustom(TVarType CustomType, std::shared_ptr<const TCustomVarData> Data);
  static Variant CreateInterface(std::shared_ptr<void> Ref, const std::type_info& Type, bool Dispatch);
  // The interface reference when the Variant holds one stored as Type; nullptr otherwise.
  std::shared_ptr<void> InterfaceRef(const std::type_info& Type) const;
  // Any interface reference held (nullptr for a nil interface or another type of Variant).
  const void* InterfacePointer() const;

 private:
  friend class TVarArrayAccess;
  enum class TKind { Scalar, Str, Ref };
  static TKind KindOf(TVarType T);
  void Release() noexcept;
  void CopyFrom(const Variant& V);
  void MoveFrom(Variant& V) noexcept;

  TVarType FType;
  union Data {
    Int64 VInt64;
    UInt64 VUInt64;
    double VDouble;
    float VSingle;
    String VStr;
    std::shared_ptr<TVarRefData> VRef;
    Data() : VInt64(0) {}
    ~Data() {}
  } FData;
};

inline Variant Unassigned() { return Variant(); }
inline Variant Null() { return Variant::Null(); }

// ---- type queries -----------------------------------------------------------------------------------
inline TVarType VarType(const Variant& V) { return V.VarType(); }
bool VarIsType(const Variant& V, TVarType AVarType);
bool VarIsType(const Variant& V, std::initializer_list<TVarType> AVarTypes);
inline bool VarIsEmpty(const Variant& V) { return V.IsEmpty(); }
inline bool VarIsNull(const Variant& V) { return V.IsNull(); }
// Empty, a nil interface, or a custom value that counts as clear.
bool VarIsClear(const Variant& V);
bool VarIsOrdinal(const Variant& V);  // integer types and Boolean
bool VarIsFloat(const Variant& V);    // Single, Double, Currency and float-like custom types
bool VarIsNumeric(const Variant& V);  // ordinal or float
bool VarIsStr(const Variant& V);      // varString, varUString, varOleStr
bool VarIsArray(const Variant& V);
bool VarIsCustom(const Variant& V);
bool VarTypeIsOrdinal(TVarType AVarType);
bool VarTypeIsFloat(TVarType AVarType);
bool VarTypeIsNumeric(TVarType AVarType);
bool VarTypeIsStr(TVarType AVarType);
// The platform's type name: "Integer", "UnicodeString", "Array Variant", "FMTBcdVariantType" ...
String VarTypeAsText(TVarType AVarType);
void VarClear(Variant& V);

// ---- conversions ------------------------------------------------------------------------------------
String VarToStr(const Variant& V);  // Null gives ""
String VarToStrDef(const Variant& V, const String& ADefault);
String VarToWideStr(const Variant& V);
String VarToWideStrDef(const Variant& V, const String& ADefault);
TDateTime VarToDateTime(const Variant& V);
Variant VarFromDateTime(TDateTime DateTime);
// Converts to AVarType (a standard type, a custom type code, or varArray | element type for arrays).
// Raises EVariantTypeCastError "Could not convert variant of type (%s) into type (%s)" or
// EVariantOverflowError when the value does not fit.
Variant VarAsType(const Variant& V, TVarType AVarType);
void VarCast(Variant& Dest, const Variant& Source, TVarType AVarType);
Variant VarAsError(Integer AResult);

// ---- comparison -------------------------------------------------------------------------------------
// Empty and Null equal only themselves (vrNotEqual against any other value); otherwise ordering by the
// comparison operators.
TVariantRelationship VarCompareValue(const Variant& A, const Variant& B);
// Empty equals only Empty, Null only Null, otherwise the equality operator.
bool VarSameValue(const Variant& A, const Variant& B);
// Both hold the same interface reference.
bool VarIsSame(const Variant& A, const Variant& B);
// Hash consistent with equality within one kind of value (all numbers and dates hash by their numeric
// value; strings by their text).
size_t qHash(const Variant& V, size_t Seed = 0);

// ---- arithmetic helpers -----------------------------------------------------------------------------
Variant VarDiv(const Variant& L, const Variant& R);  // integer division (div)
Variant VarMod(const Variant& L, const Variant& R);
Variant VarAnd(const Variant& L, const Variant& R);
Variant VarOr(const Variant& L, const Variant& R);
Variant VarXor(const Variant& L, const Variant& R);
Variant VarShl(const Variant& L, const Variant& R);
Variant VarShr(const Variant& L, const Variant& R);
Variant VarNot(const Variant& V);
Variant VarNeg(const Variant& V);
Variant VarBinaryOp(const Variant& L, const Variant& R, TVarOp Op);

// ---- arrays -----------------------------------------------------------------------------------------
// Bounds are pairs (low, high) per dimension: VarArrayCreate({1, 3}, varInteger) has elements 1..3.
Variant VarArrayCreate(std::initializer_list<Integer> Bounds, TVarType AVarType);
Variant VarArrayCreate(const std::vector<Integer>& Bounds, TVarType AVarType);
// A varVariant array with bounds 0..n-1.
Variant VarArrayOf(std::initializer_list<Variant> Values);
Variant VarArrayOf(const std::vector<Variant>& Values);
Integer VarArrayDimCount(const Variant& A);  // 0 for a non-array
Integer VarArrayLowBound(const Variant& A, Integer Dim);
Integer VarArrayHighBound(const Variant& A, Integer Dim);
TVarType VarArrayElementsType(const Variant& A);
// Changes the high bound of the last dimension; new elements take the element type's empty value.
void VarArrayRedim(Variant& A, Integer HighBound);
Variant VarArrayGet(const Variant& A, std::initializer_list<Integer> Indices);
Variant VarArrayGet(const Variant& A, const std::vector<Integer>& Indices);
void VarArrayPut(Variant& A, const Variant& Value, std::initializer_list<Integer> Indices);
void VarArrayPut(Variant& A, const Variant& Value, const std::vector<Integer>& Indices);
// Direct access to the element storage: the bytes of a varByte array, the Variant elements of any
// other array. Redim raises while the array is locked.
void* VarArrayLock(Variant& A);
void VarArrayUnlock(Variant& A);
// Byte arrays (varArray | varByte, bounds 0..n-1), the form of binary field values.
Variant VarArrayFromBytes(const QByteArray& Bytes);
QByteArray VarArrayToBytes(const Variant& A);

// ---- interfaces -------------------------------------------------------------------------------------
template <class T>
Variant VarFromInterface(std::shared_ptr<T> Ref, bool Dispatch = false) {
  return Variant::CreateInterface(std::shared_ptr<void>(Ref), typeid(T), Dispatch);
}
template <class T>
std::shared_ptr<T> VarToInterface(const Variant& V) {
  std::shared_ptr<void> Ref = V.InterfaceRef(typeid(T));
  return std::shared_ptr<T>(Ref, static_cast<T*>(Ref.get()));
}

// ---- custom variant types ---------------------------------------------------------------------------
// A registered custom type: handles conversions, operators and comparison for its values. An instance
// registers itself under its code on construction and must outlive every Variant of its type.
class TCustomVariantType {
 public:
  TCustomVariantType(TVarType AVarType, const char* AName);
  virtual ~TCustomVariantType();
  TCustomVariantType(const TCustomVariantType&) = delete;
  TCustomVariantType& operator=(const TCustomVariantType&) = delete;

  TVarType VarType() const { return FVarType; }
  String Name() const;

  // Source (a standard type or another custom type; never Null) converted into this type.
  virtual Variant Cast(const Variant& Source) const = 0;
  // Source (of this type) converted into the standard type AVarType.
  virtual Variant CastTo(const Variant& Source, TVarType AVarType) const = 0;
  // Left Op Right where at least one operand is of this type and neither is Null.
  virtual Variant BinaryOp(const Variant& Left, const Variant& Right, TVarOp Op) const;
  virtual Variant UnaryOp(const Variant& V, TVarOp Op) const;
  // Left against Right where at least one operand is of this type and neither is Null.
  virtual TVariantRelationship Compare(const Variant& Left, const Variant& Right) const;
  virtual bool IsClear(const Variant& V) const;
  virtual bool IsNumeric() const { return false; }
  virtual bool IsFloat() const { return false; }
  // Numeric types should hash like the equal Double so that hashing agrees with equality.
  virtual size_t Hash(const Variant& V, size_t Seed) const;

 private:
  TVarType FVarType;
  const char* FName;
};

const TCustomVariantType* FindCustomVariantType(TVarType AVarType);

// Raise the platform's conversion errors (for custom types and helpers).
[[noreturn]] void VarCastError(TVarType SourceType, TVarType DestType);
[[noreturn]] void VarOverflowError(TVarType SourceType, TVarType DestType);
[[noreturn]] void VarInvalidOp();
