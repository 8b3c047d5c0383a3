// The cell grid: geometry, painting, navigation, sizing, scroll bars and the in-place editor.
#include "framework/controls/Grids.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>

#include "framework/controls/ControlsInternal.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrlsInternal.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"

// Draws and drives a scrollable grid of cells, with an in-place editor that is laid over the
// current cell. FCurrent, FAnchor and FTopLeft hold the current cell, the far corner of the
// selection and the first scrolled cell, and the width and height vectors hold the layout.
// Keyboard, mouse and wheel input ends in MoveCurrent, which stores typed text, moves the cell and
// scrolls. VisibleCols and VisibleRows turn the layout into pixels for painting, hit testing and
// editor placement. Whatever changes sizes or the scroll position must call UpdateScrollBars
// before it asks for a cell rectangle, because the bars take client area.
IMPLEMENT_CLASS(TGridInplaceEdit, TCustomMaskEdit)
IMPLEMENT_CLASS(TCustomGrid, TCustomControl)

using namespace stdctrls_detail;

namespace {
[[noreturn]] void GridIndexError() { throw EInvalidGridOperation("Grid index out of range"); }
}  // namespace

// ---- TGridInplaceEdit -----------------------------------------------------------------------------------------
TGridInplaceEdit::TGridInplaceEdit(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  // The editor starts hidden and without border or tab stop, since it stands in for the cell below
  // it; the grid shows it through Move.
  SetBorderStyle(bsNone);
  SetAutoSize(false);
  FTabStop = false;
  FParentCtl3D = false;
  FCtl3D = false;
  FVisible = false;
  SetAutoSelect(false);
}

// The grid decides whether typing may change the text, so an editor without a grid accepts no
// change.
bool TGridInplaceEdit::EditCanModify() { return FGrid && FGrid->CanEditModify(); }

void TGridInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  // The mask before the text, as the cell asks.
  SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
  SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
  SetMaxLength(FGrid->GetEditLimit());
  // Loading the cell's text must not count as typing: UpdateText stores only modified text, so the
  // flag is cleared after SetText.
  SetModified(false);
  SetReadOnly(!FGrid->CanEditModify());
}

// Lays the editor over Loc, a rectangle from CellRect. An empty rectangle means that the cell is
// out of view, and the editor is then hidden instead of shown with no size.
void TGridInplaceEdit::Move(const TRect& Loc) {
  if (Loc.Width() <= 0 || Loc.Height() <= 0) {
    Hide();
    return;
  }
  SetBoundsRect(Loc);
  SetVisible(true);
  // The focus is taken over only from the grid itself, so a layout change while another control is
  // active does not steal it.
  if (FGrid && FGrid->Focused() && CanFocus()) SetFocus();
}

// Hides the editor and hands the focus back to the grid, if the editor had it. The focus has to be
// read first, because a hidden control no longer holds it.
void TGridInplaceEdit::Hide() {
  if (!FVisible) return;
  const bool hadFocus = Focused();
  SetVisible(false);
  if (hadFocus && FGrid && FGrid->CanFocus()) FGrid->SetFocus();
}

bool TGridInplaceEdit::IsVisible() const { return FVisible; }

void TGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  if (FGrid && Key == VK_ESCAPE && Shift.Empty()) {
    // Escape abandons the typed text and leaves the cell as it was.
    SetModified(false);
    FGrid->HideEditor();
    Key = 0;
    return;
  }
  // Navigation keys go to the grid, which moves the current cell. Key is zeroed so that the edit
  // control does not act on the same press as well.
  if (FGrid && FGrid->IsEditorKeyForGrid(Key, Shift)) {
    FGrid->KeyDown(Key, Shift);
    Key = 0;
    return;
  }
  TCustomMaskEdit::KeyDown(Key, Shift);
}

// Return ends the editing and stores the text through HideEditor. Characters from 32 up need the
// grid's consent; lower ones, such as backspace (8), skip that check and reach the edit control.
void TGridInplaceEdit::KeyPress(Char& Key) {
  if (FGrid && Key == QChar(VK_RETURN)) {
    FGrid->HideEditor();
    Key = QChar();
    return;
  }
  if (FGrid && !Key.isNull() && Key.unicode() >= 32 && !FGrid->CanEditAcceptKey(Key)) {
    MessageBeep(0);
    Key = QChar();
    return;
  }
  TCustomMaskEdit::KeyPress(Key);
}

void TGridInplaceEdit::DblClick() {
  if (FGrid) FGrid->DblClick();
}

void TGridInplaceEdit::Change() { TCustomMaskEdit::Change(); }

void TGridInplaceEdit::WMGetDlgCode(TWMGetDlgCode& Message) {
  // Claiming all keys lets Return and Escape arrive here instead of working the dialog's default
  // and cancel buttons.
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS | DLGC_WANTALLKEYS;
  if (FGrid && FGrid->Options().Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
}

void TGridInplaceEdit::WMKillFocus(TWMKillFocus& Message) {
  TCustomMaskEdit::Dispatch(&Message);
  // Focus going elsewhere than the grid ends the editing with the typed text.
  HWND to = Message.FocusedWnd();
  if (FGrid && FVisible && (!FGrid->HandleAllocated() || to != FGrid->Widget()) &&
      !FGrid->Options().Contains(goAlwaysShowEditor)) {
    // The text is stored while the editor still belongs to the current cell. SetVisible is used
    // rather than Hide, which could pull the focus back to the grid while it is on its way to
    // another control.
    FGrid->UpdateText();
    SetVisible(false);
    FGrid->FEditorMode = false;
  }
}

// ---- TCustomGrid: structure -----------------------------------------------------------------------------------
TCustomGrid::TCustomGrid(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = TControlStyle{csCaptureMouse, csOpaque, csDoubleClicks, csNeedsBorderPaint};
  FTabStop = true;
  FColor = clWindow;
  FParentColor = false;
  FBrush->SetColor(FColor);
  // A new grid has five columns and five rows of default size.
  FColWidths.assign(5, FDefaultColWidth);
  FRowHeights.assign(5, FDefaultRowHeight);
  SetBounds(0, 0, 320, 120);
}

TCustomGrid::~TCustomGrid() {
  Destroying();
  // The pointer is cleared before the base classes tear down, so that methods still called in that
  // time, which test FInplaceEdit, leave the editor alone.
  FInplaceEdit = nullptr;
}

// Reading outside the grid gives the default width, whereas SetColWidths throws for the same
// index.
Integer TCustomGrid::ColWidths(Integer Index) const {
  if (Index < 0 || Index >= ColCount()) return FDefaultColWidth;
  return FColWidths[size_t(Index)];
}

void TCustomGrid::SetColWidths(Integer Index, Integer Value) {
  if (Index < 0 || Index >= ColCount()) GridIndexError();
  // A width of -1 marks a hidden column, and anything lower is stored as -1. Width 0 differs: the
  // column shows no cell but still takes up its grid line.
  Value = std::max(-1, Value);
  if (FColWidths[size_t(Index)] == Value) return;
  FColWidths[size_t(Index)] = Value;
  ColWidthsChanged();
}

Integer TCustomGrid::RowHeights(Integer Index) const {
  if (Index < 0 || Index >= RowCount()) return FDefaultRowHeight;
  return FRowHeights[size_t(Index)];
}

// Follows the rules of SetColWidths: -1 hides the row, 0 leaves only its line, and an index
// outside the grid throws.
void TCustomGrid::SetRowHeights(Integer Index, Integer Value) {
  if (Index < 0 || Index >= RowCount()) GridIndexError();
  Value = std::max(-1, Value);
  if (FRowHeights[size_t(Index)] == Value) return;
  FRowHeights[size_t(Index)] = Value;
  RowHeightsChanged();
}

void TCustomGrid::ColWidthsChanged() {
  // The scroll bars come first, because they can change both the client area and FTopLeft, and
  // CellRect depends on the two. The other way round, the editor would be placed by the old
  // layout.
  UpdateScrollBars();
  if (FInplaceEdit && FInplaceEdit->IsVisible()) FInplaceEdit->Move(CellRect(Col(), Row()));
  Invalidate();
}

void TCustomGrid::RowHeightsChanged() {
  UpdateScrollBars();
  if (FInplaceEdit && FInplaceEdit->IsVisible()) FInplaceEdit->Move(CellRect(Col(), Row()));
  Invalidate();
}

// Brings the grid to new counts. Sizes of columns and rows that remain are kept, and added ones
// get the default. SizeChanged runs only after the coordinates are valid again, so an override can
// use them.
void TCustomGrid::ChangeSize(Integer NewColCount, Integer NewRowCount) {
  const Integer oldCols = ColCount(), oldRows = RowCount();
  if (NewColCount == oldCols && NewRowCount == oldRows) return;
  // Typed text is stored while its cell still exists and has its old coordinates.
  HideEditor();
  FColWidths.resize(size_t(NewColCount), FDefaultColWidth);
  FRowHeights.resize(size_t(NewRowCount), FDefaultRowHeight);
  // The current cell and the scroll position stay inside the grid.
  auto clampCoord = [&](TGridCoord& C) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. With one fixed column, shrinking from 10 columns to 4 moves a current column 7 to
    // 3.
    C.X = std::clamp(C.X, FFixedCols, std::max(FFixedCols, NewColCount - 1));
    C.Y = std::clamp(C.Y, FFixedRows, std::max(FFixedRows, NewRowCount - 1));
  };
  clampCoord(FCurrent);
  clampCoord(FAnchor);
  clampCoord(FTopLeft);
  SizeChanged(oldCols, oldRows);
  ClampTopLeft();
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetColCount(Integer Value) {
  if (Value < 1) Value = 1;
  // At least one column stays scrollable. With two fixed columns, setting the count to 2 leaves
  // one fixed, and setting it to 1 leaves none.
  if (Value <= FFixedCols) FFixedCols = Value - 1;
  ChangeSize(Value, RowCount());
}

void TCustomGrid::SetRowCount(Integer Value) {
  if (Value < 1) Value = 1;
  if (Value <= FFixedRows) FFixedRows = Value - 1;
  ChangeSize(ColCount(), Value);
}

// Pushes the current cell, the anchor and the scroll position out of the fixed area. During
// loading the column count may not have been read yet, so a fixed count that looks too large is
// accepted and the upper limits wait for Loaded.
void TCustomGrid::SetFixedCols(Integer Value) {
  if (Value < 0 || (Value >= ColCount() && !ComponentState().Contains(csLoading)))
    throw EInvalidGridOperation("Fixed column count must be less than column count");
  FFixedCols = Value;
  FCurrent.X = std::max(FCurrent.X, Value);
  FAnchor.X = std::max(FAnchor.X, Value);
  FTopLeft.X = std::max(FTopLeft.X, Value);
  if (!ComponentState().Contains(csLoading)) {
    FCurrent.X = std::min(FCurrent.X, ColCount() - 1);
    FAnchor.X = std::min(FAnchor.X, ColCount() - 1);
  }
  ClampTopLeft();
  UpdateScrollBars();
  Invalidate();
}

// Works as SetFixedCols does, for rows, with the same allowance during loading.
void TCustomGrid::SetFixedRows(Integer Value) {
  if (Value < 0 || (Value >= RowCount() && !ComponentState().Contains(csLoading)))
    throw EInvalidGridOperation("Fixed row count must be less than row count");
  FFixedRows = Value;
  FCurrent.Y = std::max(FCurrent.Y, Value);
  FAnchor.Y = std::max(FAnchor.Y, Value);
  FTopLeft.Y = std::max(FTopLeft.Y, Value);
  if (!ComponentState().Contains(csLoading)) {
    FCurrent.Y = std::min(FCurrent.Y, RowCount() - 1);
    FAnchor.Y = std::min(FAnchor.Y, RowCount() - 1);
  }
  ClampTopLeft();
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetDefaultColWidth(Integer Value) {
  FDefaultColWidth = Value;
  // Every column takes the new width, including those sized one by one and those hidden with -1.
  std::fill(FColWidths.begin(), FColWidths.end(), Value);
  ColWidthsChanged();
}

void TCustomGrid::SetDefaultRowHeight(Integer Value) {
  FDefaultRowHeight = Value;
  std::fill(FRowHeights.begin(), FRowHeights.end(), Value);
  RowHeightsChanged();
}

void TCustomGrid::SetGridLineWidth(Integer Value) {
  FGridLineWidth = std::max(0, Value);
  UpdateScrollBars();
  Invalidate();
}

void TCustomGrid::SetOptions(const TGridOptions& Value) {
  if (FOptions == Value) return;
  FOptions = Value;
  // FOptions already holds the new set here. HideEditor still stores the typed text, so switching
  // goEditing off does not lose it.
  if (!Value.Contains(goEditing)) HideEditor();
  if (Value.Contains(goRowSelect)) FAnchor.X = FCurrent.X;
  // The permanent editor appears at once only if the grid has the focus; otherwise DoEnter opens
  // it.
  if (Value.Contains(goAlwaysShowEditor) && Value.Contains(goEditing) && Focused()) ShowEditor();
  Invalidate();
}

void TCustomGrid::SetFixedColor(TColor Value) {
  FFixedColor = Value;
  Invalidate();
}

void TCustomGrid::SetScrollBars(TScrollStyle Value) {
  FScrollBars = Value;
  UpdateScrollBars();
}

void TCustomGrid::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border has to change first, as the bars are placed inside the border's insets.
  Perform(CM_BORDERCHANGED, 0, 0);
  UpdateScrollBars();
}

void TCustomGrid::SetDefaultDrawing(bool Value) {
  FDefaultDrawing = Value;
  Invalidate();
}

void TCustomGrid::SetDrawingStyle(TGridDrawingStyle Value) {
  FDrawingStyle = Value;
  Invalidate();
}

void TCustomGrid::Loaded() {
  TCustomControl::Loaded();
  // Settles what SetFixedCols and SetFixedRows left open during loading: only now are the counts
  // and fixed counts all known.
  auto clampCoord = [&](TGridCoord& C) {
    C.X = std::clamp(C.X, FFixedCols, std::max(FFixedCols, ColCount() - 1));
    C.Y = std::clamp(C.Y, FFixedRows, std::max(FFixedRows, RowCount() - 1));
  };
  clampCoord(FCurrent);
  clampCoord(FAnchor);
  clampCoord(FTopLeft);
  UpdateScrollBars();
}

// ---- layout data ----------------------------------------------------------------------------------------------
void TCustomGrid::DefineProperties(TFiler* Filer) {
  // Streams the individual sizes as two lists. Each is offered for writing only if at least one
  // entry differs from the default size.
  TCustomControl::DefineProperties(Filer);
  auto differs = [](const std::vector<Integer>& V, Integer D) {
    return std::any_of(V.begin(), V.end(), [D](Integer X) { return X != D; });
  };
  auto reader = [](std::vector<Integer>& V, TReader* R) {
    R->ReadListBegin();
    size_t i = 0;
    while (!R->EndOfList()) {
      const Integer v = R->ReadInteger();
      // The vector is not resized here, so the counts must be in place before the list is read.
      // With three columns, a list of five widths fills three and the last two are read and
      // dropped; a shorter list leaves the remaining columns as they were.
      if (i < V.size()) V[i] = v;
      ++i;
    }
    R->ReadListEnd();
  };
  auto writer = [](const std::vector<Integer>& V, TWriter* W) {
    W->WriteListBegin();
    for (Integer v : V) W->WriteInteger(v);
    W->WriteListEnd();
  };
  Filer->DefineProperty(
      QStringLiteral("ColWidths"), [this, reader](TReader* R) { reader(FColWidths, R); },
      [this, writer](TWriter* W) { writer(FColWidths, W); }, differs(FColWidths, FDefaultColWidth));
  Filer->DefineProperty(
      QStringLiteral("RowHeights"), [this, reader](TReader* R) { reader(FRowHeights, R); },
      [this, writer](TWriter* W) { writer(FRowHeights, W); }, differs(FRowHeights, FDefaultRowHeight));
}

// ---- geometry ----------------------------------------------------------------------------------------------------
std::vector<TCustomGrid::TAxisItem> TCustomGrid::VisibleCols() {
  // Lists the columns in view from left to right with their pixel start and width: the fixed ones
  // first, then the scrolled ones from FTopLeft.X on. With client width 200, columns of 64, line
  // width 1, one fixed column and FTopLeft.X at 3, this gives columns 0, 3, 4 and 5 at 0, 65, 130
  // and 195. The last is listed although only 5 pixels of it show.
  std::vector<TAxisItem> v;
  const Integer limit = ClientWidth();
  Integer x = 0;
  for (Integer c = 0; c < std::min(FFixedCols, ColCount()); ++c) {
    const Integer w = std::max(0, FColWidths[size_t(c)]);
    v.push_back({c, x, w});
    // A hidden fixed column stays in the list with width 0 but adds no grid line, so the next
    // column starts at the same place.
    x += w + (w > 0 || FColWidths[size_t(c)] >= 0 ? FGridLineWidth : 0);
  }
  for (Integer c = std::max(FTopLeft.X, FFixedCols); c < ColCount() && x < limit; ++c) {
    const Integer raw = FColWidths[size_t(c)];
    if (raw < 0) continue;  // a hidden column
    v.push_back({c, x, raw});
    x += raw + FGridLineWidth;
  }
  return v;
}

std::vector<TCustomGrid::TAxisItem> TCustomGrid::VisibleRows() {
  // The counterpart of VisibleCols for rows: fixed rows first, then rows from FTopLeft.Y until one
  // would start below the client area.
  std::vector<TAxisItem> v;
  const Integer limit = ClientHeight();
  Integer y = 0;
  for (Integer r = 0; r < std::min(FFixedRows, RowCount()); ++r) {
    const Integer h = std::max(0, FRowHeights[size_t(r)]);
    v.push_back({r, y, h});
    y += h + FGridLineWidth;
  }
  for (Integer r = std::max(FTopLeft.Y, FFixedRows); r < RowCount() && y < limit; ++r) {
    const Integer raw = FRowHeights[size_t(r)];
    if (raw < 0) continue;
    v.push_back({r, y, raw});
    y += raw + FGridLineWidth;
  }
  return v;
}

TRect TCustomGrid::CellRect(Integer ACol, Integer ARow) {
  const auto cols = VisibleCols();
  const auto rows = VisibleRows();
  auto c = std::find_if(cols.begin(), cols.end(), [ACol](const TAxisItem& I) { return I.Index == ACol; });
  auto r = std::find_if(rows.begin(), rows.end(), [ARow](const TAxisItem& I) { return I.Index == ARow; });
  // A cell that is scrolled away or hidden among the scrolled columns or rows gives an empty
  // rectangle. Move and InvalidateCell rely on this to recognise a cell that is out of view.
  if (c == cols.end() || r == rows.end()) return TRect();
  // A cell cut off by the edge of the window reaches only to that edge.
  return TRect(c->Start, r->Start, std::min(c->Start + c->Extent, ClientWidth()),
               std::min(r->Start + r->Extent, ClientHeight()));
}

// Finds the cell under a client point. The grid line to the right of a cell and the one below it
// belong to that cell. If either direction misses, both coordinates are -1, so callers need to
// test only one of them.
TGridCoord TCustomGrid::MouseCoord(Integer X, Integer Y) {
  TGridCoord g{-1, -1};
  for (const TAxisItem& c : VisibleCols())
    if (X >= c.Start && X < c.Start + c.Extent + FGridLineWidth) g.X = c.Index;
  for (const TAxisItem& r : VisibleRows())
    if (Y >= r.Start && Y < r.Start + r.Extent + FGridLineWidth) g.Y = r.Index;
  if (g.X < 0 || g.Y < 0) return TGridCoord{-1, -1};
  return g;
}

void TCustomGrid::MouseToCell(Integer X, Integer Y, Integer& ACol, Integer& ARow) {
  const TGridCoord g = MouseCoord(X, Y);
  ACol = g.X;
  ARow = g.Y;
}

// Counts the scrolled columns that fit completely; the fixed ones only take up room. In the
// example at VisibleCols the result is 2, as column 5 is cut off.
Integer TCustomGrid::VisibleColCount() {
  Integer x = 0;
  for (Integer c = 0; c < FFixedCols; ++c) x += std::max(0, FColWidths[size_t(c)]) + FGridLineWidth;
  Integer n = 0;
  const Integer limit = ClientWidth();
  for (Integer c = std::max(FTopLeft.X, FFixedCols); c < ColCount(); ++c) {
    if (FColWidths[size_t(c)] < 0) continue;
    x += FColWidths[size_t(c)] + FGridLineWidth;
    // The line after the last column may fall outside the window without making the column count
    // as cut off.
    if (x - FGridLineWidth > limit) break;
    ++n;
  }
  return n;
}

Integer TCustomGrid::VisibleRowCount() {
  Integer y = 0;
  for (Integer r = 0; r < FFixedRows; ++r) y += std::max(0, FRowHeights[size_t(r)]) + FGridLineWidth;
  Integer n = 0;
  const Integer limit = ClientHeight();
  for (Integer r = std::max(FTopLeft.Y, FFixedRows); r < RowCount(); ++r) {
    if (FRowHeights[size_t(r)] < 0) continue;
    y += FRowHeights[size_t(r)] + FGridLineWidth;
    if (y - FGridLineWidth > limit) break;
    ++n;
  }
  return n;
}

// Finds the furthest useful scroll position by adding up rows from the bottom until the room is
// used. With 10 rows of height 24, line width 1, one fixed row and a client height of 130, 105
// pixels are left; rows 9 to 6 need 99 and a fifth would need 124, so the result is 6.
Integer TCustomGrid::MaxTopRow() {
  Integer fixed = 0;
  for (Integer r = 0; r < FFixedRows; ++r) fixed += std::max(0, FRowHeights[size_t(r)]) + FGridLineWidth;
  const Integer avail = ClientHeight() - fixed;
  Integer used = 0, top = RowCount() - 1;
  for (Integer r = RowCount() - 1; r >= FFixedRows; --r) {
    const Integer h = std::max(0, FRowHeights[size_t(r)]) + FGridLineWidth;
    // The last row is accepted even if it is taller than the room, so that it can still be
    // scrolled to.
    if (used + h - FGridLineWidth > avail && r != RowCount() - 1) break;
    used += h;
    top = r;
  }
  return std::max(FFixedRows, top);
}

// The horizontal counterpart of MaxTopRow: the first column at which the last one is fully in
// view.
Integer TCustomGrid::MaxLeftCol() {
  Integer fixed = 0;
  for (Integer c = 0; c < FFixedCols; ++c) fixed += std::max(0, FColWidths[size_t(c)]) + FGridLineWidth;
  const Integer avail = ClientWidth() - fixed;
  Integer used = 0, left = ColCount() - 1;
  for (Integer c = ColCount() - 1; c >= FFixedCols; --c) {
    const Integer w = std::max(0, FColWidths[size_t(c)]) + FGridLineWidth;
    if (used + w - FGridLineWidth > avail && c != ColCount() - 1) break;
    used += w;
    left = c;
  }
  return std::max(FFixedCols, left);
}

void TCustomGrid::ClampTopLeft() {
  // With fixed cells only there is nothing to scroll, and FTopLeft is left alone.
  if (ColCount() <= FFixedCols || RowCount() <= FFixedRows) return;
  FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, MaxLeftCol());
  FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, MaxTopRow());
}

void TCustomGrid::InvalidateCell(Integer ACol, Integer ARow) {
  if (!HandleAllocated()) return;
  TRect r = CellRect(ACol, ARow);
  if (r.Width() <= 0) return;
  // The rectangle grows by the line width so that the lines around the cell are repainted with it.
  r.Inflate(FGridLineWidth, FGridLineWidth);
  InvalidateRect(Handle(), &r, 0);
}

void TCustomGrid::InvalidateCol(Integer ACol) {
  if (!HandleAllocated()) return;
  for (const TAxisItem& c : VisibleCols())
    if (c.Index == ACol) {
      TRect r(c.Start, 0, c.Start + c.Extent + FGridLineWidth, ClientHeight());
      InvalidateRect(Handle(), &r, 0);
    }
}

void TCustomGrid::InvalidateRow(Integer ARow) {
  if (!HandleAllocated()) return;
  for (const TAxisItem& r : VisibleRows())
    if (r.Index == ARow) {
      TRect rr(0, r.Start, ClientWidth(), r.Start + r.Extent + FGridLineWidth);
      InvalidateRect(Handle(), &rr, 0);
    }
}

// ---- position ------------------------------------------------------------------------------------------------------
TGridRect TCustomGrid::Selection() const {
  // The anchor and the current cell may be any two opposite corners, so they are sorted here. An
  // anchor at column 4, row 2 and a current cell at column 2, row 5 give columns 2 to 4 and rows 2
  // to 5. With goRowSelect the selection spans all columns that are not fixed.
  TGridRect r;
  r.Left = std::min(FAnchor.X, FCurrent.X);
  r.Right = std::max(FAnchor.X, FCurrent.X);
  r.Top = std::min(FAnchor.Y, FCurrent.Y);
  r.Bottom = std::max(FAnchor.Y, FCurrent.Y);
  if (FOptions.Contains(goRowSelect)) {
    r.Left = FFixedCols;
    r.Right = ColCount() - 1;
  }
  return r;
}

// Makes the top left corner of Value the current cell and the bottom right one the anchor.
// Rectangles that touch fixed cells, leave the grid or are turned inside out are refused with an
// exception.
void TCustomGrid::SetSelection(const TGridRect& Value) {
  if (Value.Left < FFixedCols || Value.Top < FFixedRows || Value.Right >= ColCount() || Value.Bottom >= RowCount() ||
      Value.Left > Value.Right || Value.Top > Value.Bottom)
    GridIndexError();
  FAnchor = TGridCoord{Value.Right, Value.Bottom};
  MoveCurrent(Value.Left, Value.Top, false, true);
  // The anchor is set a second time because MoveCurrent overwrites it when goRangeSelect is off or
  // goRowSelect is on.
  FAnchor = TGridCoord{Value.Right, Value.Bottom};
  Invalidate();
}

// Assigning the column acts like a user's move: it goes through SelectCell, scrolls the cell into
// view and calls Click. The anchor follows, so a range shrinks to the new cell.
void TCustomGrid::SetCol(Integer Value) {
  if (Value != FCurrent.X) FocusCell(Value, FCurrent.Y, true);
}

void TCustomGrid::SetRow(Integer Value) {
  if (Value != FCurrent.Y) FocusCell(FCurrent.X, Value, true);
}

void TCustomGrid::SetTopRow(Integer Value) {
  const Integer v = std::clamp(Value, FFixedRows, std::max(FFixedRows, MaxTopRow()));
  if (v == FTopLeft.Y) return;
  FTopLeft.Y = v;
  TopLeftChanged();
}

void TCustomGrid::SetLeftCol(Integer Value) {
  const Integer v = std::clamp(Value, FFixedCols, std::max(FFixedCols, MaxLeftCol()));
  if (v == FTopLeft.X) return;
  FTopLeft.X = v;
  TopLeftChanged();
}

// Runs after a change of FTopLeft through SetTopRow or SetLeftCol, including those that come from
// the scroll bars. An editor whose cell has scrolled out of view is hidden by Move.
void TCustomGrid::TopLeftChanged() {
  UpdateScrollBars();
  if (FInplaceEdit && FInplaceEdit->IsVisible()) FInplaceEdit->Move(CellRect(Col(), Row()));
  Invalidate();
  if (OnTopLeftChanged) OnTopLeftChanged(this);
}

// Asked before each move of the current cell. This version accepts every cell; an answer of false
// makes MoveCurrent return with nothing changed.
bool TCustomGrid::SelectCell(Integer ACol, Integer ARow) {
  (void)ACol;
  (void)ARow;
  return true;
}

// The single place where the current cell moves. MoveAnchor false keeps the anchor and so
// stretches the selection, provided that goRangeSelect is on; Show scrolls the cell into view.
void TCustomGrid::MoveCurrent(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount()) GridIndexError();
  if (!SelectCell(ACol, ARow)) return;
  if (FInplaceEdit && FInplaceEdit->IsVisible() && (ACol != FCurrent.X || ARow != FCurrent.Y)) {
    // UpdateText writes to the cell in FCurrent, so it has to run before FCurrent changes, or the
    // text would land in the new cell.
    UpdateText();
    FInplaceEdit->Hide();
    // A permanent editor keeps its mode, which is what lets the end of this method open it again
    // on the new cell.
    if (!FOptions.Contains(goAlwaysShowEditor)) FEditorMode = false;
  }
  FCurrent = TGridCoord{ACol, ARow};
  if (MoveAnchor || !FOptions.Contains(goRangeSelect)) FAnchor = FCurrent;
  if (FOptions.Contains(goRowSelect)) FAnchor.X = ColCount() - 1;
  if (Show) {
    // Scroll the current cell into view.
    if (ARow >= FFixedRows) {
      // A row above the view becomes the top row at once. For a row below, the top advances one
      // row at a time until the row fits completely. With rows of height 24, line width 1, one
      // fixed row and client height 130, four rows fit, so going from top row 1 to row 6 stops at
      // top row 3.
      if (ARow < FTopLeft.Y) {
        FTopLeft.Y = ARow;
      } else {
        while (FTopLeft.Y < ARow && FTopLeft.Y < MaxTopRow()) {
          const TRect r = CellRect(FCurrent.X >= FFixedCols ? FTopLeft.X : 0, ARow);
          bool fully = false;
          for (const TAxisItem& it : VisibleRows())
            if (it.Index == ARow) fully = it.Start + it.Extent <= ClientHeight();
          (void)r;
          if (fully) break;
          ++FTopLeft.Y;
        }
      }
    }
    // With goRowSelect the whole row is selected, so there is no single column to bring into view.
    if (ACol >= FFixedCols && !FOptions.Contains(goRowSelect)) {
      if (ACol < FTopLeft.X) {
        FTopLeft.X = ACol;
      } else {
        while (FTopLeft.X < ACol && FTopLeft.X < MaxLeftCol()) {
          bool fully = false;
          for (const TAxisItem& it : VisibleCols())
            if (it.Index == ACol) fully = it.Start + it.Extent <= ClientWidth();
          if (fully) break;
          ++FTopLeft.X;
        }
      }
    }
    UpdateScrollBars();
  }
  Invalidate();
  if (FEditorMode && FOptions.Contains(goAlwaysShowEditor)) ShowEditor();
}

void TCustomGrid::MoveColRow(Integer ACol, Integer ARow, bool MoveAnchor, bool Show) {
  MoveCurrent(ACol, ARow, MoveAnchor, Show);
}

// A move on behalf of the user: besides MoveCurrent it calls Click, which dragging a selection and
// SetSelection do not.
void TCustomGrid::FocusCell(Integer ACol, Integer ARow, bool MoveAnchor) {
  MoveCurrent(ACol, ARow, MoveAnchor, true);
  Click();
}

void TCustomGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  if (OnColumnMoved) OnColumnMoved(this, FromIndex, ToIndex);
}

void TCustomGrid::RowMoved(Integer FromIndex, Integer ToIndex) {
  if (OnRowMoved) OnRowMoved(this, FromIndex, ToIndex);
}

// Moves one column's width and reports the move. Only the layout is handled here, as the grid
// itself holds no cell contents.
void TCustomGrid::MoveColumn(Integer FromIndex, Integer ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= ColCount() || ToIndex >= ColCount()) GridIndexError();
  const Integer w = FColWidths[size_t(FromIndex)];
  FColWidths.erase(FColWidths.begin() + FromIndex);
  // ToIndex is the position after the move, which holds in both directions because the column is
  // taken out first. Moving 0 to 2 in widths 10, 20, 30, 40 gives 20, 30, 10, 40.
  FColWidths.insert(FColWidths.begin() + ToIndex, w);
  ColumnMoved(FromIndex, ToIndex);
  Invalidate();
}

void TCustomGrid::MoveRow(Integer FromIndex, Integer ToIndex) {
  if (FromIndex == ToIndex) return;
  if (FromIndex < 0 || ToIndex < 0 || FromIndex >= RowCount() || ToIndex >= RowCount()) GridIndexError();
  const Integer h = FRowHeights[size_t(FromIndex)];
  FRowHeights.erase(FRowHeights.begin() + FromIndex);
  FRowHeights.insert(FRowHeights.begin() + ToIndex, h);
  RowMoved(FromIndex, ToIndex);
  Invalidate();
}

void TCustomGrid::FixedCellClick(Integer ACol, Integer ARow) {
  if (OnFixedCellClick) OnFixedCellClick(this, ACol, ARow);
}

// ---- editing -------------------------------------------------------------------------------------------------
String TCustomGrid::GetEditText(Integer, Integer) { return String(); }
// Cell text lives in descendants: they supply it through GetEditText and GetEditMask and receive
// the edited text here. In this class the text is dropped.
void TCustomGrid::SetEditText(Integer, Integer, const String&) {}
String TCustomGrid::GetEditMask(Integer, Integer) { return String(); }

// Editing needs goEditing, at least one cell that is not fixed and an existing window. It is ruled
// out at design time and with goRowSelect, where the row rather than one cell is selected.
bool TCustomGrid::CanEditShow() {
  return FOptions.Contains(goEditing) && !FOptions.Contains(goRowSelect) && ColCount() > FFixedCols &&
         RowCount() > FFixedRows && !ComponentState().Contains(csDesigning) && HandleAllocated();
}

// Names the keys that leave the cell even while the editor has the focus. Left, Right and plain
// Home and End stay with the editor to move its caret; Home and End need Ctrl to reach the grid.
bool TCustomGrid::IsEditorKeyForGrid(Word Key, TShiftState Shift) {
  switch (Key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
      return true;
    case VK_TAB:
      return FOptions.Contains(goTabs) && !Shift.Contains(ssAlt);
    case VK_HOME:
    case VK_END:
      return Shift.Contains(ssCtrl);
    default:
      return false;
  }
}

TGridInplaceEdit* TCustomGrid::CreateEditor() { return new TGridInplaceEdit(this); }

// Opens the editor on the current cell, or does nothing if CanEditShow refuses. The editor is
// created at the first call and then reused for every cell.
void TCustomGrid::ShowEditor() {
  if (!CanEditShow()) return;
  FEditorMode = true;
  if (!FInplaceEdit) {
    FInplaceEdit = CreateEditor();
    // Nearly every method of the editor needs FGrid, so it is set before the editor gets its
    // parent.
    FInplaceEdit->FGrid = this;
    FInplaceEdit->SetParent(this);
  }
  FInplaceEdit->Font()->Assign(Font());
  FInplaceEdit->UpdateContents();
  // Move may already pass the focus to the editor, so the grid's focus has to be read before it.
  const bool hadFocus = Focused();
  FInplaceEdit->Move(CellRect(Col(), Row()));
  if (hadFocus && FInplaceEdit->CanFocus()) FInplaceEdit->SetFocus();
  FInplaceEdit->SelectAll();
}

// Ends the editing and keeps the typed text. To discard the text, clear the editor's Modified flag
// first, as Escape does.
void TCustomGrid::HideEditor() {
  if (!FInplaceEdit || !FInplaceEdit->IsVisible()) {
    FEditorMode = false;
    return;
  }
  UpdateText();
  FEditorMode = false;
  FInplaceEdit->Hide();
  Invalidate();
}

void TCustomGrid::UpdateText() {
  if (FInplaceEdit && FInplaceEdit->Modified()) {
    // The flag is cleared before the text is handed over, so that a SetEditText that leads back
    // here does not store the same text twice.
    FInplaceEdit->SetModified(false);
    SetEditText(Col(), Row(), FInplaceEdit->Text());
  }
}

void TCustomGrid::SetEditorMode(bool Value) {
  if (Value)
    ShowEditor();
  else
    HideEditor();
}

// ---- painting --------------------------------------------------------------------------------------------------
void TCustomGrid::PrepareCanvas(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  (void)ACol;
  (void)ARow;
  // Sets font, brush and background for one cell before DrawCell. The font is assigned afresh each
  // time, so the highlight colour of one cell does not carry over to the next.
  TCanvas* c = Canvas();
  c->Font()->Assign(Font());
  c->Brush()->SetStyle(bsSolid);
  // The focused cell is left in the normal colour, marked by its focus frame, unless
  // goDrawFocusSelected or goRowSelect asks for the highlight there too.
  const bool highlight =
      AState.Contains(gdSelected) &&
      (!AState.Contains(gdFocused) || FOptions.Contains(goDrawFocusSelected) || FOptions.Contains(goRowSelect));
  if (AState.Contains(gdFixed)) {
    c->Brush()->SetColor(FFixedColor);
  } else if (highlight) {
    c->Brush()->SetColor(clHighlight);
    c->Font()->SetColor(clHighlightText);
  } else {
    c->Brush()->SetColor(Color());
  }
  // Without default drawing the colours are still set, but filling the background is left to
  // whoever draws the cell.
  if (!FDefaultDrawing && !ComponentState().Contains(csDesigning)) return;
  if (AState.Contains(gdFixed) && FDrawingStyle == gdsThemed) {
    TRect r = ARect;
    r.Right += FGridLineWidth;
    r.Bottom += FGridLineWidth;
    StyleServices()->DrawElement(c, TCustomStyleServices::GetElementDetails(thHeaderItemNormal), r);
    // A clear brush keeps text drawn afterwards from covering the themed header with a plain box.
    c->Brush()->SetStyle(bsClear);
  } else {
    c->FillRect(ARect);
  }
}

void TCustomGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  (void)ACol;
  (void)ARow;
  (void)ARect;
  (void)AState;
}

// Paints in layers: background, grid lines, cells with their own edges and frames, and last the
// frame around a selected row. Cells come after the lines, each clipped to its own rectangle.
void TCustomGrid::Paint() {
  TCanvas* c = Canvas();
  const TRect client = ClientRect();
  const auto cols = VisibleCols();
  const auto rows = VisibleRows();
  // While the editor has the focus the grid counts as focused too, so its cells do not change
  // their look when editing starts.
  const bool focused = Focused() || (FInplaceEdit && FInplaceEdit->Focused());
  const TGridRect sel = Selection();
  const TColor dataLine = clSilver;
  const TColor fixedLine = clBtnShadow;
  // Background and lines: the gaps between cells take the line colour.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Color());
  c->FillRect(client);
  for (const TAxisItem& r : rows) {
    for (const TAxisItem& col : cols) {
      // Each cell draws the line on its right and the one below it. A cell at 65 with width 64 and
      // line width 1 has its line at 129, and its neighbour starts at 130.
      const bool fixed = col.Index < FFixedCols || r.Index < FFixedRows;
      const bool vert = fixed ? FOptions.Contains(goFixedVertLine) : FOptions.Contains(goVertLine);
      const bool horz = fixed ? FOptions.Contains(goFixedHorzLine) : FOptions.Contains(goHorzLine);
      if (FGridLineWidth <= 0) continue;
      c->Brush()->SetColor(fixed ? fixedLine : dataLine);
      if (vert)
        c->FillRect(TRect(col.Start + col.Extent, r.Start, col.Start + col.Extent + FGridLineWidth,
                          r.Start + r.Extent + FGridLineWidth));
      if (horz)
        c->FillRect(TRect(col.Start, r.Start + r.Extent, col.Start + col.Extent + FGridLineWidth,
                          r.Start + r.Extent + FGridLineWidth));
      // A line that is switched off still leaves its gap, which is filled with the cell colour so
      // that neighbouring cells appear joined.
      if (!vert || !horz) {
        c->Brush()->SetColor(fixed ? FFixedColor : Color());
        if (!vert)
          c->FillRect(
              TRect(col.Start + col.Extent, r.Start, col.Start + col.Extent + FGridLineWidth, r.Start + r.Extent));
        if (!horz)
          c->FillRect(
              TRect(col.Start, r.Start + r.Extent, col.Start + col.Extent, r.Start + r.Extent + FGridLineWidth));
      }
    }
  }
  for (const TAxisItem& r : rows) {
    for (const TAxisItem& col : cols) {
      const TRect rect(col.Start, r.Start, col.Start + col.Extent, r.Start + r.Extent);
      if (rect.Width() <= 0 || rect.Height() <= 0) continue;
      TGridDrawState st;
      const bool fixed = col.Index < FFixedCols || r.Index < FFixedRows;
      if (fixed) {
        st << gdFixed;
      } else {
        if (col.Index >= sel.Left && col.Index <= sel.Right && r.Index >= sel.Top && r.Index <= sel.Bottom)
          st << gdSelected;
        if (FOptions.Contains(goRowSelect) && r.Index >= sel.Top && r.Index <= sel.Bottom) st << gdRowSelected;
        if (col.Index == FCurrent.X && r.Index == FCurrent.Y) {
          st << gdCurrent;
          if (focused) st << gdFocused;
        }
      }
      // The saved state keeps the clip region to this one cell. The guard restores it even if
      // DrawCell throws, as otherwise the next cells would be clipped to this one.
      SaveDC(c);
      IntersectClipRect(c, rect.Left, rect.Top, rect.Right, rect.Bottom);
      {
        auto Cleanup = ScopeGuard([&] { RestoreDC(c, -1); });
        PrepareCanvas(col.Index, r.Index, rect, st);
        DrawCell(col.Index, r.Index, rect, st);
      }
      if (FDefaultDrawing && fixed && FDrawingStyle != gdsThemed) {
        TRect e = rect;
        DrawEdge(c, &e, BDR_RAISEDINNER, BF_RECT);
      }
      // There is no frame for a single cell when the whole row gets one, or when a permanent
      // editor already covers the current cell.
      if (FDefaultDrawing && st.Contains(gdFocused) && !FOptions.Contains(goRowSelect) &&
          !(FOptions.Contains(goEditing) && FOptions.Contains(goAlwaysShowEditor))) {
        c->Brush()->SetStyle(bsSolid);
        c->DrawFocusRect(rect);
      }
    }
  }
  if (FDefaultDrawing && focused && FOptions.Contains(goRowSelect)) {
    // The whole current row gets the focus frame.
    TRect rr;
    for (const TAxisItem& r : rows)
      if (r.Index == FCurrent.Y) {
        // The frame runs from the first column in view that is not fixed to the last one in view,
        // and stops at the client edge.
        Integer left = 0;
        for (const TAxisItem& col : cols)
          if (col.Index >= FFixedCols) {
            left = col.Start;
            break;
          }
        const Integer right = cols.empty() ? 0 : cols.back().Start + cols.back().Extent;
        rr = TRect(left, r.Start, std::min(right, client.Right), r.Start + r.Extent);
      }
    if (rr.Width() > 0) {
      c->Brush()->SetStyle(bsSolid);
      c->DrawFocusRect(rr);
    }
  }
}

// ---- scroll bars ---------------------------------------------------------------------------------------------------
TRect TCustomGrid::GetNonClientInsets() const {
  // The bars count as part of the border, so ClientWidth and ClientHeight shrink when one appears.
  // isHidden is asked rather than isVisible because Qt reports a widget as not visible while its
  // parent is hidden, and the layout must be right before the window is shown.
  TRect r = TCustomControl::GetNonClientInsets();
  if (FVBar && !FVBar->isHidden()) r.Right += GetSystemMetrics(SM_CXVSCROLL);
  if (FHBar && !FHBar->isHidden()) r.Bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

void TCustomGrid::CreateWnd() {
  TCustomControl::CreateWnd();
  if (FBorderStyle == bsSingle && !(FExStyle & WS_EX_CLIENTEDGE)) {
    FExStyle |= WS_EX_CLIENTEDGE;
  } else if (FBorderStyle == bsNone) {
    FExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
  }
  // The bars are children of the window and can be created only now; earlier calls returned
  // without doing anything.
  UpdateScrollBars();
}

void TCustomGrid::DestroyWnd() {
  // Qt deletes the bars together with their parent window. The pointers are cleared first, and
  // UpdateScrollBars makes new bars for the next window.
  FHBar = nullptr;
  FVBar = nullptr;
  TCustomControl::DestroyWnd();
}

// A bar is needed when the scroll position can move beyond its start, that is, when not everything
// fits.
bool TCustomGrid::NeedScrollBar(bool Horizontal) {
  if (Horizontal)
    return (FScrollBars == TScrollStyle::ssHorizontal || FScrollBars == ssBoth) && MaxLeftCol() > FFixedCols;
  return (FScrollBars == ssVertical || FScrollBars == ssBoth) && MaxTopRow() > FFixedRows;
}

// The units are whole columns and rows, not pixels. In Qt the maximum is the last position that
// can be reached, so the page is not added to it as it would be for a Windows scroll bar.
void TCustomGrid::ScrollBarParams(bool Horizontal, Integer& Min, Integer& Max, Integer& Page, Integer& Pos) {
  if (Horizontal) {
    Min = FFixedCols;
    Max = std::max(FFixedCols, MaxLeftCol());
    Page = VisibleColCount();
    Pos = FTopLeft.X;
  } else {
    Min = FFixedRows;
    Max = std::max(FFixedRows, MaxTopRow());
    Page = VisibleRowCount();
    Pos = FTopLeft.Y;
  }
}

void TCustomGrid::ScrollBarChanged(bool Horizontal, Integer Value) {
  // Changes that UpdateScrollBars makes to the bars itself are ignored; without this they would
  // come back as scrolling by the user.
  if (FSyncing) return;
  if (Horizontal)
    SetLeftCol(Value);
  else
    SetTopRow(Value);
}

// Creates the bars if needed, decides which ones show, places them and copies range and position
// from the grid. Nothing happens without a window, and FSyncing stops calls that come back in
// while it runs.
void TCustomGrid::UpdateScrollBars() {
  if (!FHandle || FSyncing) return;
  ++FSyncing;
  auto make = [this](QScrollBar*& B, Qt::Orientation O) {
    if (B) return;
    B = new QScrollBar(O, FHandle);
    controls_detail::MarkForeign(B);
    const bool horizontal = O == Qt::Horizontal;
    QObject::connect(B, &QScrollBar::valueChanged, B, [this, horizontal](int V) {
      // An exception must not travel through Qt's signal code, so it ends here and goes to the
      // application's handler.
      try {
        ScrollBarChanged(horizontal, V);
      } catch (...) {
        if (Application) Application->HandleException(this);
      }
    });
    B->hide();
  };
  make(FHBar, Qt::Horizontal);
  make(FVBar, Qt::Vertical);
  const bool hadH = !FHBar->isHidden(), hadV = !FVBar->isHidden();
  // Two passes: one bar's appearance narrows the room of the other.
  for (int pass = 0; pass < 2; ++pass) {
    FHBar->setVisible(NeedScrollBar(true));
    FVBar->setVisible(NeedScrollBar(false));
  }
  // The limits for FTopLeft depend on the client area, which is final only once it is settled
  // which bars show.
  ClampTopLeft();
  // The base class's insets leave out the bars, so this is the space inside the border in which
  // the bars themselves are placed.
  const TRect base = TCustomControl::GetNonClientInsets();
  const Integer sv = GetSystemMetrics(SM_CXVSCROLL), sh = GetSystemMetrics(SM_CYHSCROLL);
  const QRect w = FHandle->rect();
  const bool v = !FVBar->isHidden(), h = !FHBar->isHidden();
  FVBar->setGeometry(w.width() - base.Right - sv, base.Top, sv,
                     std::max(0, w.height() - base.Top - base.Bottom - (h ? sh : 0)));
  FHBar->setGeometry(base.Left, w.height() - base.Bottom - sh,
                     std::max(0, w.width() - base.Left - base.Right - (v ? sv : 0)), sh);
  for (bool horizontal : {false, true}) {
    QScrollBar* b = horizontal ? FHBar : FVBar;
    Integer lo = 0, hi = 0, page = 1, pos = 0;
    ScrollBarParams(horizontal, lo, hi, page, pos);
    b->setRange(lo, std::max(lo, hi));
    b->setPageStep(std::max(1, page));
    b->setValue(pos);
  }
  // The guard has to be released before the message below, since handling a resize calls
  // UpdateScrollBars again and that call must be able to run.
  --FSyncing;
  // A bar that comes or goes changes the client area: the window hears of it as of any resize.
  if ((hadH != h || hadV != v) && FSyncing == 0)
    Perform(WM_SIZE, SIZE_RESTORED, LPARAM(MAKELPARAM(Word(ClientWidth()), Word(ClientHeight()))));
}

void TCustomGrid::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  UpdateScrollBars();
}

void TCustomGrid::WMSizeGrid(TWMSize& Message) {
  TCustomControl::Dispatch(&Message);
  UpdateScrollBars();
}

// ---- keyboard ------------------------------------------------------------------------------------------------------
void TCustomGrid::WMGetDlgCode(TWMGetDlgCode& Message) {
  // Arrow keys are always claimed for moving between cells, Tab only with goTabs and characters
  // only with goEditing; otherwise Tab stays free to leave the grid.
  Message.Result = DLGC_WANTARROWS;
  if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
  if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

// Works out a target cell from the key, limits it to the cells that are not fixed and moves there.
// The inherited call comes first and may set Key to 0, which ends the handling here.
void TCustomGrid::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0 || ColCount() <= FFixedCols || RowCount() <= FFixedRows) return;
  const bool ctrl = Shift.Contains(ssCtrl);
  TGridCoord n = FCurrent;
  // At least 1, so that the page keys still move when not even one row fits in the window.
  const Integer page = std::max(1, VisibleRowCount());
  switch (Key) {
    case VK_UP:
      --n.Y;
      break;
    case VK_DOWN:
      ++n.Y;
      break;
    case VK_LEFT:
      // With whole rows selected, Left and Right scroll the view sideways, as there is no current
      // column to move.
      if (FOptions.Contains(goRowSelect)) {
        SetLeftCol(FTopLeft.X - 1);
        Key = 0;
        return;
      }
      --n.X;
      break;
    case VK_RIGHT:
      if (FOptions.Contains(goRowSelect)) {
        SetLeftCol(FTopLeft.X + 1);
        Key = 0;
        return;
      }
      ++n.X;
      break;
    case VK_PRIOR:
      n.Y -= page;
      break;
    case VK_NEXT:
      n.Y += page;
      break;
    case VK_HOME:
      if (ctrl || FOptions.Contains(goRowSelect)) n.Y = FFixedRows;
      if (!FOptions.Contains(goRowSelect)) n.X = FFixedCols;
      break;
    case VK_END:
      if (ctrl || FOptions.Contains(goRowSelect)) n.Y = RowCount() - 1;
      if (!FOptions.Contains(goRowSelect)) n.X = ColCount() - 1;
      break;
    case VK_TAB:
      if (!FOptions.Contains(goTabs) || Shift.Contains(ssAlt)) return;
      // Tab wraps at the row's end. In a grid of four columns with one fixed, it goes from column
      // 3 of row 2 to column 1 of row 3, and Shift+Tab goes back the same way.
      if (Shift.Contains(ssShift)) {
        if (--n.X < FFixedCols) {
          n.X = ColCount() - 1;
          --n.Y;
        }
      } else if (++n.X >= ColCount()) {
        n.X = FFixedCols;
        ++n.Y;
      }
      if (n.Y < FFixedRows || n.Y >= RowCount()) return;  // the focus goes to the next control
      break;
    case VK_F2:
      if (FOptions.Contains(goEditing)) {
        ShowEditor();
        Key = 0;
      }
      return;
    default:
      return;
  }
  // Page keys can overshoot: from row 3 with a page of 5 the target is -2, which becomes the first
  // row that is not fixed.
  n.X = std::clamp(n.X, FFixedCols, ColCount() - 1);
  n.Y = std::clamp(n.Y, FFixedRows, RowCount() - 1);
  // Shift with Tab means going backwards, so it must not stretch the selection.
  const bool extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect) && Key != VK_TAB;
  if (!(n == FCurrent)) {
    if (FInplaceEdit && FInplaceEdit->IsVisible()) HideEditor();
    FocusCell(n.X, n.Y, !extend);
  }
  // The key counts as used even if the cell did not move, so an arrow pressed at the edge of the
  // grid has no further effect.
  Key = 0;
}

void TCustomGrid::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  // Return opens the editor on the current cell or closes it. While the editor has the focus, its
  // own KeyPress deals with Return.
  if (Key == QChar(VK_RETURN) && FOptions.Contains(goEditing) && !FOptions.Contains(goAlwaysShowEditor)) {
    if (FInplaceEdit && FInplaceEdit->IsVisible())
      HideEditor();
    else
      ShowEditor();
    Key = QChar();
  }
}

void TCustomGrid::WMCharGrid(TWMKey& Message) {
  if (DoKeyPress(Message)) return;
  const Word ch = Message.CharCode();
  // Of the control characters only backspace (8) starts editing; the others have no text to put
  // into the cell.
  if (!FOptions.Contains(goEditing) || (ch < 32 && ch != 8) || !CanEditAcceptKey(QChar(ch))) return;
  // A character typed on the grid starts editing and goes into the editor.
  ShowEditor();
  if (FInplaceEdit && FInplaceEdit->IsVisible() && FInplaceEdit->HandleAllocated()) {
    // ShowEditor has selected the old text, so in a plain cell the character sent here replaces
    // it: typing x on a cell with abc leaves x.
    QKeyEvent e(QEvent::KeyPress, ch == 8 ? Qt::Key_Backspace : 0, Qt::NoModifier, QString(QChar(ch)));
    QApplication::sendEvent(FInplaceEdit->Widget(), &e);
  }
}

// ---- mouse ---------------------------------------------------------------------------------------------------------
Integer TCustomGrid::ColBorderAt(Integer X, Integer Y) {
  // Returns the column whose right border lies near the point, or -1. Sizing works only inside the
  // fixed rows, so a grid without them offers none.
  if (!FOptions.Contains(goColSizing)) return -1;
  bool inFixedRow = false;
  for (const TAxisItem& r : VisibleRows())
    if (r.Index < FFixedRows && Y >= r.Start && Y < r.Start + r.Extent + FGridLineWidth) inFixedRow = true;
  if (!inFixedRow) return -1;
  for (const TAxisItem& c : VisibleCols()) {
    const Integer edge = c.Start + c.Extent;
    // The border can be caught from 3 pixels before the edge to 2 beyond the line. A column at 0
    // with width 64 and line width 1 reacts from 61 to 67. Where two such zones overlap, the
    // column further left is taken.
    if (X >= edge - 3 && X <= edge + FGridLineWidth + 2) return c.Index;
  }
  return -1;
}

Integer TCustomGrid::RowBorderAt(Integer X, Integer Y) {
  // The row counterpart of ColBorderAt: it needs goRowSizing and a point inside the fixed columns.
  if (!FOptions.Contains(goRowSizing)) return -1;
  bool inFixedCol = false;
  for (const TAxisItem& c : VisibleCols())
    if (c.Index < FFixedCols && X >= c.Start && X < c.Start + c.Extent + FGridLineWidth) inFixedCol = true;
  if (!inFixedCol) return -1;
  for (const TAxisItem& r : VisibleRows()) {
    const Integer edge = r.Start + r.Extent;
    if (Y >= edge - 3 && Y <= edge + FGridLineWidth + 2) return r.Index;
  }
  return -1;
}

// A left press starts one of several actions, tested in this order: sizing a column, sizing a row,
// pressing a fixed cell, moving to a cell. MouseMove and MouseUp carry on from the state set here.
void TCustomGrid::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft && !ComponentState().Contains(csDesigning)) {
    if (CanFocus() && !Focused() && !(FInplaceEdit && FInplaceEdit->Focused())) SetFocus();
    const Integer colBorder = ColBorderAt(X, Y);
    const Integer rowBorder = colBorder < 0 ? RowBorderAt(X, Y) : -1;
    if (colBorder >= 0) {
      FGridState = gsColSizing;
      FSizingIndex = colBorder;
      // The origin is chosen so that X minus origin gives the width. For a column at 100 with
      // width 64 pressed at 165 it is 101, and dragging to 185 gives 84: the width grows by the
      // distance moved and does not jump at the start.
      FSizingOrigin = X - ColWidths(colBorder);
    } else if (rowBorder >= 0) {
      FGridState = gsRowSizing;
      FSizingIndex = rowBorder;
      FSizingOrigin = Y - RowHeights(rowBorder);
    } else {
      const TGridCoord cell = MouseCoord(X, Y);
      if (cell.X >= 0) {
        if (cell.X < FFixedCols || cell.Y < FFixedRows) {
          // A fixed cell only remembers where it was pressed, using the two sizing fields; MouseUp
          // decides whether this becomes a click.
          FFixedClickDown = true;
          FSizingIndex = cell.X;
          FSizingPos = cell.Y;
        } else {
          // Has to be read before FocusCell, after which the clicked cell is the current one in
          // any case.
          const bool wasCurrent = cell == FCurrent;
          const bool extend = Shift.Contains(ssShift) && FOptions.Contains(goRangeSelect);
          FocusCell(cell.X, cell.Y, !extend);
          if (FOptions.Contains(goRangeSelect) && !FOptions.Contains(goRowSelect)) FGridState = gsSelecting;
          // A click on the current cell of an editable grid starts editing.
          if (wasCurrent && FOptions.Contains(goEditing) && !Shift.Contains(ssDouble)) ShowEditor();
        }
      }
    }
  }
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomGrid::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  switch (FGridState) {
    case gsColSizing:
      // The lower limit is 0 and not -1, so dragging can close a column but never turns it into a
      // hidden one.
      SetColWidths(FSizingIndex, std::max(0, X - FSizingOrigin));
      break;
    case gsRowSizing:
      SetRowHeights(FSizingIndex, std::max(0, Y - FSizingOrigin));
      break;
    case gsSelecting: {
      const TGridCoord cell = MouseCoord(X, Y);
      // The anchor stays where the button went down and the current cell follows the pointer. Over
      // fixed cells or outside the cells the selection keeps its last extent.
      if (cell.X >= FFixedCols && cell.Y >= FFixedRows && !(cell == FCurrent)) MoveCurrent(cell.X, cell.Y, false, true);
      break;
    }
    default:
      break;
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGrid::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  if (Button == mbLeft) {
    if (FFixedClickDown) {
      FFixedClickDown = false;
      const TGridCoord cell = MouseCoord(X, Y);
      // It counts as a click only if the button is released over the same fixed cell in which it
      // was pressed.
      if (cell.X == FSizingIndex && cell.Y == FSizingPos) FixedCellClick(cell.X, cell.Y);
    }
    FGridState = gsNormal;
    FSizingIndex = -1;
  }
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TCustomGrid::WMSetCursorGrid(TWMSetCursor& Message) {
  if (Message.HitTest() == HTCLIENT && FHandle) {
    TPoint p;
    GetCursorPos(&p);
    p = ScreenToClient(p);
    // The sizing cursor stays for the whole drag, even when the pointer leaves the narrow border
    // zone. Result 1 together with the early return keeps the inherited handler from setting
    // another cursor.
    if (FGridState == gsColSizing || ColBorderAt(p.X, p.Y) >= 0) {
      ::SetCursor(Screen->Cursors(crHSplit));
      Message.Result = 1;
      return;
    }
    if (FGridState == gsRowSizing || RowBorderAt(p.X, p.Y) >= 0) {
      ::SetCursor(Screen->Cursors(crVSplit));
      Message.Result = 1;
      return;
    }
  }
  TCustomControl::Dispatch(&Message);
}

// The wheel moves the current row rather than just the view, unless the inherited handler has used
// the event. The answer is true even on the last row, so the wheel does not go on to scroll a
// parent.
bool TCustomGrid::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  if (FCurrent.Y < RowCount() - 1) SetRow(FCurrent.Y + 1);
  return true;
}

bool TCustomGrid::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  if (FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
  return true;
}

void TCustomGrid::DoEnter() {
  TCustomControl::DoEnter();
  // The current cell looks different with and without the focus, so it has to be repainted on
  // entering and on leaving.
  Invalidate();
  if (FOptions.Contains(goAlwaysShowEditor) && FOptions.Contains(goEditing)) ShowEditor();
}

void TCustomGrid::DoExit() {
  TCustomControl::DoExit();
  Invalidate();
}

void TCustomGrid::CMFontChangedGrid(TMessage& Message) {
  TCustomControl::Dispatch(&Message);
  // An editor that is already open follows the new font at once; otherwise ShowEditor assigns it
  // at the next opening.
  if (FInplaceEdit) FInplaceEdit->Font()->Assign(Font());
}
