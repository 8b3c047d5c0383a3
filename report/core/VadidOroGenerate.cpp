// The generation frame of a report run and the page and column bookkeeping.
#include <cmath>

#include "framework/controls/Forms.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/QRScope.h"
#include "report/core/QRImage.h"
#include "report/core/VadidOro.h"

namespace {
// Gathers the data sets a holder owns and goes down into its windowed controls, which may own
// more. The list keeps plain pointers and owns nothing.
void CollectFormDataSets(TComponent* Holder, TList* List) {
  for (TComponent* C : Holder->ComponentList()) {
    if (auto* D = dynamic_cast<TDataSet*>(C)) List->Add(D);
    if (dynamic_cast<TWinControl*>(C)) CollectFormDataSets(C, List);
  }
}
}  // namespace

// Prepares or releases the printable controls and goes down into nested panels. Both directions
// walk the same tree, so a call with false undoes one with true.
void TCustomVadidOro::PrepareControls(TWinControl* Parent, bool DoPrepare) {
  for (Integer I = 0; I < Parent->ControlCount(); ++I) {
    TControl* C = Parent->Controls(I);
    if (auto* P = dynamic_cast<TQRPrintable*>(C)) {
      if (DoPrepare) {
        // The report is assigned first so that Prepare can already rely on it.
        P->SetParentReport(this);
        P->Prepare();
      } else {
        P->UnPrepare();
      }
    } else if (auto* Panel = dynamic_cast<TQRBasePanel*>(C)) {
      PrepareControls(Panel, DoPrepare);
    }
  }
}

// Copies the page and print settings to the printer. The event handlers run last and so can still
// override what was copied.
void TCustomVadidOro::TransferPrinterSettings() {
  if (!FQRPrinter) return;
  if (FPrinterSettings->PrinterIndex != FQRPrinter->PrinterIndex())
    FQRPrinter->SetPrinterIndex(FPrinterSettings->PrinterIndex);
  FQRPrinter->SetPaperSize(FPage->PaperSize());
  FQRPrinter->SetOrientation(FPage->Orientation());
  // These two paper kinds have no fixed measurements to go by, so the page's own size is sent
  // along.
  if (FQRPrinter->PaperSize() == Custom || FQRPrinter->PaperSize() == Default) {
    const TQRUnit Old = FPage->Units();
    FPage->SetUnits(Native);
    Integer W = Integer(Round(FPage->Width())), L = Integer(Round(FPage->Length()));
    FPage->SetUnits(Old);
    // The printer is given the upright size: a landscape page 2970 wide and 2100 long is passed as
    // width 2100 and length 2970.
    if (FPage->Orientation() == poLandscape) std::swap(W, L);
    FQRPrinter->SetPaperWidth(W);
    FQRPrinter->SetPaperLength(L);
  }
  FQRPrinter->SetCopies(FPrinterSettings->Copies);
  FQRPrinter->SetOutputBin(FPrinterSettings->OutputBin);
  FQRPrinter->SetFirstPage(FPrinterSettings->FirstPage);
  FQRPrinter->SetLastPage(FPrinterSettings->LastPage);
  FQRPrinter->SetDuplex(FPrinterSettings->Duplex);
  FQRPrinter->SetUseStandardPrinter(FPrinterSettings->UseStandardprinter);
  FQRPrinter->SetPrintMetafile(FPrinterSettings->PrintMetaFile);
  FQRPrinter->SetUseCustomBinCode(FPrinterSettings->UseCustomBinCode);
  FQRPrinter->SetCustomBinCode(FPrinterSettings->CustomBinCode);
  FQRPrinter->SetUseCustomPaperCode(FPrinterSettings->UseCustomPaperCode);
  FQRPrinter->SetCustomPaperCode(FPrinterSettings->CustomPaperCode);
  FQRPrinter->SetPrintQuality(FPrinterSettings->PrintQuality);
  // The collation chosen in the print dialog holds for every print of the report, as its copies do.
  FQRPrinter->SetCollate(FPrinterSettings->Collate);
  FQRPrinter->SetColorOption(FPrinterSettings->ColorOption);
  FQRPrinter->SetExtendedDuplex(FPrinterSettings->ExtendedDuplex);
  bool Cancel = false;
  if (OnApplyPrinterSettings) OnApplyPrinterSettings(this, Cancel, nullptr);
  if (OnGetPrinterSettings) OnGetPrinterSettings(this, Cancel, nullptr);
}

// Composes the whole report. A continued run adds to a document that is already open and leaves it
// open for the next report.
void TCustomVadidOro::CreateReport(bool Continued) {
  // FAvailable is false during a run, so a nested call from an event handler returns at once.
  if (!FAvailable) return;
  const bool WasVisible = Visible();
  FPreviewPage.reset();
  // Margins wider than the page are dropped.
  if (!(FPage->Width() - FPage->LeftMargin() - FPage->RightMargin() >= 0)) {
    FPage->SetLeftMargin(0);
    FPage->SetRightMargin(0);
  }
  if (!(FPage->Length() - FPage->TopMargin() - FPage->BottomMargin() >= 0)) {
    FPage->SetTopMargin(0);
    FPage->SetBottomMargin(0);
  }
  FAvailable = false;
  FCancelled = FLastPage = NoForceNewPage = NewColumnForced = NewPageForced = false;
  FState = qrPrepare;
  const TQRUnit OldUnits = FPage->Units();
  bool UnitsSwitched = false, Prepared = false;
  // Availability, units, panels and the data-set list come back on every path, also after an error.
  auto Restore = ScopeGuard([&] {
    // The flags limit the cleanup to what was really done, and it runs in the reverse order of the
    // preparation.
    if (Prepared) {
      PrepareControls(this, false);
      FController->Unprepare();
      FEnvironment->Unprepare();
      GetGlobalEnvironment()->Unprepare();
    }
    if (UnitsSwitched) SetUnits(OldUnits);
    // The environment lets go of the list before the list is destroyed.
    FEnvironment->SetDatasets(nullptr);
    FAllDataSets.reset();
    FPageShapes.clear();
    SetVisible(WasVisible);
    FAvailable = true;
    FState = qrAvailable;
  });
  FAllDataSets.reset(new TList());
  if (TCustomForm* Form = GetParentForm(this)) CollectFormDataSets(Form, FAllDataSets.get());
  // The background: the last picture placed on the report itself under the name BackImageControl gives.
  FBackgroundcontrol = nullptr;
  if (!FBackgroundImage.isEmpty())
    for (Integer I = 0; I < ControlCount(); ++I)
      if (auto* Img = dynamic_cast<TQRImage*>(Controls(I)); Img && Img->Name() == FBackgroundImage)
        FBackgroundcontrol = Img;
  bool PrintReport = true;
  if (BeforePrint && !ComponentState().Contains(csDesigning)) BeforePrint(this, PrintReport);
  // Leaving here does not touch the printer, because the document guard is not set up yet.
  if (!PrintReport) return;
  {
    // This guard ends with the inner block, before Restore, so the document closes while controls
    // and data sets are still prepared. A pass that is not the final one is aborted, since its
    // output is not wanted.
    auto EndDocument = ScopeGuard([&] {
      if (!FQRPrinter) return;
      if (FCancelled)
        FQRPrinter->AbortDoc();
      else if (!Continued) {
        if (FFinalPass)
          FQRPrinter->EndDoc();
        else
          FQRPrinter->AbortDoc();
      }
    });
    SetUnits(Native);
    UnitsSwitched = true;
    if (Continued) {
      // A continued report follows the paper of the open document instead of changing it.
      FPage->SetPaperSize(FQRPrinter->PaperSize());
      FPage->SetOrientation(FQRPrinter->Orientation());
    } else {
      TransferPrinterSettings();
      FQRPrinter->SetTitle(FReportTitle);
      FQRPrinter->SetCompression(FOptions.Contains(Compression));
      FQRPrinter->BeginDoc();
      // The value -1 marks that no page is open; AvailableSpace then reports no room.
      FCurrentY = -1;
      FPagecount = 0;
    }
    // A continued run keeps the column the composite report hands over.
    if (!Continued) FCurrentColumn = FPage->Columns();
    // In a composite run the filter may be active already from an earlier report and must not
    // start twice.
    if (FExporting && FExportFilter && !FExportFilter->Active())
      FExportFilter->Start(Integer(Round(FPage->Width())), Integer(Round(FPage->Length())), Font());
    // The footer height must be known before the first band asks for the space left.
    ResetPageFooterSize();
    // This has to come before RegisterControllers: groups and sub-details without a master take
    // the report as theirs here, and that master is what the registration compares.
    for (Integer I = 0; I < ControlCount(); ++I) {
      if (auto* B = dynamic_cast<TQRCustomBand*>(Controls(I))) B->SetParentReport(this);
      if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I))) P->SetParentReport(this);
    }
    FCurrentX = Integer(Round(FPage->LeftMargin()));
    // Registration also adds the active data sets to the list, so it precedes handing that list to
    // the environment.
    FController->RegisterControllers();
    GetGlobalEnvironment()->Prepare();
    FEnvironment->SetDatasets(FAllDataSets.get());
    FEnvironment->Prepare();
    // Set before the controller and controls are prepared, so an error halfway through them is
    // still cleaned up.
    Prepared = true;
    // The pointers are kept so that page and column changes can update the values without a search
    // by name.
    EvPageNumber = FEnvironment->GetConstant(QStringLiteral("PAGENUMBER"));
    EvColumnNumber = FEnvironment->GetConstant(QStringLiteral("COLUMNNUMBER"));
    EvReportTitle = FEnvironment->GetConstant(QStringLiteral("REPORTTITLE"));
    TQREvEnvironment::SetStringConstant(EvReportTitle, FReportTitle);
    // A continued run goes on counting from the pages of the reports before it.
    TQREvEnvironment::SetIntegerConstant(EvPageNumber, FPagecount);
    FController->Prepare();
    PrepareControls(this, true);
    // Execute reads this to print column headers even though the run does not begin on page 1.
    ComposingContinued = Continued;
    RunController();
    if (!Continued) {
      FCurrentX = Integer(Round(FPage->LeftMargin()));
      // EndPage checks this flag to decide on the page footer. The last page needs closing here
      // because NewPage closes just the page before it.
      FLastPage = true;
      if (!FCancelled) EndPage();
      if (FExporting && FExportFilter) FExportFilter->Finish();
    } else if (Tag() == 999) {
      // Other continued runs leave their page open so that the next report can go on below.
      FLastPage = true;
      EndPage();
      if (FExporting && FExportFilter) FExportFilter->Finish();
    }
  }
  // The first page becomes the design surface's picture.
  if (FQRPrinter && FQRPrinter->PageCount() > 0) FPreviewPage.reset(FQRPrinter->GetPage(1));
}

void TCustomVadidOro::RunController() { FController->Execute(); }

// Adds up the enabled page footers and their enabled child bands. A disabled child is not counted
// but its own children still are, while a disabled footer drops its whole chain.
void TCustomVadidOro::ResetPageFooterSize() {
  FPageFooterSize = 0;
  for (Integer I = 0; I < ControlCount(); ++I) {
    auto* B = dynamic_cast<TQRCustomBand*>(Controls(I));
    if (!B || B->BandType() != rbPageFooter || !B->Enabled()) continue;
    FPageFooterSize += B->Size()->Height();
    for (TQRCustomBand* C = B->ChildBand(); C; C = C->ChildBand())
      if (C->Enabled()) FPageFooterSize += C->Size()->Height();
  }
}

// Gives the height left above the page footer. With a length of 2970, a bottom margin of 100, a
// footer of 150 and a position of 2000 it is 720. Outside a run or before the first page it is 0.
Integer TCustomVadidOro::AvailableSpace() const {
  if (FAvailable || FCurrentY == -1 || !FQRPrinter) return 0;
  // A streaming export has no page bottom to reach, so the full paper length is reported
  // regardless of the position.
  if (FExporting && FExportFilter && FExportFilter->Streaming()) return FQRPrinter->PaperLengthValue();
  const Extended L =
      FPage->Orientation() == poLandscape ? FQRPrinter->PaperWidthValue() : FQRPrinter->PaperLengthValue();
  // The printer reports the paper oriented already; the page's own length is what the bands fill.
  const Extended PageLength = FPage->Length() > 0 ? FPage->Length() : L;
  return Integer(Round(PageLength - FPage->BottomMargin() - FPageFooterSize - FCurrentY));
}

void TCustomVadidOro::PrintBand(TQRCustomBand* ABand) {
  // Callers pass optional bands without checking them first.
  if (!ABand) return;
  if (ABand->AlignToBottom()) {
    // The last page will carry no footer in this case, so the summary may use its room.
    if (ABand->BandType() == rbSummary && !FOptions.Contains(LastPageFooter)) FPageFooterSize = 0;
    const Integer L = Integer(Round(FPage->Length()));
    const Integer Need = Integer(Round(ABand->Size()->Height() + FPage->BottomMargin() + FPageFooterSize));
    // Moves down only if the band fits. With length 2970, band 200, bottom margin 100 and footer
    // 150, a position of 1000 becomes 2520; past 2520 the band prints where it is.
    if (L - FCurrentY >= Need)
      FCurrentY =
          (L - Integer(Round(ABand->Size()->Height()))) - Integer(Round(FPage->BottomMargin() + FPageFooterSize));
  }
  ABand->Print();
}

// Closes the current page and opens the next one. EndPage comes before the count goes up, so the
// old footer still shows the old page number.
void TCustomVadidOro::NewPage(bool PrintHeaders) {
  EndPage();
  if (UsePreviewLinks) StartLinkPage();
  ++FPagecount;
  if (FExporting && FExportFilter) FExportFilter->NewPage();
  ++PageSeqCount;
  TQREvEnvironment::SetIntegerConstant(EvPageNumber, FPagecount);
  // Passes before the final one need no output beyond their first page, though the page count goes
  // on.
  if (FFinalPass || FPagecount == 1) FQRPrinter->NewPage();
  // If the page lies in the chosen range but the printer is not printing, the job has been
  // stopped, so the run is cancelled. With a range of 2 to 4, page 1 not printing is normal. A
  // zero at either end means no range.
  if (FQRPrinter->Destination() == qrdPrinter && !FQRPrinter->IsPrinting() &&
      (FQRPrinter->FirstPage() == 0 || FQRPrinter->LastPage() == 0 ||
       (FQRPrinter->FirstPage() <= FPagecount && FPagecount <= FQRPrinter->LastPage()))) {
    FQRPrinter->Cancel();
    Cancel();
    return;
  }
  FCurrentY = Integer(Round(FPage->TopMargin()));
  if (OnStartPage && !ComponentState().Contains(csDesigning)) OnStartPage(this);
  TCanvas* C = FQRPrinter->Canvas();
  if (FBackgroundColor != clWhite && C) {
    // Width on the horizontal factor, length on the vertical one.
    const Integer W = Integer(Round(FPage->Width() * FQRPrinter->XFactor()));
    const Integer H = Integer(Round(FPage->Length() * FQRPrinter->YFactor()));
    C->Brush()->SetColor(FBackgroundColor);
    C->Brush()->SetStyle(bsSolid);
    C->Pen()->SetStyle(psClear);
    C->Rectangle(0, 0, W, H);
    C->Pen()->SetStyle(psSolid);
    auto Shape = std::make_unique<TQRShape>(nullptr);
    Shape->SetShape(qrsRectangle);
    Shape->Brush()->SetColor(FBackgroundColor);
    Shape->Brush()->SetStyle(bsSolid);
    Shape->Pen()->SetStyle(psClear);
    Shape->SetBounds(0, 0, W, H);
    if (FExporting && FExportFilter) FExportFilter->AcceptGraphic(0, 0, Shape.get());
    // The list takes ownership, and the shape's address does not change, so the pointer handed to
    // the export filter holds until EndPage clears the list.
    FPageShapes.push_back(std::move(Shape));
  }
  if (auto* Back = dynamic_cast<TQRImage*>(FBackgroundcontrol)) {
    const Integer X = FQRPrinter->XPos(Back->Size()->Left()), Y = FQRPrinter->YPos(Back->Size()->Top());
    TGraphic* G = Back->Picture()->Graphic();
    if (C && G && !G->Empty())
      C->StretchDraw(TRect(X, Y, X + Integer(Round(Back->Size()->Width() * FQRPrinter->XFactor())),
                           Y + Integer(Round(Back->Size()->Height() * FQRPrinter->YFactor()))),
                     G);
    if (FExporting && FExportFilter) FExportFilter->AcceptGraphic(X, Y, Back);
  }
  if (FPagecount > 1 || FOptions.Contains(FirstPageHeader)) PrintBand(FBands->PageHeaderBand());
  // Later columns of the page start here, below the page header.
  FColumnTopPosition = FCurrentY;
  FCurrentColumn = 1;
  // On page 1 they must clear the title as well: a header ending at 300 and a title 400 high give
  // 700. The current position stays at 300.
  if (FPagecount == 1 && FBands->TitleBand())
    FColumnTopPosition += Integer(Round(FBands->TitleBand()->Size()->Height()));
  // NewColumn passes false because it prints the headers itself, and page 1 is served by the
  // controller's Execute.
  if (PrintHeaders && FPagecount > 1) FController->PrintColumnHeaders();
}

void TCustomVadidOro::EndPage() {
  // Before the first page there is nothing to close, so no footer, controls or event.
  if (FPagecount > 0) {
    // Jumps to the top of the footer area and back to the left margin, wherever the last column
    // ended.
    FCurrentY = Integer(Round(FPage->Length() - FPage->BottomMargin() - FPageFooterSize));
    FCurrentX = Integer(Round(FPage->LeftMargin()));
    if (!(FLastPage && !FOptions.Contains(LastPageFooter))) PrintBand(FBands->PageFooterBand());
    PrintReportControls();
    if (OnEndPage && !ComponentState().Contains(csDesigning)) OnEndPage(this);
  }
  // Entry n of the page-info list belongs to page n, so the page end before page 1 appends one too.
  if (UsePreviewLinks) AppendCurrentLinkPage();
  if (FExporting && FExportFilter) FExportFilter->EndPage();
  // Helper shapes of a page live only as long as the page.
  FPageShapes.clear();
}

void TCustomVadidOro::PrintReportControls() {
  for (Integer I = 0; I < ControlCount(); ++I)
    if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I)))
      if (P != FBackgroundcontrol) P->Print(0, 0);
  // The frame runs along the margins, not along the edge of the sheet.
  if ((FFinalPass || FExporting) && FQRPrinter->Canvas()) {
    FFrame->PaintFrame(FQRPrinter->Canvas(),
                       TRect(FQRPrinter->XPos(FPage->LeftMargin()), FQRPrinter->YPos(FPage->TopMargin()),
                             FQRPrinter->XPos(FPage->Width() - FPage->RightMargin()),
                             FQRPrinter->YPos(FPage->Length() - FPage->BottomMargin())),
                       FQRPrinter->XFactor(), FQRPrinter->YFactor());
  }
}

void TCustomVadidOro::NewColumn() {
  // The column footer belongs to the column being left, so it prints before the position changes.
  PrintBand(FBands->ColumnFooterBand());
  // CreateReport starts a run on the last column number, so the first call here opens a page
  // instead of moving sideways.
  if (FCurrentColumn >= FPage->Columns()) {
    FCurrentColumn = 1;
    FCurrentX = Integer(Round(FPage->LeftMargin()));
    NewPage(false);
  } else {
    Integer W;
    if (TQRCustomBand* D = FBands->DetailBand())
      W = Integer(Round(D->Size()->Width()));
    else
      W = (Integer(Round(FPage->Width() - (FPage->LeftMargin() + FPage->RightMargin()))) -
           Integer(Round(FPage->ColumnSpace())) * (FPage->Columns() - 1)) /
          FPage->Columns();
    // Without a detail band the width is shared out evenly. A page 2100 wide with margins of 100,
    // a gap of 50 and three columns gives (1900 - 100) / 3 = 600, which moves the position from
    // 100 to 750.
    FCurrentX += Integer(Round(FPage->ColumnSpace())) + W;
    FCurrentY = FColumnTopPosition;
    ++FCurrentColumn;
  }
  TQREvEnvironment::SetIntegerConstant(EvColumnNumber, FCurrentColumn);
  // The first column of page 1 is left out because Execute prints its headers after the report
  // header.
  if (!(FCurrentColumn == 1 && FPagecount == 1)) FController->PrintColumnHeaders();
}
