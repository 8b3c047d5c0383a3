// The data-aware combo box: items with optional keys, incremental search with completion, stepping, the
// list-limited mode and the pop-up list.
#include <algorithm>

#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/editors/DBCtrlsEh.h"

IMPLEMENT_CLASS(TDropDownBoxEh, TPersistent)
IMPLEMENT_CLASS(TCustomDBComboBoxEh, TCustomDBEditEh)
IMPLEMENT_CLASS(TDBComboBoxEh, TCustomDBComboBoxEh)

void TDropDownBoxEh::Assign(TPersistent* Source) {
  // A source of another class, or a null one, fails the cast and goes to the base class, so the
  // fields below are read only from a real TDropDownBoxEh.
  auto* S = dynamic_cast<TDropDownBoxEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FAlign = S->FAlign;
  FRows = S->FRows;
  FWidth = S->FWidth;
  FSizable = S->FSizable;
}

TCustomDBComboBoxEh::TCustomDBComboBoxEh(TComponent* AOwner) : TCustomDBEditEh(AOwner) {
  FItems = std::make_unique<TStringList>();
  // Item texts compare without regard to case, while the keys below compare exactly: "a1" and "A1"
  // can be two keys, but as texts they find the same item.
  FItems->SetCaseSensitive(false);
  FItems->OnChange = [this](TObject* S) { ItemsChanged(S); };
  FKeyItems = std::make_unique<TStringListEh>();
  FKeyItems->SetCaseSensitive(true);
  FKeyItems->OnChange = [this](TObject* S) { KeyItemsChanged(S); };
  FVarValue = Null();
  FDropDownBox.reset(CreateDropDownBox());
  FDropDownBox->SetRows(7);
  // The edit base made its main button before this class's factory could answer.
  ReplaceEditButton();
}

TCustomDBComboBoxEh::~TCustomDBComboBoxEh() {
  // The flag goes up before the data source is detached, because DataChanged and both list
  // handlers return at once when they see it, and Change skips its item lookup. Without it a late
  // notification could work on lists that are about to go.
  FDestroying = true;
  SetDataSource(nullptr);
  if (FPopupListbox) FPopupListbox->SetVisible(false);
  // The handlers hold a plain pointer to this control, so they are cut off before the lists
  // themselves are freed.
  FItems->OnChange = nullptr;
  FKeyItems->OnChange = nullptr;
}

TDropDownBoxEh* TCustomDBComboBoxEh::CreateDropDownBox() { return new TDropDownBoxEh; }

TEditButtonEh* TCustomDBComboBoxEh::CreateEditButton() {
  return new TVisibleEditButtonEh(static_cast<TWinControl*>(this));
}

// ---- lists ------------------------------------------------------------------------------------------------

void TCustomDBComboBoxEh::UpdateItemsCount() {
  // One key is enough to switch to key mode, and the usable count is then the shorter of the two
  // lists. With 5 items and 3 keys it is 3, so the range checks elsewhere turn away items 3 and 4,
  // which have no key. It has to run before any index is worked out.
  FItemsCount = FItems->Count();
  FKeyBased = false;
  if (FKeyItems->Count() > 0) {
    FKeyBased = true;
    FItemsCount = std::min(FItems->Count(), FKeyItems->Count());
    SetNativeText(String());
  }
  // Whether the box is limited to the list can follow from the number of keys, so the read-only
  // state is worked out again with each recount.
  UpdateReadOnlyState();
}

void TCustomDBComboBoxEh::ItemsChanged(TObject*) {
  if (FDestroying) return;
  UpdateItemsCount();
  UpdateItemIndex();
  ResetMaxLength();
}

void TCustomDBComboBoxEh::KeyItemsChanged(TObject*) {
  if (FDestroying) return;
  UpdateItemsCount();
  UpdateItemIndex();
  ResetMaxLength();
  // The recount above empties the text when there are keys, so the value is shown again from its
  // source. That comes last because the key mode and the count decide how a value is turned into
  // text.
  DataChange(this);
}

// A limit in force is dropped in key mode: the field's size measures the key, and the item text
// shown in its place may well be longer. A box without a limit is left as it is.
void TCustomDBComboBoxEh::ResetMaxLength() {
  if (MaxLength() <= 0) return;
  if (FKeyBased)
    SetMaxLength(0);
  else
    TCustomDBEditEh::ResetMaxLength();
}

void TCustomDBComboBoxEh::SetCaseInsensitiveTextSearch(bool Value) {
  FCaseInsensitiveTextSearch = Value;
  FItems->SetCaseSensitive(!Value);
}

// An explicit setting wins. Otherwise the answer is derived: items alone leave the text free,
// adding keys limits it to the list, and an OnNotInList handler frees it again.
bool TCustomDBComboBoxEh::LimitTextToListValues() const {
  if (FLimitTextToListValuesStored) return FLimitTextToListValues;
  return FKeyItems->Count() > 0 && !OnNotInList;
}

void TCustomDBComboBoxEh::SetLimitTextToListValues(bool Value) {
  FLimitTextToListValues = Value;
  FLimitTextToListValuesStored = true;
  UpdateReadOnlyState();
}

void TCustomDBComboBoxEh::SetLimitTextToListValuesStored(bool Value) {
  if (Value == FLimitTextToListValuesStored) return;
  // The derived answer is frozen into the field while the stored flag is still down; with the two
  // lines swapped the getter would return the old field instead. Turning the flag off goes back to
  // deriving it.
  if (Value) FLimitTextToListValues = LimitTextToListValues();
  FLimitTextToListValuesStored = Value;
  UpdateReadOnlyState();
}

void TCustomDBComboBoxEh::UpdateReadOnlyState() {
  TCustomDBEditEh::UpdateReadOnlyState();
  // This only adds to what the base class decided. In limited mode the window takes no characters
  // itself; KeyPress and DefaultHandler turn typing and pasting into searches of the list.
  if (FItems && LimitTextToListValues()) SetNativeReadOnly(true);
}

// The index follows from the text, so this has to come after the text has changed. A text that
// matches no item gives -1.
void TCustomDBComboBoxEh::UpdateItemIndex() {
  FItemIndex = FItems->IndexOf(EditText());
  UpdatePopupItemIndex();
  UpdateImageIndex();
}

void TCustomDBComboBoxEh::UpdatePopupItemIndex() {
  // PopupForm creates the list on first use, so the test also keeps a mere change of index from
  // building a window that nobody has opened.
  if (FListVisible) PopupForm()->SetItemIndex(FItemIndex);
}

void TCustomDBComboBoxEh::DoGetItemsList() {
  // The handler is asked only while the list is empty, so searching, stepping and opening can each
  // call this without refilling a list that has items.
  if (FItems->Count() == 0 && OnGetItemsList) OnGetItemsList(this);
}

void TCustomDBComboBoxEh::InternalSetItemIndex(Integer Index) {
  // An unchanged index returns before the text is touched, which is why LocateText writes the text
  // itself after calling this. An index out of range, such as -1, means no item: the value becomes
  // null and the text empty.
  if (Index == FItemIndex) return;
  DoGetItemsList();
  if (Index < 0 || Index >= FItemsCount) {
    FItemIndex = -1;
    FVarValue = Null();
  } else {
    FItemIndex = Index;
    if (FKeyBased) FVarValue = Variant(FKeyItems->Strings(Index));
  }
  UpdateImageIndex();
  UpdatePopupItemIndex();
  // The base class method is called on purpose. This class's own InternalSetText would look the
  // text up again, and with two equal texts it would settle on the first one and its key.
  TCustomDBEditEh::InternalSetText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String());
}

void TCustomDBComboBoxEh::SetItemIndex(Integer Value) {
  if (ComponentState().Contains(csDesigning) && !DataIndepended()) return;
  // The data set has to be in edit state before the index changes. If storing the value then
  // fails, the link is reset, so the box does not go on showing an item that was not stored, and
  // the caller still gets the exception.
  if (!DataIndepended() && DataLink()->DataSet()) DataLink()->DataSet()->Edit();
  InternalSetItemIndex(Value);
  try {
    UpdateData();
  } catch (...) {
    DataLink()->Reset();
    throw;
  }
}

// ---- text and value ---------------------------------------------------------------------------------------

void TCustomDBComboBoxEh::InternalSetText(const String& AText) {
  // Without keys any text is accepted and the index follows it. With keys a text outside the
  // usable items is ignored and the old value stays. Given items "Open" and "Closed" with keys "O"
  // and "C", the text "closed" selects index 1 and makes the value "C".
  if (!FKeyBased) {
    TCustomDBEditEh::InternalSetText(AText);
    UpdateItemIndex();
    return;
  }
  const Integer I = FItems->IndexOf(AText);
  if (I < 0 || I >= FItemsCount) return;
  FItemIndex = I;
  UpdateImageIndex();
  UpdatePopupItemIndex();
  FVarValue = Variant(FKeyItems->Strings(I));
  TCustomDBEditEh::InternalSetText(AText);
}

void TCustomDBComboBoxEh::InternalSetValue(const Variant& AValue) {
  if (!FKeyBased) {
    TCustomDBEditEh::InternalSetValue(AValue);
    UpdateItemIndex();
    return;
  }
  // The value is kept even when its key is not in the list: the index is then -1 and the text
  // empty, but reading the value back still gives the key that was set.
  FVarValue = AValue;
  if (!VarIsNull(AValue) && !AValue.IsEmpty()) {
    FItemIndex = FKeyItems->IndexOf(SafeVarToStrEh(AValue));
    TCustomDBEditEh::InternalSetText(FItemIndex >= 0 && FItemIndex < FItemsCount ? FItems->Strings(FItemIndex)
                                                                                 : String());
  } else {
    FItemIndex = -1;
    TCustomDBEditEh::InternalSetText(String());
  }
  UpdateImageIndex();
  UpdatePopupItemIndex();
}

Variant TCustomDBComboBoxEh::GetVariantValue() {
  return FKeyBased ? FVarValue : TCustomDBEditEh::GetVariantValue();
}

bool TCustomDBComboBoxEh::IsValidChar(QChar InputChar) {
  // In key mode the typed characters belong to an item's text, not to the key, so the base class's
  // check does not apply to them.
  return FKeyBased || TCustomDBEditEh::IsValidChar(InputChar);
}

TAlignment TCustomDBComboBoxEh::DefaultAlignment() {
  return FKeyBased ? taLeftJustify : TCustomDBEditEh::DefaultAlignment();
}

// Text set by the program does not pass through Change: the item (and its image) is looked up here, so that the
// list opens on it and the arrows step from it.
void TCustomDBComboBoxEh::SetFreeText(const String& AText) {
  SetNativeText(AText);
  UpdateItemIndex();
}

void TCustomDBComboBoxEh::DataChanged() {
  if (FDestroying) return;
  TField* F = Field();
  if (F) {
    bool Handled = false;
    Variant V;
    if (OnGetFieldData) OnGetFieldData(this, V, Handled);
    // Key mode counts as editable even without the focus, because the field's plain text is needed
    // to find the key; the display text may be formatted and match none.
    const bool Editable = (FFocused && DataLink()->CanModify()) || FKeyBased;
    if (!Handled) {
      V = Editable ? Variant(F->Text()) : Variant(F->DisplayText());
      if (F->Alignment() != FAlignment) Invalidate();
      if (!FAssignedValues.Contains(evEditMaskEh) && TCustomMaskEdit::EditMask() != F->EditMask())
        TCustomMaskEdit::SetEditMask(F->EditMask());
      // The field's size becomes the limit only for string fields, when no limit is set yet, and
      // outside key mode, where it would cut item texts to the length of the key.
      if (!ComponentState().Contains(csDesigning) &&
          (F->DataType() == ftString || F->DataType() == ftWideString) && MaxLength() == 0 && !FKeyBased)
        SetMaxLength(F->Size());
    }
    if (Editable)
      InternalSetValue(Variant(SafeVarToStrEh(V)));
    else
      SetFreeText(SafeVarToStrEh(V));
  } else if (DataLink()->DataIndepended()) {
    if (!FAssignedValues.Contains(evEditMaskEh)) TCustomMaskEdit::SetEditMask(String());
    if (FKeyBased)
      InternalSetValue(DataLink()->DataIndependentValue);
    else
      SetFreeText(SafeVarToStrEh(DataLink()->DataIndependentValue));
  } else {
    if (!FAssignedValues.Contains(evEditMaskEh)) TCustomMaskEdit::SetEditMask(String());
    if (FKeyBased)
      SetNativeText(String());
    else
      SetFreeText(String());
  }
  UpdateReadOnlyState();
  // The text now equals its source, so both the control and the link are marked unmodified; left
  // set, the flags would make a mere display of data look like an edit.
  SetModified(false);
  DataLink()->SetModified(false);
  Invalidate();
}

void TCustomDBComboBoxEh::UpdateLinkData() {
  // Key mode sends the key, not the text on show, and a box on a field sends its value as a
  // string. A free box without a field hands over the text as it stands.
  if (!DataIndepended() || FKeyBased)
    DataLink()->SetText(SafeVarToStrEh(GetVariantValue()));
  else
    DataLink()->SetText(EditText());
}

void TCustomDBComboBoxEh::UpdateData() {
  if (OnNotInList && FItemIndex == -1) {
    bool Recheck = false;
    OnNotInList(this, EditText(), Recheck);
  }
  TCustomDBEditEh::UpdateData();
}

void TCustomDBComboBoxEh::Clear() {
  // With keys the value has to be cleared too, not just the text, or the old key would still be
  // stored.
  if (FKeyBased)
    SetValue(Null());
  else
    TCustomDBEditEh::Clear();
}

void TCustomDBComboBoxEh::UpdateImageIndex() {
  if (!FItems) return;
  // An item shows the image with its own index unless the handler changes it through its last
  // argument: item 2 gets image 2 by default.
  FDefaultItemIndex = FItemIndex;
  if (OnGetItemImageIndex) OnGetItemImageIndex(this, FItemIndex, FDefaultItemIndex);
  TCustomDBEditEh::UpdateImageIndex();
}

String TCustomDBComboBoxEh::GetDisplayTextForPaintCopy() {
  if (ComponentState().Contains(csDesigning) && !DataLink()->Active()) return Name();
  // A paint copy draws some other record, so the text comes from the field and not from the edit.
  // In key mode a key that is unknown, or has no item, is drawn as an empty text.
  if (ControlState().Contains(csPaintCopy) && Field()) {
    String S;
    if (FKeyBased) {
      const Integer I = FKeyItems->IndexOf(Field()->Text());
      if (I >= 0 && I < FItemsCount) S = FItems->Strings(I);
    } else {
      S = Field()->DisplayText();
    }
    // The letter case is applied by hand, since this text does not come out of the edit window.
    if (CharCase() == ecUpperCase) S = S.toUpper();
    if (CharCase() == ecLowerCase) S = S.toLower();
    return S;
  }
  return EditText();
}

// ---- searching --------------------------------------------------------------------------------------------

bool TCustomDBComboBoxEh::LocateText(const String& AText, bool Partial) {
  // Looks a text up in the list, whole or as a prefix, and on a match selects the item and
  // completes the text. The result says whether the found index differs from the old one, so a
  // match on the current item gives false, as does an exception, after which the old item is put
  // back.
  if (!EditCanModify()) return false;
  const Integer Old = FItemIndex;
  Integer I = -1;
  try {
    TLocateOptions Opts;
    if (Partial) Opts << loPartialKey;
    I = StringsLocateEh(FItems.get(), AText, Opts);
    // The exact search goes first so that matching case wins: with "apple" and "Apple" in the
    // list, "Ap" finds "Apple", and "AP" falls through to the second search.
    if (I < 0 && FCaseInsensitiveTextSearch) I = StringsLocateEh(FItems.get(), AText, Opts + loCaseInsensitive);
    // A match beyond the usable count has no key to go with it and is treated as no match.
    if (I >= FItemsCount) I = -1;
    if (I >= 0) {
      InternalSetItemIndex(I);
      SetNativeText(FItems->Strings(I));
      FDataLink->Modified();
      // The completed tail is selected backwards: the caret stays after what was typed.
      SetSelStart(Integer(EditText().size()));
      // For "Ap" completed to "Apple" the start is 5 and the length 2 - 5 = -3, which leaves "ple"
      // selected for the next character to replace.
      SetSelLength(Integer(AText.size()) - SelStart());
    } else if (!LimitTextToListValues()) {
      // Free text stays as typed and only the index follows it. In limited mode nothing changes,
      // so a character that fits no item is dropped.
      UpdateItemIndex();
    }
  } catch (const Exception&) {
    InternalSetItemIndex(Old);
    return false;
  }
  return I != Old;
}

void TCustomDBComboBoxEh::ProcessTypedText(const String& AText) {
  if (!(Field() || DataIndepended()) || !EditCanModify()) return;
  // Backspace deletes nothing here; it extends the selection backwards, so the next search starts
  // from a shorter prefix. With "ple" of "Apple" selected the selection becomes 4 characters, and
  // the next letter typed is searched for after "A". Once everything is selected, it goes back to
  // the last character.
  if (AText == QStringLiteral("\b")) {
    const Integer Len = Integer(EditText().size());
    const Integer SL = std::abs(SelLength());
    if (SL >= Len) {
      SetSelStart(Len);
      SetSelLength(-1);
    } else {
      SetSelStart(Len);
      SetSelLength(-(SL + 1));
    }
    return;
  }
  // The completed tail lies after the selection start and so is left out: the search is for what
  // the user typed plus the new characters.
  const String Search = EditText().left(SelStart()) + AText;
  DoGetItemsList();
  if (!Search.isEmpty()) LocateText(Search, true);
}

// ---- keys, mouse and stepping -----------------------------------------------------------------------------

void TCustomDBComboBoxEh::SelectNextValue(bool IsPrior) {
  if (!EditCanModify()) return;
  DoGetItemsList();
  const Integer Old = FItemIndex;
  Integer I = Old;
  // Stepping stops at both ends. With 4 items and none chosen, up goes to item 3 and down to item
  // 0; down from item 3 stays there. In an empty list up also gives -1, which equals the old
  // index, and nothing happens.
  if (IsPrior) {
    if (I > 0)
      --I;
    else if (I < 0)
      I = FItemsCount - 1;
  } else if (I < FItemsCount - 1) {
    ++I;
  }
  if (I == Old) return;
  InternalSetItemIndex(I);
  FDataLink->Modified();
  SelectAll();
}

void TCustomDBComboBoxEh::KeyDown(Word& Key, TShiftState Shift) {
  if (FListVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    CloseUp(Key == VK_RETURN);
    Key = 0;
    return;
  }
  TCustomDBEditEh::KeyDown(Key, Shift);
  if (Key == 0) return;
  if ((Key == VK_UP || Key == VK_DOWN) && !Shift.Contains(ssAlt) && !FReadOnly && !FListVisible) {
    // In a word-wrapped box the arrows belong to the caret unless the whole text is selected.
    if (WordWrap() && SelLength() != Integer(EditText().size())) return;
    SelectNextValue(Key == VK_UP);
    Key = 0;
    return;
  }
  if (LimitTextToListValues()) {
    // The window is read-only in limited mode, so Delete has to clear the value here. A required
    // field keeps its value, since it could not be stored as null.
    if (Key == VK_DELETE && !FReadOnly && EditCanModify() && (!Field() || !Field()->Required() || DataIndepended())) {
      InternalSetValue(Null());
      FDataLink->Modified();
      Key = 0;
    } else if (Key == 'V' && Shift == TShiftState{ssCtrl} && !FReadOnly) {
      Perform(WM_PASTE, 0, 0);
      Key = 0;
    }
  }
}

void TCustomDBComboBoxEh::KeyPress(Char& Key) {
  const char16_t C = Key.unicode();
  // The list opens before the character is searched for, so the search already moves the selection
  // in the open list.
  if (C >= 32 && FDropDownBox->AutoDrop() && !FListVisible) DropDown();
  if (LimitTextToListValues()) {
    if (C >= 32) {
      // The key is turned into a search and then cleared, so the base class does not see it.
      // Control characters other than Backspace go on to the base class below.
      if (!FReadOnly) ProcessTypedText(GetCompleteKeyPress().isEmpty() ? String(Key) : GetCompleteKeyPress());
      Key = QChar();
      return;
    }
    if (C == 8) {
      if (!FReadOnly) ProcessTypedText(QStringLiteral("\b"));
      Key = QChar();
      return;
    }
  }
  TCustomDBEditEh::KeyPress(Key);
  if (!Key.isNull() && FFocused) TypeCharAndComplete(Key);
}

void TCustomDBComboBoxEh::DefaultHandler(void* Message) {
  TMessage& M = *static_cast<TMessage*>(Message);
  if (M.Msg == WM_PASTE && LimitTextToListValues()) {
    // Pasting in limited mode searches for the clipboard's text like typed characters. The message
    // is swallowed either way, so other clipboard contents do nothing.
    if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT))
      ProcessTypedText(Clipboard()->AsText());
    return;
  }
  if (M.Msg == WM_CLEAR && FKeyBased) {
    if (EditCanModify()) {
      InternalSetValue(Null());
      FDataLink->Modified();
    }
    return;
  }
  TCustomDBEditEh::DefaultHandler(Message);
}

// Free-mode completion after the window took the character.
void TCustomDBComboBoxEh::CharTyped(QChar Ch) {
  if (LimitTextToListValues()) return;
  if (Ch.isNull() || Ch == u'.' || GetShiftStateEh().Contains(ssCtrl) || !FFocused) return;
  const Integer Len = Integer(EditText().size());
  // With the caret at the end, the text so far is completed as a prefix. Typed inside the text, a
  // character leads only to a search for a whole item, so the rest of the text is not replaced by
  // a guess.
  if (SelStart() == Len && SelLength() == 0 && Ch.unicode() != 8) {
    ProcessTypedText(String());
    return;
  }
  const Integer Caret = SelStart();
  DoGetItemsList();
  if (LocateText(EditText(), false)) {
    SetSelStart(Integer(EditText().size()));
    SetSelLength(Caret - SelStart());
  }
}

void TCustomDBComboBoxEh::Change() {
  // While FInternalTextSetting is up the index is left to the code that sets the text; a lookup
  // here could swap the chosen item for an earlier one with the same text.
  if (!FDestroying && FItems && !FInternalTextSetting) UpdateItemIndex();
  TCustomDBEditEh::Change();
}

void TCustomDBComboBoxEh::CMMouseWheel(TCMMouseWheel& Message) {
  if (FListVisible && FPopupListbox && !FWheelEventInListbox) {
    // The flag stops a second round should the grid hand the wheel message back to this control,
    // and the guard lowers it even when an exception passes through.
    FWheelEventInListbox = true;
    auto Done = ScopeGuard([&] { FWheelEventInListbox = false; });
    if (PopupForm()->ListGrid()->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
      Message.Result = 1;
      return;
    }
  }
  TCustomDBEditEh::CMMouseWheel(Message);
  if (Message.Result != 0) return;
  // The data set is asked for edit state only when the wheel is really going to step the value: no
  // modifier keys and not read-only.
  if (!Message.ShiftState().Empty() || FReadOnly || !FDataLink->Edit()) return;
  if (Message.WheelDelta() == 0) return;
  SelectNextValue(Message.WheelDelta() > 0);
  Message.Result = 1;
}

void TCustomDBComboBoxEh::DoEditButtonDefaultDown(TEditButtonEh* Button, TEditButtonControlEh* Control,
                                                  bool TopButton, bool&, bool& Handled) {
  if (Button->Style() == ebsUpDownEh || Button->Style() == ebsAltUpDownEh) {
    if (!FReadOnly && FDataLink->Edit()) SelectNextValue(TopButton);
    Handled = true;
    return;
  }
  if (FListVisible) return;
  if (Control) Control->SetAlwaysDown(true);
  if (FMRUList->DroppedDown()) FMRUList->CloseUp(false);
  DropDown(Button);
  // The click that ends this press must not close the list the press has just opened.
  FNoClickCloseUp = true;
  Handled = true;
}

// Left empty because the press has already done the work in DoEditButtonDefaultDown.
void TCustomDBComboBoxEh::DoEditButtonDefaultClick(TEditButtonEh*, TEditButtonControlEh*, bool&) {}

void TCustomDBComboBoxEh::WndProc(TMessage& Message) {
  const bool Move = Message.Msg == WM_MOUSEMOVE || Message.Msg == WM_NCMOUSEMOVE;
  const bool Up = Message.Msg == WM_LBUTTONUP || Message.Msg == WM_NCLBUTTONUP;
  // Lets the user press on the box, drag into the open list and release there. A release counts
  // only once the list is tracking; a move also starts it while the left button is held.
  if ((Move || Up) && FListVisible && (FListTracking || (Move && (MouseCapture() || IsMouseButtonDownEh(mbLeft))))) {
    // Outside the client area the window system reports moves and the release in screen coordinates.
    const TPoint LP(SmallInt(LoWord(UInt64(Message.LParam))), SmallInt(HiWord(UInt64(Message.LParam))));
    const bool NonClient = Message.Msg == WM_NCMOUSEMOVE || Message.Msg == WM_NCLBUTTONUP;
    if (PassMouseToList(NonClient ? LP : ClientToScreen(LP), Up)) return;
  }
  if (FListVisible && (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)) {
    const Word K = Word(Message.WParam);
    TEditButtonControlEh* Ctl = nullptr;
    const bool ButtonKey = FindEditButtonByShortCut(ShortCut(K, GetShiftStateEh()), Ctl) != nullptr;
    const bool Ctrl = GetShiftStateEh().Contains(ssCtrl);
    // The focus stays in the edit while the list is open, so the navigation keys are passed on to
    // it. Home and End go there only with Ctrl, which leaves them to the caret otherwise, and a
    // key that is an edit button's shortcut stays with the button.
    if (!ButtonKey &&
        (K == VK_PRIOR || K == VK_NEXT || K == VK_UP || K == VK_DOWN || ((K == VK_HOME || K == VK_END) && Ctrl))) {
      PopupForm()->ListGrid()->Perform(Message.Msg, Message.WParam, Message.LParam);
      return;
    }
  }
  // Claimed here, Enter and Escape reach KeyDown and close the list, instead of going to the
  // form's default or cancel button.
  if (Message.Msg == CM_WANTSPECIALKEY && FListVisible &&
      (Word(Message.WParam) == VK_RETURN || Word(Message.WParam) == VK_ESCAPE)) {
    Message.Result = 1;
    return;
  }
  // In limited mode the text area works as a button. The mouse messages are swallowed, so what the
  // window would have done with them is done by hand: taking the focus on a press and raising the
  // context menu on a right release.
  if (LimitTextToListValues() && Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK) {
    const TPoint P(SmallInt(LoWord(UInt64(Message.LParam))), SmallInt(HiWord(UInt64(Message.LParam))));
    if (Message.Msg == WM_LBUTTONDOWN && Enabled() && FDataLink->Active() &&
        !PtInRect(GetEditButtonsRect(), P)) {
      if (FListVisible) {
        CloseUp(false);
      } else {
        if (!Focused() && CanFocus()) SetFocus();
        DropDown();
        FNoClickCloseUp = true;
      }
    } else if (Message.Msg == WM_RBUTTONUP) {
      const TPoint S = ClientToScreen(P);
      Perform(WM_CONTEXTMENU, WPARAM(Handle()), MAKELPARAM(Word(S.X), Word(S.Y)));
    }
    return;
  }
  TCustomDBEditEh::WndProc(Message);
  if (Message.Msg == WM_KILLFOCUS && FListVisible) {
    const HWND To = reinterpret_cast<HWND>(Message.WParam);
    TWinControl* L = FPopupListbox;
    // The focus may move into the list or one of its child windows without closing it; anywhere
    // else counts as leaving, and nothing is accepted.
    if (!(L && L->HandleAllocated() && (To == L->Handle() || (To && IsChild(L->Handle(), To))))) CloseUp(false);
  }
}

void TCustomDBComboBoxEh::CMCancelMode(TCMCancelMode& Message) {
  TCustomDBEditEh::CMCancelMode(Message);
  TControl* S = Message.Sender();
  // A press inside the box or its own children is no reason to close; the same holds for the list,
  // tested next.
  if (!FListVisible || S == this || (S && ContainsControl(S))) return;
  if (FPopupListbox && (S == FPopupListbox || (S && FPopupListbox->ContainsControl(S)))) return;
  CloseUp(false);
}

// ---- pop-up list ------------------------------------------------------------------------------------------

TWinControl* TCustomDBComboBoxEh::PopupListbox() {
  if (!FPopupListbox) {
    TWinControl* L = nullptr;
    if (FPopupListboxClass) L = dynamic_cast<TWinControl*>(FPopupListboxClass->CreateInstance(this));
    if (!L) L = new TPopupListboxFormEh(this);
    L->SetVisible(false);
    L->SetCtl3D(true);
    // A form is a window of its own, while a plain control needs a parent before it can have a
    // window.
    if (!dynamic_cast<TCustomForm*>(L)) L->SetParent(this);
    if (auto* F = dynamic_cast<TPopupListboxFormEh*>(L)) {
      F->ListGrid()->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
        ListMouseUp(S, B, Sh, X, Y);
      };
      F->SetOnGetImageIndex([this](TObject*, Integer Index, Integer& Image) {
        if (OnGetItemImageIndex) OnGetItemImageIndex(this, Index, Image);
      });
    }
    FPopupListbox = L;
  }
  return FPopupListbox;
}

// The cast is unchecked, so a class set in FPopupListboxClass has to descend from
// TPopupListboxFormEh.
TPopupListboxFormEh* TCustomDBComboBoxEh::PopupForm() { return static_cast<TPopupListboxFormEh*>(PopupListbox()); }

void TCustomDBComboBoxEh::ListMouseUp(TObject*, TMouseButton Button, TShiftState, Integer X, Integer Y) {
  if (Button != mbLeft) return;
  TPopupListboxFormEh* F = PopupForm();
  // A release over the rows accepts the item, and one outside them cancels.
  if (F->IsMouseUpCloseListbox()) CloseUp(PtInRect(F->ListGrid()->ClientRect(), TPoint(X, Y)));
}

bool TCustomDBComboBoxEh::PassMouseToList(const TPoint& Screen, bool Up) {
  if (!FListVisible || !FPopupListbox) {
    FListTracking = false;
    return false;
  }
  TPopupListboxGridEh* G = PopupForm()->ListGrid();
  const TPoint P = G->ScreenToClient(Screen);
  const LPARAM At = MAKELPARAM(Word(P.X), Word(P.Y));
  // Once tracking has begun, moves and the release go to the grid in its own coordinates. The flag
  // is lowered before the release is sent, because that release can close the list through
  // ListMouseUp.
  if (FListTracking) {
    if (Up) {
      FListTracking = false;
      G->Perform(WM_LBUTTONUP, 0, At);
    } else {
      G->Perform(WM_MOUSEMOVE, MK_LBUTTON, At);
    }
    return true;
  }
  if (Up || !PtInRect(G->ClientRect(), P)) return false;
  // The edit (or the button) gives up its press, and the list takes it where the pointer entered.
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  SetMouseCapture(false);
  FListTracking = true;
  G->Perform(WM_LBUTTONDOWN, MK_LBUTTON, At);
  return true;
}

void TCustomDBComboBoxEh::EditButtonMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  TCustomDBEditEh::EditButtonMouseMove(Sender, Shift, X, Y);
  auto* C = dynamic_cast<TControl*>(Sender);
  if (C && (FListTracking || Shift.Contains(ssLeft))) PassMouseToList(C->ClientToScreen(TPoint(X, Y)), false);
}

void TCustomDBComboBoxEh::EditButtonMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X,
                                            Integer Y) {
  auto* C = dynamic_cast<TControl*>(Sender);
  if (FListTracking && Button == mbLeft && C) {
    // The release picks in the list; the button's own click must not close it again.
    FNoClickCloseUp = true;
    PassMouseToList(C->ClientToScreen(TPoint(X, Y)), true);
    return;
  }
  TCustomDBEditEh::EditButtonMouseUp(Sender, Button, Shift, X, Y);
}

void TCustomDBComboBoxEh::DropDown(TEditButtonEh* EditButton) {
  if (FListVisible) return;
  if (!EditButton) EditButton = GetFirstDefaultActionEditButton();
  if (EditButton) SetDroppedDownButton(EditButton, GetEditButtonControlByEditButton(EditButton));
  // The handler runs before the items are handed to the list, so it can still fill or change them;
  // DoGetItemsList then gets its chance if there are none.
  if (OnDropDown) OnDropDown(this);
  TPopupListboxFormEh* L = PopupForm();
  L->HandleNeeded();
  DoGetItemsList();
  L->SetColor(GetPopupListboxColor());
  L->Font()->Assign(GetPopupListboxFont());
  L->SetImageList(Images());
  Integer IH = L->GetTextHeight();
  if (Images() && FEditImage->UseImageHeight() && IH <= Images()->Height()) IH = Images()->Height();
  L->SetItemHeight(IH);
  L->SetItems(FItems.get());
  if (FItemIndex < L->Count()) L->SetItemIndex(FItemIndex);
  Integer Rows = FDropDownBox->Rows();
  // A width of -1 fits the widest item: 100 pixels of text with 16-pixel images make 100 + 16 + 9
  // = 125, plus the borders. A positive width is taken as it is and 0 means the width of the box,
  // which is also the least the list gets.
  if (FDropDownBox->Width() == -1) {
    Integer W = 0;
    for (Integer I = 0; I < FItemsCount; ++I) W = std::max(W, MeasureCanvas()->TextWidth(FItems->Strings(I)));
    W += Images() ? Images()->Width() + 9 : 5;
    L->SetClientWidth(W + 2 * L->GetBorderSize());
  } else if (FDropDownBox->Width() >= 1) {
    L->SetWidth(FDropDownBox->Width());
  } else {
    L->SetWidth(Width());
  }
  if (L->Width() < Width()) L->SetWidth(Width());
  // The list shrinks to its items but keeps one row: 3 items with 7 rows set give 3 rows, and an
  // empty list gives 1.
  if (L->Count() < Rows) Rows = std::max<Integer>(L->Count(), 1);
  L->SetRowCount(Rows);
  L->SetSizeGripAlwaysShow(FDropDownBox->Sizable());
  Integer Align = Integer(FDropDownBox->Align());
  if (UseRightToLeftAlignment() && Align != daCenter) Align = Align == daLeft ? daRight : daLeft;
  TPoint P;
  GetDropDownControlPosEh(this, L, Align, P);
  L->SetBounds(P.X, P.Y, L->Width(), L->Height());
  // The item was chosen before the list had its size (the first time, that of a new window): it is brought into
  // the rows the list shows now.
  if (FItemIndex >= 0 && FItemIndex < L->Count()) {
    TPopupListboxGridEh* G = L->ListGrid();
    // With 7 rows shown from the top, item 9 moves the top to 9 - 7 + 1 = 3, so it appears in the
    // last row.
    const Integer Shown = std::max<Integer>(G->VisibleRowCount(), 1);
    if (FItemIndex < G->GetTopIndex())
      G->SetTopIndex(FItemIndex);
    else if (FItemIndex >= G->GetTopIndex() + Shown)
      G->SetTopIndex(FItemIndex - Shown + 1);
  }
  L->SetMasterFocusControl(this);
  L->Show();
  FListVisible = true;
  // Cleared after the list is shown, so that only a resize by the user makes CloseUp remember the
  // new size.
  L->SetSizeGripResized(false);
  FDroppedDown = true;
}

void TCustomDBComboBoxEh::CloseUp(bool Accept) {
  if (!FListVisible) return;
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  TPopupListboxFormEh* L = PopupForm();
  // Read before hiding, since a hidden window no longer has the focus.
  const bool HadFocus = L->Focused();
  L->SetVisible(false);
  if (L->SizeGripResized()) {
    FDropDownBox->SetRows(L->RowCount());
    FDropDownBox->SetWidth(L->Width());
  }
  if (HadFocus && CanFocus()) SetFocus();
  FListVisible = false;
  FListTracking = false;
  ResetDroppedDownButton();
  TCustomDBEditEh::CloseUp(Accept);
  // OnClosingUp runs while the box still has its old value, OnCloseUp after an accepted item was
  // taken over. The list is hidden but not freed, so its index can still be read in between.
  if (OnClosingUp) OnClosingUp(this, Accept);
  if (Accept && !FReadOnly && FDataLink->Edit()) {
    InternalSetItemIndex(L->ItemIndex());
    FDataLink->Modified();
    if (Focused()) SelectAll();
  }
  if (OnCloseUp) OnCloseUp(this, Accept);
}

PUBLISHED_BEGIN(TDBComboBoxEh)
PUBLISH_PROPERTY(DataField, &TDBComboBoxEh::DataField, &TDBComboBoxEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBComboBoxEh::DataSource, &TDBComboBoxEh::SetDataSource);
PUBLISH_PROPERTY(Items, &TDBComboBoxEh::Items, &TDBComboBoxEh::SetItems);
PUBLISH_PROPERTY(KeyItems, &TDBComboBoxEh::KeyItems, &TDBComboBoxEh::SetKeyItems);
PUBLISH_PROPERTY(CaseInsensitiveTextSearch, &TDBComboBoxEh::CaseInsensitiveTextSearch,
                 &TDBComboBoxEh::SetCaseInsensitiveTextSearch)
    .Default(true);
PUBLISH_PROPERTY(Flat, &TDBComboBoxEh::Flat, &TDBComboBoxEh::SetFlat).Default(false);
// Written out only when it was set explicitly; otherwise the value goes on being derived from the
// keys and the OnNotInList handler.
PUBLISH_PROPERTY(LimitTextToListValues, &TDBComboBoxEh::LimitTextToListValues,
                 &TDBComboBoxEh::SetLimitTextToListValues)
    .Stored([](TDBComboBoxEh* E) { return E->LimitTextToListValuesStored(); });
PUBLISH_PROPERTY(EditButtons, &TDBComboBoxEh::EditButtons, &TDBComboBoxEh::SetEditButtons);
PUBLISH_PROPERTY(ReadOnly, &TDBComboBoxEh::ReadOnly, &TDBComboBoxEh::SetReadOnly).Default(false);
PUBLISHED_END

namespace {
// The constant exists for its initializer, which registers the class when the program loads, so
// that it can be found by name.
const bool DBCtrlsEhComboRegistered = [] {
  RegisterClasses({TDBComboBoxEh::StaticClass()});
  return true;
}();
}  // namespace
