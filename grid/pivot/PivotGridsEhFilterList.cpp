// The pivot unit's own filter-list items: value entries with a check box, select-all, apply and a separator.
// They keep their state in the pivot field behind the list (its check states and its pressed entry), so one
// shared instance of each serves every list.
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/pivot/PivotGridsEh.h"

namespace PivotGridsEh {

// Draws and runs the entries of a pivot field's filter list: value rows with a check box, a
// select-all row, an apply row and a separator. The items hold no state of their own; each call
// finds the grid through the list's owners, then the grid's current filter field, and works on
// that field's check states and pressed index. A click on a value or on select-all changes just
// the ticks and repaints. Apply turns the ticks into the field's filter and then has the data
// source filter by it.
IMPLEMENT_CLASS(TPivotGridFilterPopupListboxItemEh, TPopupListboxItemEh)
IMPLEMENT_CLASS(TPopupListboxItemEhData, TPivotGridFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TPopupListboxItemEhSpec, TPivotGridFilterPopupListboxItemEh)

namespace {

struct TSharedPivotFilterItems {
  TPopupListboxItemEhData Data;
  // PopupListboxItemEhSpec uses the type itself as the index into this array, so the order here
  // must match the numeric values of the enumerators.
  TPopupListboxItemEhSpec Spec[3] = {TPopupListboxItemEhSpec(ptFilterSpecSelectAll),
                                     TPopupListboxItemEhSpec(ptFilterApply),
                                     TPopupListboxItemEhSpec(ptFilterRowLine)};
};

TSharedPivotFilterItems& SharedItems() {
  // A function-local static is built on the first call, so the items do not depend on the order in
  // which global objects of different source files are initialised.
  static TSharedPivotFilterItems Items;
  return Items;
}

// The field's check states, one per list item.
std::vector<bool>& CheckStates(TPivotFieldEh* F, TCustomListboxEh* Sender) {
  std::vector<bool>& S = F->FilterCheckStates();
  // Grows the vector to the list's length with unticked entries and does not shorten it. Special
  // rows take a slot too, so a list index can be used directly as an index into the states.
  if (S.size() < size_t(Sender->Items()->Count())) S.resize(size_t(Sender->Items()->Count()), false);
  return S;
}

bool IsDataEntry(TCustomListboxEh* Sender, Integer I) {
  auto* Item = dynamic_cast<TCustomListboxItemEh*>(Sender->Items()->Objects(I));
  return Item && Item->IsDataItem();
}

// Right-to-left reading on a canvas the list did not reflect itself.
bool Mirrored(TCustomListboxEh* Sender) {
  // When the list has already reflected the canvas, mirroring here as well would turn the layout
  // back, so this is false then.
  return Sender->UseRightToLeftAlignment() && !Sender->CanvasRightToLeftReflected();
}

// The check-box column at the item's left (right in right-to-left reading) and the text after it.
TRect CheckBoxColumn(TCustomListboxEh* Sender, const TRect& ARect) {
  TRect R = ARect;
  if (Mirrored(Sender)) R.Left = R.Right - DefaultCheckBoxWidth - 2;
  else R.Right = R.Left + DefaultCheckBoxWidth + 2;
  return R;
}

// Shared by value entries and the select-all row: the base drawing comes first, then the check box
// on the list's own background, then the text in the remaining width.
void DrawCheckEntry(TCustomListboxItemEh* Item, TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State,
                    TCheckBoxState Check, bool Pressed) {
  TCanvas* C = Sender->Canvas();
  // The qualified call bypasses virtual dispatch; a plain DrawItem would come back to the override
  // that called this function and recurse without end.
  Item->TCustomListboxItemEh::DrawItem(Sender, ItemIndex, ARect, State);
  const TRect Box = CheckBoxColumn(Sender, ARect);
  // Taken after the base drawing, so these are the colours it left on the canvas. They are put
  // back before the text is drawn, because the check box column is filled with another colour.
  const TColor Back = C->Brush()->Color(), Fore = C->Font()->Color();
  C->Brush()->SetColor(Sender->Color());
  C->FillRect(Box);
  TRect CR;
  GetCheckBoxRectEh(Box, 2, 1, CR);
  DrawCheckBoxEh(C->Handle(), CR, Check, true, true, Pressed, false);
  C->Brush()->SetColor(Back);
  C->Font()->SetColor(Fore);
  TRect TextR = ARect;
  if (Mirrored(Sender)) TextR.Right = Box.Left;
  else TextR.Left = Box.Right;
  C->FillRect(TextR);
  String Text;
  Sender->GetItemDisplayText(ItemIndex, Text);
  // Centres the line vertically by the height of a sample text, so entries share one baseline
  // whatever letters they hold. A row 20 high with text 14 high starts 3 below the top.
  const Integer Y = TextR.Top + (TextR.Height() - C->TextHeight("Wg")) / 2;
  if (Mirrored(Sender))
    C->TextRect(TextR, TextR.Right - 2 - C->TextWidth(Text), Y, Text);
  else
    C->TextRect(TextR, TextR.Left + 2, Y, Text);
}

// True when the list has data items and every one is ticked.
bool AllDataChecked(TCustomListboxEh* Sender, std::vector<bool>& S) {
  bool Any = false;
  for (Integer I = 0; I < Sender->Items()->Count(); ++I) {
    if (!IsDataEntry(Sender, I)) continue;
    if (!S[size_t(I)]) return false;
    Any = true;
  }
  // Without data items the answer is false, so select-all is drawn unticked on a list that has no
  // values.
  return Any;
}

}  // namespace

TPopupListboxItemEhData* PopupListboxItemEhData() { return &SharedItems().Data; }
TPopupListboxItemEhSpec* PopupListboxItemEhSpec(TPopupListboxItemEhSpecType Type) {
  return &SharedItems().Spec[Type];
}

TCustomPivotGridEh* TPivotGridFilterPopupListboxItemEh::GetGrid(TCustomListboxEh* Sender) {
  // Climbs the owner chain from the list until it meets a pivot grid; a null list, or a chain
  // without such a grid, gives null.
  for (TComponent* O = Sender ? Sender->Owner() : nullptr; O; O = O->Owner())
    if (auto* G = dynamic_cast<TCustomPivotGridEh*>(O)) return G;
  return nullptr;
}

// Null is an ordinary answer that callers must handle: drawing then shows an unticked box, and
// Execute does nothing.
TPivotFieldEh* TPivotGridFilterPopupListboxItemEh::GetPivotField(TCustomListboxEh* Sender) {
  TCustomPivotGridEh* G = GetGrid(Sender);
  TPivotFieldEh* F = G ? G->FilterField() : nullptr;
  // A field removed since the list was filled is not used.
  TPivotDataSourceEh* DS = G ? G->PivotDataSource() : nullptr;
  if (!F || !DS || DS->PivotFields()->IndexOf(F) < 0) return nullptr;
  return F;
}

void TPopupListboxItemEhData::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                       TGridDrawState State) {
  TPivotFieldEh* F = GetPivotField(Sender);
  const bool Checked = F && CheckStates(F, Sender)[size_t(ItemIndex)];
  // A single index per field marks the pressed entry, with -1 for none.
  const bool Pressed = F && F->FilterListPressedIndex == ItemIndex;
  DrawCheckEntry(this, Sender, ItemIndex, ARect, State, Checked ? cbChecked : cbUnchecked, Pressed);
}

void TPopupListboxItemEhData::MouseDown(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&, TMouseButton,
                                        TShiftState) {
  TPivotFieldEh* F = GetPivotField(Sender);
  if (!F) return;
  F->FilterListPressedIndex = ItemIndex;
  Sender->InvalidateIndex(ItemIndex);
}

void TPopupListboxItemEhData::MouseMove(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&, TShiftState) {
  TPivotFieldEh* F = GetPivotField(Sender);
  // Moving onto another entry cancels the press. Coming back does not restore it, so releasing
  // there ticks nothing.
  if (!F || F->FilterListPressedIndex < 0 || F->FilterListPressedIndex == ItemIndex) return;
  const Integer Was = F->FilterListPressedIndex;
  F->FilterListPressedIndex = -1;
  Sender->InvalidateIndex(Was);
}

void TPopupListboxItemEhData::MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos,
                                      TMouseButton, TShiftState Shift, bool& IsCloseListbox) {
  // Ticking a value keeps the list open, so several can be changed before applying.
  IsCloseListbox = false;
  TPivotFieldEh* F = GetPivotField(Sender);
  // The tick changes when the button is released on the entry where it was pressed.
  if (!F || F->FilterListPressedIndex != ItemIndex) return;
  F->FilterListPressedIndex = -1;
  Execute(Sender, ItemIndex, InItemPos, Shift);
}

void TPopupListboxItemEhData::Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&, TShiftState) {
  TPivotFieldEh* F = GetPivotField(Sender);
  if (!F || ItemIndex < 0 || ItemIndex >= Sender->Items()->Count()) return;
  std::vector<bool>& S = CheckStates(F, Sender);
  S[size_t(ItemIndex)] = !S[size_t(ItemIndex)];
  Sender->Invalidate();
}

void TPopupListboxItemEhSpec::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                       TGridDrawState State) {
  switch (FSpecType) {
    case ptFilterSpecSelectAll: {
      TPivotFieldEh* F = GetPivotField(Sender);
      const bool All = F && AllDataChecked(Sender, CheckStates(F, Sender));
      DrawCheckEntry(this, Sender, ItemIndex, ARect, State, All ? cbChecked : cbUnchecked, false);
      break;
    }
    case ptFilterApply:
      TCustomListboxItemEh::DrawItem(Sender, ItemIndex, ARect, State);
      break;
    case ptFilterRowLine:
      // The grey separator of the data grid's filter lists.
      ::PopupListboxItemEhLine()->DrawItem(Sender, ItemIndex, ARect, State);
      break;
  }
}

void TPopupListboxItemEhSpec::MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos,
                                      TMouseButton, TShiftState Shift, bool& IsCloseListbox) {
  IsCloseListbox = CloseOnExecute(Sender, ItemIndex);
  if (FSpecType != ptFilterRowLine) Execute(Sender, ItemIndex, InItemPos, Shift);
}

void TPopupListboxItemEhSpec::Execute(TCustomListboxEh* Sender, Integer, const TPoint&, TShiftState) {
  TPivotFieldEh* F = GetPivotField(Sender);
  if (!F) return;
  std::vector<bool>& S = CheckStates(F, Sender);
  switch (FSpecType) {
    case ptFilterSpecSelectAll: {
      // Worked out before the loop, which changes the states it is based on. With two of three
      // values ticked the result is true and all three become ticked; with all three ticked it is
      // false and they are cleared.
      const bool NewState = !AllDataChecked(Sender, S);
      for (Integer I = 0; I < Sender->Items()->Count(); ++I)
        if (IsDataEntry(Sender, I)) S[size_t(I)] = NewState;
      Sender->Invalidate();
      break;
    }
    case ptFilterApply: {
      // The ticks become the field's filter first, so that applying filters by what the list shows.
      TCustomPivotGridEh* G = GetGrid(Sender);
      F->UpdateFilterFromValuesCheckingState(Sender->Items(), S);
      if (TPivotDataSourceEh* DS = G ? G->PivotDataSource() : nullptr) DS->SetDataFilter();
      break;
    }
    case ptFilterRowLine: break;
  }
}

}  // namespace PivotGridsEh
