// The row detail panel over PostgreSQL orders: its button opens a nested grid of the order's lines read from
// the server, the panel's place and height limits, sizing by its bar, the grid's permission events, and a
// record move closing it.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/common/TestEnv.h"
#include "tests/grid/GridFormTest.h"
#include "tests/support/TestDriver.h"

namespace {

// One answer of psql as the test login (its own session).
String Psql(const String& Query) { return TestDb::PsqlAsLogin(Query); }

class GridDetailPanel : public TGridFormTest<> {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    Conn = TestDb::Connect(&Owner);
    Conn->Execute("drop table if exists gpd_line");
    Conn->Execute("drop table if exists gpd_order");
    Conn->Execute("create table gpd_order (id integer primary key, customer text)");
    Conn->Execute("create table gpd_line (order_id integer references gpd_order(id), item text, qty integer)");
    Conn->Execute("insert into gpd_order select g, 'Заказчик ' || g from generate_series(1, 8) g");
    Conn->Execute(
        "insert into gpd_line values (1, 'Болт М6', 10), (1, 'Гайка М6', 10), (2, 'Шайба', 5), "
        "(2, 'Винт ''М4''', 7), (2, 'Шпилька', 1), (4, 'Уголок', 2)");
    Orders = TestDb::OpenQuery(&Owner, Conn, "select id, customer from gpd_order order by id");
    OrderSource = TestDb::NewSource(&Owner, Orders);
    Lines = new TADOQuery(&Owner);
    Lines->SetConnection(Conn);
    LineSource = TestDb::NewSource(&Owner, Lines);
    MakeGridForm(600, 380);
    Grid->SetFooterRowCount(1);
    AddGridColumns(Grid, {"id", "customer"});
    Grid->Columns()->Items(1)->SetWidth(200);
    // The nested grid of the order's lines, read again each time the panel opens.
    Detail = new TDBGridEh(Form);
    Detail->SetParent(Grid->RowDetailPanelControl());
    Detail->SetAlign(alClient);
    Detail->SetDataSource(LineSource);
    Grid->OnRowDetailPanelShow = [this](TCustomDBGridEh*, bool& CanShow) {
      Lines->Close();
      Lines->SQL()->SetText("select item, qty from gpd_line where order_id = " +
                            IntToStr(Orders->FieldByName("id")->AsInteger()) + " order by item");
      Lines->Open();
      (void)CanShow;
    };
    Grid->RowDetailPanel()->SetActive(true);
    Grid->SetDataSource(OrderSource);
    Show(30);
  }
  void TearDown() override {
    TFormTest::TearDown();
    if (Conn && Conn->Connected()) {
      Lines->Close();
      Orders->Close();
      Conn->Execute("drop table if exists gpd_line");
      Conn->Execute("drop table if exists gpd_order");
    }
    TGridFormTest::TearDown();
  }
  TRect RowCell(Integer DataRow) {
    return Grid->CellRect(Grid->IndicatorOffset(), Grid->TopDataOffset() + DataRow, false);
  }
  TPoint ButtonOf(Integer DataRow) {
    const TRect R = RowCell(DataRow);
    return TPoint(R.Left + 9, R.Top + Grid->StdDefaultRowHeight() / 2);
  }
  TRowDetailPanelControlEh* Panel() { return Grid->RowDetailPanelControl(); }

  TADOQuery* Orders = nullptr;
  TADOQuery* Lines = nullptr;
  TDataSource* OrderSource = nullptr;
  TDataSource* LineSource = nullptr;
  TDBGridEh* Detail = nullptr;
};

TEST_F(GridDetailPanel, TheButtonOpensTheOrdersLinesUnderItsRow) {
  EXPECT_FALSE(Panel()->Visible());
  Driver->ClickAt(Grid, ButtonOf(1));
  Driver->ProcessEvents(20);
  EXPECT_EQ(Orders->FieldByName("id")->AsInteger(), 2);
  ASSERT_TRUE(Grid->RowDetailPanel()->Visible());
  ASSERT_TRUE(Panel()->Visible());
  // The nested grid shows what the server holds for order 2, quote and all.
  EXPECT_EQ(Lines->RecordCount(), Psql("select count(*) from gpd_line where order_id = 2").toInt());
  QStringList Items;
  for (Lines->First(); !Lines->Eof(); Lines->Next()) Items << Lines->FieldByName("item")->AsString();
  EXPECT_EQ(Items.join("|"), Psql("select string_agg(item, '|' order by item) from gpd_line where order_id = 2"));
  // Under the row, after the button, up to the data area's right edge; the row grows by the panel.
  const TRect Cell = RowCell(1);
  EXPECT_EQ(Panel()->Top(), Cell.Top + Grid->StdDefaultRowHeight());
  EXPECT_EQ(Panel()->Left(), Cell.Left + 18);
  EXPECT_EQ(Cell.Height(), Grid->StdDefaultRowHeight() + Panel()->Height());
  EXPECT_EQ(Panel()->Height(), 120);
  // A second press closes it; the row shrinks back.
  Driver->ClickAt(Grid, ButtonOf(1));
  EXPECT_FALSE(Panel()->Visible());
  EXPECT_EQ(RowCell(1).Height(), Grid->StdDefaultRowHeight());
  const String File = QDir::temp().filePath("kez_grid_detail_panel.png");
  Driver->ClickAt(Grid, ButtonOf(1));
  Driver->ProcessEvents(30);
  Driver->ProcessEvents(20);
  EXPECT_TRUE(Driver->SavePng(Form, File));
  // Beside the detail button, the first column still shows its values (they are right-aligned numbers): the
  // rows with and without the open panel have dark text pixels between the button and the column's edge.
  const String GridFile = QDir::temp().filePath("kez_grid_detail_panel_grid.png");
  ASSERT_TRUE(Driver->SavePng(Grid, GridFile));
  const QImage Img(GridFile);
  for (Integer DataRow : {0, 1, 2}) {
    const TRect R = RowCell(DataRow);
    Integer Dark = 0;
    for (Integer X = R.Left + 20; X < R.Right - 1; ++X)
      for (Integer Y = R.Top + 2; Y < R.Top + Grid->StdDefaultRowHeight() - 2; ++Y)
        if (qGray(Img.pixel(X, Y)) < 100) ++Dark;
    EXPECT_GT(Dark, 5) << DataRow;
  }
}

TEST_F(GridDetailPanel, HeightLimitsAndFillingTheSpace) {
  TRowDetailPanelEh* P = Grid->RowDetailPanel();
  struct {
    Integer Min, Max, Set, Expected;
  } Cases[] = {{1, 300, 500, 300}, {1, 0, 0, 1}, {50, 0, 20, 50}, {1, 0, 90, 90}};
  for (const auto& C : Cases) {
    P->SetMaxHeight(0);
    P->SetMinHeight(C.Min);
    P->SetMaxHeight(C.Max);
    P->SetHeight(C.Set);
    EXPECT_EQ(P->Height(), C.Expected) << C.Min << " " << C.Max << " " << C.Set;
  }
  // Raising the minimum above the height raises the height; the maximum alone does not lower it.
  P->SetMaxHeight(0);
  P->SetMinHeight(1);
  P->SetHeight(80);
  P->SetMinHeight(100);
  EXPECT_EQ(P->Height(), 100);
  P->SetMaxHeight(60);
  EXPECT_EQ(P->Height(), 100);
  P->SetVertSizing(true);
  EXPECT_EQ(P->Height(), 60);
  // Height 0 fills the space down to the footer, width 0 up to the data area's right edge.
  P->SetVertSizing(false);
  P->SetMaxHeight(0);
  P->SetMinHeight(0);
  P->SetHeight(0);
  Grid->DataLink()->DataSet()->First();
  P->SetVisible(true);
  Driver->ProcessEvents(10);
  ASSERT_TRUE(Panel()->Visible());
  const Integer FooterTop = Grid->VertAxis()->ContraStart();
  EXPECT_EQ(Panel()->Top() + Panel()->Height(), std::min(FooterTop, Grid->ClientHeight()));
  EXPECT_EQ(Panel()->Left() + Panel()->Width(),
            std::min(Grid->ClientWidth(), Grid->HorzAxis()->ContraStart()) - Grid->GridLineWidth());
  // A fixed width is kept.
  P->SetWidth(150);
  EXPECT_EQ(Panel()->Width(), 150);
}

TEST_F(GridDetailPanel, TheSizingBarDragsTheHeightWithinItsLimits) {
  TRowDetailPanelEh* P = Grid->RowDetailPanel();
  P->SetVertSizing(true);
  P->SetMaxHeight(160);
  P->SetHeight(100);
  P->SetVisible(true);
  Driver->ProcessEvents(10);
  ASSERT_TRUE(Panel()->Visible());
  ASSERT_EQ(Panel()->Height(), 100);
  // The bar lies under the client area, and the nested grid above it.
  EXPECT_GE(Panel()->Height() - Panel()->ClientHeight(), P->SizingBarHeight());
  EXPECT_LE(Detail->Top() + Detail->Height(), Panel()->ClientHeight());
  const TPoint Bar(20, Panel()->ClientHeight() + P->SizingBarHeight() / 2);
  Driver->MouseDown(Panel(), Bar);
  Driver->MouseMove(Panel(), TPoint(20, Bar.Y + 25));
  EXPECT_EQ(P->Height(), 125);
  Driver->MouseMove(Panel(), TPoint(20, Bar.Y + 300));
  EXPECT_EQ(P->Height(), 160);
  Driver->MouseMove(Panel(), TPoint(20, Bar.Y - 300));
  EXPECT_EQ(P->Height(), P->MinHeight());
  Driver->MouseUp(Panel(), TPoint(20, Bar.Y - 300));
  EXPECT_FALSE(Panel()->MouseCapture());
}

// Scrolling the view without moving the record: the open panel stays under its row while the row is shown,
// hides while the row is above the top and comes back under it.
TEST_F(GridDetailPanel, APanelFollowsItsRowThroughAScroll) {
  Form->SetHeight(230);
  Driver->ProcessEvents(20);
  Orders->SetRecNo(3);
  Grid->RowDetailPanel()->SetVisible(true);
  Driver->ProcessEvents(20);
  ASSERT_TRUE(Panel()->Visible());
  auto Under = [&] { return Grid->CellRect(Grid->IndicatorOffset(), Grid->Row(), false).Top + Grid->StdDefaultRowHeight(); };
  EXPECT_EQ(Panel()->Top(), Under());
  const Integer StartTop = Panel()->Top();
  for (Integer Rows : {1, 2, 3, 0}) {
    Grid->SetTopPos(Int64(Rows) * Grid->StdDefaultRowHeight());
    Driver->ProcessEvents(10);
    EXPECT_EQ(Orders->RecNo(), 3) << Rows;
    const bool Shown = Grid->Row() >= Grid->TopRow();
    EXPECT_EQ(Panel()->Visible(), Shown) << Rows;
    if (Shown) {
      EXPECT_EQ(Panel()->Top(), Under()) << Rows;
    }
  }
  EXPECT_EQ(Panel()->Top(), StartTop);
  EXPECT_TRUE(Grid->RowDetailPanel()->Visible());
}

TEST_F(GridDetailPanel, PermissionsAndRecordMoves) {
  TRowDetailPanelEh* P = Grid->RowDetailPanel();
  // A row without a panel ignores presses on the button's place.
  Grid->OnCheckRowHaveDetailPanel = [this](TCustomDBGridEh*, bool& Have) {
    Have = Orders->FieldByName("id")->AsInteger() != 3;
  };
  Driver->ClickAt(Grid, ButtonOf(2));
  EXPECT_FALSE(P->Visible());
  EXPECT_FALSE(Grid->RowDetailSignHitTest(ButtonOf(2).X, ButtonOf(2).Y));
  EXPECT_TRUE(Grid->RowDetailSignHitTest(ButtonOf(3).X, ButtonOf(3).Y));
  // A moving record closes the panel; a refused close keeps it and the record.
  Orders->First();
  P->SetVisible(true);
  ASSERT_TRUE(P->Visible());
  bool Refuse = true;
  Grid->OnRowDetailPanelHide = [&](TCustomDBGridEh*, bool& CanHide) { CanHide = !Refuse; };
  EXPECT_FALSE(Grid->MoveBy(1));
  EXPECT_EQ(Orders->RecNo(), 1);
  EXPECT_TRUE(P->Visible());
  Refuse = false;
  EXPECT_TRUE(Grid->MoveBy(1));
  EXPECT_EQ(Orders->RecNo(), 2);
  EXPECT_FALSE(P->Visible());
  // Opening needs records: refused on an empty data set.
  Orders->Close();
  Orders->SQL()->SetText("select id, customer from gpd_order where id < 0");
  Orders->Open();
  P->SetVisible(true);
  EXPECT_FALSE(P->Visible());
  // Assigning one panel to another takes Active alone.
  TRowDetailPanelEh Other(nullptr);
  Other.SetHeight(33);
  Other.SetActive(false);
  P->Assign(&Other);
  EXPECT_FALSE(P->Active());
  EXPECT_NE(P->Height(), 33);
}

}  // namespace
