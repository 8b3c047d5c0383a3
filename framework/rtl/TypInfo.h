// Published-property registry: run-time type information for the properties that layouts stream,
// settings keep by property path and the language constants load by name.
//
// Every class registers its published properties once, in its .cpp, with a builder block (`P` is the
// builder, `ThisClass` the class):
//
//   PUBLISHED_BEGIN(TLabel)
//     PUBLISH_PROPERTY(Caption, &TLabel::Caption, &TLabel::SetCaption);
//     PUBLISH_PROPERTY(Alignment, &TLabel::Alignment, &TLabel::SetAlignment).Default(taLeftJustify);
//     PUBLISH_PROPERTY(Font, &TLabel::Font, &TLabel::SetFont);         // sub-object: "Font.Name = ..."
//     PUBLISH_PROPERTY(Transparent, &TLabel::Transparent, &TLabel::SetTransparent).Default(false);
//     PUBLISH_FIELD(Hint, &TLabel::FHint);                             // a data member, read and written
//     PUBLISH_READONLY(Lines, &TLabel::Lines);                         // TStrings*: "Lines.Strings = (...)"
//     PUBLISH_INDEXED(Left, 0, &TLabel::Coord, &TLabel::SetCoord);     // Coord(0), SetCoord(0, v)
//     PUBLISH_PROPERTY(Color, &TLabel::Color, &TLabel::SetColor).Default(clBtnFace).Type(IntegerTypeInfo("TColor"));
//     PUBLISH_EVENT(OnClick);                                          // std::function<void(TObject*)> OnClick
//   PUBLISHED_END
//
// The value type of a property is deduced from its getter (member function, data member or any callable
// taking the object): bool and enumerations are tkEnumeration, integers tkInteger/tkInt64 (Byte, Word,
// SmallInt, Cardinal keep their ranges), QChar tkWChar, float/double/long double/Currency/TDateTime tkFloat,
// String tkUString, TSet<E> tkSet, pointers to TObject descendants tkClass, std::function<...> tkMethod,
// Variant tkVariant. An enumeration needs its names once, next to its declaration, at namespace scope
// (values and names come from the same list, so they cannot drift):
//
//   enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
//   ENUM_TYPEINFO(TAlign, alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom)
//
// Modifiers after a property: .Default(v), .NoDefault(), .Stored(false | &C::IsXStored | callable on C*),
// .Type(PTypeInfo) (e.g. a named integer type whose values stream as identifiers, see
// RegisterIntegerConsts). A descendant may register a property again (to change its default): it keeps
// the ancestor's position in the property list.
//
// What a writer writes (properties whose Stored is false never): ordinals and sets when not equal to their
// Default (an ordinal without .Default() always; Int64 when not 0), strings when not empty, floats when not
// 0, variants when not Unassigned, events when bound, component references when set, collections always,
// sub-objects as their own properties. With an ancestor (inherited layouts) only what differs from it.
// Properties without a setter are streamed only when they hold objects (sub-objects, collections, lists).
//
// A form (any root) publishes its component fields and its event handlers, so that a layout sets
// `TButton* Button1` and binds "OnClick = Button1Click" to the method (signatures must match exactly):
//
//   PUBLISHED_BEGIN(TForm1)
//     PUBLISH_COMPONENT(Button1);          // member TButton* Button1
//     PUBLISH_METHOD(Button1Click);        // member void Button1Click(TObject* Sender)
//   PUBLISHED_END
//
// Registration runs lazily on the first look-up of the class, so static initialisation order does not
// matter; the block must sit in a .cpp that is linked (the one with the class's IMPLEMENT_CLASS). Classes
// that keep accessors private add PUBLISHED_ACCESS(TLabel) to their body.
#pragma once

#include <any>
#include <functional>
#include <initializer_list>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "framework/rtl/Classes.h"  // for the type information of its enumerations; Classes.h must not include this header
#include "framework/rtl/Sets.h"
#include "framework/rtl/System.h"

class Variant;
class TPersistent;
class TComponent;

enum TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,
  tkWString,
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,
  tkClassRef,
  tkPointer,
  tkProcedure
};

// Set of type kinds as a bit mask (bit = TTypeKind).
using TTypeKinds = Cardinal;
constexpr TTypeKinds TypeKindBit(TTypeKind K) { return TTypeKinds(1) << K; }
constexpr TTypeKinds tkAny = 0xFFFFFFFFu;
constexpr TTypeKinds tkMethods = TypeKindBit(tkMethod);
constexpr TTypeKinds tkProperties = tkAny & ~tkMethods;

// Scoped: the data-set field types use the same short names.
enum class TFloatType { ftSingle, ftDouble, ftExtended, ftComp, ftCurr, ftDateTime };

// Description of a value type. One instance per type, never freed; compare by pointer.
struct TTypeInfo {
  TTypeKind Kind = tkUnknown;
  String Name;
  // tkInteger/tkChar/tkWChar/tkEnumeration/tkInt64: value range. Enumerations list their names and values.
  Int64 MinValue = 0;
  Int64 MaxValue = 0;
  std::vector<String> EnumNames;
  std::vector<Int64> EnumValues;
  // tkSet: the element type (an enumeration); a value is a bit mask with bit n for element value n.
  const TTypeInfo* CompType = nullptr;
  // tkFloat
  TFloatType FloatType = TFloatType::ftDouble;
  // tkClass: the property's declared class.
  TClass ClassType = nullptr;
  // tkMethod: the handler's function type (e.g. void(TObject*)); bindings must match it exactly.
  std::type_index MethodSignature = std::type_index(typeid(void));
};
using PTypeInfo = const TTypeInfo*;
using TTypeData = TTypeInfo;  // the type's data lives in the same record
inline const TTypeData* GetTypeData(PTypeInfo TypeInfo) { return TypeInfo; }

// Type-erased accessors of one property. Each kind uses its own pair; the others raise EPropertyError.
class TPropAccessor {
 public:
  virtual ~TPropAccessor() = default;
  virtual bool CanWrite() const = 0;
  virtual Int64 GetOrd(TObject* Instance) const;
  virtual void SetOrd(TObject* Instance, Int64 Value) const;
  virtual Extended GetFloat(TObject* Instance) const;
  virtual void SetFloat(TObject* Instance, Extended Value) const;
  virtual String GetStr(TObject* Instance) const;
  virtual void SetStr(TObject* Instance, const String& Value) const;
  virtual TObject* GetObj(TObject* Instance) const;
  virtual void SetObj(TObject* Instance, TObject* Value) const;
  virtual void GetVar(TObject* Instance, Variant& Value) const;
  virtual void SetVar(TObject* Instance, const Variant& Value) const;
  // Events: the std::function value wrapped in std::any; IsMethodAssigned avoids the copy.
  virtual std::any GetMethod(TObject* Instance) const;
  virtual void SetMethod(TObject* Instance, const std::any& Value) const;
  virtual bool IsMethodAssigned(TObject* Instance) const;
  // Name and owner of the published method an event is bound to (empty when not bound to one).
  virtual String BoundMethodName(TObject* Instance, TObject** MethodOwner) const;
};

constexpr Integer NoIndex = Integer(0x80000000);

struct TPropInfo {
  PTypeInfo PropType = nullptr;
  String Name;
  TClass OwnerClass = nullptr;  // class that registered this definition
  Integer Index = NoIndex;      // index specifier passed to the accessors, NoIndex when none
  bool HasDefault = false;      // ordinals/sets: values equal to Default are not written
  Int64 Default = 0;
  bool StoredConst = true;                   // used when StoredFunc is empty
  std::function<bool(TObject*)> StoredFunc;  // "stored IsXStored"
  std::unique_ptr<TPropAccessor> Access;
  bool Writable() const { return Access && Access->CanWrite(); }
};
using PPropInfo = const TPropInfo*;
using TPropList = std::vector<PPropInfo>;

// A published method of a root (an event handler): binding creates the event's std::function.
struct TMethodInfo {
  String Name;
  TClass OwnerClass = nullptr;
  std::type_index Signature = std::type_index(typeid(void));
  std::function<std::any(TObject* Instance)> Bind;
};
using PMethodInfo = const TMethodInfo*;

// A published component field of a root (TButton* Button1), set when the component of that name is read.
struct TFieldInfo {
  String Name;
  TClass FieldClass = nullptr;
  std::function<void(TObject* Instance, TObject* Value)> Set;
};
using PFieldInfo = const TFieldInfo*;

// ---- type information of value types ----------------------------------------------------------------
PTypeInfo BooleanTypeInfo();
PTypeInfo IntegerTypeInfo(const char* Name = "Integer");  // named integer types are created on demand
// An integer type with its own range (Byte, Word, Cardinal ...); values outside it do not load.
PTypeInfo OrdinalTypeInfo(const char* Name, Int64 MinValue, Int64 MaxValue);
PTypeInfo Int64TypeInfo();
PTypeInfo CharTypeInfo();
PTypeInfo WideCharTypeInfo();
PTypeInfo StringTypeInfo();
PTypeInfo VariantTypeInfo();
PTypeInfo FloatTypeInfo(TFloatType FloatType);
PTypeInfo ClassTypeInfo(TClass AClass);
PTypeInfo MethodTypeInfo(std::type_index Signature);
PTypeInfo SetTypeInfo(PTypeInfo ElementType);
// Enumeration from "alNone, alTop, ..." (qualifications such as "TFoo::" are dropped) and the values.
PTypeInfo MakeEnumTypeInfo(const char* Name, const char* CommaNames, const Int64* Values, int Count);

// Identifier names of integer constants (clBlack for TColor): the writer writes them, the reader maps back.
using TIdentToInt = std::function<bool(const String& Ident, Integer& Int)>;
using TIntToIdent = std::function<bool(Integer Int, String& Ident)>;
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToInt, TIntToIdent IntToIdent);
TIdentToInt FindIdentToInt(PTypeInfo IntegerType);
TIntToIdent FindIntToIdent(PTypeInfo IntegerType);

#define ENUM_TYPEINFO(E, ...)                                                                     \
  inline PTypeInfo GetTypeInfoFor(E*) {                                                           \
    static const PTypeInfo ti = [] {                                                              \
      const E values[] = {__VA_ARGS__};                                                           \
      Int64 ords[sizeof(values) / sizeof(values[0])];                                             \
      for (size_t i = 0; i < sizeof(values) / sizeof(values[0]); ++i) ords[i] = Int64(values[i]); \
      return MakeEnumTypeInfo(#E, #__VA_ARGS__, ords, int(sizeof(values) / sizeof(values[0])));   \
    }();                                                                                          \
    return ti;                                                                                    \
  }

namespace typinfo_detail {
template <class T>
struct IsStdFunction : std::false_type {};
template <class Sig>
struct IsStdFunction<std::function<Sig>> : std::true_type {
  using Signature = Sig;
};
template <class T>
struct SetAdapter {
  static constexpr bool IsSet = false;
};
template <class E, unsigned N>
struct SetAdapter<TSet<E, N>> {
  static constexpr bool IsSet = true;
  using Element = E;
};
}  // namespace typinfo_detail

// TypeInfo<T>(): the type information of a C++ value type (compile error for unsupported types).
template <class T>
PTypeInfo TypeInfo() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, bool>)
    return BooleanTypeInfo();
  else if constexpr (std::is_enum_v<U>)
    return GetTypeInfoFor(static_cast<U*>(nullptr));
  else if constexpr (std::is_same_v<U, char>)
    return CharTypeInfo();
  else if constexpr (std::is_same_v<U, QChar> || std::is_same_v<U, char16_t>)
    return WideCharTypeInfo();
  else if constexpr (std::is_integral_v<U> && sizeof(U) == 8)
    return Int64TypeInfo();
  else if constexpr (std::is_same_v<U, Byte>)
    return OrdinalTypeInfo("Byte", 0, 255);
  else if constexpr (std::is_same_v<U, ShortInt>)
    return OrdinalTypeInfo("ShortInt", -128, 127);
  else if constexpr (std::is_same_v<U, Word>)
    return OrdinalTypeInfo("Word", 0, 65535);
  else if constexpr (std::is_same_v<U, SmallInt>)
    return OrdinalTypeInfo("SmallInt", -32768, 32767);
  else if constexpr (std::is_same_v<U, Cardinal>)
    return OrdinalTypeInfo("Cardinal", 0, 4294967295LL);
  else if constexpr (std::is_integral_v<U>)
    return IntegerTypeInfo();
  else if constexpr (std::is_same_v<U, float>)
    return FloatTypeInfo(TFloatType::ftSingle);
  else if constexpr (std::is_same_v<U, double>)
    return FloatTypeInfo(TFloatType::ftDouble);
  else if constexpr (std::is_same_v<U, long double>)
    return FloatTypeInfo(TFloatType::ftExtended);
  else if constexpr (std::is_same_v<U, Currency>)
    return FloatTypeInfo(TFloatType::ftCurr);
  else if constexpr (std::is_same_v<U, TDateTime>)
    return FloatTypeInfo(TFloatType::ftDateTime);
  else if constexpr (std::is_same_v<U, String>)
    return StringTypeInfo();
  else if constexpr (std::is_same_v<U, Variant>)
    return VariantTypeInfo();
  else if constexpr (typinfo_detail::IsStdFunction<U>::value)
    return MethodTypeInfo(std::type_index(typeid(typename typinfo_detail::IsStdFunction<U>::Signature)));
  else if constexpr (std::is_pointer_v<U> && std::is_base_of_v<TObject, std::remove_pointer_t<U>>)
    return ClassTypeInfo(std::remove_pointer_t<U>::StaticClass());
  else if constexpr (typinfo_detail::SetAdapter<U>::IsSet)
    return SetTypeInfo(TypeInfo<typename typinfo_detail::SetAdapter<U>::Element>());
  else if constexpr (requires { GetTypeInfoFor(static_cast<U*>(nullptr)); })
    return GetTypeInfoFor(static_cast<U*>(nullptr));
  else
    static_assert(sizeof(U) == 0, "no published type information for this type");
}

// The runtime's own enumerations that published properties use.
ENUM_TYPEINFO(TAlignment, taLeftJustify, taRightJustify, taCenter)
ENUM_TYPEINFO(TVerticalAlignment, taAlignTop, taAlignBottom, taVerticalCenter)
ENUM_TYPEINFO(TBiDiMode, bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly)
ENUM_TYPEINFO(THelpType, htKeyword, htContext)
ENUM_TYPEINFO(TDuplicates, dupIgnore, dupAccept, dupError)
ENUM_TYPEINFO(TShiftStateItem, ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble, ssTouch, ssPen, ssCommand,
              ssHorizontal)

// ---- look-up -------------------------------------------------------------------------------------------
// Null when the class has no such published property (names compare without regard to case).
PPropInfo GetPropInfo(TClass AClass, const String& PropName);
PPropInfo GetPropInfo(const TObject* Instance, const String& PropName);
// Raises EPropertyError "Unknown property: '%s'" when absent.
PPropInfo FindPropInfo(TClass AClass, const String& PropName);
PPropInfo FindPropInfo(const TObject* Instance, const String& PropName);
// All published properties, ancestors' first, in registration order; filtered by kinds.
TPropList GetPropList(TClass AClass, TTypeKinds Kinds = tkAny);
TPropList GetPropList(const TObject* Instance, TTypeKinds Kinds = tkAny);
bool IsPublishedProp(TClass AClass, const String& PropName);
bool IsPublishedProp(const TObject* Instance, const String& PropName);
bool PropIsType(TClass AClass, const String& PropName, TTypeKind TypeKind);
bool PropIsType(const TObject* Instance, const String& PropName, TTypeKind TypeKind);
TTypeKind PropType(TClass AClass, const String& PropName);
TTypeKind PropType(const TObject* Instance, const String& PropName);
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo);
bool IsStoredProp(TObject* Instance, const String& PropName);
// Published methods (event handlers) and component fields, looked up through the ancestors.
PMethodInfo FindPublishedMethod(TClass AClass, const String& MethodName);
PFieldInfo FindPublishedField(TClass AClass, const String& FieldName);
// The class of a published component field whose class is named ClassName (nullptr when none).
TClass FindPublishedFieldClass(TClass AClass, const String& ClassName);
std::vector<PMethodInfo> GetMethodList(TClass AClass);

// ---- access by property -------------------------------------------------------------------------------
Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo);
Int64 GetOrdProp(TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value);
Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo);
Int64 GetInt64Prop(TObject* Instance, const String& PropName);
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value);
void SetInt64Prop(TObject* Instance, const String& PropName, Int64 Value);
String GetStrProp(TObject* Instance, PPropInfo PropInfo);
String GetStrProp(TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);
Extended GetFloatProp(TObject* Instance, PPropInfo PropInfo);
Extended GetFloatProp(TObject* Instance, const String& PropName);
void SetFloatProp(TObject* Instance, PPropInfo PropInfo, Extended Value);
void SetFloatProp(TObject* Instance, const String& PropName, Extended Value);
String GetEnumProp(TObject* Instance, PPropInfo PropInfo);
String GetEnumProp(TObject* Instance, const String& PropName);
// Raises EPropertyConvertError "Invalid enumeration name: %s"... for an unknown name.
void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value);
// "akLeft,akTop" (with Brackets "[akLeft,akTop]"); the setter accepts both forms.
String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets = false);
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value);
void SetSetProp(TObject* Instance, const String& PropName, const String& Value);
TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo, TClass MinClass = nullptr);
TObject* GetObjectProp(TObject* Instance, const String& PropName, TClass MinClass = nullptr);
void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value);
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value);
Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo);
Variant GetVariantProp(TObject* Instance, const String& PropName);
void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
void SetVariantProp(TObject* Instance, const String& PropName, const Variant& Value);
std::any GetMethodProp(TObject* Instance, PPropInfo PropInfo);
void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const std::any& Value);
// Any kind through a Variant: enumerations and sets as names when PreferStrings.
Variant GetPropValue(TObject* Instance, PPropInfo PropInfo, bool PreferStrings = true);
Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings = true);
void SetPropValue(TObject* Instance, PPropInfo PropInfo, const Variant& Value);
void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value);

// Binds an event property of Instance to the published method MethodName of MethodOwner (a root),
// type-checked; records the name (TComponent::SetEventMethodName) so that writers write it back.
// Raises EMethodNotFound for an unknown method and EPropertyError for a signature mismatch.
void BindEventToMethod(TObject* Instance, PPropInfo EventProp, TObject* MethodOwner, const String& MethodName);
// Sets the published component field of Owner named after Component (nothing when there is none);
// with Enable false clears it. Raises EInvalidCast when the field is of an unrelated class.
void SetComponentReference(TObject* Owner, TComponent* Component, bool Enable = true);

// ---- enumerations and sets -----------------------------------------------------------------------------
String GetEnumName(PTypeInfo TypeInfo, Int64 Value);
Integer GetEnumValue(PTypeInfo TypeInfo, const String& Name);  // -1 when unknown; case-insensitive
String SetToString(PTypeInfo SetType, Int64 Value, bool Brackets = false);
Int64 StringToSet(PTypeInfo SetType, const String& Value);  // raises EPropertyConvertError

// ---- registration ---------------------------------------------------------------------------------------
namespace typinfo_detail {
class TClassRegistration;
void AddRegistrar(TClass (*ClassFn)(), void (*Fill)(TClassRegistration&));
TPropInfo& AddProperty(TClassRegistration& R, const char* Name, PTypeInfo Type, std::unique_ptr<TPropAccessor> Access);
void AddMethod(TClassRegistration& R, TMethodInfo Info);
void AddField(TClassRegistration& R, TFieldInfo Info);
TClass RegisteringClass(const TClassRegistration& R);
[[noreturn]] void RaiseInvalidCast();
[[noreturn]] void RaiseReadOnly(const char* Name);

template <class C>
C* Cast(TObject* Instance) {
  C* c = dynamic_cast<C*>(Instance);
  if (!c) RaiseInvalidCast();
  return c;
}

// Conversion between a property's C++ type and its erased representation.
template <class T>
struct Erase {
  static constexpr bool Ordinal = std::is_same_v<T, bool> || std::is_enum_v<T> || std::is_integral_v<T> ||
                                  std::is_same_v<T, QChar> || SetAdapter<T>::IsSet;
  static constexpr bool Float =
      std::is_floating_point_v<T> || std::is_same_v<T, Currency> || std::is_same_v<T, TDateTime>;
  static Int64 ToOrd(const T& v) {
    if constexpr (std::is_same_v<T, QChar>)
      return v.unicode();
    else if constexpr (SetAdapter<T>::IsSet)
      return Int64(v.ToInt());
    else
      return Int64(v);
  }
  static T FromOrd(Int64 v) {
    if constexpr (std::is_same_v<T, bool>)
      return v != 0;
    else if constexpr (std::is_same_v<T, QChar>)
      return QChar(char16_t(v));
    else if constexpr (SetAdapter<T>::IsSet)
      return T::FromInt(UInt64(v));
    else
      return static_cast<T>(v);
  }
  static Extended ToFloat(const T& v) {
    if constexpr (std::is_same_v<T, Currency>)
      return Extended(v.Val) / 10000.0L;
    else if constexpr (std::is_same_v<T, TDateTime>)
      return v.Val;
    else
      return Extended(v);
  }
  static T FromFloat(Extended v);
};
Int64 CurrencyRawFromFloat(Extended v);  // rounds half to even, raises EOverflow out of range
template <class T>
T Erase<T>::FromFloat(Extended v) {
  if constexpr (std::is_same_v<T, Currency>)
    return Currency::FromRaw(CurrencyRawFromFloat(v));
  else if constexpr (std::is_same_v<T, TDateTime>)
    return TDateTime(double(v));
  else
    return T(v);
}

// Accessor over a getter and a setter (either may be a member pointer or a callable on C*).
template <class C, class T>
class TAccessor final : public TPropAccessor {
 public:
  std::function<T(C*)> Get;
  std::function<void(C*, const T&)> Set;
  bool CanWrite() const override { return bool(Set); }
  using E = Erase<T>;
  Int64 GetOrd(TObject* I) const override {
    if constexpr (E::Ordinal)
      return E::ToOrd(Get(Cast<C>(I)));
    else
      return TPropAccessor::GetOrd(I);
  }
  void SetOrd(TObject* I, Int64 V) const override {
    if constexpr (E::Ordinal)
      Put(I, E::FromOrd(V));
    else
      TPropAccessor::SetOrd(I, V);
  }
  Extended GetFloat(TObject* I) const override {
    if constexpr (E::Float)
      return E::ToFloat(Get(Cast<C>(I)));
    else
      return TPropAccessor::GetFloat(I);
  }
  void SetFloat(TObject* I, Extended V) const override {
    if constexpr (E::Float)
      Put(I, E::FromFloat(V));
    else
      TPropAccessor::SetFloat(I, V);
  }
  String GetStr(TObject* I) const override {
    if constexpr (std::is_same_v<T, String>)
      return Get(Cast<C>(I));
    else
      return TPropAccessor::GetStr(I);
  }
  void SetStr(TObject* I, const String& V) const override {
    if constexpr (std::is_same_v<T, String>)
      Put(I, V);
    else
      TPropAccessor::SetStr(I, V);
  }
  TObject* GetObj(TObject* I) const override {
    if constexpr (std::is_pointer_v<T>)
      return Get(Cast<C>(I));
    else
      return TPropAccessor::GetObj(I);
  }
  void SetObj(TObject* I, TObject* V) const override {
    if constexpr (std::is_pointer_v<T>) {
      using Obj = std::remove_pointer_t<T>;
      Obj* o = nullptr;
      if (V && !(o = dynamic_cast<Obj*>(V))) RaiseInvalidCast();
      Put(I, o);
    } else {
      TPropAccessor::SetObj(I, V);
    }
  }
  void GetVar(TObject* I, Variant& V) const override {
    if constexpr (std::is_same_v<T, Variant>)
      V = Get(Cast<C>(I));
    else
      TPropAccessor::GetVar(I, V);
  }
  void SetVar(TObject* I, const Variant& V) const override {
    if constexpr (std::is_same_v<T, Variant>)
      Put(I, V);
    else
      TPropAccessor::SetVar(I, V);
  }

 private:
  void Put(TObject* I, const T& V) const {
    if (!Set) RaiseReadOnly("");
    Set(Cast<C>(I), V);
  }
};

// The functor an event holds when it is bound to a published method: it remembers the method's name
// and owner, so that writers write the binding back and stale names cannot arise.
template <class Sig>
struct TBoundMethod;
template <class R, class... A>
struct TBoundMethod<R(A...)> {
  TObject* Owner = nullptr;
  String Name;
  std::function<R(A...)> Call;
  R operator()(A... a) const { return Call(std::forward<A>(a)...); }
};

template <class C, class Sig>
class TEventAccessor final : public TPropAccessor {
 public:
  std::function<Sig> C::*Field = nullptr;
  bool CanWrite() const override { return true; }
  std::any GetMethod(TObject* I) const override { return Cast<C>(I)->*Field; }
  void SetMethod(TObject* I, const std::any& V) const override {
    auto& f = Cast<C>(I)->*Field;
    if (!V.has_value())
      f = nullptr;
    else if (auto* fn = std::any_cast<std::function<Sig>>(&V))
      f = *fn;
    else if (auto* bm = std::any_cast<TBoundMethod<Sig>>(&V))
      f = *bm;
    else
      TPropAccessor::SetMethod(I, V);
  }
  bool IsMethodAssigned(TObject* I) const override { return bool(Cast<C>(I)->*Field); }
  String BoundMethodName(TObject* I, TObject** Owner) const override {
    const auto& f = Cast<C>(I)->*Field;
    if (auto* bm = f.template target<TBoundMethod<Sig>>()) {
      if (Owner) *Owner = bm->Owner;
      return bm->Name;
    }
    if (Owner) *Owner = nullptr;
    return String();
  }
};

template <class M>
struct MemberFn;
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...)> {
  using Sig = R(A...);
  using Class = C;
};
template <class C, class R, class... A>
struct MemberFn<R (C::*)(A...) const> {
  using Sig = R(A...);
  using Class = C;
};
template <class Sig>
struct Binder;
template <class R, class... A>
struct Binder<R(A...)> {
  template <class C, class M>
  static std::function<std::any(TObject*)> Make(M Method, const char* Name) {
    String name = QString::fromUtf8(Name);
    return [Method, name](TObject* Inst) -> std::any {
      C* c = Cast<C>(Inst);
      TBoundMethod<R(A...)> b;
      b.Owner = Inst;
      b.Name = name;
      b.Call = [c, Method](A... a) -> R { return (c->*Method)(std::forward<A>(a)...); };
      return b;
    };
  }
};
}  // namespace typinfo_detail

// Modifiers of a property just registered.
template <class C>
class TPropBuilder {
 public:
  explicit TPropBuilder(TPropInfo& Info) : FInfo(Info) {}
  template <class V>
  TPropBuilder& Default(const V& Value) {
    FInfo.HasDefault = true;
    FInfo.Default = typinfo_detail::Erase<V>::ToOrd(Value);
    return *this;
  }
  TPropBuilder& NoDefault() {
    FInfo.HasDefault = false;
    return *this;
  }
  TPropBuilder& Stored(bool Value) {
    FInfo.StoredConst = Value;
    FInfo.StoredFunc = nullptr;
    return *this;
  }
  template <class F>
  TPropBuilder& Stored(F Pred) requires std::is_invocable_r_v<bool, F, C*> {
    FInfo.StoredFunc = [Pred](TObject* I) { return bool(std::invoke(Pred, typinfo_detail::Cast<C>(I))); };
    return *this;
  }
  TPropBuilder& Type(PTypeInfo Info) {
    FInfo.PropType = Info;
    return *this;
  }
  TPropInfo& Info() { return FInfo; }

 private:
  TPropInfo& FInfo;
};

// The builder handed to a PUBLISHED_BEGIN block as `P`.
template <class C>
class TPublisher {
 public:
  explicit TPublisher(typinfo_detail::TClassRegistration& R) : FReg(R) {}

  // Getter: T (C::*)() [const], a data member T C::*, or a callable on C*. Setter: void (C::*)(T),
  // void (C::*)(const T&), a data member, a callable on (C*, T), or nullptr (read-only).
  template <class G, class S>
  TPropBuilder<C> Property(const char* Name, G Getter, S Setter) {
    using T = std::remove_cvref_t<std::invoke_result_t<G, C*>>;
    auto acc = std::make_unique<typinfo_detail::TAccessor<C, T>>();
    acc->Get = [Getter](C* c) -> T { return std::invoke(Getter, c); };
    if constexpr (std::is_member_object_pointer_v<S>) {
      acc->Set = [Setter](C* c, const T& v) { std::invoke(Setter, c) = v; };
    } else if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      acc->Set = [Setter](C* c, const T& v) { std::invoke(Setter, c, v); };
    }
    return Add<T>(Name, std::move(acc));
  }
  template <class G>
  TPropBuilder<C> ReadOnly(const char* Name, G Getter) {
    return Property(Name, Getter, nullptr);
  }
  template <class F, class Base>
  TPropBuilder<C> Field(const char* Name, F Base::*Member) {
    return Property(Name, Member, Member);
  }
  template <class G, class S>
  TPropBuilder<C> Indexed(const char* Name, Integer Index, G Getter, S Setter) {
    using T = std::remove_cvref_t<std::invoke_result_t<G, C*, Integer>>;
    auto acc = std::make_unique<typinfo_detail::TAccessor<C, T>>();
    acc->Get = [Getter, Index](C* c) -> T { return std::invoke(Getter, c, Index); };
    if constexpr (!std::is_same_v<S, std::nullptr_t>)
      acc->Set = [Setter, Index](C* c, const T& v) { std::invoke(Setter, c, Index, v); };
    auto b = Add<T>(Name, std::move(acc));
    b.Info().Index = Index;
    return b;
  }
  template <class Sig, class Base>
  TPropBuilder<C> Event(const char* Name, std::function<Sig> Base::*Member) {
    auto acc = std::make_unique<typinfo_detail::TEventAccessor<C, Sig>>();
    acc->Field = Member;
    return Add<std::function<Sig>>(Name, std::move(acc));
  }
  template <class M>
  void Method(const char* Name, M Member) {
    using MF = typinfo_detail::MemberFn<M>;
    TMethodInfo info;
    info.Name = QString::fromUtf8(Name);
    info.Signature = std::type_index(typeid(typename MF::Sig));
    info.Bind = typinfo_detail::Binder<typename MF::Sig>::template Make<C>(Member, Name);
    typinfo_detail::AddMethod(FReg, std::move(info));
  }
  template <class T, class Base>
  void ComponentField(const char* Name, T* Base::*Member) {
    static_assert(std::is_base_of_v<TObject, T>, "component fields point to TObject descendants");
    TFieldInfo info;
    info.Name = QString::fromUtf8(Name);
    info.FieldClass = T::StaticClass();
    info.Set = [Member](TObject* I, TObject* V) { typinfo_detail::Cast<C>(I)->*Member = static_cast<T*>(V); };
    typinfo_detail::AddField(FReg, std::move(info));
  }

 private:
  template <class T>
  TPropBuilder<C> Add(const char* Name, std::unique_ptr<TPropAccessor> Acc) {
    return TPropBuilder<C>(typinfo_detail::AddProperty(FReg, Name, TypeInfo<T>(), std::move(Acc)));
  }
  typinfo_detail::TClassRegistration& FReg;
};

#define PUBLISHED_ACCESS(Cls) friend struct KezPublished_##Cls
#define PUBLISHED_BEGIN(Cls)                                                           \
  struct KezPublished_##Cls {                                                          \
    using ThisClass = Cls;                                                             \
    static void Register(TPublisher<Cls>& P);                                          \
    static void Fill(::typinfo_detail::TClassRegistration& R) {                        \
      TPublisher<Cls> P(R);                                                            \
      Register(P);                                                                     \
    }                                                                                  \
    KezPublished_##Cls() { ::typinfo_detail::AddRegistrar(&Cls::StaticClass, &Fill); } \
  };                                                                                   \
  static const KezPublished_##Cls KezPublishedInstance_##Cls;                          \
  void KezPublished_##Cls::Register([[maybe_unused]] TPublisher<Cls>& P) {
#define PUBLISHED_END }

#define PUBLISH_PROPERTY(Name, Getter, Setter) P.Property(#Name, Getter, Setter)
#define PUBLISH_READONLY(Name, Getter) P.ReadOnly(#Name, Getter)
#define PUBLISH_FIELD(Name, Member) P.Field(#Name, Member)
#define PUBLISH_INDEXED(Name, Index, Getter, Setter) P.Indexed(#Name, Index, Getter, Setter)
#define PUBLISH_EVENT(Name) P.Event(#Name, &ThisClass::Name)
#define PUBLISH_METHOD(Name) P.Method(#Name, &ThisClass::Name)
#define PUBLISH_COMPONENT(Name) P.ComponentField(#Name, &ThisClass::Name)
