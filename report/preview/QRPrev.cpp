// The standard preview form, its text-search dialog and the printing progress window.
#include "report/preview/QRPrev.h"

#include <map>

#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/rtl/Filer.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ResStrings.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRPrnSu.h"
#include "report/core/QRSearch.h"

// Runs the report preview window over a TQRPrinter: page view, thumbnails, text search, loading,
// saving and printing. AfterConstruction reads the layout and then calls Setup, which binds the
// printer and takes the initial look from the report, its controller or fixed defaults. Page
// notices then arrive in QRPreviewPageAvailable, which refreshes counters, thumbnails and buttons,
// while the navigation buttons and keys go through SelectPage. Several commands are first offered
// to the report's own handler through Fire and run here only if it declines. Printer setup holds
// print requests back until its whole choice has been passed on, and closing detaches the printer
// before the form is freed.
IMPLEMENT_CLASS(TSearchDlg, TForm)
IMPLEMENT_CLASS(TQRStandardPreview, TForm)
PUBLISHED_BEGIN(TQRStandardPreview)
  PUBLISH_COMPONENT(ToolBar1);
  PUBLISH_COMPONENT(ZoomFit);
  PUBLISH_COMPONENT(ZoomToWidth);
  PUBLISH_COMPONENT(Zoom100);
  PUBLISH_COMPONENT(ZoomPickButton);
  PUBLISH_COMPONENT(FirstPage);
  PUBLISH_COMPONENT(PreviousPage);
  PUBLISH_COMPONENT(nextPage);
  PUBLISH_COMPONENT(LastPage);
  PUBLISH_COMPONENT(GotoPageButton);
  PUBLISH_COMPONENT(FindButton);
  PUBLISH_COMPONENT(copybutton);
  PUBLISH_COMPONENT(PrintSetup);
  PUBLISH_COMPONENT(Print);
  PUBLISH_COMPONENT(LoadReport);
  PUBLISH_COMPONENT(SaveReport);
  PUBLISH_COMPONENT(CancelButton);
  PUBLISH_COMPONENT(ExitButton);
  PUBLISH_COMPONENT(Tabs);
  PUBLISH_COMPONENT(TabThumbs);
  PUBLISH_COMPONENT(TabSearchResult);
  PUBLISH_COMPONENT(ThumbGrid);
  PUBLISH_COMPONENT(GroupBox1);
  PUBLISH_COMPONENT(SearchTextLabel);
  PUBLISH_COMPONENT(SearchResultBox);
  PUBLISH_COMPONENT(QRPreview);
  PUBLISH_COMPONENT(StatusBar);
  PUBLISH_COMPONENT(Zoommenu);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(FormCloseQuery);
  PUBLISH_METHOD(FormKeyDown);
  PUBLISH_METHOD(FormResize);
  PUBLISH_METHOD(ZoomToFitClick);
  PUBLISH_METHOD(ZoomToWidthClick);
  PUBLISH_METHOD(ZoomTo100Click);
  PUBLISH_METHOD(ZoomPickButtonClick);
  PUBLISH_METHOD(N50Click);
  PUBLISH_METHOD(FirstPageClick);
  PUBLISH_METHOD(PrevPageClick);
  PUBLISH_METHOD(NextPageClick);
  PUBLISH_METHOD(LastPageClick);
  PUBLISH_METHOD(GotoPageButtonClick);
  PUBLISH_METHOD(FindButtonClick);
  PUBLISH_METHOD(SearchResultBoxClick);
  PUBLISH_METHOD(copybuttonClick);
  PUBLISH_METHOD(PrintSetupClick);
  PUBLISH_METHOD(PrintClick);
  PUBLISH_METHOD(LoadClick);
  PUBLISH_METHOD(SaveClick);
  PUBLISH_METHOD(CancelButtonClick);
  PUBLISH_METHOD(ExitClick);
  PUBLISH_METHOD(ThumbGridDrawCell);
  PUBLISH_METHOD(ThumbGridSelectCell);
  PUBLISH_METHOD(ThumbGridResize);
  PUBLISH_METHOD(QRPreviewPageAvailable);
  PUBLISH_METHOD(QRPreviewProgressUpdate);
  PUBLISH_METHOD(QRPreviewMouseDown);
  PUBLISH_METHOD(QRPreviewMouseMove);
  PUBLISH_METHOD(QRPreviewHyperlink);
PUBLISHED_END

namespace {
// The preview's texts: English, or the program's language (framework/rtl/ResStrings.h).
String S(const char* Utf8) { return LoadResString(QString::fromUtf8(Utf8)); }

// The constant exists for its initialiser, which registers the table while the program starts. The
// left text is the lookup key and must match the string given to S() or the layout's caption
// exactly, down to the trailing blank of "Report Preview : ". Placeholders such as %d and %s have
// to keep their order in the translation, because Format fills them by position.
const int PreviewTextsRu =
    RegisterResStrings("ru", {
                                 // The window, its tool bar (the layout's captions), tabs and status line.
                                 {u"Report Preview : ", u"Предварительный просмотр: "},
                                 {u"Fit", u"Целиком"},
                                 {u"Width", u"Ширина"},
                                 {u"Zoom", u"Масштаб"},
                                 {u"Go to", u"Перейти"},
                                 {u"Find", u"Найти"},
                                 {u"Copy", u"Копия"},
                                 {u"Setup", u"Принтер"},
                                 {u"Print", u"Печать"},
                                 {u"Load", u"Открыть"},
                                 {u"Save", u"Сохранить"},
                                 {u"Cancel", u"Отмена"},
                                 {u"&Close", u"&Закрыть"},
                                 {u"ThumbNails", u"Миниатюры"},
                                 {u"Search Results", u"Результаты поиска"},
                                 {u"Search Text", u"Искомый текст"},
                                 {u"Page", u"Страница"},
                                 {u"of", u"из"},
                                 {u"No matching text", u"Текст не найден"},
                                 // The buttons' hints.
                                 {u"Zoom to fit", u"Страница целиком"},
                                 {u"Zoom to width", u"По ширине страницы"},
                                 {u"100% Size", u"Масштаб 100%"},
                                 {u"First page", u"Первая страница"},
                                 {u"Next page", u"Следующая страница"},
                                 {u"Previous page", u"Предыдущая страница"},
                                 {u"Last page", u"Последняя страница"},
                                 {u"Select a Page", u"Перейти к странице"},
                                 {u"Search for Text", u"Поиск текста"},
                                 {u"Printer setup", u"Настройка принтера"},
                                 {u"Save report", u"Сохранить отчёт"},
                                 {u"Load report", u"Открыть отчёт"},
                                 {u"Close Preview", u"Закрыть просмотр"},
                                 {u"Cancel the report", u"Прервать построение отчёта"},
                                 {u"Copy page to clipboard", u"Копировать страницу в буфер обмена"},
                                 {u"Set Display Zoom", u"Выбрать масштаб"},
                                 // The find dialog.
                                 {u"Match case", u"С учётом регистра"},
                                 {u"Search", u"Найти"},
                                 // Going to a page, and the messages.
                                 {u"Select a page from 1 to %d", u"Выберите страницу от 1 до %d"},
                                 {u"Enter page number", u"Введите номер страницы"},
                                 {u"File does not exist", u"Файл не существует"},
                                 {u"The file is read-only or in use - save abandoned.",
                                  u"Файл доступен только для чтения или занят: отчёт не сохранён."},
                                 {u"No export filter handles the extension \"%s\". Save the report as \"%s\"?",
                                  u"Файлы с расширением «%s» сохранять не умею. Сохранить отчёт как «%s»?"},
                                 {u"The report is still executing", u"Отчёт ещё строится"},
                             });

// X is both input and output: it moves on by the width plus one, so calls in a row place buttons
// side by side. The owner frees the button.
TSpeedButton* NewButton(TComponent* Owner, TWinControl* Parent, const char* Name, const char* Caption, const char* Hint,
                        Integer& X, Integer Width = 44) {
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
// The print dialog for a printer of no report; its choices in U as the report's printer setup keeps them.
bool RunPrintDialog(TQRPrinter* P, TVadidOroPrinterSettings& U) {
  TQRPrintDialog D(nullptr);
  D.SetOptions(TPrintDialogOptions{poPageNums, poWarning});
  D.SetMinPage(1);
  // At least 1, so a printer without pages still offers the valid range from 1 to 1.
  D.SetMaxPage(std::max<Integer>(1, P->PageCount()));
  D.SetFromPage(1);
  D.SetToPage(std::max<Integer>(1, P->PageCount()));
  D.SetCopies(P->Copies());
  D.SetCollate(P->Collate());
  // Cancelling leaves U untouched, and the caller then applies nothing.
  if (!D.Execute()) return false;
  U.CustomBinCode = D.OutputBin();
  U.Collate = D.Collate();
  U.ColorOption = D.ColorOption();
  U.PrintQuality = D.PrintQuality();
  U.Copies = D.Copies();
  U.Duplex = D.Duplex();
  U.ExtendedDuplex = D.DuplexCode();
  // Both ends stay 0 unless the user chose a page range: pages 2 to 5 give 2 and 5, any other
  // choice gives 0 and 0.
  const bool Range = D.PrintRange() == prPageNums;
  U.FirstPage = Range ? D.FromPage() : 0;
  U.LastPage = Range ? D.ToPage() : 0;
  return true;
}

// What the print dialog left goes into the printer's device-mode wrapper and page range. Codes below 13 are
// bins of the table, higher ones the driver's own.
void ApplyUserSettings(TQRPrinter* P, const TVadidOroPrinterSettings& U) {
  TPrinterSettings* W = P->Settings();
  // Code 4 becomes a bin of the table, code 256 is kept as a custom code. A negative code fails
  // the first test and goes the custom way too, so it is never cast to TQRBin.
  if (U.CustomBinCode >= 0 && U.CustomBinCode < 13) {
    W->UseCustomBinCode = false;
    W->SetOutputBin(TQRBin(U.CustomBinCode));
  } else {
    W->UseCustomBinCode = true;
    W->CustomBinCode = U.CustomBinCode;
  }
  W->Collate = U.Collate;
  W->ColorOption = U.ColorOption;
  W->PrintQuality = U.PrintQuality;
  // The copy count is held by the settings wrapper and by the printer itself, and RunPrintDialog
  // starts from the printer's count, so both are set.
  W->SetCopies(U.Copies);
  P->SetCopies(U.Copies);
  W->SetDuplex(U.Duplex);
  W->ExtendedDuplex = U.ExtendedDuplex;
  // Only codes above 1 turn the extended code on; 0 and 1 leave the flag off.
  W->UseExtendedDuplex = U.ExtendedDuplex > 1;
  // Written even when both are 0, so the range of an earlier setup does not linger.
  P->SetFirstPage(U.FirstPage);
  P->SetLastPage(U.LastPage);
}
}  // namespace

// The report of the most recently created preview (nil when its printer has no report).
static TCustomVadidOro* QRLastPreviewReport = nullptr;

namespace {
// Several previews may be open at once: the layout reader names each after the first one it finds by name.
const int PreviewFinder = RegisterFindGlobalComponentProc([](const String& Name) -> TComponent* {
  // The cast drops a component that has the right name but is no preview. Without an Application
  // the result is simply nil.
  TComponent* C = Application ? Application->FindComponent(Name) : nullptr;
  return dynamic_cast<TQRStandardPreview*>(C);
});
}  // namespace

// ---- search dialog ---------------------------------------------------------------------------------------------

TSearchDlg::TSearchDlg(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsDialog);
  // Without border icons there is no close box, so the dialog is meant to end through its two
  // buttons or the keys mapped to them, which set the cancel flag first.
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
  // NewButton advances X: the first button starts at 160, the second at 160 + 74 + 1 = 235 and
  // ends at 309, inside the client width of 320.
  Integer X = 160;
  SpeedButton2 = NewButton(this, this, "SpeedButton2", "Search", "", X, 74);
  SpeedButton1 = NewButton(this, this, "SpeedButton1", "Cancel", "", X, 74);
  // NewButton puts its buttons at the top edge, as for a tool bar; here they belong below the
  // check box.
  SpeedButton2->SetTop(74);
  SpeedButton1->SetTop(74);
  // The flag is set before Close because GetTextSearch reads it as soon as ShowModal returns.
  SpeedButton2->OnClick = [this](TObject*) {
    cancel = false;
    Close();
  };
  SpeedButton1->OnClick = [this](TObject*) {
    cancel = true;
    Close();
  };
  // Enter searches and Escape cancels from anywhere in the dialog (its buttons cannot take the focus).
  SetKeyPreview(true);
  OnKeyDown = [this](TObject*, Word& Key, TShiftState Shift) {
    // With Shift, Ctrl or Alt held the key is left to the focused control.
    if (Shift != TShiftState()) return;
    if (Key == VK_RETURN) {
      // A zeroed key counts as handled, so the edit field does not receive it as well.
      Key = 0;
      SpeedButton2->Click();
    } else if (Key == VK_ESCAPE) {
      Key = 0;
      SpeedButton1->Click();
    }
  };
}

// ---- standard preview ----------------------------------------------------------------------------------------

TQRStandardPreview::TQRStandardPreview(TComponent* AOwner, TQRPrinter* aQRPrinter)
    : TForm(AOwner), FQRPrinter(aQRPrinter), InitZoom(qrZoom100) {}

TQRStandardPreview* TQRStandardPreview::CreatePreview(TComponent* AOwner, TQRPrinter* aQRPrinter) {
  return NewObject<TQRStandardPreview>(AOwner, aQRPrinter);
}

// Setup uses the child controls straight away, and they exist only after the inherited call has
// read the layout. The constructor itself therefore just stores the printer and a default zoom.
void TQRStandardPreview::AfterConstruction() {
  // The layout first (and FormCreate with it), then the printer.
  TForm::AfterConstruction();
  Setup();
}

void TQRStandardPreview::FormCreate(TObject*) {
  // The layout's texts give way to the engine's own; the tool bar's captions are keys of its texts.
  for (Integer I = 0; I < ToolBar1->ButtonCount(); ++I) {
    TToolButton* B = ToolBar1->Buttons(I);
    // The caption serves as its own key, so the layout has to carry the English texts: "Fit" turns
    // into "Целиком" in a Russian program.
    B->SetCaption(LoadResString(B->Caption()));
  }
  TabThumbs->SetCaption(S("ThumbNails"));
  TabSearchResult->SetCaption(S("Search Results"));
  GroupBox1->SetCaption(S("Search Text"));
  const std::pair<TControl*, const char*> Hints[] = {{ZoomFit, "Zoom to fit"},
                                                     {ZoomToWidth, "Zoom to width"},
                                                     {Zoom100, "100% Size"},
                                                     {FirstPage, "First page"},
                                                     {nextPage, "Next page"},
                                                     {PreviousPage, "Previous page"},
                                                     {LastPage, "Last page"},
                                                     {GotoPageButton, "Select a Page"},
                                                     {FindButton, "Search for Text"},
                                                     {PrintSetup, "Printer setup"},
                                                     {Print, "Print"},
                                                     {SaveReport, "Save report"},
                                                     {LoadReport, "Load report"},
                                                     {ExitButton, "Close Preview"},
                                                     {CancelButton, "Cancel the report"},
                                                     {copybutton, "Copy page to clipboard"},
                                                     {ZoomPickButton, "Set Display Zoom"}};
  for (const auto& H : Hints) {
    H.first->SetHint(S(H.second));
    H.first->SetShowHint(true);
  }
  // The page image's hyperlink event is not one of the layout's.
  QRPreview->SetOnHyperlink([this](TObject* Sender, TQRHyperlinkEventType T, const String& Link, bool& Handled) {
    QRPreviewHyperlink(Sender, T, Link, Handled);
  });
  // A narrow window wraps the buttons onto more rows.
  ToolBar1->SetAutoSize(true);
  SetCaption(S("Report Preview : "));
  ExitButton->SetCaption(S("&Close"));
  // There is nothing to cancel until a page notice arrives; QRPreviewPageAvailable enables the
  // button then.
  CancelButton->SetEnabled(false);
  ZoomPickButton->SetEnabled(true);
}

// Takes the look from one of three sources: the controller attached to the report, the report's
// own preview properties, or fixed defaults when the printer has no report. Each source must fill
// ShowThumbs, ShowSearch and, where it has one, InitZoom before the second half reads them for the
// tabs and the zoom.
void TQRStandardPreview::Setup() {
  pageSelected = false;
  QRPreview->SetQRPrinter(FQRPrinter);
  // The screen resolution is kept for LinkEvent, which needs it to place the mouse on the page; 1
  // stands in when there is no printer.
  udpifact = FQRPrinter ? FQRPrinter->CurrentScreenDPI() : 1;
  Integer ZoomValue = 100;
  if (TCustomVadidOro* R = Report()) {
    QRLastPreviewReport = R;
    if (TQRPreviewController* C = R->PreviewSetup) {
      SetupFromController(C);
    } else {
      SetFormStyle(R->PrevFormStyle());
      ShowThumbs = R->PrevShowThumbs();
      ShowSearch = R->PrevShowSearch();
      InitZoom = R->PrevInitialZoom();
      FReportTitle = R->ReportTitle();
      FQRPrinter->SetTitle(FReportTitle);
      FReportOrientation = R->Page()->Orientation();
      SetWindowState(R->PreviewInitialState());
      if (R->PreviewInitialState() != wsMaximized)
        SetBounds(R->PreviewLeft(), R->PreviewTop(), R->PreviewWidth(), R->PreviewHeight());
    }
    ZoomValue = R->Zoom();
    // The handler is told after the window has its look but before thumbnails and zoom are set.
    // The result is ignored, as there is no built-in action to replace.
    Fire(spOpen, String());
  } else {
    QRLastPreviewReport = nullptr;
    SetWindowState(wsMaximized);
    ShowThumbs = ShowSearch = true;
  }
  if (FQRPrinter) FQRPrinter->SetOrientation(FReportOrientation);
  if (FQRPrinter && !FQRPrinter->Title().isEmpty()) SetCaption(S("Report Preview : ") + FQRPrinter->Title());
  LastProgress = 0;
  // Trouble with the grid or the tabs must not keep the preview from opening, so it is swallowed;
  // the steps after the failing one in this block are then skipped.
  try {
    // The grid keeps one row even without pages, the same minimum that QRPreviewPageAvailable
    // applies.
    ThumbGrid->SetRowCount(1);
    Tabs->SetVisible(ShowThumbs || ShowSearch);
    if (Tabs->Visible() && FQRPrinter && FQRPrinter->PageCount() > 0) ThumbGrid->SetRowCount(FQRPrinter->PageCount());
    TabThumbs->SetTabVisible(ShowThumbs);
    FindButton->SetVisible(ShowSearch);
    if (!ShowSearch) TabSearchResult->SetTabVisible(false);
  } catch (...) {
  }
  ResizeThumb();
  // Fitting modes compute their own zoom. The last branch uses the report's zoom, which is 100
  // when there is no report.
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
  // A printer that finished before the window opened has its pages already, so the page notice is
  // called by hand to show the first page and enable the buttons.
  if (FQRPrinter && FQRPrinter->Status() == mpFinished) QRPreviewPageAvailable(this, FQRPrinter->PageCount());
}

// Reads the controller once and keeps no pointer to it, so later changes to the controller do not
// reach an open preview.
void TQRStandardPreview::SetupFromController(TQRPreviewController* C) {
  SetFormStyle(C->PrevWinStyle);
  ShowThumbs = C->ShowThumbs;
  ShowSearch = C->ShowFindButton;
  InitZoom = TQRZoomState(C->PrevInitZoom);
  SetWindowState(C->PrevInitState);
  if (C->PrevInitState != wsMaximized) SetBounds(C->PrevInitLeft, C->PrevInitTop, C->prevInitWidth, C->prevInitHeight);
  if (TCustomVadidOro* R = Report()) {
    FReportTitle = R->ReportTitle();
    FQRPrinter->SetTitle(FReportTitle);
    FReportOrientation = R->Page()->Orientation();
  }
  // ExitButton is not in the table, so the controller cannot hide the way out of the window.
  const std::pair<TControl*, bool> Shown[] = {
      {LoadReport, C->ShowLoadReportButton},   {SaveReport, C->ShowSaveReportButton},
      {CancelButton, C->ShowCancelButton},     {Print, C->ShowPrintButton},
      {PrintSetup, C->ShowPrintSetupButton},   {FindButton, C->ShowFindButton},
      {GotoPageButton, C->ShowGotoButton},     {ZoomPickButton, C->ShowZoomPickButton},
      {Zoom100, C->ShowZoom100Button},         {ZoomFit, C->ShowZoomFitButton},
      {ZoomToWidth, C->ShowZoomToWidthButton}, {FirstPage, C->ShowFirstButton},
      {PreviousPage, C->ShowPrevButton},       {nextPage, C->ShowNextButton},
      {LastPage, C->ShowLastButton},           {copybutton, C->ShowCopyButton}};
  for (const auto& B : Shown) B.first->SetVisible(B.second);
  // Starts from the icons the form has and only removes: a flag that is set does not add an icon
  // missing from the layout.
  TBorderIcons Icons = BorderIcons();
  if (!C->ShowMinimise) Icons.Exclude(biMinimize);
  if (!C->ShowMaximise) Icons.Exclude(biMaximize);
  if (!C->ShowSysMenu) Icons.Exclude(biSystemMenu);
  SetBorderIcons(Icons);
}

TQRStandardPreview::~TQRStandardPreview() {
  // The printer outlives the form; it must not post to a freed window.
  if (QRPreview && QRPreview->QRPrinter() && QRPreview->QRPrinter()->Client() == QRPreview) {
    // Reached only while this form's page view is still the printer's client. If another view has
    // taken over, its link must stay.
    QRPreview->QRPrinter()->SetClient(nullptr);
  }
}

// A resize can arrive before the layout has created the page view. UpdateZoom recalculates a
// fitting zoom for the new size, so the shown percentage is refreshed after it.
void TQRStandardPreview::FormResize(TObject*) {
  if (!QRPreview) return;
  QRPreview->UpdateZoom();
  ShowZoomInfo();
}

void TQRStandardPreview::ZoomPickButtonClick(TObject*) {
  // Popup expects screen coordinates, so the middle of the button is converted first.
  const TPoint P = ZoomPickButton->ClientToScreen(TPoint(ZoomPickButton->Width() / 2, ZoomPickButton->Height() / 2));
  Zoommenu->Popup(P.X, P.Y);
}

void TQRStandardPreview::ThumbGridResize(TObject*) { ResizeThumb(); }

// The link shares status panel 2 with the zoom, so the next ShowZoomInfo replaces it.
void TQRStandardPreview::QRPreviewHyperlink(TObject*, TQRHyperlinkEventType, const String& Link, bool&) {
  StatusBar->Panels()->Items(2)->SetText(Link);
}

// Mouse presses and moves both end here. The page number, zoom and screen resolution go along so
// that the position in the window can be related to the report page; Click tells a press from a
// move.
void TQRStandardPreview::LinkEvent(bool Click, Integer X, Integer Y) {
  QRPreviewLinkMouse(Report(), QRPreview->PageNumber(), QRPreview->Zoom(), udpifact, X, Y, Click);
}

void TQRStandardPreview::QRPreviewMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  LinkEvent(true, X, Y);
}

void TQRStandardPreview::QRPreviewMouseMove(TObject*, TShiftState, Integer X, Integer Y) { LinkEvent(false, X, Y); }
// Worked out anew on every call, so it follows FQRPrinter and gives nil once FormClose has cleared
// it. Callers must expect nil: it also stands for a printer showing a saved report with no report
// behind it.
TCustomVadidOro* TQRStandardPreview::Report() const {
  return FQRPrinter ? dynamic_cast<TCustomVadidOro*>(FQRPrinter->ParentReport()) : nullptr;
}

// True means the report's handler did the work and the caller must skip its own action; without a
// report or a handler it is false. The callers pass Command through S(), so the handler sees the
// translated word and can rely only on Type to tell commands apart.
bool TQRStandardPreview::Fire(TStandPrevEventType Type, const String& Command) {
  TCustomVadidOro* R = Report();
  if (!R || !R->OnStandPrevEvent) return false;
  bool Handled = false;
  // Calling a copy keeps the handler alive even if it replaces the report's event while it runs.
  TQRStandPrevEvent Handler = R->OnStandPrevEvent;
  Handler(this, Type, Command, Handled);
  return Handled;
}

void TQRStandardPreview::Show() {
  ShowAboveModal(this);
  UpdateInfo();
}

void TQRStandardPreview::ShowZoomInfo() {
  StatusBar->Panels()->Items(2)->SetText(S("Zoom") + QStringLiteral(" ") + IntToStr(QRPreview->Zoom()) +
                                         QStringLiteral("%"));
}

// Reads the current state each time, so it may be called at any moment: page 3 of 12 pages gives
// "Page 3 of 12", and without a printer the total is 0.
void TQRStandardPreview::UpdateInfo() {
  const Integer Count = FQRPrinter ? FQRPrinter->PageCount() : 0;
  StatusBar->Panels()->Items(1)->SetText(S("Page") + QStringLiteral(" ") + IntToStr(QRPreview->PageNumber()) +
                                         QStringLiteral(" ") + S("of") + QStringLiteral(" ") + IntToStr(Count));
  StatusBar->Panels()->Items(3)->SetText(FReportTitle);
  ShowZoomInfo();
}

// Ignores the page number it is given and reads the printer's count instead, so repeated or late
// notices do no harm. Setup and LoadFrom call it directly for pages that are already there.
void TQRStandardPreview::QRPreviewPageAvailable(TObject*, Integer) {
  if (!FQRPrinter) return;
  CancelButton->SetEnabled(true);
  UpdateInfo();
  ThumbGrid->SetRowCount(std::max<Integer>(1, FQRPrinter->PageCount()));
  ThumbGrid->Invalidate();
  // Page 1 is shown once; later notices leave the user on the page being read. LoadFrom clears the
  // flag to start over.
  if (!pageSelected) {
    SelectPage(1);
    pageSelected = true;
  }
  // FirstPage stands for the whole group: once it is enabled, the loop is not run again for each
  // new page.
  if (FQRPrinter->PageCount() > 0 && !FirstPage->Enabled())
    for (TToolButton* B : {FirstPage, nextPage, PreviousPage, LastPage, copybutton, ZoomPickButton})
      B->SetEnabled(true);
  if (FQRPrinter->Status() == mpFinished) {
    // The run still tidies up after its last page until its report is available again, and a report that is not
    // available ignores Print: the buttons wait for the report's own notice that the run has ended.
    const TCustomVadidOro* R = Report();
    if (!R || R->Available())
      for (TToolButton* B : {PrintSetup, Print, SaveReport, LoadReport, FindButton, GotoPageButton}) B->SetEnabled(true);
    CancelButton->SetEnabled(false);
  }
  // A limit of 0 means none. With a limit of 5 the run is stopped at the notice that finds five
  // pages, using the same pair of steps as CancelButtonClick: the mark on the report first, then
  // the printer.
  if (TCustomVadidOro* R = Report())
    if (R->PagesInPreview() != 0 && R->PagesInPreview() == FQRPrinter->PageCount()) {
      R->UserCancel = true;
      FQRPrinter->Cancel();
    }
}

void TQRStandardPreview::QRPreviewProgressUpdate(TObject*, Integer Progress) {
  // Repaints the status line only for steps of at least 5: after 0 a value of 4 is skipped and 5
  // is shown, then the next one shown is 10 or more.
  if (Progress < LastProgress + 5) return;
  StatusBar->Panels()->Items(0)->SetText(IntToStr(Progress) + QStringLiteral("%"));
  LastProgress = Progress;
}

void TQRStandardPreview::ZoomToFitClick(TObject*) {
  // Waiting messages, such as the painting of the pressed button, are worked off before the
  // possibly slow redraw of the page. The other two zoom buttons do the same.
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

// The menu items share this handler because the zoom is part of the component name: "N50" loses
// its first letter and gives 50. A name without a number after the first letter leaves the zoom
// alone, so renaming an item changes what it does.
void TQRStandardPreview::N50Click(TObject* Sender) {
  auto* Item = dynamic_cast<TComponent*>(Sender);
  if (!Item) return;
  bool Ok = false;
  const Integer Z = Item->Name().mid(1).toInt(&Ok);
  if (Ok) QRPreview->SetZoom(Z);
  UpdateInfo();
}

// The common way to change page. The number goes to the page view as it is, for instance 0 from
// Previous on page 1; the range test here only decides whether the thumbnail row follows.
// Exceptions end here, so navigation keys and buttons do not raise.
void TQRStandardPreview::SelectPage(Integer aPageNumber) {
  try {
    QRPreview->SetPageNumber(aPageNumber);
    UpdateInfo();
    if (FQRPrinter && aPageNumber >= 1 && aPageNumber <= FQRPrinter->PageCount() &&
        aPageNumber <= ThumbGrid->RowCount() && !FSelecting) {
      // Moving the row makes the grid call ThumbGridSelectCell, which would set the page a second
      // time; the flag makes it return at once. The inner catch lets Clear run after a failure
      // too, otherwise clicks on thumbnails would stay without effect.
      FSelecting = true;
      auto Clear = [this] { FSelecting = false; };
      try {
        // Rows count from 0 and pages from 1, so page 3 is row 2.
        ThumbGrid->SetRow(aPageNumber - 1);
      } catch (...) {
      }
      Clear();
    }
  } catch (...) {
  }
}

void TQRStandardPreview::FirstPageClick(TObject*) { SelectPage(1); }
void TQRStandardPreview::PrevPageClick(TObject*) { SelectPage(QRPreview->PageNumber() - 1); }
void TQRStandardPreview::NextPageClick(TObject*) { SelectPage(QRPreview->PageNumber() + 1); }
void TQRStandardPreview::LastPageClick(TObject*) {
  if (!FQRPrinter) return;
  // While the run goes on, the newest page is left out: with 8 pages so far this goes to page 7,
  // and to page 8 once the printer has finished.
  SelectPage(FQRPrinter->Status() == mpFinished ? FQRPrinter->PageCount() : FQRPrinter->PageCount() - 1);
}

void TQRStandardPreview::GotoPageButtonClick(TObject*) {
  if (!FQRPrinter) return;
  // The current page is both the proposal and the fallback, so cancelling the query selects the
  // same page again.
  const String Default = IntToStr(QRPreview->PageNumber());
  String Value = Default;
  if (!InputQuery(Format(S("Select a page from 1 to %d"), {FQRPrinter->PageCount()}), S("Enter page number"), Value))
    Value = Default;
  bool Ok = false;
  Integer P = Value.trimmed().toInt(&Ok);
  // Text that is no number and numbers out of range lead to page 1: with 12 pages that holds for
  // "x", "0" and "13".
  if (!Ok || P < 1 || P > FQRPrinter->PageCount()) P = 1;
  SelectPage(P);
}

// The results are set only when true is returned. The dialog is a local object that outlives
// ShowModal, so its fields can still be read after it has closed; the pointer then frees it.
bool TQRStandardPreview::GetTextSearch(bool& MatchCase, String& AText) {
  std::unique_ptr<TSearchDlg> D(new TSearchDlg(QRPreview));
  D->ShowModal();
  if (D->cancel) return false;
  MatchCase = D->GetCase();
  AText = D->GetSearchText();
  return true;
}

void TQRStandardPreview::FindButtonClick(TObject*) {
  // The page count and the pages are still changing during a run, so no search starts then.
  if (!FQRPrinter || FQRPrinter->Status() == mpBusy) return;
  bool MatchCase = false;
  String Text;
  if (!GetTextSearch(MatchCase, Text)) return;
  SearchResultBox->SetEnabled(true);
  SearchResultBox->Items()->Clear();
  SearchTextLabel->SetCaption(Text);
  for (Integer P = 1; P <= FQRPrinter->PageCount(); ++P) {
    // Each page is handed over as an object to be freed here, so just one is held at a time.
    std::unique_ptr<TMetafile> M(FQRPrinter->GetPage(P));
    // The page number is stored in the item's object slot as a cast integer. It is no real object
    // and must not be dereferenced or freed; SearchResultBoxClick casts it back.
    if (M && FindTextInMetafile(Text, M.get(), MatchCase))
      SearchResultBox->Items()->AddObject(S("Page") + QStringLiteral(" ") + IntToStr(P),
                                          reinterpret_cast<TObject*>(NativeInt(P)));
  }
  // The message line carries no page number, so the list is disabled to keep it from being
  // clicked; the next search enables it again.
  if (SearchResultBox->Items()->Count() == 0) {
    SearchResultBox->Items()->Add(S("No matching text"));
    SearchResultBox->SetEnabled(false);
  }
  Tabs->SetActivePage(TabSearchResult);
}

void TQRStandardPreview::SearchResultBoxClick(TObject*) {
  const Integer I = SearchResultBox->ItemIndex();
  Integer P = 1;
  if (I >= 0 && I < SearchResultBox->Items()->Count())
    P = Integer(reinterpret_cast<NativeInt>(SearchResultBox->Items()->Objects(I)));
  // No selection, and an entry without a stored number, which reads as 0, both lead to page 1.
  SelectPage(P >= 1 ? P : 1);
}

void TQRStandardPreview::copybuttonClick(TObject*) {
  if (Fire(spCopy, S("Copy"))) return;
  // A page view without a picture leaves the clipboard as it was.
  if (TMetafile* M = QRPreview->PreviewImage()->Metafile()) Clipboard()->Assign(M);
}

void TQRStandardPreview::PrintSetupClick(TObject*) {
  if (Fire(spPrintSetup, S("PrintSetup")) || !FQRPrinter) return;
  // Once the dialog has closed, its choice reaches the report printer, the report and the report's own settings
  // one after the other, and the report printer lets the waiting messages run while it reads its printer again.
  // A "Print" the user clicked as the dialog closed waits until the whole choice is in: run in between, it
  // printed with the copies and the page range taken and the collation not yet.
  if (FTakingPrintSetup) return;  // no second dialog over a choice half taken
  FTakingPrintSetup = true;
  FPrintsWaiting = 0;
  bool PrintNow = false;
  {
    // The guard clears the flag even if the setup raises; otherwise Print would only count clicks
    // from then on. The block has to end before the loop below, because PrintClick does nothing
    // but count while the flag is set.
    auto Taken = ScopeGuard([this] { FTakingPrintSetup = false; });
    PrintNow = TakePrintSetup();
  }
  // One click that waited plus a report that wants printing after setup make two runs. The number
  // is taken before the first run, so the loop does not depend on the counter while printing.
  for (Integer N = FPrintsWaiting + (PrintNow ? 1 : 0); N > 0; --N) PrintClick(this);
  FPrintsWaiting = 0;
}

// Runs the print dialog and takes its choice; true when the report asks to be printed after its setup.
bool TQRStandardPreview::TakePrintSetup() {
  FQRPrinter->PlatformPrinter()->Refresh();
  TCustomVadidOro* R = Report();
  if (!R) {
    // A printer of no report (a saved report shown on its own): the dialog straight onto the printer.
    TVadidOroPrinterSettings U;
    if (!RunPrintDialog(FQRPrinter, U)) return false;
    ApplyUserSettings(FQRPrinter, U);
    return false;
  }
  R->PrinterSetup();
  // A Tag other than 0 after the setup means there is no choice to take over, so the printer and
  // the settings stay as they are.
  if (R->Tag() != 0) return false;
  // The printer is switched first, so that bin, duplex and copies are then applied to the chosen
  // printer and not to the previous one.
  FQRPrinter->SetPrinterIndex(R->PrinterSettings()->PrinterIndex);
  TVadidOroPrinterSettings* U = R->UserPrinterSettings.get();
  ApplyUserSettings(FQRPrinter, *U);
  // Copies the choice into the settings object that a later run starts from. Whether the bin is a
  // custom code or one of the table is asked of the printer, because ApplyUserSettings has just
  // decided that; this is why Keep must run after it.
  auto Keep = [this, U](TVadidOroPrinterSettings* Own) {
    Own->UseCustomBinCode = FQRPrinter->UseCustomBinCode();
    if (Own->UseCustomBinCode)
      Own->CustomBinCode = U->CustomBinCode;
    else
      Own->OutputBin = FQRPrinter->OutputBin();
    Own->Collate = U->Collate;
    Own->ColorOption = U->ColorOption;
    Own->PrintQuality = U->PrintQuality;
    Own->Copies = U->Copies;
    Own->Duplex = U->Duplex;
    Own->ExtendedDuplex = U->ExtendedDuplex;
    Own->FirstPage = U->FirstPage;
    Own->LastPage = U->LastPage;
  };
  // A report of a composite document: the composite keeps the choice for its next run.
  if (auto* C = dynamic_cast<TQRCompositeReport*>(R->ParentComposite)) {
    Keep(C->PrinterSettings());
    // A single report of a composite is not printed from here, whatever its PrintAfterSetup says.
    return false;
  }
  // After a saved file has been loaded the pages no longer come from this report, so its own
  // settings are left alone.
  if (!QRReportLoaded) Keep(R->PrinterSettings());
  return R->PrintAfterSetup;
}

void TQRStandardPreview::PrintClick(TObject*) {
  // Clicks during a setup are only counted; PrintSetupClick runs them once the choice is complete.
  if (FTakingPrintSetup) {
    ++FPrintsWaiting;
    return;
  }
  // The disabled button also locks the window: FormClose refuses to close while it is off, so the
  // form is not freed under a running print.
  ExitButton->SetEnabled(false);
  // The destructor enables the button again on every way out, including the early return below and
  // an exception.
  struct TReenable {
    TToolButton* B;
    ~TReenable() { B->SetEnabled(true); }
  } Reenable{ExitButton};
  if (Fire(spPrint, S("Print")) || !FQRPrinter) return;
  auto* R = dynamic_cast<TVadidOro*>(FQRPrinter->ParentReport());
  // A live report prints itself. A loaded file, or a printer whose parent is no TVadidOro, has
  // only the pages held by the printer, so the printer prints those.
  if (!QRReportLoaded && R) {
    R->Print();
    // If the page view has no printer after the run, it is connected to the one the report holds
    // now.
    if (!QRPreview->QRPrinter() && R->QRPrinter()) QRPreview->SetQRPrinter(R->QRPrinter());
  } else {
    FQRPrinter->Print();
  }
}

// The caller must make sure there is a printer, as LoadClick does. Nothing of the form is changed
// before Load has succeeded, which is why title, page and orientation follow it.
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
  // The loaded orientation and paper are passed on to the device settings and the report's page,
  // so that they agree with the pages now shown.
  FQRPrinter->Settings()->SetOrientation(FQRPrinter->Orientation());
  if (TCustomVadidOro* R = Report()) {
    R->Page()->SetPaperSize(FQRPrinter->PaperSize());
    R->Page()->SetOrientation(FQRPrinter->Orientation());
  }
  QRPreview->UpdateZoom();
  ResizeThumb();
  // Cleared before the notice below, so that it shows page 1 of the new file instead of keeping
  // the old position.
  pageSelected = false;
  QRPreviewPageAvailable(this, 1);
  ThumbGrid->SetRow(0);
  // From here on PrintClick prints the loaded pages through the printer instead of running the
  // report again.
  QRReportLoaded = true;
  // The page notice enables this button only when the run is finished and the report is available;
  // loaded pages can be printed regardless.
  Print->SetEnabled(true);
}

void TQRStandardPreview::LoadClick(TObject*) {
  if (Fire(spLoad, S("Load")) || !FQRPrinter) return;
  TOpenDialog D(this);
  D.SetTitle(S("Load report"));
  D.SetFilter(TQRExportFilterLibrary::SavedReportFilter());
  if (!D.Execute()) return;
  LoadFrom(D.FileName());
}

void TQRStandardPreview::SaveAs(const String& FileNameIn, Integer FilterIndex) {
  String FileName = FileNameIn;
  if (FileExists(FileName)) {
    // Opening the existing file for writing with exclusive access shows early whether it can be
    // replaced. The probe is closed at the end of the block, before the real writing starts.
    try {
      TFileStream Probe(FileName, fmOpenReadWrite | fmShareExclusive);
    } catch (const Exception&) {
      ShowMessage(S("The file is read-only or in use - save abandoned."));
      return;
    }
  }
  // Drops the leading point and keeps at most four characters: ".XLSX" becomes "XLSX" and ".JSONL"
  // would become "JSON". Text without a point is returned unchanged.
  auto StripPoint = [](String E) {
    if (E.startsWith(u'.')) E = E.mid(1, 4).trimmed();
    return E;
  };
  String Ext = StripPoint(ExtractFileExt(FileName).toUpper());
  if (Ext.isEmpty()) {
    // The dialog counts its filters from 1, and the first is the saved report. So index 2 is entry
    // 0 of the library, index 3 is entry 1, and an index past the end falls back to QRP.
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
  // Saved reports are written by the printer directly and need no export filter.
  if (Ext.compare(QStringLiteral("QRP"), Qt::CaseInsensitive) == 0) {
    FQRPrinter->Save(FileName);
    return;
  }
  TQRExportFilterLibraryEntry* E = QRExportFilterLibrary()->GetFilterByExtension(Ext);
  if (!E) {
    // Nothing handles this extension: say so and offer the saved-report file instead of writing nothing.
    const String Qrp = ChangeFileExt(FileName, QStringLiteral(".QRP"));
    // For "sales.abc" the offer is "sales.QRP". The call to SaveAs then ends in the QRP branch
    // above, so the question cannot come up again for it.
    if (MessageDlg(Format(S("No export filter handles the extension \"%s\". Save the report as \"%s\"?"),
                          {Ext, ExtractFileName(Qrp)}),
                   mtConfirmation, TMsgDlgButtons{mbYes, mbNo}, 0) == mrYes)
      SaveAs(Qrp, 1);
    return;
  }
  String Target = FileName;
  if (Ext.compare(QStringLiteral("XLSX"), Qt::CaseInsensitive) == 0) Target = QStringLiteral("+++") + Target;
  // The filter object belongs to this method and is freed on return, so the export has to be done
  // with it by then.
  std::unique_ptr<TQRExportFilter> F(E->ExportFilterClass()->Create(Target));
  if (TCustomVadidOro* R = Report()) R->ExportToFilter(F.get());
}

void TQRStandardPreview::SaveClick(TObject*) {
  if (Fire(spSave, S("Save")) || !FQRPrinter) return;
  TSaveDialog D(this);
  D.SetTitle(S("Save report"));
  D.SetFilter(QRExportFilterLibrary()->SaveDialogFilterString());
  // Indexed directly by TPrevSaveType, so the order must follow that enumeration, and a new save
  // type needs an entry here. The second entry, for example, proposes "*.PDF".
  static const char* const Extensions[] = {".QRP", ".PDF", ".XLS", ".HTML", ".RTF", ".CSV", ".TXT", ".XML", ".XLSX"};
  const TCustomVadidOro* R = Report();
  const TPrevSaveType Type = R ? R->PreviewDefaultSaveType() : stQRP;
  D.SetFileName(QStringLiteral("*") + QString::fromLatin1(Extensions[Type]));
  if (!D.Execute()) return;
  SaveAs(D.FileName(), D.FilterIndex());
}

void TQRStandardPreview::CancelButtonClick(TObject*) {
  if (Fire(spCancel, S("Cancel"))) return;
  // The report is marked before the printer is stopped, so it can see that the user ended the run.
  if (TCustomVadidOro* R = Report()) R->UserCancel = true;
  if (FQRPrinter) FQRPrinter->Cancel();
}

void TQRStandardPreview::ExitClick(TObject*) { Close(); }

void TQRStandardPreview::FormCloseQuery(TObject*, bool& CanClose) {
  TCustomVadidOro* R = Report();
  // Refuses while an export or a run is using the report. Otherwise CanClose keeps the value it
  // came with.
  if ((R && R->Exporting()) || (FQRPrinter && FQRPrinter->Status() == mpBusy)) {
    ShowMessage(S("The report is still executing"));
    CanClose = false;
  }
}

void TQRStandardPreview::FormClose(TObject*, TCloseAction& Action) {
  // Checked again here for the case of a print in progress, which shows only in the disabled
  // ExitButton.
  if ((FQRPrinter && FQRPrinter->Status() == mpBusy) || !ExitButton->Enabled()) {
    Action = caNone;
    return;
  }
  // Has to come before the printer is let go, because Fire finds the report through FQRPrinter.
  Fire(spClose, String());
  TQRPrinter* P = FQRPrinter;
  QRPreview->SetQRPrinter(nullptr);
  // Cleared before ClosePreview is called on the saved pointer, so that anything calling back into
  // the form finds no printer and returns early.
  FQRPrinter = nullptr;
  if (P) P->ClosePreview(this);
  // The form frees itself after closing; no one may use its pointer afterwards.
  Action = caFree;
}

void TQRStandardPreview::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
  try {
    if (Key == VK_ESCAPE) {
      Close();
      return;
    }
    // The thumbnail list handles its own arrow and page keys; only Escape is taken from it.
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
        // Scrolls while that stays above the top, otherwise turns the page. With an increment of
        // 20, position 30 moves to 10, whereas position 10 goes to the previous page or, on page
        // 1, to 0.
        if (V->Position() - V->Increment() > 0) {
          V->SetPosition(V->Position() - V->Increment());
        } else if (QRPreview->PageNumber() > 1) {
          PrevPageClick(this);
          // Continues near the bottom of the previous page: a range of 1000, a view 600 high and
          // an increment of 20 give 380.
          V->SetPosition(V->Range() - QRPreview->ClientHeight() - V->Increment());
        } else {
          V->SetPosition(0);
        }
        break;
      case VK_DOWN:
        // The lowest position is the range minus the view height. With 1000, 600 and 20 that is
        // 400: position 370 scrolls to 390, while 380 would reach 400 and turns to the next page.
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
    // The wheel movement is a signed value in the high word. The cast makes 0xFF88 read as -120;
    // unsigned it would be 65416 and turn a downward move into an upward one.
    const SmallInt Delta = SmallInt(HiWord(Message.WParam));
    Word Key = Delta <= 0 ? VK_DOWN : VK_UP;
    // One message is one arrow key press whatever its amount, so the wheel also turns pages at the
    // edges and does nothing while the thumbnails have the focus.
    FormKeyDown(this, Key, TShiftState());
    return;
  }
  TForm::WndProc(Message);
}

void TQRStandardPreview::ResizeThumb() {
  // Setting the column width may show or hide the grid's scroll bar, which resizes the grid again.
  if (!ThumbGrid || !FQRPrinter || FResizingThumbs) return;
  FResizingThumbs = true;
  auto Done = ScopeGuard([this] { FResizingThumbs = false; });
  ThumbFontHeight = ThumbGrid->Canvas()->TextHeight(QStringLiteral("P"));
  // The minimum of 40 keeps the drawing width below at 20 or more, even in a very narrow window.
  const Integer ColW = std::max<Integer>(40, ThumbGrid->ClientWidth() - 4);
  ThumbGrid->SetColWidths(0, ColW);
  ThumbDrawWidth = ColW - 20;
  Extended Pw = FQRPrinter->PaperWidthValue(), Pl = FQRPrinter->PaperLengthValue();
  // Without a paper size there is no ratio to work with, and the width is a divisor below; the row
  // height then stays as it was.
  if (Pw <= 0 || Pl <= 0) return;
  // Keeps the proportions of the paper less one text line: a drawing width of 136 on paper of 210
  // by 297 gives 192.3, and with a text height of 13 the row becomes 179 high.
  ThumbDrawHeight = std::max<Integer>(20, Integer(Round(ThumbDrawWidth / Pw * Pl - ThumbFontHeight)));
  ThumbGrid->SetDefaultRowHeight(ThumbDrawHeight);
  ThumbLeftMargin = Integer(Round((ColW - ThumbDrawWidth) / 2.0));
  ThumbTopMargin = 10;
}

void TQRStandardPreview::ThumbGridDrawCell(TObject*, Integer, Integer ARow, const TRect& Rect, TGridDrawState) {
  if (!FQRPrinter) return;
  // The page is fetched for each painting of its cell and freed afterwards, so a long report does
  // not keep all its thumbnails in memory.
  std::unique_ptr<TMetafile> M(FQRPrinter->GetPage(ARow + 1));
  TCanvas* C = ThumbGrid->Canvas();
  // The flag is shared beyond this form, so it is on only around the drawing of the thumbnail.
  QRThumbnailClip = true;
  QRDrawPage(M.get(), C, TRect(Rect.Left + ThumbLeftMargin, Rect.Top + 10, Rect.Right - 30, Rect.Bottom - 10), true);
  QRThumbnailClip = false;
  // With a clear brush the page number is written without a filled box behind it; the solid style
  // is put back for whatever the grid paints next.
  C->Brush()->SetStyle(bsClear);
  C->Font()->SetColor(clBlack);
  C->TextOut(Rect.Left + 2, Rect.Top, IntToStr(ARow + 1));
  C->Brush()->SetStyle(bsSolid);
}

void TQRStandardPreview::ThumbGridSelectCell(TObject*, Integer, Integer ARow, bool&) {
  // The flag is set when SelectPage is moving the row itself, and the page is then already right.
  // Set below in turn, it keeps a SelectPage call made during the change from moving the row
  // again.
  if (FSelecting) return;
  FSelecting = true;
  if (QRPreview->PageNumber() != ARow + 1) QRPreview->SetPageNumber(ARow + 1);
  UpdateInfo();
  FSelecting = false;
}
