// What the screen shows of a grid's filters right after a change, read from the picture the window last flushed
// (a change that is not repainted stays off it): the filter row's own colours, and a filter that the program
// sets on a grouped column, whose box on the grouping panel marks it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/dbgrid/DBGridEhFilter.h"
#include "grid/dbgrid/DBGridEhGrouping.h"
#include "grid/dbgrid/DBGridEhParams.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"

namespace {

QImage ClientPart(const QPixmap& Pm, TWinControl* C, QPoint Origin) {
  return Pm.toImage()
      .convertToFormat(QImage::Format_RGB32)
      .copy(Origin.x(), Origin.y(), C->ClientWidth(), C->ClientHeight());
}

// A fresh rendering of C, in C's client coordinates.
QImage Rendered(TWinControl* C) {
  const TPoint P = C->ClientToScreen(TPoint(0, 0));
  const QPoint Client = QPoint(P.X, P.Y) - C->Widget()->mapToGlobal(QPoint(0, 0));
  return ClientPart(C->Widget()->grab(), C, Client);
}

// What the screen shows of C: the last picture its window flushed, in C's client coordinates.
QImage OnScreen(TTestDriver* Driver, TWinControl* C) {
  Driver->ProcessEvents(20);
  QWidget* Top = C->Widget()->window();
  const TPoint P = C->ClientToScreen(TPoint(0, 0));
  const QPoint At = QPoint(P.X, P.Y) - Top->mapToGlobal(QPoint(0, 0));
  return ClientPart(Top->screen()->grabWindow(Top->winId()), C, At);
}

QRgb ScreenRgb(TColor C) {
  const TColor V = ColorToRGB(C);
  return qRgb(V & 0xFF, (V >> 8) & 0xFF, (V >> 16) & 0xFF);
}

class FilterScreenTest : public TFormTest {
 protected:
  void SetUp() override {
    Table = new TMemTableEh(nullptr);
    Table->FieldDefs()->Add("id", ftInteger);
    Table->FieldDefs()->Add("name", ftWideString, 40);
    Table->CreateDataSet();
    const char* Names[] = {"A", "O'B", "abc", "A", "Пётр"};
    for (int I = 0; I < 5; ++I) {
      Table->Append();
      Table->Fields()->Fields(0)->SetAsInteger(I + 1);
      Table->Fields()->Fields(1)->SetAsString(QString::fromUtf8(Names[I]));
      Table->Post();
    }
    Table->First();
    Source = new TDataSource(nullptr);
    Source->SetDataSet(Table);
    MakeForm(40, 40, 480, 360);
    Grid = PlaceClient<TDBGridEh>();
    for (const char* F : {"id", "name"}) {
      TColumnEh* C = Grid->Columns()->Add();
      C->SetFieldName(F);
      C->SetWidth(150);
    }
    Grid->STFilter()->SetVisible(true);
    Form->Show();
    Grid->SetDataSource(Source);
    Driver->ProcessEvents(20);
  }
  void TearDown() override {
    TFormTest::TearDown();
    delete Source;
    delete Table;
  }

  TMemTableEh* Table = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(FilterScreenTest, TheFilterRowsColoursShowAtOnce) {
  TSTDBGridEhFilter* F = Grid->STFilter();
  const TRect Cell = Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() - 1, false);
  const QPoint Inside(Cell.Left + 6, Cell.Top + 3), OnLine(Cell.Left + 30, Cell.Bottom - 1);
  for (const TColor Back : {clYellow, clAqua}) {
    for (const TColor Line : {clRed, clBlue}) {
      SCOPED_TRACE(QString("%1 %2").arg(Back).arg(Line).toStdString());
      F->SetColor(Back);
      F->SetHorzLineColor(Line);
      EXPECT_EQ(F->Color(), Back);
      EXPECT_EQ(F->HorzLineColor(), Line);
      const QImage Img = OnScreen(Driver.get(), Grid);
      EXPECT_EQ(Img.pixel(Inside), ScreenRgb(Back));
      EXPECT_EQ(Img.pixel(OnLine), ScreenRgb(Line));
    }
  }
  // Back to the defaults: the grid's dark line colour.
  F->SetHorzLineColor(clDefault);
  EXPECT_EQ(OnScreen(Driver.get(), Grid).pixel(OnLine), ScreenRgb(Grid->GridLineParams()->GetDarkColor()));
}

// The box of a grouped column on the grouping panel marks a filter of the column; a filter that the program sets
// or clears shows there at once, as in the title.
TEST_F(FilterScreenTest, AFilterSetByTheProgramShowsOnItsGroupingBoxAtOnce) {
  Grid->STFilter()->SetLocation(stflInTitleFilterEh);
  TDBGridEhDataGroupsEh* DG = Grid->DataGrouping();
  auto* L = static_cast<TDBGridEhDataGroupLevelEh*>(DG->GroupLevels()->Add());
  L->SetColumnName(Grid->Columns()->Items(1)->Name());
  DG->SetGroupPanelVisible(true);
  DG->SetActive(true);
  Driver->ProcessEvents(20);
  const Integer Band = Grid->OutBoundaryData()->TopIndent();
  ASSERT_GT(Band, 0);
  auto Panel = [&](const QImage& Img) { return Img.copy(0, 0, Img.width(), Band); };
  TSTColumnFilterEh* F = Grid->Columns()->Items(1)->STFilter();
  const QImage Unfiltered = Panel(OnScreen(Driver.get(), Grid));
  ASSERT_EQ(Unfiltered, Panel(Rendered(Grid)));
  F->SetExpressionStr("A");
  const QImage Filtered = Panel(OnScreen(Driver.get(), Grid));
  EXPECT_NE(Filtered, Unfiltered);
  EXPECT_EQ(Filtered, Panel(Rendered(Grid)));
  F->SetExpressionStr(String());
  EXPECT_EQ(Panel(OnScreen(Driver.get(), Grid)), Unfiltered);
}

}  // namespace
