// Printer settings: paper and bin codes, and the device-mode wrapper writing its values.
#include <gtest/gtest.h>

#include "tests/report/core/output/OutputFixture.h"

using namespace OutputTest;

namespace {

// Checks the lookups between driver codes and paper or bin names, then drives one settings wrapper
// from having no printer to writing into a printer's device mode. Setters change only the wrapper;
// the device mode is compared after ApplySettings.
TEST(ReportPrinterSettings, PaperAndBinCodes) {
  EXPECT_EQ(QRPaperSizeOfCode(9), A4);
  EXPECT_EQ(QRPaperSizeOfCode(256), Custom);
  // An unknown code falls back to Default.
  EXPECT_EQ(QRPaperSizeOfCode(500), Default);
  EXPECT_EQ(QRPaperCode(Custom), 256);
  EXPECT_EQ(QRBinOfCode(1), First);
  // Bin codes do not round-trip: Upper gives 1, but 1 reads back as First.
  EXPECT_EQ(QRBinCode(Upper), 1);
  EXPECT_EQ(QRBinCode(Last), 14);
  EXPECT_EQ(QRBinOfCode(14), Cassette);
  // Executive is 7.25 x 10.5 inches.
  EXPECT_NEAR(double(QRPaperSizeMetrics[Executive - 1].Width), 184.2, 1e-9);
  // 10.5 x 25.4 is exactly 266.7, while the width, 184.15, is held rounded to 184.2.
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
  // Default is accepted even without a device, unlike Letter above.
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
  // ExtendedDuplex counts only with duplex on: 0 then gives 3, and 2 is written as 2.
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
  // The custom code takes precedence over the bin still set to Last.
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

}  // namespace
