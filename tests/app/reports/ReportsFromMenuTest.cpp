// The reports window as the user reaches it: the main window shown modally (as the login shows it), Отчеты >
// Сводные отчеты chosen with the mouse, each report button clicked and its preview driven through the window
// system's input, where a window blocked by a modal window gets no click and no key.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include "app/main/MainForm.h"
#include "app/reports/WorkersReport.h"
#include "app/reports/ProductsReport.h"
#include "app/reports/ReportsForm.h"
#include "app/reports/WorkersDetailReport.h"
#include "app/reports/ProductsDetailReport.h"
#include "app/reports/RequestsDetailReport.h"
#include "framework/office/Excel.h"
#include "framework/rtl/DateUtils.h"
#include "report/preview/QRPrev.h"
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

// A period typed the wrong way round ("с" after "по") is refused by every report button and by "Excel" before
// anything runs: one message naming both dates, the focus on "с", no preview and no workbook; the dates stay as
// typed, and the same period the right way round previews.
TEST_F(ReportsFromMenuTest, AReversedPeriodIsRefusedNamingBothDates) {
  TButton* TForm18::*const buttons[] = {&TForm18::Button4, &TForm18::Button2, &TForm18::Button1,
                                        &TForm18::Button3, &TForm18::Button7, &TForm18::Button6};
  QTemporaryDir out;
  OleVariant excel = CreateOleObject(QStringLiteral("Excel.Application"));
  excel.OlePropertySet(QStringLiteral("DefaultFilePath"), {out.path()});
  QStringList workbooks;
  Excel::SetDesktopOpener([&workbooks](const String& F) {
    workbooks << F;
    return true;
  });
  // Any preview that shows is counted and closed, so that a run that previews fails instead of waiting.
  int previews = 0;
  std::function<void()> closePreviews;
  QObject watching;
  closePreviews = [&] {
    for (Integer i = 0; Screen && i < Screen->CustomFormCount(); ++i)
      if (auto* f = dynamic_cast<TQRStandardPreview*>(Screen->CustomForms(i));
          f && f->Visible() && f->Print->Enabled()) {
        ++previews;
        Driver->Click(f->ExitButton);
      }
    QTimer::singleShot(50, &watching, closePreviews);
  };
  QTimer::singleShot(50, &watching, closePreviews);
  const auto typeDate = [&](TDBDateTimeEditEh* Box, const QString& Day) {
    UserInput::Click(Box);
    Driver->KeyClick(Box, 'A', TShiftState() << ssCtrl);
    Driver->Type(Box, Day);
  };
  bool reportsShown = false;
  Driver->WhileModal([&] {
    Driver->WhileModal([&] {
      reportsShown = true;
      typeDate(Form18->DTPicker1, QStringLiteral("01.12.2026"));
      typeDate(Form18->DTPicker2, QStringLiteral("01.11.2026"));
      for (TButton* TForm18::*button : buttons) {
        SCOPED_TRACE((Form18->*button)->Caption().toStdString());
        Driver->ExpectMessageBox(QStringLiteral("Начало периода (01.12.2026) позже его конца (01.11.2026)."),
                                 QStringLiteral("Ошибка"), IDOK);
        UserInput::Click(Form18->*button);
        EXPECT_EQ(previews, 0) << "a report of the reversed period";
        EXPECT_TRUE(workbooks.isEmpty()) << "a workbook of the reversed period";
        EXPECT_TRUE(Form18->DTPicker1->Focused());
        EXPECT_EQ(Form18->DTPicker1->Text(), QStringLiteral("01.12.2026"));
        EXPECT_EQ(Form18->DTPicker2->Text(), QStringLiteral("01.11.2026"));
      }
      typeDate(Form18->DTPicker1, QStringLiteral("01.11.2026"));
      typeDate(Form18->DTPicker2, QStringLiteral("01.12.2026"));
      UserInput::Click(Form18->Button4);
      EXPECT_EQ(previews, 1);
      UserInput::Click(Form18->Button5);
    });
    UserInput::ChooseMenu(Form1, QStringLiteral("Отчеты"), QStringLiteral("Сводные отчеты"));
    UserInput::ChooseMenu(Form1, QStringLiteral("Выход"));
  });
  Form1->ShowModal();
  Excel::SetDesktopOpener({});
  EXPECT_TRUE(reportsShown);
}

}  // namespace
