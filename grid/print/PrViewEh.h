// The preview of a grid print job. TPrinterPreview is a virtual printer that records every page as an
// enhanced metafile instead of sending it to a device; TPreviewBox is a grid that shows the recorded pages
// one below the other (row n holds page n between gutter rows and columns that centre it), zooms, pans with
// the mouse and prints the recorded pages on demand.
//
// With no printer installed the recorder answers a virtual A4 page at 600 dpi (printable 4676 x 6744 pixels,
// offsets 130 and 150) and records against a reference device with those capabilities, so fonts and rich
// text are laid out at the resolution the page is measured in.
#pragma once

#include <memory>

#include "framework/graphics/Metafile.h"
#include "grid/engine/GridsEh.h"
#include "grid/print/PrntsEh.h"

class TPreviewBox;

enum TViewMode { vm500, vm200, vm150, vm100, vm75, vm50, vm25, vm10, vmPageWidth, vmFullPage };
ENUM_TYPEINFO(TViewMode, vm500, vm200, vm150, vm100, vm75, vm50, vm25, vm10, vmPageWidth, vmFullPage)

// The zoom and pan cursors of the box (registered on first use from the resources "MAGNIFIEREH" and
// "HANDEH").
TCursor crMagnifierEh();
TCursor crHandEh();
// Puts the cursor resource ResName into the first free positive slot of the screen's cursor table.
// EOutOfResources "Too many user-defined cursors" when none is free, "Cannot load cursor resource" when the
// resource does not load.
TCursor RegisterCursorResourceEh(const String& ResName);

class TPrinterPreview : public TVirtualPrinter {
  DECLARE_CLASS(TPrinterPreview, TVirtualPrinter)
 public:
  TPrinterPreview();
  ~TPrinterPreview() override;

  bool Aborted() override { return FAborted; }
  TCanvas* Canvas() override { return FMetafileCanvas; }
  TPrinterCapabilities Capabilities() override;
  TStrings* Fonts() override;
  HDC Handle() override;
  Integer Copies() override;
  TPrinterOrientation Orientation() override;
  Integer PageHeight() override;
  Integer PageWidth() override;
  Integer PageNumber() override { return FPageNumber; }
  bool Printing() override { return FPrinting; }
  String Title() override;
  Integer FullPageWidth() override;
  Integer FullPageHeight() override;
  Integer PrinterIndex() override;
  TStrings* Printers() override;
  Integer PixelsPerInchX() override;
  Integer PixelsPerInchY() override;
  void SetPrinterIndex(Integer Value) override;
  void SetCopies(Integer Value) override;
  void SetOrientation(TPrinterOrientation Value) override;
  void SetTitle(const String& Value) override;
  // Marks the job aborted; the producer checks Aborted and stops.
  void Abort() override;
  void BeginDoc() override;
  void EndDoc() override;
  void NewPage() override;
  void GetPrinter(String& ADevice, String& ADriver, String& APort, THandle& ADeviceMode) override;
  void SetPrinter(const String& ADevice, const String& ADriver, const String& APort, THandle ADeviceMode) override;

  virtual void OpenPreview();
  // Prints every recorded page on the recorder's own printer (nothing when no page is recorded).
  virtual void Print();
  // Prints pages FromPage..ToPage (1-based, clamped to the recorded pages) on the own printer, which is the
  // global printer meanwhile.
  void PrintRange(Integer FromPage, Integer ToPage);

  // True when the own printer lists at least one printer.
  bool PrinterInstalled();
  // Printer resolution and physical size (mm) as the page layout of the box uses them.
  Integer LogPixelsX();
  Integer HorzSizeMM();
  Integer VertSizeMM();

  // The device for metrics, settings, dialogs and real printing; owned.
  TPrinter* Printer() const { return FPrinter.get(); }
  TPreviewBox* Previewer() const { return FPreviewer; }
  // Recorded pages (complete ones and, while recording, the page being drawn).
  Integer MetafileCount() const { return FMetafileList.Count(); }
  TMetafile* Metafiles(Integer Index) const { return static_cast<TMetafile*>(FMetafileList.Items(Index)); }

  TComponent* PrinterSetupOwner() const { return FPrinterSetupOwner; }
  void SetPrinterSetupOwner(TComponent* Value) { FPrinterSetupOwner = Value; }
  TNotifyEvent OnPrinterSetupDialog;
  TNotifyEvent OnPrinterSetupChanged;

 protected:
  void ClearPages();
  void StartPageCanvas();
  void FirePreviewChanged();

  bool FAborted = false;
  bool FPrinting = false;
  Integer FPageNumber = -1;
  TObjectListEh FMetafileList{true};
  TMetafileCanvas* FMetafileCanvas = nullptr;
  std::unique_ptr<TPrinter> FPrinter;
  TPreviewBox* FPreviewer = nullptr;
  TComponent* FPrinterSetupOwner = nullptr;

 private:
  friend class TPreviewBox;
  std::unique_ptr<TCanvas> FVirtualDevice;
};

class TPreviewBox : public TCustomGridEh {
  DECLARE_CLASS(TPreviewBox, TCustomGridEh)
  PUBLISHED_ACCESS(TPreviewBox);

 public:
  explicit TPreviewBox(TComponent* AOwner);
  ~TPreviewBox() override;

  Integer PageCount() const { return FPageCount; }
  Integer PageIndex() const { return FPageIndex; }
  void SetPageIndex(Integer Value);
  TViewMode ViewMode() const { return FViewMode; }
  void SetViewMode(TViewMode Value);
  TPrinterPreview* Printer() const { return FPrinter; }
  void SetPrinter(TPrinterPreview* Value);
  TComponent* PrinterSetupOwner() const { return FPrinterSetupOwner; }
  void SetPrinterSetupOwner(TComponent* Value);
  const TNotifyEvent& OnPrinterSetupDialog() const { return FOnPrinterSetupDialog; }
  const TNotifyEvent& OnPrinterSetupChanged() const { return FOnPrinterSetupChanged; }
  TNotifyEvent OnPrinterPreviewChanged;
  TNotifyEvent OnOpenPreviewer;

  void BeginLayout() { ++FLayoutChanging; }
  void EndLayout() { --FLayoutChanging; }
  bool LayoutChanging() const { return FLayoutChanging > 0; }
  void UpdatePreview();
  void UpdatePageSetup();
  void PrintDialog();
  void PrinterSetupDialog();
  // The page cell's size in screen pixels for the current view mode (sets the scale percentage).
  void CalcPageSize(Integer& Width, Integer& Height);
  Integer ScalePercent() const { return FScalePercent; }
  // How many times the box has laid itself out.
  Integer LayoutCount() const { return FLayoutCount; }

  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void Resize() override;
  void CancelMode() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  friend class TPrinterPreview;
  void SetPageCount(Integer Value);

  Integer FScalePercent = 100;
  TPoint FOldMousePos;
  TPoint FOldRolPos;

 private:
  Integer FPageCount = 0;
  Integer FPageIndex = 0;
  TViewMode FViewMode = vmFullPage;
  TPrinterPreview* FPrinter = nullptr;
  std::unique_ptr<TPrinterPreview> FOwnPrinter;
  TComponent* FPrinterSetupOwner = nullptr;
  TNotifyEvent FOnPrinterSetupDialog;
  TNotifyEvent FOnPrinterSetupChanged;
  Integer FLayoutChanging = 0;
  Integer FPageCellHeight = 0;
  Integer FLayoutCount = 0;
};

// The recorder of the one preview form of the program (created, with the form, on the first call).
TPrinterPreview* SharedPrinterPreviewEh();
