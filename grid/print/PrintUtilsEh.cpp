// Page settings and the print-job frame: margins, headers and footers, printer metrics, page mapping and
// macro substitution.
#include "grid/print/PrintUtilsEh.h"

#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "grid/print/PrViewEh.h"

// Drives a print job from start to finish and supplies what its pages need: margins kept in
// inches, rich-text headers and footers, and the coordinate mapping. Preview and Print run the
// same PrintTo sequence and differ only in the virtual printer it stores in FPrinter, which the
// later steps draw on and query. The metrics computed once the document is open yield the data
// rectangle in printer pixels; InitPageData and the header and footer code depend on it. Page
// breaks reset the mapping, so scaled content needs InitPageData again on each page. Macros and
// variables are replaced through one scratch rich edit that PrintTo releases.
IMPLEMENT_CLASS(TPageMarginsEh, TPersistent)
IMPLEMENT_CLASS(TPageColontitleEh, TPersistent)
IMPLEMENT_CLASS(TBasePrintServiceComponentEh, TComponent)

PUBLISHED_BEGIN(TPageMarginsEh)
  PUBLISH_PROPERTY(Bottom, &TPageMarginsEh::Bottom, &TPageMarginsEh::SetBottom).Stored([](TPageMarginsEh* M) {
    // Currency holds ten-thousandths, so 7500 is 0.75 inch. A margin equal to its constant here is
    // left out when the component is saved, so the constant must match the value a fresh object
    // starts with, or the margin would change on reload.
    return M->Bottom().Val != 7500;
  });
  PUBLISH_PROPERTY(Footer, &TPageMarginsEh::Footer, &TPageMarginsEh::SetFooter).Stored([](TPageMarginsEh* M) {
    return M->Footer().Val != 3000;
  });
  PUBLISH_PROPERTY(Header, &TPageMarginsEh::Header, &TPageMarginsEh::SetHeader).Stored([](TPageMarginsEh* M) {
    return M->Header().Val != 3000;
  });
  PUBLISH_PROPERTY(Left, &TPageMarginsEh::Left, &TPageMarginsEh::SetLeft).Stored([](TPageMarginsEh* M) {
    return M->Left().Val != 7000;
  });
  PUBLISH_PROPERTY(Right, &TPageMarginsEh::Right, &TPageMarginsEh::SetRight).Stored([](TPageMarginsEh* M) {
    return M->Right().Val != 7000;
  });
  PUBLISH_PROPERTY(Top, &TPageMarginsEh::Top, &TPageMarginsEh::SetTop).Stored([](TPageMarginsEh* M) {
    return M->Top().Val != 7500;
  });
PUBLISHED_END

PUBLISHED_BEGIN(TPageColontitleEh)
  PUBLISH_PROPERTY(CenterText, &TPageColontitleEh::CenterText, &TPageColontitleEh::SetCenterText);
  PUBLISH_PROPERTY(LeftText, &TPageColontitleEh::LeftText, &TPageColontitleEh::SetLeftText);
  PUBLISH_PROPERTY(LineType, &TPageColontitleEh::LineType, &TPageColontitleEh::SetLineType).Default(pcltNonEh);
  PUBLISH_PROPERTY(RightText, &TPageColontitleEh::RightText, &TPageColontitleEh::SetRightText);
PUBLISHED_END

PUBLISHED_BEGIN(TBasePrintServiceComponentEh)
  PUBLISH_EVENT(OnAfterPrint);
  PUBLISH_EVENT(OnAfterPrintPage);
  PUBLISH_EVENT(OnBeforePrint);
  PUBLISH_EVENT(OnBeforePrintPage);
  PUBLISH_EVENT(OnPrinterSetupDialog);
  PUBLISH_EVENT(OnAfterPrintPageContent);
  PUBLISH_EVENT(OnBeforePrintPageContent);
PUBLISHED_END

namespace {

// Process-wide switch that affects only the regional conversions; the margins themselves stay in
// inches, so flipping it alters no layout.
bool MetricMeasureSystem = true;

// A / B rounded to the nearest integer, halves to even (B > 0).
Int64 DivRoundEven(Int64 A, Int64 B) {
  Int64 q = A / B, r = A % B;
  // C++ division truncates toward zero, so a negative remainder is moved into 0..B-1 and the
  // quotient lowered to the floor. For -7 / 2 this gives q = -4, r = 1; the tie then keeps the
  // even -4.
  if (r < 0) {
    r += B;
    --q;
  }
  if (2 * r > B || (2 * r == B && (q & 1))) ++q;
  return q;
}

// Printer pixels of a length in inches at Dpi, rounded halves to even.
Integer InchesToPixels(Integer Dpi, Currency Inches) { return Integer(DivRoundEven(Int64(Dpi) * Inches.Val, 10000)); }

void FireEvent(const TNotifyEvent& Event, TObject* Sender) {
  if (Event) Event(Sender);
}

}  // namespace

bool IsMetricMeasureSystemEh() { return MetricMeasureSystem; }
void SetMetricMeasureSystemEh(bool Value) { MetricMeasureSystem = Value; }

// ---- TPageMarginsEh ----------------------------------------------------------------------------------------

void TPageMarginsEh::Assign(TPersistent* Source) {
  if (auto* m = dynamic_cast<TPageMarginsEh*>(Source)) {
    FLeft = m->FLeft;
    FRight = m->FRight;
    FTop = m->FTop;
    FBottom = m->FBottom;
    FHeader = m->FHeader;
    FFooter = m->FFooter;
    return;
  }
  TPersistent::Assign(Source);
}

Currency TPageMarginsEh::ToRegional(Currency Inches) {
  // Centimetres are 2.54 times the inches, computed on the raw value: 0.75 inch is 7500, times 254
  // / 100 gives 19050, or 1.905 cm. FromRegional turns that back into exactly 7500.
  if (!IsMetricMeasureSystemEh()) return Inches;
  return Currency::FromRaw(DivRoundEven(Inches.Val * 254, 100));
}

Currency TPageMarginsEh::FromRegional(Currency Value) {
  // An inch step is coarser than a centimetre step, so a typed value may come back slightly
  // different: 0.0001 cm rounds to 0 inches.
  if (!IsMetricMeasureSystemEh()) return Value;
  return Currency::FromRaw(DivRoundEven(Value.Val * 100, 254));
}

// ---- TPageColontitleEh -------------------------------------------------------------------------------------

void TPageColontitleEh::Assign(TPersistent* Source) {
  if (auto* c = dynamic_cast<TPageColontitleEh*>(Source)) {
    SetLineType(c->LineType());
    SetLeftText(c->LeftText());
    SetCenterText(c->CenterText());
    SetRightText(c->RightText());
    return;
  }
  TPersistent::Assign(Source);
}

void TPageColontitleEh::SetText(String& Field, const String& Value, TAlignment Alignment) {
  // Assigning back the stored rich text ends here, so copying a value that is already held does
  // not pass it through the rich edit again.
  if (Field == Value) return;
  if (Value.isEmpty()) {
    Field.clear();
    return;
  }
  TRichEdit edit(nullptr);
  edit.SetRtfText(Value);
  edit.SelectAll();
  // The alignment becomes part of the stored text. PrintColontitle depends on this, because it
  // gives the left, centre and right texts the same rectangle.
  edit.Paragraph()->SetAlignment(Alignment);
  Field = edit.RtfText();
}

// ---- TBasePrintServiceComponentEh --------------------------------------------------------------------------

TBasePrintServiceComponentEh::TBasePrintServiceComponentEh(TComponent* AOwner)
    : TComponent(AOwner),
      FPageFooter(std::make_unique<TPageColontitleEh>()),
      FPageHeader(std::make_unique<TPageColontitleEh>()),
      FPageMargins(std::make_unique<TPageMarginsEh>()),
      FSubstitutionVars(std::make_unique<TDynVarsEh>(this)) {}

TBasePrintServiceComponentEh::~TBasePrintServiceComponentEh() = default;

TRichEdit* TBasePrintServiceComponentEh::SubstituteRichEdit() {
  // Created on first use and kept, so that the many replacements of a job share one control; the
  // cleanup in PrintTo drops it.
  if (!FSubstituteRichEdit) FSubstituteRichEdit = std::make_unique<TRichEdit>(nullptr);
  return FSubstituteRichEdit.get();
}

void TBasePrintServiceComponentEh::Preview() {
  BeforePreview();
  PrintTo(SharedPrinterPreviewEh());
}

void TBasePrintServiceComponentEh::Print() { PrintTo(SharedVirtualPrinterEh()); }

void TBasePrintServiceComponentEh::PrintTo(TVirtualPrinter* VPrinter) {
  FPrinter = VPrinter;
  VPrinter->SetOrientation(FOrientation);
  // Remembering the count at entry lets the cleanup tell a failure of this job from an exception
  // that was already unwinding when PrintTo was called.
  const int inFlight = std::uncaught_exceptions();
  auto cleanup = ScopeGuard([this, inFlight] {
    FSubstituteRichEdit.reset();
    // A job that failed half-way is ended, so that the printer is free for the next one.
    if (std::uncaught_exceptions() > inFlight && FPrinter->Printing()) {
      FPrinter->Abort();
      // Abort may end the job at once or merely mark it, so Printing is asked again before EndDoc.
      if (FPrinter->Printing()) FPrinter->EndDoc();
    }
  });
  StartPrint();
  PreparePrint();
  PrintContent();
  FinishPrint();
}

void TBasePrintServiceComponentEh::StartPrint() {
  // The document is opened first so that both handlers have a page to draw on. They run before
  // PreparePrint, so margins changed in a handler still enter the metrics. Later pages get their
  // OnBeforePrintPage from NewPage.
  FPrinter->BeginDoc();
  FireEvent(OnBeforePrint, this);
  FireEvent(OnBeforePrintPage, this);
}

void TBasePrintServiceComponentEh::PreparePrint() { CalcPrinterMetrics(); }

void TBasePrintServiceComponentEh::CalcPrinterMetrics() {
  TVirtualPrinter* p = FPrinter;
  // The unprintable border is taken as equal on opposite sides: a sheet 4960 pixels wide with 4676
  // printable gives an offset of 142.
  FPrnPhysOffSetX = (p->FullPageWidth() - p->PageWidth()) / 2;
  FPrnPhysOffSetY = (p->FullPageHeight() - p->PageHeight()) / 2;
  TCanvas* control = ControlCanvas();
  FLogPelsXOnControl = control ? ::GetDeviceCaps(control, LOGPIXELSX) : Screen->PixelsPerInch();
  FLogPelsYOnControl = control ? ::GetDeviceCaps(control, LOGPIXELSY) : Screen->PixelsPerInch();
  // With no printer listed there is no device to ask, so the 600 dpi of the recorder's virtual
  // page is used.
  if (p->Printers()->Count() == 0) {
    FLogPelsXOnPrinter = 600;
    FLogPelsYOnPrinter = 600;
  } else {
    FLogPelsXOnPrinter = ::GetDeviceCaps(p->Handle(), LOGPIXELSX);
    FLogPelsYOnPrinter = ::GetDeviceCaps(p->Handle(), LOGPIXELSY);
  }
  // Divides the larger by the smaller, so the factor is at least 1 and does not tell which side is
  // denser; 600 against 96 dpi gives 6.25. Raising both to 1 avoids a division by zero.
  auto ratio = [](Integer A, Integer B) {
    A = std::max(1, A);
    B = std::max(1, B);
    return A >= B ? double(A) / B : double(B) / A;
  };
  FScaleX = ratio(FLogPelsXOnPrinter, FLogPelsXOnControl);
  FScaleY = ratio(FLogPelsYOnPrinter, FLogPelsYOnControl);
  const TPageMarginsEh* m = FPageMargins.get();
  // Margins count from the sheet's edge but drawing starts at the printable area, hence the
  // offsets. At 600 dpi, with 4676 printable pixels and an offset of 142, margins of 0.7 inch (420
  // pixels) give Left = 420 - 142 = 278 and Right = 4676 + 142 - 420 = 4398.
  FPhysDataPrintRec = TRect(InchesToPixels(FLogPelsXOnPrinter, m->Left()) - FPrnPhysOffSetX,
                            InchesToPixels(FLogPelsYOnPrinter, m->Top()) - FPrnPhysOffSetY,
                            p->PageWidth() + FPrnPhysOffSetX - InchesToPixels(FLogPelsXOnPrinter, m->Right()),
                            p->PageHeight() + FPrnPhysOffSetY - InchesToPixels(FLogPelsYOnPrinter, m->Bottom()));
  // The mean resolution divided by 72, which is one point: 1200 / 144 = 8 pixels at 600 dpi.
  FPenW = (FLogPelsXOnPrinter + FLogPelsYOnPrinter) / 144;
}

// Puts logical (0, 0) at the corner of the data rectangle and applies the print scale.
// CalcPrinterMetrics must have run before.
void TBasePrintServiceComponentEh::InitPageData() {
  TCanvas* c = FPrinter->Canvas();
  ::SetMapMode(c, MM_ANISOTROPIC);
  ::SetWindowOrgEx(c, 0, 0, nullptr);
  ::SetViewportOrgEx(c, FPhysDataPrintRec.Left, FPhysDataPrintRec.Top, nullptr);
  const Integer w = FPhysDataPrintRec.Width(), h = FPhysDataPrintRec.Height();
  FLogDataPrintRec = TRect(0, 0, w, h);
  if (FPrintDataScale == 100) {
    ::SetWindowExtEx(c, 1, 1, nullptr);
    ::SetViewportExtEx(c, 1, 1, nullptr);
    return;
  }
  // A negative scale would turn the page inside out: refused like a zero one.
  if (FPrintDataScale <= 0)
    throw Exception("procedure TBasePrintGridComponent.InitPageData - PrintParams.Scale can not be zero");
  ::SetWindowExtEx(c, w * 100, h * 100, nullptr);
  ::SetViewportExtEx(c, w * FPrintDataScale, h * FPrintDataScale, nullptr);
  // The logical area grows as the scale shrinks, so that it still fills the same paper: a width of
  // 4120 pixels at 50 percent offers 8240 logical units.
  FLogDataPrintRec = TRect(0, 0, Integer(Round(Extended(w) * 100 / FPrintDataScale)),
                           Integer(Round(Extended(h) * 100 / FPrintDataScale)));
}

// Returns to plain device pixels with the origin at the printable corner, the coordinates in which
// the header and footer rectangles are expressed.
void TBasePrintServiceComponentEh::ResetPageMapping() {
  TCanvas* c = FPrinter->Canvas();
  ::SetMapMode(c, MM_ANISOTROPIC);
  ::SetWindowOrgEx(c, 0, 0, nullptr);
  ::SetViewportOrgEx(c, 0, 0, nullptr);
  ::SetWindowExtEx(c, 1, 1, nullptr);
  ::SetViewportExtEx(c, 1, 1, nullptr);
}

void TBasePrintServiceComponentEh::NewPage() {
  // The content event still sees the mapping of the page's content, while the page events on
  // either side of the break run in device pixels.
  FireEvent(OnAfterPrintPageContent, this);
  ResetPageMapping();
  FireEvent(OnAfterPrintPage, this);
  // A job stopped by a device that ends it at once gets no further page.
  if (!FPrinter->Printing()) return;
  FPrinter->NewPage();
  FireEvent(OnBeforePrintPage, this);
}

void TBasePrintServiceComponentEh::FinishPrint() {
  FireEvent(OnAfterPrintPageContent, this);
  ResetPageMapping();
  FireEvent(OnAfterPrintPage, this);
  // Fired before EndDoc, so a handler can still draw on the last page.
  FireEvent(OnAfterPrint, this);
  // A job stopped on a device that ends it at once has nothing left to end.
  if (FPrinter->Printing()) FPrinter->EndDoc();
}

// ---- headers and footers -----------------------------------------------------------------------------------

void TBasePrintServiceComponentEh::PrintPageColontitles() {
  PrintPageHeader();
  PrintPageFooter();
}

void TBasePrintServiceComponentEh::PrintPageHeader() {
  // The header lies between its own distance from the sheet's top and the start of the data. At
  // 600 dpi with an offset of 136, distances of 0.3 and 0.75 inch give 180 - 136 = 44 to 450 - 136
  // = 314.
  const TRect r(FPhysDataPrintRec.Left, InchesToPixels(FLogPelsYOnPrinter, FPageMargins->Header()) - FPrnPhysOffSetY,
                FPhysDataPrintRec.Right, FPhysDataPrintRec.Top);
  PrintColontitle(FPageHeader.get(), r, true);
}

void TBasePrintServiceComponentEh::PrintPageFooter() {
  const TRect r(
      FPhysDataPrintRec.Left, FPhysDataPrintRec.Bottom, FPhysDataPrintRec.Right,
      FPrinter->FullPageHeight() - InchesToPixels(FLogPelsYOnPrinter, FPageMargins->Footer()) - FPrnPhysOffSetY);
  PrintColontitle(FPageFooter.get(), r, false);
}

void TBasePrintServiceComponentEh::PrintColontitle(TPageColontitleEh* Colontitle, const TRect& ARect, bool IsHeader) {
  // A copy, because drawing the lines shrinks the rectangle to what is left for the texts.
  TRect r = ARect;
  DrawColontitleLines(Colontitle, r, IsHeader);
  for (const String* text : {&Colontitle->LeftText(), &Colontitle->RightText(), &Colontitle->CenterText()})
    if (!text->isEmpty()) RenderRichText(SubstituteMacros(*text), r);
}

void TBasePrintServiceComponentEh::DrawColontitleLines(TPageColontitleEh* Colontitle, TRect& ARect, bool IsHeader) {
  if (Colontitle->LineType() == pcltNonEh) return;
  TCanvas* c = FPrinter->Canvas();
  const Integer oldWidth = c->Pen()->Width();
  // The pen belongs to the printer's canvas and is shared with the page content, so its width is
  // put back on every way out.
  auto restore = ScopeGuard([c, oldWidth] { c->Pen()->SetWidth(oldWidth); });
  c->Pen()->SetWidth(FLogPelsYOnPrinter / 144);
  // Each line moves the edge that faces the data inward and is drawn there. In a header ending at
  // 314 at 600 dpi, the first line is at 314 - 30 = 284 and the second at 284 - 20 = 264.
  auto rule = [&](Integer Step) {
    Integer& y = IsHeader ? ARect.Bottom : ARect.Top;
    y += IsHeader ? -Step : Step;
    c->MoveTo(ARect.Left, y);
    c->LineTo(ARect.Right, y);
  };
  rule(FLogPelsYOnPrinter / 20);
  if (Colontitle->LineType() == pcltDoubleLineEh) rule(FLogPelsYOnPrinter / 30);
}

void TBasePrintServiceComponentEh::RenderRichText(const String& Text, const TRect& ARect) {
  TCanvas* c = FPrinter->Canvas();
  const Integer dpiX = std::max(1, ::GetDeviceCaps(c, LOGPIXELSX));
  const Integer dpiY = std::max(1, ::GetDeviceCaps(c, LOGPIXELSY));
  // Rich text is laid out in twips, 1440 to the inch, so pixels are converted with the canvas's
  // own resolution: 4398 pixels at 600 dpi become 10555.
  const TRect tw(Integer(Int64(ARect.Left) * 1440 / dpiX), Integer(Int64(ARect.Top) * 1440 / dpiY),
                 Integer(Int64(ARect.Right) * 1440 / dpiX), Integer(Int64(ARect.Bottom) * 1440 / dpiY));
  TRichTextDocument doc;
  doc.LoadText(Text);
  doc.FormatRange(c, tw, tw, 0, -1, true);
  doc.FreeFormatCache();
}

// ---- macros and variables ----------------------------------------------------------------------------------

namespace {
// The order is bound to the indexes of MacroValues; a new name needs its value at the same
// position.
const char* const MacroNames[6] = {"&[Page]", "&[ShortDate]", "&[Date]", "&[LongDate]", "&[Time]", "&[Pages]"};
}

// Fixes the date, time and page count for later substitutions, so FPageCount must be set before
// the call. Entry 0, the page number, is filled by SubstituteMacros.
void TBasePrintServiceComponentEh::InitMacroValues() {
  MacroValues[1] = DateToStr(Now());
  MacroValues[2] = DateToStr(Now());
  MacroValues[3] = FormatDateTime(FormatSettings.LongDateFormat, Now());
  MacroValues[4] = TimeToStr(Now());
  MacroValues[5] = IntToStr(FPageCount);
}

String TBasePrintServiceComponentEh::SubstituteMacros(const String& Text) {
  if (Text.isEmpty()) return Text;
  // Read on each call because it changes from page to page; without a printer it is 0.
  MacroValues[0] = IntToStr(FPrinter ? FPrinter->PageNumber() : 0);
  String result = Text;
  for (Integer i = 0; i < 6; ++i)
    result = ReplaceInRichText(result, QString::fromLatin1(MacroNames[i]), MacroValues[i]);
  return result;
}

String TBasePrintServiceComponentEh::SubstituteVars(const String& Text) {
  if (Text.isEmpty()) return Text;
  String result = Text;
  for (Integer i = 0; i < FSubstitutionVars->Count(); ++i) {
    TDynVarEh* v = FSubstitutionVars->Items(i);
    // Each pass works on the previous result, so a value that contains the name of a later
    // variable is expanded as well.
    result = ReplaceInRichText(result, v->Name(), v->AsString());
  }
  return result;
}

String TBasePrintServiceComponentEh::ReplaceInRichText(const String& Text, const String& SearchStr,
                                                       const String& Value) {
  if (SearchStr.isEmpty()) return Text;
  TRichEdit* edit = SubstituteRichEdit();
  edit->SetRtfText(Text);
  // Text without the placeholder is returned untouched, which spares a pass through the rich
  // edit's own RTF output.
  if (!edit->RichDocument()->PlainText().contains(SearchStr, Qt::CaseInsensitive)) return Text;
  // The search goes on after each inserted value, so a value holding the placeholder ends the loop.
  Integer from = 0;
  for (;;) {
    // Read anew in each round, since a replacement changes the length. With "&[Page]" found at 5
    // and replaced by "12", the search resumes at 7.
    const Integer len = edit->GetTextLen();
    const Integer pos = edit->FindText(SearchStr, from, len - from, TSearchTypes());
    if (pos < 0) break;
    edit->SetSelStart(pos);
    edit->SetSelLength(Integer(SearchStr.size()));
    edit->SetSelText(Value);
    from = pos + Integer(Value.size());
  }
  return edit->RtfText();
}

TPageSetupDialogProcEh& PageSetupDialogProcEh() {
  // Built on the first call, so it can be set even during static initialisation; the returned
  // reference serves both to install the procedure and to read it.
  static TPageSetupDialogProcEh Proc;
  return Proc;
}
