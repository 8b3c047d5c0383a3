/*
 * Gives the warehouse tests a registered database, SQL access to it and the steps for driving
 * grids and dialogs. Registration happens during static initialization, before a test can run.
 * SetUp then starts the driver, which the other helpers need. Input goes in through the windows,
 * and Sql reads back what was stored.
 */
#include "tests/app/warehouse/WarehouseFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/main/KezErp.h"
#include "app/main/MainForm.h"
#include "app/main/LoginDialog.h"
#include "app/refdata/ItemsForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/StdCtrls.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/EditChoice.h"
#include "tests/app/GridCells.h"
#include "tests/common/TestEnv.h"

namespace {
const auto* const WarehouseEnvironment =
    AppDatabase::Register(
        "kez_warehouse", {.AfterLoad = {}, .Include = {}, .MainWindow = true, .DataFiles = {QStringLiteral("boundary.sql")}});
}  // namespace

namespace Wh {
QString Database() { return AppDatabase::Name(); }

QString Sql(const QString& Statement) { return AppDatabase::Sql(Statement); }

QStringList StatesAs(const QString& Login, const QStringList& Statements) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("PGPASSWORD"), Login + QStringLiteral("-demo"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral("psql"),
          {"-h", TestEnv::PgHost(), "-p", "5432", "-U", Login, "-d", AppDatabase::Name(), "-X", "-qAt", "-f", "-"});
  // Rows go to /dev/null, so stdout carries just one SQLSTATE per statement. ROLLBACK also clears
  // a failed transaction before the next statement. Pass statements without a closing semicolon,
  // because \g sends them.
  for (const QString& s : Statements)
    p.write(QStringLiteral("BEGIN;\n%1 \\g /dev/null\n\\echo :SQLSTATE\nROLLBACK;\n").arg(s).toUtf8());
  // psql reads its script from stdin and ends at this end of input.
  p.closeWriteChannel();
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}
}  // namespace Wh

void WarehouseTest::SetUp() {
  REQUIRE_TEST_DB();
  ASSERT_NE(DataModule6, nullptr);
  StartDriver(90);
}

void WarehouseTest::DblClickRow(TDBGridEh* Grid, std::function<void()> InWindow) {
  // Set up before the double-click, which may not return until the modal window closes.
  if (InWindow) Driver->WhileModal(std::move(InWindow));
  Driver->DblClickAt(Grid, CellPoint(Grid, 0, Grid->Row()));
}

void WarehouseTest::Go(TDataSet* DataSet, const QString& Field, const Variant& Value) {
  // A failed assertion leaves this helper, not the calling test.
  ASSERT_TRUE(DataSet->Locate(Field, Value, TLocateOptions())) << Field.toStdString();
}

void WarehouseTest::PickItem(TControl* Button, const QString& Marka, const QString& Refusal) {
  ClickInto(Button, [this, Marka, Refusal] {
    EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Выбрать"));
    EXPECT_FALSE(Form3->Button1->Visible());
    TypeInto(Form3->Edit1, Marka);
    ASSERT_TRUE(DataModule6->inventory_items->Locate("marka", Marka, TLocateOptions()));
    // After a refusal the list is still open, so Button4 closes it.
    if (!Refusal.isEmpty()) {
      Driver->ExpectMessageBox(Refusal, QStringLiteral("Ошибка"), IDOK);
      Driver->Click(Form3->Button2);
      Driver->Click(Form3->Button4);
      return;
    }
    Driver->Click(Form3->Button2);
  });
  // Form3 is shared, so it must be back in its ordinary mode after a choice.
  EXPECT_EQ(Form3->Button2->Caption(), QStringLiteral("Изменить"));
  EXPECT_TRUE(Form3->Button1->Visible());
}
