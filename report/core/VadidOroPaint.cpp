// The design surface: the report panel shows its page at the report's zoom with rulers, margins, the page
// frame and column marks; each band shows its outline, frame and name.
#include <cmath>

#include "framework/controls/Forms.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "report/core/VadidOro.h"

namespace {

// Draws the design view of the report panel and its bands in screen pixels, using one shared
// colour scheme that is picked on first use. A paint starts with the base panel's background fill,
// then lays ruler, margins, page frame and column marks over it, so the order decides what stays
// visible. Both kinds of panel set the font size before the ruler is drawn, because the character
// ruler derives its cell from it. Page lengths are read through one helper that switches the page
// to pixels and back.
constexpr Integer ScreenPPI = 96;

// Stays false until a scheme is chosen. An explicit ChooseQRColorScheme call before the first
// paint therefore keeps the screen from being asked at all.
bool SchemeChosen = false;
TQRColorScheme Scheme;

void SetRulerFont(TCanvas* C) {
  const TQRColorScheme& S = QRColorScheme();
  C->Font()->SetName(S.RulerFontName);
  C->Font()->SetSize(S.RulerFontSize);
  C->Font()->SetColor(S.RulerFontColor);
}

// Page lengths as the panel shows them: pixels at the zoom.
struct TPagePixels {
  Extended Width, Length, Left, Top, Right, Bottom, ColumnSpace;
};

// The page converts its lengths while it is switched to pixels, so all seven must be read between
// SetPixels and RestoreUnits. Leaving out the restore would leave the page in pixel units for its
// other users.
TPagePixels PagePixels(TQRPage* Page) {
  Page->SetPixels();
  TPagePixels P{Page->Width(),       Page->Length(),       Page->LeftMargin(), Page->TopMargin(),
                Page->RightMargin(), Page->BottomMargin(), Page->ColumnSpace()};
  Page->RestoreUnits();
  return P;
}

}  // namespace

TQRColorScheme QRColorSchemeFor(Integer NumColors) {
  // GetDeviceCaps reports -1 for NUMCOLORS on devices with more than 8 bits per pixel, so a
  // negative count means many colours and takes the same branch as a count above 256.
  if (NumColors > 256 || NumColors < 0)
    return {psSolid,
            psSolid,
            TColor(0xF9F9F9),
            TColor(0xF0F0F0),
            QStringLiteral("Small Fonts"),
            TColor(0x707070),
            6,
            psDot,
            TColor(0xFF8080),
            psDot,
            TColor(0x606060)};
  return {
      psDot,  psSolid,          TColor(0xC0C0C0), TColor(0xC0C0C0), QStringLiteral("Small Fonts"), TColor(0xC0C0C0), 6,
      psDash, TColor(0x808080), psSolid,          TColor(0x808080)};
}

void ChooseQRColorScheme(Integer NumColors) {
  Scheme = QRColorSchemeFor(NumColors);
  SchemeChosen = true;
}

const TQRColorScheme& QRColorScheme() {
  if (!SchemeChosen) ChooseQRColorScheme(GetScreenCanvas()->GetDeviceCaps(NUMCOLORS));
  return Scheme;
}

// Draws each mark as a line across the whole panel, which makes the ruler a grid. Labels sit 2
// pixels off their line; bands pass false so that only the report panel carries numbers.
void TQRBasePanel::PaintRuler(TQRUnit Units, bool Labels) {
  TCanvas* C = Canvas();
  const TQRColorScheme& S = QRColorScheme();
  SetRulerFont(C);
  C->Pen()->SetColor(TColor(0xC0C0C0));
  C->Pen()->SetWidth(1);
  C->Brush()->SetStyle(bsClear);
  // The lower bound of 1 keeps the divisions by Z below defined when no zoom has been set.
  const Extended p = ScreenPPI, Z = std::max<Integer>(1, FZoom);
  const Integer W = Width(), H = Height();
  auto Tick = [&](bool Major) {
    C->Pen()->SetColor(Major ? S.RulerMajorColor : S.RulerMinorColor);
    C->Pen()->SetStyle(Major ? S.RulerMajorStyle : S.RulerMinorStyle);
  };
  auto VLine = [&](Integer X) {
    C->MoveTo(X, 0);
    C->LineTo(X, H);
  };
  auto HLine = [&](Integer Y) {
    C->MoveTo(0, Y);
    C->LineTo(W, Y);
  };
  switch (Units) {
    case Inches: {
      // One step is a quarter inch: 96 / 4 = 24 pixels at zoom 100 and 48 at zoom 200.
      const Extended Step = p / 4 * Z / 100;
      // Counts quarter inches in the panel: a width of 960 at zoom 100 gives 960 / 96 / 100 * 400
      // = 40 lines, of which every fourth is a labelled inch.
      const Integer CountX = Integer(Round(W / p / Z * 400)), CountY = Integer(Round(H / p / Z * 400));
      for (Integer I = 1; I <= CountX; ++I) {
        const bool Major = I % 4 == 0;
        // Below zoom 50 quarter lines would lie under 12 pixels apart, so only whole inches are
        // drawn.
        if (!Major && Z < 50) continue;
        Tick(Major);
        const Integer X = Integer(Round(I * Step));
        VLine(X);
        if (Major && Labels) C->TextOut(X + 2, 2, IntToStr(I / 4));
      }
      for (Integer I = 1; I <= CountY; ++I) {
        const bool Major = I % 4 == 0;
        if (!Major && Z < 50) continue;
        Tick(Major);
        const Integer Y = Integer(Round(I * Step));
        HLine(Y);
        if (Major && Labels) C->TextOut(2, Y + 2, IntToStr(I / 4));
      }
      break;
    }
    case MM: {
      // An inch holds 25.4 / 5 = 5.08 ticks. At zoom 100 tick 2 falls at 2 / a, about 38 pixels,
      // and is labelled 1, so labels count centimetres.
      const Extended a = 1 / p * 5.08L / Z * 100;  // ticks per pixel: one every 5 mm
      const Integer CountX = Integer(Round(W * a)), CountY = Integer(Round(H * a));
      for (Integer I = 1; I <= CountX; ++I) {
        const bool Major = I % 2 == 0;
        if (!Major && Z < 60) continue;
        Tick(Major);
        const Integer X = Integer(Round(I / a));
        VLine(X);
        // Below zoom 60 the whole centimetre lines remain but lose their numbers.
        if (Major && Labels && Z >= 60) C->TextOut(X + 2, 2, IntToStr(I / 2));
      }
      for (Integer I = 1; I <= CountY; ++I) {
        const bool Major = I % 2 == 0;
        if (!Major && Z < 60) continue;
        Tick(Major);
        const Integer Y = Integer(Round(I / a));
        HLine(Y);
        if (Major && Labels && Z >= 60) C->TextOut(2, Y + 2, IntToStr(I / 2));
      }
      break;
    }
    case Characters: {
      C->Pen()->SetStyle(psDot);
      // A font size of 0 is raised to 1, since the cell size is found by dividing by it.
      const Extended Size = std::max<Integer>(1, FFontSize);
      const Extended w = 80 / (2.54L * Size), h = 145.3L / (2.54L * Size);  // character cell in mm
      const Integer CountX = Integer(Round(W / p * 25.4L / w / 10));
      for (Integer I = 1; I <= CountX; ++I) {
        // Dividing by 2.54 instead of 25.4 makes one step ten cells wide, which is why the label
        // is I * 10. At font size 10, w is about 3.15 and the first line falls at 119 pixels.
        const Integer X = Integer(Round(w * I * p / 2.54L));
        VLine(X);
        if (Labels) C->TextOut(X + 2, 2, IntToStr(I * 10));
      }
      const Integer CountY = Integer(Round(H / p * 25.4L / h));
      for (Integer J = 1; J <= CountY; ++J) {
        const Integer Y = Integer(Round(h * J * p / 25.4L));
        HLine(Y);
        if (Labels) C->TextOut(2, Y + 2, IntToStr(J));
      }
      break;
    }
    default:  // pixels and native units have no ruler
      break;
  }
  C->Pen()->SetStyle(psSolid);
}

// ---- the report panel -------------------------------------------------------------------------------------------

void TCustomVadidOro::Modify() {
  // FModified stays set until the next Paint clears it, so a burst of changes drops the preview
  // picture and invalidates only once.
  if (FModified || PreparingDesignTime) return;
  FModified = true;
  FPreviewPage.reset();
  Invalidate();
}

void TCustomVadidOro::Paint() {
  TQRBasePanel::Paint();
  FModified = false;
  if (FPreviewPage && !FPreviewPage->Empty()) Canvas()->StretchDraw(ClientRect(), FPreviewPage.get());
  // PaintRuler reads FFontSize, so this has to come first. A font size may be negative by VCL
  // convention, hence the absolute value.
  FFontSize = std::abs(Font()->Size());
  if (FPage->Ruler()) PaintRuler(Units(), true);
  PaintMargins();
  PaintPageFrame();
  PaintColumns();
}

void TCustomVadidOro::PaintMargins() {
  TCanvas* C = Canvas();
  const TQRColorScheme& S = QRColorScheme();
  C->Pen()->SetStyle(S.MarginStyle);
  C->Pen()->SetColor(S.MarginColor);
  C->Pen()->SetWidth(1);
  C->Brush()->SetStyle(bsClear);
  const TPagePixels P = PagePixels(FPage.get());
  C->Rectangle(Integer(Round(P.Left)), Integer(Round(P.Top)), Integer(Round(Width() - P.Right)),
               Integer(Round(Height() - P.Bottom)));
  C->Pen()->SetStyle(psSolid);
}

void TCustomVadidOro::PaintPageFrame() {
  TCanvas* C = Canvas();
  FFrame->SetPen(C->Pen());
  // SetPen supplies the frame's colour and style; the width is put at 1 because the design view
  // shows where the frame runs, not how thick it is.
  C->Pen()->SetWidth(1);
  const TPagePixels P = PagePixels(FPage.get());
  const Integer L = Integer(Round(P.Left)), T = Integer(Round(P.Top));
  // The extra 1 turns a length into the last pixel's position: width 800 with a right margin of 40
  // gives 759.
  const Integer R = Integer(Round(P.Width - P.Right - 1)), B = Integer(Round(P.Length - P.Bottom - 1));
  auto Line = [C](Integer X0, Integer Y0, Integer X1, Integer Y1) {
    C->MoveTo(X0, Y0);
    C->LineTo(X1, Y1);
  };
  if (FFrame->DrawTop()) Line(L, T, R, T);
  if (FFrame->DrawBottom()) Line(L, B, R, B);
  if (FFrame->DrawLeft()) Line(L, T, L, B);
  if (FFrame->DrawRight()) Line(R, T, R, B);
}

void TCustomVadidOro::PaintColumns() {
  if (FPage->Columns() < 2) return;
  TCanvas* C = Canvas();
  const TQRColorScheme& S = QRColorScheme();
  C->Pen()->SetWidth(1);
  C->Pen()->SetStyle(S.MarginStyle);
  C->Pen()->SetColor(S.MarginColor);
  const TPagePixels P = PagePixels(FPage.get());
  const Integer N = FPage->Columns();
  // Width left for one column once margins and gaps are taken out. With width 800, margins of 40,
  // a gap of 20 and two columns it is (800 - 80 - 20) / 2 = 350.
  const Extended e = Round((P.Width - P.Left - P.Right - P.ColumnSpace * (N - 1)) / N);
  const Integer Top = Integer(Round(P.Top));
  for (Integer f = 1; f < N; ++f) {
    // With those numbers column 1 ends at 40 + 350 = 390 and column 2 starts at 40 + 370 = 410.
    // Both marks run only through the top margin.
    const Integer EndOf = Integer(Round(P.Left + e * f + P.ColumnSpace * (f - 1)));
    const Integer StartOf = Integer(Round(P.Left + f * (P.ColumnSpace + e)));
    C->MoveTo(EndOf, 0);
    C->LineTo(EndOf, Top);
    C->MoveTo(StartOf, 0);
    C->LineTo(StartOf, Top);
  }
  C->Pen()->SetStyle(psSolid);
}

// ---- bands ------------------------------------------------------------------------------------------------------

void TQRCustomBand::Paint() {
  TQRBasePanel::Paint();
  TCanvas* C = Canvas();
  if (FParentReport) {
    // A band takes the report's font size so that its character ruler matches the panel's.
    FFontSize = std::abs(FParentReport->Font()->Size());
    if (FParentReport->Page()->Ruler()) PaintRuler(FParentReport->Units(), false);
  }
  const TQRColorScheme& S = QRColorScheme();
  const Integer W = Width(), H = Height();
  C->Pen()->SetColor(S.BandOutlineColor);
  C->Pen()->SetStyle(S.BandOutlineStyle);
  C->Pen()->SetWidth(1);
  C->MoveTo(0, 0);
  C->LineTo(W, 0);
  C->MoveTo(0, H - 1);
  C->LineTo(W - 1, H - 1);
  C->MoveTo(0, 0);
  C->LineTo(0, H - 1);
  C->MoveTo(W - 1, 0);
  C->LineTo(W - 1, H - 1);
  C->Pen()->SetStyle(psSolid);
  TRect R = ClientRect();
  // The frame is kept one pixel inside the client area on the right and bottom.
  R.Right -= 1;
  R.Bottom -= 1;
  // PaintFrame wants device units per 0.1 mm; an inch is 254 of these.
  const Extended F = Extended(ScreenPPI) / 254;
  FFrame->PaintFrame(C, R, F, F);
  SetRulerFont(C);
  C->Brush()->SetStyle(bsClear);
  // Measuring a fixed letter gives the same baseline for every band name, 4 pixels above the
  // bottom edge.
  C->TextOut(2, H - C->TextHeight(QStringLiteral("W")) - 4, GetBandTypeName());
}
