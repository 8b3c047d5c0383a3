// The parameters of an edit button's drop-down form: which form opens, what goes in as dynamic
// variables, and how the returned values, the form's size and the pressed button come back.
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "grid/base/DropDownFormEh.h"
#include "grid/base/ToolCtrlsEh.h"

IMPLEMENT_CLASS(TDropDownFormSysParams, TPersistent)
IMPLEMENT_CLASS(TEditControlDropDownFormSysParams, TDropDownFormSysParams)
IMPLEMENT_CLASS(TDropDownFormCallParamsEh, TPersistent)

PUBLISHED_BEGIN(TDropDownFormCallParamsEh)
  P.Property("Align", &TDropDownFormCallParamsEh::Align, &TDropDownFormCallParamsEh::SetAlign).Default(daCenter);
  P.Property("AssignBackFieldNames", &TDropDownFormCallParamsEh::AssignBackFieldNames,
             &TDropDownFormCallParamsEh::SetAssignBackFieldNames);
  P.Property("DropDownFormClassName", &TDropDownFormCallParamsEh::DropDownFormClassName,
             &TDropDownFormCallParamsEh::SetDropDownFormClassName);
  P.Property("FormHeight", &TDropDownFormCallParamsEh::FormHeight, &TDropDownFormCallParamsEh::SetFormHeight)
      .Default(-1);
  P.Property("FormWidth", &TDropDownFormCallParamsEh::FormWidth, &TDropDownFormCallParamsEh::SetFormWidth).Default(-1);
  P.Property("PassFieldNames", &TDropDownFormCallParamsEh::PassFieldNames,
             &TDropDownFormCallParamsEh::SetPassFieldNames);
  P.Property("PassParams", &TDropDownFormCallParamsEh::PassParams, &TDropDownFormCallParamsEh::SetPassParams)
      .Default(pspFieldValueEh);
  P.Property("SaveFormSize", &TDropDownFormCallParamsEh::SaveFormSize, &TDropDownFormCallParamsEh::SetSaveFormSize)
      .Default(true);
PUBLISHED_END

TDropDownFormCallParamsEh::~TDropDownFormCallParamsEh() = default;

void TDropDownFormCallParamsEh::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TDropDownFormCallParamsEh*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  FAlign = S->FAlign;
  FAssignBackFieldNames = S->FAssignBackFieldNames;
  SetDropDownForm(S->FDropDownForm);
  SetDropDownFormClassName(S->FDropDownFormClassName);
  FFormHeight = S->FFormHeight;
  FFormWidth = S->FFormWidth;
  FPassFieldNames = S->FPassFieldNames;
  FPassParams = S->FPassParams;
  FSaveFormSize = S->FSaveFormSize;
}

void TDropDownFormCallParamsEh::SetDropDownForm(TCustomForm* Value) {
  if (FDropDownForm == Value) return;
  FDropDownForm = Value;
  Changed();
}

void TDropDownFormCallParamsEh::SetDropDownFormClassName(const String& Value) {
  if (FDropDownFormClassName == Value) return;
  FDropDownFormClassName = Value;
  Changed();
}

void TDropDownFormCallParamsEh::Changed() {
  if (OnChanged) OnChanged(this);
}

TCustomForm* TDropDownFormCallParamsEh::GetActualDropDownForm(bool& FreeFormOnClose) {
  TCustomForm* Form = nullptr;
  if (FOnGetActualDropDownFormProc) {
    FOnGetActualDropDownFormProc(Form, FreeFormOnClose);
    return Form;
  }
  FreeFormOnClose = false;
  if (FDropDownForm) return FDropDownForm;
  if (FDropDownFormClassName.isEmpty()) return nullptr;
  TClass Class = GetClass(FDropDownFormClassName);
  if (!Class || !Class->InheritsFrom(TCustomForm::StaticClass()))
    throw Exception("Class '" + FDropDownFormClassName + "' is not registered");
  if (TCustomDropDownFormEh* Global = TCustomDropDownFormEh::GlobalRefOfClass(Class)) return Global;
  // Made through the metaclass, so the form's layout is read as it is created.
  auto* Created = static_cast<TCustomForm*>(Class->CreateInstance(GetEditControl()));
  FreeFormOnClose = TCustomDropDownFormEh::GlobalRefOfClass(Class) == nullptr;
  return Created;
}

void TDropDownFormCallParamsEh::GetVarValue(Variant& Value) {
  Value = Variant::Null();
  if (FOnGetVarValueProc)
    FOnGetVarValueProc(Value);
  else
    Value = Variant();
}

bool TDropDownFormCallParamsEh::CheckDataIsReadOnly() {
  bool ReadOnly = false;
  if (TField* F = GetField()) ReadOnly = F->ReadOnly();
  if (OnCheckDataIsReadOnly) OnCheckDataIsReadOnly(ReadOnly);
  return ReadOnly;
}

void TDropDownFormCallParamsEh::GetEditControlScreenRect(TRect& Rect) {
  if (TWinControl* C = GetEditControl())
    ControlScreenRectEh(C, Rect);
  else
    Rect = FEditControlScreenRect;
}

void TDropDownFormCallParamsEh::DropDownFormClosed(bool Accept, TCustomForm* Form, TDynVarsEh* DynParams,
                                                   TDropDownFormSysParams* SysParams) {
  (void)Accept;
  (void)Form;
  (void)DynParams;
  (void)SysParams;
}

void TDropDownFormCallParamsEh::BeforeShowDropDownForm(TCustomForm* Form, TDynVarsEh* DynParams,
                                                       TDropDownFormSysParams* SysParams) {
  (void)DynParams;
  (void)SysParams;
  if (TEditButtonControlEh* B = GetEditButtonControl()) B->SetAlwaysDown(true);
  if (auto* D = dynamic_cast<IDropDownFormEh*>(Form)) D->SetReadOnly(CheckDataIsReadOnly());
}

void TDropDownFormCallParamsEh::FillPassParams(TDynVarsEh* DynParams) {
  TDataSet* DataSet = GetDataLink() ? GetDataLink()->DataSet() : nullptr;
  TField* Field = GetField();
  if (!FPassFieldNames.isEmpty() && DataSet) {
    for (TField* F : DataSet->GetFieldList(FPassFieldNames)) DynParams->CreateDynVar(F->FieldName(), F->Value());
    return;
  }
  if (FPassParams == pspFieldValueEh) {
    Variant V;
    GetVarValue(V);
    DynParams->CreateDynVar(Field ? Field->FieldName() : String(), V);
  } else if (FPassParams == pspRecordValuesEh && DataSet) {
    for (Integer I = 0; I < DataSet->FieldCount(); ++I) {
      TField* F = DataSet->Fields()->Fields(I);
      DynParams->CreateDynVar(F->FieldName(), F->Value());
    }
  }
}

void TDropDownFormCallParamsEh::AssignBackParams(TDynVarsEh* DynParams) {
  if ((FPassParams == pspByFieldNamesEh || FPassParams == pspCustomValuesEh) && FAssignBackFieldNames.isEmpty()) return;
  TDataSet* DataSet = GetDataLink() ? GetDataLink()->DataSet() : nullptr;
  bool PutInEdit = false;
  if (DataSet && !dsEditModes.Contains(DataSet->State())) {
    DataSet->Edit();
    PutInEdit = true;
  }
  if (!FAssignBackFieldNames.isEmpty()) {
    // Field names without a data set cannot be written: nothing to assign to.
    if (DataSet)
      for (TField* F : DataSet->GetFieldList(FAssignBackFieldNames))
        if (TDynVarEh* V = DynParams->FindDynVar(F->FieldName())) F->SetValue(V->Value());
  } else if (DynParams->Count() > 0) {
    SetVarValue(DynParams->Items(0)->Value());
  }
  if (PutInEdit) DataSet->Post();
}

void TDropDownFormCallParamsEh::DoOpenDropDownForm(TCustomForm*& Form, TDynVarsEh* DynParams,
                                                   TDropDownFormSysParams* SysParams) {
  (void)SysParams;
  if (FOnOpenDropDownFormProc) FOnOpenDropDownFormProc(GetEditControl(), GetEditButton(), Form, DynParams);
}

void TDropDownFormCallParamsEh::FillSysParams(TDropDownFormSysParams* SysParams) {
  if (auto* S = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams)) {
    S->EditControl = GetEditControl();
    S->EditButton = GetEditButton();
  }
}

void TDropDownFormCallParamsEh::SetVarValue(const Variant& Value) {
  if (FOnSetVarValueProc) FOnSetVarValueProc(Value);
}

void TDropDownFormCallParamsEh::CheckShowDropDownForm(bool& Handled) {
  TWinControl* Owner = GetEditControl();
  bool FreeFormOnClose = false;
  TCustomForm* Form = GetActualDropDownForm(FreeFormOnClose);
  auto DynParams = std::make_unique<TDynVarsEh>(Owner);
  std::unique_ptr<TDropDownFormSysParams> SysParams(CreateSysParams());
  SysParams->FreeFormOnClose = FreeFormOnClose;
  FillSysParams(SysParams.get());
  FillPassParams(DynParams.get());
  DoOpenDropDownForm(Form, DynParams.get(), SysParams.get());
  auto* DropDown = dynamic_cast<IDropDownFormEh*>(Form);
  if (!DropDown) {
    // Not a drop-down form: nothing opens. A form made here for this call is not left behind.
    if (Form && FreeFormOnClose) delete Form;
    return;
  }
  if (FSaveFormSize) {
    OldFormWidth = Form->Width();
    if (FFormWidth > 0) Form->SetWidth(FFormWidth);
    OldFormHeight = Form->Height();
    if (FFormHeight > 0) Form->SetHeight(FFormHeight);
  }
  BeforeShowDropDownForm(Form, DynParams.get(), SysParams.get());
  TRect R;
  GetEditControlScreenRect(R);
  // The form owns the flow from here: the callback frees both parameter objects.
  TDynVarsEh* D = DynParams.release();
  TDropDownFormSysParams* S = SysParams.release();
  try {
    DropDown->ExecuteNomodal(R, nullptr, FAlign, D, S,
                             [this](TCustomForm* F, bool Accept, TDynVarsEh* DP, TDropDownFormSysParams* SP) {
                               DropDownFormCallbackProc(F, Accept, DP, SP);
                             });
  } catch (...) {
    delete D;
    delete S;
    if (TEditButtonControlEh* B = GetEditButtonControl()) B->SetAlwaysDown(false);
    throw;
  }
  Handled = true;
}

void TDropDownFormCallParamsEh::DropDownFormCallbackProc(TCustomForm* Form, bool Accept, TDynVarsEh* DynParams,
                                                         TDropDownFormSysParams* SysParams) {
  std::unique_ptr<TDynVarsEh> OwnedDyn(DynParams);
  std::unique_ptr<TDropDownFormSysParams> OwnedSys(SysParams);
  auto* DropDown = dynamic_cast<TCustomDropDownFormEh*>(Form);
  try {
    if (Accept) AssignBackParams(DynParams);
    if (Form) Form->Hide();
    if (FSaveFormSize && Form) {
      FFormWidth = Form->Width();
      if (OldFormWidth > 0) Form->SetWidth(OldFormWidth);
      FFormHeight = Form->Height();
      if (OldFormHeight > 0) Form->SetHeight(OldFormHeight);
    }
    if (FOnCloseDropDownFormProc) FOnCloseDropDownFormProc(GetEditControl(), nullptr, Accept, Form, DynParams);
    DropDownFormClosed(Accept, Form, DynParams, SysParams);
    if (TWinControl* E = GetEditControl()) {
      auto* ES = dynamic_cast<TEditControlDropDownFormSysParams*>(SysParams);
      const LPARAM Marker = ES && ES->EditButton ? LPARAM(ES->EditButton) : LPARAM(E);
      if (E->HandleAllocated()) PostMessage(E->Handle(), WM_USER, WPARAM(E->Handle()), Marker);
    }
  } catch (...) {
    // Shown to the user while the form stays in view; the edit stays usable.
    if (DropDown) DropDown->SetKeepFormVisible(true);
    if (Application) Application->HandleException(GetEditControl());
    if (DropDown) DropDown->SetKeepFormVisible(false);
  }
}

// ---- the edit-button launcher --------------------------------------------------------------------------------
void ShowEditButtonDropDownFormEh(TWinControl* EditControl, TDataLink* DataLink, TField* Field, const Variant& Value,
                                  TEditButtonEh* Button, TEditButtonControlEh* ButtonControl,
                                  const TEditControlShowDropDownFormEventEh& OnOpen,
                                  const TSetVarValueProcEh& SetValue,
                                  const TEditControlCloseDropDownFormEventEh& OnClose, bool& Handled) {
  if (!EditControl || !Button) return;
  if (ButtonControl && ButtonControl->AlwaysDown()) return;
  if (EditControl->HandleAllocated()) {
    const LPARAM Marker = LPARAM(Button);
    TMsg Msg;
    if (PeekMessage(&Msg, EditControl->Handle(), WM_USER, WM_USER, PM_NOREMOVE) &&
        Msg.wParam == WPARAM(EditControl->Handle()) && Msg.lParam == Marker) {
      Handled = true;
      return;
    }
  }
  TDropDownFormCallParamsEh* P = Button->DropDownFormParams();
  P->FEditControl = EditControl;
  P->FDataLink = DataLink;
  P->FField = Field;
  P->FEditButton = Button;
  P->FEditButtonControl = ButtonControl;
  P->FOnGetVarValueProc = [Value](Variant& V) { V = Value; };
  P->FOnSetVarValueProc = SetValue;
  P->FOnOpenDropDownFormProc = OnOpen;
  P->FOnCloseDropDownFormProc = [ButtonControl, OnClose](TControl* Edit, TEditButtonEh* B, bool Accept,
                                                          TCustomForm* Form, TDynVarsEh* DynParams) {
    if (ButtonControl) ButtonControl->SetAlwaysDown(false);
    if (OnClose) OnClose(Edit, B, Accept, Form, DynParams);
  };
  P->CheckShowDropDownForm(Handled);
}
