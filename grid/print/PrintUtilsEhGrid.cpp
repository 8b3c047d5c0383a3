// The grid print service: scale choice, page slicing, cell borders, and the texts before and after the grid.
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/ToolCtrlsEh.h"
#include "grid/print/PrViewEh.h"
#include "grid/print/PrintUtilsEh.h"

// Lays out a grid on printer pages and then prints it. PreparePrint does the layout: it picks the
// scale, and CalcPageLayout cuts columns into slices and rows into bands and counts the pages.
// PrintContent then walks the stored slices and bands, drawing cells, borders and the two texts.
// FPrintPageMode makes the text code only measure during layout and draw during printing, so both
// passes run the same path. The page start lists and the on-page text heights carry the results
// between steps, so layout must come before printing.
IMPLEMENT_CLASS(TBaseGridPrintServiceEh, TBasePrintServiceComponentEh)

namespace {

// The fewest pages a run of lengths needs at a page length of PageLen, packed greedily.
Integer GreedyPageCount(const std::vector<Integer>& Lens, Int64 PageLen) {
  // A length above PageLen opens a new page even when it comes first: a single 150 at PageLen 100
  // counts as two pages. With one page allowed, FitScale therefore keeps shrinking until the
  // longest item fits too.
  Integer pages = 1;
  Int64 acc = 0;
  for (Integer len : Lens) {
    acc += len;
    if (acc > PageLen) {
      ++pages;
      acc = len;
    }
  }
  return pages;
}

// The largest scale (1..100 %) at which Lens fit into Pages pages of Available printer pixels, starting from
// the proportional guess; 1 when even that does not fit.
Integer FitScale(const std::vector<Integer>& Lens, Int64 Extra, Int64 Available, Integer Pages) {
  Int64 total = Extra;
  for (Integer len : Lens) total += len;
  // Nothing to fit (no rows, or only empty ones): full size.
  if (total <= 0) return 100;
  // The guess assumes pages can be filled without gaps, so it can only be too large. Three lengths
  // of 600 on two pages of 1000 give 111, capped to 100, but only one item fits a page at that
  // scale and three pages are needed. The loop steps down to 83, where a page holds 1204 units and
  // takes two items.
  Int64 s = std::min<Int64>(100, Available * Pages * 100 / total);
  if (s < 1) s = 1;
  for (;;) {
    // Shrinking enlarges the page in logical units: 1000 pixels hold 2000 units at 50 %.
    const Int64 pageLen = Available * 100 / s;
    if (GreedyPageCount(Lens, pageLen) <= Pages) break;
    // Stopping at 1 ends the search for lengths that fit at no scale and keeps the division above
    // from reaching zero.
    if (s <= 1) break;
    --s;
  }
  return Integer(s);
}

// Maps a border colour only at the moment it is drawn; the corner choice between two borders
// compares the unmapped colours.
TColor SchemeColor(TPrintColotSchemaEh Scheme, TColor Color) {
  switch (Scheme) {
    case pcsAdaptedColorEh:
      return ColorToGrayEh(Color);
    case pcsBlackAndWhiteEh:
      return clBlack;
    default:
      return Color;
  }
}

}  // namespace

TBaseGridPrintServiceEh::TBaseGridPrintServiceEh(TComponent* AOwner) : TBasePrintServiceComponentEh(AOwner) {}

TBaseGridPrintServiceEh::~TBaseGridPrintServiceEh() = default;

// Needs a current printer, so it may be called only while a job is running.
bool TBaseGridPrintServiceEh::JobStopped() { return FPrinter->Aborted() || !FPrinter->Printing(); }

// One edit serves both texts and is created on first use. Each text block replaces its content, so
// nothing may be kept in it between blocks.
TRichEdit* TBaseGridPrintServiceEh::BeforeAfterRichText() {
  if (!FBefortAfterRichText) FBefortAfterRichText = std::make_unique<TRichEdit>(nullptr);
  return FBefortAfterRichText.get();
}

// ---- layout ------------------------------------------------------------------------------------------------

void TBaseGridPrintServiceEh::PreparePrint() {
  CalcPrinterMetrics();
  FBeforeGridFullHeight = FBeforeGridOnPageHeight = FAfterGridFullHeight = FAfterGridOnPageHeight = 0;
  FExtraPageCount = 0;
  // From here until the mode is switched back, the text steps measure without drawing or starting
  // pages.
  FPrintPageMode = ppdmLayoutDataEh;
  // The sizes must be filled before the scale is chosen, because both the fitting and the slicing
  // read them.
  FillColRowSizes();
  if (FScalingMode == smAdjustToScaleEh && FScale != 100)
    FPrintDataScale = FScale;
  else if (FScalingMode == smFitToPagesEh)
    CalcFitToPagesScale(FFitToPagesTall, FFitToPagesWide);
  else
    FPrintDataScale = 100;
  TCanvas* c = FPrinter->Canvas();
  c->Pen()->SetWidth(FPenW);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  // Runs after the scale is settled, since the page body's size in logical units depends on it.
  CalcPageLayout();
  FPrintPageMode = ppdmPrintDataEh;
  // FPageCount is final at this point, so macro texts may depend on it.
  InitMacroValues();
}

void TBaseGridPrintServiceEh::MeasureTexts() {
  // Text heights are added up as the parts are laid out, so they must start at zero. A zero
  // on-page height also measures the text after the grid as if it began at the top of a page.
  FBeforeGridFullHeight = FBeforeGridOnPageHeight = FAfterGridFullHeight = FAfterGridOnPageHeight = 0;
  PrintDataBeforeGrid();
  PrintDataAfterGrid();
}

void TBaseGridPrintServiceEh::CalcFitToPagesScale(Integer PagesTall, Integer PagesWide) {
  // The texts are measured on this job's page body at full size, and their pages are counted once, by the
  // page layout that follows.
  FPrintDataScale = 100;
  InitPageData();
  MeasureTexts();
  ResetPageMapping();
  FExtraPageCount = 0;
  // At 100 % one logical unit is one printer pixel, so the physical body can be compared directly
  // with the column widths, row heights and text heights.
  const Int64 h = FPhysDataPrintRec.Height(), w = FPhysDataPrintRec.Width();
  // A page count below one means one page.
  const Integer s =
      FitScale(RowHeights, Int64(FBeforeGridFullHeight) + FAfterGridFullHeight, h, std::max(1, PagesTall));
  const Integer s2 = FitScale(ColWidths, 0, w, std::max(1, PagesWide));
  // The smaller scale satisfies both directions: 83 for the rows and 70 for the columns give 70.
  FPrintDataScale = std::min(s, s2);
}

// Expects the layout mode that PreparePrint sets; in print mode the two text steps inside would
// draw and start pages.
void TBaseGridPrintServiceEh::CalcPageLayout() {
  InitPageData();
  const Int64 w = FLogDataPrintRec.Width(), h = FLogDataPrintRec.Height();
  const Integer colCount = Integer(ColWidths.size()), rowCount = Integer(RowHeights.size());

  // There is at least one slice, even without columns, so the texts still get a page to stand on.
  PageStartCols.assign(1, 0);
  Int64 acc = 0;
  Integer n = 0;
  for (Integer i = 0; i < colCount; ++i) {
    acc += ColWidths[size_t(i)];
    if (acc <= w) {
      ++n;
      continue;
    }
    // The column that overflows starts the next slice. With a page width of 100, widths 60, 30,
    // 50, 120, 40 give slices starting at 0, 2, 3 and 4. The branch for n equal to zero handles a
    // too-wide column that opens a slice: widths 120, 40 start slices at 0 and 1.
    if (n > 0) {
      PageStartCols.push_back(i);
      acc = ColWidths[size_t(i)];
      n = 1;
    } else if (i + 1 < colCount) {
      // A column wider than the page alone: a page of its own (and no empty page after the last one).
      PageStartCols.push_back(i + 1);
      acc = 0;
      n = 0;
    }
  }
  FColsPageCount = Integer(PageStartCols.size());

  // Must precede the row loop, which needs to know how much of the first grid page the text takes.
  PrintDataBeforeGrid();

  PageStartRows.assign(1, 0);
  acc = 0;
  n = 0;
  Int64 available = h - FBeforeGridOnPageHeight;
  for (Integer k = 0; k < rowCount; ++k) {
    acc += RowHeights[size_t(k)];
    // A row taller than a whole page stays on the page it starts; only a page shortened by the text before
    // the grid passes a first row on to the next.
    if (acc > available && (n > 0 || available < h)) {
      // The same row can be pushed twice. With a page of 100, text taking 70 and rows of 50, 40,
      // 30, the first row does not fit in the remaining 30, so the starts become 0, 0, 2. The
      // first band is then empty and its page holds no cells.
      PageStartRows.push_back(k);
      acc = RowHeights[size_t(k)];
      available = h;
      n = 0;
    }
    ++n;
  }
  FRowsPageCount = Integer(PageStartRows.size());

  // The text after the grid starts below the last band, as it will when printed.
  FAfterGridOnPageHeight = Integer(acc + (FRowsPageCount == 1 ? FBeforeGridOnPageHeight : 0));
  // Comes before the total below, because text running past the page adds to FExtraPageCount.
  PrintDataAfterGrid();

  // Three bands by two slices with one page of text overflow make 7 pages.
  FPageCount = FRowsPageCount * FColsPageCount + FExtraPageCount;
  ResetPageMapping();
}

// ---- printing ----------------------------------------------------------------------------------------------

void TBaseGridPrintServiceEh::InitPageData() {
  TCanvas* c = FPrinter->Canvas();
  c->Pen()->SetWidth(FPenW);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  // The list covers one page only; entries left from the page before would make IsCellDrawn report
  // cells not yet drawn on this one.
  FPageDrawenCells.clear();
  TBasePrintServiceComponentEh::InitPageData();
}

void TBaseGridPrintServiceEh::StartPageContent() {
  // The page state is reset before the event fires, so a handler works on the new page. This runs
  // for grid pages and for pages opened by overflowing text alike.
  InitPageData();
  if (OnBeforePrintPageContent) OnBeforePrintPageContent(this);
}

void TBaseGridPrintServiceEh::PrintContent() {
  // Printing counts the text overflow pages again, so the count left by the layout is cleared
  // first. FPageCount keeps the layout's total.
  FExtraPageCount = 0;
  PrintPages();
}

// Pages run across all column slices of a band before going down to the next band. The first slice
// does not start a page of its own: it continues on the page where the text before the grid ended.
void TBaseGridPrintServiceEh::PrintPages() {
  PrintPageColontitles();
  StartPageContent();
  PrintDataBeforeGrid();
  const Integer colCount = Integer(ColWidths.size()), rowCount = Integer(RowHeights.size());
  bool first = true;
  for (size_t i = 0; i < PageStartRows.size(); ++i) {
    for (size_t j = 0; j < PageStartCols.size(); ++j) {
      if (!first) {
        // A stopped job prints no further pages.
        if (JobStopped()) return;
        NewPage();
        // Asked again because the job may have ended while the page was changing; returning here
        // also leaves out the text after the grid.
        if (JobStopped()) return;
        PrintPageColontitles();
        StartPageContent();
        // The text shifts the grid only on the page they share; later pages start the grid at the
        // top of the body.
        FBeforeGridOnPageHeight = 0;
      }
      first = false;
      FPageStartCol = PageStartCols[j];
      // A slice ends just before the next one starts, and the last ends at the final column.
      // Without columns this gives -1, an empty range.
      FPageFinishCol = j + 1 < PageStartCols.size() ? PageStartCols[j + 1] - 1 : colCount - 1;
      FPageStartRow = PageStartRows[i];
      FPageFinishRow = i + 1 < PageStartRows.size() ? PageStartRows[i + 1] - 1 : rowCount - 1;
      PrintPageContent();
    }
  }
  PrintDataAfterGrid();
}

void TBaseGridPrintServiceEh::PrintPageContent() {
  FGridLogRect.Left = FLogDataPrintRec.Left;
  FGridLogRect.Top = FLogDataPrintRec.Top + (FBeforeGridOnPageHeight > 0 ? FBeforeGridOnPageHeight : 0);
  Int64 width = 0, height = 0;
  for (Integer c = FPageStartCol; c <= FPageFinishCol; ++c) width += ColWidths[size_t(c)];
  for (Integer r = FPageStartRow; r <= FPageFinishRow; ++r) height += RowHeights[size_t(r)];
  FGridLogRect.Right = Integer(FGridLogRect.Left + width);
  FGridLogRect.Bottom = Integer(FGridLogRect.Top + height);
  // Set before the early return, so that the text after the grid finds its place even on a page
  // without cells. With no rows and a text of 70 before the grid, it starts at 70.
  FAfterGridOnPageHeight = FGridLogRect.Bottom - FLogDataPrintRec.Top;
  if (FPageStartCol > FPageFinishCol || FPageStartRow > FPageFinishRow) return;

  TCanvas* c = FPrinter->Canvas();
  {
    // The clip helper maps logical units to the device itself, so it takes the slice's logical rectangle
    // (whose device pixels LogRectToPhys gives).
    HRGN saved = SelectClipRectEh(c, FGridLogRect);
    // The clip is lifted at the end of this block, before the outer borders are drawn.
    auto restore = ScopeGuard([c, saved] { RestoreClipRegionEh(c, saved); });
    PrintCells(FPageStartCol, FPageFinishCol, FGridLogRect.TopLeft(), FPageFinishRow, FPageStartRow);
  }
  // Cells draw only their bottom and right lines, so the slice's top and left edges are added
  // here. Those lines lie just outside FGridLogRect, where the clip used for the cells would cut
  // them off.
  Integer x = FGridLogRect.Left;
  for (Integer col = FPageStartCol; col <= FPageFinishCol; ++col) {
    const TRect r(x, FGridLogRect.Top, x + ColWidths[size_t(col)],
                  FGridLogRect.Top + RowHeights[size_t(FPageStartRow)]);
    DrawCellTopLeftBorders(col, FPageStartRow, TGridCellBorderSidesEh{cbtTopEh}, r);
    x = r.Right;
  }
  Integer y = FGridLogRect.Top;
  for (Integer row = FPageStartRow; row <= FPageFinishRow; ++row) {
    const TRect r(FGridLogRect.Left, y, FGridLogRect.Left + ColWidths[size_t(FPageStartCol)],
                  y + RowHeights[size_t(row)]);
    DrawCellTopLeftBorders(FPageStartCol, row, TGridCellBorderSidesEh{cbtLeftEh}, r);
    y = r.Bottom;
  }
}

void TBaseGridPrintServiceEh::LogRectToPhys(const TRect& LogRect, TRect& PhysRect) {
  // Each edge is mapped by itself, so neighbouring rectangles that share a logical edge also share
  // the pixel edge, without gaps from rounding. At 50 % with the origin at 300, logical 200
  // becomes 400.
  auto map = [this](Integer V, Integer Origin) { return Origin + Integer(Round(Extended(V) * FPrintDataScale / 100)); };
  PhysRect = TRect(map(LogRect.Left, FPhysDataPrintRec.Left), map(LogRect.Top, FPhysDataPrintRec.Top),
                   map(LogRect.Right, FPhysDataPrintRec.Left), map(LogRect.Bottom, FPhysDataPrintRec.Top));
}

// Mind the parameter order: the last row comes before the first, and swapped arguments would still
// compile. Cells go out column by column, and an empty range draws nothing.
void TBaseGridPrintServiceEh::PrintCells(Integer FirstCol, Integer LastCol, const TPoint& Origin, Integer LastRow,
                                         Integer FirstRow) {
  Integer x = Origin.X;
  for (Integer col = FirstCol; col <= LastCol; ++col) {
    const Integer w = ColWidths[size_t(col)];
    Integer y = Origin.Y;
    for (Integer row = FirstRow; row <= LastRow; ++row) {
      const Integer h = RowHeights[size_t(row)];
      PrintCell(col, row, TRect(x, y, x + w, y + h));
      y += h;
    }
    x += w;
  }
}

void TBaseGridPrintServiceEh::PrintCell(Integer ACol, Integer ARow, const TRect& Rect) {
  TRect r = Rect;
  // Borders come first because they shrink r to what is left for the content: with a pen width of
  // 2, a cell of 100 by 20 with both lines leaves 98 by 18.
  DrawCellBottomRightBorders(ACol, ARow, TGridCellBorderSidesEh{cbtBottomEh, cbtRightEh}, r);
  PrintCellContent(ACol, ARow, r);
}

// ---- cell borders ------------------------------------------------------------------------------------------

bool TBaseGridPrintServiceEh::GetCellBorderParams(Integer, Integer, Integer& Width, TColor& Color,
                                                  TGridCellBorderTypeEh) {
  // The base answers that no side has a border; a descendant overrides this to get lines.
  Width = FPenW;
  Color = TColor(0);
  return false;
}

void TBaseGridPrintServiceEh::CalcBorderLinePoints(const TRect& Rect, TGridCellBorderTypeEh Side, TPoint& P, TPoint& Q,
                                                   Integer Width) {
  // Bottom and right lines lie inside the rectangle, top and left lines outside it. For a cell
  // from 0,0 to 100,20 and width 2, the bottom line starts at y 18, the right at x 98, the top at
  // y -2 and the left at x -2. The left line of a cell thus falls exactly on the right line of its
  // left neighbour.
  switch (Side) {
    case cbtBottomEh:
      P = TPoint(Rect.Left, Rect.Bottom - Width);
      Q = TPoint(Rect.Right, Rect.Bottom - Width);
      break;
    case cbtRightEh:
      P = TPoint(Rect.Right - Width, Rect.Top);
      Q = TPoint(Rect.Right - Width, Rect.Bottom);
      break;
    case cbtTopEh:
      P = TPoint(Rect.Left, Rect.Top - Width);
      Q = TPoint(Rect.Right, Rect.Top - Width);
      break;
    case cbtLeftEh:
      P = TPoint(Rect.Left - Width, Rect.Top);
      Q = TPoint(Rect.Left - Width, Rect.Bottom);
      break;
  }
}

void TBaseGridPrintServiceEh::FillBorderLine(const TPoint& P, const TPoint& Q, Integer Width, bool Horizontal) {
  TCanvas* c = FPrinter->Canvas();
  // The points give the line's upper or left edge, and the thickness grows down or to the right:
  // points 0,18 and 100,18 with width 2 fill 0,18 to 100,20.
  if (Horizontal)
    c->FillRect(TRect(P.X, P.Y, Q.X, Q.Y + Width));
  else
    c->FillRect(TRect(P.X, P.Y, Q.X + Width, Q.Y));
}

void TBaseGridPrintServiceEh::DrawCellBorder(const TRect& Rect, TGridCellBorderTypeEh Side, Integer Extension,
                                             Integer Width, TColor Color) {
  TCanvas* c = FPrinter->Canvas();
  c->Brush()->SetStyle(bsSolid);
  // The brush keeps this colour afterwards; the callers set it back to white before the content is
  // drawn.
  c->Brush()->SetColor(SchemeColor(FColorSchema, Color));
  TPoint p, q;
  CalcBorderLinePoints(Rect, Side, p, q, Width);
  // Extension moves only the far end, right or bottom, so a negative value shortens the line
  // there.
  const bool horizontal = Side == cbtTopEh || Side == cbtBottomEh;
  if (horizontal)
    q.X += Extension;
  else
    q.Y += Extension;
  FillBorderLine(p, q, Width, horizontal);
}

void TBaseGridPrintServiceEh::DrawCellBottomRightBorders(Integer ACol, Integer ARow,
                                                         const TGridCellBorderSidesEh& Sides, TRect& Rect) {
  Integer bw = FPenW, rw = FPenW;
  TColor bc = clBlack, rc = clBlack;
  const bool bottom = Sides.Contains(cbtBottomEh) && GetCellBorderParams(ACol, ARow, bw, bc, cbtBottomEh);
  const bool right = Sides.Contains(cbtRightEh) && GetCellBorderParams(ACol, ARow, rw, rc, cbtRightEh);
  // Lines are one pen width thick whatever width GetCellBorderParams reports; only its colour and
  // its yes or no count. This keeps the lines in step with the FPenW taken off the rectangle
  // below.
  bw = rw = FPenW;
  Integer bottomExt = 0, rightExt = 0;
  // The darker line covers the corner.
  if (bottom && right && bc != rc) {
    // The lighter line gives up the corner. With a black bottom and a grey right line, the right
    // one stops a line width short; as it is drawn second, it would otherwise cover the black
    // corner.
    if (ColorLuminanceEh(bc) > ColorLuminanceEh(rc))
      bottomExt = -rw;
    else
      rightExt = -bw;
  }
  const TRect cell = Rect;
  if (bottom) DrawCellBorder(cell, cbtBottomEh, bottomExt, bw, bc);
  if (right) DrawCellBorder(cell, cbtRightEh, rightExt, rw, rc);
  // Rect goes back to the caller reduced by the lines drawn, so the content does not paint over
  // them.
  if (bottom) Rect.Bottom -= FPenW;
  if (right) Rect.Right -= FPenW;
  FPrinter->Canvas()->Brush()->SetColor(clWhite);
}

void TBaseGridPrintServiceEh::DrawCellTopLeftBorders(Integer ACol, Integer ARow, const TGridCellBorderSidesEh& Sides,
                                                     const TRect& Rect) {
  // Unlike the bottom and right variant this leaves Rect alone, because these lines lie outside
  // the cell and take no room from its content.
  Integer tw = FPenW, lw = FPenW;
  TColor tc = clBlack, lc = clBlack;
  const bool top = Sides.Contains(cbtTopEh) && GetCellBorderParams(ACol, ARow, tw, tc, cbtTopEh);
  const bool left = Sides.Contains(cbtLeftEh) && GetCellBorderParams(ACol, ARow, lw, lc, cbtLeftEh);
  tw = lw = FPenW;
  Integer topExt = 0, leftExt = 0;
  if (top && left && tc != lc) {
    if (ColorLuminanceEh(tc) > ColorLuminanceEh(lc))
      topExt = -lw;
    else
      leftExt = -tw;
  }
  if (top) DrawCellBorder(Rect, cbtTopEh, topExt, tw, tc);
  if (left) DrawCellBorder(Rect, cbtLeftEh, leftExt, lw, lc);
  FPrinter->Canvas()->Brush()->SetColor(clWhite);
}

bool TBaseGridPrintServiceEh::IsCellDrawn(Integer ACol, Integer ARow) {
  // Scans the page's whole list, so the cost of a lookup grows with the number of cells recorded.
  for (const TGridCoord& c : FPageDrawenCells)
    if (c.X == ACol && c.Y == ARow) return true;
  return false;
}

void TBaseGridPrintServiceEh::AddDrawnCell(Integer ACol, Integer ARow) {
  FPageDrawenCells.push_back(GridCoordEh(ACol, ARow));
}

// ---- texts before and after the grid ----------------------------------------------------------------------

void TBaseGridPrintServiceEh::PrintDataBeforeGrid() {
  // A handler that sets processed replaces the default entirely and must supply the heights
  // itself: the layout shortens the first band by the on-page height, and printing shifts the grid
  // by it. The layout and print handlers should therefore agree.
  bool processed = false;
  if (FPrintPageMode == ppdmLayoutDataEh) {
    if (OnCalcLayoutDataBeforeGrid)
      OnCalcLayoutDataBeforeGrid(this, FBeforeGridOnPageHeight, FBeforeGridFullHeight, processed);
    if (!processed) DefaultCalcLayoutDataBeforeGrid(FBeforeGridOnPageHeight, FBeforeGridFullHeight);
  } else {
    if (OnPrintDataBeforeGrid) OnPrintDataBeforeGrid(this, FBeforeGridOnPageHeight, FBeforeGridFullHeight, processed);
    if (!processed) DefaultPrintDataBeforeGrid(FBeforeGridOnPageHeight, FBeforeGridFullHeight);
  }
}

void TBaseGridPrintServiceEh::PrintDataAfterGrid() {
  // On entry the on-page height tells where the grid ended, so a handler can read it as the
  // starting position.
  bool processed = false;
  if (FPrintPageMode == ppdmLayoutDataEh) {
    if (OnCalcLayoutDataAfterGrid)
      OnCalcLayoutDataAfterGrid(this, FAfterGridOnPageHeight, FAfterGridFullHeight, processed);
    if (!processed) DefaultCalcLayoutDataAfterGrid(FAfterGridOnPageHeight, FAfterGridFullHeight);
  } else {
    if (OnPrintDataAfterGrid) OnPrintDataAfterGrid(this, FAfterGridOnPageHeight, FAfterGridFullHeight, processed);
    if (!processed) DefaultPrintDataAfterGrid(FAfterGridOnPageHeight, FAfterGridFullHeight);
  }
}

// The text before the grid starts at the top of the first page; BeforeGridHeight receives the height its
// last part takes on its last page (where the grid starts).
void TBaseGridPrintServiceEh::DefaultPrintDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight) {
  Integer pos = 0;
  PrintRichTextBlock(SubstituteVars(FTextBeforeContent), BeforeGridHeight, FullHeight, pos);
}

void TBaseGridPrintServiceEh::DefaultCalcLayoutDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight) {
  // Measuring takes the same path as printing, with the mode turning drawing off, so the text
  // breaks at the same places in both passes.
  DefaultPrintDataBeforeGrid(BeforeGridHeight, FullHeight);
}

// The text after the grid starts at AfterGridHeight below the top of the page body (right below the grid).
void TBaseGridPrintServiceEh::DefaultPrintDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight) {
  Integer onPage = 0;
  // AfterGridHeight serves as the running position and drops to zero once the text moves to a new
  // page; the height of the last part is not needed.
  PrintRichTextBlock(SubstituteVars(FTextAfterContent), onPage, FullHeight, AfterGridHeight);
}

void TBaseGridPrintServiceEh::DefaultCalcLayoutDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight) {
  DefaultPrintDataAfterGrid(AfterGridHeight, FullHeight);
}

// Pours the text into page bodies one after another. PagePos is where the first part starts and is
// changed on the way; OnPageHeight ends as the height of the last part, and FullHeight grows by
// every part. An empty text leaves all three untouched.
void TBaseGridPrintServiceEh::PrintRichTextBlock(const String& Text, Integer& OnPageHeight, Integer& FullHeight,
                                                 Integer& PagePos) {
  if (Text.isEmpty()) return;
  TRichEdit* edit = BeforeAfterRichText();
  edit->SetRtfText(Text);
  TRichTextDocument* doc = edit->RichDocument();
  const Integer length = doc->TextLength();
  const bool render = FPrintPageMode == ppdmPrintDataEh;
  // At least 1, as both are used as divisors.
  const Integer dpiX = std::max(1, FLogPelsXOnPrinter), dpiY = std::max(1, FLogPelsYOnPrinter);
  // Rich text is formatted in twips, 1440 to the inch: 300 pixels at 600 dpi become 720.
  auto twips = [dpiX, dpiY](const TRect& R) {
    return TRect(Integer(Int64(R.Left) * 1440 / dpiX), Integer(Int64(R.Top) * 1440 / dpiY),
                 Integer(Int64(R.Right) * 1440 / dpiX), Integer(Int64(R.Bottom) * 1440 / dpiY));
  };
  const TRect page = twips(FLogDataPrintRec);
  Integer b = 0;
  doc->FreeFormatCache();
  while (b < length) {
    TRect target = FLogDataPrintRec;
    // Only the top moves down, so the first part gets what remains of the page.
    target.Top += PagePos;
    TRect used;
    // Returns the position of the first character that did not fit, from which the next page goes
    // on.
    const Integer next = doc->FormatRange(FPrinter->Canvas(), twips(target), page, b, -1, render, &used);
    OnPageHeight = next > b ? Integer(Int64(used.Height()) * dpiY / 1440) : 0;
    FullHeight += OnPageHeight;
    // Nothing fitted at the top of a page: no page can take more, so stop rather than add pages forever.
    if (next <= b && PagePos <= 0) break;
    // When nothing fitted below the grid, the position stays and the same text is tried once more
    // on a full page.
    b = std::max(b, next);
    if (b >= length) break;
    // The rest goes on the next page (also when nothing fitted below the grid).
    if (render) {
      // Follows the same page change sequence as PrintPages, so overflow pages get their headers,
      // footers and events too.
      if (JobStopped()) break;
      NewPage();
      if (JobStopped()) break;
      PrintPageColontitles();
      StartPageContent();
    }
    PagePos = 0;
    // Counted in both modes; the layout needs it for the total number of pages.
    ++FExtraPageCount;
  }
  doc->FreeFormatCache();
}

// ---- page setup from the preview ---------------------------------------------------------------------------

void TBaseGridPrintServiceEh::BeforePreview() {
  // The preview is shared between services, so its setup command is pointed at this service before
  // each preview, replacing the handler set by another.
  TPrinterPreview* rec = SharedPrinterPreviewEh();
  rec->OnPrinterSetupDialog = [this](TObject*) { ExecutePageSetupAndPreview(); };
  rec->SetPrinterSetupOwner(this);
}

void TBaseGridPrintServiceEh::ExecutePageSetupAndPreview() {
  const TPageSetupDialogProcEh& proc = PageSetupDialogProcEh();
  // Without a linked dialog, or when the user cancels, nothing happens and the current preview
  // stays.
  if (proc && proc(this)) Preview();
}
