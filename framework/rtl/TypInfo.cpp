/*
 * Describes value types and classes at run time, and reads or writes an object's published
 * properties by name or by TPropInfo. Registrars leave a fill callback per class; the first
 * look-up of a class runs the callbacks and merges in the ancestors' properties (Resolve), and
 * later look-ups reuse that result. A class's registrars therefore have to be added before it or a
 * descendant is first looked up. The access functions find the TPropInfo, check its kind and
 * mostly its writability, then call its TPropAccessor outside the locks. One recursive lock guards
 * the type descriptions, a second one the class registry.
 */
#include "framework/rtl/TypInfo.h"

#include <QHash>
#include <cmath>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "framework/rtl/Classes.h"
#include "framework/rtl/IdentKey.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Variants.h"

// ---- messages ----------------------------------------------------------------------------------------
namespace {
const char* const SUnknownPropertyFmt = "Unknown property: '%1'";
const char* const SInvalidPropertyType = "Invalid property type: %1";
const char* const SReadOnlyProperty = "Property is read-only";
const char* const SInvalidPropertyElement = "Invalid property element: %1";
const char* const SInvalidPropertyValue = "Invalid property value";
const char* const SInvalidCast = "Invalid class typecast";

// A null property or type gives a message with an empty type name. Since it does not return, the
// switches in GetPropValue and SetPropValue can end in it without a value.
[[noreturn]] void InvalidPropType(PPropInfo P) {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg(P && P->PropType ? P->PropType->Name : String()));
}

}  // namespace

// ---- accessor defaults: a kind the property does not have ----------------------------------------------
Int64 TPropAccessor::GetOrd(TObject*) const {
  // Each accessor overrides the getters and setters of its own kind, so a call that lands in one
  // of these defaults asked for the wrong kind, such as GetOrd on a string property.
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Ordinal"));
}
void TPropAccessor::SetOrd(TObject*, Int64) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Ordinal"));
}
Extended TPropAccessor::GetFloat(TObject*) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Float"));
}
void TPropAccessor::SetFloat(TObject*, Extended) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Float"));
}
String TPropAccessor::GetStr(TObject*) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("String"));
}
void TPropAccessor::SetStr(TObject*, const String&) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("String"));
}
TObject* TPropAccessor::GetObj(TObject*) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Class"));
}
void TPropAccessor::SetObj(TObject*, TObject*) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Class"));
}
void TPropAccessor::GetVar(TObject*, Variant&) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Variant"));
}
void TPropAccessor::SetVar(TObject*, const Variant&) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Variant"));
}
std::any TPropAccessor::GetMethod(TObject*) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Method"));
}
void TPropAccessor::SetMethod(TObject*, const std::any&) const {
  throw EPropertyError(QString::fromLatin1(SInvalidPropertyType).arg("Method"));
}
// Unlike the getters above, this and BoundMethodName answer for a property of another kind instead
// of raising, so they can be asked of any property.
bool TPropAccessor::IsMethodAssigned(TObject*) const { return false; }
// Owner is optional; when given it is cleared, so the caller does not go on with a stale pointer
// next to the empty name.
String TPropAccessor::BoundMethodName(TObject*, TObject** Owner) const {
  if (Owner) *Owner = nullptr;
  return String();
}

// ---- type information of value types --------------------------------------------------------------------
namespace {
// Recursive because the cached look-ups below hold it while they call NewType, which locks again.
// As a local static it is constructed on first use, so it also works during the static
// initialisation of other files.
std::recursive_mutex& TypeLock() {
  static std::recursive_mutex m;
  return m;
}

// Type information lives as long as the program, like compiled type information.
TTypeInfo* NewType(TTypeKind Kind, const String& Name) {
  // Each description has its own allocation and is not removed, so its address stays valid while
  // the pool grows. Addresses serve as type identity: maps are keyed by them, and GetPropValue
  // compares against BooleanTypeInfo().
  static std::deque<std::unique_ptr<TTypeInfo>> pool;
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  pool.push_back(std::make_unique<TTypeInfo>());
  TTypeInfo* t = pool.back().get();
  t->Kind = Kind;
  t->Name = Name;
  return t;
}
}  // namespace

// Boolean is described as an enumeration of 0 and 1, so the enumeration functions take the texts
// False and True. The static's initialiser runs once; other threads that arrive meanwhile wait for
// it.
PTypeInfo BooleanTypeInfo() {
  static const PTypeInfo ti = [] {
    TTypeInfo* t = NewType(tkEnumeration, "Boolean");
    t->MinValue = 0;
    t->MaxValue = 1;
    t->EnumNames = {"False", "True"};
    t->EnumValues = {0, 1};
    return t;
  }();
  return ti;
}

// There is one description per name, and the first call for a name fixes its range: a later call
// with the same name gets the existing entry and its MinValue and MaxValue are ignored. A null
// Name stands for "Integer".
PTypeInfo OrdinalTypeInfo(const char* Name, Int64 MinValue, Int64 MaxValue) {
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  static std::map<std::string, TTypeInfo*> types;
  auto& t = types[Name ? Name : "Integer"];
  if (!t) {
    t = NewType(tkInteger, QString::fromUtf8(Name ? Name : "Integer"));
    t->MinValue = MinValue;
    t->MaxValue = MaxValue;
  }
  return t;
}

PTypeInfo IntegerTypeInfo(const char* Name) { return OrdinalTypeInfo(Name, INT32_MIN, INT32_MAX); }

PTypeInfo Int64TypeInfo() {
  static const PTypeInfo ti = [] {
    TTypeInfo* t = NewType(tkInt64, "Int64");
    t->MinValue = INT64_MIN;
    t->MaxValue = INT64_MAX;
    return t;
  }();
  return ti;
}

PTypeInfo CharTypeInfo() {
  static const PTypeInfo ti = [] {
    TTypeInfo* t = NewType(tkChar, "AnsiChar");
    t->MaxValue = 255;
    return t;
  }();
  return ti;
}

PTypeInfo WideCharTypeInfo() {
  static const PTypeInfo ti = [] {
    TTypeInfo* t = NewType(tkWChar, "Char");
    t->MaxValue = 0xFFFF;
    return t;
  }();
  return ti;
}

PTypeInfo StringTypeInfo() {
  static const PTypeInfo ti = NewType(tkUString, "string");
  return ti;
}

PTypeInfo VariantTypeInfo() {
  static const PTypeInfo ti = NewType(tkVariant, "Variant");
  return ti;
}

// The result is picked by the enumerator's number, so the entries must stand in the order of
// TFloatType and a new enumerator needs its entry at the matching place. The FloatType stored here
// later selects the conversion in GetPropValue and SetPropValue.
PTypeInfo FloatTypeInfo(TFloatType FloatType) {
  static const PTypeInfo types[] = {
      [] {
        auto* t = NewType(tkFloat, "Single");
        t->FloatType = TFloatType::ftSingle;
        return t;
      }(),
      [] {
        auto* t = NewType(tkFloat, "Double");
        t->FloatType = TFloatType::ftDouble;
        return t;
      }(),
      [] {
        auto* t = NewType(tkFloat, "Extended");
        t->FloatType = TFloatType::ftExtended;
        return t;
      }(),
      [] {
        auto* t = NewType(tkFloat, "Comp");
        t->FloatType = TFloatType::ftComp;
        return t;
      }(),
      [] {
        auto* t = NewType(tkFloat, "Currency");
        t->FloatType = TFloatType::ftCurr;
        return t;
      }(),
      [] {
        auto* t = NewType(tkFloat, "TDateTime");
        t->FloatType = TFloatType::ftDateTime;
        return t;
      }(),
  };
  return types[int(FloatType)];
}

// One description per class. A null class gets an entry of its own, named TObject and with a null
// ClassType.
PTypeInfo ClassTypeInfo(TClass AClass) {
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  static std::unordered_map<TClass, TTypeInfo*> types;
  auto& t = types[AClass];
  if (!t) {
    t = NewType(tkClass, AClass ? AClass->ClassName() : String("TObject"));
    t->ClassType = AClass;
  }
  return t;
}

// Every signature has its own entry, but all except void(TObject*) share the name TMethod. Compare
// MethodSignature, as BindEventToMethod does, and not the name.
PTypeInfo MethodTypeInfo(std::type_index Signature) {
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  static std::unordered_map<std::type_index, TTypeInfo*> types;
  auto& t = types[Signature];
  if (!t) {
    t = NewType(tkMethod, Signature == std::type_index(typeid(void(TObject*))) ? "TNotifyEvent" : "TMethod");
    t->MethodSignature = Signature;
  }
  return t;
}

// A null ElementType is allowed: the set then has no element names, and SetToString writes its
// members as bit numbers.
PTypeInfo SetTypeInfo(PTypeInfo ElementType) {
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  static std::unordered_map<PTypeInfo, TTypeInfo*> types;
  auto& t = types[ElementType];
  if (!t) {
    t = NewType(tkSet, "set of " + (ElementType ? ElementType->Name : String()));
    t->CompType = ElementType;
  }
  return t;
}

// CommaNames is the enumerators' text, matched by position with Values. Surplus names are ignored
// and missing ones become empty. Nothing is cached here: each call makes a new description with a
// new address, so a caller that relies on type identity must keep the result.
PTypeInfo MakeEnumTypeInfo(const char* Name, const char* CommaNames, const Int64* Values, int Count) {
  TTypeInfo* t = NewType(tkEnumeration, QString::fromUtf8(Name));
  const QStringList parts = QString::fromUtf8(CommaNames).split(u',');
  for (int i = 0; i < Count; ++i) {
    String n = i < parts.size() ? parts[i].trimmed() : String();
    // Drops a scope prefix: in "TAlign::alTop" the last "::" is at index 6, so the name is taken
    // from index 8, "alTop".
    const qsizetype q = n.lastIndexOf(QLatin1String("::"));
    if (q >= 0) n = n.mid(q + 2);
    t->EnumNames.push_back(n);
    t->EnumValues.push_back(Values[i]);
    // The first value seeds both bounds, so a range that does not include 0 comes out right: 3, 5,
    // 4 gives 3..5. GetEnumName uses MinValue as the base of its index.
    if (i == 0 || Values[i] < t->MinValue) t->MinValue = Values[i];
    if (i == 0 || Values[i] > t->MaxValue) t->MaxValue = Values[i];
  }
  return t;
}

// ---- integer constants ----------------------------------------------------------------------------------
namespace {
struct IntConsts {
  TIdentToInt ToInt;
  TIntToIdent ToIdent;
};
// Takes no lock itself; the three functions below hold TypeLock while they use the map.
std::unordered_map<PTypeInfo, IntConsts>& IntConstMap() {
  static std::unordered_map<PTypeInfo, IntConsts> m;
  return m;
}
}  // namespace

// Registering a type again replaces both converters together. The key is the address of the
// description, so IntegerType must be the same object the properties use.
void RegisterIntegerConsts(PTypeInfo IntegerType, TIdentToInt IdentToInt, TIntToIdent IntToIdent) {
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  IntConstMap()[IntegerType] = IntConsts{std::move(IdentToInt), std::move(IntToIdent)};
}

// Returns a copy made under the lock, so the caller can run the converter after the lock is
// released. An empty function means that none is registered, which SetPropValue tests.
TIdentToInt FindIdentToInt(PTypeInfo IntegerType) {
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  auto it = IntConstMap().find(IntegerType);
  return it == IntConstMap().end() ? TIdentToInt() : it->second.ToInt;
}

TIntToIdent FindIntToIdent(PTypeInfo IntegerType) {
  std::lock_guard<std::recursive_mutex> g(TypeLock());
  auto it = IntConstMap().find(IntegerType);
  return it == IntConstMap().end() ? TIntToIdent() : it->second.ToIdent;
}

// ---- the class registry -------------------------------------------------------------------------------
namespace typinfo_detail {
// Holds a class's definitions in two stages. The fillers put the class's own entries into Props,
// Methods and Fields, which own them; Resolve then builds the look-up tables, which merely point
// at those entries. Properties are merged with the ancestors', while methods and fields stay per
// class and are searched along Parent.
class TClassRegistration {
 public:
  TClass Class = nullptr;
  std::vector<void (*)(TClassRegistration&)> Fillers;
  bool Filled = false;
  // Held through pointers because the tables of this class and of its descendants, and callers
  // with a PPropInfo, keep the entries' addresses.
  std::vector<std::unique_ptr<TPropInfo>> Props;
  std::vector<std::unique_ptr<TMethodInfo>> Methods;
  std::vector<std::unique_ptr<TFieldInfo>> Fields;
  // Own definitions and the ancestors', resolved on first use.
  bool Resolved = false;
  // Ancestors' properties come first, then the class's own in the order they were registered.
  TPropList All;
  QHash<TIdentKey, PPropInfo> ByName;
  QHash<TIdentKey, PMethodInfo> MethodsByName;
  QHash<TIdentKey, PFieldInfo> FieldsByName;
  // The class of the first own field of each class name (a layout reader's look-up of each component's class).
  QHash<TIdentKey, TClass> FieldClassesByName;
  // Set by Resolve; stays null for a class without a parent, which ends the walks in the Find
  // functions.
  TClassRegistration* Parent = nullptr;
};
}  // namespace typinfo_detail

using typinfo_detail::TClassRegistration;

namespace {
// Recursive, so code that Resolve runs under the lock, such as a filler, can take it again on the
// same thread without deadlock.
std::recursive_mutex& RegLock() {
  static std::recursive_mutex m;
  return m;
}
// Registrations sit behind pointers, so their addresses hold when the map grows. Parent and the
// pointer Resolve works on depend on that, as resolving a parent can add entries.
std::unordered_map<TClass, std::unique_ptr<TClassRegistration>>& RegMap() {
  static std::unordered_map<TClass, std::unique_ptr<TClassRegistration>> m;
  return m;
}

// Creates an empty registration for a class it has not met. A class that publishes nothing thus
// still resolves and passes on its ancestors' properties. Both callers hold RegLock.
TClassRegistration* Entry(TClass C) {
  auto& slot = RegMap()[C];
  if (!slot) {
    slot = std::make_unique<TClassRegistration>();
    slot->Class = C;
  }
  return slot.get();
}

// Caller holds RegLock.
TClassRegistration* Resolve(TClass C) {
  auto found = RegMap().find(C);
  if (found != RegMap().end() && found->second->Resolved) return found->second.get();
  TClassRegistration* r = Entry(C);
  if (r->Resolved) return r;
  if (!r->Filled) {
    // Set before the fillers run, so a look-up of the same class from inside a filler does not run
    // them a second time.
    r->Filled = true;
    for (auto fill : r->Fillers) fill(*r);
  }
  // The parent is resolved first, up to the root, so its finished tables can be copied. Copying
  // costs memory per class but makes a property look-up a single hash access, whatever the depth
  // of the hierarchy.
  if (C->ClassParent()) {
    r->Parent = Resolve(C->ClassParent());
    r->All = r->Parent->All;
    r->ByName = r->Parent->ByName;
  }
  // For example, with Left and Top in the parent and Top and Color registered here, All becomes
  // Left, this class's Top, Color.
  for (auto& p : r->Props) {
    TIdentKey k{p->Name};
    auto it = r->ByName.find(k);
    if (it != r->ByName.end()) {
      // A redeclaration keeps the ancestor's place in the list.
      for (auto& slot : r->All)
        if (slot == it.value()) slot = p.get();
      // This must follow the loop: the loop finds the slot by the ancestor's pointer, which the
      // iterator still holds until this assignment.
      it.value() = p.get();
    } else {
      r->All.push_back(p.get());
      r->ByName.insert(k, p.get());
    }
  }
  // Inserting an existing key replaces its value, so of two own methods with the same name the one
  // registered last is found. The same holds for FieldsByName below.
  for (auto& m : r->Methods) r->MethodsByName.insert(TIdentKey{m->Name}, m.get());
  for (auto& f : r->Fields) {
    r->FieldsByName.insert(TIdentKey{f->Name}, f.get());
    // A field without a class can still be found by name; it just has no entry in the table of
    // classes.
    if (!f->FieldClass) continue;
    TIdentKey k{f->FieldClass->ClassName()};
    // Here the first field has to win, so an existing key is left alone instead of being replaced.
    if (!r->FieldClassesByName.contains(k)) r->FieldClassesByName.insert(std::move(k), f->FieldClass);
  }
  // Set last, when the tables are complete; from then on the early return at the top hands them
  // out unchanged.
  r->Resolved = true;
  return r;
}
}  // namespace

namespace typinfo_detail {
// Only notes the callback; no property is built here. Fillers added to a class that has already
// been filled are not run, so this has to come before its first look-up.
void AddRegistrar(TClass (*ClassFn)(), void (*Fill)(TClassRegistration&)) {
  std::lock_guard<std::recursive_mutex> g(RegLock());
  TClassRegistration* r = Entry(ClassFn());
  r->Fillers.push_back(Fill);
}

// Returns the stored entry so that the caller can complete it. The reference ends when the same
// name is registered in this class again, because that destroys the entry.
TPropInfo& AddProperty(TClassRegistration& R, const char* Name, PTypeInfo Type, std::unique_ptr<TPropAccessor> Access) {
  auto p = std::make_unique<TPropInfo>();
  p->Name = QString::fromUtf8(Name);
  p->PropType = Type;
  p->OwnerClass = R.Class;
  p->Access = std::move(Access);
  // Registering a name twice in one class replaces the earlier definition.
  for (auto& q : R.Props)
    if (q->Name.compare(p->Name, Qt::CaseInsensitive) == 0) {
      // The new definition takes over the old one's position. The old entry is destroyed, which is
      // possible because the fillers run before Resolve hands out pointers to the entries.
      q = std::move(p);
      return *q;
    }
  R.Props.push_back(std::move(p));
  return *R.Props.back();
}

// Stamps the owner itself, whatever Info carries. Names are not compared here, so a repeated name
// adds a second entry.
void AddMethod(TClassRegistration& R, TMethodInfo Info) {
  Info.OwnerClass = R.Class;
  R.Methods.push_back(std::make_unique<TMethodInfo>(std::move(Info)));
}

void AddField(TClassRegistration& R, TFieldInfo Info) {
  R.Fields.push_back(std::make_unique<TFieldInfo>(std::move(Info)));
}

// The registration class is defined in this file alone, so code elsewhere asks for the class
// through this function.
TClass RegisteringClass(const TClassRegistration& R) { return R.Class; }

void RaiseInvalidCast() { throw EInvalidCast(QString::fromLatin1(SInvalidCast)); }
void RaiseReadOnly(const char*) { throw EPropertyError(QString::fromLatin1(SReadOnlyProperty)); }

Int64 CurrencyRawFromFloat(Extended v) {
  // Currency is kept as a whole number of ten-thousandths: 12.3456 becomes 123456. nearbyint
  // follows the current rounding mode, by default to the even neighbour on a tie, so a raw 0.5
  // becomes 0 and 1.5 becomes 2.
  const long double raw = std::nearbyint(v * 10000.0L);
  // The test asks whether the value is inside the range and negates that, so a NaN, which fails
  // both comparisons, is refused too. Converting an out-of-range value to Int64 would be
  // undefined.
  if (!(raw > -9.2233720368547758e18L && raw < 9.2233720368547758e18L)) throw EOverflow("Floating point overflow");
  return Int64(raw);
}
}  // namespace typinfo_detail

// ---- look-up ----------------------------------------------------------------------------------------------
PPropInfo GetPropInfo(TClass AClass, const String& PropName) {
  if (!AClass) return nullptr;
  std::lock_guard<std::recursive_mutex> g(RegLock());
  TClassRegistration* r = Resolve(AClass);
  // One look-up is enough because Resolve has already merged the ancestors' properties into
  // ByName. An unknown name gives null; FindPropInfo is the variant that raises.
  return r->ByName.value(TIdentKey{PropName}, nullptr);
}

PPropInfo GetPropInfo(const TObject* Instance, const String& PropName) {
  return Instance ? GetPropInfo(Instance->ClassType(), PropName) : nullptr;
}

PPropInfo FindPropInfo(TClass AClass, const String& PropName) {
  PPropInfo p = GetPropInfo(AClass, PropName);
  if (!p) throw EPropertyError(QString::fromLatin1(SUnknownPropertyFmt).arg(PropName));
  return p;
}

PPropInfo FindPropInfo(const TObject* Instance, const String& PropName) {
  // A null instance is passed on as a null class, so it ends in the unknown-property exception and
  // is not dereferenced.
  return FindPropInfo(Instance ? Instance->ClassType() : nullptr, PropName);
}

// Returns a copy taken under the lock, so the caller may change it freely; the TPropInfo objects
// it points to are shared. Filtering by Kinds keeps the order of All.
TPropList GetPropList(TClass AClass, TTypeKinds Kinds) {
  if (!AClass) return {};
  std::lock_guard<std::recursive_mutex> g(RegLock());
  const TPropList& all = Resolve(AClass)->All;
  if (Kinds == tkAny) return all;
  TPropList out;
  for (PPropInfo p : all)
    if (Kinds & TypeKindBit(p->PropType->Kind)) out.push_back(p);
  return out;
}

TPropList GetPropList(const TObject* Instance, TTypeKinds Kinds) {
  return Instance ? GetPropList(Instance->ClassType(), Kinds) : TPropList();
}

bool IsPublishedProp(TClass AClass, const String& PropName) { return GetPropInfo(AClass, PropName) != nullptr; }
bool IsPublishedProp(const TObject* Instance, const String& PropName) {
  return GetPropInfo(Instance, PropName) != nullptr;
}

bool PropIsType(TClass AClass, const String& PropName, TTypeKind TypeKind) {
  return FindPropInfo(AClass, PropName)->PropType->Kind == TypeKind;
}
bool PropIsType(const TObject* Instance, const String& PropName, TTypeKind TypeKind) {
  return FindPropInfo(Instance, PropName)->PropType->Kind == TypeKind;
}
TTypeKind PropType(TClass AClass, const String& PropName) { return FindPropInfo(AClass, PropName)->PropType->Kind; }
TTypeKind PropType(const TObject* Instance, const String& PropName) {
  return FindPropInfo(Instance, PropName)->PropType->Kind;
}

// StoredFunc, when set, decides for this instance and StoredConst is then ignored. A null property
// counts as not stored, while the overload by name raises for an unknown name.
bool IsStoredProp(TObject* Instance, PPropInfo PropInfo) {
  if (!PropInfo) return false;
  return PropInfo->StoredFunc ? PropInfo->StoredFunc(Instance) : PropInfo->StoredConst;
}
bool IsStoredProp(TObject* Instance, const String& PropName) {
  return IsStoredProp(Instance, FindPropInfo(Instance, PropName));
}

PMethodInfo FindPublishedMethod(TClass AClass, const String& MethodName) {
  if (!AClass) return nullptr;
  std::lock_guard<std::recursive_mutex> g(RegLock());
  // The search goes from the class towards the root, so a method of a derived class hides an
  // ancestor's of the same name. FindPublishedField and FindPublishedFieldClass use the same
  // order.
  for (TClassRegistration* r = Resolve(AClass); r; r = r->Parent)
    if (PMethodInfo m = r->MethodsByName.value(TIdentKey{MethodName}, nullptr)) return m;
  return nullptr;
}

PFieldInfo FindPublishedField(TClass AClass, const String& FieldName) {
  if (!AClass) return nullptr;
  std::lock_guard<std::recursive_mutex> g(RegLock());
  for (TClassRegistration* r = Resolve(AClass); r; r = r->Parent)
    if (PFieldInfo f = r->FieldsByName.value(TIdentKey{FieldName}, nullptr)) return f;
  return nullptr;
}

TClass FindPublishedFieldClass(TClass AClass, const String& ClassName) {
  if (!AClass) return nullptr;
  std::lock_guard<std::recursive_mutex> g(RegLock());
  // A layout reader asks this for each component it makes, of a root that may publish hundreds.
  for (TClassRegistration* r = Resolve(AClass); r; r = r->Parent)
    if (TClass c = r->FieldClassesByName.value(TIdentKey{ClassName}, nullptr)) return c;
  return nullptr;
}

std::vector<PMethodInfo> GetMethodList(TClass AClass) {
  std::vector<PMethodInfo> out;
  if (!AClass) return out;
  std::lock_guard<std::recursive_mutex> g(RegLock());
  // The chain is gathered from the class upwards and then read backwards, so the root's methods
  // come first. A name published at two levels is listed for both, unlike in FindPublishedMethod.
  std::vector<TClassRegistration*> chain;
  for (TClassRegistration* r = Resolve(AClass); r; r = r->Parent) chain.push_back(r);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (auto& m : (*it)->Methods) out.push_back(m.get());
  return out;
}

// ---- access -------------------------------------------------------------------------------------------------
namespace {
// These are the kinds whose values travel as an Int64 through GetOrd and SetOrd. A set is among
// them because it is passed as a bit mask.
bool IsOrdinalKind(TTypeKind K) {
  return K == tkInteger || K == tkChar || K == tkWChar || K == tkEnumeration || K == tkSet || K == tkInt64;
}
bool IsStringKind(TTypeKind K) { return K == tkString || K == tkLString || K == tkWString || K == tkUString; }

// Callers write "PropInfo && ..." for Ok so that a null property is not dereferenced before this
// call. Null is then reported here as an unknown property, ahead of the kind check.
void CheckKind(PPropInfo P, bool Ok) {
  if (!P) throw EPropertyError(QString::fromLatin1(SUnknownPropertyFmt).arg(String()));
  if (!Ok) InvalidPropType(P);
}
// Dereferences P, so it has to come after CheckKind or another null check.
void CheckWritable(PPropInfo P) {
  if (!P->Writable()) throw EPropertyError(QString::fromLatin1(SReadOnlyProperty));
}
}  // namespace

Int64 GetOrdProp(TObject* Instance, PPropInfo PropInfo) {
  CheckKind(PropInfo, PropInfo && IsOrdinalKind(PropInfo->PropType->Kind));
  return PropInfo->Access->GetOrd(Instance);
}
Int64 GetOrdProp(TObject* Instance, const String& PropName) {
  return GetOrdProp(Instance, FindPropInfo(Instance, PropName));
}

// Value goes to the accessor as it is; this function does not compare it with the type's MinValue
// and MaxValue.
void SetOrdProp(TObject* Instance, PPropInfo PropInfo, Int64 Value) {
  CheckKind(PropInfo, PropInfo && IsOrdinalKind(PropInfo->PropType->Kind));
  CheckWritable(PropInfo);
  PropInfo->Access->SetOrd(Instance, Value);
}
void SetOrdProp(TObject* Instance, const String& PropName, Int64 Value) {
  SetOrdProp(Instance, FindPropInfo(Instance, PropName), Value);
}

// The Int64 functions are the ordinal ones under another name: tkInt64 is an ordinal kind and
// GetOrd already returns 64 bits.
Int64 GetInt64Prop(TObject* Instance, PPropInfo PropInfo) { return GetOrdProp(Instance, PropInfo); }
Int64 GetInt64Prop(TObject* Instance, const String& PropName) { return GetOrdProp(Instance, PropName); }
void SetInt64Prop(TObject* Instance, PPropInfo PropInfo, Int64 Value) { SetOrdProp(Instance, PropInfo, Value); }
void SetInt64Prop(TObject* Instance, const String& PropName, Int64 Value) { SetOrdProp(Instance, PropName, Value); }

String GetStrProp(TObject* Instance, PPropInfo PropInfo) {
  CheckKind(PropInfo, PropInfo && IsStringKind(PropInfo->PropType->Kind));
  return PropInfo->Access->GetStr(Instance);
}
String GetStrProp(TObject* Instance, const String& PropName) {
  return GetStrProp(Instance, FindPropInfo(Instance, PropName));
}

void SetStrProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  CheckKind(PropInfo, PropInfo && IsStringKind(PropInfo->PropType->Kind));
  CheckWritable(PropInfo);
  PropInfo->Access->SetStr(Instance, Value);
}
void SetStrProp(TObject* Instance, const String& PropName, const String& Value) {
  SetStrProp(Instance, FindPropInfo(Instance, PropName), Value);
}

Extended GetFloatProp(TObject* Instance, PPropInfo PropInfo) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkFloat);
  return PropInfo->Access->GetFloat(Instance);
}
Extended GetFloatProp(TObject* Instance, const String& PropName) {
  return GetFloatProp(Instance, FindPropInfo(Instance, PropName));
}

void SetFloatProp(TObject* Instance, PPropInfo PropInfo, Extended Value) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkFloat);
  CheckWritable(PropInfo);
  PropInfo->Access->SetFloat(Instance, Value);
}
void SetFloatProp(TObject* Instance, const String& PropName, Extended Value) {
  SetFloatProp(Instance, FindPropInfo(Instance, PropName), Value);
}

// A value that has no name in the type comes back as an empty string.
String GetEnumProp(TObject* Instance, PPropInfo PropInfo) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkEnumeration);
  return GetEnumName(PropInfo->PropType, PropInfo->Access->GetOrd(Instance));
}
String GetEnumProp(TObject* Instance, const String& PropName) {
  return GetEnumProp(Instance, FindPropInfo(Instance, PropName));
}

void SetEnumProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkEnumeration);
  CheckWritable(PropInfo);
  const Integer v = GetEnumValue(PropInfo->PropType, Value);
  // GetEnumValue reports an unknown name as -1. The check comes before SetOrd, so a bad name
  // leaves the property as it was.
  if (v < 0) throw EPropertyConvertError(QString::fromLatin1(SInvalidPropertyElement).arg(Value));
  PropInfo->Access->SetOrd(Instance, v);
}
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value) {
  SetEnumProp(Instance, FindPropInfo(Instance, PropName), Value);
}

String GetSetProp(TObject* Instance, PPropInfo PropInfo, bool Brackets) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkSet);
  return SetToString(PropInfo->PropType, PropInfo->Access->GetOrd(Instance), Brackets);
}
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets) {
  return GetSetProp(Instance, FindPropInfo(Instance, PropName), Brackets);
}

void SetSetProp(TObject* Instance, PPropInfo PropInfo, const String& Value) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkSet);
  CheckWritable(PropInfo);
  // The whole text is parsed before SetOrd is called, so one unknown element raises and leaves the
  // property unchanged.
  PropInfo->Access->SetOrd(Instance, StringToSet(PropInfo->PropType, Value));
}
void SetSetProp(TObject* Instance, const String& PropName, const String& Value) {
  SetSetProp(Instance, FindPropInfo(Instance, PropName), Value);
}

TObject* GetObjectProp(TObject* Instance, PPropInfo PropInfo, TClass MinClass) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkClass);
  TObject* o = PropInfo->Access->GetObj(Instance);
  // An object of another class gives the same null as an empty property; without MinClass there is
  // no filter.
  if (o && MinClass && !o->InheritsFrom(MinClass)) return nullptr;
  return o;
}
TObject* GetObjectProp(TObject* Instance, const String& PropName, TClass MinClass) {
  return GetObjectProp(Instance, FindPropInfo(Instance, PropName), MinClass);
}

void SetObjectProp(TObject* Instance, PPropInfo PropInfo, TObject* Value) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkClass);
  CheckWritable(PropInfo);
  PropInfo->Access->SetObj(Instance, Value);
}
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value) {
  SetObjectProp(Instance, FindPropInfo(Instance, PropName), Value);
}

Variant GetVariantProp(TObject* Instance, PPropInfo PropInfo) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkVariant);
  Variant v;
  PropInfo->Access->GetVar(Instance, v);
  return v;
}
Variant GetVariantProp(TObject* Instance, const String& PropName) {
  return GetVariantProp(Instance, FindPropInfo(Instance, PropName));
}

void SetVariantProp(TObject* Instance, PPropInfo PropInfo, const Variant& Value) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkVariant);
  CheckWritable(PropInfo);
  PropInfo->Access->SetVar(Instance, Value);
}
void SetVariantProp(TObject* Instance, const String& PropName, const Variant& Value) {
  SetVariantProp(Instance, FindPropInfo(Instance, PropName), Value);
}

std::any GetMethodProp(TObject* Instance, PPropInfo PropInfo) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkMethod);
  return PropInfo->Access->GetMethod(Instance);
}

void SetMethodProp(TObject* Instance, PPropInfo PropInfo, const std::any& Value) {
  CheckKind(PropInfo, PropInfo && PropInfo->PropType->Kind == tkMethod);
  PropInfo->Access->SetMethod(Instance, Value);
}

// Converts by kind to the matching Variant type. Class and method properties have no Variant form
// here and raise the invalid-type exception through the default case.
Variant GetPropValue(TObject* Instance, PPropInfo PropInfo, bool PreferStrings) {
  if (!PropInfo) throw EPropertyError(QString::fromLatin1(SUnknownPropertyFmt).arg(String()));
  PTypeInfo t = PropInfo->PropType;
  switch (t->Kind) {
    case tkInteger:
      return Variant(Integer(PropInfo->Access->GetOrd(Instance)));
    case tkInt64:
      return Variant(Int64(PropInfo->Access->GetOrd(Instance)));
    case tkChar:
    case tkWChar:
      return Variant(String(QChar(char16_t(PropInfo->Access->GetOrd(Instance)))));
    case tkEnumeration: {
      const Int64 v = PropInfo->Access->GetOrd(Instance);
      // Comes before the PreferStrings test, so a Boolean stays a Boolean even when the caller
      // prefers strings.
      if (t == BooleanTypeInfo()) return Variant(v != 0);
      if (PreferStrings) return Variant(GetEnumName(t, v));
      return Variant(Integer(v));
    }
    case tkSet: {
      const Int64 v = PropInfo->Access->GetOrd(Instance);
      if (PreferStrings) return Variant(SetToString(t, v, false));
      return Variant(Int64(v));
    }
    case tkFloat: {
      const Extended v = PropInfo->Access->GetFloat(Instance);
      switch (t->FloatType) {
        case TFloatType::ftCurr:
          // Goes through the scaled integer, so 12.34 becomes raw 123400 and no binary fraction
          // remains; a value beyond the Currency range raises EOverflow.
          return Variant(Currency::FromRaw(typinfo_detail::CurrencyRawFromFloat(v)));
        case TFloatType::ftDateTime:
          return Variant(TDateTime(double(v)));
        case TFloatType::ftSingle:
          return Variant(float(v));
        default:
          // Double, Extended and Comp end here, so an Extended is narrowed to double.
          return Variant(double(v));
      }
    }
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      return Variant(PropInfo->Access->GetStr(Instance));
    case tkVariant: {
      Variant v;
      PropInfo->Access->GetVar(Instance, v);
      return v;
    }
    default:
      InvalidPropType(PropInfo);
  }
}
Variant GetPropValue(TObject* Instance, const String& PropName, bool PreferStrings) {
  return GetPropValue(Instance, FindPropInfo(Instance, PropName), PreferStrings);
}

void SetPropValue(TObject* Instance, PPropInfo PropInfo, const Variant& Value) {
  if (!PropInfo) throw EPropertyError(QString::fromLatin1(SUnknownPropertyFmt).arg(String()));
  PTypeInfo t = PropInfo->PropType;
  // Method properties skip this check so that they reach the default case and are reported as an
  // invalid type, not as read-only.
  if (t->Kind != tkMethod) CheckWritable(PropInfo);
  switch (t->Kind) {
    case tkInteger: {
      if (VarIsStr(Value)) {
        // Named constants (clBtnFace) are accepted where the type has them.
        if (TIdentToInt f = FindIdentToInt(t)) {
          Integer i = 0;
          // When the converter does not know the text, control falls through to AsInteger below,
          // which leaves the text to the Variant's own conversion.
          if (f(Value.AsString(), i)) {
            PropInfo->Access->SetOrd(Instance, i);
            return;
          }
        }
      }
      PropInfo->Access->SetOrd(Instance, Value.AsInteger());
      return;
    }
    case tkInt64:
      PropInfo->Access->SetOrd(Instance, Value.AsInt64());
      return;
    case tkChar:
    case tkWChar: {
      if (VarIsStr(Value)) {
        const String s = Value.AsString();
        // The length counts UTF-16 units, so a character outside the basic plane counts as 2 and
        // is refused, like an empty string.
        if (s.size() != 1) throw EPropertyConvertError(QString::fromLatin1(SInvalidPropertyValue));
        PropInfo->Access->SetOrd(Instance, s[0].unicode());
      } else {
        PropInfo->Access->SetOrd(Instance, Value.AsInteger());
      }
      return;
    }
    case tkEnumeration:
      if (VarIsStr(Value)) {
        SetEnumProp(Instance, PropInfo, Value.AsString());
      } else {
        // True is mapped to 1 explicitly, so it fits the range 0..1 of BooleanTypeInfo whatever
        // number the Variant itself would give for it.
        const Int64 v = VarType(Value) == varBoolean ? (Value.AsBoolean() ? 1 : 0) : Value.AsInt64();
        if (v < t->MinValue || v > t->MaxValue)
          throw EPropertyConvertError(QString::fromLatin1(SInvalidPropertyElement).arg(v));
        PropInfo->Access->SetOrd(Instance, v);
      }
      return;
    case tkSet:
      // Text is parsed as element names; anything else is taken as the bit mask itself.
      if (VarIsStr(Value))
        SetSetProp(Instance, PropInfo, Value.AsString());
      else
        PropInfo->Access->SetOrd(Instance, Value.AsInt64());
      return;
    case tkFloat:
      // Val is the amount in ten-thousandths: raw 123400 gives 12.34. The long double divisor
      // keeps the division in long double, and CurrencyRawFromFloat is the way back.
      if (t->FloatType == TFloatType::ftCurr)
        PropInfo->Access->SetFloat(Instance, Extended(Value.AsCurrency().Val) / 10000.0L);
      else if (t->FloatType == TFloatType::ftDateTime)
        PropInfo->Access->SetFloat(Instance, Value.AsDateTime().Val);
      else
        PropInfo->Access->SetFloat(Instance, Value.AsDouble());
      return;
    case tkString:
    case tkLString:
    case tkWString:
    case tkUString:
      PropInfo->Access->SetStr(Instance, VarToStr(Value));
      return;
    case tkVariant:
      PropInfo->Access->SetVar(Instance, Value);
      return;
    default:
      InvalidPropType(PropInfo);
  }
}
void SetPropValue(TObject* Instance, const String& PropName, const Variant& Value) {
  SetPropValue(Instance, FindPropInfo(Instance, PropName), Value);
}

// Every check comes before SetMethod, so a failed binding leaves the event as it was. A null
// MethodOwner is reported as a method not found.
void BindEventToMethod(TObject* Instance, PPropInfo EventProp, TObject* MethodOwner, const String& MethodName) {
  CheckKind(EventProp, EventProp && EventProp->PropType->Kind == tkMethod);
  PMethodInfo m = MethodOwner ? FindPublishedMethod(MethodOwner->ClassType(), MethodName) : nullptr;
  if (!m) throw EMethodNotFound(QString::fromLatin1(SInvalidPropertyValue));
  // The parameter types must match exactly, since SetMethod receives the handler as a std::any,
  // whose content can be taken out only as the type that was put in.
  if (m->Signature != EventProp->PropType->MethodSignature)
    throw EPropertyError(QString::fromLatin1(SInvalidPropertyValue));
  EventProp->Access->SetMethod(Instance, m->Bind(MethodOwner));
  // Other objects get the handler without a note of its name. The name stored is the registered
  // spelling, not the one the caller passed.
  if (auto* c = dynamic_cast<TComponent*>(Instance)) c->SetEventMethodName(EventProp->Name, m->Name);
}

// Points the owner's published field named like the component at it, or clears that field when
// Enable is false. An unnamed component or a missing field is normal and does nothing.
void SetComponentReference(TObject* Owner, TComponent* Component, bool Enable) {
  if (!Owner || !Component || Component->Name().isEmpty()) return;
  PFieldInfo f = FindPublishedField(Owner->ClassType(), Component->Name());
  if (!f) return;
  // The class matters just when a pointer is stored; clearing the field needs no check.
  if (Enable && !Component->InheritsFrom(f->FieldClass)) throw EInvalidCast(QString::fromLatin1(SInvalidCast));
  f->Set(Owner, Enable ? Component : nullptr);
}

// ---- enumerations and sets -------------------------------------------------------------------------------------
String GetEnumName(PTypeInfo TypeInfo, Int64 Value) {
  if (!TypeInfo) return String();
  if (TypeInfo->Kind == tkInteger || TypeInfo->Kind == tkInt64) return QString::number(Value);
  const auto& vals = TypeInfo->EnumValues;
  // Contiguous enumerations index directly.
  const Int64 idx = Value - TypeInfo->MinValue;
  // With values 3, 4, 5 the value 5 has index 2 and matches at once. With 1, 2, 8 the value 8 has
  // index 7, beyond the end, and the scan below finds it. Comparing the entry itself catches gaps
  // and values declared out of order.
  if (idx >= 0 && idx < Int64(vals.size()) && vals[size_t(idx)] == Value) return TypeInfo->EnumNames[size_t(idx)];
  for (size_t i = 0; i < vals.size(); ++i)
    if (vals[i] == Value) return TypeInfo->EnumNames[i];
  return String();
}

// Returns -1 for a null type, an unknown name or text that is not a number. Names are compared
// without regard to case, and the first match wins.
Integer GetEnumValue(PTypeInfo TypeInfo, const String& Name) {
  if (!TypeInfo) return -1;
  if (TypeInfo->Kind == tkInteger) {
    bool ok = false;
    const int v = Name.toInt(&ok);
    return ok ? v : -1;
  }
  for (size_t i = 0; i < TypeInfo->EnumNames.size(); ++i)
    if (TypeInfo->EnumNames[i].compare(Name, Qt::CaseInsensitive) == 0) return Integer(TypeInfo->EnumValues[i]);
  return -1;
}

// SetType may be the set type or directly its element type. Bit n stands for the element with
// value n: with Red, Green, Blue as 0, 1, 2, the value 5 gives "Red,Blue".
String SetToString(PTypeInfo SetType, Int64 Value, bool Brackets) {
  String out;
  PTypeInfo comp = SetType ? (SetType->Kind == tkSet ? SetType->CompType : SetType) : nullptr;
  for (int bit = 0; bit < 64; ++bit) {
    // Shifting is done unsigned so that bit 63 can be tested like the others.
    if (!(UInt64(Value) & (UInt64(1) << bit))) continue;
    String n = comp ? GetEnumName(comp, bit) : String();
    // A bit without a name is written as its number, so it still shows in the text.
    if (n.isEmpty()) n = QString::number(bit);
    if (!out.isEmpty()) out += u',';
    out += n;
  }
  return Brackets ? u'[' + out + u']' : out;
}

// The reverse of SetToString: "[Red, Blue]" with Red = 0 and Blue = 2 gives 1 + 4 = 5. The
// brackets are optional.
Int64 StringToSet(PTypeInfo SetType, const String& Value) {
  PTypeInfo comp = SetType ? (SetType->Kind == tkSet ? SetType->CompType : SetType) : nullptr;
  String s = Value.trimmed();
  if (s.startsWith(u'[')) s.remove(0, 1);
  if (s.endsWith(u']')) s.chop(1);
  UInt64 result = 0;
  for (const QString& part : s.split(u',')) {
    const String name = part.trimmed();
    // Skipping empty parts makes an empty text and "[]" the empty set, and tolerates a trailing
    // comma.
    if (name.isEmpty()) continue;
    const Integer v = comp ? GetEnumValue(comp, name) : -1;
    // An element has to fit one of the 64 bits; a shift by a negative count or by 64 and more
    // would be undefined. A repeated name just sets its bit again.
    if (v < 0 || v > 63) throw EPropertyConvertError(QString::fromLatin1(SInvalidPropertyElement).arg(name));
    result |= UInt64(1) << v;
  }
  return Int64(result);
}
