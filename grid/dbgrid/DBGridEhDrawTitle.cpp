// The data grid's cells above and left of the data: column titles with sort markers and sort indexes, the
// multi-line title bands built from captions split at "|", the indicator column with its row images and
// record numbers, the footer cells of the data columns, and the multi-line title tree with its heights.
#include <algorithm>

#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhImages.h"

namespace {
// The sort index beside a sort marker: a small Arial font.
TFont* SortIndexFont() {
  // The font is built on the first call and the same object is returned from then on. Callers copy
  // it with Assign and must not alter it, or each later sort index would show the change. The
  // negative height asks for a character height of 7 pixels rather than a cell height.
  static TFont* F = [] {
    auto* Font = new TFont;
    Font->SetName("Arial");
    Font->SetHeight(-7);
    return Font;
  }();
  return F;
}

// Sets just these five fields. DrawTitleCellBackground adds the two gradient colours to the result
// itself.
TDBGridEhFixedCellStateEh FixedState(TGridCellFillStyleEh FillStyle, TColor FillColor, TColor FontColor,
                                     bool Draw3D, bool Pressed) {
  TDBGridEhFixedCellStateEh S;
  S.FillStyle = FillStyle;
  S.FillColor = FillColor;
  S.FontColor = FontColor;
  S.Draw3DBorder = Draw3D;
  S.Pressed = Pressed;
  return S;
}
}  // namespace

bool TCustomDBGridEh::CanDrawFocusRowRect() {
  return !ComponentState().Contains(csDesigning) && FOptions.Contains(dgRowSelect) && FDefaultDrawing && Focused();
}

bool TCustomDBGridEh::IsTitleDrawnByThemes() {
  return FTitleParams->GetActualFillStyle() == cfstThemedEh && ThemesEnabledEh();
}

// ---- title cells --------------------------------------------------------------------------------------------------
void TCustomDBGridEh::FillTitleCellDrawParams(TDBGridDrawTitleCellParamsEh* Params, TColumnEh* Column,
                                              const TGridDrawState& State) {
  // Raw grid column of the title. It is -1 when no column is given, as for the bands above the
  // leaves, and the 3D look then comes from the grid option instead of from the cell.
  const Integer ACol = Column ? Column->Index() + FIndicatorOffset : -1;
  Params->Draw3DBorder = ACol >= 0 ? IsCell3D(ACol, 0, State) : FOptionsEh.Contains(dghFixed3D);
  Params->DrawByThemes = IsTitleDrawnByThemes();
  Params->DrawByThemesOverLines =
      Params->DrawByThemes && ActualStyle()->ThemeTitleFillElement() == gtfeSplitButtonEh;
  Params->Column = Column;
  if (Column) {
    Params->Color = Column->Title()->Color();
    Params->Font->Assign(Column->Title()->Font());
    Params->Alignment = Column->Title()->Alignment();
    Params->SortMarker = Column->Title()->SortMarker();
    Params->Orientation = Column->Title()->Orientation();
    Params->EndEllipsis = Column->Title()->EndEllipsis();
  } else {
    Params->Color = FTitleParams->Color();
    Params->Font->Assign(FTitleParams->Font());
    Params->Alignment = taCenter;
    Params->SortMarker = smNoneEh;
    Params->Orientation = tohHorizontal;
    Params->EndEllipsis = false;
  }
  Params->SecondColor = FTitleParams->SecondColor();
  // An active custom style overrides the configured title colours. With clNone as second colour
  // DrawTitleCellBackground uses the first colour for both gradient ends, so the fill comes out
  // even.
  if (TStyleManager::IsCustomStyleActive()) {
    Params->Color = InternalFixedColor();
    Params->SecondColor = clNone;
  }
  Params->Down = Column && FPressedDataCol == Column->Index() && FPressed && FDBGridEhState == dgsNormal;
  // The node's text comes first because CreateFieldTree has stripped the band names from it: a
  // caption "Address|City" is stored in the leaf as "City". The whole caption is used only without
  // a node.
  if (Params->MultiTitleNode)
    Params->Text = Params->MultiTitleNode->Text();
  else
    Params->Text = Column ? Column->Title()->Caption() : String();
  Params->DrawFilterButton = false;
  Params->DrawSortIndex = true;
  // A button is considered only when the filter is set to sit in the titles and both the grid's
  // filter and the column's own filter are visible. Otherwise DrawFilterButton stays false and the
  // text keeps the full width.
  if (Column && FSTFilter && FSTFilter->Visible() && FSTFilter->Location() == stflInTitleFilterEh &&
      Column->STFilter() && Column->STFilter()->Visible()) {
    const bool ListOpen = FInTitleFilterListboxVisible && FInTitleFilterListboxColumn == Column;
    // In row-panel mode the hot cell is the panel's title cell under the mouse.
    const bool Hot = HotTrackCell().Y == TitleRowCount() - 1 &&
                     (RowPanelActive() ? HotTrackCell().X == FIndicatorOffset && FHotRowPanelCol == Column->Index()
                                       : HotTrackCell().X == DataToRawColumn(Column->Index()));
    switch (FSTFilter->FilterButtonDrawTime()) {
      case fbdtAlwaysEh: Params->DrawFilterButton = true; break;
      case fbdtWhenCellHotEh: Params->DrawFilterButton = ListOpen || Hot; break;
      // Row mode looks at the whole title row, so an open list of one column keeps the buttons of
      // the others visible too. Cell mode above asks only about this column's list.
      case fbdtWhenRowHotEh:
        Params->DrawFilterButton = FInTitleFilterListboxVisible || HotTrackCell().Y == TitleRowCount() - 1;
        break;
    }
    // A column with a filter set keeps its button whatever the draw time says, so the user can see
    // that the data is filtered. Design mode shows it as well.
    if (!Column->STFilter()->ExpressionStr().isEmpty() || ComponentState().Contains(csDesigning))
      Params->DrawFilterButton = true;
  }
  if (Column) {
    // The application's event, the centre's hook, then the event once more: the event has the last word.
    const bool BtnParams = Column->Field() && OnGetBtnParams;
    // Only columns bound to a field raise the event. A handler runs twice for each title filled
    // in, so it should set values outright and not adjust those it receives.
    if (BtnParams) OnGetBtnParams(this, Column, Params->Font, Params->Color, Params->SortMarker, Params->Down);
    ActualCenter()->GetTitleParams(this, Column, Params->Font, Params->Color, Params->SortMarker, Params->Down);
    if (BtnParams) OnGetBtnParams(this, Column, Params->Font, Params->Color, Params->SortMarker, Params->Down);
  }
  Params->CellMultiSelected = SelectionType() == gstAll;
  // Must follow the events above, because the highlight works on the font and colour they leave
  // behind. DrawTitleCellBackground later draws a highlighted title in the pressed state.
  Params->Highlight = HighlightFixedCellColor(ACol, 0, Params->Font, Params->Color, Params->CellMultiSelected, State,
                                              TCellAreaTypeEh{hctDataEh, vctTitleEh});
  // A title wraps when multi-line titles are in use or a row height or line count is configured.
  // The layout below depends on this: wrapped text is centred vertically, single-line text starts
  // at the top.
  Params->WordWrap = IsUseMultiTitle() || FTitleParams->RowHeight() != 0 || FTitleParams->RowLines() != 0;
  // The last grid column is excluded, so its right border is not made part of the fill.
  Params->VertBorderInFillStyle = FTitleParams->BorderInFillStyle() && !(Column && ACol == ColCount() - 1);
  Params->HorzBorderInFillStyle = false;
  Params->Layout = Params->WordWrap ? tlCenter : tlTop;
  Params->MultiTitle = FTitleParams->MultiTitle();
  Params->CellState = State;
  Params->ForeXDataOffset = Params->ForeYDataOffset = Params->Draw3DBorder ? 1 : 2;
}

// Fills the parameters for a band that spans several columns. The general method runs first
// without a column to set the shared fields, then the band's own values replace what it chose. The
// caller must store the node in Params beforehand, since it is read from there and not passed.
void TCustomDBGridEh::FillMultiTitleNodeDrawParams(TDBGridDrawTitleCellParamsEh* Params, const TRect& ARect) {
  TDBGridMultiTitleNodeEh* Node = Params->MultiTitleNode;
  Params->Column = nullptr;
  FillTitleCellDrawParams(Params, nullptr, TGridDrawState{gdFixed});
  Params->MultiTitleNode = Node;
  Params->Down = false;
  Params->Color = FTitleParams->Color();
  if (TStyleManager::IsCustomStyleActive()) Params->Color = InternalFixedColor();
  Params->Font->Assign(FTitleParams->Font());
  Params->Alignment = taCenter;
  Params->SecondColor = FTitleParams->SecondColor();
  Params->Text = Node ? Node->Text() : String();
  Params->ForeInsideRect = ARect;
  Params->ForeXDataOffset = 0;
  Params->HorzBorderInFillStyle = false;
  // Bands wrap whatever the row height settings say, because CalcMultiTitleNodeHeights measures
  // their text with word breaks and reserves that many lines.
  Params->WordWrap = true;
  Params->Layout = tlCenter;
}

// Paints one cell of the title rows. A filter row cell goes to DrawFilterCell. With multi-line
// titles the cell covers the full title height, so the leaf is drawn in its lower part and
// DrawMultiTitleParents then fills the bands above it. Cells that belong to no data column are
// left alone.
void TCustomDBGridEh::DrawTitleAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  if (AreaCol < 0 || AreaCol >= Columns()->Count()) return;
  TColumnEh* Column = Columns()->Items(AreaCol);
  TCanvas* C = Canvas();
  if (Area.VertType == vctSubTitleEh) {
    DrawFilterCell(ACol, ARow, ARect, State);
    return;
  }
  TDBGridDrawTitleCellParamsEh* P = TitleDrawParams();
  const bool Multi = IsUseMultiTitle();
  // Null when multi-line titles are off or the tree does not yet hold the column. The title then
  // fills the whole cell with the plain caption.
  TDBGridMultiTitleNodeEh* Leaf = Multi && AreaCol < Integer(FLeafFieldArr.size()) ? LeafNode(AreaCol) : nullptr;
  P->InitParams(Column, Leaf);
  // The node has to be in place before the fill, which takes the title text from it.
  P->MultiTitleNode = Leaf;
  FillTitleCellDrawParams(P, Column, State);
  TRect R = ARect;
  if (Leaf) {
    // The right border of every leaf, drawn up to the leaf's own band.
    if (FTitleParams->VertLines() && !FTitleParams->BorderInFillStyle() && !IsCellLineVisible(ACol, ARow, cbtRightEh)) {
      // LineTo leaves out its end point, so the line covers exactly the leaf's height: with a
      // bottom of 60 and a height of 20 it runs from row 59 up to row 40. The right edge then
      // moves in by one so that the fill does not cover the line.
      C->Pen()->SetColor(FTitleParams->GetVertLineColor());
      C->MoveTo(R.Right - 1, R.Bottom - 1);
      C->LineTo(R.Right - 1, R.Bottom - Leaf->Height() - 1);
      R.Right -= 1;
    }
    // With a bottom of 60 and a height of 20 the leaf starts at row 41. The parent band takes 41
    // as its bottom, which puts its horizontal line on row 40, directly above the leaf.
    R.Top = std::max(R.Top, R.Bottom - Leaf->Height() + 1);
  }
  P->ForeInsideRect = R;
  C->Font()->Assign(P->Font);
  C->Brush()->SetColor(P->Color);
  DoGetTitleParams(P);
  bool Processed = false;
  if (OnDrawTitleCell) OnDrawTitleCell(this, C, R, P, Processed);
  if (!Processed) DefaultDrawTitleCell(C, R, P);
  // Comes last because the bands reuse the parameter object that P points to and overwrite the
  // leaf's values. Root children have no band above them and skip the call.
  if (Leaf && Leaf->Parent() && Leaf->Parent()->NodeType() != gmtnRootEh) DrawMultiTitleParents(Leaf, R);
}

// The bands above a leaf, each drawn once per paint.
void TCustomDBGridEh::DrawMultiTitleParents(TDBGridMultiTitleNodeEh* Child, const TRect& ChildBand) {
  // Climbs from the leaf towards the root and rebuilds each band's rectangle from the one below.
  // The first leaf painted under a band draws it across its full width, and the Drawn mark makes
  // the other leaves pass over it. Nothing here clears the mark, so it must be reset before the
  // next paint.
  TCanvas* C = Canvas();
  const bool VLines = FTitleParams->VertLines(), HLines = FTitleParams->HorzLines();
  TDBGridMultiTitleNodeEh* Node = Child;
  TRect Band = ChildBand;
  while (Node->Parent() && Node->Parent()->NodeType() != gmtnRootEh) {
    TDBGridMultiTitleNodeEh* P = Node->Parent();
    TRect PB;
    PB.Bottom = Band.Top;
    PB.Top = PB.Bottom - P->Height();
    Integer Left = Band.Left;
    // Steps left over the siblings before this node to find where the parent begins. A node with
    // index 2 at 300, after siblings 50 and 70 wide with vertical lines on, gives 300 - 51 - 71 =
    // 178.
    for (Integer I = 0; I < Node->Index(); ++I) Left -= P->Items(I)->Width() + (VLines ? 1 : 0);
    PB.Left = Left;
    PB.Right = Left + P->Width() + (VLines ? 1 : 0);
    if (!P->Drawn()) {
      P->SetDrawn(true);
      TDBGridDrawTitleCellParamsEh* DP = TitleDrawParams();
      // FillMultiTitleNodeDrawParams reads the node from the parameters, so it must be set first.
      DP->MultiTitleNode = P;
      FillMultiTitleNodeDrawParams(DP, PB);
      DoGetTitleParams(DP);
      C->Font()->Assign(DP->Font);
      C->Brush()->SetColor(DP->Color);
      // The content leaves out the last pixel column and row where grid lines will be drawn, so
      // neither an event handler nor the default fill needs to care about them.
      TRect Content = PB;
      if (VLines && !FTitleParams->BorderInFillStyle()) Content.Right -= 1;
      if (HLines && !DP->HorzBorderInFillStyle) Content.Bottom -= 1;
      DP->ForeInsideRect = Content;
      // A band reaches beyond the cell being painted and may begin left of the visible area when
      // the grid is scrolled. The clip keeps it to the frozen and scrolling columns within the
      // fixed rows, off the indicator. The saved region must be restored below, or later cells
      // would be painted under this clip.
      HRGN Saved = SelectClipRectEh(C, TRect(HorzAxis()->FixedBoundary() - HorzAxis()->FrozenLen(), 0,
                                             HorzAxis()->ContraStart(), VertAxis()->FixedBoundary()));
      bool Processed = false;
      if (OnDrawTitleCell) OnDrawTitleCell(this, C, Content, DP, Processed);
      if (!Processed) DefaultDrawTitleCell(C, Content, DP);
      if (VLines && !FTitleParams->BorderInFillStyle()) {
        C->Pen()->SetColor(FTitleParams->GetVertLineColor());
        C->MoveTo(PB.Right - 1, PB.Bottom - 1);
        C->LineTo(PB.Right - 1, PB.Top - 1);
      }
      if (HLines && !DP->HorzBorderInFillStyle) {
        C->Pen()->SetColor(FTitleParams->GetHorzLineColor());
        C->MoveTo(PB.Left, PB.Bottom - 1);
        C->LineTo(PB.Right, PB.Bottom - 1);
      }
      RestoreClipRegionEh(C, Saved);
    }
    // Done for bands already drawn as well, because the next level up is positioned from this
    // rectangle.
    Band = PB;
    Node = P;
  }
}

// The order matters: the background step stores the inner rectangle in ForeInsideRect, and the
// foreground step lays out its content in it.
void TCustomDBGridEh::DefaultDrawTitleCell(TCanvas* ACanvas, const TRect& ARect,
                                           TDBGridDrawTitleCellParamsEh* Params) {
  DrawTitleCellBackground(ACanvas, ARect, Params);
  DrawTitleCellForeground(ACanvas, ARect, Params);
}

void TCustomDBGridEh::DrawTitleCellBackground(TCanvas* ACanvas, const TRect& ARect,
                                              TDBGridDrawTitleCellParamsEh* Params) {
  // Pressed and highlighted titles share one look, so either flag sets the pressed state.
  TDBGridEhFixedCellStateEh St = FixedState(FTitleParams->GetActualFillStyle(), Params->Color, Params->Font->Color(),
                                            Params->Draw3DBorder, Params->Down || Params->Highlight);
  St.GradientColor1 = Params->Color;
  St.GradientColor2 = Params->SecondColor == clNone ? Params->Color : Params->SecondColor;
  TRect Inside;
  ActualStyle()->DrawTitleCellBackground(this, Params->Column, ACanvas, ARect, true, Inside, Params->CellState, St,
                                         nullptr);
  Params->ForeInsideRect = Inside;
}

void TCustomDBGridEh::DrawTitleCellForeground(TCanvas* ACanvas, const TRect& ARect,
                                              TDBGridDrawTitleCellParamsEh* Params) {
  // Column titles, with or without a tree node, may carry a filter button, sort marker and image.
  // Only the bands that group several columns go on to the plain text below.
  if (Params->Column || !Params->MultiTitleNode || Params->MultiTitleNode->NodeType() == gmtnColumnTitleEh) {
    DrawColumnTitleContent(ARect, Params->Column, Params);
    return;
  }
  ACanvas->Font()->Assign(Params->Font);
  WriteCellText(nullptr, ACanvas, false, Params->ForeXDataOffset, Params->ForeYDataOffset, Params->Alignment,
                Params->Layout, Params->WordWrap, Params->EndEllipsis, Params->Text, Params->ForeInsideRect);
}

// Lays out a title by cutting pieces off one rectangle: first the filter button, then the room for
// sort marker and index, then the image. The text gets what is left. The marker is drawn last,
// just right of the remaining rectangle, so R must not be changed between the text and the marker.
void TCustomDBGridEh::DrawColumnTitleContent(const TRect& ARect, TColumnEh* Column,
                                             TDBGridDrawTitleCellParamsEh* Params) {
  (void)ARect;
  TCanvas* C = Canvas();
  C->Font()->Assign(Params->Font);
  C->Brush()->SetColor(Params->Color);
  TRect R = Params->ForeInsideRect;
  // An unthemed 3D title has a horizontal margin of 1, and the text call turns the vertical -1
  // into max(0, -1 + 2) = 1. A flat unthemed title gets 2 and 2. Themed titles have no horizontal
  // margin but keep the vertical 2.
  Integer HMargin = Params->Draw3DBorder && !Params->DrawByThemes ? 1 : 2;
  Integer VMargin = Params->Draw3DBorder && !Params->DrawByThemes ? -1 : 0;
  if (Params->DrawByThemes) HMargin = 0;
  // Pixels by which text and marker move down and right while the title is pressed.
  const Integer Pressed = Params->Down ? (Params->WordWrap ? 2 : 1) : 0;
  String Text = Params->Text;
  // A title that shows only its image has no text.
  TCustomImageList* Images = FTitleParams->Images();
  // The value -1 means no image. It also covers a missing column or image list, so the image code
  // below can use both without further checks.
  const Integer ImageIndex = Column && Images ? Column->Title()->ImageIndex() : -1;
  const bool ImageAndText = ImageIndex != -1 && Column->Title()->ShowImageAndText();
  if (ImageIndex != -1 && !ImageAndText) Text = String();
  // The filter button takes the right end of the title; a set filter shows the funnel.
  if (Params->DrawFilterButton && Column) {
    const TRect B = TitleFilterButtonRect(Column->Index());
    if (!B.IsEmpty()) {
      // The text area ends at the button. In right-to-left grids the button is at the left, so the
      // left edge moves instead.
      if (UseRightToLeftAlignment()) R.Left = std::max(R.Left, B.Right);
      else R.Right = std::min(R.Right, B.Left);
      const bool Hot = (FInTitleFilterListboxVisible && FInTitleFilterListboxColumn == Column) ||
                       (HotTrackCell().X == DataToRawColumn(Column->Index()) && HotTrackCell().Y == TitleRowCount() - 1);
      const bool HasFilter = !Column->STFilter()->ExpressionStr().isEmpty();
      const TEditButtonDrawBackTimeEh Back = FSTFilter->FilterButtonDrawBackTime();
      const bool DrawBack = Back == edbtAlwaysEh || (Back == edbtWhenHotEh && Hot);
      if (HasFilter) {
        if (DrawBack) DrawButtonGlyphEh(C, bcsDropDownEh, B, true, Flat(), Hot, false, false, true);
        TCustomImageList* IL = DBGridEhRes()->GetIMList10();
        // The button is drawn first for its frame. Filling all but a one-pixel border then covers
        // its arrow, leaving a plain face for the image.
        if (DrawBack) {
          C->Brush()->SetColor(StyleServices()->GetSystemColor(clBtnFace));
          C->FillRect(TRect(B.Left + 1, B.Top + 1, B.Right - 1, B.Bottom - 1));
        }
        IL->Draw(C, B.Left + (B.Width() - IL->Width()) / 2, B.Top + (B.Height() - IL->Height()) / 2, 17, true);
      } else {
        DrawButtonGlyphEh(C, bcsDropDownEh, B, true, Flat(), Hot, false, false, DrawBack);
      }
      // Painting the button changes the canvas, so the title's font and brush are set again before
      // the rest is measured and drawn.
      C->Font()->Assign(Params->Font);
      C->Brush()->SetColor(Params->Color);
    }
  }
  // Sort marker room, then the sort index; a narrow title gives up the index first.
  Integer MarkerRoom = 0, IndexWidth = 0;
  String IndexText;
  const TSortMarkerEh Marker = Params->SortMarker;
  bool DrawMarker = Marker == smDownEh || Marker == smUpEh;
  bool DrawIndex = false;
  if (DrawMarker) {
    MarkerRoom = 16;
    // The index tells the order of several sort columns, so it is left out when only one column is
    // sorted. Its width is measured in its own small font, and the title font is put back
    // afterwards.
    if (Params->DrawSortIndex && Column && SortMarkedColumns() && SortMarkedColumns()->Count() > 1) {
      IndexText = IntToStr(Column->Title()->SortIndex());
      TFont Saved;
      Saved.Assign(C->Font());
      C->Font()->Assign(SortIndexFont());
      IndexWidth = C->TextWidth(IndexText);
      C->Font()->Assign(&Saved);
      DrawIndex = true;
    }
    // Takes off 16 pixels for the marker, plus the index width and a gap of 2. Take a marker 8
    // wide and an index 5 wide. A title 30 wide keeps 7, too little, so the index is dropped and
    // 14 remain beside the marker. A title 20 wide ends at 4 even without the index, so the marker
    // goes too and the text gets all 20 back.
    R.Right -= MarkerRoom + (DrawIndex ? IndexWidth + 2 : 0);
    const TSize MS = ActualStyle()->GetSortMarkerSize(C, FTitleParams->SortMarkerStyle());
    if (R.Width() < MS.cx && DrawIndex) {
      R.Right += IndexWidth + 2;
      DrawIndex = false;
    }
    if (R.Width() < MS.cx) {
      R.Right += MarkerRoom;
      DrawMarker = false;
    }
  }
  if (ImageIndex != -1) {
    TRect IR = R;
    if (ImageAndText) {
      // Beside text the image takes a strip at the left and the text begins where it ends. An
      // image without text has the whole rectangle.
      IR.Right = std::min(R.Right, R.Left + Column->Title()->ImageAreaWidth() + 1);
      R.Left = IR.Right;
    }
    const TAlignment Align = Params->MultiTitle ? taCenter : ImageAndText ? taLeftJustify : Params->Alignment;
    // A pressed image that starts at the left edge of the content moves by 2 pixels. One further
    // in moves by the same distance as the text.
    const Integer Shift = Params->Down ? (IR.Left <= Params->ForeInsideRect.Left ? 2 : Pressed) : 0;
    DrawImageEh(Images, nullptr, C, IR, ImageIndex, Shift, Shift, Align, IR, 1.0, true);
  }
  if (Params->Orientation == tohVertical) {
    WriteRotatedTextEh(C, R, false, HMargin + 2 + Pressed, Pressed, Text, Params->Alignment, Integer(Params->Layout),
                       false, Params->EndEllipsis);
  } else {
    WriteCellText(Column, C, false, HMargin + Pressed, std::max(0, VMargin + 2) + Pressed, Params->Alignment,
                  Params->Layout, Params->WordWrap, Params->EndEllipsis, Text, R);
  }
  if (DrawMarker) {
    const TSize MS = ActualStyle()->GetSortMarkerSize(C, FTitleParams->SortMarkerStyle());
    TRect MR;
    // Centres the marker in its reserved 16 pixels. With R ending at 100 and a marker 8 wide it
    // spans 104 to 112, and the index starts at 114.
    MR.Left = R.Right + Pressed + (MarkerRoom - MS.cx) / 2;
    MR.Top = Params->ForeInsideRect.Top + (Params->ForeInsideRect.Height() - MS.cy) / 2 + Pressed;
    MR.Right = MR.Left + MS.cx;
    MR.Bottom = MR.Top + MS.cy;
    ActualStyle()->DrawSortMarker(C, FTitleParams->SortMarkerStyle(), Column, Marker, Params->CellMultiSelected, MR);
    if (DrawIndex) {
      // Font and brush style are saved and restored because the same canvas paints the cells that
      // follow. The clear brush keeps the index text from painting a box over the title
      // background.
      TFont Saved;
      Saved.Assign(C->Font());
      const TBrushStyle OldStyle = C->Brush()->Style();
      C->Font()->Assign(SortIndexFont());
      C->Font()->SetColor(Params->Highlight ? clWhite
                                            : MixColorsEh(GridLineParams()->GetDarkColor(), cl3DDkShadow, 128));
      C->Brush()->SetStyle(bsClear);
      C->TextOut(MR.Right + 2, MR.Top - 1, IndexText);
      C->Brush()->SetStyle(OldStyle);
      C->Font()->Assign(&Saved);
    }
  }
}

void TCustomDBGridEh::DrawFilterCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  TCanvas* C = Canvas();
  TColumnEh* Column = AreaCol >= 0 && AreaCol < Columns()->Count() ? Columns()->Items(AreaCol) : nullptr;
  (void)State, (void)Area;
  // The filter row: the column's filter text in the filter font on the filter colour, its drop-down button
  // at the right, and the filter's own grid lines.
  C->Brush()->SetColor(FSTFilter->GetColor());
  // The fill comes before the checks, so a cell whose column has no visible filter still gets the
  // filter colour.
  C->FillRect(ARect);
  if (!Column || !Column->STFilter() || !Column->STFilter()->Visible()) return;
  TRect R = ARect;
  const Integer BW = DefaultEditButtonWidthEh();
  // While the filter editor is open on this column the drop-down button is not painted.
  const bool Editing = FFilterEditMode && FFilterCol == AreaCol && FFilterEdit && FFilterEdit->Visible();
  // A button shown only while hot: while the mouse is over its row, or over its cell.
  bool ShowButton = FSTFilter->FilterButtonDrawTime() == fbdtAlwaysEh;
  if (FSTFilter->FilterButtonDrawTime() == fbdtWhenRowHotEh) ShowButton = HotTrackCell().Y == ARow;
  if (FSTFilter->FilterButtonDrawTime() == fbdtWhenCellHotEh)
    ShowButton = HotTrackCell().Y == ARow && HotTrackCell().X == ACol;
  // The button appears only if it leaves more than its own width for the text. With a button 17
  // wide, a cell of 34 shows none and a cell of 35 does.
  if (!Editing && ShowButton && R.Width() > BW * 2) {
    TRect B = R;
    B.Left = B.Right - BW;
    if (UseRightToLeftAlignment()) B = TRect(R.Left, R.Top, R.Left + BW, R.Bottom);
    DrawButtonGlyphEh(C, bcsDropDownEh, B, true, Flat(), false, false, false,
                      FSTFilter->FilterButtonDrawBackTime() == edbtAlwaysEh);
    if (UseRightToLeftAlignment()) R.Left += BW;
    else R.Right -= BW;
  }
  C->Font()->Assign(FSTFilter->Font());
  C->Brush()->SetStyle(bsClear);
  const String Text = Column->STFilter()->ExpressionStr();
  // The height of "Wg" covers ascenders and descenders, so all filter texts sit on the same line
  // whatever letters they contain.
  C->TextRect(R, R.Left + 2, R.Top + (R.Height() - C->TextHeight("Wg")) / 2, Text);
  C->Brush()->SetStyle(bsSolid);
  C->Pen()->SetColor(FSTFilter->GetHorzLineColor());
  C->MoveTo(ARect.Left, ARect.Bottom - 1);
  C->LineTo(ARect.Right, ARect.Bottom - 1);
}

// ---- indicator ----------------------------------------------------------------------------------------------------
void TCustomDBGridEh::DrawIndicatorImage(TCanvas* ACanvas, const TRect& ARect, Integer ImageKind) {
  // Without themes the glyphs come from the unit's indicator list: current, selected current, edit, insert and
  // search are its images 0, 5, 1, 2 and 6.
  static constexpr Integer ListIndex[] = {0, 5, 1, 2, 6};
  // The list stays null under themes, which sends all kinds to the drawing below. The kinds 0 to 4
  // are chosen in DrawIndicatorAreaCell, and their order must match ListIndex.
  TCustomImageList* Images = ThemesEnabledEh() ? nullptr : GridIndicatorImagesEh();
  if (Images && ImageKind >= 0 && ImageKind < 5) {
    DrawCenteredImageEh(ACanvas, Images, ARect, ListIndex[ImageKind]);
    return;
  }
  // Themed: the edit and insert states are glyphs of the grid tools' list; the others a right-pointing triangle.
  if (ImageKind == 2 || ImageKind == 3) {
    DrawCenteredImageEh(ACanvas, DBGridEhRes()->GetIMList10(), ARect,
                        ThemedIndicatorStateImageIndexEh(ImageKind == 3, TStyleManager::IsCustomStyleActive(),
                                                         InternalFixedFontColor(), InternalFixedColor()));
    return;
  }
  const Integer CX = (ARect.Left + ARect.Right) / 2, CY = (ARect.Top + ARect.Bottom) / 2;
  TColor Fill, Outline;
  IndicatorArrowColorsEh(ImageKind == 1, Fill, Outline);
  if (ImageKind == 4) Fill = clWhite, Outline = DBGridEhInplaceSearchColor;
  const TColor OldPen = ACanvas->Pen()->Color();
  // Draws the triangle as five vertical strokes, each a pixel shorter at both ends: 9, 7, 5, 3 and
  // 1 pixels high. The first stroke and the tip use the outline colour, and the two slanting lines
  // below close the outline.
  for (Integer I = 0; I < 5; ++I) {
    ACanvas->Pen()->SetColor(I == 0 || I == 4 ? Outline : Fill);
    ACanvas->MoveTo(CX - 2 + I, CY - 4 + I);
    ACanvas->LineTo(CX - 2 + I, CY + 5 - I);
  }
  ACanvas->Pen()->SetColor(Outline);
  ACanvas->MoveTo(CX - 2, CY - 4);
  ACanvas->LineTo(CX + 3, CY + 1);
  ACanvas->MoveTo(CX - 2, CY + 4);
  ACanvas->LineTo(CX + 3, CY - 1);
  ACanvas->Pen()->SetColor(OldPen);
}

void TCustomDBGridEh::DrawIndicatorDropDownSign(TCanvas* ACanvas, const TRect& ARect) {
  DrawIndicatorDropDownSignEh(ACanvas, ARect, ThemesEnabledEh(), SelectionType() == gstAll);
}

void TCustomDBGridEh::DrawDropDownGlyph(TCanvas* ACanvas, const TRect& ARect, bool Lighter) {
  const TColor Dark = GridLineParams()->GetDarkColor();
  ACanvas->Pen()->SetColor(Lighter ? MixColorsEh(Dark, clWindow, 128) : Dark);
  const Integer CX = (ARect.Left + ARect.Right) / 2, Top = (ARect.Top + ARect.Bottom) / 2 - 2;
  // Three rows of 6, 4 and 2 pixels form a triangle pointing down. LineTo does not paint its end
  // point, which makes the widths even.
  for (Integer I = 0; I < 3; ++I) {
    ACanvas->MoveTo(CX - 3 + I, Top + I);
    ACanvas->LineTo(CX + 3 - I, Top + I);
  }
}

// The text of a record number in the indicator: every step-th number, the first, the last and the current
// one; "-" halfway between, a middle dot elsewhere. A step below 1 shows every number.
String IndicatorRecNoTextEh(Integer RecNo, Integer Step, Integer LastRecNo, bool Current) {
  // DrawIndicatorAreaCell passes -1 when the dataset is not sequenced, and the cell then stays
  // blank.
  if (RecNo < 1) return String();
  if (Step <= 1 || RecNo % Step == 0 || RecNo == 1 || RecNo == LastRecNo || Current) return IntToStr(RecNo);
  // With a step of 10, record 20 shows its number, 15 a dash and 13 a dot. An odd step has no
  // middle record, so it gives no dashes.
  if (Step % 2 == 0 && RecNo % Step == Step / 2) return "-";
  return String(GetMiddleDotCharEh());
}

// Handles three cases in turn: the title corner, a row with a record, and everything else,
// including the footer. The first two return when done. In each case the highlight may change the
// font and colour first, and the background is filled before any content is drawn on it.
void TCustomDBGridEh::DrawIndicatorAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  TCanvas* C = Canvas();
  const bool Is3D = IsCell3D(ACol, ARow, State);
  const bool ByThemes = IsDrawCellByThemes(ACol, ARow, Is3D, Area, State);
  TColor Color = FIndicatorParams->Color();
  TFont F;
  F.Assign(Font());
  // A data cell is divided from the right: 11 pixels for the state image, then the checkbox strip,
  // and the rest for the record number. In a cell 60 wide with checkboxes 16 wide, the image has
  // 49 to 60, the strip 33 to 49 and the number 0 to 33.
  const Integer IndWidth = FOptions.Contains(dgIndicator) ? 11 : 0;
  // F is captured by reference, so the background gets the font colour as the highlight left it.
  // The highlight must therefore run before this is called.
  auto Background = [&](TColor Fill, TGridCellFillStyleEh Style, bool Pressed) {
    TDBGridEhFixedCellStateEh St = FixedState(Style, Fill, F.Color(), Is3D && !ByThemes, Pressed);
    TRect Inside;
    ActualStyle()->DrawFixedCellBackground(this, C, ARect, true, Inside, State, St, nullptr);
  };
  if (Area.VertType == vctTitleEh) {
    Color = TStyleManager::IsCustomStyleActive() ? InternalFixedColor() : FTitleParams->Color();
    const bool All = SelectionType() == gstAll;
    if (All) HighlightFixedCellColor(ACol, ARow, &F, Color, true, State, Area);
    Background(Color, FTitleParams->GetActualFillStyle(), FIndicatorTitle->Down() && FPressed);
    if (FIndicatorTitle->ShowDropDownSign()) {
      TRect S(ARect.Right - 12, ARect.Top, ARect.Right, ARect.Bottom);
      if (FIndicatorTitle->Down() && FPressed) S.Left += 2, S.Top += 2;
      DrawIndicatorDropDownSign(C, S);
    }
    return;
  }
  TAxisGridDataLinkEh* L = DataLink();
  TDataSet* DS = L->Active() ? L->DataSet() : nullptr;
  if (Area.VertType == vctDataEh && DS && AreaRow >= 0 && AreaRow < InstantReadRecordCount()) {
    // Moves the data access to the painted row, so the bookmark and record number read below
    // belong to it and not to the current record. The guard undoes this on the return and also if
    // drawing throws.
    InstantReadRecordEnter(AreaRow);
    auto Leave = ScopeGuard([&] { InstantReadRecordLeave(); });
    const bool Selected = DataCellSelected(-1, DS->GetBookmark());
    const Integer RecNo = DS->IsSequenced() ? DS->RecNo() : -1;
    const bool Current = IsCurrentDataRow(AreaRow);
    // Under themes the current row's indicator is darkened before the selection highlight is
    // applied, so the highlight starts from the darker colour.
    if (Current && ThemesEnabledEh()) Color = MixColorsByPercentEh(Color, clBlack, 10);
    if (Selected) HighlightFixedCellColor(ACol, ARow, &F, Color, true, State, Area);
    Background(Color, FIndicatorParams->GetActualFillStyle(), false);
    if (FOptions.Contains(dgIndicator) && Current) {
      // Only one image fits, so the states are ranked: editing, inserting, searching, then
      // selected. A row that is being edited and is also selected shows the edit image.
      Integer Kind = 0;
      if (DS->State() == dsEdit)
        Kind = 2;
      else if (DS->State() == dsInsert)
        Kind = 3;
      else if (FInplaceSearching)
        Kind = 4;
      else if (Selected)
        Kind = 1;
      TRect IR(ARect.Right - IndWidth, ARect.Top, ARect.Right, ARect.Bottom);
      if (!FOptionsEh.Contains(dghShowRecNo)) IR.Offset(1, 0);
      DrawIndicatorImage(C, IR, Kind);
      // Remembers the grid row where the current-record image was last painted. It is not updated
      // when the indicator option is off.
      FSelRow = ARow;
    }
    if (FIndicatorOptions.Contains(gioShowRowselCheckboxesEh) && FRowselCheckboxesWidth > 0) {
      const TRect Strip(ARect.Right - IndWidth - FRowselCheckboxesWidth, ARect.Top, ARect.Right - IndWidth,
                        ARect.Bottom);
      TRect Box(0, 0, DefaultCheckBoxWidth, DefaultCheckBoxHeight);
      CenterRectEh(Strip, Box, true, Box, true);
      const TGridCoord Hot = HotTrackCell();
      const bool HotBox = Hot.X == ACol && Hot.Y == ARow;
      DrawButtonControl(C, Box, bcsCheckboxEh, Color, 0, HotBox, true, Selected ? cbChecked : cbUnchecked);
    }
    if (FOptionsEh.Contains(dghShowRecNo)) {
      TRect TR = ARect;
      TR.Right -= IndWidth + (FIndicatorOptions.Contains(gioShowRowselCheckboxesEh) ? FRowselCheckboxesWidth : 0);
      C->Font()->Assign(&F);
      // Record numbers are one size smaller than the grid font, but at least size 1.
      C->Font()->SetSize(std::max(1, F.Size() - 1));
      // A record being inserted has no number of its own yet, so its cell shows none.
      const bool Inserting = Current && DS->State() == dsInsert;
      const String Text = Inserting ? String()
                                    : IndicatorRecNoTextEh(RecNo, FIndicatorParams->RecNoShowStep(),
                                                           DS->RecordCount(), Current);
      WriteCellText(nullptr, C, false, 0, 0, taCenter, tlCenter, true, false, Text, TR);
    }
    return;
  }
  // Reached by the footer and by data rows without a record, such as when the dataset is closed.
  // They get the background, and an empty dataset leaves the count blank.
  if (SelectionType() == gstAll) HighlightFixedCellColor(ACol, ARow, &F, Color, true, State, Area);
  Background(Color, FIndicatorParams->GetActualFillStyle(), false);
  // The record count, unless the scroll bar's extra panel shows it.
  if (Area.VertType == vctFooterEh && AreaRow == 0 && FOptionsEh.Contains(dghShowRecNo) && DS &&
      !(HorzScrollBar()->ExtraPanel()->Visible() &&
        HorzScrollBar()->ExtraPanel()->VisibleItems().Contains(gsbiRecordsInfoEh))) {
    const Integer Count = DS->RecordCount();
    TRect TR = ARect;
    TR.Right -= IndWidth;
    C->Font()->Assign(&F);
    WriteCellText(nullptr, C, false, 0, 0, taCenter, tlCenter, true, false, Count >= 1 ? IntToStr(Count) : String(),
                  TR);
  }
}

// ---- footer cells -------------------------------------------------------------------------------------------------
void TCustomDBGridEh::DrawFooterAreaCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  // Gathers the footer's font, colours, alignment and text into local copies, lets GetFooterParams
  // change them, then highlights and draws. Because these are copies, changes made for one paint
  // do not alter the footer object.
  Integer AreaCol = 0, AreaRow = 0;
  const TCellAreaTypeEh Area = GetCellAreaType(ACol, ARow, AreaCol, AreaRow);
  if (AreaCol < 0 || AreaCol >= Columns()->Count()) return;
  TColumnEh* Column = Columns()->Items(AreaCol);
  TCanvas* C = Canvas();
  const bool Is3D = IsCell3D(ACol, ARow, State);
  if (Is3D) State << gdFixed;
  const bool ByThemes = IsDrawCellByThemes(ACol, ARow, Is3D, Area, State);
  TColumnFooterEh* Footer = Column->UsedFooter(AreaRow);
  TFont F;
  // A footer's own font counts only if it was set, and its colour only if it is not clDefault.
  // Otherwise the grid's common footer settings apply.
  F.Assign(Footer && Footer->FontStored() ? Footer->Font() : FFooterParams->Font());
  TColor Background = Footer && Footer->Color() != clDefault ? Footer->Color() : FFooterParams->GetColor();
  TAlignment Alignment = Footer ? Footer->Alignment() : taLeftJustify;
  String Text = Footer ? GetFooterValue(AreaRow, Column) : String();
  GetFooterParams(AreaCol, AreaRow, Column, &F, Background, Alignment, State, Text);
  const bool Highlight = HighlightFixedCellColor(ACol, ARow, &F, Background, false, State, Area);
  // With default drawing off nothing is painted here, and OnDrawFooterCell below has to paint the
  // whole cell. With it on, the handler paints over the finished cell.
  if (FDefaultDrawing) {
    TDBGridEhFixedCellStateEh St = FixedState(FFooterParams->GetActualFillStyle(), Background, F.Color(),
                                              Is3D && !ByThemes, Highlight);
    TRect Inside;
    ActualStyle()->DrawFixedCellBackground(this, C, ARect, true, Inside, State, St, nullptr);
    C->Font()->Assign(&F);
    // The margin is 1 inside a 3D frame and 2 otherwise, and a themed gradient footer also gets 2.
    // A flat grid takes one off the vertical margin, giving 0 or 1.
    const Integer Margin = Is3D && !(ByThemes && FFooterParams->GetActualFillStyle() == cfstGradientEh) ? 1 : 2;
    WriteCellText(Column, C, false, Margin, Flat() ? Margin - 1 : Margin, Alignment, Column->Layout(),
                  Footer && Footer->WordWrap() && FAllowWordWrap, Footer && Footer->EndEllipsis(), Text, ARect);
    if (Is3D && !ByThemes) Draw3DCellFrame(C, ARect, Flat(), true, true, Highlight);
  }
  if (OnDrawFooterCell) OnDrawFooterCell(this, AreaCol, AreaRow, Column, ARect, State);
}

// ---- multi-line title tree ----------------------------------------------------------------------------------------
void TDBGridMultiTitleTreeListEh::CreateFieldTree(TCustomDBGridEh* AGrid) {
  // Starts with one leaf for each column, holding the full caption, then groups neighbouring
  // leaves that share their first word under a common band. Captions "Address|City",
  // "Address|Street" and "Name" give a band "Address" over "City" and "Street", with "Name"
  // standing beside it.
  Clear();
  const bool ColLines = AGrid->Options().Contains(dgColLines);
  const bool TitleVLines = AGrid->TitleParams()->VertLines();
  const Integer RowH = AGrid->RowCount() > 0 ? AGrid->RowHeights(0) : 0;
  TDBGridColumnsEh* Cols = AGrid->Columns();
  std::vector<TDBGridMultiTitleNodeEh*> Leaves;
  for (Integer I = 0; I < Cols->Count(); ++I) {
    TColumnEh* Col = Cols->Items(I);
    // Hidden columns keep a leaf so that leaves and columns stay in step. Their width is chosen so
    // that, after the correction below, width and line width add up to 0 and the bands above do
    // not grow.
    Integer W = Col->Visible() ? Col->Width() : (ColLines ? -1 : 0);
    TDBGridMultiTitleNodeEh* N = AddChild(GetRoot(), Col->Title()->Caption(), naAddChildEh, W, RowH);
    N->SetColumn(Col);
    N->SetNodeType(gmtnColumnTitleEh);
    // An always drawn filter button takes its part of the title, as the sort marker does.
    N->SetWIndent((Col->Title()->SortMarker() != smNoneEh ? 16 : 0) +
                  (AGrid->STFilter()->FilterButtonDrawTime() == fbdtAlwaysEh ? Col->Title()->GetFilterButtonAreaWidth()
                                                                              : 0));
    // Makes the node's width plus its line equal to the column's real span when title lines and
    // column lines differ. For a column 80 wide, column lines without title lines give 81 + 0, and
    // title lines without column lines give 79 + 1.
    if (TitleVLines) {
      N->VLineWidth = 1;
      if (!ColLines) N->FWidth -= 1;
    } else {
      N->VLineWidth = 0;
      if (ColLines) N->FWidth += 1;
    }
    Leaves.push_back(N);
  }
  const String Delims("|");
  // Each merge changes the tree, so the search starts again from the first leaf. That also builds
  // deeper bands: "A|B|C" and "A|B|D" are first joined under "A", then the remaining "B|C" and
  // "B|D" under "B". A merge strips a word from its leaves, so the loop ends when no leaf has a
  // second word.
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (size_t I = 0; I < Leaves.size() && !Changed; ++I) {
      Integer Pos = 0;
      ExtractWordPosEh(2, Leaves[I]->Text(), Delims, Pos);
      // No second word means the leaf has only its own title left and starts no band.
      if (Pos == 0) continue;
      const String Prefix = ExtractWordEh(1, Leaves[I]->Text(), Delims);
      TDBGridMultiTitleNodeEh* From = Leaves[I];
      size_t J = I;
      // Cuts the text at the start of its second word, so "Address|City" becomes "City". A leaf
      // reading just "Address" that follows it in the same group becomes empty and stands untitled
      // under the band.
      auto Strip = [&](TDBGridMultiTitleNodeEh* N) {
        Integer P = 0;
        ExtractWordPosEh(2, N->Text(), Delims, P);
        N->SetText(P > 0 ? N->Text().mid(P - 1) : String());
      };
      // Only direct neighbours on the same level under the same parent are joined. Equal words
      // separated by another column give two bands. A leaf is stripped only after the next one has
      // been compared, and Prefix was copied before any text changed.
      while (J + 1 < Leaves.size() && ExtractWordEh(1, Leaves[J + 1]->Text(), Delims) == Prefix &&
             Leaves[J + 1]->Level() == Leaves[I]->Level() && Leaves[J + 1]->Parent() == Leaves[I]->Parent()) {
        Strip(Leaves[J]);
        ++J;
      }
      TDBGridMultiTitleNodeEh* To = Leaves[J];
      Strip(To);
      if (From->Parent() == To->Parent()) {
        Union(From, To, 20, Prefix);
        Changed = true;
      }
    }
  }
  // Must come last, since the heights depend on the final texts, widths and nesting.
  AGrid->CalcMultiTitleNodeHeights(GetRoot());
}

void TDBGridMultiTitleTreeListEh::Clear() {
  TTreeListEh::Clear();
  // The root's type is set again after each clearing, because the climbs through the bands stop at
  // gmtnRootEh.
  GetRoot()->SetNodeType(gmtnRootEh);
}

// Each call returns the same object, so the values of one title are lost as soon as the next title
// or band is filled in.
TDBGridDrawTitleCellParamsEh* TCustomDBGridEh::TitleDrawParams() { return FTitleCellDrawState; }

// Searches the tree for the leaf that holds the column, and returns null if there is no tree, the
// index is out of range or no leaf matches. Comparing the column itself makes the result
// independent of the order of the leaves.
TDBGridMultiTitleNodeEh* TCustomDBGridEh::LeafNode(Integer DataCol) const {
  if (!FHeadTree || DataCol < 0 || DataCol >= Columns()->Count()) return nullptr;
  TColumnEh* Column = Columns()->Items(DataCol);
  for (TBaseTreeNodeEh* N = FHeadTree->GetFirst(); N; N = FHeadTree->GetNext(N)) {
    auto* M = static_cast<TDBGridMultiTitleNodeEh*>(N);
    if (M->NodeType() == gmtnColumnTitleEh && M->Column() == Column) return M;
  }
  return nullptr;
}

// Heights of the title bands below Node: every child's subtree plus its own wrapped text; the tallest sets
// the height of all.
Integer TCustomDBGridEh::CalcMultiTitleNodeHeights(TDBGridMultiTitleNodeEh* Node) {
  if (!Node || Node->Count() == 0) return 0;
  if (!HandleAllocated() && !FMeasureCanvas) {
    // Without a window the screen measures.
    TCanvas Screen;
    HDC DC = GetDC(0);
    Screen.SetHandle(DC);
    // With the canvas set, the call below and its recursion skip this block and all measure on the
    // same device context. The guard is declared after Screen, so it detaches and releases the
    // context before Screen is destroyed, also when measuring throws.
    FMeasureCanvas = &Screen;
    auto Release = ScopeGuard([&] {
      FMeasureCanvas = nullptr;
      Screen.SetHandle(0);
      ReleaseDC(0, DC);
    });
    return CalcMultiTitleNodeHeights(Node);
  }
  TCanvas* C = FMeasureCanvas ? FMeasureCanvas : Canvas();
  std::vector<Integer> Sub(size_t(Node->Count()), 0);
  Integer Max = 0;
  const bool Solid = FTitleParams->GetActualFillStyle() == cfstSolidEh;
  for (Integer I = 0; I < Node->Count(); ++I) {
    TDBGridMultiTitleNodeEh* Ch = Node->Items(I);
    // Children come first: their subtree must be measured, and its heights set, before this band
    // can be placed above it.
    Sub[size_t(I)] = Ch->Count() > 0 ? CalcMultiTitleNodeHeights(Ch) : 0;
    const bool Leaf = Ch->NodeType() == gmtnColumnTitleEh;
    C->Font()->Assign(Leaf && Ch->Column() ? Ch->Column()->Title()->Font() : FTitleParams->Font());
    Integer Extra = 0;
    if (Solid) Extra = Leaf ? (Flat() ? 3 : 2) : (Flat() && I > 0 ? 1 : 0);
    // Width left for the text after padding, sort marker or filter button, and borders. A solid
    // leaf 80 wide with a marker, in a grid that is not flat, has 80 - 4 - 16 - 2 = 58. At least 1
    // is kept so that narrow columns can still be measured.
    Integer Avail = std::max(1, Ch->Width() - 4 - Ch->WIndent() - Extra);
    String Text = Ch->Text();
    // An untitled node is measured as a space, so it keeps the height of one line.
    if (Text.isEmpty()) Text = " ";
    Integer Own = 0;
    // Hidden columns have no positive width here and add no height of their own.
    if (Ch->Width() > 0) {
      if (Leaf && Ch->Column() && Ch->Column()->Title()->Orientation() == tohVertical) {
        // Vertical text runs upwards, so its length decides the height.
        Own = C->TextWidth(Text) + 6;
      } else {
        TRect R(0, 0, Avail, 0);
        // DT_CALCRECT only measures: it extends the rectangle down to fit the wrapped text and
        // paints nothing. DT_NOPREFIX counts an ampersand as an ordinary character.
        DrawText(C->Handle(), Text, -1, &R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        Own = R.Height() + FTitleParams->VTitleMargin();
      }
    }
    Integer Total = Own > 0 ? Sub[size_t(I)] + Own : Sub[size_t(I)];
    if (Node == FHeadTree->GetRoot() && FTitleParams->BorderInFillStyle()) Total += 1;
    Max = std::max(Max, Total);
  }
  // A second pass is needed because the tallest child is known only now. A leaf takes the full
  // height, and a band takes what its subtree leaves over. With texts 20 high, "Address" over
  // "City" gives a maximum of 40, so a single "Name" beside it gets 40, "Address" 20 and "City"
  // keeps its 20.
  for (Integer I = 0; I < Node->Count(); ++I) {
    TDBGridMultiTitleNodeEh* Ch = Node->Items(I);
    Ch->SetHeight(Ch->Count() > 0 ? Max - Sub[size_t(I)] : Max);
  }
  Node->SetHeight(Max);
  return Max;
}
