// A data grid's background picture, read from pictures of a real grid: placed in the space right of the columns and
// below the rows, it shows there whole, over an empty table and over one with records.
#include <gtest/gtest.h>

#include <QImage>

#include "framework/graphics/Graphics.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "tests/grid/GridFormTest.h"

namespace {

// Paints a solid red bitmap as the grid's background and looks for it again in a grabbed picture
// of the grid. One form and one table serve all cases: each tops the table up to its record count,
// sets the placement, repaints, grabs and measures the red pixels. Records are only ever added, so
// the cases must stay in ascending order of record count.
class BackgroundShown : public TGridFormTest<> {};

TEST_F(BackgroundShown, APictureBelowTheRowsShowsWhole) {
  MakeMemTable({{"id", ftInteger}, {"name", ftWideString, 20}});
  MakeGridForm(600, 300, {"id", "name"}, 80);
  // With no border or scroll bars, picture coordinates can be compared directly with positions
  // computed from the client size.
  Grid->SetBorderStyle(bsNone);
  Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
  Grid->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
  const Integer PW = 40, PH = 20;
  TBitmap Red(PW, PH);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, PW, PH));
  Grid->BackgroundData()->Picture()->Assign(&Red);
  Grid->BackgroundData()->SetVisible(true);
  ShowGrid(20);
  const Integer W = Grid->ClientWidth(), H = Grid->ClientHeight();
  struct {
    Integer Records;
    TImagePlacementEh Placement;
    TPoint TopLeft;
  } Cases[] = {{0, ipCenterCenterEh, TPoint((W - PW) / 2, (H - PH) / 2)},
               {0, ipBottomRightEh, TPoint(W - PW, H - PH)},
               {2, ipCenterCenterEh, TPoint((W - PW) / 2, (H - PH) / 2)},
               {2, ipBottomRightEh, TPoint(W - PW, H - PH)}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(QString("%1 records, placement %2").arg(C.Records).arg(int(C.Placement)).toStdString());
    while (Table->RecordCount() < C.Records) Table->AppendRecord({Table->RecordCount() + 1, String::fromUtf8("болт")});
    Grid->BackgroundData()->SetPlacement(C.Placement);
    Grid->Invalidate();
    Driver->ProcessEvents(20);
    const QImage Img = QImage(GrabPng(Driver.get(), Grid, QString("background_%1_%2").arg(C.Records).arg(int(C.Placement))))
                           .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(Img.width(), W);
    // The box starts inverted, so the first red pixel sets all four edges.
    Integer Count = 0, Left = W, Top = H, Right = -1, Bottom = -1;
    for (Integer Y = 0; Y < Img.height(); ++Y)
      for (Integer X = 0; X < Img.width(); ++X)
        if (Img.pixelColor(X, Y) == QColor(255, 0, 0)) {
          ++Count;
          Left = std::min(Left, X), Top = std::min(Top, Y), Right = std::max(Right, X), Bottom = std::max(Bottom, Y);
        }
    // 40 * 20 = 800 red pixels in a box of that size leave no gap, so this check and the next
    // together prove the picture whole.
    EXPECT_EQ(Count, PW * PH);
    // Right and Bottom are the last red pixels, hence the + 1 for exclusive edges: columns 0 to 39
    // give 40.
    EXPECT_EQ(TRect(Left, Top, Right + 1, Bottom + 1), TRect(C.TopLeft.X, C.TopLeft.Y, C.TopLeft.X + PW, C.TopLeft.Y + PH));
  }
}

}  // namespace
