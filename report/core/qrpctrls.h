// The check-box printable TQRPCheckBox, the conditional child band TQRPChildBand and the grid printable
// TQRPGrid. Controls with FixBottomPosition follow the bottom of their band and controls with
// StretchHeightWithBand its height, both when the band grows while printing and when a child band is resized.
#pragma once

#include <memory>
#include <vector>

#include "report/core/VadidOro.h"

// ENUM_TYPEINFO repeats the enumerators, so a new check mark type has to be entered in both lists.
enum TQRPCheckmarkType { cmCross, cmHook, cmGlyph };
ENUM_TYPEINFO(TQRPCheckmarkType, cmCross, cmHook, cmGlyph)

class TQRPCheckBox : public TQRPrintable {
  DECLARE_CLASS(TQRPCheckBox, TQRPrintable)
  PUBLISHED_ACCESS(TQRPCheckBox);

 public:
  explicit TQRPCheckBox(TComponent* AOwner);
  ~TQRPCheckBox() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;

  bool FixBottomPosition() const { return FFixBottomPosition; }
  void SetFixBottomPosition(bool Value) { FFixBottomPosition = Value; }
  bool StretchHeightWithBand() const { return FStretchHeightWithBand; }
  void SetStretchHeightWithBand(bool Value) { FStretchHeightWithBand = Value; }
  TBrush* Brush() const { return FBrush.get(); }
  // Assign copies the settings into the brush owned here. The caller keeps ownership of Value, and
  // a pointer obtained earlier from Brush() stays valid. SetPen and the two glyph setters work the
  // same way.
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  bool Ctl3D() const { return FCtl3d; }
  void SetCtl3D(bool Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  Word CheckmarkDistance() const { return FCheckmarkDistance; }
  void SetCheckmarkDistance(Word Value);
  TQRPCheckmarkType CheckmarkType() const { return FCheckmarkType; }
  void SetCheckmarkType(TQRPCheckmarkType Value);
  TPicture* GlyphChecked() const { return FGlyphChecked.get(); }
  void SetGlyphChecked(TPicture* Value) { FGlyphChecked->Assign(Value); }
  TPicture* GlyphUnchecked() const { return FGlyphUnchecked.get(); }
  void SetGlyphUnchecked(TPicture* Value) { FGlyphUnchecked->Assign(Value); }

 protected:
  bool FFixBottomPosition = false;
  bool FStretchHeightWithBand = false;
  // These pointers have no initialiser here, yet the setters above call Assign through them
  // without a test. They must therefore be filled before a setter is used.
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  bool FCtl3d = false;
  bool FChecked = true;
  Word FCheckmarkDistance = 3;
  TQRPCheckmarkType FCheckmarkType = cmCross;
  std::unique_ptr<TPicture> FGlyphChecked, FGlyphUnchecked;
};

// Applies the band-following rules to a control about to print at OfsY: with FixBottomPosition the offset
// grows by the band's expansion; with StretchHeightWithBand the control's height (0.1 mm) grows by it for
// this print. Returns the height to restore afterwards (negative when nothing changed).
Extended FollowBand(TQRPrintable* C, bool FixBottom, bool Stretch, Integer& OfsY);

// A child band that can be printed conditionally. Its setters merely store their values: an
// expression is neither parsed nor checked when it is assigned, so a mistake in it does not show
// at that point.
class TQRPChildBand : public TQRChildBand {
  DECLARE_CLASS(TQRPChildBand, TQRChildBand)
  PUBLISHED_ACCESS(TQRPChildBand);

 public:
  explicit TQRPChildBand(TComponent* AOwner);
  // PrintBand is passed by reference, so the decision whether to print travels back to the caller
  // through it. OnBeforePrint runs after the band's own condition.
  virtual void BandBeforePrint(TQRCustomBand* Sender, bool& PrintBand);
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;

  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value) { FExpression = Value; }
  Integer PagePrints() const { return FPagePrints; }
  void SetPagePrints(Integer Value) { FPagePrints = Value; }
  bool NotOnFirstPage() const { return FNotOnFirstPage; }
  void SetNotOnFirstPage(bool Value) { FNotOnFirstPage = Value; }
  bool NotOnLastPage() const { return FNotOnLastPage; }
  void SetNotOnLastPage(bool Value) { FNotOnLastPage = Value; }
  // The program's before-print handler, called after the band's own condition.
  TQRBandBeforePrintEvent OnBeforePrint;

 private:
  bool FNotOnFirstPage = false, FNotOnLastPage = false;
  String FExpression;
  Integer FPagePrints = 0;
  // LastPage and InSetBounds have no accessors: they are working state of the band and not
  // settings like the fields above.
  Integer LastPage = 0;
  bool InSetBounds = false;
};

// A new cell starts with vaNone and haNone, while the grid's own cell alignment starts with vaTop
// and haLeft. The extra value tells a cell without an alignment of its own from one that was set
// explicitly.
enum TVertAlignment { vaNone, vaTop, vaCenter, vaBottom };
ENUM_TYPEINFO(TVertAlignment, vaNone, vaTop, vaCenter, vaBottom)
enum THorizAlignment { haNone, haLeft, haCenter, haRight };
ENUM_TYPEINFO(THorizAlignment, haNone, haLeft, haCenter, haRight)

class TQRPGridCell : public TObject {
  // One cell of a TQRPGrid. It owns its Font and Brush and frees them with itself, but Picture is
  // a plain pointer, so the program must keep the picture alive as long as the cell may be drawn.
  DECLARE_CLASS(TQRPGridCell, TObject)
 public:
  TQRPGridCell();
  ~TQRPGridCell() override;
  String Caption;
  std::unique_ptr<TFont> Font;
  std::unique_ptr<TBrush> Brush;
  bool ParentFont = true;
  TVertAlignment VertAlignment = vaNone;
  THorizAlignment HorizAlignment = haNone;
  TPicture* Picture = nullptr;  // set by the program, not owned
  Integer PicXoff = 0, PicYoff = 0;
  TExportType ExportType = exptText;
  TXLNumFormat XLNumFormat = nfGeneral;
};

// Declared ahead because the handler types below take a TQRPGrid pointer while the class itself
// holds handlers of those types. In TDLEventHandler the parameters lbmp, Done and useBmp are
// references, so a handler can pass its answers back through them.
class TQRPGrid;
using TCPEventHandler =
    std::function<void(TQRPGrid* Sender, Integer Xp, Integer Yp, const TRect& cellRect, TCanvas* pCanvas)>;
using TDLEventHandler = std::function<void(TQRPGrid* Sender, Integer X1, Integer Y1, Integer X2, Integer Y2,
                                           TCanvas* pCanvas, TBitmap*& lbmp, bool& Done, bool& useBmp)>;

// A printable table whose cells are stored column by column. The number of columns is the size of
// the outer vector, but the number of rows is kept apart in FRows, so code that changes either
// must keep each column's cell count in step with FRows.
class TQRPGrid : public TQRPrintable {
  DECLARE_CLASS(TQRPGrid, TQRPrintable)
  PUBLISHED_ACCESS(TQRPGrid);

 public:
  explicit TQRPGrid(TComponent* AOwner);
  ~TQRPGrid() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;

  // Nil when either index is out of range.
  TQRPGridCell* Cells(Integer ACol, Integer ARow) const;
  // The cast to Word cannot lose anything as long as columns are set through SetColumns, whose
  // argument is itself a Word.
  Word Columns() const { return Word(FCellColumns.size()); }
  void SetColumns(Word Value);
  Word Rows() const { return FRows; }
  void SetRows(Word Value);
  // This hands out the grid's own list, so a caller that edits it directly bypasses
  // SetColumnSizes. The same holds for RowSizes.
  TStrings* ColumnSizes() const { return FColumnSizes.get(); }
  void SetColumnSizes(TStrings* Value);
  TStrings* RowSizes() const { return FRowSizes.get(); }
  void SetRowSizes(TStrings* Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value);
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value);
  THorizAlignment CellHorizAlignment() const { return FCellHorizAlignment; }
  void SetCellHorizAlignment(THorizAlignment Value) { FCellHorizAlignment = Value; }
  TVertAlignment CellVertAlignment() const { return FCellVertAlignment; }
  void SetCellVertAlignment(TVertAlignment Value) { FCellVertAlignment = Value; }
  bool DrawFirstRowLine() const { return FDrawFirstRowLine; }
  void SetDrawFirstRowLine(bool Value);
  // The class has no field for the first row, first column and first cell colours, so these
  // accessors cannot be turned into plain reads and writes of a member like those around them.
  TColor FirstRowColor() const;
  void SetFirstRowColor(TColor Value);
  TColor FirstColumnColor() const;
  void SetFirstColumnColor(TColor Value);
  TColor FirstCellColor() const;
  void SetFirstCellColor(TColor Value);
  bool FirstColumnJoined() const { return FFirstColumnJoined; }
  void SetFirstColumnJoined(bool Value);
  bool FirstRowJoined() const { return FFirstRowJoined; }
  void SetFirstRowJoined(bool Value);
  bool FixBottomPosition() const { return FFixBottomPosition; }
  void SetFixBottomPosition(bool Value) { FFixBottomPosition = Value; }
  bool StretchHeightWithBand() const { return FStretchHeightWithBand; }
  void SetStretchHeightWithBand(bool Value) { FStretchHeightWithBand = Value; }

  // Column widths and row heights while printing, 0.1 mm.
  std::vector<Extended> PrintColumnWidths() const;
  // Both functions return new vectors by value; changing a result does not change the grid.
  std::vector<Extended> PrintRowHeights() const;

  // A handler is empty until the program assigns it, and calling an empty std::function throws, so
  // each one must be tested before it is called.
  TCPEventHandler OnDrawCell, OnPaintCell, OnPrintImage;
  TDLEventHandler OnDrawLine;

 private:
  // The size list and the count are arguments, so one routine can serve columns as well as rows.
  std::vector<Extended> Shares(TStrings* Sizes, Integer Count, Extended Inner) const;
  // Indexed by column first, then by row: FCellColumns[2][0] is the top cell of the third column.
  // Each cell is held by pointer, so its address survives a reallocation of the vectors and a
  // result of Cells() stays valid until that cell is destroyed.
  std::vector<std::vector<std::unique_ptr<TQRPGridCell>>> FCellColumns;
  Word FRows = 3;
  std::unique_ptr<TStringList> FColumnSizes, FRowSizes;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  THorizAlignment FCellHorizAlignment = haLeft;
  TVertAlignment FCellVertAlignment = vaTop;
  bool FDrawFirstRowLine = true;
  bool FFirstColumnJoined = false, FFirstRowJoined = false;
  bool FFixBottomPosition = false, FStretchHeightWithBand = false;
  std::unique_ptr<TBitmap> FLinebmp;
};
