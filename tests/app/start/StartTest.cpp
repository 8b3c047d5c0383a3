// The client's start: style file, login with its connection and rights, the main window and the
// database-version check, run as the program runs (WinMain with its message loop) against a database of
// its own in the test cluster.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/main/KezErp.h"
#include "app/shared/RefDataForms.h"
#include "app/main/MainForm.h"
#include "app/main/LoginDialog.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/StdCtrls.h"
#include "framework/controls/Timers.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Themes.h"
#include "framework/rtl/ResStrings.h"
#include "framework/rtl/ScopeGuard.h"
#include "grid/dbgrid/DBGridEh.h"
#include "tests/app/EditChoice.h"
#include "tests/common/PgProxy.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

// The program's build stamp (scripts/build-stamp.sh).
extern const char KezBuildDateText[];

// Readable texts in failure messages.
void PrintTo(const QString& S, std::ostream* Out) { *Out << '"' << S.toStdString() << '"'; }

namespace {
const QString BoxCaption = QStringLiteral("Ошибка");
const QString VersionMessage = QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин.");

// The database the tests start the client on: the schema and demo data, loaded once for this program.
QString& Database() {
  static QString name;
  return name;
}

// psql as the cluster's superuser; the output without the trailing line break.
QString Sql(const QString& Statement, const QString& Db = Database()) { return TestDb::Psql(Statement, Db); }

class TStartDatabase : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!TestEnv::HaveDatabase()) return;
    Database() = QStringLiteral("kez_start_%1").arg(QCoreApplication::applicationPid());
    QProcess p;
    p.start(QStringLiteral("bash"),
            {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), TestEnv::PgHost(), Database()});
    p.waitForFinished(300000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  }
  void TearDown() override {
    if (!Database().isEmpty())
      Sql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Database()), "postgres");
  }
};
const auto* const StartDatabase = ::testing::AddGlobalTestEnvironment(new TStartDatabase);

// The stamp of the build that the tests pretend to be: 12 Dec 2026, 10:00:00.
constexpr int StampDate = 20261212, StampTime = 36000;

void SetStamp(std::optional<std::pair<int, int>> Stamp, const QString& Delim = QStringLiteral(".")) {
  Sql(QStringLiteral("DELETE FROM public.version_stamp"));
  if (Stamp)
    Sql(QStringLiteral("INSERT INTO public.version_stamp (d, t, delim) VALUES (%1, %2, '%3')")
            .arg(Stamp->first)
            .arg(Stamp->second)
            .arg(Delim));
}
// The user the client's session runs under, asked from the server.
String CurrentUser() {
  TADOQuery q(nullptr);
  q.SetConnection(DataModule6->ADO_DB);
  q.SQL()->SetText(QStringLiteral("select current_user as u"));
  q.Open();
  return q.FieldByName(QStringLiteral("u"))->AsString();
}

QString Stamp() { return Sql(QStringLiteral("SELECT d || ' ' || t || ' ' || delim FROM public.version_stamp")); }

QStringList FileLines(const QString& Name) {
  QFile f(Name);
  if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<missing>")};
  QString text = QString::fromUtf8(f.readAll()).remove(u'\r');
  if (text.endsWith(u'\n')) text.chop(1);
  return text.split(u'\n');
}

// Every window on the screen, stacked as shown, in one picture (a popup menu over its window).
bool GrabScreen(const QString& FileName) {
  QRect all;
  QList<QWidget*> shown;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible()) {
      shown << w;
      all |= w->frameGeometry();
    }
  if (shown.isEmpty()) return false;
  QImage img(all.size(), QImage::Format_RGB32);
  img.fill(QColor(0x5a, 0x6e, 0x82));
  QPainter p(&img);
  // Popups last, so that an open menu lies over its window.
  std::stable_sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) {
    return (a->windowType() == Qt::Popup) < (b->windowType() == Qt::Popup);
  });
  for (QWidget* w : shown) p.drawPixmap(w->geometry().topLeft() - all.topLeft(), w->grab());
  p.end();
  return img.save(FileName, "PNG");
}

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_TRUE(Config.isValid());
    OldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    WriteConfig(true);
    TForm1::SetBuildStampTexts(QStringLiteral("Dec 12 2026"), QStringLiteral("10:00:00"));
    SetStamp(std::pair{StampDate, StampTime});
    Driver = NewTestDriver(60);
  }
  void TearDown() override {
    Driver.reset();
    FreeApplicationComponents();
    Form1 = nullptr;
    Form23 = nullptr;
    Form45 = nullptr;
    DataModule6 = nullptr;
    TStyleManager::TrySetStyle(QString::fromLatin1(TStyleManager::SystemStyleName), false);
    TForm1::SetBuildStampTexts(String(), String());
    qputenv("XDG_CONFIG_HOME", OldConfigHome);
  }

  // The client's configuration: the start-up account (and the server and database, for a start without
  // both arguments) and, when asked, the access code.
  void WriteConfig(bool WithAccessCode, const QString& Server = TestEnv::PgHost(),
                   const QString& Password = QStringLiteral("kez-start-demo"), const QString& Db = Database(),
                   const QString& User = QStringLiteral("kez_start")) {
    QDir().mkpath(Config.path() + QStringLiteral("/kez-erp"));
    QFile::remove(StartupConfigFileName());
    QDir(StartupConfigFileName()).removeRecursively();
    QFile f(StartupConfigFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text =
        QStringLiteral("[Startup]\nUser=%4\nPassword=%3\nServer=%1\nDatabase=%2\n").arg(Server, Db, Password, User);
    if (WithAccessCode) text += QStringLiteral("\n[Login]\nAccessCode=6271\nSuperUserPassword=sys-demo\n");
    f.write(text.toUtf8());
  }

  // Runs the program on these arguments; AtLogin runs once the login dialog is up and active (and no box
  // is open over it).
  void RunProgram(std::function<void()> AtLogin, QStringList Args = {}) {
    if (Args.isEmpty()) Args = {TestEnv::PgHost(), Database()};
    if (AtLogin) WhenLoginIsUp(std::make_shared<std::function<void()>>(AtLogin), 0);
    EXPECT_EQ(WinMain(Args), 0);
    EXPECT_TRUE(Application->Terminated());
  }
  void WhenLoginIsUp(std::shared_ptr<std::function<void()>> Action, int Waited) {
    Driver->Later(20, [this, Action, Waited] {
      if (Application->Terminated()) return;
      if (Form23 && Form23->Active() && !QApplication::activeModalWidget()) {
        (*Action)();
      } else if (Waited > 5000) {
        ADD_FAILURE() << "the login dialog did not come up";
        Application->Terminate();
      } else {
        WhenLoginIsUp(Action, Waited + 20);
      }
    });
  }

  // Types the login name and the password and presses "Вход"; InMainWindow runs while the main menu
  // window is shown and must close it.
  void Login(const QString& Name, const QString& Password, std::function<void()> InMainWindow = nullptr) {
    Driver->Focus(Form23->Edit1);
    Driver->Type(Name);
    Driver->Focus(Form23->Edit2);
    Driver->Type(Password);
    if (InMainWindow) Driver->WhileModal(InMainWindow);
    Driver->Click(Form23->Button1);
  }

  QString ServerDatabaseText(const QString& Server, const QString& Db) {
    return QStringLiteral("(сервер: %1, БД: %2)").arg(Server, Db);
  }

  QTemporaryDir Config;
  QByteArray OldConfigHome;
  std::unique_ptr<TTestDriver> Driver;
};
}  // namespace

// ---- style file ------------------------------------------------------------------------------------------

TEST_F(StartTest, StyleFileNamesTheStyleAndIsRepairedWhenItNamesNone) {
  struct TCase {
    const char* Name;
    std::optional<QByteArray> Content;  // nullopt: no file
    QString Style;                      // the style in use at the login dialog
    QStringList LinesAfter;
    bool ErrorBox;
  };
  const TCase cases[] = {
      {"missing", std::nullopt, "Windows", {"Windows"}, false},
      {"empty", QByteArray(), "Windows", {"Windows"}, false},
      {"empty first line", QByteArray("\nOnyx Blue\n"), "Windows", {"", "Onyx Blue", "Windows"}, false},
      {"known name", QByteArray("Onyx Blue\n"), "Onyx Blue", {"Onyx Blue"}, false},
      {"unknown name", QByteArray("Blue Moon\n"), "Windows", {"Blue Moon"}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QFile::remove(StyleFileName());
    if (c.Content) {
      QDir().mkpath(QFileInfo(StyleFileName()).absolutePath());
      QFile f(StyleFileName());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(*c.Content);
    }
    if (c.ErrorBox) Driver->ExpectMessageBox(QStringLiteral("Стиль «Blue Moon» не найден"), BoxCaption, IDOK);
    String styleAtLogin, chosenInBox;
    RunProgram([&] {
      styleAtLogin = TStyleManager::ActiveStyleName();
      chosenInBox = Form23->ComboBox1->Text();
      Driver->Click(Form23->Button2);  // "Отмена"
    });
    EXPECT_EQ(styleAtLogin, c.Style);
    EXPECT_EQ(chosenInBox, c.Style);
    EXPECT_EQ(FileLines(StyleFileName()), c.LinesAfter);
    EXPECT_TRUE(Driver->AllExpectationsMet());
    ASSERT_NE(Form1, nullptr);
    EXPECT_FALSE(Form1->Visible()) << "cancelling the login never shows the main window";
    TearDown();
    SetUp();
  }
}

// A first start of an account that has no settings folder yet: the style file is written, folder and all, before
// anything else; without a settings file the built-in start-up account is refused by the tests' server, which the
// program says as for any refused start-up account.
TEST_F(StartTest, AFirstStartWithoutASettingsFolderWritesTheStyleFile) {
  ASSERT_TRUE(QDir(QFileInfo(StyleFileName()).absolutePath()).removeRecursively());
  Driver->ExpectMessageBox(String(), String(), IDOK);
  RunProgram(nullptr);
  ASSERT_EQ(Driver->SeenBoxes().size(), 1);
  EXPECT_TRUE(Driver->SeenBoxes().first().contains(QStringLiteral("отклонил учётную запись запуска программы «sys»")))
      << Driver->SeenBoxes().first().toStdString();
  EXPECT_EQ(FileLines(StyleFileName()), QStringList{"Windows"});
}

// A style file that cannot be written: the program still reaches the login window, says so once in its own Russian
// (the system's words only under the box's details), and a style chosen there is applied all the same.
TEST_F(StartTest, AStyleFileThatCannotBeWrittenIsToldOnceAndTheLoginComes) {
  // A folder in the file's place: it can be neither read nor written (whoever runs the tests).
  QFile::remove(StyleFileName());
  ASSERT_TRUE(QDir().mkpath(StyleFileName()));
  auto removeFolder = ScopeGuard([] { QDir(StyleFileName()).removeRecursively(); });
  Driver->ExpectMessageBox(String(), QStringLiteral("Предупреждение"), IDOK);
  bool loginShown = false;
  String styleAfter;
  String language;
  RunProgram([&] {
    loginShown = Form23->Visible();
    language = ResStringLanguage();
    ChooseInCombo(*Driver, Form23->ComboBox1, QStringLiteral("Carbon"));  // written again, and not told again
    styleAfter = TStyleManager::ActiveStyleName();
    Driver->Click(Form23->Button2);
  });
  EXPECT_TRUE(loginShown);
  EXPECT_EQ(language, QStringLiteral("ru")) << "the program chose no table of its language at its start";
  EXPECT_EQ(styleAfter, QStringLiteral("Carbon"));
  ASSERT_EQ(Driver->SeenBoxes().size(), 1) << Driver->SeenBoxes().join(u'\n').toStdString();
  String told = Driver->SeenBoxes().first();
  EXPECT_TRUE(
      told.contains(QStringLiteral("Не удаётся сохранить оформление программы в файле «%1»").arg(StyleFileName())))
      << told.toStdString();
  told.remove(StyleFileName());
  EXPECT_FALSE(told.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << told.toStdString();
  EXPECT_TRUE(Driver->AllExpectationsMet());
}

TEST_F(StartTest, StyleBoxListsEveryStyleAppliesTheChoiceAndRewritesTheFile) {
  QStringList listed;
  String styleAfter;
  RunProgram([&] {
    for (Integer i = 0; i < Form23->ComboBox1->Items()->Count(); ++i) listed << Form23->ComboBox1->Items()->Strings(i);
    ChooseInCombo(*Driver, Form23->ComboBox1, QStringLiteral("Carbon"));
    styleAfter = TStyleManager::ActiveStyleName();
    Driver->Click(Form23->Button2);
  });
  EXPECT_EQ(listed.size(), 39);
  QStringList sorted = listed;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(listed, sorted);
  EXPECT_EQ(styleAfter, QStringLiteral("Carbon"));
  EXPECT_EQ(FileLines(StyleFileName()), QStringList{"Carbon"});
}

TEST_F(StartTest, EscAfterChoosingAStyleEndsTheProgramAndKeepsTheStyle) {
  // Chosen from the list, or stepped to with the arrow keys: one Esc ends the program, and the style chosen stays
  // applied and in the file.
  struct TCase {
    const char* Name;
    std::function<void()> Choose;
  };
  const TCase cases[] = {
      {"from the list", [&] { ChooseInCombo(*Driver, Form23->ComboBox1, QStringLiteral("Carbon")); }},
      {"with the arrow keys",
       [&] {
         Driver->Focus(Form23->ComboBox1);
         Driver->KeyClick(VK_DOWN);
         Driver->KeyClick(VK_DOWN);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    String chosen, styleAtEsc;
    bool endedByEsc = false;
    RunProgram([&] {
      c.Choose();
      chosen = Form23->ComboBox1->Text();
      styleAtEsc = TStyleManager::ActiveStyleName();
      Driver->KeyClick(VK_ESCAPE);
      endedByEsc = Application->Terminated() || !Form23->Visible();
      if (!endedByEsc) Driver->Click(Form23->Button2);
    });
    EXPECT_NE(chosen, QStringLiteral("Windows"));
    EXPECT_EQ(styleAtEsc, chosen);
    EXPECT_TRUE(endedByEsc) << "one Esc ends the program";
    EXPECT_EQ(TStyleManager::ActiveStyleName(), chosen);
    EXPECT_EQ(FileLines(StyleFileName()), QStringList{chosen});
    TearDown();
    SetUp();
  }
}

// ---- login and rights ------------------------------------------------------------------------------------

TEST_F(StartTest, LoginAppliesTheRightsOfTheLoginName) {
  struct TCase {
    QString Typed, Password;
    QString User;  // the session's user
    bool Change, Accept, Menus;
  };
  const TCase cases[] = {
      {"sys", "sys-demo", "sys", true, true, true},
      {"orsina", "orsina-demo", "orsina", true, true, true},
      {"morvel", "morvel-demo", "morvel", false, true, false},
      {"zinkova", "zinkova-demo", "zinkova", false, true, false},
      {"delbrun", "delbrun-demo", "delbrun", false, true, false},
      {"ivanov", "ivanov-demo", "ivanov", true, false, true},
      // The access code (blanks around it do not matter) logs in as "sys", whatever the name box holds.
      {"ivanov", "  6271 ", "sys", true, true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Typed.toStdString() + " / " + c.Password.toStdString());
    bool shown = false;
    RunProgram([&] {
      Login(c.Typed, c.Password, [&] {
        shown = Form1->Visible();
        EXPECT_FALSE(Form23->Visible());
        EXPECT_EQ(Form45->ShiftNo, 1);
        EXPECT_EQ(String(Form45->UserName), c.User);
        EXPECT_EQ(Form45->Caption(), QStringLiteral("KEZ.ERP (Сервер: %1, БД: %2, пользователь: %3)")
                                         .arg(TestEnv::PgHost(), Database(), c.User));
        for (TButton* b : {Form45->Button1, Form45->Button2, Form45->Button3}) EXPECT_EQ(b->Enabled(), c.Change);
        EXPECT_EQ(Form45->Button5->Enabled(), c.Accept);
        EXPECT_EQ(Form45->Button6->Enabled(), c.Accept) << "\"Принять ВСЕ\" goes with \"Принять\"";
        EXPECT_TRUE(Form45->Button8->Enabled());
        EXPECT_TRUE(Form45->DBGrid2->Enabled());
        for (TMenuItem* m : {Form1->N2, Form1->N11, Form1->N7}) EXPECT_EQ(m->Enabled(), c.Menus);
        EXPECT_EQ(DataModule6->Smena1->Parameters()->ParamByName("OK")->Value().AsString(), QStringLiteral("ta"));
        EXPECT_EQ(DataModule6->Smena4->Parameters()->ParamByName("ok")->Value().AsString(), QStringLiteral("ta"));
        EXPECT_EQ(CurrentUser(), c.User);
        Driver->KeyClick(VK_ESCAPE);  // Esc closes the main window, and so the program
      });
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(Form23->Visible());
    TearDown();
    SetUp();
  }
}

TEST_F(StartTest, EconomOnlyLooksAndKeepsTheProductionCaption) {
  const String caption = QStringLiteral("Производство (45)");
  RunProgram([&] {
    Login("econom", "econom-demo", [&] {
      for (TControl* c : std::initializer_list<TControl*>{
               Form45->Button1, Form45->Button2, Form45->Button3, Form45->Button5, Form45->Button6, Form45->Button8,
               Form45->RadioButton1, Form45->RadioButton2, Form45->RadioButton3, Form45->RadioButton4, Form45->CBox1,
               Form45->DBGrid2, Form45->DateT})
        EXPECT_FALSE(c->Enabled()) << c->Name().toStdString();
      EXPECT_TRUE(Form45->Button4->Enabled()) << "the way out stays";
      EXPECT_FALSE(Form1->N2->Enabled());
      EXPECT_FALSE(Form1->N11->Enabled());
      EXPECT_TRUE(Form1->N7->Enabled());
      EXPECT_EQ(Form45->Caption(), caption);
      EXPECT_EQ(DataModule6->Smena2->Parameters()->ParamByName("ok")->Value().AsString(), QStringLiteral("ta"));
      Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
    });
  });
  EXPECT_FALSE(Form1->Visible());
}

TEST_F(StartTest, FailedConnectionAtLoginIsReportedAndEndsTheProgram) {
  struct TCase {
    const char* Name;
    bool StopServer;
    bool OneArgument;
    QString Password;
  };
  const TCase cases[] = {
      {"wrong password", false, false, "wrong"},
      {"stopped server", true, false, "sys-demo"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QTemporaryDir proxyDir(QDir::tempPath() + QStringLiteral("/kzp-XXXXXX"));
    TPgProxy proxy(proxyDir.path(), TestEnv::PgHost());
    ASSERT_TRUE(proxy.Listening());
    const QStringList args = c.OneArgument ? QStringList{proxyDir.path()} : QStringList{proxyDir.path(), Database()};
    Driver->ExpectMessageBox(QStringLiteral("Подключение к БД отсутсвует ") +
                                 ServerDatabaseText(proxyDir.path(), c.OneArgument ? QString() : Database()),
                             BoxCaption, IDOK);
    String label;
    bool mainShown = false;
    RunProgram(
        [&] {
          label = Form23->Label3->Caption();
          Form1->OnShow = [&](TObject*) {
            mainShown = true;
            Form1->Close();
          };
          if (c.StopServer) proxy.Stop();
          Login("sys", c.Password);
        },
        args);
    EXPECT_FALSE(mainShown);
    EXPECT_TRUE(Driver->AllExpectationsMet());
    EXPECT_EQ(label, QStringLiteral("Сервер: %1, БД: %2").arg(proxyDir.path(), c.OneArgument ? QString() : Database()));
    TearDown();
    SetUp();
  }
}

TEST_F(StartTest, WithoutTheConfigurationTheAccessCodeIsAnOrdinaryPassword) {
  EXPECT_EQ(TForm23::ReadAccessCode().Code, QStringLiteral("6271"));
  QFile::remove(StartupConfigFileName());
  EXPECT_TRUE(TForm23::ReadAccessCode().Code.isEmpty());
}

TEST_F(StartTest, PasswordWithASemicolonStaysOneValue) {
  // A role whose password holds ";" and braces logs in like any other.
  Sql("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname='kez_semi') THEN "
      "CREATE ROLE kez_semi LOGIN CONNECTION LIMIT 20 IN ROLE kez_users; END IF; END$$");
  Sql("ALTER ROLE kez_semi PASSWORD 'a;b}{c;UID=sys'");
  String user;
  RunProgram([&] {
    Login("kez_semi", "a;b}{c;UID=sys", [&] {
      user = CurrentUser();
      Form1->Close();
    });
  });
  EXPECT_EQ(user, QStringLiteral("kez_semi"));
}

TEST_F(StartTest, StartupConnectionFailureSaysWhatFailed) {
  // Before the login nothing was connected: a failure is said by its cause, never as a lost link; the driver's
  // text is in the details.
  QTemporaryDir nowhere(QDir::tempPath() + QStringLiteral("/kzn-XXXXXX"));
  struct TCase {
    const char* Name;
    QString Server, Password, Db;
    QString Message;
  };
  const QString host = TestEnv::PgHost();
  const TCase cases[] = {
      {"no server", nowhere.path(), "kez-start-demo", Database(),
       "Сервер базы данных недоступен (сервер: " + nowhere.path() + ", БД: " + Database() +
           "): он не запущен, адрес неверен или нет связи по сети. Запустите программу, когда сервер будет "
           "доступен."},
      {"a wrong start-up password", host, "not-the-password", Database(),
       "Сервер базы данных отклонил учётную запись запуска программы «kez_start» (сервер: " + host +
           ", БД: " + Database() +
           "): неверный пароль, учётной записи нет или ей запрещён вход. Программа не может начать работу; "
           "обратитесь к администратору (scripts/start-account.sh check)."},
      {"no such database", host, "kez-start-demo", "kez_no_such_db",
       "На сервере нет базы данных «kez_no_such_db» (сервер: " + host +
           ", БД: kez_no_such_db). Проверьте имя базы данных в команде запуска или в файле настроек."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteConfig(true, c.Server, c.Password, c.Db);
    Driver->ExpectMessageBox(String(), String(), IDOK);
    RunProgram(nullptr, {c.Server, c.Db});
    ASSERT_EQ(Driver->SeenBoxes().size(), 1) << Driver->SeenBoxes().join(u'\n').toStdString();
    EXPECT_EQ(Driver->SeenBoxes().first(), ProgramName + QStringLiteral(": ") + c.Message);
    EXPECT_EQ(Form23, nullptr) << "no login dialog without a database";
    TearDown();
    SetUp();
  }
}

TEST_F(StartTest, StartupServerThatNeverAnswersIsSaidToHaveTimedOut) {
  // A server that takes the connection and never answers (hung, or the network swallows the replies).
  QTemporaryDir silent(QDir::tempPath() + QStringLiteral("/kzs-XXXXXX"));
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const QByteArray path = (silent.path() + QStringLiteral("/.s.PGSQL.5432")).toLocal8Bit();
  std::strncpy(a.sun_path, path.constData(), sizeof(a.sun_path) - 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  const auto closeSocket = ScopeGuard([fd] { ::close(fd); });
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 16), 0);
  WriteConfig(true, silent.path());
  Driver->ExpectMessageBox(String(), String(), IDOK);
  RunProgram(nullptr, {silent.path(), Database()});
  ASSERT_EQ(Driver->SeenBoxes().size(), 1) << Driver->SeenBoxes().join(u'\n').toStdString();
  EXPECT_EQ(Driver->SeenBoxes().first(),
            ProgramName + QStringLiteral(": Сервер базы данных не ответил вовремя (сервер: ") + silent.path() +
                QStringLiteral(", БД: ") + Database() +
                QStringLiteral("). Попробуйте запустить программу позже; если это повторяется, обратитесь к "
                               "администратору."));
  EXPECT_EQ(Form23, nullptr);
}

TEST_F(StartTest, StartupSessionCutByTheStatementTimeoutIsSaidSoNotAsAServerThatIsDown) {
  // The server lets the start-up account in, and a statement of its session runs out of the account's
  // statement_timeout (set by whoever knew the password). An account of the test's own: clients that other tests
  // start keep theirs. The ODBC driver's own look-up of a type as the session opens (unqualified, through the
  // account's search path) meets a slow view of the test's first, so that it always outlasts the 1 ms: the
  // driver sets a statement timeout of its own for the program's queries, and the session's first statements
  // are quicker than 1 ms on a fast machine.
  QString server = TestEnv::PgHost();
#ifdef KEZ_TEST_DB_LIBPQ
  // On libpq the one statement of the session before the driver's own timeout is the connection's settings, a SET
  // of microseconds: the server is slow to run it here, by a passage that puts a sleep before the session's first
  // statement.
  QTemporaryDir proxyDir(QDir::tempPath() + QStringLiteral("/kzp-XXXXXX"));
  TPgProxy proxy(proxyDir.path(), TestEnv::PgHost());
  ASSERT_TRUE(proxy.Listening());
  proxy.PrefixFirstQuery("SELECT pg_sleep(0.05);");
  server = proxyDir.path();
#endif
  const QString account = QStringLiteral("kez_start_slow_%1").arg(QCoreApplication::applicationPid());
  const QString slow = account + QStringLiteral("_s");
  Sql("CREATE ROLE " + account + " LOGIN NOINHERIT PASSWORD 'slow-pw'", "postgres");
  const auto dropAccount = ScopeGuard([&] {
    Sql("DROP SCHEMA IF EXISTS " + slow + " CASCADE");
    Sql("DROP OWNED BY " + account);
    Sql("DROP ROLE " + account, "postgres");
  });
  Sql("GRANT CONNECT ON DATABASE " + Database() + " TO " + account);
  Sql("GRANT USAGE ON SCHEMA public, cmn_msm TO " + account);
  Sql("GRANT SELECT ON public.version_stamp, cmn_msm.msm TO " + account);
  Sql("CREATE SCHEMA " + slow);
  Sql("CREATE FUNCTION " + slow + ".pause() RETURNS boolean LANGUAGE sql AS 'SELECT pg_sleep(0.05); SELECT true'");
  Sql("CREATE VIEW " + slow + ".pg_type AS SELECT oid, typbasetype, typname FROM pg_catalog.pg_type WHERE (SELECT " +
      slow + ".pause())");
  Sql("GRANT USAGE ON SCHEMA " + slow + " TO " + account);
  Sql("GRANT SELECT ON " + slow + ".pg_type TO " + account);
  Sql("ALTER ROLE " + account + " SET search_path = " + slow + ", pg_catalog, public");
  Sql("ALTER ROLE " + account + " SET statement_timeout = 1");
  WriteConfig(true, server, "slow-pw", Database(), account);
  Driver->ExpectMessageBox(String(), String(), IDOK);
  RunProgram(nullptr, {server, Database()});
  ASSERT_EQ(Driver->SeenBoxes().size(), 1) << Driver->SeenBoxes().join(u'\n').toStdString();
  EXPECT_EQ(Driver->SeenBoxes().first(),
            ProgramName + QStringLiteral(": Сервер базы данных прервал запрос учётной записи запуска программы «") +
                account + QStringLiteral("» (сервер: ") + server + QStringLiteral(", БД: ") + Database() +
                QStringLiteral("): запрос не уложился в отведённое время или был отменён. Попробуйте запустить "
                               "программу позже; если это повторяется, обратитесь к администратору "
                               "(scripts/start-account.sh check)."));
  EXPECT_EQ(Form23, nullptr);
}

namespace {
// psql sessions that hold a server's connections until the object goes (the cluster's or one of a test's own).
class THeldConnections {
 public:
  explicit THeldConnections(QString Host) : Host(std::move(Host)) {}
  ~THeldConnections() {
    for (auto& p : Held) {
      p->kill();
      p->waitForFinished(10000);
    }
  }
  // A session of Login (the superuser when empty) that sleeps; returns at once.
  void Open(const QString& Login = QString(), const QString& Password = QString()) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", Password);
    p->setProcessEnvironment(env);
    p->start("psql", {"-h", Host, "-p", "5432", "-U", Login.isEmpty() ? QStringLiteral("postgres") : Login, "-d",
                      Login.isEmpty() ? QStringLiteral("postgres") : Database(), "-w", "-X", "-qAt", "-c",
                      "SELECT pg_sleep(300)"});
    Held.push_back(std::move(p));
    Args.push_back({Login, Password});
  }
  // Opens again each session that ended: one refused because another session took its slot a moment before.
  void KeepOpen() {
    for (size_t i = 0; i < Held.size(); ++i) {
      if (!Held[i]->waitForFinished(0) && Held[i]->state() != QProcess::NotRunning) continue;
      Open(Args[i].first, Args[i].second);
      std::swap(Held[i], Held.back());
      Held.pop_back();
      Args[i] = Args.back();
      Args.pop_back();
    }
  }

 private:
  const QString Host;
  std::vector<std::unique_ptr<QProcess>> Held;
  std::vector<std::pair<QString, QString>> Args;
};

// Waits (bounded) until the condition holds.
bool Eventually(const std::function<bool()>& Condition) {
  for (int i = 0; i < 1200; ++i) {
    if (Condition()) return true;
    QThread::msleep(50);
  }
  return Condition();
}

// A cluster of the test's own (scripts/pgcluster.sh), whose number of connections the test may choose.
class TOwnCluster {
 public:
  explicit TOwnCluster(int MaxConnections) {
    if (getuid() == 0) {
      // The server runs as postgres, who must reach its folders.
      QProcess::execute("chgrp", {"postgres", Dir.path()});
      QFile::setPermissions(
          Dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup);
    }
    Ok = Cluster("init") && Cluster("start") &&
         Psql(QStringLiteral("ALTER SYSTEM SET max_connections = %1").arg(MaxConnections)) && Cluster("stop") &&
         Cluster("start");
  }
  ~TOwnCluster() { Cluster("stop"); }
  bool Psql(const QString& Statement) const {
    QProcess p;
    p.start("psql",
            {"-h", Sock(), "-p", "5432", "-U", "postgres", "-d", "postgres", "-w", "-X", "-qAt", "-c", Statement});
    p.waitForFinished(60000);
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  }
  QString Sock() const { return Dir.filePath("sock"); }
  bool Ok = false;

 private:
  bool Cluster(const char* Command) const {
    return QProcess::execute(
               "bash", {TestEnv::SourceDir() + "/scripts/pgcluster.sh", Command, Dir.filePath("data"), Sock()}) == 0;
  }
  QTemporaryDir Dir{QDir::tempPath() + QStringLiteral("/kzc-XXXXXX")};
};
}  // namespace

TEST_F(StartTest, StartupRefusedForWantOfConnectionsSaysWhoseAreTaken) {
  // The start-up account at its own connection limit (each starting client holds one session a moment; whoever
  // knows the password may hold the rest): an account of the test's own with a limit of one.
  const QString account = QStringLiteral("kez_start_full_%1").arg(QCoreApplication::applicationPid());
  Sql("CREATE ROLE " + account + " LOGIN NOINHERIT CONNECTION LIMIT 1 PASSWORD 'full-pw'", "postgres");
  const auto dropAccount = ScopeGuard([&] {
    Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + account + "'", "postgres");
    Eventually([&] {
      return Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + account + "'", "postgres") == "0";
    });
    Sql("DROP OWNED BY " + account);
    Sql("DROP ROLE " + account, "postgres");
  });
  Sql("GRANT CONNECT ON DATABASE " + Database() + " TO " + account);
  Sql("GRANT USAGE ON SCHEMA public, cmn_msm TO " + account);
  Sql("GRANT SELECT ON public.version_stamp, cmn_msm.msm TO " + account);
  {
    THeldConnections held(TestEnv::PgHost());
    held.Open(account, "full-pw");
    ASSERT_TRUE(Eventually(
        [&] { return Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + account + "'") == "1"; }));
    WriteConfig(true, TestEnv::PgHost(), "full-pw", Database(), account);
    Driver->ExpectMessageBox(String(), String(), IDOK);
    RunProgram(nullptr, {TestEnv::PgHost(), Database()});
    ASSERT_EQ(Driver->SeenBoxes().size(), 1) << Driver->SeenBoxes().join(u'\n').toStdString();
    EXPECT_EQ(Driver->SeenBoxes().first(),
              ProgramName + QStringLiteral(": Учётная запись запуска программы «") + account + QStringLiteral("» ") +
                  ServerDatabaseText(TestEnv::PgHost(), Database()) +
                  QStringLiteral(" исчерпала свои подключения: столько программ запускается одновременно или её "
                                 "подключения заняты. Попробуйте запустить программу через минуту; если это "
                                 "повторяется, обратитесь к администратору (scripts/start-account.sh check)."));
    EXPECT_EQ(Form23, nullptr);
  }
  TearDown();
  SetUp();

  // Every connection of the server taken (max_connections): a server of the test's own with four, all held.
  TOwnCluster own(4);
  ASSERT_TRUE(own.Ok);
  THeldConnections held(own.Sock());
  for (int i = 0; i < 4; ++i) held.Open();
  // A check that comes in before a held session takes that session's slot: the refused one is opened again.
  ASSERT_TRUE(Eventually([&] {
    held.KeepOpen();
    return !own.Psql("SELECT 1");
  })) << "the server still takes sessions";
  WriteConfig(true, own.Sock());
  Driver->ExpectMessageBox(String(), String(), IDOK);
  RunProgram(nullptr, {own.Sock(), Database()});
  ASSERT_EQ(Driver->SeenBoxes().size(), 1) << Driver->SeenBoxes().join(u'\n').toStdString();
  EXPECT_EQ(Driver->SeenBoxes().first(),
            ProgramName + QStringLiteral(": Сервер базы данных занят: все подключения заняты ") +
                ServerDatabaseText(own.Sock(), Database()) +
                QStringLiteral(". Попробуйте запустить программу позже или обратитесь к администратору."));
  EXPECT_NE(Driver->SeenBoxDetails().first().indexOf(QStringLiteral("too many clients")), -1)
      << Driver->SeenBoxDetails().first().toStdString();
  EXPECT_EQ(Form23, nullptr);
}

TEST_F(StartTest, ASessionOpenedAgainWhereItsLoginHasNoRoomLeftSaysSo) {
  // The link of a logged-in program is cut, and meanwhile the login's sessions elsewhere took all its limit
  // allows: the next action is told why it could not connect again, not that the server is away.
  const QString login = QStringLiteral("kez_one_%1").arg(QCoreApplication::applicationPid());
  Sql("CREATE ROLE " + login + " LOGIN CONNECTION LIMIT 1 PASSWORD 'one-pw' IN ROLE kez_users, kez_maintain",
      "postgres");
  const auto dropLogin = ScopeGuard([&] {
    Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + login + "'", "postgres");
    Eventually([&] {
      return Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + login + "'", "postgres") == "0";
    });
    Sql("DROP ROLE " + login, "postgres");
  });
  const auto sessions = [&] { return Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = '" + login + "'"); };
  THeldConnections held(TestEnv::PgHost());
  RunProgram([&] {
    Login(login, "one-pw", [&] {
      Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = '" + login + "'");
      ASSERT_TRUE(Eventually([&] { return sessions() == "0"; }));
      held.Open(login, "one-pw");
      ASSERT_TRUE(Eventually([&] { return sessions() == "1"; }));
      // The version check meets the cut link; the next action tries a new session.
      Driver->ExpectMessageBox(String(), String(), IDOK);
      Form1->Timer1Timer(Form1->Timer1);
      Driver->ExpectMessageBox(String(), String(), IDOK);
      Driver->WhileModal([&] {
        if (Form30 && Form30->Visible()) Form30->Close();
      });
      Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Подразделения"));
      Driver->ProcessEvents(50);
      if (Form30 && Form30->Visible()) Form30->Close();
      Form1->Close();
    });
  });
  ASSERT_EQ(Driver->SeenBoxes().size(), 2) << Driver->SeenBoxes().join(u'\n').toStdString();
  EXPECT_EQ(Driver->SeenBoxes().at(0),
            ProgramName + QStringLiteral(": Нет связи с сервером базы данных. Когда сервер снова станет доступен, "
                                         "программа подключится к нему при следующем действии."));
  EXPECT_EQ(Driver->SeenBoxes().at(1),
            ProgramName + QStringLiteral(": Все подключения, разрешённые вашей учётной записи, уже открыты (программа "
                                         "запущена на других рабочих местах). Закройте её там или обратитесь к "
                                         "администратору."));
}

TEST_F(StartTest, StartupConnectionThatFailsEndsTheProgramBeforeTheLogin) {
  QTemporaryDir nowhere(QDir::tempPath() + QStringLiteral("/kzn-XXXXXX"));
  WriteConfig(true, nowhere.path());
  Driver->ExpectMessageBox(String(), String(), IDOK);  // the driver's error
  RunProgram(nullptr, {nowhere.path(), Database()});
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(Form23, nullptr) << "no login dialog without a database";
  ASSERT_NE(Form1, nullptr);
  EXPECT_FALSE(Form1->Visible()) << "the main window never shows without a login";
}

// ---- main window ------------------------------------------------------------------------------------------

TEST_F(StartTest, MainWindowHasTheWholeMenu) {
  QStringList top, reference;
  RunProgram([&] {
    Login("sys", "sys-demo", [&] {
      EXPECT_EQ(Form1->Caption(), QStringLiteral("KEZ.ERP"));
      EXPECT_TRUE(Form1->Timer1->Enabled());
      EXPECT_EQ(Form1->Timer1->Interval(), 30000u);
      TMenuItem* items = Form1->MainMenu1->Items();
      for (Integer i = 0; i < items->Count(); ++i)
        if (items->Items(i)->Visible()) top << items->Items(i)->Caption();
      for (Integer i = 0; i < Form1->N2->Count(); ++i) reference << Form1->N2->Items(i)->Caption();
      EXPECT_TRUE(Form1->N10->Visible());
      EXPECT_TRUE(bool(Form1->N10->OnClick));
      EXPECT_TRUE(bool(Form1->N27->OnClick)) << "Производство > Табель opens the production form";
      // A reference list opens modally over the main window.
      bool shown = false;
      Driver->WhileModal([&] {
        shown = Form30->Visible();
        Form30->Close();
      });
      Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Подразделения"));
      EXPECT_TRUE(shown);
      Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
    });
  });
  EXPECT_EQ(top, (QStringList{"Справочники", "Склады", "Производство", "Маркетинг", "Отчеты", "Выход"}));
  EXPECT_EQ(reference, (QStringList{"Подразделения", "Персонал", "Должности", "Роли", "Контрагенты", "-",
                                    "Номенклатура", "ТМЦ", "Операции", "Техпроцессы", "-", "Администрарование"}));
}

// The login dialog comes up with nothing made behind it but the main window and the data module; the windows of the
// menu are made once the login is accepted, each once, so that the main window finds them all. A failed login makes
// none of them.
TEST_F(StartTest, WindowsBehindTheMenuWaitForAnAcceptedLogin) {
  const auto madeWindows = [] {
    QStringList names;
    for (Integer i = 0; i < Application->ComponentCount(); ++i) names << Application->Components(i)->Name();
    names.sort();
    return names;
  };
  QStringList atLogin, inMainWindow;
  RunProgram([&] {
    atLogin = madeWindows();
    Login("sys", "sys-demo", [&] {
      inMainWindow = madeWindows();
      Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
    });
  });
  EXPECT_EQ(atLogin, (QStringList{"DataModule6", "Form1", "Form23"}));
  QStringList all = {"DataModule6", "Form23"};
  for (const TAppForm& f : AppForms()) all << f.Name;
  all.sort();
  EXPECT_EQ(inMainWindow, all);

  TearDown();
  SetUp();
  Driver->ExpectMessageBox(String(), String(), IDOK);
  RunProgram([&] { Login("sys", "not-the-password"); });
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(madeWindows(), (QStringList{"DataModule6", "Form1", "Form23"}));
}

// Up to the login the data module holds what the start and the login dialog use: the connection and the version
// table. An accepted login reads the rest of its layout before the windows that use it are made, with the memo texts
// and money formats over all of it; a failed login leaves it as it was.
TEST_F(StartTest, DataModuleReadsTheRestOfItsLayoutOnceTheLoginIsAccepted) {
  const auto moduleParts = [] {
    QStringList names;
    for (Integer i = 0; i < DataModule6->ComponentCount(); ++i) names << DataModule6->Components(i)->Name();
    names.sort();
    return names;
  };
  // Every object of the layout but the module itself.
  QFile layout(QStringLiteral(":/layouts/TDataModule6.dfm"));
  ASSERT_TRUE(layout.open(QIODevice::ReadOnly));
  const QRegularExpression object(QStringLiteral("^\\s*object "), QRegularExpression::MultilineOption);
  const Integer inLayout = Integer(String::fromUtf8(layout.readAll()).count(object)) - 1;
  const QStringList startPart = {"ADO_DB", "VersionStamp", "VersionStampd", "VersionStampdelim", "VersionStampt"};
  QStringList atLogin;
  Integer inMainWindow = 0;
  bool memoShown = false;
  String priceFormat;
  bool versionChecked = false;
  RunProgram([&] {
    atLogin = moduleParts();
    versionChecked = !DataModule6->Delim.isEmpty();
    Login("sys", "sys-demo", [&] {
      inMainWindow = DataModule6->ComponentCount();
      memoShown = bool(DataModule6->app_specyesno->OnGetText);
      priceFormat = DataModule6->operationprice->DisplayFormat();
      Driver->ChooseMenu(Form1, QStringLiteral("Выход"));
    });
  });
  EXPECT_EQ(atLogin, startPart);
  EXPECT_TRUE(versionChecked);
  EXPECT_EQ(inMainWindow, inLayout);
  EXPECT_GT(inLayout, 400);
  EXPECT_TRUE(memoShown);
  EXPECT_EQ(priceFormat, QString::fromUtf16(RefData::PriceFormat));

  TearDown();
  SetUp();
  Driver->ExpectMessageBox(String(), String(), IDOK);
  RunProgram([&] { Login("sys", "not-the-password"); });
  EXPECT_TRUE(Driver->AllExpectationsMet());
  EXPECT_EQ(moduleParts(), startPart);
}

TEST_F(StartTest, PicturesOfTheLoginDialogAndTheMainMenu) {
  const QString dir = qEnvironmentVariable("KEZ_PNG_DIR", QDir::tempPath());
  const QString login = dir + QStringLiteral("/kez_login.png"), menu = dir + QStringLiteral("/kez_main_menu.png");
  RunProgram([&] {
    Driver->Focus(Form23->Edit1);
    Driver->Type(QStringLiteral("sys"));
    Driver->Focus(Form23->Edit2);
    Driver->Type(QStringLiteral("sys-demo"));
    EXPECT_TRUE(GrabScreen(login));
    Driver->WhileModal([&] {
      auto* bar = Form1->Widget()->findChild<QMenuBar*>();
      ASSERT_NE(bar, nullptr);
      bar->setActiveAction(Form1->N2->Action());
      Driver->WaitFor([] { return QApplication::activePopupWidget() != nullptr; });
      Driver->ProcessEvents(50);
      EXPECT_TRUE(GrabScreen(menu));
      if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
      Form1->Close();
    });
    Driver->Click(Form23->Button1);
  });
  EXPECT_EQ(QImage(login).isNull(), false);
  EXPECT_EQ(QImage(menu).isNull(), false);
  std::printf("pictures: %s %s\n", qPrintable(login), qPrintable(menu));
}

// ---- version check ----------------------------------------------------------------------------------------

TEST_F(StartTest, VersionCheckBeforeTheLoginStampsNothingAndEndsAnOlderProgram) {
  // Before the login the start-up account runs the check: it may not stamp, so a newer program leaves the row
  // as it is; an older one ends.
  struct TCase {
    const char* Name;
    std::optional<std::pair<int, int>> Before;
    QString After;  // the row after the login dialog came up
    bool Mismatch;
  };
  const QString own = QStringLiteral("%1 %2 .").arg(StampDate).arg(StampTime);
  const TCase cases[] = {
      {"older date", std::pair{StampDate - 1, 86399}, QStringLiteral("%1 86399 .").arg(StampDate - 1), false},
      {"a second earlier", std::pair{StampDate, StampTime - 1},
       QStringLiteral("%1 %2 .").arg(StampDate).arg(StampTime - 1), false},
      {"no row", std::nullopt, QString(), false},
      {"equal", std::pair{StampDate, StampTime}, own, false},
      {"a second later", std::pair{StampDate, StampTime + 1},
       QStringLiteral("%1 %2 .").arg(StampDate).arg(StampTime + 1), true},
      {"a later date", std::pair{StampDate + 1, 0}, QStringLiteral("%1 0 .").arg(StampDate + 1), true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetStamp(c.Before);
    const QString rowVersion = Sql("SELECT xmin FROM public.version_stamp");
    if (c.Mismatch) Driver->ExpectMessageBox(VersionMessage, BoxCaption, 0);  // left open
    // The login dialog's 5.5-second timer fires at once; its Interval stays what the program set.
    TTimer::SetTestIntervalLimit(c.Mismatch ? 50 : 0);
    auto RealTimers = ScopeGuard([] { TTimer::SetTestIntervalLimit(0); });
    QString after, caption;
    QElapsedTimer clock;
    clock.start();
    RunProgram(c.Mismatch ? std::function<void()>() : [&] {
      after = Stamp();
      caption = Form23->Caption();
      Driver->Click(Form23->Button2);
    });
    if (c.Mismatch) {
      // Nobody answered the message: the login dialog's timer ended the program.
      after = Stamp();
      EXPECT_TRUE(Form23->Timer1->Enabled());
      EXPECT_EQ(Form23->Timer1->Interval(), 5500u);
      EXPECT_FALSE(Form1->Visible());
      std::printf("%s: the program ended %lld ms after its start\n", c.Name, (long long)clock.elapsed());
    } else {
      EXPECT_EQ(caption, QStringLiteral("Авторизация (build: %1.%2)").arg(StampDate).arg(StampTime));
    }
    EXPECT_EQ(after, c.After);
    if (std::string(c.Name) == "equal") {
      EXPECT_EQ(Sql("SELECT xmin FROM public.version_stamp"), rowVersion) << "equal stamps write nothing";
    }
    EXPECT_EQ(Driver->SeenBoxes().size(), c.Mismatch ? 1 : 0);
    TearDown();
    SetUp();
  }
}

// The build's stamp read from the texts the compiler writes (a day below 10 padded with a space): the first and
// last day of a year, the first and last second of a day, named in the login dialog's caption as the program
// compares them with the database's.
TEST_F(StartTest, TheBuildStampIsReadFromTheCompilersTextsAtTheirEdges) {
  const struct {
    const char* Date;
    const char* Time;
    int Day, Second;
  } cases[] = {{"Jan  1 2027", "00:00:00", 20270101, 0},
               {"Dec 31 2026", "23:59:59", 20261231, 86399},
               {"Feb 29 2028", "00:00:01", 20280229, 1},
               {"Oct 10 2026", "09:09:09", 20261010, 32949}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Date);
    TForm1::SetBuildStampTexts(QString::fromLatin1(c.Date), QString::fromLatin1(c.Time));
    SetStamp(std::pair{c.Day, c.Second});
    QString caption;
    RunProgram([&] {
      caption = Form23->Caption();
      Driver->Click(Form23->Button2);
    });
    EXPECT_EQ(caption, QStringLiteral("Авторизация (build: %1.%2)").arg(c.Day).arg(c.Second));
    EXPECT_EQ(Driver->SeenBoxes().size(), 0u);
    TearDown();
    SetUp();
  }
}

TEST_F(StartTest, ANewerProgramStampsTheDatabaseOnlyForTheAdministration) {
  // The database was stamped by an older build (or never). The administration's login stamps it with this build
  // at once; every other login works on with this newer program and leaves the stamp alone, so that the older
  // clients of the shop go on too.
  struct TCase {
    QString Login;
    std::optional<std::pair<int, int>> Before;
    bool Stamps;
  };
  const std::pair<int, int> older{StampDate - 1, 86399};
  const TCase cases[] = {
      {"sys", older, true},     {"sys", std::nullopt, true}, {"orsina", older, false},
      {"morvel", older, false}, {"zinkova", older, false},   {"delbrun", older, false},
      {"ivanov", older, false}, {"econom", older, false},    {"ivanov", std::nullopt, false},
  };
  const QString own = QStringLiteral("%1 %2 .").arg(StampDate).arg(StampTime);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Login.toStdString() + (c.Before ? "" : ", no row"));
    SetStamp(c.Before);
    const QString before = Stamp();
    QString inSession, user;
    String delim, refusal;
    bool shown = false;
    RunProgram([&] {
      Login(c.Login, c.Login + QStringLiteral("-demo"), [&] {
        shown = Form1->Visible();
        user = CurrentUser();
        inSession = Stamp();
        // The next check of the session keeps to it.
        Form1->Timer1Timer(Form1->Timer1);
        delim = DataModule6->Delim;
        // Writing the row through the client's own connection, as the check once did, is refused to every login.
        TADOTable* table = DataModule6->VersionStamp;
        try {
          table->Open();
          if (table->IsEmpty())
            table->Append();
          else
            table->Edit();
          table->FieldByName("d")->SetAsInteger(99991231);
          table->FieldByName("t")->SetAsInteger(0);
          table->Post();
          ADD_FAILURE() << "the row was written";
        } catch (const Exception& E) {
          refusal = E.Message();
        }
        if (table->Active()) {
          table->Cancel();
          table->Close();
        }
        Form1->Close();
      });
    });
    EXPECT_TRUE(shown) << "the program runs: " << Driver->SeenBoxes().join(u'\n').toStdString();
    EXPECT_EQ(user, c.Login);
    EXPECT_EQ(inSession, c.Stamps ? own : before);
    EXPECT_EQ(Stamp(), c.Stamps ? own : before);
    EXPECT_EQ(delim, QStringLiteral("."));
    EXPECT_TRUE(refusal.contains(QStringLiteral("version_stamp"))) << refusal.toStdString();
    EXPECT_TRUE(Driver->SeenBoxes().isEmpty()) << Driver->SeenBoxes().join(u'\n').toStdString();
    TearDown();
    SetUp();
  }
}

TEST_F(StartTest, VersionCheckLoadsTheSeparatorForSql) {
  SetStamp(std::pair{StampDate, StampTime}, QStringLiteral(","));
  String delim;
  RunProgram([&] {
    delim = DataModule6->Delim;
    Driver->Click(Form23->Button2);
  });
  EXPECT_EQ(delim, QStringLiteral(","));
}

TEST_F(StartTest, TimerCheckDuringTheSessionEndsAnOlderProgramWithOneMessage) {
  Driver->ExpectMessageBox(VersionMessage, BoxCaption, 0);
  RunProgram([&] {
    Login("sys", "sys-demo", [&] {
      // A newer build stamps the database while this one runs.
      SetStamp(std::pair{StampDate, StampTime + 60});
      Driver->WhileModal([&] {
        // The next ticks come while the message is open: no second message.
        Form1->Timer1Timer(Form1->Timer1);
        Form23->FormActivate(Form23);
      });
      Form1->Timer1Timer(Form1->Timer1);
    });
  });
  EXPECT_EQ(Driver->SeenBoxes().size(), 1);
  EXPECT_EQ(Stamp(), QStringLiteral("%1 %2 .").arg(StampDate).arg(StampTime + 60));
}

TEST_F(StartTest, DatabaseErrorOfTheCheckIsShownOnceWhileItsBoxIsOpen) {
  QString details;
  Driver->ExpectMessageBox(String(), String(), 0);
  RunProgram([&] {
    Login("sys", "sys-demo", [&] {
      Sql("ALTER TABLE public.version_stamp RENAME TO version_stamp_away");
      Driver->WhileModal([&] {
        Driver->WaitFor([&] { return !Driver->SeenBoxes().isEmpty(); });
        Form1->Timer1Timer(Form1->Timer1);
        Driver->ProcessEvents(50);
        if (QWidget* box = QApplication::activeModalWidget()) {
          if (auto* mb = qobject_cast<QMessageBox*>(box)) details = mb->detailedText();
          box->close();
        }
      });
      Form1->Timer1Timer(Form1->Timer1);
      Sql("ALTER TABLE public.version_stamp_away RENAME TO version_stamp");
      Form1->Close();
    });
  });
  ASSERT_EQ(Driver->SeenBoxes().size(), 1);
  // In Russian under the program's name; the server's own words, naming the table, in the details.
  EXPECT_EQ(Driver->SeenBoxes().first(), QStringLiteral("KEZ.ERP: Сервер базы данных отклонил действие."));
  EXPECT_NE(details.indexOf(QStringLiteral("version_stamp")), -1) << details.toStdString();
}

// ---- one rule for server and database, the configuration file ------------------------------------------

TEST_F(StartTest, WithOnlyTheServerArgumentTheLoginGoesWhereTheStartUpConnectionWent) {
  // The configuration names the server and the database; the command line gives one argument only, so
  // both connections take the configuration's.
  String user, database;
  bool shown = false;
  RunProgram(
      [&] {
        Login("sys", "sys-demo", [&] {
          shown = true;
          user = CurrentUser();
          TADOQuery q(nullptr);
          q.SetConnection(DataModule6->ADO_DB);
          q.SQL()->SetText(QStringLiteral("select current_database() as d"));
          q.Open();
          database = q.FieldByName(QStringLiteral("d"))->AsString();
          Form1->Close();
        });
      },
      {QStringLiteral("elsewhere")});
  EXPECT_TRUE(shown) << Driver->SeenBoxes().join(u'\n').toStdString();
  EXPECT_EQ(user, QStringLiteral("sys"));
  EXPECT_EQ(database, Database());
}

TEST_F(StartTest, ConfigurationThatCannotBeUsedIsNamedInTheMessage) {
  struct TCase {
    const char* Name;
    std::function<void(const QString& File)> Make;
    QString Message;  // %1: the file
  };
  const TCase cases[] = {
      {"a folder in its place",
       [](const QString& File) {
         QFile::remove(File);
         QDir().mkpath(File);
       },
       QStringLiteral("Файл настроек %1 не удаётся прочитать: это папка, а не файл.")},
      {"no start-up section",
       [](const QString& File) {
         QFile f(File);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         f.write("[Login]\nAccessCode=6271\n");
       },
       QStringLiteral("В файле настроек %1 нет раздела [Startup] с учётной записью для запуска программы.")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Make(StartupConfigFileName());
    Driver->ExpectMessageBox(c.Message.arg(StartupConfigFileName()), ProgramName, IDOK);
    RunProgram(nullptr);
    EXPECT_TRUE(Driver->AllExpectationsMet()) << Driver->SeenBoxes().join(u'\n').toStdString();
    EXPECT_EQ(Form23, nullptr) << "no login dialog without the start-up account";
    TearDown();
    SetUp();
  }
}

// ---- the main window's keys, the style, a lost server --------------------------------------------------

TEST_F(StartTest, EnterInTheMainWindowDoesNothingAndEscClosesIt) {
  bool afterEnter = false;
  RunProgram([&] {
    Login("sys", "sys-demo", [&] {
      Driver->KeyClick(VK_RETURN);
      Driver->ProcessEvents(50);
      afterEnter = Form1->Visible() && !Application->Terminated();
      Driver->KeyClick(VK_ESCAPE);
    });
  });
  EXPECT_TRUE(afterEnter) << "Enter must not close the main window";
  EXPECT_FALSE(Form1->Visible());
}

TEST_F(StartTest, SwitchingTheStyleRepaintsEveryControlInTheNewColours) {
  QStringList stale;
  QString png;
  RunProgram([&] {
    ChooseInCombo(*Driver, Form23->ComboBox1, QStringLiteral("Carbon"));
    Driver->ProcessEvents(50);
    ASSERT_EQ(TStyleManager::ActiveStyleName(), QStringLiteral("Carbon"));
    // Every visible edit box shows its colour as the new style resolves it.
    for (Integer i = 0; i < Form23->ComponentCount(); ++i) {
      auto* c = dynamic_cast<TCustomEdit*>(Form23->Components(i));
      if (!c || !c->Visible() || !c->HandleAllocated()) continue;
      if (c->Widget()->palette().color(QPalette::Base) != ColorToQColor(c->Color())) stale << c->Name();
    }
    // And the picture agrees: the inside of the name box has the style's window colour.
    png = qEnvironmentVariable("KEZ_PNG_DIR", QDir::tempPath()) + QStringLiteral("/kez_login_carbon.png");
    EXPECT_TRUE(Driver->SavePng(Form23->Edit1, png));
    const QImage img(png);
    EXPECT_EQ(img.pixelColor(img.width() - 4, img.height() / 2), ColorToQColor(clWindow));
    Driver->Click(Form23->Button2);
  });
  EXPECT_TRUE(stale.isEmpty()) << stale.join(u',').toStdString();
  std::printf("login dialog in Carbon: %s\n", qPrintable(png));
}

TEST_F(StartTest, LostServerGivesOneMessageAndTheNextActionAfterItsReturnWorks) {
  const QString lost = QStringLiteral(
      "Нет связи с сервером базы данных. Когда сервер снова станет доступен, программа подключится к нему при "
      "следующем действии.");
  QTemporaryDir proxyDir(QDir::tempPath() + QStringLiteral("/kzl-XXXXXX"));
  auto proxy = std::make_unique<TPgProxy>(proxyDir.path(), TestEnv::PgHost());
  ASSERT_TRUE(proxy->Listening());
  Integer rows = 0;
  QString details;
  RunProgram(
      [&] {
        Login("sys", "sys-demo", [&] {
          proxy->Stop();
          Driver->ExpectMessageBox(lost, ProgramName, 0);
          Driver->WhileModal([&] {
            Driver->WaitFor([&] { return !Driver->SeenBoxes().isEmpty(); });
            // Two more checks come due while the box is open: they wait.
            Form1->Timer1Timer(Form1->Timer1);
            Form1->Timer1Timer(Form1->Timer1);
            Driver->ProcessEvents(50);
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
              details = box->detailedText();
              box->button(QMessageBox::Ok)->click();
            }
          });
          Form1->Timer1Timer(Form1->Timer1);
          // Still no server: the check has said it once and says nothing more.
          Form1->Timer1Timer(Form1->Timer1);
          // The server is back: the next action opens a new session.
          proxy = std::make_unique<TPgProxy>(proxyDir.path(), TestEnv::PgHost());
          Driver->WhileModal([&] {
            rows = DataModule6->department->RecordCount();
            Form30->Close();
          });
          Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Подразделения"));
          Form1->Timer1Timer(Form1->Timer1);
          Form1->Close();
        });
      },
      {proxyDir.path(), Database()});
  EXPECT_EQ(Driver->SeenBoxes().size(), 1) << Driver->SeenBoxes().join(u'\n').toStdString();
  EXPECT_FALSE(details.isEmpty());
  EXPECT_GT(rows, 0);
}

// A reference list opened from the menu shows the table as it is then: a department another user added while the
// list was closed is there the next time the list is opened (the list's rows are read anew on each opening).
TEST_F(StartTest, AReferenceListOpenedAgainFromTheMenuShowsARowAddedMeanwhile) {
  const QString name = QStringLiteral("Участок сборки №%1").arg(QCoreApplication::applicationPid());
  const auto cleanUp =
      ScopeGuard([&] { Sql("DELETE FROM cmn_department.department WHERE s_caption = '" + name + "'"); });
  const auto captions = [] {
    QStringList shown;
    TDataSet* d = Form30->List();
    for (d->First(); !d->Eof(); d->Next()) shown << d->FieldByName(QStringLiteral("s_caption"))->AsString();
    return shown;
  };
  QStringList before, after;
  bool openWhileClosed = true;
  RunProgram([&] {
    Login("sys", "sys-demo", [&] {
      Driver->WhileModal([&] {
        before = captions();
        Form30->Close();
      });
      Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Подразделения"));
      openWhileClosed = DataModule6->department->Active();
      Sql("INSERT INTO cmn_department.department (s_caption) VALUES ('" + name + "')");
      Driver->WhileModal([&] {
        after = captions();
        Form30->Close();
      });
      Driver->ChooseMenu(Form1, QStringLiteral("Справочники|Подразделения"));
      Form1->Close();
    });
  });
  EXPECT_FALSE(before.isEmpty());
  EXPECT_FALSE(before.contains(name));
  EXPECT_TRUE(after.contains(name)) << after.join(u'|').toStdString();
  EXPECT_EQ(after.size(), before.size() + 1);
  EXPECT_FALSE(openWhileClosed) << "the list's rows stay open after it closed";
}

TEST(BuildStamp, CompilerTextsBecomeNumbers) {
  struct TCase {
    const char* StampDate;
    int Number;
  };
  for (const TCase& c : {TCase{"Dec 12 2026", 20261212}, TCase{"Jan  2 2027", 20270102}, TCase{"Sep 30 1999", 19990930},
                         TCase{"Foo 12 2026", 0}, TCase{"Dec 2026", 0}, TCase{"", 0}})
    EXPECT_EQ(TForm1::DateTextToNumber(QString::fromLatin1(c.StampDate)), c.Number) << c.StampDate;
  EXPECT_EQ(TForm1::TimeTextToSeconds(QStringLiteral("07:18:33")), 7 * 3600 + 18 * 60 + 33);
  EXPECT_EQ(TForm1::TimeTextToSeconds(QStringLiteral("23:59:59")), 86399);
  EXPECT_EQ(TForm1::TimeTextToSeconds(QStringLiteral("24:00:00")), 0);
  // The program's own stamp (its commit's) is a real date.
  EXPECT_GT(TForm1::DateTextToNumber(QString::fromLatin1(KezBuildDateText)), 20240000);
}
