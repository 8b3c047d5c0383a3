// Footers fed by the grid's sum list over a real PostgreSQL table with NULLs and four-decimal amounts: the
// texts equal what psql computes, formatted through the same masks, after open, edit, insert and delete, and
// a delete the server refuses leaves them right. Also the footer model's sums and defaults.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/controls/Menus.h"
#include "grid/axisgrid/ColumnFooterDefValuesEh.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/memtable/MemTableEh.h"
#include "tests/common/FormFixture.h"
#include "tests/common/LayoutText.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace {

// A decimal text of psql as the Currency the footers hold.
Currency Curr(const String& S) { return StrToCurr(String(S).replace('.', FormatSettings.DecimalSeparator)); }

// One value computed by psql (the command-line client, its own session).
String Psql(const String& Query) { return TestDb::PsqlAsLogin(Query); }

class DataGridFooters : public TDbFormTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    MakeDbForm(40, 40, 560, 300);
    Conn->Execute("drop table if exists dgf_hold");
    Conn->Execute("drop table if exists dgf_item");
    Conn->Execute("create table dgf_item (id integer primary key, qty integer, price numeric(12,4))");
    Conn->Execute(
        "insert into dgf_item values (1, 10, 1.2345), (2, null, 2.0001), (3, 7, null), (4, 3, 1000.5555), "
        "(5, -2, -3.3333), (6, null, null)");
    // A row the server refuses to delete: another table still refers to it.
    Conn->Execute("create table dgf_hold (item integer references dgf_item(id))");
    Conn->Execute("insert into dgf_hold values (4)");
    Query = TestDb::OpenTable(&Owner, Conn, "dgf_item");
    Source = TestDb::NewSource(&Owner, Query);
    Grid = PlaceClient<TDBGridEh>();
    for (const char* F : {"id", "qty", "price"}) Grid->Columns()->Add()->SetFieldName(F);
    Grid->SetFooterRowCount(2);
    // Row r of a column shows Footers[r]; rows beyond Footers show the column's own Footer.
    Col("id")->Footer()->SetValueType(fvtCount);
    Col("qty")->Footers()->Add()->SetValueType(fvtSum);
    Col("qty")->Footers()->Add()->SetValueType(fvtAvg);
    Col("price")->Footers()->Add()->SetValueType(fvtSum);
    TColumnFooterEh* Avg = Col("price")->Footers()->Add();
    Avg->SetValueType(fvtAvg);
    Avg->SetDisplayFormat("0.0000");
    Col("price")->Footer()->SetValueType(fvtSum);
    Col("price")->Footer()->SetDisplayFormat("#,##0.0000");
    Grid->SetDataSource(Source);
    Form->Show();
    Driver->ProcessEvents(20);
  }
  void TearDown() override {
    TFormTest::TearDown();
    if (Conn && Conn->Connected()) {
      Query->Close();
      Conn->Execute("drop table if exists dgf_hold");
      Conn->Execute("drop table if exists dgf_item");
    }
    TDbFormTest::TearDown();
  }
  TColumnEh* Col(const String& Field) { return Grid->FindFieldColumn(Field); }
  String Footer(const String& Field, Integer Row) { return Grid->GetFooterValue(Row, Col(Field)); }
  // psql's figures, put through the masks the footers use.
  void ExpectFootersMatchPsql(const char* When) {
    const String Count = Psql("select count(*) from dgf_item");
    const String QtySum = Psql("select coalesce(sum(qty), 0) from dgf_item");
    const String QtyAvg = Psql("select coalesce(round(avg(qty), 4), 0) from dgf_item");
    const String PriceSum = Psql("select coalesce(sum(price), 0) from dgf_item");
    const String PriceAvg = Psql("select coalesce(round(avg(price), 4), 0) from dgf_item");
    EXPECT_EQ(Footer("id", 0), FloatToStr(Count.toDouble())) << When;
    EXPECT_EQ(Footer("qty", 0), CurrToStrF(Curr(QtySum), ffGeneral, 0)) << When;
    EXPECT_EQ(Footer("qty", 1), CurrToStrF(Curr(QtyAvg), ffGeneral, 0)) << When;
    EXPECT_EQ(Footer("price", 0), CurrToStrF(Curr(PriceSum), ffGeneral, 0)) << When;
    EXPECT_EQ(Footer("price", 1), FormatFloat("0.0000", PriceAvg.toDouble())) << When;
    // Beyond Footers the column's own Footer serves, with its mask.
    EXPECT_EQ(Footer("price", 5), FormatFloat("#,##0.0000", PriceSum.toDouble())) << When;
  }

  TADOTable* Query = nullptr;
  TDataSource* Source = nullptr;
  TDBGridEh* Grid = nullptr;
};

TEST_F(DataGridFooters, TotalsFollowOpenEditInsertAndDeleteAsPsqlComputesThem) {
  ASSERT_TRUE(Grid->SumList()->Active());
  ExpectFootersMatchPsql("open");
  // Sanity of the fixture: NULLs do not count in sums and averages.
  EXPECT_EQ(Footer("id", 0), "6");
  EXPECT_EQ(Footer("qty", 0), "18");

  Query->Locate("id", Variant(6), TLocateOptions());
  Query->Edit();
  Query->FieldByName("price")->SetAsFloat(0.0005);
  Query->FieldByName("qty")->SetAsInteger(5);
  Query->Post();
  ExpectFootersMatchPsql("edit of a NULL row");

  Query->Locate("id", Variant(1), TLocateOptions());
  Query->Edit();
  Query->FieldByName("price")->Clear();
  Query->Post();
  ExpectFootersMatchPsql("edit to NULL");

  Query->Append();
  Query->FieldByName("id")->SetAsInteger(7);
  Query->FieldByName("qty")->SetAsInteger(100);
  Query->FieldByName("price")->SetAsFloat(12345.6789);
  Query->Post();
  ExpectFootersMatchPsql("insert");

  Query->Locate("id", Variant(2), TLocateOptions());
  Query->Delete();
  ExpectFootersMatchPsql("delete");

  // The server refuses: the row stays, and so do the totals.
  const String Before = Footer("price", 5);
  Query->Locate("id", Variant(4), TLocateOptions());
  EXPECT_THROW(Query->Delete(), Exception);
  if (Query->State() != dsBrowse) Query->Cancel();
  EXPECT_EQ(Footer("price", 5), Before);
  ExpectFootersMatchPsql("refused delete");

  // Closing empties the totals; opening computes them again.
  Query->Close();
  EXPECT_EQ(Footer("qty", 0), "0");
  Query->Open();
  ExpectFootersMatchPsql("reopen");

  Driver->ProcessEvents(20);
  EXPECT_TRUE(Driver->SavePng(Grid, QDir::temp().filePath("kez_data_grid_footers.png")));
}

TEST_F(DataGridFooters, FootersOnFieldsThatDoNotExistShowZeroOrNothing) {
  TColumnEh* C = Grid->Columns()->Add();
  C->SetFieldName("no_such_field");
  C->Footer()->SetValueType(fvtSum);
  TColumnFooterEh* V = Col("id")->Footers()->Add();
  V->SetValueType(fvtFieldValue);
  V->SetFieldName("no_such_field");
  TColumnFooterEh* Current = Col("id")->Footers()->Add();
  Current->SetValueType(fvtFieldValue);
  Current->SetFieldName("qty");
  EXPECT_EQ(Grid->GetFooterValue(0, C), "0");
  EXPECT_EQ(Grid->GetFooterValue(0, Col("id")), "");
  Query->Locate("id", Variant(1), TLocateOptions());
  EXPECT_EQ(Grid->GetFooterValue(1, Col("id")), "10");
  // Editing, posting and painting go on, and the other totals stay right.
  Query->Locate("id", Variant(1), TLocateOptions());
  Query->Edit();
  Query->FieldByName("qty")->SetAsInteger(11);
  Query->Post();
  Driver->ProcessEvents(20);
  EXPECT_EQ(Footer("qty", 0), "19");
  EXPECT_EQ(Grid->GetFooterValue(0, C), "0");
}

}  // namespace

// ---- the footer model without a database ------------------------------------------------------------------------
TEST(DataGridFooterModel, SumsFollowValueTypeAndFieldAndDefaultsFollowTheGrid) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  TColumnEh* C = G->Columns()->Add();
  C->SetFieldName("PRICE");
  TDBSumCollection* Sums = G->SumList()->SumCollection();
  EXPECT_FALSE(G->SumList()->Active());
  TColumnFooterEh* F = C->Footer();
  F->SetValueType(fvtSum);
  ASSERT_EQ(Sums->Count(), 1);
  EXPECT_TRUE(G->SumList()->Active());
  EXPECT_EQ(Sums->Items(0)->GroupOperation(), goSum);
  EXPECT_EQ(Sums->Items(0)->FieldName(), "PRICE");
  F->SetFieldName("QTY");
  ASSERT_EQ(Sums->Count(), 1);
  EXPECT_EQ(Sums->Items(0)->FieldName(), "QTY");
  F->SetValueType(fvtCount);
  EXPECT_EQ(Sums->Items(0)->GroupOperation(), goCount);
  EXPECT_EQ(Sums->Items(0)->FieldName(), "");
  F->SetValueType(fvtStaticText);
  EXPECT_EQ(Sums->Count(), 0);
  EXPECT_TRUE(F->SumValue().IsNull());
  // A second footer row keeps a sum of its own; freeing the column frees it.
  C->Footers()->Add()->SetValueType(fvtAvg);
  EXPECT_EQ(Sums->Count(), 1);
  EXPECT_EQ(Sums->GetSumByOpAndFName(goAvg, "price"), Sums->Items(0));

  // Colour: the grid's footer colour until assigned; stored only when it differs.
  G->FooterParams()->SetColor(clAqua);
  EXPECT_EQ(F->Color(), clAqua);
  F->SetColor(clAqua);
  EXPECT_TRUE(F->AssignedValues().Contains(cvFooterColor));
  EXPECT_FALSE(F->IsColorStored());
  F->SetColor(clRed);
  EXPECT_TRUE(F->IsColorStored());
  // Tool tips: stored only when assigned True.
  F->SetToolTips(false);
  EXPECT_FALSE(F->IsToolTipsStored());
  F->SetToolTips(true);
  EXPECT_TRUE(F->IsToolTipsStored());
  // Font: follows the grid's footer font until assigned.
  G->FooterFont()->SetSize(13);
  EXPECT_EQ(F->Font()->Size(), 13);
  EXPECT_FALSE(F->FontStored());
  F->Font()->SetSize(7);
  EXPECT_TRUE(F->FontStored());
  G->FooterFont()->SetSize(15);
  EXPECT_EQ(F->Font()->Size(), 7);
  F->RestoreDefaults();
  EXPECT_EQ(F->Font()->Size(), 15);
  delete C;
  EXPECT_EQ(Sums->Count(), 0);
}

// A footer's tool tips follow the grid's column defaults until assigned; the default goes with the grid's layout.
TEST(DataGridFooterModel, ToolTipsFollowTheColumnDefaultsOfTheGrid) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  G->SetName("Grid");
  TColumnEh* C = G->Columns()->Add();
  C->SetFieldName("PRICE");
  TColumnFooterEh* F = C->Footer();
  TColumnFooterEh* Second = C->Footers()->Add();
  EXPECT_FALSE(F->ToolTips());
  ColumnFooterDefValuesEh(G->ColumnDefValues())->SetToolTips(true);
  EXPECT_TRUE(F->ToolTips());
  EXPECT_TRUE(Second->ToolTips());
  EXPECT_FALSE(F->IsToolTipsStored()) << "a default is not the footer's own";
  Second->SetToolTips(false);
  EXPECT_FALSE(Second->ToolTips()) << "an assigned value wins";

  const String Text = LayoutText(G);
  EXPECT_TRUE(Text.contains("ColumnDefValues.Footer.ToolTips = True")) << Text.toStdString();
  TComponent OtherOwner(nullptr);
  auto* Back = new TDBGridEh(&OtherOwner);
  ReadLayoutText(Text, Back);
  EXPECT_TRUE(ColumnFooterDefValuesEh(Back->ColumnDefValues())->ToolTips());
  EXPECT_TRUE(Back->Columns()->Items(0)->Footer()->ToolTips());
  // Copying the defaults copies the footer's.
  auto* Third = new TDBGridEh(&Owner);
  Third->ColumnDefValues()->Assign(G->ColumnDefValues());
  EXPECT_TRUE(ColumnFooterDefValuesEh(Third->ColumnDefValues())->ToolTips());
  // A plain grid writes no footer defaults.
  auto* Plain = new TDBGridEh(&Owner);
  Plain->SetName("Plain");
  EXPECT_FALSE(LayoutText(Plain).contains("Footer.ToolTips"));
}

// The column companions: title defaults for showing the image beside the text, the column's lookup data, and
// the cell-button events typed for the data grid.
TEST(DataGridColumnCompanions, TitleDefaultsLookupDataAndTypedButtonEvents) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  G->SetName("G");
  TColumnEh* C = G->Columns()->Add();
  C->SetFieldName("k");
  // A title follows the grid's default until it has its own value.
  EXPECT_FALSE(C->Title()->ShowImageAndText());
  G->ColumnDefValues()->Title()->SetShowImageAndText(true);
  EXPECT_TRUE(C->Title()->ShowImageAndText());
  EXPECT_FALSE(C->Title()->IsShowImageAndTextStored());
  C->Title()->SetShowImageAndText(false);
  EXPECT_FALSE(C->Title()->ShowImageAndText());
  const String Text = LayoutText(G);
  EXPECT_TRUE(Text.contains("ColumnDefValues.Title.ShowImageAndText = True")) << Text.toStdString();
  auto* G2 = new TDBGridEh(&Owner);
  G2->ColumnDefValues()->Assign(G->ColumnDefValues());
  EXPECT_TRUE(G2->ColumnDefValues()->Title()->ShowImageAndText());
  TComponent OtherOwner(nullptr);
  auto* Back = new TDBGridEh(&OtherOwner);
  ReadLayoutText(Text, Back);
  EXPECT_TRUE(Back->ColumnDefValues()->Title()->ShowImageAndText());
  EXPECT_FALSE(Back->Columns()->Items(0)->Title()->ShowImageAndText()) << "the title's own value is read back";

  // The lookup data caches its values only over an in-memory table.
  auto* L = dynamic_cast<TDBGridColumnLookupDataEh*>(C->LookupParams());
  ASSERT_NE(L, nullptr);
  EXPECT_FALSE(L->LookupValuesCached());
  auto* Table = new TMemTableEh(&Owner);
  Table->FieldDefs()->Add("k", ftInteger);
  Table->CreateDataSet();
  auto* Src = new TDataSource(&Owner);
  Src->SetDataSet(Table);
  G->SetDataSource(Src);
  EXPECT_TRUE(L->LookupValuesCached());
  L->RefreshLookupData();  // without a lookup set up: nothing to refresh, nothing fails
  EXPECT_TRUE(C->LookupValues().empty());

  // Typed handlers get the data grid, its column and its button through the base slots.
  TDBGridCellButtonEh* B = C->GetCellButtons()->Add();
  EXPECT_EQ(C->GetCellButton(0), B);
  TCustomDBGridEh* SeenGrid = nullptr;
  TColumnEh* SeenColumn = nullptr;
  TDBGridCellButtonEh* SeenButton = nullptr;
  B->SetOnGetEnabledState([&](TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* Button, bool& Enabled) {
    SeenGrid = Grid, SeenColumn = Column, SeenButton = Button;
    Enabled = false;
  });
  Integer Clicks = 0;
  B->SetOnMouseClick([&](TCustomDBGridEh* Grid, TColumnEh* Column, TDBGridCellButtonEh* Button, TMouseButton,
                         TShiftState, const TPoint& Pos, TCellButtonMouseParamsEh*, bool& Handled) {
    Clicks += Grid == G && Column == C && Button == B && Pos == TPoint(3, 4);
    Handled = true;
  });
  bool Enabled = true;
  B->OnGetEnabledState(G, C, B, Enabled);
  EXPECT_FALSE(Enabled);
  EXPECT_EQ(SeenGrid, G);
  EXPECT_EQ(SeenColumn, C);
  EXPECT_EQ(SeenButton, B);
  bool Handled = false;
  B->OnMouseClick(G, C, B, mbLeft, TShiftState(), TPoint(3, 4), nullptr, Handled);
  EXPECT_TRUE(Handled);
  EXPECT_EQ(Clicks, 1);
  B->SetOnMouseClick(nullptr);
  EXPECT_FALSE(bool(B->OnMouseClick));
}

// A menu of the titles or of the indicator title freed while the grid holds it: the grid lets it go instead of
// keeping a freed menu to show on the next click.
TEST(DataGridColumnCompanions, FreedTitleMenusAreLetGo) {
  TComponent Owner(nullptr);
  auto* G = new TDBGridEh(&Owner);
  TComponent MenuOwner(nullptr);  // a form of its own: the grid hears of a menu's end only by asking to
  auto* Titles = new TPopupMenu(&MenuOwner);
  auto* Indicator = new TPopupMenu(&MenuOwner);
  G->TitleParams()->SetPopupMenu(Titles);
  G->IndicatorTitle()->SetDropdownMenu(Indicator);
  EXPECT_EQ(G->TitleParams()->PopupMenu(), Titles);
  EXPECT_EQ(G->IndicatorTitle()->DropdownMenu(), Indicator);
  delete Titles;
  delete Indicator;
  EXPECT_EQ(G->TitleParams()->PopupMenu(), nullptr);
  EXPECT_EQ(G->IndicatorTitle()->DropdownMenu(), nullptr);
}

// Footer parameters copied from a grid whose footer has a font of its own take that font; from one that follows
// its grid's font they follow their own grid's.
TEST(DataGridColumnCompanions, FooterParametersCopyTheirOwnFont) {
  TComponent Owner(nullptr);
  auto* From = new TDBGridEh(&Owner);
  auto* To = new TDBGridEh(&Owner);
  From->FooterParams()->Font()->SetSize(14);
  From->FooterParams()->Font()->SetStyle(TFontStyles{fsBold});
  To->FooterParams()->Assign(From->FooterParams());
  EXPECT_EQ(To->FooterParams()->Font()->Size(), 14);
  EXPECT_TRUE(To->FooterParams()->Font()->Style().Contains(fsBold));
  auto* Plain = new TDBGridEh(&Owner);
  To->FooterParams()->Assign(Plain->FooterParams());
  EXPECT_EQ(To->FooterParams()->Font()->Size(), To->Font()->Size());
}
