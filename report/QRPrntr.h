// The report printer: the output device between the report engine and the pages. The engine opens a
// document, asks for a new page whenever a page begins, paints on Canvas at device positions that XPos,
// YPos, XSize and YSize convert from tenths of a millimetre, and closes the document. With the destination
// qrdMetafile every finished page is a metafile in the page list; with qrdPrinter the pages go straight to
// the platform printer. The export-filter base (the operations a report run calls on a filter) lives here
// too. This unit holds what generation needs; the saved-report file, page compression and the preview
// build on the same classes.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/Classes.h"
#include "framework/rtl/SysUtils.h"

class TWinControl;
class TControl;
class TQRPrinter;
class TQRExportFilter;

DECLARE_EXCEPTION(EQRError, Exception)

// ---- paper sizes ---------------------------------------------------------------------------------------------
enum TQRPaperSize {
  Default,
  Letter,
  LetterSmall,
  Tabloid,
  Ledger,
  Legal,
  Statement,
  Executive,
  A3,
  A4,
  A4Small,
  A5,
  B4,
  B5,
  Folio,
  Quarto,
  qr10X14,
  qr11X17,
  Note,
  Env9,
  Env10,
  Env11,
  Env12,
  Env14,
  CSheet,
  DSheet,
  ESheet,
  EnvDL,
  EnvC5,
  EnvC3,
  EnvC4,
  EnvC6,
  EnvC65,
  EnvB4,
  EnvB5,
  EnvB6,
  EnvItaly,
  EnvMonarch,
  EnvPersonal,
  FanfoldUSStd,
  FanfoldGerStd,
  FanfoldGerLegal,
  B4ISO,
  PostcardJap,
  qr9X11,
  qr10X11,
  qr15X11,
  EnvInvite,
  Reserved1,
  Reserved2,
  LetterExtra,
  LegalExtra,
  TabloidExtra,
  A4Extra,
  LetterTrans,
  A4Trans,
  LetterExtraTrans,
  SuperASuperAA4,
  SuperBSuperBA3,
  LetterPlus,
  A4Plus,
  A5Trans,
  B5Trans,
  A3Extra,
  A5Extra,
  B5Extra,
  A2,
  A3Trans,
  A3ExtraTrans,
  Custom
};
ENUM_TYPEINFO(TQRPaperSize, Default, Letter, LetterSmall, Tabloid, Ledger, Legal, Statement, Executive, A3, A4, A4Small,
              A5, B4, B5, Folio, Quarto, qr10X14, qr11X17, Note, Env9, Env10, Env11, Env12, Env14, CSheet, DSheet,
              ESheet, EnvDL, EnvC5, EnvC3, EnvC4, EnvC6, EnvC65, EnvB4, EnvB5, EnvB6, EnvItaly, EnvMonarch, EnvPersonal,
              FanfoldUSStd, FanfoldGerStd, FanfoldGerLegal, B4ISO, PostcardJap, qr9X11, qr10X11, qr15X11, EnvInvite,
              Reserved1, Reserved2, LetterExtra, LegalExtra, TabloidExtra, A4Extra, LetterTrans, A4Trans,
              LetterExtraTrans, SuperASuperAA4, SuperBSuperBA3, LetterPlus, A4Plus, A5Trans, B5Trans, A3Extra, A5Extra,
              B5Extra, A2, A3Trans, A3ExtraTrans, Custom)

// Width and length in millimetres, portrait, of paper n (Letter .. A3ExtraTrans) at index n - 1.
struct TQRPaperMetric {
  Extended Width;
  Extended Length;
};
extern const TQRPaperMetric QRPaperSizeMetrics[68];

enum TQRBin {
  First,
  Upper,
  Lower,
  Middle,
  Manual,
  Envelope,
  EnvManual,
  Auto,
  Tractor,
  SmallFormat,
  LargeFormat,
  LargeCapacity,
  Cassette,
  Last
};
ENUM_TYPEINFO(TQRBin, First, Upper, Lower, Middle, Manual, Envelope, EnvManual, Auto, Tractor, SmallFormat, LargeFormat,
              LargeCapacity, Cassette, Last)

// ---- printer settings ----------------------------------------------------------------------------------------
// The settings a report streams for its printer; copied to the report printer at the start of a run.
class TQRPrinterSettings : public TPersistent {
  DECLARE_CLASS(TQRPrinterSettings, TPersistent)
 public:
  Integer Copies = 1;
  TQRBin OutputBin = Auto;
  bool Duplex = false;
  Integer FirstPage = 0;
  Integer LastPage = 0;
  bool UseStandardprinter = false;
  bool UseCustomBinCode = false;
  Integer CustomBinCode = 0;
  Integer ExtendedDuplex = 0;
  bool UseCustomPaperCode = false;
  Integer CustomPaperCode = 0;
  Integer MemoryLimit = 1000000;
  Integer PrintQuality = 0;
  Integer Collate = 0;
  Integer ColorOption = 0;
  TPrinterOrientation Orientation = poPortrait;
  TQRPaperSize PaperSize = A4;
  Integer PrinterIndex = -1;
  String Title;
  void Assign(TPersistent* Source) override;
};

// ---- export filters ------------------------------------------------------------------------------------------
enum TExportType : Byte { exptText, exptNumeric, exptFormula };
ENUM_TYPEINFO(TExportType, exptText, exptNumeric, exptFormula)
enum TXLNumFormat : Byte {
  nfGeneral,
  nfInteger,
  nfDec2,
  nfIntRound,
  nfCurrencyNS,
  nfCurrency,
  nfCurrency2,
  nfCurrencyDec,
  nfCurrencyDec2,
  nfPercent,
  nfPercentDec2,
  nfFraction,
  nfFraction2,
  nfDate1,
  nfDate2,
  nfDate3,
  nfDate4,
  nfTime1,
  nfTime2,
  nfTime3,
  nfTime4,
  nfDateTime
};
ENUM_TYPEINFO(TXLNumFormat, nfGeneral, nfInteger, nfDec2, nfIntRound, nfCurrencyNS, nfCurrency, nfCurrency2,
              nfCurrencyDec, nfCurrencyDec2, nfPercent, nfPercentDec2, nfFraction, nfFraction2, nfDate1, nfDate2,
              nfDate3, nfDate4, nfTime1, nfTime2, nfTime3, nfTime4, nfDateTime)

enum TQRTextLayout { qtlTop, qtlCenter, qtlBottom };

struct TExportInfoRec {
  Extended Xpos = 0;
  Extended Ypos = 0;
  TFont* Font = nullptr;
  TColor BGColor = clWhite;
  TAlignment Alignment = taLeftJustify;
  String Text;
  Integer Column = 0;
  TExportType ExportAs = exptText;
  String ControlName;
  Extended ControlWidth = 0, controlHeight = 0, controlLeft = 0, controlTop = 0;
  TXLNumFormat XLNumFormat = nfGeneral;
  Integer VAlignment = 0;
};

// Base of every export filter. A report run creates the filter with its file name, sets Owner, calls Start
// once (skipped while the filter is already Active), then for every page NewPage, the texts, graphics and
// bands in printing order and EndPage, and Finish once; the caller frees the filter. Filters are created
// through their class reference (TQRExportFilterClass), which stands for a virtual constructor.
class TQRExportFilter : public TObject {
  DECLARE_CLASS(TQRExportFilter, TObject)
 public:
  explicit TQRExportFilter(const String& Filename = String());
  ~TQRExportFilter() override;
  virtual String Description() const;
  virtual String FileExtension() const { return String(); }
  virtual String Name() const;
  virtual String Vendor() const;
  // Streaming filters never make a report overflow a page.
  virtual bool Streaming() const { return false; }
  // PaperWidth and PaperHeight in tenths of a millimetre.
  virtual void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font);
  virtual void EndPage();
  virtual void Finish();
  virtual void NewPage();
  // X and Y in device units of the report printer.
  virtual void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl);
  virtual void AcceptTextControl(Extended Xoff, Extended Yoff, TControl* GControl);
  virtual void AcceptBand(TControl* aBand, Extended Xoff, Extended Yoff, Extended Expanded);
  // X and Y in tenths of a millimetre.
  virtual void TextOut(Extended X, Extended Y, TFont* Font, TColor BGColor, TAlignment Alignment, const String& Text);
  virtual void TextOutRec(const TExportInfoRec& ExportInfo);

  bool Active() const { return FActive; }
  const String& Filename() const { return FFilename; }
  TComponent* Owner() const { return FOwner; }
  void SetOwner(TComponent* Value) { FOwner = Value; }
  TQRPrinter* OriginalQRPrinter() const { return FOriginalQRPrinter; }
  void SetOriginalQRPrinter(TQRPrinter* Value) { FOriginalQRPrinter = Value; }
  // Output lines of text-based filters, saved in their Finish.
  TStringList* finalDoc() const { return FFinalDoc.get(); }

 protected:
  TQRPrinter* FOriginalQRPrinter = nullptr;
  bool FActive = false;
  String FFilename;
  TComponent* FOwner = nullptr;
  std::unique_ptr<TStringList> FFinalDoc;
};

// The class reference of a filter: its class and its virtual constructor taking the file name.
struct TQRExportFilterMeta {
  using Factory = TQRExportFilter* (*)(const String& Filename);
  TClass ClassRef;
  Factory Create;
  String ClassName() const { return ClassRef->ClassName(); }
};
using TQRExportFilterClass = const TQRExportFilterMeta*;

// The class reference of filter class T (T needs a constructor taking the file name).
template <class T>
TQRExportFilterClass QRExportFilterClassOf() {
  static const TQRExportFilterMeta Meta{T::StaticClass(),
                                        [](const String& Filename) -> TQRExportFilter* { return new T(Filename); }};
  return &Meta;
}

class TQRExportFilterLibraryEntry : public TObject {
  DECLARE_CLASS(TQRExportFilterLibraryEntry, TObject)
 public:
  TQRExportFilterClass ExportFilterClass() const { return FExportFilterClass; }
  const String& FilterName() const { return FName; }
  const String& Extension() const { return FExtension; }
  Integer XLSXMargin() const { return FXLSXMargin; }
  void SetXLSXMargin(Integer Value) { FXLSXMargin = Value; }

 private:
  friend class TQRExportFilterLibrary;
  TQRExportFilterClass FExportFilterClass = nullptr;
  String FName;
  String FExtension;
  Integer FXLSXMargin = 0;
};

// The process-wide registry of filter classes, looked up by file extension when a preview saves.
class TQRExportFilterLibrary : public TObject {
  DECLARE_CLASS(TQRExportFilterLibrary, TObject)
 public:
  TQRExportFilterLibrary() = default;
  ~TQRExportFilterLibrary() override;
  // A class already registered under the same class name is not added twice.
  void AddFilter(TQRExportFilterClass AFilter);
  void RemoveFilter(TQRExportFilterClass AFilter);
  // fext without a dot, compared ignoring case; nullptr when no filter handles it.
  TQRExportFilterLibraryEntry* GetFilterByExtension(const String& fext) const;
  // The file dialog's filter text: the saved-report file first, then every filter in registration order.
  String SaveDialogFilterString() const;
  Integer Count() const { return Integer(FFilterList.size()); }
  TQRExportFilterLibraryEntry* Entries(Integer Index) const { return FFilterList.at(size_t(Index)).get(); }

 private:
  std::vector<std::unique_ptr<TQRExportFilterLibraryEntry>> FFilterList;
};

// The library of this process (created at start-up, freed at shut-down).
TQRExportFilterLibrary* QRExportFilterLibrary();

// A text encoding some filters create while they save their text; it converts nothing.
class TQRTextEncoding : public TEncoding {
  DECLARE_CLASS(TQRTextEncoding, TEncoding)
 public:
  TBytes GetBytes(const String& S) const override;
  String GetString(const TBytes& Bytes) const override;
  Integer GetMaxByteCount(Integer) const override { return 0; }
  Integer GetMaxCharCount(Integer ByteCount) const { return ByteCount; }
  TBytes GetPreamble() const override { return {}; }
  TEncoding* Clone() const override;
  Integer CodePage() const override;
};

// ---- the page store ------------------------------------------------------------------------------------------
// The finished pages of one document. AddPage keeps a copy of the page's bytes; GetPage hands out a new
// metafile that the caller owns. Adding and reading are guarded, so a preview may read pages while a
// background run adds them.
class TQRPageList : public TObject {
  DECLARE_CLASS(TQRPageList, TObject)
 public:
  TQRPageList() = default;
  void AddPage(TMetafile* APage);
  // Page Index from 1; nullptr when there is no such page.
  TMetafile* GetPage(Integer Index) const;
  Integer PageCount() const;
  void Clear();
  void Finish() {}
  bool Compression() const { return FCompression; }
  void SetCompression(bool Value) { FCompression = Value; }

 private:
  mutable std::mutex FLock;
  std::vector<QByteArray> FPages;
  bool FCompression = false;
};

enum TQRPrinterDestination { qrdMetafile, qrdPrinter };
enum TQRPrinterStatus { mpReady, mpBusy, mpFinished };

// A hook through which the preview attaches itself to a printer; without one a preview request only
// fires OnPreview.
using TQRPreviewProc = std::function<void(TQRPrinter* Printer, bool Modal)>;
extern TQRPreviewProc QRPreviewHook;

class TQRPrinter : public TPersistent {
  DECLARE_CLASS(TQRPrinter, TPersistent)
 public:
  explicit TQRPrinter(TObject* ParentReport);
  ~TQRPrinter() override;

  // Tenths of a millimetre to device units (halves to even).
  Integer XPos(Extended Value) const;
  Integer YPos(Extended Value) const;
  Integer XSize(Extended Value) const;
  Integer YSize(Extended Value) const;

  void BeginDoc();
  void NewPage();
  void EndDoc();
  void AbortDoc();
  void Cancel() { FCancelled = true; }
  void Cleanup();

  // A new metafile of page Value (owned by the caller), nullptr when there is none.
  TMetafile* GetPage(Integer Value) const;
  void Preview();
  void PreviewModal();
  void ClosePreview(TWinControl* Control);

  TCanvas* Canvas() const { return FCanvas; }
  bool Cancelled() const { return FCancelled; }
  TQRPrinterDestination Destination() const { return FDestination; }
  void SetDestination(TQRPrinterDestination Value) { FDestination = Value; }
  TQRPrinterStatus Status() const { return FStatus; }
  Integer PageNumber() const { return FPageNumber; }
  void SetPageNumber(Integer Value);
  Integer PageCount() const { return FPageCount; }
  Integer AvailablePages() const { return FAvailablePages; }
  Integer Progress() const { return FProgress; }
  void SetProgress(Integer Value);
  Extended XFactor() const { return FXFactor; }
  Extended YFactor() const { return FYFactor; }
  Integer LeftWaste() const { return FLeftWaste; }
  Integer TopWaste() const { return FTopWaste; }
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  bool Compression() const { return FPageList->Compression(); }
  void SetCompression(bool Value) { FPageList->SetCompression(Value); }
  Integer FirstPage() const { return FFirstPage; }
  void SetFirstPage(Integer Value) { FFirstPage = Value; }
  Integer LastPage() const { return FLastPage; }
  void SetLastPage(Integer Value) { FLastPage = Value; }
  bool PrinterOK() const { return FPrinterOK; }
  bool IsPrinting() const { return FIsPrinting; }
  bool ShowingPreview() const { return FShowingPreview; }
  void SetShowingPreview(bool Value);
  bool ReportLoaded() const { return FReportLoaded; }
  void SetReportLoaded(bool Value) { FReportLoaded = Value; }
  TObject* ParentReport() const { return FParentReport; }
  TQRPageList* PageList() const { return FPageList.get(); }
  TWinControl* Client() const { return FClient; }
  void SetClient(TWinControl* Value) { FClient = Value; }
  TWinControl* Master() const { return FMaster; }
  void SetMaster(TWinControl* Value) { FMaster = Value; }
  TPrinter* PlatformPrinter() const { return FPrinter; }
  // Set while the parent report runs into an export filter: an aborted page is not kept.
  void SetExportRun(bool Value) { FExportRun = Value; }

  // Paper, oriented, in tenths of a millimetre.
  TQRPaperSize PaperSize() const { return FPaperSize; }
  void SetPaperSize(TQRPaperSize Value) { FPaperSize = Value; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
  Integer PaperWidth() const { return FPaperWidth; }
  void SetPaperWidth(Integer Value) { FPaperWidth = Value; }
  Integer PaperLength() const { return FPaperLength; }
  void SetPaperLength(Integer Value) { FPaperLength = Value; }
  Integer PaperWidthValue() const;
  Integer PaperLengthValue() const;
  Integer Copies() const { return FCopies; }
  void SetCopies(Integer Value) { FCopies = Value; }

  std::function<void(TObject*)> AfterPrint;
  std::function<void(TObject*)> AfterPreview;
  std::function<void(TObject*)> OnPreview;
  std::function<void()> OnPrintSetup;
  std::function<void(TQRExportFilter*)> OnExportToFilter;

 private:
  void OpenPage();
  void ClosePage(bool Keep);
  bool PageInRange(Integer Page) const;
  void SetAvailablePages(Integer Value);

  TObject* FParentReport = nullptr;
  TPrinter* FPrinter = nullptr;
  std::unique_ptr<TPrinter> FOwnPrinter;
  std::unique_ptr<TQRPageList> FPageList;
  std::unique_ptr<TMetafile> FMetafile;
  std::unique_ptr<TMetafileCanvas> FMetafileCanvas;
  TCanvas* FCanvas = nullptr;
  TWinControl* FClient = nullptr;
  TWinControl* FMaster = nullptr;
  TQRPrinterDestination FDestination = qrdMetafile;
  TQRPrinterStatus FStatus = mpReady;
  TQRPaperSize FPaperSize = A4;
  TPrinterOrientation FOrientation = poPortrait;
  Integer FPaperWidth = 2100;
  Integer FPaperLength = 2970;
  Integer FCopies = 1;
  Integer FAvailablePages = 0;
  Integer FPageCount = 0;
  Integer FPageNumber = 0;
  Integer FProgress = 0;
  Integer FFirstPage = 0;
  Integer FLastPage = 0;
  Integer FLeftWaste = 0;
  Integer FTopWaste = 0;
  Extended FXFactor = 0.37795;
  Extended FYFactor = 0.37795;
  String FTitle;
  bool FCancelled = false;
  bool FPrinterOK = false;
  bool FIsPrinting = false;
  bool FShowingPreview = false;
  bool FReportLoaded = false;
  bool FExportRun = false;
};
