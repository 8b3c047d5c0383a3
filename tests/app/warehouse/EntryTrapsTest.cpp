// Traps of the warehouse windows that made a wrong record easy: lists opening on a row nobody chose, an
// acceptance that left the list on another line of the same item, the item picker's type column, and refusals
// that hid their reason. The user's steps through the windows, the database checked with SQL.
#include <QDir>

#include "app/main/MainForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/warehouse/IssueForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/GridCells.h"
#include "tests/app/warehouse/WarehouseFixture.h"

using Wh::Sql;

namespace {
const QString Error = QStringLiteral("Ошибка");

// A receipt order of its own in warehouse 8 with one line per quantity, all of the same item.
QStringList OrderOfOneItem(int Item, const QStringList& Quantities, QString& Order) {
  Order =
      Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
          "values (date '2026-12-20', '60', 2, 8) returning id");
  QStringList lines;
  for (const QString& q : Quantities)
    lines << Sql(QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price) "
                                "select %1, id, id_msm, %2, 10 from cmn_inventory_items.inventory_items where id = %3 "
                                "returning id")
                     .arg(Order, q)
                     .arg(Item));
  return lines;
}

QString StockOf(int Item) {
  return Sql(QStringLiteral("select coalesce(sum(count), 0) from stk_stocks.stock where id_stock = 8 and id_ii = %1")
                 .arg(Item));
}

void ShowLinesOf(const QString& Order) {
  Form38->StockInId = Order.toInt();
  Form38->spec_in->Parameters()->ParamByName("id_stock_in")->SetValue(Form38->StockInId);
}
}  // namespace

TEST_F(WarehouseTest, ListsOpenOnTheirFirstRowInTheOrderTheyShow) {
  // An order newer than every other, and a second one, so that the first row of "Приход" is known.
  Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
      "values (date '2030-01-02', '1', 2, 8), (date '2030-01-01', '2', 2, 8)");
  const QString newest = Sql("select id from stk_stocks.stock_in where date_in = date '2030-01-02'");
  // As at the first showing of a run: no sort left over from an earlier one.
  for (TADOQuery* q : {DataModule6->stock, DataModule6->stock_in, DataModule6->spec_out}) q->SetSort(QString());
  TADOQuery* stock = DataModule6->stock;
  TADOQuery* orders = DataModule6->stock_in;
  TADOQuery* issues = DataModule6->spec_out;
  // The record a list stands on when it shows, and the one its first row holds.
  const auto onFirstRow = [](TDataSet* List) {
    const Integer recNo = List->RecNo();
    const Variant shown = List->FieldByName("id")->Value();
    List->First();
    return recNo == 1 && VarSameValue(shown, List->FieldByName("id")->Value());
  };
  Driver->WhileModal([&] {
    EXPECT_TRUE(onFirstRow(stock)) << "the balances";
    ClickInto(Form36->Button1, [&] {
      EXPECT_TRUE(onFirstRow(orders)) << "the receipt orders";
      EXPECT_EQ(orders->FieldByName("id")->AsString(), newest) << "the newest order first";
      // Sorted by "№ ордера" and left on its last row.
      Driver->ClickAt(Form37->DBGridEh1, TitlePoint(Form37->DBGridEh1, 1));
      EXPECT_FALSE(orders->Sort().isEmpty()) << "the click on the title did not sort";
      orders->Last();
      Driver->Click(Form37->Button4);
    });
    ClickInto(Form36->Button1, [&] {
      EXPECT_TRUE(onFirstRow(orders)) << "the receipt orders again";
      EXPECT_EQ(orders->FieldByName("id")->AsString(), newest);
      Driver->Click(Form37->Button4);
    });
    ClickInto(Form36->Button3, [&] {
      // The demo has issue rows (requests 1 to 4 are issued).
      EXPECT_FALSE(issues->IsEmpty()) << "no issue rows to open on";
      if (!issues->IsEmpty()) {
        EXPECT_TRUE(onFirstRow(issues)) << "the issue rows";
      }
      Driver->Click(Form47->Button4);
    });
    Driver->Click(Form36->Button4);
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Склады|Склад ТМЦ"));
  Sql("delete from stk_stocks.stock_in where date_in >= date '2030-01-01'");
}

TEST_F(WarehouseTest, AnAcceptedLineStaysCurrentAndASecondDoubleClickBooksNothing) {
  QString order;
  const QStringList lines = OrderOfOneItem(2, {"1", "2", "4", "8"}, order);
  const QString before = StockOf(2);
  ShowLinesOf(order);
  ShowWindow(Form38, Form38->spec_in, [&] {
    for (const QString& line : lines) {
      SCOPED_TRACE(line.toStdString());
      Go(Form38->spec_in, "id", line.toInt());
      DblClickRow(Form38->DBGridEh1);
      EXPECT_EQ(Form38->spec_in->FieldByName("id")->AsString(), line) << "the list stays on the accepted line";
      // The double click of an impatient user.
      DblClickRow(Form38->DBGridEh1);
    }
    // Lines of one item keep their order: by the item's name, then as they were entered.
    Form38->spec_in->First();
    for (const QString& line : lines) {
      EXPECT_EQ(Form38->spec_in->FieldByName("id")->AsString(), line);
      Form38->spec_in->Next();
    }
    Driver->Click(Form38->Button4);
  });
  EXPECT_EQ(
      Sql("select string_agg(accept::text, ',' order by id) from stk_stocks.spec_in where id_stock_in = " + order),
      "true,true,true,true");
  EXPECT_EQ(StockOf(2), Sql("select " + before + " + 15")) << "each line booked once";
}

TEST_F(WarehouseTest, TheItemPickerShowsTheTypeOfEachItem) {
  QString order;
  OrderOfOneItem(2, {"1"}, order);
  ShowLinesOf(order);
  DataModule6->stock_in->Open();
  ShowWindow(Form38, Form38->spec_in, [&] {
    ClickInto(Form38->Button1, [&] {
      ClickInto(Form40->Button5, [&] {
        TADOQuery* items = DataModule6->inventory_items;
        for (const QString& item : {QStringLiteral("1"), QStringLiteral("3")}) {
          ASSERT_TRUE(items->Locate("id", item.toInt(), TLocateOptions()));
          EXPECT_EQ(items->FieldByName("s_type")->AsString(),
                    Sql("select t.s_caption from cmn_inventory_items.inventory_items ii join "
                        "cmn_inventory_items.ii_type t on t.id = ii.id_type where ii.id = " +
                        item));
        }
        EXPECT_EQ(items->FieldByName("s_type")->AsString(), QStringLiteral("Материал"));
        EXPECT_TRUE(Driver->SavePng(Form3, QDir::temp().filePath("kez_receipt_item_picker.png")));
        Driver->Click(Form3->Button4);
      });
      Driver->Click(Form40->Button2);
    });
    Driver->Click(Form38->Button4);
  });
  DataModule6->stock_in->Close();
}

TEST_F(WarehouseTest, EnterInTheItemPickerChoosesTheItem) {
  QString order;
  OrderOfOneItem(2, {"1"}, order);
  ShowLinesOf(order);
  const QString bolt =
      Sql("select marka from cmn_inventory_items.inventory_items where marka like 'Болт%' order by id "
          "limit 1");
  ASSERT_FALSE(bolt.isEmpty());
  DataModule6->stock_in->Open();
  ShowWindow(Form38, Form38->spec_in, [&] {
    ClickInto(Form38->Button1, [&] {
      ClickInto(Form40->Button5, [&] {
        EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Выбрать"));
        TypeInto(Form3->Edit1, bolt);
        Driver->KeyClick(Form3->Edit1, VK_RETURN);
        // Should Enter choose nothing, the picker is closed here and the checks below fail.
        if (Form3->Visible()) Driver->Click(Form3->Button4);
      });
      EXPECT_EQ(Form40->Edit2->Text(), bolt);
      Driver->Click(Form40->Button2);
    });
    Driver->Click(Form38->Button4);
  });
  DataModule6->stock_in->Close();
  // The items list is a window of its own again.
  EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Изменить"));
  EXPECT_FALSE(Form3->Button2->Default());
}

TEST_F(WarehouseTest, RefusalsSayWhatIsWrong) {
  QString order;
  const QString line = OrderOfOneItem(4, {"3"}, order).first();
  ShowLinesOf(order);
  DataModule6->stock_in->Open();
  Go(DataModule6->stock_in, "id", order.toInt());
  ShowWindow(Form38, Form38->spec_in, [&] {
    // A line of quantity 0 is refused before it is sent, naming the box.
    ClickInto(Form38->Button1, [&] {
      PickItem(Form40->Button5, QStringLiteral("Лист х/к 1,0 мм 08пс"));
      TypeInto(Form40->Edit3, QStringLiteral("0"));
      TypeInto(Form40->Edit4, QStringLiteral("5"));
      Driver->ChooseItem(Form40->cb_msm, QStringLiteral("кг"));
      Driver->ExpectMessageBox(QStringLiteral("«Количество» должно быть больше 0."), Error, IDOK);
      Driver->Click(Form40->Button1);
      EXPECT_TRUE(Form40->Visible());
      Driver->Click(Form40->Button2);
    });
    EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_in where id_stock_in = " + order), "1");

    // Another client accepts the line while this one still shows it waiting: the delete names the line as the
    // list read it, so it deletes nothing and says that the line changed; the list read again shows it accepted.
    Go(Form38->spec_in, "id", line.toInt());
    Sql("select stk_stocks.accept_spec_in(" + line + ")");
    Driver->ExpectMessageBox(QStringLiteral("Удалить строку?"), QStringLiteral("Удаление"), IDYES);
    Driver->ExpectMessageBox(QString(), QStringLiteral("Запись изменена"), IDOK);
    Driver->Click(Form38->Button3);
    EXPECT_EQ(Sql("select accept from stk_stocks.spec_in where id = " + line), "t");
    // The line is still the current one, now shown accepted: a second try is refused in the window's words.
    EXPECT_EQ(Form38->spec_in->FieldByName("id")->AsInteger(), line.toInt());
    Driver->ExpectMessageBox(QStringLiteral("Невозможно удалить принятую строку спецификации!"), Error, IDOK);
    Driver->Click(Form38->Button3);
    EXPECT_EQ(Sql("select accept from stk_stocks.spec_in where id = " + line), "t");
    Driver->Click(Form38->Button4);
  });
  DataModule6->stock_in->Close();
}
