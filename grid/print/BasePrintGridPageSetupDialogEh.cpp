/*
 * Moves a print service's page settings into the dialog's controls and back again.
 * ExecutePageSetupDialogEh drives a run: it creates the form, calls LoadFrom, shows the form
 * modally and calls SaveTo after OK. CheckValues and SaveTo read the number edits through the same
 * EditNumber, so the value tested is the value stored. UpdateLocaleTexts depends on the caption
 * deltas that FormCreate measures beforehand. A static initializer at the end puts
 * ExecutePageSetupDialogEh into the PageSetupDialogProcEh hook.
 */
#include "grid/print/BasePrintGridPageSetupDialogEh.h"

#include "framework/controls/Messages.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/base/GridLibLangConsts.h"

IMPLEMENT_CLASS(TfSpreadGridsPrintPageSetupDialogEh, TForm)

PUBLISHED_BEGIN(TfSpreadGridsPrintPageSetupDialogEh)
PUBLISH_COMPONENT(pcPageSetup);
PUBLISH_COMPONENT(tsPage);
PUBLISH_COMPONENT(Label1);
PUBLISH_COMPONENT(Bevel1);
PUBLISH_COMPONENT(Panel1);
PUBLISH_COMPONENT(Image1);
PUBLISH_COMPONENT(Image2);
PUBLISH_COMPONENT(rbPortrait);
PUBLISH_COMPONENT(rbLandscape);
PUBLISH_COMPONENT(Label2);
PUBLISH_COMPONENT(Bevel2);
PUBLISH_COMPONENT(Panel2);
PUBLISH_COMPONENT(rdAdjust);
PUBLISH_COMPONENT(neScale);
PUBLISH_COMPONENT(lPerNormalSize);
PUBLISH_COMPONENT(rbFit);
PUBLISH_COMPONENT(neFitToWide);
PUBLISH_COMPONENT(lPagesWideBy);
PUBLISH_COMPONENT(neFitToTall);
PUBLISH_COMPONENT(lTall);
PUBLISH_COMPONENT(tsMargins);
PUBLISH_COMPONENT(lLeftMargin);
PUBLISH_COMPONENT(lRightMargin);
PUBLISH_COMPONENT(lTopMargin);
PUBLISH_COMPONENT(lBottomMargin);
PUBLISH_COMPONENT(lHeaderMargin);
PUBLISH_COMPONENT(lFooterMargin);
PUBLISH_COMPONENT(neLeftMargin);
PUBLISH_COMPONENT(neTopMargin);
PUBLISH_COMPONENT(neBottomMargin);
PUBLISH_COMPONENT(neRightMargin);
PUBLISH_COMPONENT(neHeader);
PUBLISH_COMPONENT(neFooter);
PUBLISH_COMPONENT(tsHeaderFooter);
PUBLISH_COMPONENT(spFont);
PUBLISH_COMPONENT(spInsertPageNo);
PUBLISH_COMPONENT(spInsertPages);
PUBLISH_COMPONENT(spInsertDate);
PUBLISH_COMPONENT(spInsertShortDate);
PUBLISH_COMPONENT(spInsertLongDate);
PUBLISH_COMPONENT(spInsertTime);
PUBLISH_COMPONENT(Label6);
PUBLISH_COMPONENT(Bevel3);
PUBLISH_COMPONENT(Label7);
PUBLISH_COMPONENT(Bevel4);
PUBLISH_COMPONENT(lHeaderLeft);
PUBLISH_COMPONENT(lHeaderCenter);
PUBLISH_COMPONENT(lHeaderRight);
PUBLISH_COMPONENT(lFooterLeft);
PUBLISH_COMPONENT(lFooterCenter);
PUBLISH_COMPONENT(lFooterRight);
PUBLISH_COMPONENT(reHeaderLeft);
PUBLISH_COMPONENT(reHeaderCenter);
PUBLISH_COMPONENT(reHeaderRight);
PUBLISH_COMPONENT(reFooterLeft);
PUBLISH_COMPONENT(reFooterCenter);
PUBLISH_COMPONENT(reFooterRight);
PUBLISH_COMPONENT(bOk);
PUBLISH_COMPONENT(bCancel);
PUBLISH_COMPONENT(FontDialog1);
PUBLISH_METHOD(FormCreate);
PUBLISH_METHOD(Image1Click);
PUBLISH_METHOD(Image2Click);
PUBLISH_METHOD(spFontClick);
PUBLISH_METHOD(spInsertPageNoClick);
PUBLISH_METHOD(spInsertPagesClick);
PUBLISH_METHOD(spInsertDateClick);
PUBLISH_METHOD(spInsertShortDateClick);
PUBLISH_METHOD(spInsertLongDateClick);
PUBLISH_METHOD(spInsertTimeClick);
PUBLISHED_END

namespace {

// A sheet of paper with a few text lines, W x H pixels.
void DrawSheet(TImage* Image, Integer W, Integer H) {
  // The drawing goes straight into the image's own bitmap, which is resized first so that it
  // matches the W and H used for the coordinates below.
  TBitmap* B = Image->Picture()->Bitmap();
  B->SetSize(W, H);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(TRect(0, 0, W, H));
  C->Brush()->SetColor(clWhite);
  C->Pen()->SetColor(clBlack);
  C->Rectangle(0, 0, W, H);
  C->Pen()->SetColor(clGray);
  // Lines are 4 pixels apart, starting at 6 and stopping short of the bottom edge. With H = 40
  // they fall at Y = 6, 10 and so on up to 34.
  for (Integer Y = 6; Y < H - 4; Y += 4) {
    C->MoveTo(5, Y);
    C->LineTo(W - 5, Y);
  }
}

// What one number edit may hold: its caption in messages and its range.
struct TNumberRule {
  TDBNumberEditEh* Edit;
  // The tab sheet that holds Edit; CheckValues brings it to the front before it moves the focus
  // there.
  TTabSheet* Page;
  String Caption;
  // Both bounds are inclusive and are compared with the rounded number, not with the typed one.
  double Min, Max;
};

// The number the edit shows, rounded to its decimals; false when the text is empty or not a number.
bool EditNumber(TDBNumberEditEh* Edit, double& Value) {
  // Works on the text rather than the edit's value, so it judges what the user sees. A lone sign
  // is refused before parsing, and a result that is not finite as a double is refused after it.
  // Value is written only on success, so the caller's initial value survives a failure.
  const String N = NormalizeNumberText(Edit->Text());
  Extended X = 0;
  if (N.isEmpty() || N == QStringLiteral("+") || N == QStringLiteral("-") || !TryTextToFloatEh(N, X) ||
      !std::isfinite(double(X)))
    return false;
  // Scales by a power of ten, rounds to a whole number and scales back. With one decimal place,
  // 2.54 becomes 25.4, then 25, then 2.5.
  const double K = std::pow(10.0, double(Edit->DecimalPlaces()));
  Value = double(Round(Extended(X * K))) / K;
  return true;
}

// A margin of the user's unit (four decimals) shown with one decimal, halves to even.
double OneDecimal(Currency Value) { return double(Round(Extended(double(Value.Val) / 1000.0))) / 10.0; }

String NumberText(double X) { return FloatToStr(X); }

}  // namespace

// The order matters: the caption deltas must be taken while the radio buttons still have their
// designed widths and captions, because UpdateLocaleTexts at the end replaces both.
void TfSpreadGridsPrintPageSetupDialogEh::FormCreate(TObject*) {
  for (TDBNumberEditEh* E : {neScale, neFitToWide, neFitToTall, neLeftMargin, neTopMargin, neBottomMargin,
                             neRightMargin, neHeader, neFooter}) {
    E->EditButton()->SetStyle(ebsUpDownEh);
    E->EditButton()->SetVisible(true);
  }
  neScale->SetValue(100);
  neFitToWide->SetValue(1);
  neFitToTall->SetValue(1);
  DrawSheet(Image1, Image1->Width(), Image1->Height());
  DrawSheet(Image2, Image2->Width(), Image2->Height());
  // The canvas measures text with its own font, so it needs the form's font before any TextWidth
  // call.
  Canvas()->Font()->Assign(Font());
  // What remains of the button's width after its caption, such as the circle and padding. A button
  // 90 wide with a 60 pixel caption gives 30; a later caption of 75 pixels then makes the button
  // 105 wide.
  rdAdjustCaptionDelta = rdAdjust->Width() - Canvas()->TextWidth(rdAdjust->Caption());
  rbFitCaptionDelta = rbFit->Width() - Canvas()->TextWidth(rbFit->Caption());
  UpdateLocaleTexts();
}

// Can run repeatedly: once from FormCreate and again for each settings change. The language
// constants are fetched anew every time, and the layout is computed from the current captions, so
// repeated calls do not accumulate offsets.
void TfSpreadGridsPrintPageSetupDialogEh::UpdateLocaleTexts() {
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  SetCaption(L->PrintPageSetupDialog_Caption());
  tsPage->SetCaption(L->PrintPageSetupDialog_Page());
  Label1->SetCaption(L->PrintPageSetupDialog_Orientation());
  Label2->SetCaption(L->PrintPageSetupDialog_Scaling());
  rbPortrait->SetCaption(L->PrintPageSetupDialog_Portrait());
  rbLandscape->SetCaption(L->PrintPageSetupDialog_Landscape());
  lPerNormalSize->SetCaption(L->PrintPageSetupDialog_PrNormalSize());
  lPagesWideBy->SetCaption(L->PrintPageSetupDialog_PageWideBy());
  lTall->SetCaption(L->PrintPageSetupDialog_tall());
  rdAdjust->SetCaption(L->PrintPageSetupDialog_AdjustTo());
  rbFit->SetCaption(L->PrintPageSetupDialog_FitTo());
  tsMargins->SetCaption(L->PrintPageSetupDialog_Margins());
  lLeftMargin->SetCaption(L->PrintPageSetupDialog_Left());
  lTopMargin->SetCaption(L->PrintPageSetupDialog_Top());
  lBottomMargin->SetCaption(L->PrintPageSetupDialog_Bottom());
  lRightMargin->SetCaption(L->PrintPageSetupDialog_Right());
  lHeaderMargin->SetCaption(L->PrintPageSetupDialog_Header());
  lFooterMargin->SetCaption(L->PrintPageSetupDialog_Footer());
  tsHeaderFooter->SetCaption(L->PrintPageSetupDialog_HeaderFooter());
  spFont->SetHint(L->PrintPageSetupDialog_ChangeFont());
  spFont->SetCaption(L->PrintPageSetupDialog_FontAbr());
  spInsertPageNo->SetHint(L->PrintPageSetupDialog_InsertPageNo_Hint());
  spInsertPageNo->SetCaption(L->PrintPageSetupDialog_InsertPageNo_Abr());
  spInsertPages->SetHint(L->PrintPageSetupDialog_InsertPages_Hint());
  spInsertPages->SetCaption(L->PrintPageSetupDialog_InsertPages_Abr());
  spInsertDate->SetHint(L->PrintPageSetupDialog_InsertDate_Hint());
  spInsertDate->SetCaption(L->PrintPageSetupDialog_InsertDate_Abr());
  spInsertShortDate->SetHint(L->PrintPageSetupDialog_InsertShortDate_Hint());
  spInsertShortDate->SetCaption(L->PrintPageSetupDialog_InsertShortDate_Abr());
  spInsertLongDate->SetHint(L->PrintPageSetupDialog_InsertLongDate_Hint());
  spInsertLongDate->SetCaption(L->PrintPageSetupDialog_InsertLongDate_Abr());
  spInsertTime->SetHint(L->PrintPageSetupDialog_InsertTime_Hint());
  spInsertTime->SetCaption(L->PrintPageSetupDialog_InsertTime_Abr());
  Label6->SetCaption(L->PrintPageSetupDialog_PageHeader());
  Label7->SetCaption(L->PrintPageSetupDialog_PageFooter());
  for (TLabel* Lb : {lHeaderLeft, lFooterLeft}) Lb->SetCaption(L->PrintPageSetupDialog_Left());
  for (TLabel* Lb : {lHeaderCenter, lFooterCenter}) Lb->SetCaption(L->PrintPageSetupDialog_Center());
  for (TLabel* Lb : {lHeaderRight, lFooterRight}) Lb->SetCaption(L->PrintPageSetupDialog_Right());

  // The scaling row follows its captions' widths.
  Canvas()->Font()->Assign(Font());
  // From here each position is derived from the control to its left, so the statements must stay
  // in left-to-right order. Two independent chains start at rdAdjust and rbFit, whose own Left
  // values are never changed.
  rdAdjust->SetWidth(Canvas()->TextWidth(rdAdjust->Caption()) + rdAdjustCaptionDelta);
  neScale->SetLeft(rdAdjust->Left() + rdAdjust->Width());
  lPerNormalSize->SetLeft(neScale->Left() + neScale->Width() + 14);
  rbFit->SetWidth(Canvas()->TextWidth(rbFit->Caption()) + rbFitCaptionDelta);
  neFitToWide->SetLeft(rbFit->Left() + rbFit->Width());
  lPagesWideBy->SetLeft(neFitToWide->Left() + neFitToWide->Width() + 14);
  // Uses the width of lPagesWideBy after its caption was replaced above, so a longer translation
  // pushes the second edit and lTall to the right.
  neFitToTall->SetLeft(lPagesWideBy->Left() + lPagesWideBy->Width() + 14);
  lTall->SetLeft(neFitToTall->Left() + neFitToTall->Width() + 14);
}

// Windows broadcasts WM_SETTINGCHANGE when system settings, regional ones included, change. The
// form handles the message first and then refreshes its texts.
void TfSpreadGridsPrintPageSetupDialogEh::WndProc(TMessage& Message) {
  TForm::WndProc(Message);
  if (Message.Msg == WM_SETTINGCHANGE) UpdateLocaleTexts();
}

// Clicking a sheet picture is the same as choosing the radio button beside it; the service is not
// touched until SaveTo.
void TfSpreadGridsPrintPageSetupDialogEh::Image1Click(TObject*) { rbPortrait->SetChecked(true); }
void TfSpreadGridsPrintPageSetupDialogEh::Image2Click(TObject*) { rbLandscape->SetChecked(true); }

// Finds the header or footer edit that has the focus. Speed buttons do not take the focus, so the
// edit the user was typing in is still the active control while a button's click handler runs. The
// result is null when some other control is active.
TDBRichEditEh* TfSpreadGridsPrintPageSetupDialogEh::ActiveRichEdit() {
  TWinControl* A = ActiveControl();
  for (TDBRichEditEh* E : {reHeaderLeft, reHeaderCenter, reHeaderRight, reFooterLeft, reFooterCenter, reFooterRight})
    if (A == E) return E;
  return nullptr;
}

// Replaces the selected text, or inserts at the caret when nothing is selected. Without an active
// header or footer edit the click does nothing.
void TfSpreadGridsPrintPageSetupDialogEh::InsertMacro(const String& Macro) {
  if (TDBRichEditEh* E = ActiveRichEdit()) E->SetSelText(Macro);
}

void TfSpreadGridsPrintPageSetupDialogEh::spFontClick(TObject*) {
  TDBRichEditEh* E = ActiveRichEdit();
  if (!E) return;
  // The font dialog starts from the attributes of the selected text, and its font is copied back
  // only after OK, so cancelling leaves the formatting as it was.
  FontDialog1->Font()->Assign(E->SelAttributes());
  if (FontDialog1->Execute()) E->SelAttributes()->Assign(FontDialog1->Font());
}

// The macro names are fixed text that becomes part of the stored header or footer. Only the
// buttons' captions and hints follow the language, so these literals must not be translated.
void TfSpreadGridsPrintPageSetupDialogEh::spInsertPageNoClick(TObject*) { InsertMacro(QStringLiteral("&[Page]")); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertPagesClick(TObject*) { InsertMacro(QStringLiteral("&[Pages]")); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertDateClick(TObject*) { InsertMacro(QStringLiteral("&[Date]")); }
void TfSpreadGridsPrintPageSetupDialogEh::spInsertShortDateClick(TObject*) {
  InsertMacro(QStringLiteral("&[ShortDate]"));
}
void TfSpreadGridsPrintPageSetupDialogEh::spInsertLongDateClick(TObject*) {
  InsertMacro(QStringLiteral("&[LongDate]"));
}
void TfSpreadGridsPrintPageSetupDialogEh::spInsertTimeClick(TObject*) { InsertMacro(QStringLiteral("&[Time]")); }

namespace {

// Fills one header or footer edit. The alignment comes from the position of the edit, left, center
// or right, and overrides whatever the stored RTF says.
void LoadColontitle(TDBRichEditEh* Edit, const String& Rtf, TAlignment Alignment) {
  if (Rtf.isEmpty())
    Edit->Clear();
  else
    Edit->SetRtfText(Rtf);
  // Paragraph formatting applies to the selection, so everything is selected to reach all
  // paragraphs; afterwards the selection is collapsed to the start of the text.
  Edit->SelectAll();
  Edit->Paragraph()->SetAlignment(Alignment);
  Edit->SetSelStart(0);
  Edit->SetSelLength(0);
  // Comes last because loading and aligning are not changes made by the user.
  Edit->SetModified(false);
}

// The edit's RTF, or nothing when it holds no text.
String ColontitleText(TDBRichEditEh* Edit) {
  // RTF of an empty edit still contains markup, so emptiness is judged by the plain text. Trailing
  // line and paragraph breaks are ignored: an edit with two blank lines counts as empty, while one
  // with a single space does not. The trimming affects only this test; the returned RTF keeps its
  // breaks.
  String Plain = Edit->RichDocument()->PlainText();
  while (!Plain.isEmpty() && (Plain.back() == u'\n' || Plain.back() == u'\r' || Plain.back() == QChar(0x2029)))
    Plain.chop(1);
  return Plain.isEmpty() ? String() : Edit->RtfText();
}

}  // namespace

// Only reads from the service. The scale and both page counts are loaded whichever scaling mode is
// active, so the values of the other mode are there when the user switches.
void TfSpreadGridsPrintPageSetupDialogEh::LoadFrom(TBaseGridPrintServiceEh* Service) {
  const bool Portrait = Service->Orientation() == poPortrait;
  rbPortrait->SetChecked(Portrait);
  rbLandscape->SetChecked(!Portrait);
  const bool Adjust = Service->ScalingMode() == smAdjustToScaleEh;
  rdAdjust->SetChecked(Adjust);
  rbFit->SetChecked(!Adjust);
  neScale->SetValue(Service->Scale());
  neFitToWide->SetValue(Service->FitToPagesWide());
  neFitToTall->SetValue(Service->FitToPagesTall());
  TPageMarginsEh* M = Service->PageMargins();
  // Margins are read in the user's regional unit and shown with one decimal: 2.54 appears as 2.5.
  neLeftMargin->SetValue(OneDecimal(M->CurRegionalMetricLeft()));
  neTopMargin->SetValue(OneDecimal(M->CurRegionalMetricTop()));
  neBottomMargin->SetValue(OneDecimal(M->CurRegionalMetricBottom()));
  neRightMargin->SetValue(OneDecimal(M->CurRegionalMetricRight()));
  neHeader->SetValue(OneDecimal(M->CurRegionalMetricHeader()));
  neFooter->SetValue(OneDecimal(M->CurRegionalMetricFooter()));
  TPageColontitleEh* H = Service->PageHeader();
  TPageColontitleEh* F = Service->PageFooter();
  LoadColontitle(reHeaderLeft, H->LeftText(), taLeftJustify);
  LoadColontitle(reHeaderCenter, H->CenterText(), taCenter);
  LoadColontitle(reHeaderRight, H->RightText(), taRightJustify);
  LoadColontitle(reFooterLeft, F->LeftText(), taLeftJustify);
  LoadColontitle(reFooterCenter, F->CenterText(), taCenter);
  LoadColontitle(reFooterRight, F->RightText(), taRightJustify);
}

// Tests the rules in table order and stops at the first failure, so one message is shown per
// attempt.
bool TfSpreadGridsPrintPageSetupDialogEh::CheckValues() {
  TGridLibLanguageConsts* L = GridLibLanguageConsts();
  // Margins in centimetres or inches; a hundred of either is beyond any sheet.
  const TNumberRule Rules[] = {
      {neScale, tsPage, L->PrintPageSetupDialog_Scaling(), 1, 1000},
      {neFitToWide, tsPage, L->PrintPageSetupDialog_PageWideBy(), 1, 1000},
      {neFitToTall, tsPage, L->PrintPageSetupDialog_tall(), 1, 1000},
      {neLeftMargin, tsMargins, L->PrintPageSetupDialog_Left(), 0, 100},
      {neTopMargin, tsMargins, L->PrintPageSetupDialog_Top(), 0, 100},
      {neBottomMargin, tsMargins, L->PrintPageSetupDialog_Bottom(), 0, 100},
      {neRightMargin, tsMargins, L->PrintPageSetupDialog_Right(), 0, 100},
      {neHeader, tsMargins, L->PrintPageSetupDialog_Header(), 0, 100},
      {neFooter, tsMargins, L->PrintPageSetupDialog_Footer(), 0, 100},
  };
  // All nine numbers are tested whichever scaling mode is chosen, because SaveTo writes all nine.
  for (const TNumberRule& R : Rules) {
    double X = 0;
    // The range test sees the rounded number. In an edit without decimals, 0.6 becomes 1 and
    // passes a minimum of 1, while 0.4 becomes 0 and is refused.
    if (EditNumber(R.Edit, X) && X >= R.Min && X <= R.Max) continue;
    // The page is activated first because a control on a hidden page cannot take the focus.
    pcPageSetup->SetActivePage(R.Page);
    if (R.Edit->CanFocus()) R.Edit->SetFocus();
    MessageDlg(Format(L->PrintPageSetupDialog_InvalidNumber(), {R.Caption, NumberText(R.Min), NumberText(R.Max)}),
               mtError, TMsgDlgButtons{mbOK}, 0);
    return false;
  }
  return true;
}

// Only OK triggers the check, so the user can still cancel with an invalid number in an edit.
// Returning false keeps the dialog open.
bool TfSpreadGridsPrintPageSetupDialogEh::CloseQuery() {
  if (ModalResult() == mrOk && !CheckValues()) return false;
  return TForm::CloseQuery();
}

void TfSpreadGridsPrintPageSetupDialogEh::SaveTo(TBaseGridPrintServiceEh* Service) {
  // An edit that cannot be read yields 0, which lies outside the range of the scale and page
  // counts; this is why CheckValues has to succeed first.
  auto Number = [](TDBNumberEditEh* E) {
    double X = 0;
    EditNumber(E, X);
    return X;
  };
  Service->SetOrientation(rbPortrait->Checked() ? poPortrait : poLandscape);
  Service->SetScalingMode(rdAdjust->Checked() ? smAdjustToScaleEh : smFitToPagesEh);
  // CheckValues limits these three to 1 through 1000, so the conversion to Integer cannot
  // overflow.
  Service->SetScale(Integer(Round(Extended(Number(neScale)))));
  Service->SetFitToPagesWide(Integer(Round(Extended(Number(neFitToWide)))));
  Service->SetFitToPagesTall(Integer(Round(Extended(Number(neFitToTall)))));
  TPageMarginsEh* M = Service->PageMargins();
  // The same regional-unit properties that LoadFrom reads, so no unit conversion is needed here.
  M->SetCurRegionalMetricLeft(Currency(Number(neLeftMargin)));
  M->SetCurRegionalMetricTop(Currency(Number(neTopMargin)));
  M->SetCurRegionalMetricBottom(Currency(Number(neBottomMargin)));
  M->SetCurRegionalMetricRight(Currency(Number(neRightMargin)));
  M->SetCurRegionalMetricHeader(Currency(Number(neHeader)));
  M->SetCurRegionalMetricFooter(Currency(Number(neFooter)));
  TPageColontitleEh* H = Service->PageHeader();
  TPageColontitleEh* F = Service->PageFooter();
  // A blank edit yields an empty string, which removes the text stored earlier.
  H->SetLeftText(ColontitleText(reHeaderLeft));
  H->SetCenterText(ColontitleText(reHeaderCenter));
  H->SetRightText(ColontitleText(reHeaderRight));
  F->SetLeftText(ColontitleText(reFooterLeft));
  F->SetCenterText(ColontitleText(reFooterCenter));
  F->SetRightText(ColontitleText(reFooterRight));
}

bool ExecutePageSetupDialogEh(TBaseGridPrintServiceEh* Service) {
  if (!Service) return false;
  auto* F = NewObject<TfSpreadGridsPrintPageSetupDialogEh>(Application);
  // The form is deleted on each way out, including an exception from loading, showing or saving.
  auto Free = ScopeGuard([&] { delete F; });
  F->pcPageSetup->SetActivePageIndex(0);
  F->LoadFrom(Service);
  if (F->ShowModal() != mrOk) return false;
  // Checked when OK closed the dialog; checked again for a result set by other means.
  if (!F->CheckValues()) return false;
  F->SaveTo(Service);
  return true;
}

namespace {
// Runs during static initialization, before main. Code that calls through the
// PageSetupDialogProcEh hook needs no dependency on this dialog class.
const bool BasePrintGridPageSetupDialogEhRegistered = [] {
  RegisterClasses({TfSpreadGridsPrintPageSetupDialogEh::StaticClass()});
  PageSetupDialogProcEh() = ExecutePageSetupDialogEh;
  return true;
}();
}  // namespace
