// The request windows as a user meets them from Маркетинг > Заявки: the change dialog shows the request it was
// opened on, and the request's lines that are not in work yet stand out in their grid.
#include "app/main/MainForm.h"
#include "app/requests/RequestsForm.h"
#include "app/requests/RequestLinesForm.h"
#include "app/requests/RequestDialog.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/GridCells.h"
#include "tests/app/warehouse/WarehouseFixture.h"

using Wh::Sql;

namespace {
// Two requests of other counterparties and persons than each other; their ids.
QStringList TwoRequests() {
  return Sql("insert into mnf_app.app_doc (d_date, id_jur_person, id_person, d_mnf, d_out) select timestamp "
             "'2027-02-01 09:00', jp, p, date '2027-02-10', date '2027-02-20' from (values (1, 5), (2, 6)) v(jp, p) "
             "order by jp returning id")
      .split(u'\n', Qt::SkipEmptyParts);
}
}  // namespace

using RequestWindowsTest = WarehouseTest;

// "Изменить" on one request after another: each time the boxes show the request's own counterparty and person, and
// "Записать" with nothing changed stores what the request held.
TEST_F(RequestWindowsTest, TheChangeDialogShowsAndKeepsTheRequestsOwnCounterpartyAndPerson) {
  const QStringList requests = TwoRequests();
  auto cleanUp = ScopeGuard([&] { Sql("delete from mnf_app.app_doc where id in (" + requests.join(u',') + ")"); });
  ASSERT_EQ(requests.size(), 2);
  const auto held = [](const QString& Request) {
    return Sql(
        "select jp.s_full_caption || '|' || p.s_caption || '|' || d.d_mnf || '|' || d.d_out from "
        "mnf_app.app_doc d join cmn_contractor.jur_person jp on jp.id = d.id_jur_person join "
        "cmn_contractor.person p on p.id = d.id_person where d.id = " +
        Request);
  };
  const QString before0 = held(requests.value(0)), before1 = held(requests.value(1));
  ASSERT_NE(before0.section(u'|', 0, 1), before1.section(u'|', 0, 1));
  Driver->WhileModal([&] {
    auto close = ScopeGuard([&] { Driver->Click(Form41->Button4); });
    for (const QString& request : {requests.value(0), requests.value(1), requests.value(0)}) {
      SCOPED_TRACE(request.toStdString());
      const QString before = held(request);
      Go(DataModule6->app_doc, "id", request.toInt());
      ClickInto(Form41->Button2, [&] {
        EXPECT_EQ(Form43->cb_jur_person->Text() + u'|' + Form43->cb_person->Text(), before.section(u'|', 0, 1));
        Driver->Click(Form43->Button1);
      });
      EXPECT_EQ(held(request), before);
    }
    // "Добавить" after them starts a new request on today, both dates, whatever the last one shown held.
    ClickInto(Form41->Button1, [&] {
      EXPECT_EQ(int(double(VarToDateTime(Form43->DateTimePicker1->Value()))), int(double(Date())));
      EXPECT_EQ(int(double(VarToDateTime(Form43->DateTimePicker2->Value()))), int(double(Date())));
      EXPECT_EQ(Form43->cb_jur_person->Text(), QString());
      Driver->Click(Form43->Button2);
    });
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Маркетинг|Заявки"));
  EXPECT_EQ(held(requests.value(0)), before0);
  EXPECT_EQ(held(requests.value(1)), before1);
}

// A request's lines: those not in work yet are painted apart, the ones in work as the grid's own rows.
TEST_F(RequestWindowsTest, LinesNotInWorkArePaintedApartFromLinesInWork) {
  const QStringList requests = TwoRequests();
  auto cleanUp = ScopeGuard([&] {
    Sql("update mnf_app.app_spec set state = 0 where id_app_doc = " + requests.value(0));
    Sql("delete from mnf_app.app_doc where id in (" + requests.join(u',') + ")");
  });
  ASSERT_EQ(requests.size(), 2);
  // Three lines in the grid's order (by id): in work, not in work, in work.
  Sql("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, accept, state) select " + requests.value(0) +
      ", id, 1, true, s from (select id, row_number() over (order by id) n from "
      "cmn_inventory_items.inventory_items where id_type <> 0 order by id limit 3) i, (values (1, 1), (2, 0), "
      "(3, 1)) v(n, s) where v.n = i.n order by i.n");
  std::vector<TColor> painted;
  Driver->WhileModal([&] {
    auto close = ScopeGuard([&] { Driver->Click(Form41->Button4); });
    Go(DataModule6->app_doc, "id", requests.value(0).toInt());
    DblClickRow(Form41->DBGridEh1, [&] {
      auto close = ScopeGuard([&] { Driver->Click(Form42->Button4); });
      Driver->ProcessEvents(5);
      ASSERT_EQ(Form42->app_spec->RecordCount(), 3);
      painted = DrawnColumnBackgrounds(Form42->DBGridEh1, 1);
    });
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Маркетинг|Заявки"));
  EXPECT_EQ(Sql("select string_agg(state::text, ',' order by id) from mnf_app.app_spec where id_app_doc = " +
                requests.value(0)),
            QStringLiteral("1,0,1"));
  ASSERT_EQ(painted.size(), 3u);
  // The first row is the current one; the other two differ only in their state.
  EXPECT_EQ(painted[1], TColor(0x00EEEEFF));
  EXPECT_NE(painted[2], painted[1]);
}
