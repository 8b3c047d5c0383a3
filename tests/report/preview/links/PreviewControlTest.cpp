// The standard preview and its page control as a user meets them: the duplex the printer's own settings chose
// reaches the report printer through the print setup, the selected page's thumbnail keeps its number legible,
// zoom to fit centres the whole page, and a page control let go hands its printer back.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "framework/controls/Dialogs.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/ScopeGuard.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "report/preview/QRPrev.h"
#include "tests/common/ReportParts.h"
#include "tests/support/TestDriver.h"

namespace {

// A report of Pages pages, one line on each.
struct TPagesReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TVadidOro* R = new TVadidOro(Owner.get());
  Int64 Rec = 0;
  explicit TPagesReport(Int64 Pages) {
    R->SetShowProgress(false);
    R->SetReportTitle(QStringLiteral("Сменное задание"));
    TQRBand* Detail = R->CreateBand(rbDetail);
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(100);
    Detail->SetForceNewPage(true);
    auto* L = PutPrintable<TQRLabel>(Owner.get(), Detail, Native, 100, 0, 900, 60);
    L->SetCaption(QStringLiteral("Участок механообработки"));
    R->OnNeedData = [this, Pages](TObject*, bool& More) {
      More = Rec < Pages;
      if (More) ++Rec;
    };
  }
};

struct TPreviewOfReport {
  TTestDriver D;
  TPagesReport T;
  TQRStandardPreview* F = nullptr;
  explicit TPreviewOfReport(Int64 Pages) : T(Pages) {
    D.OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
    T.R->Prepare();
    F = TQRStandardPreview::CreatePreview(Application, T.R->QRPrinter());
    F->Show();
    D.ProcessEvents();
  }
  ~TPreviewOfReport() {
    if (F) {
      F->Close();
      D.ProcessEvents();
    }
  }
};

}  // namespace

// The print dialog has no duplex choice of its own: the printer's settings decide, and the report printer takes
// their code and marks a two-sided one as the driver's own duplex.
TEST(ReportPreviewSetup, PrintSetupTakesThePrintersDuplex) {
  TPreviewOfReport X(2);
  TQRPrinter* P = X.T.R->QRPrinter();
  TDeviceMode& Mode = Printer()->DeviceMode();
  auto Restore = ScopeGuard([&Mode, Duplex = Mode.dmDuplex, Fields = Mode.dmFields] {
    Mode.dmDuplex = Duplex;
    Mode.dmFields = Fields;
  });
  struct TCase {
    SmallInt Code;
    bool Extended;
  };
  for (const TCase& C : {TCase{2, true}, TCase{1, false}, TCase{3, true}}) {
    SCOPED_TRACE(C.Code);
    Mode.dmFields |= DM_DUPLEX;
    Mode.dmDuplex = C.Code;
    X.D.WhileModal([&] {
      TCustomForm* Dlg = X.D.FindForm(QStringLiteral("QRPrintDialog"));
      ASSERT_NE(Dlg, nullptr);
      X.D.Click(X.D.Find<TButton>(Dlg, QStringLiteral("OKButton")));
    });
    X.D.Click(X.F->PrintSetup);
    EXPECT_EQ(P->ExtendedDuplex(), C.Code);
    EXPECT_EQ(P->UseExtendedDuplex(), C.Extended);
  }
}

// The selected page's thumbnail is drawn in the highlight colour while the page itself has the focus; its
// number stays black on it.
TEST(ReportPreviewThumbs, SelectedThumbnailKeepsItsNumberBlack) {
  TPreviewOfReport X(3);
  ASSERT_TRUE(X.F->Tabs->Visible());
  X.D.Click(X.F->nextPage);
  X.D.Focus(X.F->QRPreview);
  ASSERT_EQ(X.F->ThumbGrid->Row(), 1);
  const QImage I = X.F->ThumbGrid->Widget()->grab().toImage();
  const TRect Cell = X.F->ThumbGrid->CellRect(0, 1);
  const int Th = X.F->ThumbGrid->Canvas()->TextHeight(QStringLiteral("2"));
  int Dark = 0, Light = 0;
  for (int y = Cell.Top; y < Cell.Top + Th; ++y)
    for (int x = Cell.Left + 2; x < Cell.Left + 2 + Th; ++x) {
      const QColor C = I.pixelColor(x, y);
      Dark += C.red() < 60 && C.green() < 60 && C.blue() < 60;
      Light += C.red() > 230 && C.green() > 230 && C.blue() > 230;
    }
  EXPECT_GT(Dark, 3) << "the page number is not black";
  EXPECT_EQ(Light, 0);
}

// Zoom to fit from a page larger than the window: the whole page shows, in the middle of the window.
TEST(ReportPreviewZoom, ZoomToFitCentresTheWholePage) {
  TPreviewOfReport X(2);
  TQRPreview* V = X.F->QRPreview;
  for (TToolButton* Before : {X.F->Zoom100, X.F->ZoomToWidth, X.F->Zoom100}) {
    X.D.Click(Before);
    X.D.Click(X.F->ZoomFit);
    X.D.ProcessEvents();
    TQRPreviewImage* I = V->PreviewImage();
    SCOPED_TRACE(Before->Name().toStdString());
    EXPECT_EQ(V->ZoomState(), qrZoomToFit);
    EXPECT_LE(I->Width(), V->ClientWidth());
    EXPECT_LE(I->Height(), V->ClientHeight());
    EXPECT_NEAR(I->Left(), (V->ClientWidth() - I->Width()) / 2, 1);
    EXPECT_NEAR(I->Top(), (V->ClientHeight() - I->Height()) / 2, 1);
  }

  // Squeezed too small for any zoom to fit, the control keeps its zoom and still brings the page back to its
  // top-left corner.
  TForm Host(nullptr, 0);
  Host.SetBounds(0, 0, 400, 400);
  auto* Small = new TQRPreview(&Host);
  Small->SetParent(&Host);
  Small->SetQRPrinter(X.T.R->QRPrinter());
  Host.Show();
  Small->SetBounds(0, 0, 10, 10);
  Small->SetZoom(100);
  X.D.ProcessEvents();
  Small->VertScrollBar()->SetPosition(300);
  Small->HorzScrollBar()->SetPosition(200);
  ASSERT_GT(Small->VertScrollBar()->Position(), 0);
  Small->ZoomToFit();
  EXPECT_EQ(Small->Zoom(), 100);
  EXPECT_EQ(Small->ZoomState(), qrZoomToFit);
  EXPECT_EQ(Small->VertScrollBar()->Position(), 0);
  EXPECT_EQ(Small->HorzScrollBar()->Position(), 0);
}

// A page control that goes away gives its printer back (no pages are announced to it any more) and leaves
// alone a printer another control has taken since.
TEST(ReportPreviewControl, LetsGoOfItsPrinterOnlyWhenItHasIt) {
  TTestDriver D;
  TPagesReport T(2);
  T.R->Prepare();
  TQRPrinter* P = T.R->QRPrinter();
  TForm Host(nullptr, 0);
  auto* A = new TQRPreview(&Host);
  A->SetParent(&Host);
  A->SetQRPrinter(P);
  EXPECT_EQ(P->Client(), A);
  EXPECT_TRUE(P->ShowingPreview());
  delete A;
  EXPECT_EQ(P->Client(), nullptr);
  EXPECT_FALSE(P->ShowingPreview());

  auto* First = new TQRPreview(&Host);
  First->SetParent(&Host);
  First->SetQRPrinter(P);
  auto* Second = new TQRPreview(&Host);
  Second->SetParent(&Host);
  Second->SetQRPrinter(P);
  ASSERT_EQ(P->Client(), Second);
  delete First;
  EXPECT_EQ(P->Client(), Second);
  EXPECT_TRUE(P->ShowingPreview());
  delete Second;
  EXPECT_EQ(P->Client(), nullptr);
}
