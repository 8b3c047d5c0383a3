// The pivot grid's print service and its base.
#include "grid/pivot/PrintPivotGridsEh.h"

#include <cmath>

#include "grid/base/GridLibLangConsts.h"

// Prints a pivot grid by reading the grid's own sizes, fonts, colours and cells and drawing them
// on the printer canvas. The base service keeps the link to the grid and drops it when the grid is
// destroyed; the derived one does the drawing. PrintTo insists on a grid, and the sizing and cell
// methods then use it without a test. PrintCellContent picks a routine by cell type, and axis
// cells go on through PrintAxisValueCell to PrintAxisCellText. The routines share one canvas, so
// each sets the font it needs and restores a solid brush after clearing it.
IMPLEMENT_CLASS(TCustomPivotGridPrintServiceEh, TBaseGridPrintServiceEh)
IMPLEMENT_CLASS(TPivotGridPrintServiceEh, TCustomPivotGridPrintServiceEh)

// ---- TCustomPivotGridPrintServiceEh ---------------------------------------------------------------------------
TCustomPivotGridPrintServiceEh::~TCustomPivotGridPrintServiceEh() { SetGrid(nullptr); }

// Moves the free notification from the old grid to the new one, so that only the current grid
// reports its destruction. The destructor passes null, which keeps the grid from notifying a
// service that is gone.
void TCustomPivotGridPrintServiceEh::SetGrid(TCustomPivotGridEh* Value) {
  if (FGrid == Value) return;
  if (FGrid) FGrid->RemoveFreeNotification(this);
  FGrid = Value;
  if (FGrid) FGrid->FreeNotification(this);
}

// Without this FGrid would dangle after the grid is freed. The link is simply cleared, as there is
// no need to unregister from a grid that is going away.
void TCustomPivotGridPrintServiceEh::Notification(TComponent* AComponent, TOperation Operation) {
  TBaseGridPrintServiceEh::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FGrid) FGrid = nullptr;
}

// The properties use the getters and setters of TBasePrintServiceComponentEh, so publishing them
// here adds no storage.
PUBLISHED_BEGIN(TCustomPivotGridPrintServiceEh)
  PUBLISH_PROPERTY(Scale, &TBasePrintServiceComponentEh::Scale, &TBasePrintServiceComponentEh::SetScale);
  PUBLISH_PROPERTY(FitToPagesWide, &TBasePrintServiceComponentEh::FitToPagesWide,
                   &TBasePrintServiceComponentEh::SetFitToPagesWide);
  PUBLISH_PROPERTY(FitToPagesTall, &TBasePrintServiceComponentEh::FitToPagesTall,
                   &TBasePrintServiceComponentEh::SetFitToPagesTall);
  PUBLISH_PROPERTY(ScalingMode, &TBasePrintServiceComponentEh::ScalingMode,
                   &TBasePrintServiceComponentEh::SetScalingMode);
  PUBLISH_PROPERTY(Orientation, &TBasePrintServiceComponentEh::Orientation,
                   &TBasePrintServiceComponentEh::SetOrientation);
  PUBLISH_PROPERTY(ColorSchema, &TBasePrintServiceComponentEh::ColorSchema,
                   &TBasePrintServiceComponentEh::SetColorSchema);
  PUBLISH_PROPERTY(PageFooter, &TBasePrintServiceComponentEh::PageFooter, &TBasePrintServiceComponentEh::SetPageFooter);
  PUBLISH_PROPERTY(PageHeader, &TBasePrintServiceComponentEh::PageHeader, &TBasePrintServiceComponentEh::SetPageHeader);
  PUBLISH_PROPERTY(PageMargins, &TBasePrintServiceComponentEh::PageMargins,
                   &TBasePrintServiceComponentEh::SetPageMargins);
  PUBLISH_PROPERTY(TextBeforeContent, &TBasePrintServiceComponentEh::TextBeforeContent,
                   &TBasePrintServiceComponentEh::SetTextBeforeContent);
  PUBLISH_PROPERTY(TextAfterContent, &TBasePrintServiceComponentEh::TextAfterContent,
                   &TBasePrintServiceComponentEh::SetTextAfterContent);
  PUBLISH_EVENT(OnPrintDataBeforeGrid);
  PUBLISH_EVENT(OnCalcLayoutDataBeforeGrid);
  PUBLISH_EVENT(OnPrintDataAfterGrid);
  PUBLISH_EVENT(OnCalcLayoutDataAfterGrid);
PUBLISHED_END

// ---- TPivotGridPrintServiceEh -----------------------------------------------------------------------------------
namespace {
// The draw parameters of data cells, shared by every service of the program.
TPivotCellDrawParamsEh* SharedDrawParams() {
  // Built on the first call and kept until the program ends. Whatever one cell leaves in it is
  // there for the next, so PrintDataCell sets the font anew and resets it when done.
  static TPivotCellDrawParamsEh Params;
  return &Params;
}

// A total cell has an aggregate level above 0 that is at least the level of the other coordinate,
// in either direction. Vertical levels of 1 for the row and 0 for the column qualify; 1 and 2 do
// not, unless the horizontal pair does. Without the test for above 0, plain cells with 0 and 0
// would count as totals.
bool IsTotalCell(const TPivotCellEh* Cell) {
  return (Cell->VertAggrLevelRow > 0 && Cell->VertAggrLevelRow >= Cell->VertAggrLevelCol) ||
         (Cell->HorzAggrLevelCol > 0 && Cell->HorzAggrLevelCol >= Cell->HorzAggrLevelRow);
}
}  // namespace

// The check comes before the inherited printing because the methods below use FGrid directly.
void TPivotGridPrintServiceEh::PrintTo(TVirtualPrinter* VPrinter) {
  if (!FGrid) throw Exception(QStringLiteral("TPrintDBVertGridEh.Grid property is not assigned"));
  TCustomPivotGridPrintServiceEh::PrintTo(VPrinter);
}

TCanvas* TPivotGridPrintServiceEh::ControlCanvas() { return FGrid ? FGrid->Canvas() : nullptr; }

// Scales the whole grid, not just the part on screen, and rounds each size separately: a width of
// 25 at scale 0.5 becomes 13. The sum of the columns can therefore differ slightly from the scaled
// total width.
void TPivotGridPrintServiceEh::FillColRowSizes() {
  ColWidths.assign(size_t(FGrid->FullColCount()), 0);
  RowHeights.assign(size_t(FGrid->FullRowCount()), 0);
  for (Integer I = 0; I < Integer(ColWidths.size()); ++I)
    ColWidths[size_t(I)] = Integer(std::lround(FGrid->ColWidths(I) * ScaleX()));
  for (Integer I = 0; I < Integer(RowHeights.size()); ++I)
    RowHeights[size_t(I)] = Integer(std::lround(FGrid->RowHeights(I) * ScaleY()));
}

// Colour and visibility come from the grid, but the width is always the printer pen's. Width is
// set for hidden borders too, so the return value decides whether to draw.
bool TPivotGridPrintServiceEh::GetCellBorderParams(Integer ACol, Integer ARow, Integer& Width, TColor& Color,
                                                   TGridCellBorderTypeEh Side) {
  bool ExtendToCorner = false, Visible = false;
  static_cast<TCustomGridEh*>(FGrid)->GetCellLineParams(ACol, ARow, ExtendToCorner, Color, Visible, Side);
  Width = PenW();
  return Visible;
}

void TPivotGridPrintServiceEh::PrintCellContent(Integer ACol, Integer ARow, const TRect& Rect) {
  Canvas()->Font()->Assign(FGrid->Font());
  // The grid can have more columns and rows than the pivot array has visible cells; those extra
  // cells stay without text.
  if (ACol >= FGrid->VisPivotColCount() || ARow >= FGrid->VisPivotRowCount()) return;
  TPivotCellEh* Cell = FGrid->GetVisPivotGridArray(ACol, ARow);
  if (!Cell) return;
  switch (Cell->CelType) {
    case sctEmptyEh: break;
    case sctFieldNameForRowEh:
    case sctFieldNameForColEh: PrintFieldNameCell(ACol, ARow, Cell, Rect); break;
    case sctAxisValueEh:
    case sctValuesColCaptionEh: PrintAxisValueCell(ACol, ARow, Cell, Rect); break;
    case sctDataEh:
    case sctHorzAggregateData:
    case sctVertAggregateData: PrintDataCell(ACol, ARow, Cell, Rect); break;
  }
}

void TPivotGridPrintServiceEh::PrintFieldNameCell(Integer, Integer, TPivotCellEh* Cell, const TRect& Rect) {
  TCanvas* C = Canvas();
  C->Font()->Assign(FGrid->GridCellParams()->FieldNameFont());
  // The font is already set at this point, so a cell with a hidden value still leaves the field
  // name font on the canvas.
  if (!Cell->ShowValue) return;
  // A clear brush lets the text stand on the background already painted; it goes back to solid so
  // that later fills work.
  C->Brush()->SetStyle(bsClear);
  WriteTextEh(C, Rect, false, 0, 0, VarToStr(Cell->Value), taLeftJustify, 0, false, false, PenW(), PenW(), false,
              true);
  C->Brush()->SetStyle(bsSolid);
}

// The default colour and font go on the canvas first, then FillCellDrawParams may change the
// parameters for this cell. The resulting font is copied back before writing, and the text is the
// DisplayValue it produced, not the raw cell value.
void TPivotGridPrintServiceEh::PrintDataCell(Integer ACol, Integer ARow, TPivotCellEh* Cell, const TRect& Rect) {
  TCanvas* C = Canvas();
  TPivotGridCellParamsEh* P = FGrid->GridCellParams();
  C->Brush()->SetColor(P->ActualDataColor());
  C->Font()->Assign(P->DataFont());
  TPivotCellDrawParamsEh* Params = SharedDrawParams();
  Params->InitFont(C->Font());
  FGrid->FillCellDrawParams(Params, ACol, ARow, TGridDrawState(), Cell);
  C->Font()->Assign(Params->Font());
  WriteTextEh(C, Rect, false, 0, 0, Params->DisplayValue, taRightJustify, 0, false, false, PenW(), PenW(), false,
              true);
  // The parameters outlive this call, so the font set for this canvas is reset here.
  Params->InitFont(nullptr);
}

void TPivotGridPrintServiceEh::PrintAxisValueCell(Integer ACol, Integer ARow, TPivotCellEh* Cell, const TRect& Rect) {
  // A cell that has already been drawn is skipped, so its text is not printed twice.
  if (IsCellDrawn(ACol, ARow)) return;
  TPivotGridCellParamsEh* P = FGrid->GridCellParams();
  Canvas()->Font()->Assign(IsTotalCell(Cell) ? P->AxisAggregateFont() : P->AxisFont());
  bool ShowValue = Cell->ShowValue, ShowSign = Cell->ShowGroupingSign;
  // Applies to a cell that belongs to a merged group and has no line drawn below it.
  if (Cell->MasterRow >= 0 && !Cell->DrawDownLine) {
    // A cell under a merged group whose top is in the fixed rows is printed only above its group's total line.
    Integer Top = 0;
    // Row heights are summed unscaled because FixedBoundary is in the grid's own units, not the
    // printer's.
    for (Integer R = 0; R < ARow; ++R) Top += FGrid->RowHeights(R);
    if (Top <= FGrid->VertAxis()->FixedBoundary()) {
      TPivotCellEh* Below = ARow + 1 < FGrid->FullRowCount() ? FGrid->GetVisPivotGridArray(ACol, ARow + 1) : nullptr;
      // With row level 1 here, the cell below must have column level 1, otherwise nothing is
      // printed. In the last row there is no cell below, so nothing is printed there either. When
      // the levels match, caption and sign are both forced on.
      if (!Below || Below->VertAggrLevelCol != Cell->VertAggrLevelRow) return;
      ShowValue = ShowSign = true;
    }
  }
  PrintAxisCellText(ACol, ARow, ShowValue, ShowSign, Cell, Rect);
}

void TPivotGridPrintServiceEh::PrintAxisCellText(Integer ACol, Integer ARow, bool ShowValue, bool ShowGroupingSign,
                                                 TPivotCellEh* Cell, const TRect& Rect) {
  const auto& L = *GridLibLanguageConsts();
  const Integer RowFlds = FGrid->ActualRowFldsCount(), ColFlds = FGrid->ActualColFldsCount();
  String Text;
  // With two row fields, the grand total row has vertical levels 2 and 1. With ten columns and two
  // value fields, the grand total column caption sits in column 8, in the row numbered ColFlds. An
  // empty data source has no grand total.
  const bool GrandTotal =
      !FGrid->DataSourceIsEmpty() &&
      ((FGrid->ShowGrandTotalRows() && Cell->VertAggrLevelRow == RowFlds && Cell->VertAggrLevelCol == RowFlds - 1) ||
       (FGrid->ShowGrandTotalCols() && ACol == FGrid->FullColCount() - FGrid->ActualValueFieldsCount() &&
        ARow == ColFlds));
  if (GrandTotal) {
    Text = L.GrandTotalEh();
  } else {
    if (ShowValue)
      Text = Cell->CelType == sctAxisValueEh ? PivotAxisKeyCaptionEh(Cell, ACol < RowFlds) : VarToStr(Cell->Value);
    // The total word is added only to a caption that exists, so a cell with a hidden value does
    // not end up with the word alone.
    if ((Cell->VertAggrLevelRow > 0 || Cell->HorzAggrLevelCol > 0) && !Text.isEmpty()) Text += u' ' + L.TotalEh();
  }
  TCanvas* C = Canvas();
  TRect TextRect = Rect;
  if (ShowGroupingSign) {
    // The sign takes a strip of 18 units times the horizontal scale, cut to a whole number: 27 at
    // scale 1.5. The text then starts at its right edge.
    const Integer W = Integer(std::trunc(ScaleX() * 18));
    const TRect Sign(Rect.Left, Rect.Top, Rect.Left + W, Rect.Bottom);
    // The row node wins when a cell has both, and a cell with no node is drawn as expanded.
    TPivotAxisTreeNodeEh* Node = Cell->RowsTreeNode ? Cell->RowsTreeNode : Cell->ColsTreeNode;
    const bool Expanded = !Node || Node->Expanded();
    C->Pen()->SetColor(FGrid->GridLineParams()->GetDarkColor());
    C->Brush()->SetColor(FGrid->GridCellParams()->ActualAxisColor());
    DrawTreeElementEh(C, Sign, Expanded ? 4 : 9, tvgsClassicEh, false, false, ScaleX(), ScaleY(), false);
    TextRect.Left = Sign.Right;
  }
  // The test comes after the sign, so a cell can show a sign without text. It holds back the grand
  // total caption too.
  if (!ShowValue) return;
  C->Brush()->SetStyle(bsClear);
  WriteTextEh(C, TextRect, false, 0, 0, Text, taLeftJustify, 0, false, false, PenW(), PenW(), false, true);
  C->Brush()->SetStyle(bsSolid);
}
