// The order of the warehouse and request lists is what the user reads: each list, opened the way a user opens it
// (the menu, a button, a double click on a row), read row by row as the grid shows it against the same rows
// ordered by psql by what the list promises, the row's id last. Equal keys are among the rows: rows alike in all
// the list sorts by, the one of the lower id written again so that the table holds it after the other one; a list
// whose order ends before the id shows such a pair the other way round, and a row jumps between two readings.
#include "app/main/MainForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/requests/RequestsForm.h"
#include "app/requests/RequestLinesForm.h"
#include "app/production/CurrentProductionForm.h"
#include "app/warehouse/IssueForm.h"
#include "app/production/ReserveForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/GridCells.h"
#include "tests/app/warehouse/WarehouseFixture.h"

using Wh::Sql;

namespace {

// Expected rows: the first column of Query's rows.
QStringList Rows(const QString& Query) { return Sql(Query).split(u'\n', Qt::SkipEmptyParts); }

// Runs the INSERT Statement and then Rewrite with the first id it returned (%1); the ids.
QStringList Insert(const QString& Statement, const QString& Rewrite) {
  const QStringList ids = Rows(Statement);
  Sql(Rewrite.arg(ids.value(0)));
  return ids;
}

}  // namespace

// Every list is read whole, row by row, under several orders: longer than the other warehouse tests.
class ListOrderTest : public WarehouseTest {
 protected:
  void SetUp() override {
    WarehouseTest::SetUp();
    StartDriver(400);
  }
};

TEST_F(ListOrderTest, WarehouseAndRequestListsShowTheirOrderEqualKeysByTheirId) {
  // Items: a namesake of the first item in its own group, the first item written again after it.
  const QStringList items = Insert(
      "insert into cmn_inventory_items.inventory_items (marka, id_nom, massa, id_type, width, thick, ral, id_msm, "
      "ral_cons) select marka, id_nom, massa, id_type, width, thick, ral, id_msm, ral_cons from "
      "cmn_inventory_items.inventory_items where id = (select min(id) from cmn_inventory_items.inventory_items) "
      "returning id",
      "update cmn_inventory_items.inventory_items set marka = marka where id = (select min(id) from "
      "cmn_inventory_items.inventory_items) and id <> %1");
  // Stock: an item held in a second warehouse.
  const QStringList stock = Insert(
      "insert into stk_stocks.stock (id_stock, id_ii, count, price) select d.id, s.id_ii, 1, 0 from stk_stocks.stock "
      "s, cmn_department.department d where s.id = (select min(id) from stk_stocks.stock where count > 0) and not "
      "exists (select 1 from stk_stocks.stock t where t.id_stock = d.id and t.id_ii = s.id_ii) order by d.id limit 1 "
      "returning id",
      "update stk_stocks.stock set count = count where id <> %1 and id = (select min(id) from stk_stocks.stock where "
      "count > 0)");
  // Receipt orders: two alike in every column but the id, each with lines of one item twice and another once.
  const QStringList orders = Insert(
      "insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) select date_in, "
      "id_accomp_doc, id_jur_pers, id_department from stk_stocks.stock_in, generate_series(1, 2) where id = (select "
      "min(id) from stk_stocks.stock_in) returning id",
      "update stk_stocks.stock_in set date_in = date_in where id = %1");
  const QStringList lines = Rows(
      QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price) select o, ii.id, "
                     "ii.id_msm, 1, 1 from unnest(array[%1, %2]) o, unnest(array[3, 1, 1]) g join "
                     "cmn_inventory_items.inventory_items ii on ii.id = g returning id")
          .arg(orders.value(0), orders.value(1)));
  Sql("update stk_stocks.spec_in set cnt_gds = cnt_gds where id = (select min(id) from stk_stocks.spec_in where "
      "id_gds = 1 and id_stock_in = " +
      orders.value(1) + ")");
  // Issue lines: two of one moment.
  const QStringList issues = Insert(
      "insert into stk_stocks.spec_out (id_gds, cnt_gds, d_datetime) select 1, 1, '2026-12-20 10:00' from "
      "generate_series(1, 2) returning id",
      "update stk_stocks.spec_out set cnt_gds = cnt_gds where id = %1");
  // Requests: two of one day and one person, each with two products, the later product in the line of the lower id.
  const QStringList requests = Insert(
      "insert into mnf_app.app_doc (d_date, id_jur_person, id_person) select d_date, id_jur_person, id_person from "
      "mnf_app.app_doc, generate_series(1, 2) where id = (select min(id) from mnf_app.app_doc) returning id",
      "update mnf_app.app_doc set d_out = d_out where id = %1");
  const QString products = Sql(
      "select string_agg(id::text, ',') from (select id from cmn_inventory_items.inventory_items where id_type <> 3 "
      "order by id desc limit 2) p");
  const QStringList requestLines = Insert(
      QStringLiteral("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt) select d, p, 1 from unnest(array[%1, "
                     "%2]) d, unnest(array[%3]) p returning id")
          .arg(requests.value(0), requests.value(1), products),
      "update mnf_app.app_spec set cnt = cnt where id = %1");
  auto cleanUp = ScopeGuard([&] {
    Sql("delete from mnf_app.app_doc where id in (" + requests.join(u',') + ")");
    Sql("delete from stk_stocks.spec_out where id in (" + issues.join(u',') + ")");
    Sql("delete from stk_stocks.stock_in where id in (" + orders.join(u',') + ")");
    Sql("delete from stk_stocks.stock where id in (" + stock.join(u',') + ")");
    Sql("delete from cmn_inventory_items.inventory_items where id in (" + items.join(u',') + ")");
  });
  ASSERT_EQ(items.size(), 1);
  ASSERT_EQ(stock.size(), 1);
  ASSERT_EQ(orders.size(), 2);
  ASSERT_EQ(requests.size(), 2);
  ASSERT_EQ(lines.size(), 6);
  ASSERT_EQ(requestLines.size(), 4);

  const auto expectShown = [this](TDBGridEh* Grid, const char* Key, const QString& Query) {
    const QStringList expected = Rows(Query);
    ASSERT_GT(expected.size(), 1) << Query.toStdString();
    EXPECT_EQ(ShownKeys(*Driver, Grid, Grid, Key), expected) << Query.toStdString();
  };
  const auto clickTitle = [this](TDBGridEh* Grid, Integer Column) {
    Driver->ClickAt(Grid, TitlePoint(Grid, Column));
    Driver->ProcessEvents(5);
  };

  // Справочники > ТМЦ: by name and group, then by a click on either title, each way.
  {
    SCOPED_TRACE("ТМЦ");
    const QString from = QStringLiteral(
        "select ii.id from cmn_inventory_items.inventory_items ii left join cmn_inventory_items.nomenclature n on "
        "ii.id_nom = n.id order by ");
    Driver->WhileModal([&] {
      auto close = ScopeGuard([&] { Driver->Click(Form3->Button4); });
      TDBGridEh* grid = Form3->DBGridEh1;
      expectShown(grid, "id", from + "ii.marka, n.s_caption nulls first, ii.id");
      const struct {
        Integer Column;
        const char* By;
      } clicks[] = {{0, "ii.marka desc, n.s_caption nulls first, ii.id"},
                    {1, "n.s_caption nulls first, ii.marka, ii.id"},
                    {1, "n.s_caption desc nulls last, ii.marka, ii.id"},
                    {0, "ii.marka, n.s_caption nulls first, ii.id"}};
      for (const auto& c : clicks) {
        clickTitle(grid, c.Column);
        expectShown(grid, "id", from + QString::fromLatin1(c.By));
      }
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Справочники|ТМЦ"));
  }

  // Склады > Склад ТМЦ: the stock by item; its receipt orders (newest first, then by each title clicked) with the
  // lines of one; the issue lines, newest first.
  {
    SCOPED_TRACE("Склад ТМЦ");
    Driver->WhileModal([&] {
      auto close = ScopeGuard([&] { Driver->Click(Form36->Button4); });
      expectShown(Form36->DBGridEh1, "id",
                  "select s.id from stk_stocks.stock s join cmn_inventory_items.inventory_items ii on ii.id = s.id_ii "
                  "join cmn_department.department d on d.id = s.id_stock where s.count > 0 order by ii.marka, s.id");
      ClickInto(Form36->Button1, [&] {
        auto close = ScopeGuard([&] { Driver->Click(Form37->Button4); });
        TDBGridEh* grid = Form37->DBGridEh1;
        const QString from = QStringLiteral(
            "select si.id from stk_stocks.stock_in si join cmn_contractor.jur_person jp on jp.id = si.id_jur_pers "
            "join cmn_department.department d on d.id = si.id_department order by ");
        expectShown(grid, "id", from + "si.date_in desc, si.id");
        const struct {
          Integer Column;
          const char* By;
        } clicks[] = {{0, "si.date_in, si.id"},
                      {0, "si.date_in desc, si.id"},
                      {1, "si.id"},
                      {1, "si.id desc"},
                      {2, "si.id_accomp_doc, si.date_in desc, si.id"},
                      {3, "jp.s_full_caption, si.date_in desc, si.id"},
                      {4, "d.s_caption, si.date_in desc, si.id"}};
        for (const auto& c : clicks) {
          SCOPED_TRACE(c.By);
          clickTitle(grid, c.Column);
          expectShown(grid, "id", from + QString::fromLatin1(c.By));
        }
        Go(DataModule6->stock_in, "id", orders.value(1).toInt());
        DblClickRow(grid, [&] {
          auto close = ScopeGuard([&] { Driver->Click(Form38->Button4); });
          expectShown(Form38->DBGridEh1, "id",
                      "select si.id from stk_stocks.spec_in si join cmn_inventory_items.inventory_items ii on ii.id = "
                      "si.id_gds where si.id_stock_in = " +
                          orders.value(1) + " order by ii.marka, si.id");
        });
      });
      ClickInto(Form36->Button3, [&] {
        auto close = ScopeGuard([&] { Driver->Click(Form47->Button4); });
        expectShown(Form47->DBGridEh1, "id",
                    "select so.id from stk_stocks.spec_out so join cmn_inventory_items.inventory_items ii on ii.id = "
                    "so.id_gds join cmn_msm.msm m on m.id = ii.id_msm order by so.d_datetime desc, so.id");
      });
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Склады|Склад ТМЦ"));
  }

  // Маркетинг > Заявки: newest first, then by person; the lines of one request.
  {
    SCOPED_TRACE("Заявки");
    Driver->WhileModal([&] {
      auto close = ScopeGuard([&] { Driver->Click(Form41->Button4); });
      expectShown(Form41->DBGridEh1, "id",
                  "select ad.id from mnf_app.app_doc ad join cmn_contractor.jur_person jp on jp.id = ad.id_jur_person "
                  "join cmn_contractor.person p on p.id = ad.id_person order by ad.d_date desc, p.s_caption, ad.id");
      Go(DataModule6->app_doc, "id", requests.value(0).toInt());
      DblClickRow(Form41->DBGridEh1, [&] {
        auto close = ScopeGuard([&] { Driver->Click(Form42->Button4); });
        expectShown(Form42->DBGridEh1, "id",
                    "select id from mnf_app.app_spec where id_app_doc = " + requests.value(0) + " order by id");
      });
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Маркетинг|Заявки"));
  }

  // Производство > Номенклатура: the products asked for; the request lines of one product.
  {
    SCOPED_TRACE("Текущее производство");
    Driver->WhileModal([&] {
      auto close = ScopeGuard([&] { Driver->Click(Form46->Button4); });
      expectShown(Form46->DBGridEh1, "id_ii",
                  "select ii.id from mnf_app.app_spec as1 join cmn_inventory_items.inventory_items ii on ii.id = "
                  "as1.id_ii join cmn_msm.msm m on m.id = ii.id_msm group by ii.id order by ii.id");
      Go(Form46->app_spec, "id_ii", products.section(u',', 0, 0).toInt());
      DblClickRow(Form46->DBGridEh1, [&] {
        auto close = ScopeGuard([&] { Driver->Click(Form48->Button2); });
        expectShown(Form48->DBGridEh1, "id",
                    "select as1.id from mnf_app.app_spec as1 join cmn_inventory_items.inventory_items ii on ii.id = "
                    "as1.id_ii join cmn_msm.msm m on m.id = ii.id_msm where ii.id = " +
                        products.section(u',', 0, 0) + " order by as1.id_app_doc, as1.id");
      });
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Производство|Номенклатура"));
  }
}
