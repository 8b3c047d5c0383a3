// The standard preview over a report printer, driven as a user drives it: pages appear while later pages are
// still drawn, paging, zoom, find, copy, save and load, printing a page range through the print dialog into a
// PDF file checked by qpdf and pdftotext.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QCoreApplication>
#include <QDateTime>
#include <QMouseEvent>
#include <QProcess>
#include <QRegularExpression>
#include <QWidget>
#include <QWindow>

#include "framework/controls/Dialogs.h"
#include "framework/controls/Messages.h"
#include "framework/graphics/Clipbrd.h"
#include "framework/graphics/WinGdi.h"
#include "framework/rtl/Math.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/preview/QRPrev.h"
#include "report/core/QRPrnSu.h"
#include "tests/common/PrintServer.h"
#include "tests/common/ProgramLanguage.h"
#include "tests/common/ReportParts.h"
#include "tests/common/ReportPreview.h"
#include "tests/report/core/output/OutputFixture.h"
#include "tests/support/TestDriver.h"

using namespace OutputTest;

namespace {

// The print dialog's page range, chosen as a user does: the pages button, then the first and the last page.
void ChoosePages(TTestDriver& D, TCustomForm* Dlg, const QString& From, const QString& To) {
  D.Click(D.Find<TRadioButton>(Dlg, QStringLiteral("PageNums")));
  D.Find<TEdit>(Dlg, QStringLiteral("FromEdit"))->SetText(From);
  D.Find<TEdit>(Dlg, QStringLiteral("ToEdit"))->SetText(To);
}

QString RunTool(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForFinished(60000) || P.exitCode() != 0) return QString();
  return QString::fromUtf8(P.readAllStandardOutput());
}

bool HasText(TMetafile* M, const QString& Text) {
  if (!M) return false;
  for (const TMetafileText& T : M->Texts())
    if (T.Text.contains(Text)) return true;
  return false;
}

QString Png(const char* Name) { return QDir::temp().filePath(QString::fromLatin1(Name)); }

struct TPreviewFixture {
  TTestDriver D;
  TQRPrinter P{nullptr};
  TQRStandardPreview* F = nullptr;
  TPreviewFixture() {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    F = TQRStandardPreview::CreatePreview(Application, &P);
    F->Show();
    D.ProcessEvents();
  }
  ~TPreviewFixture() {
    if (F && P.Status() != mpBusy) {
      F->Close();
      D.ProcessEvents();
    }
  }
  Integer Shown() const { return F->QRPreview->PageNumber(); }
  TMetafile* ShownPage() const { return F->QRPreview->PreviewImage()->Metafile(); }
  void Search(const QString& Text) {
    D.WhileModal([&] {
      auto* Dlg = D.FindForm<TSearchDlg>();
      ASSERT_NE(Dlg, nullptr);
      D.Type(Dlg->Edit1, Text);
      D.Click(Dlg->SpeedButton2);
    });
    D.Click(F->FindButton);
  }
};

TEST(ReportPreview, ShowsPagesWhileTheRunGoesOnThenPagesZoomsFindsAndCopies) {
  TPreviewFixture X;
  TQRPrinter& P = X.P;
  P.BeginDoc();
  bool SawFirstWhileBusy = false;
  for (Integer N = 1; N <= 300; ++N) {
    P.NewPage();  // stores the previous page; the preview hears of it on this thread's message loop
    DrawPage(P, N);
    if (N == 6) {
      EXPECT_EQ(P.Status(), mpBusy);
      EXPECT_EQ(X.Shown(), 1);
      SawFirstWhileBusy = HasText(X.ShownPage(), QStringLiteral("Страница 1"));
      EXPECT_TRUE(X.F->nextPage->Enabled());
      EXPECT_FALSE(X.F->Print->Enabled());  // only once the document is finished
      EXPECT_TRUE(X.D.SavePng(X.F, Png("kez_report_preview_running.png")));
      // Ctrl+PgDn during the run goes to the page before the one being drawn.
      X.D.KeyClick(X.F->QRPreview, VK_NEXT, TShiftState{ssCtrl});
      EXPECT_EQ(X.Shown(), 5);
      X.D.Click(X.F->FirstPage);
    }
  }
  P.EndDoc();
  X.D.ProcessEvents();
  EXPECT_TRUE(SawFirstWhileBusy);
  EXPECT_EQ(P.PageCount(), 300);
  EXPECT_TRUE(X.F->Print->Enabled());
  EXPECT_FALSE(X.F->CancelButton->Enabled());
  EXPECT_EQ(X.F->StatusBar->Panels()->Items(1)->Text(), QStringLiteral("Page 1 of 300"));

  // Paging.
  X.D.Click(X.F->nextPage);
  X.D.Click(X.F->nextPage);
  EXPECT_EQ(X.Shown(), 3);
  EXPECT_TRUE(HasText(X.ShownPage(), QStringLiteral("Страница 3")));
  X.D.Click(X.F->LastPage);
  EXPECT_EQ(X.Shown(), 300);
  X.D.KeyClick(X.F->QRPreview, VK_HOME);
  EXPECT_EQ(X.Shown(), 1);
  X.D.ExpectInput(QString(), QStringLiteral("abc"));
  X.D.Click(X.F->GotoPageButton);
  EXPECT_EQ(X.Shown(), 1);
  X.D.ExpectInput(QString(), QStringLiteral("150"));
  X.D.Click(X.F->GotoPageButton);
  EXPECT_EQ(X.Shown(), 150);

  // Zoom: 100 %, the menu's 150 %, fit.
  X.D.Click(X.F->Zoom100);
  EXPECT_EQ(X.F->QRPreview->Zoom(), 100);
  EXPECT_EQ(X.F->QRPreview->PreviewImage()->Width(), P.XSize(P.PaperWidthValue()) + 4);
  X.F->ZoomMenuClick(X.D.Find<TComponent>(X.F, QStringLiteral("N150")));
  EXPECT_EQ(X.F->QRPreview->Zoom(), 150);
  EXPECT_EQ(X.F->StatusBar->Panels()->Items(2)->Text(), QStringLiteral("Zoom 150%"));
  X.F->QRPreview->SetZoom(1);
  X.F->QRPreview->SetZoom(2001);
  EXPECT_EQ(X.F->QRPreview->Zoom(), 150);
  X.D.Click(X.F->ZoomFit);
  EXPECT_EQ(X.F->QRPreview->ZoomState(), qrZoomToFit);
  EXPECT_LE(X.F->QRPreview->PreviewImage()->Height(), X.F->QRPreview->ClientHeight());

  // Find a word that only some later pages hold; the result list leads there.
  X.Search(QStringLiteral("фрезеровка"));
  TStrings* Hits = X.F->SearchResultBox->Items();
  ASSERT_EQ(Hits->Count(), 3);
  EXPECT_EQ(Hits->Strings(0), QStringLiteral("Page 97"));
  EXPECT_EQ(Hits->Strings(2), QStringLiteral("Page 291"));
  EXPECT_EQ(X.F->Tabs->ActivePage(), X.F->TabSearchResult);
  X.D.ChooseItem(X.F->SearchResultBox, QStringLiteral("Page 194"));
  EXPECT_EQ(X.Shown(), 194);
  EXPECT_TRUE(HasText(X.ShownPage(), QStringLiteral("фрезеровка")));
  EXPECT_TRUE(X.D.SavePng(X.F, Png("kez_report_preview_found.png")));
  X.Search(QStringLiteral("нет такого слова"));
  ASSERT_EQ(Hits->Count(), 1);
  EXPECT_EQ(Hits->Strings(0), QStringLiteral("No matching text"));
  EXPECT_FALSE(X.F->SearchResultBox->Enabled());

  // Copying puts the shown page on the clipboard (as the platform's clipboard holds pictures: an image).
  X.D.Click(X.F->copybutton);
  TBitmap Copied;
  Copied.Assign(Clipboard());
  EXPECT_EQ(Copied.ToImage().convertToFormat(QImage::Format_ARGB32),
            X.ShownPage()->ToImage().convertToFormat(QImage::Format_ARGB32));
  EXPECT_EQ(Copied.Width(), X.ShownPage()->Width());
}

TEST(ReportPreview, SavesAndLoadsAndRefusesDamagedFiles) {
  TPreviewFixture X;
  MakeDocument(X.P, 20, true);
  X.D.ProcessEvents();
  const std::vector<QByteArray> Pages = PageBytes(X.P);
  const QString Name = QDir::tempPath() + QStringLiteral("/kez-preview-saved.QRP");
  QFile::remove(Name);
  X.F->SaveAs(QDir::tempPath() + QStringLiteral("/kez-preview-saved"), 1);  // the extension comes from the filter
  ASSERT_TRUE(QFile::exists(Name));

  // A file held open elsewhere is left alone.
  {
    const QByteArray Saved = FileBytes(Name);
    TFileStream Holder(Name, fmOpenRead | fmShareExclusive);
    X.D.ExpectMessageBox(QStringLiteral("The file is read-only or in use - save abandoned."), QString(), IDOK);
    X.F->SaveAs(Name, 1);
    EXPECT_TRUE(X.D.AllExpectationsMet());
    EXPECT_EQ(FileBytes(Name), Saved);
  }

  // An extension nothing handles: the user is told and offered the saved-report file.
  const QString Odd = QDir::tempPath() + QStringLiteral("/kez-preview-odd.xyz");
  const QString OddQrp = QDir::tempPath() + QStringLiteral("/kez-preview-odd.QRP");
  QFile::remove(OddQrp);
  X.D.ExpectMessageBox(QString(), QString(), IDYES);
  X.F->SaveAs(Odd, 1);
  EXPECT_TRUE(X.D.AllExpectationsMet());
  EXPECT_FALSE(QFile::exists(Odd));
  EXPECT_EQ(FileBytes(OddQrp), FileBytes(Name));

  TQRPrinter Other(nullptr);
  TQRStandardPreview* G = TQRStandardPreview::CreatePreview(Application, &Other);
  G->Show();
  G->LoadFrom(Name);
  X.D.ProcessEvents();
  EXPECT_EQ(Other.PageCount(), 20);
  EXPECT_EQ(PageBytes(Other), Pages);
  EXPECT_EQ(G->StatusBar->Panels()->Items(1)->Text(), QStringLiteral("Page 1 of 20"));
  EXPECT_TRUE(G->Print->Enabled());

  // A damaged file changes nothing in the open preview.
  const QString Bad = QDir::tempPath() + QStringLiteral("/kez-preview-bad.QRP");
  WriteFile(Bad, FileBytes(Name).left(3000));
  EXPECT_THROW(G->LoadFrom(Bad), EQRError);
  EXPECT_EQ(Other.PageCount(), 20);
  EXPECT_EQ(PageBytes(Other), Pages);
  X.D.ExpectMessageBox(QStringLiteral("File does not exist"), QString(), IDOK);
  G->LoadFrom(QDir::tempPath() + QStringLiteral("/kez-no-such.QRP"));
  G->Close();
  X.D.ProcessEvents();
  for (const QString& F : {Name, OddQrp, Bad}) QFile::remove(F);
  QRReportLoaded = false;
}

TEST(ReportPreview, PrintsAPageRangeChosenInThePrintDialogToPdf) {
  TPreviewFixture X;
  MakeDocument(X.P, 5);
  X.D.ProcessEvents();
  const QString Pdf = QDir::tempPath() + QStringLiteral("/kez-preview-pages-2-3.pdf");
  QFile::remove(Pdf);
  X.D.WhileModal([&] {
    TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    ChoosePages(X.D, Dlg, QStringLiteral("2"), QStringLiteral("3"));
    auto* ToFile = X.D.Find<TCheckBox>(Dlg, QStringLiteral("PrintToFileBox"));
    if (!ToFile->Checked()) X.D.Click(ToFile);
    X.D.Find<TEdit>(Dlg, QStringLiteral("FileEdit"))->SetText(Pdf);
    EXPECT_TRUE(X.D.SavePng(Dlg, Png("kez_report_print_dialog.png")));
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
  });
  X.D.Click(X.F->PrintSetup);
  EXPECT_EQ(X.P.FirstPage(), 2);
  EXPECT_EQ(X.P.LastPage(), 3);
  X.D.Click(X.F->Print);
  Printer()->SetFileName(QString());
  ASSERT_TRUE(QFile::exists(Pdf));
  EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf}).isEmpty());
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(QStringLiteral("Страница 2")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Страница 3")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Строка 8 страницы 3")));
  EXPECT_FALSE(Text.contains(QStringLiteral("Страница 1")));
  EXPECT_FALSE(Text.contains(QStringLiteral("Страница 4")));
  EXPECT_EQ(X.P.FirstPage(), 0);
  QFile::remove(Pdf);
}

TEST(ReportPrintDialog, FlagsFollowTheOptions) {
  TQRPrintDialog D(nullptr);
  D.SetOptions(TPrintDialogOptions{poPageNums, poWarning});
  EXPECT_EQ(D.DialogFlags(), 0x103004u);
  D.SetPrintRange(prPageNums);
  D.SetCollate(1);
  EXPECT_EQ(D.DialogFlags(), 0x103016u);
  TDeviceMode M;
  M.dmDuplex = 1;
  D.ReadDeviceMode(M);
  EXPECT_FALSE(D.Duplex());
  M.dmDuplex = 2;
  D.ReadDeviceMode(M);
  EXPECT_TRUE(D.Duplex());
  EXPECT_EQ(D.DuplexCode(), 2);
}

// The print dialog and the window shown while printing speak the program's language: in Russian no English word is
// left in them but "OK", in English they keep their English texts.
TEST(ReportPrintDialog, SpeaksTheProgramsLanguage) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  for (const bool Russian : {true, false}) {
    SCOPED_TRACE(Russian ? "Russian" : "English");
    TProgramLanguage Language(Russian);
    QStringList Texts;
    D.WhileModal([&] {
      TCustomForm* Dlg = D.FindForm(QStringLiteral("QRPrintDialog"));
      ASSERT_NE(Dlg, nullptr);
      Texts << Dlg->Caption();
      for (TComponent* C : Dlg->ComponentList())
        if (auto* Control = dynamic_cast<TControl*>(C);
            Control && !dynamic_cast<TCustomEdit*>(C) && !dynamic_cast<TCustomComboBox*>(C))
          Texts << D.CaptionOf(Control);
      D.Click(D.Find<TButton>(Dlg, QStringLiteral("CancelButton")));
    });
    TQRPrintDialog Dialog(nullptr);
    Dialog.SetOptions(TPrintDialogOptions{poPageNums, poWarning});
    EXPECT_FALSE(Dialog.Execute());
    TQRProgressForm Progress(nullptr);
    Texts << Progress.Caption() << Progress.CancelButton->Caption();
    const QStringList Want = Russian ? QStringList{QStringLiteral("Печать"),    QStringLiteral("Принтер"),
                                                   QStringLiteral("Копии"),     QStringLiteral("Разобрать по копиям"),
                                                   QStringLiteral("Страницы"),  QStringLiteral("Отмена"),
                                                   QStringLiteral("Ход печати")}
                                     : QStringList{QStringLiteral("Print"),
                                                   QStringLiteral("Printer"),
                                                   QStringLiteral("Copies"),
                                                   QStringLiteral("Collate"),
                                                   QStringLiteral("Pages"),
                                                   QStringLiteral("Cancel"),
                                                   QStringLiteral("Printing progress")};
    for (const QString& W : Want) EXPECT_TRUE(Texts.contains(W)) << W.toStdString();
    for (const QString& T : Texts) {
      EXPECT_FALSE(Russian && T != QStringLiteral("OK") && T.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))))
          << T.toStdString();
    }
  }
}

// The preview, its find dialog and its save dialog's file kinds speak the program's language: English by default,
// Russian with no Latin word left but the file kinds once the program runs in Russian.
TEST(ReportPreview, SpeaksTheProgramsLanguage) {
  for (const bool Russian : {false, true}) {
    SCOPED_TRACE(Russian ? "Russian" : "English");
    TProgramLanguage Language(Russian);
    TPreviewFixture X;
    MakeDocument(X.P, 3, true);
    X.D.ProcessEvents();
    QStringList Texts{X.F->Caption(), X.F->StatusBar->Panels()->Items(1)->Text(),
                      X.F->StatusBar->Panels()->Items(2)->Text(), X.F->TabThumbs->Caption(),
                      X.F->TabSearchResult->Caption()};
    for (Integer I = 0; I < X.F->ToolBar1->ButtonCount(); ++I)
      Texts << X.F->ToolBar1->Buttons(I)->Caption() << X.F->ToolBar1->Buttons(I)->Hint();
    X.D.WhileModal([&] {
      auto* Dlg = X.D.FindForm<TSearchDlg>();
      ASSERT_NE(Dlg, nullptr);
      Texts << Dlg->Caption() << Dlg->Label1->Caption() << Dlg->CheckBox1->Caption() << Dlg->SpeedButton2->Caption()
            << Dlg->SpeedButton1->Caption();
      X.D.Click(Dlg->SpeedButton1);
    });
    X.D.Click(X.F->FindButton);
    // The file kinds without their patterns ("(*.PDF)|*.PDF").
    for (String Kind : QRExportFilterLibrary()->SaveDialogFilterString().split(u'|'))
      if (!Kind.startsWith(u'*')) Texts << Kind.remove(QRegularExpression(QStringLiteral(" \\(\\*\\.\\w+\\)$")));
    const QStringList Want = Russian ? QStringList{QStringLiteral("Предварительный просмотр: "),
                                                   QStringLiteral("Страница 1 из 3"),
                                                   QStringLiteral("Целиком"),
                                                   QStringLiteral("Поиск текста"),
                                                   QStringLiteral("&Закрыть"),
                                                   QStringLiteral("Сохранённый отчёт")}
                                     : QStringList{QStringLiteral("Report Preview : "),
                                                   QStringLiteral("Page 1 of 3"),
                                                   QStringLiteral("Fit"),
                                                   QStringLiteral("Search for Text"),
                                                   QStringLiteral("&Close"),
                                                   QStringLiteral("VadidOro report file")};
    for (const QString& W : Want) EXPECT_TRUE(Texts.contains(W)) << W.toStdString();
    if (!Russian) continue;
    const QRegularExpression Latin(QStringLiteral("[A-Za-z]+"));
    const QStringList FileKinds = {"PDF", "XLSX", "HTML", "ZUZ", "XML"};
    for (const QString& T : Texts)
      for (auto It = Latin.globalMatch(T); It.hasNext();) {
        const String Word = It.next().captured();
        EXPECT_TRUE(FileKinds.contains(Word)) << Word.toStdString() << " in " << T.toStdString();
      }
  }
}

}  // namespace

#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"

namespace {
// A report of numbered records, about 40 to a page.
struct TNumberReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = nullptr;
  Int64 Rec = 0, Records = 0;
  explicit TNumberReport(Int64 ARecords) : Records(ARecords) {
    R = new TVadidOro(Owner.get());
    R->SetShowProgress(false);
    R->SetReportTitle(QStringLiteral("Ведомость"));
    R->Functions()->AddFunction(QStringLiteral("REC"), QStringLiteral("0"));
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(60);
    auto* E = new TQRExpr(Owner.get());
    E->SetParent(Detail);
    E->Size()->SetUnits(Native);
    E->Size()->SetWidth(900);
    E->SetExpression(QStringLiteral("'Запись ' + STR(REC)"));
    R->OnNeedData = [this](TObject*, bool& More) {
      More = Rec < Records;
      if (More) ++Rec;
      TQREvEnvironment::SetIntegerConstant(R->Functions()->GetConstant(QStringLiteral("REC")), Rec);
    };
  }
};

// The report's own preview: the standard form opens before the run, shows page 1 while later pages are
// generated, and closing it ends the report's preview loop and frees the form.
TEST(ReportPreview, ReportPreviewShowsTheFirstPageDuringTheRun) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TNumberReport N(2000);
  bool Checked = false;
  N.R->OnEndPage = [&](TCustomVadidOro* R) {
    if (R->PageNumber() != 4) return;
    auto* F = D.FindForm<TQRStandardPreview>();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(R->QRPrinter()->Status(), mpBusy);
    EXPECT_EQ(F->QRPreview->PageNumber(), 1);
    EXPECT_TRUE(HasText(F->QRPreview->PreviewImage()->Metafile(), QStringLiteral("Запись 1")));
    EXPECT_EQ(F->Caption(), QStringLiteral("Report Preview : Ведомость"));
    Checked = true;
  };
  // Once the run has finished (checked from the message loop, without holding up the run), page to the end
  // and close the preview.
  bool Done = false;
  WhenPreviewReady(D, [&](TQRStandardPreview* F) {
    EXPECT_GT(N.R->QRPrinter()->PageCount(), 30);
    D.Click(F->LastPage);
    EXPECT_TRUE(HasText(F->QRPreview->PreviewImage()->Metafile(), QStringLiteral("Запись 2000")));
    D.Click(F->ExitButton);
    Done = true;
  });
  N.R->Preview();  // returns once the preview is closed
  EXPECT_TRUE(Checked);
  EXPECT_TRUE(Done);
  D.ProcessEvents();
  EXPECT_EQ(D.FindForm<TQRStandardPreview>(), nullptr);
  EXPECT_TRUE(N.R->Available());
  if (N.R->QRPrinter()) {
    EXPECT_FALSE(N.R->QRPrinter()->ShowingPreview());
  }
}
}  // namespace

namespace {
// Replaying a prepared report's pages 3 to 5 with the progress window: the PDF holds those pages, and the
// printer's client is the preview again afterwards (the progress window is gone).
TEST(ReportPrinter, ReplaysARangeWithProgressAndGivesTheClientBack) {
  TNumberReport N(400);
  N.R->SetShowProgress(true);
  N.R->Prepare();
  TQRPrinter* P = N.R->QRPrinter();
  ASSERT_NE(P, nullptr);
  ASSERT_GE(P->PageCount(), 6);
  std::unique_ptr<TMetafile> Third(P->GetPage(3)), Sixth(P->GetPage(6));
  auto FirstRecord = [](TMetafile* M) {
    for (const TMetafileText& T : M->Texts())
      if (T.Text.startsWith(QStringLiteral("Запись "))) return T.Text;
    return QString();
  };
  const QString OnThird = FirstRecord(Third.get()), OnSixth = FirstRecord(Sixth.get());
  TForm F(nullptr, 0);
  auto* V = new TQRPreview(&F);
  V->SetParent(&F);
  F.Show();
  V->SetQRPrinter(P);
  const QString Pdf = QDir::tempPath() + QStringLiteral("/kez-replay-3-5.pdf");
  QFile::remove(Pdf);
  Printer()->SetFileName(Pdf);
  N.R->PrinterSettings()->FirstPage = 3;
  N.R->PrinterSettings()->LastPage = 5;
  P->Print();
  Printer()->SetFileName(QString());
  EXPECT_EQ(P->Client(), V);
  EXPECT_EQ(N.R->PrinterSettings()->FirstPage, 0);
  EXPECT_EQ(P->Progress(), 100);
  ASSERT_TRUE(QFile::exists(Pdf));
  EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf}).isEmpty());
  EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Pdf}).trimmed(), QStringLiteral("3"));
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(OnThird + QStringLiteral("\n"))) << OnThird.toStdString();
  EXPECT_FALSE(Text.contains(OnSixth + QStringLiteral("\n"))) << OnSixth.toStdString();
  V->SetQRPrinter(nullptr);
  QFile::remove(Pdf);
}
}  // namespace

namespace {
// A report that shows only its first pages in the preview stops generating once they have arrived.
TEST(ReportPreview, StopsTheRunAtPagesInPreview) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TNumberReport N(2000);
  N.R->SetPagesInPreview(3);
  Integer Pages = 0;
  std::function<void()> WhenDone = [&] {
    auto* F = D.FindForm<TQRStandardPreview>();
    if (!F || !N.R->QRPrinter() || N.R->QRPrinter()->Status() == mpBusy) {
      D.Later(20, WhenDone);
      return;
    }
    Pages = N.R->QRPrinter()->PageCount();
    D.Click(F->ExitButton);
  };
  D.Later(20, WhenDone);
  N.R->Preview();
  D.ProcessEvents();
  EXPECT_GE(Pages, 3);
  EXPECT_LE(Pages, 4);  // the page under way when the third arrived
}
}  // namespace

namespace {
// Arrow keys scroll the page and move to the neighbouring page at its ends.
TEST(ReportPreview, ArrowKeysScrollAcrossPages) {
  TPreviewFixture X;
  MakeDocument(X.P, 3);
  X.D.ProcessEvents();
  X.D.Click(X.F->Zoom100);
  X.D.Click(X.F->nextPage);
  ASSERT_EQ(X.Shown(), 2);
  TControlScrollBar* V = X.F->QRPreview->VertScrollBar();
  ASSERT_GT(V->Range(), X.F->QRPreview->ClientHeight());  // the page is taller than the window
  X.D.KeyClick(X.F->QRPreview, VK_DOWN);
  EXPECT_EQ(V->Position(), V->Increment());
  X.D.KeyClick(X.F->QRPreview, VK_UP);
  X.D.KeyClick(X.F->QRPreview, VK_UP);  // at the top: the bottom of page 1
  EXPECT_EQ(X.Shown(), 1);
  EXPECT_GT(V->Position(), 0);
  X.D.KeyClick(X.F->QRPreview, VK_END);
  EXPECT_EQ(X.Shown(), 3);
  X.D.KeyClick(X.F->QRPreview, VK_PRIOR);
  EXPECT_EQ(X.Shown(), 2);
}
}  // namespace

namespace {
// The report's printer setup: an accepted dialog's page range and copies go into the report's settings and Tag
// says 0; a cancelled one changes nothing and says 1.
TEST(ReportPrinterSetup, AcceptedChoicesAreKeptCancelLeavesAll) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TNumberReport N(100);
  N.R->PrinterSettings()->Copies = 2;
  D.WhileModal([&] {
    TCustomForm* Dlg = D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    EXPECT_EQ(D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->Text(), QStringLiteral("2"));
    ChoosePages(D, Dlg, QStringLiteral("2"), QStringLiteral("5"));
    D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->SetText(QStringLiteral("3"));
    EXPECT_TRUE(D.Find<TRadioButton>(Dlg, QStringLiteral("PortraitButton"))->Checked()) << "the report's own";
    D.Click(D.Find<TRadioButton>(Dlg, QStringLiteral("LandscapeButton")));
    D.Click(D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
  });
  N.R->PrinterSetup();
  EXPECT_EQ(N.R->Tag(), 0);
  // The orientation chosen is the report's page's from now on (its next run lays the pages out so).
  EXPECT_EQ(N.R->Page()->Orientation(), poLandscape);
  EXPECT_EQ(N.R->PrinterSettings()->Orientation, poLandscape);
  EXPECT_EQ(N.R->UserPrinterSettings->Orientation, poLandscape);
  EXPECT_EQ(N.R->PrinterSettings()->FirstPage, 2);
  EXPECT_EQ(N.R->PrinterSettings()->LastPage, 5);
  EXPECT_EQ(N.R->PrinterSettings()->Copies, 3);
  EXPECT_EQ(N.R->UserPrinterSettings->FirstPage, 2);
  EXPECT_EQ(N.R->UserPrinterSettings->LastPage, 5);
  EXPECT_EQ(N.R->UserPrinterSettings->Copies, 3);

  D.WhileModal([&] {
    TCustomForm* Dlg = D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    D.Click(D.Find<TRadioButton>(Dlg, QStringLiteral("AllPages")));
    D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->SetText(QStringLiteral("7"));
    EXPECT_TRUE(D.Find<TRadioButton>(Dlg, QStringLiteral("LandscapeButton"))->Checked());
    D.Click(D.Find<TRadioButton>(Dlg, QStringLiteral("PortraitButton")));
    D.Click(D.Find<TButton>(Dlg, QStringLiteral("CancelButton")));
  });
  N.R->PrinterSetup();
  EXPECT_EQ(N.R->Tag(), 1);
  EXPECT_EQ(N.R->PrinterSettings()->FirstPage, 2);
  EXPECT_EQ(N.R->PrinterSettings()->Copies, 3);
  EXPECT_EQ(N.R->Page()->Orientation(), poLandscape);

  // And back upright.
  D.WhileModal([&] {
    TCustomForm* Dlg = D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    D.Click(D.Find<TRadioButton>(Dlg, QStringLiteral("PortraitButton")));
    D.Click(D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
  });
  N.R->PrinterSetup();
  EXPECT_EQ(N.R->Tag(), 0);
  EXPECT_EQ(N.R->Page()->Orientation(), poPortrait);
}
}  // namespace

namespace {
struct TReportPreviewFixture {
  TTestDriver D;
  TNumberReport N{300};
  TQRStandardPreview* F = nullptr;
  TReportPreviewFixture() { D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); }; }
  void Open() {
    N.R->Prepare();
    ASSERT_NE(N.R->QRPrinter(), nullptr);
    F = TQRStandardPreview::CreatePreview(Application, N.R->QRPrinter());
    F->Show();
    D.ProcessEvents();
  }
  ~TReportPreviewFixture() {
    if (F) {
      F->Close();
      D.ProcessEvents();
    }
  }
};

// The window takes its style, panes, zoom and place from the report, or from the report's preview controller
// when it has one (which also hides buttons and border icons).
TEST(ReportPreview, TakesItsWindowFromTheReportOrItsController) {
  {
    TReportPreviewFixture X;
    X.N.R->SetPrevShowThumbs(false);
    X.N.R->SetPrevShowSearch(false);
    X.N.R->SetPrevInitialZoom(qrZoomToWidth);
    X.N.R->SetPreviewInitialState(wsNormal);
    X.N.R->SetPreviewLeft(30);
    X.N.R->SetPreviewTop(40);
    X.N.R->SetPreviewWidth(900);
    X.N.R->SetPreviewHeight(650);
    X.Open();
    EXPECT_FALSE(X.F->Tabs->Visible());
    EXPECT_FALSE(X.F->FindButton->Visible());
    EXPECT_EQ(X.F->QRPreview->ZoomState(), qrZoomToWidth);
    EXPECT_TRUE(X.F->ZoomToWidth->Down());
    EXPECT_EQ(X.F->FormStyle(), fsNormal);
    EXPECT_EQ(X.F->WindowState(), wsNormal);
    EXPECT_EQ(X.F->Width(), 900);
    EXPECT_EQ(X.F->Height(), 650);
    EXPECT_EQ(X.F->Caption(), QStringLiteral("Report Preview : Ведомость"));
    EXPECT_TRUE(X.D.SavePng(X.F, Png("kez_report_preview_narrow.png")));
  }
  {
    TReportPreviewFixture X;
    auto* C = new TQRPreviewController(X.N.Owner.get());
    C->ShowPrintButton = false;
    C->ShowFindButton = false;
    C->ShowMaximise = false;
    C->PrevInitZoom = qrZoom100;
    C->PrevInitState = wsNormal;
    C->PrevWinStyle = fsStayOnTop;
    C->prevInitWidth = 820;
    C->prevInitHeight = 600;
    X.N.R->PreviewSetup = C;
    X.N.R->SetPrevShowThumbs(false);  // the controller's flags win
    X.Open();
    EXPECT_TRUE(X.F->Tabs->Visible());
    EXPECT_TRUE(X.F->TabThumbs->TabVisible());
    EXPECT_FALSE(X.F->TabSearchResult->TabVisible());
    EXPECT_FALSE(X.F->Print->Visible());
    EXPECT_TRUE(X.F->PrintSetup->Visible());
    EXPECT_TRUE(X.F->Zoom100->Down());
    EXPECT_EQ(X.F->QRPreview->Zoom(), 100);
    EXPECT_EQ(X.F->FormStyle(), fsStayOnTop);
    EXPECT_FALSE(X.F->BorderIcons().Contains(biMaximize));
    EXPECT_TRUE(X.F->BorderIcons().Contains(biMinimize));
    EXPECT_EQ(X.F->Width(), 820);
  }
}

// Each command is offered to the report first: a handler that takes it replaces the command, one that leaves it
// lets it run. Opening and closing are announced with empty texts.
TEST(ReportPreview, CommandsAreOfferedToTheReportFirst) {
  std::vector<std::pair<TStandPrevEventType, QString>> Log;
  TObject* SenderSeen = nullptr;
  {
    TReportPreviewFixture X;
    X.N.R->OnStandPrevEvent = [&](TObject* Sender, TStandPrevEventType T, const String& Text, bool& Handled) {
      SenderSeen = Sender;
      Log.emplace_back(T, Text);
      Handled = T == spCopy || T == spPrintSetup || T == spSave;
    };
    X.Open();
    Clipboard()->SetAsText(QStringLiteral("before"));
    X.D.Click(X.F->copybutton);  // taken: the clipboard keeps its text
    EXPECT_EQ(Clipboard()->AsText(), QStringLiteral("before"));
    X.D.Click(X.F->PrintSetup);  // taken: no print dialog (a modal dialog would fail the test driver)
    X.D.Click(X.F->SaveReport);  // taken: no save dialog
    X.N.R->UserCancel = false;
    X.F->CancelButtonClick(X.F);  // left to the preview: the report is asked to stop
    EXPECT_TRUE(X.N.R->UserCancel);
    EXPECT_EQ(SenderSeen, X.F);
  }
  const std::vector<std::pair<TStandPrevEventType, QString>> Expected = {
      {spOpen, QString()},           {spCopy, QStringLiteral("Copy")}, {spPrintSetup, QStringLiteral("PrintSetup")},
      {spSave, QStringLiteral("Save")}, {spCancel, QStringLiteral("Cancel")}, {spClose, QString()}};
  EXPECT_EQ(Log, Expected);
}

// With preview links, the mouse over a printed item of the shown page is reported with that item, leaving it
// with none, and a click on it as a click; without links nothing is reported.
TEST(ReportPreview, MouseOverPrintedItemsIsReportedToTheReport) {
  TReportPreviewFixture X;
  X.N.R->UsePreviewLinks = true;
  X.N.R->SetPrevInitialZoom(qrZoomOther);
  auto* E = dynamic_cast<TQRExpr*>(X.N.Owner->Components(X.N.Owner->ComponentCount() - 1));
  ASSERT_NE(E, nullptr);
  E->SetName(QStringLiteral("RecordText"));
  E->SetActiveInPreview(true);
  std::vector<std::pair<TStandPrevMouseEventType, QString>> Log;
  X.N.R->onStandPrevMouseEvent = [&](TObject*, TStandPrevMouseEventType T, TPageItemRec* Item) {
    Log.emplace_back(T, Item ? Item->textcontent : QString());
  };
  X.Open();
  ASSERT_EQ(X.F->QRPreview->Zoom(), 100);
  X.D.Click(X.F->nextPage);
  ASSERT_EQ(X.F->QRPreview->PageNumber(), 2);
  TQRLinkPage* Page = X.N.R->PageLinkInfoList()->getPageRec(2);
  ASSERT_NE(Page, nullptr);
  ASSERT_GT(Page->linkitems()->Count(), 3);
  TPageItemRec* Item = Page->getItemRec(3);
  const TPoint Inside(Integer(Item->left + Item->width / 2), Integer(Item->top + Item->height / 2));
  TQRPreviewImage* Image = X.F->QRPreview->PreviewImage();
  X.D.MouseMove(Image, Inside);
  X.D.MouseMove(Image, TPoint(5, 5));
  X.D.MouseDown(Image, Inside);
  X.D.MouseUp(Image, Inside);
  const std::vector<std::pair<TStandPrevMouseEventType, QString>> Expected = {
      {meMouseOver, Item->textcontent}, {meMouseOut, QString()}, {meMouseClick, Item->textcontent}};
  ASSERT_GE(Log.size(), 3u);
  // Moves the driver adds on its way in are mouse-overs of the same item.
  std::vector<std::pair<TStandPrevMouseEventType, QString>> Distinct;
  for (const auto& L : Log)
    if (Distinct.empty() || Distinct.back() != L) Distinct.push_back(L);
  EXPECT_EQ(Distinct, Expected);

  Log.clear();
  X.N.R->UsePreviewLinks = false;
  X.D.MouseMove(Image, Inside);
  EXPECT_TRUE(Log.empty());
}

// Both previews tell OnPreviewShowing once, when the run has made every page and before the window is closed.
TEST(ReportPreview, PreviewShowingComesOnceTheRunIsDone) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  for (bool Modal : {false, true}) {
    SCOPED_TRACE(Modal ? "modal" : "modeless");
    TNumberReport N(300);
    std::vector<Integer> Told;  // page count at each call, -1 while the run was still going
    bool Closed = false;
    N.R->OnPreviewShowing = [&](TCustomVadidOro* R) {
      Told.push_back(R->QRPrinter()->Status() == mpFinished ? R->QRPrinter()->PageCount() : -1);
      EXPECT_FALSE(Closed);
    };
    auto Close = [&](TQRStandardPreview* F) {
      D.Click(F->ExitButton);
      Closed = true;
    };
    if (Modal) {
      D.WhileModal([&] {
        auto* F = D.FindForm<TQRStandardPreview>();
        ASSERT_NE(F, nullptr);
        Close(F);
      });
      N.R->PreviewModal();
    } else {
      WhenPreviewReady(D, Close);
      N.R->Preview();
    }
    EXPECT_TRUE(Closed);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_GT(Told[0], 3);
    D.ProcessEvents();
  }
}

// The print-setup button runs the report's own printer setup: accepted, the choices reach the report printer
// (range, copies) and the report's settings; cancelled, nothing changes.
TEST(ReportPreview, PrintSetupRunsTheReportsRoutine) {
  TReportPreviewFixture X;
  X.Open();
  TQRPrinter* P = X.N.R->QRPrinter();
  X.D.WhileModal([&] {
    TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    ChoosePages(X.D, Dlg, QStringLiteral("2"), QStringLiteral("4"));
    X.D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->SetText(QStringLiteral("2"));
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
  });
  X.D.Click(X.F->PrintSetup);
  EXPECT_EQ(X.N.R->Tag(), 0);
  EXPECT_EQ(P->FirstPage(), 2);
  EXPECT_EQ(P->LastPage(), 4);
  EXPECT_EQ(P->Copies(), 2);
  EXPECT_EQ(X.N.R->PrinterSettings()->FirstPage, 2);
  EXPECT_EQ(X.N.R->PrinterSettings()->LastPage, 4);
  EXPECT_EQ(X.N.R->PrinterSettings()->Copies, 2);

  X.D.WhileModal([&] {
    TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    X.D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->SetText(QStringLiteral("5"));
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("CancelButton")));
  });
  X.D.Click(X.F->PrintSetup);
  EXPECT_EQ(X.N.R->Tag(), 1);
  EXPECT_EQ(P->Copies(), 2);
  EXPECT_EQ(P->LastPage(), 4);
  X.N.R->PrinterSettings()->FirstPage = 0;
  X.N.R->PrinterSettings()->LastPage = 0;
}

// A click that waits among the window's messages, as the window system delivers it: a press and a release at the
// middle of Control, handled at the program's next turn of its message loop.
void PostClick(TControl* Control) {
  QWindow* Window = static_cast<QWidget*>(GetParentForm(Control)->Handle())->window()->windowHandle();
  ASSERT_NE(Window, nullptr);
  const TRect R = Control->ClientToScreen(Control->ClientRect());
  const QPointF Global(R.CenterPoint().X, R.CenterPoint().Y);
  const QPointF Local = Window->mapFromGlobal(Global.toPoint());
  QCoreApplication::postEvent(Window, new QMouseEvent(QEvent::MouseButtonPress, Local, Global, Qt::LeftButton,
                                                      Qt::LeftButton, Qt::NoModifier));
  QCoreApplication::postEvent(Window, new QMouseEvent(QEvent::MouseButtonRelease, Local, Global, Qt::LeftButton,
                                                      Qt::NoButton, Qt::NoModifier));
}

// The first record on each printed page.
std::vector<Integer> FirstRecords(const std::vector<PrintServer::TPage>& Pages) {
  static const QRegularExpression Record(QStringLiteral("Запись (\\d+)"));
  std::vector<Integer> Out;
  for (const PrintServer::TPage& P : Pages) {
    const QRegularExpressionMatch M = Record.match(P.Text);
    Out.push_back(M.hasMatch() ? M.captured(1).toInt() : 0);
  }
  return Out;
}

// "Print" clicked the moment the print dialog closes, before the preview has taken the dialog's choice, prints
// with the whole choice once it is taken: pages 2 to 3 in two collated copies (2 3 2 3, on the tests' printer,
// which makes copies only when they are collated). The next print, after a cancelled dialog, is the whole report
// in the two collated copies: the page range went with the print it was chosen for.
TEST(ReportPreview, PrintClickedAsTheDialogClosesPrintsTheWholeChoice) {
  const QByteArray OldServer = qgetenv("CUPS_SERVER");
  const bool HadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
  REQUIRE_PRINT_SERVER();
  auto Restore = ScopeGuard([&] {
    if (HadServer)
      PrintServer::Use(OldServer);
    else
      qunsetenv("CUPS_SERVER");
    Printer()->Refresh();
  });
  Printer()->Refresh();
  const Integer Queue = Printer()->Printers()->IndexOf(QString::fromLatin1(PrintServer::Queue));
  ASSERT_GE(Queue, 0);
  Printer()->SetPrinterIndex(Queue);
  TReportPreviewFixture X;
  const QString Title = QStringLiteral("Ведомость %1").arg(QDateTime::currentMSecsSinceEpoch());
  X.N.R->SetReportTitle(Title);
  X.N.R->PrinterSettings()->PrinterIndex = Queue;
  X.N.R->BeforePrint = [&](TCustomVadidOro*, bool&) { X.N.Rec = 0; };
  X.Open();
  TQRPrinter* P = X.N.R->QRPrinter();
  ASSERT_GE(P->PageCount(), 4);
  std::vector<Integer> Shown;
  for (Integer Page = 1; Page <= P->PageCount(); ++Page) {
    std::unique_ptr<TMetafile> M(P->GetPage(Page));
    ASSERT_NE(M, nullptr);
    Integer First = 0;
    for (const TMetafileText& T : M->Texts())
      if (First == 0 && T.Text.startsWith(QStringLiteral("Запись "))) First = T.Text.mid(7).trimmed().toInt();
    Shown.push_back(First);
  }

  auto PrintedAfter = [&](int Before) {
    const int Job = PrintServer::WaitJobAfter(Before, Title);
    EXPECT_NE(Job, 0) << "nothing was printed";
    return Job ? FirstRecords(PrintServer::ReadPdf(PrintServer::JobFile(Job))) : std::vector<Integer>();
  };

  int Before = PrintServer::LastJob();
  X.D.WhileModal([&] {
    TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    ChoosePages(X.D, Dlg, QStringLiteral("2"), QStringLiteral("3"));
    X.D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->SetText(QStringLiteral("2"));
    auto* Collate = X.D.Find<TCheckBox>(Dlg, QStringLiteral("CollateBox"));
    if (!Collate->Checked()) X.D.Click(Collate);
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
    PostClick(X.F->Print);
  });
  X.D.Click(X.F->PrintSetup);
  X.D.ProcessEvents(100);
  EXPECT_EQ(PrintedAfter(Before), (std::vector<Integer>{Shown[1], Shown[2], Shown[1], Shown[2]}));

  Before = PrintServer::LastJob();
  X.D.WhileModal([&] {
    TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("CancelButton")));
  });
  X.D.Click(X.F->PrintSetup);
  PostClick(X.F->Print);
  X.D.ProcessEvents(100);
  std::vector<Integer> Twice = Shown;
  Twice.insert(Twice.end(), Shown.begin(), Shown.end());
  EXPECT_EQ(PrintedAfter(Before), Twice);
}

const char* const NoServer = "/nonexistent/kez-no-print-server.sock";

// The program goes back to the print server it had (the other tests find none) once a test ends.
struct TPrintServerBack {
  QByteArray Old = qgetenv("CUPS_SERVER");
  bool Had = qEnvironmentVariableIsSet("CUPS_SERVER");
  TPrintServerBack() = default;
  TPrintServerBack(const TPrintServerBack&) = delete;
  TPrintServerBack& operator=(const TPrintServerBack&) = delete;
  ~TPrintServerBack() {
    if (Had)
      PrintServer::Use(Old);
    else
      qunsetenv("CUPS_SERVER");
    Printer()->Refresh();
  }
};

// The report's preview, printing on the print server's queue Queue: Shown gets the first record of each page as
// the preview shows it.
void OpenOnQueue(TReportPreviewFixture& X, const QString& Queue, QString& Title, std::vector<Integer>& Shown) {
  Printer()->Refresh();
  const Integer Index = Printer()->Printers()->IndexOf(Queue);
  ASSERT_GE(Index, 0);
  Printer()->SetPrinterIndex(Index);
  Title = QStringLiteral("Ведомость %1 %2").arg(Queue).arg(QDateTime::currentMSecsSinceEpoch());
  X.N.R->SetReportTitle(Title);
  X.N.R->PrinterSettings()->PrinterIndex = Index;
  X.N.R->BeforePrint = [&X](TCustomVadidOro*, bool&) { X.N.Rec = 0; };
  X.Open();
  TQRPrinter* P = X.N.R->QRPrinter();
  for (Integer Page = 1; Page <= P->PageCount(); ++Page) {
    std::unique_ptr<TMetafile> M(P->GetPage(Page));
    ASSERT_NE(M, nullptr);
    Integer First = 0;
    for (const TMetafileText& T : M->Texts())
      if (First == 0 && T.Text.startsWith(QStringLiteral("Запись "))) First = T.Text.mid(7).trimmed().toInt();
    Shown.push_back(First);
  }
  ASSERT_GE(Shown.size(), 4u);
}

// "Print" on the preview; the first record of each page the printer printed.
std::vector<Integer> PrintFromPreview(TReportPreviewFixture& X, const QString& Title) {
  const int Before = PrintServer::LastJob();
  X.D.Click(X.F->Print);
  const int Job = PrintServer::WaitJobAfter(Before, Title);
  EXPECT_NE(Job, 0) << "nothing was printed";
  return Job ? FirstRecords(PrintServer::ReadPdf(PrintServer::JobFile(Job))) : std::vector<Integer>();
}

// The preview's "Setup": Choose fills in its print dialog and closes it.
void ChooseInSetup(TReportPreviewFixture& X, const std::function<void(TCustomForm*)>& Choose) {
  X.D.WhileModal([&] {
    TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
    ASSERT_NE(Dlg, nullptr);
    Choose(Dlg);
  });
  X.D.Click(X.F->PrintSetup);
}

// A field's text replaced as a user replaces it: all of it selected with the keyboard, the new text typed.
void TypeOver(TTestDriver& D, TCustomForm* Dlg, const char* Field, const QString& Text) {
  auto* E = D.Find<TEdit>(Dlg, QString::fromLatin1(Field));
  D.Focus(E);
  D.KeyClick(E, 'A', TShiftState{ssCtrl});
  D.Type(E, Text);
  EXPECT_EQ(E->Text(), Text);
}

// Every print gets the copies and the collation chosen last in the print dialog, a single copy included: two
// collated copies of pages 2 to 3 (2 3 2 3); then one copy of the whole report, and one again with a plain "Print";
// then two copies not collated (each page twice before the next). The dialog opens with the choice last made.
TEST(ReportPreview, EveryPrintGetsTheCopiesAndCollationLastChosen) {
  REQUIRE_PRINT_SERVER();
  TPrintServerBack Back;
  TReportPreviewFixture X;
  QString Title;
  std::vector<Integer> Shown;
  ASSERT_NO_FATAL_FAILURE(OpenOnQueue(X, QString::fromLatin1(PrintServer::Queue), Title, Shown));
  auto Collate = [&](TCustomForm* Dlg) { return X.D.Find<TCheckBox>(Dlg, QStringLiteral("CollateBox")); };
  auto Copies = [&](TCustomForm* Dlg) { return X.D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->Text(); };
  auto Ok = [&](TCustomForm* Dlg) { X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton"))); };

  ChooseInSetup(X, [&](TCustomForm* Dlg) {
    X.D.Click(X.D.Find<TRadioButton>(Dlg, QStringLiteral("PageNums")));
    TypeOver(X.D, Dlg, "FromEdit", QStringLiteral("2"));
    TypeOver(X.D, Dlg, "ToEdit", QStringLiteral("3"));
    TypeOver(X.D, Dlg, "CopiesEdit", QStringLiteral("2"));
    if (!Collate(Dlg)->Checked()) X.D.Click(Collate(Dlg));
    Ok(Dlg);
  });
  EXPECT_EQ(PrintFromPreview(X, Title), (std::vector<Integer>{Shown[1], Shown[2], Shown[1], Shown[2]}));

  ChooseInSetup(X, [&](TCustomForm* Dlg) {
    EXPECT_EQ(Copies(Dlg), QStringLiteral("2"));
    EXPECT_TRUE(Collate(Dlg)->Checked()) << "the collation chosen last is forgotten";
    X.D.Click(X.D.Find<TRadioButton>(Dlg, QStringLiteral("AllPages")));
    TypeOver(X.D, Dlg, "CopiesEdit", QStringLiteral("1"));
    Ok(Dlg);
  });
  EXPECT_EQ(PrintFromPreview(X, Title), Shown) << "one copy chosen";
  EXPECT_EQ(PrintFromPreview(X, Title), Shown) << "a plain print after one copy was chosen";

  ChooseInSetup(X, [&](TCustomForm* Dlg) {
    EXPECT_EQ(Copies(Dlg), QStringLiteral("1"));
    TypeOver(X.D, Dlg, "CopiesEdit", QStringLiteral("2"));
    X.D.Click(Collate(Dlg));
    EXPECT_FALSE(Collate(Dlg)->Checked());
    Ok(Dlg);
  });
  std::vector<Integer> PageByPage;
  for (Integer First : Shown) PageByPage.insert(PageByPage.end(), {First, First});
  EXPECT_EQ(PrintFromPreview(X, Title), PageByPage);

  ChooseInSetup(X, [&](TCustomForm* Dlg) {
    EXPECT_FALSE(Collate(Dlg)->Checked()) << "the collation chosen last is forgotten";
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("CancelButton")));
  });
}

// A range that would print nothing, or copies that are no number, are refused in the print dialog, in the
// program's Russian, and the dialog stays open with everything as typed; the range then corrected is printed.
TEST(ReportPreview, WhatWouldPrintNothingIsRefusedInTheDialog) {
  REQUIRE_PRINT_SERVER();
  TPrintServerBack Back;
  TReportPreviewFixture X;
  TProgramLanguage Russian(true);
  QString Title;
  std::vector<Integer> Shown;
  ASSERT_NO_FATAL_FAILURE(OpenOnQueue(X, QString::fromLatin1(PrintServer::Queue), Title, Shown));
  const int Pages = int(Shown.size());
  const QString Past = QString::number(Pages + 1);
  const QString NoPage = QStringLiteral("Страницы %1 нет: введите номер страницы от 1 до %2.");
  struct TCase {
    QString From, To, Copies, Said;
  };
  const TCase Cases[] = {
      {QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("1"),
       QStringLiteral("Первая страница диапазона (5) больше последней (3).")},
      {QStringLiteral("2"), Past, QStringLiteral("1"), NoPage.arg(Past).arg(Pages)},
      {Past, QString::number(Pages + 2), QStringLiteral("1"), NoPage.arg(Past).arg(Pages)},
      {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("1"), NoPage.arg(0).arg(Pages)},
      {QStringLiteral("два"), QStringLiteral("3"), QStringLiteral("1"),
       QStringLiteral("Введите номер страницы от 1 до %1.").arg(Pages)},
      {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("0"),
       QStringLiteral("Число копий должно быть целым числом от 1 до 9999.")},
      {QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("много"),
       QStringLiteral("Число копий должно быть целым числом от 1 до 9999.")},
  };
  ChooseInSetup(X, [&](TCustomForm* Dlg) {
    X.D.Click(X.D.Find<TRadioButton>(Dlg, QStringLiteral("PageNums")));
    for (const TCase& C : Cases) {
      SCOPED_TRACE((C.From + u'-' + C.To + u' ' + C.Copies).toStdString());
      TypeOver(X.D, Dlg, "FromEdit", C.From);
      TypeOver(X.D, Dlg, "ToEdit", C.To);
      TypeOver(X.D, Dlg, "CopiesEdit", C.Copies);
      X.D.ExpectMessageBox(C.Said, QStringLiteral("Печать"), IDOK);
      X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
      EXPECT_TRUE(X.D.AllExpectationsMet()) << "nothing was said";
      EXPECT_TRUE(Dlg->Visible()) << "the dialog closed";
      EXPECT_EQ(X.D.Find<TEdit>(Dlg, QStringLiteral("FromEdit"))->Text(), C.From);
      EXPECT_EQ(X.D.Find<TEdit>(Dlg, QStringLiteral("ToEdit"))->Text(), C.To);
      EXPECT_EQ(X.D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->Text(), C.Copies);
    }
    // A range of one page, the last page itself.
    TypeOver(X.D, Dlg, "FromEdit", QString::number(Pages));
    TypeOver(X.D, Dlg, "ToEdit", QString::number(Pages));
    TypeOver(X.D, Dlg, "CopiesEdit", QStringLiteral("1"));
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
  });
  ASSERT_GE(Pages, 3);
  EXPECT_EQ(PrintFromPreview(X, Title), (std::vector<Integer>{Shown[size_t(Pages - 1)]}));
}

// The print server gone and back again (as when it is restarted): the print dialog lists its printers again with
// the default chosen, and the report prints there.
TEST(ReportPreview, ThePrintDialogListsThePrintersAgainOnceTheyAreBack) {
  REQUIRE_PRINT_SERVER();
  TPrintServerBack Back;
  TReportPreviewFixture X;
  QString Title;
  std::vector<Integer> Shown;
  ASSERT_NO_FATAL_FAILURE(OpenOnQueue(X, QString::fromLatin1(PrintServer::Queue), Title, Shown));
  PrintServer::Use(NoServer);
  Printer()->Refresh();
  ASSERT_EQ(Printer()->Printers()->Count(), 0);
  PrintServer::Use();
  ChooseInSetup(X, [&](TCustomForm* Dlg) {
    auto* Box = X.D.Find<TComboBox>(Dlg, QStringLiteral("PrinterCombo"));
    EXPECT_GE(Box->Items()->IndexOf(QString::fromLatin1(PrintServer::Queue)), 0);
    EXPECT_EQ(Box->Text(), QString::fromLatin1(PrintServer::Queue));
    X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
  });
  EXPECT_EQ(PrintFromPreview(X, Title), Shown);
}

// A print the print server refuses is told in the program's Russian, the cause named and the server's own words
// under the box's details; the same preview prints once the queue takes jobs again.
TEST(ReportPreview, ARefusedPrintIsToldWithTheServersWordsAsDetails) {
  REQUIRE_PRINT_SERVER();
  TPrintServerBack Back;
  const QString Queue = QStringLiteral("KEZ_PREVIEW_%1").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(PrintServer::AddQueue(Queue));
  auto Remove = ScopeGuard([&] { PrintServer::RemoveQueue(Queue); });
  TReportPreviewFixture X;
  TProgramLanguage Russian(true);
  QString Title;
  std::vector<Integer> Shown;
  ASSERT_NO_FATAL_FAILURE(OpenOnQueue(X, Queue, Title, Shown));
  PrintServer::Admin(QStringLiteral("cupsreject"), {Queue});
  const int Before = PrintServer::LastJob();
  X.D.ExpectMessageBox(QStringLiteral("Принтер \"%1\" не принял задание: очередь не принимает задания.").arg(Queue),
                       String(), IDOK);
  X.D.Click(X.F->Print);
  X.D.ProcessEvents(100);
  EXPECT_TRUE(X.D.AllExpectationsMet());
  ASSERT_FALSE(X.D.SeenBoxDetails().isEmpty());
  EXPECT_EQ(X.D.SeenBoxDetails().last(), QStringLiteral("Destination \"%1\" is not accepting jobs.").arg(Queue));
  EXPECT_EQ(PrintServer::WaitJobAfter(Before, Title, 1500), 0) << "a refused job was printed";
  PrintServer::Admin(QStringLiteral("cupsaccept"), {Queue});
  EXPECT_EQ(PrintFromPreview(X, Title), Shown);
}
}  // namespace

namespace {
// Stored pages straight to the platform printer (here into a PDF file) and into the PDF filter as pictures:
// only the pages asked for, each whole; an unfinished document or an empty range writes nothing.
TEST(ReportPrinter, PrintsAndExportsStoredPagesDirect) {
  TQRPrinter P(nullptr);
  const QString Printed = QDir::tempPath() + QStringLiteral("/kez-direct-2-3.pdf");
  const QString Exported = QDir::tempPath() + QStringLiteral("/kez-export-4-5.pdf");
  QFile::remove(Printed);
  QFile::remove(Exported);
  P.BeginDoc();
  P.NewPage();
  DrawPage(P, 1);
  P.PrintMetafileDirect(Printed, 1, 1);
  P.ExportMetafile(Exported, 1, 1);
  EXPECT_FALSE(QFile::exists(Printed));
  EXPECT_FALSE(QFile::exists(Exported));
  for (Integer N = 2; N <= 5; ++N) {
    P.NewPage();
    DrawPage(P, N);
  }
  P.EndDoc();
  P.PrintMetafileDirect(Printed, 6, 9);
  P.ExportMetafile(Exported, 3, 2);
  EXPECT_FALSE(QFile::exists(Printed));
  EXPECT_FALSE(QFile::exists(Exported));

  P.PrintMetafileDirect(Printed, 2, 3);
  ASSERT_TRUE(QFile::exists(Printed));
  EXPECT_TRUE(Printer()->FileName().isEmpty());  // the job's file is not kept for later jobs
  EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Printed}).isEmpty());
  EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Printed}).trimmed(), QStringLiteral("2"));
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Printed, QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(QStringLiteral("Страница 2")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Строка 8 страницы 3")));
  EXPECT_FALSE(Text.contains(QStringLiteral("Страница 1")));
  EXPECT_FALSE(Text.contains(QStringLiteral("Страница 4")));

  P.ExportMetafile(Exported, 4, 7);
  ASSERT_TRUE(QFile::exists(Exported));
  EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Exported}).isEmpty());
  EXPECT_EQ(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--show-npages"), Exported}).trimmed(),
            QStringLiteral("2"));
  // One picture per page, covering the sheet; its text is drawn, not extractable.
  const QStringList Images =
      RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Exported}).split(u'\n', Qt::SkipEmptyParts);
  EXPECT_EQ(Images.size(), 2 + 2);  // two header lines
  const QString Png4 = QDir::tempPath() + QStringLiteral("/kez-export-page");
  RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("48"),
                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                       QStringLiteral("1"), Exported, Png4});
  QImage Page4(Png4 + QStringLiteral("-1.png"));
  ASSERT_FALSE(Page4.isNull());
  // The heading of page 4 sits near the top left: dark pixels there, none in the empty middle.
  auto DarkIn = [&](const QRect& R) {
    Integer Dark = 0;
    for (int y = R.top(); y <= R.bottom(); ++y)
      for (int x = R.left(); x <= R.right(); ++x)
        if (qGray(Page4.pixel(x, y)) < 128) ++Dark;
    return Dark;
  };
  const int W = Page4.width(), H = Page4.height();
  EXPECT_GT(DarkIn(QRect(W * 5 / 100, H * 5 / 100, W * 40 / 100, H * 10 / 100)), 10);
  EXPECT_EQ(DarkIn(QRect(W * 30 / 100, H * 45 / 100, W * 40 / 100, H * 10 / 100)), 0);
  QFile::remove(Png4 + QStringLiteral("-1.png"));
  QFile::remove(Printed);
  QFile::remove(Exported);
}
}  // namespace

namespace {
// On a scaled desktop (the test runs once more with the screen scaled by 2) the report's pages are made in the
// screen's logical pixels when AdjustScreenRes is set, in its device pixels otherwise.
TEST(ReportPrinter, PagesFollowTheScreensScale) {
  HDC Screen = GetDC(0);
  const Integer Logical = GetDeviceCaps(Screen, VERTRES), Device = GetDeviceCaps(Screen, DESKTOPVERTRES);
  ASSERT_GT(Logical, 0);
  if (qEnvironmentVariable("QT_SCALE_FACTOR") == QStringLiteral("2")) {
    EXPECT_EQ(Device, 2 * Logical);
  }
  for (bool Adjust : {true, false}) {
    TNumberReport N(10);
    N.R->AdjustScreenRes = Adjust;
    N.R->Prepare();
    TQRPrinter* P = N.R->QRPrinter();
    ASSERT_NE(P, nullptr);
    std::unique_ptr<TMetafile> Page(P->GetPage(1));
    ASSERT_NE(Page, nullptr);
    const Extended Scale = Adjust ? Extended(Logical) / Device : 1;
    EXPECT_EQ(Page->Width(), Integer(Round(P->XSize(P->PaperWidthValue()) * Scale))) << Adjust;
    EXPECT_EQ(Page->Height(), Integer(Round(P->YSize(P->PaperLengthValue()) * Scale))) << Adjust;
  }
}
}  // namespace

namespace {
// With ShowProgress, an export run shows its progress window under its own caption and a run to the printer
// the printing one; both are gone when the run ends.
TEST(ReportPrinter, RunsShowTheirProgressWindows) {
  TTestDriver D;
  TProgramLanguage Russian(true);
  for (bool Export : {true, false}) {
    TNumberReport N(200);
    N.R->SetShowProgress(true);
    QString Caption;
    N.R->OnEndPage = [&](TCustomVadidOro* R) {
      if (R->PageNumber() != 2) return;
      if (auto* F = D.FindForm<TQRProgressForm>()) {
        Caption = F->Caption();
        EXPECT_EQ(R->QRPrinter()->Client(), F);
      }
    };
    const QString Pdf = QDir::tempPath() + QStringLiteral("/kez-run-progress.pdf");
    if (Export) {
      TQRPDFDocumentFilter Filter(Pdf);
      N.R->ExportToFilter(&Filter);
    } else {
      Printer()->SetFileName(Pdf);
      N.R->Print();
      Printer()->SetFileName(QString());
    }
    EXPECT_EQ(Caption, Export ? QStringLiteral("Ход экспорта") : QStringLiteral("Ход печати"));
    D.ProcessEvents();
    EXPECT_EQ(D.FindForm<TQRProgressForm>(), nullptr);
    EXPECT_TRUE(QFile::exists(Pdf));
    QFile::remove(Pdf);
  }
}
}  // namespace
