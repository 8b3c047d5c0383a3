// ADO data sets: static client cursors over a fully fetched result, and the value conversions both ways.
#include <QRegularExpression>
#include <bit>
#include <cmath>
#include <cstring>

#include "framework/ado/ADODB.h"
#include "framework/ado/ADODBInternal.h"
#include "framework/db/DBFilterExpr.h"
#include "framework/rtl/Verification.h"

using namespace ado_detail;

namespace {

// The server's notation for numbers, made once: building the settings costs more than reading a number.
const TFormatSettings& InvariantSettings() {
  // A function-local static is built on the first call and lives until the program ends, so
  // callers may keep the reference.
  static const TFormatSettings S = TFormatSettings::Invariant();
  return S;
}

// A fetched date (packed as OdbcPack::Pack packs it: year, month and day, no time) as TDateTime's day number,
// by the civil calendar's arithmetic; false for what it does not cover (years before 1 or after 9999, a time
// part, a day the month lacks), which goes the plain way.
bool FetchedDateDays(Int64 Packed, double& Days) {
  // The shifts follow the packed layout: the year starts at bit 46, the month takes four bits from
  // bit 42, the day five bits from bit 37. The 37 bits below them belong to the time and must be
  // zero here.
  const UInt64 U = UInt64(Packed);
  const int Y = int(std::uint16_t(U >> 46)), M = int((U >> 42) & 0xF), D = int((U >> 37) & 0x1F);
  if ((U & ((UInt64(1) << 37) - 1)) != 0 || Y < 1 || Y > 9999 || M < 1 || M > 12 || D < 1) return false;
  static constexpr int MonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool Leap = (Y % 4 == 0 && Y % 100 != 0) || Y % 400 == 0;
  // The bool adds as 0 or 1, so February allows 29 in a leap year and 28 otherwise. A refused date
  // is not an error: the caller falls back to the plain conversion.
  if (D > MonthDays[M - 1] + (M == 2 && Leap)) return false;
  // Days from 1970-01-01 (the era-based form of the proleptic Gregorian calendar), then from 1899-12-30.
  const int Yr = Y - (M <= 2);
  // Y is at least 1, so Yr is at least 0 and plain integer division rounds the right way; negative
  // years would need a floor.
  const int Era = Yr / 400;
  const int Yoe = Yr - Era * 400;
  // The year is counted from March, which puts the leap day at its end and lets one formula serve
  // every month. 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
  const int Doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int Doe = Yoe * 365 + Yoe / 4 - Yoe / 100 + Doy;
  // An era of 400 years has 146097 days; 719468 moves the origin to 1970-01-01 and 25569 moves it
  // on to 1899-12-30. Traced for 1970-01-01: Yr 1969, Era 4, Yoe 369, Doy 306, Doe 135080, so
  // 584388 + 135080 - 719468 + 25569 = 25569.
  Days = double(Int64(Era) * 146097 + Doe - 719468 + 25569);
  return true;
}

// Exact decimal text of a Currency ("-12.5").
String CurrencyText(Currency C) {
  // Val counts ten-thousandths. The magnitude is taken in unsigned arithmetic because the lowest
  // Int64 has no positive counterpart, and negating it as a signed number would overflow.
  const bool Neg = C.Val < 0;
  const UInt64 A = Neg ? UInt64(0) - UInt64(C.Val) : UInt64(C.Val);
  String S = QString::number(A / 10000);
  if (const UInt64 F = A % 10000) {
    // The fraction is padded to four digits before its trailing zeros go, so leading zeros
    // survive: 500 becomes "0500" and then "05". F is not zero here, so the loop stops at a digit.
    // A Val of -125000 gives 12 and 5000, hence "-12.5".
    String Frac = QStringLiteral("%1").arg(F, 4, 10, QLatin1Char('0'));
    while (Frac.endsWith(QLatin1Char('0'))) Frac.chop(1);
    S += QLatin1Char('.') + Frac;
  }
  return Neg ? QLatin1Char('-') + S : S;
}

// Currency from a decimal text with at most four decimals after rounding half away from zero.
bool DecimalTextToCurrency(QStringView T, Currency& C) {
  bool Neg = false;
  qsizetype I = 0;
  if (I < T.size() && (T[I] == u'-' || T[I] == u'+')) Neg = T[I++] == u'-';
  Int64 Whole = 0;
  Int64 Frac = 0;
  int FracDigits = 0;
  bool RoundUp = false, Any = false;
  for (; I < T.size() && T[I].isDigit(); ++I) {
    // The bound is tested before the digit is added. It keeps Whole at or below 922337203685469,
    // so that Whole * 10000 plus the fraction and the rounding unit still fits an Int64. A longer
    // number returns false rather than wrapping.
    if (Whole > (INT64_MAX / 10000 - 9) / 10) return false;
    Whole = Whole * 10 + (T[I].unicode() - u'0');
    Any = true;
  }
  if (I < T.size() && T[I] == u'.') {
    for (++I; I < T.size() && T[I].isDigit(); ++I) {
      Any = true;
      // The first four decimals are kept and the fifth decides the rounding. Later digits are
      // still walked over, so that the end-of-text check below works.
      if (FracDigits < 4) {
        Frac = Frac * 10 + (T[I].unicode() - u'0');
        ++FracDigits;
      } else if (FracDigits == 4) {
        RoundUp = T[I] >= u'5';
        ++FracDigits;
      }
    }
  }
  // At least one digit is required and nothing may follow the number, so "NaN", an empty text, a
  // lone sign or an exponent is refused and C stays untouched.
  if (!Any || I != T.size()) return false;
  // Missing decimals are filled up to ten-thousandths: "1.5" has Frac 5 after one digit and
  // becomes 5000.
  for (int K = std::min(FracDigits, 4); K < 4; ++K) Frac *= 10;
  // Rounding works on the magnitude and the sign comes last, which makes it symmetric: "-0.00005"
  // gives a raw -1. A carry needs no special case, as "1.99995" gives 10000 + 9999 + 1 = 20000,
  // which is 2.
  Int64 V = Whole * 10000 + Frac + (RoundUp ? 1 : 0);
  C = Currency::FromRaw(Neg ? -V : V);
  return true;
}

// Picks the field type for a value that came without one. FMTBcd and SQL time stamp are recognised
// by calls, ahead of the switch over the built-in codes. The integer widths share ftLargeint,
// because VariantToOdbc sends all integer field types the same way; a kind not listed travels as
// text.
TFieldType FieldTypeOfVariant(const Variant& V) {
  if (VarIsFMTBcd(V)) return ftFMTBcd;
  if (V.VarType() == VarSQLTimeStamp()) return ftTimeStamp;
  if (V.VarType() == (varArray | varByte)) return ftBlob;
  switch (V.VarType()) {
    case varBoolean:
      return ftBoolean;
    case varShortInt:
    case varByte:
    case varSmallint:
    case varWord:
    case varInteger:
    case varLongWord:
    case varInt64:
    case varUInt64:
      return ftLargeint;
    case varSingle:
    case varDouble:
      return ftFloat;
    case varCurrency:
      return ftBCD;
    case varDate:
      return ftDateTime;
    default:
      return ftWideString;
  }
}

}  // namespace

namespace ado_detail {

// The field type, not the variant's own type, decides the form sent to the driver; ftUnknown falls
// back to the variant's type. Empty and null are handled first, so the conversions below see a
// real value.
TOdbcValue VariantToOdbc(const Variant& Value, TFieldType DataType) {
  if (Value.IsEmpty() || Value.IsNull()) return TOdbcValue::Null();
  const TFieldType T = DataType == ftUnknown ? FieldTypeOfVariant(Value) : DataType;
  try {
    switch (T) {
      case ftBoolean:
        return TOdbcValue::FromBool(Value.AsBoolean());
      case ftSmallint:
      case ftInteger:
      case ftWord:
      case ftAutoInc:
      case ftLargeint:
      case ftLongWord:
      case ftShortint:
      case ftByte:
        // An unsigned value above INT64_MAX has no Int64 form, so it raises an error instead of
        // reaching the server as another number.
        if (Value.VarType() == varUInt64 && Value.RawUInt64() > UInt64(INT64_MAX))
          throw EConvertError(QStringLiteral("Integer overflow"));
        return TOdbcValue::FromInt64(Value.AsInt64());
      case ftFloat:
      case ftSingle:
      case ftExtended:
        return TOdbcValue::FromDouble(Value.AsDouble());
      case ftCurrency:
      case ftBCD:
      case ftFMTBcd: {
        // FMTBcd and Currency values go over as decimal text made from their own digits. Taking
        // them through a double would lose digits beyond its precision.
        if (VarIsFMTBcd(Value)) return TOdbcValue::FromBcd(BcdToStr(VarToBcd(Value), InvariantSettings()));
        if (Value.VarType() == varCurrency) return TOdbcValue::FromBcd(CurrencyText(Value.AsCurrency()));
        if (VarIsStr(Value)) {
          // Either decimal separator; the driver gets C notation.
          String S = Value.AsString().trimmed();
          S.replace(QLatin1Char(','), QLatin1Char('.'));
          return TOdbcValue::FromBcd(S);
        }
        // Infinity and NaN have no decimal notation and are refused before formatting.
        const double D = Value.AsDouble();
        if (!std::isfinite(D)) throw EConvertError(QStringLiteral("Not a finite number"));
        // Ten decimals are written, then trailing zeros and a bare point are cut: 12.5 goes from
        // "12.5000000000" to "12.5", 100 from "100.0000000000" to "100". The zeros of 100 itself
        // stay, because the pattern must reach the end of the text and the point stands in
        // between.
        return TOdbcValue::FromBcd(QString::number(D, 'f', 10).remove(QRegularExpression(QStringLiteral("\\.?0+$"))));
      }
      case ftDate: {
        Word Y, M, D;
        DecodeDate(Value.AsDateTime(), Y, M, D);
        return TOdbcValue::FromDate(TOdbcDate{SmallInt(Y), Byte(M), Byte(D)});
      }
      case ftTime: {
        Word H, Mi, S, Ms;
        DecodeTime(Value.AsDateTime(), H, Mi, S, Ms);
        // DecodeTime yields milliseconds and the driver's time takes microseconds: 250 becomes
        // 250000.
        return TOdbcValue::FromTime(TOdbcTime{Byte(H), Byte(Mi), Byte(S), Integer(Ms) * 1000});
      }
      case ftTimeStamp:
      case ftOraTimeStamp:
        // A SQL time stamp is copied part by part, without a detour through TDateTime and its
        // floating-point day fraction. Other values take the TDateTime way below.
        if (Value.VarType() == VarSQLTimeStamp()) {
          const TSQLTimeStamp S = VarToSQLTimeStamp(Value);
          return TOdbcValue::FromTimeStamp(
              TOdbcTimeStamp{TOdbcDate{SmallInt(S.Year), Byte(S.Month), Byte(S.Day)},
                             TOdbcTime{Byte(S.Hour), Byte(S.Minute), Byte(S.Second), Integer(S.Fractions) * 1000}});
        }
        return TOdbcValue::FromDateTime(Value.AsDateTime());
      case ftDateTime:
        return TOdbcValue::FromDateTime(Value.AsDateTime());
      case ftBytes:
      case ftVarBytes:
      case ftBlob:
      case ftGraphic:
      case ftTypedBinary:
      case ftOraBlob:
      case ftStream:
        // A byte array goes over unchanged; any other value is turned into text and sent as its
        // UTF-8 bytes.
        if (Value.VarType() == (varArray | varByte)) return TOdbcValue::FromBytes(VarArrayToBytes(Value));
        return TOdbcValue::FromBytes(Value.AsString().toUtf8());
      default:
        return TOdbcValue::FromString(Value.AsString());
    }
  } catch (const EVariantError& E) {
    // The range and finiteness checks above throw EConvertError too, so callers meet one exception
    // class for a value that does not fit its field.
    throw EConvertError(E.Message());
  }
}

}  // namespace ado_detail

// ---- column types and cells --------------------------------------------------------------------------------
TFieldType ADOFieldType(const TOdbcColumn& Column, Integer* Size) {
  // Size means different things by type: characters for text, bytes for ftVarBytes, the scale for
  // the two decimal types. It stays 0 for the rest, long text and blobs included.
  Integer S = 0;
  TFieldType T = ftWideString;
  switch (Column.Kind) {
    case TOdbcKind::Null:
    case TOdbcKind::String:
      if (Column.IsLong()) {
        T = ftWideMemo;
      } else {
        // Narrow character columns are the booleans the driver turns into text (BoolsAsChar).
        T = (Column.SqlType == OdbcSqlType::VarChar || Column.SqlType == OdbcSqlType::Char) ? ftString : ftWideString;
        // A length that is missing or not below 65536 is replaced by 255.
        S = Column.Size > 0 && Column.Size < 65536 ? Integer(Column.Size) : 255;
      }
      break;
    case TOdbcKind::Bool:
      T = ftBoolean;
      break;
    case TOdbcKind::Int64:
      T = Column.SqlType == OdbcSqlType::SmallInt || Column.SqlType == OdbcSqlType::TinyInt ? ftSmallint
          : Column.SqlType == OdbcSqlType::Integer                                          ? ftInteger
                                                                                            : ftLargeint;
      break;
    case TOdbcKind::Double:
      T = ftFloat;
      break;
    case TOdbcKind::Bcd:
      // A Currency holds 4 decimals and 18 digits; plain numeric (reported with scale 0 but of any scale)
      // and wider numbers keep every digit in an FMTBcd.
      if (Column.Precision > 0 && Column.Precision <= 18 && Column.Scale <= 4 &&
          !(Column.TypeName.compare(QLatin1String("numeric"), Qt::CaseInsensitive) == 0 && Column.Precision == 28 &&
            Column.Scale == 0)) {
        // Precision 10 with scale 2 lands here; precision 20, or a scale of 6, goes to the FMTBcd
        // branch. ADOCellValue and the sink in FetchPendingRows choose their conversion by this
        // result.
        T = ftBCD;
      } else {
        T = ftFMTBcd;
      }
      S = Column.Scale;
      break;
    case TOdbcKind::Bytes:
      // Bytes with no known maximum length cannot be declared as ftVarBytes, which needs a size,
      // so they become a blob.
      T = Column.IsLong() || Column.Size <= 0 ? ftBlob : ftVarBytes;
      if (T == ftVarBytes) S = Integer(Column.Size);
      break;
    case TOdbcKind::Date:
      T = ftDate;
      break;
    case TOdbcKind::Time:
      T = ftTime;
      break;
    case TOdbcKind::TimeStamp:
      T = ftDateTime;
      break;
  }
  if (Size) *Size = S;
  return T;
}

// The column's kind tells how to read the cell, and the field type which variant form to give it.
// FetchPendingRows has its own fast paths for the same conversions: a change to one must be made
// in the other, or a data set would show different values depending on where its rows came from.
Variant ADOCellValue(const TOdbcResultSet& Rows, Int64 Row, Integer Col, TFieldType FieldType) {
  if (Rows.IsNull(Row, Col)) return Null();
  const TOdbcColumn& C = Rows.Column(Col);
  switch (C.Kind) {
    case TOdbcKind::Null:
      return Null();
    case TOdbcKind::String:
      return Variant(Rows.TextAt(Row, Col).toString());
    case TOdbcKind::Bool:
      return Variant(Rows.Int64At(Row, Col) != 0);
    case TOdbcKind::Int64: {
      const Int64 V = Rows.Int64At(Row, Col);
      // Large integer fields get an Int64 whatever the value. For narrower fields a value beyond
      // 32 bits stays an Int64 too, so it is not cut off.
      if (FieldType == ftLargeint || V < INT32_MIN || V > INT32_MAX) return Variant(V);
      return Variant(Integer(V));
    }
    case TOdbcKind::Double:
      return Variant(Rows.DoubleAt(Row, Col));
    case TOdbcKind::Bcd: {
      const QStringView T = Rows.TextAt(Row, Col);
      if (FieldType == ftBCD) {
        Currency Cur;
        if (DecimalTextToCurrency(T, Cur)) return Variant(Cur);
        return Null();  // "NaN"
      }
      TBcd B;
      // The server writes a point as decimal separator, so the invariant settings are used rather
      // than the user's. Text that is no number becomes null.
      if (TryStrToBcd(T.toString(), B, InvariantSettings())) return VarFMTBcdCreate(B);
      return Null();
    }
    case TOdbcKind::Bytes: {
      const QByteArrayView B = Rows.BytesAt(Row, Col);
      // The QByteArray constructor copies the bytes, so the variant does not depend on the result
      // set's buffer.
      return VarArrayFromBytes(QByteArray(B.data(), B.size()));
    }
    case TOdbcKind::Date:
    case TOdbcKind::Time:
    case TOdbcKind::TimeStamp:
      try {
        return Variant(Rows.Value(Row, Col).AsDateTime());
      } catch (const EConvertError&) {
        return Null();  // infinity and dates out of TDateTime's range
      }
  }
  return Null();
}

// ---- TCustomADODataSet ------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TCustomADODataSet, TCustomClientDataSetStore)

TCustomADODataSet::TCustomADODataSet(TComponent* AOwner)
    : TCustomClientDataSetStore(AOwner), FParameters(new TParameters(this)) {
  RegisterADOClasses();
}

// The order matters: closing still needs the statement and the connection, the statement was made
// from the connection's handle and goes before the data set signs off, and the parameters go last.
TCustomADODataSet::~TCustomADODataSet() {
  Destroying();
  Close();
  FStatement.reset();
  if (FConnection) FConnection->RegisterDataSet(this, false);
  delete FParameters;
}

// The data set is closed and its statement dropped while the old connection is still set, since a
// statement belongs to the connection it was made on. The free notification lets Notification
// clear the pointer if the new connection is destroyed first. Null simply detaches.
void TCustomADODataSet::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  if (Active()) Close();
  FStatement.reset();
  if (FConnection) {
    FConnection->RegisterDataSet(this, false);
    FConnection->RemoveFreeNotification(this);
  }
  FConnection = Value;
  if (FConnection) {
    FConnection->RegisterDataSet(this, true);
    FConnection->FreeNotification(this);
  }
}

// The connection is going away: whatever depends on it is released first, then the pointer is
// cleared so that the destructor does not call into a dead object.
void TCustomADODataSet::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomClientDataSetStore::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FConnection) {
    if (Active()) Close();
    FStatement.reset();
    FConnection = nullptr;
  }
}

// Unread rows are gone with the connection. With the flag cleared, a later DropPendingRows returns
// at once instead of closing a cursor that no longer exists. Rows already in the store are not
// touched.
void TCustomADODataSet::ConnectionClosed() {
  FPendingFetch = false;
  FStatement.reset();
}

// Switching off drops the statement at once, as it may hold prepared text. Switching on takes
// effect at the next run, when RunStatement passes the flag along.
void TCustomADODataSet::SetPrepared(bool Value) {
  FPrepared = Value;
  if (!Value) FStatement.reset();
}

// A kept statement belongs to the old text, so it goes. While loading, the parameters are left
// alone; Loaded parses the text if the list is still empty by then.
void TCustomADODataSet::CommandTextChanged() {
  FStatement.reset();
  if (FParamCheck && !ComponentState().Contains(csLoading)) FParameters->ParseSQL(GetCommandText(), true);
}

void TCustomADODataSet::Loaded() {
  // The parameter list first: a data set streamed as active opens in the base's Loaded.
  if (FParamCheck && FParameters->Count() == 0) FParameters->ParseSQL(GetCommandText(), true);
  TCustomClientDataSetStore::Loaded();
}

void TCustomADODataSet::CheckConnection() {
  if (!FConnection) throw EADOError(Format(QStringLiteral("%s: Missing Connection or ConnectionString"), {Name()}));
  FConnection->CheckConnected(this);
}

// Runs the command in one of two ways. Without Fetch it runs to its end and just the row count is
// kept. With Fetch the cursor stays open and FPendingFetch is set: InternalInitFieldDefs then
// reads the columns from the statement, and InternalLoadRecords fetches the rows from it.
void TCustomADODataSet::RunStatement(const String& SQL, bool Fetch, Int64* RowsAffected) {
  CheckConnection();
  if (SQL.trimmed().isEmpty()) throw EADOError(Format(QStringLiteral("%s: CommandText is empty"), {Name()}));
  // The statement may be reused below, so a cursor left open by an earlier run is closed first. A
  // failure in that close is raised here, before the new text runs.
  DropPendingRows();
  QStringList Marks;
  // Marks is filled while the text is converted and tells BindValues which values to supply.
  // Without ParamCheck the text goes to the driver as it stands, with no values.
  const String Converted = FParamCheck ? OdbcConvertParams(SQL, &Marks) : SQL;
  const QList<TOdbcValue> Values = FParamCheck ? FParameters->BindValues(Marks) : QList<TOdbcValue>();
  // A prepared statement kept from the last run is used again; otherwise a new one is made on the
  // current connection.
  if (!FStatement) FStatement = std::make_unique<TOdbcStatement>(FConnection->Odbc());
  FStatement->QueryTimeout = EffectiveTimeout(FCommandTimeout, FConnection);
  // The statement goes unless it holds the prepared text or rows wait on it to be fetched.
  struct TRelease {
    TCustomADODataSet* Self;
    ~TRelease() {
      // The flags are read on leaving the function, by return or by exception. FPendingFetch turns
      // true in the last line, so an error before that still frees an unprepared statement.
      if (!Self->FPrepared && !Self->FPendingFetch) Self->FStatement.reset();
    }
  } Release{this};
  if (!Fetch) {
    _Recordset RS = RunOnStatement(*FStatement, Converted, Values, FPrepared, FPreparedText, FMaxRecords);
    if (RowsAffected) *RowsAffected = RS->RecordsAffected();
    return;
  }
  ExecuteOnStatement(*FStatement, Converted, Values, FPrepared, FPreparedText);
  if (RowsAffected) *RowsAffected = FStatement->RowsAffected();
  if (!FStatement->HasResultSet()) {
    // A prepared statement outlives this error, so its cursor is closed explicitly. The command
    // itself has already been executed when the exception is thrown.
    FStatement->CloseCursor();
    throw EADOError(Format(QStringLiteral("%s: The statement returned no rows to show"), {Name()}));
  }
  FResult.reset();
  FOwnResult = true;
  // The count serves FetchPendingRows as a hint for how much to reserve.
  FPendingRows = FStatement->RowsAffected();
  FPendingFetch = true;
}

// Ends a fetch that was not read to its end, and does nothing if none is pending. With Raise false
// a failing close is swallowed, which destructors and InternalClose rely on.
void TCustomADODataSet::DropPendingRows(bool Raise) {
  if (!FPendingFetch) return;
  // Cleared before the close is tried, so that a second call after a failure does not try again.
  FPendingFetch = false;
  if (!FStatement) return;
  try {
    FStatement->CloseCursor();
  } catch (...) {
    // A statement whose close failed is not reused, even a prepared one. Its text is forgotten
    // with it, so the next run prepares afresh.
    FStatement.reset();
    FPreparedText.clear();
    if (!Raise) return;
    // The exception is thrown again inside the handler to sort it by type: driver errors are
    // passed to RaiseOle, others leave unchanged.
    try {
      throw;
    } catch (const EOdbcError& E) {
      RaiseOle(E);
    }
  }
  if (!FPrepared) FStatement.reset();
}

void TCustomADODataSet::ExecuteStatement() { RunStatement(GetCommandText(), true, nullptr); }

void TCustomADODataSet::OpenCursor(bool InfoQuery) {
  // A recordset set through SetRecordset is shown as it is, without running the command. In the
  // other cases the command runs anew on each opening.
  if (FOwnResult || !FResult) ExecuteStatement();
  // The text may have changed since the last opening: the definitions follow the result.
  FieldDefs()->SetUpdated(false);
  TCustomClientDataSetStore::OpenCursor(InfoQuery);
}

// Builds the definitions from the open statement before a row has been fetched, or else from the
// recordset at hand. With neither, the base class decides.
void TCustomADODataSet::InternalInitFieldDefs() {
  // The statement can be reset while the flag is still set, for instance by SetPrepared(false) or
  // a changed text. The flag is corrected here, before Columns() would be called on a null
  // statement.
  if (!FStatement) FPendingFetch = false;
  if (!FResult && !FPendingFetch) {
    TCustomClientDataSetStore::InternalInitFieldDefs();
    return;
  }
  TFieldDefs* Defs = FieldDefs();
  Defs->BeginUpdate();
  try {
    Defs->Clear();
    const QList<TOdbcColumn>& Columns = FPendingFetch ? FStatement->Columns() : FResult->Rows().Columns();
    QStringList Used;
    for (Integer I = 0; I < Integer(Columns.size()); ++I) {
      const TOdbcColumn& C = Columns.at(I);
      Integer Size = 0;
      const TFieldType T = ADOFieldType(C, &Size);
      // Equal column names (o.id and id) get a number, as the platform names them: id, id_1.
      String Name = C.Name;
      // The search ignores case and runs on until a free name is found: three columns called id
      // become id, id_1 and id_2, and a number already taken by an earlier column is skipped.
      for (Integer K = 1; Used.contains(Name, Qt::CaseInsensitive); ++K) Name = C.Name + QStringLiteral("_%1").arg(K);
      Used.append(Name);
      TFieldDef* D = Defs->AddFieldDef();
      D->SetName(Name);
      D->SetDataType(T);
      D->SetSize(Size);
      if (T == ftBCD || T == ftFMTBcd) D->SetPrecision(C.Precision);
      // One definition per column, in column order. InternalLoadRecords and FetchPendingRows count
      // on this when they look up Items(C) for column C.
      D->SetFieldNo(I + 1);
    }
  } catch (...) {
    Defs->EndUpdate();
    throw;
  }
  Defs->EndUpdate();
}

// Rows come from one of two places: the statement still waiting to be fetched, which goes block by
// block, or a finished recordset, which is copied cell by cell here.
void TCustomADODataSet::InternalLoadRecords() {
  if (FPendingFetch && FStatement) {
    FetchPendingRows();
    return;
  }
  if (!FResult) return;
  const TOdbcResultSet& Rows = FResult->Rows();
  const Integer Cols = Rows.ColumnCount();
  std::vector<TFieldType> Types(static_cast<size_t>(Cols));
  // The types are read once before the loop, so the definitions are not looked up again for each
  // cell.
  for (Integer C = 0; C < Cols; ++C) Types[size_t(C)] = FieldDefs()->Items(C)->DataType();
  StoreReserve(Integer(std::min<Int64>(Rows.RowCount(), INT32_MAX)));
  for (Int64 R = 0; R < Rows.RowCount(); ++R) {
    std::vector<Variant> Values;
    Values.reserve(size_t(Cols));
    for (Integer C = 0; C < Cols; ++C) Values.push_back(ADOCellValue(Rows, R, C, Types[size_t(C)]));
    StoreAppendRow(Values);
  }
  // The rows now live in the store; a recordset given from outside stays for the next opening.
  if (FOwnResult) FResult.reset();
}

// The rows of the statement that ran, written into the store's columns block by block as the driver hands
// them over: the values become what ADOCellValue makes of them, without a copy of the whole result.
void TCustomADODataSet::FetchPendingRows() {
  // Receives the driver's values column by column. Each push must append exactly one value to its
  // column, a null if need be, and EndRow then commits the row; a missing value would shift the
  // rest of that column against the others.
  struct TSink : TOdbcRowSink {
    TCustomADODataSet* DS;
    std::vector<TOdbcKind> Kinds;
    std::vector<TFieldType> Types;
    bool Pending = false;  // values of a row not yet committed

    void PushNull(Integer Col) override {
      DS->StoreColumn(Col).AppendNull();
      Pending = true;
    }
    // V holds the value's 64 bits, read according to the column's kind: a number, a flag, the bit
    // pattern of a double, or a packed date or time. Where the store's column has the matching
    // native kind the value goes in directly, otherwise as the variant ADOCellValue would give.
    void PushFixed(Integer Col, Int64 V) override {
      TStoreColumn& C = DS->StoreColumn(Col);
      Pending = true;
      switch (Kinds[size_t(Col)]) {
        case TOdbcKind::Bool:
          if (C.Kind() == TStoreColumn::ckBool)
            C.AppendInt(V != 0 ? 1 : 0);
          else
            C.AppendValue(Variant(V != 0));
          return;
        case TOdbcKind::Int64:
          // The native appends are used when both the field type and the range fit. A value too
          // large for a 32-bit column goes in as an Int64 variant rather than being cut.
          if (C.Kind() == TStoreColumn::ckInt64 && Types[size_t(Col)] == ftLargeint)
            C.AppendInt(V);
          else if (C.Kind() == TStoreColumn::ckInt32 && V >= INT32_MIN && V <= INT32_MAX)
            C.AppendInt(V);
          else
            C.AppendValue(Types[size_t(Col)] == ftLargeint || V < INT32_MIN || V > INT32_MAX ? Variant(V)
                                                                                             : Variant(Integer(V)));
          return;
        case TOdbcKind::Double:
          if (C.Kind() == TStoreColumn::ckDouble)
            C.AppendDouble(std::bit_cast<double>(V));
          else
            C.AppendValue(Variant(std::bit_cast<double>(V)));
          return;
        case TOdbcKind::Date:
          // The day number by arithmetic, checked against the plain conversion under the verification switch.
          if (double Days; C.Kind() == TStoreColumn::ckDate && FetchedDateDays(V, Days)) {
            if (Verifying()) {
              const TDateTime Plain = TOdbcValue::FromFetched(TOdbcKind::Date, V).AsDateTime();
              if (Plain.Val != Days)
                VerifyFailed("fetched date", QStringLiteral("%1 read as day %2, the plain way %3")
                                                 .arg(TOdbcValue::FromFetched(TOdbcKind::Date, V).AsString())
                                                 .arg(Days)
                                                 .arg(Plain.Val));
            }
            C.AppendDouble(Days);
            return;
          }
          // Reached when the arithmetic does not cover the date or the store's column is no date
          // column. The kind is still Date, so FromFetched below reads the bits correctly.
          [[fallthrough]];
        case TOdbcKind::Time:
        case TOdbcKind::TimeStamp:
          // The error is caught for each value, so one date that cannot be shown does not end the
          // whole fetch.
          try {
            const TDateTime D = TOdbcValue::FromFetched(Kinds[size_t(Col)], V).AsDateTime();
            if (C.Kind() == TStoreColumn::ckDate)
              C.AppendDouble(D.Val);
            else
              C.AppendValue(Variant(D));
          } catch (const EConvertError&) {
            C.AppendNull();  // infinity and dates out of TDateTime's range stay null
          }
          return;
        default:
          C.AppendNull();
          return;
      }
    }
    void PushData(Integer Col, const void* P, size_t Bytes, Integer Length) override {
      TStoreColumn& C = DS->StoreColumn(Col);
      Pending = true;
      switch (Kinds[size_t(Col)]) {
        case TOdbcKind::String: {
          // Length counts UTF-16 units, while Bytes serves the binary case. The view points into
          // the driver's buffer and copies nothing by itself.
          const QStringView T(static_cast<const char16_t*>(P), Length);
          if (C.Kind() == TStoreColumn::ckText)
            C.AppendText(T);
          else
            C.AppendValue(Variant(T.toString()));
          return;
        }
        case TOdbcKind::Bcd: {
          const QStringView T(static_cast<const char16_t*>(P), Length);
          // The same rule as in ADOCellValue: ftBCD fields go through Currency, rounded to four
          // decimals, and text that is no number becomes null.
          if (Types[size_t(Col)] == ftBCD) {
            Currency Cur;
            if (!DecimalTextToCurrency(T, Cur))
              C.AppendNull();  // "NaN"
            else if (C.Kind() == TStoreColumn::ckCurrency)
              C.AppendInt(Cur.Val);
            else
              C.AppendValue(Variant(Cur));
            return;
          }
          // The server's plain form of up to 18 digits goes in as a scaled integer, without a TBcd.
          Int64 Unscaled = 0;
          Byte Scale = 0;
          // Text that ParseScaledDecimal does not take, or a column of another kind, goes on to
          // the TBcd conversion further down.
          if (C.Kind() == TStoreColumn::ckDecimal && ParseScaledDecimal(T, Unscaled, Scale)) {
            // The check compares the two TBcd values byte by byte, so they must agree in their
            // representation and not merely in value.
            if (Verifying()) {
              TBcd Plain;
              const TBcd Fast = ScaledDecimalToBcd(Unscaled, Scale);
              if (!TryStrToBcd(T.toString(), Plain, InvariantSettings()) ||
                  std::memcmp(&Plain, &Fast, sizeof(TBcd)) != 0)
                VerifyFailed("scaled decimal", QStringLiteral("%1 read as %2").arg(T.toString(), BcdToStr(Fast)));
            }
            C.AppendDecimal(Unscaled, Scale);
            return;
          }
          TBcd B;
          if (TryStrToBcd(T.toString(), B, InvariantSettings()))
            C.AppendValue(VarFMTBcdCreate(B));
          else
            C.AppendNull();
          return;
        }
        case TOdbcKind::Bytes:
          // The bytes are copied out of the driver's buffer here, as the QByteArray constructor
          // makes its own copy.
          C.AppendValue(VarArrayFromBytes(QByteArray(static_cast<const char*>(P), qsizetype(Bytes))));
          return;
        default:
          C.AppendNull();
          return;
      }
    }
    void EndRow() override {
      DS->StoreCommitRow();
      Pending = false;
    }
  } Sink;
  Sink.DS = this;
  const QList<TOdbcColumn>& Columns = FStatement->Columns();
  for (Integer C = 0; C < Integer(Columns.size()); ++C) {
    Sink.Kinds.push_back(Columns.at(C).Kind);
    Sink.Types.push_back(FieldDefs()->Items(C)->DataType());
  }
  // The driver reports the rows of the result; they are reserved once (within reason).
  if (FPendingRows > 0)
    StoreReserve(Integer(
        std::min<Int64>(FMaxRecords > 0 ? std::min<Int64>(FMaxRecords, FPendingRows) : FPendingRows, 10'000'000)));
  // The clean-up sits in a destructor so that it also runs when the fetch throws. It closes with
  // Raise false, because an exception leaving a destructor during unwinding would end the program.
  // After a successful fetch the cursor is already closed and the call finds nothing to do.
  struct TDone {
    TCustomADODataSet* Self;
    TSink* Sink;
    ~TDone() {
      // A fetch that failed inside a row leaves that row whole (its missing values null), so that the
      // columns keep one value per row. The fetch's own error is the one told.
      if (Sink->Pending) Self->StoreCommitRow();
      Self->DropPendingRows(false);
    }
  } Done{this, &Sink};
  try {
    // FetchInto drives the sink until the rows are in. A driver error is passed to RaiseOle, and
    // TDone then tidies up the row that was left half filled.
    FStatement->FetchInto(Sink, FMaxRecords);
  } catch (const EOdbcError& E) {
    RaiseOle(E);
  }
  // Every row is in: a close that fails now is told.
  DropPendingRows();
}

void TCustomADODataSet::InternalClose() {
  TCustomClientDataSetStore::InternalClose();
  // Closing runs from destructors too: a failing close of unread rows only drops the statement here.
  DropPendingRows(false);
  // An own result is dropped and the command runs again on the next opening; a recordset given
  // from outside stays.
  if (FOwnResult) FResult.reset();
}

// Sets the filter's text matching to the rules of ADO: the star is a wildcard, the underscore an
// ordinary character, wildcards count at the edges of a pattern, and case is ignored whatever
// Options says.
std::unique_ptr<TRecordFilter> TCustomADODataSet::CreateFilterExpr(const String& Text, TFilterOptions Options) {
  TFilterTextRules Rules;
  Rules.StarWildcard = true;
  Rules.UnderscoreIsLiteral = true;
  Rules.EdgeWildcardsOnly = true;
  Rules.AlwaysCaseInsensitive = true;
  return CreateExprFilter(this, Text, Options, Rules);
}

// Both conditions must hold: a data set that cannot write its rows back stays read-only even where
// the base class would allow editing.
bool TCustomADODataSet::GetCanModify() const { return WritesBack() && TCustomClientDataSetStore::GetCanModify(); }

// Closes and opens again, then returns to the same record number, not to the same row: if rows
// were added or removed, another row may stand there.
void TCustomADODataSet::Requery() {
  CheckActive();
  CheckBrowseMode();
  const Integer Rec = RecNo();
  DisableControls();
  try {
    Close();
    Open();
    // The number is capped by the new count: at record 8, with 5 rows coming back, the cursor goes
    // to record 5. Record 1 needs no move, as opening already starts there.
    if (Rec > 1 && RecordCount() > 0) SetRecNo(std::min(Rec, RecordCount()));
  } catch (...) {
    // The controls must be enabled again on both ways out, or they would stay frozen after a
    // failed opening.
    EnableControls();
    throw;
  }
  EnableControls();
}

// Closing comes first: InternalClose drops FResult when it is an own result, so a recordset
// assigned earlier would be lost. A null Value sets FOwnResult, which makes the next opening run
// the command again. The data set is not opened here.
void TCustomADODataSet::SetRecordset(const _Recordset& Value) {
  Close();
  FResult = Value;
  FOwnResult = !Value;
}

// Published properties shared by the ADO data sets.
template <class C>
static void PublishADODataSet(TPublisher<C>& P) {
  PublishDataSetProperties(P);
  P.Property("CommandTimeout", &C::CommandTimeout, &C::SetCommandTimeout).Default(-1);
  P.Property("Connection", &C::Connection, &C::SetConnection);
  P.Property("CursorLocation", &C::CursorLocation, &C::SetCursorLocation).Default(clUseClient);
  P.Property("CursorType", &C::CursorType, &C::SetCursorType).Default(ctStatic);
  P.Property("LockType", &C::LockType, &C::SetLockType).Default(ltOptimistic);
  P.Property("MaxRecords", &C::MaxRecords, &C::SetMaxRecords).Default(0);
  P.Property("ParamCheck", &C::ParamCheck, &C::SetParamCheck).Default(true);
  P.ReadOnly("Parameters", &C::Parameters);
  P.Property("Prepared", &C::Prepared, &C::SetPrepared).Default(false);
  P.Property("Sort", &C::Sort, &C::SetSort);
}

// ---- TADOQuery ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TADOQuery, TCustomADODataSet)

TADOQuery::TADOQuery(TComponent* AOwner) : TCustomADODataSet(AOwner), FSQL(new TStringList) {
  // A change to the list reports to SQLChanged, so the caller need not announce a new text.
  FSQL->OnChange = [this](TObject* Sender) { SQLChanged(Sender); };
}

// The data set closes while it is still a TADOQuery: once the base destructor runs, virtual calls
// no longer reach this class. The handler is removed before the list is deleted, so that the list
// cannot call back into an object being destroyed.
TADOQuery::~TADOQuery() {
  Destroying();
  Close();
  FSQL->OnChange = nullptr;
  delete FSQL;
}

// While the component is being loaded nothing is closed, and CommandTextChanged leaves the
// parameters to Loaded.
void TADOQuery::SQLChanged(TObject*) {
  if (!ComponentState().Contains(csLoading) && Active()) Close();
  CommandTextChanged();
}

// Notes the driver's count when the command has run; InternalLoadRecords replaces it after the
// fetch with the number of rows the store holds.
void TADOQuery::ExecuteStatement() {
  Int64 Rows = -1;
  RunStatement(GetCommandText(), true, &Rows);
  FRowsAffected = Integer(Rows);
}

void TADOQuery::InternalLoadRecords() {
  TCustomADODataSet::InternalLoadRecords();
  FRowsAffected = StoreRowCount();
}

// Runs the text without a cursor. Rows already loaded stay as they are, but rows still unread from
// an earlier run are dropped by RunStatement.
Integer TADOQuery::ExecSQL() {
  Int64 Rows = -1;
  RunStatement(GetCommandText(), false, &Rows);
  FRowsAffected = Integer(Rows);
  return FRowsAffected;
}

PUBLISHED_BEGIN(TADOQuery)
  PublishADODataSet(P);
  PUBLISH_PROPERTY(SQL, &TADOQuery::SQL, &TADOQuery::SetSQL);
  // Active is published last, after the connection, parameters and text that opening depends on.
  PublishDataSetActive(P);
PUBLISHED_END

// ---- TADOTable ---------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TADOTable, TCustomADODataSet)

TADOTable::TADOTable(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

// Closed here as well as in the base destructor, because virtual calls made there no longer reach
// the overrides of TADOTable, such as GetCommandText.
TADOTable::~TADOTable() {
  Destroying();
  Close();
}

void TADOTable::SetTableName(const String& Value) {
  if (Value == FTableName) return;
  if (Active()) Close();
  FTableName = Value;
}

// A blank table name gives an empty text, which RunStatement turns into its "CommandText is empty"
// error instead of sending a broken select.
String TADOTable::GetCommandText() const {
  if (FTableName.trimmed().isEmpty()) return String();
  return QStringLiteral("select * from ") + QuotedSqlIdent(FTableName.trimmed());
}

namespace {
// Binary values are byte arrays, which the variant equality refuses to compare: they compare by their bytes.
bool SameRowValue(const Variant& Old, const Variant& New) {
  // If just one side is an array, as when null gives way to bytes, the values count as different
  // without being converted.
  if (VarIsArray(Old) || VarIsArray(New))
    return VarIsArray(Old) && VarIsArray(New) && VarArrayToBytes(Old) == VarArrayToBytes(New);
  return VarSameValue(Old, New);
}
}  // namespace

// Writes one changed row to the server. Row holds the values as read, NewValues those to be
// stored; a delete does not read NewValues. The statement uses ? markers, so Values must be filled
// in the order in which the markers appear in the text.
void TADOTable::ApplyRowUpdate(TUpdateKind Kind, const TStoreRow* Row, const std::vector<Variant>* NewValues) {
  CheckConnection();
  const String Table = QuotedSqlIdent(FTableName.trimmed());
  QList<TOdbcValue> Values;
  QStringList Sets, Where, Cols, Marks;
  auto Column = [this](Integer I) { return FieldDefs()->Items(I); };
  // The smaller of the two counts bounds the loops, so that an index is valid for both the row's
  // values and the definitions.
  const Integer Count = std::min<Integer>(DataValueCount(), FieldDefs()->Count());
  // The row as read identifies it: every column that can be compared.
  auto AddWhere = [&] {
    for (Integer I = 0; I < Count; ++I) {
      const TFieldType T = Column(I)->DataType();
      if (ftBlobTypes.Contains(T)) continue;
      const Variant& Old = Row->Values[size_t(I)];
      // In SQL a comparison with null is not true even for null, so such a column is tested with
      // "is null" and adds no entry to Values.
      if (Old.IsNull() || Old.IsEmpty()) {
        Where.append(QuotedSqlIdent(Column(I)->Name()) + QStringLiteral(" is null"));
      } else {
        Where.append(QuotedSqlIdent(Column(I)->Name()) + QStringLiteral(" = ?"));
        Values.append(VariantToOdbc(Old, T));
      }
    }
  };
  String SQL;
  switch (Kind) {
    case ukModify:
      for (Integer I = 0; I < Count; ++I) {
        const Variant& Old = Row->Values[size_t(I)];
        const Variant& New = (*NewValues)[size_t(I)];
        // Unchanged columns stay out of the set clause, so the server is asked to write just what
        // the user changed.
        if (SameRowValue(Old, New)) continue;
        Sets.append(QuotedSqlIdent(Column(I)->Name()) + QStringLiteral(" = ?"));
        Values.append(VariantToOdbc(New, Column(I)->DataType()));
      }
      // Nothing differs, so no statement and no transaction are started.
      if (Sets.isEmpty()) return;
      // Called after the set values are in place, since the where markers come second. Changing b
      // from 2 to 3 in a row with a = 1 gives "set b = ? where a = ? and b = ?" with the values 3,
      // 1, 2.
      AddWhere();
      SQL = QStringLiteral("update ") + Table + QStringLiteral(" set ") + Sets.join(QStringLiteral(", ")) +
            QStringLiteral(" where ") + Where.join(QStringLiteral(" and ")) + QStringLiteral(" returning *");
      break;
    case ukInsert:
      for (Integer I = 0; I < Count; ++I) {
        const Variant& New = (*NewValues)[size_t(I)];
        // Null columns are left out of the insert, so the server can fill in their defaults. If
        // none is left, the "default values" form is used, as an empty column list would not be
        // valid.
        if (New.IsNull() || New.IsEmpty()) continue;
        Cols.append(QuotedSqlIdent(Column(I)->Name()));
        Marks.append(QStringLiteral("?"));
        Values.append(VariantToOdbc(New, Column(I)->DataType()));
      }
      SQL = Cols.isEmpty()
                ? QStringLiteral("insert into ") + Table + QStringLiteral(" default values returning *")
                : QStringLiteral("insert into ") + Table + QStringLiteral(" (") + Cols.join(QStringLiteral(", ")) +
                      QStringLiteral(") values (") + Marks.join(QStringLiteral(", ")) + QStringLiteral(") returning *");
      break;
    case ukDelete:
      AddWhere();
      SQL = QStringLiteral("delete from ") + Table + QStringLiteral(" where ") + Where.join(QStringLiteral(" and "));
      break;
  }
  // A statement of its own keeps the data set's FStatement, with its prepared text or unread rows,
  // out of this.
  TOdbcStatement St(Connection()->Odbc());
  St.QueryTimeout = EffectiveTimeout(CommandTimeout(), Connection());
  String Unused;
  _Recordset RS;
  // Several equal rows must not change together: the statement runs in a transaction of its own unless
  // the application holds one, and more than one row affected undoes it.
  const bool OwnTrans = !Connection()->InTransaction();
  if (OwnTrans) Connection()->BeginTrans();
  try {
    RS = RunOnStatement(St, SQL, Values, false, Unused, 0);
    // Update and insert end in "returning *", so their rows are counted in the result. The delete
    // returns none and relies on the driver's count.
    const Int64 Affected = Kind == ukDelete ? RS->RecordsAffected() : RS->RecordCount();
    if (Affected != 1)
      throw EADOError(Affected == 0 ? QStringLiteral("Row cannot be located for updating. Some values may have been "
                                                     "changed since it was last read.")
                                    : QStringLiteral("Insufficient key column information for updating or "
                                                     "refreshing."));
    if (OwnTrans) Connection()->CommitTrans();
  } catch (...) {
    // Just a transaction begun here is rolled back; one held by the application stays open, and
    // the exception leaves the decision to it. The connection is asked first, since the error may
    // have ended the transaction or the connection itself.
    if (OwnTrans && Connection()->Connected() && Connection()->InTransaction()) {
      try {
        Connection()->RollbackTrans();
      } catch (...) {
      }
    }
    // An error from the rollback was swallowed above, so this rethrows the failure that started
    // it.
    throw;
  }
  // Defaults and triggers: the record shows the row as the server stored it.
  if (Kind != ukDelete && NewValues && RS->RecordCount() == 1) {
    // The server's values are written back into the caller's vector through the cast, so that
    // vector must not itself be a const object.
    auto& Target = const_cast<std::vector<Variant>&>(*NewValues);
    const TOdbcResultSet& R = RS->Rows();
    // Columns are matched by position: "returning *" lists them in the same table order as the
    // "select *" that opened the data set.
    for (Integer I = 0; I < Count && I < R.ColumnCount(); ++I)
      Target[size_t(I)] = ADOCellValue(R, 0, I, Column(I)->DataType());
  }
}

PUBLISHED_BEGIN(TADOTable)
  PublishADODataSet(P);
  PUBLISH_PROPERTY(IndexFieldNames, &TADOTable::IndexFieldNames, &TADOTable::SetIndexFieldNames);
  PUBLISH_PROPERTY(ReadOnly, &TADOTable::ReadOnly, &TADOTable::SetReadOnly).Default(false);
  PUBLISH_PROPERTY(TableName, &TADOTable::TableName, &TADOTable::SetTableName);
  PublishDataSetActive(P);
PUBLISHED_END

// ---- TADODataSet -------------------------------------------------------------------------------------------
IMPLEMENT_CLASS(TADODataSet, TCustomADODataSet)

TADODataSet::TADODataSet(TComponent* AOwner) : TCustomADODataSet(AOwner) {}

// As in TADOTable, closing here still reaches this class's own overrides.
TADODataSet::~TADODataSet() {
  Destroying();
  Close();
}

// Assigning the same text again changes nothing, so an open data set stays open and its prepared
// statement and parameters are kept. A new text closes first, while the old one is still in place.
void TADODataSet::SetCommandText(const String& Value) {
  if (Value == FCommandText) return;
  if (Active()) Close();
  FCommandText = Value;
  CommandTextChanged();
}

PUBLISHED_BEGIN(TADODataSet)
  PublishADODataSet(P);
  PUBLISH_PROPERTY(CommandText, &TADODataSet::CommandText, &TADODataSet::SetCommandText);
  PublishDataSetActive(P);
PUBLISHED_END
