// Acceptance, reserve and issue under other sessions: two connections accepting one line at once book it once,
// and a session killed inside an acceptance, a reserve or an issue leaves nothing half-written.
#include <QProcess>
#include <QProcessEnvironment>

#include <atomic>
#include <thread>

#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/warehouse/IssueForm.h"
#include "app/production/ReserveForm.h"
#include "app/shared/MainDataModule.h"
#include "tests/app/warehouse/WarehouseFixture.h"
#include "tests/common/TestEnv.h"

using Wh::Sql;

namespace {
// A psql session of its own (the superuser), fed statement by statement; it lives in the thread that made it.
class TSession {
 public:
  TSession() {
    FP.start(QStringLiteral("psql"), {"-h", TestEnv::PgHost(), "-p", "5432", "-U", "postgres", "-d", Wh::Database(),
                                      "-X", "-qAt", "-v", "ON_ERROR_STOP=1", "-f", "-"});
    FP.waitForStarted(30000);
  }
  ~TSession() {
    FP.closeWriteChannel();
    FP.waitForFinished(60000);
  }
  // Runs one statement and returns its one line of output.
  QString Run(const QString& Statement) {
    FP.write((Statement + QStringLiteral(";\n")).toUtf8());
    while (!FP.canReadLine())
      if (!FP.waitForReadyRead(60000)) return QString();
    return QString::fromUtf8(FP.readLine()).trimmed();
  }
  void Send(const QString& Statement) {
    FP.write((Statement + QStringLiteral(";\n")).toUtf8());
    FP.waitForBytesWritten(10000);
  }

 private:
  QProcess FP;
};

// Waits (outside the GUI thread) until a session of the tests' database other than Except waits for a lock of
// the given kind; its pid, or "" when none came within a minute.
QString WaitingSession(const QString& Kind, const QString& Except) {
  for (int i = 0; i < 1200; ++i) {
    const QString pid = Sql(QStringLiteral("select min(pid) from pg_stat_activity where datname = current_database() "
                                           "and wait_event_type = 'Lock' and wait_event = '%1' and pid <> %2")
                                .arg(Kind, Except));
    if (!pid.isEmpty()) return pid;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return QString();
}

// An order of warehouse 8 with one unaccepted line of Item; the line's id.
QString NewReceiptLine(int Item, const QString& Quantity) {
  const QString order =
      Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
          "values (date '2026-12-25', '77', 2, 8) returning id");
  return Sql(QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, id_msm, cnt_gds, price) "
                            "select %1, id, id_msm, %2, 10 from cmn_inventory_items.inventory_items where id = %3 "
                            "returning id")
                 .arg(order, Quantity)
                 .arg(Item));
}

QString StockOf(int Warehouse, int Item) {
  return Sql(QStringLiteral("select coalesce(sum(count), 0) from stk_stocks.stock where id_stock = %1 and id_ii = %2")
                 .arg(Warehouse)
                 .arg(Item));
}

// A trigger that makes a server function wait, after its first write, for an advisory lock the test holds.
void PauseAfter(const QString& Event, const QString& Table) {
  Sql("create or replace function public.kez_test_pause() returns trigger language plpgsql as $$ "
      "begin perform pg_advisory_lock(4711); perform pg_advisory_unlock(4711); return null; end $$");
  Sql(QStringLiteral("create trigger kez_test_pause after %1 on %2 for each row execute function "
                     "public.kez_test_pause()")
          .arg(Event, Table));
}
void NoPause(const QString& Table) { Sql(QStringLiteral("drop trigger kez_test_pause on %1").arg(Table)); }

class ConcurrencyTest : public WarehouseTest {
 protected:
  // Runs Action (a click in a shown window that reaches the server) while a session of the test holds the advisory
  // lock of the pause trigger; the client's session is killed as soon as it waits there. The client reports the
  // lost connection.
  void KillInside(const std::function<void()>& Action) {
    std::atomic<bool> held{false};
    QString killed;
    std::thread helper([&] {
      TSession holder;
      const QString me = holder.Run("select pg_backend_pid()");
      holder.Run("select pg_advisory_lock(4711)");
      held = true;
      const QString pid = WaitingSession("advisory", me);
      if (!pid.isEmpty()) killed = Sql("select pg_terminate_backend(" + pid + ")");
      holder.Run("select pg_advisory_unlock_all()");
    });
    EXPECT_TRUE(Driver->WaitFor([&] { return held.load(); }, 60000));
    Driver->ExpectMessageBox(QString(), QStringLiteral("KEZ.ERP"), IDOK);
    Action();
    helper.join();
    EXPECT_EQ(killed, "t");
  }
};
}  // namespace

TEST_F(ConcurrencyTest, TwoConnectionsAcceptingOneLineAtOnceBookItOnce) {
  const QString line = NewReceiptLine(5, "7");
  const QString before = StockOf(8, 5);
  Form38->StockInId = Sql("select id_stock_in from stk_stocks.spec_in where id = " + line).toInt();
  Form38->spec_in->Parameters()->ParamByName("id_stock_in")->SetValue(Form38->StockInId);

  // Another session accepts the line and keeps its transaction open until the client waits on the line; then it
  // commits, and the client, which found the line not yet accepted when it looked, books nothing.
  std::atomic<bool> held{false};
  QString other;
  std::thread helper([&] {
    TSession s;
    const QString me = s.Run("select pg_backend_pid()");
    s.Send("begin");
    other = s.Run("select stk_stocks.accept_spec_in(" + line + ")");
    held = true;
    WaitingSession("transactionid", me);
    s.Send("commit");
  });
  EXPECT_TRUE(Driver->WaitFor([&] { return held.load(); }, 60000));
  ShowWindow(Form38, Form38->spec_in, [&] {
    Go(Form38->spec_in, "id", line.toInt());
    EXPECT_EQ(Form38->spec_in->FieldByName("plus")->AsString(), QStringLiteral("no"));
    DblClickRow(Form38->DBGridEh1);
    EXPECT_EQ(Form38->spec_in->FieldByName("plus")->AsString(), QStringLiteral("ok"));
    Driver->Click(Form38->Button4);
  });
  helper.join();
  EXPECT_EQ(other, "t");
  EXPECT_EQ(StockOf(8, 5), Sql("select " + before + " + 7"));
  EXPECT_EQ(Sql("select count(*) from stk_stocks.stock where id_stock = 8 and id_ii = 5"), "1");
}

TEST_F(ConcurrencyTest, AKilledSessionLeavesNoAcceptanceReserveOrIssueHalfWritten) {
  // ---- acceptance: killed after the line's mark, before the stock row ----
  const QString line = NewReceiptLine(6, "3.5");
  const QString before = StockOf(8, 6);
  Form38->StockInId = Sql("select id_stock_in from stk_stocks.spec_in where id = " + line).toInt();
  Form38->spec_in->Parameters()->ParamByName("id_stock_in")->SetValue(Form38->StockInId);
  ShowWindow(Form38, Form38->spec_in, [&] {
    Go(Form38->spec_in, "id", line.toInt());
    PauseAfter("update", "stk_stocks.spec_in");
    KillInside([&] { DblClickRow(Form38->DBGridEh1); });
    NoPause("stk_stocks.spec_in");
    EXPECT_EQ(Sql("select accept from stk_stocks.spec_in where id = " + line), "f");
    EXPECT_EQ(StockOf(8, 6), before);
    // The client connects again at its next step, and the acceptance then goes through whole.
    RefData::Reopen(Form38->spec_in);
    Go(Form38->spec_in, "id", line.toInt());
    DblClickRow(Form38->DBGridEh1);
    EXPECT_EQ(Sql("select accept from stk_stocks.spec_in where id = " + line), "t");
    EXPECT_EQ(StockOf(8, 6), Sql("select " + before + " + 3.5"));
    Driver->Click(Form38->Button4);
  });

  // ---- reserve: killed after the material row, before the paint row and the line's mark ----
  const QString request = Sql("insert into mnf_app.app_doc (id_jur_person, id_person, d_mnf, d_out) "
                              "values (6, 18, date '2026-12-25', date '2026-12-28') returning id");
  const QString spec = Sql("insert into mnf_app.app_spec (id_app_doc, id_ii, cnt, id_ral) values (" + request +
                           ", 22, 5, 12) returning id");
  TADOQuery* lines = DataModule6->app_spec;
  lines->Parameters()->ParamByName("ii_id")->SetValue(22);
  ShowWindow(Form48, lines, [&] {
    Go(lines, "id", spec.toInt());
    PauseAfter("insert", "stk_stocks.spec_out");
    KillInside([&] { Driver->Click(Form48->Button1); });
    NoPause("stk_stocks.spec_out");
    EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_out where id_app_spec = " + spec), "0");
    EXPECT_EQ(Sql("select accept from mnf_app.app_spec where id = " + spec), "f");
    RefData::Reopen(lines);
    Go(lines, "id", spec.toInt());
    Driver->Click(Form48->Button1);
    EXPECT_EQ(Sql("select count(*) from stk_stocks.spec_out where id_app_spec = " + spec), "2");
    EXPECT_EQ(Sql("select accept from mnf_app.app_spec where id = " + spec), "t");
    Driver->Click(Form48->Button2);
  });

  // ---- issue: killed after the first operation row, before the line goes into work and the row's mark ----
  const QString row = Sql("select id from stk_stocks.spec_out where id_gds = 3 and id_app_spec = " + spec);
  ASSERT_FALSE(row.isEmpty());
  TADOQuery* rows = DataModule6->spec_out;
  ShowWindow(Form47, rows, [&] {
    Go(rows, "id", row.toInt());
    PauseAfter("insert", "mnf_proc_tech.tp_operation");
    KillInside([&] { Driver->Click(Form47->Button1); });
    NoPause("mnf_proc_tech.tp_operation");
    EXPECT_EQ(Sql("select count(*) from mnf_proc_tech.tp_operation where app_spec_id = " + spec), "0");
    EXPECT_EQ(Sql("select state from mnf_app.app_spec where id = " + spec), "0");
    EXPECT_EQ(Sql("select accept from stk_stocks.spec_out where id = " + row), "f");
    RefData::Reopen(rows);
    Go(rows, "id", row.toInt());
    Driver->Click(Form47->Button1);
    EXPECT_EQ(Sql("select count(*) from mnf_proc_tech.tp_operation where app_spec_id = " + spec), "5");
    EXPECT_EQ(Sql("select state from mnf_app.app_spec where id = " + spec), "1");
    Driver->Click(Form47->Button4);
  });
}
