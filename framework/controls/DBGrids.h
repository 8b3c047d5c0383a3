// The data grid: a TCustomGrid over a window of a data set's records (a TDataLink whose BufferCount is the
// number of rows that fit), with a collection of columns bound to fields, titles, an indicator column,
// row selection and multi-selection of records (SelectedRows), keyboard navigation over the data set and
// owner drawing of cells (OnDrawColumnCell with DefaultDrawColumnCell).
//
// Without columns of its own (Columns.State csDefault) the grid shows the data set's visible fields and
// follows changes of the field list; columns added in a layout or by code are kept (csCustomized).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/Grids.h"
#include "framework/db/DB.h"
#include "framework/db/DBConsts.h"

class TCustomDBGrid;
class TColumn;
class TDBGridColumns;

enum TDBGridOption { dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines,
                     dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect,
                     dgTitleClick, dgTitleHotTrack };
ENUM_TYPEINFO(TDBGridOption, dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColumnResize, dgColLines,
              dgRowLines, dgTabs, dgRowSelect, dgAlwaysShowSelection, dgConfirmDelete, dgCancelOnExit, dgMultiSelect,
              dgTitleClick, dgTitleHotTrack)
using TDBGridOptions = TSet<TDBGridOption, 16>;

enum TColumnButtonStyle { cbsAuto, cbsEllipsis, cbsNone };
ENUM_TYPEINFO(TColumnButtonStyle, cbsAuto, cbsEllipsis, cbsNone)
enum TDBGridColumnsState { csDefault, csCustomized };
enum TColumnValue { cvColor, cvWidth, cvFont, cvAlignment, cvReadOnly, cvTitleColor, cvTitleCaption,
                    cvTitleAlignment, cvTitleFont, cvImeMode, cvImeName };
using TColumnValues = TSet<TColumnValue, 16>;

using TDrawColumnCellEvent =
    std::function<void(TObject* Sender, const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State)>;
using TDrawDataCellEvent = std::function<void(TObject* Sender, const TRect& Rect, TField* Field, TGridDrawState State)>;
using TDBGridClickEvent = std::function<void(TColumn* Column)>;

// ---- columns --------------------------------------------------------------------------------------------
class TColumnTitle : public TPersistent {
  DECLARE_CLASS(TColumnTitle, TPersistent)
  PUBLISHED_ACCESS(TColumnTitle);

 public:
  explicit TColumnTitle(TColumn* Column = nullptr);
  ~TColumnTitle() override;
  void Assign(TPersistent* Source) override;
  // The field's display label unless set.
  String Caption() const;
  void SetCaption(const String& Value);
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  // The grid's TitleFont unless set.
  TFont* Font() const;
  void SetFont(TFont* Value);
  void RestoreDefaults();
  String DefaultCaption() const;
  bool IsCaptionStored() const;
  bool IsAlignmentStored() const;
  bool IsColorStored() const;
  bool IsFontStored() const;

 protected:
  TPersistent* GetOwner() const override;

 private:
  TColumn* FColumn;
  String FCaption;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clBtnFace;
  std::unique_ptr<TFont> FFont;
};

class TColumn : public TCollectionItem {
  DECLARE_CLASS(TColumn, TCollectionItem)
  PUBLISHED_ACCESS(TColumn);

 public:
  explicit TColumn(TCollection* Collection = nullptr);
  ~TColumn() override;
  void Assign(TPersistent* Source) override;

  const String& FieldName() const { return FFieldName; }
  void SetFieldName(const String& Value);
  // The field of the grid's data set named FieldName (nullptr when none).
  TField* Field() const;
  void SetField(TField* Value);
  TColumnTitle* Title() const { return FTitle.get(); }
  void SetTitle(TColumnTitle* Value) { FTitle->Assign(Value); }
  // The field's display width in characters unless set.
  Integer Width() const;
  void SetWidth(Integer Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // The field's alignment unless set.
  TAlignment Alignment() const;
  void SetAlignment(TAlignment Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font() const;
  void SetFont(TFont* Value);
  bool ReadOnly() const;
  void SetReadOnly(bool Value);
  TColumnButtonStyle ButtonStyle() const { return FButtonStyle; }
  void SetButtonStyle(TColumnButtonStyle Value) { FButtonStyle = Value; }
  TStrings* PickList() const { return FPickList.get(); }
  void SetPickList(TStrings* Value) { FPickList->Assign(Value); }
  Integer DropDownRows() const { return FDropDownRows; }
  void SetDropDownRows(Integer Value) { FDropDownRows = Value; }
  TColumnValues AssignedValues() const { return FAssignedValues; }
  TCustomDBGrid* Grid() const;
  bool Showing() const { return FVisible; }
  Integer DefaultWidth() const;
  TAlignment DefaultAlignment() const;
  TColor DefaultColor() const;
  TFont* DefaultFont() const;
  bool DefaultReadOnly() const;
  void RestoreDefaults();
  bool IsWidthStored() const { return FAssignedValues.Contains(cvWidth); }
  bool IsAlignmentStored() const { return FAssignedValues.Contains(cvAlignment); }
  bool IsColorStored() const { return FAssignedValues.Contains(cvColor); }
  bool IsFontStored() const { return FAssignedValues.Contains(cvFont); }
  bool IsReadOnlyStored() const { return FAssignedValues.Contains(cvReadOnly); }

 protected:
  String GetDisplayName() const override;

 private:
  friend class TColumnTitle;
  friend class TDBGridColumns;
  friend class TCustomDBGrid;
  void FontChanged(TObject* Sender);
  String FFieldName;
  mutable TField* FField = nullptr;
  std::unique_ptr<TColumnTitle> FTitle;
  std::unique_ptr<TFont> FFont;
  std::unique_ptr<TStringList> FPickList;
  TColumnValues FAssignedValues;
  TColumnButtonStyle FButtonStyle = cbsAuto;
  TAlignment FAlignment = taLeftJustify;
  TColor FColor = clWindow;
  Integer FWidth = 64;
  Integer FDropDownRows = 7;
  bool FVisible = true;
  bool FReadOnly = false;
  bool FStored = true;  // false for columns the grid made from the fields
};

class TDBGridColumns : public TCollection {
  DECLARE_CLASS(TDBGridColumns, TCollection)
 public:
  explicit TDBGridColumns(TCustomDBGrid* Grid = nullptr);
  TColumn* Add() { return static_cast<TColumn*>(TCollection::Add()); }
  TColumn* Items(Integer Index) const { return static_cast<TColumn*>(GetItem(Index)); }
  TColumn* operator[](Integer Index) const { return Items(Index); }
  TCustomDBGrid* Grid() const { return FGrid; }
  // csDefault: made from the data set's fields; csCustomized: columns of the layout or the program.
  TDBGridColumnsState State() const;
  void SetState(TDBGridColumnsState Value);
  // Replaces the columns by one per visible field of the data set.
  void RebuildColumns();
  void RestoreDefaults();

 protected:
  TPersistent* GetOwner() const override;
  void Update(TCollectionItem* Item) override;

 private:
  TCustomDBGrid* FGrid;
};

// ---- selected rows --------------------------------------------------------------------------------------
// The bookmarks of the records selected in a multi-select grid, kept sorted by the data set's order.
class TBookmarkList : public TObject {
  DECLARE_CLASS(TBookmarkList, TObject)
 public:
  explicit TBookmarkList(TCustomDBGrid* Grid = nullptr);
  Integer Count() const { return Integer(FList.size()); }
  const TBookmark& Items(Integer Index) const;
  const TBookmark& operator[](Integer Index) const { return Items(Index); }
  // Whether the data set's current record is selected; setting it selects or deselects it.
  bool CurrentRowSelected() const;
  void SetCurrentRowSelected(bool Value);
  void Clear();
  // Deletes the selected records from the data set.
  void Delete();
  // Binary search; Index receives the position found or where the bookmark would go.
  bool Find(const TBookmark& Item, Integer& Index) const;
  Integer IndexOf(const TBookmark& Item) const;
  // Drops bookmarks whose records are gone; true when any was dropped.
  bool Refresh();

 private:
  friend class TCustomDBGrid;
  TDataSet* DataSet() const;
  void LinkActive(bool Value);
  TCustomDBGrid* FGrid;
  std::vector<TBookmark> FList;
};

// ---- the grid -------------------------------------------------------------------------------------------
namespace dbgrids_detail {
class TGridDataLink;
}

class TCustomDBGrid : public TCustomGrid {
  DECLARE_CLASS(TCustomDBGrid, TCustomGrid)
  PUBLISHED_ACCESS(TCustomDBGrid);

 public:
  explicit TCustomDBGrid(TComponent* AOwner);
  ~TCustomDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* Value);
  TDataLink* DataLink() const;
  TDBGridColumns* Columns() const { return FColumns.get(); }
  void SetColumns(TDBGridColumns* Value);
  TDBGridOptions Options() const { return FDBOptions; }
  void SetOptions(const TDBGridOptions& Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TFont* TitleFont() const { return FTitleFont.get(); }
  void SetTitleFont(TFont* Value) { FTitleFont->Assign(Value); }
  TBookmarkList* SelectedRows() const { return FBookmarks.get(); }
  // The column (index into Columns) and field the current cell is in.
  Integer SelectedIndex() const;
  void SetSelectedIndex(Integer Value);
  TColumn* SelectedColumn() const;
  TField* SelectedField() const;
  void SetSelectedField(TField* Value);
  Integer FieldCount() const;
  TField* Fields(Integer Index) const;
  TCanvas* Canvas() const { return TCustomGrid::Canvas(); }
  TDataLink* GridDataLink() const { return DataLink(); }

  // The grid's own drawing of a data cell (text in the column's alignment on the canvas's colours).
  void DefaultDrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State);
  void DefaultDrawDataCell(const TRect& Rect, TField* Field, TGridDrawState State);
  // Redraws the grid after the data set or the columns changed.
  void LayoutChanged();
  bool ValidFieldIndex(Integer FieldIndex) const;

  TDrawColumnCellEvent OnDrawColumnCell;
  TDrawDataCellEvent OnDrawDataCell;
  TDBGridClickEvent OnCellClick;
  TDBGridClickEvent OnTitleClick;
  TNotifyEvent OnColEnter;
  TNotifyEvent OnColExit;
  TMovedEvent OnColumnMoved;
  TNotifyEvent OnEditButtonClick;

  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
  bool SelectCell(Integer ACol, Integer ARow) override;
  String GetEditText(Integer ACol, Integer ARow) override;
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override;
  String GetEditMask(Integer ACol, Integer ARow) override;
  Integer GetEditLimit() override;
  bool CanEditShow() override;
  bool CanEditModify() override;
  bool CanEditAcceptKey(Char Key) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Loaded() override;
  void Paint() override;

 protected:
  virtual void DrawColumnCell(const TRect& Rect, Integer DataCol, TColumn* Column, TGridDrawState State);
  virtual void TitleClick(TColumn* Column);
  virtual void CellClick(TColumn* Column);
  virtual void ColEnter();
  virtual void ColExit();
  void PrepareCanvas(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState AState) override;
  void ColWidthsChanged() override;
  void ColumnMoved(Integer FromIndex, Integer ToIndex) override;
  void TopLeftChanged() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
  void DoExit() override;
  void DefineProperties(TFiler* Filer) override;
  // The vertical bar shows the position in the data set.
  bool NeedScrollBar(bool Horizontal) override;
  void ScrollBarParams(bool Horizontal, Integer& Min, Integer& Max, Integer& Page, Integer& Pos) override;
  void ScrollBarChanged(bool Horizontal, Integer Value) override;
  void WMGetDlgCodeDB(TWMGetDlgCode& Message);
  // Grid column <-> Columns index.
  Integer RawToDataColumn(Integer ACol) const { return ACol - FIndicatorOffset; }
  Integer DataToRawColumn(Integer ACol) const { return ACol + FIndicatorOffset; }
  bool IsDataRow(Integer ARow) const { return ARow >= FTitleOffset; }

  BEGIN_MESSAGE_MAP
  MESSAGE_HANDLER(WM_SIZE, TWMSize, WMSizeDB)
  MESSAGE_HANDLER(WM_VSCROLL, TWMScroll, WMVScrollDB)
  MESSAGE_HANDLER(CM_FONTCHANGED, TMessage, CMFontChangedDB)
  MESSAGE_HANDLER(WM_GETDLGCODE, TWMGetDlgCode, WMGetDlgCodeDB)
  END_MESSAGE_MAP(TCustomGrid)
  void WMSizeDB(TWMSize& Message);
  void WMVScrollDB(TWMScroll& Message);
  void CMFontChangedDB(TMessage& Message);

 private:
  friend class dbgrids_detail::TGridDataLink;
  friend class TColumn;
  friend class TDBGridColumns;
  friend class TBookmarkList;
  // Data link reactions.
  void LinkActive(bool Value);
  void DataChanged();
  void Scroll(Integer Distance);
  void EditingChanged();
  void RecordChanged(TField* Field);
  void UpdateData();
  void InternalLayout();
  void UpdateRowCount();
  void UpdateActive();
  void UpdateScrollBar();
  void MoveColumnTo(Integer DataCol);
  void SelectRange(Integer FromRecordDelta, bool Extend);
  void DrawIndicator(const TRect& Rect, Integer ARow);
  std::unique_ptr<dbgrids_detail::TGridDataLink> FDataLink;
  std::unique_ptr<TDBGridColumns> FColumns;
  std::unique_ptr<TFont> FTitleFont;
  std::unique_ptr<TBookmarkList> FBookmarks;
  TDBGridOptions FDBOptions;
  TBookmark FSelectionAnchor;
  Integer FIndicatorOffset = 1;
  Integer FTitleOffset = 1;
  Integer FLayoutLock = 0;
  Integer FTitleDownCol = -1;
  Integer FCellDownCol = -1;
  Integer FSelectedCol = 0;
  bool FReadOnly = false;
  bool FInColExit = false;
  bool FUpdating = false;
};

class TDBGrid : public TCustomDBGrid {
  DECLARE_CLASS(TDBGrid, TCustomDBGrid)
 public:
  explicit TDBGrid(TComponent* AOwner) : TCustomDBGrid(AOwner) {}
};
