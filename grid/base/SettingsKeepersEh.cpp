/*
 * Keeps a tree of settings in which each value is an object, so texts, integers and nested nodes
 * share one map of TObject pointers. The typed Add methods box a value and give it to the node's
 * dictionary; the typed readers look it up and tell its kind by dynamic_cast, answering false for
 * an unsuitable kind as for a missing key. Freeing a node clears its dictionary, which frees
 * nested nodes in turn.
 */
#include "grid/base/SettingsKeepersEh.h"

#include <memory>

IMPLEMENT_CLASS(TStringObject, TObject)
IMPLEMENT_CLASS(TIntegerObject, TObject)
IMPLEMENT_CLASS(TSettingsKeeperEh, TObject)

namespace {
const char* const SDuplicatesNotAllowed = "Duplicates not allowed";
const char* const SInvalidCast = "Invalid class typecast";

std::unique_ptr<TSettingsKeeperEhCollectionByIndexComparer>& OrdinalSlot() {
  static std::unique_ptr<TSettingsKeeperEhCollectionByIndexComparer> Slot;
  return Slot;
}
}  // namespace

// ---- TSettingsKeeperDicEh ------------------------------------------------------------------------------

TSettingsKeeperDicEh::~TSettingsKeeperDicEh() { Clear(); }

void TSettingsKeeperDicEh::Add(const String& Key, TObject* Value) {
  // emplace leaves an existing entry alone and reports false, so a duplicate throws with the old
  // value intact.
  if (!FItems.emplace(Key, Value).second) throw EListError(SDuplicatesNotAllowed);
}

// An absent key extracts as nullptr, and deleting that does nothing.
void TSettingsKeeperDicEh::Remove(const String& Key) { delete ExtractPair(Key); }

TObject* TSettingsKeeperDicEh::ExtractPair(const String& Key) {
  const auto It = FItems.find(Key);
  if (It == FItems.end()) return nullptr;
  TObject* Value = It->second;
  FItems.erase(It);
  return Value;
}

void TSettingsKeeperDicEh::Clear() {
  std::unordered_map<String, TObject*> Items;
  // Emptied before the values are deleted, so the dictionary never holds a pointer to a freed
  // object.
  Items.swap(FItems);
  for (const auto& [Key, Value] : Items) delete Value;
}

bool TSettingsKeeperDicEh::TryGetValue(const String& Key, TObject*& Value) const {
  const auto It = FItems.find(Key);
  if (It == FItems.end()) return false;
  Value = It->second;
  return true;
}

// Copies the pairs, not the objects: the pointers stay owned by the dictionary and dangle once it
// frees them.
std::vector<TSettingsKeeperPairEh> TSettingsKeeperDicEh::ToArray() const {
  std::vector<TSettingsKeeperPairEh> Result;
  Result.reserve(size_t(FItems.size()));
  for (const auto& [Key, Value] : FItems) Result.emplace_back(Key, Value);
  return Result;
}

// ---- TSettingsKeeperEh -----------------------------------------------------------------------------------

void TSettingsKeeperEh::Add(const String& Key, const String& Value) {
  auto Obj = std::make_unique<TStringObject>(Value);
  // If this throws on a duplicate, Obj still owns the box and frees it; release may come only
  // after the dictionary has taken it.
  FDic.Add(Key, Obj.get());
  Obj.release();
}

void TSettingsKeeperEh::Add(const String& Key, Integer Value) {
  auto Obj = std::make_unique<TIntegerObject>(Value);
  FDic.Add(Key, Obj.get());
  Obj.release();
}

void TSettingsKeeperEh::Add(const String& Key, TSettingsKeeperEh* Value) { FDic.Add(Key, Value); }

bool TSettingsKeeperEh::TryGetSubsettingsValue(const String& Key, TSettingsKeeperEh*& Value) const {
  TObject* Obj = nullptr;
  if (!FDic.TryGetValue(Key, Obj)) return false;
  auto* Node = dynamic_cast<TSettingsKeeperEh*>(Obj);
  if (!Node) return false;
  Value = Node;
  return true;
}

bool TSettingsKeeperEh::TryGetIntegerValue(const String& Key, Integer& Value) const {
  TObject* Obj = nullptr;
  if (!FDic.TryGetValue(Key, Obj)) return false;
  if (auto* I = dynamic_cast<TIntegerObject*>(Obj)) {
    Value = I->Value;
    return true;
  }
  if (auto* S = dynamic_cast<TStringObject*>(Obj)) return TryStrToInt(S->Value, Value);
  return false;
}

bool TSettingsKeeperEh::TryGetStringValue(const String& Key, String& Value) const {
  Value.clear();
  TObject* Obj = nullptr;
  if (!FDic.TryGetValue(Key, Obj)) return false;
  auto* S = dynamic_cast<TStringObject*>(Obj);
  if (!S) return false;
  Value = S->Value;
  return true;
}

// ---- TSettingsKeeperEhCollectionByIndexComparer --------------------------------------------------------

TSettingsKeeperEhCollectionByIndexComparer* TSettingsKeeperEhCollectionByIndexComparer::Ordinal() {
  auto& Slot = OrdinalSlot();
  // Made on first use and owned by the slot, so callers must not delete it.
  if (!Slot) Slot = std::make_unique<TSettingsKeeperEhCollectionByIndexComparer>();
  return Slot.get();
}

Integer TSettingsKeeperEhCollectionByIndexComparer::Compare(const TSettingsKeeperPairEh& Left,
                                                            const TSettingsKeeperPairEh& Right) const {
  auto ColIndex = [](TObject* Value) {
    auto* Node = dynamic_cast<TSettingsKeeperEh*>(Value);
    // A null value ends here too, since dynamic_cast turns it into a null Node.
    if (!Node) throw EInvalidCast(SInvalidCast);
    Integer Index = 0;
    // Reset on failure, so a missing or non-numeric entry counts as 0 whatever the lookup left in
    // Index. A node holding the text "2" thus sorts after one without an entry.
    if (!Node->TryGetIntegerValue(QStringLiteral("ColIndex"), Index)) Index = 0;
    return Index;
  };
  const Integer L = ColIndex(Left.second), R = ColIndex(Right.second);
  // Compared, not subtracted: the difference of two extreme indexes would overflow.
  return L < R ? -1 : (L > R ? 1 : 0);
}
