// The order of a list is what the user reads: every list the menu opens, read row by row as the grid shows it (Down
// from its first row, each row's key), against the same rows ordered by psql by the order the list promises. Equal
// keys are among the rows (two workers of one name, two routings of one product, two shift records alike in all
// they are sorted by): a list without a last key of its own would show them in any order, and a row would jump
// between two refreshes.
#include "app/RefDataForms.h"
#include "app/Unit1.h"
#include "app/Unit26.h"
#include "app/Unit28.h"
#include "app/Unit30.h"
#include "app/Unit32.h"
#include "app/Unit34.h"
#include "app/Unit4.h"
#include "app/Unit45.h"
#include "app/Unit5.h"
#include "app/Unit6.h"
#include "app/Unit8.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/production/ProductionFixture.h"

using Production::Sql;

namespace {

using ListOrderTest = ProductionTest;

// The rows of Grid's data set in the order the grid shows them: the first row, then Down, each row's Key.
QStringList ShownOrder(TTestDriver& Driver, TDBGridEh* Grid, TWinControl* KeysTo, const char* Key) {
  TDataSet* list = Grid->DataSource()->DataSet();
  QStringList keys;
  list->First();
  Driver.Focus(KeysTo);
  for (Integer i = 0; i < list->RecordCount(); ++i) {
    keys << list->FieldByName(QString::fromLatin1(Key))->AsString();
    Driver.KeyClick(KeysTo, VK_DOWN);
  }
  return keys;
}

}  // namespace

TEST_F(ListOrderTest, EveryListShowsItsRowsInTheOrderItPromisesEqualKeysByTheirId) {
  // The demo's busiest day of the first shift: products and workers in several rows each.
  const QDate day = QDate::fromString(
      Sql("select data from accounts_dep.smena where smena = 1 group by data order by count(distinct i_id) * "
          "count(distinct w_id) desc, data limit 1"),
      Qt::ISODate);
  ASSERT_TRUE(day.isValid());
  // Equal keys: two workers of one name, two routings of one product, two shift records of one worker, product,
  // operation and colour.
  const QString workers = Sql(
      "insert into cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, b_employee, "
      "id_staffpos, id_department, id_role) select 'Зайцев Пётр Ильич', 'Зайцев', 'Пётр', 'Ильич', true, "
      "id_staffpos, id_department, id_role from cmn_contractor.person where b_employee order by id limit 1 "
      "returning id");
  Sql("insert into cmn_contractor.person (s_caption, s_second_name, s_first_name, s_third_name, b_employee, "
      "id_staffpos, id_department, id_role) select s_caption, s_second_name, s_first_name, s_third_name, true, "
      "id_staffpos, id_department, id_role from cmn_contractor.person where id = " +
      workers.section(u'\n', 0, 0));
  const QString routing = Sql(
      "insert into mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) select 'ТП второй', "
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
      shown = ShownOrder(*Driver, l.Grid(), l.KeysTo(), l.Key);
    });
    Driver->ChooseMenu(Form1, QString::fromUtf8(l.Menu));
    EXPECT_EQ(shown, expected);
  }
}
