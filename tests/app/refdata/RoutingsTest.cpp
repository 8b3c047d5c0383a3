// Routings: the list, the editor with its header save and item pickers, the operation dialog with the
// operation-type picker, and deleting a routing with its operations.
#include <QDir>

#include "app/refdata/RoutingOperationDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/OperationsForm.h"
#include "framework/controls/DBCtrls.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace {
const QString Error = QStringLiteral("Ошибка");
const QString DeleteRouting = QStringLiteral("Удалить строку (будет удалена вся спецификация ТП)?");

class RoutingsTest : public RefDataTest {
 protected:
  // The pickers for items and operation types are windows that outlive the test, so a filter or
  // hidden buttons left by one test would greet the next. They are reset before the base class
  // tears down.
  void TearDown() override {
    ResetList(Form8);
    ResetList(Form3);
    RefDataTest::TearDown();
  }
  // Picks an item in the items list opened by one of the editor's "..." buttons.
  void PickItem(TControl* Button, const QString& Marka) {
    // The lambda runs while the items list is up. It first checks the picker look: the button that
    // normally edits now picks, and the add and delete buttons are hidden.
    ClickInto(Button, [&] {
      EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Выбрать"));
      EXPECT_FALSE(Form3->Button1->Visible());
      EXPECT_FALSE(Form3->Button3->Visible());
      TypeInto(Form3->Edit1, Marka);
      // Filtering alone does not fix which row is current. Locate puts the cursor on the exact
      // item, so the click below picks that one. If it is not found, ASSERT leaves only this
      // lambda, and no pick is made.
      ASSERT_TRUE(DataModule6->inventory_items->Locate("marka", Marka, TLocateOptions()));
      Driver->Click(Form3->Button2);
    });
    // The list has to return to its maintenance look by itself after a pick; ResetList has not run
    // at this point.
    EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Изменить"));
    EXPECT_TRUE(Form3->Button1->Visible());
  }
  // Adds an operation through the dialog: type picked, state chosen, price typed.
  void AddOperation(const QString& ProposedNumber, const QString& Type, const QString& State, const QString& Price) {
    // Needs the routing editor open on a routing that is already saved, because the editor refuses
    // operations before that. ProposedNumber is what the dialog offers as the next position, "1"
    // for the first operation and "2" for the second.
    ClickInto(Form33->Button1, [&] {
      EXPECT_EQ(Form10->Edit1->Text(), ProposedNumber);
      // Without a type and a state nothing is written.
      Driver->ExpectMessageBox(QStringLiteral("Все поля должны быть заполнены!"), Error, IDOK);
      Driver->Click(Form10->Button3);
      // The refusal leaves the dialog open, so the same dialog is now filled in. The typed type
      // only narrows the list and the pick takes its current row, hence the check of Edit2
      // afterwards.
      ClickInto(Form10->Button4, [&] {
        TypeInto(Form8->Edit1, Type);
        Driver->Click(Form8->Button2);
      });
      EXPECT_EQ(Form10->Edit2->Text(), Type);
      Driver->ChooseItem(Form10->cb_operation_state, State);
      TypeInto(Form10->Edit3, Price);
      Driver->Click(Form10->Button3);
    });
  }
};
}  // namespace

// Follows one routing from an empty editor to its deletion: refused while incomplete, saved,
// renamed, given operations, refused bad input, then removed. The steps build on each other, as
// the key read after the first save is used by all later statements.
TEST_F(RoutingsTest, NewRoutingIsSavedWithItsKeyAndTakesOperationsOnlyThen) {
  const QString name = ApostropheName + QStringLiteral(" ТП");
  // The number of operations before the test. It must be the same after the refused attempt and
  // again at the very end, once the routing and its operations are gone.
  const QString operations = Sql("select count(*) from mnf_operation.operation");
  // Filled inside the nested lambdas but declared out here, because the last checks need the key
  // after the windows have closed.
  QString routing;
  ShowWindow(Form4, DataModule6->proc_tech, [&] {
    ClickInto(Form4->Button1, [&] {
      EXPECT_EQ(Form33->GroupBox1->Caption(), QStringLiteral("Техпроцесс № "));
      // A message box is announced before the click that raises it, together with the answer to
      // give.
      Driver->ExpectMessageBox(QStringLiteral("Необходимо выбрать издение и материал."), Error, IDOK);
      Driver->Click(Form33->Button1);

      PickItem(Form33->Button5, QStringLiteral("Опора монтажная ОМ-12"));
      PickItem(Form33->Button7, QStringLiteral("Лист х/к 2,0 мм 08пс"));
      EXPECT_EQ(Form33->Edit2->Text(), QStringLiteral("Опора монтажная ОМ-12"));
      // 28 and 3 are the ids of the two picked items in the test database. The same pair is read
      // back from the saved row below as "28 3".
      EXPECT_EQ(QString::number(Form33->ProductId), QStringLiteral("28"));
      EXPECT_EQ(Form33->Edit4->Text(), QStringLiteral("Лист х/к 2,0 мм 08пс"));
      EXPECT_EQ(QString::number(Form33->MaterialId), QStringLiteral("3"));

      // Operations need the routing's key: the header is saved first.
      Driver->ExpectMessageBox(QStringLiteral("Необходимо сохранить техпроцесс."), Error, IDOK);
      Driver->Click(Form33->Button1);
      EXPECT_EQ(Sql("select count(*) from mnf_operation.operation"), operations);

      TypeInto(Form33->Edit3, name);
      Driver->ExpectMessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Сохраннение"), IDYES);
      Driver->Click(Form33->Button6);
      // The new key is looked up by name, so the name must be unique in the table: a second match
      // would add another line to the output. The apostrophe in the name also has to survive the
      // program's own write for this to find the row.
      routing = Sql(QStringLiteral("select id from mnf_proc_tech.proc_tech where s_caption = %1").arg(Lit(name)));
      // Without a key the statements below would compare against nothing, so the rest of the
      // editor's steps are given up.
      ASSERT_FALSE(routing.isEmpty());
      EXPECT_EQ(QString::number(Form33->RoutingId), routing);
      EXPECT_EQ(Form33->GroupBox1->Caption(), QStringLiteral("Техпроцесс № ") + routing);
      EXPECT_EQ(Sql(QStringLiteral("select id_inventory_items || ' ' || id_gds from mnf_proc_tech.proc_tech "
                                   "where id = %1")
                        .arg(routing)),
                QStringLiteral("28 3"));

      // A second save after a change updates the same row.
      TypeInto(Form33->Edit3, HostileName);
      Driver->ExpectMessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Сохраннение"), IDYES);
      Driver->Click(Form33->Button6);
      // Read by key, since the name is what has just changed. Equality shows that the quote and
      // the statement-like part were stored as plain text.
      EXPECT_EQ(Sql(QStringLiteral("select s_caption from mnf_proc_tech.proc_tech where id = %1").arg(routing)),
                HostileName);

      DataModule6->operation->Open();
      AddOperation("1", QStringLiteral("Гибка"), QStringLiteral("Заготовки"), QStringLiteral("12,5"));
      AddOperation("2", QStringLiteral("Сварка"), QStringLiteral("Готовая продукция"), QString());
      // Each line holds position, type, state, price and item. "Заготовки" is stored as state 1
      // and "Готовая продукция" as 0, the typed 12,5 becomes 12.5, an empty price becomes 0, and
      // 28 is the routing's product, not its material 3.
      EXPECT_EQ(Sql(QStringLiteral("select o.orderby || ' ' || ot.s_caption || ' ' || o.id_state || ' ' || o.price || "
                                   "' ' || o.id_inventory_items from mnf_operation.operation o join "
                                   "mnf_operation.operation_type ot on ot.id = o.id_type where o.id_proc_tech = %1 "
                                   "order by o.orderby")
                        .arg(routing)),
                QStringLiteral("1 Гибка 1 12.5 28\n2 Сварка 0 0 28"));
      EXPECT_EQ(DataModule6->operation->RecordCount(), 2);
      // The total over both operations: 12.5 + 0.
      EXPECT_EQ(Form33->full_price->FieldByName("full_price")->AsFloat(), 12.5);

      // The price box takes one separator only; an empty or zero position is refused and nothing is written.
      ClickInto(Form33->Button1, [&] {
        // Any type will do here, as nothing from this dialog is saved; the current row is simply
        // taken.
        ClickInto(Form10->Button4, [&] { Driver->Click(Form8->Button2); });
        Driver->ChooseItem(Form10->cb_operation_state, QStringLiteral("Заготовки"));
        TypeInto(Form10->Edit3, QStringLiteral("1,2,3"));
        // Both commas stay visible in the box. The refusal comes only when saving is tried.
        EXPECT_EQ(Form10->Edit3->Text(), QStringLiteral("1,2,3"));
        Driver->ExpectMessageBox(
            QStringLiteral("«Цена»: «1,2,3» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."),
            Error, IDOK);
        Driver->Click(Form10->Button3);
        // The price is made valid first, so that the next refusals can only be about the position.
        // The dialog stays open through all of them.
        TypeInto(Form10->Edit3, QStringLiteral("1,23"));
        // A comma typed into the position is kept in view and refused, never dropped to make "15".
        TypeInto(Form10->Edit1, QStringLiteral("1,5"));
        EXPECT_EQ(Form10->Edit1->Text(), QStringLiteral("1,5"));
        Driver->ExpectMessageBox(QStringLiteral("«№ по порядку»: «1,5» — нужно целое число."), Error, IDOK);
        Driver->Click(Form10->Button3);
        TypeInto(Form10->Edit1, QString());
        Driver->ExpectMessageBox(QStringLiteral("Все поля должны быть заполнены!"), Error, IDOK);
        Driver->Click(Form10->Button3);
        TypeInto(Form10->Edit1, QStringLiteral("0"));
        // 0 passes as a whole number and is not empty, so it gets a message of its own.
        Driver->ExpectMessageBox(QStringLiteral("Неверный номер по порядку: 0"), Error, IDOK);
        Driver->Click(Form10->Button3);
        // Leaves the dialog without saving; the count after it must still be 2.
        Driver->Click(Form10->Button2);
      });
      EXPECT_EQ(DataModule6->operation->RecordCount(), 2);

      const QString png = QDir::temp().filePath(QStringLiteral("kez_routing_editor.png"));
      EXPECT_TRUE(Driver->SavePng(Form33, png));

      // Leaving with an unchanged header asks nothing.
      Driver->Click(Form33->Button4);
      DataModule6->operation->Close();
    });
    // The deletion below acts on the current row, so the cursor is put on the new routing first.
    // The key came from psql as text, hence toInt.
    ASSERT_TRUE(DataModule6->proc_tech->Locate("id", routing.toInt(), TLocateOptions()));
    // The list shows the total of operations added in the editor, so it must have been brought up
    // to date on the way back.
    EXPECT_EQ(Form4->List()->FieldByName("full_price")->AsFloat(), 12.5);

    // Deleting the routing takes its operations with it.
    Driver->ExpectMessageBox(DeleteRouting, QStringLiteral("Удаление"), IDYES);
    Driver->Click(Form4->Button3);
    Driver->Click(Form4->Button4);
  });
  // Checked in the database after the list has closed: the header is gone, no operation refers to
  // it, and the overall count is back to its starting value.
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from mnf_proc_tech.proc_tech where id = %1").arg(routing)), "0");
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from mnf_operation.operation where id_proc_tech = %1").arg(routing)),
            "0");
  EXPECT_EQ(Sql("select count(*) from mnf_operation.operation"), operations);
}

TEST_F(RoutingsTest, ExistingRoutingAsksBeforeSavingAChangedHeaderAndSortsByTitles) {
  // The stored name of demo routing 1, compared at the end to prove that answering No wrote
  // nothing.
  const QString before = Sql("select s_caption from mnf_proc_tech.proc_tech where id = 1");
  ShowWindow(Form4, DataModule6->proc_tech, [&] {
    TADOQuery* routings = DataModule6->proc_tech;
    // "Цена": descending first, then ascending; "Материал" does not sort.
    TColumnEh* price = Form4->DBGrid1->Columns()->Items(4);
    // The title handler is called directly with the column instead of through a mouse click. The
    // second call on the same column flips the direction, while s_ii and id stay behind it to
    // order equal prices.
    Form4->DBGrid1TitleClick(price);
    EXPECT_EQ(routings->Sort(), "full_price DESC, s_ii, id ASC");
    Form4->DBGrid1TitleClick(price);
    EXPECT_EQ(routings->Sort(), "full_price, s_ii, id ASC");
    // A column that does not sort must leave the previous order as it was, not clear it.
    Form4->DBGrid1TitleClick(Form4->DBGrid1->Columns()->Items(2));
    EXPECT_EQ(routings->Sort(), "full_price, s_ii, id ASC");

    ASSERT_TRUE(routings->Locate("id", 1, TLocateOptions()));
    // Remembered so that the return from the editor can be checked to leave the cursor on the same
    // row.
    const Integer recNo = routings->RecNo();
    ClickInto(Form4->Button2, [&] {
      EXPECT_EQ(Form33->GroupBox1->Caption(), QStringLiteral("Техпроцесс № 1"));
      EXPECT_EQ(Form33->Edit3->Text(), before);
      EXPECT_EQ(DataModule6->operation->RecordCount(),
                Sql("select count(*) from mnf_operation.operation where id_proc_tech = 1").toInt());
      TypeInto(Form33->Edit3, before + QStringLiteral(" (изм.)"));
      // "Выход" with a changed name asks; No leaves the database alone and still closes.
      Driver->ExpectMessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Сохраннение"), IDNO);
      Driver->Click(Form33->Button4);
    });
    EXPECT_EQ(routings->RecNo(), recNo);
    Driver->Click(Form4->Button4);
  });
  EXPECT_EQ(Sql("select s_caption from mnf_proc_tech.proc_tech where id = 1"), before);
}

TEST_F(RoutingsTest, NewRoutingStartsWithoutOperationsAndNeverTouchesAnotherRouting) {
  // A first new routing with one operation leaves the editor; a second new routing must show no operations,
  // and its "Изменить" and "Удалить" must have nothing to act on.
  QString first;
  ShowWindow(Form4, DataModule6->proc_tech, [&] {
    ClickInto(Form4->Button1, [&] {
      PickItem(Form33->Button5, QStringLiteral("Опора монтажная ОМ-12"));
      PickItem(Form33->Button7, QStringLiteral("Лист х/к 2,0 мм 08пс"));
      TypeInto(Form33->Edit3, QStringLiteral("Первый новый ТП"));
      Driver->ExpectMessageBox(QStringLiteral("Сохранить изменения?"), QStringLiteral("Сохраннение"), IDYES);
      Driver->Click(Form33->Button6);
      // The key is kept now, while the editor still shows this routing; the second new routing
      // opens in the same window.
      first = QString::number(Form33->RoutingId);
      AddOperation("1", QStringLiteral("Гибка"), QStringLiteral("Заготовки"), QStringLiteral("3"));
      EXPECT_EQ(DataModule6->operation->RecordCount(), 1);
      Driver->Click(Form33->Button4);
    });
    ClickInto(Form4->Button1, [&] {
      TDataSet* operations = DataModule6->operation;
      // A closed data set counts as having no operations too. Active is tested first, so IsEmpty
      // is asked only of an open one.
      EXPECT_TRUE(!operations->Active() || operations->IsEmpty()) << "a new routing has no operations yet";
      // No message box is announced and no dialog is awaited for these two clicks, as neither
      // should appear.
      Driver->Click(Form33->Button3);  // "Удалить": no question, nothing deleted
      Driver->Click(Form33->Button2);  // "Изменить": no dialog
      Driver->Click(Form33->Button4);
    });
    // "Изменить" on an existing routing shows that routing's operations, not the last new one's.
    ASSERT_TRUE(DataModule6->proc_tech->Locate("id", 1, TLocateOptions()));
    ClickInto(Form4->Button2, [&] {
      EXPECT_EQ(DataModule6->operation->RecordCount(),
                Sql("select count(*) from mnf_operation.operation where id_proc_tech = 1").toInt());
      // An equal count could be chance, so the current operation's owner is checked as well.
      EXPECT_EQ(Field(DataModule6->operation, "id_proc_tech"), "1");
      Driver->Click(Form33->Button4);
    });
    Driver->Click(Form4->Button4);
  });
  // The first routing must still have its one operation, although "Удалить" was clicked in the
  // second one's editor.
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from mnf_operation.operation where id_proc_tech = %1").arg(first)),
            "1");
  // The routing is removed directly in the database, which the other tests share.
  Sql(QStringLiteral("delete from mnf_proc_tech.proc_tech where id = %1").arg(first));
}

TEST_F(RoutingsTest, ItemPickerOpensOnEveryItemWhateverTheItemsListWasFilteredBy) {
  // The items list left with a filter that matches nothing.
  ShowWindow(Form3, nullptr, [&] {
    TypeInto(Form3->Edit1, QStringLiteral("нет такого ТМЦ"));
    // Proves that the filter really hides everything; otherwise the full count expected later
    // would show nothing. The list is then closed with the filter still typed in.
    EXPECT_EQ(DataModule6->inventory_items->RecordCount(), 0);
    Driver->Click(Form3->Button4);
  });
  const int products = Sql("select count(*) from cmn_inventory_items.inventory_items where id_type <> 0").toInt();
  // With no matching items, the count from a list still filtered down to nothing would pass as
  // correct.
  ASSERT_GT(products, 0);
  ShowWindow(Form4, DataModule6->proc_tech, [&] {
    ClickInto(Form4->Button1, [&] {
      ClickInto(Form33->Button5, [&] {
        // The picker must open with an empty filter edit and show as many items as the statement
        // above counts, those whose id_type is not 0.
        EXPECT_EQ(Form3->Edit1->Text(), QString());
        EXPECT_EQ(DataModule6->inventory_items->RecordCount(), products);
        Driver->Click(Form3->Button4);
      });
      // Nothing was picked or typed, so the editor closes without a question.
      Driver->Click(Form33->Button4);
    });
    Driver->Click(Form4->Button4);
  });
}
