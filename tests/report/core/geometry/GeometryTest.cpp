// Page geometry and units: stored values in 0.1 mm, shown in the chosen unit; named papers fix their size.
#include <gtest/gtest.h>

#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"

namespace {

// The page is read in Native, so the figures are the stored tenths of a millimetre: A4 is 2100 by
// 2970, and landscape swaps the two readings.
TEST(ReportGeometry, NamedPaperAndOrientation) {
  TVadidOro R(nullptr);
  TQRPage* P = R.Page();
  P->SetUnits(Native);
  P->SetPaperSize(A4);
  EXPECT_DOUBLE_EQ(double(P->Width()), 2100);
  EXPECT_DOUBLE_EQ(double(P->Length()), 2970);
  P->SetOrientation(poLandscape);
  EXPECT_DOUBLE_EQ(double(P->Width()), 2970);
  EXPECT_DOUBLE_EQ(double(P->Length()), 2100);
  // A named paper ignores width and length.
  P->SetWidth(1000);
  EXPECT_DOUBLE_EQ(double(P->Width()), 2970);
  // Portrait is restored first, so the custom width and length below are entered for an unturned
  // sheet.
  P->SetOrientation(poPortrait);
  P->SetPaperSize(Custom);
  P->SetWidth(2000);
  P->SetLength(1000);
  // Landscape swaps the sides whatever their proportions: the 2000 by 1000 sheet becomes 1000 by
  // 2000 and ends up taller than it is wide.
  P->SetOrientation(poLandscape);
  EXPECT_DOUBLE_EQ(double(P->Width()), 1000);
  EXPECT_DOUBLE_EQ(double(P->Length()), 2000);
  // Default keeps the previous size.
  P->SetPaperSize(Default);
  EXPECT_DOUBLE_EQ(double(P->Width()), 1000);
  EXPECT_EQ(R.PrinterSettings()->Orientation, poLandscape);
}

// Copying a page takes its paper, every length and its layout switches, and resizes the receiving report.
TEST(ReportGeometry, AssignedPageCopiesItsSizeAndMargins) {
  TVadidOro From(nullptr), To(nullptr);
  TQRPage* S = From.Page();
  S->SetUnits(Native);
  S->SetPaperSize(Custom);
  S->SetWidth(1800);
  S->SetLength(2500);
  // The lengths all differ, so a margin or spacing copied into the wrong field shows up as a wrong
  // number.
  S->SetTopMargin(110);
  S->SetBottomMargin(120);
  S->SetLeftMargin(130);
  S->SetRightMargin(140);
  S->SetColumnSpace(50);
  S->SetColumns(3);
  S->SetRuler(false);
  S->SetContinuous(true);
  S->SetOrientation(poLandscape);  // a custom paper turns: 2500 wide, 1800 long
  TQRPage* P = To.Page();
  P->Assign(S);
  // Reading in Native makes the expected figures stored tenths, whichever unit the receiving page
  // had after Assign.
  P->SetUnits(Native);
  EXPECT_EQ(P->PaperSize(), Custom);
  EXPECT_EQ(P->Orientation(), poLandscape);
  const std::pair<const char*, std::pair<Extended, Extended>> Values[] = {
      {"Width", {P->Width(), 2500}},          {"Length", {P->Length(), 1800}},
      {"TopMargin", {P->TopMargin(), 110}},   {"BottomMargin", {P->BottomMargin(), 120}},
      {"LeftMargin", {P->LeftMargin(), 130}}, {"RightMargin", {P->RightMargin(), 140}},
      {"ColumnSpace", {P->ColumnSpace(), 50}}};
  for (const auto& V : Values) EXPECT_DOUBLE_EQ(double(V.second.first), double(V.second.second)) << V.first;
  EXPECT_EQ(P->Columns(), 3);
  EXPECT_FALSE(P->Ruler());
  EXPECT_TRUE(P->Continuous());
  // The receiving report takes the page's size in screen pixels.
  EXPECT_EQ(To.Width(), From.Width());
  EXPECT_EQ(To.Height(), From.Height());
  // The sides are unequal, so a swapped width and height would have failed the two checks above.
  EXPECT_NE(To.Width(), To.Height());
}

TEST(ReportGeometry, UnitsConvertBothWays) {
  TVadidOro R(nullptr);
  // The Characters unit depends on the report's font, so its size is fixed before the character
  // cases below.
  R.Font()->SetSize(10);
  TQRPage* P = R.Page();
  P->SetUnits(MM);
  // 12.5 mm is stored as 125 tenths; changing the unit converts only the reading, so the same
  // margin then shows as 125 / 254, about 0.492 inches.
  P->SetLeftMargin(12.5);
  P->SetUnits(Native);
  EXPECT_NEAR(double(P->LeftMargin()), 125, 1e-9);
  P->SetUnits(Inches);
  EXPECT_NEAR(double(P->LeftMargin()), 125.0 / 254, 1e-12);
  // Stored is in tenths of a millimetre and Shown in Unit. 254 tenths are one inch, hence 96
  // pixels. Horizontal matters for Characters: one character is about 31.5 tenths wide but 57.2
  // high.
  struct Case {
    TQRUnit Unit;
    bool Horizontal;
    double Stored, Shown;
  } Cases[] = {{MM, true, 100, 10},
               {Inches, false, 254, 1},
               {Pixels, false, 254, 96},
               {Characters, true, 80 / 2.54, 1},  // one 10-point character: 80 / 25.4 mm
               {Characters, false, 145.3 / 2.54, 1},
               {Native, true, 77, 77}};
  for (const Case& C : Cases) {
    EXPECT_NEAR(double(P->LoadUnit(C.Unit, C.Horizontal, C.Stored)), C.Shown, 1e-9) << int(C.Unit);
    EXPECT_NEAR(double(P->SaveUnit(C.Unit, C.Horizontal, C.Shown)), C.Stored, 1e-9) << int(C.Unit);
  }
  // A column count of zero is raised to one.
  P->SetColumns(0);
  EXPECT_EQ(P->Columns(), 1);
}

// The bands are created out of printing order on purpose, so the expected list can only come from
// sorting.
TEST(ReportGeometry, BandListOrderAndLayout) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  auto* Detail = R->CreateBand(rbDetail);
  auto* Title = R->CreateBand(rbTitle);
  auto* Footer = R->CreateBand(rbPageFooter);
  auto* Header = R->CreateBand(rbPageHeader);
  auto* G1 = new TQRGroup(&Owner);
  G1->SetName(QStringLiteral("G1"));
  G1->SetParent(R);
  auto* G2 = new TQRGroup(&Owner);
  G2->SetName(QStringLiteral("G2"));
  G2->SetParent(R);
  auto* F1 = R->CreateBand(rbGroupFooter);
  auto* F2 = R->CreateBand(rbGroupFooter);
  // Groups nest in list order, G1 outside G2, so the footers must come out mirrored: F2 closes the
  // inner group before F1 closes the outer one.
  G1->SetFooterBand(F1);
  G2->SetFooterBand(F2);
  auto* Summary = R->CreateBand(rbSummary);
  R->SortBandList();
  std::vector<TQRCustomBand*> Expected{Header, Title, G1, G2, Detail, F2, F1, Summary, Footer};
  // The count is asserted first, because the loop indexes the list by the expected size.
  ASSERT_EQ(R->BandList()->Count(), Integer(Expected.size()));
  for (size_t I = 0; I < Expected.size(); ++I)
    EXPECT_EQ(R->BandList()->Items(Integer(I)), Expected[I]) << I << " " << Expected[I]->Name().toStdString();
  EXPECT_EQ(Detail->Name(), QStringLiteral("DetailBand1"));
  // Default names are numbered per band type: one title band exists already, so this one gets 2.
  // It also stays in the report for the layout below.
  EXPECT_EQ(R->CreateBand(rbTitle)->Name(), QStringLiteral("TitleBand2"));
  // Two columns with 10 mm spacing: column bands about 90 mm, full-width bands about 190 mm.
  R->Page()->SetUnits(MM);
  R->Page()->SetColumns(2);
  R->Page()->SetColumnSpace(10);
  R->SetBandValues();
  R->Page()->SetUnits(MM);
  Detail->Size()->SetUnits(MM);
  Title->Size()->SetUnits(MM);
  // The column band gets (190 - 10) / 2 = 90 mm. The tolerance of 0.5 mm is a little under two
  // pixels at 96 per inch.
  EXPECT_NEAR(double(Detail->Size()->Width()), 90, 0.5);
  EXPECT_NEAR(double(Title->Size()->Width()), 190, 0.5);
  // Rotating by one takes the page header from the front of the sorted list to its end.
  R->SetRotateBands(1);
  EXPECT_EQ(R->BandList()->Items(R->BandList()->Count() - 1), Header);
}

TEST(ReportGeometry, ChildBandsFollowTheirParentAndRefuseLoops) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  auto* Detail = R->CreateBand(rbDetail);
  R->CreateBand(rbSummary);
  Detail->SetHasChild(true);
  TQRChildBand* Child = Detail->ChildBand();
  ASSERT_NE(Child, nullptr);
  // The child sits directly behind its parent, ahead of the summary band although that was created
  // earlier.
  EXPECT_EQ(R->BandList()->IndexOf(Child), R->BandList()->IndexOf(Detail) + 1);
  Child->SetHasChild(true);
  TQRChildBand* Grand = Child->ChildBand();
  ASSERT_NE(Grand, nullptr);
  Child->SetParentBand(Grand);  // would close a loop
  // The refusal is silent: no exception, and the old parent stays.
  EXPECT_EQ(Child->ParentBand(), Detail);
  EXPECT_TRUE(R->Bands()->HasBand(4));
  // The flag is already true, so setting it again must keep the existing detail band and not
  // replace it.
  R->Bands()->SetHasBand(4, true);
  EXPECT_EQ(R->Bands()->DetailBand(), Detail);
}

}  // namespace
