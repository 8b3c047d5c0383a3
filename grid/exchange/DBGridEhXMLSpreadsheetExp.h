// The grid exported as an XML Spreadsheet 2003 workbook: one worksheet column per exported column, one row
// per title row, data row and footer row, each cell with its borders, fill, font and alignment and a typed
// value. Numbers and dates are written with the run's own '.' settings; the process-wide ones never change.
#pragma once

#include <memory>

#include "grid/base/XMLSpreadsheetFormatEh.h"
#include "grid/exchange/DBGridEhImpExp.h"

enum TExportAsXMLSpShOptionEh { xmlssColoredEh, xmlssDataAsDisplayTextEh, xmlssDataAsEditTextEh };
using TExportAsXMLSpShOptionsEh = TSet<TExportAsXMLSpShOptionEh, 8>;

class TDBGridEhExportAsXMLSpreadsheet : public TDBGridEhExport {
  DECLARE_CLASS(TDBGridEhExportAsXMLSpreadsheet, TDBGridEhExport)
 public:
  TDBGridEhExportAsXMLSpreadsheet();
  ~TDBGridEhExportAsXMLSpreadsheet() override;
  TExportAsXMLSpShOptionsEh Options() const { return FOptions; }
  void SetOptions(const TExportAsXMLSpShOptionsEh& Value) { FOptions = Value; }
  void ExportToStream(TStream* AStream, bool IsExportAll) override;

 protected:
  void BeginExport() override;
  void EndExport() override;
  void ExportTitleRow(TColumnsEhList* Columns) override;
  void ExportDataRow(TColumnsEhList* Columns) override;
  void ExportDataCell(TColumnEh* Column, TColCellParamsEh* CellParams) override;
  void ExportFooterRow(TColumnsEhList* Columns, Integer FooterNo) override;
  void ExportFooterCell(Integer DataCol, Integer Row, TColumnEh* Column, TFont* Font, TColor Background,
                        TAlignment Alignment, const String& Value) override;
  const TFormatSettings& ExportFormatSettings() const override;
  // The style every cell starts from: fill, wrap, alignment, font.
  void InitCellStyle(TSpShStyleEh& Style, TColor OwnColor, TAlignment Alignment, TFont* Font);
  void SetBorders(TSpShStyleEh& Style, bool Horz, bool Vert);
  TSpShStyleEh TitleStyle(TColumnEh* Column);

  TExportAsXMLSpShOptionsEh FOptions;
  TFormatSettings FSettings;  // the run's formatting: '.' unless the data goes as display or edit texts
  std::unique_ptr<TXMLSpreadsheetExportEh> XMLSpreadsheet;
};
