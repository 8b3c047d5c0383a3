// Every way the program ends, on the real program: it ends, and cleanly (exit code 0).
#include <X11/keysym.h>

#include <functional>

#include "tests/e2e/E2ETest.h"

using namespace E2E;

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
}  // namespace

TEST_F(EndsTest, EveryEndIsClean) {
  struct TCase {
    const char* Name;
    std::function<void(EndsTest&)> Act;
    bool LockedOut = false;
    bool NoServer = false;  // started with a server folder where no server is
  };
  TDesktop& d = *Desktop();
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
         d.Key(XK_Return);
       }},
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
       [&](EndsTest&) {
         // The message of the failed start-up connection is the first window.
         ASSERT_TRUE(TDesktop::WaitFor([&] { return d.Active().Valid(); }, 30000));
         d.Key(XK_Return);
       },
       false, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    StampLater(c.LockedOut);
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
    StampLater(false);
    if (Client->Running()) Client.reset();
  }
}
