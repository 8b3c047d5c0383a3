// The warehouse and request windows under another session's changes (tests/app/RowVersionCases.h): receipt orders
// and their lines, requests and their lines, each changed or deleted through the real windows.
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/ReceiptOrderDialog.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/requests/RequestsForm.h"
#include "app/requests/RequestLinesForm.h"
#include "app/requests/RequestDialog.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/RowVersionCases.h"
#include "tests/app/warehouse/WarehouseFixture.h"

namespace RowVersionWarehouse {
using RowVersion::TRowDeleter;
using RowVersion::TRowWriter;
using Wh::Sql;

// Makes a PostgreSQL text literal: every single quote inside is doubled and the whole is wrapped
// in quotes, so a'b becomes 'a''b'. QString::replace changes its object in place, hence the copy
// of the const argument.
QString Quoted(const QString& Text) {
  return QLatin1Char('\'') + QString(Text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

// The document number is 7000 + N, so N = 3 stores 7003, digits only as the dialog's box takes
// them. Returns the new row's id as text, ready to be joined into further SQL.
QString RowVersionOrder(int N) {
  return Sql(QStringLiteral("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
                            "values (date '2026-12-20', '%1', 2, 8) returning id")
                 .arg(7000 + N));
}
// Stores an order of its own first and hangs the line on it, so no two lines share an order. The
// insert selects from the items, so without item 2 no line is stored and no id comes back.
QString RowVersionLine(int N) {
  return Sql(QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price) select %1, "
                            "id, id_msm, 3, 10 from cmn_inventory_items.inventory_items where id = 2 returning id")
                 .arg(RowVersionOrder(N)));
}
// The number is ignored, as nothing in a request row depends on it; the parameter keeps the
// signature that NewRow takes from the other row makers.
QString RowVersionRequest(int) {
  return Sql(
      QStringLiteral("insert into mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out) values (8, 18, date "
                     "'2026-12-25', date '2027-01-05') returning id"));
}
// Creates its own request, then takes the item with the lowest id whose id_type is not 0. With no
// such item the insert stores nothing and returns no id.
QString RowVersionRequestLine(int N) {
  return Sql(QStringLiteral("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt) select %1, id, 2 from "
                            "cmn_inventory_items.inventory_items where id_type <> 0 order by id limit 1 returning id")
                 .arg(RowVersionRequest(N)));
}

// A date as a user types it, a day that exists (the first and last of months weighted in).
QString ShopDate(std::mt19937_64& Random) {
  const int year = 2026 + int(Random() % 3), month = 1 + int(Random() % 12);
  // The real length of the month bounds the day: February gives 28 in 2026 and 29 in 2028.
  const int last = QDate(year, month, 1).daysInMonth();
  const int pick = int(Random() % 4);
  // Of the four picks, 0 gives the first day, 1 the last, and 2 and 3 a day from 1 to last. For
  // February 2028 a pick of 1 gives 29.02.2028.
  const int day = pick == 0 ? 1 : pick == 1 ? last : 1 + int(Random() % unsigned(last));
  return QDate(year, month, day).toString(QStringLiteral("dd.MM.yyyy"));
}
// Turns 25.12.2026 into 2026-12-25, the form in which the database gives a date as text. Text that
// is no date in the dd.MM.yyyy form gives an empty string.
QString IsoOf(const QString& Shown) {
  return QDate::fromString(Shown, QStringLiteral("dd.MM.yyyy")).toString(Qt::ISODate);
}

// The helpers walk to a row through nested windows: each opens its list, moves to the row by id,
// runs the callback and closes its windows from the innermost out. A callback must close whatever
// it opened, since the next click goes to the list beneath it. The line helpers build on the order
// and request helpers.
class RowVersionTest : public WarehouseTest {
 protected:
  // Many cases in one test: the watchdog waits for all of them.
  void SetUp() override {
    WarehouseTest::SetUp();
    StartDriver(900);
  }
  // Склады > Склад ТМЦ > Приход, on the order; InOrders runs there; both windows closed afterwards.
  void InOrders(const QString& Order, const std::function<void()>& InOrders) {
    // No dataset is passed: this path uses only stock_in, behind the window's button, and not the
    // stock rows.
    ShowWindow(Form36, nullptr, [&] {
      ClickInto(Form36->Button1, [&] {
        Go(DataModule6->stock_in, "id", Order.toInt());
        // The parameter hides the method of the same name, so this runs the callback and does not
        // recurse.
        InOrders();
        Driver->Click(Form37->Button4);
      });
      Driver->Click(Form36->Button4);
    });
  }
  // The order's lines (a double click on the order), on the line.
  void InLines(const QString& Line, const std::function<void()>& InLines) {
    // The caller knows only the line's id, so the order to open first is looked up from it.
    const QString order = Sql("select id_stock_in from stk_stocks.spec_in where id = " + Line);
    InOrders(order, [&] {
      DblClickRow(Form37->DBGridEh1, [&] {
        Go(Form38->spec_in, "id", Line.toInt());
        InLines();
        Driver->Click(Form38->Button4);
      });
    });
  }
  // Маркетинг > Заявки, on the request.
  void InRequests(const QString& Request, const std::function<void()>& InRequests) {
    // The menu item opens the requests with the window.
    ShowWindow(Form41, DataModule6->app_doc, [&] {
      Go(DataModule6->app_doc, "id", Request.toInt());
      InRequests();
      Driver->Click(Form41->Button4);
    });
  }
  // The twin of InLines for requests. The parameter InLines hides that method here, so the call
  // inside runs the callback.
  void InRequestLines(const QString& Line, const std::function<void()>& InLines) {
    const QString request = Sql("select id_app_doc from mnf_app.app_spec where id = " + Line);
    InRequests(request, [&] {
      DblClickRow(Form41->DBGridEh1, [&] {
        Go(Form42->app_spec, "id", Line.toInt());
        InLines();
        Driver->Click(Form42->Button4);
      });
    });
  }
};
}  // namespace RowVersionWarehouse

using namespace RowVersionWarehouse;

// Fills two tables, one entry per kind of row, and hands them to the shared runner. An entry holds
// SQL fragments for the other session's change and lambdas that reach the real controls. Request
// lines appear among the deleters only.
TEST_F(RowVersionTest, NoWarehouseOrRequestWindowOverwritesOrDeletesWhatAnotherUserStoredMeanwhile) {
  std::vector<TRowWriter> writers;
  {
    TRowWriter w;
    w.Name = "receipt orders";
    w.Table = "stk_stocks.stock_in";
    w.Column = "id_accomp_doc";
    // An assignment for an update's set list, touching a column other than the one typed into.
    w.Hidden = "d_datetime = now() - interval '1 day'";
    // Typed text is needed in two forms: as a literal to put into SQL, and as the text expected
    // back from the column. For a document number the second is the typed text itself.
    w.StoredLiteral = Quoted;
    w.StoredText = [](const QString& Typed) { return Typed; };
    // The document box takes digits only.
    w.Generate = [](std::mt19937_64& Random) { return QString::number(1 + Random() % 99999999); };
    w.NewRow = RowVersionOrder;
    w.OpenDialog = [this](const QString& Id, const std::function<void()>& InDialog) {
      InOrders(Id, [&] { ClickInto(Form37->Button2, InDialog); });
    };
    // The form pointer is read when the lambda is called, not while the table is filled.
    w.Box = []() -> TWinControl* { return Form39->Edit2; };
    w.Save = []() -> TControl* { return Form39->Button1; };
    w.Close = [this](bool) { Driver->Click(Form39->Button2); };
    writers.push_back(w);
  }
  {
    TRowWriter w;
    w.Name = "receipt orders' dates";
    w.Table = "stk_stocks.stock_in";
    w.Column = "date_in";
    w.Hidden = "d_datetime = now() - interval '1 day'";
    w.StoredLiteral = [](const QString& Typed) { return QStringLiteral("date '%1'").arg(IsoOf(Typed)); };
    w.StoredText = IsoOf;
    w.Generate = ShopDate;
    w.NewRow = RowVersionOrder;
    w.OpenDialog = [this](const QString& Id, const std::function<void()>& InDialog) {
      InOrders(Id, [&] { ClickInto(Form37->Button2, InDialog); });
    };
    w.Box = []() -> TWinControl* { return Form39->DateTimePicker1; };
    // From the date's start, key by key.
    w.TypeIn = [this](TWinControl* Box, const QString& Text) {
      // The key calls name no control, so the picker must have the focus before Home and the
      // typing.
      Driver->Focus(Box);
      Driver->KeyClick(VK_HOME);
      Driver->Type(Text);
    };
    w.Save = []() -> TControl* { return Form39->Button1; };
    w.Close = [this](bool) { Driver->Click(Form39->Button2); };
    writers.push_back(w);
  }
  {
    TRowWriter w;
    w.Name = "receipt lines";
    w.Table = "stk_stocks.spec_in";
    w.Column = "cnt_gds";
    w.Hidden = "nds = 20";
    w.StoredLiteral = [](const QString& Typed) { return RowVersion::NumericText(Typed, 0); };
    w.StoredText = [](const QString& Typed) { return RowVersion::NumericText(Typed, 0); };
    // Quantities are compared as numbers; the other writers leave this field unset.
    w.Same = RowVersion::SameNumber;
    // Above zero, as the schema takes it.
    w.Generate = [](std::mt19937_64& Random) {
      QString n;
      do n = RowVersion::ShopNumber(Random, 4);
      while (RowVersion::NumericText(n, 0).toDouble() <= 0);
      return n;
    };
    w.NewRow = RowVersionLine;
    w.OpenDialog = [this](const QString& Id, const std::function<void()>& InDialog) {
      InLines(Id, [&] { ClickInto(Form38->Button2, InDialog); });
    };
    w.Box = []() -> TWinControl* { return Form40->Edit3; };
    w.Save = []() -> TControl* { return Form40->Button1; };
    w.Close = [this](bool) { Driver->Click(Form40->Button2); };
    writers.push_back(w);
  }
  {
    TRowWriter w;
    w.Name = "requests";
    w.Table = "mnf_app.app_doc";
    w.Column = "d_mnf";
    w.Hidden = "d_date = d_date - interval '1 day'";
    w.StoredLiteral = [](const QString& Typed) { return QStringLiteral("date '%1'").arg(IsoOf(Typed)); };
    w.StoredText = IsoOf;
    w.Generate = ShopDate;
    w.NewRow = RowVersionRequest;
    w.OpenDialog = [this](const QString& Id, const std::function<void()>& InDialog) {
      InRequests(Id, [&] { ClickInto(Form41->Button2, InDialog); });
    };
    w.Box = []() -> TWinControl* { return Form43->DateTimePicker1; };
    w.TypeIn = [this](TWinControl* Box, const QString& Text) {
      Driver->Focus(Box);
      Driver->KeyClick(VK_HOME);
      Driver->Type(Text);
    };
    w.Save = []() -> TControl* { return Form43->Button1; };
    w.Close = [this](bool) { Driver->Click(Form43->Button2); };
    writers.push_back(w);
  }

  std::vector<TRowDeleter> deleters;
  {
    TRowDeleter d;
    d.Name = "receipt orders";
    d.Table = "stk_stocks.stock_in";
    d.Column = "id_accomp_doc";
    d.Hidden = "d_datetime = now() - interval '1 day'";
    // An SQL expression over the stored value: 7003 becomes 70031, still digits only.
    d.ChangedValue = "id_accomp_doc || '1'";
    d.NewRow = RowVersionOrder;
    d.OpenList = [this](const QString& Id, const std::function<void()>& Then) { InOrders(Id, Then); };
    d.Delete = []() -> TControl* { return Form37->Button3; };
    d.Question = QStringLiteral("Удалить ордер (будут удалены все строки спецификации)?");
    deleters.push_back(d);
  }
  {
    TRowDeleter d;
    d.Name = "receipt lines";
    d.Table = "stk_stocks.spec_in";
    d.Column = "cnt_gds";
    d.Hidden = "nds = 20";
    // The new line's quantity of 3 becomes 4, which stays above zero.
    d.ChangedValue = "cnt_gds + 1";
    d.NewRow = RowVersionLine;
    d.OpenList = [this](const QString& Id, const std::function<void()>& Then) { InLines(Id, Then); };
    d.Delete = []() -> TControl* { return Form38->Button3; };
    d.Question = QStringLiteral("Удалить строку?");
    deleters.push_back(d);
  }
  {
    TRowDeleter d;
    d.Name = "requests";
    d.Table = "mnf_app.app_doc";
    d.Column = "d_mnf";
    d.Hidden = "d_date = d_date - interval '1 day'";
    // Adding an integer to a PostgreSQL date adds days: 2026-12-25 becomes 2026-12-26.
    d.ChangedValue = "d_mnf + 1";
    d.NewRow = RowVersionRequest;
    d.OpenList = [this](const QString& Id, const std::function<void()>& Then) { InRequests(Id, Then); };
    d.Delete = []() -> TControl* { return Form41->Button3; };
    d.Question = QString();
    deleters.push_back(d);
  }
  {
    TRowDeleter d;
    d.Name = "request lines";
    d.Table = "mnf_app.app_spec";
    d.Column = "cnt";
    // The value stays the same, yet PostgreSQL writes a new version of the row for such an update.
    d.Hidden = "state = state";
    d.ChangedValue = "cnt + 1";
    d.NewRow = RowVersionRequestLine;
    d.OpenList = [this](const QString& Id, const std::function<void()>& Then) { InRequestLines(Id, Then); };
    d.Delete = []() -> TControl* { return Form42->Button3; };
    d.Question = QStringLiteral("Удалить строку?");
    deleters.push_back(d);
  }
  // TypeInto belongs to the fixture, so it is handed over in a lambda that holds this.
  RowVersion::TRowVersionRun run(*this, *Driver, Sql,
                                 [this](TWinControl* Box, const QString& Text) { TypeInto(Box, Text); });
  run.RunWriters(writers, 2);
  run.RunDeleters(deleters);
  // Printed after both runs, so the count takes in writers and deleters alike.
  std::printf("row versions: seed %llu, %d cases\n", RowVersion::Seed(), run.Cases);
}
