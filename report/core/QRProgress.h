// The window the report printer shows while it prints: progress in per cent and "Cancel", which stops the run.
#pragma once

#include "framework/controls/ComCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/FormsAboveModal.h"
#include "framework/controls/StdCtrls.h"
#include "report/core/QRPrntr.h"

// The window the report printer shows while it prints.
class TQRProgressForm : public TForm {
  DECLARE_CLASS(TQRProgressForm, TForm)
 public:
  explicit TQRProgressForm(TComponent* AOwner);
  // Shown while the run goes on; above a modal window, so that its "Cancel" takes the click.
  void Show() { ShowAboveModal(this); }
  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  void SetQRPrinter(TQRPrinter* Value) { FQRPrinter = Value; }
  TLabel* Info = nullptr;
  TButton* CancelButton = nullptr;
  TProgressBar* Gauge = nullptr;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void CancelButtonClick(TObject* Sender);
  TQRPrinter* FQRPrinter = nullptr;
};
