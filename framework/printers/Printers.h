// Printers: the installed printers (through Qt's print support and CUPS), the global printer object,
// the device-mode record the report and grid print services read and write, the paper-size table, and
// print jobs on a canvas in device units. A machine without printers keeps working: settings are stored,
// the printer list is empty, and a job with a FileName prints into a PDF file on any machine. A job for a
// printer is drawn into a PDF file of its own and handed to the print server whole at EndDoc (paper,
// copies, collation, sides and colour as options of the job), so that a job the server refuses is an error
// the user reads, and a job that fails or is aborted half-way never reaches the printer.
#pragma once

#include <memory>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/Sets.h"

class QPrinter;

DECLARE_EXCEPTION(EPrinter, Exception)

// ---- device mode -------------------------------------------------------------------------------------------
constexpr DWORD DM_ORIENTATION = 0x1;
constexpr DWORD DM_PAPERSIZE = 0x2;
constexpr DWORD DM_PAPERLENGTH = 0x4;
constexpr DWORD DM_PAPERWIDTH = 0x8;
constexpr DWORD DM_SCALE = 0x10;
constexpr DWORD DM_COPIES = 0x100;
constexpr DWORD DM_DEFAULTSOURCE = 0x200;
constexpr DWORD DM_PRINTQUALITY = 0x400;
constexpr DWORD DM_COLOR = 0x800;
constexpr DWORD DM_DUPLEX = 0x1000;
constexpr DWORD DM_YRESOLUTION = 0x2000;
constexpr DWORD DM_COLLATE = 0x8000;
constexpr DWORD DM_FORMNAME = 0x10000;

constexpr SmallInt DMORIENT_PORTRAIT = 1;
constexpr SmallInt DMORIENT_LANDSCAPE = 2;
constexpr SmallInt DMDUP_SIMPLEX = 1;
constexpr SmallInt DMDUP_VERTICAL = 2;
constexpr SmallInt DMDUP_HORIZONTAL = 3;
constexpr SmallInt DMCOLOR_MONOCHROME = 1;
constexpr SmallInt DMCOLOR_COLOR = 2;
constexpr SmallInt DMCOLLATE_FALSE = 0;
constexpr SmallInt DMCOLLATE_TRUE = 1;
constexpr SmallInt DMRES_DRAFT = -1;
constexpr SmallInt DMRES_LOW = -2;
constexpr SmallInt DMRES_MEDIUM = -3;
constexpr SmallInt DMRES_HIGH = -4;

constexpr SmallInt DMBIN_UPPER = 1;
constexpr SmallInt DMBIN_ONLYONE = 1;
constexpr SmallInt DMBIN_LOWER = 2;
constexpr SmallInt DMBIN_MIDDLE = 3;
constexpr SmallInt DMBIN_MANUAL = 4;
constexpr SmallInt DMBIN_ENVELOPE = 5;
constexpr SmallInt DMBIN_ENVMANUAL = 6;
constexpr SmallInt DMBIN_AUTO = 7;
constexpr SmallInt DMBIN_TRACTOR = 8;
constexpr SmallInt DMBIN_SMALLFMT = 9;
constexpr SmallInt DMBIN_LARGEFMT = 10;
constexpr SmallInt DMBIN_LARGECAPACITY = 11;
constexpr SmallInt DMBIN_CASSETTE = 14;
constexpr SmallInt DMBIN_FORMSOURCE = 15;

// Paper codes (DMPAPER_*); sizes and names come from PaperSizeInfo.
constexpr SmallInt DMPAPER_LETTER = 1;
constexpr SmallInt DMPAPER_LETTERSMALL = 2;
constexpr SmallInt DMPAPER_TABLOID = 3;
constexpr SmallInt DMPAPER_LEDGER = 4;
constexpr SmallInt DMPAPER_LEGAL = 5;
constexpr SmallInt DMPAPER_STATEMENT = 6;
constexpr SmallInt DMPAPER_EXECUTIVE = 7;
constexpr SmallInt DMPAPER_A3 = 8;
constexpr SmallInt DMPAPER_A4 = 9;
constexpr SmallInt DMPAPER_A4SMALL = 10;
constexpr SmallInt DMPAPER_A5 = 11;
constexpr SmallInt DMPAPER_B4 = 12;
constexpr SmallInt DMPAPER_B5 = 13;
constexpr SmallInt DMPAPER_FOLIO = 14;
constexpr SmallInt DMPAPER_QUARTO = 15;
constexpr SmallInt DMPAPER_10X14 = 16;
constexpr SmallInt DMPAPER_11X17 = 17;
constexpr SmallInt DMPAPER_NOTE = 18;
constexpr SmallInt DMPAPER_ENV_9 = 19;
constexpr SmallInt DMPAPER_ENV_10 = 20;
constexpr SmallInt DMPAPER_ENV_11 = 21;
constexpr SmallInt DMPAPER_ENV_12 = 22;
constexpr SmallInt DMPAPER_ENV_14 = 23;
constexpr SmallInt DMPAPER_CSHEET = 24;
constexpr SmallInt DMPAPER_DSHEET = 25;
constexpr SmallInt DMPAPER_ESHEET = 26;
constexpr SmallInt DMPAPER_ENV_DL = 27;
constexpr SmallInt DMPAPER_ENV_C5 = 28;
constexpr SmallInt DMPAPER_ENV_C3 = 29;
constexpr SmallInt DMPAPER_ENV_C4 = 30;
constexpr SmallInt DMPAPER_ENV_C6 = 31;
constexpr SmallInt DMPAPER_ENV_C65 = 32;
constexpr SmallInt DMPAPER_ENV_B4 = 33;
constexpr SmallInt DMPAPER_ENV_B5 = 34;
constexpr SmallInt DMPAPER_ENV_B6 = 35;
constexpr SmallInt DMPAPER_ENV_ITALY = 36;
constexpr SmallInt DMPAPER_ENV_MONARCH = 37;
constexpr SmallInt DMPAPER_ENV_PERSONAL = 38;
constexpr SmallInt DMPAPER_FANFOLD_US = 39;
constexpr SmallInt DMPAPER_FANFOLD_STD_GERMAN = 40;
constexpr SmallInt DMPAPER_FANFOLD_LGL_GERMAN = 41;
constexpr SmallInt DMPAPER_ISO_B4 = 42;
constexpr SmallInt DMPAPER_JAPANESE_POSTCARD = 43;
constexpr SmallInt DMPAPER_9X11 = 44;
constexpr SmallInt DMPAPER_10X11 = 45;
constexpr SmallInt DMPAPER_15X11 = 46;
constexpr SmallInt DMPAPER_ENV_INVITE = 47;
constexpr SmallInt DMPAPER_LETTER_EXTRA = 50;
constexpr SmallInt DMPAPER_LEGAL_EXTRA = 51;
constexpr SmallInt DMPAPER_TABLOID_EXTRA = 52;
constexpr SmallInt DMPAPER_A4_EXTRA = 53;
constexpr SmallInt DMPAPER_LETTER_TRANSVERSE = 54;
constexpr SmallInt DMPAPER_A4_TRANSVERSE = 55;
constexpr SmallInt DMPAPER_LETTER_EXTRA_TRANSVERSE = 56;
constexpr SmallInt DMPAPER_A_PLUS = 57;
constexpr SmallInt DMPAPER_B_PLUS = 58;
constexpr SmallInt DMPAPER_LETTER_PLUS = 59;
constexpr SmallInt DMPAPER_A4_PLUS = 60;
constexpr SmallInt DMPAPER_A5_TRANSVERSE = 61;
constexpr SmallInt DMPAPER_B5_TRANSVERSE = 62;
constexpr SmallInt DMPAPER_A3_EXTRA = 63;
constexpr SmallInt DMPAPER_A5_EXTRA = 64;
constexpr SmallInt DMPAPER_B5_EXTRA = 65;
constexpr SmallInt DMPAPER_A2 = 66;
constexpr SmallInt DMPAPER_A3_TRANSVERSE = 67;
constexpr SmallInt DMPAPER_A3_EXTRA_TRANSVERSE = 68;
constexpr SmallInt DMPAPER_USER = 256;

// The device-mode record of a printer (the fields the report and grid print services use). The
// handle GetPrinter hands out is the address of the printer's own record: DeviceModeOf reads it, no
// locking is needed, and it stays valid while the printer object lives.
struct TDeviceMode {
  String dmDeviceName;
  DWORD dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_DEFAULTSOURCE | DM_PRINTQUALITY | DM_COLOR |
                   DM_DUPLEX | DM_COLLATE;
  SmallInt dmOrientation = DMORIENT_PORTRAIT;
  SmallInt dmPaperSize = DMPAPER_A4;
  SmallInt dmPaperLength = 0;  // 0.1 mm, for DMPAPER_USER
  SmallInt dmPaperWidth = 0;
  SmallInt dmScale = 100;
  SmallInt dmCopies = 1;
  SmallInt dmDefaultSource = DMBIN_AUTO;
  SmallInt dmPrintQuality = DMRES_HIGH;  // DMRES_* or dots per inch
  SmallInt dmColor = DMCOLOR_COLOR;
  SmallInt dmDuplex = DMDUP_SIMPLEX;
  SmallInt dmYResolution = 0;
  SmallInt dmCollate = DMCOLLATE_FALSE;
  String dmFormName;
};
using TDevMode = TDeviceMode;
using DEVMODE = TDeviceMode;
using PDeviceMode = TDeviceMode*;
inline TDeviceMode* DeviceModeOf(THandle Handle) { return reinterpret_cast<TDeviceMode*>(Handle); }

// DeviceCapabilities indexes.
constexpr Word DC_FIELDS = 1;
constexpr Word DC_PAPERS = 2;
constexpr Word DC_PAPERSIZE = 3;
constexpr Word DC_BINS = 6;
constexpr Word DC_DUPLEX = 7;
constexpr Word DC_COPIES = 18;
constexpr Word DC_ORIENTATION = 17;
constexpr Word DC_COLLATE = 22;
constexpr Word DC_COLORDEVICE = 32;

// Capabilities of a named printer: DC_PAPERS writes the paper codes (Word each) into Output when given
// and returns their count; DC_PAPERSIZE writes (width, length) pairs in 0.1 mm as Integers; DC_BINS the
// bin codes; DC_DUPLEX, DC_COLLATE, DC_COLORDEVICE answer 1 or 0; DC_COPIES the most copies. -1 for an
// unknown printer or capability.
Integer DeviceCapabilities(const String& Device, const String& Port, Word Capability, void* Output,
                           const TDeviceMode* DevMode = nullptr);

// ---- paper sizes ----------------------------------------------------------------------------------------
struct TPaperSizeInfo {
  SmallInt Code = 0;
  String Name;
  Integer Width = 0;  // 0.1 mm, portrait
  Integer Length = 0;
};
// The size of a paper code; false for codes without a size (DMPAPER_USER, unknown codes).
bool PaperSizeInfo(SmallInt Code, TPaperSizeInfo& Info);
// Every paper code with a size, in code order.
const std::vector<TPaperSizeInfo>& PaperSizes();
// The first paper code whose size is Width x Length (0.1 mm, either orientation) within Tolerance;
// DMPAPER_USER when none matches.
SmallInt PaperCodeOfSize(Integer Width, Integer Length, Integer Tolerance = 20);

// ---- the printer -----------------------------------------------------------------------------------------
enum TPrinterOrientation { poPortrait, poLandscape };
ENUM_TYPEINFO(TPrinterOrientation, poPortrait, poLandscape)
enum TPrinterCapability { pcCopies, pcOrientation, pcCollation };
using TPrinterCapabilities = TSet<TPrinterCapability, 8>;

class TPrinterCanvas;

class TPrinter : public TObject {
  DECLARE_CLASS(TPrinter, TObject)
 public:
  TPrinter();
  ~TPrinter() override;

  // ---- jobs ----
  // EPrinter "Printing in progress" when a job runs; "There is no default printer currently selected"
  // without a printer and without a FileName; the platform's message when the output cannot be opened.
  void BeginDoc();
  // EPrinter "Printer is not currently printing" outside a job.
  void NewPage();
  // Finishes the job; a printer's job then goes to the print server. EPrinter when the server refuses it
  // (a printer removed meanwhile, one that accepts no jobs: nothing is printed) or holds it (a stopped
  // printer: the job waits in its queue); the job is over either way.
  void EndDoc();
  // Ends the job without finishing it; a partly written PDF file is removed, nothing reaches a printer.
  void Abort();
  bool Aborted() const { return FAborted; }
  bool Printing() const { return FPrinting; }
  // 1 for the first page of a job; 0 outside a job.
  Integer PageNumber() const { return FPageNumber; }
  String Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  // When not empty, jobs print into this PDF file instead of the selected printer (the platform's
  // "print to file").
  String FileName() const { return FFileName; }
  void SetFileName(const String& Value) { FFileName = Value; }
  bool PrintToFile() const { return !FFileName.isEmpty(); }

  // ---- the page, in device pixels ----
  // The canvas of the running job; outside a job it measures (device capabilities, text) but does not
  // draw.
  TCanvas* Canvas();
  HDC Handle() { return Canvas(); }
  Integer PageWidth();
  Integer PageHeight();
  // GetDeviceCaps answers of the selected printer with the current settings (LOGPIXELSX/Y, HORZRES/
  // VERTRES, PHYSICALWIDTH/HEIGHT, PHYSICALOFFSETX/Y, HORZSIZE/VERTSIZE, TECHNOLOGY ...).
  Integer DeviceCaps(Integer Index);

  // ---- printers and settings ----
  TStrings* Printers();
  TStrings* Fonts();
  // -1 selects the default printer; the getter answers the selected index (-1 when there is none).
  // EPrinter "Printer selected is not valid" for an index outside the list.
  Integer PrinterIndex();
  void SetPrinterIndex(Integer Value);
  // Re-reads the printer list (the selection follows the printer's name).
  void Refresh();
  TPrinterCapabilities Capabilities();
  Integer Copies();
  void SetCopies(Integer Value);
  TPrinterOrientation Orientation();
  void SetOrientation(TPrinterOrientation Value);
  // Device, driver and port names and the device-mode handle of the selected printer (the address of
  // its TDeviceMode; see DeviceModeOf).
  void GetPrinter(String& ADevice, String& ADriver, String& APort, THandle& ADeviceMode);
  // Selects the printer named ADevice (kept when the name is empty or unknown) and takes the settings of
  // ADeviceMode (when not 0) as its own.
  void SetPrinter(const String& ADevice, const String& ADriver, const String& APort, THandle ADeviceMode);
  TDeviceMode& DeviceMode() { return FDevMode; }

  // The Qt printer configured from the settings (for the print dialogs).
  QPrinter* QtPrinter();
  // Takes the settings back from the Qt printer (after a print dialog changed them).
  void ReadFromQtPrinter();

 private:
  friend class TPrinterCanvas;
  void CheckPrinting(bool Value);
  void SelectByIndex(Integer Index);
  void ApplySettings(QPrinter& P);
  void ResetQtPrinter();
  void FinishJob();
  void SubmitJob();
  std::unique_ptr<QPrinter> FQPrinter;
  std::unique_ptr<TPrinterCanvas> FCanvas;
  std::unique_ptr<TStringList> FPrinters;
  std::unique_ptr<TStringList> FFonts;
  std::unique_ptr<class QPainter> FPainter;
  TDeviceMode FDevMode;
  String FDevice;  // selected printer name; empty: none or PDF only
  Integer FPrinterIndex = -1;
  String FTitle;
  String FFileName;
  String FJobFile;
  // A printer's job: the printer and the folder its PDF is drawn into until EndDoc sends it.
  String FJobQueue;
  std::unique_ptr<class QTemporaryDir> FJobSpool;
  bool FPrinting = false;
  bool FAborted = false;
  Integer FPageNumber = 0;
};

// The global printer, created on first use. SetPrinter installs another one and returns the previous
// one, which the caller then owns (nullptr is accepted and makes the next Printer() create a fresh one).
TPrinter* Printer();
TPrinter* SetPrinter(TPrinter* NewPrinter);
