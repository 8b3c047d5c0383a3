// The grid-drawn list box: items, selection, drawing with images, and item objects that take over drawing
// and input of their own rows.
#include "grid/engine/ListboxEh.h"

#include <algorithm>

#include "framework/graphics/Themes.h"

// A list is shown as a one-column grid in which row numbers serve as item indexes. Items come from
// an owned string list or, in virtual mode, from a bare count; either way UpdateRowCount carries
// the count over to the grid. The grid needs a current row even when nothing is selected, so
// FRowSeleced records whether that row counts as the selection, and ItemIndex, drawing and keys
// consult it. Painting runs from DrawCellContent through DrawItem to an item object or to
// DefaultDrawItem, and mouse and key events reach item objects through the same ItemObject lookup.
IMPLEMENT_CLASS(TCustomListboxItemEh, TObject)
IMPLEMENT_CLASS(TPopupListboxItemEh, TCustomListboxItemEh)
IMPLEMENT_CLASS(TCustomListboxEh, TCustomGridEh)

namespace {
TColor ListStyleColor(TColor C) { return StyleServices()->GetSystemColor(C); }
constexpr Integer GridDefaultRowHeight = 20;
}  // namespace

// ---- item objects ------------------------------------------------------------------------------------------------
void TCustomListboxItemEh::GetDisplayText(TCustomListboxEh* Sender, Integer ItemIndex, String& Text) {
  // This reads the stored string through GetItemText. Calling GetItemDisplayText here would come
  // straight back to this method and recurse without end.
  Text = String();
  Sender->GetItemText(ItemIndex, Text);
}

void TCustomListboxItemEh::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                    TGridDrawState State) {
  // DefaultDrawItem still asks for the text through GetItemDisplayText, so a descendant that
  // overrides just GetDisplayText gets standard drawing with its own text.
  Sender->DefaultDrawItem(ItemIndex, ARect, State);
}

void TPopupListboxItemEh::MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos,
                                  TMouseButton Button, TShiftState Shift, bool& IsCloseListbox) {
  (void)InItemPos, (void)Button, (void)Shift;
  // The item's action runs inside CloseOnExecute, and its result tells the caller whether to close
  // the list.
  IsCloseListbox = CloseOnExecute(Sender, ItemIndex);
}

// ---- TCustomListboxEh: structure -------------------------------------------------------------------------------
TCustomListboxEh::TCustomListboxEh(TComponent* AOwner) : TCustomGridEh(AOwner) {
  SetOptions(TGridOptionsEh{goDrawFocusSelectedEh});
  FItems = new TStringList();
  FItems->OnChange = [this](TObject* Sender) { ItemsChanged(Sender); };
  SetFixedColCount(0);
  SetColCount(1);
  SetFixedRowCount(0);
  // The grid keeps one row even for an empty list; Count() is what tells an empty list from a list
  // of one.
  TCustomGridEh::SetRowCount(1);
  FVirtualRowCount = 0;
  HorzScrollBar()->SetVisible(false);
  SetSizeGripAlwaysShow(true);
  FRowSeleced = false;
  FItemAlignment = taLeftJustify;
}

TCustomListboxEh::~TCustomListboxEh() {
  // The handler captures this, so it is detached first; otherwise a change raised while the
  // strings are torn down could call back into a list that is being destroyed.
  FItems->OnChange = nullptr;
  delete FItems;
  FItems = nullptr;
}

TStrings* TCustomListboxEh::GetItems() { return FItems; }

void TCustomListboxEh::SetItems(TStrings* Value) { FItems->Assign(Value); }

// In virtual mode the string list plays no part in the count.
Integer TCustomListboxEh::Count() { return FVirtualItems ? FVirtualRowCount : GetItems()->Count(); }

void TCustomListboxEh::SetCount(Integer Value) {
  if (!FVirtualItems) throw Exception("Can't assign Count when list is not virtual");
  // A negative count is stored as 0, so -3 gives an empty list.
  FVirtualRowCount = std::max(Value, 0);
  UpdateRowCount();
}

void TCustomListboxEh::UpdateRowCount() {
  const Integer n = Count();
  // An empty list has no item to stand selected.
  if (n == 0) FRowSeleced = false;
  // With 0 items the grid gets 1 row, with 5 items it gets 5. Code that needs the number of items
  // must therefore use Count(), not the grid's RowCount.
  TCustomGridEh::SetRowCount(std::max(n, 1));
  const Integer h = DefaultRowHeight();
  // Every row is brought to the default height, so a height set on a single row does not survive a
  // count change.
  for (Integer i = 0; i < TCustomGridEh::RowCount(); ++i)
    if (RowHeights(i) != h) SetRowHeights(i, h);
}

void TCustomListboxEh::ItemsChanged(TObject*) {
  // Edits to the string list cannot alter the row count of a virtual list.
  if (FVirtualItems) return;
  UpdateRowCount();
  Invalidate();
}

void TCustomListboxEh::SetItemHeight(Integer Value) {
  FItemHeight = std::max(Value, 0);
  // 0 leaves the grid's own row height.
  SetDefaultRowHeight(FItemHeight > 0 ? FItemHeight : GridDefaultRowHeight);
  UpdateRowCount();
}

void TCustomListboxEh::SetItemAlignment(TAlignment Value) {
  if (Value == FItemAlignment) return;
  FItemAlignment = Value;
  Invalidate();
}

void TCustomListboxEh::SetUseItemObjects(bool Value) {
  if (Value == FUseItemObjects) return;
  FUseItemObjects = Value;
  Invalidate();
}

void TCustomListboxEh::SetVirtualItems(bool Value) {
  if (Value == FVirtualItems) return;
  FVirtualItems = Value;
  // Count() has just switched its source, so the grid rows must be matched to the new one.
  UpdateRowCount();
  Invalidate();
}

// ---- selection -----------------------------------------------------------------------------------------------------
Integer TCustomListboxEh::ItemIndex() { return FRowSeleced ? Row() : -1; }

void TCustomListboxEh::SetItemIndex(Integer Value) {
  if (Value >= 0) {
    if (Value >= Count()) throw EInvalidGridOperationEh("Grid index out of range");
    // Row 0 can be current without being selected, so comparing rows alone would ignore
    // SetItemIndex(0) on an unselected list.
    if (Value != Row() || !FRowSeleced) {
      SetRow(Value);
      FRowSeleced = true;
      InvalidateIndex(Value);
    }
  } else if (Value == -1 && FRowSeleced) {
    const Integer old = Row();
    // The row moves before the flag is cleared, because a move that passes through MoveCurrentCell
    // sets the flag again. Afterwards both the old row and row 0 are repainted.
    SetRow(0);
    FRowSeleced = false;
    InvalidateIndex(old);
    InvalidateIndex(0);
  }
}

// Every change of the current cell (FocusCell, clicks and keys) passes here.
void TCustomListboxEh::MoveCurrentCell(Integer ACol, Integer ARow, bool ShowHorz, bool ShowVert) {
  TCustomGridEh::MoveCurrentCell(ACol, ARow, ShowHorz, ShowVert);
  if (Count() > 0) FRowSeleced = true;
}

void TCustomListboxEh::KeyDown(Word& Key, TShiftState Shift) {
  // Without a selection the current row is normally 0, and the inherited handling would step on
  // from there. Plain Down selects item 0 instead, and the key is consumed even when the list is
  // empty.
  if (Key == VK_DOWN && !Shift.Contains(ssShift) && !Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) &&
      !FRowSeleced) {
    if (Count() > 0) SetItemIndex(0);
    Key = 0;
    return;
  }
  TCustomGridEh::KeyDown(Key, Shift);
}

void TCustomListboxEh::InvalidateIndex(Integer AItemIndex) {
  // The bound is the grid's row count, so the single blank row of an empty list can be repainted
  // too.
  if (AItemIndex >= 0 && AItemIndex < TCustomGridEh::RowCount()) InvalidateCell(0, AItemIndex);
}

void TCustomListboxEh::ItemRect(Integer Index, TRect& Rect) { Rect = CalcCellRect(0, Index); }

void TCustomListboxEh::SetTopIndex(Integer Value) {
  // With 10 rows a request for 15 becomes 9. The inner max keeps the upper bound from dropping
  // below 0, which std::clamp does not allow.
  SetTopRow(std::clamp(Value, 0, std::max(TCustomGridEh::RowCount() - 1, 0)));
}

Integer TCustomListboxEh::ItemAtPos(const TPoint& Pos, bool Existing) {
  (void)Existing;
  return MouseCoord(Pos.X, Pos.Y).Y;
}

// Maps a point outside the client area to a visible row: above gives the top item, below gives the
// row at the last client pixel line. With a client height of 100, Y = 130 is looked up at 99.
Integer TCustomListboxEh::StrictIndexToClient(Integer X, Integer Y) {
  if (X < 0 || X >= ClientWidth()) X = 0;
  Integer R = ItemAtPos(TPoint(X, Y), false);
  if (Y < 0) R = GetTopIndex();
  if (Y >= ClientHeight()) R = ItemAtPos(TPoint(X, ClientHeight() - 1), false);
  return R;
}

void TCustomListboxEh::Resize() {
  TCustomGridEh::Resize();
  FitColumn();
}

// The single column spans the client width, also after the window is made and when the vertical scroll
// bar comes or goes.
void TCustomListboxEh::FitColumn() {
  // Before the window handle exists the client width is not available, so the control's width less
  // 1 stands in; CreateWnd calls this again afterwards.
  const Integer w = std::max(HandleAllocated() ? GridClientWidth() : Width() - 1, 0);
  if (ColWidths(0) != w) SetColWidths(0, w);
}

void TCustomListboxEh::CreateWnd() {
  TCustomGridEh::CreateWnd();
  UpdateBoundaries();
  FitColumn();
}

void TCustomListboxEh::ScrollBarShowingChanged() {
  TCustomGridEh::ScrollBarShowingChanged();
  FitColumn();
}

// ---- drawing -------------------------------------------------------------------------------------------------------
TCustomListboxItemEh* TCustomListboxEh::ItemObject(Integer Index) {
  // Callers treat null as "use the standard behaviour". It is returned when item objects are off,
  // when the index lies outside the stored strings, and when the attached object is missing or of
  // another type.
  if (!FUseItemObjects || Index < 0) return nullptr;
  TStrings* items = GetItems();
  if (Index >= items->Count()) return nullptr;
  return dynamic_cast<TCustomListboxItemEh*>(items->Objects(Index));
}

void TCustomListboxEh::GetItemText(Integer Index, String& Text) {
  TStrings* items = GetItems();
  Text = Index >= 0 && Index < items->Count() ? items->Strings(Index) : String();
}

void TCustomListboxEh::GetItemDisplayText(Integer Index, String& Text) {
  if (TCustomListboxItemEh* item = ItemObject(Index))
    item->GetDisplayText(this, Index, Text);
  else
    GetItemText(Index, Text);
}

void TCustomListboxEh::DrawItem(Integer Index, const TRect& ARect, TGridDrawState State) {
  if (TCustomListboxItemEh* item = ItemObject(Index))
    item->DrawItem(this, Index, ARect, State);
  else
    DefaultDrawItem(Index, ARect, State);
}

void TCustomListboxEh::DrawCellContent(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) {
  (void)ACol;
  // The current row of a list without selection is drawn as any other row.
  if (!FRowSeleced) State = State - TGridDrawState{gdSelected, gdFocused, gdFixed, gdCurrent};
  // The one row the grid keeps for an empty list is painted as plain background, so no item is
  // asked to draw index 0.
  if (Count() == 0) {
    Canvas()->Brush()->SetColor(ListStyleColor(Color()));
    Canvas()->FillRect(ARect);
    return;
  }
  DrawItem(ARow, ARect, State);
}

void TCustomListboxEh::DefaultDrawItem(Integer Index, const TRect& ARect, TGridDrawState State) {
  TCanvas* c = Canvas();
  const bool classic = SelectionDrawParams()->GetActualSelectionStyle() == gsdsClassicEh;
  const bool rtl = UseRightToLeftAlignment();
  auto setColors = [&](bool Highlight) {
    c->Font()->Assign(Font());
    if (Highlight) {
      c->Font()->SetColor(ListStyleColor(clHighlightText));
      c->Brush()->SetColor(ListStyleColor(clHighlight));
    } else {
      c->Font()->SetColor(ListStyleColor(Font()->Color()));
      c->Brush()->SetColor(ListStyleColor(Color()));
    }
  };
  auto writeText = [&](const TRect& R, const String& Text) {
    WriteTextEh(c, R, false, 2, 0, Text, FItemAlignment, 0, false, false, 0, 0, rtl, true);
  };
  String text;
  if (!FImageList) {
    GetItemDisplayText(Index, text);
    // Solid highlight colours belong to the classic style. Other styles keep the normal colours
    // and get DrawCellThemedSelection, which must come after the fill and before the text so that
    // neither is covered.
    setColors(classic && (Index == ItemIndex() || State.Contains(gdSelected)));
    c->FillRect(ARect);
    if (!classic) DrawCellThemedSelection(0, Index, ARect, State);
    writeText(ARect, text);
    return;
  }
  TRect r = ARect;
  // The flag pairs this with ResumeCanvasReflection at the end, so an early return added between
  // them would leave the reflection suspended.
  const bool suspended = CanvasRightToLeftReflected() && SuspendCanvasReflection(r);
  setColors(State.Contains(gdSelected) && classic);
  // A 16-pixel image takes a 20-pixel strip. For a right-to-left row spanning 0 to 200, the image
  // gets 180 to 200 and the text 0 to 180.
  const Integer iw = FImageList->Width() + 4;
  TRect imageRect(0, r.Top, iw, r.Bottom), textRect = r;
  if (rtl) {
    imageRect = TRect(r.Right - iw, r.Top, r.Right, r.Bottom);
    textRect.Right -= iw;
  } else {
    textRect.Left += iw;
  }
  // The item's own index is the image index unless the handler changes it.
  Integer imageIndex = Index;
  if (OnGetImageIndex) OnGetImageIndex(Owner(), Index, imageIndex);
  c->FillRect(imageRect);
  c->FillRect(textRect);
  if (State.Contains(gdSelected) && !classic) DrawCellThemedSelection(0, Index, textRect, State);
  DrawImageListItemEh(c, imageRect, FImageList, imageIndex, State.Contains(gdSelected));
  GetItemDisplayText(Index, text);
  if (Index < GetItems()->Count()) writeText(textRect, text);
  if (suspended) ResumeCanvasReflection();
}

Integer TCustomListboxEh::GetTextHeight() {
  // The metrics describe the font currently on the canvas, which drawing may have changed, so the
  // list's font is assigned first.
  Canvas()->Font()->Assign(Font());
  TTextMetric tm;
  GetTextMetricsEh(Canvas(), tm);
  return tm.tmHeight + tm.tmExternalLeading + tm.tmInternalLeading;
}

// ---- item-object input ---------------------------------------------------------------------------------------------
void TCustomListboxEh::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TCustomGridEh::MouseDown(Button, Shift, X, Y);
  const Integer i = ItemAtPos(TPoint(X, Y), true);
  if (TCustomListboxItemEh* item = ItemObject(i)) item->MouseDown(this, i, TPoint(X, Y), Button, Shift);
}

void TCustomListboxEh::MouseMove(TShiftState Shift, Integer X, Integer Y) {
  TCustomGridEh::MouseMove(Shift, X, Y);
  const Integer i = ItemAtPos(TPoint(X, Y), true);
  if (TCustomListboxItemEh* item = ItemObject(i)) item->MouseMove(this, i, TPoint(X, Y), Shift);
}

void TCustomListboxEh::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  Integer i = ItemAtPos(TPoint(X, Y), true);
  // A release off the rows, such as after a drag out of the list, goes to the nearest visible row
  // that StrictIndexToClient finds.
  if (i < 0) i = StrictIndexToClient(X, Y);
  if (TCustomListboxItemEh* item = ItemObject(i)) item->MouseUp(this, i, TPoint(X, Y), Button, Shift);
  TCustomGridEh::MouseUp(Button, Shift, X, Y);
}

void TCustomListboxEh::KeyPress(Char& Key) {
  // Without a selection ItemIndex() is -1 and no item receives the key; the inherited handling
  // runs in either case, after the item.
  if (FRowSeleced)
    if (TCustomListboxItemEh* item = ItemObject(ItemIndex())) {
      bool flag = false;
      item->KeyPress(this, ItemIndex(), Key, GetShiftStateEh(), flag);
    }
  TCustomGridEh::KeyPress(Key);
}
