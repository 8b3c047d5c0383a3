// The field family: value conversions, display and edit texts, lookup values, the field lists and the
// shared helpers of the unit (errors, type tables, native value layouts).

#include <cmath>
#include <cstring>
#include <limits>

#include "framework/db/DB.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/ShortCopy.h"
#include "framework/rtl/Verification.h"

// ---- errors ---------------------------------------------------------------------------------------------
void DatabaseError(const String& Message, TComponent* Component) {
  // The component's name goes in front, as in "Customers: message"; a null or unnamed component
  // leaves the bare message. The function does not return, and callers rely on that by ending in
  // an error call without a result.
  if (Component && !Component->Name().isEmpty())
    throw EDatabaseError(Component->Name() + QStringLiteral(": ") + Message);
  throw EDatabaseError(Message);
}

void DatabaseErrorFmt(const String& Message, const TVarRecs& Args, TComponent* Component) {
  DatabaseError(Format(Message, Args), Component);
}

// Called by TBlobStream's destructor with the field when storing fails there. It is empty until an
// application installs a handler, so test it before calling.
std::function<void(TObject* Sender)> DBApplicationHandleException;
std::function<bool(TComponent* Control)> DBFocusControlProc;

// ---- type tables ------------------------------------------------------------------------------------------
const String FieldTypeNames[FieldTypeCount] = {
    "Unknown",    "String",          "SmallInt",      "Integer",     "Word",         "Boolean",
    "Float",      "Currency",        "BCD",           "Date",        "Time",         "DateTime",
    "Bytes",      "VarBytes",        "AutoInc",       "Blob",        "Memo",         "Graphic",
    "FmtMemo",    "ParadoxOle",      "dBaseOle",      "TypedBinary", "Cursor",       "FixedChar",
    "WideString", "Largeint",        "ADT",           "Array",       "Reference",    "DataSet",
    "OraBlob",    "OraClob",         "Variant",       "Interface",   "IDispatch",    "Guid",
    "TimeStamp",  "FMTBcd",          "FixedWideChar", "WideMemo",    "OraTimeStamp", "OraInterval",
    "LongWord",   "Shortint",        "Byte",          "Extended",    "Connection",   "Params",
    "Stream",     "TimeStampOffset", "Object",        "Single"};

// Groups the field types by the kind of value they hold. The switch has no default, so a compiler
// that warns about unhandled enumerators points at a type added later.
TFieldTypeFamily FieldTypeFamily(TFieldType FieldType) {
  switch (FieldType) {
    case ftUnknown:
    case ftVariant:
      return TFieldTypeFamily::Open;
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    // GUIDs and intervals count as text, which is how their fields hold them: TGuidField and
    // TStringField.
    case ftGuid:
    case ftOraInterval:
      return TFieldTypeFamily::Text;
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
      return TFieldTypeFamily::Memo;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte:
      return TFieldTypeFamily::Integer;
    case ftFloat:
    case ftCurrency:
    case ftExtended:
    case ftSingle:
      return TFieldTypeFamily::Float;
    case ftBCD:
    case ftFMTBcd:
      return TFieldTypeFamily::Decimal;
    case ftBoolean:
      return TFieldTypeFamily::Boolean;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
    case ftOraTimeStamp:
    case ftTimeStampOffset:
      return TFieldTypeFamily::DateTime;
    case ftBytes:
    case ftVarBytes:
      return TFieldTypeFamily::Bytes;
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream:
      return TFieldTypeFamily::Blob;
    case ftCursor:
    case ftADT:
    case ftArray:
    case ftReference:
    case ftDataSet:
    case ftInterface:
    case ftIDispatch:
    case ftConnection:
    case ftParams:
    case ftObject:
      return TFieldTypeFamily::Object;
  }
  // Reached for a value outside the enumeration; it is treated like an unknown type.
  return TFieldTypeFamily::Open;
}

// The Variant type that carries a value of the field type. The structured types have none and give
// varEmpty.
TVarType FieldTypeToVarType(TFieldType FieldType) {
  switch (FieldType) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftGuid:
    case ftMemo:
    case ftFmtMemo:
    case ftWideMemo:
    case ftOraClob:
    case ftOraInterval:
      return varUString;
    case ftSmallint:
      return varSmallint;
    case ftInteger:
    case ftAutoInc:
      return varInteger;
    case ftWord:
      return varWord;
    case ftLongWord:
      return varLongWord;
    case ftShortint:
      return varShortInt;
    case ftByte:
      return varByte;
    case ftLargeint:
      return varInt64;
    case ftBoolean:
      return varBoolean;
    // Extended shares the double: a Variant has no wider float, so digits beyond double precision
    // do not survive.
    case ftFloat:
    case ftCurrency:
    case ftExtended:
      return varDouble;
    case ftSingle:
      return varSingle;
    // ftBCD is carried as a Currency with four decimals. ftFMTBcd has a Variant type of its own,
    // further down.
    case ftBCD:
      return varCurrency;
    case ftDate:
    case ftTime:
    case ftDateTime:
      return varDate;
    case ftTimeStamp:
    case ftOraTimeStamp:
      return VarSQLTimeStamp();
    case ftTimeStampOffset:
      return VarSQLTimeStampOffset();
    case ftFMTBcd:
      return VarFMTBcd();
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream:
      // Binary values travel as an array of bytes; TBlobField and TBinaryField build theirs with
      // VarArrayFromBytes.
      return varArray | varByte;
    case ftVariant:
      return varVariant;
    case ftInterface:
      return varUnknown;
    case ftIDispatch:
      return varDispatch;
    default:
      return varEmpty;
  }
}

// Finds a field type for a Variant type. It is not an exact inverse of FieldTypeToVarType:
// ftCurrency goes to varDouble and comes back as ftFloat, and ftDate comes back as ftDateTime.
TFieldType VarTypeToDataType(TVarType VarType) {
  switch (VarType) {
    case varSmallint:
      return ftSmallint;
    case varInteger:
      return ftInteger;
    case varSingle:
      return ftSingle;
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftBCD;
    case varDate:
      return ftDateTime;
    case varOleStr:
    case varUString:
      return ftWideString;
    case varString:
      return ftString;
    case varBoolean:
      return ftBoolean;
    case varShortInt:
      return ftShortint;
    case varByte:
      return ftByte;
    case varWord:
      return ftWord;
    case varLongWord:
      return ftLongWord;
    // Both 64-bit types end in ftLargeint, whose field works with signed values.
    case varInt64:
    case varUInt64:
      return ftLargeint;
    case varVariant:
      return ftVariant;
    case varUnknown:
      return ftInterface;
    case varDispatch:
      return ftIDispatch;
    case varArray | varByte:
      return ftBlob;
    default:
      // The codes of the custom Variant types come from function calls and are not constants, so
      // they cannot be case labels.
      if (VarType == VarFMTBcd()) return ftFMTBcd;
      if (VarType == VarSQLTimeStamp()) return ftTimeStamp;
      if (VarType == VarSQLTimeStampOffset()) return ftTimeStampOffset;
      return ftUnknown;
  }
}

// The field class for a type when no data set chooses one; TFieldDef::FieldClass falls back on it.
TClass DefaultFieldClass(TFieldType FieldType) {
  switch (FieldType) {
    case ftString:
    case ftFixedChar:
    case ftOraInterval:
      return TStringField::StaticClass();
    case ftSmallint:
      return TSmallintField::StaticClass();
    case ftInteger:
      return TIntegerField::StaticClass();
    case ftWord:
      return TWordField::StaticClass();
    case ftBoolean:
      return TBooleanField::StaticClass();
    case ftFloat:
      return TFloatField::StaticClass();
    case ftCurrency:
      return TCurrencyField::StaticClass();
    case ftBCD:
      return TBCDField::StaticClass();
    case ftDate:
      return TDateField::StaticClass();
    case ftTime:
      return TTimeField::StaticClass();
    case ftDateTime:
      return TDateTimeField::StaticClass();
    case ftBytes:
      return TBytesField::StaticClass();
    case ftVarBytes:
      return TVarBytesField::StaticClass();
    case ftAutoInc:
      return TAutoIncField::StaticClass();
    // One class serves these types. It is constructed as ftBlob, and TFieldDef::CreateField then
    // gives it the definition's type.
    case ftBlob:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream:
      return TBlobField::StaticClass();
    case ftMemo:
    case ftOraClob:
      return TMemoField::StaticClass();
    case ftGraphic:
      return TGraphicField::StaticClass();
    case ftWideString:
    case ftFixedWideChar:
      return TWideStringField::StaticClass();
    case ftLargeint:
      return TLargeintField::StaticClass();
    case ftADT:
      return TADTField::StaticClass();
    case ftArray:
      return TArrayField::StaticClass();
    case ftReference:
      return TReferenceField::StaticClass();
    case ftDataSet:
      return TDataSetField::StaticClass();
    case ftVariant:
      return TVariantField::StaticClass();
    case ftInterface:
      return TInterfaceField::StaticClass();
    case ftIDispatch:
      return TIDispatchField::StaticClass();
    case ftGuid:
      return TGuidField::StaticClass();
    case ftTimeStamp:
    case ftOraTimeStamp:
      return TSQLTimeStampField::StaticClass();
    case ftFMTBcd:
      return TFMTBCDField::StaticClass();
    case ftWideMemo:
      return TWideMemoField::StaticClass();
    case ftLongWord:
      return TLongWordField::StaticClass();
    case ftShortint:
      return TShortintField::StaticClass();
    case ftByte:
      return TByteField::StaticClass();
    case ftExtended:
      return TExtendedField::StaticClass();
    case ftSingle:
      return TSingleField::StaticClass();
    default:
      // ftUnknown, ftCursor, ftTimeStampOffset, ftConnection, ftParams and ftObject have no class
      // here; TFieldDef::CreateField raises an error for them.
      return nullptr;
  }
}

String DataEventName(TDataEvent Event) {
  // Looked up by position, so the order must follow TDataEvent.
  static const char* const Names[] = {
      "deFieldChange",  "deRecordChange", "deDataSetChange",   "deDataSetScroll",  "deLayoutChange",
      "deUpdateRecord", "deUpdateState",  "deCheckBrowseMode", "dePropertyChange", "deFieldListChange",
      "deFocusControl", "deParentScroll", "deConnectChange",   "deReconcileError", "deDisabledStateChange"};
  const int I = int(Event);
  // A value outside the table is returned as its number.
  return I >= 0 && I < int(sizeof(Names) / sizeof(Names[0])) ? QString::fromLatin1(Names[I]) : IntToStr(I);
}

// Returns the next name of a semicolon list and moves Pos, which counts from 1, behind it. For
// "Name; City" the first call gives "Name" and sets Pos to 6, the second gives "City" and sets 11.
// That is past the length of 10, which ends the callers' loops.
String ExtractFieldName(const String& Fields, Integer& Pos) {
  Integer I = Pos;
  const Integer Len = Integer(Fields.size());
  if (I < 1) I = 1;
  while (I <= Len && Fields[I - 1] != u';') ++I;
  String Result = Trim(Fields.mid(qMax(Pos, 1) - 1, I - qMax(Pos, 1)));
  // Steps over the separator, so a list that ends in a semicolon does not yield an extra empty
  // name.
  if (I <= Len && Fields[I - 1] == u';') ++I;
  Pos = I;
  return Result;
}

// ---- key comparison ----------------------------------------------------------------------------------------
bool VarKeysEqual(const Variant& A, const Variant& B) {
  // An array, the key of several fields, equals another array with one dimension, the same bounds
  // and pairwise equal elements. An array and a single value are different.
  if (A.IsArray() || B.IsArray()) {
    if (!A.IsArray() || !B.IsArray()) return false;
    if (VarArrayDimCount(A) != 1 || VarArrayDimCount(B) != 1) return false;
    const Integer Lo = VarArrayLowBound(A, 1), Hi = VarArrayHighBound(A, 1);
    if (Lo != VarArrayLowBound(B, 1) || Hi != VarArrayHighBound(B, 1)) return false;
    for (Integer I = Lo; I <= Hi; ++I)
      if (!VarKeysEqual(A.GetElement(I), B.GetElement(I))) return false;
    return true;
  }
  // Values of types that cannot be compared count as different, so one odd key does not break off
  // a search through a lookup list.
  try {
    return VarCompareValue(A, B) == vrEqual;
  } catch (const Exception&) {
    return false;
  }
}

IMPLEMENT_CLASS(TLookupList, TObject)

void TLookupList::Add(const Variant& AKey, const Variant& AValue) { FList.emplace_back(AKey, AValue); }

// Searches from the front, so the first of several equal keys wins. A null key finds nothing, and
// an unknown key gives Null as well.
Variant TLookupList::ValueOfKey(const Variant& AKey) const {
  if (AKey.IsNull() || AKey.IsEmpty()) return Null();
  for (const auto& Item : FList)
    if (VarKeysEqual(Item.first, AKey)) return Item.second;
  return Null();
}

// ---- native layouts ----------------------------------------------------------------------------------------------
namespace {

// Null and unassigned both mean "no value" throughout the fields.
bool IsNullVar(const Variant& V) { return V.IsNull() || V.IsEmpty(); }

// Writes the raw bytes of Value in the machine's own byte order and makes the buffer exactly that
// long.
template <class T>
void PutPod(TValueBuffer& Buffer, const T& Value) {
  Buffer.resize(qsizetype(sizeof(T)));
  std::memcpy(Buffer.data(), &Value, sizeof(T));
}

// The counterpart of PutPod. A buffer that is too short raises an error naming the field; in a
// longer one the bytes behind the value are ignored.
template <class T>
T GetPod(const TValueBuffer& Buffer, TField* Field) {
  if (Buffer.size() < qsizetype(sizeof(T)))
    DatabaseErrorFmt(SFieldSizeMismatch, {Field->DisplayName(), Integer(sizeof(T)), Integer(Buffer.size())});
  T Value;
  // Copied rather than read through a cast pointer, since the buffer need not be aligned for T.
  std::memcpy(&Value, Buffer.constData(), sizeof(T));
  return Value;
}

// Turns a value into the bytes of a blob. An array gives its bytes unchanged, and text is encoded
// by type: "AB" becomes four bytes of UTF-16 for ftWideMemo and two for the Latin-1 case. No
// terminator is added.
QByteArray VarToBlobBytes(const Variant& V, TFieldType T) {
  if (V.IsArray()) return VarArrayToBytes(V);
  if (T == ftWideMemo) {
    const String S = V.AsString();
    return QByteArray(reinterpret_cast<const char*>(S.utf16()), S.size() * 2);
  }
  if (IsMemoFieldType(T)) return AnsiString(V.AsString()).Bytes();  // 8-bit memos
  // Text written to a binary field goes one character to one byte, so characters beyond Latin-1
  // cannot be represented.
  return V.AsString().toLatin1();
}

}  // namespace

// Lays a value out as the bytes of the field's type. The result is false with an emptied buffer
// for a null value and true for a stored one; a failure throws. NativeFormat makes a difference
// for ftBCD and the date and time types. FieldBufferToValue reads the same layouts back.
bool FieldValueToBuffer(TField* Field, const Variant& Value, TValueBuffer& Buffer, bool NativeFormat) {
  if (IsNullVar(Value)) {
    Buffer.clear();
    return false;
  }
  const TFieldType T = Field->DataType();
  try {
    switch (T) {
      case ftString:
      case ftFixedChar:
      case ftGuid: {
        const QByteArray Bytes = AnsiString(Value.AsString()).Bytes();
        // DataSize includes the closing zero byte: a TStringField of Size 20 gives 21 bytes, of
        // which at most 20 are text. Longer text is cut and shorter text is filled up with zeros.
        qsizetype Size = Field->DataSize();
        // Without a fixed size the buffer is made to fit the text and its terminator.
        if (Size <= 0) Size = Bytes.size() + 1;
        Buffer = QByteArray(Size, '\0');
        std::memcpy(Buffer.data(), Bytes.constData(), size_t(qMin(Bytes.size(), Size - 1)));
        return true;
      }
      case ftWideString:
      case ftFixedWideChar: {
        const String S = Value.AsString();
        qsizetype Size = Field->DataSize();
        // Size counts bytes here, and below 2 not even the terminator fits. A buffer of 42 bytes
        // holds 42 / 2 - 1 = 20 characters and the closing zero.
        if (Size < 2) Size = (S.size() + 1) * 2;
        Buffer = QByteArray(Size, '\0');
        std::memcpy(Buffer.data(), S.utf16(), size_t(qMin(S.size(), Size / 2 - 1)) * 2);
        return true;
      }
      // The integer cases narrow without a range test; TIntegerField::CheckRange makes that test
      // when a value is set through the field.
      case ftSmallint:
        PutPod(Buffer, std::int16_t(Value.AsInteger()));
        return true;
      case ftWord:
        PutPod(Buffer, std::uint16_t(Value.AsInteger()));
        return true;
      case ftShortint:
        PutPod(Buffer, std::int8_t(Value.AsInteger()));
        return true;
      case ftByte:
        PutPod(Buffer, std::uint8_t(Value.AsInteger()));
        return true;
      case ftInteger:
      case ftAutoInc:
        PutPod(Buffer, std::int32_t(Value.AsInteger()));
        return true;
      case ftLongWord:
        // Read as 64 bits, because values above 2147483647 do not fit a signed 32-bit integer.
        PutPod(Buffer, std::uint32_t(Value.AsInt64()));
        return true;
      case ftLargeint:
        PutPod(Buffer, std::int64_t(Value.AsInt64()));
        return true;
      // A boolean takes two bytes, written as 1 or 0. Reading accepts any value other than 0 as
      // true.
      case ftBoolean:
        PutPod(Buffer, std::uint16_t(Value.AsBoolean() ? 1 : 0));
        return true;
      case ftFloat:
      case ftCurrency:
        PutPod(Buffer, Value.AsDouble());
        return true;
      case ftSingle:
        PutPod(Buffer, float(Value.AsDouble()));
        return true;
      // The buffer is as long as the platform's long double, but the value carries no more than
      // double precision.
      case ftExtended:
        PutPod(Buffer, static_cast<long double>(Value.AsDouble()));
        return true;
      case ftBCD:
        // The native layout is a TBcd. The other one is the Currency's raw 64-bit number, scaled
        // by 10000, so 12.34 is stored as 123400.
        if (NativeFormat)
          PutPod(Buffer, CurrencyToBcd(Value.AsCurrency()));
        else
          PutPod(Buffer, Value.AsCurrency().Val);
        return true;
      case ftDate:
      case ftTime:
      case ftDateTime: {
        const TDateTime D = VarToDateTime(Value);
        // The plain layout is the TDateTime's double for all three types. The native ones differ:
        // a day number for ftDate, milliseconds since midnight for ftTime, both in 32 bits, and
        // total milliseconds as a double for ftDateTime.
        if (!NativeFormat) {
          PutPod(Buffer, D.Val);
        } else {
          const TTimeStamp TS = DateTimeToTimeStamp(D);
          if (T == ftDate)
            PutPod(Buffer, std::int32_t(TS.Date));
          else if (T == ftTime)
            PutPod(Buffer, std::int32_t(TS.Time));
          else
            PutPod(Buffer, double(TimeStampToMSecs(TS)));
        }
        return true;
      }
      case ftTimeStamp:
      case ftOraTimeStamp:
        PutPod(Buffer, VarToSQLTimeStamp(Value));
        return true;
      case ftTimeStampOffset:
        PutPod(Buffer, VarToSQLTimeStampOffset(Value));
        return true;
      case ftFMTBcd:
        PutPod(Buffer, VarToBcd(Value));
        return true;
      case ftBytes: {
        QByteArray Bytes = VarToBlobBytes(Value, T);
        // A fixed-length field is cut or filled with zeros to its size: three bytes in a field of
        // 16 are followed by 13 zeros. Without a size the bytes stay as they are.
        const qsizetype Size = Field->Size() > 0 ? Field->Size() : Bytes.size();
        Bytes.resize(Size, '\0');
        Buffer = Bytes;
        return true;
      }
      case ftVarBytes: {
        QByteArray Bytes = VarToBlobBytes(Value, T);
        if (Field->Size() > 0 && Bytes.size() > Field->Size()) Bytes.truncate(Field->Size());
        // The length goes into 16 bits, so 65535 bytes are the most this layout can describe.
        if (Bytes.size() > 0xFFFF) Bytes.truncate(0xFFFF);
        const std::uint16_t Len = std::uint16_t(Bytes.size());
        // Two bytes of length, then the data: three bytes of content make a buffer of five.
        Buffer = QByteArray(reinterpret_cast<const char*>(&Len), 2) + Bytes;
        return true;
      }
      case ftBlob:
      case ftMemo:
      case ftGraphic:
      case ftFmtMemo:
      case ftParadoxOle:
      case ftDBaseOle:
      case ftTypedBinary:
      case ftOraBlob:
      case ftOraClob:
      case ftWideMemo:
      case ftStream:
        // Blobs are stored bare, with neither a length nor a terminator; the buffer's own size
        // tells where they end.
        Buffer = VarToBlobBytes(Value, T);
        return true;
      default:
        break;
    }
  } catch (const EVariantError&) {
    // A value that does not convert becomes a database error naming the field. Exceptions of other
    // kinds pass through unchanged.
    DatabaseErrorFmt(SFieldValueError, {Field->DisplayName()});
  }
  // Types without a layout, such as ftVariant or ftADT, leave the switch and arrive here.
  DatabaseErrorFmt(SUnsupportedFieldType, {FieldTypeNames[T], Field->DisplayName()});
}

// Reads what FieldValueToBuffer wrote, and needs the same NativeFormat. It knows no null: an empty
// buffer gives an empty string for text and a size error for numbers, so the caller has to sort
// out nulls first.
Variant FieldBufferToValue(TField* Field, const TValueBuffer& Buffer, bool NativeFormat) {
  const TFieldType T = Field->DataType();
  switch (T) {
    case ftString:
    case ftFixedChar:
    case ftGuid: {
      // The text ends at the first zero byte, or with the buffer when there is none.
      const qsizetype End = Buffer.indexOf('\0');
      return Variant(String(AnsiString::FromBytes(End < 0 ? Buffer : Buffer.left(End))));
    }
    case ftWideString:
    case ftFixedWideChar: {
      const auto* P = reinterpret_cast<const char16_t*>(Buffer.constData());
      // Counts up to the first zero character and stops at the buffer's end, so the terminator may
      // be missing.
      qsizetype N = 0;
      while (N < Buffer.size() / 2 && P[N] != 0) ++N;
      return Variant(String(reinterpret_cast<const QChar*>(P), N));
    }
    case ftSmallint:
      return Variant(short(GetPod<std::int16_t>(Buffer, Field)));
    case ftWord:
      return Variant(int(GetPod<std::uint16_t>(Buffer, Field)));
    case ftShortint:
      return Variant(int(GetPod<std::int8_t>(Buffer, Field)));
    case ftByte:
      return Variant(int(GetPod<std::uint8_t>(Buffer, Field)));
    case ftInteger:
    case ftAutoInc:
      return Variant(int(GetPod<std::int32_t>(Buffer, Field)));
    // Returned as 64 bits, since the upper half of the unsigned range does not fit an int.
    case ftLongWord:
      return Variant((long long)(GetPod<std::uint32_t>(Buffer, Field)));
    case ftLargeint:
      return Variant((long long)(GetPod<std::int64_t>(Buffer, Field)));
    case ftBoolean:
      return Variant(GetPod<std::uint16_t>(Buffer, Field) != 0);
    case ftFloat:
    case ftCurrency:
      return Variant(GetPod<double>(Buffer, Field));
    case ftSingle:
      return Variant(double(GetPod<float>(Buffer, Field)));
    case ftExtended:
      return Variant(double(GetPod<long double>(Buffer, Field)));
    case ftBCD:
      // Must follow the same choice as the writer: a TBcd in native format, otherwise the raw
      // number scaled by 10000.
      if (NativeFormat) return Variant(BcdToCurrency(GetPod<TBcd>(Buffer, Field)));
      return Variant(Currency::FromRaw(GetPod<Int64>(Buffer, Field)));
    case ftDate:
    case ftTime:
    case ftDateTime: {
      if (!NativeFormat) return Variant(TDateTime(GetPod<double>(Buffer, Field)));
      TTimeStamp TS;
      if (T == ftDate) {
        TS.Date = GetPod<std::int32_t>(Buffer, Field);
        // A timestamp counts its days from 1, so 0 or less is no date.
        if (TS.Date <= 0) DatabaseErrorFmt(SFieldValueError, {Field->DisplayName()});
      } else if (T == ftTime) {
        // DateDelta is day zero of a TDateTime, so what remains is the pure time: 21600000
        // milliseconds come out as 0.25, six in the morning.
        TS.Date = DateDelta;
        TS.Time = GetPod<std::int32_t>(Buffer, Field);
      } else {
        // The double holds total milliseconds, which are split into day and time again.
        TS = MSecsToTimeStamp(Int64(GetPod<double>(Buffer, Field)));
      }
      try {
        return Variant(TimeStampToDateTime(TS));
      } catch (const EConvertError&) {
        // Numbers outside the calendar's range are reported as a bad value of this field instead
        // of a bare conversion error.
        DatabaseErrorFmt(SFieldValueError, {Field->DisplayName()});
      }
    }
    case ftTimeStamp:
    case ftOraTimeStamp:
      return VarSQLTimeStampCreate(GetPod<TSQLTimeStamp>(Buffer, Field));
    case ftTimeStampOffset:
      return VarSQLTimeStampOffsetCreate(GetPod<TSQLTimeStampOffset>(Buffer, Field));
    case ftFMTBcd:
      return VarFMTBcdCreate(GetPod<TBcd>(Buffer, Field));
    case ftBytes:
      return VarArrayFromBytes(Buffer);
    case ftVarBytes: {
      const std::uint16_t Len = GetPod<std::uint16_t>(Buffer, Field);
      // The length may not reach beyond the data: with a length of 10 in a buffer of five bytes,
      // the three bytes present are returned.
      return VarArrayFromBytes(Buffer.mid(2, qMin<qsizetype>(Len, Buffer.size() - 2)));
    }
    case ftWideMemo:
      // Two bytes make one character; an odd last byte is dropped by the division.
      return Variant(String(reinterpret_cast<const QChar*>(Buffer.constData()), Buffer.size() / 2));
    case ftMemo:
    case ftFmtMemo:
    case ftOraClob:
      return Variant(String(AnsiString::FromBytes(Buffer)));
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftStream:
      return VarArrayFromBytes(Buffer);
    default:
      DatabaseErrorFmt(SUnsupportedFieldType, {FieldTypeNames[T], Field->DisplayName()});
  }
}

// ---- TField ----------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TField, TComponent)

TField::TField(TComponent* AOwner) : TComponent(AOwner) { IgnoreInsertions(); }

TField::~TField() {
  // Takes back the request made in SetLookupDataSet, so that the lookup data set does not notify a
  // field that is gone.
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  // A field freed on its own leaves its data set's list here. TFields::Clear sets FDataSet to null
  // beforehand, which skips this step.
  if (FDataSet) FDataSet->RemoveField(this);
}

// A null source clears the field. Another field hands over its value, which SetAsVariant converts
// to this field's type, so the two may be of different classes.
void TField::Assign(TPersistent* Source) {
  if (!Source) {
    Clear();
    return;
  }
  if (auto* F = dynamic_cast<TField*>(Source)) {
    SetAsVariant(F->Value());
    return;
  }
  TComponent::Assign(Source);
}

void TField::AssignValue(const Variant& Value) { SetAsVariant(Value); }

// Writes Null; SetAsVariant and many setters given an empty string end here.
void TField::Clear() { SetFieldValue(Null()); }

void TField::FocusControl() {
  if (FDataSet && FDataSet->Active()) {
    TField* Field = this;
    // The event carries the address of a local pointer, which is valid during this call only. A
    // handler must not keep it.
    FDataSet->DataEvent(deFocusControl, NativeInt(&Field));
  }
}

bool TField::GetData(TValueBuffer& Buffer, bool NativeFormat) const {
  // While OnValidate runs, the buffer is made from the value under test and not from the record.
  if (FValidating) return FieldValueToBuffer(const_cast<TField*>(this), *FValidating, Buffer, NativeFormat);
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  return FDataSet->GetFieldData(const_cast<TField*>(this), Buffer, NativeFormat);
}

void TField::SetData(const TValueBuffer* Buffer, bool NativeFormat) {
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  FDataSet->SetFieldData(this, Buffer, NativeFormat);
}

// Without a set of characters everything is accepted. With one, characters from code 256 up are
// refused, since the table ends there.
bool TField::IsValidChar(QChar InputChar) const {
  if (FValidChars.empty()) return true;
  const ushort C = InputChar.unicode();
  return C < FValidChars.size() && FValidChars[C];
}

// Builds a table of 256 flags and ignores characters beyond it. FValidCharsAssigned marks the set
// as chosen from outside; the field constructors reset the mark after setting their class's
// default.
void TField::SetValidChars(const String& Chars) {
  FValidChars.assign(256, false);
  for (QChar C : Chars)
    if (C.unicode() < 256) FValidChars[C.unicode()] = true;
  FValidCharsAssigned = true;
}

// Has no effect in TField. TFieldDef::CreateField calls it and afterwards sets the type directly
// if it still differs.
void TField::SetFieldType(TFieldType Value) { (void)Value; }

// Lets OnValidate examine a value before it is stored. During the handler FValidating points at
// the candidate, so the ordinary getters read it instead of the record; a handler rejects the
// value by throwing.
void TField::Validate(const Variant& Value) {
  if (!OnValidate) return;
  // Kept because validations can nest when a handler sets another value of the same field.
  const Variant* Saved = FValidating;
  FValidating = &Value;
  // Restores the pointer also when the handler throws. Left behind, it would point at a value that
  // no longer exists.
  auto Cleanup = ScopeGuard([&] { FValidating = Saved; });
  OnValidate(this);
}

// The common way to read: the getters of the field classes come through here. It returns false for
// null and then leaves Null in Value, whether the data set reported no data or an unassigned
// Variant.
bool TField::GetFieldValue(Variant& Value) const {
  if (FValidating) {
    Value = *FValidating;
    return !IsNullVar(Value);
  }
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  if (!FDataSet->GetFieldData(const_cast<TField*>(this), Value) || IsNullVar(Value)) {
    Value = Null();
    return false;
  }
  return true;
}

// The common way to write. Conversion and range checks are up to the setters before this point;
// the data set takes the value from here.
void TField::SetFieldValue(const Variant& Value) {
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  FDataSet->SetFieldData(this, Value);
}

// Sorts out null first, so SetVarValue of the field classes is not given a null by this route.
void TField::SetAsVariant(const Variant& V) {
  if (IsNullVar(V))
    Clear();
  else
    SetVarValue(V);
}

// The data set keeps the versions of a record; the state passed along selects the original value.
// NewValue and CurValue work the same way with their own states.
Variant TField::OldValue() const {
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  return FDataSet->GetStateFieldValue(dsOldValue, const_cast<TField*>(this));
}

Variant TField::NewValue() const {
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  return FDataSet->GetStateFieldValue(dsNewValue, const_cast<TField*>(this));
}

void TField::SetNewValue(const Variant& V) {
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  FDataSet->SetStateFieldValue(dsNewValue, this, V);
}

Variant TField::CurValue() const {
  if (!FDataSet) DatabaseErrorFmt(SDataSetMissing, {DisplayName()});
  return FDataSet->GetStateFieldValue(dsCurValue, const_cast<TField*>(this));
}

// Reads the value to find out. A caller that needs the value as well saves a second read by using
// GetFieldValue for both.
bool TField::IsNull() const {
  Variant V;
  return !GetFieldValue(V);
}

// The text for editing, marked by false. An OnGetText handler replaces GetText completely, so the
// result is empty if the handler sets nothing.
String TField::Text() const {
  String Result;
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), Result, false);
  else
    GetText(Result, false);
  return Result;
}

void TField::SetText(const String& V) {
  // With an OnSetText handler the field stores nothing by itself: the handler has to assign the
  // value.
  if (OnSetText)
    OnSetText(this, V);
  else
    SetTextValue(V);
}

// The text for showing, marked by true; otherwise it works like Text.
String TField::DisplayText() const {
  String Result;
  if (OnGetText)
    OnGetText(const_cast<TField*>(this), Result, true);
  else
    GetText(Result, true);
  return Result;
}

void TField::GetText(String& Text, bool DisplayText) const {
  (void)DisplayText;
  Text = GetAsString();
}

void TField::SetTextValue(const String& Value) { SetAsString(Value); }

// Ends in an exception, which is why the accessors below need no return value.
void TField::AccessError(const String& TypeName) const {
  DatabaseErrorFmt(SFieldAccessError, {DisplayName(), TypeName});
}

// TField knows no conversions. A field class overrides the accessors it supports, and the others
// raise an access error that names the requested type.
Variant TField::GetAsVariant() const { AccessError(QStringLiteral("Variant")); }
void TField::SetVarValue(const Variant&) { AccessError(QStringLiteral("Variant")); }
// Reading as text does not fail: a class without a text of its own gives its description.
String TField::GetAsString() const { return GetClassDesc(); }
void TField::SetAsString(const String&) { AccessError(QStringLiteral("String")); }
Integer TField::GetAsInteger() const { AccessError(QStringLiteral("Integer")); }
void TField::SetAsInteger(Integer) { AccessError(QStringLiteral("Integer")); }
Int64 TField::GetAsLargeInt() const { AccessError(QStringLiteral("LargeInt")); }
void TField::SetAsLargeInt(Int64) { AccessError(QStringLiteral("LargeInt")); }
double TField::GetAsFloat() const { AccessError(QStringLiteral("Float")); }
void TField::SetAsFloat(double) { AccessError(QStringLiteral("Float")); }
Currency TField::GetAsCurrency() const { AccessError(QStringLiteral("Currency")); }
void TField::SetAsCurrency(Currency) { AccessError(QStringLiteral("Currency")); }
bool TField::GetAsBoolean() const { AccessError(QStringLiteral("Boolean")); }
void TField::SetAsBoolean(bool) { AccessError(QStringLiteral("Boolean")); }
TDateTime TField::GetAsDateTime() const { AccessError(QStringLiteral("DateTime")); }
void TField::SetAsDateTime(TDateTime) { AccessError(QStringLiteral("DateTime")); }
TBcd TField::GetAsBCD() const { AccessError(QStringLiteral("BCD")); }
void TField::SetAsBCD(const TBcd&) { AccessError(QStringLiteral("BCD")); }
TSQLTimeStamp TField::GetAsSQLTimeStamp() const { AccessError(QStringLiteral("SQLTimeStamp")); }
void TField::SetAsSQLTimeStamp(const TSQLTimeStamp&) { AccessError(QStringLiteral("SQLTimeStamp")); }
TBytes TField::GetAsBytes() const {
  Variant V;
  // Null gives an empty array, so it cannot be told from an empty value here; use IsNull for that.
  if (!GetFieldValue(V)) return TBytes();
  return VarToBlobBytes(V, FDataType);
}
void TField::SetAsBytes(const TBytes& Value) { SetFieldValue(VarArrayFromBytes(Value)); }

// 0 means no fixed size. FieldValueToBuffer then sizes a text buffer by the value.
Integer TField::GetDataSize() const { return 0; }

// Makes a placeholder from the class name: TMemoField loses the T and everything from "Field" on
// and gives "(Memo)" when null and "(MEMO)" when it holds data.
String TField::GetClassDesc() const {
  String Name = ClassName();
  if (Name.startsWith(u'T')) Name.remove(0, 1);
  const qsizetype P = Name.indexOf(QStringLiteral("Field"));
  // Tested against 0, so that a class called just TField keeps a name instead of giving "()".
  if (P > 0) Name.truncate(P);
  String Result = QStringLiteral("(") + Name + QStringLiteral(")");
  // Stays true when reading fails, since a mere description should not raise an error.
  bool Null = true;
  try {
    Null = FDataSet == nullptr || IsNull();
  } catch (const Exception&) {
  }
  return Null ? Result : Result.toUpper();
}

void TField::CheckInactive() {
  if (FDataSet) FDataSet->CheckInactive();
}

// Moves the field to another data set. The checks come before the first change, so a refused move
// leaves the field where it was. Both data sets have to be inactive.
void TField::SetDataSet(TDataSet* ADataSet) {
  if (ADataSet == FDataSet) return;
  if (FDataSet) FDataSet->CheckInactive();
  if (ADataSet) {
    ADataSet->CheckInactive();
    // Aggregate fields are exempt from the name check.
    if (FFieldKind != fkAggregate) ADataSet->Fields()->CheckFieldName(FFieldName);
    // A field must not look up values in the data set it belongs to; SetLookupDataSet refuses the
    // same pairing from the other side.
    if (ADataSet == FLookupDataSet) DatabaseError(SCircularDataLink, this);
  }
  if (FDataSet) FDataSet->RemoveField(this);
  if (ADataSet) ADataSet->AddField(this);
}

void TField::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  CheckInactive();
  // A change of case alone skips the check, because CheckFieldName ignores case and would find
  // this very field.
  if (FDataSet && FFieldKind != fkAggregate && Value.compare(FFieldName, Qt::CaseInsensitive) != 0)
    FDataSet->Fields()->CheckFieldName(Value);
  FFieldName = Value;
  // The list announces the new name to the data set and to its own OnChange.
  if (FDataSet) FDataSet->Fields()->Changed();
}

void TField::SetSize(Integer Value) {
  CheckInactive();
  if (Value < 0) DatabaseError(SInvalidFieldSize, this);
  FSize = Value;
}

// The position in the data set's list; -1 without a data set or when the list does not contain the
// field.
Integer TField::Index() const { return FDataSet ? FDataSet->Fields()->IndexOf(this) : -1; }

void TField::SetIndex(Integer Value) {
  if (FDataSet && FFieldKind != fkAggregate) FDataSet->Fields()->SetFieldIndex(this, Value);
}

void TField::SetFieldKind(TFieldKind Value) {
  if (Value == FFieldKind) return;
  CheckInactive();
  if (FDataSet && (Value == fkAggregate || FFieldKind == fkAggregate)) {
    // Turning into an aggregate or back means leaving the data set and joining it again. The kind
    // changes between the two calls, so that RemoveField sees the old kind and AddField the new
    // one; the local pointer keeps the data set at hand meanwhile.
    TDataSet* DS = FDataSet;
    DS->RemoveField(this);
    FFieldKind = Value;
    DS->AddField(this);
  } else {
    FFieldKind = Value;
  }
}

// Switching off undoes fkCalculated alone: a lookup field given false stays a lookup field.
// SetLookup works the same way for fkLookup.
void TField::SetCalculated(bool Value) {
  if (Value)
    SetFieldKind(fkCalculated);
  else if (FFieldKind == fkCalculated)
    SetFieldKind(fkData);
}

void TField::SetLookup(bool Value) {
  if (Value)
    SetFieldKind(fkLookup);
  else if (FFieldKind == fkLookup)
    SetFieldKind(fkData);
}

// Tells the data set that the field looks different. LayoutAffected selects the event for changed
// columns rather than the one for changed contents; an inactive data set hears nothing.
void TField::PropertyChanged(bool LayoutAffected) {
  if (FDataSet && FDataSet->Active()) FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  PropertyChanged(true);
}

void TField::SetDisplayLabel(const String& Value) {
  // A label equal to the field name is kept as empty, which also leaves it out of the stored
  // properties.
  const String New = Value == FFieldName ? String() : Value;
  if (New == FDisplayLabel) return;
  FDisplayLabel = New;
  PropertyChanged(true);
}

void TField::SetDisplayWidth(Integer Value) {
  if (Value == FDisplayWidth) return;
  FDisplayWidth = Value;
  PropertyChanged(true);
}

void TField::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  PropertyChanged(false);
}

void TField::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  PropertyChanged(true);
}

void TField::SetEditMask(const String& Value) {
  FEditMask = Value;
  PropertyChanged(false);
}

// A field needs a data set and a positive FFieldNo to be writable.
bool TField::CanModify() const {
  if (!FDataSet || FFieldNo <= 0) return false;
  // While a search key is entered, the index fields alone accept values; FReadOnly and the data
  // set's own permission do not count in that state.
  if (FDataSet->State() == dsSetKey) return FIsIndexField;
  return !FReadOnly && FDataSet->CanModify();
}

void TField::Change() {
  if (OnChange) OnChange(this);
}

// The data set acts as the field's parent when components are stored and loaded.
TComponent* TField::GetParentComponent() const { return FDataSet; }

void TField::SetParentComponent(TComponent* AParent) {
  // While loading, the field joins its data set once its name is read (ReadState).
  if (ComponentState().Contains(csLoading)) return;
  if (auto* DS = dynamic_cast<TDataSet*>(AParent)) SetDataSet(DS);
}

void TField::ReadState(TReader* Reader) {
  // The inherited call reads the properties first. FieldName is then known when SetDataSet checks
  // it against the other fields.
  TComponent::ReadState(Reader);
  if (auto* DS = dynamic_cast<TDataSet*>(Reader->Parent())) SetDataSet(DS);
}

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // A lookup data set that is being freed is forgotten here. SetLookupDataSet asked for this
  // notice.
  if (Operation == opRemove && AComponent == FLookupDataSet) FLookupDataSet = nullptr;
}

// ---- lookup fields ----------------------------------------------------------------------------------------------
void TField::SetLookupDataSet(TDataSet* Value) {
  if (Value == FLookupDataSet) return;
  CheckInactive();
  if (Value && Value == FDataSet) DatabaseError(SCircularDataLink, this);
  // Moves the free notification from the old data set to the new one, so that Notification can
  // clear the pointer in time.
  if (FLookupDataSet) FLookupDataSet->RemoveFreeNotification(this);
  FLookupDataSet = Value;
  if (FLookupDataSet) FLookupDataSet->FreeNotification(this);
}

// May name several fields separated by semicolons, in the same order as KeyFields, because the two
// keys are compared part by part.
void TField::SetLookupKeyFields(const String& Value) {
  CheckInactive();
  FLookupKeyFields = Value;
}

void TField::SetLookupResultField(const String& Value) {
  CheckInactive();
  FLookupResultField = Value;
}

void TField::SetKeyFields(const String& Value) {
  CheckInactive();
  FKeyFields = Value;
}

void TField::SetLookupCache(bool Value) {
  if (Value == FLookupCache) return;
  FLookupCache = Value;
  // Switching the cache off empties the list. Switching it on does not fill it: that is done by
  // Bind or RefreshLookupList, and until then the keys find nothing.
  if (!Value && FLookupList) FLookupList->Clear();
}

// Created on first use, so fields without a lookup cache do not carry a list.
TLookupList* TField::LookupList() {
  if (!FLookupList) FLookupList = std::make_unique<TLookupList>();
  return FLookupList.get();
}

namespace {
// Checks the lookup settings and raises an error for a gap. With All false the key fields alone
// are needed; with All true the lookup data set, its key and its result field are needed as well.
void ValidateLookupInfo(TField* Field, bool All) {
  if ((All &&
       (!Field->LookupDataSet() || Field->LookupKeyFields().isEmpty() || Field->LookupResultField().isEmpty())) ||
      Field->KeyFields().isEmpty())
    DatabaseErrorFmt(SLookupInfoError, {Field->DisplayName()});
  Field->DataSet()->CheckFieldNames(Field->KeyFields());
  if (All) {
    TDataSet* L = Field->LookupDataSet();
    if (L == Field->DataSet()) DatabaseError(SCircularDataLink, Field);
    // Opens the lookup data set and leaves it open: CalcLookupValue needs it active when there is
    // no cache, and RefreshLookupList closes it again by itself.
    L->Open();
    L->CheckFieldNames(Field->LookupKeyFields());
    // Called for its error alone when the result field does not exist.
    L->FieldByName(Field->LookupResultField());
  }
}
}  // namespace

void TField::RefreshLookupList() {
  // Without a lookup data set nothing can be loaded, but missing key fields are still reported.
  if (!FLookupDataSet) {
    ValidateLookupInfo(this, false);
    return;
  }
  // Has to be read before the validation, which opens the data set.
  const bool WasActive = FLookupDataSet->Active();
  ValidateLookupInfo(this, true);
  TDataSet* L = FLookupDataSet;
  LookupList()->Clear();
  const TBookmark Saved = L->GetBookmark();
  // Keeps attached controls from following the scan through the whole data set.
  L->DisableControls();
  {
    // Switches the controls on again even if a record fails to load.
    auto Cleanup = ScopeGuard([&] { L->EnableControls(); });
    L->First();
    while (!L->Eof()) {
      // Several key fields give an array of values, in the same form as the key that
      // CalcLookupValue searches for.
      FLookupList->Add(L->FieldValues(FLookupKeyFields), L->FieldValues(FLookupResultField));
      L->Next();
    }
    // Back to the old record while the controls are still off, so they do not show the scan's last
    // position.
    if (!Saved.isEmpty() && L->BookmarkValid(Saved)) L->GotoBookmark(Saved);
  }
  // The values are in the list now, so a data set opened just for this can be closed.
  if (!WasActive) L->Close();
}

// Prepares a lookup field: it fills the cache, or checks the settings and opens the lookup data
// set. Other kinds of field, and unbinding, need nothing.
void TField::Bind(bool Binding) {
  if (FFieldKind != fkLookup) return;
  if (Binding) {
    if (FLookupCache)
      RefreshLookupList();
    else
      ValidateLookupInfo(this, true);
  }
}

// Sets the field to the value found for the current record's key, from the cache if there is one
// and otherwise by a search in the open lookup data set. A closed or missing lookup data set gives
// Null.
void TField::CalcLookupValue() {
  const Variant Key = FDataSet->FieldValues(FKeyFields);
  bool NullKey = IsNullVar(Key);
  if (Key.IsArray()) {
    // One null part makes the whole key null: a key of 7 and Null is not searched for and the
    // result is Null.
    for (Integer I = VarArrayLowBound(Key, 1); I <= VarArrayHighBound(Key, 1); ++I)
      if (IsNullVar(Key.GetElement(I))) NullKey = true;
  }
  if (NullKey)
    SetAsVariant(Null());
  else if (FLookupCache)
    SetAsVariant(LookupList()->ValueOfKey(Key));
  else if (FLookupDataSet && FLookupDataSet->Active())
    SetAsVariant(FLookupDataSet->Lookup(FLookupKeyFields, Key, FLookupResultField));
  else
    SetAsVariant(Null());
}

// ---- TStringField ----------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TStringField, TField)

TStringField::TStringField(TComponent* AOwner) : TField(AOwner) {
  FDataType = ftString;
  // Must agree with the default published for Size, which decides whether the property is stored.
  FSize = 20;
}

// Switches between the padded and the plain type and keeps the width of the characters:
// ftWideString pairs with ftFixedWideChar and ftString with ftFixedChar. Switching off leaves
// other types alone, such as ftGuid.
void TStringField::SetFixedChar(bool Value) {
  FFixedChar = Value;
  FDataType = Value ? (FDataType == ftWideString ? ftFixedWideChar : ftFixedChar)
                    : (FDataType == ftFixedWideChar ? ftWideString
                       : FDataType == ftFixedChar   ? ftString
                                                    : FDataType);
}

String TStringField::GetAsString() const {
  // The stored cell gives the text without a Variant. When it cannot, the code below does the same
  // the general way and must give the same text.
  if (String S; CellAsString(S)) return S;
  Variant V;
  if (!GetFieldValue(V)) return String();
  String S = V.AsString();
  // Padded columns deliver trailing blanks; they are removed on reading, here and in GetAsVariant.
  if (FFixedChar) S = TrimRight(S);
  return S;
}

Variant TStringField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  if (FFixedChar) return Variant(TrimRight(V.AsString()));
  // A value that already is a Unicode string is handed on without a conversion.
  if (V.VarType() == varUString) return V;
  return Variant(V.AsString());
}

void TStringField::SetAsString(const String& Value) {
  // Text that is too long is cut without an error: with Size 3, "ABCD" is stored as "ABC". A Size
  // of 0 sets no limit.
  SetFieldValue(Variant(FSize > 0 && Value.size() > FSize ? Value.left(FSize) : Value));
}

void TStringField::SetVarValue(const Variant& Value) { SetAsString(Value.AsString()); }

// The numeric getters read null and empty text as 0. Text that is not a number makes the
// conversion function throw.
Integer TStringField::GetAsInteger() const {
  const String S = GetAsString();
  return S.isEmpty() ? 0 : StrToInt(S);
}
void TStringField::SetAsInteger(Integer Value) { SetAsString(IntToStr(Value)); }
Int64 TStringField::GetAsLargeInt() const {
  const String S = GetAsString();
  return S.isEmpty() ? 0 : StrToInt64(S);
}
void TStringField::SetAsLargeInt(Int64 Value) { SetAsString(IntToStr(Value)); }
double TStringField::GetAsFloat() const {
  const String S = GetAsString();
  return S.isEmpty() ? 0.0 : double(StrToFloat(S));
}
void TStringField::SetAsFloat(double Value) { SetAsString(FloatToStr(Value)); }
bool TStringField::GetAsBoolean() const {
  const String S = GetAsString();
  // The first letter decides: T or Y in either case is true, so "Yes" is true and "1" is false.
  // SetAsBoolean writes "T" or "F".
  return !S.isEmpty() && QStringLiteral("TtYy").contains(S[0]);
}
void TStringField::SetAsBoolean(bool Value) { SetAsString(Value ? QStringLiteral("T") : QStringLiteral("F")); }
TDateTime TStringField::GetAsDateTime() const {
  const String S = GetAsString();
  return S.isEmpty() ? TDateTime(0) : StrToDateTime(S);
}
void TStringField::SetAsDateTime(TDateTime Value) { SetAsString(DateTimeToStr(Value)); }
Currency TStringField::GetAsCurrency() const {
  const String S = GetAsString();
  return S.isEmpty() ? Currency() : StrToCurr(S);
}
void TStringField::SetAsCurrency(Currency Value) { SetAsString(CurrToStr(Value)); }

// One more than the text for the terminator that FieldValueToBuffer leaves room for.
Integer TStringField::GetDataSize() const { return FSize + 1; }

void TStringField::GetText(String& Text, bool DisplayText) const {
  (void)DisplayText;
  Text = GetAsString();
}

IMPLEMENT_CLASS(TWideStringField, TStringField)
TWideStringField::TWideStringField(TComponent* AOwner) : TStringField(AOwner) { FDataType = ftWideString; }

IMPLEMENT_CLASS(TGuidField, TStringField)
TGuidField::TGuidField(TComponent* AOwner) : TStringField(AOwner) {
  FDataType = ftGuid;
  // The length of a GUID's text: 32 digits, four hyphens and two braces.
  FSize = 38;
}

// Null and empty text give the default GUID; other text that is no GUID makes StringToGUID throw.
TGUID TGuidField::AsGuid() const {
  const String S = GetAsString();
  return S.isEmpty() ? TGUID() : StringToGUID(S);
}

// Calls the inherited setter directly, since this text needs no further parsing.
void TGuidField::SetAsGuid(const TGUID& Value) { TStringField::SetAsString(GUIDToString(Value)); }

// Reads the text as a GUID and writes it out again, so one spelling is stored however it was
// typed. Empty text clears the field.
void TGuidField::SetAsString(const String& Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  try {
    TStringField::SetAsString(GUIDToString(StringToGUID(Value)));
  } catch (const EConvertError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

// ---- texts of currency and dates, written directly ------------------------------------------------------------
// A list reads the text of every cell it shows: the common formats are written here without the general
// formatters' parsing and temporary strings. With the verification switch on, each text is compared with the
// general formatter's.
namespace {
// Digits of V, at least Width of them, at P; the characters written. Two digits at a time: every
// field of a list's row goes through here.
constexpr char DigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
int PutDigits(char16_t* P, UInt64 V, int Width) {
  // Written in place from the last digit back (a copy from a scratch buffer would read wide what was just
  // written narrow, which the processor cannot forward).
  int N = 1;
  // Counts the digits. It stops at 20, the most a 64-bit number can have, before T would overflow.
  for (UInt64 T = 10; V >= T; T *= 10)
    if (++N == 20) break;
  // Width is a minimum: 7 with Width 3 gives "007", while 123 with Width 2 still takes three
  // characters. The caller must have room for that.
  N = std::max(N, Width);
  char16_t* Q = P + N;
  // For 1234 the remainder 34 is written at the end, and the 12 that is left goes in front of it
  // as a pair below. One digit is written singly, and zeros fill what remains of the width.
  while (V >= 100) {
    const unsigned R = unsigned(V % 100);
    V /= 100;
    *--Q = char16_t(DigitPairs[2 * R + 1]);
    *--Q = char16_t(DigitPairs[2 * R]);
  }
  if (V >= 10) {
    *--Q = char16_t(DigitPairs[2 * V + 1]);
    *--Q = char16_t(DigitPairs[2 * V]);
  } else {
    *--Q = char16_t(u'0' + V);
  }
  while (Q > P) *--Q = u'0';
  return N;
}

// CurrToStr's text: sign, whole digits, and the decimals without trailing zeros after the decimal separator,
// written at Buf (room for 32 characters); its length.
int CurrencyChars(Currency C, char16_t* Buf) {
  int N = 0;
  const bool Neg = C.Val < 0;
  // Negated as an unsigned number, because the smallest Int64 has no positive counterpart.
  const UInt64 A = Neg ? UInt64(0) - UInt64(C.Val) : UInt64(C.Val);
  if (Neg) Buf[N++] = u'-';
  N += PutDigits(Buf + N, A / 10000, 1);
  // A raw -125000 gives 12 and the rest 5000, shortened to 5 with one digit: "-12.5". A raw 500 is
  // shortened to 5 with two digits, so the leading zero stays: "0.05". Without a rest no separator
  // is written.
  if (UInt64 F = A % 10000) {
    int Digits = 4;
    while (F % 10 == 0) {
      F /= 10;
      --Digits;
    }
    Buf[N++] = FormatSettings.DecimalSeparator.unicode();
    N += PutDigits(Buf + N, F, Digits);
  }
  return N;
}

String CurrencyText(Currency C) {
  // More than enough: a sign, 15 whole digits, the separator and four decimals are 21 characters.
  char16_t Buf[32];
  const int N = CurrencyChars(C, Buf);
  String Text(reinterpret_cast<const QChar*>(Buf), N);
  // The comparison reports a difference and still returns the text written here.
  if (Verifying()) {
    const String Plain = CurrToStr(C);
    if (Plain != Text) VerifyFailed("currency text", QStringLiteral("%1, the formatter's %2").arg(Text, Plain));
  }
  return Text;
}

// A date and time format made only of numbers (d, dd, m, mm, yy, yyyy, h, hh, n, nn, m or mm after an hour,
// s, ss, z, zzz), the separators "/" and ":" and other characters that are not letters or quotes, compiled to
// parts as FormatDateTime reads them.
struct TDateTextPart {
  char16_t Kind;  // Y M D H N S Z, or 0 for a character
  char16_t Arg;   // width, or the character
};

// Translates a format into parts, or returns false for one it does not cover, which sends the
// caller to the general formatter. "dd/mm/yyyy hh:mm" becomes day, separator, month, separator,
// year, blank, hour, separator and minute.
bool CompileDateFormat(const String& Fmt, std::vector<TDateTextPart>& Parts) {
  auto Upper = [](char16_t C) { return (C >= u'a' && C <= u'z') ? char16_t(C - 32) : C; };
  Parts.clear();
  char16_t Last = u' ';
  for (qsizetype I = 0; I < Fmt.size();) {
    const char16_t Ch = Fmt.at(I).unicode();
    char16_t T = Upper(Ch);
    const bool Letter = T >= u'A' && T <= u'Z';
    if (!Letter) {
      // A quote begins literal text, which is left to the general formatter.
      if (Ch == u'\'' || Ch == u'"') return false;
      // A slash and a colon stand for the separators of the current settings; a separator that is
      // not set writes nothing.
      if (Ch == u'/') {
        if (!FormatSettings.DateSeparator.isNull()) Parts.push_back({0, FormatSettings.DateSeparator.unicode()});
      } else if (Ch == u':') {
        if (!FormatSettings.TimeSeparator.isNull()) Parts.push_back({0, FormatSettings.TimeSeparator.unicode()});
      } else {
        Parts.push_back({0, Ch});
      }
      ++I;
      continue;
    }
    // An m after an hour means minutes. Last changes at letters alone, so the colon in "hh:mm"
    // does not come between them.
    if (T == u'M' && Last == u'H') T = u'N';
    Last = T;
    // The run is measured against the letter as written and not against T, which may just have
    // turned from M into N. Case makes no difference.
    qsizetype Count = 1;
    while (I + Count < Fmt.size() && Upper(Fmt.at(I + Count).unicode()) == Upper(Ch)) ++Count;
    I += Count;
    switch (T) {
      case u'Y':
        // One or two letters give a two-digit year, three or more give four digits.
        Parts.push_back({u'Y', char16_t(Count <= 2 ? 2 : 4)});
        break;
      case u'M':
      case u'D':
        // Three or more letters ask for names of days and months or whole formats.
        if (Count > 2) return false;  // names, and the formats that stand for others
        Parts.push_back({T, char16_t(Count)});
        break;
      case u'H':
      case u'N':
      case u'S':
        Parts.push_back({T, char16_t(Count >= 2 ? 2 : 1)});
        break;
      case u'Z':
        Parts.push_back({T, char16_t(Count >= 3 ? 3 : 1)});
        break;
      default:
        return false;  // am/pm, C, T and what else a letter may mean
    }
  }
  // At most 23 parts of up to four characters keep a text within SimpleDateRoom. Longer formats go
  // to the general formatter.
  return Parts.size() < 24;
}

// The compiled parts of a format, kept for the formats last used (on this thread) with the separators they
// were compiled with; nullptr for a format that is not that simple.
const std::vector<TDateTextPart>* DateFormatParts(const String& Fmt) {
  // The separators belong to the key because they are built into the parts. Simple records a
  // refusal too, so a format that is not covered is not compiled again at every call.
  struct TEntry {
    String Fmt;
    QChar DateSep, TimeSep;
    bool Simple = false;
    std::vector<TDateTextPart> Parts;
  };
  // One cache for each thread, so no lock is needed.
  thread_local TEntry Cache[4];
  thread_local unsigned Next = 0;
  for (const TEntry& E : Cache)
    if (!E.Fmt.isNull() && E.Fmt == Fmt && E.DateSep == FormatSettings.DateSeparator &&
        E.TimeSep == FormatSettings.TimeSeparator)
      return E.Simple ? &E.Parts : nullptr;
  // The entries are replaced in turn, without regard to how often they are used.
  TEntry& E = Cache[Next++ % 4];
  // A null string marks an unused entry, so a null format is stored as an empty one.
  E.Fmt = Fmt.isNull() ? QStringLiteral("") : Fmt;
  E.DateSep = FormatSettings.DateSeparator;
  E.TimeSep = FormatSettings.TimeSeparator;
  E.Simple = CompileDateFormat(Fmt, E.Parts);
  return E.Simple ? &E.Parts : nullptr;
}

struct TDateParts {
  // The zeros count: SimpleDateChars decodes no time for a whole day and relies on them.
  Word Y = 0, M = 0, D = 0, H = 0, N = 0, S = 0, Z = 0;
};

// Writes the parts one after the other at P and returns the length. No terminator is written.
int PutDateParts(char16_t* P, const std::vector<TDateTextPart>& Parts, const TDateParts& V) {
  int N = 0;
  for (const TDateTextPart& Part : Parts) {
    switch (Part.Kind) {
      case 0:
        P[N++] = Part.Arg;
        break;
      case u'Y':
        // The short year is the remainder by 100 with two digits: 2005 gives "05".
        N += Part.Arg == 2 ? PutDigits(P + N, V.Y % 100, 2) : PutDigits(P + N, V.Y, 4);
        break;
      case u'M':
        N += PutDigits(P + N, V.M, Part.Arg);
        break;
      case u'D':
        N += PutDigits(P + N, V.D, Part.Arg);
        break;
      case u'H':
        N += PutDigits(P + N, V.H, Part.Arg);
        break;
      case u'N':
        N += PutDigits(P + N, V.N, Part.Arg);
        break;
      case u'S':
        N += PutDigits(P + N, V.S, Part.Arg);
        break;
      case u'Z':
        N += PutDigits(P + N, V.Z, Part.Arg);
        break;
    }
  }
  return N;
}

// FormatDateTime's text of D in Fmt (an empty format: the date, and the time when it is not midnight) written
// into Buf (room for SimpleDateRoom characters): its length, or -1 when the format is not a simple one.
constexpr int SimpleDateRoom = 24 * 4 * 2 + 1;
int SimpleDateChars(const String& Fmt, TDateTime D, char16_t* Buf) {
  // An empty format means the short date format here, with the time added further down.
  const std::vector<TDateTextPart>* First = DateFormatParts(Fmt.isEmpty() ? FormatSettings.ShortDateFormat : Fmt);
  if (!First) return -1;
  TDateParts V;
  DecodeDate(D, V.Y, V.M, V.D);
  // A whole day (a date column's every value) is midnight: no time to take apart.
  if (D.Val != std::trunc(D.Val)) DecodeTime(D, V.H, V.N, V.S, V.Z);
  const std::vector<TDateTextPart>* Time = nullptr;
  // The time follows only when it is not midnight, and only for an empty format; an explicit
  // format says itself whether it shows one.
  if (Fmt.isEmpty() && (V.H || V.N || V.S || V.Z)) {
    Time = DateFormatParts(FormatSettings.LongTimeFormat);
    // If the time format is not a simple one, the whole text is left to the general formatter
    // rather than half of it.
    if (!Time) return -1;
  }
  int N = PutDateParts(Buf, *First, V);
  if (Time) {
    Buf[N++] = u' ';
    N += PutDateParts(Buf + N, *Time, V);
  }
  return N;
}

// SimpleDateChars' text as a string, or false when the format is not a simple one.
bool SimpleDateText(const String& Fmt, TDateTime D, String& Text) {
  char16_t Buf[SimpleDateRoom];
  const int N = SimpleDateChars(Fmt, D, Buf);
  // Text is untouched in this case, and the caller asks DateTimeToString instead.
  if (N < 0) return false;
  Text = String(reinterpret_cast<const QChar*>(Buf), N);
  if (Verifying()) {
    // Formats the value a second time with the general formatter; a difference is reported with
    // the full number of the date.
    String Plain;
    DateTimeToString(Plain, Fmt, D);
    if (Plain != Text)
      VerifyFailed("date and time text", QStringLiteral("%1 in \"%2\": %3, the formatter's %4")
                                             .arg(D.Val, 0, 'g', 17)
                                             .arg(Fmt, Text, Plain));
  }
  return true;
}
}  // namespace

// ---- texts of stored cells -------------------------------------------------------------------------------------
namespace {
// Set while the verification reads a field's text the plain way, through its Variant.
thread_local bool PlainTextOnly = false;

// The text of the plain path, for the verification of a text made from a cell.
void VerifyCellText(const TField* Field, QStringView Fast, const std::function<String()>& Plain) {
  // Makes CellAsString decline, so that Plain takes the way through the Variant. Without it the
  // getter would use the cell again and the comparison would call itself.
  PlainTextOnly = true;
  auto Reset = ScopeGuard([] { PlainTextOnly = false; });
  const String P = Plain();
  // Null and empty are kept apart: a null string stands for a null field, an empty one for an
  // empty value.
  if (P != Fast || P.isNull() != Fast.isNull())
    VerifyFailed("field text from the stored cell", QStringLiteral("%1 (%2): \"%3\", the Variant's \"%4\"")
                                                        .arg(Field->FieldName(), Field->ClassName(), Fast.toString(), P));
}

QStringView Chars(const char16_t* P, qsizetype N) { return QStringView(P, N); }
}  // namespace

bool TField::CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const {
  (void)Cell;
  (void)Buffer;
  (void)Text;
  // The default offers no text, so CellAsString declines and the getter reads the Variant. Classes
  // that can write a cell's text directly override this.
  return false;
}

// Tries to make the field's text from the stored cell. False means that the caller has to read the
// value the general way; it does not mean null, which is a success with a null string.
bool TField::CellAsString(String& Text) const {
  // During a validation the cell still holds the record's value and not the one under test, so the
  // general way must be taken.
  if (PlainTextOnly || FValidating || !FDataSet) return false;
  TFieldCell Cell;
  // The data set may have no cell to offer for this field.
  if (!FDataSet->GetFieldCell(const_cast<TField*>(this), Cell)) return false;
  TFieldText Buffer;
  QStringView View;
  if (!CellText(Cell, Buffer, View)) return false;
  // A null view means a null field. A view that covers the whole string kept in the buffer lets
  // that string be moved out; other views are copied, since they point at memory that this call
  // does not own.
  if (View.isNull())
    Text = String();
  else if (!Buffer.Kept.isNull() && View.data() == Buffer.Kept.constData() && View.size() == Buffer.Kept.size())
    Text = std::move(Buffer.Kept);
  else
    Text = StringOfShortChars(View.utf16(), View.size());
  if (Verifying()) VerifyCellText(this, Text, [this] { return GetAsString(); });
  return true;
}

bool TStringField::CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const {
  (void)Buffer;
  // Null is answered here with a null view, which CellAsString turns into a null string. The other
  // classes do the same.
  if (Cell.Kind == TFieldCell::fcNull) {
    Text = QStringView();
    return true;
  }
  // A padded field needs its trailing blanks removed, which GetAsString does on the general way.
  if (Cell.Kind != TFieldCell::fcText || FFixedChar) return false;
  // Points at the cell's own text without a copy, so the view lasts no longer than that text.
  Text = Cell.Text;
  return true;
}

bool TIntegerField::CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const {
  if (Cell.Kind == TFieldCell::fcNull) {
    Text = QStringView();
    return true;
  }
  // A cell of another kind is left to the getter's conversion through the Variant.
  if (Cell.Kind != TFieldCell::fcInt) return false;
  int N = 0;
  // The unsigned negation also covers the smallest Int64. For -45 the sign is written first and
  // then the digits of 45.
  const UInt64 A = Cell.Int < 0 ? UInt64(0) - UInt64(Cell.Int) : UInt64(Cell.Int);
  if (Cell.Int < 0) Buffer.Chars[N++] = u'-';
  N += PutDigits(Buffer.Chars + N, A, 1);
  Text = Chars(Buffer.Chars, N);
  return true;
}

bool TBCDField::CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const {
  if (Cell.Kind == TFieldCell::fcNull) {
    Text = QStringView();
    return true;
  }
  if (Cell.Kind != TFieldCell::fcCurrency) return false;
  // CurrencyChars is specified to need room for 32 characters; a smaller buffer stops the build.
  static_assert(sizeof(Buffer.Chars) / sizeof(char16_t) >= 32);
  // The cell holds the Currency's raw number with its four decimals, so it is taken over without a
  // conversion.
  Text = Chars(Buffer.Chars, CurrencyChars(Currency::FromRaw(Cell.Int), Buffer.Chars));
  return true;
}

bool TFMTBCDField::CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const {
  if (Cell.Kind == TFieldCell::fcNull) {
    Text = QStringView();
    return true;
  }
  if (Cell.Kind != TFieldCell::fcDecimal) return false;
  // The cell holds the digits as an integer and the number of decimals beside it. The text is
  // written into the buffer and its length returned.
  Text = Chars(Buffer.Chars, ScaledDecimalText(Cell.Int, Cell.Scale, FormatSettings.DecimalSeparator, Buffer.Chars));
  return true;
}

bool TBooleanField::CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const {
  (void)Buffer;
  if (Cell.Kind == TFieldCell::fcNull) {
    Text = QStringView();
    return true;
  }
  if (Cell.Kind != TFieldCell::fcBool) return false;
  // Points at the field's own display text, which lives as long as the setting is not changed.
  Text = FTextValues[Cell.Int ? 1 : 0];
  return true;
}

bool TDateTimeField::CellText(const TFieldCell& Cell, TFieldText& Buffer, QStringView& Text) const {
  if (Cell.Kind == TFieldCell::fcNull) {
    Text = QStringView();
    return true;
  }
  if (Cell.Kind != TFieldCell::fcDate) return false;
  // GetText's format for AsString.
  static const String None;
  // The field's DisplayFormat is left out on purpose, since GetText uses it for display texts
  // alone. An empty format gives the date, and the time unless it is midnight.
  const String& F = FDataType == ftDate   ? FormatSettings.ShortDateFormat
                    : FDataType == ftTime ? FormatSettings.LongTimeFormat
                                          : None;
  static_assert(sizeof(Buffer.Chars) / sizeof(char16_t) >= SimpleDateRoom);
  const int N = SimpleDateChars(F, TDateTime(Cell.Dbl), Buffer.Chars);
  // A format that is not a simple one sends the getter to the general formatter.
  if (N < 0) return false;
  Text = Chars(Buffer.Chars, N);
  return true;
}

// ---- TNumericField ----------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TNumericField, TField)

TNumericField::TNumericField(TComponent* AOwner) : TField(AOwner) { FAlignment = taRightJustify; }

void TNumericField::SetDisplayFormat(const String& Value) {
  // An unchanged format returns at once and spares the data set an event.
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

void TNumericField::SetEditFormat(const String& Value) {
  if (Value == FEditFormat) return;
  FEditFormat = Value;
  PropertyChanged(false);
}

namespace {
String NumericFormat(const TNumericField* F, bool DisplayText) {
  // Editing uses EditFormat and falls back on DisplayFormat when that is empty; display uses
  // DisplayFormat alone. An empty result means the class's plain text.
  return DisplayText || F->EditFormat().isEmpty() ? F->DisplayFormat() : F->EditFormat();
}

// Rounds a float to an integer with the platform's banker's rounding; false when it does not fit Int64.
bool RoundToInt64(double Value, Int64& Result) {
  // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
  const double R = std::nearbyint(Value);
  // The bounds are plus and minus 2 to the power of 63. The lower one fits an Int64, the upper one
  // does not, hence the two different comparisons. Infinities and NaN are refused as well.
  if (!std::isfinite(R) || R < -9.2233720368547758e18 || R >= 9.2233720368547758e18) return false;
  Result = Int64(R);
  return true;
}
}  // namespace

// ---- TIntegerField ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TIntegerField, TNumericField)

TIntegerField::TIntegerField(TComponent* AOwner)
    : TIntegerField(AOwner, ftInteger, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {}

// The shared constructor: the derived classes pass their type and its limits, which CheckRange
// uses.
TIntegerField::TIntegerField(TComponent* AOwner, TFieldType AType, Int64 MinRange, Int64 MaxRange)
    : TNumericField(AOwner), FMinRange(MinRange), FMaxRange(MaxRange) {
  FDataType = AType;
  SetValidChars(QStringLiteral("+-0123456789"));
  // The characters set above are the class's default and not a choice from outside, so the mark is
  // taken back.
  FValidCharsAssigned = false;
}

void TIntegerField::SetMinValue(Int64 Value) { FMinValue = Value; }
void TIntegerField::SetMaxValue(Int64 Value) { FMaxValue = Value; }

// Both limits at 0 mean that none were set, and the type's range applies. Otherwise the set limits
// take its place: with MaxValue 100 and MinValue left at 0, negative numbers are refused too.
void TIntegerField::CheckRange(Int64 Value) const {
  if (FMinValue != 0 || FMaxValue != 0) {
    if (Value < FMinValue || Value > FMaxValue)
      DatabaseErrorFmt(SIntFieldRangeError,
                       {(long long)Value, DisplayName(), (long long)FMinValue, (long long)FMaxValue});
  } else if (Value < FMinRange || Value > FMaxRange) {
    DatabaseErrorFmt(SIntFieldRangeError,
                     {(long long)Value, DisplayName(), (long long)FMinRange, (long long)FMaxRange});
  }
}

// Null reads as 0, as in the other numeric getters; IsNull tells the difference.
Int64 TIntegerField::GetAsLargeInt() const {
  Variant V;
  if (!GetFieldValue(V)) return 0;
  return V.AsInt64();
}

Integer TIntegerField::GetAsInteger() const { return Integer(GetAsLargeInt()); }

Variant TIntegerField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  const Int64 I = V.AsInt64();
  // The Variant gets the type that belongs to the field, whatever integer type the data set
  // delivered.
  switch (FDataType) {
    case ftSmallint:
      return Variant(short(I));
    case ftShortint:
      return Variant((signed char)I);
    case ftByte:
      return Variant((unsigned char)I);
    case ftWord:
      return Variant((unsigned short)I);
    case ftLongWord:
      return Variant(unsigned(I));
    case ftLargeint:
      return Variant((long long)I);
    default:
      return Variant(int(I));
  }
}

void TIntegerField::SetAsLargeInt(Int64 Value) {
  // Checked before anything is stored, so a refused value leaves the record alone.
  CheckRange(Value);
  // An int holds the smaller types completely. Unsigned 32-bit and 64-bit values need the wider
  // Variant.
  if (FDataType == ftLargeint || FDataType == ftLongWord)
    SetFieldValue(Variant((long long)Value));
  else
    SetFieldValue(Variant(int(Value)));
}

void TIntegerField::SetAsInteger(Integer Value) { SetAsLargeInt(Value); }

// Chooses the conversion by what the Variant holds: text is parsed, a float is rounded, the rest
// is read as an integer.
void TIntegerField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  if (VarIsFloat(Value)) {
    SetAsFloat(Value.AsDouble());
    return;
  }
  try {
    SetAsLargeInt(Value.AsInt64());
  } catch (const EVariantError&) {
    // Catches failed conversions; a range error from SetAsLargeInt keeps its own message.
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

String TIntegerField::GetAsString() const {
  // The stored cell is the short way; the lines below give the same text from the Variant.
  if (String S; CellAsString(S)) return S;
  Variant V;
  if (!GetFieldValue(V)) return String();
  return IntToStr(V.AsInt64());
}

void TIntegerField::SetAsString(const String& Value) {
  // Empty text means null and not 0.
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  Int64 I = 0;
  if (!TryStrToInt64(Value, I)) DatabaseErrorFmt(SInvalidIntegerValue, {Value, DisplayName()});
  SetAsLargeInt(I);
}

double TIntegerField::GetAsFloat() const { return double(GetAsLargeInt()); }

void TIntegerField::SetAsFloat(double Value) {
  Int64 I = 0;
  // Refuses what does not even fit 64 bits. The field's own range is tested after rounding, so
  // 32767.4 still fits a ftSmallint field.
  if (!RoundToInt64(Value, I))
    DatabaseErrorFmt(SFieldRangeError, {Value, DisplayName(), double(FMinRange), double(FMaxRange)});
  SetAsLargeInt(I);
}

Currency TIntegerField::GetAsCurrency() const { return Currency(GetAsLargeInt()); }
// Goes through the float setter for its rounding: 2.50 is stored as 2.
void TIntegerField::SetAsCurrency(Currency Value) { SetAsFloat(Value.ToDouble()); }
bool TIntegerField::GetAsBoolean() const { return GetAsLargeInt() != 0; }
void TIntegerField::SetAsBoolean(bool Value) { SetAsLargeInt(Value ? 1 : 0); }
TBcd TIntegerField::GetAsBCD() const { return Int64ToBcd(GetAsLargeInt()); }
void TIntegerField::SetAsBCD(const TBcd& Value) { SetAsLargeInt(BcdToInt64(Value)); }

// Has to match the bytes that FieldValueToBuffer writes for the same types.
Integer TIntegerField::GetDataSize() const {
  switch (FDataType) {
    case ftSmallint:
    case ftWord:
      return 2;
    case ftShortint:
    case ftByte:
      return 1;
    case ftLargeint:
      return 8;
    default:
      return 4;
  }
}

// Room for sign and digits: "-32768" takes 6, "-128" takes 4, "255" takes 3 and "-2147483648"
// takes 11. For ftLargeint the width is smaller than the longest possible number.
Integer TIntegerField::GetDefaultWidth() const {
  switch (FDataType) {
    case ftSmallint:
    case ftWord:
      return 6;
    case ftShortint:
      return 4;
    case ftByte:
      return 3;
    case ftLargeint:
      return 15;
    case ftLongWord:
      return 10;
    default:
      return 11;
  }
}

void TIntegerField::GetText(String& Text, bool DisplayText) const {
  Variant V;
  if (!GetFieldValue(V)) {
    Text = String();
    return;
  }
  const String Fmt = NumericFormat(this, DisplayText);
  // Without a format the digits are written directly; with one the number is formatted as a float.
  Text = Fmt.isEmpty() ? IntToStr(V.AsInt64()) : FormatFloat(Fmt, Extended(V.AsInt64()));
}

IMPLEMENT_CLASS(TSmallintField, TIntegerField)
TSmallintField::TSmallintField(TComponent* AOwner) : TIntegerField(AOwner, ftSmallint, -32768, 32767) {}
IMPLEMENT_CLASS(TShortintField, TIntegerField)
TShortintField::TShortintField(TComponent* AOwner) : TIntegerField(AOwner, ftShortint, -128, 127) {}
IMPLEMENT_CLASS(TByteField, TIntegerField)
TByteField::TByteField(TComponent* AOwner) : TIntegerField(AOwner, ftByte, 0, 255) {}
IMPLEMENT_CLASS(TWordField, TIntegerField)
TWordField::TWordField(TComponent* AOwner) : TIntegerField(AOwner, ftWord, 0, 65535) {}
IMPLEMENT_CLASS(TLongWordField, TIntegerField)
TLongWordField::TLongWordField(TComponent* AOwner) : TIntegerField(AOwner, ftLongWord, 0, 4294967295LL) {}
IMPLEMENT_CLASS(TAutoIncField, TIntegerField)
TAutoIncField::TAutoIncField(TComponent* AOwner)
    : TIntegerField(AOwner, ftAutoInc, std::numeric_limits<std::int32_t>::min(),
                    std::numeric_limits<std::int32_t>::max()) {
  SetAutoGenerateValue(arAutoInc);
}
IMPLEMENT_CLASS(TLargeintField, TIntegerField)
TLargeintField::TLargeintField(TComponent* AOwner)
    : TIntegerField(AOwner, ftLargeint, std::numeric_limits<Int64>::min(), std::numeric_limits<Int64>::max()) {}

// ---- TFloatField ----------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFloatField, TNumericField)

TFloatField::TFloatField(TComponent* AOwner) : TNumericField(AOwner) {
  FDataType = ftFloat;
  // The decimal separator is read when the field is created, so a later change of the settings
  // does not reach this set.
  SetValidChars(QStringLiteral("+-0123456789Ee") + FormatSettings.DecimalSeparator);
  FValidCharsAssigned = false;
}

void TFloatField::SetCurrency(bool Value) {
  if (Value == FCurrency) return;
  FCurrency = Value;
  PropertyChanged(false);
}

// Keeps the precision between 2 and 15 significant digits, the upper end being what a double
// carries reliably. 0 becomes 2.
void TFloatField::SetPrecision(Integer Value) {
  if (Value < 2) Value = 2;
  if (Value > 15) Value = 15;
  if (Value == FPrecision) return;
  FPrecision = Value;
  PropertyChanged(false);
}

// Limits of 0 and 0 mean no limit. Once one is set both apply, the other one as 0.
void TFloatField::CheckRange(double Value) const {
  if ((FMinValue != 0 || FMaxValue != 0) && (Value < FMinValue || Value > FMaxValue))
    DatabaseErrorFmt(SFieldRangeError, {Value, DisplayName(), FMinValue, FMaxValue});
}

double TFloatField::GetAsFloat() const {
  Variant V;
  // Null reads as 0.0.
  if (!GetFieldValue(V)) return 0.0;
  return V.AsDouble();
}

Extended TFloatField::GetAsExtended() const { return GetAsFloat(); }

Variant TFloatField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  return Variant(V.AsDouble());
}

void TFloatField::SetAsFloat(double Value) {
  CheckRange(Value);
  SetFieldValue(Variant(Value));
}

void TFloatField::SetAsExtended(Extended Value) { SetAsFloat(double(Value)); }

void TFloatField::SetVarValue(const Variant& Value) {
  // Text goes to the parser, which uses the current settings and reports its own error.
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  try {
    SetAsFloat(Value.AsDouble());
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

String TFloatField::GetAsString() const {
  Variant V;
  if (!GetFieldValue(V)) return String();
  return FloatToStr(V.AsDouble());
}

void TFloatField::SetAsString(const String& Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  Extended E = 0;
  // The text is read with the current decimal separator; text that is not a number is reported
  // together with the field's name.
  if (!TextToFloat(Value, E, FormatSettings)) DatabaseErrorFmt(SInvalidFloatValue, {Value, DisplayName()});
  SetAsFloat(double(E));
}

Integer TFloatField::GetAsInteger() const { return Integer(GetAsLargeInt()); }

// Halves go to the even neighbour, as in RoundToInt64. Numbers beyond 64 bits, infinities and NaN
// raise an error.
Int64 TFloatField::GetAsLargeInt() const {
  Int64 I = 0;
  if (!RoundToInt64(GetAsFloat(), I)) DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  return I;
}

void TFloatField::SetAsInteger(Integer Value) { SetAsFloat(Value); }
void TFloatField::SetAsLargeInt(Int64 Value) { SetAsFloat(double(Value)); }

Currency TFloatField::GetAsCurrency() const {
  const double D = GetAsFloat();
  // The limit is the largest whole Currency, 64 bits divided by 10000. The comparison is written
  // in the negative so that NaN, which compares false, is refused too.
  if (!(std::fabs(D) < 922337203685477.0)) DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  return Currency(D);
}

void TFloatField::SetAsCurrency(Currency Value) { SetAsFloat(Value.ToDouble()); }
TBcd TFloatField::GetAsBCD() const { return DoubleToBcd(GetAsFloat()); }
void TFloatField::SetAsBCD(const TBcd& Value) { SetAsFloat(BcdToDouble(Value)); }

// Matches the layouts of FieldValueToBuffer; the size of an extended depends on the platform.
Integer TFloatField::GetDataSize() const {
  switch (FDataType) {
    case ftSingle:
      return 4;
    case ftExtended:
      return Integer(sizeof(long double));
    default:
      return 8;
  }
}

void TFloatField::GetText(String& Text, bool DisplayText) const {
  Variant V;
  if (!GetFieldValue(V)) {
    Text = String();
    return;
  }
  const double F = V.AsDouble();
  const String Fmt = NumericFormat(this, DisplayText);
  // A format set on the field comes first, then the currency style, then general notation with
  // FPrecision digits.
  if (!Fmt.isEmpty()) {
    Text = FormatFloat(Fmt, F);
  } else if (FCurrency) {
    // For editing the amount is written without currency symbol and grouping, so that it can be
    // read back.
    Text = FloatToStrF(F, DisplayText ? ffCurrency : ffFixed, FPrecision, FormatSettings.CurrencyDecimals);
  } else {
    Text = FloatToStrF(F, ffGeneral, FPrecision, 0);
  }
}

IMPLEMENT_CLASS(TCurrencyField, TFloatField)
TCurrencyField::TCurrencyField(TComponent* AOwner) : TFloatField(AOwner) {
  FDataType = ftCurrency;
  // Turns on the currency style in GetText, although the published default is false.
  FCurrency = true;
}

IMPLEMENT_CLASS(TExtendedField, TFloatField)
TExtendedField::TExtendedField(TComponent* AOwner) : TFloatField(AOwner) { FDataType = ftExtended; }

IMPLEMENT_CLASS(TSingleField, TFloatField)
TSingleField::TSingleField(TComponent* AOwner) : TFloatField(AOwner) {
  FDataType = ftSingle;
  // A single carries about seven significant digits; more would show the noise of the conversion.
  FPrecision = 7;
}

void TSingleField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  // Squeezed through a float first, so the value held is the one that four bytes can keep: 0.1
  // becomes about 0.10000000149.
  TFloatField::SetVarValue(Variant(double(float(Value.AsDouble()))));
}

// ---- TBCDField --------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TBCDField, TNumericField)

TBCDField::TBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  FDataType = ftBCD;
  // The four decimals of a Currency, which is how this field holds its value.
  FSize = 4;
  SetValidChars(QStringLiteral("+-0123456789") + FormatSettings.DecimalSeparator);
  FValidCharsAssigned = false;
}

void TBCDField::SetCurrency(bool Value) {
  if (Value == FCurrency) return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TBCDField::SetPrecision(Integer Value) {
  // Limits the precision to between 0 and 32; 0 stands for not set, as GetDefaultWidth shows.
  if (Value < 0) Value = 0;
  if (Value > 32) Value = 32;
  FPrecision = Value;
}

void TBCDField::CheckRange(Currency Value) const {
  // The limits are compared by their raw numbers with 0: both at 0 mean no range check.
  if ((FMinValue.Val != 0 || FMaxValue.Val != 0) && (Value < FMinValue || Value > FMaxValue))
    DatabaseErrorFmt(SBcdFieldRangeError,
                     {CurrToStr(Value), DisplayName(), CurrToStr(FMinValue), CurrToStr(FMaxValue)});
}

Currency TBCDField::GetAsCurrency() const {
  Variant V;
  // Null reads as 0.
  if (!GetFieldValue(V)) return Currency();
  try {
    return V.AsCurrency();
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  }
}

Variant TBCDField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  // A Currency is handed on as it is; other types are converted, and one that does not fit raises
  // an error.
  if (V.VarType() == varCurrency) return V;
  try {
    return Variant(V.AsCurrency());
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  }
}

void TBCDField::SetAsCurrency(Currency Value) {
  CheckRange(Value);
  SetFieldValue(Variant(Value));
}

void TBCDField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  Currency C;
  // The try covers the conversion alone, so a range error raised by SetAsCurrency keeps its own
  // message.
  try {
    C = Value.AsCurrency();
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
  SetAsCurrency(C);
}

String TBCDField::GetAsString() const {
  if (String S; CellAsString(S)) return S;
  Variant V;
  if (!GetFieldValue(V)) return String();
  // A Currency in V is used directly. Other types go through GetAsCurrency, which reads again and
  // reports a failed conversion.
  return CurrencyText(V.VarType() == varCurrency ? V.AsCurrency() : GetAsCurrency());
}

void TBCDField::SetAsString(const String& Value) {
  // Empty text clears the field instead of storing 0.
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  Currency C;
  if (!TryStrToCurr(Value, C)) DatabaseErrorFmt(SInvalidFloatValue, {Value, DisplayName()});
  SetAsCurrency(C);
}

Integer TBCDField::GetAsInteger() const { return Integer(GetAsLargeInt()); }
Int64 TBCDField::GetAsLargeInt() const {
  const Int64 Raw = GetAsCurrency().Val;
  // Halves round to even, as the platform's Round does.
  Int64 Q = Raw / 10000, R = Raw % 10000;
  // The division cuts towards zero and R keeps the sign. 2.5 is 25000: Q is 2 and even, so it
  // stays 2; 3.5 has the odd Q 3 and becomes 4. Negative values mirror this, so -3.5 gives -4.
  if (R > 5000 || (R == 5000 && (Q & 1)))
    ++Q;
  else if (R < -5000 || (R == -5000 && (Q & 1)))
    --Q;
  return Q;
}
void TBCDField::SetAsInteger(Integer Value) { SetAsCurrency(Currency(Value)); }
void TBCDField::SetAsLargeInt(Int64 Value) {
  // The largest whole number that still fits 64 bits after scaling by 10000.
  if (Value > 922337203685477LL || Value < -922337203685477LL) DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  SetAsCurrency(Currency(Value));
}
double TBCDField::GetAsFloat() const { return GetAsCurrency().ToDouble(); }
void TBCDField::SetAsFloat(double Value) {
  // Written in the negative so that NaN is refused along with numbers that are too large.
  if (!(std::fabs(Value) < 922337203685477.0)) DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  SetAsCurrency(Currency(Value));
}
TBcd TBCDField::GetAsBCD() const { return CurrencyToBcd(GetAsCurrency()); }
void TBCDField::SetAsBCD(const TBcd& Value) {
  Currency C;
  // A decimal with more digits than a Currency can take raises an error before anything is stored.
  if (!BCDToCurr(Value, C)) DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  SetAsCurrency(C);
}

// Two characters more than the digits, for the sign and the decimal separator; 10 when no
// precision is set.
Integer TBCDField::GetDefaultWidth() const { return FPrecision > 0 ? FPrecision + 2 : 10; }

void TBCDField::GetText(String& Text, bool DisplayText) const {
  Variant V;
  if (!GetFieldValue(V)) {
    Text = String();
    return;
  }
  const Currency C = GetAsCurrency();
  const String Fmt = NumericFormat(this, DisplayText);
  // The same order as in TFloatField: the field's format, then the currency style, then plain
  // digits. The fixed style for editing has no currency symbol.
  if (!Fmt.isEmpty())
    Text = FormatCurr(Fmt, C);
  else if (FCurrency)
    Text = CurrToStrF(C, DisplayText ? ffCurrency : ffFixed, FormatSettings.CurrencyDecimals);
  else
    Text = CurrToStrF(C, ffGeneral, 0);
}

// ---- TFMTBCDField ----------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFMTBCDField, TNumericField)

TFMTBCDField::TFMTBCDField(TComponent* AOwner) : TNumericField(AOwner) {
  FDataType = ftFMTBcd;
  FSize = 8;
  // With a precision above 0, StoreBcd fits each value to FPrecision digits and FSize decimals.
  FPrecision = 15;
  SetValidChars(QStringLiteral("+-0123456789") + FormatSettings.DecimalSeparator);
  FValidCharsAssigned = false;
}

void TFMTBCDField::SetCurrency(bool Value) {
  if (Value == FCurrency) return;
  FCurrency = Value;
  PropertyChanged(false);
}

void TFMTBCDField::SetPrecision(Integer Value) {
  if (Value < 0) Value = 0;
  // Cut off at the most digits a TBcd can hold. 0 switches the fitting in StoreBcd off.
  if (Value > MaxFMTBcdDigits) Value = MaxFMTBcdDigits;
  FPrecision = Value;
}

TBcd TFMTBCDField::GetAsBCD() const {
  Variant V;
  // Null reads as the zero constant, in line with the other numeric getters.
  if (!GetFieldValue(V)) return NullBcd;
  try {
    return VarToBcd(V);
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

// The setters of this class end here, so fitting and range check apply whatever type the value
// came in.
void TFMTBCDField::StoreBcd(const TBcd& Value) {
  TBcd Out = Value;
  // Brings the value to the field's digits and decimals. Whole digits that do not fit raise the
  // overflow exception; with a precision of 0 the value is stored as it came.
  if (FPrecision > 0 && !NormalizeBcd(Value, Out, FPrecision, FSize)) throw EBcdOverflowException("BCD overflow");
  if (!FMinValue.isEmpty() || !FMaxValue.isEmpty()) {
    TBcd Min, Max;
    // The limits are kept as text, which can hold more digits than a double or a Currency. A limit
    // that cannot be read as a number is not applied.
    const bool HaveMin = !FMinValue.isEmpty() && TryStrToBcd(FMinValue, Min);
    const bool HaveMax = !FMaxValue.isEmpty() && TryStrToBcd(FMaxValue, Max);
    // Compares the fitted value, which is the one that will be stored.
    if ((HaveMin && BcdCompare(Out, Min) < 0) || (HaveMax && BcdCompare(Out, Max) > 0))
      DatabaseErrorFmt(SBcdFieldRangeError, {BcdToStr(Out), DisplayName(), FMinValue, FMaxValue});
  }
  SetFieldValue(VarFMTBcdCreate(Out));
}

void TFMTBCDField::SetAsBCD(const TBcd& Value) { StoreBcd(Value); }

Variant TFMTBCDField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  try {
    return VarFMTBcdCreate(VarToBcd(V));
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

void TFMTBCDField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  TBcd B;
  try {
    B = VarToBcd(Value);
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
  // Outside the try, so overflow and range errors keep their own messages.
  StoreBcd(B);
}

String TFMTBCDField::GetAsString() const {
  if (String S; CellAsString(S)) return S;
  Variant V;
  if (!GetFieldValue(V)) return String();
  // A decimal Variant is converted directly; the rest goes through GetAsBCD, which turns a failed
  // conversion into a database error.
  return BcdToStr(VarIsFMTBcd(V) ? VarToBcd(V) : GetAsBCD());
}

void TFMTBCDField::SetAsString(const String& Value) {
  if (Value.isEmpty()) {
    Clear();
    return;
  }
  TBcd B;
  if (!TryStrToBcd(Value, B)) DatabaseErrorFmt(SInvalidFloatValue, {Value, DisplayName()});
  StoreBcd(B);
}

Integer TFMTBCDField::GetAsInteger() const { return BcdToInteger(GetAsBCD()); }
Int64 TFMTBCDField::GetAsLargeInt() const { return BcdToInt64(GetAsBCD()); }
void TFMTBCDField::SetAsInteger(Integer Value) { StoreBcd(IntegerToBcd(Value)); }
void TFMTBCDField::SetAsLargeInt(Int64 Value) { StoreBcd(Int64ToBcd(Value)); }
double TFMTBCDField::GetAsFloat() const { return BcdToDouble(GetAsBCD()); }
void TFMTBCDField::SetAsFloat(double Value) {
  // Infinities and NaN have no decimal digits, so they are refused before the conversion.
  if (!std::isfinite(Value)) DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  StoreBcd(DoubleToBcd(Value));
}
Currency TFMTBCDField::GetAsCurrency() const {
  Currency C;
  if (!BCDToCurr(GetAsBCD(), C)) DatabaseErrorFmt(SFieldOutOfRange, {DisplayName()});
  return C;
}
void TFMTBCDField::SetAsCurrency(Currency Value) { StoreBcd(CurrencyToBcd(Value)); }

Integer TFMTBCDField::GetDefaultWidth() const { return FPrecision > 0 ? FPrecision + 2 : 15; }

void TFMTBCDField::GetText(String& Text, bool DisplayText) const {
  Variant V;
  if (!GetFieldValue(V)) {
    Text = String();
    return;
  }
  const TBcd B = GetAsBCD();
  const String Fmt = NumericFormat(this, DisplayText);
  if (!Fmt.isEmpty()) {
    // With a format the number goes through a double, which carries about 15 digits. The text
    // without a format shows the decimal itself.
    Text = FormatFloat(Fmt, BcdToDouble(B));
  } else if (FCurrency) {
    Currency C;
    // The currency style needs a Currency. A number too large for one is shown as plain digits
    // instead of raising an error.
    Text = BCDToCurr(B, C) ? CurrToStrF(C, DisplayText ? ffCurrency : ffFixed, FormatSettings.CurrencyDecimals)
                           : BcdToStr(B);
  } else {
    Text = BcdToStr(B);
  }
}

// ---- TBooleanField -----------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TBooleanField, TField)

TBooleanField::TBooleanField(TComponent* AOwner) : TField(AOwner) {
  FDataType = ftBoolean;
  SetDisplayValues(STextTrue + u';' + STextFalse);
}

// Splits the two texts at the first semicolon: "Yes;No" gives "Yes" for true and "No" for false.
// Without a semicolon the whole text stands for true and the text for false is empty.
void TBooleanField::SetDisplayValues(const String& Value) {
  FDisplayValues = Value;
  const qsizetype P = Value.indexOf(u';');
  FTextValues[1] = P < 0 ? Value : Value.left(P);
  FTextValues[0] = P < 0 ? String() : Value.mid(P + 1);
  // Reported as a change of layout, since the default width follows the longer of the two texts.
  PropertyChanged(true);
}

bool TBooleanField::GetAsBoolean() const {
  Variant V;
  // Null reads as false.
  if (!GetFieldValue(V)) return false;
  try {
    return V.AsBoolean();
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

Variant TBooleanField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  if (V.VarType() == varBoolean) return V;
  try {
    return Variant(V.AsBoolean());
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

void TBooleanField::SetAsBoolean(bool Value) { SetFieldValue(Variant(Value)); }

void TBooleanField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  try {
    SetAsBoolean(Value.AsBoolean());
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

String TBooleanField::GetAsString() const {
  if (String S; CellAsString(S)) return S;
  Variant V;
  if (!GetFieldValue(V)) return String();
  // The index is 1 for true and 0 for false, as SetDisplayValues stores them.
  return FTextValues[GetAsBoolean() ? 1 : 0];
}

void TBooleanField::SetAsString(const String& Value) {
  const qsizetype L = Value.size();
  if (L == 0) {
    // Empty input stands for the value whose display text is empty; with "Yes" alone that is
    // false. If both values have a text, empty input clears the field.
    if (FTextValues[0].isEmpty())
      SetAsBoolean(false);
    else if (FTextValues[1].isEmpty())
      SetAsBoolean(true);
    else
      Clear();
    return;
  }
  // The beginning of a text is enough, in either case: "y" matches "Yes". False is tried first, so
  // with "On;Off" the input "o" means false. Input longer than a text does not match it.
  for (int B = 0; B <= 1; ++B)
    if (!FTextValues[B].isEmpty() && AnsiSameText(Value, FTextValues[B].left(L))) {
      SetAsBoolean(B == 1);
      return;
    }
  DatabaseErrorFmt(SInvalidBoolValue, {Value, DisplayName()});
}

Integer TBooleanField::GetAsInteger() const { return GetAsBoolean() ? 1 : 0; }
void TBooleanField::SetAsInteger(Integer Value) { SetAsBoolean(Value != 0); }

// Wide enough for the longer of the two display texts.
Integer TBooleanField::GetDefaultWidth() const { return Integer(qMax(FTextValues[0].size(), FTextValues[1].size())); }

void TBooleanField::GetText(String& Text, bool DisplayText) const {
  (void)DisplayText;
  Text = GetAsString();
}

// ---- date and time fields -------------------------------------------------------------------------------
IMPLEMENT_CLASS(TDateTimeField, TField)

TDateTimeField::TDateTimeField(TComponent* AOwner) : TField(AOwner) { FDataType = ftDateTime; }

void TDateTimeField::SetDisplayFormat(const String& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  PropertyChanged(false);
}

TDateTime TDateTimeField::GetAsDateTime() const {
  Variant V;
  // Null reads as day zero at midnight.
  if (!GetFieldValue(V)) return TDateTime(0);
  try {
    return VarToDateTime(V);
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

Variant TDateTimeField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  if (V.VarType() == varDate) return V;
  try {
    return Variant(VarToDateTime(V));
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

// The setters of the date and time fields end here. Normalize lets TDateField drop the time and
// TTimeField the date before the value is stored.
void TDateTimeField::SetAsDateTime(TDateTime Value) { SetFieldValue(Variant(Normalize(Value))); }

void TDateTimeField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  TDateTime D;
  try {
    D = VarToDateTime(Value);
  } catch (const EVariantError&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
  SetAsDateTime(D);
}

String TDateTimeField::GetAsString() const {
  if (String S; CellAsString(S)) return S;
  String S;
  // The general way uses the edit text, so both ways choose their format by the same rule.
  GetText(S, false);
  return S;
}

void TDateTimeField::SetAsString(const String& Value) {
  // Blanks alone count as empty and clear the field.
  if (Trim(Value).isEmpty()) {
    Clear();
    return;
  }
  // The type decides how the text is read. Text that does not fit makes the conversion function
  // throw.
  switch (FDataType) {
    case ftDate:
      SetAsDateTime(StrToDate(Value));
      break;
    case ftTime:
      SetAsDateTime(StrToTime(Value));
      break;
    default:
      SetAsDateTime(StrToDateTime(Value));
      break;
  }
}

double TDateTimeField::GetAsFloat() const { return GetAsDateTime().Val; }
void TDateTimeField::SetAsFloat(double Value) { SetAsDateTime(TDateTime(Value)); }
TSQLTimeStamp TDateTimeField::GetAsSQLTimeStamp() const { return DateTimeToSQLTimeStamp(GetAsDateTime()); }
void TDateTimeField::SetAsSQLTimeStamp(const TSQLTimeStamp& Value) { SetAsDateTime(SQLTimeStampToDateTime(Value)); }

// Taken from the length of the format, which is close to that of the text: "dd/mm/yyyy" gives 10.
Integer TDateTimeField::GetDefaultWidth() const {
  switch (FDataType) {
    case ftDate:
      return Integer(FormatSettings.ShortDateFormat.size());
    case ftTime:
      return Integer(FormatSettings.LongTimeFormat.size()) + 1;
    default:
      return Integer(FormatSettings.ShortDateFormat.size() + FormatSettings.LongTimeFormat.size()) + 2;
  }
}

void TDateTimeField::GetText(String& Text, bool DisplayText) const {
  Variant V;
  if (!GetFieldValue(V)) {
    Text = String();
    return;
  }
  String F;
  // DisplayFormat counts for display texts alone. For ftDateTime without one F stays empty, which
  // means the short date and, unless it is midnight, the time.
  if (DisplayText && !FDisplayFormat.isEmpty())
    F = FDisplayFormat;
  else if (FDataType == ftDate)
    F = FormatSettings.ShortDateFormat;
  else if (FDataType == ftTime)
    F = FormatSettings.LongTimeFormat;
  // A date Variant is read directly; other types go through GetAsDateTime, which reports a failed
  // conversion.
  const TDateTime D = V.VarType() == varDate ? V.AsDateTime() : GetAsDateTime();
  // The direct writer handles the simple formats; the general formatter takes over when it
  // declines.
  if (!SimpleDateText(F, D, Text)) DateTimeToString(Text, F, D);
}

IMPLEMENT_CLASS(TDateField, TDateTimeField)
TDateField::TDateField(TComponent* AOwner) : TDateTimeField(AOwner) { FDataType = ftDate; }
// Keeps the whole days: 45000.75 becomes 45000.
TDateTime TDateField::Normalize(TDateTime Value) const { return TDateTime(std::trunc(Value.Val)); }

IMPLEMENT_CLASS(TTimeField, TDateTimeField)
TTimeField::TTimeField(TComponent* AOwner) : TDateTimeField(AOwner) { FDataType = ftTime; }
TDateTime TTimeField::Normalize(TDateTime Value) const {
  // Before day zero the number is negative but its fraction still counts forward from midnight. So
  // -1.25 gives 0.25, six in the morning.
  return TDateTime(std::fabs(Value.Val - std::trunc(Value.Val)));
}

IMPLEMENT_CLASS(TSQLTimeStampField, TField)

TSQLTimeStampField::TSQLTimeStampField(TComponent* AOwner) : TField(AOwner) { FDataType = ftTimeStamp; }

void TSQLTimeStampField::SetDisplayFormat(const String& Value) {
  FDisplayFormat = Value;
  PropertyChanged(false);
}

TSQLTimeStamp TSQLTimeStampField::GetAsSQLTimeStamp() const {
  Variant V;
  // Null reads as an empty timestamp.
  if (!GetFieldValue(V)) return TSQLTimeStamp();
  try {
    // The catch takes in exceptions of every framework kind, not only failed Variant conversions,
    // and reports them as a bad value of this field.
    return VarToSQLTimeStamp(V);
  } catch (const Exception&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
}

Variant TSQLTimeStampField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  return VarSQLTimeStampCreate(GetAsSQLTimeStamp());
}

void TSQLTimeStampField::SetAsSQLTimeStamp(const TSQLTimeStamp& Value) { SetFieldValue(VarSQLTimeStampCreate(Value)); }

void TSQLTimeStampField::SetVarValue(const Variant& Value) {
  if (VarIsStr(Value)) {
    SetAsString(Value.AsString());
    return;
  }
  TSQLTimeStamp TS;
  try {
    TS = VarToSQLTimeStamp(Value);
  } catch (const Exception&) {
    DatabaseErrorFmt(SFieldValueError, {DisplayName()});
  }
  SetAsSQLTimeStamp(TS);
}

String TSQLTimeStampField::GetAsString() const {
  String S;
  GetText(S, false);
  return S;
}

void TSQLTimeStampField::SetAsString(const String& Value) {
  if (Trim(Value).isEmpty()) {
    Clear();
    return;
  }
  TSQLTimeStamp TS;
  // The timestamp's own notation is tried first and the general date and time notation second.
  // Text that fits neither is an error.
  if (!TryStrToSQLTimeStamp(Value, TS)) {
    TDateTime D;
    if (!TryStrToDateTime(Value, D)) DatabaseErrorFmt(SFieldValueError, {DisplayName()});
    TS = DateTimeToSQLTimeStamp(D);
  }
  SetAsSQLTimeStamp(TS);
}

double TSQLTimeStampField::GetAsFloat() const { return GetAsDateTime().Val; }
void TSQLTimeStampField::SetAsFloat(double Value) { SetAsDateTime(TDateTime(Value)); }
TDateTime TSQLTimeStampField::GetAsDateTime() const {
  Variant V;
  // Null is sorted out first, so the empty timestamp is not passed to the conversion.
  if (!GetFieldValue(V)) return TDateTime(0);
  return SQLTimeStampToDateTime(GetAsSQLTimeStamp());
}
void TSQLTimeStampField::SetAsDateTime(TDateTime Value) { SetAsSQLTimeStamp(DateTimeToSQLTimeStamp(Value)); }

void TSQLTimeStampField::GetText(String& Text, bool DisplayText) const {
  Variant V;
  if (!GetFieldValue(V)) {
    Text = String();
    return;
  }
  // An empty format, used for editing and when none is set, leaves the notation to
  // SQLTimeStampToStr.
  Text = SQLTimeStampToStr(DisplayText ? FDisplayFormat : String(), GetAsSQLTimeStamp());
}

// ---- binary fields ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TBinaryField, TField)
TBinaryField::TBinaryField(TComponent* AOwner) : TField(AOwner) {}

TBytes TBinaryField::GetAsBytes() const {
  Variant V;
  if (!GetFieldValue(V)) return TBytes();
  return VarToBlobBytes(V, FDataType);
}

void TBinaryField::SetAsBytes(const TBytes& Value) {
  TBytes B = Value;
  if (FSize > 0 && B.size() > FSize) B.truncate(FSize);
  // A ftBytes field is filled with zeros to its full size, while ftVarBytes keeps the length it
  // has: three bytes in Size 16 are stored as 16 and as 3.
  if (FDataType == ftBytes && FSize > 0) B.resize(FSize, '\0');
  SetFieldValue(VarArrayFromBytes(B));
}

Variant TBinaryField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  return VarArrayFromBytes(GetAsBytes());
}

void TBinaryField::SetVarValue(const Variant& Value) {
  // An array is taken as raw bytes; other values go through their text.
  if (Value.IsArray())
    SetAsBytes(VarArrayToBytes(Value));
  else
    SetAsString(Value.AsString());
}

// Latin-1 pairs each byte with one character, so binary data survives the way to text and back.
String TBinaryField::GetAsString() const { return QString::fromLatin1(GetAsBytes()); }
void TBinaryField::SetAsString(const String& Value) { SetAsBytes(Value.toLatin1()); }
void TBinaryField::GetText(String& Text, bool DisplayText) const {
  (void)DisplayText;
  // Shows a placeholder such as "(Bytes)" instead of the data; AsString gives the contents.
  Text = GetClassDesc();
}

IMPLEMENT_CLASS(TBytesField, TBinaryField)
TBytesField::TBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
  FDataType = ftBytes;
  // Must agree with the default of 16 published for Size.
  FSize = 16;
}

IMPLEMENT_CLASS(TVarBytesField, TBinaryField)
TVarBytesField::TVarBytesField(TComponent* AOwner) : TBinaryField(AOwner) {
  FDataType = ftVarBytes;
  FSize = 16;
}

// ---- blob fields -------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TBlobField, TField)

TBlobField::TBlobField(TComponent* AOwner) : TField(AOwner) { FDataType = ftBlob; }

void TBlobField::SetBlobType(TBlobType Value) {
  // A type that is not a blob type is ignored without an error.
  if (ftBlobTypes.Contains(Value)) FDataType = Value;
}

bool TBlobField::IsMemo() const { return IsMemoFieldType(FDataType); }

void TBlobField::Clear() { SetFieldValue(Null()); }

// Reads the whole value to measure it, so avoid calling it repeatedly for large blobs.
Integer TBlobField::BlobSize() const { return Integer(GetAsBytes().size()); }

TBytes TBlobField::GetAsBytes() const {
  Variant V;
  if (!GetFieldValue(V)) return TBytes();
  return VarToBlobBytes(V, FDataType);
}

void TBlobField::SetAsBytes(const TBytes& Value) {
  // Memos are stored as text and other blobs as an array of bytes. VarToBlobBytes makes the same
  // distinctions, so reading gives the bytes back. For ftWideMemo two bytes form one character.
  if (FDataType == ftWideMemo)
    SetFieldValue(Variant(String(reinterpret_cast<const QChar*>(Value.constData()), Value.size() / 2)));
  else if (IsMemoFieldType(FDataType))
    SetFieldValue(Variant(String(AnsiString::FromBytes(Value))));
  else
    SetFieldValue(VarArrayFromBytes(Value));
  FBlobModified = true;
}

namespace {
// The text of a blob's read value: a memo's characters, other blobs' bytes as Latin-1.
String BlobText(const Variant& V, TFieldType T) {
  if (IsMemoFieldType(T)) {
    // A data set may deliver a memo as text or as bytes. Text is used as it is, and bytes are
    // decoded by the memo's type.
    if (!V.IsArray()) return V.AsString();
    const QByteArray B = VarArrayToBytes(V);
    return T == ftWideMemo ? String(reinterpret_cast<const QChar*>(B.constData()), B.size() / 2)
                           : String(AnsiString::FromBytes(B));
  }
  return QString::fromLatin1(VarToBlobBytes(V, T));
}
}  // namespace

String TBlobField::GetAsString() const {
  Variant V;
  if (!GetFieldValue(V)) return String();
  return BlobText(V, FDataType);
}

void TBlobField::SetAsString(const String& Value) {
  // A memo keeps its characters as they are; in other blobs each character becomes one Latin-1
  // byte.
  if (IsMemo())
    SetFieldValue(Variant(Value));
  else
    SetFieldValue(VarArrayFromBytes(Value.toLatin1()));
  FBlobModified = true;
}

Variant TBlobField::GetAsVariant() const {
  Variant V;
  // The value is read once, for the null test and the result alike.
  if (!GetFieldValue(V)) return Null();
  // A memo gives text and the others an array of bytes, the same forms that SetAsBytes stores.
  if (IsMemo()) return Variant(BlobText(V, FDataType));
  return VarArrayFromBytes(VarToBlobBytes(V, FDataType));
}

void TBlobField::SetVarValue(const Variant& Value) {
  if (Value.IsArray())
    SetAsBytes(VarArrayToBytes(Value));
  else
    SetAsString(Value.AsString());
}

void TBlobField::GetText(String& Text, bool DisplayText) const {
  (void)DisplayText;
  // Controls get a placeholder like "(Memo)" as the field's text; the contents are read through
  // AsString.
  Text = GetClassDesc();
}

void TBlobField::LoadFromStream(TStream* Stream) {
  QByteArray Data;
  char Buf[65536];
  // Reads in pieces from the stream's current position until nothing more comes, so the stream
  // need not know its size.
  for (;;) {
    const Integer N = Stream->Read(Buf, Integer(sizeof(Buf)));
    if (N <= 0) break;
    Data.append(Buf, N);
  }
  // Set once at the end: if reading throws, the field keeps its old value.
  SetAsBytes(Data);
}

void TBlobField::SaveToStream(TStream* Stream) const {
  const TBytes Data = GetAsBytes();
  // Null and empty blobs write nothing to the stream.
  if (!Data.isEmpty()) Stream->WriteBuffer(Data.constData(), Data.size());
}

void TBlobField::LoadFromFile(const String& FileName) {
  // Other programs may read the file meanwhile but not write to it.
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&Stream);
}

void TBlobField::SaveToFile(const String& FileName) const {
  // The file is created even when the field is null; it is then empty.
  TFileStream Stream(FileName, fmCreate);
  SaveToStream(&Stream);
}

IMPLEMENT_CLASS(TMemoField, TBlobField)
TMemoField::TMemoField(TComponent* AOwner) : TBlobField(AOwner) { FDataType = ftMemo; }
IMPLEMENT_CLASS(TWideMemoField, TBlobField)
TWideMemoField::TWideMemoField(TComponent* AOwner) : TBlobField(AOwner) { FDataType = ftWideMemo; }
IMPLEMENT_CLASS(TGraphicField, TBlobField)
TGraphicField::TGraphicField(TComponent* AOwner) : TBlobField(AOwner) { FDataType = ftGraphic; }

// ---- TVariantField -------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TVariantField, TField)
TVariantField::TVariantField(TComponent* AOwner) : TField(AOwner) { FDataType = ftVariant; }

Variant TVariantField::GetAsVariant() const {
  Variant V;
  if (!GetFieldValue(V)) return Null();
  return V;
}
// Stores the Variant with the type it has; this class neither converts nor checks.
void TVariantField::SetVarValue(const Variant& Value) { SetFieldValue(Value); }
String TVariantField::GetAsString() const {
  Variant V;
  return GetFieldValue(V) ? VarToStr(V) : String();
}
void TVariantField::SetAsString(const String& Value) { SetFieldValue(Variant(Value)); }
// Null reads as 0. A value that does not convert throws the Variant's own exception, since it is
// not caught here.
Integer TVariantField::GetAsInteger() const {
  Variant V;
  return GetFieldValue(V) ? V.AsInteger() : 0;
}
void TVariantField::SetAsInteger(Integer Value) { SetFieldValue(Variant(Value)); }
Int64 TVariantField::GetAsLargeInt() const {
  Variant V;
  return GetFieldValue(V) ? V.AsInt64() : 0;
}
void TVariantField::SetAsLargeInt(Int64 Value) { SetFieldValue(Variant((long long)Value)); }
double TVariantField::GetAsFloat() const {
  Variant V;
  return GetFieldValue(V) ? V.AsDouble() : 0.0;
}
void TVariantField::SetAsFloat(double Value) { SetFieldValue(Variant(Value)); }
Currency TVariantField::GetAsCurrency() const {
  Variant V;
  return GetFieldValue(V) ? V.AsCurrency() : Currency();
}
void TVariantField::SetAsCurrency(Currency Value) { SetFieldValue(Variant(Value)); }
bool TVariantField::GetAsBoolean() const {
  Variant V;
  return GetFieldValue(V) && V.AsBoolean();
}
void TVariantField::SetAsBoolean(bool Value) { SetFieldValue(Variant(Value)); }
TDateTime TVariantField::GetAsDateTime() const {
  Variant V;
  return GetFieldValue(V) ? VarToDateTime(V) : TDateTime(0);
}
void TVariantField::SetAsDateTime(TDateTime Value) { SetFieldValue(Variant(Value)); }

// ---- TAggregateField -------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TAggregateField, TField)

TAggregateField::TAggregateField(TComponent* AOwner) : TField(AOwner) {
  // Set while the field has no data set yet; SetDataSet then skips the name check for it.
  SetFieldKind(fkAggregate);
  // Agrees with the default of false published for this class, whereas other fields start visible.
  SetVisible(false);
}

void TAggregateField::SetActive(bool Value) { FActive = Value; }
void TAggregateField::SetExpression(const String& Value) { FExpression = Value; }
void TAggregateField::SetDisplayFormat(const String& Value) {
  FDisplayFormat = Value;
  PropertyChanged(false);
}

// The value is computed by the data set and not read from a record. Without a data set it is Null.
Variant TAggregateField::GetAsVariant() const {
  if (!DataSet()) return Null();
  return DataSet()->GetAggregateValue(const_cast<TAggregateField*>(this));
}

void TAggregateField::SetVarValue(const Variant& Value) {
  (void)Value;
  // Assigning fails in every case, because the value results from the records.
  DatabaseErrorFmt(SFieldReadOnly, {DisplayName()});
}

String TAggregateField::GetAsString() const { return VarToStr(GetAsVariant()); }

void TAggregateField::GetText(String& Text, bool DisplayText) const {
  const Variant V = GetAsVariant();
  if (V.IsNull() || V.IsEmpty()) {
    Text = String();
  } else if (DisplayText && !FDisplayFormat.isEmpty() && VarIsNumeric(V)) {
    Text = FormatFloat(FDisplayFormat, V.AsDouble());
  } else if (DisplayText && !FDisplayFormat.isEmpty() && V.VarType() == varDate) {
    Text = FormatDateTime(FDisplayFormat, V.AsDateTime());
  } else {
    Text = VarToStr(V);
  }
}

// ---- object and interface fields ----------------------------------------------------------------------------
IMPLEMENT_CLASS(TObjectField, TField)
TObjectField::TObjectField(TComponent* AOwner) : TField(AOwner), FFields(new TFields(nullptr)) {}
// The child fields belong to this list, and its destructor frees them through Clear.
TObjectField::~TObjectField() { delete FFields; }
IMPLEMENT_CLASS(TADTField, TObjectField)
TADTField::TADTField(TComponent* AOwner) : TObjectField(AOwner) { FDataType = ftADT; }
IMPLEMENT_CLASS(TArrayField, TObjectField)
TArrayField::TArrayField(TComponent* AOwner) : TObjectField(AOwner) { FDataType = ftArray; }
IMPLEMENT_CLASS(TDataSetField, TObjectField)
TDataSetField::TDataSetField(TComponent* AOwner) : TObjectField(AOwner) { FDataType = ftDataSet; }
IMPLEMENT_CLASS(TReferenceField, TDataSetField)
TReferenceField::TReferenceField(TComponent* AOwner) : TDataSetField(AOwner) { FDataType = ftReference; }

IMPLEMENT_CLASS(TInterfaceField, TField)
TInterfaceField::TInterfaceField(TComponent* AOwner) : TField(AOwner) { FDataType = ftInterface; }
Variant TInterfaceField::GetAsVariant() const {
  Variant V;
  return GetFieldValue(V) ? V : Null();
}
void TInterfaceField::SetVarValue(const Variant& Value) { SetFieldValue(Value); }
IMPLEMENT_CLASS(TIDispatchField, TInterfaceField)
TIDispatchField::TIDispatchField(TComponent* AOwner) : TInterfaceField(AOwner) { FDataType = ftIDispatch; }

// ---- TFields -------------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TFields, TObject)

TFields::~TFields() { Clear(); }

// The list owns the field from now on and frees it in Clear. Names are not checked here;
// SetDataSet does that first.
void TFields::Add(TField* Field) {
  FList.push_back(Field);
  Changed();
}

// Takes the field out without freeing it. A field that is not in the list changes nothing and
// raises no event.
void TFields::Remove(TField* Field) {
  auto It = std::find(FList.begin(), FList.end(), Field);
  if (It == FList.end()) return;
  FList.erase(It);
  Changed();
}

void TFields::Clear() {
  if (FList.empty()) return;
  while (!FList.empty()) {
    TField* F = FList.back();
    FList.pop_back();
    // Cut before the field is freed, since ~TField would otherwise call RemoveField on its data
    // set in the middle of this loop.
    F->FDataSet = nullptr;
    delete F;
  }
  // Announced once, when the list is already empty.
  Changed();
}

void TFields::Changed() {
  // A data set that is being destroyed is left alone, because its listeners should not read it any
  // more. OnChange is called regardless.
  if (FDataSet && !FDataSet->ComponentState().Contains(csDestroying)) FDataSet->DataEvent(deFieldListChange, 0);
  if (OnChange) OnChange(this);
}

// Requires a name that is not empty and not yet taken, whatever its case. It has to run before the
// field joins, or it would find the field itself.
void TFields::CheckFieldName(const String& FieldName) const {
  if (FieldName.isEmpty()) DatabaseError(SFieldNameMissing, FDataSet);
  if (FindField(FieldName)) DatabaseErrorFmt(SDuplicateFieldName, {FieldName}, FDataSet);
}

void TFields::CheckFieldNames(const String& FieldNames) const {
  // Called for its error alone: FieldByName throws at the first name that does not exist.
  Integer Pos = 1;
  while (Pos <= FieldNames.size()) FieldByName(ExtractFieldName(FieldNames, Pos));
}

// Linear search that ignores case and gives null when nothing is found; FieldByName raises an
// error instead.
TField* TFields::FindField(const String& FieldName) const {
  for (TField* F : FList)
    if (F->FieldName().compare(FieldName, Qt::CaseInsensitive) == 0) return F;
  return nullptr;
}

TField* TFields::FieldByName(const String& FieldName) const {
  TField* F = FindField(FieldName);
  if (!F) DatabaseErrorFmt(SFieldNotFound, {FieldName}, FDataSet);
  return F;
}

// Searches by the field's number, not by its position in the list.
TField* TFields::FieldByNumber(Integer FieldNo) const {
  for (TField* F : FList)
    if (F->FieldNo() == FieldNo) return F;
  return nullptr;
}

void TFields::GetFieldNames(TStrings* List) const {
  List->BeginUpdate();
  // Ends the list's update also when adding a name throws.
  auto Cleanup = ScopeGuard([&] { List->EndUpdate(); });
  List->Clear();
  for (TField* F : FList) List->Add(F->FieldName());
}

Integer TFields::IndexOf(const TField* Field) const {
  for (size_t I = 0; I < FList.size(); ++I)
    if (FList[I] == Field) return Integer(I);
  return -1;
}

TField* TFields::Fields(Integer Index) const {
  if (Index < 0 || Index >= Integer(FList.size())) DatabaseError(SFieldIndexError, FDataSet);
  return FList[size_t(Index)];
}

// Moves a field to the given position, limited to the range of the list. Value is the final place:
// moving A in A, B, C to 2 removes it first and inserts it behind C, which gives B, C, A.
void TFields::SetFieldIndex(TField* Field, Integer Value) {
  const Integer Cur = IndexOf(Field);
  if (Cur < 0) return;
  const Integer Count = Integer(FList.size());
  if (Value < 0) Value = 0;
  if (Value >= Count) Value = Count - 1;
  if (Value == Cur) return;
  FList.erase(FList.begin() + Cur);
  FList.insert(FList.begin() + Value, Field);
  Changed();
  // The order of the fields is also the order of columns, so an open data set announces a new
  // layout besides the changed list.
  if (FDataSet && FDataSet->Active()) FDataSet->DataEvent(deLayoutChange, 0);
}

IMPLEMENT_CLASS(TFieldList, TObject)

Integer TFieldList::Count() const { return FDataSet->Fields()->Count(); }
// Passed on to the data set's own list, so there is no copy here that could fall out of date.
TField* TFieldList::Fields(Integer Index) const { return FDataSet->Fields()->Fields(Index); }
TField* TFieldList::Find(const String& Name) const { return FDataSet->Fields()->FindField(Name); }
TField* TFieldList::FieldByName(const String& Name) const { return FDataSet->FieldByName(Name); }

// ---- published properties ------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TField)
PUBLISH_PROPERTY(Alignment, &TField::Alignment, &TField::SetAlignment).Default(taLeftJustify);
PUBLISH_PROPERTY(AutoGenerateValue, &TField::AutoGenerateValue, &TField::SetAutoGenerateValue).Default(arNone);
PUBLISH_PROPERTY(CustomConstraint, &TField::CustomConstraint, &TField::SetCustomConstraint);
PUBLISH_PROPERTY(ConstraintErrorMessage, &TField::ConstraintErrorMessage, &TField::SetConstraintErrorMessage);
PUBLISH_PROPERTY(DefaultExpression, &TField::DefaultExpression, &TField::SetDefaultExpression);
// Stored when a label was set that differs from the field name; SetDisplayLabel keeps the other
// case as empty.
PUBLISH_PROPERTY(DisplayLabel, &TField::DisplayLabel, &TField::SetDisplayLabel).Stored([](TField* F) {
  return !F->FDisplayLabel.isEmpty();
});
PUBLISH_PROPERTY(DisplayWidth, &TField::DisplayWidth, &TField::SetDisplayWidth)
    .Stored([](TField* F) { return F->FDisplayWidth > 0; })
    .NoDefault();
PUBLISH_PROPERTY(EditMask, &TField::EditMask, &TField::SetEditMask);
PUBLISH_PROPERTY(FieldKind, &TField::FieldKind, &TField::SetFieldKind).Default(fkData);
// Older layouts mark calculated and lookup fields with these; FieldKind says the same today.
PUBLISH_PROPERTY(Calculated, &TField::Calculated, &TField::SetCalculated).Stored(false);
PUBLISH_PROPERTY(Lookup, &TField::Lookup, &TField::SetLookup).Stored(false);
PUBLISH_PROPERTY(FieldName, &TField::FieldName, &TField::SetFieldName);
PUBLISH_PROPERTY(ImportedConstraint, &TField::ImportedConstraint, &TField::SetImportedConstraint);
PUBLISH_PROPERTY(KeyFields, &TField::KeyFields, &TField::SetKeyFields);
PUBLISH_PROPERTY(LookupCache, &TField::LookupCache, &TField::SetLookupCache).Default(false);
PUBLISH_PROPERTY(LookupDataSet, &TField::LookupDataSet, &TField::SetLookupDataSet);
PUBLISH_PROPERTY(LookupKeyFields, &TField::LookupKeyFields, &TField::SetLookupKeyFields);
PUBLISH_PROPERTY(LookupResultField, &TField::LookupResultField, &TField::SetLookupResultField);
PUBLISH_PROPERTY(Origin, &TField::Origin, &TField::SetOrigin);
PUBLISH_PROPERTY(ProviderFlags, &TField::ProviderFlags, &TField::SetProviderFlags)
    .Default(TProviderFlags{pfInUpdate, pfInWhere});
PUBLISH_PROPERTY(ReadOnly, &TField::ReadOnly, &TField::SetReadOnly).Default(false);
PUBLISH_PROPERTY(Required, &TField::Required, &TField::SetRequired).Default(false);
PUBLISH_PROPERTY(Visible, &TField::Visible, &TField::SetVisible).Default(true);
PUBLISH_EVENT(OnChange);
PUBLISH_EVENT(OnGetText);
PUBLISH_EVENT(OnSetText);
PUBLISH_EVENT(OnValidate);
PUBLISHED_END

PUBLISHED_BEGIN(TStringField)
PUBLISH_PROPERTY(FixedChar, &TStringField::FixedChar, &TStringField::SetFixedChar).Default(false);
// This default and the constructor's value must be changed together, otherwise a Size left out
// when storing would load as something else.
PUBLISH_PROPERTY(Size, &TStringField::Size, &TStringField::SetSize).Default(20);
PUBLISH_PROPERTY(Transliterate, &TStringField::Transliterate, &TStringField::SetTransliterate).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TNumericField)
PUBLISH_PROPERTY(Alignment, &TNumericField::Alignment, &TNumericField::SetAlignment).Default(taRightJustify);
PUBLISH_PROPERTY(DisplayFormat, &TNumericField::DisplayFormat, &TNumericField::SetDisplayFormat);
PUBLISH_PROPERTY(EditFormat, &TNumericField::EditFormat, &TNumericField::SetEditFormat);
PUBLISHED_END

PUBLISHED_BEGIN(TIntegerField)
PUBLISH_PROPERTY(MaxValue, &TIntegerField::MaxValue, &TIntegerField::SetMaxValue).Default(Int64(0));
PUBLISH_PROPERTY(MinValue, &TIntegerField::MinValue, &TIntegerField::SetMinValue).Default(Int64(0));
PUBLISHED_END

PUBLISHED_BEGIN(TFloatField)
PUBLISH_PROPERTY(Currency, &TFloatField::IsCurrency, &TFloatField::SetCurrency).Default(false);
// 0 means no limit and is left out; the same goes for MinValue.
PUBLISH_PROPERTY(MaxValue, &TFloatField::MaxValue, &TFloatField::SetMaxValue).Stored([](TFloatField* F) {
  return F->MaxValue() != 0;
});
PUBLISH_PROPERTY(MinValue, &TFloatField::MinValue, &TFloatField::SetMinValue).Stored([](TFloatField* F) {
  return F->MinValue() != 0;
});
PUBLISH_PROPERTY(Precision, &TFloatField::Precision, &TFloatField::SetPrecision).Default(15);
PUBLISHED_END

PUBLISHED_BEGIN(TBCDField)
PUBLISH_PROPERTY(Currency, &TBCDField::IsCurrency, &TBCDField::SetCurrency).Default(false);
PUBLISH_PROPERTY(MaxValue, &TBCDField::MaxValue, &TBCDField::SetMaxValue).Stored([](TBCDField* F) {
  return F->MaxValue().Val != 0;
});
PUBLISH_PROPERTY(MinValue, &TBCDField::MinValue, &TBCDField::SetMinValue).Stored([](TBCDField* F) {
  return F->MinValue().Val != 0;
});
PUBLISH_PROPERTY(Precision, &TBCDField::Precision, &TBCDField::SetPrecision).Default(0);
PUBLISH_PROPERTY(Size, &TBCDField::Size, &TBCDField::SetSize).Default(4);
PUBLISHED_END

PUBLISHED_BEGIN(TFMTBCDField)
PUBLISH_PROPERTY(Currency, &TFMTBCDField::IsCurrency, &TFMTBCDField::SetCurrency).Default(false);
PUBLISH_PROPERTY(MaxValue, &TFMTBCDField::MaxValue, &TFMTBCDField::SetMaxValue);
PUBLISH_PROPERTY(MinValue, &TFMTBCDField::MinValue, &TFMTBCDField::SetMinValue);
// Agrees with the constructor's 15, as Size below does with its 8.
PUBLISH_PROPERTY(Precision, &TFMTBCDField::Precision, &TFMTBCDField::SetPrecision).Default(15);
PUBLISH_PROPERTY(Size, &TFMTBCDField::Size, &TFMTBCDField::SetSize).Default(8);
PUBLISHED_END

PUBLISHED_BEGIN(TBooleanField)
PUBLISH_PROPERTY(DisplayValues, &TBooleanField::DisplayValues, &TBooleanField::SetDisplayValues)
    .Stored([](TBooleanField* F) { return F->DisplayValues() != STextTrue + u';' + STextFalse; });
PUBLISHED_END

PUBLISHED_BEGIN(TDateTimeField)
PUBLISH_PROPERTY(DisplayFormat, &TDateTimeField::DisplayFormat, &TDateTimeField::SetDisplayFormat);
PUBLISHED_END

PUBLISHED_BEGIN(TSQLTimeStampField)
PUBLISH_PROPERTY(DisplayFormat, &TSQLTimeStampField::DisplayFormat, &TSQLTimeStampField::SetDisplayFormat);
PUBLISHED_END

PUBLISHED_BEGIN(TBinaryField)
PUBLISH_PROPERTY(Size, &TBinaryField::Size, &TBinaryField::SetSize).Default(16);
PUBLISHED_END

PUBLISHED_BEGIN(TBlobField)
PUBLISH_PROPERTY(BlobType, &TBlobField::BlobType, &TBlobField::SetBlobType).NoDefault();
PUBLISH_PROPERTY(Size, &TBlobField::Size, &TBlobField::SetSize).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TAggregateField)
PUBLISH_PROPERTY(Active, &TAggregateField::Active, &TAggregateField::SetActive).Default(false);
PUBLISH_PROPERTY(DisplayFormat, &TAggregateField::DisplayFormat, &TAggregateField::SetDisplayFormat);
PUBLISH_PROPERTY(Expression, &TAggregateField::Expression, &TAggregateField::SetExpression);
PUBLISH_PROPERTY(GroupingLevel, &TAggregateField::GroupingLevel, &TAggregateField::SetGroupingLevel).Default(0);
PUBLISH_PROPERTY(IndexName, &TAggregateField::IndexName, &TAggregateField::SetIndexName);
// Published again because the default differs: aggregate fields start hidden, so it is true that
// has to be stored.
PUBLISH_PROPERTY(Visible, &TAggregateField::Visible, &TAggregateField::SetVisible).Default(false);
PUBLISHED_END

// ---- TBlobStream ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TBlobStream, TMemoryStream)

TBlobStream::TBlobStream(TField* Field, TBlobStreamMode Mode) : FField(Field), FMode(Mode) {
  TDataSet* DS = Field->DataSet();
  if (!DS) DatabaseErrorFmt(SDataSetMissing, {Field->DisplayName()});
  // Both writing modes need a field that is not read-only and a data set in edit or insert state;
  // reading needs neither.
  if (Mode != bmRead) {
    if (Field->ReadOnly()) DatabaseErrorFmt(SFieldReadOnly, {Field->DisplayName()});
    if (DS->State() != dsEdit && DS->State() != dsInsert) DatabaseError(SNotEditing, DS);
  }
  if (Mode == bmWrite) {
    // Writing starts with an empty stream that already counts as modified, so a stream destroyed
    // without a single write empties the field.
    FModified = true;
    return;
  }
  const TBytes Data = Field->AsBytes();
  if (!Data.isEmpty()) {
    // The inherited Write is called by name: the class's own would refuse in read mode, and in
    // read-write mode it would mark the loaded contents as a change.
    TMemoryStream::Write(Data.constData(), Integer(Data.size()));
    // Back to the start, so that the first read begins with the first byte.
    SetPosition(0);
  }
}

// The contents reach the field here and not at each Write, so the field has to outlive the stream.
TBlobStream::~TBlobStream() {
  if (!FModified || FMode == bmRead) return;
  try {
    FField->SetAsBytes(TBytes(static_cast<const char*>(Memory()), qsizetype(Size())));
    if (auto* B = dynamic_cast<TBlobField*>(FField)) B->SetModified(true);
  } catch (...) {
    // A destructor cannot pass the failure on; the application hears of it.
    if (DBApplicationHandleException) {
      // The handler may throw as well, and an exception leaving a destructor would end the
      // program.
      try {
        DBApplicationHandleException(FField);
      } catch (...) {
      }
    }
  }
}

// Changes the memory alone; the field gets the data when the stream is destroyed.
Integer TBlobStream::Write(const void* Buffer, Integer Count) {
  if (FMode == bmRead)
    throw EStreamError(Format(QStringLiteral("Field '%s' cannot be modified"), {FField->DisplayName()}));
  FModified = true;
  return TMemoryStream::Write(Buffer, Count);
}

void TBlobStream::SetSize(Int64 NewSize) {
  if (FMode == bmRead)
    throw EStreamError(Format(QStringLiteral("Field '%s' cannot be modified"), {FField->DisplayName()}));
  // A change of size counts as a change of contents, even without a write.
  FModified = true;
  TMemoryStream::SetSize(NewSize);
}

// Cuts off what follows the current position. It goes through SetSize and is therefore refused in
// read mode too.
void TBlobStream::Truncate() { SetSize(Position()); }
