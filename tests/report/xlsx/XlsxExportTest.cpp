// The XLSX export filter: cell references, number formats, numbers printed the Russian way, styles,
// sheet names and damaged texts, checked through the workbook as python3-openpyxl reads it; and a
// two-page report run into it, read by openpyxl and converted by LibreOffice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include "report/core/QRLabels.h"
#include "report/xlsx/QRNewXLSXFilt.h"
#include "report/core/VadidOro.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestEnv.h"

namespace {

struct TCell {
  QString Type, Value, Format, Bold;
};
struct TBook {
  QMap<QString, TCell> Cells;
  QString Title, Merged, Error;
};

// A value as read_xlsx.py prints it (\\, \n, \r and \t) back as the cell holds it.
QString Unescaped(const QString& S) {
  QString Out;
  for (qsizetype i = 0; i < S.size(); ++i) {
    if (S[i] != u'\\' || i + 1 == S.size()) {
      Out += S[i];
      continue;
    }
    const QChar C = S[++i];
    Out += C == u'n' ? QChar(u'\n') : C == u'r' ? QChar(u'\r') : C == u't' ? QChar(u'\t') : C;
  }
  return Out;
}

TBook ReadBook(const QString& Path) {
  QProcess P;
  P.start(QStringLiteral("/usr/bin/python3"), {TestEnv::DataDir() + QStringLiteral("/report/read_xlsx.py"), Path});
  P.waitForFinished(120000);
  TBook B;
  B.Error = QString::fromUtf8(P.readAllStandardError());
  for (const QString& L : QString::fromUtf8(P.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList F = L.split(u'\t');
    if (F[0] == QLatin1String("title"))
      B.Title = F.value(1);
    else if (F[0] == QLatin1String("merged"))
      B.Merged = F.value(1);
    else
      B.Cells[F[0]] = {F.value(1), Unescaped(F.value(2)), F.value(3), F.value(4)};
  }
  return B;
}

QString TempPath(const QString& Name) { return QDir::tempPath() + QStringLiteral("/kez-xlsx-") + Name; }

// A filter driven without a report: texts at positions in tenths of a millimetre.
struct TDirect {
  std::unique_ptr<TQRXLSXDocumentFilter> F;
  TFont Font;
  QString Path;
  explicit TDirect(const QString& Name, const QString& Prefix = QString()) : Path(TempPath(Name)) {
    QFile::remove(Path);
    F.reset(new TQRXLSXDocumentFilter(Prefix + Path));
    Font.SetName(QStringLiteral("Arial"));
    Font.SetSize(10);
    F->Start(2100, 2970, &Font);
    F->NewPage();
  }
  void Text(Extended Y, Integer Column, const QString& S, TExportType As = exptText, TXLNumFormat Fmt = nfGeneral,
            const QString& Control = QStringLiteral("QRLabel1")) {
    TExportInfoRec E;
    E.Ypos = Y;
    E.Xpos = Column * 100;
    E.Font = &Font;
    E.Column = Column;
    E.Text = S;
    E.ExportAs = As;
    E.XLNumFormat = Fmt;
    E.ControlName = Control;
    F->TextOutRec(E);
  }
};

// Finish refuses the workbook because of a second text in one cell, naming Control; no file is written.
void ExpectDuplicate(TDirect& D, const char* Control) {
  try {
    D.F->Finish();
    ADD_FAILURE() << "a duplicate cell was accepted";
  } catch (const EQRError& E) {
    EXPECT_EQ(E.Message(), QStringLiteral("Duplicate cell reference detected - please check 'XLColumn' property of ") +
                               QString::fromLatin1(Control));
  }
  EXPECT_FALSE(QFile::exists(D.Path));
}

TEST(XlsxFilter, ReferencesAndNumberFormats) {
  const std::pair<Integer, const char*> Letters[] = {{0, "A"},   {1, "B"},   {25, "Z"},   {26, "AA"},
                                                     {51, "AZ"}, {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
  for (const auto& [c, L] : Letters) EXPECT_EQ(TQRXLSXDocumentFilter::ColumnLetters(c), QString::fromLatin1(L)) << c;
  const std::pair<TXLNumFormat, Integer> Ids[] = {{nfGeneral, 0},   {nfDec2, 2},   {nfPercentDec2, 10},
                                                  {nfFraction, 12}, {nfDate1, 14}, {nfDate4, 17},
                                                  {nfTime3, 20},    {nfTime4, 21}, {nfDateTime, 22}};
  for (const auto& [F, Id] : Ids) EXPECT_EQ(TQRXLSXDocumentFilter::NumFmtId(F), Id) << int(F);
}

TEST(XlsxFilter, CellsAsOpenpyxlReadsThem) {
  TQRXLSXDocumentFilter::SetWorkSheetname(QStringLiteral("Итоги [2026]: март/апрель*"));
  TDirect D(QStringLiteral("cells.xlsx"));
  D.Text(100, 1, QStringLiteral("a<b & c \"d\" 'e'"));
  D.Text(101, 26, QStringLiteral("ряд 2"));  // one tenth lower: the next row
  D.Text(200, 1, QStringLiteral("1 234,56"), exptNumeric, nfDec2);
  D.Text(200, 2, QString::fromUtf8("1\u00A0234\u00A0567,5"), exptNumeric, nfDec2);
  D.Text(200, 3, QStringLiteral("н/д"), exptNumeric, nfInteger);
  D.Text(200, 4, QStringLiteral("12,50%"), exptNumeric, nfPercentDec2);
  D.Text(200, 5, QStringLiteral("12.12.2026"), exptNumeric, nfDate1);
  D.Text(200, 6, QStringLiteral("14:30"), exptNumeric, nfTime3);
  D.Text(200, 7, QStringLiteral("01.02.2026 08:15:30"), exptNumeric, nfDateTime);
  D.Text(200, 8, QStringLiteral("=B3*2"), exptFormula);
  D.Text(200, 9, QStringLiteral("-17"), exptNumeric, nfInteger);
  D.Text(300, 1, QStringLiteral("управляющие\x01\x02 символы\uFFFF"));
  D.Text(300, 0, QStringLiteral("без колонки"));
  D.F->NewPage();
  D.Text(50, 1, QStringLiteral("вторая страница"));  // below everything of the first page
  D.F->Finish();
  TQRXLSXDocumentFilter::SetWorkSheetname(QStringLiteral("Untitled Sheet"));
  const TBook B = ReadBook(D.Path);
  ASSERT_TRUE(B.Error.isEmpty()) << B.Error.toStdString();
  EXPECT_EQ(B.Title, QStringLiteral("Итоги 2026 мартапрель"));
  EXPECT_EQ(B.Cells.value(QStringLiteral("B1")).Value, QStringLiteral("a<b & c \"d\" 'e'"));
  EXPECT_EQ(B.Cells.value(QStringLiteral("AA2")).Value, QStringLiteral("ряд 2"));
  struct TWant {
    const char* Ref;
    const char* Type;
    const char* Value;
    const char* Format;
  } Want[] = {{"B3", "float", "1234.56", "0.00"},
              {"C3", "float", "1234567.5", "0.00"},
              {"D3", "str", "н/д", "0"},
              {"E3", "float", "0.125", "0.00%"},
              {"F3", "datetime", "2026-12-12 00:00:00", "mm-dd-yy"},
              {"G3", "time", "14:30:00", "h:mm"},
              {"H3", "datetime", "2026-02-01 08:15:30", "m/d/yy h:mm"},
              {"I3", "str", "=B3*2", "General"},
              {"J3", "int", "-17", "0"},
              {"B4", "str", "управляющие символы", "General"},
              {"B5", "str", "вторая страница", "General"}};
  for (const TWant& W : Want) {
    const TCell C = B.Cells.value(QString::fromLatin1(W.Ref));
    EXPECT_EQ(C.Type, QString::fromLatin1(W.Type)) << W.Ref;
    EXPECT_EQ(C.Value, QString::fromUtf8(W.Value)) << W.Ref;
    EXPECT_EQ(C.Format, QString::fromLatin1(W.Format)) << W.Ref;
  }
  EXPECT_EQ(B.Cells.size(), 13) << "the text without a column is left out";
  EXPECT_TRUE(B.Merged.isEmpty());
  EXPECT_EQ(TQRXLSXDocumentFilter::LastCell(), QStringLiteral("A5"));  // one cell in the last row
}

// The sheet's name as Excel takes it: at most 31 characters (Cyrillic ones count one each), no apostrophe left at
// either end once cut. A text's line feeds stay line breaks within its cell.
TEST(XlsxFilter, SheetNamesAndLineFeeds) {
  const QString Long = QStringLiteral("Отчёт по сменам за март 2026 года, цех 1");
  struct TCase {
    QString Name, Title;
  } const Cases[] = {
      {Long, Long.left(31)},
      {Long.left(31), Long.left(31)},
      {Long.left(32), Long.left(31)},
      {Long.left(30), Long.left(30)},
      {Long.left(30) + QStringLiteral("'ab"), Long.left(30)},  // cut after the apostrophe: it goes too
      {QStringLiteral("'Итоги'"), QStringLiteral("Итоги")},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name.toStdString());
    TQRXLSXDocumentFilter::SetWorkSheetname(C.Name);
    TDirect D(QStringLiteral("sheet-name.xlsx"));
    D.Text(100, 1, QStringLiteral("Смена №1\nСмена №2\n\nитого"));
    D.Text(100, 2, QStringLiteral("\nс новой строки"));
    D.F->Finish();
    TQRXLSXDocumentFilter::SetWorkSheetname(QStringLiteral("Untitled Sheet"));
    const TBook B = ReadBook(D.Path);
    ASSERT_TRUE(B.Error.isEmpty()) << B.Error.toStdString();
    EXPECT_EQ(B.Title, C.Title);
    EXPECT_EQ(B.Cells.value(QStringLiteral("B1")).Value, QStringLiteral("Смена №1\nСмена №2\n\nитого"));
    EXPECT_EQ(B.Cells.value(QStringLiteral("C1")).Value, QStringLiteral("\nс новой строки"));
  }
}

TEST(XlsxFilter, StylesMarginsAndRefusals) {
  {
    // Many texts of one look share one style; a bold font adds its line; the margin 0 starts at column A.
    TQRXLSXDocumentFilter::SetsheetLeftMargin(0);
    TDirect D(QStringLiteral("styles.xlsx"), QStringLiteral("+++"));
    for (int i = 0; i < 20; ++i) D.Text(100 + i * 50, 1, QStringLiteral("строка %1").arg(i));
    D.Font.SetStyle(TFontStyles() << fsBold);
    D.Text(5000, 2, QStringLiteral("итог"));
    D.F->Finish();
    TQRXLSXDocumentFilter::SetsheetLeftMargin(1);
    const TBook B = ReadBook(D.Path);
    EXPECT_EQ(B.Cells.value(QStringLiteral("A1")).Value, QStringLiteral("строка 0"));
    EXPECT_EQ(B.Cells.value(QStringLiteral("B21")).Bold, QStringLiteral("bold"));
    QProcess Unzip;
    Unzip.start(QStringLiteral("/usr/bin/python3"),
                {QStringLiteral("-c"),
                 QStringLiteral(
                     "import zipfile,sys; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read('xl/styles.xml'))"),
                 D.Path});
    Unzip.waitForFinished();
    const QString Styles = QString::fromUtf8(Unzip.readAllStandardOutput());
    EXPECT_TRUE(Styles.contains(QStringLiteral("<cellXfs count=\"3\" >")));
    EXPECT_TRUE(Styles.contains(
        QStringLiteral("<font><b/><sz val=\"10\"/><name val=\"Arial\"/><color rgb=\"FF000000\"/></font>")));
    EXPECT_TRUE(Styles.contains(QStringLiteral("fontId=\"1\" fillId=\"0\"")));
    // The plain texts' font is the workbook's default one, not a second copy of it.
    EXPECT_TRUE(Styles.contains(QStringLiteral("<fonts count=\"2\" >"))) << Styles.toStdString();
  }
  {
    // Two texts in one cell: the export stops with the control's name and writes nothing.
    TDirect D(QStringLiteral("duplicate.xlsx"));
    D.Text(100, 3, QStringLiteral("a"), exptText, nfGeneral, QStringLiteral("QRDBText7"));
    D.Text(100, 3, QStringLiteral("b"), exptText, nfGeneral, QStringLiteral("QRDBText8"));
    ExpectDuplicate(D, "QRDBText8");
  }
  {
    TDirect D(QStringLiteral("nothing.xlsx"));
    D.Text(100, 0, QStringLiteral("без колонки"));
    D.F->Finish();
    EXPECT_FALSE(QFile::exists(D.Path));
  }
}

// Numbers printed in scientific form ("1E20" as a float prints when it is very large or very small) are numbers
// in the workbook too, with a decimal comma or point; an E without its power, or without digits before it, is text.
TEST(XlsxFilter, NumbersInScientificForm) {
  struct TCase {
    const char* Text;
    const char* Type;
    const char* Value;
  } const Cases[] = {{"1E20", "float", "1e+20"},      {"1,5E-3", "float", "0.0015"}, {"-2.5e+3", "float", "-2500.0"},
                     {"4 500E1", "float", "45000.0"}, {"1E", "str", "1E"},           {"E5", "str", "E5"}};
  TDirect D(QStringLiteral("scientific.xlsx"));
  Integer Row = 0;
  for (const TCase& C : Cases) D.Text(100 * ++Row, 1, QString::fromUtf8(C.Text), exptNumeric, nfGeneral);
  D.F->Finish();
  const TBook B = ReadBook(D.Path);
  ASSERT_TRUE(B.Error.isEmpty()) << B.Error.toStdString();
  Row = 0;
  for (const TCase& C : Cases) {
    const TCell Cell = B.Cells.value(QStringLiteral("B%1").arg(++Row));
    EXPECT_EQ(Cell.Type, QString::fromLatin1(C.Type)) << C.Text;
    EXPECT_EQ(Cell.Value, QString::fromUtf8(C.Value)) << C.Text;
  }
}

// Without a file name the workbook goes to a memory stream, which the caller takes and frees; the filter's next
// run writes a stream of its own and leaves the one taken as it was.
TEST(XlsxFilter, WorkbookInMemory) {
  TFont Font;
  TQRXLSXDocumentFilter F{String()};
  std::vector<std::unique_ptr<TStream>> Taken;
  for (const QString Text : {QStringLiteral("в памяти"), QStringLiteral("второй прогон")}) {
    F.Start(2100, 2970, &Font);
    F.NewPage();
    TExportInfoRec E;
    E.Ypos = 100;
    E.Font = &Font;
    E.Column = 1;
    E.Text = Text;
    F.TextOutRec(E);
    F.Finish();
    ASSERT_NE(dynamic_cast<TMemoryStream*>(F.Stream()), nullptr) << Text.toStdString();
    for (const auto& S : Taken) ASSERT_NE(S.get(), F.Stream()) << "a second run wrote into the stream taken";
    Taken.emplace_back(F.Stream());
  }
  for (size_t I = 0; I < Taken.size(); ++I) {
    const QString Path = TempPath(QStringLiteral("memory%1.xlsx").arg(I));
    static_cast<TMemoryStream*>(Taken[I].get())->SaveToFile(Path);
    const TBook B = ReadBook(Path);
    ASSERT_TRUE(B.Error.isEmpty()) << B.Error.toStdString();
    EXPECT_EQ(B.Cells.value(QStringLiteral("B1")).Value,
              I == 0 ? QStringLiteral("в памяти") : QStringLiteral("второй прогон"));
    EXPECT_EQ(B.Cells.size(), 1);
  }
}

// Rows leave memory page by page: a row the next page continues, and texts that come on a later page for
// rows already written out (a position above the page's top), still land where sorting all texts puts them.
TEST(XlsxFilter, RowsAcrossPagesAndLateTexts) {
  {
    TDirect D(QStringLiteral("pages.xlsx"));
    D.Text(300.5, 1, QStringLiteral("п1 низ"));
    D.Text(100, 2, QStringLiteral("п1 верх Б"));
    D.Text(100, 1, QStringLiteral("п1 верх А"));
    D.Text(200.9, 3, QStringLiteral("п1 середина"));
    D.F->NewPage();
    D.Text(0, 2, QStringLiteral("п2 в строке п1"));  // the first page's last row
    D.Text(50, 1, QStringLiteral("п2"));
    D.F->NewPage();
    D.Text(-200, 4, QStringLiteral("поздний"));  // between the first page's rows
    D.Text(10, 1, QStringLiteral("п3"));
    D.F->Finish();
    const TBook B = ReadBook(D.Path);
    ASSERT_TRUE(B.Error.isEmpty()) << B.Error.toStdString();
    const std::pair<const char*, const char*> Want[] = {
        {"B1", "п1 верх А"}, {"C1", "п1 верх Б"},      {"E2", "поздний"}, {"D3", "п1 середина"},
        {"B4", "п1 низ"},    {"C4", "п2 в строке п1"}, {"B5", "п2"},      {"B6", "п3"}};
    for (const auto& [Ref, Value] : Want)
      EXPECT_EQ(B.Cells.value(QString::fromLatin1(Ref)).Value, QString::fromUtf8(Value)) << Ref;
    EXPECT_EQ(B.Cells.size(), 8);
    EXPECT_EQ(TQRXLSXDocumentFilter::LastCell(), QStringLiteral("A6"));
  }
  {
    // Out of order on a page and nothing late: each page's rows are sorted before they are written out.
    TDirect D(QStringLiteral("page-order.xlsx"));
    D.Text(200, 2, QStringLiteral("в"));
    D.Text(100, 2, QStringLiteral("б"));
    D.Text(100, 1, QStringLiteral("а"));
    D.F->NewPage();
    D.Text(10, 2, QStringLiteral("д"));
    D.Text(10, 1, QStringLiteral("г"));
    D.F->Finish();
    const TBook B = ReadBook(D.Path);
    ASSERT_TRUE(B.Error.isEmpty()) << B.Error.toStdString();
    const std::pair<const char*, const char*> Want[] = {
        {"B1", "а"}, {"C1", "б"}, {"C2", "в"}, {"B3", "г"}, {"C3", "д"}};
    for (const auto& [Ref, Value] : Want)
      EXPECT_EQ(B.Cells.value(QString::fromLatin1(Ref)).Value, QString::fromUtf8(Value)) << Ref;
    EXPECT_EQ(B.Cells.size(), 5);
  }
  {
    // A late text in a cell already written: the export stops with its control, nothing is written.
    TDirect D(QStringLiteral("late-duplicate.xlsx"));
    D.Text(100, 2, QStringLiteral("a"), exptText, nfGeneral, QStringLiteral("QRDBText1"));
    D.Text(200, 1, QStringLiteral("b"), exptText, nfGeneral, QStringLiteral("QRDBText2"));
    D.F->NewPage();
    D.Text(-100, 2, QStringLiteral("c"), exptText, nfGeneral, QStringLiteral("QRDBText9"));
    ExpectDuplicate(D, "QRDBText9");
  }
}

// ---- a report run ------------------------------------------------------------------------------------------

template <class T>
T* Put(TComponent* Owner, TQRCustomBand* Band, Extended Left, Extended Top, Extended Width, Integer Column,
       TExportType As = exptText, TXLNumFormat Fmt = nfGeneral) {
  auto* C = PutPrintable<T>(Owner, Band, MM, Left, Top, Width, 5);
  C->SetXLColumn(Column);
  C->SetExportAs(As);
  C->SetXLNumFormat(Fmt);
  return C;
}

TEST(XlsxReport, TwoPagesReadByOpenpyxlAndLibreOffice) {
  std::unique_ptr<TComponent> Owner(new TComponent(nullptr));
  TComponent* O = Owner.get();
  auto* DS = new TTestDataSet(O);
  DS->SetName(QStringLiteral("Parts"));
  DS->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 40);
  DS->FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
  DS->FieldDefs()->Add(QStringLiteral("price"), ftFloat);
  DS->FieldDefs()->Add(QStringLiteral("made"), ftDate);
  DS->AddRow({Variant(QStringLiteral("Вал ступенчатый")), Variant(12), Variant(1234.56),
              Variant(TDateTime(EncodeDate(2026, 12, 1)))});
  DS->AddRow({Variant(QStringLiteral("Шестерня")), Variant(7), Variant(98765.4),
              Variant(TDateTime(EncodeDate(2026, 11, 30)))});
  DS->AddRow({Variant(QStringLiteral("Ось")), Variant(30), Variant(0.5), Variant(TDateTime(EncodeDate(2025, 1, 9)))});
  DS->Open();
  auto* R = new TVadidOro(O);
  R->SetDataSet(DS);
  R->SetShowProgress(false);
  TQRBand* Header = R->CreateBand(rbPageHeader);
  Header->Size()->SetUnits(MM);
  Header->Size()->SetHeight(8);
  const char* Heads[] = {"Деталь", "Кол-во", "Цена", "Дата"};
  for (int i = 0; i < 4; ++i) {
    auto* H = Put<TQRLabel>(O, Header, 10 + i * 40, 1, 38, i + 1);
    H->SetCaption(QString::fromUtf8(Heads[i]));
    H->Font()->SetStyle(TFontStyles() << fsBold);
  }
  TQRBand* Detail = R->CreateBand(rbDetail);
  Detail->Size()->SetUnits(MM);
  Detail->Size()->SetHeight(120);  // two records to a page
  auto Field = [&](const char* Name, int Col, TExportType As, TXLNumFormat Fmt, const char* Mask) {
    auto* T = Put<TQRDBText>(O, Detail, 10 + (Col - 1) * 40, 1, 38, Col, As, Fmt);
    T->SetDataSet(DS);
    T->SetDataField(QString::fromLatin1(Name));
    if (Mask) T->SetMask(QString::fromLatin1(Mask));
  };
  Field("name", 1, exptText, nfGeneral, nullptr);
  Field("qty", 2, exptNumeric, nfInteger, nullptr);
  Field("price", 3, exptNumeric, nfDec2, "#,##0.00");
  Field("made", 4, exptNumeric, nfDate1, nullptr);
  R->Prepare();
  ASSERT_EQ(R->QRPrinter()->PageCount(), 2);

  const QString Path = TempPath(QStringLiteral("report.xlsx"));
  QFile::remove(Path);
  TQRXLSXDocumentFilter F(Path);
  R->ExportToFilter(&F);
  ASSERT_TRUE(QFile::exists(Path));
  const TBook B = ReadBook(Path);
  ASSERT_TRUE(B.Error.isEmpty()) << B.Error.toStdString();
  // Row 1: the first page's header; rows 2, 3: its records; row 4: the second page's header; row 5: its record.
  struct TWant {
    const char* Ref;
    const char* Type;
    const char* Value;
    const char* Format;
  } Want[] = {{"B1", "str", "Деталь", "General"},
              {"E1", "str", "Дата", "General"},
              {"B2", "str", "Вал ступенчатый", "General"},
              {"C2", "int", "12", "0"},
              {"D2", "float", "1234.56", "0.00"},
              {"E2", "datetime", "2026-12-01 00:00:00", "mm-dd-yy"},
              {"D3", "float", "98765.4", "0.00"},
              {"E3", "datetime", "2026-11-30 00:00:00", "mm-dd-yy"},
              {"B4", "str", "Деталь", "General"},
              {"B5", "str", "Ось", "General"},
              {"C5", "int", "30", "0"},
              {"D5", "float", "0.5", "0.00"},
              {"E5", "datetime", "2025-01-09 00:00:00", "mm-dd-yy"}};
  for (const TWant& W : Want) {
    const TCell C = B.Cells.value(QString::fromLatin1(W.Ref));
    EXPECT_EQ(C.Type, QString::fromLatin1(W.Type)) << W.Ref;
    EXPECT_EQ(C.Value, QString::fromUtf8(W.Value)) << W.Ref;
    EXPECT_EQ(C.Format, QString::fromLatin1(W.Format)) << W.Ref;
  }
  EXPECT_EQ(B.Cells.value(QStringLiteral("B1")).Bold, QStringLiteral("bold"));
  EXPECT_EQ(B.Cells.size(), 20);
  EXPECT_TRUE(B.Merged.isEmpty());

  // LibreOffice opens the workbook and reads the same values.
  QTemporaryDir Profile, Out;
  QProcess P;
  QProcessEnvironment Env = QProcessEnvironment::systemEnvironment();
  Env.insert(QStringLiteral("HOME"), Profile.path());
  P.setProcessEnvironment(Env);
  P.start(QStringLiteral("soffice"),
          {QStringLiteral("-env:UserInstallation=file://") + Profile.filePath(QStringLiteral("user")),
           QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), Out.path(), Path});
  ASSERT_TRUE(P.waitForFinished(300000));
  EXPECT_EQ(P.exitCode(), 0);
  const QString Err = QString::fromUtf8(P.readAllStandardError());
  EXPECT_FALSE(Err.contains(QStringLiteral("Error"), Qt::CaseInsensitive)) << Err.toStdString();
  QFile Csv(QDir(Out.path()).filePath(QStringLiteral("kez-xlsx-report.csv")));
  ASSERT_TRUE(Csv.open(QIODevice::ReadOnly));
  const QStringList Lines = QString::fromUtf8(Csv.readAll()).split(u'\n', Qt::SkipEmptyParts);
  ASSERT_EQ(Lines.size(), 5);
  EXPECT_EQ(Lines[0].trimmed(), QStringLiteral(",Деталь,Кол-во,Цена,Дата"));
  EXPECT_EQ(Lines[1].trimmed(), QStringLiteral(",Вал ступенчатый,12,1234.56,12/1/2026"));
  EXPECT_EQ(Lines[4].trimmed(), QStringLiteral(",Ось,30,0.50,1/9/2025"));
}

}  // namespace
