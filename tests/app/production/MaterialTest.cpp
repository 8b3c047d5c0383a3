// Material use of a new record against the routing's norm and against the free and reserved rest, its deletion,
// and the brigade: members added and removed, then the record divided among them; the view of a record shows its
// brigade and changes none.
#include <QDate>
#include <QDir>

#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/production/MaterialDialog.h"
#include "app/production/ProductionForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/production/ProductionFixture.h"

using Production::Seed;
using Production::Shown;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
const QString Error = QStringLiteral("Ошибка");
const QString Request = QStringLiteral("Запрос");
const QString MaterialName = QStringLiteral("Лист пробный 2 мм");
const QString OverNorm =
    QStringLiteral("Расход ТМЦ не может быть больше остатка по партии! Расходовать весь остаток по партии?");
const QString OverRest = QStringLiteral("Расход ТМЦ не может быть больше партии! Расходовать весь остаток по партии?");

QString Uses(int Record) {
  return Sql(QStringLiteral("select coalesce(string_agg(f_qty_use::text, ' ' order by id), '') from "
                            "accounts_dep.smena_gds_use where id_smena = %1")
                 .arg(Record));
}

// The stock of the material such that Free kg are neither used nor reserved.
void SetFreeRest(const QString& Free) {
  Sql(QStringLiteral("update stk_stocks.stock set count = %2 + 1.5 + (select coalesce(sum(f_qty_use), 0) from "
                     "accounts_dep.smena_gds_use where id_gds_use = %1) where id_ii = %1")
          .arg(Seed().Material, Free));
}

class MaterialTest : public ProductionTest {
 protected:
  // "Button5" of the entry dialog, with InDialog while the material dialog is up.
  void InMaterialDialog(std::function<void()> InDialog) { ClickInto(Form11->Button5, std::move(InDialog)); }
};
}  // namespace

TEST_F(MaterialTest, UseIsHeldToTheNormAndToTheRest) {
  const QDate day(2027, 3, 2);
  int first = 0, second = 0;
  // Free 99 kg besides what other records used and the 1.5 kg reserved for the second line.
  SetFreeRest("99");
  ShowProduction([&] {
    ChooseShiftAndDay(1, day);
    // 5 pieces at 2 kg each: a norm of 10 kg.
    ClickInto(Form45->Button1, [&] {
      first = EnterRecord(Seed().Line, Ivanov, "5", "8");
      ASSERT_GT(first, 0);
      EXPECT_TRUE(Driver->IsEnabled(Form11->Button5));
      InMaterialDialog([&] {
        Driver->ExpectMessageBox(QStringLiteral("Все поля должны быть заполнены!"), Error, IDOK);
        Driver->Click(Form24->Button1);
        PickFromLookup(Form24->LCB_id_gds_use, MaterialName);
        EXPECT_EQ(Form24->Edit7->Text(), "10");
        EXPECT_EQ(Shown(Form24->DBText1), QStringLiteral("Свободный остаток: 99 кг"));
        // A sign and a letter stay in view, refused: "Запись" names the box and stores nothing.
        TypeInto(Form24->Edit7, "-4x");
        EXPECT_EQ(Form24->Edit7->Text(), "-4x");
        Driver->ExpectMessageBox(
            QStringLiteral("«Расход»: «-4x» — это не число (дробную часть отделяют запятой, тысячи — пробелом)."),
            Error, IDOK);
        Driver->Click(Form24->Button1);
        EXPECT_EQ(Uses(first), "");
        TypeInto(Form24->Edit7, "4");
        Driver->Click(Form24->Button1);
      });
      EXPECT_EQ(Uses(first), "4");
      // 7 more would pass the norm: "No" stores nothing and keeps the dialog, "Yes" stores what the norm leaves.
      InMaterialDialog([&] {
        // The dialog opens empty again, not on the use just stored.
        EXPECT_EQ(Form24->LCB_id_gds_use->Text(), "");
        EXPECT_EQ(Form24->Edit7->Text(), "0");
        PickFromLookup(Form24->LCB_id_gds_use, MaterialName);
        EXPECT_EQ(Form24->Edit7->Text(), "6");
        TypeInto(Form24->Edit7, "7");
        Driver->ExpectMessageBox(OverNorm, Request, IDNO);
        Driver->Click(Form24->Button1);
        EXPECT_EQ(Uses(first), "4");
        EXPECT_TRUE(Form24->Visible());
        Driver->ExpectMessageBox(OverNorm, Request, IDYES);
        Driver->Click(Form24->Button1);
      });
      EXPECT_EQ(Uses(first), "4 6");
      EXPECT_EQ(Form11->smena_gds_use->FieldByName("f_qty_use")->AsFloat(), 6.0) << "the row just added is current";
      // Nothing is left of the norm.
      InMaterialDialog([&] {
        PickFromLookup(Form24->LCB_id_gds_use, MaterialName);
        EXPECT_EQ(Form24->Edit7->Text(), "0");
        Driver->ExpectMessageBox(QStringLiteral("Расход ТМЦ не может быть 0!"), Error, IDOK);
        Driver->Click(Form24->Button1);
        Driver->Click(Form24->Button2);
      });
      EXPECT_EQ(Uses(first), "4 6");
      EXPECT_EQ(Form11->smena_gds_use->FieldByName("f_qty_use")->AsFloat(), 6.0) << "nothing added: it stays";
      Driver->Click(Form11->Button2);
    });

    // Free 2 kg and 1.5 kg reserved for the second line: 5 kg is more than the rest, "Yes" takes the 3.5 kg.
    SetFreeRest("2");
    ClickInto(Form45->Button1, [&] {
      second = EnterRecord(Seed().Line2, Kuznetsov, "5", "8");
      InMaterialDialog([&] {
        PickFromLookup(Form24->LCB_id_gds_use, MaterialName);
        EXPECT_EQ(Shown(Form24->DBText1), QStringLiteral("Свободный остаток: 2 кг"));
        EXPECT_EQ(Shown(Form24->DBText2), QStringLiteral("Резерв: 1,5 кг"));
        TypeInto(Form24->Edit7, "5");
        Driver->ExpectMessageBox(OverRest, Request, IDYES);
        Driver->Click(Form24->Button1);
      });
      Driver->Click(Form11->Button2);
    });
    EXPECT_EQ(Uses(second), "3.5");

    // Deleting a material row of a stored record asks first.
    GoToRecord(first);
    ClickInto(Form45->Button2, [&] {
      EXPECT_EQ(Form11->smena_gds_use->RecordCount(), 2);
      Driver->ExpectMessageBox(QStringLiteral("Удалить расход ТМЦ?"), QStringLiteral("Удаление"), IDNO);
      Driver->Click(Form11->Button6);
      EXPECT_EQ(Uses(first), "4 6");
      Driver->ExpectMessageBox(QStringLiteral("Удалить расход ТМЦ?"), QStringLiteral("Удаление"), IDYES);
      Driver->Click(Form11->Button6);
      EXPECT_EQ(Form11->smena_gds_use->RecordCount(), 1);
      Driver->Click(Form11->Button2);
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(Uses(first).split(u' ').size(), 1);
}

TEST_F(MaterialTest, BrigadeMembersAreAddedRemovedAndShareTheRecord) {
  const QDate day(2027, 3, 9);
  int record = 0;
  ShowProduction([&] {
    ChooseShiftAndDay(2, day);
    ClickInto(Form45->Button1, [&] {
      record = EnterRecord(Seed().Line, Ivanov, "10", "8");
      ASSERT_GT(record, 0);
      EXPECT_FALSE(Driver->IsEnabled(Form11->Button1)) << "a stored new record is not stored twice";
      EXPECT_TRUE(Driver->IsEnabled(Form11->Button9));
      Sql(QStringLiteral("insert into accounts_dep.smena_gds_use (id_smena, id_gds_use, f_qty_use) values (%1, %2, 20)")
              .arg(record)
              .arg(Seed().Material));
      for (const QString& member : {Kuznetsov, Smirnov})
        ClickInto(Form11->Button7, [&] {
          TypeInto(Form5->Edit1, member);
          Driver->Click(Form5->Button2);
        });
      EXPECT_EQ(Form11->fio_smena_gds->RecordCount(), 2);
      const QString png = QDir::temp().filePath(QStringLiteral("kez_shift_entry_brigade.png"));
      EXPECT_TRUE(Driver->SavePng(Form11, png));
      // "Удалить" of the brigade removes the chosen member after a question, never a material row.
      ASSERT_TRUE(Form11->fio_smena_gds->Locate("s_caption", Smirnov, TLocateOptions()));
      Driver->ExpectMessageBox(QStringLiteral("Удалить работника из бригады?"), QStringLiteral("Удаление"), IDYES);
      Driver->Click(Form11->Button8);
      EXPECT_EQ(Form11->fio_smena_gds->RecordCount(), 1);
      EXPECT_EQ(Uses(record), "20");
      // "Сохранить" divides the record among the worker and the brigade and closes the dialog.
      Driver->Click(Form11->Button9);
    });
    Driver->Click(Form45->Button4);
  });
  EXPECT_EQ(Sql(QStringLiteral("select string_agg(concat_ws(' ', w_id, kol_vo, time), ', ' order by w_id) from "
                               "accounts_dep.smena where data = '2027-03-09' and smena = 2 and id_doc_item = %1")
                    .arg(Seed().Line)),
            "5 5 8, 6 5 8");
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.person_temp where id_smena = %1").arg(record)), "0");
  EXPECT_EQ(Sql("select d9 from accounts_dep.h_tabel where w_id = 6 and smena = 2 and year = 2027 and month = 3"), "8");
  EXPECT_EQ(TimeSheetMismatches(), "");
}

// The view of a record (a double click in the list, from the main menu's Производство > Табель) changes nothing,
// its brigade included: the brigade a new record was left with ("Выход" before "Сохранить") shows there as stored,
// and the brigade's "Добавить", "Удалить" and "Сохранить" are off, also after a new record's dialog had them on.
TEST_F(MaterialTest, TheViewOfARecordShowsItsBrigadeAndChangesNone) {
  const QDate day(2027, 3, 10);
  int record = 0;
  const auto brigade = [&] {
    return Sql(QStringLiteral("select coalesce(string_agg(id_person::text, ',' order by id_person), '') from "
                              "accounts_dep.person_temp where id_smena = %1")
                   .arg(record));
  };
  bool viewed = false;
  Driver->WhileModal([&] {
    Driver->WhileModal([&] {
      ChooseShiftAndDay(2, day);
      ClickInto(Form45->Button1, [&] {
        record = EnterRecord(Seed().Line, Ivanov, "10", "8");
        EXPECT_TRUE(Driver->IsEnabled(Form11->Button7));
        ClickInto(Form11->Button7, [&] {
          TypeInto(Form5->Edit1, Kuznetsov);
          Driver->Click(Form5->Button2);
        });
        Driver->Click(Form11->Button2);
      });
      EXPECT_EQ(brigade(), "6");
      GoToRecord(record);
      Driver->WhileModal([&] {
        viewed = true;
        TForm11* d = Form11;
        EXPECT_EQ(d->Caption(), QStringLiteral("Просмотр данных о позиции"));
        EXPECT_TRUE(d->fio_smena_gds->Active() && d->fio_smena_gds->RecordCount() == 1) << "the brigade is not shown";
        if (RefData::HasRows(d->fio_smena_gds)) {
          EXPECT_EQ(RefData::TrimmedField(d->fio_smena_gds, QStringLiteral("s_caption")), Kuznetsov);
        }
        for (TButton* b : {d->Button7, d->Button8, d->Button9})
          EXPECT_FALSE(Driver->IsEnabled(b)) << b->Name().toStdString() << " of the brigade in the view";
        Driver->Click(d->Button2);
      });
      Driver->DblClick(Form45->DBGrid2);
      Driver->Click(Form45->Button4);
    });
    Driver->ChooseMenu(Form1, QStringLiteral("Производство|Табель"));
    Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
  });
  Form1->ShowModal();
  EXPECT_TRUE(viewed);
  ASSERT_GT(record, 0);
  EXPECT_EQ(brigade(), "6");
  Sql(QStringLiteral("delete from accounts_dep.person_temp where id_smena = %1").arg(record));
  EXPECT_EQ(TimeSheetMismatches(), "");
}
