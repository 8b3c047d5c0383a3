// The data-aware rich-text memo: loading and storing the field, entering edit state on demand, the edit
// buttons and the rich-text editor window they open.
#include "grid/editors/DBCtrlsEhRich.h"

#include "framework/controls/Forms.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/editors/RichEditWinEh.h"

// Shows a field in a rich-edit window and writes changes back through a data link whose callbacks
// drive loading, read-only state and storing. Typing, cutting, pasting and formatting first ask
// BeginEditing for the edit state and are dropped if it is refused. Real content enters through
// LoadText, with FLoading telling Change to ignore it, and FMemoLoaded tells that content from a
// placeholder. The buttons box lies inside the client area and takes its width from the text. Its
// buttons run handlers, drop-down forms, menus or the editor window, whose results come back
// through SetRtfText.
IMPLEMENT_CLASS(TCustomDBRichEditEh, TCustomRichEdit)
IMPLEMENT_CLASS(TDBRichEditEh, TCustomDBRichEditEh)

TCustomDBRichEditEh::TCustomDBRichEditEh(TComponent* AOwner) : TCustomRichEdit(AOwner) {
  // The native flag starts on and is later worked out by UpdateNativeReadOnly. The qualified call
  // leaves the user's own setting, FReadOnlyProp, untouched.
  TCustomRichEdit::SetReadOnly(true);
  FDataLink = std::make_unique<TFieldDataLinkEh>();
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject* S) { DataChange(S); };
  FDataLink->OnEditingChange = [this](TObject* S) { EditingChange(S); };
  FDataLink->OnUpdateData = [this](TObject* S) { UpdateData(S); };
  FDynProps = std::make_unique<TDynVarsEh>(this);
  FButtonsBox = new TEditButtonsBoxEh(this);
  FButtonsBox->SetBounds(0, 0, 0, 0);
  FButtonsBox->SetVisible(false);
  FButtonsBox->SetParent(this);
  FButtonsBox->OnDown = [this](TObject* S, bool Top, bool& AR, bool& H) { EditButtonDown(S, Top, AR, H); };
  FButtonsBox->OnClick = [this](TObject* S) { EditButtonClick(S); };
  FButtonsBox->OnMouseMove = [](TObject*, TShiftState, Integer, Integer) {};
  FButtonsBox->OnMouseUp = [this](TObject* S, TMouseButton B, TShiftState Sh, Integer X, Integer Y) {
    EditButtonMouseUp(S, B, Sh, X, Y);
  };
  FButtonsBox->OnCreateEditButtonControl = [this](TEditButtonControlEh*& C) { CreateEditButtonControl(C); };
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->OnChanged = [this](TObject*, TCollectionItem*) {
    // Before the window exists there is no client area to lay out in; CreateWnd does the layout
    // then.
    if (HandleAllocated()) UpdateEditButtonsBox();
  };
  FEditButtons->OnRefComponentChanged = [this](TObject*, TComponent* C) {
    if (C) C->FreeNotification(this);
  };
  FControlLabelLocation = std::make_unique<TControlLabelLocationEh>(this);
  FControlLabel = new TControlLabelEh(this);
  FControlLabel->FreeNotification(this);
}

// The callbacks are cleared before the data source is released, because releasing it makes the
// link report a data change, which would otherwise run DataChange on a control being destroyed.
TCustomDBRichEditEh::~TCustomDBRichEditEh() {
  Destroying();
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->SetDataSource(nullptr);
  FEditButtons->OnChanged = nullptr;
}

TEditButtonsEh* TCustomDBRichEditEh::CreateEditButtons() {
  return new TEditButtonsEh(this, TVisibleEditButtonEh::StaticClass());
}

// The size is only a starting value, since the box sets the bounds again when it lays out its
// buttons.
void TCustomDBRichEditEh::CreateEditButtonControl(TEditButtonControlEh*& EditButtonControl) {
  EditButtonControl = new TEditButtonControlEh(this);
  EditButtonControl->SetControlStyle(EditButtonControl->ControlStyle() + csReplicatable);
  EditButtonControl->SetBounds(0, 0, 10, 17);
  EditButtonControl->SetVisible(true);
  EditButtonControl->SetTransparent(false);
}

void TCustomDBRichEditEh::SetDataSource(TDataSource* Value) {
  FDataLink->SetDataSource(Value);
  // Makes Notification run when the data source is destroyed, so that the link lets go of it.
  if (Value) Value->FreeNotification(this);
}

// Both the link and the native control have to know: the link refuses edit state, the native flag
// blocks typing.
void TCustomDBRichEditEh::SetReadOnly(bool Value) {
  FReadOnlyProp = Value;
  FDataLink->SetReadOnly(Value);
  UpdateNativeReadOnly();
}

void TCustomDBRichEditEh::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomRichEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // The link is tested first because notifications can arrive while the control is only partly
  // built.
  if (FDataLink && AComponent == DataSource()) FDataLink->SetDataSource(nullptr);
  if (AComponent == FControlLabel) FControlLabel = nullptr;
}

// ---- content ------------------------------------------------------------------------------------------------

void TCustomDBRichEditEh::LoadText(const String& Text) {
  FLoading = true;
  auto Done = ScopeGuard([&] { FLoading = false; });
  if (IsRtfText(Text))
    TCustomRichEdit::SetRtfText(Text);
  else
    RichDocument()->SetPlainText(Text);
  SetModified(false);
}

String TCustomDBRichEditEh::RtfText() const { return TCustomRichEdit::RtfText(); }

// Acts like an edit by the user: enters edit state, loads the text, marks it modified and stores
// it. In the designer a bound control ignores the call, so the field is not changed.
void TCustomDBRichEditEh::SetRtfText(const String& Value) {
  if (ComponentState().Contains(csDesigning) && !FDataLink->DataIndepended()) return;
  try {
    if (!FDataLink->DataIndepended() && FDataLink->DataSet()) FDataLink->Edit();
    if (HandleAllocated()) {
      LoadText(Value);
      FMemoLoaded = true;
    } else {
      // Without a window the text is also kept aside, and CreateWnd loads it again into the new
      // window.
      FInternalRtfText = Value;
      FHasInternalRtfText = true;
      LoadText(Value);
    }
    // LoadText keeps Change from marking anything, and the link stores only modified data, so the
    // mark is set by hand before UpdateRecord.
    FDataLink->Modified();
    if (!FDataPosting) FDataLink->UpdateRecord();
  } catch (...) {
    // Puts the field's content back, so the control does not go on showing text that was not
    // stored.
    FDataLink->Reset();
    throw;
  }
}

// Only blob content is loaded on demand; other fields are shown directly by DataChange.
void TCustomDBRichEditEh::LoadMemo() {
  if (FMemoLoaded || !Field() || !Field()->IsBlob()) return;
  try {
    LoadText(Field()->AsString());
    FMemoLoaded = true;
  } catch (const EOutOfResources& E) {
    // The message takes the place of the content, and FMemoLoaded stays false so that KeyPress
    // keeps typing away from it.
    RichDocument()->SetPlainText(u'(' + E.Message() + u')');
    FMemoLoaded = false;
  }
  UpdateNativeReadOnly();
}

void TCustomDBRichEditEh::DataChange(TObject*) {
  TField* F = Field();
  if (F && !F->IsBlob()) {
    // While the user can edit, the raw text is shown; otherwise the formatted one.
    LoadText(FFocused && FDataLink->CanModify() ? F->Text() : F->DisplayText());
    FMemoLoaded = true;
  } else if (F) {
    if (FAutoDisplay || (FDataLink->Editing() && FMemoLoaded)) {
      // Entering edit state also reports a data change. BeginEditing has saved the content just
      // before, so if the field still holds the same, the document is left alone and the caret and
      // selection survive.
      if (!FDataSave.isEmpty() && FDataSave == F->AsString()) return;
      FMemoLoaded = false;
      LoadMemo();
    } else {
      // With automatic display off, the field's label in parentheses stands in, for example
      // "(Notes)", until the user asks for the content.
      RichDocument()->SetPlainText(u'(' + F->DisplayLabel() + u')');
      FMemoLoaded = false;
    }
  } else if (!FDataLink->DataIndepended()) {
    RichDocument()->SetPlainText(ComponentState().Contains(csDesigning) ? Name() : String());
    FMemoLoaded = false;
  } else {
    // An unbound control has nothing to load: the document itself is the value.
    FMemoLoaded = true;
  }
  SetModified(false);
  UpdateNativeReadOnly();
  Invalidate();
  if (FControlLabel) FControlLabel->UpdateCaption();
}

void TCustomDBRichEditEh::EditingChange(TObject*) { UpdateNativeReadOnly(); }

// A blob receives the full RTF, other fields just the plain text, without formatting. An unbound
// control has nowhere to store.
void TCustomDBRichEditEh::UpdateData(TObject*) {
  if (FDataLink->DataIndepended()) return;
  TField* F = Field();
  if (!F) return;
  if (F->IsBlob())
    F->SetAsString(RtfText());
  else
    F->SetAsString(RichDocument()->PlainText());
}

// Switching on loads at once; switching off changes nothing until the next data change.
void TCustomDBRichEditEh::SetAutoDisplay(bool Value) {
  if (FAutoDisplay == Value) return;
  FAutoDisplay = Value;
  if (Value) LoadMemo();
}

// Tells whether a change may go ahead. An unbound control depends only on its read-only setting,
// while a bound one must get its dataset into edit state.
bool TCustomDBRichEditEh::BeginEditing() {
  if (FDataLink->DataIndepended()) return !FReadOnlyProp;
  if (FDataLink->Editing()) return true;
  // Kept only for the duration of this call, so that DataChange can recognize the reload caused by
  // Edit and skip it.
  if (TField* F = Field())
    if (F->IsBlob()) FDataSave = F->AsString();
  auto Clear = ScopeGuard([&] { FDataSave.clear(); });
  FDataLink->Edit();
  UpdateNativeReadOnly();
  // Asks the link again because Edit may have been refused.
  return FDataLink->Editing();
}

// A bound control is writable natively only while it is editing and its real content is loaded, so
// a placeholder cannot be typed over.
void TCustomDBRichEditEh::UpdateNativeReadOnly() {
  bool RO;
  if (FDataLink->DataIndepended())
    RO = FReadOnlyProp;
  else
    RO = !(FDataLink->Editing() && FMemoLoaded);
  // A focused, modifiable control lets typing through, so that it reaches the edit-state logic.
  if (RO && FFocused && !FDataLink->DataIndepended() && FDataLink->CanModify() && !FReadOnlyProp && FMemoLoaded)
    RO = false;
  TCustomRichEdit::SetReadOnly(RO);
}

void TCustomDBRichEditEh::Change() {
  // Loading and mouse clicks can raise change events too; those go to the base class without
  // marking the data.
  if (FLoading || FMouseDownChangeLock > 0) {
    TCustomRichEdit::Change();
    return;
  }
  if (FMemoLoaded || FDataLink->DataIndepended()) FDataLink->Modified();
  FMemoLoaded = true;
  TCustomRichEdit::Change();
}

// ---- keys and commands --------------------------------------------------------------------------------------

void TCustomDBRichEditEh::KeyDown(Word& Key, TShiftState Shift) {
  TCustomRichEdit::KeyDown(Key, Shift);
  if (!FMemoLoaded || Key == 0) return;
  // These keys alter the text in ways that KeyPress alone would not catch. Setting Key to 0 drops
  // the key when editing is refused.
  const bool Changing = Key == VK_DELETE || Key == VK_BACK || (Key == VK_INSERT && Shift.Contains(ssShift)) ||
                        ((Key == 'V' || Key == 'X') && Shift.Contains(ssCtrl));
  if (Changing && !BeginEditing()) Key = 0;
}

void TCustomDBRichEditEh::KeyPress(Char& Key) {
  TCustomRichEdit::KeyPress(Key);
  if (Key.isNull() || FDataLink->DataIndepended()) return;
  // Over a placeholder Enter loads the content, and the keys are all swallowed.
  if (!FMemoLoaded) {
    if (Key == u'\r') LoadMemo();
    Key = QChar(0);
    return;
  }
  const ushort K = Key.unicode();
  if (K >= 32) {
    if (TField* F = Field())
      if (!F->IsValidChar(Key)) {
        MessageBeep(0);
        Key = QChar(0);
        return;
      }
  } else if (K != 8 && K != 9 && K != 10 && K != 13 && K != 22 && K != 24) {
    if (K == 27) FDataLink->Reset();
    return;
  }
  if (!BeginEditing()) Key = QChar(0);
}

// The first double click on a placeholder loads the content; after that it has its normal effect.
void TCustomDBRichEditEh::DblClick() {
  if (!FMemoLoaded)
    LoadMemo();
  else
    TCustomRichEdit::DblClick();
}

void TCustomDBRichEditEh::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CUT:
    case WM_PASTE:
    case WM_CLEAR:
      // These messages can also come from menus or code without any key press, so the check is
      // repeated here. Returning early swallows the message.
      if (!FDataLink->DataIndepended() && !BeginEditing()) return;
      break;
    case EM_SETCHARFORMAT:
      // Loading and creating the window set formats of their own, which must not put the dataset
      // into edit state.
      if (!FLoading && FCreatingWnd == 0 && !FDataLink->DataIndepended() && !BeginEditing()) return;
      break;
    case EM_SETPARAFORMAT:
      if (!FLoading && !FDataLink->DataIndepended() && !BeginEditing()) return;
      break;
    case CM_GETDATALINK:
      Message.Result = LRESULT(FDataLink.get());
      return;
    case CM_ENTER:
      // Set before Reset, because Reset reloads the field and DataChange chooses between raw and
      // formatted text by this flag.
      FFocused = true;
      FDataLink->Reset();
      UpdateNativeReadOnly();
      break;
    case CM_EXIT:
      try {
        // Stores pending changes before the focus flag is dropped. On failure the focus returns,
        // FFocused stays true and the exception goes on, so the user can correct the text.
        FDataLink->UpdateRecord();
      } catch (...) {
        if (CanFocus()) SetFocus();
        throw;
      }
      FFocused = false;
      FDataLink->Reset();
      UpdateNativeReadOnly();
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      // A click moves the caret and may touch the selection; it never marks the data modified.
      ++FMouseDownChangeLock;
      auto Done = ScopeGuard([&] { --FMouseDownChangeLock; });
      TCustomRichEdit::WndProc(Message);
      return;
    }
    default:
      break;
  }
  TCustomRichEdit::WndProc(Message);
}

// ---- window and layout --------------------------------------------------------------------------------------

void TCustomDBRichEditEh::CreateParams(TCreateParams& Params) {
  TCustomRichEdit::CreateParams(Params);
  // Keeps the text window from painting over the buttons box, which is its child.
  Params.Style |= WS_CLIPCHILDREN;
}

// The counter lets formatting messages through while the window is being set up. Text kept from
// before is loaded last, once the window and its text area are ready.
void TCustomDBRichEditEh::CreateWnd() {
  ++FCreatingWnd;
  auto Done = ScopeGuard([&] { --FCreatingWnd; });
  TCustomRichEdit::CreateWnd();
  UpdateEditButtonsBox();
  if (FHasInternalRtfText) {
    LoadText(FInternalRtfText);
    FInternalRtfText.clear();
    FHasInternalRtfText = false;
  }
}

void TCustomDBRichEditEh::DestroyWnd() {
  // When the window is only being recreated, the content is saved while the old window can still
  // supply it, and CreateWnd puts it back.
  if (ControlState().Contains(csRecreating)) {
    FInternalRtfText = RtfText();
    FHasInternalRtfText = true;
  }
  TCustomRichEdit::DestroyWnd();
}

// A strip as wide as the buttons: with a client width of 200 and buttons of 17 it runs from 183 to
// 200, or from 0 to 17 when reading right to left.
TRect TCustomDBRichEditEh::GetEditButtonsRect() {
  const Integer W = FButtonsBox ? FButtonsBox->ButtonsWidth() : 0;
  const TRect C = ClientRect();
  if (UseRightToLeftAlignment()) return TRect(C.Left, C.Top, C.Left + W, C.Bottom);
  return TRect(C.Right - W, C.Top, C.Right, C.Bottom);
}

TRect TCustomDBRichEditEh::GetTextRect() {
  TRect R = ClientRect();
  const TRect B = GetEditButtonsRect();
  if (UseRightToLeftAlignment())
    R.Left = B.Right;
  else
    R.Right = B.Left;
  return R;
}

// Matches the box to the button collection, places it and narrows the text area. It has to run
// again whenever the buttons, the size or the window change.
void TCustomDBRichEditEh::UpdateEditButtonsBox() {
  if (!FButtonsBox) return;
  FButtonsBox->BeginLayout();
  {
    // The block ends the layout before ButtonsWidth is read below; inside it the total could still
    // be the old one.
    auto End = ScopeGuard([&] { FButtonsBox->EndLayout(); });
    FButtonsBox->SetButtonsCount(FEditButtons->Count());
    FButtonsBox->SetMaxButtonHeight(ClientHeight());
    bool DefaultGiven = false;
    for (Integer I = 0; I < FEditButtons->Count(); ++I) {
      TEditButtonEh* B = FEditButtons->Items(I);
      FButtonsBox->BtnCtlList()[size_t(I)].EditButton = B;
      // Only the first button without handlers takes the default action.
      const bool Free = !B->OnClick() && !B->OnDown() && !B->DropDownFormParams()->DropDownForm() &&
                        B->DropDownFormParams()->DropDownFormClassName().isEmpty();
      // If the first of three buttons has an OnClick handler and the others have nothing, the
      // second gets the default action and the third does not.
      B->SetParentDefinedDefaultAction(Free && !DefaultGiven);
      if (Free) DefaultGiven = true;
    }
  }
  FButtonsBox->SetBorderActive(true);
  FButtonsBox->UpdateEditButtonControlsState();
  if (FButtonsBox->ButtonsWidth() <= 0) {
    FButtonsBox->SetVisible(false);
  } else {
    const TRect R = GetEditButtonsRect();
    FButtonsBox->SetBounds(R.Left, R.Top, R.Width(), R.Height());
    FButtonsBox->SetVisible(true);
  }
  const TRect T = GetTextRect();
  // Gives the native control its new text area, so that lines wrap before they reach the buttons.
  Perform(EM_SETRECT, 0, LPARAM(&T));
}

void TCustomDBRichEditEh::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TCustomRichEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (HandleAllocated()) UpdateEditButtonsBox();
  // The label is tested because sizing can happen before the constructor has made it.
  if (FControlLabel && !ComponentState().Contains(csLoading)) AdjustLabelBounds();
}

void TCustomDBRichEditEh::SetParent(TWinControl* AParent) {
  TCustomRichEdit::SetParent(AParent);
  // The label is a sibling of this control, so it has to move to the new parent too.
  if (FControlLabel) FControlLabel->UpdateParent();
}

void TCustomDBRichEditEh::DefineProperties(TFiler* Filer) {
  TCustomRichEdit::DefineProperties(Filer);
  // The text goes into the layout only for an unbound control; bound content belongs to the
  // dataset.
  const bool Write = HandleAllocated() && Lines()->Count() > 0 && FDataLink->DataIndepended();
  Filer->DefineProperty(
      QStringLiteral("RtfText"), [this](TReader* Reader) { SetRtfText(Reader->ReadString()); },
      [this](TWriter* Writer) { Writer->WriteString(RtfText()); }, Write);
}

// ---- label --------------------------------------------------------------------------------------------------

void TCustomDBRichEditEh::GetControlLabelCaption(String& Caption) {
  Caption = Field() ? Field()->DisplayName() : Name();
}

// Gives label positions based on the text baseline their reference: two border heights plus one
// line of text, so 15 for a border of 1 and a text height of 13.
Integer TCustomDBRichEditEh::GetControlTextBaseLine() {
  TControlCanvas C;
  C.SetControl(this);
  C.Font()->Assign(Font());
  return 2 * GetSystemMetrics(SM_CYBORDER) + C.TextHeight(QStringLiteral("Wg"));
}

// Keeps the label's size and changes only its position.
void TCustomDBRichEditEh::AdjustLabelBounds() {
  if (!FControlLabel || !FControlLabelLocation) return;
  TPoint P;
  FControlLabelLocation->CalcLabelPosForControl(FControlLabel->Width(), FControlLabel->Height(), P);
  FControlLabel->SetBounds(P.X, P.Y, FControlLabel->Width(), FControlLabel->Height());
}

void TCustomDBRichEditEh::LabelSpaceChanged() {
  if (!ComponentState().Contains(csLoading)) AdjustLabelBounds();
}

// ---- edit buttons --------------------------------------------------------------------------------------------

TEditButtonEh* TCustomDBRichEditEh::ButtonOfControl(TObject* Sender, Integer& Index) {
  Index = -1;
  auto& L = FButtonsBox->BtnCtlList();
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I].EditButtonControl == Sender) {
      Index = Integer(I);
      return L[I].EditButton;
    }
  return nullptr;
}

void TCustomDBRichEditEh::ReleaseButtons() {
  for (auto& Entry : FButtonsBox->BtnCtlList())
    if (Entry.EditButtonControl) Entry.EditButtonControl->SetAlwaysDown(false);
  FDroppedDown = false;
}

TCustomForm* TCustomDBRichEditEh::GetActualDropDownForm() { return TRichEditWinEh::GetGlobalRefEh(); }

// Hands the form the current RTF and a way to write the result back. On closing, the buttons are
// released before the user's handler runs, so the handler sees the control already closed up.
void TCustomDBRichEditEh::ShowButtonDropDownForm(TEditButtonEh* Button, TEditButtonControlEh* Control,
                                                 bool& Handled) {
  ShowEditButtonDropDownFormEh(
      this, FDataLink.get(), Field(), Variant(RtfText()), Button, Control, OnOpenDropDownForm,
      [this](const Variant& V) { SetRtfText(SafeVarToStrEh(V)); },
      [this](TControl* E, TEditButtonEh* B, bool Accept, TCustomForm* Form, TDynVarsEh* P) {
        ReleaseButtons();
        if (OnCloseDropDownForm) OnCloseDropDownForm(E, B, Accept, Form, P);
      },
      Handled);
}

// Tries the button's own handler, then its form, then its menu, then the default action, and stops
// at the first that sets Handled. Focus is taken first, so these run with the control active.
void TCustomDBRichEditEh::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
  Handled = false;
  if (CanFocus() && !Focused()) SetFocus();
  Integer Index = -1;
  TEditButtonEh* B = ButtonOfControl(Sender, Index);
  auto* Ctl = static_cast<TEditButtonControlEh*>(Sender);
  if (!B) return;
  if (B->OnDown()) B->OnDown()(B, TopButton, AutoRepeat, Handled);
  if (!Handled && (B->DropDownFormParams()->DropDownForm() || !B->DropDownFormParams()->DropDownFormClassName().isEmpty()))
    ShowButtonDropDownForm(B, Ctl, Handled);
  if (!Handled && B->DropdownMenu()) {
    TPopupMenu* M = B->DropdownMenu();
    // The menu opens at the button's lower left corner, or at its lower right one if the menu is
    // right-aligned.
    TPoint P = Ctl->ClientToScreen(TPoint(M->Alignment() == paRight ? Ctl->Width() : 0, Ctl->Height()));
    RemovePendingMouseDownEh(Ctl);
    // The popup menu takes over the mouse, so the button would not see its release; it is let go
    // by hand before the menu opens.
    Ctl->Perform(WM_LBUTTONUP, 0, 0);
    M->Popup(P.X, P.Y);
    Handled = true;
  }
  if (!Handled && B->DefaultAction()) DefaultEditButtonAction(B, Ctl, Handled, true);
}

void TCustomDBRichEditEh::EditButtonClick(TObject* Sender) {
  Integer Index = -1;
  TEditButtonEh* B = ButtonOfControl(Sender, Index);
  auto* Ctl = static_cast<TEditButtonControlEh*>(Sender);
  bool Handled = false;
  if (B) B->Click(Sender, Handled);
  // A click closes what is dropped down, except when it ends the same press that opened it.
  // FNoClickCloseUp marks that press and is cleared below for the next one.
  if (!Handled && FDroppedDown && !FNoClickCloseUp) {
    ReleaseButtons();
    Handled = true;
  }
  if (!Handled && B && B->DefaultAction()) DefaultEditButtonAction(B, Ctl, Handled, false);
  FNoClickCloseUp = false;
}

void TCustomDBRichEditEh::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, Integer X, Integer Y) {
  auto* C = dynamic_cast<TControl*>(Sender);
  // A release outside the button brings no click to clear the flag, so it is cleared here.
  if (C && !PtInRect(C->ClientRect(), TPoint(X, Y))) FNoClickCloseUp = false;
}

// Drop-down styles act on the press and the ellipsis on the click, so each call does nothing for
// the other phase.
void TCustomDBRichEditEh::DefaultEditButtonAction(TEditButtonEh* Button, TEditButtonControlEh* Control,
                                                  bool& Handled, bool IsDownPhase) {
  const TEditButtonStyleEh Style = Button->Style();
  if (IsDownPhase && (Style == ebsDropDownEh || Style == ebsAltDropDownEh)) {
    TDropDownFormCallParamsEh* P = Button->DropDownFormParams();
    // The parameters are filled in anew for each press, so the form works with the current field,
    // link and control.
    P->FEditButton = Button;
    P->FEditButtonControl = Control;
    P->FEditControl = this;
    P->FDataLink = FDataLink.get();
    P->FField = Field();
    P->FOnOpenDropDownFormProc = [this](TControl* E, TEditButtonEh* B, TCustomForm*& Form, TDynVarsEh* Params) {
      // The form is read-only when this control is set so, or when it is bound to data that cannot
      // be modified.
      if (auto* D = dynamic_cast<TCustomDropDownFormEh*>(Form))
        D->SetReadOnly(FReadOnlyProp || (!FDataLink->DataIndepended() && !FDataLink->CanModify()));
      if (OnOpenDropDownForm) OnOpenDropDownForm(E, B, Form, Params);
    };
    P->FOnCloseDropDownFormProc = [this](TControl* E, TEditButtonEh* B, bool Accept, TCustomForm* Form,
                                         TDynVarsEh* Params) {
      ReleaseButtons();
      if (OnCloseDropDownForm) OnCloseDropDownForm(E, B, Accept, Form, Params);
    };
    P->FOnGetActualDropDownFormProc = [this](TCustomForm*& Form, bool& FreeFormOnClose) {
      Form = GetActualDropDownForm();
      // The form is the shared editor window, so closing it must not destroy it.
      FreeFormOnClose = false;
    };
    P->FOnGetVarValueProc = [this](Variant& V) { V = Variant(RtfText()); };
    P->FOnSetVarValueProc = [this](const Variant& V) { SetRtfText(SafeVarToStrEh(V)); };
    P->CheckShowDropDownForm(Handled);
    // Handled here means that the form has opened, so the click that ends this press must not
    // close it again.
    if (Handled) {
      FDroppedDown = true;
      FNoClickCloseUp = true;
    }
    return;
  }
  if (!IsDownPhase && Style == ebsEllipsisEh) {
    Handled = true;
    TRichEditWinEh* W = TRichEditWinEh::GetGlobalRefEh();
    TDynVarsEh Vars;
    Vars.CreateDynVar(String(), Variant(RtfText()));
    W->SetDynParams(&Vars);
    // The window outlives this call while Vars is local. The guard is declared after Vars and so
    // runs first, which detaches the window before Vars is gone, even on an exception.
    auto Restore = ScopeGuard([&] { W->SetDynParams(nullptr); });
    W->SetReadOnly(FReadOnlyProp || (!FDataLink->DataIndepended() && !FDataLink->CanModify()));
    // Only OK writes the text back; any other result leaves the field untouched.
    if (W->ShowModal() == mrOk) SetRtfText(SafeVarToStrEh(Vars.Items(0)->Value()));
  }
}

PUBLISHED_BEGIN(TDBRichEditEh)
PUBLISH_PROPERTY(AutoDisplay, &TDBRichEditEh::AutoDisplay, &TDBRichEditEh::SetAutoDisplay).Default(true);
PUBLISH_PROPERTY(DataField, &TDBRichEditEh::DataField, &TDBRichEditEh::SetDataField);
PUBLISH_PROPERTY(DataSource, &TDBRichEditEh::DataSource, &TDBRichEditEh::SetDataSource);
PUBLISH_PROPERTY(ReadOnly, &TDBRichEditEh::ReadOnly, &TDBRichEditEh::SetReadOnly).Default(false);
PUBLISHED_END

namespace {
// The initializer registers the class at program start, so that layouts can create it by name
// without a separate call.
const bool DBCtrlsEhRichRegistered = [] {
  RegisterClasses({TDBRichEditEh::StaticClass()});
  return true;
}();
}  // namespace
