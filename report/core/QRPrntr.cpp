// Report printer, page store and export-filter base.
#include "report/core/QRPrntr.h"

#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ResStrings.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRImage.h"
#include "report/core/QRProgress.h"
#include "report/core/VadidOro.h"

// Carries a report's pages from layout to paper, file or screen. A run goes from BeginDoc through
// one NewPage per page to EndDoc or AbortDoc, and the status moves from mpReady to mpBusy to
// mpFinished; Cleanup brings it back to mpReady. Pages are drawn on FCanvas, which is either the
// platform printer's canvas or a metafile that ends up in the page list, and finished metafiles
// can then be printed, exported, saved or previewed. Measures are tenths of a millimetre until
// FXFactor and FYFactor turn them into pixels. TPrinterSettings mirrors the driver's device mode
// and writes it back before a job starts.
IMPLEMENT_CLASS(TQRPrinterSettings, TPersistent)
IMPLEMENT_CLASS(TQRExportFilter, TObject)
IMPLEMENT_CLASS(TQRExportFilterLibraryEntry, TObject)
IMPLEMENT_CLASS(TQRExportFilterLibrary, TObject)
IMPLEMENT_CLASS(TQRTextEncoding, TEncoding)
IMPLEMENT_CLASS(TPrinterSettings, TObject)
IMPLEMENT_CLASS(TQRPrinter, TPersistent)
IMPLEMENT_CLASS(TQRPreviewInterface, TComponent)

TQRPreviewProc QRPreviewHook;
// When set, it takes precedence over the interface given to RegisterQRStandardPreview.
TQRPreviewInterfaceFactory QRPreviewInterfaceClass;

namespace {
// Filled by the higher folders' start-up registrations (function statics: those run before main, in any order).
TQRPreviewInterfaceFactory& StandardPreviewInterface() {
  static TQRPreviewInterfaceFactory F;
  return F;
}
TQRDetachPreviewProc& DetachPreviewProc() {
  static TQRDetachPreviewProc F;
  return F;
}
TQRPageFilterFactory& PageExportFilter() {
  static TQRPageFilterFactory F;
  return F;
}
}  // namespace

// A second call replaces both functions. The first one is used only while QRPreviewInterfaceClass
// is empty; the second is called from the printer's destructor with the client window and the
// printer that is going away.
void RegisterQRStandardPreview(TQRPreviewInterfaceFactory StandardInterface, TQRDetachPreviewProc DetachPrinter) {
  StandardPreviewInterface() = std::move(StandardInterface);
  DetachPreviewProc() = std::move(DetachPrinter);
}

// Until a factory is registered, ExportMetafile returns without producing anything.
void RegisterQRPageExportFilter(TQRPageFilterFactory Factory) { PageExportFilter() = std::move(Factory); }

namespace {
// Logical screen resolution: pages are laid out at 96 pixels per inch.
constexpr Integer ScreenPixelsPerInch = 96;
}  // namespace

// Width and length in millimetres, indexed by paper value minus one: value 9 (A4) is entry 8, 210
// x 297. Default and Custom have no entry, so callers have to rule them out before indexing.
const TQRPaperMetric QRPaperSizeMetrics[68] = {
    {215.9, 279.4}, {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, {215.9, 355.6},  {139.7, 215.9}, {184.2, 266.7},
    {297, 420},     {210, 297},     {210, 297},     {148, 210},     {250, 354},      {182, 257},     {215.9, 330.2},
    {215, 275},     {254, 355.6},   {279.4, 431.8}, {215.9, 279.4}, {98.43, 225.4},  {104.8, 241.3}, {114.3, 263.5},
    {120.7, 279.4}, {127, 292.1},   {431.8, 558.8}, {558.8, 863.6}, {863.6, 1117.6}, {110, 220},     {162, 229},
    {324, 458},     {229, 324},     {114, 162},     {114, 229},     {250, 353},      {176, 250},     {176, 125},
    {110, 230},     {98.43, 190.5}, {92.01, 165.1}, {377.8, 279.4}, {215.9, 304.8},  {215.9, 330.2}, {250, 353},
    {100, 148},     {228.6, 279.4}, {254, 279.4},   {381, 279.4},   {220, 220},      {100, 100},     {100, 100},
    {241.3, 304.8}, {241.3, 381},   {296.9, 457.2}, {236, 322},     {279.4, 215.9},  {297, 210},     {304.8, 241.3},
    {227, 356},     {305, 487},     {215.9, 322.3}, {210, 330},     {210, 148},      {257, 182},     {322, 445},
    {174, 235},     {201, 276},     {420, 594},     {420, 297},     {445, 322}};

// ---- printer settings ------------------------------------------------------------------------------------------

void TQRPrinterSettings::Assign(TPersistent* Source) {
  // A source of another type, or null, falls through to the base class, which has no conversion
  // for it and raises an error.
  if (auto* S = dynamic_cast<TQRPrinterSettings*>(Source)) {
    Copies = S->Copies;
    OutputBin = S->OutputBin;
    Duplex = S->Duplex;
    FirstPage = S->FirstPage;
    LastPage = S->LastPage;
    UseStandardprinter = S->UseStandardprinter;
    UseCustomBinCode = S->UseCustomBinCode;
    CustomBinCode = S->CustomBinCode;
    ExtendedDuplex = S->ExtendedDuplex;
    UseCustomPaperCode = S->UseCustomPaperCode;
    CustomPaperCode = S->CustomPaperCode;
    MemoryLimit = S->MemoryLimit;
    PrintQuality = S->PrintQuality;
    Collate = S->Collate;
    ColorOption = S->ColorOption;
    Orientation = S->Orientation;
    PaperSize = S->PaperSize;
    PrinterIndex = S->PrinterIndex;
    Title = S->Title;
    return;
  }
  TPersistent::Assign(Source);
}

// ---- export filter base -------------------------------------------------------------------------------------

namespace {
const char* const SqrAbstractFilterDescription = "Abstract non-working export filter";
const char* const SqrAbstractFilterName = "Abstract filter";
const char* const SqrFilterVendor = "KEZ.ERP report library";
// Also the key of the Russian caption in the table below, so the two spellings have to stay
// identical.
const char* const SqrSavedReportFile = "VadidOro report file";

// The file kinds' captions the save and load dialogs show.
const int FilterNamesRu = RegisterResStrings("ru", {
                                                       {u"VadidOro report file", u"Сохранённый отчёт"},
                                                       {u"PDF document", u"Документ PDF"},
                                                       {u"XLSX spreadsheet", u"Таблица XLSX"},
                                                       {u"HTML document", u"Документ HTML"},
                                                       {u"ZUZ document (XML)", u"Документ ZUZ (XML)"},
                                                   });
}  // namespace

// Except for the activity flag the base does no work: the page and drawing hooks are empty, so a
// derived filter overrides just those its format needs.
TQRExportFilter::TQRExportFilter(const String& Filename) : FFilename(Filename), FFinalDoc(new TStringList) {}
TQRExportFilter::~TQRExportFilter() = default;
String TQRExportFilter::Description() const { return QString::fromUtf8(SqrAbstractFilterDescription); }
String TQRExportFilter::Name() const { return QString::fromUtf8(SqrAbstractFilterName); }
String TQRExportFilter::Vendor() const { return QString::fromUtf8(SqrFilterVendor); }
// Start and Finish only switch FActive; an override that skips the base call has to maintain the
// flag itself.
void TQRExportFilter::Start(Integer, Integer, TFont*) { FActive = true; }
void TQRExportFilter::EndPage() {}
void TQRExportFilter::Finish() { FActive = false; }
void TQRExportFilter::NewPage() {}
void TQRExportFilter::AcceptGraphic(Extended, Extended, TControl*) {}
void TQRExportFilter::AcceptTextControl(Extended, Extended, TControl*) {}
void TQRExportFilter::AcceptBand(TControl*, Extended, Extended, Extended) {}
void TQRExportFilter::TextOut(Extended, Extended, TFont*, TColor, TAlignment, const String&) {}
void TQRExportFilter::TextOutRec(const TExportInfoRec&) {}

// ---- filter library ------------------------------------------------------------------------------------------

TQRExportFilterLibrary::~TQRExportFilterLibrary() = default;

// Name and extension come from virtual methods, so a throwaway filter is created to ask for them.
// A filter's constructor therefore has to cope with an empty file name and must not open its
// output there.
void TQRExportFilterLibrary::AddFilter(TQRExportFilterClass AFilter) {
  if (!AFilter) return;
  std::unique_ptr<TQRExportFilter> Instance(AFilter->Create(String()));
  auto Entry = std::make_unique<TQRExportFilterLibraryEntry>();
  Entry->FExportFilterClass = AFilter;
  Entry->FName = Instance->Name();
  Entry->FExtension = Instance->FileExtension();
  // One entry per class name: registering a class again keeps the first entry and frees the new
  // one.
  for (const auto& E : FFilterList)
    if (E->FExportFilterClass->ClassName() == AFilter->ClassName()) return;
  FFilterList.push_back(std::move(Entry));
}

// Finds the entry by the filter's Name rather than by its class, and removes the first match. A
// filter that throws while being created leaves the list as it was.
void TQRExportFilterLibrary::RemoveFilter(TQRExportFilterClass AFilter) {
  if (!AFilter) return;
  try {
    std::unique_ptr<TQRExportFilter> Instance(AFilter->Create(String()));
    const String N = Instance->Name();
    for (auto It = FFilterList.begin(); It != FFilterList.end(); ++It)
      if ((*It)->FName == N) {
        FFilterList.erase(It);
        return;
      }
  } catch (...) {
  }
}

// The extension is expected without a dot, and case does not matter: "pdf" finds "PDF". With
// several matches the earliest registered wins. The library keeps ownership, so the pointer is
// good only until that entry is removed.
TQRExportFilterLibraryEntry* TQRExportFilterLibrary::GetFilterByExtension(const String& fext) const {
  for (const auto& E : FFilterList)
    if (E->FExtension.compare(fext, Qt::CaseInsensitive) == 0) return E.get();
  return nullptr;
}

String TQRExportFilterLibrary::SavedReportFilter() {
  return LoadResString(QString::fromUtf8(SqrSavedReportFile)) + QStringLiteral(" (*.QRP)|*.QRP");
}

// Builds "caption|mask" pairs joined by bars; a filter named "PDF document" with extension PDF
// adds "|PDF document (*.PDF)|*.PDF". Saved reports come first and the filters follow in
// registration order, so in a dialog that counts from 1, index 1 is the saved report and index 2
// the first filter.
String TQRExportFilterLibrary::SaveDialogFilterString() const {
  String S = SavedReportFilter();
  for (const auto& E : FFilterList)
    S += QStringLiteral("|") + LoadResString(E->FName) + QStringLiteral(" (*.") + E->FExtension +
         QStringLiteral(")|*.") + E->FExtension;
  return S;
}

// Created on first use, so filters can register from static initialisers whatever order those run
// in.
TQRExportFilterLibrary* QRExportFilterLibrary() {
  static TQRExportFilterLibrary Library;
  return &Library;
}

// ---- stub text encoding ----------------------------------------------------------------------------------------

TBytes TQRTextEncoding::GetBytes(const String&) const { AbstractErrorFor("TQRTextEncoding", "GetBytes"); }
// Neither conversion is implemented; both end in the abstract error, while Clone and CodePage can
// be called.
String TQRTextEncoding::GetString(const TBytes&) const { AbstractErrorFor("TQRTextEncoding", "GetString"); }
TEncoding* TQRTextEncoding::Clone() const { return new TQRTextEncoding; }
Integer TQRTextEncoding::CodePage() const { return 0; }

// ---- printer
// ---------------------------------------------------------------------------------------------------------

// The platform printer is the framework's global one: a job printed into a file (the PDF printer) is set up
// there, and a printer object of our own would not see it.
TQRPrinter::TQRPrinter(TObject* ParentReport)
    : FParentReport(ParentReport), FPageList(new TQRPageList), FSettings(new TPrinterSettings) {
  FPrinter = Printer();
  // A list read while no print server answered is read again: the server may have started since, and its default
  // printer is then selected.
  if (FPrinter->Printers()->Count() == 0) FPrinter->Refresh();
  // SetPrinterIndex and Print rely on this stored answer instead of counting the printers again.
  FPrinterOK = FPrinter->Printers()->Count() > 0;
  // Only what is needed before a run is taken over here; paper, copies, bin and the like arrive
  // through TQRPrinterSettings::ApplySettings.
  if (auto* R = dynamic_cast<TCustomVadidOro*>(ParentReport)) {
    FSettings->UseStandardprinter = R->PrinterSettings()->UseStandardprinter;
    FSettings->MemoryLimit = R->PrinterSettings()->MemoryLimit;
    FSettings->PrintMetafile = R->PrinterSettings()->PrintMetaFile;
  } else if (auto* C = dynamic_cast<TQRCompositeReport*>(ParentReport)) {
    FSettings->UseStandardprinter = C->PrinterSettings()->UseStandardprinter;
    FSettings->MemoryLimit = C->PrinterSettings()->MemoryLimit;
  } else {
    // A parent of any other class is forgotten, so the later casts of FParentReport find no
    // report.
    FParentReport = nullptr;
  }
  // Has to come before the offsets are read: SetPrinter is what loads them from the device.
  if (FPrinterOK) FSettings->SetPrinter(FPrinter);
  FTopWaste = FSettings->TopOffset();
  FLeftWaste = FSettings->LeftOffset();
}

TQRPrinter::~TQRPrinter() {
  // A run still open is cancelled and its print job aborted while the members it needs still
  // exist.
  if (FStatus != mpReady) Cleanup();
  if (FClient && DetachPreviewProc()) DetachPreviewProc()(FClient, this);
}

// The canvas goes before the metafile it draws on, and FCanvas is cleared because it may point at
// that canvas. The status changes last, once nothing of the old run is left.
void TQRPrinter::Cleanup() {
  if (FStatus == mpBusy) Cancel();
  FMetafileCanvas.reset();
  FMetafile.reset();
  FCanvas = nullptr;
  if (FDestination == qrdPrinter && FPrinter->Printing()) FPrinter->Abort();
  FPageList->SetStream(nullptr);
  FPageList->Clear();
  FStatus = mpReady;
}

Extended TQRPrinter::CurrentScreenDPI() const { return ScreenPixelsPerInch / 96.0; }

// The printer list is refreshed even if the index is then ignored, as it is when the report
// insists on the standard printer. After a switch the settings are read anew, since margins,
// papers and bins belong to the device.
void TQRPrinter::SetPrinterIndex(Integer Value) {
  FPrinter->Refresh();
  if (!FPrinterOK || FSettings->UseStandardprinter) return;
  FPrinter->SetPrinterIndex(Value);
  FSettings->SetPrinter(FPrinter);
}

// A printer's canvas begins at the corner of the printable area, not of the sheet, so the
// unprintable margin is taken off first. At 600 dpi the factor is 600 / 254 = 2.362; a position of
// 100 (10 mm) with a waste of 42 gives 58 * 2.362 = 137 pixels. Sizes have no origin, so XSize and
// YSize only scale.
Integer TQRPrinter::XPos(Extended Value) const { return Integer(Round((Value - FLeftWaste) * FXFactor)); }
Integer TQRPrinter::YPos(Extended Value) const { return Integer(Round((Value - FTopWaste) * FYFactor)); }
Integer TQRPrinter::XSize(Extended Value) const { return Integer(Round(Value * FXFactor)); }
Integer TQRPrinter::YSize(Extended Value) const { return Integer(Round(Value * FYFactor)); }

// Tenths of a millimetre, already turned for the orientation: A4 gives 2100 in portrait and 2970
// in landscape. PaperLengthValue makes the opposite choice, so the two have to be changed
// together.
Integer TQRPrinter::PaperWidthValue() const {
  if (FPaperSize != Default && FPaperSize != Custom) {
    const TQRPaperMetric& M = QRPaperSizeMetrics[FPaperSize - 1];
    return Integer(Round((FOrientation == poLandscape ? M.Length : M.Width) * 10));
  }
  return FOrientation == poLandscape ? FPaperLength : FPaperWidth;
}

Integer TQRPrinter::PaperLengthValue() const {
  if (FPaperSize != Default && FPaperSize != Custom) {
    const TQRPaperMetric& M = QRPaperSizeMetrics[FPaperSize - 1];
    return Integer(Round((FOrientation == poLandscape ? M.Width : M.Length) * 10));
  }
  return FOrientation == poLandscape ? FPaperWidth : FPaperLength;
}

// A bound of zero or less is open: first 3 and last 0 lets through page 3 and everything after it.
bool TQRPrinter::PageInRange(Integer Page) const {
  return (FFirstPage <= 0 || Page >= FFirstPage) && (FLastPage <= 0 || FLastPage >= Page);
}

// A number outside 1..FPageCount is ignored and the current page stays.
void TQRPrinter::SetPageNumber(Integer Value) {
  if (Value >= 1 && Value <= FPageCount) FPageNumber = Value;
}

// Posted rather than sent, so the run does not wait for the window. The handle test keeps this
// call from creating a window just to notify it. WM_USER carries the percentage, WM_USER + 1 in
// SetAvailablePages the page count.
void TQRPrinter::SetProgress(Integer Value) {
  FProgress = Value;
  if (FClient && FClient->HandleAllocated()) PostMessage(FClient->Handle(), WM_USER, WPARAM(Value), 0);
}

void TQRPrinter::SetAvailablePages(Integer Value) {
  FAvailablePages = Value;
  if (FClient && FClient->HandleAllocated()) PostMessage(FClient->Handle(), WM_USER + 1, WPARAM(Value), 0);
}

void TQRPrinter::ApplyPrinterSettings() {
  // A standard paper the printer has goes to it with the document; otherwise the printer keeps its own.
  if (FPaperSize != Default && FPaperSize != Custom) FSettings->SetPaperSize(FPaperSize);
  FSettings->ApplySettings();
}

void TQRPrinter::BeginDoc() {
  FAvailablePages = 0;
  FCancelled = false;
  if (FDestination == qrdPrinter) {
    ApplyPrinterSettings();
    // Read after the settings were applied, because they depend on the device. Other destinations
    // draw from the corner of the sheet and need no correction.
    FLeftWaste = FSettings->LeftOffset();
    FTopWaste = FSettings->TopOffset();
  } else {
    FLeftWaste = 0;
    FTopWaste = 0;
  }
  // A finished run is refused too: Cleanup has to be called before the same printer can start
  // another.
  if (FStatus != mpReady) throw EQRError(QStringLiteral("QRPrinter not ready"));
  FPageNumber = 0;
  FPageCount = 0;
  FStatus = mpBusy;
  if (FDestination == qrdMetafile) {
    FPageList->Clear();
    FPageList->SetStream(new TQRStream(FSettings->MemoryLimit));
    // An inch is 254 tenths of a millimetre, so the factor is 96 / 254 = 0.37795 and an A4 sheet
    // of 2100 x 2970 becomes 794 x 1123 pixels.
    FXFactor = FYFactor = ScreenPixelsPerInch / 254.0;
  } else {
    FXFactor = FPrinter->DeviceCaps(LOGPIXELSX) / 254.0;
    FYFactor = FPrinter->DeviceCaps(LOGPIXELSY) / 254.0;
    // A factor below 0.1 means fewer than about 25 dots per inch, that is, no usable resolution
    // from the device; the 96 dpi scale stands in so that sizes do not collapse to zero.
    if (FXFactor < 0.1) FXFactor = 0.37795;
    if (FYFactor < 0.1) FYFactor = 0.37795;
  }
}

void TQRPrinter::OpenPage() {
  // A page outside the range is still laid out, but on a metafile that NewPage or EndDoc discards.
  // The report code thus has a canvas for it and the page count stays right, while the printer
  // gets no sheet.
  const bool Metafile = FDestination == qrdMetafile || !PageInRange(FPageCount);
  if (Metafile) {
    // Set for each metafile page, because the page before may have gone to the printer and left
    // its resolution here.
    FXFactor = FYFactor = ScreenPixelsPerInch / 254.0;
    FMetafile.reset(new TMetafile());
    Integer W = XSize(PaperWidthValue()), H = YSize(PaperLengthValue());
    auto* Report = dynamic_cast<TCustomVadidOro*>(FParentReport);
    if (Report && Report->AdjustScreenRes) {
      // A scaled desktop: the page in the screen's logical pixels rather than its device pixels.
      HDC Screen = GetDC(0);
      const Integer Logical = GetDeviceCaps(Screen, VERTRES), Device = GetDeviceCaps(Screen, DESKTOPVERTRES);
      if (Logical > 0 && Device > 0) {
        // The vertical ratio serves both directions. With 1080 logical and 1620 device lines, an
        // A4 width of 794 becomes 794 * 1080 / 1620 = 529.
        W = Integer(Round(Extended(W) * Logical / Device));
        H = Integer(Round(Extended(H) * Logical / Device));
      }
    }
    FMetafile->SetWidth(W);
    FMetafile->SetHeight(H);
    FMetafileCanvas.reset(new TMetafileCanvas(FMetafile.get(), nullptr));
    FCanvas = FMetafileCanvas.get();
    return;
  }
  // The job starts with the first page in range, not in BeginDoc. With a range from page 3, pages
  // 1 and 2 go to metafiles and page 3 opens the job, so no blank sheets come out first. Title,
  // copies and orientation are set before the job begins because they apply to it as a whole.
  if (FPrinter->Printing()) {
    FPrinter->NewPage();
  } else {
    FPrinter->SetTitle(FTitle);
    FPrinter->SetCopies(FCopies);
    FPrinter->SetOrientation(FOrientation);
    FPrinter->BeginDoc();
  }
  FCanvas = FPrinter->Canvas();
  FIsPrinting = FPrinter->Printing();
  FXFactor = FPrinter->DeviceCaps(LOGPIXELSX) / 254.0;
  FYFactor = FPrinter->DeviceCaps(LOGPIXELSY) / 254.0;
  if (FYFactor < 0.1) FYFactor = 1;
}

// Completes the open metafile page (Keep: into the page list).
void TQRPrinter::ClosePage(bool Keep) {
  // A page drawn straight on the printer has no metafile and needs no closing here.
  if (!FMetafile) return;
  // Destroying the canvas is what writes the recorded drawing into the metafile; added to the list
  // any earlier, the page would be empty. The metafile is freed straight afterwards, so AddPage
  // has to take its contents during the call.
  FMetafileCanvas.reset();
  if (Keep) FPageList->AddPage(FMetafile.get());
  FMetafile.reset();
  FCanvas = nullptr;
}

void TQRPrinter::NewPage() {
  if (FStatus != mpBusy) throw EQRError(QStringLiteral("Illegal call to NewPage"));
  // The first call has no page to close. The available count therefore trails the page being
  // drawn: during page 3 it is 2, and EndDoc adds the last one.
  if (FPageNumber > 0) {
    ClosePage(FDestination == qrdMetafile);
    SetAvailablePages(FAvailablePages + 1);
  }
  // Counted before OpenPage, which tests this number against the page range.
  ++FPageCount;
  ++FPageNumber;
  OpenPage();
  // The run goes on on this thread: let a preview show the pages that are ready.
  if (FShowingPreview && FClient && Application) Application->ProcessMessages();
}

// Does nothing unless a run is open, so a call after AbortDoc is harmless.
void TQRPrinter::EndDoc() {
  if (FStatus != mpBusy) return;
  if (FDestination == qrdPrinter) {
    // Drops the metafile left by a last page outside the range; a page on the printer is completed
    // by its EndDoc.
    ClosePage(false);
    if (FPrinter->Printing()) FPrinter->EndDoc();
    FIsPrinting = false;
  } else if (FPageCount > 0) {
    ClosePage(true);
  }
  FCanvas = nullptr;
  FStatus = mpFinished;
  SetAvailablePages(FAvailablePages + 1);
  // Delivers the posted page count to the client before the run is wrapped up.
  if (Application) Application->ProcessMessages();
  if (FDestination == qrdMetafile) {
    // A metafile run has printed nothing yet, so AfterPrint is reserved for the other
    // destinations.
    FPageList->Finish();
  } else if (AfterPrint) {
    AfterPrint(this);
  }
}

void TQRPrinter::AbortDoc() {
  if (FDestination == qrdPrinter) {
    ClosePage(false);
    if (FPrinter->Printing()) FPrinter->Abort();
    FIsPrinting = false;
  } else {
    // An interrupted metafile run keeps the page it stopped in, so the pages drawn so far can
    // still be shown; an export run drops it. The status becomes mpFinished, not mpReady, which
    // leaves the kept pages readable.
    ClosePage(!FExportRun);
  }
  FCanvas = nullptr;
  FStatus = mpFinished;
}

// Pages count from 1, and null stands for a page out of range or no run at all. It also answers
// while the run is busy, which lets a preview show early pages. The caller owns the metafile.
TMetafile* TQRPrinter::GetPage(Integer Value) const {
  if (FStatus == mpReady || Value < 1 || Value > FPageCount) return nullptr;
  return FPageList->GetPage(Value);
}

// ---- replaying, loading and saving ------------------------------------------------------------------------------

void TQRPrinter::Print() {
  // With PrintMetafile off, a report that was not loaded from a file is not replayed from its
  // stored pages. Its master window is asked to take over by a posted message, and this call
  // returns at once.
  if (FMaster && !FReportLoaded && !FSettings->PrintMetafile && FStatus == mpFinished) {
    if (FMaster->HandleAllocated()) PostMessage(FMaster->Handle(), WM_USER + 2, 0, 0);
    return;
  }
  // A job printed into a file needs no installed printer.
  if (FStatus != mpFinished || !(FPrinterOK || FPrinter->PrintToFile())) return;
  auto* Report = dynamic_cast<TCustomVadidOro*>(FParentReport);
  const bool ShowProgress = Report && Report->ShowProgress();
  std::unique_ptr<TQRProgressForm> Progress;
  TWinControl* OldClient = FClient;
  // Runs on every way out, exceptions included. After an abort the printer is no longer printing,
  // so the job is not ended a second time.
  auto Finally = ScopeGuard([&] {
    if (FPrinter->Printing()) FPrinter->EndDoc();
    // The client goes back to what it was before the progress window, which goes now.
    FClient = OldClient;
    Progress.reset();
  });
  FPrinter->SetTitle(FTitle);
  // The platform printer is shared, so a job still open on it is thrown away before its settings
  // are changed.
  if (FPrinter->Printing()) FPrinter->Abort();
  ApplyPrinterSettings();
  FPrinter->SetCopies(FCopies);
  FPrinter->SetOrientation(FOrientation);
  FPrinter->BeginDoc();
  if (!FPrinter->Printing()) return;
  Integer First = 1, Last = FPageCount;
  // The report's own range replaces the one held here. Zero leaves an end open and the rest is cut
  // to the pages that exist: with 10 pages, 4 to 20 prints 4 to 10.
  if (Report) {
    FFirstPage = Report->PrinterSettings()->FirstPage;
    FLastPage = Report->PrinterSettings()->LastPage;
  }
  if (FFirstPage != 0) First = std::max<Integer>(1, FFirstPage);
  if (FLastPage != 0) Last = std::min(FLastPage, FPageCount);
  if (ShowProgress) {
    Progress.reset(new TQRProgressForm(nullptr));
    Progress->SetQRPrinter(this);
    Progress->Show();
    // SetProgress posts to the client, so the progress window takes that place for the duration of
    // the job.
    FClient = Progress.get();
  }
  const Extended Ppx = FPrinter->DeviceCaps(LOGPIXELSX) / 254.0, Ppy = FPrinter->DeviceCaps(LOGPIXELSY) / 254.0;
  for (Integer P = First; P <= Last; ++P) {
    if (Application) Application->ProcessMessages();
    // Counts within the printed range: for pages 4 to 10 the first reports 1 / 7, or 14 percent,
    // and the last 100. An empty range never enters the loop, so the divisor is at least 1.
    if (ShowProgress) SetProgress(Integer(Round(Extended(P - First + 1) / (Last - First + 1) * 100)));
    FPageNumber = P;
    std::unique_ptr<TMetafile> M(GetPage(P));
    if (M) {
      TRect R;
      if (Report) {
        const Extended W = PaperWidthValue(), L = PaperLengthValue();
        // The metafile covers the whole sheet while the canvas starts at the printable corner, so
        // the rectangle begins at a negative position. For A4 at 600 dpi with a left offset of 42,
        // it runs from -99 to (2100 - 42) * 2.362 = 4861. Without this shift the page would slide
        // right and down by the margins.
        R = TRect(-Integer(Round(FSettings->LeftOffset() * Ppx)), -Integer(Round(FSettings->TopOffset() * Ppy)),
                  Integer(Round((W - FSettings->LeftOffset()) * Ppx)),
                  Integer(Round((L - FSettings->TopOffset()) * Ppy)));
      } else {
        R = TRect(0, 0, FPrinter->PageWidth(), FPrinter->PageHeight());
      }
      FPrinter->Canvas()->StretchDraw(R, M.get());
    }
    // A cancel can come in through ProcessMessages at the top of the loop. It is tested before
    // NewPage so that no further sheet is started.
    if (FCancelled) {
      FPrinter->Abort();
      break;
    }
    // Only between pages; after the last one it would add a blank sheet.
    if (P < Last) FPrinter->NewPage();
  }
  // The range holds for one job. It is cleared here and in the report below, so the next Print
  // covers all pages again.
  FFirstPage = 0;
  FLastPage = 0;
  if (Progress) Progress->Hide();
  if (Report) {
    if (Report->AfterPrint) Report->AfterPrint(Report);
    Report->PrinterSettings()->FirstPage = 0;
    Report->PrinterSettings()->LastPage = 0;
  }
}

// Prints stored pages with paper, copies and orientation as the platform printer has them; the
// report's settings are not applied. A range that is empty after clipping to 1..FPageCount starts
// no job.
void TQRPrinter::PrintMetafileDirect(const String& filename, Integer frompage, Integer topage) {
  if (FStatus != mpFinished) return;
  const Integer First = std::max<Integer>(1, frompage), Last = std::min(topage, FPageCount);
  if (First > Last) return;
  TPrinter* P = Printer();
  // A file name sends the job into that file rather than to the printer.
  const String OldFile = P->FileName();
  if (!filename.isEmpty()) P->SetFileName(filename);
  // The job has to end before the old file name returns, since it still belongs to the file it was
  // started with.
  auto Restore = ScopeGuard([&] {
    if (P->Printing()) P->EndDoc();
    P->SetFileName(OldFile);
  });
  P->SetTitle(FTitle);
  P->BeginDoc();
  if (!P->Printing()) return;
  const Extended Ppx = P->DeviceCaps(LOGPIXELSX) / 254.0, Ppy = P->DeviceCaps(LOGPIXELSY) / 254.0;
  for (Integer Page = First; Page <= Last; ++Page) {
    std::unique_ptr<TMetafile> M(GetPage(Page));
    if (M) {
      Integer W = P->PageWidth(), H = P->PageHeight();
      // Custom paper keeps its real size; other papers are stretched to the printable area. The
      // two margins are added as device pixels, without scaling.
      if (FPaperSize == Custom) {
        W = Integer(Round(PaperWidthValue() * Ppx));
        H = Integer(Round(PaperLengthValue() * Ppy));
      }
      const Integer L = Integer(Round(DPLeftMargin)), T = Integer(Round(DPTopmargin));
      P->Canvas()->StretchDraw(TRect(L, T, L + W, T + H), M.get());
    }
    if (Page < Last) P->NewPage();
  }
}

void TQRPrinter::ExportMetafile(const String& filename, Integer frompage, Integer topage) {
  if (FStatus != mpFinished) return;
  const Integer First = std::max<Integer>(1, frompage), Last = std::min(topage, FPageCount);
  if (First > Last) return;
  std::unique_ptr<TQRExportFilter> Filter(PageExportFilter() ? PageExportFilter()(filename) : nullptr);
  if (!Filter) return;
  Filter->SetOriginalQRPrinter(this);
  TFont Font;
  Filter->Start(PaperWidthValue(), PaperLengthValue(), &Font);
  for (Integer Page = First; Page <= Last; ++Page) {
    std::unique_ptr<TMetafile> M(GetPage(Page));
    // NewPage and EndPage are called even when the page has no metafile, so the exported pages
    // keep their numbering.
    Filter->NewPage();
    if (M) {
      // The page as one picture over the whole sheet.
      TQRImage Image(nullptr);
      Image.Picture()->SetGraphic(M.get());
      Image.SetStretch(true);
      Image.SetBounds(0, 0, XSize(PaperWidthValue()), YSize(PaperLengthValue()));
      // The image lives only inside this block, so the filter has to take what it needs from it
      // before returning.
      Filter->AcceptGraphic(DPLeftMargin, DPTopmargin, &Image);
    }
    Filter->EndPage();
  }
  Filter->Finish();
}

void TQRPrinter::AfterLoad() {
  FPageCount = FPageList->PageCount();
  FXFactor = FYFactor = ScreenPixelsPerInch / 254.0;
  if (FPageCount > 0) {
    std::unique_ptr<TMetafile> M(FPageList->GetPage(1));
    // Sizes are compared in whole steps of 4 mm, which absorbs the rounding to pixels. An A4 page
    // of 794 x 1123 pixels gives 2100.8 / 40 and 2971.3 / 40, cut to 52 and 74; the table's 210 /
    // 4 and 297 / 4 cut to the same.
    const Integer W = Integer(Round(Int(M->Width() / FXFactor / 40)));
    const Integer H = Integer(Round(Int(M->Height() / FYFactor / 40)));
    // The first paper that matches wins: a Letter page stays Letter, an A4 page A4.
    bool Found = false;
    // Each paper is tried upright and then turned before the next one. A sheet of 431.8 x 279.4
    // therefore becomes the third paper in landscape, although the fourth has exactly these
    // measures upright.
    for (Integer I = Letter; I <= ESheet && !Found; ++I) {
      const TQRPaperMetric& Pm = QRPaperSizeMetrics[I - 1];
      const Integer Pw = Integer(Round(Int(Pm.Width / 4))), Pl = Integer(Round(Int(Pm.Length / 4)));
      if (W == Pw && H == Pl) {
        FPaperSize = TQRPaperSize(I);
        FOrientation = poPortrait;
        Found = true;
      } else if (H == Pw && W == Pl) {
        FPaperSize = TQRPaperSize(I);
        FOrientation = poLandscape;
        Found = true;
      }
    }
    // With no match only the orientation is derived from the shape; a square page counts as
    // portrait.
    if (!Found) FOrientation = H < W ? poLandscape : poPortrait;
  }
  FStatus = mpFinished;
  FAvailablePages = FPageCount;
  OnPrintSetup = nullptr;
  OnExportToFilter = nullptr;
  // Makes Print replay the stored pages instead of asking the master window to run the report.
  FReportLoaded = true;
  QRReportLoaded = true;
}

void TQRPrinter::Load(const String& Filename) {
  // Read into a list of its own first: a file that is not a saved report leaves this printer as it was.
  std::unique_ptr<TQRPageList> L(new TQRPageList);
  L->LoadFromFile(Filename);
  // Cleanup works on the old page list, so it has to run before the new one takes its place.
  if (FStatus != mpReady) Cleanup();
  FPageList = std::move(L);
  AfterLoad();
}

void TQRPrinter::LoadFromStream(TMemoryStream* inStream) {
  // Keeps the same order as Load: if reading throws, the current pages are still there.
  std::unique_ptr<TQRPageList> L(new TQRPageList);
  L->LoadFromStream(inStream);
  if (FStatus != mpReady) Cleanup();
  FPageList = std::move(L);
  AfterLoad();
}

void TQRPrinter::Save(const String& Filename) {
  // Before the run has finished the call is ignored, without an error.
  if (FStatus == mpFinished) FPageList->SaveToFile(Filename);
}

void TQRPrinter::SetShowingPreview(bool Value) {
  // Worked out before the flag is overwritten. Only the change from shown to not shown counts, so
  // closing twice raises AfterPreview once. A run still busy is cancelled before the event.
  const bool Closing = FShowingPreview && !Value;
  FShowingPreview = Value;
  if (Closing) {
    if (FStatus == mpBusy) Cancel();
    if (AfterPreview) AfterPreview(this);
  }
}

namespace {
// Returns null when neither source is set; otherwise the caller owns the object.
TQRPreviewInterface* NewPreviewInterface() {
  if (QRPreviewInterfaceClass) return QRPreviewInterfaceClass();
  return StandardPreviewInterface() ? StandardPreviewInterface()() : nullptr;
}
}  // namespace

// The first handler found does the whole job: OnPreview, then the global hook, then a preview
// interface. The interface object is freed on return, so the control it hands back has to live on
// without it.
void TQRPrinter::Preview() {
  if (OnPreview) {
    OnPreview(this);
    return;
  }
  if (QRPreviewHook) {
    QRPreviewHook(this, false);
    return;
  }
  std::unique_ptr<TQRPreviewInterface> I(NewPreviewInterface());
  if (I) FPreviewControl = I->Show(this);
}

// Takes the same order as Preview; the hook learns from its second argument that it should be
// modal, and no control is remembered.
void TQRPrinter::PreviewModal() {
  if (OnPreview) {
    OnPreview(this);
    return;
  }
  if (QRPreviewHook) {
    QRPreviewHook(this, true);
    return;
  }
  std::unique_ptr<TQRPreviewInterface> I(NewPreviewInterface());
  if (I) I->ShowModal(this);
}

void TQRPrinter::ClosePreview(TWinControl*) {
  // The preview state is settled first, then the master is told. SendMessage, unlike the posted
  // notices, returns only after the window has handled it.
  SetShowingPreview(false);
  if (FMaster && FMaster->HandleAllocated())
    SendMessage(FMaster->Handle(), WM_USER + 4, 0, LPARAM(reinterpret_cast<NativeInt>(this)));
}

// ---- device-mode wrapper ---------------------------------------------------------------------------------------

namespace {
// Indexed by TQRBin. Codes 1 and 14 occur twice, and QRBinOfCode takes the first match, so code 14
// comes back as entry 12 and not 13.
constexpr SmallInt BinCodes[] = {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 14, 14};
}  // namespace

// Paper values are the platform's own codes, apart from Custom.
SmallInt QRPaperCode(TQRPaperSize Value) { return Value == Custom ? DMPAPER_USER : SmallInt(Value); }
SmallInt QRBinCode(TQRBin Value) { return BinCodes[Value]; }

TQRPaperSize QRPaperSizeOfCode(Integer Code) {
  for (Integer I = Default; I <= Custom; ++I)
    if (QRPaperCode(TQRPaperSize(I)) == Code) return TQRPaperSize(I);
  return Default;
}

TQRBin QRBinOfCode(Integer Code) {
  for (Integer I = First; I <= Last; ++I)
    if (BinCodes[I] == Code) return TQRBin(I);
  return First;
}

// No printer, no paper field in the device mode, an unknown code or an exception all give Default.
TQRPaperSize GetDefaultPrinterPaperSize() {
  try {
    TPrinter* P = Printer();
    if (!P || P->Printers()->Count() == 0) return Default;
    const TDeviceMode& D = P->DeviceMode();
    if (!(D.dmFields & DM_PAPERSIZE)) return Default;
    for (Integer I = Default + 1; I <= Custom; ++I)
      if (QRPaperCode(TQRPaperSize(I)) == D.dmPaperSize) return TQRPaperSize(I);
  } catch (...) {
  }
  return Default;
}

// With no printers installed the pointer is kept but nothing is read, so the settings hold their
// earlier values.
void TPrinterSettings::SetPrinter(TPrinter* Value) {
  FPrinter = Value;
  if (FPrinter && FPrinter->Printers()->Count() > 0) ReadDevice();
}

// Asks a second time if the first call gave no handle. On failure FDevMode stays null, which the
// setters and ApplySettings take as having no device.
void TPrinterSettings::FetchDevice() {
  FDevMode = nullptr;
  try {
    THandle H = 0;
    FPrinter->GetPrinter(FDevice, FDriver, FPort, H);
    if (!H) FPrinter->GetPrinter(FDevice, FDriver, FPort, H);
    FDevMode = DeviceModeOf(H);
  } catch (...) {
    FDevMode = nullptr;
  }
}

void TPrinterSettings::ReadDevice() {
  if (!FPrinter) return;
  if (Application) Application->ProcessMessages();
  FetchDevice();
  if (!FDevMode) return;
  try {
    bool Cancel = false;
    // The handler sees the device mode before it is read and may change it; on Cancel the
    // properties keep their previous values.
    if (OnGetPrinterSettings) OnGetPrinterSettings(this, Cancel, FDevMode);
    if (Cancel) return;
    TDeviceMode& D = *FDevMode;
    FPixelsPerX = FPrinter->DeviceCaps(LOGPIXELSX);
    FPixelsPerY = FPrinter->DeviceCaps(LOGPIXELSY);
    // dmFields tells which members the driver has filled in; a member without its flag is replaced
    // by a default or left alone.
    FCopies = (D.dmFields & DM_COPIES) ? D.dmCopies : 1;
    FOutputBin = (D.dmFields & DM_DEFAULTSOURCE) ? QRBinOfCode(D.dmDefaultSource) : First;
    if (D.dmFields & DM_DUPLEX) {
      // Code 1 is single-sided. FDuplex only tells whether both sides are used, while
      // ExtendedDuplex keeps the exact code and with it the binding edge.
      FDuplex = D.dmDuplex != 1;
      ExtendedDuplex = D.dmDuplex;
    }
    // Guards the divisions below. Device pixels become tenths of a millimetre: an offset of 100
    // pixels at 600 dpi is 100 / 600 * 254 = 42.
    if (FPixelsPerX > 0 && FPixelsPerY > 0) {
      FLeftOffset = Integer(Round(Extended(FPrinter->DeviceCaps(PHYSICALOFFSETX)) / FPixelsPerX * 254));
      FTopOffset = Integer(Round(Extended(FPrinter->DeviceCaps(PHYSICALOFFSETY)) / FPixelsPerY * 254));
      FPaperWidth = Integer(Round(Extended(FPrinter->DeviceCaps(PHYSICALWIDTH)) / FPixelsPerX * 254));
      FPaperLength = Integer(Round(Extended(FPrinter->DeviceCaps(PHYSICALHEIGHT)) / FPixelsPerY * 254));
    }
    FPaperSize = (D.dmFields & DM_PAPERSIZE) ? QRPaperSizeOfCode(D.dmPaperSize) : Default;
    // The call without a buffer returns the number of papers. On -1 the driver gave no answer and
    // the table stays as it was; otherwise it is cleared, so papers of the previous printer do not
    // linger.
    const Integer N = DeviceCapabilities(FDevice, FPort, DC_PAPERS, nullptr, FDevMode);
    if (N != -1) {
      std::fill(std::begin(FPaperSizes), std::end(FPaperSizes), false);
      std::vector<Word> Codes(size_t(std::max<Integer>(N, 0)));
      if (N > 0) DeviceCapabilities(FDevice, FPort, DC_PAPERS, Codes.data(), FDevMode);
      for (const Word C : Codes)
        for (Integer I = 1; I <= 69; ++I)
          if (QRPaperCode(TQRPaperSize(I)) == C) {
            FPaperSizes[I - 1] = true;
            break;
          }
    }
    // Custom counts as supported whatever the driver lists.
    FPaperSizes[Custom - 1] = true;
    PrintQuality = D.dmPrintQuality;
    Collate = D.dmCollate;
    ColorOption = D.dmColor;
    FIndex = FPrinter->PrinterIndex();
  } catch (...) {
    // After a failure the printer is forgotten as well, and ApplySettings does nothing until
    // SetPrinter supplies one again.
    FPrinter = nullptr;
    FDevMode = nullptr;
  }
}

// This setter and the next three drop the value without a word if no device mode was read or the
// driver does not announce the feature, so a printer without duplex keeps FDuplex as read.
void TPrinterSettings::SetCopies(Integer Value) {
  if (FDevMode && (FDevMode->dmFields & DM_COPIES)) FCopies = Value;
}
void TPrinterSettings::SetDuplex(bool Value) {
  if (FDevMode && (FDevMode->dmFields & DM_DUPLEX)) FDuplex = Value;
}
void TPrinterSettings::SetOrientation(TPrinterOrientation Value) {
  if (FDevMode && (FDevMode->dmFields & DM_ORIENTATION)) FOrientation = Value;
}
void TPrinterSettings::SetOutputBin(TQRBin Value) {
  if (FDevMode && (FDevMode->dmFields & DM_DEFAULTSOURCE)) FOutputBin = Value;
}
// An unsupported paper leaves the previous one in force; Default is always accepted.
void TPrinterSettings::SetPaperSize(TQRPaperSize Value) {
  if (Value == Default || PaperSizeSupported(Value)) FPaperSize = Value;
}
// The range test comes first because the value is used as an index; Default fails it.
bool TPrinterSettings::PaperSizeSupported(TQRPaperSize Value) const {
  return Value >= 1 && Value <= 69 && FPaperSizes[Value - 1];
}

// Not turned for landscape, unlike TQRPrinter::PaperWidthValue: the driver gets the upright
// measures and the orientation separately.
Integer TPrinterSettings::PaperWidth() const {
  if (FPaperSize != Default && FPaperSize != Custom)
    return Integer(Round(QRPaperSizeMetrics[FPaperSize - 1].Width * 10));
  return FPaperWidth;
}

Integer TPrinterSettings::PaperLength() const {
  if (FPaperSize != Default && FPaperSize != Custom)
    return Integer(Round(QRPaperSizeMetrics[FPaperSize - 1].Length * 10));
  return FPaperLength;
}

void TPrinterSettings::ApplySettings() {
  if (!FPrinter) return;
  if (!FDevMode) FetchDevice();
  if (!FDevMode) return;
  TDeviceMode& D = *FDevMode;
  D.dmFields |= DM_PAPERLENGTH;
  // Tenths of a millimetre, as the device mode expects; 16 bits hold at most 32767, or about 3.27
  // m.
  D.dmPaperLength = SmallInt(PaperLength());
  D.dmFields |= DM_PAPERWIDTH;
  D.dmPaperWidth = SmallInt(PaperWidth());
  // Default leaves the driver's own paper code in place. A custom code, when switched on, wins
  // over the chosen paper.
  if ((D.dmFields & DM_PAPERSIZE) && FPaperSize != Default)
    D.dmPaperSize = SmallInt(UseCustomPaperCode ? CustomPaperCode : QRPaperCode(FPaperSize));
  D.dmFields |= DM_COPIES;
  D.dmCopies = SmallInt(FCopies);
  // A nonzero ExtendedDuplex goes through as it is; otherwise FDuplex chooses between 3 (short
  // edge) and 1 (single-sided).
  if (D.dmFields & DM_DUPLEX) D.dmDuplex = SmallInt(ExtendedDuplex != 0 ? ExtendedDuplex : FDuplex ? 3 : 1);
  D.dmFields |= DM_DEFAULTSOURCE;
  D.dmDefaultSource = SmallInt(UseCustomBinCode ? CustomBinCode : QRBinCode(FOutputBin));
  D.dmFields |= DM_ORIENTATION;
  D.dmOrientation = FOrientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (D.dmFields & DM_COLLATE) D.dmCollate = SmallInt(Collate);
  if (D.dmFields & DM_PRINTQUALITY) D.dmPrintQuality = SmallInt(PrintQuality);
  if (D.dmFields & DM_COLOR) D.dmColor = SmallInt(ColorOption);
  bool Cancel = false;
  // The handler runs last and sees the finished mode; by setting Cancel it keeps the mode from
  // being handed to the printer.
  if (OnApplyPrinterSettings) OnApplyPrinterSettings(this, Cancel, FDevMode);
  if (!Cancel) FPrinter->SetPrinter(FDevice, FDriver, FPort, THandle(FDevMode));
}

void TQRPrinterSettings::ApplySettings(TQRPrinter* APrinter) {
  if (!APrinter) return;
  // The printer has to be chosen first: switching reads its device mode and would overwrite the
  // values set below. A negative index keeps the current printer.
  if (APrinter->PrinterIndex() != PrinterIndex && PrinterIndex >= 0) APrinter->SetPrinterIndex(PrinterIndex);
  // Paper, copies and orientation are stored twice: the report printer uses its own for layout and
  // for the job, the settings object for the device mode. Nothing reaches the driver until
  // BeginDoc or Print applies the settings.
  APrinter->SetPaperSize(PaperSize);
  APrinter->Settings()->SetPaperSize(PaperSize);
  APrinter->SetCopies(Copies);
  APrinter->Settings()->SetCopies(Copies);
  APrinter->Settings()->SetDuplex(Duplex);
  APrinter->SetOrientation(Orientation);
  APrinter->Settings()->SetOrientation(Orientation);
  APrinter->Settings()->SetOutputBin(OutputBin);
  APrinter->SetTitle(Title);
}
