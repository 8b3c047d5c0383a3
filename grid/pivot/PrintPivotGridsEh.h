// The pivot grid's print service: prints a pivot grid through the grid print service, with the grid's column
// widths and row heights taken to printer units, the borders the grid draws, and every kind of pivot cell
// (field captions, axis values with their grouping signs and totals, data cells) as the grid shows it.
#pragma once

#include "grid/pivot/PivotGridsEh.h"

class TPivotGridPrintServiceEh : public TCustomPivotGridPrintServiceEh {
  DECLARE_CLASS(TPivotGridPrintServiceEh, TCustomPivotGridPrintServiceEh)

 public:
  explicit TPivotGridPrintServiceEh(TComponent* AOwner) : TCustomPivotGridPrintServiceEh(AOwner) {}
  // Raises "TPrintDBVertGridEh.Grid property is not assigned" without a grid, before anything is printed.
  void PrintTo(TVirtualPrinter* VPrinter) override;
  TCanvas* ControlCanvas() override;

 protected:
  bool GetCellBorderParams(Integer ACol, Integer ARow, Integer& Width, TColor& Color,
                           TGridCellBorderTypeEh Side) override;
  void FillColRowSizes() override;
  void PrintCellContent(Integer ACol, Integer ARow, const TRect& Rect) override;

  virtual void PrintFieldNameCell(Integer ACol, Integer ARow, TPivotCellEh* Cell, const TRect& Rect);
  virtual void PrintDataCell(Integer ACol, Integer ARow, TPivotCellEh* Cell, const TRect& Rect);
  virtual void PrintAxisValueCell(Integer ACol, Integer ARow, TPivotCellEh* Cell, const TRect& Rect);
  virtual void PrintAxisCellText(Integer ACol, Integer ARow, bool ShowValue, bool ShowGroupingSign,
                                 TPivotCellEh* Cell, const TRect& Rect);
};
