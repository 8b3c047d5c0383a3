/*
 * Registers a database of its own for these tests, leaving two forms out of the created set, and
 * holds the helpers the tests share. Every test first passes through SetUp, which needs the test
 * database and a live data module before it starts the driver. Lit quotes a text for the
 * statements Sql runs, and ResetList undoes the picker state in windows that outlive a single
 * test.
 */
#include "tests/app/refdata/RefDataFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "app/main/KezErp.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/StdCtrls.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/EditChoice.h"
#include "tests/common/TestEnv.h"

const QString ApostropheName = QStringLiteral("Д'Артаньян и К°");
const QString HostileName = QStringLiteral("x'); delete from cmn_department.department; --");

namespace {
// The production form and the shift-record entry (which the picker tests stand in for) are not needed here.
const auto* const RefDataEnvironment = AppDatabase::Register(
    "kez_refdata",
    {.AfterLoad = {}, .Include = [](const String& Name) { return Name != u"Form45" && Name != u"Form11"; }});
}  // namespace

QString Sql(const QString& Statement) { return AppDatabase::Sql(Statement); }

QString Lit(const QString& Text) {
  // Each apostrophe is doubled before the outer quotes go on, so Д'Артаньян becomes 'Д''Артаньян'
  // and stays one literal.
  return QLatin1Char('\'') + QString(Text).replace(u'\'', QStringLiteral("''")) + u'\'';
}

void RefDataTest::SetUp() {
  REQUIRE_TEST_DB();
  ASSERT_NE(DataModule6, nullptr);
  StartDriver(60);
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
