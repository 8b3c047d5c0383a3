// A tree of named settings: each node maps keys (compared exactly) to a text, an integer or a nested
// node, and owns what it holds. The data grid writes its layout into such a tree and reads it back.
#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/rtl/Classes.h"

class TStringObject : public TObject {
  DECLARE_CLASS(TStringObject, TObject)
 public:
  explicit TStringObject(const String& AValue = String()) : Value(AValue) {}
  String ToString() const { return Value; }
  String Value;
};

class TIntegerObject : public TObject {
  DECLARE_CLASS(TIntegerObject, TObject)
 public:
  explicit TIntegerObject(Integer AValue = 0) : Value(AValue) {}
  String ToString() const { return IntToStr(Value); }
  Integer Value;
};

using TSettingsKeeperPairEh = std::pair<String, TObject*>;

// Dictionary of owned values: removing a value (or clearing or freeing the dictionary) frees it;
// extracting it does not.
class TSettingsKeeperDicEh {
 public:
  TSettingsKeeperDicEh() = default;
  ~TSettingsKeeperDicEh();
  TSettingsKeeperDicEh(const TSettingsKeeperDicEh&) = delete;
  TSettingsKeeperDicEh& operator=(const TSettingsKeeperDicEh&) = delete;

  // EListError "Duplicates not allowed" when Key is there; Value is then neither stored nor freed.
  void Add(const String& Key, TObject* Value);
  void Remove(const String& Key);
  TObject* ExtractPair(const String& Key);
  void Clear();
  bool TryGetValue(const String& Key, TObject*& Value) const;
  bool ContainsKey(const String& Key) const { return FItems.contains(Key); }
  Integer Count() const { return Integer(FItems.size()); }
  std::vector<TSettingsKeeperPairEh> ToArray() const;

 private:
  std::unordered_map<String, TObject*> FItems;
};

class TSettingsKeeperEh : public TObject {
  DECLARE_CLASS(TSettingsKeeperEh, TObject)
 public:
  TSettingsKeeperEh() = default;
  // Each Add takes ownership of what it stores; a key already held raises "Duplicates not allowed"
  // and nothing is stored (a rejected node stays the caller's).
  void Add(const String& Key, const String& Value);
  void Add(const String& Key, Integer Value);
  void Add(const String& Key, TSettingsKeeperEh* Value);
  void Add(const String& Key, const char* Value) { Add(Key, String::fromUtf8(Value)); }
  // All pairs, in the dictionary's own order.
  std::vector<TSettingsKeeperPairEh> ToArray() const { return FDic.ToArray(); }
  bool TryGetValue(const String& Key, TObject*& Value) const { return FDic.TryGetValue(Key, Value); }
  bool TryGetSubsettingsValue(const String& Key, TSettingsKeeperEh*& Value) const;
  // An integer entry, or a text entry that converts to an integer.
  bool TryGetIntegerValue(const String& Key, Integer& Value) const;
  // Value is cleared first; only a text entry answers.
  bool TryGetStringValue(const String& Key, String& Value) const;
  Integer Count() const { return FDic.Count(); }

 private:
  TSettingsKeeperDicEh FDic;
};

// Orders the (key, node) pairs of a node by the nodes' "ColIndex" entries (a missing one counts as 0).
class TSettingsKeeperEhCollectionByIndexComparer {
 public:
  static TSettingsKeeperEhCollectionByIndexComparer* Ordinal();
  // EInvalidCast when a value is not a TSettingsKeeperEh.
  Integer Compare(const TSettingsKeeperPairEh& Left, const TSettingsKeeperPairEh& Right) const;
  bool Equals(const TSettingsKeeperPairEh& Left, const TSettingsKeeperPairEh& Right) const {
    return Compare(Left, Right) == 0;
  }
  Integer GetHashCode(const TSettingsKeeperPairEh&) const { return 0; }
  // A strict-weak-order adapter for std::stable_sort and the like.
  bool operator()(const TSettingsKeeperPairEh& Left, const TSettingsKeeperPairEh& Right) const {
    return Compare(Left, Right) < 0;
  }
};
