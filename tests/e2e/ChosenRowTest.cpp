// The record the user selects is the one an action takes, on the real program: in "Производство > Табель" a row
// below the first is selected with the mouse, "Удалить" is answered "Нет" and then, asked again, "Да"; psql reads
// back that the selected record went and every other record of the day stayed.
#include <X11/keysym.h>

#include <QDate>
#include <QStringList>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
class ChosenRowTest : public TE2ETest {
 protected:
  // Waits for a window in front other than Behind (a question box over it).
  TWindow WaitQuestion(const QString& Behind) {
    TDesktop& d = *Desktop();
    TWindow question;
    TDesktop::WaitFor(
        [&] {
          question = d.Active();
          return question.Valid() && question.Title != Behind;
        },
        20000);
    return question.Valid() && question.Title != Behind ? question : TWindow();
  }
  void Back(const QString& Title) {
    EXPECT_TRUE(WaitForm(Title, QString()).Valid()) << "not back in " << Title.toStdString();
  }
};

// Workers of the day's records; by name the list shows Петров (10) eighth.
const int Workers[] = {16, 9, 15, 5, 6, 12, 13, 10, 8};
}  // namespace

TEST_F(ChosenRowTest, DeleteAfterNoTakesTheSelectedRecordAndNoOtherOne) {
  REQUIRE_DESKTOP();
  TDesktop& d = *Desktop();
  // The production form opens on today in shift 1: the day holds these records only.
  const QString today = QDate::currentDate().toString(Qt::ISODate);
  Sql(QStringLiteral("delete from accounts_dep.smena where smena = 1 and data = '%1'").arg(today));
  const QString op =
      Sql("select o.id || '|' || o.id_inventory_items from mnf_operation.operation o order by o.id limit 1");
  ASSERT_FALSE(op.isEmpty());
  QStringList ids;
  for (int w : Workers)
    ids << Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time) "
                              "values ('%1', 1, %2, %3, %4, 3.5, 2, 8) returning id")
                   .arg(today)
                   .arg(w)
                   .arg(op.section(u'|', 1), op.section(u'|', 0)));
  // The list's order (its query's): the eighth row.
  const QString day = QStringLiteral(
                          "select string_agg(s.id::text, ',' order by ii.marka, p.s_caption, s.id) from "
                          "accounts_dep.smena s join cmn_contractor.person p on p.id = s.w_id join "
                          "cmn_inventory_items.inventory_items ii on ii.id = s.i_id where s.smena = 1 and "
                          "s.data = '%1'")
                          .arg(today);
  const QStringList shown = Sql(day).split(u',');
  ASSERT_EQ(shown.size(), 9);
  const QString chosen = shown[7];
  ASSERT_EQ(Sql("select w_id from accounts_dep.smena where id = " + chosen).toStdString(), "10");

  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  const QString production = QStringLiteral("KEZ.ERP (Сервер:*");
  ChooseMenu(2, 2);
  const TFormWindow form = WaitForm(production, QStringLiteral("TForm45"));
  ASSERT_TRUE(form.Valid());
  d.Click(GridRow(form, QStringLiteral("DBGrid2"), 7));
  Picture(form.Window, QStringLiteral("chosen-row-selected"));

  // "Нет": nothing goes.
  ClickCaption(form, QStringLiteral("Удалить"));
  TWindow question = WaitQuestion(form.Window.Title);
  ASSERT_TRUE(question.Valid()) << "no question before deleting";
  Picture(question, QStringLiteral("chosen-row-question"));
  d.Key(XK_Escape);
  Back(production);
  EXPECT_EQ(Sql(day).toStdString(), shown.join(u',').toStdString());
  Picture(form.Window, QStringLiteral("chosen-row-after-no"));

  // Asked again, "Да": the selected record goes, every other one stays.
  ClickCaption(form, QStringLiteral("Удалить"));
  question = WaitQuestion(form.Window.Title);
  ASSERT_TRUE(question.Valid()) << "no question before deleting";
  d.Key(XK_Return);
  Back(production);
  QStringList rest = shown;
  rest.removeAll(chosen);
  EXPECT_EQ(WaitSql(day, rest.join(u',')).toStdString(), rest.join(u',').toStdString())
      << "the selected record was " << chosen.toStdString();
  Picture(form.Window, QStringLiteral("chosen-row-deleted"));

  ClickCaption(form, QStringLiteral("Выход"));
  Back(QStringLiteral("KEZ.ERP"));
  d.Key(XK_Escape);
  ExpectCleanEnd();
  Sql(QStringLiteral("delete from accounts_dep.smena where smena = 1 and data = '%1'").arg(today));
}
