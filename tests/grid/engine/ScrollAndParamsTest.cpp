// Scroll requests by pixels and by cells, the scroll-bar settings, the parameter objects (line colours,
// out-boundary bands, background placement, draw styles), the move marker and the size grips.
#include <gtest/gtest.h>

#include <memory>

#include "framework/controls/Forms.h"
#include "framework/graphics/Themes.h"
#include "grid/engine/GridsEh.h"
#include "tests/support/TestDriver.h"

namespace {

class ScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Driver = std::make_unique<TTestDriver>(60);
    Form = NewObject<TForm>(nullptr, 0);
    Form->SetBounds(100, 100, 500, 500);
    Grid = new TCustomGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBorderStyle(bsNone);
    Grid->HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->VertScrollBar()->SetVisibleMode(sbNeverShowEh);
    Grid->SetColCount(3);
    Grid->SetRowCount(51);  // 50 rolling rows of 20 pixels under one fixed row
    Form->Show();
    Driver->ProcessEvents(10);
  }
  void TearDown() override {
    delete Form;
    Driver.reset();
  }
  void SetClientRows(Integer RolHeight) { Grid->SetBounds(0, 0, 300, 20 + RolHeight); }
  std::unique_ptr<TTestDriver> Driver;
  TForm* Form = nullptr;
  TCustomGridEh* Grid = nullptr;
};

TEST_F(ScrollTest, PixelScrolling) {
  Grid->VertScrollBar()->SetSmoothStep(true);
  SetClientRows(400);
  EXPECT_EQ(Grid->GetVertScrollStep(), 20);
  SetClientRows(15);
  EXPECT_EQ(Grid->GetVertScrollStep(), 1);
  SetClientRows(110);
  Grid->VertScrollBarMessage(SB_BOTTOM, 0);
  EXPECT_EQ(Grid->TopPos(), 1000 - 110);  // the end of the data flush with the bottom
  Grid->VertScrollBarMessage(SB_TOP, 0);
  EXPECT_EQ(Grid->TopPos(), 0);
  Grid->DoMouseWheelDown(TShiftState{ssCtrl}, TPoint(0, 0));
  EXPECT_EQ(Grid->TopPos(), 110);  // one scrollable client height
  Grid->VertScrollBarMessage(SB_LINEUP, 0);
  EXPECT_EQ(Grid->TopPos(), 105);
}

TEST_F(ScrollTest, CellScrolling) {
  SetClientRows(110);
  TGridAxisDataEh* V = Grid->VertAxis();
  // The last visible row is cut off: a page down makes it the first row.
  ASSERT_EQ(V->RolLastVisCel(), 5);
  ASSERT_EQ(V->RolLastFullVisCel(), 4);
  Grid->VertScrollBarMessage(SB_PAGEDOWN, 0);
  EXPECT_EQ(V->RolStartVisCel(), 5);
  EXPECT_EQ(V->RolStartVisCelOfst(), 0);
  // A thumb dropped just past the middle of a row scrolls to the next row.
  Grid->VertScrollBarMessage(SB_THUMBPOSITION, 20 * 7 + 11);
  EXPECT_EQ(V->RolStartVisCel(), 8);
  Grid->VertScrollBarMessage(SB_THUMBPOSITION, 20 * 7 + 10);
  EXPECT_EQ(V->RolStartVisCel(), 7);
  Grid->VertScrollBarMessage(SB_BOTTOM, 0);
  EXPECT_EQ(Grid->TopPos(), 1000 - 110);
  // A column wider than the client shows its beginning.
  Grid->SetColWidths(2, 1000);
  TGridCoord C{2, 1};
  Grid->MakeCellVisible(C, true, false);
  EXPECT_EQ(Grid->LeftPos(), 50);
}

// Scrolled to the end by cells, a client that grows pulls the rows down to a whole row's start: as far as the last
// row stays at the bottom when the growth is whole rows, to the next row's start when it is not.
TEST_F(ScrollTest, AGrowingClientAtTheEndPullsTheRowsDownToARowStart) {
  const struct {
    Integer Grown;
    Int64 Top;
  } Cases[] = {{140, 860}, {130, 880}, {100, 900}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Grown);
    SetClientRows(100);
    Grid->VertScrollBarMessage(SB_BOTTOM, 0);
    ASSERT_EQ(Grid->TopPos(), 900);
    SetClientRows(C.Grown);
    EXPECT_EQ(Grid->TopPos(), C.Top);
    EXPECT_EQ(Grid->VertAxis()->RolStartVisCelOfst(), 0);
  }
}

TEST(RightToLeft, ColumnsMirrorAndPointsAreLookedUpMirrored) {
  TCustomGridEh G(nullptr);
  G.HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
  G.VertScrollBar()->SetVisibleMode(sbNeverShowEh);
  G.SetBounds(0, 0, 400, 120);
  const TGridCoord Ltr = G.MouseCoord(390, 30);
  G.SetBiDiMode(bdRightToLeft);
  ASSERT_TRUE(G.UseRightToLeftAlignment());
  EXPECT_EQ(G.MouseCoord(10, 30), Ltr);
  EXPECT_EQ(G.CalcCellRect(0, 1), TRect(350, 20, 400, 40));  // column 0 at the right edge
}

TEST(ScrollBarSettings, ShowingSizeAndVisibleMode) {
  TCustomGridEh G(nullptr);
  TGridScrollBarEh* B = G.VertScrollBar();
  EXPECT_TRUE(B->Tracking());
  EXPECT_EQ(B->ActualSize(), G.ScrollBarSize());
  B->SetSize(30);
  EXPECT_EQ(B->ActualSize(), 30);
  B->SetVisible(false);
  EXPECT_EQ(B->VisibleMode(), sbNeverShowEh);
  B->SetVisible(true);
  EXPECT_EQ(B->VisibleMode(), sbAutoShowEh);
  B->SetVisibleMode(sbAlwaysShowEh);
  EXPECT_TRUE(B->IsScrollBarShowing());
  // Auto: shown exactly when the rows do not fit.
  B->SetVisibleMode(sbAutoShowEh);
  G.HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
  G.SetBounds(0, 0, 300, 120);  // 100 pixels for 5 rows of 20
  EXPECT_FALSE(B->IsScrollBarShowing());
  G.SetRowCount(7);
  EXPECT_TRUE(B->IsScrollBarShowing());
}

TEST(GridParams, LineColoursBandsAndBackground) {
  TCustomGridEh G(nullptr);
  TGridLineColorsEh* L = G.GridLineColors();
  if (!TStyleManager::IsCustomStyleActive()) {
    EXPECT_EQ(ColorToRGB(L->GetBrightColor()), ColorToRGB(clSilver));
    EXPECT_EQ(ColorToRGB(L->GetDarkColor()), ColorToRGB(clGray));
    G.SetColor(clSilver);
    EXPECT_EQ(ColorToRGB(L->GetBrightColor()), ColorToRGB(clGray));
  }
  EXPECT_EQ(L->GetFixedVertColor(), L->GetDarkColor());
  EXPECT_EQ(L->GetDataHorzColor(), L->GetBrightColor());
  EXPECT_EQ(L->GetFrozenRowsBoundaryColor(1, 0), L->GetBrightColor());
  G.SetFixedRowCount(2);
  G.SetFrozenRowCount(1);
  EXPECT_EQ(L->GetFrozenRowsBoundaryColor(1, 1), L->GetDarkColor());
  EXPECT_EQ(L->GetFrozenRowsBoundaryColor(1, 0), L->GetBrightColor());

  TGridOutBoundaryDataEh* O = G.OutBoundaryData();
  TRect R(1, 2, 3, 4);
  EXPECT_FALSE(O->GetOutBoundaryRect(R, cbtTopEh));
  EXPECT_EQ(R, TRect(1, 2, 3, 4));
  O->SetTopIndent(10);
  O->SetBottomIndent(10);
  O->SetLeftIndent(10);
  O->SetRightIndent(10);
  ASSERT_TRUE(O->GetOutBoundaryRect(R, cbtTopEh));
  EXPECT_EQ(R, TRect(0, 0, G.ClientWidth(), 10));
  ASSERT_TRUE(O->GetOutBoundaryRect(R, cbtLeftEh));
  EXPECT_EQ(R, TRect(0, 10, 10, G.ClientHeight() - 10));
  EXPECT_EQ(G.HorzAxis()->GridClientStart(), 10);

  // A 200 x 100 picture in a 400 x 300 area.
  TGridBackgroundDataEh* B = G.BackgroundData();
  O->SetTopIndent(0);
  O->SetBottomIndent(0);
  O->SetLeftIndent(0);
  O->SetRightIndent(0);
  G.HorzScrollBar()->SetVisibleMode(sbNeverShowEh);
  G.VertScrollBar()->SetVisibleMode(sbNeverShowEh);
  G.SetBounds(0, 0, 400, 300);
  auto Bmp = std::make_unique<TBitmap>(200, 100);
  B->Picture()->Assign(Bmp.get());
  B->SetPlacement(ipFitEh);
  B->CalcImageRect(R);
  EXPECT_EQ(R, TRect(0, 50, 400, 250));
  B->SetPlacement(ipFillEh);
  B->CalcImageRect(R);
  EXPECT_EQ(R, TRect(-100, 0, 500, 300));
}

TEST(GridParams, DrawStylesFollowTheirDefaults) {
  auto Style = std::make_unique<TGridDrawStyleEh>(nullptr);
  TCustomGridEh A(nullptr), B(nullptr);
  A.SetDrawStyle(Style.get());
  B.SetDrawStyle(Style.get());
  EXPECT_TRUE(Style->GridInChangeNotification(&A));
  EXPECT_FALSE(GridDefaultDrawStyleEh()->GridInChangeNotification(&A));
  const bool Def = Style->DrawFocusFrame();
  Style->SetDrawFocusFrame(!Def);
  EXPECT_TRUE(Style->DrawFocusFrameStored());
  EXPECT_EQ(Style->DrawFocusFrame(), !Def);
  Style->SetDrawFocusFrameStored(false);
  EXPECT_EQ(Style->DrawFocusFrame(), Def);
  if (!ThemesEnabledVistaEh()) {
    Style->SetSelectionStyle(gsdsListViewThemedEh);
    EXPECT_EQ(Style->GetActualSelectionStyle(), Style->GetDefaultActualSelectionStyle());
  }
  // Freeing a style moves its grids back to the default style.
  Style.reset();
  EXPECT_EQ(A.DrawStyle(), GridDefaultDrawStyleEh());
  EXPECT_EQ(B.DrawStyle(), GridDefaultDrawStyleEh());
}

TEST(MoveMarker, PlacementAndSharing) {
  TTestDriver Driver(30);
  TGridMoveLineEh* M = GetGridMoveLineEh();
  EXPECT_EQ(M, GetGridMoveLineEh());
  M->StartShow(TPoint(100, 50), true, 200, nullptr);
  EXPECT_EQ(M->BoundsRect(), TRect(97, 46, 104, 254));
  M->MoveToFor(TPoint(120, 60));
  EXPECT_EQ(M->BoundsRect(), TRect(117, 56, 124, 264));
  M->StartShow(TPoint(100, 50), false, 200, nullptr);
  EXPECT_EQ(M->BoundsRect(), TRect(97, 46, 305, 53));
  M->Hide();
  TGridDragWinEh W(nullptr);
  EXPECT_THROW(W.Show(), Exception);
}

TEST(SizeGrips, PositionsAndMirrors) {
  TSizeGripEh G(nullptr);
  EXPECT_EQ(G.Position(), sgpBottomRight);
  EXPECT_TRUE(G.TriangleWindow());
  G.SetPosition(sgpTopLeft);
  G.ChangePosition(sgcpToLeft);
  EXPECT_EQ(G.Position(), sgpTopLeft);
  G.ChangePosition(sgcpToRight);
  EXPECT_EQ(G.Position(), sgpTopRight);
  G.ChangePosition(sgcpToBottom);
  EXPECT_EQ(G.Position(), sgpBottomRight);
  EXPECT_EQ(MirrorSizeGripPositionEh(sgpBottomRight), sgpBottomLeft);
  EXPECT_EQ(MirrorSizeGripPositionEh(sgpTopLeft), sgpTopRight);
}

TEST(SizeGrips, PanelResizesItsFormFromTheTopLeft) {
  TTestDriver Driver(30);
  TForm* Form = NewObject<TForm>(nullptr, 0);
  Form->SetBounds(300, 300, 400, 300);
  auto* P = new TSizeGripPanelEh(Form);
  P->SetParent(Form);
  P->SetBounds(0, 0, 16, 16);
  P->GripActiveStatus = gasAlwaysEh;
  P->SetPosition(sgpTopLeft);
  Form->Show();
  Driver.ProcessEvents(10);
  const TRect Before = Form->BoundsRect();
  // 10 pixels left and 5 up.
  Driver.MouseDown(P, TPoint(12, 10));
  Driver.MouseMove(P, TPoint(2, 5), TShiftState{ssLeft});
  Driver.MouseUp(P, TPoint(2, 5));
  EXPECT_EQ(Form->Width(), Before.Width() + 10);
  EXPECT_EQ(Form->Height(), Before.Height() + 5);
  EXPECT_EQ(Form->Left(), Before.Left - 10);
  EXPECT_EQ(Form->Top(), Before.Top - 5);
  delete Form;
}

}  // namespace
