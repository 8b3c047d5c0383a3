#include "grid/memtable/MemRecValuesEh.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "grid/memtable/RowPoolEh.h"

static_assert(alignof(Variant) <= rowpool::Alignment && alignof(std::atomic<std::uint32_t>) <= rowpool::Alignment,
              "a held value needs more alignment than the row pool gives");

// A held value comes from the row pool. Records may share it: a copy of a record, or a value taken from another
// record (Share), holds the same one, which is never changed while another holds it.
template <class V>
TRecValuesEh::THeld* TRecValuesEh::NewHeld(V&& Value) {
  void* M = rowpool::Allocate(sizeof(THeld));
  try {
    return new (M) THeld(std::forward<V>(Value));
  } catch (...) {
    rowpool::Free(M, sizeof(THeld));
    throw;
  }
}

void TRecValuesEh::ReleaseHeld(THeld* H) noexcept {
  if (H->Holders.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  H->~THeld();
  rowpool::Free(H, sizeof(THeld));
}

TRecValuesEh::TBlock* TRecValuesEh::NewBlock(size_t Count) {
  if (Count == 0) return nullptr;
  // A block counts its values in 32 bits: a record of more is refused before anything is asked of the heap.
  if (Count > UINT32_MAX) throw std::bad_alloc();
  void* M = rowpool::Allocate(BlockSize(Count));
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
    case THolding::Boxed:
      ReleaseHeld(reinterpret_cast<THeld*>(S));
      break;
    case THolding::Slot:
      break;
  }
  Tag = varEmpty;
}

void TRecValuesEh::Free() noexcept {
  if (!FBlock) return;
  for (size_t I = 0; I < FBlock->Count; ++I) ReleaseSlot(I);
  rowpool::Free(FBlock, BlockSize(FBlock->Count));
  FBlock = nullptr;
}

template <class V>
void TRecValuesEh::PlaceAny(size_t Index, V&& Value) {
  const TVarType T = Value.VarType();
  // A scalar's slot keeps its raw word; SlotValue reads back of it what its type holds (a float its four bytes).
  const THolding H = HoldingOf(T);
  UInt64 S = 0;
  switch (H) {
    case THolding::Slot:
      S = Value.RawUInt64();
      break;
    case THolding::Text:  // an rvalue's text moves out
    case THolding::Boxed:
      S = reinterpret_cast<UInt64>(NewHeld(std::forward<V>(Value)));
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
  for (size_t I = 0; I < N; ++I) Made.ShareInEmpty(I, Other, I);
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
      return TRecValuesEh::SlotValue(Tag, S);
    case THolding::Text:
    case THolding::Boxed:
      return reinterpret_cast<const THeld*>(S)->Value;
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

// A text set over a text of the same type that no other record holds takes the new characters in the string it
// has. No reference into the block is ever handed out, so Value is never the old value itself.
void TRecValuesEh::Set(size_t Index, const Variant& Value) {
  // The value the slot itself holds, set again: releasing the slot first would free what is about to be copied.
  if (HeldAt(Index) == &Value) return;
  const TVarType T = Value.VarType();
  if (T == FBlock->Types()[Index] && HoldingOf(T) == THolding::Text && HeldAlone(Index)) {
    HeldIn(Index)->Value = Value;
    return;
  }
  ReleaseSlot(Index);
  Place(Index, Value);
}

void TRecValuesEh::Set(size_t Index, Variant&& Value) {
  if (HeldAt(Index) == &Value) return;
  const TVarType T = Value.VarType();
  if (T == FBlock->Types()[Index] && HoldingOf(T) == THolding::Text && HeldAlone(Index)) {
    HeldIn(Index)->Value = std::move(Value);
    return;
  }
  ReleaseSlot(Index);
  Place(Index, std::move(Value));
}

void TRecValuesEh::ShareInEmpty(size_t Index, const TRecValuesEh& From, size_t FromIndex) noexcept {
  const TVarType T = From.FBlock->Types()[FromIndex];
  const UInt64 S = From.FBlock->Slots()[FromIndex];
  if (HoldingOf(T) != THolding::Slot) From.HeldIn(FromIndex)->Holders.fetch_add(1, std::memory_order_relaxed);
  FBlock->Slots()[Index] = S;
  FBlock->Types()[Index] = T;
}

void TRecValuesEh::Share(size_t Index, const TRecValuesEh& From, size_t FromIndex) {
  if (&From == this && Index == FromIndex) return;
  ReleaseSlot(Index);
  ShareInEmpty(Index, From, FromIndex);
}

bool operator==(const TRecValuesEh& A, const TRecValuesEh& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (!(A.Get(I) == B.Get(I))) return false;
  return true;
}
