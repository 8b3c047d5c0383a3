// The pivot layout tool box: the list of all pivot fields and the lists of the row, column and value fields,
// each a read-only data grid over a small memory table. Fields are dragged between the lists (and to and from
// the pivot grid) to edit the data source's RowFields, ColumnFields and ValueFieldDefs; dragging a field back
// onto the all-fields list removes it; a double click on a value field opens the value-field dialog.
#pragma once

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "framework/db/DB.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"
#include "grid/pivot/EditPivotFieldFormEh.h"
#include "grid/pivot/PivotGridsEh.h"

class TCustomPivotGridToolBoxEh;

enum TPivotGridFieldsTypeEh { sgftFieldsListEh, sgftColFieldsEh, sgftRowFieldsEh, sgftValueFieldsEh };
ENUM_TYPEINFO(TPivotGridFieldsTypeEh, sgftFieldsListEh, sgftColFieldsEh, sgftRowFieldsEh, sgftValueFieldsEh)

// The drag cursor shown while a drop would take a field out of the layout: the "DROPTOGARBAGEEH" resource,
// registered in the screen's cursor table on first use.
TCursor crDropToGarbageEh();

// All functions a value field may be offered, svtSumEh to svtCustomEh.
TPivotValueTypesEh AllPivotValueTypesEh();

class TCustomPivotGridFieldsEh : public TCustomDBGridEh {
  DECLARE_CLASS(TCustomPivotGridFieldsEh, TCustomDBGridEh)
 public:
  explicit TCustomPivotGridFieldsEh(TComponent* AOwner);
  ~TCustomPivotGridFieldsEh() override;

  // The list's rows: "StringField" (the text shown) and "RefObjectField" (the pivot field, in the value list
  // the value-field entry; nil for a name that resolves to no field).
  TMemTableEh* DataTable() const { return FDataTable; }
  TPivotGridFieldsTypeEh ListType() const { return FListType; }
  void SetListType(TPivotGridFieldsTypeEh Value) { FListType = Value; }
  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  TCustomPivotGridToolBoxEh* ToolBox() const { return FToolBox; }

  // Refills the rows from the data source; the first row becomes current.
  void PivotFieldGridDefinitionChanged();
  void GetColCellParamsEvent(TObject* Sender, bool EditMode, TColCellParamsEh* Params);
  // Where a drop at (X, Y) inserts: the row index, the marker's width and its client point; false when no
  // column lies under the point.
  bool CalcDropPosition(Integer X, Integer Y, Integer& InsertIndex, Integer& MarkerWidth, TPoint& MarkerPos);
  // The reference of the record at RecNo (1-based); nil outside the table.
  TObject* RowReference(Integer RecNo);

  void DragOver(TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept) override;
  void DragDrop(TObject* Source, Integer X, Integer Y) override;

 protected:
  friend class TCustomPivotGridToolBoxEh;
  void CreateWnd() override;
  void CellMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                     const TPoint& GridMousePos, const TPoint& CellMousePos) override;
  void CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift, const TRect& ACellRect,
                      const TPoint& GridMousePos, const TPoint& CellMousePos) override;
  bool AutoFitColWidthsWorks() override { return AutoFitColWidths(); }
  void DoStartDrag(TDragObject*& DragObject) override;
  void DoEndDrag(TObject* Target, Integer X, Integer Y) override;

 private:
  TObject* CurrentReference();
  // Whether dropping Obj here takes its field out of the layout.
  bool DropRemovesField(TPivotGridDrabObj* Obj) const;
  void DropOnAxisList(TPivotGridDrabObj* Obj, TCustomPivotGridFieldsEh* From, Integer Pos);
  void DropOnValueList(TPivotGridDrabObj* Obj, TCustomPivotGridFieldsEh* From, Integer Pos);
  void RemoveFromSourceList(TPivotGridDrabObj* Obj, TCustomPivotGridFieldsEh* From);
  void ShowDropCursor(TPivotGridDrabObj* Obj, bool Garbage);

  TDataSource* FDataSource = nullptr;
  TMemTableEh* FDataTable = nullptr;
  TPivotFieldEh* FDragPivotField = nullptr;
  String FDragPivotFieldName;
  TPivotFieldValueInfoEh* FPivotFieldValueInfo = nullptr;
  TPivotGridFieldsTypeEh FListType = sgftFieldsListEh;
  TPivotDataSourceEh* FPivotDataSource = nullptr;
  TCustomPivotGridToolBoxEh* FToolBox = nullptr;
};

class TCustomPivotGridToolBoxEh : public TCustomPanel, public IPivotDataSourceNotificationEh {
  DECLARE_CLASS(TCustomPivotGridToolBoxEh, TCustomPanel)
 public:
  explicit TCustomPivotGridToolBoxEh(TComponent* AOwner);
  ~TCustomPivotGridToolBoxEh() override;

  TPivotDataSourceEh* PivotDataSource() const { return FPivotDataSource; }
  void SetPivotDataSource(TPivotDataSourceEh* Value);
  // The data source's lists; nil without a data source.
  TStrings* ColumnFields() const { return FPivotDataSource ? FPivotDataSource->ColumnFields() : nullptr; }
  TStrings* RowFields() const { return FPivotDataSource ? FPivotDataSource->RowFields() : nullptr; }
  TValueFieldsCollectionEh* ValueFieldsInfo() const {
    return FPivotDataSource ? FPivotDataSource->ValueFieldDefs() : nullptr;
  }
  TPivotValueTypesEh VisibleAggregateFunctions() const { return FVisibleAggregateFunctions; }
  void SetVisibleAggregateFunctions(TPivotValueTypesEh Value) { FVisibleAggregateFunctions = Value; }

  TCustomPivotGridFieldsEh* FieldListGrid() const { return FFieldListGrid; }
  TCustomPivotGridFieldsEh* RowsListGrid() const { return FRowsListGrid; }
  TCustomPivotGridFieldsEh* ColsListGrid() const { return FColsListGrid; }
  TCustomPivotGridFieldsEh* ValsListGrid() const { return FValsListGrid; }
  TLabel* RowsLabel() const { return FRowsLabel; }
  TLabel* ColsLabel() const { return FColsLabel; }
  TLabel* ValsLabel() const { return FValsLabel; }
  TPanel* FieldListPanel() const { return FFieldListPanel; }
  TPanel* PivotDataPanel() const { return FPivotDataPanel; }
  TSplitter* Splitter() const { return FSplitter; }
  bool FieldStructChanging() const { return FFieldStructChanging; }

  void ApplyDefinitionToGrid();
  void RebuildFieldLists();
  void RealignDataLists();

  // ---- IPivotDataSourceNotificationEh ----
  HResult QueryInterface(const TGUID& IID, void** Obj) override;
  COMPONENT_INTERFACE_COUNTING(TCustomPanel)
  bool BuildDataProgress(TPivotDataSourceEh* Sender, Cardinal ElapsedTicks, Integer Percent) override;
  void PivotStructureChanged(TPivotDataSourceEh* Sender) override;
  void PivotDefinitionChanged(TPivotDataSourceEh* Sender) override;
  void PivotDataChanged(TPivotDataSourceEh*) override {}
  void PivotDataBuildStarted(TPivotDataSourceEh*) override {}
  void PivotDataBuildAborted(TPivotDataSourceEh*) override {}
  void PivotDataBuildFinished(TPivotDataSourceEh*) override {}

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateWnd() override;

 private:
  TCustomPivotGridFieldsEh* NewList(TWinControl* AParent, TPivotGridFieldsTypeEh AType);
  TLabel* NewLabel(const String& ACaption);

  bool FFieldStructChanging = false;
  bool FInternalPivotGridAssigning = false;
  TPivotDataSourceEh* FPivotDataSource = nullptr;
  TPivotValueTypesEh FVisibleAggregateFunctions;
  TLabel* FColsLabel = nullptr;
  TLabel* FRowsLabel = nullptr;
  TLabel* FValsLabel = nullptr;
  TCustomPivotGridFieldsEh* FColsListGrid = nullptr;
  TCustomPivotGridFieldsEh* FFieldListGrid = nullptr;
  TCustomPivotGridFieldsEh* FRowsListGrid = nullptr;
  TCustomPivotGridFieldsEh* FValsListGrid = nullptr;
  TPanel* FFieldListPanel = nullptr;
  TPanel* FPivotDataPanel = nullptr;
  // Declared for a grid the tool box would lay out; nothing sets it.
  TCustomPivotGridEh* FPivotGrid = nullptr;
  TSplitter* FSplitter = nullptr;
};
