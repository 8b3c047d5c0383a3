// The extended report functions: the table in tests/data/report/extended_functions.tsv evaluated with a form
// holding a data set open, captions read from open forms, INI files read as python's configparser reads them,
// and the registry read without leaving a key behind.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "framework/controls/Forms.h"
#include "framework/controls/StdCtrls.h"
#include "framework/rtl/Registry.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRExtFuncs.h"
#include "report/core/QRLabels.h"
#include "report/core/VadidOro.h"
#include "report/core/qrpBaseCtrls.h"
#include "tests/common/TestDataSet.h"
#include "tests/common/TestEnv.h"
#include "tests/report/core/expr/ExprCases.h"

namespace {

TQREvResult Eval(const String& Expr) {
  TQREvaluator E;
  return E.Calculate(Expr);
}

// A form with the data set T1 on it, as an application's form holds its queries.
struct TFormWithData {
  std::unique_ptr<TForm> Form{new TForm(nullptr, 0)};
  TTestDataSet* DS;
  TFormWithData() {
    DS = new TTestDataSet(Form.get());
    DS->SetName(QStringLiteral("T1"));
    DS->FieldDefs()->Add(QStringLiteral("nom"), ftWideString, 20);
    DS->FieldDefs()->Add(QStringLiteral("qty"), ftInteger);
    DS->FieldDefs()->Add(QStringLiteral("empty"), ftWideString, 10);
    DS->AddRow({Variant(QStringLiteral("Болт")), Variant(7), Variant()});
    DS->Open();
  }
};

}  // namespace

TEST(ReportExtendedFunctions, TableOfCases) {
  TFormWithData F;
  const std::vector<TExprCase> Cases = ReadExprCases(QStringLiteral("extended_functions.tsv"));
  for (const TExprCase& C : Cases) {
    SCOPED_TRACE("line " + std::to_string(C.Line) + ": " + C.Expr.toStdString());
    const TQREvResult V = Eval(C.Expr);
    EXPECT_STREQ(KindName(V.Kind), C.Kind.toLatin1().constData()) << ValueText(V).toStdString();
    EXPECT_EQ(ValueText(V).toStdString(), C.Value.toStdString());
  }
  EXPECT_GT(Cases.size(), 50u);
}

TEST(ReportExtendedFunctions, RegisteredOnceWithTheirUsageAndKinds) {
  TStringList* L = GlobalFunctionLibrary()->EntryList();
  const Integer I = L->IndexOf(QStringLiteral("CALCDATE"));
  ASSERT_GE(I, 0);
  TQRLibraryEntry* E = GlobalFunctionLibrary()->GetEntry(I);
  EXPECT_EQ(E->Data, QStringLiteral("1SNNN"));
  EXPECT_EQ(E->Description,
            QStringLiteral("CALCDATE( DT, D, M, Y )|Adds D days, M months and Y years to a given date DT"));
  Integer Count = 0;
  for (Integer K = 0; K < L->Count(); ++K) Count += L->Strings(K) == QStringLiteral("ABS");
  EXPECT_EQ(Count, 1);
  RegisterExtendedExprFunctions();
  EXPECT_EQ(L->Count(), GlobalFunctionLibrary()->EntryList()->Count());
}

// GETCAPTION reads the caption of a component on an open form; an expression printable answers its
// expression; once the form is gone the name is unknown.
TEST(ReportExtendedFunctions, CaptionFromAnOpenForm) {
  EXPECT_EQ(Eval(QStringLiteral("GETCAPTION('QRLabel1')")).Kind, resError);
  {
    std::unique_ptr<TForm> Form(new TForm(nullptr, 0));
    auto* L = new TQRLabel(Form.get());
    L->SetName(QStringLiteral("QRLabel1"));
    L->SetCaption(QStringLiteral("Итого по цеху"));
    auto* E = new TQRExpr(Form.get());
    E->SetName(QStringLiteral("QRExpr1"));
    E->SetExpression(QStringLiteral("SUM(qty)"));
    auto* Edit = new TEdit(Form.get());
    Edit->SetName(QStringLiteral("Edit1"));  // no Caption property
    EXPECT_EQ(ValueText(Eval(QStringLiteral("GETCAPTION('QRLabel1')"))), QStringLiteral("Итого по цеху"));
    EXPECT_EQ(ValueText(Eval(QStringLiteral("GETCAPTION('QRExpr1')"))), QStringLiteral("SUM(qty)"));
    EXPECT_EQ(Eval(QStringLiteral("GETCAPTION('Edit1')")).Kind, resError);
  }
  EXPECT_EQ(Eval(QStringLiteral("GETCAPTION('QRLabel1')")).Kind, resError);
}

// The report counters read the first report on the open forms.
TEST(ReportExtendedFunctions, CountersOfTheFirstReport) {
  TFormWithData F;
  auto* R = new TVadidOro(F.Form.get());
  R->SetDataSet(F.DS);
  EXPECT_EQ(ValueText(Eval(QStringLiteral("DETAILCOUNT"))), QStringLiteral("1"));
  EXPECT_EQ(ValueText(Eval(QStringLiteral("COLUMNNO"))), QString::number(R->CurrentColumn()));
  EXPECT_EQ(Eval(QStringLiteral("DETAILNO")).Kind, resInt);
}

// PAGECOUNT reads the label sheet named VadidOroort on the open forms: its count from the counting pass, 0
// once the pass is over; a report of another class under that name is no label sheet.
TEST(ReportExtendedFunctions, PageCountOfTheLabelSheet) {
  {
    std::unique_ptr<TForm> Other(new TForm(nullptr, 0));
    (new TVadidOro(Other.get()))->SetName(QStringLiteral("VadidOroort"));
    EXPECT_EQ(Eval(QStringLiteral("PAGECOUNT")).Kind, resError);
  }
  TFormWithData F;
  auto* Sheet = new TQRPVadidoro(F.Form.get());
  Sheet->SetName(QStringLiteral("VadidOroort"));
  Sheet->SetDataSet(F.DS);
  Sheet->SetShowProgress(false);
  Sheet->SetPrepareAutomatically(true);
  Sheet->CreateBand(rbDetail)->SetName(QStringLiteral("LabelBand"));
  EXPECT_EQ(ValueText(Eval(QStringLiteral("PAGECOUNT"))), QStringLiteral("0"));
  Sheet->PrepareReportPrint();
  ASSERT_GT(Sheet->TotalPageCount(), 0);
  const TQREvResult V = Eval(QStringLiteral("PAGECOUNT"));
  EXPECT_EQ(V.Kind, resInt);
  EXPECT_EQ(V.intResult, Sheet->TotalPageCount());
  Sheet->DoneReportPrint();
  EXPECT_EQ(ValueText(Eval(QStringLiteral("PAGECOUNT"))), QStringLiteral("0"));
}

// READINI answers what python's configparser reads from the same file, and the empty text for absent entries.
TEST(ReportExtendedFunctions, IniFileAsConfigparserReadsIt) {
  QTemporaryDir Dir;
  const QString Name = Dir.filePath(QStringLiteral("станки.ini"));
  QFile F(Name);
  ASSERT_TRUE(F.open(QIODevice::WriteOnly));
  F.write("[Цех 1]\nстанок = Фрезерный ФС-2\nsmena=2\n\n[Path]\ndir = /var/kez\nempty =\n");
  F.close();
  struct Case {
    const char* Section;
    const char* Key;
  } Cases[] = {{"Цех 1", "станок"}, {"Цех 1", "smena"}, {"Path", "dir"}, {"Path", "empty"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Key);
    QProcess Py;
    Py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import configparser,sys\nc=configparser.ConfigParser()\nc.read(sys.argv[1], "
                             "encoding='utf-8')\nsys.stdout.write(c[sys.argv[2]][sys.argv[3]])"),
              Name, QString::fromUtf8(C.Section), QString::fromUtf8(C.Key)});
    ASSERT_TRUE(Py.waitForFinished(60000));
    const String Expected = QString::fromUtf8(Py.readAllStandardOutput());
    const TQREvResult V = Eval(
        QStringLiteral("READINI('%1', '%2', '%3')").arg(Name, QString::fromUtf8(C.Section), QString::fromUtf8(C.Key)));
    EXPECT_EQ(V.Kind, resString);
    EXPECT_EQ(V.StringVal, Expected);
  }
  EXPECT_EQ(Eval(QStringLiteral("READINI('%1', 'Path', 'none')").arg(Name)).StringVal, String());
  const TQREvResult Missing = Eval(QStringLiteral("READINI('%1', 'Path', 'dir')").arg(Dir.filePath("нет.ini")));
  EXPECT_EQ(Missing.Kind, resString);
  EXPECT_EQ(Missing.StringVal, String());
  EXPECT_FALSE(QFile::exists(Dir.filePath("нет.ini")));
}

// READREGISTRY reads a value under the current user's root; a missing key is not created by the read.
TEST(ReportExtendedFunctions, RegistryReadLeavesNoKeyBehind) {
  QTemporaryDir Config;
  const QByteArray Old = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", Config.path().toUtf8());
  {
    TRegIniFile W(QStringLiteral("Software\\KEZ\\Report"));
    W.WriteString(QStringLiteral("Paths"), QStringLiteral("Logo"), QStringLiteral("/opt/kez/logo.png"));
  }
  EXPECT_EQ(ValueText(Eval(QStringLiteral("READREGISTRY('Software\\KEZ\\Report', 'Paths', 'Logo')"))),
            QStringLiteral("/opt/kez/logo.png"));
  const TQREvResult Missing = Eval(QStringLiteral("READREGISTRY('Software\\KEZ\\Nothing', 'Here', 'Logo')"));
  EXPECT_EQ(Missing.Kind, resString);
  EXPECT_EQ(Missing.StringVal, String());
  TRegistry Check(KEY_READ);
  EXPECT_FALSE(Check.KeyExists(QStringLiteral("Software\\KEZ\\Nothing")));
  EXPECT_FALSE(Check.KeyExists(QStringLiteral("Software\\KEZ\\Nothing\\Here")));
  EXPECT_FALSE(Check.KeyExists(QStringLiteral("Software\\KEZ\\Report\\Other")));
  qputenv("XDG_CONFIG_HOME", Old);
}

TEST(ReportExtendedFunctions, DayNumbersRoundTrip) {
  for (Integer N = 0; N <= 65535; N += 7) {
    Integer Y, M, D, Back = -1;
    QRDayNumberToDate(N, Y, M, D);
    ASSERT_TRUE(QRDateToDayNumber(Y, M, D, Back)) << N;
    ASSERT_EQ(Back, N);
    ASSERT_EQ(EncodeDate(Word(Y), Word(M), Word(D)) - EncodeDate(1900, 1, 1), N) << N;
  }
}
