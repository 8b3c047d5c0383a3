// The expression printable's editor and its settings form "Expression settings": the label editor's fields plus
// the format mask, with the expression builder behind "...".
#pragma once

#include "report/editors/QRLablEd.h"

class TQRExprEditorForm : public TQRLabelEditorForm {
  DECLARE_CLASS(TQRExprEditorForm, TQRLabelEditorForm)
 public:
  explicit TQRExprEditorForm(TComponent* AOwner) : TQRLabelEditorForm(AOwner) {}
  TComboBox* Mask = nullptr;
  TButton* ExprBtn = nullptr;
  // The form holding the control: its data sets are offered by the builder.
  TCustomForm* DSForm = nullptr;
  void ExprBtnClick(TObject* Sender);
};

class TQRExprEditor : public TQRLabelEditor {
  DECLARE_CLASS(TQRExprEditor, TQRLabelEditor)
 public:
  explicit TQRExprEditor(TQRPrintable* AControl) : TQRLabelEditor(AControl) {}
  TClass GetPrintableClass() const override;
  String GetValue() const override;
  String GetGlyphResName() const override { return QStringLiteral("QREXPR"); }
  String GetControlName() const override { return QStringLiteral("Expression Control"); }
  void SetValue(const String& Value) override;

 protected:
  void ToForm(TQRLabelEditorForm* F) override;
  void FromForm(TQRLabelEditorForm* F) override;
  TQRLabelEditorForm* NewForm() override;
};
