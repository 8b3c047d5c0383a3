// The owner-drawn grid, the grid of strings and the grids' published properties.
#include "framework/controls/Grids.h"

#include <algorithm>

// TCustomDrawGrid hands its cell questions to event handlers, while TStringGrid keeps texts and
// objects in FCells. TStringGridStrings presents one row or column of a TStringGrid as a list and
// reads and writes through that grid, so it has no copy that could go stale.
IMPLEMENT_CLASS(TCustomDrawGrid, TCustomGrid)
IMPLEMENT_CLASS(TDrawGrid, TCustomDrawGrid)
IMPLEMENT_CLASS(TStringGridStrings, TStrings)
IMPLEMENT_CLASS(TStringGrid, TCustomDrawGrid)

namespace {
// Condition for storing Color: a color taken from the parent is not the control's own, so it does
// not count as stored.
bool IsColorStored(TControl* C) { return !C->ParentColor(); }

// The initializer calls RegisterClasses during static initialization, so both grid classes are
// registered without an explicit call.
const bool GridsStringRegistered = [] {
  RegisterClasses({TDrawGrid::StaticClass(), TStringGrid::StaticClass()});
  return true;
}();
}  // namespace

PUBLISHED_BEGIN(TCustomGrid)
PUBLISH_PROPERTY(BorderStyle, &TCustomGrid::BorderStyle, &TCustomGrid::SetBorderStyle).Default(bsSingle);
PUBLISH_PROPERTY(Color, &TControl::Color, &TControl::SetColor).Type(TColorTypeInfo()).Stored(&IsColorStored)
    .Default(clWindow);
PUBLISH_PROPERTY(ColCount, &TCustomGrid::ColCount, &TCustomGrid::SetColCount).Default(5);
PUBLISH_PROPERTY(DefaultColWidth, &TCustomGrid::DefaultColWidth, &TCustomGrid::SetDefaultColWidth).Default(64);
PUBLISH_PROPERTY(DefaultRowHeight, &TCustomGrid::DefaultRowHeight, &TCustomGrid::SetDefaultRowHeight).Default(24);
PUBLISH_PROPERTY(DefaultDrawing, &TCustomGrid::DefaultDrawing, &TCustomGrid::SetDefaultDrawing).Default(true);
PUBLISH_PROPERTY(DrawingStyle, &TCustomGrid::DrawingStyle, &TCustomGrid::SetDrawingStyle).Default(gdsThemed);
PUBLISH_PROPERTY(FixedColor, &TCustomGrid::FixedColor, &TCustomGrid::SetFixedColor)
    .Type(TColorTypeInfo())
    .Default(clBtnFace);
PUBLISH_PROPERTY(FixedCols, &TCustomGrid::FixedCols, &TCustomGrid::SetFixedCols).Default(1);
PUBLISH_PROPERTY(RowCount, &TCustomGrid::RowCount, &TCustomGrid::SetRowCount).Default(5);
PUBLISH_PROPERTY(FixedRows, &TCustomGrid::FixedRows, &TCustomGrid::SetFixedRows).Default(1);
PUBLISH_PROPERTY(GridLineWidth, &TCustomGrid::GridLineWidth, &TCustomGrid::SetGridLineWidth).Default(1);
PUBLISH_PROPERTY(Options, &TCustomGrid::Options, &TCustomGrid::SetOptions)
    .Default(TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect});
PUBLISH_PROPERTY(ScrollBars, &TCustomGrid::ScrollBars, &TCustomGrid::SetScrollBars).Default(ssBoth);
PUBLISH_PROPERTY(TabStop, &TWinControl::TabStop, &TWinControl::SetTabStop).Default(true);
PUBLISH_EVENT(OnFixedCellClick);
PUBLISH_EVENT(OnTopLeftChanged);
PUBLISHED_END

PUBLISHED_BEGIN(TCustomDrawGrid)
PUBLISH_EVENT(OnColumnMoved);
PUBLISH_EVENT(OnDrawCell);
PUBLISH_EVENT(OnGetEditMask);
PUBLISH_EVENT(OnGetEditText);
PUBLISH_EVENT(OnRowMoved);
PUBLISH_EVENT(OnSelectCell);
PUBLISH_EVENT(OnSetEditText);
PUBLISHED_END

// ---- TCustomDrawGrid ----------------------------------------------------------------------------------------
void TCustomDrawGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  if (OnDrawCell) OnDrawCell(this, ACol, ARow, ARect, AState);
}

// A cell can be selected unless an OnSelectCell handler clears the flag, which starts as true.
bool TCustomDrawGrid::SelectCell(Integer ACol, Integer ARow) {
  bool can = true;
  if (OnSelectCell) OnSelectCell(this, ACol, ARow, can);
  return can;
}

// The text is empty unless an OnGetEditText handler fills it in. TStringGrid overrides this to
// start from the stored text.
String TCustomDrawGrid::GetEditText(Integer ACol, Integer ARow) {
  String s;
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, s);
  return s;
}

// Passes the value on and keeps nothing. TStringGrid stores the value first and then calls this.
void TCustomDrawGrid::SetEditText(Integer ACol, Integer ARow, const String& Value) {
  if (OnSetEditText) OnSetEditText(this, ACol, ARow, Value);
}

String TCustomDrawGrid::GetEditMask(Integer ACol, Integer ARow) {
  String s;
  if (OnGetEditMask) OnGetEditMask(this, ACol, ARow, s);
  return s;
}

// ---- TStringGridStrings -------------------------------------------------------------------------------------
Integer TStringGridStrings::GetCount() const {
  // With no grid the list is empty, so an index fails the bounds checks in the methods below.
  if (!FGrid) return 0;
  // A column view runs over the rows and a row view over the columns, so the count follows the
  // grid's current size.
  return FIsCol ? FGrid->RowCount() : FGrid->ColCount();
}

String TStringGridStrings::Get(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  // FIndex is the view's fixed column or row and Index runs along it: with FIndex 2, Get(3) reads
  // column 2, row 3 in a column view and column 3, row 2 in a row view. If the grid has shrunk
  // past FIndex, CheckCell throws.
  return FIsCol ? FGrid->Cells(FIndex, Index) : FGrid->Cells(Index, FIndex);
}

TObject* TStringGridStrings::GetObject(Integer Index) const {
  if (Index < 0 || Index >= GetCount()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  return FIsCol ? FGrid->Objects(FIndex, Index) : FGrid->Objects(Index, FIndex);
}

void TStringGridStrings::Put(Integer Index, const String& S) {
  if (Index < 0 || Index >= GetCount()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  if (FIsCol) FGrid->SetCells(FIndex, Index, S);
  else FGrid->SetCells(Index, FIndex, S);
}

void TStringGridStrings::PutObject(Integer Index, TObject* AObject) {
  if (Index < 0 || Index >= GetCount()) Error(QStringLiteral("List index out of bounds (%d)"), Index);
  if (FIsCol) FGrid->SetObjects(FIndex, Index, AObject);
  else FGrid->SetObjects(Index, FIndex, AObject);
}

// Empties both text and object of each cell but leaves the count as it is, since the count is the
// grid's size.
void TStringGridStrings::Clear() {
  for (Integer i = 0; i < GetCount(); ++i) {
    Put(i, String());
    PutObject(i, nullptr);
  }
}

// Emptiness is judged by the text alone, so a cell that holds just an object is filled and keeps
// that object. The result is -1 when no cell has an empty text.
Integer TStringGridStrings::Add(const String& S) {
  // A row or column of a grid has its fixed length: Add fills the first empty cell.
  for (Integer i = 0; i < GetCount(); ++i)
    if (Get(i).isEmpty()) {
      Put(i, S);
      return i;
    }
  return -1;
}

// An entry is a cell of the grid, so removal is refused with an exception instead of shifting the
// other cells.
void TStringGridStrings::Delete(Integer) {
  throw EInvalidGridOperation("Grid rows and columns cannot be deleted through their strings");
}

void TStringGridStrings::Insert(Integer, const String&) {
  throw EInvalidGridOperation("Grid rows and columns cannot be inserted through their strings");
}

// ---- TStringGrid --------------------------------------------------------------------------------------------
TStringGrid::TStringGrid(TComponent* AOwner) : TCustomDrawGrid(AOwner) {}

// A destructor's body runs before the members are destroyed, so Destroying() is called while
// FCells and the row and column views still exist.
TStringGrid::~TStringGrid() { Destroying(); }

void TStringGrid::CheckCell(Integer ACol, Integer ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
    throw EInvalidGridOperation("Grid index out of range");
}

// FCells is sparse: a cell without an entry reads as empty. The key is row first, then column, the
// reverse of the parameter order, and each lookup must keep to that.
String TStringGrid::Cells(Integer ACol, Integer ARow) const {
  CheckCell(ACol, ARow);
  auto it = FCells.find({ARow, ACol});
  return it == FCells.end() ? String() : it->second.Text;
}

void TStringGrid::SetCells(Integer ACol, Integer ARow, const String& Value) {
  CheckCell(ACol, ARow);
  // operator[] creates a missing entry with empty text, so setting an empty string on an untouched
  // cell returns below without a repaint.
  TCell& c = FCells[{ARow, ACol}];
  if (c.Text == Value) return;
  c.Text = Value;
  InvalidateCell(ACol, ARow);
}

TObject* TStringGrid::Objects(Integer ACol, Integer ARow) const {
  CheckCell(ACol, ARow);
  auto it = FCells.find({ARow, ACol});
  return it == FCells.end() ? nullptr : it->second.Object;
}

// Replaces the pointer and does not delete the previous object. No repaint is needed, because
// DrawCell shows texts and not objects.
void TStringGrid::SetObjects(Integer ACol, Integer ARow, TObject* Value) {
  CheckCell(ACol, ARow);
  FCells[{ARow, ACol}].Object = Value;
}

// The view is made on first use and kept in FColViews, so later calls for the same index return
// the same object. The grid owns it, and callers must not delete it.
TStrings* TStringGrid::Cols(Integer Index) {
  if (Index < 0 || Index >= ColCount()) throw EInvalidGridOperation("Grid index out of range");
  auto& v = FColViews[Index];
  if (!v) v = std::make_unique<TStringGridStrings>(this, true, Index);
  return v.get();
}

// Writes the whole column: cells past the end of Value become empty, a null Value empties them
// all, and surplus strings are ignored. With 5 rows and 3 strings, rows 3 and 4 are emptied.
void TStringGrid::SetCols(Integer Index, TStrings* Value) {
  TStrings* c = Cols(Index);
  for (Integer i = 0; i < c->Count(); ++i) c->SetStrings(i, Value && i < Value->Count() ? Value->Strings(i) : String());
}

// Works like Cols, with its own cache FRowViews; the false passed to the view makes it run along a
// row.
TStrings* TStringGrid::Rows(Integer Index) {
  if (Index < 0 || Index >= RowCount()) throw EInvalidGridOperation("Grid index out of range");
  auto& v = FRowViews[Index];
  if (!v) v = std::make_unique<TStringGridStrings>(this, false, Index);
  return v.get();
}

void TStringGrid::SetRows(Integer Index, TStrings* Value) {
  TStrings* r = Rows(Index);
  for (Integer i = 0; i < r->Count(); ++i) r->SetStrings(i, Value && i < Value->Count() ? Value->Strings(i) : String());
}

void TStringGrid::DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) {
  if (DefaultDrawing()) {
    auto it = FCells.find({ARow, ACol});
    if (it != FCells.end() && !it->second.Text.isEmpty()) {
      // With a clear brush the text does not paint over the background that is already in the
      // cell.
      Canvas()->Brush()->SetStyle(bsClear);
      Canvas()->TextRect(ARect, ARect.Left + 2, ARect.Top + 2, it->second.Text);
    }
  }
  // The handler runs after the text, so what it paints lies on top. It is called with
  // DefaultDrawing off as well.
  TCustomDrawGrid::DrawCell(ACol, ARow, ARect, AState);
}

String TStringGrid::GetEditText(Integer ACol, Integer ARow) {
  // The handler gets the stored text as its starting value and may replace it for editing, without
  // changing FCells.
  String s = Cells(ACol, ARow);
  if (OnGetEditText) OnGetEditText(this, ACol, ARow, s);
  return s;
}

void TStringGrid::SetEditText(Integer ACol, Integer ARow, const String& Value) {
  // The value is stored before the event, so a handler that reads Cells sees the new text.
  SetCells(ACol, ARow, Value);
  TCustomDrawGrid::SetEditText(ACol, ARow, Value);
}

void TStringGrid::ColumnMoved(Integer FromIndex, Integer ToIndex) {
  // The cells move with their column.
  std::map<std::pair<Integer, Integer>, TCell> moved;
  // A separate map is filled because renumbering in place would overwrite neighbours that have not
  // moved yet. Moving column 1 to 3 turns 1 into 3, 2 into 1 and 3 into 2, while columns outside
  // that range keep their number.
  for (auto& [k, v] : FCells) {
    Integer c = k.second;
    if (c == FromIndex) c = ToIndex;
    else if (FromIndex < ToIndex && c > FromIndex && c <= ToIndex) --c;
    else if (FromIndex > ToIndex && c >= ToIndex && c < FromIndex) ++c;
    moved[{k.first, c}] = v;
  }
  FCells.swap(moved);
  // The cells are already in their new places when the inherited method runs.
  TCustomDrawGrid::ColumnMoved(FromIndex, ToIndex);
}

void TStringGrid::RowMoved(Integer FromIndex, Integer ToIndex) {
  // The same renumbering on the row half of the key: moving row 3 to 1 turns 3 into 1, 1 into 2
  // and 2 into 3.
  std::map<std::pair<Integer, Integer>, TCell> moved;
  for (auto& [k, v] : FCells) {
    Integer r = k.first;
    if (r == FromIndex) r = ToIndex;
    else if (FromIndex < ToIndex && r > FromIndex && r <= ToIndex) --r;
    else if (FromIndex > ToIndex && r >= ToIndex && r < FromIndex) ++r;
    moved[{r, k.second}] = v;
  }
  FCells.swap(moved);
  TCustomDrawGrid::RowMoved(FromIndex, ToIndex);
}

void TStringGrid::SizeChanged(Integer OldColCount, Integer OldRowCount) {
  // Cells that fell outside the grid are gone; growing again shows empty cells.
  for (auto it = FCells.begin(); it != FCells.end();) {
    // erase returns the following iterator, so the loop steps on by itself only when nothing was
    // removed.
    if (it->first.first >= RowCount() || it->first.second >= ColCount()) it = FCells.erase(it);
    else ++it;
  }
  TCustomDrawGrid::SizeChanged(OldColCount, OldRowCount);
}
