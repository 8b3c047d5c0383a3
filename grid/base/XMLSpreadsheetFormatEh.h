// A one-sheet workbook in the XML Spreadsheet 2003 format. The caller adds columns, then rows of cells, each
// with a style record; equal styles fold into one entry of the style table, and ExportToStream writes the
// whole document (UTF-8, CR LF line ends). Nothing reaches the caller's stream before that call. The unit
// registers the clipboard format "XML Spreadsheet".
#pragma once

#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"

enum TSpShHorizontalAlignmentEh { haDefaultEh, haLeftJustifyEh, haRightJustifyEh, haCenterEh };
enum TSpShVerticalAlignmentEh { vaDefaultEh, vaTopEh, vaCenterEh, vaBottomEh };
enum TSpShInteriorPatternEh { ipNoneEh, ipSolidEh };

// Marks a colour that is not set.
constexpr TColor UnsetSpShColor = TColor(0x20000000);

struct TSpShBorderEh {
  bool Drawn = false;
  Integer Weight = 1;
  TColor Color = UnsetSpShColor;
  bool operator==(const TSpShBorderEh&) const = default;
};

struct TSpShInteriorEh {
  TSpShInteriorPatternEh Pattern = ipNoneEh;
  TColor Color = UnsetSpShColor;
  bool operator==(const TSpShInteriorEh&) const = default;
};

struct TSpShFontEh {
  String Name;
  Integer CharSet = -1;
  String Family = QStringLiteral("Swiss");
  Integer Size = 11;
  TColor Color = UnsetSpShColor;
  TFontStyles Style;
  bool operator==(const TSpShFontEh&) const = default;
};

// Additional columns to the right and rows below that a cell covers.
struct TSpShMergeCells {
  Integer ColSpan = 0;
  Integer RowSpan = 0;
};

// Border entries: left, top, right, bottom.
enum TSpShBorderSideEh { sbsLeftEh, sbsTopEh, sbsRightEh, sbsBottomEh };

struct TSpShStyleEh {
  Integer StyleNum = 0;
  String StyleName;
  TSpShHorizontalAlignmentEh AlignmentHorizontal = haDefaultEh;
  TSpShVerticalAlignmentEh AlignmentVertical = vaDefaultEh;
  Integer AlignmentRotate = 0;
  bool AlignmentWrapText = false;
  TSpShBorderEh Border[4];
  TSpShInteriorEh Interior;
  TSpShFontEh Font;
  TSpShMergeCells MergeCells;
  String SpShNumberFormat;
};
using TSpShStyleArrEh = std::vector<TSpShStyleEh>;

class TXMLSpreadsheetExportEh : public TObject {
  DECLARE_CLASS(TXMLSpreadsheetExportEh, TObject)
 public:
  TXMLSpreadsheetExportEh();
  ~TXMLSpreadsheetExportEh() override;

  static void InitializeStyle(TSpShStyleEh& AStyle);
  static void SetFont(TSpShStyleEh& AStyle, TFont* Font);
  void BeginRow();
  void EndRow();
  // ColumnWidth in pixels; written in points (x 72 / 96).
  void AddColumn(Integer ColumnWidth);
  // CellType: "String", "Number" or "DateTime"; ColIndex empty or the 1-based column position.
  void AddCell(const TSpShStyleEh& AStyle, const String& ColIndex, const String& CellType, const String& CellValue);
  void ExportToStream(TStream* AStream);

  // The counters hold the true number of columns and rows added.
  Int64 ColCount() const { return FColCount; }
  Int64 RowCount() const { return FRowCount; }
  const TSpShStyleArrEh& Styles() const { return FStyles; }

 protected:
  String FindOrAddStyle(const TSpShStyleEh& AStyle);

 private:
  Int64 FColCount = 0;
  Int64 FRowCount = 0;
  TSpShStyleArrEh FStyles;
  QByteArray FXMLStream;  // the column and row elements written so far, UTF-8
};

// Cell text as element content: "&", "<", ">" escaped; characters XML 1.0 does not allow are dropped.
String XMLSpreadsheetEscapeEh(const String& Value);

// "XML Spreadsheet", registered when the unit starts.
UINT CF_XML_SPREADSHEET();
