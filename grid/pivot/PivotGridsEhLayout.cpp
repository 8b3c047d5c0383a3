// The pivot grid's layout: the source cell array built from the axis and aggregate tables, the visible
// axis (collapsed groups hidden, lines reordered by sorting) mapped onto it, sizes, and the data source's
// notifications.
#include <algorithm>
#include <utility>

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/pivot/PivotGridsEh.h"

// Turns a data source's axis and aggregate tables into an array of cells, then decides which array
// lines the grid shows and at what size. A full rebuild runs in a fixed order: reset, fill the
// array, write subtotals into it, optionally move subtotal rows, build and sort the axis trees,
// derive the visible maps, size the grid. Expanding or collapsing a group starts again at the tree
// sorting, because the array itself stays valid. These steps share the data area's start
// (FStartDataCol, FStartDataRow) and the visible-to-source maps, so visible positions and array
// positions must be kept apart.
IMPLEMENT_CLASS(TPivotCellEh, TPersistent)
IMPLEMENT_CLASS(TCustomPivotGridEh, TCustomGridEh)
IMPLEMENT_CLASS(TPivotGridEh, TCustomPivotGridEh)

const TPivotGridOptionsEh TCustomPivotGridEh::DefaultPivotOptions{
    pgoColSizingEh,        pgoEditingEh,       pgoWantTabEh,      pgoFieldDraggingEh, pgoGrandTotalColumnEh,
    pgoGrandTotalRowEh,    pgoDataSortingEh,   pgoDataFiltersEh};

// MakePivotGridArray relies on these defaults: both border lines start drawn and are switched off
// only where neighbouring cells should look joined. A master position of -1 means there is none,
// since 0 is a valid array index.
void TPivotCellEh::Clear() {
  CelType = sctEmptyEh;
  Value = Variant();
  ArrayValue.clear();
  PivotField = nullptr;
  RowsTreeNode = ColsTreeNode = nullptr;
  ColVisible = RowVisible = true;
  DrawDownLine = DrawRightLine = true;
  DrawFilterButton = false;
  Expanded = true;
  ShowValue = true;
  ShowGroupingSign = false;
  HorzAggrLevelCol = HorzAggrLevelRow = VertAggrLevelCol = VertAggrLevelRow = 0;
  MasterCol = MasterRow = -1;
  VisColsGroupFlatNodePos = VisRowsGroupFlatNodePos = -1;
}

namespace {
// Out is reset first, so a table that is missing, closed or has fewer fields than KeyCount gives
// an axis with no lines. The first KeyCount fields are taken as the keys, in field order.
void ReadAxisLines(TPivotMemTableEh* T, Integer KeyCount, TPivotAxisLinesEh& Out) {
  Out = TPivotAxisLinesEh();
  Out.KeyCount = KeyCount;
  if (!T || !T->Active() || T->FieldCount() < KeyCount) return;
  TField* RecType = T->FindField(PivotRecTypeFieldNameEh);
  T->DisableControls();
  // The guard enables the controls again on every way out, including an exception thrown while
  // reading a record.
  auto Enable = ScopeGuard([&] { T->EnableControls(); });
  for (T->First(); !T->Eof(); T->Next()) {
    std::vector<Variant> Keys(static_cast<size_t>(KeyCount));
    for (Integer I = 0; I < KeyCount; ++I) Keys[size_t(I)] = T->Fields()->Fields(I)->Value();
    Out.Keys.push_back(std::move(Keys));
    // Keys and RecType grow together, one entry per line, so one index serves both. Without a
    // record type field each line counts as ordinary data, type 0.
    Out.RecType.push_back(RecType ? RecType->AsInteger() : 0);
  }
}

// Reads an aggregate table one record at a time, as the grid walks its axis lines.
// An aggregate record's key matches key AxisKey of axis line N: both cleared, or both keys of the same value (a
// Null key matching a Null key), so a Null key never stands for a total.
bool AggrKeyMatches(const Variant& Key, bool Cleared, const TPivotAxisLinesEh& Lines, Integer N, Integer AxisKey) {
  // The last "%RecType" keys of a subtotal or grand-total line are cleared.
  const bool AxisCleared = AxisKey >= Lines.KeyCount - Lines.RecType[size_t(N)];
  // With KeyCount 3 and a RecType of 1, only key 2 is cleared; with a RecType of 3, all three are.
  // When both sides are cleared the values are not compared at all.
  return Cleared == AxisCleared && (AxisCleared || PivotKeysSameEh(Key, Lines.Keys[size_t(N)][size_t(AxisKey)]));
}

// Forward-only cursor that buffers the current record. It expects the key fields first and the
// value fields straight after them, and it keeps the table's controls disabled for as long as it
// lives, so its scope should be kept short.
class TAggrReader {
 public:
  TAggrReader(TPivotMemTableEh* T, Integer AKeyCount, Integer AValueCount)
      : FTable(T), FKeyCount(AKeyCount), FValueCount(AValueCount) {
    // An unusable table is treated as one with no records: FTable becomes null, Eof answers true,
    // and the destructor has nothing to enable.
    if (!T || !T->Active() || T->FieldCount() < AKeyCount + AValueCount) {
      FTable = nullptr;
      return;
    }
    FLevel = T->FindField(PivotForGridAggrLevelFieldNameEh);
    T->DisableControls();
    T->First();
    Load();
  }
  ~TAggrReader() {
    if (FTable) FTable->EnableControls();
  }
  bool Eof() const { return !FTable || FTable->Eof(); }
  // Call only while Eof is false, because FTable may be null otherwise.
  void Next() {
    FTable->Next();
    Load();
  }
  // The reference points into a buffer that the next Load overwrites, so copy the value if it must
  // outlive Next. If the table had no records the buffer is empty and no index is valid.
  const Variant& Key(Integer I) const { return FKeys[size_t(I)]; }
  // A cleared key (a total's) is stored Unassigned; a Null key is a key like any other.
  bool Cleared(Integer I) const { return FCleared[size_t(I)]; }
  bool KeyMatches(Integer I, const TPivotAxisLinesEh& Lines, Integer N, Integer AxisKey) const {
    return AggrKeyMatches(Key(I), Cleared(I), Lines, N, AxisKey);
  }
  const Variant& Value(Integer I) const { return FValues[size_t(I)]; }
  // A table without the level field reports level 0 for its records.
  Integer AggrLevel() const { return FLevel ? FLevel->AsInteger() : 0; }

 private:
  void Load() {
    // At the end the buffers keep the last record's contents, so callers have to test Eof before
    // trusting a key or value.
    if (Eof()) return;
    FKeys.resize(size_t(FKeyCount));
    FValues.resize(size_t(FValueCount));
    FCleared.assign(size_t(FKeyCount), false);
    const TMemoryRecordEh* Rec = FTable->Rec();
    for (Integer I = 0; I < FKeyCount; ++I) {
      TField* F = FTable->Fields()->Fields(I);
      FKeys[size_t(I)] = F->Value();
      // FieldNo counts from one while the record's data counts from zero. The cleared state is
      // taken from the stored record rather than from the field's Value; a position outside the
      // stored data leaves the key marked as not cleared.
      const size_t Pos = size_t(F->FieldNo() - 1);
      if (Rec && Pos < std::as_const(*Rec).Data().size())
        FCleared[size_t(I)] = std::as_const(*Rec).Data()[Pos].IsEmpty();
    }
    // Values start right after the keys: with 3 keys, value 0 is field 3.
    for (Integer I = 0; I < FValueCount; ++I) FValues[size_t(I)] = FTable->Fields()->Fields(FKeyCount + I)->Value();
  }
  TPivotMemTableEh* FTable;
  Integer FKeyCount, FValueCount;
  TField* FLevel = nullptr;
  std::vector<Variant> FKeys, FValues;
  std::vector<bool> FCleared;
};
}  // namespace

// ---- construction ----------------------------------------------------------------------------------------------

TCustomPivotGridEh::TCustomPivotGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) {
  FPivotOptions = DefaultPivotOptions;
  // Both trees must exist before EmptyGridData runs at the end of the constructor, since it clears
  // them and rebuilds their flat lists.
  FRowsAxisTree = std::make_unique<TPivotAxisGroupingTreeEh>(this, padVerticalEh, TPivotAxisTreeNodeEh::StaticClass());
  FColsAxisTree =
      std::make_unique<TPivotAxisGroupingTreeEh>(this, padHorizontalEh, TPivotAxisTreeNodeEh::StaticClass());
  FDrawParams = std::make_unique<TPivotCellDrawParamsEh>();
  FGridCellParams = CreateGridCellParams();
  FProgressPanel = new TPivotProgressIndicatorPanelEh(this);
  FProgressPanel->SetParent(this);
  ApplyGridOptions();
  // The horizontal bar and its panel were made by the engine's constructor, before this class's factories
  // could answer: they are replaced by the pivot grid's own.
  delete FHorzScrollBar;
  FHorzScrollBar = CreateScrollBar(Integer(sbHorizontal));
  delete FHorzScrollBarPanelControl;
  FHorzScrollBarPanelControl = CreateHorzScrollBarPanel();
  EmptyGridData();
}

TCustomPivotGridEh::~TCustomPivotGridEh() {
  // Unregister first, so the data source does not go on notifying a grid that is being destroyed.
  if (FPivotDataSource) FPivotDataSource->UnRegisterChanges(this);
  FPivotDataSource = nullptr;
  delete FGridCellParams;
  FGridCellParams = nullptr;
}

HResult TCustomPivotGridEh::QueryInterface(const TGUID& IID, void** Obj) {
  // The notification interface is tried first; other identifiers go on to the base grid.
  return GetInterfaceOf<IPivotDataSourceNotificationEh>(this, IID, Obj) ? S_OK
                                                                        : TCustomGridEh::QueryInterface(IID, Obj);
}

void TCustomPivotGridEh::SetPivotDataSource(TPivotDataSourceEh* Value) {
  // When Relink returns false nothing is rebuilt or repainted.
  if (!TPivotDataSourceEh::Relink(FPivotDataSource, Value, this)) return;
  if (DataSourceIsEmpty())
    EmptyGridData();
  else
    RebuildGrid();
  Invalidate();
}

void TCustomPivotGridEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGridEh::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPivotDataSource) {
    // The pointer is dropped before the reset, so that anything running under EmptyGridData finds
    // no data source instead of the component being removed.
    FPivotDataSource = nullptr;
    EmptyGridData();
  }
}

void TCustomPivotGridEh::ApplyGridOptions() {
  // The option set is built afresh from this fixed base on each call, so an engine option set
  // elsewhere is lost the next time the pivot options change.
  TGridOptionsEh O{goFixedVertLineEh,         goFixedHorzLineEh,         goVertLineEh,  goHorzLineEh,
                   goDrawFocusSelectedEh,     goContraVertBoundaryLineEh, goContraHorzBoundaryLineEh,
                   goRangeSelectEh};
  if (FPivotOptions.Contains(pgoRowSizingEh)) O << goRowSizingEh;
  if (FPivotOptions.Contains(pgoColSizingEh)) O << goColSizingEh;
  if (FPivotOptions.Contains(pgoEditingEh)) O << goEditingEh;
  if (FPivotOptions.Contains(pgoWantTabEh)) O << goTabsEh;
  SetOptions(O);
}

void TCustomPivotGridEh::SetPivotOptions(const TPivotGridOptionsEh& Value) {
  if (FPivotOptions == Value) return;
  // Only the grand-total options feed MakePivotGridArray, so only a change in one of them calls
  // for a rebuild. The other options take effect through ApplyGridOptions and the repaint.
  const bool Totals = FPivotOptions.Contains(pgoGrandTotalColumnEh) != Value.Contains(pgoGrandTotalColumnEh) ||
                      FPivotOptions.Contains(pgoGrandTotalRowEh) != Value.Contains(pgoGrandTotalRowEh);
  FPivotOptions = Value;
  ApplyGridOptions();
  if (Totals && !DataSourceIsEmpty()) RebuildGrid();
  Invalidate();
}

void TCustomPivotGridEh::SetPivotDefaultColWidth(Integer Value) {
  if (FDefaultColWidth == Value) return;
  FDefaultColWidth = Value;
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::SetRowHeight(Integer Value) {
  if (FRowHeight == Value) return;
  FRowHeight = Value;
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::SetRowLines(Integer Value) {
  if (FRowLines == Value) return;
  FRowLines = Value;
  SetRowHeightsColumnWidths();
}

void TCustomPivotGridEh::SetRowAggrBeforeData(bool Value) {
  if (FRowAggrBeforeData == Value) return;
  FRowAggrBeforeData = Value;
  // The order of subtotal rows is fixed in the cell array itself, so changing it needs a full
  // rebuild rather than a new visible map.
  if (!DataSourceIsEmpty()) RebuildGrid();
}

TStrings* TCustomPivotGridEh::ActualRowFlds() const {
  return FPivotDataSource ? FPivotDataSource->ActualRowFlds() : nullptr;
}
TStrings* TCustomPivotGridEh::ActualColFlds() const {
  return FPivotDataSource ? FPivotDataSource->ActualColFlds() : nullptr;
}
TValueFieldsCollectionEh* TCustomPivotGridEh::ActualValueFields() const {
  return FPivotDataSource ? FPivotDataSource->ActualValueFields() : nullptr;
}
TPivotFieldsEh* TCustomPivotGridEh::PivotFields() const {
  return FPivotDataSource ? FPivotDataSource->PivotFields() : nullptr;
}
Integer TCustomPivotGridEh::ActualRowFldsCount() const { return ActualRowFlds() ? ActualRowFlds()->Count() : 0; }
Integer TCustomPivotGridEh::ActualColFldsCount() const { return ActualColFlds() ? ActualColFlds()->Count() : 0; }
Integer TCustomPivotGridEh::ActualValueFieldsCount() const {
  return ActualValueFields() ? ActualValueFields()->Count() : 0;
}

bool TCustomPivotGridEh::DataSourceIsEmpty() const { return !FPivotDataSource || FPivotDataSource->DataIsEmpty(); }

// Counts grid columns, not totals: with three value fields a shown grand total takes three
// columns. The placeholder layout without data reports one.
Integer TCustomPivotGridEh::GrandTotalColCount() const {
  if (DataSourceIsEmpty()) return 1;
  return FShowGrandTotalCols ? std::max(1, ActualValueFieldsCount()) : 0;
}

Integer TCustomPivotGridEh::GrandTotalRowCount() const { return FShowGrandTotalRows ? 1 : 0; }

// ---- the cell array ---------------------------------------------------------------------------------------------

void TCustomPivotGridEh::SetPivotGridArraySize(Integer AColCount, Integer ARowCount) {
  // The outer index is the column and the inner one the row, as in Cell(Col, Row). Cells that
  // survive the resize are reused, so each one is cleared to remove what the previous layout left
  // in it.
  FPivotGridArray.resize(size_t(std::max(0, AColCount)));
  for (TPivotCellColumnEh& Column : FPivotGridArray) {
    Column.resize(size_t(std::max(0, ARowCount)));
    for (auto& C : Column) {
      if (!C) C = std::make_unique<TPivotCellEh>();
      C->Clear();
    }
  }
}

// With both row settings at zero the height is one text line plus 4. Otherwise it is lines times
// text height plus FRowHeight: a text height of 16 with 2 lines and FRowHeight 6 gives 38, and
// FRowLines 0 leaves FRowHeight alone.
Integer TCustomPivotGridEh::DefaultRowHeightForFont() {
  Canvas()->Font()->Assign(Font());
  TEXTMETRIC TM;
  GetTextMetrics(Canvas()->Handle(), &TM);
  const Integer TextH = TM.tmHeight + TM.tmExternalLeading;
  if (FRowHeight != 0 || FRowLines != 0) return TextH * FRowLines + FRowHeight;
  return TextH + 4;
}

// Resets everything to a fixed placeholder of 3 columns by 4 rows. RebuildGrid also uses it as its
// first step, so any state that must survive a rebuild, such as the data sort, has to be saved
// before the call.
void TCustomPivotGridEh::EmptyGridData() {
  FDataSortColNum = -1;
  FStartDataRow = 2;
  FStartDataCol = 1;
  FValsCapDeltaRow = 0;
  FShowGrandTotalCols = FShowGrandTotalRows = true;
  FRowAxisLines = TPivotAxisLinesEh();
  FColAxisLines = TPivotAxisLinesEh();
  FRowsAxisTree->Clear();
  FColsAxisTree->Clear();
  // The flat lists are rebuilt straight after the trees are cleared, so that they do not go on
  // naming nodes of the old layout.
  FRowsAxisTree->BuildFlatList();
  FColsAxisTree->BuildFlatList();
  FPivotArrayDataColCount = FPivotArrayDataRowCount = 0;
  SetPivotGridArraySize(3, 4);
  Cell(1, 0)->CelType = sctFieldNameForColEh;
  Cell(0, 1)->CelType = sctFieldNameForRowEh;
  Cell(1, 1)->CelType = sctAxisValueEh;
  Cell(0, 2)->CelType = sctAxisValueEh;
  Cell(1, 2)->CelType = sctDataEh;
  Cell(1, 2)->ShowValue = false;
  FVisPivotColCount = FFullVisPivotColCount = 3;
  FVisPivotColAffix = 0;
  FVisPivotRowCount = 4;
  // Empty maps make VisPivotPosToSrcArrayPos return positions unchanged, which suits the
  // placeholder, where visible and array positions are the same.
  FVisColToSrc.clear();
  FVisRowToSrc.clear();
  FVisCaptionCells.clear();
  FRowsCaptionExpandedState.clear();
  SetContraColCount(0);
  SetContraRowCount(0);
  SetFixedColCount(1);
  SetFixedRowCount(1);
  SetColCount(3);
  SetRowCount(4);
  // The constructor also comes through here, and measuring text on the canvas needs a window
  // handle.
  if (HandleAllocated()) {
    Canvas()->Font()->Assign(Font());
    const Integer H = Canvas()->TextHeight("Wg") + 4;
    for (Integer R = 0; R < FullRowCount(); ++R) SetRowHeights(R, H);
    for (Integer C = 0; C < FullColCount(); ++C) SetColWidths(C, H * 3);
  }
  Invalidate();
}

// Needs a data source that has data. Array columns are the R row keys, then V columns for each
// column-axis line, then C spare ones. Array rows are the column field captions, C rows of column
// keys, a row of value captions when there are two or more values, then the row-axis lines.
// Subtotals along the column axis are completed later by AggregateGridForColumns.
void TCustomPivotGridEh::MakePivotGridArray() {
  TPivotDataSourceEh* DS = FPivotDataSource;
  TStrings* RowFlds = DS->ActualRowFlds();
  TStrings* ColFlds = DS->ActualColFlds();
  // V is at least 1, so a pivot without value fields still gets one array column per column-axis
  // line.
  const Integer R = RowFlds->Count(), C = ColFlds->Count(), V = std::max(1, ActualValueFieldsCount());
  ReadAxisLines(DS->RowsTable(), R, FRowAxisLines);
  ReadAxisLines(DS->ColsTable(), C, FColAxisLines);
  FValsCapDeltaRow = V >= 2 ? 1 : 0;
  FStartDataCol = R;
  // With R = 2, C = 1 and V = 2, data starts at column 2 and row 3: row 0 holds field captions,
  // row 1 the column keys and row 2 the value captions.
  FStartDataRow = C + FValsCapDeltaRow + 1;
  FPivotArrayDataColCount = FColAxisLines.Count() * V;
  FPivotArrayDataRowCount = FRowAxisLines.Count();
  // The line count includes the total. Two lines mean one data line and its total, which would
  // only repeat it, so a grand total appears from three lines on.
  FShowGrandTotalCols = FColAxisLines.Count() > 2 && FPivotOptions.Contains(pgoGrandTotalColumnEh);
  FShowGrandTotalRows = FRowAxisLines.Count() > 2 && FPivotOptions.Contains(pgoGrandTotalRowEh);
  // The C extra columns at the right keep room for the column field captions when there are fewer
  // data columns than column fields. MakeVisPivotGridArray maps its filler columns onto them.
  SetPivotGridArraySize(C + FPivotArrayDataColCount + FStartDataCol, FPivotArrayDataRowCount + FStartDataRow);
  FDataSortColNum = -1;
  TPivotFieldsEh* Fields = DS->PivotFields();
  auto FieldOf = [&](TStrings* Flds, Integer I) -> TPivotFieldEh* {
    return Fields ? Fields->FindFieldByName(Flds->Strings(I)) : nullptr;
  };
  auto CaptionOf = [&](TPivotMemTableEh* T, TPivotFieldEh* F, Integer I) -> String {
    if (F) return F->DisplayName();
    TField* TF = T && T->Active() && I < T->FieldCount() ? T->Fields()->Fields(I) : nullptr;
    return TF ? TF->DisplayLabel() : String();
  };

  // Row axis.
  std::vector<Integer> GroupStart(size_t(R), -1);
  for (Integer F = 0; F < R; ++F) {
    TPivotFieldEh* PF = FieldOf(RowFlds, F);
    // Row field captions sit in the row directly above the data, FStartDataRow - 1.
    TPivotCellEh* Cap = Cell(F, FValsCapDeltaRow + C);
    Cap->CelType = sctFieldNameForRowEh;
    Cap->PivotField = PF;
    Cap->Value = CaptionOf(DS->RowsTable(), PF, F);
    Cap->VertAggrLevelRow = R - F - 1;
    Cap->DrawFilterButton = PF != nullptr;
  }
  String FirstValueDescription;
  if (ActualValueFieldsCount() > 0) FirstValueDescription = ActualValueFields()->Items(0)->DisplayDescription();
  for (Integer N = 0; N < FRowAxisLines.Count(); ++N) {
    const Integer Row = FStartDataRow + N;
    const Integer RecType = FRowAxisLines.RecType[size_t(N)];
    const std::vector<Variant>& Keys = FRowAxisLines.Keys[size_t(N)];
    for (Integer F = 0; F < R; ++F) {
      TPivotCellEh* Cel = Cell(F, Row);
      Cel->CelType = sctAxisValueEh;
      Cel->VertAggrLevelRow = RecType;
      Cel->VertAggrLevelCol = R - F - 1;
      Cel->PivotField = FieldOf(RowFlds, F);
      Cel->Value = Keys[size_t(F)];
      // A key continues the group above only if it and every key to its left equal those of the
      // previous line. The same city under another country therefore starts a new group.
      bool Continues = N > 0;
      for (Integer I = 0; Continues && I <= F; ++I)
        Continues = PivotKeysSameEh(FRowAxisLines.Keys[size_t(N - 1)][size_t(I)], Keys[size_t(I)]);
      // A repeated key is left blank, except in the last uncleared key of a subtotal line, which
      // labels the subtotal. With R = 3 and RecType 1 that is F = 1: for the keys (A, B, cleared)
      // B is shown again while A stays blank.
      if (Continues && !(RecType > 0 && R - RecType == F + 1)) {
        Cel->ShowValue = false;
        Cel->MasterRow = GroupStart[size_t(F)];
        Cell(F, Row - 1)->DrawDownLine = false;
      } else if (Continues) {
        Cel->ShowValue = true;
      } else {
        Cel->ShowValue = true;
        // With a single row key that has no pivot field behind it there is no key worth showing,
        // so the line carries the first value field's description instead.
        if (!Cel->PivotField && F == 0 && R == 1 && RecType == 0) Cel->Value = FirstValueDescription;
        // The innermost field has nothing below it to collapse, and total lines are not groups, so
        // neither gets a sign.
        Cel->ShowGroupingSign = F < R - 1 && RecType == 0;
        GroupStart[size_t(F)] = Row;
      }
      // Joins a total's label with the cleared cells to its right. With R = 3, a RecType of 1
      // opens the line after column 1, and a RecType of 3 opens those after columns 0 and 1.
      if (RecType > 0 && F >= R - RecType - 1 && F < R - 1) Cel->DrawRightLine = false;
    }
  }

  // Column axis.
  const bool HaveColumnFields = DS->ColumnFields()->Count() > 0;
  const bool HaveRowFields = DS->RowFields()->Count() > 0;
  for (Integer I = 0; I < C; ++I) {
    TPivotFieldEh* PF = FieldOf(ColFlds, I);
    TPivotCellEh* Cap = Cell(R + I, 0);
    Cap->CelType = sctFieldNameForColEh;
    Cap->PivotField = PF;
    Cap->Value = CaptionOf(DS->ColsTable(), PF, I);
    Cap->ShowValue = HaveColumnFields;
    Cap->HorzAggrLevelCol = C - I - 1;
    Cap->DrawFilterButton = PF != nullptr;
  }
  FRowsCaptionExpandedState.assign(size_t(C), true);
  for (Integer M = 0; M < FColAxisLines.Count(); ++M) {
    const Integer Col = R + M * V;
    const Integer RecType = FColAxisLines.RecType[size_t(M)];
    const std::vector<Variant>& Keys = FColAxisLines.Keys[size_t(M)];
    // The last column-axis line is taken to be the grand total, whatever its record type says.
    const bool GrandTotal = M == FColAxisLines.Count() - 1;
    for (Integer F = 0; F < C; ++F) {
      TPivotCellEh* Cel = Cell(Col, F + 1);
      Cel->CelType = sctAxisValueEh;
      Cel->HorzAggrLevelCol = RecType;
      Cel->HorzAggrLevelRow = C - F - 1;
      Cel->PivotField = FieldOf(ColFlds, F);
      Cel->Value = Keys[size_t(F)];
      bool Continues = M > 0;
      for (Integer I = 0; Continues && I <= F; ++I)
        Continues = PivotKeysSameEh(FColAxisLines.Keys[size_t(M - 1)][size_t(I)], Keys[size_t(I)]);
      // Same rule as on the row axis, turned sideways: a repeated key is blank and joined to the
      // cell at its left, and only the label of a subtotal shows its key again.
      if (Continues && !(RecType > 0 && C - RecType == F + 1)) {
        Cel->ShowValue = false;
        Cell(Col - 1, F + 1)->DrawRightLine = false;
      } else if (Continues) {
        Cel->ShowValue = HaveRowFields;
      } else {
        Cel->ShowValue = true;
        Cel->ShowGroupingSign = F < C - 1 && RecType == 0;
      }
      if (RecType > 0 && F >= C - RecType - 1 && F < C - 1) Cel->DrawDownLine = false;
      for (Integer I = 1; I < V; ++I) {
        // The line's other value columns carry the same key without showing it, and the lines
        // between them are opened, so the V cells look like one wide heading.
        TPivotCellEh* More = Cell(Col + I, F + 1);
        More->Value = Cel->Value;
        More->DrawDownLine = Cel->DrawDownLine;
        More->HorzAggrLevelCol = RecType;
        More->ShowValue = false;
        Cell(Col + I - 1, F + 1)->DrawRightLine = false;
      }
      if (GrandTotal && !FShowGrandTotalCols)
        for (Integer I = 0; I < V; ++I) Cell(Col + I, F + 1)->ColVisible = false;
    }
    if (FValsCapDeltaRow > 0)
      for (Integer I = 0; I < V; ++I) {
        TPivotCellEh* Cap = Cell(Col + I, C + 1);
        Cap->CelType = sctValuesColCaptionEh;
        // FValsCapDeltaRow is set only for two or more value fields, so ActualValueFields cannot
        // be null here.
        Cap->Value = ActualValueFields()->Items(I)->PivotFieldName();
        Cap->HorzAggrLevelCol = RecType;
      }
  }
  for (Integer X = R + FPivotArrayDataColCount; X < PivotGridArrayColCount(); ++X)
    for (Integer Y = 1; Y < C; ++Y) Cell(X, Y)->DrawDownLine = false;

  // Data: ResultAggrTable holds, in the order rows then columns, every pair that has records.
  TAggrReader Aggr(DS->ResultAggrTable(), R + C, V);
  for (Integer N = 0; N < FRowAxisLines.Count(); ++N) {
    for (Integer M = 0; M < FColAxisLines.Count(); ++M) {
      bool Match = !Aggr.Eof();
      for (Integer I = 0; Match && I < R; ++I) Match = Aggr.KeyMatches(I, FRowAxisLines, N, I);
      for (Integer I = 0; Match && I < C; ++I) Match = Aggr.KeyMatches(R + I, FColAxisLines, M, I);
      const bool RowTotal = FRowAxisLines.RecType[size_t(N)] > 0, ColTotal = FColAxisLines.RecType[size_t(M)] > 0;
      for (Integer I = 0; I < V; ++I) {
        TPivotCellEh* Cel = Cell(R + M * V + I, FStartDataRow + N);
        // Where a row total and a column total cross, the row total decides the cell type.
        Cel->CelType = RowTotal ? sctVertAggregateData : ColTotal ? sctHorzAggregateData : sctDataEh;
        Cel->Value = Match ? Aggr.Value(I) : Null();
        Cel->ShowValue = true;
      }
      if (Match) Aggr.Next();
    }
  }
}

// Writes the aggregates from TransResultAggrTable over cells that MakePivotGridArray has already
// filled, so it must run after it. In this table the column keys come before the row keys, the
// reverse of ResultAggrTable.
void TCustomPivotGridEh::AggregateGridForColumns() {
  TPivotDataSourceEh* DS = FPivotDataSource;
  TPivotMemTableEh* T = DS->TransResultAggrTable();
  FTransRecs.clear();
  FTransPos = 0;
  if (!T || !T->Active() || T->IsEmpty() || !DS->BaseTable() || !DS->BaseTable()->Active() ||
      DS->BaseTable()->IsEmpty())
    return;
  const Integer R = ActualRowFldsCount(), C = ActualColFldsCount(), V = std::max(1, ActualValueFieldsCount());
  // The reader lives only as long as this loop, so the table's controls are enabled again before
  // the levels are worked through.
  for (TAggrReader Rd(T, C + R, V); !Rd.Eof(); Rd.Next()) {
    TPivotTransRecEh Rec;
    // A cleared key is kept Unassigned, apart from a Null key.
    for (Integer I = 0; I < C + R; ++I) Rec.Keys.push_back(Rd.Cleared(I) ? Variant() : Rd.Key(I));
    for (Integer I = 0; I < V; ++I) Rec.Vals.push_back(Rd.Value(I));
    Rec.Level = Rd.AggrLevel();
    FTransRecs.push_back(std::move(Rec));
  }
  // The copied records are released even when a level pass throws.
  auto Free = ScopeGuard([&] { FTransRecs.clear(); });
  // Levels go from C down to 1: with C = 3 the passes are 3, 2 and 1. FTransPos carries on from
  // one pass to the next.
  for (Integer I = 0; I < C; ++I) AggregateGridForColumnsLevel(C - I);
}

// Consumes the run of records of one level, beginning where the previous pass stopped. Within a
// level the records must be ordered by column line and then by row line, because the sweep goes
// through the pairs once and never turns back.
void TCustomPivotGridEh::AggregateGridForColumnsLevel(Integer ColsLevel) {
  const Integer R = ActualRowFldsCount(), C = ActualColFldsCount(), V = std::max(1, ActualValueFieldsCount());
  auto Have = [&] { return FTransPos < FTransRecs.size() && FTransRecs[FTransPos].Level == ColsLevel; };
  // Records left over at the start of a pass must belong to its level. A level with no records is
  // accepted only once the whole list is used up; otherwise the table's level order is broken and
  // the layout stops here.
  if (FTransPos < FTransRecs.size() && !Have())
    throw Exception("Algorithmic error: ForGridAggrLevel=" + IntToStr(FTransRecs[FTransPos].Level) +
                    ": i=" + IntToStr(ColsLevel));
  // The last column line, the grand total, is left out; its cells keep the values
  // MakePivotGridArray gave them.
  for (Integer M = 0; Have() && M < FColAxisLines.Count() - 1; ++M) {
    for (Integer N = 0; Have() && N < FRowAxisLines.Count(); ++N) {
      const TPivotTransRecEh& Rec = FTransRecs[FTransPos];
      bool Match = true;
      for (Integer I = 0; Match && I < C; ++I)
        Match = AggrKeyMatches(Rec.Keys[size_t(I)], Rec.Keys[size_t(I)].IsEmpty(), FColAxisLines, M, I);
      for (Integer I = 0; Match && I < R; ++I)
        Match = AggrKeyMatches(Rec.Keys[size_t(C + I)], Rec.Keys[size_t(C + I)].IsEmpty(), FRowAxisLines, N, I);
      if (!Match) continue;
      for (Integer I = 0; I < V; ++I) {
        TPivotCellEh* Cel = Cell(R + M * V + I, FStartDataRow + N);
        Cel->Value = Rec.Vals[size_t(I)];
        Cel->ShowValue = true;
        Cel->DrawDownLine = Cel->DrawRightLine = true;
        // Cells already typed as a total keep their type; only plain data cells are changed.
        if (Cel->CelType == sctDataEh) Cel->CelType = sctVertAggregateData;
      }
      ++FTransPos;
    }
  }
  // Records of this level that matched no line pair are passed over.
  while (Have()) ++FTransPos;
}

// Moves each subtotal row in front of the lines it sums up. It must run before the trees are
// built, because MakeVisPivotGridArray uses their AxisPos as an offset into the array's rows.
void TCustomPivotGridEh::MoveAggrRowBeforeData() {
  const Integer R = ActualRowFldsCount();
  if (R < 2) return;
  // Start holds, for each subtotal level, the row where its current group begins. Open marks a
  // level whose subtotal has just been moved, so the next data line starts its next group.
  std::vector<Integer> Start(size_t(R), FStartDataRow);
  std::vector<bool> Open(size_t(R), false);
  const Integer Last = PivotGridArrayRowCount() - 1;  // the grand-total line stays last
  for (Integer Row = FStartDataRow; Row < Last; ++Row) {
    const Integer E = Cell(0, Row)->VertAggrLevelRow;
    if (E == 0) {
      for (Integer L = 1; L < R; ++L)
        if (Open[size_t(L)]) {
          Start[size_t(L)] = Row;
          Open[size_t(L)] = false;
        }
      continue;
    }
    // A total over all row keys belongs to no group and stays where it is.
    if (E >= R) continue;
    const Integer Col = R - E - 1;
    const Integer S = Start[size_t(E)];
    // The rows are about to trade places: the line now above the subtotal becomes the group's last
    // and needs its bottom line, while the subtotal becomes the first and must join the line below
    // it.
    Cell(Col, Row)->DrawDownLine = false;
    Cell(Col, Row - 1)->DrawDownLine = true;
    // The group label moves to the subtotal, so the first data line hides its own. The E - 1 lower
    // subtotals have already moved ahead of that line: with a group starting at row 4 and E = 2,
    // it now stands at row 5.
    if (S + E - 1 < Row) Cell(Col, S + E - 1)->ShowValue = false;
    for (TPivotCellColumnEh& Column : FPivotGridArray)
      std::rotate(Column.begin() + S, Column.begin() + Row, Column.begin() + Row + 1);
    Open[size_t(E)] = true;
  }
}

void TCustomPivotGridEh::MakeRowSortingTree() {
  FRowsAxisTree->BuildTree();
  FRowsAxisTree->BindToKeyValueStates();
  FRowsAxisTree->SetGridArrayAxisNums();
  ResortRowSortingTree();
}

void TCustomPivotGridEh::MakeColSortingTree() {
  FColsAxisTree->BuildTree();
  // Only the column tree is tied to its axis table records, since column widths are kept in them.
  FColsAxisTree->BindToBaseAxisRecs();
  FColsAxisTree->BindToKeyValueStates();
  FColsAxisTree->SetGridArrayAxisNums();
  ResortColSortingTree();
}

// FDataSortColNum is a column of the source array, not a visible one. While it is negative, each
// tree level follows its own field's sort order; otherwise the rows are sorted by that column's
// data. A column beyond the array causes no sorting.
void TCustomPivotGridEh::ResortRowSortingTree() {
  TStrings* RowFlds = ActualRowFlds();
  if (FDataSortColNum < 0) {
    // If the first row field has no pivot field object, no level is sorted and the tree keeps its
    // order. Later fields without one are sorted ascending.
    if (RowFlds && RowFlds->Count() > 0 && dynamic_cast<TPivotFieldEh*>(RowFlds->Objects(0)))
      for (Integer I = 0; I < RowFlds->Count(); ++I) {
        auto* F = dynamic_cast<TPivotFieldEh*>(RowFlds->Objects(I));
        FRowsAxisTree->SortData(I + 1, I, F ? F->SortOrder() : soAscEh);
      }
  } else if (FDataSortColNum < PivotGridArrayColCount()) {
    FRowsAxisTree->SortData(-1, FDataSortColNum, FDataSortOrder);
  }
  FRowsAxisTree->SetVisArrayGridNums();
  // The flat list has to follow the sort, because MakeVisPivotGridArray takes the order of visible
  // rows from it.
  FRowsAxisTree->BuildFlatList();
  VerifyStructure("TPivotAxisGroupingTreeEh (the rows' tree)", FRowsAxisTree->FlatListCount(),
                  [this] { return FRowsAxisTree->CheckConsistency(); });
}

// There is no sort step here: data sorting rearranges rows only, and the columns keep the tree's
// order.
void TCustomPivotGridEh::ResortColSortingTree() {
  FColsAxisTree->SetVisArrayGridNums();
  FColsAxisTree->BuildFlatList();
  VerifyStructure("TPivotAxisGroupingTreeEh (the columns' tree)", FColsAxisTree->FlatListCount(),
                  [this] { return FColsAxisTree->CheckConsistency(); });
}

void TCustomPivotGridEh::UpdateLevelExpansionFlags() {
  const Integer R = ActualRowFldsCount(), C = ActualColFldsCount();
  for (Integer I = 0; I < R; ++I)
    if (FValsCapDeltaRow + C < PivotGridArrayRowCount())
      Cell(I, FValsCapDeltaRow + C)->Expanded = FRowsAxisTree->GetExpandedCounts(I + 1) > 0;
  FRowsCaptionExpandedState.assign(size_t(C), true);
  for (Integer I = 0; I < C; ++I) FRowsCaptionExpandedState[size_t(I)] = FColsAxisTree->GetExpandedCounts(I + 1) > 0;
}

// Builds the column field captions for row 0 by visible position. The source array cannot supply
// them, as its captions sit at fixed columns that the visible map may reorder or hide. It needs
// the visible column count and the caption states from UpdateLevelExpansionFlags to be set
// beforehand.
void TCustomPivotGridEh::FillGridDataForActualRowFlds() {
  TStrings* ColFlds = ActualColFlds();
  const Integer Count = std::max(0, FFullVisPivotColCount - FStartDataCol);
  FVisCaptionCells.resize(size_t(Count));
  for (auto& P : FVisCaptionCells) {
    if (!P) P = std::make_unique<TPivotCellEh>();
    P->Clear();
  }
  if (!ColFlds) return;
  const Integer C = ColFlds->Count();
  const bool HaveColumnFields = FPivotDataSource->ColumnFields()->Count() > 0;
  TPivotMemTableEh* CT = FPivotDataSource->ColsTable();
  for (Integer I = 0; I < C && I < Count; ++I) {
    TPivotCellEh* Cap = FVisCaptionCells[size_t(I)].get();
    Cap->CelType = sctFieldNameForColEh;
    TField* TF = CT && CT->Active() && I < CT->FieldCount() ? CT->Fields()->Fields(I) : nullptr;
    TPivotFieldEh* PF = PivotFields() && TF ? PivotFields()->FindFieldByName(TF->FieldName()) : nullptr;
    Cap->Value = PF ? PF->DisplayName() : TF ? TF->DisplayLabel() : String();
    Cap->ShowValue = HaveColumnFields;
    Cap->HorzAggrLevelCol = C - I - 1;
    Cap->Expanded = RowsCaptionExpandedState(I);
    Cap->PivotField = PF;
    Cap->DrawFilterButton = PF != nullptr;
  }
}

void TCustomPivotGridEh::MakeVisPivotGridArray() {
  FVisRowToSrc.clear();
  FVisColToSrc.clear();
  if (DataSourceIsEmpty()) {
    FVisPivotColCount = FFullVisPivotColCount = PivotGridArrayColCount();
    FVisPivotRowCount = PivotGridArrayRowCount();
    FVisPivotColAffix = 0;
    SetRowHeightsColumnWidths();
    return;
  }
  const Integer V = std::max(1, ActualValueFieldsCount()), C = ActualColFldsCount();
  for (Integer I = 0; I < FRowsAxisTree->FlatListCount(); ++I)
    FVisRowToSrc.push_back(FStartDataRow + FRowsAxisTree->FlatList(I)->AxisPos);
  // The grand-total row is not in the flat list; it is the array's last row and is added at the
  // end.
  if (GrandTotalRowCount() > 0) FVisRowToSrc.push_back(PivotGridArrayRowCount() - 1);
  for (Integer I = 0; I < FColsAxisTree->FlatListCount(); ++I)
    for (Integer K = 0; K < V; ++K) FVisColToSrc.push_back(FStartDataCol + FColsAxisTree->FlatList(I)->AxisPos + K);
  const Integer Gtc = GrandTotalColCount();
  // The grand total's columns are the last Gtc data columns: with data starting at column 2, 8
  // data columns and Gtc = 2, they are array columns 8 and 9.
  for (Integer K = 0; K < Gtc; ++K) FVisColToSrc.push_back(FStartDataCol + FPivotArrayDataColCount - Gtc + K);
  FVisPivotRowCount = Integer(FVisRowToSrc.size()) + FStartDataRow;
  FVisPivotColCount = Integer(FVisColToSrc.size()) + FStartDataCol;
  // Filler columns make room for all column field captions. With FStartDataCol = 1, C = 3 and one
  // visible data column, 1 + 3 - 2 gives 2 of them. There are never more than C, which is the
  // number of spare columns in the array.
  FVisPivotColAffix = std::max(0, FStartDataCol + C - FVisPivotColCount);
  for (Integer K = 0; K < FVisPivotColAffix; ++K) FVisColToSrc.push_back(FStartDataCol + FPivotArrayDataColCount + K);
  FFullVisPivotColCount = FVisPivotColCount + FVisPivotColAffix;
  FillGridDataForActualRowFlds();
  SetRowHeightsColumnWidths();
  VerifyStructure("TCustomPivotGridEh (the cells shown)", FVisPivotRowCount, [this] { return CheckConsistency(); });
}

// The outputs come as row then column, the reverse of the inputs. Fixed rows and columns, and
// positions beyond the maps, are returned unchanged, so the result still needs a range check.
void TCustomPivotGridEh::VisPivotPosToSrcArrayPos(Integer VisCol, Integer VisRow, Integer& SrcRow,
                                                  Integer& SrcCol) const {
  SrcCol = VisCol;
  SrcRow = VisRow;
  if (DataSourceIsEmpty()) return;
  if (VisCol >= FStartDataCol && VisCol - FStartDataCol < Integer(FVisColToSrc.size()))
    SrcCol = FVisColToSrc[size_t(VisCol - FStartDataCol)];
  if (VisRow >= FStartDataRow && VisRow - FStartDataRow < Integer(FVisRowToSrc.size()))
    SrcRow = FVisRowToSrc[size_t(VisRow - FStartDataRow)];
}

// Returns null outside the visible area, so callers have to test the result. Row 0 over the data
// columns comes from the separately built captions rather than the array.
TPivotCellEh* TCustomPivotGridEh::GetVisPivotGridArray(Integer ACol, Integer ARow) const {
  if (ACol < 0 || ARow < 0 || ACol >= FFullVisPivotColCount || ARow >= FVisPivotRowCount) return nullptr;
  if (ARow == 0 && ACol >= FStartDataCol && ACol - FStartDataCol < Integer(FVisCaptionCells.size()))
    return FVisCaptionCells[size_t(ACol - FStartDataCol)].get();
  Integer SrcRow = 0, SrcCol = 0;
  VisPivotPosToSrcArrayPos(ACol, ARow, SrcRow, SrcCol);
  if (SrcCol < 0 || SrcRow < 0 || SrcCol >= PivotGridArrayColCount() || SrcRow >= PivotGridArrayRowCount())
    return nullptr;
  return Cell(SrcCol, SrcRow);
}

void TCustomPivotGridEh::SetRowHeightsColumnWidths() {
  if (FShowingLoadingMode) return;
  // The counts must be set first, since the loops below run over the grid's full rows and columns.
  SetGridSizes(true);
  if (!HandleAllocated()) return;
  const Integer H = DefaultRowHeightForFont();
  for (Integer R = 0; R < FullRowCount(); ++R) SetRowHeights(R, H);
  for (Integer C = 0; C < FullColCount(); ++C) {
    Integer W = FDefaultColWidth;
    if (C < FStartDataCol && ActualRowFlds() && C < ActualRowFlds()->Count()) {
      auto* F = dynamic_cast<TPivotFieldEh*>(ActualRowFlds()->Objects(C));
      if (F && F->DisplayWidth() > 0) W = F->DisplayWidth();
    } else if (C >= FStartDataCol && !DataSourceIsEmpty()) {
      const Integer V = std::max(1, ActualValueFieldsCount());
      // All V columns of a node share one stored width: with FStartDataCol = 2 and V = 2, columns
      // 2 and 3 belong to node 0, and 4 and 5 to node 1. Grand-total and filler columns lie past
      // the flat list and get the default width.
      const Integer Node = (C - FStartDataCol) / V;
      if (Node < FColsAxisTree->FlatListCount()) {
        TMemoryRecordEh* Rec = FColsAxisTree->FlatList(Node)->RefBaseAxisTableRec;
        if (Rec) {
          const Variant Width = Rec->DataValues(PivotWidthFieldNameEh, dvvValueEh);
          // Null, unassigned, 0 and -1 all mean that no width was chosen, so the default stays.
          if (!Width.IsNull() && !Width.IsEmpty() && Width.AsInteger() > 0) W = Width.AsInteger();
        }
      }
    } else if (DataSourceIsEmpty()) {
      // Without data the widths already in force are kept, including those EmptyGridData has just
      // set.
      W = ColWidths(C);
      if (W <= 0) W = FDefaultColWidth;
    }
    SetColWidths(C, W);
  }
}

void TCustomPivotGridEh::SetGridSizes(bool GridSizeChanged) {
  (void)GridSizeChanged;
  const bool Empty = DataSourceIsEmpty();
  const Integer Fixed = Empty ? 1 : std::max(1, FStartDataCol);
  const Integer FixedRows = Empty ? 1 : FStartDataRow;
  const Integer Cols = FFullVisPivotColCount, Rows = std::max(FVisPivotRowCount, FixedRows + 1);
  // Totals held at the far edge are first given back to the scrolling area, so that the sums below
  // cover every line.
  SetContraColCount(0);
  SetContraRowCount(0);
  // At least one column has to stay outside the fixed part, even when the row fields fill all the
  // visible columns.
  SetFixedColCount(std::min(Fixed, std::max(1, Cols - 1)));
  SetFixedRowCount(FixedRows);
  SetColCount(std::max(Cols, FixedColCount() + 1));
  SetRowCount(Rows);
  if (Empty) return;
  // Grand totals that would scroll out of sight stay at the far edge instead.
  const Integer Gtc = FShowGrandTotalCols && FVisPivotColAffix == 0 ? GrandTotalColCount() : 0;
  // The totals are split off only if at least one scrolling column remains beside the fixed ones.
  if (Gtc > 0 && HandleAllocated() && ColCount() - Gtc > FixedColCount()) {
    Int64 Total = 0;
    for (Integer C = 0; C < ColCount(); ++C) Total += ColWidths(C);
    if (Total > ClientWidth()) {
      SetColCount(ColCount() - Gtc);
      SetContraColCount(Gtc);
    }
  }
  if (GrandTotalRowCount() > 0 && HandleAllocated() && RowCount() - 1 > FixedRowCount()) {
    Int64 Total = 0;
    for (Integer R = 0; R < RowCount(); ++R) Total += RowHeights(R);
    if (Total > ClientHeight()) {
      SetRowCount(RowCount() - 1);
      SetContraRowCount(1);
    }
  }
}

void TCustomPivotGridEh::Resize() {
  TCustomGridEh::Resize();
  // Whether the totals fit depends on the client size, so the sizes are worked out again. During a
  // rebuild this is skipped, because the layout is incomplete and RebuildGrid sets the sizes
  // itself.
  if (!DataSourceIsEmpty() && !FRebuilding) SetRowHeightsColumnWidths();
}

// Keeps a new data column width in the node's axis record, from which SetRowHeightsColumnWidths
// reads it back. Resizing one value column thus sets the width for all the value columns of that
// node. Columns without a node are not stored.
void TCustomPivotGridEh::ChangeColWidth(Integer Index, Integer Value) {
  TCustomGridEh::ChangeColWidth(Index, Value);
  if (DataSourceIsEmpty() || Index < FStartDataCol) return;
  const Integer V = std::max(1, ActualValueFieldsCount());
  const Integer Node = (Index - FStartDataCol) / V;
  if (Node < FColsAxisTree->FlatListCount())
    if (TMemoryRecordEh* Rec = FColsAxisTree->FlatList(Node)->RefBaseAxisTableRec)
      Rec->SetDataValues(PivotWidthFieldNameEh, dvvValueEh, Value);
}

void TCustomPivotGridEh::StoreColumnExpanded(TPivotAxisTreeNodeEh* Node) {
  TMemoryRecordEh* Rec = Node->RefBaseAxisTableRec;
  if (!Rec) return;
  const Variant W = Rec->DataValues(PivotWidthFieldNameEh, dvvValueEh);
  const Integer Width = W.IsNull() || W.IsEmpty() ? -1 : W.AsInteger();
  // Collapsing overwrites the stored width with 0. Expanding turns that 0 into -1, while any other
  // width stays as it was. Neither 0 nor -1 is used as a width; both lead to the default.
  if (!Node->Expanded())
    Rec->SetDataValues(PivotWidthFieldNameEh, dvvValueEh, 0);
  else if (Width == 0)
    Rec->SetDataValues(PivotWidthFieldNameEh, dvvValueEh, -1);
}

void TCustomPivotGridEh::RebuildGrid() {
  if (DataSourceIsEmpty()) {
    EmptyGridData();
    return;
  }
  // While this is set, Resize and AxisTreeExpandedChanged return without touching the half-built
  // layout. The guard resets it even if a step throws.
  FRebuilding = true;
  auto Done = ScopeGuard([&] { FRebuilding = false; });
  // Scroll position, focus and data sort are read now because EmptyGridData resets the counts and
  // the sort.
  const Int64 OldLeft = LeftPos(), OldTop = TopPos();
  const TGridCoord OldCell{Col(), Row()};
  const Integer SortCol = FDataSortColNum;
  const TSortOrderEh SortOrder = FDataSortOrder;
  EmptyGridData();
  MakePivotGridArray();
  AggregateGridForColumns();
  if (FRowAggrBeforeData) MoveAggrRowBeforeData();
  // A data sort by a column that still exists survives a rebuild of the same layout.
  if (SortCol >= FStartDataCol && SortCol < FStartDataCol + FPivotArrayDataColCount) {
    FDataSortColNum = SortCol;
    FDataSortOrder = SortOrder;
  }
  MakeRowSortingTree();
  MakeColSortingTree();
  UpdateLevelExpansionFlags();
  MakeVisPivotGridArray();
  Integer NewCol = std::min(std::max(OldCell.X, FixedColCount()), FullColCount() - 1);
  Integer NewRow = std::min(std::max(OldCell.Y, FixedRowCount()), FullRowCount() - 1);
  // A cell that now lies among the totals held at the edge is brought back to the last scrolling
  // column, and likewise for rows.
  if (NewCol >= ColCount()) NewCol = ColCount() - 1;
  if (NewRow >= RowCount()) NewRow = RowCount() - 1;
  FocusCell(std::max(NewCol, FixedColCount()), std::max(NewRow, FixedRowCount()), true);
  SetLeftTopPos(OldLeft, OldTop);
  Invalidate();
}

// Does the part of a rebuild that expansion affects: order, flags and visible maps. The cell array
// and the trees are reused. A tree other than the column one is taken as the row tree.
void TCustomPivotGridEh::AxisTreeExpandedChanged(TPivotAxisGroupingTreeEh* Tree) {
  if (FRebuilding || DataSourceIsEmpty()) return;
  if (Tree == FColsAxisTree.get())
    ResortColSortingTree();
  else
    ResortRowSortingTree();
  UpdateLevelExpansionFlags();
  MakeVisPivotGridArray();
  const Integer NewCol = std::min(std::max(Col(), FixedColCount()), ColCount() - 1);
  const Integer NewRow = std::min(std::max(Row(), FixedRowCount()), RowCount() - 1);
  FocusCell(NewCol, NewRow, true);
  Invalidate();
}

void TCustomPivotGridEh::SetColLevelExpanded(Integer Level, bool IsExpanded, const Variant& Keys) {
  (void)Keys;
  // Despite the method's name, this acts on the row tree. Level counts from the innermost field
  // while the tree counts from the outermost: with three row fields, Level 2 becomes tree level 1,
  // the first field.
  FRowsAxisTree->SetLevelExpanded(ActualRowFldsCount() - Level, IsExpanded);
}

void TCustomPivotGridEh::SetRowLevelExpanded(Integer Level, bool IsExpanded, const Variant& Keys) {
  (void)Keys;
  const Integer C = ActualColFldsCount();
  // L is the field's index and the tree level is one more: with C = 3 and Level 2, L is 0 and the
  // tree level is 1.
  const Integer L = C - Level - 1;
  if (L >= 0 && L < Integer(FRowsCaptionExpandedState.size())) FRowsCaptionExpandedState[size_t(L)] = IsExpanded;
  FColsAxisTree->SetLevelExpanded(C - Level, IsExpanded);
}

// Returns the first fault found, or an empty string when everything agrees. The trees are checked
// first, as the later checks read their flat lists.
String TCustomPivotGridEh::CheckConsistency() const {
  String Fault = FRowsAxisTree->CheckConsistency();
  if (Fault.isEmpty()) Fault = FColsAxisTree->CheckConsistency();
  if (!Fault.isEmpty()) return Fault;
  for (size_t I = 0; I < FVisRowToSrc.size(); ++I)
    if (FVisRowToSrc[I] < FStartDataRow || FVisRowToSrc[I] >= PivotGridArrayRowCount())
      return "visible row " + IntToStr(Integer(I)) + " maps outside the cell array";
  for (size_t I = 0; I < FVisColToSrc.size(); ++I)
    if (FVisColToSrc[I] < FStartDataCol || FVisColToSrc[I] >= PivotGridArrayColCount())
      return "visible column " + IntToStr(Integer(I)) + " maps outside the cell array";
  // Every visible row line's axis cell refers to the node the flat list names.
  for (Integer I = 0; I < FRowsAxisTree->FlatListCount(); ++I) {
    TPivotAxisTreeNodeEh* Node = FRowsAxisTree->FlatList(I);
    // Relies on MakeVisPivotGridArray having put the flat list's rows at the start of the map, in
    // the same order and before the grand total.
    const Integer Row = FVisRowToSrc[size_t(I)];
    const Integer Col = std::max(0, Node->Level() - 1);
    if (Col < PivotGridArrayColCount() && Cell(Col, Row)->RowsTreeNode != Node)
      return "row line " + IntToStr(I) + " (" + Node->Text() + ") is not tied to its node";
  }
  return String();
}

// ---- the data source's notifications -----------------------------------------------------------------------------

void TCustomPivotGridEh::PivotStructureChanged(TPivotDataSourceEh* Sender) {
  (void)Sender;
  // The cells describe the old structure, so they are dropped at once; new ones come with a later
  // PivotDataChanged.
  EmptyGridData();
  if (OnGridDefinitionChanged) OnGridDefinitionChanged(this);
}

void TCustomPivotGridEh::PivotDefinitionChanged(TPivotDataSourceEh* Sender) {
  (void)Sender;
  // Here the cells stay on screen; only the listener is told.
  if (OnGridDefinitionChanged) OnGridDefinitionChanged(this);
}

void TCustomPivotGridEh::PivotDataChanged(TPivotDataSourceEh* Sender) {
  (void)Sender;
  if (DataSourceIsEmpty())
    EmptyGridData();
  else
    RebuildGrid();
}

void TCustomPivotGridEh::PivotDataBuildStarted(TPivotDataSourceEh* Sender) { (void)Sender; }

void TCustomPivotGridEh::PivotDataBuildAborted(TPivotDataSourceEh* Sender) {
  (void)Sender;
  // An aborted build leaves the placeholder layout in place of the earlier result.
  EmptyGridData();
}

void TCustomPivotGridEh::PivotDataBuildFinished(TPivotDataSourceEh* Sender) {
  (void)Sender;
  HideProgressPanel();
  if (FBuildLoadingStarted) {
    // The flag is cleared before the call, so FinishLoadingStatus runs once for each loading state
    // that was started.
    FBuildLoadingStarted = false;
    FinishLoadingStatus();
  }
}

PUBLISHED_BEGIN(TPivotGridEh)
  PUBLISH_PROPERTY(PivotDataSource, &TPivotGridEh::PivotDataSource, &TPivotGridEh::SetPivotDataSource);
PUBLISHED_END

namespace {
// Forms that hold a pivot grid and its data source read them back by class name.
const bool Registered = [] {
  // The constant exists only so that this lambda runs during static initialisation and registers
  // the classes without an explicit call.
  RegisterClasses({TPivotGridEh::StaticClass(), TPivotDataSourceEh::StaticClass()});
  return true;
}();
}  // namespace
