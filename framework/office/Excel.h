// The spreadsheet automation server "Excel.Application", standing in for the desktop spreadsheet program:
// the part of its object model that the application drives, writing real .xlsx workbooks.
//
//   Application: Workbooks, Worksheets(i) / Sheets(i) (of the active workbook), ActiveWorkbook, Visible,
//                DefaultFilePath
//   Workbooks:   Add(), Open(name) (not available: raises), Count, Item(i)
//   Workbook:    Worksheets(i) / Sheets(i), SaveAs(name), FullName
//   Worksheets:  Item(i), Count
//   Worksheet:   Cells(row, column), Columns, Name
//   Cells(r, c): Value, NumberFormat, Font; Font: Bold
//   Columns:     Item(column); Column: AutoFit(), ColumnWidth
//
// Making the application visible saves every workbook changed since it was last shown into a new file
// "Книга<N>.xlsx" in DefaultFilePath (the user's documents folder), hands the file to the desktop's
// default program (xdg-open) and tells the user the file's name in one message.
#pragma once

#include <functional>

#include "framework/office/ComObj.h"
#include "framework/office/Xlsx.h"

namespace Excel {

// Hands a saved workbook to the desktop; true when a program was started for it. Tests set their own, which
// sees the file name and starts nothing; an empty function restores the default (xdg-open where there is one).
using TDesktopOpener = std::function<bool(const String& FileName)>;
void SetDesktopOpener(TDesktopOpener Opener);
bool OpenOnDesktop(const String& FileName);

// The workbook model behind a workbook object (nullptr for anything else), for callers that want the cells
// without going through names.
TXlsxWorkbook* WorkbookModel(const OleVariant& Workbook);
// The files that showing the application wrote, oldest first.
QStringList SavedFiles(const OleVariant& Application);

}  // namespace Excel
