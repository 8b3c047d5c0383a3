/*
 * Adapts the label editor to expression printables: the inherited ShowEditorResult calls NewForm,
 * ToForm and FromForm, and the overrides here make these carry the expression, its mask and a
 * button that opens the builder.
 */
#include "report/editors/QRExprEd.h"

#include "report/editors/QRExpBld.h"
#include "report/core/QRLabels.h"

IMPLEMENT_CLASS(TQRExprEditorForm, TQRLabelEditorForm)
IMPLEMENT_CLASS(TQRExprEditor, TQRLabelEditor)

PUBLISHED_BEGIN(TQRExprEditorForm)
  PUBLISH_COMPONENT(Mask);
  PUBLISH_COMPONENT(ExprBtn);
  PUBLISH_METHOD(ExprBtnClick);
PUBLISHED_END

void TQRExprEditorForm::ExprBtnClick(TObject*) {
  String Value = this->Value->Text();
  // On Cancel the builder leaves Value empty, so the edit is overwritten only on success.
  if (EditExpression(String(), Value, DSForm, nullptr, nullptr)) this->Value->SetText(Value);
}

TClass TQRExprEditor::GetPrintableClass() const { return TQRExpr::StaticClass(); }

String TQRExprEditor::GetValue() const {
  auto* E = dynamic_cast<TQRExpr*>(FControl);
  return E ? E->Expression() : String();
}

void TQRExprEditor::SetValue(const String& Value) {
  if (auto* E = dynamic_cast<TQRExpr*>(FControl)) E->SetExpression(Value);
}

TQRLabelEditorForm* TQRExprEditor::NewForm() { return NewObject<TQRExprEditorForm>(Application); }

void TQRExprEditor::ToForm(TQRLabelEditorForm* F) {
  TQRLabelEditor::ToForm(F);
  // The unchecked cast holds because NewForm creates this form class.
  auto* X = static_cast<TQRExprEditorForm*>(F);
  if (auto* E = dynamic_cast<TQRExpr*>(FControl)) X->Mask->SetText(E->Mask());
  X->DSForm = GetParentForm(FControl);
}

void TQRExprEditor::FromForm(TQRLabelEditorForm* F) {
  TQRLabelEditor::FromForm(F);
  if (auto* E = dynamic_cast<TQRExpr*>(FControl)) E->SetMask(static_cast<TQRExprEditorForm*>(F)->Mask->Text());
}
