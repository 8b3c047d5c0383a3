// The page store: page coding, the page stream with its move to a temporary file, and the page list whose
// stream is the saved-report file.
#include <cstring>

#include "framework/rtl/IOUtils.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRPrntr.h"

// Keeps report pages as a chain of numbered records behind a file header, in a stream that starts
// in memory and moves to a temporary file once it outgrows its limit. A record holds its page
// number, the offset where it ends, the body and its own start offset, so the chain can be walked
// both ways. Adding a page appends a record; reading one seeks along the chain, decodes a
// compressed body and checks the closing field. The header gets its final page count from Finish,
// which therefore belongs between the last page and a save.
IMPLEMENT_CLASS(TQRCompress, TObject)
IMPLEMENT_CLASS(TQRStream, TStream)
IMPLEMENT_CLASS(THyperlink, TObject)
IMPLEMENT_CLASS(TQRPageList, TObject)

namespace {
const char* const SDamagedReportFile = "The file is not a saved report or is damaged";
// No page of ours comes near this; a larger length in a file means damage.
constexpr Int64 MaxPageBytes = Int64(1) << 30;

[[noreturn]] void Damaged() { throw EQRError(QString::fromUtf8(SDamagedReportFile)); }

// Low byte first, whatever the host order: 80 02 00 00 (hex) gives 640. A short read throws
// instead of returning a partial value.
Integer ReadI32(TStream* S) {
  unsigned char B[4];
  if (S->Read(B, 4) != 4) Damaged();
  return Integer(Cardinal(B[0]) | Cardinal(B[1]) << 8 | Cardinal(B[2]) << 16 | Cardinal(B[3]) << 24);
}

void WriteI32(TStream* S, Integer V) {
  const Cardinal U = Cardinal(V);
  const unsigned char B[4] = {Byte(U), Byte(U >> 8), Byte(U >> 16), Byte(U >> 24)};
  S->WriteBuffer(B, 4);
}

// Leaves the position just behind the field, at Pos + 4; SeekToPage relies on this to read the end
// offset right after the page number.
Integer ReadI32At(TStream* S, Int64 Pos) {
  S->SetPosition(Pos);
  return ReadI32(S);
}
}  // namespace

// ---- page coding ---------------------------------------------------------------------------------------------

TQRCompress::TQRCompress(TStream* aStream, bool CompressData) : CompressFlag(CompressData), Stream(aStream) {
  // Start with a balanced tree: inner nodes are 0 to 255 with the root at 0, and byte value V is
  // leaf V + 256. Parents are inner nodes, so they fit in a byte. Coder and decoder must start
  // from this same shape.
  for (Integer I = 1; I <= 512; ++I) Up[I] = Byte((I - 1) / 2);
  Up[0] = 0;
  for (Integer I = 0; I <= 255; ++I) {
    Left[I] = Word(2 * I + 1);
    Right[I] = Word(2 * I + 2);
  }
  // When coding, BitPos is the next free bit. When decoding, it is the last bit used, so 7 makes
  // the first Expand fetch a byte.
  BitPos = CompressData ? 0 : 7;
  OutByte = 0;
}

TQRCompress::~TQRCompress() {
  if (!CompressFlag) return;
  // The last partial byte goes out with its unused high bits zero. There is room for it, because
  // Compress empties the buffer as soon as it is full.
  if (BitPos != 0) FBuffer[FBufLen++] = Byte(OutByte);
  try {
    Flush();
  } catch (...) {
  }
}

void TQRCompress::Flush() {
  if (FBufLen > 0) Stream->WriteBuffer(FBuffer, FBufLen);
  FBufLen = 0;
}

// Shortens the path of the value just coded by swapping a node with its parent's sibling, then
// going on from the grandparent. In a fresh tree leaf 256 moves from depth 8 to depth 4, so a
// repeated byte soon costs few bits. Both directions must call this after each byte, or their
// trees drift apart.
void TQRCompress::Splay(Integer Plain) {
  Integer A = Plain + 256;
  Integer B;
  do {
    B = Up[A];
    if (B != 0) {
      const Integer C = Up[B];
      Integer D = Left[C];
      if (D == B) {
        D = Right[C];
        Right[C] = Word(A);
      } else {
        Left[C] = Word(A);
      }
      if (Left[B] == A)
        Left[B] = Word(D);
      else
        Right[B] = Word(D);
      Up[A] = Byte(C);
      Up[D] = Byte(B);
      B = C;
    }
    A = B;
  } while (B != 0);
}

// Climbs from leaf to root noting right turns as 1, then emits these bits in reverse, since the
// decoder descends from the root. Bits fill a byte from the lowest up: in a fresh tree byte 0 is
// seven left turns and one right, giving hex 80.
void TQRCompress::Compress(Byte Plain) {
  bool Bits[513];
  Integer N = 0;
  Integer A = Plain + 256;
  do {
    const Integer U = Up[A];
    Bits[N++] = Right[U] == A;
    A = U;
  } while (A != 0);
  while (N > 0) {
    if (Bits[--N]) OutByte |= Word(1u << BitPos);
    if (BitPos == 7) {
      FBuffer[FBufLen++] = Byte(OutByte);
      if (FBufLen == Integer(sizeof FBuffer)) Flush();
      BitPos = 0;
      OutByte = 0;
    } else {
      ++BitPos;
    }
  }
  Splay(Plain);
}

// Follows one bit per level from the root until it reaches a leaf, 256 or above. Input that ends
// in the middle of a code throws EQRError.
void TQRCompress::Expand(Byte& Expanded) {
  Integer Node = 0;
  while (Node < 256) {
    if (BitPos == 7) {
      // Reads ahead; the caller positions the stream after the page itself.
      if (FBufPos == FBufLen) {
        FBufLen = std::max<Integer>(0, Stream->Read(FBuffer, Integer(sizeof FBuffer)));
        FBufPos = 0;
        if (FBufLen == 0) Damaged();
      }
      InByte = FBuffer[FBufPos++];
      BitPos = 0;
    } else {
      ++BitPos;
    }
    Node = (InByte & (1u << BitPos)) ? Right[Node] : Left[Node];
  }
  Splay(Node - 256);
  Expanded = Byte(Node - 256);
}

// ---- page stream ---------------------------------------------------------------------------------------------

TQRStream::TQRStream(Int64 pMemoryLimit) : MemoryStream(new TMemoryStream), FMemoryLimit(pMemoryLimit) {}

TQRStream* TQRStream::CreateFromFile(const String& Filename) {
  TFileStream F(Filename, fmOpenRead | fmShareDenyNone);
  const Int64 Size = F.Size();
  // The limit leaves 1000 bytes of growth: a file of 50000 bytes stays in memory until a write
  // takes it past 51000.
  auto* S = new TQRStream(Size + 1000);
  try {
    S->MemoryStream->CopyFrom(&F, 0);
    S->MemoryStream->SetPosition(0);
  } catch (...) {
    delete S;
    throw;
  }
  return S;
}

TQRStream::~TQRStream() {
  std::lock_guard<std::recursive_mutex> G(FLock);
  // The file stream must be closed before its file is deleted.
  MemoryStream.reset();
  FileStream.reset();
  if (!FFilename.isEmpty()) DeleteFile(FFilename);
}

Integer TQRStream::Read(void* Buffer, Integer Count) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  return FInMemory ? MemoryStream->Read(Buffer, Count) : FileStream->Read(Buffer, Count);
}

Integer TQRStream::Write(const void* Buffer, Integer Count) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  if (!FInMemory) return FileStream->Write(Buffer, Count);
  const Integer Result = MemoryStream->Write(Buffer, Count);
  // Checked after the write, so a size equal to the limit still stays in memory. The move is one
  // way; later calls go to the file.
  if (MemoryStream->Size() > FMemoryLimit) MoveToDisk();
  return Result;
}

Int64 TQRStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  return FInMemory ? MemoryStream->Seek(Offset, Origin) : FileStream->Seek(Offset, Origin);
}

Int64 TQRStream::GetSize() {
  std::lock_guard<std::recursive_mutex> G(FLock);
  return FInMemory ? MemoryStream->Size() : FileStream->Size();
}

// Runs under the lock taken by Write. The members change only after the copy has succeeded, so a
// failure removes the temporary file and leaves the memory stream in use. The old position is
// carried over so that the caller's next write continues in place.
void TQRStream::MoveToDisk() {
  const Int64 Pos = MemoryStream->Position();
  const String Name = GetTempFileName(String(), QStringLiteral("QRP"));
  std::unique_ptr<TFileStream> F;
  try {
    F.reset(new TFileStream(Name, fmCreate));
    MemoryStream->SaveToStream(F.get());
    F->SetPosition(Pos);
  } catch (...) {
    F.reset();
    DeleteFile(Name);
    throw;
  }
  FFilename = Name;
  FileStream = std::move(F);
  MemoryStream.reset();
  FInMemory = false;
}

void TQRStream::SaveToStream(TStream* AStream) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  // Seek and Read take FLock again, which works because the mutex is recursive. The position ends
  // up behind the last byte, a case SeekToPage handles.
  Seek(0, soBeginning);
  std::vector<char> Buf(10240);
  for (;;) {
    const Integer N = Read(Buf.data(), Integer(Buf.size()));
    if (N <= 0) break;
    AStream->WriteBuffer(Buf.data(), N);
  }
}

// ---- page list -----------------------------------------------------------------------------------------------

TQRPageList::~TQRPageList() = default;

// Takes ownership of Value. Passing the stream already held must not reset the pointer, as that
// would delete it. The offsets describe the former contents and are dropped.
void TQRPageList::SetStream(TQRStream* Value) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  if (FStream.get() != Value) FStream.reset(Value);
  FOffsets.clear();
}

void TQRPageList::Clear() {
  std::lock_guard<std::recursive_mutex> G(FLock);
  FPageCount = 0;
  FOffsets.clear();
}

// Writes in place at offset 0: once before page 1 to reserve the space, and again from Finish with
// the final count. The position is left behind the header.
void TQRPageList::WriteFileHeader() {
  unsigned char H[HeaderSize];
  std::memset(H, 0, sizeof H);
  H[0] = 3;
  H[2] = 60;
  const Cardinal C = Cardinal(FPageCount);
  H[8] = Byte(C);
  H[9] = Byte(C >> 8);
  H[10] = Byte(C >> 16);
  H[11] = Byte(C >> 24);
  const double When = Now();
  std::memcpy(H + 16, &When, 8);  // little-endian platform
  H[25] = FCompression ? 1 : 0;
  std::memset(H + 26, 'H', 100);
  FStream->SetPosition(0);
  FStream->WriteBuffer(H, HeaderSize);
}

void TQRPageList::Finish() {
  std::lock_guard<std::recursive_mutex> G(FLock);
  if (FStream) WriteFileHeader();
}

void TQRPageList::AddPage(TMetafile* aMetafile) { WritePage(aMetafile, nullptr, false); }

void TQRPageList::AddPageEx(TMetafile* aMetafile, const std::vector<THyperlink*>* AHyperlinks) {
  WritePage(aMetafile, AHyperlinks, true);
}

// Appends one record: page number, end offset, body, start offset, four bytes for each number.
// With a 128-byte header and a 500-byte body, page 1 starts at 128, its body at 136, its closing
// field at 636, and page 2 at 640. An empty body gives the minimum of 12 bytes.
void TQRPageList::WritePage(TMetafile* aMetafile, const std::vector<THyperlink*>* AHyperlinks, bool Ex) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  // A list used on its own keeps its pages in a stream of its own.
  if (!FStream) FStream.reset(new TQRStream(1000000));
  TQRStream* S = FStream.get();
  ++FPageCount;
  if (FPageCount == 1) WriteFileHeader();
  const Int64 Start = S->Seek(0, soEnd);
  if (Integer(FOffsets.size()) == FPageCount - 1) FOffsets.push_back(Start);
  WriteI32(S, FPageCount);
  const Int64 NextField = S->Position();
  // A placeholder; the end offset is known only once the body is written and is patched in below.
  WriteI32(S, Integer(NextField));
  if (FCompression) {
    TMemoryStream Plain;
    if (aMetafile) aMetafile->SaveToStream(&Plain);
    WriteI32(S, Integer(Plain.Size()));
    // The coder's destructor writes its last bytes at the end of this block, which must happen
    // before the closing start field is written.
    TQRCompress Coder(S, true);
    const auto* P = static_cast<const Byte*>(Plain.Memory());
    for (Int64 I = 0; I < Plain.Size(); ++I) Coder.Compress(P[I]);
  } else {
    if (aMetafile) aMetafile->SaveToStream(S);
    if (Ex) {
      // The link table follows the metafile: a count, then for each link 20 bytes of area and text
      // length, and the text as UTF-16 units, low byte first. A null list writes a count of 0.
      WriteI32(S, AHyperlinks ? Integer(AHyperlinks->size()) : 0);
      if (AHyperlinks)
        for (const THyperlink* L : *AHyperlinks) {
          WriteI32(S, L->Area.Left);
          WriteI32(S, L->Area.Top);
          WriteI32(S, L->Area.Right);
          WriteI32(S, L->Area.Bottom);
          WriteI32(S, Integer(L->Link.size()));
          for (const QChar Ch : L->Link) {
            const char16_t U = Ch.unicode();
            const unsigned char B[2] = {Byte(U), Byte(U >> 8)};
            S->WriteBuffer(B, 2);
          }
        }
    }
  }
  WriteI32(S, Integer(Start));
  const Int64 End = S->Position();
  S->SetPosition(NextField);
  WriteI32(S, Integer(End));
  S->SetPosition(End);
}

// Finds the header size from where the first metafile's signature lies. An EMF file has "EMF" at
// byte 41, and the record puts 8 bytes before the body, so a hit at 173 means 173 - 49 = 124.
// Without a hit, as in an empty report, 128 is assumed. The scan stops at 1001, so the result is
// at most 952 and fits the reader's 1024-byte buffer.
Integer TQRPageList::DetectHeaderSize() {
  TQRStream* S = FStream.get();
  const Int64 Size = S->Size();
  const Int64 Saved = S->Position();
  auto EmfAt = [&](Int64 Pos) {
    char B[3];
    if (Pos + 3 > Size) return false;
    S->SetPosition(Pos);
    return S->Read(B, 3) == 3 && B[0] == 'E' && B[1] == 'M' && B[2] == 'F';
  };
  Integer H = -1;
  if (EmfAt(173))
    H = 124;
  else if (EmfAt(169))
    H = 120;
  else if (EmfAt(145))
    H = 96;
  else if (EmfAt(177))
    H = 128;
  else
    for (Int64 I = 0; I <= 1001 && H < 0; ++I)
      if (EmfAt(I)) H = Integer(I - 49);
  // A hit before the smallest header cannot be a page.
  if (H < 0) H = 128;
  S->SetPosition(Saved);
  return H;
}

void TQRPageList::ReadFileHeader() {
  TQRStream* S = FStream.get();
  FHeaderSize = DetectHeaderSize();
  unsigned char Raw[1024];
  std::memset(Raw, 0, sizeof Raw);
  S->SetPosition(0);
  if (S->Read(Raw, FHeaderSize) != FHeaderSize) Damaged();
  unsigned char H[HeaderSize];
  std::memset(H, 0, sizeof H);
  if (FHeaderSize == 124) {
    // The old layout without alignment gaps.
    H[0] = Raw[0];
    H[1] = Raw[1];
    H[2] = Raw[2];
    H[3] = Raw[3];
    H[4] = Raw[4];
    // The count keeps its offset; the following 8 bytes move from 12 to 16 and the flags from 20
    // to 24, so the code below can use one layout.
    std::memcpy(H + 8, Raw + 8, 4);
    std::memcpy(H + 16, Raw + 12, 8);
    H[24] = Raw[20];
    H[25] = Raw[21];
    std::memcpy(H + 26, Raw + 22, 101 < 124 - 22 ? 101 : 124 - 22);
  } else {
    std::memcpy(H, Raw, sizeof H);
  }
  if (FHeaderSize == 128 || FHeaderSize == 124)
    FPageCount = Integer(Cardinal(H[8]) | Cardinal(H[9]) << 8 | Cardinal(H[10]) << 16 | Cardinal(H[11]) << 24);
  else if (FHeaderSize == 120)
    FPageCount = H[5] + 16 * H[6] + 256 * H[7] + 65536 * H[8];
  if (FPageCount < 0) Damaged();
  FCompression = H[25] == 1;
}

// Walks the record chain from the current position to page PageNumber and leaves the position on its
// record. Offsets must stay inside the records and move towards the page, so a damaged chain ends in
// EQRError rather than in a loop.
void TQRPageList::SeekToPage(Integer PageNumber) {
  TQRStream* S = FStream.get();
  const Int64 Size = S->Size();
  // 12 bytes are the smallest record: three numbers and no body.
  auto Valid = [&](Int64 Pos) { return Pos >= FHeaderSize && Pos + 12 <= Size; };
  if (PageNumber == 1) {
    if (!Valid(FHeaderSize)) Damaged();
    S->SetPosition(FHeaderSize);
    return;
  }
  if (PageNumber <= Integer(FOffsets.size())) {
    const Int64 Known = FOffsets[size_t(PageNumber - 1)];
    // An indexed offset is used only if the page number stored there agrees; otherwise the whole
    // index is dropped and the chain is walked.
    if (Valid(Known) && ReadI32At(S, Known) == PageNumber) {
      S->SetPosition(Known);
      return;
    }
    FOffsets.clear();
  }
  if (Size < FHeaderSize + 12) Damaged();
  // After a page is read or written the position is at the end of its record, which is where the
  // next one starts. At the end of the stream, the last four bytes lead back to the last record.
  Int64 Pos = S->Position();
  if (Pos >= Size) Pos = ReadI32At(S, Size - 4);
  if (!Valid(Pos)) Pos = FHeaderSize;
  if (!Valid(Pos)) Damaged();
  // Damaged page numbers could send the walk back and forth between two records, so the steps are
  // limited as well.
  Int64 Steps = Int64(FPageCount) + 2;
  for (;;) {
    const Integer N = ReadI32At(S, Pos);
    // Pages enter the index in order and at rising offsets. back() is reached only for N of 2 or
    // more, when the index already has an entry.
    if (N == Integer(FOffsets.size()) + 1 && (N == 1 ? Pos == FHeaderSize : Pos > FOffsets.back())) FOffsets.push_back(Pos);
    if (N == PageNumber) break;
    if (--Steps < 0) Damaged();
    Int64 To;
    if (N < PageNumber) {
      // Going through Cardinal keeps offsets above 2 GiB positive: 3000000000 is stored as
      // -1294967296 and comes back unchanged.
      To = Int64(Cardinal(ReadI32(S)));
      if (To <= Pos) Damaged();
    } else {
      if (Pos - 4 < FHeaderSize) Damaged();
      // The four bytes before a record are the closing field of the previous one, which holds that
      // record's start.
      To = Int64(Cardinal(ReadI32At(S, Pos - 4)));
      if (To >= Pos) Damaged();
    }
    if (!Valid(To)) Damaged();
    Pos = To;
  }
  S->SetPosition(Pos);
}

// The caller holds FLock and owns the returned metafile. On success the position is at the next
// record.
TMetafile* TQRPageList::ReadPage(Integer PageNumber, std::vector<std::unique_ptr<THyperlink>>* AHyperlinks) {
  TQRStream* S = FStream.get();
  SeekToPage(PageNumber);
  const Int64 Start = S->Position();
  ReadI32(S);
  const Int64 Next = Int64(Cardinal(ReadI32(S)));
  if (Next < Start + 12 || Next > S->Size()) Damaged();
  std::unique_ptr<TMetafile> M(new TMetafile());
  try {
    if (FCompression) {
      const Integer L = ReadI32(S);
      // Every byte needs at least one coded bit.
      if (L < 0 || L > MaxPageBytes || Int64(L) > (Next - S->Position()) * 8) Damaged();
      TBytesStream Plain;
      Plain.SetSize(L);
      {
        TQRCompress Decoder(S, false);
        auto* P = static_cast<Byte*>(Plain.Memory());
        for (Integer I = 0; I < L; ++I) Decoder.Expand(P[I]);
      }
      Plain.SetPosition(0);
      if (L > 0) M->LoadFromStream(&Plain);
      // The coder pads its last byte; the record's start field follows.
      S->SetPosition(Next - 4);
    } else {
      // A page with nothing recorded has an empty body.
      if (S->Position() != Next - 4) M->LoadFromStream(S);
      if (AHyperlinks) {
        const Integer Count = ReadI32(S);
        // A link takes at least 20 bytes, so an impossible count is refused before the loop.
        if (Count < 0 || Int64(Count) * 20 > Next - S->Position()) Damaged();
        for (Integer I = 0; I < Count; ++I) {
          TRect R;
          R.Left = ReadI32(S);
          R.Top = ReadI32(S);
          R.Right = ReadI32(S);
          R.Bottom = ReadI32(S);
          const Integer N = ReadI32(S);
          if (N < 0 || Int64(N) * 2 > Next - S->Position()) Damaged();
          QByteArray B(qsizetype(N) * 2, '\0');
          if (N > 0 && S->Read(B.data(), N * 2) != N * 2) Damaged();
          String Text;
          Text.reserve(N);
          for (Integer K = 0; K < N; ++K)
            Text += QChar(char16_t(Byte(B[2 * K]) | Byte(B[2 * K + 1]) << 8));
          AHyperlinks->push_back(std::make_unique<THyperlink>(R, Text));
        }
      }
    }
  } catch (const EQRError&) {
    throw;
  } catch (const Exception&) {
    Damaged();
  }
  // The body must end exactly at the closing field, and that field must name this record's start.
  if (S->Position() != Next - 4 || ReadI32(S) != Integer(Start)) Damaged();
  return M.release();
}

TMetafile* TQRPageList::GetPage(Integer PageNumber) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  if (!FStream || PageNumber < 1 || PageNumber > FPageCount) return nullptr;
  try {
    return ReadPage(PageNumber, nullptr);
  } catch (...) {
    // The next walk starts from a record again.
    FStream->SetPosition(FHeaderSize);
    throw;
  }
}

void TQRPageList::GetPageEx(Integer PageNumber, TMetafile*& AMetafile,
                            std::vector<std::unique_ptr<THyperlink>>& AHyperlinks) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  AMetafile = nullptr;
  AHyperlinks.clear();
  if (!FStream || PageNumber < 1 || PageNumber > FPageCount) return;
  // Compressed pages are written without links, so no table is looked for and the list stays
  // empty.
  AMetafile = ReadPage(PageNumber, FCompression ? nullptr : &AHyperlinks);
}

// Reads the header of S and its last page (which walks and checks the whole record chain) before the list
// takes S; on failure the list keeps what it had.
void TQRPageList::AdoptLoaded(std::unique_ptr<TQRStream> S) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  // Old deletes the former stream on success and gives it back on failure.
  std::unique_ptr<TQRStream> Old(FStream.release());
  std::vector<Int64> OldOffsets;
  OldOffsets.swap(FOffsets);
  const Integer OldCount = FPageCount, OldHeader = FHeaderSize;
  const bool OldCompression = FCompression;
  FStream = std::move(S);
  try {
    // ReadFileHeader sets the count only for header sizes 120, 124 and 128, so the former list's
    // count must not remain.
    FPageCount = 0;
    S = nullptr;
    FStream->SetPosition(0);
    ReadFileHeader();
    if (FPageCount > 0) {
      // Bounds the count before the walk: 1200 bytes cannot hold more than 100 pages.
      if (Int64(FPageCount) * 12 > FStream->Size()) Damaged();
      delete ReadPage(FPageCount, nullptr);
    }
  } catch (...) {
    FStream = std::move(Old);
    FOffsets.swap(OldOffsets);
    FPageCount = OldCount;
    FHeaderSize = OldHeader;
    FCompression = OldCompression;
    throw;
  }
}

void TQRPageList::LoadFromFile(const String& Filename) {
  std::unique_ptr<TQRStream> S(TQRStream::CreateFromFile(Filename));
  AdoptLoaded(std::move(S));
}

void TQRPageList::LoadFromStream(TMemoryStream* inStream) {
  // The copy ends exactly at the limit and so stays in memory; a page added later moves the stream
  // to disk.
  std::unique_ptr<TQRStream> S(new TQRStream(inStream->Size()));
  inStream->SetPosition(0);
  S->CopyFrom(inStream, 0);
  AdoptLoaded(std::move(S));
}

void TQRPageList::SaveToStream(TMemoryStream* inStream) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  if (FStream) FStream->SaveToStream(inStream);
}

void TQRPageList::SaveToFile(const String& Filename) {
  std::lock_guard<std::recursive_mutex> G(FLock);
  TFileStream F(Filename, fmCreate);
  // Without a stream the file is still created, but stays empty.
  if (FStream) FStream->SaveToStream(&F);
}
