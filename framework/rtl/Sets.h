// Small set type standing in for the platform's "set of <enum>": a fixed-size bit set over an enumeration.
//   TSet<TShiftStateItem> Shift{ssShift, ssCtrl};
//   if (Shift.Contains(ssCtrl)) ...;   Shift << ssAlt;   Shift >> ssShift;   Shift = Shift + Other;
// Elements outside 0..N-1 are ignored (never contained), so a stray value cannot corrupt memory.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>

template <class E, unsigned N = 64>
class TSet {
  static constexpr unsigned Words = (N + 63) / 64;
  std::array<std::uint64_t, Words> FBits{};

  static constexpr bool InRange(E e) {
    const auto v = static_cast<long long>(e);
    return v >= 0 && v < static_cast<long long>(N);
  }
  static constexpr unsigned Word(E e) { return static_cast<unsigned>(e) / 64; }
  static constexpr std::uint64_t Bit(E e) { return std::uint64_t(1) << (static_cast<unsigned>(e) % 64); }

 public:
  using Element = E;
  static constexpr unsigned MaxElements = N;

  constexpr TSet() = default;
  constexpr TSet(std::initializer_list<E> Items) {
    for (E e : Items) Include(e);
  }

  constexpr bool Contains(E e) const { return InRange(e) && (FBits[Word(e)] & Bit(e)) != 0; }
  constexpr TSet& Include(E e) {
    if (InRange(e)) FBits[Word(e)] |= Bit(e);
    return *this;
  }
  constexpr TSet& Exclude(E e) {
    if (InRange(e)) FBits[Word(e)] &= ~Bit(e);
    return *this;
  }
  constexpr TSet& operator<<(E e) { return Include(e); }
  constexpr TSet& operator>>(E e) { return Exclude(e); }

  constexpr bool Empty() const {
    for (auto w : FBits)
      if (w) return false;
    return true;
  }
  constexpr void Clear() { FBits = {}; }

  // Union, difference, intersection as the platform's + - * on sets.
  constexpr TSet& operator+=(const TSet& o) {
    for (unsigned i = 0; i < Words; ++i) FBits[i] |= o.FBits[i];
    return *this;
  }
  constexpr TSet& operator-=(const TSet& o) {
    for (unsigned i = 0; i < Words; ++i) FBits[i] &= ~o.FBits[i];
    return *this;
  }
  constexpr TSet& operator*=(const TSet& o) {
    for (unsigned i = 0; i < Words; ++i) FBits[i] &= o.FBits[i];
    return *this;
  }
  friend constexpr TSet operator+(TSet a, const TSet& b) { return a += b; }
  friend constexpr TSet operator-(TSet a, const TSet& b) { return a -= b; }
  friend constexpr TSet operator*(TSet a, const TSet& b) { return a *= b; }
  friend constexpr TSet operator+(TSet a, E e) { return a.Include(e); }
  friend constexpr TSet operator-(TSet a, E e) { return a.Exclude(e); }
  friend constexpr bool operator==(const TSet&, const TSet&) = default;

  // Subset test (the platform's <=).
  constexpr bool operator<=(const TSet& o) const {
    for (unsigned i = 0; i < Words; ++i)
      if (FBits[i] & ~o.FBits[i]) return false;
    return true;
  }
  constexpr bool operator>=(const TSet& o) const { return o <= *this; }

  // The low 64 elements as a bit mask (ordinal value of the set in streams and property registries).
  constexpr std::uint64_t ToInt() const { return FBits[0]; }
  static constexpr TSet FromInt(std::uint64_t Mask) {
    TSet s;
    s.FBits[0] = N >= 64 ? Mask : (Mask & ((std::uint64_t(1) << N) - 1));
    return s;
  }
};
