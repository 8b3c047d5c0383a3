// The preview: the control that shows one page of a report printer at a zoom (it is the printer's client
// window and learns of new pages and progress by messages), the preview interface through which a printer
// opens a preview window, and the standard preview form with its search dialog.
#pragma once

#include <memory>

#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/FormsAboveModal.h"
#include "framework/controls/Grids.h"
#include "framework/controls/Menus.h"
#include "framework/controls/StdCtrls.h"
#include "report/core/QRPrntr.h"
#include "report/core/QRProgress.h"

#include "report/core/VadidOro.h"


enum TQRHyperlinkEventType { heCursorMoveOver, heCursorMoveAway, heGoto, heGotoNewWindow };
using TQRPreviewHyperlinkEvent =
    std::function<void(TObject* Sender, TQRHyperlinkEventType EventType, const String& Link, bool& Handled)>;
using TQRPageAvailableEvent = std::function<void(TObject* Sender, Integer PageNum)>;
using TQRProgressUpdateEvent = std::function<void(TObject* Sender, Integer Progress)>;

// Draws a page (or, in design mode, only its white sheet) into R with a black frame and shadow.
void QRDrawPage(TMetafile* Metafile, TCanvas* Canvas, const TRect& R, bool Design);
// Set while the standard preview draws thumbnails: the page is clipped to its sheet.
extern bool QRThumbnailClip;

class TQRPreviewImage : public TGraphicControl {
  DECLARE_CLASS(TQRPreviewImage, TGraphicControl)
 public:
  explicit TQRPreviewImage(TComponent* AOwner);
  ~TQRPreviewImage() override;
  bool ImageOK() const { return bool(FMetafile); }
  bool HyperlinksOK() const { return false; }
  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  void SetQRPrinter(TQRPrinter* Value) { FQRPrinter = Value; }
  Integer PageNumber() const { return FPageNumber; }
  // Takes the page from the printer (nothing while it is not there yet) and paints at once.
  void SetPageNumber(Integer Value);
  TMetafile* Metafile() const { return FMetafile.get(); }
  Integer Zoom() const { return FZoom; }
  void SetZoom(Integer Value) { FZoom = Value; }
  void Paint() override;
  TQRPreviewHyperlinkEvent OnHyperlink;

 private:
  TQRPrinter* FQRPrinter = nullptr;
  Integer FPageNumber = 1;
  std::unique_ptr<TMetafile> FMetafile;
  Integer FZoom = 100;
};

class TQRPreview : public TScrollBox {
  DECLARE_CLASS(TQRPreview, TScrollBox)
 public:
  explicit TQRPreview(TComponent* AOwner);
  ~TQRPreview() override;
  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  // Attaching makes this preview the printer's client; detaching tells the printer no preview shows.
  void SetQRPrinter(TQRPrinter* Value);
  // The printer is going away: forget it without touching it.
  void DetachPrinter(TQRPrinter* Value);
  Integer PageNumber() const { return FPageNumber; }
  void SetPageNumber(Integer Value);
  Integer Zoom() const { return FZoom; }
  // 2 to 2000 per cent; other values are ignored.
  void SetZoom(Integer Value);
  TQRZoomState ZoomState() const { return FZoomState; }
  TQRPreviewImage* PreviewImage() const { return FPreviewImage; }
  void UpdateImage();
  void UpdateZoom();
  void ZoomToFit();
  void ZoomToWidth();
  TQRPageAvailableEvent OnPageAvailable;
  TQRProgressUpdateEvent OnProgressUpdate;
  // The page image's event.
  TQRPreviewHyperlinkEvent OnHyperlink() const { return FPreviewImage->OnHyperlink; }
  void SetOnHyperlink(const TQRPreviewHyperlinkEvent& Value) { FPreviewImage->OnHyperlink = Value; }

 protected:
  void WndProc(TMessage& Message) override;
  void Resize() override;
  void DoEnter() override;

 private:
  void Refit();
  TQRPreviewImage* FPreviewImage = nullptr;
  Integer FPageNumber = 1;
  TQRPrinter* FQRPrinter = nullptr;
  Integer FZoom = 100;
  TQRZoomState FZoomState;
};

class TQRStandardPreviewInterface : public TQRPreviewInterface {
  DECLARE_CLASS(TQRStandardPreviewInterface, TQRPreviewInterface)
 public:
  explicit TQRStandardPreviewInterface(TComponent* AOwner) : TQRPreviewInterface(AOwner) {}
  TWinControl* Show(TQRPrinter* AQRPrinter) override;
  // The form frees itself when it closes: the result must not be used afterwards.
  TWinControl* ShowModal(TQRPrinter* AQRPrinter) override;
};



class TSearchDlg : public TForm {
  DECLARE_CLASS(TSearchDlg, TForm)
 public:
  explicit TSearchDlg(TComponent* AOwner);
  // (GetText is the control's caption text, so the searched text has its own name.)
  String GetSearchText() const { return Edit1->Text(); }
  bool GetCase() const { return CheckBox1->Checked(); }
  TEdit* Edit1 = nullptr;
  TLabel* Label1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TSpeedButton* SpeedButton1 = nullptr;  // cancel
  TSpeedButton* SpeedButton2 = nullptr;  // search
  bool cancel = true;
};

class TQRStandardPreview : public TForm {
  DECLARE_CLASS(TQRStandardPreview, TForm)
  PUBLISHED_ACCESS(TQRStandardPreview);

 public:
  // The form is read from its layout; use CreatePreview, which also attaches the printer.
  TQRStandardPreview(TComponent* AOwner, TQRPrinter* aQRPrinter);
  ~TQRStandardPreview() override;
  static TQRStandardPreview* CreatePreview(TComponent* AOwner, TQRPrinter* aQRPrinter);
  void AfterConstruction() override;
  // Shows the preview without a modal loop: the report's Preview waits for it in a loop of its own. Opened from a
  // modal window it comes above that window, so it takes the input and the window waits until it closes.
  void Show();
  void SetupFromController(TQRPreviewController* prevcon);
  void UpdateInfo();
  void SelectPage(Integer aPageNumber);
  void ResizeThumb();
  bool GetTextSearch(bool& MatchCase, String& AText);
  TQRPrinter* QRPrinterOf() const { return FQRPrinter; }

  // Handlers the layout binds by name.
  void FormCreate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormResize(TObject* Sender);
  void ZoomToFitClick(TObject* Sender);
  void ZoomToWidthClick(TObject* Sender);
  void ZoomTo100Click(TObject* Sender);
  void ZoomPickButtonClick(TObject* Sender);
  // Every zoom-menu item: the digits of its name after the first character give the zoom.
  void N50Click(TObject* Sender);
  void ZoomMenuClick(TObject* Sender) { N50Click(Sender); }
  void FirstPageClick(TObject* Sender);
  void PrevPageClick(TObject* Sender);
  void NextPageClick(TObject* Sender);
  void LastPageClick(TObject* Sender);
  void GotoPageButtonClick(TObject* Sender);
  void FindButtonClick(TObject* Sender);
  void SearchResultBoxClick(TObject* Sender);
  void copybuttonClick(TObject* Sender);
  void PrintSetupClick(TObject* Sender);
  void PrintClick(TObject* Sender);
  void LoadClick(TObject* Sender);
  void SaveClick(TObject* Sender);
  void CancelButtonClick(TObject* Sender);
  void ExitClick(TObject* Sender);
  void ThumbGridDrawCell(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
  void ThumbGridSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
  void ThumbGridResize(TObject* Sender);
  void QRPreviewPageAvailable(TObject* Sender, Integer PageNum);
  void QRPreviewProgressUpdate(TObject* Sender, Integer Progress);
  void QRPreviewMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void QRPreviewMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void QRPreviewHyperlink(TObject* Sender, TQRHyperlinkEventType EventType, const String& Link, bool& Handled);

  // Saves under FileName as the save dialog would with filter FilterIndex (1: the saved-report file).
  void SaveAs(const String& FileName, Integer FilterIndex);
  void LoadFrom(const String& FileName);

  TToolBar* ToolBar1 = nullptr;
  TToolButton *ZoomFit = nullptr, *ZoomToWidth = nullptr, *Zoom100 = nullptr, *ZoomPickButton = nullptr;
  TToolButton *FirstPage = nullptr, *PreviousPage = nullptr, *nextPage = nullptr, *LastPage = nullptr;
  TToolButton *GotoPageButton = nullptr, *FindButton = nullptr, *copybutton = nullptr, *PrintSetup = nullptr;
  TToolButton *Print = nullptr, *LoadReport = nullptr, *SaveReport = nullptr, *CancelButton = nullptr;
  TToolButton* ExitButton = nullptr;
  TPageControl* Tabs = nullptr;
  TTabSheet *TabThumbs = nullptr, *TabSearchResult = nullptr;
  TDrawGrid* ThumbGrid = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* SearchTextLabel = nullptr;
  TListBox* SearchResultBox = nullptr;
  TQRPreview* QRPreview = nullptr;
  TStatusBar* StatusBar = nullptr;
  TPopupMenu* Zoommenu = nullptr;

 protected:
  void WndProc(TMessage& Message) override;

 private:
  void Setup();
  bool Fire(TStandPrevEventType Type, const String& Command);
  void ShowZoomInfo();
  TCustomVadidOro* Report() const;
  void LinkEvent(bool Click, Integer X, Integer Y);
  bool TakePrintSetup();

  TQRPrinter* FQRPrinter = nullptr;
  TPrinterOrientation FReportOrientation = poPortrait;
  Integer LastProgress = 0;
  Integer ThumbFontHeight = 0, ThumbDrawHeight = 0, ThumbDrawWidth = 0, ThumbTopMargin = 0, ThumbLeftMargin = 0;
  bool ShowThumbs = true, ShowSearch = true, pageSelected = false;
  TQRZoomState InitZoom;
  Extended udpifact = 1;
  String FReportTitle;
  bool FSelecting = false, FResizingThumbs = false;
  // While the print dialog's choice is being taken: the clicks on "Print" that came meanwhile, printed after it.
  bool FTakingPrintSetup = false;
  Integer FPrintsWaiting = 0;
};
