// Who may enter the test cluster that scripts/pgcluster.sh made (the demo cluster of run.sh is made the same way):
// the superuser only for the operating-system account that runs it, everybody else with a password, through a
// socket folder that nobody else may enter.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/app/security/ServerDb.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {
using ServerDb::Psql;

// An unprivileged account for the attempts from outside; only root can act as another user.
constexpr uid_t NobodyId = 65534;

class ClusterAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { REQUIRE_TEST_DB(); }
  static QStringList AsNobody(gid_t ExtraGroup = 0) {
    QStringList w = {"setpriv", QStringLiteral("--reuid=%1").arg(NobodyId), QStringLiteral("--regid=%1").arg(NobodyId)};
    w << (ExtraGroup ? QStringLiteral("--groups=%1").arg(ExtraGroup) : QStringLiteral("--clear-groups"));
    return w;
  }
};

TEST_F(ClusterAccessTest, TheSocketFolderIsTheRunningUsersAndClosedToOthers) {
  struct stat st {};
  ASSERT_EQ(lstat(TestEnv::PgHost().toLocal8Bit().constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(st.st_mode & 07, 0u) << std::oct << st.st_mode;
  // Only root needs the group: its server runs as postgres.
  if (getuid() != 0) {
    EXPECT_EQ(st.st_mode & 0777, 0700u) << std::oct << st.st_mode;
  }
}

TEST_F(ClusterAccessTest, TheSuperuserIsTheServersAccountAloneOthersNeedTheirPassword) {
  // The account running the tests started the cluster: it is the superuser without a password.
  const ServerDb::TRun own = Psql(QString(), QString(), {"SELECT current_user"});
  ASSERT_EQ(own.Exit, 0) << own.Err.toStdString();
  EXPECT_EQ(own.Out, QStringLiteral("postgres"));

  // A login role needs its password, and only the right one.
  struct TCase {
    const char* Password;
    bool In;
  };
  for (const TCase& c : {TCase{"", false}, TCase{"sys", false}, TCase{"econom-demo", false}, TCase{"sys-demo", true}}) {
    SCOPED_TRACE(c.Password);
    const ServerDb::TRun r = Psql("sys", c.Password, {"SELECT session_user"});
    EXPECT_EQ(r.Exit == 0, c.In) << r.Err.toStdString();
  }

  REQUIRE_TOOL(getuid() == 0, QStringLiteral("root (to try the cluster as another operating-system user)"));
  struct stat st {};
  ASSERT_EQ(stat(TestEnv::PgHost().toLocal8Bit().constData(), &st), 0);
  // Another user cannot even reach the socket; given the socket folder's group, the server still refuses him the
  // superuser, with or without a password, while a login with its password works for him.
  const ServerDb::TRun outside = Psql(QString(), QString(), {"SELECT 1"}, AsNobody());
  EXPECT_NE(outside.Exit, 0);
  EXPECT_TRUE(outside.Err.contains(QStringLiteral("Permission denied"))) << outside.Err.toStdString();
  for (const QString& password : {QString(), QStringLiteral("postgres")}) {
    const ServerDb::TRun peer = Psql(QString(), password, {"SELECT 1"}, AsNobody(st.st_gid));
    EXPECT_NE(peer.Exit, 0);
    EXPECT_TRUE(peer.Err.contains(QStringLiteral("Peer authentication failed"))) << peer.Err.toStdString();
  }
  const ServerDb::TRun login = Psql("econom", "econom-demo", {"SELECT session_user"}, AsNobody(st.st_gid));
  EXPECT_EQ(login.Exit, 0) << login.Err.toStdString();
  EXPECT_EQ(login.Out, QStringLiteral("econom"));
}

TEST_F(ClusterAccessTest, ASocketFolderThatIsNotTheUsersOwnIsRefused) {
  QTemporaryDir tmp(QDir::tempPath() + QStringLiteral("/kez-sock-XXXXXX"));
  ASSERT_TRUE(tmp.isValid());
  const QString script = TestEnv::SourceDir() + QStringLiteral("/scripts/pgcluster.sh");
  const auto start = [&](const QString& Sock) {
    QProcess p;
    p.start(QStringLiteral("bash"), {script, QStringLiteral("start"), tmp.filePath("data"), Sock});
    p.waitForFinished(60000);
    return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
  };
  // A link planted where the folder should be.
  ASSERT_TRUE(QDir().mkdir(tmp.filePath("elsewhere")));
  ASSERT_TRUE(QFile::link(tmp.filePath("elsewhere"), tmp.filePath("link")));
  auto [code, err] = start(tmp.filePath("link"));
  EXPECT_NE(code, 0);
  EXPECT_TRUE(err.contains(QStringLiteral("symbolic link"))) << err.toStdString();

  REQUIRE_TOOL(getuid() == 0, QStringLiteral("root (to make a folder that belongs to another user)"));
  const QString foreign = tmp.filePath("foreign");
  ASSERT_TRUE(QDir().mkdir(foreign));
  ASSERT_EQ(chown(foreign.toLocal8Bit().constData(), NobodyId, NobodyId), 0);
  std::tie(code, err) = start(foreign);
  EXPECT_NE(code, 0);
  EXPECT_TRUE(err.contains(QStringLiteral("belongs to another user"))) << err.toStdString();
  EXPECT_TRUE(QDir(foreign).isEmpty());
}
}  // namespace
