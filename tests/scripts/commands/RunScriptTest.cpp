// ./run.sh on a machine without a display: it says so at once, before it installs, builds or starts anything (a
// copy of the script beside stand-ins that note being run).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/common/TestEnv.h"

// Runs a copy of run.sh from a temporary folder, first with no display variables and then with
// DISPLAY naming an unused number, and expects exit code 1 and the matching message on standard
// error. Stub scripts leave a marker when called, so its absence shows that the refusal came
// first. Both cases share the folder, so a marker left by the first also fails the second.
TEST(RunScript, WithoutADisplayItSaysSoBeforeAnySetUp) {
  QTemporaryDir Dir;
  ASSERT_TRUE(Dir.isValid());
  const QString top = Dir.path();
  ASSERT_TRUE(QFile::copy(TestEnv::SourceDir() + "/run.sh", top + "/run.sh"));
  ASSERT_TRUE(QDir(top).mkpath("scripts"));
  for (const char* stub : {"install-deps.sh", "build.sh", "pgcluster.sh", "load-db.sh"}) {
    QFile F(top + "/scripts/" + stub);
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    // The marker path starts from the stub's own $0, so it lands in top whatever the working
    // directory is.
    F.write(QByteArray("echo ran >> \"$(dirname \"$0\")/../set-up-ran\"; exit 1\n"));
  }
  // Takes the first number from 90 without a socket file: if X90 and X91 exist, free becomes 92.
  int free = 90;
  while (free < 200 && QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(free))) ++free;
  struct TCase {
    const char* Name;
    QStringList Set, Unset;
    const char* Says;
  };
  const TCase cases[] = {
      {"no DISPLAY", {}, {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, "DISPLAY is not set"},
      {"a display nobody serves", {QStringLiteral("DISPLAY=:%1").arg(free)}, {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"},
       "no X server answers on :"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    QProcess P;
    QProcessEnvironment E = QProcessEnvironment::systemEnvironment();
    for (const QString& v : c.Unset) E.remove(v);
    for (const QString& kv : c.Set) E.insert(kv.section(u'=', 0, 0), kv.section(u'=', 1));
    P.setProcessEnvironment(E);
    P.start("bash", {top + "/run.sh"});
    ASSERT_TRUE(P.waitForFinished(60000));
    const QString err = QString::fromUtf8(P.readAllStandardError());
    EXPECT_EQ(P.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String(c.Says))) << err.toStdString();
    EXPECT_TRUE(err.contains(QLatin1String("the client needs a display (an X server)"))) << err.toStdString();
    EXPECT_FALSE(QFile::exists(top + "/set-up-ran")) << "set-up ran before the display was checked";
    EXPECT_FALSE(QFile::exists(top + "/var")) << "the database folder was made";
  }
}
