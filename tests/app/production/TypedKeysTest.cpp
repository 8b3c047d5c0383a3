// What the time-keeper typed is what is stored, for every key sequence: generated sequences (tests/app/TypedKeys.h)
// typed key by key into "Дата" and "Время" of the shift record dialog, "Запись" clicked, the record and its
// time-sheet cells read back: the record holds what the box's visible text meant when "Запись" was clicked, or the
// dialog named the box and the text and stored nothing.
#include <QElapsedTimer>
#include <iostream>

#include "app/main/KezErp.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/production/ProductionForm.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/TypedKeys.h"
#include "tests/app/production/ProductionFixture.h"

using namespace TypedKeys;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
const QString Filled = QStringLiteral("Все поля должны быть заполнены!");
// 18 significant digits and 17 decimals, of the 100 pieces the record's request line needs.
const QString LongQuantity = QStringLiteral("1.23456789012345678");

class ShiftKeysTest : public ProductionTest {
 protected:
  // The driver's watchdog sized to the run.
  void SetUp() override {
    ProductionTest::SetUp();
    StartDriver(120 + Sequences() * 3 / 40);
  }
};
}  // namespace

// The whole-number box "Время" gets the sequences of its kind; "Дата" a fifth of the date sequences, the rest of
// them go into the warehouse's date boxes (tests/app/warehouse/TypedKeysTest.cpp). One sequence in six is a date.
TEST_F(ShiftKeysTest, DatesAndHoursOfAShiftRecordAreStoredAsTheBoxShowsThemOrRefused) {
  const int total = 6 * std::max(1, Sequences() / 5);
  const unsigned long long seed = TypedKeys::Seed() + 2;
  std::cout << "seed " << seed << ", " << total / 6 << " date and " << total - total / 6 << " hours sequences\n";
  TGenerator g(seed);
  TPsqlSession psql(AppDatabase::PsqlArgs() << QStringLiteral("-qAtX"));
  QElapsedTimer t;
  t.start();
  int done = 0, refused = 0;
  const QDate listDay(2027, 5, 4);
  int record = 0;
  QString last;  // the record's data|time as last read back
  while (done < total && !HasFatalFailure()) {
    ShowProduction([&] {
      ChooseShiftAndDay(3, listDay);
      if (record == 0) {
        record = AddRecord(Kuznetsov, "1", "8");
        ASSERT_GT(record, 0);
        // A quantity stored with more digits than "Кол-во" shows: the box nobody types into keeps it as stored.
        Sql(QStringLiteral("update accounts_dep.smena set kol_vo = %1 where id = %2").arg(LongQuantity).arg(record));
        RefData::Reopen(TForm45::ShiftQuery(Form45->ShiftNo));
      }
      GoToRecord(record);
      // "Изменить": the record's dialog stays open after each "Запись".
      ClickInto(Form45->Button2, [&] {
        TForm11* d = Form11;
        const auto stored = [&] {
          const QString row = psql.Sql(
              QStringLiteral("select data || '|' || time || '|' || kol_vo from accounts_dep.smena where id = %1")
                  .arg(record));
          EXPECT_EQ(row.section(u'|', 2), LongQuantity) << "«Кол-во», never typed into, stored as another number";
          return row.section(u'|', 0, 1);
        };
        QElapsedTimer chunk;
        chunk.start();
        for (; done < total && chunk.elapsed() < 20000 && !HasFatalFailure(); ++done) {
          const bool date = done % 6 == 0;
          const TSequence s = date ? g.Date(std::max(10, d->DTimeP->Width() - 24))
                                   : g.Number(d->Edit6->Width(), 0, QStringLiteral("2147483647"));
          SCOPED_TRACE(QStringLiteral("seed %1, «%2»: %3")
                           .arg(seed)
                           .arg(date ? QStringLiteral("Дата") : QStringLiteral("Время"), Describe(s))
                           .toStdString());
          if (last.isEmpty()) last = stored();
          const QString before = last;
          TWinControl* box = date ? static_cast<TWinControl*>(d->DTimeP) : d->Edit6;
          if (date) {
            if (s.Start.isEmpty())
              d->DTimeP->SetValue(Null());
            else
              RefData::SetEditDate(
                  d->DTimeP, TDateTime(double(QDate::fromString(s.Start, "dd.MM.yyyy").toJulianDay() - 2415019)));
          } else {
            d->Edit6->SetValue(s.Start.isEmpty() ? Null() : Variant(s.Start.toDouble()));
          }
          Driver->Focus(box);
          Press(*Driver, box, s);
          const QString shown = date ? d->DTimeP->EditText() : d->Edit6->EditText();
          QString expected;  // the stored data|time, or empty for a refusal
          QString refusal, meant, kept;
          bool boxRefused = true;  // the box refused the text (kept as typed), not the dialog a number
          const QString otherDay = before.section(u'|', 0, 0), otherHours = before.section(u'|', 1);
          if (date) {
            const TDateMeaning m = MeantDate(shown, QDate::currentDate());
            if (m.Kind == TDateMeaning::TKind::Empty) refusal = Filled;
            if (m.Kind == TDateMeaning::TKind::NoSuchDay) refusal = DateRefusal("Дата", shown);
            if (m.Kind == TDateMeaning::TKind::Date && (m.Day.year() < 2000 || m.Day.year() > 2100)) {
              // The time sheet's years: the box shows the day, the dialog refuses it.
              kept = m.Day.toString("dd.MM.yyyy");
              refusal = QStringLiteral("«Дата»: «%1» — табель ведётся за 2000–2100 годы.").arg(kept);
            } else if (m.Kind == TDateMeaning::TKind::Date) {
              expected = m.Day.toString(Qt::ISODate) + u'|' + otherHours;
            }
          } else {
            const TNumberMeaning m = MeantNumber(shown, 0, 2147483647);
            boxRefused = m.Kind != TNumberMeaning::Empty && m.Kind != TNumberMeaning::Number;
            meant = m.Plain;
            if (m.Kind == TNumberMeaning::Empty)
              refusal = Filled;
            else if (m.Kind != TNumberMeaning::Number)
              refusal = NumberRefusal("Время", shown, m, 0);
            else if (m.Value > 24)
              refusal = QString::fromUtf16(BoxText::HoursInShift);
            else
              expected = otherDay + u'|' + m.Plain;
          }
          Confirm(*Driver, d->Button1, refusal);
          last = stored();
          if (expected.isEmpty()) {
            EXPECT_EQ(last, before) << "«" << shown.toStdString() << "» changed the record";
            if (date || boxRefused)
              EXPECT_EQ(date ? d->DTimeP->EditText() : d->Edit6->EditText(), kept.isEmpty() ? shown : kept)
                  << "the refused text is not in view";
            else  // a number the dialog refused shows as the box writes it
              EXPECT_EQ(MeantNumber(d->Edit6->EditText(), 0, 2147483647).Plain, meant) << "another number in view";
            ++refused;
            // The box mended as the program shows the record, for the next sequence.
            if (date)
              RefData::SetEditDate(d->DTimeP, TDateTime(double(QDate::fromString(otherDay, Qt::ISODate).toJulianDay() -
                                                               2415019)));
            else
              d->Edit6->SetValue(Variant(otherHours.toDouble()));
          } else {
            EXPECT_EQ(last, expected);
            if (date)
              EXPECT_EQ(d->DTimeP->EditText(), expected.section(u'|', 0, 0).mid(8, 2) + u'.' +
                                                   expected.section(u'|', 0, 0).mid(5, 2) + u'.' +
                                                   expected.section(u'|', 0, 0).left(4))
                  << "the box shows another day than the one stored";
          }
        }
        // Back to the list's day, so that "Изменить" finds the record again.
        RefData::SetEditDate(d->DTimeP, TDateTime(double(listDay.toJulianDay() - 2415019)));
        Driver->Click(d->Button1);
        last.clear();
        Driver->Click(d->Button2);
      });
      Driver->Click(Form45->Button4);
    });
  }
  std::cout << total << " sequences (" << refused << " refused) in " << t.elapsed() / 1000.0 << " s, "
            << double(t.elapsed()) / total << " ms each\n";
  EXPECT_EQ(TimeSheetMismatches(), "");
}
