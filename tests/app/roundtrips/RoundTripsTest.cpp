// What each user action costs on the network: the program runs as it runs for the user (WinMain, its login dialog,
// the main menu), its server being a proxy in front of the test cluster that reads every statement and round trip.
// Each action, triggered as the user triggers it, sends its own statements and no more: a query run twice, a list
// read for a tab nobody shows or a setting sent again shows as a count above the one in the table.
//
// KEZ_LINK_DELAY_MS=50 holds every byte 50 ms each way (a server 100 ms away); each action then prints its time
// too (bench_round_trips runs this program so).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/main/KezErp.h"
#include "app/main/MainForm.h"
#include "app/production/ShiftRecordDialog.h"
#include "app/main/LoginDialog.h"
#include "app/warehouse/StockForm.h"
#include "app/warehouse/ReceiptOrdersForm.h"
#include "app/warehouse/ReceiptLinesForm.h"
#include "app/production/ProductionForm.h"
#include "app/refdata/WorkersForm.h"
#include "app/shared/MainDataModule.h"
#include "framework/controls/StdCtrls.h"
#include "grid/dbgrid/DBGridEh.h"
#include "grid/lookup/DBLookupEh.h"
#include "tests/app/GridCells.h"
#include "tests/common/FormFixture.h"
#include "tests/common/PgProxy.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/support/TestDriver.h"

namespace {
QString& Database() {
  static QString name;
  return name;
}

QString Sql(const QString& Statement, const QString& Db = Database()) { return TestDb::Psql(Statement, Db); }

// The receipt order whose line the user accepts: one line of 3 kg waiting.
QString& OrderId() {
  static QString id;
  return id;
}

class TRoundTripsDatabase : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!TestEnv::HaveDatabase()) return;
    Database() = QStringLiteral("kez_roundtrips_%1").arg(QCoreApplication::applicationPid());
    QProcess p;
    p.start(QStringLiteral("bash"),
            {TestEnv::SourceDir() + QStringLiteral("/scripts/load-db.sh"), TestEnv::PgHost(), Database()});
    p.waitForFinished(300000);
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    OrderId() =
        Sql("insert into stk_stocks.stock_in (date_in, id_accomp_doc, id_jur_pers, id_department) "
            "values (current_date, 4711, 1, 8) returning id");
    Sql(QStringLiteral("insert into stk_stocks.spec_in (id_stock_in, id_gds, cnt_gds, price, id_msm) "
                       "values (%1, 1, 3, 100, (select id from cmn_msm.msm where s_code = '166'))")
            .arg(OrderId()));
  }
  void TearDown() override {
    if (!Database().isEmpty())
      Sql(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(Database()), "postgres");
  }
};
const auto* const RoundTripsDatabase = ::testing::AddGlobalTestEnvironment(new TRoundTripsDatabase);

struct TFigures {
  QStringList Statements;
  int RoundTrips = 0;
  qint64 Ms = 0;
};

class RoundTripsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_TRUE(Config.isValid() && ProxyFolder.isValid());
    ASSERT_TRUE(Proxy.Listening());
    Proxy.SetDelay(DelayMs);
    OldConfigHome = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
    QDir().mkpath(Config.path() + QStringLiteral("/kez-erp"));
    QFile f(StartupConfigFileName());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QStringLiteral("[Startup]\nUser=kez_start\nPassword=kez-start-demo\nServer=%1\nDatabase=%2\n")
                .arg(ProxyFolder.path(), Database())
                .toUtf8());
    f.close();
    Driver = NewTestDriver(120);
  }
  void TearDown() override {
    Driver.reset();
    FreeApplicationComponents();
    Form1 = nullptr;
    Form23 = nullptr;
    Form45 = nullptr;
    DataModule6 = nullptr;
    qputenv("XDG_CONFIG_HOME", OldConfigHome);
  }

  // The action starts now: what passed before is not its own.
  void Begin() {
    Driver->ProcessEvents(2 * DelayMs + 50);
    Proxy.TakeTraffic();
    Clock.start();
    Started = std::chrono::steady_clock::now();
  }
  // The action is over once the program has nothing more to send: its statements, round trips and time (up to the
  // last reply, or to now when that came earlier).
  void End(const QString& Action) {
    const qint64 now = Clock.elapsed();
    Driver->ProcessEvents(2 * DelayMs + 150);
    TPgTraffic t = Proxy.TakeTraffic();
    TFigures f{t.Statements, t.RoundTrips, now};
    if (t.LastReply > Started)
      f.Ms =
          std::max(now, qint64(std::chrono::duration_cast<std::chrono::milliseconds>(t.LastReply - Started).count()));
    std::printf("[ action   ] %s|%lld|%d|%lld\n", qPrintable(Action), static_cast<long long>(f.Statements.size()),
                f.RoundTrips, static_cast<long long>(f.Ms));
    for (const QString& s : f.Statements) std::printf("[ statement] %s|%s\n", qPrintable(Action), qPrintable(Named(s)));
    std::fflush(stdout);
    Figures[Action] = f;
  }
  static QString Named(const QString& Statement) {
    const QString s = Statement.simplified();
    return s.size() > 90 ? s.left(90) + QStringLiteral("…") : s;
  }

  // Opens a window from the main menu; InWindow runs while it is up and must close it.
  void FromMenu(const QString& Action, const QString& Path, const QString& Window,
                const std::function<void()>& InWindow = nullptr) {
    Driver->WhileModal([this, Action, Window, InWindow] {
      End(Action);
      if (InWindow) InWindow();
      TCustomForm* w = Driver->FindForm(Window);
      ASSERT_NE(w, nullptr) << Window.toStdString();
      if (w->Visible()) w->Close();
    });
    Begin();
    Driver->ChooseMenu(Form1, Path);
  }

  // Opens a lookup's drop-down and takes its first entry with Enter.
  void PickFirst(TDBLookupComboboxEh* Box) {
    TDataSet* list = Box->ListDataSet();
    ASSERT_TRUE(list && !list->IsEmpty()) << Box->Name().toStdString();
    list->First();
    const Variant key = list->FieldByName(Box->KeyField())->Value();
    Driver->Focus(Box);
    Box->DropDown();
    Driver->ProcessEvents();
    Box->DataList()->SetKeyValue(key);
    Driver->KeyClick(VK_RETURN);
  }

  // A new shift record in the production form: the first request line, a worker from the list, a quantity and
  // hours; "Запись" is the action.
  void SaveShiftRecord() {
    Driver->WhileModal([this] {
      TForm11* d = Form11;
      PickFirst(d->LCB_id_doc);
      PickFirst(d->LCB_id_doc_item);
      Driver->WhileModal([this] {
        Driver->Focus(Form5->Edit1);
        Driver->Type(QStringLiteral("Иванов"));
        Driver->Click(Form5->Button2);
      });
      Driver->Click(d->Button3);
      for (auto [box, text] : {std::pair{d->Edit3, "1"}, std::pair{d->Edit6, "2"}}) {
        Driver->Focus(box);
        box->SelectAll();
        Driver->Type(QString::fromLatin1(text));
      }
      Begin();
      Driver->Click(d->Button1);
      End(QStringLiteral("shift record saved"));
      EXPECT_GT(d->RecordId, 0);
      Driver->Click(d->Button2);
    });
    Driver->Click(Form45->Button1);
  }

  // Склад ТМЦ > Приход > the order > a double click on its waiting line.
  void AcceptReceiptLine() {
    Driver->WhileModal([this] {
      ASSERT_TRUE(DataModule6->stock_in->Locate(QStringLiteral("id"), OrderId().toInt(), TLocateOptions()));
      Driver->WhileModal([this] {
        TDBGridEh* grid = Form38->DBGridEh1;
        ASSERT_FALSE(Form38->spec_in->IsEmpty());
        Begin();
        Driver->DblClickAt(grid, CellPoint(grid, 0, grid->Row()));
        End(QStringLiteral("receipt line accepted"));
        EXPECT_EQ(Sql("select bool_and(accept) from stk_stocks.spec_in where id_stock_in = " + OrderId()), "t");
        Driver->Click(Form38->Button4);
      });
      TDBGridEh* orders = Form37->DBGridEh1;
      Driver->DblClickAt(orders, CellPoint(orders, 0, orders->Row()));
      Driver->Click(Form37->Button4);
    });
    Driver->Click(Form36->Button1);
  }

  const int DelayMs = qEnvironmentVariableIntValue("KEZ_LINK_DELAY_MS");
  QTemporaryDir Config, ProxyFolder;
  TPgProxy Proxy{ProxyFolder.path(), TestEnv::PgHost()};
  QByteArray OldConfigHome;
  std::unique_ptr<TTestDriver> Driver;
  QElapsedTimer Clock;
  std::chrono::steady_clock::time_point Started;
  QMap<QString, TFigures> Figures;
};

TEST_F(RoundTripsTest, EachActionSendsItsOwnStatementsOnly) {
  // The list windows of the main menu: action, menu path, window.
  const char* const lists[][3] = {
      {"list departments", "Справочники|Подразделения", "Form30"},
      {"list workers", "Справочники|Персонал", "Form5"},
      {"list positions", "Справочники|Должности", "Form26"},
      {"list roles", "Справочники|Роли", "Form32"},
      {"list contractors", "Справочники|Контрагенты", "Form34"},
      {"list nomenclature", "Справочники|Номенклатура", "Form28"},
      {"list items", "Справочники|ТМЦ", "Form3"},
      {"list operations", "Справочники|Операции", "Form8"},
      {"list routings", "Справочники|Техпроцессы", "Form4"},
      {"list administration", "Справочники|Администрарование", "Form35"},
      {"list requests", "Маркетинг|Заявки", "Form41"},
      {"list current production", "Производство|Номенклатура", "Form46"},
  };
  Begin();
  std::function<void()> atLogin = [&] {
    End(QStringLiteral("start"));
    Driver->Focus(Form23->Edit1);
    Driver->Type(QStringLiteral("sys"));
    Driver->Focus(Form23->Edit2);
    Driver->Type(QStringLiteral("sys-demo"));
    Driver->WhileModal([&] {
      End(QStringLiteral("login"));
      for (const auto& l : lists) FromMenu(QString::fromUtf8(l[0]), QString::fromUtf8(l[1]), QString::fromUtf8(l[2]));
      FromMenu(QStringLiteral("production form"), QStringLiteral("Производство|Табель"), QStringLiteral("Form45"),
               [&] { SaveShiftRecord(); });
      FromMenu(QStringLiteral("list stock"), QStringLiteral("Склады|Склад ТМЦ"), QStringLiteral("Form36"),
               [&] { AcceptReceiptLine(); });
      Form1->Close();
    });
    Begin();
    Driver->Click(Form23->Button1);
  };
  // Once the login dialog is up and nothing is open over it.
  std::function<void(int)> whenUp = [&](int Waited) {
    Driver->Later(20, [&, Waited] {
      if (Application->Terminated()) return;
      if (Form23 && Form23->Active() && !QApplication::activeModalWidget())
        atLogin();
      else if (Waited > 10000)
        Application->Terminate();
      else
        whenUp(Waited + 20);
    });
  };
  whenUp(0);
  EXPECT_EQ(WinMain({ProxyFolder.path(), Database()}), 0);

  // Each action's statements: its own, and at most one the session needs besides.
  QMap<QString, int> expected = {
      // the start-up account's session (its settings), the version stamp and whether it may stamp
      {"start", 3},
      // the user's session (its settings), the version stamp read, whether the user may stamp, the stamp
      {"login", 4},
      // the list
      {"production form", 1},
      // the record and its time-sheet cell in one transaction (begun with its first savepoint, a savepoint before the
      // cell, the commit), the list read again, the record's material lists
      {"shift record saved", 8},
      // the line booked, the stock and the order's lines read again
      {"receipt line accepted", 3},
  };
  for (const auto& l : lists) expected[QString::fromUtf8(l[0])] = 1;
  expected[QStringLiteral("list stock")] = 1;
  for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
    ASSERT_TRUE(Figures.contains(it.key())) << it.key().toStdString() << " did not run";
    const QStringList& sent = Figures[it.key()].Statements;
    EXPECT_EQ(sent.size(), it.value()) << it.key().toStdString() << ":\n"
                                       << sent.join(QStringLiteral("\n")).toStdString();
  }
}
}  // namespace
