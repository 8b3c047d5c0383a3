// The order of a list is what the user reads: every list the menu opens, read row by row as the grid shows it (Down
// from its first row, each row's key), against the same rows ordered by psql by the order the list promises. Equal
// keys are among the rows (two workers of one name, two routings of one product, two shift records alike in all
// they are sorted by): a list without a last key of its own would show them in any order, and a row would jump
// between two refreshes.
#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/timesheet/TimeSheetForm.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/RolesForm.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/refdata/ContractorsForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/production/ProductionForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/OperationsForm.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/GridCells.h"
#include "tests/app/production/ProductionFixture.h"

using Production::Sql;

using ListOrderTest = ProductionTest;

TEST_F(ListOrderTest, EveryListShowsItsRowsInTheOrderItPromisesEqualKeysByTheirId) {
  // The demo's busiest day of the first shift: products and workers in several rows each.
  const QDate day = QDate::fromString(
      Sql("select data from accounts_dep.smena where smena = 1 group by data order by count(distinct i_id) * "
          "count(distinct w_id) desc, data limit 1"),
      Qt::ISODate);
  ASSERT_TRUE(day.isValid());
  // Equal keys: two workers of one name, two routings of one product, two shift records of one worker, product,
  // operation and colour.
  const QString workers =
      Sql("insert into cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, b_employee, "
          "id_staffpos, id_department, id_role) select 'Зайцев Пётр Ильич', 'Зайцев', 'Пётр', 'Ильич', true, "
          "id_staffpos, id_department, id_role from cmn_contractor.person where b_employee order by id limit 1 "
          "returning id");
  Sql("insert into cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, b_employee, "
      "id_staffpos, id_department, id_role) select s_caption, s_second_name, s_first_name, s_third_name, true, "
      "id_staffpos, id_department, id_role from cmn_contractor.person where id = " +
      workers.section(u'\n', 0, 0));
  const QString routing =
      Sql("insert into mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) select 'ТП второй', "
          "id_inventory_items, id_gds from mnf_proc_tech.proc_tech order by id limit 1 returning id");
  const QStringList records =
      Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, brak, prize, "
                         "time, ok, vvod, color) select data, 1, w_id, i_id, o_id, cena, 1, 0, prize, 1, 'no', vvod, "
                         "color from accounts_dep.smena, generate_series(1, 2) where id = (select min(id) from "
                         "accounts_dep.smena where smena = 1 and data = '%1' and ok <> 'ta') returning id")
              .arg(day.toString(Qt::ISODate)))
          .split(u'\n');
  // The row of the lower id written again, so that the table holds it after its namesake: a list whose order ends
  // before the id shows the pair the other way round.
  Sql("update cmn_contractor.person set b_employee = true where id = " + workers.section(u'\n', 0, 0));
  Sql("update mnf_proc_tech.proc_tech set s_caption = s_caption where id = (select min(id) from "
      "mnf_proc_tech.proc_tech)");
  Sql("update accounts_dep.smena set kol_vo = kol_vo where id = " + records.value(0));
  auto cleanUp = ScopeGuard([&] {
    Sql("delete from accounts_dep.smena where id in (" + records.join(u',') + ")");
    Sql("delete from mnf_proc_tech.proc_tech where id = " + routing);
    Sql("delete from cmn_contractor.person where s_caption = 'Зайцев Пётр Ильич'");
  });

  struct TList {
    const char* Menu;
    std::function<TDBGridEh*()> Grid;
    std::function<TWinControl*()> KeysTo;  // where Down goes: the filter box of a reference list, else the grid
    const char* Key;
    QString Rows;  // the list's rows (its key first) ordered by what the list promises, by psql
    std::function<void()> Open, Close;
  };
  auto refList = [](TRefListForm* F) { return std::function<TWinControl*()>([F] { return F->Edit1; }); };
  auto close = [this](TRefListForm* F) { return std::function<void()>([this, F] { Driver->Click(F->Button4); }); };
  const TList lists[] = {
      {"Справочники|Подразделения", [] { return Form30->DBGrid1; }, refList(Form30), "id",
       "select d.id from cmn_department.department d join cmn_department.v_department p on p.id = d.id_parent "
       "order by d.s_caption, d.id",
       [] {}, close(Form30)},
      {"Справочники|Персонал", [] { return Form5->DBGrid1; }, refList(Form5), "id",
       "select p.id from cmn_contractor.person p join hrms_staffpos.staffpos s on s.id = p.id_staffpos join "
       "cmn_department.department d on d.id = p.id_department join adm_role.roles r on r.id = p.id_role "
       "where p.b_employee order by p.s_caption, p.id",
       [] {}, close(Form5)},
      {"Справочники|Должности", [] { return Form26->DBGrid1; }, refList(Form26), "id",
       "select s.id from hrms_staffpos.staffpos s join cmn_department.department d on d.id = s.id_department "
       "order by s.s_caption, s.id",
       [] {}, close(Form26)},
      {"Справочники|Роли", [] { return Form32->DBGrid1; }, refList(Form32), "id",
       "select id from adm_role.roles order by s_caption, id", [] {}, close(Form32)},
      {"Справочники|Контрагенты", [] { return Form34->DBGrid1; }, refList(Form34), "id",
       "select id from cmn_contractor.jur_person order by s_caption, id", [] {}, close(Form34)},
      {"Справочники|Номенклатура", [] { return Form28->DBGridEh1; }, refList(Form28), "id",
       "select n.id from cmn_inventory_items.nomenclature n join cmn_department.department d on d.id = "
       "n.id_department order by n.s_caption, n.id",
       [] {}, close(Form28)},
      {"Справочники|Операции", [] { return Form8->DBGrid1; }, refList(Form8), "id",
       "select id from mnf_operation.operation_type order by s_caption, id", [] {}, close(Form8)},
      {"Справочники|Техпроцессы", [] { return Form4->DBGrid1; }, refList(Form4), "id",
       "select pt.id from mnf_proc_tech.proc_tech pt left join cmn_inventory_items.inventory_items ii on ii.id = "
       "pt.id_inventory_items order by ii.marka, pt.id",
       [] {}, close(Form4)},
      // The shift's records of the day: product, worker, operation, its state, colour, then the record.
      {"Производство|Табель", [] { return Form45->DBGrid2; }, [] { return Form45->DBGrid2; }, "id",
       QStringLiteral("select s.id from accounts_dep.smena s join cmn_contractor.person p on p.id = s.w_id join "
                      "cmn_inventory_items.inventory_items ii on ii.id = s.i_id join mnf_operation.operation o on "
                      "o.id = s.o_id join mnf_operation.operation_type ot on ot.id = o.id_type left join "
                      "cmn_gds_and_srv.gds_and_srv c on c.id = s.color where s.smena = 1 and s.data = '%1' and "
                      "s.ok <> 'ta' "
                      "order by ii.marka, p.s_caption, ot.s_caption, o.id_state, c.s_caption, s.id")
           .arg(day.toString(Qt::ISODate)),
       [&] { ChooseShiftAndDay(1, day); }, [this] { Driver->Click(Form45->Button4); }},
  };
  for (const TList& l : lists) {
    SCOPED_TRACE(l.Menu);
    const QStringList expected = Sql(l.Rows).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(expected.size(), 1);
    QStringList shown;
    Driver->WhileModal([&] {
      auto closeList = ScopeGuard(l.Close);
      l.Open();
      shown = ShownKeys(*Driver, l.Grid(), l.KeysTo(), l.Key);
    });
    Driver->ChooseMenu(Form1, QString::fromUtf8(l.Menu));
    EXPECT_EQ(shown, expected);
  }
}

TEST_F(ListOrderTest, AShiftRecordShowsItsMaterialsAndItsBrigadeInTheOrderTheyWereAdded) {
  const QDate day(2027, 3, 23);
  int record = 0;
  auto cleanUp = ScopeGuard([&] {
    if (record == 0) return;
    Sql(QStringLiteral("delete from accounts_dep.smena where id = %1").arg(record));
    Sql(QStringLiteral("select accounts_dep.h_tabel_set_day(5, 1, '%1')").arg(day.toString(Qt::ISODate)));
  });
  QStringList shownUses, shownMembers;
  ShowProduction([&] {
    ChooseShiftAndDay(1, day);
    // A new record's brigade: the later member of the lower person id, first in the pair's unique index.
    ClickInto(Form45->Button1, [&] {
      auto close = ScopeGuard([&] { Driver->Click(Form11->Button2); });
      record = EnterRecord(Production::Seed().Line, Ivanov, "1", "1");
      ASSERT_GT(record, 0);
      for (const QString& member : {Smirnov, Kuznetsov})
        ClickInto(Form11->Button7, [&] {
          TypeInto(Form5->Edit1, member);
          Driver->Click(Form5->Button2);
        });
      shownMembers = ShownKeys(*Driver, Form11->DBGrid2, Form11->DBGrid2, "id");
    });
    ASSERT_GT(record, 0);
    // Three uses of one material, the first written again so that the table holds it last, shown by "Изменить".
    const QStringList uses =
        Sql(QStringLiteral("insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) select %1, %2, "
                           "q from generate_series(1, 3) q returning id")
                .arg(record)
                .arg(Production::Seed().Material))
            .split(u'\n');
    Sql("update accounts_dep.smena_gds_use set f_qty_use = f_qty_use where id = " + uses.value(0));
    GoToRecord(record);
    ClickInto(Form45->Button2, [&] {
      auto close = ScopeGuard([&] { Driver->Click(Form11->Button2); });
      shownUses = ShownKeys(*Driver, Form11->DBGrid1, Form11->DBGrid1, "id");
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(shownMembers,
            Sql(QStringLiteral("select id from accounts_dep.person_temp where id_smena = %1 order by id").arg(record))
                .split(u'\n'));
  EXPECT_EQ(shownMembers.size(), 2);
  EXPECT_EQ(shownUses,
            Sql(QStringLiteral("select id from accounts_dep.smena_gds_use where id_smena = %1 order by id").arg(record))
                .split(u'\n'));
  EXPECT_EQ(shownUses.size(), 3);
}

TEST_F(ListOrderTest, TheTimeSheetShowsNamesakesByTheirWorker) {
  // A namesake of the first worker of the demo's November time sheet (shift 1), with hours of his own; the
  // worker's row written again so that the table holds it after the namesake's.
  const QString like = Sql("select min(w_id) from accounts_dep.h_tabel where smena = 1 and month = 11 and year = 2026");
  const QString twin = Sql(
      "insert into cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, b_employee, "
      "id_staffpos, id_department, id_role) select s_caption, s_second_name, s_first_name, s_third_name, b_employee, "
      "id_staffpos, id_department, id_role from cmn_contractor.person where id = " +
      like + " returning id");
  Sql("insert into accounts_dep.h_tabel (w_id, smena, month, year, d2) values (" + twin + ", 1, 11, 2026, 8)");
  Sql("update accounts_dep.h_tabel set d1 = d1 where smena = 1 and month = 11 and year = 2026 and w_id = " + like);
  auto cleanUp = ScopeGuard([&] {
    Sql("delete from accounts_dep.h_tabel where w_id = " + twin);
    Sql("delete from cmn_contractor.person where id = " + twin);
  });
  QStringList shown;
  ShowProduction([&] {
    ChooseShiftAndDay(1, QDate(2026, 11, 16));
    ClickInto(Form45->Button7, [&] {
      auto close = ScopeGuard([&] { Driver->Click(Form19->Button4); });
      shown = ShownKeys(*Driver, Form19->DBGrid1, Form19->DBGrid1, "w_id");
    });
    Driver->Click(Form45->Button4);
  });
  const QStringList expected =
      Sql("select h.w_id from accounts_dep.h_tabel h join cmn_contractor.person p on p.id = h.w_id where h.smena = 1 "
          "and h.month = 11 and h.year = 2026 order by p.s_caption, h.w_id")
          .split(u'\n');
  ASSERT_GT(expected.size(), 2);
  EXPECT_EQ(shown, expected);
}

namespace {
// The entries of a lookup box in the order a user steps through them: Down in the box (its list closed) from the
// first entry to the last, the key of each; Up back to the first.
QStringList SteppedKeys(TTestDriver& Driver, TDBLookupComboboxEh* Box) {
  QStringList keys;
  Driver.Focus(Box);
  for (Integer i = 0, n = Box->ListDataSet()->RecordCount(); i < n; ++i) {
    Driver.KeyClick(Box, VK_DOWN);
    keys << Box->KeyValue().AsString();
  }
  return keys;
}
}  // namespace

// The shift entry's product and request-line boxes, the operation it offers for a request line and the operations
// of a routing: a namesake of the seeded product with a routing of its own (the first operation at the second
// position, two operations at the first, the first of them partly done) and a line in each of two requests alike,
// the lower written again. Rows alike in what a list is ordered by come by their id.
TEST_F(ListOrderTest, TheShiftEntryBoxesAndARoutingsOperationsShowEqualKeysByTheirId) {
  const Production::TSeed& seed = Production::Seed();
  const QString twin = Sql("insert into cmn_inventory_items.inventory_items (marka, id_type, id_msm, massa) select "
                           "marka, id_type, id_msm, massa from cmn_inventory_items.inventory_items where id = " +
                           seed.Product + " returning id");
  const QString routing = Sql("insert into mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) values "
                              "('ТП близнеца', " + twin + ", " + seed.Material + ") returning id");
  const QStringList ops = Sql(QStringLiteral("insert into mnf_operation.operation (id_proc_tech, orderby, id_type, "
                                             "id_state, price, id_inventory_items) select %1, p, t, 1, 1, %2 from "
                                             "(values (1, 2, 6), (2, 1, 1), (3, 1, 4)) v(n, p, t) order by n "
                                             "returning id")
                                  .arg(routing, twin))
                              .split(u'\n');
  const QStringList requests = Sql("insert into mnf_app.app_doc (d_date, id_jur_person, id_person) select "
                                   "timestamp '2027-01-04 10:00', 1, 18 from generate_series(1, 2) returning id")
                                   .split(u'\n');
  const QStringList lines = Sql(QStringLiteral("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, accept, "
                                               "state) select r, %1, 15, true, 1 from unnest(array[%2]) r order by r "
                                               "returning id")
                                    .arg(twin, requests.join(u',')))
                                .split(u'\n');
  // The line's operations in work: the first of the two at the first position has 5 of its 15 pieces done.
  Sql(QStringLiteral("insert into mnf_proc_tech.tp_operation (app_spec_id, tp_id, operation_id, cnt, done) select "
                     "%1, %2, o.id, 15, case when o.id = %3 then 5 else 0 end from mnf_operation.operation o where "
                     "o.id_proc_tech = %2")
          .arg(lines.value(0), routing, ops.value(1)));
  Sql("update mnf_app.app_spec set cnt = cnt where id = " + lines.value(0));
  Sql("update mnf_operation.operation set price = price where id = " + ops.value(1));
  Sql("update cmn_inventory_items.inventory_items set marka = marka where id = " + seed.Product);
  auto cleanUp = ScopeGuard([&] {
    Sql("delete from mnf_proc_tech.tp_operation where app_spec_id in (" + lines.join(u',') + ")");
    Sql("update mnf_app.app_spec set state = 0 where id_ii = " + twin);
    Sql("delete from mnf_app.app_doc where id in (" + requests.join(u',') + ")");
    Sql("delete from mnf_proc_tech.proc_tech where id = " + routing);
    Sql("delete from cmn_inventory_items.inventory_items where id = " + twin);
  });
  ASSERT_EQ(ops.size(), 3);
  ASSERT_EQ(lines.size(), 2);

  // Производство > Табель > Добавить: the products asked for by name, the lines of one by request.
  QStringList products, productLines;
  QString operation;
  ShowProduction([&] {
    ChooseShiftAndDay(1, QDate(2027, 3, 24));
    ClickInto(Form45->Button1, [&] {
      auto close = ScopeGuard([&] { Driver->Click(Form11->Button2); });
      TForm11* d = Form11;
      products = SteppedKeys(*Driver, d->LCB_id_doc);
      ASSERT_TRUE(d->app_spec->Locate("id_ii", twin.toInt(), TLocateOptions()));
      PickFromLookup(d->LCB_id_doc, d->app_spec->FieldByName("s_full_caption")->AsString());
      productLines = SteppedKeys(*Driver, d->LCB_id_doc_item);
      ASSERT_TRUE(d->app_doc_by_gds->Locate("id_app_spec", lines.value(0).toInt(), TLocateOptions()));
      PickFromLookup(d->LCB_id_doc_item, d->app_doc_by_gds->FieldByName("s_full_caption")->AsString());
      operation = Production::Shown(d->DBText1);
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(products, Sql("select as1.id_ii from mnf_app.app_spec as1 join cmn_inventory_items.inventory_items ii on "
                          "ii.id = as1.id_ii join cmn_msm.msm m on m.id = ii.id_msm where as1.state = 1 group by "
                          "as1.id_ii, ii.marka order by as1.id_ii")
                          .split(u'\n'));
  EXPECT_EQ(productLines, Sql("select id from mnf_app.app_spec where state = 1 and id_ii = " + twin +
                              " order by id_app_doc, id")
                              .split(u'\n'));
  EXPECT_EQ(operation, Sql("select ot.s_caption from mnf_proc_tech.tp_operation t join mnf_operation.operation o on "
                           "o.id = t.operation_id join mnf_operation.operation_type ot on ot.id = o.id_type where "
                           "t.app_spec_id = " +
                           lines.value(0) + " and t.done < t.cnt order by o.orderby, o.id limit 1"));

  // Справочники > Техпроцессы > Изменить: the routing's operations by their position.
  QStringList routingOps;
  Driver->WhileModal([&] {
    auto close = ScopeGuard([&] { Driver->Click(Form4->Button4); });
    ASSERT_TRUE(Form4->List()->Locate("id", routing.toInt(), TLocateOptions()));
    ClickInto(Form4->Button2, [&] {
      auto close = ScopeGuard([&] { Driver->Click(Form33->Button4); });
      routingOps = ShownKeys(*Driver, Form33->DBGrid1, Form33->DBGrid1, "id");
    });
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Техпроцессы"));
  EXPECT_EQ(routingOps, Sql("select id from mnf_operation.operation where id_proc_tech = " + routing +
                            " order by orderby, id")
                            .split(u'\n'));
}
