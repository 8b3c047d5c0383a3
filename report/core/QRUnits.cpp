// Measurement holders of the page, bands and printables.
#include "report/core/QRUnits.h"

#include <cmath>

#include "framework/rtl/Filer.h"
#include "framework/rtl/Math.h"
#include "report/core/QRScope.h"
#include "report/core/VadidOro.h"

IMPLEMENT_CLASS(TQRUnitBase, TPersistent)
IMPLEMENT_CLASS(TQRPage, TQRUnitBase)
IMPLEMENT_CLASS(TQRBandSize, TQRUnitBase)
IMPLEMENT_CLASS(TQRPrintableSize, TQRUnitBase)

// The page's paper, orientation and columns stream with the layout; its lengths stream as "Values".
PUBLISHED_BEGIN(TQRPage)
  P.Property("Columns", &TQRPage::Columns, &TQRPage::SetColumns).Default(1);
  P.Property("Orientation", &TQRPage::Orientation, &TQRPage::SetOrientation).Default(poPortrait);
  // Without a default the paper size is written with every layout.
  P.Property("PaperSize", &TQRPage::PaperSize, &TQRPage::SetPaperSize).NoDefault();
  P.Property("Ruler", &TQRPage::Ruler, &TQRPage::SetRuler).Default(true);
  P.Property("Continuous", &TQRPage::Continuous, &TQRPage::SetContinuous).Default(false);
PUBLISHED_END

// The pinned locale measures in millimetres.
const bool LocaleMeasuresInInches = false;

namespace {
constexpr Integer ScreenPixelsPerInch = 96;

// Falls back to 10 when there is no report, no font or a size of zero, so callers can divide by
// it. The Extended result also keeps their divisions, such as 80 / S, from being integer ones.
Extended ReportFontSize(const TCustomVadidOro* R) {
  const Integer S = R && R->Font() ? std::abs(R->Font()->Size()) : 10;
  return S > 0 ? S : 10;
}
}  // namespace

TQRUnitBase::TQRUnitBase()
    : FResolution(ScreenPixelsPerInch), FUnits(LocaleMeasuresInInches ? Inches : MM), SavedUnits(FUnits) {}

// Converts stored tenths of a millimetre to the given unit. A stored 2540 reads as 254 mm, 10
// inches, or 960 pixels at 96 per inch and a zoom of 100; Native returns it unchanged.
Extended TQRUnitBase::LoadUnit(TQRUnit AUnits, bool Horizontal, Extended Value) const {
  switch (AUnits) {
    case MM:
      return Value / 10;
    case Inches:
      return Value / 254;
    case Pixels:
      return Value / (254.0L / FResolution) * FZoom / 100;
    case Characters: {
      const Extended S = ReportFontSize(FParentReport);
      return Horizontal ? Value / (80 / S / 2.54L) / 10 : Value / (145.3L / S / 2.54L) / 10;
    }
    default:
      return Value;
  }
}

// The inverse of LoadUnit, so each factor here has to mirror the one there. At a zoom of 50, a
// stored 2540 loads as 480 pixels, and 480 saves as 2540 again. The zoom must not be zero, as it
// is a divisor here.
Extended TQRUnitBase::SaveUnit(TQRUnit AUnits, bool Horizontal, Extended Value) const {
  switch (AUnits) {
    case MM:
      return Value * 10;
    case Inches:
      return Value * 254;
    case Pixels:
      return Value * (254.0L / FResolution) / FZoom * 100;
    case Characters: {
      const Extended S = ReportFontSize(FParentReport);
      return Horizontal ? Value * (80 / S / 2.54L) * 10 : Value * (145.3L / S / 2.54L) * 10;
    }
    default:
      return Value;
  }
}

void TQRUnitBase::Loaded() { SetParentSizes(); }

void TQRUnitBase::SetPixels() {
  // Only one unit is remembered. A second SetPixels before RestoreUnits would save Pixels and lose
  // the user's unit, so the two calls must be paired and not nested.
  SavedUnits = FUnits;
  SetUnits(Pixels);
}

void TQRUnitBase::RestoreUnits() { SetUnits(SavedUnits); }

void TQRUnitBase::DefineProperties(TFiler* Filer) {
  TPersistent::DefineProperties(Filer);
  // A holder without streamed values writes no "Values" property at all.
  if (StreamedValues().empty()) return;
  Filer->DefineProperty(
      QStringLiteral("Values"),
      [this](TReader* Reader) {
        std::vector<Extended*> V = StreamedValues();
        Reader->ReadListBegin();
        size_t I = 0;
        while (!Reader->EndOfList()) {
          const Extended X = Reader->ReadFloat();
          // Values are matched by position and stored raw, with no unit conversion. Surplus
          // entries are read and dropped so the reader still reaches the end of the list; if there
          // are too few, the remaining fields keep what they had.
          if (I < V.size()) *V[I] = X;
          ++I;
        }
        Reader->ReadListEnd();
        // The fields were written directly, past the setters, so the control's bounds have to be
        // brought into step here.
        SetParentSizes();
      },
      [this](TWriter* Writer) {
        Writer->WriteListBegin();
        // Writes tenths of a millimetre whatever unit is selected, so a layout does not depend on
        // the unit in use when it was saved.
        for (Extended* X : StreamedValues()) Writer->WriteFloat(*X);
        Writer->WriteListEnd();
      },
      true);
}

// ---- page -----------------------------------------------------------------------------------------------------------

TQRPage::TQRPage(TCustomVadidOro* Report) : Parent(Report) {
  FParentReport = Report;
  if (LocaleMeasuresInInches) {
    FUnits = Inches;
    SetPaperSize(Letter);
    FTopMargin = FBottomMargin = FRightMargin = FLeftMargin = 0.5 * 254;
  } else {
    FUnits = MM;
    // This already calls back into the report for its bounds and band values, so Parent must be
    // set before it, as the initializer list does.
    SetPaperSize(A4);
    // Written to the fields directly, hence in tenths of a millimetre: 100 is 10 mm.
    FTopMargin = FBottomMargin = FRightMargin = FLeftMargin = 100;
  }
  SavedUnits = FUnits;
}

// Maps the index used by the accessors to its field, in the same order as StreamedValues. An index
// outside 0 to 5 yields the column space.
Extended* TQRPage::Field(Integer Index) {
  switch (Index) {
    case 0:
      return &FBottomMargin;
    case 1:
      return &FLength;
    case 2:
      return &FTopMargin;
    case 3:
      return &FWidth;
    case 4:
      return &FLeftMargin;
    case 5:
      return &FRightMargin;
    default:
      return &FColumnSpace;
  }
}

Extended TQRPage::GetValue(Integer Index) const {
  // The cast is needed because Field hands out a writable pointer; the value is only read here.
  return LoadUnit(FUnits, IsHorizontal(Index), *const_cast<TQRPage*>(this)->Field(Index));
}

void TQRPage::SetValue(Integer Index, Extended Value) {
  // The paper fixes its own width and length.
  if ((Index == 1 || Index == 3) && FPaperSize != Custom) return;
  *Field(Index) = SaveUnit(FUnits, IsHorizontal(Index), Value);
  if (!Parent) return;
  // Bottom margin, length and width resize the control and recompute the bands; the other values
  // only repaint.
  if (Index <= 1 || Index == 3) {
    SetParentSizes();
    Parent->SetBandValues();
  } else {
    Parent->Invalidate();
  }
}

void TQRPage::SetColumns(Integer Value) {
  // Keeps the column count at 1 or more; a smaller value is ignored without an error.
  if (Value == FColumns || Value < 1) return;
  FColumns = Value;
  if (Parent) {
    Parent->SetBandValues();
    Parent->Invalidate();
  }
}

void TQRPage::SetPaperSize(TQRPaperSize Value) {
  // Default and Custom have no measurements of their own, so the current width and length stay and
  // only the choice is recorded.
  if (Value != Default && Value != Custom) {
    SetPixels();
    SetUnits(MM);
    FPaperSize = Custom;
    // The table is indexed by the enumeration value less one, so its rows must follow the order of
    // TQRPaperSize.
    const TQRPaperMetric& M = QRPaperSizeMetrics[Value - 1];
    const bool Portrait = FOrientation == poPortrait;
    // The table holds millimetres for upright paper. A sheet of 210 by 297 becomes 2100 by 2970 in
    // portrait and 2970 by 2100 in landscape.
    FWidth = (Portrait ? M.Width : M.Length) * 10;
    FLength = (Portrait ? M.Length : M.Width) * 10;
    RestoreUnits();
    if (Parent) {
      SetParentSizes();
      Parent->SetBandValues();
    }
  }
  FPaperSize = Value;
}

void TQRPage::SetOrientation(TPrinterOrientation Value) {
  // A custom size has no table row to be rebuilt from, so its sides are swapped, and only on a
  // real change: setting the same orientation twice must not turn the page back.
  if (FPaperSize == Custom && Value != FOrientation) {
    std::swap(FWidth, FLength);
    SetParentSizes();
  }
  FOrientation = Value;
  if (Parent) Parent->PrinterSettings()->Orientation = Value;
  // Has to follow the assignment of FOrientation, which it reads to choose the sides of a standard
  // paper.
  SetPaperSize(FPaperSize);
}

void TQRPage::SetRuler(bool Value) {
  FRuler = Value;
  if (Parent) Parent->Invalidate();
}

void TQRPage::SetUnits(TQRUnit Value) {
  FUnits = Value;
  // Pixels and Native do not trigger a repaint.
  if (Parent && Value != Pixels && Value != Native) Parent->Invalidate();
}

void TQRPage::SetParentSizes() {
  if (!Parent) return;
  // Raised while the control is resized, so that code reached from SetBounds can tell through
  // ParentUpdating that the change came from here. The guard puts the old value back on every way
  // out.
  TQRFlagGuard G(FParentUpdating);
  // Position is kept and only the size follows the page: a width of 2100 gives 793.7, rounded to
  // 794 pixels at a zoom of 100. The exact length stays in the field.
  Parent->SetBounds(Parent->Left(), Parent->Top(), Integer(Round(LoadUnit(Pixels, true, FWidth))),
                    Integer(Round(LoadUnit(Pixels, false, FLength))));
}

void TQRPage::Assign(TPersistent* Source) {
  if (auto* P = dynamic_cast<TQRPage*>(Source)) {
    // Copies stored lengths directly, so the units of the two pages do not matter and a fixed
    // paper size does not reject the width and length.
    FBottomMargin = P->FBottomMargin;
    FColumnSpace = P->FColumnSpace;
    FColumns = P->FColumns;
    FLeftMargin = P->FLeftMargin;
    FLength = P->FLength;
    FOrientation = P->FOrientation;
    FPaperSize = P->FPaperSize;
    FRightMargin = P->FRightMargin;
    FRuler = P->FRuler;
    FTopMargin = P->FTopMargin;
    FWidth = P->FWidth;
    FContinuous = P->FContinuous;
    SetParentSizes();
    return;
  }
  TQRUnitBase::Assign(Source);
}

// ---- band size
// ----------------------------------------------------------------------------------------------------------

TQRBandSize::TQRBandSize(TQRCustomBand* AParent) : Parent(AParent) {}

Extended TQRBandSize::GetValue(Integer Index) const {
  return LoadUnit(FUnits, Index == 1, Index == 1 ? FWidth : FLength);
}

void TQRBandSize::SetValue(Integer Index, Extended Value) {
  (Index == 1 ? FWidth : FLength) = SaveUnit(FUnits, Index == 1, Value);
  SetParentSizes();
}

void TQRBandSize::SetParentSizes() {
  if (!Parent) return;
  TQRFlagGuard G(FParentUpdating);
  Parent->SetBounds(Parent->Left(), Parent->Top(), Integer(Round(LoadUnit(Pixels, true, FWidth))),
                    Integer(Round(LoadUnit(Pixels, false, FLength))));
}

// ---- printable size
// ------------------------------------------------------------------------------------------------------

TQRPrintableSize::TQRPrintableSize(TQRPrintable* AParent) : Parent(AParent) {}

// The order here matches StreamedValues and the indexes in the accessors.
Extended* TQRPrintableSize::Field(Integer Index) {
  switch (Index) {
    case 0:
      return &FHeight;
    case 1:
      return &FLeft;
    case 2:
      return &FTop;
    default:
      return &FWidth;
  }
}

Extended TQRPrintableSize::GetValue(Integer Index) const {
  const bool Horizontal = Index == 1 || Index == 3;
  return LoadUnit(FUnits, Horizontal, *const_cast<TQRPrintableSize*>(this)->Field(Index));
}

void TQRPrintableSize::SetValue(Integer Index, Extended Value) {
  const bool Horizontal = Index == 1 || Index == 3;
  *Field(Index) = SaveUnit(FUnits, Horizontal, Value);
  // Each single change moves the control at once.
  SetParentSizes();
}

void TQRPrintableSize::SetParentSizes() {
  if (!Parent) return;
  TQRFlagGuard G(FParentUpdating);
  // Unlike a page or band, a printable also takes its position from the stored values.
  Parent->SetBounds(Integer(Round(LoadUnit(Pixels, true, FLeft))), Integer(Round(LoadUnit(Pixels, false, FTop))),
                    Integer(Round(LoadUnit(Pixels, true, FWidth))), Integer(Round(LoadUnit(Pixels, false, FHeight))));
}
