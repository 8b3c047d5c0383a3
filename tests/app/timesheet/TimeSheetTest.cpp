// The monthly time sheet and the workbooks the application exports, against a database of their own: the
// windows are created as the program creates them, driven through the GUI test driver, and checked with SQL,
// openpyxl and LibreOffice.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cmath>

#include "app/shared/ExcelWorkbook.h"
#include "app/main/KezErp.h"
#include "app/shared/RefDataForms.h"
#include "app/shared/ShopDay.h"
#include "app/main/MainForm.h"
#include "app/timesheet/TimeSheetReport.h"
#include "app/timesheet/TimeSheetForm.h"
#include "app/refdata/RoutingsForm.h"
#include "app/production/ProductionForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/office/Excel.h"
#include "framework/rtl/DateUtils.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/app/GridCells.h"
#include "tests/app/reports/UserInput.h"
#include "tests/common/TestEnv.h"
#include "tests/framework/office/XlsxCheck.h"
#include "tests/framework/printing/PrintingTestUtil.h"
#include "tests/support/TestDriver.h"
#include "tests/common/TestTools.h"

namespace {

using AppDatabase::PsqlArgs;
using AppDatabase::Sql;
const auto* const Env = AppDatabase::Register(
    "kez_timesheet", {.AfterLoad = {}, .Include = {}, .MainWindow = true, .DataFiles = {QStringLiteral("boundary.sql")}});

// Shift records for a worker: (day, shift, hours) in the month.
struct TRec {
  int Worker, Day, Shift, Hours;
};

void SeedMonth(int Month, int Year, const std::vector<TRec>& Recs) {
  QStringList values;
  for (const TRec& r : Recs)
    values << QStringLiteral("(make_date(%1, %2, %3), %4, %5, %6)")
                  .arg(Year)
                  .arg(Month)
                  .arg(r.Day)
                  .arg(r.Shift)
                  .arg(r.Worker)
                  .arg(r.Hours);
  Sql(QStringLiteral("DELETE FROM accounts_dep.smena_gds_use WHERE id_smena IN (SELECT id FROM accounts_dep.smena "
                     "WHERE extract(month FROM data) = %1 AND extract(year FROM data) = %2);"
                     "DELETE FROM accounts_dep.smena WHERE extract(month FROM data) = %1 AND extract(year FROM data) = %2;")
          .arg(Month)
          .arg(Year));
  if (values.isEmpty()) return;
  Sql(QStringLiteral("INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, time) "
                     "SELECT v.d, v.s, v.w, (SELECT min(id) FROM cmn_inventory_items.inventory_items), "
                     "(SELECT min(id) FROM mnf_operation.operation), v.t FROM (VALUES %1) AS v(d, s, w, t)")
          .arg(values.join(u',')));
}

// The month's time sheet against the shift records, computed another way: every (shift, worker, day) with
// hours, and the set of (shift, worker) rows. Empty when they agree.
QString Differences(int Month, int Year) {
  return Sql(QStringLiteral(
                 "WITH sheet AS (SELECT h.smena, h.w_id, x.day::int, x.hours FROM accounts_dep.h_tabel h, "
                 "  unnest(array[d1,d2,d3,d4,d5,d6,d7,d8,d9,d10,d11,d12,d13,d14,d15,d16,d17,d18,d19,d20,d21,d22,d23,"
                 "  d24,d25,d26,d27,d28,d29,d30,d31]) WITH ORDINALITY AS x(hours, day) "
                 "  WHERE h.month = %1 AND h.year = %2 AND x.hours <> 0), "
                 "recs AS (SELECT smena, w_id, extract(day FROM data)::int AS day, sum(time)::int AS hours "
                 "  FROM accounts_dep.smena WHERE date_trunc('month', data) = make_date(%2, %1, 1) "
                 "  GROUP BY 1, 2, 3 HAVING sum(time) <> 0), "
                 "rows_sheet AS (SELECT smena, w_id FROM accounts_dep.h_tabel WHERE month = %1 AND year = %2), "
                 "rows_recs AS (SELECT DISTINCT smena, w_id FROM accounts_dep.smena "
                 "  WHERE date_trunc('month', data) = make_date(%2, %1, 1)) "
                 "SELECT 'cell', * FROM ((TABLE sheet EXCEPT ALL TABLE recs) UNION ALL (TABLE recs EXCEPT ALL TABLE sheet)) c "
                 "UNION ALL SELECT 'row', smena, w_id, 0, 0 FROM ((TABLE rows_sheet EXCEPT ALL TABLE rows_recs) "
                 "  UNION ALL (TABLE rows_recs EXCEPT ALL TABLE rows_sheet)) r")
                 .arg(Month)
                 .arg(Year));
}

class TimeSheetTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_NE(Form19, nullptr);
    StartDriver(120);
    Excel::SetDesktopOpener([this](const String& F) {
      Handed << F;
      return true;
    });
    Out = std::make_unique<QTemporaryDir>();
    // The running spreadsheet object that the helper attaches to, writing into this test's folder.
    static OleVariant app = CreateOleObject(QStringLiteral("Excel.Application"));
    app.OlePropertySet(QStringLiteral("DefaultFilePath"), {Out->path()});
  }
  void TearDown() override {
    Excel::SetDesktopOpener({});
    TAppWindowTest::TearDown();
  }
  void ExpectSavedBox() {
    Driver->ExpectMessageBox(QString(), QStringLiteral("Microsoft Excel"), IDOK);
  }
  // Shows the time sheet as the production form does, for the month of Day; InForm runs while it is up.
  void ShowTimeSheet(TDateTime Day, std::function<void()> InForm) {
    Form45->DateT->SetValue(Variant(TDateTime(Day.Val)));
    Driver->WhileModal([this, InForm = std::move(InForm)] {
      InForm();
      Driver->Click(Form19->Button4);
    });
    Form45->Button7Click(Form45);
  }

  std::unique_ptr<QTemporaryDir> Out;
  QStringList Handed;
};

// February 2021 starts on a Monday: its weekends are red on all three pages, days 29 to 31 are shut; the
// rebuild takes every shift of the records (overtime too) and agrees with SQL; the grid shows the hours.
TEST_F(TimeSheetTest, MonthWithThreeShifts) {
  SeedMonth(2, 2021, {{5, 1, 1, 8},  {5, 1, 1, 1},  {5, 2, 1, 8},  {5, 6, 1, 5},  {6, 1, 2, 8},  {6, 3, 2, 12},
                      {7, 1, 3, 0},  {7, 28, 3, 8}, {8, 10, 4, 4}, {5, 10, 4, 3}, {9, 15, 2, 7}, {9, 16, 2, 7}});
  // A stale row of the month and a row of another month: the first goes, the second stays.
  Sql("INSERT INTO accounts_dep.h_tabel (smena, w_id, month, year, d3) VALUES (1, 11, 2, 2021, 5), (1, 11, 3, 2021, 6)");
  ShowTimeSheet(EncodeDate(2021, 2, 10), [&] {
    EXPECT_EQ(Form19->ComboBox1->Text(), QStringLiteral("Февраль"));
    EXPECT_EQ(Form19->ComboBox2->Text(), QStringLiteral("2021"));
    for (TDBGridEh* g : {Form19->DBGrid1, Form19->DBGrid2, Form19->DBGrid3}) {
      for (int d = 1; d <= 31; ++d) {
        TColumnEh* c = g->Columns()->Items(d);
        const bool weekend = d <= 28 && (d % 7 == 6 || d % 7 == 0);
        if (d <= 28) {
          EXPECT_EQ(c->Font()->Color(), weekend ? clRed : clWindowText) << d;
          EXPECT_EQ(c->Title()->Font()->Color(), weekend ? clRed : clWindowText) << d;
          EXPECT_FALSE(c->ReadOnly()) << d;
        } else {
          EXPECT_TRUE(c->ReadOnly()) << d;
          EXPECT_EQ(c->Font()->Color(), clWindow) << d;
          EXPECT_EQ(c->Title()->Font()->Color(), clSilver) << d;
        }
      }
    }
    Driver->Click(Form19->Button1);  // "Перестроить"
    EXPECT_FALSE(Form19->PB->Visible());
    EXPECT_EQ(Differences(2, 2021), QString());
    EXPECT_EQ(Sql("SELECT d1, d2, d6 FROM accounts_dep.h_tabel WHERE month = 2 AND year = 2021 AND w_id = 5 AND smena = 1"),
              QStringLiteral("9|8|5"));
    EXPECT_EQ(Sql("SELECT count(*) FROM accounts_dep.h_tabel WHERE month = 2 AND year = 2021 AND smena = 4"),
              QStringLiteral("2"));
    EXPECT_EQ(Sql("SELECT count(*) FROM accounts_dep.h_tabel WHERE w_id = 11 AND year = 2021"), QStringLiteral("1"));
    EXPECT_EQ(DataModule6->H_Tabel_1->RecordCount(), 1);
    EXPECT_EQ(DataModule6->H_Tabel_2->RecordCount(), 2);
    EXPECT_EQ(DataModule6->H_Tabel_3->RecordCount(), 1);
    const QString png = QDir::temp().filePath(QStringLiteral("kez_time_sheet.png"));
    ASSERT_TRUE(Driver->SavePng(Form19, png));
    // Day 1 of shift 1 holds 9 hours: bold on money green (0xC0DCC0 is blue C0, green DC, red C0).
    EXPECT_GT(printing_test::CountColor(QImage(png), qRgb(0xC0, 0xDC, 0xC0), 4), 30);
    Form19->PageControl1->SetActivePage(Form19->TabSheet2);
    Driver->ProcessEvents(50);
    const QString png2 = QDir::temp().filePath(QStringLiteral("kez_time_sheet_2.png"));
    ASSERT_TRUE(Driver->SavePng(Form19, png2));
    EXPECT_GT(printing_test::CountColor(QImage(png2), qRgb(0xC0, 0xDC, 0xC0), 4), 30);  // 12 hours on day 3
    Form19->PageControl1->SetActivePage(Form19->TabSheet1);
  });
  EXPECT_FALSE(DataModule6->H_Tabel_1->Active());
}

// The demo's own months, rebuilt, agree with SQL; a month without shift records ends up empty.
TEST_F(TimeSheetTest, RebuildEqualsSqlRecomputation) {
  const QStringList months = Sql("SELECT DISTINCT extract(month FROM data)::int || ' ' || extract(year FROM data)::int "
                                 "FROM accounts_dep.smena ORDER BY 1 LIMIT 3")
                                 .split(u'\n', Qt::SkipEmptyParts);
  ASSERT_FALSE(months.isEmpty());
  for (const QString& my : months) {
    const int m = my.section(u' ', 0, 0).toInt(), y = my.section(u' ', 1, 1).toInt();
    Form19->SelectMonth(m, y);
    Form19->RebuildMonth();
    EXPECT_EQ(Differences(m, y), QString()) << my.toStdString();
    EXPECT_NE(Sql(QStringLiteral("SELECT count(*) FROM accounts_dep.h_tabel WHERE month = %1 AND year = %2").arg(m).arg(y)),
              QStringLiteral("0"));
  }
  SeedMonth(7, 2019, {});
  Sql("INSERT INTO accounts_dep.h_tabel (smena, w_id, month, year, d1) VALUES (2, 6, 7, 2019, 8)");
  Form19->SelectMonth(7, 2019);
  Form19->RebuildMonth();
  EXPECT_EQ(Sql("SELECT count(*) FROM accounts_dep.h_tabel WHERE month = 7 AND year = 2019"), QStringLiteral("0"));
  // A year outside the listed ones is added to the box in order and works the same.
  Form19->SelectMonth(1, 2003);
  EXPECT_EQ(Form19->ComboBox2->Items()->Strings(0), QStringLiteral("2003"));
  EXPECT_EQ(Form19->Year(), 2003);
  Form19->RebuildMonth();
}

// The boundary data's months: records on the first and last day of November 2026 (two workers of one name on one
// shift), on both sides of the turn of 2027/2028, and February 2028 from its first day to its leap day with 31
// January and 1 March around it. Each month, as written and rebuilt, agrees with SQL, every record in its own month's sheet; the
// leap day's column is open, and the names down the sheet are the server's ORDER BY.
TEST_F(TimeSheetTest, BoundaryMonthsFirstAndLastDaysLeapDayAndNamesakes) {
  ASSERT_EQ(Sql("SELECT count(*) FROM cmn_contractor.person WHERE id IN (901, 902)"), QStringLiteral("2"))
      << "the boundary data is not loaded";
  const std::pair<int, int> months[] = {{11, 2026}, {12, 2027}, {1, 2028}, {2, 2028}, {3, 2028}};
  for (const auto& [m, y] : months) {
    // As the entries wrote it (the data's records go in through the time sheet's function for one day), then
    // rebuilt.
    EXPECT_EQ(Differences(m, y), QString()) << m << "." << y << " as written";
    Form19->SelectMonth(m, y);
    Form19->RebuildMonth();
    EXPECT_EQ(Differences(m, y), QString()) << m << "." << y << " rebuilt";
  }
  const auto cell = [](int Worker, int Shift, int Month, int Year, int Day) {
    return Sql(QStringLiteral("SELECT coalesce(sum(d%1), 0) FROM accounts_dep.h_tabel WHERE w_id = %2 AND smena = %3 "
                              "AND month = %4 AND year = %5")
                   .arg(Day)
                   .arg(Worker)
                   .arg(Shift)
                   .arg(Month)
                   .arg(Year));
  };
  EXPECT_EQ(cell(901, 1, 11, 2026, 1), "8");
  EXPECT_EQ(cell(902, 1, 11, 2026, 1), "6");
  EXPECT_EQ(cell(901, 1, 11, 2026, 30), "8");
  EXPECT_EQ(cell(901, 3, 12, 2027, 31), "8");
  EXPECT_EQ(cell(902, 4, 1, 2028, 1), "6");
  EXPECT_EQ(cell(901, 1, 1, 2028, 31), "8");
  EXPECT_EQ(cell(901, 1, 2, 2028, 31), "0");
  EXPECT_EQ(cell(901, 1, 2, 2028, 29), "24");
  EXPECT_EQ(cell(902, 1, 3, 2028, 1), "8");
  EXPECT_EQ(cell(902, 1, 2, 2028, 1), "0");

  const auto names = [](int Shift, int Month, int Year) {
    return Sql(QStringLiteral("SELECT p.s_caption FROM accounts_dep.h_tabel h JOIN cmn_contractor.person p ON "
                              "p.id = h.w_id WHERE h.smena = %1 AND h.month = %2 AND h.year = %3 ORDER BY p.s_caption")
                   .arg(Shift)
                   .arg(Month)
                   .arg(Year))
        .split(u'\n', Qt::SkipEmptyParts);
  };
  ShowTimeSheet(EncodeDate(2028, 2, 15), [&] {
    for (int d = 28; d <= 31; ++d) EXPECT_EQ(Form19->DBGrid1->Columns()->Items(d)->ReadOnly(), d > 29) << d;
    Driver->ProcessEvents(20);
    EXPECT_EQ(DrawnColumnTexts(Form19->DBGrid1, 0), names(1, 2, 2028));
  });
  ShowTimeSheet(EncodeDate(2026, 11, 30), [&] {
    const QStringList want = names(1, 11, 2026);
    EXPECT_EQ(want.count(QStringLiteral("Зайцев Пётр Ильич")), 2);
    Driver->ProcessEvents(20);
    const QStringList shown = DrawnColumnTexts(Form19->DBGrid1, 0);
    ASSERT_GT(shown.size(), 3);
    EXPECT_EQ(shown, want.mid(0, shown.size()));
  });
}

// The server session of a rebuild ends while the rebuild waits for the shift records: the month is as it was.
TEST_F(TimeSheetTest, KilledRebuildLeavesTheMonthUnchanged) {
  SeedMonth(3, 2021, {{5, 1, 1, 8}, {6, 2, 2, 8}, {7, 3, 3, 8}});
  Form19->SelectMonth(3, 2021);
  Form19->RebuildMonth();
  SeedMonth(3, 2021, {{8, 4, 1, 6}});  // records changed: a rebuild would write other rows
  const QString monthSql = QStringLiteral(
      "SELECT string_agg(h::text, ';' ORDER BY h.id) FROM accounts_dep.h_tabel h WHERE month = 3 AND year = 2021");
  const QString before = Sql(monthSql);
  ASSERT_FALSE(before.isEmpty());

  // Another session holds the shift records and ends the backend that waits for them.
  QProcess killer;
  killer.start(QStringLiteral("psql"),
               PsqlArgs() << "-c"
                          << QStringLiteral(
                                 "DO $$ DECLARE v int; BEGIN "
                                 "LOCK TABLE accounts_dep.smena IN ACCESS EXCLUSIVE MODE; "
                                 "LOOP "
                                 "  SELECT l.pid INTO v FROM pg_locks l WHERE NOT l.granted "
                                 "    AND l.relation = 'accounts_dep.smena'::regclass LIMIT 1; "
                                 "  EXIT WHEN v IS NOT NULL; PERFORM pg_sleep(0.02); "
                                 "END LOOP; "
                                 "PERFORM pg_terminate_backend(v); END $$"));
  ASSERT_TRUE(killer.waitForStarted());
  // The lock is taken before the rebuild starts.
  for (int i = 0; i < 3000; ++i) {
    if (Sql("SELECT count(*) FROM pg_locks WHERE granted AND mode = 'AccessExclusiveLock' "
            "AND relation = 'accounts_dep.smena'::regclass") == u"1")
      break;
    QThread::msleep(20);
  }
  EXPECT_THROW(Form19->RebuildMonth(), Exception);
  ASSERT_TRUE(killer.waitForFinished(120000));
  EXPECT_EQ(killer.exitCode(), 0) << killer.readAllStandardError().toStdString();
  EXPECT_EQ(Sql(monthSql), before);
  // The next rebuild, on a new session, goes through.
  Form19->RebuildMonth();
  EXPECT_EQ(Differences(3, 2021), QString());
}

// A session of a writer of the shop (ivanov) running Script in the background: a save or a hold of the month that
// another client meets. Ready says when the session has reached its pg_sleep (it then holds what it took).
class TWriterSession {
 public:
  explicit TWriterSession(const QString& Script) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PGPASSWORD", "ivanov-demo");
    P.setProcessEnvironment(env);
    P.start("psql", {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "ivanov", "-d", AppDatabase::Name(), "-w", "-X",
                     "-qAt", "-v", "ON_ERROR_STOP=1", "-c", Script});
  }
  ~TWriterSession() { End(); }
  bool Ready() {
    for (int i = 0; i < 500; ++i) {
      if (Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = 'ivanov' AND wait_event = 'PgSleep' "
              "AND datname = current_database()") == u"1")
        return true;
      QThread::msleep(20);
    }
    return false;
  }
  void End() {
    if (P.state() == QProcess::NotRunning) return;
    // Its own database's only: the login's sessions of other test programs on the cluster go on.
    Sql("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE usename = 'ivanov' "
        "AND datname = current_database()");
    P.waitForFinished(30000);
  }
  QProcess P;
};

// A save of a shift record in the month and a rebuild of the month, at once: the rebuild waits until the save
// is committed and then takes its record too (they took different keys before and the rebuild failed with the
// server's text of a duplicate time-sheet row).
TEST_F(TimeSheetTest, RebuildBesideASaveOfTheSameMonthWaitsForItAndKeepsItsHours) {
  SeedMonth(4, 2022, {{5, 2, 1, 8}, {6, 3, 1, 4}});
  Form19->SelectMonth(4, 2022);
  Sql("DELETE FROM accounts_dep.h_tabel WHERE month = 4 AND year = 2022");
  // The save as the production window makes it: the record, then its cell (a new row of the month for worker 6).
  TWriterSession save(
      "BEGIN; INSERT INTO accounts_dep.smena (data, smena, w_id, i_id, o_id, time) VALUES ('2022-04-09', 1, 6, "
      "(SELECT min(id) FROM cmn_inventory_items.inventory_items), (SELECT min(id) FROM mnf_operation.operation), 7); "
      "SELECT accounts_dep.h_tabel_set_day(6, 1, '2022-04-09'); SELECT pg_sleep(2); COMMIT;");
  ASSERT_TRUE(save.Ready());
  EXPECT_NO_THROW(Form19->RebuildMonth());
  ASSERT_TRUE(save.P.waitForFinished(30000));
  EXPECT_EQ(save.P.exitCode(), 0) << save.P.readAllStandardError().toStdString();
  EXPECT_EQ(Differences(4, 2022), QString());
  EXPECT_EQ(Sql("SELECT d9 || ' ' || d3 FROM accounts_dep.h_tabel WHERE month = 4 AND year = 2022 AND w_id = 6"),
            QStringLiteral("7 4"));
}

// A rebuild that meets the month held by another user gives up after the lock limit, not the command timeout:
// the user reads which action waited and on what, the month stays as it was, and the next rebuild works.
TEST_F(TimeSheetTest, RebuildThatWaitsOnAnotherUsersMonthGivesUpAtTheLockLimitAndSaysSo) {
  SeedMonth(5, 2022, {{5, 2, 1, 8}});
  Form19->SelectMonth(5, 2022);
  Form19->RebuildMonth();
  SeedMonth(5, 2022, {{5, 2, 1, 8}, {7, 4, 2, 6}});
  const QString monthSql = QStringLiteral(
      "SELECT string_agg(h::text, ';' ORDER BY h.id) FROM accounts_dep.h_tabel h WHERE month = 5 AND year = 2022");
  const QString before = Sql(monthSql);
  TWriterSession hold("BEGIN; SELECT accounts_dep.h_tabel_hold_month(2022, 5); SELECT pg_sleep(120); COMMIT;");
  ASSERT_TRUE(hold.Ready());
  ShowTimeSheet(EncodeDate(2022, 5, 10), [&] {
    Driver->ExpectMessageBox(QStringLiteral("«Пересчёт табеля» не выполнено: пришлось бы ждать дольше %1 с, пока "
                                            "другой пользователь освободит табель этого месяца. Ничего не записано; "
                                            "повторите действие позже.")
                                 .arg(ShopDay::LockWaitSeconds),
                             ProgramName, IDOK);
    UserInput::Click(Form19->Button1);  // "Перестроить"
    EXPECT_TRUE(Driver->AllExpectationsMet());
    EXPECT_NE(hold.P.state(), QProcess::NotRunning) << "the holder was still there";
    EXPECT_EQ(Sql(monthSql), before);
    hold.End();
    UserInput::Click(Form19->Button1);
    EXPECT_EQ(Differences(5, 2022), QString());
  });
}

// How an action meets other users' work, with the server's own refusals: a deadlock or a serialisation failure is
// tried again, three tries in all, and then named; a lock wait that ran out is named at once (the other user still
// holds the lock); inside a transaction begun before the action nothing is tried again (the transaction is lost);
// any other refusal passes as it is.
TEST_F(TimeSheetTest, AnActionIsTriedAgainOnlyAfterADeadlockOrASerialisationFailureAndThenNamed) {
  struct TCase {
    const char* State;
    bool InTransaction;
    int Tries;
    bool Named;
  };
  const TCase cases[] = {
      {"40P01", false, 3, true}, {"40001", false, 3, true}, {"55P03", false, 1, true},
      {"23505", false, 1, false}, {"40P01", true, 1, true},  {"55P03", true, 1, true},
  };
  TADOConnection* db = DataModule6->ADO_DB;
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.State) + (c.InTransaction ? " in a transaction" : ""));
    int tries = 0;
    bool named = false;
    String state, text;
    if (c.InTransaction) db->BeginTrans();
    try {
      ShopDay::Run(QStringLiteral("Пересчёт табеля"), QStringLiteral("табель этого месяца"), [&] {
        ++tries;
        RefData::ExecuteChange(
            QStringLiteral("DO $$BEGIN RAISE EXCEPTION 'занято' USING ERRCODE = '%1'; END$$").arg(c.State));
      });
      ADD_FAILURE() << "the server's refusal went unnoticed";
    } catch (const ShopDay::EActionWaited& E) {
      named = true;
      state = E.SqlState;
      text = ServerErrorText(E);
    } catch (const EOleException& E) {
      state = E.SqlState;
    }
    if (c.InTransaction) db->RollbackTrans();
    EXPECT_EQ(tries, c.Tries);
    EXPECT_EQ(named, c.Named);
    EXPECT_EQ(state, QString::fromLatin1(c.State));
    if (c.Named) {
      EXPECT_TRUE(text.startsWith(QStringLiteral("«Пересчёт табеля» не выполнено: ")) &&
                  text.contains(QStringLiteral("табель этого месяца")))
          << text.toStdString();
    }
  }
  // The connection goes on working.
  EXPECT_EQ(RefData::ExecuteChange(QStringLiteral("select 1 as one"))->RecordCount(), 1);
}

// "Excel": the month's hours per worker, summed over the shifts, with the header rows bold, the numbers as
// numbers and the totals; LibreOffice converts the workbook.
TEST_F(TimeSheetTest, ExportWritesTheMonthAsAWorkbook) {
  REQUIRE_TOOL(xlsx_check::HaveOpenpyxl(), "python3-openpyxl");
  SeedMonth(4, 2021, {{5, 1, 1, 8}, {5, 1, 4, 2}, {5, 30, 2, 7}, {6, 2, 1, 8}, {7, 3, 3, 11}});
  Sql("UPDATE cmn_contractor.person SET s_caption = '=1+1' WHERE id = 7");
  ShowTimeSheet(EncodeDate(2021, 4, 1), [&] {
    Driver->Click(Form19->Button1);
    ExpectSavedBox();
    Driver->Click(Form19->Button2);
    EXPECT_EQ(Form19->Button2->Caption(), QStringLiteral("Excel (3 из 3)"));
  });
  // Shown again, the button reads "Excel" once more, not the count of the last export.
  ShowTimeSheet(EncodeDate(2021, 4, 1), [&] { EXPECT_EQ(Form19->Button2->Caption(), QStringLiteral("Excel")); });
  ASSERT_EQ(Handed.size(), 1);
  const xlsx_check::TBook b = xlsx_check::Read(Handed[0]);
  ASSERT_TRUE(b.Ok) << b.Error.toStdString();
  auto at = [&](const QString& Ref) { return b.At(QStringLiteral("Лист1!") + Ref); };
  EXPECT_EQ(at("A1").Value, QStringLiteral("Апрель 2021"));
  EXPECT_EQ(at("A1").Type, QStringLiteral("s"));
  EXPECT_EQ(at("A2").Value, QStringLiteral("Фамилия И.О."));
  EXPECT_EQ(at("B2").Value, QStringLiteral("1"));
  EXPECT_EQ(at("B2").Type, QStringLiteral("n"));
  EXPECT_EQ(at("AF2").Value, QStringLiteral("31"));
  EXPECT_EQ(at("AG2").Value, QStringLiteral("Итого"));
  for (const char* ref : {"A1", "A2", "B2", "AF2", "AG2"}) EXPECT_TRUE(at(ref).Bold) << ref;
  // The rows are ordered by name; find them by name.
  QMap<QString, int> rowOf;
  for (int r = 3; r <= 5; ++r) rowOf[at(QStringLiteral("A%1").arg(r)).Value] = r;
  ASSERT_EQ(rowOf.size(), 3);
  ASSERT_TRUE(rowOf.contains(QStringLiteral("=1+1")));
  const int r7 = rowOf[QStringLiteral("=1+1")];
  EXPECT_EQ(at(QStringLiteral("A%1").arg(r7)).Type, QStringLiteral("s"));
  EXPECT_EQ(at(QStringLiteral("D%1").arg(r7)).Value, QStringLiteral("11"));
  EXPECT_EQ(at(QStringLiteral("AG%1").arg(r7)).Value, QStringLiteral("11"));
  const QString fio5 = Sql("SELECT s_caption FROM cmn_contractor.person WHERE id = 5");
  ASSERT_TRUE(rowOf.contains(fio5));
  const int r5 = rowOf[fio5];
  EXPECT_EQ(at(QStringLiteral("B%1").arg(r5)).Value, QStringLiteral("10"));  // shifts 1 and 4 of day 1
  EXPECT_EQ(at(QStringLiteral("AE%1").arg(r5)).Value, QStringLiteral("7"));
  EXPECT_EQ(at(QStringLiteral("AF%1").arg(r5)).Value, QStringLiteral("0"));
  EXPECT_EQ(at(QStringLiteral("AG%1").arg(r5)).Value, QStringLiteral("17"));
  EXPECT_EQ(at(QStringLiteral("AG%1").arg(r5)).Type, QStringLiteral("n"));
  EXPECT_FALSE(at(QStringLiteral("B%1").arg(r5)).Bold);
  EXPECT_FALSE(at(QStringLiteral("A%1").arg(r5)).Bold);
  EXPECT_EQ(at(QStringLiteral("A%1").arg(r5)).Format, QStringLiteral("@"));
  EXPECT_TRUE(at("A6").Value.isEmpty());
  Sql("UPDATE cmn_contractor.person SET s_caption = 'Смирнов Алексей Викторович' WHERE id = 7");

  // ./test.sh installs LibreOffice and openpyxl: a check they would make is not left out quietly.
  EXPECT_TRUE(printing_test::Have(QStringLiteral("soffice"))) << "LibreOffice missing (scripts/install-deps.sh)";
  if (printing_test::Have(QStringLiteral("soffice"))) {
    QTemporaryDir pdfDir;
    const QString pdf = printing_test::SofficeConvert(Handed[0], QStringLiteral("pdf"), pdfDir.path());
    EXPECT_FALSE(pdf.isEmpty()) << "LibreOffice did not convert the time sheet";
    // A picture of the sheet as LibreOffice lays it out, to look at.
    const QString png = printing_test::SofficeConvert(Handed[0], QStringLiteral("png"), pdfDir.path());
    EXPECT_FALSE(png.isEmpty());
    QFile::remove(QDir::temp().filePath(QStringLiteral("kez_time_sheet_export.png")));
    QFile::copy(png, QDir::temp().filePath(QStringLiteral("kez_time_sheet_export.png")));
  }
}

// The time-keeper's way to the month: the main window (modal, as the login shows it), Производство > Табель, the
// production form's "Табель" for the month of its date, all with the mouse through the window system. The month
// as stored, "Перестроить", "Excel" and "Печать" (its preview paged, searched, saved as PDF and closed by the
// user), each against SQL; "Выход" goes back to the production form and the main window.
TEST_F(TimeSheetTest, FromTheProductionFormsButton) {
  SeedMonth(5, 2021, {{5, 3, 1, 8}, {5, 3, 4, 2}, {5, 4, 2, 9}, {6, 3, 1, 7}, {7, 12, 3, 8}, {8, 20, 2, 11}});
  // A row left from an earlier rebuild: shown until the month is rebuilt.
  Sql("DELETE FROM accounts_dep.h_tabel WHERE month = 5 AND year = 2021;"
      "INSERT INTO accounts_dep.h_tabel (smena, w_id, month, year, d2) VALUES (1, 11, 5, 2021, 6)");
  auto storedRows = [](int Shift) {
    return Sql(QStringLiteral("SELECT count(*) FROM accounts_dep.h_tabel WHERE month = 5 AND year = 2021 AND smena = %1")
                   .arg(Shift))
        .toInt();
  };
  auto expectShownAsStored = [&] {
    TADOQuery* const shown[] = {DataModule6->H_Tabel_1, DataModule6->H_Tabel_2, DataModule6->H_Tabel_3};
    for (int shift = 1; shift <= 3; ++shift)
      EXPECT_EQ(shown[shift - 1]->RecordCount(), storedRows(shift)) << "shift " << shift;
  };
  // Each worker's hours of the month over all shifts, by name.
  QMap<QString, QString> totals;
  for (const QString& r : Sql("SELECT p.s_caption || '|' || sum(s.time)::int FROM accounts_dep.smena s "
                              "JOIN cmn_contractor.person p ON p.id = s.w_id "
                              "WHERE s.data >= '2021-05-01' AND s.data < '2021-06-01' GROUP BY p.s_caption")
                              .split(u'\n', Qt::SkipEmptyParts))
    totals[r.section(u'|', 0, 0)] = r.section(u'|', 1);
  ASSERT_EQ(totals.size(), 4);
  const QString surname = Sql("SELECT split_part(s_caption, ' ', 1) FROM cmn_contractor.person WHERE id = 5");
  bool sheetShown = false;
  Driver->WhileModal([&] {
    EXPECT_EQ(UserInput::ActiveModalForm(), Form1);
    Driver->WhileModal([&] {
      EXPECT_EQ(UserInput::ActiveModalForm(), Form45);
      Form45->DateT->SetValue(Variant(TDateTime(EncodeDate(2021, 5, 14).Val)));
      EXPECT_TRUE(Driver->SavePng(Form45, QDir::temp().filePath(QStringLiteral("kez_production_form.png"))));
      Driver->WhileModal([&] {
        sheetShown = true;
        EXPECT_EQ(UserInput::ActiveModalForm(), Form19);
        EXPECT_EQ(Form19->ComboBox1->Text(), QStringLiteral("Май"));
        EXPECT_EQ(Form19->ComboBox2->Text(), QStringLiteral("2021"));
        expectShownAsStored();
        EXPECT_EQ(DataModule6->H_Tabel_1->RecordCount(), 1);

        UserInput::Click(Form19->Button1);  // "Перестроить"
        EXPECT_EQ(Differences(5, 2021), QString());
        expectShownAsStored();
        EXPECT_EQ(storedRows(4), 1);

        ExpectSavedBox();
        UserInput::Click(Form19->Button2);  // "Excel"
        EXPECT_EQ(Form19->Button2->Caption(), QStringLiteral("Excel (4 из 4)"));
        // One "Excel", one workbook handed over: none, or a second one, is the export's fault, not a case to pass by.
        EXPECT_EQ(Handed.size(), 1) << Handed.join(QStringLiteral(", ")).toStdString();
        if (Handed.size() == 1 && TestTools::ToolAvailable(xlsx_check::HaveOpenpyxl(), "python3-openpyxl")) {
          const xlsx_check::TBook b = xlsx_check::Read(Handed[0]);
          ASSERT_TRUE(b.Ok) << b.Error.toStdString();
          auto at = [&](const QString& Ref) { return b.At(QStringLiteral("Лист1!") + Ref).Value; };
          EXPECT_EQ(at("A1"), QStringLiteral("Май 2021"));
          QMap<QString, QString> exported;
          for (int r = 3; !at(QStringLiteral("A%1").arg(r)).isEmpty(); ++r)
            exported[at(QStringLiteral("A%1").arg(r))] = at(QStringLiteral("AG%1").arg(r));
          EXPECT_EQ(exported, totals);
        }

        UserInput::TPreviewRun run;  // "Печать"
        run.Caller = Form19;
        run.Find = surname;
        run.Pdf = QDir::temp().filePath(QStringLiteral("kez_time_sheet_saved_%1.pdf").arg(QCoreApplication::applicationPid()));
        run.CloseBy = UserInput::TCloseBy::TitleBar;
        run.Also = [&](TQRStandardPreview* f) {
          EXPECT_TRUE(Driver->SavePng(f, QDir::temp().filePath(QStringLiteral("kez_time_sheet_preview_by_user.png"))));
          // Each worker's line: the name at the left, the month's total the rightmost text.
          std::vector<std::pair<int, TMetafileText>> texts;
          for (Integer n = 1; n <= f->QRPrinterOf()->PageCount(); ++n) {
            std::unique_ptr<TMetafile> m(f->QRPrinterOf()->GetPage(n));
            for (const TMetafileText& t : m->Texts()) texts.emplace_back(int(n), t);
          }
          for (auto it = totals.begin(); it != totals.end(); ++it) {
            const auto name = std::find_if(texts.begin(), texts.end(), [&](const auto& t) { return t.second.Text == it.key(); });
            ASSERT_NE(name, texts.end()) << it.key().toStdString();
            const TMetafileText* rightmost = &name->second;
            for (const auto& t : texts)
              if (t.first == name->first && std::abs(t.second.Position.Y - name->second.Position.Y) < 5 &&
                  t.second.Position.X > rightmost->Position.X)
                rightmost = &t.second;
            EXPECT_EQ(rightmost->Text, it.value()) << it.key().toStdString();
          }
        };
        UserInput::DrivePreview(Driver.get(), run, Form19->Button4, [&] { UserInput::Click(Form19->Button6); });
        EXPECT_FALSE(Form15->H_Tabel->Active());
        QFile::remove(run.Pdf);
        UserInput::Click(Form19->Button4);  // "Выход"
      });
      UserInput::Click(Form45->Button7);  // "Табель"
      EXPECT_TRUE(sheetShown) << "\"Табель\" did not open the time sheet";
      EXPECT_FALSE(Form19->Visible());
      EXPECT_EQ(UserInput::ActiveModalForm(), Form45);
      EXPECT_FALSE(DataModule6->H_Tabel_1->Active());
      UserInput::Click(Form45->Button4);  // "Выход"
    });
    UserInput::ChooseMenu(Form1, QStringLiteral("Производство"), QStringLiteral("Табель"));
    EXPECT_FALSE(Form45->Visible());
    EXPECT_EQ(UserInput::ActiveModalForm(), Form1);
    UserInput::ChooseMenu(Form1, QStringLiteral("Выход"));
  });
  Form1->ShowModal();
  EXPECT_TRUE(sheetShown);
}

// The routings list's "Excel": one row per operation of every routing, prices as numbers.
TEST_F(TimeSheetTest, RoutingsExport) {
  REQUIRE_TOOL(xlsx_check::HaveOpenpyxl(), "python3-openpyxl");
  ExpectSavedBox();
  Form4->Button5Click(Form4->Button5);
  ASSERT_EQ(Handed.size(), 1);
  const xlsx_check::TBook b = xlsx_check::Read(Handed[0]);
  ASSERT_TRUE(b.Ok) << b.Error.toStdString();
  auto at = [&](const QString& Ref) { return b.At(QStringLiteral("Лист1!") + Ref); };
  EXPECT_EQ(at("A1").Value, QStringLiteral("Марка"));
  EXPECT_EQ(at("B1").Value, QStringLiteral("Операция"));
  EXPECT_EQ(at("C1").Value, QStringLiteral("Цена"));
  EXPECT_EQ(at("D1").Value, QStringLiteral("Вид"));
  const QStringList rows = Sql(
      "SELECT ii.marka || '|' || ot.s_caption || '|' || trim_scale(o.price) || '|' || "
      "(CASE WHEN o.id_state = 0 THEN 'Готовая продукция' ELSE 'Заготовки' END) "
      "FROM mnf_operation.operation o JOIN mnf_proc_tech.proc_tech pt ON pt.id = o.id_proc_tech "
      "JOIN cmn_inventory_items.inventory_items ii ON ii.id = pt.id_inventory_items "
      "JOIN mnf_operation.operation_type ot ON ot.id = o.id_type "
      "ORDER BY ii.marka, ot.s_caption, o.id_state, o.id").split(u'\n', Qt::SkipEmptyParts);
  ASSERT_GT(rows.size(), 3);
  for (int i = 0; i < rows.size(); ++i) {
    const int r = i + 2;
    const QStringList f = rows[i].split(u'|');
    EXPECT_EQ(at(QStringLiteral("A%1").arg(r)).Value, f[0].trimmed()) << r;
    EXPECT_EQ(at(QStringLiteral("B%1").arg(r)).Value, f[1]) << r;
    EXPECT_EQ(at(QStringLiteral("C%1").arg(r)).Value, f[2]) << r;
    EXPECT_EQ(at(QStringLiteral("C%1").arg(r)).Type, QStringLiteral("n")) << r;
    EXPECT_EQ(at(QStringLiteral("D%1").arg(r)).Value, f[3]) << r;
  }
  EXPECT_TRUE(at(QStringLiteral("A%1").arg(rows.size() + 2)).Value.isEmpty());
}

// The helper's failures reach the user as one message each and return -1; an empty value writes nothing.
TEST_F(TimeSheetTest, HelperReportsBadCells) {
  ASSERT_EQ(ExcelOpen(String()), 1);
  Driver->ExpectMessageBox(QStringLiteral("Ошибка при записи: лист 2, столбец 1, строка 1"),
                           QStringLiteral("Ошибочный номер листа Microsoft Excel"), IDOK);
  EXPECT_EQ(ExcelWriteCell(2, 1, 1, QStringLiteral("x")), -1);
  Driver->ExpectMessageBox(QStringLiteral("Ошибка при записи: лист 1, столбец 16385, строка 1"),
                           QStringLiteral("Ошибка Microsoft Excel"), IDOK);
  EXPECT_EQ(ExcelWriteCellFormatted(1, 16385, 1, QStringLiteral("x"), true, true, true), -1);
  EXPECT_EQ(ExcelWriteCell(2, 1, 1, String()), 1);  // nothing to write: no message
  EXPECT_EQ(ExcelWriteCell(1, 3, 7, QStringLiteral("C7")), 1);
  ExpectSavedBox();
  EXPECT_EQ(ExcelSetVisible(true), 1);
  ASSERT_EQ(Handed.size(), 1);
  EXPECT_TRUE(xlsx_check::HaveOpenpyxl()) << "python3-openpyxl missing (scripts/install-deps.sh)";
  if (xlsx_check::HaveOpenpyxl()) {
    EXPECT_EQ(xlsx_check::Read(Handed[0]).At(QStringLiteral("Лист1!C7")).Value, QStringLiteral("C7"));
  }
}

}  // namespace
