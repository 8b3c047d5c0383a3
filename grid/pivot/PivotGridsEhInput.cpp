// What the user does in a pivot grid: expanding and collapsing groups and levels, sorting by a field or a data
// column, dragging field captions, copying cells, editing a data cell (written only when exactly one source
// record lies behind it) and reading cut texts in tool tips.
#include <algorithm>

#include "framework/controls/Dialogs.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEhFilterDropDown.h"
#include "grid/pivot/PivotGridsEh.h"

// Turns mouse, key, drag and scroll input on a pivot grid into changes of its layout, sorting,
// filter or source data. Mouse-down handles expand signs and filter buttons and remembers a
// caption that may be dragged; the later click sorts, unless a drag has started or the press hit
// one of those areas. A drop changes the row and column field lists and rebuilds the grid. Typed
// text waits in FEditText until the editor closes or the current cell moves, and is then checked,
// written to the source record and followed by a rebuild.
IMPLEMENT_CLASS(TPivotDataCellEditorParamsEh, TPersistent)
IMPLEMENT_CLASS(TPivotDataCellEditorSetValueParamsEh, TPersistent)
IMPLEMENT_CLASS(TPivotGridDrabObj, TDragControlObject)
IMPLEMENT_CLASS(TPivotGridInplaceEditEh, TInplaceEdit)

namespace {
// The hourglass while the grid rebuilds after a drop; nested uses restore the cursor once.
Integer GBusyCount = 0;
TCursor GSavedCursor = crDefault;
struct TBusyCursor {
  TBusyCursor() {
    // The cursor is saved by the outermost instance alone. An inner one would save the hourglass,
    // which would then stay on the screen after the work is done.
    if (GBusyCount++ == 0 && Screen) {
      GSavedCursor = Screen->Cursor();
      Screen->SetCursor(crHourGlass);
    }
  }
  ~TBusyCursor() {
    if (--GBusyCount == 0 && Screen) Screen->SetCursor(GSavedCursor);
  }
};

bool IsFieldCaption(const TPivotCellEh* P) {
  return P && (P->CelType == sctFieldNameForRowEh || P->CelType == sctFieldNameForColEh);
}
}  // namespace

TPivotDataCellEditorParamsEh::TPivotDataCellEditorParamsEh() : FFont(std::make_unique<TFont>()) {}
TPivotDataCellEditorParamsEh::~TPivotDataCellEditorParamsEh() = default;

// ---- expansion --------------------------------------------------------------------------------------------------

bool TCustomPivotGridEh::InSignArea(const TRect& CellRect, const TPoint& P) const {
  // The sign lies at the reading start of the cell, and the far edge is excluded. For a cell from
  // 100 to 200 and a sign area of 16, X from 100 to 115 hits, or from 184 to 199 in right-to-left
  // reading.
  if (UseRightToLeftAlignment()) return P.X >= CellRect.Right - SignAreaWidth() && P.X < CellRect.Right;
  return P.X >= CellRect.Left && P.X < CellRect.Left + SignAreaWidth();
}

void TCustomPivotGridEh::ToggleFieldCaptionExpanded(TPivotCellEh* P) {
  // The caption's own flag is flipped first, because the level call below passes it on as the new
  // state.
  P->Expanded = !P->Expanded;
  if (P->CelType == sctFieldNameForRowEh)
    SetColLevelExpanded(P->VertAggrLevelRow, P->Expanded, Variant());
  else
    SetRowLevelExpanded(P->HorzAggrLevelCol, P->Expanded, Variant());
  Invalidate();
}

void TCustomPivotGridEh::ToggleAxisCellExpanded(TPivotCellEh* P) {
  const bool Rows = P->RowsTreeNode != nullptr;
  TPivotAxisTreeNodeEh* Node = Rows ? P->RowsTreeNode : P->ColsTreeNode;
  if (!Node || !Node->PivotKeyValueState) return;
  // The new state goes into the key value's state object first. The pass over the tree then copies
  // such states to the nodes, so any nodes that share this object open or close together.
  Node->PivotKeyValueState->SetExpanded(!Node->Expanded());
  TPivotAxisGroupingTreeEh* Tree = Rows ? FRowsAxisTree.get() : FColsAxisTree.get();
  // The whole pass is bracketed as one update of the tree, and AxisTreeExpandedChanged is called
  // once after it instead of for each node.
  Tree->BeginUpdate();
  Tree->ForAllNode(nullptr, false, true, [](TPivotAxisTreeNodeEh* N, TObject*) {
    if (N->PivotKeyValueState) N->SetExpanded(N->PivotKeyValueState->Expanded());
  });
  Tree->EndUpdate();
  if (!Rows) StoreColumnExpanded(Node);
  AxisTreeExpandedChanged(Tree);
  Invalidate();
}

// ---- mouse ------------------------------------------------------------------------------------------------------

void TCustomPivotGridEh::CellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                       const TRect& ACellRect, const TPoint& GridMousePos, const TPoint& CellMousePos) {
  // A new press drops whatever an earlier one left behind; a stale FDragStarted would keep the
  // following click from sorting.
  FDragCell = nullptr;
  FDragPos = -1;
  FDragStarted = false;
  TPivotCellEh* P = GetVisPivotGridArray(Cell.X, Cell.Y);
  // The caption of a group repainted in the top row collapses that group from its sign.
  if (Button == mbLeft && P && P->CelType == sctAxisValueEh && Cell.X < FStartDataCol && Cell.Y == TopRow() &&
      TopRow() > FStartDataRow && P->MasterRow >= 0 && !P->ShowValue && !P->DrawDownLine &&
      InSignArea(ACellRect, GridMousePos) && P->RowsTreeNode) {
    TPivotAxisTreeNodeEh* Node = P->RowsTreeNode;
    // Both the stored state and the node are collapsed, since ToggleAxisCellExpanded later copies
    // the stored states back to the nodes.
    if (Node->PivotKeyValueState) Node->PivotKeyValueState->SetExpanded(false);
    Node->SetExpanded(false);
    // Scrolls to the first flat-list entry that belongs to the collapsed group, so the view does
    // not jump to other data. With FStartDataRow 3 and the entry at index 7, the top row becomes
    // 10.
    for (Integer I = 0; I < FRowsAxisTree->FlatListCount(); ++I)
      if (FRowsAxisTree->FlatList(I) == Node || FRowsAxisTree->FlatList(I)->IsSelfOrDescendantOf(Node)) {
        SetTopRow(FStartDataRow + I);
        break;
      }
    Invalidate();
    // Leaves before the base handler, so this press neither goes through the base grid's cell
    // handling nor prepares a drag.
    return;
  }
  TCustomGridEh::CellMouseDown(Cell, Button, Shift, ACellRect, GridMousePos, CellMousePos);
  if (Button != mbLeft || !P || Shift.Contains(ssDouble)) return;
  FMouseDownPos = GridMousePos;
  FMouseIsDown = true;
  if (IsFieldCaption(P)) {
    // The filter button is tested before the sign and the drag, so a press on it does nothing
    // else.
    if (P->DrawFilterButton && FPivotOptions.Contains(pgoDataFiltersEh) &&
        PtInRect(FilterButtonRect(ACellRect), GridMousePos)) {
      ToggleFilterDropDown(Cell.X, Cell.Y);
      return;
    }
    const Integer Level = P->CelType == sctFieldNameForRowEh ? P->VertAggrLevelRow : P->HorzAggrLevelCol;
    if (Level > 0 && InSignArea(ACellRect, GridMousePos) && (P->CelType == sctFieldNameForRowEh || P->ShowValue)) {
      ToggleFieldCaptionExpanded(P);
      return;
    }
    if (P->PivotField) {
      FDragCell = P;
      // The position is counted along the caption's own axis. Row captions start at grid column 0,
      // column captions at FStartDataCol: with FStartDataCol 2, grid column 3 gives 1.
      FDragPos = P->CelType == sctFieldNameForRowEh ? Cell.X : Cell.X - FStartDataCol;
    }
    return;
  }
  if (P->CelType == sctAxisValueEh && P->ShowGroupingSign && InSignArea(ACellRect, GridMousePos))
    ToggleAxisCellExpanded(P);
}

void TCustomPivotGridEh::CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                        const TRect& ACellRect, const TPoint& GridMousePos,
                                        const TPoint& CellMousePos) {
  TCustomGridEh::CellMouseClick(Cell, Button, Shift, ACellRect, GridMousePos, CellMousePos);
  // A click that ended a drag or belongs to a double click does not sort.
  if (Button != mbLeft || Shift.Contains(ssDouble) || !FPivotOptions.Contains(pgoDataSortingEh) || FDragStarted ||
      DataSourceIsEmpty())
    return;
  TPivotCellEh* P = GetVisPivotGridArray(Cell.X, Cell.Y);
  if (!P) return;
  if (IsFieldCaption(P)) {
    if (!P->PivotField) return;
    const Integer Level = P->CelType == sctFieldNameForRowEh ? P->VertAggrLevelRow : P->HorzAggrLevelCol;
    // Repeats the area tests of CellMouseDown, where the press has already toggled the level or
    // the filter list. The two sets of tests must stay in step, or one click would do both.
    if (Level > 0 && InSignArea(ACellRect, GridMousePos)) return;
    if (P->DrawFilterButton && FPivotOptions.Contains(pgoDataFiltersEh) &&
        PtInRect(FilterButtonRect(ACellRect), GridMousePos))
      return;
    SwitchFieldSortOrder(P->PivotField);
    return;
  }
  // The header line directly above the data sorts by the data column under the pointer. The
  // visible position is converted first, because the sort column is kept as a source array
  // position.
  if (Cell.Y == FStartDataRow - 1 && Cell.X >= FStartDataCol) {
    Integer SrcRow = 0, SrcCol = 0;
    VisPivotPosToSrcArrayPos(Cell.X, Cell.Y, SrcRow, SrcCol);
    SetDataSortColumn(SrcCol);
  }
}

void TCustomPivotGridEh::SwitchFieldSortOrder(TPivotFieldEh* Field) {
  // Sorting by a field replaces sorting by a data column; -1 means that no data column is chosen.
  FDataSortColNum = -1;
  Field->SetNextSortOrder();
  // The visible array is made after the tree is sorted, as it has to show the new order.
  ResortRowSortingTree();
  MakeVisPivotGridArray();
  Invalidate();
}

void TCustomPivotGridEh::SetDataSortColumn(Integer SrcCol) {
  // The comparison needs the previous column, so FDataSortColNum is assigned after it. A first
  // click on column 4 sorts descending, a second ascending, and a click on column 6 starts
  // descending again.
  if (FDataSortColNum == SrcCol)
    FDataSortOrder = FDataSortOrder == soAscEh ? soDescEh : soAscEh;
  else
    FDataSortOrder = soDescEh;
  FDataSortColNum = SrcCol;
  ResortRowSortingTree();
  MakeVisPivotGridArray();
  Invalidate();
}

void TCustomPivotGridEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomGridEh::MouseMove(Shift, X, Y);
  // The pointer must move more than 3 pixels on either axis, so a slightly unsteady click still
  // sorts: a move of 3 is ignored, a move of 4 starts the drag.
  if (FMouseIsDown && FDragCell && !FDragStarted && Shift.Contains(ssLeft) &&
      (std::abs(X - FMouseDownPos.X) > 3 || std::abs(Y - FMouseDownPos.Y) > 3)) {
    // Set before BeginDrag so that further mouse moves cannot start a second drag.
    FDragStarted = true;
    BeginDrag(true);
  }
}

void TCustomPivotGridEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomGridEh::MouseUp(Button, Shift, X, Y);
  FMouseIsDown = false;
}

// ---- dragging fields --------------------------------------------------------------------------------------------

void TCustomPivotGridEh::DoStartDrag(TDragObject*& DragObject) {
  TCustomGridEh::DoStartDrag(DragObject);
  // A drag object supplied by the inherited call is kept; the grid's own is made just when there
  // is none.
  if (!DragObject) {
    auto* Obj = new TPivotGridDrabObj(this);
    Obj->DragCell = FDragCell;
    Obj->SetAutoFree(true);
    DragObject = Obj;
  }
}

// Finds where a dropped field would go: the axis, the index in that axis's field list, and where
// the insertion line is drawn. It answers true over field captions alone and changes no field
// list, so DragOver and DragDrop can both use it and agree.
bool TCustomPivotGridEh::FindDropTarget(Integer X, Integer Y, TGridCoord& Cell, bool& ToRows, Integer& DropIndex,
                                        TPoint& LinePos) {
  Cell = MouseCoord(X, Y);
  TPivotCellEh* P = GetVisPivotGridArray(Cell.X, Cell.Y);
  if (!IsFieldCaption(P) || DataSourceIsEmpty()) return false;
  ToRows = P->CelType == sctFieldNameForRowEh;
  const TRect R = CalcCellRect(Cell.X, Cell.Y);
  // The right half of a caption means after it, the left half before it. Over the caption at index
  // 1 of three, the left half gives 1 and the right half gives 2.
  const bool RightEdge = X >= (R.Left + R.Right) / 2;
  DropIndex = ToRows ? Cell.X : Cell.X - FStartDataCol;
  TStrings* Defined = ToRows ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields();
  if (RightEdge && Defined->Count() > 0) ++DropIndex;
  // An axis without fields can still show a caption; the limit then brings the index to 0.
  DropIndex = std::min(DropIndex, Defined->Count());
  LinePos = TPoint(RightEdge ? R.Right : R.Left, R.Top);
  return true;
}

void TCustomPivotGridEh::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TCustomGridEh::DragOver(Source, X, Y, State, Accept);
  TGridCoord Cell;
  bool ToRows = false;
  Integer Index = -1;
  TPoint LinePos;
  // The order of the tests matters: the position is looked up just for this kind of drag object
  // while it is over the grid, and Cell and LinePos are read below only if that lookup succeeded.
  Accept = dynamic_cast<TPivotGridDrabObj*>(Source) && State != dsDragLeave &&
           FindDropTarget(X, Y, Cell, ToRows, Index, LinePos);
  if (Accept) {
    const TRect R = CalcCellRect(Cell.X, Cell.Y);
    GetGridMoveLineEh()->StartShow(ClientToScreen(LinePos), true, R.Height(), this);
  } else {
    GetGridMoveLineEh()->Hide();
  }
}

void TCustomPivotGridEh::DragDrop(TObject* Source, Integer X, Integer Y) {
  TCustomGridEh::DragDrop(Source, X, Y);
  auto* Obj = dynamic_cast<TPivotGridDrabObj*>(Source);
  TGridCoord Cell;
  bool ToRows = false;
  Integer Index = -1;
  TPoint LinePos;
  if (!Obj || !FindDropTarget(X, Y, Cell, ToRows, Index, LinePos)) return;
  TStrings* Target = ToRows ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields();
  if (Obj->PivotField && !Obj->DragCell) {
    // From the field list: a field already on that axis stays where it is; one on the other axis moves, since
    // a field on both axes would make the build fail.
    const String Name = Obj->PivotField->FieldName();
    if (Target->IndexOf(Name) >= 0) return;
    TStrings* Other = ToRows ? FPivotDataSource->ColumnFields() : FPivotDataSource->RowFields();
    if (const Integer InOther = Other->IndexOf(Name); InOther >= 0) Other->Delete(InOther);
    Target->Insert(std::min(std::max(Index, 0), Target->Count()), Name);
  } else if (Obj->DragCell && Obj->DragCell->PivotField) {
    const bool FromRows = Obj->DragCell->CelType == sctFieldNameForRowEh;
    TStrings* From = FromRows ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields();
    const String Name = Obj->DragCell->PivotField->FieldName();
    const Integer Old = From->IndexOf(Name);
    if (Old < 0) return;
    if (From == Target) {
      // Moving takes the field out first, which shifts the later ones down by one. In A, B, C,
      // dropping A before C gives Index 2 and New 1, so the result is B, A, C. Dropping A right
      // behind itself gives New 0, which equals Old, and nothing is rebuilt.
      Integer New = Index > Old ? Index - 1 : Index;
      New = std::min(std::max(New, 0), From->Count() - 1);
      if (New == Old) return;
      From->Move(Old, New);
    } else {
      From->Delete(Old);
      Target->Insert(std::min(Index, Target->Count()), Name);
    }
  } else {
    return;
  }
  // Declared after the checks, so drops that change nothing show no hourglass. It lives to the end
  // of the method and restores the cursor even if the build throws.
  TBusyCursor Busy;
  GetGridMoveLineEh()->Hide();
  // Cleared before the build, so that no cell pointer from the old layout is carried across it.
  FDragCell = nullptr;
  FPivotDataSource->BuildGridData();
}

void TCustomPivotGridEh::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  TCustomGridEh::DoEndDrag(Target, X, Y);
  FinishDragFrom(Target, X, Y);
}

void TCustomPivotGridEh::FinishDragFrom(TObject* Target, Integer X, Integer Y) {
  (void)Target;
  (void)X;
  (void)Y;
  // The same clean-up follows an accepted drop and a cancelled drag, since neither the target nor
  // the position is looked at.
  GetGridMoveLineEh()->Hide();
  FDragCell = nullptr;
  FDragPos = -1;
  FDragStarted = false;
  FMouseIsDown = false;
}

// ---- keys, copying, the current cell -------------------------------------------------------------------------------

void TCustomPivotGridEh::KeyDown(Word& Key, TShiftState Shift) {
  if (Shift.Contains(ssCtrl) && (Key == 'C' || Key == VK_INSERT)) {
    CopyToClipboard();
    // A key of 0 marks the key as handled.
    Key = 0;
    return;
  }
  TCustomGridEh::KeyDown(Key, Shift);
}

// Gives the selection as tab-separated cells and lines parted by CR LF, which spreadsheets can
// take apart again. A missing cell becomes an empty text, so the columns after it keep their
// place; a single cell is given without separators.
String TCustomPivotGridEh::SelectionAsText() {
  auto CellText = [&](Integer C, Integer R) -> String {
    TPivotCellEh* P = GetVisPivotGridArray(C, R);
    return P ? VarToStr(P->Value) : String();
  };
  if (!SelectionIsRange()) return CellText(Col(), Row());
  const TGridRect S = Selection();
  QStringList Lines;
  for (Integer R = S.Top; R <= S.Bottom; ++R) {
    QStringList Cells;
    for (Integer C = S.Left; C <= S.Right; ++C) Cells << CellText(C, R);
    Lines << Cells.join(QLatin1Char('\t'));
  }
  return Lines.join(QStringLiteral("\r\n"));
}

void TCustomPivotGridEh::CopyToClipboard() { Clipboard()->SetAsText(SelectionAsText()); }

void TCustomPivotGridEh::CurrentCellMoved(const TGridCoord& OldCurrent) {
  TCustomGridEh::CurrentCellMoved(OldCurrent);
  // A text typed into the cell left behind is written for that cell.
  if (!FEditText.IsEmpty() && (FEditCol != Col() || FEditRow != Row())) ApplyEditText();
  InvalidateCol(OldCurrent.X);
  InvalidateRow(OldCurrent.Y);
  InvalidateCol(Col());
  InvalidateRow(Row());
  if (OnCurrentCellMoved) OnCurrentCellMoved(this, OldCurrent);
}

// ---- editing ----------------------------------------------------------------------------------------------------

void TCustomPivotGridEh::FillAxisKeys(Integer ACol, Integer ARow, std::vector<Variant>& ColsKeys,
                                      std::vector<Variant>& RowsKeys, Integer& ColsLevel, Integer& RowsLevel) {
  const Integer R = ActualRowFldsCount(), C = ActualColFldsCount();
  Integer SrcRow = 0, SrcCol = 0;
  VisPivotPosToSrcArrayPos(ACol, ARow, SrcRow, SrcCol);
  // Both vectors get their full size with empty values before any early return, so callers can
  // rely on one entry per field even when no node is found.
  RowsKeys.assign(size_t(R), Variant());
  ColsKeys.assign(size_t(C), Variant());
  RowsLevel = ColsLevel = 0;
  if (DataSourceIsEmpty() || SrcRow >= PivotGridArrayRowCount() || SrcCol >= PivotGridArrayColCount()) return;
  if (R > 0) {
    RowsLevel = Cell(0, SrcRow)->VertAggrLevelRow;
    // The last row-field column holds the innermost node, whose KeyValue supplies the keys for the
    // whole path. With two row fields the level comes from column 0 and the node from column 1.
    if (TPivotAxisTreeNodeEh* Node = Cell(R - 1, SrcRow)->RowsTreeNode)
      for (Integer I = 0; I < R && I < Integer(Node->KeyValue.size()); ++I) RowsKeys[size_t(I)] = Node->KeyValue[size_t(I)];
  }
  if (C > 0) {
    ColsLevel = Cell(SrcCol, 1)->HorzAggrLevelCol;
    // The column field lines begin at 1 in the source array, so the innermost of C fields is on
    // line C, not C - 1.
    if (TPivotAxisTreeNodeEh* Node = Cell(SrcCol, C)->ColsTreeNode)
      for (Integer I = 0; I < C && I < Integer(Node->KeyValue.size()); ++I) ColsKeys[size_t(I)] = Node->KeyValue[size_t(I)];
  }
}

void TCustomPivotGridEh::FillEditorParams(TPivotDataCellEditorParamsEh* Params, Integer ACol, Integer ARow) {
  TPivotCellEh* P = GetVisPivotGridArray(ACol, ARow);
  FillCellLocation(*Params, ACol, ARow, true);
  Params->FValue = P ? P->Value : Variant();
  Params->EditValue = P ? VarToStr(P->Value) : String();
  const bool Aggr = P && P->CelType != sctDataEh;
  Params->FFont->Assign(Aggr ? FGridCellParams->DataAggregateFont() : FGridCellParams->DataFont());
  Params->FillColor = Aggr ? FGridCellParams->ActualDataAggregateColor() : FGridCellParams->ActualDataColor();
  // Cells are read-only unless the OnGetDataCellEditorParams handler sets CanModify.
  Params->CanModify = false;
}

void TCustomPivotGridEh::FillSetValueParams(TPivotDataCellEditorSetValueParamsEh* Params, Integer ACol, Integer ARow) {
  FillCellLocation(*Params, ACol, ARow, true);
  const Integer Defs = FPivotDataSource ? FPivotDataSource->ValueFieldDefs()->Count() : 0;
  // The value fields repeat side by side under each column key, so the remainder picks the field.
  // With FStartDataCol 3 and two value fields, column 6 gives 3 % 2 = 1, the second one.
  Params->FValuesAxisPos = Defs > 0 ? (ACol - FStartDataCol) % Defs : -1;
  Params->FEditValue = FEditText;
  // Writing to the source table is the default; a handler of OnSetDataCellEditorValue can clear
  // the flag to take the writing over.
  Params->UpdateInternalTables = true;
}

bool TCustomPivotGridEh::CanEditShow() {
  if (!TCustomGridEh::CanEditShow()) return false;
  TPivotCellEh* P = GetVisPivotGridArray(Col(), Row());
  // This decides about showing the editor, not about writing; CheckDataCellEditable applies the
  // stricter rules when a typed text is applied.
  return P && P->IsDataKind() && Col() >= FStartDataCol && Row() >= FStartDataRow;
}

bool TCustomPivotGridEh::CanEditModify() { return FEditorCanModify; }

// Besides giving the text, this prepares the edit: it records the cell, the loaded text and
// whether changes are allowed. CanEditModify, SetEditText and ApplyEditText depend on those
// fields.
String TCustomPivotGridEh::GetEditText(Integer ACol, Integer ARow) {
  TPivotDataCellEditorParamsEh Params;
  FillEditorParams(&Params, ACol, ARow);
  if (OnGetDataCellEditorParams) OnGetDataCellEditorParams(this, ACol, ARow, &Params);
  FEditorCanModify = Params.CanModify;
  FEditLoadedText = Params.EditValue;
  FEditCol = ACol;
  FEditRow = ARow;
  if (TInplaceEdit* E = InplaceEditor()) {
    E->EditCoreControl()->SetReadOnly(!Params.CanModify);
    E->EditCoreControl()->Font()->Assign(Params.Font());
    E->SetColor(Params.FillColor);
  }
  return Params.EditValue;
}

void TCustomPivotGridEh::SetEditText(Integer ACol, Integer ARow, const String& Value) {
  if (!FEditorCanModify || ACol != FEditCol || ARow != FEditRow) return;
  // The loaded text coming back unchanged does not count as an edit. With "10" loaded, "10" is
  // ignored and "12" is kept; typing "10" again after that is kept too, because an edit is already
  // pending.
  if (FEditText.IsEmpty() && Value == FEditLoadedText) return;
  FEditText = Value;
}

TInplaceEdit* TCustomPivotGridEh::CreateEditor() { return new TPivotGridInplaceEditEh(this); }

void TCustomPivotGridEh::ShowEditor() {
  // Cleared just when the editor opens, so a repeated call during editing does not lose what was
  // typed.
  if (!EditorMode()) FEditText = Variant();
  TCustomGridEh::ShowEditor();
}

void TCustomPivotGridEh::HideEditor() {
  // Read before the base call, which ends the editing mode. The text is applied after that, so a
  // refusal message or a rebuild does not meet an open editor.
  const bool WasEditing = EditorMode();
  TCustomGridEh::HideEditor();
  if (WasEditing && !FEditText.IsEmpty()) ApplyEditText();
}

// Returns an empty text if the cell may be written, with SourceRecNo set to the one record behind
// it; otherwise it returns the message for the user and SourceRecNo is -1.
String TCustomPivotGridEh::CheckDataCellEditable(Integer ACol, Integer ARow, Integer& SourceRecNo) {
  SourceRecNo = -1;
  TPivotCellEh* P = GetVisPivotGridArray(ACol, ARow);
  if (!P || !P->IsDataKind() || DataSourceIsEmpty()) return GridLibLanguageConsts()->PivotTotalCellNotEditableEh();
  if (P->CelType != sctDataEh) return GridLibLanguageConsts()->PivotTotalCellNotEditableEh();
  if (FPivotDataSource->ValueFieldDefs()->Count() == 0) return GridLibLanguageConsts()->PivotNoValueFieldToEditEh();
  // The source records behind a leaf cell: those whose axis keys equal the cell's lines' keys.
  std::vector<Variant> ColsKeys, RowsKeys;
  Integer ColsLevel = 0, RowsLevel = 0;
  FillAxisKeys(ACol, ARow, ColsKeys, RowsKeys, ColsLevel, RowsLevel);
  TPivotMemTableEh* Src = FPivotDataSource->SourceTable();
  std::vector<std::pair<TField*, Variant>> Keys;
  auto AddKeys = [&](TStrings* Flds, const std::vector<Variant>& Values) {
    for (Integer I = 0; I < Flds->Count() && I < Integer(Values.size()); ++I) {
      auto* PF = dynamic_cast<TPivotFieldEh*>(Flds->Objects(I));
      if (!PF) continue;  // the placeholder of an axis without fields
      if (TField* F = Src->FindField(PF->FieldName())) Keys.emplace_back(F, Values[size_t(I)]);
    }
  };
  AddKeys(ActualColFlds(), ColsKeys);
  AddKeys(ActualRowFlds(), RowsKeys);
  Integer Found = 0;
  Src->DisableControls();
  // The guard switches the controls back on however the scan ends, including by an exception.
  auto Enable = ScopeGuard([&] { Src->EnableControls(); });
  // The scan goes on after a second match because the message names the number of records found.
  // It moves the table's current record, so the caller has to position the table itself.
  for (Src->First(); !Src->Eof(); Src->Next()) {
    bool Same = true;
    // Without any key fields every record matches, so such a grid accepts an edit just when the
    // source holds a single record.
    for (auto& K : Keys)
      if (!(Same = PivotKeysSameEh(K.first->Value(), K.second))) break;
    if (!Same) continue;
    if (++Found == 1) SourceRecNo = Src->RecNo();
  }
  if (Found == 1) return String();
  // The first match has already stored its number, which must not reach the caller when there are
  // several.
  SourceRecNo = -1;
  if (Found == 0) return GridLibLanguageConsts()->PivotNoSourceRecordToEditEh();
  return Format(GridLibLanguageConsts()->PivotSeveralSourceRecordsEh(), {Found});
}

void TCustomPivotGridEh::ApplyEditText() {
  // The pending text is taken and cleared before anything else. The message box or the rebuild may
  // lead back here through HideEditor or CurrentCellMoved, and that call then finds nothing to
  // write.
  const Variant Text = FEditText;
  FEditText = Variant();
  if (Text.IsEmpty() || DataSourceIsEmpty()) return;
  // The cell recorded when the text was loaded is used, not the current one, which may already be
  // another cell.
  const Integer ACol = FEditCol, ARow = FEditRow;
  Integer RecNo = -1;
  const String Refusal = CheckDataCellEditable(ACol, ARow, RecNo);
  if (!Refusal.isEmpty()) {
    MessageDlg(Refusal, mtError, TMsgDlgButtons{mbOK}, 0);
    Invalidate();
    return;
  }
  TPivotDataCellEditorSetValueParamsEh Params;
  FillSetValueParams(&Params, ACol, ARow);
  // FillSetValueParams copied FEditText, which is empty by now, so the saved text is put in for
  // the handler.
  Params.FEditValue = Text;
  if (OnSetDataCellEditorValue) OnSetDataCellEditorValue(this, ACol, ARow, &Params);
  // A handler that clears the flag skips both the write and the rebuild below.
  if (!Params.UpdateInternalTables) return;
  TPivotFieldValueInfoEh* Info = FPivotDataSource->ValueFieldDefs()->Items(Params.ValuesAxisPos());
  TPivotMemTableEh* Src = FPivotDataSource->SourceTable();
  TField* Target = Src->FindField(Info->PivotFieldName());
  if (Target) {
    Src->SetRecNo(RecNo);
    Src->Edit();
    // If the text cannot be converted or the record cannot be posted, the record is taken out of
    // edit mode before the error goes on; otherwise the table would be left in the middle of an
    // edit.
    try {
      Target->SetAsString(VarToStr(Text));
      Src->Post();
    } catch (...) {
      Src->Cancel();
      throw;
    }
  }
  // The cells are derived from the source records, so they are built again after the write.
  FPivotDataSource->BuildPivotData();
}

TCustomPivotGridEh* TPivotGridInplaceEditEh::PivotGrid() const { return dynamic_cast<TCustomPivotGridEh*>(Grid()); }

bool TPivotGridInplaceEditEh::DoKey(TMessage& Message) {
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE)
    if (TCustomPivotGridEh* G = PivotGrid()) {
      // Escape discards the text, and this has to come before HideEditor, which writes a pending
      // text when it closes the editor.
      G->SetEditTextValue(Variant());
      G->HideEditor();
      return true;
    }
  return TInplaceEdit::DoKey(Message);
}

// ---- hints and scrolling ----------------------------------------------------------------------------------------

void TCustomPivotGridEh::SetGridShowHint(bool Value) {
  FShowHint = Value;
  // Hints and tool tips arrive through the same message, so hints must stay enabled while either
  // of them is wanted.
  SetShowHint(FShowHint || FShowToolTips);
  SetParentShowHint(false);
}

void TCustomPivotGridEh::SetShowToolTips(bool Value) {
  FShowToolTips = Value;
  if (Value) SetShowHint(true);
}

void TCustomPivotGridEh::CMHintShow(TCMHintShow& Message) {
  THintInfo* Info = Message.HintInfo();
  if (!FShowHint) Info->HintStr.clear();
  if (!FShowToolTips || !Info) {
    TCustomGridEh::Dispatch(&Message);
    if (!FShowHint && Info) Info->HintStr.clear();
    return;
  }
  const TGridCoord Cell = MouseCoord(Info->CursorPos.X, Info->CursorPos.Y);
  TPivotCellEh* P = GetVisPivotGridArray(Cell.X, Cell.Y);
  if (!P) {
    // A result of 0 lets the hint appear and a nonzero one suppresses it. Without a tool tip to
    // show, the grid's ordinary hint is allowed if it is switched on.
    Message.Result = FShowHint ? 0 : 1;
    return;
  }
  const TRect R = CalcCellRect(Cell.X, Cell.Y);
  const TRect Content = GetCellContentRect(Cell.X, Cell.Y, P, R);
  String Text;
  // TextWidth measures with the canvas font, so the font must be the one that belongs to the cell;
  // it is replaced below by the caption font or the cell's drawing font.
  Canvas()->Font()->Assign(Font());
  if (IsFieldCaption(P)) {
    Text = P->ShowValue ? VarToStr(P->Value) : String();
    Canvas()->Font()->Assign(FGridCellParams->FieldNameFont());
  } else {
    FillCellDrawParams(FDrawParams.get(), Cell.X, Cell.Y, TGridDrawState(), P);
    Text = FDrawParams->DisplayValue;
    if (FDrawParams->Font()) Canvas()->Font()->Assign(FDrawParams->Font());
  }
  // A tip appears for cut texts alone: one exactly as wide as the content area gets none.
  if (!Text.isEmpty() && Canvas()->TextWidth(Text) > Content.Width()) {
    Info->HintStr = Text;
    // The hint belongs to this cell's content, so leaving that rectangle makes the application ask
    // again.
    Info->CursorRect = Content;
    Info->HintPos = ClientToScreen(TPoint(R.Left, R.Bottom));
    Message.Result = 0;
    return;
  }
  Message.Result = FShowHint ? 0 : 1;
}

void TCustomPivotGridEh::HorzScrollBarMessage(Integer ScrollCode, Integer Pos) {
  // Tracking the thumb is treated as setting its position, so the grid scrolls while the thumb is
  // being dragged. VertScrollBarMessage does the same.
  TCustomGridEh::HorzScrollBarMessage(ScrollCode == SB_THUMBTRACK ? SB_THUMBPOSITION : ScrollCode, Pos);
}

void TCustomPivotGridEh::VertScrollBarMessage(Integer ScrollCode, Integer Pos) {
  TCustomGridEh::VertScrollBarMessage(ScrollCode == SB_THUMBTRACK ? SB_THUMBPOSITION : ScrollCode, Pos);
}

// ---- the filter drop-down -------------------------------------------------------------------------------------

void TCustomPivotGridEh::ToggleFilterDropDown(Integer ACol, Integer ARow) {
  TPivotCellEh* P = GetVisPivotGridArray(ACol, ARow);
  if (!P || !P->PivotField || !FPivotDataSource) return;
  TFilterDropDownForm* F = FilterDropDownForm();
  if (!F) return;
  // With a list already open, the press closes it and opens no other.
  if (FFilterListVisible) {
    F->CloseDropDownForm();
    return;
  }
  TPivotFieldEh* Field = P->PivotField;
  // The click that closed the list would open it again at once.
  if (HandleAllocated()) {
    TMsg Msg;
    // The closing callback posts this message with the grid's handle and the field. While it is
    // still queued, the press is the one that closed the list. It is peeked without removal, and
    // another field does not match, so that field's list can open straight away.
    if (PeekMessage(&Msg, Handle(), WM_USER, WM_USER, PM_NOREMOVE) && Msg.wParam == WPARAM(Handle()) &&
        Msg.lParam == LPARAM(Field))
      return;
  }
  F->SetBiDiMode(BiDiMode());
  // The order counts: the values are filled in first, then the list data is set up, and the ticks
  // are derived from the filter last, since they refer to the entries by index.
  F->BaseList()->Clear();
  Field->FillFilterValues(F->BaseList());
  F->InitDataForBaseList();
  Field->UpdateValuesCheckingStateFromFilter(F->BaseList(), F->ListValuesCheckingState());
  // Set before the list is shown, because the list's items ask the grid for its filter field when
  // they draw and handle clicks.
  FFilterField = Field;
  FFilterListVisible = true;
  const TRect B = FilterButtonRect(CalcCellRect(ACol, ARow));
  const TPoint TL = ClientToScreen(TPoint(B.Left, B.Top));
  auto* Sys = new TEditControlDropDownFormSysParams();
  // The form stays alive on closing, as FilterDropDownForm is asked for it again at the next
  // opening.
  Sys->FreeFormOnClose = false;
  Sys->EditControl = this;
  Sys->EditButtonObj = Field;
  F->RealignControls();
  F->ExecuteNomodal(TRect(TL.X, TL.Y, TL.X + B.Width(), TL.Y + B.Height()), nullptr,
                    UseRightToLeftAlignment() ? daRight : daLeft, nullptr, Sys,
                    [this, Field](TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                  TDropDownFormSysParams* SysParams) {
                      // The callback takes ownership of both parameter objects, so they are
                      // released on every way out of it, whether the list was accepted or not.
                      std::unique_ptr<TDynVarsEh> OwnedDyn(DynParams);
                      std::unique_ptr<TDropDownFormSysParams> OwnedSys(SysParams);
                      if (HandleAllocated()) PostMessage(Handle(), WM_USER, WPARAM(Handle()), LPARAM(Field));
                      FFilterListVisible = false;
                      auto* Form2 = dynamic_cast<TFilterDropDownForm*>(Form);
                      if (Accept && Form2 && FPivotDataSource) {
                        // The ticks are turned into the filter while the list still holds its
                        // entries. The form is hidden before the data source filters, so it does
                        // not stand open over the grid during that work.
                        Field->UpdateFilterFromValuesCheckingState(Form2->BaseList(), Form2->ListValuesCheckingState());
                        Form2->Hide();
                        FPivotDataSource->SetDataFilter();
                      }
                      FilterDropDownClosed();
                      Invalidate();
                    });
}
