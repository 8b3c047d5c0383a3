// Frames, the base panel, the printable control base, frame lines and shapes.
#include <cmath>
#include <optional>

#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/TypInfo.h"
#include "report/core/VadidOro.h"

// Provides the frame, base panel and printable control that report elements build on, plus frame
// lines and shapes. A printable keeps its lengths in a size holder; pixel bounds and holder update
// each other, with flags that stop the loop. Paint draws on the control's own canvas for design,
// while Print maps the held lengths through the report's printer. Both routes draw frames with one
// PaintFrame, which takes a scale and also passes the frame to the export filter during an export.
// Prepare must run before a frame can print, because it fetches the printer.
IMPLEMENT_CLASS(TQRFrame, TPersistent)
IMPLEMENT_CLASS(TQRBasePanel, TCustomPanel)
IMPLEMENT_CLASS(TQRPrintable, TCustomControl)
IMPLEMENT_CLASS(TQRFrameline, TQRPrintable)
IMPLEMENT_CLASS(TQRPrintableEditor, TObject)
IMPLEMENT_CLASS(TQRShape, TQRPrintable)

PUBLISHED_BEGIN(TQRFrame)
  P.Property("Color", &TQRFrame::Color, &TQRFrame::SetColor).Default(clBlack).Type(TColorTypeInfo());
  P.Property("DrawTop", &TQRFrame::DrawTop, &TQRFrame::SetDrawTop).Default(false);
  P.Property("DrawBottom", &TQRFrame::DrawBottom, &TQRFrame::SetDrawBottom).Default(false);
  P.Property("DrawLeft", &TQRFrame::DrawLeft, &TQRFrame::SetDrawLeft).Default(false);
  P.Property("DrawRight", &TQRFrame::DrawRight, &TQRFrame::SetDrawRight).Default(false);
  P.Property("Style", &TQRFrame::Style, &TQRFrame::SetStyle).Default(psSolid);
  P.Property("Width", &TQRFrame::Width, &TQRFrame::SetWidth).Default(1);
PUBLISHED_END

PUBLISHED_BEGIN(TQRPrintable)
  P.Property("Frame", &TQRPrintable::Frame, &TQRPrintable::SetFrame);
  P.Property("Size", &TQRPrintable::Size, &TQRPrintable::SetSize);
  P.Property("XLColumn", &TQRPrintable::XLColumn, &TQRPrintable::SetXLColumn).Default(0);
  P.Property("XLNumFormat", &TQRPrintable::XLNumFormat, &TQRPrintable::SetXLNumFormat).Default(nfGeneral);
  P.Property("ActiveInPreview", &TQRPrintable::ActiveInPreview, &TQRPrintable::SetActiveInPreview).Default(false);
PUBLISHED_END

PUBLISHED_BEGIN(TQRShape)
  P.Property("Shape", &TQRShape::Shape, &TQRShape::SetShape).Default(qrsRectangle);
  P.Property("Brush", &TQRShape::Brush, &TQRShape::SetBrush);
  P.Property("Pen", &TQRShape::Pen, &TQRShape::SetPen);
  P.Property("VertAdjust", &TQRShape::VertAdjust, &TQRShape::SetVertAdjust).Default(0);
  P.Property("RoundFactor", &TQRShape::RoundFactor, &TQRShape::SetRoundFactor);
PUBLISHED_END

namespace {
constexpr Extended ScreenFactor = 96.0L / 254.0L;  // screen pixels per 0.1 mm
}

String CurrentBandName;
String CurrentControlName;
Integer CurrentDetailNumber = 0;
Integer PageSeqCount = 0;
bool DetailOverflowBreak = false;
bool ComposingContinued = false;
bool QRReportLoaded = false;

// Adds to whatever the list already holds. Pieces are trimmed and blank ones dropped, so "a; ;b"
// split at a semicolon adds just a and b.
void SplitStringToList(const String& Text, QChar Separator, TStrings* List) {
  for (const String& Piece : Text.split(Separator)) {
    const String T = Piece.trimmed();
    if (!T.isEmpty()) List->Add(T);
  }
}

bool GetBoolPropByName(TComponent* Component, const String& Name) {
  if (!Component) return false;
  PPropInfo Info = GetPropInfo(Component, Name);
  // GetOrdProp suits only ordinal properties, so a missing property or one of another kind answers
  // false here. An ordinal value other than 1 also counts as false.
  if (!Info || !Info->PropType || (Info->PropType->Kind != tkEnumeration && Info->PropType->Kind != tkInteger))
    return false;
  return GetOrdProp(Component, Info) == 1;
}

// ---- frame -------------------------------------------------------------------------------------------------------

void TQRFrame::Assign(TPersistent* Source) {
  // FParent is left alone, since the copy still belongs to its own control. Writing the fields
  // directly gives one repaint instead of one for each setter.
  if (auto* F = dynamic_cast<TQRFrame*>(Source)) {
    FColor = F->FColor;
    FBottom = F->FBottom;
    FLeft = F->FLeft;
    FRight = F->FRight;
    FTop = F->FTop;
    FPenStyle = F->FPenStyle;
    FWidth = F->FWidth;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

void TQRFrame::Changed() {
  // A frame without a parent changes silently. Owners clear the parent in their destructors so
  // that no repaint reaches a control being destroyed.
  if (FParent) FParent->Invalidate();
}

void TQRFrame::SetColor(TColor Value) {
  FColor = Value;
  Changed();
}

// Index 0 is top, 1 bottom, 2 left, and whatever else is right. SetSide uses the same numbering
// and the two must stay in step.
bool TQRFrame::Side(Integer Index) const {
  switch (Index) {
    case 0:
      return FTop;
    case 1:
      return FBottom;
    case 2:
      return FLeft;
    default:
      return FRight;
  }
}

void TQRFrame::SetSide(Integer Index, bool Value) {
  switch (Index) {
    case 0:
      FTop = Value;
      break;
    case 1:
      FBottom = Value;
      break;
    case 2:
      FLeft = Value;
      break;
    default:
      FRight = Value;
      break;
  }
  Changed();
}

void TQRFrame::SetStyle(TPenStyle Value) {
  FPenStyle = Value;
  Changed();
}

void TQRFrame::SetWidth(Integer Value) {
  FWidth = Value;
  Changed();
}

void TQRFrame::SetPen(TPen* Pen) const {
  // The pen stays at 1 whatever FWidth says; PaintFrame makes thick sides out of filled bars
  // instead.
  Pen->SetWidth(1);
  Pen->SetStyle(FPenStyle);
  Pen->SetColor(FColor);
}

void TQRFrame::PaintFrame(TCanvas* ACanvas, const TRect& ARect, Extended XFact, Extended YFact) {
  // A band's frame lines belong to its frame even when no side is drawn.
  if (!ACanvas || (!AnyFrame() && !dynamic_cast<TQRCustomBand*>(FParent))) return;
  // The factors are device units per 0.1 mm, so factor * 254 / 72 is one point and FWidth counts
  // points. On screen at zoom 100, width 3 gives 96 / 72 * 3 = 4 pixels. H is the thickness of the
  // left and right bars, V that of the top and bottom ones.
  Integer H = Integer(Round(XFact / 72 * 254 * FWidth));
  Integer V = Integer(Round(YFact / 72 * 254 * FWidth));
  // Rounding may not make a frame vanish: width 1 at zoom 25 comes to 0.33, rounds to 0 and is
  // raised to 1. A width of -1 asks for one device unit at whatever scale.
  if ((H < 1 && FWidth >= 1) || FWidth == -1) H = 1;
  if ((V < 1 && FWidth >= 1) || FWidth == -1) V = 1;
  if (FWidth == 0) H = V = 0;
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(FColor);
  SetPen(ACanvas->Pen());
  if (H > 0 || V > 0) {
    // The bars grow inwards from the edges, so a thick frame stays within ARect and covers part of
    // the content area.
    if (FTop) ACanvas->FillRect(TRect(ARect.Left, ARect.Top, ARect.Right, ARect.Top + V));
    if (FBottom) ACanvas->FillRect(TRect(ARect.Left, ARect.Bottom - V, ARect.Right, ARect.Bottom));
    if (FLeft) ACanvas->FillRect(TRect(ARect.Left, ARect.Top, ARect.Left + H, ARect.Bottom));
    if (FRight) ACanvas->FillRect(TRect(ARect.Right - H, ARect.Top, ARect.Right, ARect.Bottom));
  }
  // Put back to clear so that text and outlines drawn next on this canvas are not filled with the
  // frame colour.
  ACanvas->Brush()->SetStyle(bsClear);
  // Called even when H and V are 0 or no side is set, because a control's background and a band's
  // frame lines are exported from there too.
  ExportFrame(ACanvas, ARect, H, V);
}

// While the report exports, the frame goes to the filter as shapes (device units).
void TQRFrame::ExportFrame(TCanvas* ACanvas, const TRect& ARect, Integer H, Integer V) {
  TCustomVadidOro* Report = nullptr;
  auto* Printable = dynamic_cast<TQRPrintable*>(FParent);
  auto* Band = dynamic_cast<TQRCustomBand*>(FParent);
  if (Printable)
    Report = Printable->ParentReport();
  else if (Band)
    Report = Band->ParentReport();
  else
    Report = dynamic_cast<TCustomVadidOro*>(FParent);
  if (!Report || !Report->Exporting() || !Report->ExportFilter() || !Report->ExportFilter()->TakesGraphics()) return;
  // Only the page's frames: a design surface repainted during an export draws on its own canvas.
  if (!Report->QRPrinter() || ACanvas != Report->QRPrinter()->Canvas()) return;
  TQRExportFilter* Filter = Report->ExportFilter();
  // The shape is a control: made only when something is handed over, since most bands of a long report have
  // neither a frame nor frame lines.
  std::optional<TQRShape> Shape;
  bool LinePen = false;
  // One shape serves all calls and dies when this method returns, so a filter must take what it
  // needs from it inside AcceptGraphic.
  auto Hand = [&](TQRShapeType Type, Integer L, Integer T, Integer W, Integer Ht, TBrushStyle Brush) {
    if (!Shape) Shape.emplace(nullptr);
    // The line pen is set up with the first unfilled shape. A background handed over earlier
    // leaves the pen at psClear, and without this step the frame would be exported with that
    // invisible pen.
    if (!LinePen && Brush == bsClear) {
      Shape->Pen()->SetStyle(psSolid);
      Shape->Pen()->SetColor(FColor);
      Shape->Pen()->SetWidth(H);
      LinePen = true;
    }
    Shape->SetShape(Type);
    Shape->Brush()->SetStyle(Brush);
    Shape->SetBounds(L, T, W, Ht);
    Filter->AcceptGraphic(L, T, &*Shape);
  };
  if (Printable && !Printable->Transparent()) {
    // Created ahead of Hand because the colour and the clear pen must be in place before the shape
    // is passed on. The background goes first so that the frame lines come after it.
    Shape.emplace(nullptr);
    Shape->Brush()->SetColor(Printable->Color());
    Shape->Pen()->SetStyle(psClear);
    Hand(qrsRectangle, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), bsSolid);
  }
  // A closed frame goes out as a single rectangle; four separate lines are sent only when a side
  // is missing.
  if (FTop && FBottom && FLeft && FRight) {
    Hand(qrsRectangle, ARect.Left, ARect.Top, ARect.Width(), ARect.Height(), bsClear);
  } else {
    if (FTop) Hand(qrsHorLine, ARect.Left, ARect.Top, ARect.Width(), V, bsClear);
    if (FBottom) Hand(qrsHorLine, ARect.Left, ARect.Bottom - V, ARect.Width(), V, bsClear);
    if (FLeft) Hand(qrsVertLine, ARect.Left, ARect.Top, H, ARect.Height(), bsClear);
    if (FRight) Hand(qrsVertLine, ARect.Right - H, ARect.Top, H, ARect.Height(), bsClear);
  }
  if (!Band) return;
  // A band of zero width would otherwise cause a division by zero below.
  const Integer BW = std::max(1, Band->Width());
  for (Integer I = 0; I < Band->ControlCount(); ++I) {
    auto* F = QRKindOf<TQRFrameline>(Band->Controls(I));
    if (!F || !F->Enabled()) continue;
    // Scales the line's centre from the band's design width to the printed width. With a centre at
    // 350 in a band 700 wide and an ARect 2000 wide, the line lands 1000 from the left edge.
    const Integer X = ARect.Left + Integer(Round(Extended(ARect.Width()) * (F->Left() + F->Width() / 2) / BW));
    Hand(qrsVertLine, X, ARect.Top, H, ARect.Height(), bsClear);
  }
}

// ---- base panel
// ------------------------------------------------------------------------------------------------------

TQRBasePanel::TQRBasePanel(TComponent* AOwner) : TCustomPanel(AOwner), FFrame(new TQRFrame()) {
  FFrame->SetParent(this);
  SetBevelOuter(bvNone);
  SetShowCaption(false);
}

TQRBasePanel::~TQRBasePanel() { FFrame->SetParent(nullptr); }

void TQRBasePanel::SetZoom(Integer Value) {
  // Zoom 0 would collapse the contents, so it is ignored and the old zoom stays.
  if (Value == 0) return;
  FZoom = Value;
  // Printables get the zoom directly; nested panels such as bands pass it on to their own children
  // through this same method.
  for (Integer I = 0; I < ControlCount(); ++I) {
    if (auto* P = dynamic_cast<TQRPrintable*>(Controls(I)))
      P->SetZoom(Value);
    else if (auto* B = dynamic_cast<TQRBasePanel*>(Controls(I)))
      B->SetZoom(Value);
  }
}

void TQRBasePanel::Paint() {
  // A disabled panel shows as silver instead of its own colour.
  Canvas()->Brush()->SetColor(Enabled() ? Color() : clSilver);
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(ClientRect());
  Canvas()->Brush()->SetStyle(bsClear);
}

// ---- printable
// -------------------------------------------------------------------------------------------------------

TQRPrintable::TQRPrintable(TComponent* AOwner)
    : TCustomControl(AOwner), FFrame(new TQRFrame()), FSize(new TQRPrintableSize(this)) {
  FFrame->SetParent(this);
  SetColor(clWhite);
  SetControlStyle(ControlStyle() + csOpaque);
  // Calls the base version by name so that the starting size of 10 by 10 sets the pixel bounds
  // without being converted into the size holder.
  TCustomControl::SetBounds(Left(), Top(), 10, 10);
}

TQRPrintable::~TQRPrintable() {
  FFrame->SetParent(nullptr);
  FSize.reset();
}

// A hidden control still counts as enabled; the answer is false only for one that is visible and
// disabled.
bool TQRPrintable::IsEnabled() const { return Enabled() || !Visible(); }

// Moves the control sideways within its band: a control 100 wide in a band 700 wide goes to 600
// for right and 300 for centre. When the parent is not a band, just left alignment has an effect.
void TQRPrintable::ApplyAlignToBand() {
  if (!FAlignToBand) return;
  // Setting Left leads back into SetBounds, which would align again; this flag breaks the circle.
  AlignUpdating = true;
  auto* Band = dynamic_cast<TQRCustomBand*>(Parent());
  switch (FAlignment) {
    case taLeftJustify:
      SetLeft(0);
      break;
    case taRightJustify:
      if (Band) SetLeft(Band->Width() - Width());
      break;
    case taCenter:
      if (Band) SetLeft((Band->Width() - Width()) / 2);
      break;
  }
  AlignUpdating = false;
}

// Starts the printing state, in which Paint draws nothing, and picks up the printer that
// PrintFrame needs. Without a report the printer is null and the frame is not printed.
void TQRPrintable::Prepare() {
  FIsPrinting = true;
  FQRPrinter = FParentReport ? FParentReport->QRPrinter() : nullptr;
}

void TQRPrintable::UnPrepare() { FIsPrinting = false; }

void TQRPrintable::PrintFrame(Integer OfsX, Integer OfsY) {
  // Frames go out on the final pass only, so earlier passes leave no marks on the canvas.
  if (!FParentReport || !FParentReport->FinalPass() || !FFrame->AnyFrame() || !FQRPrinter) return;
  const Extended L = FSize->Left() + OfsX, T = FSize->Top() + OfsY;
  // Both corners are mapped as positions instead of mapping the width by itself, so controls that
  // touch in report units also share the same device edge.
  FFrame->PaintFrame(FQRPrinter->Canvas(),
                     TRect(FQRPrinter->XPos(L), FQRPrinter->YPos(T), FQRPrinter->XPos(L + FSize->Width()),
                           FQRPrinter->YPos(T + FSize->Height())),
                     FQRPrinter->XFactor(), FQRPrinter->YFactor());
}

void TQRPrintable::Print(Integer OfsX, Integer OfsY) { PrintFrame(OfsX, OfsY); }

void TQRPrintable::QRNotification(TObject*, Byte Operation) {
  if (Operation == 2) ApplyAlignToBand();
}

void TQRPrintable::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  if (FAlignToBand) ApplyAlignToBand();
  Invalidate();
}

void TQRPrintable::SetAlignToBand(bool Value) {
  // Turning alignment off leaves the control where it is; the earlier position is not brought
  // back.
  FAlignToBand = Value;
  ApplyAlignToBand();
}

void TQRPrintable::SetSize(TQRPrintableSize* Value) {
  if (!Value) return;
  // Copies the four lengths by index and leaves this control's own holder, parent link and zoom in
  // place.
  for (Integer I = 0; I < 4; ++I) FSize->SetValue(I, Value->GetValue(I));
}

void TQRPrintable::SetZoom(Integer Value) {
  FSize->SetZoom(Value);
  FSize->SetParentSizes();
}

void TQRPrintable::SetTransparent(bool Value) {
  // Transparency is held as the absence of csOpaque in the control style; the constructor adds
  // that flag, so controls start opaque.
  SetControlStyle(Value ? ControlStyle() - csOpaque : ControlStyle() + csOpaque);
  Invalidate();
}

// Takes units, report and zoom from the new parent, either a report or a band that knows its
// report. Under any other parent, null included, the previous report link is kept.
void TQRPrintable::SetParent(TWinControl* AParent) {
  TCustomControl::SetParent(AParent);
  TCustomVadidOro* Report = dynamic_cast<TCustomVadidOro*>(AParent);
  if (Report) {
    FSize->SetUnits(Report->Units());
  } else if (auto* Band = dynamic_cast<TQRCustomBand*>(AParent)) {
    // A band without a size holder has no units to offer, so Native is used.
    FSize->SetUnits(Band->Size() ? Band->Size()->Units() : Native);
    Report = Band->ParentReport();
  }
  if (Report) {
    FParentReport = Report;
    FSize->SetParentReport(Report);
    FSize->SetZoom(Report->Zoom());
  }
  if (AParent && !ComponentState().Contains(csLoading)) {
    // Writing each value back to itself makes the holder place the control again under its new
    // parent. This waits during loading, when Loaded does the job at the end.
    FSize->SetTop(FSize->Top());
    FSize->SetLeft(FSize->Left());
  }
}

// Takes one of three routes: bounds pushed by the size holder are applied as they are, bounds set
// during loading are only remembered, and other changes go into the holder, which then pushes them
// back here.
void TQRPrintable::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Without this branch the holder's own update would be converted and written to the holder
  // again, without end.
  if (!FSize || FSize->ParentUpdating()) {
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FParentReport) FParentReport->Modify();
  } else if (ComponentState().Contains(csLoading) || (FParentReport && FParentReport->PreparingDesignTime)) {
    // Zeros are skipped so that a later partial call does not wipe a value already remembered.
    // Loaded falls back on these values.
    if (ALeft) LoadedLeft = ALeft;
    if (ATop) LoadedTop = ATop;
    if (AWidth) LoadedWidth = AWidth;
    if (AHeight) LoadedHeight = AHeight;
  } else {
    // The holder reads the new values as pixels only until RestoreUnits. Sides that did not change
    // are not written, so their stored lengths escape another rounding.
    FSize->SetPixels();
    // Pixel bounds become 0.1 mm through the holder; each write pushes the bounds again.
    if (AHeight != Height()) FSize->SetHeight(AHeight);
    if (AWidth != Width()) FSize->SetWidth(AWidth);
    if (ATop != Top()) FSize->SetTop(ATop);
    if (ALeft != Left()) FSize->SetLeft(ALeft);
    FSize->RestoreUnits();
  }
  // Keeps an aligned control in place after a resize or move, unless the alignment itself made
  // this call.
  if (FAlignToBand && !AlignUpdating) ApplyAlignToBand();
}

void TQRPrintable::Loaded() {
  TCustomControl::Loaded();
  // The holder's lengths are applied first. A remembered pixel value is used just where that
  // leaves a side at 0, so a stored size takes priority over plain bounds.
  FSize->SetParentSizes();
  if (Left() == 0 && LoadedLeft) SetLeft(LoadedLeft);
  if (Top() == 0 && LoadedTop) SetTop(LoadedTop);
  if (Width() == 0 && LoadedWidth) SetWidth(LoadedWidth);
  if (Height() == 0 && LoadedHeight) SetHeight(LoadedHeight);
}

void TQRPrintable::PaintCorners() {
  TCanvas* C = Canvas();
  const Integer W = Width(), H = Height();
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetWidth(1);
  // Each mark is an L of three points around one corner. For a width of 50 the top right one runs
  // (46,0), (49,0), (49,3).
  const TPoint Marks[4][3] = {{{0, 3}, {0, 0}, {3, 0}},
                              {{0, H - 4}, {0, H - 1}, {3, H - 1}},
                              {{W - 4, 0}, {W - 1, 0}, {W - 1, 3}},
                              {{W - 4, H - 1}, {W - 1, H - 1}, {W - 1, H - 4}}};
  for (const auto& M : Marks) C->Polyline(M, 3);
}

void TQRPrintable::Paint() {
  // While printing, the control is drawn through Print instead, so the design picture is
  // suppressed.
  if (FIsPrinting) return;
  TCanvas* C = Canvas();
  if (!Transparent()) {
    C->Brush()->SetColor(clWhite);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(ClientRect());
  }
  PaintCorners();
  TRect R = ClientRect();
  R.Right -= 1;
  R.Bottom -= 1;
  // Gives pixels per 0.1 mm at the current zoom, the scale PaintFrame expects: about 0.378 at zoom
  // 100 and half that at zoom 50.
  const Extended F = Zoom() * ScreenFactor / 100;
  FFrame->PaintFrame(C, R, F, F);
}

void TQRFrameline::Paint() {
  TQRPrintable::Paint();
  Canvas()->Pen()->SetColor(Frame()->Color());
  // The line runs down the middle of the control, the same centre that ExportFrame scales to the
  // band's printed width.
  Canvas()->MoveTo(Width() / 2, 0);
  Canvas()->LineTo(Width() / 2, Height());
}

// ---- shape
// -------------------------------------------------------------------------------------------------------------------

TQRShape::TQRShape(TComponent* AOwner) : TQRPrintable(AOwner), FBrush(new TBrush()), FPen(new TPen()) {
  // Brush and pen can be edited in place without passing a setter of the shape, so their change
  // events trigger the repaint.
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  TCustomControl::SetBounds(Left(), Top(), 65, 65);
}

TQRShape::~TQRShape() = default;

void TQRShape::SetShape(TQRShapeType Value) {
  // Setting the current value again causes no repaint.
  if (Value == FShape) return;
  FShape = Value;
  Invalidate();
}

void TQRShape::SetRoundFactor(Extended Value) {
  if (Value == FRoundFactor) return;
  FRoundFactor = Value;
  Invalidate();
}

// Prints the figure itself and no frame. The export filter gets the shape before the final pass is
// tested, so that test limits only the drawing on the canvas.
void TQRShape::Print(Integer OfsX, Integer OfsY) {
  if (!FParentReport || !IsEnabled()) return;
  TQRPrinter* P = FParentReport->QRPrinter();
  if (!P) return;
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  // Offsets and lengths are added in report units and only then mapped to the device, which rounds
  // each edge once.
  const Integer L = P->XPos(X), T = P->YPos(Y), R = P->XPos(X + Size()->Width()), B = P->YPos(Y + Size()->Height());
  if (FParentReport->Exporting() && FParentReport->ExportFilter())
    FParentReport->ExportFilter()->AcceptGraphic(L, T, this);
  if (!FParentReport->FinalPass() || !P->Canvas()) return;
  TCanvas* C = P->Canvas();
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  switch (FShape) {
    case qrsRectangle:
      C->Rectangle(L, T, R, B);
      break;
    case qrsCircle:
      C->Ellipse(L, T, R, B);
      break;
    case qrsVertLine: {
      // The middle is found in report units before mapping, so it does not inherit the rounding of
      // L and R.
      const Integer XM = P->XPos(X + Size()->Width() / 2);
      C->MoveTo(XM, T);
      C->LineTo(XM, B);
      break;
    }
    case qrsHorLine: {
      const Integer YM = P->YPos(Y + Size()->Height() / 2);
      C->MoveTo(L, YM);
      C->LineTo(R, YM);
      break;
    }
    case qrsTopAndBottom:
      C->MoveTo(L, T);
      C->LineTo(R, T);
      C->MoveTo(L, B);
      C->LineTo(R, B);
      break;
    case qrsRightAndLeft:
      C->MoveTo(L, T);
      C->LineTo(L, B);
      C->MoveTo(R, T);
      C->LineTo(R, B);
      break;
    case qrsRoundRect: {
      // Both corner measures come from the width, which keeps the rounding even on oblong shapes.
      // A device width of 200 with factor 0.25 gives 50.
      const Integer Corner = Integer(Trunc(P->XSize(Size()->Width()) * FRoundFactor));
      C->RoundRect(L, T, R, B, Corner, Corner);
      break;
    }
    case qrsLeftDiagonal:
      // The left diagonal falls from top right to bottom left; qrsRightDiagonal goes the other
      // way.
      C->MoveTo(R, T);
      C->LineTo(L, B);
      break;
    case qrsRightDiagonal:
      C->MoveTo(L, T);
      C->LineTo(R, B);
      break;
  }
}

// Draws the same figures as Print in client pixels. The inherited Paint is not called, so the
// corner marks, white background and frame do not appear.
void TQRShape::Paint() {
  TCanvas* C = Canvas();
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  const Integer W = Width(), H = Height();
  switch (FShape) {
    case qrsRectangle:
      C->Rectangle(0, 0, W, H);
      break;
    case qrsCircle:
      C->Ellipse(0, 0, W, H);
      break;
    case qrsVertLine:
      C->MoveTo(W / 2, 0);
      C->LineTo(W / 2, H);
      break;
    case qrsHorLine:
      C->MoveTo(0, H / 2);
      C->LineTo(W, H / 2);
      break;
    case qrsTopAndBottom:
      C->MoveTo(0, 0);
      C->LineTo(W, 0);
      // Row H lies just outside the client area, so the lower line is drawn at H - 1 to stay
      // visible; the right line below uses W - 1 likewise.
      C->MoveTo(0, H - 1);
      C->LineTo(W, H - 1);
      break;
    case qrsRightAndLeft:
      C->MoveTo(0, 0);
      C->LineTo(0, H);
      C->MoveTo(W - 1, 0);
      C->LineTo(W - 1, H);
      break;
    case qrsRoundRect: {
      // Here the corner follows the zoomed pixel width, so it keeps its proportion to the shape at
      // every zoom.
      const Integer Corner = Integer(Trunc(W * FRoundFactor));
      C->RoundRect(0, 0, W, H, Corner, Corner);
      break;
    }
    case qrsLeftDiagonal:
      C->MoveTo(W, 0);
      C->LineTo(0, H);
      break;
    case qrsRightDiagonal:
      C->MoveTo(0, 0);
      C->LineTo(W, H);
      break;
  }
}
