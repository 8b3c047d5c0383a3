// The report library's print dialog: the printer, the page range, copies and collation, and the device-mode
// values the preview copies into the report printer afterwards. It is a form of our own rather than the
// platform's dialog, so it runs the same on every display.
#pragma once

#include "framework/controls/Forms.h"
#include "framework/controls/PrintDialogs.h"
#include "framework/controls/StdCtrls.h"
#include "framework/printers/Printers.h"

// A component that runs a dialog modally.
class TQRCommonDialog : public TComponent {
  DECLARE_CLASS(TQRCommonDialog, TComponent)
 public:
  explicit TQRCommonDialog(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool Execute() = 0;
  bool Ctl3D() const { return FCtl3D; }
  void SetCtl3D(bool Value) { FCtl3D = Value; }
  Integer HelpContext() const { return FHelpContext; }
  void SetHelpContext(Integer Value) { FHelpContext = Value; }
  // The dialog's window while it is open.
  TCustomForm* Handle() const { return FHandle; }
  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

 protected:
  // Runs Form modally, centred (a third from the top), with OnShow and OnClose around it.
  TModalResult RunModal(TCustomForm* Form);

 private:
  bool FCtl3D = true;
  Integer FHelpContext = 0;
  TCustomForm* FHandle = nullptr;
};

class TQRBasePrintDialog : public TQRCommonDialog {
  DECLARE_CLASS(TQRBasePrintDialog, TQRCommonDialog)
 public:
  explicit TQRBasePrintDialog(TComponent* AOwner);
  TPrinter* Printer() const { return FPrinter; }

 protected:
  TPrinter* FPrinter = nullptr;
  String Device, Driver, Port;
};

class TQRPrintDialog : public TQRBasePrintDialog {
  DECLARE_CLASS(TQRPrintDialog, TQRBasePrintDialog)
 public:
  explicit TQRPrintDialog(TComponent* AOwner) : TQRBasePrintDialog(AOwner) {}
  bool Execute() override;
  // The platform dialog's flags for the current settings (print range, page numbers, selection, file).
  Cardinal DialogFlags() const;

  Integer FromPage() const { return FFromPage; }
  void SetFromPage(Integer Value) { FFromPage = Value; }
  Integer ToPage() const { return FToPage; }
  void SetToPage(Integer Value) { FToPage = Value; }
  Integer Collate() const { return FCollate; }
  void SetCollate(Integer Value) { FCollate = Value; }
  TPrintDialogOptions Options() const { return FOptions; }
  void SetOptions(const TPrintDialogOptions& Value) { FOptions = Value; }
  bool PrintToFile() const { return FPrintToFile; }
  void SetPrintToFile(bool Value) { FPrintToFile = Value; }
  TPrintRange PrintRange() const { return FPrintRange; }
  void SetPrintRange(TPrintRange Value) { FPrintRange = Value; }
  Integer MinPage() const { return FMinPage; }
  void SetMinPage(Integer Value) { FMinPage = Value; }
  Integer MaxPage() const { return FMaxPage; }
  void SetMaxPage(Integer Value) { FMaxPage = Value; }
  Integer Copies() const { return FCopies; }
  // Also the platform printer's copy count.
  void SetCopies(Integer Value);
  Integer PrintQuality() const { return FPrintQuality; }
  Integer ColorOption() const { return FColorOption; }
  Integer OutputBin() const { return FOutputBin; }
  Integer PaperSize() const { return FPaperSize; }
  bool Duplex() const { return FDuplex; }
  Extended Paperwidth() const { return FPaperwidth; }
  Extended Paperlength() const { return FPaperlength; }
  Cardinal dmFields() const { return FdmFields; }
  SmallInt Orientation() const { return FOrientation; }
  Integer DuplexCode() const { return FDuplexCode; }
  // The file a job printed to file goes into (asked for in the dialog).
  const String& FileName() const { return FFileName; }

  // Reads the chosen device mode back into the properties (what an accepted dialog does last).
  void ReadDeviceMode(const TDeviceMode& D);

 private:
  Integer FFromPage = 0, FToPage = 0;
  Integer FCollate = 0;
  TPrintDialogOptions FOptions;
  bool FPrintToFile = false;
  TPrintRange FPrintRange = prAllPages;
  Integer FMinPage = 0, FMaxPage = 0;
  Integer FCopies = 1;
  Integer FPrintQuality = 0, FColorOption = 0, FOutputBin = 0, FPaperSize = 0;
  bool FDuplex = false;
  Extended FPaperwidth = 0, FPaperlength = 0;
  Cardinal FdmFields = 0;
  SmallInt FOrientation = 0;
  Integer FDuplexCode = 0;
  String FFileName;
};
