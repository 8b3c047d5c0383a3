// The workbook helper when the spreadsheet object cannot be had at all: one message, -1, and the later calls
// of an export stay harmless. A program of its own, so that no spreadsheet object runs before it.
#include <gtest/gtest.h>

#include "app/shared/ExcelWorkbook.h"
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

namespace {
// A spreadsheet object that is there but refuses a new workbook.
class TRefusingWorkbooks : public TAutoObject {
 public:
  OleVariant Call(const String& Name, const TOleArgs&) override {
    throw EOleError(QStringLiteral("%1: книга не создана").arg(Name));
  }
};
class TRefusingExcel : public TAutoObject {
 public:
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override {
    if (Is(Name, "WorkBooks")) return OleVariant(std::make_shared<TRefusingWorkbooks>());
    return TAutoObject::GetProperty(Name, Args);
  }
};
}  // namespace

// The spreadsheet is there but gives no workbook: the user is told so, once, and the export stops.
TEST(ExcelHelper, RefusedWorkbookIsToldAndStops) {
  TTestDriver d;
  d.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  RegisterOleClass(QStringLiteral("Excel.Application"), [] { return std::make_shared<TRefusingExcel>(); });
  d.ExpectMessageBox(QStringLiteral("Ошибка открытия файла Microsoft Excel."), QStringLiteral("Ошибка"), IDOK);
  EXPECT_EQ(ExcelOpen(String()), -1);
  EXPECT_EQ(d.SeenBoxes().size(), 1);
  EXPECT_TRUE(d.AllExpectationsMet()) << d.SeenBoxes().join(u'\n').toStdString();
}
