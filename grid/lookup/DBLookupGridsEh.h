// The lookup grid: a data grid that shows the records of a list data set and keeps one key value, with an
// optional special row above the data that stands for a value outside the list. The pop-up data grid box
// wraps it in a non-activating pop-up form for the drop-downs of lookup combo boxes and grid columns.
#pragma once

#include <memory>

#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhParams.h"

// Shows the records of a list data set as grid rows and keeps one key value as the choice. The
// rows come through the data link inherited from the base grid, while a second link, FDataLink,
// ties the grid to the master data source. The chosen key, the special row and the list fields are
// state of the lookup grid, and its virtual operations let a descendant change how they are
// handled. The pop-up variant builds on that grid and reports through events. The pop-up box holds
// a pointer to such a grid and forwards its properties there, so both work on one set of values.
class TDBLookupGridEh;
class TPopupDataGridBoxEh;

// Helpers of the lookup grid and the lookup combo box: the fields' names joined by ";", and key values compared
// without raising (values that cannot be compared are different).
String JoinLookupFieldNamesEh(const TFieldsArrEh& Fields);
bool LookupKeysEqualEh(const Variant& A, const Variant& B);

// The special-row cell of one column: text, colour and font, each following the grid's special row until set.
class TGridColumnSpecCellEh : public TPersistent {
  DECLARE_CLASS(TGridColumnSpecCellEh, TPersistent)
  PUBLISHED_ACCESS(TGridColumnSpecCellEh);

 public:
  // AOwner is kept as a plain pointer and handed back by GetOwner. It defaults to null, so a cell
  // can exist without an owner.
  explicit TGridColumnSpecCellEh(TPersistent* AOwner = nullptr);
  ~TGridColumnSpecCellEh() override;
  void Assign(TPersistent* Source) override;

  String Text() const;
  void SetText(const String& Value);
  TColor Color() const;
  void SetColor(TColor Value);
  TFont* Font();
  void SetFont(TFont* Value);
  // Returns the stored number as it is. Unlike text, colour and font, the image index has no
  // assigned flag and so no fallback to the grid's special row.
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value) { FImageIndex = Value; }
  // The three flags are needed because a stored value cannot show whether it was set. An empty
  // FText with the flag false means that the cell follows the special row, while the same empty
  // text with the flag true is a deliberate blank.
  bool TextAssigned() const { return FTextAssigned; }
  bool ColorAssigned() const { return FColorAssigned; }
  bool FontAssigned() const { return FFontAssigned; }

  String DefaultText() const;
  TColor DefaultColor() const;
  TFont* DefaultFont() const;

 protected:
  TPersistent* GetOwner() const override { return FOwner; }

 private:
  TSpecRowEh* GridSpecRow() const;
  // Not owned by the cell, in contrast to FFont, which is destroyed with it.
  TPersistent* FOwner;
  std::unique_ptr<TFont> FFont;
  // This starting value counts as the cell's own colour only once FColorAssigned is true, so read
  // the colour through Color and not from the field.
  TColor FColor = clWindow;
  String FText;
  Integer FImageIndex = -1;
  bool FColorAssigned = false;
  bool FFontAssigned = false;
  bool FTextAssigned = false;
};

class TDBLookupGridColumnEh : public TColumnEh {
  DECLARE_CLASS(TDBLookupGridColumnEh, TColumnEh)
  PUBLISHED_ACCESS(TDBLookupGridColumnEh);

 public:
  // With the default null Collection the column belongs to no collection, and so to no grid's
  // columns.
  explicit TDBLookupGridColumnEh(TCollection* Collection = nullptr);
  ~TDBLookupGridColumnEh() override;
  void Assign(TPersistent* Source) override;
  TGridColumnSpecCellEh* SpecCell() const { return FSpecCell.get(); }
  // Hands Value to Assign on the column's own cell and does not adopt the pointer. The caller
  // still owns Value, and a pointer obtained earlier from SpecCell stays valid.
  void SetSpecCell(TGridColumnSpecCellEh* Value) { FSpecCell->Assign(Value); }
  TDBLookupGridEh* Grid() const;
  void SetIndex(Integer Value) override;
  void SetWidth(Integer Value) override;

 private:
  // Owned by the column, so a pointer from SpecCell must not be deleted or kept longer than the
  // column.
  std::unique_ptr<TGridColumnSpecCellEh> FSpecCell;
};

// Adds no state or behaviour of its own. It takes over the inherited constructors and gives the
// default values of lookup grid columns a distinct class.
class TDBLookupGridColumnDefValuesEh : public TColumnDefValuesEh {
  DECLARE_CLASS(TDBLookupGridColumnDefValuesEh, TColumnDefValuesEh)
 public:
  using TColumnDefValuesEh::TColumnDefValuesEh;
};

// The link to the master data source, whose field or fields receive the key.
class TLookupGridDataLinkEh : public TDataLink {
  // The grid and the link refer to each other: the grid owns the link through FDataLink, and the
  // link points back with a plain pointer. The grid names this class as a friend, so the link may
  // call protected members such as DataLinkRecordChanged.
  DECLARE_CLASS(TLookupGridDataLinkEh, TDataLink)
 public:
  explicit TLookupGridDataLinkEh(TDBLookupGridEh* AGrid) : FDBLookupGrid(AGrid) {}
  TDBLookupGridEh* FDBLookupGrid;

 protected:
  void ActiveChanged() override;
  void LayoutChanged() override;
  // By the usual data link convention a null Field means that the whole record may have changed,
  // so Field must be checked before it is dereferenced.
  void RecordChanged(TField* Field) override;
  // Field is a reference to the caller's pointer, so a change made to it here is seen by the
  // caller.
  void FocusControl(TField*& Field) override;
};

class TDBLookupGridEh : public TCustomDBGridEh, public ILookupGridSettingsEh {
  DECLARE_CLASS(TDBLookupGridEh, TCustomDBGridEh)
  PUBLISHED_ACCESS(TDBLookupGridEh);
  friend class TLookupGridDataLinkEh;
  // Lets a column reach the protected state of its grid, so a change to those members can affect
  // the column code as well.
  friend class TDBLookupGridColumnEh;

 public:
  // ILookupGridSettingsEh
  TBaseColumnsEh* LookupColumns() const override { return Columns(); }
  TCustomColumnDefValuesEh* LookupColumnDefValues() const override { return ColumnDefValues(); }
  TDBLookupGridEhOptions LookupOptions() const override { return Options(); }
  // The interface setters go through the ordinary property setters, so a change made through
  // ILookupGridSettingsEh has the same effects as one made on the grid itself.
  void SetLookupOptions(const TDBLookupGridEhOptions& Value) override { SetOptions(Value); }
  bool LookupSortLocal() const override { return SortLocal(); }
  void SetLookupSortLocal(bool Value) override { SetSortLocal(Value); }
  void SetLookupRowHeight(Integer Value) override { SetRowHeight(Value); }
  void SetLookupRowLines(Integer Value) override { SetRowLines(Value); }

  explicit TDBLookupGridEh(TComponent* AOwner = nullptr);
  ~TDBLookupGridEh() override;

  // ---- the virtual operations the lookup grid introduces ----
  virtual bool CanModify();
  virtual bool IsKeyValueLocatable(const TFieldsArrEh& KeyFields, const Variant& KeyValue);
  virtual Integer GetBorderHeight();
  virtual Integer GetDataRowHeight();
  virtual Integer GetSpecRowHeight();
  virtual void KeyValueChanged();
  virtual void ListLinkDataChanged();
  virtual void ProcessSearchKey(QChar Key);
  virtual void SelectKeyValue(const Variant& Value);
  virtual void SetColResizedControlWidth(Integer NewControlWidth);
  virtual void SpecRowChanged(TObject* Sender);
  virtual void UpdateColumnsLayout();
  virtual void UpdateDataFields();
  virtual void UpdateListFields();
  virtual void UpdateSelectedItem(bool Found);
  // Tells whether a bracket opened by BeginListDataChanging is still open. Since it is virtual,
  // code should ask this method instead of reading the counter.
  virtual bool InrenalListDataChanging() { return FInrenalListDataChanging > 0; }
  virtual bool LocateKey();
  virtual bool AutoHeight() { return true; }
  virtual Integer AdjustHeight(Integer OfferedHeight);
  virtual Integer CalcAutoHeightForRowCount(Integer NewRowCount);
  // The results come back through AColor, which is a reference, and AFont, which is the caller's
  // own object. The caller must therefore pass a font that may be changed.
  virtual void HighlightLookupGridCellColor(Integer DataCol, Integer DataRow, bool Selected, const String& Value,
                                            const TGridDrawState& AState, TColor& AColor, TFont* AFont);

  // Brackets nest because this is a counter and not a flag: after two calls here and one
  // EndListDataChanging the count is 1, and the list still counts as changing.
  void BeginListDataChanging() { ++FInrenalListDataChanging; }
  // Must match one earlier BeginListDataChanging, also when the work between them fails. Nothing
  // stops the counter at zero: an extra call makes it -1, and the next Begin then only brings it
  // to 0, which does not count as changing.
  void EndListDataChanging() { --FInrenalListDataChanging; }
  TRect DataRect();
  Integer GetColumnsWidthToFit();
  void SelectItemAt(Integer X, Integer Y);

  // ---- properties ----
  bool AutoFitColWidths() const { return FLGAutoFitColWidths; }
  void SetAutoFitColWidths(bool Value);
  const String& DataField() const { return FDataFieldName; }
  void SetDataField(const String& Value);
  // This is the master source, taken from FDataLink. The source of the displayed rows is
  // ListSource.
  TDataSource* DataSource() const { return FDataLink->DataSource(); }
  // Overrides the base grid's setter, so a call through a base class pointer also lands here. The
  // source of the rows has a setter of its own, SetListSource.
  void SetDataSource(TDataSource* Value) override;
  // Gives only the first master field, or null when none is bound. With a key of several fields
  // the others are found in FDataFields alone.
  TField* Field() const { return FDataFields.empty() ? nullptr : FDataFields[0]; }
  // Returns an empty string in lookup mode, even if FKeyFieldName holds a name. An empty result
  // therefore does not prove that there are no key fields.
  String KeyField() const { return FLookupMode ? String() : FKeyFieldName; }
  void SetKeyField(const String& Value);
  // Returns a reference to the grid's own value, which shows later changes of the key. Copy it
  // when the old key must survive a call that may change the choice.
  const Variant& KeyValue() const { return FKeyValue; }
  void SetKeyValue(const Variant& Value);
  bool ListActive() const { return FListActive; }
  const String& ListField() const { return FListFieldName; }
  void SetListField(const String& Value);
  Integer ListFieldIndex() const { return FListFieldIndex; }
  // Only stores the number. It does not choose FListField again or refresh the list fields.
  void SetListFieldIndex(Integer Value) { FListFieldIndex = Value; }
  const TFieldsArrEh& ListFields() const { return FListFields; }
  TField* ListFieldObj() const { return FListField; }
  // This is the link inherited from the base grid, the one that feeds the rows, and not FDataLink.
  TDataLink* ListLink() const { return TCustomDBGridEh::DataLink(); }
  // Returns null in lookup mode, even if the inherited grid has a data source at that time. Use
  // ListLink to reach the rows' link in either mode.
  TDataSource* ListSource() const { return FLookupMode ? nullptr : TCustomDBGridEh::DataSource(); }
  void SetListSource(TDataSource* Value);
  // Hides the base grid's options of the same name. The two sets are separate, so the base set
  // must be asked for as TCustomDBGridEh::Options().
  TDBLookupGridEhOptions Options() const { return FOptions; }
  void SetOptions(const TDBLookupGridEhOptions& Value);
  // The flag is held by the master link and not by the grid, so FDataLink must exist before this
  // or the setter is called.
  bool ReadOnly() const { return FDataLink->ReadOnly(); }
  void SetReadOnly(bool Value) { FDataLink->SetReadOnly(Value); }
  const String& SearchText() const { return FSearchText; }
  // Stores the text and nothing more: no search is run and no record is moved to.
  void SetSearchText(const String& Value) { FSearchText = Value; }
  const String& SelectedItem() const { return FSelectedItem; }
  TSpecRowEh* SpecRow() const { return FSpecRow.get(); }
  // Passes Value to Assign on the grid's own special row, so the grid does not take ownership and
  // pointers from SpecRow remain valid.
  void SetSpecRow(TSpecRowEh* Value) { FSpecRow->Assign(Value); }
  // Keeps no flag of its own but reads dgTitles from the base grid's options. The class name in
  // front is required, since a plain Options() would return the lookup options.
  bool ShowTitles() const { return TCustomDBGridEh::Options().Contains(dgTitles); }
  void SetShowTitles(bool Value);
  // Hides the base grid's function of the same name and returns the stored setting. Code in this
  // class or a descendant that needs the engine's count must call GridRowCount or name the base
  // class.
  Integer RowCount() const { return FRowCount; }
  void SetRowCount(Integer Value);
  // The base class name must stay in this call, because without it the function would call itself
  // without end.
  bool UseMultiTitle() const { return TCustomDBGridEh::UseMultiTitle(); }
  void SetUseMultiTitle(bool Value);
  bool KeyRowVisible() const { return FKeyRowVisible; }
  bool KeySelected() const { return FKeySelected; }
  bool LookupMode() const { return FLookupMode; }
  Integer RecordIndex() const { return FRecordIndex; }
  Integer RecordCount() const { return FRecordCount; }
  TGridHighlightTextParamsEh* HighlightTextParams() const { return FHighlightTextParams.get(); }
  // The grid's engine row count (title, special and data rows), for the engine's own callers.
  Integer GridRowCount() const { return TCustomDBGridEh::RowCount(); }
  // A left press on the rows is being followed (until its release).
  bool LookupTracking() const { return FLookupTracking; }

  // ---- overrides ----
  bool HighlightDataCellColor(Integer DataCol, Integer DataRow, TFont* AFont, TColor& AColor,
                              const TGridDrawState& State) override;
  void DrawColumnDataCellBackground(const TGridCoord& Cell, const TGridCoord& AreaCell, TColumnEh* Column,
                                    const TRect& AreaRect, TColCellParamsEh* Params) override;
  bool UseThemedSelectionForCell(const TGridDrawState& State) override;
  bool UseThemedSelection(TGridDrawState State) override;
  TGridAxisBarsEh* CreateAxisBars() override;
  TAxisBarDefValuesEh* CreateAxisBarDefValues() override;
  void BuildFieldMap() override;
  void FillFieldListForBars(TObjectList* List) override;
  void DataSetDataChanged() override;
  void DataSetScrolledBy(Integer Distance) override;
  void DataLinkActiveChanged(bool Active) override;
  void AxisBarLayoutChanged() override;
  bool UseExtendedScrolling() override;
  Integer SubTitleRowCount() override;
  void DrawFilterCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  bool IsCell3D(Integer ACol, Integer ARow, const TGridDrawState& State) override;
  TColor GetColumnFontColor(TColumnEh* Column, const TGridDrawState& State) override;
  bool CanDrawFocusRowRect() override;
  void SyncCurrentRowWithDataSet() override;
  void UpdateRowCount() override;
  void ColWidthsChanged() override;
  void ScrollWhileSelecting(Integer X, Integer Y) override;
  void CalcVertScrollBarParams(Integer& Position, Integer& Min, Integer& Max, Integer& PageSize) override;
  void VertScrollBarMessage(Integer ScrollCode, Integer Pos) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
  void CreateWnd() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
  void WndProc(TMessage& Message) override;

 protected:
  void CheckNotCircular();
  void CheckNotFixed();
  void DataLinkRecordChanged(TField* Field);
  void SelectCurrent();
  void SelectSpecial();
  // Tells only whether the special row is switched on, not whether it is the current choice.
  // FSpecRow must already exist.
  bool SpecRowVisible() const { return FSpecRow->Visible(); }
  Integer TitleHeight();
  // The key of the list's current record.
  Variant CurrentListKey();
  // The list's current record is the chosen one (and the special row is not).
  bool CurrentIsKeyRecord();
  // Runs one grid-wide update with the row count kept at FRowCount.
  void ApplyRowCount();

  String FDataFieldName;
  // Holds plain pointers to fields, usable only as long as those fields exist. It may be empty,
  // which Field checks before it takes the first element.
  TFieldsArrEh FDataFields;
  // Separate from the link inherited from the base grid: this one serves the master data, the
  // inherited one the list.
  std::unique_ptr<TLookupGridDataLinkEh> FDataLink;
  bool FHasFocus = false;
  String FKeyFieldName;
  TFieldsArrEh FKeyFields;
  bool FKeyRowVisible = false;
  bool FKeySelected = false;
  Variant FKeyValue;
  bool FListActive = false;
  TField* FListField = nullptr;
  Integer FListFieldIndex = 0;
  String FListFieldName;
  TFieldsArrEh FListFields;
  bool FLockPosition = false;
  bool FLookupMode = false;
  // Owned by the grid and destroyed with it, whereas a source given to SetDataSource or
  // SetListSource comes in as a plain pointer.
  std::unique_ptr<TDataSource> FLookupSource;
  String FMasterFieldNames;
  TFieldsArrEh FMasterFields;
  Integer FMousePos = 0;
  // Starts with column lines as the only option. The base grid's options, including dgTitles, are
  // not part of this set.
  TDBLookupGridEhOptions FOptions{dlgColLinesEh};
  bool FPopup = false;
  Integer FRecordCount = 0;
  Integer FRecordIndex = 0;
  Integer FRowCount = 7;
  String FSearchText;
  String FSelectedItem;
  std::unique_ptr<TSpecRowEh> FSpecRow;
  std::unique_ptr<TGridHighlightTextParamsEh> FHighlightTextParams;
  // Nesting depth of the Begin and End calls. Only a value above zero means that a change is in
  // progress.
  Integer FInrenalListDataChanging = 0;
  bool FInternalHeightSetting = false;
  bool FInternalWidthSetting = false;
  bool FLGAutoFitColWidths = false;
  Integer FSpecRowHeight = 0;
  bool FLookupTracking = false;
};

using TCloseUpEventEh = std::function<void(TObject* Sender, bool Accept)>;

// The lookup grid adapted to a pop-up: never takes the focus, follows the mouse, and tells its owner when a
// mouse release accepts or cancels.
class TPopupInnerDataGridEh : public TDBLookupGridEh {
  DECLARE_CLASS(TPopupInnerDataGridEh, TDBLookupGridEh)
  friend class TPopupDataGridBoxEh;

 public:
  explicit TPopupInnerDataGridEh(TComponent* AOwner = nullptr);
  // The ordinary lookup grid answers true here. The pop-up turns that off for code that asks
  // through this virtual method.
  bool AutoHeight() override { return false; }
  // Both sizes are references, so the method can correct a proposed size as well as refuse it.
  bool CanResize(Integer& NewWidth, Integer& NewHeight) override;
  // Claims the focus at all times although CanFocus refuses it, so code that asks Focused treats
  // the pop-up as the active grid. Do not use this answer to find out where keyboard input really
  // goes.
  bool Focused() const override { return true; }
  bool CanFocus() override { return false; }
  void KeyDown(Word& Key, TShiftState Shift) override;
  // Overrides the hook introduced by the lookup grid, so key changes that the inherited code
  // reports through KeyValueChanged arrive here.
  void KeyValueChanged() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void WndProc(TMessage& Message) override;
  void SetColResizedControlWidth(Integer NewControlWidth) override;
  TRect GetNonClientInsets() const override;
  void PaintNonClient(TCanvas* Canvas) override;
  void ResetHighlightSubstr(const String& Text);
  // Moves the size grip to the corner facing away from the control (Code as the drop-down placing sends it).
  void DropDownPlaced(Integer Code);

  bool SizeGripResized() const { return FSizeGripResized; }
  void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
  Integer VisibleDataRowCountProp() { return VisibleRowCount(); }
  // Empty until a handler is assigned. Calling an empty std::function throws, so test it before
  // the call.
  TCloseUpEventEh OnMouseCloseUp;
  TNotifyEvent OnUserKeyValueChange;

 protected:
  Integer FBorderWidth = 1;
  bool FSizeGripResized = false;
  bool FUserKeyValueChanged = false;
  bool FKeySelection = false;
};

class TPopupDataGridBoxEh : public TCustomPopupDataGridBoxEh {
  DECLARE_CLASS(TPopupDataGridBoxEh, TCustomPopupDataGridBoxEh)
 public:
  explicit TPopupDataGridBoxEh(TComponent* AOwner = nullptr);
  TPopupInnerDataGridEh* InnerDataGrid() const override { return FInnerDataGrid; }

  // Asks the inner grid, which holds the counter. The box has no bracket of its own, so Begin and
  // End must be called on the inner grid.
  virtual bool InrenalListDataChanging() { return FInnerDataGrid->InrenalListDataChanging(); }
  bool LocateKey() override { return FInnerDataGrid->LocateKey(); }
  virtual void SetColResizedControlWidth(Integer NewControlWidth);
  void StartInitSize() override;
  void StopInitSize() override;
  TRect DataRect() override { return FInnerDataGrid->DataRect(); }
  Integer GetColumnsWidthToFit() override { return FInnerDataGrid->GetColumnsWidthToFit(); }
  Integer CalcAutoHeightForRowCount(Integer ARowCount) override {
    return FInnerDataGrid->CalcAutoHeightForRowCount(ARowCount);
  }
  void ResetHighlightSubstr(const String& Text) override { FInnerDataGrid->ResetHighlightSubstr(Text); }
  void HandleNeeded() override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  void WndProc(TMessage& Message) override;

  // ---- properties of the inner grid ----
  bool AutoFitColWidths() const { return FInnerDataGrid->AutoFitColWidths(); }
  void SetAutoFitColWidths(bool Value) override { FInnerDataGrid->SetAutoFitColWidths(Value); }
  TSpecRowEh* SpecRow() const override { return FInnerDataGrid->SpecRow(); }
  void SetSpecRow(TSpecRowEh* Value) override { FInnerDataGrid->SetSpecRow(Value); }
  // Reads the inner grid's stored setting, not its engine count, so the result matches what
  // RowCount of the inner grid returns.
  Integer RowCount() const override { return FInnerDataGrid->FRowCount; }
  void SetRowCount(Integer Value) override;
  bool ShowTitles() const { return FInnerDataGrid->ShowTitles(); }
  void SetShowTitles(bool Value) override { FInnerDataGrid->SetShowTitles(Value); }
  String KeyField() const { return FInnerDataGrid->KeyField(); }
  void SetKeyField(const String& Value) override { FInnerDataGrid->SetKeyField(Value); }
  const Variant& KeyValue() const override { return FInnerDataGrid->KeyValue(); }
  void SetKeyValue(const Variant& Value) override { FInnerDataGrid->SetKeyValue(Value); }
  const String& ListField() const { return FInnerDataGrid->ListField(); }
  void SetListField(const String& Value) override { FInnerDataGrid->SetListField(Value); }
  Integer ListFieldIndex() const override { return FInnerDataGrid->FListFieldIndex; }
  // Writes the inner grid's field directly. As with the grid's own setter, the list fields are not
  // refreshed by this.
  void SetListFieldIndex(Integer Value) override { FInnerDataGrid->FListFieldIndex = Value; }
  const TFieldsArrEh& ListFields() const override { return FInnerDataGrid->ListFields(); }
  TDataLink* ListLink() const { return FInnerDataGrid->ListLink(); }
  TDataSource* ListSource() const override { return FInnerDataGrid->ListSource(); }
  void SetListSource(TDataSource* Value) override { FInnerDataGrid->SetListSource(Value); }
  TDBLookupGridEhOptions Options() const { return FInnerDataGrid->Options(); }
  void SetOptions(const TDBLookupGridEhOptions& Value) { FInnerDataGrid->SetOptions(Value); }
  bool ReadOnly() const { return FInnerDataGrid->ReadOnly(); }
  void SetReadOnly(bool Value) { FInnerDataGrid->SetReadOnly(Value); }
  const String& SearchText() const { return FInnerDataGrid->FSearchText; }
  void SetSearchText(const String& Value) { FInnerDataGrid->FSearchText = Value; }
  const String& SelectedItem() const override { return FInnerDataGrid->SelectedItem(); }
  bool UseMultiTitle() const { return FInnerDataGrid->UseMultiTitle(); }
  void SetUseMultiTitle(bool Value) override { FInnerDataGrid->SetUseMultiTitle(Value); }
  TDBGridTitleParamsEh* TitleParams() const { return FInnerDataGrid->TitleParams(); }
  bool SizeGripAlwaysShow() const { return FInnerDataGrid->SizeGripAlwaysShow(); }
  void SetSizeGripAlwaysShow(bool Value) override { FInnerDataGrid->SetSizeGripAlwaysShow(Value); }
  bool SizeGripResized() const override { return FInnerDataGrid->FSizeGripResized; }
  // Sets the same flag as the inner grid's own setter, so the mark can be read or cleared from
  // either object.
  void SetSizeGripResized(bool Value) override { FInnerDataGrid->FSizeGripResized = Value; }
  bool DrawMemoText() const { return FInnerDataGrid->DrawMemoText(); }
  void SetDrawMemoText(bool Value) override { FInnerDataGrid->SetDrawMemoText(Value); }
  TPersistent* AxisBarOwner() const { return FInnerDataGrid->AxisBarOwner(); }
  void SetAxisBarOwner(TPersistent* Value) override { FInnerDataGrid->SetAxisBarOwner(Value); }
  TMovedEvent& OnColumnMoved() override { return FInnerDataGrid->OnColumnMoved; }
  // Returns the inner grid's event itself by reference. Assigning to the result installs the
  // handler in the inner grid and replaces the one that was there.
  TCloseUpEventEh& OnMouseCloseUp() override { return FInnerDataGrid->OnMouseCloseUp; }
  TNotifyEvent& OnUserKeyValueChange() { return FInnerDataGrid->OnUserKeyValueChange; }

 private:
  // The forwarding methods use this pointer without a null check. It must be set before any of
  // them is called and must stay valid for as long as the box is used.
  TPopupInnerDataGridEh* FInnerDataGrid;
};
