#include "tests/app/warehouse/WarehouseFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/KezErp.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Unit3.h"
#include "app/Unit6.h"
#include "framework/controls/StdCtrls.h"
#include "tests/common/TestEnv.h"

namespace {
QString& DatabaseName() {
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

class TWarehouseEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!TestEnv::HaveDatabase()) return;
    DatabaseName() = QStringLiteral("kez_warehouse_%1").arg(QCoreApplication::applicationPid());
    QProcess p;
    p.start(QStringLiteral("bash"),
            {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), TestEnv::PgHost(), DatabaseName()});
    p.waitForFinished(300000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    ASSERT_TRUE(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toUtf8());
    QDir().mkpath(FConfig.path() + QStringLiteral("/kez-erp"));
    QFile f(StartupConfigFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Startup]\nUser=sys\nPassword=sys-demo\nServer=%1\nDatabase=%2\n")
                .arg(TestEnv::PgHost(), DatabaseName())
                .toUtf8());
    f.close();
    // A window of the tests' own comes first, so that closing a window never ends the application. Then every
    // window of the program, as it creates them: the main window creates the data module and the login dialog,
    // which the tests put aside (they act as the logged-in "sys" of the start-up account). The main window's
    // version check is not needed here.
    Application->CreateForm(HostForm);
    CreateAppForms();
    ASSERT_NE(DataModule6, nullptr);
    ASSERT_TRUE(DataModule6->ADO_DB->Connected());
    Form1->Timer1->SetEnabled(false);
    if (Form23) Form23->Hide();
  }
  void TearDown() override {
    for (TComponent* c : std::vector<TComponent*>(Application->ComponentList())) delete c;
    Application->Reset();
    if (!DatabaseName().isEmpty()) {
      QProcess p;
      p.start(QStringLiteral("psql"),
              {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", "postgres", "-qAt", "-c",
               QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(DatabaseName())});
      p.waitForFinished(60000);
    }
  }

 private:
  QTemporaryDir FConfig;
};
const auto* const WarehouseEnvironment = ::testing::AddGlobalTestEnvironment(new TWarehouseEnvironment);
}  // namespace

namespace Wh {
QString Database() { return DatabaseName(); }

QString Sql(const QString& Statement) {
  QProcess p;
  p.start(QStringLiteral("psql"), {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", DatabaseName(),
                                   "-v", "ON_ERROR_STOP=1", "-qAt", "-c", Statement});
  p.waitForFinished(60000);
  if (p.exitCode() != 0) ADD_FAILURE() << "psql: " << p.readAllStandardError().toStdString();
  return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QStringList StatesAs(const QString& Login, const QStringList& Statements) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PGPASSWORD"), Login + QStringLiteral("-demo"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("psql"),
          {"-h", TestEnv::PgHost(), "-p", "5432", "-U", Login, "-d", DatabaseName(), "-X", "-qAt", "-f", "-"});
  for (const QString& s : Statements)
    p.write(QStringLiteral("BEGIN;\n%1 \\g /dev/null\n\\echo :SQLSTATE\nROLLBACK;\n").arg(s).toUtf8());
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
}  // namespace Wh

void WarehouseTest::SetUp() {
  REQUIRE_TEST_DB();
  ASSERT_NE(DataModule6, nullptr);
  Driver = std::make_unique<TTestDriver>(90);
  Driver->OnFailure = [](const String& M) { ADD_FAILURE() << M.toStdString(); };
  InstallAppExceptionDisplay();
}

void WarehouseTest::TearDown() {
  if (Driver) EXPECT_TRUE(Driver->AllExpectationsMet()) << Driver->SeenBoxes().join(u'\n').toStdString();
  Driver.reset();
}

void WarehouseTest::ShowWindow(TCustomForm* Form, TDataSet* DataSet, std::function<void()> InForm) {
  if (DataSet) DataSet->Open();
  Driver->WhileModal(std::move(InForm));
  Form->ShowModal();
  if (DataSet) DataSet->Close();
}

void WarehouseTest::ClickInto(TControl* Control, std::function<void()> InWindow) {
  Driver->WhileModal(std::move(InWindow));
  Driver->Click(Control);
}

void WarehouseTest::DblClickRow(TDBGrid* Grid, std::function<void()> InWindow) {
  if (InWindow) Driver->WhileModal(std::move(InWindow));
  const TRect r = Grid->CellRect(0, Grid->Row());
  Driver->DblClickAt(Grid, TPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
}

void WarehouseTest::Go(TDataSet* DataSet, const QString& Field, const Variant& Value) {
  ASSERT_TRUE(DataSet->Locate(Field, Value, TLocateOptions())) << Field.toStdString();
}

void WarehouseTest::TypeInto(TWinControl* Edit, const QString& Text) {
  Driver->Focus(Edit);
  if (auto* e = dynamic_cast<TCustomEdit*>(Edit)) e->SetText(String());
  Driver->Type(Text);
}

void WarehouseTest::PickItem(TControl* Button, const QString& Marka, const QString& Refusal) {
  ClickInto(Button, [this, Marka, Refusal] {
    EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Выбрать"));
    EXPECT_FALSE(Form3->Button1->Visible());
    TypeInto(Form3->Edit1, Marka);
    ASSERT_TRUE(DataModule6->inventory_items->Locate("marka", Marka, TLocateOptions()));
    if (!Refusal.isEmpty()) {
      Driver->ExpectMessageBox(Refusal, QStringLiteral("Ошибка"), IDOK);
      Driver->Click(Form3->Button2);
      Driver->Click(Form3->Button4);
      return;
    }
    Driver->Click(Form3->Button2);
  });
  EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Изменить"));
  EXPECT_TRUE(Form3->Button1->Visible());
}
