// The data grid's layout: from columns, options and fonts to the engine's geometry (column count, fixed,
// frozen and trailing columns, cell widths, row heights, title and footer rows, the indicator width), the
// auto-fit distribution, the reactions to sized and moved columns, loading, window creation and scaling,
// and the record-buffer mode's following of the data set.
#include <algorithm>
#include <cmath>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

namespace {
// Runs Fn with the canvas the layout measures on.
template <class F>
void WithCanvas(TCustomDBGridEh* Grid, F&& Fn) {
  Fn(Grid->LayoutCanvas());
}

Integer TextHeightWg(TCanvas* C, TFont* F) {
  // The font stays assigned to the canvas afterwards, so whoever measures or draws on it next has
  // to assign its own font first.
  C->Font()->Assign(F);
  return C->TextHeight("Wg");
}

// Nearest integer, halves to the even neighbour.
Integer LayoutRound(double V) { return Integer(std::nearbyint(V)); }
}  // namespace

// Before the window exists the layout measures on the screen canvas, so row and title heights can
// be worked out without a handle.
TCanvas* TCustomDBGridEh::LayoutCanvas() { return HandleAllocated() ? Canvas() : GetScreenCanvasEh(); }

Integer TCustomDBGridEh::CalcStdDefaultRowHeight() {
  TCanvas* C = LayoutCanvas();
  TFont Saved;
  // The canvas is shared, so its font is copied here and put back before returning. For example, a
  // text height of 13 in a grid that is not flat, with row lines one pixel wide, gives 13 + 3 + 0
  // + 1 = 17.
  Saved.Assign(C->Font());
  C->Font()->Assign(Font());
  const Integer H = C->TextHeight("Wg") + 3 + (Flat() ? 1 : 0) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
  C->Font()->Assign(&Saved);
  return H;
}

void TCustomDBGridEh::RowHeightsChanged() {
  // Only a height the user dragged is taken over: the layout's own settings of the row heights must not feed back
  // into RowHeight (each pass would add the line width once more).
  // The new RowHeight lays the rows out again, which reports every row's height while the sizing state lasts.
  static bool Applying = false;
  if (!Applying && !FOptionsEh.Contains(dghAutoFitRowHeight) && !OnGetRowHeight && GridState() == gsRowSizingEh &&
      !ComponentState().Contains(csLoading)) {
    Applying = true;
    auto Done = ScopeGuard([] { Applying = false; });
    // Engine row heights include the line, so the standard height has to include it too before the
    // two can be compared.
    const Integer Std = FStdDefaultRowHeight + GetHorzLineWidth();
    for (Integer R = TopDataOffset(); R < RowCount(); ++R) {
      if (RowHeights(R) == Std) continue;
      FDefaultRowChanged = true;
      // MeasureDefaultRowHeight adds FRowLines text lines on top of FNewRowHeight, so a line count
      // left over from before would make the dragged row taller than the user made it.
      FRowLines = 0;
      // The first row that differs from the standard decides the height for the whole grid, and
      // the loop ends there. CellRowHeight takes the line off again, and the lower bound keeps a
      // row dragged shut from giving a negative height.
      SetRowHeight(std::max(0, CellRowHeight(R)));
      UpdateScrollBars();
      break;
    }
  }
  TCustomDBAxisGridEh::RowHeightsChanged();
  if (UseMemTableViewScroll()) UpdateScrollBars();
}

// ---- width conventions ----------------------------------------------------------------------------------------
Integer TCustomDBGridEh::CellColWidth(Integer Index) const {
  // The engine's widths include the column line and the cell widths do not: with lines one pixel
  // wide, an engine width of 65 is a cell width of 64. A hidden column with engine width 0
  // therefore reads as -1, so visibility is tested on ColWidths and not on this value.
  Integer W = ColWidths(Index);
  if (FOptions.Contains(dgColLines)) W -= GridLineWidth();
  return W;
}

void TCustomDBGridEh::SetCellColWidth(Integer Index, Integer Value) {
  if (FOptions.Contains(dgColLines)) Value += GridLineWidth();
  SetColWidths(Index, Value);
}

Integer TCustomDBGridEh::CellRowHeight(Integer Index) const {
  Integer H = RowHeights(Index);
  if (FOptions.Contains(dgRowLines)) H -= GridLineWidth();
  return H;
}

void TCustomDBGridEh::SetCellRowHeight(Integer Index, Integer Value) {
  if (FOptions.Contains(dgRowLines)) Value += GridLineWidth();
  SetRowHeights(Index, Value);
}

// Converts a column's own width to its cell width in the grid. The first visible column also
// carries FExtraFirstColumnWidth, and a hidden column takes no room at all. ColumnWidthOfGrid is
// the way back, but it does not test visibility, so its callers skip hidden columns themselves.
Integer TCustomDBGridEh::GridWidthOfColumn(TColumnEh* Column, Integer W) const {
  if (!Column->Visible()) return 0;
  if (VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Column) W += FExtraFirstColumnWidth;
  return W;
}

Integer TCustomDBGridEh::ColumnWidthOfGrid(TColumnEh* Column, Integer W) const {
  if (VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Column) W -= FExtraFirstColumnWidth;
  return W;
}

// ---- indicator ------------------------------------------------------------------------------------------------
Integer TCustomDBGridEh::CalcIndicatorColWidth() {
  Integer W = FOptions.Contains(dgIndicator) ? 11 : 0;
  if (FOptionsEh.Contains(dghShowRecNo) && DataLink()->DataSet()) W += DefaultCalcIndicatorRowNumAreaWidth();
  // This width is kept in a field as well as added to the sum. It is cleared first so that
  // switching the checkboxes off, or having no window yet, leaves no old value behind.
  FRowselCheckboxesWidth = 0;
  if (FIndicatorOptions.Contains(gioShowRowselCheckboxesEh) && HandleAllocated()) {
    TFont F;
    F.Assign(Font());
    F.SetSize(F.Size() - 1);
    Canvas()->Font()->Assign(&F);
    FRowselCheckboxesWidth = Canvas()->TextWidth("0") + 13;
    W += FRowselCheckboxesWidth;
  }
  return W;
}

Integer TCustomDBGridEh::DefaultCalcIndicatorRowNumAreaWidth() {
  Integer Count = 0;
  if (DataLink()->Active() && DataLink()->DataSet()->Active()) Count = DataLink()->DataSet()->RecordCount();
  // The area is sized for the digits of the record count and not for the current number, so it
  // stays steady while scrolling: 1250 records measure "0000". A negative or zero count is
  // measured as a single digit.
  const Integer Digits = std::clamp<Integer>(Integer(String::number(std::max<Integer>(0, Count)).size()), 1, 102);
  Integer W = 0;
  WithCanvas(this, [&](TCanvas* C) {
    TFont F;
    F.Assign(Font());
    F.SetSize(F.Size() - 1);
    C->Font()->Assign(&F);
    W = C->TextWidth(String(Digits, QChar('0')));
  });
  if (!FOptions.Contains(dgIndicator)) W += 2;
  W += 2;
  return std::max<Integer>(W, 11);
}

// Compares the width needed now with the one UpdateColumnCellWidths last applied. Going from 999
// to 1000 records, for instance, needs one more digit. A true result tells DataSetDataChanged that
// adjusting the row count alone is not enough.
bool TCustomDBGridEh::CheckIndicatorColWidthChanged() {
  const Integer W = CalcIndicatorColWidth();
  if (W == FRecNoTextWidth) return false;
  FRecNoTextWidth = W;
  FSizeChanged = true;
  return true;
}

// ---- cell areas -----------------------------------------------------------------------------------------------
TGridRect TCustomDBGridEh::DataBox() {
  // The box holds at least one row even when there are no data rows. Trailing columns and footer
  // rows lie outside it, because ColCount and RowCount do not include them.
  const Integer Off = TopDataOffset();
  return GridRectEh(FIndicatorOffset, Off, ColCount() - 1, std::max<Integer>(Off, RowCount() - 1));
}

TRect TCustomDBGridEh::DataRect() {
  const TGridRect B = DataBox();
  TRect R = CellRect(B.Left, B.Top, true);
  const TRect R2 = CellRect(B.Right, B.Bottom, true);
  R.Right = R2.Right;
  R.Bottom = R2.Bottom;
  return R;
}

// Splits a cell position into an area and an index that starts at zero within that area. With
// TopDataOffset at 2 and RowCount at 12, row 2 is data row 0, row 11 is data row 9 and row 12 is
// footer row 0. The tests run from top to bottom, so the exception is reached only by a row that
// lies below the titles and subtitles but above the data box.
TCellAreaTypeEh TCustomDBGridEh::GetCellAreaType(Integer ACol, Integer ARow, Integer& AreaCol, Integer& AreaRow) {
  TCellAreaTypeEh T;
  const TGridRect Box = DataBox();
  if (ACol < Box.Left) {
    T.HorzType = hctIndicatorEh;
    AreaCol = ACol;
  } else {
    T.HorzType = hctDataEh;
    // While a row panel draws one of its columns, the master cell stands for that column.
    AreaCol = FRowPanelDrawCol >= 0 ? FRowPanelDrawCol : ACol - FIndicatorOffset;
  }
  const Integer Titles = TitleRowCount();
  if (ARow < Titles) {
    T.VertType = vctTitleEh;
    AreaRow = ARow;
  } else if (ARow < Titles + SubTitleRowCount()) {
    T.VertType = vctSubTitleEh;
    AreaRow = ARow - Titles;
  } else if (ARow >= Box.Top && ARow <= Box.Bottom) {
    T.VertType = vctDataEh;
    AreaRow = ARow - TopDataOffset();
  } else if (ARow > Box.Bottom) {
    T.VertType = vctFooterEh;
    AreaRow = ARow - (Box.Bottom + 1);
  } else {
    throw Exception("Algorithm error in TCustomDBGridEh.GetCellType");
  }
  return T;
}

// ---- measures -------------------------------------------------------------------------------------------------
void TCustomDBGridEh::MeasureDefaultRowHeight() {
  // Sets the standard row height without its line, the text height that goes with it, and whether
  // text may wrap. A set height or line count takes precedence over the height of the font.
  WithCanvas(this, [&](TCanvas* C) {
    const Integer TextH = TextHeightWg(C, Font());
    const Integer LineH = GetFontTextHeightEh(C, Font(), true);
    Integer Margin = Flat() ? 1 : 3;
    if (FOptions.Contains(dgRowLines)) Margin += GridLineWidth();
    if (FNewRowHeight > 0 || FRowLines > 0) {
      // A stored layout may name any height and line count: no row is taller than a screen could ever show, and
      // the sum may not overflow.
      constexpr Int64 TallestRow = 0xFFFF;
      // The height and the lines add up: FNewRowHeight 4 with FRowLines 2 and a line height of 15
      // gives 34.
      FStdDefaultRowHeight = Integer(std::min(TallestRow, Int64(FNewRowHeight) + Int64(FRowLines) * Int64(LineH)));
      FStdDefaultTextHeight = LineH;
    } else {
      FStdDefaultRowHeight = TextH + Margin;
      FStdDefaultTextHeight = TextH;
    }
    if (FOptionsEh.Contains(dghFitRowHeightToText) && TextH > 0) {
      // Rounds the height to whole text lines, with at least one. With a margin of 4 and text 13
      // high, a height of 36 leaves 32, which is two lines and a rest of 6, so it becomes 30. A
      // height of 37 leaves a rest of 7, more than half a line, and becomes three lines or 43.
      const Integer Lines = (FStdDefaultRowHeight - Margin) / TextH;
      const Integer Rest = (FStdDefaultRowHeight - Margin) % TextH;
      FStdDefaultRowHeight = (Rest <= TextH / 2 && Lines > 0 ? Lines : Lines + 1) * TextH + Margin;
      // The rounded result is stored as a line count plus the margin, so the next measuring starts
      // from whole lines and not from the odd height that was set.
      FRowLines = (FStdDefaultRowHeight - Margin) / TextH;
      FNewRowHeight = Margin;
    }
    // Wrapping needs a row that is higher than one line and its spacing together; at exactly that
    // height the text stays on one line.
    FAllowWordWrap = FInterlinear + LineH < FStdDefaultRowHeight;
  });
}

// The tallest title font decides, and hidden columns count as well. Without columns the grid's own
// title font stands in, so the title row still gets a height.
Integer TCustomDBGridEh::CalcColumnTitlesTextHeight() {
  Integer H = 0;
  WithCanvas(this, [&](TCanvas* C) {
    if (Columns()->Count() == 0) {
      H = TextHeightWg(C, TitleFont()) + FInterlinear;
      return;
    }
    for (Integer I = 0; I < Columns()->Count(); ++I)
      H = std::max(H, TextHeightWg(C, Columns()->Items(I)->Title()->Font()) + FInterlinear);
  });
  return H;
}

// Gives or takes one pixel per column, starting at the right, in a single pass. With a total of
// 298 and 300 available, the two rightmost columns that take part grow by one each. Columns that
// are fixed, held at a limit or without width are passed over, and any difference larger than the
// number of columns taking part remains.
void TCustomDBGridEh::DistributeAutoFitRemainder(Integer Total, Integer Available) {
  if (Total == Available) return;
  const Integer Step = Total < Available ? 1 : -1;
  Integer Left = std::abs(Available - Total);
  for (Integer I = VisibleColumns()->Count() - 1; I >= 0 && Left > 0; --I) {
    TColumnEh* C = VisibleColumns()->Items(I);
    if (!C->AutoFitColWidth() || C->NotInWidthRange() || C->Width() <= 0) continue;
    C->FWidth = C->Width() + Step;
    C->FAssignedValues << cvWidth;
    --Left;
  }
}

// Shares the free width out in proportion to InitWidth. Suppose 400 pixels without lines or
// indicator, weights 100, 100 and 200, and a maximum of 50 on the first column. It wants 100, gets
// 50 and drops out. The second pass shares 350 by 300 and gives 116 and 233, and the pixel lost to
// rounding then goes to the last column, making it 234.
void TCustomDBGridEh::AutoFitColumns() {
  TColumnsEhList* Vis = VisibleColumns();
  const Integer N = Vis->Count();
  for (Integer I = 0; I < N; ++I) Vis->Items(I)->SetNotInWidthRange(false);
  const bool ColLines = FOptions.Contains(dgColLines);
  const bool Indicator = FIndicatorOffset > 0;
  Integer Available = 0;
  // A pass that clamps something takes at least one column out of the sharing, so after at most N
  // such passes nothing is left to clamp and the loop ends with settled widths.
  for (Integer Pass = 0; Pass <= N; ++Pass) {
    Integer Fixed = 0;
    Int64 Weights = 0;
    for (Integer I = 0; I < N; ++I) {
      TColumnEh* C = Vis->Items(I);
      if (!C->AutoFitColWidth() || C->NotInWidthRange())
        Fixed += C->Width();
      else
        Weights += C->InitWidth();
    }
    // FMinAutoFitWidth is a floor: in a window narrower than that the columns keep the minimum and
    // the grid scrolls sideways, instead of squeezing them further.
    Available = std::max<Integer>(0, std::max(FMinAutoFitWidth, HorzAxis()->GridClientLen()) - Fixed);
    if (Indicator) Available -= CellColWidth(0);
    if (ColLines) Available -= N;
    if (Indicator && ColLines) Available -= 1;
    Available -= FExtraFirstColumnWidth;
    Available = std::max<Integer>(0, Available);
    bool Clamped = false;
    for (Integer I = 0; I < N; ++I) {
      TColumnEh* C = Vis->Items(I);
      if (!C->AutoFitColWidth() || C->NotInWidthRange()) continue;
      // A zero sum of weights shares nothing out rather than dividing by it.
      const Integer Want = Weights > 0 ? Integer(Int64(C->InitWidth()) * Available / Weights) : 0;
      const Integer Got = C->ClampWidth(Want);
      C->FWidth = Got;
      C->FAssignedValues << cvWidth;
      if (Got != Want) {
        C->SetNotInWidthRange(true);
        Clamped = true;
      }
    }
    if (!Clamped) break;
  }
  Integer Total = 0;
  for (Integer I = 0; I < N; ++I) {
    TColumnEh* C = Vis->Items(I);
    if (C->AutoFitColWidth() && !C->NotInWidthRange()) Total += C->Width();
  }
  // The remainder is measured against the room left for the columns that take part.
  Integer FixedNow = 0;
  for (Integer I = 0; I < N; ++I) {
    TColumnEh* C = Vis->Items(I);
    if (!C->AutoFitColWidth() || C->NotInWidthRange()) FixedNow += C->Width();
  }
  Integer Room = std::max<Integer>(0, std::max(FMinAutoFitWidth, HorzAxis()->GridClientLen()) - FixedNow);
  if (Indicator) Room -= CellColWidth(0);
  if (ColLines) Room -= N;
  if (Indicator && ColLines) Room -= 1;
  Room -= FExtraFirstColumnWidth;
  Room = std::max<Integer>(0, Room);
  bool AnyInRange = false;
  for (Integer I = 0; I < N && !AnyInRange; ++I)
    AnyInRange = Vis->Items(I)->AutoFitColWidth() && !Vis->Items(I)->NotInWidthRange();
  // Rounding down loses less than one pixel per column, so one pass of single pixels fills the
  // gap. When every column is fixed or clamped there is nobody to take the remainder and the gap
  // stays.
  if (AnyInRange) DistributeAutoFitRemainder(Total, Room);
}

// ---- the rebuild ----------------------------------------------------------------------------------------------
void TCustomDBGridEh::RebuildAxisBarLayout() {
  // While loading or being destroyed the columns and helper objects may be incomplete, so nothing
  // is laid out.
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDestroying) || FDestroying) return;
  UpdateBoundaries();
  // The indents are compared again at the end: if this rebuild changed them, the widths were
  // fitted to the wrong room and another layout is requested.
  const Integer OldIndents = OutBoundaryData()->LeftIndent() + OutBoundaryData()->RightIndent();
  FColWidthsChanged = false;
  LockPaint();
  auto Unlock = ScopeGuard([&] {
    UnlockPaint();
    TCustomDBAxisGridEh::UpdateScrollBars();
  });

  // Indicator column and the axis grid's bars.
  FIndicatorOffset = IndicatorColVisible() ? 1 : 0;
  TDBGridColumnsEh* Cols = Columns();
  // Row-panel mode: the columns take the order of their rectangles before the lists below are made of them.
  if (HandleAllocated() && RowPanelActive()) {
    Cols->RelayoutCellsInRowPanel();
    SortColumnsByRowPanelPlacement();
  }
  TCustomDBAxisGridEh::RebuildAxisBarLayout();
  for (Integer I = 0; I < Cols->Count(); ++I)
    if (Cols->Items(I)->Visible()) VisibleAxisBars()->Add(Cols->Items(I));
  if (FSelection && FSelection->SelectionType() == gstColumns) {
    FSelection->Columns()->Refresh();
    FSelection->Refresh();
  }

  // First and last visible columns of the scrolling part.
  const Integer ContraBound = Cols->Count() - FContraColCount - 1;
  Cols->FFirstScrollVisibleColumn = nullptr;
  Cols->FLastScrollVisibleColumn = nullptr;
  for (Integer I = FFrozenCols; I < Cols->Count(); ++I)
    if (Cols->Items(I)->Visible()) {
      Cols->FFirstScrollVisibleColumn = Cols->Items(I);
      break;
    }
  for (Integer I = ContraBound; I >= FFrozenCols && I >= 0; --I)
    if (Cols->Items(I)->Visible()) {
      Cols->FLastScrollVisibleColumn = Cols->Items(I);
      break;
    }
  if (HandleAllocated() && RowPanelActive()) Cols->RelayoutCellsInRowPanel();

  // Frozen and trailing column counts.
  Integer Frozen = 0, Contra = 0;
  if (DataLink()->Active() || Cols->State() == csCustomized) {
    // At least one column has to be left to scroll. With five columns, FFrozenCols 3 and
    // FContraColCount 4, three are frozen and the trailing count is cut to 1. Without columns both
    // counts come out as 0.
    Frozen = std::max<Integer>(0, std::min(FFrozenCols, Cols->Count() - 1));
    Contra = FContraColCount < Cols->Count() - Frozen ? FContraColCount : std::max<Integer>(0, Cols->Count() - Frozen - 1);
  }
  // The frozen columns are part of the fixed ones, so their count is dropped to zero first and set
  // last. Otherwise a step in between could have more frozen than fixed columns.
  SetFrozenColCount(0);
  SetFixedColCount(Frozen + FIndicatorOffset);
  // The trailing columns are counted separately, and the grid keeps one column even when there is
  // nothing to show.
  SetColCount(Cols->Count() + FIndicatorOffset - Contra > 0 ? Cols->Count() + FIndicatorOffset - Contra : 1);
  SetContraColCount(Contra);
  SetFrozenColCount(Frozen);

  // Row measures.
  MeasureDefaultRowHeight();
  // In row panel mode a record is one master cell, so that cell's height replaces the measured
  // one. The flag makes the view-scroll path measure the data rows again.
  if (RowPanelActive() && FGridMasterCellHeight > 0) {
    FStdDefaultRowHeight = FGridMasterCellHeight;
    FColWidthsChanged = true;
  }
  // In low rows the button fills the whole height; higher rows get the default button height. With
  // a button width of 17 the limit is 25.5, which rounds to the even 26.
  if (FStdDefaultRowHeight <= LayoutRound(1.5 * FInplaceEditorButtonWidth))
    FInplaceEditorButtonHeight = FStdDefaultRowHeight;
  else
    FInplaceEditorButtonHeight = DefaultEditButtonHeightEh(FInplaceEditorButtonWidth, Flat());
  if (FOptions.Contains(dgTitles) && !IsUseMultiTitle()) FTitleRowHeight = CalcColumnTitlesTextHeight();

  // The first pass puts the indicator's real width into the engine, since the auto-fit below
  // subtracts CellColWidth(0) from its room. The second pass, after the titles, passes the fitted
  // widths on.
  UpdateColumnCellWidths();

  if (AutoFitColWidthsWorks() && HandleAllocated()) {
    if (RowPanelActive()) {
      Integer Avail = HorzAxis()->GridClientLen();
      if (FIndicatorOffset > 0) Avail -= CellColWidth(0);
      if (FOptions.Contains(dgColLines)) Avail -= 1;
      Cols->ScaleWidths(GetVertLineWidth() + FGridMasterCellWidth, Avail);
    } else {
      AutoFitColumns();
    }
    UpdateBoundaries();
  }

  // Title row.
  if (FOptions.Contains(dgTitles)) {
    if (TitleHeight() != 0 || TitleLines() != 0) {
      Integer LineH = 0;
      WithCanvas(this, [&](TCanvas* C) {
        TFont* Best = nullptr;
        // Starting at -1 lets the first column win in any case. The line height is then taken from
        // the font with the tallest text, so all titles fit the same number of lines.
        Integer BestH = -1;
        for (Integer I = 0; I < Cols->Count(); ++I) {
          TFont* F = Cols->Items(I)->Title()->Font();
          const Integer H = TextHeightWg(C, F) + FInterlinear;
          if (H > BestH) {
            BestH = H;
            Best = F;
          }
        }
        LineH = GetFontTextHeightEh(C, Best ? Best : TitleFont(), true);
      });
      // Two title lines of 15 with an extra height of 4 give 2 * 15 + 2 + 4 = 36, and 37 with row
      // lines on.
      FTitleHeightFull = (TitleLines() > 0 ? TitleLines() * LineH + 2 : 0) + TitleHeight();
      if (FOptions.Contains(dgRowLines)) FTitleHeightFull += 1;
      FTitleRowHeight = FTitleHeightFull;
    }
    if (IsUseMultiTitle()) {
      FLeafFieldArr.clear();
      for (Integer I = 0; I < Cols->Count(); ++I) FLeafFieldArr.push_back(Cols->Items(I));
      // The tree is built from FLeafFieldArr, so the leaves are listed in the current column order
      // first. Its root height then replaces whatever title height was worked out above.
      FHeadTree->CreateFieldTree(this);
      FTitleRowHeight = FHeadTree->GetRoot()->Height() - 1;
      const bool TitleHorz = FTitleParams->HorzLines();
      // The tree's height is corrected when its horizontal lines and the grid's row lines
      // disagree, since SetCellRowHeight later adds a line width only when the grid draws row
      // lines.
      if (!FOptions.Contains(dgRowLines) && TitleHorz) FTitleRowHeight += 1;
      if (FOptions.Contains(dgRowLines) && !TitleHorz) FTitleRowHeight -= 1;
      if (FTitleParams->BorderInFillStyle()) FTitleRowHeight -= 1;
    }
    if (RowPanelActive()) FTitleRowHeight = FGridMasterCellHeight;
  }

  UpdateColumnCellWidths();
  UpdateFooterRowHeights();

  // With row selection the horizontal position is read before the row count is updated and put
  // back afterwards, cut to the scrollable length in case the columns have become narrower.
  const Int64 OldLeft = HorzAxis()->RolStartVisPos();
  UpdateRowCount();
  if (FOptions.Contains(dgRowSelect)) SetLeftPos(std::min<Int64>(OldLeft, HorzAxis()->RolLen()));

  SyncCurrentRowWithDataSet();
  Invalidate();
  if (OutBoundaryData()->LeftIndent() + OutBoundaryData()->RightIndent() != OldIndents) DeferLayoutChange();
}

// Copies the columns' widths into the engine. It only passes widths on and never changes a
// column's own Width, so it can be repeated during a rebuild.
void TCustomDBGridEh::UpdateColumnCellWidths() {
  UpdateExtraFirstColumnWidth();
  TDBGridColumnsEh* Cols = Columns();
  for (Integer I = 0; I < Cols->Count(); ++I)
    Cols->Items(I)->SetInplaceEditorButtonHeight(Cols->Items(I)->CalcInplaceEditorButtonHeight());
  if (RowPanelActive()) {
    // The whole row panel sits in the first data column. The other columns remain in the engine
    // with zero width, so the column indexes still match.
    if (FIndicatorOffset < ColCount()) SetCellColWidth(FIndicatorOffset, FGridMasterCellWidth);
    for (Integer I = FIndicatorOffset + 1; I < ColCount(); ++I) SetColWidths(I, 0);
  } else {
    for (Integer I = 0; I < Cols->Count(); ++I) {
      const Integer GCol = DataToRawColumn(I);
      // The column list can be longer than the engine's column count when the counts have not been
      // updated yet, so the loop stops instead of writing past the end.
      if (GCol >= FullColCount()) break;
      TColumnEh* C = Cols->Items(I);
      if (!C->Visible()) {
        if (ColWidths(GCol) != 0) SetColWidths(GCol, 0);
      } else {
        const Integer W = GridWidthOfColumn(C, C->Width());
        if (CellColWidth(GCol) != W || ColWidths(GCol) <= 0) SetCellColWidth(GCol, W);
      }
    }
  }
  if (FIndicatorOffset > 0 && HandleAllocated()) {
    const Integer W = CalcIndicatorColWidth();
    SetCellColWidth(0, W);
    // Remembered so that CheckIndicatorColWidthChanged reports a change only when the needed width
    // really moves away from the one in use.
    FRecNoTextWidth = W;
  }
  FLastVisibleCol = -1;
  for (Integer I = FullColCount() - 1; I >= 0; --I)
    if (ColWidths(I) > 0) {
      FLastVisibleCol = I;
      break;
    }
}

// Sets the heights of the title and filter rows and adds up the room that is not available for
// data rows. Footers are counted at the standard height: two footers at height 17 with a line of 1
// add 2 * 18 + 1 = 37.
void TCustomDBGridEh::UpdateFixedRowHeights(Integer& FixedHeight) {
  const Integer LW = GetHorzLineWidth();
  FixedHeight = 0;
  if (FOptions.Contains(dgTitles) && RowCount() > 0) {
    SetCellRowHeight(0, FTitleRowHeight);
    FixedHeight += RowHeights(0);
  }
  if (SubTitleRowCount() > 0 && RowCount() > TopDataOffset() - 1) {
    SetCellRowHeight(TopDataOffset() - 1, FSTFilter->RowFullRowHeight() + LW);
    FixedHeight += RowHeights(TopDataOffset() - 1);
  }
  const Integer Footers = GetFullFooterRowCount();
  if (Footers > 0) FixedHeight += Footers * (FStdDefaultRowHeight + LW) + LW;
}

// Grouped rows and the in-memory view have their own row logic and leave early. The rest of the
// method is for record-buffer mode, where the grid has as many data rows as the link's buffer
// holds records.
void TCustomDBGridEh::UpdateRowCount() {
  if (!DataLink()) return;
  UpdateViewEventReceiver();
  if (GroupingRowsActive()) {
    LayoutGroupingRows();
    return;
  }
  if (UseMemTableViewScroll()) {
    UpdateViewScrollRowCount();
    return;
  }
  const Integer OldRowCount = RowCount();
  const Integer Off = TopDataOffset();
  // The grid must have a row below the fixed ones before the fixed count is raised, so the current
  // row is brought into range and the row count grown first.
  if (Off >= RowCount()) {
    if (Row() >= Off + 1) SetRow(Off);
    SetRowCount(Off + 1);
  }
  // The frozen rows are part of the fixed rows, so a frozen count above the new fixed count is
  // lowered before that count is set.
  if (FrozenRowCount() > Off) SetFrozenRowCount(Off);
  SetFixedRowCount(Off);
  SetFrozenRowCount(SubTitleRowCount());
  FOldTopLeft = TGridCoord{LeftCol(), TopRow()};

  // Every data row takes the standard height; the title row keeps its own.
  const Integer LW = GetHorzLineWidth();
  TCustomDBAxisGridEh::SetDefaultRowHeight(FStdDefaultRowHeight + LW);
  Integer FixedHeight = 0;
  UpdateFixedRowHeights(FixedHeight);
  SetTopRow(FixedRowCount());

  const Integer Footers = GetFullFooterRowCount();
  if (DataLink()->Active() && HandleAllocated()) {
    const Integer Step = std::max<Integer>(1, FStdDefaultRowHeight + LW);
    // The window's height decides how many records the link buffers: a client height of 400 with
    // 37 fixed and rows of 18 gives 363 / 18 = 20. The buffer is sized before the link's record
    // count is read below, because that count depends on it. Both the divisor and the result are
    // kept at 1 or more.
    DataLink()->SetBufferCount(std::max<Integer>(1, (ClientHeight() - FixedHeight) / Step));
    SetRowCount(std::max<Integer>(1, DataLink()->RecordCount()) + Off);
    if (DataLink()->RecordCount() == 0) SetRowCount(Off + 1);
  } else {
    SetRowCount(Off + 1);
  }
  SetContraRowCount(Footers);
  // The engine keeps the heights rows were made with: every data row takes the standard height again.
  if (!FOptionsEh.Contains(dghAutoFitRowHeight)) {
    for (Integer R = Off; R < RowCount(); ++R)
      if (RowHeights(R) != FStdDefaultRowHeight + LW) SetRowHeights(R, FStdDefaultRowHeight + LW);
  } else if (DataLink()->Active() && HandleAllocated()) {
    // Fitted rows follow the records the buffer holds now.
    UpdateAllGridDataRowHeights();
  }
  for (Integer I = 0; I < Footers; ++I) {
    const Integer H = I < Integer(FFooterParams->FCalculatedRowHeights.size())
                          ? FFooterParams->FCalculatedRowHeights[size_t(I)]
                          : FStdDefaultRowHeight;
    // Footer rows are numbered on from RowCount, so their heights can be set only once the number
    // of data rows is final.
    SetCellRowHeight(RowCount() + I, H);
  }
  if (DataLink()->Active() && HandleAllocated()) SyncCurrentRowWithDataSet();
  TCustomDBAxisGridEh::UpdateScrollBars();
  if (OldRowCount != RowCount()) Invalidate();
}

void TCustomDBGridEh::UpdateViewScrollRowCount() {
  // One grid row per row of the in-memory table's view; the link reads one record at a time.
  DataLink()->SetBufferCount(1);
  const Integer Off = TopDataOffset();
  SetFixedRowCount(Off);
  SetFrozenRowCount(SubTitleRowCount());
  Integer FixedHeight = 0;
  UpdateFixedRowHeights(FixedHeight);
  const Integer Footers = GetFullFooterRowCount();
  SetContraRowCount(Footers);
  for (Integer I = 0; I < Footers; ++I) {
    const Integer H = I < Integer(FFooterParams->FCalculatedRowHeights.size())
                          ? FFooterParams->FCalculatedRowHeights[size_t(I)]
                          : FStdDefaultRowHeight;
    SetCellRowHeight(RowCount() + I, H);
  }
  auto* MT = dynamic_cast<IMemTableEh*>(DataLink()->DataSet());
  if (MT) {
    const Integer LW = GetHorzLineWidth();
    TCustomDBAxisGridEh::SetDefaultRowHeight(FStdDefaultRowHeight + LW);
    SetRowCount(std::max<Integer>(1, MT->InstantReadRowCount()) + Off);
    if (!FOptionsEh.Contains(dghAutoFitRowHeight))
      for (Integer R = Off; R < RowCount(); ++R)
        if (RowHeights(R) != FStdDefaultRowHeight + LW) SetRowHeights(R, FStdDefaultRowHeight + LW);
  }
  if (HandleAllocated()) {
    // Heights are measured when the grid has as many rows as the view has records. Until then the
    // flag stays set and a later call does the work.
    if (FColWidthsChanged && DataRowCount() == InstantReadRecordCount()) {
      UpdateAllDataRowHeights();
      FColWidthsChanged = false;
    }
    if (MT) {
      // The current grid row shows the view's current row (the first data row when there is none).
      const Integer ViewRow = MT->GetInstantReadCurRow();
      // With an offset of 1, view row 4 becomes grid row 5. A view row of -1 or one past the end
      // falls back to the first data row.
      const Integer Target = ViewRow < 0 || ViewRow + Off >= RowCount() ? Off : ViewRow + Off;
      if (Row() != Target && Target < RowCount()) {
        const bool Was = FInternalUpdatingDatasetPos;
        // The cell move here follows the data set. Without the flag CurrentCellMoved would take it
        // for a user's move and move the data set in turn.
        FInternalUpdatingDatasetPos = true;
        auto Reset = ScopeGuard([&] { FInternalUpdatingDatasetPos = Was; });
        MoveCurrentCell(Col(), Target, false, true);
      }
    }
    FetchVisibleRecords();
  }
  TCustomDBAxisGridEh::UpdateScrollBars();
  Invalidate();
}

// ---- user sizing and moving -----------------------------------------------------------------------------------
void TCustomDBGridEh::ColWidthsChanged() {
  TDBGridColumnsEh* Cols = Columns();
  // Changing widths below would report changed widths again. When TryBeginLayout refuses, only the
  // base class is told and the columns are left alone.
  if ((DataLink()->Active() || Cols->State() == csCustomized) && TryBeginLayout()) {
    auto End = ScopeGuard([&] { EndLayout(); });
    TCustomDBAxisGridEh::ColWidthsChanged();
    // The new widths are clamped in the engine first, for all columns, so the second loop compares
    // and stores only widths the columns accept.
    for (Integer I = 0; I < Cols->Count(); ++I) {
      const Integer GCol = DataToRawColumn(I);
      if (GCol >= FullColCount()) break;
      TColumnEh* C = Cols->Items(I);
      if (!C->Visible()) continue;
      const Integer W = CellColWidth(GCol);
      const Integer Clamped = GridWidthOfColumn(C, C->ClampWidth(ColumnWidthOfGrid(C, W)));
      if (Clamped != W) SetCellColWidth(GCol, Clamped);
    }
    for (Integer I = 0; I < Cols->Count(); ++I) {
      const Integer GCol = DataToRawColumn(I);
      if (GCol >= FullColCount()) break;
      TColumnEh* C = Cols->Items(I);
      if (!C->Visible()) continue;
      const Integer NewW = ColumnWidthOfGrid(C, CellColWidth(GCol));
      const Integer OldW = C->Width();
      if (NewW == OldW) continue;
      if (!FAutoFitColWidths || ComponentState().Contains(csDesigning)) {
        C->SetWidth(NewW);
      } else if (FOptionsEh.Contains(dghResizeWholeRightPart)) {
        if (C->AutoFitColWidth())
          C->SetInitWidth(OldW > 0 ? Integer(Int64(C->InitWidth()) * NewW / OldW) : NewW);
        else
          C->SetWidth(NewW);
        Int64 S = 0;
        for (Integer J = I + 1; J < Cols->Count(); ++J)
          if (Cols->Items(J)->Visible() && Cols->Items(J)->AutoFitColWidth()) S += Cols->Items(J)->Width();
        if (S > 0)
          for (Integer J = I + 1; J < Cols->Count(); ++J) {
            TColumnEh* R = Cols->Items(J);
            if (!R->Visible() || !R->AutoFitColWidth()) continue;
            // The columns to the right give up what this one gained, in proportion to their
            // weights. If two of them have width and weight 100 and this column grew from 100 to
            // 150, each gets 150 * 100 / 200 = 75. The lower bound of 1 keeps a column from losing
            // its share for good.
            R->SetInitWidth(std::max<Integer>(1, Integer((S + OldW - NewW) * R->InitWidth() / S)));
          }
      } else if (C->AutoFitColWidth()) {
        const Integer OldInit = C->InitWidth();
        const Integer NewInit = OldW > 0 ? Integer(Int64(OldInit) * NewW / OldW) : NewW;
        C->SetInitWidth(NewInit);
        for (Integer J = I + 1; J < Cols->Count(); ++J)
          if (Cols->Items(J)->Visible()) {
            // Only the next visible column pays for the change, so the sum of the weights stays
            // the same: 100 growing to 150 turns a neighbour's 100 into 50. At zero the neighbour
            // has nothing more to give.
            Cols->Items(J)->SetInitWidth(std::max<Integer>(0, Cols->Items(J)->InitWidth() + OldInit - NewInit));
            break;
          }
      } else {
        C->SetWidth(NewW);
      }
    }
  } else {
    TCustomDBAxisGridEh::ColWidthsChanged();
  }
  InvalidateEditor();
  if (!DataLink()->Active() || !UseMemTableViewScroll())
    FColWidthsChanged = true;
  else
    UpdateAllDataRowHeights();
  if (OnColWidthsChanged) OnColWidthsChanged(this);
}

void TCustomDBGridEh::ChangeColWidth(Integer ACol, Integer NewWidth) { TCustomDBAxisGridEh::ChangeColWidth(ACol, NewWidth); }

void TCustomDBGridEh::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  const Integer A = RawToDataColumn(FromIndex), B = RawToDataColumn(ToIndex);
  // Positions that do not belong to a column, such as the indicator, move nothing and raise no
  // event.
  if (A >= 0 && A < Columns()->Count() && B >= 0 && B < Columns()->Count()) {
    Columns()->Items(A)->SetIndex(B);
    if (OnColumnMoved) OnColumnMoved(this, A, B);
  }
  FFilterCol = SelectedIndex();
}

// ---- loading, window, scaling ---------------------------------------------------------------------------------
void TCustomDBGridEh::Loaded() {
  SyncColumnSizingOptions(FOptions, FOptionsEh);
  TDBGridOptions O = FOptions;
  ApplyBaseGridOptions(O);
  FOptions = O;
  if (Columns()->Count() > 0) {
    SetColCount(Columns()->Count() + FixedColCount());
    if (AutoFitColWidthsWorks()) {
      Columns()->BeginUpdate();
      auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
      for (Integer I = 0; I < Columns()->Count(); ++I)
        Columns()->Items(I)->SetInitWidth(Columns()->Items(I)->Width());
    }
    SetSortMarkedColumns();
  }
  TCustomDBAxisGridEh::Loaded();
  if (FDataGrouping) FDataGrouping->ResolveColumnNames();
  if (ComponentState().Contains(csDesigning) && FRowDetailPanel->Active()) FRowDetailPanel->SetVisible(true);
  SetCol(FixedColCount());
}

void TCustomDBGridEh::CreateWnd() {
  BeginUpdateLock();
  {
    auto End = ScopeGuard([&] { EndUpdateLock(); });
    TCustomDBAxisGridEh::CreateWnd();
  }
  // A grouping panel set up before the window existed (a loaded layout) gets its boxes and its band now.
  if (FDataGrouping && FDataGrouping->GroupPanelVisible()) GroupPanelChanged();
  // Auto-fit and the row panel are skipped as long as there is no window, so both need a full
  // layout now. Otherwise the widths and the row count are enough, the latter because the buffer
  // size depends on the client height.
  if (FAutoFitColWidths || RowPanelActive()) {
    AxisBarLayoutChanged();
  } else if (LayoutLock() == 0 && !ComponentState().Contains(csLoading)) {
    BeginUpdateLock();
    {
      auto End = ScopeGuard([&] { EndUpdateLock(); });
      UpdateColumnCellWidths();
    }
    UpdateRowCount();
    SyncCurrentRowWithDataSet();
  }
  UpdateScrollBars();
}

void TCustomDBGridEh::ChangeScale(Integer M, Integer D, bool IsDpiChange) {
  (void)IsDpiChange;
  // A zero divisor would scale every measure to nothing or infinity; such a request changes nothing.
  if (M == D || D == 0 || M <= 0) return;
  if (!ParentFont() && FFooterParams) FFooterParams->Font()->SetSize(MulDiv(FFooterParams->Font()->Size(), M, D));
  Columns()->BeginUpdate();
  {
    auto End = ScopeGuard([&] { Columns()->EndUpdate(); });
    Int64 S = 0, P = 0;
    for (Integer I = 0; I < Columns()->Count(); ++I) {
      TColumnEh* C = Columns()->Items(I);
      // Only fonts a footer stores itself are scaled here, since the others follow the footer
      // parameters' font, and scaling them as well would apply the factor twice.
      if (C->Footer()->FontStored()) C->Footer()->Font()->SetSize(MulDiv(C->Footer()->Font()->Size(), M, D));
      for (Integer J = 0; J < C->Footers()->Count(); ++J) {
        TColumnFooterEh* F = C->Footers()->Items(J);
        if (F->FontStored()) F->Font()->SetSize(MulDiv(F->Font()->Size(), M, D));
      }
      S += C->Width();
      // The running sum is scaled and each column gets the difference to the previous one, so
      // rounding errors do not add up. Three columns of 33 at 5/4 become 41, 42 and 41, together
      // 124, where rounding each alone would give 123.
      const Int64 Scaled = Int64(std::llround(double(S) * M / D));
      C->SetWidth(Integer(Scaled - P));
      P = Scaled;
    }
  }
  TCustomDBAxisGridEh::ChangeScale(M, D, IsDpiChange);
  AxisBarLayoutChanged();
}

void TCustomDBGridEh::FontChanged() {
  TCustomDBAxisGridEh::FontChanged();
  // A font change can arrive while the title parameters do not exist; there is nothing to refresh
  // then.
  if (FDestroying || !FTitleParams) return;
  if (FSTFilter) FSTFilter->RefreshFont();
  BeginLayout();
  auto End = ScopeGuard([&] {
    // The row heights are measured after the layout has ended, when the refreshed title, footer
    // and empty-data fonts are all in place.
    EndLayout();
    UpdateAllDataRowHeights();
  });
  FTitleParams->RefreshDefaultFont();
  if (FFooterParams) FFooterParams->RefreshDefaultFont();
  if (FEmptyDataInfo) FEmptyDataInfo->RefreshDefaultFont();
}

void TCustomDBGridEh::PaintNonClient(TCanvas* ACanvas) {
  TCustomDBAxisGridEh::PaintNonClient(ACanvas);
  // Where the two scroll bars meet, an L in the face colour joins the frame to the bars' corner. The bars here are
  // panels inside the client area, so the corner panel covers most of it; it shows only where a frame is drawn.
  const TRect Frame = GetNonClientInsets();
  if (BorderStyle() != bsSingle || UseRightToLeftAlignment() || (Frame.Right == 0 && Frame.Bottom == 0)) return;
  if (!HorzScrollBar()->IsScrollBarShowing() || !VertScrollBar()->IsScrollBarShowing()) return;
  const Integer W = GetSystemMetrics(SM_CXVSCROLL), H = GetSystemMetrics(SM_CYHSCROLL);
  const TRect R(Width() - W - 1, Height() - H - 1, Width() - 1, Height() - 1);
  ACanvas->Pen()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
  // The line runs from the bottom left up to the top left and then to the top right, which leaves
  // the right and bottom sides open.
  const TPoint L[3] = {TPoint(R.Left, R.Bottom), TPoint(R.Left, R.Top), TPoint(R.Right, R.Top)};
  ACanvas->Polyline(L, 3);
}

// ---- following the data set (record-buffer mode) --------------------------------------------------------------
void TCustomDBGridEh::SyncCurrentRowWithDataSet() {
  if (!DataLink() || !DataLink()->Active() || FDestroying) return;
  if (GroupingRowsActive()) {
    SyncGroupingRowWithDataSet();
    return;
  }
  // While a row is painted the link stands on that row's record (a layout change that a cell-params handler causes
  // lands here then): the current record is the one the painting started from.
  const Integer R = TopDataOffset() + CurDataRow();
  // A record outside the rows shown moves nothing, and neither does one that is already current.
  if (R < TopDataOffset() || R >= RowCount() || R == Row()) return;
  const bool Was = FInternalUpdatingDatasetPos;
  // SetRow would otherwise come back through CurrentCellMoved and move the data set again. The
  // earlier value is restored and not simply cleared, because this can run inside another such
  // update.
  FInternalUpdatingDatasetPos = true;
  auto Back = ScopeGuard([&] { FInternalUpdatingDatasetPos = Was; });
  SetRow(R);
}

// The opposite direction of SyncCurrentRowWithDataSet: the user's row change moves the data set.
// Moves the grid made itself to follow the data set are recognised by the flag and ignored.
void TCustomDBGridEh::CurrentCellMoved(const TGridCoord& OldCurrent) {
  TCustomDBAxisGridEh::CurrentCellMoved(OldCurrent);
  if (FInternalUpdatingDatasetPos || FDestroying || !DataLink() || !DataLink()->Active()) return;
  if (GroupingRowsActive()) {
    GroupingCurrentCellMoved();
    return;
  }
  if (Row() == OldCurrent.Y || Row() < TopDataOffset()) return;
  const Integer Target = Row() - TopDataOffset();
  // An empty data set still shows one row, which has no record behind it, so moving there must not
  // move the data set.
  if (Target >= ShownRecordCount()) return;
  const Integer Distance = Target - CurDataRow();
  if (Distance == 0) return;
  FInternalUpdatingDatasetPos = true;
  auto Back = ScopeGuard([&] { FInternalUpdatingDatasetPos = false; });
  // The move is relative to the current record: with an offset of 1, going to row 6 while data row
  // 2 is current moves by 5 - 2 = 3 records.
  DataLink()->DataSet()->MoveBy(Distance);
}

void TCustomDBGridEh::DataLinkActiveChanged(bool Active) {
  if (FSumList) {
    // The sum list follows the data set the link shows and lets go of one that is going away.
    TDataSet* DS = DataLink()->DataSet();
    if (Active)
      FSumList->SetDataSet(DS);
    else if (FSumList->DataSet() && (DS != FSumList->DataSet() ||
                                     FSumList->DataSet()->ComponentState().Contains(csDestroying)))
      FSumList->SetDataSet(FSumList->DataSet()->ComponentState().Contains(csDestroying) ? FSumList->DataSet()
                                                                                         : nullptr);
  }
  if (!Active) CloseRowDetailPanel();
  if (FSelection)
    FSelection->LinkActive(Active);
  else if (FBookmarks)
    FBookmarks->SetLinkActive(Active);
  TCustomDBAxisGridEh::DataLinkActiveChanged(Active);
  if (FDataGrouping) FDataGrouping->CheckDataSetLink();
  UpdateViewEventReceiver();
  CheckRestoreDataSetFilter();
}

void TCustomDBGridEh::DataSetDataChanged() {
  if (FSuppressDataSetChanged || FDestroying || ComponentState().Contains(csDestroying)) return;
  // A new indicator width changes the room for all the columns, so the full layout is requested,
  // and that updates the row count too.
  if (CheckIndicatorColWidthChanged()) {
    AxisBarLayoutChanged();
    return;
  }
  UpdateRowCount();
  Invalidate();
}

void TCustomDBGridEh::UpdateScrollBars() {
  // While a layout is locked the sizes are still changing. RebuildAxisBarLayout and the row count
  // methods call the base version directly and so pass by this test.
  if (LayoutLock() > 0) return;
  TCustomDBAxisGridEh::UpdateScrollBars();
}

void TCustomDBGridEh::CalcVertScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize) {
  if (UseExtendedScrolling()) {
    TCustomDBAxisGridEh::CalcVertScrollBarParams(Position, Min, Max, PageSize);
    return;
  }
  TDataSet* DS = DataLink() && DataLink()->Active() ? DataLink()->DataSet() : nullptr;
  if (!DS || !DS->Active() || !FSumList) {
    // A page larger than the range tells the scroll bar that there is nothing to scroll.
    Min = 0, Max = 1, PageSize = 2, Position = 0;
    return;
  }
  // The thumb counts records as the sum list numbers them: the data set's own numbers, or the sum list's
  // virtual records for a data set that has none.
  if (FSumList->IsSequenced()) {
    Min = 1;
    PageSize = VisibleDataRowCount();
    // A scroll bar's highest position is its maximum less the page plus one. With 100 records and
    // a page of 10 the maximum is 109, so the thumb can reach exactly 100, the last record.
    Max = FSumList->RecordCount() + PageSize - 1;
    // In the later states, such as inserting, the record has no settled number, so the position
    // passed in is kept.
    if (DS->State() <= dsEdit) Position = FSumList->RecNo();
  } else {
    Min = 0, PageSize = 0, Max = 4;
    // Without record numbers the thumb knows three places: the start, the end, and the middle for
    // everything between.
    Position = DS->Bof() ? 0 : DS->Eof() ? 4 : 2;
  }
}

void TCustomDBGridEh::ScrollAnchorByDirections(Integer Directions) {
  if (DataLink() && DataLink()->Active() && !ViewScrollMemTable()) {
    // The data link's buffer scrolls, not the grid.
    constexpr Integer Up = 4, Down = 8;
    TDataSet* DS = DataLink()->DataSet();
    // Moves to the record just outside the buffer so that it scrolls by one. With 10 buffered
    // records and record 3 active, up moves by -4 and down by 7.
    if (Directions & Up) DS->MoveBy(-(DataLink()->ActiveRecord() + 1));
    if (Directions & Down) DS->MoveBy(DataLink()->RecordCount() - DataLink()->ActiveRecord());
    // The vertical directions are done, so the base class gets only what is left and does not
    // scroll the rows a second time.
    Directions &= ~(Up | Down);
  }
  if (Directions) TCustomDBAxisGridEh::ScrollAnchorByDirections(Directions);
}
