/*
 * Draws a check box and a cell grid on reports, and decides for a child band whether it prints.
 * Paint draws a control on the form in pixels, while Print works in tenths of a millimetre and
 * converts through the printer's XPos and YPos. Print first lets FollowBand adapt position and
 * height to the band's growth, then draws on the canvas and, during an export, hands matching
 * shapes, images and text to the filter. Height changes are undone by a scope guard, so the next
 * print starts from the designed size. The child band's row spacing shares its label arithmetic
 * with TQRPVadidoro.
 */
#include "report/core/qrpctrls.h"

#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/QRImage.h"
#include "report/core/QRScope.h"
#include "report/core/qrpBaseCtrls.h"

IMPLEMENT_CLASS(TQRPCheckBox, TQRPrintable)
IMPLEMENT_CLASS(TQRPChildBand, TQRChildBand)
IMPLEMENT_CLASS(TQRPGridCell, TObject)
IMPLEMENT_CLASS(TQRPGrid, TQRPrintable)

PUBLISHED_BEGIN(TQRPCheckBox)
  P.Property("GlyphChecked", &TQRPCheckBox::GlyphChecked, &TQRPCheckBox::SetGlyphChecked);
  P.Property("GlyphUnchecked", &TQRPCheckBox::GlyphUnchecked, &TQRPCheckBox::SetGlyphUnchecked);
  P.Property("CheckmarkType", &TQRPCheckBox::CheckmarkType, &TQRPCheckBox::SetCheckmarkType).Default(cmCross);
  P.Property("CheckmarkDistance", &TQRPCheckBox::CheckmarkDistance, &TQRPCheckBox::SetCheckmarkDistance).Default(3);
  P.Property("Checked", &TQRPCheckBox::Checked, &TQRPCheckBox::SetChecked).Default(true);
  P.Property("Brush", &TQRPCheckBox::Brush, &TQRPCheckBox::SetBrush);
  P.Property("Pen", &TQRPCheckBox::Pen, &TQRPCheckBox::SetPen);
  P.Property("Transparent", &TQRPCheckBox::Transparent, &TQRPCheckBox::SetTransparent).Default(false);
  P.Property("Ctl3D", &TQRPCheckBox::Ctl3D, &TQRPCheckBox::SetCtl3D).Default(false);
  P.Property("FixBottomPosition", &TQRPCheckBox::FixBottomPosition, &TQRPCheckBox::SetFixBottomPosition)
      .Default(false);
  P.Property("StretchHeightWithBand", &TQRPCheckBox::StretchHeightWithBand, &TQRPCheckBox::SetStretchHeightWithBand)
      .Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TQRPChildBand)
  P.Property("PagePrints", &TQRPChildBand::PagePrints, &TQRPChildBand::SetPagePrints).Default(0);
  P.Property("Expression", &TQRPChildBand::Expression, &TQRPChildBand::SetExpression);
  P.Property("NotOnFirstPage", &TQRPChildBand::NotOnFirstPage, &TQRPChildBand::SetNotOnFirstPage).Default(false);
  P.Property("NotOnLastPage", &TQRPChildBand::NotOnLastPage, &TQRPChildBand::SetNotOnLastPage).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TQRPGrid)
  P.Property("Columns", &TQRPGrid::Columns, &TQRPGrid::SetColumns).Default(3);
  P.Property("Rows", &TQRPGrid::Rows, &TQRPGrid::SetRows).Default(3);
  P.Property("ColumnSizes", &TQRPGrid::ColumnSizes, &TQRPGrid::SetColumnSizes);
  P.Property("RowSizes", &TQRPGrid::RowSizes, &TQRPGrid::SetRowSizes);
  P.Property("Brush", &TQRPGrid::Brush, &TQRPGrid::SetBrush);
  P.Property("Pen", &TQRPGrid::Pen, &TQRPGrid::SetPen);
  P.Property("CellHorizAlignment", &TQRPGrid::CellHorizAlignment, &TQRPGrid::SetCellHorizAlignment).Default(haLeft);
  P.Property("CellVertAlignment", &TQRPGrid::CellVertAlignment, &TQRPGrid::SetCellVertAlignment).Default(vaTop);
  P.Property("DrawFirstRowLine", &TQRPGrid::DrawFirstRowLine, &TQRPGrid::SetDrawFirstRowLine).Default(true);
  P.Property("FirstRowColor", &TQRPGrid::FirstRowColor, &TQRPGrid::SetFirstRowColor);
  P.Property("FirstColumnColor", &TQRPGrid::FirstColumnColor, &TQRPGrid::SetFirstColumnColor);
  P.Property("FirstCellColor", &TQRPGrid::FirstCellColor, &TQRPGrid::SetFirstCellColor);
  P.Property("FirstColumnJoined", &TQRPGrid::FirstColumnJoined, &TQRPGrid::SetFirstColumnJoined).Default(false);
  P.Property("FirstRowJoined", &TQRPGrid::FirstRowJoined, &TQRPGrid::SetFirstRowJoined).Default(false);
  P.Property("FixBottomPosition", &TQRPGrid::FixBottomPosition, &TQRPGrid::SetFixBottomPosition).Default(false);
  P.Property("StretchHeightWithBand", &TQRPGrid::StretchHeightWithBand, &TQRPGrid::SetStretchHeightWithBand)
      .Default(false);
  P.Property("Transparent", &TQRPGrid::Transparent, &TQRPGrid::SetTransparent).Default(false);
PUBLISHED_END

namespace {
constexpr Extended ScreenPPI = 96;
// An inch is 96 pixels or 254 tenths of a millimetre, so 96 gives 254 and 3 gives about 7.9.
Extended PixelsToTenths(Extended Px) { return Px / ScreenPPI * 254; }
}  // namespace

// Adapts a control to a band that grew while printing. The result is the height to restore
// afterwards, or -1 when the height was left alone; callers test for >= 0 because 0 is a valid old
// height. With a gain of 100, FixBottom raises OfsY by 100, and Stretch turns a height of 50 into
// 150 and returns 50. Both may apply together.
Extended FollowBand(TQRPrintable* C, bool FixBottom, bool Stretch, Integer& OfsY) {
  auto* Band = dynamic_cast<TQRCustomBand*>(C->Parent());
  if (!Band) return -1;
  const Extended Gain = Band->Expanded();
  if (FixBottom) OfsY += Integer(Round(Gain));
  if (!Stretch || Gain == 0) return -1;
  const Extended Old = C->Size()->Height();
  C->Size()->SetHeight(Old + Gain);
  return Old;
}

// ---- check box -------------------------------------------------------------------------------------------------

TQRPCheckBox::TQRPCheckBox(TComponent* AOwner)
    : TQRPrintable(AOwner),
      FBrush(new TBrush()),
      FPen(new TPen()),
      FGlyphChecked(new TPicture()),
      FGlyphUnchecked(new TPicture()) {
  FBrush->SetColor(clWhite);
  // The brush, pen and pictures can be changed in place without passing through a setter, so their
  // own change events trigger the repaint.
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  FGlyphChecked->OnChange = [this](TObject*) { Invalidate(); };
  FGlyphUnchecked->OnChange = [this](TObject*) { Invalidate(); };
  TCustomControl::SetBounds(Left(), Top(), 17, 17);
  FFrame->SetDrawTop(true);
  FFrame->SetDrawBottom(true);
  FFrame->SetDrawLeft(true);
  FFrame->SetDrawRight(true);
  SetTransparent(false);
}

TQRPCheckBox::~TQRPCheckBox() {
  // The handlers capture this. Clearing them keeps a change during teardown from calling
  // Invalidate on a control that is already partly destroyed.
  FBrush->OnChange = nullptr;
  FPen->OnChange = nullptr;
  FGlyphChecked->OnChange = nullptr;
  FGlyphUnchecked->OnChange = nullptr;
}

void TQRPCheckBox::SetCtl3D(bool Value) {
  FCtl3d = Value;
  Invalidate();
}
void TQRPCheckBox::SetChecked(bool Value) {
  FChecked = Value;
  Invalidate();
}
void TQRPCheckBox::SetCheckmarkDistance(Word Value) {
  FCheckmarkDistance = Value;
  Invalidate();
}
void TQRPCheckBox::SetCheckmarkType(TQRPCheckmarkType Value) {
  FCheckmarkType = Value;
  Invalidate();
}

void TQRPCheckBox::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  // This must come before Y and H are read below, since it alters both OfsY and the height.
  const Extended OldHeight = FollowBand(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
  auto Restore = ScopeGuard([&] {
    if (OldHeight >= 0) Size()->SetHeight(OldHeight);
  });
  TQRPrinter* P = R->QRPrinter();
  TCanvas* C = P->Canvas();
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  const Extended W = Size()->Width(), H = Size()->Height();
  // A document receives the frame (with its background) before the mark, so that the mark stays on top.
  if (R->Exporting() && FFrame->AnyFrame() && C)
    FFrame->PaintFrame(C, TRect(P->XPos(X), P->YPos(Y), P->XPos(X + W), P->YPos(Y + H)), P->XFactor(), P->YFactor());
  // A pass that is neither final nor exporting draws nothing, which is enough for counting pages.
  if ((R->FinalPass() || R->Exporting()) && IsEnabled() && C) {
    C->SetBrush(FBrush.get());
    C->SetPen(FPen.get());
    const TRect Box(P->XPos(X), P->YPos(Y), P->XPos(X + W), P->YPos(Y + H));
    if (!Transparent()) C->FillRect(Box);
    if (FCtl3d) {
      // The 3D edges move inward by the frame width so that the frame does not cover them.
      const Integer F = FFrame->AnyFrame() ? FFrame->Width() : 0;
      C->Pen()->SetWidth(1);
      C->Pen()->SetColor(TColor(0x808080));
      C->MoveTo(Box.Left + F, Box.Bottom - F);
      C->LineTo(Box.Left + F, Box.Top + F);
      C->LineTo(Box.Right - F, Box.Top + F);
      C->Pen()->SetColor(TColor(0xC0C0C0));
      C->MoveTo(Box.Left + F + 1, Box.Bottom - F - 1);
      C->LineTo(Box.Left + F + 1, Box.Top + F + 1);
      C->LineTo(Box.Right - F - 1, Box.Top + F + 1);
      // The edges were drawn with a thin grey pen; the mark below needs FPen again.
      C->SetPen(FPen.get());
    }
    const Extended D = PixelsToTenths(FCheckmarkDistance);
    // The mark and the glyph share this rectangle, which is the box reduced by the checkmark
    // distance on all four sides.
    const TRect Inset(P->XPos(X + D), P->YPos(Y + D), P->XPos(X + W - D), P->YPos(Y + H - D));
    TPicture* Glyph = nullptr;
    // A document shows the mark too: each stroke goes to the filter as a diagonal over its own box.
    auto Stroke = [&](Integer X0, Integer Y0, Integer X1, Integer Y1) {
      C->MoveTo(X0, Y0);
      C->LineTo(X1, Y1);
      if (!R->Exporting() || !R->ExportFilter()) return;
      TQRShape S(nullptr);
      // A stroke whose X and Y grow in the same direction falls to the right. The cross's first
      // stroke runs down and right, so both tests are true and it becomes qrsRightDiagonal; the
      // second runs up and right, so they differ and it becomes qrsLeftDiagonal.
      S.SetShape((Y1 > Y0) == (X1 > X0) ? qrsRightDiagonal : qrsLeftDiagonal);
      S.Pen()->Assign(FPen.get());
      S.Brush()->SetStyle(bsClear);
      S.SetBounds(0, 0, std::abs(X1 - X0), std::abs(Y1 - Y0));
      // The shape is placed by its top left corner, hence the minima, whichever way the stroke
      // ran. It lives on the stack, so the filter has to take what it needs during this call.
      R->ExportFilter()->AcceptGraphic(std::min(X0, X1), std::min(Y0, Y1), &S);
    };
    if (FChecked && FCheckmarkType == cmCross) {
      Stroke(Inset.Left, Inset.Top, Inset.Right, Inset.Bottom);
      Stroke(Inset.Left, Inset.Bottom, Inset.Right, Inset.Top);
    } else if (FChecked && FCheckmarkType == cmHook) {
      // The hook starts at half height on the left, touches the bottom a third of the way across
      // and ends at the top right. With W = H = 46 and D = 8 the points, relative to the box, are
      // (8, 23), (18, 38) and (38, 8).
      const Integer MX = P->XPos(X + D + (W - 2 * D) / 3), MY = P->YPos(Y + H - D);
      Stroke(P->XPos(X + D), P->YPos(Y + D + (H - 2 * D) / 2), MX, MY);
      Stroke(MX, MY, P->XPos(X + W - D), P->YPos(Y + D));
    } else if (FCheckmarkType == cmGlyph) {
      // Unlike the cross and the hook, which leave an unchecked box empty, the glyph type has a
      // picture for each state.
      Glyph = FChecked ? FGlyphChecked.get() : FGlyphUnchecked.get();
    }
    if (Glyph && Glyph->Graphic() && !Glyph->Graphic()->Empty()) {
      if (auto* B = dynamic_cast<TBitmap*>(Glyph->Graphic()))
        PrintBitmapDIB(C, Inset, B);
      else
        C->StretchDraw(Inset, Glyph->Graphic());
      if (R->Exporting() && R->ExportFilter()) {
        // The filter receives the glyph as a picture of the check box's size.
        TQRImage Image(nullptr);
        Image.SetName(Name());
        Image.SetBounds(0, 0, Width(), Height());
        Image.Picture()->Assign(Glyph);
        Image.SetStretch(true);
        R->ExportFilter()->AcceptGraphic(P->XPos(X), P->YPos(Y), &Image);
      }
    }
  }
  // Outside an export the frame is painted last, over the fill and the mark. An export already
  // painted it at the start, so it is excluded here.
  if (R->FinalPass() && !R->Exporting() && FFrame->AnyFrame() && C)
    FFrame->PaintFrame(C, TRect(P->XPos(X), P->YPos(Y), P->XPos(X + W), P->YPos(Y + H)), P->XFactor(), P->YFactor());
}

// Form view of the same box: it repeats the steps of Print in pixels, so a change to the look of a
// mark has to be made in both.
void TQRPCheckBox::Paint() {
  TCanvas* C = Canvas();
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  const Integer W = Width(), H = Height(), D = FCheckmarkDistance;
  if (!Transparent()) C->FillRect(ClientRect());
  if (FCtl3d) {
    C->Pen()->SetWidth(1);
    C->Pen()->SetColor(TColor(0x808080));
    C->MoveTo(0, H);
    C->LineTo(0, 0);
    C->LineTo(W, 0);
    C->Pen()->SetColor(TColor(0xC0C0C0));
    C->MoveTo(1, H - 1);
    C->LineTo(1, 1);
    C->LineTo(W - 1, 1);
    C->SetPen(FPen.get());
  }
  if (FChecked && FCheckmarkType == cmCross) {
    C->MoveTo(D, D);
    C->LineTo(W - D, H - D);
    // GDI's LineTo leaves out the end point, so a one pixel wide rising stroke is moved up by one
    // to mirror the falling one. With a 17 pixel box and D = 3, the first runs from (3,3) to
    // (13,13) and the second from (3,13) to (13,3).
    if (FPen->Width() == 1) {
      C->MoveTo(D, H - D - 1);
      C->LineTo(W - D, D - 1);
    } else {
      C->MoveTo(D, H - D);
      C->LineTo(W - D, D);
    }
  } else if (FChecked && FCheckmarkType == cmHook) {
    C->MoveTo(D, D + (H - 2 * D) / 2);
    C->LineTo(D + (W - 2 * D) / 3, H - D);
    C->LineTo(W - D, D);
  } else if (FCheckmarkType == cmGlyph) {
    TPicture* G = FChecked ? FGlyphChecked.get() : FGlyphUnchecked.get();
    if (G->Graphic() && !G->Graphic()->Empty())
      C->StretchDraw(TRect(D, D, (W - D) * Zoom() / 100, (H - D) * Zoom() / 100), G->Graphic());
  }
  TQRPrintable::Paint();
}

// ---- child band --------------------------------------------------------------------------------------------------

TQRPChildBand::TQRPChildBand(TComponent* AOwner) : TQRChildBand(AOwner) {
  // BeforePrint is taken by the band's own logic. Handlers belong in OnBeforePrint, which
  // BandBeforePrint calls at its end; replacing BeforePrint would switch off the expression and
  // the row spacing.
  BeforePrint = [this](TQRCustomBand* Sender, bool& PrintBand) { BandBeforePrint(Sender, PrintBand); };
}

// Decides in stages whether the band prints: first the expression, then the row spacing rule, and
// last OnBeforePrint, which can overrule the result so far. A false expression ends the method at
// once, so the band is then not counted and the handler is not called.
void TQRPChildBand::BandBeforePrint(TQRCustomBand* Sender, bool& PrintBand) {
  TCustomVadidOro* R = ParentReport();
  PrintBand = true;
  if (!FExpression.trimmed().isEmpty() && R) {
    TQREvaluator E;
    E.SetDataSets(R->AllDataSets());
    E.SetEnvironment(R->Functions());
    E.Prepare(FExpression);
    const TQREvResult V = E.Value();
    E.UnPrepare();
    E.SetDataSets(nullptr);
    // A result that is not boolean leaves the band printing, as does a blank expression.
    if (V.Kind == resBool) PrintBand = V.booResult;
  }
  if (!PrintBand) return;
  const Integer Page = R ? R->PageNumber() : 0;
  // FPagePrints counts this band's turns on the current page and starts again at 1 when the page
  // number changes.
  if (Page == LastPage) {
    ++FPagePrints;
  } else {
    FPagePrints = 1;
    LastPage = Page;
  }
  // A child band named "RowSpace" is the gap below each label. It is dropped after the last label
  // of a column, where it would only take up room.
  if (Name() == QStringLiteral("RowSpace") && ParentBand() && R) {
    TQRPage* Pg = R->Page();
    // This is the calculation PrepareReportPrint uses for labels per column, and the two must stay
    // in step. A gap of 50, labels of 500 and a usable length of 2700 give (2700 + 50) / 550 = 5.
    const Extended Own = Size()->Height(), Label = ParentBand()->Size()->Height();
    const Integer N = Own + Label > 0 ? Integer(Round((Pg->Length() - Pg->TopMargin() - Pg->BottomMargin() + Own) /
                                                      (Own + Label)))
                                      : 0;
    // Outside a label-sheet report the sheet starts at its first label.
    auto* Sheet = dynamic_cast<TQRPVadidoro*>(R);
    const Integer First = Sheet ? std::max<Integer>(Sheet->LabelSettings()->FirstLabel, 1) : 1;
    // Labels skipped on the first page count as if they had been printed. With FirstLabel 3 and N
    // = 5, the third gap on page 1 has K = 3 + 3 - 1 = 5 and is left out; on later pages it is the
    // fifth.
    const Integer K = Page == 1 ? FPagePrints + First - 1 : FPagePrints;
    // The turn was counted above even if the gap is now withheld, which keeps K in step with the
    // labels.
    if (N > 0) PrintBand = K % N != 0;
  }
  if (OnBeforePrint) OnBeforePrint(Sender, PrintBand);
}

// Passes a change of the band's height on to its children. When the band grows from 40 to 60, a
// bottom-fixed control at top 10 moves to 30, and a stretched one of height 17 becomes 37 high.
void TQRPChildBand::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Read before the guard is set up, because afterwards the flag no longer tells an outer call
  // from a nested one.
  const bool Nested = InSetBounds;
  const Integer OldHeight = Height();
  TQRFlagGuard Guard(InSetBounds);
  TQRChildBand::SetBounds(ALeft, ATop, AWidth, AHeight);
  const Integer Delta = Height() - OldHeight;
  // Only the outermost call moves the children, otherwise one change could be applied twice.
  // During loading the stored child positions already fit the stored band height, so they must not
  // be shifted.
  if (Nested || Delta == 0 || ComponentState().Contains(csLoading)) return;
  for (Integer i = 0; i < ControlCount(); ++i) {
    TControl* C = Controls(i);
    // Children are recognised by property name, not by type, so renaming either published property
    // would silently end this behaviour.
    if (GetBoolPropByName(C, QStringLiteral("FixBottomPosition")))
      C->SetBounds(C->Left(), std::max<Integer>(0, C->Top() + Delta), C->Width(), C->Height());
    // Top is read afresh here, so a control with both properties keeps the move made just above
    // and is stretched as well.
    if (GetBoolPropByName(C, QStringLiteral("StretchHeightWithBand")))
      C->SetBounds(C->Left(), C->Top(), C->Width(), std::max<Integer>(0, C->Height() + Delta));
  }
}

// ---- grid ------------------------------------------------------------------------------------------------------

TQRPGridCell::TQRPGridCell() : Font(new TFont()), Brush(new TBrush()) { Brush->SetColor(clWhite); }
TQRPGridCell::~TQRPGridCell() = default;

TQRPGrid::TQRPGrid(TComponent* AOwner)
    : TQRPrintable(AOwner),
      FColumnSizes(new TStringList()),
      FRowSizes(new TStringList()),
      FBrush(new TBrush()),
      FPen(new TPen()),
      FLinebmp(new TBitmap()) {
  FBrush->SetColor(clWhite);
  // Creates the cells as well as setting the count, using the current FRows for the length of each
  // column.
  SetColumns(3);
  TCustomControl::SetBounds(Left(), Top(), 65, 65);
  SetTransparent(false);
}

TQRPGrid::~TQRPGrid() = default;

TQRPGridCell* TQRPGrid::Cells(Integer ACol, Integer ARow) const {
  // Cells are stored by column, then row. Outside the grid the result is null; the drawing loops
  // stay within Columns and FRows and therefore use it without a test.
  if (ACol < 0 || ARow < 0 || ACol >= Integer(FCellColumns.size()) || ARow >= FRows) return nullptr;
  return FCellColumns[size_t(ACol)][size_t(ARow)].get();
}

// Size entries beyond the new count are dropped. A list shorter than the grid is allowed, because
// Shares divides the remaining space among columns without an entry.
void TQRPGrid::SetColumns(Word Value) {
  while (FColumnSizes->Count() > Value) FColumnSizes->Delete(FColumnSizes->Count() - 1);
  // Shrinking destroys the cells of the removed columns with their contents; added columns start
  // empty and are filled to FRows cells below.
  FCellColumns.resize(Value);
  for (auto& Col : FCellColumns)
    while (Col.size() < FRows) Col.emplace_back(new TQRPGridCell());
  Invalidate();
}

void TQRPGrid::SetRows(Word Value) {
  while (FRowSizes->Count() > Value) FRowSizes->Delete(FRowSizes->Count() - 1);
  FRows = Value;
  for (auto& Col : FCellColumns) {
    // Growing adds null pointers, which the loop replaces at once so that each position in the
    // grid holds a cell.
    Col.resize(Value);
    for (auto& Cell : Col)
      if (!Cell) Cell.reset(new TQRPGridCell());
  }
  Invalidate();
}

namespace {
// Copies Value cut to Count entries, every entry that is no integer made "20"; the sum when all Count are set.
Integer CopySizes(TStrings* Target, TStrings* Value, Integer Count) {
  Target->Clear();
  Integer Sum = 0;
  for (Integer i = 0; Value && i < Value->Count() && i < Count; ++i) {
    bool Ok = false;
    const Integer V = Value->Strings(i).trimmed().toInt(&Ok);
    Target->Add(Ok ? Value->Strings(i).trimmed() : QStringLiteral("20"));
    Sum += Ok ? V : 20;
  }
  // The value -1 tells the setters that some sizes are still open. For three columns, "30", "x",
  // "40" gives 30 + 20 + 40 = 90, while "30", "40" alone gives -1.
  return Target->Count() == Count ? Sum : -1;
}
}  // namespace

void TQRPGrid::SetColumnSizes(TStrings* Value) {
  const Integer Sum = CopySizes(FColumnSizes.get(), Value, Columns());
  // Once every column has a width, the control takes their sum plus the drawn side frames: 90 with
  // a frame of 1 on both sides makes 92. Otherwise the present width stays and is shared out.
  if (Sum >= 0)
    SetBounds(Left(), Top(),
              Sum + (FFrame->DrawLeft() ? FFrame->Width() : 0) + (FFrame->DrawRight() ? FFrame->Width() : 0),
              Height());
  Invalidate();
}

void TQRPGrid::SetRowSizes(TStrings* Value) {
  const Integer Sum = CopySizes(FRowSizes.get(), Value, FRows);
  // The same rule for the height, with the top and bottom frames.
  if (Sum >= 0)
    SetBounds(Left(), Top(), Width(),
              Sum + (FFrame->DrawTop() ? FFrame->Width() : 0) + (FFrame->DrawBottom() ? FFrame->Width() : 0));
  Invalidate();
}

void TQRPGrid::SetBrush(TBrush* Value) {
  const TColor Old = FBrush->Color();
  // First row, first column and corner follow the grid's colour only while they still have its old
  // one, so a colour chosen for them separately survives. With joined headers they are left alone.
  if (!FFirstRowJoined && !FFirstColumnJoined && Value->Color() != Old && Columns() > 0 && FRows > 0) {
    if (FirstCellColor() == Old) SetFirstCellColor(Value->Color());
    if (FirstRowColor() == Old) SetFirstRowColor(Value->Color());
    if (FirstColumnColor() == Old) SetFirstColumnColor(Value->Color());
  }
  FBrush->Assign(Value);
  Invalidate();
}

void TQRPGrid::SetPen(TPen* Value) {
  FPen->Assign(Value);
  Invalidate();
}

void TQRPGrid::SetDrawFirstRowLine(bool Value) {
  FDrawFirstRowLine = Value;
  Invalidate();
}
void TQRPGrid::SetFirstColumnJoined(bool Value) {
  FFirstColumnJoined = Value;
  Invalidate();
}
void TQRPGrid::SetFirstRowJoined(bool Value) {
  FFirstRowJoined = Value;
  Invalidate();
}

TColor TQRPGrid::FirstCellColor() const {
  TQRPGridCell* C = Cells(0, 0);
  return C ? C->Brush->Color() : FBrush->Color();
}
void TQRPGrid::SetFirstCellColor(TColor Value) {
  if (TQRPGridCell* C = Cells(0, 0)) C->Brush->SetColor(Value);
  Invalidate();
}
TColor TQRPGrid::FirstRowColor() const {
  // The last cell stands for the whole first row, because the corner at column 0 has its own
  // colour. In a grid of one column it is the corner itself.
  TQRPGridCell* C = Cells(Columns() - 1, 0);
  return C ? C->Brush->Color() : FBrush->Color();
}
void TQRPGrid::SetFirstRowColor(TColor Value) {
  // Starts at 1 to leave the corner cell to SetFirstCellColor.
  for (Integer c = 1; c < Columns(); ++c)
    if (TQRPGridCell* C = Cells(c, 0)) C->Brush->SetColor(Value);
  Invalidate();
}
TColor TQRPGrid::FirstColumnColor() const {
  // The bottom cell stands for the first column, again to avoid the corner.
  TQRPGridCell* C = Cells(0, FRows - 1);
  return C ? C->Brush->Color() : FBrush->Color();
}
void TQRPGrid::SetFirstColumnColor(TColor Value) {
  for (Integer r = 1; r < FRows; ++r)
    if (TQRPGridCell* C = Cells(0, r)) C->Brush->SetColor(Value);
  Invalidate();
}

// Turns the given pixel sizes into tenths of a millimetre and splits what is left of Inner evenly.
// With Inner 900, three columns and the single entry "96", the result is 254, 323 and 323.
std::vector<Extended> TQRPGrid::Shares(TStrings* Sizes, Integer Count, Extended Inner) const {
  std::vector<Extended> Out(size_t(std::max<Integer>(Count, 0)), 0);
  if (Count <= 0) return Out;
  Extended Used = 0;
  Integer Set = 0;
  for (Integer i = 0; i < Count && i < Sizes->Count(); ++i, ++Set) {
    Out[size_t(i)] = PixelsToTenths(Sizes->Strings(i).toInt());
    Used += Out[size_t(i)];
  }
  const Integer Rest = Count - Set;
  // If every entry is given, Rest is 0 but the loop does not run, so there is no division by zero.
  for (Integer i = Set; i < Count; ++i) Out[size_t(i)] = (Inner - Used) / Rest;
  return Out;
}

std::vector<Extended> TQRPGrid::PrintColumnWidths() const {
  // Print rounds the frame width in the same way to place the first cell; both must match, or the
  // cells would not end at the inner edge of the frame.
  const Extended FW = Round(PixelsToTenths(FFrame->Width()));
  const Extended Inner = Size()->Width() - (FFrame->DrawLeft() ? FW : 0) - (FFrame->DrawRight() ? FW : 0);
  return Shares(FColumnSizes.get(), Columns(), Inner);
}

std::vector<Extended> TQRPGrid::PrintRowHeights() const {
  const Extended FW = Round(PixelsToTenths(FFrame->Width()));
  const Extended Inner = Size()->Height() - (FFrame->DrawTop() ? FW : 0) - (FFrame->DrawBottom() ? FW : 0);
  return Shares(FRowSizes.get(), FRows, Inner);
}

// Draws in layers: fills and pictures, then lines, then captions, and the frame on top. Each layer
// relies on the ones before it being finished.
void TQRPGrid::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter() || Columns() == 0 || FRows == 0) return;
  // Has to precede PrintRowHeights, which divides the height set here among the rows.
  const Extended OldHeight = FollowBand(this, FFixBottomPosition, FStretchHeightWithBand, OfsY);
  auto Restore = ScopeGuard([&] {
    if (OldHeight >= 0) Size()->SetHeight(OldHeight);
  });
  if (!IsEnabled()) return;
  TQRPrinter* P = R->QRPrinter();
  TCanvas* C = P->Canvas();
  if (!C) return;
  TQRExportFilter* Filter = R->Exporting() ? R->ExportFilter() : nullptr;
  const bool ToXLSX = Filter && Filter->Kind() == TQRExportFilter::fkXLSX;
  HDC DC = C->Handle();
  const Integer OldMode = SetBkMode(DC, Transparent() ? TRANSPARENT : OPAQUE);
  // The background mode belongs to the device context shared with other controls, so it is put
  // back on every way out.
  auto RestoreMode = ScopeGuard([&] { SetBkMode(DC, OldMode); });
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  const Extended W = Size()->Width(), H = Size()->Height();
  const Extended FW = Round(PixelsToTenths(FFrame->Width()));
  const Extended X0 = X + (FFrame->DrawLeft() ? FW : 0), Y0 = Y + (FFrame->DrawTop() ? FW : 0);
  const std::vector<Extended> CW = PrintColumnWidths(), RH = PrintRowHeights();
  // These hold edges, one more than there are cells, and cell c lies between CX[c] and CX[c + 1].
  // Starting at 100, widths of 254, 323 and 323 give 100, 354, 677 and 1000.
  std::vector<Extended> CX(CW.size() + 1, X0), RY(RH.size() + 1, Y0);
  for (size_t i = 0; i < CW.size(); ++i) CX[i + 1] = CX[i] + CW[i];
  for (size_t i = 0; i < RH.size(); ++i) RY[i + 1] = RY[i] + RH[i];
  // Gives the filter a coloured area as a solid rectangle without an outline. It is called only
  // where Filter has been tested.
  auto Handed = [&](TColor Colour, Extended L, Extended T, Integer DW, Integer DH) {
    TQRShape S(nullptr);
    S.SetShape(qrsRectangle);
    S.Brush()->SetStyle(bsSolid);
    S.Brush()->SetColor(Colour);
    S.Pen()->SetStyle(psClear);
    S.SetBounds(0, 0, DW, DH);
    Filter->AcceptGraphic(P->XPos(L), P->YPos(T), &S);
  };
  // The whole block is bound to an opaque grid, so a transparent one prints neither the cell
  // pictures nor calls OnPrintImage.
  if (!Transparent()) {
    C->FillRect(TRect(P->XPos(X), P->YPos(Y), P->XPos(X + W), P->YPos(Y + H)));
    // White areas are filled on the canvas but not passed to the filter, here and for the single
    // cells.
    if (Filter && FBrush->Color() != clWhite) Handed(FBrush->Color(), X, Y, P->XSize(W), P->YSize(H));
    for (Integer c = 0; c < Columns(); ++c)
      for (Integer r = 0; r < FRows; ++r) {
        TQRPGridCell* Cell = Cells(c, r);
        const TRect CR(P->XPos(CX[size_t(c)]), P->YPos(RY[size_t(r)]), P->XPos(CX[size_t(c) + 1]),
                       P->YPos(RY[size_t(r) + 1]));
        C->SetBrush(Cell->Brush.get());
        C->FillRect(CR);
        if (Filter && Cell->Brush->Color() != clWhite)
          Handed(Cell->Brush->Color(), CX[size_t(c)], RY[size_t(r)], Integer(Round(CW[size_t(c)] * P->XFactor())),
                 Integer(Round(RH[size_t(r)] * P->YFactor())));
        // Called between the fill and the cell's picture, so what the handler draws covers the
        // first and lies beneath the second.
        if (OnPrintImage) OnPrintImage(this, c, r, CR, C);
        if (Cell->Picture && Cell->Picture->Graphic() && !Cell->Picture->Graphic()->Empty()) {
          TGraphic* G = Cell->Picture->Graphic();
          const Extended PL = CX[size_t(c)] + Cell->PicXoff * P->XFactor(), PT = RY[size_t(r)] + Cell->PicYoff * P->YFactor();
          const TRect PR(P->XPos(PL), P->YPos(PT), P->XPos(PL + G->Width() * P->XFactor()),
                         P->YPos(PT + G->Height() * P->YFactor()));
          if (P->Destination() == qrdPrinter)
            C->StretchDraw(PR, G);
          else
            C->Draw(PR.Left + Cell->PicXoff, PR.Top + Cell->PicYoff, G);
          if (Filter) {
            TQRImage Image(nullptr);
            Image.SetName(Name() + QString::number(c) + QString::number(r));
            Image.SetBounds(0, 0, G->Width(), G->Height());
            Image.Picture()->Assign(Cell->Picture);
            Filter->AcceptGraphic(P->XPos(CX[size_t(c)] + Cell->PicXoff / P->XFactor()),
                                  P->YPos(RY[size_t(r)] + Cell->PicYoff / P->YFactor()), &Image);
          }
        }
      }
  }
  C->SetPen(FPen.get());
  auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2, bool Horizontal) {
    bool Done = false, UseBmp = false;
    TBitmap* Bmp = FLinebmp.get();
    // One bitmap serves all lines and is resized for each, so a handler has to draw it anew every
    // time. The minimum of 1 avoids an empty bitmap on a tiny grid.
    if (Horizontal) Bmp->SetSize(std::max<Integer>(P->XSize(W), 1), 1);
    else Bmp->SetSize(1, std::max<Integer>(P->YSize(H), 1));
    // The handler may draw the line itself and set Done, or fill the bitmap and set UseBmp. UseBmp
    // is tested first and so wins over Done; with Done alone the filter receives nothing for this
    // line.
    if (OnDrawLine) OnDrawLine(this, X1, Y1, X2, Y2, C, Bmp, Done, UseBmp);
    if (UseBmp && Bmp) {
      C->Draw(Horizontal ? P->XPos(X) : X1, Horizontal ? Y1 : P->YPos(Y), Bmp);
      if (Filter) {
        TQRImage Image(nullptr);
        Image.SetName(Horizontal ? QStringLiteral("LineImage_H") : QStringLiteral("LineImage_V"));
        Image.SetBounds(0, 0, Bmp->Width(), Bmp->Height());
        Image.Picture()->SetGraphic(Bmp);
        Filter->AcceptGraphic(X1, Y1, &Image);
      }
      return;
    }
    if (Done) return;
    C->MoveTo(X1, Y1);
    C->LineTo(X2, Y2);
    if (Filter) {
      TQRShape S(nullptr);
      S.SetShape(Horizontal ? qrsHorLine : qrsVertLine);
      S.Brush()->SetStyle(bsClear);
      S.Pen()->SetStyle(psSolid);
      S.Pen()->SetColor(clBlack);
      S.Pen()->SetWidth(1);
      if (Horizontal)
        S.SetBounds(0, 0, P->XSize(CX.back() - CX.front()) + Integer(Round(1 / P->XFactor() * 96 / 254)), 1);
      else
        S.SetBounds(0, 0, 1, Height());
      Filter->AcceptGraphic(X1, Y1, &S);
    }
  };
  for (Integer i = 1; i < FRows; ++i) {
    if (i == 1 && !FDrawFirstRowLine) continue;
    const Integer LY = P->YPos(RY[size_t(i)]);
    // With a joined first column the row lines begin at its right edge, so that it looks like a
    // single cell. CX[1] exists because Print returns early for a grid without columns.
    Line(FFirstColumnJoined ? P->XPos(CX[1]) : P->XPos(X), LY, P->XPos(X + W), LY, true);
  }
  for (Integer j = 1; j < Columns(); ++j) {
    const Integer LX = P->XPos(CX[size_t(j)]);
    // Likewise, column lines start below a joined first row.
    Line(LX, FFirstRowJoined ? P->YPos(RY[1]) : P->YPos(Y), LX, P->YPos(Y + H), false);
  }
  for (Integer c = 0; c < Columns(); ++c)
    for (Integer r = 0; r < FRows; ++r) {
      TQRPGridCell* Cell = Cells(c, r);
      const Extended CL = CX[size_t(c)], CT = RY[size_t(r)];
      if (Cell->Caption.isEmpty()) {
        // Cells without a caption are offered to OnDrawCell and finished; those with one get
        // OnPaintCell and their text instead.
        if (OnDrawCell)
          OnDrawCell(this, c, r,
                     TRect(P->XPos(CL - 2), P->YPos(CT), P->XPos(CX[size_t(c) + 1] - 5), P->YPos(RY[size_t(r) + 1] - 4)),
                     C);
        continue;
      }
      TFont* F = Cell->ParentFont ? Font() : Cell->Font.get();
      C->Font()->Assign(F);
      // The values haNone and vaNone mean that the cell follows the grid's setting.
      const THorizAlignment HA = Cell->HorizAlignment == haNone ? FCellHorizAlignment : Cell->HorizAlignment;
      const TVertAlignment VA = Cell->VertAlignment == vaNone ? FCellVertAlignment : Cell->VertAlignment;
      const Integer PW = FPen->Width();
      // Leaves room for the lines and a margin. With a pen of 1, a cell of 200 by 40 gives a clip
      // area of 188 by 32.
      const Integer ClipW = P->XSize(CW[size_t(c)]) - 2 * (PW + 5), ClipH = P->YSize(RH[size_t(r)]) - 2 * (PW + 3);
      TRect Clip(P->XPos(CL), P->YPos(CT), P->XPos(CL) + ClipW, P->YPos(CT) + ClipH);
      const Integer TW = C->TextWidth(Cell->Caption);
      Integer TX = Clip.Left;
      // A caption 88 wide in a clip width of 188 starts 50 from its left.
      if (HA == haCenter) TX = Clip.Left + (ClipW - TW) / 2;
      else if (HA == haRight) {
        TX = P->XPos(CX[size_t(c) + 1]) - 2 * (PW + 5) - TW;
        // Slanted letters lean past their measured width, so an italic caption moves left by one
        // space to keep its end from being clipped.
        if (F->Style().Contains(fsItalic)) TX -= C->TextWidth(QStringLiteral(" "));
      }
      Integer TY = Clip.Top;
      // "Yy" has both a tall letter and a descender, so captions in one font sit on the same line
      // whatever their letters. With 32 available and a text height of 16, centring moves down by
      // 8 and bottom alignment by 16.
      const Integer Free = ClipH - C->TextHeight(QStringLiteral("Yy"));
      if (VA == vaCenter) TY += Free / 2;
      else if (VA == vaBottom) TY += Free;
      if (OnPaintCell) OnPaintCell(this, c, r, Clip, C);
      C->SetBrush(Cell->Brush.get());
      // A clear brush keeps TextRect from filling the clip area over what OnPaintCell drew.
      C->Brush()->SetStyle(bsClear);
      C->TextRect(Clip, TX, TY, Cell->Caption);
      if (!Filter) continue;
      if (ToXLSX) {
        TExportInfoRec E;
        // TX and TY are device positions; dividing by the factors returns them to report units for
        // the filter.
        E.Xpos = TX / P->XFactor();
        E.Ypos = TY / P->YFactor();
        E.Font = F;
        TColor BG = Cell->Brush->Color();
        // The corner takes its own colour first. A first row or first column overrides the cell's
        // colour only when it is not white.
        if (c == 0 && r == 0) BG = FirstCellColor();
        else if (r == 0 && FirstRowColor() != clWhite) BG = FirstRowColor();
        else if (c == 0 && FirstColumnColor() != clWhite) BG = FirstColumnColor();
        E.BGColor = BG;
        E.Text = Cell->Caption;
        // XLColumn is the sheet column of the grid's first column: with 2, grid column 1 goes to
        // sheet column 3.
        E.Column = XLColumn() + c;
        E.ExportAs = Cell->ExportType;
        E.XLNumFormat = Cell->XLNumFormat;
        E.Alignment = HA == haRight ? taRightJustify : HA == haCenter ? taCenter : taLeftJustify;
        E.ControlName = Name();
        Filter->TextOutRec(E);
      } else {
        CurrentControlName = Name();
        // Left alignment is passed whatever HA says, because TX already contains the alignment
        // offset.
        Filter->TextOut(TX / P->XFactor(), TY / P->YFactor(), F, Cell->Brush->Color(), taLeftJustify, Cell->Caption);
      }
    }
  if (FFrame->AnyFrame()) {
    const bool WasOpaque = !Transparent();
    // The frame comes after the cells, so transparency is switched on for the moment to keep a
    // background from covering them. The old setting is put back afterwards.
    SetTransparent(true);
    FFrame->PaintFrame(C, TRect(P->XPos(X), P->YPos(Y), P->XPos(X + W), P->YPos(Y + H)), P->XFactor(), P->YFactor());
    SetTransparent(!WasOpaque ? true : false);
  }
}

void TQRPGrid::Paint() {
  TCanvas* C = Canvas();
  // At least 1, so that a zoom of 0 does not reduce every preset size to nothing.
  const Integer Z = std::max<Integer>(Zoom(), 1);
  std::vector<Integer> X(size_t(Columns()) + 1, 0), Y(size_t(FRows) + 1, 0);
  // Builds the pixel edges as Shares does for printing, with preset sizes scaled by the zoom. At
  // 50 percent, a total of 95 and one entry of 30 for three columns, the edges are 0, 15, 55 and
  // 95.
  auto Fill = [&](std::vector<Integer>& Pos, TStrings* Sizes, Integer Total) {
    const Integer N = Integer(Pos.size()) - 1;
    Integer Used = 0, Set = 0;
    for (Integer i = 0; i < N && i < Sizes->Count(); ++i, ++Set) Used += Sizes->Strings(i).toInt() * Z / 100;
    // The division is reached only for an index past the preset entries, so N - Set is at least 1
    // there.
    for (Integer i = 0; i < N; ++i)
      Pos[size_t(i) + 1] = Pos[size_t(i)] + (i < Set ? Sizes->Strings(i).toInt() * Z / 100
                                                     : Integer(Round(Extended(Total - Used) / (N - Set))));
  };
  // Without this exit, X[1] or Y[1] could be read below from a list that holds only one edge.
  if (Columns() == 0 || FRows == 0) return;
  Fill(X, FColumnSizes.get(), Width());
  Fill(Y, FRowSizes.get(), Height());
  if (!Transparent()) {
    C->SetBrush(FBrush.get());
    C->FillRect(ClientRect());
    for (Integer c = 0; c < Columns(); ++c)
      for (Integer r = 0; r < FRows; ++r) {
        C->SetBrush(Cells(c, r)->Brush.get());
        C->FillRect(TRect(X[size_t(c)], Y[size_t(r)], X[size_t(c) + 1], Y[size_t(r) + 1]));
      }
  }
  C->SetPen(FPen.get());
  for (Integer i = 1; i < FRows; ++i) {
    // The first row line and the joined headers follow the same rules as in Print, so the form
    // shows what will be printed.
    if (i == 1 && !FDrawFirstRowLine) continue;
    C->MoveTo(FFirstColumnJoined ? X[1] : 0, Y[size_t(i)]);
    C->LineTo(Width(), Y[size_t(i)]);
  }
  for (Integer j = 1; j < Columns(); ++j) {
    C->MoveTo(X[size_t(j)], FFirstRowJoined ? Y[1] : 0);
    C->LineTo(X[size_t(j)], Height());
  }
  TQRPrintable::Paint();
}
