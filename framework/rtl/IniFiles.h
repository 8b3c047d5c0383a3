// INI files: TCustomIniFile (the typed read/write interface), TMemIniFile (kept in memory until
// UpdateFile) and TIniFile (every write goes to the file at once, every read sees the file as it is now).
//
// File format: "[Section]" lines, "Key=Value" lines split at the first '=', names and values trimmed,
// ';' lines are comments (kept when the file is rewritten), CR LF line ends, a blank line after each
// section. Section and key names compare without regard to case. Files are read with a byte-order mark,
// as UTF-8 when they are valid UTF-8, else as CP1251; they are written back in the encoding they were
// read in (UTF-8 when that cannot hold the text), new files as UTF-8 unless an encoding is given.
// Text that the format cannot hold (line breaks, '=' in key names) is refused with EIniFileException
// rather than written into a file it would corrupt.
#pragma once

#include <memory>
#include <vector>

#include "framework/rtl/SysUtils.h"
#include "framework/rtl/System.h"

class TStrings;
class TStream;

// The parsed text of an INI file. Used by the INI classes and the registry stand-in.
class TIniDocument {
 public:
  struct TEntry {
    String Name;  // the whole line for comments
    String Value;
    bool Comment = false;
  };
  struct TSection {
    String Name;
    std::vector<TEntry> Entries;
  };

  bool CaseSensitive = false;
  QStringList Leading;  // lines before the first section
  std::vector<TSection> Sections;

  void Clear();
  void Parse(const String& Text);
  void ParseLines(const QStringList& Lines);
  QStringList Lines() const;
  String Text() const;  // CR LF line ends

  bool SameName(const String& A, const String& B) const;
  // The first section with that name, or null.
  TSection* FindSection(const String& Name);
  const TSection* FindSection(const String& Name) const;
  TSection& AddSection(const String& Name);  // the existing one or a new one at the end
  const TEntry* FindEntry(const String& Section, const String& Name) const;
  // True when the document changed.
  bool SetValue(const String& Section, const String& Name, const String& Value);
  bool EraseSection(const String& Name);  // every section of that name
  bool DeleteKey(const String& Section, const String& Name);
  QStringList SectionNames() const;
  QStringList KeyNames(const String& Section) const;
  QStringList SectionValues(const String& Section) const;  // "Name=Value" lines
};

// An INI document bound to its file: loads with encoding detection, saves atomically, and notices when
// the file changed on disk since it was last loaded or saved.
class TIniFileStore {
 public:
  explicit TIniFileStore(const String& FileName = String(), TEncoding* Encoding = nullptr);
  TIniDocument Doc;

  const String& FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  TEncoding* Encoding() const { return FEncoding; }
  void SetEncoding(TEncoding* Value) { FEncoding = Value; }
  // A missing or unreadable file gives an empty document.
  void Load();
  // Creates missing folders; EIniFileException "Unable to write to <file>" on failure.
  void Save();
  // Loads again when the file differs from what was last loaded or saved; True when it did.
  bool ReloadIfChanged();

 private:
  struct TStamp {
    bool Exists = false;
    quint64 Device = 0, Inode = 0, Size = 0;
    qint64 MTimeSec = 0, MTimeNSec = 0;
    bool operator==(const TStamp&) const = default;
  };
  TStamp CurrentStamp() const;
  String FFileName;
  TEncoding* FEncoding = nullptr;  // given by the owner, not owned
  TEncoding* FFound = nullptr;     // found on load (shared instance)
  bool FFoundPreamble = false;
  TStamp FStamp;
};

class TCustomIniFile : public TObject {
  DECLARE_CLASS(TCustomIniFile, TObject)
 public:
  explicit TCustomIniFile(const String& FileName) : FFileName(FileName) {}
  const String& FileName() const { return FFileName; }

  // True when the section holds at least one key.
  virtual bool SectionExists(const String& Section);
  virtual String ReadString(const String& Section, const String& Ident, const String& Default) = 0;
  virtual void WriteString(const String& Section, const String& Ident, const String& Value) = 0;
  // Decimal or hex ("$1F", "0x1F"); anything else gives Default.
  virtual Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  virtual void WriteInteger(const String& Section, const String& Ident, Integer Value);
  virtual Int64 ReadInt64(const String& Section, const String& Ident, Int64 Default);
  virtual void WriteInt64(const String& Section, const String& Ident, Int64 Value);
  // Written as 1/0; read as an integer (non-zero is True), also accepting True/False.
  virtual bool ReadBool(const String& Section, const String& Ident, bool Default);
  virtual void WriteBool(const String& Section, const String& Ident, bool Value);
  // Text in the global FormatSettings; reading also accepts '.' as the decimal separator.
  virtual double ReadFloat(const String& Section, const String& Ident, double Default);
  virtual void WriteFloat(const String& Section, const String& Ident, double Value);
  virtual TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteDate(const String& Section, const String& Ident, TDateTime Value);
  virtual TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteDateTime(const String& Section, const String& Ident, TDateTime Value);
  virtual TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default);
  virtual void WriteTime(const String& Section, const String& Ident, TDateTime Value);
  // Hex text. Reading writes the bytes at the stream's position, leaves the position there and returns
  // the byte count; writing takes the stream from its position to the end.
  virtual Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value);
  virtual void WriteBinaryStream(const String& Section, const String& Name, TStream* Value);
  // The key names of a section / the section names / "Key=Value" lines of a section; each clears Strings.
  virtual void ReadSection(const String& Section, TStrings* Strings) = 0;
  virtual void ReadSections(TStrings* Strings) = 0;
  virtual void ReadSectionValues(const String& Section, TStrings* Strings) = 0;
  virtual void EraseSection(const String& Section) = 0;
  virtual void DeleteKey(const String& Section, const String& Ident) = 0;
  virtual void UpdateFile() = 0;
  virtual bool ValueExists(const String& Section, const String& Ident);

 protected:
  String FFileName;
};

class TMemIniFile : public TCustomIniFile {
  DECLARE_CLASS(TMemIniFile, TCustomIniFile)
 public:
  // Loads the file when it exists. Encoding is used for UpdateFile (not owned; shared instances).
  explicit TMemIniFile(const String& FileName, TEncoding* Encoding = nullptr, bool CaseSensitive = false);
  ~TMemIniFile() override;

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  bool ValueExists(const String& Section, const String& Ident) override;
  // Writes the whole content to FileName.
  void UpdateFile() override;

  void Clear();
  // Appends the file's lines to List / replaces the content by List's lines.
  void GetStrings(TStrings* List);
  void SetStrings(TStrings* List);
  // Binds to another file; with Reload the content is read from it.
  void Rename(const String& FileName, bool Reload);

  TEncoding* Encoding() const { return FStore.Encoding(); }
  void SetEncoding(TEncoding* Value) { FStore.SetEncoding(Value); }
  bool CaseSensitive() const { return FStore.Doc.CaseSensitive; }
  void SetCaseSensitive(bool Value) { FStore.Doc.CaseSensitive = Value; }
  // With AutoSave, a modified file is written when the object is freed.
  bool AutoSave() const { return FAutoSave; }
  void SetAutoSave(bool Value) { FAutoSave = Value; }
  bool Modified() const { return FModified; }
  void SetModified(bool Value) { FModified = Value; }

 protected:
  TIniFileStore FStore;
  bool FAutoSave = false;
  bool FModified = false;
};

// Writes go to the file at once; reads pick up changes other writers made to the file.
// As with the platform's profile routines, a value in matching quotes is read without them.
class TIniFile : public TCustomIniFile {
  DECLARE_CLASS(TIniFile, TCustomIniFile)
 public:
  explicit TIniFile(const String& FileName, TEncoding* Encoding = nullptr);

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  bool ValueExists(const String& Section, const String& Ident) override;
  // Everything is on disk already; nothing to do.
  void UpdateFile() override;

 private:
  void Refresh();
  TIniFileStore FStore;
};

// Checks of names and values that the INI format cannot hold; raise EIniFileException.
void CheckIniSectionName(const String& Section);
void CheckIniKeyName(const String& Ident);
void CheckIniValue(const String& Section, const String& Ident, const String& Value);
