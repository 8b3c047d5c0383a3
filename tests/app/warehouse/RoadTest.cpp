// The storekeeper's and the planner's day through the windows: a receipt order dated the 25th with its lines,
// acceptance into stock, a request with its lines (routing and paint rules, duplicates refused), the production
// summary, the reserve and the issue, and the released line offered to the shift entry. The database is checked
// with SQL after every step.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <functional>

#include "app/main/MainForm.h"
#include "app/refdata/ItemsForm.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/ReceiptOrderDialog.h"
#include "app/warehouse/ReceiptLineDialog.h"
#include "app/requests/RequestsForm.h"
#include "app/requests/RequestLinesForm.h"
#include "app/requests/RequestDialog.h"
#include "app/requests/RequestLineDialog.h"
#include "app/production/CurrentProductionForm.h"
#include "app/warehouse/IssueForm.h"
#include "app/production/ReserveForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/DBCtrls.h"
#include "app/main/KezErp.h"
#include "tests/app/warehouse/WarehouseFixture.h"
#include "tests/common/FailingCloses.h"

using Wh::Sql;

namespace {
const QString Error = QStringLiteral("Ошибка");
const QString Filled = QStringLiteral("Все поля должны быть заполнены!");

QString Png(const char* Name) { return QDir::temp().filePath(QString::fromLatin1(Name)); }

QString StockOf(int Warehouse, int Item) {
  return Sql(QStringLiteral("select coalesce(sum(count), 0) from stk_stocks.stock where id_stock = %1 and id_ii = %2")
                 .arg(Warehouse)
                 .arg(Item));
}
}  // namespace

TEST_F(WarehouseTest, TheWholeRoadFromReceiptToTheShiftEntryOnThe25th) {
  const TDate the25th = TDate(EncodeDate(2026, 12, 25));
  const QString stockSheet = StockOf(8, 1);
  const QString stockRows = Sql("select count(*) from stk_stocks.stock");
  QString order, lineA, lineB;

  // ---- receipt order and its lines, accepted into stock ----
  TADOQuery* stock = DataModule6->stock;
  stock->Open();
  stock->SetSort(QStringLiteral("ii_caption, id ASC"));
  ShowWindow(Form36, nullptr, [&] {
    EXPECT_GT(stock->RecordCount(), 0);
    ClickInto(Form36->Button1, [&] {
      EXPECT_EQ(DataModule6->stock_in->Sort(), QStringLiteral("date_in DESC, id ASC"));
      ClickInto(Form37->Button1, [&] {
        EXPECT_EQ(Form39->Tag(), 1);
        EXPECT_EQ(Form39->Edit1->Text(), QString());
        // Nothing chosen: refused, nothing written.
        Driver->ExpectMessageBox(Filled, Error, IDOK);
        Driver->Click(Form39->Button1);
        // The document box takes digits only.
        TypeInto(Form39->Edit2, QStringLiteral("4a7.1,1"));
        EXPECT_EQ(Form39->Edit2->Text(), QStringLiteral("4711"));
        Driver->ChooseItem(Form39->cb_jur_person, QStringLiteral("ООО \"Уралсталь-Снаб\""));
        Driver->ChooseItem(Form39->cb_department, QStringLiteral("Склад металла"));
        Form39->DateTimePicker1->SetValue(Variant(the25th));
        Driver->Click(Form39->Button1);
      });
      order = Sql("select max(id) from stk_stocks.stock_in");
      EXPECT_EQ(Sql("select date_in || '|' || id_accomp_doc || '|' || id_jur_pers || '|' || id_department "
                    "from stk_stocks.stock_in where id = " + order),
                QStringLiteral("2026-12-25|4711|1|8"));
      Go(DataModule6->stock_in, "id", order.toInt());
      DblClickRow(Form37->DBGridEh1, [&] {
        EXPECT_EQ(Form38->StockInId, order.toInt());
        EXPECT_EQ(Form38->DBEditEh1->Text(), order);
        EXPECT_TRUE(Form38->spec_in->IsEmpty());
        // Line A: a quantity and a price typed with commas.
        ClickInto(Form38->Button1, [&] {
          EXPECT_EQ(Form40->GroupBox1->Caption(), QStringLiteral("Приходный ордер № ") + order);
          Driver->ExpectMessageBox(Filled, Error, IDOK);
          Driver->Click(Form40->Button1);
          PickItem(Form40->Button5, QStringLiteral("Лист х/к 1,0 мм 08пс"));
          EXPECT_EQ(Form40->ItemId, 1);
          // A letter is no part of a number: it stays in view, the box refusing its text, until taken back.
          TypeInto(Form40->Edit3, QStringLiteral("2,5x"));
          EXPECT_EQ(Form40->Edit3->Text(), QStringLiteral("2,5x"));
          EXPECT_TRUE(Form40->Edit3->TextRefused());
          Driver->KeyClick(VK_BACK);
          EXPECT_EQ(Form40->Edit3->Text(), QStringLiteral("2,5"));
          EXPECT_FALSE(Form40->Edit3->TextRefused());
          TypeInto(Form40->Edit4, QStringLiteral("100,25"));
          // Without a unit still refused.
          Driver->ExpectMessageBox(Filled, Error, IDOK);
          Driver->Click(Form40->Button1);
          Driver->ChooseItem(Form40->cb_msm, QStringLiteral("кг"));
          Driver->Click(Form40->Button1);
        });
        ClickInto(Form38->Button1, [&] {
          EXPECT_EQ(Form40->Edit2->Text(), QString());
          PickItem(Form40->Button5, QStringLiteral("Лист х/к 2,0 мм 08пс"));
          TypeInto(Form40->Edit3, QStringLiteral("40"));
          TypeInto(Form40->Edit4, QStringLiteral("90.5"));
          Driver->ChooseItem(Form40->cb_msm, QStringLiteral("кг"));
          Driver->Click(Form40->Button1);
        });
        EXPECT_EQ(Sql("select string_agg(id_gds || ' ' || cnt_gds || ' ' || price || ' ' || accept, ',' order by id) "
                      "from stk_stocks.spec_in where id_stock_in = " + order),
                  QStringLiteral("1 2.5 100.25 false,3 40 90.5 false"));
        lineA = Sql("select id from stk_stocks.spec_in where id_gds = 1 and id_stock_in = " + order);
        lineB = Sql("select id from stk_stocks.spec_in where id_gds = 3 and id_stock_in = " + order);
        EXPECT_EQ(Form38->spec_in->RecordCount(), 2);
        EXPECT_TRUE(Driver->SavePng(Form38, Png("kez_receipt_order_lines.png")));

        // Accepting line A adds its quantity to the one stock row of the warehouse and item; a second double
        // click books nothing.
        Go(Form38->spec_in, "id", lineA.toInt());
        DblClickRow(Form38->DBGridEh1);
        EXPECT_EQ(Sql("select accept from stk_stocks.spec_in where id = " + lineA), "t");
        EXPECT_EQ(StockOf(8, 1), Sql("select " + stockSheet + " + 2.5"));
        EXPECT_EQ(Form38->spec_in->FieldByName("plus")->AsString(), QStringLiteral("ok"));
        DblClickRow(Form38->DBGridEh1);
        EXPECT_EQ(StockOf(8, 1), Sql("select " + stockSheet + " + 2.5"));
        EXPECT_EQ(Sql("select count(*) from stk_stocks.stock where id_stock = 8 and id_ii = 1"), "1");
        // An accepted line stays.
        Driver->ExpectMessageBox(QStringLiteral("Невозможно удалить принятую строку спецификации!"), Error, IDOK);
        Driver->Click(Form38->Button3);
        EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_in where id_stock_in = " + order), "2");
        Driver->Click(Form38->Button4);
      });
      // Back in the list, read again: one line of the order still waits.
      EXPECT_EQ(DataModule6->stock_in->FieldByName("id")->AsString(), order);
      EXPECT_EQ(DataModule6->stock_in->FieldByName("cnt_accept")->AsInteger(), 1);
      EXPECT_TRUE(Driver->SavePng(Form37, Png("kez_receipt_orders.png")));
      // An order with an accepted line is not deleted.
      Driver->ExpectMessageBox(QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."),
                               Error, IDOK);
      Driver->Click(Form37->Button3);
      EXPECT_EQ(Sql("select count(*) from stk_stocks.stock_in where id = " + order), "1");
      Driver->Click(Form37->Button4);
    });
    // The stock window shows the new balance, in its order.
    EXPECT_EQ(stock->Sort(), QStringLiteral("ii_caption, id ASC"));
    ASSERT_TRUE(stock->Locate("id_stock;id_ii", VarArrayOf({Variant(8), Variant(1)}), TLocateOptions()));
    EXPECT_EQ(stock->FieldByName("count")->AsFloat(), Sql("select " + stockSheet + " + 2.5").toDouble());
    Driver->Click(Form36->Button4);
  });
  stock->Close();
  EXPECT_EQ(Sql("select count(*) from stk_stocks.stock"), stockRows);
  EXPECT_EQ(Sql("select accept from stk_stocks.spec_in where id = " + lineB), "f");

  // ---- a request with its lines ----
  QString request, painted, plain;
  const QString stockBefore = Sql("select string_agg(id || ':' || count, ',' order by id) from stk_stocks.stock");
  DataModule6->app_doc->Open();
  DataModule6->app_doc->SetSort(QStringLiteral("d_date DESC, s_person_caption, id ASC"));
  ShowWindow(Form41, nullptr, [&] {
    ClickInto(Form41->Button1, [&] {
      Driver->ExpectMessageBox(Filled, Error, IDOK);
      Driver->Click(Form43->Button1);
      Driver->ChooseItem(Form43->cb_jur_person, QStringLiteral("ООО \"ЭлектроЩит\""));
      Driver->ChooseItem(Form43->cb_person, QStringLiteral("Козлов Роман Евгеньевич"));
      Form43->DateTimePicker1->SetValue(Variant(the25th));
      Form43->DateTimePicker2->SetValue(Variant(EncodeDate(2027, 1, 5)));
      Driver->Click(Form43->Button1);
    });
    request = Sql("select max(id) from mnf_app.app_doc");
    EXPECT_EQ(Sql("select id_jur_person || '|' || id_person || '|' || d_mnf || '|' || d_out from mnf_app.app_doc "
                  "where id = " + request),
              QStringLiteral("8|18|2026-12-25|2027-01-05"));
    Go(DataModule6->app_doc, "id", request.toInt());
    DblClickRow(Form41->DBGridEh1, [&] {
      EXPECT_EQ(Form42->AppDocId, request.toInt());
      EXPECT_EQ(Form42->DBEditEh1->Text(), request);
      ClickInto(Form42->Button1, [&] {
        EXPECT_EQ(Form44->GroupBox1->Caption(), QStringLiteral("Заявка в производство № ") + request);
        // A product without a routing cannot be picked.
        PickItem(Form44->Button5, QStringLiteral("Опора монтажная ОМ-12"), QStringLiteral("Техпроцесс не найден!"));
        EXPECT_EQ(Form44->Edit2->Text(), QString());
        PickItem(Form44->Button5, QStringLiteral("Кронштейн К-40"));
        EXPECT_EQ(Form44->ItemId, 21);
        EXPECT_EQ(Form44->HasPaint, 1);
        EXPECT_EQ(Form44->Label2->Caption(), QStringLiteral("шт"));
        TypeInto(Form44->Edit3, QStringLiteral("10"));
        // A painted product needs its paint.
        Driver->ExpectMessageBox(QStringLiteral("Необходимо указать RAL!"), Error, IDOK);
        Driver->Click(Form44->Button1);
        Driver->ChooseItem(Form44->LCB_ral, QStringLiteral("Порошковая краска RAL 7035"));
        Driver->Click(Form44->Button1);
      });
      painted = Sql("select id from mnf_app.app_spec where id_ii = 21 and id_app_doc = " + request);
      EXPECT_EQ(Sql("select cnt || ' ' || coalesce(id_ral::text, '-') || ' ' || state || ' ' || accept "
                    "from mnf_app.app_spec where id = " + painted),
                QStringLiteral("10 11 0 false"));
      // The same product twice is refused.
      ClickInto(Form42->Button1, [&] {
        PickItem(Form44->Button5, QStringLiteral("Кронштейн К-40"));
        TypeInto(Form44->Edit3, QStringLiteral("3"));
        Driver->ChooseItem(Form44->LCB_ral, QStringLiteral("Порошковая краска RAL 9016"));
        Driver->ExpectMessageBox(QStringLiteral("Такая позиция есть в спецификации!"), Error, IDOK);
        Driver->Click(Form44->Button1);
        Driver->Click(Form44->Button2);
      });
      // An unpainted product is stored without paint whatever the paint box shows; "2,5" is 2.5.
      ClickInto(Form42->Button1, [&] {
        PickItem(Form44->Button5, QStringLiteral("Короб кабельный КК-100"));
        EXPECT_EQ(Form44->HasPaint, 0);
        // A sign, a second separator and a letter are never made into 2,5: the box refuses what was typed.
        TypeInto(Form44->Edit3, QStringLiteral("-2,5,x"));
        EXPECT_EQ(Form44->Edit3->Text(), QStringLiteral("-2,5,x"));
        Driver->ExpectMessageBox(QStringLiteral("«Количество»: «-2,5,x» — это не число (дробную часть отделяют "
                                                "запятой, тысячи — пробелом)."),
                                 Error, IDOK);
        Driver->Click(Form44->Button1);
        TypeInto(Form44->Edit3, QStringLiteral("2,5"));
        Driver->ChooseItem(Form44->LCB_ral, QStringLiteral("Порошковая краска RAL 3020"));
        Driver->Click(Form44->Button1);
      });
      plain = Sql("select id from mnf_app.app_spec where id_ii = 26 and id_app_doc = " + request);
      EXPECT_EQ(Sql("select cnt || ' ' || coalesce(id_ral::text, '-') from mnf_app.app_spec where id = " + plain),
                QStringLiteral("2.5 -"));
      EXPECT_EQ(Sql("select count(*) from mnf_app.app_spec where id_app_doc = " + request), "2");
      EXPECT_EQ(Form42->app_spec->RecordCount(), 2);
      EXPECT_TRUE(Driver->SavePng(Form42, Png("kez_request_lines.png")));
      Driver->Click(Form42->Button4);
    });
    Driver->Click(Form41->Button4);
  });

  // ---- the summary, the reserve ----
  QString materialRow;
  ShowWindow(Form46, Form46->app_spec, [&] {
    Go(Form46->app_spec, "id_ii", 21);
    EXPECT_TRUE(Driver->SavePng(Form46, Png("kez_production_summary.png")));
    EXPECT_EQ(Form46->app_spec->FieldByName("sum_all")->AsString(),
              Sql("select trim_scale(sum(cnt)) from mnf_app.app_spec where id_ii = 21"));
    // "Склад": the free rest of the material, the figure the reserve checks.
    EXPECT_EQ(Form46->app_spec->FieldByName("stk_gds")->AsFloat(),
              Sql("select stk_stocks.get_free_qty(2)").toDouble());
    DblClickRow(Form46->DBGridEh1, [&] {
      TADOQuery* lines = DataModule6->app_spec;
      EXPECT_EQ(Form48->DBEditEh1->Text(), QStringLiteral("Кронштейн К-40"));
      Go(lines, "id", painted.toInt());
      EXPECT_EQ(lines->FieldByName("yesno")->AsString(), QStringLiteral("Нет"));
      const Integer recNo = lines->RecNo();
      EXPECT_TRUE(Driver->SavePng(Form48, Png("kez_reserve.png")));
      Driver->Click(Form48->Button1);
      EXPECT_EQ(Sql("select accept from mnf_app.app_spec where id = " + painted), "t");
      EXPECT_EQ(Sql("select string_agg(id_gds || ' ' || cnt_gds || ' ' || accept || ' ' || id_app_doc, ',' "
                    "order by id) from stk_stocks.spec_out where id_app_spec = " + painted),
                QStringLiteral("2 4.2 false %1,11 0.12 false %1").arg(request));
      // The list stays on the line, now reserved; a second reserve is refused.
      EXPECT_EQ(lines->RecNo(), recNo);
      EXPECT_EQ(lines->FieldByName("yesno")->AsString(), QStringLiteral("Да"));
      Driver->ExpectMessageBox(QStringLiteral("Позиция уже в работе!"), Error, IDOK);
      Driver->Click(Form48->Button1);
      EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_out where id_app_spec = " + painted), "2");
      Driver->Click(Form48->Button2);
    });
    // A line without paint is listed and reserves its material only.
    Go(Form46->app_spec, "id_ii", 26);
    DblClickRow(Form46->DBGridEh1, [&] {
      Go(DataModule6->app_spec, "id", plain.toInt());
      Driver->Click(Form48->Button1);
      Driver->Click(Form48->Button2);
    });
    Driver->Click(Form46->Button4);
  });
  EXPECT_EQ(Sql("select string_agg(id_gds || ' ' || cnt_gds, ',') from stk_stocks.spec_out where id_app_spec = " +
                plain),
            QStringLiteral("4 4.75"));
  materialRow = Sql("select id from stk_stocks.spec_out where id_gds = 2 and id_app_spec = " + painted);

  // ---- the issue: the first release puts the line into work with its operations ----
  const QString offered =
      "select count(*) from (select id, id_doc, s_caption, id_gds, f_qty, s_gds_mc from "
      "accounts_dep.v_mnf_requisition_item where f_qty>0) x where id = " + painted;
  EXPECT_EQ(Sql(offered), "0");
  ShowWindow(Form36, DataModule6->stock, [&] {
    ClickInto(Form36->Button3, [&] {
      EXPECT_EQ(DataModule6->spec_out->Sort(), QStringLiteral("d_datetime DESC, id ASC"));
      Go(DataModule6->spec_out, "id", materialRow.toInt());
      EXPECT_TRUE(Driver->SavePng(Form47, Png("kez_issue_list.png")));
      Driver->Click(Form47->Button1);
      EXPECT_EQ(Sql("select accept from stk_stocks.spec_out where id = " + materialRow), "t");
      EXPECT_EQ(Sql("select state from mnf_app.app_spec where id = " + painted), "1");
      EXPECT_EQ(Sql("select string_agg(operation_id || ' ' || done || ' ' || cnt, ',' order by operation_id) "
                    "from mnf_proc_tech.tp_operation where app_spec_id = " + painted),
                QStringLiteral("1 0 10,2 0 10,3 0 10,4 0 10"));
      EXPECT_EQ(DataModule6->spec_out->FieldByName("id")->AsString(), materialRow);
      EXPECT_EQ(DataModule6->spec_out->FieldByName("yesno")->AsString(), QStringLiteral("Да"));
      // Releasing it again does nothing; the paint row's release adds no operations.
      Driver->Click(Form47->Button1);
      Go(DataModule6->spec_out, "id", Sql("select id from stk_stocks.spec_out where id_gds = 11 and id_app_spec = " +
                                          painted).toInt());
      DblClickRow(Form47->DBGridEh1);
      EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_out where accept and id_app_spec = " + painted), "2");
      EXPECT_EQ(Sql("select count(*) from mnf_proc_tech.tp_operation where app_spec_id = " + painted), "4");
      Driver->Click(Form47->Button4);
    });
    Driver->Click(Form36->Button4);
  });
  EXPECT_FALSE(DataModule6->spec_out->Active());
  // The shift entry offers the line and its request; reserve and issue left the stock as it was.
  EXPECT_EQ(Sql(offered), "1");
  EXPECT_EQ(Sql("select count(*) from (select id, s_caption from accounts_dep.v_mnf_requisition order by s_caption) x "
                "where id = " + request),
            "1");
  EXPECT_EQ(Sql("select string_agg(id || ':' || count, ',' order by id) from stk_stocks.stock"), stockBefore);

  // A request with a line in work is not deleted.
  ShowWindow(Form41, nullptr, [&] {
    Go(DataModule6->app_doc, "id", request.toInt());
    Driver->ExpectMessageBox(QStringLiteral("У ордера есть принятые строки спецификации!\nУдаление невозможно."),
                             Error, IDOK);
    Driver->Click(Form41->Button3);
    Driver->Click(Form41->Button4);
  });
  DataModule6->app_doc->Close();
  EXPECT_EQ(Sql("select count(*) from mnf_app.app_spec where id_app_doc = " + request), "2");
}

TEST_F(WarehouseTest, TheMainMenuOpensTheWarehouseAndRequestWindowsOverTheirData) {
  struct TCase {
    const char* Path;
    TCustomForm* Window;
    TDataSet* Data;
    QString Sort;
  };
  const TCase cases[] = {
      {"Склады|Склад ТМЦ", Form36, DataModule6->stock, "ii_caption, id ASC"},
      {"Производство|Номенклатура", Form46, Form46->app_spec, ""},
      {"Маркетинг|Заявки", Form41, DataModule6->app_doc, "d_date DESC, s_person_caption, id ASC"},
  };
  Form36->Button1->SetVisible(false);
  Form41->Button3->SetVisible(false);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path);
    bool shown = false;
    Driver->WhileModal([&] {
      shown = c.Window->Visible();
      EXPECT_TRUE(c.Data->Active());
      EXPECT_GT(c.Data->RecordCount(), 0);
      if (auto* q = dynamic_cast<TADOQuery*>(c.Data); q && !c.Sort.isEmpty()) {
        EXPECT_EQ(q->Sort(), c.Sort);
      }
      c.Window->Close();
    });
    Driver->ChooseMenu(Form1, QString::fromUtf8(c.Path));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(c.Data->Active());
  }
  // The menu shows again what a picker or an earlier showing hid.
  EXPECT_TRUE(Form36->Button1->Visible());
  EXPECT_TRUE(Form41->Button3->Visible());
}

TEST_F(WarehouseTest, AListWhoseRowsFailToCloseSaysWhatFailedAndOpensAgain) {
  // Склады > Склад ТМЦ while closing the rows read fails on the driver: the user reads what failed in the
  // program's words, the driver's text in the details, no list is shown, and it opens the next time with its rows.
  const QString stockRows = Sql("select count(*) from stk_stocks.stock where count > 0");
  ASSERT_NE(stockRows, "0");
  struct TCase {
    const char* State;
    QString Driver, Text;
  };
  const TCase cases[] = {
      {"08S01", QStringLiteral("could not close the portal: server closed the connection unexpectedly"),
       QStringLiteral("Нет связи с сервером базы данных. Когда сервер снова станет доступен, программа подключится к "
                      "нему при следующем действии.")},
      {"HY000", QStringLiteral("could not close the portal"), QStringLiteral("Сервер базы данных отклонил действие.")},
  };
  // Whichever comes up first: the program's error box (its details kept, closed) or the stock list (noted, closed).
  QString details;
  bool listShown = false;
  std::function<void(int)> closeBoxOrList = [&](int Tries) {
    Driver->Later(20, [&, Tries] {
      if (Form36->Visible()) {
        listShown = true;
        Form36->Close();
        return;
      }
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box && box->windowTitle() == ProgramName && !Driver->SeenBoxes().isEmpty() &&
          Driver->SeenBoxes().last().startsWith(ProgramName + u':')) {
        details = box->detailedText();
        box->button(QMessageBox::Ok)->click();
      } else if (Tries > 0) {
        closeBoxOrList(Tries - 1);
      }
    });
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.State);
    details.clear();
    listShown = false;
    {
      TFailingCloses fail(1, QString::fromLatin1(c.State), c.Driver);
      Driver->ExpectMessageBox(c.Text, ProgramName, 0);
      closeBoxOrList(500);
      Driver->ChooseMenu(Form1, QStringLiteral("Склады|Склад ТМЦ"));
      EXPECT_EQ(fail.Left(), 0);
    }
    EXPECT_TRUE(Driver->AllExpectationsMet());
    EXPECT_EQ(details, c.Driver);
    EXPECT_FALSE(listShown) << "the list was shown without its rows";
    EXPECT_FALSE(DataModule6->stock->Active());
    // The next time the list opens with every row.
    int rows = -1;
    Driver->WhileModal([&] {
      rows = DataModule6->stock->RecordCount();
      Form36->Close();
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Склады|Склад ТМЦ"));
    EXPECT_EQ(QString::number(rows), stockRows);
  }
}
