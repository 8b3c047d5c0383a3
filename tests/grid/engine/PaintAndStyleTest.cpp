// The engine's frame: the off-screen paint gives the picture of a direct paint, the classic size-grip glyph
// in each corner when the platform look is off, and the style hook that draws the grid's border in a custom
// style's colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/StyleHooks.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/engine/GridsEh.h"
#include "tests/common/FormFixture.h"

namespace {

QColor Rgb(TColor C) {
  const TColor V = ColorToRGB(C);
  return QColor(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
}

// What the window shows: Qt asks the window to paint, which goes through its paint message.
QImage WindowPicture(TWinControl* C) { return C->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

// The same control painted straight onto a bitmap's canvas, without the paint message.
QImage DirectPicture(TWinControl* C) {
  TBitmap B;
  B.SetSize(C->Width(), C->Height());
  B.Canvas()->Brush()->SetColor(clFuchsia);  // starts the bitmap's painter; no pixel keeps it
  B.Canvas()->FillRect(TRect(0, 0, C->Width(), C->Height()));
  C->PaintTo(B.Canvas(), 0, 0);
  return B.ToImage().convertToFormat(QImage::Format_RGB32);
}

class EngineFrameTest : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(120, 80, 460, 300);
  }
  TCustomGridEh* NewGrid(TBorderStyle Border) {
    auto* G = new TCustomGridEh(Form);
    G->SetParent(Form);
    G->SetBorderStyle(Border);
    G->SetBounds(10, 10, 400, 200);
    G->SetColCount(5);
    G->SetRowCount(6);
    G->SetColWidths(2, 0);
    G->SetRowHeights(3, 35);
    return G;
  }
};

// A grid that notes the rows it is asked to fill empty space beside.
class TEmptyAreaGridEh : public TCustomGridEh {
 public:
  using TCustomGridEh::TCustomGridEh;
  std::vector<Integer> Rows;
  void FillEmptyArea(Integer ACol, Integer ARow, const TRect& ARect) override {
    Rows.push_back(ARow);
    TCustomGridEh::FillEmptyArea(ACol, ARow, ARect);
  }
};

// The space right of narrow columns is filled beside each row there is, then below the rows as one area: never
// beside a row past the last one, however much client space is left under the rows.
TEST_F(EngineFrameTest, EmptySpaceIsFilledBesideTheRowsThereAre) {
  auto* G = new TEmptyAreaGridEh(Form);
  G->SetParent(Form);
  G->SetBounds(10, 10, 400, 250);
  G->SetColCount(3);
  G->SetRowCount(4);  // one fixed and three rolling rows of the default height, far less than the client's
  Form->Show();
  Driver->ProcessEvents(10);
  G->Rows.clear();
  WindowPicture(G);
  ASSERT_FALSE(G->Rows.empty());
  for (Integer R : G->Rows) {
    EXPECT_GE(R, -1);
    EXPECT_LT(R, G->RowCount());
  }
  EXPECT_EQ(std::count(G->Rows.begin(), G->Rows.end(), 2), 1);
}

TEST_F(EngineFrameTest, BufferedPaintShowsWhatADirectPaintDraws) {
  // Under the platform look the grid paints off screen, and keeps doing so.
  TCustomGridEh* G = NewGrid(bsSingle);
  Form->Show();
  Driver->ProcessEvents(20);
  const QImage Shown = WindowPicture(G);
  EXPECT_TRUE(G->BufferedPaint());
  EXPECT_EQ(Shown, DirectPicture(G));
  Shown.save(QDir::temp().filePath("kez_grid_engine_buffered.png"));
  DirectPicture(G).save(QDir::temp().filePath("kez_grid_engine_direct.png"));
  // A partial repaint (one cell, then the current cell moves) still leaves the same picture.
  G->InvalidateCell(1, 1);
  G->SetCol(3);
  Driver->ProcessEvents(20);
  EXPECT_EQ(WindowPicture(G), DirectPicture(G));

  // With the classic look and no double buffering the grid paints straight to the window: same picture.
  TStyleManager::SetSystemThemesEnabled(false);
  auto Restore = ScopeGuard([] { TStyleManager::SetSystemThemesEnabled(true); });
  TCustomGridEh* Plain = NewGrid(bsSingle);
  Plain->SetDoubleBuffered(false);
  Driver->ProcessEvents(20);
  const QImage Direct = WindowPicture(Plain);
  EXPECT_FALSE(Plain->BufferedPaint());
  EXPECT_EQ(Direct, DirectPicture(Plain));
  // Double buffering asks for the buffer, and once taken it stays.
  Plain->SetDoubleBuffered(true);
  WindowPicture(Plain);
  EXPECT_TRUE(Plain->BufferedPaint());
  Plain->SetDoubleBuffered(false);
  WindowPicture(Plain);
  EXPECT_TRUE(Plain->BufferedPaint());
}

TEST_F(EngineFrameTest, ClassicSizeGripLeansIntoItsCorner) {
  TStyleManager::SetSystemThemesEnabled(false);
  auto Restore = ScopeGuard([] { TStyleManager::SetSystemThemesEnabled(true); });
  auto* Grip = new TSizeGripPanelEh(Form);
  Grip->SetParent(Form);
  Grip->SetBounds(20, 20, 17, 17);
  Grip->GripActiveStatus = gasAlwaysEh;
  Form->Show();
  const QColor Face = Rgb(clBtnFace), Shadow = Rgb(clBtnShadow);
  // The stripes meet in the grip's own corner; the opposite corner stays plain.
  struct {
    TSizeGripPosition Position;
    QPoint Corner, Opposite;
  } Cases[] = {{sgpBottomRight, {16, 16}, {0, 0}},
               {sgpBottomLeft, {0, 16}, {16, 0}},
               {sgpTopRight, {16, 0}, {0, 16}},
               {sgpTopLeft, {0, 0}, {16, 16}}};
  for (const auto& C : Cases) {
    Grip->SetPosition(C.Position);
    Driver->ProcessEvents(10);
    const QImage Img = WindowPicture(Grip);
    EXPECT_EQ(QColor(Img.pixel(C.Corner)), Shadow) << int(C.Position);
    EXPECT_EQ(QColor(Img.pixel(C.Opposite)), Face) << int(C.Position);
    Img.save(QDir::temp().filePath(QString("kez_grid_engine_grip_%1.png").arg(int(C.Position))));
  }
  // An inactive grip is only the face colour.
  Grip->GripActiveStatus = gasNeverEh;
  Grip->Invalidate();
  const QImage Idle = WindowPicture(Grip);
  EXPECT_EQ(QColor(Idle.pixel(0, 0)), Face);
  EXPECT_EQ(QColor(Idle.pixel(16, 16)), Face);
}

TEST_F(EngineFrameTest, StyleHookDrawsTheGridBorderInTheStylesColour) {
  // The grids and the detail panel of the data grid carry their hooks; other windows none.
  TDBGridEh Made(nullptr);
  EXPECT_EQ(TCustomStyleEngine::FindStyleHookClass(TCustomGridEh::StaticClass()),
            &CreateStyleHook<TScrollingStyleHook>);
  EXPECT_EQ(TCustomStyleEngine::FindStyleHookClass(TDBGridEh::StaticClass()), &CreateStyleHook<TScrollingStyleHook>);
  EXPECT_EQ(TCustomStyleEngine::FindStyleHookClass(TRowDetailPanelControlEh::StaticClass()),
            &CreateStyleHook<TScrollBoxStyleHook>);
  EXPECT_EQ(TCustomStyleEngine::FindStyleHookClass(TForm::StaticClass()), nullptr);

  TCustomGridEh* G = NewGrid(bsSingle);
  Form->Show();
  Driver->ProcessEvents(20);
  const QColor PlatformEdge = QColor(WindowPicture(G).pixel(0, 0));
  // A custom style whose border colour differs from the sunken edge's.
  String Chosen;
  for (const String& Name : TStyleManager::StyleNames()) {
    TCustomStyleServices* S = TStyleManager::Style(Name);
    if (!S->IsSystemStyle() && Rgb(S->GetStyleColor(scBorder)) != Rgb(S->GetSystemColor(clBtnShadow))) {
      Chosen = Name;
      break;
    }
  }
  ASSERT_FALSE(Chosen.isEmpty());
  TStyleManager::SetStyle(Chosen);
  auto Back = ScopeGuard([] { TStyleManager::SetStyle(TStyleManager::SystemStyleName); });
  Driver->ProcessEvents(20);
  const QImage Styled = WindowPicture(G);
  const QColor Border = Rgb(StyleServices()->GetStyleColor(scBorder));
  EXPECT_EQ(QColor(Styled.pixel(0, 0)), Border);
  EXPECT_EQ(QColor(Styled.pixel(G->Width() - 1, G->Height() - 1)), Border);
  // Inside the frame the grid's own colour; the cells start after the two rings.
  EXPECT_EQ(QColor(Styled.pixel(1, G->Height() / 2)), Rgb(StyleServices()->GetSystemColor(G->Color())));
  EXPECT_GE(TCustomStyleEngine::HookCount(), 1);
  Styled.save(QDir::temp().filePath("kez_grid_engine_styled_border.png"));

  // Without the registration the window draws its own sunken edge again.
  TCustomStyleEngine::UnRegisterStyleHook(TCustomGridEh::StaticClass(), &CreateStyleHook<TScrollingStyleHook>);
  auto Again = ScopeGuard([] {
    TCustomStyleEngine::RegisterStyleHook(TCustomGridEh::StaticClass(), &CreateStyleHook<TScrollingStyleHook>);
  });
  G->Invalidate();
  EXPECT_NE(QColor(WindowPicture(G).pixel(0, 0)), Border);
  // Back under the platform style the hook stays out.
  TStyleManager::SetStyle(TStyleManager::SystemStyleName);
  TCustomStyleEngine::RegisterStyleHook(TCustomGridEh::StaticClass(), &CreateStyleHook<TScrollingStyleHook>);
  G->Invalidate();
  EXPECT_EQ(QColor(WindowPicture(G).pixel(0, 0)), PlatformEdge);
}

}  // namespace
