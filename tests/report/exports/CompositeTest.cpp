// The composite report: two reports of one and a half pages each make one document of three pages (four when
// the second starts on a new page), page numbers run on across both, the page footer of the shared page is the
// second report's; the same document previewed, and exported to PDF once.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <map>

#include "framework/controls/Forms.h"
#include "framework/graphics/Metafile.h"
#include "report/core/QRLabels.h"
#include "report/pdf/QRPDFFilt.h"
#include "report/preview/QRPrev.h"
#include "report/core/VadidOro.h"
#include "tests/common/ReportParts.h"
#include "tests/common/ReportPreview.h"
#include "tests/common/TestDataSet.h"
#include "tests/support/TestDriver.h"

namespace {

QString RunTool(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.start(Program, Args);
  P.waitForFinished(120000);
  return QString::fromUtf8(P.readAllStandardOutput() + P.readAllStandardError());
}

// A report whose detail rows fill one page and a half: 26 rows of 10 mm fit between the margins and the footer.
struct TPart {
  TVadidOro* R;
  TTestDataSet* DS;
  TPart(TComponent* Owner, const QString& Letter, int Rows) {
    DS = new TTestDataSet(Owner);
    DS->SetName(QStringLiteral("Data") + Letter);
    DS->FieldDefs()->Add(QStringLiteral("n"), ftInteger);
    for (int I = 1; I <= Rows; ++I) DS->AddRow({Variant(I)});
    DS->Open();
    R = new TVadidOro(Owner);
    R->SetName(QStringLiteral("Report") + Letter);
    R->SetShowProgress(false);
    R->SetDataSet(DS);
    R->Page()->SetUnits(Native);
    R->Page()->SetTopMargin(100);
    R->Page()->SetBottomMargin(100);
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(100);
    auto* Row = new TQRExpr(Owner);
    Row->SetParent(Detail);
    Row->Size()->SetUnits(Native);
    Row->Size()->SetWidth(800);
    Row->SetExpression(QStringLiteral("'%1-' + STR(%2.n)").arg(Letter, DS->Name()));
    TQRBand* Footer = R->CreateBand(rbPageFooter);
    Footer->Size()->SetUnits(Native);
    Footer->Size()->SetHeight(70);
    auto* Page = new TQRExpr(Owner);
    Page->SetParent(Footer);
    Page->Size()->SetUnits(Native);
    Page->Size()->SetWidth(1000);
    Page->SetExpression(QStringLiteral("'Футер %1, стр. ' + STR(PAGENUMBER)").arg(Letter));
  }
};

struct TCompositeFixture {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TPart A{Owner.get(), QStringLiteral("A"), 39};
  TPart B{Owner.get(), QStringLiteral("B"), 39};
  TQRCompositeReport* C = new TQRCompositeReport(Owner.get());
  std::vector<String> Events;
  TCompositeFixture() {
    C->OnAddReports = [this](TObject*) {
      C->Reports()->Add(A.R);
      C->Reports()->Add(B.R);
    };
    C->OnStartReport = [this](TObject*, TObject* R, Integer N) {
      Events.push_back(QStringLiteral("start %1 %2").arg(static_cast<TComponent*>(R)->Name()).arg(N));
    };
    C->OnFinished = [this](TObject* S) { Events.push_back(QStringLiteral("finished ") + S->ClassName()); };
  }
  String PageText(TQRPrinter* P, Integer N) {
    std::unique_ptr<TMetafile> M(P->GetPage(N));
    String T;
    if (M)
      for (const TMetafileText& X : M->Texts()) T += X.Text + QLatin1Char('\n');
    return T;
  }
};

}  // namespace

TEST(ReportComposite, TwoReportsShareAPageOrStartANewOne) {
  struct Case {
    bool NewPage;
    Integer Pages;
  } Cases[] = {{false, 3}, {true, 4}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.NewPage);
    TCompositeFixture F;
    F.B.R->StartNewPageInComposite = K.NewPage;
    // A printer made for the composite (its exports) belongs to it and takes its settings.
    F.C->PrinterSettings()->MemoryLimit = 123456;
    {
      TQRPrinter Own(F.C);
      EXPECT_EQ(Own.ParentReport(), F.C);
      EXPECT_EQ(Own.Settings()->MemoryLimit, 123456);
    }
    F.C->Prepare();
    TQRPrinter* P = F.C->QRPrinter();
    ASSERT_NE(P, nullptr);
    EXPECT_EQ(P->Status(), mpFinished);
    ASSERT_EQ(P->PageCount(), K.Pages);
    EXPECT_EQ(F.C->PageCount(), K.Pages);
    for (Integer N = 1; N <= K.Pages; ++N) {
      const String T = F.PageText(P, N);
      // Page numbers run on across both reports; the footer is that of the report that ends the page, so
      // the second report ends the first one's last page.
      const QString Who = N == 1 ? QStringLiteral("A") : QStringLiteral("B");
      EXPECT_TRUE(T.contains(QStringLiteral("Футер %1, стр. %2").arg(Who).arg(N))) << N << T.toStdString();
    }
    const String Shared = F.PageText(P, 2);
    EXPECT_TRUE(Shared.contains(QStringLiteral("A-39")));
    EXPECT_EQ(Shared.contains(QStringLiteral("B-1\n")), !K.NewPage);
    EXPECT_TRUE(F.PageText(P, K.Pages).contains(QStringLiteral("B-39")));
    // Each report once, in order, then the composite.
    EXPECT_EQ(F.Events, (std::vector<String>{QStringLiteral("start ReportA 0"), QStringLiteral("finished TVadidOro"),
                                             QStringLiteral("start ReportB 1"), QStringLiteral("finished TVadidOro"),
                                             QStringLiteral("finished TQRCompositeReport")}));
    // The reports are usable on their own afterwards.
    F.A.R->Prepare();
    EXPECT_EQ(F.A.R->QRPrinter()->PageCount(), 2);
  }
}

namespace {
// Writes down the components it watches as they are freed.
class TFreeWatch : public TComponent {
 public:
  using TComponent::TComponent;
  std::vector<TComponent*> Freed;
  void Watch(TComponent* C) { C->FreeNotification(this); }

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove) Freed.push_back(AComponent);
  }
};
}  // namespace

// The composite lists the reports that its OnAddReports hands it and owns none of them: they outlive each run
// (the list is made anew for every run) and the composite itself, and once it is gone none of them names it or
// the printer it made for their pages, so each prints on its own again.
TEST(ReportComposite, TheReportsItListsOutliveItsRunsAndItself) {
  TCompositeFixture F;
  TFreeWatch Watch(nullptr);
  Watch.Watch(F.A.R);
  Watch.Watch(F.B.R);
  // Each report's own printer, which it goes back to.
  const std::map<TVadidOro*, TQRPrinter*> Own = {{F.A.R, F.A.R->QRPrinter()}, {F.B.R, F.B.R->QRPrinter()}};
  for (int Run = 1; Run <= 2; ++Run) {
    SCOPED_TRACE(Run);
    F.C->Prepare();
    ASSERT_TRUE(Watch.Freed.empty());
    EXPECT_EQ(F.C->Reports()->Count(), 2);
    EXPECT_EQ(F.C->QRPrinter()->PageCount(), 3);
    EXPECT_EQ(F.A.R->ParentComposite, F.C);
  }
  delete F.C;
  ASSERT_TRUE(Watch.Freed.empty());
  for (TVadidOro* R : {F.A.R, F.B.R}) {
    SCOPED_TRACE(R->Name().toStdString());
    EXPECT_EQ(R->ParentComposite, nullptr);
    EXPECT_EQ(R->QRPrinter(), Own.at(R));
    R->Prepare();
    ASSERT_NE(R->QRPrinter(), nullptr);
    EXPECT_EQ(R->QRPrinter()->PageCount(), 2);
  }
}

// Each report hears that it was printed once, in the composite's order; a composite of one report makes that
// report's pages.
TEST(ReportComposite, EachReportHearsItWasPrintedAndOneReportIsADocument) {
  TCompositeFixture F;
  std::vector<String> Printed;
  for (TVadidOro* R : {F.A.R, F.B.R})
    R->AfterPrint = [&Printed](TObject* S) { Printed.push_back(static_cast<TComponent*>(S)->Name()); };
  F.C->Prepare();
  EXPECT_EQ(Printed, (std::vector<String>{QStringLiteral("ReportA"), QStringLiteral("ReportB")}));
  Printed.clear();
  F.C->OnAddReports = [&F](TObject*) { F.C->Reports()->Add(F.B.R); };
  F.C->Prepare();
  ASSERT_NE(F.C->QRPrinter(), nullptr);
  EXPECT_EQ(F.C->QRPrinter()->PageCount(), 2);
  EXPECT_EQ(F.C->PageCount(), 2);
  EXPECT_TRUE(F.PageText(F.C->QRPrinter(), 2).contains(QStringLiteral("B-39")));
  EXPECT_EQ(Printed, (std::vector<String>{QStringLiteral("ReportB")}));
}

TEST(ReportComposite, NoReportsGeneratesNothing) {
  TComponent Owner(nullptr);
  TQRCompositeReport C(&Owner);
  int Finished = 0;
  C.OnFinished = [&](TObject* S) { Finished += S == &C; };
  C.Prepare();
  EXPECT_EQ(Finished, 1);
  EXPECT_EQ(C.PageCount(), 0);
  TQRPDFDocumentFilter F(QDir::temp().filePath(QStringLiteral("kez-composite-none.pdf")));
  C.ExportToFilter(&F);
  EXPECT_EQ(Finished, 2);
}

TEST(ReportComposite, ExportsOnceToPdf) {
  TCompositeFixture F;
  const QString Pdf = QDir::temp().filePath(QStringLiteral("kez-composite.pdf"));
  QFile::remove(Pdf);
  {
    TQRPDFDocumentFilter Filter(Pdf);
    F.C->ExportToFilter(&Filter);
  }
  ASSERT_TRUE(QFile::exists(Pdf));
  const QString Info = RunTool(QStringLiteral("pdfinfo"), {Pdf});
  EXPECT_TRUE(QRegularExpression(QStringLiteral("Pages:\\s+3\\b")).match(Info).hasMatch()) << Info.toStdString();
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
  const QStringList Pages = Text.split(u'\f');
  ASSERT_GE(Pages.size(), 3);
  EXPECT_TRUE(Pages[0].contains(QStringLiteral("Футер A, стр. 1")));
  EXPECT_TRUE(Pages[1].contains(QStringLiteral("Футер B, стр. 2")));
  EXPECT_TRUE(Pages[2].contains(QStringLiteral("Футер B, стр. 3")));
  EXPECT_TRUE(Pages[1].contains(QStringLiteral("A-39")));
  EXPECT_TRUE(Pages[1].contains(QStringLiteral("B-1")));
  EXPECT_EQ(F.C->PageCount(), 3);
}

TEST(ReportComposite, PreviewShowsTheWholeDocument) {
  TTestDriver D;
  D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  TCompositeFixture F;
  bool Done = false;
  WhenPreviewReady(D, [&](TQRStandardPreview* P) {
    EXPECT_EQ(F.C->QRPrinter()->PageCount(), 3);
    D.Click(P->LastPage);
    EXPECT_EQ(P->QRPreview->PageNumber(), 3);
    D.SavePng(P, QDir::temp().filePath(QStringLiteral("kez-composite-preview.png")));
    // The printer setup chosen in the preview is kept by the composite for its next run.
    D.WhileModal([&] {
      TCustomForm* Dlg = D.FindForm(QStringLiteral("QRPrintDialog"));
      ASSERT_NE(Dlg, nullptr);
      D.Find<TEdit>(Dlg, QStringLiteral("CopiesEdit"))->SetText(QStringLiteral("4"));
      D.Click(D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
    });
    D.Click(P->PrintSetup);
    EXPECT_EQ(F.C->PrinterSettings()->Copies, 4);
    D.Click(P->ExitButton);
    Done = true;
  });
  F.C->Preview();
  EXPECT_TRUE(Done);
  D.ProcessEvents();
  EXPECT_EQ(D.FindForm<TQRStandardPreview>(), nullptr);
  EXPECT_EQ(F.C->QRPrinter(), nullptr);
}
