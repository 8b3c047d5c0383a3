// The row pool: objects of every size it takes never overlap, keep what was written into them until freed, are
// aligned as it promises, and freed ones are handed out again; past its first megabytes it takes its runs from
// large blocks, and an object freed on another thread than its own is taken back too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemRecValuesEh.h"
#include "grid/memtable/RowPoolEh.h"

namespace {

struct TLive {
  unsigned char* At;
  std::size_t Size;
  unsigned char Mark;
};

void Fill(const TLive& L) { std::memset(L.At, L.Mark, L.Size); }

bool Intact(const TLive& L) {
  for (std::size_t I = 0; I < L.Size; ++I)
    if (L.At[I] != L.Mark) return false;
  return true;
}

// Live objects never overlap: by address order, each ends before the next starts.
::testing::AssertionResult Disjoint(const std::vector<TLive>& Live) {
  std::map<std::uintptr_t, std::size_t> ByAddress;
  for (const TLive& L : Live)
    if (!ByAddress.emplace(std::uintptr_t(L.At), L.Size).second)
      return ::testing::AssertionFailure() << "two live objects at one address";
  std::uintptr_t End = 0;
  for (const auto& [At, Size] : ByAddress) {
    if (At < End) return ::testing::AssertionFailure() << "objects overlap at " << At;
    End = At + std::max<std::size_t>(Size, 1);
  }
  return ::testing::AssertionSuccess();
}

// A value as text, Null named, with its type: two values read alike only when they are alike.
String Shown(const Variant& V) {
  return QString::number(V.VarType()) + u':' + (V.IsNull() ? QStringLiteral("<Null>") : V.AsString());
}

}  // namespace

TEST(RowPool, RandomAllocationsAndFreesKeepEveryLiveObjectWhole) {
  std::mt19937 Rng(4711);
  std::vector<TLive> Live;
  for (int Step = 0; Step < 60000; ++Step) {
    const bool Take = Live.empty() || Rng() % 100 < 55;
    if (Take) {
      // Sizes across all classes, past the largest, and zero.
      const std::size_t Size = Rng() % 8 == 0 ? Rng() % 1200 : Rng() % (rowpool::MaxSize + 1);
      auto* P = static_cast<unsigned char*>(rowpool::Allocate(Size));
      ASSERT_NE(P, nullptr);
      ASSERT_EQ(std::uintptr_t(P) % rowpool::Alignment, 0u) << "size " << Size;
      Live.push_back({P, Size, static_cast<unsigned char>(Rng())});
      Fill(Live.back());
    } else {
      const std::size_t I = Rng() % Live.size();
      ASSERT_TRUE(Intact(Live[I])) << "an object of " << Live[I].Size << " bytes was written over";
      rowpool::Free(Live[I].At, Live[I].Size);
      Live[I] = Live.back();
      Live.pop_back();
    }
    if (Step % 5000 == 0) {
      ASSERT_TRUE(Disjoint(Live)) << "step " << Step;
      for (const TLive& L : Live) ASSERT_TRUE(Intact(L)) << "step " << Step;
    }
  }
  ASSERT_TRUE(Disjoint(Live));
  for (const TLive& L : Live) {
    ASSERT_TRUE(Intact(L));
    rowpool::Free(L.At, L.Size);
  }
  rowpool::Free(nullptr, 24);  // nothing to free: no effect
}

TEST(RowPool, FreedObjectsAreTakenAgainAndLargeVolumesStayApart) {
  // Far past the megabytes taken from the heap: the runs then come from the large blocks.
  constexpr std::size_t Size = 104, Count = 400000;
  std::vector<TLive> Live;
  Live.reserve(Count);
  for (std::size_t I = 0; I < Count; ++I) {
    Live.push_back({static_cast<unsigned char*>(rowpool::Allocate(Size)), Size, static_cast<unsigned char>(I * 7)});
    Fill(Live.back());
  }
  ASSERT_TRUE(Disjoint(Live));
  for (const TLive& L : Live) ASSERT_TRUE(Intact(L));
  // A freed object of a size is what the next request of that size gets (outside checked builds, where every
  // object is a heap allocation of its own); a request of another size class does not get it.
  void* Last = Live.back().At;
  rowpool::Free(Last, Size);
  Live.pop_back();
  void* Other = rowpool::Allocate(Size + 16);
  EXPECT_NE(Other, Last);
  void* Again = rowpool::Allocate(Size - 3);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(Again, Last);
#endif
  rowpool::Free(Again, Size - 3);
  rowpool::Free(Other, Size + 16);
  for (const TLive& L : Live) rowpool::Free(L.At, L.Size);
}

TEST(RowPool, AnObjectFreedOnAnotherThreadIsTakenBackWhole) {
  std::vector<void*> Made;
  std::thread Maker([&] {
    for (int I = 0; I < 1000; ++I) {
      void* P = rowpool::Allocate(72);
      std::memset(P, 0x5A, 72);
      Made.push_back(P);
    }
  });
  Maker.join();
  for (void* P : Made) rowpool::Free(P, 72);
  std::vector<TLive> Live;
  for (int I = 0; I < 2000; ++I) {
    Live.push_back({static_cast<unsigned char*>(rowpool::Allocate(72)), 72, static_cast<unsigned char>(I)});
    Fill(Live.back());
  }
  ASSERT_TRUE(Disjoint(Live));
  for (const TLive& L : Live) {
    EXPECT_TRUE(Intact(L));
    rowpool::Free(L.At, L.Size);
  }
}

TEST(RowPool, RecordValuesOfEveryWidthKeepTheirValuesBesideOtherObjects) {
  // Blocks of values of 1..40 fields (numbers, texts, Nulls) made and dropped at random between objects of the
  // pool's other sizes: what each holds reads back as it was set, and no object is written over.
  std::mt19937 Rng(1812);
  struct TRow {
    TRecValuesEh Values;
    std::vector<Variant> Expected;
  };
  std::vector<std::unique_ptr<TRow>> Rows;
  std::vector<TLive> Live;
  auto Value = [&](std::size_t I) -> Variant {
    switch (Rng() % 4) {
      case 0:
        return Variant(Integer(Rng() % 100000));
      case 1:
        return Variant(String::fromUtf8("Петров %1").arg(I));
      case 2:
        return Variant::Null();
      default:
        return Variant(double(Rng() % 1000) / 8);
    }
  };
  for (int Step = 0; Step < 20000; ++Step) {
    const unsigned Kind = Rng() % 10;
    if (Kind < 4) {
      auto R = std::make_unique<TRow>();
      const std::size_t N = 1 + Rng() % 40;
      for (std::size_t I = 0; I < N; ++I) R->Expected.push_back(Value(I));
      R->Values.Assign(R->Expected);
      Rows.push_back(std::move(R));
    } else if (Kind < 6 && !Rows.empty()) {
      const std::size_t I = Rng() % Rows.size();
      const TRow& R = *Rows[I];
      ASSERT_EQ(R.Values.size(), R.Expected.size());
      for (std::size_t J = 0; J < R.Expected.size(); ++J)
        ASSERT_EQ(Shown(R.Values.Get(J)), Shown(R.Expected[J])) << "row " << I << " value " << J;
      Rows[I] = std::move(Rows.back());
      Rows.pop_back();
    } else if (Kind < 8) {
      const std::size_t Size = 8 + Rng() % 400;
      Live.push_back({static_cast<unsigned char*>(rowpool::Allocate(Size)), Size, static_cast<unsigned char>(Rng())});
      Fill(Live.back());
    } else if (!Live.empty()) {
      const std::size_t I = Rng() % Live.size();
      ASSERT_TRUE(Intact(Live[I])) << "an object of " << Live[I].Size << " bytes was written over";
      rowpool::Free(Live[I].At, Live[I].Size);
      Live[I] = Live.back();
      Live.pop_back();
    }
  }
  for (const TLive& L : Live) {
    EXPECT_TRUE(Intact(L));
    rowpool::Free(L.At, L.Size);
  }
  for (const auto& R : Rows)
    for (std::size_t J = 0; J < R->Expected.size(); ++J) EXPECT_EQ(Shown(R->Values.Get(J)), Shown(R->Expected[J]));
}
