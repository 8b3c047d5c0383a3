// A date typed as people type it, on the real program: the shift record's "Дата" typed key by key through the X
// server with full stops between day, month and year, stored as that day (and its time-sheet cell in that month);
// a date that does not exist (31.02) typed whole into the shift record, a receipt order, a request or a report
// period is refused with a message, nothing stored and no report run, and the day mended is taken.
#include <X11/keysym.h>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
// The helper below is shared by both the database-backed windows and the report window. For the
// former, a test takes the table's highest id beforehand, tries the bad date, calls the helper and
// expects the id unchanged; a mended date must then raise it.
class TypedDateTest : public TE2ETest {
 protected:
  // "Ошибка" comes up over Form and is closed with Enter; Form is the active window again.
  void Refused(const TFormWindow& Form, const QString& Title, const QString& PictureName) {
    // The assertions here end only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE;
    // without that a test would go on typing with the error box possibly still in front.
    const TFormWindow error = WaitForm(QStringLiteral("Ошибка"), QString());
    ASSERT_TRUE(error.Valid()) << "no refusal";
    Picture(error.Window, PictureName);
    Desktop()->Key(XK_Return);
    // The form must be in front again before its second picture, which shows it without the box,
    // holding what the refusal left in it.
    ASSERT_TRUE(WaitForm(Title, QString()).Valid());
    Picture(Form.Window, PictureName + QStringLiteral("-kept"));
  }
};
}  // namespace

TEST_F(TypedDateTest, ADateTypedWithFullStopsIsStoredAsThatDay) {
  TDesktop& d = *Desktop();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  const QString production = QStringLiteral("KEZ.ERP (Сервер:*");
  // On an empty table max(id) is null; coalesce makes it 0, so the first record stored still
  // counts as greater.
  const QString lastRecord = QStringLiteral("select coalesce(max(id), 0) from accounts_dep.smena");
  const int before = Sql(lastRecord).toInt();

  TFormWindow form, entry;
  // The 8 hours given here are what the time-sheet check further down looks for in the day's cell.
  ASSERT_NO_FATAL_FAILURE(OpenShiftEntry(form, entry, QStringLiteral("1"), QStringLiteral("8")));
  // Day, full stop, month, full stop, year: the full stop after "05" must not skip the month.
  TypeIntoBox(entry, QStringLiteral("DTimeP"), QStringLiteral("05.01.2027"));
  Picture(entry.Window, QStringLiteral("typed-date"));
  ClickCaption(entry, QStringLiteral("Запись"));
  // The click returns before the record is stored, so the highest id is polled for up to 20
  // seconds. The result is not used here: a timeout shows in the ASSERT_GT below.
  TDesktop::WaitFor([&] { return Sql(lastRecord).toInt() > before; }, 20000);
  const QString record = Sql(lastRecord);
  ASSERT_GT(record.toInt(), before) << "no record stored";
  // Day and month differ on purpose: 05.01.2027 must read back as 2027-01-05, while a swap of the
  // two would give 2027-05-01.
  EXPECT_EQ(Sql(QStringLiteral("select data from accounts_dep.smena where id = ") + record),
            QStringLiteral("2027-01-05"));
  // The sheet's row is found through the new record's own worker and shift. The cell may hold more
  // than this record's 8 hours, hence "at least"; the count must be exactly 1, so a missing row
  // and a doubled one both fail.
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.h_tabel h join accounts_dep.smena s on "
                               "s.w_id = h.w_id and s.smena = h.smena where s.id = %1 and h.month = 1 and "
                               "h.year = 2027 and h.d5 >= 8")
                    .arg(record)),
            QStringLiteral("1"));
  // Windows are left from the innermost outwards, each wait confirming the one beneath is in front
  // before the next click.
  ClickCaption(entry, QStringLiteral("Выход"));
  ASSERT_TRUE(WaitForm(production, QString()).Valid());
  ClickCaption(form, QStringLiteral("Выход"));
  ASSERT_TRUE(MainWindow().Valid());
  d.Key(XK_Escape);
  ExpectCleanEnd();
}

// One program run serves all the blocks, so each must end at the main window, where the next
// block's menu choice starts.
TEST_F(TypedDateTest, ADateThatDoesNotExistIsRefusedInEveryWindow) {
  TDesktop& d = *Desktop();
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));

  // The shift record.
  {
    const QString production = QStringLiteral("KEZ.ERP (Сервер:*");
    const QString entryTitle = QStringLiteral("Заведение новой позиции (11)");
    const QString last = QStringLiteral("select coalesce(max(id), 0) from accounts_dep.smena");
    const int before = Sql(last).toInt();
    TFormWindow form, entry;
    ASSERT_NO_FATAL_FAILURE(OpenShiftEntry(form, entry, QStringLiteral("1"), QStringLiteral("8")));
    // One date has a day past its month's end, the other is zero in every part. The dialog stays
    // open between rounds, so the second is typed over the first.
    for (const char* day : {"31.02.2027", "00.00.0000"}) {
      TypeIntoBox(entry, QStringLiteral("DTimeP"), QString::fromLatin1(day));
      ClickCaption(entry, QStringLiteral("Запись"));
      ASSERT_NO_FATAL_FAILURE(Refused(entry, entryTitle, QStringLiteral("shift-date-refused")));
      EXPECT_EQ(Sql(last).toInt(), before) << day << " stored";
    }
    // 2027 is not a leap year, so 28 February is the month's last day and must be accepted.
    TypeIntoBox(entry, QStringLiteral("DTimeP"), QStringLiteral("28.02.2027"));
    ClickCaption(entry, QStringLiteral("Запись"));
    TDesktop::WaitFor([&] { return Sql(last).toInt() > before; }, 20000);
    EXPECT_EQ(Sql(QStringLiteral("select data from accounts_dep.smena where id = ") + Sql(last)),
              QStringLiteral("2027-02-28"));
    ClickCaption(entry, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(production, QString()).Valid());
    ClickCaption(form, QStringLiteral("Выход"));
    ASSERT_TRUE(MainWindow().Valid());
  }
  // A receipt order.
  {
    const QString last = QStringLiteral("select coalesce(max(id), 0) from stk_stocks.stock_in");
    const int before = Sql(last).toInt();
    ChooseMenu(1, 0);
    const TFormWindow stock = WaitForm(QStringLiteral("Склад ТМЦ (36)"), QStringLiteral("TForm36"));
    ASSERT_TRUE(stock.Valid());
    ClickCaption(stock, QStringLiteral("Приход"));
    const TFormWindow orders = WaitForm(QStringLiteral("Приходные ордера (37)"), QStringLiteral("TForm37"));
    ASSERT_TRUE(orders.Valid());
    ClickCaption(orders, QStringLiteral("Добавить"));
    const QString title = QStringLiteral("Ведение приходных ордеров");
    const TFormWindow order = WaitForm(title, QStringLiteral("TForm39"));
    ASSERT_TRUE(order.Valid());
    // Both lists are filled before the date is typed. The later save that succeeds keeps these
    // choices and changes only the date, so the refusal is about the date alone.
    ClickControl(order, QStringLiteral("cb_jur_person"));
    ASSERT_NO_FATAL_FAILURE(PickFirst());
    ClickControl(order, QStringLiteral("cb_department"));
    ASSERT_NO_FATAL_FAILURE(PickFirst());
    TypeIntoBox(order, QStringLiteral("DateTimePicker1"), QStringLiteral("31.02.2027"));
    ClickCaption(order, QStringLiteral("Записать"));
    ASSERT_NO_FATAL_FAILURE(Refused(order, title, QStringLiteral("order-date-refused")));
    EXPECT_EQ(Sql(last).toInt(), before) << "31.02.2027 stored";
    // Mended with the keys: the month deleted from its start with Delete (the year's digits stay where they are)
    // and typed again.
    TypeIntoBox(order, QStringLiteral("DateTimePicker1"), QStringLiteral("05.01.2027"));
    // Home goes before the day, two Rights pass its two digits, two Deletes remove the month's
    // two; the full stop between gets no key of its own.
    for (unsigned long k : {XK_Home, XK_Right, XK_Right, XK_Delete, XK_Delete}) d.Key(k);
    d.Type(QStringLiteral("03"));
    ClickCaption(order, QStringLiteral("Записать"));
    // Only the month was retyped, so 05.01.2027 becomes 05.03.2027, stored as 2027-03-05.
    // Filtering on ids above the earlier highest keeps older orders out of the answer.
    EXPECT_EQ(WaitSql(QStringLiteral("select date_in from stk_stocks.stock_in where id > %1").arg(before),
                      QStringLiteral("2027-03-05")),
              QStringLiteral("2027-03-05"));
    // A successful save closes the order's window by itself, unlike the shift record's dialog,
    // which needs "Выход".
    ASSERT_TRUE(WaitForm(QStringLiteral("Приходные ордера (37)"), QString()).Valid());
    ClickCaption(orders, QStringLiteral("Выход"));
    ASSERT_TRUE(WaitForm(QStringLiteral("Склад ТМЦ (36)"), QString()).Valid());
    ClickCaption(stock, QStringLiteral("Выход"));
    ASSERT_TRUE(MainWindow().Valid());
  }
  // A request.
  {
    const QString last = QStringLiteral("select coalesce(max(id), 0) from mnf_app.app_doc");
    const int before = Sql(last).toInt();
    ChooseMenu(3, 0);
    const QString listTitle = QStringLiteral("Заявки в производство (41)");
    const TFormWindow requests = WaitForm(listTitle, QStringLiteral("TForm41"));
    ASSERT_TRUE(requests.Valid());
    ClickCaption(requests, QStringLiteral("Добавить"));
    const QString title = QStringLiteral("Ведение данных");
    const TFormWindow request = WaitForm(title, QStringLiteral("TForm43"));
    ASSERT_TRUE(request.Valid());
    ClickControl(request, QStringLiteral("cb_jur_person"));
    ASSERT_NO_FATAL_FAILURE(PickFirst());
    ClickControl(request, QStringLiteral("cb_person"));
    ASSERT_NO_FATAL_FAILURE(PickFirst());
    // 2028 is a leap year, yet February still ends at 29, so the 31st must be refused and the
    // 29th, typed below, accepted.
    TypeIntoBox(request, QStringLiteral("DateTimePicker1"), QStringLiteral("31.02.2028"));
    ClickCaption(request, QStringLiteral("Записать"));
    ASSERT_NO_FATAL_FAILURE(Refused(request, title, QStringLiteral("request-date-refused")));
    EXPECT_EQ(Sql(last).toInt(), before) << "31.02.2028 stored";
    TypeIntoBox(request, QStringLiteral("DateTimePicker1"), QStringLiteral("29.02.2028"));
    ClickCaption(request, QStringLiteral("Записать"));
    EXPECT_EQ(WaitSql(QStringLiteral("select d_mnf from mnf_app.app_doc where id > %1").arg(before),
                      QStringLiteral("2028-02-29")),
              QStringLiteral("2028-02-29"));
    ASSERT_TRUE(WaitForm(listTitle, QString()).Valid());
    ClickCaption(requests, QStringLiteral("Выход"));
    ASSERT_TRUE(MainWindow().Valid());
  }
  // A report period: no report runs.
  {
    ChooseMenu(4, 0);
    const TFormWindow reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
    ASSERT_TRUE(reports.Valid());
    TypeIntoBox(reports, QStringLiteral("DTPicker1"), QStringLiteral("31.02.2027"));
    ClickControl(reports, QStringLiteral("Button4"));
    ASSERT_NO_FATAL_FAILURE(Refused(reports, QStringLiteral("Отчеты"), QStringLiteral("report-period-refused")));
    // The first date is mended before the second is spoilt, so the next refusal can come only from
    // the second box. A different report button is used for it.
    TypeIntoBox(reports, QStringLiteral("DTPicker1"), QStringLiteral("01.02.2027"));
    TypeIntoBox(reports, QStringLiteral("DTPicker2"), QStringLiteral("00.00.0000"));
    ClickControl(reports, QStringLiteral("Button2"));
    ASSERT_NO_FATAL_FAILURE(Refused(reports, QStringLiteral("Отчеты"), QStringLiteral("report-period-refused-2")));
    // The second box still holds 00.00.0000 here; leaving the window must work without a valid
    // period.
    ClickCaption(reports, QStringLiteral("Выход"));
    ASSERT_TRUE(MainWindow().Valid());
  }
  d.Key(XK_Escape);
  ExpectCleanEnd();
}
