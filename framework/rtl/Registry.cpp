/*
 * Emulates the Windows registry on INI files, one file per root key: a key path is a section name
 * and a value is an entry whose text starts with its type. Opening a key merely records its path
 * in the object; the data sits in a store shared by the whole process. Operations on the data lock
 * that store, reload it if the file changed, work on the document and save at once, loading again
 * if the save fails. Typed reads and writes all pass through ReadValue and WriteValue. The two
 * INI-style classes open a section for the length of one call and then return to their base key.
 */
#include "framework/rtl/Registry.h"

#include <QDir>
#include <QStandardPaths>
#include <cstring>
#include <map>
#include <mutex>

#include "framework/rtl/Classes.h"

IMPLEMENT_CLASS(TRegistry, TObject)
IMPLEMENT_CLASS(TRegIniFile, TRegistry)
IMPLEMENT_CLASS(TRegistryIniFile, TCustomIniFile)

// One store per root-key file, shared by every TRegistry of the process.
struct TRegistry::TRootStore {
  // Guards File, including the reload and save around a change. Pointers into the document are
  // valid only while it is held.
  std::recursive_mutex Mutex;
  TIniFileStore File;
};

namespace {

constexpr auto CI = Qt::CaseInsensitive;

[[noreturn]] void RaiseGetData(const String& Name) {
  throw ERegistryException(QStringLiteral("Failed to get data for '%1'").arg(Name));
}
[[noreturn]] void RaiseInvalidType(const String& Name) {
  throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(Name));
}
[[noreturn]] void RaiseSetData(const String& Name) {
  throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(Name));
}
[[noreturn]] void RaiseCreateKey(const String& Key) {
  throw ERegistryException(QStringLiteral("Failed to create key %1").arg(Key));
}

// Gives the file name stem for a root. An unlisted handle falls back to its hexadecimal value, so
// it still gets a file of its own.
String RootName(HKEY Root) {
  switch (Root) {
    case HKEY_CLASSES_ROOT:
      return QStringLiteral("HKEY_CLASSES_ROOT");
    case HKEY_CURRENT_USER:
      return QStringLiteral("HKEY_CURRENT_USER");
    case HKEY_LOCAL_MACHINE:
      return QStringLiteral("HKEY_LOCAL_MACHINE");
    case HKEY_USERS:
      return QStringLiteral("HKEY_USERS");
    case HKEY_PERFORMANCE_DATA:
      return QStringLiteral("HKEY_PERFORMANCE_DATA");
    case HKEY_CURRENT_CONFIG:
      return QStringLiteral("HKEY_CURRENT_CONFIG");
    case HKEY_DYN_DATA:
      return QStringLiteral("HKEY_DYN_DATA");
    default:
      return QStringLiteral("HKEY_%1").arg(quint64(Root), 0, 16);
  }
}

String NormalizePath(const String& Path) { return Path.split(u'\\', Qt::SkipEmptyParts).join(u'\\'); }

// A section name takes one line of the INI file and is compared as a whole, so line breaks and
// blanks at the ends are refused.
bool ValidKeyPath(const String& Path) {
  return !Path.contains(u'\r') && !Path.contains(u'\n') && Path == Path.trimmed();
}

// The separator is part of the prefix, so App\Forms lies below App but Application does not. With
// an empty path, which is the root, every named section is below it.
bool IsBelow(const String& Section, const String& Path) {
  return Path.isEmpty() ? !Section.isEmpty() : Section.startsWith(Path + u'\\', CI);
}

// A key needs no section of its own: if only Software\App is stored, Software exists too. The root
// exists even in an empty file.
bool KeyExistsIn(const TIniDocument& Doc, const String& Path) {
  if (Path.isEmpty()) return true;
  for (const auto& Sec : Doc.Sections)
    if (Sec.Name.compare(Path, CI) == 0 || IsBelow(Sec.Name, Path)) return true;
  return false;
}

// Value names may hold anything; the INI key must not hold '=', line breaks, a leading ';' or '[', or
// blanks at its ends. The default value (empty name) is "@".
String EncodeName(const String& Name) {
  // A value really named "@" is written as %40 below, which keeps it apart from the default value.
  if (Name.isEmpty()) return QStringLiteral("@");
  String R;
  for (qsizetype I = 0; I < Name.size(); ++I) {
    const QChar C = Name[I];
    const bool Edge = I == 0 || I == Name.size() - 1;
    // The percent sign is encoded as well, or a name that already contains something like %3D
    // would decode to a different one. The name a=b becomes a%3Db.
    if (C == u'%' || C == u'=' || C == u'\r' || C == u'\n' || (I == 0 && (C == u';' || C == u'[' || C == u'@')) ||
        (Edge && C.isSpace()))
      R += QStringLiteral("%%1").arg(C.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    else
      R += C;
  }
  return R;
}

String DecodeName(const String& Key) {
  if (Key == QLatin1String("@")) return String();
  String R;
  for (qsizetype I = 0; I < Key.size(); ++I) {
    // A percent sign without two hexadecimal digits after it is kept as it stands, so hand-written
    // names still read.
    if (Key[I] == u'%' && I + 2 < Key.size()) {
      bool Ok = false;
      const ushort Code = Key.mid(I + 1, 2).toUShort(&Ok, 16);
      if (Ok) {
        R += QChar(Code);
        I += 2;
        continue;
      }
    }
    R += Key[I];
  }
  return R;
}

// Strings: backslash escapes for what an INI value cannot hold (line breaks, blanks at the end).
String EscapeText(const String& S) {
  String R;
  for (qsizetype I = 0; I < S.size(); ++I) {
    const QChar C = S[I];
    // The backslash must be doubled, otherwise the text C:\new would come back with a line break
    // in place of \n.
    if (C == u'\\')
      R += QStringLiteral("\\\\");
    else if (C == u'\r')
      R += QStringLiteral("\\r");
    else if (C == u'\n')
      R += QStringLiteral("\\n");
    else if (C == u'\t')
      R += QStringLiteral("\\t");
    else if (C == QChar(0))
      R += QStringLiteral("\\0");
    else if (C == u' ' && I == S.size() - 1)
      R += QStringLiteral("\\s");
    else
      R += C;
  }
  return R;
}

String UnescapeText(const String& S) {
  String R;
  for (qsizetype I = 0; I < S.size(); ++I) {
    // A single backslash at the very end has nothing to escape and is taken literally.
    if (S[I] != u'\\' || I + 1 == S.size()) {
      R += S[I];
      continue;
    }
    const QChar C = S[++I];
    if (C == u'r')
      R += u'\r';
    else if (C == u'n')
      R += u'\n';
    else if (C == u't')
      R += u'\t';
    else if (C == u'0')
      R += QChar(0);
    else if (C == u's')
      R += u' ';
    else
      R += C;
  }
  return R;
}

}  // namespace

// ---- TRegistry ------------------------------------------------------------------------------------

TRegistry::TRegistry() = default;
TRegistry::TRegistry(Cardinal AAccess) : FAccess(AAccess) {}
// There is nothing to flush here, since each change was saved when it was made.
TRegistry::~TRegistry() { CloseKey(); }

// The result ends in a slash because Store appends the file name directly.
String TRegistry::StorageFolder() {
  String Base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (Base.isEmpty()) Base = QDir::homePath() + QStringLiteral("/.config");
  return Base + QStringLiteral("/kez-erp/registry/");
}

// Returns the store for the current root key, loading it on first use. The static map holds a
// reference of its own, so a store lives until the process ends and objects on the same root see
// one document.
std::shared_ptr<TRegistry::TRootStore> TRegistry::Store() const {
  static std::mutex MapMutex;
  static std::map<String, std::shared_ptr<TRootStore>> Stores;
  const String Path = StorageFolder() + RootName(FRootKey) + QStringLiteral(".ini");
  // Held through the first load, so two threads asking for the same root cannot create two stores
  // or see one half loaded.
  std::lock_guard<std::mutex> Lock(MapMutex);
  auto& S = Stores[Path];
  if (!S) {
    S = std::make_shared<TRootStore>();
    S->File.SetFileName(Path);
    S->File.Load();
  }
  return S;
}

// The open path belongs to the old root's file, so the key is closed before the root changes.
void TRegistry::SetRootKey(HKEY Value) {
  CloseKey();
  FRootKey = Value;
}

// A leading backslash makes the key absolute; otherwise it is taken from the open key. With
// Software\App open, Forms resolves to Software\App\Forms, \Forms to Forms, and an empty key to
// Software\App itself.
String TRegistry::ResolveKey(const String& Key) const {
  if (Key.startsWith(u'\\') || !FOpen || FCurrentPath.isEmpty()) return NormalizePath(Key);
  return NormalizePath(FCurrentPath + u'\\' + Key);
}

TRegistry::TKeyState TRegistry::SaveKeyState() const { return {FOpen, FReadOnly, FCurrentPath}; }

// Sets the fields without checking that the key still exists, and leaves the root key alone, so a
// state is only meaningful under the root it was saved with.
void TRegistry::RestoreKeyState(const TKeyState& State) {
  FOpen = State.Open;
  FReadOnly = State.ReadOnly;
  FCurrentPath = State.Path;
}

// The object's state changes only after everything has succeeded: on a false result the key that
// was open before stays open. A missing key is created only if both CanCreate and the access mask
// allow it.
bool TRegistry::OpenKey(const String& Key, bool CanCreate) {
  const String Path = ResolveKey(Key);
  if (!ValidKeyPath(Path)) return false;
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  if (!KeyExistsIn(S->File.Doc, Path)) {
    if (!CanCreate || !(FAccess & KEY_CREATE_SUB_KEY)) return false;
    S->File.Doc.AddSection(Path);
    try {
      S->File.Save();
    } catch (const EIniFileException&) {
      // The store is shared, so the section that could not be saved must not stay in memory for
      // other users to find.
      S->File.Load();
      return false;
    }
  }
  FCurrentPath = Path;
  FOpen = true;
  // The access mask decides whether values may be written, even when the key itself was opened
  // through this method.
  FReadOnly = !(FAccess & KEY_SET_VALUE);
  return true;
}

// Never creates the key, and marks it read-only whatever the access mask allows, so WriteValue
// raises and DeleteValue returns false until another key is opened.
bool TRegistry::OpenKeyReadOnly(const String& Key) {
  const String Path = ResolveKey(Key);
  if (!ValidKeyPath(Path)) return false;
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  if (!KeyExistsIn(S->File.Doc, Path)) return false;
  FCurrentPath = Path;
  FOpen = true;
  FReadOnly = true;
  return true;
}

void TRegistry::CloseKey() {
  FOpen = false;
  FReadOnly = false;
  FCurrentPath.clear();
}

// Does not open the key it creates. Returns true for a key that already exists; a bad path,
// missing create access or a failed save raises instead of returning false.
bool TRegistry::CreateKey(const String& Key) {
  const String Path = ResolveKey(Key);
  if (!ValidKeyPath(Path) || !(FAccess & KEY_CREATE_SUB_KEY)) RaiseCreateKey(Key);
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  if (KeyExistsIn(S->File.Doc, Path)) return true;
  S->File.Doc.AddSection(Path);
  try {
    S->File.Save();
  } catch (const EIniFileException&) {
    S->File.Load();
    RaiseCreateKey(Key);
  }
  return true;
}

// Removes the key with all its subkeys, since every section below the path goes too. Returns false
// if nothing matched or the save failed.
bool TRegistry::DeleteKey(const String& Key) {
  const String Path = ResolveKey(Key);
  if (Path.isEmpty()) return false;  // the root itself cannot go
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  auto& Secs = S->File.Doc.Sections;
  const auto Before = Secs.size();
  std::erase_if(Secs, [&](const TIniDocument::TSection& Sec) {
    return Sec.Name.compare(Path, CI) == 0 || IsBelow(Sec.Name, Path);
  });
  if (Secs.size() == Before) return false;
  try {
    S->File.Save();
  } catch (const EIniFileException&) {
    S->File.Load();
    return false;
  }
  return true;
}

bool TRegistry::KeyExists(const String& Key) {
  const String Path = ResolveKey(Key);
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  return KeyExistsIn(S->File.Doc, Path);
}

// Lists the direct children of the open key, or of the root when no key is open.
void TRegistry::GetKeyNames(TStrings* Strings) {
  if (!Strings) return;
  QStringList Names;
  {
    const String Path = FOpen ? FCurrentPath : String();
    auto S = Store();
    std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
    S->File.ReloadIfChanged();
    for (const auto& Sec : S->File.Doc.Sections) {
      if (!IsBelow(Sec.Name, Path)) continue;
      const String Rest = Path.isEmpty() ? Sec.Name : Sec.Name.mid(Path.size() + 1);
      // Takes the first part of the remaining path. Below App, the sections App\Forms and
      // App\Forms\Main both give Forms, which is listed once in the spelling met first.
      const String Child = Rest.section(u'\\', 0, 0);
      if (!Child.isEmpty() && !Names.contains(Child, CI)) Names << Child;
    }
  }
  std::sort(Names.begin(), Names.end(), [](const String& A, const String& B) { return A.compare(B, CI) < 0; });
  // The list is filled from the local copy after the lock is released, so whatever the list does
  // on a change does not run under the store's mutex.
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& N : Names) Strings->Add(N);
  Strings->EndUpdate();
}

// With no key open the list is just cleared; unlike GetKeyNames, there is no fallback to the root.
void TRegistry::GetValueNames(TStrings* Strings) {
  if (!Strings) return;
  QStringList Names;
  if (FOpen) {
    auto S = Store();
    std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
    S->File.ReloadIfChanged();
    for (const auto& K : S->File.Doc.KeyNames(FCurrentPath)) Names << DecodeName(K);
  }
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& N : Names) Strings->Add(N);
  Strings->EndUpdate();
}

bool TRegistry::HasSubKeys() {
  TStringList Names;
  GetKeyNames(&Names);
  return Names.Count() > 0;
}

// Name lengths are counted in characters, but MaxDataLen is in bytes as given by GetDataSize. The
// store is locked separately for each query, so the figures are not one snapshot.
bool TRegistry::GetKeyInfo(TRegKeyInfo& Value) {
  Value = TRegKeyInfo();
  if (!FOpen) return false;
  TStringList Keys, Values;
  GetKeyNames(&Keys);
  GetValueNames(&Values);
  Value.NumSubKeys = Keys.Count();
  Value.NumValues = Values.Count();
  for (Integer I = 0; I < Keys.Count(); ++I) Value.MaxSubKeyLen = std::max<Integer>(Value.MaxSubKeyLen, Keys[I].size());
  for (Integer I = 0; I < Values.Count(); ++I) {
    Value.MaxValueLen = std::max<Integer>(Value.MaxValueLen, Values[I].size());
    Value.MaxDataLen = std::max(Value.MaxDataLen, GetDataSize(Values[I]));
  }
  return true;
}

void TRegistry::MoveKey(const String& OldName, const String& NewName, bool Delete) {
  const String From = ResolveKey(OldName), To = ResolveKey(NewName);
  // Moving a key into its own subtree is refused, as is a move onto itself. Names compare without
  // case, so a change of letter case alone does nothing.
  if (From.isEmpty() || To.isEmpty() || !ValidKeyPath(To) || From.compare(To, CI) == 0 || IsBelow(To, From)) return;
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  auto& Doc = S->File.Doc;
  if (!KeyExistsIn(Doc, From)) return;
  // The sections are copied first because erasing and adding change the very list being walked.
  std::vector<TIniDocument::TSection> Copies;
  for (const auto& Sec : Doc.Sections)
    if (Sec.Name.compare(From, CI) == 0 || IsBelow(Sec.Name, From)) {
      TIniDocument::TSection C = Sec;
      // The tail keeps its leading separator: moving A\B to X turns A\B\C into X plus \C, and the
      // key itself, with an empty tail, into X.
      C.Name = To + Sec.Name.mid(From.size());
      Copies.push_back(std::move(C));
    }
  if (Delete)
    std::erase_if(Doc.Sections, [&](const TIniDocument::TSection& Sec) {
      return Sec.Name.compare(From, CI) == 0 || IsBelow(Sec.Name, From);
    });
  for (auto& C : Copies) {
    auto& Target = Doc.AddSection(C.Name);
    // Comment lines are left behind; only real entries reach the target.
    for (auto& E : C.Entries)
      if (!E.Comment) Doc.SetValue(Target.Name, E.Name, E.Value);
  }
  try {
    S->File.Save();
  } catch (const EIniFileException&) {
    S->File.Load();
    RaiseCreateKey(NewName);
  }
}

// Finds the entry and splits its type prefix from the data. Returns false if no key is open or the
// value is missing, and leaves Value untouched then. The typed readers depend on this to tell a
// missing value from one of the wrong type.
bool TRegistry::ReadValue(const String& Name, TValue& Value) {
  if (!FOpen) return false;
  String Raw;
  {
    auto S = Store();
    std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
    S->File.ReloadIfChanged();
    const auto* E = S->File.Doc.FindEntry(FCurrentPath, EncodeName(Name));
    if (!E) return false;
    // Copied out because the entry belongs to the shared document and may change once the lock is
    // gone.
    Raw = E->Value;
  }
  Value = TValue();
  auto Tail = [&](qsizetype N) { return Raw.mid(N); };
  if (Raw.startsWith(QLatin1String("sz:"), CI)) {
    Value.Type = rdString;
    Value.Text = UnescapeText(Tail(3));
  } else if (Raw.startsWith(QLatin1String("expand_sz:"), CI)) {
    Value.Type = rdExpandString;
    Value.Text = UnescapeText(Tail(10));
  } else if (Raw.startsWith(QLatin1String("dword:"), CI)) {
    bool Ok = false;
    // The digits are hexadecimal, so dword:0000000a reads as 10. If they do not parse, the whole
    // line including its prefix is returned as text.
    Value.Number = Tail(6).trimmed().toUInt(&Ok, 16);
    Value.Type = Ok ? rdInteger : rdString;
    if (!Ok) Value.Text = Raw;
  } else if (Raw.startsWith(QLatin1String("hex:"), CI)) {
    Value.Type = rdBinary;
    // Qt's fromHex skips characters that are not hexadecimal digits, so separators in a
    // hand-written line do no harm.
    Value.Bytes = QByteArray::fromHex(Tail(4).toLatin1());
  } else {
    // Hand-written lines without a type are text.
    Value.Type = rdString;
    Value.Text = Raw;
  }
  return true;
}

// The single path by which values reach the file. It raises if no key is open or the open key is
// read-only, and also when the save fails.
void TRegistry::WriteValue(const String& Name, const TValue& Value) {
  if (!FOpen || FReadOnly) RaiseSetData(Name);
  String Raw;
  switch (Value.Type) {
    case rdString:
      Raw = QStringLiteral("sz:") + EscapeText(Value.Text);
      break;
    case rdExpandString:
      Raw = QStringLiteral("expand_sz:") + EscapeText(Value.Text);
      break;
    case rdInteger:
      // Always eight digits: 10 is written as dword:0000000a.
      Raw = QStringLiteral("dword:%1").arg(Value.Number, 8, 16, QLatin1Char('0'));
      break;
    default:
      Raw = QStringLiteral("hex:") + QString::fromLatin1(Value.Bytes.toHex().toUpper());
      break;
  }
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  // A false result from SetValue ends the call without saving the file.
  if (!S->File.Doc.SetValue(FCurrentPath, EncodeName(Name), Raw)) return;
  try {
    S->File.Save();
  } catch (const EIniFileException&) {
    S->File.Load();
    RaiseSetData(Name);
  }
}

bool TRegistry::ValueExists(const String& Name) {
  TValue V;
  return ReadValue(Name, V);
}

// Reports each failure as false, where WriteValue raises.
bool TRegistry::DeleteValue(const String& Name) {
  if (!FOpen || FReadOnly) return false;
  auto S = Store();
  std::lock_guard<std::recursive_mutex> Lock(S->Mutex);
  S->File.ReloadIfChanged();
  if (!S->File.Doc.DeleteKey(FCurrentPath, EncodeName(Name))) return false;
  try {
    S->File.Save();
  } catch (const EIniFileException&) {
    S->File.Load();
    return false;
  }
  return true;
}

// Does nothing if the new name is taken or differs only in case. The copy is written before the
// old value is deleted, so a write that raises leaves the old value in place.
void TRegistry::RenameValue(const String& OldName, const String& NewName) {
  TValue V;
  if (OldName.compare(NewName, CI) == 0 || !ReadValue(OldName, V) || ValueExists(NewName)) return;
  WriteValue(NewName, V);
  DeleteValue(OldName);
}

TRegDataType TRegistry::GetDataType(const String& ValueName) {
  TValue V;
  return ReadValue(ValueName, V) ? V.Type : rdUnknown;
}

// Returns -1 for a missing value, which keeps it apart from an empty binary value of size 0.
Integer TRegistry::GetDataSize(const String& ValueName) {
  TRegDataInfo Info;
  return GetDataInfo(ValueName, Info) ? Info.DataSize : -1;
}

bool TRegistry::GetDataInfo(const String& ValueName, TRegDataInfo& Value) {
  Value = TRegDataInfo();
  TValue V;
  if (!ReadValue(ValueName, V)) return false;
  Value.RegData = V.Type;
  switch (V.Type) {
    case rdString:
    case rdExpandString:
      // The size a Windows caller would expect, not the length in the file: abc counts as (3 + 1)
      // * 2 = 8 bytes.
      Value.DataSize = Integer(V.Text.size() + 1) * 2;
      break;  // UTF-16 with the terminator
    case rdInteger:
      Value.DataSize = 4;
      break;
    default:
      Value.DataSize = Integer(V.Bytes.size());
      break;
  }
  return true;
}

// A missing value gives an empty string here, whereas ReadInteger raises. A value of a non-text
// type raises in both.
String TRegistry::ReadString(const String& Name) {
  TValue V;
  if (!ReadValue(Name, V)) return String();
  if (V.Type != rdString && V.Type != rdExpandString) RaiseInvalidType(Name);
  return V.Text;
}

void TRegistry::WriteString(const String& Name, const String& Value) {
  TValue V;
  V.Type = rdString;
  V.Text = Value;
  WriteValue(Name, V);
}

void TRegistry::WriteExpandString(const String& Name, const String& Value) {
  TValue V;
  V.Type = rdExpandString;
  V.Text = Value;
  WriteValue(Name, V);
}

Integer TRegistry::ReadInteger(const String& Name) {
  TValue V;
  if (!ReadValue(Name, V)) RaiseGetData(Name);
  if (V.Type != rdInteger) RaiseInvalidType(Name);
  return Integer(V.Number);
}

void TRegistry::WriteInteger(const String& Name, Integer Value) {
  TValue V;
  V.Type = rdInteger;
  // The bit pattern is kept: -1 is stored as ffffffff, and ReadInteger casts it back to -1.
  V.Number = Cardinal(Value);
  WriteValue(Name, V);
}

bool TRegistry::ReadBool(const String& Name) { return ReadInteger(Name) != 0; }
void TRegistry::WriteBool(const String& Name, bool Value) { WriteInteger(Name, Value ? 1 : 0); }

// Shared by the fixed-size readers. The size must match exactly, so their memcpy can neither run
// past the bytes nor leave part of the result unset.
TBytes TRegistry::ReadBinaryOf(const String& Name, Integer Size) {
  TValue V;
  if (!ReadValue(Name, V)) RaiseGetData(Name);
  if (V.Type != rdBinary || V.Bytes.size() != Size) RaiseInvalidType(Name);
  return V.Bytes;
}

double TRegistry::ReadFloat(const String& Name) {
  const TBytes B = ReadBinaryOf(Name, sizeof(double));
  double D;
  std::memcpy(&D, B.constData(), sizeof D);
  return D;
}

// Stores the raw bytes of the double in the machine's own byte order, so the exact value comes
// back without a detour through decimal text. The date and time methods use the same form.
void TRegistry::WriteFloat(const String& Name, double Value) { WriteBinaryData(Name, &Value, sizeof Value); }

TDateTime TRegistry::ReadDate(const String& Name) { return TDateTime(ReadFloat(Name)); }
void TRegistry::WriteDate(const String& Name, TDateTime Value) { WriteFloat(Name, Value.Val); }
TDateTime TRegistry::ReadDateTime(const String& Name) { return TDateTime(ReadFloat(Name)); }
void TRegistry::WriteDateTime(const String& Name, TDateTime Value) { WriteFloat(Name, Value.Val); }
TDateTime TRegistry::ReadTime(const String& Name) { return TDateTime(ReadFloat(Name)); }
void TRegistry::WriteTime(const String& Name, TDateTime Value) { WriteFloat(Name, Value.Val); }

// Carries the scaled integer itself, so no rounding takes place.
Currency TRegistry::ReadCurrency(const String& Name) {
  const TBytes B = ReadBinaryOf(Name, sizeof(Int64));
  Int64 Raw;
  std::memcpy(&Raw, B.constData(), sizeof Raw);
  return Currency::FromRaw(Raw);
}

void TRegistry::WriteCurrency(const String& Name, Currency Value) {
  WriteBinaryData(Name, &Value.Val, sizeof Value.Val);
}

// Returns the number of bytes, or 0 if the value is missing. A value larger than BufSize raises
// before anything is copied. A null Buffer gets no copy, but the size check still applies.
Integer TRegistry::ReadBinaryData(const String& Name, void* Buffer, Integer BufSize) {
  TValue V;
  if (!ReadValue(Name, V)) return 0;
  if ((V.Type != rdBinary && V.Type != rdUnknown) || V.Bytes.size() > BufSize) RaiseInvalidType(Name);
  if (Buffer && !V.Bytes.isEmpty()) std::memcpy(Buffer, V.Bytes.constData(), V.Bytes.size());
  return Integer(V.Bytes.size());
}

TBytes TRegistry::ReadBinaryBytes(const String& Name) {
  TValue V;
  if (!ReadValue(Name, V)) RaiseGetData(Name);
  if (V.Type != rdBinary) RaiseInvalidType(Name);
  return V.Bytes;
}

void TRegistry::WriteBinaryData(const String& Name, const void* Buffer, Integer BufSize) {
  TValue V;
  V.Type = rdBinary;
  // A null buffer or a size of zero or less stores an empty binary value rather than failing.
  if (Buffer && BufSize > 0) V.Bytes = QByteArray(static_cast<const char*>(Buffer), BufSize);
  WriteValue(Name, V);
}

// ---- TRegIniFile ----------------------------------------------------------------------------------

TRegIniFile::TRegIniFile(const String& FileName) : FFileName(FileName) { OpenKey(FileName, true); }

TRegIniFile::TRegIniFile(const String& FileName, Cardinal AAccess) : TRegistry(AAccess), FFileName(FileName) {
  OpenKey(FileName, true);
}

// Runs Action with Section open, then goes back to the key that was open before. An empty Section
// means the open key itself. Returns false without running Action if the section cannot be opened,
// which readers turn into their default and writers into an exception.
bool TRegIniFile::WithSection(const String& Section, bool Create, const std::function<void()>& Action) {
  if (Section.isEmpty()) {
    Action();
    return true;
  }
  // Return to the open key whatever happens.
  struct TRestore {
    // The destructor does the restoring, so it also happens when Action raises or the section does
    // not open.
    TRegIniFile* Self;
    TKeyState State;
    ~TRestore() { Self->RestoreKeyState(State); }
  } Restore{this, SaveKeyState()};
  // A read from a read-only key opens the section read-only as well. With Create set, OpenKey is
  // used and the access mask decides.
  const bool Opened = Restore.State.ReadOnly && !Create ? OpenKeyReadOnly(Section) : OpenKey(Section, Create);
  if (!Opened) return false;
  Action();
  return true;
}

// Accepts numbers as well as text, showing a dword as signed decimal. Default covers a missing
// section or value, but a binary value raises through TRegistry::ReadString.
String TRegIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  String Result = Default;
  WithSection(Section, false, [&] {
    TValue V;
    if (!ReadValue(Ident, V)) return;
    if (V.Type == rdInteger)
      Result = QString::number(Integer(V.Number));
    else
      Result = TRegistry::ReadString(Ident);
  });
  return Result;
}

void TRegIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  if (!WithSection(Section, true, [&] { TRegistry::WriteString(Ident, Value); })) RaiseCreateKey(Section);
}

// Takes both a dword and decimal text, because this class writes its integers as text while
// TRegistryIniFile writes dwords. Text that is no number, and binary data, give Default.
Integer TRegIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  Integer Result = Default;
  WithSection(Section, false, [&] {
    TValue V;
    if (!ReadValue(Ident, V)) return;
    if (V.Type == rdInteger)
      Result = Integer(V.Number);
    else if (V.Type == rdString || V.Type == rdExpandString)
      Result = StrToIntDef(V.Text.trimmed(), Default);
  });
  return Result;
}

void TRegIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  WriteString(Section, Ident, QString::number(Value));
}

// Goes through ReadInteger, so only numbers count: the text 1 is true, while the word True is not
// a number and gives Default.
bool TRegIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

void TRegIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteInteger(Section, Ident, Value ? 1 : 0);
}

void TRegIniFile::ReadSection(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  // The list is cleared if the section does not open, so the caller is not left with old entries.
  if (!WithSection(Section, false, [&] { GetValueNames(Strings); })) Strings->Clear();
}

void TRegIniFile::ReadSections(TStrings* Strings) { GetKeyNames(Strings); }

// Builds Name=Value lines, with integers in signed decimal and binary data as hexadecimal digits.
// The lines are gathered first, so a missing section leaves the list empty.
void TRegIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  if (!Strings) return;
  QStringList Lines;
  WithSection(Section, false, [&] {
    TStringList Names;
    GetValueNames(&Names);
    for (Integer I = 0; I < Names.Count(); ++I) {
      TValue V;
      if (!ReadValue(Names[I], V)) continue;
      String Text = V.Text;
      if (V.Type == rdInteger) Text = QString::number(Integer(V.Number));
      if (V.Type == rdBinary) Text = QString::fromLatin1(V.Bytes.toHex().toUpper());
      Lines << Names[I] + u'=' + Text;
    }
  });
  Strings->BeginUpdate();
  Strings->Clear();
  for (const auto& L : Lines) Strings->Add(L);
  Strings->EndUpdate();
}

void TRegIniFile::EraseSection(const String& Section) {
  if (!Section.isEmpty()) {
    // Qualified because DeleteKey in this class removes a single value, whereas here the whole key
    // with its subkeys has to go.
    TRegistry::DeleteKey(Section);
    return;
  }
  // The open key's own values form the section ""; its subkeys are other sections and stay.
  TStringList Names;
  GetValueNames(&Names);
  for (Integer I = 0; I < Names.Count(); ++I) DeleteValue(Names[I]);
}

// A missing section or value is ignored silently.
void TRegIniFile::DeleteKey(const String& Section, const String& Ident) {
  WithSection(Section, false, [&] { DeleteValue(Ident); });
}

// ---- TRegistryIniFile -----------------------------------------------------------------------------

TRegistryIniFile::TRegistryIniFile(const String& FileName, Cardinal AAccess)
    : TCustomIniFile(FileName), FRegIniFile(std::make_unique<TRegIniFile>(FileName, AAccess)) {}

TRegistryIniFile::~TRegistryIniFile() = default;

String TRegistryIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  return FRegIniFile->ReadString(Section, Ident, Default);
}

void TRegistryIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  FRegIniFile->WriteString(Section, Ident, Value);
}

Integer TRegistryIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  return FRegIniFile->ReadInteger(Section, Ident, Default);
}

// Calls the TRegistry method directly to store a dword; the method of TRegIniFile would store
// decimal text.
void TRegistryIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  TRegIniFile* R = FRegIniFile.get();
  if (!R->WithSection(Section, true, [&] { R->TRegistry::WriteInteger(Ident, Value); })) RaiseCreateKey(Section);
}

// Sets Found only for a binary value of exactly eight bytes. For anything else the callers fall
// back to the TCustomIniFile method of the same kind, so values stored in another form get their
// chance there.
double TRegistryIniFile::ReadDouble(const String& Section, const String& Ident, double Default, bool& Found) {
  Found = false;
  double Result = Default;
  TRegIniFile* R = FRegIniFile.get();
  R->WithSection(Section, false, [&] {
    const TRegDataType T = R->GetDataType(Ident);
    if (T == rdBinary && R->GetDataSize(Ident) == Integer(sizeof(double))) {
      Result = R->TRegistry::ReadFloat(Ident);
      Found = true;
    }
  });
  return Result;
}

void TRegistryIniFile::WriteDouble(const String& Section, const String& Ident, double Value) {
  TRegIniFile* R = FRegIniFile.get();
  if (!R->WithSection(Section, true, [&] { R->TRegistry::WriteFloat(Ident, Value); })) RaiseCreateKey(Section);
}

double TRegistryIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
  // Needs no initial value, since ReadDouble sets it first thing.
  bool Found;
  const double D = ReadDouble(Section, Ident, Default, Found);
  return Found ? D : TCustomIniFile::ReadFloat(Section, Ident, Default);
}

void TRegistryIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
  WriteDouble(Section, Ident, Value);
}

TDateTime TRegistryIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  bool Found;
  const double D = ReadDouble(Section, Ident, Default, Found);
  return Found ? TDateTime(D) : TCustomIniFile::ReadDate(Section, Ident, Default);
}

void TRegistryIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  WriteDouble(Section, Ident, Value.Val);
}

TDateTime TRegistryIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
  bool Found;
  const double D = ReadDouble(Section, Ident, Default, Found);
  return Found ? TDateTime(D) : TCustomIniFile::ReadDateTime(Section, Ident, Default);
}

void TRegistryIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteDouble(Section, Ident, Value.Val);
}

TDateTime TRegistryIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  bool Found;
  const double D = ReadDouble(Section, Ident, Default, Found);
  return Found ? TDateTime(D) : TCustomIniFile::ReadTime(Section, Ident, Default);
}

void TRegistryIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteDouble(Section, Ident, Value.Val);
}

// Returns the number of bytes, which is 0 for a missing value or one that is neither binary nor
// plain text. Plain text is left to the inherited reader.
Integer TRegistryIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
  TRegIniFile* R = FRegIniFile.get();
  TBytes Bytes;
  bool IsText = false;
  R->WithSection(Section, false, [&] {
    const TRegDataType T = R->GetDataType(Name);
    if (T == rdBinary)
      Bytes = R->ReadBinaryBytes(Name);
    else
      IsText = T == rdString;
  });
  if (IsText) return TCustomIniFile::ReadBinaryStream(Section, Name, Value);
  if (Value && !Bytes.isEmpty()) {
    const Int64 Pos = Value->Position();
    Value->WriteBuffer(Bytes.constData(), Bytes.size());
    // Puts the stream back where the data begins, so the caller can read it without seeking.
    Value->SetPosition(Pos);
  }
  return Integer(Bytes.size());
}

void TRegistryIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
  QByteArray Bytes;
  if (Value) {
    // Only the part from the current position to the end is stored. A null or exhausted stream
    // writes an empty binary value.
    const Int64 Count = Value->Size() - Value->Position();
    if (Count > 0) {
      Bytes.resize(Count);
      Value->ReadBuffer(Bytes.data(), Count);
    }
  }
  TRegIniFile* R = FRegIniFile.get();
  if (!R->WithSection(Section, true, [&] { R->WriteBinaryData(Name, Bytes.constData(), Integer(Bytes.size())); }))
    RaiseCreateKey(Section);
}

void TRegistryIniFile::ReadSection(const String& Section, TStrings* Strings) {
  FRegIniFile->ReadSection(Section, Strings);
}

void TRegistryIniFile::ReadSections(TStrings* Strings) { FRegIniFile->ReadSections(Strings); }

void TRegistryIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  FRegIniFile->ReadSectionValues(Section, Strings);
}

void TRegistryIniFile::EraseSection(const String& Section) { FRegIniFile->EraseSection(Section); }

void TRegistryIniFile::DeleteKey(const String& Section, const String& Ident) { FRegIniFile->DeleteKey(Section, Ident); }

// A section that does not open leaves Result false, and the lookup does not create it.
bool TRegistryIniFile::ValueExists(const String& Section, const String& Ident) {
  bool Result = false;
  TRegIniFile* R = FRegIniFile.get();
  R->WithSection(Section, false, [&] { Result = R->TRegistry::ValueExists(Ident); });
  return Result;
}
