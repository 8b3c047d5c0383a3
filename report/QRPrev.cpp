// The standard preview form, its text-search dialog and the printing progress window.
#include <map>

#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"
#include "report/QRPrev.h"
#include "report/QRPrnSu.h"
#include "report/QRSearch.h"

IMPLEMENT_CLASS(TQRProgressForm, TForm)
IMPLEMENT_CLASS(TSearchDlg, TForm)
IMPLEMENT_CLASS(TQRStandardPreview, TForm)

namespace {
String S(const char* Utf8) { return QString::fromUtf8(Utf8); }

// Maps a report to its single preview handler. Being a local static, the map exists at the first
// use, whatever the initialisation order of other units. An entry stays until SetStandPrevEvent
// receives an empty handler for that report.
std::map<TCustomVadidOro*, TStandPrevEvent>& StandPrevEvents() {
  static std::map<TCustomVadidOro*, TStandPrevEvent> Events;
  return Events;
}

// X is both input and output: it is moved past the new button plus one pixel, so successive calls
// build a row. Starting at 2 with width 34, the next buttons stand at 37 and 72. Owner frees the
// button.
TSpeedButton* NewButton(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Caption,
                        const char* Hint, Integer& X, Integer Width = 44) {
  auto* B = new TSpeedButton(Owner);
  B->SetName(S(Name));
  B->SetParent(Parent);
  B->SetBounds(X, 2, Width, 28);
  B->SetCaption(S(Caption));
  B->SetHint(S(Hint));
  B->SetShowHint(true);
  B->SetFlat(true);
  X += Width + 1;
  return B;
}
}  // namespace

// A new handler replaces the report's earlier one, and an empty handler removes the entry.
void SetStandPrevEvent(TCustomVadidOro* Report, TStandPrevEvent Handler) {
  if (Handler)
    StandPrevEvents()[Report] = std::move(Handler);
  else
    StandPrevEvents().erase(Report);
}

// ---- progress window ---------------------------------------------------------------------------------------------

TQRProgressForm::TQRProgressForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  SetPosition(poScreenCenter);
  SetCaption(S("Printing progress"));
  SetClientWidth(300);
  SetClientHeight(110);
  Info = new TLabel(this);
  Info->SetParent(this);
  Info->SetAutoSize(false);
  Info->SetAlignment(taCenter);
  Info->SetBounds(10, 10, 280, 20);
  Gauge = new TProgressBar(this);
  Gauge->SetParent(this);
  Gauge->SetBounds(10, 36, 280, 20);
  // The range matches the printer's progress, which is taken as a percentage.
  Gauge->SetMin(0);
  Gauge->SetMax(100);
  CancelButton = new TButton(this);
  CancelButton->SetParent(this);
  CancelButton->SetCaption(S("Cancel"));
  CancelButton->SetBounds(110, 70, 80, 28);
  CancelButton->OnClick = [this](TObject* Sender) { CancelButtonClick(Sender); };
}

// WM_USER is the progress notice and does not reach the base class. Only multiples of 5 update the
// window: 15 is shown, 16 is skipped.
void TQRProgressForm::WndProc(TMessage& Message) {
  if (Message.Msg == WM_USER) {
    if (FQRPrinter && FQRPrinter->Progress() % 5 == 0) {
      Gauge->SetPosition(FQRPrinter->Progress());
      Info->SetCaption(IntToStr(FQRPrinter->Progress()) + S("% ") + S(" Completed"));
      // Lets the window repaint and a click on Cancel get through while the printing loop holds
      // the thread.
      if (Application) Application->ProcessMessages();
    }
    return;
  }
  TForm::WndProc(Message);
}

// The report is flagged before the printer is cancelled, so it can already see the user's wish
// when the printer stops. A parent of another type gets no flag, but its printer is cancelled all
// the same.
void TQRProgressForm::CancelButtonClick(TObject*) {
  if (!FQRPrinter) return;
  if (auto* R = dynamic_cast<TCustomVadidOro*>(FQRPrinter->ParentReport())) R->UserCancel = true;
  FQRPrinter->Cancel();
}

// ---- search dialog ---------------------------------------------------------------------------------------------

TSearchDlg::TSearchDlg(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsDialog);
  // An empty set removes the close box from the title bar, which leads the user to the two buttons
  // that record a choice in cancel.
  SetBorderIcons(TBorderIcons());
  SetPosition(poScreenCenter);
  SetCaption(S("Search for Text"));
  SetClientWidth(320);
  SetClientHeight(110);
  Label1 = new TLabel(this);
  Label1->SetName(QStringLiteral("Label1"));
  Label1->SetParent(this);
  Label1->SetCaption(S("Search Text"));
  Label1->SetBounds(10, 10, 300, 16);
  Edit1 = new TEdit(this);
  Edit1->SetName(QStringLiteral("Edit1"));
  Edit1->SetParent(this);
  Edit1->SetBounds(10, 28, 300, 24);
  Edit1->SetText(String());
  CheckBox1 = new TCheckBox(this);
  CheckBox1->SetName(QStringLiteral("CheckBox1"));
  CheckBox1->SetParent(this);
  CheckBox1->SetCaption(S("Match case"));
  CheckBox1->SetBounds(10, 60, 140, 20);
  Integer X = 160;
  SpeedButton2 = NewButton(this, this, "SpeedButton2", "Search", "", X, 74);
  SpeedButton1 = NewButton(this, this, "SpeedButton1", "Cancel", "", X, 74);
  // NewButton places its buttons at the top for a tool bar, so both are moved down to the foot of
  // the dialog.
  SpeedButton2->SetTop(74);
  SpeedButton1->SetTop(74);
  // The choice is stored before Close() because GetTextSearch reads it as soon as ShowModal
  // returns.
  SpeedButton2->OnClick = [this](TObject*) {
    cancel = false;
    Close();
  };
  SpeedButton1->OnClick = [this](TObject*) {
    cancel = true;
    Close();
  };
}

// ---- standard preview ----------------------------------------------------------------------------------------

TQRStandardPreview::TQRStandardPreview(TComponent* AOwner, TQRPrinter* aQRPrinter)
    : TForm(AOwner, 0), InitZoom(qrZoom100) {
  // The controls must exist before anything below touches them, and FQRPrinter must be set before
  // Report() can find the report.
  BuildLayout();
  FQRPrinter = aQRPrinter;
  QRPreview->SetQRPrinter(aQRPrinter);
  udpifact = aQRPrinter ? aQRPrinter->CurrentScreenDPI() : 1;
  Integer ZoomValue = 100;
  if (TCustomVadidOro* R = Report()) {
    FReportTitle = R->ReportTitle();
    FQRPrinter->SetTitle(FReportTitle);
    FReportOrientation = R->Page()->Orientation();
    ZoomValue = R->Zoom();
    // With a report the window opens fitted to the page; without one it keeps qrZoom100 and the
    // zoom of 100.
    InitZoom = qrZoomToFit;
    // A controller decides which buttons are visible and where the window opens. Without one the
    // window uses the report's preview size but at least 800 by 600: a width of 640 becomes 800,
    // while 1024 stays.
    if (TQRPreviewController* C = R->PreviewSetup) {
      ShowThumbs = C->ShowThumbs;
      ShowSearch = C->ShowFindButton;
      LoadReport->SetVisible(C->ShowLoadReportButton);
      SaveReport->SetVisible(C->ShowSaveReportButton);
      CancelButton->SetVisible(C->ShowCancelButton);
      Print->SetVisible(C->ShowPrintButton);
      PrintSetup->SetVisible(C->ShowPrintSetupButton);
      GotoPageButton->SetVisible(C->ShowGotoButton);
      ZoomPickButton->SetVisible(C->ShowZoomPickButton);
      Zoom100->SetVisible(C->ShowZoom100Button);
      ZoomFit->SetVisible(C->ShowZoomFitButton);
      ZoomToWidth->SetVisible(C->ShowZoomToWidthButton);
      FirstPage->SetVisible(C->ShowFirstButton);
      PreviousPage->SetVisible(C->ShowPrevButton);
      nextPage->SetVisible(C->ShowNextButton);
      LastPage->SetVisible(C->ShowLastButton);
      copybutton->SetVisible(C->ShowCopyButton);
      SetBounds(C->PrevInitLeft, C->PrevInitTop, C->prevInitWidth, C->prevInitHeight);
    } else {
      SetBounds(0, 0, std::max<Integer>(R->PreviewWidth(), 800), std::max<Integer>(R->PreviewHeight(), 600));
    }
    // Fired after the buttons and bounds are set, so a handler can still change them, and before
    // the tabs and the zoom are applied. Its result is not used.
    Fire(spOpen, String());
  } else {
    SetBounds(0, 0, 1000, 760);
  }
  if (FQRPrinter) FQRPrinter->SetOrientation(FReportOrientation);
  if (FQRPrinter && !FQRPrinter->Title().isEmpty()) SetCaption(S("Report Preview : ") + FQRPrinter->Title());
  LastProgress = 0;
  // Failures while setting up the tabs are swallowed so that the preview still opens, if need be
  // without its side panel.
  try {
    ThumbGrid->SetRowCount(1);
    Tabs->SetVisible(ShowThumbs || ShowSearch);
    if (Tabs->Visible() && FQRPrinter && FQRPrinter->PageCount() > 0) ThumbGrid->SetRowCount(FQRPrinter->PageCount());
    TabThumbs->SetTabVisible(ShowThumbs);
    FindButton->SetVisible(ShowSearch);
    TabSearchResult->SetTabVisible(ShowSearch);
  } catch (...) {
  }
  ResizeThumb();
  if (InitZoom == qrZoomToFit) {
    QRPreview->ZoomToFit();
    ZoomFit->SetDown(true);
  } else if (InitZoom == qrZoomToWidth) {
    QRPreview->ZoomToWidth();
    ZoomToWidth->SetDown(true);
  } else {
    QRPreview->SetZoom(ZoomValue);
    Zoom100->SetDown(true);
  }
  // If the report ended before this form existed, the page notice is made by hand; it enables the
  // buttons and selects the first page.
  if (FQRPrinter && FQRPrinter->Status() == mpFinished) PageAvailable(this, FQRPrinter->PageCount());
}

// The client is compared first so that a printer already serving another preview keeps its
// registration. After FormClose the preview has no printer and nothing is left to detach.
TQRStandardPreview::~TQRStandardPreview() {
  // The printer outlives the form; it must not post to a freed window.
  if (QRPreview && QRPreview->QRPrinter() && QRPreview->QRPrinter()->Client() == QRPreview) {
    QRPreview->QRPrinter()->SetClient(nullptr);
  }
}

// Creates all controls in code and wires their events; it is called once, from the constructor.
// The form owns the controls, so none is freed by hand.
void TQRStandardPreview::BuildLayout() {
  SetFormStyle(fsStayOnTop);
  // Lets the form see keys before the focused control, which FormKeyDown needs for scrolling and
  // paging.
  SetKeyPreview(true);
  SetCaption(S("Report Preview : "));
  ToolBar1 = new TPanel(this);
  ToolBar1->SetName(QStringLiteral("ToolBar1"));
  ToolBar1->SetCaption(String());
  ToolBar1->SetParent(this);
  ToolBar1->SetHeight(32);
  ToolBar1->SetAlign(alTop);
  ToolBar1->SetBevelOuter(bvNone);
  Integer X = 2;
  ZoomFit = NewButton(this, ToolBar1, "ZoomFit", "[ ]", "Zoom to fit", X, 34);
  ZoomToWidth = NewButton(this, ToolBar1, "ZoomToWidth", "<->", "Zoom to width", X, 34);
  Zoom100 = NewButton(this, ToolBar1, "Zoom100", "1:1", "100% Size", X, 34);
  // The shared group index makes these three buttons release one another, and AllowAllUp permits a
  // state in which none is pressed.
  for (TSpeedButton* B : {ZoomFit, ZoomToWidth, Zoom100}) {
    B->SetGroupIndex(1);
    B->SetAllowAllUp(true);
  }
  ZoomPickButton = NewButton(this, ToolBar1, "ZoomPickButton", "%", "Set Display Zoom", X, 30);
  X += 8;
  FirstPage = NewButton(this, ToolBar1, "FirstPage", "|<", "First page", X, 30);
  PreviousPage = NewButton(this, ToolBar1, "PreviousPage", "<", "Previous page", X, 30);
  nextPage = NewButton(this, ToolBar1, "nextPage", ">", "Next page", X, 30);
  LastPage = NewButton(this, ToolBar1, "LastPage", ">|", "Last page", X, 30);
  X += 8;
  GotoPageButton = NewButton(this, ToolBar1, "GotoPageButton", "Go to", "Select a Page", X);
  FindButton = NewButton(this, ToolBar1, "FindButton", "Find", "Search for Text", X);
  X += 8;
  copybutton = NewButton(this, ToolBar1, "copybutton", "Copy", "Copy page to clipboard", X);
  PrintSetup = NewButton(this, ToolBar1, "PrintSetup", "Setup", "Printer setup", X);
  Print = NewButton(this, ToolBar1, "Print", "Print", "Print", X);
  LoadReport = NewButton(this, ToolBar1, "LoadReport", "Load", "Load report", X);
  SaveReport = NewButton(this, ToolBar1, "SaveReport", "Save", "Save report", X);
  X += 8;
  CancelButton = NewButton(this, ToolBar1, "CancelButton", "Cancel", "Cancel the report", X, 52);
  ExitButton = NewButton(this, ToolBar1, "ExitButton", "&Close", "Close Preview", X, 52);
  // Nothing can be done before pages exist. PageAvailable enables the paging and copy buttons with
  // the first page and the others when the report has finished.
  for (TSpeedButton* B : {FirstPage, PreviousPage, nextPage, LastPage, GotoPageButton, FindButton, copybutton,
                          PrintSetup, Print, LoadReport, SaveReport, CancelButton})
    B->SetEnabled(false);
  ZoomPickButton->SetEnabled(true);

  StatusBar = new TStatusBar(this);
  StatusBar->SetName(QStringLiteral("StatusBar"));
  StatusBar->SetParent(this);
  StatusBar->SetAlign(alBottom);
  // The other methods address the panels by index: 0 progress, 1 page of pages, 2 zoom, 3 report
  // title.
  for (Integer W : {60, 120, 90, 400}) StatusBar->Panels()->Add()->SetWidth(W);
  StatusBar->Panels()->Items(0)->SetAlignment(taRightJustify);

  Tabs = new TPageControl(this);
  Tabs->SetName(QStringLiteral("Tabs"));
  Tabs->SetParent(this);
  Tabs->SetWidth(193);
  Tabs->SetAlign(alLeft);
  TabThumbs = new TTabSheet(this);
  TabThumbs->SetName(QStringLiteral("TabThumbs"));
  TabThumbs->SetPageControl(Tabs);
  TabThumbs->SetCaption(S("ThumbNails"));
  TabSearchResult = new TTabSheet(this);
  TabSearchResult->SetName(QStringLiteral("TabSearchResult"));
  TabSearchResult->SetPageControl(Tabs);
  TabSearchResult->SetCaption(S("Search Results"));
  ThumbGrid = new TDrawGrid(this);
  ThumbGrid->SetName(QStringLiteral("ThumbGrid"));
  ThumbGrid->SetParent(TabThumbs);
  ThumbGrid->SetAlign(alClient);
  ThumbGrid->SetColCount(1);
  ThumbGrid->SetFixedCols(0);
  ThumbGrid->SetFixedRows(0);
  ThumbGrid->SetRowCount(1);
  ThumbGrid->SetOptions(ThumbGrid->Options() + goRowSelect);
  ThumbGrid->OnDrawCell = [this](TObject* Sn, Integer C, Integer Rw, const TRect& R, TGridDrawState St) {
    ThumbGridDrawCell(Sn, C, Rw, R, St);
  };
  ThumbGrid->OnSelectCell = [this](TObject* Sn, Integer C, Integer Rw, bool& Can) {
    ThumbGridSelectCell(Sn, C, Rw, Can);
  };
  ThumbGrid->OnResize = [this](TObject*) { ResizeThumb(); };
  GroupBox1 = new TGroupBox(this);
  GroupBox1->SetName(QStringLiteral("GroupBox1"));
  GroupBox1->SetParent(TabSearchResult);
  GroupBox1->SetAlign(alTop);
  GroupBox1->SetHeight(44);
  GroupBox1->SetCaption(S("Search Text"));
  SearchTextLabel = new TLabel(this);
  SearchTextLabel->SetName(QStringLiteral("SearchTextLabel"));
  SearchTextLabel->SetParent(GroupBox1);
  SearchTextLabel->SetBounds(8, 20, 170, 16);
  SearchTextLabel->SetCaption(String());
  SearchResultBox = new TListBox(this);
  SearchResultBox->SetName(QStringLiteral("SearchResultBox"));
  SearchResultBox->SetParent(TabSearchResult);
  SearchResultBox->SetAlign(alClient);
  SearchResultBox->SetEnabled(false);
  SearchResultBox->OnClick = [this](TObject* Sn) { SearchResultBoxClick(Sn); };
  Tabs->SetActivePage(TabThumbs);

  QRPreview = new TQRPreview(this);
  QRPreview->SetName(QStringLiteral("QRPreview"));
  QRPreview->SetParent(this);
  QRPreview->SetAlign(alClient);
  // The printer's notices arrive through the preview control: new pages go to PageAvailable and
  // percentages to ProgressUpdate.
  QRPreview->OnPageAvailable = [this](TObject* Sn, Integer P) { PageAvailable(Sn, P); };
  QRPreview->OnProgressUpdate = [this](TObject* Sn, Integer P) { ProgressUpdate(Sn, P); };
  // Preview links: the report hears of clicks on, and moves over, the items it recorded.
  QRPreview->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
    QRPreviewLinkMouse(Report(), QRPreview->PageNumber(), QRPreview->Zoom(), udpifact, X, Y, true);
  };
  QRPreview->OnMouseMove = [this](TObject*, TShiftState, Integer X, Integer Y) {
    QRPreviewLinkMouse(Report(), QRPreview->PageNumber(), QRPreview->Zoom(), udpifact, X, Y, false);
  };

  Zoommenu = new TPopupMenu(this);
  Zoommenu->SetName(QStringLiteral("Zoommenu"));
  // Makes the entries N50 to N200 in steps of 10. ZoomMenuClick reads the zoom from the name, so a
  // name must remain one letter followed by the number.
  for (Integer Z = 50; Z <= 200; Z += 10) {
    auto* I = new TMenuItem(this);
    I->SetName(QStringLiteral("N%1").arg(Z));
    I->SetCaption(QStringLiteral("%1%").arg(Z));
    I->OnClick = [this](TObject* Sn) { ZoomMenuClick(Sn); };
    Zoommenu->Items()->Add(I);
  }

  ZoomFit->OnClick = [this](TObject* Sn) { ZoomToFitClick(Sn); };
  ZoomToWidth->OnClick = [this](TObject* Sn) { ZoomToWidthClick(Sn); };
  Zoom100->OnClick = [this](TObject* Sn) { ZoomTo100Click(Sn); };
  ZoomPickButton->OnClick = [this](TObject*) {
    const TPoint P = ZoomPickButton->ClientToScreen(TPoint(ZoomPickButton->Width() / 2, ZoomPickButton->Height() / 2));
    Zoommenu->Popup(P.X, P.Y);
  };
  FirstPage->OnClick = [this](TObject* Sn) { FirstPageClick(Sn); };
  PreviousPage->OnClick = [this](TObject* Sn) { PrevPageClick(Sn); };
  nextPage->OnClick = [this](TObject* Sn) { NextPageClick(Sn); };
  LastPage->OnClick = [this](TObject* Sn) { LastPageClick(Sn); };
  GotoPageButton->OnClick = [this](TObject* Sn) { GotoPageButtonClick(Sn); };
  FindButton->OnClick = [this](TObject* Sn) { FindButtonClick(Sn); };
  copybutton->OnClick = [this](TObject* Sn) { copybuttonClick(Sn); };
  PrintSetup->OnClick = [this](TObject* Sn) { PrintSetupClick(Sn); };
  Print->OnClick = [this](TObject* Sn) { PrintClick(Sn); };
  LoadReport->OnClick = [this](TObject* Sn) { LoadClick(Sn); };
  SaveReport->OnClick = [this](TObject* Sn) { SaveClick(Sn); };
  CancelButton->OnClick = [this](TObject* Sn) { CancelButtonClick(Sn); };
  ExitButton->OnClick = [this](TObject* Sn) { ExitClick(Sn); };
  OnKeyDown = [this](TObject* Sn, Word& Key, TShiftState Shift) { FormKeyDown(Sn, Key, Shift); };
  OnCloseQuery = [this](TObject* Sn, bool& Can) { FormCloseQuery(Sn, Can); };
  OnClose = [this](TObject* Sn, TCloseAction& A) { FormClose(Sn, A); };
  OnResize = [this](TObject*) {
    // A resize may arrive while the layout is still incomplete, before the preview exists.
    if (!QRPreview) return;
    QRPreview->UpdateZoom();
    ShowZoomInfo();
  };
}

// Gives nullptr without a printer or when its parent is no TCustomVadidOro, so callers have to
// test the result.
TCustomVadidOro* TQRStandardPreview::Report() const {
  return FQRPrinter ? dynamic_cast<TCustomVadidOro*>(FQRPrinter->ParentReport()) : nullptr;
}

// Offers an action to the report's registered handler. True means that the handler dealt with it
// and the caller must skip its built-in action; without a report or a handler the result is false.
bool TQRStandardPreview::Fire(TStandPrevEventType Type, const String& Command) {
  TCustomVadidOro* R = Report();
  if (!R) return false;
  auto It = StandPrevEvents().find(R);
  if (It == StandPrevEvents().end()) return false;
  bool Handled = false;
  // The handler is copied because it may call SetStandPrevEvent and so replace or erase the very
  // entry it was started from.
  TStandPrevEvent Handler = It->second;
  Handler(this, Type, Command, Handled);
  return Handled;
}

void TQRStandardPreview::Show() {
  TForm::Show();
  UpdateInfo();
}

void TQRStandardPreview::ShowZoomInfo() {
  StatusBar->Panels()->Items(2)->SetText(S("Zoom") + QStringLiteral(" ") + IntToStr(QRPreview->Zoom()) +
                                         QStringLiteral("%"));
}

void TQRStandardPreview::UpdateInfo() {
  const Integer Count = FQRPrinter ? FQRPrinter->PageCount() : 0;
  StatusBar->Panels()->Items(1)->SetText(S("Page") + QStringLiteral(" ") + IntToStr(QRPreview->PageNumber()) +
                                         QStringLiteral(" ") + S("of") + QStringLiteral(" ") + IntToStr(Count));
  StatusBar->Panels()->Items(3)->SetText(FReportTitle);
  ShowZoomInfo();
}

// Called by the preview's page notices, by the constructor and by LoadFrom. It must therefore bear
// repeated calls and read the page count from the printer rather than from its argument.
void TQRStandardPreview::PageAvailable(TObject*, Integer) {
  if (!FQRPrinter) return;
  CancelButton->SetEnabled(true);
  UpdateInfo();
  // The grid keeps one row even while there are no pages.
  ThumbGrid->SetRowCount(std::max<Integer>(1, FQRPrinter->PageCount()));
  ThumbGrid->Invalidate();
  // Only the first notice jumps to page 1; later pages must not pull the user away from the one
  // being read. LoadFrom resets the flag to get the jump again.
  if (!pageSelected) {
    SelectPage(1);
    pageSelected = true;
  }
  // FirstPage also serves as the mark that this group has been enabled, so the loop runs once.
  if (FQRPrinter->PageCount() > 0 && !FirstPage->Enabled())
    for (TSpeedButton* B : {FirstPage, nextPage, PreviousPage, LastPage, copybutton, ZoomPickButton})
      B->SetEnabled(true);
  // Printing, saving, loading, searching and direct page selection wait for the complete report,
  // at which point there is nothing left to cancel.
  if (FQRPrinter->Status() == mpFinished) {
    for (TSpeedButton* B : {PrintSetup, Print, SaveReport, LoadReport, FindButton, GotoPageButton}) B->SetEnabled(true);
    CancelButton->SetEnabled(false);
  }
  // A page limit of 0 means no limit. With a limit of 5, the run is cancelled when the count
  // reaches five, and the pages made so far remain in view.
  if (TCustomVadidOro* R = Report())
    if (R->PagesInPreview() != 0 && R->PagesInPreview() == FQRPrinter->PageCount()) {
      R->UserCancel = true;
      FQRPrinter->Cancel();
    }
}

void TQRStandardPreview::ProgressUpdate(TObject*, Integer Progress) {
  // Limits status bar updates to steps of at least 5 points: after 10 the next value shown is 15
  // or more.
  if (Progress < LastProgress + 5) return;
  StatusBar->Panels()->Items(0)->SetText(IntToStr(Progress) + QStringLiteral("%"));
  LastProgress = Progress;
}

void TQRStandardPreview::ZoomToFitClick(TObject*) {
  // Pending messages, such as the repaint of the pressed button, are handled before the page is
  // rescaled.
  if (Application) Application->ProcessMessages();
  QRPreview->ZoomToFit();
  ShowZoomInfo();
}

void TQRStandardPreview::ZoomToWidthClick(TObject*) {
  if (Application) Application->ProcessMessages();
  QRPreview->ZoomToWidth();
  ShowZoomInfo();
}

void TQRStandardPreview::ZoomTo100Click(TObject*) {
  if (Application) Application->ProcessMessages();
  QRPreview->SetZoom(100);
  ShowZoomInfo();
}

void TQRStandardPreview::ZoomMenuClick(TObject* Sender) {
  auto* Item = dynamic_cast<TComponent*>(Sender);
  if (!Item) return;
  bool Ok = false;
  // Skips the leading letter: "N150" yields 150. A name without a number leaves the zoom
  // unchanged.
  const Integer Z = Item->Name().mid(1).toInt(&Ok);
  if (Ok) QRPreview->SetZoom(Z);
  UpdateInfo();
}

// The central page change: it sets the preview first, then the matching thumbnail row. A number
// outside the existing pages or rows does not touch the grid, and errors are swallowed, so a
// failed page change does not surface to the user.
void TQRStandardPreview::SelectPage(Integer aPageNumber) {
  try {
    QRPreview->SetPageNumber(aPageNumber);
    UpdateInfo();
    if (FQRPrinter && aPageNumber >= 1 && aPageNumber <= FQRPrinter->PageCount() &&
        aPageNumber <= ThumbGrid->RowCount() && !FSelecting) {
      // SetRow makes the grid fire ThumbGridSelectCell, which would set the page once more; the
      // flag makes that handler return at once. The inner catch makes sure that the flag is
      // cleared even if SetRow fails.
      FSelecting = true;
      auto Clear = [this] { FSelecting = false; };
      try {
        ThumbGrid->SetRow(aPageNumber - 1);
      } catch (...) {
      }
      Clear();
    }
  } catch (...) {
  }
}

void TQRStandardPreview::FirstPageClick(TObject*) { SelectPage(1); }
// The number is not clamped here; on page 1 this passes 0, which SelectPage keeps away from the
// grid.
void TQRStandardPreview::PrevPageClick(TObject*) { SelectPage(QRPreview->PageNumber() - 1); }
void TQRStandardPreview::NextPageClick(TObject*) { SelectPage(QRPreview->PageNumber() + 1); }
// Until the report has finished, the page before the newest is taken: with 7 pages counted, that
// is page 6.
void TQRStandardPreview::LastPageClick(TObject*) {
  if (!FQRPrinter) return;
  SelectPage(FQRPrinter->Status() == mpFinished ? FQRPrinter->PageCount() : FQRPrinter->PageCount() - 1);
}

// Cancelling the query selects the current page again. Text that is no number or lies out of range
// leads to page 1: with 10 pages, "abc", "0" and "12" all do.
void TQRStandardPreview::GotoPageButtonClick(TObject*) {
  if (!FQRPrinter) return;
  const String Default = IntToStr(QRPreview->PageNumber());
  String Value = Default;
  if (!InputQuery(Format(S("Select a page from 1 to %d"), {FQRPrinter->PageCount()}), S("Enter page number"), Value))
    Value = Default;
  bool Ok = false;
  Integer P = Value.trimmed().toInt(&Ok);
  if (!Ok || P < 1 || P > FQRPrinter->PageCount()) P = 1;
  SelectPage(P);
}

// On cancel the result is false and both output arguments keep their values. The dialog is freed
// on return, so its answers are copied out first.
bool TQRStandardPreview::GetTextSearch(bool& MatchCase, String& AText) {
  std::unique_ptr<TSearchDlg> D(new TSearchDlg(QRPreview));
  D->ShowModal();
  if (D->cancel) return false;
  MatchCase = D->GetCase();
  AText = D->GetSearchText();
  return true;
}

void TQRStandardPreview::FindButtonClick(TObject*) {
  // While the printer is busy its set of pages is still changing, so no search starts.
  if (!FQRPrinter || FQRPrinter->Status() == mpBusy) return;
  bool MatchCase = false;
  String Text;
  if (!GetTextSearch(MatchCase, Text)) return;
  SearchResultBox->SetEnabled(true);
  SearchResultBox->Items()->Clear();
  SearchTextLabel->SetCaption(Text);
  for (Integer P = 1; P <= FQRPrinter->PageCount(); ++P) {
    // The metafile from GetPage belongs to the caller, so each one is freed before the next page
    // is fetched.
    std::unique_ptr<TMetafile> M(FQRPrinter->GetPage(P));
    // The page number itself is stored in the object slot for SearchResultBoxClick to cast back;
    // it must never be used as a pointer.
    if (M && FindTextInMetafile(Text, M.get(), MatchCase))
      SearchResultBox->Items()->AddObject(S("Page") + QStringLiteral(" ") + IntToStr(P),
                                          reinterpret_cast<TObject*>(NativeInt(P)));
  }
  // The message line carries no page number, and the disabled list keeps it from being clicked.
  if (SearchResultBox->Items()->Count() == 0) {
    SearchResultBox->Items()->Add(S("No matching text"));
    SearchResultBox->SetEnabled(false);
  }
  Tabs->SetActivePage(TabSearchResult);
}

// Without a selected line, or with a line that holds no page number, page 1 is shown.
void TQRStandardPreview::SearchResultBoxClick(TObject*) {
  const Integer I = SearchResultBox->ItemIndex();
  Integer P = 1;
  if (I >= 0 && I < SearchResultBox->Items()->Count())
    P = Integer(reinterpret_cast<NativeInt>(SearchResultBox->Items()->Objects(I)));
  SelectPage(P >= 1 ? P : 1);
}

void TQRStandardPreview::copybuttonClick(TObject*) {
  // A handler that takes over the copying leaves the clipboard to itself; otherwise the page is
  // copied as a metafile, if there is one.
  if (Fire(spCopy, S("Copy"))) return;
  if (TMetafile* M = QRPreview->PreviewImage()->Metafile()) Clipboard()->Assign(M);
}

void TQRStandardPreview::PrintSetupClick(TObject*) {
  if (Fire(spPrintSetup, S("PrintSetup")) || !FQRPrinter) return;
  // Refreshes the printer data before the dialog opens, so that it does not show outdated choices.
  FQRPrinter->PlatformPrinter()->Refresh();
  TQRPrintDialog D(this);
  D.SetOptions(TPrintDialogOptions{poPageNums, poWarning});
  D.SetMinPage(1);
  // With no pages the range is still 1 to 1, so the upper bound never falls below the lower one.
  D.SetMaxPage(std::max<Integer>(1, FQRPrinter->PageCount()));
  D.SetFromPage(1);
  D.SetToPage(std::max<Integer>(1, FQRPrinter->PageCount()));
  D.SetCopies(FQRPrinter->Copies());
  if (!D.Execute()) return;
  TPrinterSettings* W = FQRPrinter->Settings();
  // Codes below 13 are translated to a known paper bin; from 13 on, the code is kept unchanged as
  // a custom one. So 12 is translated and 13 is stored in CustomBinCode.
  if (D.OutputBin() < 13) {
    W->UseCustomBinCode = false;
    W->SetOutputBin(QRBinOfCode(D.OutputBin()));
  } else {
    W->UseCustomBinCode = true;
    W->CustomBinCode = D.OutputBin();
  }
  W->Collate = D.Collate();
  W->ColorOption = D.ColorOption();
  W->PrintQuality = D.PrintQuality();
  W->SetCopies(D.Copies());
  FQRPrinter->SetCopies(D.Copies());
  W->SetDuplex(D.Duplex());
  W->ExtendedDuplex = D.DuplexCode();
  W->UseExtendedDuplex = D.DuplexCode() > 1;
  // The chosen pages count only if the user picked a page range; otherwise both bounds are set to
  // 0.
  const bool Range = D.PrintRange() == prPageNums;
  FQRPrinter->SetFirstPage(Range ? D.FromPage() : 0);
  FQRPrinter->SetLastPage(Range ? D.ToPage() : 0);
  if (TCustomVadidOro* R = Report()) {
    // The report's own settings are kept in step only while the preview shows its run, because
    // PrintClick starts the report again in that case. Pages loaded from a file are printed by the
    // printer alone.
    if (!QRReportLoaded) {
      R->PrinterSettings()->Copies = D.Copies();
      R->PrinterSettings()->FirstPage = Range ? D.FromPage() : 0;
      R->PrinterSettings()->LastPage = Range ? D.ToPage() : 0;
      R->PrinterSettings()->Collate = D.Collate();
    }
    if (R->PrintAfterSetup) PrintClick(this);
  }
}

void TQRStandardPreview::PrintClick(TObject*) {
  // The disabled button is also the sign by which FormClose refuses to close during printing. The
  // local object enables it again on each way out, including the early return and an exception.
  ExitButton->SetEnabled(false);
  struct TReenable {
    TSpeedButton* B;
    ~TReenable() { B->SetEnabled(true); }
  } Reenable{ExitButton};
  if (Fire(spPrint, S("Print")) || !FQRPrinter) return;
  auto* R = dynamic_cast<TVadidOro*>(FQRPrinter->ParentReport());
  // A live report is run again for printing, while loaded pages, or those of another kind of
  // parent, are sent from the printer as they stand.
  if (!QRReportLoaded && R) {
    R->Print();
    // If the run left the preview without a printer, it is connected to the one the report now
    // uses.
    if (!QRPreview->QRPrinter() && R->QRPrinter()) QRPreview->SetQRPrinter(R->QRPrinter());
  } else {
    FQRPrinter->Print();
  }
}

// Replaces the previewed pages with those of a saved file. The title, orientation and paper size
// follow the file, so that zoom and thumbnails are computed for its page format.
void TQRStandardPreview::LoadFrom(const String& FileName) {
  if (!FileExists(FileName)) {
    ShowMessage(S("File does not exist"));
    return;
  }
  // A file that is not a saved report raises and leaves the preview as it was.
  FQRPrinter->Load(FileName);
  FReportTitle = FileName;
  QRPreview->SetQRPrinter(FQRPrinter);
  QRPreview->PreviewImage()->SetPageNumber(1);
  FReportOrientation = FQRPrinter->Orientation();
  FQRPrinter->Settings()->SetOrientation(FQRPrinter->Orientation());
  if (TCustomVadidOro* R = Report()) {
    R->Page()->SetPaperSize(FQRPrinter->PaperSize());
    R->Page()->SetOrientation(FQRPrinter->Orientation());
  }
  QRPreview->UpdateZoom();
  ResizeThumb();
  // PageAvailable has to treat the loaded pages as new and select page 1 again.
  pageSelected = false;
  PageAvailable(this, 1);
  ThumbGrid->SetRow(0);
  // From here on PrintClick prints the loaded pages instead of running the report, and
  // PrintSetupClick leaves the report's settings alone.
  QRReportLoaded = true;
  Print->SetEnabled(true);
}

void TQRStandardPreview::LoadClick(TObject*) {
  if (Fire(spLoad, S("Load")) || !FQRPrinter) return;
  TOpenDialog D(this);
  D.SetTitle(S("Load report"));
  D.SetFilter(S("VadidOroort file") + QStringLiteral(" (*.QRP)|*.QRP"));
  if (!D.Execute()) return;
  LoadFrom(D.FileName());
}

// The extension decides the format: QRP saves the pages themselves, while another one runs the
// report through the matching export filter.
void TQRStandardPreview::SaveAs(const String& FileNameIn, Integer FilterIndex) {
  String FileName = FileNameIn;
  if (FileExists(FileName)) {
    try {
      // Opening an existing file for exclusive writing tests whether it can be replaced. The
      // stream closes at the end of the block, before the real save opens the file.
      TFileStream Probe(FileName, fmOpenReadWrite | fmShareExclusive);
    } catch (const Exception&) {
      ShowMessage(S("The file is read-only or in use - save abandoned."));
      return;
    }
  }
  // Drops the point and keeps at most four characters: ".XLSX" becomes "XLSX". Text without a
  // leading point passes unchanged.
  auto StripPoint = [](String E) {
    if (E.startsWith(u'.')) E = E.mid(1, 4).trimmed();
    return E;
  };
  String Ext = StripPoint(ExtractFileExt(FileName).toUpper());
  if (Ext.isEmpty()) {
    // Filter indexes count from 1 and the first stands for QRP, so index 2 selects library entry
    // 0. An index beyond the library falls back to QRP.
    if (FilterIndex <= 1) {
      Ext = QStringLiteral("QRP");
    } else if (FilterIndex - 2 < QRExportFilterLibrary()->Count()) {
      Ext = QRExportFilterLibrary()->Entries(FilterIndex - 2)->Extension();
    } else {
      Ext = QStringLiteral("QRP");
    }
    Ext = StripPoint(Ext);
    FileName += QStringLiteral(".") + Ext;
  }
  if (Ext.compare(QStringLiteral("QRP"), Qt::CaseInsensitive) == 0) {
    FQRPrinter->Save(FileName);
    return;
  }
  TQRExportFilterLibraryEntry* E = QRExportFilterLibrary()->GetFilterByExtension(Ext);
  if (!E) {
    // Nothing handles this extension: say so and offer the saved-report file instead of writing nothing.
    const String Qrp = ChangeFileExt(FileName, QStringLiteral(".QRP"));
    // The second call cannot ask again, because its name ends in QRP and is saved directly.
    if (MessageDlg(Format(S("No export filter handles the extension \"%s\". Save the report as \"%s\"?"),
                          {Ext, ExtractFileName(Qrp)}),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
      SaveAs(Qrp, 1);
    return;
  }
  String Target = FileName;
  // The prefix is an instruction to the XLSX filter about the sheet's left margin, not part of the
  // file name.
  if (Ext.compare(QStringLiteral("XLSX"), Qt::CaseInsensitive) == 0) Target = QStringLiteral("+++") + Target;
  // The filter is owned here and lives until ExportToFilter has returned.
  std::unique_ptr<TQRExportFilter> F(E->ExportFilterClass()->Create(Target));
  if (TCustomVadidOro* R = Report()) R->ExportToFilter(F.get());
}

void TQRStandardPreview::SaveClick(TObject*) {
  if (Fire(spSave, S("Save")) || !FQRPrinter) return;
  TSaveDialog D(this);
  D.SetTitle(S("Save report"));
  // The order of these filters must agree with the way SaveAs interprets FilterIndex.
  D.SetFilter(QRExportFilterLibrary()->SaveDialogFilterString());
  D.SetFileName(QStringLiteral("*.QRP"));
  if (!D.Execute()) return;
  SaveAs(D.FileName(), D.FilterIndex());
}

// As in the progress window, the report is flagged before the printer is cancelled, unless a
// handler has taken over the action.
void TQRStandardPreview::CancelButtonClick(TObject*) {
  if (Fire(spCancel, S("Cancel"))) return;
  if (TCustomVadidOro* R = Report()) R->UserCancel = true;
  if (FQRPrinter) FQRPrinter->Cancel();
}

void TQRStandardPreview::ExitClick(TObject*) { Close(); }

// Vetoes the close while an export or a run is using the form's report or printer, and tells the
// user why.
void TQRStandardPreview::FormCloseQuery(TObject*, bool& CanClose) {
  TCustomVadidOro* R = Report();
  if ((R && R->Exporting()) || (FQRPrinter && FQRPrinter->Status() == mpBusy)) {
    ShowMessage(S("The report is still executing"));
    CanClose = false;
  }
}

void TQRStandardPreview::FormClose(TObject*, TCloseAction& Action) {
  // Checked again here because a print started from this form shows only in the disabled
  // ExitButton, which FormCloseQuery does not look at.
  if ((FQRPrinter && FQRPrinter->Status() == mpBusy) || !ExitButton->Enabled()) {
    Action = caNone;
    return;
  }
  // The handler is told while FQRPrinter is still set, since Fire finds the report through it.
  Fire(spClose, String());
  // The preview and the form let go of the printer before ClosePreview runs, so nothing called
  // from there can reach it through this form. The local pointer keeps it at hand for that last
  // call.
  TQRPrinter* P = FQRPrinter;
  QRPreview->SetQRPrinter(nullptr);
  FQRPrinter = nullptr;
  if (P) P->ClosePreview(this);
  Action = caFree;
}

// Handles keys for the whole form and wheel steps from WndProc. Escape is tested before the grid,
// so it closes the form from there too; the grid keeps its other keys for its own navigation.
void TQRStandardPreview::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  try {
    if (Key == VK_ESCAPE) {
      Close();
      return;
    }
    if (ActiveControl() == ThumbGrid) return;
    TControlScrollBar* V = QRPreview->VertScrollBar();
    const bool CtrlOnly = Shift == TShiftState{ssCtrl};
    switch (Key) {
      case VK_PRIOR:
        CtrlOnly ? FirstPageClick(this) : PrevPageClick(this);
        break;
      case VK_NEXT:
        CtrlOnly ? LastPageClick(this) : NextPageClick(this);
        break;
      case VK_END:
        LastPageClick(this);
        break;
      case VK_HOME:
        FirstPageClick(this);
        break;
      case VK_UP:
        // Scrolls up by one step while that stays above 0; otherwise it goes to the previous page
        // and starts near its bottom. With a range of 1000, a client height of 600 and an
        // increment of 10, that position is 390.
        if (V->Position() - V->Increment() > 0) {
          V->SetPosition(V->Position() - V->Increment());
        } else if (QRPreview->PageNumber() > 1) {
          PrevPageClick(this);
          V->SetPosition(V->Range() - QRPreview->ClientHeight() - V->Increment());
        } else {
          V->SetPosition(0);
        }
        break;
      case VK_DOWN:
        // The mirror case: with the same numbers, position 380 still scrolls to 390, but from 390
        // the next step would reach the limit of 400 and turns the page instead.
        if (V->Position() + V->Increment() < V->Range() - QRPreview->ClientHeight())
          V->SetPosition(V->Position() + V->Increment());
        else
          NextPageClick(this);
        break;
      default:
        return;
    }
  } catch (...) {
  }
}

void TQRStandardPreview::WndProc(TMessage& Message) {
  if (Message.Msg == WM_MOUSEWHEEL) {
    // The wheel distance is a signed value in the high word, so the cast must keep its sign:
    // 0xFF88 is -120 and scrolls down. Each message makes one step, however large the distance.
    const SmallInt Delta = SmallInt(HiWord(Message.WParam));
    Word Key = Delta <= 0 ? VK_DOWN : VK_UP;
    FormKeyDown(this, Key, TShiftState());
    return;
  }
  TForm::WndProc(Message);
}

// Derives the thumbnail size from the grid width and the paper's proportions. A client width of
// 180 gives a column of 176 and a drawing width of 156; for paper of 210 by 297 and a text height
// of 13, the row height becomes 208.
void TQRStandardPreview::ResizeThumb() {
  if (!ThumbGrid || !FQRPrinter) return;
  ThumbFontHeight = ThumbGrid->Canvas()->TextHeight(QStringLiteral("P"));
  const Integer ColW = std::max<Integer>(40, ThumbGrid->ClientWidth() - 4);
  ThumbGrid->SetColWidths(0, ColW);
  ThumbDrawWidth = ColW - 20;
  Extended Pw = FQRPrinter->PaperWidthValue(), Pl = FQRPrinter->PaperLengthValue();
  // Without a paper size the proportion cannot be computed, so the previous row height stays.
  if (Pw <= 0 || Pl <= 0) return;
  ThumbDrawHeight = std::max<Integer>(20, Integer(Round(ThumbDrawWidth / Pw * Pl - ThumbFontHeight)));
  ThumbGrid->SetDefaultRowHeight(ThumbDrawHeight);
  ThumbLeftMargin = Integer(Round((ColW - ThumbDrawWidth) / 2.0));
  ThumbTopMargin = 10;
}

// Rows count from 0 and pages from 1. The page's metafile is fetched for each drawing and freed
// afterwards, so the grid holds no page images of its own.
void TQRStandardPreview::ThumbGridDrawCell(TObject*, Integer, Integer ARow, const TRect& Rect, TGridDrawState) {
  if (!FQRPrinter) return;
  std::unique_ptr<TMetafile> M(FQRPrinter->GetPage(ARow + 1));
  TCanvas* C = ThumbGrid->Canvas();
  // A shared switch that affects how QRDrawPage works; it is set for this call alone and must be
  // off again before other pages are drawn.
  QRThumbnailClip = true;
  QRDrawPage(M.get(), C, TRect(Rect.Left + ThumbLeftMargin, Rect.Top + 10, Rect.Right - 30, Rect.Bottom - 10),
             true);
  QRThumbnailClip = false;
  // The clear brush writes the page number without a filled box behind it; the solid style is then
  // restored for later drawing on the same canvas.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(clBlack);
  C->TextOut(Rect.Left + 2, Rect.Top, IntToStr(ARow + 1));
  C->Brush()->SetStyle(bsSolid);
}

// The way from the grid to the preview. The flag blocks re-entry in both directions: a row set by
// SelectPage is ignored here, and while this runs SelectPage does not move the row.
void TQRStandardPreview::ThumbGridSelectCell(TObject*, Integer, Integer ARow, bool&) {
  if (FSelecting) return;
  FSelecting = true;
  if (QRPreview->PageNumber() != ARow + 1) QRPreview->SetPageNumber(ARow + 1);
  UpdateInfo();
  FSelecting = false;
}
