/*
 * Lays out rich text with EM_FORMATRANGE, the rich edit message that measures a character range
 * when its wParam is 0 and also draws it when 1, in rectangles given in twips (1440 to the inch).
 * Print turns the printable's place into device units and then twips, measures, grows the band
 * where it may, draws, and while exporting draws the same range again into a metafile for the
 * filter. LastChar and FPrintFinished carry the position from one Print call to the next. The
 * canvas resolution that Print reads is kept process-wide and used again by the export step.
 */
#include "report/core/QRRichText.h"

#include "framework/controls/Messages.h"
#include "framework/graphics/Metafile.h"
#include "framework/graphics/WinGdi.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/QRImage.h"
#include "report/core/QRPrntr.h"

IMPLEMENT_CLASS(TQRRichEdit, TCustomRichEdit)
IMPLEMENT_CLASS(TQRCustomRichText, TQRPrintable)
IMPLEMENT_CLASS(TQRRichText, TQRCustomRichText)

PUBLISHED_BEGIN(TQRCustomRichText)
  P.Property("AutoStretch", &TQRCustomRichText::AutoStretch, &TQRCustomRichText::SetAutoStretch).Default(false);
  P.Property("HiresExport", &TQRCustomRichText::HiresExport, &TQRCustomRichText::SetHiresExport).Default(false);
  // Published per object but stored once for the process, so setting it on one printable changes
  // it for all of them.
  P.Property("Transparent", &TQRCustomRichText::Transparent, &TQRCustomRichText::SetTransparent).Default(false);
  // The default has to match the initial value of FYIncrement, because a property at its default
  // is left out of the stream.
  P.Property("YIncrement", &TQRCustomRichText::YIncrement, &TQRCustomRichText::SetYIncrement).Default(50);
PUBLISHED_END

namespace {

// Process-wide, as every rich-text printable shares them.
bool RichTransparent = false;
// Print overwrites these with the canvas resolution before it calls ExportRange, which scales by
// them.
Integer RichResX = 96, RichResY = 96;
Integer RichImageCounter = 0;

// 300 units at 600 per inch give 300 * 1440 / 600 = 720 twips. The product is formed in 64 bits so
// large coordinates do not overflow, and a resolution of zero counts as 1 rather than dividing by
// zero.
Integer ToTwips(Integer DeviceUnits, Integer Resolution) {
  return Integer(Int64(DeviceUnits) * 1440 / std::max<Integer>(1, Resolution));
}
// The inverse of ToTwips. Both cut off fractions, so a round trip may lose a unit.
Integer FromTwips(Integer Twips, Integer Resolution) {
  return Integer(Int64(Twips) * std::max<Integer>(1, Resolution) / 1440);
}

// An off-screen reference device that answers a printer's resolution: a high-resolution export measures
// against it without a print job and without a printer installed.
class TResolutionReference : public TCanvas {
 public:
  TResolutionReference(Integer ResX, Integer ResY) : FResX(ResX), FResY(ResY) {}
  Integer GetDeviceCaps(Integer Index) override {
    switch (Index) {
      case LOGPIXELSX:
        return FResX;
      case LOGPIXELSY:
        return FResY;
      case HORZRES:
        // The size follows the resolution: 600 per inch answers 4962 dots across, which is 8.27
        // inches.
        return FResX * 827 / 100;
      case VERTRES:
        return FResY * 1169 / 100;
      default:
        return TCanvas::GetDeviceCaps(Index);
    }
  }

 private:
  Integer FResX, FResY;
};

Integer PrinterResolution() {
  try {
    const Integer R = Printer()->DeviceCaps(LOGPIXELSX);
    if (R > 0) return R;
  } catch (const Exception&) {
    // No printer: the usual laser resolution stands in.
  }
  return 600;
}

}  // namespace

void TQRRichEdit::CreateParams(TCreateParams& Params) {
  TCustomRichEdit::CreateParams(Params);
  // Read while the window is being created, so a later change of the flag does not alter a window
  // that already exists.
  if (RichTransparent) Params.ExStyle |= WS_EX_TRANSPARENT;
}

TQRCustomRichText::TQRCustomRichText(TComponent* AOwner) : TQRPrintable(AOwner) {
  FRichEdit = new TQRRichEdit(this);
  FRichEdit->SetBorderStyle(bsNone);
  FRichEdit->SetParent(this);
  FPrintFinished = true;
  // The qualified call bypasses the override below, so the inner control gets its bounds
  // separately, one pixel inside each edge.
  TCustomControl::SetBounds(Left(), Top(), 100, 100);
  FRichEdit->SetBounds(1, 1, 98, 98);
}

TQRCustomRichText::~TQRCustomRichText() = default;

Integer TQRCustomRichText::ExportImageCount() { return RichImageCounter; }

bool TQRCustomRichText::Transparent() const { return RichTransparent; }

void TQRCustomRichText::SetTransparent(bool Value) { RichTransparent = Value; }

void TQRCustomRichText::SetParentRichEdit(TCustomRichEdit* Value) {
  FParentRichEdit = Value;
  // Asks to be told when the foreign control is destroyed; without it FParentRichEdit would
  // dangle, since this class does not own that control.
  if (Value) Value->FreeNotification(this);
}

void TQRCustomRichText::Notification(TComponent* AComponent, TOperation Operation) {
  TQRPrintable::Notification(AComponent, Operation);
  // With the pointer cleared, Source() falls back to the inner control.
  if (Operation == opRemove && AComponent == FParentRichEdit) FParentRichEdit = nullptr;
  if (Operation == opRemove && AComponent == FRichEdit) FRichEdit = nullptr;
}

void TQRCustomRichText::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TQRPrintable::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FRichEdit) FRichEdit->SetBounds(1, 1, AWidth - 2, AHeight - 2);
}

void TQRCustomRichText::SetAlignment(TAlignment Value) {
  TQRPrintable::SetAlignment(Value);
  if (FRichEdit) FRichEdit->SetAlignment(Value);
}

void TQRCustomRichText::FontChanged() {
  TQRPrintable::FontChanged();
  if (FRichEdit) FRichEdit->SetFont(Font());
}

void TQRCustomRichText::ColorChanged() {
  TQRPrintable::ColorChanged();
  if (FRichEdit) FRichEdit->SetColor(Color());
}

void TQRCustomRichText::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter() || !Source()) return;
  TQRPrinter* P = R->QRPrinter();
  TCanvas* C = P->Canvas();
  if (!C) return;
  TCustomRichEdit* Src = Source();
  TFont SavedFont;
  SavedFont.Assign(C->Font());
  auto Restore = ScopeGuard([&] {
    C->SetFont(&SavedFont);
    // Passing null frees the formatting data the control caches between calls. It is kept while a
    // text still has to continue.
    if (FPrintFinished) Src->Perform(EM_FORMATRANGE, 0, LPARAM(0));
  });
  RichResX = C->GetDeviceCaps(LOGPIXELSX);
  RichResY = C->GetDeviceCaps(LOGPIXELSY);
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  const TRect Device(P->XPos(X), P->YPos(Y), P->XPos(X + Size()->Width()), P->YPos(Y + Size()->Height()));
  TFormatRange FR;
  FR.hdc = C;
  FR.hdcTarget = C;
  FR.rc = TRect(ToTwips(Device.Left, RichResX), ToTwips(Device.Top, RichResY), ToTwips(Device.Right, RichResX),
                ToTwips(Device.Bottom, RichResY));
  FR.rcPage = TRect(0, 0, ToTwips(P->XSize(P->PaperWidthValue()), RichResX),
                    ToTwips(P->YSize(P->PaperLengthValue()), RichResY));
  const bool Continuing = !FPrintFinished;
  // A finished text starts over at its first character; an unfinished one resumes at the LastChar
  // left by the previous call.
  if (FPrintFinished) LastChar = 0;
  // A continued text places at least one line at the top of its new column, so it always moves on.
  if (Continuing) FR.rcPage.Top = FR.rc.Top;
  // Fixed for the whole call, because LastChar is overwritten by each measurement while measuring
  // and drawing must begin at the same character.
  const Integer Start = LastChar;
  TGetTextLengthEx TL;
  TL.flags = GTL_NUMCHARS;
  TL.codepage = 1200;
  const Integer N = Integer(Src->Perform(EM_GETTEXTLENGTHEX, WPARAM(&TL), LPARAM(0)));
  // Returns the index of the first character that does not fit. FR is captured by reference, so a
  // bottom edge moved by the loop below counts at the next call; a cpMax of -1 means up to the end
  // of the text.
  auto Measure = [&] {
    TFormatRange M = FR;
    M.chrg.cpMin = Start;
    M.chrg.cpMax = -1;
    return Integer(Src->Perform(EM_FORMATRANGE, 0, &M));
  };
  auto Render = [&] {
    TFormatRange M = FR;
    M.chrg.cpMin = Start;
    M.chrg.cpMax = -1;
    return Integer(Src->Perform(EM_FORMATRANGE, 1, &M));
  };
  LastChar = Measure();
  auto* Band = dynamic_cast<TQRCustomBand*>(Parent());
  if (LastChar < N && FAutoStretch && Band && N > 0) {
    FPrintFinished = false;
    Extended NewExpanded = 0;
    bool HasExpanded = false;
    // The band grows step by step while the rest does not fit and the page has room.
    while (LastChar < N && Band->CanExpand(FYIncrement)) {
      Band->ExpandBand(FYIncrement, NewExpanded, HasExpanded);
      // Computed from the original height plus the band's whole expansion, so rounding does not
      // add up over the steps.
      FR.rc.Bottom = ToTwips(P->YPos(Y + Size()->Height() + Band->Expanded()), RichResY);
      LastChar = Measure();
    }
    const Integer Answer = Render();
    // With 1000 characters, an answer of 700 leaves LastChar at 700 and the text unfinished, and
    // the next call starts there. An answer of 1000 or -1 ends the text.
    if (Answer >= N || Answer == -1) {
      LastChar = N;
      FPrintFinished = true;
    } else {
      LastChar = Answer;
    }
  } else {
    // Reached when everything fits or the band may not stretch; in the second case the text is cut
    // at the rectangle and not continued.
    LastChar = Render();
    FPrintFinished = true;
    TQRPrintable::Print(OfsX, OfsY);
  }
  if (R->Exporting() && R->ExportFilter() && LastChar > Start) {
    // The bottom comes from FR, not Device, so the picture includes the height gained by
    // stretching.
    const TRect Placed(Device.Left, Device.Top, Device.Right, FromTwips(FR.rc.Bottom, RichResY));
    ExportRange(OfsX, OfsY, Placed, Start, LastChar);
  }
}

void TQRCustomRichText::ExportRange(Integer OfsX, Integer OfsY, const TRect& DeviceRect, Integer From, Integer To) {
  TCustomVadidOro* R = ParentReport();
  TQRPrinter* P = R->QRPrinter();
  const Integer W = DeviceRect.Right - DeviceRect.Left, H = DeviceRect.Bottom - DeviceRect.Top;
  if (W <= 0 || H <= 0) return;
  TQRImage Image(nullptr);
  Image.SetAutoSize(true);
  // The running number keeps the names of several pictures from one printable apart, such as one
  // for each page of a long text.
  Image.SetName(Name() + QLatin1Char('_') + QString::number(RichImageCounter++));
  TMetafile Meta;
  // Declared outside the drawing block so that the reference device outlives the metafile canvas
  // built on it.
  std::unique_ptr<TResolutionReference> Hires;
  TCanvas* Reference = P->Canvas();
  Integer ResX = RichResX, ResY = RichResY;
  if (FHiresExport) {
    ResX = ResY = PrinterResolution();
    Hires.reset(new TResolutionReference(ResX, ResY));
    Reference = Hires.get();
    Image.SetTag(12345);
  }
  // The range at the printed rectangle's size, in the reference's own units.
  const Integer MW = Integer(Round(Extended(W) * ResX / RichResX)), MH = Integer(Round(Extended(H) * ResY / RichResY));
  Meta.SetWidth(MW);
  Meta.SetHeight(MH);
  {
    // The canvas must be destroyed before Meta is used, since closing it completes the recording;
    // the block exists for that.
    TMetafileCanvas MC(&Meta, Reference);
    TFormatRange M;
    M.hdc = &MC;
    M.hdcTarget = &MC;
    M.rc = TRect(0, 0, ToTwips(MW, ResX), ToTwips(MH, ResY));
    M.rcPage = M.rc;
    M.chrg.cpMin = From;
    M.chrg.cpMax = To;
    Source()->Perform(EM_FORMATRANGE, 1, &M);
  }
  Image.Picture()->SetGraphic(&Meta);
  Image.SetBounds(Left(), Top(), Width(), Height());
  R->ExportFilter()->AcceptGraphic(P->XPos(Size()->Left() + OfsX), P->YPos(Size()->Top() + OfsY), &Image);
}

void TQRCustomRichText::GetExpandedHeight(Extended& NewHeight) {
  TCustomVadidOro* R = ParentReport();
  TQRPrinter* P = R ? R->QRPrinter() : nullptr;
  TMetafile Scratch;
  // Declared after Scratch so that it is destroyed first.
  std::unique_ptr<TMetafileCanvas> ScratchCanvas;
  TCanvas* C = P ? P->Canvas() : nullptr;
  if (!C) {
    Scratch.SetWidth(2500);
    Scratch.SetHeight(2500);
    ScratchCanvas.reset(new TMetafileCanvas(&Scratch, nullptr));
    C = ScratchCanvas.get();
  }
  TCustomRichEdit* Src = Source();
  const Integer ResX = C->GetDeviceCaps(LOGPIXELSX), ResY = C->GetDeviceCaps(LOGPIXELSY);
  // Lengths are in tenths of a millimetre, 254 to the inch, which gives the factors when there is
  // no printer.
  const Extended XF = P ? P->XFactor() : ResX / 254.0L, YF = P ? P->YFactor() : ResY / 254.0L;
  TFormatRange FR;
  FR.hdc = C;
  FR.hdcTarget = C;
  FR.rc = TRect(0, 0, ToTwips(Integer(Round(Size()->Width() * XF)), ResX),
                ToTwips(Integer(Round(Size()->Height() * YF)), ResY));
  FR.rcPage =
      P ? TRect(0, 0, ToTwips(P->XSize(P->PaperWidthValue()), ResX), ToTwips(P->YSize(P->PaperLengthValue()), ResY))
        : FR.rc;
  FR.chrg.cpMin = 0;
  FR.chrg.cpMax = -1;
  TGetTextLengthEx TL;
  TL.flags = GTL_NUMCHARS;
  const Integer N = Integer(Src->Perform(EM_GETTEXTLENGTHEX, WPARAM(&TL), LPARAM(0)));
  Integer Step = 50;
  for (;;) {
    TFormatRange M = FR;
    const Integer Fit = Integer(Src->Perform(EM_FORMATRANGE, 0, &M));
    if (N <= 0 || Fit >= N || Fit == -1) break;
    const Integer Old = FR.rc.Bottom;
    // Without a printer, a step of 50 (5 mm) adds 50 * 1440 / 254, rounded to 283 twips.
    FR.rc.Bottom += Integer(Round(Step * YF * 1440 / std::max<Integer>(1, ResY)));
    // A step that rounds to nothing is enlarged, otherwise the loop would make no progress.
    if (FR.rc.Bottom == Old) Step += 20;
    if (FR.rc.Bottom - FR.rc.Top > 1440 * 2000) break;  // no text is two thousand inches tall
  }
  Src->Perform(EM_FORMATRANGE, 0, LPARAM(0));
  // Converts twips to units of 96 per inch: 2880 twips give 192. The measured rectangle starts at
  // the printable's own height, so a short text does not reduce it.
  NewHeight = Extended(FR.rc.Bottom - FR.rc.Top) / 1440 * 96;
}
