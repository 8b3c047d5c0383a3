// Editor mode of the grid engine and the in-place cell editor (a container with a borderless mask edit).
#include <algorithm>

#include "framework/controls/Ime.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysLocale.h"
#include "grid/engine/GridsEh.h"

// ---- editor mode ----------------------------------------------------------------------------------------------
bool TCustomGridEh::CanEditShow() {
  // The editor needs an allocated grid handle and, unless goAlwaysShowEditorEh is set, a grid that
  // is the active control. Row selection rules it out even when editing is on.
  return FOptions.Contains(goEditingEh) && !FOptions.Contains(goRowSelectEh) && FEditorMode &&
         !ComponentState().Contains(csDesigning) && HandleAllocated() &&
         (FOptions.Contains(goAlwaysShowEditorEh) || IsActiveControl());
}

TRect TCustomGridEh::CellEditRect(Integer ACol, Integer ARow) {
  TRect r = CalcCellRect(ACol, ARow);
  const bool rtl = UseRightToLeftAlignment();
  // The grid line is taken off when the rectangle has the full column width; a narrower one is
  // clipped, and its edge need not be the cell's edge. A 100 pixel column with a 1 pixel line
  // leaves 99 for the editor. In right-to-left layout the line is on the left.
  if (IsCellLineVisible(ACol, ARow, cbtRightEh) && r.Width() == ColWidths(ACol)) {
    if (rtl)
      r.Left += FGridLineWidth;
    else
      r.Right -= FGridLineWidth;
  }
  if (IsCellLineVisible(ACol, ARow, cbtBottomEh)) r.Bottom -= FGridLineWidth;
  return r;
}

bool TCustomGridEh::IsEditorKeyForGrid(Word Key, TShiftState Shift) {
  // The core control's KeyDown asks this first; true means the grid handles the key and the edit
  // does not.
  switch (Key) {
    case VK_TAB:
      return !Shift.Contains(ssAlt);
    case VK_ESCAPE:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
      return true;
    case VK_INSERT:
      // Insert with Shift, Ctrl or Alt stays with the editor, where Shift+Insert pastes.
      return !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    case VK_DELETE:
      return Shift.Contains(ssCtrl);
    default:
      break;
  }
  // From here on the four horizontal keys are judged. They stay with the editor unless it is
  // permanently shown, as the user then needs a way out of the cell by arrow.
  if (!FOptions.Contains(goAlwaysShowEditorEh) || !FInplaceEdit) return false;
  if (Key != VK_END && Key != VK_RIGHT && Key != VK_HOME && Key != VK_LEFT) return false;
  if (Shift.Contains(ssCtrl)) return true;
  TInplaceEditCoreControl* core = FInplaceEdit->EditCoreControl();
  const Integer len = Integer(core->Text().size());
  const Integer caret = GetCaretCharIndexEh(core);
  Integer selStart = 0, selEnd = 0;
  if (core->HandleAllocated()) GetEditSelEh(core->Handle(), selStart, selEnd);
  const bool noSel = selStart == selEnd;
  const bool allSel = selStart == 0 && selEnd == len;
  // The key leaves the cell when the caret has nowhere further to go. In "abc", Right with the
  // caret at 3 and no selection goes to the grid; with the caret at 1 it moves within the text.
  if (Key == VK_END || Key == VK_RIGHT) return caret == len && (noSel || allSel);
  // With the whole text selected, Left and Home leave the cell whichever end the caret is at, so a
  // freshly selected cell can be left at once.
  return (caret == 0 && (noSel || allSel)) || (caret == len && allSel);
}

TInplaceEdit* TCustomGridEh::CreateEditor() { return new TInplaceEdit(this); }

void TCustomGridEh::ShowEditor() {
  FEditorMode = true;
  UpdateEdit();
}

void TCustomGridEh::HideEditor() {
  if (!FEditorMode) return;
  FEditorMode = false;
  HideEdit();
}

void TCustomGridEh::SetEditorMode(bool Value) {
  if (Value) {
    ShowEditor();
    // Loading a cell selects all its text, and this undoes it. The editor may still be missing
    // here if CanEditShow refused.
    if (FInplaceEdit) FInplaceEdit->Deselect();
  } else {
    HideEditor();
  }
}

bool TCustomGridEh::EnsureInplaceEdit() {
  // True means just created, which tells UpdateEdit to load the cell without first posting an
  // older text.
  if (FInplaceEdit) return false;
  FInplaceEdit = CreateEditor();
  FInplaceEdit->SetGrid(this);
  FInplaceEdit->SetParent(this);
  FInplaceEdit->SetAutoSelect(false);
  return true;
}

void TCustomGridEh::UpdateEdit() {
  if (!CanEditShow()) {
    HideEdit();
    return;
  }
  auto load = [&] {
    // The loaded cell is remembered apart from the current one, so UpdateText can still post to it
    // after the current cell has moved on.
    FInplaceCol = FCurCell.X;
    FInplaceRow = FCurCell.Y;
    FInplaceEdit->UpdateContents();
    // Read after UpdateContents, which sets the limit for this cell; a maximum length of -1 makes
    // the text unchangeable.
    FCanEditModify = FInplaceEdit->MaxLength() != -1;
    FInplaceEdit->SelectAll();
  };
  if (EnsureInplaceEdit()) {
    load();
  } else if (FCurCell.X != FInplaceCol || FCurCell.Y != FInplaceRow) {
    // The old text must be posted before load overwrites FInplaceCol and FInplaceRow, or it would
    // go to the new cell.
    HideEdit();
    load();
  }
  // Checked again because posting and loading may have changed the state the first check relied
  // on.
  if (CanEditShow()) FInplaceEdit->Move(CellEditRect(FCurCell.X, FCurCell.Y));
}

void TCustomGridEh::HideEdit() {
  if (!FInplaceEdit) return;
  // The editor is detached and hidden even when posting its text fails.
  auto Detach = ScopeGuard([&] {
    FInplaceCol = -1;
    FInplaceRow = -1;
    FInplaceEdit->Hide();
  });
  // Runs before the guard, so the cell indexes are still valid while the text is posted.
  UpdateText();
}

void TCustomGridEh::UpdateText() {
  // An index of -1 means the editor belongs to no cell, and its text is then not posted.
  if (FInplaceCol != -1 && FInplaceRow != -1 && FInplaceEdit)
    SetEditText(FInplaceCol, FInplaceRow, FInplaceEdit->Text());
}

void TCustomGridEh::InvalidateEditor() {
  // Clearing the indexes first makes UpdateEdit see a different cell and reload it, while the
  // UpdateText inside HideEdit posts nothing: the text in the editor is dropped in favour of the
  // grid's.
  FInplaceCol = -1;
  FInplaceRow = -1;
  UpdateEdit();
}

// The key that opens the editor is its first character, handed over at once: posted, it would come after the keys
// typed next that already wait in the queue ("Болт" stored as "олтБ" when the keys come faster than they are read).
void TCustomGridEh::ShowEditorChar(Char Ch) {
  ShowEditor();
  // The container's WndProc passes WM_CHAR on to the core control. If the editor could not be
  // shown, the character is dropped.
  if (FInplaceEdit && FInplaceEdit->Visible())
    SendMessage(FInplaceEdit->Handle(), WM_CHAR, WPARAM(Ch.unicode()), 0);
}

void TCustomGridEh::ColWidthsChanged() {
  // Moving the editor needs cell rectangles, so it waits until the axis positions are up to date.
  if (AxesRolPositionsActual()) UpdateEdit();
}

void TCustomGridEh::RowHeightsChanged() {
  if (AxesRolPositionsActual()) UpdateEdit();
}

void TCustomGridEh::FocusControlInternal(TWinControl* Control) {
  // While the flag is set, WMSetFocus and WMKillFocus neither show nor hide the editor; the guard
  // clears it even on an exception.
  FInternalFocusResetting = true;
  auto Reset = ScopeGuard([&] { FInternalFocusResetting = false; });
  SetFocusEh(Control->Handle());
}

void TCustomGridEh::WMChar(TWMKey& Message) {
  const Word ch = Message.CharCode();
  // Backspace (8) and characters from 32 up open the editor; Tab (9), Enter (13) and Escape (27)
  // go on to the base class.
  if (FOptions.Contains(goEditingEh) && (ch == 8 || ch >= 32) && CanEditModify()) {
    ShowEditorChar(QChar(char16_t(ch)));
    return;
  }
  TCustomControlEh::Dispatch(&Message);
}

void TCustomGridEh::WMSetFocus(TWMSetFocus& Message) {
  FFocused = true;
  TCustomControlEh::Dispatch(&Message);
  if (FInternalFocusResetting) return;
  // Focus coming back from the editor does not count as entering the grid. Hide relies on this: it
  // returns the focus to the grid first, and an UpdateEdit here could show the editor again.
  if (FInplaceEdit && FInplaceEdit->HandleAllocated() &&
      (Message.FocusedWnd() == FInplaceEdit->Handle() ||
       IsChildEh(FInplaceEdit->Handle(), Message.FocusedWnd())))
    return;
  Invalidate();
  UpdateEdit();
}

void TCustomGridEh::WMKillFocus(TWMKillFocus& Message) {
  FFocused = false;
  TCustomControlEh::Dispatch(&Message);
  Invalidate();
  if (FInternalFocusResetting || !FInplaceEdit) return;
  // The message may name no window, so the present focus is asked as well.
  HWND to = Message.FocusedWnd() ? Message.FocusedWnd() : GetFocus();
  if (FInplaceEdit->HandleAllocated() && to && (to == FInplaceEdit->Handle() || IsChildEh(FInplaceEdit->Handle(), to)))
    return;
  // The text is posted and the editor hidden, but FEditorMode stays set, so the UpdateEdit in
  // WMSetFocus can show it again.
  HideEdit();
}

void TCustomGridEh::CMFontChanged(TMessage& Message) {
  if (FInplaceEdit) FInplaceEdit->Font()->Assign(Font());
  TCustomControlEh::Dispatch(&Message);
}

// ---- TInplaceEdit -------------------------------------------------------------------------------------------------
TInplaceEdit::TInplaceEdit(TComponent* AOwner) : TCustomControl(AOwner) {
  SetParentCtl3D(false);
  SetCtl3D(false);
  SetTabStop(false);
  SetDoubleBuffered(false);
  SetVisible(false);
  FEditCoreControl = CreateEditCoreControl();
  FEditCoreControl->SetParent(this);
  FEditCoreControl->SetVisible(true);
  FEditCoreControl->SetParentColor(true);
  Brush()->SetColor(StyleServices()->GetSystemColor(Color()));
}

void TInplaceEdit::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= 0x0004;
}

bool TInplaceEdit::EditCanModify() { return FEditCoreControl->EditCanModify(); }

// Leaves 2 pixels at the left, top and right and none at the bottom: a 100 by 20 container gives
// the core control 96 by 18.
TRect TInplaceEdit::GetCoreControlRect() { return TRect(2, 2, Width() - 2, Height()); }

TInplaceEditCoreControl* TInplaceEdit::CreateEditCoreControl() { return new TInplaceEditCoreControl(this); }

void TInplaceEdit::UpdateCoreControlBounds() {
  const TRect r = GetCoreControlRect();
  FEditCoreControl->SetBounds(r.Left, r.Top, r.Width(), r.Height());
}

bool TInplaceEdit::DoKey(TMessage& Message) {
  // True from a handler means the key is used up, and the core's WndProc then drops the message.
  TWMKey& k = MessageAs<TWMKey>(Message);
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return DoKeyDown(k);
    case WM_KEYUP:
    case WM_SYSKEYUP:
      return DoKeyUp(k);
    case WM_CHAR:
    case WM_SYSCHAR:
      return DoKeyPress(k);
    default:
      return false;
  }
}

void TInplaceEdit::UpdateContents() {
  if (!FGrid) return;
  // The mask before the text; the text is not cleared first.
  FEditCoreControl->SetEditMask(FGrid->GetEditMask(FGrid->Col(), FGrid->Row()));
  FEditCoreControl->SetText(FGrid->GetEditText(FGrid->Col(), FGrid->Row()));
  FEditCoreControl->SetMaxLength(FGrid->GetEditLimit());
}

void TInplaceEdit::Hide() {
  if (!HandleAllocated() || !IsWindowVisible(Handle())) return;
  // The focus goes back to the grid before the editor hides: a hidden focused window would hand it to the
  // form, and the grid would take that for leaving it (and post the record).
  if (Focused() && FGrid && FGrid->HandleAllocated()) SetFocusEh(FGrid->Handle());
  Invalidate();
  // Without SWP_NOMOVE and SWP_NOSIZE this also shrinks the window to nothing at 0, 0;
  // InternalMove sets full bounds again before showing it.
  SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW);
  // The window was hidden directly through the system, so the framework's own flag is brought into
  // line.
  SetVisible(false);
}

void TInplaceEdit::InternalMove(const TRect& Loc, bool Redraw) {
  // An empty rectangle leaves nothing to show, so the editor hides instead.
  if (IsRectEmptyEh(Loc)) {
    Hide();
    return;
  }
  HandleNeeded();
  // The window is shown with SWP_NOREDRAW, so one that was hidden has to be invalidated
  // explicitly.
  Redraw = Redraw || !IsWindowVisible(Handle());
  Invalidate();
  SetBounds(Loc.Left, Loc.Top, Loc.Width(), Loc.Height());
  SetWindowPos(Handle(), nullptr, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(), SWP_SHOWWINDOW | SWP_NOREDRAW);
  // The framework shows the core with its parent.
  SetVisible(true);
  if (Redraw) Invalidate();
  // The core's rectangle is derived from the container's width and height, so it follows
  // SetBounds.
  UpdateCoreControlBounds();
  if (FGrid) {
    FGrid->SetInternalFocusResetting(true);
    auto Reset = ScopeGuard([&] { FGrid->SetInternalFocusResetting(false); });
    // The editor takes the focus only from within the grid, so moving it does not pull the focus
    // from another control. The flag set above keeps the grid from treating this as being left.
    if (FGrid->ContainsFocus()) SetFocusEh(FEditCoreControl->Handle());
  }
}

bool TInplaceEdit::Visible() { return HandleAllocated() && IsWindowVisible(Handle()); }

void TInplaceEdit::SetFocus() {
  if (!Visible()) return;
  // The editing window takes the input method the grid chose for the column (Far East locales only).
  if (SysLocale.FarEast && FEditCoreControl->HandleAllocated()) {
    SetWindowImeName(FEditCoreControl->Handle(), FImeName);
    SetWindowImeMode(FEditCoreControl->Handle(), ime::TImeMode(FImeMode));
  }
  SetFocusEh(FEditCoreControl->Handle());
}

bool TInplaceEdit::Focused() const {
  HWND f = GetFocus();
  // The core control usually holds the focus, so a focused child counts as well.
  return FHandle && f && (f == FHandle || IsChildEh(FHandle, f));
}

void TInplaceEdit::SetSel(Integer AStartPos, Integer ALength) {
  FEditCoreControl->SetSelStart(AStartPos);
  FEditCoreControl->SetSelLength(ALength);
}

void TInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SETFOCUS:
      // The container is not typed into, so it hands the focus straight to the core control.
      if (FEditCoreControl->HandleAllocated()) SetFocusEh(FEditCoreControl->Handle());
      TCustomControl::WndProc(Message);
      return;
    case WM_CHAR:
      // Typed into the core, not into the container.
      Message.Result = FEditCoreControl->Perform(WM_CHAR, Message.WParam, Message.LParam);
      return;
    default:
      TCustomControl::WndProc(Message);
  }
}

void TInplaceEdit::Paint() {
  // Nothing is painted here while the core control has the focus; the fill appears when the
  // container itself holds it.
  if (HandleAllocated() && GetFocus() == Handle()) {
    Canvas()->Brush()->SetColor(TColor(0x0000FF));
    Canvas()->FillRect(ClientRect());
  }
}

void TInplaceEdit::DblClick() {
  if (FGrid) FGrid->DblClick();
}

bool TInplaceEdit::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  return FGrid ? FGrid->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

void TInplaceEdit::WMGetDlgCode(TWMGetDlgCode& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Without goTabsEh, Tab is left to the form's own movement between controls.
  if (FGrid && FGrid->Options().Contains(goTabsEh)) Message.Result |= DLGC_WANTTAB;
}

// ---- TInplaceEditCoreControl --------------------------------------------------------------------------------------
TInplaceEditCoreControl::TInplaceEditCoreControl(TComponent* AOwner)
    : TCustomMaskEdit(AOwner), FParentEdit(dynamic_cast<TInplaceEdit*>(AOwner)) {
  SetBorderStyle(bsNone);
  SetTabStop(false);
  SetAutoSize(false);
}

// FParentEdit is null when the owner is not a TInplaceEdit, which is why the handlers below test
// both it and the grid.
TCustomGridEh* TInplaceEditCoreControl::Grid() const { return FParentEdit ? FParentEdit->Grid() : nullptr; }

void TInplaceEditCoreControl::UpdateContents() {
  TCustomGridEh* g = Grid();
  if (!g) return;
  // The mask goes in before the text, as in the container's UpdateContents.
  SetEditMask(g->GetEditMask(g->Col(), g->Row()));
  SetText(g->GetEditText(g->Col(), g->Row()));
  SetMaxLength(g->GetEditLimit());
}

bool TInplaceEditCoreControl::EditCanModify() { return Grid() ? Grid()->CanEditModify() : true; }

void TInplaceEditCoreControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
      if (FParentEdit && FParentEdit->DoKey(Message)) return;
      break;
    case WM_LBUTTONDOWN:
      // A click soon after the grid's own press is the second click of a double click.
      if (FParentEdit && Cardinal(GetMessageTimeEh() - FParentEdit->ClickTime()) < GetDoubleClickTime())
        Message.Msg = WM_LBUTTONDBLCLK;
      // Clearing the time keeps the next click from being paired with the same grid press.
      if (FParentEdit) FParentEdit->SetClickTime(0);
      break;
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR: {
      bool handled = false;
      if (FParentEdit) {
        if (Message.Msg == WM_CUT) handled = FParentEdit->HandleCut(Message);
        if (Message.Msg == WM_PASTE) handled = FParentEdit->HandlePaste(Message);
        if (Message.Msg == WM_CLEAR) handled = FParentEdit->HandleClear(Message);
      }
      // The parent's handlers run first, even for a cell that cannot be changed; the edit's own
      // action follows only if the cell is editable and nobody handled the message.
      if (!EditCanModify() || handled) return;
      break;
    }
    case WM_GETDLGCODE:
      // The base class sets the result first, since the Tab bit is added to it.
      TCustomMaskEdit::WndProc(Message);
      if (Grid() && Grid()->Options().Contains(goTabsEh)) Message.Result |= DLGC_WANTTAB;
      return;
    case WM_KILLFOCUS:
      TCustomMaskEdit::WndProc(Message);
      if (FParentEdit) FParentEdit->CoreKillFocus(reinterpret_cast<HWND>(Message.WParam));
      return;
    default:
      break;
  }
  TCustomMaskEdit::WndProc(Message);
}

void TInplaceEditCoreControl::DblClick() {
  if (FParentEdit) FParentEdit->DblClick();
}

void TInplaceEditCoreControl::KeyDown(Word& Key, TShiftState Shift) {
  TCustomGridEh* g = Grid();
  if (g && g->IsEditorKeyForGrid(Key, Shift)) {
    g->KeyDown(Key, Shift);
    // A zero key matches no case below and skips the final block, so the edit does not act on it
    // too.
    Key = 0;
  }
  switch (Key) {
    case VK_INSERT:
      if (Shift == TShiftState{ssShift} && g && !g->CanEditModify()) Key = 0;
      break;
    case VK_DELETE:
      // Ctrl+Delete does not get here, as IsEditorKeyForGrid has already sent it to the grid.
      if (g && !g->CanEditModify()) Key = 0;
      break;
    case 'A':
      if (Shift == TShiftState{ssCtrl}) SelectAll();
      break;
    case VK_F2:
      if (g && g->OnKeyDown) g->OnKeyDown(g, Key, Shift);
      // The handler may have changed or cleared the key; if it is still F2, the selection is
      // dropped and the key goes no further.
      if (Key == VK_F2) {
        Deselect();
        return;
      }
      break;
    default:
      break;
  }
  if (Key != 0) {
    if (g && g->OnKeyDown) g->OnKeyDown(g, Key, Shift);
    TCustomMaskEdit::KeyDown(Key, Shift);
  }
}

void TInplaceEditCoreControl::KeyPress(Char& Key) {
  TCustomGridEh* g = Grid();
  if (g) g->KeyPress(Key);
  // Read after the grid's KeyPress, which may have replaced the character, so the checks judge
  // what it left.
  const char16_t k = Key.unicode();
  if (g && k >= 32 && !g->CanEditAcceptKey(Key)) {
    Key = QChar();
    MessageBeep(0);
    return;
  }
  switch (k) {
    // Tab and Escape act on key down, through the grid; their characters must not reach the text.
    case 9:
    case 27:
      Key = QChar();
      break;
    case 13:
      // Enter switches between a full selection and none. Empty text counts as fully selected,
      // since 0 equals 0.
      if (SelStart() == 0 && SelLength() == Integer(Text().size()))
        Deselect();
      else
        SelectAll();
      Key = QChar();
      break;
    default:
      // Backspace (8), Ctrl+V (22), Ctrl+X (24) and printable characters would change the text;
      // Ctrl+C (3) passes, so a read-only cell can still be copied.
      if ((k == 8 || k == 22 || k == 24 || k >= 32) && g && !g->CanEditModify()) Key = QChar();
      break;
  }
  if (!Key.isNull()) TCustomMaskEdit::KeyPress(Key);
}

void TInplaceEditCoreControl::KeyUp(Word& Key, TShiftState Shift) {
  if (TCustomGridEh* g = Grid()) g->KeyUp(Key, Shift);
}

bool TInplaceEditCoreControl::DoMouseWheel(TShiftState Shift, Integer WheelDelta, const TPoint& MousePos) {
  return Grid() ? Grid()->DoMouseWheel(Shift, WheelDelta, MousePos) : false;
}

void TInplaceEditCoreControl::Change() {
  TCustomMaskEdit::Change();
  // Each change goes to the grid at once while the control is visible. Text loaded while it is
  // hidden, as when UpdateEdit moves to another cell, is not posted back.
  if (Grid() && HandleAllocated() && IsWindowVisible(Handle())) Grid()->UpdateText();
  if (FParentEdit) FParentEdit->CoreChanged();
}
