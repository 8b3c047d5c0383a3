// The data grid's style, parameter objects, draw parameters, empty-data text, multi-line title tree and
// scroll bars.
#include "grid/dbgrid/DBGridEhParams.h"

#include <algorithm>
#include <cmath>

#include "framework/controls/Forms.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/Themes.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhImages.h"
#include "grid/dbgrid/DBGridEhToolCtrls.h"

// Resolves how the data grid looks and lays out its auxiliary parts. A grid holds parameter
// objects for lines, titles, indicator, footer, tree, background and empty-data text; a getter
// returns the object's own value when one is set and otherwise falls back to the grid's options,
// colours or its shared TDBGridEhStyle. Setters store the value and ask the grid to repaint or lay
// out again, and the style passes its changes on to the grids registered with it. Drawing goes
// through the style, which picks colours and then paints cell backgrounds and sort markers. The
// rest builds the tree of banded titles, the scroll bars with their navigator strip and the shared
// glyph lists, and publishes the properties for streaming.
IMPLEMENT_CLASS(TDBGridEhStyle, TComponent)
IMPLEMENT_CLASS(TDBGridLineParamsEh, TDBAxisGridLineParamsEh)
IMPLEMENT_CLASS(TDBGridTitleParamsEh, TPersistent)
IMPLEMENT_CLASS(TDBGridIndicatorParamsEh, TPersistent)
IMPLEMENT_CLASS(TDBGridFooterParamsEh, TPersistent)
IMPLEMENT_CLASS(TGridTreeViewParamsEh, TPersistent)
IMPLEMENT_CLASS(TDBGridBackgroundDataEh, TGridBackgroundDataEh)
IMPLEMENT_CLASS(TDBGridEhIndicatorTitle, TPersistent)
IMPLEMENT_CLASS(TDBGridEhPopupMenuParams, TPersistent)
IMPLEMENT_CLASS(TGridHighlightTextParamsEh, TPersistent)
IMPLEMENT_CLASS(TDBGridDrawTitleCellParamsEh, TObject)
IMPLEMENT_CLASS(TGridEmptyDataInfoEh, TPersistent)
IMPLEMENT_CLASS(TDBGridMultiTitleNodeEh, TBaseTreeNodeEh)
IMPLEMENT_CLASS(TDBGridMultiTitleTreeListEh, TTreeListEh)
IMPLEMENT_CLASS(TDBGridEhScrollBarPanel, TPersistent)
IMPLEMENT_CLASS(THorzDBGridEhScrollBar, TGridScrollBarEh)
IMPLEMENT_CLASS(TVertDBGridEhScrollBar, TGridScrollBarEh)
IMPLEMENT_CLASS(TDBGridEhScrollBarPanelControl, TGridScrollBarPanelControlEh)
IMPLEMENT_CLASS(TDBGridEhRes, TComponent)

namespace {
// Holds the colour depth shared by all style objects. It is -1 for full colour, which is also the
// value before the first measurement; a positive number is the palette size.
Integer& ColorDepthValue() {
  static Integer Depth = -1;
  return Depth;
}
// A function-local static is built on the first call, so other static initialisers can already ask
// for the default style whatever their order.
std::unique_ptr<TDBGridEhStyle>& DefaultStyleHolder() {
  static std::unique_ptr<TDBGridEhStyle> Style;
  return Style;
}
// Set once the shared style must not be created again. DBGridEhDefaultStyle reads it before
// touching the holder.
bool& DefaultStyleFreed() {
  static bool Freed = false;
  return Freed;
}
struct TUnitEnd {
  ~TUnitEnd() {
    // The flag goes up before the reset, because the dying style detaches its grids, and a grid
    // that asks for the default style at that moment must get null and not a new object.
    DefaultStyleFreed() = true;
    DefaultStyleHolder().reset();
  }
} UnitEnd;

// Guards the blended colours. On a palette display a blend may have no matching entry, so callers
// then use plain system colours such as clBtnFace.
bool IsFullColor() { return TDBGridEhStyle::ColorDepth() == -1; }
}  // namespace

// ---- unit head --------------------------------------------------------------------------------------------------
TDBGridEhStyle* DBGridEhDefaultStyle() {
  // Null is a normal result here during shutdown, so callers must test it, as the getters below do
  // with the grid's style.
  if (DefaultStyleFreed()) return nullptr;
  auto& S = DefaultStyleHolder();
  // The style is made without an owner; the holder alone owns it and deletes it.
  if (!S) S = std::make_unique<TDBGridEhStyle>(nullptr);
  return S.get();
}

namespace {
// Nesting depth of the wait cursor. Only the change from 0 to 1 saves the cursor and only the
// change from 1 to 0 restores it.
Integer WaitCursorCount = 0;
TCursor SavedCursor = crDefault;
}  // namespace

// Returns a reference, so a program can assign another cursor here and the next outermost
// StartWaitCursor uses it.
TCursor& DBGridEhWaitCursor() {
  static TCursor Cursor = crHourGlass;
  return Cursor;
}

// Calls nest and must be paired with StopWaitCursor. Start, Start, Stop leaves the count at 1 and
// the wait cursor showing; the second Stop brings back the cursor saved by the first Start.
void StartWaitCursor() {
  if (WaitCursorCount == 0 && Screen) {
    SavedCursor = Screen->Cursor();
    Screen->SetCursor(DBGridEhWaitCursor());
  }
  // Counted even when there is no Screen, so that the matching StopWaitCursor still balances.
  ++WaitCursorCount;
}

void StopWaitCursor() {
  // An unmatched stop is ignored; without this the count would go negative and the next start
  // would not save the cursor.
  if (WaitCursorCount == 0) return;
  --WaitCursorCount;
  if (WaitCursorCount == 0 && Screen) Screen->SetCursor(SavedCursor);
}

// Swaps width and height while the top-left corner stays put. Both sizes are read first, since
// writing Right changes Width. For example (10, 20, 40, 30) is 30 by 10 and becomes (10, 20, 20,
// 50).
void TransposeRectEh(TRect& Rect) {
  const Integer W = Rect.Width(), H = Rect.Height();
  Rect.Right = Rect.Left + H;
  Rect.Bottom = Rect.Top + W;
}

// ---- style ------------------------------------------------------------------------------------------------------
TDBGridEhStyle::TDBGridEhStyle(TComponent* AOwner) : TComponent(AOwner) {
  // The depth is static, so making a further style object simply measures the screen again for all
  // of them.
  UpdateColorDepth();
  // A window of its own lets the style hear system broadcasts such as WM_SYSCOLORCHANGE without
  // depending on a grid. The callback captures this, so the handle must be released before the
  // object goes.
  FWindowHandle = AllocateHWnd([this](TMessage& Message) { StyleWndProc(Message); });
}

TDBGridEhStyle::~TDBGridEhStyle() {
  // The window goes first, so that no message can reach the callback while the rest of the object
  // is being torn down.
  DeallocateHWnd(FWindowHandle);
  // Freeing the shared style directly: it is not made again while its grids let go of it.
  const bool Shared = DefaultStyleHolder().get() == this;
  // A reference to the global flag; its earlier value is kept so that it can be put back at the
  // end.
  bool& Freed = DefaultStyleFreed();
  const bool WasFreed = Freed;
  if (Shared) {
    // release() and not reset(): this object is already being destroyed, and reset() would delete
    // it a second time. When the holder itself started the deletion, its pointer is already null,
    // Shared is false and the flag stays as it was.
    DefaultStyleHolder().release();
    Freed = true;
  }
  // The grids let go of this style, last first; each one unregisters itself.
  while (!FGrids.empty()) {
    // The last entry is read afresh on each pass because SetStyle(nullptr) is expected to shorten
    // the list through RemoveChangeNotification.
    TCustomDBGridEh* G = FGrids.back();
    G->SetStyle(nullptr);
    // Drops the entry if the grid did not unregister itself. Without this the loop would never
    // end, as the same grid would stay at the back.
    if (!FGrids.empty() && FGrids.back() == G) FGrids.pop_back();
  }
  // Putting the flag back lets a later DBGridEhDefaultStyle call build a new shared style.
  if (Shared) Freed = WasFreed;
}

Integer TDBGridEhStyle::ColorDepth() { return ColorDepthValue(); }

void TDBGridEhStyle::Changed() {
  // Works on a copy, because a grid that registers or unregisters during its callback would
  // invalidate iterators into FGrids.
  const std::vector<TCustomDBGridEh*> Grids = FGrids;
  for (TCustomDBGridEh* G : Grids) G->StyleEhChanged();
}

// Null and already registered grids are ignored, so a grid has at most one entry and Changed
// notifies it once.
void TDBGridEhStyle::AddChangeNotification(TCustomDBGridEh* Grid) {
  if (Grid && !GridInChangeNotification(Grid)) FGrids.push_back(Grid);
}

// Removing a grid that is not registered does nothing, so a second call for the same grid is
// harmless.
void TDBGridEhStyle::RemoveChangeNotification(TCustomDBGridEh* Grid) {
  FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridEhStyle::GridInChangeNotification(TCustomDBGridEh* Grid) const {
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

bool TDBGridEhStyle::IsCustomStyleActive() { return TStyleManager::IsCustomStyleActive(); }

// Picks the theme part that fills a title. The button look shows a selected title as pressed too,
// while the header look reacts only to AIsDown.
TThemedElementDetails TDBGridEhStyle::GetThemeTitleFillElement(bool AIsDown, bool AIsSelected) {
  if (FThemeTitleFillElement == gtfeSplitButtonEh)
    return TCustomStyleServices::GetElementDetails(AIsDown || AIsSelected ? tbPushButtonPressed
                                                                          : tbPushButtonNormal);
  return TCustomStyleServices::GetElementDetails(AIsDown ? thHeaderItemPressed : thHeaderItemNormal);
}

// Enlarges the rectangle handed to the theme so that the part's own edge falls outside the cell,
// where the caller's clipping cuts it off. With the header look, a 100 pixel wide cell without a
// vertical line is painted 102 wide and clipped to 100. The button look grows by one pixel on all
// sides whatever the two flags say.
void TDBGridEhStyle::GetThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary) {
  if (FThemeTitleFillElement == gtfeSplitButtonEh) {
    AFillRect.Inflate(1, 1);
    return;
  }
  if (!IncVerBoundary) AFillRect.Right += 2;
  if (!IncHorzBoundary) AFillRect.Bottom += 2;
}

bool TDBGridEhStyle::GetDefaultIsDrawFocusRect() {
  TGridDrawStyleEh* S = GridDefaultDrawStyleEh();
  // Without a default draw style the focus frame is shown.
  return S ? S->DrawFocusFrame() : true;
}

bool TDBGridEhStyle::IsDrawFocusRect() {
  return FIsDrawFocusRectStored ? FIsDrawFocusRect : GetDefaultIsDrawFocusRect();
}

void TDBGridEhStyle::SetIsDrawFocusRect(bool Value) {
  // A value equal to the computed default is still stored the first time. From then on the
  // property no longer follows the draw style.
  if (Value == IsDrawFocusRect() && FIsDrawFocusRectStored) return;
  // The effective value has to be read before the fields change; grids are notified only if what
  // they show really differs.
  const bool Old = IsDrawFocusRect();
  FIsDrawFocusRect = Value;
  FIsDrawFocusRectStored = true;
  if (Old != Value) Changed();
}

void TDBGridEhStyle::StyleWndProc(TMessage& Message) {
  if (Message.Msg == WM_SYSCOLORCHANGE) {
    // An exception must not travel out through a window procedure into the system, so it is
    // reported here.
    try {
      UpdateColorDepth();
    } catch (Exception& E) {
      if (Application) Application->ShowException(E);
    }
  }
}

void TDBGridEhStyle::UpdateColorDepth() {
  // A zero window handle gives the device context of the whole screen. It is a shared resource and
  // is released as soon as both numbers are read.
  HDC DC = GetDC(0);
  const Integer Colors = GetDeviceCaps(DC, NUMCOLORS), Bits = GetDeviceCaps(DC, BITSPIXEL);
  ReleaseDC(0, DC);
  // NUMCOLORS is -1 above 8 bits per pixel, so a 32-bit screen gives -1, meaning full colour. A
  // screen with 8 bits and 20 reported colours gives 20, and IsFullColor then turns blending off.
  ColorDepthValue() = (Colors > 1 && Bits > 8) || Colors <= 1 ? -1 : Colors;
  if (Bits > 0 && Bits <= 8 && Colors > 1) ColorDepthValue() = Colors;
}

TColor TDBGridEhStyle::LightenColor(TColor AColor, TColor GlassColor, bool Ungray) {
  return BlendHighlightColorEh(AColor, GlassColor, Ungray);
}

// System colours such as clHighlight are indexes and not RGB values. They are resolved here first,
// since blending their raw numbers would give a meaningless colour.
TColor TDBGridEhStyle::LightenToward(TColor AColor, TColor GlassColor, bool Ungray) {
  return LightenColor(ColorToRGB(AColor), ColorToRGB(GlassColor), Ungray);
}

TColor TDBGridEhStyle::GetColumnFontColor(TColumnEh* Column, TGridDrawState AState) {
  // Without a custom style the column's font colour is used as it is; the rest only matters while
  // a style paints the cells.
  if (!IsCustomStyleActive()) return Column->Font()->Color();
  TColor C = clNone;
  StyleServices()->GetElementColor(
      TCustomStyleServices::GetElementDetails(AState.Contains(gdSelected) ? tgCellSelected : tgCellNormal),
      ecTextColor, C);
  // The style may have no text colour for this element, in which case C is still clNone and the
  // style's window text colour stands in.
  if (C == clNone) C = StyleServices()->GetSystemColor(clWindowText);
  TCustomDBGridEh* G = Column->GetGrid();
  // A column whose font colour differs from the grid's keeps some of that difference by mixing it
  // into the style's colour. A column that merely matches the grid takes the style's colour alone.
  if (G && Column->Font()->Color() != G->Font()->Color()) return MixColorsEh(C, Column->Font()->Color(), 85);
  return C;
}

TColor TDBGridEhStyle::GetColumnColor(TColumnEh* Column) {
  // Follows the same rule as GetColumnFontColor, with the fill colour in place of the text colour.
  if (!IsCustomStyleActive()) return Column->Color();
  TColor C = clNone;
  StyleServices()->GetElementColor(TCustomStyleServices::GetElementDetails(tgCellNormal), ecFillColor, C);
  if (C == clNone) C = StyleServices()->GetSystemColor(clWindow);
  TCustomDBGridEh* G = Column->GetGrid();
  if (G && Column->Color() != G->Color()) return MixColorsEh(C, Column->Color(), 85);
  return C;
}

TColor TDBGridEhStyle::GetSubtitleRowColor(TCustomDBGridEh* Grid) {
  TColor C = DefaultGetSubtitleRowColor(Grid);
  // The handler starts from the default colour, and whatever it leaves in C is the result.
  if (OnGetSubtitleRowColor) OnGetSubtitleRowColor(Grid, C);
  return C;
}

TColor TDBGridEhStyle::DefaultGetSubtitleRowColor(TCustomDBGridEh* Grid) {
  return MixColorsEh(Grid->Color(), Grid->FixedColor(), 8);
}

TColor TDBGridEhStyle::GetGroupPanelColor(TCustomDBGridEh* Grid) {
  return MixColorsEh(Grid->FixedColor(), Grid->GridLineParams()->GetBrightColor(), 128);
}

// clDefault stands for the system selection colour. The published property gives the raw value, so
// painting code must call this getter to obtain a usable colour.
TColor TDBGridEhStyle::GetSelectionColor() { return FSelectionColor == clDefault ? clHighlight : FSelectionColor; }
TColor TDBGridEhStyle::GetSelectionFontColor() {
  return FSelectionFontColor == clDefault ? clHighlightText : FSelectionFontColor;
}
TColor TDBGridEhStyle::GetSelectionInactiveColor() {
  // Derived from the effective selection colour, so setting only SelectionColor also changes the
  // selection shown without focus.
  return FSelectionInactiveColor == clDefault ? ColorToGrayEh(GetSelectionColor()) : FSelectionInactiveColor;
}

// Turns smstDefaultEh into a concrete style: first the style object's own default, then the frame
// look. The second test is needed because the object's default can itself be smstDefaultEh.
TSortMarkerStyleEh TDBGridEhStyle::ResolveSortMarkerStyle(TSortMarkerStyleEh SMStyle) const {
  if (SMStyle == smstDefaultEh) SMStyle = FDefaultSortMarkerStyle;
  if (SMStyle == smstDefaultEh) SMStyle = smstFrameEh;
  return SMStyle;
}

// Gives the space a marker needs. The sizes must agree with what DrawSortMarkerNew paints: the
// solid marker, for instance, is drawn as five lines from a width of 9, hence 9 by 5.
TSize TDBGridEhStyle::GetSortMarkerSize(TCanvas* Canvas, TSortMarkerStyleEh SMStyle) {
  switch (ResolveSortMarkerStyle(SMStyle)) {
    case smstFrameEh:
      return TSize{7, 8};
    case smstSolidEh:
      return TSize{9, 5};
    case smstThemeDefinedEh: {
      // This is the size used when no canvas is given; after the adjustment below it comes out as
      // 7 by 6.
      TSize S{9, 5};
      if (Canvas &&
          StyleServices()->GetElementSize(Canvas->Handle(),
                                          TCustomStyleServices::GetElementDetails(thHeaderSortArrowSortedUp),
                                          esActual, S))
        return TSize{S.cx - 2, S.cy + 1};
      return TSize{S.cx - 2, S.cy + 1};
    }
    default:
      return TSize{8, 7};
  }
}

Integer TDBGridEhStyle::GetDataCellHorzOffset(TCustomDBGridEh* Grid, TColumnEh* Column) {
  (void)Grid;
  (void)Column;
  // Any negative value means automatic and gives 3 pixels; 0 is a valid setting and puts the text
  // right at the edge.
  return FDataCellHorzOffset < 0 ? 3 : FDataCellHorzOffset;
}

TTreeViewGlyphStyleEh TDBGridEhStyle::GetActualTreeGlyphStyle() {
  return ThemesEnabledEh() ? tvgsThemedEh : tvgsClassicEh;
}

void TDBGridEhStyle::SetDataCellHorzOffset(Integer Value) {
  if (FDataCellHorzOffset == Value) return;
  FDataCellHorzOffset = Value;
  Changed();
}

// Generates setters that compare first, so assigning the same value does not make the registered
// grids react.
#define STYLE_SET(Name, Type, Field) \
  void TDBGridEhStyle::Set##Name(Type Value) { \
    if (Field == Value) return;                \
    Field = Value;                             \
    Changed();                                 \
  }
STYLE_SET(SelectionColor, TColor, FSelectionColor)
STYLE_SET(SelectionFontColor, TColor, FSelectionFontColor)
STYLE_SET(LuminateSelection, bool, FLuminateSelection)
STYLE_SET(GradientEnabledInClassicTheme, bool, FGradientEnabledInClassicTheme)
STYLE_SET(SortMarkerStyle, TSortMarkerStyleEh, FSortMarkerStyle)
STYLE_SET(ThemeTitleFillElement, TGridThemeTitleFillElementEh, FThemeTitleFillElement)
#undef STYLE_SET

// Selection colours of a data cell.
bool TDBGridEhStyle::HighlightDataCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, Integer DataCol,
                                            Integer DataRow, const String& Value, TGridDrawState AState,
                                            bool ASelected, TFont* AFont, TColor& AColor) {
  (void)Value;
  (void)DataRow;
  // Decides first whether the cell is highlighted, then changes AColor and AFont in place. The
  // result is true only for highlighted cells; a cell that is merely under the mouse gets a tinted
  // AColor but the function still returns false.
  const TDBGridOptions Opts = Grid->Options();
  const TDBGridEhOptions OptsEh = Grid->OptionsEh();
  const bool RowSelect = Opts.Contains(dgRowSelect);
  const bool CurRow = ARow == Grid->Row();
  // With row selection the whole current row acts as the current cell, so all its cells take the
  // full selection colour below.
  const bool CurCell = CurRow && (RowSelect || ACol == Grid->Col());
  const bool Themed = Grid->UseThemedSelectionForCell(ACol, ARow, AState);
  const TGridCoord Hot = Grid->HotTrackCell();
  // The hot cell may be outside the grid with a negative Y, which must not match a row.
  const bool HotRow = OptsEh.Contains(dghHotTrack) && Hot.Y == ARow && Hot.Y >= 0;
  bool Highlighted = false;
  // A cell in a multiple selection is highlighted whether or not the grid has the focus; without
  // an active data link there are no records to select.
  if (Grid->DataLink()->Active() && ASelected) {
    Highlighted = true;
  } else {
    // Focus highlighting pauses while the filter row is edited, so that the current data cell does
    // not compete with the filter editor.
    const bool FocusHi = Grid->Focused() && OptsEh.Contains(dghHighlightFocus) && !Grid->STFilterEditing();
    // While a cell is edited the focus sits in the inplace editor and not in the grid, so it is
    // tested separately.
    const bool EditorHi = Grid->InplaceEditor() && Grid->InplaceEditor()->Focused();
    // The cell counts as selected: the current cell (the engine marks it), or another cell of the current row
    // with row highlighting.
    bool CountsSelected = AState.Contains(gdSelected);
    // Extends the highlight to the neighbours of the current cell. It applies only while no
    // multiple selection exists, since then ASelected decides what belongs to the selection.
    if (OptsEh.Contains(dghRowHighlight) && CurRow && Grid->SelectionType() == gstNon && ACol != Grid->Col() &&
        (FocusHi || Opts.Contains(dgAlwaysShowSelection) || EditorHi))
      CountsSelected = true;
    // During an update lock a single cell is not highlighted, but a selected row still is. Always
    // showing the selection or highlighting on focus is required in either case.
    const bool Shows = (Opts.Contains(dgAlwaysShowSelection) || FocusHi) && (Grid->UpdateLock() == 0 || RowSelect);
    if (CountsSelected)
      Highlighted = Shows;
    else if (CurRow && RowSelect && AState.Contains(gdRowSelected))
      Highlighted = Shows;
  }
  // S is the background and T the text colour of the selection. They start with the style's
  // colours and may be replaced by the custom style's or themed ones.
  TColor S = GetSelectionColor(), T = GetSelectionFontColor();
  if (IsCustomStyleActive()) {
    // C is reset to clNone before each lookup, so an element without a colour leaves the earlier S
    // or T in force.
    TColor C = clNone;
    auto D = TCustomStyleServices::GetElementDetails(tgCellSelected);
    if (StyleServices()->GetElementColor(D, ecFillColor, C) && C != clNone) S = C;
    C = clNone;
    if (StyleServices()->GetElementColor(D, ecTextColor, C) && C != clNone) T = C;
  } else if (Themed) {
    // With a themed selection the theme paints the highlight itself, so S stays the cell's own
    // colour. Only multiply selected cells are mixed with the selection colour.
    S = ASelected ? MixColorsEh(AColor, GetSelectionColor(), 85.333) : AColor;
    T = GetSelectionFontColor();
  }
  if (Highlighted) {
    const bool Focused = Grid->IsFocusedWithin();
    const bool SearchActive = Grid->SearchPanelActive();
    if (Focused) {
      // The current cell gets the full selection colour, except while the search panel is active;
      // then the focus belongs to the search and the cell is toned down below.
      if (CurCell && !SearchActive) {
        AColor = S;
        if (!Themed) AFont->SetColor(T);
      } else if (FLuminateSelection && IsFullColor()) {
        if (!CurCell) {
          // Other highlighted cells keep a tint of their own colour, so that column and row
          // colours remain recognisable inside the selection.
          AColor = LightenToward(AColor, S, true);
          // Strengthens the tint of the row under the mouse. When the mouse is over the current
          // column, this happens only with row selection.
          if (OptsEh.Contains(dghHotTrack) && OptsEh.Contains(dghRowHighlight) && HotRow &&
              (Hot.X != Grid->Col() || RowSelect))
            AColor = MixColorsEh(AColor, S, 85.333);
        } else if (HotRow && Grid->CanHotTrackCell(ACol, ARow)) {
          // The current cell arrives here only while the search panel is active, because the first
          // branch has already taken it otherwise.
          AColor = LightenToward(AColor, S, true);
        }
        if (SearchActive) AColor = MixColorsEh(AColor, GetSelectionInactiveColor(), 85.333);
      } else {
        // Without the lightened selection every selected cell shows in the selection's own colours.
        AColor = S;
        if (!Themed) AFont->SetColor(T);
      }
    } else if (CurCell && (Grid->Options().Contains(dgAlwaysShowSelection) || OptsEh.Contains(dghHighlightFocus))) {
      // Under system themes the font colour is left alone, since the theme keeps the cell's
      // background light when the grid has no focus.
      if (!Themed || IsCustomStyleActive()) AFont->SetColor(T);
      if (!Themed) {
        // The inactive colour shows where the current cell is while the focus is elsewhere.
        AColor = GetSelectionInactiveColor();
        if (HotRow && (Hot.X == ACol || RowSelect))
          AColor = MixColorsEh(AColor, LightenToward(AColor, S, true), 170.667);
      }
    } else {
      // Other highlighted cells of an unfocused grid turn greyish; on a palette display the plain
      // button face replaces the blend.
      AColor = IsFullColor() ? LightenToward(AColor, clBtnShadow, false) : clBtnFace;
    }
    // Comes last so that it overrides the colours chosen above: the column in which the search
    // found its text stands out in the current row. A negative index means nothing was found.
    if (CurRow && Grid->SearchPanelFoundColumnIndex() >= 0 && DataCol == Grid->SearchPanelFoundColumnIndex()) {
      AColor = MixColorsEh(S, GetSelectionInactiveColor(), 170.667);
      AFont->SetColor(T);
    }
    return true;
  }
  // Mouse tracking for cells that are not highlighted. The indicator columns are left out, and so
  // are palette displays, where the tint could not be shown.
  if (HotRow && Grid->CanHotTrackCell(ACol, ARow) && ACol >= Grid->IndicatorOffset() && IsFullColor()) {
    if (OptsEh.Contains(dghRowHighlight) || RowSelect) {
      // The cell's own colour is needed after AColor has been tinted, to weaken the tint again for
      // the rest of the row.
      const TColor Own = AColor;
      AColor = LightenToward(AColor, S, true);
      // Without row selection the cell under the mouse keeps the full tint and the rest of its row
      // gets a weaker one. With row selection the whole row gets the weaker one evenly.
      if (!(Hot.X == ACol && !RowSelect)) AColor = MixColorsEh(AColor, Own, 170.667);
    } else if (Hot.X == ACol) {
      AColor = LightenToward(AColor, S, true);
    }
  }
  return false;
}

bool TDBGridEhStyle::HighlightFixedCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, TFont* AFont,
                                             TColor& AColor, bool ASelected, TGridDrawState AState,
                                             const TCellAreaTypeEh& Area) {
  (void)ACol;
  (void)ARow;
  (void)AState;
  // An unselected fixed cell keeps its colours, and the false result tells the caller that nothing
  // was changed.
  if (!ASelected) return false;
  // Cells that mark which rows or columns are selected: the indicator, titles and subtitles over
  // data columns, and the footer only if it looks like a fixed cell. These turn dark with
  // contrasting text regardless of focus, while other cells follow the focus-dependent colours of
  // the data area.
  const bool Marked =
      (Area.HorzType == hctIndicatorEh && Area.VertType != vctAboveFooterEh) ||
      (Area.HorzType == hctDataEh && (Area.VertType == vctTitleEh || Area.VertType == vctSubTitleEh)) ||
      (Area.HorzType == hctDataEh && Area.VertType == vctFooterEh &&
       Grid->FooterParams()->GetColor() == Grid->FixedColor());
  if (Marked) {
    if (IsCustomStyleActive()) {
      AColor = MixColorsEh(TColor(0x404040), Grid->InternalFixedColor(), 63);
      AFont->SetColor(Grid->InternalFixedFontColor());
    } else {
      AColor = MixColorsEh(TColor(0x404040), clHighlight, 63);
      AFont->SetColor(clWhite);
    }
    return true;
  }
  // Cells outside the marked areas are tinted like selected data cells, so a selected column looks
  // continuous through them.
  if (Grid->IsFocusedWithin()) {
    if (FLuminateSelection && IsFullColor()) {
      AColor = LightenToward(AColor, clHighlight, true);
    } else {
      AColor = clHighlight;
      AFont->SetColor(clHighlightText);
    }
  } else {
    AColor = IsFullColor() ? LightenToward(AColor, clBtnShadow, false) : clBtnFace;
  }
  return true;
}

void TDBGridEhStyle::DrawCustomStyleCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect,
                                                   TGridCellFillStyleEh FillStyle, TColor AColor,
                                                   TGridDrawState AState, Integer ACol, Integer ARow,
                                                   bool CellPressed, const TRect* ClipRect) {
  (void)FillStyle;
  (void)ACol;
  (void)ARow;
  // Without a custom style this is a plain fill, and ClipRect is not used on that path.
  if (!IsCustomStyleActive()) {
    Canvas->Brush()->SetColor(AColor);
    Canvas->FillRect(ARect);
    return;
  }
  // Being pressed wins over the mouse being above the cell, as a pressed cell is normally also
  // hot.
  TThemedGrid E = tgFixedCellNormal;
  if (CellPressed)
    E = tgFixedCellPressed;
  else if (AState.Contains(gdHotTrack))
    E = tgFixedCellHot;
  auto D = TCustomStyleServices::GetElementDetails(E);
  TRect R = ARect;
  if (Grid && Grid->UseRightToLeftAlignment()) std::swap(R.Left, R.Right);
  StyleServices()->DrawElement(Canvas->Handle(), D, ARect, ClipRect);
  // The style's text colour is left set on the canvas font, so text the caller writes afterwards
  // suits this background.
  TColor C = clNone;
  if (StyleServices()->GetElementColor(D, ecTextColor, C) && C != clNone) Canvas->Font()->SetColor(C);
}

void TDBGridEhStyle::DrawTitleCellBackground(TCustomDBGridEh* Grid, TColumnEh* Column, TCanvas* Canvas,
                                             const TRect& ARect, bool FillInside, TRect& InsideRect,
                                             TGridDrawState AState, const TDBGridEhFixedCellStateEh& ATitleState,
                                             const TRect* ClipRect) {
  (void)Column;
  // The background comes first because the custom style path sets the canvas font colour too; the
  // title's own colour then replaces it.
  DrawFixedCellBackground(Grid, Canvas, ARect, FillInside, InsideRect, AState, ATitleState, ClipRect);
  if (IsCustomStyleActive()) {
    TColor F, T = clNone, S, E;
    // Only the text colour is used here; the other outputs are required by the call. With
    // cfstDefaultEh T stays clNone and the font keeps its colour.
    GetCustomStyleFixedColors(F, T, S, E, ATitleState.FillStyle, AState.Contains(gdHotTrack), ATitleState.Pressed);
    if (T != clNone) Canvas->Font()->SetColor(T);
  }
}

void TDBGridEhStyle::DrawFixedCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect,
                                             bool FillInside, TRect& InsideRect, TGridDrawState AState,
                                             const TDBGridEhFixedCellStateEh& St, const TRect* ClipRect) {
  // The previous clip region is kept for the last line of the function. There must be no return in
  // between, or the canvas would stay clipped.
  HRGN Saved = nullptr;
  if (ClipRect) Saved = SelectClipRectEh(Canvas, *ClipRect);
  const bool Custom = IsCustomStyleActive();
  InsideRect = ARect;
  if (St.FillStyle == cfstThemedEh) {
    // Fill may be larger than the cell so that the theme's edge falls outside. Both branches below
    // therefore clip to ARect, or neighbouring cells would be painted over.
    TRect Fill = ARect;
    if (!St.ThemedElementEmpty) GetThemeTitleFillRect(Fill, St.DrawVertLine, St.DrawHorzLine);
    if (Custom) {
      DrawCustomStyleCellBackground(Grid, Canvas, Fill, St.FillStyle, St.FillColor, AState, -1, -1, St.Pressed,
                                    &ARect);
    } else {
      Canvas->Brush()->SetColor(St.FillColor);
      // This clip lies inside the one made for ClipRect, so it is undone first.
      HRGN In = SelectClipRectEh(Canvas, ARect);
      Grid->DrawFixedCellBackground(Canvas, cfstThemedEh, St.FillColor, ARect, St.Pressed, St.Pressed, Fill);
      RestoreClipRegionEh(Canvas, In);
    }
    // Leaves out the border the theme draws, and one more row if there is a horizontal line. A
    // cell (0, 0, 100, 20) with that line gives an inside of (1, 1, 99, 18).
    InsideRect.Inflate(-1, -1);
    if (St.DrawHorzLine) InsideRect.Bottom -= 1;
  } else {
    TRect R = ARect;
    // The line takes the last pixel row of the cell and R shrinks by it, so the fill below does
    // not cover the line. The vertical line is then handled alike with the shortened height.
    if (St.DrawHorzLine && St.HorzLineColor != clNone) {
      Canvas->Pen()->SetColor(St.HorzLineColor);
      Canvas->MoveTo(R.Left, R.Bottom - 1);
      Canvas->LineTo(R.Right, R.Bottom - 1);
      R.Bottom -= 1;
    }
    // A line colour of clNone means no line, and its pixel column then stays part of the fill.
    if (St.DrawVertLine && St.VertLineColor != clNone) {
      Canvas->Pen()->SetColor(St.VertLineColor);
      Canvas->MoveTo(R.Right - 1, R.Top);
      Canvas->LineTo(R.Right - 1, R.Bottom);
      R.Right -= 1;
    }
    // Set even when FillInside is false, so that the caller always learns where the content may
    // go.
    InsideRect = R;
    if (FillInside) {
      Canvas->Brush()->SetColor(St.FillColor);
      if (St.FillStyle == cfstGradientEh) {
        TColor C1 = St.GradientColor1, C2 = St.GradientColor2;
        // If either end colour is missing, both are replaced by the default pair; a single given
        // colour is not kept.
        if (C1 == clNone || C2 == clNone) GetDefaultFixedGradientColor(C1, C2, AState.Contains(gdHotTrack), St.Pressed);
        FillGradientEh(Canvas, R, C1 == clNone ? St.FillColor : C1, C2 == clNone ? St.FillColor : C2);
      } else {
        Canvas->FillRect(R);
      }
    }
    // The raised edge belongs to the classic look only: not to a custom style, a flat grid or a
    // solid fill. The inside shrinks by the pixel the edge takes on each side.
    if (St.Draw3DBorder && !Custom && !(Grid && Grid->Flat()) && St.FillStyle != cfstSolidEh) {
      TRect E = R;
      DrawEdge(Canvas->Handle(), &E, St.Pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER, BF_RECT);
      InsideRect.Inflate(-1, -1);
    }
  }
  if (ClipRect) RestoreClipRegionEh(Canvas, Saved);
}

void TDBGridEhStyle::GetSortMarkerColors(TCustomDBGridEh* Grid, TSortMarkerStyleEh SMStyle, TColumnEh* Column,
                                         TSortMarkerEh Direction, bool Selected, TColor& FrameBrightColor,
                                         TColor& FrameDarkColor, TColor& FillColor) {
  (void)Column;
  (void)Direction;
  // clDefault means the style does not use that colour. DrawSortMarkerNew relies on it and skips a
  // frame or solid marker whose main colour is still clDefault.
  FrameBrightColor = FrameDarkColor = FillColor = clDefault;
  // The marker may be drawn without a grid; button colours then take the place of the line
  // colours.
  TDBGridLineParamsEh* L = Grid ? Grid->GridLineParams() : nullptr;
  const TColor Dark = L ? L->GetDarkColor() : clBtnShadow, Bright = L ? L->GetBrightColor() : clBtnFace;
  switch (SMStyle == smstDefaultEh ? FDefaultSortMarkerStyle : SMStyle) {
    case smst3DFrameEh:
      FrameBrightColor = clWindow;
      FrameDarkColor = MixColorsEh(Dark, cl3DDkShadow, 85);
      break;
    case smstFrameEh:
      if (Selected)
        FrameDarkColor = GetSelectionFontColor();
      else if (!IsCustomStyleActive() || !Grid)
        FrameDarkColor = MixColorsEh(Dark, cl3DDkShadow, 50);
      else
        FrameDarkColor = MixColorsEh(Grid->InternalFixedFontColor(), Grid->InternalFixedColor(), 65);
      break;
    case smstSolidEh:
      // A selected title uses the selection's text colour so that the marker stays readable.
      // Otherwise themed titles with an unset dark line colour take the dark colour alone, and the
      // remaining cases mix it with the bright one.
      if (Selected)
        FillColor = GetSelectionFontColor();
      else if (!IsCustomStyleActive() || !Grid)
        FillColor = Grid && Grid->TitleParams()->GetActualFillStyle() == cfstThemedEh && L && L->DarkColor() == clDefault
                        ? Dark
                        : MixColorsEh(Dark, Bright, 128);
      else
        FillColor = MixColorsEh(Grid->InternalFixedFontColor(), Grid->InternalFixedColor(), 128);
      break;
    default:
      break;
  }
}

void TDBGridEhStyle::DrawSortMarkerNew(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TSortMarkerEh Direction,
                                       bool Selected, const TRect& ARect, TColor FrameBrightColor,
                                       TColor FrameDarkColor, TColor FillColor) {
  (void)Selected;
  (void)FrameBrightColor;
  if (Direction == smNoneEh) return;
  // The pen colour is restored at the end, so the cases below must leave the switch with break and
  // not return.
  const TColor OldPen = Canvas->Pen()->Color();
  const Integer L = ARect.Left, T = ARect.Top, R = ARect.Right, B = ARect.Bottom, Mid = (L + R) / 2;
  switch (ResolveSortMarkerStyle(SMStyle)) {
    case smstFrameEh: {
      if (FrameDarkColor == clDefault) break;
      Canvas->Pen()->SetColor(FrameDarkColor);
      // Polyline does not close a figure, so the first corner is repeated at the end. Upwards the
      // tip is at the top middle, downwards at the bottom middle.
      std::vector<TPoint> P = Direction == smUpEh
                                  ? std::vector<TPoint>{{Mid, T}, {R, B}, {L, B}, {Mid, T}}
                                  : std::vector<TPoint>{{Mid, B}, {L, T}, {R, T}, {Mid, B}};
      Canvas->Polyline(P);
      break;
    }
    case smst3DFrameEh:
      if (Direction == smUpEh) {
        // Two edges are drawn light and the third dark, which makes the triangle look raised. The
        // downward marker has two dark edges and one light one.
        Canvas->Pen()->SetColor(clWindow);
        Canvas->Polyline(std::vector<TPoint>{{L + 1, B}, {R, B}, {Mid + 1, T - 1}});
        Canvas->Pen()->SetColor(FrameDarkColor == clDefault ? clBtnShadow : FrameDarkColor);
        Canvas->Polyline(std::vector<TPoint>{{L, B}, {Mid, T - 1}});
      } else {
        Canvas->Pen()->SetColor(FrameDarkColor == clDefault ? clBtnShadow : FrameDarkColor);
        Canvas->Polyline(std::vector<TPoint>{{Mid, B}, {L, T}, {R, T}});
        Canvas->Pen()->SetColor(clWindow);
        Canvas->Polyline(std::vector<TPoint>{{Mid + 1, B}, {R + 1, T - 1}});
      }
      break;
    case smstSolidEh: {
      if (FillColor == clDefault) break;
      std::vector<TPoint> P;
      // Builds five horizontal lines as pairs of end points, each line one pixel shorter at both
      // ends. Downwards, I = 0 runs from 0 to 9 in row 0 and I = 4 from 4 to 5 in row 4; upwards
      // the rows are numbered in reverse.
      for (Integer I = 0; I < 5; ++I) {
        const Integer Y = Direction == smUpEh ? 4 - I : I;
        P.push_back(TPoint(I, Y));
        P.push_back(TPoint(9 - I, Y));
      }
      // The points are relative to the top-left corner passed here, and equal end colours give an
      // even fill.
      DrawGradientLinesEh(Canvas, TPoint(L, T), P, FillColor, FillColor);
      break;
    }
    case smstThemeDefinedEh:
      StyleServices()->DrawElement(
          Canvas->Handle(),
          TCustomStyleServices::GetElementDetails(Direction == smUpEh ? thHeaderSortArrowSortedUp
                                                                      : thHeaderSortArrowSortedDown),
          ARect);
      break;
    default: {
      // The classic glyph: the unit's sort-marker image at the top-left corner.
      if (TCustomImageList* Images = GridSortMarkerImagesEh()) {
        Images->Draw(Canvas, L, T, Direction == smUpEh ? 4 : 3);
        break;
      }
      // Used when there is no image list. Each step draws two equal rows and widens by one pixel
      // on both sides: upwards, I = 0 covers two pixels in rows T + 1 and T + 2, and I = 3 covers
      // eight in rows T + 7 and T + 8.
      Canvas->Pen()->SetColor(clBtnShadow);
      for (Integer I = 0; I < 4; ++I) {
        const Integer Y = Direction == smUpEh ? T + 1 + I * 2 : T + 6 - I * 2;
        Canvas->MoveTo(L + 3 - I, Y);
        Canvas->LineTo(L + 5 + I, Y);
        Canvas->MoveTo(L + 3 - I, Direction == smUpEh ? Y + 1 : Y - 1);
        Canvas->LineTo(L + 5 + I, Direction == smUpEh ? Y + 1 : Y - 1);
      }
      break;
    }
  }
  Canvas->Pen()->SetColor(OldPen);
}

void TDBGridEhStyle::DrawSortMarker(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TColumnEh* Column,
                                    TSortMarkerEh Direction, bool Selected, const TRect& ARect) {
  TColor B, D, F;
  // The style is resolved before the colours are asked for, so colours and shape are chosen for
  // the same marker style.
  GetSortMarkerColors(Column ? Column->GetGrid() : nullptr, ResolveSortMarkerStyle(SMStyle), Column, Direction, Selected,
                      B, D, F);
  DrawSortMarkerNew(Canvas, SMStyle, Direction, Selected, ARect, B, D, F);
}

void TDBGridEhStyle::GetDefaultFixedGradientColor(TColor& AStartColor, TColor& AEndColor, bool IsTrack,
                                                  bool IsPressed) {
  TColor F, T;
  AStartColor = AEndColor = clNone;
  // F and T are only placeholders for outputs not needed here. Without a custom style the two
  // gradient colours stay clNone and the system colours below apply.
  GetCustomStyleFixedColors(F, T, AStartColor, AEndColor, cfstGradientEh, IsTrack, IsPressed);
  // Each end is replaced on its own, so a style that defines just one gradient colour keeps it.
  if (AStartColor == clNone) AStartColor = IsPressed ? clBtnShadow : MixColorsEh(clBtnFace, clWindow, 170);
  if (AEndColor == clNone) AEndColor = clBtnFace;
}

void TDBGridEhStyle::GetCustomStyleFixedColors(TColor& AFillColor, TColor& ATextColor, TColor& AStartColor,
                                               TColor& AEndColor, TGridCellFillStyleEh FillStyle, bool IsTrack,
                                               bool IsPressed) {
  // clNone tells the caller that the style has no colour to offer. All outputs are set before the
  // early return so that none is left uninitialised.
  AFillColor = ATextColor = AStartColor = AEndColor = clNone;
  if (!IsCustomStyleActive() || FillStyle == cfstDefaultEh) return;
  // Pressed is tested before hot, in the order also used for drawing the background; otherwise
  // text and background could come from different states.
  TThemedGrid E = IsPressed ? tgFixedCellPressed : IsTrack ? tgFixedCellHot : tgFixedCellNormal;
  if (FillStyle == cfstGradientEh)
    E = IsPressed ? tgGradientFixedCellPressed : IsTrack ? tgGradientFixedCellHot : tgGradientFixedCellNormal;
  auto D = TCustomStyleServices::GetElementDetails(E);
  StyleServices()->GetElementColor(D, ecFillColor, AFillColor);
  StyleServices()->GetElementColor(D, ecTextColor, ATextColor);
  if (FillStyle == cfstGradientEh) {
    StyleServices()->GetElementColor(D, ecGradientColor1, AStartColor);
    StyleServices()->GetElementColor(D, ecGradientColor2, AEndColor);
  }
}

// ---- line parameters ----------------------------------------------------------------------------------------------
TDBGridLineParamsEh::TDBGridLineParamsEh(TCustomDBGridEh* AGrid) : TDBAxisGridLineParamsEh(AGrid), FGrid(AGrid) {}

bool TDBGridLineParamsEh::DefaultDataHorzLines() { return FGrid->Options().Contains(dgRowLines); }
bool TDBGridLineParamsEh::DefaultDataVertLines() { return FGrid->Options().Contains(dgColLines); }

TDBGridLinesColorSchemeEh TDBGridLineParamsEh::GetActualColorScheme() {
  // An explicit scheme wins. Otherwise lines match the titles' actual fill first, so themed titles
  // bring themed lines, then flat lines with themes or a flat grid, and classic lines last.
  if (FColorScheme != glcsDefaultEh) return FColorScheme;
  if (FGrid->TitleParams()->GetActualFillStyle() == cfstThemedEh) return glcsThemedEh;
  if (ThemesEnabledEh() || FGrid->Flat()) return glcsFlatEh;
  return glcsClassicEh;
}

TColor TDBGridLineParamsEh::GetVertAreaContraVertColor() {
  if (FVertAreaContraVertColor != clDefault) return FVertAreaContraVertColor;
  // The bright line suits a footer that looks like the data area, which means no 3D footer and an
  // effective colour of clWindow. GetColor already replaces an unset footer colour by the grid's.
  if (!FGrid->OptionsEh().Contains(dghFooter3D) && FGrid->FooterParams()->GetColor() == clWindow)
    return GetBrightColor();
  return GetDarkColor();
}

void TDBGridLineParamsEh::SetGridBoundaries(bool Value) {
  // The comparison must come before the base setter, after which old and new value can no longer
  // be told apart.
  const bool Changed = Value != FGridBoundaries;
  TDBAxisGridLineParamsEh::SetGridBoundaries(Value);
  if (Changed) FGrid->SetOptions(FGrid->Options());
}

void TDBGridLineParamsEh::SetVertEmptySpaceStyle(TDrawEmptySpaceStyle Value) {
  // The old style is needed after the base setter has run, because only a switch to or from
  // dessNonEh changes the option.
  const TDrawEmptySpaceStyle Old = FVertEmptySpaceStyle;
  TDBAxisGridLineParamsEh::SetVertEmptySpaceStyle(Value);
  TDBGridEhOptions O = FGrid->OptionsEh();
  // Changing from one visible style to another leaves dghExtendVertLines as it is, so a program's
  // own choice for the option survives.
  if (Old == dessNonEh && Value != dessNonEh) O << dghExtendVertLines;
  if (Old != dessNonEh && Value == dessNonEh) O >> dghExtendVertLines;
  if (O != FGrid->OptionsEh()) FGrid->SetOptionsEh(O);
  // The base grid has a matching flag of its own. It is derived from the option after
  // SetOptionsEh, so that the two cannot disagree.
  TGridOptionsEh GO = GetGridOptionsEh(FGrid);
  if (FGrid->OptionsEh().Contains(dghExtendVertLines))
    GO << goExtendVertLinesEh;
  else
    GO >> goExtendVertLinesEh;
  SetGridOptionsEh(FGrid, GO);
  FGrid->Invalidate();
}

void TDBGridLineParamsEh::SetHorzEmptySpaceStyle(TDBGridHorzEmptySpaceStyleEh Value) {
  if (FHorzEmptySpaceStyle == Value) return;
  FHorzEmptySpaceStyle = Value;
  FGrid->Invalidate();
}

// ---- title parameters -------------------------------------------------------------------------------------------
TDBGridTitleParamsEh::TDBGridTitleParamsEh(TCustomDBGridEh* AGrid) : FGrid(AGrid), FFont(std::make_unique<TFont>()) {
  FFont->SetOwner(this);
  // The first copy of the grid's font happens before OnChange is connected; it must not count as a
  // font chosen for the title.
  RefreshDefaultFont();
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

// The handler captures this, and the font is only freed after this body. Clearing it keeps a late
// change from calling into a half-destroyed object.
TDBGridTitleParamsEh::~TDBGridTitleParamsEh() { FFont->OnChange = nullptr; }

void TDBGridTitleParamsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBGridTitleParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetBorderInFillStyle(S->FBorderInFillStyle);
  // The stored flag is copied along with the value. If the source has no colour of its own, the
  // target drops its own too and follows its own grid's default, not the source's.
  if (S->FColorStored) SetColor(S->FColor); else SetColorStored(false);
  SetFillStyle(S->FFillStyle);
  // The order matters: changing the font clears FParentFont through FontChanged, and the next line
  // then sets the flag the source really has. A source that follows its grid makes the target
  // follow its own grid.
  if (!S->FParentFont) SetFont(S->Font());
  SetParentFont(S->FParentFont);
  SetHorzLineColor(S->FHorzLineColor);
  if (S->FHorzLinesStored) SetHorzLines(S->FHorzLines); else SetHorzLinesStored(false);
  SetMultiTitle(S->FMultiTitle);
  SetRowHeight(S->FRowHeight);
  SetRowLines(S->FRowLines);
  if (S->FSecondColorStored) SetSecondColor(S->FSecondColor); else SetSecondColorStored(false);
  if (S->FSortMarkerStyleStored) SetSortMarkerStyle(S->FSortMarkerStyle); else SetSortMarkerStyleStored(false);
  SetVertLineColor(S->FVertLineColor);
  if (S->FVertLinesStored) SetVertLines(S->FVertLines); else SetVertLinesStored(false);
  SetVTitleMargin(S->FVTitleMargin);
}

TColor TDBGridTitleParamsEh::DefaultColor() { return FGrid->FixedColor(); }
bool TDBGridTitleParamsEh::DefaultHorzLines() { return FGrid->Options().Contains(dgRowLines); }
bool TDBGridTitleParamsEh::DefaultVertLines() { return FGrid->Options().Contains(dgColLines); }
TColor TDBGridTitleParamsEh::DefaultSecondColor() { return FGrid->Color(); }
TSortMarkerStyleEh TDBGridTitleParamsEh::DefaultSortMarkerStyle() {
  // A grid can be without a style, for example during shutdown; smstDefaultEh is then resolved at
  // drawing time.
  TDBGridEhStyle* S = FGrid->Style();
  return S ? S->SortMarkerStyle() : smstDefaultEh;
}
TColor TDBGridTitleParamsEh::DefaultHorzLineColor() { return FGrid->GridLineParams()->GetDarkColor(); }
TColor TDBGridTitleParamsEh::DefaultVertLineColor() { return FGrid->GridLineParams()->GetDarkColor(); }
TColor TDBGridTitleParamsEh::GetHorzLineColor() {
  return FHorzLineColor == clDefault ? DefaultHorzLineColor() : FHorzLineColor;
}
TColor TDBGridTitleParamsEh::GetVertLineColor() {
  return FVertLineColor == clDefault ? DefaultVertLineColor() : FVertLineColor;
}

// The getter chooses between own and default value on each call, so as long as nothing is stored,
// a change of the grid's fixed colour shows up here without further notification.
TColor TDBGridTitleParamsEh::Color() { return FColorStored ? FColor : DefaultColor(); }
bool TDBGridTitleParamsEh::HorzLines() { return FHorzLinesStored ? FHorzLines : DefaultHorzLines(); }
bool TDBGridTitleParamsEh::VertLines() { return FVertLinesStored ? FVertLines : DefaultVertLines(); }
TColor TDBGridTitleParamsEh::SecondColor() { return FSecondColorStored ? FSecondColor : DefaultSecondColor(); }
TSortMarkerStyleEh TDBGridTitleParamsEh::SortMarkerStyle() {
  return FSortMarkerStyleStored ? FSortMarkerStyle : DefaultSortMarkerStyle();
}

// The stored-value pattern: assigning stores and marks; the companion copies or drops the own value.
#define STORED_PROP(Cls, Name, Type, Reaction)               \
  void Cls::Set##Name(Type Value) {                          \
    if (F##Name##Stored && F##Name == Value) return;         \
    F##Name##Stored = true;                                  \
    F##Name = Value;                                         \
    Reaction;                                                \
  }                                                          \
  void Cls::Set##Name##Stored(bool Value) {                  \
    if (F##Name##Stored == Value) return;                    \
    F##Name = Default##Name();                               \
    F##Name##Stored = Value;                                 \
    Reaction;                                                \
  }
// Assigning the value that is already in effect by default still stores it and so cuts the link to
// the grid. Setting the Stored property to true freezes the present default as the own value;
// setting it to false returns to following the grid.
STORED_PROP(TDBGridTitleParamsEh, Color, TColor, FGrid->Invalidate())
STORED_PROP(TDBGridTitleParamsEh, HorzLines, bool, LinesChanged())
STORED_PROP(TDBGridTitleParamsEh, VertLines, bool, LinesChanged())
STORED_PROP(TDBGridTitleParamsEh, SecondColor, TColor, FGrid->Invalidate())
STORED_PROP(TDBGridTitleParamsEh, SortMarkerStyle, TSortMarkerStyleEh, FGrid->Invalidate())

#define PLAIN_PROP(Cls, Name, Type, Reaction) \
  void Cls::Set##Name(Type Value) {           \
    if (F##Name == Value) return;             \
    F##Name = Value;                          \
    Reaction;                                 \
  }
PLAIN_PROP(TDBGridTitleParamsEh, BorderInFillStyle, bool, FGrid->AxisBarLayoutChanged())
PLAIN_PROP(TDBGridTitleParamsEh, FillStyle, TGridCellFillStyleEh, FGrid->Invalidate())
PLAIN_PROP(TDBGridTitleParamsEh, HorzLineColor, TColor, FGrid->Invalidate())
PLAIN_PROP(TDBGridTitleParamsEh, VertLineColor, TColor, FGrid->Invalidate())
PLAIN_PROP(TDBGridTitleParamsEh, MultiTitle, bool, FGrid->AxisBarLayoutChanged())
PLAIN_PROP(TDBGridTitleParamsEh, VTitleMargin, Integer, FGrid->AxisBarLayoutChanged())

void TDBGridTitleParamsEh::LinesChanged() {
  // With multi-line titles the line widths are part of the node widths, so the layout has to be
  // computed again; otherwise lines only need repainting.
  if (FMultiTitle)
    FGrid->AxisBarLayoutChanged();
  else
    FGrid->Invalidate();
}

void TDBGridTitleParamsEh::SetRowHeight(Integer Value) {
  if (FRowHeight == Value) return;
  FRowHeight = Value;
  FGrid->TitleRowMetricsChanged();
}

void TDBGridTitleParamsEh::SetRowLines(Integer Value) {
  if (FRowLines == Value) return;
  FRowLines = Value;
  FGrid->TitleRowMetricsChanged();
}

void TDBGridTitleParamsEh::SetFont(TFont* Value) { FFont->Assign(Value); }

void TDBGridTitleParamsEh::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Turning the flag off leaves the present font in place as the title's own; turning it on
  // discards the own font for the grid's.
  if (Value) RefreshDefaultFont();
  FGrid->Invalidate();
}

// Meant to be called when the grid's font changes; it does nothing once the title has a font of
// its own.
void TDBGridTitleParamsEh::RefreshDefaultFont() {
  if (!FParentFont || !FGrid) return;
  // The copy fires FontChanged like any other change. The flag keeps that from clearing
  // FParentFont, which would end the link after the first update.
  FRefreshingFont = true;
  FFont->Assign(FGrid->Font());
  FRefreshingFont = false;
}

void TDBGridTitleParamsEh::FontChanged(TObject*) {
  if (FRefreshingFont) return;
  // A change made from outside means the title now has its own font. Changes made by the grid
  // itself do not count, nor do those during loading, where ParentFont has its own streamed value.
  if (!FGrid->SelfChangingTitleFont() && !(FGrid->ComponentState().Contains(csLoading))) FParentFont = false;
  // The font affects the title height only while titles are shown; hidden titles need no new
  // layout.
  if (FGrid->Options().Contains(dgTitles)) FGrid->AxisBarLayoutChanged();
  else FGrid->Invalidate();
}

void TDBGridTitleParamsEh::SetImages(TCustomImageList* Value) {
  if (FImages == Value) return;
  // Called before the field changes, so the grid sees both lists and can release the old one and
  // attach to the new one.
  FGrid->TitleImagesChanging(FImages, Value);
  FImages = Value;
  FGrid->AxisBarLayoutChanged();
}

void TDBGridTitleParamsEh::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  FPopupMenu = Value;
  // Asks the menu to tell the grid when it is destroyed, so that the grid has the chance to drop
  // this pointer.
  if (Value) Value->FreeNotification(FGrid);
}

// Settles the fill in three steps: default to a concrete style, themed to something drawable
// without themes, then gradient to solid where the classic look does not allow it. For example, an
// explicit cfstThemedEh with dghFixed3D and themes off becomes cfstGradientEh, and then
// cfstSolidEh unless the style has GradientEnabledInClassicTheme.
TGridCellFillStyleEh TDBGridTitleParamsEh::GetActualFillStyle() {
  const bool Fixed3D = FGrid->OptionsEh().Contains(dghFixed3D);
  TGridCellFillStyleEh R = FFillStyle;
  if (R == cfstDefaultEh) {
    if (FGrid->Flat())
      R = Fixed3D && ThemesEnabledEh() ? cfstGradientEh : cfstSolidEh;
    else
      R = Fixed3D && ThemesEnabledEh() ? cfstThemedEh : cfstSolidEh;
  } else if (R == cfstThemedEh && !ThemesEnabledEh()) {
    R = Fixed3D ? cfstGradientEh : cfstSolidEh;
  }
  // Tested after the themed step, since that step can itself produce a gradient. A grid without a
  // style gets the solid fill.
  if (R == cfstGradientEh && !ThemesEnabledEh()) {
    TDBGridEhStyle* S = FGrid->Style();
    if (!(S && S->GradientEnabledInClassicTheme())) R = cfstSolidEh;
  }
  return R;
}

// ---- indicator parameters ---------------------------------------------------------------------------------------
void TDBGridIndicatorParamsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBGridIndicatorParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // As in the title's Assign, an unstored value is passed on as unstored, so the target keeps
  // following its own grid.
  if (S->FColorStored) SetColor(S->FColor); else SetColorStored(false);
  SetFillStyle(S->FFillStyle);
  SetHorzLineColor(S->FHorzLineColor);
  if (S->FHorzLinesStored) SetHorzLines(S->FHorzLines); else SetHorzLinesStored(false);
  SetVertLineColor(S->FVertLineColor);
  if (S->FVertLinesStored) SetVertLines(S->FVertLines); else SetVertLinesStored(false);
  SetRecNoShowStep(S->FRecNoShowStep);
}

// The indicator's settings change only its look, so a repaint is enough and the layout stays
// valid.
void TDBGridIndicatorParamsEh::Changed() { FGrid->Invalidate(); }
TColor TDBGridIndicatorParamsEh::Color() { return FColorStored ? FColor : DefaultColor(); }
bool TDBGridIndicatorParamsEh::HorzLines() { return FHorzLinesStored ? FHorzLines : DefaultHorzLines(); }
bool TDBGridIndicatorParamsEh::VertLines() { return FVertLinesStored ? FVertLines : DefaultVertLines(); }
TColor TDBGridIndicatorParamsEh::DefaultHorzLineColor() { return FGrid->GridLineParams()->GetDarkColor(); }
TColor TDBGridIndicatorParamsEh::DefaultVertLineColor() { return FGrid->GridLineParams()->GetDarkColor(); }
TColor TDBGridIndicatorParamsEh::GetHorzLineColor() {
  return FHorzLineColor == clDefault ? DefaultHorzLineColor() : FHorzLineColor;
}
TColor TDBGridIndicatorParamsEh::GetVertLineColor() {
  return FVertLineColor == clDefault ? DefaultVertLineColor() : FVertLineColor;
}

namespace {
// The title rule without the conversion of a themed fill: steps 1 and 3.
TGridCellFillStyleEh ActualFixedFillStyle(TCustomDBGridEh* Grid, TGridCellFillStyleEh Own, bool Is3D) {
  TGridCellFillStyleEh R = Own;
  if (R == cfstDefaultEh) {
    if (Grid->Flat())
      R = Is3D && ThemesEnabledEh() ? cfstGradientEh : cfstSolidEh;
    else
      R = Is3D && ThemesEnabledEh() ? cfstThemedEh : cfstSolidEh;
  }
  // The same classic-look rule as for titles; it applies to an explicit gradient too, not just to
  // one chosen by default.
  if (R == cfstGradientEh && !ThemesEnabledEh()) {
    TDBGridEhStyle* S = Grid->Style();
    if (!(S && S->GradientEnabledInClassicTheme())) R = cfstSolidEh;
  }
  return R;
}
}  // namespace

TGridCellFillStyleEh TDBGridIndicatorParamsEh::GetActualFillStyle() {
  return ActualFixedFillStyle(FGrid, FFillStyle, FGrid->OptionsEh().Contains(dghFixed3D));
}

TColor TDBGridIndicatorParamsEh::DefaultColor() { return FGrid->FixedColor(); }
bool TDBGridIndicatorParamsEh::DefaultHorzLines() { return FGrid->Options().Contains(dgRowLines); }
bool TDBGridIndicatorParamsEh::DefaultVertLines() { return FGrid->Options().Contains(dgColLines); }
STORED_PROP(TDBGridIndicatorParamsEh, Color, TColor, Changed())
STORED_PROP(TDBGridIndicatorParamsEh, HorzLines, bool, Changed())
STORED_PROP(TDBGridIndicatorParamsEh, VertLines, bool, Changed())
PLAIN_PROP(TDBGridIndicatorParamsEh, FillStyle, TGridCellFillStyleEh, Changed())
PLAIN_PROP(TDBGridIndicatorParamsEh, HorzLineColor, TColor, Changed())
PLAIN_PROP(TDBGridIndicatorParamsEh, VertLineColor, TColor, Changed())
PLAIN_PROP(TDBGridIndicatorParamsEh, RecNoShowStep, Integer, Changed())

// ---- footer parameters ------------------------------------------------------------------------------------------
TDBGridFooterParamsEh::TDBGridFooterParamsEh(TCustomDBGridEh* AGrid)
    : FGrid(AGrid), FFont(std::make_unique<TFont>()) {
  FFont->SetOwner(this);
  // Done before OnChange is connected, so that taking over the grid's font leaves ParentFont on.
  RefreshDefaultFont();
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

// Disconnected for the same reason as in the title parameters: the font outlives this body and its
// handler points to this object.
TDBGridFooterParamsEh::~TDBGridFooterParamsEh() { FFont->OnChange = nullptr; }

void TDBGridFooterParamsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBGridFooterParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetColor(S->FColor);
  SetFillStyle(S->FFillStyle);
  // The font has to come before ParentFont, because assigning it clears the flag.
  if (!S->FParentFont) SetFont(S->Font());
  SetParentFont(S->FParentFont);
  SetHorzLineColor(S->FHorzLineColor);
  if (S->FHorzLinesStored) SetHorzLines(S->FHorzLines); else SetHorzLinesStored(false);
  SetVertLineColor(S->FVertLineColor);
  if (S->FVertLinesStored) SetVertLines(S->FVertLines); else SetVertLinesStored(false);
  SetRowHeight(S->FRowHeight);
  SetRowLines(S->FRowLines);
}

// Returns the colour to paint with. Unlike the title, an unset footer follows the grid's data
// colour and not its fixed colour.
TColor TDBGridFooterParamsEh::GetColor() { return FColor == clDefault ? FGrid->Color() : FColor; }
bool TDBGridFooterParamsEh::DefaultHorzLines() { return FGrid->Options().Contains(dgRowLines); }
bool TDBGridFooterParamsEh::DefaultVertLines() { return FGrid->Options().Contains(dgColLines); }
bool TDBGridFooterParamsEh::HorzLines() { return FHorzLinesStored ? FHorzLines : DefaultHorzLines(); }
bool TDBGridFooterParamsEh::VertLines() { return FVertLinesStored ? FVertLines : DefaultVertLines(); }
TColor TDBGridFooterParamsEh::DefaultHorzLineColor() { return FGrid->GridLineParams()->GetDarkColor(); }
TColor TDBGridFooterParamsEh::DefaultVertLineColor() { return FGrid->GridLineParams()->GetDarkColor(); }
TColor TDBGridFooterParamsEh::GetHorzLineColor() {
  return FHorzLineColor == clDefault ? DefaultHorzLineColor() : FHorzLineColor;
}
TColor TDBGridFooterParamsEh::GetVertLineColor() {
  return FVertLineColor == clDefault ? DefaultVertLineColor() : FVertLineColor;
}
// Governed by dghFooter3D, while titles and indicator depend on dghFixed3D, so the footer can be
// flat below 3D titles.
TGridCellFillStyleEh TDBGridFooterParamsEh::GetActualFillStyle() {
  return ActualFixedFillStyle(FGrid, FFillStyle, FGrid->OptionsEh().Contains(dghFooter3D));
}

STORED_PROP(TDBGridFooterParamsEh, HorzLines, bool, FGrid->Invalidate())
STORED_PROP(TDBGridFooterParamsEh, VertLines, bool, FGrid->Invalidate())
PLAIN_PROP(TDBGridFooterParamsEh, Color, TColor, FGrid->Invalidate())
PLAIN_PROP(TDBGridFooterParamsEh, FillStyle, TGridCellFillStyleEh, FGrid->Invalidate())
PLAIN_PROP(TDBGridFooterParamsEh, HorzLineColor, TColor, FGrid->Invalidate())
PLAIN_PROP(TDBGridFooterParamsEh, VertLineColor, TColor, FGrid->Invalidate())
PLAIN_PROP(TDBGridFooterParamsEh, RowHeight, Integer, FGrid->AxisBarLayoutChanged())
PLAIN_PROP(TDBGridFooterParamsEh, RowLines, Integer, FGrid->AxisBarLayoutChanged())

void TDBGridFooterParamsEh::SetFont(TFont* Value) { FFont->Assign(Value); }

void TDBGridFooterParamsEh::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value) RefreshDefaultFont();
  FGrid->Invalidate();
}

void TDBGridFooterParamsEh::RefreshDefaultFont() {
  if (!FParentFont || !FGrid) return;
  // Tells FontChanged that this is a copy of the grid's font and not a font of the footer's own.
  FRefreshingFont = true;
  FFont->Assign(FGrid->Font());
  FRefreshingFont = false;
}

void TDBGridFooterParamsEh::FontChanged(TObject*) {
  if (FRefreshingFont) return;
  if (!FGrid->SelfChangingFooterFont() && !(FGrid->ComponentState().Contains(csLoading))) FParentFont = false;
  // The footer's row height depends on the font, so the layout is computed again on any change
  // that gets this far.
  FGrid->AxisBarLayoutChanged();
}

// ---- tree view, background, indicator title, popup menus ----------------------------------------------------------
void TGridTreeViewParamsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridTreeViewParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetGlyphStyle(S->FGlyphStyle);
  SetShowTreeLines(S->FShowTreeLines);
}
PLAIN_PROP(TGridTreeViewParamsEh, GlyphStyle, TTreeViewGlyphStyleEh, FGrid->Invalidate())
PLAIN_PROP(TGridTreeViewParamsEh, ShowTreeLines, bool, FGrid->Invalidate())

TTreeViewGlyphStyleEh TGridTreeViewParamsEh::GetActualGlyphStyle() {
  // An explicit glyph style wins. Otherwise the grid's style decides by whether themes are on, and
  // without a style the classic glyphs are used.
  if (FGlyphStyle != tvgsDefaultEh) return FGlyphStyle;
  TDBGridEhStyle* S = FGrid->Style();
  return S ? S->GetActualTreeGlyphStyle() : tvgsClassicEh;
}

TDBGridBackgroundDataEh::TDBGridBackgroundDataEh(TCustomDBGridEh* AGrid)
    : TGridBackgroundDataEh(AGrid), FDBGrid(AGrid) {}

void TDBGridBackgroundDataEh::Changed() {
  // The base object repaints on its own changes; toggling Visible to itself is not a change, so repaint here.
  if (FDBGrid) FDBGrid->Invalidate();
}

PLAIN_PROP(TDBGridBackgroundDataEh, ExcludeTitle, bool, Changed())
PLAIN_PROP(TDBGridBackgroundDataEh, ExcludeIndicator, bool, Changed())
PLAIN_PROP(TDBGridBackgroundDataEh, ExcludeFooter, bool, Changed())

TRect TDBGridBackgroundDataEh::BoundRect() {
  // Starts from the base rectangle and cuts off the parts that the background image should leave
  // free.
  TRect R = TGridBackgroundDataEh::BoundRect();
  // ContraStart is where the footer area begins. The minimum only ever moves the bottom up, so a
  // rectangle that already ends higher is kept.
  if (FExcludeFooter) R.Bottom = std::min(R.Bottom, FDBGrid->VertAxis()->ContraStart());
  // The fixed boundary also covers frozen columns, which still show data, so their length is taken
  // off again. With a boundary of 80 and 60 of frozen columns, only the 20 pixels of the indicator
  // are left out. The title below is treated alike.
  if (FExcludeIndicator) R.Left += FDBGrid->HorzAxis()->FixedBoundary() - FDBGrid->HorzAxis()->FrozenLen();
  if (FExcludeTitle) R.Top += FDBGrid->VertAxis()->FixedBoundary() - FDBGrid->VertAxis()->FrozenLen();
  return R;
}

void TDBGridEhIndicatorTitle::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBGridEhIndicatorTitle*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  // The first two go through setters because they need a free notification or a repaint; the other
  // two fields affect neither.
  SetDropdownMenu(S->FDropdownMenu);
  SetShowDropDownSign(S->FShowDropDownSign);
  FTitleButton = S->FTitleButton;
  FUseGlobalMenu = S->FUseGlobalMenu;
}

void TDBGridEhIndicatorTitle::SetDropdownMenu(TPopupMenu* Value) {
  if (FDropdownMenu == Value) return;
  FDropdownMenu = Value;
  // Lets the grid learn of the menu's destruction and clear the reference. The indicator title
  // cannot register itself, as only components receive such notices.
  if (Value && FGrid) Value->FreeNotification(FGrid);
}

void TDBGridEhIndicatorTitle::SetShowDropDownSign(bool Value) {
  if (FShowDropDownSign == Value) return;
  FShowDropDownSign = Value;
  // The sign sits in the corner cell, which belongs to the indicator only when there is an
  // indicator column; otherwise cell (0, 0) is an ordinary one and needs no repaint.
  if (FGrid && FGrid->IndicatorOffset() > 0) FGrid->InvalidateCell(0, 0);
}

void TDBGridEhPopupMenuParams::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBGridEhPopupMenuParams*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FUseGlobalMenu = S->FUseGlobalMenu;
  FUseIndicatorMenu = S->FUseIndicatorMenu;
  FBuildMenuOnPopup = S->FBuildMenuOnPopup;
}

// ---- transient draw parameters --------------------------------------------------------------------------------------
void TGridHighlightTextParamsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridHighlightTextParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  CaseInsensitivity = S->CaseInsensitivity;
  Text = S->Text;
  Color = S->Color;
  WholeWords = S->WholeWords;
  StartOnly = S->StartOnly;
  ColumnsList = S->ColumnsList;
}

TDBGridDrawTitleCellParamsEh::TDBGridDrawTitleCellParamsEh(TCustomDBGridEh* AGrid)
    : FGrid(AGrid), FFontHolder(std::make_unique<TFont>()) {
  // Font is a plain pointer into FFontHolder, which keeps the ownership. It must not be deleted by
  // code that uses the parameters.
  Font = FFontHolder.get();
}

TDBGridDrawTitleCellParamsEh::~TDBGridDrawTitleCellParamsEh() = default;

// Called again for each title cell with the same object, so the title mode is read from the grid
// anew. Without a grid it counts as single-line.
void TDBGridDrawTitleCellParamsEh::InitParams(TColumnEh* AColumn, TDBGridMultiTitleNodeEh* AMultiTitleNode) {
  Column = AColumn;
  MultiTitleNode = AMultiTitleNode;
  MultiTitle = FGrid && FGrid->TitleParams()->MultiTitle();
}

// ---- empty-data text ------------------------------------------------------------------------------------------------
String& DBGridEhEmptyDataInfoText() {
  // A text for all grids that have none of their own. The returned reference can be assigned to;
  // grids pick up the change at their next paint, since nothing repaints them here.
  static String Text;
  return Text;
}

TGridEmptyDataInfoEh::TGridEmptyDataInfoEh(TCustomDBGridEh* AGrid) : FGrid(AGrid), FFont(std::make_unique<TFont>()) {
  FFont->SetOwner(this);
  if (FGrid) FFont->Assign(FGrid->Font());
  // The colour is set after the copy, which would overwrite it, and before OnChange is connected,
  // so that the grey does not count as an own font.
  FFont->SetColor(clGray);
  FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TGridEmptyDataInfoEh::~TGridEmptyDataInfoEh() { FFont->OnChange = nullptr; }

void TGridEmptyDataInfoEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TGridEmptyDataInfoEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetActive(S->FActive);
  SetText(S->FText);
  // The font goes first because assigning it clears ParentFont.
  if (!S->FParentFont) SetFont(S->Font());
  SetParentFont(S->FParentFont);
}

void TGridEmptyDataInfoEh::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (FGrid) FGrid->Invalidate();
}

void TGridEmptyDataInfoEh::SetText(const String& Value) {
  if (FText == Value) return;
  FText = Value;
  if (FGrid) FGrid->Invalidate();
}

void TGridEmptyDataInfoEh::SetFont(TFont* Value) { FFont->Assign(Value); }

void TGridEmptyDataInfoEh::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  // Called for both values; it returns at once when the flag is now off, so the current font
  // stays.
  RefreshDefaultFont();
  if (FGrid) FGrid->Invalidate();
}

void TGridEmptyDataInfoEh::RefreshDefaultFont() {
  if (!FParentFont || !FGrid) return;
  FRefreshingFont = true;
  // Only name, size and charset are taken from the grid. The colour is left alone, so the text
  // stays grey when the grid's font changes.
  FFont->SetName(FGrid->Font()->Name());
  FFont->SetSize(FGrid->Font()->Size());
  FFont->SetCharset(FGrid->Font()->Charset());
  FRefreshingFont = false;
}

void TGridEmptyDataInfoEh::FontChanged(TObject*) {
  if (FRefreshingFont) return;
  // Any direct change to the font counts, even of the colour alone, and ends the link to the
  // grid's font.
  FParentFont = false;
  if (FGrid) FGrid->Invalidate();
}

String TGridEmptyDataInfoEh::GetText() const {
  // The first text that is not empty wins: the grid's own, then the one shared by all grids, then
  // the translated standard text.
  if (!FText.isEmpty()) return FText;
  if (!DBGridEhEmptyDataInfoText().isEmpty()) return DBGridEhEmptyDataInfoText();
  return GridLibLanguageConsts()->NoDataEh();
}

bool TGridEmptyDataInfoEh::Showing() {
  // The text shows only for an open dataset without records. A closed or missing dataset displays
  // nothing, since then it is unknown whether there is data.
  if (!FActive || GetText().isEmpty() || !FGrid) return false;
  TDataSource* DS = FGrid->DataSource();
  TDataSet* D = DS ? DS->DataSet() : nullptr;
  return D && D->Active() && D->IsEmpty();
}

void TGridEmptyDataInfoEh::GetDrawRect(TRect& ADrawRect) {
  TCanvas* C = FGrid->Canvas();
  // TextExtent and DrawText measure with the canvas's current font, so it has to be set before
  // either is called.
  C->Font()->Assign(FFont.get());
  const String Text = GetText();
  TSize S = C->TextExtent(Text);
  S.cy += 2;
  TGridAxisDataEh* H = FGrid->HorzAxis();
  TGridAxisDataEh* V = FGrid->VertAxis();
  // The free data area with a margin of 10 pixels: it starts after the fixed cells, with frozen
  // ones counted as data, and ends before the contra area. With a fixed boundary of 30, nothing
  // frozen and the contra area at 230, it reaches from 40 to 220.
  const TRect Area(H->FixedBoundary() - H->FrozenLen() + 10, V->FixedBoundary() - V->FrozenLen() + 10,
                   H->ContraStart() - 10, V->ContraStart() - 10);
  // A text too wide for one line is wrapped to the area's width. DT_CALCRECT draws nothing and
  // only extends the rectangle's bottom to the height needed. The width passed is at least 1, as a
  // tiny grid can make the area negative.
  if (Area.Width() < S.cx) {
    TRect Calc(0, 0, std::max(Area.Width(), 1), 0);
    DrawText(C->Handle(), Text, -1, &Calc, DT_CALCRECT | DT_WORDBREAK | DT_CENTER);
    S.cx = Area.Width();
    S.cy = Calc.Height();
  }
  ADrawRect = TRect(0, 0, S.cx, S.cy);
  CenterRectEh(Area, ADrawRect, true, ADrawRect, true);
}

void TGridEmptyDataInfoEh::PaintEmptyDataInfo() {
  TRect R;
  GetDrawRect(R);
  TCanvas* C = FGrid->Canvas();
  TRect Box = R;
  // A border of 5 pixels around the text is cleared in the grid's colour, so that grid lines do
  // not touch the letters.
  Box.Inflate(5, 5);
  C->Brush()->SetColor(FGrid->Color());
  C->FillRect(Box);
  C->Font()->Assign(FFont.get());
  WriteTextEh(C, R, false, 0, 0, GetText(), taCenter, 1, true, false, 0, 0, FGrid->UseRightToLeftReading(), false);
  // When vertical lines run through the empty space, the cleared box would cut them off abruptly,
  // so a thin frame one pixel outside it closes the gap.
  if (FGrid->OptionsEh().Contains(dghExtendVertLines)) {
    TRect F = Box;
    F.Inflate(1, 1);
    C->Brush()->SetColor(MixColorsEh(FFont->Color(), FGrid->Color(), 192));
    C->FrameRect(F);
  }
}

// ---- multi-line titles ------------------------------------------------------------------------------------------------
void TDBGridMultiTitleNodeEh::CreateText(const String& AText, Integer AWidth, Integer AHeight) {
  SetText(AText);
  FWidth = AWidth;
  FHeight = AHeight;
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleNodeEh::NextSibling() const {
  TDBGridMultiTitleNodeEh* P = Parent();
  // The root has no parent and therefore no siblings.
  if (!P) return nullptr;
  const Integer I = Index() + 1;
  // Wraps round: the last child is followed by the first, and an only child by itself. A loop over
  // siblings must stop when it is back at its start, as null never comes.
  return I < P->Count() ? P->Items(I) : P->FirstChild();
}

TDBGridMultiTitleTreeListEh::TDBGridMultiTitleTreeListEh() : TTreeListEh(TDBGridMultiTitleNodeEh::StaticClass()) {
  // Marks the root by its type, so that code walking up the tree can tell it from a real title.
  GetRoot()->SetNodeType(gmtnRootEh);
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::CreateChild(const String& AText, Integer AHeight,
                                                                  Integer AWidth) {
  // The cast is valid because the constructor gave the tree this node class. Note that this method
  // takes the height before the width, whereas CreateText takes the width first; the compiler
  // would not notice a swap. The node is not part of the tree until AttachNode.
  auto* N = static_cast<TDBGridMultiTitleNodeEh*>(CreateNode(AText, nullptr));
  N->CreateText(AText, AWidth, AHeight);
  return N;
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::Add(TDBGridMultiTitleNodeEh* AAfter, const String& AText,
                                                          Integer AWidth, Integer AHeight) {
  TDBGridMultiTitleNodeEh* N = CreateChild(AText, AHeight, AWidth);
  // Places the node after AAfter on the same level, which Union uses to put a band beside the
  // titles it will take in.
  AttachNode(N, AAfter, naAddAfterEh, true);
  return N;
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::AddChild(TDBGridMultiTitleNodeEh* ANode, const String& AText,
                                                               TNodeAttachModeEh Mode, Integer AWidth,
                                                               Integer AHeight) {
  TDBGridMultiTitleNodeEh* N = CreateChild(AText, AHeight, AWidth);
  // A null parent stands for the root, so top-level titles need no special call.
  AttachNode(N, ANode ? ANode : GetRoot(), Mode, true);
  return N;
}

TDBGridMultiTitleNodeEh* TDBGridMultiTitleTreeListEh::Union(TDBGridMultiTitleNodeEh* AFrom,
                                                            TDBGridMultiTitleNodeEh* ATo, Integer AHeight,
                                                            const String& AText) {
  // Both ends must be children of the same parent, with AFrom not after ATo; the same node for
  // both is allowed and gives a band over one title. This is checked before anything is changed,
  // so the tree stays as it was on failure.
  if (!AFrom || !ATo || AFrom->Parent() != ATo->Parent() || ATo->Index() < AFrom->Index())
    throw Exception("ATo not in level");
  TDBGridMultiTitleNodeEh* P = AFrom->Parent();
  const Integer First = AFrom->Index(), Last = ATo->Index();
  // The band is added behind ATo, so the indexes First to Last still point at the titles to move.
  // As these leave, the band slides into place at First.
  TDBGridMultiTitleNodeEh* Band = Add(ATo, AText, 0, AHeight);
  // The band's right edge is that of its last title, so it takes over that title's line width.
  Band->VLineWidth = ATo->VLineWidth;
  Integer Width = 0;
  for (Integer I = First; I <= Last; ++I) {
    // The index is First on each pass and not I, because the moved node leaves the list and the
    // next one moves up. For First = 1 and Last = 3, item 1 is taken three times.
    TDBGridMultiTitleNodeEh* N = P->Items(First);
    MoveTo(N, Band, naAddChildEh, true);
    // The band occupies the upper AHeight pixels of the space its titles had, so they become
    // shorter by that much and the total height stays the same.
    N->FHeight -= AHeight;
    Width += N->FWidth + N->VLineWidth;
  }
  // The lines between the titles belong to the band, but the one at its right edge does not.
  // Titles of 50, 60 and 70 with lines of 1 add up to 183, and the band is 182 wide.
  if (Band->VLineWidth > 0) Width -= Band->VLineWidth;
  Band->FWidth = Width;
  // Nodes have left this level and one has joined it. Union and NextSibling work with Index, so
  // the numbers must be right again before the next call.
  ReIndexChildren(P);
  return Band;
}

// Clears the drawn marks below Node, before a new paint pass; Node itself keeps its own mark. Null
// means the whole tree.
void TDBGridMultiTitleTreeListEh::ClearDrawn(TDBGridMultiTitleNodeEh* Node) {
  if (!Node) Node = GetRoot();
  for (Integer I = 0; I < Node->Count(); ++I) {
    Node->Items(I)->FDrawn = false;
    ClearDrawn(Node->Items(I));
  }
}

// Finds where the Nth word starts, counted from 1, or 0 if there are fewer words. Runs of
// delimiters count as one, so empty words do not exist. For N = 2 in "a;bc" with ";": the first
// word is counted and skipped, the delimiter is skipped, the count reaches 2 at index 2 and the
// result is 3. N = 0 gives 0.
Integer WordPositionEh(Integer N, const String& S, const String& Delims) {
  Integer Count = 0, I = 0;
  const Integer Len = Integer(S.size());
  while (I < Len && Count != N) {
    while (I < Len && Delims.contains(S[I])) ++I;
    // Counts a word only if characters remain, so delimiters at the end of the text do not create
    // another one.
    if (I < Len) ++Count;
    if (Count != N)
      while (I < Len && !Delims.contains(S[I])) ++I;
    else
      return I + 1;
  }
  return 0;
}

String ExtractWordPosEh(Integer N, const String& S, const String& Delims, Integer& Pos) {
  // Pos is set even when no word is found; 0 then comes with an empty result, which lets the
  // caller tell the end of the list.
  Pos = WordPositionEh(N, S, Delims);
  if (Pos == 0) return String();
  // Pos counts from 1 and string indexes from 0.
  Integer I = Pos - 1;
  const Integer Len = Integer(S.size());
  String R;
  while (I < Len && !Delims.contains(S[I])) R += S[I++];
  return R;
}

String ExtractWordEh(Integer N, const String& S, const String& Delims) {
  Integer Pos = 0;
  return ExtractWordPosEh(N, S, Delims, Pos);
}

// ---- scroll bars ----------------------------------------------------------------------------------------------------
TCustomDBGridEh* TDBGridEhScrollBarPanel::Grid() const { return FScrollBar ? FScrollBar->DBGrid() : nullptr; }

void TDBGridEhScrollBarPanel::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDBGridEhScrollBarPanel*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  SetVisible(S->FVisible);
  SetNavigatorButtons(S->FNavigatorButtons);
  SetVisibleItems(S->FVisibleItems);
}

void TDBGridEhScrollBarPanel::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  // Showing or hiding the panel changes the space left for cells, so the grid recomputes its
  // boundaries; the button and item setters below only update the panels themselves. Without a
  // scroll bar there is no grid and the value is just kept.
  if (TCustomDBGridEh* G = Grid()) G->UpdateBoundaries();
}

void TDBGridEhScrollBarPanel::SetNavigatorButtons(const TNavButtonSetEh& Value) {
  if (FNavigatorButtons == Value) return;
  FNavigatorButtons = Value;
  if (TCustomDBGridEh* G = Grid()) G->UpdateScrollBarPanels();
}

void TDBGridEhScrollBarPanel::SetVisibleItems(const TGridSBItemsEh& Value) {
  if (FVisibleItems == Value) return;
  FVisibleItems = Value;
  if (TCustomDBGridEh* G = Grid()) G->UpdateScrollBarPanels();
}

THorzDBGridEhScrollBar::THorzDBGridEhScrollBar(TCustomGridEh* AGrid, TScrollBarKind AKind)
    : TGridScrollBarEh(AGrid, AKind),
      FDBGrid(dynamic_cast<TCustomDBGridEh*>(AGrid)),
      FExtraPanel(std::make_unique<TDBGridEhScrollBarPanel>(this)) {
  // Agrees with the published default of true for this property. If one changes, the other must
  // too, or saved forms would load with a different value.
  SetSmoothStep(true);
}

THorzDBGridEhScrollBar::~THorzDBGridEhScrollBar() = default;

void THorzDBGridEhScrollBar::Assign(TPersistent* Source) {
  // The base class copies what all scroll bars share; the panel settings follow only if the source
  // is a horizontal bar that has them.
  TGridScrollBarEh::Assign(Source);
  if (auto* S = dynamic_cast<THorzDBGridEhScrollBar*>(Source)) FExtraPanel->Assign(S->FExtraPanel.get());
}

bool THorzDBGridEhScrollBar::CheckScrollBarShowing() {
  // A visible panel keeps the bar on screen even when there is nothing to scroll, since the
  // navigator sits on it.
  if (FExtraPanel->Visible()) return true;
  return TGridScrollBarEh::CheckScrollBarShowing();
}

bool THorzDBGridEhScrollBar::IsKeepMaxSizeInDefault() {
  // True only while the vertical bar has no explicit size, as that size would otherwise limit this
  // bar.
  return Kind() == sbHorizontal && FExtraPanel->Visible() && FDBGrid && FDBGrid->VertScrollBar()->Size() == 0;
}

Integer THorzDBGridEhScrollBar::ActualScrollBarBoxSize() {
  const Integer Base = TGridScrollBarEh::ActualScrollBarBoxSize();
  if (!IsKeepMaxSizeInDefault() && FDBGrid) {
    const Integer VSize = FDBGrid->VertScrollBar()->Size();
    // The horizontal bar is not made thicker than an explicitly sized vertical one. With a base of
    // 17 and a vertical size of 12 the result is 12; a size of 0 means automatic and leaves 17.
    if (VSize != 0) return std::min(Base, VSize);
  }
  return Base;
}

bool THorzDBGridEhScrollBar::ScrollBarPanel() { return FExtraPanel->Visible(); }

TVertDBGridEhScrollBar::TVertDBGridEhScrollBar(TCustomGridEh* AGrid, TScrollBarKind AKind)
    : TGridScrollBarEh(AGrid, AKind), FDBGrid(dynamic_cast<TCustomDBGridEh*>(AGrid)) {}

// ---- the scroll-bar panel with the navigator strip ------------------------------------------------------------------
TDBGridEhScrollBarPanelControl::TDBGridEhScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind)
    : TGridScrollBarPanelControlEh(AOwner, AKind) {
  SetParentBackground(false);
  SetBevelOuter(bvNone);
  SetBevelInner(bvNone);
}

TDBGridEhNavigatorPanel* TDBGridEhScrollBarPanelControl::ExtraPanel() const {
  // The strip is made on the first request and kept. Methods that must not create it, such as
  // Resize, look at the field and not at this getter.
  if (FExtraPanel) return FExtraPanel;
  auto* Self = const_cast<TDBGridEhScrollBarPanelControl*>(this);
  // The field is set before the grid is called at the end, so that a call to ExtraPanel from there
  // finds the strip and does not create a second one.
  FExtraPanel = new TDBGridEhNavigatorPanel(Self);
  FExtraPanel->SetParent(Self);
  FExtraPanel->SetBevelEdges(TBevelEdges{beTop, beRight});
  FExtraPanel->SetBevelInner(bvNone);
  FExtraPanel->SetBevelOuter(bvRaised);
  FExtraPanel->SetBevelKind(bkFlat);
  // Only the horizontal bar shows the strip; on a vertical one it exists but stays hidden.
  FExtraPanel->SetVisible(Kind() == sbHorizontal);
  FExtraPanel->SetFlat(true);
  FExtraPanel->SetImages(DBGridEhRes()->GetIMList10());
  FExtraPanel->SetDisabledImages(DBGridEhRes()->GetIMList10Disabled());
  FExtraPanel->SetParentColor(true);
  FExtraPanel->SetDoubleBuffered(true);
  // A strip made late takes the grid's settings at once, as one made with the panel would have at the grid's last
  // update of its panels.
  if (auto* G = dynamic_cast<TCustomDBGridEh*>(Owner()); G && Kind() == sbHorizontal && G->HorzScrollBarPanel() == this)
    G->UpdateNavigatorPanel();
  return FExtraPanel;
}

TDBGridEhScrollBarPanelControl::~TDBGridEhScrollBarPanelControl() {
  // Deleted here, while this object is still whole. As a component it removes itself from its
  // owner, so the base destructor does not free it again.
  delete FExtraPanel;
  FExtraPanel = nullptr;
}

// The event lives in the inner scroll bar, so both accessors pass it on and there is no second
// copy to keep in step.
TScrollEvent TDBGridEhScrollBarPanelControl::OnScroll() const { return ScrollBar()->OnScroll; }

void TDBGridEhScrollBarPanelControl::SetOnScroll(const TScrollEvent& Value) { ScrollBar()->OnScroll = Value; }

void TDBGridEhScrollBarPanelControl::SetParams(Integer APosition, Integer AMin, Integer AMax, Integer APageSize) {
  // Nothing to scroll: an empty range, or a page larger than the range, such as 0 to 5 with a page
  // of 10. The bar is then disabled and keeps its old position and limits. A page exactly as large
  // as the range still goes to the base class.
  if (AMin >= AMax || AMax - AMin < APageSize) {
    ScrollBar()->SetEnabled(false);
    return;
  }
  TGridScrollBarPanelControlEh::SetParams(APosition, AMin, AMax, APageSize);
}

// Keeps room for the two arrow buttons of the scroll bar: a panel 300 wide with a bar size of 17
// leaves 266 for the strip.
Integer TDBGridEhScrollBarPanelControl::MaxSizeForExtraPanel() { return Width() - 2 * GetSystemMetrics(SM_CYHSCROLL); }

void TDBGridEhScrollBarPanelControl::GridSelectionChanged() {
  // The info panels may get wider or narrower with the new selection, so Resize follows to divide
  // the space again.
  if (Kind() == sbHorizontal && FExtraPanel) FExtraPanel->UpdateInfoPanels();
  Resize();
}

void TDBGridEhScrollBarPanelControl::DataSetChanged() {
  // Only the buttons depend on the dataset's state here, and without a strip there is nothing to
  // update.
  if (FExtraPanel) FExtraPanel->UpdateButtonsState();
}

void TDBGridEhScrollBarPanelControl::Invalidate() { TGridScrollBarPanelControlEh::Invalidate(); }

void TDBGridEhScrollBarPanelControl::Resize() {
  // Must run first: it lays out the scroll bar, and the lines below cut the strip's width from
  // that result.
  TGridScrollBarPanelControlEh::Resize();
  if (!HandleAllocated() || !FExtraPanel || !FExtraPanel->Visible()) return;
  TScrollBar* SB = ScrollBar();
  if (!UseRightToLeftAlignment()) {
    FExtraPanel->SetBounds(0, 0, FExtraPanel->Width(), Height());
    FExtraPanel->ResetWidth();
    // The width is read after ResetWidth, which may have changed it.
    const Integer W = FExtraPanel->Width();
    // The bar moves right by the width of the strip and shrinks by it: 300 pixels with a strip of
    // 120 give a bar at 120 that is 180 wide. The lower limit of 0 covers a panel narrower than
    // its strip.
    SB->SetBounds(SB->Left() + W, SB->Top(), std::max(0, SB->Width() - W), SB->Height());
  } else {
    FExtraPanel->ResetWidth();
    const Integer W = FExtraPanel->Width();
    // Mirrored for right-to-left: the bar starts at the left and the strip takes the right end,
    // directly after the bar.
    SB->SetBounds(0, SB->Top(), std::max(0, ClientWidth() - W), SB->Height());
    FExtraPanel->SetBounds(SB->Width(), 0, W, Height());
  }
}

// ---- the grid tools' resources ----------------------------------------------------------------------------------------
namespace {
// The one shared instance. It is created on demand by DBGridEhRes and set back to null when the
// object goes.
TDBGridEhRes* GDBGridEhRes = nullptr;

// Our own glyphs, drawn as shapes on a fuchsia background that the lists key out. Images 0..9 are the navigator
// buttons in button order, 17 the filter mark; the rest are the small marks of the grid tools (search, clear,
// drop-down and drop-up arrows, check marks, an added row and a sorted column).
void DrawGridToolGlyph(TCanvas* C, Integer Index, Integer S, TColor Ink) {
  // The whole square is cleared first, as one bitmap serves for all glyphs in turn. The colour
  // must be the one passed to AddMasked, or the background would stay visible.
  C->Brush()->SetColor(clFuchsia);
  C->FillRect(TRect(0, 0, S, S));
  C->Brush()->SetColor(Ink);
  C->Pen()->SetColor(Ink);
  const Integer M = S / 2;
  auto Tri = [&](Integer Tip, Integer Base, Integer Half, bool Left) {
    // A filled triangle pointing left or right, its tip at x = Tip and its base at x = Base.
    const Integer Dir = Left ? 1 : -1;
    // Goes column by column from the tip to the base, the half height growing by one until it
    // reaches Half. For S = 10 the prior arrow covers x = 2 to 8 with half heights 0, 1, 2, 3, 3,
    // 3, 3, so with an even S the tip column itself is empty.
    for (Integer I = 0; I <= std::abs(Base - Tip); ++I) {
      const Integer X = Tip + Dir * I;
      const Integer H = std::min(Half, I);
      C->FillRect(TRect(X, M - H, X + 1, M + H + (S % 2 ? 1 : 0)));
    }
  };
  auto Bar = [&](Integer X) { C->FillRect(TRect(X, M - S / 3, X + 2, M + S / 3 + 1)); };
  const Integer Q = S / 4;
  switch (Index) {
    case 0:  // first
      Bar(Q - 1);
      Tri(Q + 1, S - Q, S / 3, true);
      break;
    case 1:  // prior
      Tri(Q, S - Q, S / 3, true);
      break;
    case 2:  // next
      Tri(S - Q - 1, Q - 1, S / 3, false);
      break;
    case 3:  // last
      Tri(S - Q - 2, Q - 1, S / 3, false);
      Bar(S - Q - 1);
      break;
    case 4:  // insert: plus
      C->FillRect(TRect(1, M - 1, S - 1, M + 1));
      C->FillRect(TRect(M - 1, 1, M + 1, S - 1));
      break;
    case 5:  // delete: minus
      C->FillRect(TRect(1, M - 1, S - 1, M + 1));
      break;
    case 6:  // edit: a pencil stroke
      // A diagonal two pixels wide from the top right to the bottom left; for S = 10 it starts at
      // x = 7 in row 1 and ends at x = 0 in row 8, where the small square forms the point.
      for (Integer I = 1; I < S - 1; ++I) C->FillRect(TRect(S - 1 - I - 1, I, S - 1 - I + 1, I + 1));
      C->FillRect(TRect(0, S - 2, 2, S));
      break;
    case 7:  // post: check mark
      // The short stroke goes down to the right and the long one goes up from its end. For S = 10
      // both have a column at x = 4, rows 7 and 8, so the mark has no gap.
      for (Integer I = 0; I < M - 1; ++I) C->FillRect(TRect(1 + I, M + I - 1, 2 + I, M + I + 1));
      for (Integer I = 0; I < S - M; ++I) C->FillRect(TRect(M - 1 + I, S - 3 - I, M + I, S - 1 - I));
      break;
    case 8:  // cancel: cross
    case 11:
      for (Integer I = 1; I < S - 1; ++I) {
        C->FillRect(TRect(I, I, I + 1, I + 2));
        C->FillRect(TRect(S - 1 - I, I, S - I, I + 2));
      }
      break;
    case 9:  // refresh: an open ring with an arrow head
      // An outline needs an empty brush. Brush style and pen width are both put back afterwards,
      // because the next glyph is drawn on the same canvas.
      C->Brush()->SetStyle(bsClear);
      C->Pen()->SetWidth(2);
      C->Arc(1, 1, S - 1, S - 1, S - 1, M, M, 0);
      C->Pen()->SetWidth(1);
      C->Brush()->SetStyle(bsSolid);
      C->FillRect(TRect(M, 0, M + 3, 3));
      break;
    case 10:  // search: a lens
      C->Brush()->SetStyle(bsClear);
      C->Ellipse(0, 0, S - 3, S - 3);
      C->Brush()->SetStyle(bsSolid);
      for (Integer I = 0; I < 3; ++I) C->FillRect(TRect(S - 4 + I, S - 4 + I, S - 2 + I, S - 2 + I));
      break;
    case 12:  // drop-down arrow
    case 13:  // drop-up arrow
      // Rows get two pixels shorter each time: for S = 10 they are 10, 8, 6, 4 and 2 wide. The
      // drop-down arrow starts at row 2 and goes down, the drop-up arrow at row 7 and goes up.
      for (Integer I = 0; I < M; ++I) {
        const Integer Y = Index == 12 ? Q + I : S - Q - I - 1;
        C->FillRect(TRect(I, Y, S - I, Y + 1));
      }
      break;
    case 14:  // checked box
    case 15:  // empty box
      C->Brush()->SetStyle(bsClear);
      C->Rectangle(0, 0, S, S);
      C->Brush()->SetStyle(bsSolid);
      if (Index == 14) C->FillRect(TRect(3, 3, S - 3, S - 3));
      break;
    case 16:  // an added row: a line with a star
      C->FillRect(TRect(0, S - 2, S, S - 1));
      C->FillRect(TRect(M - 1, 1, M + 1, S - 4));
      C->FillRect(TRect(M - 3, M - 2, M + 3, M));
      break;
    case 17:  // filter mark: a funnel
      // The cone narrows by a pixel on both sides per row, and the two pixel wide stem begins in
      // the row after it. For S = 10 the rows are 10, 8, 6 and 4 wide, with the stem from row 4
      // on.
      for (Integer I = 0; I < M - 1; ++I) C->FillRect(TRect(I, I, S - I, I + 1));
      C->FillRect(TRect(M - 1, M - 1, M + 1, S));
      break;
    default:  // sorted column: a stair
      // Three bars of growing width; for S = 10 they are 3, 6 and 10 wide and start at rows 1, 4
      // and 7. All numbers without a case of their own end up here.
      for (Integer I = 0; I < 3; ++I) C->FillRect(TRect(0, 1 + I * 3, (I + 1) * S / 3, 3 + I * 3));
      break;
  }
}

void FillGridToolGlyphs(TImageList* L, Integer Size, Integer Count, TColor Ink) {
  // The list's size is set first and must equal the bitmap's, so that one bitmap becomes exactly
  // one image.
  L->SetSize(Size, Size);
  TBitmap B;
  B.SetWidth(Size);
  B.SetHeight(Size);
  // Images are added in glyph order, so the index in the list is the glyph number. The list takes
  // a copy, which is why the same bitmap can be drawn over for the next glyph.
  for (Integer I = 0; I < Count; ++I) {
    DrawGridToolGlyph(B.Canvas(), I, Size, Ink);
    L->AddMasked(&B, clFuchsia);
  }
}
}  // namespace

TDBGridEhRes::TDBGridEhRes(TComponent* AOwner) : TComponent(AOwner) {
  auto Make = [this](const char* Name, Integer Size, Integer Count, TColor Ink) {
    // The lists belong to this component and are freed with it, so the destructor does not delete
    // them.
    auto* L = new TImageList(this);
    L->SetName(Name);
    FillGridToolGlyphs(L, Size, Count, Ink);
    return L;
  };
  // Themed glyphs are softer (dark slate) than the plain black ones; disabled ones are grey.
  IMList10 = Make("IMList10", 10, 18, TColor(0x00553322));
  // Added after the 18 glyphs, so the glyph numbers 0 to 17 in this list are not disturbed.
  AddLightIndicatorStateImagesEh(IMList10, TColor(0x00F0F0F0));
  // The counts decide which glyphs a list has. This one ends at glyph 13, which covers the ten
  // navigator buttons; asking it for a later one would find no image.
  IMList10D = Make("IMList10D", 10, 14, clGrayText);
  IMList12 = Make("IMList12", 12, 19, TColor(0x00553322));
  IMList12_D = Make("IMList12_D", 12, 17, clGrayText);
  IMList10Bmp = Make("IMList10Bmp", 10, 18, clBlack);
  IMList10DBmp = Make("IMList10DBmp", 10, 16, clGray);
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  Copy1 = new TMenuItem(this);
  Copy1->SetName("Copy1");
  Copy1->SetCaption("Copy");
  // The menu item belongs to this component, so the handler cannot outlive the object it captures.
  Copy1->OnClick = [this](TObject* S) { Copy1Click(S); };
  PopupMenu1->Items()->Add(Copy1);
}

TDBGridEhRes::~TDBGridEhRes() {
  // The instance may also be deleted directly. Clearing the global pointer then makes the next
  // DBGridEhRes call build a new one; other instances leave it alone.
  if (GDBGridEhRes == this) GDBGridEhRes = nullptr;
}

// Chooses by the theme state at the time of the call, so a control that keeps the returned list
// has to ask again after themes are switched.
TCustomImageList* TDBGridEhRes::GetIMList10() { return ThemesEnabledEh() ? IMList10 : IMList10Bmp; }

TCustomImageList* TDBGridEhRes::GetIMList10Disabled() { return ThemesEnabledEh() ? IMList10D : IMList10DBmp; }

void TDBGridEhRes::Copy1Click(TObject* Sender) {
  (void)Sender;
  // The text to copy is carried in the item's Hint, so whoever opens the menu must put it there
  // beforehand.
  Clipboard()->SetAsText(Copy1->Hint());
}

// The object is created on first use and has no owner; it lives until FreeDBGridEhRes. A call
// after that creates it again.
TDBGridEhRes* DBGridEhRes() {
  if (!GDBGridEhRes) GDBGridEhRes = new TDBGridEhRes(nullptr);
  return GDBGridEhRes;
}

void FreeDBGridEhRes() {
  delete GDBGridEhRes;
  GDBGridEhRes = nullptr;
}

// ---- published properties ---------------------------------------------------------------------------------------------
PUBLISHED_BEGIN(TDBGridEhStyle)
  PUBLISH_PROPERTY(DataCellHorzOffset, &TDBGridEhStyle::DataCellHorzOffset, &TDBGridEhStyle::SetDataCellHorzOffset)
      .Default(-1);
  PUBLISH_PROPERTY(DefaultSortMarkerStyle, &TDBGridEhStyle::DefaultSortMarkerStyle,
                   &TDBGridEhStyle::SetDefaultSortMarkerStyle)
      .Default(smstFrameEh);
  PUBLISH_PROPERTY(FinishLoadingStatusRenderDuration, &TDBGridEhStyle::FinishLoadingStatusRenderDuration,
                   &TDBGridEhStyle::SetFinishLoadingStatusRenderDuration)
      .Default(500);
  PUBLISH_PROPERTY(GradientEnabledInClassicTheme, &TDBGridEhStyle::GradientEnabledInClassicTheme,
                   &TDBGridEhStyle::SetGradientEnabledInClassicTheme)
      .Default(false);
  PUBLISH_PROPERTY(InTitleFilterButtonStyle, &TDBGridEhStyle::InTitleFilterButtonStyle,
                   &TDBGridEhStyle::SetInTitleFilterButtonStyle)
      .Default(ebsDropDownEh);
  // The effective value is computed from the draw style and has no fixed default to compare with,
  // so it is always written.
  PUBLISH_PROPERTY(IsDrawFocusRect, &TDBGridEhStyle::IsDrawFocusRect, &TDBGridEhStyle::SetIsDrawFocusRect)
      .NoDefault()
      .Stored(true);
  PUBLISH_PROPERTY(LuminateSelection, &TDBGridEhStyle::LuminateSelection, &TDBGridEhStyle::SetLuminateSelection)
      .Default(true);
  PUBLISH_PROPERTY(SelectionColor, &TDBGridEhStyle::SelectionColor, &TDBGridEhStyle::SetSelectionColor)
      .Default(clDefault);
  PUBLISH_PROPERTY(SelectionFontColor, &TDBGridEhStyle::SelectionFontColor, &TDBGridEhStyle::SetSelectionFontColor)
      .Default(clDefault);
  PUBLISH_PROPERTY(SelectionInactiveColor, &TDBGridEhStyle::SelectionInactiveColor,
                   &TDBGridEhStyle::SetSelectionInactiveColor)
      .Default(clDefault);
  PUBLISH_PROPERTY(SortMarkerStyle, &TDBGridEhStyle::SortMarkerStyle, &TDBGridEhStyle::SetSortMarkerStyle)
      .Default(smstDefaultEh);
  PUBLISH_PROPERTY(StartLoadingStatusRenderDuration, &TDBGridEhStyle::StartLoadingStatusRenderDuration,
                   &TDBGridEhStyle::SetStartLoadingStatusRenderDuration)
      .Default(300);
  PUBLISH_PROPERTY(ThemeTitleFillElement, &TDBGridEhStyle::ThemeTitleFillElement,
                   &TDBGridEhStyle::SetThemeTitleFillElement)
      .Default(gtfeHeaderItemEh);
  PUBLISH_PROPERTY(TitleFinishColumnMovingAnimationTime, &TDBGridEhStyle::TitleFinishColumnMovingAnimationTime,
                   &TDBGridEhStyle::SetTitleFinishColumnMovingAnimationTime)
      .Default(150);
  PUBLISH_PROPERTY(TitleStartColumnMovingAnimationTime, &TDBGridEhStyle::TitleStartColumnMovingAnimationTime,
                   &TDBGridEhStyle::SetTitleStartColumnMovingAnimationTime)
      .Default(120);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridLineParamsEh)
  PUBLISH_PROPERTY(BrightColor, &TDBGridLineParamsEh::BrightColor, &TDBGridLineParamsEh::SetBrightColor)
      .Default(clDefault);
  PUBLISH_PROPERTY(DarkColor, &TDBGridLineParamsEh::DarkColor, &TDBGridLineParamsEh::SetDarkColor).Default(clDefault);
  PUBLISH_PROPERTY(DataBoundaryColor, &TDBGridLineParamsEh::DataBoundaryColor,
                   &TDBGridLineParamsEh::SetDataBoundaryColor)
      .Default(clDefault);
  // Publishes the own value and not the resolved colour, so that clDefault is saved as such and
  // keeps following the colour scheme.
  PUBLISH_PROPERTY(DataHorzColor, &TDBGridLineParamsEh::DataHorzColorOwn, &TDBGridLineParamsEh::SetDataHorzColor)
      .Default(clDefault);
  // Written only when set explicitly, so an unset value goes on following the grid's options after
  // loading.
  PUBLISH_PROPERTY(DataHorzLines, &TDBGridLineParamsEh::DataHorzLines, &TDBGridLineParamsEh::SetDataHorzLines)
      .Stored(&TDBGridLineParamsEh::DataHorzLinesStored);
  PUBLISH_PROPERTY(DataHorzLinesStored, &TDBGridLineParamsEh::DataHorzLinesStored,
                   &TDBGridLineParamsEh::SetDataHorzLinesStored)
      .Stored(false);
  PUBLISH_PROPERTY(DataVertColor, &TDBGridLineParamsEh::DataVertColorOwn, &TDBGridLineParamsEh::SetDataVertColor)
      .Default(clDefault);
  PUBLISH_PROPERTY(DataVertLines, &TDBGridLineParamsEh::DataVertLines, &TDBGridLineParamsEh::SetDataVertLines)
      .Stored(&TDBGridLineParamsEh::DataVertLinesStored);
  PUBLISH_PROPERTY(DataVertLinesStored, &TDBGridLineParamsEh::DataVertLinesStored,
                   &TDBGridLineParamsEh::SetDataVertLinesStored)
      .Stored(false);
  PUBLISH_PROPERTY(ColorScheme, &TDBGridLineParamsEh::ColorScheme, &TDBGridLineParamsEh::SetColorScheme)
      .Default(glcsDefaultEh);
  PUBLISH_PROPERTY(GridBoundaries, &TDBGridLineParamsEh::GridBoundaries, &TDBGridLineParamsEh::SetGridBoundaries)
      .Default(false);
  PUBLISH_PROPERTY(VertEmptySpaceStyle, &TDBGridLineParamsEh::VertEmptySpaceStyle,
                   &TDBGridLineParamsEh::SetVertEmptySpaceStyle)
      .Default(dessGradiendEh);
  PUBLISH_PROPERTY(HorzEmptySpaceStyle, &TDBGridLineParamsEh::HorzEmptySpaceStyle,
                   &TDBGridLineParamsEh::SetHorzEmptySpaceStyle)
      .Default(deshNonEh);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridTitleParamsEh)
  using T = TDBGridTitleParamsEh;
  PUBLISH_PROPERTY(BorderInFillStyle, &T::BorderInFillStyle, &T::SetBorderInFillStyle).Default(false);
  // The getter returns the grid's colour while nothing is stored, so the Stored test is what keeps
  // that borrowed colour out of the saved form.
  PUBLISH_PROPERTY(Color, &T::Color, &T::SetColor).NoDefault().Stored(&T::ColorStored);
  PUBLISH_PROPERTY(ColorStored, &T::ColorStored, &T::SetColorStored).Stored(false);
  PUBLISH_PROPERTY(FillStyle, &T::FillStyle, &T::SetFillStyle).Default(cfstDefaultEh);
  PUBLISH_PROPERTY(Font, &T::Font, &T::SetFont).Stored(&T::IsFontStored);
  PUBLISH_PROPERTY(HorzLineColor, &T::HorzLineColor, &T::SetHorzLineColor).Default(clDefault);
  PUBLISH_PROPERTY(HorzLines, &T::HorzLines, &T::SetHorzLines).NoDefault().Stored(&T::HorzLinesStored);
  PUBLISH_PROPERTY(HorzLinesStored, &T::HorzLinesStored, &T::SetHorzLinesStored).Stored(false);
  PUBLISH_PROPERTY(Images, &T::Images, &T::SetImages);
  PUBLISH_PROPERTY(MultiTitle, &T::MultiTitle, &T::SetMultiTitle).Default(false);
  // A title font loaded before this does not clear the flag, since FontChanged leaves it alone
  // while the grid is loading.
  PUBLISH_PROPERTY(ParentFont, &T::ParentFont, &T::SetParentFont).Default(true);
  PUBLISH_PROPERTY(PopupMenu, &T::PopupMenu, &T::SetPopupMenu);
  PUBLISH_PROPERTY(RowHeight, &T::RowHeight, &T::SetRowHeight).Default(0);
  PUBLISH_PROPERTY(RowLines, &T::RowLines, &T::SetRowLines).Default(0);
  PUBLISH_PROPERTY(SecondColor, &T::SecondColor, &T::SetSecondColor).NoDefault().Stored(&T::SecondColorStored);
  PUBLISH_PROPERTY(SecondColorStored, &T::SecondColorStored, &T::SetSecondColorStored).Stored(false);
  PUBLISH_PROPERTY(SortMarkerStyle, &T::SortMarkerStyle, &T::SetSortMarkerStyle)
      .NoDefault()
      .Stored(&T::SortMarkerStyleStored);
  PUBLISH_PROPERTY(SortMarkerStyleStored, &T::SortMarkerStyleStored, &T::SetSortMarkerStyleStored).Stored(false);
  PUBLISH_PROPERTY(VertLineColor, &T::VertLineColor, &T::SetVertLineColor).Default(clDefault);
  PUBLISH_PROPERTY(VertLines, &T::VertLines, &T::SetVertLines).NoDefault().Stored(&T::VertLinesStored);
  PUBLISH_PROPERTY(VertLinesStored, &T::VertLinesStored, &T::SetVertLinesStored).Stored(false);
  PUBLISH_PROPERTY(VTitleMargin, &T::VTitleMargin, &T::SetVTitleMargin).Default(10);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridIndicatorParamsEh)
  using T = TDBGridIndicatorParamsEh;
  PUBLISH_PROPERTY(Color, &T::Color, &T::SetColor).NoDefault().Stored(&T::ColorStored);
  PUBLISH_PROPERTY(ColorStored, &T::ColorStored, &T::SetColorStored).Stored(false);
  PUBLISH_PROPERTY(FillStyle, &T::FillStyle, &T::SetFillStyle).Default(cfstDefaultEh);
  PUBLISH_PROPERTY(HorzLineColor, &T::HorzLineColor, &T::SetHorzLineColor).Default(clDefault);
  PUBLISH_PROPERTY(HorzLines, &T::HorzLines, &T::SetHorzLines).NoDefault().Stored(&T::HorzLinesStored);
  PUBLISH_PROPERTY(HorzLinesStored, &T::HorzLinesStored, &T::SetHorzLinesStored).Stored(false);
  PUBLISH_PROPERTY(RecNoShowStep, &T::RecNoShowStep, &T::SetRecNoShowStep).Default(1);
  PUBLISH_PROPERTY(VertLineColor, &T::VertLineColor, &T::SetVertLineColor).Default(clDefault);
  PUBLISH_PROPERTY(VertLines, &T::VertLines, &T::SetVertLines).NoDefault().Stored(&T::VertLinesStored);
  PUBLISH_PROPERTY(VertLinesStored, &T::VertLinesStored, &T::SetVertLinesStored).Stored(false);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridFooterParamsEh)
  using T = TDBGridFooterParamsEh;
  // Uses the raw colour and not GetColor, which would replace clDefault by the grid's present
  // colour and break the link when saved.
  PUBLISH_PROPERTY(Color, &T::ColorOwn, &T::SetColor).Default(clDefault);
  PUBLISH_PROPERTY(FillStyle, &T::FillStyle, &T::SetFillStyle).Default(cfstDefaultEh);
  PUBLISH_PROPERTY(Font, &T::Font, &T::SetFont).Stored(&T::IsFontStored);
  PUBLISH_PROPERTY(HorzLineColor, &T::HorzLineColor, &T::SetHorzLineColor).Default(clDefault);
  PUBLISH_PROPERTY(HorzLines, &T::HorzLines, &T::SetHorzLines).NoDefault().Stored(&T::HorzLinesStored);
  PUBLISH_PROPERTY(HorzLinesStored, &T::HorzLinesStored, &T::SetHorzLinesStored).Stored(false);
  PUBLISH_PROPERTY(ParentFont, &T::ParentFont, &T::SetParentFont).Default(true);
  PUBLISH_PROPERTY(RowHeight, &T::RowHeight, &T::SetRowHeight).Default(0);
  PUBLISH_PROPERTY(RowLines, &T::RowLines, &T::SetRowLines).Default(0);
  PUBLISH_PROPERTY(VertLineColor, &T::VertLineColor, &T::SetVertLineColor).Default(clDefault);
  PUBLISH_PROPERTY(VertLines, &T::VertLines, &T::SetVertLines).NoDefault().Stored(&T::VertLinesStored);
  PUBLISH_PROPERTY(VertLinesStored, &T::VertLinesStored, &T::SetVertLinesStored).Stored(false);
PUBLISHED_END

PUBLISHED_BEGIN(TGridTreeViewParamsEh)
  using T = TGridTreeViewParamsEh;
  PUBLISH_PROPERTY(GlyphStyle, &T::GlyphStyle, &T::SetGlyphStyle).Default(tvgsDefaultEh);
  PUBLISH_PROPERTY(ShowTreeLines, &T::ShowTreeLines, &T::SetShowTreeLines).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridBackgroundDataEh)
  using T = TDBGridBackgroundDataEh;
  PUBLISH_PROPERTY(ExcludeTitle, &T::ExcludeTitle, &T::SetExcludeTitle).Default(false);
  PUBLISH_PROPERTY(ExcludeIndicator, &T::ExcludeIndicator, &T::SetExcludeIndicator).Default(false);
  PUBLISH_PROPERTY(ExcludeFooter, &T::ExcludeFooter, &T::SetExcludeFooter).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridEhIndicatorTitle)
  using T = TDBGridEhIndicatorTitle;
  PUBLISH_PROPERTY(DropdownMenu, &T::DropdownMenu, &T::SetDropdownMenu);
  PUBLISH_PROPERTY(ShowDropDownSign, &T::ShowDropDownSign, &T::SetShowDropDownSign).Default(false);
  PUBLISH_PROPERTY(TitleButton, &T::TitleButton, &T::SetTitleButton).Default(false);
  PUBLISH_PROPERTY(UseGlobalMenu, &T::UseGlobalMenu, &T::SetUseGlobalMenu).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridEhPopupMenuParams)
  using T = TDBGridEhPopupMenuParams;
  PUBLISH_PROPERTY(UseGlobalMenu, &T::UseGlobalMenu, &T::SetUseGlobalMenu).Default(false);
  PUBLISH_PROPERTY(UseIndicatorMenu, &T::UseIndicatorMenu, &T::SetUseIndicatorMenu).Default(false);
  PUBLISH_PROPERTY(BuildMenuOnPopup, &T::BuildMenuOnPopup, &T::SetBuildMenuOnPopup).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TGridEmptyDataInfoEh)
  using T = TGridEmptyDataInfoEh;
  PUBLISH_PROPERTY(Active, &T::Active, &T::SetActive).Default(false);
  PUBLISH_PROPERTY(Text, &T::Text, &T::SetText);
  PUBLISH_PROPERTY(Font, &T::Font, &T::SetFont).Stored(&T::IsFontStored);
  PUBLISH_PROPERTY(ParentFont, &T::ParentFont, &T::SetParentFont).Default(true);
PUBLISHED_END

PUBLISHED_BEGIN(TDBGridEhScrollBarPanel)
  using T = TDBGridEhScrollBarPanel;
  PUBLISH_PROPERTY(Visible, &T::Visible, &T::SetVisible).Default(false);
  // The default set has all ten navigator buttons, whose images are glyphs 0 to 9 of the lists
  // above.
  PUBLISH_PROPERTY(NavigatorButtons, &T::NavigatorButtons, &T::SetNavigatorButtons)
      .Default(TNavButtonSetEh{nbFirstEh, nbPriorEh, nbNextEh, nbLastEh, nbInsertEh, nbDeleteEh, nbEditEh, nbPostEh,
                               nbCancelEh, nbRefreshEh});
  PUBLISH_PROPERTY(VisibleItems, &T::VisibleItems, &T::SetVisibleItems)
      .Default(TGridSBItemsEh{gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh});
PUBLISHED_END

PUBLISHED_BEGIN(THorzDBGridEhScrollBar)
  using T = THorzDBGridEhScrollBar;
  PUBLISH_PROPERTY(ExtraPanel, &T::ExtraPanel, &T::SetExtraPanel);
  PUBLISH_PROPERTY(Height, &T::Height, &T::SetHeight).Default(0);
  PUBLISH_PROPERTY(SmoothStep, &T::SmoothStep, &T::SetSmoothStep).Default(true);
  PUBLISH_PROPERTY(Visible, &T::Visible, &T::SetVisible).Stored(false);
  PUBLISH_PROPERTY(VisibleMode, &T::VisibleMode, &T::SetVisibleMode).Default(sbAutoShowEh);
PUBLISHED_END

PUBLISHED_BEGIN(TVertDBGridEhScrollBar)
  using T = TVertDBGridEhScrollBar;
  PUBLISH_PROPERTY(Width, &T::Width, &T::SetWidth).Default(0);
  // Off by default here, whereas the horizontal bar turns smooth steps on in its constructor.
  PUBLISH_PROPERTY(SmoothStep, &T::SmoothStep, &T::SetSmoothStep).Default(false);
  PUBLISH_PROPERTY(Visible, &T::Visible, &T::SetVisible).Stored(false);
  PUBLISH_PROPERTY(VisibleMode, &T::VisibleMode, &T::SetVisibleMode).Default(sbAutoShowEh);
PUBLISHED_END
