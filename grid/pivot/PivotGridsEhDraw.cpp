// Painting of the pivot grid: the cell parameters of the four kinds of cells, per-cell draw parameters an
// application may change, total captions, value formats, expand signs, filter buttons, sort markers and the
// group captions that stay in sight while scrolling.
#include <algorithm>

#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/pivot/PivotGridsEh.h"

// Paints a pivot grid and keeps the fonts and colours it paints with. A paint pass clears the
// record of covered cells, lets the base grid paint its cells through DrawCell, then lays the
// captions of scrolled groups over the result. DrawCell picks a painter by the kind of the cell.
// The axis and data painters first fill one shared FDrawParams object, and for data cells an
// application handler may change it before it is used. An axis text running over empty neighbours
// marks them in FPaintedCells, so that their own painting is skipped.
IMPLEMENT_CLASS(TPivotGridCellParamsEh, TPersistent)
IMPLEMENT_CLASS(TPivotCellDrawParamsEh, TPersistent)

namespace {
TColor StyleColor(TColor C) { return StyleServices()->GetSystemColor(C); }
}  // namespace

// ---- TPivotGridCellParamsEh -------------------------------------------------------------------------------------

TPivotGridCellParamsEh::TPivotGridCellParamsEh(TCustomPivotGridEh* AGrid) : FGrid(AGrid) {
  // The five fonts share one handler, and FontChanged tells them apart by comparing Sender with
  // the stored pointers. A font added here therefore also needs its line in FontChanged and in
  // RefreshDefaultFonts.
  for (auto* F : {&FAxisFont, &FAxisAggregateFont, &FDataFont, &FDataAggregateFont, &FFieldNameFont}) {
    *F = std::make_unique<TFont>();
    (*F)->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
  }
  // Has to follow the loop, because it writes into the fonts just created. The copies do not count
  // as changes by the user, since CopyDefaultFont raises FInternalFontSetting around them.
  RefreshDefaultFonts();
}

TPivotGridCellParamsEh::~TPivotGridCellParamsEh() = default;

TFont* TPivotGridCellParamsEh::DefaultFont() { return FGrid ? FGrid->Font() : nullptr; }

// Copies the grid's font while FInternalFontSetting is up. Assign and SetStyle can both fire
// OnChange, and without the flag FontChanged would take the copy for an explicit setting and clear
// the very parent flag that asked for it. The guard lowers the flag even when Assign throws.
// Without a grid the font stays as it is.
void TPivotGridCellParamsEh::CopyDefaultFont(TFont* Font, bool Bold) {
  TFont* D = DefaultFont();
  if (!D) return;
  FInternalFontSetting = true;
  auto Done = ScopeGuard([&] { FInternalFontSetting = false; });
  Font->Assign(D);
  if (Bold) Font->SetStyle(Font->Style() << fsBold);
}

// Renews just the fonts that still follow the grid; a font changed directly has lost its parent
// flag and keeps its own look. The bold arguments have to agree with those given to
// PIVOT_PARENT_FONT_SETTER below, or a font would look different depending on which path refreshed
// it last.
void TPivotGridCellParamsEh::RefreshDefaultFonts() {
  if (FParentAxisFont) CopyDefaultFont(FAxisFont.get(), false);
  if (FParentAxisAggregateFont) CopyDefaultFont(FAxisAggregateFont.get(), true);
  if (FParentDataFont) CopyDefaultFont(FDataFont.get(), false);
  if (FParentDataAggregateFont) CopyDefaultFont(FDataAggregateFont.get(), false);
  if (FParentFieldNameFont) CopyDefaultFont(FFieldNameFont.get(), false);
}

// Changing a font directly cuts its tie to the grid's font: the matching parent flag drops, so the
// next RefreshDefaultFonts leaves it alone. The layout is worked out anew, not just repainted, as
// another font can need other row heights.
void TPivotGridCellParamsEh::FontChanged(TObject* Sender) {
  if (FInternalFontSetting) return;
  if (Sender == FAxisFont.get()) FParentAxisFont = false;
  if (Sender == FAxisAggregateFont.get()) FParentAxisAggregateFont = false;
  if (Sender == FDataFont.get()) FParentDataFont = false;
  if (Sender == FDataAggregateFont.get()) FParentDataAggregateFont = false;
  if (Sender == FFieldNameFont.get()) FParentFieldNameFont = false;
  if (FGrid) FGrid->GridLayoutChanged();
}

// Generates one setter per parent flag. Switching a flag on copies the grid's font at once;
// switching it off keeps the current font as a starting point. CopyDefaultFont suppresses
// FontChanged, so the flag set a line earlier survives the copy, and the setter has to ask for the
// repaint itself.
#define PIVOT_PARENT_FONT_SETTER(Name, Bold)                    \
  void TPivotGridCellParamsEh::SetParent##Name(bool Value) {    \
    if (FParent##Name == Value) return;                         \
    FParent##Name = Value;                                      \
    if (Value) CopyDefaultFont(F##Name.get(), Bold);            \
    if (FGrid) FGrid->Invalidate();                             \
  }
PIVOT_PARENT_FONT_SETTER(AxisFont, false)
PIVOT_PARENT_FONT_SETTER(AxisAggregateFont, true)
PIVOT_PARENT_FONT_SETTER(DataFont, false)
PIVOT_PARENT_FONT_SETTER(DataAggregateFont, false)
PIVOT_PARENT_FONT_SETTER(FieldNameFont, false)
#undef PIVOT_PARENT_FONT_SETTER

#define PIVOT_COLOR_SETTER(Name)                                 \
  void TPivotGridCellParamsEh::Set##Name(TColor Value) {         \
    if (F##Name == Value) return;                                \
    F##Name = Value;                                             \
    if (FGrid) FGrid->Invalidate();                              \
  }
PIVOT_COLOR_SETTER(AxisColor)
PIVOT_COLOR_SETTER(DataColor)
PIVOT_COLOR_SETTER(DataAggregateColor)
PIVOT_COLOR_SETTER(FieldNameColor)
#undef PIVOT_COLOR_SETTER

TColor TPivotGridCellParamsEh::ActualAxisColor() {
  // clDefault means "follow the grid", so a later change of the grid's fixed colour shows without
  // touching this object. The system colour serves when there is no grid.
  return FAxisColor == clDefault ? (FGrid ? FGrid->FixedColor() : clBtnFace) : FAxisColor;
}

TColor TPivotGridCellParamsEh::ActualDataColor() {
  return FDataColor == clDefault ? (FGrid ? FGrid->Color() : clWindow) : FDataColor;
}

// An explicit colour wins. Otherwise totals take the data colour, except on a white background,
// where a fixed tint sets them apart. Both sides go through ColorToRGB, so a system colour such as
// clWindow that resolves to white is recognised as well.
TColor TPivotGridCellParamsEh::ActualDataAggregateColor() {
  if (FDataAggregateColor != clDefault) return FDataAggregateColor;
  const TColor D = ActualDataColor();
  return ColorToRGB(D) == ColorToRGB(clWhite) ? TColor(0xF0FBFF) : D;
}

TColor TPivotGridCellParamsEh::ActualFieldNameColor() {
  return FFieldNameColor == clDefault ? StyleColor(TColor(0xF0CAA6)) : FFieldNameColor;
}

// ---- the grid's painting ----------------------------------------------------------------------------------------

TPivotGridCellParamsEh* TCustomPivotGridEh::CreateGridCellParams() { return new TPivotGridCellParamsEh(this); }

// The base class handles the message first, then the fonts that follow the grid are copied again,
// and the layout comes last because it has to measure with the new fonts. The check covers a font
// message that arrives while no cell parameters exist.
void TCustomPivotGridEh::CMFontChanged(TMessage& Message) {
  TCustomGridEh::Dispatch(&Message);
  if (FGridCellParams) FGridCellParams->RefreshDefaultFonts();
  GridLayoutChanged();
}

// Sizes are set before the event, so a handler of OnGridLayoutChanged already sees the new row
// heights and column widths, and what it changes is still covered by the repaint that follows.
void TCustomPivotGridEh::GridLayoutChanged() {
  SetRowHeightsColumnWidths();
  DoGridLayoutChanged();
  Invalidate();
}

void TCustomPivotGridEh::DoGridLayoutChanged() {
  if (OnGridLayoutChanged) OnGridLayoutChanged(this);
}

// Tells whether an axis text to the left has already run over this cell in the current pass. The
// column vectors grow only as far as the last marked row, so an index past the end simply means
// "not covered".
bool TCustomPivotGridEh::CellPaintedInPass(Integer ACol, Integer ARow) const {
  if (ACol < 0 || ACol >= Integer(FPaintedCells.size())) return false;
  const std::vector<bool>& C = FPaintedCells[size_t(ACol)];
  return ARow >= 0 && ARow < Integer(C.size()) && C[size_t(ARow)];
}

// While a load is shown, the stored bitmap stands in for the whole grid and no cell is touched.
void TCustomPivotGridEh::Paint() {
  if (FShowingLoadingMode && FLoadingModeBitmap) {
    Canvas()->Draw(0, 0, FLoadingModeBitmap.get());
    return;
  }
  // The marks belong to one pass. Left over from the pass before, they would keep cells blank
  // after a scroll or a change of column widths. Group captions and the "not loaded" box are drawn
  // after the cells, as the cells would otherwise paint over them.
  FPaintedCells.assign(size_t(std::max(0, FullColCount())), std::vector<bool>());
  TCustomGridEh::Paint();
  DrawTopGroupCaptions();
  if (!PivotFields() || PivotFields()->Count() == 0) DrawDataNotLoaded();
}

// Centres the text in the client area and frames it. With a client width of 400 and a text width
// of 100 the text starts at 150 and the box, inflated by 5, spans 145 to 255. The brush is cleared
// for the text and has to be made solid again before FrameRect uses it.
void TCustomPivotGridEh::DrawDataNotLoaded() {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  const String Text = GridLibLanguageConsts()->PivotDataIsNotLoadedEh();
  TSize S = C->TextExtent(Text);
  S.cy += 2;
  TRect R(0, 0, S.cx, S.cy);
  const TRect Client(0, 0, ClientWidth(), ClientHeight());
  R.Offset((Client.Width() - S.cx) / 2, (Client.Height() - S.cy) / 2);
  TRect Box = R;
  Box.Inflate(5, 5);
  C->Brush()->SetColor(Color());
  C->FillRect(Box);
  C->Font()->SetColor(Font()->Color());
  C->Brush()->SetStyle(bsClear);
  C->TextOut(R.Left, R.Top + 1, Text);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(MixColorsEh(Font()->Color(), Color(), 128));
  C->FrameRect(Box);
}

// The cell's flags can only take a line away: a line the base class has hidden stays hidden. This
// is how the rows of one group appear as a single tall cell.
void TCustomPivotGridEh::GetCellLineParams(Integer ACol, Integer ARow, bool& ExtendToCorner, TColor& Color,
                                           bool& Visible, TGridCellBorderTypeEh LineSide) {
  TCustomGridEh::GetCellLineParams(ACol, ARow, ExtendToCorner, Color, Visible, LineSide);
  TPivotCellEh* P = GetVisPivotGridArray(ACol, ARow);
  if (!P) return;
  if (LineSide == cbtRightEh) Visible = Visible && P->DrawRightLine;
  if (LineSide == cbtBottomEh) Visible = Visible && P->DrawDownLine;
}

// Draws the lines first, then gives the rest to the painter for the cell's kind. Positions without
// a pivot cell, and kinds without a painter, are still filled, so nothing of an earlier picture
// stays behind.
void TCustomPivotGridEh::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  TRect R = ARect;
  DrawCellGridLines(ACol, ARow, R, State, TSet<TGridCellBorderTypeEh, 8>{cbtBottomEh, cbtRightEh});
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  const bool Fixed = State.Contains(gdFixed);
  C->Brush()->SetColor(Fixed ? FixedColor() : Color());
  TPivotCellEh* P = GetVisPivotGridArray(ACol, ARow);
  if (!P) {
    C->FillRect(R);
    return;
  }
  switch (P->CelType) {
    case sctFieldNameForRowEh:
    case sctFieldNameForColEh:
      DrawFieldNameCell(ACol, ARow, R, State, P);
      break;
    case sctAxisValueEh:
    case sctValuesColCaptionEh:
      DrawAxisValueCell(ACol, ARow, R, State, P);
      break;
    case sctDataEh:
    case sctHorzAggregateData:
    case sctVertAggregateData:
      DrawDataCell(ACol, ARow, R, State, P);
      break;
    default:
      C->FillRect(R);
      break;
  }
  const bool MultiSelected = SelectionIsRange() && State.Contains(gdSelected);
  // The focus frame is left out in the designer, when the editor is constantly open over the cell,
  // and for a selected range, which is shown by its colour alone.
  if (State.Contains(gdFocused) && !(ComponentState().Contains(csDesigning)) &&
      !(Options().Contains(goEditingEh) && Options().Contains(goAlwaysShowEditorEh)) && !MultiSelected) {
    C->Brush()->SetColor(clWhite);
    C->Font()->SetColor(clBlack);
    C->DrawFocusRect(R);
  }
}

// Cells are painted on the engine's reflected canvas in right-to-left reading, so their parts are laid out left
// to right there and come out mirrored; rectangles in window coordinates (mouse, drop-down, the captions drawn
// after the cells) are mirrored here.
bool TCustomPivotGridEh::MirrorInWindow() const { return UseRightToLeftAlignment() && !CanvasRightToLeftReflected(); }

// Takes a strip of SignAreaWidth at the leading edge, which is the right edge when window
// coordinates need mirroring. Callers must cut the same strip from their text. The brush colour is
// restored, since the caller goes on to write text on that background.
void TCustomPivotGridEh::DrawExpandSign(const TRect& ARect, bool Expanded) {
  TRect S(ARect.Left, ARect.Top, ARect.Left + SignAreaWidth(), ARect.Bottom);
  if (MirrorInWindow()) S = TRect(ARect.Right - SignAreaWidth(), ARect.Top, ARect.Right, ARect.Bottom);
  const TColor SavedBrush = Canvas()->Brush()->Color();
  DrawTreeElementEh(Canvas(), S, Expanded ? 4 : 9, tvgsClassicEh, true, false, 1.0, 1.0, false);
  Canvas()->Brush()->SetColor(SavedBrush);
}

// The marker is 9 pixels wide and 5 high, 4 pixels off the right edge and centred vertically: in a
// cell 21 high it starts 8 below the top. Callers take 16 pixels off their text, which clears the
// 13 the marker reaches in.
void TCustomPivotGridEh::DrawSortMarkerAt(const TRect& ARect, TSortOrderEh Order) {
  TRect M(ARect.Right - 13, ARect.Top + (ARect.Height() - 5) / 2, ARect.Right - 4,
          ARect.Top + (ARect.Height() - 5) / 2 + 5);
  DBGridEhDefaultStyle()->DrawSortMarkerNew(Canvas(), smstSolidEh, Order == soAscEh ? smUpEh : smDownEh, false, M,
                                            clBtnHighlight, clBtnShadow, clBtnShadow);
}

// The button gets at most half of the cell's width, so a narrow column keeps room for its name: in
// a cell 20 wide it is no wider than 10. Painting, text layout and GetCellContentRect all take the
// place from here, which keeps them in agreement.
TRect TCustomPivotGridEh::FilterButtonRect(const TRect& CellRect) {
  Integer W = DefaultEditButtonWidthEh() + (ThemesEnabledEh() ? 0 : 1);
  W = std::min(W, CellRect.Width() / 2);
  const Integer H = std::min(DefaultEditButtonHeightEh(W, false), CellRect.Height());
  const Integer Top = CellRect.Top + (CellRect.Height() - H) / 2;
  if (MirrorInWindow()) return TRect(CellRect.Left, Top, CellRect.Left + W, Top + H);
  return TRect(CellRect.Right - W, Top, CellRect.Right, Top + H);
}

// The pressed look lasts while the filter list is open for this cell's field. For a filtered field
// the brush is left at the highlight colour, so the caller has to set its own colour again before
// writing text.
void TCustomPivotGridEh::DrawFilterButton(Integer ACol, Integer ARow, const TRect& ARect, TPivotCellEh* PivotCel) {
  (void)ACol;
  (void)ARow;
  const TRect B = FilterButtonRect(ARect);
  const bool Filtered = PivotCel->PivotField && PivotCel->PivotField->KeyValueStates() &&
                        PivotCel->PivotField->KeyValueStates()->HaveHiddenKeys();
  const bool Pressed = FFilterListVisible && FFilterField == PivotCel->PivotField;
  DrawButtonControlEh(Canvas(), B, Canvas()->Brush()->Color(), bcsDropDownEh, Pressed ? 1 : 0, true, Filtered, true,
                      cbUnchecked);
  if (Filtered) {
    // A filtered field's button is framed, so the filter is seen without opening the list.
    Canvas()->Brush()->SetColor(clHighlight);
    Canvas()->FrameRect(B);
  }
}

// Returns the part of a cell left for its text, following the parts the painters lay out. Leading
// and trailing cuts swap sides under MirrorInWindow, so the cases below are written once for both
// reading directions.
TRect TCustomPivotGridEh::GetCellContentRect(Integer ACol, Integer ARow, TPivotCellEh* PivotCel, const TRect& CellRect) {
  TRect R = CellRect;
  const bool Rtl = MirrorInWindow();
  auto CutLeading = [&](Integer W) {
    if (Rtl)
      R.Right -= W;
    else
      R.Left += W;
  };
  auto CutTrailing = [&](Integer W) {
    if (Rtl)
      R.Left += W;
    else
      R.Right -= W;
  };
  if (PivotCel->CelType == sctFieldNameForRowEh || PivotCel->CelType == sctFieldNameForColEh) {
    const Integer Level =
        PivotCel->CelType == sctFieldNameForRowEh ? PivotCel->VertAggrLevelRow : PivotCel->HorzAggrLevelCol;
    if (Level > 0) CutLeading(SignAreaWidth());
    if (PivotCel->DrawFilterButton && FPivotOptions.Contains(pgoDataFiltersEh))
      CutTrailing(FilterButtonRect(CellRect).Width());
    if (PivotCel->CelType == sctFieldNameForRowEh && FDataSortColNum < 0 && FPivotOptions.Contains(pgoDataSortingEh))
      CutTrailing(16);
  } else if (PivotCel->CelType == sctAxisValueEh) {
    // A row-axis text may run over empty cells to its right, so the content is as wide as the
    // whole span. Passing false keeps this query from marking cells as painted.
    if (ACol < FStartDataCol && ARow >= FStartDataRow) {
      const Integer Span = GetSpanWidth(ACol, ARow, false);
      if (Rtl)
        R.Left = R.Right - Span;
      else
        R.Right = R.Left + Span;
    }
    if (PivotCel->ShowGroupingSign) CutLeading(SignAreaWidth());
  }
  // These are the same 2 pixels the painters pass to WriteCellText as the text's offset.
  R.Left += 2;
  R.Top += 2;
  return R;
}

// Grand-total captions are decided by position and come before the ShowValue test, so they appear
// even in cells that hide their value. With 12 visible columns, 2 of them grand totals, the
// caption stands in column 10, the first of the two. Elsewhere the key's caption is used, and a
// subtotal level above 0 appends the word for a total, unless the caption is empty.
String TCustomPivotGridEh::AxisCellDisplayText(Integer ACol, Integer ARow, TPivotCellEh* P) {
  if (P->CelType == sctFieldNameForRowEh || P->CelType == sctFieldNameForColEh ||
      P->CelType == sctValuesColCaptionEh)
    return P->ShowValue ? VarToStr(P->Value) : String();
  const Integer C = ActualColFldsCount();
  if (!DataSourceIsEmpty()) {
    // The grand-total captions.
    if (FShowGrandTotalRows && ACol == 0 && ARow == FVisPivotRowCount - 1 && ARow >= FStartDataRow)
      return GridLibLanguageConsts()->GrandTotalEh();
    const Integer FirstGtCol = FVisPivotColCount - GrandTotalColCount();
    if (FShowGrandTotalCols && ACol == FirstGtCol && ARow == C && ACol >= FStartDataCol)
      return GridLibLanguageConsts()->GrandTotalEh();
  }
  if (!P->ShowValue) return String();
  const bool RowAxis = ACol < FStartDataCol;
  String Text = PivotAxisKeyCaptionEh(P, RowAxis);
  const bool Subtotal = RowAxis ? P->VertAggrLevelRow > 0 : P->HorzAggrLevelCol > 0;
  if (!Text.isEmpty() && Subtotal) Text += " " + GridLibLanguageConsts()->TotalEh();
  return Text;
}

// A total covers several axis cells, and just those whose own level reaches the total's level
// carry a caption. On the row axis a cell with row level 2 and column level 1 is empty, while row
// level 1 with column level 1 or 2 shows the key. Without a pivot field the value is shown as
// plain text.
String PivotAxisKeyCaptionEh(const TPivotCellEh* P, bool RowAxis) {
  const bool Inside = RowAxis ? P->VertAggrLevelRow <= P->VertAggrLevelCol : P->HorzAggrLevelCol <= P->HorzAggrLevelRow;
  if (!Inside) return String();
  // A line of records without a key reads as such, not as an empty caption.
  if (P->Value.IsNull() || P->Value.IsEmpty())
    return P->PivotField ? GridLibLanguageConsts()->STFilterListItem_Empties() : String();
  return P->PivotField ? P->PivotField->ValueAsDispayText(P->Value) : VarToStr(P->Value);
}

// The area position counts from the first data cell and is negative on the axes: with
// FStartDataCol 2, column 0 gives -2. Without keys the lists are emptied rather than left alone,
// because the object is reused from cell to cell and would otherwise show the keys of an earlier
// one.
void TCustomPivotGridEh::FillCellLocation(TPivotCellLocationEh& Location, Integer ACol, Integer ARow, bool WithKeys) {
  Location.FCol = ACol;
  Location.FRow = ARow;
  Location.FAreaCol = ACol - FStartDataCol;
  Location.FAreaRow = ARow - FStartDataRow;
  if (WithKeys) {
    FillAxisKeys(ACol, ARow, Location.FColsAxisPos, Location.FRowsAxisPos, Location.FColsGroupLevel,
                 Location.FRowsGroupLevel);
  } else {
    Location.FColsAxisPos.clear();
    Location.FRowsAxisPos.clear();
    Location.FColsGroupLevel = Location.FRowsGroupLevel = 0;
  }
}

// The font test is the counterpart of the one in PivotAxisKeyCaptionEh, and the two overlap on
// equality. With row level 1, column level 1 has both caption and total font, column level 0 has
// the font but no caption, and column level 2 has the caption in the plain font.
void TCustomPivotGridEh::FillAxisValueDrawParams(TPivotCellDrawParamsEh* Params, Integer ACol, Integer ARow,
                                                 TPivotCellEh* P) {
  FillCellLocation(*Params, ACol, ARow, false);
  Params->FValue = P->Value;
  Params->FillColor = FGridCellParams->ActualAxisColor();
  const bool RowAggr = ACol < FStartDataCol && P->VertAggrLevelRow > 0 && P->VertAggrLevelRow >= P->VertAggrLevelCol;
  const bool ColAggr =
      ACol >= FStartDataCol && P->HorzAggrLevelCol > 0 && P->HorzAggrLevelCol >= P->HorzAggrLevelRow;
  Params->InitFont(RowAggr || ColAggr ? FGridCellParams->AxisAggregateFont() : FGridCellParams->AxisFont());
  Params->SignType = pcstNonEh;
  Params->DisplayValue = AxisCellDisplayText(ACol, ARow, P);
}

// Adds up the widths of the row-axis cells a text may use: its own and the empty axis cells
// directly to the right. With widths 80, 60 and 70, where the second cell is empty and the third
// has a text, the result is 140. With MarkPainted the absorbed cells are recorded, which helps
// only if they are painted after this one.
Integer TCustomPivotGridEh::GetSpanWidth(Integer ACol, Integer ARow, bool MarkPainted) {
  Integer W = ColWidths(ACol);
  for (Integer C = ACol + 1; C < FStartDataCol && C < ColCount(); ++C) {
    TPivotCellEh* Next = GetVisPivotGridArray(C, ARow);
    if (!Next || Next->CelType != sctAxisValueEh || !AxisCellDisplayText(C, ARow, Next).isEmpty()) break;
    // An empty cell that continues a group above is no room for the text.
    if (Next->MasterRow >= 0 && !Next->ShowValue && Next->VertAggrLevelRow == 0) break;
    W += ColWidths(C);
    if (MarkPainted) {
      if (Integer(FPaintedCells.size()) > C) {
        std::vector<bool>& Col = FPaintedCells[size_t(C)];
        if (Integer(Col.size()) <= ARow) Col.resize(size_t(ARow) + 1, false);
        Col[size_t(ARow)] = true;
      }
    }
  }
  return W;
}

void TCustomPivotGridEh::DrawAxisValueCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State,
                                           TPivotCellEh* P) {
  // A neighbour's text already lies here; filling the cell now would cut that text off.
  if (CellPaintedInPass(ACol, ARow)) return;
  TCanvas* C = Canvas();
  TRect R = ARect;
  if (ACol < FStartDataCol && ARow >= FStartDataRow && P->CelType == sctAxisValueEh) {
    const Integer Span = GetSpanWidth(ACol, ARow, true);
    // The neighbours' right lines stay where they are; the text runs on over them.
    R.Right = R.Left + Span - (Span > ColWidths(ACol) ? 1 : 0);
  }
  // Fills the shared parameters, so whatever is needed from them has to be read before another
  // cell is prepared.
  FillAxisValueDrawParams(FDrawParams.get(), ACol, ARow, P);
  TColor Fill = FDrawParams->FillColor;
  // The axis cells of the current row and column are tinted towards the highlight colour, so the
  // position of the current data cell can be read off both axes.
  if (ACol == Col() || ARow == Row()) Fill = MixColorsEh(Fill, clHighlight, 85);
  C->Brush()->SetColor(Fill);
  C->Font()->Assign(FDrawParams->Font());
  C->FillRect(R);
  bool ShowValue = P->ShowValue, ShowSign = P->ShowGroupingSign;
  String Text = FDrawParams->DisplayValue;
  // A continued group at the top of the scrollable rows is captioned by DrawTopGroupCaptions.
  if (ACol < FStartDataCol && P->MasterRow >= 0 && !P->DrawDownLine && ARow == TopRow()) {
    TPivotCellEh* Below = GetVisPivotGridArray(ACol, ARow + 1);
    ShowValue = Below && Below->VertAggrLevelCol == P->VertAggrLevelCol && Below->VertAggrLevelRow == P->VertAggrLevelRow;
    ShowSign = false;
    if (!ShowValue) Text.clear();
  }
  TRect TextR = R;
  if (ShowSign) {
    TPivotAxisTreeNodeEh* Node = ACol < FStartDataCol ? P->RowsTreeNode : P->ColsTreeNode;
    DrawExpandSign(R, Node ? Node->Expanded() : true);
    TextR.Left += SignAreaWidth();
  }
  // Only the lowest caption row over the data shows the marker of a data sort. FDataSortColNum is
  // a column of the source array, so the visible column has to be translated before the two are
  // compared.
  const bool CaptionRow = ARow == FStartDataRow - 1 && ACol >= FStartDataCol;
  if (CaptionRow && FDataSortColNum >= 0) {
    Integer SrcRow = 0, SrcCol = 0;
    VisPivotPosToSrcArrayPos(ACol, ARow, SrcRow, SrcCol);
    if (SrcCol == FDataSortColNum) {
      DrawSortMarkerAt(R, FDataSortOrder);
      TextR.Right -= 16;
    }
  }
  (void)State;
  // The second half of the test lets grand-total captions through, whose cells may have ShowValue
  // off.
  if (ShowValue || !Text.isEmpty())
    WriteCellText(C, TextR, false, 2, 2, Text, taLeftJustify, 0, false, false);
}

// The parts are drawn from the outside in, and each one narrows TextR for the next. With a cell
// 120 wide and a button of 18, the sort marker is placed against 102, at 89 to 98, and the text
// ends at 86.
void TCustomPivotGridEh::DrawFieldNameCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State,
                                           TPivotCellEh* P) {
  (void)State;
  TCanvas* C = Canvas();
  C->Brush()->SetColor(FGridCellParams->ActualFieldNameColor());
  C->Font()->Assign(FGridCellParams->FieldNameFont());
  C->FillRect(ARect);
  TRect TextR = ARect;
  const Integer Level = P->CelType == sctFieldNameForRowEh ? P->VertAggrLevelRow : P->HorzAggrLevelCol;
  if (Level > 0 && (P->CelType == sctFieldNameForRowEh || P->ShowValue)) {
    DrawExpandSign(ARect, P->Expanded);
    TextR.Left += SignAreaWidth();
  }
  if (P->DrawFilterButton && FPivotOptions.Contains(pgoDataFiltersEh)) {
    DrawFilterButton(ACol, ARow, ARect, P);
    TextR.Right -= FilterButtonRect(ARect).Width();
  }
  // Field names show their own sort order only while no data column sorts the rows.
  if (P->CelType == sctFieldNameForRowEh && FDataSortColNum < 0 && FPivotOptions.Contains(pgoDataSortingEh) &&
      P->PivotField) {
    DrawSortMarkerAt(TextR, P->PivotField->SortOrder());
    TextR.Right -= 16;
  }
  // DrawFilterButton may have left the highlight colour in the brush, so the background is set
  // again before the text.
  C->Brush()->SetColor(FGridCellParams->ActualFieldNameColor());
  if (P->ShowValue) WriteCellText(C, TextR, false, 2, 2, VarToStr(P->Value), taLeftJustify, 0, false, false);
}

// Columns repeat the value fields in order, so the remainder picks the field: with data starting
// at column 2 and three value fields, source column 6 gives (6 - 2) % 3 = 1, the second one. A
// field's own format goes first, then counts are written plainly as 12 and not 12.00, and other
// sums get two decimals.
String TCustomPivotGridEh::DataCellDisplayText(Integer SrcCol, TPivotCellEh* P) {
  if (!P->ShowValue || P->Value.IsNull() || P->Value.IsEmpty()) return String();
  const Integer V = ActualValueFieldsCount();
  TPivotFieldValueInfoEh* Info = nullptr;
  if (V > 0 && SrcCol >= FStartDataCol) Info = ActualValueFields()->Items((SrcCol - FStartDataCol) % V);
  if (!VarIsNumeric(P->Value)) return VarToStr(P->Value);
  const double D = P->Value.AsDouble();
  if (Info && !Info->DisplayFormat().isEmpty()) return FormatFloat(Info->DisplayFormat(), D);
  if (Info && Info->SumFunction() == svtCountEh) return FloatToStr(D);
  if (!Info) return FloatToStr(D);
  return FormatFloat("#,##0.00", D);
}

// For a plain data cell FillColor is not touched here, so the caller has to set it first, as
// DrawDataCell does; total cells get their own colour. SignType is reset because a handler may
// have asked for a sign in the cell painted before.
void TCustomPivotGridEh::FillDataDrawParams(TPivotCellDrawParamsEh* Params, Integer ACol, Integer ARow,
                                            TGridDrawState State, TPivotCellEh* P) {
  Integer SrcRow = 0, SrcCol = 0;
  VisPivotPosToSrcArrayPos(ACol, ARow, SrcRow, SrcCol);
  FillCellLocation(*Params, ACol, ARow, true);
  Params->FValue = P->Value;
  Params->FDrawState = State;
  if (P->CelType == sctDataEh) {
    Params->InitFont(FGridCellParams->DataFont());
  } else {
    Params->FillColor = FGridCellParams->ActualDataAggregateColor();
    Params->InitFont(FGridCellParams->DataAggregateFont());
  }
  Params->SignType = pcstNonEh;
  Params->DisplayValue = DataCellDisplayText(SrcCol, P);
}

void TCustomPivotGridEh::FillCellDrawParams(TPivotCellDrawParamsEh* Params, Integer ACol, Integer ARow,
                                            TGridDrawState State, TPivotCellEh* P) {
  if (P->IsDataKind())
    FillDataDrawParams(Params, ACol, ARow, State, P);
  else if (P->CelType == sctFieldNameForRowEh || P->CelType == sctFieldNameForColEh)
    FillFieldNameDrawParams(Params, ACol, ARow, P);
  else
    FillAxisValueDrawParams(Params, ACol, ARow, P);
}

// Canvas and parameters are prepared before the event, so a handler that paints the cell itself
// starts from the usual font and colour. When it reports Processed, nothing more is drawn here;
// otherwise its changes to the parameters are used.
void TCustomPivotGridEh::DrawDataCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State,
                                      TPivotCellEh* P) {
  TCanvas* C = Canvas();
  const TColor DataColor = FGridCellParams->ActualDataColor();
  C->Brush()->SetColor(DataColor);
  C->Font()->Assign(FGridCellParams->DataFont());
  FDrawParams->FillColor = DataColor;
  FillDataDrawParams(FDrawParams.get(), ACol, ARow, State, P);
  if (OnDrawDataCell) {
    bool Processed = false;
    OnDrawDataCell(this, ACol, ARow, FDrawParams.get(), Processed);
    if (Processed) return;
  }
  C->Font()->Assign(FDrawParams->Font());
  TColor Fill = FDrawParams->FillColor;
  const bool MultiSelected = SelectionIsRange() && State.Contains(gdSelected);
  const bool Current = ACol == Col() && ARow == Row();
  // Three strengths of selection: a cell in a range is tinted, the current cell of a focused grid
  // takes the full highlight colours, and other selected cells are tinted, in grey when the grid
  // lacks the focus.
  if (MultiSelected) {
    Fill = MixColorsEh(Fill, clHighlight, 85.33);
  } else if (State.Contains(gdSelected)) {
    if (Current && (FFocused || ContainsFocus())) {
      Fill = StyleColor(clHighlight);
      C->Font()->SetColor(StyleColor(clHighlightText));
    } else {
      Fill = MixColorsEh(Fill, FFocused || ContainsFocus() ? clHighlight : ColorToGrayEh(clHighlight), 85.33);
    }
  }
  C->Brush()->SetColor(Fill);
  C->FillRect(ARect);
  TRect TextR = ARect;
  if (FDrawParams->SignType != pcstNonEh) {
    // The sign sits in a square as high as the cell: a height of 20 gives a figure of 16 by 16
    // after the inset, and the text starts 20 further right. The brush returns to the cell's
    // colour for the text.
    const Integer S = ARect.Height();
    TRect Sign(ARect.Left, ARect.Top, ARect.Left + S, ARect.Top + S);
    Sign.Inflate(-2, -2);
    C->Brush()->SetColor(FDrawParams->SignFillColor);
    C->Pen()->SetColor(FDrawParams->SignFrameColor);
    if (FDrawParams->SignType == pcstRectangleEh)
      C->Rectangle(Sign);
    else
      C->Ellipse(Sign);
    C->Brush()->SetColor(Fill);
    TextR.Left += S;
  }
  WriteCellText(C, TextR, false, 2, 2, FDrawParams->DisplayValue, taRightJustify, 0, false, false);
}

// When a group's first row has scrolled out of sight, its caption is repeated in the top visible
// row, taken from the master cell. Nothing is needed while the first data row is at the top. The
// last row-axis column is left out of the loop.
void TCustomPivotGridEh::DrawTopGroupCaptions() {
  if (DataSourceIsEmpty() || TopRow() <= FStartDataRow) return;
  const Integer Top = TopRow();
  for (Integer ACol = 0; ACol < FStartDataCol - 1 && ACol < ColCount(); ++ACol) {
    TPivotCellEh* P = GetVisPivotGridArray(ACol, Top);
    TPivotCellEh* Below = GetVisPivotGridArray(ACol, Top + 1);
    if (!P || P->MasterRow < 0 || P->DrawDownLine || !Below || P->ShowValue) continue;
    if (Below->MasterRow != P->MasterRow) continue;  // the group ends on this row
    TPivotCellEh* Master = Cell(ACol, P->MasterRow);
    const TRect R = CalcCellRect(ACol, Top);
    if (R.Width() <= 0 || R.Height() <= 0) continue;
    TCanvas* C = Canvas();
    C->Brush()->SetColor(FGridCellParams->ActualAxisColor());
    C->Font()->Assign(FGridCellParams->AxisFont());
    TRect Inner = R;
    // Leaves the last pixel column alone, so the cell's right line drawn earlier stays visible.
    Inner.Right -= 1;
    C->FillRect(Inner);
    TRect TextR = Inner;
    if (Master->ShowGroupingSign) {
      TPivotAxisTreeNodeEh* Node = Master->RowsTreeNode;
      DrawExpandSign(Inner, Node ? Node->Expanded() : true);
      // This runs after the cells, in window coordinates, so the room for the sign has to change
      // sides by hand here. DrawAxisValueCell needs no such branch on the reflected canvas.
      if (MirrorInWindow())
        TextR.Right -= SignAreaWidth();
      else
        TextR.Left += SignAreaWidth();
    }
    const String Text = PivotAxisKeyCaptionEh(Master, true);
    WriteCellText(C, TextR, false, 2, 2, Text, taLeftJustify, 0, false, false);
  }
}
