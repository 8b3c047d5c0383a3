#include "framework/rtl/IOUtils.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <algorithm>

namespace {

String ErrorText(const QFileDevice& F) { return F.errorString(); }

[[noreturn]] void RaiseOpenError(const String& Path, const String& Reason) {
  throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(Path), Reason));
}

[[noreturn]] void RaiseCreateError(const String& Path, const String& Reason) {
  throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(Path), Reason));
}

// Writes the whole content or nothing: a crash or full disk never leaves half a file behind.
void SaveBytes(const String& Path, const QByteArray& Bytes) {
  QSaveFile F(Path);
  if (!F.open(QIODevice::WriteOnly)) RaiseCreateError(Path, ErrorText(F));
  if (F.write(Bytes) != Bytes.size() || !F.commit()) RaiseCreateError(Path, ErrorText(F));
}

QByteArray EncodeWithPreamble(const String& Contents, TEncoding* Encoding) {
  return Encoding->GetPreamble() + Encoding->GetBytes(Contents);
}

QByteArray Utf8(const String& S) { return S.toUtf8(); }

// Windows wildcards match letters in any case, and "*.*" matches names without a dot too.
QStringList NameFilters(const String& Pattern) {
  if (Pattern.isEmpty() || Pattern == QLatin1String("*.*")) return {QStringLiteral("*")};
  return {Pattern};
}

TStringDynArray ListEntries(const String& Path, const String& Pattern, TSearchOption Option, QDir::Filters Kind) {
  if (!QFileInfo(Path).isDir())
    throw EDirectoryNotFoundException(
        QStringLiteral("The specified path was not found: %1").arg(QDir::toNativeSeparators(Path)));
  TStringDynArray Result;
  // Without QDir::CaseSensitive the name filters ignore case, as the platform's wildcards do.
  QDirIterator Walk(Path, NameFilters(Pattern), Kind | QDir::NoDotAndDotDot | QDir::Hidden,
                    Option == soAllDirectories ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
  while (Walk.hasNext()) Result << QDir::cleanPath(Walk.next());
  std::sort(Result.begin(), Result.end());
  return Result;
}

}  // namespace

// ---- text decoding --------------------------------------------------------------------------------

String DecodeText(const TBytes& Bytes, TEncoding** Found, bool* HasPreamble) {
  TEncoding* Encoding = nullptr;
  Integer Skip = 0;
  if (Bytes.startsWith("\xEF\xBB\xBF")) {
    Encoding = TEncoding::UTF8();
    Skip = 3;
  } else if (Bytes.startsWith("\xFF\xFE")) {
    Encoding = TEncoding::Unicode();
    Skip = 2;
  } else if (Bytes.startsWith("\xFE\xFF")) {
    Encoding = TEncoding::BigEndianUnicode();
    Skip = 2;
  }
  if (Found) *Found = Encoding;
  if (HasPreamble) *HasPreamble = Encoding != nullptr;
  if (Encoding) return Encoding->GetString(Bytes.mid(Skip));
  QStringDecoder Decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  String Text = Decoder(Bytes);
  if (!Decoder.hasError()) {
    if (Found) *Found = TEncoding::UTF8();
    return Text;
  }
  if (Found) *Found = TEncoding::ANSI();
  return TEncoding::ANSI()->GetString(Bytes);
}

// ---- TPath ----------------------------------------------------------------------------------------

String GetTempPath() {
  String Dir = QDir::tempPath();
  if (!Dir.endsWith(u'/')) Dir += u'/';
  return Dir;
}

String GetTempFileName(const String& PathName, const String& Prefix) {
  String Dir = PathName.isEmpty() ? GetTempPath() : PathName;
  if (!Dir.endsWith(u'/')) Dir += u'/';
  const String Start = Dir + Prefix.left(3);
  // Random names, so that parallel processes rarely collide; NewOnly makes the claim atomic.
  for (int Attempt = 0; Attempt < 1000; ++Attempt) {
    const quint32 Unique = QRandomGenerator::global()->generate();
    const String Name = Start + QString::number(Unique, 16).toUpper() + QStringLiteral(".tmp");
    QFile F(Name);
    if (F.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return Name;
    if (F.error() != QFileDevice::OpenError || !QFileInfo::exists(Name))
      throw EInOutError(QStringLiteral("Cannot create a temporary file in \"%1\". %2")
                            .arg(QDir::toNativeSeparators(Dir), F.errorString()));
  }
  throw EInOutError(QStringLiteral("Cannot create a temporary file in \"%1\"").arg(QDir::toNativeSeparators(Dir)));
}

String TPath::GetTempPath() { return ::GetTempPath(); }
String TPath::GetTempFileName() { return ::GetTempFileName(String(), QStringLiteral("tmp")); }

String TPath::GetRandomFileName() {
  static const char Alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  String Name;
  for (int I = 0; I < 12; ++I) {
    if (I == 8) Name += u'.';
    Name += QLatin1Char(Alphabet[QRandomGenerator::global()->bounded(36)]);
  }
  return Name;
}

String TPath::GetHomePath() { return QDir::homePath(); }

String TPath::GetConfigPath() {
  const String Dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return Dir.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : Dir;
}

String TPath::GetDocumentsPath() {
  const String Dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return Dir.isEmpty() ? QDir::homePath() : Dir;
}

String TPath::GetAppDataPath() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

bool TPath::IsPathRooted(const String& Path) { return Path.startsWith(u'/'); }

String TPath::Combine(const String& Path1, const String& Path2) {
  if (Path1.isEmpty() || IsPathRooted(Path2)) return Path2;
  if (Path2.isEmpty()) return Path1;
  return Path1.endsWith(u'/') ? Path1 + Path2 : Path1 + u'/' + Path2;
}

String TPath::Combine(const String& Path1, const String& Path2, const String& Path3) {
  return Combine(Combine(Path1, Path2), Path3);
}

String TPath::GetFileName(const String& Path) { return Path.mid(Path.lastIndexOf(u'/') + 1); }

String TPath::GetExtension(const String& Path) {
  const String Name = GetFileName(Path);
  const auto Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? String() : Name.mid(Dot);
}

String TPath::GetFileNameWithoutExtension(const String& Path) {
  const String Name = GetFileName(Path);
  const auto Dot = Name.lastIndexOf(u'.');
  return Dot < 0 ? Name : Name.left(Dot);
}

bool TPath::HasExtension(const String& Path) { return GetExtension(Path).size() > 1; }

String TPath::ChangeExtension(const String& Path, const String& Extension) {
  const auto Slash = Path.lastIndexOf(u'/');
  const auto Dot = Path.lastIndexOf(u'.');
  const String Base = Dot > Slash ? Path.left(Dot) : Path;
  if (Extension.isEmpty()) return Base;
  return Extension.startsWith(u'.') ? Base + Extension : Base + u'.' + Extension;
}

String TPath::GetDirectoryName(const String& Path) {
  const auto Slash = Path.lastIndexOf(u'/');
  if (Slash < 0) return String();
  if (Slash == 0) return QStringLiteral("/");
  return Path.left(Slash);
}

String TPath::GetFullPath(const String& Path) { return QDir::cleanPath(QDir::current().absoluteFilePath(Path)); }

// ---- TFile ----------------------------------------------------------------------------------------

bool TFile::Exists(const String& Path) {
  const QFileInfo Info(Path);
  return Info.exists() && !Info.isDir();
}

TBytes TFile::ReadAllBytes(const String& Path) {
  QFile F(Path);
  if (QFileInfo(Path).isDir()) RaiseOpenError(Path, QStringLiteral("Is a directory"));
  if (!F.open(QIODevice::ReadOnly)) RaiseOpenError(Path, ErrorText(F));
  TBytes Bytes = F.readAll();
  if (F.error() != QFileDevice::NoError) throw EReadError(F.errorString());
  return Bytes;
}

void TFile::WriteAllBytes(const String& Path, const TBytes& Bytes) { SaveBytes(Path, Bytes); }

String TFile::ReadAllText(const String& Path) { return DecodeText(ReadAllBytes(Path)); }

String TFile::ReadAllText(const String& Path, TEncoding* Encoding) {
  if (!Encoding) return ReadAllText(Path);
  TBytes Bytes = ReadAllBytes(Path);
  const TBytes Preamble = Encoding->GetPreamble();
  if (!Preamble.isEmpty() && Bytes.startsWith(Preamble)) Bytes.remove(0, Preamble.size());
  return Encoding->GetString(Bytes);
}

void TFile::WriteAllText(const String& Path, const String& Contents) { SaveBytes(Path, Utf8(Contents)); }

void TFile::WriteAllText(const String& Path, const String& Contents, TEncoding* Encoding) {
  SaveBytes(Path, Encoding ? EncodeWithPreamble(Contents, Encoding) : Utf8(Contents));
}

void TFile::AppendAllText(const String& Path, const String& Contents) { AppendAllText(Path, Contents, nullptr); }

void TFile::AppendAllText(const String& Path, const String& Contents, TEncoding* Encoding) {
  QFile F(Path);
  const bool IsNew = !F.exists() || F.size() == 0;
  if (!F.open(QIODevice::WriteOnly | QIODevice::Append)) RaiseOpenError(Path, ErrorText(F));
  // The preamble only starts a new file; appended text follows without one.
  const QByteArray Bytes = !Encoding ? Utf8(Contents)
                           : IsNew   ? EncodeWithPreamble(Contents, Encoding)
                                     : Encoding->GetBytes(Contents);
  if (F.write(Bytes) != Bytes.size()) throw EWriteError(F.errorString());
}

static TStringDynArray SplitLines(const String& Text) {
  TStringDynArray Lines = Text.split(u'\n');
  for (auto& L : Lines)
    if (L.endsWith(u'\r')) L.chop(1);
  // A final line break ends the last line rather than starting an empty one.
  if (!Lines.isEmpty() && Lines.last().isEmpty()) Lines.removeLast();
  return Lines;
}

TStringDynArray TFile::ReadAllLines(const String& Path) { return SplitLines(ReadAllText(Path)); }
TStringDynArray TFile::ReadAllLines(const String& Path, TEncoding* Encoding) {
  return SplitLines(ReadAllText(Path, Encoding));
}

static String JoinLines(const TStringDynArray& Lines) {
  String Text;
  for (const auto& L : Lines) Text += L + QStringLiteral("\r\n");
  return Text;
}

void TFile::WriteAllLines(const String& Path, const TStringDynArray& Contents) {
  WriteAllText(Path, JoinLines(Contents));
}
void TFile::WriteAllLines(const String& Path, const TStringDynArray& Contents, TEncoding* Encoding) {
  WriteAllText(Path, JoinLines(Contents), Encoding);
}

void TFile::Delete(const String& Path) {
  QFile F(Path);
  if (!F.exists()) return;
  if (!F.remove())
    throw EInOutError(
        QStringLiteral("Cannot delete file \"%1\". %2").arg(QDir::toNativeSeparators(Path), F.errorString()));
}

void TFile::Copy(const String& SourceFileName, const String& DestFileName, bool Overwrite) {
  if (!Exists(SourceFileName)) RaiseOpenError(SourceFileName, QStringLiteral("No such file or directory"));
  if (QFileInfo::exists(DestFileName)) {
    if (!Overwrite)
      throw EInOutError(QStringLiteral("File \"%1\" already exists").arg(QDir::toNativeSeparators(DestFileName)));
    Delete(DestFileName);
  }
  QFile F(SourceFileName);
  if (!F.copy(DestFileName)) RaiseCreateError(DestFileName, ErrorText(F));
}

void TFile::Move(const String& SourceFileName, const String& DestFileName) {
  if (!Exists(SourceFileName)) RaiseOpenError(SourceFileName, QStringLiteral("No such file or directory"));
  if (QFileInfo::exists(DestFileName))
    throw EInOutError(QStringLiteral("File \"%1\" already exists").arg(QDir::toNativeSeparators(DestFileName)));
  QFile F(SourceFileName);
  if (!F.rename(DestFileName)) RaiseCreateError(DestFileName, ErrorText(F));
}

Int64 TFile::GetSize(const String& Path) {
  const QFileInfo Info(Path);
  if (!Info.exists() || Info.isDir()) RaiseOpenError(Path, QStringLiteral("No such file or directory"));
  return Info.size();
}

// ---- TDirectory -----------------------------------------------------------------------------------

bool TDirectory::Exists(const String& Path) { return !Path.isEmpty() && QFileInfo(Path).isDir(); }

void TDirectory::CreateDirectory(const String& Path) {
  if (Path.isEmpty() || !QDir().mkpath(Path))
    throw EInOutError(QStringLiteral("Cannot create directory \"%1\"").arg(QDir::toNativeSeparators(Path)));
}

TStringDynArray TDirectory::GetFiles(const String& Path, const String& SearchPattern, TSearchOption SearchOption) {
  return ListEntries(Path, SearchPattern, SearchOption, QDir::Files);
}

TStringDynArray TDirectory::GetFiles(const String& Path, TSearchOption SearchOption) {
  return GetFiles(Path, QStringLiteral("*"), SearchOption);
}

TStringDynArray TDirectory::GetDirectories(const String& Path, const String& SearchPattern,
                                           TSearchOption SearchOption) {
  return ListEntries(Path, SearchPattern, SearchOption, QDir::Dirs);
}

bool TDirectory::IsEmpty(const String& Path) {
  if (!Exists(Path))
    throw EDirectoryNotFoundException(
        QStringLiteral("The specified path was not found: %1").arg(QDir::toNativeSeparators(Path)));
  return QDir(Path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
}

void TDirectory::Delete(const String& Path, bool Recursive) {
  if (!Exists(Path))
    throw EDirectoryNotFoundException(
        QStringLiteral("The specified path was not found: %1").arg(QDir::toNativeSeparators(Path)));
  const bool Ok = Recursive ? QDir(Path).removeRecursively() : QDir().rmdir(Path);
  if (!Ok) throw EInOutError(QStringLiteral("Cannot delete directory \"%1\"").arg(QDir::toNativeSeparators(Path)));
}

String TDirectory::GetCurrentDirectory() { return QDir::currentPath(); }
