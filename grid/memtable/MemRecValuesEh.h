// The values of a stored record, packed in one block: the record's value count, a type code per value and an
// 8-byte slot per value. A number, a date, a Boolean, Null and Empty sit in their slot; anything else (a text,
// an array, a custom type, an interface) is a Variant of its own the slot points to, so that sort keys and
// totals can read it where it lies (HeldAt); a copy of the values, and a value taken over by Share, hold that
// Variant together with the values it came from (the block it lies in counts its holders), and it is never
// changed while they do. A value read is a Variant made on demand, of the type and with the
// value it was stored with.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "framework/rtl/Variants.h"

class TRecValuesEh;

// One value of a TRecValuesEh to read or to set: what `Values[I]` gives on values that may change.
class TRecValueRefEh {
 public:
  TRecValueRefEh& operator=(const Variant& Value);
  TRecValueRefEh& operator=(Variant&& Value);
  TRecValueRefEh& operator=(const TRecValueRefEh& Other);
  operator Variant() const;
  Variant Value() const;
  TVarType VarType() const;
  bool IsNull() const;
  bool IsEmpty() const;
  Integer AsInteger() const { return Value().AsInteger(); }
  Int64 AsInt64() const { return Value().AsInt64(); }
  double AsDouble() const { return Value().AsDouble(); }
  bool AsBoolean() const { return Value().AsBoolean(); }
  String AsString() const { return Value().AsString(); }

 private:
  friend class TRecValuesEh;
  TRecValueRefEh(TRecValuesEh& Owner, size_t Index) : FOwner(Owner), FIndex(Index) {}
  TRecValuesEh& FOwner;
  size_t FIndex;
};

class TRecValuesEh {
 public:
  TRecValuesEh() noexcept = default;
  explicit TRecValuesEh(const std::vector<Variant>& Values) { Assign(Values); }
  TRecValuesEh(const TRecValuesEh& Other);
  TRecValuesEh(TRecValuesEh&& Other) noexcept : FBlock(Other.FBlock) { Other.FBlock = nullptr; }
  TRecValuesEh& operator=(const TRecValuesEh& Other);
  TRecValuesEh& operator=(TRecValuesEh&& Other) noexcept;
  TRecValuesEh& operator=(const std::vector<Variant>& Values) {
    Assign(Values);
    return *this;
  }
  ~TRecValuesEh() { Free(); }

  size_t size() const { return FBlock ? FBlock->Count : 0; }
  bool empty() const { return size() == 0; }
  // Count values, each Value.
  void assign(size_t Count, const Variant& Value);
  void Assign(const std::vector<Variant>& Values);
  std::vector<Variant> ToVector() const;

  // The value at Index as a Variant; at() raises std::out_of_range past the end, as a vector does.
  Variant operator[](size_t Index) const { return Get(Index); }
  Variant at(size_t Index) const;
  TRecValueRefEh operator[](size_t Index) { return TRecValueRefEh(*this, Index); }
  TRecValueRefEh at(size_t Index);
  Variant Get(size_t Index) const;
  void Set(size_t Index, const Variant& Value);
  void Set(size_t Index, Variant&& Value);
  // Sets the value at Index to From's value at FromIndex, as Set(Index, From.Get(FromIndex)) does; a text (or
  // another value not held in its slot) is not copied: both records hold the one Variant it lies in.
  void Share(size_t Index, const TRecValuesEh& From, size_t FromIndex);

  // Reads without a Variant, for sort keys, filters and totals.
  TVarType TypeAt(size_t Index) const { return FBlock->Types()[Index]; }
  bool IsNullAt(size_t Index) const { return FBlock->Types()[Index] == varNull; }
  // The text of a value of a string type (TypeAt varUString, varString or varOleStr).
  const String& TextAt(size_t Index) const { return HeldAt(Index)->RawString(); }
  // The Variant a value not held in its slot lies in (a text and the kinds without a slot), or null for a value
  // in its slot. It lives until the value is set again or the record goes (records may share it: it does not
  // change while they do).
  const Variant* HeldAt(size_t Index) const {
    return HoldingOf(FBlock->Types()[Index]) == THolding::Slot ? nullptr : &HeldIn(Index)->Value;
  }
  // The address of the block, to prefetch.
  const void* Address() const { return FBlock; }

  friend bool operator==(const TRecValuesEh& A, const TRecValuesEh& B);
  friend bool operator!=(const TRecValuesEh& A, const TRecValuesEh& B) { return !(A == B); }

  // Out takes the value at Index, which its slot holds (HeldAt is null). Out must hold nothing a slot would not
  // hold (it was made by this call, or holds nothing): it is made anew in place, without the release an
  // assignment goes through, as a grouping or a total reads every row.
  void PutSlotValue(size_t Index, Variant& Out) const {
    new (&Out) Variant(SlotValue(FBlock->Types()[Index], FBlock->Slots()[Index]));
  }
  // The Variant of type T whose raw 8 bytes are B, for the types a slot holds.
  static Variant SlotValue(TVarType T, UInt64 B) noexcept;

  // How a value of type T is held: in its slot, or as an owned Variant (a text or another kind).
  enum class THolding : std::uint8_t { Slot, Text, Boxed };
  static THolding HoldingOf(TVarType T) {
    if (T == varUString || T == varString || T == varOleStr) return THolding::Text;
    return T < 32 && (SlotTypes >> T & 1u) ? THolding::Slot : THolding::Boxed;
  }

 private:
  // A value not held in its slot, and the count of the records' slots that hold it (records on several threads
  // may share it).
  struct THeld {
    Variant Value;
    mutable std::atomic<std::uint32_t> Holders{1};
    template <class V>
    explicit THeld(V&& AValue) : Value(std::forward<V>(AValue)) {}
  };
  const THeld* HeldIn(size_t Index) const { return reinterpret_cast<const THeld*>(FBlock->Slots()[Index]); }
  THeld* HeldIn(size_t Index) { return reinterpret_cast<THeld*>(FBlock->Slots()[Index]); }
  bool HeldAlone(size_t Index) const { return HeldIn(Index)->Holders.load(std::memory_order_acquire) == 1; }
  template <class V>
  static THeld* NewHeld(V&& Value);
  static void ReleaseHeld(THeld* H) noexcept;
  struct TBlock {
    std::uint32_t Count;
    // Count type codes, then Count slots at the next multiple of 8.
    TVarType* Types() { return reinterpret_cast<TVarType*>(this + 1); }
    const TVarType* Types() const { return reinterpret_cast<const TVarType*>(this + 1); }
    static size_t SlotsOffset(size_t Count) {
      return (sizeof(TBlock) + Count * sizeof(TVarType) + 7) & ~size_t(7);
    }
    UInt64* Slots() { return reinterpret_cast<UInt64*>(reinterpret_cast<char*>(this) + SlotsOffset(Count)); }
    const UInt64* Slots() const {
      return reinterpret_cast<const UInt64*>(reinterpret_cast<const char*>(this) + SlotsOffset(Count));
    }
  };
  // The types a slot holds, one bit each: Empty, Null, the integers, Single, Double, Currency, Date, Error and
  // Boolean.
  static constexpr std::uint32_t SlotTypes =
      1u << varEmpty | 1u << varNull | 1u << varSmallint | 1u << varInteger | 1u << varSingle | 1u << varDouble |
      1u << varCurrency | 1u << varDate | 1u << varError | 1u << varBoolean | 1u << varShortInt | 1u << varByte |
      1u << varWord | 1u << varLongWord | 1u << varInt64 | 1u << varUInt64;
  // The bytes of a block of Count values.
  static size_t BlockSize(size_t Count) { return TBlock::SlotsOffset(Count) + Count * sizeof(UInt64); }
  static TBlock* NewBlock(size_t Count);
  void Free() noexcept;
  void ReleaseSlot(size_t Index) noexcept;
  // Puts Value in a slot that holds nothing (Empty or released).
  void Place(size_t Index, const Variant& Value);
  void Place(size_t Index, Variant&& Value);
  template <class V>
  void PlaceAny(size_t Index, V&& Value);
  // Share into a slot that holds nothing (Empty or released).
  void ShareInEmpty(size_t Index, const TRecValuesEh& From, size_t FromIndex) noexcept;
  TBlock* FBlock = nullptr;
};

inline TRecValueRefEh& TRecValueRefEh::operator=(const Variant& Value) {
  FOwner.Set(FIndex, Value);
  return *this;
}
inline TRecValueRefEh& TRecValueRefEh::operator=(Variant&& Value) {
  FOwner.Set(FIndex, std::move(Value));
  return *this;
}
inline TRecValueRefEh& TRecValueRefEh::operator=(const TRecValueRefEh& Other) {
  FOwner.Set(FIndex, Other.Value());
  return *this;
}
inline Variant TRecValueRefEh::Value() const { return FOwner.Get(FIndex); }
inline TRecValueRefEh::operator Variant() const { return Value(); }
inline TVarType TRecValueRefEh::VarType() const { return FOwner.TypeAt(FIndex); }
inline bool TRecValueRefEh::IsNull() const { return VarType() == varNull; }
inline bool TRecValueRefEh::IsEmpty() const { return VarType() == varEmpty; }

// The Variant of type T whose raw 8 bytes are B, for the types a slot holds.
inline Variant TRecValuesEh::SlotValue(TVarType T, UInt64 B) noexcept {
  const Int64 I = Int64(B);
  switch (T) {
    case varEmpty:
      return Variant();
    case varNull:
      return Variant::Null();
    case varSmallint:
      return Variant(short(I));
    case varInteger:
      return Variant(int(I));
    case varShortInt:
      return Variant((signed char)(I));
    case varByte:
      return Variant((unsigned char)(I));
    case varWord:
      return Variant((unsigned short)(I));
    case varLongWord:
      return Variant(unsigned(I));
    case varInt64:
      return Variant((long long)(I));
    case varUInt64:
      return Variant((unsigned long long)(B));
    case varBoolean:
      return Variant(B != 0);
    case varCurrency:
      return Variant(Currency::FromRaw(I));
    case varError:
      return Variant::FromError(Integer(I));
    case varSingle: {
      float F;
      std::memcpy(&F, &B, sizeof F);
      return Variant(F);
    }
    case varDouble: {
      double D;
      std::memcpy(&D, &B, sizeof D);
      return Variant(D);
    }
    case varDate: {
      double D;
      std::memcpy(&D, &B, sizeof D);
      return Variant(TDateTime(D));
    }
    default:
      return Variant();
  }
}
