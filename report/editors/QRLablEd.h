// The text printable's editor and its settings form "Text Settings": value, size and the auto-size, stretch and
// transparency switches.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/controls/Mask.h"
#include "framework/controls/StdCtrls.h"
#include "report/core/VadidOro.h"

class TQRLabelEditorForm : public TForm {
  DECLARE_CLASS(TQRLabelEditorForm, TForm)
 public:
  explicit TQRLabelEditorForm(TComponent* AOwner) : TForm(AOwner) {}
  TEdit* Value = nullptr;
  TMaskEdit *Width = nullptr, *Height = nullptr;
  TCheckBox *AutoSize = nullptr, *Stretch = nullptr, *Transparent = nullptr;
  TButton *OKBtn = nullptr, *CancelBtn = nullptr;
};

class TQRLabelEditor : public TQRPrintableEditor {
  DECLARE_CLASS(TQRLabelEditor, TQRPrintableEditor)
 public:
  explicit TQRLabelEditor(TQRPrintable* AControl) : TQRPrintableEditor(AControl) {}
  TColor GetColor() const override { return FControl->Color(); }
  TFont* GetFont() const override { return FControl->Font(); }
  TClass GetPrintableClass() const override;
  String GetValue() const override;
  String GetGlyphResName() const override { return QStringLiteral("QRLABEL"); }
  String GetControlName() const override { return QStringLiteral("Text Control"); }
  TAlignment GetAlignment() const override { return FControl->Alignment(); }
  void SetAlignment(TAlignment Value) override { FControl->SetAlignment(Value); }
  void SetColor(TColor Value) override { FControl->SetColor(Value); }
  void SetFont(TFont* Value) override { FControl->SetFont(Value); }
  void SetValue(const String& Value) override;
  // The settings form; True when it was accepted and the control changed.
  bool ShowEditorResult();
  void ShowEditor() override { ShowEditorResult(); }

 protected:
  // Fills the form from the control, and writes it back after OK.
  virtual void ToForm(TQRLabelEditorForm* F);
  virtual void FromForm(TQRLabelEditorForm* F);
  virtual TQRLabelEditorForm* NewForm();
};
