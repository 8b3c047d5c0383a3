// The report engine: the report component, its bands, the data controller with groups and sub-details,
// and the printable control base with frames.
//
// A report (TCustomVadidOro, published as TVadidOro) is a panel that carries bands; bands carry printable
// controls. Preparing a report runs one pass over the data: the controller walks the records and asks the
// report to print bands; the report places each band at the current position (integers in 0.1 mm), opens
// new columns and pages as bands overflow, and prints page headers, column headers and page footers around
// them. Every page goes to the report printer (QRPrntr.h), which keeps it as a metafile.
//
// Generation runs on the main thread. Unit-level state (the current band name, detail index and overflow
// flag) is shared by all reports, so one generation runs at a time.
#pragma once

#include <memory>
#include <vector>

#include "framework/controls/Controls.h"
#include "framework/controls/ExtCtrls.h"
#include "framework/controls/Forms.h"
#include "framework/db/DB.h"
#include "framework/graphics/Graphics.h"
#include "report/core/QREvaluator.h"
#include "report/core/QRPrntr.h"
#include "report/core/QRUnits.h"

class TCustomVadidOro;
class TVadidOro;
class TQRCustomBand;
class TQRCustomController;
class TQRController;
class TQRGroup;
class TQRShape;
class TQRPageInfoList;

// The object as a T when it is one, by the class chain every report class declares: dynamic_cast's name
// comparisons along deep control chains showed in the layout of long reports, which asks this of every control
// of every band printed.
template <class T>
T* QRKindOf(TObject* O) {
  return O && O->InheritsFrom(T::StaticClass()) ? static_cast<T*>(O) : nullptr;
}

// ---- preview page items ------------------------------------------------------------------------------------
// With UsePreviewLinks the report records, per generated page, where each control marked ActiveInPreview printed
// what, so that the preview can tell which item lies under the mouse.
class TPageItemRec : public TObject {
  DECLARE_CLASS(TPageItemRec, TObject)
 public:
  String controlname;
  String controlclass;
  Integer recordnumber = 0;
  Double left = 0, top = 0, width = 0, height = 0;
  String textcontent;
};

class TQRLinkPage : public TObject {
  DECLARE_CLASS(TQRLinkPage, TObject)
 public:
  TQRLinkPage();
  ~TQRLinkPage() override;
  TPageItemRec* getItemRec(Integer n) const;
  // Appends an item; the page owns it from now on.
  void addItemRec(TPageItemRec* nirec);
  // The first item, in the order added, that holds the point strictly inside; nil when none does.
  TPageItemRec* HitTest(Integer px, Integer py) const;
  TPageItemRec* FindItemByControlandRecord(const String& contname, Integer recnum) const;
  TList* linkitems() const { return Flinkitems.get(); }
  Integer pagenumber = 0;

 private:
  std::unique_ptr<TList> Flinkitems;
};

class TQRPageInfoList : public TObject {
  DECLARE_CLASS(TQRPageInfoList, TObject)
 public:
  TQRPageInfoList();
  ~TQRPageInfoList() override;
  // Entry n (from 0); nil past the end.
  TQRLinkPage* getPageRec(Integer n) const;
  // Appends a page; the list owns it from now on.
  void addPageRec(TQRLinkPage* nirec);
  // Frees every page but the last, which the report still holds as its current page, and empties the list.
  void Initialise();
  // Frees every page but Keep and empties the list.
  void Release(TQRLinkPage* Keep);
  TList* pilist() const { return Fpilist.get(); }

 private:
  std::unique_ptr<TList> Fpilist;
};

enum TStandPrevMouseEventType { meMouseClick, meMouseOver, meMouseOut };
using TQRStandPrevMouseEvent =
    std::function<void(TObject* Sender, TStandPrevMouseEventType eventType, TPageItemRec* itemInfo)>;

// The standard preview's mouse over page Page of Report at (X, Y), pixels of the shown image at Zoom per cent:
// with preview links the item under it raises the report's onStandPrevMouseEvent (a click, or over and out).
void QRPreviewLinkMouse(TCustomVadidOro* Report, Integer Page, Integer Zoom, Extended udpifact, Integer X, Integer Y,
                        bool Click);

// ---- unit-level state ----------------------------------------------------------------------------------------
extern String CurrentBandName;
extern String CurrentControlName;
extern Integer CurrentDetailNumber;  // records printed before the current detail record
extern Integer PageSeqCount;
extern bool DetailOverflowBreak;
extern bool ComposingContinued;
extern bool QRReportLoaded;

// Splits Text at Separator into trimmed pieces, dropping empty ones.
void SplitStringToList(const String& Text, QChar Separator, TStrings* List);
// True when the component's class has a published ordinal property Name whose value is 1.
bool GetBoolPropByName(TComponent* Component, const String& Name);

// ---- design surface colours --------------------------------------------------------------------------------------
// Chosen once by the screen's colour depth: rulers, margins and band outlines in soft colours on a true-colour
// screen, in greys with dotted and dashed lines on a 256-colour one.
struct TQRColorScheme {
  TPenStyle RulerMinorStyle, RulerMajorStyle;
  TColor RulerMinorColor, RulerMajorColor;
  String RulerFontName;
  TColor RulerFontColor;
  Integer RulerFontSize;
  TPenStyle MarginStyle;
  TColor MarginColor;
  TPenStyle BandOutlineStyle;
  TColor BandOutlineColor;
};
// The scheme for a screen of NumColors colours (a negative count: more than 8 bits per pixel).
TQRColorScheme QRColorSchemeFor(Integer NumColors);
// The scheme in use, chosen from the screen at first use; ChooseQRColorScheme sets it again.
const TQRColorScheme& QRColorScheme();
void ChooseQRColorScheme(Integer NumColors);

// ---- frames and panels -----------------------------------------------------------------------------------------
class TQRFrame : public TPersistent {
  DECLARE_CLASS(TQRFrame, TPersistent)
  PUBLISHED_ACCESS(TQRFrame);

 public:
  TQRFrame() = default;
  void Assign(TPersistent* Source) override;
  bool AnyFrame() const { return FTop || FBottom || FLeft || FRight; }
  void SetPen(TPen* Pen) const;
  // Draws the set sides inside ARect; XFact and YFact are device units per 0.1 mm.
  void PaintFrame(TCanvas* ACanvas, const TRect& ARect, Extended XFact, Extended YFact);
  void ExportFrame(TCanvas* ACanvas, const TRect& ARect, Integer H, Integer V);

  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  bool Side(Integer Index) const;
  void SetSide(Integer Index, bool Value);
  bool DrawTop() const { return FTop; }
  void SetDrawTop(bool V) { SetSide(0, V); }
  bool DrawBottom() const { return FBottom; }
  void SetDrawBottom(bool V) { SetSide(1, V); }
  bool DrawLeft() const { return FLeft; }
  void SetDrawLeft(bool V) { SetSide(2, V); }
  bool DrawRight() const { return FRight; }
  void SetDrawRight(bool V) { SetSide(3, V); }
  TPenStyle Style() const { return FPenStyle; }
  void SetStyle(TPenStyle Value);
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  TControl* Parent() const { return FParent; }
  void SetParent(TControl* Value) { FParent = Value; }

 private:
  void Changed();
  TColor FColor = clBlack;
  bool FBottom = false;
  bool FLeft = false;
  TControl* FParent = nullptr;
  TPenStyle FPenStyle = psSolid;
  bool FRight = false;
  bool FTop = false;
  Integer FWidth = 1;
};

class TQRBasePanel : public TCustomPanel {
  DECLARE_CLASS(TQRBasePanel, TCustomPanel)
  PUBLISHED_ACCESS(TQRBasePanel);

 public:
  explicit TQRBasePanel(TComponent* AOwner);
  ~TQRBasePanel() override;
  virtual void SetZoom(Integer Value);
  Integer Zoom() const { return FZoom; }
  Integer FontSize() const { return FFontSize; }
  void SetFontSize(Integer Value) { FFontSize = Value; }
  TQRFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TQRFrame* Value) { FFrame->Assign(Value); }
  void Paint() override;

 protected:
  // Ruler ticks over the whole panel in Units; labels only when Labels (the report, not its bands).
  void PaintRuler(TQRUnit Units, bool Labels);
  Integer FFontSize = 12;
  Integer FZoom = 100;
  std::unique_ptr<TQRFrame> FFrame;
};

// ---- printables ---------------------------------------------------------------------------------------------------
class TQRPrintableEditor;

class TQRPrintable : public TCustomControl {
  DECLARE_CLASS(TQRPrintable, TCustomControl)
  PUBLISHED_ACCESS(TQRPrintable);

 public:
  explicit TQRPrintable(TComponent* AOwner);
  ~TQRPrintable() override;

  virtual bool IsEnabled() const;
  virtual void ApplyAlignToBand();
  virtual void Prepare();
  // Prints the control at its Size position offset by (OfsX, OfsY), native units.
  virtual void Print(Integer OfsX, Integer OfsY);
  // Operation 0: a detail band of the sender is about to print; 2: the band was resized.
  virtual void QRNotification(TObject* Sender, Byte Operation);
  virtual void SetAlignment(TAlignment Value);
  virtual void UnPrepare();
  // Height in screen pixels the control needs when it stretches.
  virtual void GetExpandedHeight(Extended& NewHeight) { (void)NewHeight; }
  // The control grows its band to print all of its text.
  virtual bool StretchesBand() const { return false; }
  virtual void GetFieldString(String& DataStr) { (void)DataStr; }

  void SetParent(TWinControl* AParent) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Loaded() override;
  void Paint() override;

  TAlignment Alignment() const { return FAlignment; }
  bool AlignToBand() const { return FAlignToBand; }
  void SetAlignToBand(bool Value);
  TQRFrame* Frame() const { return FFrame.get(); }
  void SetFrame(TQRFrame* Value) { FFrame->Assign(Value); }
  TQRPrintableSize* Size() const { return FSize.get(); }
  void SetSize(TQRPrintableSize* Value);
  TCustomVadidOro* ParentReport() const { return FParentReport; }
  void SetParentReport(TCustomVadidOro* Value) { FParentReport = Value; }
  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  bool IsPrinting() const { return FIsPrinting; }
  bool PrintFinished() const { return FPrintFinished; }
  Integer Zoom() const { return FSize->Zoom(); }
  void SetZoom(Integer Value);
  bool Transparent() const { return !ControlStyle().Contains(csOpaque); }
  void SetTransparent(bool Value);
  TExportType ExportAs() const { return FExportAs; }
  void SetExportAs(TExportType Value) { FExportAs = Value; }
  Integer XLColumn() const { return FXLColumn; }
  void SetXLColumn(Integer Value) { FXLColumn = Value; }
  TXLNumFormat XLNumFormat() const { return FXLNumFormat; }
  void SetXLNumFormat(TXLNumFormat Value) { FXLNumFormat = Value; }
  bool ActiveInPreview() const { return FActiveInPreview; }
  void SetActiveInPreview(bool Value) { FActiveInPreview = Value; }
  bool PrintEnabled() const { return FEnabled; }
  void SetPrintEnabled(bool Value) { FEnabled = Value; }

  String FAPriority, FAColumn, FAShrinkMode;

 protected:
  // Draws the frame on the report printer (final pass) round the control's own rectangle.
  void PrintFrame(Integer OfsX, Integer OfsY);
  void PaintCorners();

  bool AlignUpdating = false;
  TAlignment FAlignment = taLeftJustify;
  bool FAlignToBand = false;
  std::unique_ptr<TQRFrame> FFrame;
  bool FIsPrinting = false;
  TCustomVadidOro* FParentReport = nullptr;
  bool FPrintFinished = true;
  TQRPrinter* FQRPrinter = nullptr;
  std::unique_ptr<TQRPrintableSize> FSize;
  Integer LoadedTop = 0, LoadedWidth = 0, LoadedHeight = 0, LoadedLeft = 0;
  TExportType FExportAs = exptText;
  Integer FXLColumn = 0;
  TXLNumFormat FXLNumFormat = nfGeneral;
  bool FActiveInPreview = false;
  bool FEnabled = true;
};

// Marks where a band's frame draws an extra vertical line; prints nothing itself.
class TQRFrameline : public TQRPrintable {
  DECLARE_CLASS(TQRFrameline, TQRPrintable)
 public:
  explicit TQRFrameline(TComponent* AOwner) : TQRPrintable(AOwner) {}
  void Print(Integer, Integer) override {}
  void Paint() override;
};

class TQRPrintableEditor : public TObject {
  DECLARE_CLASS(TQRPrintableEditor, TObject)
 public:
  explicit TQRPrintableEditor(TQRPrintable* AControl) : FControl(AControl) {}
  virtual TColor GetColor() const { return 0; }
  virtual TFont* GetFont() const { return nullptr; }
  virtual TClass GetPrintableClass() const { return TQRPrintable::StaticClass(); }
  virtual String GetValue() const { return String(); }
  virtual String GetGlyphResName() const { return String(); }
  virtual String GetControlName() const { return String(); }
  virtual TAlignment GetAlignment() const { return taLeftJustify; }
  virtual void SetAlignment(TAlignment) {}
  virtual void SetColor(TColor) = 0;
  virtual void SetFont(TFont*) = 0;
  virtual void SetValue(const String&) = 0;
  virtual void ShowEditor() = 0;
  TQRPrintable* Control() const { return FControl; }

 protected:
  TQRPrintable* FControl;
};

enum TQRShapeType {
  qrsRectangle,
  qrsCircle,
  qrsVertLine,
  qrsHorLine,
  qrsTopAndBottom,
  qrsRightAndLeft,
  qrsRoundRect,
  qrsLeftDiagonal,
  qrsRightDiagonal
};
ENUM_TYPEINFO(TQRShapeType, qrsRectangle, qrsCircle, qrsVertLine, qrsHorLine, qrsTopAndBottom, qrsRightAndLeft,
              qrsRoundRect, qrsLeftDiagonal, qrsRightDiagonal)

class TQRShape : public TQRPrintable {
  DECLARE_CLASS(TQRShape, TQRPrintable)
  PUBLISHED_ACCESS(TQRShape);

 public:
  explicit TQRShape(TComponent* AOwner);
  ~TQRShape() override;
  void Print(Integer OfsX, Integer OfsY) override;
  void Paint() override;
  TQRShapeType Shape() const { return FShape; }
  void SetShape(TQRShapeType Value);
  TBrush* Brush() const { return FBrush.get(); }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  TPen* Pen() const { return FPen.get(); }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  Extended RoundFactor() const { return FRoundFactor; }
  void SetRoundFactor(Extended Value);
  Integer VertAdjust() const { return FVertAdjust; }
  void SetVertAdjust(Integer Value) { FVertAdjust = Value; }

 private:
  TQRShapeType FShape = qrsRectangle;
  std::unique_ptr<TBrush> FBrush;
  std::unique_ptr<TPen> FPen;
  Extended FRoundFactor = 0.1;
  Integer FVertAdjust = 0;
};

// ---- bands ----------------------------------------------------------------------------------------------------------
enum TQRBandType {
  rbTitle,
  rbPageHeader,
  rbDetail,
  rbPageFooter,
  rbSummary,
  rbGroupHeader,
  rbGroupFooter,
  rbSubDetail,
  rbColumnHeader,
  rbOverlay,
  rbWild,
  rbChild
};
ENUM_TYPEINFO(TQRBandType, rbTitle, rbPageHeader, rbDetail, rbPageFooter, rbSummary, rbGroupHeader, rbGroupFooter,
              rbSubDetail, rbColumnHeader, rbOverlay, rbWild, rbChild)

using TQRBandBeforePrintEvent = std::function<void(TQRCustomBand* Sender, bool& PrintBand)>;
using TQRBandAfterPrintEvent = std::function<void(TQRCustomBand* Sender, bool BandPrinted)>;

class TQRChildBand;

class TQRCustomBand : public TQRBasePanel {
  DECLARE_CLASS(TQRCustomBand, TQRBasePanel)
  PUBLISHED_ACCESS(TQRCustomBand);

 public:
  explicit TQRCustomBand(TComponent* AOwner);
  ~TQRCustomBand() override;

  virtual String GetBandTypeName() const;
  virtual String GetBandNameStem() const;
  virtual void SetParentReport(TCustomVadidOro* Value);

  // Growth of the band below its design height in the current print, native units.
  Extended Expanded() const { return FExpanded; }
  void ExpandedHeight(Extended& NewHeight);
  bool CanExpand(Extended Value) const;
  bool ExpandBand(Extended Value, Extended& NewExpanded, bool& HasExpanded);
  TQRPrintable* AddPrintable(TClass PrintableClass);
  TQRChildBand* ChildBand() const;
  bool HasChild() const { return ChildBand() != nullptr; }
  void SetHasChild(bool Value);
  void MakeSpace();
  Extended LinkedHeight(bool IncludeLinks) const;
  void AdvancePosition();
  // Runs the band print sequence at the report's current position.
  void Print();

  void SetParent(TWinControl* AParent) override;
  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void SetZoom(Integer Value) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Paint() override;

  TQRBandType BandType() const { return FQRBandType; }
  void SetBandType(TQRBandType Value);
  TCustomVadidOro* ParentReport() const { return FParentReport; }
  TQRBandSize* Size() const { return FSize.get(); }
  void SetSize(TQRBandSize* Value);
  bool BandEnabled() const { return FEnabled; }
  void SetBandEnabled(bool Value);
  bool ForceNewColumn() const { return FForceNewColumn; }
  void SetForceNewColumn(bool Value) { FForceNewColumn = Value; }
  bool ForceNewPage() const { return FForceNewPage; }
  void SetForceNewPage(bool Value) { FForceNewPage = Value; }
  bool AlignToBottom() const { return FAlignToBottom; }
  void SetAlignToBottom(bool Value) { FAlignToBottom = Value; }
  bool TransparentBand() const { return FTransparentBand; }
  void SetTransparentBand(bool Value) { FTransparentBand = Value; }
  bool KeepOnOnePage() const { return FKeepOnOnePage; }
  void SetKeepOnOnePage(bool Value) { FKeepOnOnePage = Value; }
  bool PreCaluculateBandHeight() const { return FPreCaluculateBandHeight; }
  void SetPreCaluculateBandHeight(bool Value) { FPreCaluculateBandHeight = Value; }
  TQRCustomBand* LinkBand() const { return FLinkBand; }
  void SetLinkBand(TQRCustomBand* Value);
  TQRCustomController* NotifyController() const { return FNotifyController; }
  void SetNotifyController(TQRCustomController* Value) { FNotifyController = Value; }
  bool PrintedInHeader() const { return FPrintedInHeader; }
  void SetPrintedInHeader(bool Value) { FPrintedInHeader = Value; }
  const TRect& FrameRect() const { return BandFrameRect; }

  TQRBandBeforePrintEvent BeforePrint;
  TQRBandAfterPrintEvent AfterPrint;
  bool FResetForceNewPage = false;
  bool autoActivateChild = false;

 protected:
  void PrintControls();
  void PrintFrameAndLines();

  bool FPreCaluculateBandHeight = false;
  bool FKeepOnOnePage = false;
  Extended FExpandedHeight = 0;
  TRect BandFrameRect;
  Extended FExpanded = 0;
  bool FAlignToBottom = false;
  bool FEnabled = true;
  bool FForceNewColumn = false;
  bool FForceNewPage = false;
  TQRCustomBand* FLinkBand = nullptr;
  TCustomVadidOro* FParentReport = nullptr;
  bool FParentUpdating = false;
  bool FTransparentBand = false;
  TQRBandType FQRBandType = rbTitle;
  Integer LoadedHeight = 40;
  std::unique_ptr<TQRBandSize> FSize;
  TQRCustomController* FNotifyController = nullptr;
  bool FPrintedInHeader = false;
  bool suppressBeforePrint = false;

  friend class TCustomVadidOro;
  friend class TQRCustomController;
};

class TQRBand : public TQRCustomBand {
  DECLARE_CLASS(TQRBand, TQRCustomBand)
 public:
  explicit TQRBand(TComponent* AOwner) : TQRCustomBand(AOwner) {}
};

enum TCBPrintOrder { cboBeforeParent, cboAfterParent, cboBeforeAndAfter };
ENUM_TYPEINFO(TCBPrintOrder, cboBeforeParent, cboAfterParent, cboBeforeAndAfter)

class TQRChildBand : public TQRCustomBand {
  DECLARE_CLASS(TQRChildBand, TQRCustomBand)
  PUBLISHED_ACCESS(TQRChildBand);

 public:
  explicit TQRChildBand(TComponent* AOwner);
  TQRCustomBand* ParentBand() const { return FParentBand; }
  // Refuses a chain of parent bands that leads back to this band.
  void SetParentBand(TQRCustomBand* Value);
  TCBPrintOrder PrintOrder() const { return FPrintOrder; }
  void SetPrintOrder(TCBPrintOrder Value) { FPrintOrder = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TQRCustomBand* FParentBand = nullptr;
  TCBPrintOrder FPrintOrder = cboAfterParent;
};

// ---- controllers
// ------------------------------------------------------------------------------------------------------
using TQROnNeedDataEvent = std::function<void(TObject* Sender, bool& MoreData)>;

class TQRCustomController : public TComponent {
  DECLARE_CLASS(TQRCustomController, TComponent)
 public:
  explicit TQRCustomController(TComponent* AOwner);
  ~TQRCustomController() override;

  virtual void GetConstantValue(TQREvResult& Value) { Value = TQREvResult::Error(String()); }
  virtual void RegisterControllers();
  virtual void Execute();
  virtual void Prepare();
  virtual void Unprepare();
  virtual void PrintAfterControllers();
  virtual void PrintBeforeControllers();
  virtual void PrintEmpty();
  virtual void AddBandsToList(TList* List);
  virtual void AddDataSets();
  virtual void SetPrintBefore(bool Value) { FPrintBefore = Value; }
  virtual void UpdateConstant();

  void AddNotifyClient(TQRPrintable* Value);
  void NotifyClients(Byte Operation);
  // Prints the header bands (column header and groups reprinted on every page) at a page or column top.
  void PrintColumnHeaders();

  TComponent* Master() const { return FMaster; }
  void SetMaster(TComponent* Value);
  bool PrintIfEmpty() const { return FPrintIfEmpty; }
  void SetPrintIfEmpty(bool Value) { FPrintIfEmpty = Value; }
  TComponent* SelfCheck() const { return FSelfCheck; }
  void SetSelfCheck(TComponent* Value) { FSelfCheck = Value; }
  TCustomVadidOro* ParentReport() const { return FParentReport; }
  void SetParentReport(TCustomVadidOro* Value) { FParentReport = Value; }
  bool PrintBefore() const { return FPrintBefore; }
  TList* GroupList() const { return FGroupList.get(); }

  std::unique_ptr<TStringList> ColHeaders;

 protected:
  bool CheckGroups();
  void PrintGroupHeaders();
  void PrintGroupFooters();
  void ToggleGroupChanges();

  TComponent* OrgOwner;
  TComponent* FMaster = nullptr;
  std::unique_ptr<TList> PrintAfterList, PrintBeforeList, FGroupList;
  bool FPrintIfEmpty = true;
  TComponent* FSelfCheck;
  TCustomVadidOro* FParentReport = nullptr;
  bool FPrintBefore = false;
  std::unique_ptr<TList> NotifyList;
  TQREvElement* EvConstant = nullptr;
};

class TQRController : public TQRCustomController {
  DECLARE_CLASS(TQRController, TQRCustomController)
 public:
  explicit TQRController(TComponent* AOwner) : TQRCustomController(AOwner) {}
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Execute() override;
  void PrintEmpty() override;
  void AddBandsToList(TList* List) override;
  void AddDataSets() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  TQRCustomBand* Detail() const { return FDetail; }
  void SetDetail(TQRCustomBand* Value);
  TQRCustomBand* Footer() const { return FFooter; }
  void SetFooter(TQRCustomBand* Value);
  TQRCustomBand* Header() const { return FHeader; }
  void SetHeader(TQRCustomBand* Value);
  Integer DetailNumber() const { return FDetailNumber; }

  TQROnNeedDataEvent OnNeedData;

 private:
  TDataSet* FDataSet = nullptr;
  TQRCustomBand* FDetail = nullptr;
  TQRCustomBand* FFooter = nullptr;
  TQRCustomBand* FHeader = nullptr;
  Integer FDetailNumber = 0;
};

class TQRGroup : public TQRCustomBand {
  DECLARE_CLASS(TQRGroup, TQRCustomBand)
  PUBLISHED_ACCESS(TQRGroup);

 public:
  explicit TQRGroup(TComponent* AOwner);
  ~TQRGroup() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetParentReport(TCustomVadidOro* Value) override;

  void Prepare();
  void Unprepare();
  // Evaluates the expression and tells whether the value changed (the first evaluation always does).
  bool CheckChange();
  void EvaluateInto();

  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value) { FExpression = Value; }
  TQRBand* FooterBand() const { return FFooterBand; }
  void SetFooterBand(TQRBand* Value);
  TComponent* Master() const { return FMaster; }
  void SetMaster(TComponent* Value);
  bool ReprintOnNewPage() const { return FReprintOnNewPage; }
  void SetReprintOnNewPage(bool Value) { FReprintOnNewPage = Value; }
  Integer GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Integer Value) { FGroupIndex = Value; }
  const TQREvResult& GroupValue() const { return FGroupValue; }

  bool FReprint = false;
  bool HasResult = false;
  bool InGroup = false;
  Integer PrintPageNumber = 0;
  Integer PrintColumnNumber = 0;
  String GroupLevel;

 private:
  std::unique_ptr<TQREvaluator> Evaluator;
  String FExpression;
  TQRBand* FFooterBand = nullptr;
  TComponent* FMaster = nullptr;
  bool FReprintOnNewPage = false;
  TQREvResult FGroupValue;
  Integer FGroupIndex = 0;
};

class TQRControllerBand : public TQRCustomBand {
  DECLARE_CLASS(TQRControllerBand, TQRCustomBand)
  PUBLISHED_ACCESS(TQRControllerBand);

 public:
  explicit TQRControllerBand(TComponent* AOwner);
  ~TQRControllerBand() override;
  virtual void CreateController();
  virtual void AddBandsToList(TList* List);
  virtual void SetMaster(TComponent* Value);
  virtual void CreateLocalVar();
  virtual void DeleteLocalVar();
  virtual void GetLocalVarExpression(String& Expression) { Expression.clear(); }
  void SetParentReport(TCustomVadidOro* Value) override;
  void SetName(const String& NewName) override;

  TQRCustomController* Controller() const { return FController.get(); }
  TComponent* Master() const { return FMaster; }
  bool PrintIfEmpty() const { return FController->PrintIfEmpty(); }
  void SetPrintIfEmpty(bool Value) { FController->SetPrintIfEmpty(Value); }
  bool PrintBefore() const { return FController->PrintBefore(); }
  void SetPrintBefore(bool Value);

 protected:
  bool LocalVarCreated = false;
  std::unique_ptr<TQRCustomController> FController;
  TComponent* FMaster = nullptr;
};

class TQRSubDetail;
class TQRSubDetailGroupBands : public TPersistent {
  DECLARE_CLASS(TQRSubDetailGroupBands, TPersistent)
 public:
  explicit TQRSubDetailGroupBands(TQRSubDetail* AOwner) : FOwner(AOwner) {}
  bool HasHeader() const;
  void SetHasHeader(bool Value);
  bool HasFooter() const;
  void SetHasFooter(bool Value);
  TQRCustomBand* HeaderBand() const;
  TQRCustomBand* FooterBand() const;

 private:
  TQRSubDetail* FOwner;
};

class TQRSubDetail : public TQRControllerBand {
  DECLARE_CLASS(TQRSubDetail, TQRControllerBand)
  PUBLISHED_ACCESS(TQRSubDetail);

 public:
  explicit TQRSubDetail(TComponent* AOwner);
  ~TQRSubDetail() override;
  void AddBandsToList(TList* List) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TQRController* SubController() const { return static_cast<TQRController*>(FController.get()); }
  TDataSet* DataSet() const { return SubController()->DataSet(); }
  void SetDataSet(TDataSet* Value) { SubController()->SetDataSet(Value); }
  TQRCustomBand* HeaderBand() const { return SubController()->Header(); }
  void SetHeaderBand(TQRCustomBand* Value);
  TQRCustomBand* FooterBand() const { return SubController()->Footer(); }
  void SetFooterBand(TQRCustomBand* Value);
  TQRSubDetailGroupBands* Bands() const { return FBands.get(); }

 private:
  std::unique_ptr<TQRSubDetailGroupBands> FBands;
};

// ---- the report
// ---------------------------------------------------------------------------------------------------------
class TVadidOroBands : public TPersistent {
  DECLARE_CLASS(TVadidOroBands, TPersistent)
  PUBLISHED_ACCESS(TVadidOroBands);

 public:
  explicit TVadidOroBands(TCustomVadidOro* AOwner) : FOwner(AOwner) {}
  TQRCustomBand* BandOfType(TQRBandType Type) const;
  bool HasBand(Integer Index) const;
  void SetHasBand(Integer Index, bool Value);
  TQRCustomBand* Band(Integer Index) const;
  TQRCustomBand* TitleBand() const { return Band(1); }
  TQRCustomBand* PageHeaderBand() const { return Band(2); }
  TQRCustomBand* ColumnHeaderBand() const { return Band(3); }
  TQRCustomBand* DetailBand() const { return Band(4); }
  TQRCustomBand* ColumnFooterBand() const { return nullptr; }
  TQRCustomBand* PageFooterBand() const { return Band(6); }
  TQRCustomBand* SummaryBand() const { return Band(7); }

 private:
  TCustomVadidOro* FOwner;
};

class TVadidOroPrinterSettings : public TQRPrinterSettings {
  DECLARE_CLASS(TVadidOroPrinterSettings, TQRPrinterSettings)
 public:
  bool PrintMetaFile = false;
  void Assign(TPersistent* Source) override;
};

class TQRPreviewController : public TComponent {
  DECLARE_CLASS(TQRPreviewController, TComponent)
 public:
  explicit TQRPreviewController(TComponent* AOwner) : TComponent(AOwner) {}
  bool ShowMinimise = true, ShowMaximise = true, ShowSysMenu = true, ShowSaveReportButton = true,
       ShowLoadReportButton = true, ShowPrintButton = true, ShowPrintSetupButton = true, ShowFindButton = true,
       ShowCopyButton = true, ShowGotoButton = true, ShowZoomFitButton = true, ShowZoom100Button = true,
       ShowZoomToWidthButton = true, ShowCancelButton = true, ShowZoomPickButton = true, ShowFirstButton = true,
       ShowNextButton = true, ShowPrevButton = true, ShowLastButton = true, ShowThumbs = true;
  Integer PagesInPreview = 0;
  Integer prevInitWidth = 800, prevInitHeight = 640, PrevInitLeft = 0, PrevInitTop = 0;
  TFormStyle PrevWinStyle = fsNormal;
  Integer PrevInitZoom = 0;  // a TQRZoomState: qrZoomToFit
  TWindowState PrevInitState = wsNormal;
};

enum TVadidOroortOption { FirstPageHeader, LastPageFooter, Compression };
ENUM_TYPEINFO(TVadidOroortOption, FirstPageHeader, LastPageFooter, Compression)
using TVadidOroortOptions = TSet<TVadidOroortOption, 8>;
enum TQRState { qrAvailable, qrPrepare, qrPreview, qrPrint, qrEdit };
enum TQRZoomState { qrZoomToFit, qrZoomToWidth, qrZoomOther, qrZoom100 };
ENUM_TYPEINFO(TQRZoomState, qrZoomToFit, qrZoomToWidth, qrZoomOther, qrZoom100)
enum TPrevSaveType { stQRP, stPDF, stXL, stHTML, stRTF, stCSV, stASCII, stXML, stXLSX };
ENUM_TYPEINFO(TPrevSaveType, stQRP, stPDF, stXL, stHTML, stRTF, stCSV, stASCII, stXML, stXLSX)

// The standard preview offers each command to the report first; a handler that sets Handled replaces it.
enum TStandPrevEventType { spOpen, spClose, spCopy, spPrint, spPrintSetup, spLoad, spSave, spCancel };
using TQRStandPrevEvent =
    std::function<void(TObject* Sender, TStandPrevEventType eventType, const String& contName, bool& Handled)>;

// The page-document viewer's events, raised through the report's OnPrevXEvent.
enum TPrevEventType {
  etPrintButton,
  etSaveButton,
  etControlClick,
  etLoadButton,
  etPrintSetup,
  etMouseOver,
  etMouseOut,
  etBandClick
};
using TQRPreviewXEvent = std::function<void(TObject* Sender, TPrevEventType eventNum, const String& cName,
                                            const String& CText, Integer rec)>;

using TQRReportBeforePrintEvent = std::function<void(TCustomVadidOro* Sender, bool& PrintReport)>;
using TQRNotifyEvent = std::function<void(TCustomVadidOro* Sender)>;
using TQRExportEvent = std::function<void(TCustomVadidOro* Sender, bool& ExportHandled)>;
using TQRPrinterEvent = std::function<void(TObject* Sender, bool& Cancel, void* DevMode)>;

class TCustomVadidOro : public TQRBasePanel {
  DECLARE_CLASS(TCustomVadidOro, TQRBasePanel)
  PUBLISHED_ACCESS(TCustomVadidOro);

 public:
  explicit TCustomVadidOro(TComponent* AOwner);
  ~TCustomVadidOro() override;

  // ---- entry points ----
  void Prepare();
  void Preview();
  void PreviewModal();
  // Runs the report into a page document and shows it in the page-document viewer (registered by
  // RegisterQRDocumentViewer); without a viewer raises EQRError and calls no event.
  void PreviewXML(bool Modal = false);
  // The print dialog; its choices go into PrinterSettings, Page and UserPrinterSettings. Tag tells the
  // caller the outcome: 1 when the dialog was cancelled (nothing changed), 0 when it was accepted.
  void PrinterSetup();
  void PreviewModeless();
  void Print();
  void PrintBackground();
  void ExportToFilter(TQRExportFilter* AFilter);
  // An export as a web form: with the HTML filter its pages carry their scripts; other filters are ignored.
  void ExportWebForm(TQRExportFilter* AFilter);
  // One report's part of a composite export: generation continues on expQRPrinter into AFilter.
  void ExportComposite(TQRExportFilter* AFilter, TQRPrinter* expQRPrinter);
  void Cancel();

  // ---- generation ----
  virtual void SetUnits(TQRUnit Value);
  virtual void RunController();
  virtual void CreateReport(bool Continued);
  virtual void SetControllerBands() {}
  virtual void SetPrintIfEmpty(bool Value);
  void NewPage(bool PrintHeaders = true);
  void NewColumn();
  void EndPage();
  // Preview page items: the list emptied for a run, the current page appended at its end, a fresh one started.
  void ResetPageLinks();
  void AppendCurrentLinkPage();
  void StartLinkPage();
  void FreeLinkPages();
  Integer AvailableSpace() const;
  void PrintBand(TQRCustomBand* ABand);
  void ResetPageFooterSize();
  void TransferPrinterSettings();
  void AddNotifyClient(TQRPrintable* Value);

  // ---- band list ----
  void AddBand(TQRCustomBand* ABand);
  void RemoveBand(TQRCustomBand* ABand);
  TQRBand* CreateBand(TQRBandType BandType);
  void SortBandList();
  void SetBandValues();
  // Marks the layout changed: the picture of the first generated page no longer shows it.
  void Modify();
  bool Modified() const { return FModified; }
  void Paint() override;

  Integer TextWidth(TFont* AFont, const String& AText);
  Integer TextHeight(TFont* AFont, const String& AText);

  void SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetZoom(Integer Value) override;
  void WndProc(TMessage& Message) override;

  // ---- properties ----
  bool Available() const { return FAvailable; }
  TList* AllDataSets() const { return FAllDataSets.get(); }
  TList* BandList() const { return FBandList.get(); }
  TVadidOroBands* Bands() const { return FBands.get(); }
  bool Cancelled() const { return FCancelled; }
  TColor BackgroundColor() const { return FBackgroundColor; }
  void SetBackgroundColor(TColor Value) { FBackgroundColor = Value; }
  TQRCustomController* Controller() const { return FController.get(); }
  Integer ColumnTopPosition() const { return FColumnTopPosition; }
  Integer CurrentColumn() const { return FCurrentColumn; }
  void SetCurrentColumn(Integer Value) { FCurrentColumn = Value; }
  Integer CurrentX() const { return FCurrentX; }
  void SetCurrentX(Integer Value) { FCurrentX = Value; }
  Integer CurrentY() const { return FCurrentY; }
  void SetCurrentY(Integer Value) { FCurrentY = Value; }
  TStrings* Description() const { return FDescription.get(); }
  TQREvEnvironment* Functions() const { return FEnvironment.get(); }
  void SetFunctions(TQREvEnvironment* Value) { FEnvironment->Assign(Value); }
  TQRExportFilter* ExportFilter() const { return FExportFilter; }
  void SetExportFilter(TQRExportFilter* Value);
  bool Exporting() const { return FExporting; }
  bool FinalPass() const { return FFinalPass; }
  bool HideBands() const { return FHideBands; }
  void SetHideBands(bool Value);
  TVadidOroortOptions Options() const { return FOptions; }
  void SetOptions(const TVadidOroortOptions& Value) { FOptions = Value; }
  TQRPage* Page() const { return FPage.get(); }
  void SetPage(TQRPage* Value) { FPage->Assign(Value); }
  TVadidOroPrinterSettings* PrinterSettings() const { return FPrinterSettings.get(); }
  const String& ReportTitle() const { return FReportTitle; }
  void SetReportTitle(const String& Value) { FReportTitle = Value; }
  Integer RotateBands() const { return FRotateBands; }
  void SetRotateBands(Integer Value);
  bool ShowProgress() const { return FShowProgress; }
  void SetShowProgress(bool Value) { FShowProgress = Value; }
  TQRState State() const { return FState; }
  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  Integer PageNumber() const { return FPagecount; }
  // The pages counted so far; a composite report carries the count from one report to the next.
  void SetPageCount(Integer Value) { FPagecount = Value; }
  // A composite report lends its printer for a run; nil returns to the report's own printer.
  void SetQRPrinter(TQRPrinter* Value) { FQRPrinter = Value ? Value : FOwnedPrinter.get(); }
  Integer PagesInPreview() const { return FPagesInPreview; }
  void SetPagesInPreview(Integer Value) { FPagesInPreview = Value; }
  TQRUnit Units() const { return FPage->Units(); }
  bool PrintIfEmpty() const;
  Integer PreviewWidth() const { return FPreviewWidth > 0 ? FPreviewWidth : 500; }
  void SetPreviewWidth(Integer Value) { FPreviewWidth = Value; }
  Integer PreviewHeight() const { return FPreviewHeight > 0 ? FPreviewHeight : 500; }
  void SetPreviewHeight(Integer Value) { FPreviewHeight = Value; }
  const String& BackImageControl() const { return FBackgroundImage; }
  void SetBackImageControl(const String& Value) { FBackgroundImage = Value; }
  bool CreateInBGThread() const { return FCreateInBGThread; }
  void SetCreateInBGThread(bool Value) { FCreateInBGThread = Value; }
  TQRPageInfoList* PageLinkInfoList() const { return FPageLinkInfoList.get(); }
  TMetafile* PreviewPage() const { return FPreviewPage.get(); }
  // Tests and the composite report read the reserved footer height.
  Extended PageFooterSize() const { return FPageFooterSize; }

  // ---- events ----
  TQRReportBeforePrintEvent BeforePrint;
  TQRNotifyEvent AfterPrint;
  TQRNotifyEvent AfterPreview;
  TQRNotifyEvent OnPreviewShowing;
  TQRNotifyEvent BeforePreview;
  TQRNotifyEvent OnStartPage;
  TQRNotifyEvent OnEndPage;
  TQROnNeedDataEvent OnNeedData;
  std::function<void(TObject* Sender)> OnPreview;
  TQRExportEvent OnExport;
  TQRPrinterEvent OnGetPrinterSettings;
  TQRPrinterEvent OnApplyPrinterSettings;
  TQRStandPrevEvent OnStandPrevEvent;
  TQRStandPrevMouseEvent onStandPrevMouseEvent;
  TQRPreviewXEvent OnPrevXEvent;

  // ---- the standard preview's window ----
  TFormStyle PrevFormStyle() const { return FPrevFormStyle; }
  void SetPrevFormStyle(TFormStyle Value) { FPrevFormStyle = Value; }
  TWindowState PreviewInitialState() const { return FPreviewInitialState; }
  void SetPreviewInitialState(TWindowState Value) { FPreviewInitialState = Value; }
  Integer PreviewLeft() const { return FPreviewLeft; }
  void SetPreviewLeft(Integer Value) { FPreviewLeft = Value; }
  Integer PreviewTop() const { return FPreviewTop; }
  void SetPreviewTop(Integer Value) { FPreviewTop = Value; }
  bool PrevShowThumbs() const { return FPrevShowThumbs; }
  void SetPrevShowThumbs(bool Value) { FPrevShowThumbs = Value; }
  bool PrevShowSearch() const { return FPrevShowSearch; }
  void SetPrevShowSearch(bool Value) { FPrevShowSearch = Value; }
  TQRZoomState PrevInitialZoom() const { return FPrevInitialZoom; }
  void SetPrevInitialZoom(TQRZoomState Value) { FPrevInitialZoom = Value; }
  TPrevSaveType PreviewDefaultSaveType() const { return FPreviewDefaultSaveType; }
  void SetPreviewDefaultSaveType(TPrevSaveType Value) { FPreviewDefaultSaveType = Value; }

  // ---- public fields ----
  bool usePassiveRecordCount = false;
  Integer replaceRecordcount = 0;
  bool UserCancel = false;
  bool PrintAfterSetup = false;
  std::unique_ptr<TVadidOroPrinterSettings> UserPrinterSettings;
  TObject* ParentComposite = nullptr;
  bool UsePreviewLinks = false;
  // In a composite report: start on a new page instead of where the previous report stopped.
  bool StartNewPageInComposite = false;
  // Items of the page being printed; appended to the page-info list when the page ends.
  TQRLinkPage* currLinkPage = nullptr;
  bool AdjustScreenRes = true;
  bool PreparingDesignTime = false;
  TQRPreviewController* PreviewSetup = nullptr;

 protected:
  // Creates a report printer for a run; false while a generation runs.
  bool PrepareNewPrinter();
  void WirePrinter();
  void ReleasePrinter();
  void PrintReportControls();
  void PrepareControls(TWinControl* Parent, bool DoPrepare);
  void HandleGenerationError();
  void RunOnTemporaryPrinter(const std::function<void()>& Run, const std::function<void()>& After);
  void PaintMargins();
  void PaintPageFrame();
  void PaintColumns();

  String FBackgroundImage;
  TQRPrintable* FBackgroundcontrol = nullptr;
  std::unique_ptr<TList> BandRegList;
  std::unique_ptr<TList> FAllDataSets;
  bool FAvailable = true;
  std::unique_ptr<TList> FBandList;
  std::unique_ptr<TVadidOroBands> FBands;
  bool FCancelled = false;
  TColor FBackgroundColor = clWhite;
  std::unique_ptr<TQRCustomController> FController;
  Integer FColumnTopPosition = 0;
  Integer FCurrentColumn = 1;
  Integer FCurrentX = 0;
  Integer FCurrentY = -1;
  std::unique_ptr<TStringList> FDescription;
  std::unique_ptr<TQREvEnvironment> FEnvironment;
  TQRExportFilter* FExportFilter = nullptr;
  bool FExporting = false;
  bool FFinalPass = true;
  bool FHideBands = false;
  bool FLastPage = false;
  bool FModified = false;
  TVadidOroortOptions FOptions;
  std::unique_ptr<TQRPage> FPage;
  std::unique_ptr<TMetafile> FPreviewPage;
  std::unique_ptr<TQRPageInfoList> FPageLinkInfoList;
  Extended FPageFooterSize = 0;
  std::unique_ptr<TVadidOroPrinterSettings> FPrinterSettings;
  String FReportTitle;
  Integer FRotateBands = 0;
  bool FShowProgress = true;
  TQRState FState = qrAvailable;
  TQRPrinter* FQRPrinter = nullptr;
  std::unique_ptr<TQRPrinter> FOwnedPrinter;
  bool NewColumnForced = false, NewPageForced = false, NoForceNewPage = false;
  TQREvElement* EvPageNumber = nullptr;
  TQREvElement* EvColumnNumber = nullptr;
  TQREvElement* EvReportTitle = nullptr;
  Integer FPreviewWidth = 500, FPreviewHeight = 500;
  TFormStyle FPrevFormStyle = fsNormal;
  TWindowState FPreviewInitialState = wsNormal;
  Integer FPreviewLeft = 0, FPreviewTop = 0;
  bool FPrevShowThumbs = true, FPrevShowSearch = true;
  TQRZoomState FPrevInitialZoom = qrZoomToFit;
  TPrevSaveType FPreviewDefaultSaveType = stPDF;
  Integer FPagecount = 0;
  Integer FPagesInPreview = 0;
  bool FCreateInBGThread = false;
  // Helper shapes of the current page (background, frames handed to filters); freed at every page end.
  std::vector<std::unique_ptr<TQRShape>> FPageShapes;

  friend class TQRCustomBand;
  friend class TQRCustomController;
  friend class TQRController;
};

class TVadidOro : public TCustomVadidOro {
  DECLARE_CLASS(TVadidOro, TCustomVadidOro)
  PUBLISHED_ACCESS(TVadidOro);

 public:
  explicit TVadidOro(TComponent* AOwner);
  ~TVadidOro() override;
  void RunController() override;
  void SetControllerBands() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  // 1 without an open data set; replaceRecordcount when positive; else the data set's count.
  Integer RecordCount();
  Integer RecordNumber() const;
  TQRController* ReportController() const { return static_cast<TQRController*>(FController.get()); }

 private:
  TDataSet* FDataSet = nullptr;
};

// ---- composite report ---------------------------------------------------------------------------------------------
// Several reports printed, previewed, prepared or exported as one document with one page numbering: each report
// continues on the page where the previous one stopped unless it asks for a new page. The application adds the
// reports in OnAddReports at every run.
class TQRCompositeReport;
using TCompositeEvent = std::function<void(TObject* Sender, TObject* Report, Integer reportNumber)>;

class TQRCompositePrinterSettings : public TVadidOroPrinterSettings {
  DECLARE_CLASS(TQRCompositePrinterSettings, TVadidOroPrinterSettings)
};

// The hidden window that receives the composite printer's requests: WM_USER + 4 (preview closed: cancel the
// report being generated, or release the printer) and WM_USER + 2 (print again).
class TQRCompositeWinControl : public TWinControl {
  DECLARE_CLASS(TQRCompositeWinControl, TWinControl)
 public:
  explicit TQRCompositeWinControl(TQRCompositeReport* AParent);
  ~TQRCompositeWinControl() override;
  void WndProc(TMessage& Message) override;
  TQRCompositeReport* ParentReport = nullptr;
};

class TQRCompositeReport : public TComponent {
  DECLARE_CLASS(TQRCompositeReport, TComponent)
  PUBLISHED_ACCESS(TQRCompositeReport);

 public:
  explicit TQRCompositeReport(TComponent* AOwner);
  ~TQRCompositeReport() override;

  void Prepare();
  void Print();
  void Preview();
  void ExportToFilter(TQRExportFilter* AFilter);
  // All reports as one page document in the page-document viewer (RegisterQRDocumentViewer); without a viewer
  // raises EQRError before it asks for the reports.
  void PreviewXML();
  // The print dialog; Tag tells the outcome (1 cancelled, 0 accepted).
  void PrinterSetup();

  TList* Reports() const { return FReports.get(); }
  TQRPrinter* QRPrinter() const { return FQRPrinter; }
  TVadidOroortOptions Options() const { return FOptions; }
  void SetOptions(const TVadidOroortOptions& Value) { FOptions = Value; }
  TQRCompositePrinterSettings* PrinterSettings() const { return FPrinterSettings.get(); }
  const String& ReportTitle() const { return FReportTitle; }
  void SetReportTitle(const String& Value) { FReportTitle = Value; }
  Integer PageCount() const { return FPagecount; }
  TQRExportFilter* ExportFilter() const { return FExportFilter; }
  bool Exporting() const { return FExporting; }
  bool Generating() const { return FGenerating; }
  Integer CurrentReport() const { return FCurrReport; }
  Integer Index = 0;

  TNotifyEvent OnAddReports;
  TNotifyEvent OnFinished;
  TCompositeEvent OnStartReport;
  TCompositeEvent OnCompositePreview;

 protected:
  void Generate();
  void TransferPrinterSettings();
  // A fresh printer for a run; the previous one (if ours) is released.
  void NewPrinter(TObject* Parent);
  std::unique_ptr<TVadidOro> CollectReports();
  void ReleasePrinter();
  TCustomVadidOro* ReportAt(Integer I) const { return static_cast<TCustomVadidOro*>(FReports->Items(I)); }
  // Runs the reports one after another on the composite's printer, each continuing where the one before ended;
  // Setup readies a report before it is placed, Run makes its pages. True when a report was cancelled.
  bool RunInSequence(const std::function<void(TCustomVadidOro*)>& Setup, const std::function<void(TCustomVadidOro*)>& Run);

 private:
  friend class TQRCompositeWinControl;
  TVadidOroortOptions FOptions;
  std::unique_ptr<TQRCompositePrinterSettings> FPrinterSettings;
  TQRPrinter* FQRPrinter = nullptr;
  std::unique_ptr<TQRPrinter> FOwnedPrinter;
  std::unique_ptr<TList> FReports;
  Integer FCurrReport = 0;
  String FReportTitle;
  bool FGenerating = false;
  Integer FPagecount = 0;
  TQRExportFilter* FExportFilter = nullptr;
  bool FExporting = false;
  TCustomVadidOro* aReport = nullptr;
  TQRCompositeWinControl* aWinControl = nullptr;
};

// The page-document viewer (report/pagedoc/) registers at start-up how PreviewXML shows a report (modal or not)
// and a composite report (with the first of its reports, whose preview settings the viewer takes).
using TQRDocumentViewReportProc = std::function<void(TCustomVadidOro* Report, bool Modal)>;
using TQRDocumentViewCompositeProc = std::function<void(TQRCompositeReport* Composite, TCustomVadidOro* First)>;
void RegisterQRDocumentViewer(TQRDocumentViewReportProc ViewReport, TQRDocumentViewCompositeProc ViewComposite);

