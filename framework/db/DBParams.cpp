// Query parameters: typed values with names, and the parser that finds ":name" markers in SQL text.
#include "framework/db/DB.h"
#include "framework/rtl/ScopeGuard.h"

// ---- TParam -----------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TParam, TCollectionItem)

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) { FData = Null(); }

TParam::TParam(TParams* AParams, TParamType AParamType) : TCollectionItem(AParams), FParamType(AParamType) {
  FData = Null();
}

// The cast is unchecked and relies on the rule that a param lives only in a TParams.
TParams* TParam::Collection() const { return static_cast<TParams*>(TCollectionItem::Collection()); }

// Names are not checked for duplicates here; where two params share one, FindParam returns the
// first.
void TParam::SetName(const String& Value) {
  FName = Value;
  Changed(false);
}

void TParam::SetDataType(TFieldType Value) {
  if (Value == FDataType) return;
  FDataType = Value;
  // A value that no longer fits the type goes rather than travelling with the wrong type.
  if (!FData.IsNull() && !FData.IsEmpty()) {
    // varEmpty and varVariant name no concrete type to convert to, so under those field types the
    // value stays as it is.
    const TVarType VT = FieldTypeVarMap[Value];
    if (VT != varEmpty && VT != varVariant) {
      try {
        FData = VarAsType(FData, VT);
      } catch (const Exception&) {
        FData = Null();
      }
    }
  }
  Changed(false);
}

// An empty variant unbinds the param and is stored as Null, while an explicit Null counts as a
// bound value. The data type is derived from the value only while it is still ftUnknown, so a type
// set earlier survives later values of another kind.
void TParam::SetValue(const Variant& V) {
  FData = V.IsEmpty() ? Null() : V;
  if (FDataType == ftUnknown && !V.IsNull() && !V.IsEmpty()) FDataType = VarTypeToDataType(V.VarType());
  FBound = !V.IsEmpty();
  Changed(false);
}

// Shared by the typed setters: unlike SetValue it replaces the data type each time, and unlike
// SetDataType it does not convert, so the caller must pass a variant that already suits Type.
void TParam::SetTyped(TFieldType Type, const Variant& V) {
  FDataType = Type;
  FData = V;
  FBound = true;
  Changed(false);
}

// Only the value goes: the data type and the bound flag stay as they were.
void TParam::Clear() {
  FData = Null();
  Changed(false);
}

// The typed getters test for null first and return the zero or blank value of their type, so a
// caller that must tell null from 0 has to ask IsNull.
String TParam::AsString() const { return IsNull() ? String() : VarToStr(FData); }
void TParam::SetAsString(const String& V) { SetTyped(ftString, Variant(V)); }
void TParam::SetAsWideString(const String& V) { SetTyped(ftWideString, Variant(V)); }
Integer TParam::AsInteger() const { return IsNull() ? 0 : FData.AsInteger(); }
void TParam::SetAsInteger(Integer V) { SetTyped(ftInteger, Variant(V)); }
void TParam::SetAsSmallInt(SmallInt V) { SetTyped(ftSmallint, Variant(short(V))); }
// Widened to int because the upper half of the Word range, such as 65535, does not fit a signed
// 16-bit value.
void TParam::SetAsWord(Word V) { SetTyped(ftWord, Variant(int(V))); }
Int64 TParam::AsLargeInt() const { return IsNull() ? 0 : FData.AsInt64(); }
void TParam::SetAsLargeInt(Int64 V) { SetTyped(ftLargeint, Variant((long long)V)); }
double TParam::AsFloat() const { return IsNull() ? 0.0 : FData.AsDouble(); }
void TParam::SetAsFloat(double V) { SetTyped(ftFloat, Variant(V)); }
Currency TParam::AsCurrency() const { return IsNull() ? Currency() : FData.AsCurrency(); }
void TParam::SetAsCurrency(Currency V) { SetTyped(ftCurrency, Variant(V)); }
void TParam::SetAsBCD(Currency V) { SetTyped(ftBCD, Variant(V)); }
TBcd TParam::AsFMTBCD() const { return IsNull() ? NullBcd : VarToBcd(FData); }
void TParam::SetAsFMTBCD(const TBcd& V) { SetTyped(ftFMTBcd, VarFMTBcdCreate(V)); }
bool TParam::AsBoolean() const { return !IsNull() && FData.AsBoolean(); }
void TParam::SetAsBoolean(bool V) { SetTyped(ftBoolean, Variant(V)); }
TDateTime TParam::AsDateTime() const { return IsNull() ? TDateTime(0) : VarToDateTime(FData); }
void TParam::SetAsDateTime(TDateTime V) { SetTyped(ftDateTime, Variant(V)); }
// Whole days are the date and the fraction is the time of day: 45000.75 is stored as 45000 here
// and as 0.75 by SetAsTime.
void TParam::SetAsDate(TDateTime V) { SetTyped(ftDate, Variant(TDateTime(double(Int64(V.Val))))); }
void TParam::SetAsTime(TDateTime V) { SetTyped(ftTime, Variant(TDateTime(V.Val - double(Int64(V.Val))))); }
TSQLTimeStamp TParam::AsSQLTimeStamp() const { return IsNull() ? TSQLTimeStamp() : VarToSQLTimeStamp(FData); }
void TParam::SetAsSQLTimeStamp(const TSQLTimeStamp& V) { SetTyped(ftTimeStamp, VarSQLTimeStampCreate(V)); }
void TParam::SetAsMemo(const String& V) { SetTyped(ftMemo, Variant(V)); }
void TParam::SetAsBlob(const TBytes& V) { SetTyped(ftBlob, VarArrayFromBytes(V)); }
TBytes TParam::AsBytes() const {
  if (IsNull()) return TBytes();
  // Binary values are held as variant arrays; any other value is given as the UTF-8 bytes of its
  // text.
  if (FData.IsArray()) return VarArrayToBytes(FData);
  return FData.AsString().toUtf8();
}
void TParam::SetAsBytes(const TBytes& V) { SetTyped(ftBytes, VarArrayFromBytes(V)); }

// From another param everything is copied, including the name and the bound flag, but the
// collection this param belongs to does not change. A field goes through AssignField, and other
// sources are left to the base class.
void TParam::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TParam*>(Source)) {
    FName = P->FName;
    FData = P->FData;
    FDataType = P->FDataType;
    FParamType = P->FParamType;
    FSize = P->FSize;
    FPrecision = P->FPrecision;
    FNumericScale = P->FNumericScale;
    FBound = P->FBound;
    Changed(false);
    return;
  }
  if (auto* F = dynamic_cast<TField*>(Source)) {
    AssignField(F);
    return;
  }
  TCollectionItem::Assign(Source);
}

void TParam::AssignField(TField* Field) {
  if (!Field) return;
  AssignFieldValue(Field, Field->Value());
  FName = Field->FieldName();
}

// Takes type, size and value from the field but leaves the param's name alone; AssignField adds
// the name. Value is passed separately, so a caller can bind something other than the field's
// current value.
void TParam::AssignFieldValue(TField* Field, const Variant& Value) {
  if (!Field) return;
  // Fixed-length text has no field type of its own on TStringField, only the FixedChar flag, so
  // the flag is turned into the fixed param type here.
  if (auto* S = dynamic_cast<TStringField*>(Field); S && S->FixedChar())
    FDataType = Field->DataType() == ftWideString ? ftFixedWideChar : ftFixedChar;
  else
    FDataType = Field->DataType();
  if (Value.IsNull() || Value.IsEmpty())
    FData = Null();
  else
    FData = Value;
  FSize = Field->Size();
  if (auto* B = dynamic_cast<TBCDField*>(Field)) {
    // For both decimal field classes Size is the number of decimals, so it also becomes the
    // numeric scale.
    FPrecision = B->Precision();
    FNumericScale = B->Size();
  } else if (auto* FB = dynamic_cast<TFMTBCDField*>(Field)) {
    FPrecision = FB->Precision();
    FNumericScale = FB->Size();
  }
  // Bound even when the value is null, in line with SetValue, where only an empty variant unbinds.
  FBound = true;
  Changed(false);
}

// Size in bytes of the value in its data type. Text includes a terminator: "abc" takes 3 + 1 = 4
// bytes as ftString and (3 + 1) * 2 = 8 as ftWideString, and a null string still takes 1 or 2.
// Binary types count their actual bytes, and types not listed give 0.
Integer TParam::GetDataSize() const {
  switch (FDataType) {
    case ftString:
    case ftFixedChar:
    case ftMemo:
      return Integer(AnsiString(AsString()).Length()) + 1;
    case ftWideString:
    case ftFixedWideChar:
    case ftWideMemo:
      return (Integer(AsString().size()) + 1) * 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean:
      return 2;
    case ftShortint:
    case ftByte:
      return 1;
    case ftInteger:
    case ftAutoInc:
    case ftLongWord:
    case ftDate:
    case ftTime:
      return 4;
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftDateTime:
      return 8;
    case ftSingle:
      return 4;
    case ftExtended:
      return Integer(sizeof(long double));
    case ftFMTBcd:
      return Integer(sizeof(TBcd));
    case ftTimeStamp:
      return Integer(sizeof(TSQLTimeStamp));
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftOraBlob:
      return Integer(AsBytes().size());
    default:
      return 0;
  }
}

void TParam::LoadFromStream(TStream* Stream, TFieldType BlobType) {
  QByteArray Data;
  char Buf[65536];
  for (;;) {
    // A read may return fewer bytes than asked for, so only zero or a negative count ends the
    // loop; N, not the buffer size, is what gets appended.
    const Integer N = Stream->Read(Buf, Integer(sizeof(Buf)));
    if (N <= 0) break;
    Data.append(Buf, N);
  }
  // Wide memo data is taken as raw 16-bit characters, hence the division by 2; other memo types go
  // through AnsiString, and the rest is kept as bytes.
  if (BlobType == ftWideMemo)
    SetTyped(BlobType, Variant(String(reinterpret_cast<const QChar*>(Data.constData()), Data.size() / 2)));
  else if (IsMemoFieldType(BlobType))
    SetTyped(BlobType, Variant(String(AnsiString::FromBytes(Data))));
  else
    SetTyped(BlobType, VarArrayFromBytes(Data));
}

void TParam::LoadFromFile(const String& FileName, TFieldType BlobType) {
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream, BlobType);
}

// Stricter than the lookups: names are compared with case here, whereas FindParam ignores it. The
// null test comes first, so a null argument gives false.
bool TParam::IsEqual(const TParam* Value) const {
  return Value && Value->FName == FName && Value->FDataType == FDataType && Value->FParamType == FParamType &&
         Value->FBound == FBound && Value->FSize == FSize && Value->FPrecision == FPrecision &&
         Value->FNumericScale == FNumericScale && VarSameValue(Value->FData, FData);
}

// ---- TParams ---------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TParams, TCollection)

TParams::TParams(TPersistent* Owner) : TCollection(TParam::StaticClass()), FOwner(Owner) {}

void TParams::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TParams*>(Source)) {
    BeginUpdate();
    {
      // The guard ends the update even if copying a param throws; otherwise the collection would
      // stay in its updating state.
      auto Cleanup = ScopeGuard([&] { EndUpdate(); });
      Clear();
      for (Integer I = 0; I < P->Count(); ++I) AddParameter()->Assign(P->Items(I));
    }
    return;
  }
  TCollection::Assign(Source);
}

// Matches by name without regard to case, and params without a match keep their values. A match
// copies the whole param, so type, kind and the spelling of the name change too. The inner loop
// does not stop at the first hit: a source param fills each param of that name, and the last of
// several equal source names wins.
void TParams::AssignValues(TParams* Value) {
  if (!Value) return;
  for (Integer I = 0; I < Value->Count(); ++I)
    for (Integer J = 0; J < Count(); ++J)
      if (Items(J)->Name().compare(Value->Items(I)->Name(), Qt::CaseInsensitive) == 0)
        Items(J)->Assign(Value->Items(I));
}

void TParams::AddParam(TParam* Value) {
  if (Value) Value->SetCollection(this);
}

void TParams::RemoveParam(TParam* Value) {
  // The owner check keeps a param of another collection from being detached by mistake.
  if (Value && Value->Collection() == this) Value->SetCollection(nullptr);
}

TParam* TParams::CreateParam(TFieldType FldType, const String& ParamName, TParamType ParamType) {
  TParam* P = AddParameter();
  P->SetName(ParamName);
  P->SetDataType(FldType);
  P->SetParamType(ParamType);
  return P;
}

void TParams::GetParamList(TList* List, const String& ParamNames) {
  // Pos is a 1-based position that ExtractFieldName moves past the name it returns, which is what
  // ends the loop. An unknown name raises in ParamByName, leaving the params found before it in
  // List.
  Integer Pos = 1;
  while (Pos <= ParamNames.size()) List->Add(ParamByName(ExtractFieldName(ParamNames, Pos)));
}

void TParams::GetParamList(std::vector<TParam*>& List, const String& ParamNames) {
  Integer Pos = 1;
  while (Pos <= ParamNames.size()) List.push_back(ParamByName(ExtractFieldName(ParamNames, Pos)));
}

bool TParams::IsEqual(TParams* Value) const {
  if (!Value || Value->Count() != Count()) return false;
  for (Integer I = 0; I < Count(); ++I)
    if (!Items(I)->IsEqual(Value->Items(I))) return false;
  return true;
}

TParam* TParams::FindParam(const String& Value) const {
  for (Integer I = 0; I < Count(); ++I)
    if (Items(I)->Name().compare(Value, Qt::CaseInsensitive) == 0) return Items(I);
  return nullptr;
}

TParam* TParams::ParamByName(const String& Value) const {
  TParam* P = FindParam(Value);
  // Raises, so callers can use the result without a null test. The owner may be any persistent
  // object; the cast gives null when it is not a component.
  if (!P) DatabaseErrorFmt(SParameterNotFound, {Value}, dynamic_cast<TComponent*>(FOwner));
  return P;
}

Variant TParams::ParamValues(const String& ParamName) const {
  std::vector<TParam*> List;
  // GetParamList is not const but changes only the list it fills, so the cast leaves this
  // collection untouched.
  const_cast<TParams*>(this)->GetParamList(List, ParamName);
  // One name gives the plain value; several give an array in the order of the names, and no names
  // give an empty array.
  if (List.size() == 1) return List[0]->Value();
  std::vector<Variant> Values;
  for (TParam* P : List) Values.push_back(P->Value());
  return VarArrayOf(Values);
}

void TParams::SetParamValues(const String& ParamName, const Variant& Value) {
  std::vector<TParam*> List;
  GetParamList(List, ParamName);
  if (List.size() == 1 && !Value.IsArray()) {
    List[0]->SetValue(Value);
    return;
  }
  if (!Value.IsArray()) {
    // A single value for several names is given to each of them.
    for (TParam* P : List) P->SetValue(Value);
    return;
  }
  // Elements are matched to names by position, counted from the array's own low bound. With bounds
  // 0 to 1 and three names, the third asks for index 2 and gets Null; surplus elements are
  // ignored.
  const Integer Lo = VarArrayLowBound(Value, 1), Hi = VarArrayHighBound(Value, 1);
  for (size_t I = 0; I < List.size(); ++I) {
    const Integer Index = Lo + Integer(I);
    List[I]->SetValue(Index <= Hi ? Value.GetElement(Index) : Null());
  }
}

namespace {
// Serves both as the alphabet of marker names and as the test for whether a quote prefix or a
// dollar sign is the tail of a longer word.
bool IsNameChar(QChar C) { return C.isLetterOrNumber() || C == u'_' || C == u'$'; }

// Walks SQL text, copying it to Out (when given) with markers replaced by "?", and collecting marker names.
void ScanSQL(const String& SQL, String* Out, QStringList& Names) {
  const qsizetype N = SQL.size();
  qsizetype I = 0;
  // Copies the half-open range From to To; without Out the scan only collects names.
  auto Copy = [&](qsizetype From, qsizetype To) {
    if (Out) Out->append(QStringView(SQL).mid(From, To - From));
  };
  while (I < N) {
    const QChar C = SQL[I];
    // Quoted strings and identifiers ('' and "" inside stand for one quote; E'...' knows backslashes).
    if (C == u'\'' || C == u'"' || C == u'`') {
      // The E counts as a prefix only when it stands alone: in "LIKE'a'" the character before it
      // is part of a word, so backslashes stay ordinary there.
      const bool Backslashes =
          C == u'\'' && I > 0 && (SQL[I - 1] == u'E' || SQL[I - 1] == u'e') && (I < 2 || !IsNameChar(SQL[I - 2]));
      qsizetype J = I + 1;
      while (J < N) {
        if (Backslashes && SQL[J] == u'\\') {
          // Skips the escaped character too, so that \' does not end the string. This can step
          // past the end of the text, which the clamp after the loop corrects.
          J += 2;
          continue;
        }
        if (SQL[J] == C) {
          if (J + 1 < N && SQL[J + 1] == C) {
            J += 2;
            continue;
          }
          ++J;
          break;
        }
        ++J;
      }
      // An unterminated quote runs to the end of the text, so a colon in it is not taken for a
      // marker.
      if (J > N) J = N;
      Copy(I, J);
      I = J;
      continue;
    }
    // Dollar-quoted strings: $tag$ ... $tag$.
    if (C == u'$' && (I == 0 || !IsNameChar(SQL[I - 1]))) {
      qsizetype J = I + 1;
      while (J < N && (SQL[J].isLetterOrNumber() || SQL[J] == u'_')) ++J;
      // A tag may be empty, as in $$, but may not start with a digit, so a positional argument
      // such as $1 is not read as an opening tag.
      if (J < N && SQL[J] == u'$' && !(J > I + 1 && SQL[I + 1].isDigit())) {
        const String Tag = SQL.mid(I, J - I + 1);
        const qsizetype End = SQL.indexOf(Tag, J + 1);
        // Without a closing tag the rest of the text counts as the string.
        const qsizetype Stop = End < 0 ? N : End + Tag.size();
        Copy(I, Stop);
        I = Stop;
        continue;
      }
    }
    // Comments.
    if (C == u'-' && I + 1 < N && SQL[I + 1] == u'-') {
      // The line break is left for the main loop to copy, so it still ends the comment in the
      // output.
      qsizetype J = SQL.indexOf(u'\n', I);
      if (J < 0) J = N;
      Copy(I, J);
      I = J;
      continue;
    }
    if (C == u'/' && I + 1 < N && SQL[I + 1] == u'*') {
      qsizetype J = SQL.indexOf(QStringLiteral("*/"), I + 2);
      J = J < 0 ? N : J + 2;
      Copy(I, J);
      I = J;
      continue;
    }
    if (C == u':') {
      // "::" is a type cast, never a marker.
      if (I + 1 < N && SQL[I + 1] == u':') {
        // Both colons are consumed together; otherwise the second one in "x::int" would start a
        // marker named "int".
        Copy(I, I + 2);
        I += 2;
        continue;
      }
      if (I + 1 < N && SQL[I + 1] == u'"') {
        const qsizetype End = SQL.indexOf(u'"', I + 2);
        // A quoted marker may contain characters such as spaces, and its name is stored without
        // the quotes. An empty or unclosed name falls through, and the colon is copied as plain
        // text.
        if (End > I + 2) {
          Names << SQL.mid(I + 2, End - I - 2);
          if (Out) Out->append(u'?');
          I = End + 1;
          continue;
        }
      }
      qsizetype J = I + 1;
      while (J < N && IsNameChar(SQL[J])) ++J;
      // A colon with no name character after it, as in ":=", is copied unchanged.
      if (J > I + 1) {
        Names << SQL.mid(I + 1, J - I - 1);
        if (Out) Out->append(u'?');
        I = J;
        continue;
      }
    }
    if (Out) Out->append(C);
    ++I;
  }
}
}  // namespace

// Gives one entry per marker in text order, repeats included, so the list lines up with the "?"
// places that ParseSQL writes.
QStringList TParams::MarkerNames(const String& SQL) {
  QStringList Names;
  ScanSQL(SQL, nullptr, Names);
  return Names;
}

String TParams::ParseSQL(const String& SQL, bool DoCreate) {
  String Result;
  Result.reserve(SQL.size());
  QStringList Names;
  ScanSQL(SQL, &Result, Names);
  // Rebuilding discards the existing params with their values and types. Without DoCreate the
  // collection is not touched.
  if (DoCreate) {
    BeginUpdate();
    auto Cleanup = ScopeGuard([&] { EndUpdate(); });
    Clear();
    // Repeated names share one param, ignoring case: "a = :Id or b = :ID" becomes "a = ? or b = ?"
    // with the single param Id.
    for (const String& Name : Names)
      if (!FindParam(Name)) CreateParam(ftUnknown, Name, ptInput);
  }
  return Result;
}

// ---- published properties ------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TParam)
PUBLISH_PROPERTY(DataType, &TParam::DataType, &TParam::SetDataType).Default(ftUnknown);
PUBLISH_PROPERTY(Name, &TParam::Name, &TParam::SetName);
PUBLISH_PROPERTY(NumericScale, &TParam::NumericScale, &TParam::SetNumericScale).Default(0);
PUBLISH_PROPERTY(ParamType, &TParam::ParamType, &TParam::SetParamType).Default(ptUnknown);
PUBLISH_PROPERTY(Precision, &TParam::Precision, &TParam::SetPrecision).Default(0);
PUBLISH_PROPERTY(Size, &TParam::Size, &TParam::SetSize).Default(0);
// Listed after DataType: SetValue derives a type only while none is set, so a type assigned first
// is kept.
PUBLISH_PROPERTY(Value, &TParam::Value, &TParam::SetValue);
PUBLISHED_END
