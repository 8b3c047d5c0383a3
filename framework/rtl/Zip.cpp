/*
 * Writes a ZIP archive to a seekable stream. Open notes where the archive starts, Add writes a
 * local header and the member's data and then seeks back to fill in the CRC and sizes, and Close
 * writes the central directory from the entries collected in FEntries. Without that last step the
 * members have no directory to be found by. Offsets count from FStart, so an archive may follow
 * other data in the same stream.
 */
#include "framework/rtl/Zip.h"

#include "framework/rtl/ScopeGuard.h"

#include <zlib.h>

#include <cstring>

namespace {

// W32 puts the low byte first, so this value lands in the stream as 50 4B 03 04, the "PK" mark of
// a local header.
constexpr Cardinal LocalHeaderSig = 0x04034b50;
constexpr Cardinal CentralHeaderSig = 0x02014b50;
constexpr Cardinal EndOfCentralDirSig = 0x06054b50;
constexpr Word VersionNeeded = 20;      // 2.0: Deflate
constexpr Word VersionMadeBy = 0x0314;  // Unix, 2.0: the external attributes hold Unix modes
constexpr Word FlagUtf8Names = 0x0800;
// The largest value a 32-bit size or offset field can hold; the checks against it are what make
// the later casts to Cardinal lossless.
constexpr Int64 ZipLimit = 0xFFFFFFFFLL;
constexpr int BlockSize = 64 * 1024;

// Little-endian field writer for the headers.
class THeader {
 public:
  void W16(Word V) {
    Byte b[2] = {Byte(V), Byte(V >> 8)};
    FBytes.append(reinterpret_cast<const char*>(b), 2);
  }
  void W32(Cardinal V) {
    Byte b[4] = {Byte(V), Byte(V >> 8), Byte(V >> 16), Byte(V >> 24)};
    FBytes.append(reinterpret_cast<const char*>(b), 4);
  }
  void Bytes(const QByteArray& B) { FBytes.append(B); }
  const QByteArray& Data() const { return FBytes; }

 private:
  QByteArray FBytes;
};

void WriteAll(TStream* S, const QByteArray& B) {
  if (!B.isEmpty()) S->WriteBuffer(B.constData(), B.size());
}

void NowAsDos(Word& Time, Word& Date) {
  Word y, m, d, h, n, s, ms;
  TDateTime now = Now();
  DecodeDate(now, y, m, d);
  DecodeTime(now, h, n, s, ms);
  // The DOS date holds years since 1980, so an earlier clock would give a negative year. 15 March
  // 2024 packs as (44 << 9) | (3 << 5) | 15 = 0x586F. Seconds are halved to fit five bits, so 59
  // is stored as 29.
  if (y < 1980) y = 1980;
  Date = Word(((y - 1980) << 9) | (m << 5) | d);
  Time = Word((h << 11) | (n << 5) | (s / 2));
}

}  // namespace

IMPLEMENT_CLASS(TZipFile, TObject)

TZipFile::TZipFile() = default;

TZipFile::~TZipFile() {
  try {
    Close();
  } catch (...) {
    // A destructor cannot report; Close called by the owner does.
  }
}

void TZipFile::Open(const String& ZipFileName, TZipMode OpenMode) {
  if (FMode != zmClosed) throw EZipException(QStringLiteral("The ZIP archive is already open"));
  if (OpenMode != zmWrite) throw EZipException(QStringLiteral("Reading ZIP archives is not supported"));
  FOwnedStream = std::make_unique<TFileStream>(ZipFileName, fmCreate);
  // FMode is still zmClosed here, so the stream overload's own check passes; had creating the file
  // thrown, the object would have stayed closed.
  Open(FOwnedStream.get(), OpenMode);
}

void TZipFile::Open(TStream* ZipFileStream, TZipMode OpenMode) {
  if (FMode != zmClosed) throw EZipException(QStringLiteral("The ZIP archive is already open"));
  if (OpenMode != zmWrite) throw EZipException(QStringLiteral("Reading ZIP archives is not supported"));
  if (ZipFileStream == nullptr) throw EZipException(QStringLiteral("No stream for the ZIP archive"));
  FStream = ZipFileStream;
  FStart = FStream->Position();
  FEntries.clear();
  FMode = zmWrite;
}

void TZipFile::SetLevel(Integer Level) {
  // Level 0 is refused although zlib knows it; zcStored is the way to add a member uncompressed.
  if (Level != Z_DEFAULT_COMPRESSION && (Level < 1 || Level > 9))
    throw EZipException(QStringLiteral("Unknown ZIP compression level"));
  FLevel = Level;
}

void TZipFile::CheckWritable() const {
  if (FMode != zmWrite || FStream == nullptr) throw EZipException(QStringLiteral("The ZIP archive is not open for writing"));
}

Int64 TZipFile::Offset() const { return FStream->Position() - FStart; }

void TZipFile::Add(TStream* Data, const String& ArchiveFileName, TZipCompression Compression) {
  CheckWritable();
  if (Data == nullptr) throw EZipException(QStringLiteral("No data stream for the ZIP member"));
  if (Compression != zcStored && Compression != zcDeflate)
    throw EZipException(QStringLiteral("Unknown ZIP compression method"));
  // The end record counts members in 16 bits: the 65,535th is accepted, the next one refused.
  if (FEntries.size() >= 0xFFFF) throw EZipException(QStringLiteral("Too many members for a ZIP archive"));
  TEntry e;
  e.Name = ArchiveFileName.toUtf8();
  if (e.Name.isEmpty() || e.Name.size() > 0xFFFF) throw EZipException(QStringLiteral("Invalid ZIP member name"));
  e.Method = Word(Compression);
  NowAsDos(e.DosTime, e.DosDate);
  e.HeaderOffset = Offset();
  if (e.HeaderOffset > ZipLimit) throw EZipException(QStringLiteral("The ZIP archive would exceed 4 GB"));

  THeader h;
  h.W32(LocalHeaderSig);
  h.W16(VersionNeeded);
  h.W16(FlagUtf8Names);
  h.W16(e.Method);
  h.W16(e.DosTime);
  h.W16(e.DosDate);
  h.W32(0);  // CRC and sizes are patched once the data is written
  h.W32(0);
  h.W32(0);
  h.W16(Word(e.Name.size()));
  h.W16(0);
  h.Bytes(e.Name);
  WriteAll(FStream, h.Data());
  // Taken right after the header and name; the patch position below is worked out from it.
  const Int64 dataStart = FStream->Position();

  QByteArray in(BlockSize, Qt::Uninitialized);
  QByteArray out(BlockSize, Qt::Uninitialized);
  uLong crc = crc32(0L, Z_NULL, 0);
  z_stream zs;
  std::memset(&zs, 0, sizeof zs);
  bool deflating = false;
  if (Compression == zcDeflate) {
    // Negative window bits make zlib emit raw Deflate data without its own header and checksum,
    // which is the form a ZIP member needs.
    if (deflateInit2(&zs, FLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
      throw EZipException(QStringLiteral("ZIP compression failed"));
    deflating = true;
  }
  // Frees zlib's state on a throw from the reads, writes or limit checks below as well as on the
  // normal way out.
  auto endDeflate = ScopeGuard([&] {
    if (deflating) deflateEnd(&zs);
  });

  // Runs deflate until it leaves room in the output block. A full block may mean more output is
  // waiting, so the loop goes round again; if nothing was waiting, deflate returns Z_BUF_ERROR,
  // which is harmless and therefore not treated as a failure.
  auto drain = [&](int Flush) {
    do {
      zs.next_out = reinterpret_cast<Bytef*>(out.data());
      zs.avail_out = uInt(out.size());
      int rc = deflate(&zs, Flush);
      if (rc == Z_STREAM_ERROR) throw EZipException(QStringLiteral("ZIP compression failed"));
      const int n = out.size() - int(zs.avail_out);
      if (n > 0) FStream->WriteBuffer(out.constData(), n);
      e.CompressedSize += n;
    } while (zs.avail_out == 0);
  };

  for (;;) {
    const Integer n = Data->Read(in.data(), BlockSize);
    if (n <= 0) break;
    // The CRC and Size cover the uncompressed bytes, whichever method is used.
    crc = crc32(crc, reinterpret_cast<const Bytef*>(in.constData()), uInt(n));
    e.Size += n;
    if (e.Size > ZipLimit) throw EZipException(QStringLiteral("A ZIP member would exceed 4 GB"));
    if (deflating) {
      zs.next_in = reinterpret_cast<Bytef*>(in.data());
      zs.avail_in = uInt(n);
      drain(Z_NO_FLUSH);
    } else {
      FStream->WriteBuffer(in.constData(), n);
      e.CompressedSize += n;
    }
  }
  if (deflating) {
    zs.next_in = nullptr;
    zs.avail_in = 0;
    // Z_FINISH flushes what zlib still holds and writes the closing block. An empty source needs
    // it too: its member has Size 0 but two compressed bytes.
    drain(Z_FINISH);
  }
  e.Crc = Cardinal(crc);
  // Checked apart from Size, because data that does not compress comes out slightly larger than it
  // went in.
  if (e.CompressedSize > ZipLimit) throw EZipException(QStringLiteral("A ZIP member would exceed 4 GB"));

  const Int64 end = FStream->Position();
  THeader patch;
  patch.W32(e.Crc);
  patch.W32(Cardinal(e.CompressedSize));
  patch.W32(Cardinal(e.Size));
  // The CRC field is at byte 14 of the 30-byte fixed header, 16 bytes before the name. With a
  // 5-byte name the data starts at 35, and 35 - 5 - 16 = 14.
  FStream->SetPosition(dataStart - Int64(e.Name.size()) - 16);
  WriteAll(FStream, patch.Data());
  // Offset reads the stream's position, so the next member or the directory would overwrite this
  // one's data without the return to its end.
  FStream->SetPosition(end);
  // Recorded last, so a member whose writing threw is not listed in the directory.
  FEntries.push_back(e);
}

void TZipFile::Add(const TBytes& Data, const String& ArchiveFileName, TZipCompression Compression) {
  TBytesStream s(Data);
  Add(&s, ArchiveFileName, Compression);
}

void TZipFile::Add(const String& FileName, const String& ArchiveFileName, TZipCompression Compression) {
  TFileStream s(FileName, fmOpenRead | fmShareDenyWrite);
  Add(&s, ArchiveFileName.isEmpty() ? ExtractFileName(FileName) : ArchiveFileName, Compression);
}

String TZipFile::FileName(Integer Index) const {
  if (Index < 0 || Index >= FileCount()) throw EZipException(QStringLiteral("ZIP member index out of bounds"));
  return String::fromUtf8(FEntries[size_t(Index)].Name);
}

void TZipFile::WriteCentralDirectory() {
  const Int64 dirStart = Offset();
  THeader h;
  for (const TEntry& e : FEntries) {
    h.W32(CentralHeaderSig);
    h.W16(VersionMadeBy);
    h.W16(VersionNeeded);
    h.W16(FlagUtf8Names);
    h.W16(e.Method);
    h.W16(e.DosTime);
    h.W16(e.DosDate);
    h.W32(e.Crc);
    h.W32(Cardinal(e.CompressedSize));
    h.W32(Cardinal(e.Size));
    h.W16(Word(e.Name.size()));
    h.W16(0);                       // extra
    h.W16(0);                       // comment
    h.W16(0);                       // disk
    h.W16(0);                       // internal attributes
    // Unix modes sit in the upper 16 bits of the external attributes: octal 100644 is 0x81A4,
    // stored as 0x81A40000.
    h.W32(Cardinal(0100644) << 16);  // a regular file, rw-r--r--
    h.W32(Cardinal(e.HeaderOffset));
    h.Bytes(e.Name);
  }
  // Measured before the end record joins the same buffer, since the size field must cover the
  // directory entries alone.
  const Int64 dirSize = h.Data().size();
  if (dirStart + dirSize > ZipLimit) throw EZipException(QStringLiteral("The ZIP archive would exceed 4 GB"));
  h.W32(EndOfCentralDirSig);
  h.W16(0);
  h.W16(0);
  // The count appears twice, for this disk and for the whole archive; they agree because there is
  // only one disk.
  h.W16(Word(FEntries.size()));
  h.W16(Word(FEntries.size()));
  h.W32(Cardinal(dirSize));
  h.W32(Cardinal(dirStart));
  h.W16(0);
  WriteAll(FStream, h.Data());
}

void TZipFile::Close() {
  if (FMode == zmClosed) return;
  // Whatever happens while the directory is written, the archive is closed afterwards.
  auto release = ScopeGuard([this] {
    FMode = zmClosed;
    FStream = nullptr;
    FOwnedStream.reset();
    FEntries.clear();
  });
  // The guard runs after this, also on a throw, so the error reaches the caller with the object
  // closed and ready for another Open.
  WriteCentralDirectory();
}
