// Grids: the custom-drawn cell grid (TCustomGrid) with fixed rows and columns, lines, selection, keyboard
// and mouse navigation, column and row sizing, scroll bars and an in-place editor; the owner-drawn grid
// (TDrawGrid) and the grid of strings (TStringGrid).
//
// Cell rectangles are in client coordinates and exclude the grid lines (a column takes its width plus
// GridLineWidth). Every cell is painted through DrawCell with the canvas set up (font, brush, selection
// colours), which a descendant or OnDrawCell overrides.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "framework/controls/Mask.h"

class QScrollBar;

// ---- types ---------------------------------------------------------------------------------------------
struct TGridCoord {
  Integer X = 0;
  Integer Y = 0;
  friend bool operator==(const TGridCoord&, const TGridCoord&) = default;
};
// A block of cells, bounds inclusive (-1 for no cell).
struct TGridRect {
  Integer Left = 0;
  Integer Top = 0;
  Integer Right = 0;
  Integer Bottom = 0;
  TGridCoord TopLeft() const { return TGridCoord{Left, Top}; }
  TGridCoord BottomRight() const { return TGridCoord{Right, Bottom}; }
  friend bool operator==(const TGridRect&, const TGridRect&) = default;
};

enum TGridOption { goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect, goDrawFocusSelected,
                   goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs, goRowSelect,
                   goAlwaysShowEditor, goThumbTracking, goFixedColClick, goFixedRowClick, goFixedHotTrack };
ENUM_TYPEINFO(TGridOption, goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
              goDrawFocusSelected, goRowSizing, goColSizing, goRowMoving, goColMoving, goEditing, goTabs,
              goRowSelect, goAlwaysShowEditor, goThumbTracking, goFixedColClick, goFixedRowClick, goFixedHotTrack)
using TGridOptions = TSet<TGridOption, 32>;

// gdCurrent marks the current cell (the grid library draws it too).
enum TGridDrawStateItem { gdSelected, gdFocused, gdCurrent, gdFixed, gdRowSelected, gdHotTrack, gdPressed };
using TGridDrawState = TSet<TGridDrawStateItem, 8>;

enum TGridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
ENUM_TYPEINFO(TGridDrawingStyle, gdsClassic, gdsThemed, gdsGradient)

using TDrawCellEvent =
    std::function<void(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State)>;
using TSelectCellEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect)>;
using TGetEditEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, String& Value)>;
using TSetEditEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow, const String& Value)>;
using TMovedEvent = std::function<void(TObject* Sender, Integer FromIndex, Integer ToIndex)>;
using TFixedCellClickEvent = std::function<void(TObject* Sender, Integer ACol, Integer ARow)>;

// "Grid index out of range"
DECLARE_EXCEPTION(EInvalidGridOperation, Exception)

class TCustomGrid;

// The grid's in-place editor: a borderless masked edit over the current cell.
class TGridInplaceEdit : public TCustomMaskEdit {
  DECLARE_CLASS(TGridInplaceEdit, TCustomMaskEdit)
 public:
  explicit TGridInplaceEdit(TComponent* AOwner);
  TCustomGrid* Grid() const { return FGrid; }
  bool EditCanModify() override;
  // Loads the current cell's mask, text and limit.
  virtual void UpdateContents();
  void Move(const TRect& Loc);
  void Hide();
  bool IsVisible() const;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void DblClick() override;
  void Change() override;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  MESSAGE_HANDLER(WM_KILLFOCUS, TWMKillFocus, WMKillFocus)
  END_MESSAGE_MAP(TCustomMaskEdit)
  void WMGetDlgCode(TWMGetDlgCode& Message);
  void WMKillFocus(TWMKillFocus& Message);

 private:
  friend class TCustomGrid;
  TCustomGrid* FGrid = nullptr;
};

class TCustomGrid : public TCustomControl {
  DECLARE_CLASS(TCustomGrid, TCustomControl)
  PUBLISHED_ACCESS(TCustomGrid);

 public:
  explicit TCustomGrid(TComponent* AOwner);
  ~TCustomGrid() override;

  // ---- structure ----
  Integer ColCount() const { return Integer(FColWidths.size()); }
  void SetColCount(Integer Value);
  Integer RowCount() const { return Integer(FRowHeights.size()); }
  void SetRowCount(Integer Value);
  Integer FixedCols() const { return FFixedCols; }
  void SetFixedCols(Integer Value);
  Integer FixedRows() const { return FFixedRows; }
  void SetFixedRows(Integer Value);
  Integer DefaultColWidth() const { return FDefaultColWidth; }
  void SetDefaultColWidth(Integer Value);
  Integer DefaultRowHeight() const { return FDefaultRowHeight; }
  void SetDefaultRowHeight(Integer Value);
  Integer ColWidths(Integer Index) const;
  void SetColWidths(Integer Index, Integer Value);
  Integer RowHeights(Integer Index) const;
  void SetRowHeights(Integer Index, Integer Value);
  Integer GridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(Integer Value);
  TGridOptions Options() const { return FOptions; }
  virtual void SetOptions(const TGridOptions& Value);
  TColor FixedColor() const { return FFixedColor; }
  void SetFixedColor(TColor Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool DefaultDrawing() const { return FDefaultDrawing; }
  void SetDefaultDrawing(bool Value);
  TGridDrawingStyle DrawingStyle() const { return FDrawingStyle; }
  void SetDrawingStyle(TGridDrawingStyle Value);

  // ---- position ----
  Integer Col() const { return FCurrent.X; }
  void SetCol(Integer Value);
  Integer Row() const { return FCurrent.Y; }
  void SetRow(Integer Value);
  TGridRect Selection() const;
  void SetSelection(const TGridRect& Value);
  Integer TopRow() const { return FTopLeft.Y; }
  void SetTopRow(Integer Value);
  Integer LeftCol() const { return FTopLeft.X; }
  void SetLeftCol(Integer Value);
  Integer VisibleColCount();
  Integer VisibleRowCount();
  bool EditorMode() const { return FEditorMode; }
  void SetEditorMode(bool Value);
  TGridInplaceEdit* InplaceEditor() const { return FInplaceEdit; }

  // ---- geometry ----
  TRect CellRect(Integer ACol, Integer ARow);
  void MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow);
  TGridCoord MouseCoord(Integer X, Integer Y);
  void InvalidateCell(Integer ACol, Integer ARow);
  void InvalidateCol(Integer ACol);
  void InvalidateRow(Integer ARow);
  void InvalidateGrid() { Invalidate(); }

  TDrawCellEvent OnDrawCell;
  TSelectCellEvent OnSelectCell;
  TNotifyEvent OnTopLeftChanged;
  TMovedEvent OnColumnMoved;
  TMovedEvent OnRowMoved;
  TFixedCellClickEvent OnFixedCellClick;

  void Paint() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void DefineProperties(TFiler* Filer) override;
  void Loaded() override;

  // ---- what descendants change ----
  virtual void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState);
  virtual bool SelectCell(Integer ACol, Integer ARow);
  virtual String GetEditText(Integer ACol, Integer ARow);
  virtual void SetEditText(Integer ACol, Integer ARow, const String& Value);
  virtual String GetEditMask(Integer ACol, Integer ARow);
  virtual Integer GetEditLimit() { return 0; }
  virtual bool CanEditShow();
  virtual bool CanEditModify() { return true; }
  virtual bool CanEditAcceptKey(Char Key) { (void)Key; return true; }
  // Whether a key typed into the in-place editor moves the grid instead (arrows up/down, Tab, Enter ...).
  virtual bool IsEditorKeyForGrid(Word Key, TShiftState Shift);
  void ShowEditor();
  void HideEditor();
  // Stores the editor's text into the cell.
  virtual void UpdateText();

 protected:
  virtual void SizeChanged(Integer OldColCount, Integer OldRowCount) { (void)OldColCount; (void)OldRowCount; }
  virtual void ColWidthsChanged();
  virtual void RowHeightsChanged();
  virtual void TopLeftChanged();
  virtual void ColumnMoved(Integer FromIndex, Integer ToIndex);
  virtual void RowMoved(Integer FromIndex, Integer ToIndex);
  virtual void FixedCellClick(Integer ACol, Integer ARow);
  // Moves the current cell (MoveAnchor: a new selection starts there; Show: scroll it into view).
  virtual void FocusCell(Integer ACol, Integer ARow, bool MoveAnchor);
  void MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
  void MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show);
  void MoveColumn(Integer FromIndex, Integer ToIndex);
  void MoveRow(Integer FromIndex, Integer ToIndex);
  virtual TGridInplaceEdit* CreateEditor();
  // Fills the cell's background and sets up the canvas for DrawCell.
  virtual void PrepareCanvas(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState);
  // Scroll limits: the last row/column that can be the first scrolled one.
  Integer MaxTopRow();
  Integer MaxLeftCol();
  void ClampTopLeft();
  virtual void UpdateScrollBars();
  // The user moved a scroll bar (Value: the new first scrolled column or row).
  virtual void ScrollBarChanged(bool Horizontal, Integer Value);
  // Whether a scroll bar is wanted, and its range, page and position.
  virtual bool NeedScrollBar(bool Horizontal);
  virtual void ScrollBarParams(bool Horizontal, Integer& Min, Integer& Max, Integer& Page, Integer& Pos);
  TRect GetNonClientInsets() const override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
  void DoEnter() override;
  void DoExit() override;
  // The column border (for sizing) near X on the fixed rows; -1 when none.
  Integer ColBorderAt(Integer X, Integer Y);
  Integer RowBorderAt(Integer X, Integer Y);
  // Left edges of the visible columns and top edges of the visible rows (fixed ones first).
  struct TAxisItem {
    Integer Index;
    Integer Start;
    Integer Extent;  // without the line
  };
  std::vector<TAxisItem> VisibleCols();
  std::vector<TAxisItem> VisibleRows();
  TGridState FGridState = gsNormal;

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCode)
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSizeGrid)
  MESSAGE_HANDLER(WM_SETCURSOR, TWMSetCursor, WMSetCursorGrid)
  MESSAGE_HANDLER(WM_CHAR, TWMKey, WMCharGrid)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChangedGrid)
  END_MESSAGE_MAP(TCustomControl)
  void WMGetDlgCode(TWMGetDlgCode& Message);
  void WMSizeGrid(TWMSize& Message);
  void WMSetCursorGrid(TWMSetCursor& Message);
  void WMCharGrid(TWMKey& Message);
  void CMFontChangedGrid(TMessage& Message);

  TGridCoord FCurrent{1, 1};
  TGridCoord FAnchor{1, 1};
  TGridCoord FTopLeft{1, 1};
  TGridInplaceEdit* FInplaceEdit = nullptr;
  QScrollBar* FHBar = nullptr;
  QScrollBar* FVBar = nullptr;
  Integer FSyncing = 0;

 private:
  friend class TGridInplaceEdit;
  void ChangeSize(Integer NewColCount, Integer NewRowCount);
  std::vector<Integer> FColWidths;
  std::vector<Integer> FRowHeights;
  TGridOptions FOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  TColor FFixedColor = clBtnFace;
  TScrollStyle FScrollBars = ssBoth;
  TBorderStyle FBorderStyle = bsSingle;
  TGridDrawingStyle FDrawingStyle = gdsThemed;
  Integer FFixedCols = 1;
  Integer FFixedRows = 1;
  Integer FDefaultColWidth = 64;
  Integer FDefaultRowHeight = 24;
  Integer FGridLineWidth = 1;
  Integer FSizingIndex = -1;
  Integer FSizingPos = 0;
  Integer FSizingOrigin = 0;
  Integer FMoveFrom = -1;
  bool FDefaultDrawing = true;
  bool FEditorMode = false;
  bool FFixedClickDown = false;
};

// ---- TDrawGrid ------------------------------------------------------------------------------------------
class TCustomDrawGrid : public TCustomGrid {
  DECLARE_CLASS(TCustomDrawGrid, TCustomGrid)
  PUBLISHED_ACCESS(TCustomDrawGrid);

 public:
  explicit TCustomDrawGrid(TComponent* AOwner) : TCustomGrid(AOwner) {}
  TCanvas* Canvas() const { return TCustomGrid::Canvas(); }
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(Integer ACol, Integer ARow) override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
  String GetEditMask(Integer ACol, Integer ARow) override;

  TGetEditEvent OnGetEditMask;
  TGetEditEvent OnGetEditText;
  TSetEditEvent OnSetEditText;
};

class TDrawGrid : public TCustomDrawGrid {
  DECLARE_CLASS(TDrawGrid, TCustomDrawGrid)
 public:
  explicit TDrawGrid(TComponent* AOwner) : TCustomDrawGrid(AOwner) {}
};

// ---- TStringGrid ----------------------------------------------------------------------------------------
class TStringGrid;

// A column or a row of a string grid as a string list.
class TStringGridStrings : public TStrings {
  DECLARE_CLASS(TStringGridStrings, TStrings)
 public:
  TStringGridStrings(TStringGrid* Grid = nullptr, bool IsCol = false, Integer Index = 0)
      : FGrid(Grid), FIsCol(IsCol), FIndex(Index) {}
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const String& S) override;
  Integer Add(const String& S) override;

 protected:
  String Get(Integer Index) const override;
  Integer GetCount() const override;
  TObject* GetObject(Integer Index) const override;
  void Put(Integer Index, const String& S) override;
  void PutObject(Integer Index, TObject* AObject) override;

 private:
  TStringGrid* FGrid;
  bool FIsCol;
  Integer FIndex;
};

class TStringGrid : public TCustomDrawGrid {
  DECLARE_CLASS(TStringGrid, TCustomDrawGrid)
 public:
  explicit TStringGrid(TComponent* AOwner);
  ~TStringGrid() override;
  String Cells(Integer ACol, Integer ARow) const;
  void SetCells(Integer ACol, Integer ARow, const String& Value);
  TObject* Objects(Integer ACol, Integer ARow) const;
  void SetObjects(Integer ACol, Integer ARow, TObject* Value);
  // Views of a column or a row (valid while the grid lives).
  TStrings* Cols(Integer Index);
  void SetCols(Integer Index, TStrings* Value);
  TStrings* Rows(Integer Index);
  void SetRows(Integer Index, TStrings* Value);
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;

 protected:
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void RowMoved(Integer FromIndex, Integer ToIndex) override;
  void SizeChanged(Integer OldColCount, Integer OldRowCount) override;

 private:
  struct TCell {
    String Text;
    TObject* Object = nullptr;
  };
  void CheckCell(Integer ACol, Integer ARow) const;
  std::map<std::pair<Integer, Integer>, TCell> FCells;  // (row, col)
  std::map<Integer, std::unique_ptr<TStringGridStrings>> FColViews;
  std::map<Integer, std::unique_ptr<TStringGridStrings>> FRowViews;
};
