// The page-setup dialog of the grid print services, driven through its controls: the service's settings shown
// (margins in centimetres or inches), edited and written back on OK, reaching a printed PDF (pdfinfo,
// pdftotext); wrong numbers keep the dialog open with the message and change nothing; Cancel changes nothing.
#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "framework/controls/Messages.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/print/BasePrintGridPageSetupDialogEh.h"
#include "grid/print/PrvFrmEh.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/grid/print/printing/PrintTestSupport.h"
#include "tests/support/TestDriver.h"
#include "tests/common/TestTools.h"

using namespace grid_print_test;
using printing_test::Have;
using printing_test::RunTool;

namespace {

using TDialog = TfSpreadGridsPrintPageSetupDialogEh;

struct TModalAccess : TCustomForm {
  using TCustomForm::CloseModal;
};

// Everything the dialog can change, to compare before and after.
struct TSettings {
  explicit TSettings(TBaseGridPrintServiceEh* S) {
    Orientation = S->Orientation();
    Mode = S->ScalingMode();
    Scale = S->Scale();
    Wide = S->FitToPagesWide();
    Tall = S->FitToPagesTall();
    TPageMarginsEh* M = S->PageMargins();
    Margins = {M->Left().Val, M->Top().Val, M->Right().Val, M->Bottom().Val, M->Header().Val, M->Footer().Val};
    for (TPageColontitleEh* C : {S->PageHeader(), S->PageFooter()})
      Texts << C->LeftText() << C->CenterText() << C->RightText();
  }
  bool operator==(const TSettings&) const = default;
  TPrinterOrientation Orientation;
  TScalingModeEh Mode;
  Integer Scale, Wide, Tall;
  std::vector<Int64> Margins;
  QStringList Texts;
};

class PageSetupDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    SetMetricMeasureSystemEh(true);
    Service.Cols = {300, 300, 300, 300, 300, 300, 300, 300};
    Service.Rows.assign(120, 150);
  }
  void TearDown() override {
    SetMetricMeasureSystemEh(true);
    EXPECT_TRUE(D.AllExpectationsMet()) << D.SeenBoxes().join(u'\n').toStdString();
  }
  // Runs the dialog on the service with Action inside it; the dialog's result.
  bool Run(const std::function<void(TDialog*)>& Action) {
    D.WhileModal([&] {
      auto* F = D.FindForm<TDialog>();
      ASSERT_NE(F, nullptr);
      Action(F);
    });
    return ExecutePageSetupDialogEh(&Service);
  }
  // Shows the page of a control and focuses it, as a user clicking there would.
  void FocusOnItsPage(TWinControl* C) {
    TWinControl* P = C->Parent();
    while (P && !dynamic_cast<TTabSheet*>(P)) P = P->Parent();
    if (auto* Sheet = dynamic_cast<TTabSheet*>(P)) Sheet->PageControl()->SetActivePage(Sheet);
    D.Focus(C);
  }
  void Enter(TDBNumberEditEh* E, const String& Text) {
    FocusOnItsPage(E);
    E->SelectAll();
    if (Text.isEmpty())
      D.KeyClick(VK_DELETE);
    else
      D.Type(Text);
  }
  // Focuses a header or footer edit and types Text at its end.
  void TypeInto(TDBRichEditEh* E, const String& Text) {
    FocusOnItsPage(E);
    E->SetSelStart(E->GetTextLen());
    D.Type(Text);
  }
  static String Plain(const String& Rtf) {
    TRichEdit E(nullptr);
    E.SetRtfText(Rtf);
    return E.RichDocument()->PlainText().trimmed();
  }
  TTestDriver D{60};
  TTestGridPrintService Service;
};

TEST_F(PageSetupDialog, ShowsTheMarginsInTheUsersUnitAndWritesThemBackRounded) {
  // The default margins in centimetres, rounded to one decimal; OK without changes writes the rounded values.
  ASSERT_TRUE(Run([&](TDialog* F) {
    EXPECT_EQ(F->Caption(), "Параметры страницы");
    EXPECT_EQ(F->tsPage->Caption(), "Страница");
    EXPECT_EQ(F->tsMargins->Caption(), "Поля");
    EXPECT_EQ(F->tsHeaderFooter->Caption(), "Колонтитулы");
    EXPECT_EQ(F->pcPageSetup->ActivePage(), F->tsPage);
    EXPECT_TRUE(F->rbPortrait->Checked());
    EXPECT_TRUE(F->rdAdjust->Checked());
    EXPECT_EQ(F->neScale->Text(), "100");
    EXPECT_EQ(F->neFitToWide->Text(), "1");
    EXPECT_EQ(F->neFitToTall->Text(), "1");
    const std::pair<TDBNumberEditEh*, double> Shown[] = {{F->neLeftMargin, 1.8},  {F->neRightMargin, 1.8},
                                                         {F->neTopMargin, 1.9},   {F->neBottomMargin, 1.9},
                                                         {F->neHeader, 0.8},      {F->neFooter, 0.8}};
    for (auto [E, V] : Shown) EXPECT_DOUBLE_EQ(E->Value().AsDouble(), V) << E->Name().toStdString();
    EXPECT_EQ(F->neLeftMargin->Text(), "1,8");
    // The scaling row follows its captions: nothing overlaps.
    EXPECT_GE(F->neScale->Left(), F->rdAdjust->Left() + F->rdAdjust->Width());
    EXPECT_GT(F->lTall->Left(), F->neFitToTall->Left() + F->neFitToTall->Width());
    D.SavePng(F, QDir::temp().filePath("kez_page_setup_page.png"));
    F->pcPageSetup->SetActivePage(F->tsMargins);
    D.SavePng(F, QDir::temp().filePath("kez_page_setup_margins.png"));
    D.Click(F->bOk);
  }));
  TPageMarginsEh* M = Service.PageMargins();
  EXPECT_EQ(M->Left().Val, 7087);   // 1.8 cm
  EXPECT_EQ(M->Right().Val, 7087);
  EXPECT_EQ(M->Top().Val, 7480);    // 1.9 cm
  EXPECT_EQ(M->Header().Val, 3150);  // 0.8 cm
  // The same centimetres come back, and inches where the locale is not metric.
  ASSERT_TRUE(Run([&](TDialog* F) {
    EXPECT_EQ(F->neLeftMargin->Text(), "1,8");
    EXPECT_EQ(F->neTopMargin->Text(), "1,9");
    D.Click(F->bCancel);
  }) == false);
  SetMetricMeasureSystemEh(false);
  Run([&](TDialog* F) {
    EXPECT_EQ(F->neLeftMargin->Text(), "0,7");
    EXPECT_EQ(F->neHeader->Text(), "0,3");
    Enter(F->neLeftMargin, "1,5");
    D.Click(F->bOk);
  });
  EXPECT_EQ(M->Left().Val, 15000);
  // Halves go to the even decimal.
  M->SetLeft(Currency(0.25));
  M->SetRight(Currency(0.35));
  Run([&](TDialog* F) {
    EXPECT_EQ(F->neLeftMargin->Text(), "0,2");
    EXPECT_EQ(F->neRightMargin->Text(), "0,4");
    D.Click(F->bCancel);
  });
}

TEST_F(PageSetupDialog, ThePreviewsSetupButtonOpensItAndPreviewsAgain) {
  Service.Preview();
  D.ProcessEvents(20);
  TPreviewFormEh* Form = PreviewFormEh;
  ASSERT_NE(Form, nullptr);
  auto Hide = ScopeGuard([&] {
    Form->Hide();
    D.ProcessEvents(10);
  });
  const Integer Pages = Form->PreviewEh1->PageCount();
  ASSERT_GT(Pages, 1);
  D.WhileModal([&] {
    auto* F = D.FindForm<TDialog>();
    ASSERT_NE(F, nullptr);
    D.Click(F->rbFit);
    D.Click(F->bCancel);
  });
  D.Click(Form->tbtPrinterSetupDialog);
  EXPECT_EQ(Form->PreviewEh1->PageCount(), Pages);
  EXPECT_EQ(Service.ScalingMode(), smAdjustToScaleEh);
  // Fit to one page: the job is previewed again on one page.
  D.WhileModal([&] {
    auto* F = D.FindForm<TDialog>();
    ASSERT_NE(F, nullptr);
    D.Click(F->rbFit);
    D.Click(F->bOk);
  });
  D.Click(Form->tbtPrinterSetupDialog);
  EXPECT_EQ(Service.ScalingMode(), smFitToPagesEh);
  EXPECT_EQ(Form->PreviewEh1->PageCount(), 1);
}

TEST_F(PageSetupDialog, EditedSettingsReachThePrintedPage) {
  REQUIRE_TOOL(Have("pdfinfo"), "pdfinfo");
  REQUIRE_TOOL(Have("pdftotext"), "pdftotext");
  Service.PageFooter()->SetLeftText("Старый текст");
  ASSERT_TRUE(Run([&](TDialog* F) {
    D.Click(F->Image2);
    EXPECT_TRUE(F->rbLandscape->Checked());
    EXPECT_FALSE(F->rbPortrait->Checked());
    D.Click(F->rbFit);
    Enter(F->neFitToWide, "1");
    Enter(F->neFitToTall, "2");
    F->pcPageSetup->SetActivePage(F->tsMargins);
    Enter(F->neLeftMargin, "3");
    F->pcPageSetup->SetActivePage(F->tsHeaderFooter);
    // A macro button with no header or footer edit active does nothing.
    D.Focus(F->bOk);
    D.Click(F->spInsertPageNo);
    TypeInto(F->reHeaderCenter, "Лист ");
    D.Click(F->spInsertPageNo);
    TypeInto(F->reHeaderCenter, " из ");
    D.Click(F->spInsertPages);
    EXPECT_EQ(F->reHeaderCenter->RichDocument()->PlainText().trimmed(), "Лист &[Page] из &[Pages]");
    FocusOnItsPage(F->reFooterRight);
    D.Click(F->spInsertShortDate);
    // The font button applies the chosen font to the selection.
    F->reFooterRight->SelectAll();
    D.ExpectFontDialog(F->reFooterRight->SelAttributes()->Name(), 12, TFontStyles{fsBold});
    D.Click(F->spFont);
    EXPECT_TRUE(F->reFooterRight->SelAttributes()->Style().Contains(fsBold));
    // Emptying an edit clears its text.
    FocusOnItsPage(F->reFooterLeft);
    F->reFooterLeft->SelectAll();
    D.KeyClick(VK_DELETE);
    D.SavePng(F, QDir::temp().filePath("kez_page_setup_headers.png"));
    D.Click(F->bOk);
  }));
  EXPECT_EQ(Service.Orientation(), poLandscape);
  EXPECT_EQ(Service.ScalingMode(), smFitToPagesEh);
  EXPECT_EQ(Service.FitToPagesWide(), 1);
  EXPECT_EQ(Service.FitToPagesTall(), 2);
  EXPECT_EQ(Service.PageMargins()->Left().Val, 11811);  // 3 cm
  EXPECT_EQ(Plain(Service.PageHeader()->CenterText()), "Лист &[Page] из &[Pages]");
  EXPECT_TRUE(Service.PageHeader()->LeftText().isEmpty());
  EXPECT_EQ(Plain(Service.PageFooter()->RightText()), "&[ShortDate]");
  EXPECT_TRUE(Service.PageFooter()->RightText().contains("\\b")) << Service.PageFooter()->RightText().toStdString();
  EXPECT_TRUE(Service.PageFooter()->LeftText().isEmpty());

  QTemporaryDir Dir;
  const QString Pdf = Dir.filePath("setup.pdf");
  Printer()->SetFileName(Pdf);
  auto Reset = ScopeGuard([] {
    Printer()->SetFileName(String());
    Printer()->SetOrientation(poPortrait);
  });
  Service.Print();
  ASSERT_TRUE(QFile::exists(Pdf));
  const QString Info = RunTool("pdfinfo", {Pdf});
  EXPECT_TRUE(Info.contains(QRegularExpression("Page size:\\s+84[12](\\.\\d+)? x 595"))) << Info.toStdString();
  EXPECT_TRUE(Info.contains(QRegularExpression("Pages:\\s+2\\n"))) << Info.toStdString();
  const QString P2 = RunTool("pdftotext", {"-f", "2", "-l", "2", "-layout", Pdf, "-"});
  EXPECT_TRUE(P2.contains("Лист 2 из 2")) << P2.left(300).toStdString();
  EXPECT_TRUE(P2.contains(DateToStr(Now())));
  EXPECT_FALSE(P2.contains("Старый текст"));
  // The first cell's text starts just inside the 3 cm (85 pt) left margin.
  const QString Box = RunTool("pdftotext", {"-f", "1", "-l", "1", "-bbox", Pdf, "-"});
  const QRegularExpressionMatch Word = QRegularExpression("<word xMin=\"([0-9.]+)\"[^>]*>R0C0<").match(Box);
  ASSERT_TRUE(Word.hasMatch()) << Box.left(600).toStdString();
  EXPECT_GT(Word.captured(1).toDouble(), 85.0);
  EXPECT_LT(Word.captured(1).toDouble(), 100.0);
}

TEST_F(PageSetupDialog, WrongNumbersKeepTheDialogOpenAndChangeNothing) {
  Service.PageHeader()->SetCenterText("Заголовок");
  const TSettings Before(&Service);
  struct TCase {
    TDBNumberEditEh* TDialog::*Edit;
    const char* Text;
    const char* Message;
  };
  const TCase Cases[] = {
      {&TDialog::neLeftMargin, "", "Поле «Слева»: введите число от 0 до 100."},
      {&TDialog::neFooter, "-1", "Поле «Нижний колонтитул»: введите число от 0 до 100."},
      {&TDialog::neTopMargin, "250", "Поле «Сверху»: введите число от 0 до 100."},
      {&TDialog::neScale, "0", "Поле «Масштаб»: введите число от 1 до 1000."},
      {&TDialog::neFitToTall, "", "Поле «в высоту»: введите число от 1 до 1000."},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Message);
    EXPECT_FALSE(Run([&](TDialog* F) {
      // Settings changed before the wrong one are not written either.
      D.Click(F->Image2);
      D.Click(F->rbFit);
      TypeInto(F->reHeaderLeft, "Новый");
      Enter(F->neRightMargin, "4");
      TDBNumberEditEh* E = F->*C.Edit;
      Enter(E, C.Text);
      EXPECT_EQ(E->Text(), C.Text);
      F->pcPageSetup->SetActivePage(F->tsHeaderFooter);
      D.ExpectMessageBox(C.Message, "", IDOK);
      D.Click(F->bOk);
      // What the modal loop does with the OK result, here where its outcome can be seen.
      static_cast<TModalAccess*>(static_cast<TCustomForm*>(F))->CloseModal();
      EXPECT_TRUE(D.AllExpectationsMet());
      EXPECT_EQ(F->ModalResult(), mrNone) << "the dialog stays open";
      EXPECT_TRUE(F->Visible());
      EXPECT_EQ(F->pcPageSetup->ActivePage(), E->Parent()->Parent() == F->tsPage ? F->tsPage : E->Parent())
          << "the page of the wrong number is shown";
      if (std::string(C.Message).find("Слева") != std::string::npos)
        D.SavePng(F, QDir::temp().filePath("kez_page_setup_refused.png"));
      D.Click(F->bCancel);
    }));
    EXPECT_TRUE(TSettings(&Service) == Before);
  }
  // Cancel after valid edits changes nothing either.
  EXPECT_FALSE(Run([&](TDialog* F) {
    D.Click(F->Image2);
    Enter(F->neScale, "50");
    D.Click(F->bCancel);
  }));
  EXPECT_TRUE(TSettings(&Service) == Before);
}

}  // namespace
