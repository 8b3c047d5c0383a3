// The spreadsheet stand-in: workbooks written through the automation names, read back with openpyxl and
// converted by LibreOffice.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <map>
#include <random>

#include "framework/office/Excel.h"
#include "tests/framework/office/XlsxCheck.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/support/TestDriver.h"
#include "tests/common/TestTools.h"

using xlsx_check::TBook;

namespace {

#define REQUIRE_OPENPYXL() REQUIRE_TOOL(xlsx_check::HaveOpenpyxl(), "python3-openpyxl")

void Put(const OleVariant& Sheet, int Row, int Col, const String& Value) {
  Sheet.OlePropertyGet(QStringLiteral("Cells"), {Row, Col}).OlePropertySet(QStringLiteral("Value"), {Variant(Value)});
}

TBook SaveAndRead(TXlsxWorkbook& Book, const QTemporaryDir& Dir, const QString& Name = QStringLiteral("b.xlsx")) {
  const QString f = Dir.filePath(Name);
  Book.SaveToFile(f);
  return xlsx_check::Read(f);
}

}  // namespace

// Typed input is read as a spreadsheet reads it, except that nothing ever becomes a formula.
TEST(Excel, ValuesAreReadAsTypedInputAndNeverAsFormulas) {
  REQUIRE_OPENPYXL();
  struct TCase {
    const char16_t* Input;
    const char* Value;
    const char* Type;
  } cases[] = {
      {u"5", "5", "n"},
      {u"12,5", "12.5", "n"},
      {u"-3.25", "-3.25", "n"},
      {u" 7 ", "7", "n"},
      {u"1e3", "1000", "n"},
      {u"Привет, мир", "Привет, мир", "s"},
      {u"=1+1", "=1+1", "s"},
      {u"=HYPERLINK(\"http://x\")", "=HYPERLINK(\"http://x\")", "s"},
      {u"+7 (495) 000-00-00", "+7 (495) 000-00-00", "s"},
      {u"-x", "-x", "s"},
      {u"@SUM(A1)", "@SUM(A1)", "s"},
      {u"a\u0001b\u0008c\td", "abc\td", "s"},
      {u"x\xD800y\xDC00z\uFFFE", "xyz", "s"},
      {u"\U0001F600 ок", "\U0001F600 ок", "s"},
      {u"<b>&amp;\"'</b>", "<b>&amp;\"'</b>", "s"},
      {u"01.02.2021", "2021-02-01", "d"},
      {u"31.02.2021", "31.02.2021", "s"},
      {u"1.2.3", "1.2.3", "s"},
      {u"nan", "nan", "s"},
  };
  QTemporaryDir dir;
  TXlsxWorkbook book;
  TXlsxSheet* s = book.AddSheet();
  int row = 1;
  for (const TCase& c : cases) s->SetValue(row++, 2, QString::fromUtf16(c.Input));
  const TBook b = SaveAndRead(book, dir);
  ASSERT_TRUE(b.Ok) << b.Error.toStdString();
  row = 1;
  for (const TCase& c : cases) {
    const auto& cell = b.At(QStringLiteral("Лист1!B%1").arg(row++));
    EXPECT_EQ(cell.Value, QString::fromUtf8(c.Value)) << QString::fromUtf16(c.Input).toStdString();
    EXPECT_EQ(cell.Type, QString::fromLatin1(c.Type)) << QString::fromUtf16(c.Input).toStdString();
  }
}

// The calls the application makes, by name: text format before the value, auto-fit, bold on and off.
TEST(Excel, AutomationNamesFormatCells) {
  REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  OleVariant app = CreateOleObject(QStringLiteral("Excel.Application"));
  app.OlePropertyGet(QStringLiteral("WorkBooks")).OleProcedure(QStringLiteral("add"));
  const OleVariant sheet = app.OlePropertyGet(QStringLiteral("WorkSheets"), {1});
  // Column before row in the helper's calls, row first in Cells: Cells(7, 3) is C7.
  Put(sheet, 7, 3, QStringLiteral("C7"));
  const OleVariant c7 = sheet.OlePropertyGet(QStringLiteral("Cells"), {7, 3});
  EXPECT_EQ(c7.OlePropertyGet(QStringLiteral("Row")).Value().AsInteger(), 7);
  EXPECT_EQ(c7.OlePropertyGet(QStringLiteral("Column")).Value().AsInteger(), 3);
  const OleVariant a1 = sheet.OlePropertyGet(QStringLiteral("Cells"), {1, 1});
  a1.OlePropertySet(QStringLiteral("NumberFormat"), {QStringLiteral("@")});
  a1.OlePropertySet(QStringLiteral("Value"), {QStringLiteral("00123")});
  a1.OlePropertyGet(QStringLiteral("Font")).OlePropertySet(QStringLiteral("Bold"), {true});
  sheet.OlePropertyGet(QStringLiteral("Columns")).OlePropertyGet(QStringLiteral("Item"), {1}).OleProcedure(
      QStringLiteral("AutoFit"));
  // Bold set and cleared again leaves the cell plain.
  const OleVariant b1 = sheet.OlePropertyGet(QStringLiteral("Cells"), {1, 2});
  b1.OlePropertySet(QStringLiteral("Value"), {QStringLiteral("Длинная строка заголовка")});
  b1.OlePropertyGet(QStringLiteral("Font")).OlePropertySet(QStringLiteral("Bold"), {true});
  b1.OlePropertyGet(QStringLiteral("Font")).OlePropertySet(QStringLiteral("Bold"), {false});
  sheet.OlePropertyGet(QStringLiteral("Columns")).OlePropertyGet(QStringLiteral("Item"), {2}).OleProcedure(
      QStringLiteral("AutoFit"));

  TXlsxWorkbook* model = Excel::WorkbookModel(app.OlePropertyGet(QStringLiteral("ActiveWorkbook")));
  ASSERT_NE(model, nullptr);
  const TBook b = SaveAndRead(*model, dir);
  ASSERT_TRUE(b.Ok) << b.Error.toStdString();
  EXPECT_EQ(b.At(QStringLiteral("Лист1!C7")).Value, QStringLiteral("C7"));
  const auto& a = b.At(QStringLiteral("Лист1!A1"));
  EXPECT_EQ(a.Value, QStringLiteral("00123"));
  EXPECT_EQ(a.Type, QStringLiteral("s"));
  EXPECT_EQ(a.Format, QStringLiteral("@"));
  EXPECT_TRUE(a.Bold);
  EXPECT_FALSE(b.At(QStringLiteral("Лист1!B1")).Bold);
  // Auto-fit follows the content: the long header's column is wider than the short one's.
  ASSERT_TRUE(b.Widths.contains(QStringLiteral("Лист1!A")) && b.Widths.contains(QStringLiteral("Лист1!B")));
  EXPECT_GT(b.Widths[QStringLiteral("Лист1!B")], b.Widths[QStringLiteral("Лист1!A")] + 10);
  EXPECT_FALSE(b.Widths.contains(QStringLiteral("Лист1!C")));
}

// Cells set in any order, late changes to rows long gone to the spool among them, read back as a plain map
// of the same writes says; memory holds only the newest rows while writing in order.
TEST(Excel, AnyWriteOrderGivesTheSameCells) {
  REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  TXlsxWorkbook book;
  TXlsxSheet* s = book.AddSheet(QStringLiteral("Данные"));
  std::map<std::pair<int, int>, std::pair<QString, bool>> expected;  // (row, col) -> (value, bold)
  auto set = [&](int r, int c, const QString& v) {
    s->SetValue(r, c, v);
    expected[{r, c}].first = v;
  };
  auto bold = [&](int r, int c, bool b) {
    s->SetBold(r, c, b);
    expected[{r, c}].second = b;
  };
  Integer most = 0;
  for (int r = 1; r <= 3000; ++r) {
    for (int c = 1; c <= 4; ++c) set(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    most = std::max(most, s->RowsInMemory());
  }
  EXPECT_LE(most, 65) << "rows written in order pile up in memory";
  std::mt19937 rnd(18);
  for (int i = 0; i < 400; ++i) {
    const int r = int(rnd() % 3200) + 1, c = int(rnd() % 6) + 1;
    if (rnd() % 3 == 0)
      bold(r, c, rnd() % 2 == 0);
    else
      set(r, c, QStringLiteral("late%1").arg(i));
  }
  set(5, 1, QString());  // a cleared value
  const TBook b = SaveAndRead(book, dir);
  ASSERT_TRUE(b.Ok) << b.Error.toStdString();
  int checked = 0;
  for (const auto& [rc, vb] : expected) {
    const QString ref = QStringLiteral("Данные!%1%2").arg(TXlsxWorkbook::ColumnName(rc.second)).arg(rc.first);
    const auto& cell = b.At(ref);
    EXPECT_EQ(cell.Value, vb.first) << ref.toStdString();
    EXPECT_EQ(cell.Bold, vb.second) << ref.toStdString();
    ++checked;
  }
  int nonEmpty = 0;
  for (const auto& c : b.Cells) nonEmpty += c.Value.isEmpty() && !c.Bold ? 0 : 1;
  int expectedNonEmpty = 0;
  for (const auto& [rc, vb] : expected) expectedNonEmpty += vb.first.isEmpty() && !vb.second ? 0 : 1;
  EXPECT_EQ(nonEmpty, expectedNonEmpty);
  // A second save of the same workbook holds the same cells.
  const TBook again = SaveAndRead(book, dir, QStringLiteral("again.xlsx"));
  EXPECT_EQ(again.Cells.size(), b.Cells.size());
}

TEST(Excel, RefusedCallsRaise) {
  EXPECT_THROW(GetActiveOleObject(QStringLiteral("Word.Application")), EOleSysError);
  EXPECT_THROW(CreateOleObject(QStringLiteral("Word.Application")), EOleSysError);
  OleVariant app = CreateOleObject(QStringLiteral("Excel.Application"));
  // The running instance is found again while it lives.
  EXPECT_EQ(GetActiveOleObject(QStringLiteral("excel.application")).Object(), app.Object());
  EXPECT_THROW(app.OlePropertyGet(QStringLiteral("WorkSheets"), {1}), EOleError);  // no workbook yet
  app.OlePropertyGet(QStringLiteral("Workbooks")).OleProcedure(QStringLiteral("Add"));
  EXPECT_THROW(app.OlePropertyGet(QStringLiteral("WorkSheets"), {2}), EOleError);  // a new workbook has one sheet
  const OleVariant sheet = app.OlePropertyGet(QStringLiteral("WorkSheets"), {1});
  EXPECT_THROW(sheet.OlePropertyGet(QStringLiteral("Cells"), {0, 1}), EOleError);
  EXPECT_THROW(sheet.OlePropertyGet(QStringLiteral("Cells"), {1, 16385}), EOleError);
  // Columns from the first to the sheet's last (XFD, 16384) are there; none beyond.
  const OleVariant columns = sheet.OlePropertyGet(QStringLiteral("Columns"));
  for (int col : {1, 16384}) EXPECT_NO_THROW(columns.OlePropertyGet(QStringLiteral("Item"), {col})) << col;
  for (int col : {0, 16385}) EXPECT_THROW(columns.OlePropertyGet(QStringLiteral("Item"), {col}), EOleError) << col;
  EXPECT_THROW(sheet.OlePropertyGet(QStringLiteral("Cels"), {1, 1}), EOleError);
  EXPECT_THROW(Put(sheet, 1, 1, QString(40000, u'x')), Exception);
  EXPECT_THROW(app.OlePropertyGet(QStringLiteral("Workbooks")).OleProcedure(QStringLiteral("Open"), {QStringLiteral("x.xlsx")}),
               EOleError);
  EXPECT_THROW(OleVariant().OlePropertyGet(QStringLiteral("Workbooks")), EOleError);
}

// Showing the application saves each changed workbook into a new file of the default folder, hands it to the
// desktop and tells the user where it is, once.
TEST(Excel, VisibleSavesOpensAndTellsThePath) {
  REQUIRE_OPENPYXL();
  QTemporaryDir dir;
  QStringList handed;
  bool opens = true;
  Excel::SetDesktopOpener([&](const String& F) {
    handed << F;
    return opens;
  });
  TTestDriver d;
  d.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  OleVariant app = CreateOleObject(QStringLiteral("Excel.Application"));
  app.OlePropertySet(QStringLiteral("DefaultFilePath"), {dir.path()});
  // A file of the user's with the first name stays as it is.
  QFile mine(dir.filePath(QStringLiteral("Книга1.xlsx")));
  ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
  mine.write("mine");
  mine.close();
  app.OlePropertyGet(QStringLiteral("Workbooks")).OleProcedure(QStringLiteral("Add"));
  Put(app.OlePropertyGet(QStringLiteral("WorkSheets"), {1}), 1, 1, QStringLiteral("первая"));
  d.ExpectMessageBox(QStringLiteral("Книга Microsoft Excel сохранена в файл:\n") + dir.filePath(QStringLiteral("Книга2.xlsx")),
                     QStringLiteral("Microsoft Excel"), IDOK);
  app.OlePropertySet(QStringLiteral("Visible"), {true});
  ASSERT_EQ(handed, QStringList{dir.filePath(QStringLiteral("Книга2.xlsx"))});
  EXPECT_EQ(xlsx_check::Read(handed[0]).At(QStringLiteral("Лист1!A1")).Value, QStringLiteral("первая"));
  // Shown again without a change: nothing new.
  app.OlePropertySet(QStringLiteral("Visible"), {true});
  EXPECT_EQ(handed.size(), 1);
  // No program for the file: the same one message says so.
  opens = false;
  app.OlePropertyGet(QStringLiteral("Workbooks")).OleProcedure(QStringLiteral("Add"));
  Put(app.OlePropertyGet(QStringLiteral("WorkSheets"), {1}), 2, 2, QStringLiteral("вторая"));
  d.ExpectMessageBox(QStringLiteral("Книга Microsoft Excel сохранена в файл:\n") + dir.filePath(QStringLiteral("Книга3.xlsx")) +
                         QStringLiteral("\n\nОткрыть её не удалось: нет программы для просмотра книг."),
                     QStringLiteral("Microsoft Excel"), IDOK);
  app.OlePropertySet(QStringLiteral("Visible"), {true});
  EXPECT_EQ(handed.size(), 2);
  EXPECT_EQ(Excel::SavedFiles(app).size(), 2);
  EXPECT_TRUE(d.AllExpectationsMet()) << d.SeenBoxes().join(u'\n').toStdString();
  ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
  EXPECT_EQ(mine.readAll(), QByteArray("mine"));
  Excel::SetDesktopOpener({});
}

// A workbook with text, numbers, dates, bold cells and long sheets converts in LibreOffice without complaint.
TEST(Excel, LibreOfficeConvertsTheWorkbook) {
  REQUIRE_TOOL(printing_test::Have(QStringLiteral("soffice")), "soffice");
  QTemporaryDir dir;
  TXlsxWorkbook book;
  TXlsxSheet* s = book.AddSheet();
  s->SetValue(1, 1, QStringLiteral("Табель"));
  s->SetBold(1, 1, true);
  s->SetValue(2, 1, QStringLiteral("=1+1"));
  s->SetValue(2, 2, QStringLiteral("12,5"));
  s->SetValue(2, 3, QStringLiteral("01.02.2021"));
  for (int r = 3; r <= 500; ++r) s->SetValue(r, 1, QString::number(r));
  s->AutoFitColumn(1);
  book.AddSheet(QStringLiteral("Второй & <лист>"))->SetValue(1, 1, QStringLiteral("x"));
  const QString f = dir.filePath(QStringLiteral("book.xlsx"));
  book.SaveToFile(f);
  const QString pdf = printing_test::SofficeConvert(f, QStringLiteral("pdf"), dir.path());
  ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice did not convert the workbook";
  QProcess p;
  p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QString text = QString::fromUtf8(p.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QStringLiteral("Табель")));
  EXPECT_TRUE(text.contains(QStringLiteral("=1+1")));  // shown as the text it is, not as 2
  EXPECT_TRUE(text.contains(QStringLiteral("500")));
}
