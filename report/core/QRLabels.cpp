// The text engine of the label printables and its four descendants, and system data.
#include "report/core/QRLabels.h"

#include <cmath>

#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/SysUtils.h"

IMPLEMENT_CLASS(TQRCustomLabel, TQRPrintable)
IMPLEMENT_CLASS(TQRLabel, TQRCustomLabel)
IMPLEMENT_CLASS(TQRMemo, TQRCustomLabel)
IMPLEMENT_CLASS(TQRDBText, TQRCustomLabel)
IMPLEMENT_CLASS(TQRExpr, TQRCustomLabel)
IMPLEMENT_CLASS(TQRSysData, TQRCustomLabel)

PUBLISHED_BEGIN(TQRCustomLabel)
  P.Property("Alignment", &TQRCustomLabel::Alignment, &TQRCustomLabel::SetAlignment).Default(taLeftJustify);
  P.Property("AlignToBand", &TQRCustomLabel::AlignToBand, &TQRCustomLabel::SetAlignToBand).Default(false);
  P.Property("AutoSize", &TQRCustomLabel::AutoSize, &TQRCustomLabel::SetAutoSize).Default(true);
  P.Property("AutoStretch", &TQRCustomLabel::AutoStretch, &TQRCustomLabel::SetAutoStretch).Default(false);
  P.Property("Caption", &TQRCustomLabel::Caption, &TQRCustomLabel::SetCaption);
  P.Property("Transparent", &TQRCustomLabel::Transparent, &TQRCustomLabel::SetTransparent).Default(false);
  P.Property("WordWrap", &TQRCustomLabel::WordWrap, &TQRCustomLabel::SetWordWrap).Default(true);
  P.Property("WrapStyle", &TQRCustomLabel::WrapStyle, &TQRCustomLabel::SetWrapStyle).Default(BreakOnSpaces);
  P.Property("FullJustify", &TQRCustomLabel::FullJustify, &TQRCustomLabel::SetFullJustify).Default(false);
  P.Property("MaxBreakChars", &TQRCustomLabel::MaxBreakChars, &TQRCustomLabel::SetMaxBreakChars).Default(5);
  P.Property("VerticalAlignment", &TQRCustomLabel::VerticalAlignment, &TQRCustomLabel::SetVerticalAlignment)
      .Default(tlTop);
  P.Property("Widecaption", &TQRCustomLabel::Widecaption, &TQRCustomLabel::SetWidecaption);
  // Lines are kept in the layout only for labels that print from them; a caption-based label
  // formats FPrintCaption instead.
  P.Property("Lines", &TQRCustomLabel::Lines, &TQRCustomLabel::SetLines).Stored([](TQRCustomLabel* L) {
    return !L->IsCaptionBased();
  });
  P.Property(
       "FontSize", [](TQRCustomLabel* L) { return L->Font()->Size(); },
       [](TQRCustomLabel* L, Integer V) {
         // A label that follows its parent's font keeps following it when its layout is read: the size written
         // beside it is the parent's.
         if (V > 0 && !(L->ParentFont() && L->ComponentState().Contains(csReading))) L->Font()->SetSize(V);
       })
      .NoDefault();
PUBLISHED_END

PUBLISHED_BEGIN(TQRDBText)
  P.Property("DataSet", &TQRDBText::DataSet, &TQRDBText::SetDataSet);
  P.Property("DataField", &TQRDBText::DataField, &TQRDBText::SetDataField);
  P.Property("Mask", &TQRDBText::Mask, &TQRDBText::SetMask);
PUBLISHED_END

PUBLISHED_BEGIN(TQRExpr)
  P.Property("Master", &TQRExpr::Master, &TQRExpr::SetMaster);
  P.Property("ResetAfterPrint", &TQRExpr::ResetAfterPrint, &TQRExpr::SetResetAfterPrint).Default(false);
  P.Property("Expression", &TQRExpr::Expression, &TQRExpr::SetExpression);
  P.Property("Mask", &TQRExpr::Mask, &TQRExpr::SetMask);
PUBLISHED_END

PUBLISHED_BEGIN(TQRSysData)
  P.Property("Data", &TQRSysData::Data, &TQRSysData::SetData).Default(qrsTime);
  P.Property("Text", &TQRSysData::Text, &TQRSysData::SetText);
PUBLISHED_END

namespace {
// Removes spaces only, not tabs. A break leaves the blank that ended the last word, and it would
// shift right-aligned and centred text.
String TrimBlanksRight(const String& S) {
  int E = S.size();
  while (E > 0 && S[E - 1] == u' ') --E;
  return S.left(E);
}
}  // namespace

// ---- custom label -----------------------------------------------------------------------------------------------

TQRCustomLabel::TQRCustomLabel(TComponent* AOwner)
    : TQRPrintable(AOwner), FFormattedLines(new TStringList()), FLines(new TStringList()) {}

TQRCustomLabel::~TQRCustomLabel() = default;

// Line breaks depend on character widths, so a new font means breaking the text again.
void TQRCustomLabel::FontChanged() {
  DoneFormat = false;
  if (Parent()) BuildFormattedLines();
  Invalidate();
}

void TQRCustomLabel::SetCaption(const String& Value) {
  FCaption = Value;
  // FPrintCaption is the text that gets formatted and may change from record to record; FCaption
  // keeps the design value that Prepare copies back.
  FPrintCaption = Value;
  DoneFormat = false;
  BuildFormattedLines();
  Invalidate();
}

void TQRCustomLabel::SetLines(TStrings* Value) {
  FLines->Assign(Value);
  DoneFormat = false;
  Invalidate();
}

void TQRCustomLabel::SetAutoSize(bool Value) {
  FAutoSize = Value;
  DoneFormat = false;
  Invalidate();
}

// DoneFormat stays as it is, because stretching matters only while printing and does not move a
// line break.
void TQRCustomLabel::SetAutoStretch(bool Value) {
  FAutoStretch = Value;
  Invalidate();
}

void TQRCustomLabel::SetWordWrap(bool Value) {
  FWordWrap = Value;
  DoneFormat = false;
  Invalidate();
}

void TQRCustomLabel::SetWrapStyle(TWrapStyle Value) {
  FWrapStyle = Value;
  DoneFormat = false;
  Invalidate();
}

void TQRCustomLabel::SetName(const String& NewName) {
  const String Old = Name();
  // The caption follows the name as long as it is empty or still equals the old name, so the old
  // name is read before the base class changes it. While a layout loads, the caption is left to
  // the layout.
  const bool FollowName = FCaption.isEmpty() || FCaption == Old;
  TQRPrintable::SetName(NewName);
  if (FollowName && !ComponentState().Contains(csLoading)) SetCaption(NewName);
}

// Measures in the control's own zoomed pixels, so the result can be compared with Width. With a
// report, the report's measure is scaled: 80 at a zoom of 50 gives 40.
Integer TQRCustomLabel::LineWidth(const String& Line) {
  if (FParentReport) return MulDiv(FParentReport->TextWidth(Font(), Line), Zoom(), 100);
  return Canvas()->TextWidth(Line);
}

// Appends a word to the open line, or closes that line into FFormattedLines and starts another.
// The word still carries its closing blank or hyphen, and that counts towards the width. Stop
// tells FormatText that a label without word wrap has its single line and takes no more.
void TQRCustomLabel::AddWord(String Word, String& Line, bool& Stop) {
  const Integer W = Width();
  if (LineWidth(Line + Word) <= W) {
    Line += Word;
    return;
  }
  if (!Line.isEmpty()) {
    FFormattedLines->Add(TrimBlanksRight(Line));
    Line.clear();
    // Without word wrap the line just closed is the only one, and the word that did not fit is
    // dropped.
    if (!FWordWrap) {
      Stop = true;
      return;
    }
    if (LineWidth(Word) <= W) {
      Line = Word;
      return;
    }
  }
  // A word wider than the control: with word wrap it continues on the next lines, without it only what fits
  // is kept.
  while (!Word.isEmpty() && LineWidth(Word) > W) {
    // Finds how many characters go on this line: with characters 10 wide and a width of 35 it
    // stops at three, and the fourth begins the next line.
    int N = 0;
    while (N < Word.size() && LineWidth(Word.left(N + 1)) < W) ++N;
    // Takes at least one character even when that is wider than the control, otherwise the outer
    // loop would not end.
    if (N == 0) N = W > 0 ? 1 : 0;
    if (N == 0) return;  // a control of width 0 shows nothing
    FFormattedLines->Add(Word.left(N));
    Word = Word.mid(N);
    if (!FWordWrap) {
      Stop = true;
      return;
    }
  }
  // The remainder stays open, so the following words can join it on the same line.
  Line = Word;
}

void TQRCustomLabel::FormatText(const String& AText) {
  String Text = AText;
  // Line feeds go first, so a carriage return with a line feed counts as one break. Each piece is
  // then formatted by a call of its own that finds no carriage return left.
  Text.remove(QChar(10));
  if (Text.contains(QChar(13))) {
    for (const String& Piece : Text.split(QChar(13))) FormatText(Piece);
    return;
  }
  String Line;
  bool Stop = false;
  // Remembered to tell at the end whether this piece produced a line, since earlier pieces already
  // stand in the same list.
  const Integer LinesBefore = FFormattedLines->Count();
  // Numbers, dates and other whole values stay on one line whatever their width, as part of a
  // number on the next line would read as a different value. Auto-size does the same because the
  // control adapts to the text.
  if (FAutoSize || FWholeValue) {
    FFormattedLines->Add(Text);
    return;
  }
  const Integer W = Width();
  if (FWrapStyle == BreakAnywhere) {
    for (QChar C : Text) {
      // The test for an empty line lets a character wider than the control have a line to itself
      // without adding an empty one before it.
      if (!Line.isEmpty() && LineWidth(Line + C) > W) {
        FFormattedLines->Add(Line);
        Line.clear();
      }
      Line += C;
    }
    // In this mode a remainder of blanks is dropped, so an empty text gives no line at all, unlike
    // the word mode below.
    if (!Line.trimmed().isEmpty()) FFormattedLines->Add(Line);
    return;
  }
  int Start = 0;
  while (Start < Text.size() && !Stop) {
    // A word ends after a blank or a hyphen, which stays with it: "well-known fact" is taken as
    // "well-", "known " and "fact".
    int End = Start;
    while (End < Text.size() && Text[End] != u' ' && Text[End] != u'-' && Text[End] != QChar(13)) ++End;
    if (End < Text.size()) ++End;
    AddWord(Text.mid(Start, End - Start), Line, Stop);
    Start = End;
  }
  // An empty piece still adds an empty line, which keeps blank lines between paragraphs. After
  // Stop nothing is added, as the only line is already in the list.
  if (!Stop && (!Line.isEmpty() || FFormattedLines->Count() == LinesBefore))
    FFormattedLines->Add(TrimBlanksRight(Line));
}

// Rebuilds the lines from nothing at each call, from the print caption, from Lines, or in the
// designer from the name when Lines is empty. It then adapts the bounds, so callers must read the
// size afterwards. Without a parent it leaves the old lines alone.
void TQRCustomLabel::BuildFormattedLines() {
  if (!Parent()) return;
  FFormattedLines->Clear();
  const bool HasReport = FParentReport != nullptr;
  const Integer ZoomNow = Zoom();
  if (IsCaptionBased()) {
    FormatText(FPrintCaption);
    if (HasReport && !UpdatingBounds) {
      // The control grows to hold at least one line of text, plus one pixel, but is not made
      // smaller here.
      const Integer H = MulDiv(FParentReport->TextHeight(Font(), QStringLiteral("Wp")), ZoomNow, 100) + 1;
      if (Height() < H) SetHeight(H);
    }
  } else if (FLines->Count() > 0) {
    for (Integer I = 0; I < FLines->Count(); ++I) {
      // With auto-size each entry of Lines stays one line, and the widest one sets the width
      // below.
      if (FAutoSize)
        FFormattedLines->Add(FLines->Strings(I));
      else
        FormatText(FLines->Strings(I));
    }
  } else if (ComponentState().Contains(csDesigning)) {
    FormatText(Name());
  }
  if (FAutoSize && HasReport && !UpdatingBounds) {
    Integer Widest = 0;
    for (Integer I = 0; I < FFormattedLines->Count(); ++I)
      Widest = std::max(Widest, LineWidth(FFormattedLines->Strings(I)));
    // Each frame side that is drawn needs its own room beside the text.
    if (FFrame->DrawLeft()) Widest += FFrame->Width();
    if (FFrame->DrawRight()) Widest += FFrame->Width();
    // A text without width leaves the control as it was, so an empty value does not reduce it to
    // nothing.
    if (Widest > 0 && Widest != Width()) {
      // While this is set, a call that comes back here through the change of bounds only formats
      // and does not resize again.
      UpdatingBounds = true;
      const Integer OldWidth = Width();
      Integer NewLeft = Left();
      // Keeps the right edge: left 100 and width 80 with a text of 50 gives left 130, and the edge
      // stays at 180. For centred text the left becomes 115, and the middle stays at 140.
      if (FAlignment == taRightJustify) NewLeft = Left() + OldWidth - Widest;
      if (FAlignment == taCenter) NewLeft = Left() + (OldWidth - Widest) / 2;
      SetBounds(NewLeft, Top(), Widest, Height());
      UpdatingBounds = false;
    }
    const Integer H = MulDiv(FParentReport->TextHeight(Font(), QStringLiteral("W")), ZoomNow, 100) + 1;
    if (Height() < H) SetHeight(H);
  }
  DoneFormat = true;
}

void TQRCustomLabel::Prepare() {
  TQRPrintable::Prepare();
  // Printing may have left a record's text here, so each run starts again from the design caption.
  FPrintCaption = FCaption;
  DoneFormat = false;
}

void TQRCustomLabel::UnPrepare() { TQRPrintable::UnPrepare(); }

void TQRCustomLabel::GetExpandedHeight(Extended& NewHeight) {
  // The lines must be rebuilt first, as the height is their count times the line height: three
  // lines of 15 give 45. Without a report the control's whole height counts for each line.
  BuildFormattedLines();
  const Integer LH =
      FParentReport ? MulDiv(FParentReport->TextHeight(Font(), QStringLiteral("W")), Zoom(), 100) : Height();
  NewHeight = FFormattedLines->Count() * LH;
}

void TQRCustomLabel::Print(Integer OfsX, Integer OfsY) {
  if (!IsEnabled() || !FParentReport) return;
  // A label printed without a prior Prepare prepares itself, and gives up when that yields no
  // printer.
  if (!FQRPrinter) Prepare();
  if (!FQRPrinter) return;
  TCanvas* C = FQRPrinter->Canvas();
  if (!C) return;
  // The font must be on the canvas before the line height is measured with it.
  C->Font()->Assign(Font());
  // Device units divided by the factor give report units, in which PrintLines does its vertical
  // arithmetic.
  const Extended LineHeight = C->TextHeight(QStringLiteral("W")) / FQRPrinter->YFactor();
  PrintLines(C, FAutoStretch, LineHeight, FSize->Height(), FSize->Width(), FSize->Top() + OfsY, FSize->Left() + OfsX);
}

// Prints the lines from FCurrentLine on, as far as the control or its growing band has room, and
// remembers where it stopped for the next call. Positions are in report units until they reach the
// canvas. Layout and line counting run in every pass, while text and background are painted only
// in the final one.
void TQRCustomLabel::PrintLines(TCanvas* C, bool Stretch, Extended LineHeight, Extended AHeight, Extended AWidth,
                                Extended ATop, Extended ALeft) {
  TQRPrinter* Pr = FQRPrinter;
  TCustomVadidOro* R = FParentReport;
  const String SavedCaption = FPrintCaption;
  // The part of the left position that does not come from the control, kept so that it can be
  // added again if auto-size moves the control.
  const Extended LeftOffset = ALeft - FSize->Left();
  bool Restore = false;
  if (OnPrint) {
    String Value = FPrintCaption;
    OnPrint(this, Value);
    // The handler may have changed the label's font, so the canvas font and the line height are
    // taken again before the text is broken into lines.
    C->Font()->Assign(Font());
    LineHeight = C->TextHeight(QStringLiteral("W")) / Pr->YFactor();
    if (Value != FPrintCaption) {
      FPrintCaption = Value;
      Restore = true;
      DoneFormat = false;
    }
  }
  BuildFormattedLines();
  // Read again, because formatting may have resized the control since the caller passed its width.
  AWidth = FSize->Width();
  // Auto-size may have moved the control so that a right-aligned or centred text keeps its edge or centre.
  ALeft = FSize->Left() + LeftOffset;
  const bool Opaque = !Transparent();
  const TAlignment Align = FAlignment;
  // Background.
  if (R->Exporting() && R->ExportFilter() && R->ExportFilter()->TakesGraphics() && Opaque && Color() != clWhite) {
    // A temporary shape carries the background to filters that take graphics. White is left out,
    // as it would not show on white paper.
    TQRShape Shape(nullptr);
    Shape.Brush()->SetStyle(bsSolid);
    Shape.Brush()->SetColor(Color());
    Shape.Pen()->SetStyle(psClear);
    Shape.SetBounds(Pr->XPos(ALeft), Pr->YPos(ATop), Pr->XSize(AWidth), Pr->YSize(AHeight));
    R->ExportFilter()->AcceptGraphic(Pr->XPos(ALeft), Pr->YPos(ATop), &Shape);
  }
  if (R->FinalPass() && Opaque) {
    C->Pen()->SetWidth(0);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Color());
    C->FillRect(TRect(Pr->XPos(ALeft), Pr->YPos(ATop), Pr->XPos(ALeft + AWidth), Pr->YPos(ATop + AHeight)));
  }
  C->Brush()->SetStyle(bsClear);
  // Frame width is in points, 72 to the inch: 2 points give 2 / 72 * 254, rounded to 7 units.
  const Extended FrameW = Round(Extended(FFrame->Width()) / 72 * 254);
  Extended Top = ATop, Left = ALeft;
  if (FFrame->DrawTop()) Top += FrameW;
  if (FFrame->DrawLeft()) Left += FrameW;
  const Extended AnchorBase = Left, AnchorWidth = AWidth;
  UINT TextAlign = TA_TOP | TA_LEFT;
  Extended Anchor = AnchorBase;
  if (Align == taRightJustify) {
    TextAlign = TA_TOP | TA_RIGHT;
    Anchor = AnchorBase + AnchorWidth;
  } else if (Align == taCenter) {
    TextAlign = TA_TOP | TA_CENTER;
    Anchor = AnchorBase + AnchorWidth / 2;
  }
  // Windows places the text around the anchor by this setting, so no line has to be measured for
  // its alignment.
  SetTextAlign(C->Handle(), TextAlign);
  Extended Y = Top;
  // Vertical alignment applies to a single line only; several lines start at the top. With 60
  // units of height and 40 of text, 20 are free: centred text moves down 10 and bottom text 20.
  if (FFormattedLines->Count() == 1 && FVerticalAlignment != tlTop) {
    const Extended Free = (AHeight * Pr->YFactor() - C->TextHeight(QStringLiteral("Wp"))) / Pr->YFactor();
    Y += FVerticalAlignment == tlCenter ? Free / 2 : Free;
  }
  // After a finished text the next call starts at the first line; after an unfinished one it goes
  // on with the line that had no room.
  if (FPrintFinished) FCurrentLine = 0;
  // One unit of slack, so that a line overrunning the height by a rounding error still prints.
  Extended Limit = ATop + AHeight + 1;
  auto* Band = QRKindOf<TQRCustomBand>(Parent());
  Extended GainedBefore = 0;
  // The band grows line by line for this control; what other controls gained already counts.
  bool HasExpanded = false;
  // Asking has an effect: when the line does not fit and the label may stretch, the band is
  // enlarged at once by one line height. The answer is false when there is no band or it cannot
  // expand any further.
  auto CanPrintLine = [&]() {
    if (Limit >= Y + LineHeight) return true;
    if (!Stretch || !Band || !Band->CanExpand(LineHeight)) return false;
    Extended NewExpanded = 0;
    Band->ExpandBand(LineHeight, NewExpanded, HasExpanded);
    Limit = ATop + AHeight + 1 + NewExpanded;
    // Only the strip gained by this step is filled, so the lines already printed above it are not
    // painted over.
    if (R->FinalPass() && Opaque) {
      C->Brush()->SetStyle(bsSolid);
      C->Brush()->SetColor(Color());
      C->FillRect(TRect(Pr->XPos(ALeft), Pr->YPos(ATop + AHeight + GainedBefore), Pr->XPos(ALeft + AWidth),
                        Pr->YPos(ATop + AHeight + NewExpanded)));
      C->Brush()->SetStyle(bsClear);
    }
    GainedBefore = NewExpanded;
    return true;
  };
  while (FCurrentLine < FFormattedLines->Count() && CanPrintLine()) {
    const String Line = FFormattedLines->Strings(FCurrentLine);
    bool Advanced = false;
    if (R->FinalPass() && !Line.isEmpty()) {
      if (FFullJustify) {
        PrintJustifiedLine(C, Line, Pr->XPos(Anchor), Y, LineHeight, AWidth);
        // PrintJustifiedLine has already moved Y down, and a second step below would leave an
        // empty line.
        Advanced = true;
      } else if (Visible()) {
        ExtTextOut(C->Handle(), Pr->XPos(Anchor), Pr->YPos(Y), 0, nullptr, Line, UINT(Line.size()), nullptr);
      }
      if (R->UsePreviewLinks && ActiveInPreview() && R->currLinkPage && (FFullJustify || Visible())) {
        // The preview compares in screen pixels at 96 per inch; the report counts tenths of a millimetre.
        auto ToPixels = [](Extended V) { return Double(V * 96 / 254); };
        auto* Item = new TPageItemRec();
        Item->controlname = Name();
        Item->controlclass = ClassName();
        auto* Full = dynamic_cast<TVadidOro*>(R);
        Item->recordnumber = Full ? Full->RecordNumber() : CurrentDetailNumber;
        Item->textcontent = Line;
        // The anchor is the right edge or the middle for these alignments, while the preview needs
        // the left edge.
        Extended ItemLeft = Anchor;
        if (Align == taRightJustify)
          ItemLeft -= AWidth;
        else if (Align == taCenter)
          ItemLeft -= AWidth / 2;
        Item->left = ToPixels(ItemLeft);
        Item->top = ToPixels(Y);
        Item->width = ToPixels(AWidth);
        Item->height = ToPixels(AHeight);
        R->currLinkPage->addItemRec(Item);
      }
    }
    // Export does not wait for the final pass and does not ask whether the label is visible; only
    // empty lines are left out.
    if (R->Exporting() && R->ExportFilter() && !Line.isEmpty()) {
      CurrentControlName = Name();
      TExportInfoRec E;
      // The position is the anchor, so the filter needs the alignment sent with it to place the
      // text; controlLeft holds the left edge.
      E.Xpos = Anchor;
      E.Ypos = Y;
      E.Font = Font();
      E.BGColor = Color();
      E.Alignment = Align;
      E.Text = Line;
      E.Column = FXLColumn;
      E.ExportAs = FExportAs;
      E.ControlName = Name();
      E.ControlWidth = AWidth;
      E.controlHeight = AHeight;
      E.controlLeft = Left;
      E.controlTop = Top;
      E.XLNumFormat = FXLNumFormat;
      E.VAlignment = FVerticalAlignment;
      R->ExportFilter()->TextOutRec(E);
    }
    if (!Advanced) Y += LineHeight;
    ++FCurrentLine;
  }
  // Only a stretching label carries its remaining lines over. With five lines and room for three
  // it stays unfinished and the next call starts at the fourth; a fixed label drops the rest and
  // begins anew.
  FPrintFinished = !(FCurrentLine < FFormattedLines->Count() && FAutoStretch);
  // Other controls draw on the same context and expect positions to mean the top left corner.
  SetTextAlign(C->Handle(), TA_TOP | TA_LEFT);
  if ((R->FinalPass() || R->Exporting()) && FFrame->AnyFrame()) {
    // The frame comes after the text because only now is the band's growth known.
    const Extended Gained = Band ? Band->Expanded() : 0;
    FFrame->PaintFrame(
        C, TRect(Pr->XPos(ALeft), Pr->YPos(ATop), Pr->XPos(ALeft + AWidth), Pr->YPos(ATop + AHeight + Gained)),
        Pr->XFactor(), Pr->YFactor());
  }
  // The handler's text holds for this printing only; the next one starts from the text that was
  // there before.
  if (Restore) {
    FPrintCaption = SavedCaption;
    DoneFormat = false;
  }
}

// Prints one line word by word, spreading the free width between the words, and moves Y to the
// next line for the caller.
void TQRCustomLabel::PrintJustifiedLine(TCanvas* C, const String& Line, Integer AnchorX, Extended& Y,
                                        Extended LineHeight, Extended Width) {
  TQRPrinter* Pr = FQRPrinter;
  TStringList Words;
  SplitStringToList(Line, u' ', &Words);
  const Integer Available = Pr->XSize(Width);
  Integer Total = 0;
  for (Integer I = 0; I < Words.Count(); ++I) Total += C->TextWidth(Words.Strings(I));
  const Integer Blank = C->TextWidth(QStringLiteral(" "));
  Extended Gap = Blank;
  // One word has no gap to widen, and the test also prevents a division by zero.
  if (Words.Count() > 1 && Available > Total) {
    // With 300 units available and four words of 240 together, each of the three gaps gets 20.
    Gap = Extended(Available - Total) / (Words.Count() - 1);
    // A gap wider than FMaxBreakChars blanks falls back to a single blank: with blanks of 5 and a
    // limit of 5, anything above 25 does. Short last lines are thus not torn apart.
    if (Gap > Extended(Blank) * FMaxBreakChars) Gap = Blank;
  }
  // Each word is placed by its left edge, whatever alignment PrintLines has set.
  SetTextAlign(C->Handle(), TA_TOP | TA_LEFT);
  // Kept as a fraction and rounded only when a word is drawn, so rounding errors do not add up
  // along the line.
  Extended X = AnchorX;
  for (Integer I = 0; I < Words.Count(); ++I) {
    const String W = Words.Strings(I);
    ExtTextOut(C->Handle(), Integer(Round(X)), Pr->YPos(Y), 0, nullptr, W, UINT(W.size()), nullptr);
    X += C->TextWidth(W) + Gap;
  }
  Y += LineHeight;
}

void TQRCustomLabel::Paint() {
  TQRPrintable::Paint();
  // The drawing below is for the screen only and uses the lines as they were last formatted.
  if (FIsPrinting) return;
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  C->Brush()->SetStyle(bsClear);
  const Integer LH = C->TextHeight(QStringLiteral("W"));
  for (Integer I = 0; I < FFormattedLines->Count(); ++I) {
    const String L = FFormattedLines->Strings(I);
    Integer X = 0;
    if (FAlignment == taRightJustify) X = Width() - C->TextWidth(L);
    if (FAlignment == taCenter) X = (Width() - C->TextWidth(L)) / 2;
    C->TextOut(X, I * LH, L);
  }
}

// ---- memo
// -----------------------------------------------------------------------------------------------------------------

TQRMemo::TQRMemo(TComponent* AOwner) : TQRCustomLabel(AOwner) { FCaptionBased = false; }

void TQRMemo::Print(Integer OfsX, Integer OfsY) {
  // A memo's text comes from Lines. The caption is empty while it prints and holds the control's
  // name afterwards.
  FCaption.clear();
  TQRCustomLabel::Print(OfsX, OfsY);
  FCaption = Name();
}

// ---- data text
// -----------------------------------------------------------------------------------------------------------

TQRDBText::TQRDBText(TComponent* AOwner) : TQRCustomLabel(AOwner) {}

void TQRDBText::SetDataSet(TDataSet* Value) {
  FDataSet = Value;
  if (Value) Value->FreeNotification(this);
}

void TQRDBText::SetDataField(const String& Value) {
  FDataField = Value;
  // The designer shows the field name in place of a value.
  SetCaption(Value);
}

void TQRDBText::Notification(TComponent* AComponent, TOperation Operation) {
  TQRCustomLabel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) {
    FDataSet = nullptr;
    // The field goes with its data set, and without FieldOK CurrentField returns nil.
    Field = nullptr;
    FieldOK = false;
  }
}

void TQRDBText::Prepare() {
  TQRCustomLabel::Prepare();
  Field = FDataSet ? FDataSet->FindField(FDataField) : nullptr;
  FieldOK = Field != nullptr;
  // The position is kept beside the pointer because CurrentField looks default fields up by it.
  FieldNo = Field ? Field->Index() : -1;
  IsMemo = Field && Field->IsBlob();
  // Blob text is printed through Lines, so the field name copied from the caption must not remain.
  if (IsMemo) FPrintCaption.clear();
}

void TQRDBText::UnPrepare() {
  Field = nullptr;
  FieldOK = false;
  TQRCustomLabel::UnPrepare();
  // Puts the design text back in place of the last record's value.
  SetCaption(FDataField.isEmpty() ? Name() : FDataField);
}

TField* TQRDBText::CurrentField() const {
  if (!FieldOK || !FDataSet) return nullptr;
  // Default fields are made anew when the data set reopens: take ours by position.
  if (FDataSet->DefaultFields()) {
    // The reopened data set may have fewer fields than when the position was noted.
    if (FieldNo < 0 || FieldNo >= FDataSet->FieldCount()) return nullptr;
    return FDataSet->Fields()->Fields(FieldNo);
  }
  return Field;
}

// Gives the current record's text in DataStr, except for a blob, whose text goes into Lines while
// DataStr stays empty. Also sets FWholeValue, on which FormatText relies, so it must run before
// the lines are built.
void TQRDBText::GetFieldString(String& DataStr) {
  DataStr.clear();
  FWholeValue = false;
  if (!IsEnabled()) return;
  TField* F = CurrentField();
  if (!F) return;
  // Strings and blobs may be broken into lines; every other kind of field stays in one piece.
  FWholeValue = !F->IsBlob() && !dynamic_cast<TStringField*>(F);
  try {
    if (F->IsBlob()) {
      FLines->SetText(F->AsString());
      return;
    }
    // A mask has no effect on string fields, which print their display text.
    if (FMask.isEmpty() || dynamic_cast<TStringField*>(F)) {
      DataStr = F->DisplayText();
      return;
    }
    // A null value prints as nothing under a mask, not as a formatted zero.
    if (F->IsNull()) return;
    // Every numeric class keeps its own value under the mask, 64-bit integers included.
    if (dynamic_cast<TIntegerField*>(F))
      DataStr = FormatFloat(FMask, Extended(F->AsLargeInt()));
    else if (dynamic_cast<TNumericField*>(F))
      DataStr = FormatFloat(FMask, Extended(F->AsFloat()));
    else if (dynamic_cast<TDateTimeField*>(F) || dynamic_cast<TSQLTimeStampField*>(F))
      DataStr = FormatDateTime(FMask, F->AsDateTime());
    else
      DataStr = F->DisplayText();
  } catch (const Exception&) {
    // A value or mask that cannot be formatted prints as empty text and does not stop the report.
    DataStr.clear();
  }
}

void TQRDBText::GetExpandedHeight(Extended& NewHeight) {
  String S;
  // The height depends on the current record, so its text is fetched before the base class counts
  // the lines.
  GetFieldString(S);
  if (IsCaptionBased()) FPrintCaption = S;
  DoneFormat = false;
  TQRCustomLabel::GetExpandedHeight(NewHeight);
}

void TQRDBText::Print(Integer OfsX, Integer OfsY) {
  // The value is fetched at the moment of printing, so each record prints its own text.
  if (IsEnabled()) {
    String S;
    GetFieldString(S);
    if (IsCaptionBased()) FPrintCaption = S;
    DoneFormat = false;
  }
  TQRCustomLabel::Print(OfsX, OfsY);
}

// ---- expression
// -----------------------------------------------------------------------------------------------------------

TQRExpr::TQRExpr(TComponent* AOwner) : TQRCustomLabel(AOwner), Evaluator(new TQREvaluator()) {}

TQRExpr::~TQRExpr() = default;

void TQRExpr::SetExpression(const String& Value) {
  FExpression = Value;
  // The caption shows the expression while no value is printed; an empty one still needs something
  // visible in the designer.
  SetCaption(Value.isEmpty() ? QStringLiteral("(none)") : Value);
}

void TQRExpr::SetMask(const String& Value) {
  FMask = Value;
  SetExpression(FExpression);
}

void TQRExpr::SetMaster(TComponent* Value) {
  FMaster = Value;
  if (Value) Value->FreeNotification(this);
}

void TQRExpr::Notification(TComponent* AComponent, TOperation Operation) {
  TQRCustomLabel::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FMaster) FMaster = nullptr;
}

void TQRExpr::Prepare() {
  TQRCustomLabel::Prepare();
  if (FParentReport) {
    // The evaluator gets the data sets and functions first, since the expression is prepared
    // against them.
    Evaluator->SetDataSets(FParentReport->AllDataSets());
    Evaluator->SetEnvironment(FParentReport->Functions());
  }
  Evaluator->Prepare(FExpression);
  // Chooses who tells this control about records, which is what feeds an aggregate: a report as
  // Master, the controller of a sub-detail, or without a Master the own report, and that only for
  // an aggregate.
  if (auto* Rep = dynamic_cast<TCustomVadidOro*>(FMaster))
    Rep->AddNotifyClient(this);
  else if (auto* Sub = dynamic_cast<TQRSubDetail*>(FMaster))
    Sub->Controller()->AddNotifyClient(this);
  else if (!FMaster && Evaluator->IsAggreg() && FParentReport)
    FParentReport->AddNotifyClient(this);
  // Totals of an earlier run must not carry over into this one.
  Reset();
}

void TQRExpr::UnPrepare() {
  Evaluator->UnPrepare();
  Evaluator->SetDataSets(nullptr);
  TQRCustomLabel::UnPrepare();
  // Brings the expression text back as the caption after the printed values.
  SetExpression(FExpression);
}

void TQRExpr::QRNotification(TObject* Sender, Byte Operation) {
  TQRCustomLabel::QRNotification(Sender, Operation);
  // Operation 0 adds the current record to the aggregate; other notifications go no further than
  // the base class.
  if (Operation == 0 && Evaluator->Prepared()) Evaluator->DoAggregate();
}

TQREvResult TQRExpr::Value() const { return Evaluator->Prepared() ? Evaluator->Value() : TQREvResult::Error(String()); }

void TQRExpr::Reset() { Evaluator->Reset(); }

// Turns a result into text by its kind. The mask applies to numbers only, so booleans, strings and
// errors come out unmasked.
String QRFormatValue(const TQREvResult& V, const String& Mask) {
  switch (V.Kind) {
    case resInt:
      return Mask.isEmpty() ? QString::number(V.intResult) : FormatFloat(Mask, Extended(V.intResult));
    case resDouble:
      // A mask with the currency specifier belongs to Format, as FormatFloat does not know it. Any
      // other mask is a picture: "0.00" turns 3.5 into two decimals.
      if (Mask.contains(QStringLiteral("%m"))) return Format(Mask, {Extended(V.dblResult)});
      return Mask.isEmpty() ? FloatToStr(V.dblResult) : FormatFloat(Mask, Extended(V.dblResult));
    case resBool:
      return V.booResult ? QStringLiteral("True") : QStringLiteral("False");
    default:
      // Covers strings and also errors, so the text of an error is printed where the value would
      // stand.
      return V.StringVal;
  }
}

void TQRExpr::Print(Integer OfsX, Integer OfsY) {
  if (IsEnabled() && Evaluator->Prepared()) {
    FWholeValue = false;
    try {
      const TQREvResult V = Evaluator->Value();
      // Numbers are kept on one line; text results may wrap.
      FWholeValue = V.Kind == resInt || V.Kind == resDouble;
      FPrintCaption = QRFormatValue(V, FMask);
    } catch (const Exception& E) {
      // A failure during evaluation appears in the report as its message instead of ending the
      // run.
      FPrintCaption = E.Message();
    }
    DoneFormat = false;
  }
  TQRCustomLabel::Print(OfsX, OfsY);
  // Happens for a disabled control as well, so group totals start again even when nothing was
  // printed.
  if (FResetAfterPrint) Reset();
}

// ---- system data
// ---------------------------------------------------------------------------------------------------------

TQRSysData::TQRSysData(TComponent* AOwner) : TQRCustomLabel(AOwner) {}

void TQRSysData::SetData(TQRSysDataType Value) {
  FData = Value;
  SetCaption(FText + DataText());
}

void TQRSysData::SetText(const String& Value) {
  FText = Value;
  SetCaption(FText + DataText());
}

// Builds the text at the moment of the call, so time and page number are those of the printing. An
// unset report or one of another class gives an empty text for the record counters.
String TQRSysData::DataText() const {
  TCustomVadidOro* R = FParentReport;
  switch (FData) {
    case qrsTime:
      return TimeToStr(Now());
    case qrsDate:
      return DateToStr(Now());
    case qrsDateTime:
      return DateTimeToStr(Now());
    case qrsPageNumber:
      // There is no page to count while the report is not running, so the designer shows a number
      // sign.
      return R && !R->Available() ? QString::number(R->PageNumber()) : QStringLiteral("#");
    case qrsReportTitle:
      return R ? R->ReportTitle() : String();
    case qrsDetailCount:
      if (auto* V = dynamic_cast<TVadidOro*>(R)) return QString::number(V->RecordCount());
      return String();
    case qrsDetailNo:
      if (auto* V = dynamic_cast<TVadidOro*>(R)) return QString::number(V->RecordNumber());
      return String();
  }
  return String();
}

void TQRSysData::Print(Integer OfsX, Integer OfsY) {
  if (IsEnabled()) {
    // Only the report title may be broken into lines; dates, times and counters stay whole.
    FWholeValue = FData != qrsReportTitle;
    FPrintCaption = FText + DataText();
    DoneFormat = false;
  }
  TQRCustomLabel::Print(OfsX, OfsY);
}
