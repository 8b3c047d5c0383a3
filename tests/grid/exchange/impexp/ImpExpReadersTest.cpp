// The grid's readers and writers on in-memory data: the binary exchange format's exact bytes and its reader
// against cut, random and hostile input; the tab-separated text reader's cells, line ends and terminator;
// the XML Spreadsheet writer's document checked by xmllint; the ZIP provider's archive checked by unzip.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "framework/rtl/ScopeGuard.h"
#include "grid/base/XMLSpreadsheetFormatEh.h"
#include "grid/base/ZipFileProviderEh.h"
#include "grid/exchange/DBGridEhImpExp.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestTools.h"

namespace {

// Makes a deep copy, so the result stays valid after the stream is gone, and NUL bytes are kept
// because the length is passed explicitly.
QByteArray Bytes(TMemoryStream& S) { return QByteArray(static_cast<const char*>(S.Memory()), qsizetype(S.Size())); }

// A grid over an in-memory data set: id (integer), name (wide text), qty (float).
struct MemGrid {
  // Owns the data set, the source and the grid created below. The raw pointers are plain
  // references and die with this member.
  TComponent Owner{nullptr};
  TTestDataSet* DS;
  TDataSource* Source;
  TDBGridEh* Grid;
  // AllText: three text fields, which take any value without a conversion error.
  explicit MemGrid(std::vector<std::vector<Variant>> Rows, bool Append = true, bool AllText = false) {
    // Definitions and rows must be in place before Open, and the grid gets its columns before it
    // is tied to the source.
    DS = new TTestDataSet(&Owner);
    DS->FieldDefs()->Add("id", AllText ? ftWideString : ftInteger, AllText ? 400 : 0);
    DS->FieldDefs()->Add("name", ftWideString, 400);
    DS->FieldDefs()->Add("qty", AllText ? ftWideString : ftFloat, AllText ? 400 : 0);
    DS->Rows = std::move(Rows);
    DS->Open();
    Source = new TDataSource(&Owner);
    Source->SetDataSet(DS);
    Grid = new TDBGridEh(&Owner);
    for (const char* F : {"id", "name", "qty"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetDataSource(Source);
    // The set leaves out appending, so an import can fill the existing rows but has no right to
    // add new ones at the end.
    if (!Append) Grid->SetAllowedOperations({alopInsertEh, alopUpdateEh, alopDeleteEh});
  }
  // Every record as "id|name|qty" ("~" for Null).
  QStringList Dump() {
    // An import may leave its last record unposted. It is stored here so that it appears in the
    // dump; a test that wants a half-read record dropped must call Cancel first.
    if (DS->State() == dsEdit || DS->State() == dsInsert) DS->Post();
    QStringList R;
    for (DS->First(); !DS->Eof(); DS->Next()) {
      QStringList Row;
      for (Integer i = 0; i < 3; ++i) {
        TField* F = DS->Fields()->Fields(i);
        // Null becomes "~" while an empty text leaves nothing between the bars, so the two stay
        // distinguishable. Floats come out with a decimal comma, as in "1,5".
        Row << (F->IsNull() ? QStringLiteral("~") : F->AsString());
      }
      R << Row.join(u'|');
    }
    return R;
  }
  void Import(TClass Class, const QByteArray& Input) {
    TBytesStream S(Input);
    DS->First();
    ImportGridWithClassEh(Class, Grid, &S, true);
  }
};

// Returns the message of the exception that F throws, or an empty string when F ends normally; the
// tests below use the empty result as the sign of success.
String ErrorOf(const std::function<void()>& F) { return TestTools::MessageOf(F); }

}  // namespace

TEST(VCLDBIF, WritesTheDocumentedBytesForTwoIntegerColumns) {
  TComponent Owner(nullptr);
  auto* DS = new TTestDataSet(&Owner);
  DS->FieldDefs()->Add("a", ftInteger);
  DS->FieldDefs()->Add("b", ftInteger);
  DS->AddRow({1, Variant::Null()});
  DS->AddRow({3, 4});
  DS->Open();
  auto* Source = new TDataSource(&Owner);
  Source->SetDataSet(DS);
  auto* Grid = new TDBGridEh(&Owner);
  Grid->Columns()->Add()->SetFieldName("a");
  Grid->Columns()->Add()->SetFieldName("b");
  Grid->SetDataSource(Source);
  TMemoryStream S;
  ExportGridWithClassEh(TDBGridEhExportAsVCLDBIF::StaticClass(), Grid, &S, true);
  // The signature "VCLDBIF" and a 01 byte, the column count 2 as a little-endian 32-bit integer,
  // then two bytes per column. Values follow row by row: tag 03 with a 32-bit integer (1, 3 and 4
  // here), tag 02 alone for Null, and tag 00 as the end of the data.
  const QByteArray Expected = QByteArray::fromHex(
      "56434c4442494601" "02000000" "0100" "0100"
      "0301000000" "02" "0303000000" "0304000000" "00");
  EXPECT_EQ(Bytes(S).toHex(), Expected.toHex());
}

TEST(VCLDBIF, RoundTripKeepsTypesNullsAndDropsSurplusColumns) {
  MemGrid From({{1, "Ёж \";{}\\", 1.5}, {2, Variant::Null(), Variant::Null()}, {3, "", -0.25}});
  TMemoryStream S;
  ExportGridWithClassEh(TDBGridEhExportAsVCLDBIF::StaticClass(), From.Grid, &S, true);
  // One existing row against three incoming ones: the import has to overwrite the first record and
  // append the other two.
  MemGrid To({{7, "x", 9.0}});
  To.Import(TDBGridEhImportAsVCLDBIF::StaticClass(), Bytes(S));
  EXPECT_EQ(To.Dump(), QStringList({"1|Ёж \";{}\\|1,5", "2|~|~", "3||-0,25"}));

  // Two input columns into three target columns leave the third alone; a block longer than the data stops
  // at the end tag.
  MemGrid Narrow({{5, "five", 5.0}});
  // A hidden column is not exported, so the stream carries two columns while the target grid still
  // has three.
  Narrow.Grid->Columns()->Items(2)->SetVisible(false);
  TMemoryStream Two;
  ExportGridWithClassEh(TDBGridEhExportAsVCLDBIF::StaticClass(), Narrow.Grid, &Two, true);
  MemGrid Target({{1, "one", 1.0}}, false);
  // The appended 0x05 is itself a value tag, so a reader that went on past the end tag would take
  // the garbage for another value. The quantity in the target stays 1 because the input has no
  // third column.
  Target.Import(TDBGridEhImportAsVCLDBIF::StaticClass(), Bytes(Two) + QByteArray("\x05garbage", 8));
  EXPECT_EQ(Target.Dump(), QStringList({"5|five|1"}));

  // Importing everything starts at the first record wherever the cursor stands.
  MemGrid Three({{7, "x", 9.0}, {8, "y", 8.0}, {9, "z", 7.0}});
  // Puts the cursor on the third record; an import that began there would leave the first two rows
  // unchanged.
  Three.DS->Last();
  TBytesStream In(Bytes(S));
  ImportGridWithClassEh(TDBGridEhImportAsVCLDBIF::StaticClass(), Three.Grid, &In, true);
  EXPECT_EQ(Three.Dump(), QStringList({"1|Ёж \";{}\\|1,5", "2|~|~", "3||-0,25"}));
}

TEST(VCLDBIF, BadInputIsRefusedWithTheFormatMessage) {
  MemGrid From({{1, "один", 1.5}, {2, "два", Variant::Null()}});
  TMemoryStream S;
  ExportGridWithClassEh(TDBGridEhExportAsVCLDBIF::StaticClass(), From.Grid, &S, true);
  const QByteArray Good = Bytes(S);
  const String Message = QStringLiteral("TDBGridEhImportAsVCLDBIF.ReadPrefix: Неверный формат VCLDBIF");

  // Cut at every offset: the reader names the format error; rows read before the cut stay.
  for (qsizetype Cut = 0; Cut < Good.size(); ++Cut) {
    MemGrid To({}, true);
    EXPECT_EQ(ErrorOf([&] { To.Import(TDBGridEhImportAsVCLDBIF::StaticClass(), Good.left(Cut)); }), Message)
        << "cut at " << Cut;
    // The exception may leave a record half filled. Cancel discards it, as Dump would otherwise
    // post it and count it as a row.
    To.DS->Cancel();
    EXPECT_LE(To.Dump().size(), 2);
  }
  // A valid prefix for one column: eight signature bytes, four for the count, two for the column.
  // The length 14 is given because the literal contains NULs.
  const QByteArray Head("VCLDBIF\x01\x01\x00\x00\x00\x01\x00", 14);
  // Most inputs break one length or count: 0xFFFFFFFF reads as -1, 3 bytes cannot hold whole
  // UTF-16 units, and 0x7F000000 or 0x7FFFFFFF far exceeds what follows. The literal before "abc"
  // is split, since \x00abc would be read as one hex escape.
  struct Case {
    const char* Name;
    QByteArray Input;
    String Error;
  } Cases[] = {
      {"negative length", Head + QByteArray("\x05\xff\xff\xff\xff", 5), Message},
      {"odd length of a wide text", Head + QByteArray("\x07\x03\x00\x00\x00" "abc\x00", 9), Message},
      {"length beyond the bytes left", Head + QByteArray("\x06\x00\x00\x00\x7f", 5), Message},
      {"column count the rest cannot hold", QByteArray("VCLDBIF\x01\xff\xff\xff\x7f\x01\x00\x00", 15), Message},
      {"negative column count", QByteArray("VCLDBIF\x01\xff\xff\xff\xff\x00", 13), Message},
      {"wrong signature", QByteArray("VCLDBIX\x01\x00\x00\x00\x00\x00", 13), Message},
      {"unknown tag", Head + QByteArray("\x09", 1),
       QStringLiteral("ReadValueFromVCLDBIFStream: Unixpected value type: 9")},
  };
  for (const Case& C : Cases) {
    MemGrid To({}, true);
    EXPECT_EQ(ErrorOf([&] { To.Import(TDBGridEhImportAsVCLDBIF::StaticClass(), C.Input); }), C.Error) << C.Name;
  }
  // No columns: no records, whatever follows (reading would otherwise append empty records forever).
  {
    MemGrid To({}, true);
    EXPECT_EQ(ErrorOf([&] {
                To.Import(TDBGridEhImportAsVCLDBIF::StaticClass(),
                          QByteArray("VCLDBIF\x01\x00\x00\x00\x00\x01\x00\x03\x01\x00\x00", 18));
              }),
              String());
    EXPECT_TRUE(To.Dump().isEmpty());
  }
  // Random bytes after a valid head: an error in the format's words or a clean end, never a crash.
  QRandomGenerator Rng(20261212);
  // The generator has a fixed seed, so a failing input comes back on the next run.
  for (int i = 0; i < 300; ++i) {
    QByteArray Input = Head;
    // The upper bound is exclusive, so 1 to 39 bytes are added. If the first one is 0, it is the
    // end tag and the import ends cleanly.
    for (int k = Rng.bounded(1, 40); k > 0; --k) Input += char(Rng.bounded(256));
    // With text fields a random value cannot fail on conversion to a number, so an error that
    // appears must come from the format reader.
    MemGrid To({}, true, true);
    const String E = ErrorOf([&] { To.Import(TDBGridEhImportAsVCLDBIF::StaticClass(), Input); });
    if (!E.isEmpty()) {
      EXPECT_TRUE(E == Message || E.startsWith(QStringLiteral("ReadValueFromVCLDBIFStream"))) << E.toStdString();
    }
  }
}

TEST(TabText, CellsLineEndsAndTerminator) {
  struct Case {
    const char* Name;
    QString Text;
    QStringList Rows;
  } Cases[] = {
      {"two rows", "1\ta\t2\r\n2\tb\t3", {"1|a|2", "2|b|3"}},
      {"final line break", "1\ta\t2\r\n2\tb\t3\r\n", {"1|a|2", "2|b|3"}},
      // Empty cells are empty texts: a number gets Null, a text stays empty.
      {"empty cells", "1\t\t\r\n\t\t4", {"1||~", "~||4"}},
      {"lone LF is text", "1\tx\ny\t5", {"1|x\ny|5"}},
      {"surplus cells dropped", "1\ta\t2\textra\tmore", {"1|a|2"}},
      {"ends at NUL", QString("1\ta\t2") + QChar(0) + "\r\n9\tz\t9", {"1|a|2"}},
      {"hostile texts", "3\t'; drop table x; --\t1\r\n4\t<b>&amp;</b>{\\rtf1}=SUM(A1)\t2",
       {"3|'; drop table x; --|1", "4|<b>&amp;</b>{\\rtf1}=SUM(A1)|2"}},
  };
  for (const Case& C : Cases) {
    // The same cases go through both readers, which must agree on the cells whatever the encoding.
    for (bool Unicode : {false, true}) {
      MemGrid To({}, true);
      QByteArray In;
      // The UTF-16 input is the raw code units, two bytes per unit and without a byte order mark.
      // The explicit size carries the text past the embedded NUL, so it is the reader that has to
      // stop there.
      if (Unicode)
        In = QByteArray(reinterpret_cast<const char*>(C.Text.utf16()), C.Text.size() * 2);
      else
        In = AnsiString(C.Text).Bytes();
      To.Import(Unicode ? TDBGridEhImportAsUnicodeText::StaticClass() : TDBGridEhImportAsText::StaticClass(), In);
      EXPECT_EQ(To.Dump(), C.Rows) << C.Name << (Unicode ? " (UTF-16)" : " (ANSI)");
    }
  }
  // A CR without LF is refused; the rows before it stay.
  for (bool Unicode : {false, true}) {
    MemGrid To({}, true);
    // The CR after "b" is followed by "3" instead of LF, so the error comes in the middle of the
    // second record.
    const QString T = "1\ta\t2\r\n2\tb\r3";
    const QByteArray In = Unicode ? QByteArray(reinterpret_cast<const char*>(T.utf16()), T.size() * 2)
                                  : AnsiString(T).Bytes();
    const String E = ErrorOf([&] {
      To.Import(Unicode ? TDBGridEhImportAsUnicodeText::StaticClass() : TDBGridEhImportAsText::StaticClass(), In);
    });
    EXPECT_EQ(E, String(Unicode ? "TDBGridEhImportAsUnicodeText.CheckState: " : "TDBGridEhImportAsText.CheckState: ") +
                     "Неверный формат текста");
    // Drops the unfinished second record before Dump can post it.
    To.DS->Cancel();
    // value(0) yields an empty string for an empty list, so a lost first row shows up as a failed
    // comparison and not as an out-of-range access.
    EXPECT_EQ(To.Dump().value(0), "1|a|2");
  }
}

TEST(TabText, ExportsWithoutQuotingInBothEncodings) {
  MemGrid From({{1, "Щи\t\"да\"", 1.5}, {2, Variant::Null(), Variant::Null()}});
  // Without this the column titles would be written as the first line.
  From.Grid->SetOptions(From.Grid->Options() - DBGridEh::dgTitles);
  TMemoryStream A, U;
  ExportGridWithClassEh(TDBGridEhExportAsText::StaticClass(), From.Grid, &A, true);
  ExportGridWithClassEh(TDBGridEhExportAsUnicodeText::StaticClass(), From.Grid, &U, true);
  // The tab and the quotes inside the name go out unchanged, so this row would read back as four
  // cells. Nulls become empty cells, and no line break follows the last row.
  const QString Expected = "1\tЩи\t\"да\"\t1,5\r\n2\t\t";
  EXPECT_EQ(Bytes(A), AnsiString(Expected).Bytes());
  EXPECT_EQ(Bytes(U), QByteArray(reinterpret_cast<const char*>(Expected.utf16()), Expected.size() * 2));
  // Numbers go out with their display format, or as edited when the grid's centre prefers that.
  auto* Qty = static_cast<TFloatField*>(From.DS->FieldByName("qty"));
  // The two formats give different texts for 1.5, "1,50" for display and "1,5" for editing, so the
  // output shows which one was used.
  Qty->SetDisplayFormat("0.00");
  Qty->SetEditFormat("0.#");
  TDBGridEhCenter* Center = From.Grid->ActualCenter();
  const bool Was = Center->PreferEditFormatForNumberFields();
  // Restores the centre's setting on leaving the test, even by an exception. The guard is declared
  // after From and is therefore destroyed first, while the grid still exists.
  auto Back = ScopeGuard([&] { Center->SetPreferEditFormatForNumberFields(Was); });
  for (bool Prefer : {false, true}) {
    Center->SetPreferEditFormatForNumberFields(Prefer);
    TMemoryStream T;
    ExportGridWithClassEh(TDBGridEhExportAsText::StaticClass(), From.Grid, &T, true);
    EXPECT_EQ(Bytes(T), AnsiString(Prefer ? "1\tЩи\t\"да\"\t1,5\r\n2\t\t" : "1\tЩи\t\"да\"\t1,50\r\n2\t\t").Bytes());
  }
}

TEST(XMLSpreadsheetWriter, DocumentStylesWidthsAndEscaping) {
  QTemporaryDir Dir;
  // Exports the workbook, has xmllint parse the saved file and returns the same bytes as text.
  // With --noout this checks that the XML is well-formed, not that it follows a spreadsheet
  // schema.
  auto Write = [&](TXMLSpreadsheetExportEh& W, const char* Name) {
    TMemoryStream S;
    W.ExportToStream(&S);
    const QString Path = Dir.filePath(Name);
    S.SaveToFile(Path);
    // Starts at a failing value, so an exit code that was not filled in cannot pass for 0.
    int Exit = -1;
    const QString Out = TestTools::RunTool("xmllint", {"--noout", Path}, &Exit);
    EXPECT_EQ(Exit, 0) << Out.toStdString();
    return QString::fromUtf8(Bytes(S));
  };
  // A workbook with no columns or rows must still be a complete document with its default style.
  TXMLSpreadsheetExportEh Empty;
  const QString E = Write(Empty, "empty.xml");
  EXPECT_TRUE(E.contains("ss:ExpandedColumnCount=\"0\" ss:ExpandedRowCount=\"0\""));
  EXPECT_TRUE(E.contains("  <Style ss:ID=\"Default\">\r\n    <Font ss:Size=\"11\"/>\r\n  </Style>\r\n"));

  TXMLSpreadsheetExportEh W;
  // Widths are written multiplied by 0.75: 100 becomes 75 and 65 becomes 48.75.
  W.AddColumn(100);
  W.AddColumn(65);
  TSpShStyleEh Plain, Bold, BoldMerged;
  TXMLSpreadsheetExportEh::InitializeStyle(Plain);
  Bold = Plain;
  Bold.Font.Style = TFontStyles{fsBold};
  BoldMerged = Bold;
  // ColSpan counts the additional columns, like ss:MergeAcross, so 1 makes the cell cover both
  // columns.
  BoldMerged.MergeCells.ColSpan = 1;
  W.BeginRow();
  W.AddCell(BoldMerged, "", "String", "Итого & <всего>");
  W.EndRow();
  W.BeginRow();
  W.AddCell(Plain, "", "Number", "1.5");
  // XML 1.0 does not allow the characters 1 and 0x1F even in escaped form, so the writer drops
  // them. The tab is allowed and stays, which gives "ab", a tab and "c".
  W.AddCell(Bold, "", "String", QString("a") + QChar(1) + "b" + QChar(0x1F) + "\tc");
  W.EndRow();
  const QString D = Write(W, "doc.xml");
  EXPECT_TRUE(D.contains("<Column ss:Width=\"75\" ss:AutoFitWidth=\"0\"/>"));
  EXPECT_TRUE(D.contains("<Column ss:Width=\"48.75\" ss:AutoFitWidth=\"0\"/>"));
  EXPECT_TRUE(D.contains("<Cell ss:StyleID=\"s65\" ss:MergeAcross=\"1\"><Data ss:Type=\"String\">"
                         "Итого &amp; &lt;всего&gt;</Data></Cell>"));
  EXPECT_TRUE(D.contains("<Cell><Data ss:Type=\"Number\">1.5</Data></Cell>"));  // the Default style: no id
  EXPECT_TRUE(D.contains("<Cell ss:StyleID=\"s65\"><Data ss:Type=\"String\">ab\tc</Data></Cell>"));
  EXPECT_EQ(W.Styles().size(), 2u);  // bold with and without a merge share one style

  // The counters keep counting past 16 bits.
  TXMLSpreadsheetExportEh Big;
  // 70000 is above 65535; a 16-bit counter would wrap to 4464. Rows without cells count too.
  for (int i = 0; i < 70000; ++i) {
    Big.BeginRow();
    Big.EndRow();
  }
  EXPECT_TRUE(Write(Big, "big.xml").contains("ss:ExpandedRowCount=\"70000\""));
}

TEST(ZipProvider, ArchivePassesUnzipAndHoldsTheInputs) {
  QTemporaryDir Dir;
  std::unique_ptr<TCustomFileZipingProviderEh> P(
      TCustomFileZipingProviderEh::CreateInstance(DefaultZipFileProviderClass()));
  const QString Path = Dir.filePath("a.zip");
  P->InitZipFile(Path);
  QByteArray Big;
  // The numbers repeat every 1000 steps, which makes the text easy to compress. It comes to 77,800
  // bytes, so it also exceeds 64 KB.
  for (int i = 0; i < 20000; ++i) Big += QByteArray::number(i * 7919 % 1000) + ';';
  TBytesStream A(Big), B(QByteArray("Привет").append('\0'));
  // The slash in the entry name must make unzip create the folder "dir", where the extracted file
  // is looked for below.
  P->AddFile(&A, "dir/big.txt");
  P->AddFile(&B, "small.bin");
  // A second initialization is refused while the archive is open. The checks that follow show that
  // the refused call leaves the archive usable.
  EXPECT_EQ(ErrorOf([&] { P->InitZipFile(String()); }), "ZipFile is already Initialized.");
  // Has to come before unzip runs, because a ZIP file is read through the central directory at its
  // end.
  P->FinalizeZipFile();
  int Exit = -1;
  const QString T = TestTools::RunTool("unzip", {"-t", Path}, &Exit);
  EXPECT_EQ(Exit, 0) << T.toStdString();
  // "Defl:" in the verbose listing shows that at least one entry was really deflated and not
  // merely stored.
  EXPECT_TRUE(TestTools::RunTool("unzip", {"-v", Path}).contains("Defl:"));
  TestTools::RunTool("unzip", {"-q", "-d", Dir.filePath("out"), Path});
  QFile F1(Dir.filePath("out/dir/big.txt")), F2(Dir.filePath("out/small.bin"));
  // An assertion that ends the test here, as reading from unopened files would only add misleading
  // failures.
  ASSERT_TRUE(F1.open(QIODevice::ReadOnly) && F2.open(QIODevice::ReadOnly));
  EXPECT_EQ(F1.readAll(), Big);
  EXPECT_EQ(F2.readAll(), QByteArray("Привет").append('\0'));
}
