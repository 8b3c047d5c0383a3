// Export of a data grid's rows to a byte stream and import back into its data set, and the grid's four
// clipboard actions. The drivers walk the rows and columns of the grid's selection (or the whole grid) and
// call the virtual operations each format overrides: tab-separated text in the ANSI code page and in UTF-16,
// CSV, RTF, the library's binary exchange format "VCLDBIF" and (DBGridEhXMLSpreadsheetExp) XML Spreadsheet.
// Text and VCLDBIF read back. Every run restores the data set's controls and the saved record on its way
// out, also when it fails; the failure itself reaches the caller.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "grid/dbgrid/DBGridEh.h"

class TStringList;

// Writes to Stream; a memory stream grows by doubling, so that writing a large export in many small pieces
// stays linear whatever step the stream itself rounds to.
void WriteToStreamEh(TStream* Stream, const void* Buffer, Int64 Count);

// ---- export -------------------------------------------------------------------------------------------------
class TDBGridEhExport : public TObject {
  DECLARE_CLASS(TDBGridEhExport, TObject)
 public:
  TDBGridEhExport();
  ~TDBGridEhExport() override;

  TCustomDBGridEh* DBGridEh() const { return FDBGridEh; }
  void SetDBGridEh(TCustomDBGridEh* Value) { FDBGridEh = Value; }

  // Writes the grid's selection (the whole grid with IsExportAll) from the stream's position.
  virtual void ExportToStream(TStream* AStream, bool IsExportAll);
  virtual void ExportToFile(const String& FileName, bool IsExportAll);

 protected:
  virtual void AccumulateFooterValues();
  virtual void BeginExport() {}
  virtual void EndExport() {}
  virtual void ExportTitleRow(TColumnsEhList* Columns) { (void)Columns; }
  virtual void ExportDataRow(TColumnsEhList* Columns);
  virtual void ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) { (void)Column, (void)CellParams; }
  virtual void ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo);
  virtual void ExportFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TFont* Font, TColor Background,
                                TAlignment Alignment, const String& Value) {
    (void)DataCol, (void)Row, (void)Column, (void)Font, (void)Background, (void)Alignment, (void)Value;
  }
  // Numbers and dates of the run are formatted with these (the process-wide settings unless a format
  // needs its own).
  virtual const TFormatSettings& ExportFormatSettings() const;
  // The text of a sum or count footer over the exported records.
  String GetExportedFooterValue(Integer FooterNo, Integer Position);
  // Fills the cell parameters of Column for the current record (font, colour, text, after the events).
  void PrepareDataCell(TColumnEh* Column, TFont* ScratchFont);
  // The footer's value, font, colour and alignment after the grid's footer event.
  void PrepareFooterCell(TColumnEh* Column, Integer Position, Integer FooterNo, TFont* ScratchFont,
                         TColor& Background, TAlignment& Alignment, String& Value);
  // The field a footer sums or counts: the footer's own field name, else the column's; nullptr when none.
  TField* FooterField(TColumnEh* Column, Integer FooterNo);
  void WriteBytes(const QByteArray& Bytes) { WriteToStreamEh(FStream, Bytes.constData(), Bytes.size()); }

  std::unique_ptr<TColCellParamsEh> FColCellParamsEh;
  TCustomDBGridEh* FDBGridEh = nullptr;
  TColumnsEhList* FExpCols = nullptr;
  TStream* FStream = nullptr;
  std::vector<Currency> FooterValues;
};
using TDBGridEhExportClass = TClass;

// Tab-separated text, one byte per character in the ANSI code page; no quoting.
class TDBGridEhExportAsText : public TDBGridEhExport {
  DECLARE_CLASS(TDBGridEhExportAsText, TDBGridEhExport)
 public:
  void ExportToStream(TStream* AStream, bool IsExportAll) override;

 protected:
  void ExportTitleRow(TColumnsEhList* Columns) override;
  void ExportDataRow(TColumnsEhList* Columns) override;
  void ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) override;
  void ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo) override;
  void ExportFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TFont* Font, TColor Background,
                        TAlignment Alignment, const String& Value) override;
  virtual void StartRow();
  virtual void StartCell();
  // Writes a piece of text in the class's encoding.
  virtual void WriteText(const String& Text);
  bool FirstRec = true;
  bool FirstCell = true;
};

// Tab-separated text in UTF-16 little-endian without byte order mark.
class TDBGridEhExportAsUnicodeText : public TDBGridEhExportAsText {
  DECLARE_CLASS(TDBGridEhExportAsUnicodeText, TDBGridEhExportAsText)
 protected:
  void WriteText(const String& Text) override;
};

// Every cell quoted, cells separated by Separator; the whole text written once at the end, in ANSI.
class TDBGridEhExportAsCSV : public TDBGridEhExportAsText {
  DECLARE_CLASS(TDBGridEhExportAsCSV, TDBGridEhExportAsText)
 public:
  TDBGridEhExportAsCSV();
  Char Separator() const { return FSeparator; }
  void SetSeparator(Char Value) { FSeparator = Value; }
  Char QuoteChar() const { return FQuoteChar; }
  void SetQuoteChar(Char Value) { FQuoteChar = Value; }

 protected:
  void EndExport() override;
  void ExportTitleRow(TColumnsEhList* Columns) override;
  void ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) override;
  void ExportFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TFont* Font, TColor Background,
                        TAlignment Alignment, const String& Value) override;
  void StartRow() override;
  void StartCell() override;
  void WriteText(const String& Text) override { FStringValue += Text; }
  String Quoted(const String& Text) const;
  Char FSeparator;
  Char FQuoteChar;
  String FStringValue;
};
// Library-wide defaults that every new CSV exporter copies (';' and '"').
Char& DefaultCsvSeparator();
Char& DefaultCsvQuoteChar();

// One RTF table: title rows (merged cells for multi-line titles), data rows, footer rows.
class TDBGridEhExportAsRTF : public TDBGridEhExport {
  DECLARE_CLASS(TDBGridEhExportAsRTF, TDBGridEhExport)
 public:
  TDBGridEhExportAsRTF();
  ~TDBGridEhExportAsRTF() override;
  void ExportToStream(TStream* AStream, bool IsExportAll) override;

 protected:
  void EndExport() override;
  void ExportTitleRow(TColumnsEhList* Columns) override;
  void ExportDataRow(TColumnsEhList* Columns) override;
  void ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) override;
  void ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo) override;
  void ExportFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TFont* Font, TColor Background,
                        TAlignment Alignment, const String& Value) override;
  Integer ColorIndex(TColor Color);
  Integer FontIndex(const String& Name);
  void PutText(const char* S);
  void PutText(const QByteArray& S);
  // "\trowd ..." with the borders, shading and right edge of every cell of a simple row.
  void WriteRowHead(TColumnsEhList* Columns, const std::vector<TColor>& Shading);
  void WriteCellText(TAlignment Alignment, const String& Margin, TFont* Font, TColor Background, const String& Text);
  void WriteMultiTitle(TColumnsEhList* Columns);
  String CellMargin() const;
  std::unique_ptr<TMemoryStreamEh> FCacheStream;
  std::unique_ptr<TStringList> ColorTblList;
  std::unique_ptr<TStringList> FontTblList;

 private:
  // Positions in the two tables by colour and by name: every cell looks up three colours and a font.
  std::map<Cardinal, Integer> FColorIndexes;
  std::map<String, Integer> FFontIndexes;
};

// The library's binary exchange format: typed values, no titles or footers.
class TDBGridEhExportAsVCLDBIF : public TDBGridEhExport {
  DECLARE_CLASS(TDBGridEhExportAsVCLDBIF, TDBGridEhExport)
 protected:
  void BeginExport() override;
  void EndExport() override;
  void ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) override;
};

// ---- the title level grid of multi-line titles -----------------------------------------------------------
struct TTitleExpRec {
  Integer Height = 0;
  TDBGridMultiTitleNodeEh* PTLeafCol = nullptr;
};
using TTitleExpArr = std::vector<TTitleExpRec>;
// Levels[L][c]: the title node of column c on level L (level 0 the leaf row); nullptr once covered.
using TTitleLevelsEh = std::vector<std::vector<TDBGridMultiTitleNodeEh*>>;
TTitleLevelsEh BuildTitleLevelsEh(TCustomDBGridEh* Grid, TColumnsEhList* Columns);
// Spans of the cell at (Level, Col); marks the other cells of its area covered.
void GetTitleCellSpanEh(TTitleLevelsEh& Levels, Integer Level, Integer Col, Integer& RowSpan, Integer& ColSpan);

// ---- import -------------------------------------------------------------------------------------------------
class TDBGridEhImport : public TObject {
  DECLARE_CLASS(TDBGridEhImport, TObject)
 public:
  TDBGridEhImport() = default;
  ~TDBGridEhImport() override = default;
  TCustomDBGridEh* DBGridEh() const { return FDBGridEh; }
  void SetDBGridEh(TCustomDBGridEh* Value) { FDBGridEh = Value; }

  virtual void ImportFromStream(TStream* AStream, bool IsImportAll);
  virtual void ImportFromFile(const String& FileName, bool IsImportAll);

 protected:
  virtual void ReadPrefix() {}
  virtual void EndImport() {}
  virtual void ImportRow(TColumnsEhList* Columns);
  virtual void ImportValue(TColumnEh* Column) { (void)Column; }
  // The shared rules before assigning: false when the column takes no value now (read-only, no field,
  // the data set refuses to edit). Puts the data set into edit state.
  bool PrepareColumnForValue(TColumnEh* Column, TField* Field);
  // Runs Assign; an exception goes to the error box unless IgnoreAll; "No" aborts the import.
  void AssignGuarded(bool& IgnoreAll, const std::function<void()>& Assign);

  TCustomDBGridEh* FDBGridEh = nullptr;
  TStream* FStream = nullptr;
  TColumnsEhList* FImpCols = nullptr;
  bool Eos = false;
};
using TDBGridEhImportClass = TClass;

enum TImportTextSreamState { itssChar, itssTab, itssNewLine, itssEof };

// Tab-separated text in the ANSI code page (ends at a NUL character).
class TDBGridEhImportAsText : public TDBGridEhImport {
  DECLARE_CLASS(TDBGridEhImportAsText, TDBGridEhImport)
 public:
  void ImportFromStream(TStream* AStream, bool IsImportAll) override;

 protected:
  void ReadPrefix() override;
  void EndImport() override;
  void ImportRow(TColumnsEhList* Columns) override;
  void ImportValue(TColumnEh* Column) override;
  virtual bool ReadNextChar(Char& C);
  // Steps back Count characters when at least Count were read.
  virtual void StepBack(Integer Count);
  virtual String ClassPrefix() const { return QStringLiteral("TDBGridEhImportAsText.CheckState: "); }
  TImportTextSreamState CheckState();
  String ReadCellText();
  Char FLastChar;
  TImportTextSreamState FLastState = itssEof;
  String FLastString;
  bool FIgnoreAll = false;
  String FText;  // the whole input as text
  qsizetype FTextPos = 0;
};

// Tab-separated text in UTF-16 little-endian, read two bytes at a time.
class TDBGridEhImportAsUnicodeText : public TDBGridEhImportAsText {
  DECLARE_CLASS(TDBGridEhImportAsUnicodeText, TDBGridEhImportAsText)
 protected:
  void ReadPrefix() override;
  bool ReadNextChar(Char& C) override;
  void StepBack(Integer Count) override;
  String ClassPrefix() const override { return QStringLiteral("TDBGridEhImportAsUnicodeText.CheckState: "); }
};

struct TVCLDBIF_BOF {
  char Signatura[7];
  Byte Version;
  Integer ColCount;
};

class TDBGridEhImportAsVCLDBIF : public TDBGridEhImport {
  DECLARE_CLASS(TDBGridEhImportAsVCLDBIF, TDBGridEhImport)
 public:
  TDBGridEhImportAsVCLDBIF();
  ~TDBGridEhImportAsVCLDBIF() override;
  void ImportFromStream(TStream* AStream, bool IsImportAll) override;

 protected:
  void ReadPrefix() override;
  void ImportRow(TColumnsEhList* Columns) override;
  void ImportValue(TColumnEh* Column) override;
  void ReadValueFromVCLDBIFStream();
  [[noreturn]] void FormatError();
  TVCLDBIF_BOF Prefix{};
  bool FIgnoreAll = false;
  Variant LastValue;
  QByteArray LastBytes;  // the payload of a binary value (tag 6), kept byte for byte
  bool LastIsBinary = false;
  std::unique_ptr<TStringList> FieldNames;
  bool UseFieldNames = false;
};

// ---- runs and clipboard actions ---------------------------------------------------------------------------
void ExportGridWithClassEh(TDBGridEhExportClass ExportClass, TCustomDBGridEh* Grid, TStream* Stream,
                           bool IsExportAll);
void ImportGridWithClassEh(TDBGridEhImportClass ImportClass, TCustomDBGridEh* Grid, TStream* Stream,
                           bool IsImportAll);
void DBGridEhCopyToClipboard(TCustomDBGridEh* Grid, bool All);
void DBGridEhPasteFromClipboard(TCustomDBGridEh* Grid, bool All);
void DBGridEhCutToClipboard(TCustomDBGridEh* Grid, bool All);
void DBGridEhDeleteSelection(TCustomDBGridEh* Grid, bool All);
// Puts the stream's bytes on the clipboard under Format; reads a format's whole block into Stream.
void PutStreamToClipboardEh(UINT Format, TStream* Stream);
void GetStreamFromClipboardEh(UINT Format, TStream* Stream);

UINT CF_VCLDBIF();
UINT CF_CSV();
UINT CF_RICH_TEXT_FORMAT();

// ---- what the drivers read of the grid's selection ----------------------------------------------------
struct TDBGridEhSelectionViewEh {
  TDBGridEhSelectionType SelectionType = gstNon;
  std::vector<TBookmark> Rows;  // gstRecordBookmarks, in list order
  TBookmark TopRow, BottomRow;  // gstRectangle
  Integer LeftCol = -1, RightCol = -1;
  std::vector<TColumnEh*> Columns;  // gstColumns
};
TDBGridEhSelectionViewEh DBGridEhSelectionView(TCustomDBGridEh* Grid);
void DBGridEhClearSelection(TCustomDBGridEh* Grid);
