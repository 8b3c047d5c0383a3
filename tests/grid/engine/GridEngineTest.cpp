// The grid engine on real windows: a grid of 1,000,000 rows by 20 columns driven by keys and the mouse,
// column sizing and moving, the editor opening on a typed key, the auto-scroll timer, painting limited to
// the invalidated cells, and the timer's end with the grid.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWidget>
#include <map>
#include <memory>

#include "framework/controls/Forms.h"
#include "framework/controls/Messages.h"
#include "framework/controls/Touch.h"
#include "framework/graphics/WinGdi.h"
#include "grid/engine/GridsEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/Golden.h"

// QtGui's entries into its window-system event queue for touches (what QtTest's touch functions call; QtGui exports
// them, their header is not installed): a touch that no window takes becomes mouse input there, as on a real screen.
Q_GUI_EXPORT void qt_handleTouchEvent(QWindow* window, const QPointingDevice* device, const QList<QEventPoint>& points,
                                      Qt::KeyboardModifiers mods);
class QWindowSystemInterface {
 public:
  static void registerInputDevice(const QInputDevice* device);
};

namespace {

class TDemoGridEh : public TCustomGridEh {
 public:
  explicit TDemoGridEh(TComponent* AOwner) : TCustomGridEh(AOwner) {}
  String GetEditText(Integer ACol, Integer ARow) override {
    auto It = Texts.find({ACol, ARow});
    return It != Texts.end() ? It->second : String("ячейка");
  }
  void SetEditText(Integer ACol, Integer ARow, const String& Value) override { Texts[{ACol, ARow}] = Value; }
  void DrawCell(Integer ACol, Integer ARow, const TRect& ARect, TGridDrawState State) override {
    ++Drawn;
    TCustomGridEh::DrawCell(ACol, ARow, ARect, State);
  }
  bool CanHotTrackCell(Integer, Integer) override { return HotTrack; }
  std::map<std::pair<Integer, Integer>, String> Texts;
  int Drawn = 0;
  bool HotTrack = false;
};

class GridEngineTest : public TFormTest {
 protected:
  void SetUp() override {
    MakeForm(300, 40, 700, 440);
    Form->SetCaption("Сетка");
    Grid = new TDemoGridEh(Form);
    Grid->SetParent(Form);
    Grid->SetBorderStyle(bsNone);
    Grid->SetBounds(0, 0, 660, 400);
    Grid->SetColCount(21);
    Grid->SetRowCount(1000001);
    Grid->SetOptions(Grid->Options() + TGridOptionsEh{goRangeSelectEh, goTabsEh});
    Form->Show();
    Grid->SetFocus();
    Driver->ProcessEvents(20);
  }
  void Png(const char* Name) { GrabPng(Driver.get(), Form, QString("grid_engine_%1").arg(Name)); }
  TPoint CellCentre(Integer ACol, Integer ARow) {
    const TRect R = Grid->CalcCellRect(ACol, ARow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
  }
  TDemoGridEh* Grid = nullptr;
};

TEST(GridEngineDefaults, NewGridAndOptions) {
  TCustomGridEh G(nullptr);
  EXPECT_EQ(G.Width(), 300);
  EXPECT_EQ(G.Height(), 120);
  EXPECT_EQ(G.ColCount(), 6);
  EXPECT_EQ(G.RowCount(), 6);
  EXPECT_EQ(G.FixedColCount(), 1);
  EXPECT_EQ(G.FixedRowCount(), 1);
  EXPECT_EQ(G.Options().ToInt(), 0x183FFu);
  G.SetOptions(G.Options() + TGridOptionsEh{goRowSelectEh, goAlwaysShowEditorEh});
  EXPECT_TRUE(G.Options().Contains(goRowSelectEh));
  EXPECT_FALSE(G.Options().Contains(goAlwaysShowEditorEh));
  G.SetContraColCount(2);
  EXPECT_EQ(G.FullColCount(), 8);
  EXPECT_THROW(G.SetCol(-1), EInvalidGridOperationEh);
  EXPECT_EQ(G.Col(), 1);
  G.SetAnchorCell(7, 3, true);  // a contra cell is a valid anchor
  EXPECT_EQ(G.Selection().Right, 7);
}

TEST_F(GridEngineTest, GeometryAtAMillionRows) {
  EXPECT_EQ(Grid->CalcCellRect(1, 1), TRect(50, 20, 100, 40));
  EXPECT_EQ(Grid->MouseCoord(75, 30), (TGridCoord{1, 1}));
  Grid->SetTopRow(500000);
  EXPECT_EQ(Grid->TopRow(), 500000);
  EXPECT_EQ(Grid->MouseCoord(75, 30), (TGridCoord{1, 500000}));
  EXPECT_EQ(Grid->MouseCoord(10, 10), (TGridCoord{0, 0}));
  // Scroll bars: the vertical range is the whole rolling height.
  TScrollBar* V = Grid->VertScrollBarPanelControl()->ScrollBar();
  EXPECT_EQ(V->Max(), 20 * 1000000 - 1);
  EXPECT_EQ(V->Position(), Integer(Grid->TopPos()));
  EXPECT_TRUE(Grid->VertScrollBarPanelControl()->Visible());
  // A block whose right column lies left of its left column is empty.
  TRect R;
  Grid->BoxRect(5, 2, 3, 2, true, R);
  EXPECT_EQ(R, TRect(0, 0, 0, 0));
  Png("middle");
}

// Scrolled by part of a cell, the cell's rectangle is what shows of it: it starts at the fixed cells' edge, never
// under them, and a cell scrolled out whole has none.
TEST_F(GridEngineTest, PartlyScrolledCellsAreCutAtTheFixedCells) {
  Grid->HorzAxis()->SetRolStartVisPos(20);
  Grid->VertAxis()->SetRolStartVisPos(5);
  EXPECT_EQ(Grid->CalcCellRect(1, 1), TRect(50, 20, 80, 35));
  EXPECT_EQ(Grid->CalcCellRect(2, 2), TRect(80, 35, 130, 55));
  EXPECT_EQ(Grid->CalcCellRect(0, 1), TRect(0, 20, 50, 35));  // a fixed cell stays whole
  Grid->HorzAxis()->SetRolStartVisPos(60);
  EXPECT_EQ(Grid->CalcCellRect(1, 1), TRect(0, 0, 0, 0));
  EXPECT_EQ(Grid->CalcCellRect(2, 1), TRect(50, 20, 90, 35));
}

TEST_F(GridEngineTest, HotTrackingEndsOverTheBorderAndTheDesignerAsksAtSizingLines) {
  Grid->HotTrack = true;
  Driver->MouseMove(Grid, CellCentre(2, 3));
  EXPECT_EQ(Grid->HotTrackCell(), (TGridCoord{2, 3}));
  // The pointer goes out over the non-client border: no cell stays hot.
  const TPoint Out = Grid->ClientToScreen(TPoint(-1, CellCentre(2, 3).Y));
  Grid->Perform(WM_NCMOUSEMOVE, HTBORDER, LPARAM(MAKELPARAM(Word(Out.X), Word(Out.Y))));
  EXPECT_EQ(Grid->HotTrackCell(), (TGridCoord{-1, -1}));
  const TPoint In = Grid->ClientToScreen(CellCentre(4, 1));
  Grid->Perform(WM_NCMOUSEMOVE, HTBORDER, LPARAM(MAKELPARAM(Word(In.X), Word(In.Y))));
  EXPECT_EQ(Grid->HotTrackCell(), (TGridCoord{4, 1}));
  // A sizing line in the title row is the grid's in the designer; a data cell is not.
  EXPECT_EQ(Grid->Perform(CM_DESIGNHITTEST, 0, LPARAM(MAKELPARAM(147, 10))), 1);
  EXPECT_EQ(Grid->Perform(CM_DESIGNHITTEST, 0, LPARAM(MAKELPARAM(147, 50))), 0);
}

// The pan gesture scrolls whole rows as the finger passes them, keeping what is left of a row for the next
// move, and whole columns for a sideways drag.
TEST_F(GridEngineTest, PanGestureScrollsByRowsAndColumns) {
  auto Pan = [&](Integer X, Integer Y, TInteractiveGestureFlags Flags = TInteractiveGestureFlags()) {
    TGestureEventInfo I;
    I.GestureID = igiPan;
    I.Location = TPoint(X, Y);
    I.Flags = Flags;
    return Grid->Perform(CM_GESTURE, 0, LPARAM(&I));
  };
  EXPECT_EQ(Grid->TopRow(), 1);
  EXPECT_EQ(Pan(300, 300, TInteractiveGestureFlags{gfBegin}), 1);
  Pan(300, 255);  // 45 px up: two rows
  EXPECT_EQ(Grid->TopRow(), 3);
  Pan(300, 250);
  EXPECT_EQ(Grid->TopRow(), 3);
  Pan(300, 240);  // 60 px in all: three rows
  EXPECT_EQ(Grid->TopRow(), 4);
  Pan(300, 300);  // back down to where it began
  EXPECT_EQ(Grid->TopRow(), 1);
  EXPECT_EQ(Pan(300, 300, TInteractiveGestureFlags{gfEnd}), 1);
  Pan(300, 300, TInteractiveGestureFlags{gfBegin});
  Pan(190, 301);  // 110 px left: two columns of 50
  EXPECT_EQ(Grid->LeftCol(), 3);
  EXPECT_EQ(Grid->TopRow(), 1);
  TGestureEventInfo Other;
  Other.GestureID = igiPan + 1;
  EXPECT_EQ(Grid->Perform(CM_GESTURE, 0, LPARAM(&Other)), 0);
}

// Touches on the grid's window, through the window system's queue: a drag pans, a touch that does not move selects
// the cell (the grid takes the touch, so it does not come again as mouse input that would select while panning).
TEST_F(GridEngineTest, TouchDragPansAndTouchTapSelects) {
  static QPointingDevice Touch("kez test touch", 4711, QInputDevice::DeviceType::TouchScreen,
                               QPointingDevice::PointerType::Finger,
                               QInputDevice::Capability::Position | QInputDevice::Capability::Area, 1, 0);
  static const bool Registered = [] {
    QWindowSystemInterface::registerInputDevice(&Touch);
    return true;
  }();
  ASSERT_TRUE(Registered);
  QWidget* W = Grid->Widget();
  ASSERT_TRUE(W->testAttribute(Qt::WA_AcceptTouchEvents));
  QWidget* Win = W->window();
  ASSERT_NE(Win->windowHandle(), nullptr);
  auto Send = [&](QEvent::Type, QEventPoint::State State, TPoint Client) {
    const TPoint G = Grid->ClientToScreen(Client);
    const QPointF Local = QPointF(W->mapTo(Win, QPoint(Client.X, Client.Y)));
    QEventPoint P(1, State, Local, QPointF(G.X, G.Y));
    qt_handleTouchEvent(Win->windowHandle(), &Touch, QList<QEventPoint>{P}, Qt::NoModifier);
  };
  Send(QEvent::TouchBegin, QEventPoint::State::Pressed, TPoint(300, 300));
  Send(QEvent::TouchUpdate, QEventPoint::State::Updated, TPoint(300, 270));
  Send(QEvent::TouchUpdate, QEventPoint::State::Updated, TPoint(300, 240));
  Send(QEvent::TouchEnd, QEventPoint::State::Released, TPoint(300, 240));
  EXPECT_EQ(Grid->TopRow(), 4);
  EXPECT_EQ(Grid->Row(), 1) << "a pan does not select";
  const TPoint C = CellCentre(3, 6);
  Send(QEvent::TouchBegin, QEventPoint::State::Pressed, C);
  Send(QEvent::TouchEnd, QEventPoint::State::Released, C);
  EXPECT_EQ(Grid->Col(), 3);
  EXPECT_EQ(Grid->Row(), 6);
  // A grid whose touch settings leave out the pan gesture does not pan.
  ControlTouch(Grid)->SetInteractiveGestures(TInteractiveGestures{igPressAndTap});
  const Integer Top = Grid->TopRow();
  Send(QEvent::TouchBegin, QEventPoint::State::Pressed, TPoint(300, 300));
  Send(QEvent::TouchUpdate, QEventPoint::State::Updated, TPoint(300, 240));
  Send(QEvent::TouchEnd, QEventPoint::State::Released, TPoint(300, 240));
  EXPECT_EQ(Grid->TopRow(), Top);
}

TEST_F(GridEngineTest, KeyboardMovesReachTheEdges) {
  Driver->KeyClick(VK_DOWN);
  EXPECT_EQ(Grid->Row(), 2);
  Driver->KeyClick(VK_END, TShiftState{ssCtrl});
  EXPECT_EQ(Grid->Col(), 20);
  EXPECT_EQ(Grid->Row(), 1000000);
  EXPECT_GE(Grid->TopRow() + Grid->VisibleRowCount() - 1, 1000000);
  Png("end");
  // Tab on the last cell wraps to the first scrollable cell.
  Driver->KeyClick(VK_TAB);
  EXPECT_EQ(Grid->Col(), 1);
  EXPECT_EQ(Grid->Row(), 1);
  EXPECT_EQ(Grid->TopRow(), 1);
  // Shift+Down extends the selection and leaves the row.
  Driver->KeyClick(VK_DOWN, TShiftState{ssShift});
  Driver->KeyClick(VK_DOWN, TShiftState{ssShift});
  EXPECT_EQ(Grid->Row(), 1);
  EXPECT_EQ(Grid->Selection(), (TGridRect{1, 1, 1, 3}));
  // A page down moves about one page and keeps the current row in view.
  Driver->KeyClick(VK_NEXT);
  const Integer Page = Grid->Row();
  EXPECT_GT(Page, 10);
  EXPECT_LT(Page, 40);
  EXPECT_GE(Page, Grid->TopRow());
  EXPECT_LE(Page, Grid->TopRow() + Grid->VisibleRowCount() - 1);
  Driver->KeyClick(VK_PRIOR);
  EXPECT_LT(Grid->Row(), Page);
  Png("keys");
}

TEST_F(GridEngineTest, MouseSelectsSizesAndMovesColumns) {
  Driver->ClickAt(Grid, CellCentre(3, 4));
  EXPECT_EQ(Grid->Col(), 3);
  EXPECT_EQ(Grid->Row(), 4);
  Driver->ClickAt(Grid, CellCentre(5, 7), mbLeft, TShiftState{ssShift});
  EXPECT_EQ(Grid->Selection(), (TGridRect{3, 4, 5, 7}));
  EXPECT_EQ(Grid->Col(), 3);
  Png("range");

  // 3 pixels left of the boundary of column 2 in the title row starts sizing; in a data row it does not.
  EXPECT_EQ(Grid->SizingHitTest(147, 10), gsColSizingEh);
  EXPECT_EQ(Grid->SizingHitTest(147, 50), gsNormalEh);
  Driver->MouseDown(Grid, TPoint(147, 10));
  EXPECT_EQ(Grid->GridState(), gsColSizingEh);
  Driver->MouseMove(Grid, TPoint(200, 10), TShiftState{ssLeft});
  Driver->MouseUp(Grid, TPoint(200, 10));
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  EXPECT_EQ(Grid->ColWidths(2), 103);
  // A width of 1 changes nothing.
  const TRect C2 = Grid->CalcCellRect(2, 0);
  Driver->MouseDown(Grid, TPoint(C2.Right - 1, 10));
  Driver->MouseMove(Grid, TPoint(C2.Left, 10), TShiftState{ssLeft});
  Driver->MouseUp(Grid, TPoint(C2.Left, 10));
  EXPECT_EQ(Grid->ColWidths(2), 103);

  // Column 3 dropped on the right half of column 6 lands at 6.
  Grid->SetColWidths(3, 77);
  Grid->SetColWidths(6, 66);
  Driver->MouseDown(Grid, TPoint(CellCentre(3, 0).X, 10));
  EXPECT_EQ(Grid->GridState(), gsColMovingEh);
  const TRect C6 = Grid->CalcCellRect(6, 0);
  Driver->MouseMove(Grid, TPoint(C6.Right - 5, 10), TShiftState{ssLeft});
  Grid->GridTimerTimer(nullptr);
  EXPECT_TRUE(GetGridMoveLineEh()->Visible());
  EXPECT_EQ(Grid->MoveToIndex(), 7);
  {
    // Only the marker's strokes are window: the background between them shows the grid.
    TGridMoveLineEh* M = GetGridMoveLineEh();
    HRGN R = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(M->Handle(), R), RGN_ERROR);
    const Integer H = M->ClientHeight();
    EXPECT_TRUE(M->IsVert());
    EXPECT_TRUE(PtInRegion(R, 3, H / 2));
    EXPECT_FALSE(PtInRegion(R, 0, H / 2));
    EXPECT_FALSE(PtInRegion(R, 6, H / 2));
    EXPECT_TRUE(PtInRegion(R, 0, 0));
    EXPECT_TRUE(PtInRegion(R, 6, H - 1));
    EXPECT_FALSE(PtInRegion(R, 0, H - 4));
    DeleteObject(R);
    // The marker as drawn: an arrowhead at each end of a one-pixel line.
    const QString File = QDir::temp().filePath(QStringLiteral("kez-grid-move-line.png"));
    ASSERT_TRUE(Driver->SavePng(M, File));
    EXPECT_MATCHES_GOLDEN(QImage(File), "grid-move-line");
  }
  Png("moving");
  Driver->MouseUp(Grid, TPoint(C6.Right - 5, 10));
  EXPECT_FALSE(GetGridMoveLineEh()->Visible());
  EXPECT_EQ(Grid->ColWidths(6), 77);
  EXPECT_EQ(Grid->ColWidths(5), 66);
  Png("moved");
}

TEST_F(GridEngineTest, TypedKeyOpensTheEditorWithThatKey) {
  Driver->KeyClick(VK_RIGHT);
  ASSERT_EQ(Grid->Col(), 2);
  Driver->Type("ж");
  Driver->ProcessEvents(20);
  ASSERT_NE(Grid->InplaceEditor(), nullptr);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  EXPECT_TRUE(Grid->EditorMode());
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "ж");
  const TRect E = Grid->CellEditRect(2, 1);
  EXPECT_EQ(Grid->InplaceEditor()->BoundsRect(), E);
  Png("editor");
  EXPECT_TRUE(Grid->InplaceEditor()->Focused());
  Driver->Type("ук");
  // Enter ends editing and posts the text to the cell.
  Driver->KeyClick(VK_RETURN);
  EXPECT_FALSE(Grid->EditorMode());
  EXPECT_FALSE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Grid->Texts[std::make_pair(2, 1)], "жук");
  // F2 opens the editor with the cell's text.
  Driver->KeyClick(VK_F2);
  EXPECT_TRUE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Grid->InplaceEditor()->Text(), "жук");
  // Moving the current cell hides the editor.
  Driver->KeyClick(VK_DOWN);
  EXPECT_FALSE(Grid->InplaceEditor()->Visible());
  EXPECT_EQ(Grid->Row(), 2);
}

TEST_F(GridEngineTest, AutoScrollSpeedsUpWithDistance) {
  // A column move with the pointer left of the fixed columns.
  Driver->MouseDown(Grid, TPoint(CellCentre(4, 0).X, 10));
  ASSERT_EQ(Grid->GridState(), gsColMovingEh);
  Grid->SetLeftCol(8);
  const Integer Fb = Grid->ClientToScreen(TPoint(Grid->HorzAxis()->FixedBoundary(), 0)).X;
  ASSERT_GE(Fb, 200);
  const Integer Y = Grid->ClientToScreen(TPoint(0, 10)).Y;
  struct Case {
    Integer Left;
    Cardinal Interval;
  };
  for (const Case& C : {Case{200, 61}, Case{12, 210}, Case{5, 360}}) {
    SetCursorPos(Fb - C.Left, Y);
    Grid->GridTimerTimer(nullptr);
    EXPECT_EQ(Grid->GridTimer()->Interval(), C.Interval) << C.Left;
  }
  EXPECT_LT(Grid->LeftCol(), 8);  // the view scrolled back towards the pointer
  Grid->CancelMode();
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
  Driver->MouseUp(Grid, TPoint(10, 10));
  Grid->SetLeftCol(1);

  // Selecting with the pointer below the rows scrolls the anchor down one row per tick.
  Driver->MouseDown(Grid, CellCentre(2, 5));
  ASSERT_EQ(Grid->GridState(), gsSelectingEh);
  EXPECT_TRUE(Grid->GridTimer()->Enabled());
  const TPoint Below = Grid->ClientToScreen(TPoint(100, Grid->VertAxis()->ContraStart() + 30));
  SetCursorPos(Below.X, Below.Y);
  const Integer Top = Grid->TopRow();
  for (int I = 0; I < 30; ++I) Grid->GridTimerTimer(nullptr);
  EXPECT_GT(Grid->TopRow(), Top);
  EXPECT_EQ(Grid->AnchorCell().Y, 5 + 30);
  Png("autoscroll");
  // Hiding the grid stops the timer and the operation.
  Grid->SetVisible(false);
  Driver->ProcessEvents(10);
  EXPECT_FALSE(Grid->GridTimer()->Enabled());
  EXPECT_EQ(Grid->GridState(), gsNormalEh);
}

TEST_F(GridEngineTest, PaintDrawsOnlyTheInvalidatedCells) {
  Driver->ProcessEvents(20);
  Grid->Drawn = 0;
  Grid->Invalidate();
  Grid->Update();
  const int Full = Grid->Drawn;
  EXPECT_GT(Full, 100);
  EXPECT_LT(Full, 21 * 22);  // the visible cells, never the rows of the grid
  Grid->Drawn = 0;
  Grid->InvalidateCell(3, 3);
  Grid->Update();
  EXPECT_GE(Grid->Drawn, 1);
  EXPECT_LE(Grid->Drawn, 4);
  // A one-row scroll moves the pixels and repaints a strip.
  Grid->Drawn = 0;
  Grid->VertScrollBarMessage(SB_LINEDOWN, 0);
  Grid->Update();
  EXPECT_EQ(Grid->TopRow(), 2);
  EXPECT_LT(Grid->Drawn, Full / 3);
}

TEST_F(GridEngineTest, TimerStopsWithTheGrid) {
  Driver->MouseDown(Grid, CellCentre(2, 5));
  ASSERT_TRUE(Grid->GridTimer()->Enabled());
  TTimer::SetTestIntervalLimit(5);
  delete Grid;
  Grid = nullptr;
  Driver->ProcessEvents(50);  // no tick reaches the freed grid
  TTimer::SetTestIntervalLimit(0);
  SUCCEED();
}

}  // namespace
