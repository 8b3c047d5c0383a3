// A network link to the database server that stalls without dropping: the save waits with the waiting window up,
// the program keeps painting, and the user either gives the save up (it is stored at most once, the list is read
// again) or sees the window close by itself when the link comes back (stored once).
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/main/KezErp.h"
#include "app/refdata/DepartmentsForm.h"
#include "app/refdata/DepartmentDialog.h"
#include "app/shared/MainDataModule.h"
#include "app/shared/ServerWaitWindow.h"
#include "framework/ado/ADODB.h"
#include "framework/ado/ServerWait.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/common/PgProxy.h"
#include "tests/common/TestEnv.h"

namespace {
const auto* const StallEnvironment = AppDatabase::Register(
    "kez_stall", {.AfterLoad = {}, .Include = [](const String& Name) { return Name == u"Form30" || Name == u"Form31"; }});

class TPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject*, QEvent* E) override {
    if (E->type() == QEvent::Paint) ++Paints;
    return false;
  }
};

QString Count(const QString& Name) {
  return AppDatabase::Sql(
      QStringLiteral("select count(*) from cmn_department.department where s_caption = '%1'").arg(Name));
}

class StallTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
#ifndef KEZ_TEST_DB_LIBPQ
    GTEST_SKIP() << "only the libpq driver waits for a stalled link with the program's window";
#endif
    ASSERT_GT(Proxy.Port(), 0);
    StartDriver(120);
    // The data module's session goes through the proxy.
    TADOConnection* db = DataModule6->ADO_DB;
    db->Close();
    db->SetConnectionString(ComposeConnectionString(QStringLiteral("127.0.0.1"), AppDatabase::Name(),
                                                    QStringLiteral("sys"), QStringLiteral("sys-demo"))
                                .replace(QStringLiteral(";PORT=5432;"), QStringLiteral(";PORT=%1;").arg(Proxy.Port())));
    db->Open();
  }

  // Runs Action with the link stalled (or, without Stall, a link that works). OnShown runs on every tick of 20 ms while the waiting window is up, with the
  // milliseconds since the stall; the window must be gone by the end of Action.
  void WhileStalled(const std::function<void()>& Action, const std::function<void(TServerWaitForm*, qint64)>& OnShown,
                    bool Stall = true) {
    QElapsedTimer clock;
    // A window that never shows (and a program that handles no events meanwhile) must not keep the test waiting
    // for ever: the link comes back after 15 s then.
    std::atomic<bool> shown{false};
    std::mutex overMutex;
    std::condition_variable overChanged;
    bool over = false;
    std::thread guard([&] {
      std::unique_lock<std::mutex> lock(overMutex);
      if (!overChanged.wait_for(lock, std::chrono::seconds(15), [&] { return over; }) && !shown) Proxy.Resume();
    });
    QTimer ticker;
    ticker.setInterval(20);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      Form30->Widget()->update();
      ++Ticks;
      if (TServerWaitForm* w = ServerWaitWindow(); w && w->Visible()) {
        if (ShownAfter < 0) {
          ShownAfter = clock.elapsed();
          TicksBefore = Ticks;
          shown = true;
        }
        OnShown(w, clock.elapsed());
      }
    });
    TPaintCounter paints;
    qApp->installEventFilter(&paints);
    // A box that tells the end of the action: the waiting window is gone by then.
    const int listener = Application->AddModalListener([&](QWidget*) {
      if (ShownAfter < 0 || GoneAfter >= 0 || ServerWaitWindow()) return;
      GoneAfter = clock.elapsed();
      GoneBeforeTheLink = !Proxy.Resumed();
    });
    if (Stall) Proxy.Pause();
    clock.start();
    ticker.start();
    Action();
    ticker.stop();
    {
      std::lock_guard<std::mutex> lock(overMutex);
      over = true;
    }
    overChanged.notify_one();
    guard.join();
    PaintsDuring = paints.Paints;
    TicksDuring = Ticks - TicksBefore;
    EXPECT_EQ(ServerWaitWindow(), nullptr);
    qApp->removeEventFilter(&paints);
    Application->RemoveModalListener(listener);
  }

  // Adds a department named Name through the list's dialog with the link stalled.
  void SaveStalled(const QString& Name, const std::function<void(TServerWaitForm*, qint64)>& OnShown) {
    ClickInto(Form30->Button1, [&] {
      TypeInto(Form31->Edit1, Name);
      WhileStalled([&] { Driver->Click(Form31->Button1); }, OnShown);
      if (Form31->Visible()) Driver->Click(Form31->Button2);
    });
  }

  // The link: a TCP proxy in front of the test cluster's socket.
  TPgProxy Proxy{TestEnv::PgHost()};
  qint64 ShownAfter = -1, GoneAfter = -1;
  bool GoneBeforeTheLink = false;
  int PaintsDuring = 0, Ticks = 0, TicksBefore = 0, TicksDuring = 0;
};

TEST_F(StallTest, GivingUpEndsTheSaveStoresAtMostOnceAndRereadsTheList) {
  const QString name = QStringLiteral("Участок за медленной сетью");
  const QString other = QStringLiteral("Участок, добавленный с другого места");
  qint64 clickedAt = -1;
  std::thread resume;
  ShowWindow(Form30, DataModule6->department, [&] {
    Driver->ExpectMessageBox(QString(), ProgramName, IDOK);
    SaveStalled(name, [&](TServerWaitForm* W, qint64 Ms) {
      if (clickedAt >= 0 || Ms < ShownAfter + 1000) return;
      // What the window says, and that the seconds run.
      const String what = W->WhatLabel->Caption();
      EXPECT_TRUE(what.contains(QStringLiteral("ждёт ответа сервера базы данных «127.0.0.1»"))) << what.toStdString();
      EXPECT_TRUE(what.contains(QStringLiteral("добавление записи"))) << what.toStdString();
      EXPECT_TRUE(what.contains(Form31->Caption())) << what.toStdString();
      EXPECT_TRUE(W->TimeLabel->Caption().contains(QStringLiteral("Ждём уже 3 с")) ||
                  W->TimeLabel->Caption().contains(QStringLiteral("Ждём уже 2 с")))
          << W->TimeLabel->Caption().toStdString();
      // Another workstation adds a record meanwhile: the list read again after the give-up shows it.
      AppDatabase::Sql(QStringLiteral("insert into cmn_department.department (s_caption) values ('%1')").arg(other));
      clickedAt = Ms;
      Driver->Click(W->GiveUpButton);
      // The link comes back once the driver has cut the connection.
      resume = std::thread([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(ServerWaitGraceMs + 1500));
        Proxy.Resume();
      });
    });
    EXPECT_GE(clickedAt, 0) << "the waiting window never showed";
    ASSERT_FALSE(Driver->SeenBoxes().isEmpty());
    const String told = Driver->SeenBoxes().last();
    EXPECT_TRUE(told.contains(QStringLiteral("Ожидание ответа сервера базы данных прекращено"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("мог успеть выполнить его, а мог и не выполнить"))) << told.toStdString();
    if (resume.joinable()) resume.join();
    // Nothing is sent again by the program: the record is there at most once, and the list shows the server's rows.
    for (int i = 0; i < 50 && Count(name) == "0"; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_LE(Count(name).toInt(), 1);
    TDataSet* list = DataModule6->department;
    EXPECT_TRUE(list->Locate(QStringLiteral("s_caption"), other, TLocateOptions()));
    EXPECT_EQ(QString::number(list->RecordCount()),
              AppDatabase::Sql(QStringLiteral("select count(*) from cmn_department.department")));
    Driver->Click(Form30->Button4);
  });
  std::printf("[ figures  ] waiting window after %lld ms; give-up to the window gone %lld ms; %d paints, %d ticks "
              "while it was up\n",
              static_cast<long long>(ShownAfter), static_cast<long long>(GoneAfter - clickedAt), PaintsDuring,
              TicksDuring);
  // The window goes with the give-up, not with the link's return.
  EXPECT_TRUE(GoneBeforeTheLink);
  EXPECT_GE(ShownAfter, ServerWaitShowAfterMs);
  EXPECT_LT(ShownAfter, ServerWaitShowAfterMs + 3000);
  // A loop blocked in the server's reply gets one coalesced tick at most; a running one many (50 a second on an
  // idle machine, fewer on a loaded one): five tells the two apart without timing the machine.
  EXPECT_GE(PaintsDuring, 5);
  EXPECT_GE(TicksDuring, 5);
}

TEST_F(StallTest, ALinkBackBeforeAGiveUpClosesTheWindowAndTheSaveCompletesOnce) {
  const QString name = QStringLiteral("Участок после короткого обрыва");
  bool resumed = false;
  ShowWindow(Form30, DataModule6->department, [&] {
    SaveStalled(name, [&](TServerWaitForm*, qint64 Ms) {
      if (!resumed && Ms >= ShownAfter + 1000) {
        resumed = true;
        Proxy.Resume();
      }
    });
    EXPECT_TRUE(resumed) << "the waiting window never showed";
    EXPECT_FALSE(Form31->Visible());
    EXPECT_EQ(Count(name), "1");
    TDataSet* list = DataModule6->department;
    EXPECT_EQ(list->FieldByName(QStringLiteral("s_caption"))->AsString(), name);
    Driver->Click(Form30->Button4);
  });
  EXPECT_TRUE(Driver->SeenBoxes().isEmpty()) << Driver->SeenBoxes().join(u'\n').toStdString();
  EXPECT_GE(PaintsDuring, 5);
  EXPECT_GE(TicksDuring, 5);
}
// A login over a stalled link (here the session opened anew) waits with the same window, and giving it up tells that
// there is no link.
TEST_F(StallTest, AStalledLoginShowsTheWindowAndGivingItUpTellsThereIsNoLink) {
  TADOConnection* db = DataModule6->ADO_DB;
  db->Close();
  String state, told, what;
  WhileStalled(
      [&] {
        try {
          db->Open();
        } catch (const EOleException& E) {
          state = E.SqlState;
          told = ServerErrorText(E);
        }
      },
      [&](TServerWaitForm* W, qint64 Ms) {
        if (!what.isEmpty() || Ms < ShownAfter + 500) return;
        what = W->WhatLabel->Caption();
        Driver->Click(W->GiveUpButton);
      });
  EXPECT_TRUE(what.contains(QStringLiteral("Действие: подключение к серверу"))) << what.toStdString();
  EXPECT_EQ(state, QStringLiteral("08001"));
  EXPECT_TRUE(told.startsWith(QStringLiteral("Нет связи с сервером базы данных"))) << told.toStdString();
  EXPECT_FALSE(db->Connected());
  Proxy.Resume();
  db->Open();
  EXPECT_TRUE(db->Connected());
}
// A server that is busy but reachable confirms the cancel at once: the statement ends without the grace for a dead
// link, and the session is kept.
TEST_F(StallTest, GivingUpOnABusyServerCancelsTheStatementAndKeepsTheSession) {
  TADOConnection* db = DataModule6->ADO_DB;
  const auto backend = [db] { return db->Execute(QStringLiteral("select pg_backend_pid() as p"))->Value(0, "p"); };
  const Variant before = backend();
  String state;
  qint64 clickedAt = -1, endedAt = -1;
  WhileStalled(
      [&] {
        QElapsedTimer clock;
        clock.start();
        try {
          db->Execute(QStringLiteral("select pg_sleep(60)"));
        } catch (const EOleException& E) {
          state = E.SqlState;
        }
        endedAt = clock.elapsed();
      },
      [&](TServerWaitForm* W, qint64 Ms) {
        if (clickedAt >= 0) return;
        EXPECT_TRUE(W->WhatLabel->Caption().contains(QStringLiteral("чтение данных")));
        clickedAt = Ms;
        Driver->Click(W->GiveUpButton);
      },
      false);
  std::printf("[ figures  ] busy server: give-up to the end of the statement %lld ms\n",
              static_cast<long long>(endedAt - clickedAt));
  EXPECT_EQ(state, QLatin1String(ServerWaitGivenUpState));
  EXPECT_FALSE(db->SessionLost());
  EXPECT_EQ(backend().AsInteger(), before.AsInteger());
}
}  // namespace
