// A form over two tables of the test's own: a list of five units (id, s_caption; their order by caption is not the
// order of their ids) and items whose unit_id names a unit, as the lookup controls are used on the forms.
#pragma once

#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"

class TUnitsAndItemsTest : public TDbFormTest {
 protected:
  // Makes the tables Prefix_unit and Prefix_item; ItemsSql creates and fills the items table, named %2 in it.
  void MakeUnitsAndItems(const QString& Prefix, const QString& ItemsSql) {
    const QStringList Tables = MakeTables(
        {Prefix + "_unit", Prefix + "_item"},
        "create table %1 (id integer primary key, s_caption varchar(40) not null); "
        "insert into %1 values (1, 'Ампер'), (2, 'Аршин'), (3, 'Бухта'), (4, 'Ведро'), (5, 'Алтын'); " +
            ItemsSql);
    UnitTable = Tables[0];
    ItemTable = Tables[1];
  }
  // Opens the items table (Items, Source) and the units in caption order (Units, UnitSource); the form and the
  // connection made before.
  void OpenUnitsAndItems() {
    Items = TestDb::OpenTable(&Owner, Conn, ItemTable);
    Source = TestDb::NewSource(&Owner, Items);
    Units = TestDb::OpenQuery(&Owner, Conn, "select id, s_caption from " + UnitTable + " order by s_caption");
    UnitSource = TestDb::NewSource(&Owner, Units);
  }

  QString UnitTable, ItemTable;
  TADOTable* Items = nullptr;
  TDataSource* Source = nullptr;
  TADOQuery* Units = nullptr;
  TDataSource* UnitSource = nullptr;
};
