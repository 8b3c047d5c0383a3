// scripts/build-stamp.sh, which every build runs to make the program's build stamp: the same stamp for every build
// of one commit, wherever it is checked out and however often it is built, another for another commit, a stamp
// without a repository too, and the unit rewritten only when its text changes. Small repositories of their own,
// cloned into fresh folders, stand in for the shop's checkouts; the program linked here carries the stamp of the
// checkout it was built from.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QDateTime>
#include <QThread>
#include <QTemporaryDir>

#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

extern const char KezBuildDateText[];
extern const char KezBuildTimeText[];

// Readable texts in failure messages.
void PrintTo(const QString& S, std::ostream* Out) { *Out << '"' << S.toStdString() << '"'; }

namespace {
struct TRun {
  int ExitCode = -1;
  QString Output;
};

TRun RunProgram(const QString& Program, const QStringList& Args, const QString& Dir = QString(),
         const QStringList& Env = {}) {
  QProcess P;
  P.setProcessChannelMode(QProcess::MergedChannels);
  QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
  E.remove("SOURCE_DATE_EPOCH");
  for (const QString& kv : Env) E.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
  P.setProcessEnvironment(E);
  if (!Dir.isEmpty()) P.setWorkingDirectory(Dir);
  P.start(Program, Args);
  if (!P.waitForFinished(60000)) return {};
  return {P.exitCode(), QString::fromUtf8(P.readAll())};
}

bool HaveGit() { return RunProgram("git", {"--version"}).ExitCode == 0; }

// A commit of Files by a fixed author, committed at Date (ISO 8601), as the shop's repository has them.
void Commit(const QString& Repo, const QString& File, const QString& Text, const QString& Date) {
  QFile F(Repo + "/" + File);
  QDir(Repo).mkpath(QFileInfo(F).path());
  ASSERT_TRUE(F.open(QIODevice::WriteOnly | QIODevice::Truncate));
  F.write(Text.toUtf8());
  F.close();
  // Written a day before it was committed (a change rebased or applied later): the commit's time is Date.
  const QString written = QDateTime::fromString(Date, Qt::ISODate).addDays(-1).toString(Qt::ISODateWithMs);
  const QStringList who = {"GIT_AUTHOR_NAME=T", "GIT_AUTHOR_EMAIL=t@example.org", "GIT_COMMITTER_NAME=T",
                           "GIT_COMMITTER_EMAIL=t@example.org", "GIT_AUTHOR_DATE=" + written,
                           "GIT_COMMITTER_DATE=" + Date};
  ASSERT_EQ(RunProgram("git", {"add", "-A"}, Repo, who).ExitCode, 0);
  const TRun c = RunProgram("git", {"commit", "-q", "-m", "change"}, Repo, who);
  ASSERT_EQ(c.ExitCode, 0) << c.Output.toStdString();
}

// The generator run on Source into Out; the unit's text ("" when it fails).
QString Stamp(const QString& Source, const QString& Out, const QStringList& Env = {}) {
  // Run where the shop is, three hours east of UTC: the stamp is UTC wherever the build runs.
  const TRun r = RunProgram("bash", {TestEnv::SourceDir() + "/scripts/build-stamp.sh", Source, Out}, QString(),
                            QStringList{"TZ=Europe/Moscow"} + Env);
  EXPECT_EQ(r.ExitCode, 0) << r.Output.toStdString();
  QFile F(Out);
  if (!F.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(F.readAll());
}

// The date and time texts a unit holds, "Dec 14 2026 08:11:21" (empty when it holds none).
QString StampOf(const QString& Unit) {
  const QRegularExpression d(QStringLiteral("KezBuildDateText\\[\\] = \"([^\"]*)\""));
  const QRegularExpression t(QStringLiteral("KezBuildTimeText\\[\\] = \"([^\"]*)\""));
  const auto md = d.match(Unit), mt = t.match(Unit);
  if (!md.hasMatch() || !mt.hasMatch()) return QString();
  return QString(md.captured(1)).simplified() + " " + mt.captured(1);
}

class BuildStamp : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL(HaveGit(), QStringLiteral("git"));
    ASSERT_TRUE(Dir.isValid());
    Origin = Dir.path() + "/origin";
    ASSERT_TRUE(QDir().mkpath(Origin));
    ASSERT_EQ(RunProgram("git", {"init", "-q", Origin}).ExitCode, 0);
    Commit(Origin, "app/Unit1.cpp", "int a;\n", "2026-12-14T08:11:21+03:00");
  }
  QString Clone(const QString& Name) {
    const QString to = Dir.path() + "/" + Name;
    const TRun r = RunProgram("git", {"clone", "-q", Origin, to});
    EXPECT_EQ(r.ExitCode, 0) << r.Output.toStdString();
    return to;
  }
  QTemporaryDir Dir;
  QString Origin;
};
}  // namespace

TEST_F(BuildStamp, OneCommitOneStampAnotherCommitAnother) {
  // Two fresh clones of one commit, built at different times in different folders: one stamp, the commit's time
  // in UTC, and the same unit to the byte (so a compiler cache shares it and never mixes it up).
  const QString a = Clone("a"), b = Clone("b");
  const QString unitA = Stamp(a, Dir.path() + "/build-a/BuildStamp.cpp");
  QThread::sleep(1);
  const QString unitB = Stamp(b, Dir.path() + "/build-b/BuildStamp.cpp");
  EXPECT_EQ(StampOf(unitA).toStdString(), "Dec 14 2026 05:11:21");
  EXPECT_EQ(unitA, unitB);

  // A change committed in one clone: that clone's stamp follows its commit; the other keeps its own.
  Commit(b, "app/Unit1.cpp", "int a, b;\n", "2026-12-14T09:00:05Z");
  EXPECT_EQ(StampOf(Stamp(b, Dir.path() + "/build-b/BuildStamp.cpp")), QStringLiteral("Dec 14 2026 09:00:05"));
  EXPECT_EQ(Stamp(a, Dir.path() + "/build-a/BuildStamp.cpp"), unitA);

  // An edit not yet committed is still that commit's build.
  QFile F(a + "/app/Unit1.cpp");
  ASSERT_TRUE(F.open(QIODevice::Append));
  F.write("int c;\n");
  F.close();
  EXPECT_EQ(Stamp(a, Dir.path() + "/build-a/BuildStamp.cpp"), unitA);
}

TEST_F(BuildStamp, AnUnchangedStampIsNotWrittenAgain) {
  // The unit keeps its time while its commit stays, so nothing that depends on it is compiled again.
  const QString a = Clone("a");
  const QString out = Dir.path() + "/build/BuildStamp.cpp";
  const QString first = Stamp(a, out);
  ASSERT_FALSE(first.isEmpty());
  const QDateTime written = QFileInfo(out).lastModified();
  QThread::sleep(1);
  EXPECT_EQ(Stamp(a, out), first);
  EXPECT_EQ(QFileInfo(out).lastModified(), written);
  // A stale unit of another commit is replaced.
  Commit(a, "app/Unit1.cpp", "int b;\n", "2027-01-02T00:00:01Z");
  EXPECT_EQ(StampOf(Stamp(a, out)), QStringLiteral("Jan 2 2027 00:00:01"));
}

TEST_F(BuildStamp, SourcesWithoutARepositoryStillGetAStamp) {
  // Sources unpacked from an archive: SOURCE_DATE_EPOCH when the packer set it, else the newest source file's time.
  const QString plain = Dir.path() + "/plain";
  ASSERT_TRUE(QDir().mkpath(plain + "/app"));
  QFile F(plain + "/app/Unit1.cpp");
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("int a;\n");
  F.close();
  EXPECT_EQ(StampOf(Stamp(plain, Dir.path() + "/p1.cpp", {"SOURCE_DATE_EPOCH=1797500000"})),
            QStringLiteral("Dec 17 2026 09:33:20"));
  ASSERT_TRUE(F.open(QIODevice::ReadWrite));
  ASSERT_TRUE(F.setFileTime(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC),
                            QFileDevice::FileModificationTime));
  F.close();
  // An older file beside it (a library untouched since) leaves the newest time the stamp.
  ASSERT_TRUE(QDir().mkpath(plain + "/framework"));
  QFile Old(plain + "/framework/Old.cpp");
  ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
  Old.write("int b;\n");
  Old.close();
  ASSERT_TRUE(Old.open(QIODevice::ReadWrite));
  ASSERT_TRUE(Old.setFileTime(QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC), QFileDevice::FileModificationTime));
  Old.close();
  const QString once = Stamp(plain, Dir.path() + "/p2.cpp");
  EXPECT_EQ(StampOf(once), QStringLiteral("Mar 4 2026 05:06:07"));
  EXPECT_EQ(Stamp(plain, Dir.path() + "/p3.cpp"), once);
}

TEST(BuildStampOfTheProgram, IsTheTimeOfTheCommitItWasBuiltFrom) {
  // The program linked into this test carries, to the second and in UTC, the committer time of the commit that was
  // the checkout's HEAD when it was linked: HEAD now, or, when HEAD moved since (commits made, another branch
  // checked out, no build yet), the one HEAD's log shows in place at the program's link time. Never the compiler's
  // clock, the author's time, an earlier commit or a local time.
  REQUIRE_TOOL(HaveGit() && RunProgram("git", {"-C", TestEnv::SourceDir(), "rev-parse", "HEAD"}).ExitCode == 0,
               QStringLiteral("a git checkout of the sources"));
  const QDateTime linked = QDateTime::fromString(
      QString::fromLatin1(KezBuildDateText).simplified() + " " + QString::fromLatin1(KezBuildTimeText),
      QStringLiteral("MMM d yyyy HH:mm:ss"));
  ASSERT_TRUE(linked.isValid()) << KezBuildDateText << " " << KezBuildTimeText;
  QDateTime utc = linked;
  utc.setTimeSpec(Qt::UTC);

  // HEAD's moves, newest first: commit and the time it became HEAD.
  const qint64 linkedAt = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toSecsSinceEpoch();
  QString built = RunProgram("git", {"-C", TestEnv::SourceDir(), "rev-parse", "HEAD"}).Output.trimmed();
  const TRun moves =
      RunProgram("git", {"-C", TestEnv::SourceDir(), "log", "-g", "--date=unix", "--format=%H %gd", "HEAD"});
  const QRegularExpression entry(QStringLiteral("^([0-9a-f]+) HEAD@\\{([0-9]+)\\}$"));
  if (moves.ExitCode == 0) {
    bool reached = true;
    for (const QString& line : moves.Output.split(u'\n', Qt::SkipEmptyParts)) {
      const auto m = entry.match(line.trimmed());
      if (!m.hasMatch()) continue;
      built = m.captured(1);
      reached = m.captured(2).toLongLong() <= linkedAt;
      if (reached) break;
    }
    if (!reached) GTEST_SKIP() << "HEAD's log does not reach back to the time this program was linked";
  }
  const TRun time = RunProgram("git", {"-C", TestEnv::SourceDir(), "log", "-1", "--format=%ct", built});
  ASSERT_EQ(time.ExitCode, 0) << time.Output.toStdString();
  EXPECT_EQ(utc.toSecsSinceEpoch(), time.Output.trimmed().toLongLong())
      << "the program carries " << utc.toString(Qt::ISODate).toStdString() << ", the commit " << built.toStdString()
      << " it was built from was made at "
      << QDateTime::fromSecsSinceEpoch(time.Output.trimmed().toLongLong(), Qt::UTC).toString(Qt::ISODate).toStdString();
}
