// One XLSX filter object run by a report twice: it is active while each run exports and idle after it, and each
// run's workbook, read by python3-openpyxl, holds what that run printed.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "report/xlsx/QRNewXLSXFilt.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestEnv.h"

namespace {

// The cells of the workbook as "A1=text" lines, as read_xlsx.py reads them.
QStringList CellsOf(const QString& Path) {
  QProcess P;
  P.start(QStringLiteral("/usr/bin/python3"), {TestEnv::DataDir() + QStringLiteral("/report/read_xlsx.py"), Path});
  P.waitForFinished(120000);
  QStringList Out;
  for (const QString& L : QString::fromUtf8(P.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
    const QStringList F = L.split(u'\t');
    if (F.size() >= 3 && F[0] != QLatin1String("title") && F[0] != QLatin1String("merged"))
      Out << F[0] + QLatin1Char('=') + F[2];
  }
  return Out;
}

}  // namespace

TEST(XlsxFilterRuns, OneFilterExportsTwiceActiveOnlyWhileExporting) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Title = NativePage(R, 100, 200);
  auto* L = PutPrintable<TQRLabel>(&Owner, Title, Native, 100, 50, 800, 60);
  L->SetXLColumn(1);
  R->Prepare();
  const QString Path = QDir::tempPath() + QStringLiteral("/kez-xlsx-runs.xlsx");
  TQRXLSXDocumentFilter F(Path);
  bool ActiveInRun = false;
  Title->BeforePrint = [&](TQRCustomBand*, bool&) { ActiveInRun = F.Active(); };
  for (const char* Caption : {"Токарный участок", "Сварочный участок"}) {
    SCOPED_TRACE(Caption);
    QFile::remove(Path);
    L->SetCaption(QString::fromUtf8(Caption));
    ActiveInRun = false;
    R->ExportToFilter(&F);
    EXPECT_TRUE(ActiveInRun);
    EXPECT_FALSE(F.Active());
    ASSERT_TRUE(QFile::exists(Path));
    EXPECT_EQ(CellsOf(Path).join(QLatin1Char('|')).toStdString(), "B1=" + std::string(Caption));
  }
}

// A workbook refused for two texts in one cell leaves nothing behind: the same filter's next run writes its own
// cells only.
TEST(XlsxFilterRuns, ARefusedWorkbookLeavesNothingForTheNextRun) {
  const QString Path = QDir::tempPath() + QStringLiteral("/kez-xlsx-refused.xlsx");
  QFile::remove(Path);
  TQRXLSXDocumentFilter F(Path);
  TFont Font;
  auto Text = [&](Extended Y, const char* S, const char* Control) {
    TExportInfoRec E;
    E.Ypos = Y;
    E.Xpos = 100;
    E.Font = &Font;
    E.Column = 1;
    E.Text = QString::fromUtf8(S);
    E.ControlName = QString::fromLatin1(Control);
    F.TextOutRec(E);
  };
  F.Start(2100, 2970, &Font);
  F.NewPage();
  Text(100, "Фреза", "QRLabel1");
  Text(100, "Сверло", "QRLabel2");
  EXPECT_THROW(F.Finish(), EQRError);
  EXPECT_FALSE(QFile::exists(Path));
  F.Start(2100, 2970, &Font);
  F.NewPage();
  Text(300, "Метчик", "QRLabel3");
  F.Finish();
  EXPECT_EQ(CellsOf(Path).join(QLatin1Char('|')).toStdString(), "B1=Метчик");
}
