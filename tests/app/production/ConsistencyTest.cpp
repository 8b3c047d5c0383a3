// The records and the time sheet never part: a session killed in the middle of a save, change or delete leaves
// both as they were and says so, and two sessions saving the same worker's day give one time-sheet row with the
// sum of both.
#include <QDate>
#include <QProcess>

#include "app/main/KezErp.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/production/ProductionFixture.h"
#include "tests/common/TestEnv.h"

using Production::Seed;
using Production::Sql;
using Production::TimeSheetMismatches;

namespace {
const QString LostServer = QStringLiteral(
    "Нет связи с сервером базы данных. Когда сервер снова станет доступен, программа подключится к нему при "
    "следующем действии.");

// Everything a save may touch: the records of the month and the time-sheet rows.
QString State() {
  return Sql(
      "select coalesce((select string_agg(concat_ws('|', id, w_id, smena, data, time, kol_vo), ';' order by id) "
      "from accounts_dep.smena where data >= '2027-04-01' and data < '2027-05-01'), '') || ' / ' || "
      "coalesce((select string_agg(t::text, ';' order by id) from accounts_dep.h_tabel t), '')");
}

class ConsistencyTest : public ProductionTest {
 protected:
  // The session writing the KillAt-th time-sheet cell from now on terminates itself there, before its commit.
  void KillAtTimeSheetWrite(int KillAt) {
    Sql("drop trigger if exists test_kill on accounts_dep.h_tabel; drop sequence if exists public.test_kill_seq; "
        "create sequence public.test_kill_seq; grant usage on sequence public.test_kill_seq to kez_users;");
    Sql(QStringLiteral("create or replace function public.test_kill() returns trigger language plpgsql as $$ "
                       "begin if nextval('public.test_kill_seq') = %1 then "
                       "perform pg_terminate_backend(pg_backend_pid()); perform pg_sleep(5); end if; "
                       "return new; end $$; "
                       "create trigger test_kill before insert or update on accounts_dep.h_tabel "
                       "for each row execute function public.test_kill();")
            .arg(KillAt));
  }
  void NoKill() { Sql("drop trigger if exists test_kill on accounts_dep.h_tabel"); }
};
}  // namespace

TEST_F(ConsistencyTest, ASessionKilledMidSaveLeavesRecordAndTimeSheetAsTheyWere) {
  const QDate day(2027, 4, 13);
  const int kept = Sql(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, "
                                      "time, id_doc, id_doc_item, id_gds_use) values ('2027-04-13', 1, 6, %1, %2, "
                                      "3.5, 2, 7, %3, %4, %1) returning id")
                           .arg(Seed().Product, Seed().Op1, Seed().Doc, Seed().Line))
                       .toInt();
  Sql("select accounts_dep.h_tabel_set_day(6, 1, '2027-04-13')");
  ShowProduction([&] {
    ChooseShiftAndDay(1, day);
    const QString before = State();

    // A new record: killed while its cell is written. Once the server is reachable the same "Запись" stores it.
    ClickInto(Form45->Button1, [&] {
      KillAtTimeSheetWrite(1);
      Driver->ExpectMessageBox(LostServer, ProgramName, IDOK);
      EXPECT_EQ(EnterRecord(Seed().Line, Ivanov, "3", "5"), 0);
      EXPECT_EQ(State(), before);
      NoKill();
      Driver->Click(Form11->Button1);
      EXPECT_GT(Form11->RecordId, 0);
      Driver->Click(Form11->Button2);
    });
    EXPECT_EQ(Sql("select d13 from accounts_dep.h_tabel where w_id = 5 and smena = 1 and year = 2027 and month = 4"),
              "5");
    EXPECT_EQ(TimeSheetMismatches(), "");

    // A change moving a record to another day: killed at its second cell, after the first one was written.
    const QString beforeMove = State();
    GoToRecord(kept);
    ClickInto(Form45->Button2, [&] {
      TypeInto(Form11->Edit6, "4");
      Form11->DTimeP->SetValue(Variant(EncodeDate(2027, 4, 20)));
      KillAtTimeSheetWrite(2);
      Driver->ExpectMessageBox(LostServer, ProgramName, IDOK);
      Driver->Click(Form11->Button1);
      NoKill();
      Driver->Click(Form11->Button2);
    });
    EXPECT_EQ(State(), beforeMove);

    // A delete, killed while the emptied cell is written.
    GoToRecord(kept);
    KillAtTimeSheetWrite(1);
    Driver->ExpectMessageBox(QStringLiteral("Удалить позицию из списка?"), QStringLiteral("Удаление"), IDYES);
    Driver->ExpectMessageBox(LostServer, ProgramName, IDOK);
    Driver->Click(Form45->Button3);
    NoKill();
    EXPECT_EQ(State(), beforeMove);
    EXPECT_EQ(TimeSheetMismatches(), "");
    Driver->Click(Form45->Button4);
  });
}

TEST_F(ConsistencyTest, TwoSessionsSavingTheSameDayGiveOneRowWithTheSum) {
  const QDate day(2027, 4, 16);
  // The other client: stores a record of the same worker, shift and day with its cell, and commits only once this
  // client's save waits for it.
  QProcess other;
  other.start(QStringLiteral("psql"), {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d",
                                       Production::DatabaseName(), "-X", "-q", "-v", "ON_ERROR_STOP=1"});
  ASSERT_TRUE(other.waitForStarted());
  other.write(QStringLiteral(
                  "begin;\n"
                  "insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, cena, kol_vo, time, id_doc, "
                  "id_doc_item, id_gds_use) values ('2027-04-16', 3, 7, %1, %2, 3.5, 1, 5, %3, %4, %1);\n"
                  "select accounts_dep.h_tabel_set_day(7, 3, '2027-04-16');\n"
                  "do $$ declare t timestamptz := clock_timestamp(); begin loop exit when exists (select 1 from "
                  "pg_stat_activity a where pg_backend_pid() = any (pg_blocking_pids(a.pid))); if clock_timestamp() > "
                  "t + interval '60 seconds' then raise exception 'the client''s save never waited for this session'; "
                  "end if; perform pg_sleep(0.01); end loop; end $$;\n"
                  "commit;\n")
                  .arg(Seed().Product, Seed().Op1, Seed().Doc, Seed().Line)
                  .toUtf8());
  ASSERT_TRUE(other.waitForBytesWritten());
  other.closeWriteChannel();
  // Its transaction is open and holds the day once its record is in.
  bool open = false;
  for (int i = 0; i < 1000 && !open; ++i)
    open = Sql("select count(*) from accounts_dep.smena where data = '2027-04-16'") == "0" &&
           Sql("select count(*) from pg_stat_activity where datname = current_database() and state = 'active' and query like 'do $$%'") == "1";
  ASSERT_TRUE(open) << other.readAllStandardError().toStdString();

  ShowProduction([&] {
    ChooseShiftAndDay(3, day);
    EXPECT_GT(AddRecord(Smirnov, "2", "3"), 0);
    Driver->Click(Form45->Button4);
  });
  ASSERT_TRUE(other.waitForFinished(120000));
  EXPECT_EQ(other.exitCode(), 0) << other.readAllStandardError().toStdString();
  EXPECT_EQ(Sql("select count(*) || ' ' || min(d16) from accounts_dep.h_tabel where w_id = 7 and smena = 3 and "
                "year = 2027 and month = 4"),
            "1 8");
  EXPECT_EQ(TimeSheetMismatches(), "");
}
