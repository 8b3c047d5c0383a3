/*
 * Lets the user change a text printable through a modal form. ShowEditorResult runs the whole
 * round: NewForm creates the form, ToForm fills it from FControl, and only mrOk leads to FromForm,
 * which writes the values back. These steps, GetValue and SetValue are virtual, so a descendant
 * can change the form or the property edited without touching the sequence.
 */
#include "report/editors/QRLablEd.h"

#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRLabels.h"

IMPLEMENT_CLASS(TQRLabelEditorForm, TForm)
IMPLEMENT_CLASS(TQRLabelEditor, TQRPrintableEditor)

PUBLISHED_BEGIN(TQRLabelEditorForm)
  PUBLISH_COMPONENT(Value);
  PUBLISH_COMPONENT(Width);
  PUBLISH_COMPONENT(Height);
  PUBLISH_COMPONENT(AutoSize);
  PUBLISH_COMPONENT(Stretch);
  PUBLISH_COMPONENT(Transparent);
  PUBLISH_COMPONENT(OKBtn);
  PUBLISH_COMPONENT(CancelBtn);
PUBLISHED_END

TClass TQRLabelEditor::GetPrintableClass() const { return TQRLabel::StaticClass(); }

String TQRLabelEditor::GetValue() const {
  auto* L = dynamic_cast<TQRCustomLabel*>(FControl);
  return L ? L->Caption() : String();
}

void TQRLabelEditor::SetValue(const String& Value) {
  if (auto* L = dynamic_cast<TQRCustomLabel*>(FControl)) L->SetCaption(Value);
}

TQRLabelEditorForm* TQRLabelEditor::NewForm() { return NewObject<TQRLabelEditorForm>(Application); }

void TQRLabelEditor::ToForm(TQRLabelEditorForm* F) {
  F->Value->SetText(GetValue());
  F->Width->SetText(IntToStr(FControl->Width()));
  F->Height->SetText(IntToStr(FControl->Height()));
  if (auto* L = dynamic_cast<TQRCustomLabel*>(FControl)) {
    F->AutoSize->SetChecked(L->AutoSize());
    F->Stretch->SetChecked(L->AutoStretch());
    F->Transparent->SetChecked(L->Transparent());
  }
}

void TQRLabelEditor::FromForm(TQRLabelEditorForm* F) {
  // Virtual, so for an expression printable this sets the expression instead of the caption.
  SetValue(F->Value->Text());
  // The mask edits hold digits and blanks; a box left empty keeps the size.
  Integer W = FControl->Width(), H = FControl->Height();
  TryStrToInt(F->Width->Text().trimmed(), W);
  TryStrToInt(F->Height->Text().trimmed(), H);
  // Both sizes are at least one pixel, so a typed 0 becomes 1.
  FControl->SetBounds(FControl->Left(), FControl->Top(), std::max<Integer>(1, W), std::max<Integer>(1, H));
  if (auto* L = dynamic_cast<TQRCustomLabel*>(FControl)) {
    L->SetAutoSize(F->AutoSize->Checked());
    L->SetAutoStretch(F->Stretch->Checked());
    L->SetTransparent(F->Transparent->Checked());
  }
}

bool TQRLabelEditor::ShowEditorResult() {
  TQRLabelEditorForm* F = NewForm();
  // The guard deletes the form on Cancel as well as after FromForm.
  auto Free = ScopeGuard([&] { delete F; });
  ToForm(F);
  if (F->ShowModal() != mrOk) return false;
  FromForm(F);
  return true;
}
