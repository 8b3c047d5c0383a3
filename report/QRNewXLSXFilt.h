// The XLSX export filter: collects the texts of a report run with their spreadsheet column, style and
// vertical position, and writes one worksheet of an Office Open XML workbook when the run finishes: texts
// sorted into rows by position and into columns by the column the designer gave each control, one cell
// style per distinct font, fill, alignment and number format.
#pragma once

#include <memory>
#include <vector>

#include "report/QRPrntr.h"

// Base of this family's stream filters.
class TQXLSXAbstractExportFilter : public TQRExportFilter {
  DECLARE_CLASS(TQXLSXAbstractExportFilter, TQRExportFilter)
 public:
  explicit TQXLSXAbstractExportFilter(const String& Filename = String()) : TQRExportFilter(Filename) {}
  String Name() const override { return QStringLiteral("QRAbstract"); }
  String Description() const override { return String(); }
  String FileExtension() const override { return QStringLiteral("xlsx"); }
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
  // Without a file name the workbook goes to this stream (a memory stream the caller frees).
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
  struct TItem {
    Integer Column = 0;
    Extended Xpos = 0, Y = 0;
    String Text;  // as printed
    TExportType ExportAs = exptText;
    TXLNumFormat NumFormat = nfGeneral;
    String ControlName;  // empty for "noname"
    Integer Style = 0;
  };
  Integer FindOrAdd(QStringList& List, const String& Line);
  // The worksheet part (UTF-8 with its byte-order mark); Written is false when no text has a column.
  QByteArray SheetPart(bool& Written);
  void WritePackage(const QByteArray& Sheet);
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

  bool FFreeStream = false;
  Integer FLastRecordNum = 0;
  Integer FPagenumber = 1;
  String FTitle, FLastAuthor, FCreated, FLastSaved, FXLStyleURL;
  bool FConcatenating = false;
  String FXLEncoding = QStringLiteral("UTF-8");
  std::vector<TItem> FItems;
  Extended FPageYOffset = 0, FMaxYValue = 0;
  String FSheetName;
  QStringList FFonts, FFills, FXfs, FColWidths;
};
