/*
 * Gives a GUI test program its own PostgreSQL database and the application's windows connected to
 * it. Register hands GoogleTest an environment whose SetUp runs before the first test: it names
 * and loads the database, seeds it, writes the start-up configuration and only then creates the
 * forms, which connect through that configuration. TearDown frees the forms and drops the
 * database. The name is shared state: Name, PsqlArgs and Sql read it, and it stays empty when
 * SetUp finds no database server.
 */
#include "tests/app/AppDatabase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/main/KezErp.h"
#include "app/main/MainForm.h"
#include "app/main/LoginDialog.h"
#include "app/shared/MainDataModule.h"
#include "tests/common/FormFixture.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace {

QString& DatabaseName() {
  static QString name;
  return name;
}

// The application object's first form, so that the windows created next are not the main form.
class THostForm : public TForm {
  DECLARE_CLASS(THostForm, TForm)
 public:
  explicit THostForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};
IMPLEMENT_CLASS(THostForm, TForm)
THostForm* HostForm = nullptr;

class TAppEnvironment : public ::testing::Environment {
 public:
  TAppEnvironment(QString Prefix, AppDatabase::TOptions Options)
      : FPrefix(std::move(Prefix)), FOptions(std::move(Options)) {}
  void SetUp() override {
    if (!TestEnv::HaveDatabase()) return;
    // Prefix "kez_reports" in process 4321 gives "kez_reports_4321", so programs running at once
    // keep apart. The name is set before loading, so AfterLoad can use Sql and TearDown also drops
    // a half-loaded database.
    DatabaseName() = QStringLiteral("%1_%2").arg(FPrefix).arg(QCoreApplication::applicationPid());
    QProcess p;
    p.start(QStringLiteral("bash"), QStringList{TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"),
                                                TestEnv::PgHost(), DatabaseName()} +
                                        FOptions.DataFiles);
    p.waitForFinished(300000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    if (FOptions.AfterLoad) FOptions.AfterLoad();
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
    QDir().mkpath(FConfig.path() + QStringLiteral("/kez-erp"));
    QFile f(StartupConfigFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Startup]\nUser=sys\nPassword=sys-demo\nServer=%1\nDatabase=%2\n")
                .arg(TestEnv::PgHost(), DatabaseName())
                .toUtf8());
    // Closing flushes the buffered text, which must be on disk before the forms below connect.
    f.close();
    // A window of the tests' own comes first, so that closing a window never ends the application.
    Application->CreateForm(HostForm);
    // This branch returns early because the unfiltered CreateAppForms makes the data module too;
    // the other path creates it by hand.
    if (FOptions.MainWindow) {
      CreateAppForms();
      ASSERT_NE(DataModule6, nullptr);
      ASSERT_TRUE(DataModule6->ADO_DB->Connected());
      Form1->Timer1->SetEnabled(false);
      if (Form23) Form23->Hide();
      return;
    }
    Application->CreateForm(DataModule6);
    ASSERT_TRUE(DataModule6->ADO_DB->Connected());
    // Without the main window, which would make a second data module and the login dialog.
    const auto include = FOptions.Include;
    CreateAppForms([include](const String& Name) { return Name != u"Form1" && (!include || include(Name)); });
  }
  void TearDown() override {
    // The forms go first, closing their own connections; FORCE ends sessions still open, which
    // would otherwise block the drop. psql connects to "postgres" because a database cannot be
    // dropped from a session inside it.
    FreeApplicationComponents();
    if (DatabaseName().isEmpty()) return;
    QProcess p;
    p.start(QStringLiteral("psql"),
            {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", "postgres", "-qAt", "-c",
             QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(DatabaseName())});
    p.waitForFinished(60000);
  }

 private:
  QString FPrefix;
  AppDatabase::TOptions FOptions;
  QTemporaryDir FConfig;
};

}  // namespace

namespace AppDatabase {

const void* Register(const char* Prefix, TOptions Options) {
  // GoogleTest takes ownership of the environment, so callers must not delete the returned
  // pointer.
  return ::testing::AddGlobalTestEnvironment(new TAppEnvironment(QString::fromLatin1(Prefix), std::move(Options)));
}

const QString& Name() { return DatabaseName(); }

QStringList PsqlArgs() { return TestDb::SuperUserPsqlArgs(DatabaseName()); }

QString Sql(const QString& Statement) { return TestDb::Psql(Statement, DatabaseName()); }

}  // namespace AppDatabase
