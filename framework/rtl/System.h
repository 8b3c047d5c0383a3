// Core types of the framework runtime: strings, integer types, TDateTime, Currency, TObject with its
// metaclass, and the root exception class. Everything in the project includes this header.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>

// ---- strings -------------------------------------------------------------------------------------
using String = QString;
using UnicodeString = QString;
using WideString = QString;
using WideChar = QChar;
using Char = QChar;

// ---- integer and float types ---------------------------------------------------------------------
using Byte = std::uint8_t;
using ShortInt = std::int8_t;
using Word = std::uint16_t;
using SmallInt = std::int16_t;
using Integer = std::int32_t;
using Cardinal = std::uint32_t;
using LongInt = std::int32_t;
using LongWord = std::uint32_t;
using Int64 = std::int64_t;
using UInt64 = std::uint64_t;
using NativeInt = std::intptr_t;
using NativeUInt = std::uintptr_t;
using Single = float;
using Double = double;
using Extended = long double;
using Boolean = bool;
using Pointer = void*;

// COM-style result codes (interface queries, automation).
using HResult = std::int32_t;
using HRESULT = HResult;
inline constexpr HResult S_OK = 0;
inline constexpr HResult S_FALSE = 1;
inline constexpr HResult E_NOTIMPL = HResult(0x80004001u);
inline constexpr HResult E_NOINTERFACE = HResult(0x80004002u);
inline constexpr HResult E_FAIL = HResult(0x80004005u);
inline constexpr HResult E_UNEXPECTED = HResult(0x8000FFFFu);

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using HWND = void*;
using THandle = std::uintptr_t;

// ---- TDateTime: days since 1899-12-30, fraction = time of day ------------------------------------
struct TDateTime {
  double Val = 0.0;
  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double v) : Val(v) {}
  constexpr operator double() const { return Val; }
  TDateTime& operator+=(double d) { Val += d; return *this; }
  TDateTime& operator-=(double d) { Val -= d; return *this; }
};
inline TDateTime operator+(TDateTime a, double d) { return TDateTime(a.Val + d); }
inline TDateTime operator-(TDateTime a, double d) { return TDateTime(a.Val - d); }
inline double operator-(TDateTime a, TDateTime b) { return a.Val - b.Val; }

// ---- Currency: 64-bit integer scaled by 10,000 ---------------------------------------------------
struct Currency {
  Int64 Val = 0;  // value * 10000
  constexpr Currency() = default;
  static constexpr Currency FromRaw(Int64 raw) { Currency c; c.Val = raw; return c; }
  // Conversions from floating point round half to even, as the platform's FPU does.
  Currency(double d);
  Currency(int i) : Val(Int64(i) * 10000) {}
  Currency(Int64 i) : Val(i * 10000) {}
  double ToDouble() const { return double(Val) / 10000.0; }
  explicit operator double() const { return ToDouble(); }
  friend bool operator==(Currency a, Currency b) { return a.Val == b.Val; }
  friend auto operator<=>(Currency a, Currency b) { return a.Val <=> b.Val; }
  friend Currency operator+(Currency a, Currency b) { return FromRaw(a.Val + b.Val); }
  friend Currency operator-(Currency a, Currency b) { return FromRaw(a.Val - b.Val); }
  friend Currency operator-(Currency a) { return FromRaw(-a.Val); }
  friend Currency operator*(Currency a, Currency b);
  friend Currency operator/(Currency a, Currency b);
  Currency& operator+=(Currency b) { Val += b.Val; return *this; }
  Currency& operator-=(Currency b) { Val -= b.Val; return *this; }
};

// ---- TObject and metaclasses ---------------------------------------------------------------------
class TObject;
class TComponent;

// Run-time class information: name, parent class and a factory, so that classes can be created by
// name (the class registry) and asked for their ancestry.
class TMetaClass {
 public:
  using Factory = TObject* (*)(TComponent* AOwner);
  TMetaClass(const char* name, const TMetaClass* parent, Factory factory)
      : FName(name), FParent(parent), FFactory(factory) {}
  String ClassName() const { return QString::fromLatin1(FName); }
  const char* RawName() const { return FName; }
  const TMetaClass* ClassParent() const { return FParent; }
  bool InheritsFrom(const TMetaClass* AClass) const;
  bool CanCreate() const { return FFactory != nullptr; }
  // Creates an instance; components get AOwner, other classes ignore it. Raises when abstract.
  TObject* CreateInstance(TComponent* AOwner = nullptr) const;

 private:
  const char* FName;
  const TMetaClass* FParent;
  Factory FFactory;
};
using TClass = const TMetaClass*;

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;

  static TClass StaticClass();
  virtual TClass ClassType() const { return StaticClass(); }
  String ClassName() const { return ClassType()->ClassName(); }
  bool InheritsFrom(TClass AClass) const { return ClassType()->InheritsFrom(AClass); }
  // Message dispatch by message id; controls override it.
  virtual void Dispatch(void* Message);
  virtual void DefaultHandler(void* Message);
  // Runs once the most derived constructor has finished (objects made through a metaclass get it
  // automatically; see NewObject): forms and frames read their layouts here.
  virtual void AfterConstruction() {}
};

// new T(args...) followed by AfterConstruction (the object is freed when that raises).
template <class T, class... A>
T* NewObject(A&&... Args) {
  T* Obj = new T(static_cast<A&&>(Args)...);
  try {
    Obj->AfterConstruction();
  } catch (...) {
    delete Obj;
    throw;
  }
  return Obj;
}

namespace rtl_detail {
template <class C>
TObject* CreateOf(TComponent* AOwner) {
  if constexpr (std::is_abstract_v<C>) {
    return nullptr;
  } else if constexpr (std::is_constructible_v<C, TComponent*>) {
    return NewObject<C>(AOwner);
  } else if constexpr (std::is_default_constructible_v<C>) {
    (void)AOwner;
    return NewObject<C>();
  } else {
    return nullptr;
  }
}
template <class C>
constexpr TMetaClass::Factory FactoryOf() {
  if constexpr (std::is_abstract_v<C> ||
                !(std::is_constructible_v<C, TComponent*> || std::is_default_constructible_v<C>))
    return nullptr;
  else
    return &CreateOf<C>;
}
}  // namespace rtl_detail

// In the class body: DECLARE_CLASS(TFoo, TBar). In one .cpp: IMPLEMENT_CLASS(TFoo, TBar).
// Gives ClassName/ClassType/InheritsFrom and `inherited` as the base class alias.
#define DECLARE_CLASS(Cls, Base)            \
 public:                                    \
  using inherited = Base;                   \
  static TClass StaticClass();              \
  TClass ClassType() const override { return Cls::StaticClass(); }

// The class functions are marked hot, which gathers them in one stretch of the program: the start registers
// every class, and spread over the program beside each class's code these calls would bring most of its code
// pages into memory before the first window. ClassType and InheritsFrom call them all the time as well.
#define IMPLEMENT_CLASS(Cls, Base)                                                           \
  __attribute__((hot)) TClass Cls::StaticClass() {                                           \
    static const TMetaClass meta(#Cls, Base::StaticClass(), rtl_detail::FactoryOf<Cls>()); \
    return &meta;                                                                            \
  }

// ---- exceptions ------------------------------------------------------------------------------------
// Root of the framework's exceptions. Message is the user-visible text.
class Exception : public std::exception {
 public:
  Exception() = default;
  explicit Exception(const String& Msg) : FMessage(Msg) {}
  explicit Exception(const char* Msg) : FMessage(QString::fromUtf8(Msg)) {}
  ~Exception() override = default;
  const String& Message() const { return FMessage; }
  void SetMessage(const String& Msg) { FMessage = Msg; FWhat.clear(); }
  int HelpContext = 0;
  // The system's own words behind Message (a print server's answer, say): the error box keeps them under its
  // details part rather than in the sentence the user reads first.
  String Details;
  virtual const char* ClassName() const { return "Exception"; }
  const char* what() const noexcept override;

 private:
  String FMessage;
  mutable std::string FWhat;
};

// Declares an exception class with the platform's name deriving from Base.
#define DECLARE_EXCEPTION(Name, Base)                              \
  class Name : public Base {                                       \
   public:                                                         \
    using Base::Base;                                              \
    const char* ClassName() const override { return #Name; }       \
  };

DECLARE_EXCEPTION(EAbort, Exception)
DECLARE_EXCEPTION(EConvertError, Exception)
DECLARE_EXCEPTION(EAbstractError, Exception)
// Raised by a base-class operation that a descendant must supply: "Abstract Error: <class>.<operation>".
[[noreturn]] void AbstractErrorFor(const char* ClassName, const char* Operation);
DECLARE_EXCEPTION(EListError, Exception)
DECLARE_EXCEPTION(EStringListError, Exception)
DECLARE_EXCEPTION(EInvalidOperation, Exception)
DECLARE_EXCEPTION(EInvalidPointer, Exception)
DECLARE_EXCEPTION(EInvalidCast, Exception)
DECLARE_EXCEPTION(EOutOfMemory, Exception)
DECLARE_EXCEPTION(EOutOfResources, Exception)
DECLARE_EXCEPTION(ENotImplemented, Exception)
DECLARE_EXCEPTION(ENotSupportedException, Exception)
DECLARE_EXCEPTION(EArgumentException, Exception)
DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
DECLARE_EXCEPTION(EArgumentNilException, EArgumentException)
DECLARE_EXCEPTION(EOSError, Exception)
DECLARE_EXCEPTION(EIntError, Exception)
DECLARE_EXCEPTION(EDivByZero, EIntError)
DECLARE_EXCEPTION(ERangeError, EIntError)
DECLARE_EXCEPTION(EIntOverflow, EIntError)
DECLARE_EXCEPTION(EMathError, Exception)
DECLARE_EXCEPTION(EZeroDivide, EMathError)
DECLARE_EXCEPTION(EOverflow, EMathError)
DECLARE_EXCEPTION(EInvalidOp, EMathError)
DECLARE_EXCEPTION(EVariantError, Exception)
DECLARE_EXCEPTION(EVariantTypeCastError, EVariantError)
DECLARE_EXCEPTION(EVariantInvalidOpError, EVariantError)
DECLARE_EXCEPTION(EVariantOverflowError, EVariantError)
DECLARE_EXCEPTION(EVariantBadIndexError, EVariantError)
DECLARE_EXCEPTION(EVariantArrayLockedError, EVariantError)
DECLARE_EXCEPTION(EStreamError, Exception)
DECLARE_EXCEPTION(EFCreateError, EStreamError)
DECLARE_EXCEPTION(EFOpenError, EStreamError)
DECLARE_EXCEPTION(EReadError, EStreamError)
DECLARE_EXCEPTION(EWriteError, EStreamError)
DECLARE_EXCEPTION(EFilerError, EStreamError)
DECLARE_EXCEPTION(EClassNotFound, EFilerError)
DECLARE_EXCEPTION(EMethodNotFound, EFilerError)
DECLARE_EXCEPTION(EInvalidImage, EFilerError)
DECLARE_EXCEPTION(EParserError, Exception)
DECLARE_EXCEPTION(EComponentError, Exception)
DECLARE_EXCEPTION(EPropertyError, Exception)
DECLARE_EXCEPTION(EPropertyConvertError, Exception)
DECLARE_EXCEPTION(EResNotFound, Exception)
DECLARE_EXCEPTION(EIniFileException, Exception)
DECLARE_EXCEPTION(ERegistryException, Exception)
DECLARE_EXCEPTION(EThread, Exception)
DECLARE_EXCEPTION(EEncodingError, Exception)
DECLARE_EXCEPTION(EInOutError, Exception)
DECLARE_EXCEPTION(EDirectoryNotFoundException, EInOutError)

// Frees an object pointer and sets it to null.
template <class T>
void FreeAndNil(T*& p) {
  T* tmp = p;
  p = nullptr;
  delete tmp;
}
