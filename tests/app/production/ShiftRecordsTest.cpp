// The production form and the shift-record entry in each shift: adding, changing (also moving a record to another
// day), viewing and deleting records, each followed by a recomputation of the time sheet from the records.
#include <QDate>
#include <QDir>

#include "app/main/KezErp.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/production/ProductionFixture.h"

using Production::Seed;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
const QString Error = QStringLiteral("Ошибка");
const QString DeleteQuestion = QStringLiteral("Удалить позицию из списка?");

QString Row(int Id) {
  return Sql(QStringLiteral("select concat_ws('|', w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok, "
                            "id_doc, id_doc_item, id_gds_use, vvod::date = current_date) from accounts_dep.smena "
                            "where id = %1")
                 .arg(Id));
}

QString Cell(const QString& Worker, int Shift, const QDate& Day) {
  return Sql(QStringLiteral("select d%1 from accounts_dep.h_tabel where w_id = %2 and smena = %3 and year = %4 and "
                            "month = %5")
                 .arg(Day.day())
                 .arg(Worker)
                 .arg(Shift)
                 .arg(Day.year())
                 .arg(Day.month()));
}

class ShiftRecordsTest : public ProductionTest {};
}  // namespace

TEST_F(ShiftRecordsTest, EachShiftAddsChangesMovesAndDeletesWithTheTimeSheetInStep) {
  struct TCase {
    int Shift;
    QDate Day, MovedTo;
    QString Worker, WorkerId;
  };
  // Late days of a month, and a move across the month's end.
  const TCase cases[] = {
      {1, QDate(2027, 1, 13), QDate(2027, 1, 14), Ivanov, "5"},
      {2, QDate(2027, 1, 20), QDate(2027, 1, 29), Kuznetsov, "6"},
      {3, QDate(2027, 1, 27), QDate(2027, 1, 30), Smirnov, "7"},
      {4, QDate(2027, 1, 31), QDate(2027, 2, 1), Ivanov, "5"},
  };
  const TForm45* f = Form45;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Shift);
    const QString day = c.Day.toString(Qt::ISODate);
    ShowProduction([&] {
      ChooseShiftAndDay(c.Shift, c.Day);
      EXPECT_EQ(f->ShiftNo, c.Shift);
      EXPECT_EQ(f->DBGrid2->DataSource(), f->ShiftSource(c.Shift));
      EXPECT_EQ(f->CBox1->Checked(), c.Day.dayOfWeek() >= 6) << "Saturdays and Sundays are marked days off";
      TADOQuery* list = TForm45::ShiftQuery(c.Shift);

      int a = 0;
      ClickInto(f->Button1, [&] {
        EXPECT_EQ(Form11->Caption(), QStringLiteral("Заведение новой позиции (11)"));
        a = EnterRecord(Seed().Line, c.Worker, "5", "8");
        // Item, operation and price come from the picked line and its first open operation.
        EXPECT_EQ(Driver->CaptionOf(Form11->Label10), QString::number(a));
        EXPECT_EQ(Form11->Edit8->Text(), "3,50");
        EXPECT_EQ(Form11->Edit5->Text(), "17,50");
        Driver->Click(Form11->Button2);
      });
      ASSERT_GT(a, 0);
      EXPECT_EQ(Row(a), QStringLiteral("%1|%2|%3|3.5|5|0|%4|%5|8|no|%6|%7|%2|t")
                            .arg(c.WorkerId, Seed().Product, Seed().Op1, day)
                            .arg(c.Shift)
                            .arg(Seed().Doc, Seed().Line));
      EXPECT_EQ(Cell(c.WorkerId, c.Shift, c.Day), "8");
      // A second record of the same day: the cell holds the sum, not the last record's hours.
      const int b = AddRecord(c.Worker, "1,5", "3");
      EXPECT_EQ(Sql(QStringLiteral("select kol_vo from accounts_dep.smena where id = %1").arg(b)), "1.5");
      EXPECT_EQ(Cell(c.WorkerId, c.Shift, c.Day), "11");
      EXPECT_EQ(list->RecordCount(), 2);
      EXPECT_EQ(TimeSheetMismatches(), "");
      if (c.Shift == 1) {
        EXPECT_TRUE(Driver->SavePng(Form45, QDir::temp().filePath("kez_production_form.png")));
      }

      // Change b: fewer hours on another day, then a second store after the list lost it. The entry time stays.
      Sql(QStringLiteral("update accounts_dep.smena set vvod = timestamp '2020-01-02 08:00', id_gds_use = %2 "
                         "where id = %1")
              .arg(b)
              .arg(Seed().Material));
      // That was another session: the list is read again (as "Обновить" does), so that the dialog shows the record
      // as it is stored now; a dialog over the older reading would refuse its save.
      TForm45::ReopenKeepingSort(list);
      GoToRecord(b);
      ClickInto(f->Button2, [&] {
        EXPECT_EQ(Form11->Caption(), QStringLiteral("Изменение данных о позиции (11)"));
        EXPECT_EQ(Form11->Edit3->Text(), "1,5");
        EXPECT_EQ(Form11->Edit6->Text(), "3");
        EXPECT_EQ(Form11->Label10->Caption(), QString::number(b));
        EXPECT_FALSE(Form11->RG1->Visible());
        EXPECT_EQ(Form11->RequiredQty, 101.5) << "what the line still needs plus the record's own quantity";
        EXPECT_EQ(Form11->LCB_id_doc->Text(),
                  Sql(QStringLiteral("select format('Заявка № %1 от 05.01.2027')").arg(Seed().Doc)));
        TypeInto(Form11->Edit6, "6");
        if (c.Shift == 1) {
          EXPECT_TRUE(Driver->SavePng(Form11, QDir::temp().filePath("kez_shift_entry.png")));
        }
        Form11->DTimeP->SetValue(Variant(EncodeDate(Word(c.MovedTo.year()), Word(c.MovedTo.month()), Word(c.MovedTo.day()))));
        Driver->Click(Form11->Button1);
        EXPECT_EQ(list->RecordCount(), 1) << "the record left the day's list";
        TypeInto(Form11->Edit3, "2");
        Driver->Click(Form11->Button1);
        Driver->Click(Form11->Button2);
      });
      EXPECT_TRUE(Form11->RG1->Visible());
      EXPECT_EQ(Sql(QStringLiteral("select concat_ws('|', data, time, kol_vo, vvod, id_gds_use) from "
                                   "accounts_dep.smena where id = %1")
                        .arg(b)),
                c.MovedTo.toString(Qt::ISODate) + QStringLiteral("|6|2|2020-01-02 08:00:00|") + Seed().Material);
      EXPECT_EQ(Row(a).section(u'|', 4, 8), QStringLiteral("5|0|%1|%2|8").arg(day).arg(c.Shift))
          << "the store never reaches the row the list stands on";
      EXPECT_EQ(Cell(c.WorkerId, c.Shift, c.Day), "8") << "the old cell is written again";
      EXPECT_EQ(Cell(c.WorkerId, c.Shift, c.MovedTo), "6");
      EXPECT_EQ(TimeSheetMismatches(), "");

      // Viewing changes nothing and leaves the dialog as it was.
      GoToRecord(a);
      Driver->WhileModal([&] {
        EXPECT_EQ(Form11->Caption(), QStringLiteral("Просмотр данных о позиции"));
        EXPECT_FALSE(Driver->IsEnabled(Form11->Button1));
        EXPECT_EQ(Form11->Edit1->Text(), c.Worker);
        EXPECT_EQ(Form11->Edit6->Text(), "8");
        Driver->Click(Form11->Button2);
      });
      Driver->DblClick(f->DBGrid2);
      EXPECT_TRUE(Form11->Button1->Enabled());
      // "Добавить" after a view offers the products and lines of the requests again, not the viewed record's.
      ClickInto(f->Button1, [&] {
        PickLineAndWorker(Seed().Line, c.Worker);
        Driver->Click(Form11->Button2);
      });

      // Delete: "No" keeps everything; "Yes" deletes the record and empties its cell.
      GoToRecord(a);
      Driver->ExpectMessageBox(DeleteQuestion, QStringLiteral("Удаление"), IDNO);
      Driver->Click(f->Button3);
      EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.smena where id = %1").arg(a)), "1");
      GoToRecord(a);
      Driver->ExpectMessageBox(DeleteQuestion, QStringLiteral("Удаление"), IDYES);
      Driver->Click(f->Button3);
      EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.smena where id = %1").arg(a)), "0");
      EXPECT_EQ(Cell(c.WorkerId, c.Shift, c.Day), "0");
      EXPECT_EQ(Cell(c.WorkerId, c.Shift, c.MovedTo), "6") << "the worker's other days keep their hours";
      EXPECT_EQ(list->RecordCount(), 0);
      EXPECT_EQ(TimeSheetMismatches(), "");
      Driver->Click(f->Button4);
    });
  }
}

TEST_F(ShiftRecordsTest, IncompleteOrExcessiveEntriesStoreNothing) {
  const QString before = Sql("select count(*) from accounts_dep.smena");
  ShowProduction([&] {
    ChooseShiftAndDay(2, QDate(2027, 1, 18));
    ClickInto(Form45->Button1, [&] {
      Driver->ExpectMessageBox(QStringLiteral("Все поля должны быть заполнены!"), Error, IDOK);
      Driver->Click(Form11->Button1);
      // More than the line still needs.
      Driver->ExpectMessageBox(QStringLiteral("Количество изделий не может быть больше требуемого!"), Error, IDOK);
      EXPECT_EQ(EnterRecord(Seed().Line, Smirnov, "101", "8"), 0);
      // A second separator, a sign, a fraction of an hour or a defect is never made into another number: the text
      // stays as typed and the box refuses it.
      for (const auto& [box, typed] :
           {std::pair{Form11->Edit3, "1,2,3"}, {Form11->Edit6, "-2,5"}, {Form11->Edit4, "1.5"}}) {
        TypeInto(box, typed);
        EXPECT_EQ(box->Text(), typed);
        EXPECT_TRUE(box->TextRefused()) << typed;
        EXPECT_TRUE(box->Value().IsNull()) << typed;
      }
      TypeInto(Form11->Edit4, "0");
      EXPECT_FALSE(Form11->Edit4->TextRefused());
      // Hours the server does not take: refused before sending, naming the box.
      TypeInto(Form11->Edit3, "2");
      TypeInto(Form11->Edit6, "25");
      Driver->ExpectMessageBox(QStringLiteral("«Время»: часов в смене должно быть от 0 до 24."), Error, IDOK);
      Driver->Click(Form11->Button1);
      EXPECT_EQ(Form11->RecordId, 0);
      Driver->Click(Form11->Button2);
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from accounts_dep.smena"), before);
  EXPECT_EQ(TimeSheetMismatches(), "");
}
