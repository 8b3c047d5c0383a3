// The pivot layout tool box and its field lists (see PivotGridToolsEh.h).
#include "grid/pivot/PivotGridToolsEh.h"

#include <algorithm>

#include "framework/controls/Forms.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/base/GridLibVCL.h"

// Shows a pivot data source as four lists (all fields, rows, columns, values) and turns drags
// between them into changes of its layout. Each list displays a copy held in its own memory table,
// where a row pairs a text with a reference to the object behind it. A drag runs from
// CellMouseDown, which notes the row, through DoStartDrag, DragOver and DragDrop to DoEndDrag,
// which clears the notes. Drops edit the data source and not the tables; its notifications reach
// the tool box, whose RebuildFieldLists refills the lists.
IMPLEMENT_CLASS(TCustomPivotGridFieldsEh, TCustomDBGridEh)
IMPLEMENT_CLASS(TCustomPivotGridToolBoxEh, TCustomPanel)

namespace {
const String StringFieldName = QStringLiteral("StringField");
const String RefObjectFieldName = QStringLiteral("RefObjectField");

TCursor GDropToGarbageCursor = crDefault;

// The hourglass while the pivot rebuilds after a caption was dropped on a list.
struct TListBusyCursor {
  // The initialiser runs before the constructor body, so the old cursor is saved before the
  // hourglass replaces it.
  TCursor Saved = Screen ? Screen->Cursor() : crDefault;
  TListBusyCursor() {
    if (Screen) Screen->SetCursor(crHourGlass);
  }
  ~TListBusyCursor() {
    if (Screen) Screen->SetCursor(Saved);
  }
};

bool IsRowCaption(const TPivotCellEh* Cell) { return Cell->CelType == sctFieldNameForRowEh; }

// The position an entry moved within its own list takes: one less when it moves down.
Integer MovedPosition(Integer Cur, Integer Pos, Integer Count) {
  // Pos is a gap counted while the entry is still in place. Of 5 entries, moving entry 1 to gap 4
  // gives position 3, because taking it out shifts the later ones up; moving entry 3 to gap 1
  // gives 1. Gaps 1 and 2 both leave entry 1 where it is.
  const Integer New = Pos > Cur ? Pos - 1 : Pos;
  // The upper bound is kept at 0 or more, since std::clamp needs a range that is not reversed.
  return std::clamp(New, 0, std::max(Count - 1, 0));
}
}  // namespace

TCursor crDropToGarbageEh() {
  // Loaded on first use and then kept; crDefault marks it as not loaded yet.
  if (GDropToGarbageCursor == crDefault) GDropToGarbageCursor = TCursor(LoadRegisterCursorEh("DROPTOGARBAGEEH"));
  return GDropToGarbageCursor;
}

TPivotValueTypesEh AllPivotValueTypesEh() {
  TPivotValueTypesEh All;
  // The custom function is included here, unlike in the dialog's list, which leaves it out.
  for (int F = svtSumEh; F <= svtCustomEh; ++F) All << static_cast<TPivotValueTypeEh>(F);
  return All;
}

// ==== the field lists ==========================================================================================

TCustomPivotGridFieldsEh::TCustomPivotGridFieldsEh(TComponent* AOwner) : TCustomDBGridEh(AOwner) {
  FDataSource = new TDataSource(this);
  FDataTable = new TMemTableEh(this);
  // Persistent fields: a data set makes no field of its own for an object reference.
  auto* Text = new TWideStringField(FDataTable);
  Text->SetFieldName(StringFieldName);
  Text->SetSize(255);
  Text->SetDataSet(FDataTable);
  auto* Ref = new TRefObjectField(FDataTable);
  Ref->SetFieldName(RefObjectFieldName);
  Ref->SetDataSet(FDataTable);
  FDataTable->CreateDataSet();
  FDataSource->SetDataSet(FDataTable);
  SetDataSource(FDataSource);
  SetAutoFitColWidths(true);
  SetFlat(true);
  SetReadOnly(true);
  SetOptions(TDBGridOptions{dgRowSelect, dgAlwaysShowSelection});
  TColumnEh* Column = Columns()->Add();
  Column->SetFieldName(StringFieldName);
  Column->SetOnGetCellParams(
      [this](TObject* Sender, bool EditMode, TColCellParamsEh* Params) { GetColCellParamsEvent(Sender, EditMode, Params); });
  VertScrollBar()->SetSmoothStep(true);
}

TCustomPivotGridFieldsEh::~TCustomPivotGridFieldsEh() {
  // The grid is detached first, so that it no longer follows the table while that is closed and
  // deleted.
  SetDataSource(nullptr);
  FDataTable->Close();
  delete FDataSource;
  delete FDataTable;
}

void TCustomPivotGridFieldsEh::CreateWnd() {
  TCustomDBGridEh::CreateWnd();
  UpdateAllDataRowHeights();
}

TObject* TCustomPivotGridFieldsEh::CurrentReference() {
  // Null has two meanings for callers: there is no row, or the row holds a name that belongs to no
  // pivot field.
  if (!FDataTable->Active() || FDataTable->IsEmpty()) return nullptr;
  return static_cast<TRefObjectField*>(FDataTable->FieldByName(RefObjectFieldName))->Value();
}

TObject* TCustomPivotGridFieldsEh::RowReference(Integer RecNo) {
  // Record numbers start at 1, so 0 is out of range here.
  if (RecNo < 1 || RecNo > FDataTable->RecordCount()) return nullptr;
  const Integer Saved = FDataTable->RecNo();
  FDataTable->DisableControls();
  // Reading another row means moving the table's cursor. It is put back before the controls are
  // enabled again, so the grid does not follow the detour; the result is taken before this guard
  // runs.
  auto Restore = ScopeGuard([&] {
    FDataTable->SetRecNo(Saved);
    FDataTable->EnableControls();
  });
  FDataTable->SetRecNo(RecNo);
  return CurrentReference();
}

void TCustomPivotGridFieldsEh::PivotFieldGridDefinitionChanged() {
  FDataTable->DisableControls();
  auto Enable = ScopeGuard([this] { FDataTable->EnableControls(); });
  // Emptied before the data source is tested, so that losing the source leaves an empty list
  // instead of stale rows with dangling references.
  FDataTable->EmptyTable();
  if (!FPivotDataSource || !FPivotDataSource->PivotFields()) return;
  auto* Ref = static_cast<TRefObjectField*>(FDataTable->FieldByName(RefObjectFieldName));
  TField* Text = FDataTable->FieldByName(StringFieldName);
  auto AddRow = [&](const String& S, TObject* Obj) {
    FDataTable->Append();
    Text->SetAsString(S);
    Ref->SetValue(Obj);
    FDataTable->Post();
  };
  switch (FListType) {
    case sgftFieldsListEh: {
      TPivotFieldsEh* Fields = FPivotDataSource->PivotFields();
      for (Integer I = 0; I < Fields->Count(); ++I) AddRow(Fields->Items(I)->DisplayName(), Fields->Items(I));
      break;
    }
    case sgftColFieldsEh:
    case sgftRowFieldsEh: {
      TStrings* List = FListType == sgftColFieldsEh ? FPivotDataSource->ColumnFields() : FPivotDataSource->RowFields();
      for (Integer I = 0; I < List->Count(); ++I) {
        // An axis entry whose object is not a pivot field is still listed, under its own string
        // and with a null reference; GetColCellParamsEvent greys it.
        auto* Field = dynamic_cast<TPivotFieldEh*>(List->Objects(I));
        AddRow(Field ? Field->DisplayName() : List->Strings(I), Field);
      }
      break;
    }
    case sgftValueFieldsEh: {
      TValueFieldsCollectionEh* Values = FPivotDataSource->ValueFieldDefs();
      for (Integer I = 0; I < Values->Count(); ++I) {
        TPivotFieldValueInfoEh* Info = Values->Items(I);
        // The row refers to the value definition and not to its pivot field, because the dialog,
        // moving and removal all work on the definition.
        AddRow(Info->PivotField() ? Info->PivotField()->DisplayName() : Info->PivotFieldName(), Info);
      }
      break;
    }
  }
  // Appending leaves the cursor on the last row.
  FDataTable->First();
}

void TCustomPivotGridFieldsEh::GetColCellParamsEvent(TObject*, bool, TColCellParamsEh* Params) {
  if (!FPivotDataSource || FDataTable->IsEmpty()) return;
  TObject* Ref = CurrentReference();
  if (!Ref && Params->Font()) Params->Font()->SetColor(clGrayText);
  // A value row shows its function after the name, in the form "Amount (Sum)"; the suffix is added
  // for display only, and the table keeps the plain name.
  if (FListType == sgftValueFieldsEh)
    if (auto* Info = dynamic_cast<TPivotFieldValueInfoEh*>(Ref))
      Params->SetText(Params->Text() + " (" + SumFunctionDisplayName(Info->SumFunction()) + ")");
}

// ---- mouse --------------------------------------------------------------------------------------------------

void TCustomPivotGridFieldsEh::CellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                             const TRect& ACellRect, const TPoint& GridMousePos,
                                             const TPoint& CellMousePos) {
  // The inherited call comes first so that the clicked row is the current one when its reference
  // is read below.
  TCustomDBGridEh::CellMouseDown(Cell, Button, Shift, ACellRect, GridMousePos, CellMousePos);
  // The second press of a double click starts no drag; CellMouseClick uses it to open the
  // value-field dialog.
  if (Button != mbLeft || Shift.Contains(ssDouble) || FDataTable->IsEmpty()) return;
  TObject* Ref = CurrentReference();
  // At most one of the two references is set, depending on the list, and a row without a field
  // sets neither. DoStartDrag then has just the name to go by.
  FPivotFieldValueInfo = FListType == sgftValueFieldsEh ? dynamic_cast<TPivotFieldValueInfoEh*>(Ref) : nullptr;
  FDragPivotField = FListType == sgftValueFieldsEh ? nullptr : dynamic_cast<TPivotFieldEh*>(Ref);
  FDragPivotFieldName = FDataTable->FieldByName(StringFieldName)->AsString();
  // False delays the drag until the mouse has moved a little, so a plain click still works as a
  // click.
  BeginDrag(false);
}

void TCustomPivotGridFieldsEh::CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                              const TRect& ACellRect, const TPoint& GridMousePos,
                                              const TPoint& CellMousePos) {
  TCustomDBGridEh::CellMouseClick(Cell, Button, Shift, ACellRect, GridMousePos, CellMousePos);
  if (!Shift.Contains(ssDouble) || FListType != sgftValueFieldsEh || FDataTable->IsEmpty()) return;
  auto* Info = dynamic_cast<TPivotFieldValueInfoEh*>(CurrentReference());
  if (!Info) return;
  // The dialog writes to Info itself. A list without a tool box offers every function.
  ExecuteEditPivotFieldDialogEh(Info, FToolBox ? FToolBox->VisibleAggregateFunctions() : AllPivotValueTypesEh());
}

// ---- dragging -----------------------------------------------------------------------------------------------

void TCustomPivotGridFieldsEh::DoStartDrag(TDragObject*& DragObject) {
  TCustomDBGridEh::DoStartDrag(DragObject);
  // A drag object supplied by the inherited call is left in place.
  if (DragObject) return;
  auto* Obj = new TPivotGridDrabObj(this);
  // A value field carries its pivot field too, so that it can be dropped on an axis list or the grid.
  Obj->PivotField = FDragPivotField ? FDragPivotField
                                    : (FPivotFieldValueInfo ? FPivotFieldValueInfo->PivotField() : nullptr);
  Obj->PivotFieldName = FDragPivotFieldName;
  Obj->PivotFieldValueInfo = FPivotFieldValueInfo;
  // The object frees itself after the drag, so nothing here deletes it.
  Obj->SetAutoFree(true);
  DragObject = Obj;
}

bool TCustomPivotGridFieldsEh::CalcDropPosition(Integer X, Integer Y, Integer& InsertIndex, Integer& MarkerWidth,
                                                TPoint& MarkerPos) {
  const Integer DataCol = DataToRawColumn(0);
  const Integer Top = TopDataOffset();
  // Without a data column or data row in the grid there is no cell to measure, and callers get no
  // position.
  if (DataCol >= ColCount() || Top >= RowCount()) return false;
  const TRect ColRect = CalcCellRect(DataCol, Top);
  if (X < ColRect.Left || X >= ColRect.Right) return false;
  const Integer Records = FDataTable->RecordCount();
  Integer GridRow = MouseCoord(X, Y).Y;
  // A point below the rows counts as on the last row.
  if (GridRow < Top || GridRow >= Top + std::max(Records, 1)) GridRow = Top + std::max(Records - 1, 0);
  const TRect R = CalcCellRect(DataCol, GridRow);
  // Turns the grid row into an index counted from 0, going through the record number, which counts
  // from 1.
  const Integer Index = Records > 0 ? DataRowToRecNo(GridRow - Top) - 1 : 0;
  MarkerWidth = R.Width();
  // The halves of a row stand for the gaps around it: over record 2, the upper half gives index 1
  // with the marker on the top edge, the lower half index 2 with the marker on the bottom edge. An
  // empty list gives 0 at the top.
  if (Y <= (R.Top + R.Bottom) / 2 || Records == 0) {
    InsertIndex = Index;
    MarkerPos = TPoint(R.Left, R.Top);
  } else {
    InsertIndex = Index + 1;
    MarkerPos = TPoint(R.Left, R.Bottom);
  }
  return true;
}

bool TCustomPivotGridFieldsEh::DropRemovesField(TPivotGridDrabObj* Obj) const {
  // A caption from the pivot grid leaves its axis whichever list it is dropped on; a list entry is
  // removed only by a drop on the list of all fields.
  if (Obj->DragCell) return true;
  auto* From = dynamic_cast<TCustomPivotGridFieldsEh*>(Obj->Control());
  return FListType == sgftFieldsListEh && From && From->ListType() != sgftFieldsListEh;
}

void TCustomPivotGridFieldsEh::ShowDropCursor(TPivotGridDrabObj* Obj, bool Garbage) {
  // The cursor is set on the control the drag started from, because that control's drag cursor is
  // the one shown.
  if (TControl* Source = Obj->Control()) Source->SetDragCursor(Garbage ? crDropToGarbageEh() : crDrag);
}

void TCustomPivotGridFieldsEh::DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) {
  TCustomDBGridEh::DragOver(Source, X, Y, State, Accept);
  auto* Obj = dynamic_cast<TPivotGridDrabObj*>(Source);
  // Replaces whatever the inherited call answered: only this grid's own kind of drag object can be
  // accepted.
  Accept = false;
  if (!Obj) return;
  // Leaving the list takes away the insertion line and the garbage cursor, which would otherwise
  // stay on while the mouse is elsewhere.
  if (State == dsDragLeave) {
    GetGridMoveLineEh()->Hide();
    ShowDropCursor(Obj, false);
    return;
  }
  if (Obj->DragCell) {
    // A caption dragged out of the pivot grid: refused when its axis list exists and is already empty.
    TStrings* Axis = !FPivotDataSource ? nullptr
                     : IsRowCaption(Obj->DragCell) ? FPivotDataSource->RowFields()
                                                   : FPivotDataSource->ColumnFields();
    Accept = !(Axis && Axis->Count() == 0);
  } else if (dynamic_cast<TCustomPivotGridFieldsEh*>(Obj->Control())) {
    Accept = true;
    Integer Index = 0, Width = 0;
    TPoint P;
    // The list of all fields shows no insertion line, since a drop there removes an entry and the
    // position does not matter.
    if (FListType != sgftFieldsListEh && CalcDropPosition(X, Y, Index, Width, P)) {
      TGridMoveLineEh* Line = GetGridMoveLineEh();
      if (Line->Visible())
        Line->MoveToFor(ClientToScreen(P));
      else
        Line->StartShow(ClientToScreen(P), false, Width, this);
    }
  }
  ShowDropCursor(Obj, Accept && DropRemovesField(Obj));
}

void TCustomPivotGridFieldsEh::RemoveFromSourceList(TPivotGridDrabObj* Obj, TCustomPivotGridFieldsEh* From) {
  // Axis lists are searched by field name, which can differ from the display name in the row. The
  // row's text is used only when no pivot field was found, and then it is the list's own string.
  const String Name = Obj->PivotField ? Obj->PivotField->FieldName() : Obj->PivotFieldName;
  switch (From->ListType()) {
    case sgftColFieldsEh:
    case sgftRowFieldsEh: {
      TStrings* List =
          From->ListType() == sgftColFieldsEh ? FPivotDataSource->ColumnFields() : FPivotDataSource->RowFields();
      const Integer I = List->IndexOf(Name);
      if (I >= 0) List->Delete(I);
      break;
    }
    case sgftValueFieldsEh: {
      TValueFieldsCollectionEh* Values = FPivotDataSource->ValueFieldDefs();
      if (Values->Count() == 0) break;
      // The definition itself is looked up when the drag carries one; the name serves only as a
      // fallback.
      const Integer I = Obj->PivotFieldValueInfo ? Values->IndexOf(Obj->PivotFieldValueInfo)
                                                 : Values->IndexByPivotFieldName(Obj->PivotFieldName);
      if (I >= 0) Values->Delete(I);
      break;
    }
    case sgftFieldsListEh:
      break;
  }
}

void TCustomPivotGridFieldsEh::DropOnAxisList(TPivotGridDrabObj* Obj, TCustomPivotGridFieldsEh* From, Integer Pos) {
  const bool ToCols = FListType == sgftColFieldsEh;
  TStrings* Target = ToCols ? FPivotDataSource->ColumnFields() : FPivotDataSource->RowFields();
  TStrings* Other = ToCols ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields();
  const String Name = Obj->PivotField ? Obj->PivotField->FieldName() : Obj->PivotFieldName;
  auto IndexIn = [&](TStrings* List) {
    // The object is tried first and the name second, so an entry stored without its object is
    // found too.
    const Integer I = Obj->PivotField ? List->IndexOfObject(Obj->PivotField) : -1;
    return I >= 0 ? I : List->IndexOf(Name);
  };
  if (From == this) {
    const Integer Cur = IndexIn(Target);
    if (Cur < 0) return;
    const Integer New = MovedPosition(Cur, Pos, Target->Count());
    if (New != Cur) Target->Move(Cur, New);
    // The lists were rebuilt by the change; the moved column field stays selected.
    if (ToCols && FDataTable->RecordCount() > New) FDataTable->SetRecNo(New + 1);
    return;
  }
  // A field already on this axis stays where it is when it comes from another list; only a drag
  // inside the list itself moves it.
  if (IndexIn(Target) >= 0) return;
  // Taking the field off the other axis and inserting it here are bracketed as one structure
  // change, and the guard closes the bracket even if a step throws.
  FPivotDataSource->PivotDataStructBeginUpdate();
  auto End = ScopeGuard([this] { FPivotDataSource->PivotDataStructEndUpdate(); });
  const Integer InOther = IndexIn(Other);
  // A field stands on one axis at a time. A drop from the value list touches no value definition,
  // so the field is then both summarised and on the axis.
  if (InOther >= 0) Other->Delete(InOther);
  Target->InsertObject(std::clamp(Pos, 0, Target->Count()), Name, Obj->PivotField);
}

void TCustomPivotGridFieldsEh::DropOnValueList(TPivotGridDrabObj* Obj, TCustomPivotGridFieldsEh* From, Integer Pos) {
  TValueFieldsCollectionEh* Values = FPivotDataSource->ValueFieldDefs();
  if (From == this) {
    // Inside the list the definition is moved and not added again; without a definition there is
    // nothing to move.
    const Integer Cur = Obj->PivotFieldValueInfo ? Values->IndexOf(Obj->PivotFieldValueInfo) : -1;
    if (Cur < 0) return;
    const Integer New = MovedPosition(Cur, Pos, Values->Count());
    if (New != Cur) Values->Move(Cur, New);
    return;
  }
  // A name that resolves to no pivot field has nothing to summarise.
  if (!Obj->PivotField) return;
  // The list it came from is not changed, so a row or column field keeps its place on the axis.
  Values->AddForPivotField(Obj->PivotField, Pos);
}

void TCustomPivotGridFieldsEh::DragDrop(TObject* Source, Integer X, Integer Y) {
  TCustomDBGridEh::DragDrop(Source, X, Y);
  // Hidden before any early return, so the line cannot be left on the screen.
  GetGridMoveLineEh()->Hide();
  auto* Obj = dynamic_cast<TPivotGridDrabObj*>(Source);
  if (!Obj || !FPivotDataSource) return;
  ShowDropCursor(Obj, false);
  if (Obj->DragCell) {
    TPivotFieldEh* Field = Obj->DragCell->PivotField;
    if (!Field) return;
    // The axis follows from the caption and not from the list under the mouse: a row caption
    // dropped on the columns list is taken off the rows and not added to the columns.
    TStrings* Axis = IsRowCaption(Obj->DragCell) ? FPivotDataSource->RowFields() : FPivotDataSource->ColumnFields();
    const Integer I = Axis->IndexOf(Field->FieldName());
    if (I >= 0) Axis->Delete(I);
    TListBusyCursor Busy;
    FPivotDataSource->BuildPivotData();
    return;
  }
  auto* From = dynamic_cast<TCustomPivotGridFieldsEh*>(Obj->Control());
  if (!From) return;
  Integer Pos = 0, Width = 0;
  TPoint P;
  // A drop beside the column counts as one at the end: with 4 records Pos is 4.
  if (!CalcDropPosition(X, Y, Pos, Width, P)) Pos = FDataTable->RecordCount();
  switch (FListType) {
    case sgftFieldsListEh:
      RemoveFromSourceList(Obj, From);
      break;
    case sgftColFieldsEh:
    case sgftRowFieldsEh:
      DropOnAxisList(Obj, From, Pos);
      break;
    case sgftValueFieldsEh:
      DropOnValueList(Obj, From, Pos);
      break;
  }
}

void TCustomPivotGridFieldsEh::DoEndDrag(TObject* Target, Integer X, Integer Y) {
  TCustomDBGridEh::DoEndDrag(Target, X, Y);
  GetGridMoveLineEh()->Hide();
  SetDragCursor(crDrag);
  // The notes are cleared for every outcome, so the next drag cannot pick up a field from this
  // one.
  FDragPivotField = nullptr;
  FPivotFieldValueInfo = nullptr;
  FDragPivotFieldName.clear();
  // A drop on a pivot grid is completed by that grid, after this list has reset its own state.
  if (auto* Grid = dynamic_cast<TPivotGridEh*>(Target)) Grid->FinishDragFrom(this, X, Y);
}

// ==== the tool box ==================================================================================================

TCustomPivotGridToolBoxEh::TCustomPivotGridToolBoxEh(TComponent* AOwner)
    : TCustomPanel(AOwner), FVisibleAggregateFunctions(AllPivotValueTypesEh()) {
  // At design time the panel takes no child controls from the designer.
  if (ComponentState().Contains(csDesigning)) SetControlStyle(ControlStyle() - TControlStyle{csAcceptsControls});
  SetBevelOuter(bvNone);
  SetBounds(Left(), Top(), 100, 200);
  SetShowCaption(false);

  FFieldListPanel = new TPanel(this);
  FFieldListPanel->SetName("FFieldListPanel");
  FFieldListPanel->SetBevelOuter(bvNone);
  FFieldListPanel->SetShowCaption(false);
  FFieldListPanel->SetParent(this);

  FPivotDataPanel = new TPanel(this);
  FPivotDataPanel->SetName("FPivotDataPanel");
  FPivotDataPanel->SetBevelOuter(bvNone);
  FPivotDataPanel->SetShowCaption(false);
  // The data panel gets the lower half: of a height of 200 it takes 100, starting at 100.
  FPivotDataPanel->SetBounds(0, Height() - Height() / 2, Width(), Height() / 2);
  FPivotDataPanel->SetAlign(alBottom);
  FPivotDataPanel->SetParent(this);

  FSplitter = new TSplitter(this);
  FSplitter->SetAlign(alBottom);
  FSplitter->SetCursor(crVSplit);
  FSplitter->SetResizeStyle(rsUpdate);
  // Both controls are aligned to the bottom, where the order follows their tops, so the splitter
  // is placed just above the panel it resizes.
  FSplitter->SetTop(FPivotDataPanel->Top() - FSplitter->Height());
  FSplitter->SetParent(this);

  // Aligned last, the field panel takes the space that the two bottom controls leave.
  FFieldListPanel->SetAlign(alClient);
  FFieldListGrid = NewList(FFieldListPanel, sgftFieldsListEh);
  FFieldListGrid->SetBounds(10, 10, FFieldListPanel->ClientWidth() - 20, FFieldListPanel->ClientHeight() - 20);
  FFieldListGrid->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});

  const auto& L = *GridLibLanguageConsts();
  FRowsLabel = NewLabel(L.PivotRowsEh());
  FRowsListGrid = NewList(FPivotDataPanel, sgftRowFieldsEh);
  FColsLabel = NewLabel(L.PivotColumnsEh());
  FColsListGrid = NewList(FPivotDataPanel, sgftColFieldsEh);
  FValsLabel = NewLabel(L.PivotValuesEh());
  FValsListGrid = NewList(FPivotDataPanel, sgftValueFieldsEh);
  for (TCustomPivotGridFieldsEh* G : {FRowsListGrid, FColsListGrid, FValsListGrid}) {
    G->SetAnchors(TAnchors{akLeft, akTop, akRight});
    G->SetParentCtl3D(false);
  }
  // Connected only after the labels and lists exist, because RealignDataLists uses all six of
  // them.
  FPivotDataPanel->OnResize = [this](TObject*) { RealignDataLists(); };
  RealignDataLists();
}

// Gives up the link to the data source, so that it does not notify a tool box that is gone.
TCustomPivotGridToolBoxEh::~TCustomPivotGridToolBoxEh() { SetPivotDataSource(nullptr); }

TCustomPivotGridFieldsEh* TCustomPivotGridToolBoxEh::NewList(TWinControl* AParent, TPivotGridFieldsTypeEh AType) {
  auto* G = new TCustomPivotGridFieldsEh(this);
  G->SetListType(AType);
  G->Border()->SetCtl3D(false);
  // Lets the list ask for the functions on offer when its dialog opens.
  G->FToolBox = this;
  G->SetParent(AParent);
  return G;
}

TLabel* TCustomPivotGridToolBoxEh::NewLabel(const String& ACaption) {
  auto* L = new TLabel(this);
  L->SetCaption(ACaption);
  L->SetParent(FPivotDataPanel);
  return L;
}

HResult TCustomPivotGridToolBoxEh::QueryInterface(const TGUID& IID, void** Obj) {
  // The notification interface is answered here, and other requests go to the base class.
  return GetInterfaceOf<IPivotDataSourceNotificationEh>(this, IID, Obj) ? S_OK
                                                                        : TCustomPanel::QueryInterface(IID, Obj);
}

void TCustomPivotGridToolBoxEh::CreateWnd() {
  TCustomPanel::CreateWnd();
  // The constructor's own call does nothing while there is no window handle, so the first real
  // layout happens here.
  RealignDataLists();
}

void TCustomPivotGridToolBoxEh::RealignDataLists() {
  if (!HandleAllocated()) return;
  // The 29 is the spacing used below: 5 at the top, 3 under each of the three labels and 5 after
  // each of the three lists. The minimum of 9 leaves every list at least 3 high.
  const Integer Free =
      std::max(FPivotDataPanel->ClientHeight() - FRowsLabel->Height() - FColsLabel->Height() - FValsLabel->Height() - 29, 9);
  const Integer W = FPivotDataPanel->ClientWidth() - 20;
  // The remainder of the division goes to the second list and then the third, so no pixel is lost:
  // 100 splits into 33, 34 and 33, and 101 into 33, 34 and 34.
  const Integer Heights[3] = {Free / 3, Free / 3 + (Free % 3 != 0 ? 1 : 0), Free / 3 + (Free % 3 == 2 ? 1 : 0)};
  TLabel* Labels[3] = {FRowsLabel, FColsLabel, FValsLabel};
  TCustomPivotGridFieldsEh* Lists[3] = {FRowsListGrid, FColsListGrid, FValsListGrid};
  Integer Y = 5;
  for (int I = 0; I < 3; ++I) {
    Labels[I]->SetBounds(10, Y, W, Labels[I]->Height());
    Y += Labels[I]->Height() + 3;
    Lists[I]->SetBounds(10, Y, W, Heights[I]);
    Y += Heights[I] + 5;
  }
}

void TCustomPivotGridToolBoxEh::SetPivotDataSource(TPivotDataSourceEh* Value) {
  // A false result ends the call without a rebuild.
  if (!TPivotDataSourceEh::Relink(FPivotDataSource, Value, this)) return;
  if (!ComponentState().Contains(csDestroying)) RebuildFieldLists();
}

void TCustomPivotGridToolBoxEh::RebuildFieldLists() {
  if (FInternalPivotGridAssigning) return;
  // Each list reads its own copy of the pointer, so that has to be set before the refill; a null
  // source empties the list.
  FFieldListGrid->FPivotDataSource = FPivotDataSource;
  FFieldListGrid->PivotFieldGridDefinitionChanged();
  FFieldStructChanging = true;
  auto Done = ScopeGuard([this] { FFieldStructChanging = false; });
  for (TCustomPivotGridFieldsEh* G : {FRowsListGrid, FColsListGrid, FValsListGrid}) {
    G->FPivotDataSource = FPivotDataSource;
    G->PivotFieldGridDefinitionChanged();
  }
}

void TCustomPivotGridToolBoxEh::ApplyDefinitionToGrid() {
  FInternalPivotGridAssigning = true;
  FInternalPivotGridAssigning = false;
}

void TCustomPivotGridToolBoxEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomPanel::Notification(AComponent, Operation);
  // The data source is past its own teardown here: it is forgotten without being called.
  if (Operation == opRemove && AComponent == FPivotDataSource) {
    FPivotDataSource = nullptr;
    // With the pointer already null, the rebuild empties all four lists and drops their references
    // to the source's fields.
    RebuildFieldLists();
  }
  if (Operation == opRemove && AComponent == FPivotGrid) FPivotGrid = nullptr;
}

bool TCustomPivotGridToolBoxEh::BuildDataProgress(TPivotDataSourceEh*, Cardinal, Integer) { return false; }

// Both notifications refill every list from the source, which is how a drop becomes visible.
// Object pointers taken from rows before a change should therefore not be kept across it.
void TCustomPivotGridToolBoxEh::PivotStructureChanged(TPivotDataSourceEh*) { RebuildFieldLists(); }

void TCustomPivotGridToolBoxEh::PivotDefinitionChanged(TPivotDataSourceEh*) { RebuildFieldLists(); }
