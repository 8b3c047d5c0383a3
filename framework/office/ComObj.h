// Late-bound automation objects: an object is reached through a variant and driven by name (property get,
// property put, method call), with the arguments as variants, as an automation client drives a server.
// Servers are classes registered under a program id ("Excel.Application") and run in-process.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/Variants.h"

// A call the object refused: an unknown name, a wrong argument, a failure inside the server.
DECLARE_EXCEPTION(EOleError, Exception)
// The object could not be reached or created (no such class, no running instance).
DECLARE_EXCEPTION(EOleSysError, EOleError)

class OleVariant;
using TOleArgs = std::vector<Variant>;

class TAutoObject : public std::enable_shared_from_this<TAutoObject> {
 public:
  virtual ~TAutoObject() = default;
  // Names are compared ignoring case. The defaults raise EOleError "Unknown name".
  virtual OleVariant GetProperty(const String& Name, const TOleArgs& Args);
  virtual void SetProperty(const String& Name, const TOleArgs& Args, const Variant& Value);
  virtual OleVariant Call(const String& Name, const TOleArgs& Args);

 protected:
  [[noreturn]] static void UnknownName(const String& Name);
  // Argument I (0-based) as an integer / a flag / a text; EOleError when it is missing or of the wrong kind.
  static Integer IntArg(const TOleArgs& Args, size_t I, const String& Name);
  static bool Is(const String& Name, const char* Expected);
};

class OleVariant {
 public:
  OleVariant() = default;
  OleVariant(const Variant& V) : FValue(V) {}  // NOLINT: a value converts as in an automation client
  OleVariant(std::shared_ptr<TAutoObject> Object) : FObject(std::move(Object)) {}  // NOLINT

  bool IsEmpty() const { return !FObject && FValue.IsEmpty(); }
  bool IsObject() const { return bool(FObject); }
  const Variant& Value() const { return FValue; }
  TAutoObject* Object() const { return FObject.get(); }

  OleVariant OlePropertyGet(const String& Name, std::initializer_list<Variant> Args = {}) const;
  // The last argument is the value put; the ones before it are the property's indexes.
  void OlePropertySet(const String& Name, std::initializer_list<Variant> ArgsThenValue) const;
  void OleProcedure(const String& Name, std::initializer_list<Variant> Args = {}) const;
  OleVariant OleFunction(const String& Name, std::initializer_list<Variant> Args = {}) const;

 private:
  TAutoObject* Target() const;
  std::shared_ptr<TAutoObject> FObject;
  Variant FValue;
};

// Registers a server class; CreateOleObject makes a new instance, GetActiveOleObject returns the instance
// created last while one is alive, and raises EOleSysError otherwise.
void RegisterOleClass(const String& ProgId, std::function<std::shared_ptr<TAutoObject>()> Create);
OleVariant CreateOleObject(const String& ProgId);
OleVariant GetActiveOleObject(const String& ProgId);
