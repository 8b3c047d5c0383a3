// The stream family: TStream, handle and file streams, memory, bytes, string and resource streams.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QResource>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/rtl/Classes.h"
#include "framework/rtl/EarlyConstant.h"

// Defined here once (framework/rtl/EarlyConstant.h).
KEZ_EARLY_CONSTANT const String RT_RCDATA = QStringLiteral("RCDATA");

// Reads and writes bytes over file handles, heap memory, byte arrays, encoded strings and embedded
// resources. TStream builds whole-buffer transfers, copying and size on the Read, Write and Seek
// of its descendants. The memory streams share one pointer, size and position, and the writable
// ones grow through the virtual Realloc, which decides where the bytes live. Resource streams
// serve a loaded copy of an embedded file, found through an index built on first use. Read and
// Write report failure or end of data as 0, which ReadBuffer and WriteBuffer turn into exceptions.
IMPLEMENT_CLASS(TStream, TObject)
IMPLEMENT_CLASS(THandleStream, TStream)
IMPLEMENT_CLASS(TFileStream, THandleStream)
IMPLEMENT_CLASS(TCustomMemoryStream, TStream)
IMPLEMENT_CLASS(TMemoryStream, TCustomMemoryStream)
IMPLEMENT_CLASS(TBytesStream, TMemoryStream)
IMPLEMENT_CLASS(TStringStream, TBytesStream)
IMPLEMENT_CLASS(TResourceStream, TCustomMemoryStream)

namespace {
const char* const SReadError = "Stream read error";
const char* const SWriteError = "Stream write error";
const char* const SMemoryStreamError = "Out of memory while expanding memory stream";
const char* const SCantWriteResourceStreamError = "Can't write to a read-only resource stream";
const char* const SSharingViolation = "The process cannot access the file because it is being used by another process";
constexpr Int64 MemoryDelta = 0x2000;  // growth block of memory streams; a power of 2
constexpr Integer MaxBufSize = 0xF000;
}  // namespace

// ---- TStream ---------------------------------------------------------------------------------------
Integer TStream::Read(TBytes& Buffer, Integer Offset, Integer Count) {
  if (Offset < 0 || Count <= 0 || Offset >= Buffer.size()) return 0;
  // Trims the request to what the array can hold: 10 bytes, offset 8 and count 5 give a read of 2.
  Count = Integer(std::min<qsizetype>(Count, Buffer.size() - Offset));
  return Read(Buffer.data() + Offset, Count);
}

Integer TStream::Write(const TBytes& Buffer, Integer Offset, Integer Count) {
  if (Offset < 0 || Count <= 0 || Offset >= Buffer.size()) return 0;
  // A request running past the end of the array is shortened, not refused.
  Count = Integer(std::min<qsizetype>(Count, Buffer.size() - Offset));
  return Write(Buffer.constData() + Offset, Count);
}

// Keeps reading until the whole count has arrived, so a short Read is no error by itself. When the
// data ends early it raises, with the bytes so far already in Buffer and the position moved.
void TStream::ReadBuffer(void* Buffer, Int64 Count) {
  if (Count < 0) throw EReadError(SReadError);
  auto* p = static_cast<char*>(Buffer);
  while (Count > 0) {
    // Read takes an Integer, so a larger 64-bit count is passed on in pieces.
    const Integer Chunk = Integer(std::min<Int64>(Count, INT_MAX));
    const Integer Got = Read(p, Chunk);
    if (Got <= 0) throw EReadError(SReadError);
    p += Got;
    Count -= Got;
  }
}

void TStream::WriteBuffer(const void* Buffer, Int64 Count) {
  if (Count < 0) throw EWriteError(SWriteError);
  auto* p = static_cast<const char*>(Buffer);
  while (Count > 0) {
    const Integer Chunk = Integer(std::min<Int64>(Count, INT_MAX));
    const Integer Put = Write(p, Chunk);
    // Stops the loop from spinning on a stream that accepts nothing. Bytes written before that
    // stay written.
    if (Put <= 0) throw EWriteError(SWriteError);
    p += Put;
    Count -= Put;
  }
}

// A count of 0 or less copies the whole source from its start; a positive count copies from the
// source's current position. The bytes land at this stream's own position. If the source runs
// short, ReadBuffer raises, so a normal return means everything was copied.
Int64 TStream::CopyFrom(TStream* Source, Int64 Count) {
  if (!Source) return 0;
  if (Count <= 0) {
    Source->SetPosition(0);
    Count = Source->Size();
  }
  const Int64 Result = Count;
  std::vector<char> Buffer(size_t(std::min<Int64>(Count, MaxBufSize)) + 1);
  while (Count > 0) {
    // Limits the memory in use: 100000 bytes go as 61440 and then 38560.
    const Integer N = Integer(std::min<Int64>(Count, MaxBufSize));
    Source->ReadBuffer(Buffer.data(), N);
    WriteBuffer(Buffer.data(), N);
    Count -= N;
  }
  return Result;
}

// Ignores the request by default; streams that can be resized override it.
void TStream::SetSize(Int64) {}

// Finds the size by seeking to the end and then back to where it was, so it relies on a working
// Seek.
Int64 TStream::GetSize() {
  const Int64 Pos = Seek(0, soCurrent);
  const Int64 Result = Seek(0, soEnd);
  Seek(Pos, soBeginning);
  return Result;
}

// ---- THandleStream ---------------------------------------------------------------------------------
Integer THandleStream::Read(void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  ssize_t r;
  // A signal can interrupt the call before any byte is moved, and then it is simply repeated.
  // Other errors return 0, which looks the same as end of file to the caller.
  do r = ::read(int(FHandle), Buffer, size_t(Count));
  while (r < 0 && errno == EINTR);
  return r < 0 ? 0 : Integer(r);
}

Integer THandleStream::Write(const void* Buffer, Integer Count) {
  if (Count <= 0) return 0;
  ssize_t r;
  // Repeated after a signal as in Read. A partial write returns its true count, and WriteBuffer
  // sends the rest.
  do r = ::write(int(FHandle), Buffer, size_t(Count));
  while (r < 0 && errno == EINTR);
  return r < 0 ? 0 : Integer(r);
}

// The position is not checked here: a refused seek returns lseek's -1.
Int64 THandleStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return Int64(::lseek(int(FHandle), off_t(Offset), Whence));
}

void THandleStream::SetSize(Int64 NewSize) {
  // ftruncate leaves the file offset alone, so the seek is what puts the position at the new end.
  Seek(NewSize, soBeginning);
  if (NewSize < 0 || ::ftruncate(int(FHandle), off_t(NewSize)) != 0) RaiseLastOSError(errno ? errno : EINVAL);
}

// ---- TFileStream -----------------------------------------------------------------------------------
namespace {
// Always throws, which lets the constructor call it in the middle of its checks without a return.
// The Create flag picks both the wording and the exception class.
[[noreturn]] void FileError(bool Create, const String& FileName, const String& Reason) {
  const String Msg =
      (Create ? QStringLiteral("Cannot create file \"%1\". %2") : QStringLiteral("Cannot open file \"%1\". %2"))
          .arg(ExpandFileName(FileName), Reason);
  if (Create) throw EFCreateError(Msg);
  throw EFOpenError(Msg);
}
}  // namespace

TFileStream::TFileStream(const String& AFileName, Word Mode) : TFileStream(AFileName, Mode, 0666) {}

// Opens the file, refuses directories, takes the share lock and only then empties a file being
// created. A failure on the way throws from the constructor, so the destructor does not run and
// each step after the open closes the descriptor itself.
TFileStream::TFileStream(const String& AFileName, Word Mode, Cardinal Rights)
    : THandleStream(THandle(-1)), FFileName(AFileName) {
  // Compares the whole mask, so a mode that shares only some bits with fmCreate is not taken for a
  // create.
  const bool Create = (Mode & fmCreate) == fmCreate;
  const Word Share = Mode & 0x00F0;
  // Keeps the descriptor from passing to programs started with exec.
  int Flags = O_CLOEXEC;
  bool Writing = true;
  if (Create) {
    // O_TRUNC is left out on purpose: it would empty the file before the lock below is tested.
    Flags |= O_RDWR | O_CREAT;
    if (Mode & fmExclusive) Flags |= O_EXCL;
  } else {
    switch (Mode & 0x0003) {
      case fmOpenRead:
        Flags |= O_RDONLY;
        Writing = false;
        break;
      case fmOpenWrite:
        Flags |= O_WRONLY;
        break;
      case fmOpenReadWrite:
        Flags |= O_RDWR;
        break;
      default:
        FileError(false, AFileName, SysErrorMessage(EINVAL));
    }
  }
  if (AFileName.isEmpty()) FileError(Create, AFileName, SysErrorMessage(ENOENT));
  const QByteArray Native = QFile::encodeName(AFileName);
  int fd;
  do fd = ::open(Native.constData(), Flags, mode_t(Rights ? Rights : 0666));
  while (fd < 0 && errno == EINTR);
  if (fd < 0) FileError(Create, AFileName, SysErrorMessage(errno));
  struct stat st;
  // Opening a directory for reading succeeds on this platform, so it has to be caught here.
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    FileError(Create, AFileName, SysErrorMessage(EISDIR));
  }
  // Share modes as advisory locks between the program's own file streams: deny-read and exclusive hold an
  // exclusive lock, deny-write a shared one; other opens probe for a conflicting holder.
  int Hold = 0;
  if (Share == fmShareExclusive || Share == fmShareDenyRead)
    Hold = LOCK_EX;
  else if (Share == fmShareDenyWrite)
    Hold = LOCK_SH;
  // With no lock to keep, a reader probes with a shared lock and is refused only by an exclusive
  // holder, while a writer probes with an exclusive one and is refused by any holder.
  const int Probe = Hold ? Hold : Writing ? LOCK_EX : LOCK_SH;
  // LOCK_NB makes a conflict fail at once instead of waiting for the other stream to close.
  if (::flock(fd, Probe | LOCK_NB) != 0) {
    ::close(fd);
    FileError(Create, AFileName, SSharingViolation);
  }
  // The probe was only a test; keeping it would shut out later streams although no share mode was
  // asked for.
  if (!Hold) ::flock(fd, LOCK_UN);
  // Truncate only after the lock: a file another stream holds stays intact.
  if (Create && ::ftruncate(fd, 0) != 0) {
    // Saved first, because close may overwrite errno.
    const int e = errno;
    ::close(fd);
    FileError(true, AFileName, SysErrorMessage(e));
  }
  FHandle = THandle(fd);
}

TFileStream::~TFileStream() {
  // Closing also gives up the flock lock, unless a duplicate of the descriptor is still open.
  if (int(FHandle) >= 0) ::close(int(FHandle));
}

// ---- TCustomMemoryStream ---------------------------------------------------------------------------
Integer TCustomMemoryStream::Read(void* Buffer, Integer Count) {
  // Seek may leave the position before the start or past the end; both cases read nothing.
  if (FPosition < 0 || Count <= 0) return 0;
  const Int64 Avail = FSize - FPosition;
  if (Avail <= 0) return 0;
  const Integer N = Integer(std::min<Int64>(Avail, Count));
  std::memcpy(Buffer, static_cast<const char*>(FMemory) + FPosition, size_t(N));
  FPosition += N;
  return N;
}

// Stores the position without a range check and leaves odd values to Read and Write. From the end,
// offset -4 in 10 bytes gives 6.
Int64 TCustomMemoryStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  switch (Origin) {
    case soBeginning:
      FPosition = Offset;
      break;
    case soCurrent:
      FPosition += Offset;
      break;
    case soEnd:
      FPosition = FSize + Offset;
      break;
  }
  return FPosition;
}

// Writes the whole contents whatever the current position is, and does not move it.
void TCustomMemoryStream::SaveToStream(TStream* Stream) {
  if (Stream && FSize != 0) Stream->WriteBuffer(FMemory, FSize);
}

void TCustomMemoryStream::SaveToFile(const String& FileName) {
  TFileStream Stream(FileName, fmCreate);
  SaveToStream(&Stream);
}

// Only records the block: the old one is not freed and the position is not adjusted, so whoever
// allocated the memory stays responsible for it.
void TCustomMemoryStream::SetPointer(Pointer Ptr, Int64 ASize) {
  FMemory = Ptr;
  FSize = ASize;
}

// ---- TMemoryStream ---------------------------------------------------------------------------------
TMemoryStream::~TMemoryStream() { Clear(); }

void TMemoryStream::Clear() {
  SetCapacity(0);
  FSize = 0;
  FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream* Stream) {
  if (!Stream) return;
  // The source is rewound, so its whole contents are loaded, not just the part after its position.
  Stream->SetPosition(0);
  const Int64 Count = Stream->Size();
  SetSize(Count);
  if (Count != 0) Stream->ReadBuffer(FMemory, Count);
}

void TMemoryStream::LoadFromFile(const String& FileName) {
  // Holds a shared lock for the duration of the load, so the program's other file streams cannot
  // open the file for writing meanwhile.
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream);
}

void TMemoryStream::SetCapacity(Int64 NewCapacity) {
  if (NewCapacity < 0) NewCapacity = 0;
  // Realloc may round NewCapacity up through the reference, so the capacity is stored only
  // afterwards. If it throws, pointer and capacity keep their old values.
  Pointer P = Realloc(NewCapacity);
  SetPointer(P, FSize);
  FCapacity = NewCapacity;
}

void TMemoryStream::SetSize(Int64 NewSize) {
  if (NewSize < 0) NewSize = 0;
  const Int64 OldPosition = FPosition;
  const Int64 OldSize = FSize;
  // FSize still holds the old size here, which Realloc compares against to decide whether to round
  // up.
  SetCapacity(NewSize);
  FSize = NewSize;
  // New bytes read as zeros rather than as whatever the allocator left there.
  if (NewSize > OldSize) std::memset(static_cast<char*>(FMemory) + OldSize, 0, size_t(NewSize - OldSize));
  // A position beyond the new end is pulled back to it: cutting to 5 bytes moves position 12 to 5.
  if (OldPosition > NewSize) Seek(0, soEnd);
}

Integer TMemoryStream::Write(const void* Buffer, Integer Count) {
  if (FPosition < 0 || Count <= 0) return 0;
  // With size 10 and position 15, writing 3 bytes gives Pos 18; bytes 10 to 14 become zeros and
  // the size becomes 18.
  const Int64 Pos = FPosition + Count;
  if (Pos > FSize) {
    // Tested apart from the size, so small writes inside the block already allocated do not
    // reallocate.
    if (Pos > FCapacity) SetCapacity(Pos);
    // A gap left by seeking past the end is zero-filled.
    if (FPosition > FSize) std::memset(static_cast<char*>(FMemory) + FSize, 0, size_t(FPosition - FSize));
    FSize = Pos;
  }
  std::memcpy(static_cast<char*>(FMemory) + FPosition, Buffer, size_t(Count));
  FPosition = Pos;
  return Count;
}

Pointer TMemoryStream::Realloc(Int64& NewCapacity) {
  // Rounds up to whole blocks of 8192: 5000 becomes 8192 and 10000 becomes 16384. A request equal
  // to the current size is taken exactly, which allows trimming the block to its contents.
  if (NewCapacity > 0 && NewCapacity != FSize) NewCapacity = (NewCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  Pointer Result = FMemory;
  if (NewCapacity != FCapacity) {
    if (NewCapacity == 0) {
      std::free(FMemory);
      Result = nullptr;
    } else {
      // Existing bytes are carried over. On failure the old block stays valid and FMemory still
      // points to it, because the exception leaves before SetPointer.
      Result = std::realloc(FCapacity == 0 ? nullptr : FMemory, size_t(NewCapacity));
      if (!Result) throw EStreamError(SMemoryStreamError);
    }
  }
  return Result;
}

// ---- TBytesStream ----------------------------------------------------------------------------------
TBytesStream::TBytesStream(const TBytes& ABytes) : FBytes(ABytes) {
  // Byte arrays share their data until changed. Writes go through the raw pointer, past that
  // mechanism, so the stream needs a copy of its own from the start.
  FBytes.detach();
  SetPointer(FBytes.data(), FBytes.size());
  // The capacity is the array's length; the next growth goes through Realloc.
  Int64 Cap = FBytes.size();
  // Capacity equals size here, so Realloc neither rounds nor resizes and the call just records the
  // capacity.
  SetCapacity(Cap);
}

// The memory belongs to FBytes. By the time ~TMemoryStream clears, TMemoryStream's own Realloc is
// in effect and would hand the array's data to free; with a null pointer it frees nothing.
TBytesStream::~TBytesStream() { SetPointer(nullptr, 0); }

// Leaves out the spare capacity, which FBytes holds beyond FSize.
TBytes TBytesStream::Bytes() const { return FBytes.left(qsizetype(FSize)); }

Pointer TBytesStream::Realloc(Int64& NewCapacity) {
  if (NewCapacity > 0 && NewCapacity != FSize) NewCapacity = (NewCapacity + (MemoryDelta - 1)) & ~(MemoryDelta - 1);
  if (NewCapacity > Int64(INT_MAX)) throw EStreamError(SMemoryStreamError);
  if (NewCapacity != FBytes.size()) {
    try {
      // May move the array, so the pointer returned below replaces the old one in SetCapacity.
      FBytes.resize(qsizetype(NewCapacity));
    } catch (const std::bad_alloc&) {
      throw EStreamError(SMemoryStreamError);
    }
  }
  return FBytes.isEmpty() ? nullptr : FBytes.data();
}

// ---- TStringStream ---------------------------------------------------------------------------------
TStringStream::TStringStream() : TStringStream(String(), TEncoding::Default(), false) {}

TStringStream::TStringStream(const String& AString) : TStringStream(AString, TEncoding::Default(), false) {}

// A null encoding means the default one. The base class is built before FEncoding is set, so the
// choice is made again for it. Ownership is taken only of a passed encoding that is not one of the
// shared standard ones, which must not be deleted.
TStringStream::TStringStream(const String& AString, TEncoding* AEncoding, bool AOwnsEncoding)
    : TBytesStream((AEncoding ? AEncoding : TEncoding::Default())->GetBytes(AString)),
      FEncoding(AEncoding ? AEncoding : TEncoding::Default()),
      FOwnsEncoding(AOwnsEncoding && AEncoding && !TEncoding::IsStandardEncoding(AEncoding)) {}

TStringStream::TStringStream(const TBytes& ABytes)
    : TBytesStream(ABytes), FEncoding(TEncoding::Default()), FOwnsEncoding(false) {}

TStringStream::~TStringStream() {
  if (FOwnsEncoding) delete FEncoding;
}

// Decodes everything in the stream, regardless of the position.
String TStringStream::DataString() const { return FEncoding->GetString(Bytes()); }

// Count is in bytes, not characters, so with a multi-byte encoding it should end on a character
// boundary. It is cut to what is left, and the position moves by the bytes taken.
String TStringStream::ReadString(Integer Count) {
  const Int64 Avail = FSize - FPosition;
  if (FPosition < 0 || Avail <= 0 || Count <= 0) return String();
  const Integer N = Integer(std::min<Int64>(Count, Avail));
  TBytes Part(static_cast<const char*>(FMemory) + FPosition, N);
  FPosition += N;
  return FEncoding->GetString(Part);
}

// Writes just the encoded bytes at the current position, with no length or terminator, so a reader
// must know how many to ask for.
void TStringStream::WriteString(const String& AString) {
  const TBytes B = FEncoding->GetBytes(AString);
  WriteBuffer(B.constData(), B.size());
}

// ---- resources -------------------------------------------------------------------------------------
namespace {
// The embedded tree read through the resource system's own listing (each entry a look-up in its table, where a
// directory iterator would make a file object of every entry).
class TEmbeddedEntry : public QResource {
 public:
  explicit TEmbeddedEntry(const String& Path) : QResource(Path) {}
  using QResource::children;
  using QResource::isDir;
};

// Qt's own resources live under :/qt-project.org and the like; they are never ours, and the widgets' and printing's
// hundreds of pictures are not walked at all.
void CollectEmbeddedFiles(const String& Dir, QStringList& Files) {
  // The root path already ends in a slash, so names are joined to it directly; deeper levels need
  // one added. The skipped names are skipped at the root only.
  const bool Root = Dir == u":/";
  for (const String& Name : TEmbeddedEntry(Dir).children()) {
    if (Root && (Name == u"qt-project.org" || Name == u"qpdf")) continue;
    const String Path = Root ? Dir + Name : Dir + u'/' + Name;
    if (TEmbeddedEntry(Path).isDir())
      CollectEmbeddedFiles(Path, Files);
    else
      Files << Path;
  }
}

// Base name (lower case: the name without its last extension) -> embedded paths, built on first use.
const QHash<String, QStringList>& ResourceIndex() {
  // A static local is initialised once, even when several threads get here together, and the index
  // is not rebuilt later.
  static const QHash<String, QStringList> Index = [] {
    QHash<String, QStringList> h;
    QStringList all;
    CollectEmbeddedFiles(QStringLiteral(":/"), all);
    // Sorting before the index is filled puts each name's paths in order, which makes
    // FindResourcePath's fallback predictable.
    all.sort();
    // Only the last extension goes: ":/img/Logo.PNG" is filed under "logo", and "data.tar.gz"
    // under "data.tar".
    for (const String& p : all) h[ChangeFileExt(ExtractFileName(p), String()).toLower()].append(p);
    return h;
  }();
  return Index;
}
}  // namespace

// Ignores case and returns an empty string when the name is unknown. A single match is returned
// whatever the type says. With :/a/logo.png and :/b/logo.svg, type "SVG" picks the second, while
// RT_RCDATA fits neither and yields the first.
String FindResourcePath(const String& ResName, const String& ResType) {
  if (ResName.isEmpty()) return String();
  const QStringList Paths = ResourceIndex().value(ResName.toLower());
  if (Paths.isEmpty()) return String();
  // Several files share the name: a type naming an extension decides, else the first in path order.
  if (Paths.size() > 1 && !ResType.isEmpty())
    for (const String& p : Paths)
      if (QFileInfo(p).suffix().compare(ResType, Qt::CaseInsensitive) == 0) return p;
  return Paths.first();
}

// True for any known name, even if no file of that name has the type as its extension.
bool ResourceExists(const String& ResName, const String& ResType) {
  return !FindResourcePath(ResName, ResType).isEmpty();
}

TResourceStream::TResourceStream(THandle, const String& ResName, const String& ResType) {
  FPath = FindResourcePath(ResName, ResType);
  QFile f(FPath);
  // Covers both an unknown name and a file that will not open; either way no stream comes into
  // being.
  if (FPath.isEmpty() || !f.open(QIODevice::ReadOnly))
    throw EResNotFound(QStringLiteral("Resource %1 not found").arg(ResName));
  FData = f.readAll();
  // FData owns the bytes and lives as long as the stream, so the pointer stays valid. An empty
  // resource has a null pointer and size 0.
  SetPointer(FData.isEmpty() ? nullptr : FData.data(), FData.size());
}

// Raises for any call, even with a count of 0, because the contents are read-only.
Integer TResourceStream::Write(const void*, Integer) { throw EStreamError(SCantWriteResourceStreamError); }
