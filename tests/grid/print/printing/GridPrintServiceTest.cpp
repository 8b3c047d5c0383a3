// The grid print service on a recording printer: page metrics and mapping, slicing columns and banding
// rows, the fit-to-pages scale, cell borders, texts before and after the grid, macros in headers, margins in
// the user's units, and jobs that fail half-way.
#include <gtest/gtest.h>

#include "grid/print/PrViewEh.h"
#include "tests/grid/print/printing/PrintTestSupport.h"

using namespace grid_print_test;

namespace {

// Rich text of N numbered lines.
String Lines(int N) {
  QStringList l;
  for (int i = 1; i <= N; ++i) l << QStringLiteral("Строка текста номер %1").arg(i);
  return l.join("\r\n");
}

TEST(GridPrintService, MetricsOnTheVirtualPageOfTheRecorder) {
  // The recorder with no printer installed answers the virtual A4 page at 600 dpi.
  TPrinterPreview rec;
  ASSERT_EQ(rec.Printers()->Count(), 0) << "the test machine has no printer";
  EXPECT_EQ(rec.PageWidth(), 4676);
  EXPECT_EQ(rec.PageHeight(), 6744);
  EXPECT_EQ(rec.FullPageWidth(), 4936);
  EXPECT_EQ(rec.FullPageHeight(), 7044);
  EXPECT_EQ(rec.PixelsPerInchX(), 600);
  EXPECT_EQ(rec.PixelsPerInchY(), 600);

  TTestGridPrintService s;
  s.Rows = {100};
  s.Cols = {100};
  s.PageHeader()->SetCenterText("Шапка");
  s.PageFooter()->SetCenterText("Подвал");
  s.PrintTo(&rec);
  EXPECT_EQ(s.PhysDataPrintRec(), TRect(290, 300, 4386, 6444));
  EXPECT_EQ(s.PenW(), 8);
  EXPECT_EQ(s.PrnPhysOffSetX(), 130);
  EXPECT_EQ(s.PrnPhysOffSetY(), 150);
  ASSERT_EQ(s.ColontitleRects.size(), 2u);
  EXPECT_EQ(s.ColontitleRects[0], TRect(290, 30, 4386, 300));     // header: 0.3" from the sheet's top
  EXPECT_EQ(s.ColontitleRects[1], TRect(290, 6444, 4386, 6714));  // footer: 0.3" from its bottom
  ASSERT_EQ(rec.MetafileCount(), 1);
  const String text = [&] {
    QStringList t;
    for (const TMetafileText& m : rec.Metafiles(0)->Texts()) t << m.Text;
    return t.join('|');
  }();
  EXPECT_TRUE(text.contains("Шапка")) << text.toStdString();
  EXPECT_TRUE(text.contains("Подвал"));
  EXPECT_TRUE(text.contains("R0C0"));
}

TEST(GridPrintService, ScaledPageBodyInLogicalUnits) {
  TPagePrinter p(4096, 6144);
  TTestGridPrintService s;
  NoMargins(&s);
  s.SetPrinterForTest(&p);
  p.BeginDoc();
  s.CalcPrinterMetrics();
  EXPECT_EQ(s.PhysDataPrintRec(), TRect(0, 0, 4096, 6144));
  s.SetPrintDataScale(50);
  s.InitPageData();
  EXPECT_EQ(s.LogDataPrintRec(), TRect(0, 0, 8192, 12288));
  // A logical rectangle lands on half its size in device pixels.
  TPoint pt(8192, 12288);
  LPtoDP(p.Canvas(), &pt, 1);
  EXPECT_EQ(pt, TPoint(4096, 6144));
  p.EndDoc();
}

struct TSliceCase {
  std::vector<Integer> Cols;
  std::vector<Integer> Starts;
};

TEST(GridPrintService, ColumnSlices) {
  const TSliceCase cases[] = {
      {{300, 300, 300}, {0, 2}},     // two columns share the first page
      {{300, 900, 300}, {0, 1, 2}},  // the over-wide column gets a page of its own
      {{900}, {0}},                  // ... and no empty page after it
      {{900, 300, 300}, {0, 1}},
      {{700, 1, 699}, {0, 1}},  // exactly full pages
      {{}, {0}},
  };
  for (const TSliceCase& c : cases) {
    TPagePrinter p(700, 1000);
    TTestGridPrintService s;
    NoMargins(&s);
    s.Cols = c.Cols;
    s.Rows = {100};
    s.PrintTo(&p);
    EXPECT_EQ(s.PageStartCols, c.Starts);
    EXPECT_EQ(s.PageCount(), Integer(c.Starts.size()));
    EXPECT_EQ(Integer(p.Pages.size()), s.PageCount());
  }
}

TEST(GridPrintService, RowBandsAfterTheTextBeforeTheGrid) {
  TPagePrinter p(1000, 1000);
  TTestGridPrintService s;
  NoMargins(&s);
  s.Cols = {500};
  s.Rows.assign(25, 100);
  // 250 units of text before the grid on the first page.
  auto text = [](TBaseGridPrintServiceEh*, Integer& OnPage, Integer& Full, bool& Processed) {
    OnPage = 250;
    Full = 250;
    Processed = true;
  };
  s.OnCalcLayoutDataBeforeGrid = text;
  s.OnPrintDataBeforeGrid = text;
  s.PrintTo(&p);
  EXPECT_EQ(s.PageStartRows, (std::vector<Integer>{0, 7, 17}));
  EXPECT_EQ(s.PageCount(), 3);
  ASSERT_EQ(p.Pages.size(), 3u);
  // The first band starts below the text, the others at the top.
  EXPECT_TRUE(p.PageText(0).startsWith("R0C0"));
  EXPECT_TRUE(p.PageText(1).startsWith("R7C0"));
  EXPECT_TRUE(p.PageText(2).startsWith("R17C0"));

  // A row taller than the page stays on its own page; it does not leave an empty page before it.
  TTestGridPrintService tall;
  NoMargins(&tall);
  tall.Cols = {500};
  tall.Rows = {1500, 100};
  tall.PrintTo(&p);
  EXPECT_EQ(tall.PageStartRows, (std::vector<Integer>{0, 1}));
}

struct TFitCase {
  std::vector<Integer> Rows;
  Integer PagesTall;
  Integer Scale;
};

TEST(GridPrintService, FitToPagesScale) {
  const TFitCase cases[] = {
      {{2000}, 1, 50},                           // twice the page: half size
      {{700, 700, 700}, 2, 71},                  // the proportional 95 % packs into 3 pages; lowered until 2 take it
      {{}, 1, 100},                              // no rows: nothing to shrink, no division by zero
      {{0, 0, 0}, 1, 100},                       // rows of no height
      {{500, 500}, 1, 100},                      // fits already: never above 100
      {{100000, 100000, 100000, 100000}, 1, 1},  // does not fit at 1 %: printed at 1 % on more pages
      {{2000}, 0, 50},                           // no pages asked for: one page
  };
  for (const TFitCase& c : cases) {
    TPagePrinter p(1000, 1000);
    TTestGridPrintService s;
    NoMargins(&s);
    s.CellTexts = false;
    s.Cols = {100};
    s.Rows = c.Rows;
    s.SetScalingMode(smFitToPagesEh);
    s.SetFitToPagesTall(c.PagesTall);
    s.SetFitToPagesWide(1);
    s.PrintTo(&p);
    EXPECT_EQ(s.PrintDataScale(), c.Scale) << c.Rows.size() << " rows";
    if (c.Scale > 1) {
      EXPECT_LE(s.RowsPageCount(), std::max(1, c.PagesTall));
    } else {
      EXPECT_GT(s.RowsPageCount(), c.PagesTall);
    }
  }
  // Width and height each get their scale; the smaller one wins.
  TPagePrinter p(1000, 1000);
  TTestGridPrintService s;
  NoMargins(&s);
  s.Cols = {1000, 1000, 1000, 1000};
  s.Rows = {100};
  s.SetScalingMode(smFitToPagesEh);
  s.SetFitToPagesWide(2);
  s.PrintTo(&p);
  EXPECT_EQ(s.PrintDataScale(), 50);
  EXPECT_EQ(s.ColsPageCount(), 2);
}

TEST(GridPrintService, PageCountWithTextPagesReachesTheHeader) {
  // A body of 1000 x 1000 under a header band of 300 pixels.
  TPagePrinter p(1000, 1300);
  TTestGridPrintService s;
  NoMargins(&s);
  s.PageMargins()->SetTop(Currency(0.5));
  s.PageMargins()->SetHeader(Currency(0));
  s.PageHeader()->SetLeftText("Стр. &[Page] из &[Pages]");
  s.Cols = {600, 600, 600};           // 3 column slices
  s.Rows.assign(10, 100);             // one page of rows: the text before the grid pushes them onto 2 bands
  s.SetTextBeforeContent(Lines(15));  // longer than one page: one extra page
  s.PrintTo(&p);
  EXPECT_EQ(s.ColsPageCount(), 3);
  EXPECT_EQ(s.RowsPageCount(), 2);
  EXPECT_EQ(s.ExtraPageCount(), 1);
  ASSERT_EQ(s.PageCount(), 7);
  ASSERT_EQ(p.Pages.size(), 7u);
  for (size_t i = 0; i < 7; ++i) {
    const String text = p.PageText(i);
    EXPECT_TRUE(text.contains(QStringLiteral("Стр. %1 из 7").arg(i + 1))) << i << ": " << text.toStdString();
  }
  // The text comes first, the grid follows it; every line once.
  EXPECT_TRUE(p.PageText(0).contains("номер 1"));
  const String all = p.PageText(0) + p.PageText(1);
  EXPECT_EQ(all.count("номер 15"), 1);
  EXPECT_TRUE(p.PageText(1).contains("R0C0"));
}

TEST(GridPrintService, TextAfterTheGridStartsBelowItAndIsCountedWhereItPrints) {
  TPagePrinter p(1000, 1000);
  TTestGridPrintService s;
  NoMargins(&s);
  s.Cols = {500};
  s.Rows.assign(19, 50);  // 950 of 1000 units: no line of the text after the grid fits below it
  s.SetTextAfterContent(Lines(3));
  s.PrintTo(&p);
  // Layout and printing agree: the page that the text needs is counted.
  EXPECT_EQ(s.PageCount(), Integer(p.Pages.size()));
  EXPECT_EQ(p.Pages.size(), 2u);
  EXPECT_TRUE(p.PageText(1).contains("номер 3"));
  EXPECT_TRUE(p.PageText(1).contains("номер 1")) << "the first line is not lost below the grid";
  EXPECT_FALSE(p.PageText(0).contains("номер"));

  // With room below the grid the text shares its page.
  TTestGridPrintService s2;
  NoMargins(&s2);
  s2.Cols = {500};
  s2.Rows.assign(2, 100);
  s2.SetTextAfterContent(Lines(3));
  s2.PrintTo(&p);
  EXPECT_EQ(s2.PageCount(), 1);
  EXPECT_EQ(p.Pages.size(), 1u);
  EXPECT_TRUE(p.PageText(0).contains("номер 3"));
}

TEST(GridPrintService, TinyPageBodyEndsTheTextBlock) {
  // A body lower than one line: each page takes a line, and the job ends.
  TPagePrinter p(1000, 20);
  TTestGridPrintService s;
  NoMargins(&s);
  s.Cols = {100};
  s.SetTextBeforeContent(Lines(3));
  s.PrintTo(&p);
  EXPECT_LE(p.Pages.size(), 4u);
  EXPECT_EQ(Integer(p.Pages.size()), s.PageCount());
}

TEST(GridPrintService, DarkerBorderCoversTheCorner) {
  TPagePrinter p(1000, 1000);
  TTestGridPrintService s;
  s.SetColorSchema(pcsFullColorEh);
  s.SetPrinterForTest(&p);
  p.BeginDoc();
  s.CalcPrinterMetrics();
  const Integer w = s.PenW();
  s.LogLines = true;
  struct TCase {
    TColor Bottom, Right;
    Integer BottomEnd, RightEnd;  // Q.X of the bottom line, Q.Y of the right line
  };
  const TCase cases[] = {
      {clBlack, clSilver, 200, 100 - w},  // black bottom runs the whole width
      {clSilver, clBlack, 200 - w, 100},  // black right runs the whole height
      {clBlack, clBlack, 200, 100},       // same colour: both whole
  };
  for (const TCase& c : cases) {
    s.Border = [&](Integer, Integer, TGridCellBorderTypeEh Side, TColor& Color) {
      Color = Side == cbtBottomEh ? c.Bottom : c.Right;
      return true;
    };
    s.Lines.clear();
    TRect r(0, 0, 200, 100);
    s.DrawCellBottomRightBorders(0, 0, TGridCellBorderSidesEh{cbtBottomEh, cbtRightEh}, r);
    ASSERT_EQ(s.Lines.size(), 2u);
    EXPECT_EQ(s.Lines[0].P, TPoint(0, 100 - w));
    EXPECT_EQ(s.Lines[0].Q.X, c.BottomEnd);
    EXPECT_EQ(s.Lines[1].P, TPoint(200 - w, 0));
    EXPECT_EQ(s.Lines[1].Q.Y, c.RightEnd);
    EXPECT_EQ(r, TRect(0, 0, 200 - w, 100 - w)) << "the content goes inside both borders";
  }
  // No border asked for: nothing drawn, nothing shrunk.
  s.Border = [](Integer, Integer, TGridCellBorderTypeEh, TColor&) { return false; };
  s.Lines.clear();
  TRect r(0, 0, 200, 100);
  s.DrawCellBottomRightBorders(0, 0, TGridCellBorderSidesEh{cbtBottomEh, cbtRightEh}, r);
  EXPECT_TRUE(s.Lines.empty());
  EXPECT_EQ(r, TRect(0, 0, 200, 100));
  p.EndDoc();
}

TEST(GridPrintService, HeaderRulesNarrowTheTextArea) {
  TPagePrinter p(1000, 1000);
  TTestGridPrintService s;
  s.SetPrinterForTest(&p);
  p.BeginDoc();
  s.CalcPrinterMetrics();
  TPageColontitleEh c;
  c.SetLineType(pcltDoubleLineEh);
  struct TProbe : TTestGridPrintService {
    using TBaseGridPrintServiceEh::DrawColontitleLines;
  };
  TRect r(0, 0, 1000, 300);
  static_cast<TProbe&>(s).DrawColontitleLines(&c, r, true);
  EXPECT_EQ(r.Bottom, 300 - 30 - 20);  // rules at 30 and 50 above the body
  TRect f(0, 700, 1000, 1000);
  c.SetLineType(pcltNonEh);
  static_cast<TProbe&>(s).DrawColontitleLines(&c, f, false);
  EXPECT_EQ(f, TRect(0, 700, 1000, 1000));
  p.EndDoc();
}

TEST(GridPrintService, MacrosAndVariables) {
  TPagePrinter p;
  TTestGridPrintService s;
  s.SetPrinterForTest(&p);
  // Page 2 of 5: "&[Page]" leaves "&[Pages]" alone.
  p.BeginDoc();
  p.NewPage();
  s.MacroValues[5] = "5";
  auto plain = [](const String& Rtf) {
    TRichTextDocument d;
    d.LoadText(Rtf);
    return d.PlainText();
  };
  EXPECT_EQ(plain(s.SubstituteMacros("Страница &[Page] из &[PAGES]")), "Страница 2 из 5");
  s.MacroValues[1] = s.MacroValues[2] = "";
  s.PageHeader()->SetLeftText("&[Date] / &[ShortDate]");
  TRichTextDocument d;
  p.EndDoc();
  // Dates come from InitMacroValues: the two date macros give the same text.
  TTestGridPrintService t;
  t.Cols = {100};
  t.Rows = {100};
  t.PageMargins()->SetLeft(Currency(0));
  t.PageMargins()->SetRight(Currency(0));
  t.PageHeader()->SetLeftText("&[Date]|&[ShortDate]");
  t.PrintTo(&p);
  EXPECT_TRUE(p.PageText(0, "").contains(DateToStr(Now()) + "|" + DateToStr(Now()))) << p.PageText(0).toStdString();
  EXPECT_TRUE(s.SubstituteMacros("").isEmpty());

  // Variables; a value that holds its own name is replaced once, not forever.
  s.SubstitutionVars()->CreateDynVar("Имя", Variant(String("Имя и Имя")));
  s.SubstitutionVars()->CreateDynVar("Год", Variant(2026));
  EXPECT_EQ(plain(s.SubstituteVars("Отчёт: Имя, Год")), "Отчёт: Имя и Имя, 2026");
  // The replacement keeps the formatting of what it replaces.
  const String bold = s.SubstituteVars("{\\rtf1\\ansi {\\b Год}}");
  EXPECT_TRUE(bold.contains("\\b")) << bold.toStdString();
  EXPECT_EQ(plain(bold), "2026");
}

TEST(GridPrintService, ColontitleTextsCarryTheirAlignment) {
  TPageColontitleEh c;
  c.SetLeftText("Слева");
  c.SetCenterText("{\\rtf1\\ansi По центру}");
  c.SetRightText("Справа");
  EXPECT_TRUE(c.LeftText().startsWith("{\\rtf"));
  EXPECT_TRUE(c.CenterText().contains("\\qc"));
  EXPECT_TRUE(c.RightText().contains("\\qr"));
  TPageColontitleEh copy;
  copy.Assign(&c);
  EXPECT_EQ(copy.CenterText(), c.CenterText());
  c.SetLeftText("");
  EXPECT_TRUE(c.LeftText().isEmpty());
  // Only its own class assigns.
  TPageMarginsEh m;
  EXPECT_THROW(copy.Assign(&m), Exception);
  EXPECT_THROW(m.Assign(&copy), Exception);
}

TEST(GridPrintService, MarginsInTheUsersUnits) {
  TPageMarginsEh m;
  ASSERT_TRUE(IsMetricMeasureSystemEh());
  EXPECT_EQ(m.CurRegionalMetricLeft(), Currency(1.778));
  EXPECT_EQ(m.CurRegionalMetricTop(), Currency(1.905));
  EXPECT_EQ(m.CurRegionalMetricHeader(), Currency(0.762));
  m.SetCurRegionalMetricLeft(Currency(2));
  EXPECT_EQ(m.Left(), Currency(0.7874));
  EXPECT_EQ(m.CurRegionalMetricLeft(), Currency(2)) << "the same centimetres read back";
  m.SetCurRegionalMetricRight(Currency(1.8));
  EXPECT_EQ(m.Right(), Currency(0.7087));
  SetMetricMeasureSystemEh(false);
  EXPECT_EQ(m.CurRegionalMetricTop(), Currency(0.75));
  m.SetCurRegionalMetricTop(Currency(1));
  EXPECT_EQ(m.Top(), Currency(1));
  SetMetricMeasureSystemEh(true);
}

TEST(GridPrintService, ZeroScaleFailsAndFreesThePrinter) {
  TPagePrinter p;
  TTestGridPrintService s;
  s.Cols = {100};
  s.Rows = {100};
  s.SetScale(0);
  try {
    s.PrintTo(&p);
    FAIL() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "procedure TBasePrintGridComponent.InitPageData - PrintParams.Scale can not be zero");
  }
  EXPECT_FALSE(p.Printing());
  s.SetScale(-50);
  EXPECT_THROW(s.PrintTo(&p), Exception);
  EXPECT_FALSE(p.Printing());
  s.SetScale(100);
  EXPECT_NO_THROW(s.PrintTo(&p));
  EXPECT_EQ(p.Pages.size(), 1u);
}

TEST(GridPrintService, EventsAroundPagesAndAStoppedJob) {
  TPagePrinter p(1000, 1000);
  TTestGridPrintService s;
  NoMargins(&s);
  s.Cols = {500};
  s.Rows.assign(30, 100);
  QStringList log;
  s.OnBeforePrint = [&](TObject*) { log << "BP"; };
  s.OnBeforePrintPage = [&](TObject*) { log << "BPP"; };
  s.OnBeforePrintPageContent = [&](TObject*) { log << "BPC"; };
  s.OnAfterPrintPageContent = [&](TObject*) { log << "APC"; };
  s.OnAfterPrintPage = [&](TObject*) { log << "APP"; };
  s.OnAfterPrint = [&](TObject*) { log << "AP"; };
  s.PrintTo(&p);
  EXPECT_EQ(log.join(' '), "BP BPP BPC APC APP BPP BPC APC APP BPP BPC APC APP AP");
  // Stopping the job after the first page prints no more pages and ends the job.
  s.OnAfterPrintPage = [&](TObject*) { p.Abort(); };
  s.OnAfterPrint = nullptr;
  EXPECT_NO_THROW(s.PrintTo(&p));
  EXPECT_FALSE(p.Printing());
}

}  // namespace

namespace {

TEST(VirtualPrinter, ForwardsToTheGlobalPrinterOfTheMoment) {
  TVirtualPrinter a, b;
  a.SetTitle("Ведомость");
  EXPECT_EQ(b.Title(), "Ведомость") << "the virtual printers share the framework printer";
  EXPECT_EQ(SharedVirtualPrinterEh()->Title(), "Ведомость");
  // A printer swapped in is what every virtual printer reflects at once.
  TPrinter own;
  own.SetTitle("Другой");
  own.SetOrientation(poLandscape);
  TPrinter* old = ::SetPrinter(&own);
  EXPECT_EQ(a.Title(), "Другой");
  EXPECT_EQ(a.Orientation(), poLandscape);
  EXPECT_EQ(a.PixelsPerInchX(), ::GetDeviceCaps(own.Handle(), LOGPIXELSX));
  EXPECT_EQ(a.FullPageWidth(), own.PageWidth() + 2 * ::GetDeviceCaps(own.Handle(), PHYSICALOFFSETX));
  // Its own failures pass through unchanged.
  EXPECT_THROW(a.NewPage(), EPrinter);
  ::SetPrinter(old);
  EXPECT_EQ(a.Title(), "Ведомость");
  a.SetTitle(String());
}

}  // namespace
