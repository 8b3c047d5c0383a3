#include "tests/app/refdata/RefDataFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/KezErp.h"
#include "app/Unit6.h"
#include "framework/controls/StdCtrls.h"
#include "tests/common/TestEnv.h"

const QString ApostropheName = QStringLiteral("Д'Артаньян и К°");
const QString HostileName = QStringLiteral("x'); delete from cmn_department.department; --");

namespace {
QString& Database() {
  static QString name;
  return name;
}

class THostForm : public TForm {
  DECLARE_CLASS(THostForm, TForm)
 public:
  explicit THostForm(TComponent* AOwner) : TForm(AOwner, 0) {}
};
IMPLEMENT_CLASS(THostForm, TForm)
THostForm* HostForm = nullptr;

// One database for the program, the start-up configuration pointing at it, and the windows.
class TRefDataEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!TestEnv::HaveDatabase()) return;
    Database() = QStringLiteral("kez_refdata_%1").arg(QCoreApplication::applicationPid());
    QProcess p;
    p.start(QStringLiteral("bash"),
            {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), TestEnv::PgHost(), Database()});
    p.waitForFinished(300000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
    QDir().mkpath(FConfig.path() + QStringLiteral("/kez-erp"));
    QFile f(StartupConfigFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Startup]\nUser=sys\nPassword=sys-demo\nServer=%1\nDatabase=%2\n")
                .arg(TestEnv::PgHost(), Database())
                .toUtf8());
    f.close();

    // A window of the tests' own comes first, so that closing a dialog never ends the application.
    Application->CreateForm(HostForm);
    Application->CreateForm(DataModule6);
    ASSERT_TRUE(DataModule6->ADO_DB->Connected());
    // The program's windows from its own list; the main window (which would create a second data module and
    // the login dialog), the production form and the shift-record entry (which the picker tests stand in for) are
    // not needed here.
    CreateAppForms([](const String& Name) { return Name != u"Form1" && Name != u"Form45" && Name != u"Form11"; });
  }
  void TearDown() override {
    for (TComponent* c : std::vector<TComponent*>(Application->ComponentList())) delete c;
    Application->Reset();
    if (!Database().isEmpty()) {
      QProcess p;
      p.start(QStringLiteral("psql"),
              {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", "postgres", "-qAt", "-c",
               QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Database())});
      p.waitForFinished(60000);
    }
  }

 private:
  QTemporaryDir FConfig;
};
const auto* const RefDataEnvironment = ::testing::AddGlobalTestEnvironment(new TRefDataEnvironment);
}  // namespace

QString Sql(const QString& Statement) {
  QProcess p;
  p.start(QStringLiteral("psql"), {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", Database(), "-v",
                                   "ON_ERROR_STOP=1", "-qAt", "-c", Statement});
  p.waitForFinished(60000);
  if (p.exitCode() != 0) ADD_FAILURE() << "psql: " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QString Lit(const QString& Text) {
  return QLatin1Char('\'') + QString(Text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

void RefDataTest::SetUp() {
  REQUIRE_TEST_DB();
  ASSERT_NE(DataModule6, nullptr);
  Driver = std::make_unique<TTestDriver>(60);
  Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  // The program's error display (the driver starts from a reset application).
  InstallAppExceptionDisplay();
}

void RefDataTest::TearDown() {
  if (Driver) {
    EXPECT_TRUE(Driver->AllExpectationsMet()) << Driver->SeenBoxes().join(u'\n').toStdString();
  }
  Driver.reset();
}

void RefDataTest::ShowList(TCustomForm* Form, TDataSet* DataSet, std::function<void()> InForm) {
  if (DataSet) DataSet->Open();
  Driver->WhileModal(std::move(InForm));
  Form->ShowModal();
  if (DataSet) DataSet->Close();
}

void RefDataTest::ClickIntoDialog(TControl* Button, std::function<void()> InDialog) {
  Driver->WhileModal(std::move(InDialog));
  Driver->Click(Button);
}

void RefDataTest::TypeInto(TWinControl* Edit, const QString& Text) {
  Driver->Focus(Edit);
  if (auto* e = dynamic_cast<TCustomEdit*>(Edit)) e->SetText(String());
  Driver->Type(Text);
}

QString RefDataTest::Field(TDataSet* DataSet, const QString& Name) { return DataSet->FieldByName(Name)->AsString(); }

void RefDataTest::ResetList(TRefListForm* List) {
  List->SetTag(0);
  List->Button1->SetVisible(true);
  List->Button3->SetVisible(true);
  List->Button2->SetDefault(false);
  List->Edit1->SetVisible(true);
  List->Edit1->SetText(String());
}
