#include "grid/memtable/MemRecValuesEh.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace {

// The Variant of type T whose raw 8 bytes are B, for the types a slot holds.
Variant FromSlot(TVarType T, UInt64 B) noexcept {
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

bool SlotType(TVarType T) {
  switch (T) {
    case varEmpty: case varNull: case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varUInt64: case varBoolean: case varCurrency: case varError:
    case varSingle: case varDouble: case varDate:
      return true;
    default:
      return false;
  }
}

}  // namespace

TRecValuesEh::THolding TRecValuesEh::HoldingOf(TVarType T) {
  if (T == varUString || T == varString || T == varOleStr) return THolding::Text;
  return SlotType(T) ? THolding::Slot : THolding::Boxed;
}

TRecValuesEh::TBlock* TRecValuesEh::NewBlock(size_t Count) {
  if (Count == 0) return nullptr;
  void* M = std::malloc(TBlock::SlotsOffset(Count) + Count * sizeof(UInt64));
  if (!M) throw std::bad_alloc();
  auto* B = static_cast<TBlock*>(M);
  B->Count = std::uint32_t(Count);
  // Until a value is placed, a slot is Empty, which holds nothing to free.
  for (size_t I = 0; I < Count; ++I) B->Types()[I] = varEmpty;
  return B;
}

void TRecValuesEh::ReleaseSlot(size_t Index) noexcept {
  TVarType& Tag = FBlock->Types()[Index];
  const UInt64 S = FBlock->Slots()[Index];
  switch (HoldingOf(Tag)) {
    case THolding::Text:
      delete reinterpret_cast<String*>(S);
      break;
    case THolding::Boxed:
      delete reinterpret_cast<Variant*>(S);
      break;
    case THolding::Slot:
      break;
  }
  Tag = varEmpty;
}

void TRecValuesEh::Free() noexcept {
  if (!FBlock) return;
  for (size_t I = 0; I < FBlock->Count; ++I) ReleaseSlot(I);
  std::free(FBlock);
  FBlock = nullptr;
}

template <class V>
void TRecValuesEh::PlaceAny(size_t Index, V&& Value) {
  const TVarType T = Value.VarType();
  // A scalar's slot keeps its raw word; FromSlot reads back of it what its type holds (a float its four bytes).
  const THolding H = HoldingOf(T);
  UInt64 S = 0;
  switch (H) {
    case THolding::Slot:
      S = Value.RawUInt64();
      break;
    case THolding::Text:
      if constexpr (std::is_same_v<V, Variant>)  // an rvalue: its text moves out
        S = reinterpret_cast<UInt64>(new String(std::move(const_cast<String&>(Value.RawString()))));
      else
        S = reinterpret_cast<UInt64>(new String(Value.RawString()));
      break;
    case THolding::Boxed:
      S = reinterpret_cast<UInt64>(new Variant(std::forward<V>(Value)));
      break;
  }
  FBlock->Slots()[Index] = S;
  FBlock->Types()[Index] = T;
}

void TRecValuesEh::Place(size_t Index, const Variant& Value) { PlaceAny(Index, Value); }
void TRecValuesEh::Place(size_t Index, Variant&& Value) { PlaceAny(Index, std::move(Value)); }

TRecValuesEh::TRecValuesEh(const TRecValuesEh& Other) {
  if (!Other.FBlock) return;
  const size_t N = Other.FBlock->Count;
  TRecValuesEh Made;
  Made.FBlock = NewBlock(N);
  for (size_t I = 0; I < N; ++I) Made.Place(I, Other.Get(I));
  FBlock = Made.FBlock;
  Made.FBlock = nullptr;
}

TRecValuesEh& TRecValuesEh::operator=(const TRecValuesEh& Other) {
  if (this == &Other) return *this;
  TRecValuesEh Copy(Other);
  return *this = std::move(Copy);
}

TRecValuesEh& TRecValuesEh::operator=(TRecValuesEh&& Other) noexcept {
  if (this == &Other) return *this;
  Free();
  FBlock = Other.FBlock;
  Other.FBlock = nullptr;
  return *this;
}

void TRecValuesEh::assign(size_t Count, const Variant& Value) {
  TRecValuesEh Made;
  Made.FBlock = NewBlock(Count);
  for (size_t I = 0; I < Count; ++I) Made.Place(I, Value);
  *this = std::move(Made);
}

void TRecValuesEh::Assign(const std::vector<Variant>& Values) {
  TRecValuesEh Made;
  Made.FBlock = NewBlock(Values.size());
  for (size_t I = 0; I < Values.size(); ++I) Made.Place(I, Values[I]);
  *this = std::move(Made);
}

std::vector<Variant> TRecValuesEh::ToVector() const {
  std::vector<Variant> V;
  V.reserve(size());
  for (size_t I = 0; I < size(); ++I) V.push_back(Get(I));
  return V;
}

Variant TRecValuesEh::Get(size_t Index) const {
  const TVarType Tag = FBlock->Types()[Index];
  const UInt64 S = FBlock->Slots()[Index];
  switch (HoldingOf(Tag)) {
    case THolding::Slot:
      return FromSlot(Tag, S);
    case THolding::Text:
      return Variant::FromString(*reinterpret_cast<const String*>(S), Tag);
    case THolding::Boxed:
      return *reinterpret_cast<const Variant*>(S);
  }
  return Variant();
}

Variant TRecValuesEh::at(size_t Index) const {
  if (Index >= size()) throw std::out_of_range("record value index out of range");
  return Get(Index);
}

TRecValueRefEh TRecValuesEh::at(size_t Index) {
  if (Index >= size()) throw std::out_of_range("record value index out of range");
  return TRecValueRefEh(*this, Index);
}

// A text set over a text of the same type takes the new characters in the string it has. No reference into the
// block is ever handed out, so Value is never the old value itself.
void TRecValuesEh::Set(size_t Index, const Variant& Value) {
  const TVarType T = Value.VarType();
  if (T == FBlock->Types()[Index] && HoldingOf(T) == THolding::Text) {
    *reinterpret_cast<String*>(FBlock->Slots()[Index]) = Value.RawString();
    return;
  }
  ReleaseSlot(Index);
  Place(Index, Value);
}

void TRecValuesEh::Set(size_t Index, Variant&& Value) {
  const TVarType T = Value.VarType();
  if (T == FBlock->Types()[Index] && HoldingOf(T) == THolding::Text) {
    *reinterpret_cast<String*>(FBlock->Slots()[Index]) = std::move(const_cast<String&>(Value.RawString()));
    return;
  }
  ReleaseSlot(Index);
  Place(Index, std::move(Value));
}

bool operator==(const TRecValuesEh& A, const TRecValuesEh& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (!(A.Get(I) == B.Get(I))) return false;
  return true;
}
