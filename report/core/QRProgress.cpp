/*
 * Builds a small progress window in code, updates its bar and text when a WM_USER message arrives,
 * and passes a click on its button to the printer as a cancel. The printer must be set first;
 * while it is null, messages and clicks change nothing.
 */
#include "report/core/QRProgress.h"

#include "framework/controls/Messages.h"
#include "framework/printers/PrintTexts.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/VadidOro.h"

IMPLEMENT_CLASS(TQRProgressForm, TForm)

TQRProgressForm::TQRProgressForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetCaption(PrintText("Printing progress"));
  SetClientWidth(300);
  SetClientHeight(110);
  Info = new TLabel(this);
  Info->SetParent(this);
  Info->SetAutoSize(false);
  Info->SetAlignment(taCenter);
  Info->SetBounds(10, 10, 280, 20);
  Gauge = new TProgressBar(this);
  Gauge->SetParent(this);
  Gauge->SetBounds(10, 36, 280, 20);
  Gauge->SetMin(0);
  Gauge->SetMax(100);
  CancelButton = new TButton(this);
  CancelButton->SetParent(this);
  CancelButton->SetCaption(PrintText("Cancel"));
  CancelButton->SetBounds(110, 70, 80, 28);
  CancelButton->OnClick = [this](TObject* Sender) { CancelButtonClick(Sender); };
}

void TQRProgressForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_USER) {
    // Only multiples of 5 are shown: 35 updates the window, 36 does not. ProcessMessages then lets
    // a waiting click on the button be handled during the run.
    if (FQRPrinter && FQRPrinter->Progress() % 5 == 0) {
      Gauge->SetPosition(FQRPrinter->Progress());
      Info->SetCaption(IntToStr(FQRPrinter->Progress()) + QStringLiteral("% ") + PrintText(" Completed"));
      if (Application) Application->ProcessMessages();
    }
    return;
  }
  TForm::WndProc(Message);
}

void TQRProgressForm::CancelButtonClick(TObject*) {
  if (!FQRPrinter) return;
  // The report is flagged before the printer is cancelled; a parent of another class is skipped.
  if (auto* R = dynamic_cast<TCustomVadidOro*>(FQRPrinter->ParentReport())) R->UserCancel = true;
  FQRPrinter->Cancel();
}

