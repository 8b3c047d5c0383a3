// The load harness's client on its own: a client whose start the server keeps refusing tries again a bounded
// number of times, logs each try as the user would have read it, and ends with status 3 without a day.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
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

}  // namespace
