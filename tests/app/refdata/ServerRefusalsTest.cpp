// What the user reads when the server refuses a change, how long a text the boxes take, and the description
// columns of the lists.
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QAbstractButton>
#include <QMessageBox>
#include <cstdio>
#include <functional>
#include <stdexcept>

#include "app/main/KezErp.h"
#include "app/refdata/PositionsForm.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/DepartmentDialog.h"
#include "app/shared/MainDataModule.h"
#include "app/refdata/OperationsForm.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace {
const QString InUse =
    QStringLiteral("Запись используется в других данных и поэтому не может быть удалена или изменена.");

// The tests share one helper. A modal error box holds up the call that opened it, so its details
// can only be read by work queued beforehand, which then runs while the box is open.
class ServerRefusalsTest : public RefDataTest {
 protected:
  // Once the program's error box is up: its details are kept and the box is closed.
  void TakeErrorBox(QString& Details) {
    // The callback holds Details by reference, so the caller's string has to live until the box
    // has been closed.
    Driver->Later(20, [this, &Details] {
      // The driver matches the box with its expectation first and leaves it open.
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The driver records a box as its title, a colon and what follows. Requiring that entry
      // keeps this poll from closing the box before the driver has matched it.
      const bool seen = !Driver->SeenBoxes().isEmpty() && Driver->SeenBoxes().last().startsWith(ProgramName + u':');
      if (!box || box->windowTitle() != ProgramName || !seen) {
        // Later runs its callback once, so each early look queues another 20 ms on. A confirmation
        // box with another title, such as "Удаление", is passed over in this way.
        TakeErrorBox(Details);
        return;
      }
      // The details are copied before the click, because the box may be gone once it is dismissed.
      Details = box->detailedText();
      box->button(QMessageBox::Ok)->click();
    });
  }
};
}  // namespace

TEST_F(ServerRefusalsTest, RefusedDeleteOfARowInUseSaysSoInRussianWithTheServersWordsInTheDetails) {
  // Picks the lowest-numbered department that some position refers to, leaving out id 0, so the
  // delete is bound to break the foreign key.
  const QString used =
      Sql("select d.s_caption from cmn_department.department d where d.id <> 0 and exists (select 1 from "
          "hrms_staffpos.staffpos s where s.id_department = d.id) order by d.id limit 1");
  ASSERT_FALSE(used.isEmpty());
  QString details;
  ShowWindow(Form30, DataModule6->department, [&] {
    ASSERT_TRUE(DataModule6->department->Locate("s_caption", used, TLocateOptions()));
    // Everything is queued before the click on Button3, in the order the boxes appear: the
    // question is answered with yes, then the refusal is matched but, with 0 as its answer, left
    // open for TakeErrorBox.
    Driver->ExpectMessageBox(QStringLiteral("Удалить строку?"), QStringLiteral("Удаление"), IDYES);
    Driver->ExpectMessageBox(InUse, ProgramName, 0);
    TakeErrorBox(details);
    Driver->Click(Form30->Button3);
    // The list stays as it was, on the same row.
    EXPECT_EQ(Field(DataModule6->department, "s_caption"), used);
    Driver->Click(Form30->Button4);
  });
  EXPECT_NE(details.indexOf(QStringLiteral("foreign key")), -1) << details.toStdString();
  // Asks the database itself, since the list could still show a row that the server had deleted.
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from cmn_department.department where s_caption = %1").arg(Lit(used))),
            "1");
}

TEST_F(ServerRefusalsTest, EveryKindOfRefusalHasItsRussianMessage) {
  // A schema the application's logins have no right to.
  Sql("CREATE SCHEMA IF NOT EXISTS kez_closed; CREATE TABLE IF NOT EXISTS kez_closed.t (id integer); "
      "REVOKE ALL ON SCHEMA kez_closed FROM PUBLIC");
  struct TCase {
    const char* Statement;
    QString Text;
    // A fragment is enough, as the full server text also carries names and values.
    const char* InDetails;  // a piece of the server's own text
  };
  // The first and third cases both break a foreign key, from opposite ends: deleting a parent
  // still in use, and inserting a child whose parent 999999 does not exist. They must get
  // different messages. The last case fits none of the specific kinds and gets the general text;
  // PostgreSQL resolves the table before the column, so its error names "nowhere".
  const TCase cases[] = {
      {"delete from cmn_department.department where id = 2", InUse, "foreign key"},
      {"insert into hrms_staffpos.staffpos (s_caption, id_department) values (repeat('я', 255), 1)",
       QStringLiteral("Текст длиннее, чем допускает поле базы данных."), "too long"},
      {"insert into hrms_staffpos.staffpos (s_caption, id_department) values ('x', 999999)",
       QStringLiteral("Выбранная связанная запись не найдена в базе данных (возможно, её удалили)."), "is not present"},
      {"delete from kez_closed.t",
       QStringLiteral("Недостаточно прав: вашей учётной записи это действие не разрешено. Обратитесь к "
                      "администратору."),
       "permission denied"},
      {"select nonsense from nowhere", QStringLiteral("Сервер базы данных отклонил действие."), "nowhere"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Statement);
    QString details;
    Driver->ExpectMessageBox(c.Text, ProgramName, 0);
    TakeErrorBox(details);
    try {
      RefData::ExecuteChange(QString::fromUtf8(c.Statement));
      ADD_FAILURE() << "the server took it";
    } catch (...) {
      // Only a null sender is passed, so the handler has to pick up the exception being handled.
      // The call therefore belongs inside the catch block.
      Application->HandleException(nullptr);
    }
    EXPECT_NE(details.indexOf(QString::fromLatin1(c.InDetails)), -1) << details.toStdString();
  }
  // Sql created the schema outside the statements under test, so it is removed here by hand; the
  // IF NOT EXISTS above lets a run start even if an earlier one left it behind.
  Sql("DROP SCHEMA kez_closed CASCADE");
}

TEST_F(ServerRefusalsTest, TextBoxesTakeNoMoreThanTheirColumnsHold) {
  ShowWindow(Form30, DataModule6->department, [&] {
    ClickInto(Form30->Button1, [&] {
      EXPECT_EQ(Form31->Edit1->MaxLength(), 254);
      EXPECT_EQ(Form31->Edit2->MaxLength(), 4000);
      // 300 typed letters must leave 254: the box cuts the input itself, before the server could
      // refuse it.
      TypeInto(Form31->Edit1, QString(300, u'ж'));
      EXPECT_EQ(Form31->Edit1->Text().size(), 254);
      Driver->Click(Form31->Button2);
    });
    Driver->Click(Form30->Button4);
  });
}

TEST_F(ServerRefusalsTest, DescriptionColumnsShowTheirText) {
  struct TCase {
    const char* Name;
    TRefListForm* List;
    TDBGridEh* Grid;
    TDataSet* Data;
    // Caption finds the row; Description is what its second column must then show.
    QString Caption, Description;
  };
  const TCase cases[] = {
      {"departments", Form30, Form30->DBGrid1, DataModule6->department, QStringLiteral("Производство"),
       QStringLiteral("Производственный цех")},
      {"positions", Form26, Form26->DBGrid1, DataModule6->staffpos, QStringLiteral("Мастер участка"),
       QStringLiteral("Приёмка сменных заданий")},
      {"operation types", Form8, Form8->DBGrid1, DataModule6->operation_type, QStringLiteral("Сварка"),
       QStringLiteral("Полуавтоматическая сварка в среде защитного газа")},
  };
  const QString png = qEnvironmentVariable("KEZ_PNG_DIR", QDir::tempPath()) + QStringLiteral("/kez_departments.png");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    ShowWindow(c.List, c.Data, [&] {
      ASSERT_TRUE(c.Data->Locate("s_caption", c.Caption, TLocateOptions()));
      // Columns count from 0, so this is the second one. Its field reads the current record, which
      // is why Locate comes first.
      TColumnEh* column = c.Grid->Columns()->Items(1);
      ASSERT_NE(column->Field(), nullptr);
      EXPECT_EQ(column->Field()->FieldName(), QStringLiteral("s_description"));
      EXPECT_EQ(column->Field()->DisplayText(), c.Description);
      if (c.List == Form30) {
        EXPECT_TRUE(Driver->SavePng(Form30, png));
      }
      Driver->Click(c.List->Button4);
    });
  }
  // A null image means that the file is absent or cannot be decoded, so this checks more than
  // SavePng's own result.
  EXPECT_FALSE(QImage(png).isNull());
  std::printf("departments list: %s\n", qPrintable(png));
}

TEST_F(ServerRefusalsTest, AnErrorOfAnyKindIsToldInWordsAndSoIsADisplayThatFails) {
  // Not the program's own errors: an exception of the standard library and one of no known kind.
  struct TCase {
    const char* What;
    std::function<void()> Throw;
    QString Text;
  };
  const TCase cases[] = {
      {"std::runtime_error", [] { throw std::runtime_error("обрыв потока"); },
       QStringLiteral("Внутренняя ошибка программы, действие не выполнено: обрыв потока.")},
      {"an int", [] { throw 42; },
       QStringLiteral("Внутренняя ошибка программы, действие не выполнено: исключение неизвестного типа.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    QString details;
    Driver->ExpectMessageBox(c.Text, ProgramName, 0);
    TakeErrorBox(details);
    try {
      c.Throw();
    } catch (...) {
      Application->HandleException(nullptr);
    }
    // Checked in every round, so a box that never came is reported under the case that caused it.
    EXPECT_TRUE(Driver->AllExpectationsMet());
  }
  // The program's display of errors fails itself: the error is told all the same, the failure in its details.
  const auto kept = Application->OnException;
  Application->OnException = [](TObject*, Exception*) { throw Exception(QStringLiteral("нет памяти для окна")); };
  QString details;
  // The box ends with a full stop that the thrown text lacks: the program completes the sentence.
  Driver->ExpectMessageBox(QStringLiteral("Файл отчёта не найден."), ProgramName, 0);
  TakeErrorBox(details);
  try {
    throw Exception(QStringLiteral("Файл отчёта не найден"));
  } catch (...) {
    Application->HandleException(nullptr);
  }
  Application->OnException = kept;
  EXPECT_TRUE(Driver->AllExpectationsMet());
  // Compared whole: the details hold the text thrown by the failing handler, not that of the
  // original error, which the box itself shows.
  EXPECT_EQ(details, QStringLiteral("Ошибку не удалось показать обычным образом: нет памяти для окна"));
}
