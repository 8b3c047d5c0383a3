// The grid engine of the library: the axis model (TGridAxisDataEh), the windowed grid TCustomGridEh with
// painting, current cell and selection, keyboard, mouse (sizing, moving, auto-scroll), scrolling, the
// in-place editor, the parameter objects, the scroll-bar panels, the size-grip panel and the move marker.
//
// Positions are 64-bit pixels. The starts of the rolling cells live in a Fenwick tree over the rolling
// lengths, so a length change costs O(log n) and finding the cell at a position O(log n): the cost of a
// frame follows the visible cells, never the row count.
#pragma once

#include <unordered_map>
#include <vector>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Gestures.h"
#include "framework/controls/Grids.h"
#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Timers.h"
#include "grid/base/GridLibVCL.h"
#include "grid/base/ToolCtrlsEh.h"

// Declares an engine in which one grid object drives two axis objects, one for each direction, and
// has virtual methods through which changes of count, length and order on an axis are handled.
// Cells on an axis are numbered from 0: the fixed cells with the frozen ones at their end, then
// the rolling cells that scroll, then the contra cells. Count, length and position accessors of
// the grid forward to an axis, and scroll positions are pixels inside the rolling cells alone.
// Many virtual methods do nothing, allow or forward by default, so a concrete grid supplies its
// data and behaviour by overriding them.
class TCustomGridEh;
class TInplaceEdit;

// "Grid index out of range"
DECLARE_EXCEPTION(EInvalidGridOperationEh, Exception)

enum TScrollStepTypeEh { sstByPixelEh, sstByCellEh };

// ---- routines ----------------------------------------------------------------------------------------------
TGridCoord GridCoordEh(Integer X, Integer Y);
// A and B are opposite corners and need no order between them: Selection passes the current cell
// and the anchor just as they stand.
void GridRectFromCoordsEh(const TGridCoord& A, const TGridCoord& B, TGridRect& Rect);
bool PointInGridRectEh(Integer ACol, Integer ARow, const TGridRect& Rect);
void ArrayInsertRange(std::vector<Integer>& A, Integer StartIndex, Integer Amount);
void ArrayDeleteRange(std::vector<Integer>& A, Integer StartIndex, Integer Amount);
void ArrayMoveItem(std::vector<Integer>& A, Integer FromIndex, Integer ToIndex);
void ArrayFillRange(std::vector<Integer>& A, Integer StartIndex, Integer Count, Integer Value);
// The cell of an ascending start array that holds Pos (the last start <= Pos; an exact hit as the binary
// search meets it) and Pos minus that start.
void FindPosIndexEh(const std::vector<Int64>& A, Integer& Index, Integer& Offset, Int64 Pos);

// Starts of the rolling cells: a Fenwick tree over their lengths.
class TRolCelPositionsEh {
 public:
  void Build(const std::vector<Integer>& Lens);
  // One cell's length went from OldLen to NewLen.
  void Change(Integer Index, Integer OldLen, Integer NewLen);
  // Sum of the lengths of cells 0 .. Count-1 (the start of cell Count).
  Int64 Prefix(Integer Count) const;
  // The largest k in 0..n with Prefix(k) <= Pos (Pos >= 0).
  Integer LastAtOrBefore(Int64 Pos) const {
    // The remainder is computed and dropped here. With lengths 20, 30 and 20 and Pos 45 the result
    // is 1, since Prefix(1) is 20 and Prefix(2) is 50, and the dropped rest is 25. A Pos at or
    // past the total of 70 gives 3, which is the cell count and not a valid cell.
    Int64 Rest = 0;
    return LastAtOrBefore(Pos, Rest);
  }
  // The same, with Rest = Pos - Prefix(k).
  Integer LastAtOrBefore(Int64 Pos, Int64& Rest) const;
  Integer Count() const { return FCount; }

 private:
  void Add(Integer Index, Int64 Delta);
  std::vector<Int64> FTree;  // 1-based
  Integer FCount = 0;
  Integer FHighBit = 0;
  // Held in 64 bits like the tree entries, because many rows of ordinary height add up to more
  // than a 32-bit pixel position can hold.
  Int64 FTotal = 0;
  // While every cell has the length of the first one, positions are products and need no tree walk.
  Integer FUniformLen = 0;
  Integer FNonUniform = 0;
};

// ---- TGridAxisDataEh ------------------------------------------------------------------------------------------
class TGridAxisDataEh : public TPersistent {
  // Holds one direction of the grid: the lengths of its fixed, rolling and contra cells, the
  // scroll position, and where the three areas lie in the client area. The same class serves
  // columns and rows, so code here speaks of starts and lengths and not of left, top, width or
  // height.
  DECLARE_CLASS(TGridAxisDataEh, TPersistent)
 public:
  explicit TGridAxisDataEh(TCustomGridEh* AGrid = nullptr);
  // A back pointer that is not owned; the grid creates both axes and deletes them. It can be null,
  // since the constructor allows an axis without a grid.
  TCustomGridEh* Grid() const { return FGrid; }

  Integer FixedCelCount() const { return FFixedCelCount; }
  void SetFixedCelCount(Integer Value);
  // Frozen cells are counted among the fixed ones, at their end. They are a subset and so do not
  // appear in the sums of CelCount and FullCelCount.
  Integer FrozenCelCount() const { return FFrozenCelCount; }
  void SetFrozenCelCount(Integer Value);
  Integer RolCelCount() const { return FRolCelCount; }
  void SetRolCelCount(Integer Value);
  Integer ContraCelCount() const { return FContraCelCount; }
  void SetContraCelCount(Integer Value);
  // Leaves out the contra cells. With 1 fixed, 5 rolling and 2 contra cells this is 6 while
  // FullCelCount is 8, and the contra cells have the grid indexes 6 and 7.
  Integer CelCount() const { return FFixedCelCount + FRolCelCount; }
  Integer FullCelCount() const { return FFixedCelCount + FRolCelCount + FContraCelCount; }

  Integer WinClientBoundSta() const { return FWinClientBoundSta; }
  Integer WinClientBoundSto() const { return FWinClientBoundSto; }
  Integer GridClientStart();
  Integer GridClientStop();
  Integer GridClientLen() { return GridClientStop() - GridClientStart(); }
  Integer FixedBoundary() const { return FFixedBoundary; }
  // The room left between the fixed cells and the contra cells. In a small window the fixed
  // boundary can lie past the contra start, for instance 200 against 150, and the length is then 0
  // and not negative.
  Integer RolClientLen() const { return FContraStart - FFixedBoundary > 0 ? FContraStart - FFixedBoundary : 0; }
  Integer ContraStart() const { return FContraStart; }
  Integer ContraLen() const { return FContraLen; }
  Integer FrozenLen() const { return FFrozenLen; }
  // The scroll position: how many pixels of the rolling cells lie hidden before the visible part.
  // Fixed cells do not count towards it.
  Int64 RolStartVisPos() const { return FRolStartVisPos; }
  void SetRolStartVisPos(Int64 Value);
  // The total length of the rolling cells, taken as the start of the cell that would follow the
  // last one. It is asked of the positions tree each time, so there is no second total to keep in
  // step.
  Int64 RolLen() const { return FPositions.Prefix(FRolCelCount); }
  Int64 RolStopVisPos() const { return FRolStartVisPos + RolLen(); }
  Integer RolInClientBoundary() const;
  bool InEndOfRol() const;
  // An index among the rolling cells, counted from 0 after the fixed ones. StartVisCel and the
  // grid's LeftCol and TopRow give the same cell in grid numbering.
  Integer RolStartVisCel() const { return FRolStartVisCel; }
  // The hidden part of the first visible cell in pixels. With cells of 20 and a scroll position of
  // 50 the first visible cell is 2 and the offset 10.
  Integer RolStartVisCelOfst() const { return FRolStartVisCelOfst; }
  Integer RolLastVisCel();
  Integer RolLastFullVisCel();
  Integer StartVisCel() const { return FRolStartVisCel + FFixedCelCount; }
  Integer DefaultCelLen() const { return FDefaultCelLen; }
  // Stores the default and leaves the lengths of existing cells as they are. The grid's
  // constructor sets it before it adds the first cells.
  void SetDefaultCelLen(Integer Value) { FDefaultCelLen = Value; }

  // Index must be within 0 .. FixedCelCount - 1, as the vector is indexed without a range check.
  // The same holds for the rolling and contra readers below, each with its own numbering from 0.
  Integer FixedCelLens(Integer Index) const { return FFixedCelLens[size_t(Index)]; }
  void SetFixedCelLens(Integer Index, Integer Value);
  Integer RolCelLens(Integer Index) const { return FRolCelLens[size_t(Index)]; }
  void SetRolCelLens(Integer Index, Integer Value);
  Integer ContraCelLens(Integer Index) const { return FContraCelLens[size_t(Index)]; }
  void SetContraCelLens(Integer Index, Integer Value);
  // Takes an index in grid numbering across the areas, while the readers above take one local to
  // their area. With 1 fixed cell, grid index 3 is rolling cell 2.
  Integer CelLens(Integer Index) const;
  void SetCelLens(Integer Index, Integer Value);
  // Start of rolling cell Index in the virtual rolling space (Index = RolCelCount gives RolLen).
  Int64 RolLocCelPosArr(Integer Index);
  // Overrides one start without any check, until the positions are next recomputed (after a change of a
  // length, of the count or of the order).
  void SetRolLocCelPosArr(Integer Index, Int64 Value);

  void InsertRolCels(Integer StartIndex, Integer Amount);
  // StartIndex is a rolling index. TCustomGridEh::DeleteRow subtracts the fixed rows before it
  // calls this.
  void DeleteRolCels(Integer StartIndex, Integer Amount);
  Integer GetFixedCelPos(Integer Index) const;
  void CheckUpdateRolCelPosArr();
  void CheckUpdateAxises();
  void RecalcRolLocCelPosArr();
  void UpdateVisCells();
  void CalcRolLastVisCels();
  // Const, so it answers with a position and leaves the axis where it is; the caller has to apply
  // the result.
  Int64 CheckRolStartVisPos(Int64 ARolStartVisPos) const;
  Int64 SafeSetRolStartVisCel(Integer NewStartCell, TScrollStepTypeEh ScrollStepType);
  Integer CalcMaxStartCellFor(Integer RolFinishCell);
  void RolCellAtPos(Integer& ACel, Integer& ACelOffset, Int64 Pos) const;
  Integer GetScrollStep() const;
  void MoveCel(Integer FromIndex, Integer ToIndex);
  void SwapRightToLeftPoses(Integer& Pos1, Integer& Pos2) const;
  // Mirrors a position within the client area for right-to-left layout: with bounds 0 and 400,
  // position 30 becomes 370. Applying it twice gives the first position back.
  Integer RightToLeftReflect(Integer APos) const { return FWinClientBoundSto - FWinClientBoundSta - APos; }
  bool RolCelPosArrObsolete() const { return FRolLocCelPosArrObsolete; }
  // A length per cell of each area, none negative, the frozen cells among the fixed ones, the starts' tree
  // agreeing with the rolling lengths, the start of the visible range inside the rolling space and (while the
  // starts are current) at the start of its cell plus its offset. Raises on the first broken invariant.
  void CheckConsistency() const;
  // After a change: the check, under the verification switch.
  void Changed() const;

 private:
  // The grid lays out both axes together and can write the boundary fields below directly. A
  // change to their meaning therefore has to be checked against the grid's code too.
  friend class TCustomGridEh;
  void FindRolPos(Integer& Index, Integer& Offset, Int64 Pos) const;
  Integer FContraCelCount = 0;
  std::vector<Integer> FContraCelLens;
  Integer FContraLen = 0;
  Integer FContraStart = 0;
  Integer FDefaultCelLen = 0;
  Integer FFixedBoundary = 0;
  Integer FFixedCelCount = 0;
  // One entry per fixed cell, frozen cells included. Its size has to stay equal to FFixedCelCount,
  // and the rolling and contra lists follow the same rule with their own counts.
  std::vector<Integer> FFixedCelLens;
  Integer FFrozenCelCount = 0;
  Integer FFrozenLen = 0;
  TCustomGridEh* FGrid = nullptr;
  Integer FGridClientStart = 0;
  Integer FGridClientStop = 0;
  Integer FRolCelCount = 0;
  // The lengths themselves; FPositions holds the sums built over them. Whatever changes an entry
  // here must change the tree too, or cells would be found at wrong positions.
  std::vector<Integer> FRolCelLens;
  // Both last-cell fields start at -1, which means no cell. Together with a first visible cell of
  // 0 this makes VisibleColCount and VisibleRowCount come out as 0.
  Integer FRolLastFullVisCel = -1;
  Integer FRolLastVisCel = -1;
  TRolCelPositionsEh FPositions;
  std::unordered_map<Integer, Int64> FWrittenPositions;
  bool FRolLocCelPosArrObsolete = false;
  Integer FRolStartVisCel = 0;
  Integer FRolStartVisCelOfst = 0;
  // FRolStartVisCel and FRolStartVisCelOfst express the same position as a cell and an offset, so
  // the three have to be changed together.
  Int64 FRolStartVisPos = 0;
  Integer FWinClientBoundSta = 0;
  Integer FWinClientBoundSto = 0;
};

// Compares the cell lengths of two axes. DefineProperties uses it to decide whether a grid's
// lengths differ from those of its ancestor and need to be written.
bool AxisCelLensEqualEh(const TGridAxisDataEh* A, const TGridAxisDataEh* B);

// ---- options and states ----------------------------------------------------------------------------------
enum TGridOptionEh {
  // The line switches come in pairs, for fixed cells and for data cells. goRowSelectEh excludes
  // goAlwaysShowEditorEh, and SetOptions drops the latter when both are passed.
  goFixedVertLineEh, goFixedHorzLineEh, goVertLineEh, goHorzLineEh, goDrawFocusSelectedEh, goRowSizingEh,
  goColSizingEh, goRowMovingEh, goColMovingEh, goEditingEh, goTabsEh, goRowSelectEh, goAlwaysShowEditorEh,
  goThumbTrackingEh, goExtendVertLinesEh, goContraVertBoundaryLineEh, goContraHorzBoundaryLineEh, goRangeSelectEh
};
// Repeats the members in the order of the enum, so a new option has to be added in both places.
ENUM_TYPEINFO(TGridOptionEh, goFixedVertLineEh, goFixedHorzLineEh, goVertLineEh, goHorzLineEh, goDrawFocusSelectedEh,
              goRowSizingEh, goColSizingEh, goRowMovingEh, goColMovingEh, goEditingEh, goTabsEh, goRowSelectEh,
              goAlwaysShowEditorEh, goThumbTrackingEh, goExtendVertLinesEh, goContraVertBoundaryLineEh,
              goContraHorzBoundaryLineEh, goRangeSelectEh)
using TGridOptionsEh = TSet<TGridOptionEh, 32>;

// gsNormalEh is the idle state. The others name a mouse operation in progress, and a grid that is
// hidden during one of them cancels it.
enum TGridStateEh { gsNormalEh, gsSelectingEh, gsRowSizingEh, gsColSizingEh, gsRowMovingEh, gsColMovingEh };
enum TGridCellBorderTypeEh { cbtTopEh, cbtLeftEh, cbtBottomEh, cbtRightEh };
// Says which strip fills a corner where two border strips meet: the horizontal one at the top or
// bottom, or the vertical one at the left or right.
enum TCornerDrawPriorityEh { crpHorizontalDataPriorityEh, crpVerticalDataPriorityEh };
// gsdsDefaultEh is a request and not a look: it sends the question on from the grid's own
// parameters to its draw style, and from there to what the system's theming allows.
// GetActualSelectionStyle resolves it into one of the others.
enum TGridSelectionDrawStyleEh { gsdsDefaultEh, gsdsClassicEh, gsdsGridThemedEh, gsdsListViewThemedEh };
ENUM_TYPEINFO(TGridSelectionDrawStyleEh, gsdsDefaultEh, gsdsClassicEh, gsdsGridThemedEh, gsdsListViewThemedEh)
enum TScrollBarVisibleModeEh { sbAlwaysShowEh, sbNeverShowEh, sbAutoShowEh };
enum TGripActiveStatusEh { gasNeverEh, gasAutoEh, gasAlwaysEh };

using TGridEhCellMouseEvent = std::function<void(TCustomGridEh* Grid, const TGridCoord& Cell, TMouseButton Button,
                                                 TShiftState Shift, Integer X, Integer Y, bool& Processed)>;

// ---- parameter objects ------------------------------------------------------------------------------------
class TGridLineColorsEh : public TPersistent {
  // Line colours with a fallback for each one left unset. The plain accessors return what was set,
  // possibly clDefault, while the Get methods return a colour that can be painted with. Those are
  // virtual, so a concrete grid can colour single boundaries by cell.
  DECLARE_CLASS(TGridLineColorsEh, TPersistent)
 public:
  explicit TGridLineColorsEh(TCustomGridEh* AGrid = nullptr) : FGrid(AGrid) {}
  TColor BrightColor() const { return FBrightColor; }
  void SetBrightColor(TColor Value);
  TColor DarkColor() const { return FDarkColor; }
  void SetDarkColor(TColor Value);
  void SetDataHorzColor(TColor Value);
  void SetDataVertColor(TColor Value);

  // The general answer for a line in any area. It reads the counts of the grid, so unlike the
  // setters it needs a grid to be present.
  virtual TColor GetCellAreaLineColor(Integer ACol, Integer ARow);
  virtual TColor GetDataHorzColor();
  virtual TColor GetDataVertColor();
  // The boundary methods take a cell and give their special colour only at the edge between two
  // areas; elsewhere the bright colour comes back.
  virtual TColor GetFrozenRowsBoundaryColor(Integer ACol, Integer ARow);
  virtual TColor GetHorzAreaFrozenBorderColor();
  virtual TColor GetHorzAreaFrozenHorzColor();
  virtual TColor GetHorzAreaFrozenVertColor();
  // The boundary column is the one with index ColCount, which is the first contra column. With 6
  // columns that is index 6.
  virtual TColor GetContraColsBoundaryColor(Integer ACol, Integer ARow);
  virtual TColor GetFrozenColsBoundaryColor(Integer ACol, Integer ARow);
  virtual TColor GetContraRowsBoundaryColor(Integer ACol, Integer ARow);
  virtual TColor GetVertAreaFrozenBorderColor();
  virtual TColor GetVertAreaFrozenHorzColor();
  virtual TColor GetVertAreaFrozenVertColor();
  // The last resort for fixed cells and for borders between areas. It is read anew each time, so a
  // change of style shows at the next paint without any stored colour being updated.
  virtual TColor GetDarkColor();
  virtual TColor GetBrightColor();
  virtual TColor GetFixedVertColor();
  virtual TColor GetFixedHorzColor();
  virtual TColor GetVertAreaContraVertColor();
  virtual TColor GetVertAreaContraHorzColor();
  virtual TColor GetHorzAreaContraVertColor();
  virtual TColor GetHorzAreaContraHorzColor();
  virtual TColor GetVertAreaContraBorderColor();
  virtual TColor GetHorzAreaContraBorderColor();

 protected:
  // clDefault means not set. It must not be handed to a canvas, so painting code has to go through
  // the Get methods.
  TColor FBrightColor = clDefault, FDarkColor = clDefault, FDataHorzColor = clDefault, FDataVertColor = clDefault;
  // No setter exists here for the fixed colours. A descendant can assign these protected fields,
  // but then has to ask for the repaint itself.
  TColor FFixedHorzColor = clDefault, FFixedVertColor = clDefault;
  TCustomGridEh* FGrid;
  // Also without setters. Border colours fall back to the dark colour and inner lines to the
  // bright one.
  TColor FHorzAreaContraBorderColor = clDefault, FHorzAreaContraHorzColor = clDefault,
         FHorzAreaContraVertColor = clDefault, FHorzAreaFrozenBorderColor = clDefault,
         FHorzAreaFrozenHorzColor = clDefault, FHorzAreaFrozenVertColor = clDefault,
         FVertAreaContraBorderColor = clDefault, FVertAreaContraHorzColor = clDefault,
         FVertAreaContraVertColor = clDefault, FVertAreaFrozenBorderColor = clDefault,
         FVertAreaFrozenHorzColor = clDefault, FVertAreaFrozenVertColor = clDefault;
};

// Describes strips along the four edges of the client area that lie outside the cells, for
// instance for a header or footer. An indent is the thickness of its strip in pixels, and 0 means
// there is none. An indent change goes to the grid, which by default computes its boundaries
// again.
class TGridOutBoundaryDataEh : public TPersistent {
  DECLARE_CLASS(TGridOutBoundaryDataEh, TPersistent)
 public:
  explicit TGridOutBoundaryDataEh(TCustomGridEh* AGrid = nullptr) : FGrid(AGrid) {}
  Integer TopIndent() const { return FTopIndent; }
  void SetTopIndent(Integer Value);
  Integer BottomIndent() const { return FBottomIndent; }
  void SetBottomIndent(Integer Value);
  Integer LeftIndent() const { return FLeftIndent; }
  void SetLeftIndent(Integer Value);
  Integer RightIndent() const { return FRightIndent; }
  void SetRightIndent(Integer Value);
  TCornerDrawPriorityEh LeftTopDrawPriority() const { return FLeftTopDrawPriority; }
  void SetLeftTopDrawPriority(TCornerDrawPriorityEh Value);
  TCornerDrawPriorityEh RightTopDrawPriority() const { return FRightTopDrawPriority; }
  void SetRightTopDrawPriority(TCornerDrawPriorityEh Value);
  TCornerDrawPriorityEh LeftBottomDrawPriority() const { return FLeftBottomDrawPriority; }
  void SetLeftBottomDrawPriority(TCornerDrawPriorityEh Value) { FLeftBottomDrawPriority = Value; }
  TCornerDrawPriorityEh RightBottomDrawPriority() const { return FRightBottomDrawPriority; }
  void SetRightBottomDrawPriority(TCornerDrawPriorityEh Value);
  // Returns false and leaves ARect untouched when the strip has no thickness. Otherwise ARect is
  // in client coordinates, with the corners shared out by the draw priorities.
  bool GetOutBoundaryRect(TRect& ARect, TGridCellBorderTypeEh OutBoundaryType) const;
  // Asks for a repaint of one strip without touching the cells. Nothing happens for a strip
  // without thickness or a grid without a window.
  void InvalidateOutBoundary(TGridCellBorderTypeEh OutBoundaryType);

 private:
  void Changed();
  Integer FBottomIndent = 0, FLeftIndent = 0, FRightIndent = 0, FTopIndent = 0;
  // By default the top and bottom strips run across the full width, and the left and right strips
  // fit between them.
  TCornerDrawPriorityEh FLeftTopDrawPriority = crpHorizontalDataPriorityEh,
                        FRightTopDrawPriority = crpHorizontalDataPriorityEh,
                        FLeftBottomDrawPriority = crpHorizontalDataPriorityEh,
                        FRightBottomDrawPriority = crpHorizontalDataPriorityEh;
  TCustomGridEh* FGrid;
};

// Records which cell the mouse is over and where inside it. The grid keeps two of these, one for
// the old and one for the new position, so it can compare them and repaint the affected cells. A
// descendant that tracks more has to extend Assign, the comparison and the factory together.
class TGridHotTrackSpotEh : public TPersistent {
  DECLARE_CLASS(TGridHotTrackSpotEh, TPersistent)
 public:
  TGridHotTrackSpotEh() = default;
  void Assign(TPersistent* Source) override;
  // A column and row of -1 stand for no cell, the same mark as in the grid's FHotTrackCell.
  Integer Col = -1, Row = -1, InCellX = 0, InCellY = 0;
};

// A picture behind the cells with its placement and margins. The area comes from BoundRect, which
// covers the grid's client part between the axes' start and stop, and CalcImageRect fits the
// picture into it. BoundRect and the painting are virtual, so a descendant can use another area or
// draw something else.
class TGridBackgroundDataEh : public TPersistent {
  DECLARE_CLASS(TGridBackgroundDataEh, TPersistent)
 public:
  explicit TGridBackgroundDataEh(TCustomGridEh* AGrid = nullptr);
  ~TGridBackgroundDataEh() override;
  TCustomGridEh* Grid() const { return FGrid; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  TPicture* Picture() const { return FPicture.get(); }
  void SetPicture(TPicture* Value);
  TImagePlacementEh Placement() const { return FImagePlacement; }
  void SetPlacement(TImagePlacementEh Value);
  Integer HorzMargin() const { return FImageHorzMargin; }
  void SetHorzMargin(Integer Value);
  Integer VertMargin() const { return FImageVertMargin; }
  void SetVertMargin(Integer Value);
  // Visible is the stored wish, while this is the answer the grid goes by. An override can add
  // conditions without changing what a layout stores.
  virtual bool Showing() { return FVisible; }
  virtual TRect BoundRect();
  virtual void PaintBackgroundData();
  // Rect is a pure result; its value on entry is overwritten. The result can reach beyond the area
  // when the picture is larger than it or the placement is ipFillEh.
  void CalcImageRect(TRect& Rect);

 private:
  TCustomGridEh* FGrid;
  Integer FImageHorzMargin = 0;
  TImagePlacementEh FImagePlacement = ipCenterCenterEh;
  Integer FImageVertMargin = 0;
  // Created in the constructor and owned here, so Picture gives a valid object even while no image
  // has been loaded.
  std::unique_ptr<TPicture> FPicture;
  bool FVisible = false;
};

// A draw style shared by many grids.
class TGridDrawStyleEh : public TComponent {
  // Keeps plain pointers to its grids and does not own them. Either side may go first: a grid
  // takes itself off the list in its destructor, and a style that goes first moves its grids to
  // the default style.
  DECLARE_CLASS(TGridDrawStyleEh, TComponent)
 public:
  explicit TGridDrawStyleEh(TComponent* AOwner);
  ~TGridDrawStyleEh() override;
  bool DrawFocusFrame();
  void SetDrawFocusFrame(bool Value);
  bool DrawFocusFrameStored() const { return FDrawFocusFrameStored; }
  // Switches between an explicit value and one that follows the theme. Setting DrawFocusFrame
  // raises this flag too, even when the value equals the default.
  void SetDrawFocusFrameStored(bool Value);
  TGridSelectionDrawStyleEh SelectionStyle() const { return FSelectionStyle; }
  void SetSelectionStyle(TGridSelectionDrawStyleEh Value);
  // By default the frame is drawn only in the classic look without a custom style, since themed
  // selections are visible on their own.
  virtual bool DefaultDrawFocusFrame();
  virtual TGridSelectionDrawStyleEh GetDefaultActualSelectionStyle();
  void AddChangeNotification(TCustomGridEh* Grid);
  void RemoveChangeNotification(TCustomGridEh* Grid);
  bool GridInChangeNotification(TCustomGridEh* Grid) const;
  // Tells the attached grids about a change, and each then repaints. Setters call it after the new
  // value is in place, because the grids read the style again while painting.
  void Changed();
  TGridSelectionDrawStyleEh GetActualSelectionStyle();
  static bool IsCustomStyleActive();

 private:
  // Counts only while the stored flag is true; otherwise DrawFocusFrame works out the default each
  // time and ignores this field.
  bool FDrawFocusFrame = false;
  bool FDrawFocusFrameStored = false;
  // Each grid appears at most once. SetDrawStyle adds and removes the entries, so other code
  // should change a grid's style through it and not edit this list.
  std::vector<TCustomGridEh*> FGrids;
  TGridSelectionDrawStyleEh FSelectionStyle = gsdsDefaultEh;
};

// The default draw style (nullptr once the unit has shut down).
TGridDrawStyleEh* GridDefaultDrawStyleEh();

// The selection settings of a single grid, placed above the shared draw style: a value set here
// wins, and one left at its default is asked of the grid, which asks its style. A change repaints
// this grid alone, whereas a change of the style reaches the others that use it.
class TGridSelectionDrawParamsEh : public TPersistent {
  DECLARE_CLASS(TGridSelectionDrawParamsEh, TPersistent)
 public:
  explicit TGridSelectionDrawParamsEh(TCustomGridEh* AGrid = nullptr) : FGrid(AGrid) {}
  TCustomGridEh* Grid() const { return FGrid; }
  TGridSelectionDrawStyleEh SelectionStyle() const { return FSelectionStyle; }
  void SetSelectionStyle(TGridSelectionDrawStyleEh Value);
  bool DrawFocusFrame();
  void SetDrawFocusFrame(bool Value);
  bool DrawFocusFrameStored() const { return FDrawFocusFrameStored; }
  void SetDrawFocusFrameStored(bool Value);
  // Unlike the draw style's version it first passes the question on when no selection style is set
  // here, so the grid's style decides about the frame as well.
  virtual bool DefaultDrawFocusFrame();
  TGridSelectionDrawStyleEh GetActualSelectionStyle();

 private:
  bool FDrawFocusFrame = false;
  bool FDrawFocusFrameStored = false;
  TCustomGridEh* FGrid;
  TGridSelectionDrawStyleEh FSelectionStyle = gsdsDefaultEh;
};

// ---- scroll bars, panels and size grips ---------------------------------------------------------------------
class TGridScrollBarEh : public TPersistent {
  // Holds the settings of one scroll bar and is not a window. The window is the scroll bar inside
  // a TGridScrollBarPanelControlEh, and the two are joined through the grid.
  DECLARE_CLASS(TGridScrollBarEh, TPersistent)
 public:
  TGridScrollBarEh(TCustomGridEh* AGrid = nullptr, TScrollBarKind AKind = sbHorizontal);
  void Assign(TPersistent* Source) override;
  TCustomGridEh* Grid() const { return FGrid; }
  TScrollBarKind Kind() const { return FKind; }
  Integer Size() const { return FSize; }
  void SetSize(Integer Value);
  bool SmoothStep() const { return FSmoothStep; }
  void SetSmoothStep(bool Value);
  bool Tracking() const { return FTracking; }
  // Stored without any notice to the grid, so whoever handles a scroll message has to read it at
  // that moment.
  void SetTracking(bool Value) { FTracking = Value; }
  TScrollBarVisibleModeEh VisibleMode() const { return FVisibleMode; }
  void SetVisibleMode(TScrollBarVisibleModeEh Value);
  // Tells whether the bar is permitted and not whether it is on the screen. In the automatic mode
  // a bar can be permitted and still hidden; IsScrollBarShowing answers that question.
  bool Visible() const { return FVisibleMode != sbNeverShowEh; }
  // Passing true selects the automatic mode in every case, so a bar that was set to sbAlwaysShowEh
  // loses that setting. Code that needs the permanent bar must use SetVisibleMode.
  void SetVisible(bool Value) { SetVisibleMode(Value ? sbAutoShowEh : sbNeverShowEh); }

  virtual bool CheckScrollBarShowing();
  virtual void Changed();
  virtual void SmoothStepChanged() {}
  virtual Integer ActualScrollBarBoxSize();
  virtual Integer ActualSize();
  virtual bool IsKeepMaxSizeInDefault() { return false; }
  // A second virtual step over CheckScrollBarShowing, so a descendant can report another state
  // without changing the check itself.
  virtual bool IsScrollBarShowing() { return CheckScrollBarShowing(); }
  virtual bool ScrollBarPanel() { return true; }
  bool CheckHideScrollBar() { return !IsScrollBarShowing(); }
  void GetScrollBarParams(Integer& APosition, Integer& AMin, Integer& AMax, Integer& APageSize);
  void SetScrollBarParams(Integer APosition, Integer AMin, Integer AMax, Integer APageSize);

 private:
  TCustomGridEh* FGrid;
  TScrollBarKind FKind;
  Integer FSize = 0;
  bool FSmoothStep = false;
  bool FTracking = true;
  TScrollBarVisibleModeEh FVisibleMode = sbAutoShowEh;
};

class TGridScrollBarPanelControlEh;

class TControlScrollBarEh : public TScrollBar {
  DECLARE_CLASS(TControlScrollBarEh, TScrollBar)
 public:
  explicit TControlScrollBarEh(TComponent* AOwner) : TScrollBar(AOwner) {}
  void WndProc(TMessage& Message) override;
};

class TGridScrollBarPanelControlEh : public TCustomPanel {
  // A panel that carries one scroll bar of the grid. The grid creates one for each direction,
  // hidden and with empty bounds.
  DECLARE_CLASS(TGridScrollBarPanelControlEh, TCustomPanel)
 public:
  TGridScrollBarPanelControlEh(TComponent* AOwner, TScrollBarKind AKind = sbHorizontal);
  // Returns the bar as the plain base type, so users of the panel do not depend on the special
  // class with its own window procedure.
  TScrollBar* ScrollBar() const { return FScrollBar; }
  bool KeepMaxSizeInDefault() const { return FKeepMaxSizeInDefault; }
  void SetKeepMaxSizeInDefault(bool Value);
  TScrollBarKind Kind() const { return FKind; }
  bool IgnoreCancelMode() const { return FIgnoreCancelMode; }
  void SetParams(Integer APosition, Integer AMin, Integer AMax, Integer APageSize);
  Integer MaxSizeForExtraPanel();
  virtual bool ScrollBarMouseDown(TScrollBar* AScrollBar);
  void Invalidate() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Resize() override;

 private:
  void ScrollBarScroll(TObject* Sender, TScrollCode ScrollCode, Integer& ScrollPos);
  bool FIgnoreCancelMode = false;
  TControlScrollBarEh* FScrollBar;
  bool FKeepMaxSizeInDefault = true;
  TScrollBarKind FKind;
};

class TSizeGripPanelEh : public TCustomPanel {
  // Fills the corner between the scroll bars and can act as a handle for sizing the form. The grid
  // has two: one for the corner, and an extra one that starts with its grip switched off.
  DECLARE_CLASS(TSizeGripPanelEh, TCustomPanel)
 public:
  explicit TSizeGripPanelEh(TComponent* AOwner);
  bool TriangleWindow() const { return FTriangleWindow; }
  void SetTriangleWindow(bool Value);
  // A public field without a setter, so an assignment neither repaints nor updates the cursor by
  // itself.
  TGripActiveStatusEh GripActiveStatus = gasNeverEh;
  TSizeGripPosition Position() const { return FPosition; }
  void SetPosition(TSizeGripPosition Value);
  bool IsGripActive();
  TCustomForm* GetSizingForm();
  bool IsAtParentFormCorner();
  void UpdateWindowRegion();
  void Paint() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Resize() override;

 protected:
  void CreateWnd() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  // The erase message is answered with 1, which tells Windows that the background is done. Paint
  // therefore has to cover the whole panel, and there is no flash of background before it.
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
  END_MESSAGE_MAP(TCustomPanel)
  void WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

 private:
  void UpdateCursor();
  bool FTriangleWindow = false;
  TSizeGripPosition FPosition = sgpBottomRight;
  TPoint FInitFormSize, FInitFormPos;
  TPoint FMouseMousePos{-1, -1};
};

// ---- drag images and the move marker ------------------------------------------------------------------------
class TGridDragWinEh : public TCustomControl {
  // A small window shown during a drag. It is opened through the StartShow overloads and moved
  // with MoveToFor, because position and size have to be known before it appears.
  DECLARE_CLASS(TGridDragWinEh, TCustomControl)
 public:
  explicit TGridDragWinEh(TComponent* AOwner);
  Byte AlphaBlendValue() const { return FAlphaBlendValue; }
  // Stored only. A window already on the screen does not change its transparency through this call
  // alone.
  void SetAlphaBlendValue(Byte Value) { FAlphaBlendValue = Value; }
  TColor TransparentColorValue() const { return FTransparentColorValue; }
  void SetTransparentColorValue(TColor Value) { FTransparentColorValue = Value; }
  bool Layered() const { return FLayered; }
  virtual void MoveToFor(const TPoint& NewPos);
  virtual void MoveToFor(const TPoint& NewPos, Integer NewWidth, Integer NewHeight);
  virtual void StartShow(const TPoint& Pos, Integer AWidth, Integer AHeight);
  virtual void StartShow(const TPoint& Pos, Integer AHeight);
  // Raises "Show is not supported. Use StartShow".
  void Show();
  void TemporaryHide();

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

 private:
  Byte FAlphaBlendValue = 200;
  TColor FTransparentColorValue = clBlack;
  bool FLayered = false;
};

class TGridDragBoxEh : public TGridDragWinEh {
  DECLARE_CLASS(TGridDragBoxEh, TGridDragWinEh)
 public:
  explicit TGridDragBoxEh(TComponent* AOwner) : TGridDragWinEh(AOwner) {}
  ~TGridDragBoxEh() override;
  void Paint() override;
};

class TGridDragFormEh : public TPopupInactiveFormEh {
  // The counterpart of TGridDragWinEh built on a form that does not take the activation. The
  // method names match, so the calling code has the same shape for both.
  DECLARE_CLASS(TGridDragFormEh, TPopupInactiveFormEh)
 public:
  explicit TGridDragFormEh(TComponent* AOwner) : TPopupInactiveFormEh(AOwner) {}
  Byte AlphaBlendValue() const { return TForm::AlphaBlendValue(); }
  void SetAlphaBlendValue(Byte Value);
  virtual void MoveToFor(const TPoint& NewPos);
  virtual void MoveToFor(const TPoint& NewPos, Integer NewWidth, Integer NewHeight);
  virtual void StartShow(const TPoint& Pos, Integer AWidth, Integer AHeight);
  virtual void StartShow(const TPoint& Pos, Integer AHeight);
  // Does nothing for the form variant. A caller that relies on the image being gone after this
  // call must not assume it here.
  void TemporaryHide() {}
};

class TGridMoveLineEh : public TGridDragFormEh {
  // The marker that shows where a dragged column or row would land. IsVert tells a vertical marker
  // between columns from a horizontal one between rows.
  DECLARE_CLASS(TGridMoveLineEh, TGridDragFormEh)
 public:
  explicit TGridMoveLineEh(TComponent* AOwner);
  ~TGridMoveLineEh() override;
  TColor LineColor() const { return FLineColor; }
  void SetLineColor(TColor Value) { FLineColor = Value; }
  bool IsVert() const { return FIsVert; }
  TColor TransparentColorValue() const { return FTransparentColorValue; }
  // Hides both inherited StartShow overloads by name, since it is no override of them. A call on
  // this class has to pass the direction and the length.
  void StartShow(const TPoint& Pos, bool AIsVert, Integer Size, TObject* ACaptureControl);
  using TGridDragFormEh::MoveToFor;
  // Overriding one overload would hide the one with a size as well. The using declaration before
  // it keeps that one callable.
  void MoveToFor(const TPoint& NewPos) override;
  void Paint() override;
  std::vector<TRect> MarkerStrokes() const;
  void Resize() override;

 private:
  void UpdateMarkerRegion();
  TColor FLineColor = clRed;
  bool FIsVert = true;
  TColor FTransparentColorValue = clWhite;
};

TGridDragBoxEh* GetGridDragBoxEh();
TGridMoveLineEh* GetGridMoveLineEh();

// ---- the in-place editor ----------------------------------------------------------------------------------------
class TInplaceEditCoreControl : public TCustomMaskEdit {
  // The text control inside TInplaceEdit. It receives the real keyboard input and goes through its
  // parent edit to reach the grid.
  DECLARE_CLASS(TInplaceEditCoreControl, TCustomMaskEdit)
 public:
  explicit TInplaceEditCoreControl(TComponent* AOwner);
  TCustomGridEh* Grid() const;
  TInplaceEdit* ParentEdit() const { return FParentEdit; }
  virtual void UpdateContents();
  bool EditCanModify() override;
  void WndProc(TMessage& Message) override;
  // Moves the caret to the start and clears the selection. The start is set before the length,
  // because the length is measured from it.
  void Deselect() { SetSelStart(0); SetSelLength(0); }

 protected:
  void DblClick() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void Change() override;

 private:
  // Points back to the editor around this control and is not owned. The control is a child window
  // of that editor and does not outlive it.
  TInplaceEdit* FParentEdit;
};

// The input method settings of a window (the platform's IME choices).
enum TImeMode { imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
                imSHanguel, imHanguel };
ENUM_TYPEINFO(TImeMode, imDisable, imClose, imOpen, imDontCare, imSAlpha, imAlpha, imHira, imSKata, imKata, imChinese,
              imSHanguel, imHanguel)
using TImeName = String;

// The editor window the grid places over a cell. It holds no text itself: the text, mask and
// selection accessors go straight to the inner control, so they need it to exist. The division
// lets a descendant surround the text control with further elements, such as buttons, and give the
// text a smaller part through GetCoreControlRect.
class TInplaceEdit : public TCustomControl {
  DECLARE_CLASS(TInplaceEdit, TCustomControl)
 public:
  explicit TInplaceEdit(TComponent* AOwner);
  // Only stores the pointer, which stays null until this is called. Whoever creates an editor has
  // to set the grid before the editor is used for a cell.
  void SetGrid(TCustomGridEh* Value) { FGrid = Value; }
  TCustomGridEh* Grid() const { return FGrid; }
  TInplaceEditCoreControl* EditCoreControl() const { return FEditCoreControl; }
  String Text() const { return FEditCoreControl->Text(); }
  void SetText(const String& Value) { FEditCoreControl->SetText(Value); }
  String EditText() const { return FEditCoreControl->EditText(); }
  String EditMask() const { return FEditCoreControl->EditMask(); }
  bool IsMasked() const { return FEditCoreControl->IsMasked(); }
  Integer MaxLength() const { return FEditCoreControl->MaxLength(); }
  bool ReadOnly() const { return FEditCoreControl->ReadOnly(); }
  void SetAutoSelect(bool Value) { FEditCoreControl->SetAutoSelect(Value); }
  Integer SelStart() const { return FEditCoreControl->SelStart(); }
  Integer SelLength() const { return FEditCoreControl->SelLength(); }
  Integer ClickTime() const { return FClickTime; }
  void SetClickTime(Integer Value) { FClickTime = Value; }
  TImeMode ImeMode() const { return FImeMode; }
  void SetImeMode(TImeMode Value) { FImeMode = Value; }
  const TImeName& ImeName() const { return FImeName; }
  void SetImeName(const TImeName& Value) { FImeName = Value; }

  virtual bool EditCanModify();
  virtual TRect GetCoreControlRect();
  // The answer false leaves the message to the usual handling. A descendant with its own idea of
  // cut, paste or clear overrides the matching method.
  virtual bool HandleCut(TMessage& Message) { (void)Message; return false; }
  virtual bool HandlePaste(TMessage& Message) { (void)Message; return false; }
  virtual bool HandleClear(TMessage& Message) { (void)Message; return false; }
  virtual TInplaceEditCoreControl* CreateEditCoreControl();
  virtual void UpdateCoreControlBounds();
  // An empty hook for descendants that want to follow changes of the text without replacing the
  // inner control.
  virtual void CoreChanged() {}
  virtual void CoreKillFocus(HWND FocusedWnd) { (void)FocusedWnd; }
  virtual bool DoKey(TMessage& Message);
  virtual void UpdateContents();
  virtual void Hide();

  // Move and UpdateLoc place the window the same way and differ in the redraw flag alone: true
  // here, false there.
  void Move(const TRect& Loc) { InternalMove(Loc, true); }
  void UpdateLoc(const TRect& Loc) { InternalMove(Loc, false); }
  bool Visible();
  void SetFocus() override;
  bool Focused() const override;
  void Deselect() { FEditCoreControl->Deselect(); }
  void SelectAll() { FEditCoreControl->SelectAll(); }
  void SetSel(Integer AStartPos, Integer ALength);
  // Builds the text to measure it and counts string elements, so a character that takes two
  // elements counts as two.
  Integer GetTextLen() const { return Integer(Text().size()); }
  void WndProc(TMessage& Message) override;
  void Paint() override;
  void DblClick() override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;

 protected:
  void CreateParams(TCreateParams& Params) override;
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
  END_MESSAGE_MAP(TCustomControl)
  void WMGetDlgCode(TWMGetDlgCode& Message);
  // The empty body keeps the message from the inherited handler, so a change of the showing state
  // is not acted on there.
  void CMShowingChanged(TMessage&) {}
  // A descendant's constructor puts its own edit control in place: the base constructor cannot reach the
  // descendant's factory.
  void ReplaceEditCoreControl() {
    // The old control is gone before the factory runs, so an override of CreateEditCoreControl
    // must not use the text accessors. Text, mask and selection are not carried over, which is why
    // this belongs in a constructor, before a cell is edited.
    delete FEditCoreControl;
    FEditCoreControl = CreateEditCoreControl();
    FEditCoreControl->SetParent(this);
    FEditCoreControl->SetVisible(true);
    FEditCoreControl->SetParentColor(true);
  }

 private:
  void InternalMove(const TRect& Loc, bool Redraw);
  friend class TInplaceEditCoreControl;
  // Not owned. The grid owns the editor and deletes it in its destructor.
  TCustomGridEh* FGrid = nullptr;
  Integer FClickTime = 0;
  TImeMode FImeMode = imDontCare;
  TImeName FImeName;
  TInplaceEditCoreControl* FEditCoreControl = nullptr;
};

// ---- TCustomGridEh --------------------------------------------------------------------------------------------
class TCustomGridEh : public TCustomControlEh {
  // Owns its axes, panels, timer, editor and parameter objects; the draw style is shared and not
  // owned. Column and row indexes in this interface are grid indexes that start with the fixed
  // cells, unless a name speaks of rolling cells.
  DECLARE_CLASS(TCustomGridEh, TCustomControlEh)
 public:
  explicit TCustomGridEh(TComponent* AOwner);
  ~TCustomGridEh() override;

  static const TGridOptionsEh DefaultOptions;

  // ---- structure ----
  TGridAxisDataEh* HorzAxis() const { return FHorzAxis; }
  TGridAxisDataEh* VertAxis() const { return FVertAxis; }
  Integer ColCount() const { return FHorzAxis->CelCount(); }
  // Value is the total with the fixed columns, so the rolling part is the difference: 10 with 2
  // fixed columns means 8 rolling ones. It should not be less than FixedColCount. Contra columns
  // have a count of their own. Rows work the same way.
  void SetColCount(Integer Value) { FHorzAxis->SetRolCelCount(Value - FHorzAxis->FixedCelCount()); }
  Integer RowCount() const { return FVertAxis->CelCount(); }
  void SetRowCount(Integer Value) { FVertAxis->SetRolCelCount(Value - FVertAxis->FixedCelCount()); }
  Integer FixedColCount() const { return FHorzAxis->FixedCelCount(); }
  void SetFixedColCount(Integer Value) { FHorzAxis->SetFixedCelCount(Value); }
  Integer FixedRowCount() const { return FVertAxis->FixedCelCount(); }
  void SetFixedRowCount(Integer Value) { FVertAxis->SetFixedCelCount(Value); }
  Integer FrozenColCount() const { return FHorzAxis->FrozenCelCount(); }
  // Marks the last fixed columns as frozen and adds no columns: ColCount is computed from the
  // fixed and rolling counts alone.
  void SetFrozenColCount(Integer Value) { FHorzAxis->SetFrozenCelCount(Value); }
  Integer FrozenRowCount() const { return FVertAxis->FrozenCelCount(); }
  void SetFrozenRowCount(Integer Value) { FVertAxis->SetFrozenCelCount(Value); }
  Integer ContraColCount() const { return FHorzAxis->ContraCelCount(); }
  void SetContraColCount(Integer Value) { FHorzAxis->SetContraCelCount(Value); }
  Integer ContraRowCount() const { return FVertAxis->ContraCelCount(); }
  void SetContraRowCount(Integer Value) { FVertAxis->SetContraCelCount(Value); }
  Integer FullColCount() const { return FHorzAxis->FullCelCount(); }
  Integer FullRowCount() const { return FVertAxis->FullCelCount(); }
  Integer DefaultColWidth() const { return FHorzAxis->DefaultCelLen(); }
  // Forwards to the axis, where the value is just stored. Columns that exist keep their widths and
  // are changed through SetColWidths.
  void SetDefaultColWidth(Integer Value) { FHorzAxis->SetDefaultCelLen(Value); }
  Integer DefaultRowHeight() const { return FVertAxis->DefaultCelLen(); }
  void SetDefaultRowHeight(Integer Value) { FVertAxis->SetDefaultCelLen(Value); }
  Integer ColWidths(Integer Index) const { return FHorzAxis->CelLens(Index); }
  void SetColWidths(Integer Index, Integer Value) { FHorzAxis->SetCelLens(Index, Value); }
  Integer RowHeights(Integer Index) const { return FVertAxis->CelLens(Index); }
  void SetRowHeights(Integer Index, Integer Value) { FVertAxis->SetCelLens(Index, Value); }
  Integer Col() const { return FCurCell.X; }
  void SetCol(Integer Value);
  Integer Row() const { return FCurCell.Y; }
  void SetRow(Integer Value);
  // The fixed end of a selected range, with the current cell at the other end. When both are the
  // same cell there is no range.
  TGridCoord AnchorCell() const { return FAnchorCell; }
  // The first scrolled column in grid numbering: with 2 fixed columns and rolling cell 5 at the
  // edge it is 7. That column may be partly hidden; LeftPos gives the exact position in pixels.
  Integer LeftCol() const { return FixedColCount() + FHorzAxis->RolStartVisCel(); }
  void SetLeftCol(Integer Value);
  Integer TopRow() const { return FixedRowCount() + FVertAxis->RolStartVisCel(); }
  void SetTopRow(Integer Value);
  Int64 LeftPos() const { return FHorzAxis->RolStartVisPos(); }
  void SetLeftPos(Int64 ALeftPos);
  Int64 TopPos() const { return FVertAxis->RolStartVisPos(); }
  void SetTopPos(Int64 ATopPos);
  void SetLeftTopPos(Int64 ALeftPos, Int64 ATopPos);
  void SafeSetTopRow(Integer ARow);
  // Both ends count, hence the + 1: from rolling cell 3 to the last fully visible cell 7 there are
  // 5. Fixed and contra columns are left out, and so is a last column that is cut off.
  Integer VisibleColCount() { return FHorzAxis->RolLastFullVisCel() - FHorzAxis->RolStartVisCel() + 1; }
  Integer VisibleRowCount() { return FVertAxis->RolLastFullVisCel() - FVertAxis->RolStartVisCel() + 1; }
  TGridRect Selection() const;
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);
  TGridOptionsEh Options() const { return FOptions; }
  virtual void SetOptions(const TGridOptionsEh& Value);
  Integer GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(Integer Value) { FGridLineWidth = Value; }
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  bool Flat() const { return FFlat; }
  void SetFlat(bool Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  TGridScrollBarEh* HorzScrollBar() const { return FHorzScrollBar; }
  TGridScrollBarEh* VertScrollBar() const { return FVertScrollBar; }
  TGridSelectionDrawParamsEh* SelectionDrawParams() const { return FSelectionDrawParams; }
  // Normally not null, since SetDrawStyle puts the shared default in place of null. At process
  // exit that default is gone, so code here still tests the pointer.
  TGridDrawStyleEh* DrawStyle() const { return FDrawStyle; }
  void SetDrawStyle(TGridDrawStyleEh* Value);
  TGridLineColorsEh* GridLineColors() const { return FGridLineColors; }
  TGridOutBoundaryDataEh* OutBoundaryData() const { return FOutBoundaryData; }
  TGridBackgroundDataEh* BackgroundData() const { return FBackgroundData; }
  bool SizeGripAlwaysShow() const { return FSizeGripAlwaysShow; }
  void SetSizeGripAlwaysShow(bool Value);
  TSizeGripPosition SizeGripPosition() const { return FSizeGripPosition; }
  void SetSizeGripPosition(TSizeGripPosition Value);
  Integer GridClientWidth() { return FHorzAxis->GridClientLen(); }
  Integer GridClientHeight() { return FVertAxis->GridClientLen(); }
  TInplaceEdit* InplaceEditor() const { return FInplaceEdit; }
  TGridStateEh GridState() const { return FGridState; }
  bool BufferedPaint() const { return FBufferedPaint; }
  bool CanvasRightToLeftReflected() const { return FCanvasRightToLeftReflected; }
  TGridScrollBarPanelControlEh* HorzScrollBarPanelControl() const { return FHorzScrollBarPanelControl; }
  TGridScrollBarPanelControlEh* VertScrollBarPanelControl() const { return FVertScrollBarPanelControl; }
  TSizeGripPanelEh* CornerScrollBarPanelControl() const { return FCornerScrollBarPanelControl; }
  TSizeGripPanelEh* ExtraSizeGripControl() const { return FExtraSizeGripControl; }
  TTimer* GridTimer() const { return FGridTimer; }
  TGridCoord HotTrackCell() const { return FHotTrackCell; }
  // The mouse position inside the hot-tracked cell.
  TPoint HotTrackInCellPos() const { return FHotTrackInCellPos; }
  Integer ScrollBarSize() const { return FScrollBarSize; }
  bool UseLightGridLook() const { return false; }
  // Takes grid indexes, and the axis does the work. A concrete grid learns of a finished move
  // through the virtual methods AxisCelMoved and ColumnMoved, not by replacing this one.
  void MoveColumn(Integer FromIndex, Integer ToIndex) { FHorzAxis->MoveCel(FromIndex, ToIndex); }
  void MoveRow(Integer FromIndex, Integer ToIndex) { FVertAxis->MoveCel(FromIndex, ToIndex); }

  TGridEhCellMouseEvent OnCellMouseClick;
  TGridEhCellMouseEvent OnCellMouseDown;

  // ---- boundaries and geometry ----
  virtual void UpdateBoundaries();
  // Calls nest, and each needs its EndBoundariesUpdate. The end does not run the update that was
  // held back, so the caller follows the outermost one with UpdateBoundaries.
  void BeginBoundariesUpdate() { ++FBoundariesUpdateCount; }
  void EndBoundariesUpdate() { --FBoundariesUpdateCount; }
  bool BoundariesUpdating() const { return FBoundariesUpdateCount > 0; }
  virtual void CheckAxesRolPositions();
  void UpdateAxesRolPositions();
  bool AxesRolPositionsActual() const;
  // Called once the starts of the rolling cells are current again. The boundaries depend on them,
  // so the default computes those anew.
  virtual void RolCelPosArrRecalculated() { UpdateBoundaries(); }
  virtual void AxisCelCountChanged(TGridAxisDataEh* Axis);
  virtual void AxisCelLenChanged(TGridAxisDataEh* Axis, Integer Index, Integer OldLen);
  virtual void AxisCelMoved(TGridAxisDataEh* Axis, Integer FromIndex, Integer ToIndex);
  virtual void ClampRolStartVisPoses(bool HorzByCell, bool VertByCell);
  virtual void CalcMaxRolStartVisPoses(Int64& HorzPos, Int64& VertPos, bool HorzByCell, bool VertByCell);
  void AxisRolStartVisPosChanged(TGridAxisDataEh* Axis, Int64 OldPos);
  void BoxRect(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom, bool Reflect, TRect& Rect);
  void BoxRectAbs(Integer ALeft, Integer ATop, Integer ARight, Integer ABottom, TRect& Rect);
  TRect CalcCellRect(Integer ACol, Integer ARow);
  TRect CalcCellRectAbs(Integer ACol, Integer ARow);
  void CellCoordAtPoint(Integer X, Integer Y, TGridCoord& Cell);
  virtual TGridCoord MouseCoord(Integer X, Integer Y);
  virtual void ClampCellToGrid(Integer& ACol, Integer& ARow);
  virtual void ValidateCellCoord(TGridCoord& Cell);

  // ---- lifecycle ----
  void Loaded() override;
  void Resize() override;
  void LockPaint() { ++FLockPaint; }
  // Ignores a surplus call, so the counter does not drop below 0 and a later LockPaint still takes
  // effect. Releasing the lock does not repaint; that is up to the caller.
  void UnlockPaint() { if (FLockPaint > 0) --FLockPaint; }
  bool PaintLocked() const { return FLockPaint > 0; }
  void DefineProperties(TFiler* Filer) override;
  virtual void DeleteColumn(Integer ACol);
  virtual void DeleteRow(Integer ARow);
  // Called after FFlat and the fixed line colour have their new values and before the repaint, so
  // an override can adjust what depends on the look.
  virtual void FlatChanged() {}
  virtual void UpdateFixedLineColor();
  virtual bool CanGridAcceptKey(Word Key, TShiftState Shift) { (void)Key; (void)Shift; return true; }
  virtual bool LinesVisible(bool Horz);
  // The width that horizontal lines take up, 0 when they are off. Code that measures cells should
  // ask this and not GridLineWidth, which keeps its value while the lines are hidden.
  virtual Integer GetHorzLineWidth();
  virtual Integer GetVertLineWidth();
  virtual void OutBoundaryDataChanged() { UpdateBoundaries(); }
  // The draw style calls this for each attached grid. The default repaints; a grid that caches
  // something derived from the style has to discard it here.
  virtual void DrawStyleChanged() { Invalidate(); }
  virtual bool GetStyleDrawFocusFrame();
  virtual TGridSelectionDrawStyleEh GetStyleActualSelectionStyle();
  // The pointer is tested because the destructor clears it, and a question can still arrive after
  // that.
  virtual bool BackgroundDataShowing() { return FBackgroundData && FBackgroundData->Showing(); }
  // Kept apart from BackgroundDataShowing so a descendant can report a background that comes from
  // somewhere else than the picture object.
  virtual bool BackgroundShowing() { return BackgroundDataShowing(); }
  virtual Integer ReservedEditQuery() { return 0; }
  virtual bool ContainsFocus();
  bool IsActiveControl();

  // ---- painting ----
  void Paint() override;
  virtual void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void DrawCellGridLines(Integer ACol, Integer ARow, TRect& ARect, TGridDrawState State,
                                 const TSet<TGridCellBorderTypeEh, 8>& Sides);
  virtual void DrawCellContent(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void FillEmptyArea(Integer ACol, Integer ARow, const TRect& ARect);
  virtual void DrawOutBoundaryData();
  virtual void DrawTopOutBoundaryData(const TRect& ARect);
  virtual void DrawLeftOutBoundaryData(const TRect& ARect);
  virtual void DrawBottomOutBoundaryData(const TRect& ARect);
  virtual void DrawRightOutBoundaryData(const TRect& ARect);
  // The results come back through the reference parameters, so an override has to set or keep all
  // three: the extension into the corner, the colour and the visibility.
  virtual void GetCellLineParams(Integer ACol, Integer ARow, bool& ExtendToCorner, TColor& Color, bool& Visible,
                                 TGridCellBorderTypeEh LineSide);
  bool IsCellLineVisible(Integer ACol, Integer ARow, TGridCellBorderTypeEh LineSide);
  virtual bool UseThemedSelection(TGridDrawState State);
  virtual void DrawCellThemedSelection(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State);
  virtual void UpdateInternalColors();
  // Painting through a buffer is tied to the system's theming. An override can choose otherwise,
  // for example for a grid that draws a lot itself.
  virtual bool UseBufferedPaint() { return ThemesEnabledEh(); }
  void SetCanvasRightToLeftReflected(TCanvas* ACanvas, bool Reflected);
  bool SuspendCanvasReflection(TRect& Rect);
  void ResumeCanvasReflection();
  void WriteCellText(TCanvas* ACanvas, const TRect& ARect, bool FillRect, Integer DX, Integer DY, const String& Text,
                     TAlignment Alignment, Integer Layout, bool WordWrap, bool EndEllipsis);
  void FillGradient(TCanvas* ACanvas, const TRect& ARect, TColor FromColor, TColor ToColor);
  void DrawPolyline(TCanvas* ACanvas, const TPoint* Points, Integer PointCount);
  void FillLine(Integer X1, Integer Y1, Integer X2, Integer Y2, Integer LineWidth);
  void InvalidateCell(Integer ACol, Integer ARow);
  void InvalidateCol(Integer ACol);
  void InvalidateRow(Integer ARow);
  void InvalidateGrid() { Invalidate(); }
  virtual void InvalidateRect(const TGridRect& ARect);
  TColor InternalColor() const { return FInternalColor; }
  TColor InternalFixedColor() const { return FInternalFixedColor; }

  // ---- current cell, selection and keyboard ----
  virtual void MoveCurrentCell(Integer ACol, Integer ARow, bool ShowHorz, bool ShowVert);
  virtual void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor);
  virtual void SetAnchorCell(Integer ACol, Integer ARow, bool Show);
  virtual void SelectionChanged(const TGridRect& OldSelection);
  virtual void CurrentCellMoved(const TGridCoord& OldCurrent) { (void)OldCurrent; }
  // Allows each cell by default. A grid with cells that must not become current overrides it.
  virtual bool CanSelectCell(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return true; }
  virtual void SelectableCellTowards(Integer OldCol, Integer OldRow, Integer NewCol, Integer NewRow, TGridCoord& Cell);
  // Compares the two cells and ignores row selection: a single selected row with anchor and
  // current cell in the same place is no range.
  virtual bool SelectionIsRange() { return !(FAnchorCell == FCurCell); }
  virtual void ScrollAnchorByDirections(Integer Directions);
  virtual bool IsTabStop(Integer ACol) { (void)ACol; return true; }
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void KeyUp(Word& Key, TShiftState Shift) override { TCustomControlEh::KeyUp(Key, Shift); }
  void DoExit() override;

  // ---- mouse ----
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void DblClick() override { TCustomControlEh::DblClick(); }
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override {
    return TCustomControlEh::DoMouseWheel(Shift, WheelDelta, MousePos);
  }
  virtual void CellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                             const TPoint& GridMousePos, const TPoint& CellMousePos);
  virtual void CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                              const TRect& ACellRect, const TPoint& GridMousePos, const TPoint& CellMousePos);
  // Empty in the engine. A concrete grid puts its built-in reaction to a press here, apart from
  // the event an application may have attached.
  virtual void DefaultCellMouseDown(const TGridCoord&, TMouseButton, TShiftState, const TRect&, const TPoint&,
                                    const TPoint&) {}
  virtual void DefaultCellMouseClick(const TGridCoord&, TMouseButton, TShiftState, const TRect&, const TPoint&,
                                     const TPoint&) {}
  virtual bool CellMouseClickAllowed(TWMMouse& Message);
  // Whether a double click is a cell double click; when not, it is handled as a plain press.
  virtual bool CellDblClickAllowed(TWMMouse& Message);
  virtual bool CanCellDblClick(const TGridCoord&, TMouseButton, TShiftState, const TPoint&, const TPoint&) {
    return true;
  }
  virtual void CancelMode();
  virtual void CalcSizingState(Integer X, Integer Y, TGridStateEh& State, Integer& SizingIndex, Integer& SizingPos,
                               Integer& SizingOfs);
  virtual TGridStateEh SizingHitTest(Integer X, Integer Y);
  // At design time the grid takes the mouse only where a column or row could be sized. Elsewhere
  // the designer keeps it, so the grid can still be selected and moved.
  virtual bool DesignHitTest(Integer X, Integer Y) { return SizingHitTest(X, Y) != gsNormalEh; }
  // Fixed columns cannot be sized unless a descendant allows it; fixed rows have their own answer
  // below.
  virtual bool FixedColsSizingAllowed() { return false; }
  virtual bool FixedRowsSizingAllowed() { return false; }
  virtual TCursor GetHitTestCursor(const TPoint& HitTest);
  virtual void InitSizingLinePositions();
  virtual void InvalidateSizingLine();
  virtual void UpdateSizingLine();
  virtual void DrawSizingLine();
  virtual void CalcSizingLineBounds(Integer& Start, Integer& Stop);
  virtual void StartColMoving(Integer FromIndex, Integer X, Integer Y);
  virtual void StartRowMoving(Integer FromIndex);
  void UpdateMoveTarget(Integer MousePos, Integer CellIndex, TGridAxisDataEh* Axis, bool Vertical, const TPoint& P);
  virtual void ShowMoveLine();
  virtual void HideMoveLine();
  virtual bool CheckColumnMove(Integer& FromIndex, Integer& ToIndex, const TPoint& P);
  // The indexes of the move checks that take them by reference can be changed as well as judged,
  // so a descendant may redirect a move and not just refuse it.
  virtual bool CheckRowMove(Integer&, Integer&, const TPoint&) { return true; }
  // Asked before a dragged data row drops on DestRow.
  virtual bool AcceptRowMove(Integer SourRow, Integer DestRow, const TPoint& P) {
    (void)SourRow, (void)DestRow, (void)P;
    return true;
  }
  virtual bool CanStartColMove(Integer&, Integer&, const TPoint&) { return true; }
  virtual bool CanStartRowMove(Integer&, Integer&, const TPoint&) { return true; }
  virtual bool CheckColMoveTarget(Integer, Integer&, const TPoint&) { return true; }
  virtual bool CheckRowMoveTarget(Integer, Integer&, const TPoint&) { return true; }
  // A virtual step before SetColWidths, which is not virtual itself. A descendant can limit or
  // record a new width here, while code that sets widths directly passes it by.
  virtual void ChangeColWidth(Integer Index, Integer Value) { SetColWidths(Index, Value); }
  virtual void ChangeRowHeight(Integer Index, Integer Value) { SetRowHeights(Index, Value); }
  virtual void ControlGridTimer(bool Enable, Cardinal Interval);
  virtual void GridTimerTimer(TObject* Sender);
  virtual void UpdateHotTrack(Integer X, Integer Y);
  virtual void FillHotTrackSpot(TGridHotTrackSpotEh* Spot, Integer X, Integer Y);
  virtual bool HotTrackSpotsEqual(TGridHotTrackSpotEh* A, TGridHotTrackSpotEh* B);
  virtual void InvalidateHotTrackSpot(TGridHotTrackSpotEh* Spot);
  // No cell reacts to the mouse passing over it by default, so hot tracking has to be switched on
  // by an override.
  virtual bool CanHotTrackCell(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return false; }
  virtual void ColumnMoved(Integer FromIndex, Integer ToIndex);
  virtual void RowMoved(Integer FromIndex, Integer ToIndex) { (void)FromIndex; (void)ToIndex; }
  Integer MoveFromIndex() const { return FMoveFromIndex; }
  Integer MoveToIndex() const { return FMoveToIndex; }
  Integer SizingPos() const { return FSizingPos; }

  // ---- scrolling ----
  virtual void ScrollBarMessage(Integer Kind, Integer ScrollCode, Integer Pos, bool UseRightToLeft);
  virtual void HorzScrollBarMessage(Integer ScrollCode, Integer Pos);
  virtual void VertScrollBarMessage(Integer ScrollCode, Integer Pos);
  // The step comes from the axis. An override can use another distance for one direction without
  // touching the axis.
  virtual Integer GetHorzScrollStep() { return FHorzAxis->GetScrollStep(); }
  virtual Integer GetVertScrollStep() { return FVertAxis->GetScrollStep(); }
  // Read from the scroll bar's settings on each call, so a change of SmoothStep applies to the
  // next scroll message.
  virtual bool IsSmoothHorzScroll() { return FHorzScrollBar->SmoothStep(); }
  virtual bool IsSmoothVertScroll() { return FVertScrollBar->SmoothStep(); }
  virtual void MakeCellVisible(TGridCoord& Cell, bool Horz, bool Vert);
  // Whether bringing a cell into view on this axis keeps the position inside the scroll bar's range, so the last
  // page ends flush with the last cell; otherwise cell scrolling rounds forward to the next cell's start.
  virtual bool ScrollStopsAtDataEnd(bool Vert) { (void)Vert; return false; }
  virtual void RolStartVisPosChanged(Int64 OldHorzPos, Int64 OldVertPos);
  virtual void AfterRolStartVisPosChanged() {}
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
  // The pan gesture scrolls by whole rows (or columns) as the finger passes them.
  virtual void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled);
  TPoint PanPoint() const { return FPanPoint; }
  virtual void UpdateScrollBars();
  virtual void CalcHorzScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize);
  virtual void CalcVertScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize);
  virtual void UpdateScrollBarPanels();
  virtual void ScrollBarShowingChanged() {}
  // A wider or narrower bar changes the room left for the cells, so the boundaries are computed
  // again.
  virtual void ScrollBarSizeChanged(TGridScrollBarEh* ScrollBar) { (void)ScrollBar; UpdateBoundaries(); }
  virtual bool ScrollBarPanelMouseDown();

  // ---- editor ----
  virtual bool CanEditAcceptKey(Char Key) { (void)Key; return true; }
  virtual bool CanEditModify() { return FCanEditModify; }
  virtual bool CanEditShow();
  // The engine has no cell data, so masks and texts are empty here and SetEditText below drops
  // what it is given. A concrete grid overrides these methods together, or an edited text would be
  // shown but not kept.
  virtual String GetEditMask(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return String(); }
  virtual String GetEditText(Integer ACol, Integer ARow) { (void)ACol; (void)ARow; return String(); }
  virtual Integer GetEditLimit() { return 0; }
  virtual void SetEditText(Integer ACol, Integer ARow, const String& Value) { (void)ACol; (void)ARow; (void)Value; }
  virtual TRect CellEditRect(Integer ACol, Integer ARow);
  virtual bool IsEditorKeyForGrid(Word Key, TShiftState Shift);
  virtual TInplaceEdit* CreateEditor();
  virtual void ShowEditor();
  virtual void HideEditor();
  virtual void UpdateEdit();
  void HideEdit();
  virtual void UpdateText();
  virtual void InvalidateEditor();
  bool EnsureInplaceEdit();
  void ShowEditorChar(Char Ch);
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  void FocusControlInternal(TWinControl* Control);
  // The flag is kept for the code that moves the focus between the grid and its editor. Whoever
  // sets it has to clear it again, as nothing here resets it.
  bool InternalFocusResetting() const { return FInternalFocusResetting; }
  void SetInternalFocusResetting(bool Value) { FInternalFocusResetting = Value; }
  Integer InplaceCol() const { return FInplaceCol; }
  Integer InplaceRow() const { return FInplaceRow; }

  // ---- factories ----
  virtual TGridBackgroundDataEh* CreateBackgroundData() { return new TGridBackgroundDataEh(this); }
  // The factories return a new object that the grid then owns and deletes. An override must return
  // an object bound to this grid and must not keep it for another one.
  virtual TGridLineColorsEh* CreateGridLineColors() { return new TGridLineColorsEh(this); }
  virtual TGridScrollBarPanelControlEh* CreateHorzScrollBarPanel();
  virtual TGridScrollBarPanelControlEh* CreateVertScrollBarPanel();
  virtual TGridHotTrackSpotEh* CreateHotTrackSpot() { return new TGridHotTrackSpotEh(); }
  // The grid's constructor passes 0 for the horizontal bar and 1 for the vertical one.
  virtual TGridScrollBarEh* CreateScrollBar(Integer Kind);
  virtual TSizeGripPanelEh* CreateCornerScrollBarPanelControl();

  void WndProc(TMessage& Message) override;

 protected:
  void CreateParams(TCreateParams& Params) override;

  // Messages not listed go on to the base class. The presses of the left, right and middle button
  // share one handler, so the button has to be told from the message itself.
  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_PAINT, TWMPaint, WMPaint)
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  MESSAGE_HANDLER(WM_CHAR, TWMKey, WMChar)
  MESSAGE_HANDLER(WM_SETFOCUS, TWMSetFocus, WMSetFocus)
  MESSAGE_HANDLER(WM_KILLFOCUS, TWMKillFocus, WMKillFocus)
  MESSAGE_HANDLER(WM_ERASEBKGND, TMessage, WMEraseBkgnd)
  MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursor)
  MESSAGE_HANDLER(WM_NCHITTEST, TWMNCHitTest, WMNCHitTest)
  MESSAGE_HANDLER(WM_CANCELMODE, TMessage, WMCancelMode)
  MESSAGE_HANDLER(CM_CANCELMODE, TCMCancelMode, CMCancelMode)
  MESSAGE_HANDLER(CM_MOUSEENTER, TMessage, CMMouseEnter)
  MESSAGE_HANDLER(CM_MOUSELEAVE, TMessage, CMMouseLeave)
  MESSAGE_HANDLER(CM_WANTSPECIALKEY, TWMKey, CMWantSpecialKey)
  MESSAGE_HANDLER(CM_STYLECHANGED, TMessage, CMStyleChanged)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChanged)
  MESSAGE_HANDLER(CM_SHOWINGCHANGED, TMessage, CMShowingChanged)
  MESSAGE_HANDLER(WM_LBUTTONDOWN, TWMMouse, WMButtonDown)
  MESSAGE_HANDLER(WM_RBUTTONDOWN, TWMMouse, WMButtonDown)
  MESSAGE_HANDLER(WM_MBUTTONDOWN, TWMMouse, WMButtonDown)
  MESSAGE_HANDLER(WM_LBUTTONUP, TWMMouse, WMButtonUp)
  MESSAGE_HANDLER(WM_RBUTTONUP, TWMMouse, WMButtonUp)
  MESSAGE_HANDLER(WM_MBUTTONUP, TWMMouse, WMButtonUp)
  MESSAGE_HANDLER(WM_LBUTTONDBLCLK, TWMMouse, WMButtonUp)
  MESSAGE_HANDLER(WM_RBUTTONDBLCLK, TWMMouse, WMButtonUp)
  MESSAGE_HANDLER(WM_MBUTTONDBLCLK, TWMMouse, WMButtonUp)
  END_MESSAGE_MAP(TCustomControlEh)
  void WMPaint(TWMPaint& Message);
  void WMGetDlgCode(TWMGetDlgCode& Message);
  void WMChar(TWMKey& Message);
  void WMSetFocus(TWMSetFocus& Message);
  void WMKillFocus(TWMKillFocus& Message);
  // Reports the background as erased. The grid paints its whole client area itself, and a separate
  // erase would flicker.
  void WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }
  void WMSetCursor(TWMSetCursor& Message);
  void WMNCHitTest(TWMNCHitTest& Message);
  void WMCancelMode(TMessage& Message);
  void CMCancelMode(TCMCancelMode& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void CMWantSpecialKey(TWMKey& Message);
  void CMStyleChanged(TMessage& Message);
  void CMFontChanged(TMessage& Message);
  void CMShowingChanged(TMessage& Message);
  void WMButtonDown(TWMMouse& Message);
  void WMButtonUp(TWMMouse& Message);

  // ---- fields ----
  TGridBackgroundDataEh* FBackgroundData = nullptr;
  // The default equals what the constructor assigns. A change has to go through SetBorderStyle,
  // because the border is part of the window's style.
  TBorderStyle FBorderStyle = bsSingle;
  bool FBufferedPaint = false;
  bool FCanEditModify = true;
  bool FCanvasRightToLeftReflected = false;
  TSizeGripPanelEh* FCornerScrollBarPanelControl = nullptr;
  // Set directly only during construction; later moves go through MoveCurrentCell or FocusCell, so
  // that selection and editor can follow.
  TGridCoord FCurCell{0, 0};
  // Shared with other grids and not owned. The style has this grid on its list exactly while the
  // field points to it, so the two are changed together in SetDrawStyle.
  TGridDrawStyleEh* FDrawStyle = nullptr;
  bool FEditorMode = false;
  TSizeGripPanelEh* FExtraSizeGripControl = nullptr;
  TColor FFixedColor = clBtnFace;
  bool FFlat = false;
  TGridLineColorsEh* FGridLineColors = nullptr;
  Integer FGridLineWidth = 1;
  TPoint FHitTest;
  TGridAxisDataEh* FHorzAxis = nullptr;
  TGridScrollBarEh* FHorzScrollBar = nullptr;
  bool FHorzScrollBarIsShowing = false;
  TGridScrollBarPanelControlEh* FHorzScrollBarPanelControl = nullptr;
  // The cell the editor stands on, with -1 for none. It is kept apart from the current cell,
  // because the text being edited belongs to this one.
  Integer FInplaceCol = -1, FInplaceRow = -1;
  // Null until an editor is first needed, so code outside the editor part has to test it. It is
  // owned here and deleted in the destructor before the axes.
  TInplaceEdit* FInplaceEdit = nullptr;
  TGridOptionsEh FOptions;
  Integer FScrollBarSize = 0;
  TGridSelectionDrawParamsEh* FSelectionDrawParams = nullptr;
  bool FSizeGripAlwaysShow = false;
  TSizeGripPosition FSizeGripPosition = sgpBottomRight;
  TGridAxisDataEh* FVertAxis = nullptr;
  TGridScrollBarEh* FVertScrollBar = nullptr;
  bool FVertScrollBarIsShowing = false;
  TGridScrollBarPanelControlEh* FVertScrollBarPanelControl = nullptr;
  TRect FWinClientBoundary;
  TPoint FPanPoint;
  TGridOutBoundaryDataEh* FOutBoundaryData = nullptr;
  bool FFocused = false;
  TGridCoord FAnchorCell{0, 0};
  // A counter and not a flag, so nested brackets work. The destructor raises it for good.
  Integer FBoundariesUpdateCount = 0;
  TGridOptionsEh FDesignOptionsBoost;
  // Where the sizing line was last drawn, with -1 for nowhere. The old place has to be known so it
  // can be cleaned up when the line moves.
  Integer FDrawenSizingPos1 = -1, FDrawenSizingPos2 = -1;
  TColor FFixedLineColor = clBlack;
  TGridStateEh FGridState = gsNormalEh;
  TTimer* FGridTimer = nullptr;
  // Column and row -1 mean that no cell is under the mouse.
  TGridCoord FHotTrackCell{-1, -1};
  TPoint FHotTrackInCellPos{-1, -1};
  TColor FInternalColor = clWindow, FInternalFixedColor = clBtnFace, FInternalFixedFontColor = clWindowText,
         FInternalFontColor = clWindowText;
  Integer FLockPaint = 0;
  // The cell where a press began, or -1 in both parts when there is none. A release can be
  // compared with it to tell a click from a drag.
  TGridCoord FMouseDownCell{-1, -1};
  bool FMouseInControl = false;
  // Source and target of a column or row being dragged, -1 while no move is going on. Only one
  // direction can be in progress, so both share the fields, and FGridState tells which it is.
  Integer FMoveFromIndex = -1, FMoveToIndex = -1;
  Integer FMoveFromCellOriginDistance = 0;
  TPoint FMouseMovePos;
  bool FMovePosRightSite = false;
  TGridHotTrackSpotEh* FNewHotTrackSpot = nullptr;
  TGridHotTrackSpotEh* FOldHotTrackSpot = nullptr;
  // Switches the saving of column widths and row heights in DefineProperties. There is no setter,
  // so a descendant assigns it, in time for its layout to be read.
  bool FSaveCellExtents = false;
  Integer FSizingIndex = -1, FSizingPos = 0, FSizingOfs = 0;
  bool FInternalFocusResetting = false;
  bool FCancelModeBySelf = false;

 private:
  void PaintCellArea(const TRect* Clip, Integer FirstCol, Integer FirstRow, Integer ColLimit, Integer RowLimit,
                     Integer ColBound, Integer RowBound, TPoint Start, bool Fixed);
  // Takes the selection as a parameter, so one rectangle can serve for many cells and need not be
  // derived again for each of them.
  TGridDrawState CellDrawState(Integer ACol, Integer ARow, bool Fixed, const TGridRect& Sel);
  Integer UpdatePageDownRow();
  Integer UpdatePageUpRow();
  TGridRect FPaintSelection;
  bool FPaintFocused = false;
};
