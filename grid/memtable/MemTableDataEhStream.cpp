// The storage in the component stream: the fields' published properties, the structure and records as
// children of the storage, the per-value codec of the "Data" property, and the file and stream frame.
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SqlTimSt.h"
#include "grid/memtable/MemTableDataEh.h"

namespace {

// The filer's own texts, so that a damaged storage stream reads like any other damaged stream.
const char* const SInvalidPropertyValue = "Invalid property value";
// The %1 is filled in through String::arg with the class name that was read from the stream.
const char* const SClassNotFound = "Class %1 not found";

// Runs during static initialization, before a stream is read. ReadHeader finds classes by name
// through GetClass, so a field class missing from this list ends a load with the "Class %1 not
// found" error.
const bool MemTableDataEhStreamRegistered = [] {
  RegisterClasses({TMemTableDataEh::StaticClass(), TMTDataStructEh::StaticClass(), TRecordsListEh::StaticClass(),
                   TMTStringDataFieldEh::StaticClass(), TMTNumericDataFieldEh::StaticClass(),
                   TMTDateTimeDataFieldEh::StaticClass(), TMTBlobDataFieldEh::StaticClass(),
                   TMTBooleanDataFieldEh::StaticClass(), TMTInterfaceDataFieldEh::StaticClass(),
                   TMTVariantDataFieldEh::StaticClass(), TMTRefObjectFieldEh::StaticClass(),
                   TMTSQLTimeStampDataFieldEh::StaticClass()});
  // The returned value only gives the constant something to be initialized with; the registration
  // is the effect that counts.
  return true;
}();

// The TFieldType of each kind, in the order of the kind's enumeration.
constexpr TFieldType StringKinds[] = {ftString, ftFixedChar, ftWideString, ftGuid, ftFixedWideChar, ftOraInterval};
// The position in each table is the value that goes to the stream, so inserting or reordering
// entries would change the meaning of streams already saved.
constexpr TFieldType NumericKinds[] = {ftSmallint, ftInteger, ftWord,     ftFloat,    ftCurrency, ftBCD,      ftAutoInc,
                                       ftLargeint, ftFMTBcd,  ftLongWord, ftShortint, ftByte,     ftExtended, ftSingle};
constexpr TFieldType DateTimeKinds[] = {ftDate, ftTime, ftDateTime};
constexpr TFieldType InterfaceKinds[] = {ftInterface, ftIDispatch};
constexpr TFieldType VariantKinds[] = {ftVariant, ftBytes, ftVarBytes};
constexpr TFieldType TimeStampKinds[] = {ftTimeStamp, ftOraTimeStamp, ftTimeStampOffset};

// Publishes the field's data type as an index into Kinds, so that ftGuid, at position 3 of
// StringKinds, is written as E(3). The accessors keep a reference to the table, so it must have
// static lifetime. The order of E must match the order of the table.
template <class E, size_t N>
void PublishKind(auto& P, const char* Name, const TFieldType (&Kinds)[N]) {
  P.Property(
       Name,
       [&Kinds](TMTDataFieldEh* F) {
         for (size_t I = 0; I < N; ++I)
           if (Kinds[I] == F->DataType()) return E(I);
         // A type that is not in the table is published as the first kind.
         return E(0);
       },
       [&Kinds](TMTDataFieldEh* F, E V) {
         // The cast to size_t turns a negative value into a huge one, so this single test rejects
         // both ends of the range.
         if (size_t(V) >= N) throw EReadError(SInvalidPropertyValue);
         // Goes through AssignDataType, which checks that the field class accepts the type and
         // refreshes the value type that later conversions use.
         F->AssignDataType(Kinds[size_t(V)]);
       })
      .NoDefault();
}

// The properties the typed fields share, each with the default it is compared against when written.
template <class C>
void PublishCommon(TPublisher<C>& P, const char* Name, TAlignment DefaultAlignment = taLeftJustify) {
  // The property is chosen by name so that each class can publish the shared ones in its own
  // order, mixed with its own properties. A default given here must equal what the field's
  // constructor sets, because a value equal to the default is left out and the reader then keeps
  // the constructor's value.
  const String N = QString::fromLatin1(Name);
  if (N == "Alignment")
    P.Property("Alignment", &TMTDataFieldEh::Alignment, &TMTDataFieldEh::SetAlignment).Default(DefaultAlignment);
  else if (N == "DefaultExpression")
    P.Property("DefaultExpression", &TMTDataFieldEh::DefaultExpression, &TMTDataFieldEh::SetDefaultExpression);
  else if (N == "DisplayLabel")
    P.Property("DisplayLabel", &TMTDataFieldEh::DisplayLabel, &TMTDataFieldEh::SetDisplayLabel);
  else if (N == "DisplayWidth")
    P.Property("DisplayWidth", &TMTDataFieldEh::StoredDisplayWidth, &TMTDataFieldEh::SetDisplayWidth)
        .NoDefault()
        .Stored([](C* F) { return F->StoredDisplayWidth() > 0; });
  else if (N == "EditMask")
    P.Property("EditMask", &TMTDataFieldEh::EditMask, &TMTDataFieldEh::SetEditMask);
  else if (N == "Required")
    P.Property("Required", &TMTDataFieldEh::Required, &TMTDataFieldEh::SetRequired).Default(false);
  else if (N == "Visible")
    P.Property("Visible", &TMTDataFieldEh::Visible, &TMTDataFieldEh::SetVisible).Default(true);
  else if (N == "DisplayFormat")
    P.Property("DisplayFormat", &TMTDataFieldEh::DisplayFormat, &TMTDataFieldEh::SetDisplayFormat);
  else
    throw Exception("Unknown storage field property " + N);
}

}  // namespace

PUBLISHED_BEGIN(TMTDataFieldEh)
PUBLISH_PROPERTY(FieldName, &TMTDataFieldEh::FieldName, &TMTDataFieldEh::SetFieldName);
// Published on the base class, so the field name and this flag belong to the stream form of each
// typed field.
PUBLISH_PROPERTY(Calculated, &TMTDataFieldEh::Calculated, &TMTDataFieldEh::SetCalculated).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TMTStringDataFieldEh)
PublishKind<TStringDataFieldTypesEh>(P, "StringDataType", StringKinds);
// The alignment default stays taLeftJustify here, which agrees with GetDefaultAlignment of the
// string field.
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth", "EditMask", "Required", "Visible"})
  PublishCommon(P, N);
P.Property("FixedChar", &TMTDataFieldEh::FixedChar, &TMTDataFieldEh::SetFixedChar).Default(false);
// 20 is also the size that the constructor gives a new string field, so a field read without a
// Size ends up with 20 again.
P.Property("Size", &TMTDataFieldEh::Size, &TMTDataFieldEh::SetSize).Default(20);
P.Property("Transliterate", &TMTDataFieldEh::Transliterate, &TMTDataFieldEh::SetTransliterate).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TMTNumericDataFieldEh)
PublishKind<TNumericDataFieldTypesEh>(P, "NumericDataType", NumericKinds);
// No default is declared here, unlike Calculated or Required, so false is not treated as a value
// to leave out.
P.Property("AutoIncrement", &TMTDataFieldEh::AutoIncrement, &TMTDataFieldEh::SetAutoIncrement).NoDefault();
// Numbers pass taRightJustify, the alignment their constructor sets. With the left default, a
// left-aligned number would be left out of the stream and read back right-aligned.
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth", "EditMask", "Required", "Visible",
                      "DisplayFormat"})
  PublishCommon(P, N, taRightJustify);
P.Property("EditFormat", &TMTDataFieldEh::EditFormat, &TMTDataFieldEh::SetEditFormat);
P.Property("currency", &TMTDataFieldEh::Currency, &TMTDataFieldEh::SetCurrency).NoDefault();
P.Property("MaxValue", &TMTDataFieldEh::MaxValue, &TMTDataFieldEh::SetMaxValue);
P.Property("MinValue", &TMTDataFieldEh::MinValue, &TMTDataFieldEh::SetMinValue);
P.Property("Precision", &TMTDataFieldEh::Precision, &TMTDataFieldEh::SetPrecision).NoDefault();
// For numbers the scale is kept in the Size member. SetSize raises an error for a type without a
// variable size, so Scale is stored just for ftBCD and ftFMTBcd. It has no default because
// assigning one of those types to a field of size 0 sets the scale to 4; a scale of 0 must
// therefore be written out. NumericDataType is published ahead of it, since the type decides
// whether a scale is allowed.
P.Property("Scale", &TMTDataFieldEh::Size, &TMTDataFieldEh::SetSize).NoDefault().Stored([](TMTNumericDataFieldEh* F) {
  return F->CanDinaSize();
});
PUBLISHED_END

PUBLISHED_BEGIN(TMTDateTimeDataFieldEh)
PublishKind<TDateTimeDataFieldTypesEh>(P, "DateTimeDataType", DateTimeKinds);
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth", "EditMask", "Required", "Visible",
                      "DisplayFormat"})
  PublishCommon(P, N);
PUBLISHED_END

PUBLISHED_BEGIN(TMTBlobDataFieldEh)
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth", "EditMask", "Required", "Visible"})
  PublishCommon(P, N);
// The blob kind is published as the plain TFieldType, without an index table. ftBlob is the type a
// new blob field starts with, so it can be left out.
P.Property(
     "BlobType", [](TMTBlobDataFieldEh* F) { return F->DataType(); },
     [](TMTBlobDataFieldEh* F, TFieldType T) { F->AssignDataType(T); })
    .Default(ftBlob);
P.Property("GraphicHeader", &TMTDataFieldEh::GraphicHeader, &TMTDataFieldEh::SetGraphicHeader).Default(true);
P.Property("Transliterate", &TMTDataFieldEh::Transliterate, &TMTDataFieldEh::SetTransliterate).NoDefault();
PUBLISHED_END

PUBLISHED_BEGIN(TMTBooleanDataFieldEh)
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth", "EditMask", "Required", "Visible"})
  PublishCommon(P, N);
P.Property("DisplayValues", &TMTDataFieldEh::DisplayValues, &TMTDataFieldEh::SetDisplayValues);
PUBLISHED_END

PUBLISHED_BEGIN(TMTInterfaceDataFieldEh)
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth"}) PublishCommon(P, N);
PublishKind<TInterfaceDataFieldTypesEh>(P, "InterfaceDataType", InterfaceKinds);
for (const char* N : {"Required", "Visible"}) PublishCommon(P, N);
PUBLISHED_END

PUBLISHED_BEGIN(TMTVariantDataFieldEh)
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth"}) PublishCommon(P, N);
PublishKind<TVariantDataFieldTypesEh>(P, "VariantDataType", VariantKinds);
PublishCommon(P, "Required");
// A size of 16 is left out because AssignDataType puts it back: a new variant field has size 0,
// and switching it to ftBytes or ftVarBytes fills in the default of 16. A plain ftVariant has no
// size, and reading one for it would raise an error.
P.Property("Size", &TMTDataFieldEh::Size, &TMTDataFieldEh::SetSize).NoDefault().Stored([](TMTVariantDataFieldEh* F) {
  return F->CanDinaSize() && F->Size() != 16;
});
PublishCommon(P, "Visible");
PUBLISHED_END

PUBLISHED_BEGIN(TMTRefObjectFieldEh)
for (const char* N : {"Alignment", "DisplayLabel", "DisplayWidth", "Required", "Visible"}) PublishCommon(P, N);
PUBLISHED_END

PUBLISHED_BEGIN(TMTSQLTimeStampDataFieldEh)
PublishKind<TSQLTimeStampDataFieldTypesEh>(P, "SQLTimeStampDataFieldType", TimeStampKinds);
for (const char* N : {"Alignment", "DefaultExpression", "DisplayLabel", "DisplayWidth", "EditMask", "Required", "Visible",
                      "DisplayFormat"})
  PublishCommon(P, N);
PUBLISHED_END

// ---- values ---------------------------------------------------------------------------------------------------
// Oracle blobs hold byte arrays too and travel the same way; through the Variant writer they could not be saved.
static bool IsBinaryKind(TFieldType T) {
  // These kinds go to the stream as one binary block, in both directions. WriteDataToWriter and
  // ReadDataFromReader ask this same function, so a kind added here changes both sides together,
  // but values already saved for that kind in the other form are then refused on reading.
  switch (T) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftParadoxOle: case ftDBaseOle:
    case ftTypedBinary: case ftOraBlob: case ftCursor: case ftADT: case ftArray: case ftReference: case ftDataSet:
      return true;
    default:
      return false;
  }
}

// Zero-padded fields keep each part at a fixed column, which ParseTimeStampText depends on.
// Milliseconds appear just when they are not zero: 45 gives "2024-03-05T07:08:09.045", and 0 gives
// "2024-03-05T07:08:09".
static String TimeStampText(Integer Y, Integer Mo, Integer D, Integer H, Integer Mi, Integer S, Integer Ms) {
  return Ms != 0 ? String::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d.%.3d", Y, Mo, D, H, Mi, S, Ms)
                 : String::asprintf("%.4d-%.2d-%.2dT%.2d:%.2d:%.2d", Y, Mo, D, H, Mi, S);
}

// Names the structure as the parent, which matches TMTDataStructEh::GetChildren handing out the
// fields as its children.
TComponent* TMTDataFieldEh::GetParentComponent() const { return FDataStruct; }

// Puts exactly one value on the stream per call, or raises. The records are plain sequences
// without field names, so a skipped value would shift the ones after it into the wrong fields.
// Value types the Variant writer is not used for, such as time stamps and FMTBcd, travel as text
// and are turned back in ReadDataFromReader.
void TMTDataFieldEh::WriteDataToWriter(const Variant& Value, TWriter* Writer) const {
  if (IsBinaryKind(DataType())) {
    // A Null blob keeps the Null tag, so that it reads back as Null and not as an empty array.
    if (VarIsNull(Value) || Value.IsEmpty()) {
      Writer->WriteValue(vaNil);
      return;
    }
    // A value that is not an array is written as Latin-1 bytes, one byte per character.
    Writer->WriteBinary(VarIsArray(Value) ? VarArrayToBytes(Value) : VarToStr(Value).toLatin1());
    return;
  }
  // Outside the binary kinds an unassigned value counts as an error of the caller; a field without
  // a value must hold Null.
  if (Value.IsEmpty()) throw Exception("\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty");
  if (VarIsNull(Value)) {
    Writer->WriteValue(vaNil);
  } else if (Value.VarType() == VarSQLTimeStamp()) {
    const TSQLTimeStamp T = VarToSQLTimeStamp(Value);
    Writer->WriteString(TimeStampText(T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second, Integer(T.Fractions)));
  } else if (Value.VarType() == VarSQLTimeStampOffset()) {
    const TSQLTimeStampOffset T = VarToSQLTimeStampOffset(Value);
    String Text = TimeStampText(T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second, Integer(T.Fractions));
    // Hour and minute both carry the sign of the offset, so -5 and -30 give -330 and the text
    // "-05:30". Taking the sign from the total also covers offsets below one hour: 0 and -30 give
    // "-00:30". An offset of zero adds no text.
    const Integer Minutes = T.TimeZoneHour * 60 + T.TimeZoneMinute;
    if (Minutes != 0)
      Text += String::asprintf("%s%.2d:%.2d", Minutes < 0 ? "-" : "+", std::abs(Integer(T.TimeZoneHour)),
                               std::abs(Integer(T.TimeZoneMinute)));
    Writer->WriteString(Text);
  } else if (Value.VarType() == VarFMTBcd()) {
    // SysStringToVariantEh reads this text back, so the two functions must agree on its form.
    Writer->WriteString(VarToSysStrEh(Value));
  } else {
    Writer->WriteVariant(Value);
  }
}

// "YYYY-MM-DDTHH:MM:SS[.mmm][+HH:MM]"; empty time parts count as 0, other bad digits raise the conversion error.
static TSQLTimeStampOffset ParseTimeStampText(const String& S) {
  // From counts from 1 while mid counts from 0. Beyond the end of the text mid returns an empty
  // string, so "2024-03-05" yields 0 for hour, minute and second, while a missing year, month or
  // day raises.
  auto Part = [&S](Integer From, Integer Len, bool EmptyIsZero) {
    const String P = S.mid(From - 1, Len);
    return P.isEmpty() && EmptyIsZero ? 0 : StrToInt(P);
  };
  TSQLTimeStampOffset T;
  T.Year = SmallInt(Part(1, 4, false));
  T.Month = Word(Part(6, 2, false));
  T.Day = Word(Part(9, 2, false));
  T.Hour = Word(Part(12, 2, true));
  T.Minute = Word(Part(15, 2, true));
  T.Second = Word(Part(18, 2, true));
  // The 1-based column of the offset's sign: 20 straight after the seconds, or 24 when a dot and
  // three digits stand in columns 20 to 23.
  Integer Zone = 20;
  if (S.size() >= 20 && S[19] == u'.') {
    T.Fractions = LongWord(Part(21, 3, false));
    Zone = 24;
  }
  // In "2024-03-05T07:08:09-05:30" the sign is at column 20, the hours at 21 and the minutes at
  // 24, which gives -5 and -30. Both parts take the sign, as WriteDataToWriter expects.
  if (S.size() >= Zone && (S[Zone - 1] == u'+' || S[Zone - 1] == u'-')) {
    const Integer Sign = S[Zone - 1] == u'-' ? -1 : 1;
    T.TimeZoneHour = SmallInt(Sign * Part(Zone + 1, 2, false));
    T.TimeZoneMinute = SmallInt(Sign * Part(Zone + 4, 2, false));
  }
  return T;
}

// The reverse of WriteDataToWriter: takes one value from the stream and converts it to the field's
// own variant type. Null and unassigned values both arrive as Null.
void TMTDataFieldEh::ReadDataFromReader(Variant& Value, TReader* Reader) const {
  if (IsBinaryKind(DataType())) {
    // NextValue only looks at the tag. In the Null case ReadValue must still consume it, or the
    // next field would meet the same tag again.
    const TValueType T = Reader->NextValue();
    if (T == vaNil || T == vaNull) {
      Reader->ReadValue();
      Value = Null();
      return;
    }
    if (T != vaBinary) {
      // The unexpected value is passed over whole before the error is raised.
      Reader->SkipValue();
      throw EReadError(SInvalidPropertyValue);
    }
    const QByteArray Bytes = Reader->ReadBinary();
    // The field's variant type decides the form in memory: a byte array, or a string with one
    // character per byte, matching the Latin-1 bytes of the writer.
    if (FVarDataType == (varArray | varByte))
      Value = VarArrayFromBytes(Bytes);
    else if (FVarDataType == varString)
      Value = Variant(String::fromLatin1(Bytes));
    return;
  }
  const Variant V = Reader->ReadVariant();
  if (V.IsEmpty() || VarIsNull(V)) {
    Value = Null();
    return;
  }
  // Converted from text explicitly, as the counterpart of VarToSysStrEh in the writer.
  if (FVarDataType == VarFMTBcd()) {
    Value = SysStringToVariantEh(VarToStr(V), VarFMTBcd());
  } else if ((FVarDataType == VarSQLTimeStamp() || FVarDataType == VarSQLTimeStampOffset()) && VarIsStr(V)) {
    const TSQLTimeStampOffset T = ParseTimeStampText(VarToStr(V));
    if (FVarDataType == VarSQLTimeStampOffset()) {
      Value = VarSQLTimeStampOffsetCreate(T);
    } else {
      // A time stamp type without an offset drops the one that was parsed.
      const TSQLTimeStamp P{T.Year, T.Month, T.Day, T.Hour, T.Minute, T.Second, T.Fractions};
      Value = VarSQLTimeStampCreate(P);
    }
  } else if (FVarDataType == varVariant) {
    // A variant field keeps the type found in the stream; the other fields convert, and a value
    // that cannot be converted raises here.
    Value = V;
  } else {
    Value = VarAsType(V, FVarDataType);
  }
}

// ---- records --------------------------------------------------------------------------------------------------
void TRecordsListEh::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineProperty(
      "Data", [this](TReader* R) { ReadData(R); }, [this](TWriter* W) { WriteData(W); }, Count() > 0);
}

// Writes a list of lists: one inner list per record, with the values in field order and no names
// or count. It can be read back only against a structure with the same fields in the same order.
void TRecordsListEh::WriteData(TWriter* Writer) {
  TMTDataStructEh* S = DataStruct();
  Writer->WriteListBegin();
  for (Integer I = 0; I < Count(); ++I) {
    Writer->WriteListBegin();
    for (Integer F = 0; F < S->Count(); ++F) S->DataFields(F)->WriteDataToWriter(Rec(I)->FData.at(size_t(F)), Writer);
    Writer->WriteListEnd();
  }
  Writer->WriteListEnd();
}

// Needs the structure to be complete before it is called, since the number and types of the values
// come from it.
void TRecordsListEh::ReadData(TReader* Reader) {
  TMTDataStructEh* S = DataStruct();
  Reader->ReadListBegin();
  Clear();
  while (!Reader->EndOfList()) {
    TMemoryRecordEh* R = NewRecord();
    // Until FetchRecord attaches the record, nobody else owns it. The guard deletes it when a
    // value fails to read, and leaves it alone once the list has taken it.
    auto Free = ScopeGuard([R] {
      if (!R->Attached()) delete R;
    });
    Reader->ReadListBegin();
    for (Integer F = 0; F < S->Count(); ++F) {
      // A record with fewer values than fields: the list ends early.
      if (Reader->EndOfList()) throw EReadError(SInvalidPropertyValue);
      Variant V = R->FData.Get(size_t(F));
      S->DataFields(F)->ReadDataFromReader(V, Reader);
      R->FData.Set(size_t(F), std::move(V));
    }
    // A record with more values than fields fails here, because the next item is a value and not
    // the end of the list.
    Reader->ReadListEnd();
    FetchRecord(R);
  }
  Reader->ReadListEnd();
}

// ---- structure and storage ------------------------------------------------------------------------------------
void TMTDataStructEh::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TMTDataFieldEh* F : FList) Proc(F);
}

// The structure must come before the records, because ReadData needs the fields to decode the
// values.
void TMemTableDataEh::GetChildren(const TGetChildProc& Proc, TComponent*) {
  if (StoreStructInStream) Proc(FDataStruct);
  if (StoreRecordsInStream) Proc(FRecordsList);
}

// The counter is written just when it has moved away from its initial value.
void TMemTableDataEh::DefineProperties(TFiler* Filer) {
  TComponent::DefineProperties(Filer);
  Filer->DefineProperty(
      "AutoIncCurValue", [this](TReader* R) { AutoIncrement()->SetCurValue(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(AutoIncrement()->CurValue()); },
      AutoIncrement()->CurValue() != AutoIncrement()->InitValue());
}

// The text form is made from the binary one, so both formats share a single writing path. The
// buffer must be rewound first, as writing leaves its position at the end.
void TMemTableDataEh::SaveToStream(TStream* Stream, TDfmStreamFormatEh Format) {
  if (Format == dfmBinaryEh) {
    Stream->WriteComponent(this);
    return;
  }
  TMemoryStream Bin;
  Bin.WriteComponent(this);
  Bin.SetPosition(0);
  ObjectBinaryToText(&Bin, Stream);
}

// A file holds structure and records together, whatever the two flags said before. The flags stay
// set after the call.
void TMemTableDataEh::SaveToFile(const String& FileName, TDfmStreamFormatEh Format) {
  StoreStructInStream = true;
  StoreRecordsInStream = true;
  TMemoryStream M;
  SaveToStream(&M, Format);
  // The file is replaced only by a complete stream.
  M.SaveToFile(FileName);
}

void TMemTableDataEh::LoadFromFile(const String& FileName) {
  // Other processes may read the file during the load but not write to it.
  TFileStream F(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&F);
}

namespace {

// Reads the prefix, class and name of a component; the class must be one of the storage's own.
String ReadHeader(TReader& R, TClass Base) {
  // Flags and child position are read just to move past them; the order of children in the stream
  // is what counts. The component name read below is dropped for the same reason.
  TFilerFlags Flags;
  Integer ChildPos = 0;
  R.ReadPrefix(Flags, ChildPos);
  const String ClassName = R.ReadStr();
  R.ReadStr();
  TClass C = GetClass(ClassName);
  // The name must be registered and its class must descend from Base, so a known class in the
  // wrong place is refused too.
  if (!C || !C->InheritsFrom(Base)) throw EReadError(String(SClassNotFound).arg(ClassName));
  return ClassName;
}

// Each list in the stream ends with a marker. ReadListEnd consumes it, so that the reader stands
// on the list of children that follows the properties.
void ReadProperties(TReader& R, TPersistent* Instance) {
  while (!R.EndOfList()) R.ReadProperty(Instance);
  R.ReadListEnd();
}

// Fields and the record list have no children of their own, but the stream still carries an empty
// child list that must be consumed.
void NoChildren(TReader& R) {
  if (!R.EndOfList()) throw EReadError(SInvalidPropertyValue);
  R.ReadListEnd();
}

// The storage's properties and children, after its header.
void ReadStorageBody(TReader& R, TMemTableDataEh& M) {
  // Expects the reader just behind the storage's header. Children are accepted in the order found,
  // and the records are decoded with the fields that exist at that point.
  ReadProperties(R, &M);
  while (!R.EndOfList()) {
    const String Child = ReadHeader(R, TComponent::StaticClass());
    if (Child == TMTDataStructEh::StaticClass()->ClassName()) {
      TMTDataStructEh* S = M.DataStruct();
      ReadProperties(R, S);
      // The fresh storage starts with a copy of the current fields. They go only when the stream
      // brings its own structure; a stream with records alone keeps them.
      S->Clear();
      while (!R.EndOfList()) {
        TMTDataFieldEh* F = S->CreateField(GetClass(ReadHeader(R, TMTDataFieldEh::StaticClass())));
        ReadProperties(R, F);
        NoChildren(R);
      }
      R.ReadListEnd();
    } else if (Child == TRecordsListEh::StaticClass()->ClassName()) {
      // The values arrive through the "Data" property, so reading the properties also reads the
      // records.
      ReadProperties(R, M.RecordsList());
      NoChildren(R);
    } else {
      throw EReadError(String(SClassNotFound).arg(Child));
    }
  }
  R.ReadListEnd();
}

// A stream of its own starts with a signature and the storage's header. ReadState goes straight to
// the body instead.
void ReadStorage(TReader& R, TMemTableDataEh& M) {
  R.ReadSignature();
  ReadHeader(R, TMemTableDataEh::StaticClass());
  ReadStorageBody(R, M);
}

}  // namespace

// Replaces the content of this storage with that of Fresh. The old records go first, so the
// structure's Assign has no values to convert, and the new records are created only once the new
// fields stand.
void TMemTableDataEh::TakeOver(TMemTableDataEh& Fresh) {
  DestroyTable();
  DataStruct()->Assign(Fresh.DataStruct());
  TRecordsListEh* RL = RecordsList();
  TRecordsListEh* From = Fresh.RecordsList();
  for (Integer I = 0; I < From->Count(); ++I) {
    TMemoryRecordEh* R = RL->NewRecord();
    R->Data() = From->Rec(I)->Data();
    RL->FetchRecord(R);
  }
  // Set after DestroyTable, which resets the counter.
  AutoIncrement()->SetCurValue(Fresh.AutoIncrement()->CurValue());
  SetTag(Fresh.Tag());
}

// An error while reading leaves this storage as it was, since only TakeOver touches it. Fresh
// starts with the current fields so that records without a structure can be decoded.
void TMemTableDataEh::ReadState(TReader* Reader) {
  // As a child in its table's stream: read whole into a fresh storage first, as a file is.
  TMemTableDataEh Fresh(nullptr);
  Fresh.SetKeepsFieldColumns(false);  // its records are taken over, each appended again
  Fresh.DataStruct()->Assign(DataStruct());
  ReadStorageBody(*Reader, Fresh);
  TakeOver(Fresh);
}

// Accepts binary and text streams. Text is first converted to binary in memory, and Src then
// points at that buffer instead of the caller's stream.
void TMemTableDataEh::LoadFromStream(TStream* Stream) {
  const TStreamOriginalFormat Form = TestStreamFormat(Stream);
  if (Form == sofUnknown) throw Exception("Invalid stream format.");
  TMemoryStream Bin;
  TStream* Src = Stream;
  if (Form == sofText || Form == sofUTF8Text) {
    ObjectTextToBinary(Stream, &Bin);
    Bin.SetPosition(0);
    Src = &Bin;
  }
  // Read into a fresh storage of the current structure (a stream may carry records only).
  TMemTableDataEh Fresh(nullptr);
  Fresh.SetKeepsFieldColumns(false);  // its records are taken over, each appended again
  Fresh.DataStruct()->Assign(DataStruct());
  {
    TReader R(Src);
    ReadStorage(R, Fresh);
  }
  // Taken over only now that the whole stream was read.
  TakeOver(Fresh);
}
