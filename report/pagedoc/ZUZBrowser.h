// The page-document viewer: a TQRXDocument's pages as a picture with zoom, navigation, thumbnails, a text
// search with its result list, printing with printer setup, copying a page, loading a document file and
// cancelling a report that still runs into it; clicks and moves over the page's controls go to the report's
// OnPrevXEvent. The preview interface classes through which the document opens it live here too.
#pragma once

#include "framework/controls/Buttons.h"
#include "framework/controls/ComCtrls.h"
#include "framework/controls/Dialogs.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Grids.h"
#include "framework/controls/Menus.h"
#include "framework/controls/PrintDialogs.h"
#include "framework/controls/StdCtrls.h"
#include "framework/graphics/ImgList.h"
#include "report/pagedoc/ZUZDocument.h"

class TQRXStandardViewer : public TForm {
  DECLARE_CLASS(TQRXStandardViewer, TForm)
  PUBLISHED_ACCESS(TQRXStandardViewer);

 public:
  // Read from its layout; create it with NewObject (or CreatePreview).
  explicit TQRXStandardViewer(TComponent* AOwner) : TForm(AOwner) {}
  ~TQRXStandardViewer() override;
  static TQRXStandardViewer* CreatePreview(TComponent* AOwner);
  void Notification(TComponent* AComponent, TOperation Operation) override;

  void SetDocument(TQRXDocument* aDoc);
  TQRXDocument* Document() const { return FQRXDocument; }
  void Show();
  void NewPage(Integer pnum);
  void ReportCompleted(Integer pnum);
  TImage* GetImage() const { return Image1; }
  void UpdateInfo();
  void SelectPage(Integer aPageNumber);
  void ResizeThumb();
  bool GetTextSearch(String& Text, bool& MatchCase);
  void ApplyPrinterSettings();
  // Searches as the find button does once the dialog has given the text.
  void SearchFor(const String& Text, bool MatchCase);
  TQRZoomState ZoomState() const { return FZoomState; }
  bool ReportFinished() const { return reportFinished; }

  // Handlers the layout binds by name.
  void FormCreate(TObject* Sender);
  void FormActivate(TObject* Sender);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void FormResize(TObject* Sender);
  void ZoomFitClick(TObject* Sender);
  void ZoomToWidthClick(TObject* Sender);
  void Zoom100Click(TObject* Sender);
  void ZoomPickButtonClick(TObject* Sender);
  void N50Click(TObject* Sender);
  void FirstPageClick(TObject* Sender);
  void PreviousPageClick(TObject* Sender);
  void nextpageClick(TObject* Sender);
  void LastPageClick(TObject* Sender);
  void GotoPageButtonClick(TObject* Sender);
  void FindButtonClick(TObject* Sender);
  void SearchResultBoxClick(TObject* Sender);
  void PrintSetupClick(TObject* Sender);
  void PrintClick(TObject* Sender);
  void SaveReportClick(TObject* Sender);
  void LoadReportClick(TObject* Sender);
  // Loads a document file as the load button does after its dialog; false (the shown document kept) when the
  // file does not load.
  bool LoadFile(const String& FileName);
  void copybuttonClick(TObject* Sender);
  void cancelbuttonClick(TObject* Sender);
  void ExitButtonClick(TObject* Sender);
  void ThumbGridDrawCell(TObject* Sender, Integer ACol, Integer ARow, const TRect& Rect, TGridDrawState State);
  void ThumbGridSelectCell(TObject* Sender, Integer ACol, Integer ARow, bool& CanSelect);
  void Image1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
  void Image1MouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void QRPreviewProgressUpdate(TObject* Sender, Integer Progress);
  void QRPreviewPageAvailable(TObject*, Integer) {}

  TStatusBar* StatusBar = nullptr;
  TToolBar* ToolBar1 = nullptr;
  TToolButton *ZoomFit = nullptr, *Zoom100 = nullptr, *ZoomToWidth = nullptr, *FirstPage = nullptr,
              *PreviousPage = nullptr, *nextpage = nullptr, *LastPage = nullptr, *PrintSetup = nullptr,
              *Print = nullptr, *SaveReport = nullptr, *LoadReport = nullptr, *ToolButton1 = nullptr,
              *ExitButton = nullptr, *Spacer4 = nullptr, *FindButton = nullptr, *Spacer1 = nullptr,
              *GotoPageButton = nullptr, *Spacer5 = nullptr, *copybutton = nullptr, *cancelbutton = nullptr,
              *ZoomPickButton = nullptr;
  TSplitter *Splitter1 = nullptr, *Splitter2 = nullptr;
  TImageList* Images = nullptr;
  TPrintDialog* PrintDialog1 = nullptr;
  TOpenDialog* Open1 = nullptr;
  TPageControl* Tabs = nullptr;
  TTabSheet *TabThumbs = nullptr, *TabSearchResult = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TListBox* SearchResultBox = nullptr;
  TLabel* SearchTextLabel = nullptr;
  TDrawGrid* ThumbGrid = nullptr;
  TScrollBox* ScrollBox1 = nullptr;
  TImage* Image1 = nullptr;
  TPopupMenu* Zoommenu = nullptr;
  TProgressBar* Gauge = nullptr;
  Integer PageNumber = 1;
  bool UseQRPrinterSetup = false;

 private:
  void CenterImage();
  void EnableAll(bool Loaded);
  TCustomVadidOro* Report() const { return FQRXDocument ? FQRXDocument->Vadidoro() : nullptr; }
  void DoZoomState();

  TQRXDocument* FQRXDocument = nullptr;
  TQRZoomState FZoomState = qrZoomOther;
  TPrinterOrientation FReportOrientation = poPortrait;
  Integer LastProgress = 0, ThumbFontHeight = 0, ThumbDrawHeight = 0, ThumbDrawWidth = 0, ThumbTopMargin = 0,
          ThumbLeftMargin = 0;
  bool ShowThumbs = false, ShowSearch = false;
  String FTitle;
  bool doneActivate = false;
  Integer FInitTop = 0, FInitLeft = 0;
  bool reportFinished = false;
  bool FSelecting = false, FResizingThumbs = false;
};

class TQRXMLStandardPreviewInterface : public TQRXMLPreviewInterface {
  DECLARE_CLASS(TQRXMLStandardPreviewInterface, TQRXMLPreviewInterface)
 public:
  // The viewer is owned by the application, so it outlives the interface.
  explicit TQRXMLStandardPreviewInterface(TComponent* AOwner);
  ~TQRXMLStandardPreviewInterface() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Show() override;
  // Waits, letting messages through, until the viewer has been closed.
  void ShowModal() override;
  TImage* GetImageControl() override;
  void SetDocument(TQRXDocument* aDoc) override;
  void newpage(Integer pnum) override;
  void ReportCompleted(Integer pnum) override;
  TQRXStandardViewer* Viewer() const { return FStandPrev; }

 private:
  TQRXStandardViewer* FStandPrev = nullptr;
};
