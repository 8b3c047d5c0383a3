// The component framework's Classes unit: pointer and object lists, string lists, streams, persistent objects,
// components, collections, interfaces and the class registry.
//
// Property access convention: a property P is read through P() and written through SetP(value); indexed
// properties take the index first (Strings(i), SetStrings(i, s)). Events are public std::function members.
//
// Streaming hooks declared here and defined together with the filer (Filer.cpp):
//   TComponent::ReadState, TComponent::WriteState, TComponent::DefineProperties, TStrings::DefineProperties,
//   TStream::ReadComponent, TStream::WriteComponent, TStream::ReadComponentRes, TStream::WriteComponentRes,
//   TStream::WriteDescendent.
#pragma once

#include <QHash>
#include <QStringList>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "framework/rtl/Sets.h"
#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"

class TFiler;
class TReader;
class TWriter;
class TEncoding;
class TStream;
class TStrings;
class TStringList;
class TPersistent;
class TComponent;
class TCollection;
class TCollectionItem;

DECLARE_EXCEPTION(EBitsError, Exception)

// ---- common small types --------------------------------------------------------------------------
using TNotifyEvent = std::function<void(TObject* Sender)>;
using TGetStrProc = std::function<void(const String& S)>;

enum TShiftStateItem {
  ssShift,
  ssAlt,
  ssCtrl,
  ssLeft,
  ssRight,
  ssMiddle,
  ssDouble,
  ssTouch,
  ssPen,
  ssCommand,
  ssHorizontal
};
using TShiftState = TSet<TShiftStateItem, 16>;

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
using TLeftRight = TAlignment;  // taLeftJustify or taRightJustify
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };
enum TBiDiMode { bdLeftToRight, bdRightToLeft, bdRightToLeftNoAlign, bdRightToLeftReadingOnly };
enum THelpType { htKeyword, htContext };
using THelpContext = Integer;
using TShortCut = Word;

// Module handle of the program; resources are looked up in the embedded resource tree whatever is passed.
inline constexpr THandle HInstance = 0;
inline constexpr THandle MainInstance = 0;

// Largest item count of the lists.
inline constexpr int MaxListSize = 0x7FFFFFF;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// ---- TList ---------------------------------------------------------------------------------------
enum TListNotification { lnAdded, lnExtracted, lnDeleted };
enum TListAssignOp { laCopy, laAnd, laOr, laXor, laSrcUnique, laDestUnique };
using TListSortCompare = std::function<Integer(Pointer Item1, Pointer Item2)>;

// List of untyped pointers. Descendants that override Notify must call Clear() in their own destructor,
// because the base destructor can no longer reach the override.
class TList : public TObject {
  DECLARE_CLASS(TList, TObject)
 public:
  TList() = default;
  ~TList() override;

  Integer Add(Pointer Item);
  virtual void Clear();
  void Delete(Integer Index);
  // Raises EListError with Msg formatted with Data ("%d").
  [[noreturn]] static void Error(const String& Msg, NativeInt Data);
  void Exchange(Integer Index1, Integer Index2);
  TList* Expand();
  Pointer Extract(Pointer Item);
  Pointer First() const;
  Integer IndexOf(Pointer Item) const;
  void Insert(Integer Index, Pointer Item);
  Pointer Last() const;
  void Move(Integer CurIndex, Integer NewIndex);
  Integer Remove(Pointer Item);
  void Pack();
  void Sort(const TListSortCompare& Compare);
  void Assign(TList* ListA, TListAssignOp AOperator = laCopy, TList* ListB = nullptr);

  Integer Capacity() const { return Integer(FList.capacity()); }
  void SetCapacity(Integer NewCapacity);
  Integer Count() const { return Integer(FList.size()); }
  void SetCount(Integer NewCount);
  Pointer Items(Integer Index) const { return Get(Index); }
  void SetItems(Integer Index, Pointer Item) { Put(Index, Item); }
  Pointer operator[](Integer Index) const { return Get(Index); }
  Pointer* List() { return FList.data(); }

 protected:
  Pointer Get(Integer Index) const;
  void Put(Integer Index, Pointer Item);
  virtual void Grow();
  virtual void Notify(Pointer Ptr, TListNotification Action);

 private:
  std::vector<Pointer> FList;
};

// A TList guarded by a (recursive) lock.
class TThreadList : public TObject {
  DECLARE_CLASS(TThreadList, TObject)
 public:
  TThreadList();
  ~TThreadList() override;
  void Add(Pointer Item);
  void Clear();
  TList* LockList();
  void Remove(Pointer Item);
  void UnlockList();
  // Add ignores an item already present by default (dupIgnore); dupError raises.
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }

 private:
  TList* FList;
  std::recursive_mutex FLock;
  TDuplicates FDuplicates = dupIgnore;
};

// Object list: frees the objects it removes when OwnsObjects (the default).
class TObjectList : public TList {
  DECLARE_CLASS(TObjectList, TList)
 public:
  TObjectList() : TObjectList(true) {}
  explicit TObjectList(bool AOwnsObjects) : FOwnsObjects(AOwnsObjects) {}
  TObjectList(TComponent*) = delete;  // keeps the class factory on the default constructor
  ~TObjectList() override;

  Integer Add(TObject* AObject) { return TList::Add(AObject); }
  TObject* Extract(TObject* Item) { return static_cast<TObject*>(TList::Extract(Item)); }
  Integer Remove(TObject* AObject) { return TList::Remove(AObject); }
  Integer IndexOf(TObject* AObject) const { return TList::IndexOf(AObject); }
  Integer FindInstanceOf(TClass AClass, bool AExact = true, Integer AStartAt = 0) const;
  void Insert(Integer Index, TObject* AObject) { TList::Insert(Index, AObject); }
  TObject* First() const { return static_cast<TObject*>(TList::First()); }
  TObject* Last() const { return static_cast<TObject*>(TList::Last()); }
  TObject* Items(Integer Index) const { return static_cast<TObject*>(Get(Index)); }
  void SetItems(Integer Index, TObject* AObject);
  TObject* operator[](Integer Index) const { return Items(Index); }
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

 protected:
  void Notify(Pointer Ptr, TListNotification Action) override;

 private:
  bool FOwnsObjects;
};

// Component list: removes a component from itself when the component is freed elsewhere.
class TComponentList : public TObjectList {
  DECLARE_CLASS(TComponentList, TObjectList)
 public:
  TComponentList() : TComponentList(true) {}
  explicit TComponentList(bool AOwnsObjects);
  TComponentList(TComponent*) = delete;
  ~TComponentList() override;

  Integer Add(TComponent* AComponent);
  TComponent* Extract(TComponent* Item);
  Integer Remove(TComponent* AComponent);
  Integer IndexOf(TComponent* AComponent) const;
  void Insert(Integer Index, TComponent* AComponent);
  TComponent* First() const;
  TComponent* Last() const;
  TComponent* Items(Integer Index) const;
  void SetItems(Integer Index, TComponent* AComponent);
  TComponent* operator[](Integer Index) const { return Items(Index); }

 protected:
  void Notify(Pointer Ptr, TListNotification Action) override;

 private:
  friend class TComponentListNexus;
  void HandleFreeNotify(TComponent* AComponent);
  TComponent* FNexus = nullptr;
};

// List of classes.
class TClassList : public TList {
  DECLARE_CLASS(TClassList, TList)
 public:
  Integer Add(TClass AClass) { return TList::Add(const_cast<TMetaClass*>(AClass)); }
  TClass Extract(TClass Item) { return static_cast<TClass>(TList::Extract(const_cast<TMetaClass*>(Item))); }
  Integer Remove(TClass AClass) { return TList::Remove(const_cast<TMetaClass*>(AClass)); }
  Integer IndexOf(TClass AClass) const { return TList::IndexOf(const_cast<TMetaClass*>(AClass)); }
  void Insert(Integer Index, TClass AClass) { TList::Insert(Index, const_cast<TMetaClass*>(AClass)); }
  TClass First() const { return static_cast<TClass>(TList::First()); }
  TClass Last() const { return static_cast<TClass>(TList::Last()); }
  TClass Items(Integer Index) const { return static_cast<TClass>(Get(Index)); }
  void SetItems(Integer Index, TClass AClass) { Put(Index, const_cast<TMetaClass*>(AClass)); }
  TClass operator[](Integer Index) const { return Items(Index); }
};

// ---- TBits -----------------------------------------------------------------------------------------
class TBits : public TObject {
  DECLARE_CLASS(TBits, TObject)
 public:
  bool Bits(Integer Index) const;
  void SetBits(Integer Index, bool Value);  // grows the set when Index >= Size
  bool operator[](Integer Index) const { return Bits(Index); }
  Integer OpenBit() const;  // first clear bit, Size when all are set
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);

 private:
  std::vector<std::uint64_t> FBits;
  Integer FSize = 0;
};

// ---- interfaces ------------------------------------------------------------------------------------
struct TGUID {
  Cardinal D1 = 0;
  Word D2 = 0;
  Word D3 = 0;
  Byte D4[8] = {};

  friend constexpr bool operator==(const TGUID&, const TGUID&) = default;
  // Compile-time parse of "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; a malformed literal does not compile.
  static constexpr TGUID FromLiteral(const char* S);
  static TGUID Empty() { return TGUID(); }
  static TGUID NewGuid();

 private:
  static constexpr int HexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : throw "invalid GUID literal";
  }
  static constexpr unsigned long long Hex(const char* s, int n) {
    unsigned long long v = 0;
    for (int i = 0; i < n; ++i) v = v * 16 + unsigned(HexDigit(s[i]));
    return v;
  }
};

constexpr TGUID TGUID::FromLiteral(const char* S) {
  if (S[0] != '{' || S[9] != '-' || S[14] != '-' || S[19] != '-' || S[24] != '-' || S[37] != '}' || S[38] != 0)
    throw "invalid GUID literal";
  TGUID g;
  g.D1 = Cardinal(Hex(S + 1, 8));
  g.D2 = Word(Hex(S + 10, 4));
  g.D3 = Word(Hex(S + 15, 4));
  g.D4[0] = Byte(Hex(S + 20, 2));
  g.D4[1] = Byte(Hex(S + 22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = Byte(Hex(S + 25 + 2 * i, 2));
  return g;
}

// Raises EConvertError "'%s' is not a valid GUID value" for malformed text.
TGUID StringToGUID(const String& S);
String GUIDToString(const TGUID& GUID);
bool IsEqualGUID(const TGUID& A, const TGUID& B);
HResult CreateGUID(TGUID& GUID);

// Root interface. Interfaces derive from it *virtually* so that an object implementing several interfaces
// carries one reference count:  struct IFoo : public virtual IInterface { DECLARE_IID("{...}") ... };
class IInterface {
 public:
  static constexpr TGUID IID = TGUID::FromLiteral("{00000000-0000-0000-C000-000000000046}");
  virtual HResult QueryInterface(const TGUID& IID, void** Obj) = 0;
  virtual Integer _AddRef() = 0;
  virtual Integer _Release() = 0;

 protected:
  ~IInterface() = default;
};
using IUnknown = IInterface;

#define DECLARE_IID(GuidLiteral) static constexpr TGUID IID = TGUID::FromLiteral(GuidLiteral);

// Fills Obj with the interface I of Self when IID names I (or one of Is...). Use in QueryInterface overrides:
//   HResult QueryInterface(const TGUID& IID, void** Obj) override {
//     return GetInterfaceOf<IFoo, IBar>(this, IID, Obj) ? S_OK : inherited::QueryInterface(IID, Obj); }
template <class I, class... Is, class C>
bool GetInterfaceOf(C* Self, const TGUID& IID, void** Obj) {
  if (IID == I::IID) {
    I* p = static_cast<I*>(Self);
    p->_AddRef();
    *Obj = p;
    return true;
  }
  if constexpr (sizeof...(Is) > 0)
    return GetInterfaceOf<Is...>(Self, IID, Obj);
  else
    return false;
}

// Reference-counted smart pointer for interfaces (adds a reference on copy, releases on destruction).
template <class T>
class TInterfacePtr {
 public:
  TInterfacePtr() = default;
  TInterfacePtr(std::nullptr_t) {}
  TInterfacePtr(T* p) : FIntf(p) {
    if (FIntf) FIntf->_AddRef();
  }
  TInterfacePtr(const TInterfacePtr& o) : TInterfacePtr(o.FIntf) {}
  TInterfacePtr(TInterfacePtr&& o) noexcept : FIntf(std::exchange(o.FIntf, nullptr)) {}
  ~TInterfacePtr() { reset(); }
  TInterfacePtr& operator=(const TInterfacePtr& o) {
    if (o.FIntf) o.FIntf->_AddRef();
    T* old = std::exchange(FIntf, o.FIntf);
    if (old) old->_Release();
    return *this;
  }
  TInterfacePtr& operator=(TInterfacePtr&& o) noexcept {
    if (this != &o) {
      T* old = std::exchange(FIntf, std::exchange(o.FIntf, nullptr));
      if (old) old->_Release();
    }
    return *this;
  }
  TInterfacePtr& operator=(T* p) { return *this = TInterfacePtr(p); }
  void reset() {
    if (T* old = std::exchange(FIntf, nullptr)) old->_Release();
  }
  // Takes over a reference already counted (as QueryInterface returns one).
  void Attach(T* p) {
    reset();
    FIntf = p;
  }
  T* Detach() { return std::exchange(FIntf, nullptr); }
  T* get() const { return FIntf; }
  T* operator->() const { return FIntf; }
  T& operator*() const { return *FIntf; }
  explicit operator bool() const { return FIntf != nullptr; }
  friend bool operator==(const TInterfacePtr& a, const TInterfacePtr& b) { return a.FIntf == b.FIntf; }
  friend bool operator==(const TInterfacePtr& a, std::nullptr_t) { return a.FIntf == nullptr; }
  // Out-parameter for QueryInterface/Supports: releases the current value first.
  void** put() {
    reset();
    return reinterpret_cast<void**>(&FIntf);
  }

 private:
  T* FIntf = nullptr;
};

// Object with a reference count that frees itself when the last reference goes. Created with a count of 0.
class TInterfacedObject : public TObject, public virtual IInterface {
  DECLARE_CLASS(TInterfacedObject, TObject)
 public:
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override;
  Integer _Release() override;
  Integer RefCount() const { return FRefCount.load(); }

 protected:
  std::atomic<Integer> FRefCount{0};
  friend bool Supports(TObject* Instance, const TGUID& IID);
};

// Supports: asks an object or interface for an interface. The out forms return a counted reference.
bool Supports(IInterface* Instance, const TGUID& IID, void** Intf);
bool Supports(IInterface* Instance, const TGUID& IID);
bool Supports(TObject* Instance, const TGUID& IID, void** Intf);
// Does not touch the reference count (an object with no references is not freed by asking).
bool Supports(TObject* Instance, const TGUID& IID);
template <class I>
bool Supports(TObject* Instance, TInterfacePtr<I>& Intf) {
  return Supports(Instance, I::IID, Intf.put());
}
template <class I, class J>
bool Supports(const TInterfacePtr<J>& Instance, TInterfacePtr<I>& Intf) {
  return Supports(static_cast<IInterface*>(Instance.get()), I::IID, Intf.put());
}

// Thread-safe list of interfaces.
class TInterfaceList : public TInterfacedObject {
  DECLARE_CLASS(TInterfaceList, TInterfacedObject)
 public:
  Integer Add(const TInterfacePtr<IInterface>& Item);
  void Clear();
  void Delete(Integer Index);
  void Exchange(Integer Index1, Integer Index2);
  TInterfacePtr<IInterface> First() const;
  Integer IndexOf(const TInterfacePtr<IInterface>& Item) const;
  void Insert(Integer Index, const TInterfacePtr<IInterface>& Item);
  TInterfacePtr<IInterface> Last() const;
  Integer Remove(const TInterfacePtr<IInterface>& Item);
  void Lock() { FLock.lock(); }
  void Unlock() { FLock.unlock(); }
  Integer Count() const;
  TInterfacePtr<IInterface> Items(Integer Index) const;
  void SetItems(Integer Index, const TInterfacePtr<IInterface>& Item);

 private:
  std::vector<TInterfacePtr<IInterface>> FList;
  mutable std::recursive_mutex FLock;
};

// ---- TPersistent -----------------------------------------------------------------------------------
class TPersistent : public TObject {
  DECLARE_CLASS(TPersistent, TObject)
 public:
  // Copies Source into this object; falls back to Source->AssignTo(this). Raises EConvertError
  // "Cannot assign a %s to a %s" when neither side knows the other ("nil" for a null Source).
  virtual void Assign(TPersistent* Source);
  virtual String GetNamePath() const;
  // Extra (non-published) data written into layouts: string-list lines, picture data, design positions.
  virtual void DefineProperties(TFiler* Filer);

 protected:
  virtual void AssignTo(TPersistent* Dest);
  virtual TPersistent* GetOwner() const { return nullptr; }
  [[noreturn]] void AssignError(TPersistent* Source);
};

// Persistent object that answers interface queries; counts references through its owner's interface.
class TInterfacedPersistent : public TPersistent, public virtual IInterface {
  DECLARE_CLASS(TInterfacedPersistent, TPersistent)
 public:
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  Integer _AddRef() override;
  Integer _Release() override;
};

// ---- TStrings / TStringList -------------------------------------------------------------------------

class TStrings : public TPersistent {
  DECLARE_CLASS(TStrings, TPersistent)
 public:
  TStrings();
  ~TStrings() override;

  virtual Integer Add(const String& S);
  virtual Integer AddObject(const String& S, TObject* AObject);
  Integer AddPair(const String& Name, const String& Value, TObject* AObject = nullptr);
  void Append(const String& S) { Add(S); }
  virtual void AddStrings(TStrings* Strings);
  void AddStrings(const QStringList& Strings);
  void Assign(TPersistent* Source) override;
  void BeginUpdate();
  void EndUpdate();
  virtual void Clear() = 0;
  virtual void Delete(Integer Index) = 0;
  virtual void Exchange(Integer Index1, Integer Index2);
  // Same strings in the same order (case-sensitive; objects are not compared).
  bool Equals(TStrings* Strings) const;
  virtual Integer IndexOf(const String& S) const;
  virtual Integer IndexOfName(const String& Name) const;
  virtual Integer IndexOfObject(TObject* AObject) const;
  virtual void Insert(Integer Index, const String& S) = 0;
  virtual void InsertObject(Integer Index, const String& S, TObject* AObject);
  virtual void Move(Integer CurIndex, Integer NewIndex);

  // Text files: BOM detection on load (UTF-8, UTF-16 LE/BE), the default encoding otherwise (ANSI, CP1251).
  // Saving uses the given encoding, else the one found on the last load, else DefaultEncoding; a BOM is
  // written when WriteBOM and the encoding has one.
  virtual void LoadFromFile(const String& FileName, TEncoding* Encoding = nullptr);
  virtual void LoadFromStream(TStream* Stream, TEncoding* Encoding = nullptr);
  virtual void SaveToFile(const String& FileName, TEncoding* Encoding = nullptr);
  virtual void SaveToStream(TStream* Stream, TEncoding* Encoding = nullptr);

  Integer Count() const { return GetCount(); }
  Integer Capacity() const { return GetCapacity(); }
  void SetCapacity(Integer NewCapacity) { DoSetCapacity(NewCapacity); }
  String Strings(Integer Index) const { return Get(Index); }
  void SetStrings(Integer Index, const String& S) { Put(Index, S); }
  String operator[](Integer Index) const { return Get(Index); }
  TObject* Objects(Integer Index) const { return GetObject(Index); }
  void SetObjects(Integer Index, TObject* AObject) { PutObject(Index, AObject); }
  String Names(Integer Index) const;
  String Values(const String& Name) const;
  void SetValues(const String& Name, const String& Value);
  String ValueFromIndex(Integer Index) const;
  void SetValueFromIndex(Integer Index, const String& Value);

  String Text() const { return GetTextStr(); }
  void SetText(const String& Value) { SetTextStr(Value); }
  String CommaText() const;
  void SetCommaText(const String& Value);
  String DelimitedText() const;
  void SetDelimitedText(const String& Value);
  QChar Delimiter() const { return FDelimiter; }
  void SetDelimiter(QChar Value) { FDelimiter = Value; }
  QChar QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(QChar Value) { FQuoteChar = Value; }
  bool StrictDelimiter() const { return FStrictDelimiter; }
  void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }
  QChar NameValueSeparator() const { return FNameValueSeparator; }
  void SetNameValueSeparator(QChar Value) { FNameValueSeparator = Value; }
  String LineBreak() const { return FLineBreak; }
  void SetLineBreak(const String& Value) { FLineBreak = Value; }
  bool TrailingLineBreak() const { return FTrailingLineBreak; }
  void SetTrailingLineBreak(bool Value) { FTrailingLineBreak = Value; }
  bool WriteBOM() const { return FWriteBOM; }
  void SetWriteBOM(bool Value) { FWriteBOM = Value; }
  TEncoding* DefaultEncoding() const;  // TEncoding::Default() unless set
  void SetDefaultEncoding(TEncoding* Value);
  TEncoding* Encoding() const { return FEncoding; }
  Integer UpdateCount() const { return FUpdateCount; }

  QStringList ToStringArray() const;
  void DefineProperties(TFiler* Filer) override;  // "Strings" list; defined with the filer

 protected:
  virtual String Get(Integer Index) const = 0;
  virtual Integer GetCount() const = 0;
  virtual TObject* GetObject(Integer Index) const;
  virtual void Put(Integer Index, const String& S);
  virtual void PutObject(Integer Index, TObject* AObject);
  virtual Integer GetCapacity() const { return GetCount(); }
  virtual void DoSetCapacity(Integer NewCapacity);
  virtual String GetTextStr() const;
  virtual void SetTextStr(const String& Value);
  virtual void SetUpdateState(bool Updating);
  // Comparison used by IndexOf / IndexOfName: AnsiCompareText.
  virtual Integer CompareStrings(const String& S1, const String& S2) const;
  [[noreturn]] void Error(const String& Msg, NativeInt Data) const;
  String ExtractName(const String& S) const;

 private:
  TEncoding* FEncoding = nullptr;
  TEncoding* FDefaultEncoding = nullptr;
  String FLineBreak;
  QChar FDelimiter = u',';
  QChar FQuoteChar = u'"';
  QChar FNameValueSeparator = u'=';
  Integer FUpdateCount = 0;
  bool FStrictDelimiter = false;
  bool FTrailingLineBreak = true;
  bool FWriteBOM = true;
};

using TStringListSortCompare = std::function<Integer(TStringList* List, Integer Index1, Integer Index2)>;

struct TStringItem {
  String FString;
  TObject* FObject = nullptr;
};

class TStringList : public TStrings {
  DECLARE_CLASS(TStringList, TStrings)
 public:
  TStringList() = default;
  explicit TStringList(bool OwnsObjects) : FOwnsObject(OwnsObjects) {}
  TStringList(TDuplicates Duplicates, bool Sorted, bool CaseSensitive);
  TStringList(TComponent*) = delete;  // keeps the class factory on the default constructor
  ~TStringList() override;

  Integer Add(const String& S) override;
  Integer AddObject(const String& S, TObject* AObject) override;
  void Assign(TPersistent* Source) override;
  void Clear() override;
  void Delete(Integer Index) override;
  void Exchange(Integer Index1, Integer Index2) override;
  // Binary search on a sorted list: true when found; Index = position found or insertion point.
  virtual bool Find(const String& S, Integer& Index) const;
  Integer IndexOf(const String& S) const override;
  void Insert(Integer Index, const String& S) override;
  void InsertObject(Integer Index, const String& S, TObject* AObject) override;
  void Move(Integer CurIndex, Integer NewIndex) override;
  virtual void Sort();
  virtual void CustomSort(const TStringListSortCompare& Compare);

  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value);
  bool OwnsObjects() const { return FOwnsObject; }
  void SetOwnsObjects(bool Value) { FOwnsObject = Value; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

 protected:
  virtual void Changed();
  virtual void Changing();
  String Get(Integer Index) const override;
  Integer GetCapacity() const override { return Integer(FList.capacity()); }
  Integer GetCount() const override { return Integer(FList.size()); }
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  void PutObject(Integer Index, TObject* AObject) override;
  void DoSetCapacity(Integer NewCapacity) override;
  void SetUpdateState(bool Updating) override;
  // AnsiCompareStr when CaseSensitive, AnsiCompareText otherwise.
  Integer CompareStrings(const String& S1, const String& S2) const override;
  virtual void InsertItem(Integer Index, const String& S, TObject* AObject);

 private:
  void CheckIndex(Integer Index) const;
  void SortItems();
  std::vector<TStringItem> FList;
  TDuplicates FDuplicates = dupIgnore;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObject = false;
};

// ---- streams ---------------------------------------------------------------------------------------
enum TSeekOrigin { soBeginning, soCurrent, soEnd };
inline constexpr Word soFromBeginning = 0;
inline constexpr Word soFromCurrent = 1;
inline constexpr Word soFromEnd = 2;

// File open modes and share flags.
inline constexpr Word fmCreate = 0xFF00;
inline constexpr Word fmOpenRead = 0x0000;
inline constexpr Word fmOpenWrite = 0x0001;
inline constexpr Word fmOpenReadWrite = 0x0002;
inline constexpr Word fmExclusive = 0x0004;  // with fmCreate: fail when the file exists
inline constexpr Word fmShareCompat = 0x0000;
inline constexpr Word fmShareExclusive = 0x0010;
inline constexpr Word fmShareDenyWrite = 0x0020;
inline constexpr Word fmShareDenyRead = 0x0030;
inline constexpr Word fmShareDenyNone = 0x0040;

class TStream : public TObject {
  DECLARE_CLASS(TStream, TObject)
 public:
  // Reads/writes up to Count bytes at the position; returns the number transferred.
  virtual Integer Read(void* Buffer, Integer Count) = 0;
  virtual Integer Write(const void* Buffer, Integer Count) = 0;
  virtual Int64 Seek(Int64 Offset, TSeekOrigin Origin) = 0;
  Integer Read(TBytes& Buffer, Integer Offset, Integer Count);
  Integer Write(const TBytes& Buffer, Integer Offset, Integer Count);
  // All or nothing: EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, Int64 Count);
  void WriteBuffer(const void* Buffer, Int64 Count);
  // Copies Count bytes from Source's position (0 = the whole of Source from its start).
  Int64 CopyFrom(TStream* Source, Int64 Count = 0);

  Int64 Position() { return Seek(0, soCurrent); }
  void SetPosition(Int64 Pos) { Seek(Pos, soBeginning); }
  Int64 Size() { return GetSize(); }
  virtual void SetSize(Int64 NewSize);

  // Component streaming (binary layout); defined with the filer.
  TComponent* ReadComponent(TComponent* Instance);
  TComponent* ReadComponentRes(TComponent* Instance);
  void WriteComponent(TComponent* Instance);
  void WriteComponentRes(const String& ResName, TComponent* Instance);
  void WriteDescendent(TComponent* Instance, TComponent* Ancestor);

 protected:
  virtual Int64 GetSize();
};

// Stream over an operating-system file descriptor.
class THandleStream : public TStream {
  DECLARE_CLASS(THandleStream, TStream)
 public:
  explicit THandleStream(THandle AHandle) : FHandle(AHandle) {}
  using TStream::Read;
  using TStream::Write;
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SetSize(Int64 NewSize) override;
  THandle Handle() const { return FHandle; }

 protected:
  THandle FHandle;
};

class TFileStream : public THandleStream {
  DECLARE_CLASS(TFileStream, THandleStream)
 public:
  // EFCreateError "Cannot create file \"%s\". %s" / EFOpenError "Cannot open file \"%s\". %s".
  TFileStream(const String& AFileName, Word Mode);
  TFileStream(const String& AFileName, Word Mode, Cardinal Rights);
  ~TFileStream() override;
  const String& FileName() const { return FFileName; }

 private:
  String FFileName;
};

// Stream over a block of memory it does not grow.
class TCustomMemoryStream : public TStream {
  DECLARE_CLASS(TCustomMemoryStream, TStream)
 public:
  using TStream::Read;
  using TStream::Write;
  Integer Read(void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void SaveToStream(TStream* Stream);
  void SaveToFile(const String& FileName);
  Pointer Memory() const { return FMemory; }

 protected:
  void SetPointer(Pointer Ptr, Int64 ASize);
  Int64 GetSize() override { return FSize; }
  Pointer FMemory = nullptr;
  Int64 FSize = 0;
  Int64 FPosition = 0;
};

class TMemoryStream : public TCustomMemoryStream {
  DECLARE_CLASS(TMemoryStream, TCustomMemoryStream)
 public:
  TMemoryStream() = default;
  ~TMemoryStream() override;
  void Clear();
  void LoadFromStream(TStream* Stream);
  void LoadFromFile(const String& FileName);
  void SetSize(Int64 NewSize) override;
  using TStream::Write;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Capacity() const { return FCapacity; }
  void SetCapacity(Int64 NewCapacity);

 protected:
  // Growth hook: rounds NewCapacity (the default rounds up to 8 KB blocks), then returns the memory block
  // of that capacity (Memory itself when unchanged, nullptr for 0). Raises EStreamError when out of memory.
  // A descendant that keeps the block in storage of its own calls SetPointer(nullptr, 0) in its destructor.
  virtual Pointer Realloc(Int64& NewCapacity);

 private:
  Int64 FCapacity = 0;
};

// Memory stream over a byte array.
class TBytesStream : public TMemoryStream {
  DECLARE_CLASS(TBytesStream, TMemoryStream)
 public:
  TBytesStream() = default;
  explicit TBytesStream(const TBytes& ABytes);
  ~TBytesStream() override;
  // The bytes written so far (Size bytes).
  TBytes Bytes() const;

 protected:
  Pointer Realloc(Int64& NewCapacity) override;

 private:
  TBytes FBytes;
};

// Byte stream holding text in an encoding (default: the ANSI code page, as the platform).
class TStringStream : public TBytesStream {
  DECLARE_CLASS(TStringStream, TBytesStream)
 public:
  TStringStream();
  explicit TStringStream(const String& AString);
  TStringStream(const String& AString, TEncoding* AEncoding, bool AOwnsEncoding = false);
  explicit TStringStream(const TBytes& ABytes);
  ~TStringStream() override;
  String DataString() const;
  String ReadString(Integer Count);
  void WriteString(const String& AString);
  TEncoding* Encoding() const { return FEncoding; }

 private:
  TEncoding* FEncoding = nullptr;
  bool FOwnsEncoding = false;
};

// Read-only stream over an embedded resource. Resources are the files under the repository's resources/
// folder, embedded at ":/<path>"; ResName is a file's base name (no extension), case-insensitive.
extern const String RT_RCDATA;
class TResourceStream : public TCustomMemoryStream {
  DECLARE_CLASS(TResourceStream, TCustomMemoryStream)
 public:
  // EResNotFound "Resource %s not found".
  TResourceStream(THandle Instance, const String& ResName, const String& ResType = RT_RCDATA);
  using TStream::Write;
  Integer Write(const void* Buffer, Integer Count) override;
  // Path of the embedded file (":/layouts/TForm1.dfm").
  const String& ResourcePath() const { return FPath; }

 private:
  QByteArray FData;
  String FPath;
};

// Resource lookup used by TResourceStream: the embedded path for a name ("" when absent).
String FindResourcePath(const String& ResName, const String& ResType = RT_RCDATA);
bool ResourceExists(const String& ResName, const String& ResType = RT_RCDATA);

// ---- TComponent ------------------------------------------------------------------------------------
enum TOperation { opInsert, opRemove };
enum TComponentStateItem {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = TSet<TComponentStateItem, 16>;
enum TComponentStyleItem { csInheritable, csCheckPropAvail, csSubComponent, csTransient };
using TComponentStyle = TSet<TComponentStyleItem, 8>;
using TGetChildProc = std::function<void(TComponent* Child)>;

// A component is no interface of its own: one that implements interfaces derives from them too and answers
// IInterface through them (COMPONENT_INTERFACES below). So the many component classes that implement none
// carry no shared interface base, whose tables every class under it would otherwise repeat for each of its bases.
// In a component class that implements interfaces (class TFoo : public TBar, public IFoo): the interfaces' root
// functions are the component's own, as Base (the component class it derives from) has them; a class that answers
// more interfaces overrides QueryInterface itself and declares the other two with COMPONENT_INTERFACE_COUNTING.
#define COMPONENT_INTERFACE_COUNTING(Base)                      \
  Integer _AddRef() override { return Base::_AddRef(); }      \
  Integer _Release() override { return Base::_Release(); }
#define COMPONENT_INTERFACES(Base)                                                                        \
  HResult QueryInterface(const TGUID& IID, void** Obj) override { return Base::QueryInterface(IID, Obj); } \
  COMPONENT_INTERFACE_COUNTING(Base)

struct TIdentKey;

class TComponent : public TPersistent {
  DECLARE_CLASS(TComponent, TPersistent)
 public:
  explicit TComponent(TComponent* AOwner);
  // Frees the owned components and tells free-notification clients that this component goes.
  ~TComponent() override;

  void DestroyComponents();
  void Destroying();
  // Case-insensitive search among the owned components; nullptr when absent or Name is empty.
  TComponent* FindComponent(const String& AName) const;
  // Asks AComponent to tell this component (Notification opRemove) when it is freed, and vice versa.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  String GetNamePath() const override;
  virtual TComponent* GetParentComponent() const { return nullptr; }
  virtual bool HasParent() const { return false; }
  bool IsImplementorOf(IInterface* I) const;

  TComponent* Owner() const { return FOwner; }
  Integer ComponentCount() const { return Integer(FComponents.size()); }
  TComponent* Components(Integer Index) const;
  const std::vector<TComponent*>& ComponentList() const { return FComponents; }
  Integer ComponentIndex() const;
  void SetComponentIndex(Integer Value);
  const String& Name() const { return FName; }
  // EComponentError "'%s' is not a valid component name" / "A component named %s already exists".
  virtual void SetName(const String& NewName);
  NativeInt Tag() const { return FTag; }
  void SetTag(NativeInt Value) { FTag = Value; }
  TComponentState ComponentState() const { return FComponentState; }
  TComponentStyle ComponentStyle() const { return FComponentStyle; }
  // Design position of non-visual components: low word left, high word top.
  LongInt DesignInfo() const { return FDesignInfo; }
  void SetDesignInfo(LongInt Value) { FDesignInfo = Value; }
  void SetSubComponent(bool IsSubComponent);

  // Which method of the root an event property is bound to, by property name (case-insensitive).
  // An empty MethodName forgets the binding.
  void SetEventMethodName(const String& PropName, const String& MethodName);
  String EventMethodName(const String& PropName) const;
  const std::vector<std::pair<String, String>>& EventMethodNames() const { return FEventMethods; }

  // Layout streaming (defined with the filer).
  virtual void ReadState(TReader* Reader);
  virtual void WriteState(TWriter* Writer);
  void DefineProperties(TFiler* Filer) override;  // "Left"/"Top" design position

  // Components do not count references. The root interface is answered by a component that implements any.
  virtual HResult QueryInterface(const TGUID& IID, void** Obj);
  virtual Integer _AddRef() { return -1; }
  virtual Integer _Release() { return -1; }

  // Public so that the reader and designers can drive them.
  virtual void Loaded();
  void Loading();
  virtual void Updating();
  virtual void Updated();
  virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root);
  virtual TComponent* GetChildOwner();
  virtual TComponent* GetChildParent();
  virtual void SetChildOrder(TComponent* Child, Integer Order);
  virtual void SetParentComponent(TComponent* Value);
  void SetDesigning(bool Value, bool SetChildren = true);
  void SetInline(bool Value);
  void SetDesignInstance(bool Value);
  void SetAncestor(bool Value);
  void SetReading(bool Value);  // csReading on/off (reader)
  void SetWriting(bool Value);  // csWriting on/off (writer)
  void SetFixups(bool Value);   // csFixups on/off (reader)
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  virtual void ValidateRename(TComponent* AComponent, const String& CurName, const String& NewName);
  virtual void ValidateContainer(TComponent* AComponent);
  virtual void ValidateInsert(TComponent* AComponent);

 protected:
  virtual void ChangeName(const String& NewName);
  TPersistent* GetOwner() const override { return FOwner; }
  // Said by a class whose Notification does nothing with an insertion but pass it on to what it owns, and whose
  // descendants cannot change that (its Notification is final): an owner telling each of its components of each one
  // inserted (a data module of hundreds of fields reading its layout) then passes over it while it owns nothing.
  void IgnoreInsertions() { FInsertionsIgnored = true; }

 private:
  void Insert(TComponent* AComponent);
  void Remove(TComponent* AComponent);
  void RemoveNotification(TComponent* AComponent);
  // The owned components by their names (regardless of case), kept once an owner holds many of them (a form or a data
  // module of hundreds, each of whose names is looked up when it is read); nullptr below that.
  void IndexName(TComponent* AComponent);
  void UnindexName(TComponent* AComponent, const String& Name);
  static constexpr size_t NameIndexFrom = 32;

  TComponent* FOwner = nullptr;
  String FName;
  NativeInt FTag = 0;
  std::vector<TComponent*> FComponents;
  std::unique_ptr<QHash<TIdentKey, TComponent*>> FNameIndex;
  std::vector<TComponent*> FFreeNotifies;
  LongInt FDesignInfo = 0;
  TComponentState FComponentState;
  TComponentStyle FComponentStyle{csInheritable};
  bool FInsertionsIgnored = false;
  std::vector<std::pair<String, String>> FEventMethods;
};

// Checks a component name: a letter or "_" then letters, digits or "_".
bool IsValidIdent(const String& Ident, bool AllowDots = false);

// ---- TCollection -----------------------------------------------------------------------------------
enum TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// Item of a collection. Item classes need a constructor that can be called without arguments
// (`explicit TMyItem(TCollection* Collection = nullptr) : TCollectionItem(Collection)`): TCollection::Add
// creates them through the metaclass. Collection() is already set while the descendant's constructor runs;
// the item enters the list (Notify cnAdded, Update) once it is fully constructed.
class TCollectionItem : public TPersistent {
  DECLARE_CLASS(TCollectionItem, TPersistent)
 public:
  explicit TCollectionItem(TCollection* Collection = nullptr);
  ~TCollectionItem() override;

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  Integer ID() const { return FID; }
  Integer Index() const;
  // Moves the item to Value (EListError when out of range).
  virtual void SetIndex(Integer Value);
  String DisplayName() const { return GetDisplayName(); }
  void SetDisplayName(const String& Value) { DoSetDisplayName(Value); }
  String GetNamePath() const override;

 protected:
  virtual void Changed(bool AllItems);
  virtual String GetDisplayName() const;
  virtual void DoSetDisplayName(const String& Value);
  TPersistent* GetOwner() const override;

 private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  Integer FID = 0;
  bool FPending = false;  // created by TCollection::Add, not yet in the list
};

class TCollection : public TPersistent {
  DECLARE_CLASS(TCollection, TPersistent)
 public:
  explicit TCollection(TClass ItemClass);
  ~TCollection() override;

  TCollectionItem* Add();
  void Assign(TPersistent* Source) override;
  virtual void BeginUpdate();
  void Clear();
  void Delete(Integer Index);
  virtual void EndUpdate();
  void Exchange(Integer Index1, Integer Index2);
  TCollectionItem* FindItemID(Integer ID) const;
  TCollectionItem* Insert(Integer Index);
  String GetNamePath() const override;

  Integer Count() const { return Integer(FItems.size()); }
  Integer Capacity() const { return Integer(FItems.capacity()); }
  void SetCapacity(Integer Value);
  TClass ItemClass() const { return FItemClass; }
  TCollectionItem* Items(Integer Index) const { return GetItem(Index); }
  // Copies Value into the item at Index (Assign).
  void SetItems(Integer Index, TCollectionItem* Value) { SetItem(Index, Value); }
  TCollectionItem* operator[](Integer Index) const { return GetItem(Index); }
  TPersistent* Owner() const { return GetOwner(); }
  Integer UpdateCount() const { return FUpdateCount; }
  // Name of the owner's published property that holds this collection (for name paths "Owner.Prop[i]");
  // looked up once, or set by the owner.
  String PropName() const;
  void SetPropName(const String& Value) { FPropName = Value; }

 protected:
  virtual void Added(TCollectionItem* Item);
  virtual void Deleting(TCollectionItem* Item);
  virtual void Notify(TCollectionItem* Item, TCollectionNotification Action);
  virtual void Changed();
  virtual String GetAttr(Integer Index) const;
  virtual Integer GetAttrCount() const { return 0; }
  virtual String GetItemAttr(Integer Index, Integer ItemIndex) const;
  TCollectionItem* GetItem(Integer Index) const;
  void SetItem(Integer Index, TCollectionItem* Value);
  virtual void SetItemName(TCollectionItem* Item);
  // Called after changes: Item is the changed item, or nullptr when the whole collection changed.
  virtual void Update(TCollectionItem* Item);
  Integer NextID() const { return FNextID; }

 private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);
  void MoveItem(Integer CurIndex, Integer NewIndex);

  TClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  Integer FUpdateCount = 0;
  Integer FNextID = 0;
  mutable String FPropName;
};

class TOwnedCollection : public TCollection {
  DECLARE_CLASS(TOwnedCollection, TCollection)
 public:
  TOwnedCollection(TPersistent* AOwner, TClass ItemClass) : TCollection(ItemClass), FOwner(AOwner) {}

 protected:
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TPersistent* FOwner;
};

// ---- class registry --------------------------------------------------------------------------------
// Registers a class (and its ancestors down to TPersistent) for creation by name. Registering another class
// under a name in use raises EFilerError "A class named %s already exists". Names are case-insensitive.
void RegisterClass(TClass AClass);
void RegisterClasses(std::initializer_list<TClass> AClasses);
void RegisterClassAlias(TClass AClass, const String& Alias);
void UnRegisterClass(TClass AClass);
void UnRegisterClasses(std::initializer_list<TClass> AClasses);
// nullptr when not registered.
TClass GetClass(const String& AClassName);
// EClassNotFound "Class %s not found".
TClass FindClass(const String& ClassName);

// ---- internals ------------------------------------------------------------------------------------
namespace classes_detail {
// Introsort over positions L..R driven by Cmp(i, j) (<0, 0, >0) and Swp(i, j). Every scan is bounded by the
// range, so an inconsistent comparison gives a wrong order but never runs outside the list.
template <class Cmp, class Swp>
void HeapSortRange(Integer L, Integer R, Cmp& cmp, Swp& swp) {
  const Integer n = R - L + 1;
  auto sift = [&](Integer root, Integer end) {
    for (;;) {
      Integer child = 2 * root + 1;
      if (child >= end) return;
      if (child + 1 < end && cmp(L + child, L + child + 1) < 0) ++child;
      if (cmp(L + root, L + child) >= 0) return;
      swp(L + root, L + child);
      root = child;
    }
  };
  for (Integer i = n / 2 - 1; i >= 0; --i) sift(i, n);
  for (Integer end = n - 1; end > 0; --end) {
    swp(L, L + end);
    sift(0, end);
  }
}

template <class Cmp, class Swp>
void IntroSortRange(Integer L, Integer R, Cmp& cmp, Swp& swp, int Depth) {
  while (R - L > 16) {
    if (Depth-- == 0) {
      HeapSortRange(L, R, cmp, swp);
      return;
    }
    const Integer M = L + (R - L) / 2;
    if (cmp(M, L) < 0) swp(M, L);
    if (cmp(R, L) < 0) swp(R, L);
    if (cmp(R, M) < 0) swp(R, M);
    const Integer P = R - 1;
    swp(M, P);
    Integer i = L, j = P;
    for (;;) {
      while (++i < P && cmp(i, P) < 0) {
      }
      while (--j > L && cmp(P, j) < 0) {
      }
      if (i >= j) break;
      swp(i, j);
    }
    if (i != P) swp(i, P);
    if (i - L < R - i) {
      IntroSortRange(L, i - 1, cmp, swp, Depth);
      L = i + 1;
    } else {
      IntroSortRange(i + 1, R, cmp, swp, Depth);
      R = i - 1;
    }
  }
  for (Integer k = L + 1; k <= R; ++k)
    for (Integer j = k; j > L && cmp(j, j - 1) < 0; --j) swp(j, j - 1);
}

template <class Cmp, class Swp>
void IndexSort(Integer L, Integer R, Cmp&& cmp, Swp&& swp) {
  if (R <= L) return;
  int Depth = 0;
  for (Integer n = R - L + 1; n > 1; n >>= 1) Depth += 2;
  IntroSortRange(L, R, cmp, swp, Depth);
}
}  // namespace classes_detail
