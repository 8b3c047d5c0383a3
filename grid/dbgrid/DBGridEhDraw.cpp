// The data grid's paint entry and what surrounds the cell drawers: the area dispatch, the border lines of
// every cell by area, the empty space right of and below the cells, the loading-status overlay with its
// fades, the empty-data text, the style hooks and the record positioning the drawers read rows with.
#include <algorithm>

#include "framework/controls/Dialogs.h"
#include "framework/db/DBConsts.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"

namespace {
// On equal luminance A wins, so for two different colours of the same brightness the order of the
// arguments decides.
TColor DarkerColor(TColor A, TColor B) { return ColorLuminanceEh(A) <= ColorLuminanceEh(B) ? A : B; }
}  // namespace

// ---- style hooks ----------------------------------------------------------------------------------------------
TDBGridEhStyle* TCustomDBGridEh::ActualStyle() const { return FStyle ? FStyle : DBGridEhDefaultStyle(); }

void TCustomDBGridEh::StyleEhChanged() { Invalidate(); }

void TCustomDBGridEh::TitleRowMetricsChanged() { AxisBarLayoutChanged(); }

void TCustomDBGridEh::TitleImagesChanging(TCustomImageList* OldList, TCustomImageList* NewList) {
  (void)OldList;
  // Asks the new list to tell this grid when it is destroyed; a null list means the images are
  // being taken away and needs no registration.
  if (NewList) NewList->FreeNotification(this);
}

// Both the base grid's state and this class's own state must be at rest; either one alone being
// busy makes the answer false.
bool TCustomDBGridEh::IsNormalState() { return GridState() == gsNormalEh && FDBGridEhState == dgsNormal; }

// ---- record positioning while drawing ---------------------------------------------------------------------------
void TCustomDBGridEh::InstantReadRecordEnter(Integer DataRow) {
  // Each path below pushes one entry on FInstantReadStack, and its value tells
  // InstantReadRecordLeave how to undo the step: -3, -2, -1 or a saved active record. Calls must
  // therefore be paired, and may nest. Grouping is tested first, because its rows are nodes and
  // need not be records.
  if (GroupingRowsActive()) {
    // A grouped row reads its node, and a record row its record from the in-memory table (marked -2; -1: none).
    TGroupDataTreeNodeEh* N = GroupDataNodeOfRow(DataRow + TopDataOffset());
    // The node is added even when it is null or a group row, since leaving removes one list entry
    // for every -1 or -2 mark. Skipping it here would make the later removal take an outer call's
    // node.
    FInstantReadDataNodes->Add(N);
    IMemTableEh* MT = FDataGrouping->IntMemTable();
    const bool Read = MT && N && N->NodeType() == dntDataSetRecordEh;
    if (Read) MT->InstantReadEnter(N->DataSetRecordViewNo());
    FInstantReadStack.push_back(Read ? -2 : -1);
    return;
  }
  if (IMemTableEh* MT = ViewScrollMemTable()) {
    // Every grid row is a row of the table's view, read without moving the table (marked -3).
    MT->InstantReadEnter(DataRow);
    FInstantReadStack.push_back(-3);
    return;
  }
  TAxisGridDataLinkEh* L = DataLink();
  // The old position is saved before it is moved. With record 4 active and row 7 to be read, 4 is
  // pushed and 7 becomes active until the matching leave puts 4 back.
  FInstantReadStack.push_back(L->ActiveRecord());
  L->SetActiveRecord(DataRow);
}

// Undoes the latest InstantReadRecordEnter by the mark on top of the stack, not by the grid's
// present mode. The -3 mark is tested ahead of the general negative case, because it has no entry
// in FInstantReadDataNodes to remove.
void TCustomDBGridEh::InstantReadRecordLeave() {
  // A leave without an open enter changes nothing.
  if (FInstantReadStack.empty()) return;
  if (FInstantReadStack.back() == -3) {
    FInstantReadStack.pop_back();
    if (IMemTableEh* MT = dynamic_cast<IMemTableEh*>(DataLink()->DataSet())) MT->InstantReadLeave();
    return;
  }
  if (FInstantReadStack.back() < 0) {
    // The mark is looked at before the pop, because only -2 opened a read on the grouping's table;
    // for -1 there is a node to drop but no table read to close.
    const bool Read = FInstantReadStack.back() == -2;
    FInstantReadStack.pop_back();
    if (FInstantReadDataNodes->Count() > 0) FInstantReadDataNodes->Delete(FInstantReadDataNodes->Count() - 1);
    if (IMemTableEh* MT = Read && FDataGrouping ? FDataGrouping->IntMemTable() : nullptr) MT->InstantReadLeave();
    return;
  }
  DataLink()->SetActiveRecord(FInstantReadStack.back());
  FInstantReadStack.pop_back();
}

bool TCustomDBGridEh::IsCurrentDataRow(Integer DataRow) {
  TAxisGridDataLinkEh* L = DataLink();
  // A closed or empty data set has no current record, even though the grid may still have a
  // current row.
  if (!L->Active() || !L->DataSet() || L->DataSet()->IsEmpty()) return false;
  // In these two modes the grid's own Row() marks the current record, so the data row is turned
  // into a grid row first: with TopDataOffset() 2, data row 3 is current when Row() is 5.
  if (GroupingRowsActive() || ViewScrollMemTable()) return DataRow + TopDataOffset() == Row();
  // While a row is being read, the link's active record is that row and not the user's. The bottom
  // of the stack holds what the outermost enter saved: with 4 saved and 7 being read, row 4 is
  // current and row 7 is not.
  const Integer Cur = FInstantReadStack.empty() ? L->ActiveRecord() : FInstantReadStack.front();
  return DataRow == Cur;
}

// ---- paint ----------------------------------------------------------------------------------------------------------
void TCustomDBGridEh::Paint() {
  // While the loading status shows, the prepared picture stands in for all the cells and the data
  // is not read. RunLoadingFade animates by changing this bitmap and repainting, and
  // FinishLoadingStatus lowers the flag for a moment to get the real grid painted.
  if (FShowingLoadingMode && FLoadingModeBitmap) {
    Canvas()->Draw(0, 0, FLoadingModeBitmap.get());
    return;
  }
  // Both records of what was drawn belong to a single paint, so they are emptied before the cells
  // are drawn again.
  if (FDrawnGroupList) FDrawnGroupList->Clear();
  if (FHeadTree) FHeadTree->ClearDrawn();
  bool AnyHides = false;
  for (Integer I = 0; I < Columns()->Count() && !AnyHides; ++I) AnyHides = Columns()->Items(I)->HideDuplicates();
  if (AnyHides) {
    // One zeroed flag per visible row and two to spare, so 20 visible rows give 22 flags. They
    // start afresh with each paint, and a negative row count is taken as zero.
    FCheckedDuplicates.assign(size_t(std::max(0, VisibleRowCount()) + 2), char(0));
  } else {
    FCheckedDuplicates.clear();
  }
  TCustomDBAxisGridEh::Paint();
  // Comes after the cells, so that the text lies on top of them.
  if (FEmptyDataInfo && FEmptyDataInfo->Showing()) FEmptyDataInfo->PaintEmptyDataInfo();
}

void TCustomDBGridEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  // A cell the grouping draws is finished here: it gets the full rectangle, and neither the lines
  // nor the area drawers below run for it.
  if (GroupingRowsActive() && DrawGroupingCell(ACol, ARow, ARect, State)) return;
  TRect R = ARect;
  // The lines are drawn before the content and work on the copy R, which is then passed on to the
  // area drawers. Only the bottom and right borders are asked for here.
  DrawCellGridLines(ACol, ARow, R, State, TSet<TGridCellBorderTypeEh, 8>{cbtBottomEh, cbtRightEh});
  if (R.IsEmpty()) return;
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  // The indicator is tested before the row panel, so it looks the same in both layouts.
  if (Area.HorzType == hctIndicatorEh)
    DrawIndicatorAreaCell(ACol, ARow, R, State);
  else if (RowPanelActive()) {
    // One master cell per record; the zero-width columns beside it draw nothing.
    if (ACol != FIndicatorOffset) return;
    // Whatever is neither footer nor data, the sub-title row included, goes to the title drawer;
    // the same holds for the plain layout further down.
    if (Area.VertType == vctFooterEh)
      DrawRowPanelFooterRow(ACol, ARow, R, State);
    else if (Area.VertType == vctDataEh)
      DrawRowPanelCell(ACol, ARow, R, State);
    else
      DrawRowPanelTitleCell(ACol, ARow, R, State);
  } else if (Area.VertType == vctFooterEh)
    DrawFooterAreaCell(ACol, ARow, R, State);
  else if (Area.VertType == vctDataEh)
    DrawDataAreaCell(ACol, ARow, R, State);
  else
    DrawTitleAreaCell(ACol, ARow, R, State);
}

// ---- cell lines ------------------------------------------------------------------------------------------------------
void TCustomDBGridEh::GetCellLineParams(Integer ACol, Integer ARow, bool& ExtendToCorner, TColor& Color,
                                        bool& Visible, TGridCellBorderTypeEh BorderType) {
  // Settles one border line in layers, each overriding the one before: general options, then the
  // cell's area, then the outer boundaries of the grid, then multi-line titles and the clNone
  // check. Moving a block changes which rule wins.
  const bool Vert = BorderType == cbtLeftEh || BorderType == cbtRightEh;
  TDBGridLineParamsEh* LP = GridLineParams();
  ExtendToCorner = true;
  // A column of zero width would otherwise leave a stray line beside its neighbour. Color is not
  // set on this path, so callers must look at Visible first.
  if (Vert && ACol >= 0 && ACol < ColCount() && ColWidths(ACol) == 0) {
    Visible = false;
    return;
  }
  Visible = FOptions.Contains(Vert ? dgColLines : dgRowLines);
  // Footer rows lie at RowCount() and beyond, which is why they count as fixed along with the
  // leading columns and rows.
  const bool FixedCell = ACol < FixedColCount() || ARow < FixedRowCount() || ARow >= RowCount();
  Color = FixedCell ? LP->GetDarkColor() : LP->GetBrightColor();
  // The column right of the last one and the row below the last one ask for the lines they border.
  Integer AreaCol = 0, AreaRow = 0;
  // With 6 columns, a query for column 6 is classified as column 5, while ACol itself stays 6 for
  // the boundary test further down. FullRowCount() is the limit for rows because it takes in the
  // footers.
  const Integer QCol = std::min(ACol, ColCount() - 1), QRow = std::min(ARow, FullRowCount() - 1);
  // A grid without columns or rows has no area to ask about, so the general settings above stand.
  if (QCol < 0 || QRow < 0) return;
  const TCellAreaTypeEh Area = GetCellAreaType(QCol, QRow, AreaCol, AreaRow);
  TDBGridTitleParamsEh* TP = FTitleParams;
  TDBGridIndicatorParamsEh* IP = FIndicatorParams;
  TDBGridFooterParamsEh* FP = FFooterParams;
  const bool Indicator = Area.HorzType == hctIndicatorEh;
  switch (Area.VertType) {
    case vctTitleEh:
    case vctSubTitleEh:
      // The fill style brings its own borders here, so the title areas keep just the indicator's
      // vertical line, unless the boundary rules below switch another one on.
      if (TP->BorderInFillStyle()) {
        Visible = Indicator && Vert;
        if (Visible) Color = IP->GetVertLineColor();
        break;
      }
      if (Vert) {
        Visible = TP->VertLines();
        Color = TP->GetVertLineColor();
        // Only the colour comes from the indicator's settings; whether the line shows is still
        // decided by the title's VertLines.
        if (Indicator) Color = IP->GetVertLineColor();
      } else {
        Visible = TP->HorzLines();
        Color = TP->GetHorzLineColor();
      }
      break;
    case vctDataEh:
      if (Indicator) {
        Visible = Vert ? IP->VertLines() : IP->HorzLines();
        Color = Vert ? IP->GetVertLineColor() : IP->GetHorzLineColor();
      } else if (!Vert) {
        Visible = LP->DataHorzLines();
        Color = LP->GetDataHorzColor();
      } else if (ACol == FixedColCount() - 1) {
        // The edge between fixed and scrolling columns is set off by the dark colour. Its
        // visibility is still the one dgColLines gave above.
        Color = LP->GetDarkColor();
      } else {
        Visible = LP->DataVertLines();
        Color = LP->GetDataVertColor();
        if (FFrozenCols > 0 && ACol == FixedColCount() - 1 && LP->DataVertColorOwn() == clDefault)
          Color = LP->GetDarkColor();
      }
      break;
    default: {  // footer rows
      // The first footer row borders the data above it, so its top line follows the general row
      // lines or the grid boundaries instead of the footer's own switch.
      const bool FirstFooterTop = BorderType == cbtTopEh && ARow == RowCount();
      if (Vert) {
        Visible = Indicator ? IP->VertLines() : FP->VertLines();
        Color = Indicator ? IP->GetVertLineColor() : FP->GetVertLineColor();
      } else if (FirstFooterTop) {
        Visible = FOptions.Contains(dgRowLines) || LP->GridBoundaries();
        Color = DarkerColor(FP->GetHorzLineColor(), FP->GetVertLineColor());
      } else {
        Visible = Indicator ? IP->HorzLines() : FP->HorzLines();
        Color = Indicator ? IP->GetHorzLineColor() : FP->GetHorzLineColor();
        // The very last row closes the grid, so it takes the darker of the two footer colours.
        if (ARow == FullRowCount() - 1) Color = DarkerColor(FP->GetHorzLineColor(), FP->GetVertLineColor());
      }
      break;
    }
  }
  // Boundary lines of the last visible column and the last row.
  const bool LastCol = (BorderType == cbtRightEh && ACol == ColCount() - 1) || (BorderType == cbtLeftEh && ACol == ColCount());
  // The outer edge can be asked for as the right side of the last column or the left side of the
  // column after it; LastCol covers both, so the two answers agree.
  if (LastCol && !Indicator) {
    if (Area.VertType == vctTitleEh || Area.VertType == vctSubTitleEh) {
      // Without grid boundaries, the edge of the titles still shows when the columns do not
      // stretch to the window's width and the title has vertical lines.
      if (LP->GridBoundaries() || (!FAutoFitColWidths && TP->VertLines())) {
        Visible = true;
        Color = DarkerColor(TP->GetVertLineColor(), TP->GetHorzLineColor());
      }
    } else if (Area.VertType == vctDataEh) {
      if (LP->GridBoundaries()) {
        const TColor B = LP->DataBoundaryColor();
        // Here the raw setting decides visibility and the getter supplies the colour; clNone as
        // the setting hides the edge even with grid boundaries on.
        Visible = B != clNone;
        Color = LP->GetDataBoundaryColor();
      }
    } else if (LP->GridBoundaries() || (!FAutoFitColWidths && FP->HorzLines())) {
      Visible = true;
      Color = DarkerColor(FP->GetHorzLineColor(), FP->GetVertLineColor());
    }
  }
  const bool LastRow = (BorderType == cbtBottomEh && ARow == FullRowCount() - 1) ||
                       (BorderType == cbtTopEh && ARow == FullRowCount());
  // The closing line below the last row is forced on only when the space below has no style of its
  // own.
  if (LastRow && LP->GridBoundaries() && LP->VertEmptySpaceStyle() == dessNonEh) {
    Visible = true;
    Color = Indicator ? LP->GetDarkColor() : LP->GetDataBoundaryColor();
  }
  // Multi-line titles draw their own vertical lines.
  if (Vert && !LastCol && !Indicator && Area.VertType == vctTitleEh && IsUseMultiTitle()) Visible = false;
  // Stands last so that clNone suppresses the line whichever rule above set that colour.
  if (Color == clNone) Visible = false;
}

// ---- empty space ------------------------------------------------------------------------------------------------------
void TCustomDBGridEh::FillEmptyArea(Integer ACol, Integer ARow, const TRect& ARect) {
  // The signs of the indexes choose the region: both negative is the corner, ACol from 0 up is the
  // space below that column, and otherwise it is the space to the right of row ARow.
  TCanvas* C = Canvas();
  const TColor Internal = InternalColor();
  if (ACol < 0 && ARow < 0) {
    // The space right of the columns and below the rows: the background picture shows through it as through the
    // rest of the empty space.
    if (!BackgroundDataShowing()) TCustomDBAxisGridEh::FillEmptyArea(ACol, ARow, ARect);
    return;
  }
  TDBGridLineParamsEh* LP = GridLineParams();
  const bool Gradient = LP->VertEmptySpaceStyle() == dessGradiendEh;
  auto Fill = [&](const TRect& R, TColor Color) {
    if (R.IsEmpty()) return;
    // Leaves the background picture visible where just the plain internal colour would be laid
    // over it; line and column colours are still painted.
    if (BackgroundDataShowing() && Color == Internal) return;
    // The gradient runs from the given colour to the internal one, so filling with the internal
    // colour itself needs no gradient.
    if (Gradient && Color != Internal) {
      FillGradientEh(C, R, Color, Internal);
    } else {
      C->Brush()->SetColor(Color);
      C->FillRect(R);
    }
  };
  if (ACol >= 0) {
    TRect R = ARect;
    TColor FillColor = Internal;
    if (GetGridOptionsEh(this).Contains(goExtendVertLinesEh) || FOptionsEh.Contains(dghExtendVertLines)) {
      // The lines continue those of the last row before the footers, as RowCount() does not
      // include the footer rows.
      const Integer LastRow = RowCount() - 1;
      bool Ext = true, Vis = false;
      TColor LineColor = clNone;
      if (ACol < ColCount()) {
        GetCellLineParams(ACol, LastRow, Ext, LineColor, Vis, cbtRightEh);
        if (Vis) {
          Fill(TRect(R.Right - 1, R.Top, R.Right, R.Bottom), LineColor);
          R.Right -= 1;
        }
        // Grid columns include the indicator and Columns() does not: with an offset of 1, grid
        // column 3 is Columns() item 2. A column whose colour equals the grid's own keeps the
        // internal colour in the space below.
        const Integer DataCol = ACol - FIndicatorOffset;
        if (DataCol >= 0 && DataCol < Columns()->Count() && Columns()->Items(DataCol)->Color() != Color())
          FillColor = Columns()->Items(DataCol)->Color();
      } else if (ColCount() > 0) {
        // Beyond the last column there is no column of its own to ask, so the right line of the
        // last one is continued as the first pixel of this space, and the rest is filled beside
        // it.
        GetCellLineParams(ColCount() - 1, LastRow, Ext, LineColor, Vis, cbtRightEh);
        if (Vis) {
          Fill(TRect(R.Left, R.Top, R.Left + 1, R.Bottom), LineColor);
          R.Left += 1;
        }
      }
    }
    Fill(R, FillColor);
    return;
  }
  // The space right of row ARow.
  Integer AreaCol = 0, AreaRow = 0;
  // The last column stands for the whole row in finding its area; with no columns, index 0 is
  // used.
  const Integer LastCol = std::max(0, ColCount() - 1);
  const TCellAreaTypeEh Area = GetCellAreaType(LastCol, ARow, AreaCol, AreaRow);
  const TDBGridHorzEmptySpaceStyleEh HS = LP->HorzEmptySpaceStyle();
  // The title row's space is painted as one more fixed cell with the title's own settings, so the
  // header runs on to the right edge.
  if (Area.VertType == vctTitleEh && HS != deshNonEh) {
    TDBGridEhFixedCellStateEh St;
    St.FillStyle = FTitleParams->GetActualFillStyle();
    St.FillColor = FTitleParams->Color();
    St.FontColor = FTitleParams->Font()->Color();
    St.HorzLineColor = FTitleParams->GetHorzLineColor();
    St.VertLineColor = FTitleParams->GetVertLineColor();
    St.DrawHorzLine = FTitleParams->HorzLines();
    St.Draw3DBorder = FOptionsEh.Contains(dghFixed3D);
    St.ThemedElementEmpty = St.FillStyle == cfstThemedEh && ActualStyle()->ThemeTitleFillElement() == gtfeSplitButtonEh;
    TRect Inside;
    ActualStyle()->DrawFixedCellBackground(this, C, ARect, true, Inside, TGridDrawState{gdFixed}, St, nullptr);
    return;
  }
  if (HS == deshExtendGridWideSpaceEh && Area.VertType != vctTitleEh) {
    TRect R = ARect;
    // The last column's cell lines of this row run on through the space.
    auto ContinueLine = [&](TGridCellBorderTypeEh Border) {
      // Each call paints one pixel line and cuts it from R, so the order of calls matters. For a
      // space 100 wide and 20 high, the bottom line takes the last pixel row, and the right line
      // after it is 19 high. What is left of R is for the fill.
      bool Ext = true, Vis = false;
      TColor LineColor = clNone;
      GetCellLineParams(LastCol, ARow, Ext, LineColor, Vis, Border);
      if (!Vis || R.IsEmpty()) return;
      C->Brush()->SetColor(LineColor);
      if (Border == cbtBottomEh) {
        C->FillRect(TRect(R.Left, R.Bottom - 1, R.Right, R.Bottom));
        R.Bottom -= 1;
      } else if (Border == cbtTopEh) {
        C->FillRect(TRect(R.Left, R.Top, R.Right, R.Top + 1));
        R.Top += 1;
      } else {
        C->FillRect(TRect(R.Right - 1, R.Top, R.Right, R.Bottom));
        R.Right -= 1;
      }
    };
    if (Area.VertType == vctSubTitleEh) {
      ContinueLine(cbtBottomEh);
      // The closing line on the right is drawn only when no contra columns follow the space.
      if (ContraColCount() == 0) ContinueLine(cbtRightEh);
      C->Brush()->SetColor(FSTFilter->GetColor());
      C->FillRect(R);
      return;
    }
    if (Area.VertType == vctFooterEh) {
      // The top line belongs to the first footer row; the rows under it do not repeat it.
      if (ARow == RowCount()) ContinueLine(cbtTopEh);
      TDBGridEhFixedCellStateEh St;
      St.FillStyle = FFooterParams->GetActualFillStyle();
      St.FillColor = FFooterParams->GetColor();
      St.FontColor = FFooterParams->Font()->Color();
      St.HorzLineColor = FFooterParams->GetHorzLineColor();
      St.VertLineColor = FFooterParams->GetVertLineColor();
      St.DrawHorzLine = FFooterParams->HorzLines();
      St.Draw3DBorder = FOptionsEh.Contains(dghFooter3D);
      TRect Inside;
      if (!R.IsEmpty())
        ActualStyle()->DrawFixedCellBackground(this, C, R, true, Inside, TGridDrawState{gdFixed}, St, nullptr);
      return;
    }
    if (Area.VertType == vctDataEh) {
      ContinueLine(cbtBottomEh);
      if (ContraColCount() == 0) ContinueLine(cbtRightEh);
      TColor RowColor = Color();
      const Integer DataRow = ARow - TopDataOffset();
      TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
      TGridDrawState RowState;
      bool Selected = false;
      TColumnEh* LastColumn = VisibleColumns()->Count() > 0 ? VisibleColumns()->Items(VisibleColumns()->Count() - 1)
                                                            : nullptr;
      // Rows without a record behind them skip this block and are filled with the grid's plain
      // colour, unselected.
      if (DS && DS->Active() && DataRow >= 0 && DataRow < InstantReadRecordCount()) {
        // Everything that depends on the record stays inside this block. The guard leaves the
        // record at its end, also when the event handler throws, so the data link does not stay on
        // the wrong row.
        InstantReadRecordEnter(DataRow);
        auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
        // Striping needs dependable record numbers, which come from a sequenced data set or from a
        // summary list with virtual records. Record 1 then takes the odd colour and record 2 the
        // even one.
        if (OddRowColor() != EvenRowColor() && (DS->IsSequenced() || (FSumList && FSumList->Active() && FSumList->VirtualRecords()))) {
          const Integer RecNo = DS->RecNo();
          RowColor = (RecNo % 2) != 0 ? OddRowColor() : EvenRowColor();
        }
        // The row counts as selected here only in row-select mode, and only while the grid has the
        // focus or is told to show its selection without it.
        Selected = (IsCurrentDataRow(DataRow) || DataCellSelected(-1, DS->GetBookmark())) &&
                   FOptions.Contains(dgRowSelect) && (IsFocusedWithin() || FOptions.Contains(dgAlwaysShowSelection));
        if (Selected) RowState << gdSelected << gdRowSelected;
        if (Selected && IsFocusedWithin()) RowState << gdFocused;
        // The handler is asked as for the last column, so the space takes on the row's colour. The
        // font is a local copy, so the column's own font is untouched by changes to it.
        if (LastColumn && OnGetCellParams) {
          TFont F;
          F.Assign(LastColumn->Font());
          OnGetCellParams(this, LastColumn, &F, RowColor, RowState);
        }
      }
      if (R.IsEmpty()) return;
      if (Selected && UseThemedSelection(RowState)) {
        C->Brush()->SetColor(RowColor);
        C->FillRect(R);
        // Drawn from a little left of the space, so the element's rounded edge joins the last cell.
        TRect Sel = R;
        // The wider rectangle reaches 10 pixels into the last cell; the clip region set next to R
        // keeps that part from being painted over the cell. The old region must be restored
        // afterwards, or later cells would be clipped too.
        Sel.Left -= 10;
        HRGN Saved = SelectClipRectEh(C, R);
        DrawCellThemedSelection(LastCol, ARow, Sel, RowState);
        RestoreClipRegionEh(C, Saved);
        return;
      }
      if (Selected && LastColumn) {
        // The font is there because the call takes one; nothing is written in this space and only
        // RowColor is used afterwards.
        TFont F;
        HighlightDataCellColor(LastColumn->Index(), DataRow, String(), RowState, RowColor, &F);
      }
      C->Brush()->SetColor(RowColor);
      C->FillRect(R);
      return;
    }
  }
  // Reached by what no case above took, such as rows whose empty-space style asks for no
  // extension. With a background picture showing, nothing is filled.
  if (!BackgroundDataShowing()) TCustomDBAxisGridEh::FillEmptyArea(ACol, ARow, ARect);
}

// ---- drawing hooks of the engine and the axis grid ---------------------------------------------------------------
void TCustomDBGridEh::DataSetEditingChanged() {
  // The indicator image and the required-field marks follow the editing state.
  TCustomDBAxisGridEh::DataSetEditingChanged();
  // Column 0 is the indicator only when the offset is above zero; otherwise it is an ordinary
  // column and needs no redraw of its own.
  if (FIndicatorOffset > 0) InvalidateCol(0);
  InvalidateRow(Row());
}

void TCustomDBGridEh::FillFixedDataCellBackground(const TRect& ARect, bool Highlight, TAxisColCellParamsEh* Params,
                                                  bool Fixed) {
  TDBGridEhFixedCellStateEh St;
  St.FillStyle = Params && Params->FDrawCellByThemes ? cfstThemedEh : GetFixedCellFillStyle();
  // The colour is taken from the canvas brush, so a caller must set the brush before calling this.
  St.FillColor = Canvas()->Brush()->Color();
  St.Draw3DBorder = Fixed;
  St.Pressed = Highlight;
  St.ThemedElementEmpty = ActualStyle()->ThemeTitleFillElement() == gtfeSplitButtonEh;
  TRect Inside;
  ActualStyle()->DrawFixedCellBackground(this, Canvas(), ARect, true, Inside, TGridDrawState{gdFixed}, St, nullptr);
}

void TCustomDBGridEh::UpdateCellTextBoundsAtPos(Integer ACol, Integer ARow) {
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  // Titles, footers, the indicator and columns outside Columns() have no record text to measure,
  // so they return before any record is entered.
  if (Area.HorzType != hctDataEh || Area.VertType != vctDataEh || AreaCol < 0 || AreaCol >= Columns()->Count())
    return;
  if (!DataLink()->Active() || AreaRow < 0 || AreaRow >= InstantReadRecordCount()) return;
  // The text depends on the record, so the row's record is made current for the measuring and
  // given back by the guard on every way out.
  InstantReadRecordEnter(AreaRow);
  auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
  UpdateCellTextBoundsForCell(ACol, ARow, Columns()->Items(AreaCol));
}

void TCustomDBGridEh::UpdateCellTextBoundsForCell(Integer ACol, Integer ARow, TAxisBarEh* AxisBar) {
  TCustomDBAxisGridEh::UpdateCellTextBoundsForCell(ACol, ARow, AxisBar);
}

// Theme element details of a selected cell: 22 or 24 for the list-view look, 3 for the grid look.
void TCustomDBGridEh::GetThemedSelectionDetails(Integer SelectionStyle, const TGridDrawState& State,
                                                Integer& Details) {
  // Details is left as it came in when no case applies, so the caller has to give it a starting
  // value. In style 3, a selected cell gets 22 with the focus in the grid and 24 without it; a
  // hot-tracked, unselected cell also gets 24.
  const bool Sel = State.Contains(gdSelected) || State.Contains(gdFocused);
  if (SelectionStyle == 3) {
    if (Sel && IsFocusedWithin())
      Details = 22;
    else if (Sel || State.Contains(gdHotTrack))
      Details = 24;
  } else if (SelectionStyle == 2) {
    Details = 3;
  }
}

void TCustomDBGridEh::DrawThemedSelection(TCanvas* ACanvas, const TRect& ARect, const TGridDrawState& State) {
  (void)ACanvas;
  // The cell position passed on is the grid's current one, so this suits the current cell and not
  // an arbitrary one.
  DrawCellThemedSelection(Col(), Row(), ARect, State);
}

void TCustomDBGridEh::DrawMatchCountBadge(TCanvas* ACanvas, const TRect& ARect, Integer Count) {
  TFont Saved;
  Saved.Assign(ACanvas->Font());
  ACanvas->Font()->Assign(Font());
  // Half the grid's font size, rounded down but at least 1: size 9 gives 4.
  ACanvas->Font()->SetSize(std::max(1, Font()->Size() / 2));
  const String Text = IntToStr(Count);
  const TSize S = ACanvas->TextExtent(Text);
  // The box hangs in the top right corner, 4 pixels larger than the text each way. Text of 12 by
  // 10 with the right edge at 200 and the top at 5 gives a box from 184 to 200 and from 5 to 19.
  TRect Box(ARect.Right - S.cx - 4, ARect.Top, ARect.Right, ARect.Top + S.cy + 4);
  WriteTextEh(ACanvas, Box, true, 0, 2, Text, taCenter, 0, false, false, 0, 0, false, true);
  ACanvas->Font()->Assign(&Saved);
}

// ---- loading status --------------------------------------------------------------------------------------------------
namespace {
// One frame of a fade: From with alpha 255 - c and To with alpha c over a window-coloured work picture.
void BlendFrame(TBitmap* Target, TBitmap* From, TBitmap* To, Integer C) {
  TCanvas* T = Target->Canvas();
  T->Brush()->SetColor(clWindow);
  // The previous frame must be wiped first, as both pictures are laid on partly transparent and
  // old pixels would show through.
  T->FillRect(TRect(0, 0, Target->Width(), Target->Height()));
  T->Draw(0, 0, From, Byte(255 - C));
  T->Draw(0, 0, To, Byte(C));
}
}  // namespace

// Shows the fade by putting each frame into FLoadingModeBitmap and repainting, so that bitmap must
// exist and FShowingLoadingMode must be set. The last frame stops short of To; callers put up the
// final picture themselves.
void TCustomDBGridEh::RunLoadingFade(TBitmap* From, TBitmap* To, Integer Duration) {
  auto Work = std::make_unique<TBitmap>();
  Work->SetSize(From->Width(), From->Height());
  const Int64 Start = GetTickCountEh();
  Integer Frames = 0;
  // D is the time reached within Duration; a duration of 1 or less shows no frame at all.
  for (Integer D = 1; D < Duration;) {
    // Time becomes alpha: 50 of 200 gives 63.75, rounded to 64.
    const Integer C = Integer(std::lround(double(D) * 255 / Duration));
    BlendFrame(Work.get(), From, To, C);
    FLoadingModeBitmap->Assign(Work.get());
    Repaint();
    ++Frames;
    const Int64 Elapsed = GetTickCountEh() - Start;
    // The step is the average time per frame so far, so a slow machine draws fewer frames in about
    // the same time: 3 frames in 60 ticks advance D by 20. The minimum of 1 keeps the loop moving
    // when the clock has not ticked.
    D += std::max<Integer>(1, Integer(Elapsed / Frames));
    if (Frames > 10000) break;
  }
}

void TCustomDBGridEh::StartLoadingStatus(const String& LoadingCaption, Integer RenderDuration, bool ShowCaption) {
  FLoadingModeText = LoadingCaption.isEmpty() ? GridLibLanguageConsts()->GridLoadingModeTextEh() : LoadingCaption;
  FLoadingShowText = ShowCaption;
  const Integer W = std::max(1, ClientWidth()), H = std::max(1, ClientHeight());
  if (!FLoadingModeBitmap) FLoadingModeBitmap = std::make_unique<TBitmap>();
  // Calls are counted so that loading phases can nest; each start needs its own
  // FinishLoadingStatus.
  ++FLoadingModeCallCount;
  if (RenderDuration == -1) RenderDuration = ActualStyle()->StartLoadingStatusRenderDuration();
  // The current picture of the grid, dimmed over grey, is the loading picture.
  auto Current = std::make_unique<TBitmap>();
  Current->SetSize(W, H);
  // Must come before the flag is set on a first start, since from then on Paint delivers the
  // loading bitmap and not the cells.
  PaintTo(Current->Canvas(), 0, 0);
  auto Loading = std::make_unique<TBitmap>();
  Loading->SetSize(W, H);
  TCanvas* LC = Loading->Canvas();
  LC->Brush()->SetColor(TColor(0x808080));
  LC->FillRect(TRect(0, 0, W, H));
  // Alpha 102 of 255 leaves 40 percent of the grid's picture over 60 percent grey.
  LC->Draw(0, 0, Current.get(), Byte(102));
  if (ShowCaption) {
    LC->Font()->Assign(Font());
    TSize S = LC->TextExtent(FLoadingModeText);
    S.cy += 2;
    TRect R(0, 0, S.cx, S.cy);
    CenterRectEh(TRect(0, 0, W, H), R, true, R, true);
    TRect Box = R;
    // Text of 100 by 16 is heightened to 18, giving a box of 110 by 28; the frame drawn one pixel
    // further out measures 112 by 30.
    Box.Inflate(5, 5);
    LC->Brush()->SetColor(Color());
    LC->FillRect(Box);
    WriteTextEh(LC, Box, false, 6, 0, FLoadingModeText, taCenter, 1, false, false, 0, 0, UseRightToLeftReading(),
                true);
    Box.Inflate(1, 1);
    LC->Brush()->SetColor(MixColorsEh(Font()->Color(), Color(), 128));
    LC->FrameRect(Box);
  }
  // The bitmap gets the unchanged picture before the flag goes up, so a repaint in between shows
  // the grid as it was.
  FLoadingModeBitmap->Assign(Current.get());
  FShowingLoadingMode = true;
  RunLoadingFade(Current.get(), Loading.get(), RenderDuration);
  // Puts up the complete loading picture, which the fade only approaches and a very short duration
  // skips altogether.
  FLoadingModeBitmap->Assign(Loading.get());
  Repaint();
}

void TCustomDBGridEh::FinishLoadingStatus(Integer RenderDuration) {
  if (FLoadingModeCallCount <= 0) throw Exception("FinishLoadingStatus occurred before StartLoadingStatus");
  --FLoadingModeCallCount;
  // Only the finish that matches the first start ends the status: after two starts, the first
  // finish lowers the count to 1 and returns with the loading picture still up.
  if (FLoadingModeCallCount > 0) return;
  if (RenderDuration == -1) RenderDuration = ActualStyle()->FinishLoadingStatusRenderDuration();
  const Integer W = std::max(1, ClientWidth()), H = std::max(1, ClientHeight());
  auto Real = std::make_unique<TBitmap>();
  Real->SetSize(W, H);
  // The flag is off just for this PaintTo, so that the real cells get painted into the bitmap. It
  // goes on again because the fade is shown through the loading branch of Paint.
  FShowingLoadingMode = false;
  PaintTo(Real->Canvas(), 0, 0);
  FShowingLoadingMode = true;
  auto Loading = std::make_unique<TBitmap>();
  // A copy is needed because RunLoadingFade overwrites FLoadingModeBitmap with every frame while
  // still blending from this picture.
  Loading->Assign(FLoadingModeBitmap.get());
  RunLoadingFade(Loading.get(), Real.get(), RenderDuration);
  // With the flag off and the bitmap released, the repaint draws live cells again; the scroll bars
  // are brought up to date after it.
  FShowingLoadingMode = false;
  FLoadingModeBitmap.reset();
  Repaint();
  UpdateScrollBars();
}

// ---- delete confirmation ----------------------------------------------------------------------------------------------
bool TCustomDBGridEh::ConfirmDeleteRecords() {
  // True means the deletion may go ahead, so without the option no question is asked.
  if (!FOptions.Contains(dgConfirmDelete)) return true;
  // The count goes into the text, as the clipboard's deletion words it.
  const String Msg = FBookmarks && FBookmarks->Count() >= 2
                         ? Format(GridLibLanguageConsts()->DeleteMultipleRecordsQuestionEh(), {FBookmarks->Count()})
                         : SDeleteRecordQuestion;
  return MessageDlg(Msg, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel;
}
