// What a printed page must never do to its reader: cut a figure that is wider than its field, split a grown detail
// line across a page break, or hide a wrapped text from the page search. Reports over PostgreSQL queries,
// run as a user's preview runs them; the pages are read back from their metafiles.
#include <gtest/gtest.h>

#include <QDir>
#include <memory>

#include "framework/ado/ADODB.h"
#include "framework/graphics/Metafile.h"
#include "framework/rtl/SysUtils.h"
#include "report/core/QREvaluator.h"
#include "report/core/grimgctrl.h"
#include "report/core/QRLabels.h"
#include "report/core/QRSearch.h"
#include "report/core/VadidOro.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/report/core/printables/PrintedReport.h"
#include "tests/support/TestDriver.h"

using PrintedTest::TReport;

namespace {

struct TPrinted {
  String Text;
  TRect Box;
};

// The text records of a page with the boxes they print in.
std::vector<TPrinted> PageTexts(TVadidOro* R, Integer Page) {
  std::vector<TPrinted> Out;
  std::unique_ptr<TMetafile> M(R->QRPrinter()->GetPage(Page));
  if (!M) return Out;
  EnumEnhMetaFile(M->Data(), [&](const TEnhMetaRecord& Rec) {
    TMetafileText T;
    if (!MetafileRecordText(Rec, T)) return true;
    auto I32 = [&](int O) { return Integer(*reinterpret_cast<const std::int32_t*>(Rec.Data + O)); };
    Out.push_back({T.Text, TRect(I32(8), I32(12), I32(16), I32(20))});
    return true;
  });
  return Out;
}

// A figure in a field too narrow for it prints whole on one line, ending at the field's right edge (its
// alignment's anchor): the data texts of numbers and dates and the expressions with a number. A text keeps its
// word wrap: a product's name runs on in further lines of its stretching field.
TEST(PrintedValues, FiguresPrintWholeWhereTextsWrap) {
  REQUIRE_TEST_DB();
  TReport X(QStringLiteral(
      "select 12449::int4 as brk, 1244912345.5::numeric(14, 2) as summa, 2147483647::int8 * 3 as big,"
      " 3.25::float8 as mass, date '2027-01-05' as day,"
      " 'Шкаф электротехнический ШЭ-600 «Север» ½ Ø40'::varchar(200) as name from generate_series(1, 2)"));
  TQRBand* Detail = X.Band(rbDetail, 45);
  struct TCase {
    const char* Name;
    TQRCustomLabel* Control;
    QStringList Printed;  // the texts it prints, in order
  };
  std::vector<TCase> Cases = {
      {"integer", X.Field(Detail, "brk", 0, 40), {QStringLiteral("12449")}},
      {"numeric under a mask", X.Field(Detail, "summa", 100, 60, "#0.00"), {QStringLiteral("1244912345,50")}},
      {"numeric", X.Field(Detail, "summa", 200, 60), {QStringLiteral("1244912345,5")}},
      {"64-bit integer", X.Field(Detail, "big", 300, 60), {QStringLiteral("6442450941")}},
      {"date", X.Field(Detail, "day", 400, 60), {QStringLiteral("05.01.2027")}},
      {"expression",
       X.Expr(Detail, QStringLiteral("brk*1000+mass"), 500, 40, "#0.00"),
       {QStringLiteral("12449003,25")}},
  };
  TQRBand* Summary = X.Band(rbSummary, 45);
  Cases.push_back({"sum", X.Expr(Summary, QStringLiteral("sum(brk)"), 0, 40), {QStringLiteral("24898")}});
  Cases.push_back({"system date",
                   [&] {
                     auto* S = X.Put<TQRSysData>(Summary, 100, 40);
                     S->SetData(qrsDate);
                     return S;
                   }(),
                   {DateToStr(Date())}});
  auto* Name = X.Field(Detail, "name", 1000, 400);
  Name->SetAlignment(taLeftJustify);
  Name->SetAutoStretch(true);
  X.R->Prepare();
  ASSERT_EQ(X.R->QRPrinter()->PageCount(), 1);
  const std::vector<TPrinted> Page = PageTexts(X.R, 1);
  QStringList All;
  for (const TPrinted& P : Page) All << P.Text;
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const Integer Right = X.R->QRPrinter()->XPos(C.Control->Size()->Left() + C.Control->Size()->Width() + 100);
    for (const QString& Want : C.Printed) {
      auto It = std::find_if(Page.begin(), Page.end(), [&](const TPrinted& P) { return P.Text == Want; });
      ASSERT_NE(It, Page.end()) << Want.toStdString() << " in " << All.join(u'|').toStdString();
      EXPECT_NEAR(It->Box.Right, Right, 3) << "anchored at the field's right edge";
      EXPECT_GT(It->Box.Width(), X.R->QRPrinter()->XSize(C.Control->Size()->Width())) << "wider than its field";
    }
  }
  // Each of the two names in lines one under another that join to the whole name.
  QStringList NameLines;
  const Integer NameLeft = X.R->QRPrinter()->XPos(1000 + 100);
  for (const TPrinted& P : Page)
    if (std::abs(P.Box.Left - NameLeft) <= 3) NameLines << P.Text;
  ASSERT_GE(NameLines.size(), 4) << NameLines.join(u'|').toStdString();
  EXPECT_EQ(NameLines.join(u' ').count(QStringLiteral("Шкаф электротехнический ШЭ-600 «Север» ½ Ø40")), 2)
      << NameLines.join(u'|').toStdString();
}

// A detail line that its stretching name makes three lines high moves whole to the next page when the page has
// room for one or two of its lines only: every line of a name prints on the page of the line's first.
TEST(PrintedValues, GrownDetailLineMovesWholeToTheNextPage) {
  REQUIRE_TEST_DB();
  TReport X(
      QStringLiteral("select g as n, ('Изделие номер ' || g || ' с очень длинным названием для переноса на "
                     "строки')::varchar(200) as name"
                     " from generate_series(1, 60) g order by g"));
  X.R->Page()->SetLength(1200);  // 100 + 100 margins: 1000 for bands
  TQRBand* Detail = X.Band(rbDetail, 45);
  X.Field(Detail, "n", 0, 80);
  auto* Name = X.Field(Detail, "name", 100, 350);
  Name->SetAlignment(taLeftJustify);
  Name->SetAutoStretch(true);
  X.R->Prepare();
  const Integer Pages = X.R->QRPrinter()->PageCount();
  ASSERT_GT(Pages, 3);
  const Integer NameLeft = X.R->QRPrinter()->XPos(100 + 100);
  std::map<Integer, std::vector<Integer>> PagesOfRow;  // row number: the page of each of its name's lines
  QStringList Wrapped;
  for (Integer P = 1; P <= Pages; ++P) {
    Integer Row = 0;
    for (const TPrinted& T : PageTexts(X.R, P)) {
      if (std::abs(T.Box.Left - NameLeft) <= 3) {
        if (T.Text.startsWith(QStringLiteral("Изделие номер "))) Row = T.Text.section(u' ', 2, 2).toInt();
        if (Row > 0) PagesOfRow[Row].push_back(P);
      }
    }
    // A page that starts with the rest of a name has no row number yet.
    Integer FirstLeft = 0;
    for (const TPrinted& T : PageTexts(X.R, P))
      if (std::abs(T.Box.Left - NameLeft) <= 3) {
        FirstLeft = 1;
        EXPECT_TRUE(T.Text.startsWith(QStringLiteral("Изделие номер ")))
            << "page " << P << " starts with " << T.Text.toStdString();
        break;
      }
    EXPECT_EQ(FirstLeft, 1) << "page " << P;
  }
  ASSERT_EQ(PagesOfRow.size(), 60u);
  for (const auto& [Row, Ps] : PagesOfRow) {
    EXPECT_GE(Ps.size(), 3u) << Row;
    EXPECT_EQ(Ps.front(), Ps.back()) << "row " << Row << " split across pages";
  }
}

// Stretching texts switched off (a data field and a fixed caption) print nothing and take no room: the rows fall
// on the pages exactly as they do without them, none moved on for the lines they would have had.
TEST(PrintedValues, DisabledStretchingTextTakesNoRoom) {
  REQUIRE_TEST_DB();
  auto Pages = [](bool WithDisabledName) {
    TReport X(
        QStringLiteral("select g as n, ('Изделие номер ' || g || ' с очень длинным названием для переноса на "
                       "строки')::varchar(200) as name"
                       " from generate_series(1, 150) g order by g"));
    X.R->Page()->SetLength(1200);
    TQRBand* Detail = X.Band(rbDetail, 45);
    X.Field(Detail, "n", 0, 80);
    if (WithDisabledName) {
      auto* Name = X.Field(Detail, "name", 100, 350);
      auto* Note = X.Put<TQRLabel>(Detail, 500, 350, taLeftJustify);
      Note->SetCaption(QStringLiteral("Примечание к строке, длинное, на несколько строк при переносе по словам"));
      for (TQRCustomLabel* L : {static_cast<TQRCustomLabel*>(Name), static_cast<TQRCustomLabel*>(Note)}) {
        L->SetAlignment(taLeftJustify);
        L->SetAutoStretch(true);
        L->SetWordWrap(true);
        L->SetEnabled(false);
      }
    }
    X.R->Prepare();
    std::vector<QStringList> Out;  // the texts of each page
    for (Integer P = 1; P <= X.R->QRPrinter()->PageCount(); ++P) {
      Out.emplace_back();
      for (const TPrinted& T : PageTexts(X.R, P)) Out.back() << T.Text;
    }
    return Out;
  };
  const std::vector<QStringList> Without = Pages(false);
  ASSERT_GT(Without.size(), 1u);
  const std::vector<QStringList> With = Pages(true);
  ASSERT_EQ(With.size(), Without.size());
  for (size_t P = 0; P < With.size(); ++P)
    EXPECT_EQ(With[P].join(u'|').toStdString(), Without[P].join(u'|').toStdString()) << "page " << P + 1;
}

// A new label shows its name until a caption is typed: renamed, a caption that is still its name follows it;
// a typed one stays.
template <class T>
void ExpectCaptionFollowsTheName() {
  std::unique_ptr<TComponent> Owner(new TComponent(nullptr));
  auto* L = new T(Owner.get());
  L->SetName(QStringLiteral("QRLabel1"));
  EXPECT_EQ(L->Caption(), QStringLiteral("QRLabel1"));
  L->SetName(QStringLiteral("LabelTotal"));
  EXPECT_EQ(L->Caption(), QStringLiteral("LabelTotal"));
  L->SetCaption(QStringLiteral("Итого за смену"));
  L->SetName(QStringLiteral("LabelShift"));
  EXPECT_EQ(L->Caption(), QStringLiteral("Итого за смену"));
}

TEST(PrintedValues, ACaptionFollowsTheNameUntilTyped) {
  ExpectCaptionFollowsTheName<TQRLabel>();
  ExpectCaptionFollowsTheName<TQRHTMLLabel>();
}

// The report's own data as a detail line and the summary print them: the record's number in each line, the
// page's number, the title, and the count of records with the text put before it.
TEST(PrintedValues, SystemDataOfTheRun) {
  REQUIRE_TEST_DB();
  TReport X(QStringLiteral("select g as n from generate_series(1, 3) g order by g"));
  X.R->SetReportTitle(QStringLiteral("Сводка по сменам"));
  TQRBand* Detail = X.Band(rbDetail, 45);
  TQRBand* Summary = X.Band(rbSummary, 45);
  struct TCase {
    TQRCustomBand* Band;
    Extended Left;  // each in a column of its own
    TQRSysDataType Data;
    const char* Text;
    QStringList Printed;
  } const Cases[] = {
      {Detail, 0, qrsDetailNo, "", {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}},
      {Detail, 200, qrsPageNumber, "стр. ", {QStringLiteral("стр. 1"), QStringLiteral("стр. 1"), QStringLiteral("стр. 1")}},
      {Summary, 600, qrsDetailCount, "Записей: ", {QStringLiteral("Записей: 3")}},
      {Summary, 800, qrsReportTitle, "", {QStringLiteral("Сводка по сменам")}},
  };
  for (const TCase& C : Cases) {
    auto* S = X.Put<TQRSysData>(C.Band, C.Left, 180, taLeftJustify);
    S->SetAutoSize(true);
    S->SetData(C.Data);
    S->SetText(QString::fromUtf8(C.Text));
  }
  X.R->Prepare();
  ASSERT_EQ(X.R->QRPrinter()->PageCount(), 1);
  const std::vector<TPrinted> Page = PageTexts(X.R, 1);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(int(C.Data));
    const Integer Left = X.R->QRPrinter()->XPos(C.Left + 100);
    QStringList Printed;
    for (const TPrinted& P : Page)
      if (std::abs(P.Box.Left - Left) <= 3) Printed << P.Text;
    EXPECT_EQ(Printed.join(u'|').toStdString(), C.Printed.join(u'|').toStdString());
  }
}

// An expression whose function raises prints the error's message as a text, wrapped in its stretching field, even
// after a figure (printed whole) in the line above; the next figure prints whole again.
class TPriceOf : public TQREvElementFunction {
 public:
  void Calculate(TQREvResult& Result) override {
    if (ArgList.size() != 1 || ArgList[0].Kind != resInt || ArgList[0].intResult <= 0)
      throw Exception(QStringLiteral("Нет цены изделия в справочнике цен"));
    Result = TQREvResult::Int(ArgList[0].intResult * 1000);
  }
};

TEST(PrintedValues, AnErrorAfterAFigurePrintsAsText) {
  REQUIRE_TEST_DB();
  RegisterExprFunctionOnce(&NewQREvElement<TPriceOf>, QStringLiteral("PRICEOF"),
                           QStringLiteral("PRICEOF(<X>)|The price of product X"), QStringLiteral("7N"), String());
  TReport X(QStringLiteral("select n from (values (1, 12449), (2, 0), (3, 7)) v(k, n) order by k"));
  TQRBand* Detail = X.Band(rbDetail, 45);
  TQRExpr* Price = X.Expr(Detail, QStringLiteral("PRICEOF(n)"), 100, 300);
  Price->SetAlignment(taLeftJustify);
  Price->SetAutoStretch(true);
  Price->SetWordWrap(true);
  X.R->Prepare();
  ASSERT_EQ(X.R->QRPrinter()->PageCount(), 1);
  const Integer Left = X.R->QRPrinter()->XPos(100 + 100);
  const Integer Width = X.R->QRPrinter()->XSize(300);
  QStringList Lines;
  std::vector<Integer> Widths;
  for (const TPrinted& T : PageTexts(X.R, 1))
    if (std::abs(T.Box.Left - Left) <= 3) {
      Lines << T.Text;
      Widths.push_back(T.Box.Width());
    }
  ASSERT_GE(Lines.size(), 4) << Lines.join(u'|').toStdString();
  EXPECT_EQ(Lines.first(), QStringLiteral("12449000"));
  EXPECT_EQ(Lines.last(), QStringLiteral("7000"));
  EXPECT_EQ(Lines.mid(1, Lines.size() - 2).join(u' '), QStringLiteral("Нет цены изделия в справочнике цен"))
      << Lines.join(u'|').toStdString();
  for (qsizetype I = 1; I + 1 < Lines.size(); ++I)
    EXPECT_LE(Widths[size_t(I)], Width + 3) << Lines[I].toStdString() << " wider than its field";
}

// The preview's search finds a text that its control wrapped, across its lines, in each alignment; lines of
// different controls stay apart.
TEST(PrintedValues, SearchFindsWrappedTexts) {
  REQUIRE_TEST_DB();
  const String Narrow = QStringLiteral("Крышка ЛП-");
  for (TAlignment A : {taLeftJustify, taRightJustify, taCenter}) {
    SCOPED_TRACE(int(A));
    TReport X(QStringLiteral(
        "select 'Крышка ЛП-200 усиленная'::varchar(100) as name, 'Стойка опорная'::varchar(100) as other"));
    TQRBand* Detail = X.Band(rbDetail, 45);
    auto* Name = X.Field(Detail, "name", 0, 0);
    Name->SetAlignment(A);
    Name->SetAutoStretch(true);
    Name->SetWidth(X.R->TextWidth(Name->Font(), Narrow) + 2);
    X.Field(Detail, "other", 600, 300);
    X.R->Prepare();
    std::unique_ptr<TMetafile> M(X.R->QRPrinter()->GetPage(1));
    QStringList Lines;
    for (const TMetafileText& T : M->Texts()) Lines << T.Text;
    ASSERT_TRUE(Lines.contains(QStringLiteral("Крышка ЛП-"))) << Lines.join(u'|').toStdString();
    EXPECT_TRUE(FindTextInMetafile(QStringLiteral("ЛП-200"), M.get(), true)) << Lines.join(u'|').toStdString();
    EXPECT_TRUE(FindTextInMetafile(QStringLiteral("крышка лп-200 усиленная"), M.get(), false));
    EXPECT_FALSE(FindTextInMetafile(QStringLiteral("крышка лп-200 усиленная"), M.get(), true));
    EXPECT_FALSE(FindTextInMetafile(QStringLiteral("усиленная Стойка"), M.get(), false));
  }
}

// Which text records the search takes for lines of one text: one directly under the other (left, right or
// centre aligned), not one on the same line, far below, or in another column.
TEST(PrintedValues, SearchJoinsOnlyTheLinesOfOneText) {
  struct TLine {
    Integer X, Row;  // Row: lines of text height below the first
    bool RightEdge;  // X is where the line ends
  };
  struct TCase {
    const char* Name;
    TLine First, Second;
    bool Found;
    const char* Break = "Крышка ЛП-";  // where the text breaks into its two lines
    const char* Rest = nullptr;        // the second line when not the rest of the text after Break
  } const Cases[] = {
      {"left aligned", {10, 0, false}, {10, 1, false}, true},
      {"right aligned", {300, 0, true}, {300, 1, true}, true},
      {"broken within a word", {10, 0, false}, {10, 1, false}, true, "Крышка ЛП-2"},
      // Blanks at the ends of the lines join as one blank, and none after a hyphen.
      {"blanks at both ends", {10, 0, false}, {10, 1, false}, true, "Крышка ЛП-200 ", " усиленная"},
      {"a blank after the hyphen", {10, 0, false}, {10, 1, false}, true, "Крышка ЛП- ", "200 усиленная"},
      {"same line", {10, 0, false}, {200, 0, false}, false},
      {"far below", {10, 0, false}, {10, 3, false}, false},
      {"another column", {10, 0, false}, {200, 1, false}, false},
      {"second line above", {10, 1, false}, {10, 0, false}, false},
  };
  const String Whole = QStringLiteral("Крышка ЛП-200 усиленная");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMetafile M;
    M.SetWidth(400);
    M.SetHeight(200);
    {
      TMetafileCanvas Canvas(&M, nullptr);
      Canvas.Font()->SetName(QStringLiteral("Arial"));
      Canvas.Font()->SetSize(10);
      const Integer H = Canvas.TextHeight(QStringLiteral("W"));
      auto Put = [&](const TLine& L, const String& Text) {
        Canvas.TextOut(L.RightEdge ? L.X - Canvas.TextWidth(Text) : L.X, 20 + L.Row * H, Text);
      };
      const String First = QString::fromUtf8(C.Break);
      Put(C.First, First);
      Put(C.Second, C.Rest ? QString::fromUtf8(C.Rest) : Whole.mid(First.size()));
    }
    EXPECT_EQ(FindTextInMetafile(QStringLiteral("ЛП-200"), &M, true), C.Found);
    EXPECT_EQ(FindTextInMetafile(Whole, &M, true), C.Found);
    EXPECT_TRUE(FindTextInMetafile(QStringLiteral("усиленная"), &M, true));
  }
}

}  // namespace
