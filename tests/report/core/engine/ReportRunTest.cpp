// A whole report run over a PostgreSQL query of 500 records: title, page header, two nested groups with
// footers, a child band, detail, sub-detail, page footer with page numbers, summary with a memo that
// stretches across pages. The band log of every page is compared with tests/data/report/band_log_500.txt;
// the printed sums, masks and page numbers are read back from the page metafiles.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <map>

#include "framework/ado/ADODB.h"
#include "framework/controls/Forms.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Metafile.h"
#include "framework/printers/Printers.h"
#include "framework/rtl/ScopeGuard.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QRImage.h"
#include "report/core/QRLabels.h"
#include "report/core/QRProgress.h"
#include "report/core/QRSearch.h"
#include "report/core/VadidOro.h"
#include "tests/common/PagePicture.h"
#include "tests/common/PrintServer.h"
#include "tests/common/ProgramLanguage.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"

namespace {

const char* const Query500 =
    "select g as id, 'Страна ' || ((g - 1) / 250 + 1) as country, 'Город ' || ((g - 1) / 50 + 1) as city, "
    "(g % 7 + 1)::int4 as qty, round(g * 1.25, 2)::numeric(12, 2) as price, g::bigint * 3000000000 as big "
    "from generate_series(1, 500) g order by g";

template <class T>
T* Put(TComponent* Owner, TQRCustomBand* Band, Extended Left, Extended Top, Extended Width) {
  auto* C = PutPrintable<T>(Owner, Band, Native, Left, Top, Width, -1);
  C->Size()->SetUnits(MM);
  return C;
}

struct TReportFixture {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TADOConnection* Conn = nullptr;
  TADOQuery* Q = nullptr;
  TVadidOro* R = nullptr;
  TQRGroup *G1 = nullptr, *G2 = nullptr;
  TQRBand *F1 = nullptr, *F2 = nullptr;
  TQRExpr *SumQty = nullptr, *SumPrice = nullptr, *Total = nullptr;
  TQRMemo* Memo = nullptr;
  TQRDBText* IdText = nullptr;
  std::vector<std::pair<Integer, String>> Log;  // page, band
  Integer SubRows = 0;

  TQRBand* Band(TQRBandType T, Extended HeightMM) {
    TQRBand* B = R->CreateBand(T);
    B->Size()->SetUnits(MM);
    B->Size()->SetHeight(HeightMM);
    return B;
  }
  void Watch(TQRCustomBand* B) {
    B->AfterPrint = [this](TQRCustomBand* Sender, bool Printed) {
      if (Printed) Log.emplace_back(R->PageNumber(), Sender->Name());
    };
  }

  void Build() {
    Conn = TestDb::Connect(Owner.get());
    Q = new TADOQuery(Owner.get());
    Q->SetName(QStringLiteral("t_Report"));
    Q->SetConnection(Conn);
    Q->SQL()->SetText(QString::fromUtf8(Query500));
    Q->Open();
    R = new TVadidOro(Owner.get());
    R->SetName(QStringLiteral("VadidOro1"));
    R->SetDataSet(Q);
    R->SetReportTitle(QStringLiteral("Выработка"));
    R->SetShowProgress(false);
    TComponent* O = Owner.get();

    TQRBand* Title = Band(rbTitle, 15);
    Put<TQRLabel>(O, Title, 0, 20, 800)->SetCaption(QStringLiteral("Отчёт о выработке"));
    TQRBand* PageHeader = Band(rbPageHeader, 8);
    Put<TQRLabel>(O, PageHeader, 0, 10, 600)->SetCaption(QStringLiteral("Номер  Город  Кол-во  Цена"));
    TQRBand* Detail = Band(rbDetail, 5);
    auto* Id = Put<TQRDBText>(O, Detail, 0, 0, 150);
    Id->SetDataSet(Q);
    Id->SetDataField(QStringLiteral("id"));
    IdText = Id;
    auto* City = Put<TQRDBText>(O, Detail, 200, 0, 300);
    City->SetDataSet(Q);
    City->SetDataField(QStringLiteral("city"));
    auto* Qty = Put<TQRDBText>(O, Detail, 600, 0, 150);
    Qty->SetDataSet(Q);
    Qty->SetDataField(QStringLiteral("qty"));
    Qty->SetMask(QStringLiteral("#0"));
    auto* Price = Put<TQRDBText>(O, Detail, 800, 0, 200);
    Price->SetDataSet(Q);
    Price->SetDataField(QStringLiteral("price"));
    Price->SetMask(QStringLiteral("#0.00"));
    auto* Big = Put<TQRDBText>(O, Detail, 1100, 0, 400);
    Big->SetDataSet(Q);
    Big->SetDataField(QStringLiteral("big"));
    Big->SetMask(QStringLiteral("#0"));

    G1 = new TQRGroup(O);
    G1->SetName(QStringLiteral("GroupCountry"));
    G1->SetParent(R);
    G1->Size()->SetUnits(MM);
    G1->Size()->SetHeight(7);
    G1->SetExpression(QStringLiteral("country"));
    auto* Country = Put<TQRDBText>(O, G1, 0, 0, 600);
    Country->SetDataSet(Q);
    Country->SetDataField(QStringLiteral("country"));
    G2 = new TQRGroup(O);
    G2->SetName(QStringLiteral("GroupCity"));
    G2->SetParent(R);
    G2->Size()->SetUnits(MM);
    G2->Size()->SetHeight(6);
    G2->SetExpression(QStringLiteral("t_Report.city"));
    G2->SetHasChild(true);
    TQRChildBand* Child = G2->ChildBand();
    Child->SetName(QStringLiteral("CityChild"));
    Child->Size()->SetUnits(MM);
    Child->Size()->SetHeight(5);
    Put<TQRLabel>(O, Child, 0, 0, 400)->SetCaption(QStringLiteral("Номер  Кол-во"));

    F2 = Band(rbGroupFooter, 6);
    G2->SetFooterBand(F2);
    SumPrice = Put<TQRExpr>(O, F2, 800, 0, 300);
    SumPrice->SetExpression(QStringLiteral("SUM(price)"));
    SumPrice->SetMask(QStringLiteral("#0.00"));
    SumPrice->SetResetAfterPrint(true);
    SumQty = Put<TQRExpr>(O, F2, 200, 0, 300);
    SumQty->SetExpression(QStringLiteral("'Итого ' + STR(SUM(qty))"));
    SumQty->SetResetAfterPrint(true);
    F1 = Band(rbGroupFooter, 6);
    G1->SetFooterBand(F1);
    auto* CountryBig = Put<TQRExpr>(O, F1, 800, 0, 600);
    CountryBig->SetExpression(QStringLiteral("SUM(big)"));
    CountryBig->SetMask(QStringLiteral("#0"));
    CountryBig->SetResetAfterPrint(true);

    auto* Sub = new TQRSubDetail(O);
    Sub->SetName(QStringLiteral("SubLines"));
    Sub->SetParent(R);
    Sub->Size()->SetUnits(MM);
    Sub->Size()->SetHeight(4);
    Put<TQRLabel>(O, Sub, 300, 0, 300)->SetCaption(QStringLiteral("строка спецификации"));
    // Two lines under every hundredth record.
    Sub->SubController()->OnNeedData = [this](TObject*, bool& More) {
      const bool Wanted = Q->FieldByName(QStringLiteral("id"))->AsInteger() % 100 == 0;
      More = Wanted && SubRows < 2;
      SubRows = More ? SubRows + 1 : 0;
    };

    TQRBand* PageFooter = Band(rbPageFooter, 8);
    auto* PageNo = Put<TQRSysData>(O, PageFooter, 1500, 10, 300);
    PageNo->SetData(qrsPageNumber);
    PageNo->SetText(QStringLiteral("Страница "));

    TQRBand* Summary = Band(rbSummary, 20);
    Total = Put<TQRExpr>(O, Summary, 0, 0, 600);
    Total->SetExpression(QStringLiteral("'Всего ' + STR(SUM(qty))"));
    Memo = Put<TQRMemo>(O, Summary, 0, 60, 1500);
    Memo->SetAutoSize(false);
    Memo->SetAutoStretch(true);
    Memo->Size()->SetUnits(Native);
    Memo->Size()->SetHeight(50);
    for (int I = 1; I <= 120; ++I) Memo->Lines()->Add(QStringLiteral("Примечание %1: строка памятки").arg(I));

    for (TQRCustomBand* B :
         {static_cast<TQRCustomBand*>(Title), static_cast<TQRCustomBand*>(PageHeader),
          static_cast<TQRCustomBand*>(Detail), static_cast<TQRCustomBand*>(G1), static_cast<TQRCustomBand*>(G2),
          static_cast<TQRCustomBand*>(Child), static_cast<TQRCustomBand*>(F1), static_cast<TQRCustomBand*>(F2),
          static_cast<TQRCustomBand*>(Sub), static_cast<TQRCustomBand*>(PageFooter),
          static_cast<TQRCustomBand*>(Summary)})
      Watch(B);
  }

  // Per page, the bands in order with runs of one band written "Name*N".
  QStringList PageLogs() const {
    std::map<Integer, QStringList> Pages;
    for (const auto& [Page, Name] : Log) {
      QStringList& L = Pages[Page];
      if (!L.isEmpty()) {
        String& Last = L.last();
        const String Base = Last.section(u'*', 0, 0);
        if (Base == Name) {
          const int N = Last.contains(u'*') ? Last.section(u'*', 1).toInt() : 1;
          Last = Base + u'*' + QString::number(N + 1);
          continue;
        }
      }
      L << Name;
    }
    QStringList Out;
    for (const auto& [Page, L] : Pages) Out << QString::number(Page) + u'\t' + L.join(u' ');
    return Out;
  }

  QStringList PageTexts(Integer Page) const {
    std::unique_ptr<TMetafile> M(R->QRPrinter()->GetPage(Page));
    QStringList T;
    for (const TMetafileText& X : M->Texts()) T << X.Text;
    return T;
  }
};

TEST(ReportRun, FiveHundredRecordsBandLogSumsMasksPagesAndMemo) {
  REQUIRE_TEST_DB();
  TReportFixture F;
  F.Build();
  F.R->Prepare();
  ASSERT_TRUE(F.R->Available());
  TQRPrinter* P = F.R->QRPrinter();
  ASSERT_NE(P, nullptr);
  const Integer Pages = P->PageCount();
  ASSERT_GT(Pages, 5);

  // Band log against the table of cases.
  QFile Expected(TestEnv::DataDir() + QStringLiteral("/report/band_log_500.txt"));
  const QStringList Actual = F.PageLogs();
  QFile Out(QDir::tempPath() + QStringLiteral("/kez-band-log-500.txt"));
  if (Out.open(QIODevice::WriteOnly)) Out.write(Actual.join(u'\n').toUtf8() + '\n');
  ASSERT_TRUE(Expected.open(QIODevice::ReadOnly)) << "expected band log missing";
  QStringList Want;
  for (const String& L : QString::fromUtf8(Expected.readAll()).split(u'\n'))
    if (!L.isEmpty() && !L.startsWith(u'#')) Want << L;
  ASSERT_EQ(Actual.size(), Want.size()) << "pages; actual log in " << Out.fileName().toStdString();
  for (int I = 0; I < Want.size(); ++I) EXPECT_EQ(Actual[I].toStdString(), Want[I].toStdString()) << "page " << I + 1;

  // Every page is numbered in its footer.
  for (Integer N = 1; N <= Pages; ++N) EXPECT_TRUE(F.PageTexts(N).contains(QStringLiteral("Страница %1").arg(N))) << N;

  // Group sums with ResetAfterPrint: each city's own sum, under the masks.
  QStringList All;
  for (Integer N = 1; N <= Pages; ++N) All << F.PageTexts(N);
  TADOQuery* S = new TADOQuery(F.Owner.get());
  S->SetConnection(F.Conn);
  S->SQL()->SetText(QStringLiteral("select city, sum(qty) as q, sum(price) as p, min(id) as m from (") +
                    QString::fromUtf8(Query500) + QStringLiteral(") t group by city order by m"));
  S->Open();
  int Cities = 0;
  for (S->First(); !S->Eof(); S->Next(), ++Cities) {
    EXPECT_TRUE(
        All.contains(QStringLiteral("Итого ") + QString::number(S->FieldByName(QStringLiteral("q"))->AsLargeInt())))
        << S->FieldByName(QStringLiteral("city"))->AsString().toStdString();
    EXPECT_TRUE(All.contains(FormatFloat(QStringLiteral("#0.00"), S->FieldByName(QStringLiteral("p"))->AsFloat())));
  }
  EXPECT_EQ(Cities, 10);
  // Masks: "#0.00" on numeric, "#0" on a bigint beyond 32 bits, each record its own value.
  EXPECT_TRUE(All.contains(FormatFloat(QStringLiteral("#0.00"), 1.25)));
  EXPECT_TRUE(All.contains(FormatFloat(QStringLiteral("#0.00"), 625.0)));
  EXPECT_TRUE(All.contains(QStringLiteral("1500000000000")));  // 500 * 3000000000
  EXPECT_TRUE(All.contains(QStringLiteral("3000000000")));
  // Country sums of the bigint column: 64-bit, no wrap.
  EXPECT_TRUE(All.contains(QStringLiteral("94125000000000")));   // 3e9 * (1 + ... + 250)
  EXPECT_TRUE(All.contains(QStringLiteral("281625000000000")));  // 3e9 * (251 + ... + 500)
  Integer QtyTotal = 0;
  for (int G = 1; G <= 500; ++G) QtyTotal += G % 7 + 1;
  EXPECT_TRUE(All.contains(QStringLiteral("Всего %1").arg(QtyTotal)));

  // The memo stretches over more than one page and prints every line once, in order.
  int Next = 1, FirstPage = 0, LastPage = 0;
  for (Integer N = 1; N <= Pages; ++N)
    for (const String& T : F.PageTexts(N))
      if (T == QStringLiteral("Примечание %1: строка памятки").arg(Next)) {
        if (Next == 1) FirstPage = N;
        LastPage = N;
        ++Next;
      }
  EXPECT_EQ(Next, 121);
  EXPECT_GT(LastPage, FirstPage);

  // The text search finds a word of a later page, case-insensitively, and not a word that is absent.
  std::unique_ptr<TMetafile> LastMeta(P->GetPage(Pages));
  EXPECT_TRUE(FindTextInMetafile(QStringLiteral("примечание"), LastMeta.get(), false));
  EXPECT_FALSE(FindTextInMetafile(QStringLiteral("примечание"), LastMeta.get(), true));
  EXPECT_FALSE(FindTextInMetafile(QStringLiteral("нет такого"), LastMeta.get(), false));

  // A look at the first and the last page as a user would see them.
  for (Integer N : {Integer(1), Pages}) {
    std::unique_ptr<TMetafile> M(P->GetPage(N));
    ASSERT_FALSE(SavePagePng(M.get(), QDir::tempPath() + QStringLiteral("/kez-report-page-%1.png").arg(N)).isNull());
  }

  // The report is usable again: a second run gives the same pages.
  F.Log.clear();
  F.Q->First();
  F.R->Prepare();
  EXPECT_EQ(F.R->QRPrinter()->PageCount(), Pages);
  EXPECT_EQ(F.PageLogs(), Actual);
}

TEST(ReportRun, EmptyDataSetPrintsOnceOrNothing) {
  REQUIRE_TEST_DB();
  for (bool PrintIfEmpty : {true, false}) {
    TReportFixture F;
    F.Build();
    F.Q->Close();
    F.Q->SQL()->SetText(
        QStringLiteral("select 1 as id, 'x' as country, 'y' as city, 1 as qty, 1.0 as price, "
                       "1::bigint as big where false"));
    F.Q->Open();
    F.Memo->Lines()->Clear();
    F.R->SetPrintIfEmpty(PrintIfEmpty);
    F.R->Prepare();
    QStringList Names;
    for (const auto& E : F.Log) Names << E.second;
    if (PrintIfEmpty) {
      EXPECT_TRUE(Names.contains(QStringLiteral("TitleBand1")));
      EXPECT_EQ(Names.count(QStringLiteral("DetailBand1")), 1);
      EXPECT_TRUE(Names.contains(QStringLiteral("SummaryBand1")));
    } else {
      EXPECT_TRUE(Names.isEmpty()) << Names.join(u' ').toStdString();
      EXPECT_EQ(F.R->QRPrinter()->PageCount(), 0);
    }
  }
}

// A failing run shows its error through the application's exception display, returns normally, releases its
// printer and leaves the report usable.
TEST(ReportRun, ErrorInRunIsShownAndLeavesReportAvailable) {
  REQUIRE_TEST_DB();
  TReportFixture F;
  F.Build();
  QStringList Shown;
  Application->OnException = [&](TObject*, Exception* E) { Shown << E->Message(); };
  F.R->Bands()->DetailBand()->BeforePrint = [](TQRCustomBand*, bool&) {
    throw Exception(QStringLiteral("отказ при печати"));
  };
  EXPECT_NO_THROW(F.R->Prepare());
  EXPECT_EQ(Shown, QStringList({QStringLiteral("отказ при печати")}));
  EXPECT_TRUE(F.R->Available());
  EXPECT_EQ(F.R->QRPrinter(), nullptr);
  EXPECT_EQ(F.R->Units(), MM);
  F.R->Bands()->DetailBand()->BeforePrint = nullptr;
  F.R->Prepare();
  Application->OnException = nullptr;
  ASSERT_NE(F.R->QRPrinter(), nullptr);
  EXPECT_GT(F.R->QRPrinter()->PageCount(), 5);
}

QString RunTool(const QString& Program, const QStringList& Args) {
  QProcess P;
  P.start(Program, Args);
  if (!P.waitForFinished(60000) || P.exitCode() != 0) return QString();
  return QString::fromUtf8(P.readAllStandardOutput());
}

// Printing pages 2 to 3 straight to the platform printer (a PDF file here): the file is sound and holds exactly
// those pages.
TEST(ReportRun, PrintsAPageRangeToPdf) {
  REQUIRE_TEST_DB();
  TReportFixture F;
  F.Build();
  const QString Pdf = QDir::tempPath() + QStringLiteral("/kez-report-pages-2-3.pdf");
  QFile::remove(Pdf);
  Printer()->SetFileName(Pdf);
  F.R->PrinterSettings()->FirstPage = 2;
  F.R->PrinterSettings()->LastPage = 3;
  F.R->Print();
  Printer()->SetFileName(QString());
  EXPECT_EQ(F.R->PrinterSettings()->FirstPage, 0);
  ASSERT_TRUE(QFile::exists(Pdf));
  EXPECT_FALSE(RunTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), Pdf}).isEmpty());
  const QString Text = RunTool(QStringLiteral("pdftotext"), {Pdf, QStringLiteral("-")});
  EXPECT_TRUE(Text.contains(QStringLiteral("Страница 2")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Страница 3")));
  EXPECT_FALSE(Text.contains(QStringLiteral("Страница 1")));
  EXPECT_FALSE(Text.contains(QStringLiteral("Страница 4")));
  EXPECT_TRUE(Text.contains(QStringLiteral("Город 2")));
}

// Printed straight to the printer, the printer's progress window follows the records in steps of 5 %.
TEST(ReportRun, PrintsWithItsProgress) {
  REQUIRE_TEST_DB();
  TReportFixture F;
  F.Build();
  F.R->SetShowProgress(true);
  TProgramLanguage English(false);
  // After record 51 the printer's progress is 50 records of 500, 10 %; after record 57, 11 %: still shown as 10.
  std::vector<std::pair<Integer, String>> Shown;
  auto* Detail = dynamic_cast<TQRCustomBand*>(F.IdText->Parent());
  ASSERT_NE(Detail, nullptr);
  Detail->AfterPrint = [&](TQRCustomBand*, bool) {
    const Integer Id = F.Q->FieldByName(QStringLiteral("id"))->AsInteger();
    if (Id != 51 && Id != 57 && Id != 251) return;
    Application->ProcessMessages();
    for (Integer I = 0; I < Screen->FormCount(); ++I)
      if (auto* W = dynamic_cast<TQRProgressForm*>(Screen->Forms(I)))
        Shown.emplace_back(W->Gauge->Position(), W->Info->Caption());
  };
  const QString Pdf = QDir::tempPath() + QStringLiteral("/kez-report-progress.pdf");
  Printer()->SetFileName(Pdf);
  F.R->Print();
  Printer()->SetFileName(QString());
  EXPECT_TRUE(QFile::exists(Pdf));
  QFile::remove(Pdf);
  const std::vector<std::pair<Integer, String>> Want{{10, QStringLiteral("10%  Completed")},
                                                     {10, QStringLiteral("10%  Completed")},
                                                     {50, QStringLiteral("50%  Completed")}};
  EXPECT_EQ(Shown, Want);
}

}  // namespace

// With preview links on, every page of the run has its list of printed items, entry n for page n, and a second
// run starts the lists afresh.
TEST(ReportRun, PreviewLinksRecordEachPagesItems) {
  REQUIRE_TEST_DB();
  TReportFixture F;
  F.Build();
  F.R->UsePreviewLinks = true;
  F.IdText->SetName(QStringLiteral("IdText"));
  F.IdText->SetActiveInPreview(true);
  for (int Run = 0; Run < 2; ++Run) {
    F.Log.clear();
    F.R->Prepare();
    const Integer Pages = F.R->QRPrinter()->PageCount();
    TQRPageInfoList* L = F.R->PageLinkInfoList();
    ASSERT_EQ(L->pilist()->Count(), Pages + 1);
    EXPECT_EQ(L->getPageRec(0)->linkitems()->Count(), 0);
    EXPECT_EQ(L->getPageRec(Pages + 1), nullptr);
    Integer Items = 0, LastRecord = 0;
    for (Integer P = 1; P <= Pages; ++P) {
      TQRLinkPage* Page = L->getPageRec(P);
      for (Integer I = 0; I < Page->linkitems()->Count(); ++I) {
        TPageItemRec* It = Page->getItemRec(I);
        EXPECT_EQ(It->controlname, QStringLiteral("IdText"));
        EXPECT_EQ(It->controlclass, QStringLiteral("TQRDBText"));
        EXPECT_GT(It->recordnumber, LastRecord);
        LastRecord = It->recordnumber;
        EXPECT_EQ(It->textcontent, QString::number(It->recordnumber));
        ++Items;
      }
    }
    EXPECT_EQ(Items, 500);
    // Hit tests on page 2: inside an item finds it, its very edge does not.
    TQRLinkPage* Page2 = L->getPageRec(2);
    ASSERT_GT(Page2->linkitems()->Count(), 1);
    TPageItemRec* Second = Page2->getItemRec(1);
    const Integer Cx = Integer(Second->left + Second->width / 2), Cy = Integer(Second->top + Second->height / 2);
    EXPECT_EQ(Page2->HitTest(Cx, Cy), Second);
    EXPECT_EQ(Page2->FindItemByControlandRecord(QStringLiteral("IdText"), Second->recordnumber), Second);
    EXPECT_EQ(Page2->FindItemByControlandRecord(QStringLiteral("idtext"), Second->recordnumber), nullptr);
  }
}

TEST(ReportRun, PageItemListsHitTestAndInitialise) {
  TQRLinkPage Page;
  auto Add = [&](Double L, Double T, Double W, Double H, const char* Name) {
    auto* R = new TPageItemRec();
    R->left = L, R->top = T, R->width = W, R->height = H, R->controlname = QString::fromLatin1(Name);
    Page.addItemRec(R);
    return R;
  };
  TPageItemRec* A = Add(10, 10, 20, 20, "A");
  TPageItemRec* B = Add(15, 15, 20, 20, "B");
  EXPECT_EQ(Page.HitTest(10, 15), nullptr);  // on the left edge
  EXPECT_EQ(Page.HitTest(11, 11), A);
  EXPECT_EQ(Page.HitTest(20, 20), A);  // both hold it: the first added wins
  EXPECT_EQ(Page.HitTest(32, 32), B);
  EXPECT_EQ(Page.HitTest(35, 20), nullptr);

  TQRPageInfoList List;
  auto* Only = new TQRLinkPage();
  List.addPageRec(Only);
  List.Initialise();  // the last page stays alive: its holder frees it
  EXPECT_EQ(List.pilist()->Count(), 0);
  EXPECT_EQ(List.getPageRec(0), nullptr);
  Only->pagenumber = 3;
  delete Only;
}

// A picture placed on the report under the name BackImageControl gives is drawn behind every page, stretched
// over its own rectangle, and is not printed again as a control of its own.
TEST(ReportRun, BackgroundPictureOnEveryPage) {
  REQUIRE_TEST_DB();
  TReportFixture F;
  F.Build();
  auto* Back = new TQRImage(F.Owner.get());
  Back->SetName(QStringLiteral("Back"));
  Back->SetParent(F.R);
  Back->Size()->SetUnits(Native);
  Back->Size()->SetLeft(0);  // in the left margin, where no band paints over it
  Back->Size()->SetTop(400);
  Back->Size()->SetWidth(80);
  Back->Size()->SetHeight(200);
  TBitmap Red;
  Red.SetSize(4, 4);
  Red.Canvas()->Brush()->SetColor(clRed);
  Red.Canvas()->FillRect(TRect(0, 0, 4, 4));
  Back->Picture()->SetGraphic(&Red);
  F.R->SetBackImageControl(QStringLiteral("Back"));
  F.R->Prepare();
  TQRPrinter* P = F.R->QRPrinter();
  ASSERT_GT(P->PageCount(), 2);
  for (Integer N : {Integer(1), P->PageCount()}) {
    std::unique_ptr<TMetafile> M(P->GetPage(N));
    TBitmap Bmp;
    ASSERT_TRUE(PlayPage(M.get(), Bmp));
    // The middle of the picture's rectangle (4 mm, 50 mm from the page's corner) is red.
    const Integer X = Integer(M->Width() * 40.0 / 2100), Y = Integer(M->Height() * 500.0 / 2970);
    EXPECT_EQ(Bmp.Canvas()->Pixels(X, Y), clRed) << "page " << N;
  }
}

// Printed straight to the tests' PDF printer, a report on A5 across the sheet comes out on A5 sheets across, as
// many as the run made. Last in this program: the printer list is the print server's until the test ends.
TEST(ReportRun, PrintsStraightOnItsPaper) {
  REQUIRE_TEST_DB();
  const QByteArray OldServer = qgetenv("CUPS_SERVER");
  const bool HadServer = qEnvironmentVariableIsSet("CUPS_SERVER");
  REQUIRE_PRINT_SERVER();
  auto Restore = ScopeGuard([&] {
    if (HadServer)
      PrintServer::Use(OldServer);
    else
      qunsetenv("CUPS_SERVER");
    Printer()->Refresh();
  });
  Printer()->Refresh();
  const Integer Queue = Printer()->Printers()->IndexOf(QString::fromLatin1(PrintServer::Queue));
  ASSERT_GE(Queue, 0);
  Printer()->SetPrinterIndex(Queue);
  TReportFixture F;
  F.Build();
  F.R->PrinterSettings()->PrinterIndex = Queue;
  F.R->Page()->SetPaperSize(A5);
  F.R->Page()->SetOrientation(poLandscape);
  const QString Title = QStringLiteral("Выработка A5 %1").arg(QDateTime::currentMSecsSinceEpoch());
  F.R->SetReportTitle(Title);
  const int Before = PrintServer::LastJob();
  F.R->Print();
  const int Job = PrintServer::WaitJobAfter(Before, Title);
  ASSERT_NE(Job, 0) << "the job was not printed";
  const std::vector<PrintServer::TPage> Pages = PrintServer::ReadPdf(PrintServer::JobFile(Job));
  ASSERT_GT(Pages.size(), 2u);
  for (size_t I = 0; I < Pages.size(); ++I) {
    SCOPED_TRACE(I);
    EXPECT_NEAR(Pages[I].ShortMm(), 148, 1.0);
    EXPECT_NEAR(Pages[I].LongMm(), 210, 1.0);
    EXPECT_TRUE(Pages[I].Landscape());
  }
  EXPECT_TRUE(std::any_of(Pages.begin(), Pages.end(),
                          [](const PrintServer::TPage& P) { return P.Text.contains(QStringLiteral("Всего")); }));
}
