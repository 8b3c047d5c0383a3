// Dialog traps: a dialog reopened after "Отмена" takes typing into its first box, a worker's full name that does not
// fit its column is refused naming the box (one that fills it exactly is stored, and the list comes back on it), a
// routing header left incomplete is named as not saved, and a routing header counts as saved only once the server
// took it.
#include "app/refdata/WorkerDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/DepartmentDialog.h"
#include "app/refdata/RoutingEditorForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace {
const QString Error = QStringLiteral("Ошибка");
const QString SaveQuestion = QStringLiteral("Сохранить изменения?");
const QString SaveCaption = QStringLiteral("Сохраннение");

class DialogTrapsTest : public RefDataTest {
 protected:
  void TearDown() override {
    ResetList(Form3);
    RefDataTest::TearDown();
  }
};
}  // namespace

TEST_F(DialogTrapsTest, AReopenedDialogTakesTypingIntoItsFirstBox) {
  ShowWindow(Form30, DataModule6->department, [&] {
    ASSERT_TRUE(DataModule6->department->Locate("s_caption", QStringLiteral("Производство"), TLocateOptions()));
    ClickInto(Form30->Button2, [&] { Driver->Click(Form31->Button2); });
    ClickInto(Form30->Button2, [&] {
      EXPECT_EQ(Form31->ActiveControl(), Form31->Edit1);
      // The box comes with its text selected, so typing replaces the name.
      Driver->Type(QStringLiteral("Цех"));
      EXPECT_EQ(Form31->Edit1->Text(), QStringLiteral("Цех"));
      Driver->Click(Form31->Button2);
    });
    Driver->Click(Form30->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from cmn_department.department where s_caption = 'Производство'"), "1");
}

TEST_F(DialogTrapsTest, AFullNameLongerThanItsColumnIsRefusedNamingTheBox) {
  const QString people = Sql("select count(*) from cmn_contractor.person");
  const QString most =
      Sql("select character_maximum_length from information_schema.columns where table_schema = "
          "'cmn_contractor' and table_name = 'person' and column_name = 's_caption'");
  ResetList(Form5);
  QString current;
  ShowWindow(Form5, DataModule6->workers, [&] {
    ClickInto(Form5->Button1, [&] {
      EXPECT_EQ(Form2->Caption(), QStringLiteral("Заведение данных нового работника"));
      TypeInto(Form2->Edit1, QString(60, u'Ф'));
      TypeInto(Form2->Edit2, QString(200, u'И'));
      TypeInto(Form2->Edit3, QString(40, u'О'));
      Driver->ChooseItem(Form2->LCB_department, QStringLiteral("Участок гибки"));
      Driver->ChooseItem(Form2->LCB_staffpos, QStringLiteral("Гибщик"));
      Driver->ChooseItem(Form2->LCB_roles, QStringLiteral("Рабочий"));
      Driver->ExpectMessageBox(QStringLiteral("ФИО длиннее %1 символов: сократите «Имя».").arg(most), Error, IDOK);
      Driver->Click(Form2->Button1);
      EXPECT_TRUE(Form2->Visible());
      EXPECT_EQ(Form2->ActiveControl(), Form2->Edit2);
      // Shortened to the column's length exactly (the parts and the two spaces between them), it fits and is
      // stored whole.
      TypeInto(Form2->Edit2, QString(most.toInt() - 60 - 40 - 2, u'И'));
      Driver->Click(Form2->Button1);
    });
    // The list comes back on the worker added.
    current = Form5->List()->FieldByName("id")->AsString();
    Driver->Click(Form5->Button4);
  });
  EXPECT_EQ(current, Sql("select id from cmn_contractor.person where s_first_name like 'ИИИ%'"));
  EXPECT_EQ(Sql("select count(*) from cmn_contractor.person"), QString::number(people.toInt() + 1));
  EXPECT_EQ(Sql("select length(s_caption) from cmn_contractor.person where s_first_name like 'ИИИ%'"), most);
  Sql("delete from cmn_contractor.person where s_first_name like 'ИИИ%'");
}

TEST_F(DialogTrapsTest, LeavingARoutingWithAnIncompleteHeaderSaysWhyNothingWasSaved) {
  const QString routings = Sql("select count(*) from mnf_proc_tech.proc_tech");
  ShowWindow(Form4, DataModule6->proc_tech, [&] {
    ClickInto(Form4->Button1, [&] {
      TypeInto(Form33->Edit3, QStringLiteral("ТП без изделия"));
      Driver->ExpectMessageBox(QStringLiteral("Все поля должны быть заполнены."), Error, IDOK);
      Driver->Click(Form33->Button4);
    });
    Driver->Click(Form4->Button4);
  });
  EXPECT_EQ(Sql("select count(*) from mnf_proc_tech.proc_tech"), routings);
}

// The routing editor's total price: a routing's own sum when changed, none for a new routing, also right after
// another routing was shown.
TEST_F(DialogTrapsTest, ANewRoutingShowsNoPriceOfTheRoutingSeenBefore) {
  const QString priced = Sql("select id_proc_tech from mnf_operation.operation group by 1 having sum(price) > 0 order "
                             "by 1 limit 1");
  const auto shown = [] {
    TField* f = Form33->DBText1->Field();
    return f ? f->DisplayText() : QString();
  };
  QString seen, fresh;
  ShowWindow(Form4, DataModule6->proc_tech, [&] {
    ASSERT_TRUE(DataModule6->proc_tech->Locate("id", priced.toInt(), TLocateOptions()));
    ClickInto(Form4->Button2, [&] {
      seen = shown();
      Driver->Click(Form33->Button4);
    });
    ClickInto(Form4->Button1, [&] {
      fresh = shown();
      Driver->Click(Form33->Button4);
    });
    Driver->Click(Form4->Button4);
  });
  EXPECT_EQ(seen.toStdString(), Sql("select to_char(sum(price), 'FM999990.00') from mnf_operation.operation where "
                                    "id_proc_tech = " + priced).replace(u'.', u',').toStdString());
  EXPECT_EQ(fresh, QString());
}

TEST_F(DialogTrapsTest, ARoutingHeaderIsSavedOnlyOnceTheServerTookIt) {
  const QString name = QStringLiteral("ТП отказ сервера");
  // The server refuses new routings for a while, in the schema's manner.
  Sql("create or replace function public.kez_test_refuse() returns trigger language plpgsql as $$ begin raise "
      "exception 'Техпроцесс временно не принимается'; end $$");
  Sql("create trigger kez_test_refuse before insert on mnf_proc_tech.proc_tech for each row execute function "
      "public.kez_test_refuse()");
  const QString refusal = QStringLiteral("Техпроцесс временно не принимается");
  ShowWindow(Form4, DataModule6->proc_tech, [&] {
    ClickInto(Form4->Button1, [&] {
      for (auto [button, marka] : {std::pair{Form33->Button5, QStringLiteral("Опора монтажная ОМ-12")},
                                   std::pair{Form33->Button7, QStringLiteral("Лист х/к 2,0 мм 08пс")}})
        ClickInto(button, [&] {
          TypeInto(Form3->Edit1, marka);
          ASSERT_TRUE(DataModule6->inventory_items->Locate("marka", marka, TLocateOptions()));
          Driver->Click(Form3->Button2);
        });
      TypeInto(Form33->Edit3, name);
      // "Сохранить" refused: the header stays unsaved.
      Driver->ExpectMessageBox(SaveQuestion, SaveCaption, IDYES);
      Driver->ExpectMessageBox(refusal, Error, IDOK);
      Driver->Click(Form33->Button6);
      EXPECT_EQ(Form33->RoutingId, 0);
      // "Выход" still asks; refused again, the editor stays open with its input.
      Driver->ExpectMessageBox(SaveQuestion, SaveCaption, IDYES);
      Driver->ExpectMessageBox(refusal, Error, IDOK);
      Driver->Click(Form33->Button4);
      EXPECT_TRUE(Form33->Visible());
      EXPECT_EQ(Form33->Edit3->Text(), name);
      // Once the server takes it again, "Выход" saves it.
      Sql("drop trigger kez_test_refuse on mnf_proc_tech.proc_tech");
      Driver->ExpectMessageBox(SaveQuestion, SaveCaption, IDYES);
      Driver->Click(Form33->Button4);
    });
    Driver->Click(Form4->Button4);
  });
  Sql("drop trigger if exists kez_test_refuse on mnf_proc_tech.proc_tech");
  EXPECT_EQ(Sql(QStringLiteral("select id_inventory_items || ' ' || id_gds from mnf_proc_tech.proc_tech where "
                               "s_caption = %1")
                    .arg(Lit(name))),
            QStringLiteral("28 3"));
  Sql(QStringLiteral("delete from mnf_proc_tech.proc_tech where s_caption = %1").arg(Lit(name)));
}
