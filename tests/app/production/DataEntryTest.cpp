// Shift entry without traps: a record needs its hours and a quantity the time-keeper typed or confirmed, values the
// schema refuses are refused before sending and name their box, the brigade picker chooses on Enter, and the entry
// shows the record's operation, its material buttons and money with two decimals; the quantity box takes only a
// number it can hold.
#include <QClipboard>
#include <QDate>
#include <QDir>
#include <QGuiApplication>

#include "app/main/KezErp.h"
#include "app/shared/RefDataForms.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/refdata/WorkerDialog.h"
#include "app/production/MaterialDialog.h"
#include "app/production/ProductionForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/GridCells.h"
#include "tests/app/production/ProductionFixture.h"

using Production::Seed;
using Production::Shown;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
const QString Error = QStringLiteral("Ошибка");
const QString Filled = QStringLiteral("Все поля должны быть заполнены!");
const QString Hours = QStringLiteral("«Время»: часов в смене должно быть от 0 до 24.");

class DataEntryTest : public ProductionTest {};
}  // namespace

TEST_F(DataEntryTest, ARecordNeedsItsHoursAndAQuantityTypedOrConfirmed) {
  const QDate day(2027, 5, 4);
  const QString before = Sql("select count(*) from accounts_dep.smena");
  const QString rest = Sql("select (cnt - done)::int from mnf_app.app_spec where id = " + Seed().Line2);
  int record = 0;
  ShowProduction([&] {
    ChooseShiftAndDay(3, day);
    ClickInto(Form45->Button1, [&] {
      TForm11* d = Form11;
      PickLineAndWorker(Seed().Line2, Kuznetsov);
      EXPECT_EQ(d->Edit3->Text(), rest) << "the line's rest is offered";
      // "Время" emptied and left stays empty; the record is incomplete.
      TypeInto(d->Edit6, QString());
      Driver->Focus(d->Edit4);
      EXPECT_EQ(d->Edit6->Text(), QString());
      Driver->ExpectMessageBox(Filled, Error, IDOK);
      Driver->Click(d->Button1);
      // Hours the shift cannot have, and more defects than pieces: refused before sending, naming the box with
      // the rule the server keeps.
      TypeInto(d->Edit6, "25");
      Driver->ExpectMessageBox(Hours, Error, IDOK);
      Driver->Click(d->Button1);
      // 0 hours is a record of its own (a worker's second one of the day, whose hours the first holds).
      TypeInto(d->Edit6, "0");
      TypeInto(d->Edit4, QString::number(rest.toInt() + 1));
      Driver->ExpectMessageBox(QStringLiteral("«Брак» не может быть больше, чем «Кол-во»."), Error, IDOK);
      Driver->Click(d->Button1);
      TypeInto(d->Edit4, "0");
      // The offered rest untouched: the time-keeper is asked; No stores nothing.
      Driver->ExpectMessageBox(QStringLiteral("«Кол-во» не изменено: %1 — весь остаток строки заявки. Записать это "
                                              "количество?")
                                   .arg(rest),
                               QStringLiteral("Запрос"), IDNO);
      Driver->Click(d->Button1);
      EXPECT_EQ(d->RecordId, 0);
      EXPECT_EQ(Sql("select count(*) from accounts_dep.smena"), before);
      // What the time-keeper types is stored, without the question even where it is the rest offered.
      TypeInto(d->Edit3, rest);
      Driver->Click(d->Button1);
      record = d->RecordId;
      Driver->Click(d->Button2);
    });
    Driver->Click(Form45->Button4);
  });
  ASSERT_GT(record, 0);
  EXPECT_EQ(Sql(QStringLiteral("select concat_ws('|', kol_vo, brak, time) from accounts_dep.smena where id = %1")
                    .arg(record)),
            rest + "|0|0");
  EXPECT_EQ(TimeSheetMismatches(), "");
}

// The shift's bounds themselves are hours a record may have: 24 and 0 typed are stored as typed.
TEST_F(DataEntryTest, TheBoundsOfTheShiftsHoursAreTaken) {
  std::vector<int> records;
  ShowProduction([&] {
    ChooseShiftAndDay(3, QDate(2027, 5, 4));
    for (const char* hours : {"24", "0"}) records.push_back(AddRecord(Kuznetsov, "1", hours));
    Driver->Click(Form45->Button4);
  });
  ASSERT_EQ(records.size(), 2u);
  for (int r : records) ASSERT_GT(r, 0);
  EXPECT_EQ(Sql(QStringLiteral("select string_agg(time::text, '|' order by id) from accounts_dep.smena where id in "
                               "(%1, %2)").arg(records[0]).arg(records[1])),
            "24|0");
  EXPECT_EQ(TimeSheetMismatches(), "");
}

TEST_F(DataEntryTest, ARefusalOfTheServerSaysWhatIsWrongUnderError) {
  // What still reaches the server: a CHECK names its box, a rule of the schema speaks in its own words.
  const QString record = Sql(
      QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok, "
                     "id_doc, id_doc_item, id_gds_use) values (5, %1, %2, 3.5, 2, 0, date '2027-05-10', 3, 8, 'no', "
                     "%3, %4, %1) returning id")
          .arg(Seed().Product, Seed().Op1, Seed().Doc, Seed().Line));
  struct TCase {
    QString Statement, Text;
  };
  const TCase cases[] = {
      {"update accounts_dep.smena set time = 25 where id = " + record, Hours},
      {"update accounts_dep.smena set brak = 3 where id = " + record,
       QStringLiteral("«Брак» не может быть больше, чем «Кол-во».")},
      {"select accounts_dep.smena__accept_row_hwo(" + record + ")", QStringLiteral("Не заведен расход ТМЦ!")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement.toStdString());
    Driver->ExpectMessageBox(c.Text, Error, IDOK);
    try {
      RefData::ExecuteChange(c.Statement);
      ADD_FAILURE() << "the server took it";
    } catch (...) {
      Application->HandleException(nullptr);
    }
  }
  EXPECT_EQ(Sql("select concat_ws('|', time, brak, ok) from accounts_dep.smena where id = " + record), "8|0|no");
  Sql("delete from accounts_dep.smena where id = " + record);
}

// The same refusals reached the way a time-keeper meets them: values typed into the entry dialog that it lets
// through and the server refuses, "Запись" clicked, the message read, the database left as it was. The server's
// refusal comes first on the record itself, then on the time-sheet cell written after it in the same transaction,
// so that a record whose cell the server refused must not stay behind.
TEST_F(DataEntryTest, ARefusalTheDialogMeetsOnTheServerLeavesNothingWritten) {
  const QDate day(2027, 5, 12);
  const QString refusedRecord = QStringLiteral("Смена 12.05.2027 закрыта для записей");
  const QString refusedCell = QStringLiteral("Табель за май 2027 закрыт");
  Sql(QStringLiteral("create or replace function public.kez_test_refuse_record() returns trigger language plpgsql as "
                     "$$ begin if new.data = date '2027-05-12' and new.time = 23 then raise exception '%1'; end if; "
                     "return new; end $$;"
                     "create trigger kez_test_refuse_record before insert on accounts_dep.smena for each row execute "
                     "function public.kez_test_refuse_record();"
                     "create or replace function public.kez_test_refuse_cell() returns trigger language plpgsql as "
                     "$$ begin raise exception '%2'; end $$;"
                     "create trigger kez_test_refuse_cell before insert or update on accounts_dep.h_tabel for each "
                     "row execute function public.kez_test_refuse_cell();")
          .arg(refusedRecord, refusedCell));
  const auto dropTriggers = [] {
    Sql("drop trigger if exists kez_test_refuse_record on accounts_dep.smena;"
        "drop trigger if exists kez_test_refuse_cell on accounts_dep.h_tabel");
  };
  const QString records = QStringLiteral("select count(*) from accounts_dep.smena where data = date '2027-05-12'");
  const QString sheet = QStringLiteral("select count(*) from accounts_dep.h_tabel");
  const QString sheetBefore = Sql(sheet);
  int record = 0;
  ShowProduction([&] {
    ChooseShiftAndDay(3, day);
    ClickInto(Form45->Button1, [&] {
      TForm11* d = Form11;
      PickLineAndWorker(Seed().Line2, Kuznetsov);
      TypeInto(d->Edit3, "3");
      // 23 hours the dialog takes; the server refuses the record.
      TypeInto(d->Edit6, "23");
      Driver->ExpectMessageBox(refusedRecord, Error, IDOK);
      Driver->Click(d->Button1);
      EXPECT_EQ(d->RecordId, 0);
      EXPECT_EQ(Sql(records), "0");
      EXPECT_TRUE(d->Visible()) << "the dialog closed on a refusal";
      EXPECT_EQ(d->Edit6->Text(), QStringLiteral("23")) << "the typed hours were lost";
      // 8 hours: the record goes in, the time-sheet cell after it is refused, and the record goes too.
      TypeInto(d->Edit6, "8");
      Driver->ExpectMessageBox(refusedCell, Error, IDOK);
      Driver->Click(d->Button1);
      EXPECT_EQ(d->RecordId, 0);
      EXPECT_EQ(Sql(records), "0") << "a record stayed whose time-sheet cell the server refused";
      EXPECT_EQ(Sql(sheet), sheetBefore);
      // Once the server takes them, the same "Запись" stores the record once, with its cell.
      Sql("drop trigger kez_test_refuse_cell on accounts_dep.h_tabel");
      Driver->Click(d->Button1);
      record = d->RecordId;
      Driver->Click(d->Button2);
    });
    Driver->Click(Form45->Button4);
  });
  dropTriggers();
  ASSERT_GT(record, 0);
  EXPECT_EQ(Sql(records), "1");
  EXPECT_EQ(Sql(QStringLiteral("select concat_ws('|', kol_vo, time) from accounts_dep.smena where id = %1").arg(record)),
            "3|8");
  EXPECT_EQ(TimeSheetMismatches(), "");
}

TEST_F(DataEntryTest, EnterInTheBrigadePickerChoosesTheWorker) {
  int record = 0;
  // Outlives the test: the guard below may run after it.
  const auto addDialogShown = std::make_shared<bool>(false);
  ShowProduction([&] {
    ChooseShiftAndDay(3, QDate(2027, 5, 5));
    ClickInto(Form45->Button1, [&] {
      record = EnterRecord(Seed().Line2, Ivanov, "2", "8");
      ASSERT_GT(record, 0);
      ClickInto(Form11->Button7, [&] {
        TypeInto(Form5->Edit1, Smirnov);
        // Should Enter open the new-worker dialog, it is closed again and the test fails below.
        Driver->Later(3000, [addDialogShown] {
          if (Form2->Visible()) {
            *addDialogShown = true;
            Form2->Close();
            Form5->Close();
          }
        });
        Driver->KeyClick(Form5->Edit1, VK_RETURN);
      });
      EXPECT_FALSE(Form5->Visible());
      EXPECT_EQ(Form11->fio_smena_gds->RecordCount(), 1);
      Driver->Click(Form11->Button2);
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_FALSE(*addDialogShown) << "Enter opened \"Заведение данных нового работника\"";
  EXPECT_EQ(Sql(QStringLiteral("select string_agg(id_person::text, ',') from accounts_dep.person_temp where "
                               "id_smena = %1")
                    .arg(record)),
            "7");
}

TEST_F(DataEntryTest, TheBrigadeTakesEachOtherWorkerOnceAndSaysWhyNot) {
  int record = 0;
  QString brigade;
  ShowProduction([&] {
    ChooseShiftAndDay(3, QDate(2027, 5, 8));
    ClickInto(Form45->Button1, [&] {
      TForm11* d = Form11;
      record = EnterRecord(Seed().Line, Ivanov, "2", "8");
      ASSERT_GT(record, 0);
      const auto addToBrigade = [&](const QString& Worker) {
        ClickInto(d->Button7, [&] {
          TypeInto(Form5->Edit1, Worker);
          Driver->Click(Form5->Button2);
        });
        // The box keeps the record's worker, and so does the record.
        EXPECT_EQ(d->Edit1->Text(), Ivanov);
        EXPECT_EQ(d->WorkerId, 5);
      };
      addToBrigade(Smirnov);
      Driver->ExpectMessageBox(QStringLiteral("«%1» уже есть в бригаде этой позиции.").arg(Smirnov), Error, IDOK);
      addToBrigade(Smirnov);
      Driver->ExpectMessageBox(
          QStringLiteral("«%1» — работник самой позиции: в её бригаду его не добавляют.").arg(Ivanov), Error, IDOK);
      addToBrigade(Ivanov);
      addToBrigade(Kuznetsov);
      EXPECT_EQ(d->fio_smena_gds->RecordCount(), 2);
      brigade = Sql(QStringLiteral("select string_agg(id_person::text, ',' order by id_person) from "
                                   "accounts_dep.person_temp where id_smena = %1")
                        .arg(record));
      Driver->Click(d->Button2);
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(brigade, "6,7");
  EXPECT_EQ(Sql(QStringLiteral("select w_id from accounts_dep.smena where id = %1").arg(record)), "5");
}

TEST_F(DataEntryTest, TheEntryShowsTheOperationTheMaterialButtonsAndMoney) {
  const QString operation =
      Sql("select ot.s_caption from mnf_operation.operation o join mnf_operation.operation_type "
          "ot on ot.id = o.id_type where o.id = " +
          Seed().Op1);
  int record = 0;
  ShowProduction([&] {
    ChooseShiftAndDay(3, QDate(2027, 5, 6));
    TForm11* d = Form11;
    ClickInto(Form45->Button1, [&] {
      EXPECT_EQ(d->Button5->Caption(), QStringLiteral("Расход ТМЦ"));
      EXPECT_FALSE(Driver->IsEnabled(d->Button10));
      // The mode's buttons name what the first box picks: a request, or a product.
      EXPECT_EQ(d->Label13->Caption(), QStringLiteral("Продукция"));
      Driver->Click(d->RG1->Buttons(0));
      EXPECT_EQ(d->Label13->Caption(), QStringLiteral("Заявка"));
      Driver->Click(d->RG1->Buttons(1));
      EXPECT_EQ(d->Label13->Caption(), QStringLiteral("Продукция"));
      record = EnterRecord(Seed().Line, Smirnov, "3", "7");
      ASSERT_GT(record, 0);
      // "Расход ТМЦ" adds a material row once the record is stored; the grid's own "Добавить" stays off.
      EXPECT_TRUE(Driver->IsEnabled(d->Button5));
      EXPECT_FALSE(Driver->IsEnabled(d->Button10));
      ClickInto(d->Button5, [&] {
        EXPECT_EQ(Form24->Caption(), QStringLiteral("Материал"));
        Driver->Click(Form24->Button2);
      });
      Driver->Click(d->Button2);
    });
    GoToRecord(record);
    // The record's mark "OK" in the list: bold, red while it is not accepted.
    {
      Integer ok = 0;
      while (Form45->DBGrid2->Columns()->Items(ok)->FieldName() != u"ok") ++ok;
      Form45->DBGrid2->SetLeftCol(Form45->DBGrid2->DataToRawColumn(ok));  // scrolled into view, as a user does
      const std::vector<TDrawnFont> marks = DrawnColumnFonts(Form45->DBGrid2, ok);
      EXPECT_EQ(marks.size(), size_t(Form45->DBGrid2->DataSource()->DataSet()->RecordCount()));
      for (const TDrawnFont& m : marks) {
        EXPECT_TRUE(m.Bold);
        EXPECT_EQ(m.Color, clRed);
      }
    }
    ClickInto(Form45->Button2, [&] {
      EXPECT_EQ(d->Label10->Caption(), QString::number(record));
      EXPECT_EQ(Shown(d->DBText1), operation);
      EXPECT_TRUE(Driver->IsEnabled(d->Button5));
      EXPECT_FALSE(Driver->IsEnabled(d->Button10));
      EXPECT_EQ(d->Edit8->Text(), QStringLiteral("3,50"));
      EXPECT_EQ(d->Edit5->Text(), QStringLiteral("10,50"));
      EXPECT_TRUE(Driver->SavePng(d, QDir::temp().filePath("kez_shift_entry_edit.png")));
      Driver->Click(d->Button2);
    });
    GoToRecord(record);
    Driver->WhileModal([&] {
      EXPECT_EQ(Shown(d->DBText1), operation);
      EXPECT_FALSE(Driver->IsEnabled(d->Button10)) << "viewing adds nothing";
      Driver->Click(d->Button2);
    });
    Driver->DblClick(Form45->DBGrid2);
    // A new record after them shows no record number.
    ClickInto(Form45->Button1, [&] {
      EXPECT_EQ(d->Label10->Caption(), QString());
      Driver->Click(d->Button2);
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(TimeSheetMismatches(), "");
}

TEST_F(DataEntryTest, TheQuantityBoxTakesOnlyANumberItCanHold) {
  ShowProduction([&] {
    ChooseShiftAndDay(3, QDate(2027, 5, 7));
    ClickInto(Form45->Button1, [&] {
      TForm11* d = Form11;
      PickLineAndWorker(Seed().Line2, Kuznetsov);
      TypeInto(d->Edit3, "12");
      auto paste = [&](const QString& text) {
        QGuiApplication::clipboard()->setText(text);
        Driver->KeyClick(d->Edit3, 'V', TShiftState() << ssCtrl);
      };
      // Refused, as a letter typed is: the text pasted stays in view, refused, and the box holds no number (never
      // the 12 it had, which a save would store in place of what the user pasted).
      for (const char* text : {"1.234,5", "1e309", "99999999999999999999999999999", "-3", "2,34567", "abc"}) {
        SCOPED_TRACE(text);
        paste(QString::fromLatin1(text));
        EXPECT_EQ(d->Edit3->Text(), QString::fromLatin1(text));
        EXPECT_TRUE(d->Edit3->TextRefused());
        EXPECT_TRUE(VarIsNull(d->Edit3->Value()));
      }
      EXPECT_TRUE(Driver->SavePng(d, QDir::temp().filePath("kez_shift_entry_quantity.png")));
      // A number that reads one way is taken, grouped by spaces or with a full stop for the decimal point.
      paste(QStringLiteral("1 234,5"));
      EXPECT_EQ(RefData::EditNumber(d->Edit3), 1234.5);
      paste(QStringLiteral("2.5"));
      EXPECT_EQ(d->Edit3->Text(), QStringLiteral("2,5"));
      EXPECT_EQ(RefData::EditNumber(d->Edit3), 2.5);
      Driver->Click(d->Button2);
    });
    Driver->Click(Form45->Button4);
  });
}
