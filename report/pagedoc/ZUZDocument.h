// The page document: one ZUZ document (the format the page-document filter writes) held as a DOM, with its
// page model (page count and size, current page, zoom), the renderers that draw its pages on the screen,
// the printer, thumbnails, metafiles and bitmaps, the text index and search, printing, the conversions to
// PDF and HTML, and the entry points that run a report into a document and show it in the page-document
// viewer while the report runs.
#pragma once

#include <functional>
#include <memory>

#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/XMLDom.h"
#include "report/core/VadidOro.h"

class TQRXDocument;
class TQRXDocumentFilter;

// One rendered control or band (pixels of the page image), or one indexed text (DBRecord is its page).
class TPageItem : public TObject {
  DECLARE_CLASS(TPageItem, TObject)
 public:
  Integer xpos = 0, ypos = 0, width = 0, height = 0, DBRecord = 0;
  String controlID, cText;
};

class THintItem : public TObject {
  DECLARE_CLASS(THintItem, TObject)
 public:
  String controlID, hint;
};

// How the document talks to its viewer; this base does nothing.
class TQRXMLPreviewInterface : public TComponent {
  DECLARE_CLASS(TQRXMLPreviewInterface, TComponent)
 public:
  explicit TQRXMLPreviewInterface(TComponent* AOwner) : TComponent(AOwner) {}
  virtual void Show() {}
  virtual void ShowModal() {}
  virtual TImage* GetImageControl() { return nullptr; }
  virtual void SetDocument(TQRXDocument*) {}
  virtual void newpage(Integer) {}
  virtual void ReportCompleted(Integer) {}
};

// Makes the preview interface of a view operation; the standard viewer's unless a program replaces it.
using TQRXMLPreviewInterfaceFactory = std::function<TQRXMLPreviewInterface*()>;
extern TQRXMLPreviewInterfaceFactory XMLPreviewInterfaceClass;
// The preview interface of the view operation running now.
extern TQRXMLPreviewInterface* CurrentXMLPreview;
// Pixels per millimetre of the canvas drawn on last.
extern double DevicePixelsPerMM;
constexpr double ScreenPixelsPerMM = 3.779527559055118;

enum THTMLMode { hmSinglePage, hmMultipage };
using TQRXItemEvent = std::function<void(TObject* Sender, const String& controlName, const String& controlText,
                                         Integer recNum)>;
using TButtonEvent = std::function<void(TObject* Sender)>;

class TQRXDocument : public TComponent {
  DECLARE_CLASS(TQRXDocument, TComponent)
 public:
  explicit TQRXDocument(TComponent* AOwner);
  ~TQRXDocument() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // ---- loading and saving ----
  void LoadFromFile(const String& filename);
  void LoadFromStream(TStream* instream);
  // Loads a file shown on its own: a report is made for it, so that printing has settings and a page.
  void ExternalLoadFromFile(const String& filename);
  // Loads a document text (declaration, DTD and all); false when it does not load.
  bool LoadFromText(const String& Text);
  void InitialiseDoc(const String& title, const String& papername, const String& stylesheetURI, const String& orient,
                     Extended pageheight, Extended pagewidth);
  // One finished page of a report running into the document (single-page mode).
  void acceptPage(TStringList* plist);
  void FinishReport();
  void AddPage(const TXMLDOMNode& pagenode);
  TXMLDOMNode GetPage(Integer Pagenum);
  void SaveToFile(const String& filename);
  void SaveToStream(TStream* outstr);
  void SaveReportAsXML(TCustomVadidOro* QReport, const String& fileName);
  void ReplaceToken(const String& token, const String& replacement);
  void ReNumberpages(const String& pagetoken, const String& counttoken);
  // Why the last load failed (empty after a successful one).
  const String& LoadError() const { return FLoadError; }

  // ---- page model ----
  Integer Pagecount() const;
  Extended Pagewidth() const { return FPagewidth; }
  Extended Pageheight() const { return FPageheight; }
  Integer CurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(Integer Value);
  Extended ZoomFactor() const { return FZoomfactor; }
  void SetZoomFactor(Extended Value);
  Extended GetZoom() const { return FZoomfactor; }
  void ZoomToWidth(Integer reqWidth);
  void ZoomToHeight(Integer reqHeight);
  void SetImageControl(TImage* iCont) { FImageControl = iCont; }
  TImage* ImageControl() const { return FImageControl; }
  void SetSearchText(const String& Value) { FSearchText = Value; }
  const String& SearchText() const { return FSearchText; }
  void ShowConnectionDlg() {}
  const String& DocumentFile() const { return FDocumentFile; }
  void SetDocumentFile(const String& Value);
  bool DocumentLoaded() const { return FDocumentLoaded; }
  bool LoadedFromFile() const { return FLoadedFromFile; }
  void SetLoadedFromFile(bool Value) { FLoadedFromFile = Value; }
  bool DisplayFinished() const { return FDisplayFinished; }
  TPrinterOrientation Orientation() const { return FPOrientation; }
  void SetOrientation(TPrinterOrientation Value);
  Integer OrientationCode() const { return FOrientation; }
  const String& Papername() const { return FPapername; }
  TCustomVadidOro* Vadidoro() const { return FCurrentQR; }
  void SetVadidoro(TCustomVadidOro* Value);

  // ---- hints, events, hit tests ----
  void AddHint(const String& controlName, const String& hintText);
  String GetHint(const String& cName) const;
  void FireEvent(TPrevEventType eventNum, const String& cName, const String& CText, Integer rec);
  void GetControlFromPosition(Integer x, Integer y, String& controlID, Integer& DBRecordNum, String& cText) const;
  void GetBandFromPosition(Integer x, Integer y, String& controlID, Integer& DBRecordNum, String& cText) const;
  TStringList* PageItems() const { return FPageItems.get(); }
  TStringList* PageBands() const { return FPageBands.get(); }

  // ---- rendering ----
  void RenderPage(Integer pagenum);
  // A new bitmap (the caller frees it) or nil.
  TBitmap* RenderThumbnail(Integer pagenum, const TRect& thumbRect);
  void RenderPageToMetafile(TCanvas* metacanvas, Integer pagenum);
  void RenderPageToBM(TBitmap* pagemap, Integer pagenum);

  // ---- text index, search, printing, conversions ----
  void MakeTextIndex();
  void IndexOnePage(Integer pn);
  void FindText(const String& cText, bool matchCase, TStrings* resList);
  TStringList* TextIndex() const { return FTextindex.get(); }
  void Print(TPrinter* aprinter);
  // The pictures go into ImageFolder (the system's temporary folder when empty), never the current folder.
  void SaveAsHTMLStream(TStream* htmstream, const String& ImageFolder = String());
  // The pictures go next to the HTML file.
  void SaveAsHTMLFile(const String& htmfile);
  void SaveAsPDFStream(TStream* pdfstream);
  void SaveAsPDFFile(const String& pdffile);

  // ---- viewing ----
  void ViewReport(TCustomVadidOro* QReport);
  void ViewReportModal(TCustomVadidOro* QReport);
  void ViewCompositeReport(TQRCompositeReport* CReport);
  void ViewDocument(bool modal);
  void LoadAndViewXML(const String& filename, TStream* inStream, bool modal);

  // ---- settings ----
  bool Showthumbs = false, ShowSearch = false, ShowToolbar = true, ShowPrintButtons = true, ShowSaveButton = true,
       ShowLoadButton = true, ShowImagesInThumbs = true, ShowProgress = true;
  Integer InitViewerWidth = 700, InitViewerHeight = 650, InitViewerTop = 50, InitViewerLeft = 50;
  Extended InitViewerZoom = 100;
  TQRZoomState InitViewerZoomState = qrZoomOther;
  TWindowState InitViewerState = wsNormal;
  String ReportTitle;
  Extended PrintZoom = 0;
  bool PageHasChanged = false;
  Integer FirstPage = 0, LastPage = 0;
  THTMLMode HTMLExportMode = hmSinglePage;
  String CurrentFile, HTMLImageURL;
  TQRXItemEvent OnClick, OnBandClick, OnMouseOver, OnMouseOut;
  TButtonEvent OnPrintClicked, OnPrintSetupClicked, OnSaveClicked, OnLoadClicked;

 private:
  struct TItemAttrs {
    Extended X = 0, Y = 0, Width = 0, Height = 0;
    Integer LY = 0;
    TColor Color = TColor(0xFFFFFF);
  };
  bool ReadHeader();
  // Loads the document's text after a change (Prologue + After); when that text does not load (a token that
  // met the markup), the document stays as it was (Prologue + Before) and LoadError says why.
  void LoadChangedText(const String& Prologue, const String& Before, const String& After);
  void ReportWorker(TCustomVadidOro* QReport, bool Modal);
  // The preview interface of a view operation (CurrentXMLPreview), with its page image taken.
  std::unique_ptr<TQRXMLPreviewInterface> OpenPreview();
  // Shows a document that is complete.
  void ShowFinished(TQRXMLPreviewInterface* Preview, bool Modal);
  TXMLDOMNode PageElement(Integer Pagenum) const;
  bool ReadCommon(const TXMLDOMNode& Item, TItemAttrs& A) const;
  // Draws the items of a page on Canvas layer by layer; Kinds selects what the mode draws.
  enum TRenderMode { rmScreen, rmPrinter, rmThumb, rmPlain };
  void RenderLayers(TCanvas* Canvas, const TXMLDOMNode& Page, TRenderMode Mode);
  void RenderPageOn(Integer pagenum, TCanvas* Canvas, bool Printer, Extended pagePxHeight, Extended pagePxWidth);
  void RenderText(TCanvas* C, const TXMLDOMNode& Item, bool Record);
  void RenderGraphic(TCanvas* C, const TXMLDOMNode& Item, bool Record);
  void RenderImage(TCanvas* C, const TXMLDOMNode& Item, bool Record, bool Placeholder);
  void RenderBand(const TXMLDOMNode& Item);
  void RenderVector(TCanvas* C, const TXMLDOMNode& Item);
  void ClearHitLists();
  void ConvertHTMLPage(const TXMLDOMNode& Page, Integer p, TStream* Out);

  std::unique_ptr<TXMLDOMDocument> FDomDocument;
  TCustomVadidOro* FCurrentQR = nullptr;
  std::unique_ptr<TVadidOro> FOwnReport;
  String FDocumentFile;
  Integer FCurrentPage = 0;
  Extended FPagewidth = 0, FPageheight = 0;
  mutable Integer FPagecount = 0;
  TImage* FImageControl = nullptr;
  std::unique_ptr<TStringList> FPageItems, FPageBands, FHintlist, FTextindex;
  Extended FZoomfactor = 100;
  Integer FNextImage = 0;
  String FImagepath;
  bool FDocumentLoaded = false;
  String FPapername;
  bool FUseImageURL = false;
  String FSearchText;
  Integer FOrientation = 0;
  TPrinterOrientation FPOrientation = poPortrait;
  Extended FPrinterOffsetX = 0, FPrinterOffsetY = 0, FPixelsPerX = 0, FPixelsPerY = 0;
  bool FDisplayFinished = false;
  bool FLoadedFromFile = false;
  String FLoadError;
  String FHTMLImagePrefix;
};

// Picture data of an image item: hexadecimal text (upper-case digits; anything else is skipped).
QByteArray ZUZHexDecode(const String& Text);
// The run-length code of old documents.
QByteArray ZUZRunLengthDecode(const QByteArray& Data);
// A number of the document, written with a point or, by older writers, with a comma.
bool ZUZReadNumber(const String& S, Extended& Value);
