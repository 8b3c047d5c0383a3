// The memo editor form, the library's modal text-edit function and the edit controls' default button action.
#include "grid/editors/MemoEditWinEh.h"

#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"
#include "grid/editors/DBCtrlsEh.h"

// Provides one shared memo form that edits text either dropped down from an edit control or
// modally through MemoEditEh. Text travels in a TDynVarsEh: InitForm copies the first variable
// into the memo, ReturnParams writes it back, and the buttons set the modal result that decides
// whether a modal caller takes it. DefaultEditButtonActionEh picks the route from the button style
// and mouse phase. A static initializer at the end installs the hooks, so both are available
// without an explicit call.
IMPLEMENT_CLASS(TMemoEditWinEh, TCustomDropDownFormEh)
PUBLISHED_BEGIN(TMemoEditWinEh)
PUBLISH_COMPONENT(Memo1);
PUBLISH_COMPONENT(Bevel1);
PUBLISH_COMPONENT(Panel1);
PUBLISH_COMPONENT(sbOk);
PUBLISH_COMPONENT(sbCancel);
PUBLISH_METHOD(sbOkClick);
PUBLISH_METHOD(sbCancelClick);
PUBLISHED_END

namespace {
// Constant-initialized, so it is already null before any dynamic initializer runs and cannot
// overwrite the pointer installed at start-up.
TMemoEditProcEh GMemoEditProc = nullptr;
}  // namespace

TMemoEditWinEh::TMemoEditWinEh(TComponent* AOwner) : TCustomDropDownFormEh(AOwner) {}

void TMemoEditWinEh::AfterConstruction() {
  // The layout is read by the base; the captions come from the language constants.
  TCustomDropDownFormEh::AfterConstruction();
  if (sbOk) sbOk->SetCaption(GridLibLanguageConsts()->OKButtonEh());
  if (sbCancel) sbCancel->SetCaption(GridLibLanguageConsts()->CancelButtonEh());
  SetCaption(GridLibLanguageConsts()->MemoEditWin_Caption());
  SetDropDownMode(true);
  if (Memo1) SetActiveControl(Memo1);
}

TMemoEditWinEh::~TMemoEditWinEh() {
  // Clears the registration only if it points to this instance; the next GetGlobalRefEh then
  // creates a new form instead of returning a dangling pointer.
  if (GlobalRefOfClass(StaticClass()) == this) SetGlobalRefOfClass(StaticClass(), nullptr);
}

TMemoEditWinEh* TMemoEditWinEh::GetGlobalRefEh() {
  auto* F = static_cast<TMemoEditWinEh*>(GlobalRefOfClass(StaticClass()));
  if (!F) {
    F = NewObject<TMemoEditWinEh>(Application);
    SetGlobalRefOfClass(StaticClass(), F);
  }
  return F;
}

void TMemoEditWinEh::InitForm(TComponent* Host, TDynVarsEh* DynParams) {
  TCustomDropDownFormEh::InitForm(Host, DynParams);
  const Integer N = DynParams ? DynParams->Count() : 0;
  // The count selects the mode: 0 variables leaves the memo text untouched, 1 (as MemoEditEh
  // passes) means a single field value, and 2 or more means record values, of which only the first
  // is shown.
  if (N == 0) {
    FPassParams = pspByFieldNamesEh;
  } else {
    FPassParams = N == 1 ? pspFieldValueEh : pspRecordValuesEh;
    Memo1->SetText(DynParams->Items(0)->AsString());
  }
  sbOk->SetEnabled(!ReadOnly());
  Memo1->SetReadOnly(ReadOnly());
}

void TMemoEditWinEh::ReturnParams(TComponent* Host, TDynVarsEh* DynParams) {
  TCustomDropDownFormEh::ReturnParams(Host, DynParams);
  if (DynParams && DynParams->Count() > 0) DynParams->Items(0)->SetAsString(Memo1->Text());
}

void TMemoEditWinEh::sbOkClick(TObject*) {
  // Repeats the state set in InitForm, so a direct call cannot accept a read-only edit either.
  if (!sbOk->Enabled()) return;
  SetModalResult(mrOk);
  if (DropDownMode()) Close();
}

void TMemoEditWinEh::sbCancelClick(TObject*) {
  SetModalResult(mrCancel);
  if (DropDownMode()) Close();
}

void TMemoEditWinEh::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    sbCancelClick(this);
    // Zeroing the key marks it as consumed, and the return keeps the base from handling it too.
    Key = 0;
    return;
  }
  TCustomDropDownFormEh::KeyDown(Key, Shift);
}

bool MemoEditEh(String& Text, bool ReadOnly) {
  TMemoEditWinEh* F = TMemoEditWinEh::GetGlobalRefEh();
  if (!F) return false;
  TDynVarsEh Vars;
  Vars.CreateDynVar(String(), Variant(Text));
  TDynVarsEh* Old = nullptr;
  F->GetDynParams(Old);
  F->SetDynParams(&Vars);
  // The form outlives this call while Vars is a local, so the old pointer must come back on every
  // exit path. Declared after Vars, the guard runs before Vars is destroyed.
  auto Restore = ScopeGuard([&] { F->SetDynParams(Old); });
  F->SetReadOnly(ReadOnly);
  if (F->ShowModal() != mrOk) return false;
  Text = SafeVarToStrEh(Vars.Items(0)->Value());
  return true;
}

TMemoEditProcEh MemoEditProcEh() { return GMemoEditProc; }

void DefaultEditButtonActionEh(TCustomDBEditEh* Edit, TEditButtonEh* Button, TEditButtonControlEh* ButtonControl,
                               bool& Handled, bool IsDownPhase) {
  const TEditButtonStyleEh Style = Button->Style();
  // Drop-down styles act on the down phase, ellipsis and glyph styles on the other one; any other
  // combination leaves Handled as it came in.
  if (IsDownPhase && (Style == ebsDropDownEh || Style == ebsAltDropDownEh)) {
    TDropDownFormCallParamsEh* P = Button->DropDownFormParams();
    if (!P) return;
    P->FEditButton = Button;
    P->FEditButtonControl = ButtonControl;
    P->FEditControl = Edit;
    P->FDataLink = Edit->DataLink();
    P->FField = Edit->Field();
    P->FOnOpenDropDownFormProc = [Edit](TControl* E, TEditButtonEh* B, TCustomForm*& Form, TDynVarsEh* Params) {
      // Read-only state is set before the user's handler runs, so that handler can still change
      // it.
      if (auto* D = dynamic_cast<TCustomDropDownFormEh*>(Form))
        D->SetReadOnly(Edit->ReadOnly() || !Edit->DataLink()->CanModify());
      if (Edit->OnOpenDropDownForm) Edit->OnOpenDropDownForm(E, B, Form, Params);
    };
    P->FOnCloseDropDownFormProc = [Edit](TControl* E, TEditButtonEh* B, bool Accept, TCustomForm* Form,
                                         TDynVarsEh* Params) {
      if (Edit->ButtonsBox())
        for (auto& Entry : Edit->ButtonsBox()->BtnCtlList()) Entry.EditButtonControl->SetAlwaysDown(false);
      if (Edit->OnCloseDropDownForm) Edit->OnCloseDropDownForm(E, B, Accept, Form, Params);
    };
    P->FOnGetActualDropDownFormProc = [Edit](TCustomForm*& Form, bool& FreeFormOnClose) {
      Edit->GetDefaultDropDownForm(Form, FreeFormOnClose);
    };
    P->FOnGetVarValueProc = [Edit](Variant& V) { V = Edit->Value(); };
    P->FOnSetVarValueProc = [Edit](const Variant& V) { Edit->SetValue(V); };
    P->CheckShowDropDownForm(Handled);
    return;
  }
  if (!IsDownPhase && (Style == ebsEllipsisEh || Style == ebsGlyphEh)) {
    // Set before the modal call, so the click counts as handled even when the user cancels.
    Handled = true;
    String Text = Edit->Text();
    if (MemoEditEh(Text, Edit->ReadOnly() || !Edit->DataLink()->CanModify())) Edit->SetText(Text);
  }
}

void MemoEditWinEhInitialization() {
  // The check lets this public function run again after the static initializer without registering
  // the class twice.
  if (!GetClass(QStringLiteral("TMemoEditWinEh"))) RegisterClass(TMemoEditWinEh::StaticClass());
  GMemoEditProc = &MemoEditEh;
  SetDefaultEditButtonActionEh(&DefaultEditButtonActionEh);
}

namespace {
const bool MemoEditWinEhInitialized = [] {
  MemoEditWinEhInitialization();
  return true;
}();
}  // namespace
