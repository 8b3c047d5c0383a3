// TStrings and TStringList.
#include <algorithm>
#include <climits>

#include "framework/rtl/Classes.h"
#include "framework/rtl/ScopeGuard.h"

// Keeps lists of text lines, each with an optional object, and turns them into delimited text,
// files and streams and back. TStrings builds nearly all of this on a few virtual calls such as
// Get, Insert, Delete and CompareStrings, so a descendant can change the storage or the comparison
// without touching the rest. TStringList stores the lines in a vector and can keep them sorted, in
// which case Find chooses every insert position. Loading decodes bytes and hands the text to
// SetTextStr; saving encodes what GetTextStr returns. Bulk changes run between BeginUpdate and
// EndUpdate, which folds their events into one OnChanging and one OnChange.
IMPLEMENT_CLASS(TStrings, TPersistent)
IMPLEMENT_CLASS(TStringList, TStrings)

namespace {
const char* const SListIndexError = "List index out of bounds (%d)";
const char* const SListCapacityError = "List capacity out of bounds (%d)";
const char* const SDuplicateString = "String list does not allow duplicates";
const char* const SSortedListError = "Operation not allowed on sorted list";

const String DefaultLineBreak = QStringLiteral("\r\n");

// Ties EndUpdate to the end of a block, so the count comes down again on an early return or an
// exception. If BeginUpdate throws, the destructor does not run, which matches the count that was
// not raised.
struct TStringsUpdate {
  TStrings* S;
  explicit TStringsUpdate(TStrings* AS) : S(AS) { S->BeginUpdate(); }
  ~TStringsUpdate() { S->EndUpdate(); }
};

// A quote inside the text is doubled so that ExtractQuoted can tell it from the closing one: a"b
// becomes "a""b".
String QuotedWith(const String& S, QChar Quote) {
  String R;
  R.reserve(S.size() + 2);
  R += Quote;
  for (QChar c : S) {
    R += c;
    if (c == Quote) R += Quote;
  }
  R += Quote;
  return R;
}

// Covers the control characters and the space but not zero, which BuildDelimited tests by itself.
bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= ' '; }

// Reads a quoted item at P (which is on the opening quote) with doubled quotes inside; an item without its
// closing quote takes the rest of the text.
String ExtractQuoted(const String& Text, qsizetype& P, QChar Quote) {
  String R;
  ++P;
  const qsizetype n = Text.size();
  while (P < n) {
    if (Text[P] == Quote) {
      // Two quotes in a row stand for one and the item goes on; a single quote ends it. For
      // "a""b",c the result is a"b and P is left on the comma.
      if (P + 1 < n && Text[P + 1] == Quote) {
        R += Quote;
        P += 2;
        continue;
      }
      ++P;
      return R;
    }
    R += Text[P++];
  }
  return R;
}

String BuildDelimited(const TStrings& L, QChar Delimiter, QChar Quote, bool Strict) {
  const Integer Count = L.Count();
  // A single empty line is written as a pair of quotes, because an empty text already stands for a
  // list without lines.
  if (Count == 1 && L.Strings(0).isEmpty()) return String(2, Quote);
  String Result;
  for (Integer I = 0; I < Count; ++I) {
    const String S = L.Strings(I);
    // Quotes are added where reading the bare text back would split or alter the item. In strict
    // mode blanks belong to the item, so they do not call for quotes.
    bool NeedQuote = false;
    for (QChar c : S)
      if (c == Quote || c == Delimiter || c.unicode() == 0 || (!Strict && IsBlank(c))) {
        NeedQuote = true;
        break;
      }
    if (I > 0) Result += Delimiter;
    Result += NeedQuote ? QuotedWith(S, Quote) : S;
  }
  return Result;
}

QStringList ParseDelimited(const String& Value, QChar Delimiter, QChar Quote, bool Strict) {
  // Blanks around items are skipped unless strict; a blank delimiter (tab, space) still separates, so
  // empty items between two of them survive.
  auto Skip = [&](qsizetype& P) {
    if (!Strict)
      while (P < Value.size() && IsBlank(Value[P]) && Value[P] != Delimiter) ++P;
  };
  QStringList Items;
  const qsizetype n = Value.size();
  qsizetype P = 0;
  Skip(P);
  while (P < n) {
    if (Value[P] == Quote) {
      Items << ExtractQuoted(Value, P, Quote);
    } else {
      // Unless strict, a blank ends an item just as the delimiter does. With a comma, "a b,,c"
      // gives a, b, an empty item and c; in strict mode the first item is "a b".
      const qsizetype P1 = P;
      while (P < n && Value[P] != Delimiter && (Strict || Value[P].unicode() > ' ')) ++P;
      Items << Value.mid(P1, P - P1);
    }
    Skip(P);
    if (P < n && Value[P] == Delimiter) {
      // The loop ends with the text, so the empty item after a final delimiter has to be added
      // here: "a," gives a and an empty item.
      if (P + 1 == n) Items << String();
      ++P;
      Skip(P);
    }
  }
  return Items;
}
}  // namespace

// ---- TStrings --------------------------------------------------------------------------------------
TStrings::TStrings() : FLineBreak(DefaultLineBreak) {}

// Encodings that are not standard ones are private clones owned by this list; standard ones are
// shared and must not be deleted. Each place that replaces FEncoding or FDefaultEncoding keeps to
// the same rule.
TStrings::~TStrings() {
  if (FEncoding && !TEncoding::IsStandardEncoding(FEncoding)) delete FEncoding;
  if (FDefaultEncoding && !TEncoding::IsStandardEncoding(FDefaultEncoding)) delete FDefaultEncoding;
}

// The index is read before the insert, since the count is one higher afterwards.
Integer TStrings::Add(const String& S) {
  const Integer Result = GetCount();
  Insert(Result, S);
  return Result;
}

Integer TStrings::AddObject(const String& S, TObject* AObject) {
  const Integer Result = Add(S);
  PutObject(Result, AObject);
  return Result;
}

Integer TStrings::AddPair(const String& Name, const String& Value, TObject* AObject) {
  return AddObject(Name + FNameValueSeparator + Value, AObject);
}

void TStrings::AddStrings(TStrings* Strings) {
  if (!Strings) return;
  TStringsUpdate U(this);
  const Integer N = Strings->Count();  // fixed first: the source may be this list
  for (Integer I = 0; I < N; ++I) AddObject(Strings->Get(I), Strings->GetObject(I));
}

void TStrings::AddStrings(const QStringList& Strings) {
  TStringsUpdate U(this);
  for (const String& S : Strings) Add(S);
}

// Copies the settings first and then the lines, with their object pointers but not the objects
// themselves. Assigning a list to itself must stop at the top, or Clear would empty the source. A
// source that is not a TStrings, null included, goes to the inherited method.
void TStrings::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (auto* Src = dynamic_cast<TStrings*>(Source)) {
    TStringsUpdate U(this);
    Clear();
    SetDefaultEncoding(Src->FDefaultEncoding);
    if (FEncoding && !TEncoding::IsStandardEncoding(FEncoding)) delete FEncoding;
    // A private encoding is cloned so that each list can delete its own.
    FEncoding =
        Src->FEncoding && !TEncoding::IsStandardEncoding(Src->FEncoding) ? Src->FEncoding->Clone() : Src->FEncoding;
    FLineBreak = Src->FLineBreak;
    FDelimiter = Src->FDelimiter;
    FQuoteChar = Src->FQuoteChar;
    FNameValueSeparator = Src->FNameValueSeparator;
    FStrictDelimiter = Src->FStrictDelimiter;
    FTrailingLineBreak = Src->FTrailingLineBreak;
    FWriteBOM = Src->FWriteBOM;
    AddStrings(Src);
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::BeginUpdate() {
  // The state change is signalled while the count is still 0, because TStringList::Changing stays
  // silent at any other count. EndUpdate mirrors this by lowering the count before it signals.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  // A surplus call is ignored, so the count cannot become negative.
  if (FUpdateCount <= 0) return;
  if (--FUpdateCount == 0) SetUpdateState(false);
}

// Text and object are swapped separately, and both values of the first line are saved before Put
// overwrites it.
void TStrings::Exchange(Integer Index1, Integer Index2) {
  TStringsUpdate U(this);
  TObject* TempObject = GetObject(Index1);
  const String TempString = Get(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, TempString);
  PutObject(Index2, TempObject);
}

// Texts are compared exactly, whatever CompareStrings would say about case, and objects are not
// compared.
bool TStrings::Equals(TStrings* Strings) const {
  if (!Strings) return false;
  const Integer N = GetCount();
  if (N != Strings->GetCount()) return false;
  for (Integer I = 0; I < N; ++I)
    if (Get(I) != Strings->Get(I)) return false;
  return true;
}

Integer TStrings::IndexOf(const String& S) const {
  const Integer N = GetCount();
  for (Integer I = 0; I < N; ++I)
    if (CompareStrings(Get(I), S) == 0) return I;
  return -1;
}

// The name ends at the first separator: with "=", the line a=b=c has the name a and the value b=c.
// Lines without a separator never match, and the first match wins.
Integer TStrings::IndexOfName(const String& Name) const {
  const Integer N = GetCount();
  for (Integer I = 0; I < N; ++I) {
    const String S = Get(I);
    const qsizetype P = S.indexOf(FNameValueSeparator);
    if (P >= 0 && CompareStrings(S.left(P), Name) == 0) return I;
  }
  return -1;
}

// Compares pointers, so null finds the first line that has no object.
Integer TStrings::IndexOfObject(TObject* AObject) const {
  const Integer N = GetCount();
  for (Integer I = 0; I < N; ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

void TStrings::InsertObject(Integer Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

// NewIndex is the position the line has when the move is done. Moving 0 to 2 in A, B, C, D first
// leaves B, C, D and then gives B, C, A, D.
void TStrings::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  // Both positions are checked before anything moves, so a bad index loses no line.
  const Integer N = GetCount();
  if (CurIndex < 0 || CurIndex >= N) Error(SListIndexError, CurIndex);
  if (NewIndex < 0 || NewIndex >= N) Error(SListIndexError, NewIndex);
  TStringsUpdate U(this);
  const String TempString = Get(CurIndex);
  TObject* TempObject = GetObject(CurIndex);
  PutObject(CurIndex, nullptr);  // an owning list must not free it on the way
  Delete(CurIndex);
  InsertObject(NewIndex, TempString, TempObject);
}

void TStrings::LoadFromFile(const String& FileName, TEncoding* Encoding) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream, Encoding);
}

void TStrings::LoadFromStream(TStream* Stream, TEncoding* Encoding) {
  if (!Stream) return;
  TStringsUpdate U(this);
  // Reading starts at the current position, not at the beginning; a position past the end counts
  // as nothing to read.
  const Int64 Size = std::max<Int64>(Stream->Size() - Stream->Position(), 0);
  // Buffer offsets are passed on as Integer, so larger content is refused before any memory is
  // taken for it.
  if (Size > Int64(INT_MAX)) throw EReadError("Stream read error");
  TBytes Buffer(qsizetype(Size), Qt::Uninitialized);
  if (Size > 0) Stream->ReadBuffer(Buffer.data(), Size);
  // The returned count is where the text starts, so the bytes before it are not decoded as part of
  // the first line.
  const Integer Preamble = TEncoding::GetBufferEncoding(Buffer, Encoding, DefaultEncoding());
  // The encoding is remembered so that a later save without an explicit one writes the same kind
  // of text. The caller keeps its own object, as a private encoding is cloned.
  if (FEncoding != Encoding) {
    if (FEncoding && !TEncoding::IsStandardEncoding(FEncoding)) delete FEncoding;
    FEncoding = Encoding && !TEncoding::IsStandardEncoding(Encoding) ? Encoding->Clone() : Encoding;
  }
  // Decoding comes before SetTextStr clears the list, so an exception while decoding leaves the
  // old lines in place.
  SetTextStr(Encoding->GetString(Buffer, Preamble, Integer(Buffer.size()) - Preamble));
}

void TStrings::SaveToFile(const String& FileName, TEncoding* Encoding) {
  // Encode first: a text the encoding refuses leaves the existing file untouched.
  TMemoryStream Data;
  SaveToStream(&Data, Encoding);
  TFileStream Stream(FileName, fmCreate);
  Data.SaveToStream(&Stream);
}

void TStrings::SaveToStream(TStream* Stream, TEncoding* Encoding) {
  if (!Stream) return;
  // An explicit encoding comes first, then the one remembered from loading or Assign, then the
  // default.
  if (!Encoding) Encoding = FEncoding ? FEncoding : DefaultEncoding();
  // The text is encoded before the preamble is written, so a failure here leaves the stream
  // untouched.
  const TBytes Buffer = Encoding->GetBytes(GetTextStr());
  if (FWriteBOM) {
    const TBytes Preamble = Encoding->GetPreamble();
    if (!Preamble.isEmpty()) Stream->WriteBuffer(Preamble.constData(), Preamble.size());
  }
  Stream->WriteBuffer(Buffer.constData(), Buffer.size());
}

String TStrings::Names(Integer Index) const { return ExtractName(Get(Index)); }

// An empty result can mean a missing name as well as an empty value; IndexOfName tells the two
// apart.
String TStrings::Values(const String& Name) const {
  const Integer I = IndexOfName(Name);
  if (I < 0) return String();
  const String S = Get(I);
  return S.mid(S.indexOf(FNameValueSeparator) + 1);
}

// An empty value deletes the line instead of storing "name=". A new name first gets an empty line,
// so that Put handles both cases.
void TStrings::SetValues(const String& Name, const String& Value) {
  Integer I = IndexOfName(Name);
  if (!Value.isEmpty()) {
    if (I < 0) I = Add(String());
    Put(I, Name + FNameValueSeparator + Value);
  } else if (I >= 0) {
    Delete(I);
  }
}

// A negative index gives an empty text, so the -1 of a failed search can be passed straight in; an
// index past the end goes to Get.
String TStrings::ValueFromIndex(Integer Index) const {
  if (Index < 0) return String();
  const String S = Get(Index);
  const qsizetype P = S.indexOf(FNameValueSeparator);
  return P >= 0 ? S.mid(P + 1) : String();
}

// A negative index appends a line. That line has no name yet, so with "=" and the value x it
// becomes "=x".
void TStrings::SetValueFromIndex(Integer Index, const String& Value) {
  if (!Value.isEmpty()) {
    if (Index < 0) Index = Add(String());
    Put(Index, Names(Index) + FNameValueSeparator + Value);
  } else if (Index >= 0) {
    Delete(Index);
  }
}

String TStrings::CommaText() const { return BuildDelimited(*this, u',', u'"', false); }

void TStrings::SetCommaText(const String& Value) {
  TStringsUpdate U(this);
  Clear();
  AddStrings(ParseDelimited(Value, u',', u'"', false));
}

String TStrings::DelimitedText() const { return BuildDelimited(*this, FDelimiter, FQuoteChar, FStrictDelimiter); }

void TStrings::SetDelimitedText(const String& Value) {
  TStringsUpdate U(this);
  Clear();
  AddStrings(ParseDelimited(Value, FDelimiter, FQuoteChar, FStrictDelimiter));
}

// Setting the pointer already held must return early, because the old encoding is deleted before
// the new one is cloned.
void TStrings::SetDefaultEncoding(TEncoding* Value) {
  if (Value == FDefaultEncoding) return;
  if (FDefaultEncoding && !TEncoding::IsStandardEncoding(FDefaultEncoding)) delete FDefaultEncoding;
  FDefaultEncoding = Value && !TEncoding::IsStandardEncoding(Value) ? Value->Clone() : Value;
}

TEncoding* TStrings::DefaultEncoding() const { return FDefaultEncoding ? FDefaultEncoding : TEncoding::Default(); }

QStringList TStrings::ToStringArray() const {
  QStringList R;
  const Integer N = GetCount();
  R.reserve(N);
  for (Integer I = 0; I < N; ++I) R << Get(I);
  return R;
}

// This class stores no objects itself: reads give null and PutObject ignores its arguments until a
// descendant overrides both.
TObject* TStrings::GetObject(Integer) const { return nullptr; }

// Replaces a line by deleting and reinserting it. The object is detached first, so that a list
// which frees objects in Delete does not destroy the one about to be put back.
void TStrings::Put(Integer Index, const String& S) {
  TObject* TempObject = GetObject(Index);
  TStringsUpdate U(this);
  PutObject(Index, nullptr);
  Delete(Index);
  InsertObject(Index, S, TempObject);
}

void TStrings::PutObject(Integer, TObject*) {}

void TStrings::DoSetCapacity(Integer) {}

String TStrings::GetTextStr() const {
  const Integer N = GetCount();
  String Result;
  qsizetype Len = 0;
  // This pass adds up the length so the result is allocated once: a and bc with CR LF need 1 + 2 +
  // 2 + 2 = 7 characters.
  for (Integer I = 0; I < N; ++I) Len += Get(I).size() + FLineBreak.size();
  Result.reserve(Len);
  for (Integer I = 0; I < N; ++I) {
    Result += Get(I);
    Result += FLineBreak;
  }
  if (!FTrailingLineBreak && N > 0) Result.chop(FLineBreak.size());
  return Result;
}

// A break ends a line rather than starting another, so "a" and "a" with a break after it both give
// one line. Two breaks in a row give an empty line between them.
void TStrings::SetTextStr(const String& Value) {
  TStringsUpdate U(this);
  Clear();
  const qsizetype n = Value.size();
  const QChar* p = Value.constData();
  qsizetype P = 0;
  // An empty line break has to go this way: in the other branch it would be found at P each time
  // and the loop would not advance.
  if (FLineBreak == DefaultLineBreak || FLineBreak.isEmpty()) {
    // CR LF, LF and CR all end a line.
    while (P < n) {
      const qsizetype Start = P;
      while (P < n && p[P] != u'\n' && p[P] != u'\r') ++P;
      Add(Value.mid(Start, P - Start));
      // CR is tested before LF so that the pair counts as one break; in the reverse order, LF CR,
      // it counts as two.
      if (P < n && p[P] == u'\r') ++P;
      if (P < n && p[P] == u'\n') ++P;
    }
  } else {
    while (P < n) {
      qsizetype E = Value.indexOf(FLineBreak, P);
      if (E < 0) E = n;
      Add(Value.mid(P, E - P));
      P = E < n ? E + FLineBreak.size() : n;
    }
  }
}

void TStrings::SetUpdateState(bool) {}

Integer TStrings::CompareStrings(const String& S1, const String& S2) const { return AnsiCompareText(S1, S2); }

// Does not return. The first "%d" in the message is replaced by Data, and a message without one
// leaves Data unused.
void TStrings::Error(const String& Msg, NativeInt Data) const {
  String S = Msg;
  const qsizetype p = S.indexOf(QLatin1String("%d"));
  if (p >= 0) S.replace(p, 2, QString::number(qlonglong(Data)));
  throw EStringListError(S);
}

String TStrings::ExtractName(const String& S) const {
  const qsizetype P = S.indexOf(FNameValueSeparator);
  return P >= 0 ? S.left(P) : String();
}

// ---- TStringList -----------------------------------------------------------------------------------
TStringList::TStringList(TDuplicates Duplicates, bool Sorted, bool CaseSensitive)
    : FDuplicates(Duplicates), FSorted(Sorted), FCaseSensitive(CaseSensitive) {}

// The events are cut off first so no handler is called on a dying list. The items are moved out
// before their objects are deleted, so a destructor that looks at the list finds it empty.
TStringList::~TStringList() {
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObject) {
    std::vector<TStringItem> Old;
    Old.swap(FList);
    for (auto& It : Old) delete It.FObject;
  }
}

// The inherited Add goes through Insert, which a sorted list refuses, so adding has its own path
// here.
Integer TStringList::Add(const String& S) { return AddObject(S, nullptr); }

// An unsorted list appends and does not look at FDuplicates. In a sorted one Find sets Result even
// when it finds nothing, and that is the insert position.
Integer TStringList::AddObject(const String& S, TObject* AObject) {
  Integer Result;
  if (!FSorted) {
    Result = Count();
  } else if (Find(S, Result)) {
    switch (FDuplicates) {
      case dupIgnore:
        // The index of the existing line is returned and AObject is not stored.
        return Result;
      case dupError:
        // Error throws, so control does not run on into the next case.
        Error(SDuplicateString, 0);
      case dupAccept:
        break;
    }
  }
  InsertItem(Result, S, AObject);
  return Result;
}

void TStringList::Assign(TPersistent* Source) {
  if (Source == this) return;
  if (auto* Src = dynamic_cast<TStringList*>(Source)) {
    // Take the source's rules first, so that its lines arrive as they are (none dropped as duplicates).
    TStringsUpdate U(this);
    Clear();
    FCaseSensitive = Src->FCaseSensitive;
    FDuplicates = Src->FDuplicates;
    FSorted = Src->FSorted;
  }
  TStrings::Assign(Source);
}

void TStringList::Clear() {
  if (FList.empty()) return;
  Changing();
  // The list is already empty when the objects are deleted, so their destructors do not meet
  // half-removed items.
  std::vector<TStringItem> Old;
  Old.swap(FList);
  if (FOwnsObject)
    for (auto& It : Old) delete It.FObject;
  Changed();
}

void TStringList::Delete(Integer Index) {
  CheckIndex(Index);
  Changing();
  TObject* Obj = FList[Index].FObject;
  FList.erase(FList.begin() + Index);
  // The object goes after its line has left the list and before OnChange, so a handler does not
  // see a dangling pointer.
  if (FOwnsObject) delete Obj;
  Changed();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
  CheckIndex(Index1);
  CheckIndex(Index2);
  Changing();
  std::swap(FList[Index1], FList[Index2]);
  Changed();
}

// Binary search that relies on the lines being ordered by CompareStrings. Without a match, Index
// is where S belongs: b in a, c gives 1.
bool TStringList::Find(const String& S, Integer& Index) const {
  bool Result = false;
  Integer L = 0, H = Count() - 1;
  while (L <= H) {
    const Integer I = L + (H - L) / 2;
    const Integer C = CompareStrings(FList[I].FString, S);
    if (C < 0) {
      L = I + 1;
    } else {
      H = I - 1;
      if (C == 0) {
        Result = true;
        // Where duplicates are accepted, the search goes on to the left for the first equal line:
        // b in a, b, b, c meets index 1, then checks a and ends with 1. Otherwise one match is
        // enough, and setting L above H ends the loop.
        if (FDuplicates != dupAccept) L = I;
      }
    }
  }
  Index = L;
  return Result;
}

Integer TStringList::IndexOf(const String& S) const {
  if (FSorted) {
    Integer Result;
    return Find(S, Result) ? Result : -1;
  }
  // Only equality is asked: CompareStrings(...) == 0 without ordering the texts by the collation.
  for (size_t I = 0; I < FList.size(); ++I)
    if (FCaseSensitive ? FList[I].FString == S : AnsiSameText(FList[I].FString, S)) return Integer(I);
  return -1;
}

void TStringList::Insert(Integer Index, const String& S) { InsertObject(Index, S, nullptr); }

// A sorted list refuses an explicit position, since it could break the order Find depends on. An
// index equal to the count appends.
void TStringList::InsertObject(Integer Index, const String& S, TObject* AObject) {
  if (FSorted) Error(SSortedListError, 0);
  if (Index < 0 || Index > Count()) Error(SListIndexError, Index);
  InsertItem(Index, S, AObject);
}

// Rotating the range between the two positions shifts the lines in place, so objects are neither
// detached nor freed. The result is the same as in the inherited Move.
void TStringList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  CheckIndex(CurIndex);
  CheckIndex(NewIndex);
  if (FSorted) Error(SSortedListError, 0);
  Changing();
  auto b = FList.begin();
  if (CurIndex < NewIndex)
    std::rotate(b + CurIndex, b + CurIndex + 1, b + NewIndex + 1);
  else
    std::rotate(b + NewIndex, b + CurIndex, b + CurIndex + 1);
  Changed();
}

// A list with FSorted set is in order already. The guard calls Changed even if a comparison
// throws, so each OnChanging gets its OnChange.
void TStringList::Sort() {
  if (FSorted || Count() < 2) return;
  Changing();
  auto Cleanup = ScopeGuard([&] { Changed(); });
  SortItems();
}

// Compare receives positions, not texts, so it can look at the objects too. A sorted list is left
// alone, because another order would mislead Find.
void TStringList::CustomSort(const TStringListSortCompare& Compare) {
  if (FSorted || Count() < 2 || !Compare) return;
  Changing();
  auto Cleanup = ScopeGuard([&] { Changed(); });
  classes_detail::IndexSort(
      0, Count() - 1, [&](Integer i, Integer j) { return Compare(this, i, j); },
      [&](Integer i, Integer j) {
        // The comparison may have changed the list; never swap outside it.
        if (i < Count() && j < Count()) std::swap(FList[i], FList[j]);
      });
}

// Raises no events itself; the caller does. The raw pointer holds because the vector is not
// resized during the sort.
void TStringList::SortItems() {
  TStringItem* a = FList.data();
  classes_detail::IndexSort(
      0, Count() - 1, [&](Integer i, Integer j) { return CompareStrings(a[i].FString, a[j].FString); },
      [&](Integer i, Integer j) { std::swap(a[i], a[j]); });
}

void TStringList::SetSorted(bool Value) {
  if (FSorted == Value) return;
  // The sort must come before the flag is set, because Sort returns at once when FSorted is true.
  // Duplicates already in the list stay.
  if (Value) Sort();
  FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (FCaseSensitive == Value) return;
  FCaseSensitive = Value;
  if (FSorted) {
    // The old order may not suit the new comparison. The flag is dropped so that SetSorted does
    // not return early and sorts again.
    FSorted = false;
    SetSorted(true);
  }
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

String TStringList::Get(Integer Index) const {
  CheckIndex(Index);
  return FList[Index].FString;
}

TObject* TStringList::GetObject(Integer Index) const {
  CheckIndex(Index);
  return FList[Index].FObject;
}

// The text is replaced in place and the object stays with the line. A sorted list refuses, as the
// new text might belong elsewhere.
void TStringList::Put(Integer Index, const String& S) {
  if (FSorted) Error(SSortedListError, 0);
  CheckIndex(Index);
  Changing();
  FList[Index].FString = S;
  Changed();
}

// The previous object is not freed, even with FOwnsObject set, so the caller stays responsible for
// it.
void TStringList::PutObject(Integer Index, TObject* AObject) {
  CheckIndex(Index);
  Changing();
  FList[Index].FObject = AObject;
  Changed();
}

// Lines are never cut off: a capacity below the count is an error. A value that is not above the
// current capacity asks the vector to drop its spare room, which it may decline.
void TStringList::DoSetCapacity(Integer NewCapacity) {
  if (NewCapacity < Count() || NewCapacity > MaxListSize) Error(SListCapacityError, NewCapacity);
  if (NewCapacity > GetCapacity())
    FList.reserve(size_t(NewCapacity));
  else
    FList.shrink_to_fit();
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

Integer TStringList::CompareStrings(const String& S1, const String& S2) const {
  return FCaseSensitive ? AnsiCompareStr(S1, S2) : AnsiCompareText(S1, S2);
}

// Index is not checked here; it must lie between 0 and the count, which InsertObject tests and
// Find guarantees.
void TStringList::InsertItem(Integer Index, const String& S, TObject* AObject) {
  Changing();
  FList.insert(FList.begin() + Index, TStringItem{S, AObject});
  Changed();
}

void TStringList::CheckIndex(Integer Index) const {
  if (Index < 0 || Index >= Count()) Error(SListIndexError, Index);
}
