// The data grid's drawing members: the paint entry and the cell drawers. These bodies keep the grid usable
// before its own drawing is in place: each one does the base grid's work or nothing.
#include "grid/DBGridEh.h"

// Passes the paint entry, the plain cell drawing and the fixed-cell work on to TCustomDBAxisGridEh
// with the arguments unchanged, so the picture is the base grid's. Queries without a base call
// answer with a constant or a property of the column, and the empty members leave the canvas and
// their reference parameters as the caller set them. DrawColumnCell and DrawDataCell run an event
// handler if one is assigned, and a change of the edit state leads to a repaint.
void TCustomDBGridEh::Paint() { TCustomDBAxisGridEh::Paint(); }

// The base class must be named in the call: a bare DrawCell would mean this override again and
// recurse without end. The same holds for the other forwarding members.
void TCustomDBGridEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TCustomDBAxisGridEh::DrawCell(ACol, ARow, ARect, State);
}

void TCustomDBGridEh::FillEmptyArea(Integer ACol, Integer ARow, const TRect& ARect) {
  TCustomDBAxisGridEh::FillEmptyArea(ACol, ARow, ARect);
}

// False for any state of the grid, so a caller that asks first draws no focus rectangle around the
// row.
bool TCustomDBGridEh::CanDrawFocusRowRect() { return false; }
TColor TCustomDBGridEh::GetColumnColor(TColumnEh* Column) { return Column->Color(); }
// The drawing state is ignored: a selected or focused cell gets the same font colour as any other.
TColor TCustomDBGridEh::GetColumnFontColor(TColumnEh* Column, const TGridDrawState&) {
  return Column->Font()->Color();
}
// The Integer reference is not written, so a caller must give it a value before the call.
void TCustomDBGridEh::GetThemedSelectionDetails(Integer, const TGridDrawState&, Integer&) {}
// Gives the colour back unchanged, so a highlighted fixed cell looks like a plain one.
TColor TCustomDBGridEh::HighlightFixedCellColor(TColor AColor, const TGridDrawState&) { return AColor; }
// Agrees with the empty DrawThemedSelection: no cell is claimed for theme drawing, which would
// leave its selection unpainted.
bool TCustomDBGridEh::IsDrawCellByThemes(Integer, Integer, const TGridDrawState&) { return false; }
// The result is 18 whatever rectangle and row are passed, and nothing is painted.
Integer TCustomDBGridEh::DrawRowDetailPanelArea(const TRect&, Integer) { return 18; }
void TCustomDBGridEh::DrawThemedSelection(TCanvas*, const TRect&, const TGridDrawState&) {}
void TCustomDBGridEh::DrawTreeElements(TCanvas*, const TRect&, Integer) {}
// Without a handler nothing is drawn. A handler that calls DefaultDrawColumnCell for the standard
// content gets none, because that body is empty.
void TCustomDBGridEh::DrawColumnCell(const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                     const TGridDrawState& State) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}
void TCustomDBGridEh::DrawColumnTitleContent(const TRect&, TColumnEh*, TDBGridDrawTitleCellParamsEh*) {}
void TCustomDBGridEh::DrawRowPanelCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawDataAreaCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawDropDownGlyph(TCanvas*, const TRect&, bool) {}
// The last rectangle is not used, so the focus rectangle is drawn in full and a null pointer does
// no harm there.
void TCustomDBGridEh::DrawFocusRectClipped(TCanvas* ACanvas, const TRect& ARect, const TRect*) {
  ACanvas->DrawFocusRect(ARect);
}
void TCustomDBGridEh::DrawRowPanelFooterRow(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawFooterAreaCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawGroupRowIndent(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawGroupDataRow(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawGroupFooterRow(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawGroupFooterCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawIndicatorAreaCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawIndicatorDropDownSign(TCanvas*, const TRect&) {}
void TCustomDBGridEh::DrawMatchCountBadge(TCanvas*, const TRect&, Integer) {}
void TCustomDBGridEh::DrawIndicatorImage(TCanvas*, const TRect&, Integer) {}
void TCustomDBGridEh::DrawFilterCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawRowPanelTitleCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawTitleAreaCell(Integer, Integer, const TRect&, TGridDrawState) {}
void TCustomDBGridEh::DrawGroupPanelTitle(TCanvas*, const TRect&, TGridDataGroupLevelEh*) {}
// This and FillTitleCellDrawParams leave the parameter object untouched; whoever reads it
// afterwards finds just what the caller put there.
void TCustomDBGridEh::FillMultiTitleNodeDrawParams(TDBGridDrawTitleCellParamsEh*, const TRect&) {}
void TCustomDBGridEh::FillTitleCellDrawParams(TDBGridDrawTitleCellParamsEh*, TColumnEh*, const TGridDrawState&) {}
// The field-based counterpart of DrawColumnCell: the handler does all the drawing, as
// DefaultDrawDataCell adds nothing.
void TCustomDBGridEh::DrawDataCell(const TRect& Rect, TField* Field, const TGridDrawState& State) {
  if (OnDrawDataCell) OnDrawDataCell(this, Rect, Field, State);
}
void TCustomDBGridEh::DefaultDrawColumnDataCell(const TGridCoord&, const TGridCoord&, TColumnEh*, const TRect&,
                                                TColCellParamsEh*) {}
void TCustomDBGridEh::DefaultDrawFooterCell(const TRect&, Integer, Integer, TColumnEh*, const TGridDrawState&) {}
void TCustomDBGridEh::DefaultDrawTitleCell(TCanvas*, const TRect&, TDBGridDrawTitleCellParamsEh*) {}
void TCustomDBGridEh::DrawColumnDataCellBackground(const TGridCoord&, const TGridCoord&, TColumnEh*, const TRect&,
                                                   TColCellParamsEh*) {}
void TCustomDBGridEh::DrawColumnDataCellMainContent(const TGridCoord&, const TGridCoord&, TColumnEh*, const TRect&,
                                                    TColCellParamsEh*) {}
void TCustomDBGridEh::DrawTitleCellBackground(TCanvas*, const TRect&, TDBGridDrawTitleCellParamsEh*) {}
void TCustomDBGridEh::DrawTitleCellForeground(TCanvas*, const TRect&, TDBGridDrawTitleCellParamsEh*) {}
// The second argument is ignored, so the answer is the same for every row of a column.
bool TCustomDBGridEh::IsDrawEditButton(TColumnEh* Column, Integer) { return Column->AlwaysShowEditButton(); }
// False comes with the font and the colour reference untouched, so the caller goes on with the
// colours it already had.
bool TCustomDBGridEh::HighlightGroupDataCellColor(Integer, Integer, TFont*, TColor&, const TGridDrawState&) {
  return false;
}
void TCustomDBGridEh::DefaultDrawColumnCell(const TRect&, Integer, TColumnEh*, const TGridDrawState&) {}
void TCustomDBGridEh::DefaultDrawDataCell(const TRect&, TField*, const TGridDrawState&) {}
// Answers false even for rows with equal values, so none is reported as a repeat of another.
bool TCustomDBGridEh::CheckColumnDuplicateValues(TColumnEh*, Integer) { return false; }
// The base may change AFont and AColor as well as the result; both are handed on as received so
// that its changes reach the caller.
bool TCustomDBGridEh::HighlightDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                                             const TGridDrawState& State) {
  return TCustomDBAxisGridEh::HighlightDataCellColor(DataCol, DataRow, AFont, AColor, State);
}
bool TCustomDBGridEh::CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                        TAxisColCellParamsEh* Params, const TRect& AreaRect, TAxisBarEh* AxisBar) {
  return TCustomDBAxisGridEh::CheckFillDataCell(Cell, AreaCell, Params, AreaRect, AxisBar);
}
// Zero matches the empty DrawTreeElements: no width is set aside for tree elements that are not
// drawn. A body that draws them needs a width here too.
Integer TCustomDBGridEh::GetCellTreeElmentsAreaWidth() { return 0; }
TGridCellFillStyleEh TCustomDBGridEh::GetFixedCellFillStyle() { return TCustomDBAxisGridEh::GetFixedCellFillStyle(); }
void TCustomDBGridEh::FillFixedDataCellBackground(const TRect& ARect, bool Highlight, TAxisColCellParamsEh* Params,
                                                  bool Fixed) {
  TCustomDBAxisGridEh::FillFixedDataCellBackground(ARect, Highlight, Params, Fixed);
}
bool TCustomDBGridEh::IsCell3D(Integer ACol, Integer ARow, const TGridDrawState& State) {
  return TCustomDBAxisGridEh::IsCell3D(ACol, ARow, State);
}
// Invalidates the whole control, not just the current row, so the repaint follows later through
// Paint.
void TCustomDBGridEh::DataSetEditingChanged() { Invalidate(); }
// Does nothing for a position, whereas UpdateCellTextBoundsForCell below still lets the base
// update a given cell.
void TCustomDBGridEh::UpdateCellTextBoundsAtPos(Integer, Integer) {}
void TCustomDBGridEh::UpdateCellTextBoundsForCell(Integer ACol, Integer ARow, TAxisBarEh* AxisBar) {
  TCustomDBAxisGridEh::UpdateCellTextBoundsForCell(ACol, ARow, AxisBar);
}
// ExtendToCorner, Color and Visible are results: the base fills them through the references for
// the border side named by BorderType.
void TCustomDBGridEh::GetCellLineParams(Integer ACol, Integer ARow, bool& ExtendToCorner, TColor& Color, bool& Visible,
                                        TGridCellBorderTypeEh BorderType) {
  TCustomDBAxisGridEh::GetCellLineParams(ACol, ARow, ExtendToCorner, Color, Visible, BorderType);
}
