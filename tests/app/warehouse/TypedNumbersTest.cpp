// Numbers typed into a receipt line reach the database as typed: Склады > Склад ТМЦ > Приход > an order > Добавить,
// the quantity and the price typed key by key, as people type them (a comma or a full stop for the decimals, spaces
// between thousands); a number the box cannot take stays in view, framed, and "Записать" says which box and stores
// nothing.
#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/refdata/RoutingOperationDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/refdata/ItemDialog.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/warehouse/WarehouseFixture.h"

using Wh::Sql;

TEST_F(WarehouseTest, NumbersTypedIntoAReceiptLineAreStoredAsTypedOrRefused) {
  const QString order =
      Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
          "values (date '2026-12-14', 'typed', 1, 8) returning id");
  struct TCase {
    const char* Quantity;
    const char* Price;
    const char* Stored;  // cnt_gds|price, or "" for refused
    const char16_t* Message;
  };
  const TCase cases[] = {
      {"1 234,5", "12,5", "1234.5|12.5", nullptr},
      {"1\u00a0234,5", "0,75", "1234.5|0.75", nullptr},
      {"2.5", "100.25", "2.5|100.25", nullptr},
      {"1234,5", "1 000", "1234.5|1000", nullptr},
      {"1.234,5", "5", "",
       u"«Количество»: «1,234,5» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"1,234.5", "5", "",
       u"«Количество»: «1,234.5» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"3", "12,34567", "", u"«Цена»: «12,34567» — не больше 4 знаков после запятой."},
      {"3", "1,5,0", "", u"«Цена»: «1,5,0» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"-3", "5", "", u"«Количество»: «-3» — число не может быть отрицательным."},
      {"1e3", "5", "", u"«Количество»: «1e3» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
      {"3", "1e5", "", u"«Цена»: «1e5» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."},
  };
  QStringList stored;
  Driver->WhileModal([&] {
    Driver->WhileModal([&] {            // Склад ТМЦ (36)
      ClickInto(Form36->Button1, [&] {  // Приход: the orders
        Go(DataModule6->stock_in, "id", order.toInt());
        DblClickRow(Form37->DBGridEh1, [&] {  // the order's lines
          ASSERT_EQ(Form38->StockInId, order.toInt());
          for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Quantity) + " / " + c.Price);
            ClickInto(Form38->Button1, [&] {  // Добавить
              PickItem(Form40->Button5, QStringLiteral("Лист х/к 1,0 мм 08пс"));
              Driver->ChooseItem(Form40->cb_msm, QStringLiteral("кг"));
              TypeInto(Form40->Edit3, QString::fromUtf8(c.Quantity));
              TypeInto(Form40->Edit4, QString::fromUtf8(c.Price));
              if (c.Message) {
                const QString message = QString::fromUtf16(c.Message);
                TDBNumberEditEh* refused = message.startsWith(QStringLiteral("«Цена»")) ? Form40->Edit4 : Form40->Edit3;
                EXPECT_TRUE(refused->TextRefused());
                Driver->ExpectMessageBox(message, QStringLiteral("Ошибка"), IDOK);
                Driver->Click(Form40->Button1);
                EXPECT_TRUE(Form40->Visible()) << "the dialog stays";
                EXPECT_EQ(refused->Text(), message.section(u'«', 2).section(u'»', 0, 0)) << "typed, still in view";
                Driver->Click(Form40->Button2);  // Отмена
              } else {
                Driver->Click(Form40->Button1);
                stored << QString::fromLatin1(c.Stored);
              }
            });
          }
          Driver->Click(Form38->Button4);
        });
        Driver->Click(Form37->Button4);
      });
      Driver->Click(Form36->Button4);
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Склады|Склад ТМЦ"));
    Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
  });
  Form1->ShowModal();
  EXPECT_EQ(Sql("select coalesce(string_agg(cnt_gds::float8 || '|' || price::float8, ',' order by id), '') from "
                "stk_stocks.spec_in where id_stock_in = " +
                order),
            stored.join(u','));
  Sql("delete from stk_stocks.stock_in where id = " + order);
}

// A stored number the box cannot show whole (more than 15 significant digits, or more decimals than the box keeps),
// in a dialog saved for another box typed key by key: the boxes nobody touched send what is stored, digit for digit.
// Each dialog that changes a stored row with number boxes, opened through the menu as the user opens it.
TEST_F(WarehouseTest, NumbersNobodyTouchedAreStoredAsTheyWere) {
  const QString item =
      Sql("insert into cmn_inventory_items.inventory_items (marka, id_type, id_msm, massa, width, thick, ral, "
          "ral_cons) values ('Лист числовой', 0, 1, 1234567.123456789012, 0.00001, 12.34567, true, "
          "98765432109.87654321) returning id");
  const QString routing =
      Sql("insert into mnf_proc_tech.proc_tech (s_caption, id_inventory_items, id_gds) values ('ТП числовой', " +
          item + ", " + item + ") returning id");
  const QString operation =
      Sql("insert into mnf_operation.operation (id_proc_tech, orderby, id_type, id_state, price, id_inventory_items) "
          "values (" +
          routing + ", 1, 1, 1, 1234567890.123456789, " + item + ") returning id");
  const QString order =
      Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
          "values (date '2026-12-14', 'untouched', 1, 8) returning id");
  const QString line =
      Sql("insert into stk_stocks.spec_in (id_gds, id_stock_in, id_msm, cnt_gds, price) values (1, " + order +
          ", 1, 1234567.123456789012345, 98765432.10987654321) returning id");
  struct TCase {
    const char* Dialog;
    QString Row;       // the row's numbers as text, read back
    QString Expected;  // after the save
  };
  const TCase cases[] = {
      {"ТМЦ: «Наименование» typed",
       "select marka || '|' || massa || '|' || width || '|' || thick || '|' || ral_cons from "
       "cmn_inventory_items.inventory_items where id = " + item,
       "Лист числовой 2|1234567.123456789012|0.00001|12.34567|98765432109.87654321"},
      {"операция: «№ по порядку» typed",
       "select orderby || '|' || price from mnf_operation.operation where id = " + operation,
       "2|1234567890.123456789"},
      {"строка прихода: «Цена» typed", "select cnt_gds || '|' || price from stk_stocks.spec_in where id = " + line,
       "1234567.123456789012345|12.5"},
      {"строка прихода: «Количество» typed",
       "select cnt_gds || '|' || price from stk_stocks.spec_in where id = " + line, "3|98765432.10987654321"},
  };
  // The two receipt-line cases, one after the other: the price typed first, then the quantity with the price of
  // the first save left as it is; the second needs a price stored with more digits than the box shows again.
  Driver->WhileModal([&] {
    Driver->WhileModal([&] {  // ТМЦ (3)
      TypeInto(Form3->Edit1, QStringLiteral("Лист числовой"));
      Go(DataModule6->inventory_items, "id", item.toInt());
      ClickInto(Form3->Button2, [&] {  // Изменить
        Driver->Focus(Form7->Edit1);
        Driver->KeyClick(Form7->Edit1, VK_END);
        Driver->Type(Form7->Edit1, QStringLiteral(" 2"));
        Driver->Click(Form7->Button1);
      });
      TypeInto(Form3->Edit1, QString());
      Driver->Click(Form3->Button4);
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Справочники|ТМЦ"));
    Driver->WhileModal([&] {  // Техпроцессы (4)
      Go(DataModule6->proc_tech, "id", routing.toInt());
      ClickInto(Form4->Button2, [&] {  // Изменить: the routing's operations
        Go(DataModule6->operation, "id", operation.toInt());
        ClickInto(Form33->Button2, [&] {  // Изменить: the operation
          Driver->Click(Form10->Edit1);  // "1" becomes "2": End, Backspace, 2
          Driver->KeyClick(Form10->Edit1, VK_END);
          Driver->KeyClick(Form10->Edit1, VK_BACK);
          Driver->Type(Form10->Edit1, QStringLiteral("2"));
          Driver->Click(Form10->Button3);  // Записать
        });
        Driver->Click(Form33->Button4);
      });
      Driver->Click(Form4->Button4);
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Техпроцессы"));
    Driver->WhileModal([&] {            // Склад ТМЦ (36)
      ClickInto(Form36->Button1, [&] {  // Приход: the orders
        Go(DataModule6->stock_in, "id", order.toInt());
        DblClickRow(Form37->DBGridEh1, [&] {  // the order's lines
          Go(Form38->spec_in, "id", line.toInt());
          ClickInto(Form38->Button2, [&] {  // Изменить
            TypeInto(Form40->Edit4, QStringLiteral("12,5"));
            Driver->Click(Form40->Button1);
          });
          EXPECT_EQ(Sql(cases[2].Row), cases[2].Expected) << cases[2].Dialog;
          Sql("update stk_stocks.spec_in set price = 98765432.10987654321 where id = " + line);
          RefData::Reopen(Form38->spec_in);
          Go(Form38->spec_in, "id", line.toInt());
          ClickInto(Form38->Button2, [&] {
            TypeInto(Form40->Edit3, QStringLiteral("3"));
            Driver->Click(Form40->Button1);
          });
          // A new line typed with the number the box showed for that price: what was typed, not the other line's.
          ClickInto(Form38->Button1, [&] {  // Добавить
            PickItem(Form40->Button5, QStringLiteral("Лист х/к 1,0 мм 08пс"));
            Driver->ChooseItem(Form40->cb_msm, QStringLiteral("кг"));
            TypeInto(Form40->Edit3, QStringLiteral("1"));
            TypeInto(Form40->Edit4, QStringLiteral("98 765 432,1099"));
            Driver->Click(Form40->Button1);
          });
          Driver->Click(Form38->Button4);
        });
        Driver->Click(Form37->Button4);
      });
      Driver->Click(Form36->Button4);
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Склады|Склад ТМЦ"));
    Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
  });
  Form1->ShowModal();
  for (const TCase& c : {cases[0], cases[1], cases[3]}) EXPECT_EQ(Sql(c.Row), c.Expected) << c.Dialog;
  EXPECT_EQ(Sql("select string_agg(cnt_gds || '|' || price, ',') from stk_stocks.spec_in where id_stock_in = " +
                order + " and id <> " + line),
            "1|98765432.1099");
  Sql("delete from stk_stocks.stock_in where id = " + order);
  Sql("delete from mnf_proc_tech.proc_tech where id = " + routing);
  Sql("delete from cmn_inventory_items.inventory_items where id = " + item);
}
