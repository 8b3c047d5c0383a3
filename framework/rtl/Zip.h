// ZIP archives: the writer behind the workbook files and the grid library's zip provider.
//
// TZipFile writes standard ZIP archives (stored or Deflate-compressed members through zlib) to a file or to any
// seekable stream. A member is compressed straight from its source stream in blocks, so adding a member of any size
// keeps memory flat; its header is patched with the CRC and sizes once the member is written. Member names are
// stored as UTF-8 (general-purpose flag bit 11). Archives and members are limited to 4 GiB less one byte and 65,535
// members (no ZIP64); past that, or when the stream cannot be written, EZipException says so.
// Reading archives is not supported: Open with a mode other than zmWrite raises EZipException.
#pragma once

#include "framework/rtl/Classes.h"
#include "framework/rtl/SysUtils.h"

#include <memory>
#include <vector>

DECLARE_EXCEPTION(EZipException, Exception)

enum TZipMode { zmClosed, zmRead, zmReadWrite, zmWrite };
enum TZipCompression { zcStored = 0, zcDeflate = 8 };

class TZipFile : public TObject {
  DECLARE_CLASS(TZipFile, TObject)
 public:
  TZipFile();
  // Closes the archive when it is open (the central directory is written); errors are not raised from here.
  ~TZipFile() override;

  // zmWrite: creates the file (an existing one is replaced) and owns it until Close.
  void Open(const String& ZipFileName, TZipMode OpenMode);
  // zmWrite: writes the archive from the stream's position on; the stream stays the caller's.
  void Open(TStream* ZipFileStream, TZipMode OpenMode);
  // Adds Data from its position to its end as the member ArchiveFileName ("/" separates folders).
  void Add(TStream* Data, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);
  void Add(const TBytes& Data, const String& ArchiveFileName, TZipCompression Compression = zcDeflate);
  // Adds the file FileName; an empty ArchiveFileName takes the file's own name without its folder.
  void Add(const String& FileName, const String& ArchiveFileName = String(),
           TZipCompression Compression = zcDeflate);
  // Writes the central directory and releases the stream (the file is closed). Harmless when not open.
  void Close();
  // The deflate level of the members added from now on: 1 (fastest) to 9 (smallest); -1, the default, is zlib's
  // own balance.
  void SetLevel(Integer Level);

  TZipMode Mode() const { return FMode; }
  Integer FileCount() const { return Integer(FEntries.size()); }
  // Member names in the order they were added.
  String FileName(Integer Index) const;

 private:
  struct TEntry {
    QByteArray Name;  // UTF-8
    Word Method = 0;
    Word DosTime = 0;
    Word DosDate = 0;
    Cardinal Crc = 0;
    Int64 CompressedSize = 0;
    Int64 Size = 0;
    Int64 HeaderOffset = 0;
  };
  void CheckWritable() const;
  void WriteCentralDirectory();
  Int64 Offset() const;

  TZipMode FMode = zmClosed;
  TStream* FStream = nullptr;
  std::unique_ptr<TFileStream> FOwnedStream;
  Int64 FStart = 0;  // the stream's position at Open: offsets in the archive count from here
  Integer FLevel = -1;
  std::vector<TEntry> FEntries;
};
