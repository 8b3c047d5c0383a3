// The shop's day on the real program: kez-erp started as a process on a desktop of the test's own, driven with the
// keyboard and the mouse only, its windows found by their titles, the database checked with psql after each job.
#include <X11/keysym.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

namespace {
class ShopDayTest : public TE2ETest {
 protected:
  // Waits for the window and takes its picture.
  TFormWindow Open(const QString& Title, const QString& FormClass, const QString& PictureName) {
    TFormWindow f = WaitForm(Title, FormClass);
    if (f.Valid()) Picture(f.Window, PictureName);
    return f;
  }
  // Back in a window after a dialog closed.
  void Back(const QString& Title) {
    EXPECT_TRUE(WaitForm(Title, QString()).Valid()) << "not back in " << Title.toStdString();
  }

  const QString Main = QStringLiteral("KEZ.ERP");
  const QString Production = QStringLiteral("KEZ.ERP (Сервер:*");
};

}  // namespace

TEST_F(ShopDayTest, LogInDoTheDaysJobsAndLeave) {
  TDesktop& d = *Desktop();
  // A desktop with no session bus named (the program makes do without one; the workbook's opener below must see
  // the environment as the program was given it).
  ASSERT_NO_FATAL_FAILURE(
      StartProgram([](TClient& C) { C.SetEnvironment(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString()); }));
  ASSERT_NO_FATAL_FAILURE(Login(QStringLiteral("sys"), QStringLiteral("sys-demo")));
  Picture(d.Find(Main), QStringLiteral("main-window"));

  // ---- every entry of the main menu opens its window, which closes with its "Выход" ----
  for (const TMenuEntry& e : MainMenuEntries()) {
    const QString title = QString::fromUtf16(e.Window);
    SCOPED_TRACE(title.toStdString());
    ASSERT_NO_FATAL_FAILURE(ChooseMenu(e.Title, e.Item));
    if (title.isEmpty()) {
      // An entry without a window: the main window stays the one in front.
      EXPECT_EQ(d.Active().Title, Main);
      continue;
    }
    const TFormWindow f = Open(title, QString::fromLatin1(e.FormClass), QString::fromLatin1(e.Picture));
    ASSERT_TRUE(f.Valid());
    ClickCaption(f, QStringLiteral("Выход"));
    Back(Main);
  }

  // ---- a reference list: a department added, changed and deleted ----
  {
    const QString name = QStringLiteral("Участок сквозной проверки");
    const QString count =
        QStringLiteral("select count(*) from cmn_department.department where s_caption = '%1'").arg(name);
    ChooseMenu(0, 0);
    const TFormWindow list = WaitForm(QStringLiteral("Подразделения (30)"), QStringLiteral("TForm30"));
    ASSERT_TRUE(list.Valid());
    ClickCaption(list, QStringLiteral("Добавить"));
    TFormWindow dialog = WaitForm(QStringLiteral("Ведение подразделений (31)"), QStringLiteral("TForm31"));
    ASSERT_TRUE(dialog.Valid());
    TypeIntoBox(dialog, QStringLiteral("Edit1"), name);
    TypeIntoBox(dialog, QStringLiteral("Edit2"), QStringLiteral("first note"));
    Picture(dialog.Window, QStringLiteral("department-new"));
    ClickCaption(dialog, QStringLiteral("Записать"));
    Back(QStringLiteral("Подразделения (30)"));
    EXPECT_EQ(WaitSql(count, QStringLiteral("1")), QStringLiteral("1"));

    // The list's search box narrows it to the new row, which "Изменить" opens.
    TypeIntoBox(list, QStringLiteral("Edit1"), name);
    Picture(list.Window, QStringLiteral("department-found"));
    ClickCaption(list, QStringLiteral("Изменить"));
    dialog = WaitForm(QStringLiteral("Ведение подразделений (31)"), QStringLiteral("TForm31"));
    ASSERT_TRUE(dialog.Valid());
    TypeIntoBox(dialog, QStringLiteral("Edit2"), QStringLiteral("second note"));
    ClickCaption(dialog, QStringLiteral("Записать"));
    Back(QStringLiteral("Подразделения (30)"));
    EXPECT_EQ(
        WaitSql(QStringLiteral("select s_description from cmn_department.department where s_caption = '%1'").arg(name),
                QStringLiteral("second note")),
        QStringLiteral("second note"));

    ClickCaption(list, QStringLiteral("Удалить"));
    TWindow question;
    TDesktop::WaitFor(
        [&] {
          question = d.Active();
          return question.Valid() && question.Title != u"Подразделения (30)";
        },
        20000);
    ASSERT_TRUE(question.Valid() && question.Title != u"Подразделения (30)") << "no question before deleting";
    Picture(question, QStringLiteral("department-delete-question"));
    d.Key(XK_Return);
    Back(QStringLiteral("Подразделения (30)"));
    EXPECT_EQ(WaitSql(count, QStringLiteral("0")), QStringLiteral("0"));
    ClickCaption(list, QStringLiteral("Выход"));
    Back(Main);
  }

  // ---- a shift record with its material, entered and accepted ----
  {
    const QString lastRecord = QStringLiteral("select coalesce(max(id), 0) from accounts_dep.smena");
    const int before = Sql(lastRecord).toInt();
    TFormWindow form, entry;
    ASSERT_NO_FATAL_FAILURE(
        OpenShiftEntry(form, entry, QStringLiteral("100"), QStringLiteral("8"), QStringLiteral("shift-entry")));
    ClickCaption(entry, QStringLiteral("Запись"));
    QString record;
    TDesktop::WaitFor([&] { return Sql(lastRecord).toInt() > before; }, 20000);
    record = Sql(lastRecord);
    ASSERT_GT(record.toInt(), before) << "no record stored";
    EXPECT_EQ(Sql(QStringLiteral("select concat_ws('|', w.fio, s.kol_vo, s.time, s.smena, s.ok) from "
                                 "accounts_dep.smena s join accounts_dep.workers w on w.id = s.w_id where s.id = %1")
                      .arg(record)),
              QStringLiteral("Иванов Сергей Александрович|100|8|1|no"));

    // Its material: the first of the list, at the norm the dialog offers.
    ClickCaption(entry, QStringLiteral("Расход ТМЦ"));
    const TFormWindow material =
        Open(QStringLiteral("Материал"), QStringLiteral("TForm24"), QStringLiteral("shift-material"));
    ASSERT_TRUE(material.Valid());
    ASSERT_NO_FATAL_FAILURE(PickFirst());
    Picture(material.Window, QStringLiteral("shift-material-chosen"));
    ClickCaption(material, QStringLiteral("Запись"));
    Back(QStringLiteral("Заведение новой позиции (11)"));
    const QString materialRows =
        QStringLiteral("select count(*) from accounts_dep.smena_gds_use where id_smena = ") + record;
    EXPECT_EQ(WaitSql(materialRows, QStringLiteral("1")), QStringLiteral("1"));
    Picture(entry.Window, QStringLiteral("shift-entry-stored"));
    ClickCaption(entry, QStringLiteral("Выход"));
    Back(Production);

    // Accepted by the master: the record just entered is the list's current row.
    Picture(form.Window, QStringLiteral("production-form"));
    ClickCaption(form, QStringLiteral("Принять"));
    EXPECT_EQ(WaitSql(QStringLiteral("select ok from accounts_dep.smena where id = ") + record, QStringLiteral("ok")),
              QStringLiteral("ok"));

    // ---- the month's time sheet from the production form ----
    ClickCaption(form, QStringLiteral("Табель"));
    const TFormWindow sheet =
        Open(QStringLiteral("Табель по времени"), QStringLiteral("TForm19"), QStringLiteral("time-sheet"));
    ASSERT_TRUE(sheet.Valid());
    ClickCaption(sheet, QStringLiteral("Выход"));
    Back(Production);
    ClickCaption(form, QStringLiteral("Выход"));
    Back(Main);
  }

  // ---- a receipt line added to the newest receipt order and accepted into stock ----
  {
    const QString order = Sql("select id from stk_stocks.stock_in order by date_in desc, id desc limit 1");
    const QString bolt = Sql("select id from cmn_inventory_items.inventory_items where marka like 'Болт%' limit 1");
    const QString stockOfBolt =
        QStringLiteral(
            "select coalesce(sum(count), 0) from stk_stocks.stock where id_ii = %1 and id_stock = "
            "(select id_department from stk_stocks.stock_in where id = %2)")
            .arg(bolt, order);
    const QString stockBefore = Sql(stockOfBolt);
    const QString lastLine = QStringLiteral("select coalesce(max(id), 0) from stk_stocks.spec_in");
    const int before = Sql(lastLine).toInt();
    ChooseMenu(1, 0);
    const TFormWindow stock = WaitForm(QStringLiteral("Склад ТМЦ (36)"), QStringLiteral("TForm36"));
    ASSERT_TRUE(stock.Valid());
    ClickCaption(stock, QStringLiteral("Приход"));
    const TFormWindow orders =
        Open(QStringLiteral("Приходные ордера (37)"), QStringLiteral("TForm37"), QStringLiteral("receipt-orders"));
    ASSERT_TRUE(orders.Valid());
    d.DoubleClick(GridRow(orders, QStringLiteral("DBGridEh1"), 0));
    const TFormWindow lines = WaitForm(QStringLiteral("Ведение спецификаций (38)"), QStringLiteral("TForm38"));
    ASSERT_TRUE(lines.Valid());
    ClickCaption(lines, QStringLiteral("Добавить"));
    const TFormWindow line = WaitForm(QStringLiteral("Ведение спецификации (40)"), QStringLiteral("TForm40"));
    ASSERT_TRUE(line.Valid());
    ClickControl(line, QStringLiteral("Button5"));
    const TFormWindow items = WaitForm(QStringLiteral("ТМЦ (3)"), QStringLiteral("TForm3"));
    ASSERT_TRUE(items.Valid());
    // The list's search box has the focus: typing narrows the list to the bolt, "Выбрать" (the layout's
    // "Изменить", renamed for picking) takes it.
    d.Type(QStringLiteral("Болт"));
    Picture(items.Window, QStringLiteral("receipt-item-found"));
    ClickControl(items, QStringLiteral("Button2"));
    Back(QStringLiteral("Ведение спецификации (40)"));
    TypeIntoBox(line, QStringLiteral("Edit3"), QStringLiteral("10"));
    TypeIntoBox(line, QStringLiteral("Edit4"), QStringLiteral("5,5"));
    // The unit: the first of its list ("шт").
    ClickControl(line, QStringLiteral("cb_msm"));
    ASSERT_NO_FATAL_FAILURE(PickFirst());
    Picture(line.Window, QStringLiteral("receipt-line"));
    ClickCaption(line, QStringLiteral("Записать"));
    Back(QStringLiteral("Ведение спецификаций (38)"));
    TDesktop::WaitFor([&] { return Sql(lastLine).toInt() > before; }, 20000);
    const QString added = Sql(lastLine);
    ASSERT_GT(added.toInt(), before) << "no receipt line stored";
    EXPECT_EQ(Sql(QStringLiteral("select concat_ws('|', id_stock_in, id_gds, cnt_gds, price, accept) from "
                                 "stk_stocks.spec_in where id = ") +
                  added),
              QStringLiteral("%1|%2|10|5.5|f").arg(order, bolt));
    // Accepted with a double click on its row (the lines stand in the order of the form's query).
    const int row =
        Sql(QStringLiteral("select n - 1 from (select si.id, row_number() over (order by ii.marka, si.id) n "
                           "from stk_stocks.spec_in si join cmn_inventory_items.inventory_items ii on "
                           "ii.id = si.id_gds where si.id_stock_in = %1) x where id = %2")
                .arg(order, added))
            .toInt();
    d.DoubleClick(GridRow(lines, QStringLiteral("DBGridEh1"), row));
    EXPECT_EQ(WaitSql(QStringLiteral("select accept from stk_stocks.spec_in where id = ") + added, QStringLiteral("t")),
              QStringLiteral("t"));
    EXPECT_EQ(Sql(stockOfBolt), Sql(QStringLiteral("select %1 + 10").arg(stockBefore)));
    Picture(lines.Window, QStringLiteral("receipt-lines-accepted"));
    ClickCaption(lines, QStringLiteral("Выход"));
    Back(QStringLiteral("Приходные ордера (37)"));
    ClickCaption(orders, QStringLiteral("Выход"));
    Back(QStringLiteral("Склад ТМЦ (36)"));
    ClickCaption(stock, QStringLiteral("Выход"));
    Back(Main);
  }

  // ---- every report of "Сводные отчеты": previewed above the reports window, paged and closed ----
  {
    ChooseMenu(4, 0);
    const TFormWindow reports = WaitForm(QStringLiteral("Отчеты"), QStringLiteral("TForm18"));
    ASSERT_TRUE(reports.Valid());
    const char* buttons[] = {"Button4", "Button2", "Button1", "Button3", "Button7"};
    int n = 0;
    bool paged = false;
    for (const char* button : buttons) {
      SCOPED_TRACE(button);
      // What the screen shows before the first preview comes (its paging is checked below).
      const QImage screenBefore = n == 0 ? d.Grab() : QImage();
      ClickControl(reports, QString::fromLatin1(button));
      const TWindow preview = d.WaitActive(QStringLiteral("Предварительный просмотр*"), 60000);
      ASSERT_TRUE(preview.Valid()) << "the preview does not come to the front";
      ++n;
      Picture(preview, QStringLiteral("report-%1-first").arg(n));
      const QImage first = d.Grab(preview.Client);
      if (n == 1) {
        // Each paging key on its own, its page read back from the status bar ("Страница N из M"): a picture of the
        // bar's page panel per page reached (the progress panel at its left aside), compared with the panel of the
        // page the key must reach.
        const QRect bar(preview.Client.left() + 60, preview.Client.bottom() - 21, 200, 22);
        auto page = [&] { return d.Grab(bar); };
        // The preview is the active window before it has drawn itself (the screen still shows what was below it
        // there), and its run may still be adding pages ("Страница 1 из N" growing): the first page's panel is read
        // once it is drawn and has stood still for a second.
        QImage p1;
        int still = 0;
        const bool drawn = TDesktop::WaitFor(
            [&] {
              QImage now = page();
              still = now == p1 && now != screenBefore.copy(bar) ? still + 1 : 0;
              p1 = std::move(now);
              return still >= 20;
            },
            30000);
        ASSERT_TRUE(drawn) << "the preview's status bar is not drawn, or does not stand still";
        d.Key(XK_Home);
        EXPECT_EQ(page(), p1) << "Home on the first page left it";
        d.Key(XK_Next);
        const QImage p2 = page();
        EXPECT_NE(p2, p1) << "PgDn did not turn to the second page";
        d.Key(XK_Next);
        const QImage p3 = page();
        EXPECT_NE(p3, p2) << "PgDn did not turn to the third page";
        EXPECT_NE(p3, p1) << "PgDn turned back to the first page";
        d.Key(XK_Prior);
        EXPECT_EQ(page(), p2) << "PgUp did not turn back one page";
        d.Key(XK_Home);
        EXPECT_EQ(page(), p1) << "Home did not turn to the first page";
        d.Key(XK_End);
        const QImage last = page();
        EXPECT_NE(last, p1) << "End did not leave the first page";
        EXPECT_NE(last, p2) << "End stopped on the second page (the report has at least three)";
        d.Key(XK_Next);
        EXPECT_EQ(page(), last) << "PgDn on the last page moved";
        d.Key(XK_Prior);
        EXPECT_NE(page(), last) << "PgUp on the last page did not turn back";
        d.Key(XK_Prior, {XK_Control_L});
        EXPECT_EQ(page(), p1) << "Ctrl+PgUp did not turn to the first page";
        d.Key(XK_Next, {XK_Control_L});
        EXPECT_EQ(page(), last) << "Ctrl+PgDn did not turn to the last page";
        Picture(preview, QStringLiteral("report-%1-paged").arg(n));
        d.Key(XK_Home);
      }
      d.Key(XK_Next);
      d.Key(XK_Prior);
      d.Key(XK_End);
      paged = paged || d.Grab(preview.Client) != first;
      Picture(preview, QStringLiteral("report-%1-last").arg(n));
      // The first through its "Close" key, the others through the title bar's close button.
      if (n == 1)
        d.Key(XK_Escape);
      else
        d.Key(XK_F4, {XK_Alt_L});
      ASSERT_TRUE(d.WaitGone(QStringLiteral("Предварительный просмотр*"))) << "the preview does not close";
      Back(QStringLiteral("Отчеты"));
    }
    EXPECT_TRUE(paged) << "no preview turned to another page";

    // "Excel": the period's output as a workbook, saved in the user's documents and handed to the desktop's program
    // for documents, which gets the environment the program itself was given.
    ClickControl(reports, QStringLiteral("Button6"));
    ASSERT_TRUE(WaitForm(QStringLiteral("Microsoft Excel"), QString(), 60000).Valid());
    const QString busNote = QStringLiteral("opener-bus.txt");
    EXPECT_TRUE(TDesktop::WaitFor([&] { return !Client->HomeFile(busNote).isEmpty(); }, 10000))
        << "the workbook was not handed to the desktop";
    const QString book = Client->HomeFile(QStringLiteral("opened.txt")).trimmed();
    EXPECT_TRUE(book.startsWith(Client->Home() + QStringLiteral("/Documents/")) && book.endsWith(u".xlsx") &&
                QFileInfo(book).size() > 0)
        << book.toStdString();
    EXPECT_EQ(Client->HomeFile(busNote), QStringLiteral("(none)\n"))
        << "the opener was given a session bus the program was not given";
    d.Key(XK_Return);
    Back(QStringLiteral("Отчеты"));
    ClickCaption(reports, QStringLiteral("Выход"));
    Back(Main);
  }

  // ---- leaving ----
  d.Key(XK_Escape);
  ExpectCleanEnd();
}
