// What the windows refuse or keep apart: rights by login name in the windows and on the server, deletes that take
// the lines along, user text that stays data, the orders list's sorting, and a reserve that the stock does not
// exceed.
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/ReceiptOrderDialog.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/requests/RequestsForm.h"
#include "app/production/ProductionForm.h"
#include "app/production/CurrentProductionForm.h"
#include "app/warehouse/IssueForm.h"
#include "app/production/ReserveForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/EditChoice.h"
#include "tests/app/GridCells.h"
#include "tests/app/warehouse/WarehouseFixture.h"

using Wh::Sql;

namespace {
const QString Error = QStringLiteral("Ошибка");

struct TFixtureRows {
  QString Order, Line, Request, NewLine, ReservedLine, ReserveRow;
};
// An order with an unaccepted line, and a request with a new line and a reserved one (its reserve row not released).
TFixtureRows MakeRows() {
  TFixtureRows r;
  r.Order = Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
                "values (date '2026-12-25', '5', 4, 8) returning id");
  r.Line = Sql("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price) values (" + r.Order +
               ", 7, 1, 100, 2) returning id");
  r.Request = Sql("insert into mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out) "
                  "values (5, 1, date '2026-12-25', date '2026-12-26') returning id");
  r.NewLine =
      Sql("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, id_ral) values (" + r.Request + ", 26, 2, 0) returning id");
  r.ReservedLine =
      Sql("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, id_ral) values (" + r.Request + ", 27, 2, 0) returning id");
  Sql("select stk_stocks.reserve_app_spec(" + r.ReservedLine + ")");
  r.ReserveRow = Sql("select id from stk_stocks.spec_out where id_app_spec = " + r.ReservedLine);
  return r;
}
}  // namespace

TEST_F(WarehouseTest, WhoMayChangeWarehouseAndRequestsIsTheSameInTheWindowsAndOnTheServer) {
  const TFixtureRows r = MakeRows();
  // On the server: the logins that enter records may, the accept-only logins and the viewer may not.
  const QStringList statements = {
      "insert into stk_stocks.stock_in (id_jur_pers, id_department) values (1, 8)",
      "insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds) values (" + r.Order + ", 7, 1, 1)",
      "select stk_stocks.accept_spec_in(" + r.Line + ")",
      "delete from stk_stocks.spec_in where id = " + r.Line,
      "insert into mnf_app.app_doc (id_jur_person, id_person) values (1, 1)",
      "insert into mnf_app.app_spec (id_app_doc, id_ii, cnt) values (" + r.Request + ", 28, 1)",
      "select stk_stocks.reserve_app_spec(" + r.NewLine + ")",
      "select stk_stocks.issue_spec_out(" + r.ReserveRow + ")",
      "delete from mnf_app.app_doc where id = " + r.Request,
  };
  for (const QString login : {"sys", "orsina", "ivanov", "morvel", "zinkova", "delbrun", "econom"}) {
    const bool may = login == u"sys" || login == u"orsina" || login == u"ivanov";
    const QStringList states = Wh::StatesAs(login, statements);
    ASSERT_EQ(states.size(), statements.size()) << login.toStdString();
    for (qsizetype i = 0; i < statements.size(); ++i)
      EXPECT_EQ(states[i], may ? "00000" : "42501") << login.toStdString() << ": " << statements[i].toStdString();
  }

  // In the windows: the same logins find the changing buttons off, and a double click accepts nothing.
  const AnsiString keep = Form45->UserName;
  auto restore = ScopeGuard([&] { Form45->UserName = keep; });
  for (const QString login : {"morvel", "econom", "ivanov"}) {
    SCOPED_TRACE(login.toStdString());
    Form45->UserName = AnsiString(login);
    const bool may = login == u"ivanov";
    EXPECT_EQ(Warehouse::MayChangeRecords(), may);
    ShowWindow(Form37, DataModule6->stock_in, [&] {
      for (TButton* b : {Form37->Button1, Form37->Button2, Form37->Button3}) EXPECT_EQ(b->Enabled(), may);
      Go(DataModule6->stock_in, "id", r.Order.toInt());
      DblClickRow(Form37->DBGridEh1, [&] {
        EXPECT_EQ(Form38->Button1->Enabled(), may);
        EXPECT_EQ(Form38->Button3->Enabled(), may);
        if (!may) DblClickRow(Form38->DBGridEh1);
        Driver->Click(Form38->Button4);
      });
      Driver->Click(Form37->Button4);
    });
    EXPECT_EQ(Sql("select accept from stk_stocks.spec_in where id = " + r.Line), "f");
    ShowWindow(Form41, DataModule6->app_doc, [&] {
      for (TButton* b : {Form41->Button1, Form41->Button2, Form41->Button3}) EXPECT_EQ(b->Enabled(), may);
      Driver->Click(Form41->Button4);
    });
    ShowWindow(Form47, DataModule6->spec_out, [&] {
      EXPECT_EQ(Form47->Button1->Enabled(), may);
      Go(DataModule6->spec_out, "id", r.ReserveRow.toInt());
      if (!may) DblClickRow(Form47->DBGridEh1);
      Driver->Click(Form47->Button4);
    });
    EXPECT_EQ(Sql("select accept from stk_stocks.spec_out where id = " + r.ReserveRow), "f");
    DataModule6->app_spec->Parameters()->ParamByName("ii_id")->SetValue(26);
    ShowWindow(Form48, DataModule6->app_spec, [&] {
      EXPECT_EQ(Form48->Button1->Enabled(), may);
      Driver->Click(Form48->Button2);
    });
  }
}

TEST_F(WarehouseTest, DeletingAnOrderOrARequestTakesItsLinesAndTypedTextStaysData) {
  const TFixtureRows r = MakeRows();
  const QString hostile = QStringLiteral("12'); delete from stk_stocks.stock; --");
  const QString stockRows = Sql("select count(*) from stk_stocks.stock");
  QString order;
  ShowWindow(Form37, DataModule6->stock_in, [&] {
    TADOQuery* orders = DataModule6->stock_in;
    // A second click on "№ ордера" reverses the order; "Склад" always sorts ascending, newest first inside. Each
    // click on a column's title, read back from the grid's cells top down (from the first row, Ctrl+Home) against
    // the server's ORDER BY over the same rows: the column Shown as it draws, ordered by By.
    orders->SetSort(QStringLiteral("id ASC"));
    struct TClick {
      int Column;
      const char* Sort;
      int Shown;
      const char* Value;
      const char* By;
    };
    const TClick clicks[] = {{1, "id DESC", 1, "si.id", "si.id DESC"},
                             {1, "id ASC", 1, "si.id", "si.id"},
                             {4, "dep_caption, date_in DESC, id ASC", 4, "d.s_caption", "d.s_caption"},
                             {4, "dep_caption ASC, date_in DESC, id ASC", 4, "d.s_caption", "d.s_caption"},
                             {5, "dep_caption ASC, date_in DESC, id ASC", 4, "d.s_caption", "d.s_caption"},
                             {0, "date_in, id ASC", 1, "si.id", "si.date_in, si.id"},
                             {2, "id_accomp_doc, date_in DESC, id ASC", 2, "si.id_accomp_doc", "si.id_accomp_doc"}};
    TDBGridEh* grid = Form37->DBGridEh1;
    for (const TClick& c : clicks) {
      SCOPED_TRACE(c.Sort);
      Driver->ClickAt(grid, TitlePoint(grid, c.Column));
      Driver->ProcessEvents(5);
      EXPECT_EQ(orders->Sort(), QString::fromLatin1(c.Sort)) << c.Column;
      Driver->KeyClick(grid, VK_HOME, TShiftState{ssCtrl});
      // Each text in brackets, so that an empty one (an order without a document number) stays a line.
      QStringList shown;
      for (const QString& text : DrawnColumnTexts(grid, c.Shown)) shown << u'[' + text + u']';
      ASSERT_GT(shown.size(), 3) << "the grid shows too few orders to tell their order";
      const QStringList want =
          Sql(QStringLiteral("select '[' || %1 || ']' from stk_stocks.stock_in si join cmn_department.department d on "
                             "d.id = si.id_department order by %2 limit %3")
                  .arg(QString::fromLatin1(c.Value), QString::fromLatin1(c.By))
                  .arg(shown.size()))
              .split(u'\n');
      EXPECT_EQ(shown, want);
    }

    // Text put into the document box past its key filter is stored as it stands.
    ClickInto(Form37->Button1, [&] {
      Form39->Edit2->SetText(hostile);
      Driver->ChooseItem(Form39->cb_jur_person, QStringLiteral("АО \"Металлоторг\""));
      Driver->ChooseItem(Form39->cb_department, QStringLiteral("Склад ЛКМ"));
      Driver->Click(Form39->Button1);
    });
    order = Sql("select max(id) from stk_stocks.stock_in");
    EXPECT_EQ(Sql("select id_accomp_doc || '|' || id_department || '|' || (date_in = current_date) "
                  "from stk_stocks.stock_in where id = " + order),
              hostile + QStringLiteral("|13|true"));
    // The change keeps the order's number and writes the date as it is shown.
    Go(orders, "id", order.toInt());
    ClickInto(Form37->Button2, [&] {
      EXPECT_EQ(Form39->Edit1->Text(), order);
      EXPECT_EQ(Form39->Edit2->Text(), hostile);
      Form39->Edit2->SetText(String());
      Form39->DateTimePicker1->SetValue(Variant(EncodeDate(2027, 2, 25)));
      Driver->Click(Form39->Button1);
    });
    EXPECT_EQ(Sql("select id_accomp_doc || '|' || date_in from stk_stocks.stock_in where id = " + order),
              QStringLiteral("0|2027-02-25"));

    // The "..." cell of a row opens that order's lines, as a double click does.
    Go(orders, "id", r.Order.toInt());
    {
      TDBGridEh* grid = Form37->DBGridEh1;
      const TPoint button = CellButtonPoint(grid, 5);
      bool opened = false;
      Driver->WhileModal([&] {
        opened = Form38->Visible();
        EXPECT_EQ(Form38->StockInId, r.Order.toInt());
        EXPECT_EQ(Form38->spec_in->RecordCount(), 1);
        // A quantity pasted that is no number stays in view, refused: the save names the box, nothing is written.
        ClickInto(Form38->Button1, [&] {
          PickItem(Form40->Button5, QStringLiteral("Гайка М6 оцинкованная"));
          PasteInto(*Driver, Form40->Edit3, QStringLiteral("1, 1, 1, 1), (8"));
          EXPECT_EQ(Form40->Edit3->Text(), QStringLiteral("1, 1, 1, 1), (8"));
          EXPECT_TRUE(Form40->Edit3->TextRefused());
          TypeInto(Form40->Edit4, QStringLiteral("1"));
          Driver->ChooseItem(Form40->cb_msm, QStringLiteral("шт"));
          Driver->ExpectMessageBox(QStringLiteral("«Количество»: «1, 1, 1, 1), (8» — это не число (дробную часть "
                                                  "отделяют запятой, тысячи — пробелом)."),
                                   Error, IDOK);
          Driver->Click(Form40->Button1);
          Driver->Click(Form40->Button2);
        });
        EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_in where id_stock_in = " + r.Order), "1");
        Driver->Click(Form38->Button4);
      });
      Driver->ClickAt(grid, button);
      EXPECT_TRUE(opened);
      EXPECT_FALSE(Form38->spec_in->Active());
    }
    // An order with lines, none accepted: "No" keeps it on the same row, "Yes" deletes it with its lines.
    Go(orders, "id", r.Order.toInt());
    const Integer recNo = orders->RecNo();
    Driver->ExpectMessageBox(QStringLiteral("Удалить ордер (будут удалены все строки спецификации)?"),
                             QStringLiteral("Удаление"), IDNO);
    Driver->Click(Form37->Button3);
    EXPECT_EQ(orders->RecNo(), recNo);
    EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_in where id_stock_in = " + r.Order), "1");
    Driver->ExpectMessageBox(QString(), QStringLiteral("Удаление"), IDYES);
    Driver->Click(Form37->Button3);
    Driver->Click(Form37->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from stk_stocks.stock_in where id = " + r.Order), "0");
  EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_in where id_stock_in = " + r.Order), "0");
  EXPECT_EQ(Sql("select count(*) from stk_stocks.stock"), stockRows);

  // A request whose lines are new or only reserved goes with its lines and their reserve rows.
  ShowWindow(Form41, DataModule6->app_doc, [&] {
    Go(DataModule6->app_doc, "id", r.Request.toInt());
    Driver->ExpectMessageBox(QStringLiteral("Удалить заявку (будут удалены все строки спецификации)?"),
                             QStringLiteral("Удаление"), IDYES);
    Driver->Click(Form41->Button3);
    Driver->Click(Form41->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from mnf_app.app_doc where id = " + r.Request), "0");
  EXPECT_EQ(Sql("select count(*) from mnf_app.app_spec where id_app_doc = " + r.Request), "0");
  EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_out where id_app_doc = " + r.Request), "0");
}

TEST_F(WarehouseTest, AnOrderWithAcceptedLinesKeepsItsWarehouse) {
  const TFixtureRows r = MakeRows();
  Sql("select stk_stocks.accept_spec_in(" + r.Line + ")");
  ShowWindow(Form37, DataModule6->stock_in, [&] {
    Go(DataModule6->stock_in, "id", r.Order.toInt());
    ClickInto(Form37->Button2, [&] {
      Driver->ChooseItem(Form39->cb_department, QStringLiteral("Склад ЛКМ"));
      // Refused by the server in its own words; the dialog stays open for a correction.
      Driver->ExpectMessageBox(QStringLiteral("У ордера № %1 есть принятые строки: склад изменить нельзя").arg(r.Order),
                               QStringLiteral("Ошибка"), IDOK);
      Driver->Click(Form39->Button1);
      EXPECT_TRUE(Form39->Visible());
      Driver->ChooseItem(Form39->cb_department, QStringLiteral("Склад металла"));
      Driver->ChooseItem(Form39->cb_jur_person, QStringLiteral("ООО \"ПолиКолор\""));
      Driver->Click(Form39->Button1);
    });
    Driver->Click(Form37->Button4);
  });
  EXPECT_EQ(Sql("select id_department || ' ' || id_jur_pers from stk_stocks.stock_in where id = " + r.Order), "8 3");
}

TEST_F(WarehouseTest, AReserveNeedsMoreInStockThanTheLineNeeds) {
  // A material of its own with exactly 50 in stock, and a product of mass 5 made from it: 10 need exactly 50.
  const QString material = Sql("insert into cmn_inventory_items.inventory_items (marka, id_type, id_msm) "
                               "values ('Проба материал', 0, 2) returning id");
  const QString product = Sql("insert into cmn_inventory_items.inventory_items (marka, id_type, id_msm, massa) "
                              "values ('Проба изделие', 1, 1, 5) returning id");
  Sql("insert into mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) values ('ТП пробы', " + product +
      ", " + material + ")");
  Sql("insert into stk_stocks.stock (id_stock, id_ii, count, price) values (8, " + material + ", 50, 1)");
  const QString request = Sql("insert into mnf_app.app_doc (id_jur_person, id_person) values (3, 1) returning id");
  const QString line = Sql("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt) values (" + request + ", " +
                           product + ", 10) returning id");
  ShowWindow(Form46, Form46->app_spec, [&] {
    Go(Form46->app_spec, "id_ii", product.toInt());
    EXPECT_EQ(Form46->app_spec->FieldByName("gds_need")->AsFloat(), 50.0);
    EXPECT_EQ(Form46->app_spec->FieldByName("stk_gds")->AsFloat(), 50.0);
    DblClickRow(Form46->DBGridEh1, [&] {
      Go(DataModule6->app_spec, "id", line.toInt());
      Driver->ExpectMessageBox(QStringLiteral("Не хватает ресурсов для производства!"), Error, IDOK);
      Driver->Click(Form48->Button1);
      EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_out where id_app_spec = " + line), "0");
      // Half a kilogram more, read again: now it is reserved.
      Sql("update stk_stocks.stock set count = 50.5 where id_ii = " + material);
      RefData::Reopen(DataModule6->app_spec);
      Go(DataModule6->app_spec, "id", line.toInt());
      DblClickRow(Form48->DBGridEh1);
      EXPECT_EQ(Sql("select id_gds || ' ' || cnt_gds from stk_stocks.spec_out where id_app_spec = " + line),
                material + " 50");
      Driver->Click(Form48->Button2);
    });
    // The same count in a second warehouse counts twice, and what is reserved is no longer free: 101 on hand
    // less the 50 reserved.
    Sql("insert into stk_stocks.stock (id_stock, id_ii, count, price) values (13, " + material + ", 50.5, 1)");
    RefData::Reopen(Form46->app_spec);
    Go(Form46->app_spec, "id_ii", product.toInt());
    EXPECT_EQ(Form46->app_spec->FieldByName("stk_gds")->AsFloat(), 51.0);
    Driver->Click(Form46->Button4);
  });
}
