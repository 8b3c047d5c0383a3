// A cell that shows an image before its text: the image's strip keeps the column's colour while the rest of the
// cell takes the colour the application's handler gives its row.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/graphics/ImgList.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

QColor Rgb(TColor C) {
  const TColor R = ColorToRGB(C);
  return QColor(GetRValue(R), GetGValue(R), GetBValue(R));
}

class ImageStrip : public TGridFormTest<> {};

TEST_F(ImageStrip, TheImageStripKeepsTheColumnColourOnATintedRow) {
  MakeMemTable({{"id", ftInteger}, {"name", ftWideString, 20}},
               {{1, QString("Болт")}, {2, QString("Гайка")}, {3, QString("Шайба")}});
  MakeGridForm(420, 220, {"id", "name"}, 160);
  Grid->SetBorderStyle(bsNone);
  Grid->SetOptions(TDBGridOptions{dgTitles, dgColLines, dgRowLines});
  auto* Images = new TImageList(&Owner);
  Images->SetSize(12, 12);
  TBitmap Red;
  Red.SetSize(12, 12);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 12, 12));
  Images->Add(&Red, nullptr);
  TColumnEh* Name = Grid->Columns()->Items(1);
  Name->SetImageList(Images);
  Name->SetShowImageAndText(true);
  Name->SetColor(TColor(0x00C8F0FF));
  // The handler tints the second record's row.
  const TColor Tint = TColor(0x00FFE0E0);
  Grid->OnGetCellParams = [this, Tint](TObject*, TColumnEh*, TFont*, TColor& Background, TGridDrawState) {
    if (Table->FieldByName("id")->AsInteger() == 2) Background = Tint;
  };
  ShowGrid();
  Table->SetRecNo(1);
  Grid->SetSelectedIndex(0);
  Grid->Invalidate();
  Driver->ProcessEvents(20);
  const QImage Img =
      QImage(GrabPng(Driver.get(), Grid, "image_strip")).convertToFormat(QImage::Format_RGB32);
  const TRect R = Grid->CellRect(1, Grid->TopDataOffset() + 1, false);
  // Left of the image and below it: the strip, 12 + 4 wide; right of it, clear of the text's end: the row's tint.
  EXPECT_EQ(Img.pixelColor(R.Left + 1, R.Top + 2), Rgb(TColor(0x00C8F0FF)));
  EXPECT_EQ(Img.pixelColor(R.Left + 14, R.Bottom - 2), Rgb(TColor(0x00C8F0FF)));
  EXPECT_EQ(Img.pixelColor(R.Right - 4, R.Top + 2), Rgb(Tint));
}

}  // namespace
