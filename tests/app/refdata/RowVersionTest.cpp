// The reference-data dialogs and lists under another session's changes (tests/app/RowVersionCases.h): every
// dialog that writes back a row and every list that deletes one, each case through the real windows.
#include "app/refdata/RoutingOperationDialog.h"
#include "app/refdata/ContractorDialog.h"
#include "app/refdata/WorkerDialog.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/PositionDialog.h"
#include "app/refdata/NomenclatureForm.h"
#include "app/refdata/NomenclatureDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/DepartmentDialog.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/refdata/ContractorsForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/ItemDialog.h"
#include "app/refdata/OperationsForm.h"
#include "app/refdata/OperationDialog.h"
#include "tests/app/RowVersionCases.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace RowVersionRefData {
using RowVersion::TRowDeleter;
using RowVersion::TRowWriter;

// The dialogs do not share one name for their cancel button, so it is found by its Cancel property
// among the components the form owns. The first match wins and the result is null when there is
// none. Text hands the result straight to the driver, so a dialog listed there needs such a
// button.
TControl* CancelOf(TCustomForm* Form) {
  for (Integer i = 0; i < Form->ComponentCount(); ++i)
    if (auto* b = dynamic_cast<TButton*>(Form->Components(i)); b && b->Cancel()) return b;
  return nullptr;
}

// Supplies the ways into the windows (InList, EditIn, InRouting) and two builders, Text and
// Deleter, that turn a table, a row maker and some windows into a case description. The cases are
// then carried out by TRowVersionRun, which calls back into these functions.
class RowVersionTest : public RefDataTest {
 protected:
  // Many cases in one test: the watchdog waits for all of them.
  void SetUp() override {
    RefDataTest::SetUp();
    // Comes after the base SetUp, which starts the driver with 60; the longer limit has to be the
    // one in force.
    StartDriver(900);
  }
  // The list shown as its menu item shows it, on the row, with InList run while it is up; "Выход" afterwards.
  void InList(TRefListForm* List, TDataSet* Data, const QString& Id, const std::function<void()>& Then) {
    // As the menu shows the list: no filter typed by an earlier test.
    ResetList(List);
    ShowWindow(List, Data, [&, List] {
      // The rows are taken from the form rather than from Data, because Data may be null, as it is
      // for the items list.
      TDataSet* rows = List->List();
      ASSERT_TRUE(rows && rows->Active());
      if (!rows->Locate("id", Variant(Id.toInt()), TLocateOptions())) {
        // ADD_FAILURE does not leave the function, which gives the list a chance to be closed
        // properly. The message reports row count and filter, since a filter left in place is a
        // likely reason for a missing row.
        ADD_FAILURE() << "row " << Id.toStdString() << " not in the list: " << rows->RecordCount() << " rows, filtered "
                      << rows->Filtered() << ", filter edit «" << List->Edit1->Text().toStdString() << "»";
        Driver->Click(List->Button4);
        return;
      }
      // Runs with the wanted row current. It has to close whatever it opens above the list,
      // because the next click goes to the list's own "Выход".
      Then();
      Driver->Click(List->Button4);
    });
  }
  // The list's "Изменить" with InDialog run in the dialog.
  void EditIn(TRefListForm* List, TDataSet* Data, const QString& Id, const std::function<void()>& InDialog) {
    // InDialog must end with the dialog closed, as InList goes on to close the list beneath it.
    InList(List, Data, Id, [&, List] { ClickInto(List->Button2, InDialog); });
  }
  // The routings list, the routing's editor and, when Operation is given, that operation current in it.
  void InRouting(const QString& Routing, const std::function<void()>& InEditor) {
    InList(Form4, DataModule6->proc_tech, Routing, [&] {
      ClickInto(Form4->Button2, [&] {
        // InEditor must leave the editor open: the click that follows is what closes it. The
        // routings writer below relies on this and does not click anything itself in its Close.
        InEditor();
        Driver->Click(Form33->Button4);
      });
    });
  }

  // Describes a dialog in which one text box maps to one column. The windows and data sets come as
  // functions, so their pointers are read when a case runs and not when the table of cases is
  // built.
  TRowWriter Text(const char* Name, const QString& Table, const QString& Column, const QString& Hidden,
                  std::function<QString(int)> NewRow, TRefListForm* (*List)(), TDataSet* (*Data)(),
                  TCustomForm* (*Dialog)(), TWinControl* (*Box)(), TControl* (*Save)()) {
    TRowWriter w;
    w.Name = Name;
    w.Table = Table;
    w.Column = Column;
    w.Hidden = Hidden;
    // Text is expected in the database exactly as typed, so it is only quoted here and passed
    // through unchanged in StoredText.
    w.StoredLiteral = [](const QString& Typed) { return Lit(Typed); };
    w.StoredText = [](const QString& Typed) { return Typed; };
    w.Generate = [](std::mt19937_64& Random) { return RowVersion::ShopText(Random); };
    w.NewRow = std::move(NewRow);
    // List and Data are captured by value: they are parameters of Text, and the description is
    // used long after Text has returned.
    w.OpenDialog = [this, List, Data](const QString& Id, const std::function<void()>& InDialog) {
      // A null Data function stands for a list shown without a data set of its own being passed.
      EditIn(List(), Data ? Data() : nullptr, Id, InDialog);
    };
    w.Box = Box;
    w.Save = Save;
    // The flag is ignored, because these dialogs are left by their cancel button whether or not
    // something was typed.
    w.Close = [this, Dialog](bool) { Driver->Click(CancelOf(Dialog())); };
    return w;
  }
  // The counterpart of Text for deletions. Question has to be the text of the list's confirmation
  // box, so lists that ask differently pass their own.
  TRowDeleter Deleter(const char* Name, const QString& Table, const QString& Column, const QString& Hidden,
                      std::function<QString(int)> NewRow, TRefListForm* (*List)(), TDataSet* (*Data)(),
                      const QString& Question = QStringLiteral("Удалить строку?")) {
    TRowDeleter d;
    d.Name = Name;
    d.Table = Table;
    d.Column = Column;
    d.Hidden = Hidden;
    // An SQL expression over the column, not a finished value: for s_caption it is s_caption || '
    // (изм.)', which turns "Участок №5" into "Участок №5 (изм.)".
    d.ChangedValue = Column + QStringLiteral(" || ' (изм.)'");
    d.NewRow = std::move(NewRow);
    d.OpenList = [this, List, Data](const QString& Id, const std::function<void()>& Then) {
      InList(List(), Data ? Data() : nullptr, Id, Then);
    };
    // The cast gives the lambda the TControl pointer type that the field expects.
    d.Delete = [List] { return static_cast<TControl*>(List()->Button3); };
    d.Question = Question;
    return d;
  }
};

// Fresh rows, each a copy of a demo row with a name of its own.
QString NewDepartment(int N) {
  // Copies the department with the lowest id other than 0 and returns the new key as text. The
  // fixed order makes every copy start from the same row. With no row to copy, nothing would be
  // inserted and the key would be empty.
  return Sql(QStringLiteral("insert into cmn_department.department(s_caption, s_description, id_parent, type, s_type) "
                            "select 'Участок №%1', s_description, id_parent, type, s_type from "
                            "cmn_department.department where id <> 0 order by id limit 1 returning id")
                 .arg(N));
}
QString NewPosition(int N) {
  // Takes over department and dates from the first position, so the copy refers to a department
  // that exists.
  return Sql(
      QStringLiteral("insert into hrms_staffpos.staffpos(s_caption, s_description, id_department, d_begin, d_end) "
                     "select 'Должность №%1', s_description, id_department, d_begin, d_end from "
                     "hrms_staffpos.staffpos order by id limit 1 returning id")
          .arg(N));
}
QString NewWorker(int N) {
  // One arg call fills every %1. For N = 3 the full name is "Тестов3 Иван Ильич" and the surname
  // "Тестов3"; the surname is the column the cases change. The row copied must be an employee, and
  // the new one is marked as an employee too.
  return Sql(
      QStringLiteral("insert into cmn_contractor.person(s_caption, s_second_name, s_first_name, s_third_name, "
                     "b_employee, id_staffpos, id_department, id_role) select 'Тестов%1 Иван Ильич', 'Тестов%1', "
                     "'Иван', 'Ильич', true, id_staffpos, id_department, id_role from cmn_contractor.person "
                     "where b_employee order by id limit 1 returning id")
          .arg(N));
}
QString NewCounterparty(int N) {
  // Needs no row to copy. The number goes into every field, so N = 3 gives s_ogrn "103" and s_inn
  // "773", and rows with different N differ in all four columns.
  return Sql(QStringLiteral("insert into cmn_contractor.jur_person(s_caption, s_full_caption, s_ogrn, s_inn) values "
                            "('КА №%1', 'ООО «КА №%1»', '10%1', '77%1') returning id")
                 .arg(N));
}
QString NewGroup(int N) {
  return Sql(QStringLiteral("insert into cmn_inventory_items.nomenclature(s_caption, id_department) select "
                            "'Группа №%1', id_department from cmn_inventory_items.nomenclature order by id limit 1 "
                            "returning id")
                 .arg(N));
}
QString NewInventoryItem(int N) {
  // Rows lacking id_nom or id_msm are passed over when choosing the one to copy, so the new item
  // has both filled.
  return Sql(QStringLiteral("insert into cmn_inventory_items.inventory_items(marka, id_nom, massa, id_type, width, "
                            "thick, ral, id_msm, ral_cons) select 'Деталь №%1', id_nom, massa, id_type, width, thick, "
                            "ral, id_msm, ral_cons from cmn_inventory_items.inventory_items where id_nom is not null "
                            "and id_msm is not null order by id limit 1 returning id")
                 .arg(N));
}
QString NewOperationType(int N) {
  return Sql(QStringLiteral("insert into mnf_operation.operation_type(s_caption, s_description) values "
                            "('Операция №%1', 'Ёмкость') returning id")
                 .arg(N));
}
QString NewRouting(int N) {
  // Copies only the header with its two item references; no operation is inserted for the new
  // routing.
  return Sql(QStringLiteral("insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) select "
                            "'ТП №%1', id_inventory_items, id_gds from mnf_proc_tech.proc_tech order by id limit 1 "
                            "returning id")
                 .arg(N));
}
QString NewOperation(int N) {
  // One statement makes a routing and its single operation: the first insert hands its new id and
  // item to the second. Giving each operation its own routing keeps the cases away from the demo
  // routings. The key returned is the operation's, at position 1, state 0 and price 10.
  return Sql(QStringLiteral("with pt as (insert into mnf_proc_tech.proc_tech(s_caption, id_inventory_items, id_gds) "
                            "select 'ТП операции №%1', id_inventory_items, id_gds from mnf_proc_tech.proc_tech order "
                            "by id limit 1 returning id, id_inventory_items) insert into mnf_operation.operation("
                            "id_proc_tech, orderby, id_type, id_state, price, id_inventory_items) select pt.id, 1, "
                            "(select min(id) from mnf_operation.operation_type), 0, 10, pt.id_inventory_items from pt "
                            "returning id")
                 .arg(N));
}
QString RoutingOfOperation(const QString& Operation) {
  // Operations have no list window of their own here, so a case that knows only the operation's id
  // needs this to find the routing whose editor shows it.
  return Sql(QStringLiteral("select id_proc_tech from mnf_operation.operation where id = ") + Operation);
}
}  // namespace RowVersionRefData

using namespace RowVersionRefData;

// Builds the descriptions of all writing dialogs, then of all deleting lists, and hands them to
// one run object, so its case count covers the whole test. Rows come from the functions above, not
// from the demo data itself. The operations of a routing are described by hand because they are
// reached through the editor.
TEST_F(RowVersionTest, NoDialogOrListOverwritesOrDeletesWhatAnotherUserStoredMeanwhile) {
  // The arguments are the case name, table, edited column, an SQL assignment to a different column
  // or an empty text, the row maker, and then functions for list, data set, dialog, text box and
  // save button. Column and text box must belong together, since what is typed in the one is
  // looked for in the other.
  std::vector<TRowWriter> writers = {
      Text(
          "departments", "cmn_department.department", "s_caption", "s_type = 'другой'", NewDepartment,
          []() -> TRefListForm* { return Form30; }, []() -> TDataSet* { return DataModule6->department; },
          []() -> TCustomForm* { return Form31; }, []() -> TWinControl* { return Form31->Edit1; },
          []() -> TControl* { return Form31->Button1; }),
      Text(
          "positions", "hrms_staffpos.staffpos", "s_caption", "d_end = current_date", NewPosition,
          []() -> TRefListForm* { return Form26; }, []() -> TDataSet* { return DataModule6->staffpos; },
          []() -> TCustomForm* { return Form27; }, []() -> TWinControl* { return Form27->Edit1; },
          []() -> TControl* { return Form27->Button1; }),
      Text(
          "workers", "cmn_contractor.person", "s_second_name", "", NewWorker, []() -> TRefListForm* { return Form5; },
          []() -> TDataSet* { return DataModule6->workers; }, []() -> TCustomForm* { return Form2; },
          []() -> TWinControl* { return Form2->Edit1; }, []() -> TControl* { return Form2->Button1; }),
      Text(
          "counterparties", "cmn_contractor.jur_person", "s_full_caption", "", NewCounterparty,
          []() -> TRefListForm* { return Form34; }, []() -> TDataSet* { return DataModule6->jur_person; },
          []() -> TCustomForm* { return Form14; }, []() -> TWinControl* { return Form14->Edit1; },
          []() -> TControl* { return Form14->Button5; }),
      Text(
          "nomenclature", "cmn_inventory_items.nomenclature", "s_caption", "", NewGroup,
          []() -> TRefListForm* { return Form28; }, []() -> TDataSet* { return DataModule6->nomenclature; },
          []() -> TCustomForm* { return Form29; }, []() -> TWinControl* { return Form29->Edit1; },
          []() -> TControl* { return Form29->Button1; }),
      Text(
          "items", "cmn_inventory_items.inventory_items", "marka", "", NewInventoryItem,
          []() -> TRefListForm* { return Form3; }, nullptr, []() -> TCustomForm* { return Form7; },
          []() -> TWinControl* { return Form7->Edit1; }, []() -> TControl* { return Form7->Button1; }),
      Text(
          "operation types", "mnf_operation.operation_type", "s_caption", "", NewOperationType,
          []() -> TRefListForm* { return Form8; }, []() -> TDataSet* { return DataModule6->operation_type; },
          []() -> TCustomForm* { return Form9; }, []() -> TWinControl* { return Form9->Edit1; },
          []() -> TControl* { return Form9->Button1; }),
  };
  // The routing's editor: its header is saved with "Сохранить" after a question, and the editor stays open.
  TRowWriter routing;
  // Filled in by hand because Text assumes a dialog left by a cancel button and saved without a
  // question, and neither holds for this editor.
  routing.Name = "routings";
  routing.Table = "mnf_proc_tech.proc_tech";
  routing.Column = "s_caption";
  routing.StoredLiteral = [](const QString& Typed) { return Lit(Typed); };
  routing.StoredText = [](const QString& Typed) { return Typed; };
  routing.Generate = [](std::mt19937_64& Random) { return RowVersion::ShopText(Random); };
  routing.NewRow = NewRouting;
  routing.OpenDialog = [this](const QString& Id, const std::function<void()>& InDialog) { InRouting(Id, InDialog); };
  routing.Box = []() -> TWinControl* { return Form33->Edit3; };
  routing.Save = []() -> TControl* { return Form33->Button6; };
  // The question has to be announced before "Сохранить" is clicked; Yes lets the save go ahead.
  routing.ExpectBeforeSave = [this] {
    Driver->ExpectMessageBox(QStringLiteral("Сохранить изменения?"), QString(), IDYES);
  };
  routing.StaysOpen = true;
  // "Выход" of the editor, which closes it: with unsaved text it asks first (No: leave without saving).
  routing.Close = [this](bool Dirty) {
    if (Dirty) Driver->ExpectMessageBox(QStringLiteral("Сохранить изменения?"), QString(), IDNO);
  };
  writers.push_back(routing);
  // An operation of a routing: its price, a number box of four decimals.
  TRowWriter operation;
  operation.Name = "routing operations";
  operation.Table = "mnf_operation.operation";
  operation.Column = "price";
  operation.Hidden = "f_qty_from = 2.5";
  // A price is typed with a comma and read back with a point, as 12,5 and 12.5, so both sides are
  // brought to one form and compared with SameNumber instead of as plain text.
  operation.StoredLiteral = [](const QString& Typed) { return RowVersion::NumericText(Typed, 0); };
  operation.StoredText = [](const QString& Typed) { return RowVersion::NumericText(Typed, 0); };
  operation.Same = RowVersion::SameNumber;
  operation.Generate = [](std::mt19937_64& Random) { return RowVersion::ShopNumber(Random, 4); };
  operation.NewRow = NewOperation;
  operation.OpenDialog = [this](const QString& Id, const std::function<void()>& InDialog) {
    // The case passes the operation's id, while the list has to be opened on its routing, so that
    // is looked up first.
    InRouting(RoutingOfOperation(Id), [&] {
      // The edit button works on the current operation. If it is not found, ASSERT leaves only
      // this lambda, and InRouting still closes the editor and the list.
      ASSERT_TRUE(DataModule6->operation->Locate("id", Variant(Id.toInt()), TLocateOptions()));
      ClickInto(Form33->Button2, InDialog);
    });
  };
  operation.Box = []() -> TWinControl* { return Form10->Edit3; };
  operation.Save = []() -> TControl* { return Form10->Button3; };
  operation.Close = [this](bool) { Driver->Click(Form10->Button2); };
  writers.push_back(operation);

  // Rows are made by the same functions as for the writers, and the conditions on the other column
  // are repeated. Workers and routings pass their own question; the others use the default one.
  const std::vector<TRowDeleter> deleters = {
      Deleter(
          "departments", "cmn_department.department", "s_caption", "s_type = 'другой'", NewDepartment,
          []() -> TRefListForm* { return Form30; }, []() -> TDataSet* { return DataModule6->department; }),
      Deleter(
          "positions", "hrms_staffpos.staffpos", "s_caption", "d_end = current_date", NewPosition,
          []() -> TRefListForm* { return Form26; }, []() -> TDataSet* { return DataModule6->staffpos; }),
      Deleter(
          "workers", "cmn_contractor.person", "s_second_name", "", NewWorker, []() -> TRefListForm* { return Form5; },
          []() -> TDataSet* { return DataModule6->workers; }, QStringLiteral("Удалить работника?")),
      Deleter(
          "counterparties", "cmn_contractor.jur_person", "s_full_caption", "", NewCounterparty,
          []() -> TRefListForm* { return Form34; }, []() -> TDataSet* { return DataModule6->jur_person; }),
      Deleter(
          "nomenclature", "cmn_inventory_items.nomenclature", "s_caption", "", NewGroup,
          []() -> TRefListForm* { return Form28; }, []() -> TDataSet* { return DataModule6->nomenclature; }),
      Deleter(
          "items", "cmn_inventory_items.inventory_items", "marka", "", NewInventoryItem,
          []() -> TRefListForm* { return Form3; }, nullptr),
      Deleter(
          "operation types", "mnf_operation.operation_type", "s_caption", "", NewOperationType,
          []() -> TRefListForm* { return Form8; }, []() -> TDataSet* { return DataModule6->operation_type; }),
      Deleter(
          "routings", "mnf_proc_tech.proc_tech", "s_caption", "", NewRouting, []() -> TRefListForm* { return Form4; },
          []() -> TDataSet* { return DataModule6->proc_tech; },
          QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?")),
  };
  // The run object gets the database access and the typing as functions, so it can drive this
  // test's windows without knowing them.
  RowVersion::TRowVersionRun run(*this, *Driver, Sql,
                                 [this](TWinControl* Box, const QString& Text) { TypeInto(Box, Text); });
  run.RunWriters(writers, 2);
  run.RunDeleters(deleters);
  // The operations of a routing, deleted from its editor.
  TRowDeleter operations;
  operations.Name = "routing operations";
  operations.Table = "mnf_operation.operation";
  operations.Column = "price";
  operations.Hidden = "f_qty_from = 2.5";
  // The column is a number, so Deleter's text suffix cannot be used; the new row's price of 10
  // becomes 11.
  operations.ChangedValue = "price + 1";
  operations.NewRow = NewOperation;
  // Here the "list" is the grid inside the editor: the routing is opened first, then the operation
  // is made current, and only then does the case continue with the delete button.
  operations.OpenList = [this](const QString& Id, const std::function<void()>& Then) {
    InRouting(RoutingOfOperation(Id), [&] {
      ASSERT_TRUE(DataModule6->operation->Locate("id", Variant(Id.toInt()), TLocateOptions()));
      Then();
    });
  };
  operations.Delete = []() -> TControl* { return Form33->Button3; };
  // The editor asks in the same words as the routings list, although a single operation is being
  // deleted.
  operations.Question = QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?");
  run.RunDeleters({operations});
  // The typed values are drawn at random, so the seed is printed with the number of cases.
  std::printf("row versions: seed %llu, %d cases\n", RowVersion::Seed(), run.Cases);
}
