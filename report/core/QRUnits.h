// Page geometry and measurement units. Every length of a report layout is kept as a floating-point number of
// tenths of a millimetre; a measurement holder shows it in the unit the user chose, keeps the owning
// control's pixel bounds in step and streams the values ("Values") with the layout. A report run switches
// every holder to Native, so the engine computes in 0.1 mm.
#pragma once

#include "framework/printers/Printers.h"
#include "framework/rtl/Classes.h"
#include "report/core/QRPrntr.h"

// Forward declarations are enough, since the holders keep only pointers to these classes.
class TCustomVadidOro;
class TQRCustomBand;
class TQRPrintable;

// The unit in which values are shown and accepted; the stored number does not change with it. The
// list in ENUM_TYPEINFO repeats these names and has to be kept in step.
enum TQRUnit { MM, Inches, Pixels, Characters, Native };
ENUM_TYPEINFO(TQRUnit, MM, Inches, Pixels, Characters, Native)
enum TQRPrintOrder { ColByCol, RowByRow };

// True when the locale measures in inches (never for the pinned Russian locale).
extern const bool LocaleMeasuresInInches;

// Common part of the three holders: the unit conversions, the temporary switch to pixels and the
// streaming. Derived classes own the actual lengths, name them in StreamedValues and apply them to
// their control in SetParentSizes.
class TQRUnitBase : public TPersistent {
  DECLARE_CLASS(TQRUnitBase, TPersistent)
 public:
  TQRUnitBase();
  // Takes a stored length and returns it in AUnits. Horizontal matters only for Characters, where
  // the two directions use different factors.
  virtual Extended LoadUnit(TQRUnit AUnits, bool Horizontal, Extended Value) const;
  virtual Extended SaveUnit(TQRUnit AUnits, bool Horizontal, Extended Value) const;
  virtual TQRUnit GetUnits() const { return FUnits; }
  // Applies the stored lengths to the owning control.
  virtual void Loaded();
  virtual void SetParentSizes() {}
  // Changes only how values are read and written from now on; no stored length is converted.
  virtual void SetUnits(TQRUnit Value) { FUnits = Value; }
  // Must be followed by RestoreUnits before it is called again, as there is room for one saved
  // unit.
  void SetPixels();
  void RestoreUnits();

  TQRUnit Units() const { return GetUnits(); }
  Integer Resolution() const { return FResolution; }
  TCustomVadidOro* ParentReport() const { return FParentReport; }
  void SetParentReport(TCustomVadidOro* Value) { FParentReport = Value; }
  // True while the holder itself is setting the bounds of its control.
  bool ParentUpdating() const { return FParentUpdating; }
  Integer Zoom() const { return FZoom; }
  // Only stores the percentage; the control's bounds follow at the next SetParentSizes.
  void SetZoom(Integer Value) { FZoom = Value; }

 protected:
  void DefineProperties(TFiler* Filer) override;
  virtual void ReadValues(TReader*) {}
  virtual void WriteValues(TWriter*) {}
  // Values streamed as one list.
  virtual std::vector<Extended*> StreamedValues() { return {}; }

  // Pixels per inch, used in the conversions to and from Pixels.
  Integer FResolution;
  TQRUnit FUnits;
  // Must stay declared after FUnits, because the constructor initializes it from that member.
  TQRUnit SavedUnits;
  TCustomVadidOro* FParentReport = nullptr;
  bool FParentUpdating = false;
  // A percentage that affects only Pixels: at 50, a length that measured 960 pixels measures 480.
  Integer FZoom = 100;
};

// The report's paper and margins. Its pixel size becomes the size of the report control, and
// changes to size or columns make the report recompute its bands.
class TQRPage : public TQRUnitBase {
  DECLARE_CLASS(TQRPage, TQRUnitBase)
  PUBLISHED_ACCESS(TQRPage);

 public:
  explicit TQRPage(TCustomVadidOro* Report);
  // Indexed: BottomMargin 0, Length 1, TopMargin 2, Width 3, LeftMargin 4, RightMargin 5, ColumnSpace 6.
  Extended GetValue(Integer Index) const;
  // Value is in the current unit. Length and Width are ignored unless the paper size is Custom.
  void SetValue(Integer Index, Extended Value);
  Extended BottomMargin() const { return GetValue(0); }
  void SetBottomMargin(Extended V) { SetValue(0, V); }
  Extended Length() const { return GetValue(1); }
  void SetLength(Extended V) { SetValue(1, V); }
  Extended TopMargin() const { return GetValue(2); }
  void SetTopMargin(Extended V) { SetValue(2, V); }
  Extended Width() const { return GetValue(3); }
  void SetWidth(Extended V) { SetValue(3, V); }
  Extended LeftMargin() const { return GetValue(4); }
  void SetLeftMargin(Extended V) { SetValue(4, V); }
  Extended RightMargin() const { return GetValue(5); }
  void SetRightMargin(Extended V) { SetValue(5, V); }
  Extended ColumnSpace() const { return GetValue(6); }
  void SetColumnSpace(Extended V) { SetValue(6, V); }
  Integer Columns() const { return FColumns; }
  void SetColumns(Integer Value);
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value);
  TQRPaperSize PaperSize() const { return FPaperSize; }
  // A standard paper replaces Width and Length, taking the current orientation into account.
  void SetPaperSize(TQRPaperSize Value);
  TQRPrintOrder PrintOrder() const { return FPrintOrder; }
  bool Ruler() const { return FRuler; }
  void SetRuler(bool Value);
  bool Continuous() const { return FContinuous; }
  void SetContinuous(bool Value) { FContinuous = Value; }
  void SetUnits(TQRUnit Value) override;
  void SetParentSizes() override;
  void Assign(TPersistent* Source) override;

 protected:
  std::vector<Extended*> StreamedValues() override {
    // The stream holds bare numbers without names, so changing this order would make existing
    // layouts load into the wrong fields.
    return {&FBottomMargin, &FLength, &FTopMargin, &FWidth, &FLeftMargin, &FRightMargin, &FColumnSpace};
  }

 private:
  Extended* Field(Integer Index);
  // Width, left margin, right margin and column space, 3 to 6, run across the page. A new index
  // has to respect this split.
  static bool IsHorizontal(Integer Index) { return Index >= 3; }
  Extended FBottomMargin = 0;
  Extended FColumnSpace = 0;
  Integer FColumns = 1;
  Extended FLeftMargin = 0;
  Extended FLength = 0;
  TPrinterOrientation FOrientation = poPortrait;
  TQRPaperSize FPaperSize = Default;
  TQRPrintOrder FPrintOrder = ColByCol;
  Extended FRightMargin = 0;
  bool FRuler = true;
  Extended FTopMargin = 0;
  Extended FWidth = 0;
  // May be null; the setters then change the fields and skip the report.
  TCustomVadidOro* Parent;
  bool FContinuous = false;
};

// Width and height of a band. The band's position is not kept here and is left alone when the size
// is applied.
class TQRBandSize : public TQRUnitBase {
  DECLARE_CLASS(TQRBandSize, TQRUnitBase)
 public:
  explicit TQRBandSize(TQRCustomBand* AParent);
  // Index 0 Height (vertical, the band's length), 1 Width.
  Extended GetValue(Integer Index) const;
  // Value is in the current unit, and the band is resized at once.
  void SetValue(Integer Index, Extended Value);
  Extended Height() const { return GetValue(0); }
  void SetHeight(Extended V) { SetValue(0, V); }
  // The same value as Height.
  Extended Length() const { return GetValue(0); }
  Extended Width() const { return GetValue(1); }
  void SetWidth(Extended V) { SetValue(1, V); }
  void SetParentSizes() override;

 protected:
  std::vector<Extended*> StreamedValues() override { return {&FLength, &FWidth}; }

 private:
  // Starting sizes in tenths of a millimetre: 4 mm wide and, below, 2 mm high.
  Extended FWidth = 40;
  Extended FLength = 20;
  TQRCustomBand* Parent;
};

// Position and size of one printable, both streamed and both applied to its control.
class TQRPrintableSize : public TQRUnitBase {
  DECLARE_CLASS(TQRPrintableSize, TQRUnitBase)
 public:
  explicit TQRPrintableSize(TQRPrintable* AParent);
  // Index 0 Height, 1 Left, 2 Top, 3 Width.
  Extended GetValue(Integer Index) const;
  // Writes one value, then sets all four bounds again from the stored lengths.
  void SetValue(Integer Index, Extended Value);
  Extended Height() const { return GetValue(0); }
  void SetHeight(Extended V) { SetValue(0, V); }
  Extended Left() const { return GetValue(1); }
  void SetLeft(Extended V) { SetValue(1, V); }
  Extended Top() const { return GetValue(2); }
  void SetTop(Extended V) { SetValue(2, V); }
  Extended Width() const { return GetValue(3); }
  void SetWidth(Extended V) { SetValue(3, V); }
  void SetParentSizes() override;

 protected:
  // In the order of the accessor indexes 0 to 3; the position in the list is what identifies a
  // value when it is read.
  std::vector<Extended*> StreamedValues() override { return {&FHeight, &FLeft, &FTop, &FWidth}; }

 private:
  Extended* Field(Integer Index);
  Extended FHeight = 20;
  Extended FLeft = 20;
  Extended FTop = 20;
  Extended FWidth = 20;
  // When null, values can still be stored and read, but no control is moved.
  TQRPrintable* Parent;
};
