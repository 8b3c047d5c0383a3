// The encoder finds the longest table entry through a hash of (prefix code, next byte), which picks exactly
// the entry the greedy bucket search picks, since every entry is a prefix entry plus one byte.
#include "report/core/LZW.h"

#include <array>
#include <cstring>

#include "framework/rtl/SysUtils.h"

namespace {
constexpr uint32_t ClearCode = 256;
constexpr uint32_t EndCode = 257;
constexpr uint32_t FirstCode = 258;
constexpr uint32_t TableSize = 4096;
constexpr Integer OutBlock = 8192;

class TBitWriter {
 public:
  explicit TBitWriter(TStream* D) : FDest(D) {}
  void Put(uint32_t Code, int Width) {
    FAcc = (FAcc << Width) | Code;
    FBits += Width;
    while (FBits >= 8) {
      FBits -= 8;
      FBuf[FLen++] = char((FAcc >> FBits) & 0xFF);
    }
    FAcc &= (uint64_t(1) << FBits) - 1;
    if (FLen > OutBlock - 6) Flush();
  }
  void Finish() {
    if (FBits > 0) {
      FBuf[FLen++] = char((FAcc << (8 - FBits)) & 0xFF);
      FBits = 0;
    }
    Flush();
  }

 private:
  void Flush() {
    if (FLen) FDest->WriteBuffer(FBuf.data(), FLen);
    FLen = 0;
  }
  TStream* FDest;
  uint64_t FAcc = 0;
  int FBits = 0;
  std::array<char, OutBlock> FBuf{};
  Integer FLen = 0;
};

// (prefix code, byte) -> code, open addressing; a generation stamp empties it in constant time.
class TCodeHash {
 public:
  void Clear() {
    if (++FGen == 0) {
      FSlots.fill({});
      FGen = 1;
    }
  }
  static uint32_t Key(uint32_t Prefix, uint8_t B) { return (Prefix << 8) | B; }
  int Find(uint32_t K) const {
    for (uint32_t i = Hash(K);; i = (i + 1) & Mask) {
      const TSlot& S = FSlots[i];
      if (S.Gen != FGen) return -1;
      if (S.Key == K) return S.Code;
    }
  }
  void Add(uint32_t K, uint32_t Code) {
    uint32_t i = Hash(K);
    while (FSlots[i].Gen == FGen) i = (i + 1) & Mask;
    FSlots[i] = {K, uint16_t(Code), FGen};
  }

 private:
  static constexpr uint32_t Mask = 16383;
  static uint32_t Hash(uint32_t K) { return (K * 2654435761u) >> 18 & Mask; }
  struct TSlot {
    uint32_t Key = 0;
    uint16_t Code = 0;
    uint32_t Gen = 0;
  };
  std::array<TSlot, Mask + 1> FSlots{};
  uint32_t FGen = 0;
};

QByteArray ReadAll(TStream* Source) {
  Source->SetPosition(0);
  QByteArray Data;
  const Int64 Size = Source->Size();
  if (Size > 0) Data.reserve(qsizetype(Size));
  char Buf[65536];
  for (;;) {
    const Integer N = Source->Read(Buf, sizeof Buf);
    if (N <= 0) break;
    Data.append(Buf, N);
  }
  return Data;
}
}  // namespace

void LZWEncode(TStream* Source, TStream* Dest) {
  const QByteArray Data = ReadAll(Source);
  const auto* P = reinterpret_cast<const uint8_t*>(Data.constData());
  const qsizetype N = Data.size();
  auto Hash = std::make_unique<TCodeHash>();
  TBitWriter Out(Dest);
  int Width = 9;
  uint32_t Next = FirstCode;
  uint32_t Pending = 0;  // prefix code of the entry Next - 1, completed by the next match's first byte
  auto Reset = [&]() {
    Hash->Clear();
    Width = 9;
    Next = FirstCode;
  };
  Out.Put(ClearCode, Width);
  Reset();
  qsizetype Pos = 0;
  while (Pos < N) {
    if (Next > TableSize - 1) {
      Out.Put(ClearCode, Width);
      Reset();
    } else if (Next >= FirstCode + 1) {
      Hash->Add(TCodeHash::Key(Pending, P[Pos]), Next - 1);
    }
    uint32_t Code = P[Pos];
    qsizetype End = Pos + 1;
    while (End < N) {
      const int C = Hash->Find(TCodeHash::Key(Code, P[End]));
      if (C < 0) break;
      Code = uint32_t(C);
      ++End;
    }
    Out.Put(Code, Width);
    Pos = End;
    Pending = Code;
    const uint32_t Assigned = Next++;
    if (Assigned == 511 || Assigned == 1023 || Assigned == 2047) ++Width;
  }
  Out.Put(EndCode, Width);
  Out.Finish();
  Source->Seek(0, soEnd);
}

void LZWDecode(TStream* Source, TStream* Dest) {
  Source->SetPosition(0);
  // Entry k: its last byte, its first byte, its prefix code and its length; bytes come out by walking back.
  std::vector<uint8_t> Last(TableSize), First(TableSize);
  std::vector<uint16_t> Prefix(TableSize);
  std::vector<uint32_t> Len(TableSize);
  for (uint32_t i = 0; i < FirstCode; ++i) {
    Last[i] = First[i] = uint8_t(i);
    Len[i] = 1;
  }
  uint32_t Next = FirstCode;
  int Width = 9;
  uint64_t Acc = 0;
  int Bits = 0;
  QByteArray Out;
  std::vector<uint8_t> Entry;
  char InBuf[65536];
  Integer InLen = 0, InPos = 0;
  auto Flush = [&]() {
    if (!Out.isEmpty()) Dest->WriteBuffer(Out.constData(), Out.size());
    Out.clear();
  };
  auto Fail = [&](const char* Msg) {
    Flush();
    throw Exception(QString::fromLatin1(Msg));
  };
  for (;;) {
    while (Bits < Width) {
      if (InPos == InLen) {
        InLen = Source->Read(InBuf, sizeof InBuf);
        InPos = 0;
        if (InLen <= 0) {
          InLen = 0;
          Fail("LZWDecode: End of stream");
        }
      }
      Acc = (Acc << 8) | uint8_t(InBuf[InPos++]);
      Bits += 8;
    }
    Bits -= Width;
    const uint32_t Code = uint32_t(Acc >> Bits) & ((1u << Width) - 1);
    Acc &= (uint64_t(1) << Bits) - 1;
    if (Code == EndCode) break;
    if (Code == ClearCode) {
      Next = FirstCode;
      Width = 9;
      continue;
    }
    if (Code >= Next) Fail("LZWDecode: code>=idxCodeTable");
    // A stream that goes on past a full table without a clear code is damaged.
    if (Next >= TableSize) Fail("LZWDecode: code table full");
    // Complete the pending entry with this entry's first byte (the code may name the pending entry itself).
    if (Next > FirstCode) Last[Next - 1] = First[Code];
    Entry.resize(Len[Code]);
    for (uint32_t c = Code, i = Len[Code]; i-- > 0; c = Prefix[c]) Entry[i] = Last[c];
    Out.append(reinterpret_cast<const char*>(Entry.data()), qsizetype(Entry.size()));
    if (Out.size() >= 65536) Flush();
    Prefix[Next] = uint16_t(Code);
    First[Next] = First[Code];
    Len[Next] = Len[Code] + 1;
    ++Next;
    if (Next == 512 || Next == 1024 || Next == 2048) ++Width;
  }
  Flush();
}
