// Filter as you type in a reference list, as a user types it: the case of the letters does not matter, and no
// character is a wildcard (FilterBoxesTest.cpp: every box with the characters a pattern would read).
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/refdata/RefDataFixture.h"

namespace {
// The s_caption of every row the list shows.
QStringList Captions(TDataSet* DataSet) {
  QStringList Result;
  for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) Result << DataSet->FieldByName("s_caption")->AsString();
  DataSet->First();
  return Result;
}
}  // namespace

TEST_F(RefDataTest, TypedFilterIgnoresCaseAndTreatsInnerWildcardsAsText) {
  const QString petrov = Sql("select s_caption from cmn_contractor.person where s_second_name = 'Петров'");
  ASSERT_TRUE(petrov.startsWith(QStringLiteral("Петров"))) << petrov.toStdString();
  ShowWindow(Form5, DataModule6->workers, [&] {
    TDataSet* data = Form5->List();
    TypeInto(Form5->Edit1, QStringLiteral("петр"));
    const QStringList lower = Captions(data);
    EXPECT_TRUE(lower.contains(petrov)) << lower.join(", ").toStdString();
    for (const QString& c : lower)
      EXPECT_TRUE(c.startsWith(QStringLiteral("петр"), Qt::CaseInsensitive)) << c.toStdString();
    // Any mix of case finds the same rows.
    for (const QString& typed : {QStringLiteral("Петр"), QStringLiteral("ПЕТР"), QStringLiteral("пЕтР")}) {
      TypeInto(Form5->Edit1, typed);
      EXPECT_EQ(Captions(data), lower) << typed.toStdString();
    }
    // "_" and "%" are characters like any other, first or inside.
    TypeInto(Form5->Edit1, QStringLiteral("п_тр"));
    EXPECT_EQ(data->RecordCount(), 0);
    TypeInto(Form5->Edit1, QStringLiteral("%ЕТРОВ"));
    EXPECT_EQ(data->RecordCount(), 0);
    TypeInto(Form5->Edit1, QStringLiteral("п%ов"));
    EXPECT_EQ(data->RecordCount(), 0);
    TypeInto(Form5->Edit1, QString());
    EXPECT_FALSE(data->Filtered());
    Driver->Click(Form5->Button4);
  });
}
