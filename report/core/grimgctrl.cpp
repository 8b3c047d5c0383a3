/*
 * Prints, paints and exports report controls: rules and shapes, fitted pictures, and a label
 * holding HTML text. Each Print method turns the control's report position (0.1 mm) plus the
 * caller's offset into device coordinates through the report's TQRPrinter, and stops early if
 * there is no report or printer. Export goes through the report's filter and is decided apart from
 * the drawing on the canvas. Both picture controls share DrawFitted, which takes its target
 * rectangle from FittedPictureRect. The label keeps laid-out lines for its screen view, rebuilt by
 * FormatLines, while its printed output comes from the caption through the virtual PrintAt.
 */
#include "report/core/grimgctrl.h"

#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/QRPrntr.h"
#include "report/core/QRScope.h"

IMPLEMENT_CLASS(TQRHRule, TQRPrintable)
IMPLEMENT_CLASS(TQRPDFShape, TQRHRule)
IMPLEMENT_CLASS(TQRGrImage, TQRImage)
IMPLEMENT_CLASS(TQRGrDBImage, TQRDBImage)
IMPLEMENT_CLASS(TQRCustomHTMLLabel, TQRPrintable)
IMPLEMENT_CLASS(TQRHTMLLabel, TQRCustomHTMLLabel)

PUBLISHED_BEGIN(TQRHRule)
  P.Property("Brush", &TQRHRule::Brush, &TQRHRule::SetBrush);
  P.Property("Pen", &TQRHRule::Pen, &TQRHRule::SetPen);
  P.Property("VertAdjust", &TQRHRule::VertAdjust, &TQRHRule::SetVertAdjust).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TQRPDFShape)
  P.Property("ShapeType", &TQRPDFShape::ShapeType, &TQRPDFShape::SetShapeType).Default(qrsRectangle);
PUBLISHED_END

PUBLISHED_BEGIN(TQRGrImage)
  P.Property("ClipImage", &TQRGrImage::ClipImage, &TQRGrImage::SetClipImage).Default(false);
  // The declared default equals the initial FFitMode in TQRPictureFit. Change both together, or a
  // new control no longer starts at its declared default.
  P.Property("FitMode", &TQRGrImage::FitMode, &TQRGrImage::SetFitMode).Default(fmProportional);
PUBLISHED_END

PUBLISHED_BEGIN(TQRGrDBImage)
  P.Property("ClipImage", &TQRGrDBImage::ClipImage, &TQRGrDBImage::SetClipImage).Default(false);
  P.Property("FitMode", &TQRGrDBImage::FitMode, &TQRGrDBImage::SetFitMode).Default(fmProportional);
PUBLISHED_END

PUBLISHED_BEGIN(TQRCustomHTMLLabel)
  P.Property("Alignment", &TQRCustomHTMLLabel::Alignment, &TQRCustomHTMLLabel::SetAlignment).Default(taLeftJustify);
  P.Property("AutoSize", &TQRCustomHTMLLabel::AutoSize, &TQRCustomHTMLLabel::SetAutoSize).Default(true);
  P.Property("AutoStretch", &TQRCustomHTMLLabel::AutoStretch, &TQRCustomHTMLLabel::SetAutoStretch).Default(false);
  P.Property("Caption", &TQRCustomHTMLLabel::Caption, &TQRCustomHTMLLabel::SetCaption);
  P.Property("Lines", &TQRCustomHTMLLabel::Lines, &TQRCustomHTMLLabel::SetLines);
  P.Property("WordWrap", &TQRCustomHTMLLabel::WordWrap, &TQRCustomHTMLLabel::SetWordWrap).Default(true);
  P.Property("ShowOnDocs", &TQRCustomHTMLLabel::ShowOnDocs, &TQRCustomHTMLLabel::SetShowOnDocs).Default(true);
  P.Property("AlignToBand", &TQRCustomHTMLLabel::AlignToBand, &TQRCustomHTMLLabel::SetAlignToBand).Default(false);
  P.Property("Transparent", &TQRCustomHTMLLabel::Transparent, &TQRCustomHTMLLabel::SetTransparent).Default(false);
  // Reading returns the live font's size, while writing only stores a number. Loaded applies the
  // stored number to the font once the control has been read in.
  P.Property(
       "FontSize", [](TQRCustomHTMLLabel* L) { return L->Font()->Size(); },
       [](TQRCustomHTMLLabel* L, Integer V) { L->SetStoredFontSize(V); })
      .NoDefault();
PUBLISHED_END

PUBLISHED_BEGIN(TQRHTMLLabel)
  P.Property("Flashcolor", &TQRHTMLLabel::Flashcolor, &TQRHTMLLabel::SetFlashcolor);
  P.Property("LinkText", &TQRHTMLLabel::LinkText, &TQRHTMLLabel::SetLinkText);
  P.Property("LinkType", &TQRHTMLLabel::LinkType, &TQRHTMLLabel::SetLinkType).Default(ldHTTPJump);
PUBLISHED_END

namespace {
// A null filter counts as no match, so callers need no null test of their own.
bool IsHTMLFilter(TQRExportFilter* F) { return F && F->Kind() == TQRExportFilter::fkHTML; }
bool IsPDFFilter(TQRExportFilter* F) { return F && F->Kind() == TQRExportFilter::fkPDF; }
}  // namespace

// The brush and pen belong to the control and repaint it on each change, so SetBrush and SetPen
// need no Invalidate of their own. The class-qualified SetBounds call avoids virtual dispatch
// while the object is still being built.
TQRHRule::TQRHRule(TComponent* AOwner) : TQRPrintable(AOwner), FBrush(new TBrush()), FPen(new TPen()) {
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  TCustomControl::SetBounds(Left(), Top(), 100, 10);
}

// The handlers capture this, and the brush and pen are destroyed only after this body has run.
// Clearing the handlers first keeps a late change notice from calling into a control that is being
// torn down.
TQRHRule::~TQRHRule() {
  FBrush->OnChange = nullptr;
  FPen->OnChange = nullptr;
}

bool TQRHRule::FilterTakes(TQRExportFilter* Filter) const { return IsHTMLFilter(Filter) || IsPDFFilter(Filter); }

// Enabled is tested here because Print offers the shape to the filter before it reaches its own
// IsEnabled test.
bool TQRPDFShape::FilterTakes(TQRExportFilter* Filter) const { return IsEnabled() && IsPDFFilter(Filter); }

void TQRHRule::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  // The export step stands before the final-pass and canvas tests, so neither of them holds it
  // back. FilterTakes is virtual, which lets a derived control narrow the set of filters.
  if (R->Exporting() && R->ExportFilter() && FilterTakes(R->ExportFilter()))
    R->ExportFilter()->AcceptGraphic(P->XPos(X), P->YPos(Y), this);
  if (!R->FinalPass() || !IsEnabled() || !P->Canvas()) return;
  TCanvas* C = P->Canvas();
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  // The middle is found in report units and then converted, so the rounding happens once. With Y =
  // 100 and a height of 50, the line lies at report position 125.
  const Integer YM = P->YPos(Y + Size()->Height() / 2);
  C->MoveTo(P->XPos(X), YM);
  C->LineTo(P->XPos(X + Size()->Width()), YM);
}

// Works in the control's own pixels, not in report units. The inherited painting comes first so
// that the line ends up on top of it.
void TQRHRule::Paint() {
  TQRPrintable::Paint();
  TCanvas* C = Canvas();
  C->SetPen(FPen.get());
  C->MoveTo(0, Height() / 2);
  C->LineTo(Width(), Height() / 2);
}

void TQRPDFShape::SetShapeType(TQRShapeType Value) {
  if (Value == FShapeType) return;
  FShapeType = Value;
  Invalidate();
}

// Replaces the rule's Print as a whole, since the filter must get the top left corner and the
// drawing needs all four edges. Brush and pen are set before the switch and serve every shape
// kind.
void TQRPDFShape::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  // The right and bottom edges are converted from their absolute positions instead of adding a
  // converted size. Two shapes that share an edge in report units therefore get the same device
  // coordinate for it.
  const Integer L = P->XPos(X), T = P->YPos(Y), Rt = P->XPos(X + Size()->Width()), B = P->YPos(Y + Size()->Height());
  if (R->Exporting() && R->ExportFilter() && FilterTakes(R->ExportFilter()))
    R->ExportFilter()->AcceptGraphic(L, T, this);
  if (!R->FinalPass() || !IsEnabled() || !P->Canvas()) return;
  TCanvas* C = P->Canvas();
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  auto Line = [C](Integer X0, Integer Y0, Integer X1, Integer Y1) {
    C->MoveTo(X0, Y0);
    C->LineTo(X1, Y1);
  };
  switch (FShapeType) {
    case qrsRectangle:
      C->Rectangle(L, T, Rt, B);
      break;
    case qrsCircle:
      C->Ellipse(L, T, Rt, B);
      break;
    case qrsVertLine:
      // Integer division drops the half pixel: edges at 100 and 201 put the line at 150.
      Line((L + Rt) / 2, T, (L + Rt) / 2, B);
      break;
    case qrsHorLine:
      Line(L, (T + B) / 2, Rt, (T + B) / 2);
      break;
    case qrsTopAndBottom:
      Line(L, T, Rt, T);
      Line(L, B, Rt, B);
      break;
    case qrsRightAndLeft:
      Line(L, T, L, B);
      Line(Rt, T, Rt, B);
      break;
    default:  // rounded rectangles and diagonals leave no mark on paper
      break;
  }
}

void TQRPDFShape::Paint() {
  TQRPrintable::Paint();
  TCanvas* C = Canvas();
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  const Integer W = Width(), H = Height(), PW = FPen->Width();
  auto Line = [C](Integer X0, Integer Y0, Integer X1, Integer Y1) {
    C->MoveTo(X0, Y0);
    C->LineTo(X1, Y1);
  };
  switch (FShapeType) {
    case qrsRectangle:
      // The rectangle is inset by the pen width at the top and left, so a thick outline is not cut
      // off there.
      C->Rectangle(PW, PW, W, H);
      break;
    case qrsCircle:
      C->Ellipse(0, 0, W, H);
      break;
    case qrsVertLine:
      Line(W / 2, 0, W / 2, H);
      break;
    case qrsHorLine:
      Line(0, H / 2, W, H / 2);
      break;
    case qrsTopAndBottom:
      Line(0, 0, W, 0);
      // The last visible row is H - 1. A line at H would fall outside the control, and the same
      // holds for W - 1 in the right-hand line below.
      Line(0, H - 1, W, H - 1);
      break;
    case qrsRightAndLeft:
      Line(0, 0, 0, H);
      Line(W - 1, 0, W - 1, H);
      break;
    default:
      break;
  }
}

// ---- pictures with a fit mode ------------------------------------------------------------------------------

namespace {
constexpr Integer ScreenPPI = 96;

// Draws G into the fitted rectangle (or its own size with ClipImage), clipped to the fitted rectangle.
void DrawFitted(TQRPrinter* P, TQRPrintable* C, Extended X, Extended Y, TGraphic* G, bool Stretch, bool Center,
                bool Clip, TFitMode Fit, bool AnyGraphic) {
  TCanvas* Canvas = P->Canvas();
  TRect R(P->XPos(X), P->YPos(Y), P->XPos(X + C->Size()->Width()), P->YPos(Y + C->Size()->Height()));
  // Bitmaps take the device-independent bitmap route, and other graphics such as metafiles are
  // drawn by the canvas itself.
  auto Draw = [&](const TRect& Dest) {
    if (auto* B = dynamic_cast<TBitmap*>(G))
      PrintBitmapDIB(Canvas, Dest, B);
    else
      Canvas->StretchDraw(Dest, G);
  };
  // Stretching fills the control's full rectangle, so the fit mode, centring and ClipImage have no
  // effect in this case.
  if (Stretch) {
    Draw(R);
    return;
  }
  // Without AnyGraphic only bitmaps are fitted, and other graphics keep the control's rectangle.
  // The size test also protects FittedPictureRect, which divides by the picture's height.
  if ((AnyGraphic || dynamic_cast<TBitmap*>(G)) && G->Width() > 0 && G->Height() > 0)
    R = FittedPictureRect(P, C, X, Y, G->Width(), G->Height(), Center, Fit);
  HDC DC = Canvas->Handle();
  // The clip region set below must not outlive this call, or later controls would be cut to this
  // picture's rectangle. The guard restores the state saved here (-1 means the most recent one) on
  // every way out.
  SaveDC(DC);
  auto Restore = ScopeGuard([&] { RestoreDC(DC, -1); });
  IntersectClipRect(DC, R.Left, R.Top, R.Right, R.Bottom);
  TRect Dest = R;
  if (Clip) {
    // Converts pixels at 96 per inch to 0.1 mm (254 per inch) and then to device units. A picture
    // 192 pixels wide becomes 508 units, or 50.8 mm, before XFactor is applied.
    const Integer W = Integer(Round(Extended(G->Width()) / ScreenPPI * 254 * P->XFactor()));
    const Integer H = Integer(Round(Extended(G->Height()) / ScreenPPI * 254 * P->YFactor()));
    Dest = TRect(R.Left, R.Top, R.Left + W, R.Top + H);
    if (Center) {
      // The shift turns negative when the picture is larger than the control. A width of 500 in a
      // control of 300 gives -100, which moves the picture to the left.
      const Integer DX = (P->XSize(C->Size()->Width()) - W) / 2, DY = (P->YSize(C->Size()->Height()) - H) / 2;
      Dest = TRect(Dest.Left + DX, Dest.Top + DY, Dest.Right + DX, Dest.Bottom + DY);
    }
  }
  Draw(Dest);
}
}  // namespace

// GH must not be zero, because the aspect ratio divides by it; DrawFitted checks this before
// calling. The rectangle starts as the control's own, and the fit mode then moves its edges.
TRect FittedPictureRect(TQRPrinter* P, TQRPrintable* C, Extended X, Extended Y, Integer GW, Integer GH, bool Center,
                        TFitMode Fit) {
  TRect R(P->XPos(X), P->YPos(Y), P->XPos(X + C->Size()->Width()), P->YPos(Y + C->Size()->Height()));
  const Extended A = Extended(GW) / GH;
  // At least 1, so that a control with no width or height does not cause a division by zero below.
  const Integer CW = std::max<Integer>(C->Width(), 1), CH = std::max<Integer>(C->Height(), 1);
  // Compares how far the picture exceeds the control in each direction. A 400 x 100 picture in a
  // 200 x 100 control gives 2 against 1 and counts as wider; a tie counts as wider too.
  const bool Wider = Extended(GW) / CW >= Extended(GH) / CH;
  auto KeepWidth = [&] {
    // The height follows from the control's width and the picture's ratio: 1000 units wide at a
    // ratio of 2 gives 500 units high. The top stays where it is unless Center is set.
    R.Bottom = P->YPos(Y + C->Size()->Width() / A);
    if (Center) {
      const Integer D = Integer(Round(Extended(GH - CH) / 2));
      R.Top -= D;
      R.Bottom -= D;
    }
  };
  auto KeepHeight = [&] {
    // The counterpart of KeepWidth: a height of 500 units at a ratio of 2 gives a width of 1000
    // units.
    R.Right = P->XPos(X + C->Size()->Height() * A);
    if (Center) {
      const Integer D = Integer(Round(Extended(GW - CW) / 2));
      R.Left -= D;
      R.Right -= D;
    }
  };
  switch (Fit) {
    case fmKeepWidth:
      KeepWidth();
      break;
    case fmKeepHeight:
      KeepHeight();
      break;
    case fmInsideProp:
      if (Wider) {
        const Integer NewH = Integer(Round(GH / (Extended(GW) / CW)));
        const Integer Lost = R.Height() - NewH;
        R.Top += Lost / 2;
        R.Bottom = R.Top + NewH;
      } else {
        const Integer NewW = Integer(Round(GW / (Extended(GH) / CH)));
        const Integer Lost = R.Width() - NewW;
        R.Left += Lost / 2;
        R.Right = R.Left + NewW;
      }
      break;
    case fmProportional:
      // The tighter direction is kept and the other may run past the control, so the picture
      // covers the control and is not shrunk to lie inside it. If the control is 200 x 100 in
      // pixels and in the same proportion in report units, a 400 x 100 picture comes out twice the
      // control's width.
      if (Wider) KeepHeight();
      else KeepWidth();
      break;
  }
  return R;
}

void TQRGrImage::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  TGraphic* G = Picture()->Graphic();
  // The last argument limits fitting to bitmaps. TQRGrDBImage passes true and fits graphics of any
  // kind.
  if (P->Canvas() && G && !G->Empty()) DrawFitted(P, this, X, Y, G, Stretch(), Center(), FClipImage, FFitMode, false);
  // Calls TQRPrintable directly, past the immediate base class, because the picture has already
  // been drawn above. Whatever the inherited Print draws lands on top of the picture.
  TQRPrintable::Print(OfsX, OfsY);
  if (R->Exporting() && R->ExportFilter()) R->ExportFilter()->AcceptGraphic(P->XPos(X), P->YPos(Y), this);
}

void TQRGrDBImage::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  // A field that holds no pictures prints and exports nothing.
  if (!Field() || !Field()->IsBlob()) return;
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  // The picture is read from the field on each call, so it follows the current record. G comes
  // from this local object and must not be kept after Print returns.
  TPicture Pic;
  LoadPictureFromField(&Pic, Field());
  TGraphic* G = Pic.Graphic();
  if (TCanvas* C = P->Canvas()) {
    if (!G || G->Empty()) {
      // An empty picture leaves the canvas untouched unless Stretch is set. Then the control's
      // whole area is filled with its colour.
      if (Stretch()) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Color());
        C->FillRect(TRect(P->XPos(X), P->YPos(Y), P->XPos(X + Size()->Width()), P->YPos(Y + Size()->Height())));
      }
    } else {
      DrawFitted(P, this, X, Y, G, Stretch(), Center(), FClipImage, FFitMode, true);
    }
  }
  TQRPrintable::Print(OfsX, OfsY);
  if (R->Exporting() && R->ExportFilter()) R->ExportFilter()->AcceptGraphic(P->XPos(X), P->YPos(Y), this);
}

// ---- HTML label -----------------------------------------------------------------------------------------------

TQRCustomHTMLLabel::TQRCustomHTMLLabel(TComponent* AOwner)
    : TQRPrintable(AOwner), FFormattedLines(new TStringList()), FLines(new TStringList()) {
  SetTransparent(false);
}

TQRCustomHTMLLabel::~TQRCustomHTMLLabel() = default;

void TQRCustomHTMLLabel::SetCaption(const String& Value) {
  FCaption = Value;
  // FormatLines lays out FPrintCaption, not FCaption, so both must be set before it runs.
  FPrintCaption = Value;
  DoneFormat = false;
  FormatLines();
  Invalidate();
}

void TQRCustomHTMLLabel::SetLines(TStrings* Value) {
  FLines->Assign(Value);
  Invalidate();
}

void TQRCustomHTMLLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // The line breaks depend on AutoSize: FormatText keeps paragraphs whole when it is on and breaks
  // them to the control's width when it is off.
  DoneFormat = false;
  FormatLines();
  Invalidate();
}

void TQRCustomHTMLLabel::SetAutoStretch(bool Value) {
  FAutoStretch = Value;
  Invalidate();
}

void TQRCustomHTMLLabel::SetWordWrap(bool Value) {
  FWordWrap = Value;
  Invalidate();
}

void TQRCustomHTMLLabel::SetAlignment(TAlignment Value) {
  TQRPrintable::SetAlignment(Value);
  // With AutoSize on, the alignment decides which edge stays fixed when the width is adapted, so
  // the bounds have to be worked out again.
  DoneFormat = false;
  FormatLines();
}

void TQRCustomHTMLLabel::SetName(const String& NewName) {
  // Must be decided before the inherited call changes Name(). The caption follows the name only
  // while it is empty or still equal to the old name, so text entered by the user survives a
  // rename. During loading the caption is left alone.
  const bool Follow = FCaption.isEmpty() || FCaption == Name();
  TQRPrintable::SetName(NewName);
  if (Follow && !ComponentState().Contains(csLoading)) SetCaption(NewName);
}

void TQRCustomHTMLLabel::SetParent(TWinControl* AParent) {
  TQRPrintable::SetParent(AParent);
  DoneFormat = false;
  // FormatLines does nothing without a parent, so a caption set earlier gets its first layout
  // here.
  FormatLines();
}

void TQRCustomHTMLLabel::Loaded() {
  TQRPrintable::Loaded();
  // Zero means that no size was stored, and the font then keeps its own.
  if (FFontSize > 0) Font()->SetSize(FFontSize);
}

void TQRCustomHTMLLabel::Prepare() {
  TQRPrintable::Prepare();
  // Assigning the caption to itself is deliberate work: it sets FPrintCaption back to the caption
  // and rebuilds the lines before printing starts.
  SetCaption(FCaption);
}

void TQRCustomHTMLLabel::UnPrepare() { TQRPrintable::UnPrepare(); }

// Appends to FFormattedLines without clearing it, so the caller clears once and may then pass
// several texts. Only a carriage return starts a new paragraph; line feeds are removed, so a CR/LF
// pair gives one break and a lone line feed gives none.
void TQRCustomHTMLLabel::FormatText(const String& Text, TCanvas* Measure) {
  const Integer Zoom = std::max<Integer>(this->Zoom(), 1);
  // Measure carries the font at its unzoomed size, so widths are scaled here to compare with the
  // control's pixel width.
  auto Width = [&](const String& S) { return Measure->TextWidth(S) * Zoom / 100; };
  const Integer Avail = this->Width();
  String Clean = Text;
  Clean.remove(QLatin1Char('\n'));
  for (const String& Para : Clean.split(QLatin1Char('\r'))) {
    // No breaking is needed here, since FormatLines adapts the control to the widest line. An
    // empty paragraph is kept as a blank line in this mode, while the word loop below adds nothing
    // for it.
    if (FAutoSize) {
      FFormattedLines->Add(Para);
      continue;
    }
    // Words end with (and include) the next blank or hyphen.
    QStringList Words;
    String W;
    // The separator stays with the word before it: "a well-known" gives "a ", "well-" and "known".
    // Joining the words therefore restores the text, and a trailing blank counts towards the
    // width.
    for (QChar C : Para) {
      W += C;
      if (C == QLatin1Char(' ') || C == QLatin1Char('-')) {
        Words << W;
        W.clear();
      }
    }
    if (!W.isEmpty()) Words << W;
    String Line;
    bool Dropped = false;
    // Greedy filling: a word joins the line while both fit together. With room for 10 characters
    // of equal width, "alpha beta gamma" gives "alpha " (adding "beta " would make 11) and then
    // "beta gamma" (exactly 10).
    for (String Word : Words) {
      if (Width(Line + Word) > Avail) {
        // A word too wide for an empty line is cut after the last character that fits. Its
        // remainder is discarded and not carried to the next line.
        if (Line.isEmpty()) {
          while (!Word.isEmpty() && Width(Line + Word.left(1)) <= Avail) {
            Line += Word.left(1);
            Word.remove(0, 1);
          }
          Word.clear();
        }
        if (!Line.isEmpty()) FFormattedLines->Add(Line);
        Line.clear();
        // The full line has been stored, and the word now stands alone. If it is still too wide,
        // it is shortened from its end and stored as a line of its own.
        if (!Word.isEmpty() && Width(Word) > Avail) {
          while (!Word.isEmpty() && Width(Word) > Avail) Word.chop(1);
          if (!Word.isEmpty()) FFormattedLines->Add(Word);
          Word.clear();
        }
        // Without WordWrap the paragraph ends at its first overflow; the paragraphs after it are
        // still laid out.
        if (!FWordWrap) {
          Dropped = true;
          break;
        }
      }
      Line += Word;
    }
    if (!Dropped && !Line.isEmpty()) FFormattedLines->Add(Line);
  }
}

void TQRCustomHTMLLabel::FormatLines() {
  // Returns before the list is cleared, so a label without a parent keeps the lines it had.
  if (!Parent()) return;
  FFormattedLines->Clear();
  TCanvas* Measure = TQRPrintable::Canvas();
  Measure->Font()->Assign(Font());
  const bool InReport = ParentReport() != nullptr;
  const Integer Zoom = std::max<Integer>(this->Zoom(), 1);
  const Integer LineH = Measure->TextHeight(QStringLiteral("W")) * Zoom / 100;
  if (FCaptionBased) {
    FormatText(FPrintCaption, Measure);
    if (InReport && !UpdatingBounds && Height() < LineH + 1) {
      // UpdatingBounds marks a resize in progress. If SetBounds leads back into FormatLines, the
      // lines are rebuilt but no further resize is started, which prevents endless recursion.
      TQRFlagGuard Guard(UpdatingBounds);
      SetBounds(Left(), Top(), Width(), LineH + 1);
    }
  } else if (FLines->Count() == 0 && ComponentState().Contains(csDesigning)) {
    FormatText(Name(), Measure);
  } else {
    for (Integer i = 0; i < FLines->Count(); ++i) FormatText(FLines->Strings(i), Measure);
  }
  if (FAutoSize && InReport && !UpdatingBounds) {
    Integer W = 0;
    for (Integer i = 0; i < FFormattedLines->Count(); ++i)
      W = std::max<Integer>(W, Measure->TextWidth(FFormattedLines->Strings(i)) * Zoom / 100);
    if (Frame()->DrawLeft()) W += Frame()->Width();
    if (Frame()->DrawRight()) W += Frame()->Width();
    Integer L = Left();
    // Right alignment keeps the right edge and centring keeps the middle. With Left 10, Width 100
    // and a new width of 60, the left edge moves to 50 or 30 respectively.
    if (Alignment() == taRightJustify) L = Left() + Width() - W;
    else if (Alignment() == taCenter) L = Left() + (Width() - W) / 2;
    // The height only grows, to at least one text line plus a pixel; a taller control keeps its
    // height.
    const Integer H = Height() < LineH + 1 ? LineH + 1 : Height();
    // An empty text with no side frames gives zero, and the control then keeps its bounds instead
    // of collapsing.
    if (W > 0) {
      TQRFlagGuard Guard(UpdatingBounds);
      SetBounds(L, Top(), W, H);
    }
  }
  DoneFormat = true;
}

void TQRCustomHTMLLabel::Paint() {
  TCanvas* C = TQRPrintable::Canvas();
  C->Font()->Assign(Font());
  // Here the font itself is zoomed (10 points at 150 % become 15), so the text sizes measured
  // below need no zoom factor, unlike those in FormatLines.
  C->Font()->SetSize(Integer(Round(Extended(Font()->Size()) * Zoom() / 100)));
  TQRPrintable::Paint();
  if (!Transparent()) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(ClientRect());
  }
  // A clear brush keeps the text output from painting a background box behind each line.
  C->Brush()->SetStyle(bsClear);
  const Integer LH = C->TextHeight(QStringLiteral("W"));
  Integer Y = Frame()->DrawTop() ? Frame()->Width() * Zoom() / 100 : 0;
  for (Integer i = 0; i < FFormattedLines->Count(); ++i, Y += LH) {
    const String L = FFormattedLines->Strings(i);
    Integer X = 0;
    if (Alignment() == taRightJustify) X = Width() - C->TextWidth(L);
    else if (Alignment() == taCenter) X = (Width() - C->TextWidth(L)) / 2;
    C->TextOut(X, Y, L);
  }
}

void TQRCustomHTMLLabel::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter() || !IsEnabled()) return;
  TQRPrinter* P = R->QRPrinter();
  TCanvas* C = P->Canvas();
  if (!C) return;
  C->Font()->Assign(Font());
  // The font must be on the canvas before this measurement. Dividing by YFactor turns device
  // pixels into 0.1 mm, the unit PrintAt expects.
  const Extended LH = C->TextHeight(QStringLiteral("W")) / P->YFactor();
  PrintAt(C, FAutoStretch, LH, Size()->Height(), Size()->Width(), Size()->Top() + OfsY, Size()->Left() + OfsX);
}

// Relies on Print having checked the report, the printer and the canvas. Layout and band growth
// run on every pass, while drawing on the canvas waits for the final pass, so the earlier passes
// already see the height the label needs.
void TQRHTMLLabel::PrintAt(TCanvas* C, bool Stretch, Extended LH, Extended AHeight, Extended AWidth, Extended ATop,
                           Extended ALeft) {
  TCustomVadidOro* R = ParentReport();
  TQRPrinter* P = R->QRPrinter();
  if (!FCaption.isEmpty()) {
    C->Font()->Assign(Font());
    LH = C->TextHeight(QStringLiteral("W")) / P->YFactor();
  }
  const bool Opaque = !Transparent();
  if (R->FinalPass() && Opaque) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(TRect(P->XPos(ALeft), P->YPos(ATop), P->XPos(ALeft + AWidth), P->YPos(ATop + AHeight)));
  }
  // The frame width is taken in points, 72 to the inch, and converted to 0.1 mm: a width of 2
  // gives 7.06, rounded to 7.
  const Extended FW = Round(Extended(Frame()->Width()) / 72 * 254);
  Extended X = ALeft, Y = ATop;
  if (Frame()->DrawTop()) Y += FW;
  if (Frame()->DrawLeft()) X += FW;
  bool Fits = ATop + AHeight >= Y + LH;
  auto* Band = dynamic_cast<TQRCustomBand*>(Parent());
  // Growth is limited to one line height, which suffices because the caption is printed as a
  // single line. If the label may not stretch or the band cannot expand, the text is left out, but
  // the background and frame are still drawn.
  if (!Fits && Stretch && Band && Band->CanExpand(LH)) {
    Extended NewExpanded = 0;
    bool HasExpanded = false;
    Band->ExpandBand(LH, NewExpanded, HasExpanded);
    if (R->FinalPass() && Opaque) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(Color());
      // Only the added strip is filled, as the original area was painted above. AHeight is raised
      // afterwards so that the frame encloses the strip too.
      C->FillRect(TRect(P->XPos(ALeft), P->YPos(ATop + AHeight), P->XPos(ALeft + AWidth),
                        P->YPos(ATop + AHeight + LH)));
    }
    AHeight += LH;
    Fits = true;
  }
  if (Fits) {
    if (R->FinalPass() && !FCaption.isEmpty() && FShowOnDocs) {
      C->Brush()->SetStyle(bsClear);
      // The caption is written as it stands: no mark-up is interpreted on paper.
      ExtTextOut(C->Handle(), P->XPos(X), P->YPos(Y), 0, nullptr, FCaption, UINT(FCaption.size()), nullptr);
    }
    if (R->Exporting() && R->ExportFilter()) {
      CurrentControlName = Name();
      // The HTML filter gets the placeholder even for an empty caption or with ShowOnDocs off; a
      // label named Label1 sends "%!Label1!%". Those two conditions apply only to the other
      // filters.
      if (IsHTMLFilter(R->ExportFilter()))
        R->ExportFilter()->TextOut(X, Y, Font(), Color(), Alignment(),
                                   QStringLiteral("%!") + Name() + QStringLiteral("!%"));
      else if (!FCaption.isEmpty() && FShowOnDocs)
        // Other documents get what the paper shows, so that no printed text is missing from them.
        R->ExportFilter()->TextOut(X, Y, Font(), Color(), Alignment(), FCaption);
    }
    FPrintFinished = true;
  }
  // Drawn last so that the background fill cannot cover the frame, and with the height as it
  // stands after any stretching.
  if (R->FinalPass() && Frame()->AnyFrame()) {
    Extended W = AWidth;
    if (Frame()->DrawRight()) W += 3 * FW;
    Frame()->PaintFrame(C, TRect(P->XPos(ALeft), P->YPos(ATop), P->XPos(ALeft + W), P->YPos(ATop + AHeight)),
                        P->XFactor(), P->YFactor());
  }
}
