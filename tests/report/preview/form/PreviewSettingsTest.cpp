// The preview control's zoom and page messages over a report printer, and the standard preview's progress.
#include <gtest/gtest.h>

#include "framework/controls/Messages.h"
#include "report/preview/QRPrev.h"
#include "tests/report/core/output/OutputFixture.h"

using namespace OutputTest;

namespace {

TEST(ReportPreviewControl, ZoomToWidthAndPageMessages) {
  TForm F(nullptr, 0);
  F.SetBounds(0, 0, 1200, 900);
  auto* V = new TQRPreview(&F);
  V->SetParent(&F);
  V->SetBorderStyle(bsNone);
  V->SetBounds(0, 0, 1000, 800);
  F.Show();  // messages go only to a window that exists
  TQRPrinter P(nullptr);
  V->SetQRPrinter(&P);
  EXPECT_TRUE(P.ShowingPreview());
  EXPECT_EQ(P.Client(), V);
  V->SetZoom(1);
  V->SetZoom(2001);
  EXPECT_EQ(V->Zoom(), 100);
  V->SetZoom(2);
  EXPECT_EQ(V->Zoom(), 2);
  V->SetZoom(2000);
  EXPECT_EQ(V->Zoom(), 2000);
  const Integer W = V->ClientWidth();
  V->ZoomToWidth();
  EXPECT_EQ(V->Zoom(), Integer(std::lround(W / 794.0 * 90)));
  EXPECT_EQ(V->ZoomState(), qrZoomToWidth);
  // At 113 % an A4 page is Round(2373 x 96 / 254) + 4 = 901 pixels wide, centred.
  V->SetZoom(113);
  EXPECT_EQ(V->PreviewImage()->Width(), 901);
  EXPECT_EQ(V->PreviewImage()->Left(), (V->ClientWidth() - 901) / 2);

  // Before page 1 exists the image is blank; its message shows it; another page's message only reports.
  std::vector<Integer> Heard;
  V->OnPageAvailable = [&](TObject*, Integer Page) { Heard.push_back(Page); };
  P.BeginDoc();
  P.NewPage();
  DrawPage(P, 1);
  EXPECT_FALSE(V->PreviewImage()->ImageOK());
  P.NewPage();  // stores page 1 and posts its message
  DrawPage(P, 2);
  Application->ProcessMessages();
  EXPECT_TRUE(V->PreviewImage()->ImageOK());
  TMetafile* Shown = V->PreviewImage()->Metafile();
  V->Perform(WM_USER + 1, 2, 0);
  EXPECT_EQ(V->PreviewImage()->Metafile(), Shown);
  EXPECT_EQ(Heard, (std::vector<Integer>{1, 2}));
  // Detaching tells the printer that no preview shows, which stops a run.
  V->SetQRPrinter(nullptr);
  EXPECT_FALSE(P.ShowingPreview());
  EXPECT_TRUE(P.Cancelled());
  P.AbortDoc();
}

TEST(ReportPreviewForm, ProgressShowsEveryFivePerCent) {
  TQRPrinter P(nullptr);
  auto* F = TQRStandardPreview::CreatePreview(Application, &P);
  QStringList Shown;
  for (Integer V : {1, 3, 5, 7, 10}) {
    F->QRPreview->Perform(WM_USER, WPARAM(V), 0);
    Shown << F->StatusBar->Panels()->Items(0)->Text();
  }
  EXPECT_EQ(Shown.join(u','), QStringLiteral(",,5%,5%,10%"));
  delete F;
}

}  // namespace
