// What a data grid paints at the edges of its cells, read from pictures of a real grid: the row-select focus
// frame across the column lines, the themed highlight of the current row only, values hidden as repeats when a
// shared cell handler tells the columns apart, every band of a three-level title, and the filter row's button
// only in a cell wider than two buttons.
#include <gtest/gtest.h>

#include <QImage>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/base/ToolCtrlsEh.h"
#include "tests/grid/GridFormTest.h"

namespace {

QColor Rgb(TColor C) {
  const TColor R = ColorToRGB(C);
  return QColor(GetRValue(R), GetGValue(R), GetBValue(R));
}

class DrawnEdges : public TGridFormTest<> {
 protected:
  // Three integer columns A, B, C over four records; no indicator.
  void MakeGrid(TDBGridOptions Options, Integer ColWidth = 80) {
    MakeMemTable({{"A", ftInteger}, {"B", ftInteger}, {"C", ftInteger}},
                 {{1, 10, 100}, {2, 12, 200}, {3, 25, 300}, {4, 27, 400}});
    MakeGridForm(420, 220, {"A", "B", "C"}, ColWidth);
    Grid->SetBorderStyle(bsNone);
    Grid->SetOptions(Options);
  }
  QImage Picture(const char* Name) {
    Grid->Invalidate();
    Driver->ProcessEvents(20);
    return QImage(GrabPng(Driver.get(), Grid, QString("drawn_edges_%1").arg(Name))).convertToFormat(QImage::Format_RGB32);
  }
  // Pixels of R (in the picture) that are not Back.
  static Integer Ink(const QImage& Img, const TRect& R, const QColor& Back) {
    Integer N = 0;
    for (Integer Y = R.Top; Y < R.Bottom; ++Y)
      for (Integer X = R.Left; X < R.Right; ++X) N += Img.pixelColor(X, Y) != Back ? 1 : 0;
    return N;
  }
};

// With whole rows selected the focus frame is one dotted frame round the row: its top and bottom lines run on
// over the column lines between the cells, every other pixel, from the first cell to the last. The line between
// the last two columns is tried at both pixel parities.
TEST_F(DrawnEdges, TheRowFocusFrameRunsOverEveryColumnLine) {
  MakeGrid(TDBGridOptions{dgTitles, dgColLines, dgRowLines, dgRowSelect, dgAlwaysShowSelection});
  TDBGridEhStyle Style(nullptr);
  Grid->SetStyle(&Style);
  auto Unset = ScopeGuard([&] { Grid->SetStyle(nullptr); });
  ShowGrid();
  FocusGrid();
  ASSERT_TRUE(Grid->Focused());
  for (const Integer MiddleWidth : {80, 81}) {
    SCOPED_TRACE(MiddleWidth);
    Grid->Columns()->Items(1)->SetWidth(MiddleWidth);
    Table->SetRecNo(2);
    Style.SetIsDrawFocusRect(true);
    const QImage With = Picture("focus_on");
    Style.SetIsDrawFocusRect(false);
    const QImage Without = Picture("focus_off");
    ASSERT_EQ(With.size(), Without.size());
    const TRect First = Grid->CellRect(0, Grid->Row(), false), Last = Grid->CellRect(2, Grid->Row(), false);
    // The frame is where the two pictures differ; its top and bottom lines are the rows of the most changes.
    Integer Top = -1, Bottom = -1;
    for (Integer Y = First.Top - 2; Y <= First.Bottom + 2; ++Y)
      for (Integer X = First.Left; X < Last.Right; ++X)
        if (With.pixel(X, Y) != Without.pixel(X, Y)) {
          if (Top < 0) Top = Y;
          Bottom = Y;
          break;
        }
    ASSERT_GE(Top, 0) << "a focus frame is drawn";
    ASSERT_GT(Bottom, Top + 2);
    for (const Integer Y : {Top, Bottom}) {
      Integer From = -1, To = -1, LongestGap = 0, Gap = 0;
      for (Integer X = 0; X < With.width(); ++X) {
        if (With.pixel(X, Y) != Without.pixel(X, Y)) {
          if (From < 0) From = X;
          To = X;
          LongestGap = std::max(LongestGap, Gap);
          Gap = 0;
        } else if (From >= 0) {
          ++Gap;
        }
      }
      EXPECT_LE(From, First.Left + 1) << "line " << Y;
      EXPECT_GE(To, Last.Right - 2) << "line " << Y;
      EXPECT_LE(LongestGap, 1) << "line " << Y << ": the dots run on over the column lines";
    }
  }
}

// With the platform's themes, row highlighting shades the current row's other cells and leaves every other row
// in the grid's own colour (a colour that is not white, so that the shade shows).
TEST_F(DrawnEdges, ThemedRowHighlightShadesOnlyTheCurrentRow) {
  ASSERT_TRUE(ThemesEnabledEh());
  MakeGrid(TDBGridOptions{dgTitles, dgColLines, dgRowLines});
  const TColor Cream = TColor(0x00C8F0FF);
  Grid->SetColor(Cream);
  Grid->SetOptionsEh(Grid->OptionsEh() + TDBGridEhOptions{dghRowHighlight});
  ShowGrid();
  Table->SetRecNo(2);
  const QImage Img = Picture("row_highlight");
  // Column C (the current column is A) near the top of each row, where the shade starts, clear of the text.
  for (Integer DataRow = 0; DataRow < 4; ++DataRow) {
    const TRect R = Grid->CellRect(2, Grid->TopDataOffset() + DataRow, false);
    const QColor Spot = Img.pixelColor(R.Left + 2, R.Top + 1);
    if (DataRow == 1)
      EXPECT_NE(Spot, Rgb(Cream)) << "the current row is lit";
    else
      EXPECT_EQ(Spot, Rgb(Cream)) << "row " << DataRow << " is not the current one";
  }
}

// A cell handler shared by two columns tells them apart by the cell's column and shows B's values by tens; B
// hides repeats, and a repeat is what the row above shows through the same handler: 10 and 12 both read "10-19",
// so the second is blank, as is the second of 25 and 27.
TEST_F(DrawnEdges, RepeatsAreTheTextsTheSharedHandlerShowsForTheColumn) {
  MakeGrid(TDBGridOptions{dgTitles, dgColLines, dgRowLines});
  const TGetColCellParamsEventEh ByTens = [this](TObject*, bool, TColCellParamsEh* P) {
    if (P->Col() != Grid->Columns()->Items(1)->Index() + Grid->IndicatorOffset()) return;
    const Integer V = P->Text().toInt();
    P->SetText(QString("%1-%2").arg(V / 10 * 10).arg(V / 10 * 10 + 9));
  };
  for (Integer I = 0; I < 3; ++I) Grid->Columns()->Items(I)->OnGetCellParams = ByTens;
  Grid->Columns()->Items(1)->SetHideDuplicates(true);
  ShowGrid();
  Table->SetRecNo(1);
  const QImage Img = Picture("repeats");
  const QColor Back = Rgb(Grid->Color());
  const char* Shown = "1010";  // per data row: B shows its text (1) or is blank (0)
  for (Integer DataRow = 0; DataRow < 4; ++DataRow) {
    if (DataRow == 0) continue;  // the current row's cell is highlighted
    TRect R = Grid->CellRect(1, Grid->TopDataOffset() + DataRow, false);
    R.Inflate(-2, -2);
    if (Shown[DataRow] == '1')
      EXPECT_GT(Ink(Img, R, Back), 10) << "row " << DataRow;
    else
      EXPECT_EQ(Ink(Img, R, Back), 0) << "row " << DataRow << " repeats the row above";
  }
}

// A title of three levels: the top band over all three columns, the middle one over the first two, each with
// its own bottom line; a scan down the left of the first column meets three lines, one under each band, and the
// top band's caption is drawn in its own strip.
TEST_F(DrawnEdges, EveryBandOfAThreeLevelTitleIsDrawn) {
  MakeGrid(TDBGridOptions{dgTitles, dgColLines, dgRowLines}, 110);
  const char* Captions[] = {"Склад|Приход|Кол-во", "Склад|Приход|Цена", "Склад|Остаток"};
  for (Integer I = 0; I < 3; ++I) Grid->Columns()->Items(I)->Title()->SetCaption(Captions[I]);
  Grid->SetUseMultiTitle(true);
  ShowGrid();
  TDBGridMultiTitleNodeEh* Leaf = Grid->LeafNode(0);
  ASSERT_TRUE(Leaf && Leaf->Parent() && Leaf->Parent()->Parent());
  ASSERT_EQ(Leaf->Parent()->Parent()->Text(), "Склад");
  const QImage Img = Picture("three_levels");
  const TRect Title = Grid->CellRect(0, 0, false);
  const QColor Line = Rgb(Grid->TitleParams()->GetHorzLineColor());
  const QColor Fill = Img.pixelColor(Title.Left + 2, Title.Top + 2);
  ASSERT_NE(Fill, Line);
  Integer Lines = 0;
  for (Integer Y = Title.Top; Y <= Title.Bottom; ++Y)
    Lines += Img.pixelColor(Title.Left + 3, Y) == Line && Img.pixelColor(Title.Left + 3, Y - 1) != Line ? 1 : 0;
  EXPECT_EQ(Lines, 3);
  // The top band's strip, from the title's top to the first line, holds its caption.
  Integer FirstLine = Title.Top;
  while (FirstLine < Title.Bottom && Img.pixelColor(Title.Left + 3, FirstLine) != Line) ++FirstLine;
  ASSERT_LT(FirstLine, Title.Bottom);
  EXPECT_GT(Ink(Img, TRect(Title.Left + 2, Title.Top + 1, Grid->CellRect(2, 0, false).Right - 2, FirstLine), Fill),
            10);
}

// The filter row's drop-down button is drawn only in a cell wider than two buttons: at exactly two button widths
// the cell holds its text alone, in the next wider cell the button is at its right.
TEST_F(DrawnEdges, TheFilterButtonNeedsACellWiderThanTwoButtons) {
  MakeGrid(TDBGridOptions{dgTitles, dgColLines, dgRowLines});
  Grid->STFilter()->SetVisible(true);
  Grid->STFilter()->SetFilterButtonDrawTime(fbdtAlwaysEh);
  ShowGrid();
  const Integer BW = DefaultEditButtonWidthEh();
  const QColor Back = Rgb(Grid->STFilter()->GetColor());
  for (const Integer Want : {2 * BW, 2 * BW + 1}) {
    SCOPED_TRACE(Want);
    // The narrowest column whose filter cell is at least Want wide.
    TColumnEh* B = Grid->Columns()->Items(1);
    for (Integer W = 2 * BW - 2; W <= 2 * BW + 4; ++W) {
      B->SetWidth(W);
      Driver->ProcessEvents(5);
      if (Grid->CellRect(1, 1, false).Width() >= Want) break;
    }
    const TRect Cell = Grid->CellRect(1, 1, false);
    ASSERT_GE(Cell.Width(), Want);
    ASSERT_LE(Cell.Width(), 2 * BW + 2);
    const QImage Img = Picture("filter_button");
    // The button's place at the cell's right, above the filter row's bottom line.
    const Integer ButtonInk = Ink(Img, TRect(Cell.Right - BW + 2, Cell.Top + 1, Cell.Right - 2, Cell.Bottom - 2), Back);
    if (Cell.Width() > 2 * BW)
      EXPECT_GT(ButtonInk, 10) << Cell.Width();
    else
      EXPECT_EQ(ButtonInk, 0) << Cell.Width();
  }
}

}  // namespace
