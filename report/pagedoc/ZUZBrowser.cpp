/*
 * Shows a page document in a form with toolbar, thumbnails and search results, both while a report
 * is still filling it and after a file has been loaded. The preview interface forwards its calls
 * to a viewer it creates and forgets that viewer once it is destroyed. SetDocument ties viewer and
 * document together and has to come first, because the handlers that need a document return at
 * once without one; NewPage then follows the run and ReportCompleted opens up the remaining
 * buttons. Toolbar, search and thumbnail navigation meet in SelectPage, and zoom changes end in
 * UpdateInfo, which refreshes the status bar and centres the page. PageNumber counts from 1, while
 * the document's pages and the thumbnail rows count from 0. Viewer and document can die in either
 * order, so each side's pointer is cleared through free notifications or in the destructor.
 */
#include "report/pagedoc/ZUZBrowser.h"

#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/ToolGlyphs.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRPrnSu.h"
#include "report/pagedoc/ZUZSearchFrm.h"

IMPLEMENT_CLASS(TQRXStandardViewer, TForm)
IMPLEMENT_CLASS(TQRXMLStandardPreviewInterface, TQRXMLPreviewInterface)
namespace {
// The viewer's layout names these by class (its zoom menu's items are not fields of the form).
const bool ZUZBrowserRegistered = [] {
  RegisterClasses({TPopupMenu::StaticClass(), TMenuItem::StaticClass()});
  return true;
}();
}  // namespace

PUBLISHED_BEGIN(TQRXStandardViewer)
  PUBLISH_COMPONENT(StatusBar);
  PUBLISH_COMPONENT(ToolBar1);
  PUBLISH_COMPONENT(ZoomFit);
  PUBLISH_COMPONENT(Zoom100);
  PUBLISH_COMPONENT(ZoomToWidth);
  PUBLISH_COMPONENT(FirstPage);
  PUBLISH_COMPONENT(PreviousPage);
  PUBLISH_COMPONENT(nextpage);
  PUBLISH_COMPONENT(LastPage);
  PUBLISH_COMPONENT(PrintSetup);
  PUBLISH_COMPONENT(Print);
  PUBLISH_COMPONENT(SaveReport);
  PUBLISH_COMPONENT(LoadReport);
  PUBLISH_COMPONENT(Images);
  PUBLISH_COMPONENT(ToolButton1);
  PUBLISH_COMPONENT(ExitButton);
  PUBLISH_COMPONENT(Splitter1);
  PUBLISH_COMPONENT(Tabs);
  PUBLISH_COMPONENT(TabThumbs);
  PUBLISH_COMPONENT(TabSearchResult);
  PUBLISH_COMPONENT(Splitter2);
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(SearchResultBox);
  PUBLISH_COMPONENT(SearchTextLabel);
  PUBLISH_COMPONENT(ThumbGrid);
  PUBLISH_COMPONENT(Spacer4);
  PUBLISH_COMPONENT(FindButton);
  PUBLISH_COMPONENT(Spacer1);
  PUBLISH_COMPONENT(GotoPageButton);
  PUBLISH_COMPONENT(Spacer5);
  PUBLISH_COMPONENT(PrintDialog1);
  PUBLISH_COMPONENT(ScrollBox1);
  PUBLISH_COMPONENT(Image1);
  PUBLISH_COMPONENT(copybutton);
  PUBLISH_COMPONENT(cancelbutton);
  PUBLISH_COMPONENT(Open1);
  PUBLISH_COMPONENT(ZoomPickButton);
  PUBLISH_COMPONENT(Zoommenu);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormActivate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(FormKeyDown);
  PUBLISH_METHOD(FormResize);
  PUBLISH_METHOD(ZoomFitClick);
  PUBLISH_METHOD(ZoomToWidthClick);
  PUBLISH_METHOD(Zoom100Click);
  PUBLISH_METHOD(ZoomPickButtonClick);
  PUBLISH_METHOD(N50Click);
  PUBLISH_METHOD(FirstPageClick);
  PUBLISH_METHOD(PreviousPageClick);
  PUBLISH_METHOD(nextpageClick);
  PUBLISH_METHOD(LastPageClick);
  PUBLISH_METHOD(GotoPageButtonClick);
  PUBLISH_METHOD(FindButtonClick);
  PUBLISH_METHOD(SearchResultBoxClick);
  PUBLISH_METHOD(PrintSetupClick);
  PUBLISH_METHOD(PrintClick);
  PUBLISH_METHOD(SaveReportClick);
  PUBLISH_METHOD(LoadReportClick);
  PUBLISH_METHOD(copybuttonClick);
  PUBLISH_METHOD(cancelbuttonClick);
  PUBLISH_METHOD(ExitButtonClick);
  PUBLISH_METHOD(ThumbGridDrawCell);
  PUBLISH_METHOD(ThumbGridSelectCell);
  PUBLISH_METHOD(Image1MouseDown);
  PUBLISH_METHOD(Image1MouseMove);
PUBLISHED_END

namespace {
// Reads its literal as UTF-8, so captions and formats may hold characters outside ASCII.
String S(const char* Utf8) { return QString::fromUtf8(Utf8); }

// Several viewers may be open at once (they outlive their view operation): the layout reader names each
// after the first one it finds by name.
const int ViewerFinder = RegisterFindGlobalComponentProc([](const String& Name) -> TComponent* {
  // The cast lets only viewers be found this way: another component of that name gives null, as
  // does a call while there is no Application.
  return dynamic_cast<TQRXStandardViewer*>(Application ? Application->FindComponent(Name) : nullptr);
});
}  // namespace

// ---- preview interface ------------------------------------------------------------------------------------

TQRXMLStandardPreviewInterface::TQRXMLStandardPreviewInterface(TComponent* AOwner) : TQRXMLPreviewInterface(AOwner) {
  // Application owns the viewer, not this object, so the window stays open when the interface is
  // destroyed. The free notification covers the opposite order, where the user closes the window
  // first.
  FStandPrev = TQRXStandardViewer::CreatePreview(Application);
  FStandPrev->FreeNotification(this);
}

TQRXMLStandardPreviewInterface::~TQRXMLStandardPreviewInterface() {
  // The viewer may live on after this object, and must not notify an interface that no longer
  // exists.
  if (FStandPrev) FStandPrev->RemoveFreeNotification(this);
}

void TQRXMLStandardPreviewInterface::Notification(TComponent* AComponent, TOperation Operation) {
  TQRXMLPreviewInterface::Notification(AComponent, Operation);
  // Once the pointer is null the forwarding methods do nothing, and the waiting loop of ShowModal
  // ends.
  if (Operation == opRemove && AComponent == FStandPrev) FStandPrev = nullptr;
}

void TQRXMLStandardPreviewInterface::Show() {
  if (FStandPrev) FStandPrev->Show();
}

// The viewer already shows the pages as they come; the modal view waits here for it to close.
void TQRXMLStandardPreviewInterface::ShowModal() {
  if (!FStandPrev) return;
  // The loop below ends when the viewer is destroyed, not when it is merely hidden: FormClose asks
  // for caFree, the destruction reaches Notification, and that clears FStandPrev. The pointer
  // therefore has to be tested again after every message. Termination of the application ends the
  // wait too.
  if (!FStandPrev->Visible()) FStandPrev->Show();
  while (FStandPrev && Application && !Application->Terminated()) Application->HandleMessage();
}

TImage* TQRXMLStandardPreviewInterface::GetImageControl() { return FStandPrev ? FStandPrev->GetImage() : nullptr; }
void TQRXMLStandardPreviewInterface::SetDocument(TQRXDocument* aDoc) {
  if (FStandPrev) FStandPrev->SetDocument(aDoc);
}
void TQRXMLStandardPreviewInterface::newpage(Integer pnum) {
  if (FStandPrev) FStandPrev->NewPage(pnum);
}
void TQRXMLStandardPreviewInterface::ReportCompleted(Integer pnum) {
  if (FStandPrev) FStandPrev->ReportCompleted(pnum);
}

// ---- viewer -----------------------------------------------------------------------------------------------

TQRXStandardViewer* TQRXStandardViewer::CreatePreview(TComponent* AOwner) {
  auto* V = NewObject<TQRXStandardViewer>(AOwner);
  // The gauge is not among the published components, so it is made here. The viewer owns it and
  // frees it, while the status bar is only its parent for display.
  V->Gauge = new TProgressBar(V);
  V->Gauge->SetParent(V->StatusBar);
  V->Gauge->SetBounds(2, 2, 100, 10);
  V->Gauge->SetVisible(false);
  V->LastProgress = 0;
  V->PageNumber = 1;
  // While this is false, destroying the viewer cancels the report. ReportCompleted sets it, and so
  // does the loss of the document.
  V->reportFinished = false;
  return V;
}

TQRXStandardViewer::~TQRXStandardViewer() {
  if (FQRXDocument) {
    FQRXDocument->RemoveFreeNotification(this);
    // The document may have been given another image control in the meantime, so it is detached
    // only if it still draws into this form's image.
    if (FQRXDocument->ImageControl() == Image1) FQRXDocument->SetImageControl(nullptr);
    // Closing the viewer of a report still running into it ends the run: nothing would show its pages.
    if (!reportFinished)
      if (TCustomVadidOro* R = Report()) {
        R->UserCancel = true;
        R->Cancel();
      }
  }
}

void TQRXStandardViewer::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FQRXDocument) {
    FQRXDocument = nullptr;
    // With the document gone there is no run left that this viewer could wait for or cancel.
    reportFinished = true;
  }
}

void TQRXStandardViewer::FormCreate(TObject*) {
  HorzScrollBar()->SetTracking(true);
  VertScrollBar()->SetTracking(true);
  PageNumber = 1;
  ThumbGrid->SetRow(0);
  // The thumbnails take their size from the grid's width, so they are measured again whenever the
  // grid is resized, not only when the form is.
  ThumbGrid->OnResize = [this](TObject*) { ResizeThumb(); };
  TabThumbs->SetCaption(S("ThumbNails"));
  TabSearchResult->SetCaption(S("Search Results"));
  GroupBox1->SetCaption(S("Search Text"));
  const std::pair<TControl*, const char*> Hints[] = {
      {ZoomFit, "Zoom to fit"},         {ZoomToWidth, "Zoom to width"},  {Zoom100, "100% Size"},
      {FirstPage, "First page"},        {nextpage, "Next page"},         {PreviousPage, "Previous page"},
      {LastPage, "Last page"},          {GotoPageButton, "Select a Page"}, {FindButton, "Search for Text"},
      {PrintSetup, "Printer setup"},    {Print, "Print"},                {SaveReport, "Save report"},
      {LoadReport, "Load report"},      {ExitButton, "Close Preview"},   {cancelbutton, "Cancel the report"},
      {copybutton, "Copy page to clipboard"}};
  for (const auto& H : Hints) {
    H.first->SetHint(S(H.second));
    H.first->SetShowHint(true);
  }
  // A list that already holds images is left alone, so the glyphs are not appended a second time
  // behind them.
  if (Images->Count() == 0)
    AddToolGlyphs(Images, {TToolGlyph::ZoomFit, TToolGlyph::ZoomWidth, TToolGlyph::Zoom100, TToolGlyph::Magnifier,
                           TToolGlyph::FirstPage, TToolGlyph::PriorPage, TToolGlyph::NextPage, TToolGlyph::LastPage,
                           TToolGlyph::GotoPage, TToolGlyph::FindText, TToolGlyph::PrinterSetup, TToolGlyph::Print,
                           TToolGlyph::Save, TToolGlyph::Open, TToolGlyph::Copy, TToolGlyph::Stop,
                           TToolGlyph::Close});
  // A narrow window wraps the buttons onto more rows.
  ToolBar1->SetAutoSize(true);
  SetCaption(S("Report Preview : "));
  ExitButton->SetCaption(S("&Close"));
  // These buttons wait for pages: NewPage enables cancel and the four navigation buttons,
  // EnableAll the others. Find, go to page and close are left out of the list and stay usable from
  // the start.
  for (TToolButton* B : {cancelbutton, Print, SaveReport, PrintSetup, copybutton, ZoomFit, ZoomToWidth, Zoom100,
                         ZoomPickButton, LoadReport, FirstPage, PreviousPage, nextpage, LastPage})
    B->SetEnabled(false);
}

void TQRXStandardViewer::FormActivate(TObject*) {
  // The start position is applied on the first activation only; later ones would throw the window
  // back from where the user has moved it. FInitLeft and FInitTop come from SetDocument, which
  // therefore has to run before the form is first activated.
  if (doneActivate) return;
  doneActivate = true;
  if (WindowState() != wsMaximized) {
    SetLeft(FInitLeft);
    SetTop(FInitTop);
  }
}

void TQRXStandardViewer::FormClose(TObject*, TCloseAction& Action) {
  if (ThumbGrid->RowCount() > 0) ThumbGrid->SetRow(0);
  // Closing destroys the form instead of hiding it. ShowModal of the preview interface depends on
  // this, since its loop waits for the destruction.
  Action = caFree;
  if (Screen) Screen->SetCursor(crDefault);
}

void TQRXStandardViewer::SetDocument(TQRXDocument* aDoc) {
  // LoadFile passes the document already shown, which must keep its notification; only a different
  // document is released.
  if (FQRXDocument && FQRXDocument != aDoc) FQRXDocument->RemoveFreeNotification(this);
  FQRXDocument = aDoc;
  if (!aDoc) return;
  aDoc->FreeNotification(this);
  aDoc->SetImageControl(Image1);
  ShowThumbs = aDoc->Showthumbs;
  ShowSearch = aDoc->ShowSearch;
  Tabs->SetVisible(ShowThumbs || ShowSearch);
  // An exception from the grid or the tabs is dropped here, so that the zoom, the title and the
  // window settings below are still applied.
  try {
    // A document without pages leaves the row count as it is, and NewPage raises it as the pages
    // come.
    if (Tabs->Visible() && aDoc->Pagecount() > 0) ThumbGrid->SetRowCount(aDoc->Pagecount());
    ThumbGrid->SetRow(0);
    if (Tabs->Visible()) {
      TabThumbs->SetTabVisible(ShowThumbs);
      if (!ShowSearch) {
        TabSearchResult->SetTabVisible(false);
        FindButton->SetVisible(false);
      }
    }
  } catch (const Exception&) {
  }
  // This goes by the document's own ShowSearch. A preview controller may replace the flag further
  // down, after the index has been made.
  if (ShowSearch) aDoc->MakeTextIndex();
  FTitle = aDoc->ReportTitle;
  SetCaption(S("Report Preview : ") + FTitle);
  TCustomVadidOro* R = Report();
  // There are two sources of settings: a report with a PreviewSetup controller decides everything
  // in this branch, and otherwise the viewer settings carried by the document apply.
  if (R && R->PreviewSetup) {
    TQRPreviewController* C = R->PreviewSetup;
    SetFormStyle(C->PrevWinStyle);
    ShowThumbs = C->ShowThumbs;
    ShowSearch = C->ShowFindButton;
    FZoomState = TQRZoomState(C->PrevInitZoom);
    FReportOrientation = R->Page()->Orientation();
    SetWindowState(C->PrevInitState);
    // A maximized window keeps its bounds. For the others, the left and top values are also kept
    // in FInitLeft and FInitTop, and FormActivate applies them again.
    if (C->PrevInitState != wsMaximized) SetBounds(C->PrevInitLeft, C->PrevInitTop, C->prevInitWidth, C->prevInitHeight);
    const std::pair<TControl*, bool> Shown[] = {
        {LoadReport, C->ShowLoadReportButton},   {SaveReport, C->ShowSaveReportButton},
        {cancelbutton, C->ShowCancelButton},     {Print, C->ShowPrintButton},
        {PrintSetup, C->ShowPrintSetupButton},   {FindButton, C->ShowFindButton},
        {GotoPageButton, C->ShowGotoButton},     {Zoom100, C->ShowZoom100Button},
        {ZoomFit, C->ShowZoomFitButton},         {ZoomToWidth, C->ShowZoomToWidthButton},
        {FirstPage, C->ShowFirstButton},         {PreviousPage, C->ShowPrevButton},
        {nextpage, C->ShowNextButton},           {LastPage, C->ShowLastButton}};
    for (const auto& B : Shown) B.first->SetVisible(B.second);
    FInitLeft = C->PrevInitLeft;
    FInitTop = C->PrevInitTop;
    // The controller can only take icons away from those the form already has; a true flag does
    // not add one.
    TBorderIcons Icons = BorderIcons();
    if (!C->ShowMinimise) Icons.Exclude(biMinimize);
    if (!C->ShowMaximise) Icons.Exclude(biMaximize);
    if (!C->ShowSysMenu) Icons.Exclude(biSystemMenu);
    SetBorderIcons(Icons);
  } else {
    // A document without a report, such as one loaded from a file, supplies its own orientation.
    // ResizeThumb needs the value to choose the shape of the thumbnails.
    FReportOrientation = R ? R->Page()->Orientation() : aDoc->Orientation();
    ToolBar1->SetVisible(aDoc->ShowToolbar);
    Print->SetVisible(aDoc->ShowPrintButtons);
    PrintSetup->SetVisible(aDoc->ShowPrintButtons);
    LoadReport->SetVisible(aDoc->ShowLoadButton);
    SaveReport->SetVisible(aDoc->ShowSaveButton);
    SetWidth(aDoc->InitViewerWidth);
    SetHeight(aDoc->InitViewerHeight);
    FindButton->SetVisible(aDoc->ShowSearch);
    SetWindowState(aDoc->InitViewerState);
    FInitTop = aDoc->InitViewerTop;
    FInitLeft = aDoc->InitViewerLeft;
    FZoomState = aDoc->InitViewerZoomState;
    // DoZoomState does nothing for qrZoomOther, so an explicit percentage has to be set here: 75
    // gives a zoom of 75 %, while 0 or less leaves the document's zoom unchanged.
    if (FZoomState == qrZoomOther && aDoc->InitViewerZoom > 0) aDoc->SetZoomFactor(aDoc->InitViewerZoom);
  }
  // This has to follow the window settings above, because fitting to page or width reads the size
  // of the scroll box.
  DoZoomState();
  PageNumber = 1;
  ResizeThumb();
  UpdateInfo();
}

// Applies the remembered zoom mode through the button handlers, so a fitted page is calculated
// anew from the present window size. qrZoomOther falls to the default branch and keeps its
// percentage.
void TQRXStandardViewer::DoZoomState() {
  switch (FZoomState) {
    case qrZoomToFit:
      ZoomFitClick(this);
      break;
    case qrZoomToWidth:
      ZoomToWidthClick(this);
      break;
    case qrZoom100:
      Zoom100Click(this);
      break;
    default:
      break;
  }
}

void TQRXStandardViewer::Show() {
  TForm::Show();
  UpdateInfo();
}

void TQRXStandardViewer::NewPage(Integer pnum) {
  UpdateInfo();
  // The grid keeps at least one row, even for a page number of 0.
  ThumbGrid->SetRowCount(std::max<Integer>(1, pnum));
  for (TToolButton* B : {cancelbutton, FirstPage, PreviousPage, nextpage, LastPage}) B->SetEnabled(true);
  // Only the first page is drawn into the view as it arrives. Later pages just add thumbnails, so
  // the user is not pulled away from the page being read.
  if (pnum == 1 && FQRXDocument) FQRXDocument->RenderPage(0);
  ThumbGrid->Invalidate();
}

void TQRXStandardViewer::EnableAll(bool Loaded) {
  cancelbutton->SetEnabled(false);
  // A document that came from a file is not offered for saving again.
  SaveReport->SetEnabled(!Loaded);
  for (TToolButton* B : {Print, PrintSetup, copybutton, ZoomFit, ZoomToWidth, Zoom100, ZoomPickButton, LoadReport,
                         FirstPage, PreviousPage, nextpage, LastPage})
    B->SetEnabled(true);
}

void TQRXStandardViewer::ReportCompleted(Integer) {
  if (!FQRXDocument) return;
  // The navigation buttons come with the first page; a run without pages leaves them to the load.
  EnableAll(FQRXDocument->LoadedFromFile());
  // From here on closing the viewer no longer cancels the report, and the printer setup may show
  // its dialog because the page count is final.
  reportFinished = true;
  const Integer Count = FQRXDocument->Pagecount();
  ThumbGrid->SetRowCount(std::max<Integer>(1, Count));
  if (TCustomVadidOro* R = Report()) {
    // The print range is reset to the whole document, now that its last page is known.
    R->PrinterSettings()->FirstPage = 1;
    R->PrinterSettings()->LastPage = Count;
  }
  UpdateInfo();
  ThumbGrid->Invalidate();
}

// A page narrower than the box is centred; a wider one starts at the box's left edge (where a narrower page
// of an earlier zoom would otherwise leave it).
void TQRXStandardViewer::CenterImage() {
  // In a box 800 wide, an image of 600 gets a left of 100. An image of 1000 with the bar scrolled
  // to 40 gets -40, because Left is measured from the visible edge and has to take the scrolling
  // into account.
  if (Image1->Width() < ScrollBox1->Width())
    Image1->SetLeft((ScrollBox1->Width() - Image1->Width()) / 2);
  else
    Image1->SetLeft(-ScrollBox1->HorzScrollBar()->Position());
}

void TQRXStandardViewer::UpdateInfo() {
  const Integer Count = FQRXDocument ? FQRXDocument->Pagecount() : 0;
  // Panel 0 holds the zoom, 1 the page, 2 the title, and 3 is left to the mouse hints. Without a
  // document this shows 0 pages and 100 %.
  StatusBar->Panels()->Items(1)->SetText(Format(S("Page: %-d of %-d"), {PageNumber, Count}));
  StatusBar->Panels()->Items(2)->SetText(FTitle);
  StatusBar->Panels()->Items(0)->SetText(
      Format(S("Zoom: %-4.0f %%"), {FQRXDocument ? FQRXDocument->ZoomFactor() : Extended(100)}));
  // Page and zoom changes can alter the image's width, so it is placed again on every update.
  CenterImage();
}

void TQRXStandardViewer::SelectPage(Integer aPageNumber) {
  if (!FQRXDocument) return;
  FQRXDocument->SetCurrentPage(aPageNumber - 1);
  PageNumber = aPageNumber;
  UpdateInfo();
  // Moving the grid's row can lead back through ThumbGridSelectCell into this method, and
  // FSelecting breaks that circle. The row count is tested as well as the page count, since the
  // grid may have fewer rows than the document has pages.
  if (aPageNumber >= 1 && aPageNumber <= FQRXDocument->Pagecount() && ShowThumbs && !FSelecting &&
      aPageNumber <= ThumbGrid->RowCount()) {
    FSelecting = true;
    // The guard also clears the flag when SetRow throws; a flag left set would stop the grid and
    // the page from following each other.
    auto Clear = ScopeGuard([this] { FSelecting = false; });
    ThumbGrid->SetRow(aPageNumber - 1);
  }
}

void TQRXStandardViewer::ZoomFitClick(TObject*) {
  if (!FQRXDocument) return;
  // Only the height is fitted, with 30 pixels held back: a box 630 high gives a page 600 high,
  // which may still be wider than the box.
  FQRXDocument->ZoomToHeight(ScrollBox1->Height() - 30);
  FZoomState = qrZoomToFit;
  UpdateInfo();
  // Pending messages are handled inside this call, so other handlers of the form can run before it
  // returns.
  if (Application) Application->ProcessMessages();
}

void TQRXStandardViewer::ZoomToWidthClick(TObject*) {
  if (!FQRXDocument) return;
  FQRXDocument->ZoomToWidth(ScrollBox1->Width() - 25);
  FZoomState = qrZoomToWidth;
  UpdateInfo();
  // This comes after UpdateInfo on purpose, as it replaces the position that CenterImage has just
  // set.
  Image1->SetLeft(1);
  if (Application) Application->ProcessMessages();
}

void TQRXStandardViewer::Zoom100Click(TObject*) {
  if (!FQRXDocument) return;
  FQRXDocument->SetZoomFactor(100);
  UpdateInfo();
  // FormResize refits only the two fitted modes, so in this one the page stays at 100 % when the
  // window changes size.
  FZoomState = qrZoom100;
  if (Application) Application->ProcessMessages();
}

void TQRXStandardViewer::ZoomPickButtonClick(TObject*) {
  // The menu opens at the middle of the button, converted to screen coordinates because Popup
  // expects those.
  const TPoint P = ZoomPickButton->ClientToScreen(TPoint(ZoomPickButton->Width() / 2, ZoomPickButton->Height() / 2));
  Zoommenu->Popup(P.X, P.Y);
}

void TQRXStandardViewer::N50Click(TObject* Sender) {
  auto* Item = dynamic_cast<TComponent*>(Sender);
  if (!Item || !FQRXDocument) return;
  bool Ok = false;
  // The percentage is read from the menu item's name after its first character, so one handler
  // serves several items: N50 sets 50, N200 would set 200. Renaming an item therefore changes its
  // zoom, and a name without a number there is ignored.
  const Integer Z = Item->Name().mid(1).toInt(&Ok);
  if (!Ok) return;
  FZoomState = qrZoomOther;
  FQRXDocument->SetZoomFactor(Z);
  UpdateInfo();
}

void TQRXStandardViewer::FirstPageClick(TObject*) { SelectPage(1); }
void TQRXStandardViewer::PreviousPageClick(TObject*) { SelectPage(std::max<Integer>(1, PageNumber - 1)); }
void TQRXStandardViewer::nextpageClick(TObject*) {
  if (!FQRXDocument) return;
  const Integer Count = FQRXDocument->Pagecount();
  // On page 7 of 7 the sum 8 is cut back to 7. With no pages the minimum is 0 and the outer limit
  // makes it 1, so SelectPage never gets a number below 1 from here.
  SelectPage(std::max<Integer>(1, std::min<Integer>(std::max<Integer>(PageNumber, 1) + 1, Count)));
}
void TQRXStandardViewer::LastPageClick(TObject*) {
  if (FQRXDocument) SelectPage(std::max<Integer>(1, FQRXDocument->Pagecount()));
}

void TQRXStandardViewer::GotoPageButtonClick(TObject*) {
  if (!FQRXDocument) return;
  // The box starts with the current page, so an unchanged value simply selects that page again.
  String Value = IntToStr(PageNumber);
  InputQuery(S("Select Page"), S("Go to page >>"), Value);
  bool Ok = false;
  Integer P = Value.trimmed().toInt(&Ok);
  // Text that is not a number, or a page outside the document, leads to page 1: in a document of
  // 10 pages, both 0 and 12 do.
  if (!Ok || P < 1 || P > FQRXDocument->Pagecount()) P = 1;
  SelectPage(P);
}

bool TQRXStandardViewer::GetTextSearch(String& Text, bool& MatchCase) {
  std::unique_ptr<TQRXSearchDlg> D(NewObject<TQRXSearchDlg>(this));
  D->ShowModal();
  // A cancelled dialog leaves both output parameters untouched; the caller must look at the result
  // before using them.
  if (D->cancel) return false;
  Text = D->GetSearchText();
  MatchCase = D->GetCase();
  return true;
}

void TQRXStandardViewer::FindButtonClick(TObject*) {
  if (!FQRXDocument) return;
  // Pages may have been added since SetDocument made the index, so the button asks for it again
  // before each search.
  FQRXDocument->MakeTextIndex();
  Tabs->SetActivePage(TabSearchResult);
  String Text;
  bool MatchCase = false;
  if (!GetTextSearch(Text, MatchCase)) return;
  SearchFor(Text, MatchCase);
}

void TQRXStandardViewer::SearchFor(const String& Text, bool MatchCase) {
  if (!FQRXDocument) return;
  // A caller that comes here without FindButtonClick may find an empty index, which is then made
  // on the spot.
  if (FQRXDocument->TextIndex()->Count() == 0) FQRXDocument->MakeTextIndex();
  Tabs->SetVisible(true);
  TabSearchResult->SetTabVisible(true);
  Tabs->SetActivePage(TabSearchResult);
  // An earlier search without a match has disabled the box, so it is enabled again before the new
  // results go in.
  SearchResultBox->SetEnabled(true);
  SearchResultBox->Items()->Clear();
  SearchTextLabel->SetCaption(Text);
  FQRXDocument->SetSearchText(Text);
  FQRXDocument->FindText(Text, MatchCase, SearchResultBox->Items());
  if (SearchResultBox->Items()->Count() > 0) {
    SearchResultBox->SetItemIndex(0);
    SearchResultBoxClick(this);
  } else {
    // This line is added without an object, so SearchResultBoxClick finds no TPageItem behind it
    // and selects nothing.
    SearchResultBox->Items()->Add(S("No matching text"));
    SearchResultBox->SetEnabled(false);
  }
  FQRXDocument->SetZoomFactor(FQRXDocument->ZoomFactor());
  ThumbGrid->Invalidate();
}

void TQRXStandardViewer::SearchResultBoxClick(TObject*) {
  const Integer I = SearchResultBox->ItemIndex();
  if (!FQRXDocument || I < 0 || I >= SearchResultBox->Items()->Count()) return;
  auto* Entry = dynamic_cast<TPageItem*>(SearchResultBox->Items()->Objects(I));
  if (!Entry) return;
  // For entries of the result list DBRecord serves as the page index from 0, so 4 selects page 5.
  // The page is chosen before scrolling, because the position below belongs to that page.
  SelectPage(Entry->DBRecord + 1);
  // The match is brought into view, a little below the top of the box.
  TControlScrollBar* V = ScrollBox1->VertScrollBar();
  // ypos is a position at 100 %, so it is scaled first: 600 at a zoom of 150 becomes 900. In a box
  // 300 high the bar goes to 800, a third of the box above the match; near the top of a page the
  // result is held at 0.
  const Integer Y = Integer(Round(Entry->ypos * FQRXDocument->ZoomFactor() / 100));
  V->SetPosition(std::max<Integer>(0, Y - ScrollBox1->ClientHeight() / 3));
}

void TQRXStandardViewer::PrintSetupClick(TObject*) {
  if (!FQRXDocument) return;
  Printer()->Refresh();
  std::unique_ptr<TQRPrintDialog> D(new TQRPrintDialog(Application));
  D->SetMinPage(0);
  D->SetMaxPage(9999);
  // The page range offered in the dialog needs the final page count, so the dialog is not shown
  // while the report is running.
  if (!reportFinished) return;
  TCustomVadidOro* R = Report();
  const Integer Count = FQRXDocument->Pagecount();
  D->SetMinPage(1);
  D->SetMaxPage(std::max<Integer>(1, Count));
  D->SetFromPage(1);
  D->SetToPage(std::max<Integer>(1, Count));
  D->SetOptions(TPrintDialogOptions{poPageNums, poWarning});
  if (D->Printer()) D->Printer()->SetOrientation(FReportOrientation);
  if (R) {
    D->SetCopies(R->PrinterSettings()->Copies);
    D->SetCollate(R->PrinterSettings()->Collate);
  }
  if (!D->Execute()) {
    // The form's Tag carries the outcome of the dialog: 1 after cancelling, 0 after accepting.
    SetTag(1);
    return;
  }
  SetTag(0);
  // The choices below are stored in the report's printer settings, which a document without a
  // report does not have.
  if (!R) return;
  TVadidOroPrinterSettings* P = R->PrinterSettings();
  P->Copies = D->Copies();
  if (D->Printer()) {
    P->PrinterIndex = D->Printer()->PrinterIndex();
    P->Orientation = D->Printer()->Orientation();
    // The page's orientation is changed together with the printer setting so that the two agree.
    R->Page()->SetOrientation(P->Orientation);
  }
  P->CustomBinCode = D->OutputBin();
  P->ExtendedDuplex = D->DuplexCode();
  P->PrintQuality = D->PrintQuality();
  P->Collate = D->Collate();
  P->ColorOption = D->ColorOption();
  const bool Range = D->PrintRange() == prPageNums;
  // Choosing pages 2 to 5 stores 2 and 5; any other choice stores 0 in both, replacing the range
  // set by ReportCompleted.
  P->FirstPage = Range ? D->FromPage() : 0;
  P->LastPage = Range ? D->ToPage() : 0;
  P->CustomPaperCode = D->PaperSize();
  P->Duplex = D->Duplex();
  // Looks backwards from the dialog's bin code to the TQRBin with the same code and takes the
  // first one. If none matches, OutputBin keeps its former value, while the raw code is already
  // held in CustomBinCode.
  for (Integer B = 0; B <= Integer(Last); ++B)
    if (QRBinCode(TQRBin(B)) == D->OutputBin()) {
      P->OutputBin = TQRBin(B);
      break;
    }
}

void TQRXStandardViewer::ApplyPrinterSettings() {
  TPrinter* Pr = Printer();
  if (!Pr || Pr->Printers()->Count() == 0) return;
  TCustomVadidOro* R = Report();
  if (!R) return;
  TVadidOroPrinterSettings* P = R->PrinterSettings();
  // An index outside the list, such as -1, leaves the current printer selected.
  if (P->PrinterIndex >= 0 && P->PrinterIndex < Pr->Printers()->Count()) Pr->SetPrinterIndex(P->PrinterIndex);
  String Device, Driver, Port;
  THandle H = 0;
  Pr->GetPrinter(Device, Driver, Port, H);
  TDeviceMode* DM = DeviceModeOf(H);
  if (!DM) return;
  // The changes are made to a copy, so the printer's own settings stay as they are until
  // SetPrinter, or for good when the handler cancels.
  TDeviceMode D = *DM;
  D.dmFields |= DM_PAPERLENGTH | DM_PAPERWIDTH;
  // A device mode measures paper in tenths of a millimetre, so a length of 297 becomes 2970.
  D.dmPaperLength = SmallInt(Round(R->Page()->Length() * 10));
  D.dmPaperWidth = SmallInt(Round(R->Page()->Width() * 10));
  // Fields tested against dmFields, as here, are changed only if the device mode already marks
  // them as present. Copies, source, orientation and paper measures are marked by this method
  // itself.
  if ((D.dmFields & DM_PAPERSIZE) && P->PaperSize != Default)
    D.dmPaperSize = SmallInt(P->UseCustomPaperCode ? P->CustomPaperCode : QRPaperCode(P->PaperSize));
  D.dmFields |= DM_COPIES;
  D.dmCopies = SmallInt(std::max<Integer>(1, P->Copies));
  // An ExtendedDuplex code other than 0 wins over the plain flag, which can only choose between 3
  // and 1.
  if (D.dmFields & DM_DUPLEX) D.dmDuplex = SmallInt(P->ExtendedDuplex != 0 ? P->ExtendedDuplex : P->Duplex ? 3 : 1);
  D.dmFields |= DM_DEFAULTSOURCE;
  D.dmDefaultSource = SmallInt(P->UseCustomBinCode ? P->CustomBinCode : QRBinCode(P->OutputBin));
  D.dmFields |= DM_ORIENTATION;
  D.dmOrientation = P->Orientation == poLandscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
  if (D.dmFields & DM_COLLATE) D.dmCollate = SmallInt(P->Collate);
  if (D.dmFields & DM_PRINTQUALITY) D.dmPrintQuality = SmallInt(P->PrintQuality);
  if (D.dmFields & DM_COLOR) D.dmColor = SmallInt(P->ColorOption);
  bool Cancel = false;
  // The handler gets the complete settings last, so it can change any of them in place or set
  // Cancel to keep the printer as it was.
  if (R->OnApplyPrinterSettings) R->OnApplyPrinterSettings(this, Cancel, &D);
  if (!Cancel) Pr->SetPrinter(Device, Driver, Port, THandle(&D));
}

void TQRXStandardViewer::PrintClick(TObject*) {
  if (!FQRXDocument) return;
  // The event comes before any printer setting is read, so what a handler changes in them still
  // counts for this print.
  FQRXDocument->FireEvent(etPrintButton, String(), String(), 0);
  TPrinter* Pr = Printer();
  if (TCustomVadidOro* R = Report())
    if (R->PrinterSettings()->PrinterIndex >= 0 && R->PrinterSettings()->PrinterIndex < Pr->Printers()->Count())
      Pr->SetPrinterIndex(R->PrinterSettings()->PrinterIndex);
  // Without a report this returns early, and the document is printed with the settings the printer
  // has now.
  ApplyPrinterSettings();
  try {
    FQRXDocument->Print(Pr);
  } catch (const Exception& E) {
    ShowMessage(E.Message());
  }
}

void TQRXStandardViewer::SaveReportClick(TObject*) {
  if (!FQRXDocument) return;
  TCustomVadidOro* R = Report();
  // A report with an OnPrevXEvent handler takes over saving entirely: it receives etSaveButton,
  // and no file dialog follows.
  if (R && R->OnPrevXEvent) {
    FQRXDocument->FireEvent(etSaveButton, String(), String(), 0);
    return;
  }
  // Nobody takes the event: the document is saved where the user says.
  TSaveDialog D(this);
  D.SetTitle(S("Save report"));
  D.SetFilter(S("ZUZ files|*.zuz|XML files|*.xml"));
  D.SetDefaultExt(QStringLiteral("zuz"));
  if (!D.Execute()) return;
  try {
    FQRXDocument->SaveToFile(D.FileName());
  } catch (const Exception& E) {
    ShowMessage(E.Message());
  }
}

bool TQRXStandardViewer::LoadFile(const String& FileName) {
  if (!FQRXDocument) return false;
  // A file that does not load must not cost the document shown.
  {
    // The probe is a separate document without an owner, gone at the end of this block. The file
    // is read a second time for the document on screen.
    TQRXDocument Probe(nullptr);
    Probe.LoadFromFile(FileName);
    if (!Probe.DocumentLoaded()) {
      ShowMessage(Format(S("The file \"%s\" cannot be shown: %s"), {ExtractFileName(FileName), Probe.LoadError()}));
      return false;
    }
  }
  FQRXDocument->ExternalLoadFromFile(FileName);
  if (!FQRXDocument->DocumentLoaded()) return false;
  // No page is current while the new content is set up, so the old document's page index is not
  // carried over; SelectPage then starts at page 1.
  FQRXDocument->SetCurrentPage(-1);
  // The document object is the same but its title, page count and page size may be new, so the
  // set-up runs again in full. ReportCompleted follows last, to size the grid and enable the
  // buttons as after a finished run.
  SetDocument(FQRXDocument);
  SelectPage(1);
  ReportCompleted(FQRXDocument->Pagecount());
  return true;
}

void TQRXStandardViewer::LoadReportClick(TObject*) {
  Open1->SetTitle(S("Load report"));
  Open1->SetFilter(S("XML and ZUZ files|*.xml;*.zuz"));
  if (!Open1->Execute()) return;
  LoadFile(Open1->FileName());
}

void TQRXStandardViewer::copybuttonClick(TObject*) {
  if (!FQRXDocument) return;
  std::unique_ptr<TBitmap> B(new TBitmap());
  // The page is rendered into a bitmap of its own instead of being taken from the image on the
  // form.
  FQRXDocument->RenderPageToBM(B.get(), FQRXDocument->CurrentPage());
  Clipboard()->Assign(B.get());
}

void TQRXStandardViewer::cancelbuttonClick(TObject*) {
  // Only a document with a report has a run to stop. The viewer stays open, so the pages made so
  // far can still be read.
  if (TCustomVadidOro* R = Report()) {
    R->UserCancel = true;
    R->Cancel();
  }
}

void TQRXStandardViewer::ExitButtonClick(TObject*) { Close(); }

void TQRXStandardViewer::FormResize(TObject*) {
  // Only the fitted modes depend on the window's size; a fixed percentage is kept and the page is
  // just centred again.
  if (FZoomState == qrZoomToFit || FZoomState == qrZoomToWidth) DoZoomState();
  CenterImage();
}

void TQRXStandardViewer::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  // The modifiers must be exactly Ctrl: Ctrl+Page Up goes to the first page, while with Shift
  // added the key counts as plain Page Up.
  const bool CtrlOnly = Shift == TShiftState{ssCtrl};
  switch (Key) {
    case VK_ESCAPE:
      Close();
      break;
    case VK_PRIOR:
      CtrlOnly ? FirstPageClick(this) : PreviousPageClick(this);
      break;
    case VK_NEXT:
      CtrlOnly ? LastPageClick(this) : nextpageClick(this);
      break;
    case VK_HOME:
      FirstPageClick(this);
      break;
    case VK_END:
      LastPageClick(this);
      break;
    default:
      return;
  }
  // A handled key is cleared so that the focused control, such as the thumbnail grid, does not act
  // on it as well. Other keys have returned before this and pass through unchanged.
  Key = 0;
}

void TQRXStandardViewer::ResizeThumb() {
  // Changing the grid's measures or the zoom can trigger its resize handler again; FResizingThumbs
  // makes such nested calls return at once.
  if (!FQRXDocument || !FQRXDocument->DocumentLoaded() || FResizingThumbs) return;
  FResizingThumbs = true;
  auto Done = ScopeGuard([this] { FResizingThumbs = false; });
  ThumbFontHeight = ThumbGrid->Canvas()->TextHeight(QStringLiteral("P"));
  ThumbGrid->SetDefaultColWidth(std::max<Integer>(30, ThumbGrid->Width() - 4));
  const Integer ColW = ThumbGrid->DefaultColWidth();
  ThumbDrawWidth = std::max<Integer>(10, ColW - 20);
  const Extended Pw = FQRXDocument->Pagewidth(), Ph = FQRXDocument->Pageheight();
  // A page without a size would mean a division by zero below. The scope guard releases the flag
  // on this exit as well.
  if (Pw <= 0 || Ph <= 0) return;
  // The measures are taken as those of an upright page and change places for landscape. A grid 124
  // wide gives a column of 120 and a drawing width of 100; a page of 210 by 297 then becomes 141
  // high upright and 71 high in landscape.
  ThumbDrawHeight = Integer(Round(FReportOrientation == poLandscape ? ThumbDrawWidth / Ph * Pw : ThumbDrawWidth / Pw * Ph));
  ThumbGrid->SetDefaultRowHeight(std::max<Integer>(10, ThumbDrawHeight));
  ThumbLeftMargin = Integer(Round((ColW - ThumbDrawWidth) / 2.0));
  ThumbTopMargin = Integer(Round((ThumbGrid->DefaultRowHeight() - ThumbDrawHeight) / 2.0));
  // A fitted zoom is calculated again, as the room beside the grid may have changed; with any
  // other zoom the current page is just selected again.
  if (FZoomState == qrZoomToFit || FZoomState == qrZoomToWidth)
    DoZoomState();
  else
    SelectPage(PageNumber);
}

void TQRXStandardViewer::ThumbGridDrawCell(TObject*, Integer, Integer ARow, const TRect& Rect, TGridDrawState) {
  if (!FQRXDocument) return;
  // Rows and document pages both count from 0, so the row is the page index. The thumbnail gets 10
  // pixels less each way and is drawn 5 pixels in, which leaves a rim around it.
  std::unique_ptr<TBitmap> B(
      FQRXDocument->RenderThumbnail(ARow, TRect(Rect.Left, Rect.Top, Rect.Right - 10, Rect.Bottom - 10)));
  if (B) ThumbGrid->Canvas()->Draw(Rect.Left + 5, Rect.Top + 5, B.get());
}

void TQRXStandardViewer::ThumbGridSelectCell(TObject*, Integer, Integer ARow, bool&) {
  // The flag is set when SelectPage itself moves the row, and then there is nothing to do. When
  // the user picks a row, setting it here keeps SelectPage from moving the grid while it is still
  // changing its selection.
  if (FSelecting) return;
  FSelecting = true;
  auto Clear = ScopeGuard([this] { FSelecting = false; });
  PageNumber = ARow + 1;
  SelectPage(PageNumber);
  UpdateInfo();
}

void TQRXStandardViewer::Image1MouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  if (!FQRXDocument) return;
  String ID, Text;
  Integer Rec = 0;
  // Controls are asked before bands, because a control lies on its band and the band would
  // otherwise hide it. A band click is reported only where no control was hit.
  FQRXDocument->GetControlFromPosition(X, Y, ID, Rec, Text);
  if (!ID.trimmed().isEmpty()) {
    FQRXDocument->FireEvent(etControlClick, ID, Text, Rec + 1);
    return;
  }
  FQRXDocument->GetBandFromPosition(X, Y, ID, Rec, Text);
  if (!ID.isEmpty()) FQRXDocument->FireEvent(etBandClick, ID, Text, Rec);
}

void TQRXStandardViewer::Image1MouseMove(TObject*, TShiftState, Integer X, Integer Y) {
  if (!FQRXDocument) return;
  String ID, Text;
  Integer Rec = 0;
  FQRXDocument->GetControlFromPosition(X, Y, ID, Rec, Text);
  if (!ID.trimmed().isEmpty()) {
    StatusBar->Panels()->Items(3)->SetText(FQRXDocument->GetHint(ID));
    FQRXDocument->FireEvent(etMouseOver, ID, Text, Rec + 1);
  } else {
    StatusBar->Panels()->Items(3)->SetText(String());
    // This is sent for every mouse move over a place without a control, not just once on leaving
    // one, so a handler must expect it repeatedly.
    FQRXDocument->FireEvent(etMouseOut, String(), String(), 0);
  }
}

void TQRXStandardViewer::QRPreviewProgressUpdate(TObject*, Integer Progress) {
  // Both ends of the run clear the panel, so no percentage is left standing there.
  if (Progress == 0 || Progress == 100) {
    StatusBar->Panels()->Items(0)->SetText(String());
    return;
  }
  // Small steps are skipped to spare the status bar: after 20 was shown, 24 is ignored and 25
  // appears.
  if (Progress < LastProgress + 5) return;
  StatusBar->Panels()->Items(0)->SetText(IntToStr(Progress) + QStringLiteral("%"));
  LastProgress = Progress;
}
