/*
 * Draws a rule or a shape twice over: Paint on the control's own canvas in pixels, Print on the
 * report printer's canvas through XPos and YPos. Print first offers the control to the export
 * filter if FilterTakes agrees, then draws only on the final pass and only when enabled. Both
 * classes share the brush and pen held by the rule, whose change handlers repaint the control.
 */
#include "report/grimgctrl.h"

#include "report/QRPDFFilt.h"
#include "report/QRPrntr.h"

IMPLEMENT_CLASS(TQRHRule, TQRPrintable)
IMPLEMENT_CLASS(TQRPDFShape, TQRHRule)

PUBLISHED_BEGIN(TQRHRule)
  P.Property("Brush", &TQRHRule::Brush, &TQRHRule::SetBrush);
  P.Property("Pen", &TQRHRule::Pen, &TQRHRule::SetPen);
  P.Property("VertAdjust", &TQRHRule::VertAdjust, &TQRHRule::SetVertAdjust).Default(0);
PUBLISHED_END

PUBLISHED_BEGIN(TQRPDFShape)
  P.Property("ShapeType", &TQRPDFShape::ShapeType, &TQRPDFShape::SetShapeType).Default(qrsRectangle);
PUBLISHED_END

namespace {
// Compares class names up the ancestry, so descendants of the HTML filter match too and its
// declaration is not needed here.
bool IsHTMLFilter(TQRExportFilter* F) {
  for (TClass C = F->ClassType(); C; C = C->ClassParent())
    if (C->ClassName() == QStringLiteral("TQRGHTMLDocumentFilter")) return true;
  return false;
}
bool IsPDFFilter(TQRExportFilter* F) { return dynamic_cast<TQRPDFDocumentFilter*>(F) != nullptr; }
}  // namespace

TQRHRule::TQRHRule(TComponent* AOwner) : TQRPrintable(AOwner), FBrush(new TBrush()), FPen(new TPen()) {
  FBrush->OnChange = [this](TObject*) { Invalidate(); };
  FPen->OnChange = [this](TObject*) { Invalidate(); };
  TCustomControl::SetBounds(Left(), Top(), 100, 10);
}

TQRHRule::~TQRHRule() {
  // The handlers capture this, so they are detached before the brush and pen are destroyed with
  // the members.
  FBrush->OnChange = nullptr;
  FPen->OnChange = nullptr;
}

bool TQRHRule::FilterTakes(TQRExportFilter* Filter) const { return IsHTMLFilter(Filter) || IsPDFFilter(Filter); }

// A disabled shape is kept from the filter here; the rule's version has no such test.
bool TQRPDFShape::FilterTakes(TQRExportFilter* Filter) const { return IsEnabled() && IsPDFFilter(Filter); }

void TQRHRule::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  // The hand-over stands before the final-pass and enabled tests below, so those do not hold it
  // back.
  if (R->Exporting() && R->ExportFilter() && FilterTakes(R->ExportFilter()))
    R->ExportFilter()->AcceptGraphic(P->XPos(X), P->YPos(Y), this);
  if (!R->FinalPass() || !IsEnabled() || !P->Canvas()) return;
  TCanvas* C = P->Canvas();
  C->SetBrush(FBrush.get());
  C->SetPen(FPen.get());
  // The line runs at half height: with top 20 and height 10 it is drawn at position 25, converted
  // to printer pixels.
  const Integer YM = P->YPos(Y + Size()->Height() / 2);
  C->MoveTo(P->XPos(X), YM);
  C->LineTo(P->XPos(X + Size()->Width()), YM);
}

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

void TQRPDFShape::Print(Integer OfsX, Integer OfsY) {
  TCustomVadidOro* R = ParentReport();
  if (!R || !R->QRPrinter()) return;
  TQRPrinter* P = R->QRPrinter();
  const Extended X = OfsX + Size()->Left(), Y = OfsY + Size()->Top();
  // Both edges are converted from report units, not a width added to L, so shapes that share an
  // edge get the same pixel for it.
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
      // Integer midpoint of the converted edges: 10 and 31 give 20.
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
      // The last visible row is H - 1; a line at H would fall outside the control. The right edge
      // below follows the same rule.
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
