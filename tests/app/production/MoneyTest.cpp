// Amounts of money show two decimals wherever a list or a dialog shows them (thousands apart, as the locale
// writes them): the day's "Итого (р.)", a receipt line's price and sum, a routing's price, the entry's prices.
#include <QDate>
#include <QDir>
#include <QWidget>

#include "app/main/MainForm.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/rtl/ScopeGuard.h"
#include "tests/app/GridCells.h"
#include "tests/app/production/ProductionFixture.h"

using Production::Seed;
using Production::Sql;

namespace {
class MoneyTest : public ProductionTest {};

// What the grid paints in the column of Field on its current row: the text its own drawing of the cell hands to
// the painter, in one repaint.
QString CellText(TDBGridEh* Grid, const QString& Field) {
  QString painted = QStringLiteral("(column %1 not painted on the current row)").arg(Field);
  const TDBGridEhAdvDrawColumnDataEvent kept = Grid->OnAdvDrawDataCell;
  Grid->OnAdvDrawDataCell = [&](TCustomDBGridEh* G, const TGridCoord& Cell, const TGridCoord& Area, TColumnEh* C,
                                const TRect& R, TColCellParamsEh*& P, bool& Processed) {
    if (kept) kept(G, Cell, Area, C, R, P, Processed);
    if (!Processed && C->FieldName() == Field && Cell.Y == Grid->Row()) painted = P->FText;
  };
  auto restore = ScopeGuard([&] { Grid->OnAdvDrawDataCell = kept; });
  Grid->HandleNeeded();
  Grid->Widget()->grab();
  return painted;
}

const QChar Nbsp(0x00A0);
}  // namespace

TEST_F(MoneyTest, ListsAndDialogsShowMoneyWithTwoDecimals) {
  const QDate day(2028, 12, 12);
  const QString record =
      Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, id_doc, "
                         "id_doc_item, id_gds_use) values ('%1', 2, 5, %2, %3, 24.5, 500, 8, %4, %5, %2) returning id")
              .arg(day.toString(Qt::ISODate), Seed().Product, Seed().Op1, Seed().Doc, Seed().Line));
  const QString order =
      Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) values "
          "(date '2031-01-05', 'ДЕНЬГИ-1', 1, 8) returning id");
  Sql(QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price) values "
                     "(%1, %2, (select id from cmn_msm.msm where s_code = '166'), 1600, 1.1)")
          .arg(order, Seed().Material));

  // Производство > Табель: the record's "Итого (р.)", its prices in "Изменить".
  Driver->WhileModal([&] {
    auto close = ScopeGuard([&] { Driver->Click(Form45->Button4); });
    ChooseShiftAndDay(2, day);
    GoToRecord(record.toInt());
    Form45->DBGrid2->SetLeftCol(5);
    EXPECT_EQ(CellText(Form45->DBGrid2, "summa"), QStringLiteral("12") + Nbsp + QStringLiteral("250,00"));
    EXPECT_TRUE(Driver->SavePng(Form45, QDir::temp().filePath("kez_money_production.png")));
    Form45->DBGrid2->SetLeftCol(1);
    ClickInto(Form45->Button2, [&] {
      EXPECT_EQ(Form11->Edit8->Text(), QStringLiteral("24,50"));
      EXPECT_EQ(Form11->Edit5->Text(), QStringLiteral("12") + Nbsp + QStringLiteral("250,00"));
      Driver->Click(Form11->Button2);
    });
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Производство|Табель"));

  // Склады > Склад ТМЦ > Приход > the order: the line's price and sum.
  Driver->WhileModal([&] {
    auto closeStock = ScopeGuard([&] { Driver->Click(Form36->Button4); });
    Driver->WhileModal([&] {
      auto closeOrders = ScopeGuard([&] { Driver->Click(Form37->Button4); });
      ASSERT_TRUE(DataModule6->stock_in->Locate("id", order.toInt(), TLocateOptions()));
      Driver->WhileModal([&] {
        auto closeLines = ScopeGuard([&] { Driver->Click(Form38->Button4); });
        ASSERT_EQ(Form38->spec_in->RecordCount(), 1);
        EXPECT_EQ(CellText(Form38->DBGridEh1, "price"), QStringLiteral("1,10"));
        EXPECT_EQ(CellText(Form38->DBGridEh1, "summa"), QStringLiteral("1") + Nbsp + QStringLiteral("760,00"));
        EXPECT_TRUE(Driver->SavePng(Form38, QDir::temp().filePath("kez_money_receipt_lines.png")));
      });
      Driver->DblClickAt(Form37->DBGridEh1, CellPoint(Form37->DBGridEh1, 0, Form37->DBGridEh1->Row()));
    });
    Driver->Click(Form36->Button1);
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Склады|Склад ТМЦ"));

  // Справочники > Техпроцессы: the routing's price (3,5 + 4 per piece).
  Driver->WhileModal([&] {
    auto close = ScopeGuard([&] { Driver->Click(Form4->Button4); });
    ASSERT_TRUE(Form4->List()->Locate("id_inventory_items", Seed().Product.toInt(), TLocateOptions()));
    EXPECT_EQ(CellText(Form4->DBGrid1, "full_price"), QStringLiteral("7,50"));
  });
  Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Техпроцессы"));

  Sql("delete from accounts_dep.smena where id = " + record);
  Sql("delete from stk_stocks.stock_in where id = " + order);
}
