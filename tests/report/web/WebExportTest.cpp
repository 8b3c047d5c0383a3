// The HTML export of a report over a query of the test database: a data document (pages of texts) and a
// web form with one of each web control, exported in single-file and multi-page mode, checked with
// python3's html.parser, node --check and Debian's chromium driven through its DevTools protocol
// (tests/data/report/web_driver.js), with frames loaded from a local HTTP server.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "framework/ado/ADODB.h"
#include "report/core/QRLabels.h"
#include "report/web/QRWebFilt.h"
#include "report/web/VUZazArizeriz.h"
#include "report/core/VadidOro.h"
#include "report/core/grimgctrl.h"
#include "tests/common/ReportParts.h"
#include "tests/common/TestDb.h"
#include "tests/common/TestEnv.h"
#include "tests/common/TestTools.h"

namespace {

using TestTools::RunTool;

// Report data and designer texts that would run script if they were taken as mark-up.
const QString Payload = QStringLiteral("<img src=x onerror=\"window.pwned=1\">'\"</script><script>window.pwned=2</script>");

// Builds a report from thirty generated query rows, exports it to HTML in a temporary folder, and
// judges the result as text, through command-line parsers and as a live page in the browser.
// TWebReport supplies the query and the two bands, and AddWebControls fills the title band for the
// web-form tests. ExportData writes data.htm, which the form's contframe loads, so the chromium
// test calls it before it drives the page. Browser steps run in order on one page and each starts
// from the state the previous ones left; Drive hands their values back under the step names.
QString Folder(const QString& Name) {
  const QString D = QDir::tempPath() + QStringLiteral("/kez-web-") + QString::number(QCoreApplication::applicationPid()) +
                    QStringLiteral("/") + Name;
  // Emptied before use, because files left by an earlier call would be taken for results:
  // MultiPageFiles takes its page count from the number of .html files it finds here.
  QDir(D).removeRecursively();
  QDir().mkpath(D);
  return D;
}

QString ReadUtf8(const QString& Path) {
  QFile F(Path);
  // A file that can't be opened reads as an empty string. Callers rely on that: the tests assert
  // that the text is not empty, and ExpectScriptsParse then finds no block and fails its count.
  if (!F.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(F.readAll());
}

// Problems python3's html.parser finds: unbalanced script and style blocks, and an unclosed document.
QString ParseProblems(const QString& Path) {
  // Only five tags go on the stack, so void elements such as img or br can't upset it. html.parser
  // ends a script at the first closing tag, even inside a string literal. If Payload stood raw in
  // a script, its own end tag would close the block, its second script would open and close, and
  // the real end tag would then meet head or body on the stack and be reported as unbalanced. The
  // utf-8-sig codec drops a byte order mark if there is one.
  const char* const Script = R"PY(
import sys, html.parser
class P(html.parser.HTMLParser):
    def __init__(s):
        super().__init__(); s.stack=[]; s.problems=[]
    def handle_starttag(s, t, a):
        if t in ("script","style","html","body","head"): s.stack.append(t)
    def handle_endtag(s, t):
        if t in ("script","style","html","body","head"):
            if not s.stack or s.stack[-1]!=t: s.problems.append("unbalanced </%s>" % t)
            else: s.stack.pop()
p=P(); p.feed(open(sys.argv[1], encoding="utf-8-sig").read()); p.close()
print(";".join(p.problems + (["unclosed %s" % x for x in p.stack])))
)PY";
  // With -c, the path that follows the program text arrives as sys.argv[1]. Trimming removes the
  // newline of print, so a page without problems compares equal to an empty QString.
  return RunTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(Script), Path}).trimmed();
}

// Every inline script block of the page, checked by node --check.
void ExpectScriptsParse(const QString& Path) {
  const QString Html = ReadUtf8(Path);
  // The lazy capture stops at the first closing tag, just as a browser does, so a string that ends
  // its script early leaves a truncated block for node to reject. Tags with a further attribute,
  // such as src, do not match.
  static const QRegularExpression Block(QStringLiteral("<script type=\"text/javascript\">\\s*\\n(.*?)</script>"),
                                        QRegularExpression::DotMatchesEverythingOption);
  int N = 0;
  for (auto It = Block.globalMatch(Html); It.hasNext(); ++N) {
    const QString Js = Path + QStringLiteral(".block%1.js").arg(N);
    QFile F(Js);
    // ASSERT leaves only this function, not the test that called it, so the caller goes on with
    // its remaining checks.
    ASSERT_TRUE(F.open(QIODevice::WriteOnly));
    F.write(It.next().captured(1).toUtf8());
    // Closed before node starts, so that the whole block is on disk and not partly in the buffer
    // of QFile.
    F.close();
    int Exit = 0;
    const QString Out = RunTool(QStringLiteral("node"), {QStringLiteral("--check"), Js}, &Exit);
    EXPECT_EQ(Exit, 0) << Out.toStdString();
  }
  // Without this a page with no matching block would pass, since the loop above would have checked
  // nothing.
  EXPECT_GT(N, 0) << Path.toStdString();
}

// Results is keyed by step name, so two steps of one run must not share a name.
struct TDriveResult {
  QStringList Errors;
  QJsonObject Results;
};

TDriveResult Drive(const QString& Dir, const QString& Page, const QJsonArray& Steps) {
  const QString StepsFile = Dir + QStringLiteral("/steps.json");
  QFile F(StepsFile);
  // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
  // returns a value. After a failure here or below the function still returns, and the caller's
  // comparisons fail on the missing results.
  EXPECT_TRUE(F.open(QIODevice::WriteOnly));
  F.write(QJsonDocument(Steps).toJson());
  F.close();
  const QString Out = RunTool(QStringLiteral("node"), {TestEnv::DataDir() + QStringLiteral("/report/web_driver.js"), Dir,
                                                   Page, StepsFile});
  // The driver's answer is the last line of its output; whatever was printed before it is ignored
  // here but shown in the failure messages. A last line that is not a JSON object parses to an
  // empty object, which the next check reports.
  const QString Last = Out.trimmed().section(QLatin1Char('\n'), -1);
  const QJsonObject O = QJsonDocument::fromJson(Last.toUtf8()).object();
  EXPECT_FALSE(O.isEmpty()) << Out.toStdString();
  EXPECT_FALSE(O.contains(QStringLiteral("fatal"))) << Out.toStdString();
  TDriveResult R;
  for (const auto& E : O.value(QStringLiteral("errors")).toArray()) R.Errors << E.toString();
  R.Results = O.value(QStringLiteral("results")).toObject();
  return R;
}

// The value of the last expression in Js becomes the result, so a step may run several statements
// and end with the thing to compare.
QJsonObject Step(const QString& Name, const QString& Js) { return {{QStringLiteral("name"), Name}, {QStringLiteral("js"), Js}}; }

// Waits (in the page) until an expression holds, then evaluates the value; polls a bounded number of times.
QJsonObject StepWhen(const QString& Name, const QString& Condition, const QString& Value) {
  // The condition is tried at once and then every 25 ms; n passes 200 after 201 waits, about five
  // seconds. Giving up also resolves with the value instead of rejecting, so a timeout shows only
  // as a wrong value in the test's own check. The two-argument arg fills both markers in one pass,
  // so a %1 inside Value would stay as it is.
  return Step(Name, QStringLiteral("new Promise(function(res){var n=0;(function poll(){if((%1)||n++>200){res(%2);}"
                                   "else{setTimeout(poll,25);}})();})")
                        .arg(Condition, Value));
}

// The raw pointers refer to components created with Owner as their owner and must not be used
// after this object is gone. The detail band prints one line of four texts for each query row.
struct TWebReport {
  std::unique_ptr<TComponent> Owner{new TComponent(nullptr)};
  TADOConnection* Conn = nullptr;
  TADOQuery* Q = nullptr;
  TVadidOro* R = nullptr;
  TQRBand* Title = nullptr;
  TQRBand* Detail = nullptr;

  template <class T>
  T* Put(TQRCustomBand* B, const QString& Name, int Left, int Top, int Width, int Height) {
    // Coordinates are in Native units, the same units the constructor gives to the page and both
    // bands.
    return PutPrintable<T>(Owner.get(), B, Native, Left, Top, Width, Height, Name);
  }

  // Rows of a department, a quarter and an amount (with decimals and negative values), and a note.
  static QString Sql() {
    // Static, so that the cross tab check can wrap the very same select in a subquery. The quote
    // in Payload is doubled to stay inside the SQL literal, and the doubled percent signs become
    // modulo operators only after arg has filled %1. Row g = 5 gives department 2, Q2, amount 5 *
    // 1.25 - 9 = -2.75 and Payload as its note. Since 3 and 4 have no common factor, any 12
    // successive rows meet each department and quarter pair once, so thirty rows leave no cell of
    // the cross tab empty.
    return QStringLiteral(
        "select 'Отдел ' || (g %% 3) as dept, 'Q' || (g %% 4 + 1) as quarter, round((g * 1.25 - 9)::numeric, 2) as "
        "amount, case when g = 5 then %1 else 'строка ' || g end as note from generate_series(1, 30) g order by g")
        .arg(QStringLiteral("'") + QString(Payload).replace(QLatin1Char('\''), QStringLiteral("''")) + QStringLiteral("'"))
        .replace(QStringLiteral("%%"), QStringLiteral("%"));
  }

  // TitleHeight must cover the lowest control on the title band. The web form passes 2600 because
  // idxframe ends at 2100 + 300 = 2400; the data document has nothing there and passes 100.
  explicit TWebReport(int TitleHeight) {
    Conn = TestDb::Connect(Owner.get());
    Q = new TADOQuery(Owner.get());
    Q->SetConnection(Conn);
    Q->SQL()->SetText(Sql());
    Q->Open();
    R = new TVadidOro(Owner.get());
    R->SetName(QStringLiteral("WebReport"));
    R->SetShowProgress(false);
    R->Page()->SetUnits(Native);
    R->SetDataSet(Q);
    Title = R->CreateBand(rbTitle);
    Title->SetName(QStringLiteral("TitleBand"));
    // Units are set before the height, so that the number is taken in the same units as the
    // controls placed on the band.
    Title->Size()->SetUnits(Native);
    Title->Size()->SetHeight(TitleHeight);
    Detail = R->CreateBand(rbDetail);
    Detail->SetName(QStringLiteral("DetailBand"));
    Detail->Size()->SetUnits(Native);
    Detail->Size()->SetHeight(150);
    int X = 0;
    for (const char* Field : {"dept", "quarter", "amount", "note"}) {
      // Each text is named after its field, and the exported elements take these names as IDs. The
      // cross tab, the index and the page 2 check look up dept, quarter and amount by them. Steps
      // of 450 with a width of 400 leave a gap of 50 between columns, and the last one ends at
      // 1750.
      auto* T = Put<TQRDBText>(Detail, QString::fromLatin1(Field), X, 10, 400, 60);
      T->SetDataSet(Q);
      T->SetDataField(QString::fromLatin1(Field));
      X += 450;
    }
  }
};

// The web form: one of each control on the title band (the report's first band).
void AddWebControls(TWebReport& T) {
  // Controls refer to each other by name, and the browser steps call page functions built from the
  // same names, such as btnNextClick for btnNext. Renaming a control means changing the properties
  // that name it and the steps in WebFormInChromium.
  TQRBand* B = T.Title;
  auto* Status = T.Put<TQRWebLabel>(B, QStringLiteral("lblStatus"), 0, 0, 600, 60);
  // This text lasts only until a control writes to the label, so the statusText step has to run
  // before any button is clicked.
  Status->SetCaption(Payload);
  auto* Cont = T.Put<TQRReportFrame>(B, QStringLiteral("contframe"), 0, 1400, 900, 600);
  Cont->AutoLoad = true;
  // A relative address: it resolves to the data.htm that ExportData writes into the folder of the
  // page.
  Cont->RequestURL = QStringLiteral("data.htm");
  T.Put<TQRReportFrame>(B, QStringLiteral("dispframe"), 1000, 1400, 900, 600);
  T.Put<TQRReportFrame>(B, QStringLiteral("idxframe"), 0, 2100, 900, 300);
  auto* Page = T.Put<TQRWebInput>(B, QStringLiteral("inpPage"), 0, 100, 200, 60);
  Page->InitialValue = Payload;
  T.Put<TQRWebInput>(B, QStringLiteral("inpSearch"), 250, 100, 200, 60);
  T.Put<TQRWebInput>(B, QStringLiteral("zoomInput"), 500, 100, 200, 60);
  // Makes lblStatus the page label of each button, which is where the steps read texts such as
  // "Page 2". The button is returned so that single ones can be given more settings.
  auto Button = [&](const char* Name, TQRButtonAction A, int X, int Y) {
    auto* Bt = T.Put<TQRWebButton>(B, QString::fromLatin1(Name), X, Y, 200, 60);
    Bt->SetCaption(QString::fromLatin1(Name));
    Bt->ButtonAction = A;
    Bt->SetWebPageLabel(QStringLiteral("lblStatus"));
    return Bt;
  };
  Button("btnFirst", first, 0, 200);
  Button("btnPrev", prev, 250, 200);
  auto* Next = Button("btnNext", next, 500, 200);
  // The hint, the status message, the input value, a list item, the finder message and the cross
  // tab title take Payload through different places of the page and its script, each with its own
  // escaping needs.
  Next->SetHint(Payload);
  Next->SetWebStatusLabel(QStringLiteral("lblStatus"));
  Next->WebStatusMessage = Payload;
  Button("btnLast", last, 750, 200);
  auto* Echo = Button("btnEcho", testEcho, 1000, 200);
  Echo->SetDisplayControl(QStringLiteral("dispframe"));
  // Buttons with the null action get their work from the control that names them further down:
  // btnGo from the page select, btnExtract from the extractor, btnSearch from the finder, btnIndex
  // from the index, btnXtab from the cross tab, tabA and tabB from the tabs.
  Button("btnGo", null, 1250, 200);
  Button("btnExtract", null, 1500, 200);
  Button("btnSearch", null, 0, 300);
  Button("btnIndex", null, 250, 300);
  Button("btnXtab", null, 500, 300);
  Button("tabA", null, 750, 300);
  Button("tabB", null, 1000, 300);
  auto* Zoom = Button("btnZoom", zoom, 1250, 300);
  Zoom->SetDisplayControl(QStringLiteral("dispframe"));
  Zoom->SetWebInputName(QStringLiteral("zoomInput"));

  auto* Menu = T.Put<TQRWebMenu>(B, QStringLiteral("mnuMain"), 0, 400, 300, 60);
  Menu->SetCaption(QStringLiteral("Меню"));
  auto* Opt = T.Put<TQRWebMenuOption>(B, QStringLiteral("optNext"), 0, 460, 300, 60);
  Opt->SetCaption(QStringLiteral("Дальше"));
  // Ties the option to the menu: the steps expect a click on the menu to show it and a click on
  // the option to hide it again.
  Opt->SetParentMenu(QStringLiteral("mnuMain"));
  Opt->ButtonAction = next;
  Opt->SetWebPageLabel(QStringLiteral("lblStatus"));

  auto* List = T.Put<TQRWebDropList>(B, QStringLiteral("dlVar"), 400, 400, 300, 60);
  List->SetCaption(QStringLiteral("Select"));
  List->Items()->Add(QStringLiteral("amount"));
  // Items count from 0, so this one is element dlVari1 and the argument 1 of dlVarItemClick in the
  // dropList step.
  List->Items()->Add(Payload);
  auto* Drop = T.Put<TQRDropDown>(B, QStringLiteral("ddInfo"), 800, 400, 300, 60);
  Drop->SetCaption(QStringLiteral("Сведения"));
  Drop->HTMLOpen = QStringLiteral("Свернуть");
  Drop->HTMLClosed = QStringLiteral("Сведения");
  // Counted in the pixels of the page, not in Native units: the dropDown step expects cbText,
  // which lies lower on the band, to move down by exactly 40 and back.
  Drop->DropHeight = 40;
  auto* Clock = T.Put<TQRWebData>(B, QStringLiteral("wdTime"), 1200, 400, 300, 60);
  Clock->DataType = wTimehhmm;

  auto* CText = T.Put<TQRWebCheckBox>(B, QStringLiteral("cbText"), 0, 550, 300, 60);
  CText->CheckBoxStyle = cbText;
  // The two boxes start in opposite states: the step clicks this one once and expects it checked
  // with the text "да", while cbHtml is never clicked and must already be checked when the page
  // loads.
  CText->SetChecked(false);
  CText->UncheckedText = QStringLiteral("нет");
  CText->CheckedText = QStringLiteral("да");
  auto* CHtml = T.Put<TQRWebCheckBox>(B, QStringLiteral("cbHtml"), 400, 550, 300, 60);
  CHtml->CheckBoxStyle = cbHtml;
  CHtml->SetChecked(true);
  CHtml->UncheckedText = QStringLiteral("Слово целиком");
  T.Put<TQRWebCanvas>(B, QStringLiteral("cnvDraw"), 800, 550, 300, 100);

  auto* Tabs = T.Put<TQRWebTabs>(B, QStringLiteral("tabsMain"), 1200, 550, 100, 60);
  // The names are separated by a comma and a blank, and both have to be found: the tabs step
  // expects tabB in the selected colour and tabA in the unselected one.
  Tabs->SetTabButtons(QStringLiteral("tabA, tabB"));
  Tabs->SetSelectedColor(QStringLiteral("#00FF00"));

  auto* Fold = T.Put<TQRWebSplitter>(B, QStringLiteral("spFold"), 0, 700, 1900, 40);
  // The frames lie below this bar, so folding has something to pull up; the fold step follows the
  // top of contframe.
  Fold->ActionMode = click;
  Fold->SplitterText = QStringLiteral("Свернуть");
  Fold->TextClosed = QStringLiteral("Развернуть");
  // Stands in the gap between contframe, which ends at 900, and dispframe, which starts at 1000,
  // and is a little taller than both. Moving it sideways therefore changes the width of contframe.
  auto* Drag = T.Put<TQRWebSplitter>(B, QStringLiteral("spDrag"), 920, 1380, 60, 640);
  Drag->ActionMode = drag;
  Drag->Direction = LeftRight;

  auto* Finder = T.Put<TQRWebFinder>(B, QStringLiteral("finder"), 1500, 550, 100, 60);
  Finder->SetTargetFrame(QStringLiteral("contframe"));
  Finder->SetSearchButton(QStringLiteral("btnSearch"));
  Finder->SetSearchInput(QStringLiteral("inpSearch"));
  Finder->SetSearchLabel(QStringLiteral("lblStatus"));
  Finder->NoTextErrorMsg = Payload;
  auto* Index = T.Put<TQRWebIndex>(B, QStringLiteral("index"), 1650, 550, 100, 60);
  Index->SetContentFrame(QStringLiteral("contframe"));
  Index->SetIndexFrame(QStringLiteral("idxframe"));
  Index->SetIndexButton(QStringLiteral("btnIndex"));
  // Names the text on the detail band of the data document, not a control of this form.
  Index->IndexControl = QStringLiteral("quarter");
  auto* Extract = T.Put<TQRWebPageExtractor>(B, QStringLiteral("extractor"), 1500, 650, 100, 60);
  Extract->SetContentFrame(QStringLiteral("contframe"));
  Extract->SetDisplayFrame(QStringLiteral("dispframe"));
  // The page select below uses the same input, so each step that reads a page number from it sets
  // the number first.
  Extract->SetPageInput(QStringLiteral("inpPage"));
  Extract->SetSelectButton(QStringLiteral("btnExtract"));
  Extract->SetPageLabel(QStringLiteral("lblStatus"));
  auto* Select = T.Put<TQRWebPageSelect>(B, QStringLiteral("pageSelect"), 1650, 650, 100, 60);
  Select->SetPageButton(QStringLiteral("btnGo"));
  Select->SetPageInput(QStringLiteral("inpPage"));
  Select->SetWebPageLabel(QStringLiteral("lblStatus"));
  auto* Xtab = T.Put<TQRWebCrossTab>(B, QStringLiteral("xtab"), 1800, 650, 100, 60);
  Xtab->SetContentFrame(QStringLiteral("contframe"));
  Xtab->SetDisplayFrame(QStringLiteral("dispframe"));
  Xtab->SetXTabButton(QStringLiteral("btnXtab"));
  Xtab->RowField = QStringLiteral("dept");
  Xtab->ColumnField = QStringLiteral("quarter");
  Xtab->DataVariable = QStringLiteral("amount");
  Xtab->XTabTitle = Payload;
  // Both totals are needed, because the check against the database also looks up the keys with
  // "Total" in either place and in both.
  Xtab->DoRowTotals = Xtab->DoColumnTotals = true;

  auto* Html = T.Put<TQRHTMLLabel>(B, QStringLiteral("htmlNote"), 0, 800, 800, 60);
  // Unlike a plain label's caption, this one is written as mark-up: the boldNote step finds the
  // element by the ID given here.
  Html->SetCaption(QStringLiteral("<b id=\"boldNote\">Жирный</b> текст"));
  // Written raw, the quote would end the attribute value and turn the rest into an event handler.
  Html->SetLinkText(QStringLiteral("#x\" onmouseover=\"window.pwned=3"));
  auto* Rule = T.Put<TQRHRule>(B, QStringLiteral("rule"), 0, 900, 1500, 20);
  Rule->Pen()->SetWidth(2);
  auto* Pic = T.Put<TQRGrImage>(B, QStringLiteral("logo"), 0, 1000, 400, 300);
  TBitmap Bmp;
  // Deliberately not the size of the 400 by 300 control: the test expects the exported file to
  // keep 120 by 80 although the control stretches the picture.
  Bmp.SetSize(120, 80);
  Bmp.Canvas()->Brush()->SetColor(TColor(0x00A0FF));
  Bmp.Canvas()->FillRect(TRect(0, 0, 120, 80));
  Pic->Picture()->SetGraphic(&Bmp);
  Pic->SetStretch(true);
}

void ExportData(const QString& Dir) {
  TWebReport Data(100);
  TQRGHTMLDocumentFilter F(Dir + QStringLiteral("/data.htm"));
  Data.R->ExportToFilter(&F);
}

}  // namespace

// The data document: texts escaped, Cyrillic intact, page markers, band elements, no script when the
// report is not exported as a web form.
TEST(HtmlExport, DataDocumentWithoutScripts) {
  REQUIRE_TEST_DB();
  const QString Dir = Folder(QStringLiteral("data"));
  ExportData(Dir);
  const QString Html = ReadUtf8(Dir + QStringLiteral("/data.htm"));
  // Has to stop the test, since the checks for absent texts below would all pass on an empty page.
  ASSERT_FALSE(Html.isEmpty());
  EXPECT_TRUE(Html.contains(QStringLiteral("charset=utf-8")));
  // Covers the exporter's own script and the one in Payload, which reaches the page through the
  // note of row 5.
  EXPECT_FALSE(Html.contains(QStringLiteral("<script")));
  EXPECT_FALSE(Html.contains(QStringLiteral("<style>")));
  EXPECT_TRUE(Html.contains(QStringLiteral("onload=\"formLoaded()\"")));
  EXPECT_FALSE(Html.contains(QStringLiteral("<img src=x")));
  // Blanks in texts are written as non-breaking spaces, so a search for the plain text with a
  // normal blank would fail.
  EXPECT_TRUE(Html.contains(QStringLiteral("Отдел&nbsp;1")));
  EXPECT_TRUE(Html.contains(QStringLiteral("class=\"pagemarker\"")));
  EXPECT_TRUE(Html.contains(QStringLiteral("ID=\"page2\"")));
  EXPECT_TRUE(Html.contains(QStringLiteral("class=\"qrband\"")));
  EXPECT_FALSE(Html.contains(QStringLiteral("!xx!")));
  EXPECT_EQ(ParseProblems(Dir + QStringLiteral("/data.htm")), QString());
  // Element IDs repeat by design (a text's ID is the name of the control that printed it); nothing else is
  // an error.
  const QString Lint = RunTool(QStringLiteral("xmllint"), {QStringLiteral("--html"), QStringLiteral("--noout"),
                                                         Dir + QStringLiteral("/data.htm")});
  QStringList Errors;
  for (const QString& L : Lint.split(QLatin1Char('\n')))
    if (L.contains(QStringLiteral("error")) && !L.contains(QStringLiteral("already defined"))) Errors << L;
  EXPECT_TRUE(Errors.isEmpty())
      << Errors.join(QLatin1Char('\n')).toStdString();
}

// The web form in one file, driven in chromium: every control works, nothing the payload carries runs, and
// the cross tab's sums equal the SQL sums over the same rows.
TEST(HtmlExport, WebFormInChromium) {
  REQUIRE_TEST_DB();
  const QString Dir = Folder(QStringLiteral("form"));
  ExportData(Dir);
  QFile::copy(TestEnv::DataDir() + QStringLiteral("/report/qrhilitor.js"), Dir + QStringLiteral("/qrhilitor.js"));
  TWebReport T(2600);
  AddWebControls(T);
  {
    // The block ends the filter's life before the page is read below, so nothing it may still hold
    // back can be missing from the file.
    TQRGHTMLDocumentFilter F(Dir + QStringLiteral("/app.htm"));
    T.R->ExportWebForm(&F);
  }
  const QString Page = Dir + QStringLiteral("/app.htm");
  const QString Html = ReadUtf8(Page);
  ASSERT_FALSE(Html.isEmpty());
  EXPECT_EQ(ParseProblems(Page), QString());
  ExpectScriptsParse(Page);
  // The picture is a real JPEG of the picture's own size.
  QImage Logo(Dir + QStringLiteral("/logo.jpg"), "JPEG");
  ASSERT_FALSE(Logo.isNull());
  EXPECT_EQ(Logo.size(), QSize(120, 80));
  // A checked HTML check box is written checked.
  EXPECT_TRUE(Html.contains(QStringLiteral("<INPUT ID=\"cbHtml\" type=\"checkbox\" checked")));

  // The order of the steps counts. The untouched texts are read first, next leaves "Page 2" for
  // nextStatus, and pwnedAtEnd comes last so that it covers the handlers of all the steps before
  // it.
  QJsonArray Steps;
  // The frame loads on its own after the page, and the extract, finder, index and cross tab steps
  // work on its content, so the run waits for it here.
  Steps << StepWhen(QStringLiteral("frameLoaded"),
                    QStringLiteral("document.getElementById('contframe').getElementsByTagName('div').length>0"),
                    QStringLiteral("document.getElementById('contframe').getElementsByTagName('div').length"))
        << Step(QStringLiteral("pwnedOnLoad"), QStringLiteral("String(window.pwned)"))
        << Step(QStringLiteral("statusText"), QStringLiteral("getText('lblStatus')"))
        << Step(QStringLiteral("inputValue"), QStringLiteral("getInputValue('inpPage')"))
        << Step(QStringLiteral("boldNote"), QStringLiteral("document.getElementById('boldNote').textContent"))
        << Step(QStringLiteral("next"), QStringLiteral("btnNextClick();Math.abs(window.scrollY-document.getElementById("
                                                       "'page2').offsetTop)<=1"))
        << Step(QStringLiteral("nextStatus"), QStringLiteral("getText('lblStatus')"))
        << Step(QStringLiteral("hover"), QStringLiteral("btnNextMouseEnter();var h=document.getElementById('hintbox');"
                                                        "h.style.visibility+'|'+h.textContent"))
        << Step(QStringLiteral("menu"), QStringLiteral("mnuMainClick();document.getElementById('optNext').style."
                                                       "visibility"))
        << Step(QStringLiteral("menuOption"), QStringLiteral("btnFirstClick();optNextClick();[getText('lblStatus'),"
                                                             "document.getElementById('optNext').style.visibility]."
                                                             "join('|')"))
        << Step(QStringLiteral("dropList"), QStringLiteral("dlVarClick();var v=document.getElementById('dlVari1').style."
                                                           "visibility;dlVarItemClick(1);v+'|'+getText('dlVar')"))
        << Step(QStringLiteral("dropDown"), QStringLiteral("var e=document.getElementById('cbText');var t0=e.style.top;"
                                                           "ddInfoClick();var t1=e.style.top;ddInfoClick();"
                                                           "[t0,t1,e.style.top].join('|')"))
        << Step(QStringLiteral("checkText"), QStringLiteral("cbTextClick();document.getElementById('cbText')."
                                                            "getAttribute('data-checked')+'|'+getText('cbText')"))
        << Step(QStringLiteral("checkHtml"), QStringLiteral("document.getElementById('cbHtml').checked"))
        << Step(QStringLiteral("clock"), QStringLiteral("/^\\d{1,2}:\\d\\d$/.test(getText('wdTime'))"))
        << Step(QStringLiteral("tabs"), QStringLiteral("tabBTClick();document.getElementById('tabB').style."
                                                       "backgroundColor+'|'+document.getElementById('tabA').style."
                                                       "backgroundColor"))
        << Step(QStringLiteral("fold"), QStringLiteral("var f=document.getElementById('contframe');var a=f.style.top;"
                                                       "spFoldClick();var b=f.style.top;var s=getText('spFold');"
                                                       "spFoldClick();[a,b,s,f.style.top,getText('spFold')].join('|')"))
        << Step(QStringLiteral("drag"), QStringLiteral(
                                            "var s=document.getElementById('spDrag');var l0=parseInt(s.style.left);"
                                            "var w0=parseInt(document.getElementById('contframe').style.width);"
                                            "var r=s.getBoundingClientRect();"
                                            "s.dispatchEvent(new MouseEvent('mousedown',{clientX:r.left+2,clientY:r."
                                            "top+5,bubbles:true}));"
                                            "document.dispatchEvent(new MouseEvent('mousemove',{clientX:r.left+42,"
                                            "clientY:r.top+5,bubbles:true}));"
                                            "s.dispatchEvent(new MouseEvent('mouseup',{bubbles:true}));"
                                            "[parseInt(s.style.left)-l0,parseInt(document.getElementById('contframe')"
                                            ".style.width)-w0].join('|')"))
        << Step(QStringLiteral("pageSelect"), QStringLiteral("Target_num_pages=0;Target_Control='contframe';"
                                                             "setInputValue('inpPage','2');btnGoClick();"
                                                             "getText('lblStatus')"))
        << Step(QStringLiteral("extract"), QStringLiteral("Target_num_pages=0;setInputValue('inpPage','2');"
                                                          "btnExtractClick();var d=document.getElementById('dispframe')"
                                                          ".getElementsByTagName('div');d.length+'|'+getText('lblStatus')"))
        << Step(QStringLiteral("extractLast"), QStringLiteral("setInputValue('inpPage','99');btnExtractClick();"
                                                              "document.getElementById('dispframe').getElementsByTagName"
                                                              "('div').length>0"))
        << Step(QStringLiteral("echo"), QStringLiteral("btnEchoClick();getText('dispframe').indexOf('btnEcho was "
                                                       "clicked')>=0"))
        << Step(QStringLiteral("finder"), QStringLiteral("setInputValue('inpSearch','строка');btnSearchClick();"
                                                         "searchHits.length+'|'+getText('lblStatus')"))
        << Step(QStringLiteral("finderEmpty"), QStringLiteral("setInputValue('inpSearch','');btnSearchClick();"
                                                              "getText('lblStatus')"))
        << Step(QStringLiteral("index"), QStringLiteral("btnIndexClick();document.getElementById('idxframe')."
                                                        "getElementsByTagName('div').length"))
        << Step(QStringLiteral("xtab"), QStringLiteral(
                                            "btnXtabClick();var t=document.getElementById('table1');var o={};"
                                            "var rows=t.getElementsByTagName('tr');var heads=rows[1]."
                                            "getElementsByTagName('th');"
                                            "for(var i=2;i<rows.length;i++){var r=rows[i].getElementsByTagName('th')[0]"
                                            ".textContent.replace(/\\u00a0/g,' ');var c=rows[i].getElementsByTagName('td');"
                                            "for(var j=0;j<c.length;j++){o[r+'/'+heads[j+1].textContent]=parseFloat(c[j]"
                                            ".textContent);}}"
                                            "o.title=rows[0].textContent;JSON.stringify(o)"))
        << Step(QStringLiteral("zoom"), QStringLiteral("setInputValue('zoomInput','200');btnZoomClick();"
                                                       "getInputValue('zoomInput')"))
        << Step(QStringLiteral("pwnedAtEnd"), QStringLiteral("String(window.pwned)"));
  const TDriveResult D = Drive(Dir, QStringLiteral("app.htm"), Steps);
  EXPECT_TRUE(D.Errors.isEmpty()) << D.Errors.join(QLatin1Char('\n')).toStdString();
  const QJsonObject& R = D.Results;
  // Brings any result to text: true becomes "true" and a number its digits. A step without a
  // result gives an empty string, which differs from each text expected below.
  auto S = [&R](const char* Name) { return R.value(QString::fromLatin1(Name)).toVariant().toString().toStdString(); };
  // A frame that never loaded yields 0 here after the polling gives up.
  EXPECT_GT(R.value(QStringLiteral("frameLoaded")).toInt(), 10);
  // String() turns a variable that was never set into the text "undefined". The two scripts in
  // Payload would leave 1 or 2 instead.
  EXPECT_EQ(S("pwnedOnLoad"), "undefined");
  // Blanks of a label's caption are written as non-breaking spaces.
  EXPECT_EQ(QString::fromStdString(S("statusText")).replace(QChar(0xA0), QLatin1Char(' ')), Payload);
  EXPECT_EQ(S("inputValue"), Payload.toStdString());
  EXPECT_EQ(S("boldNote"), "Жирный");
  EXPECT_EQ(S("next"), "true");
  EXPECT_EQ(S("nextStatus"), "Page 2");
  EXPECT_EQ(S("hover"), "visible|" + Payload.toStdString());
  EXPECT_EQ(S("menu"), "visible");
  // The step goes back to the first page before it picks the option; from page 2, where the next
  // step left the form, the same click could not prove a move to "Page 2".
  EXPECT_EQ(S("menuOption"), "Page 2|hidden");
  EXPECT_EQ(S("dropList"), "visible|" + Payload.toStdString());
  EXPECT_EQ(S("checkText"), "checked|да");
  EXPECT_EQ(S("checkHtml"), "true");
  EXPECT_EQ(S("clock"), "true");
  EXPECT_EQ(S("tabs"), "rgb(0, 255, 0)|rgb(224, 224, 224)");
  {
    // The parts are the frame's top before folding, its top and the bar's text while folded, then
    // top and text after unfolding. chopped(2) removes "px" so that the tops compare as numbers.
    const QStringList F = QString::fromStdString(S("fold")).split(QLatin1Char('|'));
    ASSERT_EQ(F.size(), 5);
    EXPECT_LT(F[1].chopped(2).toInt(), F[0].chopped(2).toInt());
    EXPECT_EQ(F[2], QStringLiteral("Развернуть"));
    EXPECT_EQ(F[3], F[0]);
    EXPECT_EQ(F[4], QStringLiteral("Свернуть"));
  }
  {
    const QStringList F = QString::fromStdString(S("dropDown")).split(QLatin1Char('|'));
    ASSERT_EQ(F.size(), 3);
    EXPECT_EQ(F[1].chopped(2).toInt() - F[0].chopped(2).toInt(), 40);
    EXPECT_EQ(F[2], F[0]);
  }
  // The mouse goes from left + 2 to left + 42, so the bar and the width of the frame must both
  // change by 40.
  EXPECT_EQ(S("drag"), "40|40");
  EXPECT_EQ(S("pageSelect"), "Page 2");
  // The result is the number of copied elements, a bar and the label text, so the two halves are
  // checked apart.
  EXPECT_EQ(QString::fromStdString(S("extract")).section(QLatin1Char('|'), 1), QStringLiteral("Page 2"));
  EXPECT_GT(QString::fromStdString(S("extract")).section(QLatin1Char('|'), 0, 0).toInt(), 0);
  // Page 99 lies past the end of the document; the display frame must still show something.
  EXPECT_EQ(S("extractLast"), "true");
  EXPECT_EQ(S("echo"), "true");
  // Thirty rows less row 5, whose note is Payload and lacks the word searched for.
  EXPECT_EQ(QString::fromStdString(S("finder")).section(QLatin1Char('|'), 1).trimmed(), QStringLiteral("found 29"));
  EXPECT_EQ(S("finderEmpty"), Payload.toStdString());
  EXPECT_GT(R.value(QStringLiteral("index")).toInt(), 10);
  EXPECT_EQ(S("zoom"), "200");
  EXPECT_EQ(S("pwnedAtEnd"), "undefined");

  // The cross tab against the database's own sums over the same rows.
  const QJsonObject X = QJsonDocument::fromJson(QByteArray::fromStdString(S("xtab"))).object();
  EXPECT_EQ(X.value(QStringLiteral("title")).toString(), Payload);
  // Has no owner and shares the report's connection. Being declared after T, it is destroyed
  // before that connection goes away.
  TADOQuery Sums(nullptr);
  Sums.SetConnection(T.Conn);
  // cube adds to the twelve pairs the sums by department, by quarter and over everything, with
  // NULL in the columns summed over.
  Sums.SQL()->SetText(QStringLiteral("select dept, quarter, sum(amount) from (") + TWebReport::Sql() +
                      QStringLiteral(") s group by cube(dept, quarter)"));
  Sums.Open();
  int Checked = 0;
  for (; !Sums.Eof(); Sums.Next(), ++Checked) {
    // Neither column is NULL in the rows themselves, so NULL can only mark a total, which the
    // table heads "Total".
    const QString Dept = Sums.Fields()->Fields(0)->IsNull() ? QStringLiteral("Total") : Sums.Fields()->Fields(0)->AsString();
    const QString Quarter =
        Sums.Fields()->Fields(1)->IsNull() ? QStringLiteral("Total") : Sums.Fields()->Fields(1)->AsString();
    const QString Key = Dept + QStringLiteral("/") + Quarter;
    // Stops at a missing cell, because its value would otherwise read as 0 and hide the cause, or
    // even match a sum near 0.
    ASSERT_TRUE(X.contains(Key)) << Key.toStdString() << " in " << S("xtab");
    EXPECT_NEAR(X.value(Key).toDouble(), Sums.Fields()->Fields(2)->AsFloat(), 1e-6) << Key.toStdString();
  }
  EXPECT_EQ(Checked, 20);  // 3 x 4 cells, 3 + 4 totals and the grand total
}

// Multi-page mode: one file per page named from the file name up to its first full stop, links between
// them, each page a complete document whose script holds one load function.
TEST(HtmlExport, MultiPageFiles) {
  REQUIRE_TEST_DB();
  // The folder has a full stop in its own name, so cutting the whole path at the first one would
  // put the pages elsewhere. Only the file name counts: app.v1.htm gives app1.html, app2.html and
  // so on.
  const QString Dir = Folder(QStringLiteral("multi.pages"));
  QFile::copy(TestEnv::DataDir() + QStringLiteral("/report/qrhilitor.js"), Dir + QStringLiteral("/qrhilitor.js"));
  TWebReport T(2600);
  AddWebControls(T);
  {
    TQRGHTMLDocumentFilter F(Dir + QStringLiteral("/app.v1.htm"));
    // Both switches are static members, so they belong to the class and not to F. They are set
    // before the export that depends on them.
    TQRGHTMLDocumentFilter::SetMultiPage(true);
    TQRGHTMLDocumentFilter::SetPageLinks(true);
    T.R->ExportWebForm(&F);
  }
  const QStringList Files = QDir(Dir).entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
  // At least two pages are needed, as the links and the browser check below use page 2.
  ASSERT_GE(Files.size(), 2) << Files.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(Files.contains(QStringLiteral("app1.html")));
  const int Pages = Files.size();
  // Names are built from the number, because sorting by name would put app10.html before
  // app2.html. As the count comes from the files found, a gap in the numbering or a stray file
  // leads to a name that can't be read and stops the test.
  for (int i = 1; i <= Pages; ++i) {
    const QString P = Dir + QStringLiteral("/app%1.html").arg(i);
    const QString Html = ReadUtf8(P);
    ASSERT_FALSE(Html.isEmpty()) << i;
    EXPECT_EQ(ParseProblems(P), QString()) << i;
    ExpectScriptsParse(P);
    EXPECT_EQ(Html.count(QStringLiteral("function formLoaded(")), 1) << i;
    // Comparing with i < Pages checks both cases at once: the link must be there on every page but
    // the last and absent on the last. The line below does the same for page 1, where a link to
    // app0.html must not appear.
    EXPECT_EQ(Html.contains(QStringLiteral("href=\"app%1.html\">Next page").arg(i + 1)), i < Pages) << i;
    EXPECT_EQ(Html.contains(QStringLiteral("href=\"app%1.html\">Previous page").arg(i - 1)), i > 1) << i;
  }
  // Page 2 in chromium: loads without errors, its texts start at the top.
  const TDriveResult D = Drive(Dir, QStringLiteral("app2.html"),
                               {Step(QStringLiteral("top"), QStringLiteral("document.getElementById('dept').style.top"))});
  EXPECT_TRUE(D.Errors.isEmpty()) << D.Errors.join(QLatin1Char('\n')).toStdString();
  // Several rows share the ID dept, and getElementById returns the first of them. If tops were
  // still counted from the start of the report, the height of page 1 would be included in this
  // value.
  EXPECT_LT(D.Results.value(QStringLiteral("top")).toString().chopped(2).toInt(), 1200);
}
