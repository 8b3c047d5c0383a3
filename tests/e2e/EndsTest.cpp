// Every way the program ends, on the real program: it ends, and cleanly (exit code 0); the messages on the way
// say what happened.
#include <X11/keysym.h>

#include <QScopeGuard>
#include <functional>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

// Readable texts in failure messages.
void PrintTo(const QString& S, std::ostream* Out) { *Out << '"' << S.toStdString() << '"'; }

namespace {
class EndsTest : public TE2ETest {};

const QString LoginTitle = QStringLiteral("Авторизация*");

// A database stamped by a later build: this program is locked out at its first check. Otherwise the stamp row as
// the demo data has it (none, or the one it holds).
void StampLater(bool Later) {
  static const QString demo = Sql(QStringLiteral(
      "select coalesce(string_agg(format('(%s, %s, %L)', d, t, delim), ', '), '') from public.version_stamp"));
  Sql(QStringLiteral("delete from public.version_stamp"));
  if (Later)
    Sql(QStringLiteral("insert into public.version_stamp (d, t) values (99991231, 0)"));
  else if (!demo.isEmpty())
    Sql(QStringLiteral("insert into public.version_stamp (d, t, delim) values ") + demo);
}
// The first line of the program's style file (its configuration folder), "" when there is none.
QString StyleFileLine(const TClient& C) {
  return C.HomeFile(QStringLiteral("config/kez-erp/t_style.txt")).section(u'\n', 0, 0).remove(u'\r');
}
}  // namespace

TEST_F(EndsTest, EveryEndIsClean) {
  struct TCase {
    const char* Name;
    std::function<void(EndsTest&)> Act;
    bool LockedOut = false;
    bool NoServer = false;  // started with a server folder where no server is
    std::function<void(EndsTest&)> AfterEnd = nullptr;
    bool StartUpRefused = false;  // the start-up account's password changed on the server meanwhile
  };
  TDesktop& d = *Desktop();
  QString styleChosen;
  const TCase cases[] = {
      {"Отмена at the login",
       [&](EndsTest& t) {
         const TFormWindow login = t.WaitForm(LoginTitle, QStringLiteral("TForm23"));
         t.ClickControl(login, QStringLiteral("Button2"));
       }},
      {"Esc at the login",
       [&](EndsTest& t) {
         ASSERT_TRUE(t.WaitForm(LoginTitle, QString()).Valid());
         d.Key(XK_Escape);
       }},
      {"the login's close box",
       [&](EndsTest& t) {
         ASSERT_TRUE(t.WaitForm(LoginTitle, QString()).Valid());
         d.Key(XK_F4, {XK_Alt_L});
       }},
      {"a wrong password",
       [&](EndsTest& t) {
         t.Login(QStringLiteral("sys"), QStringLiteral("not-the-password"), false);
         ASSERT_TRUE(t.WaitForm(QStringLiteral("Ошибка"), QString()).Valid());
         EXPECT_EQ(t.BoxText(), QStringLiteral("Подключение к БД отсутсвует (сервер: ") + TestEnv::PgHost() +
                                    QStringLiteral(", БД: ") + Database() + u')');
         d.Key(XK_Return);
       }},
      {"Esc after choosing a style in the login's style box",
       [&](EndsTest& t) {
         const TFormWindow login = t.WaitForm(LoginTitle, QStringLiteral("TForm23"));
         t.ClickControl(login, QStringLiteral("ComboBox1"));
         if (d.PopupShown()) d.Key(XK_Escape);  // a list the click opened
         d.Key(XK_Down);
         ASSERT_TRUE(t.WaitForm(LoginTitle, QString()).Valid());
         styleChosen = StyleFileLine(*t.Client);
         EXPECT_NE(styleChosen, QStringLiteral("Windows")) << "the arrow key chose no other style";
         d.Key(XK_Escape);
       },
       false, false,
       [&](EndsTest& t) { EXPECT_EQ(StyleFileLine(*t.Client), styleChosen) << "the style chosen is kept"; }},
      {"Esc in the main window",
       [&](EndsTest& t) {
         t.Login(QStringLiteral("sys"), QStringLiteral("sys-demo"));
         d.Key(XK_Escape);
       }},
      {"Выход in the main window",
       [&](EndsTest& t) {
         t.Login(QStringLiteral("sys"), QStringLiteral("sys-demo"));
         const std::vector<QPoint> titles = t.MenuTitles();
         ASSERT_EQ(titles.size(), 6u) << "Справочники, Склады, Производство, Маркетинг, Отчеты, Выход";
         d.Click(titles.back());
       }},
      {"the main window's close box",
       [&](EndsTest& t) {
         t.Login(QStringLiteral("sys"), QStringLiteral("sys-demo"));
         d.Key(XK_F4, {XK_Alt_L});
       }},
      {"the version lock-out, its message answered",
       [&](EndsTest& t) {
         ASSERT_TRUE(t.WaitForm(QStringLiteral("Ошибка"), QString()).Valid());
         EXPECT_EQ(t.BoxText(),
                   QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
         d.Key(XK_Return);
       },
       true},
      {"the version lock-out, its message left open",
       [&](EndsTest& t) {
         ASSERT_TRUE(t.WaitForm(QStringLiteral("Ошибка"), QString()).Valid());
         // The login dialog's timer ends the program while the message is still open.
       },
       true},
      {"no server to start with, its message answered",
       [&](EndsTest& t) {
         // The message of the failed start-up connection is the first window: the server is not there.
         const TFormWindow box = t.WaitForm(QStringLiteral("KEZ.ERP"), QString());
         ASSERT_TRUE(box.Valid());
         t.Picture(box.Window, QStringLiteral("start-up-no-server"));
         EXPECT_EQ(t.BoxText(),
                   QStringLiteral("Сервер базы данных недоступен (сервер: /nonexistent-server-folder, БД: ") +
                       Database() +
                       QStringLiteral("): он не запущен, адрес неверен или нет связи по сети. Запустите программу, "
                                      "когда сервер будет доступен."));
         d.Key(XK_Return);
       },
       false, true},
      {"a start-up password the server refuses",
       [&](EndsTest& t) {
         // Not a lost server: the start-up account is refused, and the message says so.
         const TFormWindow box = t.WaitForm(QStringLiteral("KEZ.ERP"), QString());
         ASSERT_TRUE(box.Valid());
         t.Picture(box.Window, QStringLiteral("start-up-account-refused"));
         EXPECT_EQ(t.BoxText(),
                   QStringLiteral("Сервер базы данных отклонил учётную запись запуска программы «kez_start» "
                                  "(сервер: ") +
                       TestEnv::PgHost() + QStringLiteral(", БД: ") + Database() +
                       QStringLiteral("): неверный пароль, учётной записи нет или ей запрещён вход. "
                                      "Программа не может начать работу; обратитесь к администратору "
                                      "(scripts/start-account.sh check)."));
         d.Key(XK_Return);
       },
       false, false, nullptr, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    StampLater(c.LockedOut);
    if (c.StartUpRefused) Sql(QStringLiteral("ALTER ROLE kez_start PASSWORD 'changed-by-someone'"));
    const auto restorePassword = qScopeGuard([&] {
      if (c.StartUpRefused) Sql(QStringLiteral("ALTER ROLE kez_start PASSWORD 'kez-start-demo'"));
    });
    if (c.NoServer) {
      Client = std::make_unique<TClient>(d);
      QString error;
      ASSERT_TRUE(Client->Start(&error, {QStringLiteral("/nonexistent-server-folder"), Database()}))
          << error.toStdString();
    } else {
      StartProgram();
    }
    c.Act(*this);
    ExpectCleanEnd();
    if (c.AfterEnd) c.AfterEnd(*this);
    StampLater(false);
    if (Client->Running()) Client.reset();
  }
}
