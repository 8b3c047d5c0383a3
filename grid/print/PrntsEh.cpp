/*
 * Sends the operations of a print job to the object Printer() returns, looked up afresh in each
 * call, so no pointer to it is cached here. The full page sizes and the pixels per inch are the
 * exception: they are worked out from GetDeviceCaps on the device context. These go through the
 * virtual Handle(), PageWidth() and PageHeight(), so a subclass that overrides those changes the
 * derived values too.
 */
#include "grid/print/PrntsEh.h"

#include "framework/graphics/WinGdi.h"

IMPLEMENT_CLASS(TVirtualPrinter, TObject)

bool TVirtualPrinter::Aborted() { return Printer()->Aborted(); }
TCanvas* TVirtualPrinter::Canvas() { return Printer()->Canvas(); }
TPrinterCapabilities TVirtualPrinter::Capabilities() { return Printer()->Capabilities(); }
TStrings* TVirtualPrinter::Fonts() { return Printer()->Fonts(); }
HDC TVirtualPrinter::Handle() { return Printer()->Handle(); }
Integer TVirtualPrinter::Copies() { return Printer()->Copies(); }
TPrinterOrientation TVirtualPrinter::Orientation() { return Printer()->Orientation(); }
Integer TVirtualPrinter::PageHeight() { return Printer()->PageHeight(); }
Integer TVirtualPrinter::PageWidth() { return Printer()->PageWidth(); }
Integer TVirtualPrinter::PageNumber() { return Printer()->PageNumber(); }
bool TVirtualPrinter::Printing() { return Printer()->Printing(); }
String TVirtualPrinter::Title() { return Printer()->Title(); }
// Doubling the left offset takes the right margin to be equally wide: 4760 printable pixels with
// an offset of 100 give 4960.
Integer TVirtualPrinter::FullPageWidth() { return PageWidth() + 2 * ::GetDeviceCaps(Handle(), PHYSICALOFFSETX); }
Integer TVirtualPrinter::FullPageHeight() { return PageHeight() + 2 * ::GetDeviceCaps(Handle(), PHYSICALOFFSETY); }
Integer TVirtualPrinter::PrinterIndex() { return Printer()->PrinterIndex(); }
TStrings* TVirtualPrinter::Printers() { return Printer()->Printers(); }
// Each axis is asked for separately because a printer may resolve them differently, for example
// 600 by 1200.
Integer TVirtualPrinter::PixelsPerInchX() { return ::GetDeviceCaps(Handle(), LOGPIXELSX); }
Integer TVirtualPrinter::PixelsPerInchY() { return ::GetDeviceCaps(Handle(), LOGPIXELSY); }
void TVirtualPrinter::SetPrinterIndex(Integer Value) { Printer()->SetPrinterIndex(Value); }
void TVirtualPrinter::SetCopies(Integer Value) { Printer()->SetCopies(Value); }
void TVirtualPrinter::SetOrientation(TPrinterOrientation Value) { Printer()->SetOrientation(Value); }
void TVirtualPrinter::SetTitle(const String& Value) { Printer()->SetTitle(Value); }
void TVirtualPrinter::Abort() { Printer()->Abort(); }
void TVirtualPrinter::BeginDoc() { Printer()->BeginDoc(); }
void TVirtualPrinter::EndDoc() { Printer()->EndDoc(); }
void TVirtualPrinter::NewPage() { Printer()->NewPage(); }
void TVirtualPrinter::GetPrinter(String& ADevice, String& ADriver, String& APort, THandle& ADeviceMode) {
  Printer()->GetPrinter(ADevice, ADriver, APort, ADeviceMode);
}
void TVirtualPrinter::SetPrinter(const String& ADevice, const String& ADriver, const String& APort,
                                 THandle ADeviceMode) {
  Printer()->SetPrinter(ADevice, ADriver, APort, ADeviceMode);
}

// The instance is built on the first call and each call returns the same address; callers must not
// delete it.
TVirtualPrinter* SharedVirtualPrinterEh() {
  static TVirtualPrinter Shared;
  return &Shared;
}
