// The filter drop-down forms (layout: resources/layouts/TFilterDropDownForm.dfm), their check-list items and
// menu buttons, and the data grid's opening of the form from a column title.
#include "grid/dbgrid/DBGridEhFilterDropDown.h"

#include "framework/controls/Messages.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/StrUtils.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/dbgrid/DBGridEhSimpleFilterDlg.h"

// Offers a searchable check list of a column's values below its title and turns the ticks into
// that column's filter. The grid fills a base list, derives the ticks from the current filter and
// opens one reused form without blocking; a closing callback writes accepted ticks back and
// applies the filter. The form shows the base entries that match the search text and maps each
// shown row to its base index, so ticks survive a new search. List items and menu buttons hold no
// ticks themselves: they find the form and call it. The base list must be filled before the tick
// arrays are sized, and those before ticks are set.
IMPLEMENT_CLASS(TDDFormFilterPopupListboxItemEh, TCustomListboxItemEh)
IMPLEMENT_CLASS(TDDFormListboxItemEhData, TDDFormFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TDDFormListboxItemEhSelectAll, TDDFormFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TDDFormListboxItemEhSort, TDDFormFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TDDFormListboxItemEhSpec, TDDFormFilterPopupListboxItemEh)
IMPLEMENT_CLASS(TMenuButtonEh, TCustomControl)
IMPLEMENT_CLASS(TDBGridMenuButtonEh, TMenuButtonEh)
IMPLEMENT_CLASS(TFilterDropDownForm, TCustomDropDownFormEh)
IMPLEMENT_CLASS(TDBGridFilterDropDownForm, TFilterDropDownForm)

PUBLISHED_BEGIN(TFilterDropDownForm)
PUBLISH_COMPONENT(Panel1);
PUBLISH_COMPONENT(bOk);
PUBLISH_COMPONENT(bCancel);
PUBLISH_METHOD(bOkClick);
PUBLISH_METHOD(bCancelClick);
PUBLISHED_END

namespace DD = DBGridFilterDropDownEh;

namespace {

// Hits of the search text are marked on light yellow.
constexpr TColor SearchHitColor = TColor(0x0096FFFF);
// A refill interrupted by waiting input finishes when this comes back.
constexpr UINT WM_REFILLFILTERLIST = WM_USER + 1;

// One set of items serves all lists. They keep no tick or press state of their own; that lives in
// the form, which they look up from the list box passed to each call.
struct TSharedDDFormItems {
  TDDFormListboxItemEhData Data;
  TDDFormListboxItemEhSelectAll SelectAll;
  TDDFormListboxItemEhSort Up{smUpEh};
  TDDFormListboxItemEhSort Down{smDownEh};
  // The accessor indexes this array with the enum value itself, so the order here must follow the
  // enum's values.
  TDDFormListboxItemEhSpec Spec[4] = {TDDFormListboxItemEhSpec(DD::ptFilterSpecItemClearFilter),
                                      TDDFormListboxItemEhSpec(DD::ptFilterSpecItemClearColumnFilter),
                                      TDDFormListboxItemEhSpec(DD::ptFilterSpecItemDialog),
                                      TDDFormListboxItemEhSpec(DD::ptFilterApply)};
};

// The set is built on first use and lives until the program ends, so lists can hold plain pointers
// to the items.
TSharedDDFormItems& SharedDDFormItems() {
  static TSharedDDFormItems Items;
  return Items;
}

TColor SysColor(TColor C) { return StyleServices()->GetSystemColor(C); }

// The check box at the entry's left (right for right-to-left lists) and the text after it.
TRect EntryCheckArea(TCustomListboxEh* Sender, const TRect& ARect) {
  TRect R = ARect;
  // The area is two pixels wider than the box. With a box width of 13 it spans 15 pixels, and the
  // text area below starts at 17, which leaves a gap of two.
  if (Sender->UseRightToLeftAlignment()) R.Left = R.Right - DefaultCheckBoxWidth - 2;
  else R.Right = R.Left + DefaultCheckBoxWidth + 2;
  return R;
}

TRect EntryTextArea(TCustomListboxEh* Sender, const TRect& ARect) {
  TRect R = ARect;
  if (Sender->UseRightToLeftAlignment()) R.Right -= DefaultCheckBoxWidth + 4;
  else R.Left += DefaultCheckBoxWidth + 4;
  return R;
}

// Paints one row in layers: background, check box, marks for search hits, then the text. Rows
// inside a running drag look the same as selected ones.
void DrawCheckEntry(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect, TGridDrawState State,
                    TCheckBoxState Check, bool InDrag, const String& SearchText) {
  TCanvas* C = Sender->Canvas();
  C->Font()->Assign(Sender->Font());
  const bool Selected = Sender->ItemIndex() == ItemIndex || State.Contains(gdSelected);
  const bool Highlight = InDrag || Selected;
  C->Brush()->SetColor(SysColor(Highlight ? clHighlight : Sender->Color()));
  C->Font()->SetColor(SysColor(Highlight ? clHighlightText : Sender->Font()->Color()));
  C->FillRect(ARect);
  TRect CR;
  GetCheckBoxRectEh(EntryCheckArea(Sender, ARect), 2, 1, CR);
  // The row's colours are remembered here and set again after the check box, so the text does not
  // depend on what that drawing leaves on the canvas.
  const TColor Back = C->Brush()->Color(), Fore = C->Font()->Color();
  DrawCheckBoxEh(C->Handle(), CR, Check, true, true, InDrag, false);
  C->Brush()->SetColor(Back);
  C->Font()->SetColor(Fore);
  String Text;
  Sender->GetItemDisplayText(ItemIndex, Text);
  const TRect TR = EntryTextArea(Sender, ARect);
  // Highlighted rows get no hit marks: the light yellow would clash with the highlight colours.
  if (!SearchText.isEmpty() && !Highlight) {
    Integer Hidden = 0;
    DrawHighlightedTextMatchesEh(C, TR, Text, SearchText, false, false, true, SearchHitColor, taLeftJustify, false,
                                 true, 0, 0, Hidden);
    // With a clear brush the text is written over the marks without filling its background and
    // wiping them out.
    C->Brush()->SetStyle(bsClear);
  }
  WriteTextEh(C, TR, false, 0, 0, Text, taLeftJustify, 0, false, false, 0, 0, Sender->UseRightToLeftAlignment(),
              true);
  // The canvas is shared with whatever is drawn next, which expects a solid brush.
  C->Brush()->SetStyle(bsSolid);
}

}  // namespace

TDDFormListboxItemEhData* DDFormListboxItemEhData() { return &SharedDDFormItems().Data; }
TDDFormListboxItemEhSelectAll* DDFormListboxItemEhSelectAll() { return &SharedDDFormItems().SelectAll; }
// Any state other than smDownEh, smNoneEh included, yields the ascending item.
TDDFormListboxItemEhSort* DDFormListboxItemEhSort(TSortMarkerEh State) {
  return State == smDownEh ? &SharedDDFormItems().Down : &SharedDDFormItems().Up;
}
// There is no range check, so Type must be one of the four values that have an entry in Spec.
TDDFormListboxItemEhSpec* DDFormListboxItemEhSpec(DD::TPopupListboxItemEhSpecType Type) {
  return &SharedDDFormItems().Spec[Type];
}

// ==== list items =================================================================================================

TFilterDropDownForm* TDDFormFilterPopupListboxItemEh::GetForm(TCustomListboxEh* Sender) {
  // Works because the form creates its list box with itself as owner. A list box owned by anything
  // else gives nullptr, and callers then do nothing or draw unticked.
  return Sender ? dynamic_cast<TFilterDropDownForm*>(Sender->Owner()) : nullptr;
}

void TDDFormFilterPopupListboxItemEh::MouseDown(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&,
                                                TMouseButton Button, TShiftState Shift) {
  TFilterDropDownForm* F = GetForm(Sender);
  // The second press of a double click is not recorded, so its release finds no press and a double
  // click toggles an entry once, not twice.
  if (!F || Button != mbLeft || Shift.Contains(ssDouble)) return;
  // A press changes no tick yet; the release decides between a click on one entry and a drag over
  // several.
  F->FPopupListboxDownIndex = ItemIndex;
  F->FPopupListboxDragHoverIndex = ItemIndex;
  Sender->InvalidateIndex(ItemIndex);
}

void TDDFormFilterPopupListboxItemEh::MouseMove(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&,
                                                TShiftState) {
  TFilterDropDownForm* F = GetForm(Sender);
  if (!F || F->FPopupListboxDownIndex < 0 || ItemIndex == F->FPopupListboxDragHoverIndex) return;
  F->FPopupListboxDragHoverIndex = ItemIndex;
  // The whole list is repainted because a fast move can add or drop several rows of the marked
  // range at once.
  Sender->Invalidate();
}

void TDDFormFilterPopupListboxItemEh::MouseUp(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint& InItemPos,
                                              TMouseButton, TShiftState Shift) {
  TFilterDropDownForm* F = GetForm(Sender);
  if (!F || F->FPopupListboxDownIndex < 0) return;
  const Integer Down = F->FPopupListboxDownIndex;
  // The press is forgotten before anything runs, so a repaint during the action no longer shows a
  // drag.
  F->FPopupListboxDownIndex = -1;
  F->FPopupListboxDragHoverIndex = -1;
  if (ItemIndex == Down) {
    // Tells ExecuteValueEntry to keep the other ticks; without the flag it would clear them all
    // first.
    F->FEnterNotClearData = true;
    if (auto* Item = dynamic_cast<TCustomListboxItemEh*>(Sender->Items()->Objects(ItemIndex)))
      Item->Execute(Sender, ItemIndex, InItemPos, Shift);
  } else if (ItemIndex >= 0) {
    // A release on another row ticks the range between the two. A release outside the rows has a
    // negative index and changes nothing.
    F->DragTicks(Down, ItemIndex);
  }
  Sender->Invalidate();
}

// The empty value reads "(Пустые)", as in the filter row's list.
void TDDFormListboxItemEhData::GetDisplayText(TCustomListboxEh* Sender, Integer ItemIndex, String& Text) {
  PopupListboxItemEhData()->GetDisplayText(Sender, ItemIndex, Text);
}

void TDDFormListboxItemEhData::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                        TGridDrawState State) {
  TFilterDropDownForm* F = GetForm(Sender);
  bool InDrag = false;
  if (F && F->FPopupListboxDownIndex >= 0 && F->FPopupListboxDragHoverIndex >= 0 &&
      F->FPopupListboxDownIndex != F->FPopupListboxDragHoverIndex) {
    // The marked range matches the one DragTicks will change. Row 0, the select-all entry, is left
    // out: a press on 0 with the pointer on 3 marks rows 1 to 3.
    const Integer A = std::max(std::min(F->FPopupListboxDownIndex, F->FPopupListboxDragHoverIndex), 1);
    const Integer B = std::max(F->FPopupListboxDownIndex, F->FPopupListboxDragHoverIndex);
    InDrag = ItemIndex >= A && ItemIndex <= B;
  }
  // The row number is translated to a base index first, because with a search text the two differ.
  const bool Checked = F && F->IsBaseChecked(F->BaseIndexOf(ItemIndex));
  DrawCheckEntry(Sender, ItemIndex, ARect, State, Checked ? cbChecked : cbUnchecked, InDrag,
                 F && F->SearchEdit() ? F->SearchEdit()->Text() : String());
}

void TDDFormListboxItemEhData::Execute(TCustomListboxEh* Sender, Integer ItemIndex, const TPoint&, TShiftState) {
  if (TFilterDropDownForm* F = GetForm(Sender)) F->ExecuteValueEntry(ItemIndex);
}

void TDDFormListboxItemEhSelectAll::DrawItem(TCustomListboxEh* Sender, Integer ItemIndex, const TRect& ARect,
                                             TGridDrawState State) {
  TFilterDropDownForm* F = GetForm(Sender);
  DrawCheckEntry(Sender, ItemIndex, ARect, State, F ? F->SelectAllState() : cbUnchecked, false, String());
}

void TDDFormListboxItemEhSelectAll::Execute(TCustomListboxEh* Sender, Integer, const TPoint&, TShiftState) {
  if (TFilterDropDownForm* F = GetForm(Sender)) F->ExecuteSelectAllEntry();
}

// ==== menu buttons ===============================================================================================

TMenuButtonEh::TMenuButtonEh(TComponent* AOwner) : TCustomControl(AOwner) {
  // Capturing the mouse keeps the release coming to the button that was pressed, and click events
  // make Click run.
  FControlStyle << csCaptureMouse << csClickEvents;
}

void TMenuButtonEh::WndProc(TMessage& Message) {
  if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
    // The hover flag is kept here because Paint needs it to choose the hot look.
    FMouseInControl = Message.Msg == CM_MOUSEENTER;
    Invalidate();
  }
  TCustomControl::WndProc(Message);
}

namespace {
// The platform theme's popup menu item (hot state) and menu separator.
const TThemedElementDetails MenuPopupItemHot{teMenu, 14, 2};
const TThemedElementDetails MenuPopupSeparator{teMenu, 15, 0};
}  // namespace

// Draws either a separator, which returns early, or a caption on a plain or hot background.
// Keyboard focus counts as hot just like the mouse, so the buttons can be followed with the Tab
// key.
void TMenuButtonEh::Paint() {
  TCanvas* C = Canvas();
  const TRect R = ClientRect();
  const bool Themed = ThemesEnabledEh();
  C->Brush()->SetColor(SysColor(Color()));
  C->FillRect(R);
  if (IsSeparator()) {
    const TRect L(R.Left + FCaptionMargin, R.Top, R.Right, R.Bottom);
    if (Themed) {
      StyleServices()->DrawElement(C->Handle(), MenuPopupSeparator, L);
      return;
    }
    // Without themes a dark line with a light one below gives an etched look. For a height of 5
    // and a top of 0 they lie at 1 and 2.
    const Integer Y = R.Top + R.Height() / 2 - 1;
    C->Pen()->SetColor(SysColor(clBtnShadow));
    C->MoveTo(L.Left, Y);
    C->LineTo(R.Right, Y);
    C->Pen()->SetColor(SysColor(clBtnHighlight));
    C->MoveTo(L.Left, Y + 1);
    C->LineTo(R.Right, Y + 1);
    return;
  }
  C->Font()->Assign(Font());
  const bool Hot = Enabled() && (FMouseInControl || Focused());
  if (Hot && Themed) {
    StyleServices()->DrawElement(C->Handle(), MenuPopupItemHot, R);
    // Preset to clNone so that a theme that reports no text colour falls back to the system's
    // highlight text colour.
    TColor Text = clNone;
    StyleServices()->GetElementColor(MenuPopupItemHot, ecTextColor, Text);
    C->Font()->SetColor(Text != clNone ? Text : SysColor(clHighlightText));
  } else if (Hot) {
    C->Brush()->SetColor(SysColor(clHighlight));
    C->FillRect(R);
    C->Font()->SetColor(SysColor(clHighlightText));
  } else {
    C->Font()->SetColor(SysColor(Enabled() ? clBtnText : clGrayText));
  }
  TRect TR = R;
  const bool Rtl = UseRightToLeftAlignment();
  if (Rtl) TR.Right -= FCaptionMargin;
  else TR.Left += FCaptionMargin;
  C->Brush()->SetStyle(bsClear);
  WriteTextEh(C, TR, false, 2, 0, Caption(), Rtl ? taRightJustify : taLeftJustify, 0, false, false, 0, 0, Rtl, true);
  C->Brush()->SetStyle(bsSolid);
}

// After the ordinary click handling the button hands itself to the data-grid form. Separators and
// buttons without an action or a form stop here.
void TMenuButtonEh::Click() {
  TCustomControl::Click();
  if (!FActionItem || !FDropDownForm || IsSeparator()) return;
  if (auto* G = dynamic_cast<TDBGridFilterDropDownForm*>(FDropDownForm)) G->MenuButtonClick(this);
}

void TDBGridMenuButtonEh::Paint() {
  TMenuButtonEh::Paint();
  if (FSortState != smNoneEh) {
    const TRect R = ClientRect();
    // The marker gets a square as wide as the button is high. The form makes its menu buttons as
    // high as their caption margin, so the marker does not run into the caption.
    const Integer S = R.Height();
    DrawSortMarker(UseRightToLeftAlignment() ? TRect(R.Right - S, R.Top, R.Right, R.Bottom)
                                             : TRect(R.Left, R.Top, R.Left + S, R.Bottom));
  }
}

// The style is reached through the form's column and its grid; while the form has no column
// nothing is drawn.
void TDBGridMenuButtonEh::DrawSortMarker(const TRect& ARect) {
  auto* F = dynamic_cast<TDBGridFilterDropDownForm*>(FDropDownForm);
  TCustomDBGridEh* G = F ? F->Grid() : nullptr;
  TDBGridEhStyle* Style = G && G->Style() ? G->Style() : nullptr;
  if (Style) Style->DrawSortMarker(Canvas(), smstDefaultEh, nullptr, FSortState, false, ARect);
}

// ==== the generic form ===========================================================================================

TFilterDropDownForm::TFilterDropDownForm(TComponent* AOwner) : TCustomDropDownFormEh(AOwner) {}

TFilterDropDownForm::~TFilterDropDownForm() {
  if (GlobalRefOfClass(ClassType()) == this) SetGlobalRefOfClass(ClassType(), nullptr);
}

void TFilterDropDownForm::AfterConstruction() {
  TCustomDropDownFormEh::AfterConstruction();
  SetFormElements(TDropDownFormElementsEh{ddfeLeftGripEh, ddfeRightGripEh});
  // The form sees keys before the focused control does, so Escape works from the search edit and
  // from the list.
  SetKeyPreview(true);
  FMenuItemHeight = GetSystemMetrics(SM_CYMENU) + 2;
  // The left margin equals the menu row height, which leaves a square column for the sort markers
  // and lines up the search edit and list with the captions.
  FLeftMargin = FMenuItemHeight;
  FBaseList = std::make_unique<TStringList>();

  FSearchEdit = new TDBEditEh(this);
  FSearchEdit->SetParent(this);
  FSearchEdit->SetBounds(FLeftMargin, 0, ClientWidth() - FLeftMargin - 5, FSearchEdit->Height());
  FSearchEdit->SetAnchors(TAnchors{akLeft, akTop, akRight});
  FSearchEdit->SetFlat(true);
  FSearchEdit->OnChange = [this](TObject* S) { SearchEditChange(S); };
  TEditButtonEh* B = FSearchEdit->EditButtons()->Add();
  B->SetStyle(ebsGlyphEh);
  TCustomImageList* Images = DBGridEhRes()->GetIMList10();
  B->Images()->SetNormalImages(Images);
  B->Images()->SetHotImages(Images);
  B->Images()->SetPressedImages(Images);
  B->Images()->SetDisabledImages(Images);
  for (auto Set : {&TButtonImagesEh::SetNormalIndex, &TButtonImagesEh::SetHotIndex, &TButtonImagesEh::SetPressedIndex,
                   &TButtonImagesEh::SetDisabledIndex})
    (B->Images()->*Set)(10);
  // Marking the click as handled keeps the edit's own button action from running as well.
  B->SetOnClick([this](TObject*, bool& Handled) {
    Handled = true;
    ClearSearchText();
  });
  B->SetVisible(true);
  // The search text starts empty, so there is nothing to clear; SearchEditChange switches the
  // button with the text.
  B->SetEnabled(false);

  FFilterList = new TCustomListboxEh(this);
  FFilterList->SetParent(this);
  FFilterList->SetUseItemObjects(true);
  FFilterList->SelectionDrawParams()->SetSelectionStyle(gsdsClassicEh);
  FFilterList->SetSizeGripAlwaysShow(false);
  FFilterList->SetAnchors(TAnchors{akLeft, akTop, akRight, akBottom});
  FFilterList->OnKeyPress = [this](TObject* S, Char& Key) { FilterListKeyPress(S, Key); };

  if (bOk) bOk->SetCaption(GridLibLanguageConsts()->OKButtonEh());
  if (bCancel) bCancel->SetCaption(GridLibLanguageConsts()->CancelButtonEh());
  RealignControls();
}

void TFilterDropDownForm::Init() {
  SetActiveControl(FFilterList);
  ClearSearchText();
}

// Call this after the base list is filled and before ticks are set: it sizes the tick array to the
// list and clears every tick. Entries that already carry an item object keep it.
void TFilterDropDownForm::InitDataForBaseList() {
  FBaseList->BeginUpdate();
  for (Integer I = 0; I < FBaseList->Count(); ++I)
    if (!FBaseList->Objects(I)) FBaseList->SetObjects(I, DDFormListboxItemEhData());
  FBaseList->EndUpdate();
  FListValuesCheckingState.assign(size_t(FBaseList->Count()), false);
  // One slot more than the base list, for the select-all row; -1 means that a row stands for no
  // base entry.
  FListRefCheckingState.assign(size_t(FBaseList->Count()) + 1, -1);
}

void TFilterDropDownForm::InitForm(TComponent* Host, TDynVarsEh* DynParams) {
  TCustomDropDownFormEh::InitForm(Host, DynParams);
  FFilterList->SetItemHeight(FFilterList->GetTextHeight() + 1);
  // The form is reused, so a press left over from an earlier opening must not be taken for a drag
  // in this one.
  FPopupListboxDownIndex = -1;
  FPopupListboxDragHoverIndex = -1;
  FEnterNotClearData = false;
  // A tick array shorter than the list (a caller that filled the list itself) counts as unticked.
  FListValuesCheckingState.resize(size_t(FBaseList->Count()), false);
  FillFilterList();
  UpdateSelectAllState();
  RealignControls();
  Init();
}

// Rebuilds the shown rows and the map from row to base index. With the base Apple, Banana, Cherry
// and the search "an", the rows are select-all and Banana and the map is -1, 1. The comparison
// ignores case, and an empty search shows all.
void TFilterDropDownForm::FillFilterList() {
  const String Search = FSearchEdit ? FSearchEdit->Text() : String();
  TStrings* Items = FFilterList->Items();
  FListRefCheckingState.assign(size_t(FBaseList->Count()) + 1, -1);
  Integer N = 0;
  bool Interrupted = false;
  Items->BeginUpdate();
  {
    // Ends the update on every way out, an exception included; otherwise the list would stay
    // frozen.
    auto Done = ScopeGuard([&] { Items->EndUpdate(); });
    Items->Clear();
    Items->AddObject(GridLibLanguageConsts()->STFilterListItem_SelectAll(), DDFormListboxItemEhSelectAll());
    FListRefCheckingState[size_t(N++)] = -1;
    for (Integer I = 0; I < FBaseList->Count(); ++I) {
      // Typing goes on: the next change refills; the list is finished later if no change comes.
      if ((I & 1023) == 1023 && FSearchEdit && FSearchEdit->Focused() && IsInputPending()) {
        // Input is looked for once per 1024 base entries. Without a search, the first stop leaves
        // 1023 values plus the select-all row.
        Interrupted = true;
        break;
      }
      const String S = FBaseList->Strings(I);
      if (!Search.isEmpty() && !AnsiContainsText(S, Search)) continue;
      TObject* O = FBaseList->Objects(I);
      Items->AddObject(S, O ? O : DDFormListboxItemEhData());
      FListRefCheckingState[size_t(N++)] = I;
    }
  }
  // Cut to the rows really added, also after an interruption, so the map and the list agree and
  // later rows read as -1.
  FListRefCheckingState.resize(size_t(N));
  // Posted rather than called, so the refill starts from WndProc after this call has ended. A form
  // without a window handle gets no message.
  if (Interrupted && HandleAllocated()) PostMessage(Handle(), WM_REFILLFILTERLIST, 0, 0);
}

void TFilterDropDownForm::ClearSearchText() {
  if (FSearchEdit) FSearchEdit->SetText(String());
}

void TFilterDropDownForm::SearchEditChange(TObject*) {
  // Lets code change the text without a refill while the flag is set.
  if (FInternalChanging) return;
  // Ticks are stored by base index, so refilling the list loses none; the select-all state is
  // counted again because it depends on the shown rows.
  FillFilterList();
  UpdateSelectAllState();
  if (FSearchEdit->EditButtons()->Count() > 0)
    FSearchEdit->EditButtons()->Items(0)->SetEnabled(!FSearchEdit->Text().isEmpty());
}

void TFilterDropDownForm::FilterListKeyPress(TObject*, Char& Key) {
  // Space acts like a click on the current entry and keeps the other ticks. The key is consumed
  // even when no entry is current, so the list does not handle it as well.
  if (Key != u' ') return;
  const Integer I = FFilterList->ItemIndex();
  if (I >= 0 && I < FFilterList->Items()->Count())
    if (auto* Item = dynamic_cast<TCustomListboxItemEh*>(FFilterList->Items()->Objects(I))) {
      FEnterNotClearData = true;
      Item->Execute(FFilterList, I, TPoint(0, 0), TShiftState());
      FFilterList->Invalidate();
    }
  Key = QChar();
}

// Returns -1 for the select-all row and for rows outside the list. IsBaseChecked reads that as
// unticked and SetBaseChecked ignores it, so callers can pass the result on untested.
Integer TFilterDropDownForm::BaseIndexOf(Integer ListIndex) const {
  return ListIndex >= 0 && ListIndex < Integer(FListRefCheckingState.size()) ? FListRefCheckingState[size_t(ListIndex)]
                                                                             : -1;
}

bool TFilterDropDownForm::IsBaseChecked(Integer BaseIndex) const {
  return BaseIndex >= 0 && BaseIndex < Integer(FListValuesCheckingState.size()) &&
         FListValuesCheckingState[size_t(BaseIndex)];
}

void TFilterDropDownForm::SetBaseChecked(Integer BaseIndex, bool Value) {
  if (BaseIndex >= 0 && BaseIndex < Integer(FListValuesCheckingState.size()))
    FListValuesCheckingState[size_t(BaseIndex)] = Value;
}

// Counts the shown values and leaves out those hidden by the search. Of five shown, none ticked
// gives unchecked, five give checked, two give grayed.
void TFilterDropDownForm::UpdateSelectAllState() {
  Integer Ticked = 0, Total = 0;
  for (Integer I = 0; I < Integer(FListRefCheckingState.size()); ++I) {
    const Integer B = FListRefCheckingState[size_t(I)];
    if (B < 0) continue;
    ++Total;
    if (IsBaseChecked(B)) ++Ticked;
  }
  // Zero is tested first: with no values shown both counts are 0, and the state must read
  // unchecked rather than checked.
  FSelectAllState = Ticked == 0 ? cbUnchecked : Ticked == Total ? cbChecked : cbGrayed;
  if (FFilterList) FFilterList->InvalidateIndex(0);
}

void TFilterDropDownForm::ExecuteValueEntry(Integer ListIndex) {
  const Integer B = BaseIndexOf(ListIndex);
  if (B < 0) return;
  FInFilterListBox = true;
  auto Done = ScopeGuard([this] { FInFilterListBox = false; });
  // Without the flag this click starts a new choice: all ticks go, hidden ones too, and the next
  // line then leaves this entry as the one ticked.
  if (!FEnterNotClearData) std::fill(FListValuesCheckingState.begin(), FListValuesCheckingState.end(), false);
  SetBaseChecked(B, !IsBaseChecked(B));
  UpdateSelectAllState();
  FFilterList->Invalidate();
}

void TFilterDropDownForm::ExecuteSelectAllEntry() {
  // Ticks the shown values when none of them is ticked; from checked or grayed it unticks them.
  // Two of five ticked thus becomes none.
  const bool Tick = FSelectAllState == cbUnchecked;
  // Entries hidden by the search keep their ticks.
  for (Integer B : FListRefCheckingState)
    if (B >= 0) SetBaseChecked(B, Tick);
  FSelectAllState = Tick ? cbChecked : cbUnchecked;
  FFilterList->Invalidate();
}

// Gives all rows of the range the opposite of the pressed row's state, whatever their own was.
// Pressing an unticked row 4 and releasing on 2 ticks rows 2 to 4; pressing 0 and releasing on 3
// covers 1 to 3.
void TFilterDropDownForm::DragTicks(Integer PressIndex, Integer ReleaseIndex) {
  // A press on the select-all entry counts as one on the first value entry.
  const Integer Press = std::max(PressIndex, 1);
  const Integer A = std::max(std::min(Press, ReleaseIndex), 1), B = std::max(Press, ReleaseIndex);
  // Read before the loop, since the loop changes the pressed row as well.
  const bool NewState = !IsBaseChecked(BaseIndexOf(Press));
  for (Integer I = A; I <= B; ++I) SetBaseChecked(BaseIndexOf(I), NewState);
  UpdateSelectAllState();
  FFilterList->Invalidate();
}

void TFilterDropDownForm::RealignControls() {
  // Without the layout's panel or before the controls are created there is nothing to place.
  if (!FSearchEdit || !FFilterList || !Panel1) return;
  const TRect R = ClientRect();
  const bool Rtl = UseRightToLeftAlignment();
  for (TButton* B : {bOk, bCancel}) {
    if (!B) continue;
    B->SetAnchors(Rtl ? TAnchors{akTop, akLeft} : TAnchors{akTop, akRight});
  }
  // The buttons keep their distance from the panel's trailing edge.
  if (bOk && bCancel) {
    const Integer W = Panel1->ClientWidth();
    // For a panel 300 wide and buttons of 75, Cancel goes to 209 and OK to 128. Right to left,
    // Cancel goes to 16 and OK to 97.
    const Integer CancelLeft = Rtl ? 16 : W - 16 - bCancel->Width();
    const Integer OkLeft = Rtl ? CancelLeft + bCancel->Width() + 6 : CancelLeft - 6 - bOk->Width();
    bCancel->SetLeft(CancelLeft);
    bOk->SetLeft(OkLeft);
  }
  const Integer L = Rtl ? R.Left + 5 : FLeftMargin;
  const Integer Right = Rtl ? R.Right - FLeftMargin : R.Right - 5;
  FSearchEdit->SetBounds(L, 5, Right - L, FSearchEdit->Height());
  const Integer Top = FSearchEdit->Top() + FSearchEdit->Height() + 5;
  // The list fills the space down to the button panel; a form too low for it gives height 0, not a
  // negative one.
  FFilterList->SetBounds(L, Top, Right - L, std::max(Panel1->Top() - Top, 0));
}

void TFilterDropDownForm::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE && !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
    // Clearing the key stops Escape from being handled further once the form has cancelled.
    Key = 0;
    bCancelClick(this);
    return;
  }
  TCustomDropDownFormEh::KeyDown(Key, Shift);
}

void TFilterDropDownForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_REFILLFILTERLIST) {
    // A refill posted before the form was hidden may arrive afterwards and is then dropped.
    if (Visible()) {
      FillFilterList();
      UpdateSelectAllState();
    }
    return;
  }
  TCustomDropDownFormEh::WndProc(Message);
}

void TFilterDropDownForm::bOkClick(TObject*) {
  // Set before Close, so that the closing already finds the result.
  SetModalResult(mrOk);
  Close();
}

void TFilterDropDownForm::bCancelClick(TObject*) {
  SetModalResult(mrCancel);
  Close();
}

// ==== the data-grid form =========================================================================================

TCustomDBGridEh* TDBGridFilterDropDownForm::Grid() const { return FColumn ? FColumn->GetGrid() : nullptr; }

void TDBGridFilterDropDownForm::AfterConstruction() {
  // The base part must run first: it sets the margin and row height that the menu buttons use.
  TFilterDropDownForm::AfterConstruction();
  const auto& L = *GridLibLanguageConsts();
  auto Make = [this](const String& Caption, TCustomListboxItemEh* Item) {
    auto* B = new TDBGridMenuButtonEh(this);
    B->SetParent(this);
    B->SetCaption(Caption);
    B->SetActionItem(Item);
    B->SetDropDownForm(this);
    B->SetCaptionMargin(FLeftMargin);
    B->SetAnchors(TAnchors{akLeft, akTop, akRight});
    // A caption of "-" makes a separator: five pixels high, and disabled so that it takes neither
    // focus nor the hot look.
    B->SetHeight(Caption == QLatin1String("-") ? 5 : FMenuItemHeight);
    if (Caption == QLatin1String("-")) B->SetEnabled(false);
    B->OnClick = nullptr;
    return B;
  };
  FSortButton1 = Make(L.STFilterListItem_SortingByAscend(), DDFormListboxItemEhSort(smUpEh));
  FSortButton1->SetSortState(smUpEh);
  FSortButton2 = Make(L.STFilterListItem_SortingByDescend(), DDFormListboxItemEhSort(smDownEh));
  FSortButton2->SetSortState(smDownEh);
  FLineMenuButton1 = Make("-", nullptr);
  FClearFilterButton = Make(L.STFilterListItem_ClearFilter(), DDFormListboxItemEhSpec(DD::ptFilterSpecItemClearFilter));
  FClearColumnFilterButton =
      Make(L.STFilterListItem_ClearFilterInColumn(), DDFormListboxItemEhSpec(DD::ptFilterSpecItemClearColumnFilter));
  FCustomFilterButton = Make(L.STFilterListItem_CustomFilter(), DDFormListboxItemEhSpec(DD::ptFilterSpecItemDialog));
  FLineMenuButton2 = Make("-", nullptr);
  RealignControls();
}

void TDBGridFilterDropDownForm::RealignControls() {
  TFilterDropDownForm::RealignControls();
  // Until AfterConstruction has made the menu buttons there is nothing to stack, and the base
  // layout stands.
  if (!FClearFilterButton || !FSearchEdit || !FFilterList || !Panel1) return;
  TCustomDBGridEh* G = Grid();
  // Sort entries are shown when the grid marks sorting by itself and the column's title acts as a
  // button. This needs the column, so the grid sets it before asking for the layout.
  const bool Sorting = G && FColumn && G->OptionsEh().Contains(dghAutoSortMarking) && FColumn->Title()->TitleButton();
  const TRect R = ClientRect();
  Integer Top = 0;
  // Hidden buttons take no height, so the rest moves up. With rows of 22, the menu is 22 + 22 + 5
  // + 66 + 5 = 120 high with sorting and 71 without.
  auto Stack = [&](TDBGridMenuButtonEh* B, bool Show) {
    B->SetVisible(Show);
    if (!Show) return;
    B->SetBounds(R.Left, Top, R.Width(), B->Height());
    Top += B->Height();
  };
  Stack(FSortButton1, Sorting);
  Stack(FSortButton2, Sorting);
  Stack(FLineMenuButton1, Sorting);
  Stack(FClearFilterButton, true);
  Stack(FClearColumnFilterButton, true);
  Stack(FCustomFilterButton, true);
  Stack(FLineMenuButton2, true);
  FSearchEdit->SetTop(Top + 5);
  const Integer ListTop = FSearchEdit->Top() + FSearchEdit->Height() + 5;
  FFilterList->SetBounds(FFilterList->Left(), ListTop, FFilterList->Width(), std::max(Panel1->Top() - ListTop, 0));
}

void TDBGridFilterDropDownForm::MenuButtonClick(TObject* Sender) {
  auto* B = dynamic_cast<TMenuButtonEh*>(Sender);
  if (!B || !B->ActionItem()) return;
  TCustomListboxItemEh* Item = B->ActionItem();
  // Closed first: the custom filter dialog is modal and must not find the drop-down still open. The closing
  // lets go of the column; the item still needs it.
  TColumnEh* Column = FColumn;
  // Closing as cancelled keeps the grid's closing callback from applying the ticks in place of the
  // chosen command.
  SetModalResult(mrCancel);
  Close();
  FColumn = Column;
  // Lets go of the column again even if the command raises, since the form may outlive it.
  auto Release = ScopeGuard([this] { FColumn = nullptr; });
  // The list box goes along so that the item can find the form; -1 says that no list row was
  // clicked.
  Item->Execute(FFilterList, -1, TPoint(0, 0), TShiftState());
}

void TDDFormListboxItemEhSort::Execute(TCustomListboxEh* Sender, Integer, const TPoint&, TShiftState) {
  auto* F = dynamic_cast<TDBGridFilterDropDownForm*>(GetForm(Sender));
  TColumnEh* C = F ? F->Column() : nullptr;
  if (!C) return;
  // The marker is set first, then the grid is told, so that it finds the new state.
  C->Title()->SetSortMarker(FSortState);
  if (TCustomDBGridEh* G = C->GetGrid()) G->STFilterSortMarkingChanged();
}

void TDDFormListboxItemEhSpec::Execute(TCustomListboxEh* Sender, Integer, const TPoint&, TShiftState) {
  auto* F = dynamic_cast<TDBGridFilterDropDownForm*>(GetForm(Sender));
  TColumnEh* C = F ? F->Column() : nullptr;
  TCustomDBGridEh* G = C ? C->GetGrid() : nullptr;
  if (!G) return;
  switch (FType) {
    case DD::ptFilterSpecItemClearFilter:
      G->ClearFilter();
      G->ApplyFilter();
      break;
    case DD::ptFilterSpecItemClearColumnFilter:
      // An empty text clears this column's filter and leaves those of the other columns in place.
      C->STFilter()->SetExpressionStr(String());
      G->ApplyFilter();
      break;
    case DD::ptFilterSpecItemDialog:
      // A confirmed dialog is applied at once just when the filter settings ask for it; otherwise
      // the changed filter waits for a later apply.
      if (ShowSimpleFilterDialog(C) && G->STFilter()->InstantApply()) G->ApplyFilter();
      if (G->CanFocus()) G->SetFocus();
      break;
    case DD::ptFilterApply:
      // Takes the ticks of the whole base list, including values hidden by the search.
      SetFilterFromCheckedItems(C->STFilter(), F->BaseList(), F->ListValuesCheckingState());
      G->ApplyFilter();
      break;
  }
}

// ==== providers ==================================================================================================

namespace {
// Creates the form on first request and registers it under its class, so later requests share it.
// State from the previous use must therefore be reset at each opening.
template <class TForm_>
TForm_* ProvideForm() {
  auto* F = static_cast<TForm_*>(TCustomDropDownFormEh::GlobalRefOfClass(TForm_::StaticClass()));
  if (!F) {
    F = NewObject<TForm_>(Application);
    TCustomDropDownFormEh::SetGlobalRefOfClass(TForm_::StaticClass(), F);
  }
  return F;
}
TFilterDropDownForm* ProvideGeneric() { return ProvideForm<TFilterDropDownForm>(); }
TFilterDropDownForm* ProvideDBGrid() { return ProvideForm<TDBGridFilterDropDownForm>(); }
}  // namespace

// Plain function pointers, so a program can put in its own form by assigning another provider.
TFilterDropDownFormProviderEh FilterDropDownFormProvider = &ProvideGeneric;
TFilterDropDownFormProviderEh DBGridFilterDropDownFormProvider = &ProvideDBGrid;

TFilterDropDownForm* FilterDropDownForm() { return FilterDropDownFormProvider(); }
TDBGridFilterDropDownForm* DBGridFilterDropDownForm() {
  // A provider set for the data grid must return a TDBGridFilterDropDownForm or a descendant; any
  // other form turns into nullptr here.
  return dynamic_cast<TDBGridFilterDropDownForm*>(DBGridFilterDropDownFormProvider());
}

// ==== the grid's side ============================================================================================

void TCustomDBGridEh::OpenColumnFilterDropDown(TColumnEh* Column) {
  if (!Column || Column->Index() < 0) return;
  const Integer ACol = DataToRawColumn(Column->Index());
  // The form hangs below the lowest title row; without title rows the first row is used.
  const Integer Row = std::max<Integer>(FTitleOffset - 1, 0);
  const TRect R = RowPanelActive() ? RowPanelColumnRect(Column, RowPanelTitleMasterRect(), false)
                                   : CellRect(ACol, Row, true);
  ShowColumnFilterDropDownForm(Column, R);
  InvalidateTitle();
}

void TCustomDBGridEh::ShowColumnFilterDropDownForm(TColumnEh* Column, const TRect& ARect) {
  if (!Column || !Column->STFilter()) return;
  // The click that closed the form would open it again at once.
  if (HandleAllocated()) {
    TMsg Msg;
    // Looks for the message that ColumnFilterDropDownFormClosed posts, with this grid's handle and
    // the same column. It is left in the queue, and a request for another column is not held back.
    if (PeekMessage(&Msg, Handle(), WM_USER, WM_USER, PM_NOREMOVE) && Msg.wParam == WPARAM(Handle()) &&
        Msg.lParam == LPARAM(Column))
      return;
  }
  const TPoint TL = ClientToScreen(TPoint(ARect.Left, ARect.Top));
  const TRect ScreenRect(TL.X, TL.Y, TL.X + ARect.Width(), TL.Y + ARect.Height());
  TDBGridFilterDropDownForm* F = DBGridFilterDropDownForm();
  F->SetBiDiMode(BiDiMode());
  F->SetColumn(Column);
  TSTColumnFilterEh* Filter = Column->STFilter();
  // The order matters: the list is emptied and filled, then the tick array is sized and cleared,
  // and then the ticks are set from the filter. Setting ticks earlier would lose them.
  F->BaseList()->Clear();
  FillSTFilterListValues(Column, F->BaseList());
  F->InitDataForBaseList();
  GetCheckedStateFromExpression(Filter, F->BaseList(), F->ListValuesCheckingState());
  // Both parameter objects pass to the closing callback, which deletes them.
  auto* Dyn = new TDynVarsEh();
  Dyn->CreateDynVar("Column", static_cast<TObject*>(Column));
  auto* Sys = new TEditControlDropDownFormSysParams();
  // The form is shared by later openings, so closing must not free it.
  Sys->FreeFormOnClose = false;
  Sys->EditControl = this;
  Sys->EditButton = nullptr;
  // Comes back in the closing callback, which puts the column into its posted message.
  Sys->EditButtonObj = Column;
  TDropDownFormCallParamsEh* P = Filter->DropDownFormParams();
  if (P && P->SaveFormSize()) {
    // The form's own size is noted before the column's saved one is applied, so that closing can
    // restore it. A saved width or height of 0 means none is stored yet.
    P->OldFormWidth = F->Width();
    P->OldFormHeight = F->Height();
    if (P->FormWidth() > 0) F->SetWidth(P->FormWidth());
    if (P->FormHeight() > 0) F->SetHeight(P->FormHeight());
  }
  // Set before the form opens; the closing callback clears the visible flag again.
  FInTitleFilterListboxColumn = Column;
  FInTitleFilterListboxVisible = true;
  F->RealignControls();
  // Returns while the form is still open; whatever depends on the user's choice happens in the
  // callback.
  F->ExecuteNomodal(ScreenRect, nullptr, UseRightToLeftAlignment() ? daRight : daLeft, Dyn, Sys,
                    [this](TCustomForm* Form, bool Accept, TDynVarsEh* DynParams, TDropDownFormSysParams* SysParams) {
                      ColumnFilterDropDownFormClosed(Form, Accept, DynParams, SysParams);
                    });
}

void TCustomDBGridEh::OpenGroupLevelFilterDropDown(TGridDataGroupLevelEh* Level, const TRect& ButtonRect) {
  // While a list is open its level must stay, so a second request is refused.
  if (!Level || !Level->Column() || FInTitleFilterListboxVisible) return;
  FInTitleFilterListboxGroupLevel = Level;
  try {
    ShowColumnFilterDropDownForm(Level->Column(), ButtonRect);
  } catch (...) {
    // A failed opening runs no closing callback here, so the level is taken back before the
    // exception goes on.
    FInTitleFilterListboxGroupLevel = nullptr;
    throw;
  }
  // The form did not open (its closing click is still queued): no list, no level.
  if (!FInTitleFilterListboxVisible) FInTitleFilterListboxGroupLevel = nullptr;
  Invalidate();
}

void TCustomDBGridEh::ColumnFilterDropDownFormClosed(TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                                     TDropDownFormSysParams* SysParams) {
  // Taken over first, so both objects are freed on every way out, an exception included.
  std::unique_ptr<TDynVarsEh> OwnedDyn(DynParams);
  std::unique_ptr<TDropDownFormSysParams> OwnedSys(SysParams);
  auto* ES = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams);
  // Leaves a mark in the grid's queue. If the click that closed the form reaches the grid while
  // the mark is still there, the form is not opened again.
  if (ES && ES->EditButtonObj && HandleAllocated())
    PostMessage(Handle(), WM_USER, WPARAM(Handle()), LPARAM(ES->EditButtonObj));
  FInTitleFilterListboxVisible = false;
  FInTitleFilterListboxGroupLevel = nullptr;
  auto* F = dynamic_cast<TDBGridFilterDropDownForm*>(Form);
  // Read before the form's column is cleared below; the filter is applied through this local.
  TColumnEh* Column = F ? F->Column() : nullptr;
  // The user's size is kept for the next opening; the form goes back to its own size for other columns.
  if (F && Column && Column->STFilter()) {
    TDropDownFormCallParamsEh* P = Column->STFilter()->DropDownFormParams();
    if (P && P->SaveFormSize()) {
      // Say the form's own width is 250 and the column's is 400. Opening notes 250 and sets 400;
      // if the user drags it to 450, closing keeps 450 for the column and sets the form back to
      // 250.
      P->SetFormWidth(F->Width());
      P->SetFormHeight(F->Height());
      if (P->OldFormWidth > 0) F->SetWidth(P->OldFormWidth);
      if (P->OldFormHeight > 0) F->SetHeight(P->OldFormHeight);
    }
  }
  // The form outlives the grid: it keeps no column once closed.
  if (F) F->SetColumn(nullptr);
  // A cancelled form, which includes one closed by a menu command, leaves the filter untouched
  // here.
  if (Accept && F && Column && Column->STFilter()) {
    SetFilterFromCheckedItems(Column->STFilter(), F->BaseList(), F->ListValuesCheckingState());
    ApplyFilter();
  }
  Invalidate();
}

// Returns the place of the filter button in the column's lowest title cell, or an empty rectangle
// when there is no such column, no title row, no button width or no visible cell area.
TRect TCustomDBGridEh::TitleFilterButtonRect(Integer DataCol) {
  if (DataCol < 0 || DataCol >= Columns()->Count() || TitleRowCount() == 0) return TRect();
  TColumnEh* Column = Columns()->Items(DataCol);
  const Integer W0 = Column->Title()->GetFilterButtonAreaWidth();
  if (W0 <= 0) return TRect();
  // In row-panel mode the column's place in the title panel.
  TRect R = RowPanelActive() ? RowPanelColumnRect(Column, RowPanelTitleMasterRect(), false)
                             : CellRect(DataToRawColumn(DataCol), TitleRowCount() - 1, false);
  if (R.IsEmpty()) return TRect();
  if (FOptionsEh.Contains(dghFixed3D)) InflateRect(R, -1, -1);
  // The button takes at most half of a narrow cell: 20 wanted in a cell 30 wide gives 15, so part
  // of the title stays readable.
  const Integer W = std::min(W0, R.Width() / 2);
  TRect B = UseRightToLeftAlignment() ? TRect(R.Left, R.Top, R.Left + W, R.Bottom)
                                      : TRect(R.Right - W, R.Top, R.Right, R.Bottom);
  const Integer H = InplaceEditorButtonHeight();
  // Higher cells get the button centred: height 18 in a cell of 40 moves the top down by 11. A
  // height of 0, or one not below the cell's, leaves the full cell height.
  if (H > 0 && B.Height() > H) {
    B.Top += (B.Height() - H) / 2;
    B.Bottom = B.Top + H;
  }
  return B;
}
