// The data grid's data cells: parameters gathered for the application's events, the default drawing with
// its fills, selection colours, hidden repeated values, the required-field mark and the incremental-search
// mark, the focus frame, and the footer cells of the data columns.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"

namespace {
// These are the bar types whose cells show text. DrawColumnDataCellMainContent uses the test to
// leave search and highlight marks off key images, check boxes and pictures.
bool IsTextType(TAxisBarEhType T) {
  return T == ctCommon || T == ctPickList || T == ctLookupField || T == ctKeyPickList || T == ctDataList;
}

// The data row whose record is being drawn: the table's view row being read, or the link's active buffer row.
Integer DrawnDataRow(TCustomDBGridEh* Grid) {
  // With grouping rows active the table's view row is bypassed and the link's active record is
  // used instead.
  if (IMemTableEh* MT = Grid->GroupingRowsActive() ? nullptr : Grid->ViewScrollMemTable())
    return MT->InstantReadViewRow();
  return Grid->DataLink()->ActiveRecord();
}
}  // namespace

TColor TCustomDBGridEh::GetColumnColor(TColumnEh* Column) { return ActualStyle()->GetColumnColor(Column); }

TColor TCustomDBGridEh::GetColumnFontColor(TColumnEh* Column, const TGridDrawState& State) {
  return ActualStyle()->GetColumnFontColor(Column, State);
}

// The order of the tests decides: a flat grid with dghFixed3D gets the gradient, a non-flat grid
// under themes gets the themed fill. A flat grid without dghFixed3D stays solid even when themes
// are enabled.
TGridCellFillStyleEh TCustomDBGridEh::GetFixedCellFillStyle() {
  if (Flat() && FOptionsEh.Contains(dghFixed3D)) return cfstGradientEh;
  if (!Flat() && ThemesEnabledEh()) return cfstThemedEh;
  return cfstSolidEh;
}

// Each option covers its own area, and one match is enough. Fixed cells need gdFixed in State plus
// an indicator, title or subtitle area; footer and data cells are told apart by the vertical area
// type.
bool TCustomDBGridEh::IsCell3D(Integer ACol, Integer ARow, const TGridDrawState& State) {
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh A = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  const bool FooterRow = A.VertType == vctFooterEh;
  if (State.Contains(gdFixed) && FOptionsEh.Contains(dghFixed3D) &&
      (A.HorzType == hctIndicatorEh || A.VertType == vctTitleEh || A.VertType == vctSubTitleEh))
    return true;
  if (FOptionsEh.Contains(dghFooter3D) && FFooterRowCount > 0 && FooterRow) return true;
  if (FOptionsEh.Contains(dghData3D) && !State.Contains(gdFixed) && !FooterRow) return true;
  // AreaCol counts from the first data column, so with FFrozenCols = 2 the columns 0 and 1
  // qualify, in both data and footer rows.
  if (FOptionsEh.Contains(dghFrozen3D) && A.HorzType == hctDataEh && AreaCol < FFrozenCols &&
      (A.VertType == vctDataEh || FooterRow))
    return true;
  return false;
}

bool TCustomDBGridEh::IsDrawCellByThemes(Integer ACol, Integer ARow, const TGridDrawState& State) {
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh A = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  return IsDrawCellByThemes(ACol, ARow, IsCell3D(ACol, ARow, State), A, State);
}

// The title is tested before the indicator, so a cell that is both follows the title's fill style.
// An ordinary data cell matches none of the three areas and gets false, whatever the theme state.
bool TCustomDBGridEh::IsDrawCellByThemes(Integer ACol, Integer ARow, bool Is3D, const TCellAreaTypeEh& A,
                                         const TGridDrawState& State) {
  (void)ACol, (void)ARow, (void)Is3D, (void)State;
  if (!(ThemesEnabledEh() || TStyleManager::IsCustomStyleActive())) return false;
  if (A.VertType == vctTitleEh) return FTitleParams->GetActualFillStyle() == cfstThemedEh;
  if (A.HorzType == hctIndicatorEh) return FIndicatorParams->GetActualFillStyle() == cfstThemedEh;
  if (A.VertType == vctFooterEh) return FFooterParams->GetActualFillStyle() == cfstThemedEh;
  return false;
}

bool TCustomDBGridEh::UseThemedSelectionForCell(Integer ACol, Integer ARow, const TGridDrawState& State) {
  (void)ACol, (void)ARow;
  return UseThemedSelectionForCell(State);
}

// ---- highlight ---------------------------------------------------------------------------------------------------
bool TCustomDBGridEh::HighlightDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                                             const TGridDrawState& State) {
  return HighlightDataCellColor(DataCol, DataRow, String(), State, AColor, AFont);
}

// Returns whether the cell is to be drawn highlighted, and then AColor and AFont hold the colours
// to use. An assigned style takes the whole decision; the rules after it serve a grid without one.
// AState is a copy, so the gdSelected added here does not reach the caller.
bool TCustomDBGridEh::HighlightDataCellColor(Integer DataCol, Integer DataRow, const String& Value,
                                             TGridDrawState AState, TColor& AColor, TFont* AFont) {
  bool Selected = false;
  if (DataLink()->Active() && SelectionType() != gstNon && DataLink()->DataSet())
    Selected = DataCellSelected(DataCol, DataLink()->DataSet()->GetBookmark());
  if (TDBGridEhStyle* S = ActualStyle())
    return S->HighlightDataCellColor(this, DataCol + FIndicatorOffset, DataRow + TopDataOffset(), DataCol, DataRow,
                                     Value, AState, Selected, AFont, AColor);
  if (Selected) return false;
  const Integer ARow = DataRow + TopDataOffset(), ACol = DataCol + FIndicatorOffset;
  bool HiFocus = Focused() && FOptionsEh.Contains(dghHighlightFocus);
  // With row highlighting, the other cells of the current row are treated as selected and focused,
  // so the row is coloured even when the grid lacks dghHighlightFocus.
  if (FOptionsEh.Contains(dghRowHighlight) && ARow == Row() && ACol != Col() && SelectionType() == gstNon) {
    HiFocus = true;
    AState << gdSelected;
  }
  // Three conditions must hold together: the cell is selected or in the selected row, the
  // selection may show now, and no update lock is held. Row selection is exempt from the lock, so
  // the row keeps its colour during a locked update.
  const bool Hi = (AState.Contains(gdSelected) || (ARow == Row() && FOptions.Contains(dgRowSelect))) &&
                  (FOptions.Contains(dgAlwaysShowSelection) || HiFocus) &&
                  (FUpdateLock == 0 || FOptions.Contains(dgRowSelect));
  if (!Hi) return false;
  // Focus inside the grid gives the system highlight colours. Without it, the current cell or
  // selected row turns to the shadow colour, and the remaining highlighted cells get the button
  // face with their font colour unchanged.
  if (IsFocusedWithin()) {
    AColor = clHighlight;
    AFont->SetColor(clHighlightText);
  } else if (ARow == Row() && (ACol == Col() || FOptions.Contains(dgRowSelect))) {
    AColor = clBtnShadow;
    AFont->SetColor(clHighlightText);
  } else {
    AColor = clBtnFace;
  }
  return true;
}

// Returns true when AColor was replaced. As with data cells, an assigned style decides first; the
// fallback leaves unselected cells alone and gives indicator and title cells a fixed mix with
// white text, whether or not the grid has the focus.
bool TCustomDBGridEh::HighlightFixedCellColor(Integer ACol, Integer ARow, TFont* AFont, TColor& AColor,
                                              bool Selected, const TGridDrawState& State,
                                              const TCellAreaTypeEh& Area) {
  if (TDBGridEhStyle* S = ActualStyle())
    return S->HighlightFixedCellColor(this, ACol, ARow, AFont, AColor, Selected, State, Area);
  if (!Selected) return false;
  if (Area.HorzType == hctIndicatorEh || Area.VertType == vctTitleEh || Area.VertType == vctSubTitleEh) {
    AColor = MixColorsEh(TColor(0x404040), clHighlight, 63);
    AFont->SetColor(clWhite);
  } else if (IsFocusedWithin()) {
    AColor = clHighlight;
    AFont->SetColor(clHighlightText);
  } else {
    AColor = clBtnFace;
  }
  return true;
}

// Asks for the colour alone: the font is a throwaway, the coordinates are -1 because no real cell
// is meant, and the area is given as an indicator title. AColor comes back unchanged if the
// highlight rules do not replace it.
TColor TCustomDBGridEh::HighlightFixedCellColor(TColor AColor, const TGridDrawState& State) {
  TFont F;
  HighlightFixedCellColor(-1, -1, &F, AColor, true, State, TCellAreaTypeEh{hctIndicatorEh, vctTitleEh});
  return AColor;
}

// ---- data area --------------------------------------------------------------------------------------------------------
void TCustomDBGridEh::DrawDataAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  // A cell that maps to no column is left unpainted.
  if (AreaCol < 0 || AreaCol >= Columns()->Count()) return;
  TColumnEh* Column = Columns()->Items(AreaCol);
  TCanvas* C = Canvas();
  C->Font()->Assign(Column->Font());
  // Unless selection is drawn by themes, the font colour is asked for as if the cell were not
  // selected. HighlightDataCellColor puts the selected text colour on the same canvas font later.
  const TGridDrawState DrawState = UseThemedSelectionForCell(ACol, ARow, State) ? State : State - TGridDrawState{gdSelected};
  C->Font()->SetColor(GetColumnFontColor(Column, DrawState));
  C->Brush()->SetColor(GetColumnColor(Column));
  TAxisGridDataLinkEh* L = DataLink();
  TDataSet* DS = L->Active() ? L->DataSet() : nullptr;
  // Rows without a record get the column colour, or nothing when a background picture must stay
  // visible. An empty dataset is let through, so its row is still drawn in full with the
  // application's events.
  if (!DS || !DS->Active() || AreaRow < 0 || (AreaRow >= InstantReadRecordCount() && !DS->IsEmpty())) {
    if (!BackgroundDataShowing()) C->FillRect(ARect);
    return;
  }
  // From here the dataset reads as the row being drawn, so field values, display text and the
  // events all see that record. The guard restores the position on every way out, including an
  // exception from an event handler.
  InstantReadRecordEnter(AreaRow);
  auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
  TColCellParamsEh* Params = GetColCellParamsEh();
  String Text = Column->DisplayText();
  // During incremental search the current numeric cell shows the field's edit text instead of its
  // formatted display text, so the typed characters can be matched against what is shown.
  if (Column->Field() && dynamic_cast<TNumericField*>(Column->Field()) && FInplaceSearching && ACol == Col())
    Text = Column->Field()->Text();
  Params->FThe3DRect = IsCell3D(ACol, ARow, State);
  Params->FDrawCellByThemes = IsDrawCellByThemes(ACol, ARow, Params->FThe3DRect, Area, State);
  // The 3D frame takes one pixel from the horizontal offset. The vertical offset starts at no more
  // than 2 and loses one for each of flat, 3D and tight row height, stopping at 0. A style offset
  // of 3 in a 3D cell gives X = 2 and Y = 2; if all three conditions hold, Y goes 2, 1, 0.
  Params->FXFrameOffs = ActualStyle()->GetDataCellHorzOffset(this, Column) - (Params->FThe3DRect ? 1 : 0);
  Params->FYFrameOffs = std::min(Params->FXFrameOffs, 2);
  for (bool Cond : {Flat(), Params->FThe3DRect, FStdDefaultTextHeight >= FStdDefaultRowHeight - 1})
    if (Cond && Params->FYFrameOffs > 0) --Params->FYFrameOffs;
  TRect R = ARect;
  if (ComponentState().Contains(csDesigning) && !FDefaultDrawing && !BackgroundDataShowing()) C->FillRect(R);
  // Row striping applies when the column has the grid's own colour, so a column with its own
  // colour keeps it. The dataset must be sequenced because the stripe comes from RecNo: record 1
  // is odd, record 2 even.
  if (Column->Color() == Color() && OddRowColor() != EvenRowColor() && DS->IsSequenced()) {
    const Integer RecNo = DS->RecNo();
    C->Brush()->SetColor((RecNo % 2) != 0 ? OddRowColor() : EvenRowColor());
  } else {
    C->Brush()->SetColor(GetColumnColor(Column));
  }
  Params->FReadOnly = !Column->CanModify(false);
  Params->FState = State;
  // The parameters point at the canvas font itself, so a handler that changes Params->FFont
  // changes the font the cell is drawn with.
  Params->FFont = C->Font();
  Params->FAlignment = Column->Alignment();
  Params->FBackground = C->Brush()->Color();
  Params->FSuppressActiveCellColor = false;
  Params->FText = Text;
  Params->FImageIndex = Column->GetImageIndex();
  Params->FCheckboxState = Column->CheckboxState();
  Params->FBlankCell = false;
  Params->FCol = ACol;
  // FCellRect keeps the whole cell, while R is narrowed below for indents, tree and detail sign.
  // The place box is laid out over FCellRect and later cut to the narrowed area.
  Params->FCellRect = R;
  Params->FRow = ARow;
  Params->FTextEditing = Column->TextEditing();
  Params->FAxisBarIndex = AreaCol;
  bool HaveDetailPanel = FRowDetailPanel && FRowDetailPanel->Active();
  // The grid's event runs before the column's, so the column can override what the grid's handler
  // set. Both run after the defaults are filled in and before anything reads the font or
  // background for drawing.
  if (OnGetCellParams) OnGetCellParams(this, Column, C->Font(), Params->FBackground, State);
  Column->GetColCellParams(false, Params);
  if (OnCheckRowHaveDetailPanel) OnCheckRowHaveDetailPanel(this, HaveDetailPanel);
  // In the first visible column the indent, the tree elements and the detail sign are taken from
  // the left in that order, each moving R.Left. A cell from 100 to 300 with a 36-pixel indent
  // leaves 136 to 300 for the next one.
  if (FExtraFirstColumnWidth > 0 && VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Column &&
      GroupingRowsActive()) {
    // The level indents of a grouped record row.
    const Integer W = std::min<Integer>(FExtraFirstColumnWidth, std::max(0, R.Right - R.Left));
    DrawGroupRowIndent(ACol, ARow, TRect(R.Left, R.Top, R.Left + W, R.Bottom), State);
    R.Left += W;
  }
  if (VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Column) {
    if (const Integer TreeW = std::min(GetCellTreeElmentsAreaWidth(), std::max(0, R.Right - R.Left)); TreeW > 0) {
      DrawTreeElements(AreaCol, AreaRow, TRect(R.Left, R.Top, R.Left + TreeW, R.Bottom), State);
      R.Left += TreeW;
    }
  }
  if (FRowDetailPanel && FRowDetailPanel->Active() && VisibleColumns()->Count() > 0 &&
      VisibleColumns()->Items(0) == Column) {
    if (HaveDetailPanel) {
      R.Left += DrawRowDetailPanelArea(R, AreaRow);
    } else {
      // A row without a detail panel still gives up 18 pixels at the left, filled with the current
      // brush so nothing old shows there.
      C->FillRect(TRect(R.Left, R.Top, R.Left + 18, R.Bottom));
      R.Left += 18;
    }
  }
  const TGridCoord Cell{ACol, ARow}, AreaCell{AreaCol, AreaRow};
  bool Processed = false;
  // The grid's handler is asked first, then the column's, and the default drawing runs when
  // neither sets Processed. A handler that sets it also takes over the background, the duplicates
  // and the cell events raised from the default drawing.
  if (OnAdvDrawDataCell) OnAdvDrawDataCell(this, Cell, AreaCell, Column, R, Params, Processed);
  if (!Processed && Column->OnAdvDrawDataCell) Column->OnAdvDrawDataCell(this, Cell, AreaCell, Column, R, Params, Processed);
  if (!Processed) DefaultDrawColumnDataCell(Cell, AreaCell, Column, R, Params);
  // The focus frame.
  const bool IsCurrent = FOptions.Contains(dgRowSelect) ? ARow == Row() : Params->FState.Contains(gdFocused);
  if (FDefaultDrawing && IsCurrent && Focused() && !ComponentState().Contains(csDesigning) && FUpdateLock == 0 &&
      ActualStyle()->IsDrawFocusRect()) {
    C->Brush()->SetStyle(bsSolid);
    if (!FOptions.Contains(dgRowSelect)) {
      TRect F = R;
      // The frame moves one pixel inwards so it lies inside the themed selection's edge.
      if (UseThemedSelectionForCell(ACol, ARow, Params->FState)) F.Inflate(-1, -1);
      DrawFocusRectClipped(C, F, nullptr);
    } else {
      // The frame is made wider than the cell on its inner sides and clipped back, so its vertical
      // edges show only at the first and last columns. A middle cell from 100 to 200 draws a frame
      // from 98 to 202 clipped to 100..201, where the extra pixel carries it across the column
      // line.
      TRect Clip = R;
      if (FOptions.Contains(dgColLines) && AreaCol != Columns()->Count() - 1) Clip.Right += 1;
      TRect F = R;
      if (AreaCol != 0) F.Left -= 2;
      if (AreaCol != Columns()->Count() - 1) F.Right += 2;
      DrawFocusRectClipped(C, F, &Clip);
    }
  }
}

// A null ClipRect draws without extra clipping. When a clip is given, the previous region is put
// back so later cells are not cut by it.
void TCustomDBGridEh::DrawFocusRectClipped(TCanvas* ACanvas, const TRect& ARect, const TRect* ClipRect) {
  HRGN Saved = nullptr;
  if (ClipRect) Saved = SelectClipRectEh(ACanvas, *ClipRect);
  ACanvas->DrawFocusRect(ARect);
  if (ClipRect) RestoreClipRegionEh(ACanvas, Saved);
}

void TCustomDBGridEh::DefaultDrawColumnDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnEh* Column,
                                                const TRect& AreaRect, TColCellParamsEh* Params) {
  TCanvas* C = Canvas();
  // A blank cell is drawn like a fixed one, so it takes its 3D look from dghFixed3D if the data
  // options did not give it one.
  if (Params->FBlankCell && !Params->FThe3DRect) Params->FThe3DRect = FOptionsEh.Contains(dghFixed3D);
  TRect FillRect = AreaRect;
  if (Params->FThe3DRect) {
    // The fill keeps clear of the edges where the 3D frame goes: flat frames need room at the left
    // and top, the others on all four sides.
    if (Params->FDrawCellByThemes)
      ActualStyle()->GetThemeTitleFillRect(FillRect, true, true);
    else if (Flat())
      FillRect.Left += 1, FillRect.Top += 1;
    else
      FillRect.Inflate(-1, -1);
  }
  const TRect SavedFill = FillRect;
  if (!Params->FSuppressActiveCellColor && Params->FBlankCell) Params->FBackground = FixedColor();
  // This must come before the brush is set, because it may replace FBackground and the canvas font
  // colour. FSuppressActiveCellColor, which a handler can set, turns the highlight off.
  Params->FHighlight = Params->FSuppressActiveCellColor
                           ? false
                           : HighlightDataCellColor(AreaCell.X, AreaCell.Y, Params->FText, Params->FState,
                                                    Params->FBackground, C->Font());
  // The state is changed in Params, so the background, the cell events and the focus frame in
  // DrawDataAreaCell all see the highlighted cell as selected.
  if (Params->FHighlight) Params->FState << gdSelected;
  C->Brush()->SetColor(Params->FBackground);
  // Looking ahead to the next row has to happen before FText is cleared, since the comparison
  // needs this row's real text. For two rows both showing "A", the upper finds NextRepeats true
  // and the lower clears its own text.
  bool NextRepeats = false;
  if (Column->HideDuplicates() && !Params->FBlankCell) {
    const size_t VisIdx = size_t(std::max(0, Cell.Y - TopRow()));
    if (AreaCell.Y + 1 < InstantReadRecordCount() && VisIdx + 1 < FCheckedDuplicates.size() &&
        !FCheckedDuplicates[VisIdx + 1]) {
      // The check takes its text by reference, so a copy is passed and the text to be drawn stays
      // untouched.
      String T = Params->FText;
      NextRepeats = CheckColumnDuplicateValues(Column, AreaCell.Y, false, T);
    }
    String T = Params->FText;
    if (CheckColumnDuplicateValues(Column, AreaCell.Y, true, T)) {
      Params->FText.clear();
      // The image is dropped with the text, so a repeated value leaves the whole cell empty.
      Params->FImageIndex = -1;
      if (VisIdx < FCheckedDuplicates.size() && !FCheckedDuplicates[VisIdx] &&
          FillRect.Top > VertAxis()->FixedBoundary())
        FCheckedDuplicates[VisIdx] = 1;
    }
  }
  DrawColumnDataCellBackground(Cell, AreaCell, Column, FillRect, Params);
  // With default drawing off, the background is still painted and the events are still raised, but
  // the content is left to the application.
  if (!Params->FBlankCell && FDefaultDrawing && FillRect.Left < FillRect.Right) {
    // In row-panel mode all columns share one grid cell, whose place box is laid out for the whole record; each
    // column lays out its own rectangle instead.
    TInCellPlaceBoxEh OwnBox;
    TInCellPlaceBoxEh* Box = nullptr;
    if (RowPanelActive()) {
      // The box is laid out from 0,0 with the cell's size, like a box kept for a whole grid cell,
      // so both kinds are moved to the screen position in the same way below.
      FillCellPlaceBox(Cell.X, Cell.Y, &OwnBox, Column,
                       TRect(0, 0, Params->FCellRect.Width(), Params->FCellRect.Height()));
      Box = &OwnBox;
    } else {
      Box = GetCellPlaceBox(Cell.X, Cell.Y);
    }
    // Without child boxes the content gets the whole fill area.
    if (!Box || Box->ChildCount() == 0) {
      DrawColumnDataCellMainContent(Cell, AreaCell, Column, FillRect, Params);
    } else {
      for (Integer I = 0; I < Box->ChildCount(); ++I) {
        TInCellPlaceBoxEh* Child = Box->ChildItems(I);
        // A child whose control can draw itself in a cell does so; any other child marks the place
        // of the column's own content.
        if (auto* Ctl = dynamic_cast<IInCellControlEh*>(Child->Control())) {
          Ctl->DrawInCell(C, Cell, Child, Params, AreaRect, Column, AreaCell);
        } else {
          // The box is laid out over the whole cell; the tree and detail-sign areas at its left stay theirs.
          TRect CR = Child->CtrlClientRect();
          // Child coordinates start at the cell's corner, so they are moved by FCellRect. A child
          // at 0 in a cell at 100 lands at 100, and a 36-pixel tree area then pushes its left edge
          // to 136.
          CR.Offset(Params->FCellRect.Left, Params->FCellRect.Top);
          CR.Left = std::max(CR.Left, AreaRect.Left);
          DrawColumnDataCellMainContent(Cell, AreaCell, Column, CR, Params);
        }
      }
    }
  }
  if (!Params->FBlankCell) {
    // The required-field mark.
    TField* F = Column->Field();
    TDataSet* DS = DataLink()->DataSet();
    // The mark is limited to the current record while it is edited or inserted, and disappears
    // once the field has a value. The column's handler runs afterwards and can turn the result
    // either way.
    bool Draw = Column->HighlightRequired() && IsCurrentDataRow(AreaCell.Y) && DS &&
                (DS->State() == dsEdit || DS->State() == dsInsert) && F && F->Required() && F->IsNull();
    if (Column->OnCheckDrawRequiredState) Column->OnCheckDrawRequiredState(this, Params->FText, Draw);
    if (Draw) {
      // Pen colour and style are put back because the canvas is shared by the drawing that
      // follows, including the application's cell events.
      const TColor OldColor = C->Pen()->Color();
      const TPenStyle OldStyle = C->Pen()->Style();
      C->Pen()->SetColor(clRed);
      C->Pen()->SetStyle(psDot);
      C->MoveTo(FillRect.Left + 2, FillRect.Bottom - 1);
      C->LineTo(FillRect.Right - 3, FillRect.Bottom - 1);
      C->Pen()->SetColor(OldColor);
      C->Pen()->SetStyle(OldStyle);
    }
  }
  // OnDrawDataCell is raised only while the columns are in their default state, whereas
  // OnDrawColumnCell follows for every column. Both come after the content, so a handler paints
  // over it.
  if (Columns()->State() == csDefault) DrawDataCell(FillRect, Column->Field(), Params->FState);
  DrawColumnCell(FillRect, AreaCell.X, Column, Params->FState);
  // The search text is painted over the matching start of the focused cell's text. With row
  // selection the whole row is current, so the first visible column stands in for the current
  // cell.
  if (!Params->FBlankCell && FInplaceSearching && Params->FState.Contains(gdFocused) && Cell.Y == Row() &&
      (FOptions.Contains(dgRowSelect) ? VisibleColumns()->Count() > 0 && VisibleColumns()->Items(0) == Column
                                      : Cell.X == Col()) &&
      (Focused() || FOptions.Contains(dgAlwaysShowSelection)) && !ComponentState().Contains(csDesigning) &&
      FUpdateLock == 0) {
    TRect SR = FillRect;
    SR.Left += Params->FXFrameOffs;
    SR.Top += Params->FYFrameOffs;
    SR.Right -= Params->FXFrameOffs;
    C->Brush()->SetColor(DBGridEhInplaceSearchColor);
    C->Font()->SetColor(DBGridEhInplaceSearchTextColor);
    UINT Flags = DT_SINGLELINE | DT_NOPREFIX;
    // The typed part must land exactly on the same characters of the full text. For "12345" with
    // "12" typed, the width of "345" is taken off the right edge and "12" is right-aligned against
    // what remains.
    if (Column->Alignment() == taRightJustify) {
      Flags |= DT_RIGHT;
      SR.Right -= C->TextWidth(Params->FText.mid(FInplaceSearchText.size()));
    } else if (Column->Alignment() == taCenter) {
      // Centred text starts after half the free width: in a 100-pixel area with text 40 wide, the
      // typed part begins 30 pixels in and is drawn from the left.
      Flags |= DT_LEFT;
      SR.Left += (SR.Width() - C->TextWidth(Params->FText)) / 2;
    } else {
      Flags |= DT_LEFT;
    }
    if (Column->WordWrap()) Flags = (Flags & ~DT_SINGLELINE) | DT_WORDBREAK;
    DrawText(C->Handle(), FInplaceSearchText, -1, &SR, Flags);
  }
  // The row line just below the cell is overdrawn in the cell's background colour, so equal values
  // in consecutive rows look like one merged cell.
  if (NextRepeats && FOptions.Contains(dgRowLines)) {
    C->Pen()->SetColor(Params->FBackground);
    C->MoveTo(AreaRect.Left, AreaRect.Bottom);
    C->LineTo(AreaRect.Right, AreaRect.Bottom);
  }
  FillRect = SavedFill;
  // A blank cell gets its fixed-style background last, covering whatever was painted inside the
  // fill area before.
  if (Params->FBlankCell) {
    DrawFixedCellBackground(C, Params->FDrawCellByThemes ? cfstThemedEh : GetFixedCellFillStyle(), clNone, TRect(),
                            Params->FHighlight, Params->FHighlight, FillRect);
  }
  // The frame is skipped when a theme drew the cell or its selection, as it would cut across the
  // themed edges.
  if (Params->FThe3DRect && !Params->FDrawCellByThemes && !Params->FCellBackgroundDrawnByThemed)
    Draw3DCellFrame(C, AreaRect, Flat(), !(Flat() && ThemesEnabledEh()), true, Params->FHighlight);
}

// Leaves the cell background painted exactly once, whichever helper does it, and records the
// result in Params for the frame and the content drawing that follow.
void TCustomDBGridEh::DrawColumnDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                                   TColumnEh* Column, const TRect& AreaRect,
                                                   TColCellParamsEh* Params) {
  TCanvas* C = Canvas();
  Params->FCellBackgroundDrawnByThemed = false;
  Params->FIsCellFilled = CheckFillDataCell(Cell, AreaCell, Params, AreaRect, Column);
  // When background data shows and the cell has the grid's own colour, it counts as filled without
  // painting, so the background stays visible through it.
  if (BackgroundDataShowing() && C->Brush()->Color() == InternalColor()) Params->FIsCellFilled = true;
  if (Params->FHighlight && FOptions.Contains(dgRowSelect) && UseThemedSelectionForCell(Cell.X, Cell.Y, Params->FState)) {
    // The selection covers the full cell, so the margin taken off for the 3D frame is added back:
    // left and top in a flat grid, all sides otherwise.
    TRect R = AreaRect;
    if (Params->FThe3DRect) {
      if (Flat())
        R.Left -= 1, R.Top -= 1;
      else
        R.Inflate(1, 1);
    }
    // The plain colour goes down first, beneath the themed selection drawn on the next line.
    if (!Params->FIsCellFilled) C->FillRect(R);
    DrawCellThemedSelection(Cell.X, Cell.Y, R, Params->FState);
    Params->FCellBackgroundDrawnByThemed = true;
  } else if (!Params->FIsCellFilled) {
    C->FillRect(AreaRect);
  }
  Params->FIsCellFilled = true;
}

// Returns true if it painted the area itself; on false the caller fills it with the brush colour.
bool TCustomDBGridEh::CheckFillDataCell(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                        TAxisColCellParamsEh* Params, const TRect& AreaRect, TAxisBarEh* AxisBar) {
  (void)AreaCell, (void)AxisBar;
  TCanvas* C = Canvas();
  const bool Is3D = IsCell3D(Cell.X, Cell.Y, Params->FState);
  const bool Selected = Params->FState.Contains(gdSelected);
  const TGridCoord Hot = HotTrackCell();
  const bool CurRow = Cell.Y == Row();
  // Three cases get the hot or row look: another cell of the current row, the cell under the
  // mouse, and, when both options are on, the whole row under the mouse. The focused cell is
  // filled plainly so it stands out from the gradient of the others.
  if (ThemesEnabledEh() &&
      ((FOptionsEh.Contains(dghRowHighlight) && CurRow && !Params->FState.Contains(gdCurrent)) ||
       (FOptionsEh.Contains(dghHotTrack) && Params->FState.Contains(gdHotTrack)) ||
       (FOptionsEh.Contains(dghHotTrack) && FOptionsEh.Contains(dghRowHighlight) && Hot.Y == Cell.Y))) {
    if (Params->FState.Contains(gdFocused))
      C->FillRect(AreaRect);
    else
      FillGradientEh(C, AreaRect, MixColorsEh(C->Brush()->Color(), clBtnHighlight, 85), C->Brush()->Color());
    return true;
  }
  Integer AC = 0, AR = 0;
  const bool ByThemes =
      IsDrawCellByThemes(Cell.X, Cell.Y, Is3D, TCellAreaTypeEh{hctDataEh, vctDataEh}, Params->FState);
  (void)AC, (void)AR;
  // Selected cells skip the 3D background, which leaves their highlight colour to the caller's
  // fill.
  if (Is3D && !Selected && (ByThemes || (Flat() && ThemesEnabledEh()))) {
    DrawFixedCellBackground(C, ByThemes ? cfstThemedEh : GetFixedCellFillStyle(), clNone, TRect(), Selected, Selected,
                            AreaRect);
    return true;
  }
  return false;
}

// The content itself is the axis grid's (image beside text, themed selection, text, key image, check box,
// picture); the data grid adds the marks of the texts it highlights.
void TCustomDBGridEh::DrawColumnDataCellMainContent(const TGridCoord& Cell, const TGridCoord& AreaCell,
                                                    TColumnEh* Column, const TRect& AreaRect,
                                                    TColCellParamsEh* Params) {
  if (AreaRect.IsEmpty()) return;
  TCustomDBAxisGridEh::DrawDataCellContent(Cell, AreaCell, TRect(0, 0, AreaRect.Width(), AreaRect.Height()), Params,
                                           AreaRect, Column);
  if (!IsTextType(Column->GetBarType())) return;
  TRect R = AreaRect;
  // The marks must lie over the text, not the image: a 16-pixel image moves their left edge by 21.
  if (Column->ImageList() && Column->ShowImageAndText()) R.Left += Column->ImageList()->Width() + 5;
  // Wrapping counts only if the column also allows it at this height, so the marks follow the same
  // line layout as the text.
  const bool Wrap = Column->WordWrap() && Column->CurLineWordWrap(R.Height());
  // The selected cell's matches get their own colour.
  DrawSearchPanelMatches(Column, R, Params, Wrap, Cell.Y == Row() && AreaCell.X == SelectedIndex());
  TObjectListEh* L = HighlightTextParamsList();
  if (!L || L->Count() == 0) return;
  for (Integer I = 0; I < L->Count(); ++I) {
    auto* H = dynamic_cast<TGridHighlightTextParamsEh*>(L->Items(I));
    // An entry marks nothing unless it has a text and names this column in its list.
    if (!H || H->Text.isEmpty() ||
        std::find(H->ColumnsList.begin(), H->ColumnsList.end(), Column) == H->ColumnsList.end())
      continue;
    Integer Hidden = 0;
    DrawHighlightedTextMatchesEh(Canvas(), R, Params->FText, H->Text, H->StartOnly, H->WholeWords, H->CaseInsensitivity, H->Color,
                                 Params->FAlignment, Wrap, Column->Layout() == tlCenter, Params->FXFrameOffs,
                                 Params->FYFrameOffs, Hidden);
  }
}

void TCustomDBGridEh::DrawSearchPanelMatches(TColumnEh* Column, const TRect& ARect, TColCellParamsEh* Params,
                                             bool WordWrap, bool MarkCurrent) {
  TDBGridSearchPanelEh* SP = FSearchPanel;
  if (!SP || !SP->Enabled() || SP->SearchingText().isEmpty() || Params->FText.isEmpty()) return;
  std::vector<String> Strings;
  // A handler supplies the strings and replaces the panel's own rule entirely, even if it returns
  // none. Without one, the search text is marked in every column, or in the selected column when
  // the scope is narrower than the grid.
  if (SP->OnGetHighlightStrings)
    SP->OnGetHighlightStrings(this, Column, Strings);
  else if (SP->SearchScope() == gssEntireGridEh || Column->Index() == SelectedIndex())
    Strings.push_back(SP->SearchingText());
  const TColor MarkColor = MarkCurrent ? SP->GetCurrentCellHitHighlightColor() : SP->GetHitHighlightColor();
  Integer Marks = 0;
  for (const String& S : Strings) {
    std::vector<Integer> Hits;
    // Strings without a hit are skipped before drawing; the hits found here also feed the count
    // for the badge.
    if (S.isEmpty() ||
        !FindAllTextPosEh(Params->FText, S, Hits, SP->CellBeginsWithMode(), SP->WholeWords(), !SP->CaseSensitive()))
      continue;
    Integer Hidden = 0;
    DrawHighlightedTextMatchesEh(Canvas(), ARect, Params->FText, S, SP->CellBeginsWithMode(), SP->WholeWords(),
                                 !SP->CaseSensitive(), MarkColor, Params->FAlignment, WordWrap,
                                 Column->Layout() == tlCenter, Params->FXFrameOffs, Params->FYFrameOffs, Hidden);
    Marks += Integer(Hits.size());
  }
  // The badge shows the total over all strings. It is left out for wrapped text and when nothing
  // matched.
  if (Marks == 0 || WordWrap) return;
  const TColor Back = Canvas()->Brush()->Color();
  Canvas()->Brush()->SetColor(MarkColor);
  DrawMatchCountBadge(Canvas(), ARect, Marks);
  Canvas()->Brush()->SetColor(Back);
}

// A value is hidden when the previous visible data row shows the same text.
bool TCustomDBGridEh::CheckColumnDuplicateValues(TColumnEh* Column, Integer DataRow, bool CheckPrevRow,
                                                 String& Value) {
  // Compares with the row above or below, depending on CheckPrevRow.
  const Integer Neighbour = CheckPrevRow ? DataRow - 1 : DataRow + 1;
  const Integer FirstVisible = TopRow() - TopDataOffset();
  // The first visible row keeps its value even if the row scrolled out above it is equal, so the
  // reader can see what the empty cells below stand for. With FirstVisible = 5, row 5 returns
  // false and row 6 is compared with row 5.
  if (CheckPrevRow && (DataRow <= 0 || DataRow <= FirstVisible)) return false;
  if (!CheckPrevRow && Neighbour >= InstantReadRecordCount()) return false;
  if (Neighbour < 0 || Neighbour >= ShownRecordCount()) return false;
  Variant Own(Value);
  bool Processed = false;
  // This handler call must precede the move to the neighbour, because a handler that reads fields
  // has to see this row's record here and the neighbour's in the second call.
  if (Column->OnGetHideDuplicatesValue) Column->OnGetHideDuplicatesValue(this, Own, Processed);
  InstantReadRecordEnter(Neighbour);
  auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
  // A separate parameter object and a temporary font are used, so the events raised for the
  // neighbour cannot change the colours, font or text of the cell being drawn.
  TColCellParamsEh* P = DBGridEhTextValueCellParams();
  TFont F;
  F.Assign(Column->Font());
  P->FFont = &F;
  P->FText = Column->DisplayText();
  P->FBackground = Column->Color();
  P->FCol = Column->Index() + FIndicatorOffset;
  P->FRow = TopRow() + TopDataOffset() - 1;
  // The neighbour's text goes through the same events as a drawn cell, so rows are compared by
  // what the application makes them show, not by the raw field text.
  if (OnGetCellParams) OnGetCellParams(this, Column, &F, P->FBackground, P->FState);
  Column->GetColCellParams(false, P);
  // F ends with this function while the parameter object lives on, so the pointer must not stay in
  // it.
  P->FFont = nullptr;
  // With a handler the two substituted values are compared as variants, which lets the application
  // group rows by something other than the shown text.
  if (Column->OnGetHideDuplicatesValue) {
    Variant Other(P->FText);
    bool Pr = false;
    Column->OnGetHideDuplicatesValue(this, Other, Pr);
    return VarEqualsEh(Own, Other);
  }
  return P->FText == Value;
}

// Takes the text from the record currently being read, so the caller must already be positioned on
// DataRow.
bool TCustomDBGridEh::CheckColumnDuplicateValues(TColumnEh* Column, Integer DataRow) {
  String V = Column->DisplayText();
  return CheckColumnDuplicateValues(Column, DataRow, true, V);
}

// Starts from the column's own setting, and each option set can only narrow it. With the
// current-row and data-editing options together, both must hold.
bool TCustomDBGridEh::IsDrawEditButton(TColumnEh* Column, Integer ARow) {
  bool R = Column->AlwaysShowEditButton();
  const TEditButtonsShowOptionsEh O = FEditButtonsShowOptions;
  if (O.Contains(sebShowOnlyForCurCellEh)) R = R && Column->Index() == SelectedIndex() && ARow == Row();
  if (O.Contains(sebShowOnlyForCurRowEh)) R = R && ARow == Row();
  if (O.Contains(sebShowOnlyWhenGridActiveEh)) R = R && IsFocusedWithin();
  if (O.Contains(sebShowOnlyWhenDataEditingEh)) {
    TDataSet* DS = DataLink()->Active() ? DataLink()->DataSet() : nullptr;
    R = R && DS && (DS->State() == dsEdit || DS->State() == dsInsert);
  }
  return R;
}

void TCustomDBGridEh::DrawColumnCell(const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                     const TGridDrawState& State) {
  if (OnDrawColumnCell) OnDrawColumnCell(this, Rect, DataCol, Column, State);
}

void TCustomDBGridEh::DrawDataCell(const TRect& Rect, TField* Field, const TGridDrawState& State) {
  if (OnDrawDataCell) OnDrawDataCell(this, Rect, Field, State);
}

void TCustomDBGridEh::DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumnEh* Column,
                                            const TGridDrawState& State) {
  (void)DataCol, (void)State;
  TCanvas* C = Canvas();
  TRect R = Rect;
  Integer DX = 2;
  if (FOptionsEh.Contains(dghFooter3D)) {
    DX = 1;
    R.Inflate(-1, -1);
  }
  const Integer DY = Flat() ? DX - 1 : DX;
  // Text and picture are drawn without their own fill when the cell has the grid's colour over
  // background data.
  const bool Transparent = BackgroundDataShowing() && C->Brush()->Color() == InternalColor();
  const TAxisBarEhType T = Column->GetBarType();
  if (T == ctKeyImageList) {
    C->FillRect(R);
    // The image comes from the position of the field's text among the key items, or from the cell
    // parameters if there are none. A negative index falls back to the column's image for unknown
    // keys.
    Integer I = Column->Field() && Column->HasKeyItems() ? Column->KeyList()->IndexOf(Column->Field()->Text())
                                                         : GetColCellParamsEh()->FImageIndex;
    if (I < 0) I = Column->NotInKeyListIndex();
    if (Column->ImageList()) DrawClippedImageEh(C, R, Column->ImageList(), I);
  } else if (T == ctCheckboxes) {
    C->FillRect(R);
    TRect Box(0, 0, DefaultCheckBoxWidth, DefaultCheckBoxHeight);
    CenterRectEh(R, Box, true, Box, true);
    DrawButtonControl(C, Box, bcsCheckboxEh, C->Brush()->Color(), 0, false, true, Column->CheckboxState());
  } else if (T == ctGraphicData) {
    DrawCellPicture(C, Column, 1.0, !Transparent, C->Brush()->Color(), R);
  } else {
    String Text = Column->DisplayText();
    // Only a rectangle and a column arrive here, so the row for the duplicate check is taken from
    // the record being read.
    if (Column->HideDuplicates() && CheckColumnDuplicateValues(Column, DrawnDataRow(this))) Text.clear();
    WriteCellText(Column, C, !Transparent, DX, DY, Column->Alignment(), Column->Layout(),
                  Column->WordWrap() && Column->CurLineWordWrap(R.Height()), Column->EndEllipsis(), Text, R);
  }
}

void TCustomDBGridEh::DefaultDrawDataCell(const TRect& Rect, TField* Field, const TGridDrawState& State) {
  (void)State;
  // A missing field is drawn as empty, left-aligned text.
  const String Text = Field ? Field->DisplayText() : String();
  WriteTextSimpleEh(Canvas(), Rect, 2, Field ? Field->Alignment() : taLeftJustify, Text, 2);
}

// ==== lookup values per view row =============================================================================

namespace {

// Passes the in-memory table's view events to one column's lookup values; the table holds it as a component.
class TLookupValuesReceiverEh : public TComponent, public IMTEventReceiverEh {
 public:
  TLookupValuesReceiverEh(TColumnEh* AColumn, TDataSet* ADataSet)
      : TComponent(nullptr), FColumn(AColumn), FDataSet(ADataSet) {
    // Asks to be told when the dataset is destroyed, so that Notification can drop the pointer
    // before the destructor would use it.
    FreeNotification(ADataSet);
  }
  ~TLookupValuesReceiverEh() override {
    // After the dataset has gone FDataSet is null, the cast yields null and nothing is
    // unregistered.
    if (auto* MT = dynamic_cast<IMemTableEh*>(FDataSet)) MT->RemoveEventReceiver(this);
  }
  HResult QueryInterface(const TGUID& IID, void** Obj) override {
    return GetInterfaceOf<IMTEventReceiverEh>(this, IID, Obj) ? S_OK : TComponent::QueryInterface(IID, Obj);
  }
  // Interface references do not control this object's lifetime; the column owns it through
  // FLookupValuesReceiver.
  Integer _AddRef() override { return -1; }
  Integer _Release() override { return -1; }
  void ReceiveViewEvent(Integer RowNum, TMTViewEventTypeEh Event, Integer) override {
    FColumn->LookupValuesViewEvent(RowNum, Event);
  }
  TDataSet* DataSet() const { return FDataSet; }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FDataSet) {
      FDataSet = nullptr;
      // The kept values belong to the rows of the dataset that is going away, so they go with it.
      FColumn->FLookupValues.clear();
    }
  }

 private:
  TColumnEh* FColumn;
  TDataSet* FDataSet;
};

// The grid's in-memory table behind an active link, or nil.
IMemTableEh* LookupValuesTable(TCustomDBGridEh* G) {
  // Returns null unless the link is active, the grid agrees to use the table interface and the
  // dataset really offers it.
  if (!G || !G->DataLink()->Active() || !G->TryUseMemTableInt()) return nullptr;
  return dynamic_cast<IMemTableEh*>(G->DataLink()->DataSet());
}

}  // namespace

// Brings the list and the receiver in line with the present table. The values are cleared first,
// so every early exit leaves an empty list, which LookupDisplayText answers by trying again or
// using the plain display text.
void TColumnEh::ResetLookupValues() {
  FLookupValues.clear();
  TCustomDBGridEh* G = GetGrid();
  IMemTableEh* MT = LookupParams()->LookupActive() ? LookupValuesTable(G) : nullptr;
  TDataSet* DS = MT ? G->DataLink()->DataSet() : nullptr;
  auto* R = static_cast<TLookupValuesReceiverEh*>(FLookupValuesReceiver.get());
  // A receiver registered with another dataset is destroyed, which also unregisters it there,
  // before a new one is made.
  if (R && R->DataSet() != DS) FLookupValuesReceiver.reset(), R = nullptr;
  if (!MT) return;
  if (!R) {
    FLookupValuesReceiver = std::make_unique<TLookupValuesReceiverEh>(this, DS);
    MT->AddEventReceiver(FLookupValuesReceiver.get());
  }
  // There is one slot per view row. An empty variant means the row has not been looked up yet.
  FLookupValues.assign(size_t(std::max<Integer>(MT->InstantReadRowCount(), 0)), Variant());
}

// Keeps slot numbers equal to view row numbers as the table changes. A row number that does not
// fit the list means the two have drifted apart, and the list is rebuilt empty.
void TColumnEh::LookupValuesViewEvent(Integer Row, TMTViewEventTypeEh EventType) {
  const bool Inside = Row >= 0 && size_t(Row) < FLookupValues.size();
  switch (EventType) {
    case mtRowInsertedEh:
      // Filled when the row is first shown.
      if (Row >= 0 && size_t(Row) <= FLookupValues.size()) FLookupValues.insert(FLookupValues.begin() + Row, Variant());
      else ResetLookupValues();
      break;
    case mtRowChangedEh:
      // The slot is emptied, not recomputed, so the lookup runs again when the row is next shown.
      if (Inside) FLookupValues[size_t(Row)] = Variant();
      else ResetLookupValues();
      break;
    case mtRowDeletedEh:
      if (Inside) FLookupValues.erase(FLookupValues.begin() + Row);
      else ResetLookupValues();
      break;
    case mtViewDataChangedEh:
      ResetLookupValues();
      break;
    case mtRowMovedEh:
      break;
  }
}

// Gives the lookup text of the view row being read, looking each row up once and then reusing the
// kept value. Whenever keeping values does not apply, it falls back to the base class text.
String TColumnEh::LookupDisplayText() {
  TCustomDBGridEh* G = GetGrid();
  TDBLookupDataEh* LP = LookupParams();
  if (!G || !G->DataSetActive() || !LP->LookupActive()) return TAxisBarEh::DisplayText();
  IMemTableEh* MT = LookupValuesTable(G);
  TDataSet* DS = G->DataLink()->DataSet();
  // Kept texts serve browsing only: while a record is edited its key may change under the grid.
  if (!MT || MT->ViewIsTreeList() || DS->State() != dsBrowse) return TAxisBarEh::DisplayText();
  const Integer Row = MT->InstantReadViewRow();
  if (Row < 0) return TAxisBarEh::DisplayText();
  // A list that is too short is rebuilt once. The size is tested again afterwards because the
  // reset may leave it empty or still too short for this row.
  if (FLookupValues.empty() || size_t(Row) >= FLookupValues.size()) ResetLookupValues();
  if (size_t(Row) >= FLookupValues.size()) return TAxisBarEh::DisplayText();
  // This reference points into the vector, so it holds only as long as nothing resizes
  // FLookupValues while the value is fetched.
  Variant& Kept = FLookupValues[size_t(Row)];
  if (VarIsEmpty(Kept)) {
    Kept = GetLookupValue();
    if (VarIsEmpty(Kept)) Kept = Null();  // a key the lookup does not know is looked for once, too
  }
  // The value is kept unformatted, so a changed display format takes effect without a new lookup.
  return FormatFieldValueEh(Kept, LP->LookupDisplayField(), FDisplayFormat);
}
