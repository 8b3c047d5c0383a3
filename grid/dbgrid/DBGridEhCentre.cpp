// The grid centre: the behaviours all data grids share and an application may replace in one place, either
// through the centre's events or by giving the grids a centre of its own class.
#include <algorithm>

#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBUtilsEh.h"

IMPLEMENT_CLASS(TDBGridEhCenter, TPersistent)

namespace {
// Null until DBGridEhCenter() first needs a centre, and null again once the shared one is
// destroyed, so a later call builds a fresh one.
TDBGridEhCenter* GSharedCenter = nullptr;

// Deletes whichever centre is shared when the program exits, including one put in by
// SetDBGridEhCenter. A centre destroyed earlier has already cleared the pointer in its destructor,
// so the delete then meets null and does nothing.
void FreeSharedCenter() {
  delete GSharedCenter;
  GSharedCenter = nullptr;
}

// Answers null for a null grid or a grid without a data source, and passes on whatever the source
// holds otherwise. Callers hand the result to FindDataSetHandler without testing it first.
TDataSet* GridDataSet(TCustomDBGridEh* Grid) {
  if (!Grid || !Grid->DataSource()) return nullptr;
  return Grid->DataSource()->DataSet();
}
}  // namespace

// Creates the default centre on first use and registers its cleanup in the same step. The caller
// borrows the pointer and must not keep it across a change of the shared centre.
TDBGridEhCenter* DBGridEhCenter() {
  if (!GSharedCenter) {
    GSharedCenter = new TDBGridEhCenter;
    AddExitProc(&FreeSharedCenter);
  }
  return GSharedCenter;
}

// Swaps the pointer only: the old centre is not deleted, so the caller becomes responsible for the
// one returned, which is null if none had been made yet. Grids registered with the old centre stay
// in its list. Passing null makes the next DBGridEhCenter() call build a default centre.
TDBGridEhCenter* SetDBGridEhCenter(TDBGridEhCenter* NewCenter) {
  TDBGridEhCenter* Old = GSharedCenter;
  GSharedCenter = NewCenter;
  return Old;
}

TDBGridEhCenter::TDBGridEhCenter() = default;

TDBGridEhCenter::~TDBGridEhCenter() {
  // Cleared before the grids are released, so that a grid looking up the shared centre during
  // SetCenter cannot be given the one being destroyed.
  if (GSharedCenter == this) GSharedCenter = nullptr;
  // The grids fall back to the shared centre; the last registered lets go first.
  while (!FGrids.empty()) {
    // The entry is taken off the list before SetCenter runs. The loop holds no iterator across
    // that call, so it still ends correctly if the call leads back to RemoveChangeNotification.
    TCustomDBGridEh* G = FGrids.back();
    FGrids.pop_back();
    // A registered grid may have moved to another centre in the meantime; only one that still
    // points here is reset.
    if (G->Center() == this) G->SetCenter(nullptr);
  }
}

// Ignores null and grids already listed, so a grid appears at most once. The list does not own its
// grids, and the destructor dereferences them, so a grid has to be removed before it is destroyed.
void TDBGridEhCenter::AddChangeNotification(TCustomDBGridEh* Grid) {
  if (Grid && !GridInChangeNotification(Grid)) FGrids.push_back(Grid);
}

// Removing a grid that is not listed changes nothing, and the remaining grids keep their
// registration order, which the destructor follows backwards.
void TDBGridEhCenter::RemoveChangeNotification(TCustomDBGridEh* Grid) {
  FGrids.erase(std::remove(FGrids.begin(), FGrids.end(), Grid), FGrids.end());
}

bool TDBGridEhCenter::GridInChangeNotification(TCustomDBGridEh* Grid) const {
  return std::find(FGrids.begin(), FGrids.end(), Grid) != FGrids.end();
}

// A handler registered for the dataset takes the whole search; SearchGridText runs only when there
// is none. A false from the handler is final and does not start the grid search.
bool TDBGridEhCenter::DefaultLocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                        const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                                        TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh, Integer TimeOut,
                                        const TLocateTextCheckValueEventEh& CheckValueEvent) {
  if (TDataSetHandlerEh* H = FindDataSetHandler(GridDataSet(Grid))) {
    Integer Bits = 0;
    // Packs the option set into an integer, one bit per option ordinal: options with ordinals 0
    // and 2 give 1 | 4 = 5. The loop stops at ltoStopKeyMessageEh, so an option declared after it
    // would not reach the handler unless this bound moves too.
    for (Integer I = 0; I <= Integer(ltoStopKeyMessageEh); ++I)
      if (Options.Contains(TLocateTextOptionEh(I))) Bits |= 1 << I;
    return H->LocateText(Grid, FieldName, Text, Bits, Integer(Direction), Integer(Matching), TimeOut);
  }
  return SearchGridText(Grid, FieldName, Text, Options, Direction, Matching, TimeOut, CheckValueEvent);
}

// An assigned OnLocateText replaces the search completely and its result is returned as it is.
// DefaultLocateText does not test the event, so a handler can call it to get the standard search
// without coming back here.
bool TDBGridEhCenter::LocateText(TCustomDBGridEh* Grid, const String& FieldName, const String& Text,
                                 const TLocateTextOptionsEh& Options, TLocateTextDirectionEh Direction,
                                 TLocateTextMatchingEh Matching, TLocateTextTreeFindRangeEh TreeFindRange,
                                 Integer TimeOut, const TLocateTextCheckValueEventEh& CheckValueEvent) {
  if (OnLocateText) return OnLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
  return DefaultLocateText(Grid, FieldName, Text, Options, Direction, Matching, TreeFindRange, TimeOut,
                           CheckValueEvent);
}

// Leaves Params as the caller filled them. This is the place for a centre class of the
// application's own to adjust cells in all its grids.
void TDBGridEhCenter::GetColCellParams(TCustomDBGridEh* Grid, TColumnEh* Column, bool EditMode,
                                       TColCellParamsEh* Params) {
  (void)Grid, (void)Column, (void)EditMode, (void)Params;
}

// Changes nothing by default. Background and SortMarker are references, so a replacement's changes
// to them reach the caller directly.
void TDBGridEhCenter::GetTitleParams(TCustomDBGridEh* Grid, TColumnEh* Column, TFont* AFont, TColor& Background,
                                     TSortMarkerEh& SortMarker, bool IsDown) {
  (void)Grid, (void)Column, (void)AFont, (void)Background, (void)SortMarker, (void)IsDown;
}

// The result is a flag, not a number of records: 1 when the handler accepts the move, 0 when it
// refuses or when the dataset has no handler. CheckOnly is passed through, so the handler has to
// honour it.
Integer TDBGridEhCenter::DefaultMoveRecords(TCustomDBGridEh* Grid, TBMListEh* BookmarkList, Integer ToIndex,
                                            bool CheckOnly) {
  TDataSetHandlerEh* H = FindDataSetHandler(GridDataSet(Grid));
  return H && H->MoveRecords(Grid, BookmarkList, ToIndex, -1, CheckOnly) ? 1 : 0;
}

Integer TDBGridEhCenter::MoveRecords(TCustomDBGridEh* Grid, TBMListEh* BookmarkList, Integer ToIndex,
                                     bool CheckOnly) {
  return DefaultMoveRecords(Grid, BookmarkList, ToIndex, CheckOnly);
}

// A result of 0 can mean that no handler exists or that the handler itself answered 0; callers
// cannot tell the two apart.
Integer TDBGridEhCenter::DataSetHandlerQuery(TCustomDBGridEh* Grid, const Variant& Query, const Variant& Param1,
                                             const Variant& Param2) {
  TDataSet* DS = GridDataSet(Grid);
  TDataSetHandlerEh* H = FindDataSetHandler(DS);
  return H ? H->DataSetQuery(Grid, DS, Query, Param1, Param2) : 0;
}

// Tries the dataset's handler first, then the global DefaultDataSetTextQueryProcEh. With neither
// present the request is dropped silently.
void TDBGridEhCenter::DataSetHandlerTextQuery(TCustomDBGridEh* Grid, const String& Text,
                                              const String& ColumnFieldName, bool Modal) {
  TDataSet* DS = GridDataSet(Grid);
  if (TDataSetHandlerEh* H = FindDataSetHandler(DS))
    H->TextQuery(Grid, DS, Text, ColumnFieldName, Modal);
  else if (DefaultDataSetTextQueryProcEh)
    DefaultDataSetTextQueryProcEh(Grid, Text, ColumnFieldName, Modal);
}

// Overwrites Text in every case; a null column gives an empty string.
void TDBGridEhCenter::GetColumnTitleText(TCustomDBGridEh*, TColumnEh* Column, String& Text) {
  Text = Column ? Column->Title()->Caption() : String();
}

// The event takes the place of the default filter rather than running before it. A handler that
// wants both has to call DefaultApplyFilter itself.
void TDBGridEhCenter::ApplyFilter(TCustomDBGridEh* Grid) {
  if (OnApplyFilter)
    OnApplyFilter(Grid);
  else
    DefaultApplyFilter(Grid);
}

void TDBGridEhCenter::ApplySorting(TCustomDBGridEh* Grid) {
  if (OnApplySorting)
    OnApplySorting(Grid);
  else
    DefaultApplySorting(Grid);
}

void TDBGridEhCenter::DefaultApplyFilter(TCustomDBGridEh* Grid) {
  TDataSet* DS = GridDataSet(Grid);
  // DS is read only after a handler has been found for it, so FindDataSetHandler must answer null
  // for a grid without a dataset. With no handler the filter request has no effect. The last
  // argument tells the handler whether the dataset is open.
  if (TDataSetHandlerEh* H = FindDataSetHandler(DS)) H->ApplyFilter(Grid, DS, DS->Active());
}

void TDBGridEhCenter::DefaultApplySorting(TCustomDBGridEh* Grid) {
  TDataSet* DS = GridDataSet(Grid);
  // Same rule as in DefaultApplyFilter: the handler is found first and only then is DS asked
  // whether it is open.
  if (TDataSetHandlerEh* H = FindDataSetHandler(DS)) H->ApplySorting(Grid, DS, DS->Active());
}

TPopupMenu* TDBGridEhCenter::GetCellPopupMenu(TCustomDBGridEh* Grid, const TPoint& MousePos, const TGridCoord& Cell,
                                              const TPoint& InCellMousePos, const TCellAreaTypeEh& CellAreaType,
                                              const TGridCoord& InAreaCell, bool InplaceEditorVisible,
                                              TColumnEh* AColumn, TGroupDataTreeNodeEh* AGroupDataNode) {
  return Grid->InternalGetCellPopupMenu(MousePos, Cell, InCellMousePos, CellAreaType, InAreaCell,
                                        InplaceEditorVisible, AColumn, AGroupDataNode);
}

void TDBGridEhCenter::BuildCellPopupMenu(TCustomDBGridEh* Grid, TPopupMenu* PopupMenu, const TGridCoord& Cell,
                                         const TCellAreaTypeEh& CellAreaType, TColumnEh* AColumn) {
  Grid->InternalBuildCellPopupMenu(PopupMenu, Cell, CellAreaType, AColumn);
}

// Maps a marker to the numeric sort order, 1 for smDownEh and 0 for smUpEh. Any other marker
// raises an exception, so callers must rule out an unsorted column beforehand.
Integer TDBGridEhCenter::GetSortOrderForSortMarker(TCustomDBGridEh*, TColumnEh*, TSortMarkerEh SortMarker) {
  switch (SortMarker) {
    case smDownEh: return 1;
    case smUpEh: return 0;
    default: throw Exception("SortOrder for SortMarker None is not defined.");
  }
}

// Chooses the marker a column gets when it is first sorted: smUpEh for text, smDownEh for other
// types and for a column without a field. Through GetSortOrderForSortMarker a string column
// therefore starts with order 0 and an integer column with order 1.
TSortMarkerEh TDBGridEhCenter::GetFirstSortMarkerState(TCustomDBGridEh*, TColumnEh* Column) {
  TField* F = Column ? Column->Field() : nullptr;
  if (!F) return smDownEh;
  if (dynamic_cast<TStringField*>(F)) return smUpEh;
  const TFieldType T = F->DataType();
  // The memo types are recognised by data type, which catches memo fields that are not
  // TStringField objects.
  return T == ftMemo || T == ftFmtMemo || T == ftWideMemo ? smUpEh : smDownEh;
}

Integer TDBGridEhCenter::CalcIndicatorRowNumAreaWidth(TCustomDBGridEh* Grid) {
  return Grid->DefaultCalcIndicatorRowNumAreaWidth();
}

// Works as a list of accepted types: a field type not named in the switch answers false, so a new
// type has to be added here before its columns count as readable text. A column without a field
// answers true, as no type rules it out.
bool TDBGridEhCenter::CanColumnValueReadAsText(TCustomDBGridEh*, TColumnEh* Column) {
  TField* F = Column ? Column->Field() : nullptr;
  if (!F) return true;
  switch (F->DataType()) {
    case ftString: case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
    case ftBCD: case ftDate: case ftTime: case ftDateTime: case ftAutoInc: case ftMemo: case ftFmtMemo:
    case ftFixedChar: case ftWideString: case ftLargeint: case ftADT: case ftVariant: case ftGuid:
    case ftTimeStamp: case ftFMTBcd: case ftFixedWideChar: case ftWideMemo: case ftOraTimeStamp:
    case ftOraInterval: case ftLongWord: case ftShortint: case ftByte: case ftExtended: case ftSingle:
      return true;
    default:
      return false;
  }
}

// Comparable and readable as text are one and the same rule here, so extending the type list above
// changes both answers.
bool TDBGridEhCenter::ColumnValueTypeIsComparable(TCustomDBGridEh* Grid, TColumnEh* Column) {
  return CanColumnValueReadAsText(Grid, Column);
}

// PopupMenu is a reference to the pointer, so either the event or the default builder can put a
// different menu in its place for the caller.
void TDBGridEhCenter::BuildIndicatorTitleMenu(TCustomDBGridEh* Grid, TPopupMenu*& PopupMenu) {
  if (OnBuildIndicatorTitleMenu)
    OnBuildIndicatorTitleMenu(Grid, PopupMenu);
  else
    DefaultBuildIndicatorTitleMenu(Grid, PopupMenu);
}

// Here the event runs ahead of the default action instead of replacing it. Processed starts as
// false, so a handler that never touches it leaves the default action in force; setting it to true
// suppresses that action.
void TDBGridEhCenter::CellMouseClick(TCustomDBGridEh* Grid, const TGridCoord& Cell, TMouseButton Button,
                                     TShiftState Shift, Integer X, Integer Y) {
  bool Processed = false;
  if (OnCellMouseClick) OnCellMouseClick(Grid, Cell, Button, Shift, X, Y, Processed);
  if (!Processed) DefaultCellMouseClick(Grid, Cell, Button, Shift, X, Y);
}

void TDBGridEhCenter::DefaultCellMouseClick(TCustomDBGridEh*, const TGridCoord&, TMouseButton, TShiftState, Integer,
                                            Integer) {}

void TDBGridEhCenter::IndicatorTitleMouseDown(TCustomDBGridEh* Grid, const TGridCoord& Cell, TMouseButton Button,
                                              TShiftState Shift, Integer X, Integer Y) {
  bool Processed = false;
  if (OnIndicatorTitleMouseDown) OnIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y, Processed);
  if (!Processed) DefaultIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y);
}

// Second stage of a chain: the centre's event came first, now the grid's own event is asked, and
// the grid's built-in action runs last. Setting Processed at either event stops everything after
// it. The flag starts afresh here, since this stage is reached only when the centre's event left
// it false.
void TDBGridEhCenter::DefaultIndicatorTitleMouseDown(TCustomDBGridEh* Grid, const TGridCoord& Cell,
                                                     TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  bool Processed = false;
  if (Grid->OnIndicatorTitleMouseDown) Grid->OnIndicatorTitleMouseDown(Grid, Cell, Button, Shift, X, Y, Processed);
  if (!Processed) Grid->DefaultIndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
}
