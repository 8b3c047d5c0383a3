/*
 * Drives Excel through late-bound automation calls on one shared object, ExcelApp. ExcelOpen has
 * to come first, since the writing functions take their sheet from the object it stores.
 * Exceptions from the automation calls in opening and writing are turned into a message box and
 * the result -1, so callers test a number.
 */
#include "app/shared/ExcelWorkbook.h"

#include "framework/controls/Forms.h"
#include "framework/office/ComObj.h"

namespace {
// The automation object; one for the whole run, replaced by every ExcelOpen.
OleVariant ExcelApp;

void ErrorBox(const String& Text, const String& Caption) {
  Application->MessageBox(Text, Caption, MB_OK | MB_ICONERROR);
}

String WriteErrorText(int Sheet, int Column, int Row) {
  return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(Sheet).arg(Column).arg(Row);
}

// The sheet object, or an empty variant after the bad-sheet message.
OleVariant SheetOf(int Sheet, int Column, int Row) {
  // A sheet number the workbook does not have makes the call throw; the empty variant returned
  // then tells the writers to stop without a second message.
  try {
    return ExcelApp.OlePropertyGet(QStringLiteral("WorkSheets"), {Variant(Sheet)});
  } catch (const Exception&) {
    ErrorBox(WriteErrorText(Sheet, Column, Row), QStringLiteral("Ошибочный номер листа Microsoft Excel"));
    return OleVariant();
  }
}
}  // namespace

int ExcelOpen(const String& FileName) {
  // A running Excel is used if there is one; only when that lookup throws is a new instance
  // started.
  try {
    ExcelApp = GetActiveOleObject(QStringLiteral("Excel.Application"));
  } catch (const Exception&) {
    try {
      ExcelApp = CreateOleObject(QStringLiteral("Excel.Application"));
    } catch (const Exception&) {
      // Nothing to open a workbook in: one message is enough.
      ExcelApp = OleVariant();
      ErrorBox(QStringLiteral("Невозможно открыть Microsoft Excel."), QStringLiteral("Ошибка"));
      return -1;
    }
  }
  try {
    const OleVariant books = ExcelApp.OlePropertyGet(QStringLiteral("WorkBooks"));
    if (!FileName.isEmpty())
      books.OleProcedure(QStringLiteral("Open"), {Variant(FileName)});
    else
      books.OleProcedure(QStringLiteral("add"));
  } catch (const Exception&) {
    ErrorBox(QStringLiteral("Ошибка открытия файла Microsoft Excel."), QStringLiteral("Ошибка"));
    return -1;
  }
  return 1;
}

int ExcelSetVisible(bool Visible) {
  // After a failed start ExcelApp is empty; the call is then skipped and still returns 1.
  if (!ExcelApp.IsEmpty()) ExcelApp.OlePropertySet(QStringLiteral("Visible"), {Variant(Visible)});
  return 1;
}

int ExcelWriteCell(int Sheet, int Column, int Row, const String& Value) {
  // An empty value counts as done and leaves the cell, its format included, untouched.
  if (Value.isEmpty()) return 1;
  const OleVariant sheet = SheetOf(Sheet, Column, Row);
  if (sheet.IsEmpty()) return -1;
  try {
    // Cells takes the row first, the reverse of this function's parameters: Column 2, Row 5 is
    // cell B5.
    const OleVariant cell = sheet.OlePropertyGet(QStringLiteral("Cells"), {Variant(Row), Variant(Column)});
    cell.OlePropertySet(QStringLiteral("Value"), {Variant(Value)});
  } catch (const Exception&) {
    ErrorBox(WriteErrorText(Sheet, Column, Row), QStringLiteral("Ошибка Microsoft Excel"));
    return -1;
  }
  return 1;
}

int ExcelWriteCellFormatted(int Sheet, int Column, int Row, const String& Value, bool AsText, bool AutoFit,
                            bool Bold) {
  if (Value.isEmpty()) return 1;
  const OleVariant sheet = SheetOf(Sheet, Column, Row);
  if (sheet.IsEmpty()) return -1;
  try {
    const OleVariant cell = sheet.OlePropertyGet(QStringLiteral("Cells"), {Variant(Row), Variant(Column)});
    // The text format must precede the value; otherwise Excel would already have turned "007" into
    // the number 7.
    if (AsText) cell.OlePropertySet(QStringLiteral("NumberFormat"), {Variant(QStringLiteral("@"))});
    cell.OlePropertySet(QStringLiteral("Value"), {Variant(Value)});
    // The width is fitted after the value is written, so that the new text counts.
    if (AutoFit)
      sheet.OlePropertyGet(QStringLiteral("Columns"))
          .OlePropertyGet(QStringLiteral("Item"), {Variant(Column)})
          .OleProcedure(QStringLiteral("AutoFit"));
    cell.OlePropertyGet(QStringLiteral("Font")).OlePropertySet(QStringLiteral("Bold"), {Variant(Bold)});
  } catch (const Exception&) {
    ErrorBox(WriteErrorText(Sheet, Column, Row), QStringLiteral("Ошибка Microsoft Excel"));
    return -1;
  }
  return 1;
}
