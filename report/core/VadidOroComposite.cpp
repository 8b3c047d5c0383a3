// The composite report: several reports generated one after the other into one printer document.
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/QRPrnSu.h"
#include "report/core/VadidOro.h"

// Runs several reports one after the other on one printer object, so that their pages form a
// single document. Prepare, Print and Preview create that printer and call Generate, while
// ExportToFilter puts a printer of its own in place for the time of the export. OnAddReports fills
// the report list afresh for each run, and the composite does not own those reports. RunInSequence
// passes Y position, column and page number from each report to the next. FQRPrinter points to the
// printer held by FOwnedPrinter and becomes null when ReleasePrinter frees it. A hidden window
// receives the cancel and print messages.
IMPLEMENT_CLASS(TQRCompositePrinterSettings, TVadidOroPrinterSettings)
IMPLEMENT_CLASS(TQRCompositeWinControl, TWinControl)
IMPLEMENT_CLASS(TQRCompositeReport, TComponent)

PUBLISHED_BEGIN(TQRCompositeReport)
  P.Property("ReportTitle", &TQRCompositeReport::ReportTitle, &TQRCompositeReport::SetReportTitle);
PUBLISHED_END

// ---- the hidden window ------------------------------------------------------------------------------------------

TQRCompositeWinControl::TQRCompositeWinControl(TQRCompositeReport* AParent)
    : TWinControl(nullptr), ParentReport(AParent) {
  SetVisible(false);
}

TQRCompositeWinControl::~TQRCompositeWinControl() {
  // The window may be freed by the control it was put on before the composite goes; clearing the
  // pointer keeps the composite from deleting it twice.
  if (ParentReport) ParentReport->aWinControl = nullptr;
}

void TQRCompositeWinControl::WndProc(TMessage& Message) {
  TQRCompositeReport* C = ParentReport;
  if (C && Message.Msg == WM_USER + 4) {
    // While reports run they still use the printer, so the current one is only asked to cancel and
    // Generate cleans up afterwards. Outside a run the preview is closed and the printer freed at
    // once.
    if (C->FGenerating) {
      if (C->aReport) C->aReport->Cancel();
    } else {
      if (C->FQRPrinter && C->FQRPrinter->ShowingPreview()) C->FQRPrinter->SetShowingPreview(false);
      C->ReleasePrinter();
    }
    return;
  }
  if (C && Message.Msg == WM_USER + 2) {
    C->Print();
    return;
  }
  TWinControl::WndProc(Message);
}

// ---- the composite ----------------------------------------------------------------------------------------------

TQRCompositeReport::TQRCompositeReport(TComponent* AOwner)
    : TComponent(AOwner), FPrinterSettings(new TQRCompositePrinterSettings()), FReports(new TList()) {
  aWinControl = new TQRCompositeWinControl(this);
}

TQRCompositeReport::~TQRCompositeReport() {
  ReleasePrinter();
  if (aWinControl) {
    // Cut first, so that the window's destructor does not write into the composite.
    aWinControl->ParentReport = nullptr;
    delete aWinControl;
  }
  // The reports live on without the composite; one that has since joined another composite keeps
  // that link.
  for (Integer I = 0; I < FReports->Count(); ++I)
    if (ReportAt(I)->ParentComposite == this) ReportAt(I)->ParentComposite = nullptr;
}

void TQRCompositeReport::NewPrinter(TObject* Parent) {
  ReleasePrinter();
  FOwnedPrinter.reset(new TQRPrinter(Parent ? Parent : this));
  FQRPrinter = FOwnedPrinter.get();
}

void TQRCompositeReport::ReleasePrinter() {
  // No report keeps pointing at a printer that goes away.
  for (Integer I = 0; I < FReports->Count(); ++I)
    if (ReportAt(I)->QRPrinter() == FQRPrinter && FQRPrinter) ReportAt(I)->SetQRPrinter(nullptr);
  FQRPrinter = nullptr;
  FOwnedPrinter.reset();
}

// Needs a printer in FQRPrinter. Both callers run it before BeginDoc, so that the document opens
// with these settings.
void TQRCompositeReport::TransferPrinterSettings() {
  TQRCompositePrinterSettings* S = FPrinterSettings.get();
  if (S->PrinterIndex != FQRPrinter->PrinterIndex()) FQRPrinter->SetPrinterIndex(S->PrinterIndex);
  FQRPrinter->SetPaperSize(S->PaperSize);
  FQRPrinter->SetOrientation(S->Orientation);
  FQRPrinter->SetCopies(S->Copies);
  FQRPrinter->SetOutputBin(S->OutputBin);
  FQRPrinter->SetFirstPage(S->FirstPage);
  FQRPrinter->SetLastPage(S->LastPage);
  FQRPrinter->SetTitle(FReportTitle);
  FQRPrinter->SetUseStandardPrinter(S->UseStandardprinter);
  FQRPrinter->SetPrintMetafile(S->PrintMetaFile);
  FQRPrinter->SetUseCustomBinCode(S->UseCustomBinCode);
  FQRPrinter->SetCustomBinCode(S->CustomBinCode);
  FQRPrinter->SetUseCustomPaperCode(S->UseCustomPaperCode);
  FQRPrinter->SetCustomPaperCode(S->CustomPaperCode);
  FQRPrinter->SetExtendedDuplex(S->ExtendedDuplex);
  FQRPrinter->SetDuplex(S->Duplex);
  FQRPrinter->SetPrintQuality(S->PrintQuality);
  FQRPrinter->SetCollate(S->Collate);
  FQRPrinter->SetColorOption(S->ColorOption);
}

// Needs a printer made by NewPrinter beforehand. The list is filled again here even though
// CollectReports has done so, so the OnAddReports handler runs twice for one Print or Preview and
// must add the same reports each time.
void TQRCompositeReport::Generate() {
  FReports->Clear();
  if (auto* Parent = dynamic_cast<TWinControl*>(Owner()); Parent && aWinControl) aWinControl->SetParent(Parent);
  // The preview reaches the window through its handle, which needs a window to sit in.
  if (aWinControl && aWinControl->Parent()) aWinControl->HandleNeeded();
  if (OnAddReports) OnAddReports(this);
  if (FReports->Count() > 0 && FQRPrinter) {
    for (Integer I = 0; I < FReports->Count(); ++I) ReportAt(I)->ParentComposite = this;
    TransferPrinterSettings();
    FQRPrinter->BeginDoc();
    TCustomVadidOro* First = ReportAt(0);
    First->SetUnits(Native);
    // The first report starts at the bottom of an imaginary page, so its first band opens page 1.
    FGenerating = true;
    // Also runs when a report throws, so no later message is sent to a report that is no longer
    // running.
    auto Done = ScopeGuard([&] {
      FGenerating = false;
      aReport = nullptr;
    });
    const bool Cancelled = RunInSequence(
        [this](TCustomVadidOro* R) {
          // A filter left from an earlier export must not take part in this run.
          R->SetExportFilter(nullptr);
          R->SetQRPrinter(FQRPrinter);
        },
        [](TCustomVadidOro* R) { R->CreateReport(true); });
    // After a cancel FQRPrinter is null, which is why callers test it once Generate returns.
    if (Cancelled)
      ReleasePrinter();
    else
      FQRPrinter->EndDoc();
    FPagecount = PageSeqCount;
  }
  // The same event also fires for each finished report; the argument tells whether the composite
  // or one report is done.
  if (OnFinished) OnFinished(this);
}

// Returns true as soon as a report is cancelled, and the reports after it do not run. Setup is
// called before position, column and page count are set, so it cannot overwrite them.
bool TQRCompositeReport::RunInSequence(const std::function<void(TCustomVadidOro*)>& Setup,
                                       const std::function<void(TCustomVadidOro*)>& Run) {
  TCustomVadidOro* First = ReportAt(0);
  // The first report starts at the bottom of an imaginary page, so its first band opens page 1.
  Integer Y = Integer(Round(First->Page()->Length()));
  // Starting in the last column makes the first break open a page instead of moving to a next
  // column.
  Integer Column = First->Page()->Columns();
  Integer Pages = 0;
  PageSeqCount = 0;
  for (Integer I = 0; I < FReports->Count(); ++I) {
    TCustomVadidOro* R = ReportAt(I);
    aReport = R;
    FCurrReport = I;
    Setup(R);
    R->SetCurrentY(Y);
    R->SetPageCount(Pages);
    R->SetCurrentColumn(Column);
    // With Y at the paper length no space is left, so the report's first band opens a new page.
    if (R->StartNewPageInComposite) R->SetCurrentY(Integer(Round(FQRPrinter->PaperLengthValue())));
    const NativeInt OldTag = R->Tag();
    // The last report ends its last page itself.
    if (I == FReports->Count() - 1) R->SetTag(999);
    // The tag is only borrowed as a signal; the guard puts it back on the cancel return as well.
    auto RestoreTag = ScopeGuard([&] { R->SetTag(OldTag); });
    if (OnStartReport) OnStartReport(this, R, I);
    Run(R);
    if (R->AfterPrint) R->AfterPrint(R);
    // A cancelled report has had its AfterPrint by now but gets no OnFinished.
    if (R->Cancelled()) return true;
    if (OnFinished) OnFinished(R);
    // A report that ends on page 3 halfway down lets the next one go on at that Y and count from
    // 3.
    Y = R->CurrentY();
    Column = R->CurrentColumn();
    Pages = R->PageNumber();
  }
  return false;
}

void TQRCompositeReport::Prepare() {
  NewPrinter(this);
  FQRPrinter->SetDestination(qrdMetafile);
  Generate();
  // The printer is null here if the run was cancelled. Otherwise it stays with the composite after
  // this call, unlike in Print.
  if (FQRPrinter && FReports->Count() > 0) FQRPrinter->SetParentReport(ReportAt(0));
}

// The reports of this run, each told it belongs here; a temporary report made like the first one stands for the
// document towards the printer. Nil when there is nothing to run.
std::unique_ptr<TVadidOro> TQRCompositeReport::CollectReports() {
  FReports->Clear();
  if (OnAddReports) OnAddReports(this);
  if (FReports->Count() == 0) return nullptr;
  for (Integer I = 0; I < FReports->Count(); ++I) ReportAt(I)->ParentComposite = this;
  TCustomVadidOro* First = ReportAt(0);
  std::unique_ptr<TVadidOro> Temp(new TVadidOro(nullptr));
  Temp->Page()->SetOrientation(First->Page()->Orientation());
  Temp->Page()->SetPaperSize(First->Page()->PaperSize());
  Temp->SetPreviewWidth(First->PreviewWidth());
  Temp->SetPreviewHeight(First->PreviewHeight());
  Temp->PrinterSettings()->Orientation = First->PrinterSettings()->Orientation;
  // The page range comes from the composite, while paper and orientation follow the first report.
  Temp->PrinterSettings()->FirstPage = FPrinterSettings->FirstPage;
  Temp->PrinterSettings()->LastPage = FPrinterSettings->LastPage;
  return Temp;
}

void TQRCompositeReport::Print() {
  std::unique_ptr<TVadidOro> Temp = CollectReports();
  if (!Temp) return;
  TCustomVadidOro* First = ReportAt(0);
  // Declared after Temp, so the printer is freed before the temporary report that serves as its
  // parent.
  auto Restore = ScopeGuard([&] { ReleasePrinter(); });
  NewPrinter(Temp.get());
  FQRPrinter->SetOrientation(First->Page()->Orientation());
  FQRPrinter->SetTitle(FReportTitle);
  FQRPrinter->SetFirstPage(FPrinterSettings->FirstPage);
  FQRPrinter->SetLastPage(FPrinterSettings->LastPage);
  // Generate copies FPrinterSettings to the printer again, so the first report's paper and
  // orientation must be stored there or the old values would win.
  FPrinterSettings->Orientation = First->Page()->Orientation();
  FPrinterSettings->PaperSize = First->Page()->PaperSize();
  FPrinterSettings->Title = FReportTitle;
  FQRPrinter->SetDestination(qrdPrinter);
  Generate();
}

void TQRCompositeReport::Preview() {
  std::unique_ptr<TVadidOro> Temp = CollectReports();
  if (!Temp) return;
  TCustomVadidOro* First = ReportAt(0);
  Temp->SetReportTitle(First->ReportTitle());
  Temp->ParentComposite = this;
  auto Restore = ScopeGuard([&] { ReleasePrinter(); });
  NewPrinter(Temp.get());
  FQRPrinter->SetOrientation(First->Page()->Orientation());
  FQRPrinter->OnPrintSetup = [this] { PrinterSetup(); };
  // The hidden window is the printer's master, and its WndProc handles the messages to cancel,
  // close or print.
  FQRPrinter->SetMaster(aWinControl);
  FQRPrinter->SetFirstPage(FPrinterSettings->FirstPage);
  FQRPrinter->SetLastPage(FPrinterSettings->LastPage);
  if (First->OnPreview) FQRPrinter->OnPreview = First->OnPreview;
  if (OnCompositePreview) OnCompositePreview(this, this, FReports->Count());
  FQRPrinter->OnExportToFilter = [this](TQRExportFilter* F) { ExportToFilter(F); };
  FQRPrinter->SetDestination(qrdMetafile);
  FPrinterSettings->Orientation = First->Page()->Orientation();
  FPrinterSettings->PaperSize = First->Page()->PaperSize();
  // The preview opens before the pages are made, so the user can cancel while the reports run.
  FQRPrinter->Preview();
  Generate();
  if (FQRPrinter) FQRPrinter->SetReportLoaded(true);
  // Keeps this call, and with it Temp and the printer, alive until the preview closes. FQRPrinter
  // is tested on each turn because a message handled here can release the printer.
  while (FQRPrinter && FQRPrinter->ShowingPreview() && Application && !Application->Terminated())
    Application->HandleMessage();
}

void TQRCompositeReport::ExportToFilter(TQRExportFilter* AFilter) {
  if (!AFilter) return;
  // The printer of a preview that asked for the export stays; the export runs on a printer of its own.
  std::unique_ptr<TQRPrinter> OldOwned = std::move(FOwnedPrinter);
  TQRPrinter* Old = FQRPrinter;
  FOwnedPrinter.reset(new TQRPrinter(this));
  FQRPrinter = FOwnedPrinter.get();
  FQRPrinter->SetDestination(qrdPrinter);
  FExporting = true;
  FExportFilter = AFilter;
  // The export printer is released first and only then is the old one put back; the other way
  // round the preview would lose its printer. This also runs when the export throws.
  auto Restore = ScopeGuard([&] {
    FGenerating = false;
    aReport = nullptr;
    ReleasePrinter();
    FOwnedPrinter = std::move(OldOwned);
    FQRPrinter = Old;
    FExporting = false;
    FExportFilter = nullptr;
    // No report keeps the export printer, and each needs a printer set again before its next run.
    for (Integer I = 0; I < FReports->Count(); ++I) ReportAt(I)->SetQRPrinter(nullptr);
  });
  FReports->Clear();
  if (auto* Parent = dynamic_cast<TWinControl*>(Owner()); Parent && aWinControl) aWinControl->SetParent(Parent);
  if (OnAddReports) OnAddReports(this);
  for (Integer I = 0; I < FReports->Count(); ++I) ReportAt(I)->ParentComposite = this;
  if (FReports->Count() > 0) {
    TransferPrinterSettings();
    FQRPrinter->SetDestination(qrdMetafile);
    FQRPrinter->SetExportRun(true);
    FQRPrinter->BeginDoc();
    TCustomVadidOro* First = ReportAt(0);
    First->SetUnits(Native);
    FGenerating = true;
    const bool Cancelled = RunInSequence(
        [](TCustomVadidOro* R) {
          // Exports do not depend on the zoom or units a report was left with: each starts at 100
          // percent, in native units and at its own left margin.
          R->SetZoom(100);
          R->SetUnits(Native);
          R->SetCurrentX(Integer(Trunc(R->Page()->LeftMargin())));
        },
        [this, AFilter](TCustomVadidOro* R) { R->ExportComposite(AFilter, FQRPrinter); });
    // The printer is not released here, since the guard does that in both cases.
    if (Cancelled)
      FQRPrinter->AbortDoc();
    else
      FQRPrinter->EndDoc();
    FPagecount = PageSeqCount;
  }
  if (OnFinished) OnFinished(this);
}

void TQRCompositeReport::PrinterSetup() {
  Printer()->Refresh();
  TQRPrintDialog D(nullptr);
  // Only a finished document has a known page count to offer as the range.
  if (FQRPrinter && FQRPrinter->Status() == mpFinished) {
    D.SetMinPage(1);
    D.SetMaxPage(FQRPrinter->PageCount());
    D.SetFromPage(1);
    D.SetToPage(FQRPrinter->PageCount());
  } else {
    D.SetMinPage(0);
    D.SetMaxPage(9999);
  }
  D.SetOptions(TPrintDialogOptions{poPageNums, poWarning});
  Printer()->SetOrientation(FPrinterSettings->Orientation);
  D.SetCopies(FPrinterSettings->Copies);
  D.SetCollate(FPrinterSettings->Collate);
  if (!D.Execute()) {
    // The tag tells the outcome: 1 when the dialog was cancelled, with the settings unchanged, and
    // 0 when they were taken over.
    SetTag(1);
    return;
  }
  TQRCompositePrinterSettings* S = FPrinterSettings.get();
  S->Copies = D.Copies();
  S->Collate = D.Collate();
  S->PrinterIndex = Printer()->PrinterIndex();
  S->CustomBinCode = D.OutputBin();
  S->ExtendedDuplex = D.DuplexCode();
  // Codes from 256 up are lowered by 256 before the search, so 260 is looked up as 4 while 15
  // stays 15. If no bin matches, OutputBin keeps its value and only CustomBinCode holds the chosen
  // code.
  const Integer Code = D.OutputBin() >= 256 ? D.OutputBin() - 256 : D.OutputBin();
  for (Integer B = First; B <= Last; ++B)
    if (QRBinCode(TQRBin(B)) == Code) {
      S->OutputBin = TQRBin(B);
      break;
    }
  const bool Range = D.PrintRange() == prPageNums;
  // Both ends are 0 when no page range was chosen.
  S->FirstPage = Range ? D.FromPage() : 0;
  S->LastPage = Range ? D.ToPage() : 0;
  SetTag(0);
}

// ---- the report's part --------------------------------------------------------------------------------------------

void TCustomVadidOro::ExportComposite(TQRExportFilter* AFilter, TQRPrinter* expQRPrinter) {
  SetExportFilter(AFilter);
  AFilter->SetOwner(this);
  // With the final pass off, Print does not fill backgrounds on the canvas; frames and lines are
  // still drawn because the report is exporting.
  FFinalPass = false;
  // Must come before FQRPrinter is replaced below, or the filter would get the export printer as
  // the original.
  AFilter->SetOriginalQRPrinter(FQRPrinter);
  TQRPrinter* Old = FQRPrinter;
  FQRPrinter = expQRPrinter;
  auto Restore = ScopeGuard([&] {
    // Set to true rather than to its earlier value, so the report always leaves an export with the
    // final pass on.
    FFinalPass = true;
    FQRPrinter = Old;
    SetExportFilter(nullptr);
  });
  CreateReport(true);
}
