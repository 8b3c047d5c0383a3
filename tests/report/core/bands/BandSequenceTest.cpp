// Band printing and the data loop on small in-memory data: groups, nested groups, sub-details, events,
// cancelling, page limits, columns, forced pages, export-filter calls, word wrap and the page text search.
#include <gtest/gtest.h>

#include "framework/controls/Forms.h"
#include "framework/graphics/Metafile.h"
#include "report/core/QRLabels.h"
#include "report/core/QRSearch.h"
#include "report/core/VadidOro.h"
#include "tests/common/LayoutText.h"
#include "tests/common/TestDataSet.h"

namespace {

struct TSmallReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TTestDataSet* DS;
  TVadidOro* R;
  QStringList Log;

  explicit TSmallReport(std::initializer_list<std::pair<const char*, const char*>> Rows)
      : TSmallReport(std::vector<std::pair<const char*, const char*>>(Rows)) {}
  explicit TSmallReport(const std::vector<std::pair<const char*, const char*>>& Rows) {
    DS = new TTestDataSet(Owner.get());
    DS->SetName(QStringLiteral("Data"));
    DS->FieldDefs()->Add(QStringLiteral("g1"), ftWideString, 20);
    DS->FieldDefs()->Add(QStringLiteral("g2"), ftWideString, 20);
    for (const auto& [A, B] : Rows) DS->AddRow({Variant(QString::fromUtf8(A)), Variant(QString::fromUtf8(B))});
    DS->Open();
    R = new TVadidOro(Owner.get());
    R->SetDataSet(DS);
    R->SetShowProgress(false);
  }
  TQRCustomBand* Watch(TQRCustomBand* B, const String& Name) {
    B->SetName(Name);
    B->Size()->SetUnits(Native);
    B->Size()->SetHeight(50);
    B->AfterPrint = [this](TQRCustomBand* S, bool Printed) {
      if (Printed) Log << S->Name();
    };
    return B;
  }
  TQRCustomBand* Band(TQRBandType T, const char* Name) { return Watch(R->CreateBand(T), QString::fromLatin1(Name)); }
  TQRGroup* Group(const char* Name, const char* Expr, const char* FooterName) {
    auto* G = new TQRGroup(Owner.get());
    G->SetParent(R);
    Watch(G, QString::fromLatin1(Name));
    G->SetExpression(QString::fromLatin1(Expr));
    auto* F = static_cast<TQRBand*>(Band(rbGroupFooter, FooterName));
    G->SetFooterBand(F);
    return G;
  }
  String Run() {
    Log.clear();
    R->Prepare();
    return Log.join(u' ');
  }
};

// A report's bands and their controls take the report's font while they keep their parent's.
TEST(ReportBands, ControlsFollowTheReportsFont) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRBand* Band = R->CreateBand(rbTitle);
  auto* Label = new TQRLabel(&Owner);
  Label->SetParent(Band);
  R->Font()->SetName(QStringLiteral("DejaVu Serif"));
  R->Font()->SetSize(17);
  EXPECT_EQ(Band->Font()->Name(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(Label->Font()->Name(), QStringLiteral("DejaVu Serif"));
  EXPECT_EQ(Label->Font()->Size(), 17);
}

// A label that follows its report's font still follows it when the form's layout is read back, and a label of
// its own font keeps its own.
TEST(ReportBands, LabelsKeepTheirFontThroughALayout) {
  RegisterReportClasses();
  TForm Form(nullptr, 0);
  Form.SetName(QStringLiteral("Form1"));
  auto* R = new TVadidOro(&Form);
  R->SetName(QStringLiteral("Report1"));
  R->SetParent(&Form);
  R->Font()->SetName(QStringLiteral("DejaVu Serif"));
  R->Font()->SetSize(13);
  TQRBand* Band = R->CreateBand(rbTitle);
  Band->SetName(QStringLiteral("Title1"));
  auto* Follows = new TQRLabel(&Form);
  Follows->SetName(QStringLiteral("Follows"));
  Follows->SetParent(Band);
  auto* Own = new TQRLabel(&Form);
  Own->SetName(QStringLiteral("Own"));
  Own->SetParent(Band);
  Own->Font()->SetName(QStringLiteral("DejaVu Sans Mono"));
  Own->Font()->SetSize(8);
  const String Layout = LayoutText(&Form);
  TForm Copy(nullptr, 0);
  ReadLayoutText(Layout, &Copy);
  for (auto [Name, Font, Size] : {std::tuple{"Follows", "DejaVu Serif", 13}, std::tuple{"Own", "DejaVu Sans Mono", 8}}) {
    auto* L = dynamic_cast<TQRLabel*>(Copy.FindComponent(QString::fromLatin1(Name)));
    ASSERT_NE(L, nullptr) << Layout.toStdString();
    EXPECT_EQ(L->Font()->Name(), QString::fromLatin1(Font)) << Name;
    EXPECT_EQ(L->Font()->Size(), Size) << Name;
  }
}

TEST(ReportBands, GroupsChangeAndFootersSeeTheLastRecordOfTheirGroup) {
  TSmallReport S({{"A", "x"}, {"A", "x"}, {"B", "x"}});
  S.Band(rbDetail, "D");
  TQRGroup* G = S.Group("H", "g1", "F");
  QStringList FooterValues;
  G->FooterBand()->BeforePrint = [&](TQRCustomBand*, bool&) {
    FooterValues << S.DS->FieldByName(QStringLiteral("g1"))->AsString();
  };
  EXPECT_EQ(S.Run(), QStringLiteral("H D D F H D F"));
  EXPECT_EQ(FooterValues, QStringList({QStringLiteral("A"), QStringLiteral("B")}));
}

// A group changes when its expression's value does, whatever its kind.
TEST(ReportBands, GroupsChangeOnValuesOfEveryKind) {
  for (const char* Expr : {"g1", "IF(g1 = 'A', 1, 2)", "IF(g1 = 'A', 1.5, 2.5)", "g1 = 'A'"}) {
    SCOPED_TRACE(Expr);
    TSmallReport S({{"A", "x"}, {"A", "x"}, {"B", "x"}});
    S.Band(rbDetail, "D");
    S.Group("H", Expr, "F");
    EXPECT_EQ(S.Run(), QStringLiteral("H D D F H D F"));
  }
}

// A report on a form reads the form's other data sets by name in its expressions.
TEST(ReportBands, ExpressionsReadTheFormsDataSets) {
  TForm Form(nullptr, 0);
  auto* Prices = new TTestDataSet(&Form);
  Prices->SetName(QStringLiteral("Prices"));
  Prices->FieldDefs()->Add(QStringLiteral("name"), ftWideString, 20);
  Prices->AddRow({Variant(QStringLiteral("Болт М8"))});
  Prices->Open();
  auto* R = new TVadidOro(&Form);
  R->SetParent(&Form);
  R->SetShowProgress(false);
  TQRBand* Title = R->CreateBand(rbTitle);
  auto* E = new TQRExpr(&Form);
  E->SetParent(Title);
  E->SetExpression(QStringLiteral("'Деталь: ' + Prices.name"));
  R->Prepare();
  ASSERT_EQ(R->QRPrinter()->PageCount(), 1);
  std::unique_ptr<TMetafile> Page(R->QRPrinter()->GetPage(1));
  QStringList Texts;
  for (const TMetafileText& T : Page->Texts()) Texts << T.Text;
  EXPECT_TRUE(Texts.contains(QStringLiteral("Деталь: Болт М8"))) << Texts.join(u'|').toStdString();
}

TEST(ReportBands, OuterChangeRestartsInnerGroups) {
  TSmallReport S({{"RU", "X"}, {"BY", "X"}});
  S.Band(rbDetail, "D");
  S.Group("C", "g1", "CF");
  S.Group("T", "g2", "TF");
  EXPECT_EQ(S.Run(), QStringLiteral("C T D TF CF C T D TF CF"));
}

TEST(ReportBands, SubDetailBeforeOrAfterItsMaster) {
  for (bool Before : {false, true}) {
    TSmallReport S({{"a", "1"}, {"b", "2"}});
    S.Band(rbDetail, "D");
    auto* Sub = new TQRSubDetail(S.Owner.get());
    Sub->SetParent(S.R);
    S.Watch(Sub, QStringLiteral("Sub"));
    Sub->SetPrintBefore(Before);
    int Given = 0;
    Sub->SubController()->OnNeedData = [&](TObject*, bool& More) {
      More = Given % 2 == 0;
      ++Given;
    };
    EXPECT_EQ(S.Run(), Before ? QStringLiteral("Sub D Sub D") : QStringLiteral("D Sub D Sub")) << Before;
  }
}

TEST(ReportBands, PrintIfEmptyAndUserCancel) {
  TSmallReport S({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}});
  S.Band(rbTitle, "T");
  S.Band(rbDetail, "D")->AfterPrint = [&](TQRCustomBand* B, bool) {
    S.Log << B->Name();
    if (S.DS->FieldByName(QStringLiteral("g1"))->AsString() == QStringLiteral("2")) S.R->UserCancel = true;
  };
  S.Group("H", "g1", "F");
  S.Band(rbSummary, "Sum");
  // Cancelling by the user ends after the current record: the open group and the summary still print.
  EXPECT_EQ(S.Run(), QStringLiteral("T H D F H D F Sum"));
}

// An empty data set with PrintIfEmpty: a group without an expression frames the run as it frames a full one
// (its header before the detail band, its footer after), a group with an expression prints nothing.
TEST(ReportBands, EmptyRunIsFramedByGroupsWithoutExpression) {
  TSmallReport S(std::initializer_list<std::pair<const char*, const char*>>{});
  S.Band(rbTitle, "T");
  S.Band(rbDetail, "D");
  S.Group("All", "", "AllF");
  S.Group("H", "g1", "F");
  S.Band(rbSummary, "Sum");
  EXPECT_EQ(S.Run(), QStringLiteral("T All D AllF Sum"));
}

TEST(ReportBands, BeforePrintSuppressesTheBandButNotItsChild) {
  TSmallReport S({{"a", ""}});
  TQRCustomBand* D = S.Band(rbDetail, "D");
  D->SetHasChild(true);
  S.Watch(D->ChildBand(), QStringLiteral("Child"));
  QStringList After;
  D->BeforePrint = [](TQRCustomBand*, bool& Print) { Print = false; };
  D->AfterPrint = [&](TQRCustomBand* B, bool Printed) { After << B->Name() + (Printed ? "+" : "-"); };
  EXPECT_EQ(S.Run(), QStringLiteral("Child"));
  EXPECT_EQ(After, QStringList({QStringLiteral("D-")}));
}

// Pages of a report whose every detail fills most of a page.
TEST(ReportBands, ForcedPagesPageLimitAndColumns) {
  {
    TSmallReport S({{"A", ""}, {"A", ""}, {"B", ""}, {"C", ""}});
    S.Band(rbDetail, "D");
    TQRGroup* G = S.Group("H", "g1", "F");
    G->SetForceNewPage(true);
    S.Run();
    EXPECT_EQ(S.R->QRPrinter()->PageCount(), 3);  // a new page for B and C, none for the first group
  }
  {
    TSmallReport S({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}, {"6", ""}});
    S.Band(rbDetail, "D")->Size()->SetHeight(1500);
    S.R->SetPagesInPreview(2);
    S.Run();
    EXPECT_EQ(S.R->QRPrinter()->PageCount(), 3);  // stops once the printer passes page 2
  }
  {
    TSmallReport S({{"1", ""}, {"2", ""}, {"3", ""}, {"4", ""}, {"5", ""}});
    TQRCustomBand* D = S.Band(rbDetail, "D");
    D->Size()->SetHeight(1500);
    S.R->Page()->SetColumns(2);
    QStringList Columns;
    auto* E = new TQRExpr(S.Owner.get());
    E->SetParent(D);
    E->SetExpression(QStringLiteral("COLUMNNUMBER"));
    E->OnPrint = [&](TObject*, String& V) { Columns << V; };
    S.Run();
    EXPECT_EQ(Columns.join(u' '), QStringLiteral("1 2 1 2 1"));
    EXPECT_EQ(S.R->QRPrinter()->PageCount(), 3);
  }
}

// Bands that exactly fill the page's printable length: they all print on it, one more band (or one a unit higher,
// or the summary after them) starts the next page, a band one unit taller than the room left goes on, and no page
// is left empty.
TEST(ReportBands, BandsThatExactlyFillAPageStayOnIt) {
  struct TCase {
    int Rows;
    Extended Height;
    bool Summary;
    Integer Pages;
  };
  const TCase Cases[] = {{4, 500, false, 1}, {5, 500, false, 2}, {4, 501, false, 2}, {3, 666, false, 1},
                         {3, 667, false, 2}, {3, 500, true, 1},  {4, 500, true, 2},  {8, 500, false, 2},
                         {8, 500, true, 3}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(testing::Message() << C.Rows << " rows of " << C.Height << ", summary " << C.Summary);
    std::vector<std::pair<const char*, const char*>> Rows(size_t(C.Rows), {"x", ""});
    TSmallReport S(Rows);
    TQRPage* P = S.R->Page();
    P->SetUnits(Native);
    // A printable length of 2000 units: four bands of 500.
    P->SetBottomMargin(100);
    P->SetTopMargin(P->Length() - 2100);
    ASSERT_DOUBLE_EQ(P->Length() - P->TopMargin() - P->BottomMargin(), 2000);
    S.Band(rbDetail, "D")->Size()->SetHeight(C.Height);
    if (C.Summary) S.Band(rbSummary, "S");
    S.Run();
    EXPECT_EQ(S.R->QRPrinter()->PageCount(), C.Pages);
    EXPECT_EQ(S.Log.count(QStringLiteral("D")), C.Rows);
  }
}

// Records the calls a report run makes on its export filter.
class TRecordingFilter : public TQRExportFilter {
 public:
  QStringList Calls;
  void Start(Integer, Integer, TFont* F) override {
    TQRExportFilter::Start(0, 0, F);
    Calls << QStringLiteral("Start");
  }
  void Finish() override {
    Calls << QStringLiteral("Finish");
    TQRExportFilter::Finish();
  }
  void NewPage() override { Calls << QStringLiteral("NewPage"); }
  void EndPage() override { Calls << QStringLiteral("EndPage"); }
  void TextOutRec(const TExportInfoRec& E) override { Calls << QStringLiteral("Text:") + E.Text; }
};

TEST(ReportBands, ExportFilterCallOrder) {
  TSmallReport S({{"один", ""}, {"два", ""}});
  TQRCustomBand* D = S.Band(rbDetail, "D");
  auto* T = new TQRDBText(S.Owner.get());
  T->SetParent(D);
  T->SetDataSet(S.DS);
  T->SetDataField(QStringLiteral("g1"));
  TRecordingFilter F;
  S.R->ExportToFilter(&F);
  EXPECT_EQ(F.Calls.join(u' '), QStringLiteral("Start EndPage NewPage Text:один Text:два EndPage Finish"));
  EXPECT_FALSE(F.Active());
  EXPECT_TRUE(S.R->FinalPass());
  EXPECT_FALSE(S.R->Exporting());
}

TEST(ReportLabels, WordWrapCases) {
  TComponent Owner(nullptr);
  auto* R = new TVadidOro(&Owner);
  TQRCustomBand* B = R->CreateBand(rbDetail);
  auto* L = new TQRLabel(&Owner);
  L->SetParent(B);
  L->SetAutoSize(false);
  const Integer Two = R->TextWidth(L->Font(), QStringLiteral("alpha beta ")) + 2;
  L->SetWidth(Two);
  auto Lines = [&](const String& Caption) {
    L->SetCaption(Caption);
    QStringList Out;
    for (Integer I = 0; I < L->FormattedLines()->Count(); ++I) Out << L->FormattedLines()->Strings(I);
    return Out.join(u'|');
  };
  EXPECT_EQ(Lines(QStringLiteral("alpha beta gamma")), QStringLiteral("alpha beta|gamma"));
  L->SetWordWrap(false);
  EXPECT_EQ(Lines(QStringLiteral("alpha beta gamma")), QStringLiteral("alpha beta"));
  L->SetWordWrap(true);
  L->SetWidth(R->TextWidth(L->Font(), QStringLiteral("semi-fi")));
  EXPECT_EQ(Lines(QStringLiteral("semi-final")), QStringLiteral("semi-|final"));
  // A word wider than the control continues on the next lines instead of being dropped.
  L->SetWidth(R->TextWidth(L->Font(), QStringLiteral("abcdefghij")));
  const String Long = QStringLiteral("abcdefghijklmnopqrstuvwxyzabcd");
  const QStringList Parts = Lines(Long).split(u'|');
  EXPECT_GE(Parts.size(), 3);
  EXPECT_EQ(Parts.join(String()), Long);
  L->SetAutoSize(true);
  EXPECT_EQ(Lines(QStringLiteral("one\r\ntwo")), QStringLiteral("one|two"));
}

TEST(ReportSearch, TextRecordsOfAPage) {
  TMetafile M;
  M.SetWidth(200);
  M.SetHeight(100);
  {
    TMetafileCanvas C(&M, nullptr);
    C.TextOut(10, 10, QStringLiteral("Total Итого"));
    C.TextOut(10, 40, QStringLiteral("par"));
    C.TextOut(40, 40, QStringLiteral("tial"));
  }
  EXPECT_TRUE(FindTextInMetafile(QStringLiteral("total"), &M, false));
  EXPECT_FALSE(FindTextInMetafile(QStringLiteral("total"), &M, true));
  EXPECT_TRUE(FindTextInMetafile(QStringLiteral("итого"), &M, false));
  EXPECT_FALSE(FindTextInMetafile(QStringLiteral("partial"), &M, false));  // split over two records
  TMetafile Empty;
  Empty.SetWidth(10);
  Empty.SetHeight(10);
  {
    TMetafileCanvas C(&Empty, nullptr);
    C.Rectangle(0, 0, 5, 5);
  }
  EXPECT_FALSE(FindTextInMetafile(QStringLiteral("x"), &Empty, false));
}

}  // namespace
