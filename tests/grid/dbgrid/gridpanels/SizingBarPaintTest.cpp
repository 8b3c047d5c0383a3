// The detail panel's sizing bar in the face colour whatever the panel's own colour.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

QColor Rgb(TColor C) {
  const TColor R = ColorToRGB(C);
  return QColor(GetRValue(R), GetGValue(R), GetBValue(R));
}

class SizingBarPaint : public TGridFormTest<> {
 protected:
  void MakeGrid() {
    std::vector<std::vector<Variant>> Rows;
    for (Integer R = 1; R <= 5; ++R) Rows.push_back({R, QString("Деталь %1").arg(R), R * 10});
    MakeMemTable({{"id", ftInteger}, {"name", ftWideString, 20}, {"qty", ftInteger}}, Rows);
    MakeGridForm(520, 360);
  }
  QImage Picture(const char* Name) {
    Grid->Invalidate();
    Driver->ProcessEvents(20);
    return QImage(GrabPng(Driver.get(), Grid, QString("sizing_bar_%1").arg(Name))).convertToFormat(QImage::Format_RGB32);
  }
};

// A detail panel coloured cream keeps its sizing bar in the face colour, between its bevel lines, across the
// panel's width.
TEST_F(SizingBarPaint, TheSizingBarIsFaceColouredOnAColouredPanel) {
  MakeGrid();
  AddGridColumns(Grid, {"id", "name", "qty"}, 110);
  TRowDetailPanelEh* P = Grid->RowDetailPanel();
  P->SetActive(true);
  P->SetVertSizing(true);
  P->SetColor(TColor(0x00C8F0FF));
  P->SetHeight(100);
  ShowGrid();
  P->SetVisible(true);
  Driver->ProcessEvents(20);
  TRowDetailPanelControlEh* Panel = Grid->RowDetailPanelControl();
  ASSERT_TRUE(Panel->Visible());
  ASSERT_GE(P->SizingBarHeight(), 6);
  const QImage Img = Picture("sizing_bar");
  const TRect Box = Panel->BoundsRect();
  // The panel's own area is its colour; the bar below it (its two bevel lines aside) is the face colour.
  EXPECT_EQ(Img.pixelColor(Box.Left + Box.Width() / 2, Box.Top + 2 + Panel->ClientHeight() / 2),
            Rgb(TColor(0x00C8F0FF)));
  const Integer BarTop = Box.Bottom - P->SizingBarHeight();
  Integer Probed = 0, Face = 0;
  for (Integer X : {Box.Left + 4, Box.Left + Box.Width() / 2, Box.Right - 5})
    for (Integer Y = BarTop + 3; Y < Box.Bottom - 2; ++Y, ++Probed) Face += Img.pixelColor(X, Y) == Rgb(clBtnFace);
  ASSERT_GT(Probed, 0);
  EXPECT_EQ(Face, Probed);
}

}  // namespace
