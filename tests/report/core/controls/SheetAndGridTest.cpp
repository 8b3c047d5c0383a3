// A label sheet with a row space between its labels, started part-way down its first sheet: every label on the
// place the sheet's rows give it, on the first page and on the next; the grid printable's cells aligned by their
// own alignment or, without one, by the grid's; a published flag read by name.
#include <gtest/gtest.h>

#include <map>

#include "framework/controls/Forms.h"
#include "framework/graphics/Metafile.h"
#include "framework/rtl/Math.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "report/core/qrpBaseCtrls.h"
#include "report/core/qrpctrls.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDataSet.h"

namespace {

struct TPlace {
  Integer Page, Y;
};

// The texts of every page that start with Prefix, by text, with their page and vertical place.
std::map<String, TPlace> PlacesOf(TQRPrinter* P, const String& Prefix) {
  std::map<String, TPlace> Out;
  for (Integer N = 1; N <= P->PageCount(); ++N) {
    std::unique_ptr<TMetafile> M(P->GetPage(N));
    if (!M) continue;
    for (const TMetafileText& T : M->Texts())
      if (T.Text.startsWith(Prefix)) Out[T.Text] = {N, T.Position.Y};
  }
  return Out;
}

}  // namespace

// 300 high labels with 50 between rows on a page of 277 mm usable make 8 rows; started at label 4, the first
// page holds labels 1 to 5 in rows 4 to 8, and every later page starts at its top row.
TEST(LabelSheet, RowSpacesKeepEveryLabelOnItsRow) {
  TForm Form(nullptr, 0);
  auto* DS = new TTestDataSet(&Form);
  DS->FieldDefs()->Add(QStringLiteral("n"), ftInteger, 0);
  for (int i = 1; i <= 20; ++i) DS->AddRow({Variant(i)});
  DS->Open();
  auto* Sheet = new TQRPVadidoro(&Form);
  Sheet->SetName(QStringLiteral("Sheet"));
  NativePage(Sheet, 100, 0);
  Sheet->SetDataSet(DS);
  TQRBand* Labels = Sheet->CreateBand(rbDetail);
  Labels->SetName(QStringLiteral("LabelBand"));
  Labels->Size()->SetUnits(Native);
  Labels->Size()->SetHeight(300);
  auto* Number = PutPrintable<TQRExpr>(&Form, Labels, Native, 0, 0, 800, 60, QStringLiteral("number"));
  Number->SetExpression(QStringLiteral("'Этикетка ' + STR(n)"));
  auto* Space = new TQRPChildBand(&Form);
  Space->SetName(QStringLiteral("RowSpace"));
  Space->SetParent(Sheet);
  Space->SetParentBand(Labels);
  Space->Size()->SetUnits(Native);
  Space->Size()->SetHeight(50);
  Sheet->LabelSettings()->FirstLabel = 4;
  Sheet->Prepare();
  const std::map<String, TPlace> Seen = PlacesOf(Sheet->QRPrinter(), QStringLiteral("Этикетка "));
  Sheet->DoneReportPrint();
  ASSERT_EQ(Seen.size(), 20u);
  const Integer Row = 8, Pitch = Integer(Round(350 * Sheet->QRPrinter()->YFactor()));
  // Where label 6, the first of page 2, stands is the top row.
  const Integer Top = Seen.at(QStringLiteral("Этикетка 6")).Y;
  Integer Page = 1, Slot = 3;
  for (int i = 1; i <= 20; ++i) {
    if (Slot == Row) ++Page, Slot = 0;
    const TPlace& P = Seen.at(QStringLiteral("Этикетка %1").arg(i));
    EXPECT_EQ(P.Page, Page) << "label " << i;
    EXPECT_NEAR(P.Y, Top + Slot * Pitch, 2) << "label " << i;
    ++Slot;
  }
}

// A cell without an alignment of its own takes the grid's; one with its own keeps it.
TEST(GridPrintable, CellsTakeTheGridsAlignmentUnlessTheyHaveTheirOwn) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Band = NativePage(R, 100, 1000);
  auto* Grid = PutPrintable<TQRPGrid>(&Owner, Band, Native, 0, 0, 1800, 400);
  TStringList Sizes;
  for (int c = 0; c < 3; ++c) Sizes.Add(QStringLiteral("200"));
  Grid->SetColumnSizes(&Sizes);
  Grid->SetRows(2);
  Grid->SetCellHorizAlignment(haRight);
  const THorizAlignment Own[3] = {haRight, haLeft, haCenter};
  for (int c = 0; c < 3; ++c) {
    Grid->Cells(c, 0)->Caption = QStringLiteral("1%1").arg(c);
    Grid->Cells(c, 1)->Caption = QStringLiteral("2%1").arg(c);
    Grid->Cells(c, 1)->HorizAlignment = Own[c];
  }
  R->Prepare();
  const std::vector<Extended> Widths = Grid->PrintColumnWidths();
  ASSERT_EQ(Widths.size(), 3u);
  ASSERT_NEAR(Widths[0], Widths[2], 1);
  const Integer Col = Integer(Round(Widths[0] * R->QRPrinter()->XFactor()));
  std::map<String, Integer> X;
  std::unique_ptr<TMetafile> M(R->QRPrinter()->GetPage(1));
  for (const TMetafileText& T : M->Texts()) X[T.Text] = T.Position.X;
  ASSERT_EQ(X.size(), 6u);
  // Where a text stands within its column, from the grid's left.
  auto Off = [&](const char* Text, int c) { return X.at(QString::fromLatin1(Text)) - c * Col; };
  const Integer Left = Off("21", 1), Right = Off("20", 0);
  EXPECT_GT(Right - Left, Col / 2);
  // The first row follows the grid (right); the second its own: right, left, centre.
  EXPECT_NEAR(Off("10", 0), Right, 2);
  EXPECT_NEAR(Off("11", 1), Right, 2);
  EXPECT_NEAR(Off("12", 2), Right, 2);
  EXPECT_NEAR(Off("22", 2), (Left + Right) / 2, Col / 10);
}

// A published flag read by name: true only for a flag that is set; false for no control, a control without
// such a property and a property that is no flag.
TEST(ChildBand, PublishedFlagsReadByName) {
  TComponent Owner(nullptr);
  auto* Box = new TQRPCheckBox(&Owner);
  Box->SetName(QStringLiteral("Box"));
  Box->SetFixBottomPosition(true);
  auto* Label = new TQRLabel(&Owner);
  struct TCase {
    TComponent* C;
    const char* Name;
    bool Expected;
  };
  for (const TCase& T : {TCase{Box, "FixBottomPosition", true}, TCase{Box, "StretchHeightWithBand", false},
                         TCase{nullptr, "FixBottomPosition", false}, TCase{Label, "FixBottomPosition", false},
                         TCase{Box, "Name", false}})
    EXPECT_EQ(GetBoolPropByName(T.C, QString::fromLatin1(T.Name)), T.Expected) << T.Name;
}
