// The reports window as the user reaches it: the main window shown modally (as the login shows it), Отчеты >
// Сводные отчеты chosen with the mouse, each report button clicked and its preview driven through the window
// system's input, where a window blocked by a modal window gets no click and no key.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "app/Unit1.h"
#include "app/Unit16.h"
#include "app/Unit17.h"
#include "app/Unit18.h"
#include "app/Unit20.h"
#include "app/Unit21.h"
#include "app/Unit25.h"
#include "framework/rtl/DateUtils.h"
#include "tests/app/AppDatabase.h"
#include "tests/app/AppWindowTest.h"
#include "tests/app/reports/UserInput.h"
#include "tests/common/TestEnv.h"

namespace {

using AppDatabase::Sql;

class ReportsFromMenuTest : public TAppWindowTest {
 protected:
  void SetUp() override {
    REQUIRE_TEST_DB();
    ASSERT_NE(Form1, nullptr) << "the main window is not made";
    StartDriver(300);
  }
};

// The shortest name among a query's values over November 2026 (the demo's shift output), as the user would type
// it into "Find".
QString ShortestName(const char* Column) {
  return Sql(QStringLiteral("SELECT %1 FROM accounts_dep.smena s JOIN mnf_operation.operation o ON o.id = s.o_id "
                            "JOIN mnf_operation.operation_type ot ON ot.id = o.id_type "
                            "JOIN cmn_contractor.person p ON p.id = s.w_id "
                            "WHERE s.data >= '2026-11-01' AND s.data < '2026-12-01' "
                            "ORDER BY length(%1), 1 LIMIT 1")
                 .arg(QString::fromLatin1(Column)));
}

// Each of the five reports: its button clicked, its preview paged forward and back, a name found, the report
// saved as PDF and the preview closed (with its button, its title bar's close button or Esc); the reports window
// waits below the preview and takes the input again after it; "Выход" closes it and the main window is the
// modal window again.
TEST_F(ReportsFromMenuTest, EveryReportPreviewTakesTheUsersInput) {
  const QString worker = ShortestName("split_part(p.s_caption, ' ', 1)");
  const QString operation = ShortestName("ot.s_caption");
  ASSERT_FALSE(worker.isEmpty());
  ASSERT_FALSE(operation.isEmpty());
  struct TCase {
    const char* Name;
    TButton* TForm18::*Button;
    TReportLayoutForm** Layout;
    QString Find;
    int MinPages = 1;
  };
  const TCase cases[] = {
      {"workers", &TForm18::Button4, reinterpret_cast<TReportLayoutForm**>(&Form16), worker},
      {"products", &TForm18::Button2, reinterpret_cast<TReportLayoutForm**>(&Form17), operation},
      {"workers in detail", &TForm18::Button1, reinterpret_cast<TReportLayoutForm**>(&Form20), worker, 2},
      {"products in detail", &TForm18::Button3, reinterpret_cast<TReportLayoutForm**>(&Form21), operation},
      {"requests in detail", &TForm18::Button7, reinterpret_cast<TReportLayoutForm**>(&Form25), operation},
  };
  bool mainShown = false, reportsShown = false, reportsClosed = false;
  Driver->WhileModal([&] {
    mainShown = true;
    EXPECT_EQ(UserInput::ActiveModalForm(), Form1);
    Driver->WhileModal([&] {
      reportsShown = true;
      EXPECT_EQ(UserInput::ActiveModalForm(), Form18);
      Form18->DTPicker1->SetValue(Variant(TDateTime(EncodeDate(2026, 11, 1).Val)));
      Form18->DTPicker2->SetValue(Variant(TDateTime(EncodeDate(2026, 12, 1).Val)));
      int n = 0;
      for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        UserInput::TPreviewRun run;
        run.Caller = Form18;
        run.Find = c.Find;
        run.Pdf =
            QDir::temp().filePath(QStringLiteral("kez_saved_%1_%2.pdf").arg(n).arg(QCoreApplication::applicationPid()));
        run.MinPages = c.MinPages;
        run.CloseBy = UserInput::TCloseBy(n++ % 3);
        run.Also = [&](TQRStandardPreview* f) {
          EXPECT_TRUE(Driver->SavePng(
              f, QDir::temp().filePath(QStringLiteral("kez_preview_by_user_%1.png").arg((*c.Layout)->Name()))));
        };
        UserInput::DrivePreview(Driver.get(), run, Form18->Button5, [&] { UserInput::Click(Form18->*c.Button); });
        EXPECT_FALSE((*c.Layout)->ReportQuery()->Active()) << "the query is closed with the preview";
        EXPECT_TRUE(Form18->Visible());
        QFile::remove(run.Pdf);
      }
      // "Выход" of the reports window.
      UserInput::Click(Form18->Button5);
      reportsClosed = true;
    });
    UserInput::ChooseMenu(Form1, QStringLiteral("Отчеты"), QStringLiteral("Сводные отчеты"));
    EXPECT_TRUE(reportsShown) << "the reports window did not open";
    EXPECT_FALSE(Form18->Visible()) << "\"Выход\" did not close the reports window";
    EXPECT_EQ(UserInput::ActiveModalForm(), Form1);
    UserInput::ChooseMenu(Form1, QStringLiteral("Выход"));
  });
  Form1->ShowModal();
  EXPECT_TRUE(mainShown);
  EXPECT_TRUE(reportsClosed);
  EXPECT_FALSE(Form1->Visible());
}

}  // namespace
