// GUIDs, reference-counted interfaces and the interface list.
#include <QUuid>

#include "framework/rtl/Classes.h"

// Converts GUIDs to and from text, gives counted objects their reference counting and interface
// lookup, and keeps a list of interface pointers behind a mutex. Every Supports overload ends in
// QueryInterface, and the ones without an output pointer give back the reference it added. The
// list's mutex is recursive, so one list method can call another while already holding it, as
// Remove does with IndexOf and Delete. Bad list indexes are reported through TList::Error, which
// throws.
IMPLEMENT_CLASS(TInterfacedObject, TObject)
IMPLEMENT_CLASS(TInterfaceList, TInterfacedObject)

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";

// Returns -1 for anything that is not an ASCII hex digit, which StringToGUID takes as a failure.
// 'b' gives 'b' - 'a' + 10 = 11.
int HexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= '0' && u <= '9') return u - '0';
  if (u >= 'a' && u <= 'f') return u - 'a' + 10;
  if (u >= 'A' && u <= 'F') return u - 'A' + 10;
  return -1;
}
}  // namespace

// ---- GUIDs -----------------------------------------------------------------------------------------
TGUID TGUID::NewGuid() {
  TGUID g;
  CreateGUID(g);
  return g;
}

// Accepts only the braced 38-character form with groups of 8, 4, 4, 4 and 12 hex digits. The
// length is tested first, so the fixed positions read afterwards all exist.
TGUID StringToGUID(const String& S) {
  auto Fail = [&]() -> TGUID { throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(S)); };
  if (S.size() != 38 || S[0] != u'{' || S[37] != u'}' || S[9] != u'-' || S[14] != u'-' || S[19] != u'-' ||
      S[24] != u'-')
    return Fail();
  auto Hex = [&](int pos, int n) -> unsigned long long {
    unsigned long long v = 0;
    for (int i = 0; i < n; ++i) {
      const int d = HexValue(S[pos + i]);
      if (d < 0) Fail();
      // Each digit shifts the value by four bits: "1A" goes 1, then 1 * 16 + 10 = 26.
      v = v * 16 + unsigned(d);
    }
    return v;
  };
  TGUID g;
  g.D1 = Cardinal(Hex(1, 8));
  g.D2 = Word(Hex(10, 4));
  g.D3 = Word(Hex(15, 4));
  // D4 spans two text groups: its first two bytes are the fourth group, the other six the last
  // group, read at positions 25, 27 and so on to 35.
  g.D4[0] = Byte(Hex(20, 2));
  g.D4[1] = Byte(Hex(22, 2));
  for (int i = 0; i < 6; ++i) g.D4[2 + i] = Byte(Hex(25 + 2 * i, 2));
  return g;
}

String GUIDToString(const TGUID& G) {
  // Pads with zeros to a fixed width, so 0x1F at width 4 becomes "001F" and the result parses
  // again in StringToGUID.
  auto H = [](unsigned long long v, int w) { return QString::number(v, 16).toUpper().rightJustified(w, u'0'); };
  String S = u'{' + H(G.D1, 8) + u'-' + H(G.D2, 4) + u'-' + H(G.D3, 4) + u'-' + H(G.D4[0], 2) + H(G.D4[1], 2) + u'-';
  for (int i = 2; i < 8; ++i) S += H(G.D4[i], 2);
  return S + u'}';
}

bool IsEqualGUID(const TGUID& A, const TGUID& B) { return A == B; }

HResult CreateGUID(TGUID& G) {
  const QUuid u = QUuid::createUuid();
  G.D1 = u.data1;
  G.D2 = u.data2;
  G.D3 = u.data3;
  for (int i = 0; i < 8; ++i) G.D4[i] = u.data4[i];
  return S_OK;
}

// ---- TInterfacedObject -----------------------------------------------------------------------------
HResult TInterfacedObject::QueryInterface(const TGUID& IID, void** Obj) {
  // Without an output pointer there is nowhere to put a reference, so the lookup is not tried.
  // Otherwise the output is cleared first and stays null on failure.
  if (!Obj) return E_NOINTERFACE;
  *Obj = nullptr;
  return GetInterfaceOf<IInterface>(this, IID, Obj) ? S_OK : E_NOINTERFACE;
}

Integer TInterfacedObject::_AddRef() { return ++FRefCount; }

Integer TInterfacedObject::_Release() {
  // The count is kept in a local because FRefCount no longer exists once the object has deleted
  // itself.
  const Integer Result = --FRefCount;
  if (Result == 0) delete this;
  return Result;
}

// ---- Supports --------------------------------------------------------------------------------------
bool Supports(IInterface* Instance, const TGUID& IID, void** Intf) {
  if (Intf) *Intf = nullptr;
  // A null Intf returns before the query, so no reference is gained that nobody could release.
  if (!Instance || !Intf) return false;
  return Instance->QueryInterface(IID, Intf) == S_OK && *Intf;
}

bool Supports(IInterface* Instance, const TGUID& IID) {
  if (!Instance) return false;
  void* p = nullptr;
  if (Instance->QueryInterface(IID, &p) != S_OK || !p) return false;
  // The caller holds a reference to Instance, so this release never frees it. Released through Instance: the
  // interface handed out is of the type asked for, whose root may lie elsewhere in the object (an object that
  // implements several interfaces shares one root among them); every object here answers for itself.
  Instance->_Release();
  return true;
}

bool Supports(TObject* Instance, const TGUID& IID, void** Intf) {
  // The cast yields null for a null object or one without IInterface; the overload called then
  // clears Intf and returns false.
  return Supports(dynamic_cast<IInterface*>(Instance), IID, Intf);
}

bool Supports(TObject* Instance, const TGUID& IID) {
  IInterface* I = dynamic_cast<IInterface*>(Instance);
  if (!I) return false;
  void* p = nullptr;
  if (auto* Counted = dynamic_cast<TInterfacedObject*>(Instance)) {
    // Hold a reference that is dropped without the free-on-zero rule, so asking an object nobody
    // references yet does not destroy it.
    ++Counted->FRefCount;
    // Starting from a count of 0, the steps run 1, 2, 1, 0 when the interface is found and 1, 0
    // when it is not, without passing through _Release.
    const bool Found = I->QueryInterface(IID, &p) == S_OK && p;
    if (Found) --Counted->FRefCount;  // the reference QueryInterface added
    --Counted->FRefCount;
    return Found;
  }
  if (I->QueryInterface(IID, &p) != S_OK || !p) return false;
  I->_Release();
  return true;
}

// ---- TInterfaceList --------------------------------------------------------------------------------
Integer TInterfaceList::Add(const TInterfacePtr<IInterface>& Item) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  FList.push_back(Item);
  // Read under the same lock as the append, so the index belongs to this item even when other
  // threads add too.
  return Integer(FList.size()) - 1;
}

void TInterfaceList::Clear() {
  std::vector<TInterfacePtr<IInterface>> Old;
  {
    std::lock_guard<std::recursive_mutex> g(FLock);
    // The items move to Old, which is destroyed after the lock is gone. Destructors set off by the
    // releases run unlocked and find the list already empty.
    Old.swap(FList);
  }
}

void TInterfaceList::Delete(Integer Index) {
  // Declared before the guard and so destroyed after it: the removed reference is dropped once
  // this method's lock is released. Under Remove, the outer lock is still held then.
  TInterfacePtr<IInterface> Old;
  std::lock_guard<std::recursive_mutex> g(FLock);
  if (Index < 0 || Index >= Integer(FList.size())) TList::Error(SListIndexError, Index);
  Old = FList[Index];
  FList.erase(FList.begin() + Index);
}

void TInterfaceList::Exchange(Integer Index1, Integer Index2) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  if (Index1 < 0 || Index1 >= Integer(FList.size())) TList::Error(SListIndexError, Index1);
  // Both indexes are checked before the swap, so a bad one leaves the list unchanged.
  if (Index2 < 0 || Index2 >= Integer(FList.size())) TList::Error(SListIndexError, Index2);
  std::swap(FList[Index1], FList[Index2]);
}

TInterfacePtr<IInterface> TInterfaceList::First() const { return Items(0); }

TInterfacePtr<IInterface> TInterfaceList::Last() const {
  // Held over both the count and the fetch, so the last index cannot go stale in between. An empty
  // list asks for index -1, which raises.
  std::lock_guard<std::recursive_mutex> g(FLock);
  return Items(Integer(FList.size()) - 1);
}

Integer TInterfaceList::IndexOf(const TInterfacePtr<IInterface>& Item) const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  for (size_t i = 0; i < FList.size(); ++i)
    if (FList[i] == Item) return Integer(i);
  return -1;
}

void TInterfaceList::Insert(Integer Index, const TInterfacePtr<IInterface>& Item) {
  std::lock_guard<std::recursive_mutex> g(FLock);
  // An index equal to the size is allowed and appends.
  if (Index < 0 || Index > Integer(FList.size())) TList::Error(SListIndexError, Index);
  FList.insert(FList.begin() + Index, Item);
}

Integer TInterfaceList::Remove(const TInterfacePtr<IInterface>& Item) {
  // One lock covers search and deletion, so the index found still names the same item. Only the
  // first match goes; the result is its former index, or -1.
  std::lock_guard<std::recursive_mutex> g(FLock);
  const Integer I = IndexOf(Item);
  if (I >= 0) Delete(I);
  return I;
}

Integer TInterfaceList::Count() const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  return Integer(FList.size());
}

TInterfacePtr<IInterface> TInterfaceList::Items(Integer Index) const {
  std::lock_guard<std::recursive_mutex> g(FLock);
  if (Index < 0 || Index >= Integer(FList.size())) TList::Error(SListIndexError, Index);
  return FList[Index];
}

void TInterfaceList::SetItems(Integer Index, const TInterfacePtr<IInterface>& Item) {
  // As in Delete, the replaced reference outlives the lock.
  TInterfacePtr<IInterface> Old;
  std::lock_guard<std::recursive_mutex> g(FLock);
  if (Index < 0 || Index >= Integer(FList.size())) TList::Error(SListIndexError, Index);
  Old = FList[Index];
  FList[Index] = Item;
}
