// The pivot value-field dialog (its layout: resources/layouts/TfEditPivotField.dfm).
#include "grid/pivot/EditPivotFieldFormEh.h"

#include "framework/controls/Messages.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"

// Offers a set of summary functions in a list box and writes the chosen one, with the display
// format, back to a pivot value field once the user confirms. Each list entry carries its function
// in its object slot, so selection goes by value and not by the translated text. Filling the list
// and setting the current function both end in UpdateSumFunctionSelection, so they may come in
// either order.
IMPLEMENT_CLASS(TfEditPivotField, TForm)

namespace {
// The function's number is stored as a pointer value and converted back by ObjectFunction; it
// points to no object and must not be dereferenced.
TObject* FunctionObject(TPivotValueTypeEh F) { return reinterpret_cast<TObject*>(static_cast<NativeInt>(F)); }
TPivotValueTypeEh ObjectFunction(TObject* O) {
  return static_cast<TPivotValueTypeEh>(reinterpret_cast<NativeInt>(O));
}
}  // namespace

void TfEditPivotField::FormCreate(TObject*) { UpdateLocaleTexts(); }

void TfEditPivotField::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  if (Message.Msg == WM_SETTINGCHANGE) UpdateLocaleTexts();
}

void TfEditPivotField::UpdateLocaleTexts() {
  const auto& L = *GridLibLanguageConsts();
  SetCaption(L.EditPivotField_Caption());
  fAggrFunc->SetCaption(L.EditPivotField_AggrFunc());
  lDisplayFormat->SetCaption(L.EditPivotField_DisplayFormat());
  bOk->SetCaption(L.OKButtonEh());
  bCancel->SetCaption(L.CancelButtonEh());
}

void TfEditPivotField::SetVisibleAggregateFunction(TPivotValueTypesEh Value) {
  FVisibleAggregateFunction = Value;
  TStrings* Items = ListBox1->Items();
  Items->BeginUpdate();
  auto EndUpdate = ScopeGuard([Items] { Items->EndUpdate(); });
  Items->Clear();
  // The loop stops before svtCustomEh, so that function stays out even when Value contains it.
  for (int F = svtSumEh; F < svtCustomEh; ++F) {
    const auto Function = static_cast<TPivotValueTypeEh>(F);
    if (Value.Contains(Function)) Items->AddObject(SumFunctionDisplayName(Function), FunctionObject(Function));
  }
  // Clearing the list lost the selection, so it is found again from FSumFunction.
  UpdateSumFunctionSelection();
}

void TfEditPivotField::SetSumFunction(TPivotValueTypeEh Value) {
  FSumFunction = Value;
  UpdateSumFunctionSelection();
}

void TfEditPivotField::UpdateSumFunctionSelection() {
  TStrings* Items = ListBox1->Items();
  for (Integer I = 0; I < Items->Count(); ++I)
    if (ObjectFunction(Items->Objects(I)) == FSumFunction) {
      ListBox1->SetItemIndex(I);
      return;
    }
  // With no selection SelectedSumFunction returns false, and the value field keeps a function that
  // is not on offer.
  ListBox1->SetItemIndex(-1);
}

bool TfEditPivotField::SelectedSumFunction(TPivotValueTypeEh& Value) const {
  const Integer I = ListBox1->ItemIndex();
  if (I < 0) return false;
  Value = ObjectFunction(ListBox1->Items()->Objects(I));
  return true;
}

bool ExecuteEditPivotFieldDialogEh(TPivotFieldValueInfoEh* Info, TPivotValueTypesEh VisibleFunctions) {
  auto* Dialog = NewObject<TfEditPivotField>(Application);
  // The guard deletes the dialog on every way out, including Cancel and an exception.
  auto Free = ScopeGuard([Dialog] { delete Dialog; });
  Dialog->lFieldName->SetCaption(Info->PivotFieldName());
  TFontStyles Style = Dialog->Font()->Style();
  Style << fsBold;
  Dialog->lFieldName->Font()->SetStyle(Style);
  Dialog->SetVisibleAggregateFunction(VisibleFunctions);
  Dialog->SetSumFunction(Info->SumFunction());
  Dialog->cbDisplayFormat->SetText(Info->DisplayFormat());
  // Up to here Info has only been read, so any result but mrOk leaves it unchanged.
  if (Dialog->ShowModal() != mrOk) return false;
  TPivotValueTypeEh Function;
  if (Dialog->SelectedSumFunction(Function)) Info->SetSumFunction(Function);
  Info->SetDisplayFormat(Dialog->cbDisplayFormat->Text());
  return true;
}

PUBLISHED_BEGIN(TfEditPivotField)
  PUBLISH_COMPONENT(lFieldName);
  PUBLISH_COMPONENT(fAggrFunc);
  PUBLISH_COMPONENT(ListBox1);
  PUBLISH_COMPONENT(lDisplayFormat);
  PUBLISH_COMPONENT(cbDisplayFormat);
  PUBLISH_COMPONENT(bOk);
  PUBLISH_COMPONENT(bCancel);
  PUBLISH_METHOD(FormCreate);
PUBLISHED_END
