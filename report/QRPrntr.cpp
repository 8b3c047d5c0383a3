// Report printer, page store and export-filter base.
#include "report/QRPrntr.h"

#include "framework/controls/Controls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"

// Runs a report's page output, either recording each page as a metafile for later viewing or
// sending pages to a printer, and keeps the registry of export filters. A run goes BeginDoc, then
// NewPage for each page, then EndDoc or AbortDoc, with FStatus moving from mpReady through mpBusy
// to mpFinished; Cleanup brings it back to mpReady. Callers draw on FCanvas, a borrowed pointer to
// either the metafile canvas or the printer canvas. Positions are in tenths of a millimetre and
// are scaled by FXFactor and FYFactor, which depend on the current page's target. Finished
// metafile pages go into a locked page list as bytes, so they can be fetched while later pages are
// still being made.
IMPLEMENT_CLASS(TQRPrinterSettings, TPersistent)
IMPLEMENT_CLASS(TQRExportFilter, TObject)
IMPLEMENT_CLASS(TQRExportFilterLibraryEntry, TObject)
IMPLEMENT_CLASS(TQRExportFilterLibrary, TObject)
IMPLEMENT_CLASS(TQRTextEncoding, TEncoding)
IMPLEMENT_CLASS(TQRPageList, TObject)
IMPLEMENT_CLASS(TQRPrinter, TPersistent)

TQRPreviewProc QRPreviewHook;

namespace {
// Logical screen resolution: pages are laid out at 96 pixels per inch.
constexpr Integer ScreenPixelsPerInch = 96;
}  // namespace

// Width and length in millimetres, indexed by paper size value minus one, so the row order must
// follow the numbering of the paper sizes. For example, value 9 reads row 8, 210 x 297.
const TQRPaperMetric QRPaperSizeMetrics[68] = {
    {215.9, 279.4}, {215.9, 279.4}, {279.4, 431.8}, {431.8, 279.4}, {215.9, 355.6},  {139.7, 215.9}, {190.5, 254},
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
  // Reached for a null source or one of another type, since dynamic_cast yields null for both; the
  // base class decides what happens then.
  TPersistent::Assign(Source);
}

// ---- export filter base -------------------------------------------------------------------------------------

namespace {
const char* const SqrAbstractFilterDescription = "Abstract non-working export filter";
const char* const SqrAbstractFilterName = "Abstract filter";
const char* const SqrFilterVendor = "KEZ.ERP report library";
const char* const SqrSavedReportFile = "VadidOroort file";
}  // namespace

TQRExportFilter::TQRExportFilter(const String& Filename) : FFilename(Filename), FFinalDoc(new TStringList) {}
TQRExportFilter::~TQRExportFilter() = default;
String TQRExportFilter::Description() const { return QString::fromUtf8(SqrAbstractFilterDescription); }
String TQRExportFilter::Name() const { return QString::fromUtf8(SqrAbstractFilterName); }
String TQRExportFilter::Vendor() const { return QString::fromUtf8(SqrFilterVendor); }
// The base filter only tracks whether a run is active; the drawing hooks below are empty, so a
// derived filter overrides just the ones it needs.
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

void TQRExportFilterLibrary::AddFilter(TQRExportFilterClass AFilter) {
  if (!AFilter) return;
  // Name and extension come from virtual methods, so a temporary filter with an empty file name is
  // created just to read them.
  std::unique_ptr<TQRExportFilter> Instance(AFilter->Create(String()));
  auto Entry = std::make_unique<TQRExportFilterLibraryEntry>();
  Entry->FExportFilterClass = AFilter;
  Entry->FName = Instance->Name();
  Entry->FExtension = Instance->FileExtension();
  // A class is registered once, compared by class name. On a duplicate the new entry is simply
  // dropped and the existing one keeps its place.
  for (const auto& E : FFilterList)
    if (E->FExportFilterClass->ClassName() == AFilter->ClassName()) return;
  FFilterList.push_back(std::move(Entry));
}

// Finds the entry by the filter's display name rather than by its class, and removes the first
// match. If creating the temporary filter throws, the exception is swallowed and the list stays as
// it was.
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

// Extensions are compared without regard to case and the first registered match wins. The library
// keeps ownership of the returned entry, so the pointer dies when that filter is removed.
TQRExportFilterLibraryEntry* TQRExportFilterLibrary::GetFilterByExtension(const String& fext) const {
  for (const auto& E : FFilterList)
    if (E->FExtension.compare(fext, Qt::CaseInsensitive) == 0) return E.get();
  return nullptr;
}

String TQRExportFilterLibrary::SaveDialogFilterString() const {
  // Dialog filters are pairs of label and pattern separated by bars. The native format comes
  // first, so registered filters start at the second position; one named "Text" with extension
  // "txt" adds "|Text (*.txt)|*.txt".
  String S = QString::fromUtf8(SqrSavedReportFile) + QStringLiteral("(*.QRP)|*.QRP");
  for (const auto& E : FFilterList)
    S += QStringLiteral("|") + E->FName + QStringLiteral(" (*.") + E->FExtension + QStringLiteral(")|*.") +
         E->FExtension;
  return S;
}

TQRExportFilterLibrary* QRExportFilterLibrary() {
  // Created on the first call, so code that registers filters during static initialisation finds
  // it ready. Callers must not delete the returned pointer.
  static TQRExportFilterLibrary Library;
  return &Library;
}

// ---- stub text encoding ----------------------------------------------------------------------------------------

namespace {
// Being noreturn, it lets the value-returning methods below end without a return statement.
[[noreturn]] void AbstractCall() { throw EInvalidOperation(QStringLiteral("Abstract Error")); }
}  // namespace

TBytes TQRTextEncoding::GetBytes(const String&) const { AbstractCall(); }
String TQRTextEncoding::GetString(const TBytes&) const { AbstractCall(); }
TEncoding* TQRTextEncoding::Clone() const { return new TQRTextEncoding; }
Integer TQRTextEncoding::CodePage() const { return 0; }

// ---- page list ---------------------------------------------------------------------------------------------------

void TQRPageList::AddPage(TMetafile* APage) {
  std::lock_guard<std::mutex> G(FLock);
  // Stores the page's bytes, not the object, so the caller still owns APage. A null page is stored
  // as an empty entry, which keeps later page numbers in step.
  FPages.push_back(APage ? APage->Data() : QByteArray());
}

// Page numbers start at 1, and anything outside the list gives null. The caller owns the returned
// metafile, a fresh one on each call.
TMetafile* TQRPageList::GetPage(Integer Index) const {
  QByteArray Bytes;
  {
    std::lock_guard<std::mutex> G(FLock);
    if (Index < 1 || Index > Integer(FPages.size())) return nullptr;
    // Only the bytes are taken under the lock; the metafile is built after it is released, so a
    // slow load does not hold up AddPage.
    Bytes = FPages[size_t(Index - 1)];
  }
  auto* M = new TMetafile();
  if (!Bytes.isEmpty()) M->SetData(Bytes);
  return M;
}

Integer TQRPageList::PageCount() const {
  std::lock_guard<std::mutex> G(FLock);
  return Integer(FPages.size());
}

void TQRPageList::Clear() {
  std::lock_guard<std::mutex> G(FLock);
  FPages.clear();
}

// ---- printer
// ---------------------------------------------------------------------------------------------------------

TQRPrinter::TQRPrinter(TObject* ParentReport) : FParentReport(ParentReport), FPageList(new TQRPageList) {
  FPrinter = Printer();
  FPrinterOK = FPrinter->Printers()->Count() > 0;
}

TQRPrinter::~TQRPrinter() {
  if (FStatus != mpReady) Cleanup();
}

void TQRPrinter::Cleanup() {
  if (FStatus == mpBusy) Cancel();
  // The canvas was created on a raw pointer to the metafile, so it must be destroyed first.
  FMetafileCanvas.reset();
  FMetafile.reset();
  FCanvas = nullptr;
  if (FDestination == qrdPrinter && FPrinter->Printing()) FPrinter->Abort();
  FPageList->Clear();
  FStatus = mpReady;
}

// Positions subtract the unprintable margin before scaling, while XSize and YSize only scale. At
// 96 pixels per inch the factor is 96 / 254, so a width of 2100 becomes 794 pixels.
Integer TQRPrinter::XPos(Extended Value) const { return Integer(Round((Value - FLeftWaste) * FXFactor)); }
Integer TQRPrinter::YPos(Extended Value) const { return Integer(Round((Value - FTopWaste) * FYFactor)); }
Integer TQRPrinter::XSize(Extended Value) const { return Integer(Round(Value * FXFactor)); }
Integer TQRPrinter::YSize(Extended Value) const { return Integer(Round(Value * FYFactor)); }

// Returns tenths of a millimetre. Landscape swaps the sides: a 210 x 297 sheet gives 2100 upright
// and 2970 in landscape. Default and Custom have no table row and use the stored dimensions, which
// are already in tenths.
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

// A bound of zero or less is open. With first 3 and last 0, pages from 3 onwards are in range.
bool TQRPrinter::PageInRange(Integer Page) const {
  return (FFirstPage <= 0 || Page >= FFirstPage) && (FLastPage <= 0 || FLastPage >= Page);
}

void TQRPrinter::SetPageNumber(Integer Value) {
  if (Value >= 1 && Value <= FPageCount) FPageNumber = Value;
}

void TQRPrinter::SetProgress(Integer Value) {
  FProgress = Value;
  // Posted rather than sent, so the run does not wait for the client window. Without a window
  // handle only the field is updated.
  if (FClient && FClient->HandleAllocated()) PostMessage(FClient->Handle(), WM_USER, WPARAM(Value), 0);
}

void TQRPrinter::SetAvailablePages(Integer Value) {
  FAvailablePages = Value;
  if (FClient && FClient->HandleAllocated()) PostMessage(FClient->Handle(), WM_USER + 1, WPARAM(Value), 0);
}

void TQRPrinter::BeginDoc() {
  FAvailablePages = 0;
  FCancelled = false;
  FLeftWaste = 0;
  FTopWaste = 0;
  // A finished run must go through Cleanup before another can begin.
  if (FStatus != mpReady) throw EQRError(QStringLiteral("QRPrinter not ready"));
  FPageNumber = 0;
  FPageCount = 0;
  FStatus = mpBusy;
  if (FDestination == qrdMetafile) {
    FPageList->Clear();
    FXFactor = FYFactor = ScreenPixelsPerInch / 254.0;
  } else {
    // Converts tenths of a millimetre to device pixels, as an inch is 254 tenths. A resolution too
    // low to be usable, such as 0, falls back to about 96 pixels per inch.
    FXFactor = FPrinter->DeviceCaps(LOGPIXELSX) / 254.0;
    FYFactor = FPrinter->DeviceCaps(LOGPIXELSY) / 254.0;
    if (FXFactor < 0.1) FXFactor = 0.37795;
    if (FYFactor < 0.1) FYFactor = 0.37795;
  }
}

void TQRPrinter::OpenPage() {
  // When printing, a page outside the range is still drawn, but on a scratch metafile that is
  // later discarded. Layout and page counting thus carry on as usual without paper being used.
  const bool Metafile = FDestination == qrdMetafile || !PageInRange(FPageCount);
  if (Metafile) {
    // Must be set before the size calls below, because the previous page may have used the
    // printer's resolution.
    FXFactor = FYFactor = ScreenPixelsPerInch / 254.0;
    FMetafile.reset(new TMetafile());
    FMetafile->SetWidth(XSize(PaperWidthValue()));
    FMetafile->SetHeight(YSize(PaperLengthValue()));
    FMetafileCanvas.reset(new TMetafileCanvas(FMetafile.get(), nullptr));
    FCanvas = FMetafileCanvas.get();
    return;
  }
  // The print job starts with the first page in range, not in BeginDoc, so a run with no such page
  // starts no job. Title, copies and orientation are set before the job begins.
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
  // Pages drawn straight on the printer have no metafile, so there is nothing to close for them.
  if (!FMetafile) return;
  // The canvas must be released before the metafile's data is read, since recording is completed
  // when the canvas is destroyed.
  FMetafileCanvas.reset();
  if (Keep) FPageList->AddPage(FMetafile.get());
  FMetafile.reset();
  FCanvas = nullptr;
}

void TQRPrinter::NewPage() {
  if (FStatus != mpBusy) throw EQRError(QStringLiteral("Illegal call to NewPage"));
  // The first call has no earlier page to close. Each later call counts the page just completed,
  // and EndDoc counts the last: three pages give 1, 2, then 3.
  if (FPageNumber > 0) {
    ClosePage(FDestination == qrdMetafile);
    SetAvailablePages(FAvailablePages + 1);
  }
  // Raised before OpenPage, which tests this number against the page range.
  ++FPageCount;
  ++FPageNumber;
  OpenPage();
}

void TQRPrinter::EndDoc() {
  if (FStatus != mpBusy) return;
  if (FDestination == qrdPrinter) {
    // Drops a last page that fell outside the print range.
    ClosePage(false);
    if (FPrinter->Printing()) FPrinter->EndDoc();
    FIsPrinting = false;
  } else if (FPageCount > 0) {
    ClosePage(true);
  }
  FCanvas = nullptr;
  FStatus = mpFinished;
  SetAvailablePages(FAvailablePages + 1);
  if (FDestination == qrdMetafile) {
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
    // A partly drawn page is kept for viewing unless this was an export run.
    ClosePage(!FExportRun);
  }
  FCanvas = nullptr;
  // Finished rather than ready, so GetPage still serves the pages already stored, while NewPage
  // raises an error.
  FStatus = mpFinished;
}

TMetafile* TQRPrinter::GetPage(Integer Value) const {
  // The page still being drawn passes this check but is not in the list yet, so the list returns
  // null for it.
  if (FStatus == mpReady || Value < 1 || Value > FPageCount) return nullptr;
  return FPageList->GetPage(Value);
}

void TQRPrinter::SetShowingPreview(bool Value) {
  // Only the change from showing to not showing counts, so closing twice does not fire
  // AfterPreview again. A run still in progress is cancelled first.
  const bool Closing = FShowingPreview && !Value;
  FShowingPreview = Value;
  if (Closing) {
    if (FStatus == mpBusy) Cancel();
    if (AfterPreview) AfterPreview(this);
  }
}

void TQRPrinter::Preview() {
  // A handler on this printer takes precedence over the global hook; with neither set, nothing
  // happens. PreviewModal differs only in passing true to the hook.
  if (OnPreview) {
    OnPreview(this);
    return;
  }
  if (QRPreviewHook) QRPreviewHook(this, false);
}

void TQRPrinter::PreviewModal() {
  if (OnPreview) {
    OnPreview(this);
    return;
  }
  if (QRPreviewHook) QRPreviewHook(this, true);
}

void TQRPrinter::ClosePreview(TWinControl*) {
  SetShowingPreview(false);
  // Sent rather than posted, so the master window has handled the message, with this printer as
  // its argument, before the call returns.
  if (FMaster && FMaster->HandleAllocated())
    SendMessage(FMaster->Handle(), WM_USER + 4, 0, LPARAM(reinterpret_cast<NativeInt>(this)));
}
