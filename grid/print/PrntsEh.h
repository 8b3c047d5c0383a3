// The printer abstraction of the grid print services. Every operation of a print job goes through a
// virtual member, so that one producer prints either to the framework's global printer (this class, which
// keeps no state of its own and always reflects the printer that Printer() returns at the call) or into the
// recording printer of the preview (PrViewEh), which overrides all of them.
#pragma once

#include "framework/printers/Printers.h"

class TVirtualPrinter : public TObject {
  DECLARE_CLASS(TVirtualPrinter, TObject)
 public:
  TVirtualPrinter() = default;

  virtual bool Aborted();
  virtual TCanvas* Canvas();
  virtual TPrinterCapabilities Capabilities();
  virtual TStrings* Fonts();
  virtual HDC Handle();
  virtual Integer Copies();
  virtual TPrinterOrientation Orientation();
  // The printable area, in device pixels.
  virtual Integer PageHeight();
  virtual Integer PageWidth();
  virtual Integer PageNumber();
  virtual bool Printing();
  virtual String Title();
  // The whole sheet: the printable area plus its physical offset taken on both sides.
  virtual Integer FullPageWidth();
  virtual Integer FullPageHeight();
  virtual Integer PrinterIndex();
  virtual TStrings* Printers();
  virtual Integer PixelsPerInchX();
  virtual Integer PixelsPerInchY();
  virtual void SetPrinterIndex(Integer Value);
  virtual void SetCopies(Integer Value);
  virtual void SetOrientation(TPrinterOrientation Value);
  virtual void SetTitle(const String& Value);
  virtual void Abort();
  virtual void BeginDoc();
  virtual void EndDoc();
  virtual void NewPage();
  virtual void GetPrinter(String& ADevice, String& ADriver, String& APort, THandle& ADeviceMode);
  virtual void SetPrinter(const String& ADevice, const String& ADriver, const String& APort, THandle ADeviceMode);
};

// The shared instance that the print services' Print prints to (lives for the whole program).
TVirtualPrinter* SharedVirtualPrinterEh();
