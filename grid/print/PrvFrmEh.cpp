/*
 * Keeps the tool bar, status bar and caption in step with the preview box, and turns clicks, keys
 * and held page buttons into calls on it. FormCreate has to run first, because it tags the scale
 * items with the view modes that the later handlers rely on. State comes back through
 * PreviewEh1PrinterPreviewChanged, which works out the buttons anew from the recorder and also
 * completes a close that FormClose had to postpone. Timer1 and FPressedButton together drive the
 * auto-repeat of the page buttons.
 */
#include "grid/print/PrvFrmEh.h"

#include "framework/graphics/ToolGlyphs.h"

#include "framework/controls/Messages.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"
#include "grid/base/GridLibLangConsts.h"

IMPLEMENT_CLASS(TPreviewFormEh, TForm)
PUBLISHED_BEGIN(TPreviewFormEh)
  PUBLISH_COMPONENT(tbrMain);
  PUBLISH_COMPONENT(tbtPrint);
  PUBLISH_COMPONENT(tbtPrinterSetupDialog);
  PUBLISH_COMPONENT(tbtScale);
  PUBLISH_COMPONENT(tbtPrevPage);
  PUBLISH_COMPONENT(tbtNextPage);
  PUBLISH_COMPONENT(tbStop);
  PUBLISH_COMPONENT(tbClose);
  PUBLISH_COMPONENT(Splitter);
  PUBLISH_COMPONENT(PreviewEh1);
  PUBLISH_COMPONENT(stbMain);
  PUBLISH_COMPONENT(imlMain);
  PUBLISH_COMPONENT(pmnScale);
  PUBLISH_COMPONENT(mni500);
  PUBLISH_COMPONENT(mni200);
  PUBLISH_COMPONENT(mni150);
  PUBLISH_COMPONENT(mni100);
  PUBLISH_COMPONENT(mni75);
  PUBLISH_COMPONENT(mni50);
  PUBLISH_COMPONENT(mni25);
  PUBLISH_COMPONENT(mni10);
  PUBLISH_COMPONENT(mniWidth);
  PUBLISH_COMPONENT(mniFull);
  PUBLISH_COMPONENT(Timer1);
  PUBLISH_METHOD(FormCreate);
  PUBLISH_METHOD(FormDestroy);
  PUBLISH_METHOD(FormClose);
  PUBLISH_METHOD(FormKeyDown);
  PUBLISH_METHOD(tbtPrintClick);
  PUBLISH_METHOD(tbtPrintDialogClick);
  PUBLISH_METHOD(tbtPrinterSetupDialogClick);
  PUBLISH_METHOD(tbtScaleClick);
  PUBLISH_METHOD(mniScaleClick);
  PUBLISH_METHOD(tbtPrevPageClick);
  PUBLISH_METHOD(tbtNextPageClick);
  PUBLISH_METHOD(tbtPrevPageMouseDown);
  PUBLISH_METHOD(tbtPrevPageMouseUp);
  PUBLISH_METHOD(tbtNextPageMouseDown);
  PUBLISH_METHOD(tbtNextPageMouseUp);
  PUBLISH_METHOD(Timer1Timer);
  PUBLISH_METHOD(tbStopClick);
  PUBLISH_METHOD(tbCloseClick);
  PUBLISH_METHOD(SplitterCanResize);
  PUBLISH_METHOD(PreviewEh1PrinterPreviewChanged);
  PUBLISH_METHOD(PreviewEh1OpenPreviewer);
PUBLISHED_END

TPreviewFormEh* PreviewFormEh = nullptr;

namespace {

// Milliseconds before a held page button starts to repeat, then between repeats. The click
// handlers recognise a running repeat by the interval being RepeatRate, so the two values must
// differ.
constexpr Cardinal RepeatDelay = 400;
constexpr Cardinal RepeatRate = 100;

}  // namespace

// The global is cleared only if it points to this form, so destroying another instance leaves it
// intact.
TPreviewFormEh::~TPreviewFormEh() {
  if (PreviewFormEh == this) PreviewFormEh = nullptr;
}

// A list that already holds images is left alone; adding the glyphs again would only append
// duplicates. The Blank entries keep the later indexes in place.
void TPreviewFormEh::FillToolImages() {
  if (!imlMain || imlMain->Count() > 0) return;
  // Indexes as the layout's buttons use them: print, -, printer setup, scale, previous, next, -, stop, close.
  AddToolGlyphs(imlMain, {TToolGlyph::Print, TToolGlyph::Blank, TToolGlyph::PrinterSetup, TToolGlyph::Magnifier,
                          TToolGlyph::PriorPage, TToolGlyph::NextPage, TToolGlyph::Blank, TToolGlyph::Stop,
                          TToolGlyph::Close});
}

void TPreviewFormEh::FormCreate(TObject*) {
  Splitter->OnCanResize = [this](TObject* Sender, Integer& NewSize, bool& Accept) {
    SplitterCanResize(Sender, NewSize, Accept);
  };
  Splitter->SetResizeStyle(rsUpdate);
  tbrMain->SetAutoSize(true);
  // Scales the splitter with the screen: 96 pixels per inch give a height of 6, 144 give 9.
  Splitter->SetHeight(Integer(Trunc(Screen->PixelsPerInch() / 16.0)));
  // The order must follow TViewMode from vm500 on, since mniScaleClick casts the tag back to a
  // mode. For example, mni100 gets tag 3.
  TMenuItem* items[] = {mni500, mni200, mni150, mni100, mni75, mni50, mni25, mni10, mniWidth, mniFull};
  for (Integer i = 0; i < 10; ++i) items[i]->SetTag(i);
  FillToolImages();
  UpdateLocaleTexts();
}

// Runs at creation and again after a settings change, so it must stay repeatable. The percentage
// items are left out and keep the captions they have.
void TPreviewFormEh::UpdateLocaleTexts() {
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  SetCaption(L->PreviewForm_Caption());
  tbtPrint->SetHint(L->PreviewForm_Print_Hint());
  tbtPrint->SetCaption(L->PreviewForm_Print_Caption());
  tbtPrinterSetupDialog->SetHint(L->PreviewForm_PrinterSetupDialog_Hint());
  tbtPrinterSetupDialog->SetCaption(L->PreviewForm_PrinterSetupDialog_Caption());
  tbtScale->SetHint(L->PreviewForm_Scale_Hint());
  tbtScale->SetCaption(L->PreviewForm_Scale_Caption());
  tbtPrevPage->SetHint(L->PreviewForm_PrevPage_Hint());
  tbtPrevPage->SetCaption(L->PreviewForm_PrevPage_Caption());
  tbtNextPage->SetHint(L->PreviewForm_NextPage_Hint());
  tbtNextPage->SetCaption(L->PreviewForm_NextPage_Caption());
  tbStop->SetCaption(L->PreviewForm_Stop_Caption());
  tbClose->SetHint(L->PreviewForm_Close_Hint());
  tbClose->SetCaption(L->PreviewForm_Close_Caption());
  mniWidth->SetCaption(L->PreviewForm_MenuPageWidth());
  mniFull->SetCaption(L->PreviewForm_MenuFullPage());
  stbMain->SetSimpleText(Format(L->PageOfPages(), {PreviewEh1->PageIndex(), PreviewEh1->PageCount()}));
}

// The base class handles the message first; the texts are then read again in case the language
// changed.
void TPreviewFormEh::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  if (Message.Msg == WM_SETTINGCHANGE) UpdateLocaleTexts();
}

void TPreviewFormEh::PreviewEh1PrinterPreviewChanged(TObject*) {
  TPrinterPreview* rec = PreviewEh1->Printer();
  const bool printing = rec && rec->Printing();
  // Finishes the close that FormClose refused during the job. The flag is cleared before Close()
  // so that a further notification from inside it does not close a second time.
  if (!printing && FNeedClose) {
    FNeedClose = false;
    Close();
  }
  tbStop->SetEnabled(printing);
  tbClose->SetEnabled(!printing);
  // Printing needs a finished recording and at least one installed printer.
  tbtPrint->SetEnabled(!printing && rec && rec->Printer()->Printers()->Count() > 0);
  tbtPrinterSetupDialog->SetEnabled(!printing &&
                                    (PreviewEh1->OnPrinterSetupDialog() || PreviewEh1->OnPrinterSetupChanged()) &&
                                    PreviewEh1->PrinterSetupOwner() != nullptr);
  // Page indexes count from 1: on page 1 of 3 only Next is enabled, on page 3 only Previous.
  tbtPrevPage->SetEnabled(PreviewEh1->PageIndex() > 1);
  tbtNextPage->SetEnabled(PreviewEh1->PageIndex() < PreviewEh1->PageCount());
  stbMain->SetSimpleText(
      Format(GridLibLanguageConsts()->PageOfPages(), {PreviewEh1->PageIndex(), PreviewEh1->PageCount()}));
  TMenuItem* items[] = {mni500, mni200, mni150, mni100, mni75, mni50, mni25, mni10, mniWidth, mniFull};
  // The view mode serves directly as the index, so this array must keep the order used in
  // FormCreate.
  items[PreviewEh1->ViewMode()]->SetChecked(true);
  SetCaption(GridLibLanguageConsts()->Preview() + " - " + (rec ? rec->Title() : String()));
}

void TPreviewFormEh::PreviewEh1OpenPreviewer(TObject*) {
  if (WindowState() == wsMinimized) SetWindowState(wsNormal);
  BringToFront();
  if (!Visible()) Show();
}

void TPreviewFormEh::tbtPrintClick(TObject*) { PreviewEh1->PrintDialog(); }
void TPreviewFormEh::tbtPrintDialogClick(TObject*) { PreviewEh1->PrintDialog(); }
void TPreviewFormEh::tbtPrinterSetupDialogClick(TObject*) { PreviewEh1->PrinterSetupDialog(); }

void TPreviewFormEh::tbtScaleClick(TObject*) {
  const TPoint p = tbtScale->ClientToScreen(TPoint(0, tbtScale->Height()));
  pmnScale->Popup(p.X, p.Y);
}

void TPreviewFormEh::mniScaleClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item) return;
  item->SetChecked(true);
  // The clamp keeps a tag outside the known modes from becoming an invalid TViewMode.
  PreviewEh1->SetViewMode(TViewMode(std::clamp<Integer>(item->Tag(), vm500, vmFullPage)));
  PreviewEh1->UpdatePageSetup();
}

void TPreviewFormEh::tbtPrevPageClick(TObject* Sender) {
  // The release that ends an auto-repeat adds no step of its own.
  if (Sender == tbtPrevPage && Timer1->Enabled() && Timer1->Interval() == RepeatRate) return;
  PreviewEh1->SetPageIndex(PreviewEh1->PageIndex() - 1);
}

// Timer1Timer passes nullptr as Sender and so gets past this test, while the button's own click is
// dropped once repeating has begun. A click released within the first 400 ms still finds
// RepeatDelay and turns one page.
void TPreviewFormEh::tbtNextPageClick(TObject* Sender) {
  if (Sender == tbtNextPage && Timer1->Enabled() && Timer1->Interval() == RepeatRate) return;
  PreviewEh1->SetPageIndex(PreviewEh1->PageIndex() + 1);
}

void TPreviewFormEh::PageButtonMouseDown(TToolButton* Button) {
  Timer1->SetInterval(RepeatDelay);
  Timer1->SetEnabled(true);
  FPressedButton = Button;
}

void TPreviewFormEh::PageButtonMouseUp() {
  Timer1->SetEnabled(false);
  FPressedButton = nullptr;
}

void TPreviewFormEh::tbtPrevPageMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  PageButtonMouseDown(tbtPrevPage);
}
void TPreviewFormEh::tbtPrevPageMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { PageButtonMouseUp(); }
void TPreviewFormEh::tbtNextPageMouseDown(TObject*, TMouseButton, TShiftState, Integer, Integer) {
  PageButtonMouseDown(tbtNextPage);
}
void TPreviewFormEh::tbtNextPageMouseUp(TObject*, TMouseButton, TShiftState, Integer, Integer) { PageButtonMouseUp(); }

// The first tick comes after 400 ms and shortens the interval to 100 ms, so a button held for one
// second turns pages at 400, 500 and so on up to 1000 ms, seven in all. While the button lacks the
// mouse capture the ticks pass without a step.
void TPreviewFormEh::Timer1Timer(TObject*) {
  Timer1->SetInterval(RepeatRate);
  if (!FPressedButton || !FPressedButton->MouseCapture()) return;
  try {
    if (FPressedButton == tbtPrevPage)
      tbtPrevPageClick(nullptr);
    else
      tbtNextPageClick(nullptr);
  } catch (...) {
    // Without this stop, a failing page change would raise its error again on each tick.
    Timer1->SetEnabled(false);
    throw;
  }
}

void TPreviewFormEh::tbStopClick(TObject*) {
  if (PreviewEh1->Printer()) PreviewEh1->Printer()->Abort();
}

void TPreviewFormEh::tbCloseClick(TObject*) { Close(); }

// Escape during a job only aborts it and leaves the window open; a second Escape then closes it.
void TPreviewFormEh::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key != VK_ESCAPE) return;
  TPrinterPreview* rec = PreviewEh1->Printer();
  if (rec && rec->Printing())
    rec->Abort();
  else
    Close();
}

// A close during a job becomes an abort: caNone keeps the window alive until the recorder reports
// that printing has ended.
void TPreviewFormEh::FormClose(TObject*, TCloseAction& Action) {
  TPrinterPreview* rec = PreviewEh1->Printer();
  if (rec && rec->Printing()) {
    rec->Abort();
    FNeedClose = true;
    Action = caNone;
  }
}

// Switches the tool bar between captions, images and both as the splitter moves, one change per
// call. The thresholds for growing and shrinking differ so that the look does not flicker at a
// border: images with captions appear above 54 but go only at 41 or less, so at 48 the current
// look stays.
void TPreviewFormEh::SplitterCanResize(TObject*, Integer& NewSize, bool&) {
  const bool captions = tbrMain->ShowCaptions();
  const bool images = tbrMain->Images() != nullptr;
  if (NewSize > 40 && captions && !images) {
    tbrMain->SetImages(imlMain);
    tbrMain->SetShowCaptions(false);
    tbrMain->SetButtonWidth(39);
    tbrMain->SetButtonHeight(38);
  } else if (NewSize > 54 && images && !captions) {
    tbrMain->SetShowCaptions(true);
  } else if (NewSize <= 24 && images && !captions) {
    tbrMain->SetImages(nullptr);
    tbrMain->SetShowCaptions(true);
  } else if (NewSize <= 41 && images && captions) {
    tbrMain->SetShowCaptions(false);
  }
}
