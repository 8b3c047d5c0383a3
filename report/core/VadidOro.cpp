// The report component: creation, properties and the entry points (prepare, preview, print, export).
#include "report/core/VadidOro.h"

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/WinGdi.h"
#include "framework/printers/PrintTexts.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/Verification.h"
#include "report/core/QRProgress.h"
#include "report/core/QRPrnSu.h"
#include "report/core/QRScope.h"
#include "report/core/QRSearch.h"

// Takes a report from its settings to finished pages, shown in a preview, printed or passed to an
// export filter. Prepare and the previews replace the report's printer with a new one, tie it to
// the report through WirePrinter and let CreateReport fill it; Print and ExportToFilter do the
// same on a temporary printer and then put the earlier one back. FQRPrinter is the printer in use
// and FOwnedPrinter the one to free, which differ while a composite lends its printer. While
// FAvailable is false a generation is under way, and these entry points start no second one.
// TVadidOro adds the data set and hands the bands to its controller just before the controller
// runs.
IMPLEMENT_CLASS(TVadidOroPrinterSettings, TQRPrinterSettings)
IMPLEMENT_CLASS(TQRPreviewController, TComponent)
IMPLEMENT_CLASS(TCustomVadidOro, TQRBasePanel)
IMPLEMENT_CLASS(TVadidOro, TCustomVadidOro)

namespace {
// Layout streaming finds the report classes by name from the first layout read on.
const bool ClassesRegistered = [] {
  RegisterReportClasses();
  return true;
}();

// The progress window of a run on printer P: shown, made the printer's client; gone with the pointer.
std::unique_ptr<TQRProgressForm> ShowRunProgress(TQRPrinter* P, const String& Caption) {
  std::unique_ptr<TQRProgressForm> F(new TQRProgressForm(nullptr));
  if (!Caption.isEmpty()) F->SetCaption(Caption);
  // The printer gets a plain pointer to the form as its client, so the caller must keep the
  // returned pointer alive for as long as that printer may use it.
  F->SetQRPrinter(P);
  F->Show();
  P->SetClient(F.get());
  return F;
}

TVadidOroortOptions OptionsOf(std::initializer_list<TVadidOroortOption> L) {
  TVadidOroortOptions O;
  for (auto X : L) O.Include(X);
  return O;
}
}  // namespace

// The starting values come from the field initialisers and the constructor, not from the Default
// calls. The two must agree: Options, for example, is {FirstPageHeader, LastPageFooter} both here
// and in the constructor, so change them together.
PUBLISHED_BEGIN(TCustomVadidOro)
  P.Property("BackImageControl", &TCustomVadidOro::BackImageControl, &TCustomVadidOro::SetBackImageControl);
  P.ReadOnly("Bands", &TCustomVadidOro::Bands);
  P.ReadOnly("Description", &TCustomVadidOro::Description);
  P.Property("Functions", &TCustomVadidOro::Functions, &TCustomVadidOro::SetFunctions);
  P.Property("Options", &TCustomVadidOro::Options, &TCustomVadidOro::SetOptions)
      .Default(OptionsOf({FirstPageHeader, LastPageFooter}));
  P.Property("Page", &TCustomVadidOro::Page, &TCustomVadidOro::SetPage);
  P.Property("PrintIfEmpty", &TCustomVadidOro::PrintIfEmpty, &TCustomVadidOro::SetPrintIfEmpty).Default(true);
  P.Property("ReportTitle", &TCustomVadidOro::ReportTitle, &TCustomVadidOro::SetReportTitle);
  P.Property("ShowProgress", &TCustomVadidOro::ShowProgress, &TCustomVadidOro::SetShowProgress).Default(true);
  P.Property("Units", &TCustomVadidOro::Units, &TCustomVadidOro::SetUnits).Default(MM);
  P.Property("BackgroundColor", &TCustomVadidOro::BackgroundColor, &TCustomVadidOro::SetBackgroundColor)
      .Default(clWhite)
      .Type(TColorTypeInfo());
  P.Property("PagesInPreview", &TCustomVadidOro::PagesInPreview, &TCustomVadidOro::SetPagesInPreview).Default(0);
  // The getters of PreviewWidth and PreviewHeight turn a stored zero or negative value into 500,
  // so a width set to 0 reads back as the default.
  P.Property("PreviewWidth", &TCustomVadidOro::PreviewWidth, &TCustomVadidOro::SetPreviewWidth).Default(500);
  P.Property("PreviewHeight", &TCustomVadidOro::PreviewHeight, &TCustomVadidOro::SetPreviewHeight).Default(500);
  P.Property("CreateInBGThread", &TCustomVadidOro::CreateInBGThread, &TCustomVadidOro::SetCreateInBGThread)
      .Default(false);
  P.Property("PrevFormStyle", &TCustomVadidOro::PrevFormStyle, &TCustomVadidOro::SetPrevFormStyle).Default(fsNormal);
  P.Property("PreviewInitialState", &TCustomVadidOro::PreviewInitialState, &TCustomVadidOro::SetPreviewInitialState)
      .Default(wsNormal);
  P.Property("PreviewLeft", &TCustomVadidOro::PreviewLeft, &TCustomVadidOro::SetPreviewLeft).Default(0);
  P.Property("PreviewTop", &TCustomVadidOro::PreviewTop, &TCustomVadidOro::SetPreviewTop).Default(0);
  P.Property("PrevShowThumbs", &TCustomVadidOro::PrevShowThumbs, &TCustomVadidOro::SetPrevShowThumbs).Default(true);
  P.Property("PrevShowSearch", &TCustomVadidOro::PrevShowSearch, &TCustomVadidOro::SetPrevShowSearch).Default(true);
  P.Property("PrevInitialZoom", &TCustomVadidOro::PrevInitialZoom, &TCustomVadidOro::SetPrevInitialZoom)
      .Default(qrZoomToFit);
  P.Property("PreviewDefaultSaveType", &TCustomVadidOro::PreviewDefaultSaveType,
             &TCustomVadidOro::SetPreviewDefaultSaveType)
      .Default(stPDF);
  P.Event("OnStandPrevEvent", &TCustomVadidOro::OnStandPrevEvent);
  P.Event("onStandPrevMouseEvent", &TCustomVadidOro::onStandPrevMouseEvent);
PUBLISHED_END

PUBLISHED_BEGIN(TVadidOro)
  P.Property("DataSet", &TVadidOro::DataSet, &TVadidOro::SetDataSet);
PUBLISHED_END

void TVadidOroPrinterSettings::Assign(TPersistent* Source) {
  // Any source the base class accepts is copied by it, but PrintMetaFile exists only in this
  // class: with a plain TQRPrinterSettings as source it keeps its present value.
  TQRPrinterSettings::Assign(Source);
  if (auto* S = dynamic_cast<TVadidOroPrinterSettings*>(Source)) PrintMetaFile = S->PrintMetaFile;
}

// ---- creation
// --------------------------------------------------------------------------------------------------------

TCustomVadidOro::TCustomVadidOro(TComponent* AOwner)
    : TQRBasePanel(AOwner),
      UserPrinterSettings(new TVadidOroPrinterSettings()),
      BandRegList(new TList()),
      FBandList(new TList()),
      FBands(new TVadidOroBands(this)),
      FDescription(new TStringList()),
      FEnvironment(new TQREvEnvironment()),
      FPrinterSettings(new TVadidOroPrinterSettings()) {
  FController.reset(new TQRCustomController(this));
  FController->SetParentReport(this);
  FController->SetSelfCheck(this);
  FEnvironment->AddFunction(QStringLiteral("PAGENUMBER"), QStringLiteral("0"));
  FEnvironment->AddFunction(QStringLiteral("COLUMNNUMBER"), QStringLiteral("0"));
  FEnvironment->AddFunction(QStringLiteral("REPORTTITLE"), QStringLiteral("''"));
  SetColor(clWhite);
  FOptions = OptionsOf({FirstPageHeader, LastPageFooter});
  Font()->SetName(QStringLiteral("Arial"));
  Font()->SetSize(10);
  FPage.reset(new TQRPage(this));
  FPage->SetParentSizes();
  FPageLinkInfoList.reset(new TQRPageInfoList());
  // A plain pointer, because a finished page passes to the page-info list, which then owns it. The
  // destructor frees the pages through FreeLinkPages.
  currLinkPage = new TQRLinkPage();
  // This flag is shared by all reports, so creating one report clears it for the others too.
  QRReportLoaded = false;
}

TCustomVadidOro::~TCustomVadidOro() {
  Destroying();
  // The printer's callbacks capture this report, so the printer goes first, while the members they
  // use still exist.
  ReleasePrinter();
  // Bands are children and components of the owner: they must not reach a half-destroyed report.
  for (Integer I = 0; I < FBandList->Count(); ++I)
    static_cast<TQRCustomBand*>(FBandList->Items(I))->FParentReport = nullptr;
  // The list holds plain pointers: clearing it forgets the bands and does not free them.
  FBandList->Clear();
  FreeLinkPages();
}

bool TCustomVadidOro::PrintIfEmpty() const { return FController->PrintIfEmpty(); }
void TCustomVadidOro::SetPrintIfEmpty(bool Value) { FController->SetPrintIfEmpty(Value); }

// The filter is not owned. FExporting follows the pointer, so passing null is also how an export
// is marked as ended.
void TCustomVadidOro::SetExportFilter(TQRExportFilter* Value) {
  FExportFilter = Value;
  FExporting = Value != nullptr;
}

void TCustomVadidOro::SetHideBands(bool Value) {
  FHideBands = Value;
  SetBandValues();
}

void TCustomVadidOro::SetRotateBands(Integer Value) {
  FRotateBands = Value;
  // The list is sorted before the band values are set, as in Loaded, so that the values are worked
  // out on the new order.
  SortBandList();
  SetBandValues();
}

// Goes two levels deep: the bands and printables placed directly on the report, and the printables
// placed directly on a band. Bands and printables are separate class branches, so each child takes
// at most one of the two paths.
void TCustomVadidOro::SetUnits(TQRUnit Value) {
  FPage->SetUnits(Value);
  for (Integer I = 0; I < ControlCount(); ++I) {
    if (auto* B = dynamic_cast<TQRCustomBand*>(Controls(I))) {
      B->Size()->SetUnits(Value);
      for (Integer J = 0; J < B->ControlCount(); ++J)
        if (auto* P = dynamic_cast<TQRPrintable*>(B->Controls(J))) P->Size()->SetUnits(Value);
    } else if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I))) {
      P->Size()->SetUnits(Value);
    }
  }
}

void TCustomVadidOro::SetZoom(Integer Value) {
  // Values outside 1 to 300 are ignored, not clamped: after SetZoom(150), a call with 0 or 301
  // leaves the zoom at 150.
  if (Value < 1 || Value > 300) return;
  TQRBasePanel::SetZoom(Value);
  FPage->SetZoom(Value);
  FPage->SetParentSizes();
  SetBandValues();
}

void TCustomVadidOro::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TQRBasePanel::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The page does not exist until late in the constructor; a size change before that has no page
  // or bands to adjust.
  if (!FPage) return;
  // Only custom paper takes its size from the panel; a standard paper size stays as chosen. The
  // ParentUpdating test keeps a resize that comes from the page itself from being written back to
  // the page.
  if (FPage->PaperSize() == Custom && !FPage->ParentUpdating()) {
    // The new bounds are pixels, so the page is switched to pixels while they are stored and then
    // returned to its own units. Without the switch a width of 800 pixels would be taken as 800 of
    // the page's units.
    FPage->SetPixels();
    FPage->SetWidth(AWidth);
    FPage->SetLength(AHeight);
    FPage->RestoreUnits();
  }
  SetBandValues();
}

void TCustomVadidOro::Loaded() {
  TQRBasePanel::Loaded();
  SortBandList();
  SetBandValues();
}

void TCustomVadidOro::Notification(TComponent* AComponent, TOperation Operation) {
  TQRBasePanel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == PreviewSetup) PreviewSetup = nullptr;
}

void TCustomVadidOro::AddNotifyClient(TQRPrintable* Value) { FController->AddNotifyClient(Value); }

Integer TCustomVadidOro::TextWidth(TFont* AFont, const String& AText) {
  // One pixel more than the measured width on the screen canvas.
  return GetScreenCanvas()->TextExtent(AFont, AText).cx + 1;
}

Integer TCustomVadidOro::TextHeight(TFont* AFont, const String& AText) {
  // A line's height is its font's, whatever the text: the characters are not gone through.
  TCanvas* C = GetScreenCanvas();
  const Integer H = C->TextExtent(AFont, String()).cy;
  if (Verifying() && H != C->TextExtent(AFont, AText).cy)
    VerifyFailed("TCustomVadidOro::TextHeight", QStringLiteral("\"%1\": %2 without the text, %3 with it")
                                                    .arg(AText)
                                                    .arg(H)
                                                    .arg(C->TextExtent(AFont, AText).cy));
  return H;
}

// ---- entry points
// ------------------------------------------------------------------------------------------------------

bool TCustomVadidOro::PrepareNewPrinter() {
  if (!FAvailable) return false;
  // Read before ReleasePrinter clears the pointer, so that the new printer serves the same client
  // window as the old one.
  TWinControl* Client = FQRPrinter ? FQRPrinter->Client() : nullptr;
  ReleasePrinter();
  FOwnedPrinter.reset(new TQRPrinter(this));
  FQRPrinter = FOwnedPrinter.get();
  FQRPrinter->SetClient(Client);
  // The report's event is looked up when the printer raises this one, so a handler assigned after
  // the printer was made is still called. OnPreview differs: WirePrinter copies it, and a later
  // change waits for the next wiring.
  FQRPrinter->AfterPreview = [this](TObject*) {
    if (AfterPreview) AfterPreview(this);
  };
  FQRPrinter->AfterPrint = [this](TObject*) {
    if (AfterPrint) AfterPrint(this);
  };
  return true;
}

void TCustomVadidOro::WirePrinter() {
  FQRPrinter->SetMaster(this);
  FQRPrinter->OnPrintSetup = nullptr;
  // An export asked for through the printer runs on a temporary printer, so the pages already made
  // here stay as they are.
  FQRPrinter->OnExportToFilter = [this](TQRExportFilter* F) { ExportToFilter(F); };
  FQRPrinter->SetTitle(FReportTitle);
  if (OnPreview) FQRPrinter->OnPreview = OnPreview;
}

void TCustomVadidOro::ReleasePrinter() {
  // Clearing the pointer is all that happens to a printer lent by a composite; only the report's
  // own printer is freed by the next line.
  FQRPrinter = nullptr;
  FOwnedPrinter.reset();
}

// A failed run: the user sees the error through the application's exception display, the printer of the run is
// released and the report stays usable.
void TCustomVadidOro::HandleGenerationError() {
  // Call this only from a catch block: the exception is not passed along, so the handler has to
  // find the one being handled. The printer is released first, so the half-made pages are gone
  // before the error is shown.
  ReleasePrinter();
  if (Application) Application->HandleException(this);
}

void TCustomVadidOro::Prepare() {
  if (!PrepareNewPrinter() || FQRPrinter->ShowingPreview()) return;
  FQRPrinter->SetDestination(qrdMetafile);
  WirePrinter();
  try {
    CreateReport(false);
  } catch (...) {
    HandleGenerationError();
    return;
  }
  FQRPrinter->SetReportLoaded(true);
}

void TCustomVadidOro::Preview() {
  // A second call while the preview is open does nothing; going on would release the printer whose
  // pages are being shown.
  if (FQRPrinter && FQRPrinter->ShowingPreview()) return;
  if (BeforePreview) BeforePreview(this);
  if (Application) Application->ProcessMessages();
  if (!PrepareNewPrinter()) return;
  FQRPrinter->SetDestination(qrdMetafile);
  WirePrinter();
  TransferPrinterSettings();
  try {
    // The preview opens before generation starts, whereas PreviewModal makes all its pages first
    // and opens the window last.
    FQRPrinter->Preview();
    CreateReport(false);
    FQRPrinter->SetReportLoaded(true);
    // The preview learns that the run has ended, so it can offer printing now.
    if (FQRPrinter) FQRPrinter->SetAvailablePages(FQRPrinter->AvailablePages());
  } catch (...) {
    HandleGenerationError();
    return;
  }
  if (OnPreviewShowing) OnPreviewShowing(this);
  if (FCancelled) {
    ReleasePrinter();
    return;
  }
  // Holds the caller here until the preview closes, while messages go on being handled. FQRPrinter
  // is tested again on each turn because the WM_USER + 4 message, handled inside this loop,
  // releases the printer.
  while (FQRPrinter && FQRPrinter->ShowingPreview() && Application && !Application->Terminated())
    Application->HandleMessage();
}

void TCustomVadidOro::PreviewModal() {
  if (BeforePreview) BeforePreview(this);
  if (!PrepareNewPrinter()) return;
  FQRPrinter->SetDestination(qrdMetafile);
  WirePrinter();
  TransferPrinterSettings();
  try {
    CreateReport(false);
    FQRPrinter->SetReportLoaded(true);
  } catch (...) {
    HandleGenerationError();
    return;
  }
  if (OnPreviewShowing) OnPreviewShowing(this);
  if (FCancelled) {
    ReleasePrinter();
    return;
  }
  FQRPrinter->PreviewModal();
}

// Background generation runs the same code on the main thread: no widget or data set is touched off it.
void TCustomVadidOro::PreviewModeless() { Preview(); }

namespace {
// Filled by the page-document viewer's start-up registration (report/pagedoc/); function statics, since those
// registrations run before main in any order.
TQRDocumentViewReportProc& DocumentViewReport() {
  static TQRDocumentViewReportProc F;
  return F;
}
TQRDocumentViewCompositeProc& DocumentViewComposite() {
  static TQRDocumentViewCompositeProc F;
  return F;
}
[[noreturn]] void NoDocumentViewer() {
  throw EQRError(QStringLiteral("Просмотр страничного документа недоступен: программа собрана без него"));
}
}  // namespace

void RegisterQRDocumentViewer(TQRDocumentViewReportProc ViewReport, TQRDocumentViewCompositeProc ViewComposite) {
  // A later registration replaces the earlier one. An empty function counts as no viewer, and
  // PreviewXML then raises the error.
  DocumentViewReport() = std::move(ViewReport);
  DocumentViewComposite() = std::move(ViewComposite);
}

void TCustomVadidOro::PreviewXML(bool Modal) {
  if (!DocumentViewReport()) NoDocumentViewer();
  if (BeforePreview) BeforePreview(this);
  DocumentViewReport()(this, Modal);
}

void TQRCompositeReport::PreviewXML() {
  if (!DocumentViewComposite()) NoDocumentViewer();
  // The list is built afresh at each call, so reports left from an earlier run do not appear
  // twice. If the handler adds none, the call ends quietly, since ReportAt(0) needs at least one
  // entry.
  FReports->Clear();
  if (OnAddReports) OnAddReports(this);
  if (FReports->Count() == 0) return;
  DocumentViewComposite()(this, ReportAt(0));
}

// Runs a generation on a printer of its own; the report's printer comes back afterwards on every path.
void TCustomVadidOro::RunOnTemporaryPrinter(const std::function<void()>& Run, const std::function<void()>& After) {
  // The owned printer is moved aside, or the release in PrepareNewPrinter would destroy it. The
  // pointer in use is kept separately because it may be a lent printer that the report does not
  // own.
  std::unique_ptr<TQRPrinter> Old = std::move(FOwnedPrinter);
  TQRPrinter* OldPtr = FQRPrinter;
  FQRPrinter = nullptr;
  // Declared before the try, so it runs after the catch block has shown the error, while the
  // temporary printer still exists. That printer is freed before After is called, so a progress
  // window that After closes outlives the printer it is client of.
  auto Restore = ScopeGuard([&] {
    ReleasePrinter();
    FOwnedPrinter = std::move(Old);
    FQRPrinter = OldPtr;
    After();
  });
  try {
    Run();
  } catch (...) {
    if (Application) Application->HandleException(this);
  }
}

void TCustomVadidOro::Print() {
  if (!FAvailable) return;
  // A report of a composite prints the whole composite document.
  if (auto* C = dynamic_cast<TQRCompositeReport*>(ParentComposite)) {
    C->Print();
    return;
  }
  std::unique_ptr<TQRProgressForm> Progress;
  RunOnTemporaryPrinter(
      [this, &Progress] {
        if (!PrepareNewPrinter()) return;
        FQRPrinter->SetDestination(qrdPrinter);
        WirePrinter();
        if (FShowProgress) Progress = ShowRunProgress(FQRPrinter, String());
        CreateReport(false);
      },
      [this, &Progress] {
        Progress.reset();
        // A page range chosen in PrinterSetup serves one print: after printing pages 2 to 3, the
        // range is back to 0 and 0, the values PrinterSetup stores when no range is chosen. This
        // happens after a failed run too.
        FPrinterSettings->FirstPage = 0;
        FPrinterSettings->LastPage = 0;
      });
}

void TCustomVadidOro::PrintBackground() { Print(); }

void TCustomVadidOro::ExportWebForm(TQRExportFilter* AFilter) {
  // The filter decides whether it can produce a web form; when it refuses, nothing is exported.
  if (!AFilter || !AFilter->StartWebForm(this)) return;
  ExportToFilter(AFilter);
}

void TCustomVadidOro::ExportToFilter(TQRExportFilter* AFilter) {
  if (!FAvailable || !AFilter) return;
  // Exports are laid out at 100 per cent. The zoom is not put back afterwards, and it is set even
  // when an OnExport handler then takes the export over.
  SetZoom(100);
  bool Handled = false;
  if (OnExport) OnExport(this, Handled);
  if (Handled) return;
  SetExportFilter(AFilter);
  AFilter->SetOwner(this);
  // Must come before RunOnTemporaryPrinter, which clears FQRPrinter. It is null when the report
  // has no printer yet.
  AFilter->SetOriginalQRPrinter(FQRPrinter);
  FFinalPass = false;
  std::unique_ptr<TQRProgressForm> Progress;
  RunOnTemporaryPrinter(
      [this, &Progress] {
        // Made directly and not by PrepareNewPrinter, so AfterPrint and AfterPreview are not
        // forwarded from an export's printer.
        FOwnedPrinter.reset(new TQRPrinter(this));
        FQRPrinter = FOwnedPrinter.get();
        FQRPrinter->SetExportRun(true);
        WirePrinter();
        if (FShowProgress) Progress = ShowRunProgress(FQRPrinter, PrintText("Export Progress"));
        CreateReport(false);
      },
      [this, &Progress] {
        Progress.reset();
        // The filter belongs to the caller and may be gone after the call, so the report drops its
        // pointer, which also ends the exporting state. FFinalPass returns to true for the next
        // ordinary run.
        SetExportFilter(nullptr);
        FFinalPass = true;
      });
}

// Messages of the report printer: the first page is ready, print again, the preview closed.
void TCustomVadidOro::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_USER + 1:
      // The low word carries the page number, and only page 1 is kept, as the report's own
      // picture; the unique pointer frees the picture of the run before.
      if (LoWord(Message.WParam) == 1 && FQRPrinter) {
        FPreviewPage.reset(FQRPrinter->GetPage(1));
        Invalidate();
      }
      return;
    case WM_USER + 2:
      Print();
      return;
    case WM_USER + 4:
      // With no generation under way the printer can go at once, which also ends the waiting loop
      // in Preview. During a generation CreateReport still uses the printer, so the run is only
      // cancelled, and Preview releases the printer when it finds FCancelled set.
      if (FAvailable) {
        if (FQRPrinter && FQRPrinter->ShowingPreview()) FQRPrinter->SetShowingPreview(false);
        ReleasePrinter();
      } else {
        Cancel();
      }
      return;
    default:
      TQRBasePanel::WndProc(Message);
  }
}

void TCustomVadidOro::Cancel() {
  // Without a run there is nothing to cancel, and setting FCancelled then would leave a stale mark
  // on the report.
  if (FAvailable) return;
  FCancelled = true;
  if (FQRPrinter) FQRPrinter->Cancel();
}

// ---- TVadidOro
// ------------------------------------------------------------------------------------------------------------

TVadidOro::TVadidOro(TComponent* AOwner) : TCustomVadidOro(AOwner) {
  auto* C = new TQRController(this);
  C->SetParentReport(this);
  C->SetSelfCheck(this);
  // Replaces and frees the plain controller made by the base constructor. ReportController casts
  // without a check, so FController must hold a TQRController from here on.
  FController.reset(C);
}

TVadidOro::~TVadidOro() = default;

void TVadidOro::SetDataSet(TDataSet* Value) {
  FDataSet = Value;
  // The data set may belong to another form or data module; this request makes its destruction
  // reach Notification, which clears the pointer both here and in the controller.
  if (Value) Value->FreeNotification(this);
  ReportController()->SetDataSet(Value);
}

void TVadidOro::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomVadidOro::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet = nullptr;
    ReportController()->SetDataSet(nullptr);
  }
}

// The title band serves as the controller's header and the summary band as its footer.
// RunController calls this at every run, so bands added or removed since the last one are taken
// into account.
void TVadidOro::SetControllerBands() {
  TQRController* C = ReportController();
  C->SetHeader(Bands()->TitleBand());
  C->SetDetail(Bands()->DetailBand());
  C->SetFooter(Bands()->SummaryBand());
  C->SetDataSet(FDataSet);
}

void TVadidOro::RunController() {
  SetControllerBands();
  TQRController* C = ReportController();
  // The event is copied just before Execute, so a handler assigned to the report during the run
  // takes effect at the next one.
  C->OnNeedData = OnNeedData;
  C->SetDataSet(FDataSet);
  C->Execute();
}

Integer TVadidOro::RecordCount() {
  if (!FDataSet || !FDataSet->Active()) return 1;
  // Consulted only for an open data set: with replaceRecordcount at 250 and the data set closed,
  // the result is still 1.
  if (replaceRecordcount > 0) return replaceRecordcount;
  try {
    if (usePassiveRecordCount) return FDataSet->RecordCount();
    // Going to the last record makes a data set that fetches in steps load them all before it is
    // counted. It also moves the cursor and leaves it on the first record, so do not call this in
    // the middle of a run unless usePassiveRecordCount is set.
    FDataSet->Last();
    const Integer N = FDataSet->RecordCount();
    FDataSet->First();
    return N;
  } catch (...) {
    return 1;
  }
}

Integer TVadidOro::RecordNumber() const { return ReportController()->DetailNumber(); }

// ---- printer setup
// --------------------------------------------------------------------------------------------------------

void TCustomVadidOro::PrinterSetup() {
  Printer()->Refresh();
  TQRPrintDialog D(nullptr);
  // The page limits are known only for a finished run: 12 pages give a range of 1 to 12, filled in
  // beforehand. Otherwise the dialog accepts 0 to 9999.
  if (FQRPrinter && FQRPrinter->Status() == mpFinished) {
    const Integer Pages = FQRPrinter->PageCount();
    D.SetMinPage(1);
    D.SetMaxPage(Pages);
    D.SetFromPage(1);
    D.SetToPage(Pages);
  } else {
    D.SetMinPage(0);
    D.SetMaxPage(9999);
  }
  D.SetOptions(TPrintDialogOptions{poPageNums, poWarning});
  Printer()->SetOrientation(FPage->Orientation());
  D.SetCopies(FPrinterSettings->Copies);
  // The dialog opens with the collation chosen last, which the report keeps as it keeps the copies.
  D.SetCollate(FPrinterSettings->Collate);
  // The report's settings and page are untouched on this path, but the shared printer object has
  // already been refreshed and given the page's orientation.
  if (!D.Execute()) {
    SetTag(1);
    return;
  }
  const TPrinterOrientation Orientation = D.Orientation() == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
  FPrinterSettings->Copies = D.Copies();
  FPrinterSettings->Collate = D.Collate();
  FPrinterSettings->PrinterIndex = Printer()->PrinterIndex();
  FPage->SetOrientation(Orientation);
  TVadidOroPrinterSettings* U = UserPrinterSettings.get();
  U->CustomBinCode = D.OutputBin();
  U->ExtendedDuplex = D.DuplexCode();
  U->PrintQuality = D.PrintQuality();
  U->Collate = D.Collate();
  U->ColorOption = D.ColorOption();
  U->Copies = D.Copies();
  U->Orientation = Orientation;
  const bool Range = D.PrintRange() == prPageNums;
  U->FirstPage = Range ? D.FromPage() : 0;
  U->LastPage = Range ? D.ToPage() : 0;
  // The bin: the report's own unless the table has the dialog's code (codes from 256 on are driver bins).
  U->OutputBin = FPrinterSettings->OutputBin;
  // A code of 258 is looked up as 2, while 15 is looked up as it is. The first bin with that code
  // wins, and CustomBinCode keeps the dialog's code unreduced.
  const Integer Code = D.OutputBin() >= 256 ? D.OutputBin() - 256 : D.OutputBin();
  for (Integer B = First; B <= Last; ++B)
    if (QRBinCode(TQRBin(B)) == Code) {
      U->OutputBin = TQRBin(B);
      break;
    }
  U->CustomPaperCode = D.PaperSize();
  U->PrinterIndex = FPrinterSettings->PrinterIndex;
  U->Duplex = D.Duplex();
  // Copied to the report's own settings as well, where Print clears the range after the next run.
  FPrinterSettings->FirstPage = U->FirstPage;
  FPrinterSettings->LastPage = U->LastPage;
  SetTag(0);
}
