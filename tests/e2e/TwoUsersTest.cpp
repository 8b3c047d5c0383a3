// Two users at one record, on the real program: two kez-erp processes on one desktop and one database, both with
// the same shift record open for a change. The first saves; the second, whose dialog still shows what it read, is
// told that another user changed the record and is not let overwrite it: "Нет" keeps what was typed, "Да" shows the
// record as stored, and a save after that goes through. psql reads back what is stored after each step.
#include <X11/keysym.h>

#include <QDate>
#include <QScopeGuard>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
class TwoUsersTest : public TE2ETest {
 protected:
  // Производство > Табель, the record in the list's row Row selected, "Изменить": the record's dialog.
  void OpenForChange(int Row, TFormWindow& Production, TFormWindow& Dialog) {
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(2, 2));
    Production = WaitForm(ProductionTitle, QStringLiteral("TForm45"));
    ASSERT_TRUE(Production.Valid());
    Desktop()->Click(GridRow(Production, QStringLiteral("DBGrid2"), Row));
    ClickCaption(Production, QStringLiteral("Изменить"));
    Dialog = WaitForm(DialogTitle, QStringLiteral("TForm11"));
    ASSERT_TRUE(Dialog.Valid());
  }
  // Waits for the box that says the record was changed meanwhile, checks what it says and pictures it over the
  // dialog as Name.
  void ExpectChangedBox(const TFormWindow& Dialog, const QString& Name) {
    const TFormWindow box = WaitForm(QStringLiteral("Запись изменена"), QString());
    ASSERT_TRUE(box.Valid()) << "no box tells that another user changed the record";
    TWindow both = Dialog.Window;
    both.Client = Dialog.Window.Client.united(box.Window.Client);
    Picture(both, Name);
    const QString text = BoxText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("Запись изменил другой пользователь"))) << text.toStdString();
  }
  void Back(const QString& Title) {
    EXPECT_TRUE(WaitForm(Title, QString()).Valid()) << "not back in " << Title.toStdString();
  }

  const QString ProductionTitle = QStringLiteral("KEZ.ERP (Сервер:*");
  const QString DialogTitle = QStringLiteral("Изменение данных о позиции (11)");
};
}  // namespace

TEST_F(TwoUsersTest, NeitherOverwritesTheOthersSave) {
  REQUIRE_DESKTOP();
  TDesktop& d = *Desktop();
  // The production form opens on today in shift 1: a record of the day there, of a request line like the demo
  // data's records (the day may hold records accepted earlier, which stay).
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  const QString record =
      Sql(QStringLiteral(
              "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, id_doc, id_doc_item, "
              "id_gds_use) select '%1', 1, 10, s.i_id, s.o_id, s.cena, 1, 8, s.id_doc, s.id_doc_item, s.id_gds_use "
              "from accounts_dep.smena s join mnf_app.app_spec a on a.id = s.id_doc_item where a.cnt >= a.done "
              "order by s.id limit 1 returning id")
              .arg(today));
  ASSERT_FALSE(record.isEmpty());
  const QString timeSheet = QStringLiteral("select accounts_dep.h_tabel_set_day(10, 1, '%1')").arg(today);
  Sql(timeSheet);
  const auto cleanUp = qScopeGuard([&] {
    Sql(QStringLiteral("delete from accounts_dep.smena where id = ") + record);
    Sql(timeSheet);
  });
  const QString hours = QStringLiteral("select time from accounts_dep.smena where id = ") + record;
  // Its row in the list (the list's order, its query's).
  const int row = Sql(QStringLiteral("select n - 1 from (select s.id, row_number() over (order by ii.marka, "
                                     "p.s_caption, s.id) n from accounts_dep.smena s join cmn_contractor.person p on "
                                     "p.id = s.w_id join cmn_inventory_items.inventory_items ii on ii.id = s.i_id "
                                     "where s.smena = 1 and s.data = '%1') x where id = %2")
                          .arg(today, record))
                      .toInt();

  // Two users log in, each at a program of their own.
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  TClient& a = *Client;
  ASSERT_NO_FATAL_FAILURE(Use(a));
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  ASSERT_NO_FATAL_FAILURE(StartSecondProgram());
  TClient& b = *Second;
  ASSERT_NO_FATAL_FAILURE(Use(b));
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));

  // Both open the record for a change; both read 8 hours.
  TFormWindow productionA, dialogA, productionB, dialogB;
  ASSERT_NO_FATAL_FAILURE(Use(a));
  ASSERT_NO_FATAL_FAILURE(OpenForChange(row, productionA, dialogA));
  EXPECT_EQ(CopyBox(dialogA, QStringLiteral("Edit6")), QStringLiteral("8"));
  ASSERT_NO_FATAL_FAILURE(Use(b));
  ASSERT_NO_FATAL_FAILURE(OpenForChange(row, productionB, dialogB));
  EXPECT_EQ(CopyBox(dialogB, QStringLiteral("Edit6")), QStringLiteral("8"));

  // A saves 6 hours and leaves the dialog.
  ASSERT_NO_FATAL_FAILURE(Use(a));
  ASSERT_TRUE(WaitForm(DialogTitle, QString()).Valid());
  TypeIntoBox(dialogA, QStringLiteral("Edit6"), QStringLiteral("6"));
  ClickCaption(dialogA, QStringLiteral("Запись"));
  EXPECT_EQ(WaitSql(hours, QStringLiteral("6")), QStringLiteral("6"));
  Back(DialogTitle);
  ClickCaption(dialogA, QStringLiteral("Выход"));
  Back(ProductionTitle);

  // B, whose dialog still shows 8, types 5: the save is refused with a box.
  ASSERT_NO_FATAL_FAILURE(Use(b));
  ASSERT_TRUE(WaitForm(DialogTitle, QString()).Valid());
  EXPECT_EQ(CopyBox(dialogB, QStringLiteral("Edit6")), QStringLiteral("8"));
  TypeIntoBox(dialogB, QStringLiteral("Edit6"), QStringLiteral("5"));
  ClickCaption(dialogB, QStringLiteral("Запись"));
  ASSERT_NO_FATAL_FAILURE(ExpectChangedBox(dialogB, QStringLiteral("two-users-changed")));
  // "Нет" (the box's Esc): what B typed stays in the dialog, A's hours stay stored.
  d.Key(XK_Escape);
  Back(DialogTitle);
  EXPECT_EQ(Sql(hours), QStringLiteral("6"));
  EXPECT_EQ(CopyBox(dialogB, QStringLiteral("Edit6")), QStringLiteral("5"));
  Picture(dialogB.Window, QStringLiteral("two-users-kept"));

  // Asked again, "Да": the dialog shows the record as stored; a save after that goes through.
  ClickCaption(dialogB, QStringLiteral("Запись"));
  ASSERT_NO_FATAL_FAILURE(ExpectChangedBox(dialogB, QStringLiteral("two-users-changed-again")));
  d.Key(XK_Return);
  Back(DialogTitle);
  EXPECT_EQ(CopyBox(dialogB, QStringLiteral("Edit6")), QStringLiteral("6"));
  Picture(dialogB.Window, QStringLiteral("two-users-reloaded"));
  EXPECT_EQ(Sql(hours), QStringLiteral("6"));
  TypeIntoBox(dialogB, QStringLiteral("Edit6"), QStringLiteral("5"));
  ClickCaption(dialogB, QStringLiteral("Запись"));
  EXPECT_EQ(WaitSql(hours, QStringLiteral("5")), QStringLiteral("5"));
  Back(DialogTitle);

  // Both leave.
  ClickCaption(dialogB, QStringLiteral("Выход"));
  Back(ProductionTitle);
  ClickCaption(productionB, QStringLiteral("Выход"));
  Back(QStringLiteral("KEZ.ERP"));
  d.Key(XK_Escape);
  ASSERT_NO_FATAL_FAILURE(ExpectCleanEnd());
  ASSERT_NO_FATAL_FAILURE(Use(a));
  Back(ProductionTitle);
  ClickCaption(productionA, QStringLiteral("Выход"));
  Back(QStringLiteral("KEZ.ERP"));
  d.Key(XK_Escape);
  ExpectCleanEnd();
}
