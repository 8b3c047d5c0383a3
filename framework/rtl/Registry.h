// The registry stand-in: keys and typed values kept in one INI file per root key under the user's
// configuration folder ($XDG_CONFIG_HOME/kez-erp/registry/HKEY_CURRENT_USER.ini, ...). A key path
// "Software\Firm\App" is the section of that name; names compare without regard to case; every write
// goes to the file at once, and other processes' writes are picked up.
//
// TRegistry works on one open key; TRegIniFile is a TRegistry whose sections are subkeys of the key it
// opened; TRegistryIniFile puts a TRegIniFile behind the TCustomIniFile interface.
#pragma once

#include <functional>
#include <memory>

#include "framework/rtl/IniFiles.h"
#include "framework/rtl/System.h"

class TStrings;

using HKEY = NativeUInt;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
constexpr HKEY HKEY_USERS = 0x80000003;
constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004;
constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005;
constexpr HKEY HKEY_DYN_DATA = 0x80000006;

constexpr Cardinal KEY_QUERY_VALUE = 0x0001;
constexpr Cardinal KEY_SET_VALUE = 0x0002;
constexpr Cardinal KEY_CREATE_SUB_KEY = 0x0004;
constexpr Cardinal KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr Cardinal KEY_NOTIFY = 0x0010;
constexpr Cardinal KEY_CREATE_LINK = 0x0020;
constexpr Cardinal KEY_WOW64_64KEY = 0x0100;
constexpr Cardinal KEY_WOW64_32KEY = 0x0200;
constexpr Cardinal KEY_READ = 0x20019;
constexpr Cardinal KEY_WRITE = 0x20006;
constexpr Cardinal KEY_EXECUTE = KEY_READ;
constexpr Cardinal KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

struct TRegDataInfo {
  TRegDataType RegData = rdUnknown;
  Integer DataSize = 0;
};

struct TRegKeyInfo {
  Integer NumSubKeys = 0;
  Integer MaxSubKeyLen = 0;
  Integer NumValues = 0;
  Integer MaxValueLen = 0;
  Integer MaxDataLen = 0;
};

class TRegistry : public TObject {
  DECLARE_CLASS(TRegistry, TObject)
 public:
  TRegistry();
  explicit TRegistry(Cardinal AAccess);
  ~TRegistry() override;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY Value);  // closes the open key
  // Non-zero while a key is open.
  HKEY CurrentKey() const { return FOpen ? HKEY(1) : HKEY(0); }
  // The open key's path below the root, without a leading backslash.
  const String& CurrentPath() const { return FCurrentPath; }
  Cardinal Access() const { return FAccess; }
  void SetAccess(Cardinal Value) { FAccess = Value; }
  bool LazyWrite() const { return FLazyWrite; }
  void SetLazyWrite(bool Value) { FLazyWrite = Value; }  // writes are immediate anyway

  // Key names are relative to the open key, or to the root when they start with a backslash.
  bool OpenKey(const String& Key, bool CanCreate);
  bool OpenKeyReadOnly(const String& Key);
  void CloseKey();
  bool CreateKey(const String& Key);
  bool DeleteKey(const String& Key);  // with its subkeys; False when it does not exist
  bool KeyExists(const String& Key);
  bool HasSubKeys();
  void GetKeyNames(TStrings* Strings);    // subkeys of the open key, sorted
  void GetValueNames(TStrings* Strings);  // values of the open key ("" is the default value)
  bool GetKeyInfo(TRegKeyInfo& Value);
  void MoveKey(const String& OldName, const String& NewName, bool Delete);

  bool ValueExists(const String& Name);
  bool DeleteValue(const String& Name);
  void RenameValue(const String& OldName, const String& NewName);
  TRegDataType GetDataType(const String& ValueName);
  Integer GetDataSize(const String& ValueName);  // -1 when the value does not exist
  bool GetDataInfo(const String& ValueName, TRegDataInfo& Value);

  // A missing string reads as ""; values of another type raise ERegistryException
  // "Invalid data type for '<name>'", missing values of other types "Failed to get data for '<name>'".
  String ReadString(const String& Name);
  void WriteString(const String& Name, const String& Value);
  void WriteExpandString(const String& Name, const String& Value);
  Integer ReadInteger(const String& Name);
  void WriteInteger(const String& Name, Integer Value);
  bool ReadBool(const String& Name);
  void WriteBool(const String& Name, bool Value);
  // Floats, dates and currency are 8 binary bytes, as the platform keeps them.
  double ReadFloat(const String& Name);
  void WriteFloat(const String& Name, double Value);
  TDateTime ReadDate(const String& Name);
  void WriteDate(const String& Name, TDateTime Value);
  TDateTime ReadDateTime(const String& Name);
  void WriteDateTime(const String& Name, TDateTime Value);
  TDateTime ReadTime(const String& Name);
  void WriteTime(const String& Name, TDateTime Value);
  Currency ReadCurrency(const String& Name);
  void WriteCurrency(const String& Name, Currency Value);
  // Copies the value into Buffer and returns its size; 0 when missing; ERegistryException when it is
  // not binary or does not fit.
  Integer ReadBinaryData(const String& Name, void* Buffer, Integer BufSize);
  void WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize);
  TBytes ReadBinaryBytes(const String& Name);

  // The folder that holds the root-key files.
  static String StorageFolder();

 protected:
  struct TValue {
    TRegDataType Type = rdUnknown;
    String Text;          // rdString, rdExpandString
    Cardinal Number = 0;  // rdInteger
    TBytes Bytes;         // rdBinary
  };
  String ResolveKey(const String& Key) const;
  bool ReadValue(const String& Name, TValue& Value);
  void WriteValue(const String& Name, const TValue& Value);
  TBytes ReadBinaryOf(const String& Name, Integer Size);
  struct TKeyState {
    bool Open = false;
    bool ReadOnly = false;
    String Path;
  };
  TKeyState SaveKeyState() const;
  void RestoreKeyState(const TKeyState& State);

 private:
  struct TRootStore;
  std::shared_ptr<TRootStore> Store() const;

  HKEY FRootKey = HKEY_CURRENT_USER;
  Cardinal FAccess = KEY_ALL_ACCESS;
  bool FOpen = false;
  bool FReadOnly = false;
  bool FLazyWrite = true;
  String FCurrentPath;
};

class TRegIniFile : public TRegistry {
  DECLARE_CLASS(TRegIniFile, TRegistry)
 public:
  // Opens (creating it when needed) the key FileName below HKEY_CURRENT_USER.
  explicit TRegIniFile(const String& FileName);
  TRegIniFile(const String& FileName, Cardinal AAccess);

  const String& FileName() const { return FFileName; }

  using TRegistry::DeleteKey;
  using TRegistry::ReadBool;
  using TRegistry::ReadInteger;
  using TRegistry::ReadString;
  using TRegistry::WriteBool;
  using TRegistry::WriteInteger;
  using TRegistry::WriteString;

  // Section is a subkey of the open key ("" = the open key itself); Ident "" is its default value.
  String ReadString(const String& Section, const String& Ident, const String& Default);
  void WriteString(const String& Section, const String& Ident, const String& Value);
  // Kept as text; reading also accepts integer values.
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default);
  void WriteInteger(const String& Section, const String& Ident, Integer Value);
  bool ReadBool(const String& Section, const String& Ident, bool Default);
  void WriteBool(const String& Section, const String& Ident, bool Value);
  void ReadSection(const String& Section, TStrings* Strings);
  void ReadSections(TStrings* Strings);
  void ReadSectionValues(const String& Section, TStrings* Strings);
  void EraseSection(const String& Section);
  void DeleteKey(const String& Section, const String& Ident);

 protected:
  friend class TRegistryIniFile;
  // Runs Action with the section's key open (created first when Create); False when it does not exist.
  bool WithSection(const String& Section, bool Create, const std::function<void()>& Action);

 private:
  String FFileName;
};

class TRegistryIniFile : public TCustomIniFile {
  DECLARE_CLASS(TRegistryIniFile, TCustomIniFile)
 public:
  explicit TRegistryIniFile(const String& FileName, Cardinal AAccess = KEY_ALL_ACCESS);
  ~TRegistryIniFile() override;

  TRegIniFile* RegIniFile() const { return FRegIniFile.get(); }

  String ReadString(const String& Section, const String& Ident, const String& Default) override;
  void WriteString(const String& Section, const String& Ident, const String& Value) override;
  // Integers are DWORD values; text holding a number reads too.
  Integer ReadInteger(const String& Section, const String& Ident, Integer Default) override;
  void WriteInteger(const String& Section, const String& Ident, Integer Value) override;
  // Floats and dates are 8 binary bytes; text in the global FormatSettings reads too.
  double ReadFloat(const String& Section, const String& Ident, double Default) override;
  void WriteFloat(const String& Section, const String& Ident, double Value) override;
  TDateTime ReadDate(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteDate(const String& Section, const String& Ident, TDateTime Value) override;
  TDateTime ReadDateTime(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteDateTime(const String& Section, const String& Ident, TDateTime Value) override;
  TDateTime ReadTime(const String& Section, const String& Ident, TDateTime Default) override;
  void WriteTime(const String& Section, const String& Ident, TDateTime Value) override;
  // Binary values.
  Integer ReadBinaryStream(const String& Section, const String& Name, TStream* Value) override;
  void WriteBinaryStream(const String& Section, const String& Name, TStream* Value) override;
  void ReadSection(const String& Section, TStrings* Strings) override;
  void ReadSections(TStrings* Strings) override;
  void ReadSectionValues(const String& Section, TStrings* Strings) override;
  void EraseSection(const String& Section) override;
  void DeleteKey(const String& Section, const String& Ident) override;
  bool ValueExists(const String& Section, const String& Ident) override;
  void UpdateFile() override {}

 private:
  double ReadDouble(const String& Section, const String& Ident, double Default, bool& Found);
  void WriteDouble(const String& Section, const String& Ident, double Value);
  std::unique_ptr<TRegIniFile> FRegIniFile;
};
