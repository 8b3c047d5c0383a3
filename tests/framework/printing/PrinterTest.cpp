// The printer: settings on a machine without printers, paper sizes, print-to-PDF jobs, and a document
// recorded as metafile pages that is saved, loaded, previewed on a bitmap and printed into a PDF.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "framework/controls/PrintDialogs.h"
#include "framework/graphics/Metafile.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/Classes.h"
#include "tests/framework/printing/PrintingTestUtil.h"

using namespace printing_test;

namespace {

// One page of a document at the reference device's resolution: a frame, a title and a line of text.
void DrawPage(TCanvas* C, int Page, int W, int H) {
  const Integer dpi = C->GetDeviceCaps(LOGPIXELSY);
  C->Pen()->SetColor(clBlack);
  C->Pen()->SetWidth(std::max(1, dpi / 96));
  C->Brush()->SetStyle(bsClear);
  C->Rectangle(dpi / 4, dpi / 4, W - dpi / 4, H - dpi / 4);
  C->Font()->SetName(QStringLiteral("Arial"));
  C->Font()->SetSize(14);
  C->Font()->SetStyle(TFontStyles() << fsBold);
  C->TextOut(dpi / 2, dpi / 2, QStringLiteral("Накладная %1").arg(Page));
  C->Font()->SetSize(10);
  C->Font()->SetStyle(TFontStyles());
  C->TextOut(dpi / 2, dpi, QStringLiteral("Page %1 of 3: Болт М8 — 120 шт.").arg(Page));
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(clRed);
  C->FillRect(TRect(dpi / 2, dpi * 2, dpi * 2, dpi * 2 + dpi / 4));
}

QString PdfText(const QString& File) {
  return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), File, QStringLiteral("-")});
}

}  // namespace

TEST(Printer, PaperSizesAndDeviceModeWithoutPrinters) {
  TPaperSizeInfo a4;
  ASSERT_TRUE(PaperSizeInfo(DMPAPER_A4, a4));
  EXPECT_EQ(a4.Width, 2100);
  EXPECT_EQ(a4.Length, 2970);
  EXPECT_EQ(a4.Name, QStringLiteral("A4"));
  TPaperSizeInfo none;
  EXPECT_FALSE(PaperSizeInfo(DMPAPER_USER, none));
  EXPECT_EQ(PaperCodeOfSize(2970, 2100), DMPAPER_A4);  // either orientation
  EXPECT_EQ(PaperCodeOfSize(1000, 500), DMPAPER_USER);

  TPrinter p;
  p.SetFileName(QString());
  // Settings are kept whatever printers there are.
  p.SetOrientation(poLandscape);
  p.SetCopies(3);
  String dev, drv, port;
  THandle h = 0;
  p.GetPrinter(dev, drv, port, h);
  ASSERT_NE(h, 0u);
  TDeviceMode* dm = DeviceModeOf(h);
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm->dmCopies, 3);
  dm->dmPaperSize = DMPAPER_A5;
  dm->dmFields |= DM_PAPERSIZE;
  p.SetPrinter(dev, drv, port, h);
  // A5 landscape at the PDF resolution: 210 x 148 mm.
  p.SetFileName(QDir::temp().filePath(QStringLiteral("kez-never-written.pdf")));
  EXPECT_EQ(p.DeviceCaps(LOGPIXELSX), 600);
  EXPECT_NEAR(p.DeviceCaps(PHYSICALWIDTH), 4961, 5);
  EXPECT_NEAR(p.DeviceCaps(PHYSICALHEIGHT), 3496, 5);
  EXPECT_EQ(GetDeviceCaps(p.Handle(), LOGPIXELSY), 600);
  EXPECT_EQ(p.PageWidth(), p.DeviceCaps(HORZRES));

  if (p.Printers()->Count() == 0) {
    EXPECT_EQ(p.PrinterIndex(), -1);
    EXPECT_THROW(p.SetPrinterIndex(0), EPrinter);
    TPrinter bare;
    EXPECT_THROW(bare.BeginDoc(), EPrinter);  // no printer and no file
    EXPECT_FALSE(bare.Printing());
  }
  EXPECT_THROW(p.NewPage(), EPrinter);
}

TEST(Printer, AbortedFileJobLeavesNoFile) {
  QTemporaryDir dir;
  TPrinter p;
  p.SetFileName(dir.filePath(QStringLiteral("aborted.pdf")));
  p.BeginDoc();
  EXPECT_TRUE(p.Printing());
  EXPECT_THROW(p.BeginDoc(), EPrinter);
  p.Canvas()->TextOut(100, 100, QStringLiteral("half"));
  p.Abort();
  EXPECT_TRUE(p.Aborted());
  EXPECT_FALSE(p.Printing());
  EXPECT_FALSE(QFile::exists(p.FileName()));

  TPrinter bad;
  bad.SetFileName(dir.filePath(QStringLiteral("no/such/folder/x.pdf")));
  EXPECT_THROW(bad.BeginDoc(), EPrinter);
  EXPECT_FALSE(bad.Printing());
}

TEST(Printer, ThreePageDocumentThroughMetafilesToBitmapAndPdf) {
  QTemporaryDir dir;
  TPrinter printer;
  printer.SetFileName(dir.filePath(QStringLiteral("doc.pdf")));
  printer.SetTitle(QStringLiteral("Три страницы"));
  const Integer pw = printer.PageWidth(), ph = printer.PageHeight();

  // Record three pages referenced to the printer and save them one after another into a file.
  const QString storeFile = dir.filePath(QStringLiteral("pages.bin"));
  {
    TMemoryStream store;
    for (int page = 1; page <= 3; ++page) {
      TMetafile m;
      {
        TMetafileCanvas c(&m, printer.Handle());
        DrawPage(&c, page, pw, ph);
      }
      EXPECT_EQ(m.Width(), pw);
      m.SaveToStream(&store);
    }
    store.SaveToFile(storeFile);
  }
  const QString emfFile = dir.filePath(QStringLiteral("page2.emf"));

  // Load them back in order; preview page 1 on a bitmap.
  TFileStream store(storeFile, fmOpenRead);
  std::vector<std::unique_ptr<TMetafile>> pages;
  for (int page = 1; page <= 3; ++page) {
    pages.push_back(std::make_unique<TMetafile>());
    pages.back()->LoadFromStream(&store);
    const auto texts = pages.back()->Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].Text, QStringLiteral("Накладная %1").arg(page));
  }
  pages[1]->SaveToFile(emfFile);
  TBitmap preview(pw / 6, ph / 6);
  preview.Canvas()->Brush()->SetColor(clWhite);
  preview.Canvas()->FillRect(TRect(0, 0, preview.Width(), preview.Height()));
  preview.Canvas()->StretchDraw(TRect(0, 0, preview.Width(), preview.Height()), pages[0].get());
  preview.SaveToFile(QDir::temp().filePath(QStringLiteral("kez-preview-page1.bmp")));
  preview.Image().save(QDir::temp().filePath(QStringLiteral("kez-preview-page1.png")));
  EXPECT_GT(CountColor(preview.Image(), qRgb(255, 0, 0)), 100);
  EXPECT_GT(CountColor(preview.Image(), qRgb(0, 0, 0), 60), 200);

  // Print: each page at (0, 0) of the printer canvas at its own size.
  printer.BeginDoc();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) printer.NewPage();
    EXPECT_EQ(printer.PageNumber(), i + 1);
    printer.Canvas()->Draw(0, 0, pages[size_t(i)].get());
  }
  printer.EndDoc();
  EXPECT_FALSE(printer.Printing());
  ASSERT_TRUE(QFile::exists(printer.FileName()));

  // ./test.sh installs qpdf, poppler-utils and LibreOffice: a check they would make is not left out quietly.
  for (const char* tool : {"qpdf", "pdftotext", "soffice"})
    EXPECT_TRUE(Have(QString::fromLatin1(tool))) << tool << " missing (scripts/install-deps.sh installs it)";
  if (Have(QStringLiteral("qpdf"))) {
    int code = -1;
    const QString out = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), printer.FileName()}, &code);
    EXPECT_EQ(code, 0) << out.toStdString();
    const QString pagesOut = RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), printer.FileName()});
    EXPECT_EQ(pagesOut.trimmed(), QStringLiteral("3"));
  }
  if (Have(QStringLiteral("pdftotext"))) {
    const QString text = PdfText(printer.FileName());
    for (int page = 1; page <= 3; ++page) {
      EXPECT_TRUE(text.contains(QStringLiteral("Накладная %1").arg(page))) << text.toStdString();
      EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 3: Болт М8 — 120 шт.").arg(page))) << text.toStdString();
    }
  }
  // LibreOffice reads the page's bytes with its text records: as a picture and again as a PDF.
  if (Have(QStringLiteral("soffice"))) {
    const QImage png(SofficeConvert(emfFile, QStringLiteral("png"), dir.path()));
    ASSERT_FALSE(png.isNull()) << "LibreOffice did not open the page";
    png.save(QDir::temp().filePath(QStringLiteral("kez-page2-soffice.png")));
    EXPECT_GT(CountColor(png, qRgb(255, 0, 0), 30), 50);
    const QString pdf = SofficeConvert(emfFile, QStringLiteral("pdf:draw_pdf_Export"), dir.path());
    ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice did not convert the page";
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Накладная 2"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Болт М8"))) << text.toStdString();
  }
}

TEST(Printer, DialogsAnswerFalseWithoutADisplay) {
  ASSERT_TRUE(PrintDialogsHaveNoDisplay());
  TPrintDialog print(nullptr);
  print.SetOptions(TPrintDialogOptions() << poPageNums);
  print.SetMaxPage(5);
  EXPECT_FALSE(print.Execute());
  TPrinterSetupDialog setup(nullptr);
  EXPECT_FALSE(setup.Execute());
}
