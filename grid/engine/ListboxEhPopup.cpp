// The popup lists: the free-standing non-activating list, the child list of the popup form, the popup form
// itself and the form of most-recently-used value lists.
#include <algorithm>

#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/engine/ListboxEh.h"

// Both kinds of popup list share a base that moves the selection with the mouse, reads items from
// an outside string list when one is set, and takes a WM_SIZE outside internal resizing for a
// resize by the user. Row counts become pixel heights in SetRowCount, and SetBounds of the
// free-standing list and of the form turns heights back into whole rows. A mouse-up in the form's
// list is passed on to the form's own OnMouseUp. Code that sizes a list or form itself must set
// InternalResizing first, or that size is recorded as the user's.
IMPLEMENT_CLASS(TPopupListboxBaseEh, TCustomListboxEh)
IMPLEMENT_CLASS(TPopupListboxEh, TPopupListboxBaseEh)
IMPLEMENT_CLASS(TPopupListboxGridEh, TPopupListboxBaseEh)
IMPLEMENT_CLASS(TPopupListboxFormEh, TPopupInactiveFormEh)
IMPLEMENT_CLASS(TMRUListboxEh, TPopupListboxFormEh)

namespace {
// The height of one item as the list draws it (the grid's row height while ItemHeight is 0), so that a
// height computed from it always shows whole items.
Integer ActualItemHeight(TCustomListboxEh* List) {
  if (List->ItemHeight() > 0) return List->ItemHeight();
  // Both SetBounds methods divide by this result, so it must not be zero.
  return List->DefaultRowHeight() > 0 ? List->DefaultRowHeight() : List->GetTextHeight();
}

bool AnyButtonDown(TShiftState Shift) {
  return Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
}
}  // namespace

// ---- TPopupListboxBaseEh -------------------------------------------------------------------------------------------
TPopupListboxBaseEh::TPopupListboxBaseEh(TComponent* AOwner) : TCustomListboxEh(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  FMousePos = TPoint(-1, -1);
  FMouseIndex = -1;
  // Supplies the item objects while the list is virtual. The event holds one handler, so assigning
  // another cuts off the objects of FExtItems.
  OnDataObject = [this](TWinControl* Control, Integer Index, TObject*& DataObject) {
    GetExtItemObject(Control, Index, DataObject);
  };
  SetParentShowHint(false);
  SetShowHint(true);
}

// Only the pointer is kept, so the strings must outlive their use here or be detached with
// nullptr. An outside list switches the grid to virtual items and nullptr switches it back.
// Passing the same pointer again returns early and does not repaint, even if its strings have
// changed.
void TPopupListboxBaseEh::SetExtItems(TStrings* Value) {
  if (Value == FExtItems) return;
  FExtItems = Value;
  SetVirtualItems(Value != nullptr);
  Invalidate();
}

TStrings* TPopupListboxBaseEh::GetItems() { return FExtItems ? FExtItems : TCustomListboxEh::GetItems(); }

void TPopupListboxBaseEh::SetItems(TStrings* Value) {
  // With an outside list set, its contents are overwritten, so whoever else holds that list sees
  // the new items too.
  if (FExtItems)
    FExtItems->Assign(Value);
  else
    TCustomListboxEh::SetItems(Value);
}

void TPopupListboxBaseEh::GetItemText(Integer Index, String& Text) { TCustomListboxEh::GetItemText(Index, Text); }

void TPopupListboxBaseEh::GetExtItemObject(TWinControl*, Integer Index, TObject*& DataObject) {
  // An index out of range leaves DataObject as the caller initialised it.
  if (FExtItems && Index >= 0 && Index < FExtItems->Count()) DataObject = FExtItems->Objects(Index);
}

Integer TPopupListboxBaseEh::GetBorderSize() {
  const TRect ins = GetNonClientInsets();
  return ins.Top + ins.Bottom;
}

void TPopupListboxBaseEh::SetRowCount(Integer Value) {
  // A count below 1 still gives one row. With 18-pixel items and a border of 4, five rows ask for
  // 5 * 18 + 4 = 94 pixels.
  SetHeight(std::max(Value, 1) * ActualItemHeight(this) + GetBorderSize());
}

// Moves the size grip to one side and keeps its other coordinate: code 0 is left, 1 right, 2 top
// and 3 bottom. For example, code 2 turns sgpBottomRight into sgpTopRight. A grip already on that
// side, or an unlisted code, changes nothing.
void TPopupListboxBaseEh::DropDownPlaced(Integer Code) {
  const TSizeGripPosition p = SizeGripPosition();
  TSizeGripPosition n = p;
  switch (Code) {
    case 0:
      if (p == sgpTopRight) n = sgpTopLeft;
      if (p == sgpBottomRight) n = sgpBottomLeft;
      break;
    case 1:
      if (p == sgpTopLeft) n = sgpTopRight;
      if (p == sgpBottomLeft) n = sgpBottomRight;
      break;
    case 2:
      if (p == sgpBottomRight) n = sgpTopRight;
      if (p == sgpBottomLeft) n = sgpTopLeft;
      break;
    case 3:
      if (p == sgpTopRight) n = sgpBottomRight;
      if (p == sgpTopLeft) n = sgpBottomLeft;
      break;
    default:
      break;
  }
  SetSizeGripPosition(n);
}

void TPopupListboxBaseEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DROPDOWNSIDEEH:
      DropDownPlaced(Integer(Message.WParam));
      return;
    case CM_HINTSHOW:
      // No hint of its own over a popup list.
      Message.Result = 1;
      return;
    case CM_CTL3DCHANGED:
      // The order matters: the border width is worked out from Ctl3D after the inherited handling,
      // and the window is then recreated because its creation styles depend on Ctl3D as well.
      TCustomListboxEh::WndProc(Message);
      UpdateBorderWidth();
      RecreateWnd();
      return;
    default:
      break;
  }
  TCustomListboxEh::WndProc(Message);
  switch (Message.Msg) {
    case WM_SIZE:
      if (!FInternalResizing) {
        FResizedRowCount = FRowCount;
        FResizedWidth = Width();
        FSizeGripResized = true;
      }
      if (UseRightToLeftAlignment()) Invalidate();
      break;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      if (RowSelected()) InvalidateIndex(ItemIndex());
      break;
    default:
      break;
  }
}

void TPopupListboxBaseEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Reset at each press, so that a refusal to close left by an earlier item does not carry over.
  FIsMouseUpCloseListbox = true;
  TCustomListboxEh::MouseDown(Button, Shift, X, Y);
}

void TPopupListboxBaseEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomListboxEh::MouseMove(Shift, X, Y);
  Integer i = ItemAtPos(TPoint(X, Y), true);
  // Outside the rows the nearest visible end is used: the first visible item above the list, the
  // last one below it.
  if (i < 0) i = StrictIndexToClient(X, Y);
  const TPoint p(X, Y);
  // Windows can send a mouse move when the pointer has not moved, for instance after a window
  // appears beneath it. Without this test such a message would pull a selection made by keyboard
  // back to the row under the pointer.
  if (!(p == FMousePos)) {
    // The list follows the mouse.
    if (i >= 0 && i < Count()) SetItemIndex(i);
    if (!AnyButtonDown(Shift) && i != FMouseIndex) {
      // The list may have shrunk since the last move, so an old index past its end is not
      // repainted.
      if (FMouseIndex < GetItems()->Count()) InvalidateIndex(FMouseIndex);
      FMouseIndex = i;
      InvalidateIndex(FMouseIndex);
    }
  }
  FMousePos = p;
}

void TPopupListboxBaseEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  FIsMouseUpCloseListbox = true;
  Integer i = ItemAtPos(TPoint(X, Y), true);
  if (i < 0) i = StrictIndexToClient(X, Y);
  // The cast gives null when item objects are not in use or the item is of another class, and the
  // inherited handling then runs. A popup item gets the close flag by reference and can clear it.
  // As the inherited method is skipped on this path, a grid operation in progress is cancelled
  // here and OnMouseUp is called by hand, after the item has answered, so that the handler can
  // read IsMouseUpCloseListbox.
  if (auto* item = dynamic_cast<TPopupListboxItemEh*>(ItemObject(i))) {
    item->MouseUp(this, i, TPoint(X, Y), Button, Shift, FIsMouseUpCloseListbox);
    if (GridState() != gsNormalEh) CancelMode();
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
    return;
  }
  TCustomListboxEh::MouseUp(Button, Shift, X, Y);
}

bool TPopupListboxBaseEh::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  if (TCustomListboxEh::DoMouseWheelDown(Shift, MousePos)) return true;
  // When the inherited code leaves the wheel unhandled, the list scrolls by one row and still
  // reports it as handled.
  SetTopIndex(GetTopIndex() + 1);
  return true;
}

bool TPopupListboxBaseEh::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  if (TCustomListboxEh::DoMouseWheelUp(Shift, MousePos)) return true;
  SetTopIndex(GetTopIndex() - 1);
  return true;
}

// ---- TPopupListboxEh -----------------------------------------------------------------------------------------------
TPopupListboxEh::TPopupListboxEh(TComponent* AOwner) : TPopupListboxBaseEh(AOwner) {
  Constraints()->SetMinWidth(GetSystemMetrics(SM_CXVSCROLL));
  Constraints()->SetMinHeight(GetSystemMetrics(SM_CYVSCROLL));
  SetVisible(false);
  // The application's window stands for the desktop: the list is shown and hidden with its children.
  if (Application && Application->Handle()) SetParentWindow(Application->Handle());
  UpdateBorderWidth();
}

void TPopupListboxEh::CreateParams(TCreateParams& Params) {
  TPopupListboxBaseEh::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  if (TStyleManager::IsCustomStyleActive() || !Ctl3D()) Params.Style |= WS_BORDER;
  Params.ExStyle &= ~DWORD(WS_EX_CLIENTEDGE);
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  // A window of the desktop: top-level, never activated by the clicks it takes.
  Params.Style = (Params.Style & ~DWORD(WS_CHILD)) | WS_POPUP;
  Params.ExStyle |= WS_EX_NOACTIVATE;
  // Overrides the parent window set in the constructor, leaving the popup without an owner window.
  Params.WndParent = nullptr;
  Params.WindowClass.style = CS_SAVEBITS | CS_DROPSHADOW;
}

void TPopupListboxEh::CreateWnd() {
  TPopupListboxBaseEh::CreateWnd();
  // The list draws as focused without taking the focus from the control being typed in.
  TMessage m{};
  m.Msg = WM_SETFOCUS;
  DefaultHandler(&m);
}

// The 2 pixels match the two one-pixel edges that DrawBorder nests. The value is cached, so call
// this again whenever Ctl3D or the border style changes.
void TPopupListboxBaseEh::UpdateBorderWidth() { FBorderWidth = Ctl3D() && BorderStyle() == bsSingle ? 2 : 0; }

TRect TPopupListboxBaseEh::GetNonClientInsets() const {
  TRect r = TCustomListboxEh::GetNonClientInsets();
  // Under a custom style the raised border takes no room in the insets. Otherwise a width of 2
  // adds 4 pixels to the height that GetBorderSize returns.
  if (!TStyleManager::IsCustomStyleActive()) {
    r.Left += FBorderWidth;
    r.Top += FBorderWidth;
    r.Right += FBorderWidth;
    r.Bottom += FBorderWidth;
  }
  return r;
}

void TPopupListboxBaseEh::PaintNonClient(TCanvas* Canvas) {
  TCustomListboxEh::PaintNonClient(Canvas);
  DrawBorder(Canvas);
}

void TPopupListboxBaseEh::DrawBorder(HDC DC) {
  if (!Ctl3D()) return;
  TRect r(0, 0, Width(), Height());
  DrawEdge(DC, &r, BDR_RAISEDOUTER, BF_RECT);
  InflateRect(r, -1, -1);
  DrawEdge(DC, &r, BDR_RAISEDINNER, BF_RECT);
}

Integer TPopupListboxEh::GetBorderSize() { return TPopupListboxBaseEh::GetBorderSize(); }

void TPopupListboxEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  const Integer h = ActualItemHeight(this), border = GetBorderSize();
  // Division drops a partial row: with 18-pixel items and a border of 4, a height of 100 gives 96
  // / 18 = 5 rows and is cut to 94. Less than one row still gives one.
  const Integer rows = std::max((AHeight - border) / h, 1);
  // Set before the inherited call, because the WM_SIZE sent during it copies this count into
  // FResizedRowCount.
  FRowCount = rows;
  TPopupListboxBaseEh::SetBounds(ALeft, ATop, AWidth, border + h * rows);
}

void TPopupListboxEh::Show() {
  // SWP_NOSIZE makes the two zero sizes ignored, and SWP_NOACTIVATE leaves the activation where it
  // is.
  SetWindowPos(Handle(), HWND_TOP, Left(), Top(), 0, 0, SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
  SetVisible(true);
}

// ---- TPopupListboxGridEh -------------------------------------------------------------------------------------------
TPopupListboxGridEh::TPopupListboxGridEh(TComponent* AOwner) : TPopupListboxBaseEh(AOwner) {
  // The style must be set first, since UpdateBorderWidth reads it.
  SetBorderStyle(bsSingle);
  UpdateBorderWidth();
}

void TPopupListboxGridEh::CreateParams(TCreateParams& Params) {
  TPopupListboxBaseEh::CreateParams(Params);
  if (TStyleManager::IsCustomStyleActive() || (!Ctl3D() && BorderStyle() != bsNone)) Params.Style |= WS_BORDER;
}

Integer TPopupListboxGridEh::GetBorderSize() { return TPopupListboxBaseEh::GetBorderSize(); }

// ---- TPopupListboxFormEh -------------------------------------------------------------------------------------------
TPopupListboxFormEh::TPopupListboxFormEh(TComponent* AOwner) : TPopupInactiveFormEh(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  FListGrid = new TPopupListboxGridEh(this);
  FListGrid->SetParent(this);
  FListGrid->SetAlign(alClient);
  // This handler is the form's only link to the list's mouse-up; replacing it on ListGrid silences
  // the form's OnMouseUp.
  FListGrid->OnMouseUp = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
    ListMouseUp(Sender, Button, Shift, X, Y);
  };
  SetMasterActionsControl(FListGrid);
  Constraints()->SetMinWidth(GetSystemMetrics(SM_CXVSCROLL));
  Constraints()->SetMinHeight(GetSystemMetrics(SM_CYVSCROLL));
}

void TPopupListboxFormEh::ListMouseUp(TObject*, TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // The sender becomes the form, but X and Y stay in the list's coordinates.
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TPopupListboxFormEh::SetInternalResizing(bool Value) {
  FInternalResizing = Value;
  // The form and its list each watch their own WM_SIZE, so both need the flag.
  if (FListGrid) FListGrid->SetInternalResizing(Value);
}

void TPopupListboxFormEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  if (FListGrid) {
    // Both the list's border and the form's border on two sides are taken off before rows are
    // counted. With 16-pixel items, a list border of 4 and a form border of 1, a height of 90
    // gives (90 - 6) / 16 = 5 rows and becomes 86.
    const Integer h = ActualItemHeight(FListGrid), border = FListGrid->GetBorderSize() + 2 * BorderWidth();
    const Integer rows = std::max((AHeight - border) / h, 1);
    FRowCount = rows;
    AHeight = border + h * rows;
  }
  TPopupInactiveFormEh::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// The form's border counts in, so that the requested rows show also with a border.
void TPopupListboxFormEh::SetRowCount(Integer Value) {
  // Uses the same sum as SetBounds, so the requested count survives its rounding: four 16-pixel
  // rows with borders of 6 give 70, and (70 - 6) / 16 is 4 again.
  SetHeight(std::max(Value, 1) * ActualItemHeight(FListGrid) + FListGrid->GetBorderSize() + 2 * BorderWidth());
}

bool TPopupListboxFormEh::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  if (TPopupInactiveFormEh::DoMouseWheel(Shift, WheelDelta, MousePos)) return true;
  return FListGrid->DoMouseWheel(Shift, WheelDelta, MousePos);
}

void TPopupListboxFormEh::HandleNeeded() {
  TPopupInactiveFormEh::HandleNeeded();
  FListGrid->HandleNeeded();
}

void TPopupListboxFormEh::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSEWHEEL) {
    TPopupInactiveFormEh::WndProc(Message);
    // A zero result means the form did not use the wheel, so the list gets the same message and
    // its answer is returned.
    if (Message.Result == 0) Message.Result = FListGrid->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    return;
  }
  TPopupInactiveFormEh::WndProc(Message);
  // The user's resize with the list's size grip, remembered for the next opening.
  if (Message.Msg == WM_SIZE && !FInternalResizing && FListGrid) {
    // The height is remembered in whole rows, the width in pixels.
    FResizedRowCount = FRowCount;
    FResizedWidth = Width();
    FSizeGripResized = true;
  }
}

PUBLISHED_BEGIN(TMRUListboxEh)
PUBLISH_PROPERTY(Sorted, &TMRUListboxEh::Sorted, &TMRUListboxEh::SetSorted).Default(false);
PUBLISH_EVENT(OnMouseUp);
PUBLISHED_END
