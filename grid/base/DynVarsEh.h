// Named dynamic variables: collections of Variant values found by name without regard to case, used to
// carry parameters between components that do not know each other's types. Asking for a name that is
// not there gives the collection's placeholder ("dummy") variable, which becomes a real member the
// moment something is assigned to it.
#pragma once

#include "framework/rtl/Classes.h"
#include "framework/rtl/Variants.h"

class TCustomDynVarsEh;
class TDynVarsEh;

class TCustomDynVarEh : public TCollectionItem {
  DECLARE_CLASS(TCustomDynVarEh, TCollectionItem)
 public:
  explicit TCustomDynVarEh(TCollection* Collection = nullptr);
  ~TCustomDynVarEh() override;

  // A placeholder of AOwnerWhenDummy's item class, in no collection; it joins that collection at its first
  // assignment.
  static TCustomDynVarEh* CreateAsDummy(TCustomDynVarsEh* AOwnerWhenDummy);
  // Sets the value to Unassigned.
  void Clear();
  // The collection the variable belongs to (for a dummy: the one it stands in for).
  TCustomDynVarsEh* VarCollection() const;
  bool IsDummy() const { return FIsDummy; }

 protected:
  void AssignTo(TPersistent* Dest) override;
  String GetDisplayName() const override;

  const String& GetName() const { return FName; }
  void SetName(const String& Value);
  const Variant& GetValue() const { return FData; }
  void SetValue(const Variant& Value);
  bool GetIsNull() const;
  bool GetAsBoolean() const;
  void SetAsBoolean(bool Value);
  Integer GetAsInteger() const;
  void SetAsInteger(Integer Value);
  double GetAsFloat() const;
  void SetAsFloat(double Value);
  Currency GetAsCurrency() const;
  void SetAsCurrency(Currency Value);
  TDateTime GetAsDateTime() const;
  void SetAsDateTime(TDateTime Value);
  TObject* GetAsRefObject() const;
  void SetAsRefObject(TObject* Value);
  String GetAsString() const;
  void SetAsString(const String& Value);

 private:
  friend class TCustomDynVarsEh;
  // Turns a dummy into a member of its collection before the first change.
  void CheckAdoptDummy();

  Variant FData;
  bool FIsDummy = false;
  String FName;
  TCustomDynVarsEh* FOwnerWhenDummy = nullptr;
};

class TDynVarEh : public TCustomDynVarEh {
  DECLARE_CLASS(TDynVarEh, TCustomDynVarEh)
 public:
  explicit TDynVarEh(TCollection* Collection = nullptr) : TCustomDynVarEh(Collection) {}

  const String& Name() const { return GetName(); }
  using TCustomDynVarEh::SetName;
  const Variant& Value() const { return GetValue(); }
  using TCustomDynVarEh::SetValue;
  bool IsNull() const { return GetIsNull(); }
  // Typed reads give False/0 for a null value and raise the Variant conversion error otherwise.
  bool AsBoolean() const { return GetAsBoolean(); }
  using TCustomDynVarEh::SetAsBoolean;
  Integer AsInteger() const { return GetAsInteger(); }
  using TCustomDynVarEh::SetAsInteger;
  double AsFloat() const { return GetAsFloat(); }
  using TCustomDynVarEh::SetAsFloat;
  Currency AsCurrency() const { return GetAsCurrency(); }
  using TCustomDynVarEh::SetAsCurrency;
  TDateTime AsDateTime() const { return GetAsDateTime(); }
  using TCustomDynVarEh::SetAsDateTime;
  // The reference is kept as a 64-bit integer value.
  TObject* AsRefObject() const { return GetAsRefObject(); }
  using TCustomDynVarEh::SetAsRefObject;
  // Writing AsString does not fire the collection's change notification.
  String AsString() const { return GetAsString(); }
  using TCustomDynVarEh::SetAsString;
};

class TStringVarEh : public TCustomDynVarEh {
  DECLARE_CLASS(TStringVarEh, TCustomDynVarEh)
 public:
  explicit TStringVarEh(TCollection* Collection = nullptr) : TCustomDynVarEh(Collection) {}

  const String& Name() const { return GetName(); }
  using TCustomDynVarEh::SetName;
  String Value() const { return GetAsString(); }
  void SetValue(const String& Value) { TCustomDynVarEh::SetValue(Value); }
};

class TCustomDynVarsEh : public TCollection {
  DECLARE_CLASS(TCustomDynVarsEh, TCollection)
 public:
  explicit TCustomDynVarsEh(TPersistent* AOwner, TClass ADynVarClass = TCustomDynVarEh::StaticClass());
  ~TCustomDynVarsEh() override;

  virtual TClass GetDynVarClass() const { return ItemClass(); }

  TCustomDynVarEh* FindDynVar(const String& VarName) const;
  bool VarExists(const String& VarName) const { return FindDynVar(VarName) != nullptr; }
  // The variable, or the dummy carrying the name when there is none.
  TCustomDynVarEh* GetDynVar(const String& VarName);
  TCustomDynVarEh* CreateDynVar(const String& VarName, const Variant& AValue);
  TCustomDynVarEh* CreateDynVar(const String& VarName, TObject* AValue);
  void AddDynVar(TCustomDynVarEh* Value);
  // Detaches the variable from this collection; the caller then owns it.
  void RemoveDynVar(TCustomDynVarEh* Value);
  void DeleteDynVar(const String& VarName);
  TCustomDynVarEh* GetItem(Integer Index) const { return static_cast<TCustomDynVarEh*>(TCollection::GetItem(Index)); }
  void SetItem(Integer Index, TCustomDynVarEh* Value) { TCollection::SetItem(Index, Value); }
  // Copies the values of the same-named variables of Value; other variables stay as they are.
  void AssignValues(TCustomDynVarsEh* Value);
  bool IsEqual(TCustomDynVarsEh* Value) const;

  TNotifyEvent OnChange;

 protected:
  void AssignTo(TPersistent* Dest) override;
  void Update(TCollectionItem* Item) override;
  TPersistent* GetOwner() const override { return FOwner; }
  void CheckDuplicateName(const String& VarName, const TCustomDynVarEh* Except = nullptr) const;

 private:
  friend class TCustomDynVarEh;
  void AdoptDummy(TCustomDynVarEh* Dummy);

  TCustomDynVarEh* FDummyVar = nullptr;
  TPersistent* FOwner;
};

class TDynVarsEh : public TCustomDynVarsEh {
  DECLARE_CLASS(TDynVarsEh, TCustomDynVarsEh)
 public:
  explicit TDynVarsEh(TPersistent* AOwner = nullptr) : TCustomDynVarsEh(AOwner, TDynVarEh::StaticClass()) {}

  TDynVarEh* Items(Integer Index) const { return static_cast<TDynVarEh*>(GetItem(Index)); }
  TDynVarEh* operator[](Integer Index) const { return Items(Index); }
  void SetItems(Integer Index, TDynVarEh* Value) { SetItem(Index, Value); }
  TDynVarEh* DynVar(const String& VarName) { return static_cast<TDynVarEh*>(GetDynVar(VarName)); }
  TDynVarEh* FindDynVar(const String& VarName) const {
    return static_cast<TDynVarEh*>(TCustomDynVarsEh::FindDynVar(VarName));
  }
  TDynVarEh* CreateDynVar(const String& VarName, const Variant& AValue) {
    return static_cast<TDynVarEh*>(TCustomDynVarsEh::CreateDynVar(VarName, AValue));
  }
  TDynVarEh* CreateDynVar(const String& VarName, TObject* AValue) {
    return static_cast<TDynVarEh*>(TCustomDynVarsEh::CreateDynVar(VarName, AValue));
  }
};

class TStringVarsEh : public TCustomDynVarsEh {
  DECLARE_CLASS(TStringVarsEh, TCustomDynVarsEh)
 public:
  explicit TStringVarsEh(TPersistent* AOwner = nullptr) : TCustomDynVarsEh(AOwner, TStringVarEh::StaticClass()) {}

  TStringVarEh* Items(Integer Index) const { return static_cast<TStringVarEh*>(GetItem(Index)); }
  TStringVarEh* operator[](Integer Index) const { return Items(Index); }
  void SetItems(Integer Index, TStringVarEh* Value) { SetItem(Index, Value); }
  TStringVarEh* DynVar(const String& VarName) { return static_cast<TStringVarEh*>(GetDynVar(VarName)); }
  TStringVarEh* FindDynVar(const String& VarName) const {
    return static_cast<TStringVarEh*>(TCustomDynVarsEh::FindDynVar(VarName));
  }
  TStringVarEh* CreateDynVar(const String& VarName, const String& AValue) {
    return static_cast<TStringVarEh*>(TCustomDynVarsEh::CreateDynVar(VarName, Variant(AValue)));
  }
  // Raise "A Variable named '%s' doesn't exist in the Collection '%s'" for a missing name.
  String GetVarValue(const String& VarName) const;
  void SetVarValue(const String& VarName, const String& Value);
  // One "Name=Value" line per variable, each ended by CR LF.
  String GetAsTextString() const;
  // Replaces the variables by the lines of TextString (CR LF, LF or CR); a line without "=" is a name
  // with an empty value. A repeated name raises; the variables before it stay.
  void SetFromTextString(const String& TextString);
};

// Objects that take a parameter bag (the drop-down forms).
struct IDynParamsInteractableEh : public virtual IInterface {
  DECLARE_IID("{6ECDE882-A30A-4D34-9C4F-6618FB50CB76}")
  virtual void SetDynParams(TDynVarsEh* DynParams) = 0;
  virtual void GetDynParams(TDynVarsEh*& DynParams) = 0;
};
