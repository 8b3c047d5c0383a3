// The print dialogs: Qt's dialogs on the global printer's Qt printer, the choice read back into it.
#include "framework/controls/PrintDialogs.h"

#include <QGuiApplication>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

IMPLEMENT_CLASS(TPrintDialog, TCommonDialog)
IMPLEMENT_CLASS(TPrinterSetupDialog, TCommonDialog)

bool PrintDialogsHaveNoDisplay() {
  // Qt gives an empty name until a QGuiApplication exists, so a program without one also counts as
  // having no display.
  const QString p = QGuiApplication::platformName();
  return p == QLatin1String("offscreen") || p == QLatin1String("minimal") || p.isEmpty();
}

// Copies and collation go into the shared Qt printer before the dialog opens, while range and page
// limits go to the dialog itself. The fields are written only after acceptance, so a cancelled
// dialog leaves them as they were.
bool TPrintDialog::Execute() {
  if (PrintDialogsHaveNoDisplay()) return false;  // no display: cancelled
  TPrinter* printer = Printer();
  QPrinter* q = printer->QtPrinter();
  // Zero, the initial value, keeps the copy count the printer already has.
  if (FCopies > 0) q->setCopyCount(FCopies);
  q->setCollateCopies(FCollate);
  QPrintDialog dlg(q);
  QAbstractPrintDialog::PrintDialogOptions o = QAbstractPrintDialog::PrintShowPageSize;
  if (FOptions.Contains(poPageNums)) o |= QAbstractPrintDialog::PrintPageRange;
  if (FOptions.Contains(poSelection)) o |= QAbstractPrintDialog::PrintSelection;
  if (!FOptions.Contains(poDisablePrintToFile)) o |= QAbstractPrintDialog::PrintToFile;
  o |= QAbstractPrintDialog::PrintCollateCopies;
  dlg.setOptions(o);
  // With both limits at 0 no bounds are set. A minimum of 0 with a maximum of 12 gives 1 to 12.
  if (FMaxPage >= FMinPage && FMaxPage > 0) dlg.setMinMax(std::max(1, FMinPage), FMaxPage);
  if (FPrintRange == prPageNums && FFromPage > 0) {
    dlg.setPrintRange(QAbstractPrintDialog::PageRange);
    // The end never falls before the start: from 5 with to left at 0 selects 5 to 5.
    dlg.setFromTo(FFromPage, std::max(FFromPage, FToPage));
  }
  if (!RunDialog(&dlg)) return false;
  printer->ReadFromQtPrinter();
  FCopies = q->copyCount();
  FCollate = q->collateCopies();
  // The page numbers are updated only for a page range; the other choices keep the earlier ones.
  switch (dlg.printRange()) {
    case QAbstractPrintDialog::PageRange:
      FPrintRange = prPageNums;
      FFromPage = dlg.fromPage();
      FToPage = dlg.toPage();
      break;
    case QAbstractPrintDialog::Selection:
      FPrintRange = prSelection;
      break;
    default:
      FPrintRange = prAllPages;
      break;
  }
  // Both conditions must hold: PDF output without a file name does not count as printing to a
  // file.
  FPrintToFile = q->outputFormat() == QPrinter::PdfFormat && !q->outputFileName().isEmpty();
  return true;
}

bool TPrinterSetupDialog::Execute() {
  if (PrintDialogsHaveNoDisplay()) return false;  // no display: cancelled
  TPrinter* printer = Printer();
  QPageSetupDialog dlg(printer->QtPrinter());
  if (!RunDialog(&dlg)) return false;
  printer->ReadFromQtPrinter();
  return true;
}
