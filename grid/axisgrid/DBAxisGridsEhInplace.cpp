// The axis grid's cell editor: the edit style of the current bar, the buttons inside the cell, the pop-ups
// (pick list, data list box, calendar, calculator, MRU list) and what typing, pasting and deleting do to a
// list-bound cell. Every write goes through the grid's data link, so a data set that refuses edit state
// leaves the record as it was.
#include <algorithm>

#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/axisgrid/DBAxisGridsEh.h"
#include "grid/base/GridLibVCL.h"
#include "grid/editors/CalculatorEh.h"
#include "grid/editors/DateTimeCalendarPickersEh.h"
#include "grid/engine/ListboxEh.h"

IMPLEMENT_CLASS(TDBAxisGridnplaceEditCoreControl, TInplaceEditCoreControl)
IMPLEMENT_CLASS(TDBAxisGridInplaceEdit, TInplaceEdit)

namespace {
// A private message that UpdateCoreControlBounds takes out of the queue once it has placed the
// controls itself.
constexpr UINT CM_DEFERBOUNDSEH = WM_USER + 102;
// These three constants have the values of the Windows edit styles ES_MULTILINE, ES_AUTOVSCROLL
// and ES_AUTOHSCROLL; CreateParams combines them.
constexpr DWORD ES_MULTILINE_EH = 0x0004;
constexpr DWORD ES_AUTOVSCROLL_EH = 0x0040;
constexpr DWORD ES_AUTOHSCROLL_EH = 0x0080;

// A pure time field counts only with WithTime. UpdateContents passes false for the automatic
// button, so a time field gets no calendar from it, and true for cbsAltDropDown.
bool IsDateType(TFieldType T, bool WithTime) {
  return T == ftDate || T == ftDateTime || T == ftTimeStamp || (WithTime && T == ftTime);
}

// The handle is asked for only after HandleAllocated, so a control without a window is not given
// one just for the comparison.
bool WindowIsOrHolds(TWinControl* W, HWND Wnd) {
  return W && Wnd && W->HandleAllocated() && (Wnd == W->Handle() || IsChild(W->Handle(), Wnd));
}

// Null on either side gives false, so a cancel message without a sender counts as coming from
// outside and closes the open list.
bool SenderIsOrInside(TWinControl* W, TControl* S) { return W && S && (S == W || W->ContainsControl(S)); }

// The editor keeps the MRU settings of the bar it last edited; a bar frees them with itself (a grid frees its
// columns before its editor), so the settings count only while a bar of the grid still owns them.
TMRUListEh* LiveMRUList(TCustomDBAxisGridEh* Grid, TMRUListEh* List) {
  // List is compared as a pointer and not read through, so the test also works when its bar has
  // already been freed.
  if (!Grid || !List) return nullptr;
  for (Integer I = 0; I < Grid->AxisBars()->Count(); ++I)
    if (Grid->AxisBars()->Items(I)->MRUList() == List) return List;
  return nullptr;
}

// A calculator's start value: partial input ("-", "1 000", "") reads as 0 rather than failing.
Variant CalculatorStartValue(const String& Text) {
  // "12.5" starts the calculator at 12.5 where the dot is the decimal separator; text that does
  // not parse takes the early return.
  Extended V = 0;
  if (Text.isEmpty() || !TryStrToFloat(Text, V)) return Variant(Integer(0));
  return Variant(double(V));
}
}  // namespace

// ---- the edit control ---------------------------------------------------------------------------------------
TDBAxisGridnplaceEditCoreControl::TDBAxisGridnplaceEditCoreControl(TComponent* AOwner)
    : TInplaceEditCoreControl(AOwner) {
  // The parent editor sets the bounds from GetEditCoreRect, so the control must not fit itself to
  // its font.
  SetAutoSize(false);
  FCanvas = std::make_unique<TControlCanvas>();
  FCanvas->SetControl(this);
}

TDBAxisGridInplaceEdit* TDBAxisGridnplaceEditCoreControl::ParentEdit() const {
  return dynamic_cast<TDBAxisGridInplaceEdit*>(TInplaceEditCoreControl::ParentEdit());
}

TAxisBarEh* TDBAxisGridnplaceEditCoreControl::AxisBar() const {
  return ParentEdit() ? ParentEdit()->GetAxisBar() : nullptr;
}

void TDBAxisGridnplaceEditCoreControl::CreateParams(TCreateParams& Params) {
  TInplaceEditCoreControl::CreateParams(Params);
  const bool Wrap = ParentEdit() && ParentEdit()->WordWrap();
  // The control is multiline even for a single line of text. In a multiline edit, wrapping is what
  // happens when horizontal scrolling is off, so the wrap flag only decides about that one style
  // bit.
  Params.Style |= ES_MULTILINE_EH | ES_AUTOVSCROLL_EH | WS_CLIPCHILDREN;
  if (Wrap)
    Params.Style &= ~ES_AUTOHSCROLL_EH;
  else
    Params.Style |= ES_AUTOHSCROLL_EH;
}

void TDBAxisGridnplaceEditCoreControl::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TInplaceEditCoreControl::MouseDown(Button, Shift, X, Y);
  TAxisBarEh* Bar = AxisBar();
  // A double click steps to the next value of the bar, and with Shift held to the previous one.
  if (Button == mbLeft && Shift.Contains(ssDouble) && Bar && Bar->DblClickNextVal())
    Bar->SetNextFieldValue(Shift.Contains(ssShift) ? -1 : 1);
}

bool TDBAxisGridnplaceEditCoreControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  TDBAxisGridInplaceEdit* E = ParentEdit();
  if (E && E->DroppedDown() && E->ActiveList()) return E->ListDoMouseWheel(Shift, WheelDelta, MousePos);
  return TInplaceEditCoreControl::DoMouseWheel(Shift, WheelDelta, MousePos);
}

// Keys pass through up to three stations: an open drop-down list, then an open MRU list, then the
// edit control itself. A station that uses the key returns before the next one sees it. Text
// changes are looked at last, once the edit control has worked on the message.
void TDBAxisGridnplaceEditCoreControl::WndProc(TMessage& Message) {
  TDBAxisGridInplaceEdit* E = ParentEdit();
  const UINT Msg = Message.Msg;
  const bool KeyMsg = Msg == WM_KEYDOWN || Msg == WM_CHAR || Msg == WM_SYSKEYDOWN;
  if (E && KeyMsg) {
    const bool ListStyle = E->IsPickStyle() || E->IsLookupStyle() || E->IsCalendarStyle() || E->IsCalculatorStyle();
    if (ListStyle) {
      if (Msg != WM_CHAR) {
        Word Key = Word(Message.WParam);
        // DoDropDownKeys opens or closes the list and sets Key to 0 when it has used the key; a
        // key it leaves alone goes on through the stations below.
        E->DoDropDownKeys(Key, KeyDataToShiftState(LongInt(Message.LParam)) + GetShiftStateEh());
        if (Key == 0) return;
        Message.WParam = Key;
      } else if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
        // The key-down already closed the list; its character must not reach the edit.
        if (E->FListVisible && E->FActiveList != E->FPopupCalculator) return;
      }
      TAxisBarEh* Bar = E->GetAxisBar();
      // The list opens before the character is handled, so the character already finds it visible.
      // Control characters, below 32, do not open it.
      if (Msg == WM_CHAR && Message.WParam >= 32 && !E->FListVisible && Bar && Bar->AutoDropDown()) E->DropDown();
      if (E->FListVisible && E->FActiveList) {
        const Word K = Word(Message.WParam);
        const TShiftState Sh = KeyDataToShiftState(LongInt(Message.LParam)) + GetShiftStateEh();
        if (E->FActiveList == E->FPopupCalculator) {
          // The calculator takes Backspace, Return and Escape as well as the characters 32 to 126.
          // Other keys, such as the arrows, go on to the edit control.
          if (K == VK_BACK || K == VK_RETURN || K == VK_ESCAPE || (Msg == WM_CHAR && K >= 32 && K <= 126)) {
            TWinControl* Target = E->FPopupCalculator;
            // In the popup form the calculator is an inner control, and the message must reach
            // that control and not the form around it.
            if (auto* F = dynamic_cast<TPopupCalculatorFormEh*>(Target)) Target = F->Calculator;
            Target->Perform(Msg, Message.WParam, Message.LParam);
            return;
          }
        } else if (Msg != WM_CHAR) {
          // Arrows and page keys move in the list unless Shift is held, which leaves them for
          // selecting text. Home and End need Ctrl, so that on their own they still move the
          // caret. Left and Right go to the list just for a calendar.
          const bool ToList =
              ((K == VK_PRIOR || K == VK_NEXT || K == VK_UP || K == VK_DOWN) && !Sh.Contains(ssShift)) ||
              ((K == VK_HOME || K == VK_END) && Sh.Contains(ssCtrl)) ||
              (E->IsCalendarStyle() && (K == VK_LEFT || K == VK_RIGHT));
          if (ToList) {
            if (E->FActiveList == E->FPickList) {
              // The old index is kept so that the preview text changes only when the key really
              // moved the choice; at the end of the list the typed text stays as it is.
              const Integer Old = E->FPickList->ItemIndex();
              E->FPickList->ListGrid()->Perform(Msg, Message.WParam, Message.LParam);
              const Integer I = E->FPickList->ItemIndex();
              if (I != Old && I >= 0 && I < E->FPickList->Items()->Count())
                E->ShowListText(E->FPickList->Items()->Strings(I));
            } else if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(E->FActiveList)) {
              Box->InnerDataGrid()->Perform(Msg, Message.WParam, Message.LParam);
              // The row under the list's cursor is shown in the cell as a preview; CloseUp either
              // takes it over or puts the former text back.
              E->ShowListText(Box->SelectedItem());
            } else {
              E->FActiveList->Perform(Msg, Message.WParam, Message.LParam);
            }
            return;
          }
        }
      }
    }
    // The pointer is checked against the grid's bars before use, because the bar that owned these
    // settings may have been freed since the cell was loaded.
    TMRUListEh* MRU = LiveMRUList(E->GetGrid(), E->FMRUList);
    if (MRU && MRU->DroppedDown() && E->FMRUListControl) {
      const Word K = Word(Message.WParam);
      const TShiftState Sh = KeyDataToShiftState(LongInt(Message.LParam)) + GetShiftStateEh();
      auto* L = static_cast<TMRUListboxEh*>(E->FMRUListControl);
      if (Msg == WM_KEYDOWN &&
          ((((K == VK_PRIOR || K == VK_NEXT || K == VK_UP || K == VK_DOWN) && !Sh.Contains(ssAlt)) ||
            ((K == VK_HOME || K == VK_END) && Sh.Contains(ssCtrl))))) {
        L->ListGrid()->Perform(Msg, Message.WParam, Message.LParam);
        return;
      }
      if ((Msg == WM_KEYDOWN || Msg == WM_CHAR) && (K == VK_RETURN || K == VK_ESCAPE)) {
        // Return closes the list and takes the marked item, Escape closes it without taking one.
        if (Msg == WM_KEYDOWN) E->CloseMRUList(K == VK_RETURN);
        return;
      }
    }
  }
  TInplaceEditCoreControl::WndProc(Message);
  // A Backspace that empties the text offers the whole MRU list again. The edit control applies the key on its
  // own, so the change shows at one of the key's messages, the release included.
  const bool Backspace = Message.WParam == VK_BACK && (KeyMsg || Msg == WM_KEYUP || Msg == CN_KEYDOWN || Msg == CN_KEYUP);
  // The flag is set by UserTextChanged while the message is handled and is used up here, so one
  // change leads to one update. Typing "a" offers the matching items, emptying the text closes an
  // open MRU list, and a Backspace that empties it offers the list again.
  if (E && E->FUserTextChanged && LiveMRUList(E->GetGrid(), E->FMRUList)) {
    E->FUserTextChanged = false;
    TMRUListEh* MRU = E->FMRUList;
    // The MRU list is held back while the bar's own drop-down list is open, so that the two do not
    // cover each other.
    const bool Offer = MRU->Active() && E->Visible() && !E->FDroppedDown;
    if (Backspace && Text().isEmpty() && Offer) {
      E->UpdateMRUList();
    } else if (MRU->DroppedDown() && EditText() == String()) {
      E->CloseMRUList(false);
    } else if (Offer && !Text().isEmpty()) {
      E->UpdateMRUList();
    }
  }
}

// ---- construction -------------------------------------------------------------------------------------------
TDBAxisGridInplaceEdit::TDBAxisGridInplaceEdit(TComponent* AOwner) : TInplaceEdit(AOwner) {
  // A virtual call made while the base class is being constructed does not reach
  // CreateEditCoreControl of this class, so its own edit control can be put in place only from
  // here.
  ReplaceEditCoreControl();
  FLookupSource = new TDataSource(this);
  SetDoubleBuffered(false);
  FButtonsBox = new TEditButtonsBoxEh(this);
  FButtonsBox->SetBounds(0, 0, 0, 0);
  FButtonsBox->SetVisible(false);
  FButtonsBox->SetParent(this);
  // The callbacks of the button box hold a plain pointer to this editor; the destructor deletes
  // the box, so they do not outlive it.
  FButtonsBox->OnDown = [this](TObject* S, bool Top, bool& Auto, bool& Handled) {
    EditButtonMouseDown(S, Top, Auto, Handled);
  };
  FButtonsBox->OnClick = [this](TObject* S) { EditButtonClick(S); };
  FButtonsBox->OnMouseMove = [this](TObject* S, TShiftState Sh, Integer X, Integer Y) {
    EditButtonMouseMove(S, Sh, X, Y);
  };
  FButtonsBox->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    EditButtonMouseUp(S, B, Sh, X, Y);
  };
  FButtonsBox->OnCreateEditButtonControl = [this](TEditButtonControlEh*& C) { CreateEditButtonControl(C); };
}

TDBAxisGridInplaceEdit::~TDBAxisGridInplaceEdit() {
  // Tells Notification not to change the edit style any more, which would repaint and rebuild
  // lists on an editor being taken apart.
  FDestroyingEditor = true;
  // The bars (and their MRU settings) may be gone already: the grid frees its columns before its components.
  FMRUList = nullptr;
  if (FDataList) {
    // The list box comes from the bar and is therefore detached, not deleted. Its callbacks point
    // to this editor and its list source may be FLookupSource, so both must be cleared before the
    // editor goes.
    if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList)) {
      Box->OnMouseCloseUp() = nullptr;
      Box->OnColumnMoved() = nullptr;
      if (Box->ListSource() == FLookupSource) Box->SetListSource(nullptr);
    }
    FDataList->RemoveFreeNotification(this);
    FDataList = nullptr;
  }
  // The buttons belong to the bars, which may be gone. Clearing the pointers keeps the deletion of
  // the box from reaching a freed button.
  for (auto& Line : FButtonsBox->BtnCtlList()) Line.EditButton = nullptr;
  delete FButtonsBox;
  FButtonsBox = nullptr;
}

TInplaceEditCoreControl* TDBAxisGridInplaceEdit::CreateEditCoreControl() {
  return new TDBAxisGridnplaceEditCoreControl(this);
}

TCustomDBAxisGridEh* TDBAxisGridInplaceEdit::GetGrid() const { return dynamic_cast<TCustomDBAxisGridEh*>(Grid()); }

// The bar is looked up from the grid's selected index at each call, so a moved selection or a
// removed bar takes effect at once. Callers must expect null.
TAxisBarEh* TDBAxisGridInplaceEdit::GetAxisBar() const {
  TCustomDBAxisGridEh* G = GetGrid();
  if (!G) return nullptr;
  const Integer I = G->GetSelectedIndex();
  if (I < 0 || I >= G->AxisBars()->Count()) return nullptr;
  return G->AxisBars()->Items(I);
}

// Covers lookup bars and plain data lists alike, since both drop down the bar's own data list box.
// Code that needs the lookup key fields has to tell the two apart by the bar type.
bool TDBAxisGridInplaceEdit::IsLookupStyle() const {
  return FEditStyle == esLookupDataList || FEditStyle == esAltLookupDataList || FEditStyle == esDataList ||
         FEditStyle == esAltDataList;
}
bool TDBAxisGridInplaceEdit::IsPickStyle() const { return FEditStyle == esPickList || FEditStyle == esAltPickList; }
bool TDBAxisGridInplaceEdit::IsCalendarStyle() const {
  return FEditStyle == esDateCalendar || FEditStyle == esAltCalendar;
}
// A plain drop-down style on a numeric field means the calculator. On other fields the same style
// has no list, and DropDown then does nothing.
bool TDBAxisGridInplaceEdit::IsCalculatorStyle() const {
  TAxisBarEh* Bar = GetAxisBar();
  return (FEditStyle == esDropDown || FEditStyle == esAltDropDown) && Bar &&
         dynamic_cast<TNumericField*>(Bar->Field()) != nullptr;
}

// Counts positions in the button box, hidden buttons included: if the first button is hidden and
// the second shown, the result is 1. With none visible it is -1.
Integer TDBAxisGridInplaceEdit::FirstVisibleButtonIndex() const {
  auto& L = FButtonsBox->BtnCtlList();
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I].EditButtonControl && L[I].EditButtonControl->Visible()) return Integer(I);
  return -1;
}

bool TDBAxisGridInplaceEdit::EditButtonPressed() const {
  auto& L = FButtonsBox->BtnCtlList();
  return !L.empty() && L[0].EditButtonControl && L[0].EditButtonControl->AlwaysDown();
}

void TDBAxisGridInplaceEdit::SetEditButtonPressed(bool Value) {
  auto& L = FButtonsBox->BtnCtlList();
  if (!L.empty() && L[0].EditButtonControl) L[0].EditButtonControl->SetAlwaysDown(Value);
}

void TDBAxisGridInplaceEdit::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  // Wrapping is a window style read in CreateParams, so an existing window must be created anew
  // for it to take effect.
  if (EditCoreControl()->HandleAllocated()) EditCoreControl()->RecreateWnd();
}

// Works on a copy, so the editor keeps its text; with nothing selected the whole text comes back.
String TDBAxisGridInplaceEdit::GetTextWithoutSelection() const {
  String T = Text();
  T.remove(SelStart(), SelLength());
  return T;
}

Variant TDBAxisGridInplaceEdit::GetEditValue() { return Variant(Text()); }

void TDBAxisGridInplaceEdit::SetEditValue(const Variant& Value) {
  SetText(VarToStr(Value));
  if (TAxisBarEh* Bar = GetAxisBar()) Bar->SetValueAsText(Text());
}

void TDBAxisGridInplaceEdit::UserTextChanged() {
  // The edit control's WndProc reads this flag after the message and updates the MRU list from it.
  FUserTextChanged = true;
  UpdateImageIndex();
}

void TDBAxisGridInplaceEdit::CoreChanged() {
  // Text set by the code while FLoadingContents is on is no typing: it must neither open the MRU
  // list nor count as a change by the user.
  if (!FLoadingContents) UserTextChanged();
}

// ---- reading the cell ---------------------------------------------------------------------------------------
void TDBAxisGridInplaceEdit::UpdateContents() {
  FFixedDownButton = -1;
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!G || !Bar) {
    TInplaceEdit::UpdateContents();
    return;
  }
  FLoadingContents = true;
  // The guard clears the flag on leaving, also after an exception from one of the events;
  // otherwise later typing would be ignored as loading.
  auto Done = ScopeGuard([&] { FLoadingContents = false; });
  const TAxisBarEhType T = Bar->GetBarType();
  const bool LookupActive = Bar->LookupParams()->LookupActive();
  const bool Pick = (T == ctPickList || T == ctKeyPickList) && !Bar->ReadOnly();
  TField* F = Bar->Field();
  const TFieldType FT = F ? F->DataType() : ftUnknown;
  TEditStyle S = esSimple;
  switch (Bar->ButtonStyle()) {
    case cbsAuto:
    case cbsDropDown:
      // The first match wins: a lookup beats a pick list, and a pick list beats a data list. An
      // explicit cbsDropDown is tested before the date type, so a date field gets the calendar
      // here only with the automatic button.
      if (LookupActive)
        S = esLookupDataList;
      else if (Pick)
        S = esPickList;
      else if (T == ctDataList)
        S = esDataList;
      else if (Bar->ButtonStyle() == cbsDropDown)
        S = esDropDown;
      else if (IsDateType(FT, false) && !Bar->ReadOnly())
        S = esDateCalendar;
      else if (Bar->DropDownFormParams() && (Bar->DropDownFormParams()->DropDownForm() ||
                                             !Bar->DropDownFormParams()->DropDownFormClassName().isEmpty()))
        S = esDropDown;
      break;
    case cbsEllipsis:
      S = esEllipsis;
      break;
    case cbsNone:
      S = esSimple;
      break;
    case cbsUpDown:
      S = esUpDown;
      break;
    case cbsAltUpDown:
      S = esAltUpDown;
      break;
    case cbsAltDropDown:
      // The same order as for the automatic button, except that a pure time field also gets the
      // calendar.
      if (LookupActive)
        S = esAltLookupDataList;
      else if (Pick)
        S = esAltPickList;
      else if (T == ctDataList)
        S = esAltDataList;
      else if (IsDateType(FT, true))
        S = esAltCalendar;
      else
        S = esAltDropDown;
      break;
  }
  // This also runs UpdateEditStyle and UpdateActiveList, so the list that fits the new cell is
  // ready before the rest is loaded.
  SetEditButtonStyle(S);
  Font()->Assign(Bar->Font());
  EditCoreControl()->Font()->Assign(Bar->Font());
  const bool BarReadOnly = !Bar->CanModify(false);
  EditCoreControl()->SetReadOnly(BarReadOnly);
  // The parameter object is filled with the bar's values first, so whatever an event leaves
  // untouched keeps the normal look of the column.
  TAxisColCellParamsEh* P = G->GetColCellParamsObject();
  Bar->FillColCellParams(P);
  P->SetBackground(Bar->Color());
  P->SetFont(Font());
  P->SetState(TGridDrawState{gdFocused});
  P->SetText(Bar->GetInplaceEditorText());
  P->SetReadOnly(BarReadOnly);
  TGridDrawState State = P->State();
  TColor Back = P->Background();
  // State and Back are local copies handed to the grid's event; the colour is then put back into
  // P, so that the bar's own event below starts from what the grid's event chose.
  G->GetCellParams(Bar, Font(), State, Back);
  P->SetBackground(Back);
  if (!G->ComponentState().Contains(csLoading)) Bar->GetColCellParams(true, P);
  SetColor(P->Background());
  EditCoreControl()->SetColor(P->Background());
  // Assigned a second time because the events may have changed the editor's font after the first
  // assignment.
  EditCoreControl()->Font()->Assign(Font());
  FImageIndex = P->ImageIndex();
  // An event that changed the read-only flag decides for itself; the grid then asks the bar again.
  FReadOnlyStored = P->ReadOnly() == BarReadOnly;
  if (FReadOnlyStored) EditCoreControl()->SetReadOnly(P->ReadOnly());
  // This may recreate the edit control's window, so it comes before the mask and the text are set.
  SetWordWrap(Bar->CurLineWordWrap(Bar->GetCellHeight(G->Row())));
  // The text of the former cell is cleared first, so that the new mask is not applied to it.
  EditCoreControl()->SetText(String());
  EditCoreControl()->SetEditMask(Bar->GetActualEditMask());
  EditCoreControl()->SetText(P->Text());
  // The text the editor starts from is the grid's edit text until the user changes it.
  G->SetEditTextValue(Text());
  EditCoreControl()->SetMaxLength(G->GetEditLimit());
  // The bar's list settings; the editor opens and closes its list itself, so no callbacks are left on them.
  // A list still open for another bar closes first.
  if (FMRUList != Bar->MRUList()) CloseMRUList(false);
  // The pointer moves on only after the close above, because CloseMRUList works through FMRUList
  // and has to reset the settings of the old bar.
  FMRUList = Bar->MRUList();
  SetEditButtonPressed(false);
}

void TDBAxisGridInplaceEdit::SetEditStyle(TEditStyle Value) {
  FEditStyle = Value;
  Invalidate();
}

// FEditButtonStyle is what the bar asks for, while FEditStyle is what the editor acts on. The two
// differ when the bar asks for esSimple but a visible button gives the cell a list.
void TDBAxisGridInplaceEdit::SetEditButtonStyle(TEditStyle Value) {
  FEditButtonStyle = Value;
  UpdateEditStyle();
  Invalidate();
}

void TDBAxisGridInplaceEdit::UpdateEditStyle() {
  TAxisBarEh* Bar = GetAxisBar();
  TCustomDBAxisGridEh* G = GetGrid();
  // A style set by the bar wins. Only a simple cell takes its style from its first visible button,
  // and with no such button it stays simple.
  if (FEditButtonStyle != esSimple) {
    SetEditStyle(FEditButtonStyle);
  } else {
    const Integer I = FirstVisibleButtonIndex();
    if (I < 0) {
      SetEditStyle(esSimple);
    } else {
      switch (FButtonsBox->BtnCtlList()[size_t(I)].EditButtonControl->Style()) {
        case ebsEllipsisEh:
          SetEditStyle(esEllipsis);
          break;
        case ebsUpDownEh:
          SetEditStyle(esUpDown);
          break;
        case ebsAltUpDownEh:
          SetEditStyle(esAltUpDown);
          break;
        case ebsDropDownEh:
        // A drop-down button says nothing about the kind of list, so it is derived from the bar:
        // lookup, pick items, date field, in this order.
        case ebsAltDropDownEh: {
          TField* F = Bar ? Bar->Field() : nullptr;
          if (!F || !G) break;
          TDBLookupDataEh* LP = Bar->LookupParams();
          if (LP->LookupIsSetUp()) {
            TDataSet* DS = G->DataLink()->DataSet();
            const TFieldsArrEh Keys = DataSetGetFieldsArrEh(DS, G, LP->KeyFieldNames());
            bool Ok = !Keys.empty();
            for (TField* K : Keys)
              if (!K || !K->CanModify()) Ok = false;
            // The bar's read-only flag counts here only if it was assigned to the bar itself; the
            // grid and the data link are asked on their own.
            if (Ok && !(Bar->AssignedValues().Contains(cvReadOnly) && Bar->ReadOnly()) && !G->ReadOnly() &&
                G->DataLink()->Active() && !G->DataLink()->ReadOnly())
              SetEditStyle(esLookupDataList);
          } else if (Bar->HasPickItems() && !Bar->ReadOnly()) {
            SetEditStyle(esPickList);
          } else if (IsDateType(F->DataType(), true) && !Bar->ReadOnly()) {
            SetEditStyle(esDateCalendar);
          } else {
            SetEditStyle(esSimple);
          }
          break;
        }
        default:
          break;
      }
    }
  }
  // The active list depends on the style, so it is chosen again after each change made above.
  UpdateActiveList();
}

// Pick list, calendar and calculator are created on first use and then kept for later cells. The
// data list box belongs to the bar and changes with it.
void TDBAxisGridInplaceEdit::UpdateActiveList() {
  TAxisBarEh* Bar = GetAxisBar();
  if (IsPickStyle()) {
    if (!FPickList) {
      FPickList = new TPopupListboxFormEh(this);
      FPickList->SetVisible(false);
      FPickList->ListGrid()->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
        PickListMouseUp(S, B, Sh, X, Y);
      };
      FPickList->SetOnGetImageIndex([](TObject*, Integer, Integer&) {});
      FPickList->SetItemHeight(FPickList->GetTextHeight());
      FPickList->SetCtl3D(true);
    }
    FPickList->SetImageList(Bar ? Bar->ImageList() : nullptr);
    FActiveList = FPickList;
  } else if (IsLookupStyle() && Bar) {
    TWinControl* Box = Bar->DataListBox();
    // Another bar brings another box: the notification from the old one is dropped and the new one
    // is hidden and hooked up. The same box needs none of this again.
    if (Box != FDataList) {
      if (FDataList) FDataList->RemoveFreeNotification(this);
      Box->SetVisible(false);
      Box->SetCtl3D(true);
      if (auto* DB = dynamic_cast<TCustomPopupDataGridBoxEh*>(Box))
        DB->OnMouseCloseUp() = [this](TObject* S, bool Accept) { DataListMouseCloseUp(S, Accept); };
      // The bar may free its box while the editor still points to it; Notification then clears the
      // pointers.
      Box->FreeNotification(this);
      FDataList = Box;
    }
    if (auto* DB = dynamic_cast<TCustomPopupDataGridBoxEh*>(Box))
      if (TCustomDBAxisGridEh* G = GetGrid()) DB->SetDrawMemoText(G->DrawMemoText());
    FActiveList = Box;
  } else if (IsCalendarStyle()) {
    if (!FPopupMonthCalendar) {
      DateTimeCalendarPickersEhInitialization();
      // An application can register its own picker class; without one the standard calendar form
      // is used.
      TClass Cls = GridLibManager()->PopupDateTimePickerClass;
      if (!Cls) Cls = TPopupDateTimeCalendarFormEh::StaticClass();
      FPopupMonthCalendar = dynamic_cast<TWinControl*>(Cls->CreateInstance(this));
      if (FPopupMonthCalendar) FPopupMonthCalendar->SetVisible(false);
    }
    FActiveList = FPopupMonthCalendar;
  } else if (IsCalculatorStyle()) {
    FActiveList = GetPopupCalculator();
  } else {
    FActiveList = nullptr;
  }
}

TWinControl* TDBAxisGridInplaceEdit::GetPopupCalculator() {
  if (!FPopupCalculator) {
    CalculatorEhInitialization();
    TClass Cls = GridLibManager()->PopupCalculatorClass;
    TWinControl* W = Cls ? dynamic_cast<TWinControl*>(Cls->CreateInstance(this)) : nullptr;
    // The standard calculator steps in both when no class is registered and when the registered
    // one does not create a window control.
    if (!W) W = NewObject<TPopupCalculatorFormEh>(this);
    W->SetVisible(false);
    FPopupCalculator = W;
  }
  return FPopupCalculator;
}

// Without pick items a numeric field's own value is the image number. With pick items it is the
// position of the text: in "Low", "Mid", "High" the text "Mid" gives 1. Text that is not found
// gives the bar's NotInKeyListIndex.
void TDBAxisGridInplaceEdit::UpdateImageIndex() {
  TAxisBarEh* Bar = GetAxisBar();
  if (!Bar || !Bar->ImageList()) return;
  Integer I = -1;
  TField* F = Bar->Field();
  if (!Bar->HasPickItems()) {
    if (F && IsNumericFieldTypeEh(F->DataType())) I = FieldValueToIntegerDefEh(F, -1);
  } else {
    I = Bar->PickList()->IndexOf(EditText());
  }
  if (I == -1) I = Bar->NotInKeyListIndex();
  if (I != FImageIndex) {
    FImageIndex = I;
    Invalidate();
  }
}

void TDBAxisGridInplaceEdit::Paint() {
  TInplaceEdit::Paint();
  TAxisBarEh* Bar = GetAxisBar();
  if (!Bar || !Bar->ImageList() || !Bar->ShowImageAndText() || !Visible() || FImageIndex < 0) return;
  const Integer W = Bar->ImageList()->Width();
  // The image keeps 2 pixels from the edge: one 16 wide covers 2 to 18, or in right-to-left
  // alignment the same distance from the right edge.
  TRect R(2, 0, W + 2, Height());
  if (UseRightToLeftAlignment()) R = TRect(ClientWidth() - W - 2, 0, ClientWidth() - 2, Height());
  DrawImageListItemToDCEh(Canvas()->Handle(), R, Bar->ImageList(), FImageIndex, false);
}

// ---- geometry -----------------------------------------------------------------------------------------------
void TDBAxisGridInplaceEdit::GetEditCoreRect(TRect& Rect) {
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  Rect.Left = G ? G->GetEditorLeftIndent(Bar) : 3;
  if (G && G->Flat()) {
    Rect.Top = 1;
    Rect.Bottom = Height() - 1;
  } else {
    Rect.Top = 2;
    Rect.Bottom = Height();
  }
  Rect.Right = Width() - 2;
  const Integer H = GetFontTextHeightEh(Canvas(), Font(), false);
  // Makes room for a tall font. With a height of 17 and no flat look the rectangle runs from 2 to
  // 17, 15 pixels; a font of 16 moves the top to 1. If that is still too little, the bottom grows
  // by one, but not beyond the editor.
  if (H - 1 >= Rect.Height()) {
    --Rect.Top;
    if (Rect.Height() < H && Rect.Bottom < Height()) ++Rect.Bottom;
  }
  const Integer BW = FButtonsBox->Visible() ? FButtonsBox->Width() : 0;
  const bool RTL = UseRightToLeftAlignment();
  if (RTL)
    Rect.Left += BW;
  else
    Rect.Right -= BW;
  // The image sits on the side opposite the buttons. The text gives way by its width plus 5, which
  // for a width of 16 is 21 pixels.
  if (Bar && Bar->ImageList() && Bar->ShowImageAndText()) {
    if (RTL)
      Rect.Right -= Bar->ImageList()->Width() + 5;
    else
      Rect.Left += Bar->ImageList()->Width() + 5;
  }
}

TRect TDBAxisGridInplaceEdit::GetCoreControlRect() {
  TRect R;
  GetEditCoreRect(R);
  return R;
}

void TDBAxisGridInplaceEdit::UpdateCoreControlBounds() {
  // The buttons first: the edit control's rectangle leaves room for them.
  UpdateButtonsBox();
  TInplaceEdit::UpdateCoreControlBounds();
  if (HandleAllocated()) {
    TMsg M;
    // A deferred request for the same work may still be queued; the bounds have just been set, so
    // it is removed.
    PeekMessage(&M, Handle(), CM_DEFERBOUNDSEH, CM_DEFERBOUNDSEH, PM_REMOVE);
  }
  UpdateButtonsDefaultAction();
  // Comes last because the style of a simple cell depends on which buttons UpdateButtonsBox has
  // just made visible.
  UpdateEditStyle();
}

void TDBAxisGridInplaceEdit::UpdateButtonsBox() {
  TAxisBarEh* Bar = GetAxisBar();
  TCustomDBAxisGridEh* G = GetGrid();
  if (!Bar || !G) {
    FButtonsBox->SetVisible(false);
    return;
  }
  Bar->FillEditButtonsBox(FButtonsBox, G->Flat(), Height());
  const Integer W = FButtonsBox->ButtonsWidth();
  // With no button width the box is hidden, and GetEditCoreRect then leaves the whole width to the
  // text. The buttons stand at the right edge, or at the left in right-to-left alignment.
  if (W >= 1) {
    const Integer L = UseRightToLeftAlignment() ? 0 : Width() - W;
    FButtonsBox->SetBounds(L, 0, W, Height());
    FButtonsBox->SetVisible(true);
  } else {
    FButtonsBox->SetVisible(false);
  }
}

void TDBAxisGridInplaceEdit::UpdateButtonsDefaultAction() {
  TAxisBarEh* Bar = GetAxisBar();
  if (Bar) Bar->UpdateEditButtonsBoxState(FButtonsBox);
}

// ---- keys and typing ----------------------------------------------------------------------------------------
TEditButtonEh* TDBAxisGridInplaceEdit::FindEditButtonByShortCut(TShortCut AShortCut, TEditButtonControlEh*& Control) {
  return FindEditButtonByShortCutEh(FButtonsBox, AShortCut, Control, 1);
}

void TDBAxisGridInplaceEdit::ShowListText(const String& Value) {
  // Only a preview: the grid's edit text stays until the list's choice is accepted.
  TCustomDBAxisGridEh* G = GetGrid();
  const String Kept = G ? G->EditTextValue() : String();
  // The flag keeps the preview from counting as typing. The guard restores the edit text after
  // SetText has run, so a later CloseUp(false) still finds the text from before the list was
  // browsed.
  FLoadingContents = true;
  auto Done = ScopeGuard([&] {
    FLoadingContents = false;
    if (G) G->SetEditTextValue(Kept);
  });
  SetText(Value);
}

bool TDBAxisGridInplaceEdit::EditDataLink() {
  TCustomDBAxisGridEh* G = GetGrid();
  if (!G) return false;
  G->DataLink()->Edit();
  // Edit may be refused without an exception. Modified is reported only in edit state, and callers
  // leave text and key alone when the result is false.
  if (!G->DataLink()->Editing()) return false;
  G->DataLink()->Modified();
  return true;
}

// The common way for typed, pasted and MRU text into the cell. Start and Length mark the part that
// was completed, so the next key replaces it: typing "Be" with "Berlin" in the list gives Start 2
// and Length 4. If edit state is refused, nothing changes.
bool TDBAxisGridInplaceEdit::AcceptText(const String& NewText, Integer Start, Integer Length, const Variant& Key,
                                        bool SetKey) {
  TCustomDBAxisGridEh* G = GetGrid();
  if (!G || !EditDataLink()) return false;
  FLoadingContents = true;
  {
    auto Done = ScopeGuard([&] { FLoadingContents = false; });
    SetText(NewText);
    SetSel(Start, Length);
  }
  G->SetEditTextValue(NewText);
  // Without SetKey the grid keeps its old key, which suits text that has no key of its own. With
  // it, the list box is set to the same key so that both show the same row.
  if (SetKey) {
    G->SetEditKeyValue(Key);
    if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList)) Box->SetKeyValue(Key);
  }
  // Called once here, because the text was set with the loading flag on and CoreChanged did not
  // report it.
  UserTextChanged();
  return true;
}

// Handles the keys that a list-bound cell must not leave to the edit control. Setting Key to 0
// marks a key as used; a return without it lets the edit control act on its own.
void TDBAxisGridInplaceEdit::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!G || !Bar) return;
  const TAxisBarEhType T = Bar->GetBarType();
  if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && (FEditStyle == esEllipsis || FEditStyle == esDropDown)) {
    TMsg M;
    // The key-down has already put its character into the queue; it is removed so that Ctrl+Enter
    // presses the button without also typing a line break.
    if (HandleAllocated()) PeekMessage(&M, EditCoreControl()->Handle(), WM_CHAR, WM_CHAR, PM_REMOVE);
    bool Handled = false;
    G->DoEditButtonClick(this, Handled);
    Key = 0;
    return;
  }
  // In these cells the text stands for a key or a list item, so deleting characters freely could
  // leave a text that belongs to no item.
  if (Key == VK_DELETE && Shift.Empty() &&
      (T == ctLookupField || T == ctKeyPickList || (T == ctPickList && Bar->LimitTextToListValues())) &&
      Bar->CanModify(false)) {
    // Also true for an empty text, where start and length are both 0.
    const bool AllSelected = SelStart() == 0 && SelLength() == GetTextLen();
    if (AllSelected && Bar->CanModify(true)) {
      if (IsLookupStyle()) {
        bool KeysWritable = true;
        for (TField* K : DataSetGetFieldsArrEh(G->DataLink()->DataSet(), G, Bar->LookupParams()->KeyFieldNames()))
          if (!K || !K->CanModify()) KeysWritable = false;
        // The key is cleared along with the text; otherwise UpdateData would write the old key
        // back under an empty display.
        if (KeysWritable && EditDataLink()) {
          G->SetEditKeyValue(Variant::Null());
          G->SetEditTextValue(String());
          SetText(String());
          if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList)) {
            if (FListVisible) Box->SetKeyValue(Variant::Null());
            if (FListVisible && Bar->DropDownBox()->ListSourceAutoFilter()) ApplyListTextFilter(String());
          }
        }
      } else if (IsPickStyle() && T == ctKeyPickList) {
        SetText(String());
        G->SetEditTextValue(String());
        G->SetEditKeyValue(Variant::Null());
      }
    } else if (Bar->OnNotInList) {
      if (Bar->CanModify(true)) {
        // A part of the text can be removed only when a handler exists for values outside the
        // list. The caret stays where the selection began, and the key is then looked up for the
        // text that is left.
        const Integer Caret = SelStart();
        SetText(GetTextWithoutSelection());
        SetSel(Caret, 0);
        UpdateEditKeyValue();
        if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList))
          Box->SetKeyValue(G->EditKeyValue());
        else if (FPickList)
          FPickList->SetItemIndex(Bar->LocatePickList(G->EditTextValue(), false));
      }
    }
    // The edit control must not delete a character on its own: the key is used up here.
    Key = 0;
    return;
  }
  if (Key == VK_BACK && (T == ctPickList || T == ctLookupField || T == ctKeyPickList || T == ctDataList)) {
    if (Bar->LimitTextToListValues()) {
      // Nothing is deleted from a text limited to the list: the selection goes and the caret steps back.
      SetSel(std::max<Integer>(SelStart() - 1, 0), 0);
    } else if (T != ctPickList && Bar->CanModify(true)) {
      G->DataLink()->Edit();
      String S = GetTextWithoutSelection();
      Integer Caret = SelStart();
      // A selection is already gone from S; without one, the character before the caret goes. From
      // "abcd" with the caret at 2 this leaves "acd" with the caret at 1.
      if (SelLength() == 0 && Caret > 0) {
        S.remove(Caret - 1, 1);
        --Caret;
      }
      SetText(S);
      SetSel(Caret, 0);
      UpdateEditKeyValue();
      if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList)) Box->SetKeyValue(G->EditKeyValue());
    } else {
      return;
    }
    Key = 0;
    return;
  }
  // In wrapped text Up and Down move between the lines, so they stay with the edit control unless
  // the grid shows its editor permanently.
  if ((Key == VK_UP || Key == VK_DOWN) && FWordWrap && !G->Options().Contains(goAlwaysShowEditorEh)) return;
  // The shortcut of the special row enters its text and value as if it had been chosen, without
  // opening the list. The key is used up even when the data set refuses the change.
  if (IsLookupStyle() && Bar->DropDownSpecRow()->Visible() && Bar->DropDownSpecRow()->ShortCut() != 0 &&
      ShortCut(Key, Shift) == Bar->DropDownSpecRow()->ShortCut() && Bar->CanModify(false)) {
    if (Bar->CanModify(true)) {
      TSpecRowEh* SR = Bar->DropDownSpecRow();
      const String S = SR->GetCellText(0);
      SetText(S);
      G->SetEditTextValue(S);
      G->SetEditKeyValue(SR->Value());
      if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList)) Box->SetKeyValue(SR->Value());
      SelectAll();
    }
    Key = 0;
    return;
  }
  TEditButtonControlEh* Ctl = nullptr;
  if (Key != 0 && FindEditButtonByShortCut(ShortCut(Key, Shift), Ctl) && Ctl) {
    bool AutoRepeat = false, Handled = false;
    // A shortcut acts like a full click on the button: pressed first, clicked after, the order in
    // which both handlers share FNoClickCloseUp.
    EditButtonMouseDown(Ctl, true, AutoRepeat, Handled);
    EditButtonClick(Ctl);
    Key = 0;
  }
}

void TDBAxisGridInplaceEdit::KeyUp(Word& Key, TShiftState Shift) {
  TInplaceEdit::KeyUp(Key, Shift);
  // The focus stays in the edit control while the list is open, so the release of Ctrl arrives
  // here and is passed on to the list's grid.
  if (Key == VK_CONTROL && IsLookupStyle() && FListVisible)
    if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList))
      Box->InnerDataGrid()->Perform(WM_KEYUP, VK_CONTROL, 0);
}

void TDBAxisGridInplaceEdit::KeyPress(Char& Key) {
  TAxisBarEh* Bar = GetAxisBar();
  // Both comma and dot count as the decimal key in a numeric cell: with a comma as separator,
  // typing "1.5" gives "1,5".
  if (Bar && dynamic_cast<TNumericField*>(Bar->Field()) && (Key == QChar(',') || Key == QChar('.')))
    Key = FormatSettings.DecimalSeparator;
  // List cells may use the character up before the base class sees it; Key is then the null
  // character.
  ProcessTypedChar(Key);
  // Character 10 is what Ctrl+Enter types; it would add a line to a cell that does not wrap.
  if (Key == QChar(10) && !FWordWrap) Key = QChar();
  TInplaceEdit::KeyPress(Key);
}

void TDBAxisGridInplaceEdit::ProcessTypedChar(Char& Key) {
  FCharKeyStr = String(Key);
  ProcessTypedText(FCharKeyStr);
  // An emptied string is the sign from ProcessTypedText that the character has been dealt with.
  if (FCharKeyStr.isEmpty()) Key = QChar();
}

// The exact spelling is tried first: for "be", a list with "Berlin" and "best" finds "best", and
// "Berlin" is found only if no lower-case match exists. A hit leaves the list on the row, from
// which the callers read text and key.
bool TDBAxisGridInplaceEdit::LocateInList(TDataSet* List, const String& Field, const String& Prefix,
                                          bool CaseInsensitive) {
  TLocateOptions Opt;
  Opt << loPartialKey;
  if (List->Locate(Field, Variant(Prefix), Opt)) return true;
  if (!CaseInsensitive) return false;
  Opt << loCaseInsensitive;
  return List->Locate(Field, Variant(Prefix), Opt);
}

void TDBAxisGridInplaceEdit::ProcessTypedText(String& Typed) {
  // Control characters pass through untouched, except 8, Backspace, which list cells have to treat
  // in their own way.
  if (Typed.size() == 1 && Typed[0].unicode() < 32 && Typed[0].unicode() != 8) return;
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!G || !Bar) return;
  const bool Backspace = Typed.size() == 1 && Typed[0].unicode() == 8;
  const TAxisBarEhType T = Bar->GetBarType();
  TDataSet* List = IsLookupStyle() ? Bar->GetDropDownListDataSet() : nullptr;
  const bool LookupMode = List && G->CanModifyData() && !EditCoreControl()->ReadOnly() && Bar->CanModify(false);
  // The text right of the caret, usually the selected rest of the last completion, is left out:
  // with "Berlin", the caret at 2 and "r" typed, the search goes for "Ber".
  const String Prefix = Text().left(SelStart()) + Typed;
  auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList);
  const bool AutoFilter = FListVisible && Box && Bar->DropDownBox()->ListSourceAutoFilter();
  if (LookupMode) {
    if (Backspace) {
      // The filter takes the text without the character before the caret, so the open list widens
      // again while the user deletes.
      if (AutoFilter) ApplyListTextFilter(Text().left(std::max<Integer>(SelStart() - 1, 0)));
      // The deletion was done in KeyDown, so the character must not delete a second time.
      if (T == ctPickList || T == ctLookupField || T == ctKeyPickList || T == ctDataList) Typed.clear();
      return;
    }
    const String ListField = Bar->GetDropDownBoxListField();
    if (LocateInList(List, ListField, Prefix, Bar->CaseInsensitiveTextSearch())) {
      // Text and key are read before the filter is touched, as changing the filter can move the
      // list to another row.
      const String Completed = List->FieldByName(ListField)->AsString();
      const Variant Key = T == ctDataList ? List->FieldValues(ListField)
                                          : List->FieldValues(Bar->LookupParams()->LookupKeyFieldNames());
      // The filter is lifted and set again in one go. With the controls disabled the list does not
      // redraw in between, and the guard enables them again on an exception too.
      if (AutoFilter) DisableListSourceControls();
      auto Enable = ScopeGuard([&] {
        if (AutoFilter) EnableListSourceControls();
      });
      // The key is set against the unfiltered list, and only an accepted text narrows it again. If
      // edit state is refused, the list stays unfiltered.
      if (AutoFilter) ApplyListTextFilter(String());
      if (AcceptText(Completed, Integer(Prefix.size()), Integer(Completed.size() - Prefix.size()), Key, true) &&
          AutoFilter)
        ApplyListTextFilter(Prefix);
    } else if (!Bar->LimitTextToListValues()) {
      // Text that is in no row is kept with a null key, so the key of the former row is not
      // written along with it.
      AcceptText(Prefix, Integer(Prefix.size()), 0, Variant::Null(), true);
    }
    Typed.clear();
    return;
  }
  if ((T == ctPickList || T == ctKeyPickList) && Bar->CanModify(false) && !EditCoreControl()->ReadOnly()) {
    if (Backspace) {
      if (Bar->LimitTextToListValues() || T == ctKeyPickList) Typed.clear();
      return;
    }
    const Integer I = Bar->LocatePickList(Prefix, true);
    if (I < 0) {
      // In a limited cell a character that fits no item is swallowed; otherwise it is left in
      // place for the edit control to insert.
      if (Bar->LimitTextToListValues()) Typed.clear();
      return;
    }
    Typed.clear();
    const String Item = Bar->PickList()->Strings(I);
    // The key list may be shorter than the pick list; an item without a key leaves the key as it
    // was. For "Open" and "Closed", typing "C" gives "Closed" with the last 5 characters selected.
    const bool HasKeys = Bar->HasKeyItems() && I < Bar->KeyList()->Count();
    AcceptText(Item, Integer(Prefix.size()), Integer(Item.size() - Prefix.size()),
               HasKeys ? Variant(Bar->KeyList()->Strings(I)) : G->EditKeyValue(), HasKeys);
    if (FPickList && I < FPickList->Items()->Count()) FPickList->SetItemIndex(I);
  }
}

void TDBAxisGridInplaceEdit::UpdateEditKeyValue() {
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!G || !Bar || !Bar->CanModify(true)) return;
  G->SetEditTextValue(Text());
  if (!IsLookupStyle()) return;
  TDataSet* List = Bar->GetDropDownListDataSet();
  TDBLookupDataEh* LP = Bar->LookupParams();
  if (!List || LP->LookupDisplayFieldName().isEmpty()) return;
  TLocateOptions Opt;
  Opt << loCaseInsensitive;
  // The whole text must match here, in any letter case. "Ber" finds no "Berlin" and so gives a
  // null key, unlike the prefix search used while typing.
  if (List->Locate(LP->LookupDisplayFieldName(), Variant(Text()), Opt))
    G->SetEditKeyValue(List->FieldValues(LP->LookupKeyFieldNames()));
  else
    G->SetEditKeyValue(Variant::Null());
}

// ---- paste, cut, clear --------------------------------------------------------------------------------------
bool TDBAxisGridInplaceEdit::HandlePaste(TMessage&) {
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!G || !Bar || !G->CanModifyData() || !Bar->CanModify(false)) return true;
  const TAxisBarEhType T = Bar->GetBarType();
  // Lookup and key pick lists count as listed whether limited or not, because their text has to
  // lead to a key. Pick and data lists do so only when limited to their values.
  const bool Listed = T == ctLookupField || T == ctKeyPickList ||
                      ((T == ctPickList || T == ctDataList) && Bar->LimitTextToListValues());
  TClipboard* C = Clipboard();
  const String Before = Text().left(SelStart());
  const String After = Text().mid(SelStart() + SelLength());
  if (!Listed) {
    if (EditCoreControl()->ReadOnly() || !C->HasFormat(CF_TEXT)) return false;
    String Pasted = Bar->GetAcceptableEditText(C->AsText());
    const Integer Max = MaxLength();
    if (Max > 0) {
      // The selected text is replaced, so its length is free again: with a maximum of 10, a text
      // of 8 and 3 selected there is room for 5. A longer paste is cut to fit.
      const Integer Room = Max - GetTextLen() + SelLength();
      if (Integer(Pasted.size()) > Room) Pasted = Pasted.left(std::max<Integer>(Room, 0));
    }
    if (AcceptText(Before + Pasted + After, Integer(Before.size() + Pasted.size()), 0, Variant(), false))
      EditCoreControl()->Perform(EM_SCROLLCARET, 0, 0);
    return true;
  }
  if (!C->HasFormat(CF_TEXT)) return true;
  const String New = Before + C->AsText() + After;
  TDataSet* List = Bar->GetDropDownListDataSet();
  if ((T == ctLookupField || T == ctDataList) && List) {
    const String ListField = Bar->GetDropDownBoxListField();
    // A pasted beginning is completed as if typed: "Ber" in an empty cell becomes "Berlin" with
    // "lin" selected.
    if (LocateInList(List, ListField, New, Bar->CaseInsensitiveTextSearch())) {
      const String Completed = List->FieldByName(ListField)->AsString();
      const Variant Key = T == ctDataList ? List->FieldValues(ListField)
                                          : List->FieldValues(Bar->LookupParams()->LookupKeyFieldNames());
      AcceptText(Completed, Integer(New.size()), Integer(Completed.size() - New.size()), Key, true);
    } else if (!Bar->LimitTextToListValues()) {
      AcceptText(New, Integer(New.size()), 0, Variant::Null(), true);
    }
    return true;
  }
  const Integer I = Bar->LocatePickList(New, true);
  // The item's key goes in together with its text when it has one; a read-only editor takes
  // nothing.
  if (I >= 0 && !EditCoreControl()->ReadOnly()) {
    const String Item = Bar->PickList()->Strings(I);
    const bool HasKeys = Bar->HasKeyItems() && I < Bar->KeyList()->Count();
    AcceptText(Item, Integer(New.size()), Integer(Item.size() - New.size()),
               HasKeys ? Variant(Bar->KeyList()->Strings(I)) : Variant(), HasKeys);
  } else if (I < 0 && !Bar->LimitTextToListValues()) {
    // Text that is no item keeps the key value the cell had.
    AcceptText(New, Integer(New.size()), 0, Variant(), false);
  }
  return true;
}

bool TDBAxisGridInplaceEdit::HandleCut(TMessage&) {
  TAxisBarEh* Bar = GetAxisBar();
  // In a limited cell only the whole text may be cut, as a remaining part would be no list value.
  // True stops the cut before the edit control sees it.
  if (Bar && Bar->LimitTextToListValues()) return !(SelStart() == 0 && SelLength() == GetTextLen());
  return false;
}

bool TDBAxisGridInplaceEdit::HandleClear(TMessage& Message) { return HandleCut(Message); }

// ---- focus, mouse, notifications ----------------------------------------------------------------------------
void TDBAxisGridInplaceEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_SETFOCUS) {
    // The grid's selection shows as active while the focus is anywhere inside it.
    if (TCustomDBAxisGridEh* G = GetGrid(); G && G->IsFocusedWithin() != G->SelectionActive())
      G->UpdateSelectionActive();
    TInplaceEdit::WndProc(Message);
    return;
  }
  if (Message.Msg == CM_CANCELMODE) {
    TInplaceEdit::WndProc(Message);
    auto* S = reinterpret_cast<TControl*>(Message.LParam);
    // The click came from the editor or one of its own controls, such as a button, and these
    // decide for themselves about the list.
    if (S == this || (S && ContainsControl(S))) return;
    if (!SenderIsOrInside(FActiveList, S)) CloseUp(false);
    if (FMRUListControl && !SenderIsOrInside(FMRUListControl, S)) CloseMRUList(false);
    return;
  }
  TInplaceEdit::WndProc(Message);
}

void TDBAxisGridInplaceEdit::DefaultHandler(void* Message) {
  auto* M = static_cast<TMessage*>(Message);
  // Clicks beside the text rectangle, on the image for instance, are not given to the default
  // mouse handling. While the editor has the mouse captured they are, so a selection can be
  // dragged past the edge.
  if (M->Msg >= WM_LBUTTONDOWN && M->Msg <= WM_MBUTTONDBLCLK && GetCapture() != Handle()) {
    const TRect Core = GetCoreControlRect();
    // The position is a signed 16-bit number: left of the editor it is negative, so 0xFFFB has to
    // be read as -5 and not as 65531.
    const Integer X = SmallInt(LoWord(UInt64(M->LParam)));
    if (X < Core.Left || X >= Core.Right) return;
  }
  TInplaceEdit::DefaultHandler(Message);
}

void TDBAxisGridInplaceEdit::CoreKillFocus(HWND FocusedWnd) {
  TInplaceEdit::CoreKillFocus(FocusedWnd);
  TCustomDBAxisGridEh* G = GetGrid();
  if (G && G->IsFocusedWithin() != G->SelectionActive()) G->UpdateSelectionActive();
  // The grid is moving the focus around itself and will bring it back, so an open list must not
  // close over it.
  if (G && G->InternalFocusResetting()) return;
  // Focus that goes into the list is no reason to close it, nor is focus lost to a picker that
  // asked for it when it was shown.
  if (FListVisible && !FVisibleListWantFocus && !WindowIsOrHolds(FActiveList, FocusedWnd)) CloseUp(false);
  if (TMRUListEh* MRU = LiveMRUList(G, FMRUList);
      MRU && MRU->DroppedDown() && !WindowIsOrHolds(FMRUListControl, FocusedWnd))
    CloseMRUList(false);
}

bool TDBAxisGridInplaceEdit::ListDoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  if (!FActiveList) return false;
  return FActiveList->DoMouseWheel(Shift, WheelDelta, MousePos);
}

bool TDBAxisGridInplaceEdit::DoMouseWheelDown(TShiftState Shift, const TPoint& MousePos) {
  // Reporting the wheel as handled keeps the grid from scrolling away under the open list.
  if (FListVisible) return true;
  return TInplaceEdit::DoMouseWheelDown(Shift, MousePos);
}

bool TDBAxisGridInplaceEdit::DoMouseWheelUp(TShiftState Shift, const TPoint& MousePos) {
  if (FListVisible) return true;
  return TInplaceEdit::DoMouseWheelUp(Shift, MousePos);
}

void TDBAxisGridInplaceEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TInplaceEdit::Notification(AComponent, Operation);
  // Only the bar's data list box matters here. Its window is going away, so the flags are cleared
  // directly instead of through CloseUp, which would still read from the box.
  if (Operation != opRemove || AComponent != FDataList || !FDataList) return;
  if (FActiveList == FDataList) FActiveList = nullptr;
  FDataList = nullptr;
  FListVisible = FDroppedDown = false;
  if (!FDestroyingEditor) SetEditStyle(esSimple);
}

void TDBAxisGridInplaceEdit::Hide() {
  // Both lists close without taking a value, and before the editor itself hides, as they were
  // placed relative to it.
  CloseUp(false);
  CloseMRUList(false);
  TInplaceEdit::Hide();
}

// ---- drop-down ----------------------------------------------------------------------------------------------
void TDBAxisGridInplaceEdit::DropDown() {
  if (FListVisible || !FActiveList) return;
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!G || !Bar) return;
  FVisibleListWantFocus = false;
  const Integer Align = BiDiMode() == bdRightToLeft ? 1 : 0;
  TPoint P;
  if (auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FActiveList)) {
    TDataSet* DS = Bar->GetDropDownListDataSet();
    if (!DS) return;
    Box->StartInitSize();
    // The old key is cleared before the box is bound to another list, so that it is not searched
    // for there; the cell's own key follows once source and fields are set.
    Box->SetKeyValue(Variant::Null());
    {
      auto Stop = ScopeGuard([&] { Box->StopInitSize(); });
      Box->SetColor(Color());
      Box->Font()->Assign(Font());
      Box->SetSpecRow(Bar->DropDownSpecRow());
      Integer Rows = Integer(Bar->DropDownRows());
      // A list with fewer records than rows shrinks to fit: 7 rows and 3 records give 3. The
      // record count is used only for a sequenced data set.
      if (DS->IsSequenced() && DS->RecordCount() > 0) Rows = std::min(Rows, DS->RecordCount());
      Box->SetRowCount(Rows);
      Box->SetShowTitles(Bar->DropDownShowTitles());
      FLookupSource->SetDataSet(DS);
      if (FEditStyle == esLookupDataList || FEditStyle == esAltLookupDataList) {
        Box->SetKeyField(Bar->LookupParams()->LookupKeyFieldNames());
        Box->SetListFieldIndex(0);
        Box->SetListField(Bar->LookupDisplayFields());
      } else {
        // In a plain data list the listed field is also the key, so the value chosen is the value
        // stored.
        Box->SetKeyField(Bar->GetDropDownBoxListField());
        Box->SetListFieldIndex(0);
        const String Names = Bar->DropDownBox()->ListFieldNames();
        Box->SetListField(Names.isEmpty() ? Bar->GetDropDownBoxListField() : Names);
      }
      Box->SetAutoFitColWidths(false);
      Box->SetUseMultiTitle(Bar->DropDownBox()->UseMultiTitle());
      Box->SetListSource(FLookupSource);
      // A width of -1 fits the columns, 0 or another negative value takes the editor's width, and
      // a positive one is used as it stands. The list is then widened to at least the editor's
      // width.
      Integer W = Bar->DropDownWidth();
      if (W == -1) {
        Box->SetClientWidth(Box->GetColumnsWidthToFit());
      } else {
        Box->SetWidth(W <= 0 ? Width() : W);
      }
      if (Box->Width() < Width()) Box->SetWidth(Width());
      Box->SetKeyValue(G->EditKeyValue());
      // Reset and hooked up after the setup, so that only columns the user moves count; CloseUp
      // then saves the cell texts of the special row.
      FListColumnMothed = false;
      Box->OnColumnMoved() = [this](TObject* S, Integer From, Integer To) { ListColumnMoved(S, From, To); };
    }
    Box->HandleNeeded();
    Box->SetAutoFitColWidths(false);
    Box->SetHeight(Box->CalcAutoHeightForRowCount(Box->RowCount()));
    GetDropDownControlPosEh(this, Box, Align, P);
    Box->SetBounds(P.X, P.Y, Box->Width(), Box->Height());
    Box->SetMasterFocusControl(EditCoreControl());
    Box->Show();
    Box->LocateKey();
    Box->SetSizeGripAlwaysShow(Bar->DropDownSizing());
    Box->SetAutoFitColWidths(true);
    // The sizing above was done by code. Clearing the mark makes CloseUp store a size in the bar
    // only if the user dragged the grip.
    Box->SetSizeGripResized(false);
  } else if (FActiveList == FPopupMonthCalendar) {
    auto* Picker = dynamic_cast<IPopupDateTimePickerEh*>(FPopupMonthCalendar);
    if (!Picker) return;
    Picker->SetPickerTimeUnits(GetAxisBarDateTimeUnitsEh(Bar));
    Picker->SetPickerFont(Font(), true);
    Picker->UpdatePickerSize();
    FVisibleListWantFocus = Picker->PickerTakesFocus();
    TField* F = Bar->Field();
    // An empty field starts the calendar at today's date.
    const TDateTime Start = !F || F->IsNull() ? Date() : F->AsDateTime();
    GetDropDownControlPosEh(this, FPopupMonthCalendar, Align, P);
    // Set before the picker is shown, because it may take the focus or close itself during the
    // call.
    FListVisible = true;
    Picker->ShowPicker(
        P, [this](TObject*, bool Accept) { CloseUp(Accept); }, Start);
  } else if (FActiveList == FPopupCalculator) {
    auto* I = dynamic_cast<IPopupCalculatorEh*>(FPopupCalculator);
    if (!I) return;
    I->SetValue(CalculatorStartValue(Text()));
    I->SetFlat(G->Flat());
    // The keys go to the calculator while it is open, so the caret in the cell is hidden; CloseUp
    // shows it again.
    if (EditCoreControl()->HandleAllocated()) HideCaret(EditCoreControl()->Handle());
    SetSel(SelStart(), 0);
    FPopupCalculator->HandleNeeded();
    I->SetFlat(G->Flat());
    I->SetFontTextHeight(Variant(GetFontTextHeightEh(Canvas(), Font(), true)));
    GetDropDownControlPosEh(this, FPopupCalculator, Align, P);
    FListVisible = true;
    I->Show(P, [this](TCustomForm*, bool Accept) { CloseUp(Accept); });
    FVisibleListWantFocus = false;
  } else if (FActiveList == FPickList) {
    FPickList->HandleNeeded();
    FPickList->SetColor(Color());
    FPickList->Font()->Assign(Font());
    FPickList->SetItemHeight(FPickList->GetTextHeight());
    TStringList Items;
    TStrings* Pick = Bar->PickList();
    // With keys, only complete pairs are offered: 5 texts and 4 keys give 4 items, so the index of
    // an item is also valid in the key list.
    const Integer N = Bar->HasKeyItems() ? std::min(Pick->Count(), Bar->KeyList()->Count()) : Pick->Count();
    for (Integer I = 0; I < N; ++I) Items.AddObject(Pick->Strings(I), Pick->Objects(I));
    FPickList->SetItems(&Items);
    const Integer Rows = std::max<Integer>(std::min<Integer>(N, Integer(Bar->DropDownRows())), 1);
    FPickList->SetRowCount(Rows);
    if (Bar->DropDownWidth() > 0) FPickList->SetWidth(Bar->DropDownWidth());
    Integer Index = -1;
    TField* F = Bar->Field();
    if (F && !F->IsNull()) {
      // With keys, the current item is found through the key, not through the text shown in the
      // cell.
      if (Bar->HasKeyItems())
        Index = Bar->KeyList()->IndexOf(VarToStr(G->EditKeyValue()));
      else
        Index = FPickList->Items()->IndexOf(Text());
    }
    // A key beyond the offered pairs can still be found in the key list; it has no item to mark.
    if (Index >= N) Index = -1;
    FPickList->SetItemIndex(Index);
    Integer W = FPickList->ClientWidth();
    TCanvas* C = Canvas();
    C->Font()->Assign(Font());
    // Widens the list to its longest text plus 4 pixels; the editor's width is the minimum.
    for (Integer I = 0; I < N; ++I) W = std::max(W, C->TextWidth(Items.Strings(I)) + 4);
    FPickList->SetClientWidth(W);
    if (FPickList->Width() < Width()) FPickList->SetWidth(Width());
    GetDropDownControlPosEh(this, FPickList, Align, P);
    FPickList->SetBounds(P.X, P.Y, FPickList->Width(), FPickList->Height());
    FPickList->SetMasterFocusControl(EditCoreControl());
    FPickList->Show();
    FPickList->SetSizeGripAlwaysShow(Bar->DropDownSizing());
    FPickList->SetSizeGripResized(false);
  } else {
    return;
  }
  CloseMRUList(false);
  FListVisible = true;
  Invalidate();
  // The focus returns to the edit control, so the user can go on typing while the list is open. It
  // is left alone when the grid does not have it.
  if (!FVisibleListWantFocus && EditCoreControl()->HandleAllocated() && G->ContainsFocus())
    G->FocusControlInternal(EditCoreControl());
  const Integer First = FirstVisibleButtonIndex();
  if (First >= 0) FButtonsBox->BtnCtlList()[size_t(First)].EditButtonControl->SetAlwaysDown(true);
  // Set last: CloseUp needs both this flag and FListVisible, so a close that arrives during the
  // opening does not run halfway.
  FDroppedDown = true;
}

// Closes the active list and, with Accept, writes its choice to the record. The choice is read
// first, then the list is hidden and detached, and only then is the value written, so that events
// raised by the write find no open list.
void TDBAxisGridInplaceEdit::CloseUp(bool Accept) {
  TCustomDBAxisGridEh* G = GetGrid();
  if (!FListVisible || !FDroppedDown || !G || G->GetSelectedIndex() < 0) {
    // A calendar that closed itself before the editor knew it was open.
    FListVisible = FListVisible && FDroppedDown;
    return;
  }
  TAxisBarEh* Bar = GetAxisBar();
  Variant Key = Variant::Null();
  bool Selected = false;
  // Cleared at once because the focus change below can call this method again; the second call
  // then ends at the test above.
  FDroppedDown = false;
  // Done while the list is still visible: hiding a window that has the focus would let Windows
  // choose where it goes.
  if (WindowIsOrHolds(FActiveList, GetFocus())) EditCoreControl()->SetFocus();
  const Integer First = FirstVisibleButtonIndex();
  if (First >= 0) FButtonsBox->BtnCtlList()[size_t(First)].EditButtonControl->SetAlwaysDown(false);
  if (FLockCloseList) return;
  // A mouse capture still held by the list or a button would keep drawing mouse input to a window
  // about to vanish.
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FActiveList);
  if (Box) {
    // Read before the list source is taken away below, after which the box has no rows to locate
    // the key in.
    Key = Box->KeyValue();
    Selected = Box->LocateKey() || Box->SpecRow()->Selected();
    if (Bar && Box->SizeGripResized()) {
      Bar->SetDropDownRows(Cardinal(Box->RowCount()));
      Bar->SetDropDownWidth(Box->Width());
    }
    if (Bar && FListColumnMothed) Bar->DropDownSpecRow()->SetCellsText(Box->SpecRow()->CellsText());
  } else if (FActiveList == FPopupMonthCalendar) {
    if (auto* Picker = dynamic_cast<IPopupDateTimePickerEh*>(FPopupMonthCalendar)) Picker->ClosePicker();
  } else if (FActiveList == FPickList) {
    const Integer I = FPickList->ItemIndex();
    if (I >= 0 && Bar)
      Key = Bar->HasKeyItems() ? Variant(Bar->KeyList()->Strings(I)) : Variant(FPickList->Items()->Strings(I));
    if (Bar && FPickList->SizeGripResized()) {
      const Integer IH = std::max<Integer>(FPickList->ItemHeight(), 1);
      // The height the user dragged is turned back into whole rows: 100 pixels at 16 per item give
      // 6. The item height is taken as at least 1, so the division is defined.
      Bar->SetDropDownRows(Cardinal(FPickList->ClientHeight() / IH));
      Bar->SetDropDownWidth(FPickList->Width());
    }
  } else if (FActiveList == FPopupCalculator) {
    if (auto* I = dynamic_cast<IPopupCalculatorEh*>(FPopupCalculator)) I->Hide();
  }
  if (FActiveList && FActiveList->HandleAllocated())
    SetWindowPos(FActiveList->Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  if (FActiveList) FActiveList->SetVisible(false);
  FListVisible = false;
  if (Box) {
    Box->SetAutoFitColWidths(false);
    Box->SetListSource(nullptr);
  }
  FLookupSource->SetDataSet(nullptr);
  Invalidate();
  if (EditCoreControl()->HandleAllocated()) ShowCaret(EditCoreControl()->Handle());
  // The filter sits on the list's own data set, which outlives the drop-down, so the exits below
  // remove it once the box has closed.
  auto ResetFilter = [&] {
    if (Box && Bar && Bar->DropDownBox()->ListSourceAutoFilter() && Bar->DropDownBox()->ListSource() &&
        Bar->DropDownBox()->ListSource()->DataSet())
      ApplyListTextFilter(String());
  };
  if (!Accept || !Bar) {
    // Browsing may have put previews into the cell; the grid's edit text still holds what was
    // there before.
    if (Box || FActiveList == FPickList) SetText(G->EditTextValue());
    ResetFilter();
    return;
  }
  const bool MayModify = !EditCoreControl()->ReadOnly() && Bar->CanModify(false);
  if (Box) {
    TDataSet* DS = G->DataLink()->DataSet();
    // With no data set, or with one key field missing or read-only, the choice is dropped and the
    // record stays as it is.
    bool KeysWritable = DS != nullptr;
    for (TField* K : DataSetGetFieldsArrEh(DS, G, Bar->LookupParams()->KeyFieldNames()))
      if (!K || !K->CanModify()) KeysWritable = false;
    bool Written = false;
    try {
      if (KeysWritable && MayModify && Bar->CanModify(true)) {
        DS->Edit();
        if (G->DataLink()->Editing()) {
          G->DataLink()->Modified();
          G->SetEditKeyValue(Key);
          // The text is taken over only with a located row or the special row; without one the
          // former edit text remains.
          if (Selected) G->SetEditTextValue(Box->SelectedItem());
        }
        Written = true;
      }
    } catch (...) {
      // The cell shows the record's own value again (text and key); nothing half-written is left for a later
      // post.
      ShowListText(Bar->GetInplaceEditorText());
      // ShowListText puts the old edit text back when it ends, so the restored text has to be
      // given to the grid separately.
      G->SetEditTextValue(Text());
      throw;
    }
    if (Written) {
      if (Selected) SetText(Box->SelectedItem());
      SelectAll();
      // UpdateData writes from the grid's edit text and key, so both had to be set before this
      // call.
      G->UpdateData();
    }
    ResetFilter();
  } else if (FActiveList == FPopupMonthCalendar) {
    auto* Picker = dynamic_cast<IPopupDateTimePickerEh*>(FPopupMonthCalendar);
    if (Picker && MayModify && Bar->CanModify(true) && Bar->Field()) {
      if (TDataSet* FDS = Bar->Field()->DataSet()) FDS->Edit();
      const TDateTime D = Picker->GetPickerDateTime();
      // The date goes straight to the bar as a value and does not take the way over text and
      // UpdateData.
      Bar->UpdateFieldValue(DateTimeToStr(D), Variant(D), false);
      FLoadingContents = true;
      auto Done = ScopeGuard([&] { FLoadingContents = false; });
      // The text is read from the bar again, so the cell shows the column's own format rather than
      // that of DateTimeToStr.
      SetText(Bar->GetInplaceEditorText());
      SelectAll();
    }
  } else if (FActiveList == FPopupCalculator) {
    auto* I = dynamic_cast<IPopupCalculatorEh*>(FPopupCalculator);
    if (I && MayModify && Bar->CanModify(true) && EditDataLink()) {
      const Variant V = I->GetValue();
      const TVarType VT = V.VarType();
      // Only a numeric result is taken; a text or an empty value leaves the cell unchanged.
      if (VT == varSmallint || VT == varInteger || VT == varSingle || VT == varDouble || VT == varCurrency) {
        const String S = FloatToStr(V.AsDouble());
        SetText(S);
        G->SetEditTextValue(S);
        SelectAll();
        G->UpdateData();
      }
    }
  } else if (FActiveList == FPickList) {
    // A null key means that no item was marked. Edit state is asked for last, so a list closed
    // without a choice does not start an edit.
    if (Key.IsNull() || !MayModify || !EditDataLink()) return;
    const Integer I = FPickList->ItemIndex();
    if (!Bar->HasKeyItems()) {
      SetText(VarToStr(Key));
      G->SetEditTextValue(Text());
      UpdateImageIndex();
      G->UpdateData();
    } else if (I >= 0) {
      SetText(FPickList->Items()->Strings(I));
      G->SetEditTextValue(Text());
      // The key list holds strings, so the key is passed on as a string.
      G->SetEditKeyValue(Variant(VarToStr(Key)));
      UpdateImageIndex();
      G->UpdateData();
    }
  }
}

void TDBAxisGridInplaceEdit::ListColumnMoved(TObject*, Integer, Integer) { FListColumnMothed = true; }

void TDBAxisGridInplaceEdit::PickListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  // Releasing the button over the items accepts the marked one; a release outside, on the frame
  // for instance, closes the list without a choice.
  if (Button == mbLeft && FPickList) CloseUp(PtInRect(FPickList->ListGrid()->ClientRect(), TPoint(X, Y)));
}

// Return accepts and Escape cancels in an open list, Ctrl+Enter opens a closed one, and Alt with
// Up or Down toggles, accepting on close. The calculator is left out of the first case because it
// uses Return and Escape itself.
void TDBAxisGridInplaceEdit::DoDropDownKeys(Word& Key, TShiftState Shift) {
  if ((Key == VK_RETURN || Key == VK_ESCAPE) && FListVisible && !Shift.Contains(ssAlt) &&
      FActiveList != FPopupCalculator) {
    TAxisBarEh* Bar = GetAxisBar();
    if (FActiveList == FDataList && Key == VK_RETURN && Bar && Bar->OnNotInList) {
      TDataSet* List = Bar->GetDropDownListDataSet();
      const String Display = Bar->LookupParams()->LookupDisplayFieldName();
      TLocateOptions Opt;
      Opt << loCaseInsensitive;
      // The typed text is in no row, so the marked row must not replace it. The list closes
      // without a choice, and the text is left for UpdateData, which calls the handler.
      if (List && !Display.isEmpty() && !List->Locate(Display, Variant(Text()), Opt)) {
        CloseUp(false);
        Key = 0;
        return;
      }
    }
    CloseUp(Key == VK_RETURN);
    Key = 0;
  } else if (Key == VK_RETURN && Shift == TShiftState{ssCtrl} && !FListVisible) {
    DropDown();
    Key = 0;
  } else if ((Key == VK_UP || Key == VK_DOWN) && Shift.Contains(ssAlt)) {
    if (FListVisible)
      CloseUp(true);
    else
      DropDown();
    Key = 0;
  }
}

void TDBAxisGridInplaceEdit::ApplyListTextFilter(const String& FilterText) {
  TAxisBarEh* Bar = GetAxisBar();
  auto* Box = dynamic_cast<TCustomPopupDataGridBoxEh*>(FDataList);
  if (!Bar || !Box) return;
  TDataSource* Src = Bar->DropDownBox()->ListSource();
  TDataSet* DS = Src ? Src->DataSet() : nullptr;
  const TFieldsArrEh& LF = Box->ListFields();
  // The index is checked against the fields present, as the box has none before it is bound; the
  // field name is then empty.
  const Integer Idx = Box->ListFieldIndex();
  const String FieldName =
      Idx >= 0 && Idx < Integer(LF.size()) && LF[size_t(Idx)] ? LF[size_t(Idx)]->FieldName() : String();
  const TLSAutoFilterTypeEh Type = Bar->DropDownBox()->ListSourceAutoFilterType();
  Bar->DropDownBoxApplyTextFilter(DS, FieldName, Integer(Type), FilterText);
  // The matched part is highlighted only for a filter that looks anywhere in the text; for other
  // filter types an old highlight is cleared.
  Box->ResetHighlightSubstr(Type == lsftContainsEh ? FilterText : String());
}

// A data set counts these calls, so each one needs its EnableListSourceControls; ProcessTypedText
// pairs them with a guard.
void TDBAxisGridInplaceEdit::DisableListSourceControls() {
  TAxisBarEh* Bar = GetAxisBar();
  TDataSource* Src = Bar ? Bar->DropDownBox()->ListSource() : nullptr;
  if (Src && Src->DataSet()) Src->DataSet()->DisableControls();
}

void TDBAxisGridInplaceEdit::EnableListSourceControls() {
  TAxisBarEh* Bar = GetAxisBar();
  TDataSource* Src = Bar ? Bar->DropDownBox()->ListSource() : nullptr;
  if (Src && Src->DataSet()) Src->DataSet()->EnableControls();
}

// ---- edit buttons -------------------------------------------------------------------------------------------
void TDBAxisGridInplaceEdit::CreateEditButtonControl(TEditButtonControlEh*& Control) {
  Control = NewEditButtonControlEh(this);
  Control->SetParent(this);
}

// Offers the press to one handler after another until Handled is set: the button's own event, its
// drop-down form, its menu, the editor's default action and finally the grid's.
void TDBAxisGridInplaceEdit::EditButtonMouseDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  if (EditCoreControl()->CanFocus()) EditCoreControl()->SetFocus();
  Handled = false;
  Integer Index = -1;
  TEditButtonEh* B = EditButtonOfControlEh(FButtonsBox, Sender, Index);
  auto* Ctl = dynamic_cast<TEditButtonControlEh*>(Sender);
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!B || !Ctl || !G || !Bar) return;
  if (B->OnDown()) B->OnDown()(B, TopButton, AutoRepeat, Handled);
  TEditButtonControlEh* MainCtl = FButtonsBox->BtnCtlList()[0].EditButtonControl;
  // A close message still in the queue means that this same press has just closed the form, so it
  // must not open it again.
  const bool Pending = IsCloseUpMessagePending(MainCtl, Index == 0 ? nullptr : B);
  if (!Handled && !Pending) ShowEditButtonDropDownForm(B, Ctl, Handled);
  if (!Handled) Handled = PopupEditButtonMenuEh(B, Ctl);
  if (!Handled && B->DefaultAction()) EditButtonDefaultDown(!TopButton, Handled);
  // The grid's default action is the last resort and concerns only the first button of the box.
  if (!Handled && FEditStyle != esEllipsis && B->DefaultAction() && !Pending && Index == 0) {
    TRect R;
    ControlScreenRectEh(this, R);
    G->EditButtonDefaultAction(Bar, this, nullptr, B, Ctl, R, true, Handled);
  }
}

void TDBAxisGridInplaceEdit::EditButtonDefaultDown(bool Down, bool& Handled) {
  if (FEditStyle == esUpDown || FEditStyle == esAltUpDown) {
    IncrementValue(Down);
    Handled = true;
    return;
  }
  if (FDroppedDown) return;
  DropDown();
  // Without an active list nothing opens and Handled stays false, so the caller can go on to the
  // grid's default action.
  Handled = FListVisible;
  // The click that ends this same press must not close the list it has just opened.
  FNoClickCloseUp = true;
}

void TDBAxisGridInplaceEdit::IncrementValue(bool Down) {
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!G || !Bar || !Bar->CanModify(true)) return;
  // Text typed but not yet stored is written first, so the step counts from what the user sees:
  // after typing 7, an increment of 1 gives 8.
  if (Text() != Bar->EditText()) {
    G->SetEditTextValue(Text());
    G->UpdateData();
  }
  Extended Step = Bar->Increment();
  if (Down) Step = -Step;
  // In a list, up means the item before: with an increment of 1 the up button gives -1 and the
  // down button 1, the reverse of a plain number.
  if (Bar->GetBarType() != ctCommon) Step = -Step;
  Bar->SetNextFieldValue(Step);
  FLoadingContents = true;
  auto Done = ScopeGuard([&] { FLoadingContents = false; });
  SetText(Bar->GetInplaceEditorText());
  SelectAll();
}

void TDBAxisGridInplaceEdit::EditButtonClick(TObject* Sender) {
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  Integer Index = -1;
  TEditButtonEh* B = EditButtonOfControlEh(FButtonsBox, Sender, Index);
  bool Handled = false;
  // The grid's button event has the first say for the first button; if it handles the click, the
  // button's own click and default action are skipped.
  if (G && Index == 0 && (FEditStyle == esEllipsis || FEditStyle == esDropDown || FEditStyle == esAltDropDown))
    G->DoEditButtonClick(this, Handled);
  if (B && !Handled) {
    B->Click(Sender, Handled);
    if (!Handled && B->DefaultAction() && G && Bar) {
      TRect R;
      ControlScreenRectEh(this, R);
      G->EditButtonDefaultAction(Bar, this, nullptr, B, dynamic_cast<TEditButtonControlEh*>(Sender), R, false, Handled);
    }
  }
  // A second click on the button closes the open list without a choice. The flag holds this back
  // for the click that belongs to the opening press, and is then reset.
  if (!Handled && FDroppedDown && !FNoClickCloseUp && (Index == 0 || Index == FirstVisibleButtonIndex()))
    CloseUp(false);
  FNoClickCloseUp = false;
}

void TDBAxisGridInplaceEdit::EditButtonMouseMove(TObject* Sender, TShiftState, Integer X, Integer Y) {
  auto* Ctl = dynamic_cast<TEditButtonControlEh*>(Sender);
  // Serves a drag that starts on the first button and goes on into the open list; it applies only
  // while that button has the mouse captured.
  if (!Ctl || !FListVisible || !FActiveList || FButtonsBox->BtnCtlList().empty() ||
      Ctl != FButtonsBox->BtnCtlList()[0].EditButtonControl || !Ctl->MouseCapture())
    return;
  const TPoint P = FActiveList->ScreenToClient(Ctl->ClientToScreen(TPoint(X, Y)));
  const TRect R =
      FActiveList == FDataList ? static_cast<TCustomPopupDataGridBoxEh*>(FDataList)->DataRect() : FActiveList->ClientRect();
  if (!PtInRect(R, P)) return;
  // The button gives up its capture first, then the list gets a button press at the same point, so
  // it follows the rest of the drag as if it had begun there.
  Ctl->Perform(WM_CANCELMODE, 0, 0);
  FActiveList->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(Word(P.X), Word(P.Y)));
}

void TDBAxisGridInplaceEdit::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y) {
  auto* C = dynamic_cast<TControl*>(Sender);
  // A release outside the button brings no click, so the flag would stay set and swallow the next
  // real one.
  if (C && !PtInRect(C->ClientRect(), TPoint(X, Y))) FNoClickCloseUp = false;
}

void TDBAxisGridInplaceEdit::ShowEditButtonDropDownForm(TEditButtonEh* EditButton, TEditButtonControlEh* ButtonControl,
                                                        bool& Handled) {
  TDropDownFormCallParamsEh* P = EditButton->DropDownFormParams();
  TCustomDBAxisGridEh* G = GetGrid();
  TAxisBarEh* Bar = GetAxisBar();
  if (!P || !G || !Bar) return;
  // The parameter object belongs to the button, so the cell's control, field and rectangle are
  // filled in afresh before each call.
  P->FEditButtonControl = ButtonControl;
  P->FDataLink = G->DataLink();
  P->FField = Bar->Field();
  P->FOnGetActualDropDownFormProc = nullptr;
  if (auto* AP = dynamic_cast<TAxisBarDropDownFormCallParamsEh*>(P)) AP->FPlaceBox = nullptr;
  P->FEditControl = this;
  P->FEditControlScreenRect = TRect();
  P->CheckShowDropDownForm(Handled);
}

bool TDBAxisGridInplaceEdit::IsCloseUpMessagePending(TEditButtonControlEh* ButtonControl, TEditButtonEh* EditButton) {
  // A button shown as held down means that the list is still open, so there is no finished close
  // to wait for.
  if ((ButtonControl && ButtonControl->AlwaysDown()) || !HandleAllocated()) return false;
  TMsg M;
  // The message is only looked at and stays in the queue for its receiver. The handle and the
  // pointer in it tell whether it was meant for this editor or this button.
  if (!PeekMessage(&M, Handle(), WM_USER, WM_USER, PM_NOREMOVE)) return false;
  return M.wParam == WPARAM(Handle()) && (M.lParam == LPARAM(this) || (EditButton && M.lParam == LPARAM(EditButton)));
}

// ---- MRU list -----------------------------------------------------------------------------------------------
TWinControl* TDBAxisGridInplaceEdit::CreateMRUListbox() {
  auto* L = new TMRUListboxEh(this);
  L->SetInternalResizing(true);
  auto Done = ScopeGuard([&] { L->SetInternalResizing(false); });
  L->SetVisible(false);
  L->SetCtl3D(false);
  L->SetParentCtl3D(false);
  // Sets only the flag; UpdateMRUList reads it and puts the items in order after each filtering.
  L->SetSorted(true);
  L->ListGrid()->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    MRUListMouseUp(S, B, Sh, X, Y);
  };
  return L;
}

TWinControl* TDBAxisGridInplaceEdit::GetMRUListControl() {
  if (!FMRUListControl) FMRUListControl = CreateMRUListbox();
  return FMRUListControl;
}

void TDBAxisGridInplaceEdit::MRUFilterItem(const String& AText, bool& Accept) {
  TMRUListEh* MRU = LiveMRUList(GetGrid(), FMRUList);
  Accept = MRUItemMatchesEh(MRU, AText, Text());
  // The handler gets the result of the normal match and can overturn it either way.
  if (MRU && MRU->OnFilterItem) MRU->OnFilterItem(this, Accept);
}

// Fills the MRU list with the items that match the current text and then opens it, adjusts it or
// closes it. It is called after each change by the user that the edit control reports.
void TDBAxisGridInplaceEdit::UpdateMRUList() {
  if (!LiveMRUList(GetGrid(), FMRUList)) return;
  auto* L = static_cast<TMRUListboxEh*>(GetMRUListControl());
  // The mark is saved because the new bounds below are not the user's doing; an earlier resize by
  // the user must still reach CloseMRUList.
  const bool Resized = L->SizeGripResized();
  L->SetInternalResizing(true);
  auto Done = ScopeGuard([&] { L->SetInternalResizing(false); });
  // The items are prepared once for each opening; further typing only filters them again.
  if (!FMRUList->DroppedDown()) FMRUList->PrepareActiveItems();
  if (!FMRUList->FilterItemsTo(L->Items(), Text())) {
    CloseMRUList(false);
    return;
  }
  // The list box keeps its items as they are added: a sorted list is put in order here.
  if (L->Sorted())
    if (auto* SL = dynamic_cast<TStringList*>(L->Items())) SL->Sort();
  const Integer Count = L->Items()->Count();
  L->SetItemHeight(L->GetTextHeight());
  const TRect E = GetCoreControlRect();
  // The list lines up with the text rectangle from side to side, but hangs from the full height of
  // the editor.
  const TRect Host(ClientToScreen(TPoint(E.Left, 0)), ClientToScreen(TPoint(E.Right, Height())));
  TPoint P;
  // An open list changes only its row count and place and keeps its width, so it does not jump
  // sideways while the user types.
  if (FMRUList->DroppedDown()) {
    if (Count == 0) {
      CloseMRUList(false);
      return;
    }
    L->SetRowCount(std::min(Count, FMRUList->Rows()));
    AdjustRectToMonitorWorkAreaEh(Host, L, 0, P);
    L->SetBounds(P.X, P.Y, L->Width(), L->Height());
    L->Show();
    L->SetSizeGripResized(Resized);
    return;
  }
  if (Count == 0) return;
  L->SetColor(Color());
  L->Font()->Assign(Font());
  // No item is marked at first, so Return straight after typing keeps the typed text: CloseMRUList
  // finds index -1 and takes nothing.
  L->SetItemIndex(-1);
  L->SetRowCount(std::min(Count, FMRUList->Rows()));
  // The stored width is used only where it exceeds that of the text rectangle.
  L->SetWidth(FMRUList->Width() > 0 && FMRUList->Width() > E.Width() ? FMRUList->Width() : E.Width());
  AdjustRectToMonitorWorkAreaEh(Host, L, 0, P);
  L->SetBounds(P.X, P.Y, L->Width(), L->Height());
  L->SetMasterFocusControl(EditCoreControl());
  L->Show();
  FMRUList->SetDroppedDown(true);
  L->SetSizeGripResized(false);
}

void TDBAxisGridInplaceEdit::CloseMRUList(bool Accept) {
  if (!FMRUListControl) return;
  auto* L = static_cast<TMRUListboxEh*>(FMRUListControl);
  if (!LiveMRUList(GetGrid(), FMRUList)) {
    // The bar went away with its settings: only the window is left to hide.
    FMRUList = nullptr;
    if (L->Visible()) L->SetVisible(false);
    return;
  }
  if (!FMRUList->DroppedDown()) return;
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  // Asked before the list is hidden, since hiding moves the focus away and the answer would be
  // lost.
  const bool HadFocus = WindowIsOrHolds(L, GetFocus());
  L->SetVisible(false);
  if (L->SizeGripResized()) {
    // A size dragged by the user is kept in the bar's settings for the next opening.
    FMRUList->SetRows(L->RowCount());
    FMRUList->SetWidth(L->Width());
  }
  if (HadFocus) EditCoreControl()->SetFocus();
  // Reset before the text is accepted, so that the change it causes does not meet a list still
  // marked as open.
  FMRUList->SetDroppedDown(false);
  if (!Accept || EditCoreControl()->ReadOnly()) return;
  const Integer I = L->ItemIndex();
  if (I < 0 || I >= L->Items()->Count()) return;
  // The value goes in as plain text and leaves the grid's key value as it was.
  AcceptText(L->Items()->Strings(I), 0, 0, Variant(), false);
  // A picked value is no typing: the list must not open again over it.
  FUserTextChanged = false;
  if (Focused()) SelectAll();
}

void TDBAxisGridInplaceEdit::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (Button != mbLeft || !FMRUListControl) return;
  auto* L = static_cast<TMRUListboxEh*>(FMRUListControl);
  // Only a release over the items takes one; elsewhere the list closes and the typed text stays.
  CloseMRUList(PtInRect(L->ListGrid()->ClientRect(), TPoint(X, Y)));
}
