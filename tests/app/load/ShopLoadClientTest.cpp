// The load harness's client on its own: a client whose start the server keeps refusing tries again a bounded
// number of times, logs each try as the user would have read it, and ends with status 3 without a day.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "tests/common/TestEnv.h"

namespace {

QString ShopLoadProgram() {
  // build/tests/test_app_load -> build/tools/shop-load/kez-shop-load
  return QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/shop-load/kez-shop-load"))
      .canonicalFilePath();
}

TEST(ShopLoadClient, AStartTheServerKeepsRefusingIsTriedFiftyOneTimesMoreThenGivenUp) {
  REQUIRE_TEST_DB();
  const QString program = ShopLoadProgram();
  ASSERT_FALSE(program.isEmpty()) << "kez-shop-load is not built beside the tests";
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString log = dir.filePath(QStringLiteral("client-0.log"));
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  // The cluster answers, but the database is not there: every start is refused by the server.
  p.start(program, {QStringLiteral("--client"), QStringLiteral("0"), QStringLiteral("--host"), TestEnv::PgHost(),
                    QStringLiteral("--db"), QStringLiteral("kez_no_such_database"), QStringLiteral("--seconds"),
                    QStringLiteral("300"), QStringLiteral("--out"), log, QStringLiteral("--refs"),
                    QStringLiteral("1,1,1,1,1,1,1,1,1")});
  ASSERT_TRUE(p.waitForFinished(240000)) << "the client did not give up its start";
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 3) << p.readAll().toStdString();

  QFile f(log);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  int tries = 0, others = 0;
  for (const QByteArray& line : f.readAll().split('\n')) {
    if (line.isEmpty()) continue;
    const QList<QByteArray> cells = line.split('\t');
    if (cells.size() >= 3 && cells[0] == "act" && cells[1] == "start") {
      ++tries;
      EXPECT_NE(cells[2], "ok") << line.toStdString();
    } else {
      ++others;
      ADD_FAILURE() << "a client that never started logged: " << line.toStdString();
    }
  }
  EXPECT_EQ(tries, 52) << "the first start and 51 more";
  EXPECT_EQ(others, 0);
}

// The parent refuses a run it could not judge, before it touches the database: without the passwords in its
// environment (never on its command line, which every user of the machine reads), or with a port that is none.
TEST(ShopLoadClient, ARunWithoutItsPasswordsOrWithABadPortIsRefusedBeforeItStarts) {
  const QString program = ShopLoadProgram();
  ASSERT_FALSE(program.isEmpty()) << "kez-shop-load is not built beside the tests";
  struct TCase {
    const char* Name;
    QStringList Args;
    QStringList Env;  // NAME=value set for the run; both passwords are cleared first
    const char* Said;
  };
  const QStringList where = {QStringLiteral("--host"), QStringLiteral("/nonexistent"), QStringLiteral("--db"),
                             QStringLiteral("kez_none")};
  const TCase cases[] = {
      {"no passwords", where, {}, "KEZ_SHOP_LOAD_CLIENT_PASSWORD"},
      {"no start-up password", where, {QStringLiteral("KEZ_SHOP_LOAD_CLIENT_PASSWORD=x")},
       "KEZ_SHOP_LOAD_STARTUP_PASSWORD"},
      {"port 0", where + QStringList{QStringLiteral("--port"), QStringLiteral("0")},
       {QStringLiteral("KEZ_SHOP_LOAD_CLIENT_PASSWORD=x"), QStringLiteral("KEZ_SHOP_LOAD_STARTUP_PASSWORD=y")},
       "usage:"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("KEZ_SHOP_LOAD_CLIENT_PASSWORD"));
    env.remove(QStringLiteral("KEZ_SHOP_LOAD_STARTUP_PASSWORD"));
    for (const QString& e : c.Env) env.insert(e.section(u'=', 0, 0), e.section(u'=', 1));
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, c.Args);
    ASSERT_TRUE(p.waitForFinished(60000));
    const QString said = QString::fromUtf8(p.readAll());
    EXPECT_EQ(p.exitCode(), 2) << said.toStdString();
    EXPECT_TRUE(said.contains(QString::fromUtf8(c.Said))) << said.toStdString();
  }
}

}  // namespace
