// The binary exchange format "VCLDBIF": a 12-byte header, one entry per column, tagged values record after
// record, the end tag 0. The reader checks every length against the bytes left before it allocates.
#include <cstring>

#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBLookupUtilsEh.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/exchange/DBGridEhImpExp.h"
#include "grid/exchange/DBGridEhImpExpInternal.h"

// Writes the grid's values in a compact binary form and reads them back with their types. The
// writer puts out a header with the column count, then one tagged value per cell, then an end tag.
// The reader stays one value ahead: ReadPrefix loads the first, and ImportValue stores the loaded
// one before it fetches the next, so Eos is known as soon as the last value is used. Nothing marks
// the end of a record, so both sides must handle the same number of values per row.
IMPLEMENT_CLASS(TDBGridEhExportAsVCLDBIF, TDBGridEhExport)
IMPLEMENT_CLASS(TDBGridEhImportAsVCLDBIF, TDBGridEhImport)

namespace {

// These numbers are stored in the data, so changing one makes existing data unreadable. Only the
// ansi, binary and wide tags are followed by a length; an int always takes 4 bytes and a float 8.
enum : Byte { tagEnd = 0, tagNone = 1, tagNull = 2, tagInt = 3, tagFloat = 4, tagAnsi = 5, tagBinary = 6, tagWide = 7 };

// Lowest byte first: 258 is written as 2, 1, 0, 0.
void PutInt32(QByteArray& B, qint32 V) {
  for (int i = 0; i < 4; ++i) B += char((quint32(V) >> (8 * i)) & 0xFF);
}

// The length counts bytes, not characters, so a wide text of 3 characters has length 6.
void PutPayload(QByteArray& B, Byte Tag, const QByteArray& Payload) {
  B += char(Tag);
  PutInt32(B, qint32(Payload.size()));
  B += Payload;
}

}  // namespace

// Seven letters and the version byte make 8 bytes, and the count brings the header to the 12 that
// ReadPrefix expects.
void TDBGridEhExportAsVCLDBIF::BeginExport() {
  QByteArray B("VCLDBIF\x01", 8);
  PutInt32(B, qint32(FExpCols->Count()));
  for (Integer i = 0; i < FExpCols->Count(); ++i) {
    B += char(FExpCols->Items(i)->Visible() ? 1 : 0);
    B += char(0);  // empty field name
  }
  WriteBytes(B);
}

void TDBGridEhExportAsVCLDBIF::EndExport() { WriteBytes(QByteArray(1, char(tagEnd))); }

// Must write exactly one value on every path, even for a column without a field, or the values
// after it would land in the wrong columns.
void TDBGridEhExportAsVCLDBIF::ExportDataCell(TColumnEh* Column, TColCellParamsEh*) {
  QByteArray B;
  TField* F = Column->Field();
  TDataSet* DS = impexp_detail::GridDataSet(FDBGridEh);
  // Tested before the field itself, because a lookup column is exchanged by its key values and not
  // by the text it shows.
  if (Column->LookupParams()->LookupActive() && DS) {
    TStringList Keys;
    for (TField* K : DS->GetFieldList(Column->LookupParams()->KeyFieldNames())) Keys.Add(K->AsString());
    PutPayload(B, tagWide, impexp_detail::Utf16LEBytes(Keys.CommaText()));
  } else if (!F) {
    B += char(tagNone);
  } else if (F->IsNull()) {
    // Null has its own tag, apart from tagNone: on import a null is assigned, while tagNone leaves
    // the target alone.
    B += char(tagNull);
  } else {
    switch (F->DataType()) {
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc:
      case ftShortint:
      case ftByte:
        B += char(tagInt);
        PutInt32(B, qint32(F->AsInteger()));
        break;
      case ftFloat:
      case ftCurrency:
      case ftBCD:
      case ftDate:
      case ftTime:
      case ftDateTime:
      case ftTimeStamp:
      case ftFMTBcd:
      case ftSingle: {
        const double D = F->AsFloat();
        char Raw[8];
        std::memcpy(Raw, &D, 8);  // the platform is little-endian, as the format
        B += char(tagFloat);
        B += QByteArray(Raw, 8);
        break;
      }
      case ftString:
      case ftBoolean:
      case ftMemo:
      case ftFixedChar:
      // Whole numbers of this type, like those of ftLongWord, can exceed the signed 32 bits of
      // tagInt, so they travel as text.
      case ftLargeint:
      case ftOraClob:
      case ftGuid:
      case ftOraTimeStamp:
      case ftOraInterval:
      case ftLongWord:
      case ftExtended:
        PutPayload(B, tagAnsi, F->AsAnsiString().Bytes());
        break;
      case ftBytes:
      case ftVarBytes:
      case ftBlob:
      case ftGraphic:
      case ftFmtMemo:
      case ftParadoxOle:
      case ftDBaseOle:
      case ftTypedBinary:
      case ftOraBlob: {
        const TBytes Bytes = F->AsBytes();
        PutPayload(B, tagBinary, QByteArray(reinterpret_cast<const char*>(Bytes.constData()), Bytes.size()));
        break;
      }
      case ftWideString:
      case ftFixedWideChar:
      case ftWideMemo:
        PutPayload(B, tagWide, impexp_detail::Utf16LEBytes(F->AsWideString()));
        break;
      default:
        // A type without a representation still takes its place in the row.
        B += char(tagNone);
        break;
    }
  }
  WriteBytes(B);
}

// ---- import -------------------------------------------------------------------------------------------------
TDBGridEhImportAsVCLDBIF::TDBGridEhImportAsVCLDBIF() = default;
TDBGridEhImportAsVCLDBIF::~TDBGridEhImportAsVCLDBIF() = default;

// Always throws, so the code after a failed check never runs on bad input.
void TDBGridEhImportAsVCLDBIF::FormatError() {
  throw Exception(QStringLiteral("TDBGridEhImportAsVCLDBIF.ReadPrefix: ") +
                  GridLibLanguageConsts()->InvalidVCLDBIFFormat());
}

// FieldNames exists for this run only, and the guard drops it even when the import raises.
void TDBGridEhImportAsVCLDBIF::ImportFromStream(TStream* AStream, bool IsImportAll) {
  FIgnoreAll = false;
  UseFieldNames = false;
  FieldNames = std::make_unique<TStringList>();
  auto release = ScopeGuard([this] { FieldNames.reset(); });
  TDBGridEhImport::ImportFromStream(AStream, IsImportAll);
}

// Checks the header, reads the column entries and loads the first value, leaving the stream just
// behind it.
void TDBGridEhImportAsVCLDBIF::ReadPrefix() {
  unsigned char H[12];
  if (FStream->Read(H, 12) != 12) FormatError();
  std::memcpy(Prefix.Signatura, H, 7);
  if (std::memcmp(Prefix.Signatura, "VCLDBIF", 7) != 0) FormatError();
  Prefix.Version = H[7];
  Prefix.ColCount = qint32(quint32(H[8]) | quint32(H[9]) << 8 | quint32(H[10]) << 16 | quint32(H[11]) << 24);
  // Each column entry takes at least two bytes: a count the rest cannot hold is refused before anything grows.
  const Int64 Left = FStream->Size() - FStream->Position();
  // Ten columns need at least 20 more bytes. The product is taken in 64 bits, so a huge count
  // cannot overflow and pass the test.
  if (Prefix.ColCount < 0 || Int64(Prefix.ColCount) * 2 > Left) FormatError();
  for (Integer i = 0; i < Prefix.ColCount; ++i) {
    unsigned char Visible;
    if (FStream->Read(&Visible, 1) != 1) FormatError();
    QByteArray Name;
    for (;;) {
      char C;
      if (FStream->Read(&C, 1) != 1) FormatError();
      if (C == 0) break;
      Name += C;
    }
    if (!Name.isEmpty()) UseFieldNames = true;
    // The object slot carries the visibility byte as a number; it does not point to an object and
    // must not be dereferenced.
    FieldNames->AddObject(AnsiString::FromBytes(Name), reinterpret_cast<TObject*>(quintptr(Visible)));
  }
  // Records without columns hold no values: reading them would never reach the end of the input.
  if (Prefix.ColCount == 0) {
    Eos = true;
    return;
  }
  // ImportValue expects a value to be loaded already when the first row starts.
  ReadValueFromVCLDBIFStream();
}

void TDBGridEhImportAsVCLDBIF::ReadValueFromVCLDBIFStream() {
  // Behind the end tag there may be no more bytes, and another read would raise a format error.
  if (Eos) return;
  // Clearing all three first means that tagNone needs no work: the value stays empty, which
  // ImportValue takes as nothing to store.
  LastValue = Variant();
  LastIsBinary = false;
  LastBytes.clear();
  unsigned char Tag;
  if (FStream->Read(&Tag, 1) != 1) FormatError();
  auto ReadLength = [this](bool Even) {
    unsigned char L[4];
    if (FStream->Read(L, 4) != 4) FormatError();
    const qint32 N = qint32(quint32(L[0]) | quint32(L[1]) << 8 | quint32(L[2]) << 16 | quint32(L[3]) << 24);
    // A length of 2 to the power of 31 or more turns negative here and is refused. Wide text must
    // have an even length, since each unit takes two bytes.
    if (N < 0 || (Even && N % 2 != 0) || Int64(N) > FStream->Size() - FStream->Position()) FormatError();
    return N;
  };
  auto ReadBytes = [this](qint32 N) {
    QByteArray B;
    B.resize(N);
    if (N > 0 && FStream->Read(B.data(), N) != N) FormatError();
    return B;
  };
  switch (Tag) {
    case tagEnd:
      Eos = true;
      break;
    case tagNone:
      break;
    case tagNull:
      LastValue = Variant::Null();
      break;
    case tagInt: {
      const QByteArray B = ReadBytes(4);
      if (B.size() != 4) FormatError();
      const auto* U = reinterpret_cast<const unsigned char*>(B.constData());
      LastValue = Variant(int(qint32(quint32(U[0]) | quint32(U[1]) << 8 | quint32(U[2]) << 16 | quint32(U[3]) << 24)));
      break;
    }
    case tagFloat: {
      if (FStream->Size() - FStream->Position() < 8) FormatError();
      const QByteArray B = ReadBytes(8);
      double D;
      std::memcpy(&D, B.constData(), 8);
      LastValue = Variant(D);
      break;
    }
    case tagAnsi:
      LastValue = Variant(AnsiString::FromBytes(ReadBytes(ReadLength(false))));
      break;
    case tagBinary:
      // The raw bytes are kept for blob fields, while the text made from them serves targets of
      // other types.
      LastBytes = ReadBytes(ReadLength(false));
      LastIsBinary = true;
      LastValue = Variant(AnsiString::FromBytes(LastBytes));
      break;
    case tagWide: {
      const QByteArray B = ReadBytes(ReadLength(true));
      String S;
      S.resize(B.size() / 2);
      // Units are joined from low and high byte, so the result does not depend on the machine's
      // byte order.
      for (qsizetype i = 0; i < S.size(); ++i)
        S[i] = QChar(char16_t(quint8(B[2 * i]) | quint8(B[2 * i + 1]) << 8));
      LastValue = Variant(S);
      break;
    }
    default:
      throw Exception(QStringLiteral("ReadValueFromVCLDBIFStream: Unixpected value type: ") + QString::number(Tag));
  }
}

void TDBGridEhImportAsVCLDBIF::ImportRow(TColumnsEhList* Columns) {
  // Runs over the columns of the data, not of the grid. With 5 in the data and 3 in the grid, the
  // last two values are read and dropped, which keeps the next row aligned.
  for (Integer i = 0; i < Prefix.ColCount; ++i) ImportValue(i < Columns->Count() ? Columns->Items(i) : nullptr);
}

// Stores the loaded value if the column accepts it, then loads the next one. Column may be null
// for a value that has no place in the grid.
void TDBGridEhImportAsVCLDBIF::ImportValue(TColumnEh* Column) {
  if (Eos) return;
  if (!LastValue.IsEmpty() && Column && Column->CanModify(false)) {
    TDataSet* DS = impexp_detail::GridDataSet(FDBGridEh);
    TField* Target = Column->Field();
    Variant Value = LastValue;
    bool Ok = true;
    if (Column->LookupParams()->LookupActive()) {
      TStringList Items;
      Items.SetCommaText(VarToStr(LastValue));
      const std::vector<TField*> Keys = DS ? DS->GetFieldList(Column->LookupParams()->KeyFieldNames())
                                           : std::vector<TField*>();
      // One key field takes its item; a comma text that does not fit the keys is refused as bad data.
      Ok = Keys.size() == 1 && Items.Count() >= 1;
      if (Ok) {
        Target = Keys[0];
        Value = Variant(Items.Strings(0));
      }
    }
    if (Ok && PrepareColumnForValue(Column, Target)) {
      AssignGuarded(FIgnoreAll, [&] {
        // A numeric field cannot take an empty text, so it is set to null instead.
        if (dynamic_cast<TNumericField*>(Target) && !Value.IsNull() && VarToStr(Value).isEmpty())
          Column->SetValueAsVariant(Variant::Null());
        else if (LastIsBinary && dynamic_cast<TBlobField*>(Target))
          Target->SetAsBytes(TBytes(LastBytes));
        else
          Column->SetValueAsVariant(Value);
      });
    }
  }
  // Runs even when the value was not stored; otherwise the same value would be offered to the next
  // column.
  ReadValueFromVCLDBIFStream();
}
