// TPrinter over QPrinter: the printer list and selection, the device-mode record applied to the Qt
// printer, the device capabilities computed from its page layout, and jobs whose canvas draws through a
// painter on the Qt printer. A job with a FileName writes a PDF file at 600 dpi; a printer's job draws a
// PDF file with the printer's page and hands it to CUPS when it ends.
#include "framework/printers/Printers.h"

#include <cups/cups.h>
#include <dlfcn.h>

#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/printers/PrintTexts.h"

// Keeps one set of print settings, FDevMode, and carries it to Qt and back: the setters and
// SetPrinter change the record, QtPrinter() lays it over a QPrinter made on demand, and
// ReadFromQtPrinter takes values back from that printer. A job runs BeginDoc, drawing on Canvas()
// with NewPage between pages, then EndDoc or Abort, both closing through FinishJob. For a
// printer's job EndDoc goes on to SubmitJob, which sends the finished PDF to the queue remembered
// in FJobQueue. FPrinting separates the two states: the setters throw during a job, NewPage and
// EndDoc throw outside one.
IMPLEMENT_CLASS(TPrinter, TObject)

namespace {

// The resolution a PDF printer starts with; ApplySettings replaces it when the device mode carries
// a positive dmPrintQuality.
constexpr Integer PdfResolution = 600;

// The print system's library, loaded when the first job is handed to it rather than with the program: with it come
// some twenty libraries (TLS, Kerberos, service discovery) whose loading and start-up every start of the program
// would pay, and most starts print nothing.
struct TCupsApi {
  // The pointer types come from cups.h through decltype, so each matches the declared signature;
  // decltype does not evaluate its operand, so naming a function here needs no link to the
  // library.
  decltype(&::cupsAddOption) AddOption = nullptr;
  decltype(&::cupsFreeOptions) FreeOptions = nullptr;
  decltype(&::cupsPrintFile2) PrintFile2 = nullptr;
  decltype(&::cupsLastErrorString) LastErrorString = nullptr;
  decltype(&::cupsLastError) LastError = nullptr;
  decltype(&::cupsGetDests2) GetDests2 = nullptr;
  decltype(&::cupsGetDest) GetDest = nullptr;
  decltype(&::cupsGetOption) GetOption = nullptr;
  decltype(&::cupsFreeDests) FreeDests = nullptr;
  // True only when the library and every function above were found. The pointers may be called
  // only after testing it.
  bool Ok = false;
};

// The static is filled once, at the first call, and a failure is remembered too: a library that
// was missing then is not looked for again while the program runs.
const TCupsApi& Cups() {
  static const TCupsApi Api = [] {
    TCupsApi A;
    // The handle is never closed, because the function pointers stay in use until the program
    // ends. RTLD_LOCAL keeps the library's symbols out of the lookup for libraries loaded later.
    void* Lib = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!Lib) return A;
    // Stores the symbol in the field with the field's own pointer type and tells whether it was
    // found.
    auto Get = [Lib](auto& F, const char* Name) {
      F = reinterpret_cast<std::remove_reference_t<decltype(F)>>(dlsym(Lib, Name));
      return F != nullptr;
    };
    // The chain stops at the first symbol not found: the fields after it stay null and Ok is
    // false.
    A.Ok = Get(A.AddOption, "cupsAddOption") && Get(A.FreeOptions, "cupsFreeOptions") &&
           Get(A.PrintFile2, "cupsPrintFile2") && Get(A.LastErrorString, "cupsLastErrorString") &&
           Get(A.GetDests2, "cupsGetDests2") && Get(A.GetDest, "cupsGetDest") && Get(A.GetOption, "cupsGetOption") &&
           Get(A.FreeDests, "cupsFreeDests") && Get(A.LastError, "cupsLastError");
    return A;
  }();
  return Api;
}

// The print server's printers as it lists them now; Down tells that no print server answered (its own words in
// Detail). Dests is freed by the caller with FreeDests.
int ListDests(const TCupsApi& Cups, cups_dest_t** Dests, bool& Down, String& Detail) {
  *Dests = nullptr;
  // A count of 0 is ambiguous: the server may have no printers, or none may have answered. Only
  // the last error tells them apart, so it must be read before another CUPS call replaces it.
  const int Count = Cups.GetDests2(CUPS_HTTP_DEFAULT, Dests);
  Down = Count == 0 && Cups.LastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
  Detail = Down ? QString::fromUtf8(Cups.LastErrorString()) : String();
  return Count;
}

// A job with neither a printer nor a file: the Russian text says why there is no printer (no print server
// answered, or it has none), the print server's own words go under the details.
EPrinter NoPrinterError() {
  // Without the CUPS library Down stays false and Detail empty, so the error carries the general
  // text and no details.
  String Detail;
  bool Down = false;
  const TCupsApi& Cups = ::Cups();
  if (Cups.Ok) {
    cups_dest_t* Dests = nullptr;
    Cups.FreeDests(ListDests(Cups, &Dests, Down, Detail), Dests);
  }
  EPrinter E(Down && PrintTextsInRussian() ? QStringLiteral("Печать невозможна: принтер не выбран, служба печати не "
                                                            "запущена")
                                           : PrintText("There is no default printer currently selected"));
  // Set in either language: when the text shown is the general one, the details still tell that no
  // print server answered.
  E.Details = Detail;
  return E;
}

// Sizes in 0.1 mm, portrait, with the platform's names.
const std::vector<TPaperSizeInfo>& PaperTable() {
  // The order matters: PaperCodeOfSize takes the first match, so of the equal sizes 1, 2 and 18 it
  // gives 1. The codes have gaps (48 and 49 are absent), so an entry must be found by its Code,
  // never by its index.
  static const std::vector<TPaperSizeInfo> table = {
      {1, "Letter", 2159, 2794},
      {2, "Letter Small", 2159, 2794},
      {3, "Tabloid", 2794, 4318},
      {4, "Ledger", 4318, 2794},
      {5, "Legal", 2159, 3556},
      {6, "Statement", 1397, 2159},
      {7, "Executive", 1842, 2667},
      {8, "A3", 2970, 4200},
      {9, "A4", 2100, 2970},
      {10, "A4 Small", 2100, 2970},
      {11, "A5", 1480, 2100},
      {12, "B4 (JIS)", 2570, 3640},
      {13, "B5 (JIS)", 1820, 2570},
      {14, "Folio", 2159, 3302},
      {15, "Quarto", 2150, 2750},
      {16, "10x14", 2540, 3556},
      {17, "11x17", 2794, 4318},
      {18, "Note", 2159, 2794},
      {19, "Envelope #9", 984, 2254},
      {20, "Envelope #10", 1048, 2413},
      {21, "Envelope #11", 1143, 2635},
      {22, "Envelope #12", 1207, 2794},
      {23, "Envelope #14", 1270, 2921},
      {24, "C size sheet", 4318, 5588},
      {25, "D size sheet", 5588, 8636},
      {26, "E size sheet", 8636, 11176},
      {27, "Envelope DL", 1100, 2200},
      {28, "Envelope C5", 1620, 2290},
      {29, "Envelope C3", 3240, 4580},
      {30, "Envelope C4", 2290, 3240},
      {31, "Envelope C6", 1140, 1620},
      {32, "Envelope C65", 1140, 2290},
      {33, "Envelope B4", 2500, 3530},
      {34, "Envelope B5", 1760, 2500},
      {35, "Envelope B6", 1760, 1250},
      {36, "Envelope", 1100, 2300},
      {37, "Envelope Monarch", 984, 1905},
      {38, "6 3/4 Envelope", 920, 1651},
      {39, "US Std Fanfold", 3778, 2794},
      {40, "German Std Fanfold", 2159, 3048},
      {41, "German Legal Fanfold", 2159, 3302},
      {42, "B4 (ISO)", 2500, 3530},
      {43, "Japanese Postcard", 1000, 1480},
      {44, "9x11", 2286, 2794},
      {45, "10x11", 2540, 2794},
      {46, "15x11", 3810, 2794},
      {47, "Envelope Invite", 2200, 2200},
      {50, "Letter Extra", 2413, 3048},
      {51, "Legal Extra", 2413, 3810},
      {52, "Tabloid Extra", 2969, 4572},
      {53, "A4 Extra", 2360, 3220},
      {54, "Letter Transverse", 2794, 2159},
      {55, "A4 Transverse", 2970, 2100},
      {56, "Letter Extra Transverse", 3048, 2413},
      {57, "Super A", 2270, 3560},
      {58, "Super B", 3050, 4870},
      {59, "Letter Plus", 2159, 3223},
      {60, "A4 Plus", 2100, 3300},
      {61, "A5 Transverse", 2100, 1480},
      {62, "B5 (JIS) Transverse", 2570, 1820},
      {63, "A3 Extra", 3220, 4450},
      {64, "A5 Extra", 1740, 2350},
      {65, "B5 (ISO) Extra", 2010, 2760},
      {66, "A2", 4200, 5940},
      {67, "A3 Transverse", 4200, 2970},
      {68, "A3 Extra Transverse", 4450, 3220},
  };
  return table;
}

// Bins: the platform's codes against Qt's paper sources.
QPrinter::PaperSource SourceOfBin(SmallInt Bin) {
  switch (Bin) {
    case DMBIN_LOWER:
      return QPrinter::Lower;
    case DMBIN_MIDDLE:
      return QPrinter::Middle;
    case DMBIN_MANUAL:
      return QPrinter::Manual;
    case DMBIN_ENVELOPE:
      return QPrinter::Envelope;
    case DMBIN_ENVMANUAL:
      return QPrinter::EnvelopeManual;
    case DMBIN_AUTO:
      return QPrinter::Auto;
    case DMBIN_TRACTOR:
      return QPrinter::Tractor;
    case DMBIN_SMALLFMT:
      return QPrinter::SmallFormat;
    case DMBIN_LARGEFMT:
      return QPrinter::LargeFormat;
    case DMBIN_LARGECAPACITY:
      return QPrinter::LargeCapacity;
    case DMBIN_CASSETTE:
      return QPrinter::Cassette;
    case DMBIN_FORMSOURCE:
      return QPrinter::FormSource;
    // A bin without a case above is treated as the printer's only tray.
    default:
      return QPrinter::OnlyOne;
  }
}

// The reverse of SourceOfBin, used when settings are read back from Qt. The cases of the two must
// be kept in step, or a bin would change on its way through Qt; a source without a case becomes
// DMBIN_ONLYONE.
SmallInt BinOfSource(QPrinter::PaperSource S) {
  switch (S) {
    case QPrinter::Lower:
      return DMBIN_LOWER;
    case QPrinter::Middle:
      return DMBIN_MIDDLE;
    case QPrinter::Manual:
      return DMBIN_MANUAL;
    case QPrinter::Envelope:
      return DMBIN_ENVELOPE;
    case QPrinter::EnvelopeManual:
      return DMBIN_ENVMANUAL;
    case QPrinter::Auto:
      return DMBIN_AUTO;
    case QPrinter::Tractor:
      return DMBIN_TRACTOR;
    case QPrinter::SmallFormat:
      return DMBIN_SMALLFMT;
    case QPrinter::LargeFormat:
      return DMBIN_LARGEFMT;
    case QPrinter::LargeCapacity:
      return DMBIN_LARGECAPACITY;
    case QPrinter::Cassette:
      return DMBIN_CASSETTE;
    case QPrinter::FormSource:
      return DMBIN_FORMSOURCE;
    default:
      return DMBIN_ONLYONE;
  }
}

// The Qt page size of a device mode: the paper code when it has a size, else the custom width and length.
QPageSize PageSizeOf(const TDeviceMode& D) {
  TPaperSizeInfo info;
  // The paper code counts only when dmFields marks it as set and it does not stand for a custom
  // size.
  if ((D.dmFields & DM_PAPERSIZE) && D.dmPaperSize != DMPAPER_USER) {
    // Qt's own size is preferred, since it carries a standard name and key. Custom here means that
    // Qt does not know the code, and the table is tried next.
    const QPageSize::PageSizeId id = QPageSize::id(int(D.dmPaperSize));
    if (id != QPageSize::Custom) return QPageSize(id);
    // The table is in 0.1 mm, so 2159 becomes 215.9 mm. ExactMatch keeps Qt from replacing the
    // size with a standard one that is merely close.
    if (PaperSizeInfo(D.dmPaperSize, info))
      return QPageSize(QSizeF(info.Width / 10.0, info.Length / 10.0), QPageSize::Millimeter, info.Name,
                       QPageSize::ExactMatch);
  }
  // Also reached by a paper code that neither Qt nor the table knows. Both sides must be positive,
  // otherwise the size is taken as not given.
  if (D.dmPaperWidth > 0 && D.dmPaperLength > 0)
    return QPageSize(QSizeF(D.dmPaperWidth / 10.0, D.dmPaperLength / 10.0), QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
  return QPageSize(QPageSize::A4);
}

}  // namespace

// ---- paper sizes ------------------------------------------------------------------------------------------
bool PaperSizeInfo(SmallInt Code, TPaperSizeInfo& Info) {
  // Info is left untouched when the code is not found, so the result must be tested before Info is
  // used.
  for (const TPaperSizeInfo& p : PaperTable())
    if (p.Code == Code) {
      Info = p;
      return true;
    }
  return false;
}

const std::vector<TPaperSizeInfo>& PaperSizes() { return PaperTable(); }

// Finds the paper for a size in 0.1 mm, either way up, each side within Tolerance. Each entry is
// tried upright and turned before the next one: 4318 x 2794 with tolerance 0 gives 3 (2794 x 4318,
// turned), although entry 4 has just these sides. A size that fits no entry gives DMPAPER_USER.
SmallInt PaperCodeOfSize(Integer Width, Integer Length, Integer Tolerance) {
  for (const TPaperSizeInfo& p : PaperTable()) {
    if (std::abs(p.Width - Width) <= Tolerance && std::abs(p.Length - Length) <= Tolerance) return p.Code;
    if (std::abs(p.Width - Length) <= Tolerance && std::abs(p.Length - Width) <= Tolerance) return p.Code;
  }
  return DMPAPER_USER;
}

// Answers -1 for an empty or unknown device and for a capability without a case. For the lists, a
// call with a null Output gives only the count, so the caller can size its buffer and call again.
Integer DeviceCapabilities(const String& Device, const String& Port, Word Capability, void* Output,
                           const TDeviceMode* DevMode) {
  (void)Port;
  (void)DevMode;
  if (Device.isEmpty()) return -1;
  const QPrinterInfo info = QPrinterInfo::printerInfo(Device);
  if (info.isNull()) return -1;
  switch (Capability) {
    case DC_PAPERS:
    case DC_PAPERSIZE: {
      std::vector<Word> codes;
      std::vector<Integer> sizes;
      for (const QPageSize& s : info.supportedPageSizes()) {
        const int code = s.windowsId();
        // Keeps only codes that fit a positive SmallInt, the type of dmPaperSize; 0 marks a Qt
        // size without a platform code.
        if (code <= 0 || code > 0x7FFF) continue;
        // Qt sizes that share a code are listed once, under the first of them. Skipping before
        // either vector grows keeps codes[i] matched with sizes[2i] and sizes[2i + 1].
        if (std::find(codes.begin(), codes.end(), Word(code)) != codes.end()) continue;
        codes.push_back(Word(code));
        const QSizeF mm = s.size(QPageSize::Millimeter);
        // Millimetres to 0.1 mm: 297 mm becomes 2970.
        sizes.push_back(Integer(std::lround(mm.width() * 10)));
        sizes.push_back(Integer(std::lround(mm.height() * 10)));
      }
      // DC_PAPERS writes one Word per paper, DC_PAPERSIZE two Integers per paper, width then
      // length. The result counts papers in both cases, so the second buffer needs twice that many
      // Integers.
      if (Output) {
        if (Capability == DC_PAPERS)
          std::copy(codes.begin(), codes.end(), static_cast<Word*>(Output));
        else
          std::copy(sizes.begin(), sizes.end(), static_cast<Integer*>(Output));
      }
      return Integer(codes.size());
    }
    case DC_BINS:
      // One bin is reported whatever the printer has: automatic choice.
      if (Output) static_cast<Word*>(Output)[0] = Word(DMBIN_AUTO);
      return 1;
    case DC_DUPLEX:
      // A list with a single mode offers no choice, so it counts as no duplex.
      return info.supportedDuplexModes().size() > 1 ? 1 : 0;
    case DC_COLLATE:
      return 1;
    case DC_COPIES:
      return 999;
    case DC_ORIENTATION:
      return 90;
    case DC_COLORDEVICE:
      return 1;
    case DC_FIELDS:
      return Integer(TDeviceMode().dmFields);
    default:
      return -1;
  }
}

// ---- the printer canvas -----------------------------------------------------------------------------------
class TPrinterCanvas : public TCanvas {
 public:
  explicit TPrinterCanvas(TPrinter* APrinter) : FPrinter(APrinter) {}
  // Code that asks the canvas about its device gets the answers of the printed page: its
  // resolution, printable area and offsets.
  Integer GetDeviceCaps(Integer Index) override { return FPrinter->DeviceCaps(Index); }

 private:
  // Not owned. The printer holds this canvas in FCanvas and hands itself in as it creates it.
  TPrinter* FPrinter;
};

// ---- TPrinter ---------------------------------------------------------------------------------------------
TPrinter::TPrinter() {
  // The list must exist before Refresh() fills it, and Refresh() must run before an index is
  // checked against its count.
  FPrinters = std::make_unique<TStringList>();
  FCanvas = std::make_unique<TPrinterCanvas>(this);
  Refresh();
  // With printers present this chooses the default one; with none it leaves an empty device name
  // and a fresh device mode, and the printer object can still be used for file jobs.
  SetPrinterIndex(-1);
}

TPrinter::~TPrinter() {
  if (FPrinting) {
    try {
      // A job still open is dropped, not printed. Nothing may be thrown out of a destructor, hence
      // the empty handler.
      Abort();
    } catch (...) {
    }
  }
  // The canvas lets go of the painter before the members are destroyed, so their order of
  // destruction does not matter to it.
  FCanvas->DetachPainter();
}

// Value is the state the caller needs: true demands a running job, false demands none. The wrong
// state throws, with a text that names the state found.
void TPrinter::CheckPrinting(bool Value) {
  if (FPrinting == Value) return;
  if (Value) throw EPrinter(PrintText("Printer is not currently printing"));
  throw EPrinter(PrintText("Printing in progress"));
}

TStrings* TPrinter::Printers() { return FPrinters.get(); }

// The list is built at the first request and dropped by Refresh(), so the returned pointer must
// not be kept across a Refresh().
TStrings* TPrinter::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    for (const QString& f : QFontDatabase::families()) FFonts->Add(f);
  }
  return FFonts.get();
}

void TPrinter::Refresh() {
  FPrinters->Clear();
  for (const QString& n : QPrinterInfo::availablePrinterNames()) FPrinters->Add(n);
  // A printer that has gone gives way to the default; printers come back (the print server started again): the
  // default is selected, as at the start.
  if (!FDevice.isEmpty() && FPrinters->IndexOf(FDevice) < 0) FDevice.clear();
  // No selection is made during a job: SelectByIndex would replace FDevMode, from which SubmitJob
  // still takes copies, collation, duplex and colour. The running job keeps its own queue name in
  // FJobQueue.
  if (FDevice.isEmpty() && FPrinters->Count() > 0 && !FPrinting) SelectByIndex(-1);
  FFonts.reset();
}

// -1 stands for no printer selected.
Integer TPrinter::PrinterIndex() {
  if (FDevice.isEmpty()) return -1;
  return FPrinters->IndexOf(FDevice);
}

void TPrinter::SetPrinterIndex(Integer Value) {
  CheckPrinting(false);
  // -1 is allowed and asks for the default printer, so it passes even when the list is empty.
  if (Value < -1 || Value >= FPrinters->Count()) throw EPrinter(PrintText("Printer selected is not valid"));
  SelectByIndex(Value);
}

void TPrinter::SelectByIndex(Integer Index) {
  String name;
  if (Index == -1) {
    name = QPrinterInfo::defaultPrinterName();
    // The system may name no default, or one that is not in the list; the first listed printer
    // then stands in, and with an empty list the name stays empty.
    if (FPrinters->IndexOf(name) < 0) name = FPrinters->Count() > 0 ? FPrinters->Strings(0) : String();
  } else {
    name = FPrinters->Strings(Index);
  }
  FDevice = name;
  // Selecting a printer starts from a fresh record: copies, orientation and other settings made
  // for the previous one are lost, so a caller sets them after the selection.
  FDevMode = TDeviceMode();
  FDevMode.dmDeviceName = name;
  if (!name.isEmpty()) {
    // The printer's own defaults for paper and duplex.
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    const int code = info.defaultPageSize().windowsId();
    // A page size without a usable platform code leaves the record's default paper in place.
    if (code > 0 && code < 0x7FFF) FDevMode.dmPaperSize = SmallInt(code);
    FDevMode.dmDuplex = info.defaultDuplexMode() == QPrinter::DuplexLongSide    ? DMDUP_VERTICAL
                        : info.defaultDuplexMode() == QPrinter::DuplexShortSide ? DMDUP_HORIZONTAL
                                                                                : DMDUP_SIMPLEX;
  }
  // A QPrinter is bound to its device when it is made, so the old one is dropped and QtPrinter()
  // makes another at the next need.
  ResetQtPrinter();
}

void TPrinter::ResetQtPrinter() {
  // During a job the painter draws on this very object; destroying it would leave the painter
  // without its device.
  if (FPrinting) return;
  FQPrinter.reset();
}

// Gives the Qt printer with the current settings, creating it when there is none. With a file
// name, or with no printer selected, it is a PDF printer, so pages can be measured even on a
// machine without printers.
QPrinter* TPrinter::QtPrinter() {
  if (!FQPrinter) {
    if (!FFileName.isEmpty() || FDevice.isEmpty()) {
      FQPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
      FQPrinter->setOutputFormat(QPrinter::PdfFormat);
      FQPrinter->setResolution(PdfResolution);
    } else {
      FQPrinter = std::make_unique<QPrinter>(QPrinterInfo::printerInfo(FDevice), QPrinter::HighResolution);
    }
  }
  // Outside a job the settings are applied at every call, so a setter needs only to change
  // FDevMode. Within a job the layout stays as BeginDoc fixed it.
  if (!FPrinting) ApplySettings(*FQPrinter);
  return FQPrinter.get();
}

void TPrinter::ApplySettings(QPrinter& P) {
  const TDeviceMode& d = FDevMode;
  const bool pdf = P.outputFormat() == QPrinter::PdfFormat;
  // Only a PDF printer takes its resolution from the record; a real printer keeps the one Qt gave
  // it.
  if (pdf && d.dmPrintQuality > 0 && d.dmPrintQuality != P.resolution()) P.setResolution(d.dmPrintQuality);
  const QPageLayout::Orientation o =
      d.dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape : QPageLayout::Portrait;
  const QPageSize size = PageSizeOf(d);
  if (P.pageLayout().pageSize() != size) P.setPageSize(size);
  if (P.pageLayout().orientation() != o) P.setPageOrientation(o);
  // A PDF page has no unprintable edge, so with zero margins the printable area is the whole
  // sheet. A real printer keeps its own margins.
  if (pdf && P.pageLayout().margins() != QMarginsF()) P.setPageMargins(QMarginsF(), QPageLayout::Millimeter);
  // A record handed in through SetPrinter may hold 0 or a negative number; it prints as one copy.
  P.setCopyCount(std::max<int>(1, d.dmCopies));
  P.setCollateCopies(d.dmCollate == DMCOLLATE_TRUE);
  P.setDuplex(d.dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
              : d.dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                               : QPrinter::DuplexNone);
  P.setColorMode(d.dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
  if (!pdf) P.setPaperSource(SourceOfBin(d.dmDefaultSource));
}

void TPrinter::ReadFromQtPrinter() {
  if (!FQPrinter) return;
  QPrinter& p = *FQPrinter;
  TDeviceMode& d = FDevMode;
  const QString name = p.printerName();
  // The device changes only for a real printer that is in the list; a PDF printer's name must not
  // replace the selection.
  if (!name.isEmpty() && p.outputFormat() == QPrinter::NativeFormat && FPrinters->IndexOf(name) >= 0) {
    FDevice = name;
    d.dmDeviceName = name;
  }
  const QPageLayout layout = p.pageLayout();
  d.dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  const int code = layout.pageSize().windowsId();
  const QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
  // The same test as in SelectByIndex: a size without a usable code is recorded as custom and
  // described by the width and length below.
  if (code > 0 && code < 0x7FFF) {
    d.dmPaperSize = SmallInt(code);
  } else {
    d.dmPaperSize = DMPAPER_USER;
  }
  // Written for known papers as well. The record holds 0.1 mm in a SmallInt, so a side beyond
  // 3276.7 mm is cut to 32767 instead of wrapping to a negative number.
  d.dmPaperWidth = SmallInt(std::clamp<long>(std::lround(mm.width() * 10), 0, 32767));
  d.dmPaperLength = SmallInt(std::clamp<long>(std::lround(mm.height() * 10), 0, 32767));
  d.dmCopies = SmallInt(std::clamp(p.copyCount(), 1, 32767));
  d.dmCollate = p.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
  d.dmDuplex = p.duplex() == QPrinter::DuplexLongSide    ? DMDUP_VERTICAL
               : p.duplex() == QPrinter::DuplexShortSide ? DMDUP_HORIZONTAL
                                                         : DMDUP_SIMPLEX;
  d.dmColor = p.colorMode() == QPrinter::GrayScale ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
  if (p.outputFormat() == QPrinter::NativeFormat) d.dmDefaultSource = BinOfSource(p.paperSource());
  // The chosen output file becomes FFileName, which turns the next BeginDoc into a file job.
  if (p.outputFormat() == QPrinter::PdfFormat && !p.outputFileName().isEmpty()) FFileName = p.outputFileName();
}

Integer TPrinter::DeviceCaps(Integer Index) {
  // During a job the answers come from the job's own printer. Otherwise QtPrinter() first brings
  // the settings up to date, so the call may create a printer.
  QPrinter* p = FPrinting ? FQPrinter.get() : QtPrinter();
  const Integer dpi = std::max(1, p->resolution());
  const QPageLayout layout = p->pageLayout();
  const QRect full = layout.fullRectPixels(dpi);
  const QRect paint = layout.paintRectPixels(dpi);
  switch (Index) {
    case DRIVERVERSION:
      return 0x4000;
    case TECHNOLOGY:
      return DT_RASPRINTER;
    case HORZSIZE:
      // The printable width in pixels turned into millimetres: 4960 pixels at 600 dpi are 4960 *
      // 25.4 / 600 = 209.97, rounded to 210.
      return Integer(std::lround(paint.width() * 25.4 / dpi));
    case VERTSIZE:
      return Integer(std::lround(paint.height() * 25.4 / dpi));
    case HORZRES:
      return paint.width();
    case VERTRES:
      return paint.height();
    case BITSPIXEL:
      return p->colorMode() == QPrinter::GrayScale ? 8 : 24;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      return -1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY:
      return dpi;
    case ASPECTXY:
      // Dots along the diagonal of a square inch: 600 * 1.41421 = 848.5, rounded to 849.
      return Integer(std::lround(dpi * M_SQRT2));
    case LOGPIXELSX:
    case LOGPIXELSY:
      return dpi;
    case COLORRES:
      return 24;
    case PHYSICALWIDTH:
      return full.width();
    case PHYSICALHEIGHT:
      return full.height();
    case PHYSICALOFFSETX:
      // The distance from the sheet's edge to the printable area, the left margin in pixels; 0 for
      // a PDF page, whose margins ApplySettings removes.
      return paint.left() - full.left();
    case PHYSICALOFFSETY:
      return paint.top() - full.top();
    case SCALINGFACTORX:
    case SCALINGFACTORY:
      return 0;
    default:
      return 0;
  }
}

// The printable width, not the sheet's; the sheet's is under PHYSICALWIDTH.
Integer TPrinter::PageWidth() { return DeviceCaps(HORZRES); }
Integer TPrinter::PageHeight() { return DeviceCaps(VERTRES); }

TCanvas* TPrinter::Canvas() { return FCanvas.get(); }

TPrinterCapabilities TPrinter::Capabilities() {
  // The same set for every printer: copies, orientation and collation are handled here or by the
  // print system, whatever the model.
  TPrinterCapabilities c;
  c << pcCopies << pcOrientation << pcCollation;
  return c;
}

Integer TPrinter::Copies() { return FDevMode.dmCopies; }

void TPrinter::SetCopies(Integer Value) {
  CheckPrinting(false);
  // Out-of-range values are brought to the nearest end without an error: 0 becomes 1, 40000
  // becomes 32767.
  FDevMode.dmCopies = SmallInt(std::clamp(Value, 1, 32767));
  FDevMode.dmFields |= DM_COPIES;
}

TPrinterOrientation TPrinter::Orientation() {
  return FDevMode.dmOrientation == DMORIENT_LANDSCAPE ? poLandscape : poPortrait;
}

void TPrinter::SetOrientation(TPrinterOrientation Value) {
  CheckPrinting(false);
  FDevMode.dmOrientation = Value == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  FDevMode.dmFields |= DM_ORIENTATION;
}

void TPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, THandle& ADeviceMode) {
  ADevice = FDevice;
  ADriver = FDevice.isEmpty() ? String() : QStringLiteral("CUPS");
  APort = String();
  FDevMode.dmDeviceName = FDevice;
  // The handle is the address of FDevMode itself, not a copy. What the caller writes through it
  // takes effect at once, with no check for a running job; it must not be freed and is valid only
  // while this object lives.
  ADeviceMode = THandle(&FDevMode);
}

void TPrinter::SetPrinter(const String& ADevice, const String& ADriver, const String& APort, THandle ADeviceMode) {
  (void)ADriver;
  (void)APort;
  CheckPrinting(false);
  // An empty or unknown name is passed over without an error: the selected printer stays, but the
  // device mode below is still taken.
  if (!ADevice.isEmpty() && ADevice != FDevice && FPrinters->IndexOf(ADevice) >= 0) {
    FDevice = ADevice;
    ResetQtPrinter();
  }
  if (ADeviceMode) {
    const TDeviceMode* d = DeviceModeOf(ADeviceMode);
    // A handle obtained from GetPrinter points at FDevMode itself, where the changes already are,
    // so nothing is copied.
    if (d != &FDevMode) FDevMode = *d;
  }
  // A record copied from elsewhere may name another printer; the name is set back to the one
  // really selected.
  FDevMode.dmDeviceName = FDevice;
}

// Opens a job, to the file when FFileName is set, else to the selected printer. FPrinting becomes
// true only after the painter has started, so a failure leaves the object ready for another
// BeginDoc.
void TPrinter::BeginDoc() {
  CheckPrinting(false);
  if (FFileName.isEmpty() && FDevice.isEmpty()) throw NoPrinterError();
  // A file job gets its own PDF printer; a printer's job a PDF printer with the selected printer's page
  // (paper, orientation, margins, resolution), whose file goes to the printer when the job ends.
  FQPrinter.reset();
  // Whatever an earlier attempt left must go first: EndDoc decides by FJobQueue whether there is
  // something to send, and a file job leaves it empty.
  FJobQueue.clear();
  FJobSpool.reset();
  // For a file job this is the printer that gets drawn on. For a printer's job it serves only as
  // the model whose page the PDF printer below copies.
  QPrinter* p = QtPrinter();
  String target = FFileName;
  if (FFileName.isEmpty()) {
    auto spool = std::make_unique<QTemporaryDir>();
    if (!spool->isValid()) throw EPrinter(PrintText("Cannot create file \"%1\"").arg(spool->path()));
    auto job = std::make_unique<QPrinter>(QPrinter::HighResolution);
    job->setOutputFormat(QPrinter::PdfFormat);
    job->setResolution(p->resolution());
    job->setFullPage(p->fullPage());
    job->setPageLayout(p->pageLayout());
    job->setColorMode(p->colorMode());
    target = spool->filePath(QStringLiteral("job.pdf"));
    // This destroys the model printer that p points to, so everything needed from it is copied
    // above and p is set anew right after.
    FQPrinter = std::move(job);
    p = FQPrinter.get();
    FJobQueue = FDevice;
    // The temporary directory is deleted together with its object, so it must be kept until
    // SubmitJob has handed the file over.
    FJobSpool = std::move(spool);
  }
  p->setDocName(FTitle);
  p->setOutputFileName(target);
  FPainter = std::make_unique<QPainter>();
  if (!FPainter->begin(p)) {
    FPainter.reset();
    // Noted before the queue name is cleared, since afterwards the two kinds of job could not be
    // told apart.
    const bool toFile = FJobQueue.isEmpty();
    FJobQueue.clear();
    FJobSpool.reset();
    FQPrinter.reset();
    if (toFile) throw EPrinter(PrintText("Cannot create file \"%1\"").arg(FFileName));
    throw EPrinter(PrintText("Printer selected is not valid"));
  }
  // Remembered apart from FFileName, so that Abort removes the file this job wrote even if the
  // property has changed since. Empty for a printer's job.
  FJobFile = FFileName;
  FPrinting = true;
  FAborted = false;
  FPageNumber = 1;
  FCanvas->AttachPainter(FPainter.get());
  // Sizes in points must be reckoned at the page's resolution, not at a screen's.
  FCanvas->Font()->SetPixelsPerInch(p->resolution());
}

void TPrinter::NewPage() {
  CheckPrinting(true);
  FQPrinter->newPage();
  ++FPageNumber;
  FCanvas->Refresh();
}

void TPrinter::FinishJob() {
  // The order matters: the canvas lets go first, then ending the painter completes the PDF file,
  // and only then is the painter destroyed. FQPrinter stays, because SubmitJob still reads the
  // paper from it.
  FCanvas->DetachPainter();
  if (FPainter && FPainter->isActive()) FPainter->end();
  FPainter.reset();
  FPrinting = false;
  FPageNumber = 0;
}

void TPrinter::EndDoc() {
  CheckPrinting(true);
  // The job is closed before it is sent, so the PDF is complete on disk, and if SubmitJob throws,
  // the printer is already out of the printing state and can begin another job.
  FinishJob();
  FAborted = false;
  if (!FJobQueue.isEmpty()) SubmitJob();
}

void TPrinter::SubmitJob() {
  // The queue name and the directory move into locals, so every way out, a throw included, leaves
  // no job behind and deletes the temporary file.
  const String queue = FJobQueue;
  FJobQueue.clear();
  const std::unique_ptr<QTemporaryDir> spool = std::move(FJobSpool);
  // Read before the reset below destroys the printer that knows it.
  const QPageSize paper = FQPrinter->pageLayout().pageSize();
  // Measurements and dialogs after the job are the printer's again.
  FQPrinter.reset();
  const TDeviceMode& d = FDevMode;
  const int copies = std::max<int>(1, d.dmCopies);
  const TCupsApi& cups = Cups();
  if (!cups.Ok)
    throw EPrinter(QStringLiteral("Принтер \"%1\" не принял задание: служба печати недоступна (нет библиотеки "
                                  "libcups.so.2)")
                       .arg(queue));
  cups_option_t* options = nullptr;
  // AddOption may move the array and returns its new length, so each call must take the last count
  // and the address of the pointer.
  int count = 0;
  // The page is laid out in the file (its orientation included); the printer is told the paper to take.
  count = cups.AddOption("media", paper.key().toUtf8().constData(), count, &options);
  // The file holds the pages once; the print server makes the copies.
  count = cups.AddOption("copies", QByteArray::number(copies).constData(), count, &options);
  if (copies > 1)
    count = cups.AddOption("multiple-document-handling",
                          d.dmCollate == DMCOLLATE_TRUE ? "separate-documents-collated-copies"
                                                        : "separate-documents-uncollated-copies",
                          count, &options);
  count = cups.AddOption("sides",
                        d.dmDuplex == DMDUP_VERTICAL     ? "two-sided-long-edge"
                        : d.dmDuplex == DMDUP_HORIZONTAL ? "two-sided-short-edge"
                                                         : "one-sided",
                        count, &options);
  count = cups.AddOption("print-color-mode", d.dmColor == DMCOLOR_MONOCHROME ? "monochrome" : "color", count,
                        &options);
  // A printer's instance ("printer/instance", the user's saved options) prints on the printer itself.
  const QByteArray name = queue.section(u'/', 0, 0).toUtf8();
  // The result is the job's number, or 0 when the job was not taken.
  const int job = cups.PrintFile2(CUPS_HTTP_DEFAULT, name.constData(),
                                 spool->filePath(QStringLiteral("job.pdf")).toLocal8Bit().constData(),
                                 FTitle.toUtf8().constData(), count, options);
  cups.FreeOptions(count, options);
  // Both the code and the text of the error are saved now, because listing the printers below
  // makes requests of its own and replaces them.
  const ipp_status_t refusal = job <= 0 ? cups.LastError() : IPP_STATUS_OK;
  const String said = job <= 0 ? QString::fromUtf8(cups.LastErrorString()) : String();
  cups_dest_t* dests = nullptr;
  bool down = false;
  String downDetail;
  const int known = ListDests(cups, &dests, down, downDetail);
  // Points into dests, so it may be used only until FreeDests. Null means that the server does not
  // list this printer.
  const cups_dest_t* dest = cups.GetDest(name.constData(), nullptr, known, dests);
  if (job <= 0) {
    // The cause in the user's words; the print server's own (often a bare "No such file or directory") under the
    // details.
    const char* why = refusal == IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS ? "очередь не принимает задания"
                      : down                                         ? "служба печати не запущена"
                      : !dest ? "принтера нет на сервере печати"
                              : "сервер печати отказал";
    // The cause has been chosen by now and is a string literal, so it outlives the list. Of
    // several causes, a queue that takes no jobs is named first, then a server that does not
    // answer, then an unknown printer.
    cups.FreeDests(known, dests);
    EPrinter e(QStringLiteral("Принтер \"%1\" не принял задание: %2").arg(queue, QString::fromUtf8(why)));
    e.Details = said;
    throw e;
  }
  // A stopped printer keeps the job in its queue: printed once the printer is started again.
  const char* state = dest ? cups.GetOption("printer-state", dest->num_options, dest->options) : nullptr;
  // The state comes as text: "5" is a stopped printer in IPP, "3" an idle one. Without the option
  // the printer counts as running.
  const bool stopped = state && std::atoi(state) == IPP_PSTATE_STOPPED;
  cups.FreeDests(known, dests);
  // Here the job has been accepted and waits in the queue. The exception only informs the user;
  // printing again would add a second job.
  if (stopped)
    throw EPrinter(QStringLiteral("Принтер \"%1\" остановлен: задание ждёт в его очереди и будет напечатано, "
                                  "когда принтер снова включат")
                       .arg(queue));
}

void TPrinter::Abort() {
  // Harmless without a job, unlike EndDoc, which throws.
  if (!FPrinting) return;
  // The Qt printer is told before FinishJob ends the painter, so that the end does not count as a
  // normal completion.
  FQPrinter->abort();
  FinishJob();
  // A half-written file is no document; a printer's half-drawn job never reaches it.
  if (!FJobFile.isEmpty()) QFile::remove(FJobFile);
  if (!FJobQueue.isEmpty()) {
    FJobQueue.clear();
    FJobSpool.reset();
    FQPrinter.reset();
  }
  // Stays set after the job is over, so the caller can learn how it ended; the next BeginDoc
  // clears it.
  FAborted = true;
}

// ---- the global printer -------------------------------------------------------------------------------------
namespace {
TPrinter* GlobalPrinter = nullptr;
}

TPrinter* Printer() {
  // Created at the first request, so a program that never prints does not pay for listing the
  // printers.
  if (!GlobalPrinter) GlobalPrinter = new TPrinter;
  return GlobalPrinter;
}

// Hands the previous printer back without deleting it, so the caller has to deal with it. It is
// nullptr when none was made yet; passing nullptr makes the next Printer() call create a new one.
TPrinter* SetPrinter(TPrinter* NewPrinter) {
  TPrinter* old = GlobalPrinter;
  GlobalPrinter = NewPrinter;
  return old;
}
