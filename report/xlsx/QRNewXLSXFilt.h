// The XLSX export filter: takes the texts of a report run with their spreadsheet column, style and
// vertical position, and writes one worksheet of an Office Open XML workbook: texts sorted into rows by
// position and into columns by the column the designer gave each control, one cell style per distinct font,
// fill, alignment and number format. Rows are written out page by page, as soon as no later text can join
// them, to a temporary file of cells, so that a run of any length keeps memory flat; the workbook is packed
// from that file when the run finishes.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "report/core/QRPrntr.h"

// Base of this family's stream filters.
class TQXLSXAbstractExportFilter : public TQRExportFilter {
  DECLARE_CLASS(TQXLSXAbstractExportFilter, TQRExportFilter)
 public:
  explicit TQXLSXAbstractExportFilter(const String& Filename = String()) : TQRExportFilter(Filename) {}
  String Name() const override { return QStringLiteral("QRAbstract"); }
  String Description() const override { return String(); }
  String FileExtension() const override { return QStringLiteral("xlsx"); }
  TKind Kind() const override { return fkXLSX; }
  void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font) override;
  void NewPage() override { FPageProcessed = false; }
  void EndPage() override { ProcessPage(); }
  virtual void CreateStream(const String&) {}
  virtual void CloseStream() {}
  virtual void ProcessPage() { FPageProcessed = true; }
  virtual void StorePage() {}

 protected:
  TStream* FStream = nullptr;
  Integer FLineCount = 0, FColCount = 0;
  bool FPageProcessed = false;
};

class TQRXLSXDocumentFilter : public TQXLSXAbstractExportFilter {
  DECLARE_CLASS(TQRXLSXDocumentFilter, TQXLSXAbstractExportFilter)
 public:
  // A name that begins with "+++" keeps the current sheet left margin (the prefix is cut off); any other
  // name sets the margin to 1.
  explicit TQRXLSXDocumentFilter(const String& Filename = String());
  ~TQRXLSXDocumentFilter() override;

  String Name() const override { return QStringLiteral("XLSX spreadsheet"); }
  String Description() const override { return QStringLiteral("XLSX spreadsheet"); }
  String FileExtension() const override { return QStringLiteral("xlsx"); }
  bool Streaming() const override { return false; }
  // Pictures, shapes and frames are not exported.
  bool TakesGraphics() const override { return false; }
  void NewPage() override;
  void EndPage() override {}
  void Finish() override;
  void TextOutRec(const TExportInfoRec& ExportInfo) override;
  void CreateStream(const String& Filename) override;
  void CloseStream() override;
  void ProcessPage() override { FPageProcessed = true; }

  void SetColWidths(Integer startcol, Integer endcol, Extended cwidth);
  void SetDocumentProperties(const String& author, const String& title, const String& company);
  void NewDocument(TStrings*, Extended, Extended, const String&, const String&) {}
  void EndConcat();
  bool Concatenating() const { return FConcatenating; }
  void SetConcatenating(bool Value) { FConcatenating = Value; }
  // Without a file name the workbook goes to this stream (a memory stream the caller frees), a new one each run.
  TStream* Stream() const { return FStream; }

  // Held once per process.
  static String WorkSheetname();
  static void SetWorkSheetname(const String& Value);
  static Integer sheetLeftMargin();
  static void SetsheetLeftMargin(Integer Value);
  static bool QR506Compat();
  static void SetQR506Compat(bool Value);
  static String LastCell();

  // The cell reference letters of a column counted from 0 (0 "A", 26 "AA", 52 "BA").
  static String ColumnLetters(Integer c);
  // The built-in number format of a report number format.
  static Integer NumFmtId(TXLNumFormat F);

 private:
  // A text waiting for its row: the row (the whole part of its vertical position), the column the designer
  // gave it, its column on the sheet once it is written out, the control (an index into FNames), the cell
  // style, and what the cell holds.
  enum TCellKind : Byte { ckFormula, ckNumber, ckText, ckSpacedText };
  struct TItem {
    Int64 Row = 0;
    Integer Column = 0, SheetColumn = 0;
    Integer Name = 0, Style = 0;
    TCellKind Kind = ckText;
    quint32 Length = 0;
    size_t At = 0;  // where the value begins in its list's Values
  };
  // Texts with their values (UTF-8, markup characters escaped) one after another in one string, so that a cell
  // costs no allocation of its own.
  struct TItems {
    std::vector<TItem> Items;
    std::string Values;
    void Add(TItem I, const char* Value, size_t Length) {
      I.At = Values.size();
      I.Length = quint32(Length);
      Values.append(Value, Length);
      Items.push_back(I);
    }
    const char* Value(const TItem& I) const { return Values.data() + I.At; }
  };
  class TCellFile;
  class TSheetStream;
  // Empties what one run gathers (texts, cell styles, controls, page offsets); what the caller set stays.
  void ClearRun();
  Integer FindOrAdd(QStringList& List, const String& Line);
  // Writes the waiting texts of rows below Below to the cell file, in sheet order.
  void WriteRows(Int64 Below);
  // The worksheet part up to its first row (UTF-8 with its byte-order mark).
  TBytes SheetHead() const;
  void WritePackage(TStream* Sheet);
  struct TStyleKey {
    String Name;
    Integer Size = 0;
    bool Bold = false, Italic = false;
    TColor Color = clBlack, BGColor = clWhite;
    TAlignment Alignment = taLeftJustify;
    TXLNumFormat Format = nfGeneral;
    bool operator==(const TStyleKey&) const = default;
  };
  TStyleKey FLastKey;
  bool FLastKeyValid = false;
  Integer FLastStyle = 0;
  std::vector<std::pair<TStyleKey, Integer>> FStyles;  // every look met so far with its cell style
  Integer NameIndex(const String& ControlName);
  QHash<String, Integer> FNameIndex;
  QStringList FNames;  // the controls of the texts; the first, empty, for "noname"

  bool FFreeStream = false;
  Integer FLastRecordNum = 0;
  Integer FPagenumber = 1;
  String FTitle, FLastAuthor, FCreated, FLastSaved, FXLStyleURL;
  bool FConcatenating = false;
  String FXLEncoding = QStringLiteral("UTF-8");
  TItems FPending;       // texts of rows that later texts may still join, in arrival order
  std::string FScratch;  // the values of the texts still waiting after rows are written out
  TItems FVerifyItems;   // under the verification switch: every text, for the sheet made in memory
  std::unique_ptr<TCellFile> FCells;
  Int64 FWrittenBelow;  // the rows below this one are in the cell file
  bool FLate = false;   // a text came for a row already written out: the file is sorted again at the end
  bool FHasDuplicate = false;
  Integer FDuplicate = 0;  // the control of the first text that met another in its cell
  Extended FPageYOffset = 0, FMaxYValue = 0;
  String FSheetName;
  QStringList FFonts, FFills, FXfs, FColWidths;
};
