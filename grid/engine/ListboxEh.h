// Pick lists drawn by the grid engine: TCustomListboxEh (one column, one row per item, optional images and
// item objects that draw and take input for their own rows), the free-standing non-activating popup list
// TPopupListboxEh, the child list TPopupListboxGridEh and the popup form TPopupListboxFormEh that holds one,
// with TMRUListboxEh, the form used for most-recently-used value lists.
#pragma once

#include "framework/graphics/ImgList.h"
#include "grid/engine/GridsEh.h"

class TCustomListboxEh;

using TLBGetDataEvent = std::function<void(TWinControl* Control, Integer Index, String& Data)>;
using TLBGetDataObjectEvent = std::function<void(TWinControl* Control, Integer Index, TObject*& DataObject)>;
using TListGetImageIndexEventEh = std::function<void(TObject* Sender, Integer ItemIndex, Integer& ImageIndex)>;

// The object beside an item's string that draws the item and takes its mouse and key input.
class TCustomListboxItemEh : public TObject {
  DECLARE_CLASS(TCustomListboxItemEh, TObject)
 public:
  TCustomListboxItemEh() = default;
  virtual bool CanFocus() { return true; }
  virtual void GetDisplayText(TCustomListboxEh* Sender, Integer ItemIndex, String& Text);
  virtual void DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State);
  virtual void MouseDown(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                         TShiftState Shift) {
    (void)Sender, (void)ItemIndex, (void)InItemPos, (void)Button, (void)Shift;
  }
  virtual void MouseMove(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) {
    (void)Sender, (void)ItemIndex, (void)InItemPos, (void)Shift;
  }
  virtual void MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                       TShiftState Shift) {
    (void)Sender, (void)ItemIndex, (void)InItemPos, (void)Button, (void)Shift;
  }
  virtual void KeyPress(TCustomListboxEh* Sender, Integer ItemIndex, Char& Key, TShiftState Shift, bool& Flag) {
    (void)Sender, (void)ItemIndex, (void)Key, (void)Shift, (void)Flag;
  }
  virtual bool IsDataItem() { return true; }
  virtual void Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TShiftState Shift) {
    (void)Sender, (void)ItemIndex, (void)InItemPos, (void)Shift;
  }
};

// An item of a popup list; its mouse-up tells the owner whether the list closes.
class TPopupListboxItemEh : public TCustomListboxItemEh {
  DECLARE_CLASS(TPopupListboxItemEh, TCustomListboxItemEh)
 public:
  TPopupListboxItemEh() = default;
  using TCustomListboxItemEh::MouseUp;
  virtual void MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos, TMouseButton Button,
                       TShiftState Shift, bool& IsCloseListbox);
  virtual bool CloseOnExecute(TCustomListboxEh* Sender, Integer ItemIndex) {
    (void)Sender, (void)ItemIndex;
    return true;
  }
};

// ---- TCustomListboxEh ------------------------------------------------------------------------------------------
class TCustomListboxEh : public TCustomGridEh {
  DECLARE_CLASS(TCustomListboxEh, TCustomGridEh)
 public:
  explicit TCustomListboxEh(TComponent* AOwner);
  ~TCustomListboxEh() override;

  // The strings that own the item texts and objects (ExtItems of a popup list when set).
  TStrings* Items() { return GetItems(); }
  void SetItemsValue(TStrings* Value) { SetItems(Value); }
  Integer Count();
  // Raises "Can't assign Count when list is not virtual" unless the list is virtual.
  void SetCount(Integer Value);
  Integer ItemIndex();
  void SetItemIndex(Integer Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  TCustomImageList* ImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value) { FImageList = Value; }
  TAlignment ItemAlignment() const { return FItemAlignment; }
  void SetItemAlignment(TAlignment Value);
  bool UseItemObjects() const { return FUseItemObjects; }
  void SetUseItemObjects(bool Value);
  bool VirtualItems() const { return FVirtualItems; }
  void SetVirtualItems(bool Value);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value) { FSorted = Value; }
  TListGetImageIndexEventEh OnGetImageIndex;
  TLBGetDataEvent OnData;
  TLBGetDataObjectEvent OnDataObject;

  // The row under the point (-1 when none); Existing is kept for callers and not used.
  Integer ItemAtPos(const TPoint& Pos, bool Existing);
  // The item under the point, or the first / last visible one for a point above / below the list.
  Integer StrictIndexToClient(Integer X, Integer Y);
  void InvalidateIndex(Integer AItemIndex);
  void ItemRect(Integer Index, TRect& Rect);
  Integer GetTopIndex() { return TopRow(); }
  void SetTopIndex(Integer Value);
  void UpdateRowCount();

  virtual TStrings* GetItems();
  virtual void GetItemDisplayText(Integer Index, String& Text);
  virtual void DrawItem(Integer Index, const TRect& ARect, TGridDrawState State);
  virtual void GetItemText(Integer Index, String& Text);
  virtual void SetItems(TStrings* Value);
  virtual void DefaultDrawItem(Integer Index, const TRect& ARect, TGridDrawState State);
  virtual Integer GetTextHeight();

 protected:
  void DrawCellContent(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  void MoveCurrentCell(Integer ACol, Integer ARow, bool ShowHorz, bool ShowVert) override;
  void KeyDown(Word& Key, TShiftState Shift) override;
  void KeyPress(Char& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Resize() override;
  void CreateWnd() override;
  void ScrollBarShowingChanged() override;
  void FitColumn();
  // The item object at Index when item objects are in use, else nullptr.
  TCustomListboxItemEh* ItemObject(Integer Index);
  void ItemsChanged(TObject* Sender);
  bool RowSelected() const { return FRowSeleced; }

  TStringList* FItems;
  TCustomImageList* FImageList = nullptr;
  TAlignment FItemAlignment = taLeftJustify;
  Integer FItemHeight = 0;
  bool FRowSeleced = false;
  bool FSorted = false;
  bool FUseItemObjects = false;
  bool FVirtualItems = false;
  Integer FVirtualRowCount = 0;
};

// ---- the popup lists -------------------------------------------------------------------------------------------
// What the free-standing popup list and the child list of the popup form share: the outside item list, the
// mouse-follows-selection behaviour, the user's size-grip resize and the close-on-mouse-up answer.
class TPopupListboxBaseEh : public TCustomListboxEh {
  DECLARE_CLASS(TPopupListboxBaseEh, TCustomListboxEh)
 public:
  explicit TPopupListboxBaseEh(TComponent* AOwner);
  TStrings* ExtItems() const { return FExtItems; }
  void SetExtItems(TStrings* Value);
  bool IsMouseUpCloseListbox() const { return FIsMouseUpCloseListbox; }
  Integer RowCount() const { return FRowCount; }
  virtual void SetRowCount(Integer Value);
  Integer ResizedRowCount() const { return FResizedRowCount; }
  void SetResizedRowCount(Integer Value) { FResizedRowCount = Value; }
  Integer ResizedWidth() const { return FResizedWidth; }
  bool SizeGripResized() const { return FSizeGripResized; }
  void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
  bool InternalResizing() const { return FInternalResizing; }
  void SetInternalResizing(bool Value) { FInternalResizing = Value; }
  Integer MouseIndex() const { return FMouseIndex; }
  // Both popup lists draw the same raised border inside their window when 3D and single-bordered.
  Integer BorderWidth() const { return FBorderWidth; }
  virtual void DrawBorder(HDC DC);
  TRect GetNonClientInsets() const override;
  void PaintNonClient(TCanvas* Canvas) override;
  virtual Integer GetBorderSize();
  virtual void GetExtItemObject(TWinControl* Control, Integer Index, TObject*& DataObject);

  TStrings* GetItems() override;
  void GetItemText(Integer Index, String& Text) override;
  void SetItems(TStrings* Value) override;

 protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) override;
  bool DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) override;
  void WndProc(TMessage& Message) override;
  void DropDownPlaced(Integer Code);
  void UpdateBorderWidth();

  Integer FBorderWidth = 0;
  TStrings* FExtItems = nullptr;
  Integer FMouseIndex = -1;
  TPoint FMousePos{-1, -1};
  Integer FRowCount = 0;
  bool FSizeGripResized = false;
  Integer FResizedRowCount = 0;
  Integer FResizedWidth = 0;
  bool FInternalResizing = false;
  bool FIsMouseUpCloseListbox = false;
};

// A free-standing top-level list that never takes the activation from the control being typed in.
class TPopupListboxEh : public TPopupListboxBaseEh {
  DECLARE_CLASS(TPopupListboxEh, TPopupListboxBaseEh)
 public:
  explicit TPopupListboxEh(TComponent* AOwner);
  bool CanFocus() override { return false; }
  bool Focused() const override { return true; }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  Integer GetBorderSize() override;
  // Shows the list on top without activating it.
  void Show();
  void Hide() { SetVisible(false); }

 protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
};

// The same list as a child control of TPopupListboxFormEh.
class TPopupListboxGridEh : public TPopupListboxBaseEh {
  DECLARE_CLASS(TPopupListboxGridEh, TPopupListboxBaseEh)
 public:
  explicit TPopupListboxGridEh(TComponent* AOwner);
  Integer GetBorderSize() override;

 protected:
  void CreateParams(TCreateParams& Params) override;
};

// A non-activating popup form filled by one TPopupListboxGridEh, whose properties it forwards.
class TPopupListboxFormEh : public TPopupInactiveFormEh {
  DECLARE_CLASS(TPopupListboxFormEh, TPopupInactiveFormEh)
 public:
  explicit TPopupListboxFormEh(TComponent* AOwner);
  TPopupListboxGridEh* ListGrid() const { return FListGrid; }

  TStrings* Items() { return FListGrid->Items(); }
  void SetItems(TStrings* Value) { FListGrid->SetItems(Value); }
  TStrings* ExtItems() const { return FListGrid->ExtItems(); }
  void SetExtItems(TStrings* Value) { FListGrid->SetExtItems(Value); }
  Integer Count() { return FListGrid->Count(); }
  void SetCount(Integer Value) { FListGrid->SetCount(Value); }
  Integer ItemIndex() { return FListGrid->ItemIndex(); }
  void SetItemIndex(Integer Value) { FListGrid->SetItemIndex(Value); }
  Integer ItemHeight() const { return FListGrid->ItemHeight(); }
  void SetItemHeight(Integer Value) { FListGrid->SetItemHeight(Value); }
  TCustomImageList* ImageList() const { return FListGrid->ImageList(); }
  void SetImageList(TCustomImageList* Value) { FListGrid->SetImageList(Value); }
  TGridSelectionDrawParamsEh* SelectionDrawParams() const { return FListGrid->SelectionDrawParams(); }
  bool SizeGripAlwaysShow() const { return FListGrid->SizeGripAlwaysShow(); }
  void SetSizeGripAlwaysShow(bool Value) { FListGrid->SetSizeGripAlwaysShow(Value); }
  bool Sorted() const { return FListGrid->Sorted(); }
  void SetSorted(bool Value) { FListGrid->SetSorted(Value); }
  bool UseItemObjects() const { return FListGrid->UseItemObjects(); }
  void SetUseItemObjects(bool Value) { FListGrid->SetUseItemObjects(Value); }
  bool IsMouseUpCloseListbox() const { return FListGrid->IsMouseUpCloseListbox(); }
  void SetOnGetImageIndex(TListGetImageIndexEventEh Value) { FListGrid->OnGetImageIndex = std::move(Value); }
  Integer ItemAtPos(const TPoint& Pos, bool Existing) { return FListGrid->ItemAtPos(Pos, Existing); }
  void InvalidateIndex(Integer AItemIndex) { FListGrid->InvalidateIndex(AItemIndex); }

  Integer RowCount() const { return FRowCount; }
  void SetRowCount(Integer Value);
  Integer ResizedRowCount() const { return FResizedRowCount; }
  void SetResizedRowCount(Integer Value) { FResizedRowCount = Value; }
  Integer ResizedWidth() const { return FResizedWidth; }
  bool SizeGripResized() const { return FSizeGripResized; }
  void SetSizeGripResized(bool Value) { FSizeGripResized = Value; }
  bool InternalResizing() const { return FInternalResizing; }
  void SetInternalResizing(bool Value);

  virtual void ListMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  virtual Integer GetTextHeight() { return FListGrid->GetTextHeight(); }
  virtual Integer GetBorderSize() { return FListGrid->GetBorderSize(); }
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) override;
  // Creates the form's window, then the list's.
  void HandleNeeded();
  void WndProc(TMessage& Message) override;

 private:
  TPopupListboxGridEh* FListGrid = nullptr;
  bool FInternalResizing = false;
  Integer FRowCount = 0;
  Integer FResizedRowCount = 0;
  Integer FResizedWidth = 0;
  bool FSizeGripResized = false;
};

// The popup form of a most-recently-used value list.
class TMRUListboxEh : public TPopupListboxFormEh {
  DECLARE_CLASS(TMRUListboxEh, TPopupListboxFormEh)
 public:
  explicit TMRUListboxEh(TComponent* AOwner) : TPopupListboxFormEh(AOwner) {}
};
