// The data grid's look and settings objects: the shared style TDBGridEhStyle (selection colours, fixed-cell
// backgrounds, sort markers), the grid's nested parameter objects (lines, titles, indicator, footer, tree
// view, background, indicator title, popup menus), the transient draw parameters handed to drawing code and
// events, the empty-data text, the multi-line title tree, and the grid's two scroll bars with the extra panel.
//
// Every object is made by its grid, which passes itself, and freed with it. A property with an automatic
// value keeps a companion "...Stored" flag: while the flag is off, the property follows the grid.
#pragma once

#include <memory>
#include <vector>

#include "framework/graphics/Themes.h"
#include "grid/axisgrid/DBAxisGridsEh.h"
#include "grid/base/MemTreeEh.h"

// Holds the settings that decide how a data grid looks and turns them into values that drawing
// code can use. Most settings come as a raw value plus a resolving getter: the raw value may say
// "automatic", and the getter falls back to a default from the grid or the shared style. Parameter
// objects point back at their grid without owning it, while one style object is shared by the
// grids that register with it. The multi-title tree, the draw parameters and the scroll bars build
// on the same back pointers. Forward declarations are enough because the inline code here stores
// or passes these pointers and never looks inside the classes.
class TCustomDBGridEh;
class TColumnEh;
class TDBGridMultiTitleNodeEh;

// Type information of the settings enumerations of the lower units that the grid's objects publish.
ENUM_TYPEINFO(TGridCellFillStyleEh, cfstDefaultEh, cfstThemedEh, cfstSolidEh, cfstGradientEh)
ENUM_TYPEINFO(TDBGridLinesColorSchemeEh, glcsDefaultEh, glcsClassicEh, glcsFlatEh, glcsThemedEh)
ENUM_TYPEINFO(TDrawEmptySpaceStyle, dessNonEh, dessSolidEh, dessGradiendEh)
ENUM_TYPEINFO(TTreeViewGlyphStyleEh, tvgsDefaultEh, tvgsClassicEh, tvgsThemedEh, tvgsExplorerThemedEh)
ENUM_TYPEINFO(TScrollBarVisibleModeEh, sbAlwaysShowEh, sbNeverShowEh, sbAutoShowEh)

enum TSortMarkerStyleEh { smstDefaultEh, smstClassicEh, smst3DFrameEh, smstFrameEh, smstSolidEh, smstThemeDefinedEh };
ENUM_TYPEINFO(TSortMarkerStyleEh, smstDefaultEh, smstClassicEh, smst3DFrameEh, smstFrameEh, smstSolidEh,
              smstThemeDefinedEh)
enum TGridThemeTitleFillElementEh { gtfeHeaderItemEh, gtfeSplitButtonEh };
ENUM_TYPEINFO(TGridThemeTitleFillElementEh, gtfeHeaderItemEh, gtfeSplitButtonEh)
enum TDBGridHorzEmptySpaceStyleEh { deshNonEh, deshExtendTitleWideSpaceEh, deshExtendGridWideSpaceEh };
ENUM_TYPEINFO(TDBGridHorzEmptySpaceStyleEh, deshNonEh, deshExtendTitleWideSpaceEh, deshExtendGridWideSpaceEh)
enum TGridSBItemEh { gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh };
ENUM_TYPEINFO(TGridSBItemEh, gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh)
using TGridSBItemsEh = TSet<TGridSBItemEh, 8>;
// A new button has to be added to this list and to the type information below. It also goes into
// the initial value of FNavigatorButtons in TDBGridEhScrollBarPanel if it is to be present by
// default, as these ten are.
enum TNavigateBtnEh {
  nbFirstEh,
  nbPriorEh,
  nbNextEh,
  nbLastEh,
  nbInsertEh,
  nbDeleteEh,
  nbEditEh,
  nbPostEh,
  nbCancelEh,
  nbRefreshEh
};
ENUM_TYPEINFO(TNavigateBtnEh, nbFirstEh, nbPriorEh, nbNextEh, nbLastEh, nbInsertEh, nbDeleteEh, nbEditEh, nbPostEh,
              nbCancelEh, nbRefreshEh)
using TNavButtonSetEh = TSet<TNavigateBtnEh, 16>;
// A node starts as gmtnSuperTitleEh, so the code that builds the tree has to retype column titles
// and the root explicitly.
enum TDBGridMultiTitleNodeTypeEh { gmtnSuperTitleEh, gmtnColumnTitleEh, gmtnRootEh };
// The area of a data-grid cell.
enum THorzCellAreaTypeEh { hctIndicatorEh, hctDataEh };
enum TVertCellAreaTypeEh { vctTitleEh, vctSubTitleEh, vctDataEh, vctAboveFooterEh, vctFooterEh };
// The two parts are independent coordinates: hctIndicatorEh with vctTitleEh is the corner where
// the indicator column meets the title row. A default-made value means an ordinary data cell.
struct TCellAreaTypeEh {
  THorzCellAreaTypeEh HorzType = hctDataEh;
  TVertCellAreaTypeEh VertType = vctDataEh;
};

using TDBGridEhGetColorEvent = std::function<void(TCustomDBGridEh* Grid, TColor& Color)>;

// ---- style ----------------------------------------------------------------------------------------------------
// What a fixed cell's background is drawn with.
struct TDBGridEhFixedCellStateEh {
  // The initial values describe a plain solid cell in button-face colour without border, lines or
  // theme, so a caller sets just what differs before passing the state to a Draw...CellBackground
  // method.
  TGridCellFillStyleEh FillStyle = cfstSolidEh;
  TColor FillColor = clBtnFace;
  TColor FontColor = clWindowText;
  // Both gradient colours start as clNone, so switching FillStyle to cfstGradientEh alone supplies
  // no colours; fill these two as well.
  TColor GradientColor1 = clNone;
  TColor GradientColor2 = clNone;
  TColor HorzLineColor = clNone;
  TColor VertLineColor = clNone;
  bool Draw3DBorder = false;
  bool DrawByThemes = false;
  bool ThemedElementEmpty = false;
  bool Pressed = false;
  bool DrawHorzLine = false;
  bool DrawVertLine = false;
};

// One instance serves many grids, so a changed setting concerns each registered grid, not just the
// one whose code changed it. Derived styles alter the look by overriding the virtual methods; the
// raw property getters are not virtual and report what was set.
class TDBGridEhStyle : public TComponent {
  DECLARE_CLASS(TDBGridEhStyle, TComponent)
 public:
  explicit TDBGridEhStyle(TComponent* AOwner);
  ~TDBGridEhStyle() override;

  void Changed();
  // The list keeps plain pointers and does not own the grids. A grid has to be removed with
  // RemoveChangeNotification before it is destroyed, or the list would keep a dangling pointer.
  void AddChangeNotification(TCustomDBGridEh* Grid);
  void RemoveChangeNotification(TCustomDBGridEh* Grid);
  bool GridInChangeNotification(TCustomDBGridEh* Grid) const;
  Integer GridCount() const { return Integer(FGrids.size()); }
  static bool IsCustomStyleActive();
  // The themed element that fills a title: the split button or the header item (pressed or normal).
  TThemedElementDetails GetThemeTitleFillElement(bool AIsDown, bool AIsSelected);
  // AFillRect is both input and output: the caller's rectangle is adjusted in place, and the two
  // flags choose separately which boundaries are included. Pass a copy if the original cell
  // rectangle is needed afterwards.
  void GetThemeTitleFillRect(TRect& AFillRect, bool IncVerBoundary, bool IncHorzBoundary);
  void DrawSortMarker(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TColumnEh* Column, TSortMarkerEh Direction,
                      bool Selected, const TRect& ARect);

  // ---- virtual operations ----
  virtual bool GetDefaultIsDrawFocusRect();
  // AColor comes by reference and AFont by pointer, so an override can change both for the cell
  // being drawn. AFont is a live font object: what is changed on it lasts until it is set again.
  virtual bool HighlightDataCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, Integer DataCol,
                                      Integer DataRow, const String& Value, TGridDrawState AState, bool ASelected,
                                      TFont* AFont, TColor& AColor);
  virtual bool HighlightFixedCellColor(TCustomDBGridEh* Grid, Integer ACol, Integer ARow, TFont* AFont,
                                       TColor& AColor, bool ASelected, TGridDrawState AState,
                                       const TCellAreaTypeEh& CellAreaType);
  // Message is passed by reference because a window procedure hands its result back inside the
  // message. An override should pass on what it does not handle, since this is the way system
  // notices reach the style.
  virtual void StyleWndProc(TMessage& Message);
  virtual void UpdateColorDepth();
  // The hidden window that hears of system colour changes.
  HWND WindowHandle() const { return FWindowHandle; }
  virtual TColor LightenColor(TColor AColor, TColor GlassColor, bool Ungray);
  virtual TColor GetColumnFontColor(TColumnEh* Column, TGridDrawState AState);
  virtual TColor GetColumnColor(TColumnEh* Column);
  virtual TColor GetSubtitleRowColor(TCustomDBGridEh* Grid);
  // Kept apart from GetSubtitleRowColor so that the default can be computed, and overridden,
  // independently of the OnGetSubtitleRowColor event.
  virtual TColor DefaultGetSubtitleRowColor(TCustomDBGridEh* Grid);
  virtual TColor GetGroupPanelColor(TCustomDBGridEh* Grid);
  // Drawing code should ask this and the two getters below rather than SelectionColor() and its
  // siblings, which return the raw settings and may yield clDefault, a marker and not a paintable
  // choice.
  virtual TColor GetSelectionColor();
  virtual TColor GetSelectionFontColor();
  virtual TColor GetSelectionInactiveColor();
  virtual TSize GetSortMarkerSize(TCanvas* Canvas, TSortMarkerStyleEh SMStyle);
  virtual Integer GetDataCellHorzOffset(TCustomDBGridEh* Grid, TColumnEh* Column);
  // Takes no grid, so the answer is common to the grids sharing the style. The per-grid choice
  // lies in TGridTreeViewParamsEh, whose GetActualGlyphStyle is the one to ask for a particular
  // grid.
  virtual TTreeViewGlyphStyleEh GetActualTreeGlyphStyle();
  virtual void DrawCustomStyleCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect,
                                             TGridCellFillStyleEh FillStyle, TColor AColor, TGridDrawState AState,
                                             Integer ACol, Integer ARow, bool CellPressed, const TRect* ClipRect);
  virtual void DrawTitleCellBackground(TCustomDBGridEh* Grid, TColumnEh* Column, TCanvas* Canvas, const TRect& ARect,
                                       bool FillInside, TRect& InsideRect, TGridDrawState AState,
                                       const TDBGridEhFixedCellStateEh& ATitleState, const TRect* ClipRect);
  virtual void DrawFixedCellBackground(TCustomDBGridEh* Grid, TCanvas* Canvas, const TRect& ARect, bool FillInside,
                                       TRect& InsideRect, TGridDrawState AState,
                                       const TDBGridEhFixedCellStateEh& AFixedState, const TRect* ClipRect);
  // Gives its result through the last three reference parameters. They are the same three colours,
  // in the same order, that DrawSortMarkerNew takes, so choosing colours and drawing the shape can
  // be overridden separately.
  virtual void GetSortMarkerColors(TCustomDBGridEh* Grid, TSortMarkerStyleEh SMStyle, TColumnEh* Column,
                                   TSortMarkerEh Direction, bool Selected, TColor& FrameBrightColor,
                                   TColor& FrameDarkColor, TColor& FillColor);
  virtual void DrawSortMarkerNew(TCanvas* Canvas, TSortMarkerStyleEh SMStyle, TSortMarkerEh Direction, bool Selected,
                                 const TRect& ARect, TColor FrameBrightColor, TColor FrameDarkColor,
                                 TColor FillColor);
  virtual void GetDefaultFixedGradientColor(TColor& AStartColor, TColor& AEndColor, bool IsTrack, bool IsPressed);
  virtual void GetCustomStyleFixedColors(TColor& AFillColor, TColor& ATextColor, TColor& AStartColor,
                                         TColor& AEndColor, TGridCellFillStyleEh FillStyle, bool IsTrack,
                                         bool IsPressed);

  // ---- properties ----
  Integer DataCellHorzOffset() const { return FDataCellHorzOffset; }
  // This is the raw setting, which starts at -1. Code that needs the offset for a particular
  // column should call GetDataCellHorzOffset, which also knows the grid and the column.
  void SetDataCellHorzOffset(Integer Value);
  TSortMarkerStyleEh DefaultSortMarkerStyle() const { return FDefaultSortMarkerStyle; }
  // Stores the value without calling Changed(), as the other inline setters of this class do. A
  // grid already on screen keeps its look until something else repaints it.
  void SetDefaultSortMarkerStyle(TSortMarkerStyleEh Value) { FDefaultSortMarkerStyle = Value; }
  Integer FinishLoadingStatusRenderDuration() const { return FFinishLoadingStatusRenderDuration; }
  void SetFinishLoadingStatusRenderDuration(Integer Value) { FFinishLoadingStatusRenderDuration = Value; }
  bool GradientEnabledInClassicTheme() const { return FGradientEnabledInClassicTheme; }
  void SetGradientEnabledInClassicTheme(bool Value);
  TEditButtonStyleEh InTitleFilterButtonStyle() const { return FInTitleFilterButtonStyle; }
  void SetInTitleFilterButtonStyle(TEditButtonStyleEh Value) { FInTitleFilterButtonStyle = Value; }
  // Not a plain field read: FIsDrawFocusRect counts once FIsDrawFocusRectStored is on, and until
  // then the virtual GetDefaultIsDrawFocusRect decides. The initial true in the field is therefore
  // no proof that the focus rectangle is drawn.
  bool IsDrawFocusRect();
  void SetIsDrawFocusRect(bool Value);
  bool IsDrawFocusRectStored() const { return FIsDrawFocusRectStored; }
  bool LuminateSelection() const { return FLuminateSelection; }
  void SetLuminateSelection(bool Value);
  TColor SelectionColor() const { return FSelectionColor; }
  void SetSelectionColor(TColor Value);
  TColor SelectionFontColor() const { return FSelectionFontColor; }
  void SetSelectionFontColor(TColor Value);
  TColor SelectionInactiveColor() const { return FSelectionInactiveColor; }
  // Unlike the setters of the two active selection colours, this one is inline and only stores, so
  // a caller that wants the new colour on screen at once has to call Changed() itself.
  void SetSelectionInactiveColor(TColor Value) { FSelectionInactiveColor = Value; }
  TSortMarkerStyleEh SortMarkerStyle() const { return FSortMarkerStyle; }
  void SetSortMarkerStyle(TSortMarkerStyleEh Value);
  Integer StartLoadingStatusRenderDuration() const { return FStartLoadingStatusRenderDuration; }
  void SetStartLoadingStatusRenderDuration(Integer Value) { FStartLoadingStatusRenderDuration = Value; }
  TGridThemeTitleFillElementEh ThemeTitleFillElement() const { return FThemeTitleFillElement; }
  void SetThemeTitleFillElement(TGridThemeTitleFillElementEh Value);
  Cardinal TitleFinishColumnMovingAnimationTime() const { return FTitleFinishColumnMovingAnimationTime; }
  void SetTitleFinishColumnMovingAnimationTime(Cardinal Value) { FTitleFinishColumnMovingAnimationTime = Value; }
  Cardinal TitleStartColumnMovingAnimationTime() const { return FTitleStartColumnMovingAnimationTime; }
  void SetTitleStartColumnMovingAnimationTime(Cardinal Value) { FTitleStartColumnMovingAnimationTime = Value; }
  // The handler receives Color by reference, so a handler that leaves it alone keeps the colour it
  // was given. The event belongs to the shared style; use the Grid argument to tell the grids
  // apart.
  TDBGridEhGetColorEvent OnGetSubtitleRowColor;

  // The unit's colour-depth value: -1 on a full-colour screen, else the number of colours.
  static Integer ColorDepth();

 private:
  // The sort-marker style a request resolves to.
  TSortMarkerStyleEh ResolveSortMarkerStyle(TSortMarkerStyleEh SMStyle) const;
  // Has the same parameters as the virtual LightenColor but is private and not virtual, so a
  // derived style cannot alter it and should override LightenColor instead.
  TColor LightenToward(TColor AColor, TColor GlassColor, bool Ungray);

  Integer FDataCellHorzOffset = -1;
  TSortMarkerStyleEh FDefaultSortMarkerStyle = smstFrameEh;
  Integer FFinishLoadingStatusRenderDuration = 500;
  bool FGradientEnabledInClassicTheme = false;
  // Plain, non-owning pointers; the list is kept by AddChangeNotification and
  // RemoveChangeNotification.
  std::vector<TCustomDBGridEh*> FGrids;
  HWND FWindowHandle = nullptr;
  TEditButtonStyleEh FInTitleFilterButtonStyle = ebsDropDownEh;
  bool FIsDrawFocusRect = true;
  bool FIsDrawFocusRectStored = false;
  bool FLuminateSelection = true;
  // clDefault marks a colour nobody has chosen; the virtual Get... methods put a real colour in
  // its place at drawing time, so a later change of system colours can still take effect.
  TColor FSelectionColor = clDefault, FSelectionFontColor = clDefault, FSelectionInactiveColor = clDefault;
  // smstDefaultEh names no look of its own, so a request has to pass through
  // ResolveSortMarkerStyle before a marker can be measured or drawn. FDefaultSortMarkerStyle is a
  // separate setting and starts at smstFrameEh.
  TSortMarkerStyleEh FSortMarkerStyle = smstDefaultEh;
  Integer FStartLoadingStatusRenderDuration = 300;
  TGridThemeTitleFillElementEh FThemeTitleFillElement = gtfeHeaderItemEh;
  Cardinal FTitleFinishColumnMovingAnimationTime = 150;
  Cardinal FTitleStartColumnMovingAnimationTime = 120;
};

// The shared style (nullptr after the unit has shut down).
TDBGridEhStyle* DBGridEhDefaultStyle();
// A nested busy cursor: the first start shows the wait cursor, the stop that balances it puts back the cursor
// that was there before.
void StartWaitCursor();
// Calls must be paired with StartWaitCursor, also on paths left by an exception. After start,
// start, stop the wait cursor is still shown; the second stop restores the earlier one.
void StopWaitCursor();
// The cursor StartWaitCursor shows (crHourGlass at start).
TCursor& DBGridEhWaitCursor();
// Swaps a rectangle's width and height, keeping its top-left corner.
void TransposeRectEh(TRect& Rect);

// ---- line parameters -----------------------------------------------------------------------------------------
class TDBGridLineParamsEh : public TDBAxisGridLineParamsEh {
  DECLARE_CLASS(TDBGridLineParamsEh, TDBAxisGridLineParamsEh)
 public:
  explicit TDBGridLineParamsEh(TCustomDBGridEh* AGrid);
  TCustomDBGridEh* Grid() const { return FGrid; }
  // Overridden, like the other defaults here, so that the answer can depend on the data grid. It
  // is asked while the user has made no choice of his own.
  bool DefaultDataHorzLines() override;
  bool DefaultDataVertLines() override;
  TDBGridLinesColorSchemeEh GetActualColorScheme() override;
  TColor GetVertAreaContraVertColor() override;
  // The base setters are virtual so that the data grid can react to the change; go through the
  // setter instead of writing the inherited field.
  void SetGridBoundaries(bool Value) override;
  void SetVertEmptySpaceStyle(TDrawEmptySpaceStyle Value) override;
  TDBGridHorzEmptySpaceStyleEh HorzEmptySpaceStyle() const { return FHorzEmptySpaceStyle; }
  void SetHorzEmptySpaceStyle(TDBGridHorzEmptySpaceStyleEh Value);
  // Own colours as published (clDefault: automatic).
  TColor DataHorzColorOwn() const { return FDataHorzColor; }
  // Returns the field as it is, clDefault included. It suits saving or copying the setting; for
  // painting, clDefault still has to be resolved to a colour.
  TColor DataVertColorOwn() const { return FDataVertColor; }

 private:
  // The owning grid under its full data-grid type, which spares casts in the overrides. It is a
  // back pointer: the grid owns this object, not the reverse.
  TCustomDBGridEh* FGrid;
  TDBGridHorzEmptySpaceStyleEh FHorzEmptySpaceStyle = deshNonEh;
};

// ---- title parameters ----------------------------------------------------------------------------------------
class TDBGridTitleParamsEh : public TPersistent {
  DECLARE_CLASS(TDBGridTitleParamsEh, TPersistent)
 public:
  explicit TDBGridTitleParamsEh(TCustomDBGridEh* AGrid);
  ~TDBGridTitleParamsEh() override;
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const { return FGrid; }

  bool BorderInFillStyle() const { return FBorderInFillStyle; }
  void SetBorderInFillStyle(bool Value);
  // Returns the chosen colour while FColorStored is on and DefaultColor() otherwise. The clBtnFace
  // in FColor therefore has no effect until the flag is on. Do not read FColor directly.
  TColor Color();
  void SetColor(TColor Value);
  bool ColorStored() const { return FColorStored; }
  void SetColorStored(bool Value);
  TGridCellFillStyleEh FillStyle() const { return FFillStyle; }
  void SetFillStyle(TGridCellFillStyleEh Value);
  // Returns the object's own live font, owned by FFont. Callers may change it but must not delete
  // it; SetFont takes a font to copy the look from, not a replacement object.
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  // A raw getter, unlike Color() above: it can return clDefault. Painting code needs
  // GetHorzLineColor(), which replaces that marker with DefaultHorzLineColor(). The same split
  // holds for VertLineColor and GetVertLineColor.
  TColor HorzLineColor() const { return FHorzLineColor; }
  void SetHorzLineColor(TColor Value);
  // Follows DefaultHorzLines() while FHorzLinesStored is off, so the result can change when other
  // grid settings change although nothing was set here.
  bool HorzLines();
  void SetHorzLines(bool Value);
  bool HorzLinesStored() const { return FHorzLinesStored; }
  void SetHorzLinesStored(bool Value);
  TCustomImageList* Images() const { return FImages; }
  // The list is borrowed, not owned. When its owner frees it, ImagesFreed must be called, or
  // FImages would point at a dead object. PopupMenu and PopupMenuFreed follow the same rule.
  void SetImages(TCustomImageList* Value);
  bool MultiTitle() const { return FMultiTitle; }
  void SetMultiTitle(bool Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TPopupMenu* PopupMenu() const { return FPopupMenu; }
  void SetPopupMenu(TPopupMenu* Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  TColor SecondColor();
  void SetSecondColor(TColor Value);
  bool SecondColorStored() const { return FSecondColorStored; }
  void SetSecondColorStored(bool Value);
  // Two levels of fallback meet here: the title's own style counts while its flag is on, otherwise
  // DefaultSortMarkerStyle() does. The result may still be smstDefaultEh if that was set
  // explicitly, which the shared style then resolves.
  TSortMarkerStyleEh SortMarkerStyle();
  void SetSortMarkerStyle(TSortMarkerStyleEh Value);
  bool SortMarkerStyleStored() const { return FSortMarkerStyleStored; }
  void SetSortMarkerStyleStored(bool Value);
  TColor VertLineColor() const { return FVertLineColor; }
  void SetVertLineColor(TColor Value);
  bool VertLines();
  void SetVertLines(bool Value);
  bool VertLinesStored() const { return FVertLinesStored; }
  void SetVertLinesStored(bool Value);
  Integer VTitleMargin() const { return FVTitleMargin; }
  void SetVTitleMargin(Integer Value);

  virtual TColor GetVertLineColor();
  virtual TColor GetHorzLineColor();
  virtual TColor DefaultHorzLineColor();
  virtual TColor DefaultVertLineColor();
  // FillStyle() can return cfstDefaultEh, which says nothing about how to paint; drawing code asks
  // this method for the style to use.
  virtual TGridCellFillStyleEh GetActualFillStyle();
  virtual TColor DefaultSecondColor();
  TColor DefaultColor();
  bool DefaultHorzLines();
  bool DefaultVertLines();
  TSortMarkerStyleEh DefaultSortMarkerStyle();
  // Copies the grid's font while ParentFont is on, without switching ParentFont off.
  void RefreshDefaultFont();
  // A font that follows the grid is not worth saving: written out, it would come back as an own
  // font and stop following the grid.
  bool IsFontStored() const { return !FParentFont; }
  // The image list was freed: drop the reference.
  void ImagesFreed() { FImages = nullptr; }
  void PopupMenuFreed() { FPopupMenu = nullptr; }

 private:
  // Receives the font's change event. A change made by the user means the font no longer follows
  // the grid, while one made by RefreshDefaultFont must leave ParentFont on; FRefreshingFont tells
  // the two cases apart.
  void FontChanged(TObject* Sender);
  void LinesChanged();
  TCustomDBGridEh* FGrid;
  bool FBorderInFillStyle = false;
  TColor FColor = clBtnFace;
  bool FColorStored = false;
  TGridCellFillStyleEh FFillStyle = cfstDefaultEh;
  // Owned here, so it goes away with this object; pointers obtained from Font() must not outlive
  // it.
  std::unique_ptr<TFont> FFont;
  TColor FHorzLineColor = clDefault;
  bool FHorzLines = false;
  bool FHorzLinesStored = false;
  TCustomImageList* FImages = nullptr;
  bool FMultiTitle = false;
  bool FParentFont = true;
  TPopupMenu* FPopupMenu = nullptr;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  TColor FSecondColor = clWindow;
  bool FSecondColorStored = false;
  TSortMarkerStyleEh FSortMarkerStyle = smstDefaultEh;
  bool FSortMarkerStyleStored = false;
  TColor FVertLineColor = clDefault;
  bool FVertLines = false;
  bool FVertLinesStored = false;
  Integer FVTitleMargin = 10;
  // On while RefreshDefaultFont copies the grid's font. Without it, the copy would look like a
  // user's edit to FontChanged and ParentFont would be lost at the first refresh.
  bool FRefreshingFont = false;
};

// ---- indicator parameters ------------------------------------------------------------------------------------
class TDBGridIndicatorParamsEh : public TPersistent {
  DECLARE_CLASS(TDBGridIndicatorParamsEh, TPersistent)
 public:
  // Only stores the pointer and never calls the grid, so the object can be made while the grid
  // itself is still under construction.
  explicit TDBGridIndicatorParamsEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const { return FGrid; }
  // Resolved in the same way as the title's colour: FColor counts when FColorStored is on,
  // DefaultColor() when it is off.
  TColor Color();
  void SetColor(TColor Value);
  bool ColorStored() const { return FColorStored; }
  void SetColorStored(bool Value);
  TGridCellFillStyleEh FillStyle() const { return FFillStyle; }
  void SetFillStyle(TGridCellFillStyleEh Value);
  // Raw value, possibly clDefault; GetHorzLineColor() is the one to paint with.
  TColor HorzLineColor() const { return FHorzLineColor; }
  void SetHorzLineColor(TColor Value);
  bool HorzLines();
  void SetHorzLines(bool Value);
  bool HorzLinesStored() const { return FHorzLinesStored; }
  void SetHorzLinesStored(bool Value);
  TColor VertLineColor() const { return FVertLineColor; }
  void SetVertLineColor(TColor Value);
  bool VertLines();
  void SetVertLines(bool Value);
  bool VertLinesStored() const { return FVertLinesStored; }
  void SetVertLinesStored(bool Value);
  Integer RecNoShowStep() const { return FRecNoShowStep; }
  void SetRecNoShowStep(Integer Value);

  virtual TColor GetVertLineColor();
  virtual TColor GetHorzLineColor();
  virtual TColor DefaultHorzLineColor();
  virtual TColor DefaultVertLineColor();
  virtual TGridCellFillStyleEh GetActualFillStyle();
  TColor DefaultColor();
  bool DefaultHorzLines();
  bool DefaultVertLines();

 private:
  void Changed();
  TCustomDBGridEh* FGrid;
  TColor FColor = clBtnFace;
  bool FColorStored = false;
  TGridCellFillStyleEh FFillStyle = cfstDefaultEh;
  TColor FHorzLineColor = clDefault;
  bool FHorzLines = false;
  bool FHorzLinesStored = false;
  TColor FVertLineColor = clDefault;
  bool FVertLines = false;
  bool FVertLinesStored = false;
  Integer FRecNoShowStep = 1;
};

// ---- footer parameters ---------------------------------------------------------------------------------------
class TDBGridFooterParamsEh : public TPersistent {
  DECLARE_CLASS(TDBGridFooterParamsEh, TPersistent)
 public:
  explicit TDBGridFooterParamsEh(TCustomDBGridEh* AGrid);
  ~TDBGridFooterParamsEh() override;
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const { return FGrid; }
  // Forwards to the virtual GetColor, so an override there changes what callers of Color() see
  // too. ColorOwn() bypasses it and returns the bare setting.
  TColor Color() { return GetColor(); }
  TColor ColorOwn() const { return FColor; }
  // The footer has no flag for its colour: clDefault itself means "automatic". Setting clDefault
  // therefore returns the footer to the automatic colour, where the title and the indicator use
  // ColorStored for that.
  void SetColor(TColor Value);
  TGridCellFillStyleEh FillStyle() const { return FFillStyle; }
  void SetFillStyle(TGridCellFillStyleEh Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  TColor HorzLineColor() const { return FHorzLineColor; }
  void SetHorzLineColor(TColor Value);
  bool HorzLines();
  void SetHorzLines(bool Value);
  bool HorzLinesStored() const { return FHorzLinesStored; }
  void SetHorzLinesStored(bool Value);
  TColor VertLineColor() const { return FVertLineColor; }
  void SetVertLineColor(TColor Value);
  bool VertLines();
  void SetVertLines(bool Value);
  bool VertLinesStored() const { return FVertLinesStored; }
  void SetVertLinesStored(bool Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  // Footer row heights computed by the grid's layout.
  std::vector<Integer> FCalculatedRowHeights;

  virtual TColor DefaultHorzLineColor();
  virtual TColor DefaultVertLineColor();
  virtual TGridCellFillStyleEh GetActualFillStyle();
  virtual TColor GetColor();
  virtual TColor GetHorzLineColor();
  virtual TColor GetVertLineColor();
  bool DefaultHorzLines();
  bool DefaultVertLines();
  // Takes over the grid's font while ParentFont is on. The grid has to call it after its own font
  // changes, since the footer holds a separate copy that does not change by itself.
  void RefreshDefaultFont();
  bool IsFontStored() const { return !FParentFont; }

 private:
  void FontChanged(TObject* Sender);
  TCustomDBGridEh* FGrid;
  TColor FColor = clDefault;
  TGridCellFillStyleEh FFillStyle = cfstDefaultEh;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  TColor FHorzLineColor = clDefault;
  bool FHorzLines = false;
  bool FHorzLinesStored = false;
  TColor FVertLineColor = clDefault;
  bool FVertLines = false;
  bool FVertLinesStored = false;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  // Same guard as in the title parameters: it keeps FontChanged from taking the refresh for an
  // edit and clearing FParentFont.
  bool FRefreshingFont = false;
};

// ---- tree view, background, indicator title, popup menus -----------------------------------------------------
class TGridTreeViewParamsEh : public TPersistent {
  DECLARE_CLASS(TGridTreeViewParamsEh, TPersistent)
 public:
  explicit TGridTreeViewParamsEh(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  TTreeViewGlyphStyleEh GlyphStyle() const { return FGlyphStyle; }
  void SetGlyphStyle(TTreeViewGlyphStyleEh Value);
  bool ShowTreeLines() const { return FShowTreeLines; }
  void SetShowTreeLines(bool Value);
  // Turns tvgsDefaultEh into a style that can be drawn; GlyphStyle() returns the setting unchanged
  // and is meant for editing and saving it.
  TTreeViewGlyphStyleEh GetActualGlyphStyle();

 private:
  TCustomDBGridEh* FGrid;
  TTreeViewGlyphStyleEh FGlyphStyle = tvgsDefaultEh;
  bool FShowTreeLines = true;
};

class TDBGridBackgroundDataEh : public TGridBackgroundDataEh {
  DECLARE_CLASS(TDBGridBackgroundDataEh, TGridBackgroundDataEh)
 public:
  explicit TDBGridBackgroundDataEh(TCustomDBGridEh* AGrid);
  bool ExcludeTitle() const { return FExcludeTitle; }
  void SetExcludeTitle(bool Value);
  bool ExcludeIndicator() const { return FExcludeIndicator; }
  void SetExcludeIndicator(bool Value);
  bool ExcludeFooter() const { return FExcludeFooter; }
  void SetExcludeFooter(bool Value);
  // Overridden because the area depends on the three Exclude flags. They all start off, so by
  // default title, indicator and footer belong to the area the background covers.
  TRect BoundRect() override;

 private:
  void Changed();
  TCustomDBGridEh* FDBGrid;
  bool FExcludeTitle = false;
  bool FExcludeIndicator = false;
  bool FExcludeFooter = false;
};

class TDBGridEhIndicatorTitle : public TPersistent {
  DECLARE_CLASS(TDBGridEhIndicatorTitle, TPersistent)
 public:
  explicit TDBGridEhIndicatorTitle(TCustomDBGridEh* AGrid) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  TPopupMenu* DropdownMenu() const { return FDropdownMenu; }
  // The menu is borrowed. Whoever learns that it is being destroyed must call DropdownMenuFreed,
  // which just clears the pointer and leaves the other settings alone.
  void SetDropdownMenu(TPopupMenu* Value);
  void DropdownMenuFreed() { FDropdownMenu = nullptr; }
  bool ShowDropDownSign() const { return FShowDropDownSign; }
  void SetShowDropDownSign(bool Value);
  bool TitleButton() const { return FTitleButton; }
  void SetTitleButton(bool Value) { FTitleButton = Value; }
  bool UseGlobalMenu() const { return FUseGlobalMenu; }
  void SetUseGlobalMenu(bool Value) { FUseGlobalMenu = Value; }
  // Pressed look while the indicator title is held down.
  bool Down() const { return FDown; }
  // Only records the state. The caller that tracks the mouse has to repaint the indicator title
  // itself, both on pressing and on releasing.
  void SetDown(bool Value) { FDown = Value; }

 private:
  TCustomDBGridEh* FGrid;
  TPopupMenu* FDropdownMenu = nullptr;
  bool FShowDropDownSign = false;
  bool FTitleButton = false;
  // Starts on, whereas the flag of the same name in TDBGridEhPopupMenuParams starts off. The two
  // are separate settings: changing one does not touch the other.
  bool FUseGlobalMenu = true;
  bool FDown = false;
};

class TDBGridEhPopupMenuParams : public TPersistent {
  DECLARE_CLASS(TDBGridEhPopupMenuParams, TPersistent)
 public:
  // The grid may be left out, so FGrid can be nullptr and code that reaches for it has to check.
  // The setters just store flags and do not use it.
  explicit TDBGridEhPopupMenuParams(TCustomDBGridEh* AGrid = nullptr) : FGrid(AGrid) {}
  void Assign(TPersistent* Source) override;
  bool UseGlobalMenu() const { return FUseGlobalMenu; }
  void SetUseGlobalMenu(bool Value) { FUseGlobalMenu = Value; }
  bool UseIndicatorMenu() const { return FUseIndicatorMenu; }
  void SetUseIndicatorMenu(bool Value) { FUseIndicatorMenu = Value; }
  bool BuildMenuOnPopup() const { return FBuildMenuOnPopup; }
  void SetBuildMenuOnPopup(bool Value) { FBuildMenuOnPopup = Value; }

 private:
  TCustomDBGridEh* FGrid;
  bool FUseGlobalMenu = false;
  bool FUseIndicatorMenu = false;
  bool FBuildMenuOnPopup = false;
};

// ---- transient draw parameters -------------------------------------------------------------------------------
class TGridHighlightTextParamsEh : public TPersistent {
  DECLARE_CLASS(TGridHighlightTextParamsEh, TPersistent)
 public:
  TGridHighlightTextParamsEh() = default;
  // Copying ColumnsList copies pointers, not columns: afterwards both objects refer to the same
  // columns, and neither keeps them alive. An entry must not be used once its column is freed.
  void Assign(TPersistent* Source) override;
  // Off by default, so upper and lower case count as different: Text "abc" does not mark "ABC"
  // until this is switched on.
  bool CaseInsensitivity = false;
  String Text;
  TColor Color = clYellow;
  // Marks only whole words, or only a hit at the start of the cell text (the search panel's own modes).
  bool WholeWords = false;
  bool StartOnly = false;
  // The columns whose cells mark Text; the list is copied on assignment.
  std::vector<TColumnEh*> ColumnsList;
};

class TDBGridDrawTitleCellParamsEh : public TObject {
  DECLARE_CLASS(TDBGridDrawTitleCellParamsEh, TObject)
 public:
  // A drawing context that code fills, hands to event handlers and then paints from. The fields
  // are public so that a handler can change them in between.
  explicit TDBGridDrawTitleCellParamsEh(TCustomDBGridEh* AGrid = nullptr);
  ~TDBGridDrawTitleCellParamsEh() override;
  // Column, node and MultiTitle from the grid's TitleParams.
  void InitParams(TColumnEh* AColumn, TDBGridMultiTitleNodeEh* AMultiTitleNode);
  TCustomDBGridEh* Grid() const { return FGrid; }

  // A plain pointer without an initial value, which the constructor has to set. The font that
  // belongs to this object is held by FFontHolder, so Font may be redirected but must not be
  // deleted through this pointer.
  TFont* Font;
  // InitParams covers this field, Column and MultiTitle. When one object is reused for several
  // cells, set the remaining fields again for each cell, or values from the previous cell may show
  // up in the next.
  TDBGridMultiTitleNodeEh* MultiTitleNode = nullptr;
  TColumnEh* Column = nullptr;
  TAlignment Alignment = taLeftJustify;
  TColor Color = clBtnFace;
  TColor SecondColor = clNone;
  String Text;
  bool CellMultiSelected = false;
  bool Down = false;
  bool DrawByThemes = false;
  bool DrawByThemesOverLines = false;
  bool DrawFilterButton = false;
  bool DrawSortIndex = true;
  bool Highlight = false;
  bool HorzBorderInFillStyle = false;
  TTextLayout Layout = tlTop;
  bool MultiTitle = false;
  TTextOrientationEh Orientation = tohHorizontal;
  TSortMarkerEh SortMarker = smNoneEh;
  bool Draw3DBorder = false;
  bool VertBorderInFillStyle = false;
  bool WordWrap = false;
  TGridDrawState CellState;
  TRect ForeInsideRect;
  Integer ForeXDataOffset = 2;
  Integer ForeYDataOffset = 2;
  bool EndEllipsis = false;

 private:
  // May be nullptr, as the constructor's default argument allows.
  TCustomDBGridEh* FGrid;
  std::unique_ptr<TFont> FFontHolder;
};

// ---- empty-data text -----------------------------------------------------------------------------------------
class TGridEmptyDataInfoEh : public TPersistent {
  DECLARE_CLASS(TGridEmptyDataInfoEh, TPersistent)
 public:
  explicit TGridEmptyDataInfoEh(TCustomDBGridEh* AGrid);
  ~TGridEmptyDataInfoEh() override;
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* Grid() const { return FGrid; }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // The bare setting, which may be empty; GetText gives what is painted. With this text empty and
  // DBGridEhEmptyDataInfoText() set to "No rows", GetText returns "No rows"; with "Nothing found"
  // set here, that wins.
  const String& Text() const { return FText; }
  void SetText(const String& Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  bool IsFontStored() const { return !FParentFont; }

  // The text shown: Text, else the unit default, else the language constant.
  String GetText() const;
  // Active() is just the user's switch, which is not enough by itself: this asks whether the text
  // applies at the moment, so painting should depend on this one.
  bool Showing();
  // Delivers the rectangle through ADrawRect. It is virtual so that a derived class can move the
  // text without rewriting PaintEmptyDataInfo.
  virtual void GetDrawRect(TRect& ADrawRect);
  void PaintEmptyDataInfo();
  void RefreshDefaultFont();

 private:
  void FontChanged(TObject* Sender);
  TCustomDBGridEh* FGrid;
  bool FActive = false;
  String FText;
  std::unique_ptr<TFont> FFont;
  bool FParentFont = true;
  // Set during RefreshDefaultFont so that the resulting change event does not switch FParentFont
  // off.
  bool FRefreshingFont = false;
};

// The unit default of the empty-data text (empty: the language constant).
String& DBGridEhEmptyDataInfoText();

// ---- multi-line titles ---------------------------------------------------------------------------------------
class TDBGridMultiTitleNodeEh : public TBaseTreeNodeEh {
  DECLARE_CLASS(TDBGridMultiTitleNodeEh, TBaseTreeNodeEh)
 public:
  // The tree's metaclass makes nodes without arguments, so a fresh node has no text and zero size
  // until CreateText is called on it.
  TDBGridMultiTitleNodeEh() = default;
  // Sets text, width and height (nodes are created through the tree's metaclass).
  void CreateText(const String& AText, Integer AWidth, Integer AHeight);
  // Hides the base method to return the node's own type. The static_cast is unchecked and relies
  // on the tree holding no nodes of another class.
  TDBGridMultiTitleNodeEh* Items(Integer Index) const {
    return static_cast<TDBGridMultiTitleNodeEh*>(TBaseTreeNodeEh::Items(Index));
  }
  TDBGridMultiTitleNodeTypeEh NodeType() const { return FNodeType; }
  void SetNodeType(TDBGridMultiTitleNodeTypeEh Value) { FNodeType = Value; }
  TColumnEh* Column() const { return FColumn; }
  void SetColumn(TColumnEh* Value) { FColumn = Value; }
  TDBGridMultiTitleNodeEh* Parent() const { return static_cast<TDBGridMultiTitleNodeEh*>(TBaseTreeNodeEh::Parent()); }
  // With children A, B and C, stepping by NextSibling from here gives A, B, C, A and so on. A loop
  // must stop on coming back to the first child; a test for nullptr would never end it.
  TDBGridMultiTitleNodeEh* FirstChild() const { return Count() > 0 ? Items(0) : nullptr; }
  // The next sibling; after the last one, the parent's first child.
  TDBGridMultiTitleNodeEh* NextSibling() const;
  Integer Height() const { return FHeight; }
  void SetHeight(Integer Value) { FHeight = Value; }
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value) { FWidth = Value; }
  bool Drawn() const { return FDrawn; }
  // A band spans several columns and is reached once from each of them; the flag lets a paint pass
  // draw it a single time. ClearDrawn has to run before the next pass, or the band would be
  // skipped.
  void SetDrawn(bool Value) { FDrawn = Value; }
  Integer WIndent() const { return FWIndent; }
  void SetWIndent(Integer Value) { FWIndent = Value; }

  String FSuperTitle;
  // Not owned, and nullptr in a node that stands for no column. The pointer becomes invalid when
  // the column is freed, so the tree must be cleared or rebuilt when columns go.
  TColumnEh* FColumn = nullptr;
  TDBGridMultiTitleNodeTypeEh FNodeType = gmtnSuperTitleEh;
  bool FDrawn = false;
  Integer FHeight = 0;
  Integer FHeightPrn = 0;
  Integer FWidth = 0;
  Integer FWidthPrn = 0;
  Integer FWIndent = 0;
  Integer VLineWidth = 0;
};

// Bands are inner nodes and column titles the leaves. For the captions "Address|City" and
// "Address|Street", the part before the bar names the band and the part after it the leaf. The
// tree is derived from the captions, so edits made by hand are lost at the next CreateFieldTree.
class TDBGridMultiTitleTreeListEh : public TTreeListEh {
  DECLARE_CLASS(TDBGridMultiTitleTreeListEh, TTreeListEh)
 public:
  TDBGridMultiTitleTreeListEh();
  TDBGridMultiTitleNodeEh* GetRoot() const { return static_cast<TDBGridMultiTitleNodeEh*>(Root()); }
  TDBGridMultiTitleNodeEh* Add(TDBGridMultiTitleNodeEh* AAfter, const String& AText, Integer AWidth, Integer AHeight);
  TDBGridMultiTitleNodeEh* AddChild(TDBGridMultiTitleNodeEh* ANode, const String& AText, TNodeAttachModeEh Mode,
                                    Integer AWidth, Integer AHeight);
  // AHeight comes before AWidth here, the reverse of Add and AddChild. Both are Integer, so a call
  // with the two swapped compiles without complaint.
  TDBGridMultiTitleNodeEh* CreateChild(const String& AText, Integer AHeight, Integer AWidth);
  // nullptr is accepted and gives 0, so callers can pass the result of FirstChild or Parent
  // without testing it first.
  Integer GetDepth(TDBGridMultiTitleNodeEh* Node) const { return Node ? Node->Level() : 0; }
  // Puts the siblings AFrom .. ATo under a new band AText of height AHeight; raises "ATo not in level" when
  // ATo is not AFrom or a following sibling of it.
  TDBGridMultiTitleNodeEh* Union(TDBGridMultiTitleNodeEh* AFrom, TDBGridMultiTitleNodeEh* ATo, Integer AHeight,
                                 const String& AText);
  // Rebuilds the tree from the captions of AGrid's columns ("Band|Leaf").
  void CreateFieldTree(TCustomDBGridEh* AGrid);
  // Empties the tree; the root stays, typed as the root.
  void Clear();
  // Clears the Drawn flags below Node (the root when nullptr).
  void ClearDrawn(TDBGridMultiTitleNodeEh* Node = nullptr);
};

// 1-based word helpers over a set of delimiter characters: a missing word gives "" and position 0.
Integer WordPositionEh(Integer N, const String& S, const String& Delims);
// For S = "Band|Leaf" and Delims = "|", N = 2 gives "Leaf" and N = 3 gives "". Each character of
// Delims is a delimiter by itself; the string is not searched for as a whole.
String ExtractWordEh(Integer N, const String& S, const String& Delims);
// Also reports in Pos where the word begins. With "Band|Leaf", "|" and N = 2, Pos becomes 6,
// counted from 1. Pos 0 tells a missing word from a found one.
String ExtractWordPosEh(Integer N, const String& S, const String& Delims, Integer& Pos);

// ---- scroll bars ---------------------------------------------------------------------------------------------
class THorzDBGridEhScrollBar;

class TDBGridEhScrollBarPanel : public TPersistent {
  DECLARE_CLASS(TDBGridEhScrollBarPanel, TPersistent)
 public:
  explicit TDBGridEhScrollBarPanel(THorzDBGridEhScrollBar* AScrollBar) : FScrollBar(AScrollBar) {}
  void Assign(TPersistent* Source) override;
  THorzDBGridEhScrollBar* ScrollBar() const { return FScrollBar; }
  // Reached through the scroll bar, so no second pointer has to be kept in step. The body cannot
  // stand here because THorzDBGridEhScrollBar is only declared, not defined, at this point.
  TCustomDBGridEh* Grid() const;
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Returns a copy of the set. Adding or removing a button on the result changes nothing in the
  // panel; build the new set and pass it to SetNavigatorButtons.
  TNavButtonSetEh NavigatorButtons() const { return FNavigatorButtons; }
  void SetNavigatorButtons(const TNavButtonSetEh& Value);
  TGridSBItemsEh VisibleItems() const { return FVisibleItems; }
  void SetVisibleItems(const TGridSBItemsEh& Value);

 private:
  THorzDBGridEhScrollBar* FScrollBar;
  // Off at first, while the two sets below start full. Turning this on alone therefore brings up
  // the records info, the navigator with its ten buttons and the selection info.
  bool FVisible = false;
  TNavButtonSetEh FNavigatorButtons{nbFirstEh, nbPriorEh,  nbNextEh, nbLastEh,   nbInsertEh,
                                    nbDeleteEh, nbEditEh, nbPostEh, nbCancelEh, nbRefreshEh};
  TGridSBItemsEh FVisibleItems{gsbiRecordsInfoEh, gsbiNavigator, gsbiSelAggregationInfoEh};
};

class THorzDBGridEhScrollBar : public TGridScrollBarEh {
  DECLARE_CLASS(THorzDBGridEhScrollBar, TGridScrollBarEh)
 public:
  // AGrid is the data grid that makes the scroll bar.
  THorzDBGridEhScrollBar(TCustomGridEh* AGrid = nullptr, TScrollBarKind AKind = sbHorizontal);
  ~THorzDBGridEhScrollBar() override;
  void Assign(TPersistent* Source) override;
  TCustomDBGridEh* DBGrid() const { return FDBGrid; }
  TDBGridEhScrollBarPanel* ExtraPanel() const { return FExtraPanel.get(); }
  // Copies the settings of Value into the existing panel. The panel object stays the same, so
  // pointers from ExtraPanel() remain valid, and the caller keeps ownership of Value.
  void SetExtraPanel(TDBGridEhScrollBarPanel* Value) { FExtraPanel->Assign(Value); }
  // For a horizontal bar the inherited Size is its height; the vertical bar exposes the same value
  // as Width. There is no second field to keep in step.
  Integer Height() const { return Size(); }
  void SetHeight(Integer Value) { SetSize(Value); }

  bool CheckScrollBarShowing() override;
  // Deliberately does nothing, so a changed smooth-step setting has no immediate effect on this
  // bar.
  void SmoothStepChanged() override {}
  Integer ActualScrollBarBoxSize() override;
  bool IsKeepMaxSizeInDefault() override;
  bool ScrollBarPanel() override;

 private:
  TCustomDBGridEh* FDBGrid;
  // Owned by the scroll bar and holding a pointer back to it, so the panel settings never outlive
  // the bar they refer to.
  std::unique_ptr<TDBGridEhScrollBarPanel> FExtraPanel;
};

class TVertDBGridEhScrollBar : public TGridScrollBarEh {
  DECLARE_CLASS(TVertDBGridEhScrollBar, TGridScrollBarEh)
 public:
  // The parameter has the general grid type while FDBGrid has the data-grid type, so the grid
  // passed in must really be a data grid. With the default argument there is no grid at all.
  TVertDBGridEhScrollBar(TCustomGridEh* AGrid = nullptr, TScrollBarKind AKind = sbVertical);
  TCustomDBGridEh* DBGrid() const { return FDBGrid; }
  Integer Width() const { return Size(); }
  void SetWidth(Integer Value) { SetSize(Value); }
  void SmoothStepChanged() override {}
  // Drawn by the window's own scroll bar.
  bool IsSystemScrollBar() const { return true; }

 private:
  TCustomDBGridEh* FDBGrid;
};

// The grid's scroll-bar panel: the scroll bar and, on the horizontal panel, the navigator strip beside it.
class TDBGridEhNavigatorPanel;

class TDBGridEhScrollBarPanelControl : public TGridScrollBarPanelControlEh {
  DECLARE_CLASS(TDBGridEhScrollBarPanelControl, TGridScrollBarPanelControlEh)
 public:
  TDBGridEhScrollBarPanelControl(TComponent* AOwner, TScrollBarKind AKind);
  ~TDBGridEhScrollBarPanelControl() override;
  // The navigator strip, made when it is first needed: when the grid's horizontal extra panel is shown or when
  // somebody asks for it (a grid whose strip stays hidden never pays for its fifteen buttons).
  TDBGridEhNavigatorPanel* ExtraPanel() const;
  // Asks without side effects. Testing ExtraPanel() for nullptr instead would create the strip,
  // which is what the late creation is meant to avoid.
  bool ExtraPanelMade() const { return FExtraPanel != nullptr; }
  // The inner scroll bar's scroll event.
  TScrollEvent OnScroll() const;
  void SetOnScroll(const TScrollEvent& Value);
  void SetParams(Integer APosition, Integer AMin, Integer AMax, Integer APageSize);
  Integer MaxSizeForExtraPanel();
  // Code that merely passes news on to the strip should look at ExtraPanelMade() first: a strip
  // not yet made has nothing to refresh.
  void GridSelectionChanged();
  void DataSetChanged();
  void Invalidate() override;
  void Resize() override;

 private:
  // Mutable because the const ExtraPanel() creates the strip on first use. nullptr means "not made
  // yet" and is a normal state that each method here has to allow for.
  mutable TDBGridEhNavigatorPanel* FExtraPanel = nullptr;
};

// The grid tools' shared resources: the glyph lists of the navigator buttons (themed, unthemed, disabled) and
// the "Copy" menu of the navigator's selection-info field. One module for the program, made on first use.
class TDBGridEhRes : public TComponent {
  DECLARE_CLASS(TDBGridEhRes, TComponent)
 public:
  explicit TDBGridEhRes(TComponent* AOwner);
  ~TDBGridEhRes() override;
  // Callers should use this getter and the one below instead of the image list fields, because
  // there are several variants of the glyphs and the getters are the place where one is picked.
  TCustomImageList* GetIMList10();
  TCustomImageList* GetIMList10Disabled();
  // Has the signature of a click event, with the menu item as Sender, so it can be attached to
  // Copy1.
  void Copy1Click(TObject* Sender);
  TImageList* IMList10 = nullptr;
  TImageList* IMList10D = nullptr;
  TImageList* IMList12 = nullptr;
  TImageList* IMList12_D = nullptr;
  TImageList* IMList10Bmp = nullptr;
  TImageList* IMList10DBmp = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem* Copy1 = nullptr;
};

TDBGridEhRes* DBGridEhRes();
// Pointers obtained from DBGridEhRes(), and the lists and menu reached through them, must not be
// used after this call. Fetch the module afresh each time rather than keeping the pointer.
void FreeDBGridEhRes();
