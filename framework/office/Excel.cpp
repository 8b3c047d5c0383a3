/*
 * Answers automation calls made by name and turns them into edits of an in-memory xlsx model. A
 * client starts at TApplication, adds a workbook through TWorkbooks, then walks down to sheets,
 * cells, fonts and columns, each step returning a small object. Those below the workbook hold no
 * cell data: they share ownership of the workbook and point at a sheet inside its model. Writes
 * through them raise the workbook's Changed flag, and setting Visible to true saves the workbooks
 * that carry it, opens each file and reports its name.
 */
#include "framework/office/Excel.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "framework/controls/Forms.h"

namespace Excel {
namespace {

class TApplication;

// Owns the model that sheet, cell and column objects point into. It has to be held by a
// shared_ptr, because SheetObject and GetProperty call shared_from_this to pass that ownership on.
class TWorkbook : public TAutoObject {
 public:
  TWorkbook() { Model.AddSheet(); }
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override;
  OleVariant Call(const String& Name, const TOleArgs& Args) override;
  OleVariant SheetObject(Integer Index);

  TXlsxWorkbook Model;
  String FullName;
  // Starts as true so that a workbook left blank is still saved when the application is shown; a
  // successful SaveAs clears it.
  bool Changed = true;
};

class TSheet : public TAutoObject {
 public:
  TSheet(std::shared_ptr<TWorkbook> Book, TXlsxSheet* Sheet) : FBook(std::move(Book)), FSheet(Sheet) {}
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override;

 private:
  std::shared_ptr<TWorkbook> FBook;
  // Belongs to the workbook's model and stays valid because FBook keeps that workbook alive.
  TXlsxSheet* FSheet;
};

class TCellFont : public TAutoObject {
 public:
  TCellFont(std::shared_ptr<TWorkbook> Book, TXlsxSheet* Sheet, Integer Row, Integer Col)
      : FBook(std::move(Book)), FSheet(Sheet), FRow(Row), FCol(Col) {}
  void SetProperty(const String& Name, const TOleArgs& Args, const Variant& Value) override {
    if (!Is(Name, "Bold") || !Args.empty()) UnknownName(Name);
    FSheet->SetBold(FRow, FCol, Value.AsBoolean());
    FBook->Changed = true;
  }

 private:
  std::shared_ptr<TWorkbook> FBook;
  TXlsxSheet* FSheet;
  Integer FRow, FCol;
};

// Keeps an address, not a cell. The value can be put but not read back: GetProperty knows only
// Font, Row and Column.
class TCell : public TAutoObject {
 public:
  TCell(std::shared_ptr<TWorkbook> Book, TXlsxSheet* Sheet, Integer Row, Integer Col)
      : FBook(std::move(Book)), FSheet(Sheet), FRow(Row), FCol(Col) {}
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override {
    if (Is(Name, "Font") && Args.empty()) return OleVariant(std::make_shared<TCellFont>(FBook, FSheet, FRow, FCol));
    if (Is(Name, "Row")) return Variant(FRow);
    if (Is(Name, "Column")) return Variant(FCol);
    UnknownName(Name);
  }
  void SetProperty(const String& Name, const TOleArgs& Args, const Variant& Value) override {
    if (!Args.empty()) UnknownName(Name);
    // The three names do the same thing: the text goes to SetValue, which chooses between number,
    // date and text. "=A1+1" put as Formula is therefore kept as text and not calculated. A null
    // value becomes an empty string, which clears the content and leaves the number format.
    if (Is(Name, "Value") || Is(Name, "Value2") || Is(Name, "Formula"))
      FSheet->SetValue(FRow, FCol, Value.IsNull() ? String() : Value.AsString());
    else if (Is(Name, "NumberFormat"))
      FSheet->SetNumberFormat(FRow, FCol, Value.AsString());
    else
      UnknownName(Name);
    // Reached only when the write above did not throw, so a refused name or value leaves the flag
    // as it was.
    FBook->Changed = true;
  }

 private:
  std::shared_ptr<TWorkbook> FBook;
  TXlsxSheet* FSheet;
  Integer FRow, FCol;
};

class TColumn : public TAutoObject {
 public:
  TColumn(std::shared_ptr<TWorkbook> Book, TXlsxSheet* Sheet, Integer Col)
      : FBook(std::move(Book)), FSheet(Sheet), FCol(Col) {}
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override {
    // Gives 0 for a column without a width of its own; putting 0 removes a width set earlier.
    if (Is(Name, "ColumnWidth") && Args.empty()) return Variant(FSheet->ColumnWidth(FCol));
    UnknownName(Name);
  }
  void SetProperty(const String& Name, const TOleArgs& Args, const Variant& Value) override {
    if (!Is(Name, "ColumnWidth") || !Args.empty()) UnknownName(Name);
    FSheet->SetColumnWidth(FCol, Value.AsDouble());
    FBook->Changed = true;
  }
  OleVariant Call(const String& Name, const TOleArgs& Args) override {
    if (!Is(Name, "AutoFit") || !Args.empty()) UnknownName(Name);
    FSheet->AutoFitColumn(FCol);
    FBook->Changed = true;
    return OleVariant();
  }

 private:
  std::shared_ptr<TWorkbook> FBook;
  TXlsxSheet* FSheet;
  Integer FCol;
};

class TColumns : public TAutoObject {
 public:
  TColumns(std::shared_ptr<TWorkbook> Book, TXlsxSheet* Sheet) : FBook(std::move(Book)), FSheet(Sheet) {}
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override {
    if (!Is(Name, "Item") || Args.size() != 1) UnknownName(Name);
    const Integer col = IntArg(Args, 0, Name);
    if (col < 1 || col > TXlsxSheet::MaxColumns) throw EOleError(QStringLiteral("Invalid column: %1").arg(col));
    return OleVariant(std::make_shared<TColumn>(FBook, FSheet, col));
  }

 private:
  std::shared_ptr<TWorkbook> FBook;
  TXlsxSheet* FSheet;
};

class TSheets : public TAutoObject {
 public:
  explicit TSheets(std::shared_ptr<TWorkbook> Book) : FBook(std::move(Book)) {}
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override {
    if (Is(Name, "Count") && Args.empty()) return Variant(FBook->Model.SheetCount());
    if (Is(Name, "Item") && Args.size() == 1) return FBook->SheetObject(IntArg(Args, 0, Name));
    UnknownName(Name);
  }

 private:
  std::shared_ptr<TWorkbook> FBook;
};

// Index counts from 1, and Model.Sheet returns null outside the range. The cast is needed because
// shared_from_this yields a pointer to the base class.
OleVariant TWorkbook::SheetObject(Integer Index) {
  TXlsxSheet* s = Model.Sheet(Index);
  if (!s) throw EOleError(QStringLiteral("Invalid index: sheet %1").arg(Index));
  return OleVariant(std::make_shared<TSheet>(std::static_pointer_cast<TWorkbook>(shared_from_this()), s));
}

OleVariant TWorkbook::GetProperty(const String& Name, const TOleArgs& Args) {
  if (Is(Name, "Worksheets") || Is(Name, "Sheets")) {
    // Without an argument the name gives the collection, with one argument the sheet, so
    // Worksheets(1) and Worksheets.Item(1) lead to the same sheet.
    if (Args.empty()) return OleVariant(std::make_shared<TSheets>(std::static_pointer_cast<TWorkbook>(shared_from_this())));
    if (Args.size() == 1) return SheetObject(IntArg(Args, 0, Name));
  }
  if (Is(Name, "FullName") && Args.empty()) return Variant(FullName);
  if (Is(Name, "Saved") && Args.empty()) return Variant(!Changed);
  UnknownName(Name);
}

OleVariant TWorkbook::Call(const String& Name, const TOleArgs& Args) {
  if (Is(Name, "SaveAs") && Args.size() >= 1) {
    const String file = Args[0].AsString();
    // File and model errors are rethrown as EOleError, the type for a refused call, with the
    // message kept. FullName and Changed are updated only after the save has succeeded.
    try {
      Model.SaveToFile(file);
    } catch (const Exception& E) {
      throw EOleError(E.Message());
    }
    FullName = QFileInfo(file).absoluteFilePath();
    Changed = false;
    return OleVariant();
  }
  UnknownName(Name);
}

OleVariant TSheet::GetProperty(const String& Name, const TOleArgs& Args) {
  if (Is(Name, "Cells") && Args.size() == 2) {
    const Integer row = IntArg(Args, 0, Name), col = IntArg(Args, 1, Name);
    // Checked before the cell object is made, since TCell and TCellFont pass row and column on
    // without a check of their own.
    if (row < 1 || row > TXlsxSheet::MaxRows || col < 1 || col > TXlsxSheet::MaxColumns)
      throw EOleError(QStringLiteral("Invalid cell: row %1, column %2").arg(row).arg(col));
    return OleVariant(std::make_shared<TCell>(FBook, FSheet, row, col));
  }
  if (Is(Name, "Columns") && Args.empty()) return OleVariant(std::make_shared<TColumns>(FBook, FSheet));
  if (Is(Name, "Name") && Args.empty()) return Variant(FSheet->Name());
  UnknownName(Name);
}

// Has no list of its own: Count, Item and Add work on TApplication::Books, so collections fetched
// at different times show the same workbooks.
class TWorkbooks : public TAutoObject {
 public:
  explicit TWorkbooks(TApplication* App) : FApp(App) {}
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override;
  OleVariant Call(const String& Name, const TOleArgs& Args) override;

 private:
  TApplication* FApp;
};

class TApplication : public TAutoObject {
 public:
  TApplication() {
    FDefaultPath = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The home directory is used when no documents folder is reported or the reported one does not
    // exist.
    if (FDefaultPath.isEmpty() || !QDir(FDefaultPath).exists()) FDefaultPath = QDir::homePath();
  }
  OleVariant GetProperty(const String& Name, const TOleArgs& Args) override {
    if (Is(Name, "Workbooks") && Args.empty()) return OleVariant(std::make_shared<TWorkbooks>(this));
    // Sheet requests on the application go to the workbook added last, which counts as the active
    // one.
    if (Is(Name, "Worksheets") || Is(Name, "Sheets") || Is(Name, "ActiveWorkbook")) {
      if (Books.empty()) throw EOleError(QStringLiteral("No workbook is open"));
      if (Is(Name, "ActiveWorkbook") && Args.empty()) return OleVariant(Books.back());
      return Books.back()->GetProperty(Name, Args);
    }
    if (Is(Name, "Visible") && Args.empty()) return Variant(FVisible);
    if (Is(Name, "DefaultFilePath") && Args.empty()) return Variant(FDefaultPath);
    UnknownName(Name);
  }
  void SetProperty(const String& Name, const TOleArgs& Args, const Variant& Value) override {
    if (!Args.empty()) UnknownName(Name);
    if (Is(Name, "Visible")) {
      FVisible = Value.AsBoolean();
      // Runs on each put of true, even when the application is visible already; ShowWorkbooks
      // skips workbooks without changes.
      if (FVisible) ShowWorkbooks();
    } else if (Is(Name, "DefaultFilePath")) {
      FDefaultPath = Value.AsString();
    } else if (Is(Name, "DisplayAlerts") || Is(Name, "ScreenUpdating")) {
      // Nothing is displayed while the workbooks are filled.
    } else {
      UnknownName(Name);
    }
  }

  std::vector<std::shared_ptr<TWorkbook>> Books;
  QStringList Saved;

 private:
  // Tries numbers from 1 until a name is free: with Книга1.xlsx and Книга2.xlsx in the folder the
  // result is Книга3.xlsx.
  String FreeFileName() const {
    for (int n = 1;; ++n) {
      const String f = QDir(FDefaultPath).filePath(QStringLiteral("Книга%1.xlsx").arg(n));
      if (!QFileInfo::exists(f)) return f;
    }
  }
  void ShowWorkbooks() {
    for (const auto& book : Books) {
      if (!book->Changed) continue;
      if (!QDir().mkpath(FDefaultPath))
        throw EOleError(QStringLiteral("Не удалось создать папку \"%1\" для книги Microsoft Excel.").arg(FDefaultPath));
      const String file = FreeFileName();
      // Goes through SaveAs so that FullName is set and Changed cleared, which makes the next
      // showing skip this workbook. An exception ends the loop, and the workbooks not yet reached
      // keep their flag.
      book->Call(QStringLiteral("SaveAs"), {Variant(file)});
      Saved << book->FullName;
      // A failed opening is not raised as an error: the file is already saved, so only the text
      // and icon of the message differ.
      const bool opened = OpenOnDesktop(book->FullName);
      String text = QStringLiteral("Книга Microsoft Excel сохранена в файл:\n") + QDir::toNativeSeparators(book->FullName);
      if (!opened) text += QStringLiteral("\n\nОткрыть её не удалось: нет программы для просмотра книг.");
      Application->MessageBox(text, QStringLiteral("Microsoft Excel"), MB_OK | (opened ? MB_ICONINFORMATION : MB_ICONWARNING));
    }
  }

  bool FVisible = false;
  String FDefaultPath;
};

OleVariant TWorkbooks::GetProperty(const String& Name, const TOleArgs& Args) {
  if (Is(Name, "Count") && Args.empty()) return Variant(Integer(FApp->Books.size()));
  if (Is(Name, "Item") && Args.size() == 1) {
    const Integer i = IntArg(Args, 0, Name);
    if (i < 1 || i > Integer(FApp->Books.size())) throw EOleError(QStringLiteral("Invalid index: workbook %1").arg(i));
    return OleVariant(FApp->Books[size_t(i - 1)]);
  }
  UnknownName(Name);
}

OleVariant TWorkbooks::Call(const String& Name, const TOleArgs& Args) {
  if (Is(Name, "Add") && Args.empty()) {
    FApp->Books.push_back(std::make_shared<TWorkbook>());
    return OleVariant(FApp->Books.back());
  }
  // Reading workbooks is not part of this stand-in.
  if (Is(Name, "Open")) throw EOleError(QStringLiteral("Открытие книг не поддерживается"));
  UnknownName(Name);
}

// Created on first use, so a call made while other static objects are being initialized finds it
// constructed.
TDesktopOpener& Opener() {
  static TDesktopOpener opener;
  return opener;
}

// The automation server CreateOleObject("Excel.Application") makes.
const bool ExcelRegistered = [] {
  // Runs during static initialization; the returned true only gives the constant a value.
  RegisterOleClass(QStringLiteral("Excel.Application"), [] { return std::make_shared<TApplication>(); });
  return true;
}();

}  // namespace

void SetDesktopOpener(TDesktopOpener NewOpener) { Opener() = std::move(NewOpener); }

bool OpenOnDesktop(const String& FileName) {
  if (Opener()) return Opener()(FileName);
  const String xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  // True means that xdg-open was started, not that it managed to show the file.
  return !xdgOpen.isEmpty() && QProcess::startDetached(xdgOpen, {FileName});
}

// Changes made straight on the model do not set Changed, so they alone do not cause another save
// when the application is shown again.
TXlsxWorkbook* WorkbookModel(const OleVariant& Workbook) {
  auto* b = dynamic_cast<TWorkbook*>(Workbook.Object());
  return b ? &b->Model : nullptr;
}

QStringList SavedFiles(const OleVariant& App) {
  auto* a = dynamic_cast<TApplication*>(App.Object());
  return a ? a->Saved : QStringList();
}

}  // namespace Excel
