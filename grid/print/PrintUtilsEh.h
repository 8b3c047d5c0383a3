// The frame of every print job of the grid library. TBasePrintServiceComponentEh owns the page settings
// (margins in inches, rich-text header and footer with macros, orientation, scaling), turns them into
// printer coordinates, starts and ends the job on a TVirtualPrinter, prints the header and footer of every
// page and fires events around every page. TBaseGridPrintServiceEh prints a grid given as column widths and
// row heights across as many sheets as needed: it picks the scale (fixed, or the largest that fits a page
// count), cuts the columns into slices and the rows into bands, prints every slice with its borders and lets
// a descendant draw the cells, and prints a rich text before and after the grid.
//
// Coordinates: the page body is printed in logical units through an anisotropic mapping whose origin is the
// body's top-left corner; at scale S one logical unit is S / 100 printer pixels. Header and footer are printed
// in printer pixels.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "framework/controls/ComCtrlsRich.h"
#include "framework/printers/Printers.h"
#include "grid/base/DynVarsEh.h"
#include "grid/engine/GridsEh.h"
#include "grid/print/PrntsEh.h"

class TBaseGridPrintServiceEh;

// True when margins are shown in centimetres (the user's locale is metric: the program's pinned Russian
// locale is). Tests switch it to see the inches path.
bool IsMetricMeasureSystemEh();
void SetMetricMeasureSystemEh(bool Value);

class TPageMarginsEh : public TPersistent {
  DECLARE_CLASS(TPageMarginsEh, TPersistent)
  PUBLISHED_ACCESS(TPageMarginsEh);

 public:
  TPageMarginsEh() = default;
  void Assign(TPersistent* Source) override;

  // Inches, four decimals.
  Currency Left() const { return FLeft; }
  void SetLeft(Currency Value) { FLeft = Value; }
  Currency Right() const { return FRight; }
  void SetRight(Currency Value) { FRight = Value; }
  Currency Top() const { return FTop; }
  void SetTop(Currency Value) { FTop = Value; }
  Currency Bottom() const { return FBottom; }
  void SetBottom(Currency Value) { FBottom = Value; }
  // Distance of the header's top from the sheet's top edge, and of the footer's bottom from the bottom edge.
  Currency Header() const { return FHeader; }
  void SetHeader(Currency Value) { FHeader = Value; }
  Currency Footer() const { return FFooter; }
  void SetFooter(Currency Value) { FFooter = Value; }

  // The same in the user's measurement system: centimetres in a metric locale, else inches.
  Currency CurRegionalMetricLeft() const { return ToRegional(FLeft); }
  void SetCurRegionalMetricLeft(Currency Value) { FLeft = FromRegional(Value); }
  Currency CurRegionalMetricRight() const { return ToRegional(FRight); }
  void SetCurRegionalMetricRight(Currency Value) { FRight = FromRegional(Value); }
  Currency CurRegionalMetricTop() const { return ToRegional(FTop); }
  void SetCurRegionalMetricTop(Currency Value) { FTop = FromRegional(Value); }
  Currency CurRegionalMetricBottom() const { return ToRegional(FBottom); }
  void SetCurRegionalMetricBottom(Currency Value) { FBottom = FromRegional(Value); }
  Currency CurRegionalMetricHeader() const { return ToRegional(FHeader); }
  void SetCurRegionalMetricHeader(Currency Value) { FHeader = FromRegional(Value); }
  Currency CurRegionalMetricFooter() const { return ToRegional(FFooter); }
  void SetCurRegionalMetricFooter(Currency Value) { FFooter = FromRegional(Value); }

  static Currency ToRegional(Currency Inches);
  static Currency FromRegional(Currency Value);

 private:
  Currency FLeft = Currency::FromRaw(7000);
  Currency FRight = Currency::FromRaw(7000);
  Currency FTop = Currency::FromRaw(7500);
  Currency FBottom = Currency::FromRaw(7500);
  Currency FHeader = Currency::FromRaw(3000);
  Currency FFooter = Currency::FromRaw(3000);
};

enum TPageColontitleLineTypeEh { pcltNonEh, pcltSingleLineEh, pcltDoubleLineEh };
ENUM_TYPEINFO(TPageColontitleLineTypeEh, pcltNonEh, pcltSingleLineEh, pcltDoubleLineEh)

// A page header or footer: three rich texts printed into one rectangle, each carrying its own paragraph
// alignment (left, centre, right), and an optional rule between it and the page body.
class TPageColontitleEh : public TPersistent {
  DECLARE_CLASS(TPageColontitleEh, TPersistent)
  PUBLISHED_ACCESS(TPageColontitleEh);

 public:
  TPageColontitleEh() = default;
  void Assign(TPersistent* Source) override;

  TPageColontitleLineTypeEh LineType() const { return FLineType; }
  void SetLineType(TPageColontitleLineTypeEh Value) { FLineType = Value; }
  // RTF, or plain text taken as unformatted text; stored as RTF aligned for its slot.
  const String& LeftText() const { return FLeftText; }
  void SetLeftText(const String& Value) { SetText(FLeftText, Value, taLeftJustify); }
  const String& CenterText() const { return FCenterText; }
  void SetCenterText(const String& Value) { SetText(FCenterText, Value, taCenter); }
  const String& RightText() const { return FRightText; }
  void SetRightText(const String& Value) { SetText(FRightText, Value, taRightJustify); }

 private:
  void SetText(String& Field, const String& Value, TAlignment Alignment);
  TPageColontitleLineTypeEh FLineType = pcltNonEh;
  String FLeftText, FCenterText, FRightText;
};

enum TPrintColotSchemaEh { pcsFullColorEh, pcsAdaptedColorEh, pcsBlackAndWhiteEh };
ENUM_TYPEINFO(TPrintColotSchemaEh, pcsFullColorEh, pcsAdaptedColorEh, pcsBlackAndWhiteEh)
enum TScalingModeEh { smAdjustToScaleEh, smFitToPagesEh };
ENUM_TYPEINFO(TScalingModeEh, smAdjustToScaleEh, smFitToPagesEh)

class TBasePrintServiceComponentEh : public TComponent {
  DECLARE_CLASS(TBasePrintServiceComponentEh, TComponent)
  PUBLISHED_ACCESS(TBasePrintServiceComponentEh);

 public:
  explicit TBasePrintServiceComponentEh(TComponent* AOwner);
  ~TBasePrintServiceComponentEh() override;

  // Prints into the preview (creating the preview form on first use), to the global printer, or into any
  // virtual printer.
  virtual void Preview();
  virtual void Print();
  virtual void PrintTo(TVirtualPrinter* VPrinter);

  TCanvas* Canvas() const { return FPrinter ? FPrinter->Canvas() : nullptr; }
  virtual TCanvas* ControlCanvas() { return nullptr; }
  TDynVarsEh* SubstitutionVars() const { return FSubstitutionVars.get(); }
  const TRect& LogDataPrintRec() const { return FLogDataPrintRec; }
  const TRect& PhysDataPrintRec() const { return FPhysDataPrintRec; }
  Integer PenW() const { return FPenW; }
  TVirtualPrinter* Printer() const { return FPrinter; }
  Integer PrnPhysOffSetX() const { return FPrnPhysOffSetX; }
  Integer PrnPhysOffSetY() const { return FPrnPhysOffSetY; }
  double ScaleX() const { return FScaleX; }
  double ScaleY() const { return FScaleY; }
  Integer PrintDataScale() const { return FPrintDataScale; }
  void SetPrintDataScale(Integer Value) { FPrintDataScale = Value; }
  Integer LogPelsXOnControl() const { return FLogPelsXOnControl; }
  Integer LogPelsYOnControl() const { return FLogPelsYOnControl; }
  Integer LogPelsXOnPrinter() const { return FLogPelsXOnPrinter; }
  Integer LogPelsYOnPrinter() const { return FLogPelsYOnPrinter; }
  Integer PageCount() const { return FPageCount; }
  Integer PageHeight() const { return FPrinter ? FPrinter->PageHeight() : 0; }
  Integer PageWidth() const { return FPrinter ? FPrinter->PageWidth() : 0; }

  // Page settings (the concrete services publish them).
  Integer Scale() const { return FScale; }
  void SetScale(Integer Value) { FScale = Value; }
  Integer FitToPagesWide() const { return FFitToPagesWide; }
  void SetFitToPagesWide(Integer Value) { FFitToPagesWide = Value; }
  Integer FitToPagesTall() const { return FFitToPagesTall; }
  void SetFitToPagesTall(Integer Value) { FFitToPagesTall = Value; }
  TScalingModeEh ScalingMode() const { return FScalingMode; }
  void SetScalingMode(TScalingModeEh Value) { FScalingMode = Value; }
  TPrinterOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TPrinterOrientation Value) { FOrientation = Value; }
  TPrintColotSchemaEh ColorSchema() const { return FColorSchema; }
  void SetColorSchema(TPrintColotSchemaEh Value) { FColorSchema = Value; }
  TPageColontitleEh* PageFooter() const { return FPageFooter.get(); }
  void SetPageFooter(TPageColontitleEh* Value) { FPageFooter->Assign(Value); }
  TPageColontitleEh* PageHeader() const { return FPageHeader.get(); }
  void SetPageHeader(TPageColontitleEh* Value) { FPageHeader->Assign(Value); }
  TPageMarginsEh* PageMargins() const { return FPageMargins.get(); }
  void SetPageMargins(TPageMarginsEh* Value) { FPageMargins->Assign(Value); }
  const String& TextBeforeContent() const { return FTextBeforeContent; }
  void SetTextBeforeContent(const String& Value) { FTextBeforeContent = Value; }
  const String& TextAfterContent() const { return FTextAfterContent; }
  void SetTextAfterContent(const String& Value) { FTextAfterContent = Value; }

  // The rich text with the macros, or the substitution variables, replaced.
  String SubstituteMacros(const String& Text);
  String SubstituteVars(const String& Text);
  // Replaces every occurrence of SearchStr (any case) by Value, keeping the formatting of what it replaces.
  String ReplaceInRichText(const String& Text, const String& SearchStr, const String& Value);

  TNotifyEvent OnAfterPrint;
  TNotifyEvent OnAfterPrintPage;
  TNotifyEvent OnBeforePrint;
  TNotifyEvent OnBeforePrintPage;
  TNotifyEvent OnPrinterSetupDialog;
  TNotifyEvent OnAfterPrintPageContent;
  TNotifyEvent OnBeforePrintPageContent;

  // The current macro texts: "&[Page]", "&[ShortDate]", "&[Date]", "&[LongDate]", "&[Time]", "&[Pages]".
  String MacroValues[6];

 protected:
  virtual void PreparePrint();
  virtual void PrintContent() {}
  virtual void PrintPageColontitles();
  virtual void StartPageContent() {}
  virtual void PrintPageContent() {}
  virtual void CalcPrinterMetrics();
  virtual void BeforePreview() {}
  virtual void PrintPageHeader();
  virtual void PrintPageFooter();
  virtual void PrintColontitle(TPageColontitleEh* Colontitle, const TRect& ARect, bool IsHeader);
  virtual void DrawColontitleLines(TPageColontitleEh* Colontitle, TRect& ARect, bool IsHeader);
  virtual void InitMacroValues();
  virtual void StartPrint();
  virtual void FinishPrint();
  virtual void NewPage();
  virtual void InitPageData();
  virtual void ResetPageMapping();
  // Lays the whole rich text out into ARect (printer pixels) of the printer canvas.
  void RenderRichText(const String& Text, const TRect& ARect);
  TRichEdit* SubstituteRichEdit();

  TPrintColotSchemaEh FColorSchema = pcsAdaptedColorEh;
  Integer FFitToPagesTall = 1;
  Integer FFitToPagesWide = 1;
  TRect FLogDataPrintRec;
  Integer FLogPelsXOnControl = 96, FLogPelsXOnPrinter = 600, FLogPelsYOnControl = 96, FLogPelsYOnPrinter = 600;
  TPrinterOrientation FOrientation = poPortrait;
  Integer FPageCount = 0;
  std::unique_ptr<TPageColontitleEh> FPageFooter;
  std::unique_ptr<TPageColontitleEh> FPageHeader;
  std::unique_ptr<TPageMarginsEh> FPageMargins;
  Integer FPenW = 1;
  TRect FPhysDataPrintRec;
  Integer FPrintDataScale = 100;
  TVirtualPrinter* FPrinter = nullptr;
  Integer FPrnPhysOffSetX = 0, FPrnPhysOffSetY = 0;
  Integer FScale = 100;
  double FScaleX = 1, FScaleY = 1;
  TScalingModeEh FScalingMode = smAdjustToScaleEh;
  std::unique_ptr<TRichEdit> FSubstituteRichEdit;
  std::unique_ptr<TDynVarsEh> FSubstitutionVars;
  String FTextAfterContent, FTextBeforeContent;
};

enum TPrintPageDataMode { ppdmPrintDataEh, ppdmLayoutDataEh };

using TPrintServicePrintDataBeforeGridEventEh = std::function<void(
    TBaseGridPrintServiceEh* PrintService, Integer& BeforeGridHeight, Integer& FullHeight, bool& Processed)>;
using TPrintServiceCalcLayoutDataBeforeGridEventEh = TPrintServicePrintDataBeforeGridEventEh;
using TPrintServicePrintDataAfterGridEventEh = std::function<void(
    TBaseGridPrintServiceEh* PrintService, Integer& AfterGridHeight, Integer& FullHeight, bool& Processed)>;
using TPrintServiceCalcLayoutDataAfterGridEventEh = TPrintServicePrintDataAfterGridEventEh;

// Opens the page-setup dialog for a service; true when the user confirmed. Unset until a page-setup
// dialog is linked into the program.
using TPageSetupDialogProcEh = std::function<bool(TBaseGridPrintServiceEh* Service)>;
TPageSetupDialogProcEh& PageSetupDialogProcEh();

using TGridCellBorderSidesEh = TSet<TGridCellBorderTypeEh, 8>;

class TBaseGridPrintServiceEh : public TBasePrintServiceComponentEh {
  DECLARE_CLASS(TBaseGridPrintServiceEh, TBasePrintServiceComponentEh)
 public:
  explicit TBaseGridPrintServiceEh(TComponent* AOwner);
  ~TBaseGridPrintServiceEh() override;

  void DefaultPrintDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight);
  void DefaultCalcLayoutDataBeforeGrid(Integer& BeforeGridHeight, Integer& FullHeight);
  void DefaultPrintDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight);
  void DefaultCalcLayoutDataAfterGrid(Integer& AfterGridHeight, Integer& FullHeight);

  TPrintServicePrintDataBeforeGridEventEh OnPrintDataBeforeGrid;
  TPrintServiceCalcLayoutDataBeforeGridEventEh OnCalcLayoutDataBeforeGrid;
  TPrintServicePrintDataAfterGridEventEh OnPrintDataAfterGrid;
  TPrintServiceCalcLayoutDataAfterGridEventEh OnCalcLayoutDataAfterGrid;

  // Width of every column and height of every row in logical units at 100 % (filled by descendants).
  std::vector<Integer> ColWidths;
  std::vector<Integer> RowHeights;
  // The first column of every column slice and the first row of every row band of the last job.
  std::vector<Integer> PageStartCols;
  std::vector<Integer> PageStartRows;

  Integer ColsPageCount() const { return FColsPageCount; }
  Integer RowsPageCount() const { return FRowsPageCount; }
  Integer ExtraPageCount() const { return FExtraPageCount; }
  const TRect& GridLogRect() const { return FGridLogRect; }
  Integer BeforeGridFullHeight() const { return FBeforeGridFullHeight; }
  Integer AfterGridFullHeight() const { return FAfterGridFullHeight; }
  Integer PageStartCol() const { return FPageStartCol; }
  Integer PageFinishCol() const { return FPageFinishCol; }
  Integer PageStartRow() const { return FPageStartRow; }
  Integer PageFinishRow() const { return FPageFinishRow; }
  TPrintPageDataMode PrintPageMode() const { return FPrintPageMode; }

  // Runs the page-setup dialog for this service and, when it is confirmed, the preview again.
  virtual void ExecutePageSetupAndPreview();
  virtual void CalcFitToPagesScale(Integer PagesTall, Integer PagesWide);
  virtual void CalcPageLayout();

 protected:
  void PreparePrint() override;
  void PrintContent() override;
  void StartPageContent() override;
  void PrintPageContent() override;
  void BeforePreview() override;
  void InitPageData() override;

  virtual bool GetCellBorderParams(Integer ACol, Integer ARow, Integer& Width, TColor& Color,
                                   TGridCellBorderTypeEh Side);
  virtual void DrawCellBorder(const TRect& Rect, TGridCellBorderTypeEh Side, Integer Extension, Integer Width,
                              TColor Color);
  virtual void FillBorderLine(const TPoint& P, const TPoint& Q, Integer Width, bool Horizontal);
  virtual void CalcBorderLinePoints(const TRect& Rect, TGridCellBorderTypeEh Side, TPoint& P, TPoint& Q, Integer Width);
  virtual void DrawCellBottomRightBorders(Integer ACol, Integer ARow, const TGridCellBorderSidesEh& Sides, TRect& Rect);
  virtual void PrintCell(Integer ACol, Integer ARow, const TRect& Rect);
  virtual void PrintCellContent(Integer ACol, Integer ARow, const TRect& Rect) {
    (void)ACol;
    (void)ARow;
    (void)Rect;
  }
  virtual void DrawCellTopLeftBorders(Integer ACol, Integer ARow, const TGridCellBorderSidesEh& Sides,
                                      const TRect& Rect);
  virtual void MeasureTexts();
  virtual void LogRectToPhys(const TRect& LogRect, TRect& PhysRect);
  virtual bool IsCellDrawn(Integer ACol, Integer ARow);
  virtual void FillColRowSizes() {}
  virtual void PrintPages();
  virtual void PrintCells(Integer FirstCol, Integer LastCol, const TPoint& Origin, Integer LastRow, Integer FirstRow);
  virtual void PrintDataBeforeGrid();
  virtual void PrintDataAfterGrid();
  virtual void PrintRichTextBlock(const String& Text, Integer& OnPageHeight, Integer& FullHeight, Integer& PagePos);
  virtual void AddDrawnCell(Integer ACol, Integer ARow);

  TRect FGridLogRect;
  Integer FAfterGridFullHeight = 0, FAfterGridOnPageHeight = 0, FBeforeGridFullHeight = 0, FBeforeGridOnPageHeight = 0;
  std::unique_ptr<TRichEdit> FBefortAfterRichText;
  Integer FColsPageCount = 0, FRowsPageCount = 0, FExtraPageCount = 0;
  std::vector<TGridCoord> FPageDrawenCells;
  Integer FPageStartCol = 0, FPageFinishCol = -1, FPageStartRow = 0, FPageFinishRow = -1;
  TPrintPageDataMode FPrintPageMode = ppdmPrintDataEh;

 private:
  TRichEdit* BeforeAfterRichText();
  // The user stopped the job, or the device ended it.
  bool JobStopped();
};
