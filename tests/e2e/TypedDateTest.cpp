// A date typed as people type it, on the real program: the shift record's "Дата" typed key by key through the X
// server with full stops between day, month and year, stored as that day (and its time-sheet cell in that month).
#include <X11/keysym.h>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
class TypedDateTest : public TE2ETest {};
}  // namespace

TEST_F(TypedDateTest, ADateTypedWithFullStopsIsStoredAsThatDay) {
  TDesktop& d = *Desktop();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  const QString production = QStringLiteral("KEZ.ERP (Сервер:*");
  const QString entryTitle = QStringLiteral("Заведение новой позиции (11)");
  const QString lastRecord = QStringLiteral("select coalesce(max(id), 0) from accounts_dep.smena");
  const int before = Sql(lastRecord).toInt();

  ChooseMenu(2, 2);  // Производство > Табель
  const TFormWindow form = WaitForm(production, QStringLiteral("TForm45"));
  ASSERT_TRUE(form.Valid());
  ClickCaption(form, QStringLiteral("Добавить"));
  const TFormWindow entry = WaitForm(entryTitle, QStringLiteral("TForm11"));
  ASSERT_TRUE(entry.Valid());
  // The first product and its first request line, by the keys.
  ClickControl(entry, QStringLiteral("LCB_id_doc"));
  for (int box = 0; box < 2; ++box) {
    if (box == 1) d.Key(XK_Tab);
    d.Key(XK_Down, {XK_Alt_L});
    ASSERT_TRUE(d.WaitPopup(true)) << "the list does not drop down";
    d.Key(XK_Down);
    d.Key(XK_Return);
    ASSERT_TRUE(d.WaitPopup(false)) << "the list stays down";
  }
  ClickControl(entry, QStringLiteral("Button3"));
  ASSERT_TRUE(WaitForm(QStringLiteral("Список рабочих (5)"), QString()).Valid());
  d.Type(QStringLiteral("Иванов"));
  d.Key(XK_Return);
  ASSERT_TRUE(WaitForm(entryTitle, QString()).Valid());
  TypeIntoBox(entry, QStringLiteral("Edit3"), QStringLiteral("1"));
  TypeIntoBox(entry, QStringLiteral("Edit6"), QStringLiteral("8"));
  // Day, full stop, month, full stop, year: the full stop after "05" must not skip the month.
  TypeIntoBox(entry, QStringLiteral("DTimeP"), QStringLiteral("05.01.2027"));
  Picture(entry.Window, QStringLiteral("typed-date"));
  ClickCaption(entry, QStringLiteral("Запись"));
  TDesktop::WaitFor([&] { return Sql(lastRecord).toInt() > before; }, 20000);
  const QString record = Sql(lastRecord);
  ASSERT_GT(record.toInt(), before) << "no record stored";
  EXPECT_EQ(Sql(QStringLiteral("select data from accounts_dep.smena where id = ") + record),
            QStringLiteral("2027-01-05"));
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.h_tabel h join accounts_dep.smena s on "
                               "s.w_id = h.w_id and s.smena = h.smena where s.id = %1 and h.month = 1 and "
                               "h.year = 2027 and h.d5 >= 8")
                    .arg(record)),
            QStringLiteral("1"));
  ClickCaption(entry, QStringLiteral("Выход"));
  ASSERT_TRUE(WaitForm(production, QString()).Valid());
  ClickCaption(form, QStringLiteral("Выход"));
  ASSERT_TRUE(MainWindow().Valid());
  d.Key(XK_Escape);
  ExpectCleanEnd();
}
