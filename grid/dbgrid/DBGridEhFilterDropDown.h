// The filter drop-down forms. TFilterDropDownForm is the shared value check list: a search box, the list of
// values with a select-all entry, OK and Cancel; the caller fills BaseList, lets the form give the entries their
// item objects (InitDataForBaseList), sets the ticks in ListValuesCheckingState, shows the form and reads the
// ticks back when it closes accepted. The ticks stay on the form until OK. TDBGridFilterDropDownForm adds the
// menu buttons of a data-grid column (sort, clear filter, clear column filter, custom filter) and writes the
// column's filter on OK. One instance of each form class serves the whole program (FilterDropDownForm,
// DBGridFilterDropDownForm).
#pragma once

#include <vector>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/StdCtrls.h"
#include "grid/base/DropDownFormEh.h"
#include "grid/editors/DBCtrlsEh.h"
#include "grid/engine/ListboxEh.h"

class TColumnEh;
class TCustomDBGridEh;
class TFilterDropDownForm;

// ---- list items of the check list ------------------------------------------------------------------------------
// Items of the form's check list; the form is the list's owner. Value and select-all entries share the mouse
// handling of a drag over several entries.
class TDDFormFilterPopupListboxItemEh : public TCustomListboxItemEh {
  DECLARE_CLASS(TDDFormFilterPopupListboxItemEh, TCustomListboxItemEh)
 public:
  bool CanFocus() override { return false; }
  void MouseDown(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                 TShiftState Shift) override;
  void MouseMove(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  void MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
               TShiftState Shift) override;
  // The form the list belongs to (nullptr for a list of another owner).
  static TFilterDropDownForm* GetForm(TCustomListboxEh* Sender);
};

// A value entry: a check box and the value's text, hits of the search text marked.
class TDDFormListboxItemEhData : public TDDFormFilterPopupListboxItemEh {
  DECLARE_CLASS(TDDFormListboxItemEhData, TDDFormFilterPopupListboxItemEh)
 public:
  void GetDisplayText(TCustomListboxEh* Sender, Integer ItemIndex, String& Text) override;
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  bool IsDataItem() override { return true; }
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
};

// The "(Выбрать все элементы)" entry: a three-state check box over the visible values.
class TDDFormListboxItemEhSelectAll : public TDDFormFilterPopupListboxItemEh {
  DECLARE_CLASS(TDDFormListboxItemEhSelectAll, TDDFormFilterPopupListboxItemEh)
 public:
  void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State) override;
  bool IsDataItem() override { return false; }
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
};

// The shared entries of the generic form.
TDDFormListboxItemEhData* DDFormListboxItemEhData();
TDDFormListboxItemEhSelectAll* DDFormListboxItemEhSelectAll();

// ---- menu buttons ----------------------------------------------------------------------------------------------
// A menu-like button of a drop-down form; a click executes its action item on the form's check list. A button
// whose caption is "-" is a separator.
class TMenuButtonEh : public TCustomControl {
  DECLARE_CLASS(TMenuButtonEh, TCustomControl)
 public:
  explicit TMenuButtonEh(TComponent* AOwner);
  void Paint() override;
  void Click() override;
  TCustomListboxItemEh* ActionItem() const { return FActionItem; }
  void SetActionItem(TCustomListboxItemEh* Value) { FActionItem = Value; }
  Integer CaptionMargin() const { return FCaptionMargin; }
  void SetCaptionMargin(Integer Value) { FCaptionMargin = Value; }
  TFilterDropDownForm* DropDownForm() const { return FDropDownForm; }
  void SetDropDownForm(TFilterDropDownForm* Value) { FDropDownForm = Value; }
  bool MouseInControl() const { return FMouseInControl; }
  bool IsSeparator() const { return Caption() == QLatin1String("-"); }

 protected:
  void WndProc(TMessage& Message) override;
  TCustomListboxItemEh* FActionItem = nullptr;
  bool FMouseInControl = false;
  Integer FCaptionMargin = 0;
  TFilterDropDownForm* FDropDownForm = nullptr;
};

class TDBGridMenuButtonEh : public TMenuButtonEh {
  DECLARE_CLASS(TDBGridMenuButtonEh, TMenuButtonEh)
 public:
  explicit TDBGridMenuButtonEh(TComponent* AOwner) : TMenuButtonEh(AOwner) {}
  void Paint() override;
  virtual void DrawSortMarker(const TRect& ARect);
  TSortMarkerEh SortState() const { return FSortState; }
  void SetSortState(TSortMarkerEh Value) { FSortState = Value; }

 protected:
  TSortMarkerEh FSortState = smNoneEh;
};

// ---- the generic form ------------------------------------------------------------------------------------------
class TFilterDropDownForm : public TCustomDropDownFormEh {
  DECLARE_CLASS(TFilterDropDownForm, TCustomDropDownFormEh)
  PUBLISHED_ACCESS(TFilterDropDownForm);

 public:
  explicit TFilterDropDownForm(TComponent* AOwner);
  ~TFilterDropDownForm() override;
  void AfterConstruction() override;

  TPanel* Panel1 = nullptr;
  TButton* bOk = nullptr;
  TButton* bCancel = nullptr;

  // Refills the visible list from the base list: the select-all entry, then the entries holding the search text.
  virtual void FillFilterList();
  virtual void ClearSearchText();
  virtual void FilterListKeyPress(TObject* Sender, Char& Key);
  // The check list becomes the active control; the search text is cleared.
  virtual void Init();
  // Entries without object get the shared value entry; every tick is cleared.
  virtual void InitDataForBaseList();
  virtual void RealignControls();
  void InitForm(TComponent* Host, TDynVarsEh* DynParams) override;

  // Of the visible value entries: none ticked, all, or some.
  void UpdateSelectAllState();
  TCheckBoxState SelectAllState() const { return FSelectAllState; }
  // The base entry behind a visible list entry (-1 for the select-all entry or out of range).
  Integer BaseIndexOf(Integer ListIndex) const;
  bool IsBaseChecked(Integer BaseIndex) const;
  void SetBaseChecked(Integer BaseIndex, bool Value);
  // Execute of a value entry: the ticks are replaced unless FEnterNotClearData, then the entry's tick toggles.
  void ExecuteValueEntry(Integer ListIndex);
  void ExecuteSelectAllEntry();
  // Press on PressIndex, release on ReleaseIndex: the entries between take the opposite of the press entry's tick.
  void DragTicks(Integer PressIndex, Integer ReleaseIndex);

  TStringList* BaseList() const { return FBaseList.get(); }
  std::vector<bool>& ListValuesCheckingState() { return FListValuesCheckingState; }
  const std::vector<Integer>& ListRefCheckingState() const { return FListRefCheckingState; }
  TCustomListboxEh* FilterList() const { return FFilterList; }
  TDBEditEh* SearchEdit() const { return FSearchEdit; }

  void bOkClick(TObject* Sender);
  void bCancelClick(TObject* Sender);

  bool FEnterNotClearData = false;
  bool FInFilterListBox = false;
  Integer FPopupListboxDownIndex = -1;
  Integer FPopupListboxDragHoverIndex = -1;

 protected:
  void KeyDown(Word& Key, TShiftState Shift) override;
  void WndProc(TMessage& Message) override;
  void SearchEditChange(TObject* Sender);

  std::unique_ptr<TStringList> FBaseList;
  TCustomListboxEh* FFilterList = nullptr;
  bool FInternalChanging = false;
  std::vector<Integer> FListRefCheckingState;
  std::vector<bool> FListValuesCheckingState;
  TDBEditEh* FSearchEdit = nullptr;
  TCheckBoxState FSelectAllState = cbUnchecked;
  Integer FMenuItemHeight = 0;
  Integer FLeftMargin = 0;
};

// ---- the data-grid form ----------------------------------------------------------------------------------------
namespace DBGridFilterDropDownEh {
enum TPopupListboxItemEhSpecType {
  ptFilterSpecItemClearFilter, ptFilterSpecItemClearColumnFilter, ptFilterSpecItemDialog, ptFilterApply
};
}  // namespace DBGridFilterDropDownEh

class TDBGridFilterDropDownForm;

// Sort entries of the data-grid form: the column title's sort marker.
class TDDFormListboxItemEhSort : public TDDFormFilterPopupListboxItemEh {
  DECLARE_CLASS(TDDFormListboxItemEhSort, TDDFormFilterPopupListboxItemEh)
 public:
  explicit TDDFormListboxItemEhSort(TSortMarkerEh SortState) : FSortState(SortState) {}
  bool IsDataItem() override { return false; }
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  TSortMarkerEh SortState() const { return FSortState; }

 private:
  TSortMarkerEh FSortState;
};

// Commands of the data-grid form: clear the filter, clear the column's filter, the custom filter dialog, apply.
class TDDFormListboxItemEhSpec : public TDDFormFilterPopupListboxItemEh {
  DECLARE_CLASS(TDDFormListboxItemEhSpec, TDDFormFilterPopupListboxItemEh)
 public:
  explicit TDDFormListboxItemEhSpec(DBGridFilterDropDownEh::TPopupListboxItemEhSpecType Type) : FType(Type) {}
  bool IsDataItem() override { return false; }
  void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) override;
  DBGridFilterDropDownEh::TPopupListboxItemEhSpecType SpecType() const { return FType; }

 private:
  DBGridFilterDropDownEh::TPopupListboxItemEhSpecType FType;
};

TDDFormListboxItemEhSort* DDFormListboxItemEhSort(TSortMarkerEh State);
TDDFormListboxItemEhSpec* DDFormListboxItemEhSpec(DBGridFilterDropDownEh::TPopupListboxItemEhSpecType Type);

class TDBGridFilterDropDownForm : public TFilterDropDownForm {
  DECLARE_CLASS(TDBGridFilterDropDownForm, TFilterDropDownForm)
 public:
  explicit TDBGridFilterDropDownForm(TComponent* AOwner) : TFilterDropDownForm(AOwner) {}
  void AfterConstruction() override;
  void RealignControls() override;
  virtual void MenuButtonClick(TObject* Sender);

  TColumnEh* Column() const { return FColumn; }
  void SetColumn(TColumnEh* Value) { FColumn = Value; }
  TCustomDBGridEh* Grid() const;
  TDBGridMenuButtonEh* SortButton1() const { return FSortButton1; }
  TDBGridMenuButtonEh* SortButton2() const { return FSortButton2; }
  TDBGridMenuButtonEh* ClearFilterButton() const { return FClearFilterButton; }
  TDBGridMenuButtonEh* ClearColumnFilterButton() const { return FClearColumnFilterButton; }
  TDBGridMenuButtonEh* CustomFilterButton() const { return FCustomFilterButton; }

 protected:
  TDBGridMenuButtonEh* FClearColumnFilterButton = nullptr;
  TDBGridMenuButtonEh* FClearFilterButton = nullptr;
  TColumnEh* FColumn = nullptr;
  TDBGridMenuButtonEh* FCustomFilterButton = nullptr;
  TDBGridMenuButtonEh* FLineMenuButton1 = nullptr;
  TDBGridMenuButtonEh* FLineMenuButton2 = nullptr;
  TDBGridMenuButtonEh* FSortButton1 = nullptr;
  TDBGridMenuButtonEh* FSortButton2 = nullptr;
};

// The providers of the one instance of each form class (made with the application as owner on first request).
using TFilterDropDownFormProviderEh = TFilterDropDownForm* (*)();
extern TFilterDropDownFormProviderEh FilterDropDownFormProvider;
extern TFilterDropDownFormProviderEh DBGridFilterDropDownFormProvider;
TFilterDropDownForm* FilterDropDownForm();
TDBGridFilterDropDownForm* DBGridFilterDropDownForm();
