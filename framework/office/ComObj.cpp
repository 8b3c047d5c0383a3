/*
 * Provides late-bound automation objects inside the program: a registry maps class names to
 * factories, and OleVariant forwards property and method calls by name to the TAutoObject it
 * holds. A class must be registered before CreateOleObject can build it, and GetActiveOleObject
 * then finds the latest instance while something still owns it. Failures surface as EOleError or
 * EOleSysError exceptions.
 */
#include "framework/office/ComObj.h"

#include <map>

namespace {
struct TOleClass {
  std::function<std::shared_ptr<TAutoObject>()> Create;
  // Weak, so the registry never keeps an object alive by itself.
  std::weak_ptr<TAutoObject> Active;
};
// The function-local static is built on first use, so registering during static initialisation
// works in any order.
std::map<String, TOleClass>& Classes() {
  static std::map<String, TOleClass> classes;
  return classes;
}
String Key(const String& ProgId) { return ProgId.trimmed().toLower(); }
}  // namespace

// The base versions need no return because UnknownName always throws.
OleVariant TAutoObject::GetProperty(const String& Name, const TOleArgs&) { UnknownName(Name); }
void TAutoObject::SetProperty(const String& Name, const TOleArgs&, const Variant&) { UnknownName(Name); }
OleVariant TAutoObject::Call(const String& Name, const TOleArgs&) { UnknownName(Name); }

void TAutoObject::UnknownName(const String& Name) { throw EOleError(QStringLiteral("Unknown name: %1").arg(Name)); }

bool TAutoObject::Is(const String& Name, const char* Expected) {
  return Name.compare(QLatin1String(Expected), Qt::CaseInsensitive) == 0;
}

Integer TAutoObject::IntArg(const TOleArgs& Args, size_t I, const String& Name) {
  if (I >= Args.size() || Args[I].IsEmpty() || Args[I].IsNull())
    throw EOleError(QStringLiteral("%1: missing argument %2").arg(Name).arg(I + 1));
  // Conversion errors are rethrown as EOleError naming the method and the argument, counted from
  // 1.
  try {
    return Args[I].AsInteger();
  } catch (const Exception&) {
    throw EOleError(QStringLiteral("%1: argument %2 is not a number").arg(Name).arg(I + 1));
  }
}

TAutoObject* OleVariant::Target() const {
  if (!FObject) throw EOleError(QStringLiteral("Variant does not reference an automation object"));
  return FObject.get();
}

OleVariant OleVariant::OlePropertyGet(const String& Name, std::initializer_list<Variant> Args) const {
  return Target()->GetProperty(Name, TOleArgs(Args));
}

void OleVariant::OlePropertySet(const String& Name, std::initializer_list<Variant> ArgsThenValue) const {
  TAutoObject* t = Target();
  TOleArgs args(ArgsThenValue);
  if (args.empty()) throw EOleError(QStringLiteral("%1: no value to put").arg(Name));
  // The last argument is the value to put and those before it are indexes: {2, 5} puts 5 at index
  // 2.
  const Variant value = args.back();
  args.pop_back();
  t->SetProperty(Name, args, value);
}

void OleVariant::OleProcedure(const String& Name, std::initializer_list<Variant> Args) const {
  Target()->Call(Name, TOleArgs(Args));
}

OleVariant OleVariant::OleFunction(const String& Name, std::initializer_list<Variant> Args) const {
  return Target()->Call(Name, TOleArgs(Args));
}

void RegisterOleClass(const String& ProgId, std::function<std::shared_ptr<TAutoObject>()> Create) {
  // Registering a name again replaces its factory but keeps the active object.
  Classes()[Key(ProgId)].Create = std::move(Create);
}

OleVariant CreateOleObject(const String& ProgId) {
  // Using find rather than [] keeps failed lookups from adding empty entries.
  const auto it = Classes().find(Key(ProgId));
  if (it == Classes().end() || !it->second.Create)
    throw EOleSysError(QStringLiteral("Invalid class string: %1").arg(ProgId));
  std::shared_ptr<TAutoObject> o = it->second.Create();
  it->second.Active = o;
  return OleVariant(std::move(o));
}

OleVariant GetActiveOleObject(const String& ProgId) {
  const auto it = Classes().find(Key(ProgId));
  // lock() yields null once the last owner has gone, so an expired object is reported just like an
  // unknown class.
  std::shared_ptr<TAutoObject> o = it == Classes().end() ? nullptr : it->second.Active.lock();
  if (!o) throw EOleSysError(QStringLiteral("Operation unavailable: %1").arg(ProgId));
  return OleVariant(std::move(o));
}
