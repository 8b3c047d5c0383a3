// The production form and the shift-record entry under another session's changes (tests/app/RowVersionCases.h):
// a record changed or deleted, and a record's material row deleted, each through the real windows; and a change of
// the hours that never rounds the stored price.
#include <QDate>

#include "app/production/ShiftRecordDialog.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/RowVersionCases.h"
#include "tests/app/production/ProductionFixture.h"

namespace RowVersionProduction {
using Production::Seed;
using Production::Sql;
using RowVersion::TRowDeleter;
using RowVersion::TRowWriter;

// The month the cases use; its time sheet is written again from the records at the end.
constexpr int CaseYear = 2027, CaseMonth = 5;
// A price with more digits than any box shows.
const QString LongPrice = QStringLiteral("3.14159265358979323846");

QDate DayOf(int N) { return QDate(CaseYear, CaseMonth, 1 + N % 28); }

QString NewRecord(int N) {
  return Sql(
      QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, "
                     "time, vvod, ok, prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values "
                     "(5, %1, %2, %3, 1, 0, date '%4', 1, 0, 8, now(), 'no', 0, %5, %6, 0, %7, 0) returning id")
          .arg(Seed().Product, Seed().Op1, LongPrice, DayOf(N).toString(Qt::ISODate), Seed().Doc, Seed().Line,
               Seed().Material));
}
QString NewMaterialRow(int N) {
  return Sql(QStringLiteral("insert into accounts_dep.smena_gds_use(id_smena, id_gds_use, f_qty_use, id_cons_use) "
                            "values (%1, %2, 2.5, 0) returning id")
                 .arg(NewRecord(N), Seed().Material));
}

class RowVersionTest : public ProductionTest {
 protected:
  // Many cases in one test: the watchdog waits for all of them.
  void SetUp() override {
    ProductionTest::SetUp();
    StartDriver(900);
  }
  void TearDown() override {
    Sql(QStringLiteral("select accounts_dep.h_tabel_rebuild(%1, %2)").arg(CaseMonth).arg(CaseYear));
    ProductionTest::TearDown();
  }
  // Производство > Табель on the record's day and shift, the list on the record; Then runs there.
  void OnRecord(const QString& Id, const std::function<void()>& Then) {
    const QDate day = QDate::fromString(Sql("select data from accounts_dep.smena where id = " + Id), Qt::ISODate);
    ShowProduction([&] {
      ChooseShiftAndDay(1, day);
      GoToRecord(Id.toInt());
      Then();
      Driver->Click(Form45->Button4);
    });
  }
};
}  // namespace RowVersionProduction

using namespace RowVersionProduction;

TEST_F(RowVersionTest, NoShiftRecordWindowOverwritesOrDeletesWhatAnotherUserStoredMeanwhile) {
  // The cases' own records are those made after this point: tests run before may leave records of other prices
  // in the same month.
  const QString before = Sql(QStringLiteral("select coalesce(max(id), 0) from accounts_dep.smena"));
  TRowWriter hours;
  hours.Name = "shift records";
  hours.Table = "accounts_dep.smena";
  hours.Column = "time";
  hours.Hidden = "prize = 7";
  hours.StoredLiteral = [](const QString& Typed) { return Typed; };
  hours.StoredText = [](const QString& Typed) { return Typed; };
  hours.Same = RowVersion::SameNumber;
  // Hours of a shift, 0 and 24 among them.
  hours.Generate = [](std::mt19937_64& Random) { return QString::number(Random() % 25); };
  hours.NewRow = NewRecord;
  hours.OpenDialog = [this](const QString& Id, const std::function<void()>& InDialog) {
    OnRecord(Id, [&] { ClickInto(Form45->Button2, InDialog); });
  };
  hours.Box = []() -> TWinControl* { return Form11->Edit6; };
  hours.Save = []() -> TControl* { return Form11->Button1; };
  // The entry stays open after "Запись"; "Выход" closes it.
  hours.StaysOpen = true;
  hours.Close = [this](bool) { Driver->Click(Form11->Button2); };

  TRowDeleter records;
  records.Name = "shift records";
  records.Table = "accounts_dep.smena";
  records.Column = "time";
  records.Hidden = "prize = 7";
  records.ChangedValue = "time + 1";
  records.NewRow = NewRecord;
  records.OpenList = [this](const QString& Id, const std::function<void()>& Then) { OnRecord(Id, Then); };
  records.Delete = []() -> TControl* { return Form45->Button3; };
  records.Question = QStringLiteral("Удалить позицию из списка?");

  TRowDeleter material;
  material.Name = "material rows";
  material.Table = "accounts_dep.smena_gds_use";
  material.Column = "f_qty_use";
  material.Hidden = "id_cons_use = 0";
  material.ChangedValue = "f_qty_use + 1";
  material.NewRow = NewMaterialRow;
  material.OpenList = [this](const QString& Id, const std::function<void()>& Then) {
    OnRecord(Sql("select id_smena from accounts_dep.smena_gds_use where id = " + Id), [&] {
      ClickInto(Form45->Button2, [&] {
        ASSERT_TRUE(Form11->smena_gds_use->Locate("id", Variant(Id.toInt()), TLocateOptions()));
        Then();
        Driver->Click(Form11->Button2);
      });
    });
  };
  material.Delete = []() -> TControl* { return Form11->Button6; };
  material.Question = QStringLiteral("Удалить расход ТМЦ?");

  RowVersion::TRowVersionRun run(*this, *Driver, Sql,
                                 [this](TWinControl* Box, const QString& Text) { TypeInto(Box, Text); });
  run.RunWriters({hours}, 2);
  run.RunDeleters({records, material});
  std::printf("row versions: seed %llu, %d cases\n", RowVersion::Seed(), run.Cases);
  // Whatever the hours did, no record's price was rounded by a save that never touched it.
  EXPECT_EQ(Sql(QStringLiteral("select count(*) from accounts_dep.smena where id > %1 and cena <> %2")
                    .arg(before, LongPrice)),
            "0");
  EXPECT_NE(Sql(QStringLiteral("select count(*) from accounts_dep.smena where id > %1").arg(before)), "0");
}

// A change of the hours alone keeps the stored price, every digit of it; the user's own second save is no conflict.
TEST_F(RowVersionTest, AChangeOfTheHoursKeepsEveryDigitOfTheStoredPrice) {
  const QString id = NewRecord(3);
  OnRecord(id, [&] {
    ClickInto(Form45->Button2, [&] {
      TypeInto(Form11->Edit6, QStringLiteral("6"));
      Driver->Click(Form11->Button1);
      TypeInto(Form11->Edit6, QStringLiteral("7"));
      Driver->Click(Form11->Button1);
      Driver->Click(Form11->Button2);
    });
  });
  EXPECT_EQ(Sql("select time || '|' || cena from accounts_dep.smena where id = " + id), "7|" + LongPrice);
}
