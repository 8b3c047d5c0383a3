// The storage in the component stream: every field kind saved in both forms and loaded back equal, the binary
// form read by an independent Python reader, damaged streams refused with the storage left as it was.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/rtl/DateUtils.h"
#include "framework/rtl/FMTBcd.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SqlTimSt.h"
#include "framework/rtl/SysUtils.h"
#include "grid/memtable/MemTableDataEh.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {

// The tests read an empty result as "nothing was raised", so both refusals and successes can be
// checked through this one text.
String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F); }

struct Kind {
  const char* Name;
  TFieldType Type;
  // Passed on as the field's size. For BCDV the 4 is the scale, which the text form shows as
  // "Scale = 4".
  Integer Size;
};
// The order here is the column order everywhere else: Fill's rows give their values by position,
// and the Python test expects TS at index 8. A kind added or moved here needs the same change in
// each of those places.
const Kind Kinds[] = {{"ID", ftInteger, 0},        {"NAME", ftString, 10},    {"WNAME", ftWideString, 20},
                      {"AMOUNT", ftFloat, 0},      {"PRICE", ftCurrency, 0},  {"BCDV", ftFMTBcd, 4},
                      {"FLAG", ftBoolean, 0},      {"DT", ftDateTime, 0},     {"TS", ftTimeStamp, 0},
                      {"TSO", ftTimeStampOffset, 0}, {"BLOB", ftBlob, 0},     {"BIG", ftLargeint, 0},
                      {"VAR", ftVariant, 0},       {"ORA", ftOraBlob, 0}};
constexpr Integer KindCount = Integer(std::size(Kinds));

// Bytes({}) gives an array of no bytes, which is a value of its own and not Null; the blob checks
// depend on that difference.
Variant Bytes(std::initializer_list<int> B) {
  QByteArray A;
  for (int X : B) A.append(char(X));
  return VarArrayFromBytes(A);
}

// Builds one field per entry of Kinds, then posts three records of 14 values each, one value per
// field in the same order.
void Fill(TMemTableDataEh& M) {
  for (const Kind& K : Kinds) M.DataStruct()->BuildDataFieldForDef(K.Name, K.Type, K.Size, 0);
  // The values go in before Post, so the record is complete when it is posted. The index of a
  // value is the index of its field.
  auto Add = [&M](std::vector<Variant> Values) {
    TMemoryRecordEh* R = M.RecordsList()->NewRecord();
    for (size_t I = 0; I < Values.size(); ++I) R->SetDataValue(Integer(I), dvvValueEh, Values[I]);
    R->Post();
  };
  // Hours and minutes of the offset both carry the sign: -5 and -30 are written as "-05:30".
  TSQLTimeStampOffset Off{2024, 3, 5, 10, 20, 30, 0, -5, -30};
  Add({1, "abc", String::fromUtf8("Привет"), 1.5, Variant(Currency(12.34)), VarFMTBcdCreate(123.45, 10, 4),
       true, EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 30, 0), VarSQLTimeStampCreate(TSQLTimeStamp{2024, 3, 5, 10, 20, 30, 5}),
       VarSQLTimeStampOffsetCreate(Off), Bytes({1, 2, 255}), Variant(Int64(1234567890123)), "x", Bytes({7})});
  // An empty blob and Nulls everywhere else.
  Add({2, Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Null(), Bytes({}), Null(), Null(), Null()});
  // A Null blob, a timestamp without milliseconds, a zero offset.
  Add({3, "", "", 0.0, Variant(Currency(0)), Null(), false, Null(), VarSQLTimeStampCreate(TSQLTimeStamp{1999, 12, 31, 23, 59, 59, 0}),
       VarSQLTimeStampOffsetCreate(TSQLTimeStampOffset{2000, 1, 1, 0, 0, 0, 0, 0, 0}), Null(), Null(), 42, Bytes({})});
}

// Everything a load must carry over (or leave alone), one line each.
std::string Snapshot(TMemTableDataEh& M) {
  // Display label, display width and display values are not part of this text, so a test that
  // cares about them has to compare them itself.
  QStringList Out;
  for (Integer I = 0; I < M.DataStruct()->Count(); ++I) {
    TMTDataFieldEh* F = M.DataStruct()->DataFields(I);
    Out << QString("%1 %2 %3 %4 %5").arg(F->ClassName(), F->FieldName()).arg(Integer(F->DataType())).arg(F->Size()).arg(F->Name());
  }
  for (Integer R = 0; R < M.RecordsList()->Count(); ++R)
    for (Integer I = 0; I < M.DataStruct()->Count(); ++I) {
      // Null is tested first and byte arrays next, so an empty blob ("bytes:") never compares
      // equal to a Null one ("<null>"). Other values are prefixed with their variant type, so a
      // number that comes back in another type shows up even if its text is the same.
      const Variant V = M.RecordsList()->Value(R, I);
      Out << (VarIsNull(V) ? QString("<null>")
              : VarIsArray(V) ? QString("bytes:") + QString::fromLatin1(VarArrayToBytes(V).toHex())
              // A variant field keeps the value, not the integer's width: the text form writes the smallest.
              : M.DataStruct()->DataFields(I)->DataType() == ftVariant ? VarToStr(V)
                                                                         : QString::number(V.VarType()) + ":" + VarToStr(V));
    }
  Out << QString("autoinc %1 tag %2").arg(M.AutoIncrement()->CurValue()).arg(M.Tag());
  return Out.join(u'\n').toStdString();
}

// Switches both Store flags on in M and leaves them on after the call. The result is a copy of the
// bytes, because the memory stream is gone once the function returns.
QByteArray Save(TMemTableDataEh& M, TDfmStreamFormatEh Format = dfmBinaryEh) {
  M.StoreStructInStream = M.StoreRecordsInStream = true;
  TMemoryStream S;
  M.SaveToStream(&S, Format);
  return QByteArray(static_cast<const char*>(S.Memory()), qsizetype(S.Size()));
}

void Load(TMemTableDataEh& M, const QByteArray& Data) {
  TMemoryStream S;
  S.WriteBuffer(Data.constData(), Data.size());
  // Writing leaves the position at the end, where a load would find nothing to read.
  S.SetPosition(0);
  M.LoadFromStream(&S);
}

TEST(StorageStream, EveryKindLoadsBackEqualInBothForms) {
  // FMTBcd values are written with a point whatever the user's separator.
  const Char Saved = FormatSettings.DecimalSeparator;
  FormatSettings.DecimalSeparator = u',';
  // The separator is global to the process, so it has to be put back even when an ASSERT below
  // returns early.
  auto Restore = ScopeGuard([Saved] { FormatSettings.DecimalSeparator = Saved; });
  TMemTableDataEh M(nullptr);
  Fill(M);
  // The two promotions bring the counter to -3, a value that is not the default and is therefore
  // written; the text form is searched for it below.
  M.AutoIncrement()->Promote();
  M.AutoIncrement()->Promote();
  M.SetTag(7);
  // These three settings are outside Snapshot and are compared one by one after each load.
  M.DataStruct()->FieldByName("NAME")->SetDisplayLabel(String::fromUtf8("Имя"));
  M.DataStruct()->FieldByName("AMOUNT")->SetDisplayWidth(12);
  M.DataStruct()->FieldByName("FLAG")->SetDisplayValues("Y;N");
  const std::string Before = Snapshot(M);

  QTemporaryDir Dir;
  for (TDfmStreamFormatEh Format : {dfmBinaryEh, dfmTextEh}) {
    SCOPED_TRACE(Format == dfmBinaryEh ? "binary" : "text");
    const String File = Dir.filePath(Format == dfmBinaryEh ? "t.bin" : "t.txt");
    // Unlike Save, this sets no Store flags, yet the comparison below only holds if the file has
    // both the structure and the records.
    M.SaveToFile(File, Format);
    TMemTableDataEh L(nullptr);
    // The loaded structure must replace this field, not join it: Before has no OLD line, so a
    // leftover would make the snapshots differ.
    L.DataStruct()->BuildDataFieldForDef("OLD", ftInteger, 0, 0);
    // No format is passed, so the load has to tell the binary and the text form apart from the
    // content.
    L.LoadFromFile(File);
    EXPECT_EQ(Snapshot(L), Before);
    EXPECT_EQ(L.DataStruct()->FieldByName("NAME")->DisplayLabel(), String::fromUtf8("Имя"));
    EXPECT_EQ(L.DataStruct()->FieldByName("AMOUNT")->DisplayWidth(), 12);
    EXPECT_EQ(L.DataStruct()->FieldByName("FLAG")->DisplayValues(), "Y;N");
    L.RecordsList()->CheckConsistency();
    // Records read from a stream are not changes.
    EXPECT_FALSE(L.RecordsList()->HasCachedChanges());
  }
  QFile Text(Dir.filePath("t.txt"));
  ASSERT_TRUE(Text.open(QIODevice::ReadOnly));
  const QByteArray T = Text.readAll();
  EXPECT_TRUE(T.startsWith("object TMemTableDataEh")) << T.left(80).constData();
  EXPECT_TRUE(T.contains("AutoIncCurValue = -3")) << T.constData();
  EXPECT_TRUE(T.contains("'123.45'")) << T.constData();
  EXPECT_TRUE(T.contains("NumericDataType = fdtFMTBcdEh")) << T.constData();
  EXPECT_TRUE(T.contains("Scale = 4")) << T.constData();
}

TEST(StorageStream, DefaultsAreLeftOutAndEmptyTablesWriteNoData) {
  TMemTableDataEh M(nullptr);
  M.DataStruct()->BuildDataFieldForDef("ID", ftInteger, 0, 0);
  M.DataStruct()->BuildDataFieldForDef("NAME", ftString, 20, 0);
  TMemoryStream Bin, Txt;
  // Saved in binary and then converted, so the checks on the text below tell what the binary form
  // holds. Both Store flags are on, so the missing "Data =" comes from there being no records.
  const QByteArray B = Save(M);
  Bin.WriteBuffer(B.constData(), B.size());
  Bin.SetPosition(0);
  ObjectBinaryToText(&Bin, &Txt);
  const QByteArray T(static_cast<const char*>(Txt.Memory()), qsizetype(Txt.Size()));
  // The search runs over the whole text, so a property whose name merely contains one of these
  // words would fail the check too.
  EXPECT_FALSE(T.contains("AutoIncCurValue"));
  EXPECT_FALSE(T.contains("Data ="));
  EXPECT_FALSE(T.contains("Size"));       // the string's default 20
  EXPECT_FALSE(T.contains("Alignment"));  // each class's default
  EXPECT_FALSE(T.contains("Scale"));      // an integer is not sizable
  EXPECT_TRUE(T.contains("Precision = 15"));
  EXPECT_TRUE(T.contains("AutoIncrement = False"));
  EXPECT_TRUE(T.contains("StringDataType = fdtStringEh"));
  TMemTableDataEh L(nullptr);
  Load(L, B);
  // Properties left out of the stream must come back as the same defaults, for example the size 20
  // of NAME.
  EXPECT_EQ(Snapshot(L), Snapshot(M));
}

TEST(StorageStream, PythonReaderSeesTheWrittenValues) {
  QTemporaryDir Dir;
  TMemTableDataEh M(nullptr);
  Fill(M);
  const String File = Dir.filePath("t.bin");
  M.SaveToFile(File);
  QProcess P;
  P.start("python3", {TestEnv::SourceDir() + "/tests/grid/memtable/memtabledata/read_storage_stream.py", File});
  // Also false when python3 cannot be started, so a missing interpreter fails the test here.
  ASSERT_TRUE(P.waitForFinished(60000));
  ASSERT_EQ(P.exitCode(), 0) << P.readAllStandardError().constData();
  // Output that is not valid JSON gives an empty object, and the class check on the next line then
  // fails.
  const QJsonObject Doc = QJsonDocument::fromJson(P.readAllStandardOutput()).object();
  EXPECT_EQ(Doc["class"].toString(), "TMemTableDataEh");
  const QJsonArray Fields = Doc["fields"].toArray();
  ASSERT_EQ(Fields.size(), KindCount);
  // The reader gives each property, like each record value, as a pair of tag and value; element 1
  // is the value.
  for (Integer I = 0; I < KindCount; ++I)
    EXPECT_EQ(Fields[I].toObject()["props"].toObject()["FieldName"].toArray()[1].toString(), Kinds[I].Name);
  EXPECT_EQ(Fields[0].toObject()["class"].toString(), "TMTNumericDataFieldEh");
  EXPECT_EQ(Fields[8].toObject()["class"].toString(), "TMTSQLTimeStampDataFieldEh");
  const QJsonArray Recs = Doc["records"].toArray();
  ASSERT_EQ(Recs.size(), 3);
  // Finds the column by its name in Kinds and returns the pair of tag and value the reader saw
  // there.
  auto At = [&Recs](int R, const char* Field) {
    for (Integer I = 0; I < KindCount; ++I)
      if (QString(Kinds[I].Name) == Field) return Recs[R].toArray()[I].toArray();
    // A field name not in Kinds gives an empty array, whose tag reads as an empty text and so
    // matches no row of the table.
    return QJsonArray();
  };
  struct Expect {
    int Rec;
    const char* Field;
    const char* Tag;
    QJsonValue Value;
  };
  // The tag shows how a value was stored, not only what it is: the integer 1 takes an Int8, while
  // 1234567890123 needs an Int64. Timestamps are texts in which zero milliseconds and a zero
  // offset are left out, so 5 ms ends in ".005" and the 1999 value ends at the seconds. A Nil
  // comes with a JSON null, an empty blob with an empty array.
  const Expect Table[] = {
      {0, "ID", "Int8", 1},
      {0, "NAME", "String", "abc"},
      {0, "WNAME", "WString", QString::fromUtf8("Привет")},
      {0, "AMOUNT", "Extended", 1.5},
      {0, "PRICE", "Currency", 12.34},
      {0, "BCDV", "String", "123.45"},
      {0, "FLAG", "True", true},
      {0, "TS", "String", "2024-03-05T10:20:30.005"},
      {0, "TSO", "String", "2024-03-05T10:20:30-05:30"},
      {0, "BLOB", "Binary", QJsonArray{1, 2, 255}},
      {0, "BIG", "Int64", 1234567890123.0},
      {0, "VAR", "String", "x"},
      {0, "ORA", "Binary", QJsonArray{7}},
      {1, "NAME", "Nil", QJsonValue()},
      {1, "BLOB", "Binary", QJsonArray{}},
      {2, "TS", "String", "1999-12-31T23:59:59"},
      {2, "TSO", "String", "2000-01-01T00:00:00"},
      {2, "BLOB", "Nil", QJsonValue()},
  };
  for (const Expect& E : Table) {
    SCOPED_TRACE(std::string(E.Field) + " of record " + std::to_string(E.Rec));
    const QJsonArray V = At(E.Rec, E.Field);
    EXPECT_EQ(V[0].toString(), E.Tag);
    EXPECT_EQ(V[1], E.Value);
  }
  // The date-time travels as the framework's date value: days since 1899-12-30.
  EXPECT_DOUBLE_EQ(At(0, "DT")[1].toDouble(), double(EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 30, 0)));
}

TEST(StorageStream, DamagedStreamsAreRefusedAndTheStorageKeepsItsContent) {
  TMemTableDataEh Src(nullptr);
  Fill(Src);
  const QByteArray Good = Save(Src);
  TMemTableDataEh M(nullptr);
  M.DataStruct()->BuildDataFieldForDef("KEEP", ftString, 5, 0);
  TMemoryRecordEh* R = M.RecordsList()->NewRecord();
  R->SetDataValue(0, dvvValueEh, "kept");
  R->Post();
  const std::string Before = Snapshot(M);
  // Every proper prefix is tried, from the empty stream up to one byte short of the whole. The
  // same M takes all of them, so it must be unchanged after each.
  for (qsizetype Len = 0; Len < Good.size(); ++Len) {
    EXPECT_NE(ErrorOf([&] { Load(M, Good.left(Len)); }), String()) << "cut at " << Len;
    // Stops at the first change, since every later comparison would fail for the same reason.
    ASSERT_EQ(Snapshot(M), Before) << "cut at " << Len;
  }
  // A flipped bit either still reads as some storage or is refused with the storage as it was.
  for (qsizetype I = 0; I < Good.size(); ++I)
    for (int Bit : {0, 3, 7}) {
      QByteArray Bad = Good;
      // Bits 0, 3 and 7 flip the masks 1, 8 and 128, one at a time, in each byte of the stream.
      Bad[I] = char(Bad[I] ^ (1 << Bit));
      // A fresh storage for each flip, because a load that is accepted replaces the content and
      // would spoil the next comparison.
      TMemTableDataEh T(nullptr);
      T.DataStruct()->BuildDataFieldForDef("KEEP", ftString, 5, 0);
      const std::string Mine = Snapshot(T);
      if (!ErrorOf([&] { Load(T, Bad); }).isEmpty()) ASSERT_EQ(Snapshot(T), Mine) << "byte " << I << " bit " << Bit;
      // Runs after both outcomes: a storage read from a changed stream must be as sound inside as
      // one that refused it.
      T.RecordsList()->CheckConsistency();
    }
}

TEST(StorageStream, Errors) {
  // Records without a structure read into the structure the storage has.
  auto RecordsOnly = [](std::vector<std::pair<const char*, TFieldType>> Fields, std::vector<Variant> Values) {
    TMemTableDataEh S(nullptr);
    for (auto& [N, T] : Fields) S.DataStruct()->BuildDataFieldForDef(N, T, 0, 0);
    TMemoryRecordEh* R = S.RecordsList()->NewRecord();
    for (size_t I = 0; I < Values.size(); ++I) R->SetDataValue(Integer(I), dvvValueEh, Values[I]);
    R->Post();
    // Only the records flag is set. The stream must not bring a structure along, or it would
    // replace the target's fields and the mismatches below could not arise.
    S.StoreRecordsInStream = true;
    TMemoryStream Out;
    S.SaveToStream(&Out);
    return QByteArray(static_cast<const char*>(Out.Memory()), qsizetype(Out.Size()));
  };
  struct Case {
    const char* What;
    QByteArray Stream;
    // The fields the loading storage has beforehand; the values in the stream are read against
    // these.
    std::vector<std::pair<const char*, TFieldType>> Target;
    const char* Error;
  };
  // Each mismatch comes from saving under one structure and loading under another. The timestamp
  // case saves a plain string, which is parsed only because the target field is a timestamp, and
  // the month "xx" then fails as a number.
  const Case Cases[] = {
      {"not a stream", "hello world", {{"A", ftInteger}}, "Invalid stream format."},
      {"a number for a blob", RecordsOnly({{"A", ftInteger}}, {5}), {{"A", ftBlob}}, "Invalid property value"},
      {"fewer values than fields", RecordsOnly({{"A", ftInteger}}, {5}), {{"A", ftInteger}, {"B", ftInteger}},
       "Invalid property value"},
      {"more values than fields", RecordsOnly({{"A", ftInteger}, {"B", ftInteger}}, {5, 6}), {{"A", ftInteger}},
       "Invalid property value"},
      {"digits of a timestamp", RecordsOnly({{"A", ftString}}, {"2024-xx-01T00:00:00"}), {{"A", ftTimeStamp}},
       "'xx' is not a valid integer value"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    TMemTableDataEh M(nullptr);
    for (auto& [N, T] : C.Target) M.DataStruct()->BuildDataFieldForDef(N, T, 0, 0);
    const std::string Before = Snapshot(M);
    EXPECT_EQ(ErrorOf([&] { Load(M, C.Stream); }), C.Error);
    // The target holds no records, so this shows that its fields are unchanged and that no partly
    // read record stays behind.
    EXPECT_EQ(Snapshot(M), Before);
  }
  // A value that was never assigned cannot be saved.
  TMemTableDataEh M(nullptr);
  M.DataStruct()->BuildDataFieldForDef("A", ftInteger, 0, 0);
  TMemoryRecordEh* R = M.RecordsList()->NewRecord();
  R->Post();
  // Written straight into the record's data after Post, to leave an unassigned variant there. That
  // is not the same as Null, which is saved as Nil.
  R->Data()[0] = Variant();
  EXPECT_EQ(ErrorOf([&] { Save(M); }), "\"TMemoryRecordEh.WriteData\" - Invalid variant type - varEmpty");
}

}  // namespace
