// Column filters of the data grid: each column's filter (its text, the parsed record, the list it picks from),
// the grid's filter-row settings, the in-place filter editor, and the items of the filter's drop-down list
// with the conversions between ticked values and filter texts.
#pragma once

#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBUtilsEh.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/engine/ListboxEh.h"

class TDropDownFormCallParamsEh;

class TSTColumnFilterEh : public TPersistent {
  DECLARE_CLASS(TSTColumnFilterEh, TPersistent)
 public:
  explicit TSTColumnFilterEh(TColumnEh* AColumn);
  ~TSTColumnFilterEh() override;
  void Assign(TPersistent* Source) override;

  virtual String GetExpressionAsText();
  virtual bool Reserved() { return true; }
  // Parses Text and keeps it; a text that does not parse raises and leaves the filter as it was.
  virtual void SetExpressionText(const String& Text);
  virtual String GetFilterFieldName() { return CurrentDataField(); }
  virtual Variant GetOperand1();
  virtual Variant GetOperand2() { return FExpression.Operand2; }
  virtual void CheckRecodeKeyList(TSTFilterExpressionEh& Expression, bool DisplayToData);

  TColumnEh* Column() const { return FColumn; }
  TCustomDBGridEh* Grid() const;
  void Clear();
  TSTFilterExpressionEh Expression() const { return FExpression; }
  const TSTFilterExpressionEh& ExpressionRef() const { return FExpression; }
  void SetExpression(const TSTFilterExpressionEh& Value);
  // Exchanges the parsed record only; the text stays (a record lent out for a moment, e.g. switched off
  // while the other columns' filter text is built).
  void SwapExpression(TSTFilterExpressionEh& Value) { std::swap(FExpression, Value); }
  const String& ExpressionStr() const { return FExpressionStr; }
  void SetExpressionStr(const String& Value);

  const String& DataField() const { return FDataField; }
  void SetDataField(const String& Value) { FDataField = Value; }
  const String& KeyField() const { return FKeyField; }
  void SetKeyField(const String& Value) { FKeyField = Value; }
  const String& ListField() const { return FListField; }
  void SetListField(const String& Value) { FListField = Value; }
  TDataSource* ListSource() const;
  void SetListSource(TDataSource* Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  Integer DropDownListRows() const { return FDropDownListRows; }
  void SetDropDownListRows(Integer Value) { FDropDownListRows = Value; }
  Integer DropDownListWidth() const { return FDropDownListWidth; }
  void SetDropDownListWidth(Integer Value) { FDropDownListWidth = Value; }
  TDropDownFormCallParamsEh* DropDownFormParams() const { return FDropDownFormParams.get(); }
  const Variant& KeyValues() const { return FKeyValues; }

  // The operand type the column's texts are parsed by.
  TSTOperandTypeEh ColumnOperandType();
  String CurrentKeyField();
  String CurrentDataField();
  TDataSet* CurrentListDataSet();
  String CurrentListField();
  bool ListIsLookup();
  // The values of the list source's field (ListField, else the column's field); nullptr while the grid's data
  // link or the list's data set is closed or the field is missing.
  TInterfacePtr<IMemTableDataFieldValueListEh> GetFieldValueList();
  void SetKeyListValues(const String& AText, const Variant& KeyVals);
  void SetKeysFromListValues(TStrings* Values);
  String GetOperandAsString(TSTFilterOperatorEh Operator, const Variant& Operand);

  // The state of the filter list while it is open (one tick per list entry, the drag's press and hover).
  std::vector<bool> FListValuesCheckingState;
  Integer FPopupListboxDownIndex = -1;
  Integer FPopupListboxDragHoverIndex = -1;
  bool FEnterNotClearData = false;
  bool FInFilterListBox = false;

 protected:
  virtual void ListLinkActiveChanged();
  void ParseExpression(const String& Text, TSTFilterExpressionEh& Into);
  void RecodeDisplayToData(TSTFilterExpressionEh& E);
  void TitleRowsChanged();

  TColumnEh* FColumn = nullptr;
  String FDataField;
  Integer FDropDownListRows = 15;
  Integer FDropDownListWidth = 0;
  String FKeyField;
  Variant FKeyValues = Null();
  String FListField;
  std::unique_ptr<TFieldDataLink> FListLink;
  bool FVisible = true;
  std::unique_ptr<TDropDownFormCallParamsEh> FDropDownFormParams;
  TSTFilterExpressionEh FExpression;
  String FExpressionStr;
};

enum TSTFilterLocationEh { stflUnderTitleFilterEh, stflInTitleFilterEh };
ENUM_TYPEINFO(TSTFilterLocationEh, stflUnderTitleFilterEh, stflInTitleFilterEh)
enum TDBGridFilterButtonDrawTimeEh { fbdtAlwaysEh, fbdtWhenRowHotEh, fbdtWhenCellHotEh };
ENUM_TYPEINFO(TDBGridFilterButtonDrawTimeEh, fbdtAlwaysEh, fbdtWhenRowHotEh, fbdtWhenCellHotEh)

// The grid's filter-row settings (the grid's STFilter).
class TSTDBGridEhFilter : public TPersistent {
  DECLARE_CLASS(TSTDBGridEhFilter, TPersistent)
  PUBLISHED_ACCESS(TSTDBGridEhFilter);

 public:
  explicit TSTDBGridEhFilter(TCustomDBGridEh* AGrid);
  ~TSTDBGridEhFilter() override;
  void Assign(TPersistent* Source) override;
  virtual TFont* DefaultFont();
  virtual TColor GetColor();
  virtual TColor GetHorzLineColor();
  virtual TColor GetVertLineColor();

  TCustomDBGridEh* Grid() const { return FGrid; }
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate() { --FUpdateCount; }
  Integer UpdateCount() const { return FUpdateCount; }
  Integer RowFullRowHeight();
  void UpdateInplaceEditorButtonHeight();
  Integer InplaceEditorButtonHeight() const { return FInplaceEditorButtonHeight; }
  void RefreshFont();

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TEditButtonDrawBackTimeEh FilterButtonDrawBackTime();
  void SetFilterButtonDrawBackTime(TEditButtonDrawBackTimeEh Value);
  bool FilterButtonDrawBackTimeStored() const { return FFilterButtonDrawBackTimeStored; }
  void SetFilterButtonDrawBackTimeStored(bool Value);
  TDBGridFilterButtonDrawTimeEh FilterButtonDrawTime() const { return FFilterButtonDrawTime; }
  void SetFilterButtonDrawTime(TDBGridFilterButtonDrawTimeEh Value);
  TFont* Font() const { return FFont.get(); }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  bool FontStored() const { return !FParentFont; }
  TColor HorzLineColor() const { return FHorzLineColor; }
  void SetHorzLineColor(TColor Value);
  bool InstantApply() const { return FIsInstantApplyStored ? FInstantApply : FLocal; }
  void SetInstantApply(bool Value) { FInstantApply = Value, FIsInstantApplyStored = true; }
  bool Local() const { return FLocal; }
  void SetLocal(bool Value) { FLocal = Value; }
  TSTFilterLocationEh Location() const { return FLocation; }
  void SetLocation(TSTFilterLocationEh Value);
  bool ParentFont() const { return FParentFont; }
  void SetParentFont(bool Value);
  Integer RowHeight() const { return FRowHeight; }
  void SetRowHeight(Integer Value);
  Integer RowLines() const { return FRowLines; }
  void SetRowLines(Integer Value);
  TColor VertLineColor() const { return FVertLineColor; }
  void SetVertLineColor(TColor Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);

 protected:
  void FontChanged(TObject* Sender);
  void LayoutChanged();

  TColor FColor = clDefault;
  TEditButtonDrawBackTimeEh FFilterButtonDrawBackTime = edbtAlwaysEh;
  bool FFilterButtonDrawBackTimeStored = false;
  TDBGridFilterButtonDrawTimeEh FFilterButtonDrawTime = fbdtAlwaysEh;
  std::unique_ptr<TFont> FFont;
  TCustomDBGridEh* FGrid = nullptr;
  TColor FHorzLineColor = clDefault;
  Integer FInplaceEditorButtonHeight = 0;
  bool FInstantApply = false;
  bool FIsInstantApplyStored = false;
  bool FLocal = false;
  TSTFilterLocationEh FLocation = stflUnderTitleFilterEh;
  bool FParentFont = true;
  Integer FRowHeight = 0;
  Integer FRowLines = 0;
  Integer FUpdateCount = 0;
  TColor FVertLineColor = clDefault;
  bool FVisible = false;
  bool FFontChanging = false;
};

// The filter row's editor: a combo box whose list shows the filter commands and the column's values.
class TInplaceFilterEditEh : public TDBComboBoxEh {
  DECLARE_CLASS(TInplaceFilterEditEh, TDBComboBoxEh)
 public:
  explicit TInplaceFilterEditEh(TComponent* AOwner);
  TCustomDBGridEh* Grid() const;
  TColumnEh* FColumn = nullptr;
  void CloseUp(bool Accept) override;
  void DropDown(TEditButtonEh* EditButton = nullptr) override;
  void SelectNextValue(bool IsPrior) override;
  // The text keeps one pixel off the cell's top line and off the button.
  TRect GetEditRect() override;
  using TCustomDBComboBoxEh::PopupListbox;

 protected:
  // The list is filled again at every drop-down, so that its ticks follow the filter.
  void DoGetItemsList() override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void Change() override;
  // The wheel stays with the editor: it is not passed on to the grid.
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
};

// ---- filter-list items --------------------------------------------------------------------------------------------
enum TPopupListboxItemEhSpecType {
  ptFilterSpecItemClearFilter, ptFilterSpecItemAll, ptFilterSpecItemEmpties, ptFilterSpecItemNotEmties,
  ptFilterSpecItemDialog, ptFilterApply
};

class TDBGridFilterPopupListboxItemEh : public TPopupListboxItemEh {
  DECLARE_CLASS(TDBGridFilterPopupListboxItemEh, TPopupListboxItemEh)
 public:
  bool CanFocus() override { return false; }
  // The column and the group level the list belongs to.
  virtual TColumnEh* GetColumn(TCustomListboxEh* Sender);
  virtual TGridDataGroupLevelEh* GetGroupLevel(TCustomListboxEh* Sender);
};

class TPopupListboxItemEhSort : public TDBGridFilterPopupListboxItemEh {
  DECLARE_CLASS(TPopupListboxItemEhSort, TDBGridFilterPopupListboxItemEh)
 public:
  explicit TPopupListboxItemEhSort(TSortMarkerEh SortState) : FSortState(SortState) {}
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  bool IsDataItem() override { return false; }
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  TSortMarkerEh SortState() const { return FSortState; }

 private:
  TSortMarkerEh FSortState;
};

class TPopupListboxItemEhLine : public TDBGridFilterPopupListboxItemEh {
  DECLARE_CLASS(TPopupListboxItemEhLine, TDBGridFilterPopupListboxItemEh)
 public:
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  bool IsDataItem() override { return false; }
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return false; }
};

class TPopupListboxItemEhSpec : public TDBGridFilterPopupListboxItemEh {
  DECLARE_CLASS(TPopupListboxItemEhSpec, TDBGridFilterPopupListboxItemEh)
 public:
  explicit TPopupListboxItemEhSpec(TPopupListboxItemEhSpecType Type) : FType(Type) {}
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  bool IsDataItem() override { return false; }
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  TPopupListboxItemEhSpecType SpecType() const { return FType; }

 private:
  TPopupListboxItemEhSpecType FType;
};

class TPopupListboxItemEhData : public TDBGridFilterPopupListboxItemEh {
  DECLARE_CLASS(TPopupListboxItemEhData, TDBGridFilterPopupListboxItemEh)
 public:
  void GetDisplayText(TCustomListboxEh* Sender, Integer ItemIndex, String& Text) override;
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  void MouseDown(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                 TShiftState Shift) override;
  void MouseMove(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  using TPopupListboxItemEh::MouseUp;
  void MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
               TShiftState Shift, bool& IsCloseListbox) override;
  bool IsDataItem() override { return true; }
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  bool CloseOnExecute(TCustomListboxEh*, Integer) override { return false; }
};

// The shared item instances of the filter lists.
TPopupListboxItemEhSort* PopupListboxItemEhSort(TSortMarkerEh State);
TPopupListboxItemEhLine* PopupListboxItemEhLine();
TPopupListboxItemEhSpec* PopupListboxItemEhSpec(TPopupListboxItemEhSpecType Type);
TPopupListboxItemEhData* PopupListboxItemEhData();

// Ticked list entries to a filter text ("=" one value, "in (...)" several, quotes doubled), stored in
// the filter; and the filter's selected values to ticks.
void SetFilterFromCheckedItems(TSTColumnFilterEh* Filter, TStrings* Items, const std::vector<bool>& CheckStates);
void GetCheckedStateFromExpression(TSTColumnFilterEh* Filter, TStrings* Items, std::vector<bool>& CheckStates);
