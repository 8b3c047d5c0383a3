// A spreadsheet workbook written as an .xlsx file (Office Open XML in a ZIP container).
//
// Cells are set one by one, in any order; the values are read as a spreadsheet reads typed input (numbers,
// dates, otherwise text). Rows are kept in memory only while they are the newest ones: older rows are
// spooled to a temporary file, so writing row after row keeps memory flat whatever the row count. A later
// change to a spooled row is kept aside and merged when the workbook is saved.
//
// Text that a spreadsheet would run as a formula (a leading "=", "+", "-" or "@") is stored as text; the
// characters that XML cannot carry (control characters other than tab and line breaks) are dropped.
#pragma once

#include <map>
#include <tuple>
#include <memory>
#include <vector>

#include "framework/rtl/Classes.h"
#include "framework/rtl/SysUtils.h"

class QTemporaryFile;

// A cell address or value the workbook cannot hold (row or column out of range, text too long).
DECLARE_EXCEPTION(EXlsxError, Exception)

class TXlsxWorkbook;

class TXlsxSheet {
 public:
  static constexpr Integer MaxRows = 1048576;
  static constexpr Integer MaxColumns = 16384;
  static constexpr Integer MaxTextLength = 32767;

  TXlsxSheet(TXlsxWorkbook* Owner, const String& Name);
  ~TXlsxSheet();
  TXlsxSheet(const TXlsxSheet&) = delete;
  TXlsxSheet& operator=(const TXlsxSheet&) = delete;

  const String& Name() const { return FName; }
  TXlsxWorkbook* Workbook() const { return FOwner; }

  // Row and Col are 1-based. An empty Value clears the cell's value (its format stays).
  void SetValue(Integer Row, Integer Col, const String& Value);
  // "@" (text), "General", or any number-format code.
  void SetNumberFormat(Integer Row, Integer Col, const String& Format);
  void SetBold(Integer Row, Integer Col, bool Bold);
  // Fits the column's width to the widest value written to it so far.
  void AutoFitColumn(Integer Col);
  // Width in characters of the default font; 0 = the default width.
  void SetColumnWidth(Integer Col, double Width);
  double ColumnWidth(Integer Col) const;

  Integer MaxRow() const { return FMaxRow; }
  Integer MaxCol() const { return FMaxCol; }
  // Rows held in memory now (the newest ones and late changes to older ones).
  Integer RowsInMemory() const { return Integer(FPending.size() + FOverlay.size()); }

 private:
  friend class TXlsxWorkbook;
  enum TKind : quint8 { ckNone, ckNumber, ckText };
  struct TCell {
    TKind Kind = ckNone;
    quint32 Xf = 0;
    QByteArray Value;  // UTF-8 text, or the number in XML form
  };
  // A change to a spooled cell: only what was set.
  struct TPatch {
    bool HasValue = false, HasFormat = false, HasBold = false;
    bool FormatBeforeValue = false;
    String RawValue;
    quint32 NumFmt = 0;
    bool Bold = false;
  };
  using TRow = std::map<Integer, TCell>;

  void CheckAddress(Integer Row, Integer Col) const;
  TCell& PendingCell(Integer Row, Integer Col);
  void Touch(Integer Row, Integer Col);
  void StoreValue(TCell& Cell, const String& Value, Integer Col);
  void FlushBelow(Integer Row);
  void WriteSpoolRow(Integer Row, const TRow& Cells);
  void NoteWidth(Integer Col, const String& Text, bool Bold);
  void WriteXml(TStream* Out);
  TCell ApplyPatch(const TCell* Base, const TPatch& Patch, Integer Col);

  TXlsxWorkbook* FOwner;
  String FName;
  std::map<Integer, TRow> FPending;
  std::map<Integer, std::map<Integer, TPatch>> FOverlay;
  Integer FSpooledUpTo = 0;  // every row up to this one is in the spool file
  std::unique_ptr<QTemporaryFile> FSpool;
  QByteArray FSpoolBuffer;
  std::map<Integer, double> FContentWidth;  // widest value per column, in characters
  std::map<Integer, double> FColumnWidth;
  Integer FMaxRow = 0, FMaxCol = 0;
  // Under the verification switch: the same sheet held whole in memory (never spooled, so never patched), given
  // every call this one is given; the two are written and compared when the workbook is saved.
  std::unique_ptr<TXlsxSheet> FPlain;
  bool FNeverSpool = false;
  void VerifyAgainstPlain(const QByteArray& Written);
};

class TXlsxWorkbook {
 public:
  TXlsxWorkbook();
  ~TXlsxWorkbook();
  TXlsxWorkbook(const TXlsxWorkbook&) = delete;
  TXlsxWorkbook& operator=(const TXlsxWorkbook&) = delete;

  TXlsxSheet* AddSheet(const String& Name = String());
  Integer SheetCount() const { return Integer(FSheets.size()); }
  // 1-based; nullptr when there is no such sheet.
  TXlsxSheet* Sheet(Integer Index) const;

  // Writes the whole workbook; the file is replaced only when writing succeeded.
  void SaveToFile(const String& FileName);
  void SaveToStream(TStream* Stream);

  // Reading typed input as a spreadsheet does: true and the number in XML form for a number.
  static bool ParseNumber(const String& Text, QByteArray& XmlNumber);
  // A date written day.month.year: true and its serial day number.
  static bool ParseDate(const String& Text, double& Serial);
  // The text without the characters XML cannot carry.
  static String XmlSafe(const String& Text);
  // "A", "Z", "AA" ... for 1, 26, 27 ...
  static String ColumnName(Integer Col);

 private:
  friend class TXlsxSheet;
  struct TXf {
    quint32 NumFmt = 0;
    bool Bold = false;
    bool QuotePrefix = false;
    bool operator<(const TXf& O) const {
      return std::tie(NumFmt, Bold, QuotePrefix) < std::tie(O.NumFmt, O.Bold, O.QuotePrefix);
    }
  };
  quint32 XfIndex(const TXf& Xf);
  const TXf& XfAt(quint32 Index) const { return FXfs[Index]; }
  quint32 NumFmtId(const String& Format);
  String NumFmtCode(quint32 Id) const;
  QByteArray StylesXml() const;

  std::vector<std::unique_ptr<TXlsxSheet>> FSheets;
  std::vector<TXf> FXfs;
  std::map<TXf, quint32> FXfIndex;
  std::map<String, quint32> FCustomFormats;
};
