/*
 * Parses INI text into an ordered document of sections and entries, writes it back, and builds two
 * file classes on that. The typed methods of the base class reduce to ReadString and WriteString,
 * which the derived classes answer from the document in their TIniFileStore. TMemIniFile edits the
 * document alone and counts as modified until UpdateFile saves it, while TIniFile first reloads a
 * file whose stamp has changed and saves right after an edit. The name and value checks have to
 * run before SetValue, because the document takes text as given and writes it without escaping.
 */
#include "framework/rtl/IniFiles.h"

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "framework/rtl/Classes.h"
#include "framework/rtl/IOUtils.h"
#include "framework/rtl/ScopeGuard.h"

IMPLEMENT_CLASS(TCustomIniFile, TObject)
IMPLEMENT_CLASS(TMemIniFile, TCustomIniFile)
IMPLEMENT_CLASS(TIniFile, TCustomIniFile)

namespace {

// Either character counts alone, since Parse takes a lone CR as a line end too.
bool HasLineBreak(const String& S) { return S.contains(u'\r') || S.contains(u'\n'); }

// Fills Strings (cleared first) inside one update.
void FillStrings(TStrings* Strings, const QStringList& Items) {
  if (!Strings) return;
  Strings->BeginUpdate();
  // Closes the update even when Clear or Add throws, so the list is not left inside BeginUpdate.
  auto Cleanup = ScopeGuard([&] { Strings->EndUpdate(); });
  Strings->Clear();
  for (const auto& S : Items) Strings->Add(S);
}

}  // namespace

void CheckIniSectionName(const String& Section) {
  // A ']' inside the name is allowed: "a]b" is written as "[a]b]", and ParseLines strips only the
  // outer brackets.
  if (HasLineBreak(Section)) throw EIniFileException(QStringLiteral("Invalid section name \"%1\"").arg(Section));
}

void CheckIniKeyName(const String& Ident) {
  const String Key = Ident.trimmed();
  // The marks are looked for in the trimmed name, as that is what SetValue stores. On the next
  // load a '=' would split the line too early, a leading ';' would make it a comment, and a
  // leading '[' could make it a header: key "[a" with value "b]" gives "[a=b]".
  if (HasLineBreak(Ident) || Key.contains(u'=') || Key.startsWith(u';') || Key.startsWith(u'['))
    throw EIniFileException(QStringLiteral("Invalid key name \"%1\"").arg(Ident));
}

void CheckIniValue(const String& Section, const String& Ident, const String& Value) {
  // A '=' in the value does no harm, because ParseLines splits at the first one, which ends the
  // key.
  if (HasLineBreak(Value))
    throw EIniFileException(
        QStringLiteral("The value of \"%1\" in section \"%2\" contains a line break").arg(Ident, Section));
}

// ---- TIniDocument ---------------------------------------------------------------------------------

void TIniDocument::Clear() {
  // CaseSensitive is a setting rather than content and survives, so a reload compares names by the
  // same rule.
  Leading.clear();
  Sections.clear();
}

void TIniDocument::Parse(const String& Text) {
  String T = Text;
  // Pairs go first, so that one CR LF does not turn into two line ends.
  T.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  T.replace(u'\r', u'\n');
  ParseLines(T.split(u'\n'));
}

void TIniDocument::ParseLines(const QStringList& Lines) {
  Clear();
  // Points into the Sections vector, which AddSection may reallocate. That is why it is set again
  // from the result of each AddSection call.
  TSection* Current = nullptr;
  for (const String& Raw : Lines) {
    const String S = Raw.trimmed();
    // Blank lines are dropped here and put back by Lines, so they do not pile up over repeated
    // saves.
    if (S.isEmpty()) continue;
    // The closing bracket must end the line: "[Main] ; note" is no header and stays in the section
    // before it as a stray line.
    if (S.startsWith(u'[') && S.endsWith(u']') && S.size() >= 2) {
      // A repeated section continues the first one, so that none of its keys is hidden.
      Current = &AddSection(S.mid(1, S.size() - 2).trimmed());
      continue;
    }
    // A "Key=Value" line before the first header is kept as text, but FindEntry does not see it.
    if (!Current) {
      Leading << S;
      continue;
    }
    // "Path = a=b ; c" gives the name "Path" and the value "a=b ; c": later '=' signs and a
    // trailing ';' part belong to the value.
    const auto Eq = S.indexOf(u'=');
    if (S.startsWith(u';') || Eq < 0)
      Current->Entries.push_back({S, String(), true});  // comments and stray lines are kept as they are
    else
      Current->Entries.push_back({S.left(Eq).trimmed(), S.mid(Eq + 1).trimmed(), false});
  }
}

QStringList TIniDocument::Lines() const {
  QStringList Result = Leading;
  // A leading line "; x" and a section A with k=1 give "; x", "", "[A]", "k=1", "".
  if (!Leading.isEmpty()) Result << String();
  for (const auto& Sec : Sections) {
    Result << u'[' + Sec.Name + u']';
    for (const auto& E : Sec.Entries) Result << (E.Comment ? E.Name : E.Name + u'=' + E.Value);
    Result << String();
  }
  return Result;
}

String TIniDocument::Text() const {
  String Result;
  for (const auto& L : Lines()) Result += L + QStringLiteral("\r\n");
  return Result;
}

bool TIniDocument::SameName(const String& A, const String& B) const {
  // The flag is read at each comparison; changing it affects later lookups but does not merge or
  // split sections already stored.
  return A.compare(B, CaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

TIniDocument::TSection* TIniDocument::FindSection(const String& Name) {
  // ParseLines and AddSection store names trimmed, so trimming the argument is enough. The
  // returned pointer holds only until Sections changes.
  const String N = Name.trimmed();
  for (auto& Sec : Sections)
    if (SameName(Sec.Name, N)) return &Sec;
  return nullptr;
}

const TIniDocument::TSection* TIniDocument::FindSection(const String& Name) const {
  // The cast lets both overloads share one search, which changes nothing itself.
  return const_cast<TIniDocument*>(this)->FindSection(Name);
}

TIniDocument::TSection& TIniDocument::AddSection(const String& Name) {
  if (TSection* Sec = FindSection(Name)) return *Sec;
  // Growing the vector can move the sections, so pointers from an earlier FindSection are void
  // after this.
  Sections.push_back({Name.trimmed(), {}});
  return Sections.back();
}

const TIniDocument::TEntry* TIniDocument::FindEntry(const String& Section, const String& Name) const {
  const TSection* Sec = FindSection(Section);
  if (!Sec) return nullptr;
  const String N = Name.trimmed();
  // With duplicate keys the first one wins, and SetValue updates that same one. Comments are
  // skipped because their Name is the whole line.
  for (const auto& E : Sec->Entries)
    if (!E.Comment && SameName(E.Name, N)) return &E;
  return nullptr;
}

bool TIniDocument::SetValue(const String& Section, const String& Name, const String& Value) {
  // A section created here has no entries, so the call then ends in push_back and returns true. A
  // false result therefore means that nothing changed.
  TSection& Sec = AddSection(Section);
  const String N = Name.trimmed(), V = Value.trimmed();
  for (auto& E : Sec.Entries) {
    if (E.Comment || !SameName(E.Name, N)) continue;
    // The spelling counts as well: writing "KEY" over "key" with an equal value is a change and
    // stores the new spelling.
    if (E.Name == N && E.Value == V) return false;
    E.Name = N;
    E.Value = V;
    return true;
  }
  Sec.Entries.push_back({N, V, false});
  return true;
}

bool TIniDocument::EraseSection(const String& Name) {
  const String N = Name.trimmed();
  const auto Before = Sections.size();
  // Several sections can match when names differing only in case were stored while CaseSensitive
  // was on and it was turned off later.
  std::erase_if(Sections, [&](const TSection& S) { return SameName(S.Name, N); });
  return Sections.size() != Before;
}

bool TIniDocument::DeleteKey(const String& Section, const String& Name) {
  TSection* Sec = FindSection(Section);
  if (!Sec) return false;
  const String N = Name.trimmed();
  const auto Before = Sec->Entries.size();
  // Removes duplicates too; otherwise, after deleting "k=1", a second line "k=2" would come to
  // light as the value. The section itself stays, even when empty.
  std::erase_if(Sec->Entries, [&](const TEntry& E) { return !E.Comment && SameName(E.Name, N); });
  return Sec->Entries.size() != Before;
}

QStringList TIniDocument::SectionNames() const {
  QStringList Result;
  for (const auto& Sec : Sections) Result << Sec.Name;
  return Result;
}

QStringList TIniDocument::KeyNames(const String& Section) const {
  QStringList Result;
  if (const TSection* Sec = FindSection(Section))
    for (const auto& E : Sec->Entries)
      if (!E.Comment) Result << E.Name;
  return Result;
}

QStringList TIniDocument::SectionValues(const String& Section) const {
  QStringList Result;
  if (const TSection* Sec = FindSection(Section))
    for (const auto& E : Sec->Entries)
      if (!E.Comment) Result << E.Name + u'=' + E.Value;
  return Result;
}

// ---- TIniFileStore --------------------------------------------------------------------------------

TIniFileStore::TIniFileStore(const String& FileName, TEncoding* Encoding) : FFileName(FileName), FEncoding(Encoding) {}

TIniFileStore::TStamp TIniFileStore::CurrentStamp() const {
  TStamp S;
  struct stat St {};
  // No name or a failed stat gives the default stamp, so a file that is still missing compares as
  // unchanged.
  if (FFileName.isEmpty() || ::stat(QFile::encodeName(FFileName).constData(), &St) != 0) return S;
  S.Exists = true;
  S.Device = St.st_dev;
  // When another file is renamed over this one, the inode differs even if size and time happen to
  // match.
  S.Inode = St.st_ino;
  S.Size = quint64(St.st_size);
  S.MTimeSec = St.st_mtim.tv_sec;
  S.MTimeNSec = St.st_mtim.tv_nsec;
  return S;
}

void TIniFileStore::Load() {
  // Forgets what an earlier load detected, so that Save does not apply the encoding of previous
  // content.
  FFound = nullptr;
  FFoundPreamble = false;
  // Stamp first: a change made while we read is then seen by the next check.
  FStamp = CurrentStamp();
  QFile F(FFileName);
  if (FFileName.isEmpty() || !F.open(QIODevice::ReadOnly)) {
    Doc.Clear();
    return;
  }
  TBytes Bytes = F.readAll();
  String Text;
  if (FEncoding) {
    const TBytes Preamble = FEncoding->GetPreamble();
    // A preamble left in would become part of the first line, and a header there would no longer
    // start with '['.
    if (!Preamble.isEmpty() && Bytes.startsWith(Preamble)) Bytes.remove(0, Preamble.size());
    Text = FEncoding->GetString(Bytes);
  } else {
    Text = DecodeText(Bytes, &FFound, &FFoundPreamble);
  }
  Doc.Parse(Text);
}

void TIniFileStore::Save() {
  const String Text = Doc.Text();
  QByteArray Bytes;
  if (FEncoding) {
    // With a given encoding the preamble is written whether or not the loaded file had one.
    Bytes = FEncoding->GetPreamble() + FEncoding->GetBytes(Text);
  } else if (FFound && FFound != TEncoding::UTF8()) {
    // Keep the file's own encoding, unless it cannot hold the text (no silent '?' replacements).
    Bytes = FFound->GetBytes(Text);
    // Decoding the bytes again shows whether every character survived the conversion.
    if (FFound->GetString(Bytes) == Text) {
      if (FFoundPreamble) Bytes.prepend(FFound->GetPreamble());
    } else {
      // FFound is left alone, so a later save without a reload tries the file's own encoding
      // again.
      Bytes = Text.toUtf8();
    }
  } else {
    // Also the path for a new file, where nothing was detected: plain UTF-8 without a preamble.
    Bytes = Text.toUtf8();
    if (FFoundPreamble) Bytes.prepend("\xEF\xBB\xBF");
  }
  const String Dir = QFileInfo(FFileName).absolutePath();
  // The result is not tested, because a folder that is still missing makes the open below fail and
  // raise.
  QDir().mkpath(Dir);
  QSaveFile F(FFileName);
  // QSaveFile normally fills a temporary file and renames it on commit. Where the folder does not
  // allow that, the fallback writes into the existing file directly.
  F.setDirectWriteFallback(true);
  // The tests stop at the first failure, so commit is reached only after all bytes were accepted.
  if (FFileName.isEmpty() || !F.open(QIODevice::WriteOnly) || F.write(Bytes) != Bytes.size() || !F.commit())
    throw EIniFileException(QStringLiteral("Unable to write to %1").arg(FFileName));
  // Taken after the commit, so that our own write does not look like a foreign change to
  // ReloadIfChanged.
  FStamp = CurrentStamp();
}

bool TIniFileStore::ReloadIfChanged() {
  // A file deleted since the last load differs too, and Load then empties the document. Edits not
  // yet saved are lost in a reload, so callers refresh before they edit.
  if (CurrentStamp() == FStamp) return false;
  Load();
  return true;
}

// ---- TCustomIniFile -------------------------------------------------------------------------------

bool TCustomIniFile::SectionExists(const String& Section) {
  TStringList List;
  ReadSection(Section, &List);
  return List.Count() > 0;
}

bool TCustomIniFile::ValueExists(const String& Section, const String& Ident) {
  TStringList List;
  ReadSection(Section, &List);
  // General version built on ReadSection; both derived classes here replace it with a direct
  // FindEntry.
  return List.IndexOf(Ident.trimmed()) >= 0;
}

Integer TCustomIniFile::ReadInteger(const String& Section, const String& Ident, Integer Default) {
  Integer Value;
  // The empty default is no number, so a missing key ends in Default just as unreadable text does.
  return TryStrToInt(ReadString(Section, Ident, String()).trimmed(), Value) ? Value : Default;
}

void TCustomIniFile::WriteInteger(const String& Section, const String& Ident, Integer Value) {
  WriteString(Section, Ident, QString::number(Value));
}

Int64 TCustomIniFile::ReadInt64(const String& Section, const String& Ident, Int64 Default) {
  Int64 Value;
  return TryStrToInt64(ReadString(Section, Ident, String()).trimmed(), Value) ? Value : Default;
}

void TCustomIniFile::WriteInt64(const String& Section, const String& Ident, Int64 Value) {
  WriteString(Section, Ident, QString::number(Value));
}

bool TCustomIniFile::ReadBool(const String& Section, const String& Ident, bool Default) {
  const String S = ReadString(Section, Ident, String()).trimmed();
  Int64 N;
  // Numbers are tried first: "2" and "-1" are true, "0" is false, and a word such as "yes" falls
  // through to Default.
  if (TryStrToInt64(S, N)) return N != 0;
  if (S.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
  if (S.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
  return Default;
}

void TCustomIniFile::WriteBool(const String& Section, const String& Ident, bool Value) {
  WriteString(Section, Ident, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

double TCustomIniFile::ReadFloat(const String& Section, const String& Ident, double Default) {
  const String S = ReadString(Section, Ident, String()).trimmed();
  if (S.isEmpty()) return Default;
  Double Value;
  // The user's own format goes first: with a decimal comma, "1,5" is read here, and "1.5", if
  // refused, gets its chance below.
  if (TryStrToFloat(S, Value, FormatSettings)) return Value;
  // Files written elsewhere often use the point.
  TFormatSettings Point = FormatSettings;
  Point.DecimalSeparator = u'.';
  // Cleared because a locale may use the point for thousands, which would clash with the decimal
  // point set above.
  Point.ThousandSeparator = u'\0';
  if (TryStrToFloat(S, Value, Point)) return Value;
  return Default;
}

void TCustomIniFile::WriteFloat(const String& Section, const String& Ident, double Value) {
  WriteString(Section, Ident, FloatToStr(Value));
}

TDateTime TCustomIniFile::ReadDate(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime Value;
  const String S = ReadString(Section, Ident, String()).trimmed();
  return !S.isEmpty() && TryStrToDate(S, Value) ? Value : Default;
}

void TCustomIniFile::WriteDate(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateToStr(Value));
}

TDateTime TCustomIniFile::ReadDateTime(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime Value;
  const String S = ReadString(Section, Ident, String()).trimmed();
  return !S.isEmpty() && TryStrToDateTime(S, Value) ? Value : Default;
}

void TCustomIniFile::WriteDateTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, DateTimeToStr(Value));
}

TDateTime TCustomIniFile::ReadTime(const String& Section, const String& Ident, TDateTime Default) {
  TDateTime Value;
  const String S = ReadString(Section, Ident, String()).trimmed();
  return !S.isEmpty() && TryStrToTime(S, Value) ? Value : Default;
}

void TCustomIniFile::WriteTime(const String& Section, const String& Ident, TDateTime Value) {
  WriteString(Section, Ident, TimeToStr(Value));
}

Integer TCustomIniFile::ReadBinaryStream(const String& Section, const String& Name, TStream* Value) {
  const String Text = ReadString(Section, Name, String()).trimmed();
  // Bytes up to the first pair that is not hex: a damaged value gives what is readable.
  QByteArray Bytes;
  // "4A6FZZ41" gives the two bytes 4A 6F and stops at ZZ. A single digit left at the end is
  // ignored.
  for (qsizetype I = 0; I + 1 < Text.size(); I += 2) {
    bool Ok = false;
    const uint B = Text.mid(I, 2).toUInt(&Ok, 16);
    if (!Ok) break;
    Bytes.append(char(B));
  }
  if (Value && !Bytes.isEmpty()) {
    // The position is put back after writing, so the caller can read the bytes from there. With a
    // null stream only the count is returned.
    const Int64 Pos = Value->Position();
    Value->WriteBuffer(Bytes.constData(), Bytes.size());
    Value->SetPosition(Pos);
  }
  return Integer(Bytes.size());
}

void TCustomIniFile::WriteBinaryStream(const String& Section, const String& Name, TStream* Value) {
  QByteArray Bytes;
  if (Value) {
    // A null stream, or one already at its end, stores an empty value in place of the old one.
    // Otherwise reading leaves the stream at its end.
    const Int64 Count = Value->Size() - Value->Position();
    if (Count > 0) {
      Bytes.resize(Count);
      Value->ReadBuffer(Bytes.data(), Count);
    }
  }
  WriteString(Section, Name, QString::fromLatin1(Bytes.toHex().toUpper()));
}

// ---- TMemIniFile ----------------------------------------------------------------------------------

TMemIniFile::TMemIniFile(const String& FileName, TEncoding* Encoding, bool CaseSensitive)
    : TCustomIniFile(FileName), FStore(FileName, Encoding) {
  // Must come before Load, since parsing merges repeated sections by this rule: "[a]" and "[A]"
  // become one section or stay two.
  FStore.Doc.CaseSensitive = CaseSensitive;
  if (!FileName.isEmpty()) FStore.Load();
}

TMemIniFile::~TMemIniFile() {
  if (FAutoSave && FModified) {
    try {
      // Inside a destructor this runs the UpdateFile of this class, not an override in a derived
      // one.
      UpdateFile();
    } catch (...) {
      // A destructor cannot report it; UpdateFile raises when called directly.
    }
  }
}

String TMemIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  const auto* E = FStore.Doc.FindEntry(Section, Ident);
  // Quotes around a value are returned as stored, unlike in TIniFile::ReadString.
  return E ? E->Value : Default;
}

void TMemIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  CheckIniSectionName(Section);
  CheckIniKeyName(Ident);
  CheckIniValue(Section, Ident, Value);
  // Reached only after the three checks, so a refused write leaves the document and the flag
  // untouched.
  if (FStore.Doc.SetValue(Section, Ident, Value)) FModified = true;
}

void TMemIniFile::ReadSection(const String& Section, TStrings* Strings) {
  FillStrings(Strings, FStore.Doc.KeyNames(Section));
}

void TMemIniFile::ReadSections(TStrings* Strings) { FillStrings(Strings, FStore.Doc.SectionNames()); }

void TMemIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  FillStrings(Strings, FStore.Doc.SectionValues(Section));
}

void TMemIniFile::EraseSection(const String& Section) {
  if (FStore.Doc.EraseSection(Section)) FModified = true;
}

void TMemIniFile::DeleteKey(const String& Section, const String& Ident) {
  if (FStore.Doc.DeleteKey(Section, Ident)) FModified = true;
}

bool TMemIniFile::ValueExists(const String& Section, const String& Ident) {
  return FStore.Doc.FindEntry(Section, Ident) != nullptr;
}

void TMemIniFile::UpdateFile() {
  // The stamp is not consulted, so changes others made to the file since loading are overwritten.
  // When Save raises, FModified keeps its value and the edits still count as unsaved.
  FStore.Save();
  FModified = false;
}

void TMemIniFile::Clear() {
  FStore.Doc.Clear();
  FModified = true;
}

void TMemIniFile::GetStrings(TStrings* List) {
  if (!List) return;
  List->BeginUpdate();
  for (const auto& L : FStore.Doc.Lines()) List->Add(L);
  List->EndUpdate();
}

void TMemIniFile::SetStrings(TStrings* List) {
  // A null list empties the document.
  FStore.Doc.ParseLines(List ? List->ToStringArray() : QStringList());
  FModified = true;
}

void TMemIniFile::Rename(const String& FileName, bool Reload) {
  // The name is held twice: FileName() reports this copy, while the store loads and saves by its
  // own.
  FFileName = FileName;
  FStore.SetFileName(FileName);
  // Without Reload the content, the detected encoding and FModified carry over, so the next
  // UpdateFile writes them to the new name. With it, unsaved edits are dropped.
  if (Reload) {
    FStore.Load();
    FModified = false;
  }
}

// ---- TIniFile -------------------------------------------------------------------------------------

TIniFile::TIniFile(const String& FileName, TEncoding* Encoding) : TCustomIniFile(FileName), FStore(FileName, Encoding) {
  FStore.Load();
}

void TIniFile::Refresh() { FStore.ReloadIfChanged(); }

String TIniFile::ReadString(const String& Section, const String& Ident, const String& Default) {
  Refresh();
  const auto* E = FStore.Doc.FindEntry(Section, Ident);
  if (!E) return Default;
  const String& V = E->Value;
  // Strips one matching pair only. The length test keeps a lone quote character, whose front and
  // back are the same, as it is.
  if (V.size() >= 2 && V.front() == V.back() && (V.front() == u'"' || V.front() == u'\''))
    return V.mid(1, V.size() - 2);
  return V;
}

void TIniFile::WriteString(const String& Section, const String& Ident, const String& Value) {
  CheckIniSectionName(Section);
  CheckIniKeyName(Ident);
  CheckIniValue(Section, Ident, Value);
  // Save writes the whole document, so without this refresh it would undo what others wrote in the
  // meantime.
  Refresh();
  if (FStore.Doc.SetValue(Section, Ident, Value)) FStore.Save();
}

void TIniFile::ReadSection(const String& Section, TStrings* Strings) {
  Refresh();
  FillStrings(Strings, FStore.Doc.KeyNames(Section));
}

void TIniFile::ReadSections(TStrings* Strings) {
  Refresh();
  FillStrings(Strings, FStore.Doc.SectionNames());
}

void TIniFile::ReadSectionValues(const String& Section, TStrings* Strings) {
  Refresh();
  QStringList Lines;
  // Goes through ReadString so that quotes are removed here too. KeyNames returns its own list,
  // which stays valid when ReadString reloads the document during the loop.
  for (const auto& Key : FStore.Doc.KeyNames(Section)) Lines << Key + u'=' + ReadString(Section, Key, String());
  FillStrings(Strings, Lines);
}

void TIniFile::EraseSection(const String& Section) {
  Refresh();
  if (FStore.Doc.EraseSection(Section)) FStore.Save();
}

void TIniFile::DeleteKey(const String& Section, const String& Ident) {
  Refresh();
  if (FStore.Doc.DeleteKey(Section, Ident)) FStore.Save();
}

bool TIniFile::ValueExists(const String& Section, const String& Ident) {
  Refresh();
  return FStore.Doc.FindEntry(Section, Ident) != nullptr;
}

void TIniFile::UpdateFile() {}
