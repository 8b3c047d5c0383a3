// Printer settings: paper and bin codes, the device-mode wrapper writing its values, and the preview
// control's zoom and page messages.
#include <gtest/gtest.h>

#include "framework/controls/Messages.h"
#include "report/preview/QRPrev.h"
#include "tests/report/core/output/OutputFixture.h"

using namespace OutputTest;

namespace {

TEST(ReportPrinterSettings, PaperAndBinCodes) {
  EXPECT_EQ(QRPaperSizeOfCode(9), A4);
  EXPECT_EQ(QRPaperSizeOfCode(256), Custom);
  EXPECT_EQ(QRPaperSizeOfCode(500), Default);
  EXPECT_EQ(QRPaperCode(Custom), 256);
  EXPECT_EQ(QRBinOfCode(1), First);
  EXPECT_EQ(QRBinCode(Upper), 1);
  EXPECT_EQ(QRBinCode(Last), 14);
  EXPECT_EQ(QRBinOfCode(14), Cassette);
  // Executive is 7.25 x 10.5 inches.
  EXPECT_NEAR(double(QRPaperSizeMetrics[Executive - 1].Width), 184.2, 1e-9);
  EXPECT_NEAR(double(QRPaperSizeMetrics[Executive - 1].Length), 266.7, 1e-9);
}

TEST(ReportPrinterSettings, WrapperWritesTheDeviceMode) {
  TPrinter Device;
  TPrinterSettings W;
  // Without a device every checked setter ignores its value.
  W.SetCopies(3);
  W.SetPaperSize(Letter);
  EXPECT_EQ(W.Copies(), 0);
  EXPECT_EQ(W.PaperSize(), A4);
  W.SetPaperSize(Default);
  EXPECT_EQ(W.PaperSize(), Default);
  W.SetPaperWidth(1234);
  EXPECT_EQ(W.PaperWidth(), 1234);

  W.SetPrinter(&Device);
  W.ApplySettings();  // takes the device mode from the printer
  ASSERT_NE(W.DevMode(), nullptr);
  struct {
    bool Duplex;
    Integer Extended;
    SmallInt Want;
  } Cases[] = {{false, 0, 1}, {true, 0, 3}, {true, 2, 2}};
  for (const auto& C : Cases) {
    W.SetDuplex(C.Duplex);
    W.ExtendedDuplex = C.Extended;
    W.ApplySettings();
    EXPECT_EQ(Device.DeviceMode().dmDuplex, C.Want) << C.Duplex << C.Extended;
  }
  W.SetOutputBin(Last);
  W.SetOrientation(poLandscape);
  W.ApplySettings();
  EXPECT_EQ(Device.DeviceMode().dmDefaultSource, 14);
  EXPECT_EQ(Device.DeviceMode().dmOrientation, DMORIENT_LANDSCAPE);
  W.UseCustomBinCode = true;
  W.CustomBinCode = 260;
  W.ApplySettings();
  EXPECT_EQ(Device.DeviceMode().dmDefaultSource, 260);
  bool Asked = false;
  W.OnApplyPrinterSettings = [&](TObject*, bool& Cancel, TDeviceMode*) {
    Asked = true;
    Cancel = true;
  };
  W.ApplySettings();
  EXPECT_TRUE(Asked);
}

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
