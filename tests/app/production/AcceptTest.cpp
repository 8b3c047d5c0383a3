// Accepting shift records in each shift: one row, the selected rows and all rows, each needing material use, and
// only for the logins with that right; the viewer's login changes nothing.
#include <QDate>
#include <QDir>

#include "app/timesheet/TimeSheetForm.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/GridCells.h"
#include "tests/app/production/ProductionFixture.h"

using Production::NoMaterialText;
using Production::Seed;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
// A record entered by SQL with its time-sheet cell, as the entry would leave it.
int SeedRecord(int Shift, const QDate& Day, int Worker, int Hours) {
  const QString id =
      Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, id_doc, "
                         "id_doc_item, id_gds_use) values ('%1', %2, %3, %4, %5, 3.5, 2, %6, %7, %8, %4) returning id")
              .arg(Day.toString(Qt::ISODate))
              .arg(Shift)
              .arg(Worker)
              .arg(Seed().Product, Seed().Op1)
              .arg(Hours)
              .arg(Seed().Doc, Seed().Line));
  Sql(QStringLiteral("select accounts_dep.h_tabel_set_day(%1, %2, '%3')").arg(Worker).arg(Shift).arg(Day.toString(Qt::ISODate)));
  return id.toInt();
}

void GiveMaterial(int Record) {
  Sql(QStringLiteral("insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) values (%1, %2, 4)")
          .arg(Record)
          .arg(Seed().Material));
}

QString Marks(int A, int B, int C) {
  return Sql(QStringLiteral("select string_agg(ok, ' ' order by array_position(array[%1, %2, %3], id)) from "
                            "accounts_dep.smena where id in (%1, %2, %3)")
                 .arg(A)
                 .arg(B)
                 .arg(C));
}

QString Done() {
  return Sql(QStringLiteral("select done from mnf_proc_tech.tp_operation where app_spec_id = %1 and operation_id = %2")
                 .arg(Seed().Line, Seed().Op1));
}

class AcceptTest : public ProductionTest {};
}  // namespace

TEST_F(AcceptTest, EachShiftAcceptsOnlyRecordsWithMaterialAndOnlyWithTheRight) {
  for (int shift = 1; shift <= 4; ++shift) {
    SCOPED_TRACE(shift);
    const QDate day(2027, 2, 10 + shift);
    const int a = SeedRecord(shift, day, 5, 4);
    const int b = SeedRecord(shift, day, 6, 4);
    const int c = SeedRecord(shift, day, 7, 3);
    GiveMaterial(a);
    GiveMaterial(c);
    const int doneBefore = Done().toInt();

    // An ordinary login enters records but cannot accept them.
    LoginAs("ivanov");
    ShowProduction([&] {
      ChooseShiftAndDay(shift, day);
      EXPECT_TRUE(Driver->IsEnabled(Form45->Button1));
      EXPECT_FALSE(Driver->IsEnabled(Form45->Button5));
      EXPECT_FALSE(Driver->IsEnabled(Form45->Button6));
      Driver->Click(Form45->Button5);
      Driver->Click(Form45->Button6);
      Driver->Click(Form45->Button4);
    });
    EXPECT_EQ(Marks(a, b, c), "no no no");

    // The master accepts: the two selected rows (one without material), then all, then one by a double click.
    LoginAs("morvel");
    ShowProduction([&] {
      ChooseShiftAndDay(shift, day);
      EXPECT_FALSE(Driver->IsEnabled(Form45->Button1));
      EXPECT_FALSE(Driver->IsEnabled(Form45->Button3));
      EXPECT_TRUE(Driver->IsEnabled(Form45->Button5));
      EXPECT_EQ(TForm45::ShiftQuery(shift)->RecordCount(), 3);
      for (int id : {a, b}) {
        GoToRecord(id);
        Form45->DBGrid2->SelectedRows()->SetCurrentRowSelected(true);
      }
      Driver->ExpectMessageBox(NoMaterialText({b}), QStringLiteral("Ошибка"), IDOK);
      Driver->Click(Form45->Button5);
      EXPECT_EQ(Marks(a, b, c), "ok no no");
      Form45->DBGrid2->SelectedRows()->Clear();

      Driver->ExpectMessageBox(NoMaterialText({b}), QStringLiteral("Ошибка"), IDOK);
      Driver->Click(Form45->Button6);
      EXPECT_EQ(Marks(a, b, c), "ok no ok");

      GiveMaterial(b);
      GoToRecord(b);
      Driver->DblClick(Form45->DBGrid2);
      EXPECT_EQ(Marks(a, b, c), "ok ok ok");
      // Accepting everything again finds nothing left to do.
      Driver->Click(Form45->Button6);
      if (shift == 1) {
        // The "OK" column in view: accepted marks in green.
        Form45->DBGrid2->SetLeftCol(7);
        EXPECT_TRUE(Driver->SavePng(Form45, QDir::temp().filePath("kez_production_accepted.png")));
        Form45->DBGrid2->SetLeftCol(1);
        // Title clicks sort descending first, then ascending; "Часы" does not sort.
        TADOQuery* list = TForm45::ShiftQuery(shift);
        list->SetSort(String());
        // Each a click of the mouse on the column's title.
        TDBGridEh* grid = Form45->DBGrid2;
        const auto click = [&](Integer column) {
          Driver->ClickAt(grid, TitlePoint(grid, column));
          Driver->ProcessEvents(5);
        };
        // The workers read off the grid top down against the server's ORDER BY over the day's records.
        const auto workers = [&](const char* Order) {
          return Sql(QStringLiteral("select p.s_caption from accounts_dep.smena s join cmn_contractor.person p on "
                                    "p.id = s.w_id where s.smena = 1 and s.data = date '%1' and s.ok <> 'ta' "
                                    "order by p.s_caption %2")
                         .arg(day.toString(Qt::ISODate), QString::fromLatin1(Order)))
              .split(u'\n', Qt::SkipEmptyParts);
        };
        click(0);
        EXPECT_EQ(list->Sort(), "fio DESC, id ASC");
        Driver->KeyClick(grid, VK_HOME, TShiftState{ssCtrl});
        EXPECT_EQ(DrawnColumnTexts(grid, 0), workers("desc"));
        click(0);
        EXPECT_EQ(list->Sort(), "fio, id ASC");
        Driver->KeyClick(grid, VK_HOME, TShiftState{ssCtrl});
        EXPECT_EQ(DrawnColumnTexts(grid, 0), workers("asc"));
        click(5);
        EXPECT_EQ(list->Sort(), "fio, id ASC");
        click(12);
        EXPECT_EQ(list->Sort(), "id_doc DESC, marka, fio, id ASC");
        grid->SetLeftCol(1);
        list->SetSort(String());
      }
      Driver->Click(Form45->Button4);
    });
    EXPECT_EQ(Done().toInt() - doneBefore, 6) << "each accepted record counts once on its line";

    // An accepted record is neither deleted nor opened for a change.
    LoginAs("sys");
    ShowProduction([&] {
      ChooseShiftAndDay(shift, day);
      GoToRecord(a);
      Driver->Click(Form45->Button3);
      Driver->Click(Form45->Button4);
    });
    EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.smena where id = %1").arg(a)), "1");
    EXPECT_EQ(TimeSheetMismatches(), "");
  }
}

TEST_F(AcceptTest, TheViewerOnlyViews) {
  LoginAs("econom");
  ShowProduction([&] {
    for (TControl* c : std::initializer_list<TControl*>{Form45->Button1, Form45->Button2, Form45->Button3,
                                                       Form45->Button5, Form45->Button6, Form45->Button8,
                                                       Form45->DBGrid2, Form45->DateT, Form45->RadioButton2,
                                                       Form45->CBox1})
      EXPECT_FALSE(Driver->IsEnabled(c)) << c->Name().toStdString();
    EXPECT_TRUE(Driver->IsEnabled(Form45->Button4));
    // The list of the day is shown.
    EXPECT_TRUE(DataModule6->Smena1->Active());
    Driver->Click(Form45->Button1);
    // The month's time sheet is looked at, never rebuilt.
    ClickInto(Form45->Button7, [&] {
      EXPECT_FALSE(Driver->IsEnabled(Form19->Button1)) << "\"Перестроить\"";
      Driver->Click(Form19->Button4);
    });
    Driver->Click(Form45->Button4);
  });
  // Nor could the login change a record behind the buttons' back: the server refuses it.
  try {
    DataModule6->cmd_all->SetCommandText(QStringLiteral("update accounts_dep.smena set time = time where id = 1"));
    DataModule6->cmd_all->Execute();
    ADD_FAILURE() << "the viewer changed a record";
  } catch (const EOleException& E) {
    EXPECT_EQ(E.SqlState, "42501");
  }
  LoginAs("sys");
  ShowProduction([&] {
    ClickInto(Form45->Button7, [&] {
      EXPECT_TRUE(Driver->IsEnabled(Form19->Button1)) << "\"Перестроить\"";
      Driver->Click(Form19->Button4);
    });
    Driver->Click(Form45->Button4);
  });
}
