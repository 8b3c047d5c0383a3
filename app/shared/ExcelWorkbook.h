// Writing rows into a new spreadsheet workbook and handing it to the user, through the spreadsheet automation
// object "Excel.Application". A caller runs ExcelOpen(""), one write per non-empty cell (sheet, column, row:
// the column before the row), then ExcelSetVisible(true). Failures are shown to the user here; the results
// are 1 (done) or -1 (failed, already reported).
#pragma once

#include "framework/rtl/System.h"

int ExcelOpen(const String& FileName);
int ExcelSetVisible(bool Visible);
int ExcelWriteCell(int Sheet, int Column, int Row, const String& Value);
// Also sets the text format before the value (AsText), fits the column to its content (AutoFit) and sets or
// clears bold.
int ExcelWriteCellFormatted(int Sheet, int Column, int Row, const String& Value, bool AsText, bool AutoFit,
                            bool Bold);
