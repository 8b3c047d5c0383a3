// A record's packed values against a plain vector of Variants: whatever is stored, copied, moved or written
// over reads back with the same type and the same value.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <limits>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableDataEh.h"

// The program's allocations, with a failure on demand: when FailingAllocation counts down to 0, that allocation of
// this thread raises std::bad_alloc as a system out of memory does.
namespace {
thread_local int FailingAllocation = 0;
}  // namespace

void* operator new(std::size_t Size) {
  if (FailingAllocation > 0 && --FailingAllocation == 0) throw std::bad_alloc();
  if (void* P = std::malloc(Size ? Size : 1)) return P;
  throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }

namespace {

bool IsText(TVarType T) { return T == varUString || T == varString || T == varOleStr; }

// Same type and the same value, bit for bit where the value is a number.
::testing::AssertionResult Same(const Variant& Got, const Variant& Want) {
  const TVarType T = Want.VarType();
  if (Got.VarType() != T)
    return ::testing::AssertionFailure() << "type " << Got.VarType() << " instead of " << T;
  bool Ok;
  if (IsText(T))
    Ok = Got.RawString() == Want.RawString() && Got.RawString().isNull() == Want.RawString().isNull();
  else if (T == (varArray | varByte))
    Ok = VarArrayToBytes(Got) == VarArrayToBytes(Want);
  else if (T == VarFMTBcd())
    Ok = VarToStr(Got) == VarToStr(Want);
  else if (T == varSingle) {  // a float's value is its own four bytes; the rest of the word is not defined
    const float G = Got.RawSingle(), W = Want.RawSingle();
    Ok = std::memcmp(&G, &W, sizeof(float)) == 0;
  }
  else
    Ok = Got.RawUInt64() == Want.RawUInt64();
  if (!Ok) return ::testing::AssertionFailure() << "type " << T << ": " << VarToStr(Got).toStdString();
  return ::testing::AssertionSuccess();
}

// A value of a kind drawn by the generator: every kind a field may hold, the edge values of each among them.
Variant MakeValue(std::mt19937& Rng) {
  auto Bits = [&] { return (UInt64(Rng()) << 32) | Rng(); };
  switch (Rng() % 20) {
    case 0: return Variant();
    case 1: return Null();
    case 2: return Variant(short(Rng()));
    case 3: return Variant(int(Rng()));
    case 4: return Variant((signed char)(Rng()));
    case 5: return Variant((unsigned char)(Rng()));
    case 6: return Variant((unsigned short)(Rng()));
    case 7: return Variant(unsigned(Rng()));
    case 8: return Variant((long long)(Bits()));
    case 9: return Variant((unsigned long long)(Bits()));
    case 10: return Variant(Rng() % 2 == 0);
    case 11: {
      static const double Edge[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(), 1e-310, -123.456};
      return Rng() % 3 == 0 ? Variant(Edge[Rng() % 6]) : Variant(double(int(Rng())) / 7.0);
    }
    case 12: return Variant(float(int(Rng() % 100000)) / 3.0f);
    case 13: return Variant(Currency::FromRaw(Int64(Bits())));
    case 14: return Variant(TDateTime(double(Rng() % 80000) + double(Rng() % 86400) / 86400.0));
    case 15: return Variant::FromError(Integer(Rng()));
    case 16: {
      static const char* const Texts[] = {"", "Петров П.П.", "пет", "Ёлкин", "a\u00A0b", "\U0001F600 текст"};
      const String S = Rng() % 4 == 0 ? String() : String::fromUtf8(Texts[Rng() % 6]);
      static const TVarType Types[] = {varUString, varString, varOleStr};
      return Variant::FromString(S, Types[Rng() % 3]);
    }
    case 17: {
      QByteArray B;
      for (unsigned K = Rng() % 5; K > 0; --K) B.append(char(Rng()));
      return VarArrayFromBytes(B);
    }
    case 18: return VarFMTBcdCreate(String::number(int(Rng() % 1000000)) + ",25", 15, 2);
    default:
      // A Boolean made by a cast from -1, 0 or 1.
      return VarAsType(Variant(int(Rng() % 3) - 1), varBoolean);
  }
}

void ExpectSame(const TRecValuesEh& Got, const std::vector<Variant>& Want, unsigned Step) {
  ASSERT_EQ(Got.size(), Want.size()) << "step " << Step;
  for (size_t I = 0; I < Want.size(); ++I) {
    ASSERT_TRUE(Same(Got[I], Want[I])) << "step " << Step << ", value " << I;
    ASSERT_EQ(Got.TypeAt(I), Want[I].VarType()) << "step " << Step << ", value " << I;
    ASSERT_EQ(Got.IsNullAt(I), Want[I].IsNull());
    if (IsText(Want[I].VarType())) ASSERT_EQ(Got.TextAt(I), Want[I].RawString());
  }
}

TEST(RecordValues, EveryKindOfValueReadsBackAsStoredThroughWritesCopiesAndMoves) {
  std::mt19937 Rng(7812);
  for (unsigned Round = 0; Round < 300; ++Round) {
    const size_t N = Rng() % 7;
    std::vector<Variant> Want(N, Null());
    TRecValuesEh Got;
    Got.assign(N, Null());
    ExpectSame(Got, Want, Round * 100);
    for (unsigned Step = 1; Step < 40 && N > 0; ++Step) {
      const size_t I = Rng() % N;
      Variant V = MakeValue(Rng);
      switch (Rng() % 9) {
        case 0:
          Want[I] = V;
          Got[I] = V;
          break;
        case 1:  // moved in
          Want[I] = V;
          Got[I] = std::move(V);
          break;
        case 2: {  // one value over another of the record
          const size_t J = Rng() % N;
          Want[I] = Want[J];
          Got[I] = Got[J];
          break;
        }
        case 3: {  // a copy, changed apart from the original
          TRecValuesEh Copy(Got);
          std::vector<Variant> CopyWant = Want;
          CopyWant[I] = MakeValue(Rng);
          Copy[I] = CopyWant[I];
          ExpectSame(Copy, CopyWant, Round * 100 + Step);
          break;
        }
        case 4: {  // through a vector and back
          TRecValuesEh Back;
          Back = Got.ToVector();
          Got = Back;
          break;
        }
        case 5: {  // a value set again from where the record holds it (a text or a boxed kind)
          if (const Variant* Held = Got.HeldAt(I)) Got.Set(I, *Held);
          break;
        }
        case 6: {  // one value of the record taken over by another
          const size_t J = Rng() % N;
          Want[I] = Want[J];
          Got.Share(I, Got, J);
          break;
        }
        case 7: {  // a value taken over from another record, which then changes and goes
          auto Other = std::make_unique<TRecValuesEh>();
          Other->assign(2, V);
          Want[I] = V;
          Got.Share(I, *Other, 1);
          (*Other)[1] = Rng() % 2 ? MakeValue(Rng) : Variant(String::fromUtf8("другой"));
          TRecValuesEh Again(*Other);
          Other.reset();
          Again[0] = Variant(String::fromUtf8("ещё"));
          break;
        }
        case 8: {
          TRecValuesEh Moved(std::move(Got));
          Got = std::move(Moved);
          ASSERT_TRUE(Moved.empty());
        }
      }
      ExpectSame(Got, Want, Round * 100 + Step);
    }
  }
}

// A float fills half of a value's word: made where memory held other bytes, it reads back as the float it is.
TEST(RecordValues, AFloatMadeOverUsedMemoryReadsBackAsItself) {
  alignas(Variant) unsigned char Used[sizeof(Variant)];
  std::memset(Used, 0xAB, sizeof Used);
  const Variant* F = new (Used) Variant(1.5f);
  TRecValuesEh V;
  V.assign(1, Null());
  V[0] = *F;
  EXPECT_TRUE(Same(V[0], Variant(1.5f)));
  EXPECT_EQ(V.TypeAt(0), varSingle);
  EXPECT_EQ(V[0].Value().RawSingle(), 1.5f);
  F->~Variant();
}

// A stored text shares the characters of the string it came from; every way a value leaves the record (written
// over by a number, by a text of another type, the record replaced by another, the record freed) lets them go again.
TEST(RecordValues, ATextLeavingTheRecordLetsItsCharactersGo) {
  String S = String::fromUtf8("Петров П.П.");
  S.detach();
  ASSERT_TRUE(S.isDetached());
  {
    TRecValuesEh V;
    V.assign(2, Null());
    V[0] = Variant(S);
    EXPECT_FALSE(S.isDetached());
    V[0] = Variant(1);  // over by a number
    EXPECT_TRUE(S.isDetached());
    V[0] = Variant(S);
    const Variant Two(2);
    V[0] = Two;  // over by a number the caller keeps
    EXPECT_TRUE(S.isDetached());
    V[1] = Variant(S);
    V[1] = Variant::FromString(String::fromUtf8("пет"), varOleStr);  // over by a text of another type
    EXPECT_TRUE(S.isDetached());
    Variant Moved(S);
    V[0] = std::move(Moved);
    V[1] = Variant(2.5);  // the moved-in text is let go the same way
    V[0] = Variant(2.5);
    EXPECT_TRUE(S.isDetached());
    V[0] = Variant(S);
    // The record replaced whole by another one, moved or copied in.
    TRecValuesEh Other;
    Other.assign(1, Variant(3));
    V = std::move(Other);
    EXPECT_TRUE(S.isDetached());
    V[0] = Variant(S);
    TRecValuesEh Copied;
    Copied.assign(3, Null());
    V = Copied;
    EXPECT_TRUE(S.isDetached());
    {  // held by two records: kept while either holds it
      TRecValuesEh Shared(V), Taken;
      Taken.assign(1, Null());
      V[0] = Variant(S);
      Taken.Share(0, V, 0);
      Shared = V;
      V[0] = Variant(1);
      Taken[0] = Variant(String::fromUtf8("пет"));
      EXPECT_FALSE(S.isDetached());
    }
    EXPECT_TRUE(S.isDetached());
    V[0] = Variant(S);
  }
  EXPECT_TRUE(S.isDetached());  // the record freed
}

// A write that runs out of memory after the slot let its old text go leaves the slot empty: the record neither
// reads nor frees again what it let go, which by then holds another record's text.
TEST(RecordValues, AWriteThatRunsOutOfMemoryLeavesItsSlotEmpty) {
  // A locked array is copied, not shared: writing it allocates.
  Variant Arr = VarArrayCreate({0, 3}, varByte);
  VarArrayLock(Arr);
  const String Kept = String::fromUtf8("Сидоров С.С.");
  TRecValuesEh Other;
  Other.assign(1, Null());
  {
    TRecValuesEh V;
    V.assign(2, Null());
    V.Set(0, Variant(String::fromUtf8("Петров П.П.")));
    V.Set(1, Variant(7));
    FailingAllocation = 1;
    EXPECT_THROW(V.Set(0, Arr), std::bad_alloc);
    FailingAllocation = 0;
    Other.Set(0, Variant(Kept));  // takes the memory the old text had
    EXPECT_EQ(V.Get(0).VarType(), varEmpty);
    EXPECT_TRUE(Same(V.Get(1), Variant(7)));
    V.Set(0, Arr);
    EXPECT_TRUE(Same(V.Get(0), Arr));
  }
  EXPECT_TRUE(Same(Other.Get(0), Variant(Kept)));
  VarArrayUnlock(Arr);
}

// A record wider than memory can hold is refused as a vector refuses it, not written past its end.
TEST(RecordValues, ARecordTooLargeForMemoryIsRefused) {
  TRecValuesEh V;
  EXPECT_THROW(V.assign(size_t(1) << 60, Null()), std::bad_alloc);
  EXPECT_TRUE(V.empty());
}

TEST(RecordValues, OutOfRangeRaisesAsAVectorDoes) {
  TRecValuesEh V;
  V.assign(2, Null());
  EXPECT_THROW(std::as_const(V).at(2), std::out_of_range);
  EXPECT_THROW(V.at(2) = Variant(1), std::out_of_range);
  EXPECT_TRUE(Same(V.at(1), Null()));
}

}  // namespace

// Two records are equal when they hold as many values and each pair is equal, as two vectors of Variants are.
TEST(RecordValues, RecordsCompareAsTheirValuesDo) {
  const std::vector<std::vector<Variant>> Rows = {
      {},
      {Variant(1)},
      {Variant(2)},
      {Variant(1), Variant(String::fromUtf8("Иванов"))},
      {Variant(1), Variant(String::fromUtf8("Петров"))},
      {Variant(0), Variant(String::fromUtf8("Иванов"))},
      {Variant(1), Null()},
      {Variant(1), Variant(String::fromUtf8("Иванов")), Variant(2.5)},
  };
  for (const auto& A : Rows)
    for (const auto& B : Rows) {
      const TRecValuesEh RA(A), RB(B);
      EXPECT_EQ(RA == RB, A == B) << A.size() << " values against " << B.size();
      EXPECT_EQ(RA != RB, A != B);
    }
}

namespace {
long ResidentKb() {
  std::FILE* F = std::fopen("/proc/self/status", "r");
  if (!F) return -1;
  char Line[256];
  long Kb = -1;
  while (std::fgets(Line, sizeof Line, F))
    if (std::sscanf(Line, "VmRSS: %ld kB", &Kb) == 1) break;
  std::fclose(F);
  return Kb;
}
}  // namespace

// A text written over (or let go by the last of the records that hold it) gives its memory back: a million of them
// in turn take no more than one does.
TEST(RecordValues, TextsLetGoGiveTheirMemoryBack) {
  TRecValuesEh V, Other;
  V.assign(1, Null());
  Other.assign(1, Null());
  const Variant Text(String::fromUtf8("Петров П.П."));
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer holds freed memory back in its quarantine";
#endif
  const long Before = ResidentKb();
  if (Before < 0) GTEST_SKIP() << "no /proc/self/status to read the resident memory from";
  for (int I = 0; I < 1000000; ++I) {
    V[0] = Text;
    Other.Share(0, V, 0);
    V[0] = Variant(I);
    Other[0] = Variant(I);
  }
  EXPECT_LT(ResidentKb() - Before, 8 * 1024) << "kB more resident after a million texts let go";
}

// Records on several threads copy and let go one record's text at once (as a pivot's workers do): its holders are
// counted without a copy lost, so it stays readable while the record holds it and is let go with the last holder.
TEST(RecordValues, ATextSharedByRecordsOnSeveralThreadsIsCountedExactly) {
  String S = String::fromUtf8("Сидорова А.В.");
  S.detach();
  {
    TRecValuesEh Source;
    Source.assign(2, Null());
    Source[0] = Variant(S);
    Source[1] = Variant(42);
    std::vector<std::thread> Workers;
    for (int W = 0; W < 4; ++W)
      Workers.emplace_back([&Source] {
        TRecValuesEh Kept[8];
        for (int I = 0; I < 40000; ++I) {
          TRecValuesEh& K = Kept[I % 8];
          if (I % 2) {
            K = Source;
          } else {
            K.assign(1, Null());
            K.Share(0, Source, 0);
          }
        }
      });
    for (std::thread& T : Workers) T.join();
    EXPECT_TRUE(Same(Source[0], Variant(S)));
    EXPECT_FALSE(S.isDetached());
  }
  EXPECT_TRUE(S.isDetached());
}
