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
class TCustomVadidOro;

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
  // Sets the printer index (when it differs), paper, copies, duplex, orientation, bin and title of APrinter.
  void ApplySettings(TQRPrinter* APrinter);
};

// ---- export filters ------------------------------------------------------------------------------------------
// The text encoding of the filters that write text documents; one value per process.
enum TTextEncoding {
  AnsiEncoding,
  ASCIIEncoding,
  BigEndianUnicodeEncoding,
  DefaultEncoding,
  UnicodeEncoding,
  UTF7Encoding,
  UTF8Encoding
};
ENUM_TYPEINFO(TTextEncoding, AnsiEncoding, ASCIIEncoding, BigEndianUnicodeEncoding, DefaultEncoding, UnicodeEncoding,
              UTF7Encoding, UTF8Encoding)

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
  // What the filter writes, for the printables that hand themselves only to some filters (rules and shapes,
  // the cells of a grid); the filters live above the engine, which knows them only by this.
  enum TKind { fkOther, fkPDF, fkHTML, fkXLSX };
  virtual TKind Kind() const { return fkOther; }
  // Streaming filters never make a report overflow a page.
  virtual bool Streaming() const { return false; }
  // PaperWidth and PaperHeight in tenths of a millimetre.
  virtual void Start(Integer PaperWidth, Integer PaperHeight, TFont* Font);
  virtual void EndPage();
  virtual void Finish();
  virtual void NewPage();
  // X and Y in device units of the report printer.
  virtual void AcceptGraphic(Extended Xoff, Extended Yoff, TControl* GControl);
  // False for a filter whose AcceptGraphic keeps nothing: the engine then makes no shape for backgrounds and
  // frames only to hand it over.
  virtual bool TakesGraphics() const { return true; }
  // An image reference of an HTML image printable (offsets in 0.1 mm); only the HTML filter writes one.
  virtual void acceptImageURL(TControl* Image, Integer OfsX, Integer OfsY) { (void)Image, (void)OfsX, (void)OfsY; }
  virtual void AcceptTextControl(Extended Xoff, Extended Yoff, TControl* GControl);
  // A band's hidden element at Frame (device units); only the HTML filter writes one.
  virtual void AcceptBandElement(const String& BandName, const TRect& Frame) { (void)BandName, (void)Frame; }
  // Readies the filter to export Report as a web form (scripts on); false where the filter writes none.
  virtual bool StartWebForm(TCustomVadidOro* Report) { (void)Report; return false; }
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
  // The saved-report file's entry of a file dialog's filter text.
  static String SavedReportFilter();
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
// Codes page bytes with an adaptive prefix code on a splay tree: each byte goes out as its path from the root,
// then its leaf moves towards the root. Coder and decoder start from the same tree and change it alike, so
// only the bits are stored; every byte is filled from its lowest bit upwards. One coder per page.
class TQRCompress : public TObject {
  DECLARE_CLASS(TQRCompress, TObject)
 public:
  TQRCompress(TStream* aStream, bool CompressData);
  // A coder writes its last, partly filled byte here.
  ~TQRCompress() override;
  void Compress(Byte Plain);
  // Raises EQRError when the stream ends before the byte is complete.
  void Expand(Byte& Expanded);

 private:
  void Splay(Integer Plain);
  void Flush();
  // Coded bytes pass through a small buffer: the stream takes them in blocks, not one at a time.
  Byte FBuffer[4096];
  Integer FBufLen = 0, FBufPos = 0;
  Byte BitPos = 0;
  bool CompressFlag = false;
  Word InByte = 0;
  Word Left[256];
  Word Right[256];
  Word OutByte = 0;
  TStream* Stream = nullptr;
  Byte Up[513];
};

// The bytes of a document's pages: in memory up to MemoryLimit bytes, then in a temporary file (prefix
// "QRP" in the temporary folder) that goes with the stream. Each read, write and seek is atomic, so a
// preview may read while a background run writes.
class TQRStream : public TStream {
  DECLARE_CLASS(TQRStream, TStream)
 public:
  explicit TQRStream(Int64 pMemoryLimit);
  // The whole file, read into memory.
  static TQRStream* CreateFromFile(const String& Filename);
  ~TQRStream() override;
  using TStream::Read;
  using TStream::Write;
  Integer Read(void* Buffer, Integer Count) override;
  Integer Write(const void* Buffer, Integer Count) override;
  Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
  void LockStream() { FLock.lock(); }
  void UnlockStream() { FLock.unlock(); }
  void SaveToStream(TStream* AStream);
  bool InMemory() const { return FInMemory; }
  // The temporary file's name once the content has moved there.
  const String& Filename() const { return FFilename; }
  Int64 MemoryLimit() const { return FMemoryLimit; }

 protected:
  Int64 GetSize() override;

 private:
  void MoveToDisk();
  std::recursive_mutex FLock;
  std::unique_ptr<TMemoryStream> MemoryStream;
  String FFilename;
  std::unique_ptr<TFileStream> FileStream;
  bool FInMemory = true;
  Int64 FMemoryLimit = 0;
};

class THyperlink : public TObject {
  DECLARE_CLASS(THyperlink, TObject)
 public:
  THyperlink(const TRect& AArea, const String& ALink) : Area(AArea), Link(ALink) {}
  TRect Area;
  String Link;
};

// The finished pages of one document as records in a page stream; the stream's bytes are the saved-report
// file. Adding, reading and finishing a page are each atomic (page-list lock, then stream lock), so a
// preview may read pages while a background run adds them.
class TQRPageList : public TObject {
  DECLARE_CLASS(TQRPageList, TObject)
 public:
  static constexpr Integer HeaderSize = 128;
  TQRPageList() = default;
  ~TQRPageList() override;
  void LockList() { FLock.lock(); }
  void UnlockList() { FLock.unlock(); }
  void AddPage(TMetafile* aMetafile);
  void AddPageEx(TMetafile* aMetafile, const std::vector<THyperlink*>* AHyperlinks);
  // A new metafile of page PageNumber (from 1), owned by the caller; nullptr when there is no such page.
  // A page that cannot be read (a damaged file) raises EQRError.
  TMetafile* GetPage(Integer PageNumber);
  // Pages written by AddPageEx; AHyperlinks gets new links (owned by the caller), empty when there are none.
  void GetPageEx(Integer PageNumber, TMetafile*& AMetafile, std::vector<std::unique_ptr<THyperlink>>& AHyperlinks);
  void AddOutline(Integer, const String&, const String&, Integer) {}
  // Forgets the pages; the stream is left alone.
  void Clear();
  // Rewrites the header with the final page count.
  void Finish();
  // A damaged, truncated or foreign file raises EQRError and leaves this list as it was.
  void LoadFromFile(const String& Filename);
  void LoadFromStream(TMemoryStream* inStream);
  void SaveToStream(TMemoryStream* inStream);
  void SaveToFile(const String& Filename);

  Integer PageCount() const { return FPageCount; }
  bool Compression() const { return FCompression; }
  void SetCompression(bool Value) { FCompression = Value; }
  TQRStream* Stream() const { return FStream.get(); }
  // Attaches a stream (the list owns it from then on); the previous one is freed.
  void SetStream(TQRStream* Value);
  // Detaches the stream without freeing it.
  TQRStream* ReleaseStream() { return FStream.release(); }

 private:
  void WriteFileHeader();
  void ReadFileHeader();
  Integer DetectHeaderSize();
  void SeekToPage(Integer PageNumber);
  void AdoptLoaded(std::unique_ptr<TQRStream> S);
  void WritePage(TMetafile* aMetafile, const std::vector<THyperlink*>* AHyperlinks, bool Ex);
  TMetafile* ReadPage(Integer PageNumber, std::vector<std::unique_ptr<THyperlink>>* AHyperlinks);

  std::recursive_mutex FLock;
  bool FCompression = false;
  Integer FPageCount = 0;
  Integer FHeaderSize = HeaderSize;
  std::unique_ptr<TQRStream> FStream;
  // Record starts of pages 1..n met so far, so that a page far from the stream position is found at once;
  // a start that no longer holds its page number is forgotten and the chain walked instead.
  std::vector<Int64> FOffsets;
};

// ---- device-mode wrapper ---------------------------------------------------------------------------------------
// The report printer's view of the platform printer's device mode: reads the device's capabilities and
// defaults, keeps the values the report wants and writes them back before printing.
using TQRPrinterSettingsEvent = std::function<void(TObject* Sender, bool& Cancel, TDeviceMode* DevMode)>;

// Device-mode codes of a paper size (256 for Custom) and of a bin.
SmallInt QRPaperCode(TQRPaperSize Value);
SmallInt QRBinCode(TQRBin Value);
// The first paper size, or bin, with that code (Default, or First, when none has it).
TQRPaperSize QRPaperSizeOfCode(Integer Code);
TQRBin QRBinOfCode(Integer Code);
// The paper of the global printer's device mode; Default when there is none or it has no known code.
TQRPaperSize GetDefaultPrinterPaperSize();

class TPrinterSettings : public TObject {
  DECLARE_CLASS(TPrinterSettings, TObject)
 public:
  TPrinterSettings() = default;
  // Attaching a printer that knows printers reads its device.
  TPrinter* Printer() const { return FPrinter; }
  void SetPrinter(TPrinter* Value);
  // Writes the settings into the device mode and hands it to the platform printer.
  void ApplySettings();
  // The device mode read from the printer; nullptr without a device.
  TDeviceMode* DevMode() const { return FDevMode; }

  Integer Copies() const { return FCopies; }
  void SetCopies(Integer Value);
  bool Duplex() const { return FDuplex; }
  void SetDuplex(bool Value);
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value);
  TQRBin OutputBin() const { return FOutputBin; }
  void SetOutputBin(TQRBin Value);
  TQRPaperSize PaperSize() const { return FPaperSize; }
  void SetPaperSize(TQRPaperSize Value);
  // Tenths of a millimetre, portrait: the table's size for a standard paper, else what was set or read.
  Integer PaperWidth() const;
  void SetPaperWidth(Integer Value) { FPaperWidth = Value; }
  Integer PaperLength() const;
  void SetPaperLength(Integer Value) { FPaperLength = Value; }
  bool PaperSizeSupported(TQRPaperSize Value) const;
  const String& Title() const { return FTitle; }
  void SetTitle(const String& Value) { FTitle = Value; }
  const String& Device() const { return FDevice; }
  const String& Driver() const { return FDriver; }
  const String& Port() const { return FPort; }
  Integer LeftOffset() const { return FLeftOffset; }
  Integer TopOffset() const { return FTopOffset; }
  Integer PixelsPerX() const { return FPixelsPerX; }
  Integer PixelsPerY() const { return FPixelsPerY; }
  Integer MaxExtentX() const { return 0; }
  Integer MaxExtentY() const { return 0; }
  Integer MinExtentX() const { return 0; }
  Integer MinExtentY() const { return 0; }

  bool PrintMetafile = false;
  bool UseStandardprinter = false;
  bool UseExtendedDuplex = false;
  Integer ExtendedDuplex = 0;
  bool UseCustomBinCode = false;
  Integer CustomBinCode = 0;
  bool UseCustomPaperCode = false;
  Integer CustomPaperCode = 0;
  Integer MemoryLimit = 250000;
  Integer PrintQuality = 0;
  Integer Collate = 0;
  Integer ColorOption = 0;
  TQRPrinterSettingsEvent OnGetPrinterSettings;
  TQRPrinterSettingsEvent OnApplyPrinterSettings;

 private:
  void ReadDevice();
  void FetchDevice();
  Integer FIndex = -1;
  String FDevice, FDriver, FPort;
  TDeviceMode* FDevMode = nullptr;
  Integer FCopies = 0;
  bool FDuplex = false;
  TPrinterOrientation FOrientation = poPortrait;
  TQRBin FOutputBin = First;
  TQRPaperSize FPaperSize = A4;
  bool FPaperSizes[69] = {};
  Integer FPaperWidth = 0;
  Integer FPaperLength = 0;
  Integer FPixelsPerX = 0;
  Integer FPixelsPerY = 0;
  Integer FTopOffset = 0;
  Integer FLeftOffset = 0;
  TPrinter* FPrinter = nullptr;
  String FTitle;
};

enum TQRPrinterDestination { qrdMetafile, qrdPrinter };
enum TQRPrinterStatus { mpReady, mpBusy, mpFinished };

// A hook through which the preview attaches itself to a printer; without one a preview request only
// fires OnPreview.
using TQRPreviewProc = std::function<void(TQRPrinter* Printer, bool Modal)>;
extern TQRPreviewProc QRPreviewHook;

// The factory through which a report printer opens its preview window.
class TQRPreviewInterface : public TComponent {
  DECLARE_CLASS(TQRPreviewInterface, TComponent)
 public:
  explicit TQRPreviewInterface(TComponent* AOwner) : TComponent(AOwner) {}
  virtual TWinControl* Show(TQRPrinter*) { return nullptr; }
  virtual TWinControl* ShowModal(TQRPrinter*) { return nullptr; }
};

// Makes the preview interface of this process; a program may replace it.
using TQRPreviewInterfaceFactory = std::function<TQRPreviewInterface*()>;
extern TQRPreviewInterfaceFactory QRPreviewInterfaceClass;
// The preview (report/preview/) registers at start-up the interface used where no program replaced
// QRPreviewInterfaceClass, and how its control lets go of a printer freed while the control shows it.
using TQRDetachPreviewProc = std::function<void(TWinControl* Client, TQRPrinter* Printer)>;
void RegisterQRStandardPreview(TQRPreviewInterfaceFactory StandardInterface, TQRDetachPreviewProc DetachPrinter);

// The filter through which ExportMetafile writes pages to a file; the PDF filter (report/export/) registers it
// at start-up.
using TQRPageFilterFactory = std::function<TQRExportFilter*(const String& Filename)>;
void RegisterQRPageExportFilter(TQRPageFilterFactory Factory);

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
  // Replays the stored pages (FirstPage .. LastPage) to the platform printer, or, for a report shown live
  // from its data, asks the report to generate again straight to the printer.
  void Print();
  void PrintSetup() {
    if (OnPrintSetup) OnPrintSetup();
  }
  void ExportToFilter(TQRExportFilter* aFilter) {
    if (OnExportToFilter) OnExportToFilter(aFilter);
  }
  // Saved-report files. A file that cannot be read as one raises and leaves the printer as it was.
  void Load(const String& Filename);
  void LoadFromStream(TMemoryStream* inStream);
  void Save(const String& Filename);
  TPrinterSettings* Settings() const { return FSettings.get(); }
  TWinControl* PreviewControl() const { return FPreviewControl; }
  void SetPreviewControl(TWinControl* Value) { FPreviewControl = Value; }
  Integer PrinterIndex() const { return FPrinter->PrinterIndex(); }
  void SetPrinterIndex(Integer Value);
  // Screen pixels per inch / 96.
  Extended CurrentScreenDPI() const;
  bool PrintMetafile() const { return FSettings->PrintMetafile; }
  void SetPrintMetafile(bool Value) { FSettings->PrintMetafile = Value; }
  // Settings kept in the device-mode wrapper.
  TQRBin OutputBin() const { return FSettings->OutputBin(); }
  void SetOutputBin(TQRBin Value) { FSettings->SetOutputBin(Value); }
  bool Duplex() const { return FSettings->Duplex(); }
  void SetDuplex(bool Value) { FSettings->SetDuplex(Value); }
  bool UseStandardPrinter() const { return FSettings->UseStandardprinter; }
  void SetUseStandardPrinter(bool Value) { FSettings->UseStandardprinter = Value; }
  bool UseExtendedDuplex() const { return FSettings->UseExtendedDuplex; }
  void SetUseExtendedDuplex(bool Value) { FSettings->UseExtendedDuplex = Value; }
  Integer ExtendedDuplex() const { return FSettings->ExtendedDuplex; }
  void SetExtendedDuplex(Integer Value) { FSettings->ExtendedDuplex = Value; }
  bool UseCustomBinCode() const { return FSettings->UseCustomBinCode; }
  void SetUseCustomBinCode(bool Value) { FSettings->UseCustomBinCode = Value; }
  Integer CustomBinCode() const { return FSettings->CustomBinCode; }
  void SetCustomBinCode(Integer Value) { FSettings->CustomBinCode = Value; }
  bool UseCustomPaperCode() const { return FSettings->UseCustomPaperCode; }
  void SetUseCustomPaperCode(bool Value) { FSettings->UseCustomPaperCode = Value; }
  Integer CustomPaperCode() const { return FSettings->CustomPaperCode; }
  void SetCustomPaperCode(Integer Value) { FSettings->CustomPaperCode = Value; }
  Integer PrintQuality() const { return FSettings->PrintQuality; }
  void SetPrintQuality(Integer Value) { FSettings->PrintQuality = Value; }
  Integer Collate() const { return FSettings->Collate; }
  void SetCollate(Integer Value) { FSettings->Collate = Value; }
  Integer ColorOption() const { return FSettings->ColorOption; }
  void SetColorOption(Integer Value) { FSettings->ColorOption = Value; }
  void SetOnGetPrinterSettings(TQRPrinterSettingsEvent Value) { FSettings->OnGetPrinterSettings = std::move(Value); }
  void SetOnApplyPrinterSettings(TQRPrinterSettingsEvent Value) {
    FSettings->OnApplyPrinterSettings = std::move(Value);
  }
  // Pages frompage..topage of a finished document on the platform's printer (into filename when one is
  // given), each over the paper (a custom paper at its own size) at the DP margins.
  void PrintMetafileDirect(const String& filename, Integer frompage, Integer topage);
  // The same pages into a PDF file, each page one picture at the DP margins.
  void ExportMetafile(const String& filename, Integer frompage, Integer topage);
  // Margins of the two routines above, in device units.
  Extended DPLeftMargin = 0, DPTopmargin = 0;
  // Present for callers of the full interface; pages carry no outline or links here.
  void AddOutline(Integer, const String&, const String&) {}
  void AddHyperlink(const TRect&, const String&) {}
  void FreeHyperlinks() {}
  void GetPageEx(Integer Value, TMetafile*& AMetafile, std::vector<std::unique_ptr<THyperlink>>& AHyperlinks) const {
    FPageList->GetPageEx(Value, AMetafile, AHyperlinks);
  }
  Integer MasterProgressStart() const { return 0; }
  Integer MasterProgressEnd() const { return 0; }

  TCanvas* Canvas() const { return FCanvas; }
  bool Cancelled() const { return FCancelled; }
  TQRPrinterDestination Destination() const { return FDestination; }
  void SetDestination(TQRPrinterDestination Value) { FDestination = Value; }
  TQRPrinterStatus Status() const { return FStatus; }
  Integer PageNumber() const { return FPageNumber; }
  void SetPageNumber(Integer Value);
  Integer PageCount() const { return FPageCount; }
  Integer AvailablePages() const { return FAvailablePages; }
  // Tells the preview how many pages it can show (posted to it).
  void SetAvailablePages(Integer Value);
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
  void SetParentReport(TObject* Value) { FParentReport = Value; }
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
  // The printer's settings with the document's paper, sent to the printer.
  void ApplyPrinterSettings();
  void OpenPage();
  void ClosePage(bool Keep);
  void AfterLoad();
  bool PageInRange(Integer Page) const;

  TObject* FParentReport = nullptr;
  TPrinter* FPrinter = nullptr;
  std::unique_ptr<TPrinter> FOwnPrinter;
  std::unique_ptr<TQRPageList> FPageList;
  std::unique_ptr<TPrinterSettings> FSettings;
  TWinControl* FPreviewControl = nullptr;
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
