// Several users wait for one receipt line that another user holds: each one's action ends within its one deadline
// (ShopDay::LockWaitSeconds from its start, with slack), whether it waited first or queued behind the others, and
// each is told which action waited and on what. Every waiter is a process of its own, started as the program starts
// its data module, running the function the warehouse window calls.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <iostream>
#include <memory>

#include "app/main/KezErp.h"
#include "app/shared/ShopDay.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/Forms.h"
#include "tests/app/AppWindowTest.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "framework/rtl/ScopeGuard.h"

namespace {

// What a waiter prints when its action ended: "<ms> <class> <SQLSTATE> <the user's text>".
TEST(ActionDeadline, DISABLED_WaiterProcess) {
  const QString db = qEnvironmentVariable("KEZ_WAITER_DB");
  const Integer line = qEnvironmentVariableIntValue("KEZ_WAITER_LINE");
  ASSERT_FALSE(db.isEmpty());
  QTemporaryDir config;
  ASSERT_TRUE(config.isValid());
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QDir().mkpath(config.path() + QStringLiteral("/kez-erp"));
  QFile f(StartupConfigFileName());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QStringLiteral("[Startup]\nUser=%3\nPassword=deadline-pw\nServer=%1\nDatabase=%2\n")
              .arg(TestEnv::PgHost(), db, qEnvironmentVariable("KEZ_WAITER_LOGIN"))
              .toUtf8());
  f.close();
  Application->CreateForm(DataModule6);
  ASSERT_TRUE(DataModule6->ADO_DB->Connected());
  // Ready; the action starts when the test says so, at once for every waiter.
  std::cout << "ready" << std::endl;
  std::string go;
  std::getline(std::cin, go);
  QElapsedTimer t;
  t.start();
  QString outcome;
  try {
    ShopDay::AcceptReceiptLine(line);
    outcome = QStringLiteral("done - -");
  } catch (const ShopDay::EActionWaited& E) {
    outcome = QStringLiteral("EActionWaited %1 %2").arg(E.SqlState, ServerErrorText(E));
  } catch (const EOleException& E) {
    outcome = QStringLiteral("EOleException %1 %2").arg(E.SqlState, E.Message());
  }
  std::cout << "outcome " << t.elapsed() << ' ' << outcome.toStdString() << std::endl;
}

struct TWaiter {
  std::unique_ptr<QProcess> P;
  qint64 Ms = -1;
  QString Class, State, Text;
};

TEST(ActionDeadline, EveryWaiterOnOneHeldLineEndsWithinItsOwnDeadline) {
  REQUIRE_TEST_DB();
  const QString db = QStringLiteral("kez_deadline_%1").arg(QCoreApplication::applicationPid());
  QProcess load;
  load.start(QStringLiteral("bash"),
             {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), TestEnv::PgHost(), db});
  load.waitForFinished(300000);
  ASSERT_EQ(load.exitCode(), 0) << load.readAllStandardError().toStdString();
  // A login of the test's own with the rights of the demo's ivanov (other tests end every session of the demo's
  // logins), with a connection limit as every login of the shop has one.
  const QString login = QStringLiteral("kez_deadline_%1").arg(QCoreApplication::applicationPid());
  TestDb::Psql(QStringLiteral("CREATE ROLE %1 LOGIN CONNECTION LIMIT 10 PASSWORD 'deadline-pw'").arg(login),
               QStringLiteral("postgres"));
  TestDb::Psql(QStringLiteral("DO $$DECLARE g text; BEGIN FOR g IN SELECT r.rolname FROM pg_auth_members m JOIN pg_roles r "
                              "ON r.oid = m.roleid JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = 'ivanov' LOOP "
                              "EXECUTE format('GRANT %I TO %I', g, '%1'); END LOOP; END$$")
                   .arg(login),
               QStringLiteral("postgres"));
  const auto drop = qScopeGuard([&] {
    TestDb::Psql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(db), QStringLiteral("postgres"));
    TestDb::Psql(QStringLiteral("DROP ROLE IF EXISTS %1").arg(login), QStringLiteral("postgres"));
  });
  const QString line =
      TestDb::Psql(QStringLiteral("INSERT INTO stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price) "
                                  "SELECT min(o.id), 1, 2, 10, 5 FROM stk_stocks.stock_in o RETURNING id"),
                   db);
  ASSERT_FALSE(line.isEmpty());

  for (const int waiters : {3, 5}) {
    SCOPED_TRACE(std::to_string(waiters) + " waiters");
    // Another user books the line and has not finished: his transaction holds it.
    QProcess holder;
    holder.start(QStringLiteral("psql"), TestDb::SuperUserPsqlArgs(db) + QStringList{"-f", "-"});
    ASSERT_TRUE(holder.waitForStarted(30000));
    holder.write(
        QStringLiteral("BEGIN; SELECT id FROM stk_stocks.spec_in WHERE id = %1 FOR UPDATE;\n").arg(line).toUtf8());
    while (!holder.canReadLine()) ASSERT_TRUE(holder.waitForReadyRead(60000)) << "the holder did not lock the line";

    std::vector<TWaiter> ws(static_cast<size_t>(waiters));
    for (TWaiter& w : ws) {
      w.P = std::make_unique<QProcess>();
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert(QStringLiteral("KEZ_WAITER_DB"), db);
      env.insert(QStringLiteral("KEZ_WAITER_LINE"), line);
      env.insert(QStringLiteral("KEZ_WAITER_LOGIN"), login);
      w.P->setProcessEnvironment(env);
      w.P->start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=ActionDeadline.DISABLED_WaiterProcess")});
    }
    for (TWaiter& w : ws) {
      QByteArray out;
      while (!out.contains("ready\n")) {
        ASSERT_TRUE(w.P->waitForReadyRead(120000))
            << "a waiter did not start: " << out.toStdString() << w.P->readAllStandardError().toStdString();
        out += w.P->readAllStandardOutput();
      }
    }
    for (TWaiter& w : ws) {
      w.P->write("go\n");
      w.P->waitForBytesWritten(10000);
    }
    for (TWaiter& w : ws) {
      ASSERT_TRUE(w.P->waitForFinished(120000));
      const QString out = QString::fromUtf8(w.P->readAllStandardOutput());
      const qsizetype at = out.indexOf(QStringLiteral("outcome "));
      ASSERT_GE(at, 0) << out.toStdString();
      const QString rest = out.mid(at + 8).section(u'\n', 0, 0);
      w.Ms = rest.section(u' ', 0, 0).toLongLong();
      w.Class = rest.section(u' ', 1, 1);
      w.State = rest.section(u' ', 2, 2);
      w.Text = rest.section(u' ', 3);
    }
    holder.write("ROLLBACK;\n");
    holder.closeWriteChannel();
    holder.waitForFinished(30000);

    std::cout << waiters << " waiters ended after";
    for (const TWaiter& w : ws) std::cout << ' ' << w.Ms << " ms";
    std::cout << std::endl;
    for (const TWaiter& w : ws) {
      EXPECT_EQ(w.Class, QStringLiteral("EActionWaited")) << w.Text.toStdString();
      EXPECT_EQ(w.State, QStringLiteral("55P03"));
      EXPECT_EQ(w.Text, QStringLiteral("«Приёмка строки прихода на склад» не выполнено: пришлось бы ждать дольше "
                                       "%1 с, пока другой пользователь освободит эту строку или остаток её ТМЦ на "
                                       "складе. Ничего не записано; повторите действие позже.")
                            .arg(ShopDay::LockWaitSeconds));
      // The bound is the rule: the deadline from the action's start, with slack for a busy machine.
      EXPECT_LT(w.Ms, (ShopDay::LockWaitSeconds + 2) * 1000) << "an action waited past its deadline";
    }
    EXPECT_EQ(TestDb::Psql(QStringLiteral("SELECT accept FROM stk_stocks.spec_in WHERE id = ") + line, db),
              QStringLiteral("f"));
  }
}

}  // namespace
