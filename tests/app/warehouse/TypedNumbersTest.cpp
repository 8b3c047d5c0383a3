// Numbers typed into a receipt line reach the database as typed: Склады > Склад ТМЦ > Приход > an order > Добавить,
// the quantity and the price typed key by key, as people type them (a comma or a full stop for the decimals, spaces
// between thousands); a number the box cannot take stays in view, framed, and "Записать" says which box and stores
// nothing.
#include "app/Unit1.h"
#include "app/Unit3.h"
#include "app/Unit36.h"
#include "app/Unit37.h"
#include "app/Unit38.h"
#include "app/Unit40.h"
#include "app/Unit6.h"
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
