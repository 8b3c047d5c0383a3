// The workbook helper when the spreadsheet object cannot be had at all: one message, -1, and the later calls
// of an export stay harmless. A program of its own, so that no spreadsheet object runs before it.
#include <gtest/gtest.h>

#include "app/ExcelUtils.h"
#include "framework/office/ComObj.h"
#include "tests/support/TestDriver.h"

TEST(ExcelHelper, NoSpreadsheetGivesOneMessage) {
  TTestDriver d;
  d.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  // Showing before anything was opened does nothing.
  EXPECT_EQ(ExcelSetVisible(true), 1);
  RegisterOleClass(QStringLiteral("Excel.Application"),
                   []() -> std::shared_ptr<TAutoObject> { throw EOleSysError(QStringLiteral("Class not registered")); });
  d.ExpectMessageBox(QStringLiteral("Невозможно открыть Microsoft Excel."), QStringLiteral("Ошибка"), IDOK);
  EXPECT_EQ(ExcelOpen(String()), -1);
  EXPECT_EQ(d.SeenBoxes().size(), 1);
  EXPECT_EQ(ExcelSetVisible(true), 1);
  EXPECT_EQ(ExcelWriteCell(1, 1, 1, String()), 1);
  EXPECT_TRUE(d.AllExpectationsMet()) << d.SeenBoxes().join(u'\n').toStdString();
}
